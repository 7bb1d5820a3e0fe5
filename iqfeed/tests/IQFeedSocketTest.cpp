/*
 * Runs a level-1 socket against a fake server and compares the lines its worker records with the
 * bytes the server sent. The test's thread owns the socket and has to pump messages for it, so
 * waits on the socket's state go through PumpUntil. Received lines pass through a ring to the
 * worker thread, which stores them under a lock. A gate in front of that store lets a test stall
 * the worker and so fill the ring.
 */
#include "iqfeed/IQFeedSocket.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "iqfeed/IQFeedData.h"
#include "iqfeed/testing/FakeIQFeedServer.h"
#include "iqfeed/tests/Pump.h"
#include "platform/core/tests/TempRegistry.h"

namespace {

using Server = CFakeIQFeedServer;

// A level-1 socket on the test's thread whose worker records every line.
class IQFeedSocketTest : public ::testing::Test {
protected:
    static constexpr int kRing = 64;
    TempRegistry m_registry;
    Server m_server;
    // Made with new because TearDown gives it up through Release; declared ahead of m_socket,
    // whose constructor takes it by reference.
    CIQFeedData* m_client = new CIQFeedData;
    CIQFeedConnection m_connection{kIQFeedLevel1, kRing, "test", "Level1Port", "5009"};
    CIQFeedSocket m_socket{*m_client, m_connection};
    // Guards m_gateOpen and m_lines, which the worker and the test's thread share.
    std::mutex m_lock;
    std::condition_variable m_gateChanged;
    bool m_gateOpen = true;
    std::vector<std::string> m_lines;

    void SetUp() override
    {
        ASSERT_TRUE(m_server.Start());
        m_server.WritePorts();
        // Set before Open, because the protocol line goes out as soon as the connection stands.
        m_connection.SetSender([this](std::string_view text) { return m_socket.SendLine(text); });
        // Reading stops while the ring is full; this wakes the socket once the worker has made
        // room.
        m_connection.GetRing().SetSpaceCallback([this] { m_socket.Poke(); });
        m_connection.StartWorker([this](std::string_view line) {
            std::unique_lock<std::mutex> hold(m_lock);
            // The wait gives up m_lock while the gate is closed, so LineCount and OpenGate still
            // work with the worker stalled.
            m_gateChanged.wait(hold, [this] { return m_gateOpen; });
            m_lines.emplace_back(line);
        });
        ASSERT_TRUE(m_socket.Open(m_server.Port(Server::kLevel1)));
        ASSERT_TRUE(PumpUntil([this] { return m_socket.IsConnected(); }));
        // IsConnected speaks for the client's end only; the server must have its end too before a
        // test can send through it.
        ASSERT_TRUE(m_server.WaitConnections(Server::kLevel1, 1));
    }
    void TearDown() override
    {
        // A test that failed with the gate closed leaves the worker waiting in its callback, so
        // the gate opens before the worker is stopped.
        OpenGate(true);
        m_connection.StopWorker();
        m_socket.CloseConnection();
        m_client->Release();
    }
    void OpenGate(bool open)
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_gateOpen = open;
        }
        m_gateChanged.notify_all();
    }
    size_t LineCount()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_lines.size();
    }
    std::vector<std::string> Lines()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_lines;
    }
    bool WaitLines(size_t n)
    {
        // Returns at n lines or more, so tests compare the whole of Lines() afterwards to catch
        // surplus ones.
        return PumpUntil([&] { return LineCount() >= n; });
    }
};

TEST_F(IQFeedSocketTest, ConnectingSendsTheProtocol)
{
    EXPECT_TRUE(m_server.WaitReceived(Server::kLevel1, "S,SET PROTOCOL,5.0"));
    EXPECT_EQ(m_socket.GetConnectError(), 0);
}

