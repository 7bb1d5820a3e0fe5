// The main view's two shared queues: the long operations that wait until training has stopped,
// and the window messages the view posts to itself once it is no longer busy. Worker threads add
// while the window thread reads; each queue locks itself.
#pragma once

#include <functional>

#include "app/core/TThreadSafeVector.h"
#include "platform/core/wintypes.h"

// A window message kept for later; wParam and lParam may carry pointers.
struct TDeferredMessage {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;

    bool operator==(const TDeferredMessage&) const = default;
};

// Task codes waiting for training to stop.
enum ePendingTask {
    ePendingAutoSave = 0,
    ePendingReloadPriceData = 1,
    ePendingChangeTrainingFile = 2,
    ePendingClearAll = 3, // removing it empties the queue
};

class CPendingTaskQueue {
public:
    bool HasPendingTasks() const { return m_tasks.GetCount() > 0; }
    bool HasPendingTask(int code) const { return m_tasks.Contains(code); }
    // Queues the code unless it is waiting already; false when it was not added.
    bool AddPendingTask(int code);
    // The code that waits longest; false when none does.
    bool GetFirstPendingTask(int& code) const { return m_tasks.GetAt(0, code); }
    // Removes every entry of the code; ePendingClearAll empties the queue and calls the clear-all
    // handler (the training driver stops its delayed start).
    void RemovePendingTask(int code);
    void SetClearAllHandler(std::function<void()> handler) { m_onClearAll = std::move(handler); }

    const TThreadSafeVector<int>& GetQueue() const { return m_tasks; }

private:
    TThreadSafeVector<int> m_tasks;
    std::function<void()> m_onClearAll;
};

class CDeferredMessageQueue {
public:
    // What one tick of the delivery timer found.
    enum eTick {
        eTickEmpty,     // nothing queued: stop the timer
        eTickDelivered, // one message taken; more wait
        eTickLast,      // the last message taken: post it and stop the timer
    };

    // Appends the message; the caller arms the delivery timer.
    bool Add(UINT message, WPARAM wParam, LPARAM lParam) { return m_messages.Add({message, wParam, lParam}); }
    // Takes the oldest message into out (first in, first out).
    eTick TakeNext(TDeferredMessage& out);
    int GetCount() const { return m_messages.GetCount(); }
    void RemoveAll() { m_messages.RemoveAll(); }

    const TThreadSafeVector<TDeferredMessage>& GetQueue() const { return m_messages; }

private:
    TThreadSafeVector<TDeferredMessage> m_messages;
};
