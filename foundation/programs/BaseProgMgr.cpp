/*
 * Delivers window messages to registered windows, to the main view and to the solution views,
 * either directly on the caller's thread or through a ring that one message thread empties in
 * order. Writers fill the slot at the write index under m_RingWriters, advance the index and
 * signal; the thread posts the entry to the window table and then releases the slot. The table and
 * the solution view list are guarded by m_TableLock, which is held while posting but released
 * before sending, because a send waits for another thread.
 */
#include "foundation/programs/BaseProgMgr.h"

#include <algorithm>

#include "foundation/system/ExceptionExt.h"
#include "foundation/system/ThreadPool.h"
#include "platform/core/Messages.h"
#include "platform/core/Wnd.h"

namespace {
constexpr LPCSTR kRingEventName = "Message Handler Lock";
constexpr DWORD kStopSignalMs = 50;
} // namespace

CBaseProgMgr::CBaseProgMgr(LPCSTR registryBasePath, int windowSlots)
    : CGlobalRegistrySettings(registryBasePath), m_pRing(std::make_unique<TQueuedMessage[]>(kRingSize)),
      m_Queue(kRingSize, kRingWaitMs), m_nWindowSlots(std::max(windowSlots, 0))
{
    m_Queue.CreateSignalEvent(kRingEventName);
    // At least one element is allocated even for zero slots; m_pWindowsEnd then equals the start,
    // so the table loops run zero times and RegisterWindow finds no free slot.
    m_pWindows = std::make_unique<CWnd*[]>(static_cast<size_t>(std::max(m_nWindowSlots, 1)));
    m_pHandles = std::make_unique<HWND[]>(static_cast<size_t>(std::max(m_nWindowSlots, 1)));
    for (int i = 0; i < m_nWindowSlots; ++i) {
        m_pWindows[i] = nullptr;
        m_pHandles[i] = nullptr;
    }
    m_pWindowsEnd = m_pWindows.get() + m_nWindowSlots;
    // The queue and the running flag are set before the thread exists, so that its loop finds an
    // active queue and its own closing FALSE is not overwritten.
    m_Queue.SetActive(TRUE);
    m_bMessageThreadRunning = TRUE;
    // Kept (not auto-deleted) so that the stop can wait for the thread to end.
    m_pMessageThread =
        BeginThreadWithAffinity(&CBaseProgMgr::MessageThreadProc, this, THREAD_PRIORITY_NORMAL, TRUE);
    if (m_pMessageThread) {
        // Has to be set before the thread is resumed: a thread that ended early would otherwise
        // free the object that StopMessageThread waits on and deletes.
        m_pMessageThread->m_bAutoDelete = FALSE;
        ResumeThreadObject(m_pMessageThread);
    } else {
        m_bMessageThreadRunning = FALSE;
    }
}

CBaseProgMgr::~CBaseProgMgr()
{
    StopMessageThread();
}

// Clears the pointer at the end, so a second call, such as the destructor's after an explicit
// stop, returns at once.
void CBaseProgMgr::StopMessageThread()
{
    if (!m_pMessageThread) return;
    m_Queue.SetActive(FALSE);
    // Wakes a thread that is waiting for an entry; the loop repeats the signal every 50 ms until
    // the thread has ended, so one missed wake-up cannot leave the stop hanging.
    m_Queue.Signal();
    while (WaitForSingleObject(m_pMessageThread->m_hThread, kStopSignalMs) == WAIT_TIMEOUT)
        m_Queue.Signal();
    delete m_pMessageThread;
    m_pMessageThread = nullptr;
}

UINT CBaseProgMgr::MessageThreadProc(LPVOID self)
{
    InstallExceptionTranslator();
    static_cast<CBaseProgMgr*>(self)->RunMessageThread();
    return 0;
}

void CBaseProgMgr::RunMessageThread()
{
    // An entry is freed only once it was delivered: a writer never overwrites one being read.
    for (;;) {
        const int index = m_Queue.WaitForEntry(false);
        // A negative index is the queue's answer that no further entry will come, and the only way
        // out of the loop.
        if (index < 0) break;
        // Moving the record out leaves the ring's slot empty, which a later plain broadcast in the
        // same slot relies on: it does not clear the record itself.
        if (std::unique_ptr<TBroadcastRecord> record = std::move(m_pRingRecords[index]))
            PostRecordToTable(m_pRing[index].message, m_pRing[index].wParam, *record);
        else
            PostToTable(m_pRing[index]);
        m_Queue.ReleaseEntry();
    }
    m_bMessageThreadRunning = FALSE;
}

