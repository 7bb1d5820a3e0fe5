/*
 * Builds a portfolio whose trades are priced from a file of index closes, shows it in two report
 * views side by side and writes their common page as one picture. Control runs straight through:
 * load the closes, fix the clock, fill the portfolio, create the windows and views, choose the
 * settings, update the reports, paint, write and probe. The clock has to be fixed before the
 * reports are worked out. The views refer to the portfolio and the windows, so they are destroyed
 * first.
 */
#include "tools/showcase/PortfolioReportsPage.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

#include "app/portfolioui/PortfolioReportsView.h"
#include "app/portfolioui/TradesReport.h"
#include "foundation/data/DataTable.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "platform/core/Clock.h"
#include "platform/core/Messages.h"
#include "platform/gui/WindowPictures.h"
#include "portfolio/Portfolio.h"
#include "portfolio/PortfolioGroup.h"
#include "tools/showcase/PageProbes.h"
#include "uilib/testing/FakeQXControls.h"

namespace {

// Places in the page's client coordinates. With the page's 1810 by 480 pixels they leave a margin
// of 10 on every side and 10 between the two reports.
constexpr RECT kTradesPlace{10, 10, 1010, 470};
constexpr RECT kAllocationPlace{1020, 10, 1800, 470};
// The day of the last close, so that open trades are held to then.
constexpr LONGLONG kPageNow = 1587153600; // 2020-04-17 20:00 UTC

struct TPageTrade {
    const char* entry;
    const char* exit; // null: still open
    float shares;
};
// The trade list has a fixed length of three; a slot with a null entry date is unused and is
// skipped when the portfolio is filled.
struct TPageInvestment {
    const char* symbol;
    float scale; // of the index's close
    TPageTrade trades[3];
};
// Every date here must occur in the price file, or the page fails. Prices are the index's close
// times the scale, so a close of 2500 makes 250 at a scale of 0.1.
constexpr TPageInvestment kInvestments[] = {
    {"SPX",
     1.0f,
     {{"2018-02-01", "2018-10-01", 10}, {"2019-01-02", "2019-07-01", 12}, {"2020-03-23", nullptr, 8}}},
    {"SPXH",
     0.5f,
     {{"2018-06-01", "2018-12-24", 40}, {"2019-10-01", "2020-02-19", 30}, {nullptr, nullptr, 0}}},
    {"SPXT",
     0.1f,
     {{"2018-11-01", "2019-04-01", 150}, {"2020-02-20", "2020-03-16", 200}, {"2020-04-01", nullptr, 300}}},
};

// Expects yyyy-mm-dd and cuts it by position: "2019-01-02" gives 2019, 1 and 2, at 16:00 local
// time. The -1 leaves it to the C runtime whether daylight saving applies. A text shorter than
// eight characters makes substr throw.
CTime DateOf(const std::string& text)
{
    return CTime(std::atoi(text.substr(0, 4).c_str()), std::atoi(text.substr(5, 2).c_str()),
                 std::atoi(text.substr(8, 2).c_str()), 16, 0, 0, -1);
}

bool Fail(const char* what)
{
    std::fprintf(stderr, "qxshowcase: portfolio reports page: %s\n", what);
    return false;
}

// Buys and sells both pass through here and carry the same commission of 7.95.
void AddTransaction(CZEVAPortfolioInvestment* inv, int action, const char* date, float shares, float price)
{
    TTransaction t;
    t.Action = action;
    t.Date = DateOf(date);
    t.Shares = shares;
    t.Price = price;
    t.Commission = 7.95f;
    inv->Transactions.AddTransaction(t);
}

// The portfolio of the page; false when a trade's date has no close.
bool FillPortfolio(CPortfolio& portfolio, const std::map<std::string, float>& closes, float lastClose)
{
    auto* group = new CPortfolioGroup();
    group->Name = "Portfolio Group 1";
    group->SetExpanded(1);
    portfolio.AddGroup(group);
    for (const TPageInvestment& spec : kInvestments) {
        auto* inv = new CZEVAPortfolioInvestment();
        inv->SetSymbol(spec.symbol);
        inv->LastPrice = lastClose * spec.scale;
        group->AddInvestment(inv);
        for (const TPageTrade& trade : spec.trades) {
            if (!trade.entry) continue;
            const auto entry = closes.find(trade.entry);
            // Gives up with the portfolio partly filled; the caller then drops it without showing
            // it.
            if (entry == closes.end()) return false;
            AddTransaction(inv, kActionBuyLong, trade.entry, trade.shares, entry->second * spec.scale);
            // Without an exit only the buy is recorded, so the position stays open and is valued
            // at the last price.
            if (!trade.exit) continue;
            const auto exit = closes.find(trade.exit);
            if (exit == closes.end()) return false;
            AddTransaction(inv, kActionSellLong, trade.exit, trade.shares, exit->second * spec.scale);
        }
    }
    return true;
}

// Some pixel of the rectangle (in the page) has the colour.
bool HasColour(const QImage& image, const RECT& r, COLORREF colour)
{
    // Right and bottom edges are left out, and the search ends at the first match. Only an exact
    // colour counts.
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (At(image, POINT{x, y}) == colour) return true;
    return false;
}

// Only the corner is mapped into the page; the size carries over, since going from one window to
// the other merely shifts.
RECT CellInPage(HWND page, CListCtrlExt& list, int row, int column)
{
    CRect cell;
    list.GetSubItemRect(row, column, LVIR_BOUNDS, cell);
    const POINT topLeft = InPage(page, list.GetSafeHwnd(), POINT{cell.left, cell.top});
    return RECT{topLeft.x, topLeft.y, topLeft.x + cell.Width(), topLeft.y + cell.Height()};
}

// Goes on after a failed check so that one run reports all that is wrong.
bool Verify(const QImage& image, HWND page, CPortfolioReportsView& trades, CPortfolioReportsView& allocation)
{
    CListCtrlExt& list = trades.GetList();
    bool ok = true;
    int gainRow = -1, subTotalRow = -1;
    for (int r = 0; r < list.GetItemCount(); ++r) {
        // Remembers the first cell of column 10 that has the gain colour, passing over rows whose
        // first column is empty. A row may have no cell there, hence the null test.
        const stListCtrlExtCell* gain = list.GetCell(r, 10);
        if (gainRow < 0 && gain && gain->crText == CTradesReport::kGainColor &&
            !list.GetItemText(r, 0).IsEmpty())
            gainRow = r;
        if (subTotalRow < 0 && list.GetItemText(r, 0).Find("Sub Total:") >= 0) subTotalRow = r;
    }
    if (gainRow < 0 || !HasColour(image, CellInPage(page, list, gainRow, 10), CTradesReport::kGainColor))
        ok = Fail("no gain cell in green");
    // Row 0 is refused as well, because the separator is looked for in the row above the
    // sub-total.
    if (subTotalRow < 1) {
        ok = Fail("no sub-total row");
    } else {
        const RECT separator = CellInPage(page, list, subTotalRow - 1, 3);
        // The expected colour comes from the list's own cell, so the probe checks that it was
        // painted, not which colour was chosen.
        const COLORREF want = list.GetCell(subTotalRow - 1, 3)->crBk;
        if (At(image,
               POINT{(separator.left + separator.right) / 2, (separator.top + separator.bottom) / 2}) != want)
            ok = Fail("the sub-total separator row has another colour");
    }
    // The pie's centre is worked out in its own window and mapped into the page. One slice colour
    // found in the 80 by 80 square around it is enough; a chart without slices fails.
    CPieChartWnd& pie = allocation.GetPieChart();
    const RECT pieRect = pie.GetPieRect(0);
    const POINT centre =
        InPage(page, pie.GetSafeHwnd(),
               POINT{(pieRect.left + pieRect.right) / 2, (pieRect.top + pieRect.bottom) / 2});
    bool slice = false;
    for (const stPieSlice* s : pie.m_Slices)
        slice = slice || HasColour(image, RECT{centre.x - 40, centre.y - 40, centre.x + 40, centre.y + 40},
                                   s->crColor);
    if (!slice) ok = Fail("no slice colour in the pie");
    return ok;
}

} // namespace

