// The client's sockets: opened, closed, poked and reconnected on the client's own thread.
#include "iqfeed/IQFeedData.h"
#include "iqfeed/IQFeedSocket.h"

namespace {
constexpr const char* kSetProtocol = "S,SET PROTOCOL,5.0\n";
}

CIQFeedSocket* CIQFeedData::SocketOf(CIQFeedConnection& connection)
{
    // One socket object per source, made at first use. Open reuses it on every reconnect, so the
    // raw pointer held by both callbacks stays valid across connections.
    std::unique_ptr<CIQFeedSocket>& socket = m_sockets[connection.GetSource()];
    if (!socket) {
        socket = std::make_unique<CIQFeedSocket>(*this, connection);
        CIQFeedSocket* s = socket.get();
        connection.SetSender([s](std::string_view text) { return s->SendLine(text); });
        connection.GetRing().SetSpaceCallback([s] { s->Poke(); });
    }
    return socket.get();
}

void CIQFeedData::ConnectSocket(CIQFeedConnection& connection)
{
    // A set flag makes a repeated call do nothing, except for level 1, where Open drops the
    // current connection and starts anew.
    if (connection.GetSource() != kIQFeedLevel1 && connection.m_connectFlag.load() != 0) return;
    const int port = connection.ReadPort();
    if (port < 0) return;
    if (!SocketOf(connection)->Open(port)) return;
    // Set as soon as the connect is under way; OnSocketConnected reports its outcome later.
    connection.m_connectFlag = 1;
    connection.m_watchdogState = 1;
}

void CIQFeedData::CloseSocket(CIQFeedConnection& connection)
{
    if (m_sockets[connection.GetSource()]) m_sockets[connection.GetSource()]->CloseConnection();
}

void CIQFeedData::PokeSocket(CIQFeedConnection& connection)
{
    if (m_sockets[connection.GetSource()]) m_sockets[connection.GetSource()]->Poke();
}

void CIQFeedData::ReconnectSocket(CIQFeedConnection& connection)
{
    // Unlike ConnectSocket, this ignores the connect flag, which is still set from the earlier
    // connection unless something cleared it.
    const int port = connection.ReadPort();
    if (port < 0 || !SocketOf(connection)->Open(port)) return;
    connection.m_connectFlag = 1;
    connection.m_watchdogState = 1;
}

void CIQFeedData::OnSocketConnected(CIQFeedConnection& connection, BOOL connected)
{
    if (!connected || connection.GetSource() == kIQFeedAdmin) return;
    // The per-connection state is reset before the protocol line goes out, so it is in place
    // before any reply to that line.
    if (connection.GetSource() == kIQFeedLevel1) m_level1Ready = FALSE;
    if (connection.GetSource() == kIQFeedLookup) m_requests->OnConnected();
    connection.Send(kSetProtocol);
}
