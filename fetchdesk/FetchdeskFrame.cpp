/*
 * Runs the main window from creation to a delayed close. WindowProc routes the messages: creation
 * builds the bars, menu and icons, minimising swaps the window for its tray icon, and closing goes
 * through OnClose. A close can take several passes, with m_nCloseCount carrying the state between
 * them: while the view answers UM_FILECLOSING with a nonzero value, a timer posts WM_CLOSE again.
 * The bars have no window until OnCreate has run, so methods that may be called earlier test their
 * handles first.
 */
#include "fetchdesk/FetchdeskFrame.h"

#include "fetchdesk/FetchdeskDoc.h"
#include "fetchdesk/FetchdeskResource.h"
#include "fetchdesk/FetchdeskSettings.h"
#include "fetchdesk/FetchdeskView.h"
#include "platform/core/MessageMap.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/ImageList.h"
#include "platform/module/Profile.h"
#include "uilib/ColorScheme.h"
#include "uilib/Guarded.h"
#include "uilib/MenuExt.h"
#include "uilib/SystemTray.h"
#include "uilib/WindowLayout.h"

IMPLEMENT_DYNCREATE(CFetchdeskFrame, CQXFrameWnd)

BEGIN_MESSAGE_MAP(CFetchdeskFrame, CQXFrameWnd)
ON_COMMAND(ID_FD_VIEW_STATUS_BAR, &CFetchdeskFrame::OnViewStatusBar)
ON_UPDATE_COMMAND_UI(ID_FD_VIEW_STATUS_BAR, &CFetchdeskFrame::OnUpdateViewStatusBar)
END_MESSAGE_MAP()

namespace {

// Builds the tool bar's image list from its image and mask bitmaps; null when that fails.
CImageList* BuildToolBarImages()
{
    CImageList* list = nullptr;
    if (!SafeNew(list)) return nullptr;
    const HINSTANCE instance = GetFetchdeskResourceHandle();
    CBitmap bitmap, mask;
    bitmap.Attach(::LoadBitmap(instance, MAKEINTRESOURCE(IDB_FD_TOOLBAR)));
    mask.Attach(::LoadBitmap(instance, MAKEINTRESOURCE(IDB_FD_TOOLBAR_MASK)));
    // A missing bitmap stops the chain before the list is created, and Add reports failure as -1.
    // The list keeps its own copy of the pixels, so both bitmaps can be freed on return.
    const BOOL built = bitmap.m_hObject && mask.m_hObject &&
                       list->Create(22, 22, ILC_COLOR24 | ILC_MASK, 0, 4) && list->Add(&bitmap, &mask) >= 0;
    if (!built) SafeDelete(list);
    return list;
}

} // namespace

CFetchdeskFrame::CFetchdeskFrame() : CQXFrameWnd(IDR_FD_CAPTION_MENU, 0)
{
    const HINSTANCE instance = GetFetchdeskResourceHandle();
    m_hSmallIcon = ::LoadIcon(instance, MAKEINTRESOURCE(IDI_FD_MAINFRAME));
    m_hOwnIcon = m_hSmallIcon;
    m_bMenuHighlight = TRUE;
    m_strIdleMessage = "Idle";
    m_wndStatusBar.m_bNoSizeGrip = TRUE;
    // The tray icon is made here but stays hidden until the window is minimised. If the allocation
    // fails the pointer stays null, which is why its users test it.
    if (SafeNew(m_pTrayIcon)) {
        m_pTrayIcon->m_bOwnerDrawnMenu = TRUE;
        m_pTrayIcon->Create(this, UM_TRAYNOTIFY, "Fetch Desk", m_hSmallIcon, IDR_FD_TRAY_MENU);
        m_pTrayIcon->HideIcon();
    }
}

CFetchdeskFrame::~CFetchdeskFrame()
{
    SafeDelete(m_pTrayIcon);
    // The tool bar is only lent this list; the frame owns it.
    SafeDelete(m_pToolBarImages);
}

