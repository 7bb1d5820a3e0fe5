// Without a window layer, every window is message-only: the visible functions fail cleanly and the
// message protocol works as before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Messages.h"
#include "platform/core/WndLayer.h"

namespace {

std::vector<MSG> g_seen;

LRESULT CALLBACK Recording(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    g_seen.push_back(MSG{hwnd, message, wParam, lParam, 0, {}});
    return DefWindowProc(hwnd, message, wParam, lParam);
}

HWND MakeWindow(DWORD style)
{
    static const char* name = [] {
        WNDCLASSEX wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &Recording;
        wc.lpszClassName = "QxHeadlessGeometry";
        RegisterClassEx(&wc);
        return "QxHeadlessGeometry";
    }();
    return CreateWindowEx(0, name, "", style, 10, 10, 100, 100, nullptr, nullptr, nullptr, nullptr);
}

TEST(HeadlessWindows, VisibleFunctionsFailOnMessageOnlyWindows)
{
    ASSERT_EQ(QxWindowLayerInstalled(), nullptr);
    HWND w = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(QxIsVisibleWindow(w));
    RECT r{1, 2, 3, 4};
    SetLastError(0);
    EXPECT_FALSE(GetWindowRect(w, &r));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_FALSE(ShowWindow(w, SW_SHOW));
    EXPECT_FALSE(SetWindowPos(w, nullptr, 0, 0, 5, 5, SWP_NOZORDER));
    EXPECT_FALSE(InvalidateRect(w, nullptr, TRUE));
    EXPECT_FALSE(IsWindowVisible(w));
    EXPECT_EQ(SetFocus(w), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
    // The style bits are what they were given; nothing showed.
    EXPECT_TRUE(GetWindowLongPtr(w, GWL_STYLE) & WS_VISIBLE);
    DestroyWindow(w);
}

TEST(HeadlessWindows, EnableWindowWorksOnAnyWindow)
{
    HWND w = MakeWindow(0);
    g_seen.clear();
    EXPECT_FALSE(EnableWindow(w, FALSE)); // it was enabled
    EXPECT_FALSE(IsWindowEnabled(w));
    EXPECT_TRUE(EnableWindow(w, TRUE));
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[0].message, static_cast<UINT>(WM_ENABLE));
    EXPECT_EQ(g_seen[0].wParam, 0u);
    DestroyWindow(w);
}

TEST(HeadlessWindows, TranslateMessageMakesCharactersFromKeysAheadOfWhatIsQueued)
{
    HWND w = MakeWindow(0);
    PostMessage(w, WM_USER + 1, 0, 0);
    const struct {
        int vk;
        bool shift;
        int expected; // -1: no character
    } cases[] = {{'A', false, 'a'},
                 {'A', true, 'A'},
                 {'7', false, '7'},
                 {VK_RETURN, false, '\r'},
                 {VK_NUMPAD0 + 3, false, '3'},
                 {VK_F5, false, -1}};
    for (const auto& c : cases) {
        QxSetKeyDown(VK_SHIFT, c.shift);
        const MSG key{w, WM_KEYDOWN, static_cast<WPARAM>(c.vk), 1, 0, {}};
        EXPECT_EQ(TranslateMessage(&key), c.expected >= 0 ? TRUE : FALSE) << c.vk;
        MSG next{};
        ASSERT_TRUE(PeekMessage(&next, w, 0, 0, PM_REMOVE));
        if (c.expected < 0) {
            EXPECT_EQ(next.message, static_cast<UINT>(WM_USER + 1));
            PostMessage(w, WM_USER + 1, 0, 0);
            continue;
        }
        EXPECT_EQ(next.message, static_cast<UINT>(WM_CHAR));
        EXPECT_EQ(next.wParam, static_cast<WPARAM>(c.expected));
    }
    QxSetKeyDown(VK_SHIFT, false);
    EXPECT_FALSE(GetKeyState(VK_SHIFT) & 0x8000);
    DestroyWindow(w);
}

} // namespace
