// The main view's navigation: the tree's keys, the navigation popups of the "View" menu, the
// switches of the "View" menu (navigation, images, bars, full screen, menu bar), the key filter,
// the tray's restore and the context help of the current view.
#include <algorithm>
#include <array>
#include <memory>

#include "app/core/HelpFile.h"
#include "app/core/MainFrame.h"
#include "app/core/PortfolioViews.h"
#include "app/core/ZEVACommands.h"
#include "app/core/ZEVADoc.h"
#include "app/core/ZEVAView.h"
#include "app/core/ZEVAViewResource.h"
#include "foundation/net/SupportAddress.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "platform/core/Messages.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/HelpOpener.h"
#include "platform/module/App.h"
#include "platform/module/Profile.h"
#include "uilib/InterfaceHelpers.h"
#include "uilib/MenuExt.h"

namespace {

constexpr LPCSTR kSettings = "Settings";
constexpr LPCSTR kMessages = "Messages";
constexpr UINT kFullScreenHintId = 7034;
constexpr UINT kMenuHintId = 7035;
constexpr UINT kNoSupportId = 7012;
constexpr LPCSTR kFullScreenHint =
    "Pressing F11 again will take ZEVA\nback out of Full Screen mode\nGo ahead and try it now";
constexpr LPCSTR kMenuHint = "Pressing F12 again will bring back the Menu\nGo ahead and try it now";
constexpr LPCSTR kNoMenuText = "Failed to Create Dynamic Navigation Menu\nDynamic Navigation Menu may be "
                               "partially or\ncompletly unavailable.";
constexpr LPCSTR kSupportText =
    "Please contact Quarvex Technologies for further assistance if needed at\n%s.";
constexpr LPCSTR kFundamentalsText = "Fundamental Information";
constexpr LPCSTR kNoFundamentalsText = "Fundamental Information\nis not available";
constexpr DWORD kFundamentalView = 0x20001; // (1, 2)
constexpr int kAdvancedConfiguration = 1;
constexpr COLORREF kFileBarMask = RGB(255, 0, 255);

// A menu shows "&" as a mnemonic: every single one is doubled, a doubled one stays as it is.
CString DoubleSingleAmpersands(const CString& text)
{
    CString result;
    for (int i = 0; i < text.GetLength(); ++i) {
        result += text[i];
        if (text[i] != '&') continue;
        if (i + 1 < text.GetLength() && text[i + 1] == '&')
            result += text[++i];
        else
            result += '&';
    }
    return result;
}

// These folders open a popup inside their group's popup, not one of their own in the menu.
bool IsNestedFolder(const CString& text, WORD group)
{
    return (text == "Options" && (group == 4 || group == 6)) || text == "Analysis Views";
}

bool IsPasswordField(HWND hwnd)
{
    if (!hwnd || !::IsWindow(hwnd)) return false;
    char name[32] = {};
    ::GetClassName(hwnd, name, sizeof name);
    return CString(name).CompareNoCase("Edit") == 0 && (::GetWindowLong(hwnd, GWL_STYLE) & ES_PASSWORD);
}

// The file tool bar's images: a view, a folder.
constexpr int kViewImage = 0;
constexpr int kFolderImage = 1;

void GiveNavigationImages(CMenuExt& menu, CToolBar* bar, int first, int end)
{
    menu.AddToolBar(bar);
    const auto at = std::find(menu.m_ToolBars.begin(), menu.m_ToolBars.end(), bar);
    const int list = 2 * static_cast<int>(at - menu.m_ToolBars.begin());
    for (int position = first; position < end && position < static_cast<int>(menu.m_Items.size());
         ++position) {
        TMenuItemData* record = menu.m_Items[static_cast<size_t>(position)];
        if (!record) continue;
        record->nImageList = list;
        record->nImageList2 = list + 1;
        record->nImage = record->nImage2 = record->bPopup ? kFolderImage : kViewImage;
    }
}

void EnableByPosition(CMenuExt& menu, int position, BOOL enable)
{
    menu.EnableMenuItem(static_cast<UINT>(position), MF_BYPOSITION | (enable ? MF_ENABLED : MF_GRAYED));
}

} // namespace

IPortfolioViewFactory* CZEVAView::SetPortfolioViewFactory(IPortfolioViewFactory* factory)
{
    return ::SetPortfolioViewFactory(factory);
}

IPortfolioViewFactory* CZEVAView::GetPortfolioViewFactory()
{
    return ::GetPortfolioViewFactory();
}

