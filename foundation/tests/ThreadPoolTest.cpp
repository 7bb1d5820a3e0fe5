/*
 * Checks thread start with a processor mask and the task pool built on top of it, using real
 * threads. Threads report back through events and shared structures that live on the test's stack,
 * so a test has to wait for its threads before it returns. The mask test needs a process confined
 * to two processors and gets one by forking and running this same binary again with a filter. The
 * pool tests first drive the task table from a single thread, then let several workers claim from
 * it, and finish with the lock and worker events.
 */
#include "foundation/ThreadPool.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <set>
#include <vector>

namespace {

// Asks for the calling thread's processors (pid 0) and folds them into a Windows-style mask,
// processor n becoming bit n. Processors 0 and 1 give 0x3; those beyond the width of DWORD_PTR are
// left out.
DWORD_PTR CurrentAffinity()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof set, &set);
    DWORD_PTR mask = 0;
    for (int i = 0; i < static_cast<int>(sizeof(DWORD_PTR) * 8); ++i)
        if (CPU_ISSET(i, &set)) mask |= DWORD_PTR{1} << i;
    return mask;
}

// Carries the answer from the started thread to the test. The event is manual-reset, so it stays
// signalled once the mask has been reported.
struct AffinityProbe {
    HANDLE done = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    std::atomic<DWORD_PTR> mask{0};
    ~AffinityProbe() { CloseHandle(done); }
};

UINT ReportAffinity(LPVOID p)
{
    auto* probe = static_cast<AffinityProbe*>(p);
    // The mask has to be stored before the event is set, because the waiting side reads it as soon
    // as its wait ends.
    probe->mask = CurrentAffinity();
    SetEvent(probe->done);
    return 0;
}

// Starts a thread with the requested mask and returns the mask that thread really ran with. The
// probe is on this stack, so the wait has to come before the return.
DWORD_PTR AffinityOfThreadStartedWith(DWORD_PTR mask)
{
    AffinityProbe probe;
    CWinThread* t =
        BeginThreadWithAffinity(&ReportAffinity, &probe, THREAD_PRIORITY_NORMAL, FALSE, 0, nullptr, mask);
    // EXPECT rather than ASSERT, since ASSERT returns without a value and does not compile in a
    // function that returns one.
    EXPECT_NE(t, nullptr);
    EXPECT_EQ(WaitForSingleObject(probe.done, INFINITE), WAIT_OBJECT_0);
    return probe.mask;
}

} // namespace

// Runs only inside the child process that the test below starts on processors 0 and 1.
TEST(ThreadAffinityChild, MaskOutsideTheProcessLeavesTheThreadUnpinned)
{
    // In an ordinary run of all tests the variable is absent and the test skips itself.
    if (!std::getenv("ZEVA_AFFINITY_CHILD")) GTEST_SKIP() << "runs in a restricted child process";
    // Confirms the starting point first: sched_setaffinity can succeed with only part of the
    // requested set, and the expectations below hold only for exactly processors 0 and 1.
    ASSERT_EQ(CurrentAffinity(), DWORD_PTR{0x3});
    EXPECT_EQ(AffinityOfThreadStartedWith(0x4), DWORD_PTR{0x3}); // no processor in common: not pinned
    EXPECT_EQ(AffinityOfThreadStartedWith(0x6), DWORD_PTR{0x2}); // cut to the process's processors
    // A mask of 0 asks for no pinning, so the thread keeps both processors.
    EXPECT_EQ(AffinityOfThreadStartedWith(0), DWORD_PTR{0x3});
}

