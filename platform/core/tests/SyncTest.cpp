/*
 * Exercises the Windows-style handles, waits, events, mutexes and locks, along with interlocked
 * arithmetic and tick counts, mostly through zero or short timeouts that show whether an object is
 * signalled. Ownership of a lock belongs to a thread, so questions such as "is it free?" are asked
 * from a second thread, whose exit code carries the answer back. The helpers below start such a
 * thread, wait for it and close its handle. Where an error code matters, the last error is usually
 * cleared first, so that an old value can't pass for a new one.
 */
#include "platform/core/Sync.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Thread.h"

namespace {

// Runs `body` on a thread started here; its result becomes the thread's exit code.
HANDLE StartThread(std::function<DWORD()>* body)
{
    // The function object is passed by address and not copied, so it must outlive the thread. The
    // lambda captures nothing, which lets it convert to a plain thread procedure.
    return CreateThread(
        nullptr, 0, [](LPVOID p) { return (*static_cast<std::function<DWORD()>*>(p))(); }, body, 0, nullptr);
}

// Consumes the handle: the exit code is read before the close, and the caller must not use h
// afterwards. EXPECT is used because gtest's ASSERT macros can't be used in a function that
// returns a value.
DWORD JoinThread(HANDLE h)
{
    EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(h, &code));
    CloseHandle(h);
    return code;
}

// Runs `body` on another thread and answers its result.
DWORD OnOtherThread(std::function<DWORD()> body)
{
    // The parameter body lives until the join has returned, so its address stays valid for the
    // whole run of the thread.
    return JoinThread(StartThread(&body));
}

TEST(Handles, StaleAndForeignHandlesFailCleanly)
{
    HANDLE closed = CreateEvent(nullptr, TRUE, TRUE, nullptr);
    ASSERT_NE(closed, nullptr);
    ASSERT_TRUE(CloseHandle(closed));
    // The slot is reused at once; the old handle must still be refused.
    HANDLE reused = CreateEvent(nullptr, TRUE, TRUE, nullptr);
    // Its address gives a pointer that is readable memory but was never handed out as a handle.
    int local = 0;
    const HANDLE bad[] = {closed,
                          nullptr,
                          INVALID_HANDLE_VALUE,
                          reinterpret_cast<HANDLE>(0x1234),
                          reinterpret_cast<HANDLE>(&local),
                          reinterpret_cast<HANDLE>(uintptr_t{4})};
    for (HANDLE h : bad) {
        // Cleared before each call, so the error seen afterwards must come from that call.
        SetLastError(0);
        EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_FAILED) << h;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE)) << h;
        SetLastError(0);
        EXPECT_FALSE(SetEvent(h)) << h;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE)) << h;
        EXPECT_FALSE(CloseHandle(h)) << h;
    }
    // The refused SetEvent and CloseHandle calls on the stale handle did not reach the event that
    // was created after it. It is manual-reset, so this wait does not use up its signal either.
    EXPECT_EQ(WaitForSingleObject(reused, 0), WAIT_OBJECT_0);
    // A stale handle among valid ones fails the whole wait.
    const HANDLE mixed[] = {reused, closed};
    EXPECT_EQ(WaitForMultipleObjects(2, mixed, FALSE, 0), WAIT_FAILED);
    EXPECT_TRUE(CloseHandle(reused));
}

TEST(Handles, WrongKindOfHandleIsRefused)
{
    HANDLE mutex = CreateMutex(nullptr, FALSE, nullptr);
    SetLastError(0);
    // The mutex handle is open and valid, yet an event call refuses it with the same error as a
    // handle that does not exist.
    EXPECT_FALSE(SetEvent(mutex));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    EXPECT_FALSE(ReleaseMutex(event));
    CloseHandle(mutex);
    CloseHandle(event);
}

TEST(Events, ManualStaysSignalledAutoResetsAfterOneWait)
{
    // Both kinds start signalled and pass the first wait; the second wait tells them apart, since
    // an auto-reset event was used up by the first.
    struct Case {
        BOOL manual;
        DWORD secondWait;
    } cases[] = {{TRUE, WAIT_OBJECT_0}, {FALSE, WAIT_TIMEOUT}};
    for (const Case& c : cases) {
        HANDLE e = CreateEvent(nullptr, c.manual, TRUE, nullptr);
        EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
        EXPECT_EQ(WaitForSingleObject(e, 0), c.secondWait) << c.manual;
        EXPECT_TRUE(SetEvent(e));
        EXPECT_TRUE(ResetEvent(e));
        EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
        // Pulsing with nobody waiting leaves it unsignalled.
        EXPECT_TRUE(PulseEvent(e));
        EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
        CloseHandle(e);
    }
}

