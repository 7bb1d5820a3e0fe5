/*
 * Manages one notification-area icon through a single m_tnd record, which Notify sends to the
 * shell with flags naming the fields that count. Create fills the record and adds the icon; the
 * tip, hide, show and animation methods then change it and notify again. While hidden, the icon
 * stays enabled and its animation interval is kept, so that ShowIcon can add it back and resume.
 * WindowProc feeds the timer and the icon's callbacks to their handlers when the tray's own window
 * receives them.
 */
#include "uilib/SystemTray.h"

#include <cstring>

#include "platform/core/Clock.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ImageList.h"
#include "platform/gui/Menus.h"
#include "platform/module/App.h"
#include "uilib/ColorScheme.h"
#include "uilib/MenuExt.h"

namespace {

// A null text gives an empty tip. At most 127 of the 128 bytes are copied, so the zeroed last one
// ends the string.
void CopyTip(char (&tip)[128], LPCSTR text)
{
    std::memset(tip, 0, sizeof tip);
    if (text) std::strncpy(tip, text, CSystemTray::kTipLength);
}

} // namespace

CSystemTray::CSystemTray(int menuColorKind) : m_nMenuColorKind(menuColorKind) {}

// The icon and timer go first, while the window they may refer to still exists.
CSystemTray::~CSystemTray()
{
    if (m_bEnabled) {
        Notify(NIM_DELETE, 0);
        m_bEnabled = FALSE;
    }
    if (m_nTimer && m_hWnd) KillTimer(m_nTimer);
    FreeFrames();
    if (m_hWnd) DestroyWindow();
}

void CSystemTray::FreeFrames()
{
    for (HICON frame : m_Frames)
        if (frame) ::DestroyIcon(frame);
    m_Frames.clear();
}

BOOL CSystemTray::Notify(DWORD message, UINT flags)
{
    m_tnd.uFlags = flags;
    return ::Shell_NotifyIcon(message, &m_tnd);
}

BOOL CSystemTray::Create(CWnd* pNotifyWnd, UINT callbackMessage, LPCSTR tip, HICON icon, UINT id)
{
    m_pNotifyWnd = pNotifyWnd;
    if (!m_hWnd) CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
    m_tnd = NOTIFYICONDATA{};
    m_tnd.cbSize = sizeof(NOTIFYICONDATA);
    // A notify window made later than the tray (the main frame's) leaves the icon to the tray's window.
    m_tnd.hWnd = pNotifyWnd && pNotifyWnd->m_hWnd ? pNotifyWnd->m_hWnd : m_hWnd;
    // The id is also the resource id of the menu that a right click loads.
    m_tnd.uID = id;
    m_tnd.uCallbackMessage = callbackMessage;
    m_tnd.hIcon = icon;
    CopyTip(m_tnd.szTip, tip);
    m_bEnabled = Notify(NIM_ADD, NIF_MESSAGE | NIF_ICON | NIF_TIP);
    return m_bEnabled;
}

// The text is kept in m_tnd, so an icon added again by ShowIcon carries it.
BOOL CSystemTray::SetTooltipText(LPCSTR text)
{
    if (!m_bEnabled) return FALSE;
    CopyTip(m_tnd.szTip, text);
    if (!m_hWnd) return TRUE;
    return Notify(NIM_MODIFY, NIF_TIP);
}

void CSystemTray::HideIcon()
{
    if (!m_bEnabled || m_bHidden) return;
    // Must come before the delete, because it restores the icon from before the animation by
    // modifying the one still shown. TRUE keeps the interval for ShowIcon.
    StopAnimation(TRUE);
    Notify(NIM_DELETE, NIF_ICON);
    m_bHidden = TRUE;
}

void CSystemTray::ShowIcon()
{
    if (!m_bEnabled || !m_bHidden) return;
    Notify(NIM_ADD, NIF_MESSAGE | NIF_ICON | NIF_TIP);
    // Cleared before Animate, which starts no timer while the icon is hidden.
    m_bHidden = FALSE;
    if (m_nInterval == -1) return;
    if (m_nDuration >= 1) {
        const int64_t passed = QxNow() - m_nAnimationStart;
        // Hidden time counts as well: an animation of 10 seconds started at 100 and shown again at
        // 104 has 6 left.
        const int64_t remaining = m_nDuration - passed;
        if (remaining < 1) {
            // The animation's time ran out while the icon was hidden: nothing is pending any more.
            m_nDuration = -1;
            m_nInterval = -1;
            return;
        }
        m_nDuration = static_cast<int>(remaining);
    }
    Animate(static_cast<UINT>(m_nInterval), m_nDuration);
}

// Ids without an icon are skipped, so TRUE does not promise any frames. A reversed range leaves
// the old frames in place.
BOOL CSystemTray::SetIconList(UINT firstId, UINT lastId)
{
    if (firstId > lastId) return FALSE;
    FreeFrames();
    const HINSTANCE instance = AfxFindResourceHandle();
    for (UINT id = firstId; id <= lastId; ++id)
        if (const HICON icon = ::LoadIcon(instance, MAKEINTRESOURCE(id))) m_Frames.push_back(icon);
    // The index may point past a shorter new list: 5 with three frames goes back to 0.
    if (m_nFrameIndex >= static_cast<int>(m_Frames.size())) m_nFrameIndex = 0;
    return TRUE;
}

