/*
 * Opens a ticker over a fixed portfolio, then the column selector over a saved view, captures each
 * in turn and pastes the two pictures into one image, ticker on top. A failed step clears ok and
 * makes the later captures skip, while failed probes clear a second flag and still let the image
 * be written; the result needs both. The ticker is scrolled by timer messages sent from here, so
 * its position is known, and the selector is modal, so its capture and probes run inside a hook
 * while DoModal is waiting.
 */
#include "tools/showcase/StockTickerPage.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/portfolioui/ColumnSelectorDlg.h"
#include "app/portfolioui/PortfolioColumns.h"
#include "app/portfolioui/StockTicker.h"
#include "platform/core/Messages.h"
#include "platform/gui/Dialogs.h"
#include "platform/module/Profile.h"
#include "portfolio/Portfolio.h"
#include "portfolio/PortfolioGroup.h"
#include "portfolio/PortfolioInvestment.h"
#include "tools/showcase/PageProbes.h"
#include "uilib/ListCtrlExt.h"
#include "uilib/testing/FakeQXControls.h"

namespace {

constexpr int kGap = 12;
constexpr int kScrollTicks = 40; // 40 pixels in: the alerted name is in its gold phase
// The row after this one is the reference for the contrast, so the showing list needs at least
// four rows.
constexpr int kSelectedRow = 2;
constexpr LPCSTR kViewName = "Showcase Prices";

bool Fail(const char* what)
{
    std::fprintf(stderr, "qxshowcase: stock ticker page: %s\n", what);
    return false;
}

struct TTickerText {
    std::string text;
    int x;
    COLORREF color;
};

// Some pixel of the text's run is the colour, within tolerance.
bool ProbeTextColor(const char* name, const QImage& image, HWND page, HWND strip, int x, int width,
                    COLORREF color)
{
    RECT client{};
    ::GetClientRect(strip, &client);
    // A run at 700 with width 40 on a strip 720 wide is searched from 700 to 719.
    for (int px = std::max(0, x); px < x + width && px < client.right; ++px)
        for (int py = 0; py < client.bottom; ++py) {
            const COLORREF got = At(image, InPage(page, strip, POINT{px, py}));
            // Adds up the three channel differences, so smoothed text edges may still pass:
            // against pure green, (20, 230, 10) differs by 55 and is accepted.
            const int off = std::abs(GetRValue(got) - GetRValue(color)) +
                            std::abs(GetGValue(got) - GetGValue(color)) +
                            std::abs(GetBValue(got) - GetBValue(color));
            if (off <= 60) return ProbeMatches(name, got, color, 60);
        }
    std::fprintf(stderr, "qxshowcase: %s not drawn in %06X\n", name, static_cast<unsigned>(color));
    return false;
}

void AddInvestment(CPortfolio& portfolio, const char* symbol, const char* name, float last, float change)
{
    // Group 0 has to exist before the first call. The investment is handed to it and not deleted
    // here.
    auto* inv = new CZEVAPortfolioInvestment();
    inv->SetSymbol(symbol);
    inv->SetName(name);
    inv->LastPrice = last;
    inv->NetChange = change;
    portfolio.GetGroup(0)->AddInvestment(inv);
}

} // namespace