BOOL CBaseProgMgr::RegisterWindow(CWnd* wnd, const CString&)
{
    if (!wnd) return FALSE;
    CSingleLock lock(&m_TableLock, TRUE);
    CWnd** freeSlot = nullptr;
    for (CWnd** slot = m_pWindows.get(); slot != m_pWindowsEnd; ++slot) {
        // The search goes on past the first free slot, because the window may already stand
        // further back; stopping early would enter it twice and double its broadcasts.
        if (*slot == wnd) return TRUE;
        if (!*slot && !freeSlot) freeSlot = slot;
    }
    if (!freeSlot) return FALSE;
    *freeSlot = wnd;
    // Handles lie at the same index as the windows, so both arrays change together under the lock.
    // The handle may still be null here; SlotHandle fills it in later.
    m_pHandles[freeSlot - m_pWindows.get()] = wnd->GetSafeHwnd();
    return TRUE;
}

BOOL CBaseProgMgr::UnregisterWindow(CWnd* wnd, const CString&)
{
    if (!wnd) return FALSE;
    CSingleLock lock(&m_TableLock, TRUE);
    for (CWnd** slot = m_pWindows.get(); slot != m_pWindowsEnd; ++slot)
        if (*slot == wnd) {
            *slot = nullptr;
            m_pHandles[slot - m_pWindows.get()] = nullptr;
            return TRUE;
        }
    return FALSE;
}

HWND CBaseProgMgr::SlotHandle(CWnd** slot) const
{
    if (!*slot) return nullptr;
    HWND& handle = m_pHandles[slot - m_pWindows.get()];
    // A window registered before it had a handle is looked up once it has one.
    if (!handle) handle = (*slot)->GetSafeHwnd();
    return handle;
}

void CBaseProgMgr::SetMainView(CWnd* wnd)
{
    m_pMainView = wnd;
}

void CBaseProgMgr::ClearMainView()
{
    m_pMainView = nullptr;
}

CWnd* CBaseProgMgr::GetMainView() const
{
    return m_pMainView.load();
}

BOOL CBaseProgMgr::PostToWindow(CWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!wnd || !wnd->GetSafeHwnd()) return FALSE;
    try {
        return ::PostMessage(wnd->GetSafeHwnd(), message, wParam, lParam);
    } catch (...) {
        return FALSE;
    }
}

LRESULT CBaseProgMgr::SendToWindow(CWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!wnd || !wnd->GetSafeHwnd()) return 0;
    try {
        return ::SendMessage(wnd->GetSafeHwnd(), message, wParam, lParam);
    } catch (...) {
        return 0;
    }
}

void CBaseProgMgr::PostToAll(UINT message, WPARAM wParam, LPARAM lParam, CWnd** first, CWnd** last)
{
    // Posting never waits, so the table stays locked while it is walked: an unregistered window
    // is never reached afterwards.
    CSingleLock lock(&m_TableLock, TRUE);
    if (!first) first = m_pWindows.get();
    if (!last) last = m_pWindowsEnd;
    // Only slots of the window table have a matching entry in m_pHandles. For a range from
    // elsewhere the index would be meaningless, so the handle is taken from the window itself.
    const bool ownTable = first >= m_pWindows.get() && last <= m_pWindowsEnd;
    for (CWnd** slot = first; slot != last; ++slot) {
        if (!*slot) continue;
        if (ownTable) {
            if (const HWND window = SlotHandle(slot)) ::PostMessage(window, message, wParam, lParam);
        } else {
            PostToWindow(*slot, message, wParam, lParam);
        }
    }
}

void CBaseProgMgr::PostToTable(const TQueuedMessage& entry)
{
    PostToAll(entry.message, entry.wParam, entry.lParam);
}

LRESULT CBaseProgMgr::SendToAll(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A sent message waits for its window's thread, which may register a window meanwhile:
    // send to a copy of the table.
    std::vector<HWND> windows;
    {
        CSingleLock lock(&m_TableLock, TRUE);
        for (CWnd** slot = m_pWindows.get(); slot != m_pWindowsEnd; ++slot)
            if (const HWND window = SlotHandle(slot)) windows.push_back(window);
    }
    LRESULT answer = 0;
    for (const HWND window : windows) {
        try {
            // Answers are combined bit by bit, so 1 from one window and 2 from another give 3. A
            // send that throws adds nothing and the remaining windows are still reached.
            answer |= ::SendMessage(window, message, wParam, lParam);
        } catch (...) {
        }
    }
    return answer;
}

