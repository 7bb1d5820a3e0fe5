// Streaming: the IQFeed client's status codes at the hidden window, the items it lends copied into
// the object's own records, the streaming status, the reconnect timer, the application's close,
// and a whole streaming session against the fake IQFeed program.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "foundation/market/NewsArticle.h"
#include "foundation/market/TLevelIIQuote.h"
#include "foundation/net/SupportAddress.h"
#include "foundation/net/WebFetchlink.h"
#include "foundation/system/RegistryAccess.h"
#include "iqfeed/IQFeedData.h"
#include "iqfeed/testing/FakeIQFeedServer.h"
#include "platform/core/Clock.h"
#include "platform/core/DesktopEntry.h"
#include "platform/core/WinMessages.h"
#include "platform/net/Socket.h"

#include "servers/tickerbook/tests/TickerbookTestSupport.h"

using namespace tbtest;

namespace {

constexpr LRESULT kStillLoggedInAnswer = 0x8004020B;

class TickerbookStreaming : public TickerbookStreamFixture {
protected:
    HWND Window() { return Imp().MsgWnd.GetSafeHwnd(); }
    void StartServer(const std::string& script)
    {
        ASSERT_TRUE(m_server.Start());
        m_server.WritePorts();
        ASSERT_TRUE(m_server.LoadScript(script));
        UseIQConnectStandin(m_dataDir.File("args.txt"));
    }
    size_t StatusPosts() { return Posted(UM_STREAMINGSTATUS).size(); }

    CFakeIQFeedServer m_server;
};

const char kLoginScript[] = "[admin]\n"
                            "send S,STATS,127.0.0.1,60020,500,3,1,0,0,0,Mar 05 9:29AM,Mar 05 "
                            "9:30AM,Connected,6.2.0.25,123456,1.1,2.2,0.5,"
                            "0.1,0.0,0.0\n";

} // namespace

TEST_F(TickerbookStreaming, StatusCodesWithoutAClient)
{
    TTickerbookImp& imp = Imp();
    QxFixedNowScope clock(2000000000);
    // RealTimeState starts each row at 7, so "kept" and "unknown" (-1) differ.
    const struct {
        int code;
        BOOL failedBefore, failedAfter;
        size_t posts;
        int realTime;
        bool retry; // ReconnectStart is now, timer 15 at 30 s
    } rows[] = {
        {0, FALSE, FALSE, 1, 7, false},
        {1, FALSE, FALSE, 1, -1, false},
        {2, FALSE, FALSE, 0, -1, false},
        {3, FALSE, FALSE, 0, -1, false},
        {4, FALSE, FALSE, 0, -1, false},
        {5, FALSE, TRUE, 1, -1, false},
        {6, FALSE, FALSE, 0, 7, false}, // no streaming symbols: nothing
        {7, FALSE, TRUE, 1, -1, true},
        {8, TRUE, FALSE, 1, -1, true}, // the reconnect without a client
                                       // reports
        {9, FALSE, FALSE, 0, 7, false},
        {10, TRUE, FALSE, 1, 7, false},
        {10, FALSE, FALSE, 0, 7, false},
        {11, FALSE, FALSE, 0, 7, false},
        {12, TRUE, FALSE, 1, 7, false},
        {13, FALSE, FALSE, 0, 7, false},
        {14, FALSE, TRUE, 1, 7, false},
        {20, FALSE, TRUE, 1, 7, false},
        {-1, FALSE, TRUE, 1, 7, false},
    };
    for (const auto& r : rows) {
        imp.ProviderFailed = r.failedBefore;
        imp.RealTimeState = 7;
        imp.ReconnectStart = 0;
        const size_t before = StatusPosts();
        // Through the window, with a null item.
        SendMessage(Window(), UM_LEVEL1QUOTE, 0, r.code);
        EXPECT_EQ(imp.ProviderStatus.load(), r.code) << r.code;
        EXPECT_EQ(imp.ProviderFailed.load(), r.failedAfter) << r.code;
        EXPECT_EQ(StatusPosts() - before, r.posts) << r.code;
        EXPECT_EQ(imp.RealTimeState, r.realTime) << r.code;
        EXPECT_EQ(imp.ReconnectStart.load(), r.retry ? 2000000000 : 0) << r.code;
    }
    EXPECT_TRUE(Quotes().empty());

    // Timer 12 is none of the window's.
    const size_t before = StatusPosts();
    SendMessage(Window(), WM_TIMER, 12, 0);
    EXPECT_EQ(StatusPosts(), before);

    // While the object stops nothing is taken in.
    imp.Stopping = TRUE;
    imp.ProviderFailed = FALSE;
    SendMessage(Window(), UM_LEVEL1QUOTE, 0, 20);
    EXPECT_FALSE(imp.ProviderFailed);
    EXPECT_EQ(imp.ProviderStatus.load(), -1);
}

