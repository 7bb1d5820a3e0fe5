// A request's completion: the reply turned into a price file (daily bars, intraday bars, ticks)
// or a text, and the failures that leave the old file as it was.
#include "iqfeed/IQFeedWorkRequest.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/time/MarketCalendar.h"
#include "foundation/time/tests/LocalZone.h"
#include "platform/core/Clock.h"
#include "platform/core/tests/ProcessTestSupport.h"

namespace {

using qxtest::ReadFile;
using qxtest::TempDir;
using qxtest::WriteFile;

// Fixes the clock, the time zone and the market offset, so that the same reply gives the same file
// on any machine and day. One request object serves a whole test and is made ready again by
// Prepare for each round.
class WorkRequest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Wednesday 15 January 2025, 20:00: every bar of the replies lies in the past.
        QxSetFixedNow(CTime(2025, 1, 15, 20, 0, 0).GetTime());
        // The offset outlives the test, so it is kept here and put back in TearDown, where the
        // setter wants it in seconds.
        m_offset = GetMarketTimeOffset();
        SetMarketTimeOffset(0);
    }
    void TearDown() override
    {
        SetMarketTimeOffset(static_cast<int>(m_offset.GetTotalSeconds()));
        QxClearFixedNow();
    }
    CTimeSpan m_offset;

    // Places a request for the symbol and interval, feeds the reply lines and the end marker,
    // and answers the result.
    int Complete(const std::string& symbol, int interval, const std::vector<std::string>& lines,
                 const std::string& file = "out.csv", int decimals = 0, int pad = 1, LONGLONG begin = 0,
                 int maxDataPoints = 0)
    {
        // 7 is the request's id, which is why the reply lines in these tests begin with "7,".
        m_request.Prepare(7);
        m_request.m_tBegin = begin;
        m_request.m_nMaxDataPoints = maxDataPoints;
        m_request.m_strPath = Path(file).c_str();
        m_request.m_strSymbol = symbol.c_str();
        // The interval picks the kind of file: 0 gives daily bars, -1 gives ticks, and 5 gives
        // five-minute bars.
        m_request.m_nInterval = interval;
        m_request.m_nSmallestDecimals = decimals;
        m_request.m_bPad = pad;
        for (const std::string& line : lines)
            m_request.AppendReply(line);
        // The end marker completes the request inside this very call, so the result can be read at
        // once without waiting. It is also sent after replies that have already failed.
        m_request.AppendReply("7,!ENDMSG!,\r");
        EXPECT_TRUE(m_request.m_bDone.load());
        return m_request.m_nResult.load();
    }
    std::string Path(const std::string& file) const { return m_dir / file; }
    std::string Written(const std::string& file = "out.csv") const { return ReadFile(Path(file)); }

    // CTime takes its parts as local time, so the fixed clock and the begin times depend on this
    // zone.
    LocalZoneScope m_zone{"America/New_York"};
    TempDir m_dir;
    CIQFeedWorkRequest m_request;
};

