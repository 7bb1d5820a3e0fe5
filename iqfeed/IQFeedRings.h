// The rings of the IQFeed client. CIQFeedLineRing carries received lines from the thread that
// owns the sockets to a connection's worker; CIQFeedLentRing holds the records the client posts
// to windows, each lent to its receiver until the receiver's handler has returned.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/wintypes.h"

// One writer, one reader. A full ring refuses the line; the writer stops reading its socket
// until the reader frees a slot and calls the space callback.
class CIQFeedLineRing {
public:
    explicit CIQFeedLineRing(int capacity);

    // Writer. FALSE when the ring is full or inactive (nothing is stored).
    BOOL Push(std::string_view line);
    // Reader: waits until a line is there or the ring is inactive; FALSE once inactive.
    BOOL Pop(std::string& line);

    void SetActive(BOOL active);
    BOOL IsActive() const { return m_active.load(std::memory_order_acquire); }
    BOOL IsFull() const;
    BOOL IsEmpty() const;
    int Pending() const;
    int GetCapacity() const { return static_cast<int>(m_slots.size()); }
    // Called by the reader after it freed a slot of a ring that had refused a line.
    void SetSpaceCallback(std::function<void()> callback) { m_onSpace = std::move(callback); }

private:
    std::vector<std::string> m_slots;
    std::atomic<int> m_read{0};
    std::atomic<int> m_write{0};
    std::atomic<BOOL> m_active{FALSE};
    std::atomic<BOOL> m_refused{FALSE};
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_readerWaiting = false; // guarded by m_lock
    std::function<void()> m_onSpace;
};

// A ring of records reused in turn. A record handed out by Next stays the caller's until it is
// lent (Lend) and given back (Release); Next waits for a lent record rather than overwrite it,
// until the ring is stopped.
template <class T> class CIQFeedLentRing {
public:
    explicit CIQFeedLentRing(int capacity)
        : m_items(static_cast<size_t>(capacity)), m_lent(new std::atomic<BOOL>[static_cast<size_t>(capacity)])
    {
        for (int i = 0; i < capacity; ++i)
            m_lent[static_cast<size_t>(i)] = FALSE;
    }

    // The next record and its index, or nullptr once stopped.
    T* Next(int* index)
    {
        std::unique_lock<std::mutex> hold(m_lock);
        const size_t i = static_cast<size_t>(m_next.load());
        m_wake.wait(hold, [&] { return m_stopped || !m_lent[i].load(std::memory_order_acquire); });
        if (m_stopped) return nullptr;
        m_next = (m_next.load() + 1) % static_cast<int>(m_items.size());
        *index = static_cast<int>(i);
        return &m_items[i];
    }
    void Lend(int index) { m_lent[static_cast<size_t>(index)].store(TRUE, std::memory_order_release); }
    void Release(int index)
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_lent[static_cast<size_t>(index)].store(FALSE, std::memory_order_release);
        }
        m_wake.notify_all();
    }
    BOOL IsLent(int index) const
    {
        return m_lent[static_cast<size_t>(index)].load(std::memory_order_acquire);
    }
    // Next would wait for a record that is still lent.
    BOOL NextIsLent() const { return IsLent(m_next.load()); }
    // Records lent and posted whose return no message carries yet; the posting thread's own.
    std::vector<int>& Uncovered() { return m_uncovered; }
    void Stop()
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_stopped = true;
        }
        m_wake.notify_all();
    }
    void Restart()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_stopped = false;
    }
    T& operator[](int index) { return m_items[static_cast<size_t>(index)]; }
    int GetCapacity() const { return static_cast<int>(m_items.size()); }

private:
    std::vector<T> m_items;
    std::unique_ptr<std::atomic<BOOL>[]> m_lent;
    std::atomic<int> m_next{0};
    std::vector<int> m_uncovered;
    bool m_stopped = false;
    std::mutex m_lock;
    std::condition_variable m_wake;
};