// ---- the key filter ------------------------------------------------------------------------------------

BOOL CZEVAView::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg && pMsg->message == WM_KEYDOWN) {
        switch (pMsg->wParam) {
        case VK_ESCAPE: return TRUE;
        case VK_F5: m_ViewHandler.PostToPortfolioView(UM_ADVGRAPHOPTION, 29, 1); break;
        case VK_F6: m_ViewHandler.PostToPortfolioView(UM_BRINGMAINTOTOP, 0, 0); break;
        case VK_TAB: break;
        default:
            // A password's keystrokes are nobody else's business.
            if (m_pProgMngr && !IsPasswordField(pMsg->hwnd))
                m_pProgMngr->BroadcastMessage(UM_MAINVIEWKEY, pMsg->wParam, pMsg->lParam, TRUE);
            break;
        }
    }
    return CFormView::PreTranslateMessage(pMsg);
}

// ---- the tree's keys and the deferred tree action ------------------------------------------------------

void CZEVAView::OnTreeKeyDown(NMHDR* header, LRESULT* result)
{
    *result = 1;
    const auto* key = reinterpret_cast<const NMTVKEYDOWN*>(header);
    const HTREEITEM selected = m_NavigationTree.GetSelectedItem();
    if (!key || !selected || (key->wVKey != VK_UP && key->wVKey != VK_DOWN)) return;
    const bool up = key->wVKey == VK_UP;
    HTREEITEM item = selected;
    do {
        item = up ? m_NavigationTree.GetPrevVisibleItem(item) : m_NavigationTree.GetNextVisibleItem(item);
    } while (item && !m_NavigationTree.IsItemEnabled(item));
    if (item) {
        SelectTreeItem(item, FALSE);
        // The tree moves its own selection after this notification: the timer puts it right.
        m_hPendingTreeItem = item;
        SetTimer(kTreeActionTimer, kTreeActionDelay);
    }
    m_NavigationTree.SetFocus();
}

BOOL CZEVAView::OnNavigationTimer(UINT_PTR id)
{
    switch (id) {
    case kTreeActionTimer:
        KillTimer(kTreeActionTimer);
        if (const HTREEITEM item = std::exchange(m_hPendingTreeItem, nullptr)) SelectTreeItem(item, FALSE);
        return TRUE;
    case kFullScreenHintTimer:
    case kMenuHintTimer: {
        KillTimer(id);
        const bool fullScreen = id == kFullScreenHintTimer;
        const LPCSTR entry = fullScreen ? "F11Function" : "F12Function";
        if (GetProfileInt(kMessages, entry, 0) != 0) return TRUE;
        // Written before the box shows: a tick meanwhile finds it shown.
        WriteProfileInt(kMessages, entry, 1);
        AfxMessageBox(fullScreen ? kFullScreenHint : kMenuHint, MB_OK | MB_ICONINFORMATION,
                      fullScreen ? kFullScreenHintId : kMenuHintId);
        return TRUE;
    }
    default: return FALSE;
    }
}

// ---- the navigation menu -------------------------------------------------------------------------------

void CZEVAView::OnUpdateStatusBar(CCmdUI* pCmdUI)
{
    MaintainNavigationMenu(pCmdUI);
    pCmdUI->SetCheck(m_pMainFrame && m_pMainFrame->IsStatusBarVisible() ? 1 : 0);
}

void CZEVAView::MaintainNavigationMenu(CCmdUI* pCmdUI)
{
    int shift = 0;
    if (m_bNavMenuRebuild) {
        shift -= RemoveNavigationMenu();
        m_bNavMenuRebuild = 0;
        m_bNavMenuBuilt = 0;
    }
    if (!m_bNavMenuBuilt && m_pMainFrame) {
        CMenuExt* menu =
            m_pMainFrame->m_pMenuBar ? m_pMainFrame->m_pMenuBar->FindSubMenu("View", TRUE, FALSE) : nullptr;
        if (!menu && pCmdUI->m_hMenu) menu = CMenuExt::FromHandlePermanent(pCmdUI->m_hMenu);
        m_bNavMenuBuilt = 1;
        if (BuildNavigationMenu(menu)) {
            shift += m_nNavMenuPopups;
        } else {
            CString support;
            support.Format(kSupportText, GetSupportContact().GetString());
            CString text;
            text.Format("%s\n\n%s", kNoMenuText, support.GetString());
            AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION, kNoSupportId);
        }
    }
    // The update goes on over the menu's items that follow this one.
    if (shift && pCmdUI->m_hMenu && pCmdUI->m_hMenu == m_hNavMenu) {
        pCmdUI->m_nIndex = static_cast<UINT>(static_cast<int>(pCmdUI->m_nIndex) + shift);
        pCmdUI->m_nIndexMax = static_cast<UINT>(::GetMenuItemCount(m_hNavMenu));
    }
    if (m_bNavMenuBuilt) UpdateNavigationMenuStates();
}

