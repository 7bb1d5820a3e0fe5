// CIQFeedSocket: the asynchronous socket of one IQFeed connection. It cuts what it receives into
// lines ending in a line feed and queues each in its connection's ring; a full ring stops it
// reading until the worker frees a slot. Sends come from any thread as whole lines and are
// completed from a capped buffer on FD_WRITE.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/Socket.h"

class CIQFeedData;
class CIQFeedConnection;

class CIQFeedSocket : public CAsyncSocket {
public:
    static constexpr int kReceiveBytes = 200000;
    static constexpr size_t kMaxPendingBytes = 1u << 20;

    CIQFeedSocket(CIQFeedData& client, CIQFeedConnection& connection);
    ~CIQFeedSocket() override;

    // Owning thread: a new socket connecting to 127.0.0.1 on the port; TRUE while the connect is
    // under way or done.
    BOOL Open(int port);
    // Owning thread: closes the socket and forgets what it held.
    void CloseConnection();
    BOOL IsOpen() const { return m_hSocket != INVALID_SOCKET; }
    // Any thread: a whole line (ending in its line feed). FALSE when nothing was taken.
    BOOL SendLine(std::string_view text);
    // Any thread: runs the receive handling again on the owning thread.
    void Poke();

    int GetConnectError() const { return m_connectError; }
    BOOL IsConnected() const { return m_connected; }
    // Lines longer than the receive buffer, discarded up to their line feed.
    int GetOversizeCount() const { return m_oversize; }

    void OnReceive(int errorCode) override;
    void OnConnect(int errorCode) override;
    void OnClose(int errorCode) override;
    void OnSend(int errorCode) override;
    void Close() override;

private:
    // Queues the complete lines held; FALSE when the ring refused one (reading stops).
    BOOL DeliverLines();
    void FlushLocked();

    CIQFeedData& m_client;
    CIQFeedConnection& m_connection;
    std::vector<char> m_buffer;
    int m_count = 0;
    int m_begin = 0; // the first byte not yet queued
    bool m_discarding = false;
    bool m_stalled = false;
    int m_oversize = 0;
    int m_connectError = -1;
    BOOL m_connected = FALSE;
    std::mutex m_outLock;
    std::string m_out;
};
