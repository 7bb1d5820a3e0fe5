/*
 * Starts threads through the Windows-style calls and checks what they really got from Linux:
 * processor mask, nice value, kernel thread id, stack and processor time. Most tests hand a record
 * on the test's own stack to the new thread, which fills it in; the test reads it after waiting
 * for the thread to end or for an event that the thread sets. That wait is also what keeps the
 * record alive long enough. Events and suspended starts hold a thread at a known point while it is
 * being inspected.
 */
#include "platform/core/Thread.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

namespace {

// Joins the two halves of a FILETIME into one count of 100 ns units, so that times can be added
// and compared. A high part of 1 and a low part of 5 give 4294967301.
uint64_t Ticks(const FILETIME& ft)
{
    return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

// Asks the kernel directly, where 0 means the calling thread, so the result does not depend on the
// affinity calls under test. Bit i stands for processor i, and processors from 64 up are left out.
DWORD_PTR CallingThreadMask()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof set, &set);
    DWORD_PTR mask = 0;
    for (int i = 0; i < 64; ++i)
        if (CPU_ISSET(i, &set)) mask |= DWORD_PTR{1} << i;
    return mask;
}

// What a thread saw about itself. Observe fills it in from inside the thread, since the mask,
// stack bounds and task name are those of the caller.
struct Observed {
    int runs = 0; // read only after the thread ends or before it starts
    DWORD threadId = 0;
    DWORD_PTR mask = 0;
    int nice = 0;
    std::string taskName;
    bool localInsideStack = false;
};

// Thread procedure that records its own surroundings in the Observed passed as p. The nice value
// is asked for by thread id, because Linux keeps it per thread. The fixed result 42 lets the tests
// check that the exit code comes through.
DWORD Observe(LPVOID p)
{
    auto* o = static_cast<Observed*>(p);
    int local = 0;
    const QxStackBounds b = GetThreadStackBounds();
    // The stack range includes its low end and excludes its high end.
    o->localInsideStack =
        reinterpret_cast<uintptr_t>(&local) >= b.low && reinterpret_cast<uintptr_t>(&local) < b.high;
    o->threadId = GetCurrentThreadId();
    o->mask = CallingThreadMask();
    o->nice = getpriority(PRIO_PROCESS, static_cast<id_t>(GetCurrentThreadId()));
    o->taskName = GetThreadTaskName();
    ++o->runs;
    return 42;
}

// Waits for the thread, takes its exit code and closes the handle, so h is invalid afterwards.
// Some tests use it after this on purpose, to see it refused.
DWORD Finish(HANDLE h)
{
    EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(h, &code));
    EXPECT_TRUE(CloseHandle(h));
    return code;
}

// Runs Observe with the start options in base and returns what it recorded. The procedure and
// parameter in base are replaced in a copy. The thread writes to the local o, so it must have
// ended before this function returns.
Observed RunObserved(const QxThreadStart& base)
{
    Observed o;
    QxThreadStart s = base;
    s.proc = Observe;
    s.param = &o;
    DWORD id = 0;
    HANDLE h = QxBeginThread(s, &id);
    EXPECT_NE(h, nullptr);
    // Without this a suspended start would leave Finish waiting forever.
    if (s.suspended) ResumeThread(h);
    EXPECT_EQ(Finish(h), 42u);
    EXPECT_EQ(o.threadId, id);
    return o;
}

TEST(Threads, StartSuspendedRunsOnlyAfterResume)
{
    Observed o;
    DWORD id = 0;
    HANDLE h = CreateThread(nullptr, 0, Observe, &o, CREATE_SUSPENDED, &id);
    ASSERT_NE(h, nullptr);
    // Gives a thread that wrongly started at once the time to show it.
    EXPECT_EQ(WaitForSingleObject(h, 20), WAIT_TIMEOUT);
    EXPECT_EQ(o.runs, 0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(h, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    // The answer is the suspend count before the call: 1 for the suspended start, and 0 further
    // down, when the thread has already ended.
    EXPECT_EQ(ResumeThread(h), 1u);
    EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0); // an ended thread stays signalled
    EXPECT_EQ(ResumeThread(h), 0u);
    EXPECT_EQ(o.runs, 1);
    EXPECT_EQ(o.threadId, id);
    EXPECT_NE(id, GetCurrentThreadId());
    EXPECT_TRUE(GetExitCodeThread(h, &code));
    EXPECT_EQ(code, 42u);
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_FAILED);
    EXPECT_EQ(ResumeThread(h), static_cast<DWORD>(-1));
    EXPECT_FALSE(GetExitCodeThread(h, &code));
}

