/*
 * Checks a window's life together with the CWnd object bound to it: creation, dispatch, timers,
 * destruction, attaching, subclassing and exceptions that leave a window procedure. The logging
 * window appends a line per handled event to a vector, and tests compare the whole vector, so both
 * the calls and their order are pinned. Timers run on a clock that the fixture installs and a test
 * moves by hand, so no test waits for real time. Sent messages are answered before SendMessage
 * returns, while posted ones wait until the test calls PumpUntilIdle.
 */
#include "platform/core/Wnd.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/core/Exception.h"

namespace {

// Shared by the whole process and not reset between tests, so a test adds to it and must not rely
// on its absolute value.
std::atomic<ULONGLONG> g_now{5'000'000};
ULONGLONG TestClock()
{
    return g_now.load();
}

// Writes a line to the log for creation, destruction, timers and pings. The log belongs to the
// test and is held by plain pointer, so it is declared before the window and outlives it.
class CLifeWnd : public CWnd {
public:
    explicit CLifeWnd(std::vector<std::string>* log, int createAnswer = 0)
        : m_log(log), m_createAnswer(createAnswer)
    {}

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs)
    {
        m_log->push_back(std::string("create ") + (cs->lpszName ? cs->lpszName : ""));
        // 0 lets creation go on and -1 refuses it.
        return m_createAnswer;
    }
    afx_msg void OnDestroy()
    {
        m_log->push_back("destroy");
        CWnd::OnDestroy();
    }
    afx_msg void OnTimer(UINT_PTR id) { m_log->push_back("timer " + std::to_string(id)); }
    afx_msg LRESULT OnPing(WPARAM w, LPARAM)
    {
        m_log->push_back("ping " + std::to_string(w));
        // One more than the argument, so the handler's answer differs from the 0 of default
        // processing: sending 6 gives 7.
        return static_cast<LRESULT>(w) + 1;
    }
    // Replaces deletion with a log line, because these windows are local variables of the tests.
    void PostNcDestroy() override { m_log->push_back("post nc destroy"); }

    std::vector<std::string>* m_log;
    int m_createAnswer;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CLifeWnd, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_TIMER()
ON_MESSAGE(WM_APP + 1, &CLifeWnd::OnPing)
END_MESSAGE_MAP()

class CSelfDeletingWnd : public CWnd {
public:
    explicit CSelfDeletingWnd(bool* deleted) : m_deleted(deleted) {}
    // The flag lives in the test, which can still read it once the object is gone.
    ~CSelfDeletingWnd() override { *m_deleted = true; }

protected:
    // Needs an object made with new. No member may be touched after this.
    void PostNcDestroy() override { delete this; }
    bool* m_deleted;
};

class Wnd : public ::testing::Test {
protected:
    void SetUp() override { m_previousClock = QxSetTimerClockForTesting(&TestClock); }
    void TearDown() override
    {
        // Drains what a test left queued while the test clock is still in place, so nothing spills
        // into the next test.
        PumpUntilIdle();
        QxSetTimerClockForTesting(m_previousClock);
    }
    QxTimerClock m_previousClock = nullptr;
};

TEST_F(Wnd, MessageWindowLivesThroughItsMessagesAndTimers)
{
    std::vector<std::string> log;
    CLifeWnd w(&log);
    ASSERT_TRUE(w.CreateMessageWindow("engine"));
    const HWND h = w.GetSafeHwnd();
    ASSERT_TRUE(IsWindow(h));
    EXPECT_EQ(CWnd::FromHandle(h), &w);
    EXPECT_EQ(GetParent(h), nullptr);
    EXPECT_EQ(GetWindowThreadProcessId(h, nullptr), QxCurrentThreadId());
    CString text;
    w.GetWindowText(text);
    EXPECT_EQ(text, "engine");
    EXPECT_EQ(log, std::vector<std::string>{"create engine"}) << "bound before its first message";

    EXPECT_TRUE(w.PostMessage(WM_APP + 1, 4));
    // Posted 4 waits in the queue while sent 6 is handled at once, which is why "ping 6" comes
    // first in the log below.
    EXPECT_EQ(w.SendMessage(WM_APP + 1, 6), 7);
    EXPECT_EQ(w.SetTimer(3, 250), 3u);
    g_now += 250;
    // Counts the posted ping and the timer, due because the clock moved by exactly its 250. The
    // sent ping is not counted.
    EXPECT_EQ(PumpUntilIdle(), 2);
    EXPECT_EQ(log, (std::vector<std::string>{"create engine", "ping 6", "ping 4", "timer 3"}));
    EXPECT_TRUE(w.KillTimer(3));

    log.clear();
    EXPECT_TRUE(w.DestroyWindow());
    EXPECT_EQ(log, (std::vector<std::string>{"destroy", "post nc destroy"}));
    EXPECT_EQ(w.m_hWnd, nullptr);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(CWnd::FromHandle(h), nullptr);
    EXPECT_FALSE(w.DestroyWindow());
}

TEST_F(Wnd, RefusedCreationEndsInPostNcDestroy)
{
    std::vector<std::string> log;
    CLifeWnd w(&log, -1);
    EXPECT_FALSE(w.CreateMessageWindow("x"));
    EXPECT_EQ(w.m_hWnd, nullptr);
    // The window already existed when OnCreate refused it, so it is destroyed with the usual
    // notifications.
    EXPECT_EQ(log, (std::vector<std::string>{"create x", "destroy", "post nc destroy"}));
}

TEST_F(Wnd, CreationWithoutAWindowClassEndsInPostNcDestroyToo)
{
    std::vector<std::string> log;
    CLifeWnd w(&log);
    EXPECT_FALSE(w.CreateEx(0, "NoSuchWindowClass", "x", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr));
    EXPECT_EQ(w.m_hWnd, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"post nc destroy"})) << "no window, so only the object's end";
}

