#include "uilib/QXFrameWnd.h"

#include <new>
#include <utility>

#include "foundation/base/SafeArray.h"
#include "foundation/system/SystemInfo.h"
#include "platform/core/MessageMap.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Surface.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/Windows.h"
#include "uilib/CustToolBar.h"
#include "uilib/DCGuards.h"
#include "uilib/DCTextMeasure.h"
#include "uilib/MenuExt.h"

IMPLEMENT_DYNCREATE(CQXFrameWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CQXFrameWnd, CFrameWnd)
ON_COMMAND(SC_MINIMIZE, &CQXFrameWnd::OnScMinimize)
ON_COMMAND(SC_MAXIMIZE, &CQXFrameWnd::OnScMaximize)
ON_COMMAND(SC_RESTORE, &CQXFrameWnd::OnScRestore)
ON_UPDATE_COMMAND_UI(SC_MINIMIZE, &CQXFrameWnd::OnUpdateScMinimize)
ON_UPDATE_COMMAND_UI(SC_MAXIMIZE, &CQXFrameWnd::OnUpdateScMaximize)
ON_UPDATE_COMMAND_UI(SC_RESTORE, &CQXFrameWnd::OnUpdateScRestore)
END_MESSAGE_MAP()

namespace {

constexpr DWORD kCaptionAndFrame = WS_CAPTION | WS_THICKFRAME; // 0xC40000
constexpr int kClose = 0, kMaximize = 1, kMinimize = 2, kHelp = 3;
constexpr int kAnyButton = 4;

CFont* MakeFont(int height, int weight, BYTE quality, LPCSTR face)
{
    CFont* font = nullptr;
    if (!SafeNew(font)) return nullptr;
    if (!font->CreateFont(height, 0, 0, 0, weight, 0, 0, 0, 0, 0, 0, quality, 16, face)) SafeDelete(font);
    return font;
}

template <class T> void DeleteGuarded(T*& p)
{
    SafeDelete(p);
}

} // namespace

CQXFrameWnd::CQXFrameWnd(UINT popupMenu, int colorKind)
    : m_nPopupMenu(popupMenu), m_nColorKind(colorKind), m_hArrowCursor(::LoadCursor(nullptr, IDC_ARROW)),
      m_hWaitCursor(::LoadCursor(nullptr, IDC_WAIT))
{
    m_TrackMouse.cbSize = 16;
    m_TrackMouse.dwFlags = TME_NONCLIENT;
    m_TrackMouse.dwHoverTime = 5;
    m_MenuStyle.Owner = this;
    if (IsRemoteSession(nullptr)) {
        m_nTopRadius = 9;
        m_nBottomRadius = 0;
        m_bRemoteSession = TRUE;
    }
    m_ColorScheme.Build(m_nColorKind, nullptr);
    m_crActiveBorder = m_ColorScheme.Darkest;
    m_pCaptionFont = MakeFont(20, 700, 0, "Arial");
    m_pMenuFont = MakeFont(16, 700, ANTIALIASED_QUALITY, "Arial");
    m_pSmallFont = MakeFont(14, 400, ANTIALIASED_QUALITY, "Microsoft Sans Serif");
}

CQXFrameWnd::~CQXFrameWnd()
{
    DropCaches(TRUE);
    SafeDelete(m_pIconDC);
    SafeDelete(m_pMenuBar);
    SafeDelete(m_pBackgroundBrush);
    SafeDelete(m_pCaptionFont);
    SafeDelete(m_pMenuFont);
    SafeDelete(m_pSmallFont);
    SafeDelete(m_pCaptionIconList);
    SafeDelete(m_pWindowIconList);
}

BOOL CQXFrameWnd::UseGradientCaption()
{
    return FALSE;
}

CString CQXFrameWnd::CompactCaptionText(CDC* dc, const CString& text, int width, UINT)
{
    return CompactPathForDC(MakeTextWidthFunction(dc), text, width, FALSE);
}