TEST_F(TickerbookStreaming, LentItemsAreCopiedIntoTheQueuesOwnRecords)
{
    TTickerbookImp& imp = Imp();
    for (TNotificationQueue* queue : {&imp.Level1Queue, &imp.Level2Queue, &imp.NewsQueue})
        ASSERT_TRUE(imp.StartPostingThread(*queue));
    TFinancialQuote quote;
    quote.Symbol = CString("IBM");
    quote.Last = 101.5f;
    quote.QuoteStatusA = 1; // a web quote's real-time flag
    TLevelIIQuote depth;
    depth.Symbol = CString("IBM");
    CNewsArticle news;
    news.m_Headline = "IBM in the news";
    SendMessage(Window(), UM_LEVEL1QUOTE, reinterpret_cast<WPARAM>(&quote), 10);
    EXPECT_EQ(imp.RealTimeState, 1);
    // A streamed quote (mode 1) leaves the real-time state as it is.
    quote.QuoteSource = 1;
    quote.QuoteStatusA = 0;
    quote.Last = 102.5f;
    SendMessage(Window(), UM_LEVEL1QUOTE, reinterpret_cast<WPARAM>(&quote), 12);
    EXPECT_EQ(imp.RealTimeState, 1);
    SendMessage(Window(), UM_LEVEL1QUOTE, reinterpret_cast<WPARAM>(&depth), 11);
    SendMessage(Window(), UM_LEVEL1QUOTE, reinterpret_cast<WPARAM>(&news), 13);
    // The sender's records change at once; the main view still sees what was sent.
    quote.Last = 0;
    depth.Symbol = CString("XXX");
    news.m_Headline = "gone";
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] {
        std::lock_guard lk(m_copiesLock);
        return m_quotes.size() == 2 && m_depth.size() == 1 && m_news.size() == 1;
    }));
    std::lock_guard lk(m_copiesLock);
    EXPECT_EQ(float{m_quotes[0].Last}, 101.5f);
    EXPECT_EQ(float{m_quotes[1].Last}, 102.5f);
    EXPECT_NE(m_quoteAddresses[0], &quote);
    EXPECT_EQ(std::string(m_depth[0].Symbol.GetString()), "IBM");
    EXPECT_EQ(std::string(m_news[0].m_Headline.GetString()), "IBM in the news");
    EXPECT_EQ(imp.Level1Queue.Records->LentCount(), 0);
}

TEST_F(TickerbookStreaming, AFullQueueRefusesTheNewestItem)
{
    TTickerbookImp& imp = Imp();
    TFinancialQuote quote;
    // No posting thread: the ring fills up to its capacity less one.
    for (int i = 0; i < imp.Level1Queue.Queue.GetCapacity() - 1; ++i) {
        quote.Volume = i;
        ASSERT_TRUE(imp.QueueCopy(imp.Level1Queue, quote)) << i;
    }
    quote.Volume = -7;
    EXPECT_FALSE(imp.QueueCopy(imp.Level1Queue, quote));
    EXPECT_EQ(imp.Level1Queue.Refused.load(), 1);
    // The oldest waiting item was not overwritten.
    auto& records = static_cast<TLentRecords<TFinancialQuote>&>(*imp.Level1Queue.Records);
    EXPECT_EQ(int{records[0].Volume}, 0);

    // A record still with the main view is not written either.
    ASSERT_TRUE(imp.StartPostingThread(imp.Level1Queue));
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return imp.Level1Queue.Queue.IsEmpty(); }));
    const int next = imp.Level1Queue.Queue.GetWriteIndex();
    imp.Level1Queue.Records->Lend(next);
    EXPECT_FALSE(imp.QueueCopy(imp.Level1Queue, quote));
    EXPECT_EQ(imp.Level1Queue.Refused.load(), 2);
    imp.Level1Queue.Records->Release(next);
    EXPECT_TRUE(imp.QueueCopy(imp.Level1Queue, quote));
}

