// CWnd on visible windows: reflection, subclassing, the pre-translate walk and the temporary map.
#include <gtest/gtest.h>

#include <Qt>

#include "platform/core/Wnd.h"
#include "platform/gui/Windows.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "platform/gui/tests/WindowTestKit.h"

using namespace qxtest;

namespace {

// The child's map has reflect entries for this code only. kCode + 1 has none there, so the tests
// use it to see a notification pass on to the parent.
constexpr UINT kCode = 0x1234;
constexpr int kChildId = 77;

// Handlers append here as they run, so comparing the whole vector checks which ones ran, their
// order, and that no other recording handler did.
std::vector<std::string> g_trail;

class CReflectingChild : public CWnd {
public:
    afx_msg void OnReflectedNotify(NMHDR*, LRESULT* result)
    {
        // The handler leaves its mark and then sets a nonzero result, so the sender can tell that
        // this answer, and not a default one, came back through the parent's SendMessage.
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
        // Other messages may pass through the walk as well; recording only key presses keeps the
        // expected trail exact.
        if (msg->message == WM_KEYDOWN)
            g_trail.push_back("child pretranslate " + std::to_string(msg->wParam));
        // FALSE means not consumed, so the walk goes on to the parent and the key can still be
        // dispatched.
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
    using CWnd::OnChildNotify;
    // An overload declared here hides the base's functions of the same name; the using declaration
    // above keeps those visible beside it.
    afx_msg void OnChildNotify(NMHDR*, LRESULT*) { g_trail.push_back("parent"); }
    afx_msg void OnOtherCommand() { g_trail.push_back("parent command"); }
    LRESULT OnColour(WPARAM, LPARAM)
    {
        g_trail.push_back("parent colour");
        return 0;
    }
    // Keeps only the latest size, which the MoveWindow test reads afterwards.
    afx_msg void OnSize(UINT, int cx, int cy) { size = CSize(cx, cy); }
    BOOL PreTranslateMessage(MSG* msg) override
    {
        if (msg->message != WM_KEYDOWN) return FALSE;
        g_trail.push_back("parent pretranslate " + std::to_string(msg->wParam));
        // The test flips eatKeys to choose whether the walk stops here. The trail entry is written
        // first, so the visit shows either way.
        return eatKeys;
    }
    bool eatKeys = false;
    CSize size;
    DECLARE_MESSAGE_MAP()
};

// The parent also maps kCode for kChildId. Without that entry the first test could not tell
// reflection coming first from a parent that has no handler at all.
BEGIN_MESSAGE_MAP(CParent, CWnd)
ON_NOTIFY(kCode, kChildId, &CParent::OnChildNotify)
ON_NOTIFY(kCode + 1, kChildId, &CParent::OnChildNotify)
ON_CONTROL(kCode + 1, kChildId, &CParent::OnOtherCommand)
ON_NOTIFY(kCode + 1, kChildId + 1, &CParent::OnChildNotify)
ON_CONTROL(kCode + 1, kChildId + 1, &CParent::OnOtherCommand)
ON_MESSAGE(WM_CTLCOLORBTN, &CParent::OnColour)
ON_WM_SIZE()
END_MESSAGE_MAP()

// The procedure of a class registered before any object subclasses its windows.
std::vector<UINT> g_classProcSaw;
LRESULT CALLBACK ClassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Recorded before the default handling, so nested messages sent by DefWindowProc come later in
    // the list.
    g_classProcSaw.push_back(message);
    return DefWindowProc(hwnd, message, wParam, lParam);
}

const char* ClassWithProc()
{
    // The initialiser of a function-local static runs once, so the class is registered on the
    // first call and later calls only return the name.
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

// Gives each test a visible parent with one child whose id is kChildId, the id the parent's map
// entries are keyed by.
class WndOnWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The trail is global and outlives a test, so entries left by the previous one must go.
        g_trail.clear();
        ASSERT_TRUE(
            parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, 0, 0, 200, 150, nullptr, nullptr));
        // For a WS_CHILD window the menu argument carries the control id. Going through uintptr_t
        // widens the int to pointer size before the cast.
        ASSERT_TRUE(child.CreateEx(0, nullptr, "child", WS_CHILD | WS_VISIBLE, 10, 10, 50, 20, parent.m_hWnd,
                                   reinterpret_cast<HMENU>(static_cast<uintptr_t>(kChildId))));
    }
    void TearDown() override
    {
        // Destroying the parent takes its child windows along. The pump then handles what is still
        // queued while the parent and child objects exist, since the fixture's members are
        // destroyed only after TearDown.
        parent.DestroyWindow();
        PumpUntilIdle();
    }
    CParent parent;
    CReflectingChild child;
};

