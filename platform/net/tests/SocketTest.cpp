/*
 * Checks the socket layer over real loopback connections, from errno translation and BSD-style
 * calls up to blocking sockets, archives over a socket and message-driven notifications. A test
 * usually takes its port from a Listener, connects and then accepts on the same thread, which
 * works because the system completes the connection in the listen queue before Accept is called.
 * Where both ends must move at once, one end runs on another thread. Notification tests pump
 * messages through PumpUntil and then read what RecordingSocket noted, on the thread that pumped.
 */
#include "platform/net/Socket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <numeric>
#include <thread>

#include "platform/core/Archive.h"
#include "platform/core/FileException.h"
#include "platform/core/Messages.h"

namespace {

// A listening blocking socket on 127.0.0.1 with a port of the system's choosing.
struct Listener {
    CSocket socket;
    UINT port = 0;
    // EXPECT is used because a fatal ASSERT contains a return statement that a constructor does
    // not allow. A failed step is recorded and the test goes on, possibly with port still 0.
    Listener()
    {
        EXPECT_TRUE(AfxSocketInit());
        EXPECT_TRUE(socket.Create(0, SOCK_STREAM, "127.0.0.1"));
        EXPECT_TRUE(socket.Listen());
        CString address;
        // Port 0 was asked for above, so the number actually given has to be read back before a
        // test can connect.
        EXPECT_TRUE(socket.GetSockName(address, port));
    }
};

// Pumps the calling thread's messages until the predicate holds (or a generous limit passes).
bool PumpUntil(const std::function<bool()>& done)
{
    return WaitServingSentMessages(
        [&] {
            // Draining the queue before each check lets handlers of already posted notifications
            // run; a predicate that looks at their notes could otherwise never become true.
            PumpUntilIdle();
            return done();
        },
        5, 10'000);
}

TEST(Winsock, ErrorNumbersFollowErrnoAndSetNumbersSurvive)
{
    struct Case {
        int err;
        int wsa;
    };
    const Case cases[] = {
        {ECONNREFUSED, WSAECONNREFUSED}, {ETIMEDOUT, WSAETIMEDOUT}, {ECONNRESET, WSAECONNRESET},
        {EWOULDBLOCK, WSAEWOULDBLOCK},   {EINVAL, WSAEINVAL},       {EPROTONOSUPPORT, WSAEPROTONOSUPPORT}};
    for (const auto& c : cases) {
        // Setting errno by hand plays the part of a failed system call; for example ECONNREFUSED
        // must read back as 10061.
        errno = c.err;
        EXPECT_EQ(WSAGetLastError(), c.wsa) << c.err;
    }
    // This number is set directly, not through errno, so it must come back unchanged, and through
    // GetLastError as well.
    WSASetLastError(WSAHOST_NOT_FOUND);
    EXPECT_EQ(WSAGetLastError(), WSAHOST_NOT_FOUND);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(WSAHOST_NOT_FOUND));
    errno = ECONNREFUSED; // a later failure replaces it
    EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);
}

TEST(Winsock, StartupAndResolution)
{
    WSADATA data;
    EXPECT_EQ(WSAStartup(MAKEWORD(2, 1), &data), 0);
    // MAKEWORD puts the major version in the low byte, so 2.1 is 0x0102.
    EXPECT_EQ(data.wVersion, MAKEWORD(2, 1));
    EXPECT_EQ(WSAStartup(MAKEWORD(1, 0), &data), WSAVERNOTSUPPORTED);

    IN_ADDR a{};
    ASSERT_TRUE(QxResolveIPv4("127.0.0.1", &a));
    EXPECT_EQ(ntohl(a.s_addr), 0x7F000001u);
    ASSERT_TRUE(QxResolveIPv4("localhost", &a));
    // Just the top byte is compared, so any 127.x.x.x address is accepted for localhost.
    EXPECT_EQ(ntohl(a.s_addr) >> 24, 127u);
    EXPECT_FALSE(QxResolveIPv4("", &a));
    EXPECT_EQ(WSAGetLastError(), WSAHOST_NOT_FOUND);
    EXPECT_FALSE(QxSocketErrorText(WSAECONNREFUSED).IsEmpty());
}

