/*
 * Checks windows, message queues, sends between threads, timers, quit requests and messages that
 * own a payload. A test creates windows whose procedure records each message in a TestWindow and
 * then lets an optional handler answer it. Messages are delivered by PumpUntilIdle on the test's
 * thread or by a PumpThread on another, after which the records are compared. The fixture replaces
 * the timer clock, so timers come due through Advance and not through waiting. A TestWindow is
 * reached through a raw pointer in the window's user data, so it has to outlive the messages sent
 * to that window.
 */
#include "platform/core/Messages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <latch>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/core/Thread.h"
#include "platform/core/WndLayer.h"

namespace {

// Atomic because other threads may read the clock while a test moves it. It is not reset between
// tests, so they rely on differences and not on absolute times.
std::atomic<ULONGLONG> g_now{1'000'000};
ULONGLONG TestClock()
{
    return g_now.load();
}

struct Seen {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD thread;
};

// A window whose procedure records every message and may answer some through `handler`.
struct TestWindow {
    // Guards seen, which the window's thread appends to while a test may be reading it from
    // another thread.
    mutable std::mutex mu;
    std::vector<Seen> seen;
    // Returning nullopt passes the message on to DefWindowProc. The mutex does not cover this
    // member, so set it before the window's thread can handle a message, on that thread itself, or
    // while that thread is parked.
    std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)> handler;
    // Filled in during WM_NCCREATE, before CreateWindowEx returns. It therefore holds the handle
    // even when creation is refused and the caller gets null.
    HWND hwnd = nullptr;

    // Returns a copy made under the lock, so callers can loop over it while more messages arrive.
    std::vector<Seen> Messages() const
    {
        std::lock_guard lk(mu);
        return seen;
    }
    std::vector<UINT> Numbers() const
    {
        std::vector<UINT> out;
        for (const auto& s : Messages())
            out.push_back(s.message);
        return out;
    }
    size_t CountOf(UINT message) const
    {
        size_t n = 0;
        for (const auto& s : Messages())
            n += s.message == message;
        return n;
    }
};

// Finds the TestWindow in the user data. That is still zero when WM_NCCREATE comes, so the pointer
// is taken from lpCreateParams and stored for later messages. Without a TestWindow the message
// simply gets its default handling.
LRESULT CALLBACK TestProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    auto* tw = reinterpret_cast<TestWindow*>(GetWindowLongPtr(h, GWLP_USERDATA));
    if (!tw && m == WM_NCCREATE) {
        tw = static_cast<TestWindow*>(reinterpret_cast<CREATESTRUCT*>(l)->lpCreateParams);
        SetWindowLongPtr(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(tw));
        tw->hwnd = h;
    }
    if (tw) {
        {
            // The lock ends before the handler is called. A handler may send messages that come
            // back into this procedure on the same thread, and locking a std::mutex twice would
            // deadlock.
            std::lock_guard lk(tw->mu);
            tw->seen.push_back({m, w, l, QxCurrentThreadId()});
        }
        if (tw->handler)
            if (auto r = tw->handler(h, m, w, l)) return *r;
    }
    return DefWindowProc(h, m, w, l);
}

// The function-local static registers the class once, even when several threads create their first
// window together.
const char* TestClass()
{
    static const char* name = [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = &TestProc;
        wc.lpszClassName = "QxTestWindow";
        EXPECT_NE(RegisterClass(&wc), 0);
        return "QxTestWindow";
    }();
    return name;
}

// Passes the TestWindow as the creation parameter that TestProc picks up. The caption has 4
// characters, which a later test counts on. The result is null when the handler refuses creation.
HWND MakeWindow(TestWindow& tw, HWND parent = HWND_MESSAGE)
{
    return CreateWindowEx(0, TestClass(), "test", 0, 0, 0, 0, 0, parent, nullptr, nullptr, &tw);
}

// A thread that runs `setup`, then a message loop until WM_QUIT.
class PumpThread {
public:
    // Returns once setup has run on the new thread. The future makes what setup wrote, such as
    // window handles, visible to the caller without further locking.
    explicit PumpThread(std::function<void()> setup = {})
    {
        std::promise<DWORD> ready;
        auto id = ready.get_future();
        m_thread = std::thread([setup = std::move(setup), ready = std::move(ready)]() mutable {
            MSG m;
            // Peeking makes sure the thread has a message queue before its id is given out, so
            // that a later PostThreadMessage has somewhere to go.
            PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);
            if (setup) setup();
            ready.set_value(QxCurrentThreadId());
            while (GetMessage(&m, nullptr, 0, 0) > 0) {
                TranslateMessage(&m);
                DispatchMessage(&m);
            }
        });
        m_id = id.get();
    }
    ~PumpThread() { Stop(); }
    // Can be called twice: after the first join the thread is no longer joinable, so the
    // destructor does nothing. WM_QUIT takes effect after the messages already posted, so the
    // records are complete when join returns.
    void Stop()
    {
        if (!m_thread.joinable()) return;
        PostThreadMessage(m_id, WM_QUIT, 0, 0);
        m_thread.join();
    }
    DWORD Id() const { return m_id; }

private:
    std::thread m_thread;
    DWORD m_id = 0;
};

// Leaves the calling thread's queue empty, the quit request included.
void Drain()
{
    MSG m;
    // Messages are dispatched and not just thrown away, which also ends the life of a payload
    // attached to one of them.
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
        if (m.message != WM_QUIT) DispatchMessage(&m);
}

// Drains before and after each test, because tests share one thread and a leftover message or quit
// request would turn up in the next. The real clock comes back after the final drain.
class Messages : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previousClock = QxSetTimerClockForTesting(&TestClock);
        Drain();
    }
    void TearDown() override
    {
        Drain();
        QxSetTimerClockForTesting(m_previousClock);
    }
    static void Advance(ULONGLONG ms) { g_now += ms; }

    QxTimerClock m_previousClock = nullptr;
};

