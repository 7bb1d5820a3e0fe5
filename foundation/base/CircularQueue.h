// The index half of a ring buffer with one producer and one consumer: the owner keeps the entries
// in its own array, the queue keeps the read and write positions and the event a consumer waits on.
#pragma once

#include <atomic>
#include <mutex>

#include "platform/core/Sync.h"

class CCircularQueue {
public:
    CCircularQueue(int capacity, int waitTime);
    ~CCircularQueue();
    CCircularQueue(const CCircularQueue&) = delete;
    CCircularQueue& operator=(const CCircularQueue&) = delete;

    // Creates the auto-reset signal event once; TRUE when there is one.
    BOOL CreateSignalEvent(LPCSTR name);
    // Tells the consumer that an entry was written.
    void Signal();
    // The same for a consumer that waits only in WaitWhileEmpty (or WaitForEntry): the event is set
    // only while it waits there, so a producer ahead of a busy consumer sets no event per entry.
    void SignalIfWaiting();
    HANDLE GetSignalEvent() const { return m_event; }

    // Producer: after writing the entry at GetWriteIndex(), moves the write position on. A full
    // ring (capacity - 1 entries pending) refuses the entry and counts it: FALSE, nothing moves.
    BOOL AdvanceWriteIndex();
    void WrapReadIndex();
    void WrapIndex(int& index) const;

    // Wait while the ring is empty and the queue is active: on the event, or by sleeping.
    void WaitWhileEmpty();
    void PollWhileEmpty();
    // The index of the next entry to read, or -1 once the queue is not active.
    int TakeNextWaiting();
    int TakeNextPolling();

    // The consumer waits only while the queue is active; deactivating wakes it.
    void SetActive(BOOL active);
    BOOL IsActive() const { return m_active.load(std::memory_order_acquire); }
    BOOL IsEmpty() const;
    int GetReadIndex() const { return m_readIndex.load(std::memory_order_acquire); }
    int GetWriteIndex() const { return m_writeIndex.load(std::memory_order_acquire); }
    // Consumer: waits for the oldest entry and answers its index without freeing it, so a
    // producer cannot overwrite it while it is read; -1 once the queue is empty and not active.
    // ReleaseEntry frees it.
    int WaitForEntry(bool poll);
    void ReleaseEntry();
    // Consumer: how many entries wait from the read position on, and the freeing of the oldest n
    // of them at once (n no more than wait).
    int GetPendingCount() const;
    void ReleaseEntries(int n);
    // For a dedicated consumer loop that reads the entry itself, then calls WrapReadIndex.
    void IncrementReadIndex();
    int GetCapacity() const { return m_capacity; }
    int GetWaitTime() const { return m_waitTime; }
    // Entries refused because the ring was full.
    int GetRefusedCount() const { return m_refused.load(std::memory_order_relaxed); }

private:
    int TakeNext(bool poll);

    HANDLE m_event = nullptr;
    std::atomic<BOOL> m_active{FALSE};
    std::atomic<int> m_readIndex{0};
    std::atomic<int> m_writeIndex{0};
    int m_waitTime;
    int m_reserved = 0;
    int m_capacity;
    std::mutex m_lock;
    std::atomic<int> m_refused{0};
    // The consumer is in WaitWhileEmpty, about to wait on the event or waiting.
    std::atomic<bool> m_consumerWaiting{false};
};
