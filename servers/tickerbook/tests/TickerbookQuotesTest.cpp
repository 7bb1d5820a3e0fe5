// Polled quotes: the portal's quote pages read line by line and fetched in requests of fifty per
// market, when the next poll falls, the quote records several threads take at once, and IQFeed
// snapshots against the fake program.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>

#include "foundation/data/DataTable.h"
#include "foundation/net/ServiceHosts.h"
#include "foundation/system/RegistryAccess.h"
#include "foundation/time/MarketCalendar.h"
#include "foundation/time/MarketTimeFrame.h"
#include "iqfeed/IQFeedData.h"
#include "iqfeed/testing/FakeIQFeedServer.h"
#include "platform/core/Clock.h"
#include "platform/core/DesktopEntry.h"
#include "platform/net/tests/LoopbackHttpServer.h"
#include "servers/ingestor/CsvPriceFile.h"

#include "servers/tickerbook/tests/TickerbookTestSupport.h"

using namespace tbtest;

namespace {

class TickerbookQuotes : public TickerbookStreamFixture {
protected:
    static std::unique_ptr<CDataTable> Page(const std::string& text)
    {
        auto table = std::make_unique<CDataTable>();
        table->LoadText(text.c_str(), static_cast<int>(text.size()), FALSE);
        return table;
    }
    static CTime TimeOf(const TFinancialQuote& q)
    {
        CTimeEx t;
        std::memcpy(static_cast<void*>(&t), &q.QuoteTime, sizeof t);
        return t.GetTime();
    }
};

// A quote page's answer for the symbols a request names.
std::string SymbolsOf(const std::string& target)
{
    const size_t from = target.find("s=") + 2;
    return target.substr(from, target.find('&', from) - from);
}

size_t CountSymbols(const std::string& list)
{
    return static_cast<size_t>(std::count(list.begin(), list.end(), ',')) + 1;
}

} // namespace

TEST_F(TickerbookQuotes, PageLinesBecomeQuotes)
{
    TTickerbookImp& imp = Imp();
    const CTimeEx now(CTime(2024, 3, 6, 12, 0, 0));
    QxFixedNowScope clock(now.GetTime().GetTime());
    CMarketTimeFrame frame{now};
    const CTime latestBar = GetLatestBarTime(&frame);
    const auto table = Page("\"IBM\",101.5,\"3/5/2024\",\"4:00pm\",1.25,100.0,102.0,99.0,123456\n"
                            "\"MSFT\",50.25,\"10:15am\",\"3/4/2024\",-0.5,50.0,51.0,49.5,777\n"
                            "\"XOM\",0,\"3/5/2024\",\"4:00pm\",1,1,1,1,1\n"
                            "\"ZZZ\",N/A,\"3/5/2024\",\"4:00pm\",1,1,1,1,1\n"
                            "\"LOW\",20.0,\"3/5/2024\",\"4:00pm\",0.1,20.0,19.0,21.0,5\n"
                            "\"NODATE\",30.5,\"11:00am\",0.2,30.0,31.0,29.0,44\n"
                            "\"NADATE\",40.5,\"N/A\",\"10:30am\",0.3,40.0,41.0,39.0,55\n");
    // Pair pages carry the portal's own times; the market-time offset is not added.
    EXPECT_EQ(imp.ParseWebQuotes(*table, TRUE, 0), 5);
    const std::vector<TFinancialQuote> quotes = Quotes();
    ASSERT_EQ(quotes.size(), 5u);
    const struct {
        const char* symbol;
        float last, change, open, high, low;
        int volume;
        CTime time;
    } expected[] = {
        {"IBM", 101.5f, 1.25f, 100.0f, 102.0f, 99.0f, 123456, CTime(2024, 3, 5, 16, 0, 0)},
        {"MSFT", 50.25f, -0.5f, 50.0f, 51.0f, 49.5f, 777, CTime(2024, 3, 4, 10, 15, 0)},
        {"LOW", 20.0f, 0.1f, 20.0f, 21.0f, 19.0f, 5, CTime(2024, 3, 5, 16, 0, 0)},
        {"NODATE", 30.5f, 0.2f, 30.0f, 31.0f, 29.0f, 44,
         CTime(ReadDateTimeText("11:00am", latestBar.GetTime(), TRUE))},
        {"NADATE", 40.5f, 0.3f, 40.0f, 41.0f, 39.0f, 55,
         CTime(ReadDateTimeText("10:30am", latestBar.GetTime(), TRUE))},
    };
    for (size_t i = 0; i < quotes.size(); ++i) {
        const TFinancialQuote& q = quotes[i];
        const auto& e = expected[i];
        EXPECT_EQ(SymbolOf(q), e.symbol);
        EXPECT_EQ(float{q.Last}, e.last) << e.symbol;
        EXPECT_EQ(float{q.NetChange}, e.change) << e.symbol;
        EXPECT_EQ(float{q.Open}, e.open) << e.symbol;
        EXPECT_EQ(float{q.High}, e.high) << e.symbol;
        EXPECT_EQ(float{q.Low}, e.low) << e.symbol;
        EXPECT_EQ(int{q.Volume}, e.volume) << e.symbol;
        EXPECT_EQ(TimeOf(q).GetTime(), e.time.GetTime()) << e.symbol;
        EXPECT_TRUE(m_lentWhileHandled[i]) << e.symbol;
    }
    // Undated lines take the latest bar's date.
    EXPECT_EQ(TimeOf(quotes[4]).GetDay(), latestBar.GetDay());
    // Every record came back once the main view was done with it.
    EXPECT_EQ(imp.QuoteStore->LentCount(), 0);
}

