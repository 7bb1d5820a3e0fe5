// The whole client against the fake IQFeed program: its own thread, its window and its sockets.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "foundation/system/RegistryAccess.h"
#include "iqfeed/IQFeedData.h"
#include "iqfeed/IQFeedUIThread.h"
#include "iqfeed/testing/FakeIQFeedServer.h"
#include "iqfeed/tests/ClientFixture.h"
#include "iqfeed/tests/Pump.h"
#include "platform/core/DesktopEntry.h"

namespace {

using Server = CFakeIQFeedServer;
constexpr const char* kGlobals = "Software\\Quarvex Tech\\Globals\\";

// Sets up a server, a notify window and a client for one test, after writing the ports and the
// start command to a temporary registry. Members are destroyed in reverse order, and after
// TearDown, so the window, the server and the registry still exist while the client is released.
class ClientRun : public ::testing::Test {
protected:
    TempRegistry m_registry;
    Server m_server;
    CNoticeWindow m_notify;
    // Held by one reference, which TearDown gives back. It stays null when an ASSERT in SetUp
    // fails, and a test that releases the client itself must set it to null.
    CIQFeedData* m_client = nullptr;
    std::string m_argsFile;

    void SetUp() override
    {
        ASSERT_TRUE(m_server.Start());
        m_server.WritePorts();
        ASSERT_TRUE(m_notify.CreateMessageWindow());
        m_argsFile = m_registry.Folder() + "/args.txt";
        SetCommand(
            {"/usr/bin/python3", ZEVA_SOURCE_DIR "/iqfeed/testing/iqconnect_standin.py", m_argsFile.c_str()});
        m_client = new CIQFeedData;
        m_client->SetNotifyWindow(m_notify);
    }
    void TearDown() override
    {
        if (m_client) m_client->Release();
        // Messages still queued after the release are handled here, while the window and the
        // server exist.
        PumpUntilIdle();
    }
    static void SetCommand(const std::vector<CString>& argv)
    {
        CRegKeyExt(HKEY_CURRENT_USER).WriteString(kGlobals, "IQFeedClientCommand", QuoteExecLine(argv), TRUE);
    }
    // A failed load marks the test as failed but leaves just this helper; the test body goes on.
    void Script(const char* name)
    {
        ASSERT_TRUE(m_server.LoadScriptFile(std::string(ZEVA_SOURCE_DIR "/testdata/iqfeed/") + name));
    }
    // Searches the notices collected since the start of the test, so it returns at once for one
    // that came earlier. To wait for a second notice of the same kind, pump on CountNotices
    // instead. A negative kind accepts any lParam.
    bool WaitNotice(UINT message, LPARAM kind = -1)
    {
        return PumpUntil([&] {
            for (const TNotice& n : m_notify.notices)
                if (n.message == message && (kind < 0 || n.lParam == kind)) return true;
            return false;
        });
    }
    int CountNotices(UINT message, LPARAM kind) const
    {
        int count = 0;
        for (const TNotice& n : m_notify.notices)
            count += n.message == message && n.lParam == kind;
        return count;
    }
    // The file gains one line per start of the program; a file not yet written gives an empty
    // list.
    std::vector<std::string> StartedArguments() const
    {
        std::ifstream in(m_argsFile);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
};

TEST_F(ClientRun, StartsTheProgramOnceAndComesUpThroughEveryConnection)
{
    Script("startup.script");
    m_client->WatchSymbol("IBM", FALSE);
    ASSERT_EQ(m_client->Connect(m_notify, 1.5), 0);
    // A second Connect on a running client also returns 0 but starts nothing: the checks below
    // still find one connection per port and one line of arguments.
    ASSERT_EQ(m_client->Connect(m_notify, 1.5), 0);
    ASSERT_TRUE(WaitNotice(UM_LEVEL1QUOTE, 1)); // the watches went out again
    ASSERT_TRUE(m_server.WaitScriptDone());
    EXPECT_TRUE(m_server.Errors().empty());
    EXPECT_TRUE(m_client->IsConnected());
    EXPECT_TRUE(m_client->IsLookupAvailable());
    EXPECT_EQ(m_client->GetWatchedCount(), 3);
    EXPECT_EQ(m_client->GetStreamState(), 2);
    for (int l = Server::kAdmin; l <= Server::kLookup; ++l)
        EXPECT_EQ(m_server.Connections(l), 1) << l;
    // Another process writes the file, so it can lag behind the connections. The version 1.5 is
    // passed on as 1.50.
    ASSERT_TRUE(PumpUntil([&] { return !StartedArguments().empty(); }));
    EXPECT_EQ(StartedArguments(), std::vector<std::string>{"-product ZVPK_7296 -version 1.50"});

    // Shutting down closes every connection and tells the notify window last.
    EXPECT_EQ(m_client->Disconnect(), 1);
    // Disconnect may return before the shutdown is over, so the state is read after this notice.
    ASSERT_TRUE(WaitNotice(UM_IQSHUTDOWN));
    EXPECT_TRUE(m_client->IsStopped());
    EXPECT_EQ(m_client->GetState(), CIQFeedData::kStateDisconnected);
    EXPECT_FALSE(m_client->IsServiceStarted());

    // A client that has shut down can be started again.
    ASSERT_EQ(m_client->Connect(m_notify, 1.5), 0);
    ASSERT_TRUE(PumpUntil([&] { return StartedArguments().size() == 2; }));
    EXPECT_FALSE(m_client->IsStopped());
}

TEST_F(ClientRun, DeliversEveryRecordKindFromTheFeed)
{
    Script("quotes.script");
    m_client->WatchSymbol("IBM", FALSE);
    ASSERT_EQ(m_client->Connect(m_notify, 1.0), 0);
    ASSERT_TRUE(m_server.WaitScriptDone());
    EXPECT_TRUE(m_server.Errors().empty());
    ASSERT_TRUE(WaitNotice(UM_LEVEL1QUOTE, 9));
    // Kind 11 comes from level two and the others from level one, so each connection needs its own
    // wait before the counts are taken without pumping.
    ASSERT_TRUE(WaitNotice(UM_LEVEL1QUOTE, 11));
    for (LPARAM kind : {10, 12, 13})
        EXPECT_EQ(CountNotices(UM_LEVEL1QUOTE, kind), 1) << kind;
    EXPECT_TRUE(m_client->GetWatchedSymbols().empty());
}

TEST_F(ClientRun, GarbageIsDroppedAndTheLinesAroundItArrive)
{
    Script("garbage.script");
    ASSERT_EQ(m_client->Connect(m_notify, 1.0), 0);
    ASSERT_TRUE(m_server.WaitScriptDone());
    ASSERT_TRUE(PumpUntil([&] { return CountNotices(UM_LEVEL1QUOTE, 10) >= 2; }));
    m_client->Disconnect();
    // The shutdown notice comes last, so from here the list of quotes is complete and can be
    // compared exactly.
    ASSERT_TRUE(WaitNotice(UM_IQSHUTDOWN));
    std::vector<std::string> quotes;
    for (const TNotice& n : m_notify.notices) {
        if (n.message == UM_LEVEL1QUOTE && n.lParam == 10) quotes.emplace_back(n.symbol);
        EXPECT_FALSE(n.message == UM_LEVEL1QUOTE && n.lParam == 11) << "a depth entry from garbage";
    }
    EXPECT_EQ(quotes, (std::vector<std::string>{"GOOD1", "GOOD2"}));
}

TEST_F(ClientRun, TheWatchdogReconnectsASilentLevelOneAndWatchesAgain)
{
    Script("dropped.script");
    m_client->WatchSymbol("IBM", FALSE);
    ASSERT_EQ(m_client->Connect(m_notify, 1.0), 0);
    ASSERT_TRUE(WaitNotice(UM_LEVEL1QUOTE, 1));
    // The first connection is up and the script is unfinished, as it still expects the reconnect.
    // The zero timeout makes the check a mere poll.
    ASSERT_TRUE(PumpUntil([&] {
        return m_server.Connections(Server::kLevel1) == 1 &&
               m_server.WaitScriptDone(std::chrono::milliseconds(0)) == false;
    }));
    // Timer ticks without a time stamp: poke, poke, reconnect.
    for (int tick = 0; tick < 3; ++tick)
        SendMessage(m_client->GetSafeHwnd(), WM_TIMER, CIQFeedData::kLevel1Timer, 0);
    ASSERT_TRUE(m_server.WaitConnections(Server::kLevel1, 2));
    ASSERT_TRUE(m_server.WaitScriptDone());
    EXPECT_TRUE(m_server.Errors().empty());
    ASSERT_TRUE(PumpUntil([&] { return CountNotices(UM_LEVEL1QUOTE, 1) == 2; }));
    // The unfinished line of the closed connection was never delivered.
    EXPECT_EQ(CountNotices(UM_LEVEL1QUOTE, 10), 0);
}

TEST_F(ClientRun, AMissingProgramIsReported)
{
    SetCommand({"/nonexistent/IQConnect.exe"});
    ASSERT_EQ(m_client->Connect(m_notify, 1.0), 0);
    // Connect has already returned 0; the failed start is reported by message instead, and no
    // admin connection is made.
    ASSERT_TRUE(WaitNotice(UM_IQERROR));
    EXPECT_EQ(m_notify.notices.back().wParam, 1u);
    EXPECT_EQ(m_notify.notices.back().lParam, 2);
    EXPECT_EQ(m_server.Connections(Server::kAdmin), 0);
}

TEST_F(ClientRun, DestructionWithTrafficInFlight)
{
    std::ostringstream script;
    // Field 12 of the 21 is Connected, which makes the client open its data connections. The 20000
    // quotes are four times the 5000 records of the client's ring.
    script << "[admin]\nsend S,STATS,a,b,c,3,e,f,g,h,i,j,Connected,l,m,n,o,p,q,r,s\n"
           << "[level1]\nexpect S,SET PROTOCOL,5.0\nsend S,CURRENT PROTOCOL,5.0\n"
           << "repeat 20000 "
              "Q,S{n},,1.5,,,,,,,,,,,,,,,,,,0,,,,,03/05/"
              "2024,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,10:30:15,,,,,,,,,,,C,,\n"
           << "[level2]\nrepeat 5000 U,IBM,MM,1,2,3,4,09:30:00,2024-03-05,x,R,1,09:30:00,A,B\n";
    ASSERT_TRUE(m_server.LoadScript(script.str()));
    ASSERT_EQ(m_client->Connect(m_notify, 1.0), 0);
    ASSERT_TRUE(WaitNotice(UM_LEVEL1QUOTE, 10));
    m_client->Release();
    m_client = nullptr;
    PumpUntilIdle();
    EXPECT_FALSE(m_notify.notices.empty());
}

} // namespace
