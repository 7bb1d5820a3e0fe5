// The window the wizard's pages are tested in until the wizard's own frame exists: a top-level
// window with the frame control the pages lie over, recording the setting changes pages post.
#pragma once

#include <vector>

#include "platform/core/WinMessages.h"
#include "platform/core/Wnd.h"

class CPageHostDlg : public CWnd {
public:
    static constexpr RECT kFrame{150, 40, 570, 320};

    BOOL Make()
    {
        return CreateEx(0, nullptr, "New ZEVA File", WS_POPUP | WS_VISIBLE, 0, 0, 600, 400, nullptr,
                        nullptr) &&
               m_Frame.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, kFrame.left, kFrame.top,
                                kFrame.right - kFrame.left, kFrame.bottom - kFrame.top, m_hWnd, nullptr);
    }
    // The wParam of every UM_SETTINGCHANGED, in order.
    std::vector<WPARAM> m_SettingChanges;
    CWnd m_Frame;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == UM_SETTINGCHANGED) m_SettingChanges.push_back(wParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};