TEST_F(TickerbookQuotes, OneMarketIsFetchedInRequestsOfFifty)
{
    qxtest::LoopbackHttpServer portal;
    // Each request is answered with one line per symbol it names, every symbol quoted at 10.
    portal.AnswerPrefix("/d/quotes.csv", qxtest::Ok("unused"));
    CRegKeyExt(HKEY_CURRENT_USER).WriteString(QX_SERVICE_HOSTS_KEY, "Portal", portal.Origin().c_str(), TRUE);
    TTickerbookImp& imp = Imp();
    imp.WebLinks.SetDefaultUrls();
    CString list;
    for (int i = 0; i < 120; ++i) {
        CString symbol;
        symbol.Format("%c%c%c", 'A' + i / 26 / 26 % 26, 'A' + i / 26 % 26, 'A' + i % 26);
        list += symbol + ",";
    }
    ASSERT_TRUE(imp.ChangeSymbols(list));
    imp.MsgWnd.KillTimer(kWebQuoteTimer); // the early poll is made here
    imp.PollWebQuotes();
    ASSERT_TRUE(
        CRecordingWnd::WaitFor([&] { return portal.RequestCount() >= 3 && imp.RunningWebWorkers() == 0; }));
    std::vector<size_t> sizes;
    for (const qxtest::LoggedRequest& r : portal.Requests())
        sizes.push_back(CountSymbols(SymbolsOf(r.target)));
    EXPECT_EQ(sizes, (std::vector<size_t>{50, 50, 20}));
    // "unused" is one line for fifty symbols, not a number: no quote.
    EXPECT_TRUE(Quotes().empty());
}

TEST_F(TickerbookQuotes, APageWithMoreLinesThanSymbolsIsNotRead)
{
    qxtest::LoopbackHttpServer portal;
    portal.AnswerPrefix("/d/quotes.csv", qxtest::Ok("\"AA\",1.5,\"3/5/2024\",\"4:00pm\",0,1,2,1,1\n"
                                                    "\"BB\",2.5,\"3/5/2024\",\"4:00pm\",0,2,3,2,1\n"
                                                    "\"CC\",3.5,\"3/5/2024\",\"4:00pm\",0,3,4,3,1\n"));
    CRegKeyExt(HKEY_CURRENT_USER).WriteString(QX_SERVICE_HOSTS_KEY, "Portal", portal.Origin().c_str(), TRUE);
    TTickerbookImp& imp = Imp();
    imp.WebLinks.SetDefaultUrls();
    ASSERT_TRUE(imp.ChangeSymbols("AA,BB"));
    imp.MsgWnd.KillTimer(kWebQuoteTimer);
    imp.PollWebQuotes();
    ASSERT_TRUE(
        CRecordingWnd::WaitFor([&] { return portal.RequestCount() >= 1 && imp.RunningWebWorkers() == 0; }));
    EXPECT_TRUE(Quotes().empty());
    // Three symbols: the same page is read.
    ASSERT_TRUE(imp.ChangeSymbols("CC"));
    imp.MsgWnd.KillTimer(kWebQuoteTimer);
    imp.PollWebQuotes();
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return Quotes().size() == 3; }));
    EXPECT_EQ(SymbolOf(Quotes()[2]), "CC");
    // Nothing is fetched while streaming data is not allowed, or without a program manager.
    const size_t requests = portal.RequestCount();
    imp.AllowStreamingData = 0;
    imp.PollWebQuotes();
    imp.AllowStreamingData = 1;
    imp.AttachProgramManager(nullptr);
    imp.PollWebQuotes();
    imp.JoinWebWorkers();
    EXPECT_EQ(portal.RequestCount(), requests);
}

TEST_F(TickerbookQuotes, NextPollTimes)
{
    // Foreign symbols: whole five minutes after the interval, at least a minute on.
    const struct {
        CTime now;
        LONGLONG interval, delay;
    } foreign[] = {{CTime(2024, 3, 6, 10, 0, 0), 300, 300},
                   {CTime(2024, 3, 6, 10, 3, 20), 300, 460},
                   {CTime(2024, 3, 6, 10, 0, 30), 0, 60},
                   {CTime(2024, 3, 6, 10, 4, 59), 60, 61},
                   {CTime(2024, 3, 6, 23, 58, 0), 300, 420}};
    for (const auto& c : foreign)
        EXPECT_EQ(TTickerbookImp::FiveMinuteDelay(c.now, c.interval), c.delay) << c.now.GetTime();

    // Domestic symbols: the next bar of the session (its open in local time), at least five
    // seconds on.
    TTickerbookImp& imp = Imp();
    imp.StockSymbol = "IBM";
    const CTimeSpan offset = GetMarketTimeOffset();
    const CTime open = GetMarketOpenOnDate(nullptr, CTime(2024, 3, 6, 12, 0, 0), &offset);
    const CTime close = GetMarketCloseOnDate(nullptr, CTime(2024, 3, 6, 12, 0, 0), &offset);
    const struct {
        CTime now;
        LONGLONG interval, delay;
    } session[] = {{open + CTimeSpan(0, 0, 32, 30), 300, 150},
                   {open + CTimeSpan(0, 0, 34, 58), 300, 5},
                   {open + CTimeSpan(0, 0, 32, 30), 900, 750},
                   // Just after the close: the close's grid from now.
                   {close + CTimeSpan(0, 0, 0, 2), 300, 298}};
    for (const auto& c : session)
        EXPECT_EQ(imp.BarAlignedDelay(c.now, c.interval), c.delay) << c.now.GetTime() << " " << c.interval;
}

