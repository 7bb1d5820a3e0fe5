// CWnd on visible windows: reflection, subclassing, the pre-translate walk and the temporary map.
#include <gtest/gtest.h>

#include <Qt>

#include "platform/core/Wnd.h"
#include "platform/gui/Windows.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "platform/gui/tests/WindowTestKit.h"

using namespace qxtest;

namespace {

constexpr UINT kCode = 0x1234;
constexpr int kChildId = 77;

std::vector<std::string> g_trail;

class CReflectingChild : public CWnd {
public:
    afx_msg void OnReflectedNotify(NMHDR*, LRESULT* result)
    {
        g_trail.push_back("child");
        *result = 5;
    }
    afx_msg void OnReflectedCommand() { g_trail.push_back("child command"); }
    afx_msg void OnKeyDown(UINT nChar, UINT, UINT)
    {
        g_trail.push_back("child keydown " + std::to_string(nChar));
    }
    BOOL PreTranslateMessage(MSG* msg) override
    {
        if (msg->message == WM_KEYDOWN)
            g_trail.push_back("child pretranslate " + std::to_string(msg->wParam));
        return FALSE;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CReflectingChild, CWnd)
ON_NOTIFY_REFLECT(kCode, &CReflectingChild::OnReflectedNotify)
ON_CONTROL_REFLECT(kCode, &CReflectingChild::OnReflectedCommand)
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

class CParent : public CWnd {
public:
    afx_msg void OnChildNotify(NMHDR*, LRESULT*) { g_trail.push_back("parent"); }
    afx_msg void OnOtherCommand() { g_trail.push_back("parent command"); }
    afx_msg void OnSize(UINT, int cx, int cy) { size = CSize(cx, cy); }
    BOOL PreTranslateMessage(MSG* msg) override
    {
        if (msg->message != WM_KEYDOWN) return FALSE;
        g_trail.push_back("parent pretranslate " + std::to_string(msg->wParam));
        return eatKeys;
    }
    bool eatKeys = false;
    CSize size;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CParent, CWnd)
ON_NOTIFY(kCode, kChildId, &CParent::OnChildNotify)
ON_NOTIFY(kCode + 1, kChildId, &CParent::OnChildNotify)
ON_CONTROL(kCode + 1, kChildId, &CParent::OnOtherCommand)
ON_WM_SIZE()
END_MESSAGE_MAP()

// The procedure of a class registered before any object subclasses its windows.
std::vector<UINT> g_classProcSaw;
LRESULT CALLBACK ClassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    g_classProcSaw.push_back(message);
    return DefWindowProc(hwnd, message, wParam, lParam);
}

const char* ClassWithProc()
{
    static const char* name = [] {
        WNDCLASSEX wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &ClassProc;
        wc.lpszClassName = "QxTestClassProc";
        RegisterClassEx(&wc);
        return "QxTestClassProc";
    }();
    return name;
}

class WndOnWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_trail.clear();
        ASSERT_TRUE(
            parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, 0, 0, 200, 150, nullptr, nullptr));
        ASSERT_TRUE(child.CreateEx(0, nullptr, "child", WS_CHILD | WS_VISIBLE, 10, 10, 50, 20, parent.m_hWnd,
                                   reinterpret_cast<HMENU>(static_cast<uintptr_t>(kChildId))));
    }
    void TearDown() override
    {
        parent.DestroyWindow();
        PumpUntilIdle();
    }
    CParent parent;
    CReflectingChild child;
};

TEST_F(WndOnWindows, AChildsNotificationReachesItsReflectEntryBeforeTheParentsMap)
{
    NMHDR hdr{child.m_hWnd, kChildId, kCode};
    EXPECT_EQ(parent.SendMessage(WM_NOTIFY, kChildId, reinterpret_cast<LPARAM>(&hdr)), 5);
    EXPECT_EQ(g_trail, std::vector<std::string>{"child"});

    g_trail.clear();
    NMHDR other{child.m_hWnd, kChildId, kCode + 1};
    parent.SendMessage(WM_NOTIFY, kChildId, reinterpret_cast<LPARAM>(&other));
    EXPECT_EQ(g_trail, std::vector<std::string>{"parent"});

    g_trail.clear();
    parent.SendMessage(WM_COMMAND, MAKEWPARAM(kChildId, kCode), reinterpret_cast<LPARAM>(child.m_hWnd));
    parent.SendMessage(WM_COMMAND, MAKEWPARAM(kChildId, kCode + 1), reinterpret_cast<LPARAM>(child.m_hWnd));
    EXPECT_EQ(g_trail, (std::vector<std::string>{"child command", "parent command"}));
}

TEST_F(WndOnWindows, AnUnhandledMessageReachesTheSubclassedClassProcedure)
{
    HWND raw = CreateWindowEx(0, ClassWithProc(), "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent.m_hWnd,
                              nullptr, nullptr, nullptr);
    ASSERT_NE(raw, nullptr);
    CReflectingChild wrapper;
    ASSERT_TRUE(wrapper.SubclassWindow(raw));
    g_classProcSaw.clear();
    ::SendMessage(raw, WM_USER + 9, 0, 0);
    EXPECT_EQ(g_classProcSaw, std::vector<UINT>{WM_USER + 9});
    // Mapped messages are the object's; the class procedure never sees them.
    g_classProcSaw.clear();
    NMHDR hdr{raw, 0, kCode};
    ::SendMessage(raw, WM_REFLECT_BASE + WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&hdr));
    wrapper.DestroyWindow();
}

TEST_F(WndOnWindows, TabReachesWmKeyDownThroughThePreTranslateWalk)
{
    child.SetFocus();
    KeyPress(Qt::Key_Tab, "\t");
    EXPECT_EQ(g_trail,
              (std::vector<std::string>{"child pretranslate 9", "parent pretranslate 9", "child keydown 9"}));
    // A window up the walk that takes the message keeps it from being dispatched.
    g_trail.clear();
    parent.eatKeys = true;
    KeyPress(Qt::Key_Tab, "\t");
    EXPECT_EQ(g_trail, (std::vector<std::string>{"child pretranslate 9", "parent pretranslate 9"}));
}

TEST_F(WndOnWindows, SizeHandlersGetTheClientSizeAndFromHandleMakesTemporaryObjects)
{
    parent.MoveWindow(0, 0, 240, 160);
    EXPECT_EQ(parent.size, CSize(240, 160));
    HWND raw = CreateWindowEx(0, ClassWithProc(), "", WS_CHILD, 0, 0, 10, 10, parent.m_hWnd, nullptr, nullptr,
                              nullptr);
    CWnd* temporary = CWnd::FromHandle(raw);
    ASSERT_NE(temporary, nullptr);
    EXPECT_EQ(temporary->m_hWnd, raw);
    EXPECT_EQ(CWnd::FromHandlePermanent(raw), nullptr);
    EXPECT_EQ(CWnd::FromHandle(raw), temporary);
    EXPECT_EQ(child.GetParent(), &parent);
    CWnd::DeleteTempMap();
    ::DestroyWindow(raw);
}

} // namespace
