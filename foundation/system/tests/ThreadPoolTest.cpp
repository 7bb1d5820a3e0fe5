#include "foundation/system/ThreadPool.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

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

struct AffinityProbe {
    HANDLE done = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    std::atomic<DWORD_PTR> mask{0};
    ~AffinityProbe() { CloseHandle(done); }
};

UINT ReportAffinity(LPVOID p)
{
    auto* probe = static_cast<AffinityProbe*>(p);
    probe->mask = CurrentAffinity();
    SetEvent(probe->done);
    return 0;
}

DWORD_PTR AffinityOfThreadStartedWith(DWORD_PTR mask)
{
    AffinityProbe probe;
    CWinThread* t =
        BeginThreadWithAffinity(&ReportAffinity, &probe, THREAD_PRIORITY_NORMAL, FALSE, 0, nullptr, mask);
    EXPECT_NE(t, nullptr);
    EXPECT_EQ(WaitForSingleObject(probe.done, INFINITE), WAIT_OBJECT_0);
    return probe.mask;
}

} // namespace

// Runs only inside the child process that the test below starts on processors 0 and 1.
TEST(ThreadAffinityChild, MaskOutsideTheProcessLeavesTheThreadUnpinned)
{
    if (!std::getenv("ZEVA_AFFINITY_CHILD")) GTEST_SKIP() << "runs in a restricted child process";
    ASSERT_EQ(CurrentAffinity(), DWORD_PTR{0x3});
    EXPECT_EQ(AffinityOfThreadStartedWith(0x4), DWORD_PTR{0x3}); // no processor in common: not pinned
    EXPECT_EQ(AffinityOfThreadStartedWith(0x6), DWORD_PTR{0x2}); // cut to the process's processors
    EXPECT_EQ(AffinityOfThreadStartedWith(0), DWORD_PTR{0x3});
}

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
        if (sched_setaffinity(0, sizeof set, &set) != 0) _exit(3);
        setenv("ZEVA_AFFINITY_CHILD", "1", 1);
        char filter[] = "--gtest_filter=ThreadAffinityChild.*";
        char self[] = "/proc/self/exe";
        char* argv[] = {self, filter, nullptr};
        execv(self, argv);
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(BeginThreadWithAffinity, SuspendedThreadRunsOnlyWhenResumed)
{
    AffinityProbe probe;
    CWinThread* t = BeginThreadWithAffinity(&ReportAffinity, &probe, THREAD_PRIORITY_NORMAL, TRUE);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(WaitForSingleObject(probe.done, 0), WAIT_TIMEOUT);
    ResumeThreadObject(t);
    EXPECT_EQ(WaitForSingleObject(probe.done, INFINITE), WAIT_OBJECT_0);
    ResumeThreadObject(nullptr); // ignored
}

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
    EXPECT_EQ(pool.ClaimNextTask(1), -1);
    pool.SetStop(FALSE);
    EXPECT_EQ(pool.ClaimNextTask(1), 1);
    pool.SetTaskCount(0);
    EXPECT_EQ(pool.ClaimNextTask(1), -1);
}

namespace {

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
        if (--running == 0) SetEvent(allEnded);
    }
};

UINT Worker(LPVOID p)
{
    auto* w = static_cast<SharedWork*>(p);
    for (int task; (task = w->pool->ClaimNextTask(1)) >= 0;) {
        std::lock_guard lk(w->mu);
        w->done.push_back(task);
    }
    w->EndWorker();
    return 0;
}

UINT NumberedWorker(LPVOID p)
{
    std::unique_ptr<stMultiThreadParam> param(static_cast<stMultiThreadParam*>(p));
    auto* w = static_cast<SharedWork*>(param->pParam);
    {
        std::lock_guard lk(w->mu);
        w->indices.insert(param->nIndex);
    }
    return Worker(w);
}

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
    pool.ClearTaskLock();
    EXPECT_EQ(pool.GetTaskLock(), 0);
    EXPECT_EQ(WaitForSingleObject(pool.GetTaskLockEvent(), 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(pool.GetTaskLockEvent(), 0), WAIT_TIMEOUT); // auto-reset
}