TEST_F(TickerbookStreaming, AccountInUseIsShownOnce)
{
    for (int i = 0; i < 2; ++i)
        SendMessage(Window(), UM_LEVEL1QUOTE, 0, 3);
    ASSERT_TRUE(CRecordingWnd::WaitFor([] { return GetPendingMessageBoxCount() == 0; }));
    PumpUntilIdle();
    const std::vector<std::string> shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("Another program has logged into your IQFeed account"), std::string::npos);
}

TEST_F(TickerbookStreaming, AccountInUseNamesTheProgramsSupportUnlessTickerbooksOwnIsSet)
{
    const struct {
        const char* programs; // Globals, SupportAddress
        const char* own;      // Tickerbook's Settings, SupportEmail
        const char* named;
    } cases[] = {
        {"", "", "Contact customer support at Customer Support\n"},
        {"help@zeva.test", "", "Contact customer support at help@zeva.test\n"},
        {"help@zeva.test", " desk@book.test ", "Contact customer support at desk@book.test\n"},
        {"", "desk@book.test", "Contact customer support at desk@book.test\n"},
    };
    CRegKeyExt user(HKEY_CURRENT_USER);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.programs) + " / " + c.own);
        ASSERT_TRUE(user.WriteString(QX_GLOBALS_KEY, QX_SUPPORT_ADDRESS_VALUE, c.programs, TRUE));
        ASSERT_TRUE(user.WriteString("Software\\Quarvex Tech\\Settings", "SupportEmail", c.own, TRUE));
        // The object reads its own setting when it is made.
        ASSERT_NE(Create(), nullptr);
        const size_t before = Shown().size();
        SendMessage(Window(), UM_LEVEL1QUOTE, 0, 3);
        ASSERT_TRUE(CRecordingWnd::WaitFor([] { return GetPendingMessageBoxCount() == 0; }));
        PumpUntilIdle();
        const std::vector<std::string> shown = Shown();
        ASSERT_EQ(shown.size(), before + 1);
        EXPECT_NE(shown.back().find(c.named), std::string::npos) << shown.back();
        EXPECT_EQ(shown.back().find("example.com"), std::string::npos) << shown.back();
    }
}

TEST_F(TickerbookStreaming, NoReconnectServiceTwiceWithinThirtySeconds)
{
    TTickerbookImp& imp = Imp();
    imp.ChangeSymbols("IBM");
    QxFixedNowScope clock(2100000000);
    // Each reconnect without a client reports the stream's state once.
    SendMessage(Window(), UM_LEVEL1QUOTE, 0, 6);
    EXPECT_EQ(StatusPosts(), 1u);
    QxAdvanceFixedNow(29 * 1000000LL);
    SendMessage(Window(), UM_LEVEL1QUOTE, 0, 6);
    EXPECT_EQ(StatusPosts(), 1u);
    EXPECT_EQ(imp.RealTimeState, -1);
    QxAdvanceFixedNow(30 * 1000000LL);
    SendMessage(Window(), UM_LEVEL1QUOTE, 0, 6);
    EXPECT_EQ(StatusPosts(), 2u);
}

TEST_F(TickerbookStreaming, AQueueViewRequestReachesTheMainViewWithItsOwnText)
{
    {
        const CString symbol("IBM");
        SendMessage(Window(), UM_QUEUEVIEWREQUEST, reinterpret_cast<WPARAM>(&symbol), 0);
    } // the sender's text is gone before the main view reads its copy
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return !Posted(UM_QUEUEVIEWREQUEST).empty(); }));
    std::lock_guard lk(m_copiesLock);
    EXPECT_EQ(m_requests, std::vector<std::string>{"IBM"});
}