bool WriteStockTickerPage(const std::string& path, bool fromScreen, bool verify)
{
    QxRegisterMissingQXControls();
    if (GetAppRegistryKeyPath().IsEmpty()) SetRegistryKey("Quarvex Tech");
    CWnd page;
    if (!page.CreateEx(0, nullptr, "Stock Ticker", WS_POPUP | WS_VISIBLE, 0, 0, 720, 40, nullptr, nullptr))
        return Fail("no page window");

    CPortfolio portfolio;
    auto* group = new CPortfolioGroup;
    group->Name = "Watch List";
    group->SetExpanded(1);
    portfolio.AddGroup(group);
    AddInvestment(portfolio, "SPY", "S&P 500 Trust", 447.82f, 0.0f);
    AddInvestment(portfolio, "MSFT", "Microsoft", 331.16f, 2.47f);
    AddInvestment(portfolio, "XOM", "Exxon Mobil", 104.09f, -1.38f);
    AddInvestment(portfolio, "GLD", "Gold Trust", 181.40f, 0.92f);
    AddInvestment(portfolio, "AAPL", "Apple", 189.25f, -0.61f);
    AddInvestment(portfolio, "IBM", "Intl Business Machines", 142.33f, 1.05f);
    portfolio.GetGroup(0)->GetInvestment(1)->AlertsTriggered = 1;

    bool ok = true;
    bool checked = true;
    QImage tickerPicture, selectorPicture;
    {
        // Declared inside the block so that the ticker goes before the page, its parent, and
        // before the portfolio it is given a pointer to.
        CStockTickerDlg ticker(&page);
        ok = ticker.Create(&page) || Fail("the ticker did not open");
        if (ok) {
            ticker.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            CStockTickerWnd& strip = ticker.GetTicker();
            strip.SetUpdateRate(15);
            strip.AddPortfolio(&portfolio);
            std::vector<TTickerText> drawn;
            strip.TextDrawn = [&](const CString& text, int x, COLORREF color) {
                drawn.push_back({text.str(), x, color});
            };
            for (int i = 0; i < kScrollTicks; ++i) {
                // Clearing before each tick leaves the runs of the last tick alone, the ones the
                // picture should show. No messages are pumped between ticks, so the strip's own
                // timer adds no extra step.
                drawn.clear();
                strip.SendMessage(WM_TIMER, CStockTickerWnd::kScrollTimer, 0);
            }
            // Detached before pumping, because later paints would append to drawn, and the
            // captured vector ends with this block.
            strip.TextDrawn = nullptr;
            PumpUntilIdle();
            tickerPicture = WindowPicture(ticker.GetSafeHwnd(), path + ".ticker.png", fromScreen);
            ok = !tickerPicture.isNull() || Fail("no ticker picture");
            if (ok && verify) {
                const HWND dlg = ticker.GetSafeHwnd();
                const HWND stripWnd = strip.GetSafeHwnd();
                bool green = false, gold = false;
                for (size_t i = 0; i < drawn.size(); ++i) {
                    // A run reaches to the start of the next: starts of 100 and 165 give 65. The
                    // last run has no neighbour and gets 40.
                    const int width = i + 1 < drawn.size() ? drawn[i + 1].x - drawn[i].x : 40;
                    if (!green && drawn[i].color == CStockTickerWnd::kGreen && drawn[i].x >= 0)
                        green = ProbeTextColor("rising price text", tickerPicture, dlg, stripWnd, drawn[i].x,
                                               width, CStockTickerWnd::kGreen);
                    if (!gold && drawn[i].color == CStockTickerWnd::kGold && drawn[i].x >= 0)
                        gold = ProbeTextColor("alerted name", tickerPicture, dlg, stripWnd, drawn[i].x, width,
                                              CStockTickerWnd::kGold);
                }
                checked = green && gold && checked;
                RECT client{};
                strip.GetClientRect(&client);
                // The probe stands before the old value of checked so that it runs and reports
                // even after an earlier failure.
                checked = ProbeMatches("ticker background",
                                       At(tickerPicture, InPage(dlg, stripWnd, POINT{client.right - 2, 1})),
                                       strip.m_crBack, 0) &&
                          checked;
            }
            ticker.DestroyWindow();
        }

        // The selector over a saved view of the portfolio list's columns.
        CListCtrlExt list;
        ok = ok && list.Create(WS_CHILD | LVS_REPORT, CRect(0, 0, 400, 100), &page, 300);
        CColumnSetup columns(3);
        columns.SetRegistryKeys("PortfolioView", "PortfolioViews", "Software\\Quarvex Tech\\ZEVA\\");
        std::vector<int> shown, order;
        if (ok) {
            // Init comes first, with the list; the visible map is rebuilt after both vectors are
            // replaced, and the save comes last so that the selector can be opened on this state
            // by the view's name.
            columns.Init(&list, kPortfolioColumnKinds);
            ParseColumnSetText(kDefaultColumnSets[0].Shown, shown);
            ParseColumnSetText(kDefaultColumnSets[0].Order, order);
            columns.GetShownFlags() = shown;
            columns.GetOrder() = order;
            columns.BuildVisibleIndexMap();
            ok = columns.Save(kViewName, FALSE, FALSE) || Fail("the view was not saved");
        }
        if (ok) {
            CColumnSelectorDlg selector(columns, &page);
            selector.m_strViewName = kViewName;
            // The hook must be in place before DoModal, which returns only once the dialog is
            // closed. Other windows are ignored, since the cast gives null for them.
            QxSetModalHook([&](HWND w) {
                auto* d = dynamic_cast<CColumnSelectorDlg*>(CWnd::FromHandlePermanent(w));
                if (!d) return;
                CListCtrlExt& showing = d->GetList(CColumnSelectorDlg::kShowing);
                showing.SetItemState(kSelectedRow, LVIS_SELECTED | LVIS_FOCUSED,
                                     LVIS_SELECTED | LVIS_FOCUSED);
                d->UpdateMoveButtons();
                PumpUntilIdle();
                selectorPicture = WindowPicture(w, path + ".selector.png", fromScreen);
                if (verify && !selectorPicture.isNull()) {
                    CRect selected, other;
                    showing.GetItemRect(kSelectedRow, &selected, LVIR_BOUNDS);
                    showing.GetItemRect(kSelectedRow + 1, &other, LVIR_BOUNDS);
                    // Both samples lie 6 pixels in from the right edge at mid-height, so they
                    // differ in the row alone.
                    const COLORREF on =
                        At(selectorPicture, InPage(w, showing.GetSafeHwnd(),
                                                   POINT{selected.right - 6, selected.CenterPoint().y}));
                    const COLORREF off =
                        At(selectorPicture,
                           InPage(w, showing.GetSafeHwnd(), POINT{other.right - 6, other.CenterPoint().y}));
                    const int contrast = std::abs(GetRValue(on) - GetRValue(off)) +
                                         std::abs(GetGValue(on) - GetGValue(off)) +
                                         std::abs(GetBValue(on) - GetBValue(off));
                    std::printf("probe %-22s %06X over %06X, contrast %d\n", "selected shown row",
                                static_cast<unsigned>(on), static_cast<unsigned>(off), contrast);
                    if (contrast < 60) checked = Fail("the selected row does not stand out");
                    if (d->GetListIds(CColumnSelectorDlg::kAvailable).empty() ||
                        d->GetListIds(CColumnSelectorDlg::kShowing).empty())
                        checked = Fail("a list is empty");
                }
                // Ends the modal loop; without it DoModal would go on waiting for input.
                d->EndDialog(IDCANCEL);
            });
            selector.DoModal();
            // The hook captures locals by reference and must not outlast them. An empty picture is
            // then the sign that the capture failed or the hook did not reach it.
            QxSetModalHook({});
            ok = !selectorPicture.isNull() || Fail("no selector picture");
        }
        // Runs after failures too, so that the saved view does not stay in the profile.
        columns.DeleteSet(kViewName);
        if (list.GetSafeHwnd()) list.DestroyWindow();
    }
    if (ok) {
        // Pictures of 720 by 40 and 400 by 300 give 720 by 352, with the uncovered part left
        // transparent.
        QImage whole(std::max(tickerPicture.width(), selectorPicture.width()),
                     tickerPicture.height() + kGap + selectorPicture.height(), QImage::Format_ARGB32);
        whole.fill(Qt::transparent);
        QPainter painter(&whole);
        painter.drawImage(0, 0, tickerPicture);
        painter.drawImage(0, tickerPicture.height() + kGap, selectorPicture);
        // Painting has to be finished before the image is saved.
        painter.end();
        ok = whole.save(QString::fromStdString(path));
    }
    page.DestroyWindow();
    PumpUntilIdle();
    if (!ok) std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());
    return ok && checked;
}