// The child narrows its own processors and then executes this binary again; the affinity survives
// execv, so the new process has the narrow set from its first instruction. The parent only judges
// the exit status: 0 when the child's tests passed, 3 when narrowing failed, 4 when execv failed.
TEST(BeginThreadWithAffinity, MaskIsCutToTheProcessProcessors)
{
    if (sysconf(_SC_NPROCESSORS_ONLN) < 2) GTEST_SKIP() << "needs two processors";
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(0, &set);
        CPU_SET(1, &set);
        // _exit skips the exit handlers and stdio buffers inherited from the parent, which would
        // otherwise run or be written twice.
        if (sched_setaffinity(0, sizeof set, &set) != 0) _exit(3);
        setenv("ZEVA_AFFINITY_CHILD", "1", 1);
        char filter[] = "--gtest_filter=ThreadAffinityChild.*";
        char self[] = "/proc/self/exe";
        char* argv[] = {self, filter, nullptr};
        execv(self, argv);
        // Reached only when execv fails, as it does not return on success.
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A child killed by a signal has no exit status to read, so this is checked first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(BeginThreadWithAffinity, SuspendedThreadRunsOnlyWhenResumed)
{
    AffinityProbe probe;
    CWinThread* t = BeginThreadWithAffinity(&ReportAffinity, &probe, THREAD_PRIORITY_NORMAL, TRUE);
    ASSERT_NE(t, nullptr);
    // A wait of 0 only polls: the thread is still suspended and has reported nothing.
    EXPECT_EQ(WaitForSingleObject(probe.done, 0), WAIT_TIMEOUT);
    ResumeThreadObject(t);
    EXPECT_EQ(WaitForSingleObject(probe.done, INFINITE), WAIT_OBJECT_0);
    ResumeThreadObject(nullptr); // ignored
}

// Follows one table through its life on a single thread. The claimed slot stores the argument of
// ClaimNextTask, and a slot with a nonzero value counts as taken.
TEST(MultiThreadMgr, ClaimsTasksInOrderThenAnswersMinusOne)
{
    MultiThreadMgr pool;
    EXPECT_EQ(pool.ClaimNextTask(1), -1); // no table yet
    pool.SetTaskCount(3);
    EXPECT_EQ(pool.ClaimNextTask(1), 0);
    EXPECT_EQ(pool.ClaimNextTask(1), 1);
    EXPECT_EQ(pool.ClaimNextTask(0), 2); // 0 only asks; the task stays free
    EXPECT_EQ(pool.ClaimNextTask(1), 2);
    EXPECT_EQ(pool.ClaimNextTask(1), -1);

    pool.SetTaskCount(2); // within the capacity: reused and cleared
    pool.MarkAllTasks(1);
    EXPECT_EQ(pool.ClaimNextTask(1), -1);

    pool.SetTaskCount(40); // beyond the capacity: a new table
    EXPECT_EQ(pool.ClaimNextTask(7), 0);
    EXPECT_EQ(pool.GetTaskValue(0), 7u);
    pool.SetStop(TRUE);
    // Stopping refuses claims without using up a task: once it is lifted, task 1 is the next one
    // handed out.
    EXPECT_EQ(pool.ClaimNextTask(1), -1);
    pool.SetStop(FALSE);
    EXPECT_EQ(pool.ClaimNextTask(1), 1);
    pool.SetTaskCount(0);
    EXPECT_EQ(pool.ClaimNextTask(1), -1);
}

namespace {

// State shared by the workers of one test. The test sets pool and running before it starts any
// thread; running must equal the number of workers that will really start, as too high a count
// leaves allEnded unset and too low a count sets it early.
struct SharedWork {
    MultiThreadMgr* pool = nullptr;
    std::mutex mu;
    std::vector<int> done;
    std::set<int> indices;
    std::atomic<int> running{0};
    HANDLE allEnded = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    ~SharedWork() { CloseHandle(allEnded); }

    void EndWorker()
    {
        // The decrement and the test are one atomic step, so of four workers seeing 3, 2, 1 and 0
        // just one sets the event.
        if (--running == 0) SetEvent(allEnded);
    }
};

UINT Worker(LPVOID p)
{
    auto* w = static_cast<SharedWork*>(p);
    // Claiming happens outside the mutex so that workers really compete for tasks; the lock only
    // guards the vector.
    for (int task; (task = w->pool->ClaimNextTask(1)) >= 0;) {
        std::lock_guard lk(w->mu);
        w->done.push_back(task);
    }
    w->EndWorker();
    return 0;
}

UINT NumberedWorker(LPVOID p)
{
    // The worker owns its parameter block and frees it on return; the SharedWork behind pParam
    // still belongs to the test.
    std::unique_ptr<stMultiThreadParam> param(static_cast<stMultiThreadParam*>(p));
    auto* w = static_cast<SharedWork*>(param->pParam);
    {
        std::lock_guard lk(w->mu);
        // Recorded before Worker runs, and so before EndWorker, which lets the test read the set
        // without the lock after allEnded.
        w->indices.insert(param->nIndex);
    }
    return Worker(w);
}

// Makes the second of the pool's thread starts fail, without a thread being created, and passes
// the others on to the real one.
class FailingSecondStart : public MultiThreadMgr {
protected:
    CWinThread* BeginWorker(AFX_THREADPROC proc, LPVOID param, int priority, UINT stackSize,
                            LPSECURITY_ATTRIBUTES attributes) override
    {
        if (++m_calls == 2) return nullptr;
        return MultiThreadMgr::BeginWorker(proc, param, priority, stackSize, attributes);
    }

private:
    int m_calls = 0;
};

} // namespace

TEST(MultiThreadMgr, WorkersShareEveryTaskExactlyOnce)
{
    MultiThreadMgr pool;
    pool.SetStartDelay(0);
    pool.SetTaskCount(25);
    SharedWork work;
    work.pool = &pool;
    work.running = 4;
    ASSERT_EQ(pool.StartThreads(&Worker, 4, &work), 4);
    ASSERT_EQ(WaitForSingleObject(work.allEnded, INFINITE), WAIT_OBJECT_0);
    std::set<int> unique(work.done.begin(), work.done.end());
    // 25 entries, 25 of them distinct, none negative and the largest 24: together that leaves
    // exactly the tasks 0 to 24, each run once.
    EXPECT_EQ(work.done.size(), 25u);
    EXPECT_EQ(unique.size(), 25u);
    EXPECT_EQ(*unique.rbegin(), 24);
}

TEST(MultiThreadMgr, StartsNoWorkerWhenNothingIsLeftOrItStops)
{
    MultiThreadMgr pool;
    pool.SetStartDelay(0);
    SharedWork work;
    work.pool = &pool;
    pool.SetTaskCount(3);
    pool.MarkAllTasks(1);
    EXPECT_EQ(pool.StartThreads(&Worker, 4, &work), 0);
    // Setting the count again clears the marks, so the second 0 is due to the stop flag alone.
    pool.SetTaskCount(3);
    pool.SetStop(TRUE);
    EXPECT_EQ(pool.StartThreads(&Worker, 4, &work), 0);
    EXPECT_EQ(pool.GetStartedCount(), 0);
}

TEST(MultiThreadMgr, NumberedWorkersGetTheirOwnIndexAndFailedStartsAreNotCounted)
{
    FailingSecondStart pool;
    pool.SetStartDelay(0);
    pool.SetNumberedParams(TRUE);
    pool.SetCpuLimiting(4, 0.5);
    pool.SetTaskCount(8);
    SharedWork work;
    work.pool = &pool;
    work.running = 3; // the second start fails
    EXPECT_EQ(pool.StartThreads(&NumberedWorker, 4, &work), 3);
    EXPECT_EQ(pool.GetStartedCount(), 3);
    ASSERT_EQ(WaitForSingleObject(work.allEnded, INFINITE), WAIT_OBJECT_0);
    // The failed start uses up index 1 instead of passing it on, so a worker's index keeps
    // matching its limiter slot.
    EXPECT_EQ(work.indices, (std::set<int>{0, 2, 3}));
    EXPECT_EQ(work.done.size(), 8u);
    EXPECT_TRUE(pool.GetLimiter(0)->IsStarted());
    EXPECT_FALSE(pool.GetLimiter(1)->IsStarted()); // no thread, no limiter
    EXPECT_DOUBLE_EQ(pool.GetLimiter(2)->GetTargetUsage(), 0.5);
}

TEST(MultiThreadMgr, TaskLockEventIsSignalledWhenTheLockClears)
{
    MultiThreadMgr pool;
    pool.SetTaskLock(5, TRUE);
    EXPECT_EQ(pool.GetTaskLock(), 5);
    ASSERT_NE(pool.GetTaskLockEvent(), nullptr);
    EXPECT_EQ(WaitForSingleObject(pool.GetTaskLockEvent(), 0), WAIT_TIMEOUT);
    // Clearing sets the lock back to 0 and signals the event, which releases one wait.
    pool.ClearTaskLock();
    EXPECT_EQ(pool.GetTaskLock(), 0);
    EXPECT_EQ(WaitForSingleObject(pool.GetTaskLockEvent(), 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(pool.GetTaskLockEvent(), 0), WAIT_TIMEOUT); // auto-reset
}

TEST(MultiThreadMgr, WorkerEventsAreSetForEveryWorker)
{
    MultiThreadMgr pool;
    // With a wait time of 0 the waits below poll instead of blocking.
    pool.SetEventWaitTime(0);
    pool.CreateWorkerEvents(2);
    EXPECT_EQ(pool.WaitForWorkerEvent(0, FALSE), WAIT_TIMEOUT);
    pool.SignalAllWorkerEvents(FALSE);
    EXPECT_EQ(pool.WaitForWorkerEvent(0, TRUE), WAIT_OBJECT_0);
    EXPECT_EQ(pool.WaitForWorkerEvent(0, FALSE), WAIT_TIMEOUT); // reset after the wait
    // Each worker has its own event: the reset of worker 0's leaves worker 1's signalled. Two
    // events mean indices 0 and 1, so 2 fails.
    EXPECT_EQ(pool.WaitForWorkerEvent(1, FALSE), WAIT_OBJECT_0);
    EXPECT_EQ(pool.WaitForWorkerEvent(2, FALSE), WAIT_FAILED);
}