TEST_F(Messages, EightThreadsPostingToThreeWindowsDeliverEveryMessageOnceInOrderPerSender)
{
    constexpr int kSenders = 8;
    constexpr int kPerSender = 300;
    // Declared before the owner thread and thus destroyed after it has stopped, so its window
    // procedure does not record into a dead object.
    TestWindow windows[3];
    HWND hwnds[3] = {};
    PumpThread owner([&] {
        for (int i = 0; i < 3; ++i)
            hwnds[i] = MakeWindow(windows[i]);
    });
    for (HWND h : hwnds)
        ASSERT_TRUE(IsWindow(h));

    std::latch start(kSenders);
    std::vector<std::thread> senders;
    for (int s = 0; s < kSenders; ++s)
        senders.emplace_back([&, s] {
            // The latch holds all senders until the last has started, so that their posts really
            // overlap.
            start.arrive_and_wait();
            for (int k = 0; k < kPerSender; ++k)
                EXPECT_TRUE(PostMessage(hwnds[(s + k) % 3], WM_APP + 1, static_cast<WPARAM>(s), k));
        });
    for (auto& t : senders)
        t.join();
    owner.Stop(); // its WM_QUIT comes after every message above

    std::map<WPARAM, std::vector<LPARAM>> all;
    for (int i = 0; i < 3; ++i) {
        std::map<WPARAM, LPARAM> last;
        // Order is promised per sender, not between senders. For sender 0 this window holds every
        // third number, such as 0, 3, 6 for window 0, so the numbers must rise but need not be
        // adjacent.
        for (const auto& m : windows[i].Messages()) {
            if (m.message != WM_APP + 1) continue;
            EXPECT_EQ(m.thread, owner.Id());
            EXPECT_EQ((static_cast<int>(m.wParam) + m.lParam) % 3, i) << "delivered to the wrong window";
            if (last.count(m.wParam)) {
                EXPECT_GT(m.lParam, last[m.wParam]) << "out of order from one sender";
            }
            last[m.wParam] = m.lParam;
            all[m.wParam].push_back(m.lParam);
        }
    }
    ASSERT_EQ(all.size(), static_cast<size_t>(kSenders));
    for (auto& [sender, seqs] : all) {
        // Joining the lists of three windows mixes the sequence, for example 0, 3, 6 and so on
        // before 1, 4, 7. Once sorted, it must equal 0 to 299 exactly, which rules out both losses
        // and duplicates.
        std::sort(seqs.begin(), seqs.end());
        ASSERT_EQ(seqs.size(), static_cast<size_t>(kPerSender)) << "sender " << sender;
        for (int k = 0; k < kPerSender; ++k)
            EXPECT_EQ(seqs[k], k);
    }
}

TEST_F(Messages, CrossThreadSendAnswersWhileTheTargetSendsBackToTheWaitingSender)
{
    TestWindow mine;
    const HWND hMine = MakeWindow(mine);
    mine.handler = [](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_APP + 2) return static_cast<LRESULT>(w * 2);
        return std::nullopt;
    };
    TestWindow theirs;
    // The start value -1 differs from both TRUE and FALSE, so a handler that did not run is
    // noticed.
    std::atomic<int> inSendSeen{-1};
    theirs.handler = [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_APP + 1) return std::nullopt;
        inSendSeen = InSendMessage();
        // The first sender is still blocked in its own SendMessage and must serve this one while
        // it waits, or both threads would stand still.
        return SendMessage(hMine, WM_APP + 2, w + 2, 0) + 1;
    };
    HWND hTheirs = nullptr;
    PumpThread other([&] { hTheirs = MakeWindow(theirs); });

    // 20 arrives at the other thread, which sends back 22; this thread doubles it to 44 and the
    // other adds 1, giving 45.
    EXPECT_EQ(SendMessage(hTheirs, WM_APP + 1, 20, 0), 45);
    EXPECT_EQ(inSendSeen.load(), TRUE);
    const auto back = mine.Messages().back();
    EXPECT_EQ(back.message, static_cast<UINT>(WM_APP + 2));
    EXPECT_EQ(back.thread, QxCurrentThreadId()) << "a sent message runs on the window's own thread";

    // On its own thread a send is a direct call, not a sent message.
    mine.handler = [](HWND, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> { return InSendMessage() + 100; };
    // InSendMessage gives 0 here, so the answer is 100; a queued send would have made it 101.
    EXPECT_EQ(SendMessage(hMine, WM_APP + 3, 0, 0), 100);
    other.Stop();
    DestroyWindow(hMine);
}

TEST_F(Messages, TwoThreadsSendingToEachOtherAtOnceBothGetAnswers)
{
    TestWindow a, b;
    a.handler = [](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_APP) return static_cast<LRESULT>(w + 1000);
        return std::nullopt;
    };
    b.handler = a.handler;
    std::latch both(2);
    HWND hb = nullptr;
    std::promise<HWND> made;
    std::promise<void> go;
    // go is set after window a exists, so the other thread cannot read a.hwnd too early. The latch
    // then starts both loops together.
    auto goFuture = go.get_future().share();
    LRESULT fromB = 0;
    std::thread other([&] {
        hb = MakeWindow(b);
        made.set_value(hb);
        goFuture.wait();
        both.arrive_and_wait();
        for (int i = 0; i < 50; ++i)
            fromB += SendMessage(a.hwnd, WM_APP, 1, 0);
        // Having finished its own sends, a thread must go on serving until it has received all 50
        // from the other side. If it stopped earlier, the other would wait for an answer from a
        // thread that no longer gives any.
        EXPECT_TRUE(WaitServingSentMessages([&] { return b.CountOf(WM_APP) == 50; }, 1, INFINITE));
        DestroyWindow(hb);
    });
    const HWND ha = MakeWindow(a);
    made.get_future().wait();
    go.set_value();
    both.arrive_and_wait();
    LRESULT fromA = 0;
    for (int i = 0; i < 50; ++i)
        fromA += SendMessage(hb, WM_APP, 2, 0);
    // The other thread may still be sending to us: keep serving until it is done.
    EXPECT_TRUE(WaitServingSentMessages([&] { return a.CountOf(WM_APP) == 50; }, 1, INFINITE));
    other.join();
    // The handlers add 1000 to wParam: 50 sends of 2 give 50 times 1002, and 50 sends of 1 give 50
    // times 1001.
    EXPECT_EQ(fromA, 50 * 1002);
    EXPECT_EQ(fromB, 50 * 1001);
    DestroyWindow(ha);
}

