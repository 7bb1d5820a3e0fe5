/*
 * Starts threads, pinned to processors on request, and runs a pool whose workers claim numbered
 * task slots. A slot holding 0 is free and any other value marks it claimed; the scan and the
 * write happen under the table lock, so two workers never get the same free slot. A second lock
 * guards the running count and batch number, a third the worker events. Waits copy the handle and
 * release the lock first, so that the signalling side can get in.
 */
#include "foundation/system/ThreadPool.h"
#include "platform/core/ProcessObject.h"

#include <cstdio>

CWinThread* BeginThreadWithAffinity(AFX_THREADPROC proc, LPVOID param, int priority, BOOL suspended,
                                    UINT stackSize, LPSECURITY_ATTRIBUTES attributes, DWORD_PTR affinityMask)
{
    // A thread that is to be pinned is created suspended even when the caller wants it running, so
    // the mask is in place before its first instruction.
    const bool holdForMask = affinityMask != 0;
    const DWORD flags = (suspended || holdForMask) ? CREATE_SUSPENDED : 0;
    CWinThread* thread = AfxBeginThread(proc, param, priority, stackSize, flags, attributes);
    if (!thread || !holdForMask) return thread;
    DWORD_PTR processMask = 0, systemMask = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask)) {
        // A request of 0x0C in a process limited to 0x07 gives 0x04. A request of 0xF0 against
        // 0x0F gives 0, and the thread is left unpinned.
        const DWORD_PTR mask = affinityMask & processMask;
        if (mask != 0) SetThreadAffinityMask(thread->m_hThread, mask);
    }
    if (!suspended) thread->ResumeThread();
    return thread;
}

void ResumeThreadObject(CWinThread* thread)
{
    if (thread) thread->ResumeThread();
}

MultiThreadMgr::MultiThreadMgr() = default;

MultiThreadMgr::~MultiThreadMgr()
{
    std::lock_guard lk(m_eventLock);
    for (HANDLE h : m_workerEvents)
        if (h) CloseHandle(h);
    m_workerEvents.clear();
    if (m_taskLockEvent) CloseHandle(m_taskLockEvent);
}

void MultiThreadMgr::SetTaskCount(int n)
{
    std::lock_guard lk(m_tableLock);
    if (n < 0) n = 0;
    // The table is reused while it is big enough: a first count of 4 allocates 19 slots, a later
    // 10 clears just the first 10, and 20 then allocates 35. Slots past the count may hold old
    // values, but the scans stop at m_taskCount.
    if (!m_tasks.empty() && static_cast<size_t>(n) <= m_tasks.size())
        std::fill(m_tasks.begin(), m_tasks.begin() + n, 0u);
    else
        m_tasks.assign(static_cast<size_t>(n) + 15, 0u);
    m_taskCount = n;
}

// The caller must hold m_tableLock, or two workers could take one slot.
int MultiThreadMgr::ClaimLocked(DWORD value)
{
    if (IsStopping() || m_tasks.empty() || m_taskCount <= 0) return -1;
    for (int i = 0; i < m_taskCount; ++i) {
        if (m_tasks[static_cast<size_t>(i)] != 0) continue;
        if (IsStopping()) return -1;
        m_tasks[static_cast<size_t>(i)] = value;
        return i;
    }
    return -1;
}

int MultiThreadMgr::ClaimNextTask(DWORD value)
{
    std::lock_guard lk(m_tableLock);
    return ClaimLocked(value);
}

void MultiThreadMgr::MarkAllTasks(DWORD value)
{
    std::lock_guard lk(m_tableLock);
    for (int i = 0; i < m_taskCount; ++i) {
        if (IsStopping()) return;
        m_tasks[static_cast<size_t>(i)] = value;
    }
}

int MultiThreadMgr::GetTaskCount() const
{
    std::lock_guard lk(m_tableLock);
    return m_taskCount;
}

int MultiThreadMgr::GetStartedCount() const
{
    std::lock_guard lk(m_tableLock);
    return m_startedCount;
}

DWORD MultiThreadMgr::GetTaskValue(int index) const
{
    std::lock_guard lk(m_tableLock);
    return index >= 0 && index < m_taskCount ? m_tasks[static_cast<size_t>(index)] : 0;
}

