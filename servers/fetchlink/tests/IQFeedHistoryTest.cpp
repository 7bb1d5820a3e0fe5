#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/SymbolRules.h"
#include "servers/fetchlink/FetchlinkImp.h"
#include "servers/fetchlink/IQFeedRequests.h"
#include "servers/fetchlink/tests/FetchlinkTestSupport.h"

namespace {

using fltest::Local;
using fltest::PortalCsv;

// An engine whose IQFeed client runs and answers every request with `answer`.
class RecordingEngine : public CFetchlinkImp {
public:
    std::vector<TIQFeedAsk> asks;
    BOOL answer = TRUE;

protected:
    BOOL IsIQFeedRunning() override { return TRUE; }
    BOOL AskIQFeedClient(const TIQFeedAsk& ask) override
    {
        asks.push_back(ask);
        return answer;
    }
};

class IQFeedHistory : public fltest::FetchlinkFixture {
protected:
    RecordingEngine& Engine()
    {
        if (!m_recorder) m_recorder = std::make_shared<RecordingEngine>();
        return *m_recorder;
    }
    void TearDown() override
    {
        m_recorder.reset();
        FetchlinkFixture::TearDown();
    }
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
    void ExpectOneDone()
    {
        ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return !m_window.Messages(UM_FETCHDONE).empty(); }));
        EXPECT_EQ(m_window.Messages(UM_FETCHDONE).size(), 1u);
        EXPECT_TRUE(m_window.Messages(UM_FETCHFAILED).empty());
    }

    std::shared_ptr<RecordingEngine> m_recorder;
    CRecordingWnd m_window;
};

const LONGLONG kNow = Local(2025, 1, 15, 20);

TEST_F(IQFeedHistory, ALongDailyStockHistoryComesFromThePortalFirst)
{
    m_server.AnswerPrefix("/table.csv?s=ibm&", qxtest::Ok(PortalCsv(300, CTime(Local(2025, 1, 15)))));
    TFetchRequest r = Request("IBM", kNow - 400LL * 86400, Local(2025, 1, 15, 16));
    EXPECT_TRUE(Engine().RequestIQFeedHistory(r));
    EXPECT_TRUE(Engine().asks.empty());
    EXPECT_GE(PortalRequests(), 1u);
    ExpectOneDone();
}

TEST_F(IQFeedHistory, AFutureNeverGoesToThePortal)
{
    ASSERT_EQ(GetSecurityTypeFromSymbol("@ESH25"), 3);
    TFetchRequest r = Request("@ESH25", kNow - 400LL * 86400, Local(2025, 1, 15, 16));
    Engine().answer = FALSE;
    EXPECT_FALSE(Engine().RequestIQFeedHistory(r));
    ASSERT_EQ(Engine().asks.size(), 1u);
    EXPECT_EQ(Engine().asks[0].m_nKind, IQFEED_DAILY);
    EXPECT_EQ(PortalRequests(), 0u);
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return !m_window.Messages(UM_FETCHFAILED).empty(); }));
}

TEST_F(IQFeedHistory, DailyKindsCarryTheirPeriodAndExpectedCount)
{
    TFetchRequest r = Request("@ESH25", kNow - 712LL * 86400, 0, 0, 2);
    EXPECT_TRUE(Engine().RequestIQFeedHistory(r));
    ASSERT_EQ(Engine().asks.size(), 1u);
    const auto& ask = Engine().asks[0];
    EXPECT_EQ(ask.m_nKind, IQFEED_MONTHLY);
    EXPECT_EQ(ask.m_nPeriod, 2);
    EXPECT_EQ(ask.m_nExpected, 24);
    EXPECT_EQ(ask.m_nInterval, 0);
    EXPECT_EQ(std::string(ask.m_strPath), DataFile("@ESH25") + ".csv");
    ExpectOneDone();
    EXPECT_EQ(Engine().asks[0].m_strSymbol, CString("@ESH25"));
}

TEST_F(IQFeedHistory, IntervalRequestsAreByDatesInThePastAndByCountUpToNow)
{
    const struct {
        LONGLONG end;
        int kind;
    } cases[] = {{Local(2025, 1, 14, 16), IQFEED_INTERVAL_BY_DATES}, {0, IQFEED_INTERVAL_BY_COUNT}};
    for (const auto& c : cases) {
        Engine().asks.clear();
        TFetchRequest r = Request("IBM", Local(2025, 1, 14, 10), c.end, 5);
        EXPECT_TRUE(Engine().RequestIQFeedHistory(r));
        ASSERT_EQ(Engine().asks.size(), 1u);
        EXPECT_EQ(Engine().asks[0].m_nKind, c.kind);
        EXPECT_EQ(Engine().asks[0].m_nInterval, 5);
        EXPECT_GT(Engine().asks[0].m_nExpected, 1);
    }
}

TEST_F(IQFeedHistory, AnIntervalStartAfterItsEndAsksNothingButStillAnswers)
{
    TFetchRequest r = Request("IBM", Local(2025, 1, 15, 12), Local(2025, 1, 15, 11), 5);
    EXPECT_TRUE(Engine().RequestIQFeedHistory(r));
    EXPECT_TRUE(Engine().asks.empty());
    ExpectOneDone();
}

TEST_F(IQFeedHistory, IntradayWithoutAnIntervalAsksForTicks)
{
    TFetchRequest r = Request("IBM", Local(2025, 1, 15, 10), 0, 5);
    r.m_nInterval = 0;
    EXPECT_TRUE(Engine().RequestIQFeedHistory(r));
    ASSERT_EQ(Engine().asks.size(), 1u);
    EXPECT_EQ(Engine().asks[0].m_nKind, IQFEED_TICKS);
    EXPECT_EQ(Engine().asks[0].m_nInterval, -1);
}

TEST_F(IQFeedHistory, ASymbolThatWouldSplitTheLineIsNotSent)
{
    TFetchRequest r = Request("IB,M", Local(2025, 1, 14, 10), Local(2025, 1, 14, 16), 5);
    EXPECT_FALSE(Engine().RequestIQFeedHistory(r));
    EXPECT_TRUE(Engine().asks.empty());
}

} // namespace
