/*
 * Builds an editor page as a dialog lying over the tab control and carries its changed state to
 * the owner. Creation stores the editor's pointers, makes the window, then colours and places it;
 * placing needs the window. A derived page registers its controls afterwards and sets the
 * initialised flag itself, and until then change marks are dropped.
 */
#include "app/portfolioui/EditInstBaseDlg.h"

#include "platform/core/WinMessages.h"
#include "platform/gui/CommonControlObjects.h"
#include "platform/gui/DC.h"
#include "uilib/Guarded.h"
#include "uilib/QXControlWrappers.h"
#include "uilib/TabCtrlExt.h"

#include <memory>

namespace {
const char* const kPageDialogName = "CEditInstBaseDlg";
} // namespace

CEditInstBaseDlg::CEditInstBaseDlg(UINT templateId, CWnd* parent)
    : CQXDialog(kPageDialogName, templateId, parent, nullptr, 0), m_nPageTemplateId(templateId)
{}

CEditInstBaseDlg::~CEditInstBaseDlg()
{
    // A derived page's control members are already gone here, so such a page destroys its window
    // in its own destructor and this finds none left.
    if (GetSafeHwnd()) DestroyWindow();
}

BOOL CEditInstBaseDlg::CreatePage(CWnd* owner, CTabCtrl* tabControl, CPortfoliosView* portfolioView,
                                  CZEVAPortfolioInvestment* investment, CBaseProgMgr* programManager,
                                  BOOL existing, CCOMContainer* comContainer)
{
    // Stored before Create, because the dialog's start-up messages run inside that call.
    m_pOwner = owner;
    m_pTabControl = tabControl;
    m_pPortfolioView = portfolioView;
    m_pInvestment = investment;
    m_pBroker = programManager;
    m_bExisting = existing;
    m_pCOMContainer = comContainer;
    if (!CDialog::Create(m_nPageTemplateId, owner)) return FALSE;
    UseTabPageColor();
    PlaceInTab();
    return TRUE;
}

// The page's background takes the face colour the editor gave its tab control, so that the page
// blends with the tab's page area.
void EnableQXControl(CWnd& control, BOOL enable)
{
    if (!control.GetSafeHwnd() || !control.m_pCtrlSite) return;
    RunGuarded([&] { control.SetProperty(DISPID_ENABLED, VT_BOOL, enable); });
}

void CEditInstBaseDlg::UseTabPageColor()
{
    auto* tabs = dynamic_cast<CTabCtrlExt*>(m_pTabControl);
    if (!tabs) return;
    // The new brush is made before the old one is deleted, so a failed creation leaves the page
    // its old background.
    auto brush = std::make_unique<CBrush>();
    if (!brush->CreateSolidBrush(tabs->GetFaceColor())) return;
    delete m_pBackgroundBrush;
    m_pBackgroundBrush = brush.release();
    if (GetSafeHwnd()) Invalidate();
}

void CEditInstBaseDlg::PlaceInTab()
{
    if (!m_pTabControl || !m_pTabControl->GetSafeHwnd() || !GetSafeHwnd()) return;
    CRect area;
    m_pTabControl->GetWindowRect(&area);
    // Narrows the window rectangle to the display area, still in screen coordinates. The page's
    // parent is the owner, not the tab control, so the result is then converted to the owner's
    // client area; a display top of 40 there puts the page at 58.
    m_pTabControl->AdjustRect(FALSE, &area);
    if (m_pOwner && m_pOwner->GetSafeHwnd()) m_pOwner->ScreenToClient(&area);
    SetWindowPos(nullptr, area.left, area.top + kPageTopOffset, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CEditInstBaseDlg::SetModified(int pageCode, BOOL modified)
{
    if (!m_bInitialised) return;
    m_bModified = modified;
    // Only a set mark is reported, and by posting, so the caller finishes before the owner reacts.
    if (modified && m_pOwner && m_pOwner->GetSafeHwnd())
        m_pOwner->PostMessage(UM_SETMODIFIED, static_cast<WPARAM>(pageCode), 0);
}

BOOL CEditInstBaseDlg::ClearModified(int)
{
    m_bModified = FALSE;
    return TRUE;
}

void CEditInstBaseDlg::RegisterButtons(std::initializer_list<std::pair<CQXButtonCtrl*, const char*>> buttons)
{
    for (const auto& [button, caption] : buttons) {
        SetQXControlCaption(button, caption);
        // The list keeps the pointer, so the control must live as long as the page.
        m_Buttons1.push_back(button);
    }
}

void CEditInstBaseDlg::RegisterStatics(std::initializer_list<std::pair<CQXStaticCtrl*, const char*>> statics)
{
    for (const auto& [label, caption] : statics) {
        SetQXControlCaption(label, caption);
        m_StaticsOnFace.push_back(label);
    }
}
