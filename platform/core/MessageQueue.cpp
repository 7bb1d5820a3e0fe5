/*
 * Gives each thread that uses messaging a queue of its own, where other threads leave posted
 * messages and sent requests for it to take. A post only appends and wakes the owner, while a send
 * to another thread also blocks the sender until the owner has run the window procedure and stored
 * a result. Retrieval serves sent requests first, then picks a posted message, quit, paint or due
 * timer, and dispatch calls the window's procedure on its own thread. Windows and queues are found
 * through one registry, whose lock is taken before a queue's own; two queue locks are not held
 * together. Handlers, hooks and payload destructors run without the queue lock, because they may
 * come back into this code.
 */
#include "platform/core/MessageQueue.h"

#include "platform/core/Wnd.h"
#include "platform/core/WndLayer.h"

#include <algorithm>
#include <atomic>
#include <chrono>

#include <time.h>
#include <unistd.h>

namespace qxmsg {

namespace {

ULONGLONG SteadyMs()
{
    using namespace std::chrono;
    return static_cast<ULONGLONG>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Null selects the real clocks. It is atomic because each thread reads it without a lock while a
// test may swap it.
std::atomic<QxTimerClock> g_clock{nullptr};

// When a thread looks at its queue, which only the hung test reads: the monotonic clock's coarse
// reading, a few milliseconds behind the exact one and never ahead of it, at a fraction of its
// cost on every message.
ULONGLONG LookTime()
{
    if (const QxTimerClock clock = g_clock.load()) return clock();
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return static_cast<ULONGLONG>(ts.tv_sec) * 1000 + static_cast<ULONGLONG>(ts.tv_nsec) / 1'000'000;
}

// Ends the thread's part in messaging: its windows become stale, and whoever still waits for an
// answer from it is released with 0.
void TearDownQueue(const std::shared_ptr<ThreadQueue>& q)
{
    // Swapping the requests out under the lock lets them be answered later, when neither the
    // registry nor this queue is locked.
    std::deque<std::shared_ptr<SentRequest>> pending;
    std::deque<PostedMessage> posted; // their payloads deleted after the locks are released
    {
        std::unique_lock lk(Reg().mu);
        auto& reg = Reg();
        // Only this queue's own entry goes; an entry that another queue has put under the same
        // thread id stays.
        if (auto it = reg.queues.find(q->threadId); it != reg.queues.end() && it->second == q)
            reg.queues.erase(it);
        for (auto& slot : reg.slots)
            if (slot.rec && slot.rec->owner == q) ReleaseWindowLocked(slot.rec->hwnd);
        std::lock_guard qlk(q->mu);
        // Set under q->mu, so a poster or sender that already holds a pointer to this queue either
        // got its entry in before the swaps below or sees dead and is refused.
        q->dead = true;
        pending.swap(q->sent);
        posted.swap(q->posted);
        q->timers.clear();
        q->paintPending.clear();
    }
    // The flag is set under the sender's own mutex, the one it holds while testing done, so the
    // change cannot slip in between its test and its sleep.
    for (auto& r : pending) {
        std::lock_guard lk(r->sender->mu);
        r->done = true;
    }
    for (auto& r : pending)
        r->sender->cv.notify_all();
}

// Being thread_local, the holder ties the teardown to the thread's exit: its destructor runs
// without the thread having to call anything.
struct QueueHolder {
    std::shared_ptr<ThreadQueue> q;
    ~QueueHolder()
    {
        if (q) TearDownQueue(q);
    }
};
thread_local QueueHolder t_queue;

// Payloads of messages this thread has taken from its queue and not yet dispatched.
thread_local std::vector<QueuedPayload> t_heldPayloads;

// An MSG has no room for an owner, so the payload is found again by window, message number and the
// parameter that carries its address. A caller that changes these fields between taking and
// dispatching breaks the match.
bool SameMessage(const QueuedPayload& p, const MSG& m)
{
    return p.hwnd == m.hwnd && p.message == m.message &&
           p.param == (p.inWParam ? static_cast<LPARAM>(m.wParam) : m.lParam);
}

// Deletes the payload of a dispatched message when the dispatch ends.
struct HeldPayloadRelease {
    explicit HeldPayloadRelease(const MSG& m) : m_msg(m) {}
    ~HeldPayloadRelease()
    {
        const auto it = std::find_if(t_heldPayloads.begin(), t_heldPayloads.end(),
                                     [this](const QueuedPayload& p) { return SameMessage(p, m_msg); });
        if (it == t_heldPayloads.end()) return;
        // The payload is moved out and its entry erased before it is deleted at the end of the
        // scope, so a payload destructor that dispatches messages itself finds the list consistent
        // and cannot invalidate the iterator in use.
        const auto payload = std::move(it->payload);
        t_heldPayloads.erase(it);
    }
    HeldPayloadRelease(const HeldPayloadRelease&) = delete;
    HeldPayloadRelease& operator=(const HeldPayloadRelease&) = delete;
    // A copy, because a handler may run a nested loop that reuses the caller's MSG before this
    // destructor looks for the payload.
    MSG m_msg;
};

// The sent message being handled on this thread, innermost last (nullptr for same-thread calls).
thread_local std::vector<SentRequest*> t_sendStack;

// The first answer wins. If a handler calls ReplyMessage(5) and then returns 7, the sender gets 5,
// and the second call finds done set and leaves.
void Reply(SentRequest& r, LRESULT result)
{
    // An own reference keeps the sender's queue alive for the notify below, which comes after the
    // unlock, when the sender may already have moved on.
    auto sender = r.sender;
    {
        std::lock_guard lk(sender->mu);
        if (r.done) return;
        r.result = result;
        r.done = true;
    }
    sender->cv.notify_all();
}

// Pushes and pops in step with the C++ scope, so the stack stays right when handlers nest or leave
// by an exception.
struct SendFrame {
    explicit SendFrame(SentRequest* r) { t_sendStack.push_back(r); }
    ~SendFrame() { t_sendStack.pop_back(); }
    SendFrame(const SendFrame&) = delete;
    SendFrame& operator=(const SendFrame&) = delete;
};

// An answer is sent even if the window has gone by now, with 0 as the result; without it the
// sender would go on waiting.
void HandleSent(const std::shared_ptr<SentRequest>& r)
{
    LRESULT result = 0;
    {
        SendFrame frame(r.get());
        const auto rec = Find(r->msg.hwnd);
        if (rec && rec->owner.get() == &MyQueue()) {
            // The lParam points to a function object in the sender's frame. It stays valid because
            // RunOnOwner sends without a time limit and so does not return before the answer.
            if (r->msg.message == WM_QXRUNONTHREAD)
                result = (*reinterpret_cast<const std::function<LRESULT()>*>(r->msg.lParam))();
            else
                result = CallProc(r->msg.hwnd, r->msg.message, r->msg.wParam, r->msg.lParam);
        }
    }
    Reply(*r, result);
}

// Handles every message other threads have sent to this one; answers how many.
int ServeSent(ThreadQueue& q)
{
    int n = 0;
    for (;;) {
        // The request leaves the queue before it is handled, and the lock is dropped. A handler
        // that pumps messages therefore cannot meet the same request twice, and other threads can
        // go on sending meanwhile.
        std::shared_ptr<SentRequest> r;
        {
            std::lock_guard lk(q.mu);
            q.lastLook = LookTime();
            if (q.sent.empty()) break;
            r = std::move(q.sent.front());
            q.sent.pop_front();
        }
        HandleSent(r);
        ++n;
    }
    return n;
}

// The pair 0, 0 means no filter. Otherwise both ends are included, so 5, 5 accepts message 5
// alone.
bool InRange(UINT message, UINT min, UINT max)
{
    return (min == 0 && max == 0) || (message >= min && message <= max);
}

// A null filter accepts all, and the handle value -1 accepts only messages that have no window.
bool MatchesWindow(HWND hwnd, HWND filter)
{
    if (!filter) return true;
    if (filter == reinterpret_cast<HWND>(static_cast<intptr_t>(-1))) return hwnd == nullptr;
    return hwnd == filter;
}

MSG MakeMsg(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The time is cut to 32 bits, so it wraps after about 49.7 days and should be compared by
    // unsigned difference.
    return MSG{hwnd, message, wParam, lParam, static_cast<DWORD>(Now()), POINT{0, 0}};
}

struct RetrieveArgs {
    HWND filter = nullptr;
    UINT min = 0;
    UINT max = 0;
    bool remove = false;
    bool stopAtQuit = false; // leave a WM_QUIT where it is and answer nothing
};

// Takes the next message in the order of the Windows form: posted messages, the quit request,
// WM_PAINT, then due timers. The caller holds q.mu. `out` may be null to only ask.
bool RetrieveLocked(ThreadQueue& q, MSG* out, const RetrieveArgs& a)
{
    q.lastLook = LookTime();
    for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
        const MSG& m = it->msg;
        // A message the filter rejects keeps its place, so a filtered call can take a later
        // message ahead of an earlier one.
        if (!MatchesWindow(m.hwnd, a.filter) || !InRange(m.message, a.min, a.max)) continue;
        if (a.stopAtQuit && m.message == WM_QUIT) return false;
        if (out) *out = m;
        if (out && a.remove) {
            // The payload must move to this thread's held list before the entry is erased, or
            // erasing would delete it while the caller still has its address in the MSG.
            TakePayloadLocked(*it);
            if (it == q.posted.begin())
                q.posted.pop_front();
            else
                q.posted.erase(it);
        }
        return true;
    }
    // The quit request is a flag, not an entry in the posted list. It is reached once no posted
    // message matches, and neither the window filter nor the range applies to it.
    if (q.quit) {
        if (a.stopAtQuit) return false;
        if (out) *out = MakeMsg(nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0);
        if (out && a.remove) q.quit = false;
        return true;
    }
    if (InRange(WM_PAINT, a.min, a.max)) {
        // Taking WM_PAINT does not clear the mark, even with remove set. The same window is
        // answered again until QxSetPaintPending or a purge removes it, and timers are not reached
        // while a matching window is pending.
        for (HWND h : q.paintPending) {
            if (!MatchesWindow(h, a.filter)) continue;
            if (out) *out = MakeMsg(h, WM_PAINT, 0, 0);
            return true;
        }
    }
    if (InRange(WM_TIMER, a.min, a.max)) {
        const ULONGLONG now = Now();
        Timer* best = nullptr;
        // The timer that has been due longest goes first; between equal times the earlier entry in
        // the list wins.
        for (auto& t : q.timers)
            if (t.due <= now && MatchesWindow(t.hwnd, a.filter) && (!best || t.due < best->due)) best = &t;
        if (best) {
            if (out) *out = MakeMsg(best->hwnd, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc));
            // The next tick counts from now, not from the old due time, so missed ticks merge into
            // one. With an interval of 100 and a due time of 1000, a message taken at 1350 sets
            // the next to 1450.
            if (out && a.remove) best->due = now + best->elapse;
            return true;
        }
    }
    return false;
}

bool Retrieve(ThreadQueue& q, MSG* out, const RetrieveArgs& a)
{
    std::lock_guard lk(q.mu);
    return RetrieveLocked(q, out, a);
}

// How long a wait may last before a timer falls due (real milliseconds); a test clock does not
// move on its own, so its waits are kept short enough to notice when a test advances it.
std::chrono::milliseconds UntilNextTimerLocked(const ThreadQueue& q)
{
    constexpr ULONGLONG kIdle = 60'000;
    ULONGLONG wait = kIdle;
    const ULONGLONG now = Now();
    // The nearest timer decides: at 1000, timers due at 1500 and 1200 give a wait of 200. An
    // overdue one gives 0, which also avoids an unsigned difference wrapping to a huge wait.
    for (const auto& t : q.timers)
        wait = std::min(wait, t.due > now ? t.due - now : 0);
    if (g_clock.load()) wait = std::min<ULONGLONG>(wait, 20);
    return std::chrono::milliseconds(wait);
}

// Marks a thread as asleep on purpose, so it does not count as hung. Both ends write fields
// guarded by q.mu, so the mark must be declared after the lock and thus be destroyed before it.
struct WaitingMark {
    explicit WaitingMark(ThreadQueue& q) : m_q(q) { m_q.waiting = true; }
    ~WaitingMark()
    {
        m_q.waiting = false;
        m_q.lastLook = LookTime();
    }
    ThreadQueue& m_q;
};

// Blocks until something the filter accepts, or a sent message, is there.
void WaitForWork(ThreadQueue& q, const RetrieveArgs& a)
{
    std::unique_lock lk(q.mu);
    WaitingMark mark(q);
    // The check and the start of the wait happen under one lock, so a message posted in between
    // cannot be missed. Passing null for the output only asks; the caller takes the message or
    // serves the request afterwards.
    while (q.sent.empty() && !RetrieveLocked(q, nullptr, a))
        q.cv.wait_for(lk, UntilNextTimerLocked(q));
}

// The difference is unsigned, so lastLook must not be ahead of Now(), or it would wrap and a busy
// thread would look hung. This is why LookTime may lag but not lead.
bool IsHungLocked(const ThreadQueue& q)
{
    return !q.waiting && Now() - q.lastLook > QX_HUNG_THRESHOLD_MS;
}

// One counter serves all threads, so ids handed out here differ between threads too.
std::atomic<UINT_PTR> g_nextThreadTimerId{0x10000};

// The payload is moved only once the queue has accepted the message. On false the caller still
// owns it and can let it go after releasing its own locks.
bool PushPosted(ThreadQueue& q, const MSG& m, std::unique_ptr<QxMessagePayload>* payload = nullptr,
                bool inWParam = false, bool wake = true)
{
    {
        std::lock_guard lk(q.mu);
        if (q.dead) return false;
        if (payload)
            q.posted.push_back(PostedMessage{m, std::move(*payload), inWParam});
        else
            q.posted.push_back(PostedMessage{m, nullptr, false});
    }
    // WakeQueue locks q.mu itself, so the call must come after the scope above has released it.
    if (wake) WakeQueue(q);
    return true;
}

// A batch into one queue under one lock and one wake-up (none when the caller wakes it later);
// nothing goes in once the thread has ended.
bool PushPostedBatch(ThreadQueue& q, HWND hwnd, UINT message, QxBatchedPost* posts, std::size_t count,
                     bool wake = true)
{
    MSG m = MakeMsg(hwnd, message, 0, 0); // one time stamp for the batch
    {
        std::lock_guard lk(q.mu);
        if (q.dead) return false;
        for (std::size_t i = 0; i < count; ++i) {
            QxBatchedPost& post = posts[i];
            m.wParam = post.payload ? static_cast<WPARAM>(post.payload->Param()) : 0;
            m.lParam = post.lParam;
            // Ownership and the parameter are read before the move on the next line, which leaves
            // post.payload null.
            const bool owns = post.payload != nullptr;
            q.posted.push_back(PostedMessage{m, std::move(post.payload), owns});
        }
    }
    if (wake) WakeQueue(q);
    return true;
}

// The queue that owns a window's timers (`me` for thread timers); the caller holds Reg().mu.
std::shared_ptr<ThreadQueue> TimerQueueLocked(HWND hwnd, const std::shared_ptr<ThreadQueue>& me)
{
    if (!hwnd) return me;
    const auto rec = FindLocked(hwnd);
    return rec ? rec->owner : nullptr;
}

} // namespace

