/*
 * Provides the Winsock calls, the CAsyncSocket and CSocket classes and a file wrapper over POSIX
 * sockets. Failures pass through Fail, which stores a per-thread Winsock number together with a
 * matching errno, so WSAGetLastError can report either that number or a newer system error.
 * CAsyncSocket keeps its handle non-blocking, registers it with the qxsock notifier and receives
 * events through DispatchNotification. Bytes the kernel does not take at once wait in m_pending
 * until FD_WRITE. CSocket reuses this base but waits with poll, so its calls finish or time out
 * before they return. CSocketFile turns CSocket results into file exceptions.
 */
#include "platform/net/Socket.h"

#include <fcntl.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/net/SocketNotifier.h"

// ---- Winsock functions -----------------------------------------------------------------------

namespace {

struct ErrnoPair {
    int err;
    int wsa;
};

// Searched from the top in both directions, so order matters where several errno values share one
// Winsock number. EWOULDBLOCK must stay ahead of EINPROGRESS, and ECONNRESET ahead of EPIPE, for
// ErrnoFromWsa to give the plain counterpart. EINPROGRESS becomes WSAEWOULDBLOCK because that is
// what Winsock reports for a non-blocking connect that has started.
constexpr ErrnoPair kErrnoToWsa[] = {
    {EINTR, WSAEINTR},
    {EBADF, WSAEBADF},
    {EACCES, WSAEACCES},
    {EPERM, WSAEACCES},
    {EFAULT, WSAEFAULT},
    {EINVAL, WSAEINVAL},
    {EMFILE, WSAEMFILE},
    {ENFILE, WSAEMFILE},
    {EWOULDBLOCK, WSAEWOULDBLOCK},
    {EINPROGRESS, WSAEWOULDBLOCK},
    {EALREADY, WSAEALREADY},
    {ENOTSOCK, WSAENOTSOCK},
    {EDESTADDRREQ, WSAEDESTADDRREQ},
    {EMSGSIZE, WSAEMSGSIZE},
    {EPROTOTYPE, WSAEPROTOTYPE},
    {ENOPROTOOPT, WSAENOPROTOOPT},
    {EPROTONOSUPPORT, WSAEPROTONOSUPPORT},
    {ESOCKTNOSUPPORT, WSAESOCKTNOSUPPORT},
    {EOPNOTSUPP, WSAEOPNOTSUPP},
    {EAFNOSUPPORT, WSAEAFNOSUPPORT},
    {EADDRINUSE, WSAEADDRINUSE},
    {EADDRNOTAVAIL, WSAEADDRNOTAVAIL},
    {ENETDOWN, WSAENETDOWN},
    {ENETUNREACH, WSAENETUNREACH},
    {ENETRESET, WSAENETRESET},
    {ECONNABORTED, WSAECONNABORTED},
    {ECONNRESET, WSAECONNRESET},
    {EPIPE, WSAECONNRESET},
    {ENOBUFS, WSAENOBUFS},
    {ENOMEM, WSAENOBUFS},
    {EISCONN, WSAEISCONN},
    {ENOTCONN, WSAENOTCONN},
    {ESHUTDOWN, WSAESHUTDOWN},
    {ETIMEDOUT, WSAETIMEDOUT},
    {ECONNREFUSED, WSAECONNREFUSED},
    {EHOSTDOWN, WSAEHOSTDOWN},
    {EHOSTUNREACH, WSAEHOSTUNREACH},
};

// A Winsock number set by WSASetLastError stays the answer while errno still holds what was set
// with it, so numbers without an errno counterpart (WSAHOST_NOT_FOUND) survive.
thread_local int t_wsaError = 0;
thread_local int t_wsaErrno = 0;

int ErrnoFromWsa(int wsa)
{
    for (const auto& p : kErrnoToWsa)
        if (p.wsa == wsa) return p.err;
    // A number without a counterpart, such as WSAHOST_NOT_FOUND, leaves EINVAL in errno;
    // WSAGetLastError then finds the real number in t_wsaError.
    return wsa == 0 ? 0 : EINVAL;
}

// Sets the Winsock number (also the thread's last error) and answers `result`.
template <class R> R Fail(int wsa, R result)
{
    // This overwrites errno, so a caller that still needs the old value must read it first.
    WSASetLastError(wsa);
    return result;
}

// Call this directly after the failing system call, since a call in between may change errno.
// FailFalse has the same condition.
int FailFromErrno()
{
    return Fail(WSAErrorFromErrno(errno), SOCKET_ERROR);
}

BOOL FailFalse()
{
    return Fail(WSAErrorFromErrno(errno), FALSE);
}

struct ErrorText {
    int error;
    const char* text;
};

// Holds texts for only part of the numbers in use: WSAEBADF, for one, has none, and
// QxSocketErrorText then answers an empty string.
constexpr ErrorText kErrorTexts[] = {
    {WSAEINTR, "The socket call was interrupted."},
    {WSAEACCES, "Access to the socket was denied."},
    {WSAEFAULT, "A socket call was given a bad address."},
    {WSAEINVAL, "A socket call was given an invalid argument."},
    {WSAEMFILE, "Too many sockets are open."},
    {WSAEWOULDBLOCK, "The socket operation would block."},
    {WSAEINPROGRESS, "A blocking socket operation is in progress."},
    {WSAEALREADY, "The socket operation is already in progress."},
    {WSAENOTSOCK, "The handle is not a socket."},
    {WSAEMSGSIZE, "The message is too long for the socket."},
    {WSAEPROTONOSUPPORT, "The protocol is not supported."},
    {WSAESOCKTNOSUPPORT, "The socket type is not supported."},
    {WSAEOPNOTSUPP, "The operation is not supported on this socket."},
    {WSAEAFNOSUPPORT, "The address family is not supported."},
    {WSAEADDRINUSE, "The address is already in use."},
    {WSAEADDRNOTAVAIL, "The address is not available."},
    {WSAENETDOWN, "The network is down."},
    {WSAENETUNREACH, "The network cannot be reached."},
    {WSAENETRESET, "The network dropped the connection."},
    {WSAECONNABORTED, "The connection was aborted on this computer."},
    {WSAECONNRESET, "The connection was reset by the remote host."},
    {WSAENOBUFS, "No buffer space is available for the socket."},
    {WSAEISCONN, "The socket is already connected."},
    {WSAENOTCONN, "The socket is not connected."},
    {WSAESHUTDOWN, "The socket has been shut down."},
    {WSAETIMEDOUT, "The connection timed out: the remote host did not answer in time."},
    {WSAECONNREFUSED, "The connection was refused by the remote host."},
    {WSAEHOSTDOWN, "The remote host is down."},
    {WSAEHOSTUNREACH, "The remote host cannot be reached."},
    {WSANOTINITIALISED, "Windows Sockets have not been started."},
    {WSAHOST_NOT_FOUND, "The host name was not found."},
    {WSATRY_AGAIN, "The host name could not be looked up now; try again later."},
    {WSANO_RECOVERY, "The host name lookup failed."},
    {WSANO_DATA, "The host name has no address."},
};

bool SetNonBlocking(SOCKET s, bool on)
{
    // The current flags are read first so that only O_NONBLOCK changes and other status flags,
    // such as O_APPEND, stay as they are.
    const int flags = fcntl(s, F_GETFL, 0);
    if (flags < 0) return false;
    return fcntl(s, F_SETFL, on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK)) == 0;
}

