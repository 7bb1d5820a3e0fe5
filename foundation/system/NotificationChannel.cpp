#include "foundation/system/NotificationChannel.h"

#include <sched.h>

#include "foundation/market/NewsArticle.h"
#include "foundation/market/TFinancialQuote.h"
#include "foundation/market/TLevelIIQuote.h"
#include "foundation/system/ExceptionExt.h"
#include "foundation/system/ThreadPool.h"
#include "platform/core/Wnd.h"

template <class Record>
TNotificationChannel<Record>::TNotificationChannel(UINT message, int capacity, int pollMs, int slots,
                                                   CCriticalSection& tableLock, LPCSTR taskName)
    : m_Queue(capacity, pollMs), m_nSlots(std::max(slots, 0)),
      m_pRing(std::make_unique<TEntry[]>(static_cast<size_t>(std::max(capacity, 1)))),
      m_pBatch(std::make_unique<QxBatchedPost[]>(static_cast<size_t>(std::max(capacity, 1)))),
      m_Wakes(static_cast<size_t>(std::max(slots, 1))), m_nMessage(message), m_TableLock(tableLock),
      m_pTaskName(taskName)
{
    m_Queue.CreateSignalEvent(nullptr);
    m_pSubscribers = std::make_unique<CWnd*[]>(static_cast<size_t>(std::max(m_nSlots, 1)));
    m_pHandles = std::make_unique<HWND[]>(static_cast<size_t>(std::max(m_nSlots, 1)));
    for (int i = 0; i < m_nSlots; ++i) {
        m_pSubscribers[i] = nullptr;
        m_pHandles[i] = nullptr;
    }
    m_pSubscribersEnd = m_pSubscribers.get() + m_nSlots;
}

template <class Record> TNotificationChannel<Record>::~TNotificationChannel()
{
    Deactivate();
    Join();
}

template <class Record> void TNotificationChannel<Record>::Start()
{
    if (m_pThread) return;
    m_Queue.SetActive(TRUE);
    m_pThread =
        BeginThreadWithAffinity(&TNotificationChannel::ThreadProc, this, THREAD_PRIORITY_ABOVE_NORMAL, TRUE);
    if (!m_pThread) return;
    m_pThread->m_bAutoDelete = FALSE;
    m_bRunning = TRUE;
    ResumeThreadObject(m_pThread);
}

template <class Record> void TNotificationChannel<Record>::Deactivate()
{
    m_Queue.SetActive(FALSE);
}

template <class Record> void TNotificationChannel<Record>::Join()
{
    if (!m_pThread) return;
    WaitForSingleObject(m_pThread->m_hThread, INFINITE);
    delete m_pThread;
    m_pThread = nullptr;
}

template <class Record> UINT TNotificationChannel<Record>::ThreadProc(LPVOID self)
{
    auto* channel = static_cast<TNotificationChannel*>(self);
    InstallExceptionTranslator(channel->m_pTaskName);
    channel->Run();
    return 0;
}

template <class Record> void TNotificationChannel<Record>::Run()
{
    m_bRunning = TRUE;
    while (m_Queue.IsActive()) {
        const bool woken = m_Queue.IsEmpty();
        const int index = m_Queue.WaitForEntry(false);
        if (index < 0 || !m_Queue.IsActive()) break;
        // Woken by the first record of a burst, the thread lets the poster go on first, so the
        // burst goes out as one round instead of one round per record when both share a core;
        // on a core of its own this returns at once.
        if (woken) sched_yield();
        // Everything waiting goes out at once, one wake-up per subscriber thread; the entries stay ours
        // until they are released, since the poster writes only free entries.
        const int count = m_Queue.GetPendingCount();
        DeliverWaiting(index, count);
        m_Queue.ReleaseEntries(count);
    }
    m_bRunning = FALSE;
}