TEST_F(Messages, PostToDestroyedWindowFailsAndItsQueuedMessagesAndTimersNeverRun)
{
    TestWindow tw;
    const HWND h = MakeWindow(tw);
    tw.handler = [](HWND self, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // Posts while the window is being destroyed, to show that such a late message is dropped
        // along with those queued before.
        if (m == WM_DESTROY) PostMessage(self, WM_APP + 9, 0, 0);
        return std::nullopt;
    };
    ASSERT_TRUE(PostMessage(h, WM_APP + 1, 0, 0));
    ASSERT_TRUE(PostMessage(h, WM_APP + 2, 0, 0));
    ASSERT_NE(SetTimer(h, 4, 100, nullptr), 0u);
    ASSERT_TRUE(QxSetPaintPending(h, TRUE));
    ASSERT_TRUE(DestroyWindow(h));

    EXPECT_FALSE(IsWindow(h));
    // Cleared first so that an error code left by an earlier call cannot satisfy the check. Other
    // tests here do the same.
    SetLastError(0);
    EXPECT_FALSE(PostMessage(h, WM_APP + 3, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_EQ(SendMessage(h, WM_APP + 4, 0, 0), 0);
    EXPECT_EQ(GetWindowThreadProcessId(h, nullptr), 0u);
    // Well past the 100 ms of the timer: had it survived the window, it would come due now.
    Advance(1000);
    EXPECT_EQ(PumpUntilIdle(), 0);
    // Just creation and destruction were seen: no posted message, timer or paint request got
    // through.
    EXPECT_EQ(tw.Numbers(), (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}));

    // The next window may take the same slot; the old handle still names nothing.
    TestWindow next;
    // The new handle must differ from the old one even if its place is reused, or a stale handle
    // would reach a window it was not meant for.
    const HWND h2 = MakeWindow(next);
    EXPECT_NE(h2, h);
    EXPECT_FALSE(PostMessage(h, WM_APP + 5, 0, 0));
    PumpUntilIdle();
    EXPECT_EQ(next.CountOf(WM_APP + 5), 0u);
    DestroyWindow(h2);
}

TEST_F(Messages, WindowsOfAThreadThatEndedAreStale)
{
    TestWindow tw;
    HWND h = nullptr;
    // The thread ends without calling DestroyWindow. Its end alone invalidates the handle, which
    // is read after join and so without a race.
    std::thread([&] { h = MakeWindow(tw); }).join();
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(PostMessage(h, WM_APP, 0, 0));
    EXPECT_EQ(SendMessage(h, WM_APP, 0, 0), 0);
}

TEST_F(Messages, DestroyWindowOrderAndOwnership)
{
    TestWindow parent, child;
    const HWND hp = MakeWindow(parent);
    const HWND hc = MakeWindow(child, hp);
    EXPECT_EQ(GetParent(hc), hp);
    EXPECT_EQ(GetParent(hp), nullptr) << "message-only windows have no parent";
    // Both handlers write to one list, because the separate records of two windows cannot show the
    // order between them.
    std::vector<std::pair<char, UINT>> order;
    parent.handler = [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_DESTROY || m == WM_NCDESTROY) order.emplace_back('p', m);
        return std::nullopt;
    };
    child.handler = [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_DESTROY || m == WM_NCDESTROY) order.emplace_back('c', m);
        return std::nullopt;
    };

    BOOL fromOther = TRUE;
    DWORD errorOther = 0;
    // A window can be destroyed only by the thread that created it. The error code is kept per
    // thread, so it has to be read here and not after the join.
    std::thread([&] {
        fromOther = DestroyWindow(hp);
        errorOther = GetLastError();
    }).join();
    EXPECT_FALSE(fromOther);
    EXPECT_EQ(errorOther, static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(IsWindow(hp));

    // The default handling of WM_CLOSE destroys the window.
    SendMessage(hp, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(hp));
    EXPECT_FALSE(IsWindow(hc));
    // The parent hears WM_DESTROY first and WM_NCDESTROY last; in between the child goes through
    // both, while its parent still exists.
    const std::vector<std::pair<char, UINT>> expected{
        {'p', WM_DESTROY}, {'c', WM_DESTROY}, {'c', WM_NCDESTROY}, {'p', WM_NCDESTROY}};
    EXPECT_EQ(order, expected);
}

TEST_F(Messages, CreationMessagesAndRefusals)
{
    TestWindow ok;
    const HWND h = MakeWindow(ok);
    ASSERT_TRUE(IsWindow(h));
    EXPECT_EQ(ok.Numbers(), (std::vector<UINT>{WM_NCCREATE, WM_CREATE}));
    char text[16];
    EXPECT_EQ(GetWindowText(h, text, sizeof text), 4);
    EXPECT_STREQ(text, "test");
    EXPECT_TRUE(SetWindowText(h, "a longer caption"));
    EXPECT_EQ(GetWindowTextLength(h), 16);
    // A buffer of 5 leaves room for 4 characters and the terminator, and the return value counts
    // the characters alone.
    EXPECT_EQ(GetWindowText(h, text, 5), 4) << "truncated to the buffer";
    EXPECT_STREQ(text, "a lo");
    DWORD pid = 0;
    EXPECT_EQ(GetWindowThreadProcessId(h, &pid), QxCurrentThreadId());
    EXPECT_NE(pid, 0u);
    DestroyWindow(h);

    // Refusing WM_NCCREATE with FALSE is followed by WM_NCDESTROY alone. Refusing WM_CREATE with
    // -1 comes a step later, so WM_DESTROY is sent as well.
    struct Case {
        UINT refuse;
        LRESULT answer;
        std::vector<UINT> expected;
    } cases[] = {
        {WM_NCCREATE, FALSE, {WM_NCCREATE, WM_NCDESTROY}},
        {WM_CREATE, -1, {WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}},
    };
    for (const auto& c : cases) {
        TestWindow tw;
        tw.handler = [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (m == c.refuse) return c.answer;
            return std::nullopt;
        };
        EXPECT_EQ(MakeWindow(tw), nullptr);
        // MakeWindow returned null, so the handle noted during WM_NCCREATE is used to show that no
        // half-made window stays behind.
        EXPECT_FALSE(IsWindow(tw.hwnd));
        EXPECT_EQ(tw.Numbers(), c.expected);
    }

    SetLastError(0);
    EXPECT_EQ(CreateWindowEx(0, "NoSuchClass", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
}

// The answer 77 marks that this procedure handled the message; TestProc and the default give 0 in
// its place.
LRESULT CALLBACK OtherProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_APP) return 77;
    return DefWindowProc(h, m, w, l);
}

