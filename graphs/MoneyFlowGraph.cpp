/*
 * Hosts the money flow window in a dialog and connects it to the quote buffer, the program
 * settings and the context menu. The dialog owns the buffer, its count and its lock, and the
 * window works on them through pointers, so whenever the buffer is replaced the window must be
 * given the new one under the lock. Menu commands either act on the window directly or are posted
 * to the parent, and ApplyOption takes numbered settings and passes them on.
 */
#include "graphs/MoneyFlowGraph.h"

#include "foundation/programs/ZEVAProgMngr.h"
#include "graphs/GraphHelpers.h"
#include "graphs/GraphsResource.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/WinMessages.h"
#include "platform/module/Profile.h"
#include "portfolio/PortfolioInvestment.h"

namespace {

constexpr int kFlowGrowSlack = 10;

// PrepareMenu takes these out of the display popup.
constexpr UINT kGainItems[] = {ID_BAT_TOTALDOLLARGAIN, ID_BAT_TOTALPERCENTGAIN, ID_BAT_DAYDOLLARGAIN,
                               ID_BAT_DAYPERCENTGAIN};
// Indexed by the date range setting, 0 to 2, in the same order as option codes 22 to 24.
constexpr UINT kRangeItems[] = {ID_RT_DISPLAY_ALL, ID_RT_DISPLAY_DAY, ID_RT_DISPLAY_MARKETHOURS};

} // namespace

BEGIN_MESSAGE_MAP(CMoneyFlowGraph, CAdvGraphsBase)
ON_WM_CONTEXTMENU()
ON_WM_SIZE()
ON_COMMAND_RANGE(ID_BAT_CUSTOMIZE, ID_BAT_TILE, &CMoneyFlowGraph::OnMenuCommand)
END_MESSAGE_MAP()

CMoneyFlowGraph::CMoneyFlowGraph(CZEVAProgMngr* programManager, CZEVAPortfolioInvestment* investment,
                                 const TFinancialQuote* quotes, int count, int placementFlag, CWnd* parent)
    : CAdvGraphsBase(kKind, "CMoneyFlowGraph", investment ? investment->GetSymbol() : CString(),
                     IDD_MONEYFLOW_GRAPH, UM_MONEYFLOWCLOSED, programManager, investment, quotes, count,
                     kCapacity, parent, &m_Graph, kMinWidth, kMinHeight, 1),
      m_Graph(0)
{
    m_bTradesOnly = TRUE;
    m_nContextMenuId = IDR_MONEYFLOW_MENU;
    m_Graph.SetHost(this);
    // The lock has to be in place before SetData, which takes it while it compacts the trades.
    m_Graph.SetBufferLock(&m_BufferLock);
    m_Graph.SetData(investment, m_pQuotes.get(), &m_nQuoteCount, m_nQuoteCapacity, DataFeedPriceFormat());
    if (programManager) {
        m_Graph.SetGainDisplay(programManager->m_nTransDispType);
        m_Graph.SetDisplayRange(programManager->m_nRTGraphDateRange);
    }
    CMoneyFlowWnd::SetHideCursor(static_cast<int>(GetProfileInt(kCursorSection, kCursorEntry, 0)));
    if (programManager) m_Graph.SetFlowPanelStyle(programManager->m_bDrawMoneyFlowLine ? 1 : 0);
    if (!Create(IDD_MONEYFLOW_GRAPH, parent)) {
        CreationFailed();
        return;
    }
    ApplyRealTimeCaption();
    RecordInitialClientSize();
    m_Graph.Redraw();
    BuildPositionKey("%s-BSG-%i");
    m_bCreated = TRUE;
    // With a placement flag of 1 the dialog returns to its stored position, or stays hidden when
    // there is no position key. The graph's show state is then matched to the real visibility,
    // since DrawGraph paints only in state SW_SHOW.
    if (placementFlag == 1) {
        if (!m_strPositionKey.IsEmpty()) {
            RestoreOrShow(placementFlag);
            m_Graph.SetShowState(IsWindowVisible() ? SW_SHOW : SW_HIDE);
        } else {
            ShowWithState(SW_HIDE);
        }
    } else {
        ShowWithState(SW_SHOW);
    }
    m_Graph.ResizeGraph();
}

CMoneyFlowGraph::~CMoneyFlowGraph()
{
    CloseHostedGraph();
}

void CMoneyFlowGraph::DoDataExchange(CDataExchange* pDX)
{
    CAdvGraphsBase::DoDataExchange(pDX);
    // Attaches m_Graph to the dialog's control once; later exchanges find a window handle and
    // leave it alone.
    if (!m_Graph.GetSafeHwnd()) DDX_Control(pDX, IDC_MONEYFLOW_WND, m_Graph);
}

void CMoneyFlowGraph::ShowWithState(int showCommand)
{
    // The state goes in before the redraw, because DrawGraph paints nothing unless it is SW_SHOW.
    m_Graph.SetShowState(showCommand);
    m_Graph.Redraw();
    ShowWindow(showCommand);
}

void CMoneyFlowGraph::ClearQuotes()
{
    m_Graph.ClearQuotes();
}