TEST_F(TickerbookStreaming, ReconnectTimerSteps)
{
    using Imp_ = TTickerbookImp;
    const struct {
        int started;
        LONGLONG minutes;
        int step;
    } rows[] = {{2, 0, Imp_::kReconnectDone},        {2, 70, Imp_::kReconnectDone},
                {1, 0, Imp_::kReconnectWait},        {1, 3, Imp_::kReconnectWait},
                {1, 5, Imp_::kReconnectPollAndWait}, {1, 55, Imp_::kReconnectPollAndWait},
                {1, 59, Imp_::kReconnectWait},       {1, 60, Imp_::kReconnectGiveUp},
                {1, 61, Imp_::kReconnectGiveUp},     {0, 1, Imp_::kReconnectGiveUp}};
    for (const auto& r : rows)
        EXPECT_EQ(Imp_::ReconnectTimerStep(r.started, r.minutes), r.step) << r.started << " " << r.minutes;

    // Without a client there is nothing to bring back: timer 15 logs out and reports once.
    TTickerbookImp& imp = Imp();
    imp.ChangeSymbols("IBM");
    imp.ProviderFailed = TRUE;
    imp.ReconnectStart = QxNow();
    SendMessage(Window(), WM_TIMER, kReconnectTimer, 0);
    EXPECT_FALSE(imp.ProviderFailed);
    EXPECT_EQ(imp.ReconnectStart.load(), 0);
    EXPECT_EQ(StatusPosts(), 1u);
    // Nothing more to stream than the web serves: the timer only stops.
    imp.ClearSymbolLists();
    imp.ReconnectStart = 5;
    SendMessage(Window(), WM_TIMER, kReconnectTimer, 0);
    EXPECT_EQ(imp.ReconnectStart.load(), 5);
    EXPECT_EQ(StatusPosts(), 1u);
}

TEST_F(TickerbookStreaming, TheWiredReconnectEndsWithoutAClient)
{
    TTickerbookImp& imp = Imp();
    imp.ReconnectFirstWaitMs = 1;
    ASSERT_TRUE(imp.StartReconnectThread());
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return !imp.ReconnectThreadRunning; }));
    EXPECT_EQ(imp.ReconnectStart.load(), 0);
    EXPECT_EQ(StatusPosts(), 0u);
}

TEST_F(TickerbookStreaming, StreamingStatusFollowsTheLink)
{
    TTickerbookImp& imp = Imp();
    for (int provider : {0, 1, 2})
        EXPECT_EQ(imp.GetStreamingStatus(provider), kStreamingNotLoggedIn) << provider;
    StartServer(kLoginScript);
    ASSERT_TRUE(LogIn());
    int status = -1;
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] {
        m_book->get_StreamingStatus(kIQFeedProvider, &status);
        return status == kStreamingUp;
    }));
    EXPECT_EQ(imp.GetStreamingStatus(0), kStreamingNotLoggedIn);
    imp.ProviderFailed = TRUE;
    EXPECT_EQ(imp.GetStreamingStatus(kIQFeedProvider), kStreamingFailed);
    EXPECT_EQ(m_book->get_StreamingStatus(kIQFeedProvider, nullptr), E_POINTER);
}

TEST_F(TickerbookStreaming, TheCloseWaitsForAClientThatStaysLoggedIn)
{
    TTickerbookImp& imp = Imp();
    // A client the feed calls connected but whose program never started: a logout cannot take it
    // down.
    CIQFeedData* client = new CIQFeedData;
    imp.AttachDataProvider(client);
    client->Release();
    imp.OwnsDataProvider = 1;
    client->OnSystemMessage("S,SERVER CONNECTED", kIQFeedAdmin);
    ASSERT_TRUE(imp.IsProviderConnected(kIQFeedProvider));
    imp.LogoutWaitStepMs = 1;
    imp.ClosingWaitStepMs = 1;
    ASSERT_TRUE(imp.StartPostingThread(imp.Level1Queue));
    EXPECT_EQ(SendMessage(Window(), UM_APPCLOSING, 0, 0), kStillLoggedInAnswer);
    EXPECT_TRUE(imp.Stopping);
    EXPECT_FALSE(imp.Level1Queue.Queue.IsActive());
    // Once it has gone down the close goes through.
    client->OnSystemMessage("S,SERVER DISCONNECTED", kIQFeedAdmin);
    EXPECT_EQ(SendMessage(Window(), UM_APPCLOSING, 0, 0), 0);
    // A client made elsewhere is not this object's to close.
    imp.OwnsDataProvider = 0;
    client->OnSystemMessage("S,SERVER CONNECTED", kIQFeedAdmin);
    EXPECT_EQ(SendMessage(Window(), UM_APPCLOSING, 0, 0), 0);
    EXPECT_FALSE(client->IsDisconnected());
    client->OnSystemMessage("S,SERVER DISCONNECTED", kIQFeedAdmin);
}