// Starting at the current time gives a new thread the full threshold before it can count as hung.
ThreadQueue::ThreadQueue(DWORD tid) : threadId(tid), lastLook(Now()) {}

Registry& Reg()
{
    // Lives to the end of the process: threads may still post while static objects are destroyed.
    static Registry* reg = new Registry;
    return *reg;
}

ULONGLONG Now()
{
    const QxTimerClock clock = g_clock.load();
    return clock ? clock() : SteadyMs();
}

ThreadQueue& MyQueue()
{
    // Without a copy of the shared pointer: this runs for every message a thread takes.
    if (const auto& q = t_queue.q) return *q;
    return *MyQueuePtr();
}

// Creates and registers the queue the first time a thread asks for it. Until then the thread is
// not in the registry, and PostThreadMessage to it fails.
std::shared_ptr<ThreadQueue> MyQueuePtr()
{
    if (!t_queue.q) {
        auto q = std::make_shared<ThreadQueue>(QxCurrentThreadId());
        {
            std::unique_lock lk(Reg().mu);
            Reg().queues[q->threadId] = q;
        }
        t_queue.q = std::move(q);
    }
    return t_queue.q;
}

// The caller must not hold q.mu. The hook runs on the waking thread, not on the queue's own, and
// often while a posting function holds the registry lock shared, so it must not try to take that
// lock exclusively.
void WakeQueue(ThreadQueue& q)
{
    QxQueueWakeHookFn hook = nullptr;
    void* context = nullptr;
    {
        std::lock_guard lk(q.mu);
        hook = q.wake;
        context = q.wakeContext;
    }
    q.cv.notify_all();
    if (hook) hook(context);
}