void MultiThreadMgr::SetCpuLimiting(int workers, double share)
{
    std::lock_guard lk(m_tableLock);
    // This destroys the old limiters, so pointers from an earlier GetLimiter become invalid.
    // StartThreads attaches limiter i to worker i, so the limiters must exist before the workers
    // are started.
    m_limiters.clear();
    for (int i = 0; i < workers; ++i)
        m_limiters.push_back(std::make_unique<CCpuUsageLimiter>());
    m_cpuShare = share;
}

CCpuUsageLimiter* MultiThreadMgr::GetLimiter(int index)
{
    std::lock_guard lk(m_tableLock);
    return index >= 0 && static_cast<size_t>(index) < m_limiters.size()
               ? m_limiters[static_cast<size_t>(index)].get()
               : nullptr;
}

CWinThread* MultiThreadMgr::BeginWorker(AFX_THREADPROC proc, LPVOID param, int priority, UINT stackSize,
                                        LPSECURITY_ATTRIBUTES attributes)
{
    return BeginThreadWithAffinity(proc, param, priority, TRUE, stackSize, attributes, 0);
}

int MultiThreadMgr::StartThreads(AFX_THREADPROC proc, int count, LPVOID param, int priority, UINT stackSize,
                                 LPSECURITY_ATTRIBUTES attributes)
{
    // Held for the whole loop: a worker's first claim waits until every worker has started.
    std::lock_guard lk(m_tableLock);
    m_startedCount = 0;
    for (int i = 0; i < count; ++i) {
        // Writing 0 claims nothing, so this is only a look: with 2 free tasks and a count of 4,
        // four workers are started. A stop request also ends the loop here.
        if (m_skipSlotCheck != 1 && ClaimLocked(0) < 0) break;
        LPVOID workerParam = param;
        stMultiThreadParam* numbered = nullptr;
        if (m_numberedParams == 1) {
            // The number is the loop index, not the count started: if the second of 3 workers
            // fails to start, the others hold 0 and 2 and the answer is 2.
            numbered = new stMultiThreadParam{i, param};
            workerParam = numbered;
        }
        CWinThread* thread = BeginWorker(proc, workerParam, priority, stackSize, attributes);
        if (!thread) {
            // Not counted: an owner that counts its running workers must not wait for this one.
            delete numbered;
            continue;
        }
        ++m_startedCount;
        if (static_cast<size_t>(i) < m_limiters.size()) {
            CCpuUsageLimiter& limiter = *m_limiters[static_cast<size_t>(i)];
            if (!limiter.Start(thread->m_hThread, m_cpuShare, CCpuUsageLimiter::kThreadMode))
                limiter.SetTargetUsage(1.0);
        }
        thread->ResumeThread();
        // The table lock stays held during the pause: 8 started workers at the default 50 ms keep
        // it for about 400 ms, and claims from other threads block until then.
        if (m_startDelay > 0) Sleep(static_cast<DWORD>(m_startDelay));
    }
    return m_startedCount;
}

// ---- task lock ---------------------------------------------------------------------------------

void MultiThreadMgr::SetTaskLock(int value, BOOL withEvent)
{
    std::lock_guard lk(m_taskLockLock);
    m_taskLock = value;
    if (!withEvent) return;
    if (m_taskLockEvent) {
        ResetEvent(m_taskLockEvent);
        return;
    }
    // Numbered per pool in the process (the names of events are the process's), so two pools
    // never share their done event, whichever modules made them.
    std::atomic<int>& pools = qx::ProcessObject<std::atomic<int>, "foundation.task-lock-pools">();
    char name[64];
    std::snprintf(name, sizeof name, "MultiThreadMgr::TaskLock%i", pools.fetch_add(1));
    // The event is auto-reset, so one successful wait consumes the signal.
    m_taskLockEvent = CreateEvent(nullptr, FALSE, FALSE, name);
}