// While hidden, this only records the interval and duration and answers FALSE; ShowIcon starts the
// timer later.
BOOL CSystemTray::Animate(UINT intervalMs, int durationSeconds)
{
    if (m_bAnimating && m_nInterval == static_cast<int>(intervalMs) && m_nDuration == durationSeconds)
        return TRUE;
    // Stopping first puts the real icon back into m_tnd, so that the icon saved below is not a
    // frame of the previous animation.
    StopAnimation(FALSE);
    m_nFrameIndex = 0;
    m_nAnimationStart = QxNow();
    m_nInterval = static_cast<int>(intervalMs);
    m_nDuration = durationSeconds;
    m_hIconBeforeAnimation = m_bEnabled ? m_tnd.hIcon : nullptr;
    if (!m_bHidden && m_hWnd) {
        m_bAnimating = TRUE;
        m_nTimer = SetTimer(kAnimationTimer, intervalMs);
    }
    return m_nTimer != 0;
}

// Answers whether a timer was killed. Without keepInterval the interval becomes -1, and ShowIcon
// has nothing to resume.
BOOL CSystemTray::StopAnimation(BOOL keepInterval)
{
    if (!keepInterval) m_nInterval = -1;
    BOOL killed = FALSE;
    if (m_nTimer) {
        killed = m_hWnd ? KillTimer(m_nTimer) : FALSE;
        m_nTimer = 0;
    }
    if (m_hIconBeforeAnimation && m_bEnabled) {
        m_tnd.hIcon = m_hIconBeforeAnimation;
        Notify(NIM_MODIFY, NIF_ICON);
    }
    m_hIconBeforeAnimation = nullptr;
    m_bAnimating = FALSE;
    return killed;
}

BOOL CSystemTray::StepAnimation()
{
    if (m_Frames.empty()) return FALSE;
    BOOL result = FALSE;
    if (m_bEnabled) {
        m_tnd.hIcon = m_Frames[static_cast<size_t>(m_nFrameIndex)];
        result = Notify(NIM_MODIFY, NIF_ICON);
    }
    // Wraps after the last frame: three frames run 0, 1, 2, 0.
    if (++m_nFrameIndex >= static_cast<int>(m_Frames.size())) m_nFrameIndex = 0;
    return result;
}

void CSystemTray::OnAnimationTimer()
{
    if (m_bHidden) return;
    // A duration of 10 started at 100 still steps at 110 and stops at 111; one below 1 never
    // expires.
    if (m_nDuration >= 1 && QxNow() - m_nAnimationStart > m_nDuration)
        StopAnimation(FALSE);
    else
        StepAnimation();
}

LRESULT CSystemTray::OnTrayNotification(WPARAM id, LPARAM mouseMessage)
{
    if (id != m_tnd.uID) return 0;
    const auto message = static_cast<UINT>(mouseMessage);
    if (message < WM_MOUSEMOVE || message > WM_RBUTTONUP) return 1;
    switch (message) {
    case WM_MOUSEMOVE: {
        if (!m_bTipRefresh || !m_pNotifyWnd) return 1;
        CString tip = m_tnd.szTip;
        const CString before = tip;
        // The notify window may edit the tip through this pointer to a local string, so the
        // message has to be sent and not posted.
        m_pNotifyWnd->SendMessage(UM_TRAYTOOLTIP, reinterpret_cast<WPARAM>(&tip), 0);
        if (tip == before) return 0;
        return SetTooltipText(tip);
    }
    case WM_LBUTTONUP:
        if (m_pNotifyWnd && m_bClickActivates) m_pNotifyWnd->SendMessage(UM_TRAYRESTORE, 0, 0);
        return 1;
    case WM_LBUTTONDBLCLK:
        if (m_pNotifyWnd) m_pNotifyWnd->PostMessage(UM_TRAYRESTORE, 0, 0);
        return 1;
    case WM_RBUTTONUP: {
        stMenuExtStyle style;
        FillMenuStyleFromColor(m_nMenuColorKind, &style);
        style.Owner = this;
        CMenuExt menu(&style, TRUE);
        menu.m_bOwnerDraw = m_bOwnerDrawnMenu;
        if (!menu.LoadMenu(m_tnd.uID)) return 0;
        CMenuExt* popup = menu.GetSubMenu(0);
        if (!popup || !popup->m_hMenu) return 0;
        POINT cursor{};
        ::GetCursorPos(&cursor);
        CWinApp* app = AfxGetApp();
        CWnd* main = app ? app->GetMainWnd() : nullptr;
        // The menu's commands go to this window. It is brought to the foreground first, since
        // otherwise the menu would not close on a click elsewhere.
        const HWND target = main && main->m_hWnd ? main->m_hWnd : m_hWnd;
        ::SetForegroundWindow(target);
        ::TrackPopupMenu(popup->m_hMenu, TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, target, nullptr);
        menu.DestroyMenu();
        return 1;
    }
    default: return 1;
    }
}

LRESULT CSystemTray::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Before Create the callback message is 0, which would otherwise match WM_NULL.
    if (m_tnd.uCallbackMessage && message == m_tnd.uCallbackMessage)
        return OnTrayNotification(wParam, lParam);
    if (message == WM_TIMER) {
        OnAnimationTimer();
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