TEST(MultiThreadMgr, WorkerEventsAreSetForEveryWorker)
{
    MultiThreadMgr pool;
    pool.SetEventWaitTime(0);
    pool.CreateWorkerEvents(2);
    EXPECT_EQ(pool.WaitForWorkerEvent(0, FALSE), WAIT_TIMEOUT);
    pool.SignalAllWorkerEvents(FALSE);
    EXPECT_EQ(pool.WaitForWorkerEvent(0, TRUE), WAIT_OBJECT_0);
    EXPECT_EQ(pool.WaitForWorkerEvent(0, FALSE), WAIT_TIMEOUT); // reset after the wait
    EXPECT_EQ(pool.WaitForWorkerEvent(1, FALSE), WAIT_OBJECT_0);
    EXPECT_EQ(pool.WaitForWorkerEvent(2, FALSE), WAIT_FAILED);
}

// ---- the batch protocol ---------------------------------------------------------------------------

TEST(MultiThreadMgrBatches, OnlyTheLastWorkerSignalsTheEnd)
{
    MultiThreadMgr pool;
    const std::atomic<int> idle{0};
    EXPECT_EQ(pool.WaitForTasks(&idle, 0, 0), WAIT_FAILED) << "no batch was ever armed";
    pool.SetRunningCount(3, TRUE);
    pool.TaskDone();
    pool.TaskDone();
    EXPECT_EQ(pool.GetRunningCount(), 1);
    // The flag differs from the value: one step only.
    EXPECT_EQ(pool.WaitForTasks(&idle, 1, 10), WAIT_TIMEOUT);
    pool.TaskDone();
    EXPECT_EQ(pool.GetRunningCount(), 0);
    EXPECT_EQ(pool.WaitForTasks(&idle, 1, 10), WAIT_OBJECT_0);
    // Never below 0, and no second signal.
    pool.TaskDone();
    EXPECT_EQ(pool.GetRunningCount(), 0);
    EXPECT_EQ(pool.WaitForTasks(nullptr, 0, 10), WAIT_TIMEOUT);
}

TEST(MultiThreadMgrBatches, ReArmingForgetsAnEndNobodyWaitedFor)
{
    MultiThreadMgr pool;
    pool.SetRunningCount(1, TRUE);
    pool.TaskDone();
    pool.SetRunningCount(2, TRUE);
    EXPECT_EQ(pool.WaitForTasks(nullptr, 0, 10), WAIT_TIMEOUT);
    // Without reset only the count changes.
    pool.SetRunningCount(1, FALSE);
    pool.TaskDone();
    EXPECT_EQ(pool.WaitForTasks(nullptr, 0, 10), WAIT_OBJECT_0);
}

TEST(MultiThreadMgrBatches, AbortEndsTheBatchAtOnce)
{
    MultiThreadMgr pool;
    pool.SetRunningCount(4, TRUE);
    pool.AbortTasks();
    EXPECT_EQ(pool.GetRunningCount(), 0);
    EXPECT_EQ(pool.WaitForTasks(nullptr, 0, 0), WAIT_OBJECT_0);
}

