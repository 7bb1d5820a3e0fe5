// One icon in the notification area: added, hidden and shown again, its tip changed, animated by
// cycling through a list of icons for a time, and its mouse events answered with a popup menu or
// messages to a notify window. A small hidden window of its own can receive the icon's callback.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Wnd.h"
#include "platform/gui/NotifyIcons.h"

class CSystemTray : public CWnd {
public:
    explicit CSystemTray(int menuColorKind = 0);
    ~CSystemTray() override;

    // Adds the icon; its events go to the notify window when that has a window, else to the
    // tray's own. Answers whether the icon was added.
    BOOL Create(CWnd* pNotifyWnd, UINT callbackMessage, LPCSTR tip, HICON icon, UINT id);
    // The first 127 characters become the tip.
    BOOL SetTooltipText(LPCSTR text);
    void HideIcon();
    // Shows a hidden icon again; a pending animation resumes for the time it had left.
    void ShowIcon();
    // The frames become the icon resources first..last of the calling module.
    BOOL SetIconList(UINT firstId, UINT lastId);
    // A duration below 1 animates without end. Answers whether the animation timer runs.
    BOOL Animate(UINT intervalMs, int durationSeconds);
    BOOL StopAnimation(BOOL keepInterval = FALSE);
    BOOL StepAnimation();
    virtual LRESULT OnTrayNotification(WPARAM id, LPARAM mouseMessage);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    static constexpr UINT_PTR kAnimationTimer = 4567;
    static constexpr int kTipLength = 127;

    int m_nMenuColorKind;
    CWnd* m_pNotifyWnd = nullptr;
    BOOL m_bEnabled = FALSE;
    BOOL m_bHidden = FALSE;
    BOOL m_bOwnerDrawnMenu = FALSE;
    BOOL m_bClickActivates = FALSE;
    BOOL m_bTipRefresh = FALSE;
    NOTIFYICONDATA m_tnd{};
    std::vector<HICON> m_Frames;
    BOOL m_bAnimating = FALSE;
    int64_t m_nAnimationStart = 0;
    HICON m_hIconBeforeAnimation = nullptr;
    int m_nDuration = 0;
    int m_nFrameIndex = 0;
    int m_nInterval = -1; // -1: no animation pending
    UINT_PTR m_nTimer = 0;

protected:
    void OnAnimationTimer();
    BOOL Notify(DWORD message, UINT flags);
    void FreeFrames();
};