TEST(Threads, IdsAreKernelThreadIds)
{
    // The test runs on the main thread, whose id is the process id.
    EXPECT_EQ(GetCurrentThreadId(), static_cast<DWORD>(getpid()));
    EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
    unsigned id = 0;
    Observed o;
    // This form returns the handle as an integer, and 0 means failure.
    const uintptr_t h = _beginthreadex(nullptr, 0, Observe, &o, 0, &id);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(Finish(reinterpret_cast<HANDLE>(h)), 42u);
    EXPECT_EQ(o.threadId, id);
}

TEST(Threads, StackBoundsAndTaskNameBelongToTheThread)
{
    SetThreadTaskName("Main Task");
    // The new thread starts with an empty name even though its creator has just set one.
    Observed o = RunObserved({});
    EXPECT_TRUE(o.localInsideStack);
    EXPECT_EQ(o.taskName, "");
    EXPECT_STREQ(GetThreadTaskName(), "Main Task");

    const std::string longName(300, 'n');
    SetThreadTaskName(longName.c_str());
    // kThreadTaskNameSize includes the terminator, so one character less than that is kept.
    EXPECT_EQ(std::string(GetThreadTaskName()), longName.substr(0, kThreadTaskNameSize - 1));
    SetThreadTaskName(nullptr);
    EXPECT_STREQ(GetThreadTaskName(), "");
}

TEST(Threads, AffinityIsCutToTheProcessMask)
{
    DWORD_PTR processMask = 0, systemMask = 0;
    ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask));
    EXPECT_EQ(processMask & systemMask, processMask);
    EXPECT_EQ(processMask, CallingThreadMask());
    const DWORD_PTR outside = ~processMask;
    // Isolates the lowest set bit: for 1100 in binary, the complement plus one ends in 0100, and
    // the AND leaves 0100.
    const DWORD_PTR lowest = processMask & (~processMask + 1);
    // The requested mask is cut to the process mask, and if nothing remains the whole process mask
    // is used. With processors 0 and 1 in the process, asking for 0, 2 and 3 gives just 0, while
    // asking for 2 and 3 gives both 0 and 1.
    struct Case {
        const char* what;
        DWORD_PTR mask;
        DWORD_PTR expected;
    } cases[] = {
        {"no mask", 0, processMask},
        {"one processor of the process", lowest, lowest},
        {"that processor and others outside", lowest | outside, lowest},
        {"only processors outside", outside, processMask},
    };
    for (const Case& c : cases) {
        if (c.mask == outside && outside == 0) continue; // the process has all 64
        QxThreadStart s;
        s.affinity = c.mask;
        EXPECT_EQ(RunObserved(s).mask, c.expected) << c.what;
    }
}

TEST(Threads, SetAffinityRefusesAMaskOutsideTheProcess)
{
    DWORD_PTR processMask = 0, systemMask = 0;
    ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask));
    const DWORD_PTR lowest = processMask & (~processMask + 1);
    // Keeps the thread alive in a wait while its mask is changed from outside.
    HANDLE go = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HANDLE t = CreateThread(
        nullptr, 0, [](LPVOID p) { return WaitForSingleObject(static_cast<HANDLE>(p), INFINITE); }, go, 0,
        nullptr);
    if (~processMask != 0) {
        SetLastError(0);
        EXPECT_EQ(SetThreadAffinityMask(t, ~processMask), 0u);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    EXPECT_EQ(SetThreadAffinityMask(t, lowest), processMask); // the previous mask
    // The answer is the mask before the call, so it also proves that the call above took effect.
    EXPECT_EQ(SetThreadAffinityMask(t, processMask), lowest);
    SetEvent(go);
    Finish(t);
    EXPECT_EQ(SetThreadAffinityMask(t, processMask), 0u); // closed
    CloseHandle(go);
}

