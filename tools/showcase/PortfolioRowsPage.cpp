/*
 * Builds two groups of made-up investments, shows them in the portfolio view with a column set of
 * its own and pictures the result. The data are chosen so that the probes have something to find:
 * a rising row with a gain, a selected row and a collapsed group at the end. The column set must
 * be installed and the columns rebuilt before the list is refreshed, and the probes find their
 * cells by column kind, not by position. Worker threads are stopped before the view goes.
 */
#include "tools/showcase/PortfolioRowsPage.h"

#include <QImage>

#include <cstdio>
#include <functional>
#include <memory>

#include "app/portfolioui/PortfoliosView.h"
#include "app/portfolioui/TrendChart.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "platform/core/Messages.h"
#include "platform/gui/WindowPictures.h"
#include "platform/module/Profile.h"
#include "portfolio/Portfolio.h"
#include "portfolio/PortfolioGroup.h"
#include "tools/showcase/PageProbes.h"
#include "uilib/ColorScheme.h"

namespace {

constexpr int kRowsWidth = 1500;
constexpr int kRowsHeight = 260;
// Last Value, Trend, Day's Change%, Est Vol, RT Predictor, Value, Gain and PS Confidence % after the
// expander, status, symbol and name.
constexpr int kRowsShown[] = {0, 1, 3, 4, 6, 14, 16, 25, 26, 44, 48, 51, 53};
constexpr COLORREF kRowsGreenText = 0x007F00;

bool RowsFail(const char* what)
{
    std::fprintf(stderr, "qxshowcase: portfolio rows page: %s\n", what);
    return false;
}

// The predicate handed to FormatShownColumns: a kind is shown exactly when it is listed above.
bool RowsPageShows(int kind)
{
    for (int shown : kRowsShown)
        if (shown == kind) return true;
    return false;
}

CZEVAPortfolioInvestment* AddRowsInvestment(CPortfolioGroup& group, const char* symbol, const char* name,
                                            float last, float change)
{
    auto* inv = new CZEVAPortfolioInvestment();
    inv->SetSymbol(symbol);
    inv->SetName(name);
    inv->LastPrice = last;
    inv->NetChange = change;
    // A fraction of the previous close, which is last minus change: 372.5 and 4.25 give 4.25 /
    // 368.25, about 0.0115. The last price must differ from the change, or this divides by zero.
    inv->PercentChange = change / (last - change);
    inv->Low = last * 0.97f;
    inv->High = last * 1.02f;
    inv->AvgVolume = 1000;
    // Against the average of 1000 this is 125% for a rising investment and 85% for a falling or
    // unchanged one.
    inv->EstVolume = change > 0 ? 1250 : 850;
    for (int i = 0; i < 24; ++i) {
        TFinancialQuote q;
        // The factor (i * 7) % 11 runs 0, 7, 3, 10, 6 and so on, which makes a zigzag between the
        // previous close (0) and the last price (10) instead of a straight trend line.
        q.Last = last - change + change * static_cast<float>((i * 7) % 11) / 10.0f;
        inv->AddQuoteToHistory(q);
    }
    group.AddInvestment(inv);
    return inv;
}

// The cell's rectangle of a kind in the page's picture.
CRect CellInPage(CPortfoliosView& view, int row, int kind)
{
    CRect cell;
    // The kind is translated to the column's present place in the list, so the probes do not
    // depend on the column order.
    view.GetList().GetCellRect(row, view.GetListColumnOfKind(kind), LVIR_BOUNDS, &cell);
    const POINT origin = InPage(view.GetSafeHwnd(), view.GetList().GetSafeHwnd(), POINT{0, 0});
    cell.OffsetRect(origin.x, origin.y);
    return cell;
}

// Stops at the first pixel the predicate accepts; an empty rectangle answers false.
bool AnyPixel(const QImage& image, const CRect& r, const std::function<bool(COLORREF)>& wanted)
{
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (wanted(At(image, POINT{x, y}))) return true;
    return false;
}

bool VerifyRows(const QImage& image, CPortfoliosView& view, int risingRow, int selectedRow, int collapsedRow)
{
    bool ok = true;
    const CColorScheme& scheme = view.GetScheme();
    if (!AnyPixel(image, CellInPage(view, risingRow, 16), [](COLORREF c) { return c == kRowsGreenText; }))
        ok = RowsFail("no green text in the rising Day's Change% cell");
    const CRect selected = CellInPage(view, selectedRow, 3);
    // Sampled 2 pixels inside the cell's top right corner. White and the pale tint are the plain
    // row colours ruled out here; any other colour counts as a selection.
    if (At(image, POINT{selected.right - 2, selected.top + 2}) == 0xFFFFFF ||
        At(image, POINT{selected.right - 2, selected.top + 2}) == scheme.PaleTint)
        ok = RowsFail("the selected row shows a plain row colour");
    const CRect totals = CellInPage(view, collapsedRow, 48);
    if (At(image, POINT{totals.left + 2, totals.top + 2}) != scheme.Tint)
        ok = RowsFail("no totals background");
    // The group's name is bold: its ink is wider than the same text drawn plainly would be.
    const CRect name = CellInPage(view, collapsedRow, 1);
    // Anything that is neither of the two tints counts as ink.
    if (!AnyPixel(image, name, [&](COLORREF c) { return c != scheme.Tint && c != scheme.PaleTint; }))
        ok = RowsFail("the bold group name drew nothing");
    // A shadow adds ink of a third colour beside the text and the background; the plain green
    // Gain cell of the same row has none.
    auto thirdColour = [&](int kind) {
        const CRect r = CellInPage(view, risingRow, kind);
        // The background is read one pixel inside the corner, not assumed. Since only exact
        // matches are left out, an edge-smoothed shade of the text would count as a third colour
        // too.
        const COLORREF back = At(image, POINT{r.left + 1, r.top + 1});
        return AnyPixel(image, r, [back](COLORREF c) { return c != back && c != kRowsGreenText; });
    };
    if (thirdColour(51)) ok = RowsFail("the plain Gain cell has more than text and background");
    if (!thirdColour(53)) ok = RowsFail("no shadow in the confidence cell");
    if (!AnyPixel(image, CellInPage(view, risingRow, 14), [](COLORREF c) { return c == kTrendLineColour; }))
        ok = RowsFail("no trend line");
    return ok;
}

} // namespace