TEST(Winsock, BsdCallsSelectAndCloseOnADescriptor)
{
    Listener l;
    const SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_NE(s, INVALID_SOCKET);
    SOCKADDR_IN to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(l.port));
    to.sin_addr.s_addr = inet_addr("127.0.0.1");
    ASSERT_EQ(connect(s, reinterpret_cast<SOCKADDR*>(&to), sizeof to), 0);
    CSocket peer;
    ASSERT_TRUE(l.socket.Accept(peer));

    // Polls without waiting and returns the number of ready descriptors, here 0 or 1. The set is
    // rebuilt on each call because select overwrites it with its result.
    const auto readable = [s] {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(s, &set);
        timeval zero{0, 0};
        return select(s + 1, &set, nullptr, nullptr, &zero);
    };
    EXPECT_EQ(readable(), 0);
    ASSERT_EQ(peer.Send("220 ready\r\n", 11), 11);
    // The 11 bytes may need a moment to arrive, so readiness is polled before recv.
    EXPECT_TRUE(PumpUntil([&] { return readable() == 1; }));
    char buffer[32] = {};
    EXPECT_EQ(recv(s, buffer, sizeof buffer, 0), 11);
    EXPECT_EQ(closesocket(s), 0);
    // The descriptor is already gone, so the second close must fail with the translated EBADF.
    EXPECT_EQ(closesocket(s), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEBADF);
}

TEST(CSocket, RefusedConnectGives10061)
{
    UINT port = 0;
    {
        Listener closed; // a port that was just free and is closed again
        // The number is copied out before the scope ends and the listener closes; after that
        // nothing listens on it and a connect is refused.
        port = closed.port;
    }
    CSocket s;
    ASSERT_TRUE(s.Create());
    EXPECT_FALSE(s.Connect("127.0.0.1", port));
    EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);
}

TEST(CSocket, SilentPeerTimesOutWith10060)
{
    Listener l;
    CSocket s;
    ASSERT_TRUE(s.Create());
    s.SetTimeOut(50);
    ASSERT_TRUE(s.Connect("127.0.0.1", l.port));
    char byte;
    // The connection is still in the listen queue and nobody writes to it, so Receive can end only
    // through the time limit.
    EXPECT_EQ(s.Receive(&byte, 1), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAETIMEDOUT);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(WSAETIMEDOUT));

    CSocket nobody;
    l.socket.SetTimeOut(50);
    CSocket extra;
    ASSERT_TRUE(extra.Create());
    EXPECT_TRUE(l.socket.Accept(nobody)); // the first connection is waiting
    // The queue held one connection and the call above took it, so this one has to run into the
    // listener's own limit.
    EXPECT_FALSE(l.socket.Accept(extra));
    EXPECT_EQ(WSAGetLastError(), WSAETIMEDOUT);
}

// Bytes whose every position is checked on arrival.
std::vector<char> Pattern(size_t n)
{
    std::vector<char> v(n);
    // The term i / 251 breaks the 256-byte period of i * 131: index 0 gives 0, index 1 gives 131,
    // and index 256 gives 1 instead of 0 again. Data shifted by 256 bytes therefore does not
    // compare equal.
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<char>((i * 131 + i / 251) & 0xFF);
    return v;
}

TEST(CSocket, LargeSendArrivesWholeWhileThePeerReadsSlowly)
{
    Listener l;
    const auto data = Pattern(8 << 20);
    // The reader needs its own thread: 8 MiB is more than the socket buffers are expected to hold,
    // so Send has to wait until the peer takes data.
    auto received = std::async(std::launch::async, [&] {
        CSocket peer;
        l.socket.Accept(peer);
        std::vector<char> got;
        char chunk[1000];
        // Ends at 0, the peer's close, or at a negative error result.
        for (int n; (n = peer.Receive(chunk, sizeof chunk)) > 0;)
            got.insert(got.end(), chunk, chunk + n);
        return got;
    });
    CSocket s;
    ASSERT_TRUE(s.Create());
    ASSERT_TRUE(s.Connect("127.0.0.1", l.port));
    EXPECT_EQ(s.Send(data.data(), static_cast<int>(data.size())), static_cast<int>(data.size()));
    // The reader stops only at the end of the stream, so closing must come before received.get(),
    // which would otherwise wait forever.
    s.Close();
    EXPECT_TRUE(received.get() == data);
}

TEST(CSocket, SendToAPeerThatHasGoneFailsWithoutASignal)
{
    Listener l;
    CSocket s;
    ASSERT_TRUE(s.Create());
    ASSERT_TRUE(s.Connect("127.0.0.1", l.port));
    {
        CSocket peer;
        ASSERT_TRUE(l.socket.Accept(peer));
        // Linger switched on with zero seconds makes the close at the end of this scope send a
        // reset instead of an orderly end.
        const linger hard{1, 0};
        peer.SetSockOpt(SO_LINGER, &hard, sizeof hard);
    } // reset
    const auto data = Pattern(1 << 20);
    int rc = 0;
    // A send may still succeed before the reset is noticed, so up to eight sends of 1 MiB are
    // tried, stopping at the first failure. A SIGPIPE would end the process before the checks
    // below.
    for (int i = 0; i < 8 && rc != SOCKET_ERROR; ++i)
        rc = s.Send(data.data(), static_cast<int>(data.size()));
    EXPECT_EQ(rc, SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAECONNRESET);
}

