#include "servers/zevaconfig/EditConfigBase.h"

#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "interfaces/_DQXSlider.h"
#include "platform/core/WinMessages.h"
#include "servers/zevaconfig/ZEVAConfigResource.h"

namespace {

constexpr const char* kPageNames[] = {
    "CZEVAConfigImp",      "CEditProgramSettings", "CEditGraphics",         "CEditDisplayAndFormatting",
    "CEditStartupOptions", "CEditOnlineSettings",  "CEditOnlineBrokerage",  "CEditEmailPagerSettings",
    "CEditFetchlink",      "CEditTrainingOptions", "COtherOnlineTutorials",
};
constexpr const char* kUnknownPageName = "Unknown ZEVAConfigView";

} // namespace

BEGIN_MESSAGE_MAP(CEditConfigBase, CQXDialog)
ON_WM_MOUSEMOVE()
ON_WM_WINDOWPOSCHANGED()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CEditConfigBase, CQXDialog)
ON_EVENT(CEditConfigBase, IDC_CONFIG_APPLY, DISPID_CLICK, OnApplyClicked, VTS_NONE)
ON_EVENT(CEditConfigBase, IDC_CONFIG_CANCEL, DISPID_CLICK, OnCancelClicked, VTS_NONE)
END_EVENTSINK_MAP()

CEditConfigBase::CEditConfigBase(int pageNumber, UINT templateId, CWnd* parent)
    : CQXDialog(GetPageName(pageNumber), templateId, parent, nullptr, 0)
{
    ClearFields();
    m_nPageNumber = pageNumber;
}

CEditConfigBase::CEditConfigBase(const CString& name, UINT templateId, CWnd* parent)
    : CQXDialog(name, templateId, parent, nullptr, 0)
{
    ClearFields();
}

CEditConfigBase::~CEditConfigBase()
{
    if (GetSafeHwnd()) DestroyWindow();
}

void CEditConfigBase::ClearFields()
{
    m_nPageNumber = -1;
    m_pViewCtrl = nullptr;
    m_pApplyButton = nullptr;
    m_pCancelButton = nullptr;
    m_rcPage = RECT{};
    m_bInitialised = 0;
    m_bModified = 0;
    m_nShowCmd = SW_HIDE;
    m_bClientEdge = 1;
    m_pCOMContainer = nullptr;
}

CString CEditConfigBase::GetPageName(int pageNumber)
{
    constexpr int count = static_cast<int>(sizeof kPageNames / sizeof kPageNames[0]);
    return pageNumber >= 0 && pageNumber < count ? kPageNames[pageNumber] : kUnknownPageName;
}

CZEVAProgMngr* CEditConfigBase::GetProgMngr() const
{
    // The broker is always the program manager this page was created with.
    return static_cast<CZEVAProgMngr*>(m_pBroker);
}

BOOL CEditConfigBase::IsControlOn(CWnd& control, DISPID id)
{
    BOOL value = FALSE;
    if (control.GetSafeHwnd()) control.GetProperty(id, VT_BOOL, &value);
    return value ? TRUE : FALSE;
}

void CEditConfigBase::SetControlOn(CWnd& control, DISPID id, BOOL on)
{
    if (control.GetSafeHwnd()) control.SetProperty(id, VT_BOOL, on ? TRUE : FALSE);
}

int CEditConfigBase::SliderPos(CWnd& slider)
{
    LONG position = 0;
    if (slider.GetSafeHwnd()) slider.GetProperty(DISPID_QXSLIDER_Pos, VT_I4, &position);
    return position;
}

void CEditConfigBase::SetSliderPos(CWnd& slider, int position)
{
    if (slider.GetSafeHwnd()) slider.SetProperty(DISPID_QXSLIDER_Pos, VT_I4, position);
}

int CEditConfigBase::Create(CWnd* parent, CWnd* viewCtrl, CCOMContainer* container, CZEVAProgMngr* progMngr,
                            CQXButtonCtrl* applyButton, CQXButtonCtrl* cancelButton, RECT* pageRect)
{
    m_pParentWnd = parent;
    m_pViewCtrl = viewCtrl;
    m_pApplyButton = applyButton;
    m_pCancelButton = cancelButton;
    m_pCOMContainer = container;
    m_pBroker = progMngr;
    if (!parent || !progMngr || !container) return 0;
    if (!CDialog::Create(m_nTemplateId, parent)) return 0;
    if (m_bClientEdge == 1) ModifyStyleEx(0, WS_EX_CLIENTEDGE);
    for (CQXButtonCtrl* button : {applyButton, cancelButton})
        if (button) m_Buttons1.push_back(button);
    if (pageRect) GetClientRect(pageRect);
    PlaceOverView();
    progMngr->RegisterWindow(this, m_strDialogName);
    return 1;
}

IGeneticNN* CEditConfigBase::Optimiser() const
{
    return m_pCOMContainer ? m_pCOMContainer->m_pGeneticNN : nullptr;
}

ITickerbook* CEditConfigBase::SecurityData() const
{
    return m_pCOMContainer ? m_pCOMContainer->m_pTickerbook : nullptr;
}

