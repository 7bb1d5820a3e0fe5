/*
 * Starts a view's worker threads and keeps their objects until they have ended. Start drops
 * finished threads from the list before it adds a new one; Join waits for those still running and
 * then empties the list, which a mutex guards.
 */
#include "servers/zevaadvviews/AdvViewWorkers.h"

#include <algorithm>

#include "foundation/system/ThreadPool.h"
#include "platform/core/Messages.h"

namespace {

constexpr DWORD kWorkersWaitStepMs = 5;

bool IsAlive(const std::unique_ptr<CWinThread>& thread)
{
    return thread->m_hThread && WaitForSingleObject(thread->m_hThread, 0) == WAIT_TIMEOUT;
}

} // namespace

BOOL CAdvViewWorkers::Start(AFX_THREADPROC proc, LPVOID param, int priority)
{
    std::lock_guard lock(m_Lock);
    std::erase_if(m_Threads, [](const std::unique_ptr<CWinThread>& t) { return !IsAlive(t); });
    CWinThread* thread = BeginThreadWithAffinity(proc, param, THREAD_PRIORITY_NORMAL, TRUE);
    if (!thread) return FALSE;
    // Auto-delete must be off before the thread is resumed, or MFC would delete an object that the
    // list owns.
    thread->m_bAutoDelete = FALSE;
    if (priority != THREAD_PRIORITY_NORMAL) ::SetThreadPriority(thread->m_hThread, priority);
    m_Threads.emplace_back(thread);
    ResumeThreadObject(thread);
    return TRUE;
}

BOOL CAdvViewWorkers::AnyRunning() const
{
    std::lock_guard lock(m_Lock);
    return std::any_of(m_Threads.begin(), m_Threads.end(), IsAlive);
}

void CAdvViewWorkers::Join()
{
    // The wait runs without m_Lock held, because AnyRunning takes it.
    WaitServingSentMessages([this] { return !AnyRunning(); }, kWorkersWaitStepMs, INFINITE);
    std::lock_guard lock(m_Lock);
    m_Threads.clear();
}