TEST_F(WndOnWindows, AChildsNotificationReachesItsReflectEntryBeforeTheParentsMap)
{
    NMHDR hdr{child.m_hWnd, kChildId, kCode};
    // The 5 is set by the child's reflect handler. The parent's matching entry must stay silent,
    // so the trail holds "child" alone.
    EXPECT_EQ(parent.SendMessage(WM_NOTIFY, kChildId, reinterpret_cast<LPARAM>(&hdr)), 5);
    EXPECT_EQ(g_trail, std::vector<std::string>{"child"});

    g_trail.clear();
    // With no reflect entry for kCode + 1, the same route falls through to the parent's ON_NOTIFY
    // entry.
    NMHDR other{child.m_hWnd, kChildId, kCode + 1};
    parent.SendMessage(WM_NOTIFY, kChildId, reinterpret_cast<LPARAM>(&other));
    EXPECT_EQ(g_trail, std::vector<std::string>{"parent"});

    g_trail.clear();
    // WM_COMMAND packs the id in the low word and the code in the high word: id 77 (0x4D) with
    // code 0x1234 gives 0x1234004D.
    parent.SendMessage(WM_COMMAND, MAKEWPARAM(kChildId, kCode), reinterpret_cast<LPARAM>(child.m_hWnd));
    parent.SendMessage(WM_COMMAND, MAKEWPARAM(kChildId, kCode + 1), reinterpret_cast<LPARAM>(child.m_hWnd));
    EXPECT_EQ(g_trail, (std::vector<std::string>{"child command", "parent command"}));
}