TEST_F(Messages, ClassesAreRegisteredOncePerNameAndWindowDataIsKept)
{
    WNDCLASSEX wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &OtherProc;
    // Room for two values, at offsets 0 and sizeof(LONG_PTR). Offset 2 * sizeof(LONG_PTR) is the
    // first one outside and must fail.
    wc.cbWndExtra = 2 * sizeof(LONG_PTR);
    wc.lpszClassName = "QxExtraWindow";
    const ATOM atom = RegisterClassEx(&wc);
    ASSERT_NE(atom, 0);
    // Same name in another case with another procedure. Names are matched without regard to case,
    // so the call returns the existing atom and the first procedure and spelling remain.
    WNDCLASSEX again = wc;
    again.lpfnWndProc = &TestProc;
    again.lpszClassName = "QXEXTRAWINDOW";
    EXPECT_EQ(RegisterClassEx(&again), atom);
    WNDCLASSEX info{};
    ASSERT_TRUE(GetClassInfoEx(nullptr, "qxextrawindow", &info));
    EXPECT_EQ(info.lpfnWndProc, &OtherProc) << "a second registration changes nothing";
    EXPECT_STREQ(info.lpszClassName, "QxExtraWindow");

    const HWND h =
        CreateWindowEx(0, "QxExtraWindow", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_TRUE(IsWindow(h));
    EXPECT_EQ(SendMessage(h, WM_APP, 0, 0), 77);
    char name[32];
    EXPECT_EQ(GetClassName(h, name, sizeof name), 13);
    EXPECT_STREQ(name, "QxExtraWindow");
    EXPECT_FALSE(UnregisterClass("QxExtraWindow", nullptr)) << "a class with windows stays";

    // SetWindowLongPtr returns the previous value, which is 0 for fresh user data and for the
    // untouched extra bytes.
    EXPECT_EQ(SetWindowLongPtr(h, GWLP_USERDATA, 1234), 0);
    EXPECT_EQ(GetWindowLongPtr(h, GWLP_USERDATA), 1234);
    EXPECT_EQ(SetWindowLongPtr(h, sizeof(LONG_PTR), -5), 0);
    EXPECT_EQ(GetWindowLongPtr(h, sizeof(LONG_PTR)), -5);
    // Zero is also a legal stored value, so only the error code tells a bad index from an empty
    // slot.
    SetLastError(0);
    EXPECT_EQ(GetWindowLongPtr(h, 2 * sizeof(LONG_PTR)), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));

    // Replacing the procedure routes the window's messages to the new one.
    SetWindowLongPtr(h, GWLP_USERDATA, 0);
    // The user data had to be cleared beforehand: TestProc takes a non-zero value for a TestWindow
    // pointer and would follow 1234. With zero and no WM_NCCREATE to come, it falls through to the
    // default, hence 0 instead of 77 below.
    const auto old = SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TestProc));
    EXPECT_EQ(old, reinterpret_cast<LONG_PTR>(&OtherProc));
    EXPECT_EQ(SendMessage(h, WM_APP, 0, 0), 0);
    DestroyWindow(h);
    SetLastError(0);
    EXPECT_EQ(GetWindowLongPtr(h, GWLP_USERDATA), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    // Succeeds now that the class's last window is gone.
    EXPECT_TRUE(UnregisterClass("QxExtraWindow", nullptr));
}

TEST_F(Messages, SetTimerWithTheSameIdReplacesTheTimer)
{
    TestWindow tw;
    const HWND h = MakeWindow(tw);
    EXPECT_EQ(SetTimer(h, 7, 100, nullptr), 7u);
    // Counting from the first SetTimer, the replacement at 50 is due at 1050. At 150 the old due
    // time of 100 has passed and nothing may fire.
    Advance(50);
    EXPECT_EQ(SetTimer(h, 7, 1000, nullptr), 7u);
    Advance(100); // past the first due time
    EXPECT_EQ(PumpUntilIdle(), 0);
    Advance(900); // 1000 after the replacement
    EXPECT_EQ(PumpUntilIdle(), 1);
    EXPECT_EQ(tw.CountOf(WM_TIMER), 1u);
    EXPECT_EQ(tw.Messages().back().wParam, 7u);
    // Overdue periods fold into one message; the next period starts when it is taken.
    Advance(5000);
    EXPECT_EQ(PumpUntilIdle(), 1);
    // The overdue message was taken at 6050, so the next is due at 7050: nothing at 7049, one at
    // 7050. Had the periods kept their old rhythm from 1050, one would have been due at 7050 as
    // well, but the five missed ones do not follow separately.
    Advance(999);
    EXPECT_EQ(PumpUntilIdle(), 0);
    Advance(1);
    EXPECT_EQ(PumpUntilIdle(), 1);
    KillTimer(h, 7);
    DestroyWindow(h);
}

// A timer procedure is a plain function without a context argument, so it records into a global
// that each test clears before use.
std::vector<UINT_PTR> g_timerProcIds;
void CALLBACK RecordTimer(HWND, UINT message, UINT_PTR id, DWORD)
{
    EXPECT_EQ(message, static_cast<UINT>(WM_TIMER));
    g_timerProcIds.push_back(id);
}

TEST_F(Messages, ThreadTimersGetFreshIdsAndCallTheirProcedure)
{
    g_timerProcIds.clear();
    const UINT_PTR a = SetTimer(nullptr, 0, 10, &RecordTimer);
    const UINT_PTR b = SetTimer(nullptr, 0, 10, &RecordTimer);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b);
    // Replacing the timer also restarts it, so a is now due at 20 while b stays due at 10 and
    // again at 20.
    EXPECT_EQ(SetTimer(nullptr, a, 20, &RecordTimer), a) << "an id in use is replaced";
    Advance(10);
    EXPECT_EQ(PumpUntilIdle(), 1);
    EXPECT_EQ(g_timerProcIds, (std::vector<UINT_PTR>{b}));
    Advance(10);
    PumpUntilIdle();
    // b fired alone at 10; at 20 both are due, and a comes before b.
    EXPECT_EQ(g_timerProcIds, (std::vector<UINT_PTR>{b, a, b}));
    EXPECT_TRUE(KillTimer(nullptr, a));
    EXPECT_TRUE(KillTimer(nullptr, b));
    EXPECT_FALSE(KillTimer(nullptr, b));

    // A WM_TIMER whose lParam names no live timer procedure calls nothing.
    PostMessage(nullptr, WM_TIMER, a, reinterpret_cast<LPARAM>(&RecordTimer));
    // Both messages are dispatched and counted, yet no procedure runs: a has been killed, and
    // 0x1234 belongs to no timer. Calling an address straight from lParam would crash here.
    PostMessage(nullptr, WM_TIMER, 1, 0x1234);
    EXPECT_EQ(PumpUntilIdle(), 2);
    EXPECT_EQ(g_timerProcIds.size(), 3u);
}