int CFetchdeskFrame::OnCreate()
{
    if (!m_pToolBarImages) m_pToolBarImages = BuildToolBarImages();
    // Returning -1 from here makes WM_CREATE fail, and with it the window.
    if (!CreateToolBar(&m_wndToolBar, IDR_FD_FRAME, 0x10002800 | WS_VISIBLE | CBRS_TOP, m_pToolBarImages,
                       m_pToolBarImages, TRUE))
        return -1;
    ::SetWindowLongPtr(m_wndToolBar.m_hWnd, GWLP_ID, AFX_IDW_TOOLBAR);
    m_wndToolBar.m_nToolBarID = IDR_FD_FRAME;

    static const UINT kIndicators[] = {ID_SEPARATOR};
    if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR)) return -1;
    if (!m_wndStatusBar.SetIndicators(kIndicators, 1)) return -1;
    m_wndStatusBar.SetPaneInfo(0, ID_SEPARATOR, SBPS_STRETCH | SBPS_OWNERDRAW, 0);
    m_wndStatusBar.SetPaneMargins(0, 5, 0, 0, 0);
    m_wndStatusBar.SetPaneText(0, "Idle");

    ApplyBarColors(FALSE);
    // The program's own menu, also where a host links another program's resources too.
    LoadMenuBar(IDR_FD_FRAME, GetFetchdeskResourceHandle());
    SetIcon(m_hSmallIcon, FALSE);
    SetIcon(m_hSmallIcon, TRUE);
    RecalcLayout();
    return 0;
}

void CFetchdeskFrame::ShowToolBar(BOOL show)
{
    // The state is stored even before the bar has a window; IsToolBarShown reads it, not the
    // window's style.
    m_bToolBarVisible = show;
    // The menus take their images from the bar only while it is shown.
    m_pPopupImageBar = show ? &m_wndToolBar : nullptr;
    if (m_wndToolBar.m_hWnd) ShowControlBar(&m_wndToolBar, show, FALSE);
}

void CFetchdeskFrame::OnViewStatusBar()
{
    if (!m_wndStatusBar.m_hWnd) return;
    ShowControlBar(&m_wndStatusBar, (m_wndStatusBar.GetStyle() & WS_VISIBLE) ? FALSE : TRUE, FALSE);
}

void CFetchdeskFrame::OnUpdateViewStatusBar(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_wndStatusBar.m_hWnd != nullptr);
    pCmdUI->SetCheck(m_wndStatusBar.m_hWnd && (m_wndStatusBar.GetStyle() & WS_VISIBLE) ? 1 : 0);
}

void CFetchdeskFrame::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    CQXFrameWnd::OnUpdateFrameTitle(bAddToTitle);
    CDocument* doc = GetActiveDocument();
    // The skinned caption (and so the desktop's name for the window) names the open list too.
    const CString list = bAddToTitle && doc ? doc->GetTitle() : CString();
    // The caption is redrawn only when the name changes; a wParam of 1 asks for the whole
    // non-client area.
    if (list != m_strTitleSuffix) {
        m_strTitleSuffix = list;
        if (m_hWnd && m_bCustomFrame) SendMessage(WM_NCPAINT, 1, 0);
    }
    ShowListPath(doc ? doc->GetPathName() : CString());
}

void CFetchdeskFrame::ShowListPath(const CString& path)
{
    SetIdleMessage(path.IsEmpty() ? CString("Idle") : path);
}

// Without the custom frame the bars keep their own colours. The tool bar is redrawn whenever it
// has a window; repaint decides only about the frame's non-client area.
void CFetchdeskFrame::ApplyBarColors(BOOL repaint)
{
    ApplyColorScheme();
    if (!m_bCustomFrame) return;
    const CColorScheme& s = m_ColorScheme;
    m_wndToolBar.SetBkColor(s.Light);
    m_wndToolBar.SetBorderColor(s.Lightest);
    m_wndStatusBar.SetBackgroundColor(s.Light);
    if (m_wndToolBar.m_hWnd) {
        m_wndToolBar.Invalidate();
        m_wndToolBar.SendMessage(WM_NCPAINT, 1, 0);
    }
    if (repaint && m_hWnd) SendMessage(WM_NCPAINT, 1, 0);
}

LRESULT CFetchdeskFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        if (CQXFrameWnd::WindowProc(message, wParam, lParam) == -1) return -1;
        return OnCreate();
    // OnClose calls the base itself once the wait is over; passing the message on here would close
    // the window at once.
    case WM_CLOSE: OnClose(); return 0;
    case WM_TIMER:
        if (wParam == kCloseTimer) {
            // A Windows timer repeats until it is killed; OnClose sets it again if the view still
            // needs time.
            KillTimer(kCloseTimer);
            PostMessage(WM_CLOSE, 0, 0);
        }
        break;
    case WM_SYSCOMMAND: OnSysCommand(static_cast<UINT>(wParam), lParam); return 0;
    case WM_GETMINMAXINFO: {
        // The default fills the structure first; the smallest size is this frame's.
        const LRESULT result = CQXFrameWnd::WindowProc(message, wParam, lParam);
        if (auto* info = reinterpret_cast<MINMAXINFO*>(lParam)) {
            info->ptMinTrackSize.x = kMinTrackWidth;
            info->ptMinTrackSize.y = kMinTrackHeight;
        }
        return result;
    }
    case WM_NCMOUSEHOVER: return Default();
    case WM_SYSCOLORCHANGE: ApplyBarColors(TRUE); break;
    case WM_MEASUREITEM:
        if (auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam); mis && mis->CtlType == ODT_MENU) {
            CMenuExt::MeasureMenuItem(mis, this);
            return TRUE;
        }
        break;
    case UM_SETSTATUSTEXT: return OnSetStatusText(wParam, lParam);
    case UM_TRAYRESTORE: return OnTrayRestore();
    default: break;
    }
    return CQXFrameWnd::WindowProc(message, wParam, lParam);
}