void CQXFrameWnd::GetMessageString(UINT nID, CString& rMessage) const
{
    if (nID == AFX_IDS_IDLEMESSAGE) {
        rMessage = m_strIdleMessage;
        return;
    }
    CFrameWnd::GetMessageString(nID, rMessage);
}

CString CQXFrameWnd::SetIdleMessage(const CString& message)
{
    CString previous = std::exchange(m_strIdleMessage, message);
    if (m_wndStatusBar.m_hWnd) m_wndStatusBar.SetPaneText(0, m_strIdleMessage, TRUE);
    return previous;
}

void CQXFrameWnd::SetStatusPaneInfo(int pane, int width, UINT style)
{
    if (!m_wndStatusBar.m_hWnd) return;
    UINT id = 0, oldStyle = 0;
    int oldWidth = 0;
    m_wndStatusBar.GetPaneInfo(pane, id, oldStyle, oldWidth);
    m_wndStatusBar.SetPaneInfo(pane, id, style == static_cast<UINT>(-1) ? oldStyle : style, width);
}

BOOL CQXFrameWnd::LoadMenuBar(UINT resource, HINSTANCE instance)
{
    if (!m_pMenuBar) {
        try {
            m_pMenuBar = new CMenuExt(&m_MenuStyle, TRUE);
        } catch (...) {
            m_pMenuBar = nullptr;
            return FALSE;
        }
        m_pMenuBar->m_bOwnerDraw = TRUE;
    }
    const HMENU previous = m_hWnd ? ::GetMenu(m_hWnd) : nullptr;
    const bool previousIsBar = previous && previous == m_pMenuBar->m_hMenu;
    if (m_pMenuBar->m_hMenu) {
        if (m_hWnd) ::SetMenu(m_hWnd, nullptr);
        m_pMenuBar->DestroyMenu();
    }
    if (!m_pMenuBar->LoadMenu(resource, instance)) return FALSE;
    if (previous && !previousIsBar) ::DestroyMenu(previous);
    if (m_hWnd && m_bMenuBarVisible && !m_bFullScreen) ::SetMenu(m_hWnd, m_pMenuBar->m_hMenu);
    m_pMenuBar->m_pStyle = &m_MenuStyle;
    return TRUE;
}

void CQXFrameWnd::ToggleMenuBar()
{
    m_bMenuBarVisible = !m_bMenuBarVisible;
    if (!m_hWnd) return;
    if (!m_bMenuBarVisible)
        ::SetMenu(m_hWnd, nullptr);
    else if (!m_bFullScreen && m_pMenuBar)
        ::SetMenu(m_hWnd, m_pMenuBar->m_hMenu);
    DropCaches(TRUE);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
}

void CQXFrameWnd::ToggleFullScreen()
{
    m_bFullScreen = !m_bFullScreen;
    POINT cursor{};
    ::GetCursorPos(&cursor);
    m_ptCursor = CPoint(cursor.x + m_ptScreenToWindow.x, cursor.y + m_ptScreenToWindow.y);
    if (m_bFullScreen) {
        if (IsZoomed()) {
            m_bZoomedBeforeFullScreen = TRUE;
            PostSysCommand(SC_RESTORE);
        }
        ::SetMenu(m_hWnd, nullptr);
        ModifyStyle(kCaptionAndFrame, 0);
        PostSysCommand(SC_MAXIMIZE);
        return;
    }
    if (m_bMenuBarVisible && m_pMenuBar) ::SetMenu(m_hWnd, m_pMenuBar->m_hMenu);
    ModifyStyle(0, kCaptionAndFrame);
    RedrawMenuBar();
    PostSysCommand(SC_RESTORE);
    if (std::exchange(m_bZoomedBeforeFullScreen, FALSE)) PostSysCommand(SC_MAXIMIZE);
}

BOOL CQXFrameWnd::CreateToolBar(CToolBar* bar, UINT resource, DWORD style, CImageList* disabledImages,
                                BOOL dock)
{
    return CreateToolBar(bar, resource, style, nullptr, disabledImages, dock);
}

