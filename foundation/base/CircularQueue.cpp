#include "foundation/base/CircularQueue.h"

#include <algorithm>

CCircularQueue::CCircularQueue(int capacity, int waitTime)
    : m_waitTime(waitTime), m_capacity(capacity > 0 ? capacity : 1)
{
    (void)m_reserved;
}

CCircularQueue::~CCircularQueue()
{
    if (m_event) CloseHandle(m_event);
}

BOOL CCircularQueue::CreateSignalEvent(LPCSTR name)
{
    if (m_event) return TRUE;
    m_event = CreateEvent(nullptr, FALSE, FALSE, name);
    return m_event != nullptr;
}

void CCircularQueue::Signal()
{
    if (m_event) SetEvent(m_event);
}

void CCircularQueue::SignalIfWaiting()
{
    // The write index was stored before this and the waiting mark is stored before the consumer
    // reads the index, all in one order (seq_cst): either the consumer sees the new entry and does
    // not wait, or this sees it waiting and sets the event.
    if (m_consumerWaiting.load(std::memory_order_seq_cst)) Signal();
}

BOOL CCircularQueue::AdvanceWriteIndex()
{
    const int w = m_writeIndex.load(std::memory_order_relaxed);
    const int next = w + 1 >= m_capacity ? 0 : w + 1;
    if (next == m_readIndex.load(std::memory_order_acquire)) {
        // Moving on would make the ring read as empty and lose every pending entry.
        m_refused.fetch_add(1, std::memory_order_relaxed);
        return FALSE;
    }
    // The consumer that sees the new index also sees the entry written before it; seq_cst for
    // SignalIfWaiting.
    m_writeIndex.store(next, std::memory_order_seq_cst);
    return TRUE;
}

void CCircularQueue::WrapReadIndex()
{
    if (m_readIndex.load(std::memory_order_relaxed) >= m_capacity)
        m_readIndex.store(0, std::memory_order_release);
}

void CCircularQueue::WrapIndex(int& index) const
{
    if (index >= m_capacity) index = 0;
}

void CCircularQueue::IncrementReadIndex()
{
    m_readIndex.store(m_readIndex.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

BOOL CCircularQueue::IsEmpty() const
{
    // An index at the capacity (a consumer loop between reading and wrapping) stands for 0.
    int r = m_readIndex.load(std::memory_order_acquire);
    WrapIndex(r);
    return r == m_writeIndex.load(std::memory_order_seq_cst); // seq_cst for SignalIfWaiting
}

void CCircularQueue::SetActive(BOOL active)
{
    m_active.store(active ? TRUE : FALSE, std::memory_order_release);
    if (!active) Signal();
}

void CCircularQueue::WaitWhileEmpty()
{
    while (IsEmpty() && IsActive()) {
        if (!m_event) {
            Sleep(static_cast<DWORD>(m_waitTime));
            continue;
        }
        m_consumerWaiting.store(true, std::memory_order_seq_cst);
        if (IsEmpty() && IsActive()) WaitForSingleObject(m_event, static_cast<DWORD>(m_waitTime));
        m_consumerWaiting.store(false, std::memory_order_relaxed);
    }
}

void CCircularQueue::PollWhileEmpty()
{
    while (IsEmpty() && IsActive())
        Sleep(static_cast<DWORD>(m_waitTime));
}

int CCircularQueue::TakeNext(bool poll)
{
    for (;;) {
        {
            std::lock_guard lk(m_lock);
            if (!IsEmpty()) {
                int r = m_readIndex.load(std::memory_order_relaxed);
                WrapIndex(r);
                int next = r + 1;
                WrapIndex(next);
                m_readIndex.store(next, std::memory_order_release);
                return r;
            }
        }
        if (!IsActive()) return -1;
        if (poll)
            PollWhileEmpty();
        else
            WaitWhileEmpty();
    }
}

int CCircularQueue::WaitForEntry(bool poll)
{
    for (;;) {
        if (!IsEmpty()) {
            int r = m_readIndex.load(std::memory_order_acquire);
            WrapIndex(r);
            return r;
        }
        if (!IsActive()) return -1;
        if (poll)
            PollWhileEmpty();
        else
            WaitWhileEmpty();
    }
}

void CCircularQueue::ReleaseEntry()
{
    int r = m_readIndex.load(std::memory_order_relaxed);
    WrapIndex(r);
    int next = r + 1;
    WrapIndex(next);
    m_readIndex.store(next, std::memory_order_release);
}

int CCircularQueue::GetPendingCount() const
{
    int r = m_readIndex.load(std::memory_order_acquire);
    WrapIndex(r);
    const int w = m_writeIndex.load(std::memory_order_acquire);
    return w >= r ? w - r : w - r + m_capacity;
}

void CCircularQueue::ReleaseEntries(int n)
{
    int r = m_readIndex.load(std::memory_order_relaxed);
    WrapIndex(r);
    int next = r + std::clamp(n, 0, GetPendingCount());
    if (next >= m_capacity) next -= m_capacity;
    m_readIndex.store(next, std::memory_order_release);
}

int CCircularQueue::TakeNextWaiting()
{
    return TakeNext(false);
}

int CCircularQueue::TakeNextPolling()
{
    return TakeNext(true);
}