BOOL CBaseProgMgr::PostToMainView(UINT message, WPARAM wParam, LPARAM lParam)
{
    return PostToWindow(m_pMainView.load(), message, wParam, lParam);
}

LRESULT CBaseProgMgr::SendToMainView(UINT message, WPARAM wParam, LPARAM lParam)
{
    return SendToWindow(m_pMainView.load(), message, wParam, lParam);
}

void CBaseProgMgr::BroadcastMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL queued)
{
    if (!queued) {
        PostToAll(message, wParam, lParam);
        return;
    }
    // Choosing the slot, filling it and advancing the index must be one step, or two threads could
    // fill the same slot.
    std::lock_guard writers(m_RingWriters);
    m_pRing[m_Queue.GetWriteIndex()] = TQueuedMessage{message, wParam, lParam};
    // A refused entry gives no signal; its slot was not handed to the reader and the next
    // broadcast overwrites it.
    if (m_Queue.AdvanceWriteIndex()) m_Queue.Signal();
}

// ---- broadcasts carrying a record ------------------------------------------------------------------

BOOL CBaseProgMgr::BroadcastRecordCopy(UINT message, WPARAM wParam, std::unique_ptr<TBroadcastRecord> record,
                                       BOOL queued)
{
    if (!record) return FALSE;
    if (!queued) {
        PostRecordToTable(message, wParam, *record);
        return TRUE;
    }
    std::lock_guard writers(m_RingWriters);
    const int index = m_Queue.GetWriteIndex();
    m_pRing[index] = TQueuedMessage{message, wParam, 0};
    // The record goes in before the index advances, since the message thread may take the slot as
    // soon as it does.
    m_pRingRecords[index] = std::move(record);
    if (!m_Queue.AdvanceWriteIndex()) {
        // Refused: the slot stays free for the next broadcast, without this record.
        m_pRingRecords[index].reset();
        return FALSE;
    }
    m_Queue.Signal();
    return TRUE;
}

BOOL CBaseProgMgr::PostRecordCopyToMainView(UINT message, WPARAM wParam,
                                            std::unique_ptr<QxMessagePayload> copy)
{
    // The pointer is loaded once, so the null check and the handle lookup concern the same view
    // even if another thread clears it meanwhile.
    CWnd* view = m_pMainView.load();
    const HWND window = view ? view->GetSafeHwnd() : nullptr;
    if (!copy || !window) return FALSE;
    return QxPostMessageWithPayload(window, message, wParam, std::move(copy));
}

void CBaseProgMgr::PostRecordToTable(UINT message, WPARAM wParam, const TBroadcastRecord& record)
{
    // Posting never waits, so the table stays locked while it is walked.
    CSingleLock lock(&m_TableLock, TRUE);
    for (CWnd** slot = m_pWindows.get(); slot != m_pWindowsEnd; ++slot)
        if (const HWND window = SlotHandle(slot))
            QxPostMessageWithPayload(window, message, wParam, record.MakeCopy());
}

BOOL CBaseProgMgr::AddSolutionView(CWnd* wnd)
{
    if (!wnd) return FALSE;
    CSingleLock lock(&m_TableLock, TRUE);
    if (std::find(m_SolutionViews.begin(), m_SolutionViews.end(), wnd) == m_SolutionViews.end())
        m_SolutionViews.push_back(wnd);
    return TRUE;
}

BOOL CBaseProgMgr::RemoveSolutionView(CWnd* wnd)
{
    CSingleLock lock(&m_TableLock, TRUE);
    const auto it = std::find(m_SolutionViews.begin(), m_SolutionViews.end(), wnd);
    if (it == m_SolutionViews.end()) return FALSE;
    m_SolutionViews.erase(it);
    return TRUE;
}

LRESULT CBaseProgMgr::SendToSolutionViews(int channel, LPARAM value)
{
    // The answer 1 stands for an inactive list, but a view may also answer 1, so the value alone
    // does not tell the two apart.
    if (!m_bSolutionViewsActive.load()) return 1;
    // Each send waits for its view's thread: send to a copy of the list.
    std::vector<CWnd*> views;
    {
        CSingleLock lock(&m_TableLock, TRUE);
        views = m_SolutionViews;
    }
    // Stays TRUE through the whole round of sends, so IsSendingToSolutionViews also tells a view's
    // handler that a round is under way.
    m_bSolutionViewsBusy.store(TRUE);
    LRESULT answer = 0;
    for (CWnd* wnd : views)
        answer |= SendToWindow(wnd, UM_SOLUTIONVALUES, static_cast<WPARAM>(channel), value);
    m_bSolutionViewsBusy.store(FALSE);
    return answer;
}