// Fills an IPv4 address from a dotted address or name (nullptr or empty: any address).
bool MakeAddress(LPCTSTR host, UINT port, sockaddr_in& out)
{
    std::memset(&out, 0, sizeof out);
    out.sin_family = AF_INET;
    out.sin_port = htons(static_cast<uint16_t>(port));
    if (!host || !*host) {
        out.sin_addr.s_addr = htonl(INADDR_ANY);
        return true;
    }
    // On failure the last error is already set by QxResolveIPv4. Connect passes it on, while Bind
    // replaces it with WSAEINVAL.
    return QxResolveIPv4(host, &out.sin_addr) != FALSE;
}

BOOL AddressText(const sockaddr_in& a, CString& address, UINT& port)
{
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
    address = text;
    port = ntohs(a.sin_port);
    // Constant TRUE lets GetSockName and GetPeerName return this call directly.
    return TRUE;
}

} // namespace

int WSAErrorFromErrno(int err)
{
    for (const auto& p : kErrnoToWsa)
        if (p.err == err) return p.wsa;
    // An errno value missing from the table is reported as WSAEINVAL; 0 stays 0, meaning no error.
    return err == 0 ? 0 : WSAEINVAL;
}

int WSAGetLastError()
{
    const int err = errno;
    // An unchanged errno means that the stored number is still the latest. After WSAHOST_NOT_FOUND
    // errno is EINVAL and the stored number is returned; if a later call sets ECONNRESET, the
    // values differ and the answer is WSAECONNRESET.
    if (t_wsaError != 0 && err == t_wsaErrno) return t_wsaError;
    return WSAErrorFromErrno(err);
}