TEST_F(TickerbookStreaming, ChangedListsArePolledOrStreamed)
{
    TTickerbookImp& imp = Imp();
    // Not logged in: a change is polled from the web, the same list again is no change.
    EXPECT_TRUE(imp.ChangeStreamingSymbols(kIQFeedProvider, "IBM,MSFT,"));
    EXPECT_FALSE(imp.ChangeStreamingSymbols(kIQFeedProvider, "IBM,MSFT,"));
    EXPECT_EQ(StatusPosts(), 0u);

    StartServer(kLoginScript);
    ASSERT_TRUE(LogIn());
    ASSERT_TRUE(m_server.WaitConnections(CFakeIQFeedServer::kLevel1, 1));
    // Logged in: the new symbol is watched at the feed and the main view told.
    const size_t before = StatusPosts();
    EXPECT_TRUE(imp.ChangeStreamingSymbols(kIQFeedProvider, "AAPL,-MSFT"));
    EXPECT_TRUE(imp.ProviderClient->IsWatchedSymbol("AAPL"));
    EXPECT_EQ(StatusPosts(), before + 1);
    EXPECT_EQ(std::vector<std::string>(imp.StreamSymbols.begin(), imp.StreamSymbols.end()),
              (std::vector<std::string>{"IBM", "AAPL"}));
}

TEST_F(TickerbookStreaming, WindowMadeOnTheCallersThreadAndDestroyed)
{
    // An object without a program manager has no window until one is asked for.
    ITickerbook* book = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_Tickerbook, nullptr, CLSCTX_ALL, IID_ITickerbook,
                               reinterpret_cast<void**>(&book)),
              S_OK);
    void* base = nullptr;
    book->GetBaseClassPtr(&base);
    auto& imp = *static_cast<TTickerbookImp*>(base);
    EXPECT_EQ(imp.MsgWnd.GetSafeHwnd(), nullptr);
    HWND parent = m_view.GetSafeHwnd();
    EXPECT_EQ(book->InitializeStreamingWnd(&parent), S_OK);
    ASSERT_NE(imp.MsgWnd.GetSafeHwnd(), nullptr);
    EXPECT_EQ(imp.ParentWnd, parent);
    EXPECT_EQ(GetWindowThreadProcessId(imp.MsgWnd.GetSafeHwnd(), nullptr), QxCurrentThreadId());
    EXPECT_EQ(book->DestroyStreamingWnd(), S_OK);
    EXPECT_EQ(imp.MsgWnd.GetSafeHwnd(), nullptr);
    // The window's end stops the object's provider side.
    EXPECT_TRUE(imp.Stopping);
    EXPECT_EQ(book->DestroyStreamingWnd(), S_OK);
    book->Release();
}

namespace {

std::string QuoteLine(const std::string& symbol, const std::string& last)
{
    return "send Q," + symbol + ",," + last +
           ",,,,,,,,,,,,,,,,,,0,,,,,03/05/2024,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,10:30:15,,,,,,,,,,,C,,\n";
}

int ThreadCount()
{
    int n = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (const dirent* e = readdir(dir))
            n += e->d_name[0] != '.';
        closedir(dir);
    }
    return n;
}

} // namespace