TEST_F(TickerbookQuotes, NoTwoThreadsTakeOneQuoteRecord)
{
    TTickerbookImp& imp = Imp();
    constexpr int kThreads = 4, kEach = 60; // together fewer than the ring's records
    std::vector<std::vector<TFinancialQuote*>> taken(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                taken[static_cast<size_t>(t)].push_back(imp.NextQuoteRecord());
        });
    for (std::thread& t : threads)
        t.join();
    std::set<TFinancialQuote*> distinct;
    for (const auto& list : taken)
        distinct.insert(list.begin(), list.end());
    EXPECT_EQ(distinct.size(), static_cast<size_t>(kThreads * kEach));

    // A record the main view still holds is passed over.
    TFinancialQuote* lent = imp.NextQuoteRecord();
    ASSERT_NE(lent, nullptr);
    imp.QuoteStore->Lend(static_cast<int>(lent - &imp.QuotePool[0]));
    for (int i = 0; i < 2 * kQuoteRingSize; ++i)
        ASSERT_NE(imp.NextQuoteRecord(), lent);
}

TEST_F(TickerbookQuotes, SnapshotsFillOneQuotePerStreamingSymbol)
{
    CFakeIQFeedServer server;
    ASSERT_TRUE(server.Start());
    server.WritePorts();
    ASSERT_TRUE(server.LoadScript(
        "[admin]\n"
        "send S,STATS,127.0.0.1,60020,500,3,1,0,0,0,Mar 05 9:29AM,Mar 05 "
        "9:30AM,Connected,6.2.0.25,123456,1.1,2.2,"
        "0.5,0.1,0.0,0.0\n"
        "[level1]\n"
        "expect S,SET PROTOCOL,5.0\n"
        "send S,CURRENT PROTOCOL,5.0\n"
        "send S,CURRENT UPDATE FIELDNAMES,Symbol,Last\n"
        "expect wIBM\n"
        "send "
        "Q,IBM,,1.5,,,,,,,,,,,,,,,,,,0,,,,,03/05/2024,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,10:30:15,,,,,,,,,,,C,,\n"
        "send F,IBM,,21.5,4000,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,\\r\n"
        "expect wMSFT\n"
        "send "
        "Q,MSFT,,2.5,,,,,,,,,,,,,,,,,,0,,,,,03/05/2024,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,10:30:15,,,,,,,,,,,C,,\n"
        "send F,MSFT,,21.5,4000,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,\\r\n"));
    UseIQConnectStandin(m_dataDir.File("args.txt"));
    TTickerbookImp& imp = Imp();
    ASSERT_TRUE(LogIn());
    ASSERT_TRUE(server.WaitConnections(CFakeIQFeedServer::kLevel1, 1));
    // Only the snapshots reach the main view: the feed's own notices go nowhere.
    imp.ProviderClient->SetNotifyWindow(nullptr);
    {
        CSingleLock lock(&imp.ProviderLock, TRUE);
        imp.StreamSymbols = {CString("IBM"), CString("MSFT")};
    }
    ASSERT_TRUE(imp.StartPostingThread(imp.Level1Queue));
    ASSERT_TRUE(imp.StartSnapshotThread());
    // One snapshot request a symbol; both quotes reach the main view through the level 1 queue.
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return Quotes().size() == 2 && !imp.SnapshotRunning; }));
    EXPECT_TRUE(server.WaitScriptDone());
    for (const char* line : {"wIBM", "wMSFT", "rIBM", "rMSFT"})
        EXPECT_TRUE(server.WaitReceived(CFakeIQFeedServer::kLevel1, line)) << line;
    EXPECT_TRUE(server.Errors().empty());
    const std::vector<TFinancialQuote> quotes = Quotes();
    EXPECT_EQ(SymbolOf(quotes[0]), "IBM");
    EXPECT_EQ(float{quotes[0].Last}, 1.5f);
    EXPECT_EQ(SymbolOf(quotes[1]), "MSFT");
    EXPECT_EQ(float{quotes[1].Last}, 2.5f);
    // They reached the main view through the queue's own records.
    EXPECT_TRUE(m_lentWhileHandled[0]);
    EXPECT_TRUE(m_lentWhileHandled[1]);
}
