// One streaming channel of the program manager: the records the main view hands over (level I
// quotes, level II entries, news) go into a ring, and the channel's thread gives every subscribed
// window its own copy of each. The poster's record is only lent while its message is handled, so
// the channel copies it on the way in and never hands the poster's address on.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "foundation/base/CircularQueue.h"
#include "foundation/programs/BaseProgMgr.h"
#include "platform/core/Messages.h"
#include "platform/core/Sync.h"
#include "platform/core/Thread.h"

class CWnd;

// A subscriber's own copy of one record; wParam points at it while the message is handled.
template <class Record> class TRecordPayload : public QxMessagePayload {
public:
    explicit TRecordPayload(const Record& record) : m_record(record) {}
    LPARAM Param() const override { return reinterpret_cast<LPARAM>(&m_record); }

private:
    Record m_record;
};

template <class Record> class TNotificationChannel {
public:
    // The table lock is the program manager's window-table lock, shared by all its tables.
    TNotificationChannel(UINT message, int capacity, int pollMs, int slots, CCriticalSection& tableLock,
                         LPCSTR taskName);
    ~TNotificationChannel();
    TNotificationChannel(const TNotificationChannel&) = delete;
    TNotificationChannel& operator=(const TNotificationChannel&) = delete;

    // Sets the queue active and starts the thread (above normal where the system allows).
    void Start();
    // Ends the loop; Join waits until the thread has ended. Records still queued are dropped.
    void Deactivate();
    void Join();

    // TRUE when subscribed already or a slot was free.
    BOOL Subscribe(CWnd* wnd);
    // TRUE when found; nothing reaches the window once this has returned.
    BOOL Unsubscribe(CWnd* wnd);
    // wParam points to a Record (or is 0); queued: into the ring for the thread, which a full
    // ring refuses (FALSE, counted); else at once to every subscriber.
    BOOL Post(WPARAM wParam, LPARAM lParam, BOOL queued);

    BOOL IsRunning() const { return m_bRunning.load(); }
    int GetRefusedCount() const { return m_Queue.GetRefusedCount(); }
    UINT GetMessage() const { return m_nMessage; }

private:
    struct TEntry {
        TQueuedMessage message;
        Record record;
        bool hasRecord = false;
    };
    static UINT ThreadProc(LPVOID self);
    void Run();
    void Deliver(const TEntry& entry) const;
    // The count ring entries from `first` on, to each subscriber as one batch.
    void DeliverWaiting(int first, int count);

    CCircularQueue m_Queue;
    std::unique_ptr<CWnd*[]> m_pSubscribers;
    CWnd** m_pSubscribersEnd = nullptr;
    int m_nSlots = 0;
    std::atomic<BOOL> m_bRunning{FALSE};
    std::unique_ptr<TEntry[]> m_pRing;
    // The channel thread's batch of one subscriber's copies, as long as the ring.
    std::unique_ptr<QxBatchedPost[]> m_pBatch;
    QxBatchWakes m_Wakes;
    // The handle each subscriber had when it subscribed: a window destroyed without
    // unsubscribing then fails as a stale handle, and its object is never touched.
    std::unique_ptr<HWND[]> m_pHandles;
    UINT m_nMessage;
    CCriticalSection& m_TableLock;
    std::mutex m_Writers;
    CWinThread* m_pThread = nullptr;
    const char* m_pTaskName;
};