int CZEVAView::RemoveNavigationMenu()
{
    CMenuExt* menu = m_hNavMenu ? CMenuExt::FromHandlePermanent(m_hNavMenu) : nullptr;
    int removed = 0;
    for (; menu && removed < m_nNavMenuPopups; ++removed) {
        const HMENU popup = ::GetSubMenu(m_hNavMenu, 0);
        if (!menu->RemoveMenu(0, MF_BYPOSITION)) break;
        if (popup) ::DestroyMenu(popup);
    }
    m_nNavMenuPopups = 0;
    m_NavMenuViews.clear();
    m_nNavFundamentalItem = -1;
    return removed;
}

BOOL CZEVAView::BuildNavigationMenu(CMenuExt* menu)
{
    if (!menu || !menu->GetSafeHmenu()) return FALSE;
    m_hNavMenu = menu->GetSafeHmenu();
    m_NavMenuViews.clear();
    m_nNavFundamentalItem = -1;
    const bool hasFundamentals = m_NavigationTree.FindItemByData(1, 2) != nullptr;
    constexpr size_t kMaxItems = ID_NAVIGATION_LAST - ID_NAVIGATION_FIRST + 1;
    // The popup of each folder, so that a folder's items go into its own popup.
    std::vector<std::pair<HTREEITEM, CMenuExt*>> popups;
    CMenuExt* lastTop = nullptr;
    const auto popupOf = [&](HTREEITEM item) -> CMenuExt* {
        for (const auto& [folder, popup] : popups)
            if (folder == item) return popup;
        return nullptr;
    };
    const auto addItem = [&](CMenuExt* popup, const CString& text, DWORD view) {
        const UINT id = ID_NAVIGATION_FIRST + static_cast<UINT>(m_NavMenuViews.size());
        if (!popup->AppendMenu(FALSE, MF_OWNERDRAW, id, text)) return;
        m_NavMenuViews.push_back(view);
    };

    for (HTREEITEM item = m_NavigationTree.GetRootItem(); item && m_NavMenuViews.size() < kMaxItems;
         item = GetNextTreeItem(m_NavigationTree, item)) {
        const CString name = m_NavigationTree.GetItemText(item);
        const CString text = DoubleSingleAmpersands(name);
        const DWORD view = static_cast<DWORD>(m_NavigationTree.GetItemData(item));
        CMenuExt* parent = popupOf(m_NavigationTree.GetParentItem(item));
        if (!parent) parent = lastTop;
        if (m_NavigationTree.ItemHasChildren(item)) {
            const bool nested = parent && IsNestedFolder(name, LOWORD(view));
            CMenuExt* owner = nested ? parent : menu;
            const int position = nested ? owner->GetMenuItemCount() : m_nNavMenuPopups;
            const HMENU handle = ::CreatePopupMenu();
            if (!handle) continue;
            if (!owner->InsertMenu(TRUE, position, MF_BYPOSITION | MF_POPUP | MF_OWNERDRAW,
                                   reinterpret_cast<UINT_PTR>(handle), text)) {
                ::DestroyMenu(handle);
                continue;
            }
            CMenuExt* popup = owner->GetSubMenu(position);
            if (!popup) continue;
            popups.emplace_back(item, popup);
            if (!nested) {
                ++m_nNavMenuPopups;
                lastTop = popup;
            }
            continue;
        }
        if (!parent) continue;
        addItem(parent, text, view);
        if (name == "Summation" && !hasFundamentals && m_NavMenuViews.size() < kMaxItems) {
            m_nNavFundamentalItem = static_cast<int>(m_NavMenuViews.size());
            addItem(parent, kFundamentalsText, kFundamentalView);
        }
    }
    if (m_pMainFrame && m_pMainFrame->GetSafeHwnd()) ::DrawMenuBar(m_pMainFrame->m_hWnd);
    if (LendFileBarImages()) {
        // The view menu's popups show the folder image, the items inside them the view image.
        GiveNavigationImages(*menu, m_pFileToolBar, 0, m_nNavMenuPopups);
        for (const auto& [folder, popup] : popups)
            GiveNavigationImages(*popup, m_pFileToolBar, 0, popup->GetMenuItemCount());
    }
    return TRUE;
}

