#include "iqfeed/IQFeedRings.h"

CIQFeedLineRing::CIQFeedLineRing(int capacity) : m_slots(static_cast<size_t>(capacity)) {}

BOOL CIQFeedLineRing::IsFull() const
{
    const int next = (m_write.load(std::memory_order_relaxed) + 1) % GetCapacity();
    return next == m_read.load(std::memory_order_acquire);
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
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_write.store((w + 1) % GetCapacity(), std::memory_order_release);
    }
    m_wake.notify_one();
    return TRUE;
}

BOOL CIQFeedLineRing::Pop(std::string& line)
{
    {
        std::unique_lock<std::mutex> hold(m_lock);
        m_wake.wait(hold, [this] { return !IsActive() || !IsEmpty(); });
        if (!IsActive()) return FALSE;
    }
    const int r = m_read.load(std::memory_order_relaxed);
    line.swap(m_slots[static_cast<size_t>(r)]);
    m_read.store((r + 1) % GetCapacity(), std::memory_order_release);
    if (m_refused.exchange(FALSE, std::memory_order_acq_rel) && m_onSpace) m_onSpace();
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
