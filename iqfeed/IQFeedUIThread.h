// CIQFeedUIThread: the IQFeed client's own thread. Its message loop owns the client's
// message-only window and the four sockets; on TM_IQSTART it creates the window and starts the
// IQFeed program, on TM_IQSTOP it destroys the window and ends.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/core/String.h"
#include "platform/core/wintypes.h"

class CIQFeedData;

class CIQFeedUIThread {
public:
    // The product identifier the IQFeed program is started with.
    static constexpr const char* kProduct = "ZVPK_7296";

    CIQFeedUIThread(CIQFeedData* client, HWND owner, double clientVersion);
    // Stops the thread and joins it.
    ~CIQFeedUIThread();
    CIQFeedUIThread(const CIQFeedUIThread&) = delete;
    CIQFeedUIThread& operator=(const CIQFeedUIThread&) = delete;

    // Starts the thread and waits until its queue takes messages; FALSE when it cannot start.
    BOOL Start();
    BOOL PostStart();
    // Asks the loop to end; Join waits for it (never on the thread itself).
    void PostStop();
    void Join();
    DWORD GetThreadId() const { return m_threadId; }
    // FALSE once the loop has ended.
    BOOL IsRunning() const { return m_running.load(); }
    BOOL IsCurrentThread() const { return std::this_thread::get_id() == m_thread.get_id(); }

    // The program command: the setting IQFeedClientCommand split by the Desktop Entry rules, then
    // "-product", the product, "-version" and the version.
    static std::vector<CString> BuildCommand(double clientVersion);

private:
    void Run();
    void OnStart();

    CIQFeedData* m_client;
    HWND m_owner;
    double m_clientVersion;
    std::thread m_thread;
    DWORD m_threadId = 0;
    std::mutex m_lock;
    std::condition_variable m_ready;
    std::atomic<bool> m_running{false};
};