TEST_F(WorkRequest, DailyFilesByKindOfSecurityAndDecimals)
{
    // The reply gives high, low, open, close, while the file wants open, high, low, close:
    // 13.00,12.50,12.60,12.80 becomes 12.60,13.00,12.50,12.80. Stocks repeat the close as the
    // adjusted close, the future ends with its open interest (2500000), and the currency pair has
    // no volume column. With decimals at 0, IBM gets two places, ABC and the future five, and the
    // currency pair six.
    const struct Case {
        const char* symbol;
        std::vector<std::string> lines;
        int decimals;
        const char* bytes;
    } cases[] = {
        {"IBM",
         {"7,2025-01-15 00:00:00,13.00,12.50,12.60,12.80,150000,0,\r",
          "7,2025-01-14 00:00:00,12.70,12.40,12.45,12.60,120000,0,\r"},
         0,
         "Date,Open,High,Low,Close,Volume,Adj. Close*\r\n2025-01-15,12.60,13.00,12.50,12.80,150000,12.80\r\n"
         "2025-01-14,12.45,12.70,12.40,12.60,120000,12.60\r\n"},
        {"ABC",
         {"7,2025-01-15 00:00:00,0.625,0.5,0.5625,0.625,1000,0,\r"},
         0,
         "Date,Open,High,Low,Close,Volume,Adj. "
         "Close*\r\n2025-01-15,0.56250,0.62500,0.50000,0.62500,1000,0.62500\r\n"},
        // More decimals when the request asks for them; a line without its CR stays a line.
        {"IBM",
         {"7,2025-01-15 00:00:00,13.00,12.50,12.60,12.80,150000,0,", "7,2025-01-14 00:00:00,1,1,1,1,1,0,"},
         3,
         "Date,Open,High,Low,Close,Volume,Adj. "
         "Close*\r\n2025-01-15,12.600,13.000,12.500,12.800,150000,12.800\r\n"
         "2025-01-14,1.000,1.000,1.000,1.000,1,1.000\r\n"},
        {"@ESH25",
         {"7,2025-01-15 00:00:00,6010.50,5990.00,6000.25,6005.75,1500000,2500000,\r"},
         0,
         "Date,Open,High,Low,Close,Volume,Open Interest\r\n"
         "2025-01-15,6000.25000,6010.50000,5990.00000,6005.75000,1500000,2500000\r\n"},
        {"EURUSD.FXCM",
         {"7,2025-01-15 00:00:00,1.0375,1.0250,1.03125,1.0343750,0,0,\r"},
         0,
         "Date,Open,High,Low,Close\r\n2025-01-15,1.031250,1.037500,1.025000,1.034375\r\n"},
    };
    for (const Case& c : cases) {
        // All cases write to the same out.csv, so each success must also replace the whole of the
        // file before it.
        EXPECT_EQ(Complete(c.symbol, 0, c.lines, "out.csv", c.decimals), 1) << c.symbol;
        EXPECT_EQ(Written(), c.bytes) << c.symbol;
    }
}

TEST_F(WorkRequest, IntradayBarsKeepTheSessionAndTakeTheRightVolume)
{
    // The last two fields are both volumes. The second one is taken unless it is 0: the 10:00 bar
    // gives 300 and not 1500, while the 10:05 bar falls back to 1200.
    const std::vector<std::string> lines = {
        "7,2025-01-15 17:00:00,13.10,13.00,13.05,13.08,9000,100,\r", // after the close
        "7,2025-01-15 10:05:00,12.90,12.80,12.85,12.88,1200,0,\r",
        "7,2025-01-15 10:00:00,12.85,12.70,12.75,12.80,1500,300,\r",
    };
    // Padding is off, so the long gap before the 17:00 bar adds no rows.
    EXPECT_EQ(Complete("IBM", 5, lines, "out.csv", 0, 0), 1);
    EXPECT_EQ(Written(), "Date,Time,Open,High,Low,Close,Volume\r\n"
                         "2025-01-15,10:05 AM,12.85,12.90,12.80,12.88,1200\r\n"
                         "2025-01-15,10:00 AM,12.75,12.85,12.70,12.80,300\r\n");
    // A future trades around the clock: the evening bar stays.
    EXPECT_EQ(Complete("@ESH25", 5, lines, "future.csv", 0, 0), 1);
    EXPECT_EQ(Written("future.csv"), "Date,Time,Open,High,Low,Close,Volume\r\n"
                                     "2025-01-15,5:00 PM,13.05000,13.10000,13.00000,13.08000,100\r\n"
                                     "2025-01-15,10:05 AM,12.85000,12.90000,12.80000,12.88000,1200\r\n"
                                     "2025-01-15,10:00 AM,12.75000,12.85000,12.70000,12.80000,300\r\n");
}