TEST(Events, TimedWaitTimesOutNoEarlierThanAsked)
{
    HANDLE e = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    const ULONGLONG before = GetTickCount64();
    EXPECT_EQ(WaitForSingleObject(e, 30), WAIT_TIMEOUT);
    // Only the lower bound is checked, because a busy machine may wake the thread much later than
    // 30 ms.
    EXPECT_GE(GetTickCount64() - before, 30u);
    CloseHandle(e);
}

TEST(Events, AutoResetReleasesExactlyOneWaiter)
{
    HANDLE e = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    std::function<DWORD()> waiter = [&] { return WaitForSingleObject(e, INFINITE); };
    // Both threads run the same function object, which is fine because it only reads the event
    // handle.
    HANDLE threads[] = {StartThread(&waiter), StartThread(&waiter)};
    // It does not matter whether a thread is already waiting: the event stays set until one waiter
    // takes it.
    ASSERT_TRUE(SetEvent(e));
    const DWORD first = WaitForMultipleObjects(2, threads, FALSE, INFINITE);
    // WAIT_OBJECT_0 is 0, so a successful answer is the index itself, 0 or 1, and 1 - first is the
    // thread still waiting. A timeout or failure code would be too large and stops the test before
    // it is used as an index.
    ASSERT_LT(first, 2u);
    HANDLE other = threads[1 - first];
    EXPECT_EQ(WaitForSingleObject(other, 50), WAIT_TIMEOUT); // still blocked: one set, one release
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);      // and the event was consumed
    ASSERT_TRUE(SetEvent(e));
    EXPECT_EQ(JoinThread(other), WAIT_OBJECT_0);
    EXPECT_EQ(JoinThread(threads[first]), WAIT_OBJECT_0);
    CloseHandle(e);
}

TEST(Events, ManualResetReleasesEveryWaiter)
{
    HANDLE e = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    std::function<DWORD()> waiter = [&] { return WaitForSingleObject(e, INFINITE); };
    HANDLE threads[] = {StartThread(&waiter), StartThread(&waiter), StartThread(&waiter)};
    // The event stays set, so a thread that reaches its wait late passes as well.
    ASSERT_TRUE(SetEvent(e));
    EXPECT_EQ(WaitForMultipleObjects(3, threads, TRUE, INFINITE), WAIT_OBJECT_0);
    // Waiting on an ended thread does not use up its signal, so each one can be waited on again
    // here.
    for (HANDLE t : threads)
        EXPECT_EQ(JoinThread(t), WAIT_OBJECT_0);
    CloseHandle(e);
}

TEST(WaitMultiple, AnyAnswersTheLowestSignalledAndConsumesOnlyIt)
{
    HANDLE e[3];
    for (HANDLE& h : e)
        h = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    // Set in reverse order, so that the answer 1 shows that the position in the array decides and
    // not which event was set first.
    SetEvent(e[2]);
    SetEvent(e[1]);
    EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 0), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 0), WAIT_OBJECT_0 + 2);
    // The two earlier waits each took one event and e[0] was never set, so nothing is left for
    // either an immediate or a timed wait.
    EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 20), WAIT_TIMEOUT);
    for (HANDLE h : e)
        CloseHandle(h);
}