TEST_F(Messages, KillTimerDropsAPendingTimerMessage)
{
    TestWindow tw;
    const HWND h = MakeWindow(tw);
    SetTimer(h, 1, 100, nullptr);
    SetTimer(h, 2, 100, nullptr);
    Advance(100);
    MSG m;
    // Peeking without removing shows that a timer message is due, so the kills below come after
    // the timers have expired and not before.
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_TIMER));
    EXPECT_TRUE(KillTimer(h, 1));
    EXPECT_TRUE(KillTimer(h, 2));
    EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(PumpUntilIdle(), 0);
    EXPECT_EQ(tw.CountOf(WM_TIMER), 0u);

    // Taken but not yet dispatched: a timer procedure killed in between is not called.
    g_timerProcIds.clear();
    SetTimer(h, 3, 10, &RecordTimer);
    Advance(10);
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    KillTimer(h, 3);
    // The message names a procedure whose timer is gone. It is neither called nor replaced by
    // delivery to the window.
    DispatchMessage(&m);
    EXPECT_TRUE(g_timerProcIds.empty());
    EXPECT_EQ(tw.CountOf(WM_TIMER), 0u);
    DestroyWindow(h);
}

TEST_F(Messages, TimerAndPaintWaitUntilNoPostedMessageIsLeft)
{
    TestWindow tw;
    const HWND h = MakeWindow(tw);
    tw.handler = [&](HWND self, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // A message posted while the first is handled still comes before the timer.
        if (m == WM_APP + 1) PostMessage(self, WM_APP + 3, 0, 0);
        return std::nullopt;
    };
    SetTimer(h, 5, 10, nullptr);
    Advance(10);
    QxSetPaintPending(h, TRUE);
    PostMessage(h, WM_APP + 1, 0, 0);
    PostMessage(h, WM_APP + 2, 0, 0);
    // Three posted messages, one paint and one timer. WM_APP + 3 is posted while the first is
    // being handled, so it queues behind WM_APP + 2 but still precedes paint, and paint precedes
    // the timer.
    EXPECT_EQ(PumpUntilIdle(), 5);
    const std::vector<UINT> expected{WM_NCCREATE, WM_CREATE, WM_APP + 1, WM_APP + 2,
                                     WM_APP + 3,  WM_PAINT,  WM_TIMER};
    EXPECT_EQ(tw.Numbers(), expected);
    KillTimer(h, 5);
    DestroyWindow(h);
}

TEST_F(Messages, QuitEndsGetMessageAfterThePostedMessages)
{
    TestWindow tw;
    const HWND h = MakeWindow(tw);
    PostMessage(h, WM_APP, 0, 0);
    // The quit request is not a place in the queue: the message posted after it is still delivered
    // first, and PumpUntilIdle counts 2 without taking the request.
    PostQuitMessage(3);
    PostMessage(h, WM_APP + 1, 0, 0);
    EXPECT_EQ(PumpUntilIdle(), 2) << "the quit request stays for the loop";
    MSG m;
    EXPECT_EQ(GetMessage(&m, nullptr, 0, 0), 0);
    EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(m.wParam, 3u);
    EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE)) << "taken once";

    // A quit request is taken even through a filter that excludes it.
    PostQuitMessage(4);
    EXPECT_TRUE(PeekMessage(&m, h, WM_APP, WM_APP, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));

    DestroyWindow(h);
    // -1 reports an error, here a destroyed window and then a null MSG pointer. It is not 0, so a
    // loop that tests for non-zero would keep running.
    EXPECT_EQ(GetMessage(&m, h, 0, 0), -1);
    EXPECT_EQ(GetMessage(nullptr, nullptr, 0, 0), -1);
}

TEST_F(Messages, PeekMessageFilters)
{
    TestWindow t1, t2;
    const HWND h1 = MakeWindow(t1), h2 = MakeWindow(t2);
    // A filter of -1 selects messages that were posted to the thread and have no window.
    const HWND threadOnly = reinterpret_cast<HWND>(static_cast<intptr_t>(-1));
    struct Case {
        const char* name;
        HWND filter;
        UINT min, max;
        HWND expectHwnd;
        UINT expectMessage;
    } cases[] = {
        {"everything", nullptr, 0, 0, h1, WM_USER + 10},
        {"one window", h2, 0, 0, h2, WM_USER + 1},
        {"thread messages", threadOnly, 0, 0, nullptr, WM_APP},
        {"range", nullptr, WM_USER, WM_USER + 5, h2, WM_USER + 1},
        {"window and range", h1, WM_USER + 2, WM_USER + 3, h1, WM_USER + 2},
    };
    // Each row starts from an empty queue with the same four messages and expects the earliest
    // match in posting order. A range of 0 to 0 means no limit.
    for (const auto& c : cases) {
        Drain();
        PostMessage(h1, WM_USER + 10, 0, 0);
        PostMessage(h2, WM_USER + 1, 0, 0);
        PostMessage(nullptr, WM_APP, 0, 0);
        PostMessage(h1, WM_USER + 2, 0, 0);
        MSG m;
        ASSERT_TRUE(PeekMessage(&m, c.filter, c.min, c.max, PM_NOREMOVE)) << c.name;
        EXPECT_EQ(m.hwnd, c.expectHwnd) << c.name;
        EXPECT_EQ(m.message, c.expectMessage) << c.name;
        ASSERT_TRUE(PeekMessage(&m, c.filter, c.min, c.max, PM_REMOVE)) << c.name;
        EXPECT_EQ(m.message, c.expectMessage) << c.name << ": PM_NOREMOVE left it in place";
        MSG again;
        // Another message may match the same filter: in the range row, WM_USER + 2 for h1 is still
        // there. So the check is not that nothing is left, but that what is left is a different
        // message.
        const BOOL more = PeekMessage(&again, c.filter, c.min, c.max, PM_NOREMOVE);
        EXPECT_FALSE(more && again.hwnd == m.hwnd && again.message == m.message) << c.name << ": removed";
    }
    MSG m;
    EXPECT_FALSE(PeekMessage(&m, h2, WM_TIMER, WM_TIMER, PM_REMOVE));
    DestroyWindow(h1);
    DestroyWindow(h2);
}