TEST_F(WorkRequest, IndexBarsLoseTheNextBarsVolumeOfTheSameDay)
{
    // Bars come newest first, so the next bar is the older one, and its first volume field is what
    // gets subtracted. The 10:05 bar gives 700 - 200 = 500, the 10:10 bar gives 900 - 0 = 900, and
    // the 10:00 bar has no older neighbour and keeps its 500.
    const std::vector<std::string> lines = {
        "7,2025-01-15 10:10:00,5.0,4.0,4.5,4.8,0,900,\r",
        "7,2025-01-15 10:05:00,5.0,4.0,4.5,4.8,0,700,\r",
        "7,2025-01-15 10:00:00,5.0,4.0,4.5,4.8,200,500,\r",
    };
    EXPECT_EQ(Complete("TICK.Z", 5, lines, "out.csv", 0, 0), 1);
    EXPECT_EQ(Written(), "Date,Time,Open,High,Low,Close,Volume\r\n"
                         "2025-01-15,10:10 AM,4.50000,5.00000,4.00000,4.80000,900\r\n"
                         "2025-01-15,10:05 AM,4.50000,5.00000,4.00000,4.80000,500\r\n"
                         "2025-01-15,10:00 AM,4.50000,5.00000,4.00000,4.80000,500\r\n");
}

TEST_F(WorkRequest, SkippedSlotsGetFillerRowsOnlyWithThePadFlag)
{
    // Five-minute bars at 10:15 and 10:00 leave the slots 10:10 and 10:05 empty. A filler row
    // opens and closes at the newer bar's close, 12.88, its low is the older bar's open, 12.70,
    // and its volume is 0.
    const std::vector<std::string> lines = {
        "7,2025-01-15 10:15:00,12.90,12.80,12.85,12.88,0,400,\r",
        "7,2025-01-15 10:00:00,12.85,12.60,12.70,12.80,0,300,\r",
    };
    // Padding is on by default in Complete; the second round below turns it off.
    EXPECT_EQ(Complete("IBM", 5, lines), 1);
    EXPECT_EQ(Written(), "Date,Time,Open,High,Low,Close,Volume\r\n"
                         "2025-01-15,10:15 AM,12.85,12.90,12.80,12.88,400\r\n"
                         "2025-01-15,10:10 AM,12.88,12.88,12.70,12.88,0\r\n"
                         "2025-01-15,10:05 AM,12.88,12.88,12.70,12.88,0\r\n"
                         "2025-01-15,10:00 AM,12.70,12.85,12.60,12.80,300\r\n");
    EXPECT_EQ(Complete("IBM", 5, lines, "plain.csv", 0, 0), 1);
    EXPECT_EQ(Written("plain.csv"), "Date,Time,Open,High,Low,Close,Volume\r\n"
                                    "2025-01-15,10:15 AM,12.85,12.90,12.80,12.88,400\r\n"
                                    "2025-01-15,10:00 AM,12.70,12.85,12.60,12.80,300\r\n");
}

// A reply with a gap of decades gets filler rows only for the slots the request asked for: none
// before its begin, and no more than the bars it asked for.
TEST_F(WorkRequest, FillerRowsStayWithinWhatTheRequestAskedFor)
{
    const std::vector<std::string> lines = {
        "7,2025-01-15 09:45:00,12.90,12.80,12.85,12.88,0,400,\r",
        "7,1971-01-04 10:00:00,1.00,1.00,1.00,1.00,0,300,\r",
    };
    const std::string newest = "2025-01-15,9:45 AM,12.85,12.90,12.80,12.88,400\r\n";
    const std::string oldest = "1971-01-04,10:00 AM,1.00,1.00,1.00,1.00,300\r\n";
    // 12.88 is the newer bar's close and 1.00 the older bar's open, as in any filler row between
    // these two.
    const auto filler = [](const char* time) {
        return std::string("2025-01-15,") + time + ",12.88,12.88,1.00,12.88,0\r\n";
    };
    // By dates, the rows run down to the begin time and include it: 9:40 and 9:35, far below the
    // limit of 1000. By count, a begin of 0 sets no bound, so the limit of 3 ends the rows at
    // 9:30. The limit applies to the fillers alone here, as both real bars are written besides.
    const struct Case {
        const char* name;
        LONGLONG begin;
        int maxDataPoints;
        std::string fillers;
    } cases[] = {
        {"by dates", CTime(2025, 1, 15, 9, 35, 0).GetTime(), 1000, filler("9:40 AM") + filler("9:35 AM")},
        {"by count", 0, 3, filler("9:40 AM") + filler("9:35 AM") + filler("9:30 AM")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Complete("IBM", 5, lines, "out.csv", 0, 1, c.begin, c.maxDataPoints), 1) << c.name;
        EXPECT_EQ(Written(), "Date,Time,Open,High,Low,Close,Volume\r\n" + newest + c.fillers + oldest)
            << c.name;
    }
}

