/*
 * Connects a dialog frame to the technical chart window it owns. The constructor creates the
 * dialog, whose data exchange attaches the chart to its control, then places the window and sets
 * the chart up. After that, menu commands, size changes and new quotes pass through the dialog to
 * the chart, while tiling and bringing the main window forward are posted to the parent.
 */
#include "graphs/AdvGraphTechChart.h"

#include "graphs/GraphHelpers.h"
#include "graphs/GraphsResource.h"
#include "platform/core/Com.h"
#include "platform/core/WinMessages.h"
#include "portfolio/PortfolioInvestment.h"

BEGIN_MESSAGE_MAP(CAdvGraphTechChart, CAdvGraphsBase)
ON_WM_CONTEXTMENU()
ON_WM_SIZE()
ON_COMMAND_RANGE(ID_TC_DATATOFILE, ID_TC_LINE, &CAdvGraphTechChart::OnMenuCommand)
ON_COMMAND_RANGE(ID_BAT_HIDECURSOR, ID_BAT_HIDECURSOR, &CAdvGraphTechChart::OnMenuCommand)
ON_COMMAND_RANGE(ID_BAT_TILE, ID_BAT_TILE, &CAdvGraphTechChart::OnMenuCommand)
END_MESSAGE_MAP()

CAdvGraphTechChart::CAdvGraphTechChart(const CString& title, CZEVAPortfolioInvestment* investment,
                                       CZEVAProgMngr* programManager, int setupValue, int placementFlag,
                                       CWnd* parent)
    : CAdvGraphsBase(kKind, "CAdvGraphTechChart", title, IDD_ADVGRAPH_TECHCHART, UM_TECHCHARTCLOSED,
                     programManager, investment, nullptr, 0, 0, parent, &m_Graph, kMinWidth, kMinHeight, 0),
      m_Graph(programManager, investment)
{
    m_nContextMenuId = IDR_TECHCHART_MENU;
    // A failed creation returns early, so the chart is never set up and m_bCreated is not set
    // here.
    if (!Create(IDD_ADVGRAPH_TECHCHART, parent)) {
        CreationFailed();
        return;
    }
    ApplyRealTimeCaption();
    SetWindowText(title.IsEmpty() ? m_strSymbol : title);
    RecordInitialClientSize();
    BuildPositionKey("%s-AGTC-%i");
    if (placementFlag == 1)
        RestoreOrShow(placementFlag);
    else
        ShowWindow(SW_SHOW);
    m_Graph.Setup(this, setupValue);
    m_bCreated = TRUE;
}

CAdvGraphTechChart::~CAdvGraphTechChart()
{
    // Must run in this destructor body, while m_Graph still exists; members are destroyed right
    // after it.
    CloseHostedGraph();
}

void CAdvGraphTechChart::DoDataExchange(CDataExchange* pDX)
{
    CAdvGraphsBase::DoDataExchange(pDX);
    // The exchange can run more than once, but a control may be attached only once, hence the test
    // for an existing window.
    if (!m_Graph.GetSafeHwnd()) DDX_Control(pDX, IDC_TECHCHART_WND, m_Graph);
}

int CAdvGraphTechChart::ChartDataCount(CZEVAPortfolioInvestment* investment)
{
    if (!investment) return 0;
    try {
        return investment->MiniChart.GetPointCount();
    } catch (const _com_error&) {
        return 0;
    }
}

void CAdvGraphTechChart::Reload()
{
    // With no points the present chart is left as it is, whereas OnQuotesUpdated loads without
    // asking.
    if (m_pInvestment && ChartDataCount(m_pInvestment) >= 1) m_Graph.LoadData();
}

void CAdvGraphTechChart::OnQuotesUpdated()
{
    m_Graph.LoadData();
}

BOOL CAdvGraphTechChart::OpenMenu(CPoint point)
{
    // Disarmed first, or the chart could keep the cursor hidden while the user needs it for the
    // menu.
    CAdvGraphTechChartWnd::SetCursorHideArmed(FALSE);
    return TrackContextMenu(point, [this](CMenuExt& popup) {
        // Sent rather than posted: the chart edits the popup through this pointer, so the work
        // must finish before the callback returns.
        if (m_Graph.GetSafeHwnd())
            m_Graph.SendMessage(UM_PREPAREPOPUPMENU, reinterpret_cast<WPARAM>(&popup),
                                static_cast<LPARAM>(m_Graph.m_nMenuCookie));
        if (CAdvGraphTechChartWnd::GetHideCursor())
            ::CheckMenuItem(popup.GetSafeHmenu(), ID_BAT_HIDECURSOR, MenuCheckFlag(1));
    });
}

void CAdvGraphTechChart::OnContextMenu(CWnd*, CPoint point)
{
    OpenMenu(point);
}

void CAdvGraphTechChart::OnGraphCommand(UINT id)
{
    // Commands are offered in order: the dialog's own three, then the chart, and only what the
    // chart declines goes to the shared handler.
    switch (id) {
    case ID_RT_PRINTGRAPH: m_Graph.Print(CString(), TRUE, nullptr); return;
    case ID_RT_SAVETOFILE: m_Graph.SaveAsBitmap(24, 0); return;
    case ID_BAT_TILE: PostToParent(UM_TILEADVGRAPHS, 0, 0); return;
    default: break;
    }
    if (!m_Graph.RunCommand(id)) RunSharedCommand(id);
}

void CAdvGraphTechChart::OnSize(UINT, int cx, int cy)
{
    Default();
    // When the chart did not follow the new size, there is nothing to lay out or repaint.
    if (!FollowClientSize(m_Graph, cx, cy)) return;
    m_Graph.OnSize(TRUE);
    Invalidate(TRUE);
    UpdateWindow();
}

BOOL CAdvGraphTechChart::PreTranslateMessage(MSG* pMsg)
{
    // F6 is consumed here, so neither the base class nor a child control sees the key press.
    if (pMsg && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_F6) {
        PostToParent(UM_BRINGMAINTOTOP, 0, 0);
        return TRUE;
    }
    return CAdvGraphsBase::PreTranslateMessage(pMsg);
}
