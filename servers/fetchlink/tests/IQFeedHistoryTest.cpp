/*
 * Drives the engine's IQFeed history and quote requests end to end, with a fake IQFeed program on
 * one side and the loopback portal on the other. A test fills a request, hands it to the engine
 * and then checks up to three traces: the request lines the fake program received, the CSV file in
 * the data folder and the done or failed messages in the recording window. The fixed clock decides
 * which end times count as past. Replies have to be set before the engine is called, because a
 * history request returns only once it has been answered, refused or timed out.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "foundation/market/SymbolRules.h"
#include "iqfeed/testing/LookupLoopback.h"
#include "iqfeed/tests/LineBuilder.h"
#include "platform/core/tests/TempRegistry.h"
#include "servers/fetchlink/FetchlinkImp.h"
#include "servers/fetchlink/IQFeedRequests.h"
#include "servers/fetchlink/tests/FetchlinkTestSupport.h"

namespace {

using fltest::Local;
using fltest::PortalCsv;

// What the engine asked the client for, read back from the request line the fake IQFeed program
// received: the kind by the command, the expected count, the interval and the symbol.
struct TSentAsk {
    // Stays -1 when the command is not one that ParseRequestLine knows.
    int m_nKind = -1;
    int m_nPeriod = 0;
    int m_nExpected = 0;
    // In minutes; -1 marks a tick request, and 0 is left for the daily, weekly and monthly kinds.
    int m_nInterval = 0;
    CString m_strSymbol;
};

// Fields are read by position, so "HIX,IBM,300,50" becomes symbol IBM, interval 5 and expected
// count 50. A line with too few fields makes at() throw, and a count that is no number makes stoi
// throw, so a malformed request fails the test instead of passing with defaults.
TSentAsk ParseRequestLine(const std::string& line)
{
    std::vector<std::string> f;
    // The last field has no comma after it: find gives npos, and substr then takes the rest of the
    // line. Empty fields are kept, so later positions do not shift.
    for (size_t start = 0;;) {
        const size_t comma = line.find(',', start);
        f.push_back(line.substr(start, comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    TSentAsk a;
    a.m_strSymbol = f.at(1).c_str();
    const std::string& command = f[0];
    if (command == "HDX" || command == "HWX" || command == "HMX") {
        a.m_nKind = command == "HDX" ? IQFEED_DAILY : command == "HWX" ? IQFEED_WEEKLY : IQFEED_MONTHLY;
        // The period is derived from the kind, whose values follow the period numbers: a monthly
        // request gives 2.
        a.m_nPeriod = a.m_nKind;
        a.m_nExpected = std::stoi(f.at(2));
    } else if (command == "HIX") {
        a.m_nKind = IQFEED_INTERVAL_BY_COUNT;
        // The line carries seconds while the engine's requests use minutes: 300 becomes 5.
        a.m_nInterval = std::stoi(f.at(2)) / 60;
        a.m_nExpected = std::stoi(f.at(3));
    } else if (command == "HIT") {
        a.m_nKind = IQFEED_INTERVAL_BY_DATES;
        a.m_nInterval = std::stoi(f.at(2)) / 60;
        a.m_nExpected = std::stoi(f.at(5));
    } else if (command == "HTD") {
        a.m_nKind = IQFEED_TICKS;
        a.m_nInterval = -1;
    }
    return a;
}

// The engine with a running IQFeed client attached, against the fake IQFeed program: every daily
// request is answered with daily bars, every interval request with five-minute bars and every
// tick request with ticks, unless a test answers a symbol otherwise.
class IQFeedHistory : public fltest::FetchlinkFixture {
protected:
    // The base part has to run first: the first Engine() call below builds the engine, which reads
    // the hosts set there. The lookup lists and wait limits outlive a test, so they are reset here
    // too; a time-out left over from an earlier test would lengthen the waits of this one.
    void SetUp() override
    {
        FetchlinkFixture::SetUp();
        CIQFeedLookup::ResetListsForTesting();
        CIQFeedWaitLimits::Get().Reset();
        ASSERT_TRUE(m_loopback.Start());
        ASSERT_TRUE(Engine().AttachDataProviderPtr(PROVIDER_IQFEED, m_loopback.Client()));
    }
    void TearDown() override
    {
        // Drops the engine and drains its messages before the shared IQFeed settings are put back.
        // The time scale has to return to 1000 because one test shortens it.
        FetchlinkFixture::TearDown();
        CIQFeedLookup::SetMillisecondsPerSecond(1000);
        CIQFeedWaitLimits::Get().Reset();
        CIQFeedLookup::ResetListsForTesting();
    }
    // Sets the reply for each command the parser knows. Daily, weekly and monthly requests share
    // one reply, so a test tells them apart by the request line, not by the bars. With FALSE they
    // all get an error reply.
    void AnswerAll(BOOL withData)
    {
        for (const char* command : {"HDX", "HWX", "HMX"})
            ASSERT_TRUE(m_loopback.Answer(command, withData ? "daily.reply" : "error.reply"));
        for (const char* command : {"HIX", "HIT"})
            ASSERT_TRUE(m_loopback.Answer(command, withData ? "intraday.reply" : "error.reply"));
        ASSERT_TRUE(m_loopback.Answer("HTD", withData ? "ticks.reply" : "error.reply"));
    }
    // Reads the whole record again at each call, so the list grows during a test and back() is the
    // latest request.
    std::vector<TSentAsk> Asks()
    {
        std::vector<TSentAsk> asks;
        for (const std::string& line : m_loopback.Server().LookupLines("H"))
            asks.push_back(ParseRequestLine(line));
        return asks;
    }
    // The file path is given without an extension; the tests find the result at that path plus
    // ".csv". An end of 0 means up to now. The data type is derived from the interval, 1 for
    // intraday and 0 for daily, so a test that wants intraday data without an interval has to
    // clear the interval afterwards.
    TFetchRequest Request(const std::string& symbol, LONGLONG start, LONGLONG end, int interval = 0,
                          int period = 0)
    {
        TFetchRequest r;
        r.m_pNotifyWnd = &m_window;
        r.m_strSymbol = symbol.c_str();
        const std::string path = DataFile(symbol);
        r.m_strFilePath = path.c_str();
        r.m_tStart = start;
        r.m_tEnd = end;
        r.m_nInterval = interval;
        r.m_nPeriod = period;
        r.m_nDataType = interval != 0 ? 1 : 0;
        return r;
    }
    size_t PortalRequests() const
    {
        size_t n = 0;
        for (const auto& r : m_server.Requests())
            n += r.target.rfind("/table.csv", 0) == 0;
        return n;
    }
    // Waits for the first done message, then checks that it is the only one and that no failure
    // was reported as well.
    void ExpectOneDone()
    {
        ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return !m_window.Messages(UM_FETCHDONE).empty(); }));
        EXPECT_EQ(m_window.Messages(UM_FETCHDONE).size(), 1u);
        EXPECT_TRUE(m_window.Messages(UM_FETCHFAILED).empty());
    }

    ::TempRegistry m_registry;
    // Has to be declared after m_registry, whose folder its initializer uses; members are built in
    // the order of declaration.
    CLookupLoopback m_loopback{m_registry.Folder() + "/args.txt"};
    CRecordingWnd m_window;
};

// The same instant as the fixture's fixed clock. It is computed before any SetUp runs, so it
// cannot be read from that clock, and the two have to be changed together.
const LONGLONG kNow = Local(2025, 1, 15, 20);

// No IQFeed reply is set, since a start 400 days back should be served by the portal alone.
TEST_F(IQFeedHistory, ALongDailyStockHistoryComesFromThePortalFirst)
{
    m_server.AnswerPrefix("/table.csv?s=ibm&", qxtest::Ok(PortalCsv(300, CTime(Local(2025, 1, 15)))));
    TFetchRequest r = Request("IBM", kNow - 400LL * 86400, Local(2025, 1, 15, 16));
    EXPECT_TRUE(Engine().RequestIQFeedHistory(r));
    EXPECT_TRUE(Asks().empty());
    EXPECT_GE(PortalRequests(), 1u);
    ExpectOneDone();
}

// Without a portal to ask (its host unset) a long daily stock history is asked of IQFeed, which runs.
TEST_F(IQFeedHistory, ALongDailyStockHistoryWithoutAPortalComesFromIQFeed)
{
    SetHost(HOST_PORTAL, "");
    SetHost(HOST_PORTAL_CHART, "");
    m_engine.reset(); // its links are read as it is made
    // The client was attached to the engine just dropped, so the new one needs it again.
    ASSERT_TRUE(Engine().AttachDataProviderPtr(PROVIDER_IQFEED, m_loopback.Client()));
    AnswerAll(TRUE);
    TFetchRequest r = Request("IBM", kNow - 5LL * 365 * 86400, Local(2025, 1, 15, 16));
    EXPECT_TRUE(Engine().RequestIQFeedHistory(r));
    ASSERT_EQ(Asks().size(), 1u);
    EXPECT_EQ(Asks()[0].m_nKind, IQFEED_DAILY);
    EXPECT_EQ(Asks()[0].m_strSymbol, CString("IBM"));
    EXPECT_EQ(PortalRequests(), 0u);
    ExpectOneDone();
}

// The 400 days would send a stock to the portal, so only the security type keeps this request
// away. The error reply also shows that a failed IQFeed request does not fall back to the portal.
TEST_F(IQFeedHistory, AFutureNeverGoesToThePortal)
{
    ASSERT_EQ(GetSecurityTypeFromSymbol("@ESH25"), 3);
    TFetchRequest r = Request("@ESH25", kNow - 400LL * 86400, Local(2025, 1, 15, 16));
    AnswerAll(FALSE);
    EXPECT_FALSE(Engine().RequestIQFeedHistory(r));
    ASSERT_EQ(Asks().size(), 1u);
    EXPECT_EQ(Asks()[0].m_nKind, IQFEED_DAILY);
    EXPECT_EQ(PortalRequests(), 0u);
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return !m_window.Messages(UM_FETCHFAILED).empty(); }));
}

TEST_F(IQFeedHistory, DailyKindsCarryTheirPeriodAndExpectedCount)
{
    AnswerAll(TRUE);
    TFetchRequest r = Request("@ESH25", kNow - 712LL * 86400, 0, 0, 2);
    EXPECT_TRUE(Engine().RequestIQFeedHistory(r));
    ASSERT_EQ(Asks().size(), 1u);
    const TSentAsk ask = Asks()[0];
    EXPECT_EQ(ask.m_nKind, IQFEED_MONTHLY);
    EXPECT_EQ(ask.m_nPeriod, 2);
    EXPECT_EQ(ask.m_nExpected, 24);
    EXPECT_EQ(ask.m_nInterval, 0);
    // The 45 characters of the header and its carriage return; the last column is Open Interest
    // here.
    EXPECT_EQ(fltest::ReadText(DataFile("@ESH25") + ".csv").substr(0, 46),
              "Date,Open,High,Low,Close,Volume,Open Interest\r");
    ExpectOneDone();
    EXPECT_EQ(ask.m_strSymbol, CString("@ESH25"));
}

TEST_F(IQFeedHistory, IntervalRequestsAreByDatesInThePastAndByCountUpToNow)
{
    const struct {
        LONGLONG end;
        int kind;
    } cases[] = {{Local(2025, 1, 14, 16), IQFEED_INTERVAL_BY_DATES}, {0, IQFEED_INTERVAL_BY_COUNT}};
    AnswerAll(TRUE);
    size_t asked = 0;
    for (const auto& c : cases) {
        TFetchRequest r = Request("IBM", Local(2025, 1, 14, 10), c.end, 5);
        EXPECT_TRUE(Engine().RequestIQFeedHistory(r));
        // Requests add up over the cases: one after the first, two after the second.
        ASSERT_EQ(Asks().size(), ++asked);
        EXPECT_EQ(Asks().back().m_nKind, c.kind);
        EXPECT_EQ(Asks().back().m_nInterval, 5);
        EXPECT_GT(Asks().back().m_nExpected, 1);
    }
    // The intraday file, with the two skipped bar slots filled.
    EXPECT_EQ(fltest::ReadText(DataFile("IBM") + ".csv"),
              "Date,Time,Open,High,Low,Close,Volume\r\n"
              "2025-01-14,10:15 AM,12.85,12.90,12.80,12.88,400\r\n"
              "2025-01-14,10:10 AM,12.88,12.88,12.70,12.88,0\r\n"
              "2025-01-14,10:05 AM,12.88,12.88,12.70,12.88,0\r\n"
              "2025-01-14,10:00 AM,12.70,12.85,12.60,12.80,300\r\n");
}

// Start 12:00 and end 11:00 leave nothing to fetch. That counts as success, so the window still
// gets its done message.
TEST_F(IQFeedHistory, AnIntervalStartAfterItsEndAsksNothingButStillAnswers)
{
    TFetchRequest r = Request("IBM", Local(2025, 1, 15, 12), Local(2025, 1, 15, 11), 5);
    EXPECT_TRUE(Engine().RequestIQFeedHistory(r));
    EXPECT_TRUE(Asks().empty());
    ExpectOneDone();
}

TEST_F(IQFeedHistory, IntradayWithoutAnIntervalAsksForTicks)
{
    TFetchRequest r = Request("IBM", Local(2025, 1, 15, 10), 0, 5);
    // The interval of 5 above set the data type to intraday; clearing it now leaves an intraday
    // request without an interval.
    r.m_nInterval = 0;
    AnswerAll(TRUE);
    EXPECT_TRUE(Engine().RequestIQFeedHistory(r));
    ASSERT_EQ(Asks().size(), 1u);
    EXPECT_EQ(Asks()[0].m_nKind, IQFEED_TICKS);
    EXPECT_EQ(Asks()[0].m_nInterval, -1);
}

// The comma separates fields in a request line, so "IB,M" would be read as symbol IB with every
// later field shifted by one.
TEST_F(IQFeedHistory, ASymbolThatWouldSplitTheLineIsNotSent)
{
    TFetchRequest r = Request("IB,M", Local(2025, 1, 14, 10), Local(2025, 1, 14, 16), 5);
    EXPECT_FALSE(Engine().RequestIQFeedHistory(r));
    EXPECT_TRUE(Asks().empty());
}

TEST_F(IQFeedHistory, AWaitThatRunsOutFailsTheRequest)
{
    CIQFeedLookup::SetMillisecondsPerSecond(2); // the 15 s limit becomes 30 ms
    TFetchRequest r = Request("@ESH25", kNow - 30LL * 86400, Local(2025, 1, 15, 16));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Engine().RequestIQFeedHistory(r)); // the program never answers
    // Unscaled, the wait would take 15 s, so staying under 5 s shows that the shortened scale was
    // used.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(Asks().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(DataFile("@ESH25") + ".csv"));
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return !m_window.Messages(UM_FETCHFAILED).empty(); }));
    // The time-out counts: the next history wait may last longer.
    EXPECT_EQ(CIQFeedWaitLimits::Get().Limit(CIQFeedWaitLimits::kHistory, 0, 1), kIQFeedMaxWaitSeconds);
}

// GetQuote blocks until the quote arrives, so it runs on a second thread while this one plays the
// server. The quote is declared before the future: if an assertion returns early, the future's
// destructor still waits for the thread while the quote exists.
TEST_F(IQFeedHistory, AQuoteWatchesTheSymbolFillsTheQuoteAndUnwatches)
{
    TFinancialQuote quote;
    quote.Symbol = CString("IBM");
    auto asked =
        std::async(std::launch::async, [&] { return Engine().GetQuote(PROVIDER_IQFEED, nullptr, &quote); });
    CFakeIQFeedServer& server = m_loopback.Server();
    // The reply may go out only after the watch has arrived, as the engine is not waiting for it
    // earlier.
    ASSERT_TRUE(server.WaitReceived(CFakeIQFeedServer::kLevel1, "wIBM"));
    LineBuilder q("Q", 71);
    q.Set(1, "IBM").Set(3, "123.25").Set(26, "01/15/2025").Set(57, "15:59:00").Set(68, "C");
    LineBuilder f("F", 56);
    f.Set(1, "IBM").Set(3, "21.5");
    ASSERT_TRUE(server.Send(CFakeIQFeedServer::kLevel1, q.Text() + "\r\n" + f.Text() + "\r\n"));
    EXPECT_TRUE(asked.get());
    EXPECT_FLOAT_EQ(quote.Last, 123.25f);
    EXPECT_TRUE(server.WaitReceived(CFakeIQFeedServer::kLevel1, "rIBM"));
    // A finished quote must not stay counted as pending, since pending requests lengthen later
    // waits.
    EXPECT_EQ(m_loopback.Client()->GetLookup().GetInProgress(), 0);
}

} // namespace