TEST_F(WorkRequest, TickFilesInTheirThreeFormsHoldNoTradeVolume)
{
    // After the time come price, trade size, total volume, bid, ask, number of trades, bid size
    // and ask size. The file pairs each size with its price (12.79,300 and 12.81,200). The trade
    // size of 100 is written nowhere; its column holds 0.
    const std::vector<std::string> lines = {"7,2025-01-15 10:00:01,12.80,100,5000,12.79,12.81,12,300,200,\r"};
    const struct Case {
        const char* symbol;
        const char* bytes;
    } cases[] = {
        {"IBM", "Date,Time,Close,Volume,Trade Volume,Num Trades,Bid,Bid Size,Ask,Ask Size\r\n"
                "2025-01-15,10:00:01 AM,12.80,5000,0,12,12.79,300,12.81,200\r\n"},
        {"@ESH25", "Date,Time,Close,Volume\r\n2025-01-15,10:00:01 AM,12.80000,5000\r\n"},
        {"EURUSD.FXCM", "Date,Time,Close\r\n2025-01-15,10:00:01 AM,12.800000\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Complete(c.symbol, -1, lines), 1) << c.symbol;
        EXPECT_EQ(Written(), c.bytes) << c.symbol;
    }
}

TEST_F(WorkRequest, AFailedReplyLeavesTheOldFileByteForByte)
{
    const std::string old = "Date,Open,High,Low,Close,Volume,Adj. Close*\r\nold bytes\r\n";
    // Comes first in two of the cases, so that a usable row has already been read when the failure
    // shows up.
    const std::string good = "7,2025-01-15 00:00:00,13.00,12.50,12.60,12.80,150000,0,\r";
    const struct Case {
        const char* name;
        std::vector<std::string> lines;
    } cases[] = {
        {"an error line", {good, "7,-Invalid symbol.\r"}},
        {"the end marker alone", {}},
        {"an unreadable time", {good, "7,E,!NO_DATA!,\r"}},
    };
    for (const Case& c : cases) {
        // Written afresh for each case, so damage done by one cannot carry over into the next.
        WriteFile(Path("old.csv"), old);
        EXPECT_EQ(Complete("IBM", 0, c.lines, "old.csv"), 0) << c.name;
        EXPECT_EQ(Written("old.csv"), old) << c.name;
    }
    // Only the end marker makes no file.
    EXPECT_EQ(Complete("IBM", 0, {}, "new.csv"), 0);
    EXPECT_FALSE(std::filesystem::exists(Path("new.csv")));
    // Nothing is left behind in the folder but the two files.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.Path()), {}), 1);
}

TEST_F(WorkRequest, AWriteBeyondTheFileSizeLimitFails)
{
    const std::string old = "kept\r\n";
    WriteFile(Path("old.csv"), old);
    std::vector<std::string> lines;
    // A row of this bar takes 49 bytes in the file, so 200 of them need about 9,800 bytes, well
    // over the limit of 4096 set below.
    for (int i = 0; i < 200; ++i)
        lines.push_back("7,2025-01-15 00:00:00,13.00,12.50,12.60,12.80,150000,0,\r");
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process; once it is ignored, the write that crosses the
    // limit returns an error instead.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit goes down. The hard one stays, so the process may raise the soft limit
    // again without privileges.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The limit holds for the whole process, so just this call runs under it; the checks wait
    // until limit and signal are restored, as a failure message may itself go to a file.
    const int result = Complete("IBM", 0, lines, "old.csv");
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Written("old.csv"), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.Path()), {}), 1);
}