int CEditConfigBase::Init(CWnd*, CWnd*, CCOMContainer*, CZEVAProgMngr*)
{
    return 0;
}

void CEditConfigBase::PlaceOverView()
{
    if (!GetSafeHwnd() || !m_pViewCtrl || !m_pViewCtrl->GetSafeHwnd() || !m_pParentWnd) return;
    CRect view;
    m_pViewCtrl->GetWindowRect(&view);
    m_pParentWnd->ScreenToClient(&view);
    MoveWindow(view, TRUE);
}

CSize CEditConfigBase::GetSizeToView(const RECT& rect) const
{
    CRect view;
    if (m_pViewCtrl && m_pViewCtrl->GetSafeHwnd()) m_pViewCtrl->GetWindowRect(&view);
    return CSize(view.Width() - (rect.right - rect.left), view.Height() - (rect.bottom - rect.top));
}

int CEditConfigBase::Resize(int& dx, int& dy)
{
    if (!m_pParentWnd) return 0;
    if (dy == kRefitHeight) {
        PlaceOverView();
        dy = 0;
    } else if (GetSafeHwnd() && (dx != 0 || dy != 0)) {
        CRect page;
        GetWindowRect(&page);
        m_pParentWnd->ScreenToClient(&page);
        MoveWindow(page.left, page.top, page.Width() + dx, page.Height() + dy, TRUE);
    }
    return 1;
}

void CEditConfigBase::UpdateButtons()
{
    const BOOL enable = m_bModified == 1 ? TRUE : FALSE;
    for (CQXButtonCtrl* button : {m_pApplyButton, m_pCancelButton})
        if (button && button->GetSafeHwnd()) button->SetProperty(DISPID_ENABLED, VT_BOOL, enable);
}

void CEditConfigBase::SetModified()
{
    m_bModified = 1;
    UpdateButtons();
}

void CEditConfigBase::SetModifiedAfterInit()
{
    if (m_bInitialised == 1) SetModified();
}

void CEditConfigBase::SetFileModified()
{
    if (m_pParentWnd && m_pParentWnd->GetSafeHwnd()) m_pParentWnd->PostMessage(UM_SETMODIFIED, 0, 0);
}

void CEditConfigBase::ShowPage(int showCmd)
{
    m_nShowCmd = showCmd;
    if (GetSafeHwnd()) ShowWindow(showCmd);
}

void CEditConfigBase::DoDataExchange(CDataExchange*) {}

void CEditConfigBase::ExchangePageControls(CDataExchange* pDX, CQXButtonCtrl& apply, CQXButtonCtrl& cancel,
                                           CQXButtonCtrl& byDefault, CQXGroupCtrl& group)
{
    DDX_Control(pDX, IDC_CONFIG_APPLY, apply);
    DDX_Control(pDX, IDC_CONFIG_CANCEL, cancel);
    DDX_Control(pDX, IDC_CONFIG_DEFAULT, byDefault);
    DDX_Control(pDX, IDC_CONFIG_GROUP, group);
}

void CEditConfigBase::OnCancel()
{
    m_bModified = 0;
    UpdateButtons();
}

BOOL CEditConfigBase::PreTranslateMessage(MSG* pMsg)
{
    // A page is part of the view: Escape never closes it.
    if (pMsg && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) return TRUE;
    // The program's Ctrl keys (Ctrl+S, Ctrl+O, ...) reach its main window's accelerators before the
    // page's dialog handling takes every key of its controls.
    if (pMsg && (pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN) && !m_bForwardingKey &&
        (GetKeyState(VK_CONTROL) & 0x8000) && pMsg->wParam != VK_CONTROL && pMsg->wParam != VK_TAB)
        if (CWnd* top = GetSafeHwnd() ? GetTopLevelParent() : nullptr; top && top != this) {
            m_bForwardingKey = TRUE;
            const BOOL taken = top->PreTranslateMessage(pMsg);
            m_bForwardingKey = FALSE;
            if (taken) return TRUE;
        }
    return CQXDialog::PreTranslateMessage(pMsg);
}

void CEditConfigBase::OnMouseMove(UINT nFlags, CPoint point)
{
    // The main view follows the mouse over the whole view area (its splitter, say).
    if (m_pParentWnd && m_pParentWnd->GetSafeHwnd()) {
        CPoint inParent = point;
        ClientToScreen(&inParent);
        m_pParentWnd->ScreenToClient(&inParent);
        m_pParentWnd->SendMessage(WM_MOUSEMOVE, nFlags, MAKELPARAM(inParent.x, inParent.y));
    }
    CQXDialog::OnMouseMove(nFlags, point);
}

void CEditConfigBase::OnWindowPosChanged(WINDOWPOS* lpwndpos)
{
    CQXDialog::OnWindowPosChanged(lpwndpos);
    if (!m_pParentWnd || !m_pParentWnd->GetSafeHwnd()) return;
    CRect page;
    GetWindowRect(&page);
    m_pParentWnd->ScreenToClient(&page);
    m_rcPage = page;
}

void CEditConfigBase::OnApplyClicked()
{
    SaveSettings();
}

void CEditConfigBase::OnCancelClicked()
{
    OnCancel();
}