TEST_F(TickerbookStreaming, ASessionStreamsThroughALostLevelOne)
{
    const std::string connected = "expect S,SET PROTOCOL,5.0\n"
                                  "send S,CURRENT PROTOCOL,5.0\n"
                                  "send S,CURRENT UPDATE FIELDNAMES,Symbol,Last\n";
    StartServer(std::string(kLoginScript) + "[level1]\n" + connected +
                "send T,20240305 09:30:00\n"
                "expect wIBM\nexpect wMSFT\nexpect wAAPL\n" +
                QuoteLine("IBM", "101.5") + QuoteLine("MSFT", "202.5") + QuoteLine("AAPL", "303.5") +
                "send N,DTN,18342,:IBM:,20240305 093015,IBM in the news\\r\n"
                // Level 1 breaks off in the middle of a line and goes silent.
                "raw Q,MSFT,999.9\n"
                "close\n"
                "[level1.2]\n" +
                connected +
                "send T,20240305 09:31:00\n"
                "expect wIBM\nexpect wMSFT\nexpect wAAPL\n" +
                QuoteLine("IBM", "101.75") + QuoteLine("MSFT", "202.75") + QuoteLine("AAPL", "303.75") +
                "[level2]\n"
                "expect S,SET PROTOCOL,5.0\n"
                "expect wIBM\n"
                "send U,IBM,NSDQ,101.5,101.75,300,200,09:30:01,2024-03-05,x,R1,7,09:30:02,A,B\\r\n"
                "[lookup]\n"
                "expect S,SET PROTOCOL,5.0\n");
    // The fake program's listeners run already, and so does the process's socket notifier (made
    // once, at the first socket, never ended); the connections' readers end with the connections.
    {
        CAsyncSocket first;
        ASSERT_TRUE(first.Create());
    }
    const int threadsBefore = ThreadCount();
    ASSERT_TRUE(LogIn());
    TTickerbookImp& imp = Imp();
    LONG ok = FALSE;
    ASSERT_EQ(m_book->StreamData(kIQFeedProvider, CComBSTR("IBM,MSFT,AAPL"), FALSE, 0, CComBSTR(""), &ok),
              S_OK);
    EXPECT_TRUE(ok);
    ASSERT_TRUE(m_server.WaitConnections(CFakeIQFeedServer::kLevel2, 1));
    ASSERT_EQ(m_book->AddLevelIISymbol(kIQFeedProvider, CComBSTR("IBM"), FALSE, &ok), S_OK);
    EXPECT_TRUE(ok);
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return Quotes().size() >= 3 && !Posted(UM_NEWSITEM).empty(); }));
    // One watch a symbol at the feed.
    ASSERT_TRUE(m_server.WaitReceived(CFakeIQFeedServer::kLevel1, "wAAPL"));
    CIQFeedData* client = imp.ProviderClient;
    std::vector<CString> watched = client->GetWatchedSymbols();
    std::sort(watched.begin(), watched.end());
    EXPECT_EQ(std::vector<std::string>(watched.begin(), watched.end()),
              (std::vector<std::string>{"AAPL", "IBM", "MSFT"}));
    // The watchdog finds level 1 silent: two pokes, then it connects again.
    ASSERT_TRUE(
        CRecordingWnd::WaitFor([&] { return m_server.Connections(CFakeIQFeedServer::kLevel1) == 1; }));
    const size_t statusBefore = StatusPosts();
    for (int tick = 0; tick < 3; ++tick)
        SendMessage(client->GetSafeHwnd(), WM_TIMER, CIQFeedData::kLevel1Timer, 0);
    ASSERT_TRUE(m_server.WaitConnections(CFakeIQFeedServer::kLevel1, 2));
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return Quotes().size() >= 6; }));
    EXPECT_TRUE(m_server.WaitScriptDone());
    EXPECT_TRUE(m_server.Errors().empty());
    // The re-watch notice watched every streaming symbol with force and told the main view.
    EXPECT_GT(StatusPosts(), statusBefore);

    std::map<std::string, std::vector<float>> lasts;
    for (const TFinancialQuote& q : Quotes())
        lasts[std::string(q.Symbol.GetString())].push_back(float{q.Last}); // a packed field: by value
    EXPECT_EQ(lasts["IBM"], (std::vector<float>{101.5f, 101.75f}));
    EXPECT_EQ(lasts["MSFT"], (std::vector<float>{202.5f, 202.75f}));
    EXPECT_EQ(lasts["AAPL"], (std::vector<float>{303.5f, 303.75f}));
    {
        std::lock_guard lk(m_copiesLock);
        ASSERT_EQ(m_news.size(), 1u);
        EXPECT_NE(m_news[0].m_Headline.Find("IBM in the news"), -1);
        ASSERT_EQ(m_depth.size(), 1u);
        EXPECT_EQ(std::string(m_depth[0].Symbol.GetString()), "IBM");
    }

    // Logged out and released, nothing the session started is left running.
    EXPECT_EQ(imp.LogoutDataProvider(kIQFeedProvider, FALSE), 1);
    m_book.reset();
    EXPECT_TRUE(CRecordingWnd::WaitFor([&] { return ThreadCount() <= threadsBefore; }));
}
