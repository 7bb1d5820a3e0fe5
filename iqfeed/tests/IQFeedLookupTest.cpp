// The lookup connection's requests: the request lines, the reference lists, the routing of replies
// to their requests, snapshot quotes, the slot table and the waits.
#include "iqfeed/IQFeedLookup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <deque>
#include <filesystem>
#include <future>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "foundation/time/MarketCalendar.h"
#include "foundation/time/tests/LocalZone.h"
#include "iqfeed/IQFeedSocket.h"
#include "iqfeed/testing/LookupLoopback.h"
#include "iqfeed/tests/ClientFixture.h"
#include "iqfeed/tests/LineBuilder.h"
#include "iqfeed/tests/Pump.h"
#include "platform/core/tests/ProcessTestSupport.h"

namespace {

using qxtest::ReadFile;
using qxtest::TempDir;

// ---- request lines ----------------------------------------------------------------------------

CTime Local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return CTime(y, mo, d, h, mi, s, -1);
}

TEST(LookupLines, EveryKindWithItsIdentifierAndFilters)
{
    LocalZoneScope zone("America/New_York");
    CIQFeedWorkRequest r;
    r.Prepare(4000000000u);
    r.m_strSymbol = "IBM";
    r.m_nInterval = 5;
    r.m_nMaxDataPoints = 250;
    r.m_tBegin = Local(2025, 1, 14, 9, 30).GetTime();
    r.m_tEnd = Local(2025, 1, 14, 16).GetTime();
    const CTime now = Local(2025, 1, 15, 20);
    const struct {
        int kind;
        const char* line;
    } cases[] = {
        {0, "HDX,IBM,250,0,4000000000,100\n"},
        {1, "HWX,IBM,250,0,4000000000,100\n"},
        {2, "HMX,IBM,250,0,4000000000,100\n"},
        {3, "HIX,IBM,300,250,0,4000000000,100\n"},
        {4, "HIT,IBM,300,20250114 093000,20250114 160000,250,000000,235959,0,4000000000,100\n"},
        {5, "HTX,IBM,250,0,4000000000,100\n"},
        {6, "HTD,IBM,1,10000,000000,235959,0,4000000000,100\n"},
        {7, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CIQFeedLookup::BuildRequestLine(c.kind, r, now), c.line) << c.kind;
    // Nothing below two data points, and no symbol that would split the line.
    EXPECT_EQ(CIQFeedLookup::FormatRequestLine(0, r, 1, now), "");
    EXPECT_EQ(CIQFeedLookup::FormatRequestLine(0, r, 0, now), "");
    EXPECT_EQ(CIQFeedLookup::FormatRequestLine(0, r, 2, now), "HDX,IBM,2,0,4000000000,100\n");
    r.m_strSymbol = "IB,M";
    EXPECT_EQ(CIQFeedLookup::BuildRequestLine(0, r, now), "");
}

TEST(LookupLines, MaximumDataPointsWhenTheRequestGivesNone)
{
    LocalZoneScope zone("America/New_York");
    const CTime now = Local(2025, 1, 15, 20);
    const struct {
        const char* name;
        int kind, interval, own;
        CTime begin, end;
        int points;
    } cases[] = {
        {"monthly over 356 days", 2, 0, 0, Local(2024, 1, 1), Local(2024, 1, 1) + CTimeSpan(356, 0, 0, 0),
         12},
        {"weekly over 10 weeks", 1, 0, 0, Local(2024, 11, 1), Local(2024, 11, 1) + CTimeSpan(70, 0, 0, 0),
         10},
        {"daily over one week", 0, 0, 0, Local(2025, 1, 6), Local(2025, 1, 10), 5},
        {"intraday", 3, 5, 0, Local(2025, 1, 14), CTime(0), 300},
        {"ticks", 5, -1, 0, Local(2025, 1, 14), CTime(0), 2},
        {"a given maximum of 1", 0, 0, 1, Local(2025, 1, 6), Local(2025, 1, 10), 2},
        {"a given maximum", 0, 0, 77, Local(2025, 1, 6), Local(2025, 1, 10), 77},
        // Figures beyond the int range end at its top, never wrap to a negative count.
        {"weekly from far back", 1, 0, 0, CTime(-(1LL << 56)), Local(2024, 1, 1), INT_MAX},
        {"monthly from far back", 2, 0, 0, CTime(-(1LL << 56)), Local(2024, 1, 1), INT_MAX},
    };
    for (const auto& c : cases) {
        CIQFeedWorkRequest r;
        r.Prepare(1);
        r.m_strSymbol = "IBM";
        r.m_nInterval = c.interval;
        r.m_nMaxDataPoints = c.own;
        r.m_tBegin = c.begin.GetTime();
        r.m_tEnd = c.end.GetTime();
        const std::string line = CIQFeedLookup::BuildRequestLine(c.kind, r, now);
        const std::string expected = c.kind == 3 ? "HIX,IBM,300," + std::to_string(c.points) + ","
                                                 : std::string(c.kind == 5   ? "HTX"
                                                               : c.kind == 2 ? "HMX"
                                                               : c.kind == 1 ? "HWX"
                                                                             : "HDX") +
                                                       ",IBM," + std::to_string(c.points) + ",";
        EXPECT_EQ(line.substr(0, expected.size()), expected) << c.name;
    }
}

TEST(LookupLines, TickDaysAreTakenModulo65536)
{
    CIQFeedWorkRequest r;
    r.Prepare(5);
    r.m_strSymbol = "IBM";
    const CTime now(2000000000);
    r.m_tBegin = now.GetTime() - 70000LL * 86400;
    EXPECT_EQ(CIQFeedLookup::BuildRequestLine(6, r, now), "HTD,IBM,4464,10000,000000,235959,0,5,100\n");
}

// ---- the client's lookup ---------------------------------------------------------------------------

class Lookup : public ClientFixture {
protected:
    void SetUp() override
    {
        ClientFixture::SetUp();
        m_offset = GetMarketTimeOffset();
        SetMarketTimeOffset(0);
        CIQFeedLookup::ResetListsForTesting();
        CIQFeedWaitLimits::Get().Reset();
        m_client->Lookup().m_connectFlag = 1;
        L().OnConnected();
    }
    void TearDown() override
    {
        for (auto& f : m_pending)
            if (f.valid())
                PumpUntil([&] { return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
        CIQFeedLookup::SetMillisecondsPerSecond(1000);
        CIQFeedWaitLimits::Get().Reset();
        CIQFeedLookup::ResetListsForTesting();
        SetMarketTimeOffset(static_cast<int>(m_offset.GetTotalSeconds()));
        ClientFixture::TearDown();
    }

    CIQFeedLookup& L() { return m_client->GetLookup(); }
    void LoadLists()
    {
        L().OnLookupLine("S,CURRENT PROTOCOL,5.0\r");
        for (int i = 0; i < CIQFeedLookup::kLists; ++i)
            L().OnLookupLine("!ENDMSG!,\r");
        ASSERT_TRUE(L().AreListsLoaded());
    }
    std::vector<std::string> HistoryLines()
    {
        std::vector<std::string> out;
        for (const std::string& s : Sent(kIQFeedLookup))
            if (!s.empty() && s[0] == 'H') out.push_back(s);
        return out;
    }
    // The identifiers of the history requests sent so far, once there are n.
    std::vector<std::string> WaitIds(size_t n)
    {
        EXPECT_TRUE(PumpUntil([&] { return HistoryLines().size() >= n; }));
        std::vector<std::string> ids;
        for (std::string line : HistoryLines()) {
            line.pop_back();
            const size_t last = line.rfind(',');
            const size_t before = line.rfind(',', last - 1);
            ids.push_back(line.substr(before + 1, last - before - 1));
        }
        return ids;
    }
    TIQFeedHistoryAsk Daily(const std::string& file, const char* symbol = "IBM")
    {
        TIQFeedHistoryAsk ask;
        ask.Kind = kIQFeedDaily;
        ask.Path = (m_dir / file).c_str();
        ask.Symbol = symbol;
        ask.Begin = Local(2025, 1, 6).GetTime();
        ask.End = Local(2025, 1, 10).GetTime();
        ask.MaxDataPoints = 5;
        return ask;
    }
    std::future<BOOL>& Place(const TIQFeedHistoryAsk& ask)
    {
        m_pending.push_back(
            std::async(std::launch::async, [this, ask] { return m_client->RequestHistory(ask); }));
        return m_pending.back();
    }
    // The request's result, serving the client's window meanwhile.
    BOOL Result(std::future<BOOL>& f)
    {
        EXPECT_TRUE(
            PumpUntil([&] { return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        return f.get();
    }
    static bool IsReady(std::future<BOOL>& f)
    {
        return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }
    void Reply(const std::string& id, const std::string& day, const char* close)
    {
        L().OnLookupLine(id + "," + day + " 00:00:00,13.00,12.50,12.60," + close + ",1000,0,\r");
    }
    std::string File(const std::string& name) const { return m_dir / name; }

    LocalZoneScope m_zone{"America/New_York"};
    TempDir m_dir;
    CTimeSpan m_offset;
    std::deque<std::future<BOOL>> m_pending; // references stay valid as it grows
};

TEST_F(Lookup, ListsLoadOnceInOrderAfterAStrayLine)
{
    L().OnLookupLine("ZZZZZZZZZZZZ stray\r"); // before the protocol reply: the loading begins
    L().OnLookupLine("S,CURRENT PROTOCOL,5.0\r");
    EXPECT_EQ(Sent(kIQFeedLookup), std::vector<std::string>{"SLM\n"});
    L().OnLookupLine("139,LAST,The last market,\r");
    L().OnLookupLine("140,OUT,Beyond the list,\r");
    L().OnLookupLine("-1,NEG,Negative,\r");
    L().OnLookupLine("!ENDMSG!,\r");
    L().OnLookupLine("1,X,Some security type,\r");
    L().OnLookupLine("E,!SYNTAX_ERROR!,\r"); // a list the feed does not know ends too
    L().OnLookupLine("!ENDMSG!,\r");
    EXPECT_FALSE(L().AreListsLoaded());
    L().OnLookupLine("!ENDMSG!,\r");
    EXPECT_TRUE(L().AreListsLoaded());
    EXPECT_EQ(Sent(kIQFeedLookup), (std::vector<std::string>{"SLM\n", "SST\n", "STC\n", "SMC\n"}));
    EXPECT_EQ(CIQFeedLookup::GetListEntry(0, 139).Code, CString("LAST"));
    EXPECT_EQ(CIQFeedLookup::GetListEntry(0, 139).Description, CString("The last market"));
    EXPECT_TRUE(CIQFeedLookup::GetListEntry(0, 140).Code.IsEmpty());
    EXPECT_EQ(CIQFeedLookup::GetListEntry(1, 1).Code, CString("X"));
    // A later protocol reply starts nothing again.
    L().OnLookupLine("S,CURRENT PROTOCOL,5.0\r");
    EXPECT_EQ(Sent(kIQFeedLookup).size(), 4u);
}

TEST_F(Lookup, HistoryIsRefusedUntilTheListsAreLoaded)
{
    EXPECT_FALSE(m_client->RequestHistory(Daily("IBM.csv")));
    EXPECT_TRUE(HistoryLines().empty());
    LoadLists();
    auto& f = Place(Daily("IBM.csv"));
    const auto ids = WaitIds(1);
    Reply(ids[0], "2025-01-10", "12.80");
    L().OnLookupLine(ids[0] + ",!ENDMSG!,\r");
    EXPECT_TRUE(Result(f));
    EXPECT_EQ(ReadFile(File("IBM.csv")), "Date,Open,High,Low,Close,Volume,Adj. Close*\r\n"
                                         "2025-01-10,12.60,13.00,12.50,12.80,1000,12.80\r\n");
}

TEST_F(Lookup, InterleavedRepliesReachOnlyTheirOwnFiles)
{
    LoadLists();
    auto& a = Place(Daily("A.csv", "AAA"));
    auto& b = Place(Daily("B.csv", "BBB"));
    auto& c = Place(Daily("C.csv", "CCC"));
    const auto ids = WaitIds(3);
    // Which id went with which symbol: the lines name both.
    std::map<std::string, std::string> idOf;
    for (size_t i = 0; i < 3; ++i)
        idOf[HistoryLines()[i].substr(4, 3)] = ids[i];
    Reply(idOf["CCC"], "2025-01-10", "3.00");
    Reply(idOf["AAA"], "2025-01-10", "1.00");
    Reply("12345", "2025-01-10", "9.99"); // no such request
    Reply(idOf["BBB"], "2025-01-10", "2.00");
    Reply(idOf["AAA"], "2025-01-09", "1.50");
    for (const char* s : {"BBB", "AAA", "CCC"})
        L().OnLookupLine(idOf[s] + ",!ENDMSG!,\r");
    EXPECT_TRUE(Result(a));
    EXPECT_TRUE(Result(b));
    EXPECT_TRUE(Result(c));
    const std::string header = "Date,Open,High,Low,Close,Volume,Adj. Close*\r\n";
    EXPECT_EQ(ReadFile(File("A.csv")), header + "2025-01-10,12.60,13.00,12.50,1.00,1000,1.00\r\n" +
                                           "2025-01-09,12.60,13.00,12.50,1.50,1000,1.50\r\n");
    EXPECT_EQ(ReadFile(File("B.csv")), header + "2025-01-10,12.60,13.00,12.50,2.00,1000,2.00\r\n");
    EXPECT_EQ(ReadFile(File("C.csv")), header + "2025-01-10,12.60,13.00,12.50,3.00,1000,3.00\r\n");
}

TEST_F(Lookup, ALateReplyAfterTheTimeOutChangesNothing)
{
    LoadLists();
    CIQFeedLookup::SetMillisecondsPerSecond(2); // a 15 s limit becomes 30 ms
    auto& f = Place(Daily("late.csv"));
    const auto ids = WaitIds(1);
    EXPECT_FALSE(Result(f));
    Reply(ids[0], "2025-01-10", "12.80");
    L().OnLookupLine(ids[0] + ",!ENDMSG!,\r");
    EXPECT_FALSE(std::filesystem::exists(File("late.csv")));
    EXPECT_EQ(L().GetInProgress(), 0);
}

TEST_F(Lookup, ADroppedConnectionFailsEveryRequestAtOnce)
{
    LoadLists();
    auto& a = Place(Daily("A.csv", "AAA"));
    auto& b = Place(Daily("B.csv", "BBB"));
    const auto ids = WaitIds(2);
    Reply(ids[0], "2025-01-10", "1.00");
    m_client->OnSocketLost(m_client->Lookup());
    EXPECT_FALSE(Result(a));
    EXPECT_FALSE(Result(b));
    EXPECT_FALSE(std::filesystem::exists(File("A.csv")));
    // Lookup stays unavailable until the connection is made again.
    EXPECT_FALSE(m_client->RequestHistory(Daily("C.csv", "CCC")));
    L().OnConnected();
    auto& c = Place(Daily("C.csv", "CCC"));
    EXPECT_EQ(WaitIds(3).size(), 3u);
    m_client->OnSocketLost(m_client->Lookup());
    EXPECT_FALSE(Result(c));
}

TEST_F(Lookup, AnEqualRequestIsRefusedAtOnceAndAFailedSendEndsTheRequest)
{
    LoadLists();
    auto& first = Place(Daily("IBM.csv"));
    const auto ids = WaitIds(1);
    EXPECT_FALSE(m_client->RequestHistory(Daily("IBM.csv")));
    EXPECT_EQ(HistoryLines().size(), 1u);
    L().OnLookupLine("!SYNTAX_ERROR!"); // names no request: nothing happens
    PumpUntilIdle();
    EXPECT_FALSE(IsReady(first));
    L().OnLookupError(CString(ids[0].c_str()) + ",!SYNTAX_ERROR!");
    EXPECT_FALSE(Result(first));

    m_sendResult[kIQFeedLookup] = FALSE;
    auto& failed = Place(Daily("IBM.csv"));
    EXPECT_FALSE(Result(failed));
}

TEST_F(Lookup, AFullTableIsScannedAgainUntilASlotFrees)
{
    LoadLists();
    CIQFeedLookup::SetMillisecondsPerSecond(100);                    // rescans every second
    CIQFeedWaitLimits::Get().Record(CIQFeedWaitLimits::kHistory, 1); // and waits of 90 s (9 s)
    for (int i = 0; i < CIQFeedLookup::kSlots; ++i)
        Place(Daily("F" + std::to_string(i) + ".csv", "FULL"));
    const auto ids = WaitIds(CIQFeedLookup::kSlots);
    auto& extra = Place(Daily("extra.csv", "XTRA"));
    // Two rescans pass without a slot.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2200);
    while (std::chrono::steady_clock::now() < until)
        PumpUntilIdle();
    EXPECT_EQ(HistoryLines().size(), static_cast<size_t>(CIQFeedLookup::kSlots));
    // A snapshot waits for a slot too, until level 1 drops.
    m_client->Level1().m_connectFlag = 1;
    TFinancialQuote quote;
    quote.Symbol = CString("IBM");
    auto snapshot = std::async(std::launch::async, [&] { return m_client->RequestQuote(&quote); });
    EXPECT_NE(snapshot.wait_for(std::chrono::milliseconds(1200)), std::future_status::ready);
    m_client->Level1().m_connectFlag = 0;
    EXPECT_FALSE(snapshot.get());
    EXPECT_TRUE(Sent(kIQFeedLevel1).empty());
    // One request ends: the waiting one takes its slot.
    L().OnLookupLine(ids[17] + ",!ENDMSG!,\r");
    const auto more = WaitIds(CIQFeedLookup::kSlots + 1);
    EXPECT_EQ(HistoryLines().back().substr(0, 8), "HDX,XTRA");
    Reply(more.back(), "2025-01-10", "12.80");
    L().OnLookupLine(more.back() + ",!ENDMSG!,\r");
    EXPECT_TRUE(Result(extra));
    m_client->OnSocketLost(m_client->Lookup());
}

TEST_F(Lookup, AfterATimeOutEachWaiterReadsItsOwnResult)
{
    LoadLists();
    CIQFeedLookup::SetMillisecondsPerSecond(20); // 300 ms limits
    auto& slow = Place(Daily("slow.csv", "SLOW"));
    auto& fast = Place(Daily("fast.csv", "FAST"));
    const auto ids = WaitIds(2);
    const std::string fastId = HistoryLines()[0].substr(4, 4) == "FAST" ? ids[0] : ids[1];
    Reply(fastId, "2025-01-10", "12.80");
    L().OnLookupLine(fastId + ",!ENDMSG!,\r");
    EXPECT_TRUE(Result(fast));
    EXPECT_FALSE(Result(slow));
    EXPECT_TRUE(std::filesystem::exists(File("fast.csv")));
    EXPECT_FALSE(std::filesystem::exists(File("slow.csv")));
}

TEST_F(Lookup, AStartMessageThatOutlivedItsRequestSendsNothingTwice)
{
    LoadLists();
    for (int kind : {kIQFeedIntervalByCount, kIQFeedDaily}) {
        SCOPED_TRACE(kind);
        ClearSent();
        CIQFeedLookup::SetMillisecondsPerSecond(2);
        // The first request times out before the client's thread has served its start message.
        auto first =
            std::async(std::launch::async, [this] { return m_client->RequestHistory(Daily("old.csv")); });
        EXPECT_FALSE(first.get());
        CIQFeedLookup::SetMillisecondsPerSecond(1000);
        TIQFeedHistoryAsk ask = Daily("new.csv", "NEW");
        ask.Kind = kind;
        ask.Interval = 5;
        auto& second = Place(ask);
        const auto ids = WaitIds(1);
        PumpUntilIdle();
        ASSERT_EQ(HistoryLines().size(), 1u);
        EXPECT_EQ(HistoryLines()[0].substr(0, 8), kind == kIQFeedDaily ? "HDX,NEW," : "HIX,NEW,");
        L().OnLookupLine(ids[0] + ",!ENDMSG!,\r");
        EXPECT_FALSE(Result(second));
    }
}

// ---- snapshots ------------------------------------------------------------------------------------

std::string QuoteLine(const char* symbol)
{
    LineBuilder q("Q", 71);
    q.Set(1, symbol).Set(3, "10.5").Set(26, "03/05/2024").Set(57, "10:30:15").Set(68, "C");
    return q.Text();
}

std::string FundamentalLine(const char* symbol)
{
    LineBuilder f("F", 56);
    f.Set(1, symbol).Set(3, "21.5");
    return f.Text();
}

TEST_F(Lookup, SnapshotsCompleteWithBothPartsInEitherOrder)
{
    MakeLevel1Ready();
    m_client->WatchSymbol("MSFT", FALSE);
    ClearSent();
    for (bool quoteFirst : {true, false}) {
        SCOPED_TRACE(quoteFirst ? "quote first" : "fundamentals first");
        TFinancialQuote one, two;
        one.Symbol = CString("IBM");
        two.Symbol = CString("IBM");
        auto a = std::async(std::launch::async, [&] { return m_client->RequestQuote(&one); });
        auto b = std::async(std::launch::async, [&] { return m_client->RequestQuote(&two); });
        ASSERT_TRUE(PumpUntil([&] { return L().GetInProgress() == 2; }));
        m_client->OnLevel1Line(quoteFirst ? QuoteLine("IBM") : FundamentalLine("IBM"));
        EXPECT_NE(a.wait_for(std::chrono::milliseconds(20)), std::future_status::ready);
        m_client->OnLevel1Line(quoteFirst ? FundamentalLine("IBM") : QuoteLine("IBM"));
        EXPECT_TRUE(a.get());
        EXPECT_TRUE(b.get());
        EXPECT_FLOAT_EQ(one.Last, 10.5f);
        EXPECT_FLOAT_EQ(two.Last, 10.5f);
        EXPECT_EQ(one.Symbol.GetString(), CString("IBM"));
        EXPECT_EQ(L().GetInProgress(), 0);
    }
    // Watched for the snapshot and unwatched after it; MSFT, watched for itself, stays.
    const auto sent = Sent(kIQFeedLevel1);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "wIBM\n"), 4);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "rIBM\n"), 4);
    ClearSent();
    TFinancialQuote watched;
    watched.Symbol = CString("MSFT");
    CIQFeedLookup::SetMillisecondsPerSecond(1);
    EXPECT_FALSE(m_client->RequestQuote(&watched)); // no lines: it times out
    EXPECT_EQ(Sent(kIQFeedLevel1), std::vector<std::string>{"wMSFT\n"});
    EXPECT_EQ(L().GetInProgress(), 0);
    EXPECT_EQ(CIQFeedWaitLimits::Get().GetPending(CIQFeedWaitLimits::kQuote), 0);
}

TEST_F(Lookup, ASnapshotNeedsLevelOne)
{
    TFinancialQuote q;
    q.Symbol = CString("IBM");
    EXPECT_FALSE(m_client->RequestQuote(&q));
    EXPECT_FALSE(m_client->RequestQuote(nullptr));
    EXPECT_TRUE(Sent(kIQFeedLevel1).empty());
}

// ---- destruction ------------------------------------------------------------------------------------

TEST_F(Lookup, StoppedWorkersReleaseEveryWaiterWithFailure)
{
    LoadLists();
    CIQFeedLookup::SetMillisecondsPerSecond(5);
    std::vector<std::future<BOOL>> waiters;
    for (int i = 0; i < 5; ++i)
        waiters.push_back(std::async(std::launch::async, [this, i] {
            return m_client->RequestHistory(Daily("D" + std::to_string(i) + ".csv"));
        }));
    WaitIds(5);
    // The fixture's reference goes first; the waiters hold theirs until they are released.
    m_client->StopWorkers();
    for (auto& w : waiters)
        EXPECT_FALSE(Result(w));
}

// ---- against the fake IQFeed program ------------------------------------------------------------

class LookupRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        CIQFeedLookup::ResetListsForTesting();
        CIQFeedWaitLimits::Get().Reset();
        m_offset = GetMarketTimeOffset();
        SetMarketTimeOffset(0);
    }
    void TearDown() override
    {
        SetMarketTimeOffset(static_cast<int>(m_offset.GetTotalSeconds()));
        CIQFeedLookup::ResetListsForTesting();
    }
    TIQFeedHistoryAsk Daily(const char* symbol, const std::string& file)
    {
        TIQFeedHistoryAsk ask;
        ask.Symbol = symbol;
        ask.Path = (m_dir / file).c_str();
        ask.Begin = CTime(2025, 1, 6, 0, 0, 0).GetTime();
        ask.End = CTime(2025, 1, 15, 0, 0, 0).GetTime();
        ask.MaxDataPoints = 10;
        return ask;
    }

    LocalZoneScope m_zone{"America/New_York"};
    TempRegistry m_registry;
    TempDir m_dir;
    CTimeSpan m_offset;
};