void WSASetLastError(int error)
{
    t_wsaError = error;
    t_wsaErrno = ErrnoFromWsa(error);
    // Must equal t_wsaErrno, or WSAGetLastError would ignore the number just stored.
    errno = t_wsaErrno;
    SetLastError(static_cast<DWORD>(error));
}

// Returns its error code directly, without setting the thread's last error. Apart from the SIGPIPE
// setting it holds no state, so repeated calls do no harm and need no matching WSACleanup.
int WSAStartup(WORD versionRequested, LPWSADATA data)
{
    // The low byte is the major version and the high byte the minor one. A request for 1.0 is
    // refused, 1.1 is the lowest accepted.
    const int major = LOBYTE(versionRequested);
    const int minor = HIBYTE(versionRequested);
    if (major < 1 || (major == 1 && minor < 1)) return WSAVERNOTSUPPORTED;
    // A send to a closed peer fails with EPIPE instead of ending the process.
    struct sigaction current {};
    // Only the default action is replaced, so a handler the program installed earlier stays in
    // force.
    if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) signal(SIGPIPE, SIG_IGN);
    if (data) {
        std::memset(data, 0, sizeof *data);
        // Versions above 2.2 are lowered to 2.2 and lower ones are echoed: a request for 3.0
        // yields 2.2, a request for 1.1 yields 1.1.
        data->wVersion = major > 2 || (major == 2 && minor > 2) ? MAKEWORD(2, 2) : versionRequested;
        data->wHighVersion = MAKEWORD(2, 2);
        std::strcpy(data->szDescription, "POSIX sockets");
        std::strcpy(data->szSystemStatus, "Running");
        data->iMaxSockets = 0;
        data->iMaxUdpDg = 0;
    }
    return 0;
}

int WSACleanup()
{
    return 0;
}

int closesocket(SOCKET s)
{
    if (s < 0) return Fail(WSAENOTSOCK, SOCKET_ERROR);
    return close(s) == 0 ? 0 : FailFromErrno();
}

int ioctlsocket(SOCKET s, long command, u_long* argument)
{
    if (!argument) return Fail(WSAEFAULT, SOCKET_ERROR);
    if (command == static_cast<long>(FIONBIO)) return SetNonBlocking(s, *argument != 0) ? 0 : FailFromErrno();
    if (command == static_cast<long>(FIONREAD)) {
        // The kernel writes an int here, while u_long can be wider, so the count goes through a
        // local of the right size.
        int available = 0;
        if (ioctl(s, FIONREAD, &available) != 0) return FailFromErrno();
        *argument = static_cast<u_long>(available);
        return 0;
    }
    return Fail(WSAEINVAL, SOCKET_ERROR);
}