TEST_F(WorkRequest, ALinkAsTheTargetIsRefused)
{
    WriteFile(Path("real.csv"), "real\r\n");
    std::filesystem::create_symlink(Path("real.csv"), Path("link.csv"));
    EXPECT_EQ(Complete("IBM", 0, {"7,2025-01-15 00:00:00,13.00,12.50,12.60,12.80,150000,0,\r"}, "link.csv"),
              0);
    // The two checks cover two ways to go wrong: replacing the link by a regular file, and writing
    // through it into real.csv.
    EXPECT_TRUE(std::filesystem::is_symlink(Path("link.csv")));
    EXPECT_EQ(Written("real.csv"), "real\r\n");
}

TEST_F(WorkRequest, ATextReplyGoesOnlyToAnEmptyPlace)
{
    CString text;
    m_request.Prepare(9);
    // With a text target set, the reply is collected as it came and no price file is asked for.
    m_request.m_pTextReply = &text;
    m_request.AppendReply("9,first\r");
    m_request.AppendReply("9,second");
    m_request.AppendReply("9,!ENDMSG!,\r");
    EXPECT_EQ(m_request.m_nResult.load(), 1);
    // Lines keep their id and the end marker is part of the text. The second line came without a
    // carriage return and has gained one.
    EXPECT_EQ(text, CString("9,first\r9,second\r9,!ENDMSG!,\r"));

    // A target that already holds text makes the request fail and stays as it was.
    CString taken("already");
    m_request.Prepare(10);
    m_request.m_pTextReply = &taken;
    m_request.AppendReply("10,x\r");
    m_request.AppendReply("10,!ENDMSG!,\r");
    EXPECT_EQ(m_request.m_nResult.load(), 0);
    EXPECT_EQ(taken, CString("already"));
}

TEST_F(WorkRequest, ATimedOutRequestIgnoresLateLinesAndSnapshotsNeedBothParts)
{
    m_request.Prepare(11);
    m_request.m_strPath = Path("late.csv").c_str();
    m_request.m_strSymbol = "IBM";
    // Timing out settles the result at 0. The lines after it would make a valid daily file, so a
    // missing late.csv shows that they were ignored.
    EXPECT_EQ(m_request.TimeOut(), 0);
    m_request.AppendReply("11,2025-01-15 00:00:00,13.00,12.50,12.60,12.80,150000,0,\r");
    m_request.AppendReply("11,!ENDMSG!,\r");
    EXPECT_EQ(m_request.m_nResult.load(), 0);
    EXPECT_FALSE(std::filesystem::exists(Path("late.csv")));

    // Both orders of arrival are covered, and for the failures the part that fails comes first.
    // The result is 1 only if both parts are 1.
    const struct {
        bool quoteFirst;
        int quote, fundamental, result;
    } cases[] = {{true, 1, 1, 1}, {false, 1, 1, 1}, {true, 0, 1, 0}, {false, 1, 0, 0}};
    for (const auto& c : cases) {
        m_request.Prepare(12);
        // The request is used again in each round; without the reset, the event set in the round
        // before could satisfy WaitEvent below.
        m_request.ResetRequestEvent();
        if (c.quoteFirst)
            m_request.SetQuotePart(c.quote);
        else
            m_request.SetFundamentalPart(c.fundamental);
        // One part never completes the request, not even a failed one.
        EXPECT_FALSE(m_request.m_bDone.load());
        if (c.quoteFirst)
            m_request.SetFundamentalPart(c.fundamental);
        else
            m_request.SetQuotePart(c.quote);
        EXPECT_TRUE(m_request.m_bDone.load());
        // A wait of 0 does not block, so the event must already be set when the second part
        // returns.
        EXPECT_TRUE(m_request.WaitEvent(0));
        EXPECT_EQ(m_request.m_nResult.load(), c.result);
    }
}

} // namespace