BOOL CZEVAView::LendFileBarImages()
{
    if (!m_pFileToolBar || !m_pFileToolBar->GetSafeHwnd()) return FALSE;
    if (m_pFileToolBar->SendMessage(TB_GETIMAGELIST)) return TRUE;
    // The bar keeps its buttons as a strip; menus take their images from a list.
    auto list = std::make_unique<CImageList>();
    CBitmap strip;
    strip.Attach(::LoadBitmap(AfxFindResourceHandle(), MAKEINTRESOURCE(IDR_FILE_TOOLBAR)));
    if (!strip.m_hObject || !list->Create(16, 15, ILC_COLOR24 | ILC_MASK, 0, 2) ||
        list->Add(&strip, kFileBarMask) < 0)
        return FALSE;
    m_pFileToolBar->SendMessage(TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(list->GetSafeHandle()));
    m_pNavMenuImages = std::move(list);
    return TRUE;
}

void CZEVAView::UpdateNavigationMenuStates()
{
    CMenuExt* menu = m_hNavMenu ? CMenuExt::FromHandlePermanent(m_hNavMenu) : nullptr;
    if (!menu || m_nNavMenuPopups == 0) return;
    CZEVADoc* document = GetDocument();
    const BOOL dataPresent = document && !document->GetPathName().IsEmpty() && GetSecurityEntries() > 0;
    const BOOL tradeReady = IsTradeSystemReady();
    const std::array<BOOL, 4> states{TRUE, dataPresent || tradeReady, dataPresent, tradeReady};
    for (int position = 1; position < 4 && position < m_nNavMenuPopups; ++position)
        EnableByPosition(*menu, position, states[static_cast<size_t>(position)]);
    const int last = m_pProgMngr && m_pProgMngr->m_nViewConfiguration == kAdvancedConfiguration ? 4 : 3;
    if (last < m_nNavMenuPopups) {
        if (CMenuExt* popup = menu->GetSubMenu(last); popup && popup->GetMenuItemCount() > 0)
            EnableByPosition(*popup, popup->GetMenuItemCount() - 1, tradeReady);
    }
}

void CZEVAView::OnNavigationItem(UINT id)
{
    const size_t n = id - ID_NAVIGATION_FIRST;
    if (n >= m_NavMenuViews.size()) return;
    const DWORD view = m_NavMenuViews[n];
    const HTREEITEM item = m_NavigationTree.FindItemByData(LOWORD(view), HIWORD(view));
    if (!item) {
        if (static_cast<int>(n) == m_nNavFundamentalItem) ShowFundamentalsUnavailable();
        return;
    }
    SelectTreeItem(item, TRUE);
}

void CZEVAView::ShowFundamentalsUnavailable()
{
    AfxMessageBox(kNoFundamentalsText, MB_OK | MB_ICONINFORMATION);
}

// ---- the "View" menu's switches ------------------------------------------------------------------------

void CZEVAView::OnAdvancedNavigation()
{
    if (!m_pProgMngr) return;
    m_pProgMngr->SetViewConfiguration(m_pProgMngr->m_nViewConfiguration == kAdvancedConfiguration ? 0 : 1);
    // The tree's items go: the deferred action has nothing left to act on.
    m_hPendingTreeItem = nullptr;
    m_ViewHandler.RebuildNavigationTree();
    if (m_nNavMenuPopups > 0) m_bNavMenuRebuild = 1;
    m_ViewHandler.SelectView(0, 1, TRUE);
}

void CZEVAView::OnUpdateAdvancedNavigation(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(m_pProgMngr && m_pProgMngr->m_nViewConfiguration == kAdvancedConfiguration ? 1 : 0);
}

void CZEVAView::OnShowManagementView()
{
    m_ViewHandler.SelectView(0, 1, TRUE);
}

void CZEVAView::OnUpdateShowManagementView(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_ViewHandler.GetCurrentView() != kManagementViewId);
}

void CZEVAView::OnShowAdvGraphs()
{
    m_ViewHandler.SendToPortfolioView(UM_ADVGRAPHOPTION, 29, 1);
}