LRESULT CFetchdeskFrame::OnSetStatusText(WPARAM wParam, LPARAM lParam)
{
    // The string belongs to the sender: copied before the pane takes it.
    const auto* text = reinterpret_cast<const CString*>(wParam);
    if (text && m_wndStatusBar.m_hWnd) m_wndStatusBar.SetPaneText(static_cast<int>(lParam), CString(*text));
    return 0;
}

LRESULT CFetchdeskFrame::OnTrayRestore()
{
    ShowWindow(SW_SHOW);
    if (m_pTrayIcon) m_pTrayIcon->HideIcon();
    return 0;
}

void CFetchdeskFrame::OnSysCommand(UINT id, LPARAM lParam)
{
    // Windows uses the low four bits of the command itself, so they are masked off: 0xF022 becomes
    // 0xF020, SC_MINIMIZE.
    if ((id & 0xFFF0) == SC_MINIMIZE) {
        if (m_pTrayIcon) m_pTrayIcon->ShowIcon();
        ShowWindow(SW_HIDE);
        return;
    }
    CQXFrameWnd::WindowProc(WM_SYSCOMMAND, id, lParam);
}

void CFetchdeskFrame::OnClose()
{
    auto* doc = dynamic_cast<CFetchdeskDoc*>(GetActiveDocument());
    // Only the first pass prompts, hides and disconnects; retries arrive with a count of 1 or
    // more. Clearing the modified flag keeps the base close from prompting a second time.
    if (m_nCloseCount == 0) {
        // The answer to the prompt does not hold the close back.
        if (doc) {
            doc->SaveModified();
            doc->SetModifiedFlag(FALSE);
        }
        ShowWindow(SW_HIDE);
        if (doc) doc->GetController().DisconnectIQFeed(FALSE);
    }
    CView* view = GetActiveView();
    const LRESULT answer = view && view->m_hWnd ? view->SendMessage(UM_FILECLOSING, 0, 0) : 0;
    // No view, or a zero answer, closes now. Otherwise counts 0 to 4 each put the close off by
    // 2500 ms, and at 5 it goes ahead regardless, about 12.5 seconds after the first try.
    if (answer == 0 || m_nCloseCount >= kMostCloseRetries) {
        CQXFrameWnd::WindowProc(WM_CLOSE, 0, 0);
        return;
    }
    ++m_nCloseCount;
    SetTimer(kCloseTimer, kCloseInterval);
}

BOOL CFetchdeskFrame::DestroyWindow()
{
    // The placement is read from the live window, so it must be saved before the base destroys it.
    SaveWindowPlacement(this, fdsettings::kMainWndPos, fdsettings::kSection);
    return CQXFrameWnd::DestroyWindow();
}

void CFetchdeskFrame::ActivateFrame(int nCmdShow)
{
    // -1 leaves the choice to the frame: a hidden window is shown normally, a minimised one
    // restored, and one already open keeps -1, so it is only brought to the top and its placement
    // is not reloaded.
    if (nCmdShow == -1) {
        if (!IsWindowVisible())
            nCmdShow = SW_SHOWNORMAL;
        else if (IsIconic())
            nCmdShow = SW_RESTORE;
    }
    BringToTop(nCmdShow);
    if (nCmdShow == -1) return;
    // Only a whole placement record is applied, with its own show state.
    std::vector<BYTE> stored;
    if (GetProfileBinary(fdsettings::kSection, fdsettings::kMainWndPos, stored) &&
        stored.size() == fdsettings::kPlacementBytes) {
        RestoreWindowPlacement(this, fdsettings::kMainWndPos, CRect(0, 0, 0, 0), fdsettings::kSection, -1);
        BringToTop(nCmdShow);
    }
}