TEST_F(Messages, ThreadMessagesReachTheirThread)
{
    std::promise<MSG> got;
    std::promise<DWORD> id;
    std::thread worker([&] {
        MSG m;
        // Creates the queue before the id is published; otherwise the post from the other thread
        // could come too early and fail.
        PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);
        EXPECT_EQ(QxCurrentThreadId(), GetCurrentThreadId());
        id.set_value(GetCurrentThreadId()); // the id other code hands to PostThreadMessage
        if (GetMessage(&m, nullptr, 0, 0) > 0) got.set_value(m);
    });
    const DWORD tid = id.get_future().get();
    ASSERT_TRUE(PostThreadMessage(tid, WM_APP + 7, 11, 22));
    const MSG m = got.get_future().get();
    // After the join the thread has ended for certain, which the refused post below depends on.
    worker.join();
    EXPECT_EQ(m.hwnd, nullptr);
    EXPECT_EQ(m.message, static_cast<UINT>(WM_APP + 7));
    EXPECT_EQ(m.wParam, 11u);
    EXPECT_EQ(m.lParam, 22);
    SetLastError(0);
    EXPECT_FALSE(PostThreadMessage(tid, WM_APP, 0, 0)) << "the thread has ended";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
}

TEST_F(Messages, SendMessageTimeoutToAThreadThatDoesNotAnswer)
{
    TestWindow tw;
    HWND h = nullptr;
    std::promise<void> made, release;
    std::thread blocked([&] {
        h = MakeWindow(tw);
        made.set_value();
        // Parks the thread without serving its messages, so a send to its window cannot be
        // answered until release is set.
        release.get_future().wait();
        while (tw.CountOf(WM_APP + 2) == 0)
            if (PumpUntilIdle() == 0) WaitMessage();
    });
    made.get_future().wait();

    // A value that no handler returns, so an untouched result can be recognised.
    DWORD_PTR result = 99;
    SetLastError(0);
    EXPECT_EQ(SendMessageTimeout(h, WM_APP + 1, 0, 0, SMTO_NORMAL, 1, &result), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
    EXPECT_EQ(result, 99u) << "no result on a time-out";

    // Not looking at its queue for longer than the threshold makes the thread hung: the message is
    // refused at once rather than queued.
    Advance(QX_HUNG_THRESHOLD_MS + 1);
    // The clock that Advance moves also decides whether a thread is hung, so no real waiting is
    // needed. A limit of 60 seconds shows that the refusal comes at once.
    EXPECT_EQ(SendMessageTimeout(h, WM_APP + 3, 0, 0, SMTO_ABORTIFHUNG, 60'000, &result), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));

    // Can be set from here because the window's thread is still parked; release then makes the
    // change visible to it.
    tw.handler = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_APP + 2) return 5;
        return std::nullopt;
    };
    release.set_value();
    EXPECT_NE(SendMessageTimeout(h, WM_APP + 2, 0, 0, SMTO_BLOCK, INFINITE, &result), 0);
    EXPECT_EQ(result, 5u);
    blocked.join();
    EXPECT_EQ(tw.CountOf(WM_APP + 1), 1u) << "a timed-out message is still delivered";
    EXPECT_EQ(tw.CountOf(WM_APP + 3), 0u) << "a refused message is not";

    SetLastError(0);
    // The window's thread has ended, so the failure is now an invalid handle and not a time-out.
    EXPECT_EQ(SendMessageTimeout(h, WM_APP, 0, 0, SMTO_NORMAL, 10, &result), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(Messages, WaitServingSentMessagesKeepsAnsweringSends)
{
    TestWindow mine;
    const HWND h = MakeWindow(mine);
    mine.handler = [](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_APP) return static_cast<LRESULT>(w + 1);
        return std::nullopt;
    };
    std::atomic<bool> done{false};
    LRESULT answer = 0;
    std::thread worker([&] {
        answer = SendMessage(h, WM_APP, 41, 0);
        done = true;
    });
    // The worker sets done after its send has returned, so the predicate can turn true only if
    // this wait answered the message. The same call with 0 for INFINITE gives up when the
    // predicate is false.
    EXPECT_TRUE(WaitServingSentMessages([&] { return done.load(); }, 1, INFINITE));
    worker.join();
    EXPECT_EQ(answer, 42);
    EXPECT_FALSE(WaitServingSentMessages([] { return false; }, 1, 0));
    DestroyWindow(h);
}

TEST_F(Messages, ReplyMessageReleasesTheSenderEarly)
{
    TestWindow theirs;
    std::atomic<bool> replied{false};
    std::promise<void> senderBack;
    auto senderBackFuture = senderBack.get_future().share();
    theirs.handler = [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_APP) return std::nullopt;
        replied = ReplyMessage(8);
        // The sender's call must return before this future is set. Had ReplyMessage not released
        // it, both threads would wait for one another forever.
        senderBackFuture.wait(); // the sender has its answer while this handler still runs
        return 9;
    };
    HWND h = nullptr;
    PumpThread other([&] { h = MakeWindow(theirs); });
    // The early reply of 8 is the result; the 9 returned by the handler comes too late to count.
    EXPECT_EQ(SendMessage(h, WM_APP, 0, 0), 8);
    senderBack.set_value();
    other.Stop();
    EXPECT_TRUE(replied.load());
    EXPECT_FALSE(ReplyMessage(1)) << "not inside a sent message";
}

TEST_F(Messages, RegisteredMessagesAreOnePerName)
{
    const UINT a = RegisterWindowMessage("QxTest.Registered.A");
    const UINT b = RegisterWindowMessage("QxTest.Registered.B");
    EXPECT_GE(a, 0xC000u);
    EXPECT_LE(a, 0xFFFFu);
    EXPECT_NE(a, b);
    // Names are matched without regard to case, so this spelling gives the number of the first
    // registration.
    EXPECT_EQ(RegisterWindowMessage("qxtest.registered.a"), a);
    EXPECT_EQ(RegisterWindowMessage(""), 0u);
}

} // namespace

