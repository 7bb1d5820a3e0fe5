// The process-wide window table and the per-thread message queues behind Messages.h.
// Internal to qxcore. Lock order: the table's lock before any queue's lock, never the reverse.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Messages.h"

namespace qxmsg {

struct ThreadQueue;
using QxQueueWakeHookFn = void (*)(void*);

// A message sent from another thread, waiting for the owner of its window to answer.
struct SentRequest {
    MSG msg{};
    std::shared_ptr<ThreadQueue> sender; // woken when the answer is there
    LRESULT result = 0;
    bool done = false; // guarded by sender->mu
};

struct Timer {
    HWND hwnd;
    UINT_PTR id;
    UINT elapse;
    ULONGLONG due;
    TIMERPROC proc;
};

// The payload of a posted message still in a queue.
struct QueuedPayload {
    HWND hwnd;
    UINT message;
    LPARAM param;
    std::unique_ptr<QxMessagePayload> payload;
    bool inWParam = false; // param is the message's wParam rather than its lParam
};

// A posted message in its queue, with the payload it owns (if any).
struct PostedMessage {
    MSG msg{};
    std::unique_ptr<QxMessagePayload> payload;
    bool inWParam = false; // the payload is named by the message's wParam rather than its lParam
};

struct ThreadQueue {
    explicit ThreadQueue(DWORD tid);

    const DWORD threadId;
    std::mutex mu;
    std::condition_variable cv; // only the owning thread waits on it
    // Each message with its own payload, so taking a message takes its payload with it.
    std::deque<PostedMessage> posted;
    std::deque<std::shared_ptr<SentRequest>> sent;
    std::vector<Timer> timers;
    std::vector<HWND> paintPending;
    bool quit = false;
    int quitCode = 0;
    bool dead = false;                // the thread has ended
    QxQueueWakeHookFn wake = nullptr; // another event loop pumps this queue
    void* wakeContext = nullptr;
    bool waiting = false;   // blocked in a wait that serves sent messages
    ULONGLONG lastLook = 0; // when the thread last looked at its queue
};

struct WindowRecord {
    HWND hwnd = nullptr;
    std::shared_ptr<ThreadQueue> owner;
    WNDPROC proc = nullptr;
    std::string className;
    std::string text;
    HWND parent = nullptr; // nullptr for message-only windows
    HINSTANCE instance = nullptr;
    LONG_PTR userData = 0;
    LONG_PTR id = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::vector<unsigned char> extra;
    bool destroying = false;

    // Visible windows only.
    bool visual = false;
    HWND ownerWnd = nullptr; // the owner of a top-level window
    RECT window{};           // in the parent's client coordinates (screen for top-level windows)
    RECT client{};           // in window coordinates
    RECT normal{};           // the restored rectangle while minimised or maximised
    POINT minPos{-1, -1};
    POINT maxPos{-1, -1};
    LONGLONG zSerial = 0; // higher is nearer the top among siblings
    UINT classStyle = 0;
    DWORD trackFlags = 0; // TrackMouseEvent
};

struct ClassRecord {
    ATOM atom = 0;
    std::string name;
    std::string menuName;
    WNDCLASSEX wc{};
};

struct Registry {
    struct Slot {
        uint32_t generation = 1;
        std::shared_ptr<WindowRecord> rec;
    };
    std::shared_mutex mu;
    std::vector<Slot> slots;
    std::vector<uint32_t> freeSlots;
    std::unordered_map<DWORD, std::shared_ptr<ThreadQueue>> queues;
    std::unordered_map<std::string, ClassRecord> classes; // by lower-case name
    std::unordered_map<std::string, UINT> registeredMessages;
    UINT nextAtom = WM_REGISTERED_FIRST; // class atoms and registered messages share one range
    // The input state of visible windows.
    HWND focus = nullptr;
    HWND capture = nullptr;
    HWND active = nullptr;
    LONGLONG nextZ = 1;
    POINT cursor{0, 0};
};

Registry& Reg();

// The window behind a handle, or nullptr for a stale one. The caller holds Reg().mu.
std::shared_ptr<WindowRecord> FindLocked(HWND hwnd);
std::shared_ptr<WindowRecord> Find(HWND hwnd);
// The same without a share of the record (the paths every message takes): valid only while the
// caller holds Reg().mu.
WindowRecord* PeekLocked(HWND hwnd);
HWND AddWindowLocked(std::shared_ptr<WindowRecord> rec);
void ReleaseWindowLocked(HWND hwnd);

// The calling thread's queue, made on first use.
ThreadQueue& MyQueue();
std::shared_ptr<ThreadQueue> MyQueuePtr();

ULONGLONG Now();

// Takes the payload of a message being removed from its queue, to be deleted once the message
// is dispatched; the caller holds the queue's lock.
void TakePayloadLocked(PostedMessage& posted);

// Drops everything queued for a window that is going away and answers 0 to its pending sends.
void PurgeWindow(ThreadQueue& q, HWND hwnd);

// Wakes the queue's owner: its condition variable and, where another loop pumps it, its hook.
void WakeQueue(ThreadQueue& q);

// Runs f on the window's thread: directly on it, as a sent message from any other.
LRESULT RunOnOwner(HWND hwnd, const std::function<LRESULT()>& f);

// The default handling of visible windows' messages (the layer's first); false when it has none.
bool DefVisibleWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

// Calls a window's procedure on the calling thread.
LRESULT CallProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace qxmsg