bool WritePortfolioReportsPage(const std::string& path, const std::string& priceFile, bool fromScreen,
                               bool verify)
{
    std::map<std::string, float> closes;
    float lastClose = 0;
    {
        CDataTable table;
        if (table.LoadFile(priceFile.c_str()) != 1) return Fail("cannot read the prices");
        for (int i = 0; i < table.m_nLineCount; ++i) {
            const std::string date = table.GetField(i, 0).GetString();
            // Dates are compared as text by their four-digit year. The loop stops instead of
            // skipping, so the rows have to be in ascending order; lastClose then holds the close
            // of the last row before 2021.
            if (date.compare(0, 4, "2021") >= 0) break;
            closes[date] = lastClose = static_cast<float>(std::atof(table.GetField(i, 4)));
        }
    }
    // Holds the clock until the function returns, so that the picture does not depend on the day
    // it is made.
    const QxFixedNowScope now(kPageNow);
    CPortfolio portfolio;
    if (!FillPortfolio(portfolio, closes, lastClose)) return Fail("a trade's date has no close");
    QxRegisterMissingQXControls();
    CWnd page;
    if (!page.CreateEx(0, nullptr, "Portfolio Reports", WS_POPUP | WS_VISIBLE, 0, 0, 1810, 480, nullptr,
                       nullptr))
        return false;
    CWnd tradesArea, allocationArea;
    const auto place = [&](CWnd& w, const RECT& r) {
        return w.CreateEx(0, nullptr, "", WS_CHILD, r.left, r.top, r.right - r.left, r.bottom - r.top,
                          page.GetSafeHwnd(), nullptr);
    };
    // If the first area cannot be created the second is not tried, and the steps that depend on
    // them are skipped.
    bool ok = place(tradesArea, kTradesPlace) && place(allocationArea, kAllocationPlace);
    CZEVAProgMngr programManager(5, 5, 5, 30, 3);
    programManager.SetUseDataFeedPriceFormat(0);
    CCOMContainer engines;
    bool checked = true;
    {
        // The inner block destroys the views before their windows are destroyed below.
        auto trades = std::make_unique<CPortfolioReportsView>();
        auto allocation = std::make_unique<CPortfolioReportsView>();
        ok = ok && trades->Create(&page, &tradesArea, &portfolio, &programManager, &engines) == 1 &&
             allocation->Create(&page, &allocationArea, &portfolio, &programManager, &engines) == 1;
        if (ok) {
            // The settings have to be in place before UpdateReport builds the rows and the pie
            // from them.
            trades->GetSettings().ReportType = CPortfolioReportsView::kTradesReport;
            trades->GetSettings().ReportGrouping = kGroupSymbol;
            trades->GetSettings().DateFilter = 0;
            allocation->GetSettings().ReportType = CPortfolioReportsView::kAllocationReport;
            allocation->GetSettings().ReportGrouping = 0;
            allocation->GetSettings().DateFilter = 0;
            trades->ShowView(TRUE);
            allocation->ShowView(TRUE);
            trades->UpdateReport();
            allocation->UpdateReport();
            // Lets pending paint messages through, so that the picture shows the finished reports.
            PumpUntilIdle();
            ok = QxWriteWindowPng(page.GetSafeHwnd(), path.c_str(), fromScreen);
        }
        if (ok && verify) {
            const QImage image(QString::fromStdString(path));
            // The picture is read back from disk; a file that cannot be loaded fails the check
            // without being probed.
            checked = !image.isNull() && Verify(image, page.GetSafeHwnd(), *trades, *allocation);
        }
    }
    tradesArea.DestroyWindow();
    allocationArea.DestroyWindow();
    page.DestroyWindow();
    PumpUntilIdle();
    if (!ok) std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());
    return ok && checked;
}
