// Notifications a socket's users ask for from other threads than the socket's own.
#include "platform/net/Socket.h"
#include "platform/net/SocketNotifier.h"

void CAsyncSocket::RequestNotification(long event)
{
    if (m_registration) qxsock::Rearm(m_registration, event);
}

BOOL CAsyncSocket::PostNotification(long event)
{
    return m_registration ? qxsock::Post(m_registration, event) : FALSE;
}