// May block during a name lookup. A failed lookup of whatever cause is reported as
// WSAHOST_NOT_FOUND, since getaddrinfo has its own error codes that are not errno values.
BOOL QxResolveIPv4(LPCSTR host, IN_ADDR* out)
{
    if (!host || !*host || !out) return Fail(WSAHOST_NOT_FOUND, FALSE);
    if (inet_pton(AF_INET, host, out) == 1) return TRUE;
    addrinfo hints{};
    // Restricting results to IPv4 is what makes the cast to sockaddr_in below valid. Only the
    // first address in the list is used.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) return Fail(WSAHOST_NOT_FOUND, FALSE);
    *out = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return TRUE;
}

BOOL AfxSocketInit(WSADATA* data)
{
    WSADATA local;
    return WSAStartup(MAKEWORD(2, 2), data ? data : &local) == 0;
}

CString QxSocketErrorText(int error)
{
    for (const auto& t : kErrorTexts)
        if (t.error == error) return t.text;
    return CString();
}

// ---- CAsyncSocket ------------------------------------------------------------------------------

CAsyncSocket::CAsyncSocket() = default;

CAsyncSocket::~CAsyncSocket()
{
    // The notifier holds a pointer to this object, so the registration must end with it. An object
    // without a handle has none left, because Detach and Close drop both together.
    if (m_hSocket != INVALID_SOCKET) CAsyncSocket::Close();
}

BOOL CAsyncSocket::Create(UINT socketPort, int socketType, long events, LPCTSTR socketAddress)
{
    if (!Socket(socketType, events)) return FALSE;
    // With neither port nor address there is nothing to bind; the system picks a local address
    // when one is needed. Port 0 with an address is still bound, and the system then picks the
    // port.
    if (socketPort == 0 && !socketAddress) return TRUE;
    if (Bind(socketPort, socketAddress)) return TRUE;
    // Saved because Close makes system calls that can change errno and so hide why Bind failed.
    const int err = WSAGetLastError();
    Close();
    return Fail(err, FALSE);
}

BOOL CAsyncSocket::Socket(int socketType, long events, int protocol, int addressFamily)
{
    // A second handle would overwrite the first, which could then no longer be closed.
    if (m_hSocket != INVALID_SOCKET) return Fail(WSAEINVAL, FALSE);
    // SOCK_CLOEXEC keeps the handle from being inherited by programs started with exec.
    const SOCKET s = ::socket(addressFamily, socketType | SOCK_CLOEXEC, protocol);
    if (s < 0) return FailFalse();
    if (socketType == SOCK_STREAM) {
        const int on = 1;
        // Lets a server bind its port again while old connections still linger in TIME_WAIT. It
        // has to be set before Bind to have an effect.
        setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    }
    return Attach(s, events);
}

