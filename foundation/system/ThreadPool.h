// The one way every worker thread starts, and a small pool of identical workers that share a
// numbered list of tasks.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/system/CpuLimiter.h"
#include "platform/core/Thread.h"

// Starts a thread through the framework's thread object, pinned to `affinityMask` cut to the
// processors of the process (no pinning when the mask is 0 or the cut leaves none). A thread asked
// to start suspended is resumed by its caller with ResumeThreadObject. Null when it could not start.
CWinThread* BeginThreadWithAffinity(AFX_THREADPROC proc, LPVOID param, int priority = THREAD_PRIORITY_NORMAL,
                                    BOOL suspended = FALSE, UINT stackSize = 0,
                                    LPSECURITY_ATTRIBUTES attributes = nullptr, DWORD_PTR affinityMask = 0);
// Resumes the thread of a thread object; null is ignored.
void ResumeThreadObject(CWinThread* thread);

// The parameter of one worker when the pool numbers its workers; the worker owns it and frees it
// with delete.
struct stMultiThreadParam {
    int nIndex = -1;
    LPVOID pParam = nullptr;
};

class MultiThreadMgr {
public:
    MultiThreadMgr();
    virtual ~MultiThreadMgr();
    MultiThreadMgr(const MultiThreadMgr&) = delete;
    MultiThreadMgr& operator=(const MultiThreadMgr&) = delete;

    // n tasks, none claimed.
    void SetTaskCount(int n);
    // The index of the first unclaimed task, now holding `value`; -1 when none is left or the pool
    // stops. With 0 it only tells whether an unclaimed task remains.
    int ClaimNextTask(DWORD value);
    // Writes `value` into every task (1 claims them all, so the workers end).
    void MarkAllTasks(DWORD value);
    // Starts up to `count` workers while an unclaimed task remains; answers the workers started.
    int StartThreads(AFX_THREADPROC proc, int count, LPVOID param, int priority = THREAD_PRIORITY_NORMAL,
                     UINT stackSize = 0, LPSECURITY_ATTRIBUTES attributes = nullptr);

    // While set no task can be claimed; owners set it from any thread.
    void SetStop(BOOL stop) { m_stop.store(stop ? 1 : 0, std::memory_order_release); }
    BOOL IsStopping() const { return m_stop.load(std::memory_order_acquire) != 0; }
    void SetNumberedParams(BOOL on) { m_numberedParams = on ? 1 : 0; }
    void SetSkipSlotCheck(BOOL on) { m_skipSlotCheck = on ? 1 : 0; }
    void SetStartDelay(int ms) { m_startDelay = ms; }
    int GetTaskCount() const;
    int GetStartedCount() const;
    DWORD GetTaskValue(int index) const;

    // One limiter per worker index, each aiming at `share` of a processor; 0 workers switch it off.
    void SetCpuLimiting(int workers, double share);
    CCpuUsageLimiter* GetLimiter(int index);

    // ---- the task lock: a value and an event that a waiting side can use --------------------------
    void SetTaskLock(int value, BOOL withEvent);
    void ClearTaskLock();
    int GetTaskLock() const;
    HANDLE GetTaskLockEvent() const { return m_taskLockEvent; }

    // ---- one event per worker ------------------------------------------------------------------
    // count manual-reset, non-signalled events; with a prefix each is named prefix + index
    // ("%s%i"), unless that name is taken already (another pool's), which leaves it unnamed.
    void CreateWorkerEvents(int count, const char* prefix = nullptr);
    // Sets every worker event; with reset (and not stopping) resets each again at once.
    void SignalAllWorkerEvents(BOOL reset);
    // Waits for event `index` up to the event wait time; with reset (and not stopping) resets it.
    DWORD WaitForWorkerEvent(int index, BOOL reset);
    void SetEventWaitTime(DWORD ms) { m_eventWaitTime = ms; }

    // ---- the task protocol of a pool whose workers run batch after batch ------------------------
    // An owner sizes the batch (SetThreadCount), arms the running count (SetRunningCount with
    // reset) and wakes the workers (WakeWorkers); each worker waits for its start (WaitForStart),
    // takes tasks (AddThread) until none is left and reports its end (TaskDone); the owner waits
    // for the last one (WaitForTasks) or gives up on the batch (AbortTasks).
    // Every batch armed with reset has a number; a worker that joins a batch reports and claims
    // under that number, so a worker still finishing an aborted batch neither takes the next
    // batch's tasks nor counts as one of its workers.
    // n task slots, every one free.
    void SetThreadCount(int n) { SetTaskCount(n); }
    // The first free slot, now holding value; -1 when none is free or the pool stops.
    int AddThread(DWORD value) { return ClaimNextTask(value); }
    // The same for a worker of batch `batch`: -1 once another batch was armed.
    int AddThread(DWORD value, unsigned batch);
    // The workers still running; with reset the done event is re-armed (made when missing) and a
    // new batch begins.
    void SetRunningCount(int count, BOOL reset);
    // A woken worker joins the current batch: the number it claims and reports under.
    unsigned JoinBatch();
    // Workers that joined a batch and have not reported its end yet (of any batch).
    int GetBusyCount() const { return m_busy.load(); }
    int GetRunningCount() const { return GetTaskLock(); }
    // Sets every start event; with pulse (and not stopping) resets each again at once.
    void WakeWorkers(BOOL pulse) { SignalAllWorkerEvents(pulse); }
    // Worker `index` waits for its start event; WAIT_FAILED for an index outside the pool.
    DWORD WaitForStart(int index, BOOL reset) { return WaitForWorkerEvent(index, reset); }
    // One worker has ended its batch: the running count falls by 1, never below 0; the worker that
    // brings it to 0 signals the done event.
    void TaskDone();
    // The end of a batch joined with JoinBatch; a stale batch's report lowers no count.
    void TaskDone(unsigned batch);
    // Waits for the done event in steps of stepMs for as long as *flag equals value (one step
    // without a flag); the last wait's result, WAIT_FAILED when the event was never made.
    DWORD WaitForTasks(const std::atomic<int>* flag, int value, DWORD stepMs);
    // Ends the batch at once: no worker counts as running and the done event is signalled.
    void AbortTasks() { ClearTaskLock(); }

protected:
    // The thread start, replaceable to see how the pool copes with a start that fails.
    virtual CWinThread* BeginWorker(AFX_THREADPROC proc, LPVOID param, int priority, UINT stackSize,
                                    LPSECURITY_ATTRIBUTES attributes);

private:
    int ClaimLocked(DWORD value);

    std::atomic<int> m_stop{0};
    int m_numberedParams = 0;
    int m_skipSlotCheck = 0;
    std::vector<DWORD> m_tasks; // its size is the capacity
    int m_taskCount = 0;
    int m_startedCount = 0;
    int m_taskLock = 0;
    int m_startDelay = 50;
    mutable std::recursive_mutex m_tableLock;
    std::vector<std::unique_ptr<CCpuUsageLimiter>> m_limiters;
    double m_cpuShare = 1.0;
    mutable std::mutex m_taskLockLock;
    std::mutex m_eventLock;
    HANDLE m_taskLockEvent = nullptr;
    std::vector<HANDLE> m_workerEvents;
    unsigned m_batch = 0; // under m_taskLockLock
    std::atomic<int> m_busy{0};
    DWORD m_eventWaitTime = INFINITE;
};