TEST(MultiThreadMgrBatches, AWorkerOfAnAbortedBatchNeitherClaimsNorReportsInTheNext)
{
    MultiThreadMgr pool;
    pool.SetThreadCount(4);
    pool.SetRunningCount(1, TRUE);
    const unsigned late = pool.JoinBatch();
    EXPECT_EQ(pool.AddThread(1, late), 0);
    pool.AbortTasks();
    // The next batch: two workers, four tasks.
    pool.SetThreadCount(4);
    pool.SetRunningCount(2, TRUE);
    const unsigned now = pool.JoinBatch();
    EXPECT_NE(now, late);
    EXPECT_EQ(pool.GetBusyCount(), 2);
    EXPECT_EQ(pool.AddThread(1, late), -1);
    pool.TaskDone(late);
    EXPECT_EQ(pool.GetRunningCount(), 2);
    EXPECT_EQ(pool.GetBusyCount(), 1);
    EXPECT_EQ(pool.AddThread(1, now), 0);
    pool.TaskDone(now);
    EXPECT_EQ(pool.GetRunningCount(), 1);
    EXPECT_EQ(pool.WaitForTasks(nullptr, 0, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(pool.GetBusyCount(), 0);
}

TEST(MultiThreadMgrBatches, NamedWorkerEventsAreNeverSharedBetweenPools)
{
    MultiThreadMgr a, b;
    a.CreateWorkerEvents(2, "PoolTestLock");
    b.CreateWorkerEvents(2, "PoolTestLock");
    HANDLE named = OpenEvent(EVENT_ALL_ACCESS, FALSE, "PoolTestLock1");
    ASSERT_NE(named, nullptr);
    b.WakeWorkers(FALSE);
    // b's events are its own: a's worker 1, whose event holds the name, is not woken.
    EXPECT_EQ(WaitForSingleObject(named, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    a.WakeWorkers(FALSE);
    EXPECT_EQ(WaitForSingleObject(named, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(named);
}

TEST(MultiThreadMgrBatches, WaitGoesOnInStepsWhileTheFlagHolds)
{
    MultiThreadMgr pool;
    pool.SetRunningCount(1, TRUE);
    std::atomic<int> keep{1};
    std::thread clear([&] {
        Sleep(60);
        keep = 0;
    });
    const ULONGLONG start = GetTickCount64();
    EXPECT_EQ(pool.WaitForTasks(&keep, 1, 5), WAIT_TIMEOUT);
    EXPECT_GE(GetTickCount64() - start, 50u);
    clear.join();
}

namespace {

// Workers that run batch after batch: each waits for its start, takes tasks until none is left,
// and reports its end.
struct BatchWork {
    MultiThreadMgr pool;
    std::atomic<int> next{0};
    std::mutex mu;
    std::vector<int> done;
    std::atomic<int> batches{0};
    std::atomic<int> ended{0};
};

UINT BatchWorker(LPVOID p)
{
    std::unique_ptr<stMultiThreadParam> param(static_cast<stMultiThreadParam*>(p));
    auto* w = static_cast<BatchWork*>(param->pParam);
    for (;;) {
        w->pool.WaitForStart(param->nIndex, TRUE);
        if (w->pool.IsStopping()) {
            ++w->ended;
            return 0;
        }
        for (int task; (task = w->pool.AddThread(1)) >= 0;) {
            std::lock_guard lk(w->mu);
            w->done.push_back(w->batches.load() * 100 + task);
        }
        w->pool.TaskDone();
    }
}

} // namespace

TEST(MultiThreadMgrBatches, WorkersRunEveryTaskOfEachBatchOnce)
{
    BatchWork w;
    constexpr int kWorkers = 4;
    w.pool.SetStartDelay(0);
    w.pool.SetNumberedParams(TRUE);
    w.pool.SetSkipSlotCheck(TRUE);
    w.pool.CreateWorkerEvents(kWorkers);
    ASSERT_EQ(w.pool.StartThreads(&BatchWorker, kWorkers, &w), kWorkers);
    const std::atomic<int> keep{1};
    for (int batch = 0; batch < 20; ++batch) {
        w.batches = batch;
        const int tasks = 7 + batch % 5;
        w.pool.SetThreadCount(tasks);
        w.pool.SetRunningCount(kWorkers, TRUE);
        w.pool.WakeWorkers(FALSE);
        ASSERT_EQ(w.pool.WaitForTasks(&keep, 1, 100), WAIT_OBJECT_0) << batch;
        std::vector<int> got;
        {
            std::lock_guard lk(w.mu);
            got.swap(w.done);
        }
        std::sort(got.begin(), got.end());
        std::vector<int> want;
        for (int t = 0; t < tasks; ++t)
            want.push_back(batch * 100 + t);
        EXPECT_EQ(got, want) << batch;
    }
    w.pool.SetStop(TRUE);
    w.pool.WakeWorkers(FALSE);
    while (w.ended.load() < kWorkers)
        Sleep(1);
}