void MultiThreadMgr::SetRunningCount(int count, BOOL reset)
{
    if (reset) {
        std::lock_guard lk(m_taskLockLock);
        // From here on, workers of the earlier batch hold an old number, so their reports leave
        // the running count alone.
        ++m_batch;
    }
    SetTaskLock(count, reset);
}

unsigned MultiThreadMgr::JoinBatch()
{
    std::lock_guard lk(m_taskLockLock);
    ++m_busy;
    return m_batch;
}

int MultiThreadMgr::AddThread(DWORD value, unsigned batch)
{
    {
        std::lock_guard lk(m_taskLockLock);
        if (batch != m_batch) return -1;
    }
    return ClaimNextTask(value);
}

void MultiThreadMgr::TaskDone(unsigned batch)
{
    std::lock_guard lk(m_taskLockLock);
    // The busy count falls for a stale batch too, because JoinBatch raised it. The running count
    // falls only for the current batch: armed with 3, the third report signals the event.
    --m_busy;
    if (batch != m_batch || m_taskLock <= 0) return;
    if (--m_taskLock == 0 && m_taskLockEvent) SetEvent(m_taskLockEvent);
}

void MultiThreadMgr::ClearTaskLock()
{
    std::lock_guard lk(m_taskLockLock);
    m_taskLock = 0;
    if (m_taskLockEvent) SetEvent(m_taskLockEvent);
}

int MultiThreadMgr::GetTaskLock() const
{
    std::lock_guard lk(m_taskLockLock);
    return m_taskLock;
}

// Leaves m_busy alone, so it belongs to workers that did not call JoinBatch.
void MultiThreadMgr::TaskDone()
{
    std::lock_guard lk(m_taskLockLock);
    if (m_taskLock <= 0) return;
    if (--m_taskLock == 0 && m_taskLockEvent) SetEvent(m_taskLockEvent);
}

DWORD MultiThreadMgr::WaitForTasks(const std::atomic<int>* flag, int value, DWORD stepMs)
{
    HANDLE event = nullptr;
    {
        std::lock_guard lk(m_taskLockLock);
        event = m_taskLockEvent;
    }
    if (!event) return WAIT_FAILED;
    DWORD result;
    do {
        result = WaitForSingleObject(event, stepMs);
    } while (result == WAIT_TIMEOUT && flag && flag->load() == value);
    return result;
}

// ---- worker events -----------------------------------------------------------------------------

void MultiThreadMgr::CreateWorkerEvents(int count, const char* prefix)
{
    std::lock_guard lk(m_eventLock);
    for (HANDLE h : m_workerEvents)
        if (h) CloseHandle(h);
    m_workerEvents.clear();
    for (int i = 0; i < count; ++i) {
        char name[128] = "";
        if (prefix) std::snprintf(name, sizeof name, "%s%i", prefix, i);
        HANDLE h = CreateEvent(nullptr, TRUE, FALSE, *name ? name : nullptr);
        // CreateEvent also succeeds on a name already in use and tells so only through the last
        // error, which must be read before another call can change it.
        if (h && *name && GetLastError() == ERROR_ALREADY_EXISTS) {
            // Another pool's event: sharing it would wake that pool's workers too.
            CloseHandle(h);
            h = CreateEvent(nullptr, TRUE, FALSE, nullptr);
        }
        m_workerEvents.push_back(h);
    }
}

void MultiThreadMgr::SignalAllWorkerEvents(BOOL reset)
{
    std::lock_guard lk(m_eventLock);
    for (HANDLE h : m_workerEvents) {
        SetEvent(h);
        // While the pool is stopping the events stay set, so a worker that starts waiting later
        // still gets through and can see the stop.
        if (reset && !IsStopping()) ResetEvent(h);
    }
}

DWORD MultiThreadMgr::WaitForWorkerEvent(int index, BOOL reset)
{
    HANDLE h = nullptr;
    {
        std::lock_guard lk(m_eventLock);
        if (index < 0 || static_cast<size_t>(index) >= m_workerEvents.size()) return WAIT_FAILED;
        h = m_workerEvents[static_cast<size_t>(index)];
    }
    const DWORD r = WaitForSingleObject(h, m_eventWaitTime);
    if (reset && !IsStopping()) ResetEvent(h);
    return r;
}
