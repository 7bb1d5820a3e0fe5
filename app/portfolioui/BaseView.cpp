/*
 * Creates a child dialog and keeps it over a placeholder control of its parent. Create stores the
 * host's pointers, makes the window and fits it. Later size changes come in through ResizeView,
 * which either grows the window or fits it again, and Show changes its visibility.
 */
#include "app/portfolioui/BaseView.h"

#include "foundation/programs/ZEVAProgMngr.h"
#include "uilib/WindowLayout.h"

namespace {

constexpr LPCSTR kBaseViewName = "CBaseView";
constexpr int kBaseViewColorKind = 0;

} // namespace

CBaseView::CBaseView(UINT templateId, CWnd* parent)
    : CQXDialog(kBaseViewName, templateId, parent, nullptr, kBaseViewColorKind), m_pParentWnd(parent)
{}

CBaseView::~CBaseView()
{
    if (GetSafeHwnd()) DestroyWindow();
}

BOOL CBaseView::Create(CWnd* parent, CWnd* placeholder, CPortfolio* portfolio, CZEVAProgMngr* programManager,
                       CCOMContainer* container, RECT* clientRect)
{
    if (GetSafeHwnd()) return TRUE;
    // Set before the window exists, so code that runs during creation, such as OnInitDialog,
    // already finds them.
    m_pParentWnd = parent;
    m_pPlaceholder = placeholder;
    m_pPortfolio = portfolio;
    m_pContainer = container;
    m_pBroker = programManager;
    if (!CDialog::Create(m_nTemplateId, parent)) return FALSE;
    if (clientRect) GetClientRect(clientRect);
    FitToPlaceholder();
    if (m_pBroker) m_pBroker->RegisterWindow(this, m_strDialogName);
    return TRUE;
}

void CBaseView::FitToPlaceholder()
{
    if (!GetSafeHwnd() || !m_pPlaceholder || !m_pPlaceholder->GetSafeHwnd()) return;
    CRect place;
    m_pPlaceholder->GetWindowRect(&place);
    // A child is moved in its parent's client coordinates. With the client area at screen (100,
    // 50), a placeholder at (120, 90) becomes (20, 40).
    if (m_pParentWnd && m_pParentWnd->GetSafeHwnd()) m_pParentWnd->ScreenToClient(&place);
    MoveWindow(&place, TRUE);
}

BOOL CBaseView::ResizeView(int* dx, int* dy)
{
    if (!m_pParentWnd) return FALSE;
    if (dy && *dy == kRefitHeight) {
        FitToPlaceholder();
        *dy = 0;
    } else {
        GrowChildWindow(m_pParentWnd, this, dx ? *dx : 0, dy ? *dy : 0, TRUE, TRUE);
    }
    return TRUE;
}

BOOL CBaseView::Show(int showCommand)
{
    // Kept even when there is no window yet, so GetShowState reports the last request.
    m_nShowState = showCommand;
    if (!GetSafeHwnd()) return FALSE;
    ShowWindow(showCommand);
    return TRUE;
}
