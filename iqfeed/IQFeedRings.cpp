/*
 * Passes text lines from one writer to one reader through a fixed ring of strings. Push moves the
 * write index and Pop the read index, so neither side changes the other's, and the lock serves
 * only sleeping and waking. A refused Push leaves a flag behind, which a later Pop turns into the
 * space callback.
 */
#include "iqfeed/IQFeedRings.h"

CIQFeedLineRing::CIQFeedLineRing(int capacity) : m_slots(static_cast<size_t>(capacity)) {}

BOOL CIQFeedLineRing::IsFull() const
{
    // One slot stays unused, because equal indices mean empty: a capacity of 8 holds 7 lines.
    const int next = (m_write.load(std::memory_order_relaxed) + 1) % GetCapacity();
    return next == m_read.load(std::memory_order_acquire);
}

int CIQFeedLineRing::Pending() const
{
    // The difference is negative while the writer has wrapped and the reader has not: write 2,
    // read 6, capacity 8 gives -4, so 4 lines.
    const int n = m_write.load(std::memory_order_acquire) - m_read.load(std::memory_order_acquire);
    return n < 0 ? n + GetCapacity() : n;
}

BOOL CIQFeedLineRing::IsEmpty() const
{
    return m_read.load(std::memory_order_acquire) == m_write.load(std::memory_order_acquire);
}

BOOL CIQFeedLineRing::Push(std::string_view line)
{
    if (!IsActive()) return FALSE;
    if (IsFull()) {
        m_refused.store(TRUE, std::memory_order_release);
        // The reader may have freed the slot between the test and the flag.
        if (IsFull()) return FALSE;
        m_refused.store(FALSE, std::memory_order_release);
    }
    const int w = m_write.load(std::memory_order_relaxed);
    m_slots[static_cast<size_t>(w)].assign(line.data(), line.size());
    bool wake = false;
    {
        // Moving the index under the lock keeps the reader from finding the ring empty and then
        // sleeping through this line's wake-up.
        std::lock_guard<std::mutex> hold(m_lock);
        m_write.store((w + 1) % GetCapacity(), std::memory_order_release);
        wake = m_readerWaiting;
    }
    if (wake) m_wake.notify_one();
    return TRUE;
}

BOOL CIQFeedLineRing::Pop(std::string& line)
{
    if (IsEmpty() || !IsActive()) {
        std::unique_lock<std::mutex> hold(m_lock);
        m_readerWaiting = true;
        m_wake.wait(hold, [this] { return !IsActive() || !IsEmpty(); });
        m_readerWaiting = false;
        if (!IsActive()) return FALSE;
    }
    const int r = m_read.load(std::memory_order_relaxed);
    // The swap leaves the caller's old string in the slot, where a later Push can reuse its
    // buffer.
    line.swap(m_slots[static_cast<size_t>(r)]);
    m_read.store((r + 1) % GetCapacity(), std::memory_order_release);
    // A refused writer is woken once half the ring is free, not for every slot.
    if (m_refused.load(std::memory_order_acquire) && Pending() <= GetCapacity() / 2 &&
        m_refused.exchange(FALSE, std::memory_order_acq_rel) && m_onSpace)
        m_onSpace();
    return TRUE;
}

void CIQFeedLineRing::SetActive(BOOL active)
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_active.store(active, std::memory_order_release);
    }
    m_wake.notify_all();
}
