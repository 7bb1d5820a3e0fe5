/*
 * Pictures two investment pages on one host window, then the pop-up window of an alert. One
 * investment carries the state they show: a path to a file that does not exist, an armed alert and
 * a fired one. The alerts page asks a fake quote source for a risen price, and messages are pumped
 * until the quote is in. Each page has a tab control of its own and is destroyed before it. The
 * pop-up comes last, opened by the investment's handle and the alert's id, and is tried even if
 * the pages failed.
 */
#include "tools/showcase/InvestmentEditorPagesPage.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <memory>

#include "app/portfolioui/EditInstAlerts.h"
#include "app/portfolioui/EditInstGeneral.h"
#include "app/portfolioui/StockAlertWnd.h"
#include "foundation/market/TFinancialQuote.h"
#include "foundation/time/TimeEx.h"
#include "interfaces/testing/FakeTickerbook.h"
#include "platform/core/Messages.h"
#include "platform/gui/WindowPictures.h"
#include "portfolio/PortfolioInvestment.h"
#include "tools/showcase/DataFolderScope.h"
#include "tools/showcase/PageProbes.h"
#include "uilib/TabCtrlExt.h"
#include "uilib/testing/FakeQXControls.h"

namespace {

// Two places of 680 by 410 with margins and gap of 10, which together fill the host's 1390 by 430.
constexpr RECT kGeneralTabPlace{10, 10, 690, 420};
constexpr RECT kAlertsTabPlace{700, 10, 1380, 420};
// Compared exactly with pixels of the pictures, so these must equal the colours the windows draw
// with.
constexpr COLORREF kUpArrowGreen = RGB(20, 170, 40);
constexpr COLORREF kBellGold = RGB(215, 165, 20);

// A quote that rose since the prior close.
class CRisingQuoteBook : public FakeTickerbook {
public:
    // The same quote whatever is asked. 27.85 less the change of 0.65 gives a prior close of
    // 27.20, and the change above zero is what calls for the green arrow.
    STDMETHOD(GetQuote)(int, stConnectionParams*, TFinancialQuote* quote) override
    {
        quote->Last = 27.85f;
        quote->Low = 26.9f;
        quote->High = 28.1f;
        quote->NetChange = 0.65f;
        quote->QuoteTime.Set(CTimeEx(CTime(2026, 3, 13, 15, 42, 7, -1)));
        return S_OK;
    }
};

bool Fail(const char* what)
{
    std::fprintf(stderr, "qxshowcase: investment pages: %s\n", what);
    return false;
}

// The condition is tested before the clock, so one that already holds succeeds without pumping.
// The 30 seconds are looked at only between pumps; a single long pump is not cut short.
bool PumpUntil(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        PumpUntilIdle();
    }
    return true;
}

bool VerifyPages(const QImage& image, HWND host, CEditInstGeneral& general, CEditInstAlerts& alerts)
{
    bool ok = true;
    CRect path;
    general.m_DataPath.GetClientRect(&path);
    // Above the text's glyphs: the compacted path (its folder's name is made anew each run) may
    // reach the right edge.
    const POINT red = InPage(host, general.m_DataPath.GetSafeHwnd(), POINT{path.right - 4, path.top + 1});
    if (At(image, red) != kPathMissingColor) ok = Fail("the missing data file's path is not on light red");
    CRect cell;
    // Row 1 is the second alert appended, the one marked as fired. The sample lies 3 pixels from
    // the cell's right edge to keep off its text.
    alerts.m_List.GetSubItemRect(1, 1, LVIR_BOUNDS, cell);
    const POINT grey = InPage(host, alerts.m_List.GetSafeHwnd(), POINT{cell.right - 3, cell.CenterPoint().y});
    if (At(image, grey) != kTriggeredAlertBack) ok = Fail("the triggered rule's row is not grey");
    // The arrow's rectangle is measured in the quote group's client area, hence that window for
    // the conversion.
    const CPoint arrow = alerts.GetArrowRect().CenterPoint();
    if (At(image, InPage(host, alerts.m_QuoteGroup.GetSafeHwnd(), POINT{arrow.x, arrow.y})) != kUpArrowGreen)
        ok = Fail("no green arrow");
    return ok;
}

bool VerifyAlert(const QImage& image, CStockAlertWnd& window)
{
    // The rectangle is in the bell frame's coordinates. The offset of 18 and 14 counts on the bell
    // hanging straight, which WriteAlertWindow sees to before taking the picture.
    const CRect& bell = window.GetBellRect();
    const POINT centre = InPage(window.GetSafeHwnd(), window.m_BellFrame.GetSafeHwnd(),
                                POINT{bell.left + 18, bell.top + 14});
    return At(image, centre) == kBellGold || Fail("no bell");
}

bool WriteAlertWindow(CZEVAPortfolioInvestment& inv, int alertId, const std::string& path, bool fromScreen,
                      bool verify)
{
    CStockAlertWnd window(TAlertNotice{inv.GetHandle(), alertId});
    if (!window.Open()) return Fail("the alert window did not open");
    // SWP_NOSIZE makes the zero width and height count for nothing, so the window only moves to
    // the corner.
    window.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    PumpUntilIdle();
    // The bell hangs straight in the picture, whatever the swing's timer did meanwhile.
    window.KillTimer(kBellTimer);
    // With the timer stopped, the swing moves on only through the messages sent here. None is sent
    // if frame 1 is already up, and the limit of 4 keeps the loop from running on if that frame
    // never comes.
    for (int step = 0; step < 4 && window.Model().FrameIndex != 1; ++step)
        window.SendMessage(WM_TIMER, kBellTimer, 0);
    window.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    bool ok = QxWriteWindowPng(window.GetSafeHwnd(), path.c_str(), fromScreen);
    if (ok && verify) {
        const QImage image(QString::fromStdString(path));
        ok = !image.isNull() && VerifyAlert(image, window);
    }
    window.DestroyWindow();
    PumpUntilIdle();
    return ok;
}

} // namespace