void CZEVAView::OnUpdateShowAdvGraphs(CCmdUI* pCmdUI)
{
    IPortfolioManagementView* view = m_ViewHandler.GetManagementView();
    pCmdUI->Enable(!view || view->HasInvestmentToGraph());
}

void CZEVAView::OnNavigationImages()
{
    m_bNavigationImages = !m_bNavigationImages;
    if (m_bNavigationImages) {
        m_NavigationTree.SetImageLists(m_pNavImages, m_pNavDisabledImages);
        m_NavigationTree.SetImageList(m_pNavImages, TVSIL_NORMAL);
    } else {
        m_NavigationTree.SetImageLists(nullptr, nullptr);
        m_NavigationTree.SetImageList(nullptr, TVSIL_NORMAL);
    }
    WriteProfileInt(kSettings, "ViewNavigationImages", m_bNavigationImages ? 1 : 0);
    m_NavigationTree.Invalidate();
    m_NavigationTree.UpdateWindow();
}

void CZEVAView::OnUpdateNavigationImages(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(m_bNavigationImages ? 1 : 0);
}

void CZEVAView::OnFullScreen()
{
    if (!m_pMainFrame) return;
    m_pMainFrame->ToggleFullScreen();
    if (GetProfileInt(kMessages, "F11Function", 0) == 0) SetTimer(kFullScreenHintTimer, kFullScreenHintDelay);
}

void CZEVAView::OnMenuBar()
{
    if (!m_pMainFrame) return;
    m_pMainFrame->ToggleMenuBar();
    if (GetProfileInt(kMessages, "F12Function", 0) == 0) SetTimer(kMenuHintTimer, kMenuHintDelay);
}

void CZEVAView::OnUpdateMenuBar(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(1);
}

void CZEVAView::OnStdLargeBar()
{
    if (m_pMainFrame) m_pMainFrame->ShowZEVAStdBar(!m_pMainFrame->m_bShowStdBar);
}

void CZEVAView::OnUpdateStdLargeBar(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(m_pMainFrame && m_pMainFrame->m_bShowStdBar ? 1 : 0);
}

void CZEVAView::OnStdSmallBar()
{
    if (m_pMainFrame) m_pMainFrame->ShowZEVAStdSmallBar(!m_pMainFrame->m_bShowStdSmallBar);
}

void CZEVAView::OnUpdateStdSmallBar(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(m_pMainFrame && m_pMainFrame->m_bShowStdSmallBar ? 1 : 0);
}

void CZEVAView::OnToolsBar()
{
    if (m_pMainFrame) m_pMainFrame->ShowZEVAToolBar(!m_pMainFrame->m_bShowToolBar);
}

void CZEVAView::OnUpdateToolsBar(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(m_pMainFrame && m_pMainFrame->m_bShowToolBar ? 1 : 0);
}

void CZEVAView::OnStatusBar()
{
    if (!m_pMainFrame || !m_pMainFrame->m_wndStatusBar.GetSafeHwnd()) return;
    m_pMainFrame->ShowControlBar(&m_pMainFrame->m_wndStatusBar, !m_pMainFrame->IsStatusBarVisible(), FALSE);
}

void CZEVAView::OnTrayRestoreCommand()
{
    if (m_pMainFrame && m_pMainFrame->GetSafeHwnd()) m_pMainFrame->PostMessage(UM_TRAYRESTORE, 0, 0);
    PostMessage(UM_MAINWNDMINIMIZED, 0, 0);
}

// ---- context help --------------------------------------------------------------------------------------

DWORD CZEVAView::GetHelpTopic(DWORD view) const
{
    IPortfolioManagementView* portfolio = m_ViewHandler.GetManagementView();
    const BOOL emptyList = portfolio && portfolio->GetWnd() && !portfolio->HasRows();
    return GetViewHelpTopic(view, emptyList);
}

LRESULT CZEVAView::OnHelpMessage(WPARAM, LPARAM lParam)
{
    const auto* info = reinterpret_cast<const HELPINFO*>(lParam);
    if (!info || info->iContextType != HELPINFO_WINDOW) return TRUE;
    const DWORD topic = GetHelpTopic(m_ViewHandler.GetCurrentView());
    if (m_pMainFrame && m_pMainFrame->GetSafeHwnd()) m_pMainFrame->HtmlHelp(topic, HH_HELP_CONTEXT);
    return TRUE;
}
