#include "servers/zevatools/host/ToolsBase.h"

#include "foundation/base/NumberFormat.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "platform/gui/CommonControlObjects.h"
#include "portfolio/Portfolio.h"
#include "portfolio/PortfolioInvestment.h"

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
constexpr int kAlertDecimals = 4;

CString NormalisedSymbol(CString text)
{
    text.Trim();
    text.MakeUpper();
    return text;
}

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

// ---- investments ----------------------------------------------------------------------------------

CZEVAPortfolioInvestment* CToolsBase::GetInvestment(int index) const
{
    if (index < 0 || !m_pPortfolio || index >= m_pPortfolio->GetInvestmentCount()) return nullptr;
    return m_pPortfolio->GetInvestmentAt(index);
}

void CToolsBase::AddPriceAlert(int index, int variable, int condition, int action, float level)
{
    CZEVAPortfolioInvestment* investment = GetInvestment(index);
    if (!investment) return;
    const float rounded = RoundToPriceDecimals(level, kAlertDecimals);
    CSingleLock lock(&investment->Lock, TRUE);
    for (int i = 0; i < investment->AlertCount; ++i) {
        const TPriceAlert* alert = investment->GetAlert(i);
        if (alert && alert->Variable == variable && alert->Condition == condition && alert->Action == action &&
            alert->Value == rounded)
            return;
    }
    investment->AppendAlert(TPriceAlert(variable, condition, action, rounded));
}

// ---- the symbol box ---------------------------------------------------------------------------------

void CToolsBase::FillSymbolBox(CComboBox* box)
{
    m_nInvestment = -1;
    if (!box || !box->GetSafeHwnd()) return;
    box->ResetContent();
    const int count = m_pPortfolio ? m_pPortfolio->GetInvestmentCount() : 0;
    for (int i = 0; i < count; ++i) {
        const CZEVAPortfolioInvestment* investment = m_pPortfolio->GetInvestmentAt(i);
        if (!investment || investment->IsTotalsRow) continue;
        const int entry = box->AddString(investment->GetSymbol());
        if (entry >= 0) box->SetItemData(entry, static_cast<DWORD_PTR>(i));
    }
}

void CToolsBase::SelectSymbolFromBox(CComboBox* box, int select)
{
    m_pSelectedInvestment = nullptr;
    m_nInvestment = -1;
    if (!box || !box->GetSafeHwnd()) return;
    int entry = box->GetCurSel();
    CString text;
    if (entry >= 0)
        box->GetLBText(entry, text);
    else
        box->GetWindowText(text);
    if (NormalisedSymbol(text).IsEmpty()) text = m_strSymbol;
    m_strSymbol = NormalisedSymbol(text);
    if (entry < 0 && !m_strSymbol.IsEmpty()) {
        for (int i = 0; i < box->GetCount() && entry < 0; ++i) {
            CString candidate;
            box->GetLBText(i, candidate);
            if (NormalisedSymbol(candidate) == m_strSymbol) entry = i;
        }
        if (select == 1) box->SetCurSel(entry);
    }
    box->SetWindowText(m_strSymbol);
    if (entry >= 0) {
        m_nInvestment = static_cast<int>(box->GetItemData(entry));
        m_pSelectedInvestment = GetInvestment(m_nInvestment);
        if (!m_pSelectedInvestment) m_nInvestment = -1;
    }
    if (GetSafeHwnd()) SetFocus();
}

int CToolsBase::FindInvestmentBySymbol(const CString& symbol)
{
    m_pSelectedInvestment = nullptr;
    const int count = m_pPortfolio ? m_pPortfolio->GetInvestmentCount() : 0;
    for (int i = 0; i < count; ++i) {
        CZEVAPortfolioInvestment* investment = m_pPortfolio->GetInvestmentAt(i);
        if (investment && investment->GetSymbol().CompareNoCase(symbol) == 0) {
            m_pSelectedInvestment = investment;
            return i;
        }
    }
    return -1;
}