// A text payload that counts its deletions.
class CountedText : public QxTextPayload {
public:
    // Holds a reference to the counter, which must therefore outlive the payload, including one
    // still waiting in a queue.
    CountedText(std::string text, std::atomic<int>& deleted)
        : QxTextPayload(std::move(text)), m_deleted(deleted)
    {}
    ~CountedText() override { ++m_deleted; }

private:
    std::atomic<int>& m_deleted;
};

TEST_F(Messages, PayloadLivesUntilItsMessageIsDispatchedAndIsDeletedWhenDropped)
{
    std::atomic<int> deleted{0};
    TestWindow tw;
    std::string textSeen;
    int deletedDuringHandling = -1;
    tw.handler = [&](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        if (m != WM_APP + 1) return std::nullopt;
        textSeen = reinterpret_cast<const char*>(l);
        // Read while the handler runs: 0 here and 1 after the pump show that the payload is
        // deleted between the handler's return and the end of dispatching.
        deletedDuringHandling = deleted;
        return 0;
    };
    const HWND h = MakeWindow(tw);

    ASSERT_TRUE(
        QxPostMessageWithPayload(h, WM_APP + 1, 0, std::make_unique<CountedText>("lost line", deleted)));
    EXPECT_EQ(deleted, 0);
    PumpUntilIdle();
    EXPECT_EQ(textSeen, "lost line");
    EXPECT_EQ(deletedDuringHandling, 0);
    EXPECT_EQ(deleted, 1);

    // Queued and never dispatched: DestroyWindow drops it.
    ASSERT_TRUE(QxPostMessageWithPayload(h, WM_APP + 1, 0, std::make_unique<CountedText>("x", deleted)));
    ASSERT_TRUE(DestroyWindow(h));
    // Destroying the window deletes the payload of its queued message, without the handler having
    // seen it.
    EXPECT_EQ(deleted, 2);

    // Carried in the wParam instead.
    const HWND h2 = MakeWindow(tw);
    std::string inWParam;
    tw.handler = [&](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
        if (m == WM_APP + 4) inWParam = reinterpret_cast<const char*>(w) + std::to_string(l);
        return std::nullopt;
    };
    // Here the pointer travels in wParam and lParam is free for a number, so the handler puts
    // together "w7".
    ASSERT_TRUE(
        QxPostMessageWithPayloadInWParam(h2, WM_APP + 4, std::make_unique<CountedText>("w", deleted), 7));
    PumpUntilIdle();
    EXPECT_EQ(inWParam, "w7");
    EXPECT_EQ(deleted, 3);
    DestroyWindow(h2);

    // A refused post deletes the payload at once.
    EXPECT_FALSE(QxPostMessageWithPayload(h, WM_APP + 1, 0, std::make_unique<CountedText>("y", deleted)));
    EXPECT_EQ(deleted, 4);
}

TEST_F(Messages, ManyPayloadsEachGoWithTheirOwnMessageOnly)
{
    std::atomic<int> deleted{0};
    TestWindow tw;
    std::vector<std::string> seen;
    LPARAM firstParam = 0;
    int deletedAtLookalike = -1;
    tw.handler = [&](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
        if (m == WM_APP + 5) seen.emplace_back(reinterpret_cast<const char*>(l));
        if (m == WM_APP + 6 && w == 1) {
            // Another message carrying the same value names no payload: the first one stays.
            EXPECT_EQ(l, firstParam);
            deletedAtLookalike = deleted;
        }
        return std::nullopt;
    };
    const HWND h = MakeWindow(tw);
    ASSERT_NE(h, nullptr);
    constexpr int kCount = 2000;
    for (int i = 0; i < kCount; ++i) {
        auto text = std::make_unique<CountedText>("t" + std::to_string(i), deleted);
        // The parameter value has to be read before the payload is moved into the queue, after
        // which text is empty.
        if (i == 0) firstParam = text->Param();
        ASSERT_TRUE(QxPostMessageWithPayload(h, WM_APP + 5, 0, std::move(text)));
    }
    // A look-alike taken out of order, ahead of every payload's own message.
    ASSERT_TRUE(PostMessage(h, WM_APP + 6, 1, firstParam));
    MSG m{};
    // The filter takes the look-alike out ahead of the 2000 messages before it. Its lParam equals
    // that of the first payload, so a payload looked up by value would be deleted now, and "t0"
    // would later be read from freed memory.
    ASSERT_TRUE(PeekMessage(&m, h, WM_APP + 6, WM_APP + 6, PM_REMOVE));
    DispatchMessage(&m);
    EXPECT_EQ(deletedAtLookalike, 0);
    EXPECT_EQ(deleted, 0);
    PumpUntilIdle();
    ASSERT_EQ(seen.size(), static_cast<size_t>(kCount));
    EXPECT_EQ(seen.front(), "t0");
    EXPECT_EQ(seen.back(), "t" + std::to_string(kCount - 1));
    EXPECT_EQ(deleted, kCount);
    DestroyWindow(h);
}

TEST_F(Messages, ABatchArrivesInOrderWithOneWakeUpAndAStaleWindowRefusesAllOfIt)
{
    std::atomic<int> deleted{0};
    TestWindow tw;
    std::vector<std::string> seen;
    tw.handler = [&](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
        if (m != WM_APP + 5) return std::nullopt;
        seen.push_back((w ? std::string(reinterpret_cast<const char*>(w)) : std::string("-")) +
                       std::to_string(l));
        return 0;
    };
    const HWND h = MakeWindow(tw);
    // The wake hook is a function without captures, so the counter needs static storage. It is
    // reset by hand because a static keeps its value if the test is repeated.
    static std::atomic<int> wakes;
    wakes = 0;
    QxSetQueueWakeHook([](void*) { ++wakes; }, nullptr);
    QxBatchedPost batch[3];
    batch[0] = {std::make_unique<CountedText>("a", deleted), 1};
    batch[1] = {nullptr, 2}; // a notice without a record: wParam 0
    batch[2] = {std::make_unique<CountedText>("c", deleted), 3};
    ASSERT_TRUE(QxPostMessageBatchInWParam(h, WM_APP + 5, batch, 3));
    EXPECT_EQ(wakes, 1) << "one wake-up for the whole batch";
    // Removed before pumping, so later posts do not go on counting in this test's variable.
    QxSetQueueWakeHook(nullptr, nullptr);
    EXPECT_FALSE(batch[0].payload) << "the payloads moved into the queue";
    EXPECT_EQ(deleted, 0);
    PumpUntilIdle();
    EXPECT_EQ(seen, (std::vector<std::string>{"a1", "-2", "c3"}));
    // Two and not three, since the middle entry carried no payload.
    EXPECT_EQ(deleted, 2);

    ASSERT_TRUE(DestroyWindow(h));
    QxBatchedPost late[1];
    late[0] = {std::make_unique<CountedText>("d", deleted), 4};
    // Unlike a single post, which deletes a refused payload, a refused batch is left untouched. A
    // count of 0 succeeds even for this destroyed window, as there is nothing to refuse.
    EXPECT_FALSE(QxPostMessageBatchInWParam(h, WM_APP + 5, late, 1));
    EXPECT_TRUE(late[0].payload) << "a refused batch stays with the caller";
    EXPECT_TRUE(QxPostMessageBatchInWParam(h, WM_APP + 5, late, 0)) << "nothing to post";
}

