#include <gtest/gtest.h>

#include <cstring>

#include "platform/core/Messages.h"
#include "platform/core/Wnd.h"
#include "platform/gui/NotifyIcons.h"
#include "platform/gui/tests/OffscreenApplication.h"

namespace {

constexpr UINT kTrayMessage = WM_APP + 17;

class TrayWindow : public CWnd {
public:
    std::vector<std::pair<WPARAM, LPARAM>> heard;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kTrayMessage) heard.emplace_back(wParam, lParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

NOTIFYICONDATA Data(HWND hwnd, UINT id, UINT flags, const char* tip)
{
    NOTIFYICONDATA data{};
    data.cbSize = sizeof data;
    data.hWnd = hwnd;
    data.uID = id;
    data.uFlags = flags;
    data.uCallbackMessage = kTrayMessage;
    strncpy(data.szTip, tip, sizeof data.szTip - 1);
    return data;
}

TEST(NotifyIcons, TheRecordSeesAddModifyAndDeleteAndDeliversMouseEvents)
{
    TrayWindow window;
    ASSERT_TRUE(window.CreateMessageWindow("tray"));
    QxClearNotifyIconEvents();

    NOTIFYICONDATA data = Data(window.m_hWnd, 3, NIF_MESSAGE | NIF_TIP, "Downloading");
    ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &data));
    EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &data)) << "the same icon twice";
    data = Data(window.m_hWnd, 3, NIF_TIP, "Done");
    ASSERT_TRUE(Shell_NotifyIcon(NIM_MODIFY, &data));
    ASSERT_EQ(QxNotifyIcons().size(), 1u);
    EXPECT_STREQ(QxNotifyIcons()[0].tip, "Done");
    EXPECT_EQ(QxNotifyIcons()[0].callbackMessage, kTrayMessage) << "a modify keeps what it does not name";

    EXPECT_TRUE(QxNotifyIconMouse(window.m_hWnd, 3, WM_LBUTTONDBLCLK));
    EXPECT_FALSE(QxNotifyIconMouse(window.m_hWnd, 4, WM_LBUTTONDBLCLK)) << "no such icon";
    PumpUntilIdle();
    ASSERT_EQ(window.heard.size(), 1u);
    EXPECT_EQ(window.heard[0].first, 3u);
    EXPECT_EQ(window.heard[0].second, static_cast<LPARAM>(WM_LBUTTONDBLCLK));

    ASSERT_TRUE(Shell_NotifyIcon(NIM_DELETE, &data));
    EXPECT_FALSE(Shell_NotifyIcon(NIM_DELETE, &data));
    EXPECT_FALSE(Shell_NotifyIcon(NIM_MODIFY, &data));
    EXPECT_TRUE(QxNotifyIcons().empty());
    const auto events = QxNotifyIconEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].message, NIM_ADD);
    EXPECT_STREQ(events[0].state.tip, "Downloading");
    EXPECT_EQ(events[1].message, NIM_MODIFY);
    EXPECT_EQ(events[2].message, NIM_DELETE);
    window.DestroyWindow();
}

} // namespace