TEST_F(LookupRun, RepliesThroughTheSocketsBecomeFilesOrFailures)
{
    CLookupLoopback loopback(m_registry.Folder() + "/args.txt");
    ASSERT_TRUE(loopback.Start());
    EXPECT_EQ(CIQFeedLookup::GetListEntry(0, 2).Code, CString("NASDAQ"));
    ASSERT_TRUE(loopback.Answer("HDX,IBM,", "daily.reply"));
    ASSERT_TRUE(loopback.Answer("HDX,NONE,", "endonly.reply"));
    ASSERT_TRUE(loopback.Answer("HDX,BAD,", "invalid.reply"));
    ASSERT_TRUE(loopback.Answer("HDX,DROP,", "dropped.reply"));
    CIQFeedData* client = loopback.Client();

    EXPECT_TRUE(client->RequestHistory(Daily("IBM", "IBM.csv")));
    EXPECT_EQ(ReadFile(m_dir / "IBM.csv"), "Date,Open,High,Low,Close,Volume,Adj. Close*\r\n"
                                           "2025-01-15,12.60,13.00,12.50,12.80,150000,12.80\r\n"
                                           "2025-01-14,12.45,12.70,12.40,12.60,120000,12.60\r\n");
    EXPECT_FALSE(client->RequestHistory(Daily("NONE", "NONE.csv")));
    EXPECT_FALSE(client->RequestHistory(Daily("BAD", "BAD.csv")));
    EXPECT_FALSE(std::filesystem::exists(m_dir / "NONE.csv"));
    EXPECT_FALSE(std::filesystem::exists(m_dir / "BAD.csv"));
    const auto lines = loopback.Server().LookupLines("HDX,");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].substr(0, 13), "HDX,IBM,10,0,");
    EXPECT_EQ(lines[0].substr(lines[0].size() - 4), ",100");

    // A reply cut by a dropped connection fails at once, and no request is placed afterwards.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(client->RequestHistory(Daily("DROP", "DROP.csv")));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_FALSE(std::filesystem::exists(m_dir / "DROP.csv"));
    EXPECT_FALSE(client->RequestHistory(Daily("IBM", "again.csv")));
}