TEST(Threads, LowerPrioritiesBecomeHigherNiceValues)
{
    // -1 is a valid nice value as well as getpriority's failure result, so only errno can tell
    // them apart.
    errno = 0;
    const int base = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
    ASSERT_EQ(errno, 0);
    // Nice values stop at 19: from a base of 0 the first two cases give 5 and 10, from a base of
    // 12 they give 17 and 19.
    struct Case {
        int priority;
        int nice;
    } cases[] = {
        {THREAD_PRIORITY_BELOW_NORMAL, std::min(base + 5, 19)},
        {THREAD_PRIORITY_LOWEST, std::min(base + 10, 19)},
        {THREAD_PRIORITY_IDLE, 19},
    };
    for (const Case& c : cases) {
        QxThreadStart s;
        s.priority = c.priority;
        EXPECT_EQ(RunObserved(s).nice, c.nice) << c.priority;
    }
    // A raise that may be refused still starts the thread.
    QxThreadStart s;
    s.priority = THREAD_PRIORITY_TIME_CRITICAL;
    // A lower nice value is a higher priority. The result equals base if the system refused the
    // raise and is below it if the raise was allowed.
    EXPECT_LE(RunObserved(s).nice, base);
}

TEST(Threads, PriorityIsKeptAndCheckedPerThread)
{
    // Started suspended so that it can't end while its priority is being set and read.
    HANDLE t = CreateThread(
        nullptr, 0, [](LPVOID) -> DWORD { return 0; }, nullptr, CREATE_SUSPENDED, nullptr);
    EXPECT_EQ(GetThreadPriority(t), THREAD_PRIORITY_NORMAL);
    EXPECT_TRUE(SetThreadPriority(t, THREAD_PRIORITY_LOWEST));
    EXPECT_EQ(GetThreadPriority(t), THREAD_PRIORITY_LOWEST);
    SetLastError(0);
    EXPECT_FALSE(SetThreadPriority(t, 7));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // The refused value left the earlier setting in place.
    EXPECT_EQ(GetThreadPriority(t), THREAD_PRIORITY_LOWEST);
    ResumeThread(t);
    Finish(t);
    EXPECT_EQ(GetThreadPriority(t), THREAD_PRIORITY_ERROR_RETURN);
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_NORMAL);
}

// Spins until its own processor clock has advanced by the asked amount, then reports and waits.
struct Busy {
    // In units of 100 ns, the same as FILETIME, so it compares directly with Ticks; 200000 is 20
    // ms.
    uint64_t spin100ns;
    HANDLE done;
    HANDLE release;
};

DWORD SpinThenWait(LPVOID p)
{
    auto* b = static_cast<Busy*>(p);
    // Seconds times 10000000 plus nanoseconds over 100 gives the same 100 ns units.
    auto now = [] {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return static_cast<uint64_t>(ts.tv_sec) * 10000000u + static_cast<uint64_t>(ts.tv_nsec) / 100u;
    };
    const uint64_t start = now();
    // The clock counts only this thread's processor time, so time spent waiting for a processor
    // does not shorten the work.
    while (now() - start < b->spin100ns) {
    }
    // Reports first and then blocks, so that the test can read the times of a thread that is still
    // alive but has stopped working.
    SetEvent(b->done);
    return WaitForSingleObject(b->release, INFINITE);
}