TEST_F(Wnd, WindowThatDeletesItselfAfterClose)
{
    bool deleted = false;
    // No delete follows: the object ends itself in PostNcDestroy.
    auto* w = new CSelfDeletingWnd(&deleted);
    ASSERT_TRUE(w->CreateMessageWindow());
    // Copied now, since w dangles once the queue has been pumped.
    const HWND h = w->m_hWnd;
    // Default handling of WM_CLOSE destroys the window, which leads on to PostNcDestroy.
    PostMessage(h, WM_CLOSE, 0, 0);
    EXPECT_EQ(PumpUntilIdle(), 1);
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(CWnd::FromHandle(h), nullptr);
}

TEST_F(Wnd, DestroyingTheObjectDestroysItsWindow)
{
    std::vector<std::string> log;
    HWND h = nullptr;
    {
        // The block ends the object without a DestroyWindow call, leaving that work to its
        // destructor.
        CLifeWnd w(&log);
        ASSERT_TRUE(w.CreateMessageWindow());
        h = w.m_hWnd;
    }
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(CWnd::FromHandle(h), nullptr);
}

LRESULT CALLBACK RawProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    // A marker answer: 77 proves that this procedure got the message.
    if (m == WM_APP) return 77;
    return DefWindowProc(h, m, w, l);
}

