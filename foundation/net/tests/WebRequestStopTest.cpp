// Stopping a web request from another thread: before it connects, while a page trickles in, and
// during the waits of the retrieval.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

#include "foundation/net/WebFetchlink.h"
#include "foundation/net/tests/WebTestSupport.h"
#include "platform/core/tests/HangGuard.h"
#include "platform/net/InternetSession.h"
#include "platform/net/tests/LoopbackHttpServer.h"

using qxtest::LoopbackHttpServer;

namespace {

class WebRequestStop : public WebTest {
protected:
    // Gives the request its address and a receive buffer of the stated size, the two things these
    // tests need before Retrieve.
    static void Prepare(CWebRequest& r, const std::string& url, int size)
    {
        r.m_strURL = url.c_str();
        ASSERT_TRUE(r.AllocBuffer(size));
    }
};

} // namespace

TEST_F(WebRequestStop, AStopBeforeTheCallConnectsToNothing)
{
    LoopbackHttpServer server;
    server.Answer("/q", qxtest::Ok("data"));
    CWebFetchlinkImp engine;
    CWebRequest r;
    Prepare(r, server.Origin() + "/q", 100);
    r.m_pProgressCallback = [](LONGLONG, double) { return 0; }; // would ask for the length first
    // The stop is set before Retrieve starts, so Retrieve must honour a flag that is already there
    // and not reset it on entry.
    r.Stop();
    EXPECT_EQ(engine.Retrieve(&r), 0);
    EXPECT_EQ(r.m_bSuccess, 0);
    EXPECT_EQ(r.m_dwStatus, static_cast<DWORD>(ERROR_INTERNET_OPERATION_CANCELLED));
    EXPECT_EQ(r.m_nBytesRead, 0);
    EXPECT_EQ(server.RequestCount(), 0u);
    // Checked apart from the request count, because a connection could be accepted without a
    // request ever being sent on it.
    EXPECT_EQ(server.Accepts(), 0u);
}

TEST_F(WebRequestStop, APageThatTricklesEndsSoonAfterTheStopAsAFailure)
{
    LoopbackHttpServer server;
    qxtest::CannedAnswer slow = qxtest::Ok(std::string(64 * 1024, 'x'));
    // The pieces add up to the whole body: 2048 + 63488 = 65536 bytes.
    slow.trickle = {2048, 62 * 1024}; // the rest waits for a release that only comes at the end
    server.Answer("/slow", slow);
    CWebFetchlinkImp engine;
    CWebRequest r;
    Prepare(r, server.Origin() + "/slow", 128 * 1024);
    r.m_nReadChunk = 1024;
    // The future is declared after server, engine and r. Its destructor waits for the task, so the
    // task ends while the objects it refers to still exist, even when an assertion returns early.
    auto retrieval = std::async(std::launch::async, [&] { return engine.Retrieve(&r); });
    // Waiting for the request to arrive makes the stop hit a transfer under way, not the case
    // before connecting that is tested above.
    ASSERT_TRUE(qxtest::WaitUntil([&] { return server.RequestCount() == 1; }));
    const auto stopped = std::chrono::steady_clock::now();
    r.Stop();
    ASSERT_EQ(retrieval.wait_for(std::chrono::milliseconds(qxtest::kHangGuardMs)), std::future_status::ready);
    const auto took = std::chrono::steady_clock::now() - stopped;
    EXPECT_EQ(retrieval.get(), 0);
    EXPECT_EQ(r.m_bSuccess, 0);
    EXPECT_EQ(r.m_dwStatus, static_cast<DWORD>(ERROR_INTERNET_OPERATION_CANCELLED));
    // The transfer layer looks at the flag every poll step; a generous bound keeps a loaded
    // machine from failing it, a hang would not pass.
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 5000);
    server.ReleaseNextPiece();
}

TEST_F(WebRequestStop, TheTransferLayerEndsAStoppedSessionsReadWithTheCancellation)
{
    LoopbackHttpServer server;
    qxtest::CannedAnswer slow = qxtest::Ok(std::string(8192, 'y'));
    slow.trickle = {100, 8092};
    server.Answer("/t", slow);
    // The session is given the address of this flag, so the flag is declared first and outlives
    // it.
    std::atomic<int> stop{0};
    CInternetSession session;
    session.SetStopFlag(&stop);
    std::unique_ptr<CHttpConnection> connection(
        session.GetHttpConnection("127.0.0.1", static_cast<INTERNET_PORT>(server.Port())));
    std::unique_ptr<CHttpFile> file(connection->OpenRequest(CHttpConnection::HTTP_VERB_GET, "/t"));
    ASSERT_TRUE(file->SendRequest());
    char buffer[256];
    // The buffer has room for 256 bytes but Read returns 100, the size of the first piece, and so
    // does not wait to fill the buffer.
    EXPECT_EQ(file->Read(buffer, sizeof buffer), 100u);
    // The second read has no data to return until the next piece is released. The exception is
    // turned into its error code here, and 0 stands for a read that ended without one.
    auto reader = std::async(std::launch::async, [&]() -> DWORD {
        try {
            file->Read(buffer, sizeof buffer);
        } catch (const CInternetException& e) {
            return e.m_dwError;
        }
        return 0;
    });
    // The reader may or may not have entered Read by now; the cancellation is expected either way.
    stop = 1;
    ASSERT_EQ(reader.wait_for(std::chrono::milliseconds(qxtest::kHangGuardMs)), std::future_status::ready);
    EXPECT_EQ(reader.get(), static_cast<DWORD>(ERROR_INTERNET_OPERATION_CANCELLED));
    server.ReleaseNextPiece();
}

TEST_F(WebRequestStop, AStoppedWaitEndsEarly)
{
    CWebRequest r;
    // The hook runs inside the recorded wait, so the stop arrives during the wait and the call
    // returns false although 500 was already recorded.
    m_onWait = [&](DWORD) { r.Stop(); };
    EXPECT_FALSE(WaitUnlessStopped(&r, 500));
    EXPECT_EQ(Waits(), std::vector<DWORD>{500});
    EXPECT_FALSE(WaitUnlessStopped(&r, 500));
    EXPECT_EQ(Waits().size(), 1u) << "a stopped request does not wait";
    // The hook refers to r, so it is removed before waits on other requests, which must run to
    // their end and return true.
    m_onWait = nullptr;
    CWebRequest going;
    EXPECT_TRUE(WaitUnlessStopped(&going, 50));
    // A null request cannot be stopped, so the wait counts as completed.
    EXPECT_TRUE(WaitUnlessStopped(nullptr, 10));

    // The plain sleep: a wait of a minute ends soon after the stop from another thread.
    SetWebSleepFunction({});
    CWebRequest slept;
    const auto started = std::chrono::steady_clock::now();
    auto waiting = std::async(std::launch::async, [&] { return WaitUnlessStopped(&slept, 60000); });
    // The stop may come before the other thread begins to wait, and the result is false in that
    // case too.
    slept.Stop();
    ASSERT_EQ(waiting.wait_for(std::chrono::milliseconds(qxtest::kHangGuardMs)), std::future_status::ready);
    EXPECT_FALSE(waiting.get());
    EXPECT_LT(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
            .count(),
        5000);
}