TEST(CSocketFile, ArchiveRoundTripOverAConnectedSocket)
{
    Listener l;
    auto echoed = std::async(std::launch::async, [&] {
        CSocket peer;
        l.socket.Accept(peer);
        CSocketFile file(&peer);
        // An archive works in one direction only, so each side puts a loading and a storing one on
        // the same file.
        CArchive in(&file, CArchive::load);
        CArchive out(&file, CArchive::store);
        int n = 0;
        CString text;
        in >> n >> text;
        out << n * 2 << text + " back";
        out.Flush();
        return n;
    });
    CSocket s;
    ASSERT_TRUE(s.Create());
    ASSERT_TRUE(s.Connect("127.0.0.1", l.port));
    s.SetTimeOut(10'000);
    CSocketFile file(&s);
    CArchive out(&file, CArchive::store);
    CArchive in(&file, CArchive::load);
    out << 21 << CString("there and");
    // Stored values wait in the archive's buffer. Without the flush the echo thread would wait for
    // the 21 while this thread waits for its answer, 42.
    out.Flush();
    int doubled = 0;
    CString text;
    in >> doubled >> text;
    EXPECT_EQ(echoed.get(), 21);
    EXPECT_EQ(doubled, 42);
    EXPECT_EQ(text, "there and back");
}

TEST(CSocketFile, ReadTimeOutRaisesTheWinsockNumber)
{
    Listener l;
    CSocket s;
    ASSERT_TRUE(s.Create());
    ASSERT_TRUE(s.Connect("127.0.0.1", l.port));
    s.SetTimeOut(50);
    CSocketFile file(&s);
    CArchive in(&file, CArchive::load);
    int v = 0;
    // The peer never sends, so the extraction must leave by an exception that carries the socket
    // error; getting past it is a failure.
    try {
        in >> v;
        ADD_FAILURE() << "no exception";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_lOsError, WSAETIMEDOUT);
    }
}

// Records its notifications with the thread they ran on.
class RecordingSocket : public CAsyncSocket {
public:
    struct Note {
        long event;
        int error;
        DWORD thread;
    };
    // In the order of the calls, so front and back are the first and last notification. There is
    // no lock: read it on the thread that runs the handlers.
    std::vector<Note> notes;
    std::string received;

    bool Has(long event) const
    {
        return std::any_of(notes.begin(), notes.end(), [event](const Note& n) { return n.event == event; });
    }
    size_t Count(long event) const
    {
        return std::count_if(notes.begin(), notes.end(), [event](const Note& n) { return n.event == event; });
    }

    void OnConnect(int e) override { notes.push_back({FD_CONNECT, e, QxCurrentThreadId()}); }
    void OnSend(int e) override { notes.push_back({FD_WRITE, e, QxCurrentThreadId()}); }
    void OnAccept(int e) override { notes.push_back({FD_ACCEPT, e, QxCurrentThreadId()}); }
    void OnClose(int e) override { notes.push_back({FD_CLOSE, e, QxCurrentThreadId()}); }
    void OnReceive(int e) override
    {
        notes.push_back({FD_READ, e, QxCurrentThreadId()});
        // Deliberately small, so that one notification leaves data behind and another has to
        // follow.
        char buffer[4];
        const int n = Receive(buffer, sizeof buffer);
        if (n > 0) received.append(buffer, static_cast<size_t>(n));
    }
};

TEST(CAsyncSocket, NotificationsRunOnTheCreatingThread)
{
    Listener l;
    RecordingSocket s;
    ASSERT_TRUE(s.Create());
    // An asynchronous connect reports would-block here; its outcome arrives later as FD_CONNECT.
    EXPECT_FALSE(s.Connect("127.0.0.1", l.port));
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    CSocket peer;
    ASSERT_TRUE(l.socket.Accept(peer));
    ASSERT_TRUE(PumpUntil([&] { return s.Has(FD_CONNECT) && s.Has(FD_WRITE); }));
    EXPECT_EQ(s.notes[0].event, FD_CONNECT);
    EXPECT_EQ(s.notes[0].error, 0);

    // Sent from another thread; each FD_READ reads at most 4 bytes, so several come.
    std::thread([&] {
        peer.Send("hello, world", 12);
        peer.Close();
    }).join();
    // The peer has sent everything and closed before pumping starts, so this also checks that the
    // close is reported after the remaining bytes were read.
    ASSERT_TRUE(PumpUntil([&] { return s.Has(FD_CLOSE); }));
    EXPECT_EQ(s.received, "hello, world");
    // 12 bytes at no more than 4 a notification take at least 3.
    EXPECT_GE(s.Count(FD_READ), 3u);
    EXPECT_EQ(s.Count(FD_CLOSE), 1u);
    EXPECT_EQ(s.notes.back().event, FD_CLOSE);
    for (const auto& n : s.notes)
        EXPECT_EQ(n.thread, QxCurrentThreadId());
}