TEST_F(LookupRun, InterleavedRepliesFromTheProgramReachTheirOwnFiles)
{
    CLookupLoopback loopback(m_registry.Folder() + "/args.txt");
    ASSERT_TRUE(loopback.Start());
    ASSERT_TRUE(loopback.Answer("HDX,", "daily.reply"));
    loopback.Server().InterleaveLookup(3);
    std::vector<std::future<BOOL>> requests;
    for (const char* symbol : {"AAA", "BBB", "CCC"})
        requests.push_back(std::async(std::launch::async, [&, symbol] {
            return loopback.Client()->RequestHistory(Daily(symbol, std::string(symbol) + ".csv"));
        }));
    for (auto& r : requests)
        EXPECT_TRUE(r.get());
    for (const char* symbol : {"AAA", "BBB", "CCC"})
        EXPECT_EQ(ReadFile(m_dir / (std::string(symbol) + ".csv")),
                  "Date,Open,High,Low,Close,Volume,Adj. Close*\r\n"
                  "2025-01-15,12.60,13.00,12.50,12.80,150000,12.80\r\n"
                  "2025-01-14,12.45,12.70,12.40,12.60,120000,12.60\r\n")
            << symbol;
}

TEST_F(LookupRun, ALineTooLongToKeepFailsTheRequestsAtOnce)
{
    CLookupLoopback loopback(m_registry.Folder() + "/args.txt");
    ASSERT_TRUE(loopback.Start());
    loopback.Server().AnswerLookup("HDX,HUGE,", std::string(CIQFeedSocket::kReceiveBytes + 10, 'x'));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(loopback.Client()->RequestHistory(Daily("HUGE", "HUGE.csv")));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_FALSE(loopback.Client()->GetLookup().IsUsable());
}

} // namespace