BOOL CQXFrameWnd::CreateToolBar(CToolBar* bar, UINT resource, DWORD style, CImageList* images,
                                CImageList* disabledImages, BOOL dock)
{
    if (!bar) return FALSE;
    if (!bar->CreateEx(this, TBSTYLE_FLAT | TBSTYLE_TRANSPARENT,
                       style | WS_CHILD | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC))
        return FALSE;
    // A custom bar keeps the resource, whose bitmap it rebuilds on its own background.
    auto* custom = dynamic_cast<CCustToolBar*>(bar);
    if (!(custom ? custom->LoadToolBar(resource) : bar->LoadToolBarFrom(AfxFindResourceHandle(), resource)))
        return FALSE;
    bar->ModifyStyleEx(0, WS_EX_TRANSPARENT);
    // Bars are laid out in the frame's fixed bands; docking has nothing more to do here.
    (void)dock;
    if (images) bar->SendMessage(TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images->GetSafeHandle()));
    if (disabledImages)
        bar->SendMessage(TB_SETDISABLEDIMAGELIST, 0,
                         reinterpret_cast<LPARAM>(disabledImages->GetSafeHandle()));
    RecalcLayout();
    return TRUE;
}

HICON CQXFrameWnd::SetIcon(HICON icon, BOOL big)
{
    const auto previous = reinterpret_cast<HICON>(
        SendMessage(WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
    if (m_nCurrentIcon >= 0) {
        m_nCurrentIcon = -1;
        SafeDelete(m_pWindowIconList); // built again from the new icon
        if (!m_rcIcon.IsRectEmpty() && !IsIconic() && IsWindowVisible()) {
            const HDC hdc = ::GetWindowDC(m_hWnd);
            if (hdc) {
                CAutoDCRelease release(m_hWnd, hdc);
                DrawCaptionIcon(CDC::FromHandle(hdc), -1);
            }
        }
    }
    return previous;
}

void CQXFrameWnd::SetCaptionIcons(HICON* icons, int count)
{
    m_phCaptionIcons = icons;
    SafeDelete(m_pIconBackground);
    if (!icons) {
        m_nIconCount = 0;
        m_nCurrentIcon = -1;
        SafeDelete(m_pCaptionIconList);
        return;
    }
    m_nIconCount = count;
    if (m_nCurrentIcon >= count) m_nCurrentIcon = 0;
    SafeDelete(m_pCaptionIconList);
    if (SafeNew(m_pCaptionIconList) && m_pCaptionIconList->Create(16, 16, ILC_COLOR32 | ILC_MASK, count, 0)) {
        for (int i = 0; i < count; ++i)
            m_pCaptionIconList->Add(icons[i]);
    }
}

void CQXFrameWnd::SelectCaptionIcon(int index, BOOL big)
{
    if (index < 0 || index >= m_nIconCount || !m_phCaptionIcons) return;
    SendMessage(WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(m_phCaptionIcons[index]));
    m_nCurrentIcon = index;
    if (!IsWindowVisible() || IsIconic()) return;
    const HDC hdc = ::GetWindowDC(m_hWnd);
    if (!hdc) return;
    CAutoDCRelease release(m_hWnd, hdc);
    DrawCaptionIcon(CDC::FromHandle(hdc), -1);
}

BOOL CQXFrameWnd::ApplyColorScheme()
{
    CColorScheme scheme(0.8, 0.6);
    scheme.Build(m_nColorKind, nullptr);
    if (scheme == m_ColorScheme) return FALSE;
    m_ColorScheme = scheme;
    ApplySchemeColors();
    DropCaches(FALSE);
    if (m_hWnd) SendMessage(WM_NCPAINT, 1, 0);
    return TRUE;
}

void CQXFrameWnd::ApplySchemeColors()
{
    const CColorScheme& s = m_ColorScheme;
    m_crActiveBorder = s.Darkest;
    SafeDelete(m_pBackgroundBrush);
    if (SafeNew(m_pBackgroundBrush) && !m_pBackgroundBrush->CreateSolidBrush(s.Dark))
        SafeDelete(m_pBackgroundBrush);
    if (m_wndStatusBar.m_hWnd) {
        m_wndStatusBar.SetBackgroundColor(s.Dark);
        m_wndStatusBar.SetPaneBkColor(s.Light);
        m_wndStatusBar.SetPaneTextColor(s.Accent);
    }
    m_ColorScheme.FillMenuStyle(m_nColorKind, &m_MenuStyle, FALSE, FALSE);
    m_MenuStyle.Owner = this;
    if (m_bCustomFrame) {
        m_MenuStyle.BarFont = m_pMenuFont;
        m_MenuStyle.BarColor = s.Dark;
        m_MenuStyle.BarHighlightColor = s.HasAccentContrast() ? s.Lightest : CLR_INVALID;
        m_MenuStyle.BarTextColor = s.AccentOrLightest;
        m_MenuStyle.BarShadowOn = TRUE;
        m_MenuStyle.BarTransparent = TRUE;
        m_MenuStyle.BarHotTracking = TRUE;
    }
    m_MenuStyle.MenuColor = s.Base;
    if (m_pMenuBar) {
        m_pMenuBar->m_pStyle = &m_MenuStyle;
        m_pMenuBar->ResetBarCache();
    }
}

void CQXFrameWnd::RepaintBars(BOOL deferred, UINT delay)
{
    m_bFullRepaintOnTimer = TRUE;
    if (deferred) {
        SetTimer(kBarsTimer, delay);
        return;
    }
    for (CControlBar* bar : m_pRepaintBars) {
        if (!bar || !bar->m_hWnd) continue;
        bar->Invalidate();
        bar->UpdateWindow();
        bar->SendMessage(WM_NCPAINT, 1, 0);
    }
}

void CQXFrameWnd::OnBarsTimer()
{
    KillTimer(kBarsTimer);
    if (!m_bClosing) {
        for (CControlBar* bar : m_pRepaintBars) {
            if (!bar || !bar->m_hWnd) continue;
            if (m_bFullRepaintOnTimer) {
                bar->Invalidate();
                bar->UpdateWindow();
            }
            bar->SendMessage(WM_NCPAINT, 1, 0);
        }
    }
    m_bFullRepaintOnTimer = FALSE;
}

void CQXFrameWnd::PostSysCommand(UINT command)
{
    PostMessage(WM_SYSCOMMAND, command, MAKELPARAM(m_ptCursor.x, m_ptCursor.y));
}

void CQXFrameWnd::OnScMinimize()
{
    PostSysCommand(SC_MINIMIZE);
}
void CQXFrameWnd::OnScMaximize()
{
    PostSysCommand(SC_MAXIMIZE);
}
void CQXFrameWnd::OnScRestore()
{
    PostSysCommand(SC_RESTORE);
}
void CQXFrameWnd::OnUpdateScMinimize(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
}
void CQXFrameWnd::OnUpdateScMaximize(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(!IsZoomed());
}
void CQXFrameWnd::OnUpdateScRestore(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(IsZoomed());
}

BOOL CQXFrameWnd::IsCaptionHit(UINT hit) const
{
    return hit == HTCAPTION || hit == HTTOP || hit == HTRIGHT || hit == HTTOPRIGHT;
}

LRESULT CQXFrameWnd::OnCreateFrame(WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CFrameWnd::WindowProc(WM_CREATE, wParam, lParam);
    if (result == -1 || !m_bCustomFrame) return result;
    const DWORD style = GetStyle();
    m_CaptionButtons.SetPresent(kClose, (style & WS_SYSMENU) != 0);
    // The system draws no buttons of its own once the system menu is gone.
    ModifyStyle(WS_SYSMENU, 0);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE);
    ModifyStyleEx(0, WS_EX_LAYERED);
    ::SetLayeredWindowAttributes(m_hWnd, kColorKey, 0, LWA_COLORKEY);
    ApplySchemeColors();
    return result;
}

LRESULT CQXFrameWnd::OnNcActivateFrame(WPARAM wParam, LPARAM lParam)
{
    if (!m_bCustomFrame) {
        m_nActiveState = wParam ? 1 : 0;
        return CFrameWnd::WindowProc(WM_NCACTIVATE, wParam, lParam);
    }
    BOOL active = (m_nFlags & WF_STAYACTIVE) || wParam;
    if (!active) {
        for (HWND w = ::GetForegroundWindow(); w; w = ::GetParent(w))
            if (w == m_hWnd) {
                active = TRUE;
                break;
            }
    }
    if (!IsWindowEnabled()) active = FALSE;
    const int state = active ? 1 : 0;
    if (state == m_nActiveState) return TRUE;
    // The default processing runs without WS_VISIBLE so that it paints no caption of its own.
    const auto style = static_cast<DWORD>(::GetWindowLongPtr(m_hWnd, GWL_STYLE));
    ::SetWindowLongPtr(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(style & ~WS_VISIBLE));
    CFrameWnd::WindowProc(WM_NCACTIVATE, static_cast<WPARAM>(active), lParam);
    ::SetWindowLongPtr(m_hWnd, GWL_STYLE,
                       static_cast<LONG_PTR>(static_cast<DWORD>(::GetWindowLongPtr(m_hWnd, GWL_STYLE)) |
                                             (style & WS_VISIBLE)));
    m_nActiveState = state;
    SendMessage(WM_NCPAINT, 1, 0);
    return TRUE;
}

void CQXFrameWnd::RedrawMenuBar()
{
    if (!m_pMenuBar || !m_bMenuBarVisible || m_bFullScreen || m_rcMenuBar.IsRectEmpty() || !m_hWnd) return;
    const HDC hdc = ::GetWindowDC(m_hWnd);
    if (!hdc) return;
    CAutoDCRelease release(m_hWnd, hdc);
    CDC* dc = CDC::FromHandle(hdc);
    // The bar stands on the frame image, which the composite DC still holds.
    if (m_pCompositeDC)
        dc->BitBlt(m_rcMenuBar.left, m_rcMenuBar.top, m_rcMenuBar.Width(), m_rcMenuBar.Height(),
                   m_pCompositeDC, m_rcMenuBar.left, m_rcMenuBar.top, SRCCOPY);
    CRect bar = m_rcMenuBar;
    m_pMenuBar->DrawMenuBar(dc, m_pCompositeDC, &bar, IsActiveState(), m_ptCursor.x, m_ptCursor.y);
}

LRESULT CQXFrameWnd::OnNcMouseMoveFrame(UINT hit, CPoint screen)
{
    if (!m_bMouseTracked) {
        m_TrackMouse.dwFlags = TME_LEAVE | TME_NONCLIENT;
        m_TrackMouse.hwndTrack = m_hWnd;
        ::TrackMouseEvent(&m_TrackMouse);
        m_bMouseTracked = TRUE;
    }
    CRect window;
    GetWindowRect(&window);
    m_ptScreenToWindow = CPoint(-window.left, -window.top);
    m_ptCursor = CPoint(screen.x + m_ptScreenToWindow.x, screen.y + m_ptScreenToWindow.y);
    if (m_bMenuBarVisible && !m_bFullScreen) {
        const BOOL hot = m_rcMenuBar.PtInRect(m_ptCursor);
        if (hot || m_bMenuHot) {
            m_bMenuHot = hot;
            RedrawMenuBar();
        }
    }
    BOOL over = FALSE;
    if (!IsCaptionHit(hit)) {
        m_CaptionButtons.ClearHover(this, IsActiveState(), m_ColorScheme);
    } else {
        m_CaptionButtons.TrackHover(m_ptCursor.x, m_ptCursor.y, this, IsActiveState(), m_ColorScheme);
        over = m_CaptionButtons.HitTest(kAnyButton, m_ptCursor.x, m_ptCursor.y);
        if (over) ::SetCursor(m_hArrowCursor);
    }
    m_bOverButton = over;
    m_bInSizingRing =
        m_bRingTestOn && !over && m_rgnSizingRing.GetSafeHandle() && m_rgnSizingRing.PtInRegion(m_ptCursor);
    if (over) return 0;
    return CFrameWnd::WindowProc(WM_NCMOUSEMOVE, hit, MAKELPARAM(screen.x, screen.y));
}

LRESULT CQXFrameWnd::OnNcLButtonDownFrame(UINT hit, CPoint screen, LPARAM lParam)
{
    if (IsCaptionHit(hit) && m_CaptionButtons.IsPresent(kClose)) {
        const CPoint p(screen.x + m_ptScreenToWindow.x, screen.y + m_ptScreenToWindow.y);
        if (m_CaptionButtons.HitTest(kAnyButton, p.x, p.y)) {
            m_CaptionButtons.TrackPress(p.x, p.y, this, IsActiveState(), m_ColorScheme);
            return 0;
        }
        m_CaptionButtons.ClearPressed(this, IsActiveState(), m_ColorScheme);
    }
    m_bLButtonDown = TRUE;
    return CFrameWnd::WindowProc(WM_NCLBUTTONDOWN, hit, lParam);
}

LRESULT CQXFrameWnd::OnNcLButtonUpFrame(UINT hit, CPoint screen, LPARAM lParam)
{
    if (IsCaptionHit(hit) && m_CaptionButtons.IsPresent(kClose)) {
        const CPoint p(screen.x + m_ptScreenToWindow.x, screen.y + m_ptScreenToWindow.y);
        const auto releasedOn = [&](int index) {
            const stCaptionButton* b = m_CaptionButtons.GetButton(index);
            return b && b->Present && b->Pressed && m_CaptionButtons.HitTest(index, p.x, p.y);
        };
        if (releasedOn(kClose)) {
            ::SetCursor(m_hWaitCursor);
            m_bClosing = TRUE;
            PostMessage(WM_CLOSE);
        } else if (releasedOn(kMaximize)) {
            if (m_bFullScreen)
                ToggleFullScreen();
            else
                PostSysCommand(IsZoomed() ? SC_RESTORE : SC_MAXIMIZE);
        } else if (releasedOn(kMinimize)) {
            PostSysCommand(SC_MINIMIZE);
        } else if (releasedOn(kHelp)) {
            SendMessage(WM_COMMAND, ID_CONTEXT_HELP, 0);
        }
        m_CaptionButtons.ClearPressed(this, IsActiveState(), m_ColorScheme);
    }
    return CFrameWnd::WindowProc(WM_NCLBUTTONUP, hit, lParam);
}

void CQXFrameWnd::OnNcMouseLeaveFrame()
{
    m_bMouseTracked = FALSE;
    m_bOverButton = FALSE;
    m_bInSizingRing = FALSE;
    m_CaptionButtons.ClearHover(this, IsActiveState(), m_ColorScheme);
    if (!m_bLButtonDown && m_bMenuHot) {
        m_bMenuHot = FALSE;
        m_ptCursor = CPoint(-1, -1);
        RedrawMenuBar();
    }
    m_bLButtonDown = FALSE;
}

BOOL CQXFrameWnd::OnContextMenuFrame(HWND window, CPoint screen)
{
    if (window != m_hWnd || !m_bRButtonInFrame || static_cast<int>(m_nPopupMenu) <= 0) return FALSE;
    m_bRButtonInFrame = FALSE;
    CMenuExt* menu = nullptr;
    try {
        menu = new CMenuExt(&m_MenuStyle, TRUE);
    } catch (...) {
        return TRUE;
    }
    if (menu->LoadMenu(m_nPopupMenu)) {
        if (CMenuExt* popup = menu->GetSubMenu(0); popup && popup->m_hMenu) {
            if (m_pPopupImageBar) popup->AddToolBarImages(m_pPopupImageBar);
            ::TrackPopupMenu(popup->m_hMenu, TPM_RIGHTBUTTON, screen.x, screen.y, 0, m_hWnd, nullptr);
        }
    }
    // Its destruction tells the frame that the menu closed.
    SafeDelete(menu);
    return TRUE;
}

BOOL CQXFrameWnd::OnSetCursorFrame(UINT hit)
{
    if (!m_bOverButton && m_bInSizingRing) {
        if (m_bClosing) {
            ::SetCursor(m_hWaitCursor);
            return TRUE;
        }
        return FALSE;
    }
    (void)hit;
    ::SetCursor(m_hArrowCursor);
    return TRUE;
}

LRESULT CQXFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const CPoint screen(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    switch (message) {
    case WM_CREATE: return OnCreateFrame(wParam, lParam);
    case WM_NCACTIVATE: return OnNcActivateFrame(wParam, lParam);
    case WM_NCPAINT:
        if (!m_bCustomFrame) break;
        if (!m_bPaintingSuppressed) PaintNonClient();
        return 0;
    default: break;
    }
    static const UINT captionButtonRect = ::RegisterWindowMessage(QX_CAPTION_BUTTON_RECT_MESSAGE);
    if (message == captionButtonRect && m_bCustomFrame)
        return m_CaptionButtons.AnswerRectRequest(wParam, lParam);
    if (m_bCustomFrame) {
        switch (message) {
        case WM_MOVE: {
            const LRESULT result = CFrameWnd::WindowProc(message, wParam, lParam);
            CRect window;
            GetWindowRect(&window);
            m_ptScreenToWindow = CPoint(-window.left, -window.top);
            if (m_pRepaintBars[0] || m_pRepaintBars[1]) SetTimer(kBarsTimer, kBarsDelay);
            return result;
        }
        case WM_ACTIVATE: {
            const LRESULT result = CFrameWnd::WindowProc(message, wParam, lParam);
            if (LOWORD(wParam) == WA_INACTIVE && (m_pRepaintBars[0] || m_pRepaintBars[1])) {
                m_bFullRepaintOnTimer = TRUE;
                SetTimer(kBarsTimer, kBarsDelay);
            }
            return result;
        }
        case WM_TIMER:
            if (wParam == kBarsTimer) {
                OnBarsTimer();
                return 0;
            }
            break;
        case WM_SETCURSOR:
            if (OnSetCursorFrame(LOWORD(lParam))) return TRUE;
            break;
        case WM_CONTEXTMENU:
            if (OnContextMenuFrame(reinterpret_cast<HWND>(wParam), screen)) return 0;
            break;
        case WM_MOUSEMOVE:
            m_bOverButton = FALSE;
            m_bInSizingRing = FALSE;
            break;
        case WM_NCMOUSEMOVE: return OnNcMouseMoveFrame(static_cast<UINT>(wParam), screen);
        case WM_NCMOUSELEAVE: OnNcMouseLeaveFrame(); return 0;
        case WM_NCLBUTTONDOWN: return OnNcLButtonDownFrame(static_cast<UINT>(wParam), screen, lParam);
        case WM_NCLBUTTONUP: return OnNcLButtonUpFrame(static_cast<UINT>(wParam), screen, lParam);
        case WM_NCRBUTTONDOWN: m_bRButtonInFrame = TRUE; break;
        case WM_MEASUREITEM: {
            auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            if (mis && mis->CtlType == ODT_MENU) {
                CMenuExt::MeasureMenuItem(mis, this);
                return TRUE;
            }
            break;
        }
        case WM_DRAWITEM: {
            auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
            if (dis && dis->CtlType == ODT_MENU && CMenuExt::DrawMenuItem(dis)) return TRUE;
            break;
        }
        default: break;
        }
    }
    return CFrameWnd::WindowProc(message, wParam, lParam);
}