TEST(Threads, ProcessorTimeGrowsWithWork)
{
    Busy b{200000, CreateEvent(nullptr, TRUE, FALSE, nullptr), CreateEvent(nullptr, TRUE, FALSE, nullptr)};
    HANDLE t = CreateThread(nullptr, 0, SpinThenWait, &b, CREATE_SUSPENDED, nullptr);
    FILETIME creation, exit, kernel, user;
    ASSERT_TRUE(GetThreadTimes(t, &creation, &exit, &kernel, &user));
    const uint64_t before = Ticks(kernel) + Ticks(user);
    EXPECT_LT(before, b.spin100ns);
    ResumeThread(t);
    ASSERT_EQ(WaitForSingleObject(b.done, INFINITE), WAIT_OBJECT_0);
    ASSERT_TRUE(GetThreadTimes(t, &creation, &exit, &kernel, &user));
    const uint64_t busy = Ticks(kernel) + Ticks(user);
    EXPECT_GE(busy - before, b.spin100ns);
    // The exit time stays zero while the thread has not ended.
    EXPECT_EQ(Ticks(exit), 0u);

    FILETIME pc, pe, pk, pu;
    // Read after the thread's own times, so the process total can't miss any of the work counted
    // in busy.
    ASSERT_TRUE(GetProcessTimes(GetCurrentProcess(), &pc, &pe, &pk, &pu));
    EXPECT_GE(Ticks(pk) + Ticks(pu), busy); // the process includes the thread
    EXPECT_LE(Ticks(pc), Ticks(creation));

    SetEvent(b.release);
    ASSERT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
    ASSERT_TRUE(GetThreadTimes(t, &creation, &exit, &kernel, &user)); // still answers after the end
    EXPECT_GE(Ticks(kernel) + Ticks(user), busy);
    EXPECT_GE(Ticks(exit), Ticks(creation));
    CloseHandle(t);
    // The thread waits on release, so the events are closed only after it has ended.
    CloseHandle(b.done);
    CloseHandle(b.release);
}

TEST(Threads, WaitingOnSeveralThreads)
{
    HANDLE go = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    auto waitGo = [](LPVOID p) { return WaitForSingleObject(static_cast<HANDLE>(p), INFINITE); };
    HANDLE t[3];
    for (HANDLE& h : t)
        h = CreateThread(nullptr, 0, waitGo, go, 0, nullptr);
    EXPECT_EQ(WaitForMultipleObjects(3, t, FALSE, 10), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForMultipleObjects(3, t, TRUE, 10), WAIT_TIMEOUT);
    SetEvent(go);
    EXPECT_EQ(WaitForMultipleObjects(3, t, TRUE, INFINITE), WAIT_OBJECT_0);
    // The exit code is the result of the thread's own wait on go, hence WAIT_OBJECT_0.
    for (HANDLE h : t)
        EXPECT_EQ(Finish(h), WAIT_OBJECT_0);
    CloseHandle(go);
}

// Shared between the test and the thread it starts; the test creates and closes the event.
struct WinThreadRun {
    HANDLE ran;
    DWORD threadId = 0;
};

// Stores the id before setting the event, so a test that has waited on ran can read threadId even
// though the thread may still be running.
UINT RecordWinThread(LPVOID p)
{
    auto* r = static_cast<WinThreadRun*>(p);
    r->threadId = GetCurrentThreadId();
    SetEvent(r->ran);
    return 7;
}

TEST(WinThread, KeptObjectCanBeWaitedOn)
{
    WinThreadRun run{CreateEvent(nullptr, TRUE, FALSE, nullptr)};
    // Started suspended so that m_bAutoDelete can be cleared before the thread runs; otherwise the
    // object could be gone by the time the test uses it.
    CWinThread* t = AfxBeginThread(RecordWinThread, &run, THREAD_PRIORITY_BELOW_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(t, nullptr);
    t->m_bAutoDelete = FALSE;
    EXPECT_EQ(t->GetThreadPriority(), THREAD_PRIORITY_BELOW_NORMAL);
    EXPECT_EQ(WaitForSingleObject(run.ran, 10), WAIT_TIMEOUT);
    EXPECT_EQ(t->ResumeThread(), 1u);
    EXPECT_EQ(WaitForSingleObject(*t, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(t->m_hThread, &code));
    EXPECT_EQ(code, 7u);
    EXPECT_EQ(run.threadId, t->m_nThreadID);
    // With automatic deletion off the object belongs to the test, which deletes it once the thread
    // has ended.
    delete t;
    CloseHandle(run.ran);
}

TEST(WinThread, AutoDeletedObjectRunsAndCleansUp)
{
    WinThreadRun run{CreateEvent(nullptr, TRUE, FALSE, nullptr)};
    // The pointer is only compared with null and not kept, because the object may be deleted as
    // soon as the thread ends.
    ASSERT_NE(AfxBeginThread(RecordWinThread, &run), nullptr);
    EXPECT_EQ(WaitForSingleObject(run.ran, INFINITE), WAIT_OBJECT_0);
    EXPECT_NE(run.threadId, 0u);
    CloseHandle(run.ran);
}

} // namespace