// Runs f directly when the caller owns the window, otherwise sends it and blocks until it has run.
// A result of 0 can also mean that the window is gone.
LRESULT RunOnOwner(HWND hwnd, const std::function<LRESULT()>& f)
{
    const auto rec = Find(hwnd);
    if (!rec) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (rec->owner.get() == &MyQueue()) return f();
    return SendMessage(hwnd, WM_QXRUNONTHREAD, 0, reinterpret_cast<LPARAM>(&f));
}

// Must run on the thread that takes the message, since the payload goes into that thread's held
// list. Messages without a payload are left alone.
void TakePayloadLocked(PostedMessage& posted)
{
    if (!posted.payload) return;
    // A payload is named by the lParam or, for some messages, the wParam that points into it.
    const MSG& m = posted.msg;
    const LPARAM param = posted.inWParam ? static_cast<LPARAM>(m.wParam) : m.lParam;
    t_heldPayloads.push_back(
        QueuedPayload{m.hwnd, m.message, param, std::move(posted.payload), posted.inWParam});
}

void PurgeWindow(ThreadQueue& q, HWND hwnd)
{
    std::vector<std::shared_ptr<SentRequest>> pending;
    std::vector<std::unique_ptr<QxMessagePayload>> dropped; // deleted after the lock is released
    {
        std::lock_guard lk(q.mu);
        // The payloads are taken out first, because erasing the entries would run their
        // destructors under q.mu, and a destructor that posts would then lock it a second time.
        for (PostedMessage& posted : q.posted)
            if (posted.msg.hwnd == hwnd && posted.payload) dropped.push_back(std::move(posted.payload));
        std::erase_if(q.posted, [hwnd](const PostedMessage& posted) { return posted.msg.hwnd == hwnd; });
        std::erase_if(q.timers, [hwnd](const Timer& t) { return t.hwnd == hwnd; });
        std::erase(q.paintPending, hwnd);
        for (auto it = q.sent.begin(); it != q.sent.end();) {
            if ((*it)->msg.hwnd == hwnd) {
                pending.push_back(std::move(*it));
                it = q.sent.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Answering comes after the unlock because Reply locks the sender's queue. Holding two queue
    // locks here could deadlock with a thread taking them the other way round.
    for (auto& r : pending)
        Reply(*r, 0);
}

} // namespace qxmsg

using namespace qxmsg;

DWORD QxCurrentThreadId()
{
    // The id is fixed for the life of a thread, so one system call per thread is enough.
    thread_local const DWORD tid = static_cast<DWORD>(gettid());
    return tid;
}

// Returns the clock that was in force, so a test can put it back; null restores the real one.
QxTimerClock QxSetTimerClockForTesting(QxTimerClock clock)
{
    return g_clock.exchange(clock);
}

ULONGLONG QxTimerTickCount()
{
    return Now();
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!hwnd) return PushPosted(MyQueue(), MakeMsg(nullptr, message, wParam, lParam)) ? TRUE : FALSE;
    // The table stays locked while the message goes in, so a window being destroyed either gets
    // it before its queue is purged or refuses it.
    std::shared_lock lk(Reg().mu);
    const WindowRecord* rec = PeekLocked(hwnd);
    if (!rec || !PushPosted(*rec->owner, MakeMsg(hwnd, message, wParam, lParam))) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}

// Does not wake the owner. A sleeping thread finds the message when something else wakes it or its
// wait runs out, and a running one at its next look.
BOOL QxPostMessageQuietly(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    const MSG m = MakeMsg(hwnd, message, wParam, lParam);
    if (!hwnd) return PushPosted(MyQueue(), m, nullptr, false, false) ? TRUE : FALSE;
    std::shared_lock lk(Reg().mu);
    const WindowRecord* rec = PeekLocked(hwnd);
    if (!rec || !PushPosted(*rec->owner, m, nullptr, false, false)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}

namespace {

// The payload is taken by reference so that a refused one is deleted by the public function's
// parameter, after this function has released the registry lock.
BOOL PostOwning(HWND hwnd, const MSG& m, std::unique_ptr<QxMessagePayload>& payload, bool inWParam)
{
    if (!hwnd) return PushPosted(MyQueue(), m, &payload, inWParam) ? TRUE : FALSE;
    std::shared_lock lk(Reg().mu);
    const WindowRecord* rec = PeekLocked(hwnd);
    if (!rec || !PushPosted(*rec->owner, m, &payload, inWParam)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}

} // namespace

BOOL QxPostMessageWithPayload(HWND hwnd, UINT message, WPARAM wParam,
                              std::unique_ptr<QxMessagePayload> payload)
{
    if (!payload) return PostMessage(hwnd, message, wParam, 0);
    return PostOwning(hwnd, MakeMsg(hwnd, message, wParam, payload->Param()), payload, false);
}

BOOL QxPostMessageWithPayloadInWParam(HWND hwnd, UINT message, std::unique_ptr<QxMessagePayload> payload,
                                      LPARAM lParam)
{
    if (!payload) return PostMessage(hwnd, message, 0, lParam);
    return PostOwning(hwnd, MakeMsg(hwnd, message, static_cast<WPARAM>(payload->Param()), lParam), payload,
                      true);
}

// An empty batch succeeds without the window being checked. When the post is refused, the payloads
// stay in the caller's array.
BOOL QxPostMessageBatchInWParam(HWND hwnd, UINT message, QxBatchedPost* posts, std::size_t count)
{
    if (count == 0) return TRUE;
    if (!hwnd) return PushPostedBatch(MyQueue(), nullptr, message, posts, count) ? TRUE : FALSE;
    std::shared_lock lk(Reg().mu);
    const WindowRecord* rec = PeekLocked(hwnd);
    if (!rec || !PushPostedBatch(*rec->owner, hwnd, message, posts, count)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}

QxBatchWakes::QxBatchWakes(std::size_t windows)
{
    m_queues.reserve(windows);
}

QxBatchWakes::~QxBatchWakes()
{
    Flush();
}

// Queues the batch without waking its thread; the wake-up comes with Flush or the destructor.
// Until then a sleeping thread may leave the messages lying.
BOOL QxBatchWakes::Post(HWND hwnd, UINT message, QxBatchedPost* posts, std::size_t count)
{
    if (count == 0) return TRUE;
    // Each queue is noted once, so three batches to two windows of one thread cost one wake-up.
    // The stored pointer also keeps the queue alive if its thread ends before the flush.
    const auto remember = [this](const std::shared_ptr<ThreadQueue>& q) {
        const auto known = std::find_if(m_queues.begin(), m_queues.end(),
                                        [&](const std::shared_ptr<void>& p) { return p.get() == q.get(); });
        if (known == m_queues.end()) m_queues.push_back(q);
    };
    if (!hwnd) {
        const std::shared_ptr<ThreadQueue> q = MyQueuePtr();
        if (!PushPostedBatch(*q, nullptr, message, posts, count, false)) return FALSE;
        remember(q);
        return TRUE;
    }
    // As for a single post, the table stays locked while the batch goes in.
    std::shared_lock lk(Reg().mu);
    const WindowRecord* rec = PeekLocked(hwnd);
    if (!rec || !PushPostedBatch(*rec->owner, hwnd, message, posts, count, false)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    remember(rec->owner);
    return TRUE;
}

void QxBatchWakes::Flush()
{
    for (const auto& q : m_queues)
        WakeQueue(*static_cast<ThreadQueue*>(q.get()));
    m_queues.clear();
}

BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::shared_lock lk(Reg().mu);
    const auto it = Reg().queues.find(threadId);
    if (it == Reg().queues.end() || !PushPosted(*it->second, MakeMsg(nullptr, message, wParam, lParam))) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    return TRUE;
}

// Sets a flag instead of posting, so messages already queued are still delivered first. A second
// call before the quit is taken only replaces the exit code.
void PostQuitMessage(int exitCode)
{
    auto& q = MyQueue();
    {
        std::lock_guard lk(q.mu);
        q.quit = true;
        q.quitCode = exitCode;
    }
    WakeQueue(q);
}

namespace {

struct SendOutcome {
    bool ok = false;
    LRESULT result = 0;
};

SendOutcome SendCore(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs)
{
    auto me = MyQueuePtr();
    // The request is shared between both threads because it can outlive this call: after a timeout
    // it stays in the target's queue and may still be handled and answered.
    auto req = std::make_shared<SentRequest>();
    std::shared_ptr<ThreadQueue> target;
    {
        std::shared_lock lk(Reg().mu);
        const auto rec = FindLocked(hwnd);
        if (!rec) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return {};
        }
        target = rec->owner;
        // The request goes in under the registry lock, so the window cannot be removed between the
        // lookup and the push. A send within the same thread needs no request at all.
        if (target != me) {
            std::lock_guard qlk(target->mu);
            if (target->dead) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return {};
            }
            // Tested before the request is queued, so giving up here leaves nothing behind for the
            // target.
            if ((flags & SMTO_ABORTIFHUNG) && IsHungLocked(*target)) {
                SetLastError(ERROR_TIMEOUT);
                return {};
            }
            req->msg = MakeMsg(hwnd, message, wParam, lParam);
            req->sender = me;
            target->sent.push_back(req);
        }
    }
    // The procedure is called after the registry lock is released, because it may create or
    // destroy windows. Flags and the time limit play no part in this direct call.
    if (target == me) {
        SendFrame frame(nullptr);
        return {true, CallProc(hwnd, message, wParam, lParam)};
    }
    WakeQueue(*target);

    const bool limited = timeoutMs != INFINITE;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock lk(me->mu);
    WaitingMark mark(*me);
    while (!req->done) {
        // Serving what is sent to us while we wait is what keeps two threads that send to each
        // other from blocking for ever.
        if (!(flags & SMTO_BLOCK) && !me->sent.empty()) {
            // ServeSent locks this same mutex and runs handlers, so it has to be released first.
            // The loop then tests done again, as the answer may have come meanwhile.
            lk.unlock();
            ServeSent(*me);
            lk.lock();
            continue;
        }
        if (!limited) {
            me->cv.wait(lk);
        } else if (me->cv.wait_until(lk, deadline) == std::cv_status::timeout && !req->done) {
            SetLastError(ERROR_TIMEOUT);
            return {};
        }
    }
    return {true, req->result};
}

} // namespace

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return SendCore(hwnd, message, wParam, lParam, SMTO_NORMAL, INFINITE).result;
}

LRESULT SendMessageTimeout(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                           PDWORD_PTR result)
{
    const SendOutcome o = SendCore(hwnd, message, wParam, lParam, flags, timeoutMs);
    // On failure the caller's variable is left as it was.
    if (o.ok && result) *result = static_cast<DWORD_PTR>(o.result);
    return o.ok ? TRUE : FALSE;
}

// Only the innermost call counts. A handler serving another thread sees TRUE, but a procedure it
// calls on its own thread through SendMessage sees FALSE until it returns.
BOOL InSendMessage()
{
    return !t_sendStack.empty() && t_sendStack.back() != nullptr;
}

// Frees the sender at once while the handler goes on running; what the handler returns later is
// ignored.
BOOL ReplyMessage(LRESULT result)
{
    if (!InSendMessage()) return FALSE;
    Reply(*t_sendStack.back(), result);
    return TRUE;
}

BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    if (!msg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto& q = MyQueue();
    // Sent messages are handled inside this call whatever the filter says, so a window procedure
    // may run even when FALSE is returned.
    ServeSent(q);
    return Retrieve(q, msg, {hwnd, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0}) ? TRUE : FALSE;
}

BOOL GetMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax)
{
    if (!msg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (hwnd && hwnd != reinterpret_cast<HWND>(static_cast<intptr_t>(-1)) && !IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    auto& q = MyQueue();
    const RetrieveArgs args{hwnd, filterMin, filterMax, true};
    // A wake-up may be due to a sent message alone, so each round serves those and tries the queue
    // again before going back to sleep.
    for (;;) {
        ServeSent(q);
        if (Retrieve(q, msg, args)) return msg->message == WM_QUIT ? 0 : TRUE;
        WaitForWork(q, args);
    }
}

namespace {

// The character a key makes without the layer's text: letters, digits and the control keys.
int CharOfKey(WPARAM vk)
{
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    const bool control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    const bool caps = (GetKeyState(VK_CAPITAL) & 1) != 0;
    if (vk >= 'A' && vk <= 'Z') {
        // Control turns a letter into its control code: Ctrl+A gives 1 and Ctrl+M gives 13.
        if (control) return static_cast<int>(vk - 'A' + 1);
        // Shift and caps lock cancel each other, so with both on, the A key gives 'a'.
        return (shift != caps) ? static_cast<int>(vk) : static_cast<int>(vk - 'A' + 'a');
    }
    // A digit key with shift gives a symbol that depends on the layout, so it falls through to -1
    // and makes no character here.
    if (vk >= '0' && vk <= '9' && !shift) return static_cast<int>(vk);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return static_cast<int>('0' + vk - VK_NUMPAD0);
    switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_BACK: return '\b';
    case VK_TAB: return '\t';
    case VK_ESCAPE: return 0x1B;
    default: return -1;
    }
}

} // namespace

BOOL TranslateMessage(const MSG* msg)
{
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
    std::string text;
    if (QxWindowLayer* layer = QxWindowLayerInstalled()) text = layer->KeyText(*msg);
    if (text.empty())
        if (const int c = CharOfKey(msg->wParam); c >= 0) text.assign(1, static_cast<char>(c));
    if (text.empty()) return FALSE;
    const UINT charMessage = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    // The characters come next, before anything already queued, as the key's own consequence.
    auto& q = MyQueue();
    {
        std::lock_guard lk(q.mu);
        // Pushing to the front from the last byte back keeps the order: for "ab", b goes in first
        // and a then lands before it. Each byte becomes a message, and the cast to BYTE keeps a
        // value such as 0xE9 from being sign-extended.
        for (auto it = text.rbegin(); it != text.rend(); ++it)
            q.posted.push_front(PostedMessage{
                MakeMsg(msg->hwnd, charMessage, static_cast<BYTE>(*it), msg->lParam), nullptr, false});
    }
    return TRUE;
}

namespace {

// The procedure of a live timer that matches a WM_TIMER, so a forged lParam is never called.
TIMERPROC LiveTimerProc(const MSG& m)
{
    const auto me = MyQueuePtr();
    std::shared_lock lk(Reg().mu);
    const auto q = TimerQueueLocked(m.hwnd, me);
    if (!q) return nullptr;
    std::lock_guard qlk(q->mu);
    // Window, id and procedure must all match. A timer killed or given another procedure after its
    // message was taken is therefore not called.
    for (const auto& t : q->timers)
        if (t.hwnd == m.hwnd && t.id == m.wParam && t.proc && reinterpret_cast<LPARAM>(t.proc) == m.lParam)
            return t.proc;
    return nullptr;
}

} // namespace

LRESULT DispatchMessage(const MSG* msg)
{
    if (!msg) return 0;
    // Declared first so that it is destroyed last: the payload lives until the procedure has
    // returned, and each way out below releases it.
    const HeldPayloadRelease release(*msg);
    if (msg->message == WM_TIMER && msg->lParam) {
        // A timer with a procedure is answered by the procedure alone, and only while it lives.
        if (TIMERPROC proc = LiveTimerProc(*msg))
            proc(msg->hwnd, WM_TIMER, msg->wParam, static_cast<DWORD>(Now()));
        return 0;
    }
    if (!msg->hwnd) return 0;
    // The owner's check and the procedure under one look at the table.
    const ThreadQueue& me = MyQueue();
    WNDPROC proc = nullptr;
    {
        std::shared_lock lk(Reg().mu);
        const WindowRecord* rec = PeekLocked(msg->hwnd);
        // A window of another thread is not dispatched here, since its procedure must run on the
        // thread that owns it.
        if (!rec || rec->owner.get() != &me) return 0;
        proc = rec->proc;
    }
    // The null frame makes InSendMessage answer FALSE for a dispatched message, even when this
    // loop runs inside the handler of a sent one.
    SendFrame frame(nullptr);
    return proc ? proc(msg->hwnd, msg->message, msg->wParam, msg->lParam)
                : DefWindowProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

void QxSetQueueWakeHook(QxQueueWakeHook hook, void* context)
{
    auto& q = MyQueue();
    std::lock_guard lk(q.mu);
    // Both fields change under one lock, so WakeQueue cannot pair the new hook with the old
    // context.
    q.wake = hook;
    q.wakeContext = context;
}

DWORD QxNextTimerDelay()
{
    auto& q = MyQueue();
    std::lock_guard lk(q.mu);
    if (q.timers.empty()) return INFINITE;
    const ULONGLONG now = Now();
    ULONGLONG best = ~0ull;
    for (const auto& t : q.timers)
        best = std::min(best, t.due > now ? t.due - now : 0);
    // The cap keeps a far-off timer from being mistaken for INFINITE, which means that there is no
    // timer.
    return static_cast<DWORD>(std::min<ULONGLONG>(best, 0x7FFFFFFF));
}

BOOL WaitMessage()
{
    auto& q = MyQueue();
    WaitForWork(q, {});
    return TRUE;
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR idEvent, UINT elapseMs, TIMERPROC proc)
{
    // An interval outside the limits is moved to the nearest one, so 0 becomes USER_TIMER_MINIMUM.
    const UINT elapse = std::clamp(elapseMs, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    const auto me = MyQueuePtr();
    std::shared_ptr<ThreadQueue> q;
    UINT_PTR id = idEvent;
    {
        std::shared_lock lk(Reg().mu);
        q = TimerQueueLocked(hwnd, me);
        if (!q) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        std::lock_guard qlk(q->mu);
        const ULONGLONG due = Now() + elapse;
        // Setting a timer that exists replaces it in place and restarts its interval. A thread
        // timer asked for with id 0 matches none and so makes a new one each time.
        auto it = std::find_if(q->timers.begin(), q->timers.end(), [&](const Timer& t) {
            return t.hwnd == hwnd && t.id == idEvent && (hwnd || idEvent != 0);
        });
        if (it != q->timers.end()) {
            *it = Timer{hwnd, idEvent, elapse, due, proc};
        } else {
            // A thread timer whose id is not in use gets a fresh one.
            if (!hwnd) id = g_nextThreadTimerId.fetch_add(1);
            q->timers.push_back(Timer{hwnd, id, elapse, due, proc});
        }
    }
    // The owner may be asleep with a wait worked out before this timer existed. Waking it makes it
    // compute the wait again, or a 100 ms timer could be up to a minute late.
    WakeQueue(*q);
    // 0 means failure, so a window timer with id 0 reports success as 1.
    return id ? id : 1;
}

// Timer messages are made when they are retrieved, not queued ahead, so no tick of a killed timer
// is left waiting. One already taken can still reach the window procedure if it has no timer
// procedure.
BOOL KillTimer(HWND hwnd, UINT_PTR idEvent)
{
    const auto me = MyQueuePtr();
    std::shared_lock lk(Reg().mu);
    const auto q = TimerQueueLocked(hwnd, me);
    if (!q) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    std::lock_guard qlk(q->mu);
    const auto removed =
        std::erase_if(q->timers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == idEvent; });
    if (!removed) SetLastError(ERROR_INVALID_PARAMETER);
    return removed ? TRUE : FALSE;
}

BOOL QxSetPaintPending(HWND hwnd, BOOL pending)
{
    std::shared_ptr<ThreadQueue> q;
    {
        std::shared_lock lk(Reg().mu);
        const auto rec = FindLocked(hwnd);
        if (!rec) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        q = rec->owner;
        std::lock_guard qlk(q->mu);
        // Erasing first keeps a window in the list at most once, and marking it again moves it
        // behind the other waiting windows.
        std::erase(q->paintPending, hwnd);
        if (pending) q->paintPending.push_back(hwnd);
    }
    if (pending) WakeQueue(*q);
    return TRUE;
}

namespace {
// The hook is kept per thread, so installing one changes only the calling thread's pump.
thread_local QxPumpHook t_pumpHook = nullptr;
} // namespace

void QxSetPumpHook(QxPumpHook hook)
{
    t_pumpHook = hook;
}

int PumpUntilIdle()
{
    if (t_pumpHook) return t_pumpHook();
    auto& q = MyQueue();
    int n = 0;
    RetrieveArgs args;
    args.remove = true;
    // A quit request ends the pump but stays in the queue, so the loop around it still sees it and
    // can end as well.
    args.stopAtQuit = true;
    MSG m;
    for (;;) {
        n += ServeSent(q);
        if (!Retrieve(q, &m, args)) break;
        TranslateMessage(&m);
        DispatchMessage(&m);
        ++n;
    }
    return n;
}

// Only sent messages are served; posted ones stay queued. The predicate is called without the
// lock, so it may use messaging itself.
bool WaitServingSentMessages(const std::function<bool()>& predicate, DWORD stepMs, DWORD limitMs)
{
    using clock = std::chrono::steady_clock;
    auto& q = MyQueue();
    const auto start = clock::now();
    // Nothing signals that the predicate has changed, so it is tested again after each step. A
    // step of 0 is raised to 1 to keep the loop from spinning.
    const auto step = std::chrono::milliseconds(std::max<DWORD>(stepMs, 1));
    for (;;) {
        ServeSent(q);
        if (predicate()) return true;
        auto wait = step;
        if (limitMs != INFINITE) {
            const auto left = std::chrono::milliseconds(limitMs) -
                              std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - start);
            // The predicate gets a last chance once the limit has passed. With a step of 50 and a
            // limit of 120, the waits are about 50, 50 and 20.
            if (left <= std::chrono::milliseconds(0)) return predicate();
            wait = std::min(wait, left);
        }
        std::unique_lock lk(q.mu);
        WaitingMark mark(q);
        q.cv.wait_for(lk, wait, [&] { return !q.sent.empty(); });
    }
}

namespace {
thread_local QxRunLoopHook t_runLoopHook = nullptr;
thread_local QxIdleUpdateHook t_idleUpdateHook = nullptr;
thread_local POINT t_lastMouseMove{-1, -1};
} // namespace

void QxSetRunLoopHook(QxRunLoopHook hook)
{
    t_runLoopHook = hook;
}

void QxSetIdleUpdateHook(QxIdleUpdateHook hook)
{
    t_idleUpdateHook = hook;
}

void QxIdleUpdate()
{
    if (t_idleUpdateHook) t_idleUpdateHook();
}

// Tells the message loop whether a message should start idle work again. Paint messages do not,
// since idle work that repaints would otherwise keep restarting itself.
bool QxIsIdleMessage(const MSG& msg)
{
    constexpr UINT kSystemTimer = 0x0118; // the caret's blink
    switch (msg.message) {
    case WM_PAINT:
    case kSystemTimer: return false;
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE: {
        // A move to where the pointer already was (a tracking echo) is no user action.
        const bool same = msg.pt.x == t_lastMouseMove.x && msg.pt.y == t_lastMouseMove.y;
        t_lastMouseMove = msg.pt;
        return !same;
    }
    default: return true;
    }
}

int QxRunMessageLoop(QxIdleProc idle, void* context)
{
    if (t_runLoopHook) return t_runLoopHook(idle, context);
    bool idleWanted = idle != nullptr;
    LONG count = 0;
    MSG m{};
    for (;;) {
        // Idle work runs one step at a time while the queue is empty, with a rising count, until
        // it answers false. The message is only looked at here and is taken by GetMessage below.
        while (idleWanted && !PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!idle(context, count++)) idleWanted = false;
        }
        const BOOL got = GetMessage(&m, nullptr, 0, 0);
        if (got == 0) return static_cast<int>(m.wParam);
        if (got == -1) return -1;
        // A message that AfxPreTranslateMessage reports as handled is neither translated nor
        // dispatched, but it can still start idle work again below.
        if (!AfxPreTranslateMessage(&m)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
        if (idle && QxIsIdleMessage(m)) {
            idleWanted = true;
            count = 0;
        }
    }
}
