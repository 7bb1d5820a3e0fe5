#include "iqfeed/IQFeedData.h"

// The sockets come with the platform's asynchronous socket; until then connections only carry
// what their sender hook is given.
void CIQFeedData::ConnectSocket(CIQFeedConnection&) {}
void CIQFeedData::CloseSocket(CIQFeedConnection&) {}
void CIQFeedData::PokeSocket(CIQFeedConnection&) {}
void CIQFeedData::ReconnectSocket(CIQFeedConnection& connection)
{
    connection.m_watchdogState = 1;
}
void CIQFeedData::OnSocketConnected(CIQFeedConnection&, BOOL) {}
