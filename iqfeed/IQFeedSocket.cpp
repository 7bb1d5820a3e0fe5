#include "iqfeed/IQFeedSocket.h"

#include <cerrno>
#include <cstring>

#include "iqfeed/IQFeedData.h"

namespace {
constexpr const char* kLocalHost = "127.0.0.1";
constexpr long kEvents = FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE;
// A line of fewer bytes, its line feed included, carries nothing.
constexpr int kShortestLine = 3;
} // namespace

CIQFeedSocket::CIQFeedSocket(CIQFeedData& client, CIQFeedConnection& connection)
    : m_client(client), m_connection(connection), m_buffer(static_cast<size_t>(kReceiveBytes) + 1)
{}

CIQFeedSocket::~CIQFeedSocket()
{
    Close();
}

BOOL CIQFeedSocket::Open(int port)
{
    CloseConnection();
    {
        std::lock_guard<std::mutex> hold(m_outLock);
        if (!Create(0, SOCK_STREAM, kEvents)) return FALSE;
    }
    m_connectError = -1;
    m_connected = FALSE;
    if (Connect(kLocalHost, static_cast<UINT>(port))) return TRUE;
    return GetLastError() == WSAEWOULDBLOCK;
}

void CIQFeedSocket::CloseConnection()
{
    Close();
    m_count = 0;
    m_begin = 0;
    m_discarding = false;
    m_stalled = false;
    m_connected = FALSE;
}

void CIQFeedSocket::Close()
{
    std::lock_guard<std::mutex> hold(m_outLock);
    m_out.clear();
    if (m_hSocket != INVALID_SOCKET) CAsyncSocket::Close();
}

BOOL CIQFeedSocket::SendLine(std::string_view text)
{
    std::lock_guard<std::mutex> hold(m_outLock);
    if (m_hSocket == INVALID_SOCKET) return FALSE;
    if (!m_out.empty()) {
        if (m_out.size() + text.size() > kMaxPendingBytes) return FALSE;
        m_out.append(text);
        return TRUE;
    }
    const ssize_t n = ::send(m_hSocket, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return FALSE;
    const size_t sent = n < 0 ? 0 : static_cast<size_t>(n);
    if (sent < text.size()) {
        m_out.assign(text.substr(sent));
        RequestNotification(FD_WRITE);
    }
    return TRUE;
}

void CIQFeedSocket::FlushLocked()
{
    while (!m_out.empty()) {
        const ssize_t n = ::send(m_hSocket, m_out.data(), m_out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n <= 0) break;
        m_out.erase(0, static_cast<size_t>(n));
    }
    if (!m_out.empty()) RequestNotification(FD_WRITE);
}

void CIQFeedSocket::OnSend(int)
{
    std::lock_guard<std::mutex> hold(m_outLock);
    if (m_hSocket != INVALID_SOCKET) FlushLocked();
}

void CIQFeedSocket::Poke()
{
    std::lock_guard<std::mutex> hold(m_outLock);
    if (m_hSocket != INVALID_SOCKET) PostNotification(FD_READ);
}

BOOL CIQFeedSocket::DeliverLines()
{
    const char* data = m_buffer.data();
    int start = m_begin;
    for (int i = m_begin; i < m_count; ++i) {
        if (data[i] != '\n') continue;
        if (m_discarding) {
            m_discarding = false;
        } else if (i + 1 - start >= kShortestLine &&
                   !m_connection.QueueLine(std::string_view(data + start, static_cast<size_t>(i - start)))) {
            // Reading stops here; the held lines go on from this one once the ring has room.
            m_begin = start;
            return FALSE;
        }
        start = i + 1;
    }
    m_count -= start;
    std::memmove(m_buffer.data(), data + start, static_cast<size_t>(m_count));
    m_begin = 0;
    if (m_count == kReceiveBytes || (m_discarding && m_count > 0)) {
        // No line feed in a full buffer: the line can never be completed. It is dropped up to
        // its line feed, and the lines around it stay whole.
        if (!m_discarding) {
            ++m_oversize;
            m_client.OnSocketLost(m_connection);
        }
        m_discarding = true;
        m_count = 0;
    }
    return TRUE;
}

void CIQFeedSocket::OnReceive(int errorCode)
{
    if (m_hSocket == INVALID_SOCKET) return;
    if (errorCode) {
        CloseConnection();
        m_client.OnSocketLost(m_connection);
        return;
    }
    m_stalled = !DeliverLines();
    if (m_stalled) return;
    const int n = Receive(m_buffer.data() + m_count, kReceiveBytes - m_count);
    if (n == 0) {
        OnClose(0);
        return;
    }
    if (n < 0) {
        if (GetLastError() != WSAEWOULDBLOCK) {
            CloseConnection();
            m_client.OnSocketLost(m_connection);
        }
        return;
    }
    m_count += n;
    m_stalled = !DeliverLines();
}

void CIQFeedSocket::OnClose(int errorCode)
{
    // Complete lines held back by a full ring were received before the close: they are read out
    // first, and the read that then finds the end closes the connection.
    if (m_stalled && errorCode == 0) return;
    // The unfinished line goes with the connection; reconnecting is the watchdog's.
    CloseConnection();
    m_client.OnSocketLost(m_connection);
}

void CIQFeedSocket::OnConnect(int errorCode)
{
    m_connectError = errorCode;
    m_connected = errorCode == 0;
    m_client.OnSocketConnected(m_connection, m_connected);
}