template <class Record> void TNotificationChannel<Record>::Deliver(const TEntry& entry) const
{
    // Posting never waits, so the table stays locked while it is walked.
    CSingleLock lock(&m_TableLock, TRUE);
    for (int i = 0; i < m_nSlots; ++i) {
        const HWND window = m_pHandles[i];
        if (!m_pSubscribers[i] || !window) continue;
        if (entry.hasRecord)
            QxPostMessageWithPayloadInWParam(window, m_nMessage,
                                             std::make_unique<TRecordPayload<Record>>(entry.record),
                                             entry.message.lParam);
        else
            ::PostMessage(window, m_nMessage, 0, entry.message.lParam);
    }
}

template <class Record> void TNotificationChannel<Record>::DeliverWaiting(int first, int count)
{
    // Each subscriber's thread is woken once, after every subscriber's batch is in: windows of one
    // thread then handle the whole round in one turn.
    CSingleLock lock(&m_TableLock, TRUE);
    const int capacity = m_Queue.GetCapacity();
    for (int i = 0; i < m_nSlots; ++i) {
        const HWND window = m_pHandles[i];
        if (!m_pSubscribers[i] || !window) continue;
        for (int e = 0, at = first; e < count; ++e, at = at + 1 == capacity ? 0 : at + 1) {
            const TEntry& entry = m_pRing[at];
            QxBatchedPost& post = m_pBatch[e];
            post.payload = entry.hasRecord ? std::make_unique<TRecordPayload<Record>>(entry.record) : nullptr;
            post.lParam = entry.message.lParam;
        }
        // A window destroyed without unsubscribing refuses the batch; its copies go here.
        if (!m_Wakes.Post(window, m_nMessage, m_pBatch.get(), static_cast<size_t>(count)))
            for (int e = 0; e < count; ++e)
                m_pBatch[e].payload.reset();
    }
    lock.Unlock();
    m_Wakes.Flush();
}

template <class Record> BOOL TNotificationChannel<Record>::Subscribe(CWnd* wnd)
{
    if (!wnd) return FALSE;
    CSingleLock lock(&m_TableLock, TRUE);
    int freeSlot = -1;
    for (int i = 0; i < m_nSlots; ++i) {
        if (m_pSubscribers[i] == wnd) return TRUE;
        if (!m_pSubscribers[i] && freeSlot < 0) freeSlot = i;
    }
    if (freeSlot < 0) return FALSE;
    m_pSubscribers[freeSlot] = wnd;
    m_pHandles[freeSlot] = wnd->GetSafeHwnd();
    return TRUE;
}

template <class Record> BOOL TNotificationChannel<Record>::Unsubscribe(CWnd* wnd)
{
    if (!wnd) return FALSE;
    CSingleLock lock(&m_TableLock, TRUE);
    for (int i = 0; i < m_nSlots; ++i)
        if (m_pSubscribers[i] == wnd) {
            m_pSubscribers[i] = nullptr;
            m_pHandles[i] = nullptr;
            return TRUE;
        }
    return FALSE;
}

template <class Record> BOOL TNotificationChannel<Record>::Post(WPARAM wParam, LPARAM lParam, BOOL queued)
{
    const auto* record = reinterpret_cast<const Record*>(wParam);
    if (!queued) {
        TEntry entry{};
        entry.message = TQueuedMessage{m_nMessage, wParam, lParam};
        if (record) {
            entry.record = *record;
            entry.hasRecord = true;
        }
        Deliver(entry);
        return TRUE;
    }
    std::lock_guard writers(m_Writers);
    // The entry at the write index is free until the index moves past it.
    TEntry& entry = m_pRing[m_Queue.GetWriteIndex()];
    entry.message = TQueuedMessage{m_nMessage, wParam, lParam};
    entry.hasRecord = record != nullptr;
    if (record) entry.record = *record;
    if (!m_Queue.AdvanceWriteIndex()) return FALSE;
    m_Queue.SignalIfWaiting();
    return TRUE;
}

template class TNotificationChannel<TFinancialQuote>;
template class TNotificationChannel<TLevelIIQuote>;
template class TNotificationChannel<CNewsArticle>;
