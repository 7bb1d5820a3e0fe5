#include "servers/zevatools/host/ToolsBase.h"

#include "foundation/programs/ZEVAProgMngr.h"

namespace {

constexpr const char* kToolNames[] = {
    "CZEVAToolsImp",
    "CToolForum",
    "CToolTechChart",
    "CToolQuickAnalysis",
    "CToolBrokerageRatingsAnalysis",
    "CToolEarningsAnalysis",
    "CToolProfitCalculator",
    "CToolMaxDrawDown",
    "CToolCalcExits",
    "CToolPriceDif",
    "CToolAutoCorrelation",
    "CToolCrossCorrelationAnalysis",
    "CToolVolatilityAnalysis",
    "CToolCycleAnalysis",
    "CToolChanceOfSuccess",
    "CToolRetirementCalc",
    "CToolStockPreScreener",
    "CToolWebBrowser",
};
constexpr const char* kUnknownToolName = "Unknown ZEVATool";
constexpr int kDefaultColors = 0;

} // namespace

CString CToolsBase::GetToolName(int kind)
{
    constexpr int count = static_cast<int>(sizeof kToolNames / sizeof kToolNames[0]);
    return kind >= 0 && kind < count ? kToolNames[kind] : kUnknownToolName;
}

CToolsBase::CToolsBase(UINT templateId, int kind, CWnd* parent)
    : CQXDialog(GetToolName(kind), templateId, parent, nullptr, kDefaultColors), m_nKind(kind)
{}

CToolsBase::~CToolsBase()
{
    m_COMContainer.ReleaseAll();
}

CZEVAProgMngr* CToolsBase::GetProgMngr() const
{
    // The broker is always the program manager the tool was created with.
    return static_cast<CZEVAProgMngr*>(m_pBroker);
}

int CToolsBase::Create(CWnd* parent, CWnd* viewCtrl, CPortfolio* portfolio, CZEVAProgMngr* progMngr,
                       CCOMContainer* container, RECT* clientRect)
{
    m_pParentWnd = parent;
    m_pViewCtrl = viewCtrl;
    m_pPortfolio = portfolio;
    m_pBroker = progMngr;
    m_pHostContainer = container;
    if (!CDialog::Create(m_nTemplateId, parent)) return 0;
    if (m_bClientEdge == 1) ModifyStyleEx(0, WS_EX_CLIENTEDGE);
    if (clientRect) GetClientRect(clientRect);
    if (m_pViewCtrl && m_pViewCtrl->GetSafeHwnd() && m_pParentWnd) {
        CRect view;
        m_pViewCtrl->GetWindowRect(&view);
        m_pParentWnd->ScreenToClient(&view);
        MoveWindow(view, TRUE);
    }
    if (!progMngr) return 1;
    progMngr->RegisterWindow(this, m_strDialogName);
    return 1;
}

BOOL CToolsBase::ShowTool(int nCmdShow)
{
    m_nShown = nCmdShow;
    return GetSafeHwnd() ? ShowWindow(nCmdShow) : FALSE;
}

void CToolsBase::ResizeTool(int dx, int dy, BOOL repaint)
{
    if (!GetSafeHwnd() || !m_pParentWnd || (dx == 0 && dy == 0)) return;
    CRect rect;
    GetWindowRect(&rect);
    m_pParentWnd->ScreenToClient(&rect);
    MoveWindow(rect.left, rect.top, rect.Width() + dx, rect.Height() + dy, repaint);
}

void CToolsBase::OnViewRequest(const TViewRequest*) {}

CSize CToolsBase::GetSizeToView(const RECT& rect) const
{
    CRect view;
    if (m_pViewCtrl && m_pViewCtrl->GetSafeHwnd()) m_pViewCtrl->GetWindowRect(&view);
    return CSize(view.Width() - (rect.right - rect.left), view.Height() - (rect.bottom - rect.top));
}

BOOL CToolsBase::PreTranslateMessage(MSG* pMsg)
{
    // Escape would end the dialog: a tool lives until its host destroys it.
    if (pMsg && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) return TRUE;
    return CQXDialog::PreTranslateMessage(pMsg);
}