BOOL CAsyncSocket::Bind(UINT socketPort, LPCTSTR socketAddress)
{
    sockaddr_in a;
    if (!MakeAddress(socketAddress, socketPort, a)) return Fail(WSAEINVAL, FALSE);
    if (::bind(m_hSocket, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) return FailFalse();
    return TRUE;
}

BOOL CAsyncSocket::Attach(SOCKET s, long events)
{
    if (s < 0) return Fail(WSAENOTSOCK, FALSE);
    // Stored before the steps that can fail, so the object owns the handle, and its destructor
    // closes it, even when FALSE is returned below.
    m_hSocket = s;
    if (!SetNonBlocking(s, true)) return FailFalse();
    if (!IsAsynchronous()) return TRUE;
    Register(events);
    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    // getpeername succeeds only on a connected socket. This tells the notifier about handles that
    // arrive connected, such as those from Accept, for which no Connect call will do so.
    if (getpeername(s, reinterpret_cast<sockaddr*>(&peer), &len) == 0) qxsock::SetConnected(m_registration);
    return TRUE;
}

// Hands ownership of the handle to the caller, still in non-blocking mode. Bytes waiting in
// m_pending are dropped, so a caller that needs them sent must wait for OnSend first.
SOCKET CAsyncSocket::Detach()
{
    Unregister();
    const SOCKET s = m_hSocket;
    m_hSocket = INVALID_SOCKET;
    m_pending.clear();
    return s;
}

BOOL CAsyncSocket::AsyncSelect(long events)
{
    if (m_hSocket == INVALID_SOCKET) return Fail(WSAENOTSOCK, FALSE);
    if (!m_registration)
        Register(events);
    else
        qxsock::SetEvents(m_registration, events);
    return TRUE;
}

void CAsyncSocket::Register(long events)
{
    // Ends an earlier registration first, so the object has at most one and m_registration does
    // not lose track of it.
    Unregister();
    m_registration = qxsock::Register(this, m_hSocket, events);
}

void CAsyncSocket::Unregister()
{
    qxsock::Unregister(m_registration);
    // Zero stands for not registered; Listen, Accept, Send and Receive test for it before they
    // call the notifier.
    m_registration = 0;
}

BOOL CAsyncSocket::Connect(LPCTSTR hostAddress, UINT hostPort)
{
    // An empty host is refused here because MakeAddress would turn it into the any address, which
    // suits Bind but names no remote host.
    if (!hostAddress || !*hostAddress) return Fail(WSAEINVAL, FALSE);
    sockaddr_in a;
    if (!MakeAddress(hostAddress, hostPort, a)) return FALSE;
    return ConnectHelper(reinterpret_cast<const sockaddr*>(&a), sizeof a);
}

// For a connection that has started but not finished, the result is FALSE with WSAEWOULDBLOCK, as
// in Winsock. Callers must check the last error before they treat FALSE as a failure.
BOOL CAsyncSocket::ConnectHelper(const SOCKADDR* address, int length)
{
    if (m_hSocket == INVALID_SOCKET) return Fail(WSAENOTSOCK, FALSE);
    const int rc = ::connect(m_hSocket, address, static_cast<socklen_t>(length));
    if (rc != 0 && errno != EINPROGRESS) return FailFalse();
    if (m_registration) qxsock::SetConnecting(m_registration);
    if (rc == 0) return TRUE;
    return Fail(WSAEWOULDBLOCK, FALSE);
}

BOOL CAsyncSocket::Listen(int backlog)
{
    if (::listen(m_hSocket, backlog) != 0) return FailFalse();
    if (m_registration) qxsock::SetListening(m_registration);
    return TRUE;
}

BOOL CAsyncSocket::Accept(CAsyncSocket& connected, SOCKADDR* address, int* addressLength)
{
    // The target must be empty, since Attach would overwrite its handle.
    if (connected.m_hSocket != INVALID_SOCKET) return Fail(WSAEINVAL, FALSE);
    socklen_t len = addressLength ? static_cast<socklen_t>(*addressLength) : 0;
    const SOCKET s = ::accept4(m_hSocket, address, addressLength ? &len : nullptr, SOCK_CLOEXEC);
    // Kept because the notifier call below may change errno before the result is examined.
    const int err = errno;
    // Done after failed attempts too, so that FD_ACCEPT can be reported again for the next
    // connection.
    if (m_registration) qxsock::Rearm(m_registration, FD_ACCEPT);
    if (s < 0) return Fail(WSAErrorFromErrno(err), FALSE);
    if (addressLength) *addressLength = static_cast<int>(len);
    return connected.Attach(s);
}

// Answers the full length once the bytes are sent or queued, so success does not mean that they
// have left. If the kernel takes 600 of 1000 bytes, the last 400 go to m_pending and the result is
// still 1000.
int CAsyncSocket::Send(const void* buffer, int length, int flags)
{
    if (m_hSocket == INVALID_SOCKET) return Fail(WSAENOTSOCK, SOCKET_ERROR);
    if (length < 0 || (!buffer && length > 0)) return Fail(WSAEFAULT, SOCKET_ERROR);
    const auto* bytes = static_cast<const char*>(buffer);
    // While older bytes wait, new ones must join the end of the queue; sending them directly would
    // put them ahead of the older data.
    if (!m_pending.empty()) {
        m_pending.insert(m_pending.end(), bytes, bytes + length);
        return length;
    }
    const ssize_t n =
        ::send(m_hSocket, bytes, static_cast<size_t>(length), flags | MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return FailFromErrno();
    // A full send buffer (EAGAIN) counts as 0 bytes sent, so the whole block is queued.
    const size_t sent = n < 0 ? 0 : static_cast<size_t>(n);
    if (sent < static_cast<size_t>(length)) {
        // The rest goes out on FD_WRITE.
        m_pending.assign(bytes + sent, bytes + length);
        if (m_registration) qxsock::Rearm(m_registration, FD_WRITE);
    }
    return length;
}

void CAsyncSocket::FlushPending()
{
    while (!m_pending.empty()) {
        const ssize_t n = ::send(m_hSocket, m_pending.data(), m_pending.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n <= 0) break;
        // Removes just what the kernel took: with 400 bytes waiting and 250 accepted, the next
        // round offers the remaining 150.
        m_pending.erase(m_pending.begin(), m_pending.begin() + n);
    }
    // What is left needs another FD_WRITE, which brings control back here through
    // DispatchNotification.
    if (!m_pending.empty() && m_registration) qxsock::Rearm(m_registration, FD_WRITE);
}

int CAsyncSocket::Receive(void* buffer, int length, int flags)
{
    if (m_hSocket == INVALID_SOCKET) return Fail(WSAENOTSOCK, SOCKET_ERROR);
    // A negative length is raised to 0, because as size_t it would become a huge count. A result
    // of 0 for a non-empty buffer on a stream means that the peer has finished sending.
    const ssize_t n =
        ::recv(m_hSocket, buffer, static_cast<size_t>(std::max(length, 0)), flags | MSG_DONTWAIT);
    const int err = errno;
    // Needed even when nothing was read, so that later data is announced by a new FD_READ. errno
    // is saved above for the same reason as in Accept.
    if (m_registration) qxsock::Rearm(m_registration, FD_READ);
    if (n < 0) return Fail(WSAErrorFromErrno(err), SOCKET_ERROR);
    return static_cast<int>(n);
}

BOOL CAsyncSocket::ShutDown(int how)
{
    return ::shutdown(m_hSocket, how) == 0 ? TRUE : (FailFalse());
}

void CAsyncSocket::Close()
{
    // Comes before ::close because the system may reuse the descriptor number at once, and the
    // notifier would then watch a different file. Calling Close again is harmless, as the handle
    // is invalid by then.
    Unregister();
    m_pending.clear();
    if (m_hSocket != INVALID_SOCKET) ::close(m_hSocket);
    m_hSocket = INVALID_SOCKET;
}

BOOL CAsyncSocket::GetSockName(CString& address, UINT& port)
{
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (getsockname(m_hSocket, reinterpret_cast<sockaddr*>(&a), &len) != 0) return FailFalse();
    return AddressText(a, address, port);
}

BOOL CAsyncSocket::GetPeerName(CString& address, UINT& port)
{
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (getpeername(m_hSocket, reinterpret_cast<sockaddr*>(&a), &len) != 0) return FailFalse();
    return AddressText(a, address, port);
}

BOOL CAsyncSocket::SetSockOpt(int option, const void* value, int length, int level)
{
    return setsockopt(m_hSocket, level, option, value, static_cast<socklen_t>(length)) == 0 ? TRUE
                                                                                            : (FailFalse());
}

BOOL CAsyncSocket::GetSockOpt(int option, void* value, int* length, int level)
{
    // The length goes in as the buffer size and comes back as the size actually written.
    socklen_t len = length ? static_cast<socklen_t>(*length) : 0;
    if (getsockopt(m_hSocket, level, option, value, &len) != 0) return FailFalse();
    if (length) *length = static_cast<int>(len);
    return TRUE;
}

BOOL CAsyncSocket::IOCtl(long command, DWORD* argument)
{
    if (!argument) return Fail(WSAEFAULT, FALSE);
    // Copied through a u_long because ioctlsocket expects that type and its width can differ from
    // DWORD.
    u_long value = *argument;
    if (ioctlsocket(m_hSocket, command, &value) != 0) return FALSE;
    *argument = static_cast<DWORD>(value);
    return TRUE;
}

void CAsyncSocket::DispatchNotification(long event, int errorCode)
{
    switch (event) {
    case FD_READ: OnReceive(errorCode); break;
    case FD_WRITE:
        FlushPending();
        // OnSend is held back until the queue is empty, so a handler that sends more starts with
        // no older bytes waiting.
        if (m_pending.empty()) OnSend(errorCode);
        break;
    case FD_OOB: OnOutOfBandData(errorCode); break;
    case FD_ACCEPT: OnAccept(errorCode); break;
    case FD_CONNECT: OnConnect(errorCode); break;
    case FD_CLOSE: OnClose(errorCode); break;
    default: break;
    }
}

// Empty defaults let a derived class handle just the events it needs.
void CAsyncSocket::OnReceive(int) {}
void CAsyncSocket::OnSend(int) {}
void CAsyncSocket::OnOutOfBandData(int) {}
void CAsyncSocket::OnAccept(int) {}
void CAsyncSocket::OnConnect(int) {}
void CAsyncSocket::OnClose(int) {}

// ---- CSocket -------------------------------------------------------------------------------------

BOOL CSocket::Create(UINT socketPort, int socketType, LPCTSTR socketAddress)
{
    return CAsyncSocket::Create(socketPort, socketType, 0, socketAddress);
}

// Returns 1 when the socket is ready, 0 after a time-out (WSAETIMEDOUT) and SOCKET_ERROR on
// failure, so callers test for <= 0. The time-out covers one wait: a Send that waits three times
// can take up to three times m_timeoutMs. Ready also includes error and hang-up states, which the
// caller's next socket call reports.
int CSocket::WaitFor(short events)
{
    pollfd p{m_hSocket, events, 0};
    for (;;) {
        const int rc = poll(&p, 1, m_timeoutMs == INFINITE ? -1 : static_cast<int>(m_timeoutMs));
        if (rc > 0) return 1;
        if (rc == 0) return Fail(WSAETIMEDOUT, 0);
        // A signal only interrupts the wait, so poll is started again.
        if (errno != EINTR) return FailFromErrno();
    }
}

BOOL CSocket::Connect(LPCTSTR hostAddress, UINT hostPort)
{
    if (CAsyncSocket::Connect(hostAddress, hostPort)) return TRUE;
    // WSAEWOULDBLOCK means that the connection is under way; other errors are final and stay set
    // for the caller.
    if (WSAGetLastError() != WSAEWOULDBLOCK) return FALSE;
    if (WaitFor(POLLOUT) <= 0) return FALSE;
    int err = 0;
    socklen_t len = sizeof err;
    // The socket becomes writable when the attempt ends, whether it succeeded or not. SO_ERROR
    // tells which: 0 for connected, or for example ECONNREFUSED, returned as WSAECONNREFUSED.
    getsockopt(m_hSocket, SOL_SOCKET, SO_ERROR, &err, &len);
    return err == 0 ? TRUE : Fail(WSAErrorFromErrno(err), FALSE);
}

BOOL CSocket::Accept(CAsyncSocket& connected, SOCKADDR* address, int* addressLength)
{
    if (WaitFor(POLLIN) <= 0) return FALSE;
    return CAsyncSocket::Accept(connected, address, addressLength);
}

// Loops until the whole block is handed to the kernel and does not use m_pending. On failure the
// result is SOCKET_ERROR even if part of the block has gone out, so the caller cannot tell how
// much was sent.
int CSocket::Send(const void* buffer, int length, int flags)
{
    if (m_hSocket == INVALID_SOCKET) return Fail(WSAENOTSOCK, SOCKET_ERROR);
    if (length < 0 || (!buffer && length > 0)) return Fail(WSAEFAULT, SOCKET_ERROR);
    const auto* bytes = static_cast<const char*>(buffer);
    int sent = 0;
    while (sent < length) {
        const ssize_t n = ::send(m_hSocket, bytes + sent, static_cast<size_t>(length - sent),
                                 flags | MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return FailFromErrno();
        // Reached when the send buffer is full or the call was interrupted; the loop then goes on
        // from the first unsent byte.
        if (WaitFor(POLLOUT) <= 0) return SOCKET_ERROR;
    }
    return sent;
}

// Waits for the first data but not for the full length: with 100 bytes requested and 30 available
// it returns 30. Zero means the peer has closed its side of a stream.
int CSocket::Receive(void* buffer, int length, int flags)
{
    if (m_hSocket == INVALID_SOCKET) return Fail(WSAENOTSOCK, SOCKET_ERROR);
    for (;;) {
        const ssize_t n =
            ::recv(m_hSocket, buffer, static_cast<size_t>(std::max(length, 0)), flags | MSG_DONTWAIT);
        if (n >= 0) return static_cast<int>(n);
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return FailFromErrno();
        if (WaitFor(POLLIN) <= 0) return SOCKET_ERROR;
    }
}

// ---- CSocketFile ---------------------------------------------------------------------------------

CSocketFile::CSocketFile(CSocket* socket, BOOL archiveCompatible)
    : m_pSocket(socket), m_bArchiveCompatible(archiveCompatible)
{}

CSocketFile::~CSocketFile() = default;

UINT CSocketFile::Read(void* buffer, UINT count)
{
    if (count == 0) return 0;
    // Receive takes an int, so the count is capped at its maximum; a larger one would turn
    // negative. Fewer bytes than asked for is normal, and callers that need an exact amount must
    // read again.
    const int n = m_pSocket->Receive(buffer, static_cast<int>(std::min<UINT>(count, 0x7FFFFFFF)));
    if (n == SOCKET_ERROR) AfxThrowFileException(CFileException::genericException, WSAGetLastError());
    return static_cast<UINT>(n);
}

void CSocketFile::Write(const void* buffer, UINT count)
{
    // CSocket::Send either takes the whole block or fails, so there is no short write to handle.
    if (m_pSocket->Send(buffer, static_cast<int>(count)) == SOCKET_ERROR)
        AfxThrowFileException(CFileException::genericException, WSAGetLastError());
}

void CSocketFile::Close()
{
    // Only lets go of the pointer: the CSocket stays open and belongs to its owner. Read and Write
    // use the pointer without a test, so they must not follow Close or Abort.
    m_pSocket = nullptr;
}

void CSocketFile::Abort()
{
    m_pSocket = nullptr;
}

ULONGLONG CSocketFile::Seek(LONGLONG, UINT)
{
    // A socket stream has no position or length, so this and the three methods below throw instead
    // of returning a made-up value.
    AfxThrowNotSupportedException();
}

ULONGLONG CSocketFile::GetLength() const
{
    AfxThrowNotSupportedException();
}

void CSocketFile::SetLength(ULONGLONG)
{
    AfxThrowNotSupportedException();
}

ULONGLONG CSocketFile::GetPosition() const
{
    AfxThrowNotSupportedException();
}