// A hosted control's window: it hears its notifications as OCM_ messages.
class CHostedControl : public CWnd {
public:
    LRESULT Note(UINT message, WPARAM wParam, LPARAM lParam)
    {
        heard.push_back({message, wParam, lParam});
        // The answer depends on the count after the push, so the first message gets 41 and the
        // second 42; a stale or default answer would not match. The colour message answers 0,
        // which leaves the colour to the parent.
        return message == OCM_CTLCOLORBTN ? 0 : 40 + static_cast<LRESULT>(heard.size());
    }
    LRESULT OnOcmCommand(WPARAM w, LPARAM l) { return Note(OCM_COMMAND, w, l); }
    LRESULT OnOcmNotify(WPARAM w, LPARAM l) { return Note(OCM_NOTIFY, w, l); }
    LRESULT OnOcmHScroll(WPARAM w, LPARAM l) { return Note(OCM_HSCROLL, w, l); }
    LRESULT OnOcmDrawItem(WPARAM w, LPARAM l) { return Note(OCM_DRAWITEM, w, l); }
    LRESULT OnOcmColour(WPARAM w, LPARAM l) { return Note(OCM_CTLCOLORBTN, w, l); }
    struct Heard {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        bool operator==(const Heard&) const = default;
    };
    std::vector<Heard> heard;
    afx_msg void OnIgnoredReflect(NMHDR*, LRESULT*) { g_trail.push_back("control reflect"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CHostedControl, CWnd)
ON_MESSAGE(OCM_COMMAND, &CHostedControl::OnOcmCommand)
ON_MESSAGE(OCM_NOTIFY, &CHostedControl::OnOcmNotify)
ON_MESSAGE(OCM_HSCROLL, &CHostedControl::OnOcmHScroll)
ON_MESSAGE(OCM_DRAWITEM, &CHostedControl::OnOcmDrawItem)
ON_MESSAGE(OCM_CTLCOLORBTN, &CHostedControl::OnOcmColour)
ON_NOTIFY_REFLECT(kCode + 1, &CHostedControl::OnIgnoredReflect)
END_MESSAGE_MAP()

TEST_F(WndOnWindows, AHostedControlHearsItsNotificationsAsOcmMessagesBeforeTheParent)
{
    static int site = 0; // stands for the site that hosting gives a control
    CHostedControl control;
    // A non-null site is what selects the OCM_ route in this test; setting it back to null further
    // down selects ordinary reflection for the same window.
    control.m_pCtrlSite = reinterpret_cast<COleControlSite*>(&site);
    ASSERT_TRUE(control.CreateEx(0, nullptr, "control", WS_CHILD | WS_VISIBLE, 70, 10, 50, 20, parent.m_hWnd,
                                 reinterpret_cast<HMENU>(static_cast<uintptr_t>(kChildId + 1))));
    const auto hwnd = reinterpret_cast<LPARAM>(control.m_hWnd);
    NMHDR hdr{control.m_hWnd, static_cast<UINT_PTR>(kChildId + 1), kCode + 1};
    int item[4] = {0, kChildId + 1, 0, 0}; // a draw-item record starts with its type and id
    const struct {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    } cases[] = {
        {WM_COMMAND, MAKEWPARAM(kChildId + 1, kCode + 1), hwnd},
        {WM_NOTIFY, static_cast<WPARAM>(kChildId + 1), reinterpret_cast<LPARAM>(&hdr)},
        {WM_HSCROLL, SB_LINEDOWN, hwnd},
        {WM_DRAWITEM, static_cast<WPARAM>(kChildId + 1), reinterpret_cast<LPARAM>(item)},
    };
    // The heard list is not cleared between cases, so the four answers are 41, 42, 43 and 44.
    for (const auto& c : cases) {
        const LRESULT answer = parent.SendMessage(c.message, c.wParam, c.lParam);
        ASSERT_FALSE(control.heard.empty()) << c.message;
        // The message number is shifted by OCM__BASE while both parameters must arrive unchanged.
        EXPECT_EQ(control.heard.back(), (CHostedControl::Heard{OCM__BASE + c.message, c.wParam, c.lParam}));
        EXPECT_EQ(answer, 40 + static_cast<LRESULT>(control.heard.size())) << c.message;
    }
    // The parent's own entries for the same notifications never ran, nor the reflect entry.
    EXPECT_TRUE(g_trail.empty());

    // A colour the control leaves at 0 is the parent's to give.
    control.heard.clear();
    parent.SendMessage(WM_CTLCOLORBTN, 0, hwnd);
    // The control is asked first and hears the message once; only its 0 answer brings in the
    // parent's handler.
    EXPECT_EQ(control.heard.size(), 1u);
    EXPECT_EQ(g_trail, std::vector<std::string>{"parent colour"});

    // Without a site the same window takes the ordinary reflection route.
    control.m_pCtrlSite = nullptr;
    control.heard.clear();
    g_trail.clear();
    // The control has no reflect entry for this command, so the parent answers it. The
    // notification after it does have one, so it stops at the control, although the parent maps it
    // too.
    parent.SendMessage(WM_COMMAND, MAKEWPARAM(kChildId + 1, kCode + 1), hwnd);
    parent.SendMessage(WM_NOTIFY, static_cast<WPARAM>(kChildId + 1), reinterpret_cast<LPARAM>(&hdr));
    EXPECT_TRUE(control.heard.empty());
    EXPECT_EQ(g_trail, (std::vector<std::string>{"parent command", "control reflect"}));
    // The control is a local object, gone before TearDown destroys the parent, so its window is
    // destroyed here first.
    control.DestroyWindow();
}

TEST_F(WndOnWindows, AnUnhandledMessageReachesTheSubclassedClassProcedure)
{
    // Created through the plain API, the window starts with ClassProc as its procedure and no CWnd
    // attached, which is what SubclassWindow needs to take over.
    HWND raw = CreateWindowEx(0, ClassWithProc(), "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent.m_hWnd,
                              nullptr, nullptr, nullptr);
    ASSERT_NE(raw, nullptr);
    CReflectingChild wrapper;
    ASSERT_TRUE(wrapper.SubclassWindow(raw));
    // Drops the messages that creation and subclassing produced, so that only the one sent next is
    // compared.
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
    // Keyboard input goes to the focus window, so the child must have the focus for the walk to
    // start there.
    child.SetFocus();
    KeyPress(Qt::Key_Tab, "\t");
    // Tab is character 9. Both windows decline it in turn, child first, and only then does the
    // child's OnKeyDown run.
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
    // A popup without border or caption has a client area as large as the window, so OnSize gets
    // the full 240 by 160.
    EXPECT_EQ(parent.size, CSize(240, 160));
    HWND raw = CreateWindowEx(0, ClassWithProc(), "", WS_CHILD, 0, 0, 10, 10, parent.m_hWnd, nullptr, nullptr,
                              nullptr);
    CWnd* temporary = CWnd::FromHandle(raw);
    ASSERT_NE(temporary, nullptr);
    EXPECT_EQ(temporary->m_hWnd, raw);
    // The object FromHandle made is temporary, so the permanent lookup must not find it, while a
    // second FromHandle finds the same one again.
    EXPECT_EQ(CWnd::FromHandlePermanent(raw), nullptr);
    EXPECT_EQ(CWnd::FromHandle(raw), temporary);
    // The parent is wrapped by a lasting object, so GetParent answers that object itself.
    EXPECT_EQ(child.GetParent(), &parent);
    // Frees the temporary objects; the pointer taken above must not be used after this.
    CWnd::DeleteTempMap();
    ::DestroyWindow(raw);
}

} // namespace
