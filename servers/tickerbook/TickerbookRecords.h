// Records the security object lends to the main view. A record posted by pointer stays the
// receiver's until its handler has returned: a follow-up message, posted behind it to the same
// window, gives it back when the window's queue has dispatched it (or dropped it). The store is
// shared with those follow-ups, so it outlives the object while any record is still out.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "platform/core/Messages.h"
#include "platform/core/wintypes.h"

class CLentSlots {
public:
    explicit CLentSlots(int count) : m_lent(new std::atomic<BOOL>[static_cast<size_t>(count)]), m_count(count)
    {
        for (int i = 0; i < count; ++i)
            m_lent[static_cast<size_t>(i)].store(FALSE, std::memory_order_relaxed);
    }
    virtual ~CLentSlots() = default;
    CLentSlots(const CLentSlots&) = delete;
    CLentSlots& operator=(const CLentSlots&) = delete;

    int GetCount() const { return m_count; }
    BOOL IsLent(int index) const
    {
        return m_lent[static_cast<size_t>(index)].load(std::memory_order_acquire);
    }
    void Lend(int index) { m_lent[static_cast<size_t>(index)].store(TRUE, std::memory_order_release); }
    void Release(int index) { m_lent[static_cast<size_t>(index)].store(FALSE, std::memory_order_release); }
    // The record at index, or null for slots that carry no records of their own.
    virtual const void* RecordAddress(int index) const
    {
        (void)index;
        return nullptr;
    }
    int LentCount() const
    {
        int n = 0;
        for (int i = 0; i < m_count; ++i)
            n += IsLent(i) ? 1 : 0;
        return n;
    }

private:
    std::unique_ptr<std::atomic<BOOL>[]> m_lent;
    int m_count;
};

template <class T> class TLentRecords : public CLentSlots {
public:
    explicit TLentRecords(int count) : CLentSlots(count), m_records(static_cast<size_t>(count)) {}
    T& operator[](int index) { return m_records[static_cast<size_t>(index)]; }
    T& operator[](size_t index) { return m_records[index]; }
    size_t size() const { return m_records.size(); }
    const void* RecordAddress(int index) const override { return &m_records[static_cast<size_t>(index)]; }

private:
    std::vector<T> m_records;
};

// Gives one lent record back when the follow-up message that carries it is done with.
class CLentRecordReturn : public QxMessagePayload {
public:
    CLentRecordReturn(std::shared_ptr<CLentSlots> slots, int index)
        : m_slots(std::move(slots)), m_index(index)
    {}
    ~CLentRecordReturn() override { m_slots->Release(m_index); }

private:
    std::shared_ptr<CLentSlots> m_slots;
    int m_index;
};

// Posts message with wParam the record at index and lends the record until the window's handler
// has returned. FALSE (nothing lent) when the window cannot take the message.
inline BOOL PostLentRecord(HWND window, UINT message, WPARAM record, const std::shared_ptr<CLentSlots>& slots,
                           int index)
{
    if (!window) return FALSE;
    slots->Lend(index);
    if (!::PostMessage(window, message, record, 0)) {
        slots->Release(index);
        return FALSE;
    }
    // A follow-up that cannot be posted is deleted at once, which gives the record back: the
    // window is gone and its queue with it.
    QxPostMessageWithPayload(window, WM_NULL, 0, std::make_unique<CLentRecordReturn>(slots, index));
    return TRUE;
}
