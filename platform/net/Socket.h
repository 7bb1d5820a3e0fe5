// Windows Sockets on POSIX. A SOCKET is the descriptor, and the BSD calls (socket, bind, listen,
// accept, connect, send, recv, select, inet_addr) are Winsock's own, with these differences:
// select's first argument is the highest descriptor + 1; the Winsock number of a failure comes
// from WSAGetLastError (errno translated), not from errno; WSAStartup makes a closed peer an EPIPE
// failure instead of a signal.
#pragma once

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "platform/core/File.h"
#include "platform/core/String.h"

using SOCKET = int;
#define INVALID_SOCKET (-1)
#define SOCKET_ERROR (-1)

using SOCKADDR = sockaddr;
using LPSOCKADDR = sockaddr*;
using SOCKADDR_IN = sockaddr_in;
using LPSOCKADDR_IN = sockaddr_in*;
using IN_ADDR = in_addr;
using u_long = unsigned long;

#define WSADESCRIPTION_LEN 256
#define WSASYS_STATUS_LEN 128
struct WSADATA {
    WORD wVersion;
    WORD wHighVersion;
    char szDescription[WSADESCRIPTION_LEN + 1];
    char szSystemStatus[WSASYS_STATUS_LEN + 1];
    unsigned short iMaxSockets;
    unsigned short iMaxUdpDg;
    char* lpVendorInfo;
};
using LPWSADATA = WSADATA*;

// ---- Winsock error numbers --------------------------------------------------------------------
#define WSABASEERR 10000
#define WSAEINTR 10004
#define WSAEBADF 10009
#define WSAEACCES 10013
#define WSAEFAULT 10014
#define WSAEINVAL 10022
#define WSAEMFILE 10024
#define WSAEWOULDBLOCK 10035
#define WSAEINPROGRESS 10036
#define WSAEALREADY 10037
#define WSAENOTSOCK 10038
#define WSAEDESTADDRREQ 10039
#define WSAEMSGSIZE 10040
#define WSAEPROTOTYPE 10041
#define WSAENOPROTOOPT 10042
#define WSAEPROTONOSUPPORT 10043
#define WSAESOCKTNOSUPPORT 10044
#define WSAEOPNOTSUPP 10045
#define WSAEAFNOSUPPORT 10047
#define WSAEADDRINUSE 10048
#define WSAEADDRNOTAVAIL 10049
#define WSAENETDOWN 10050
#define WSAENETUNREACH 10051
#define WSAENETRESET 10052
#define WSAECONNABORTED 10053
#define WSAECONNRESET 10054
#define WSAENOBUFS 10055
#define WSAEISCONN 10056
#define WSAENOTCONN 10057
#define WSAESHUTDOWN 10058
#define WSAETIMEDOUT 10060
#define WSAECONNREFUSED 10061
#define WSAEHOSTDOWN 10064
#define WSAEHOSTUNREACH 10065
#define WSASYSNOTREADY 10091
#define WSAVERNOTSUPPORTED 10092
#define WSANOTINITIALISED 10093
#define WSAHOST_NOT_FOUND 11001
#define WSATRY_AGAIN 11002
#define WSANO_RECOVERY 11003
#define WSANO_DATA 11004

// ---- asynchronous notifications --------------------------------------------------------------
#define FD_READ 0x01
#define FD_WRITE 0x02
#define FD_OOB 0x04
#define FD_ACCEPT 0x08
#define FD_CONNECT 0x10
#define FD_CLOSE 0x20
#define WSAGETSELECTEVENT(l) LOWORD(l)
#define WSAGETSELECTERROR(l) HIWORD(l)
#define WSAMAKESELECTREPLY(event, error) MAKELONG(event, error)

#define SD_RECEIVE 0
#define SD_SEND 1
#define SD_BOTH 2

// ---- functions ---------------------------------------------------------------------------------
// 0, or WSAVERNOTSUPPORTED for a version below 1.1. Any version up to 2.2 is granted.
int WSAStartup(WORD versionRequested, LPWSADATA data);
int WSACleanup();
// The Winsock number of the calling thread's last socket failure.
int WSAGetLastError();
void WSASetLastError(int error);
// The Winsock number for an errno value (WSAEINVAL for one without a counterpart).
int WSAErrorFromErrno(int err);
int closesocket(SOCKET s);
// FIONBIO and FIONREAD.
int ioctlsocket(SOCKET s, long command, u_long* argument);
// A dotted IPv4 address, or else the first IPv4 address of the name; FALSE with WSAHOST_NOT_FOUND.
BOOL QxResolveIPv4(LPCSTR host, IN_ADDR* out);
BOOL AfxSocketInit(WSADATA* data = nullptr);

// The platform's description of a Winsock number (empty for an unknown one).
CString QxSocketErrorText(int error);

// ---- class library ---------------------------------------------------------------------------------
// A non-blocking socket whose notifications (OnReceive, OnSend, OnAccept, OnConnect, OnClose) run on
// the thread that created it, dispatched by that thread's message loop. Each kind is announced once
// and announced again after the call it waits for: FD_READ after Receive, FD_ACCEPT after Accept,
// FD_WRITE after a Send that would have blocked. Sends are completed from a buffer flushed on FD_WRITE.
class QX_EXPORT CAsyncSocket : public CObject {
public:
    CAsyncSocket();
    ~CAsyncSocket() override;
    CAsyncSocket(const CAsyncSocket&) = delete;
    CAsyncSocket& operator=(const CAsyncSocket&) = delete;