TEST_F(Messages, AQuietPostWaitsInTheQueueWithoutWakingItsThread)
{
    TestWindow tw;
    const HWND h = MakeWindow(tw);
    static std::atomic<int> wakes;
    wakes = 0;
    QxSetQueueWakeHook([](void*) { ++wakes; }, nullptr);
    ASSERT_TRUE(QxPostMessageQuietly(h, WM_APP + 7, 1, 0));
    ASSERT_TRUE(QxPostMessageQuietly(h, WM_APP + 7, 2, 0));
    // Both messages are in the queue by now, yet the thread has not been woken. They depend on a
    // later ordinary post, or on the thread looking at its queue for another reason.
    EXPECT_EQ(wakes, 0);
    ASSERT_TRUE(PostMessage(h, WM_APP + 8, 3, 0));
    EXPECT_EQ(wakes, 1) << "the ordinary post behind them wakes the thread";
    QxSetQueueWakeHook(nullptr, nullptr);
    PumpUntilIdle();
    std::vector<WPARAM> order;
    for (const auto& seen : tw.Messages())
        if (seen.message == WM_APP + 7 || seen.message == WM_APP + 8) order.push_back(seen.wParam);
    // Quiet posts share the queue with ordinary ones, so the order of posting is kept.
    EXPECT_EQ(order, (std::vector<WPARAM>{1, 2, 3}));
    ASSERT_TRUE(DestroyWindow(h));
    EXPECT_FALSE(QxPostMessageQuietly(h, WM_APP + 7, 4, 0)) << "a stale window refuses it";
}

TEST_F(Messages, BatchesToManyWindowsOfAThreadWakeItOnceWhenFlushed)
{
    std::atomic<int> deleted{0};
    TestWindow first, second, gone;
    std::vector<std::string> seen;
    for (TestWindow* tw : {&first, &second})
        tw->handler = [&seen, tw, &first](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
            if (m != WM_APP + 6) return std::nullopt;
            // The prefix tells which window got the message, so one list shows the order across
            // both.
            seen.push_back(std::string(tw == &first ? "1:" : "2:") +
                           (w ? reinterpret_cast<const char*>(w) : "-") + std::to_string(l));
            return 0;
        };
    const HWND h1 = MakeWindow(first), h2 = MakeWindow(second), stale = MakeWindow(gone);
    ASSERT_TRUE(DestroyWindow(stale));
    static std::atomic<int> wakes;
    wakes = 0;
    QxSetQueueWakeHook([](void*) { ++wakes; }, nullptr);
    {
        // Collects the wake-ups owed by its posts. Until Flush or the end of this scope, messages
        // lie in the queue with nothing to wake the thread for them.
        QxBatchWakes round(2);
        for (const HWND h : {h1, h2}) {
            QxBatchedPost batch[2];
            batch[0] = {std::make_unique<CountedText>("a", deleted), 1};
            batch[1] = {std::make_unique<CountedText>("b", deleted), 2};
            ASSERT_TRUE(round.Post(h, WM_APP + 6, batch, 2));
            EXPECT_FALSE(batch[0].payload) << "the payloads moved into the queue";
        }
        QxBatchedPost late[1];
        late[0] = {std::make_unique<CountedText>("c", deleted), 3};
        EXPECT_FALSE(round.Post(stale, WM_APP + 6, late, 1));
        EXPECT_TRUE(late[0].payload) << "a refused batch stays with the caller";
        EXPECT_EQ(wakes, 0) << "nothing wakes the thread before the flush";
        round.Flush();
        EXPECT_EQ(wakes, 1) << "one wake-up for both windows of the thread";
        round.Flush();
        EXPECT_EQ(wakes, 1) << "a flush with nothing posted wakes nobody";
        // Posted after the last Flush to leave something for the destructor, which accounts for
        // the second wake-up.
        QxBatchedPost more[1];
        more[0] = {nullptr, 4};
        ASSERT_TRUE(round.Post(h1, WM_APP + 6, more, 1));
    }
    EXPECT_EQ(wakes, 2) << "the end of the round flushes what is left";
    QxSetQueueWakeHook(nullptr, nullptr);
    PumpUntilIdle();
    EXPECT_EQ(seen, (std::vector<std::string>{"1:a1", "1:b2", "2:a1", "2:b2", "1:-4"}));
    // The refused payload stayed in late and was deleted when that array went out of scope.
    EXPECT_EQ(deleted, 5) << "four handled, the refused one with its batch";
    DestroyWindow(h1);
    DestroyWindow(h2);
}

TEST_F(Messages, PayloadsQueuedToAThreadThatEndsAreDeleted)
{
    std::atomic<int> deleted{0};
    std::promise<HWND> made;
    std::promise<void> posted;
    std::thread worker([&] {
        TestWindow tw;
        made.set_value(MakeWindow(tw));
        posted.get_future().wait();
    });
    const HWND h = made.get_future().get();
    ASSERT_TRUE(QxPostMessageWithPayload(h, WM_APP + 2, 0, std::make_unique<CountedText>("a", deleted)));
    // Without a window the message goes to the calling thread's own queue, so the worker's end
    // does not touch this payload. It is deleted when Drain dispatches it.
    ASSERT_TRUE(
        QxPostMessageWithPayload(nullptr, WM_APP + 3, 0, std::make_unique<CountedText>("b", deleted)));
    posted.set_value();
    worker.join();
    // Only "a", which was queued for the worker's window, is gone once that thread has ended.
    EXPECT_EQ(deleted, 1);
    Drain();
    EXPECT_EQ(deleted, 2);
}
