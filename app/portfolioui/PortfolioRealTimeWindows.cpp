// The real-time windows the portfolio view opens for its investments: counting, tiling, showing
// them together, and the close messages they send back.
#include <algorithm>
#include <vector>

#include "app/portfolioui/PortfoliosView.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "graphs/RealTimeDlgBase.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/Frame.h"
#include "platform/gui/SystemMetrics.h"
#include "portfolio/Portfolio.h"
#include "portfolio/PortfolioGroup.h"
#include "portfolio/PortfolioInvestment.h"
#include "uilib/WindowLayout.h"

namespace {

// Lower limits in pixels that TileGraphWindows hands to the tiler for each window.
constexpr int kMinTileWidth = 284;
constexpr int kMinTileHeight = 120;
// List actions whose runners open the deferred windows.
constexpr int kTechChartsAction = 5;
constexpr int kLastSaleAction = 7;
constexpr int kLevel2Action = 8;
// Both Level II actions open the same kind of window but read separate row fields, so a row
// waiting for one doesn't overwrite a row waiting for the other.
constexpr int kLevel2SecondAction = 9;
constexpr int kMoneyFlowAction = 10;

// A missing frame or status bar gives 0, which leaves the caller's work area as it was.
int BottomBarHeight(CWnd* main)
{
    if (!main || !main->GetSafeHwnd()) return 0;
    CWnd* bar = main->GetDlgItem(AFX_IDW_STATUS_BAR);
    if (!bar || !bar->GetSafeHwnd()) return 0;
    CRect r;
    bar->GetWindowRect(&r);
    return r.Height();
}

// The tiler used when m_WindowTiler is empty. The flags keep stacking order and focus as they are,
// so tiling doesn't pull the user away from the current window.
void TileInGrid(CWnd* const* windows, int count, const RECT& area, int minWidth, int minHeight,
                BOOL* tooSmall)
{
    TileWindowsInGrid(windows, count, area.left, area.top, area.right, area.bottom, tooSmall, minWidth,
                      minHeight, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

// Container is not filled in here: the single-window openers pass it to OpenWindow separately,
// while the group and reopen paths set it on the result. Parent needs the cast because this method
// is const.
TRealTimeWindowArgs CPortfoliosView::MakeWindowArgs(int value) const
{
    TRealTimeWindowArgs args;
    args.Parent = const_cast<CPortfoliosView*>(this);
    args.ProgramManager = m_pProgMngr;
    args.Mode = m_bUseUSMarketTime;
    args.Placement = value;
    return args;
}

// Answers TRUE only when a window came back. The steps run in order: count, tile, show all, then
// raise, so that this investment's windows end up above the others.
BOOL CPortfoliosView::OpenGraphWindow(int kind, CZEVAPortfolioInvestment* investment, BOOL showAll, BOOL tile,
                                      int value)
{
    if (!investment) return FALSE;
    // Only the technical chart takes the engines' container.
    void* window = investment->OpenWindow(kind, MakeWindowArgs(value),
                                          kind == kTechChartWindow ? m_pContainer : nullptr);
    if (window) {
        // When tiling follows, TileGraphWindows replaces this sum with its own recount.
        ++m_nOpenWindowCount;
        if (tile && m_bAutoTileAdvGraphs) TileGraphWindows(0, 0);
    }
    // Runs even if the opening failed, since showAll concerns the windows that are already there.
    if (showAll && m_pPortfolio) m_pPortfolio->ShowWindows(SW_SHOW, -1);
    if (window) investment->BringWindowsToTop();
    return window != nullptr;
}

// The list counterpart of OpenGraphWindow: it never tiles, and it shows the portfolio's windows
// before the opening as well as after it.
BOOL CPortfoliosView::OpenListWindow(int kind, CZEVAPortfolioInvestment* investment, BOOL showAll, int value)
{
    if (!investment) return FALSE;
    if (showAll && m_pPortfolio) m_pPortfolio->ShowWindows(SW_SHOW, -1);
    void* window =
        investment->OpenWindow(kind, MakeWindowArgs(value), kind == kLevelIIWindow ? m_pContainer : nullptr);
    if (window) ++m_nOpenWindowCount;
    // The second pass takes in the window just created; raising must stay after it, or the
    // investment's windows could end up below the others.
    if (showAll && m_pPortfolio) m_pPortfolio->ShowWindows(SW_SHOW, -1);
    if (window) investment->BringWindowsToTop();
    return window != nullptr;
}

BOOL CPortfoliosView::OpenTechChart(CZEVAPortfolioInvestment* investment, BOOL showAll, BOOL tile, int value)
{
    return OpenGraphWindow(kTechChartWindow, investment, showAll, tile, value);
}

BOOL CPortfoliosView::OpenAdvancedGraph(CZEVAPortfolioInvestment* investment, BOOL showAll, BOOL tile,
                                        int value)
{
    return OpenGraphWindow(kBidAskTradeWindow, investment, showAll, tile, value);
}

BOOL CPortfoliosView::OpenMoneyFlowGraph(CZEVAPortfolioInvestment* investment, BOOL showAll, BOOL tile,
                                         int value)
{
    return OpenGraphWindow(kMoneyFlowWindow, investment, showAll, tile, value);
}

BOOL CPortfoliosView::OpenLastSale(CZEVAPortfolioInvestment* investment, BOOL showAll, int value)
{
    return OpenListWindow(kLastSaleWindow, investment, showAll, value);
}

BOOL CPortfoliosView::OpenLevel2(CZEVAPortfolioInvestment* investment, BOOL showAll, int value)
{
    return OpenListWindow(kLevelIIWindow, investment, showAll, value);
}

// With the option off, or without a portfolio or program manager, nothing changes, the count
// included. Otherwise the count is summed afresh over the investments, replacing the old value
// instead of adding to it.
void CPortfoliosView::ReopenRememberedWindows()
{
    if (!m_pPortfolio || !m_pProgMngr || !m_pProgMngr->m_bRememberOpenGraphicsWnds) return;
    TRealTimeWindowArgs args = MakeWindowArgs(1);
    args.Container = m_pContainer;
    int reopened[5] = {};
    m_pPortfolio->ReopenWindows(args, reopened);
    int count = 0;
    for (int i = 0; i < m_pPortfolio->GetInvestmentCount(); ++i)
        if (CZEVAPortfolioInvestment* inv = m_pPortfolio->GetInvestmentAt(i))
            count += inv->CountOpenWindows();
    m_nOpenWindowCount = count;
}

// Has the shape of a message handler but is also called directly with zeros. It recounts as it
// collects: with 4 charts, 1 money-flow and 2 last-sale windows m_nOpenWindowCount becomes 7,
// while only the 4 charts are tiled.
LRESULT CPortfoliosView::TileGraphWindows(WPARAM, LPARAM)
{
    if (!m_pPortfolio) return 0;
    // Two slots per investment, so 3 investments give 6; the lower bound of 1 keeps the buffer
    // from being empty when there are none.
    const int capacity = 2 * std::max(1, m_pPortfolio->GetInvestmentCount());
    std::vector<void*> found(static_cast<size_t>(capacity), nullptr);
    int count = 0;
    int moneyFlow = 0;
    int lastSale = 0;
    m_pPortfolio->CollectChartWindows(found.data(), capacity, &count, &moneyFlow, &lastSale);
    m_nOpenWindowCount = count + moneyFlow + lastSale;
    if (count > 0) {
        // The windows the real-time subsystem hands out are its dialogs.
        std::vector<CWnd*> windows;
        // The cast must go through CRealTimeDlgBase: casting void* straight to CWnd* would skip
        // any pointer adjustment between the two classes.
        for (int i = 0; i < count; ++i)
            windows.push_back(static_cast<CRealTimeDlgBase*>(found[size_t(i)]));
        RECT area{};
        SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
        // The work area already leaves out the taskbar; this also keeps the tiles off a strip as
        // high as the main window's status bar.
        area.bottom -= BottomBarHeight(GetMainView());
        const WindowTiler tile = m_WindowTiler ? m_WindowTiler : WindowTiler(TileInGrid);
        BOOL again = FALSE;
        tile(windows.data(), count, area, kMinTileWidth, kMinTileHeight, &again);
        // One retry with the same limits when the tiler reports tooSmall. The second answer is
        // ignored, so this can't loop.
        if (again) tile(windows.data(), count, area, kMinTileWidth, kMinTileHeight, &again);
    }
    m_pPortfolio->ApplyWindowSetting(0);
    return 0;
}

// ---- close messages ----------------------------------------------------------------------------

BOOL CPortfoliosView::CountClosedWindow(BOOL found)
{
    // A close message that matched no window leaves the count alone, and the count stops at 0.
    if (found) m_nOpenWindowCount = std::max(0, m_nOpenWindowCount - 1);
    return found;
}

namespace {

// Asks the investments in turn and stops at the first that accepts the identity, so one message
// closes at most one window. The identity is handed on as a number and never dereferenced here.
BOOL ForgetWindow(CPortfolio* portfolio, int kind, WPARAM identity, CCOMContainer* container)
{
    if (!portfolio) return FALSE;
    for (int i = 0; i < portfolio->GetInvestmentCount(); ++i) {
        CZEVAPortfolioInvestment* inv = portfolio->GetInvestmentAt(i);
        if (inv && inv->CloseWindowIf(kind, static_cast<std::uint64_t>(identity), container)) return TRUE;
    }
    return FALSE;
}

} // namespace

LRESULT CPortfoliosView::OnTechChartClosed(WPARAM wParam, LPARAM)
{
    CountClosedWindow(ForgetWindow(m_pPortfolio, kTechChartWindow, wParam, nullptr));
    return 0;
}

// Tiles again to fill the gap left by the closed graph; the recount made there then overrides the
// decrement.
LRESULT CPortfoliosView::OnAdvancedGraphClosed(WPARAM wParam, LPARAM)
{
    CountClosedWindow(ForgetWindow(m_pPortfolio, kBidAskTradeWindow, wParam, nullptr));
    if (m_bAutoTileAdvGraphs) TileGraphWindows(0, 0);
    return 0;
}

LRESULT CPortfoliosView::OnMoneyFlowClosed(WPARAM wParam, LPARAM)
{
    CountClosedWindow(ForgetWindow(m_pPortfolio, kMoneyFlowWindow, wParam, nullptr));
    return 0;
}

LRESULT CPortfoliosView::OnLastSaleClosed(WPARAM wParam, LPARAM)
{
    CountClosedWindow(ForgetWindow(m_pPortfolio, kLastSaleWindow, wParam, nullptr));
    return 0;
}

// Hands over the container, as OpenListWindow does when it opens a Level II window.
LRESULT CPortfoliosView::OnLevel2Closed(WPARAM wParam, LPARAM)
{
    CountClosedWindow(ForgetWindow(m_pPortfolio, kLevelIIWindow, wParam, m_pContainer));
    return 0;
}

// ---- deferred openings ---------------------------------------------------------------------------

namespace {

// Null means no portfolio, a negative row (-1 marks an idle request), a failed lookup or a totals
// row. A totals row still fills in group, which the group openings rely on; after a failed lookup
// group keeps the caller's value.
CZEVAPortfolioInvestment* InvestmentOfRow(CPortfolio* portfolio, int row, CPortfolioGroup** group)
{
    CPortfolioGroup* g = nullptr;
    CZEVAPortfolioInvestment* inv = nullptr;
    int totals = 0;
    if (!portfolio || row < 0 || !portfolio->GetRowItem(row, &g, &inv, &totals)) return nullptr;
    if (group) *group = g;
    return totals ? nullptr : inv;
}

} // namespace

// The group flag decides the path: either the charts of the row's whole group or the one
// investment's chart. The group path does its own showing and tiling, which OpenTechChart
// otherwise takes care of.
void CPortfoliosView::OpenDeferredTechCharts()
{
    TDeferredWindows& d = m_DeferredWindows;
    CPortfolioGroup* group = nullptr;
    CZEVAPortfolioInvestment* inv = InvestmentOfRow(m_pPortfolio, d.TechChartRow, &group);
    if (d.TechChartGroup) {
        TRealTimeWindowArgs args = MakeWindowArgs(0);
        args.Container = m_pContainer;
        if (group && group->OpenTechCharts(args)) {
            if (m_pPortfolio) m_pPortfolio->ShowWindows(SW_SHOW, -1);
            if (m_bAutoTileAdvGraphs) TileGraphWindows(0, 0);
        }
    } else if (inv) {
        OpenTechChart(inv, TRUE, TRUE, 0);
    }
    // Back to idle, so running the action again without a new request opens nothing.
    d.TechChartRow = -1;
    d.TechChartGroup = 0;
}

void CPortfoliosView::OpenDeferredMoneyFlow()
{
    TDeferredWindows& d = m_DeferredWindows;
    CPortfolioGroup* group = nullptr;
    CZEVAPortfolioInvestment* inv = InvestmentOfRow(m_pPortfolio, d.MoneyFlowRow, &group);
    if (d.MoneyFlowGroup) {
        // A group's money-flow graphs are neither counted nor tiled.
        if (group) group->OpenMoneyFlowGraphs(MakeWindowArgs(0));
    } else if (inv) {
        OpenMoneyFlowGraph(inv, TRUE, TRUE, 0);
    }
    d.MoneyFlowRow = -1;
    d.MoneyFlowGroup = 0;
}

// The row is a reference into m_DeferredWindows and is cleared before the opening, so it is reset
// on the early return too, and a request stored while the window opens is not wiped out. Kinds
// other than last sale open Level II.
void CPortfoliosView::OpenDeferredWindow(int& row, int kind)
{
    CZEVAPortfolioInvestment* inv = InvestmentOfRow(m_pPortfolio, row, nullptr);
    row = -1;
    if (!inv) return;
    if (kind == kLastSaleWindow)
        OpenLastSale(inv, m_DeferredWindows.ShowAllFirst, 0);
    else
        OpenLevel2(inv, m_DeferredWindows.ShowAllFirst, 0);
}

void CPortfoliosView::OpenDeferredLastSale()
{
    OpenDeferredWindow(m_DeferredWindows.LastSaleRow, kLastSaleWindow);
}

void CPortfoliosView::OpenDeferredLevel2()
{
    OpenDeferredWindow(m_DeferredWindows.Level2Row, kLevelIIWindow);
}

// The lambdas hold a bare this, so they may run only while the view exists.
void CPortfoliosView::InstallWindowRunners()
{
    SetListActionRunner(kTechChartsAction, [this] { OpenDeferredTechCharts(); });
    SetListActionRunner(kLastSaleAction, [this] { OpenDeferredLastSale(); });
    SetListActionRunner(kLevel2Action, [this] { OpenDeferredLevel2(); });
    SetListActionRunner(kLevel2SecondAction,
                        [this] { OpenDeferredWindow(m_DeferredWindows.Level2SecondRow, kLevelIIWindow); });
    SetListActionRunner(kMoneyFlowAction, [this] { OpenDeferredMoneyFlow(); });
}