    enum { receives = SD_RECEIVE, sends = SD_SEND, both = SD_BOTH };

    BOOL Create(UINT socketPort = 0, int socketType = SOCK_STREAM,
                long events = FD_READ | FD_WRITE | FD_OOB | FD_ACCEPT | FD_CONNECT | FD_CLOSE,
                LPCTSTR socketAddress = nullptr);
    BOOL Socket(int socketType = SOCK_STREAM,
                long events = FD_READ | FD_WRITE | FD_OOB | FD_ACCEPT | FD_CONNECT | FD_CLOSE,
                int protocol = 0, int addressFamily = AF_INET);
    BOOL Bind(UINT socketPort, LPCTSTR socketAddress = nullptr);
    BOOL Attach(SOCKET s, long events = FD_READ | FD_WRITE | FD_OOB | FD_ACCEPT | FD_CONNECT | FD_CLOSE);
    SOCKET Detach();
    BOOL AsyncSelect(long events = FD_READ | FD_WRITE | FD_OOB | FD_ACCEPT | FD_CONNECT | FD_CLOSE);

    // A host name or dotted address. Asynchronous sockets answer FALSE with WSAEWOULDBLOCK while the
    // connection is being made; OnConnect reports the outcome.
    virtual BOOL Connect(LPCTSTR hostAddress, UINT hostPort);
    BOOL Listen(int backlog = 5);
    virtual BOOL Accept(CAsyncSocket& connected, SOCKADDR* address = nullptr, int* addressLength = nullptr);
    virtual int Send(const void* buffer, int length, int flags = 0);
    virtual int Receive(void* buffer, int length, int flags = 0);
    BOOL ShutDown(int how = sends);
    virtual void Close();

    BOOL GetSockName(CString& address, UINT& port);
    BOOL GetPeerName(CString& address, UINT& port);
    BOOL SetSockOpt(int option, const void* value, int length, int level = SOL_SOCKET);
    BOOL GetSockOpt(int option, void* value, int* length, int level = SOL_SOCKET);
    BOOL IOCtl(long command, DWORD* argument);
    static int GetLastError() { return WSAGetLastError(); }

    // Bytes an asynchronous Send accepted that still wait for the peer.
    size_t PendingSendBytes() const { return m_pending.size(); }

    SOCKET m_hSocket = INVALID_SOCKET;

    virtual void OnReceive(int errorCode);
    virtual void OnSend(int errorCode);
    virtual void OnOutOfBandData(int errorCode);
    virtual void OnAccept(int errorCode);
    virtual void OnConnect(int errorCode);
    virtual void OnClose(int errorCode);

    // Called on the owning thread for each notification; answers nothing.
    void DispatchNotification(long event, int errorCode);

protected:
    // FALSE when the socket is blocking (CSocket).
    virtual bool IsAsynchronous() const { return true; }
    BOOL ConnectHelper(const SOCKADDR* address, int length);
    void Register(long events);
    void Unregister();

private:
    void FlushPending();

    std::vector<char> m_pending;
    uint64_t m_registration = 0;
};

// A blocking socket: Send completes the whole buffer, Receive waits for data; both give up with
// WSAETIMEDOUT after the socket's time-out. No notifications are delivered.
class QX_EXPORT CSocket : public CAsyncSocket {
public:
    static constexpr DWORD kDefaultTimeoutMs = 60'000;

    CSocket() = default;
    BOOL Create(UINT socketPort = 0, int socketType = SOCK_STREAM, LPCTSTR socketAddress = nullptr);
    BOOL Connect(LPCTSTR hostAddress, UINT hostPort) override;
    BOOL Accept(CAsyncSocket& connected, SOCKADDR* address = nullptr, int* addressLength = nullptr) override;
    int Send(const void* buffer, int length, int flags = 0) override;
    int Receive(void* buffer, int length, int flags = 0) override;

    // How long connecting, sending, receiving and accepting may wait.
    void SetTimeOut(DWORD milliseconds) { m_timeoutMs = milliseconds; }
    DWORD GetTimeOut() const { return m_timeoutMs; }

protected:
    bool IsAsynchronous() const override { return false; }

private:
    // 1 ready, 0 time-out (WSAETIMEDOUT set), -1 failure.
    int WaitFor(short events);

    DWORD m_timeoutMs = kDefaultTimeoutMs;
};

// Lets a CArchive read and write a connected CSocket. Read answers what has arrived (at least one
// byte, 0 at the peer's close); a socket failure raises CFileException with the Winsock number.
class QX_EXPORT CSocketFile : public CFile {
public:
    explicit CSocketFile(CSocket* socket, BOOL archiveCompatible = TRUE);
    ~CSocketFile() override;

    UINT Read(void* buffer, UINT count) override;
    void Write(const void* buffer, UINT count) override;
    void Close() override;
    void Abort() override;
    void Flush() override {}
    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    ULONGLONG GetLength() const override;
    void SetLength(ULONGLONG newLength) override;
    ULONGLONG GetPosition() const override;

    CSocket* m_pSocket;
    BOOL m_bArchiveCompatible;
};
