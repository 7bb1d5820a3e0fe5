/*
 * Checks the decisions behind an IQFeed request without an engine or a server: which kind to send,
 * how many bars to expect, whether the portal goes first, which symbols may be sent and how long
 * to wait. The current time is passed in where it matters, so the results do not depend on the
 * clock.
 */
#include "servers/fetchlink/IQFeedRequests.h"

#include <gtest/gtest.h>

#include "servers/fetchlink/tests/FetchlinkTestSupport.h"

namespace {

using fltest::Local;

// With an interval, the end decides: at now or later, such as 16:00 when it is 12:00, the request
// goes by count, and the day before it goes by dates. An interval of -1 means ticks. Without an
// interval the period alone decides.
TEST(IQFeedRequests, TheKindFollowsPeriodIntervalAndEnd)
{
    const CTime now(Local(2025, 1, 15, 12));
    const struct {
        int period, interval;
        CTime end;
        int kind;
    } cases[] = {
        {0, 0, now, IQFEED_DAILY},
        {1, 0, now, IQFEED_WEEKLY},
        {2, 0, now, IQFEED_MONTHLY},
        {0, 5, CTime(Local(2025, 1, 15, 16)), IQFEED_INTERVAL_BY_COUNT},
        {0, 5, now, IQFEED_INTERVAL_BY_COUNT},
        {0, 5, CTime(Local(2025, 1, 14, 16)), IQFEED_INTERVAL_BY_DATES},
        {0, -1, now, IQFEED_TICKS},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseIQFeedRequestKind(c.period, c.interval, c.end, now), c.kind)
            << c.period << " " << c.interval;
}

TEST(IQFeedRequests, ExpectedCountsOfDailyKinds)
{
    const CTime now(Local(2025, 1, 15, 12));
    const CTime start712(now.GetTime() - 712LL * 86400);
    EXPECT_EQ(ExpectedDailyCount(2, 0, start712, CTime(), now), 24);
    // 18 December to 15 January is 28 days, hence 4 weeks. The empty end times in the other calls
    // mean up to now.
    EXPECT_EQ(ExpectedDailyCount(1, 0, CTime(Local(2024, 12, 18)), now, now), 4);
    // Monday 13 to Wednesday 15 January: three trading days.
    EXPECT_EQ(ExpectedDailyCount(0, 0, CTime(Local(2025, 1, 13, 10)), CTime(), now), 3);
    EXPECT_EQ(ExpectedDailyCount(2, 0, CTime(Local(2025, 1, 14)), CTime(), now), 2) << "at least 2";
    // A count given by the caller is returned as it is, whatever the dates would yield.
    EXPECT_EQ(ExpectedDailyCount(0, 77, start712, CTime(), now), 77);
}

// The limit lies between 355 and 356 days. Length alone is not enough: types 2 and 3, the
// IQFeed-only flag and the .OB and .PK symbols each rule the portal out.
TEST(IQFeedRequests, LongDailyStockRequestsTryThePortalFirst)
{
    const CTime end(Local(2025, 1, 15));
    const CTime start400(end.GetTime() - 400LL * 86400);
    const CTime start355(end.GetTime() - 355LL * 86400);
    const CTime start356(end.GetTime() - 356LL * 86400);
    const struct {
        const char* symbol;
        int type;
        BOOL iqfeedOnly;
        CTime start;
        BOOL portal;
    } cases[] = {
        {"IBM", 0, FALSE, start400, TRUE},      {"IBM", 0, FALSE, start356, TRUE},
        {"IBM", 0, FALSE, start355, FALSE},     {"@ES#", 3, FALSE, start400, FALSE},
        {"EURUSD", 2, FALSE, start400, FALSE},  {"IBM", 0, TRUE, start400, FALSE},
        {"ABCD.OB", 0, FALSE, start400, FALSE}, {"ABCD.PK", 1, FALSE, start400, FALSE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsPortalFirst(c.symbol, c.type, c.iqfeedOnly, c.start, end), c.portal) << c.symbol;
}

TEST(IQFeedRequests, SymbolsThatWouldSplitARequestLineAreRefused)
{
    for (const char* ok : {"IBM", "@ES#", "BRK.B", "^DJI"})
        EXPECT_TRUE(IsIQFeedRequestSymbol(ok)) << ok;
    for (const char* bad : {"", "IBM,5", "IBM\r", "IBM\nHDX", "A\tB", "\x01"})
        EXPECT_FALSE(IsIQFeedRequestSymbol(bad));
}

// The steps share one object and build on each other, so their order matters.
TEST(IQFeedRequests, WaitLimitsGrowWithTimeoutsAndPendingRequests)
{
    CIQFeedWaitLimits limits;
    using F = CIQFeedWaitLimits;
    EXPECT_EQ(limits.Limit(F::kHistory, 50000, 1), 15) << "no wait has ended yet";
    // Each further pending request adds 10 s: 15 + 2 * 10 = 35. With 20 pending it would be 205,
    // which is capped at 90.
    EXPECT_EQ(limits.Limit(F::kHistory, 0, 3), 35) << "two more pending";
    EXPECT_EQ(limits.Limit(F::kHistory, 0, 20), 90);
    for (BOOL timedOut : {FALSE, FALSE, FALSE, TRUE})
        limits.Record(F::kHistory, timedOut);
    EXPECT_EQ(limits.Limit(F::kHistory, 0, 1), 90) << "one time-out in four waits";
    EXPECT_EQ(limits.Limit(F::kQuote, 0, 1), 15) << "quotes are counted apart";
    limits.Record(F::kQuote, FALSE);
    EXPECT_EQ(limits.Limit(F::kQuote, 0, 1), 15);
    limits.Record(F::kQuote, TRUE); // one in two: far above the cap
    EXPECT_EQ(limits.Limit(F::kQuote, 0, 1), 90);
    for (int i = 0; i < 100; ++i)
        limits.Record(F::kQuote, FALSE);
    EXPECT_EQ(limits.Limit(F::kQuote, 0, 1), 90) << "the base never shrinks";

    CIQFeedWaitLimits counted;
    counted.Record(F::kHistory, FALSE);
    EXPECT_EQ(counted.Limit(F::kHistory, 12000, 1), 27) << "12 s more for 12000 bars";
    // The 12 s for the bars stay in the base, so a request for no bars still gets 27.
    EXPECT_EQ(counted.Limit(F::kHistory, 0, 1), 27);
}

} // namespace