void CMoneyFlowGraph::ResizeQuoteBuffer()
{
    // Held over the whole exchange, so that nobody who takes the lock sees the new buffer with the
    // old capacity. SetData takes the same lock again on this thread, so it must be re-entrant.
    CSingleLock lock(&m_BufferLock, TRUE);
    if (!GrowQuoteBuffer(kFlowGrowSlack)) return;
    // Must come before SetData, which allocates the point arrays only when they are absent and
    // would otherwise keep the old size.
    m_Graph.ResizeBuffers(m_nQuoteCapacity);
    m_Graph.SetData(m_pInvestment, m_pQuotes.get(), &m_nQuoteCount, m_nQuoteCapacity, DataFeedPriceFormat());
}

void CMoneyFlowGraph::OnQuotesUpdated()
{
    m_Graph.Redraw();
}

void CMoneyFlowGraph::ApplyOption(int code, int value)
{
    switch (code) {
    case 18:
    case 19:
    case 20:
    // Codes map to values by subtraction: 20 gives gain display 2, and 23 below gives display
    // range 1.
    case 21: m_Graph.SetGainDisplay(code - 18); break;
    case 22:
    case 23:
    case 24: m_Graph.SetDisplayRange(code - 22); break;
    case 26: RequestCapacity(value); break;
    case 28: m_Graph.SetFlowPanelStyle(value); break;
    default: break;
    }
}

void CMoneyFlowGraph::OnGraphCommand(UINT id)
{
    switch (id) {
    case ID_MFG_SCALETODAYRANGE: m_Graph.SetScaleToDayRange(m_Graph.GetScaleToDayRange() ? 0 : 1); break;
    // The panel style is posted as option 28, the code ApplyOption reads, and is not changed here.
    case ID_MFG_DRAWFLOWLINE: PostToParent(UM_ADVGRAPHOPTION, 28, 1); break;
    case ID_MFG_DRAWFLOWBARS: PostToParent(UM_ADVGRAPHOPTION, 28, 0); break;
    case ID_BAT_DECREASEPRECISION: m_Graph.DecreaseDecimalPrecision(); break;
    case ID_BAT_INCREASEPRECISION: m_Graph.IncreaseDecimalPrecision(); break;
    case ID_BAT_HIDECURSOR: {
        // The cursor setting is static, so it changes for every money flow window and is stored in
        // the profile for the next start.
        const int on = CMoneyFlowWnd::GetHideCursor() ? 0 : 1;
        CMoneyFlowWnd::SetHideCursor(on);
        WriteProfileInt(kCursorSection, kCursorEntry, on);
        break;
    }
    case ID_BAT_CLEARQUOTES:
        if (AfxMessageBox(kClearQuestion, MB_YESNO) == IDYES) {
            m_Graph.ClearQuotes();
            // The portfolio finds the investment whose history it clears by its handle.
            PostToParent(UM_CLEARQUOTES, static_cast<WPARAM>(m_nIdentity),
                         static_cast<LPARAM>(InvestmentHandle()));
        }
        break;
    default: RunSharedCommand(id); break;
    }
}

void CMoneyFlowGraph::PrepareMenu(CMenuExt& popup)
{
    const HMENU menu = popup.GetSafeHmenu();
    // Removal is by position. The trade popup comes last of the three, so taking it out first
    // leaves the positions of the other two unchanged.
    if (OnlineBrokerage() == 0) ::RemoveMenu(menu, kTradePopup, MF_BYPOSITION);
    if (m_pInvestment) PrepareOnlineResources(menu, kOnlinePopup, *m_pInvestment);
    const int range = m_pProgMngr ? m_pProgMngr->m_nRTGraphDateRange : 0;
    // A setting outside 0 to 2 leaves all range items unchecked.
    if (range >= 0 && range < 3) ::CheckMenuItem(menu, kRangeItems[range], MenuCheckFlag(1));
    if (const HMENU display = ::GetSubMenu(menu, kDisplayPopup)) {
        for (UINT id : kGainItems)
            RemoveMenuItemById(display, id, id == ID_BAT_DAYPERCENTGAIN);
    }
    ::CheckMenuItem(menu, ID_BAT_HIDECURSOR, MenuCheckFlag(CMoneyFlowWnd::GetHideCursor()));
    const bool line = m_Graph.GetFlowPanelStyle() == 1;
    ::CheckMenuItem(menu, line ? ID_MFG_DRAWFLOWLINE : ID_MFG_DRAWFLOWBARS, MenuCheckFlag(1));
    ::CheckMenuItem(menu, ID_MFG_SCALETODAYRANGE, MenuCheckFlag(m_Graph.GetScaleToDayRange()));
}

void CMoneyFlowGraph::OnContextMenu(CWnd*, CPoint point)
{
    // Clears the idle state shared by all money flow windows before the menu opens.
    CMoneyFlowWnd::SetCursorIdle(0);
    OpenMenu(point);
}

void CMoneyFlowGraph::OnSize(UINT, int cx, int cy)
{
    Default();
    if (!FollowClientSize(m_Graph, cx, cy)) return;
    m_Graph.ResizeGraph();
    Invalidate(TRUE);
    UpdateWindow();
}
