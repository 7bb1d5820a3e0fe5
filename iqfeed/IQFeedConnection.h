// CIQFeedConnection: what the four IQFeed connections (admin, level 1, level 2, lookup) share
// above their socket: the line ring, the worker that parses it, the connect flags and the
// watchdog state. Sends are whole lines, serialised among threads.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "iqfeed/IQFeedRings.h"
#include "platform/core/String.h"
#include "platform/core/wintypes.h"

enum eIQFeedSource { kIQFeedAdmin = 0, kIQFeedLevel1 = 1, kIQFeedLevel2 = 2, kIQFeedLookup = 3 };

class CIQFeedConnection {
public:
    using LineHandler = std::function<void(std::string_view line)>;
    using SendHook = std::function<BOOL(std::string_view text)>;

    CIQFeedConnection(int source, int ringCapacity, const char* taskName, const char* portValue,
                      const char* defaultPort);
    ~CIQFeedConnection();
    CIQFeedConnection(const CIQFeedConnection&) = delete;
    CIQFeedConnection& operator=(const CIQFeedConnection&) = delete;

    int GetSource() const { return m_source; }
    // The port from the settings store, -1 when it is not a usable port.
    int ReadPort() const;

    // Starts the worker when none runs; it hands every queued line to the handler, and calls the
    // idle handler whenever the ring has run empty.
    void StartWorker(LineHandler handler, std::function<void()> idle = {});
    // Marks the ring inactive and joins the worker.
    void StopWorker();
    BOOL IsWorkerRunning() const { return m_worker.joinable(); }
    // Socket side: one received line into the ring; FALSE when the ring refused it.
    BOOL QueueLine(std::string_view line) { return m_ring.Push(line); }
    CIQFeedLineRing& GetRing() { return m_ring; }

    // The text must end in a line feed. FALSE when the connection is down or the send failed.
    BOOL Send(std::string_view text);
    BOOL SendCommand(const char* prefix, const CString& symbol);
    // Where sends go: the connection's socket, or a test's recorder.
    void SetSender(SendHook sender);

    // 1 while connecting or connected.
    std::atomic<int> m_connectFlag{0};
    // 1 just connected, 2 alive, 3 poked once.
    std::atomic<int> m_watchdogState{0};
    std::atomic<int> m_reconnected{0};
    std::atomic<int> m_pokedTwice{0};
    // Cleared by StopAutoReconnect: the watchdog then no longer reconnects.
    std::atomic<int> m_autoReconnect{1};

private:
    const int m_source;
    const char* const m_taskName;
    const char* const m_portValue;
    const char* const m_defaultPort;
    CIQFeedLineRing m_ring;
    std::thread m_worker;
    std::mutex m_sendLock;
    SendHook m_sender;
};
