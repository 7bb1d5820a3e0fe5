/*
 * Runs the line queue and the sending side of one feed connection. A worker thread pops lines from
 * the ring and passes them to a handler until Pop reports no more, while sends go through a
 * replaceable hook under a lock. The ring is activated before the worker starts and deactivated
 * before it is joined.
 */
#include "iqfeed/IQFeedConnection.h"

#include <pthread.h>

#include "foundation/system/RegistryAccess.h"
#include "iqfeed/IQFeedLines.h"
#include "platform/core/Thread.h"

namespace {
constexpr const char* kStartupKey = "Software\\DTN\\IQFeed\\Startup";
// The names the system's thread lists show (at most 15 characters).
constexpr const char* kThreadNames[] = {"IQFeed admin", "IQFeed level1", "IQFeed level2", "IQFeed lookup"};
} // namespace

CIQFeedConnection::CIQFeedConnection(int source, int ringCapacity, const char* taskName,
                                     const char* portValue, const char* defaultPort)
    : m_source(source), m_taskName(taskName), m_portValue(portValue), m_defaultPort(defaultPort),
      m_ring(ringCapacity)
{}

CIQFeedConnection::~CIQFeedConnection()
{
    // The worker uses this object's members, and destroying a std::thread that is still joinable
    // ends the program.
    StopWorker();
}

int CIQFeedConnection::ReadPort() const
{
    CRegKeyExt key(HKEY_CURRENT_USER);
    return iqfeed::ParsePortText(key.ReadString(kStartupKey, m_portValue, m_defaultPort));
}

void CIQFeedConnection::StartWorker(LineHandler handler, std::function<void()> idle)
{
    // A thread stays joinable after its loop has ended, so a restart needs StopWorker first.
    if (m_worker.joinable()) return;
    m_ring.SetActive(TRUE);
    m_worker = std::thread([this, handler = std::move(handler), idle = std::move(idle)] {
        SetThreadTaskName(m_taskName);
        // Indexed by source, so the array order must match the values of eIQFeedSource.
        pthread_setname_np(pthread_self(), kThreadNames[m_source]);
        std::string line;
        while (m_ring.Pop(line)) {
            handler(line);
            if (idle && m_ring.IsEmpty()) idle();
        }
    });
}

void CIQFeedConnection::StopWorker()
{
    m_ring.SetActive(FALSE);
    // A thread cannot join itself; when the worker makes this call, the join is left to a later
    // call from another thread.
    if (m_worker.joinable() && m_worker.get_id() != std::this_thread::get_id()) m_worker.join();
}

BOOL CIQFeedConnection::Send(std::string_view text)
{
    // Held during the hook call as well, so a hook must not call Send or SetSender on the same
    // connection: the mutex is not recursive.
    std::lock_guard<std::mutex> hold(m_sendLock);
    return m_sender ? m_sender(text) : FALSE;
}

BOOL CIQFeedConnection::SendCommand(const char* prefix, const CString& symbol)
{
    const std::string_view s(symbol, static_cast<size_t>(symbol.GetLength()));
    if (!iqfeed::IsSafeSymbol(s)) return FALSE;
    std::string text(prefix);
    // Prefix "w" and symbol "ABC" give "wABC" and a line feed.
    text.append(s).push_back('\n');
    return Send(text);
}

void CIQFeedConnection::SetSender(SendHook sender)
{
    std::lock_guard<std::mutex> hold(m_sendLock);
    m_sender = std::move(sender);
}