HWND MakeRawWindow()
{
    // A static local registers the class once per process; several tests come here, and a second
    // registration of the same name would fail.
    static const bool registered = [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = &RawProc;
        wc.lpszClassName = "QxTestRawWindow";
        return RegisterClass(&wc) != 0;
    }();
    EXPECT_TRUE(registered);
    return CreateWindowEx(0, "QxTestRawWindow", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
}

TEST_F(Wnd, AttachBindsWithoutTakingTheProcedure)
{
    const HWND h = MakeRawWindow();
    std::vector<std::string> log;
    CLifeWnd w(&log);
    ASSERT_TRUE(w.Attach(h));
    EXPECT_EQ(CWnd::FromHandle(h), &w);
    CLifeWnd other(&log);
    EXPECT_FALSE(other.Attach(h)) << "one object per window";
    EXPECT_EQ(w.SendMessage(WM_APP), 77);
    EXPECT_EQ(w.SendMessage(WM_APP + 1, 1), 0) << "the map is not consulted";
    EXPECT_EQ(w.Detach(), h);
    // Looks up bound objects only, whereas FromHandle below makes a temporary one.
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
    // Without its object the window is answered by a temporary one until the thread is idle.
    CWnd* temporary = CWnd::FromHandle(h);
    ASSERT_NE(temporary, nullptr);
    EXPECT_NE(temporary, &w);
    EXPECT_EQ(temporary->m_hWnd, h);
    CWnd::DeleteTempMap();
    EXPECT_TRUE(IsWindow(h)) << "detaching leaves the window";

    // A window attached without its procedure is still let go when the object destroys it.
    ASSERT_TRUE(w.Attach(h));
    EXPECT_TRUE(w.DestroyWindow());
    EXPECT_EQ(w.m_hWnd, nullptr);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(w.Attach(h)) << "a stale handle";
    // Even DestroyWindow logged nothing: messages of an attached window never entered the map, and
    // PostNcDestroy was not called.
    EXPECT_TRUE(log.empty());
}

TEST_F(Wnd, SubclassedWindowTriesTheMapThenItsOldProcedure)
{
    const HWND h = MakeRawWindow();
    std::vector<std::string> log;
    CLifeWnd w(&log);
    ASSERT_TRUE(w.SubclassWindow(h));
    // The map answers first: OnPing turns 1 into 2.
    EXPECT_EQ(SendMessage(h, WM_APP + 1, 1, 0), 2);
    EXPECT_EQ(SendMessage(h, WM_APP, 0, 0), 77) << "unhandled messages reach the previous procedure";
    EXPECT_EQ(w.UnsubclassWindow(), h);
    // With the old procedure back, the ping falls through to DefWindowProc, which answers 0.
    EXPECT_EQ(SendMessage(h, WM_APP + 1, 1, 0), 0);
    EXPECT_EQ(SendMessage(h, WM_APP, 0, 0), 77);
    EXPECT_EQ(log, std::vector<std::string>{"ping 1"});
    DestroyWindow(h);
    EXPECT_TRUE(w.m_hWnd == nullptr);
}

} // namespace

namespace {

// A window whose procedure throws for its private messages: by value for 1, by pointer for 2.
class CThrowingWnd : public CWnd {
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_APP && wParam == 1) throw COleException(E_FAIL, "by value");
        if (message == WM_APP && wParam == 2) throw new COleException(E_FAIL, "by pointer");
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

std::vector<std::string> g_handled;
LRESULT RecordException(CException* e, const MSG* msg)
{
    // Text, offset from WM_APP and wParam, as in "by value 0 1".
    g_handled.push_back(e->GetErrorText().str() + " " + std::to_string(msg->message - WM_APP) + " " +
                        std::to_string(msg->wParam));
    // Becomes the result of the SendMessage call whose procedure threw.
    return 42;
}

} // namespace

TEST_F(Wnd, AnExceptionLeavingAWindowProcedureGoesToTheHandlerOrOnToTheCaller)
{
    CThrowingWnd w;
    ASSERT_TRUE(w.CreateMessageWindow("thrower"));
    // With no handler installed, the exception travels through SendMessage to the sender.
    EXPECT_THROW(w.SendMessage(WM_APP, 1, 0), COleException);

    g_handled.clear();
    const AfxWndProcExceptionHandler previous = AfxSetWndProcExceptionHandler(&RecordException);
    EXPECT_EQ(w.SendMessage(WM_APP, 1, 0), 42);
    EXPECT_EQ(w.SendMessage(WM_APP, 2, 0), 42);
    EXPECT_EQ(w.SendMessage(WM_APP, 3, 0), 0) << "a message that throws nothing is answered as usual";
    EXPECT_EQ(g_handled, (std::vector<std::string>{"by value 0 1", "by pointer 0 2"}));
    // The setter returns the handler it replaces, so this both restores the old one and shows that
    // ours was active.
    EXPECT_EQ(AfxSetWndProcExceptionHandler(previous), &RecordException);
    w.DestroyWindow();
}