bool WriteInvestmentEditorPages(const std::string& pagesPath, const std::string& alertPath, bool fromScreen,
                                bool verify)
{
    QxRegisterMissingQXControls();
    // A shared data folder of the page's own, with the exchanges and market indexes it lists, so
    // that nothing is fetched.
    const CDataFolderScope data;
    // The scope object lives until the function returns, so the folder's owner outlasts every
    // window made below.
    if (data.Root().empty()) return Fail("no data folder");
    // The unnamed stream closes at the end of the statement, so the file is complete before a page
    // is created.
    std::ofstream(data.Root() / "Exchanges.csv")
        << "United States of America,New York Stock Exchange,N/A,0,Direct\n"
           "United Kingdom,London Stock Exchange,.L,15,Feed\n";
    std::ofstream(data.Root() / "MarketIndexes.dat") << "^GSPC,S&P 500 Index\n";

    CZEVAPortfolioInvestment inv;
    inv.SetSymbol("VOD.L");
    inv.LastPrice = 27.2f;
    inv.NetChange = 0.65f;
    inv.Open = 26.95f;
    // The fake quote's last price, 27.85, stays short of this 28.0.
    const int armed = inv.AppendAlert(TPriceAlert(kAlertLastPrice, 1, 0, 28.0f));
    const int triggered = inv.AppendAlert(TPriceAlert(kAlertPercentChange, 3, 1, -0.02f));
    // Marked by hand, so the row shows as triggered without a quote having to meet the rule.
    inv.GetAlert(triggered)->Fired = 1;
    // AppendAlert answers a position for GetAlert, while the pop-up is opened by the alert's Id.
    const int armedId = inv.GetAlert(armed)->Id;

    // A stock on the London exchange whose data file is still to be downloaded.
    inv.SecurityType = 0;
    inv.SetName("Vodafone Group");
    // Nothing here writes this file, and that is what puts its path on light red.
    inv.SetDataLocation((data.Root() / "Data" / "VOD.L.csv").c_str());

    CWnd host;
    if (!host.CreateEx(0, nullptr, "Investment Editor Pages", WS_POPUP | WS_VISIBLE, 0, 0, 1390, 430, nullptr,
                       nullptr))
        return Fail("no host window");
    CTabCtrlExt generalTabs, tabs;
    bool ok = generalTabs.Create(WS_CHILD | WS_VISIBLE, CRect(kGeneralTabPlace), &host, 6044) != FALSE &&
              tabs.Create(WS_CHILD | WS_VISIBLE, CRect(kAlertsTabPlace), &host, 6045) != FALSE;
    // Declared outside the block so that it outlives the alerts page, which is given its address.
    CRisingQuoteBook book;
    {
        CEditInstGeneral general;
        if (ok) {
            generalTabs.InsertItem(0, "General");
            generalTabs.InsertItem(1, "Alerts");
            ok = general.CreatePage(&host, &generalTabs, nullptr, &inv, nullptr, TRUE, FALSE, nullptr) != FALSE;
            if (ok) general.ShowPage(SW_SHOW);
        }
        CEditInstAlerts alerts;
        alerts.SetQuoteSource(&book);
        if (ok) {
            tabs.InsertItem(0, "General");
            tabs.InsertItem(1, "Alerts");
            tabs.SetCurSel(1);
            ok = alerts.CreatePage(&host, &tabs, nullptr, &inv, nullptr, TRUE) != FALSE;
        }
        if (ok) {
            alerts.ShowPage(SW_SHOW);
            alerts.OnGetQuote();
            // The quote may arrive only after OnGetQuote has returned; a picture taken at once
            // could show the page without it. Running out of time counts as a failure.
            ok = PumpUntil([&] { return !alerts.IsFetching(); }) || Fail("no quote");
        }
        if (ok) {
            host.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            alerts.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
            PumpUntilIdle();
            ok = QxWriteWindowPng(host.GetSafeHwnd(), pagesPath.c_str(), fromScreen);
            if (ok && verify) {
                const QImage image(QString::fromStdString(pagesPath));
                ok = !image.isNull() && VerifyPages(image, host.GetSafeHwnd(), general, alerts);
            }
        }
        // A page whose creation was skipped or failed has no window to destroy.
        if (alerts.GetSafeHwnd()) alerts.DestroyWindow();
        if (general.GetSafeHwnd()) general.DestroyWindow();
    }
    tabs.DestroyWindow();
    generalTabs.DestroyWindow();
    host.DestroyWindow();
    PumpUntilIdle();
    // The call stands before ok, so the alert's picture is attempted even when the pages failed.
    ok = WriteAlertWindow(inv, armedId, alertPath, fromScreen, verify) && ok;
    if (!ok) std::fprintf(stderr, "qxshowcase: cannot write %s\n", pagesPath.c_str());
    return ok;
}