TEST_F(IQFeedSocketTest, LinesAreCutWhereverTheBytesArrive)
{
    // linesAfter is the running total, not the number of lines this chunk adds.
    struct Chunk {
        const char* bytes;
        size_t linesAfter;
    };
    const Chunk chunks[] = {
        {"Q,IB", 0},          // split inside a line
        {"M\r\nT,x\nA,1", 2}, // the rest, a second line, and a third without its line feed
        {"\n", 3},            // which completes it
        {"x\n\nab\n", 4},     // one-character and empty lines are never delivered
    };
    for (const Chunk& c : chunks) {
        ASSERT_TRUE(m_server.Send(Server::kLevel1, c.bytes));
        ASSERT_TRUE(WaitLines(c.linesAfter)) << c.bytes;
    }
    // A closing marker: lines arrive in order, so anything wrongly delivered from the chunks would
    // stand before it. Only the line feed is cut off, hence the carriage return left in "Q,IBM\r".
    ASSERT_TRUE(m_server.Send(Server::kLevel1, "ZZ,end\n"));
    ASSERT_TRUE(WaitLines(5));
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Q,IBM\r", "T,x", "A,1", "ab", "ZZ,end"}));
}

TEST_F(IQFeedSocketTest, AnOversizeLineIsSkippedAndItsNeighboursStayWhole)
{
    // Longer than the whole receive buffer, so it can never be held there as one line.
    const std::string huge(CIQFeedSocket::kReceiveBytes + 50000, 'z');
    ASSERT_TRUE(m_server.Send(Server::kLevel1, "A,1\n" + huge + "\nB,2\n"));
    ASSERT_TRUE(WaitLines(2));
    ASSERT_TRUE(m_server.Send(Server::kLevel1, "C,3\n"));
    ASSERT_TRUE(WaitLines(3));
    EXPECT_EQ(Lines(), (std::vector<std::string>{"A,1", "B,2", "C,3"}));
    EXPECT_EQ(m_socket.GetOversizeCount(), 1);
}

TEST_F(IQFeedSocketTest, APeerCloseDropsTheUnfinishedLineForGood)
{
    ASSERT_TRUE(m_server.Send(Server::kLevel1, "A,1\nB,unfinished"));
    ASSERT_TRUE(WaitLines(1));
    m_server.CloseClient(Server::kLevel1);
    ASSERT_TRUE(PumpUntil([this] { return !m_socket.IsOpen(); }));

    ASSERT_TRUE(m_socket.Open(m_server.Port(Server::kLevel1)));
    // The count includes the connection made in SetUp. Had the tail survived the reopening, the
    // next line would read "B,unfinishedC,3".
    ASSERT_TRUE(m_server.WaitConnections(Server::kLevel1, 2));
    ASSERT_TRUE(PumpUntil([this] { return m_socket.IsConnected(); }));
    ASSERT_TRUE(m_server.Send(Server::kLevel1, "C,3\n"));
    ASSERT_TRUE(WaitLines(2));
    EXPECT_EQ(Lines(), (std::vector<std::string>{"A,1", "C,3"}));
}

TEST_F(IQFeedSocketTest, ABlockedWorkerLosesNothing)
{
    constexpr int kLines = 10000;
    OpenGate(false);
    std::string bytes;
    for (int i = 0; i < kLines; ++i)
        bytes += "L," + std::to_string(i) + "\n";
    // The 68,890 bytes go out from a second thread, since Send may block while nobody reads and
    // this thread has to keep pumping.
    std::thread sender([&] { m_server.Send(Server::kLevel1, bytes); });
    // The ring fills and reading stops; the rest waits in the socket.
    ASSERT_TRUE(PumpUntil([this] { return m_connection.GetRing().IsFull(); }));
    OpenGate(true);
    ASSERT_TRUE(WaitLines(kLines));
    sender.join();
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), static_cast<size_t>(kLines));
    for (int i = 0; i < kLines; ++i)
        ASSERT_EQ(lines[static_cast<size_t>(i)], "L," + std::to_string(i));
}