TEST(CAsyncSocket, RefusedAsynchronousConnectIsReportedTo10061)
{
    UINT port = 0;
    {
        Listener closed;
        port = closed.port;
    }
    RecordingSocket s;
    ASSERT_TRUE(s.Create());
    // A refusal may be known inside Connect or only later. Both are accepted: 10061 at once ends
    // the test, otherwise it must arrive as the error of FD_CONNECT.
    if (s.Connect("127.0.0.1", port)) FAIL() << "connected to a closed port";
    if (WSAGetLastError() == WSAECONNREFUSED) return; // refused at once
    ASSERT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    ASSERT_TRUE(PumpUntil([&] { return s.Has(FD_CONNECT); }));
    EXPECT_EQ(s.notes[0].error, WSAECONNREFUSED);
}

TEST(CAsyncSocket, AcceptNotificationsAndBufferedSendsOnAWorkerThread)
{
    // The listener lives on a worker with its own loop; its notifications run there.
    std::promise<UINT> portReady;
    std::atomic<DWORD> acceptThread{0};
    std::atomic<bool> done{false};
    std::vector<char> data = Pattern(4 << 20);
    std::thread server([&] {
        RecordingSocket listener;
        // Created on the worker, because notifications run on the creating thread.
        listener.Create(0, SOCK_STREAM, FD_ACCEPT, "127.0.0.1");
        listener.Listen();
        CString a;
        UINT port = 0;
        listener.GetSockName(a, port);
        // Published only after Listen, so the client cannot connect too early and be refused.
        portReady.set_value(port);
        RecordingSocket conn;
        PumpUntil([&] { return listener.Has(FD_ACCEPT); });
        acceptThread = listener.notes[0].thread;
        listener.Accept(conn);
        // Far more than the socket takes at once: the rest waits in the buffer.
        EXPECT_EQ(conn.Send(data.data(), static_cast<int>(data.size())), static_cast<int>(data.size()));
        // Keeps the loop running until the buffer is empty, so the close follows the last byte.
        PumpUntil([&] { return conn.PendingSendBytes() == 0; });
        conn.Close();
        done = true;
    });
    const UINT port = portReady.get_future().get();
    CSocket client;
    ASSERT_TRUE(client.Create());
    ASSERT_TRUE(client.Connect("127.0.0.1", port));
    std::vector<char> got;
    char chunk[65536];
    for (int n; (n = client.Receive(chunk, sizeof chunk)) > 0;)
        got.insert(got.end(), chunk, chunk + n);
    // The worker uses this function's locals by reference, so it must finish before they go.
    server.join();
    EXPECT_TRUE(got == data);
    EXPECT_NE(acceptThread.load(), QxCurrentThreadId());
    // The check above would also hold for the initial 0; this one shows that an id was stored.
    EXPECT_NE(acceptThread.load(), 0u);
}

TEST(CAsyncSocket, NoNotificationForASocketClosedBeforeItsMessageRuns)
{
    Listener l;
    auto s = std::make_unique<RecordingSocket>();
    ASSERT_TRUE(s->Create());
    s->Connect("127.0.0.1", l.port);
    CSocket peer;
    ASSERT_TRUE(l.socket.Accept(peer));
    peer.Send("x", 1);
    // Let the watcher post, then close before pumping.
    MSG m;
    // PM_NOREMOVE leaves the message queued. PumpUntil would not do here, since it would dispatch
    // the message before the socket is closed.
    const bool queued = WaitServingSentMessages(
        [&] { return PeekMessage(&m, nullptr, WM_SOCKET_NOTIFY, WM_SOCKET_NOTIFY, PM_NOREMOVE) != FALSE; }, 5,
        10'000);
    ASSERT_TRUE(queued);
    s->Close();
    RecordingSocket* raw = s.get();
    // The stale message is dispatched now, after Close, and must not reach a handler; the object
    // is still alive, so its notes can be read.
    PumpUntilIdle();
    EXPECT_TRUE(raw->notes.empty());
}

} // namespace