TEST(WaitMultiple, AllWaitsForEveryObjectAndConsumesNothingUntilThen)
{
    // Only the first event starts signalled, so a wait for all can't succeed until e[1] is set.
    HANDLE e[2] = {CreateEvent(nullptr, FALSE, TRUE, nullptr), CreateEvent(nullptr, FALSE, FALSE, nullptr)};
    EXPECT_EQ(WaitForMultipleObjects(2, e, TRUE, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForMultipleObjects(2, e, TRUE, 20), WAIT_TIMEOUT);
    // The failed waits left the first event signalled.
    std::function<DWORD()> waitAll = [&] { return WaitForMultipleObjects(2, e, TRUE, INFINITE); };
    HANDLE t = StartThread(&waitAll);
    // The thread must still be running here; had it ended, its wait for all would have returned
    // with one event unset.
    EXPECT_EQ(WaitForSingleObject(t, 20), WAIT_TIMEOUT);
    SetEvent(e[1]);
    EXPECT_EQ(JoinThread(t), WAIT_OBJECT_0);
    // Both auto-reset events were consumed together.
    EXPECT_EQ(WaitForSingleObject(e[0], 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(e[1], 0), WAIT_TIMEOUT);
    CloseHandle(e[0]);
    CloseHandle(e[1]);
}

TEST(WaitMultiple, BadArgumentsFail)
{
    HANDLE e = CreateEvent(nullptr, TRUE, TRUE, nullptr);
    // Each entry is the same valid handle, so the count, one above the limit, is the only thing
    // wrong with this array.
    std::vector<HANDLE> many(MAXIMUM_WAIT_OBJECTS + 1, e);
    const HANDLE twice[] = {e, e};
    // Each case breaks one rule: no handles, too many handles, a duplicate in a wait for all, and
    // a null array.
    struct Case {
        DWORD count;
        const HANDLE* handles;
        BOOL waitAll;
    } cases[] = {{0, twice, FALSE},
                 {MAXIMUM_WAIT_OBJECTS + 1, many.data(), FALSE},
                 {2, twice, TRUE},
                 {1, nullptr, FALSE}};
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(WaitForMultipleObjects(c.count, c.handles, c.waitAll, 0), WAIT_FAILED) << c.count;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << c.count;
    }
    // The same handle twice is fine when any one will do.
    EXPECT_EQ(WaitForMultipleObjects(2, twice, FALSE, 0), WAIT_OBJECT_0);
    CloseHandle(e);
}

TEST(NamedEvents, SameNameIsTheSameEventUntilTheLastHandleCloses)
{
    const char* name = "Sync test event";
    HANDLE a = CreateEvent(nullptr, FALSE, FALSE, name);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    HANDLE b = CreateEvent(nullptr, TRUE, TRUE, name); // the existing event's kind and state hold
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    HANDLE c = OpenEvent(EVENT_ALL_ACCESS, FALSE, name);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(a, b);
    // b was asked for as signalled and manual-reset, but it opened the existing event, which is
    // unsignalled and auto-reset.
    EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_TIMEOUT);
    SetEvent(a);
    EXPECT_EQ(WaitForSingleObject(c, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_TIMEOUT); // auto-reset: consumed through c

    // Other names and other kinds stay apart.
    HANDLE other = CreateEvent(nullptr, TRUE, TRUE, "Sync test event 2");
    EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_TIMEOUT);
    SetLastError(0);
    // Events and mutexes share one set of names, so a name held by an event can't be used to
    // create a mutex.
    EXPECT_EQ(CreateMutex(nullptr, FALSE, name), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    CloseHandle(other);

    // All three handles have to be closed before the name is free; while one is open, OpenEvent
    // would still find the event.
    CloseHandle(a);
    CloseHandle(b);
    CloseHandle(c);
    SetLastError(0);
    EXPECT_EQ(OpenEvent(SYNCHRONIZE, FALSE, name), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    HANDLE fresh = CreateEvent(nullptr, TRUE, FALSE, name);
    // The failed OpenEvent left ERROR_FILE_NOT_FOUND behind, so this shows that creating a new
    // event clears the last error itself.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(WaitForSingleObject(fresh, 0), WAIT_TIMEOUT);
    CloseHandle(fresh);
}

TEST(NamedEvents, ClassFormSharesTheName)
{
    // The arguments are the initial state, unsignalled, and then manual reset. Manual reset is
    // what lets two Lock calls in a row succeed below after a single SetEvent.
    CEvent first(FALSE, TRUE, "Sync test class event");
    CEvent second(FALSE, TRUE, "Sync test class event");
    EXPECT_FALSE(second.Lock(0));
    first.SetEvent();
    EXPECT_TRUE(second.Lock(0));
    // Without a second argument the constructor only attaches to the object and does not wait on
    // it.
    CSingleLock lock(&second);
    EXPECT_TRUE(lock.Lock(0));
    EXPECT_TRUE(lock.IsLocked());
    first.ResetEvent();
    CSingleLock blocked(&second);
    EXPECT_FALSE(blocked.Lock(10));
    EXPECT_FALSE(blocked.IsLocked());
}

// The three recursive locks, through one interface.
struct LockKind {
    // Printed with a failed expectation, since the same checks run for each kind.
    const char* name;
    std::function<void()> lock;
    std::function<BOOL()> tryLock; // from any thread, without waiting
    std::function<void()> unlock;
};

TEST(RecursiveLocks, OwnerReentersOthersWaitUntilEveryLevelIsLeft)
{
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    CCriticalSection ccs;
    CMutex mutex;
    std::vector<LockKind> kinds = {
        {"CRITICAL_SECTION", [&] { EnterCriticalSection(&cs); }, [&] { return TryEnterCriticalSection(&cs); },
         [&] { LeaveCriticalSection(&cs); }},
        {"CCriticalSection", [&] { ccs.Lock(); }, [&] { return ccs.Lock(0); }, [&] { ccs.Unlock(); }},
        {"CMutex", [&] { mutex.Lock(); }, [&] { return mutex.Lock(0); }, [&] { mutex.Unlock(); }},
    };
    for (auto& k : kinds) {
        // Answers 1 if the calling thread could take the lock. It gives the lock back on that same
        // thread, because a thread that ended as owner would spoil the checks that follow.
        auto tryAndRelease = [&] {
            const BOOL got = k.tryLock();
            if (got) k.unlock();
            return static_cast<DWORD>(got);
        };
        // Two locks and the successful tryLock make three levels, so three unlocks are needed.
        // After two of them the other thread must still be refused, and only the third lets it in.
        k.lock();
        k.lock();
        EXPECT_TRUE(k.tryLock()) << k.name; // a third level from the owner
        EXPECT_EQ(OnOtherThread(tryAndRelease), 0u) << k.name;
        k.unlock();
        k.unlock();
        EXPECT_EQ(OnOtherThread(tryAndRelease), 0u) << k.name << " still held once";
        k.unlock();
        EXPECT_EQ(OnOtherThread(tryAndRelease), 1u) << k.name;
    }
    DeleteCriticalSection(&cs);
}

TEST(RecursiveLocks, TimedLockOfAHeldCriticalSectionFails)
{
    CCriticalSection cs;
    // The two events fix the order: held tells the test that the lock is taken, and release keeps
    // the holder from leaving before the timed attempt has failed.
    CEvent held, release;
    std::function<DWORD()> holder = [&] {
        // Released by the destructor when the function returns, so the section is free once the
        // thread has been joined.
        CSingleLock lock(&cs, TRUE);
        held.SetEvent();
        release.Lock();
        return 0;
    };
    HANDLE t = StartThread(&holder);
    held.Lock();
    EXPECT_FALSE(cs.Lock(10));
    release.SetEvent();
    JoinThread(t);
    EXPECT_TRUE(cs.Lock(10));
    cs.Unlock();
}

TEST(SingleLock, LocksInConstructorAndReleasesInDestructor)
{
    CCriticalSection cs;
    // Has to ask from another thread: the section is recursive, so the owner's own attempt would
    // succeed even while it is held.
    auto freeElsewhere = [&] {
        return OnOtherThread([&] {
            const BOOL got = cs.Lock(0);
            if (got) cs.Unlock();
            return static_cast<DWORD>(got);
        });
    };
    {
        CSingleLock lock(&cs, TRUE);
        EXPECT_TRUE(lock.IsLocked());
        EXPECT_EQ(freeElsewhere(), 0u);
        EXPECT_TRUE(lock.Unlock());
        EXPECT_FALSE(lock.IsLocked());
        EXPECT_EQ(freeElsewhere(), 1u);
        // Locks twice but is released once by the destructor. If the second call added a level,
        // the section would still be held after the block and the check there would answer 0.
        EXPECT_TRUE(lock.Lock());
        EXPECT_TRUE(lock.Lock()); // already held: no second level
    }
    EXPECT_EQ(freeElsewhere(), 1u);
    CSingleLock idle(&cs);
    EXPECT_FALSE(idle.IsLocked());
}

TEST(Mutexes, OnlyTheOwnerReleases)
{
    // TRUE makes the creating thread the owner from the start.
    HANDLE m = CreateMutex(nullptr, TRUE, nullptr);
    // The last error is kept per thread, so it is read on the thread whose call failed and
    // returned as that thread's exit code.
    EXPECT_EQ(OnOtherThread([&] {
                  SetLastError(0);
                  return ReleaseMutex(m) ? 0u : GetLastError();
              }),
              static_cast<DWORD>(ERROR_NOT_OWNER));
    EXPECT_EQ(OnOtherThread([&] { return WaitForSingleObject(m, 0); }), WAIT_TIMEOUT);
    EXPECT_TRUE(ReleaseMutex(m));
    // The single level was given back by the call before, so this thread is no longer the owner
    // and is refused too.
    EXPECT_FALSE(ReleaseMutex(m));
    EXPECT_EQ(OnOtherThread([&] { return WaitForSingleObject(m, 0); }), WAIT_OBJECT_0);
    CloseHandle(m);
}

TEST(Mutexes, OwnerThatEndsAbandonsTheMutex)
{
    HANDLE m = CreateMutex(nullptr, FALSE, nullptr);
    // This thread takes the mutex and ends without releasing it.
    EXPECT_EQ(OnOtherThread([&] { return WaitForSingleObject(m, 0); }), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(m, INFINITE), WAIT_ABANDONED);
    // The next owner is told only once, and owns it now.
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
    EXPECT_EQ(OnOtherThread([&] { return WaitForSingleObject(m, 0); }), WAIT_TIMEOUT);
    // Two releases are needed because the abandoned wait and the wait after it each took one
    // level.
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_TRUE(ReleaseMutex(m));
    CloseHandle(m);
}

TEST(Interlocked, ReturnValuesFollowTheWindowsForms)
{
    // The value runs 5, 6, 5, 9, 12. Increment and decrement answer the new value, while the
    // exchange forms answer the one before the call.
    LONG v = 5;
    EXPECT_EQ(InterlockedIncrement(&v), 6);
    EXPECT_EQ(InterlockedDecrement(&v), 5);
    EXPECT_EQ(InterlockedExchange(&v, 9), 5);
    EXPECT_EQ(InterlockedExchangeAdd(&v, 3), 9);
    EXPECT_EQ(v, 12);
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 7), 12); // no match: unchanged
    EXPECT_EQ(v, 12);
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 12), 12);
    EXPECT_EQ(v, 1);

    // One above the largest unsigned 32-bit value, so an operation that cut to 32 bits would lose
    // it.
    const LONGLONG big = 0x100000000LL;
    LONGLONG w = big;
    EXPECT_EQ(InterlockedIncrement64(&w), big + 1);
    EXPECT_EQ(InterlockedDecrement64(&w), big);
    EXPECT_EQ(InterlockedExchangeAdd64(&w, big), big);
    EXPECT_EQ(InterlockedExchange64(&w, -1), 2 * big);
    EXPECT_EQ(InterlockedCompareExchange64(&w, big, -1), -1);
    EXPECT_EQ(w, big);
}