TEST_F(IQFeedSocketTest, APeerCloseWhileTheRingIsFullKeepsTheLinesReceived)
{
    // Every line fits the receive buffer, so the close is seen while the lines still wait there.
    constexpr int kLines = 200;
    OpenGate(false);
    std::string bytes;
    for (int i = 0; i < kLines; ++i)
        bytes += "L," + std::to_string(i) + "\n";
    // The 200 lines take 1,090 bytes, yet they are more than the ring's 64 places, so the ring
    // fills while the rest stays in the buffer.
    ASSERT_LT(bytes.size(), static_cast<size_t>(CIQFeedSocket::kReceiveBytes));
    ASSERT_TRUE(m_server.Send(Server::kLevel1, bytes));
    ASSERT_TRUE(PumpUntil([this] { return m_connection.GetRing().IsFull(); }));
    m_server.CloseClient(Server::kLevel1);
    // Time for the close to be seen while the worker stays blocked.
    PumpUntil([] { return false; }, std::chrono::milliseconds(200));
    OpenGate(true);
    ASSERT_TRUE(WaitLines(kLines));
    ASSERT_TRUE(PumpUntil([this] { return !m_socket.IsOpen(); }));
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), static_cast<size_t>(kLines));
    EXPECT_EQ(lines.back(), "L," + std::to_string(kLines - 1));
}

TEST_F(IQFeedSocketTest, SendsFromManyThreadsReachASlowReaderWholeAndInOrder)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 2000;
    // The protocol line must be in before the count is taken, or it would be parsed below as a
    // thread's line.
    ASSERT_TRUE(m_server.WaitReceived(Server::kLevel1, "S,SET PROTOCOL,5.0"));
    const size_t before = m_server.Received(Server::kLevel1).size();
    m_server.StopReading(Server::kLevel1);
    const std::string padding(100, 'p');
    std::atomic<int> refused{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                const std::string line =
                    "S," + std::to_string(t) + "," + std::to_string(i) + "," + padding + "\n";
                if (!m_connection.Send(line)) ++refused;
            }
        });
    }
    for (auto& t : threads)
        t.join();
    m_server.ResumeReading(Server::kLevel1);
    const size_t expected = before + static_cast<size_t>(kThreads * kPerThread - refused.load());
    ASSERT_TRUE(PumpUntil([&] { return m_server.Received(Server::kLevel1).size() >= expected; }));
    int next[kThreads] = {};
    const std::vector<std::string> received = m_server.Received(Server::kLevel1);
    for (size_t i = before; i < expected; ++i) {
        const std::string& line = received[i];
        int t = -1, n = -1;
        char pad[128] = {};
        ASSERT_EQ(std::sscanf(line.c_str(), "S,%d,%d,%127s", &t, &n, pad), 3)
            << i << ": " << line.substr(0, 40);
        ASSERT_EQ(std::string(pad), padding) << line;
        ASSERT_GE(n, next[t]) << line; // refused lines may leave gaps, never disorder
        next[t] = n + 1;
    }
    // 800 kB fit under the cap: nothing is refused.
    EXPECT_EQ(refused.load(), 0);
}

// Does without the fixture, whose SetUp insists on a connection that succeeds.
TEST(IQFeedSocketRefused, ARefusedConnectSendsNoProtocol)
{
    TempRegistry registry;
    CIQFeedData* client = new CIQFeedData;
    CIQFeedConnection connection(kIQFeedLevel1, 8, "test", "Level1Port", "5009");
    CIQFeedSocket socket(*client, connection);
    int sends = 0;
    connection.SetSender([&](std::string_view) { return ++sends, TRUE; });
    ASSERT_TRUE(socket.Open(Server::RefusedPort()));
    // The error reads -1 until the connect has ended one way or the other.
    ASSERT_TRUE(PumpUntil([&] { return socket.GetConnectError() != -1; }));
    EXPECT_EQ(socket.GetConnectError(), WSAECONNREFUSED);
    EXPECT_FALSE(socket.IsConnected());
    EXPECT_EQ(sends, 0);
    socket.CloseConnection();
    client->Release();
}

} // namespace