bool WritePortfolioRowsPage(const std::string& path, bool fromScreen, bool verify)
{
    // Stored before the view is made, so that a bold setting left from an earlier run does not
    // carry over.
    WriteProfileInt("PortfolioView", "ShowItemsInBold", 0);
    CWnd area;
    if (!area.CreateEx(0, nullptr, "Portfolio", WS_POPUP | WS_VISIBLE, 0, 0, kRowsWidth, kRowsHeight, nullptr,
                       nullptr))
        return false;
    CZEVAProgMngr programManager(5, 5, 5, 30, 3);
    CCOMContainer engines;
    CPortfolio portfolio;
    auto* growth = new CPortfolioGroup();
    growth->Name = "Growth";
    growth->SetExpanded(1);
    portfolio.AddGroup(growth);
    CZEVAPortfolioInvestment* rising =
        AddRowsInvestment(*growth, "MSFT", "Microsoft Corporation", 372.5f, 4.25f);
    AddRowsInvestment(*growth, "INTC", "Intel Corporation", 43.1f, -0.62f);
    rising->PredSysResults.StatInt = 78;
    rising->PredSysResults.ResultTime = CTime::GetCurrentTime();
    rising->UseRealTimeNet = rising->RealTimeNetReady = 1;
    rising->RealTimeNetSignal = 0.3f;
    TTransaction buy;
    // Thirty days back, 30 * 86400 = 2592000 seconds. A price of 350 against the last price of
    // 372.5 puts the rising investment 22.5 a share ahead.
    buy.Date = CTime(CTime::GetCurrentTime().GetTime() - 30 * 86400);
    buy.Shares = 100;
    buy.Price = 350;
    rising->Transactions.AddTransaction(buy);
    auto* archive = new CPortfolioGroup();
    archive->Name = "Old Archive";
    // Stays collapsed and is added last, so that its own row is the last one of the list.
    archive->SetExpanded(0);
    portfolio.AddGroup(archive);
    CZEVAPortfolioInvestment* held =
        AddRowsInvestment(*archive, "IBM", "International Business Machines", 160, 1);
    held->Transactions.AddTransaction(buy);

    bool ok = true, checked = true;
    {
        auto view = std::make_unique<CPortfoliosView>(&programManager);
        view->SetPortfolio(&portfolio);
        ok = view->Create(nullptr, &area, &engines, &programManager) == 1;
        // The shown kinds and their order go in as formatted text, and the view is filled only if
        // the set was accepted.
        ok = ok && view->InstallColumnSet(FormatShownColumns(RowsPageShows), FormatIdentityColumnOrder(),
                                          "Showcase Rows");
        if (ok) {
            view->RebuildColumns();
            view->SetShowState(CPortfoliosView::kShowNormal);
            view->RefreshList();
        }
        const int risingRow = portfolio.GetInvestmentRow(rising);
        // The second investment of the same expanded group follows directly, so its row is the
        // next one. Selecting it keeps the selection colour away from the rising row, whose text
        // colours are probed.
        const int selectedRow = risingRow + 1;
        const int collapsedRow = portfolio.GetListRowCount() - 1;
        if (ok) view->GetList().SelectItem(selectedRow, TRUE);
        // The selection and the rows have to be painted before the window is captured.
        PumpUntilIdle();
        ok = ok && QxWriteWindowPng(view->GetSafeHwnd(), path.c_str(), fromScreen);
        if (ok && verify) {
            const QImage image(QString::fromStdString(path));
            checked = !image.isNull() && VerifyRows(image, *view, risingRow, selectedRow, collapsedRow);
        }
        // Called even after a failure, while the view, the portfolio and the engines still exist.
        view->StopWorkerThreads(0);
    }
    area.DestroyWindow();
    PumpUntilIdle();
    if (!ok) std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());
    return ok && checked;
}