TEST(Interlocked, ConcurrentIncrementsAreNotLost)
{
    volatile LONG counter = 0;
    volatile LONGLONG counter64 = 0;
    constexpr int kPerThread = 20000;
    // Shared by all four threads. The counters are changed only through interlocked calls and are
    // compared after every thread is joined: 4 * 20000 = 80000 single steps, and 160000 for the
    // counter that goes up by 2.
    std::function<DWORD()> body = [&] {
        for (int i = 0; i < kPerThread; ++i) {
            InterlockedIncrement(&counter);
            InterlockedExchangeAdd64(&counter64, 2);
        }
        return 0;
    };
    HANDLE threads[4];
    for (HANDLE& t : threads)
        t = StartThread(&body);
    for (HANDLE t : threads)
        JoinThread(t);
    EXPECT_EQ(counter, 4 * kPerThread);
    EXPECT_EQ(counter64, 8 * kPerThread);
}

TEST(Ticks, TickCountIsTheLowPartOfTheMonotonicCount)
{
    const ULONGLONG a = GetTickCount64();
    // Read between the two 64-bit counts, so that their low 32 bits bracket it.
    const DWORD low = GetTickCount();
    const ULONGLONG b = GetTickCount64();
    EXPECT_LE(a, b);
    EXPECT_GE(low, static_cast<DWORD>(a));
    EXPECT_LE(low, static_cast<DWORD>(b));
}

} // namespace
