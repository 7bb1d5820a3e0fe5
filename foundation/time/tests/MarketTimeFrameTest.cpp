/*
 * Steps bar times forward and back through trading sessions, and checks alignment, bar counts,
 * interval estimates and the trading day built on the same calendar. A CMarketTimeFrame carries
 * the start time, interval and session rules into the calls, and some calls write to it, so the
 * helpers build a new one for each step. Results depend on the local zone, the process-wide market
 * offset and, for some calls, the current time; each test fixes the ones it needs. An offset is
 * New York time minus local time, so it is taken off the session hours to get local ones.
 */
#include "foundation/time/MarketTimeFrame.h"

#include <gtest/gtest.h>

#include "foundation/time/tests/LocalZone.h"
#include "platform/core/Clock.h"

namespace {

constexpr int64_t kFiveMinutes = 300;

CTime Local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return CTime(y, mo, d, h, mi, s, -1);
}

// Comparing texts makes a failure readable as a weekday, date and time; differences below a second
// do not show.
std::string Text(CTime t)
{
    return t.Format("%a %Y-%m-%d %H:%M:%S").GetString();
}

// New York computer; the offset is set per test and restored.
class MarketTimeFrameTest : public ::testing::Test {
protected:
    // The fixture's members are already built at this point, so m_saved holds the earlier offset
    // and not this 0.
    void SetUp() override { SetMarketTimeOffset(0); }
    void TearDown() override { SetMarketTimeOffset(static_cast<int>(m_saved.GetTotalSeconds())); }

    LocalZoneScope m_zone{"America/New_York"};
    CTimeSpan m_saved = GetMarketTimeOffset();
};

// A row that leaves out the last value gets FALSE and steps with the opening bar included.
struct StepCase {
    CTime from;
    CTime expected;
    BOOL noOpenBar = FALSE;
};

// The frame is local because GetNextBarTime may change it, and a reused one would carry the last
// step into the next row.
CTime Next(CTime from, int64_t interval, BOOL noOpenBar = FALSE)
{
    CMarketTimeFrame frame(from, CTimeSpan(interval));
    frame.m_bNoOpenBar = noOpenBar;
    return GetNextBarTime(&frame);
}

CTime Previous(CTime from, int64_t interval, BOOL noOpenBar = FALSE)
{
    CMarketTimeFrame frame(from, CTimeSpan(interval));
    frame.m_bNoOpenBar = noOpenBar;
    return GetPreviousBarTime(&frame);
}

// 14 and 15 March 2024 are a Thursday and a Friday; 19 February 2024 was President's Day.
TEST_F(MarketTimeFrameTest, NextFiveMinuteBarFollowsTheSession)
{
    // The close is itself a bar, so 15:55 goes to 16:00 and 16:00 to the next session's open. A
    // time between bars goes to the next mark and not a full interval on: 10:02:30 gives 10:05.
    // With the opening bar left out, a session starts at 9:35.
    const StepCase cases[] = {
        {Local(2024, 3, 14, 15, 55), Local(2024, 3, 14, 16, 0)},
        {Local(2024, 3, 14, 16, 0), Local(2024, 3, 15, 9, 30)},
        {Local(2024, 3, 15, 16, 0), Local(2024, 3, 18, 9, 30)},
        {Local(2024, 2, 16, 16, 0), Local(2024, 2, 20, 9, 30)},
        {Local(2024, 3, 14, 8, 0), Local(2024, 3, 14, 9, 30)},
        {Local(2024, 3, 14, 10, 2, 30), Local(2024, 3, 14, 10, 5)},
        {Local(2024, 3, 15, 16, 0), Local(2024, 3, 18, 9, 35), TRUE},
        // Over the weekends on which the clocks change.
        {Local(2024, 3, 8, 16, 0), Local(2024, 3, 11, 9, 30)},
        {Local(2024, 11, 1, 16, 0), Local(2024, 11, 4, 9, 30)},
        {Local(2024, 3, 28, 16, 0), Local(2024, 4, 1, 9, 30)}, // Good Friday between
    };
    for (const StepCase& c : cases)
        EXPECT_EQ(Text(Next(c.from, kFiveMinutes, c.noOpenBar)), Text(c.expected)) << Text(c.from);
}

TEST_F(MarketTimeFrameTest, NextBarOnACentralTimeComputerIsAnHourEarlier)
{
    // A Central computer runs an hour behind New York, so the session of 9:30 to 16:00 becomes
    // 8:30 to 15:00 on its clock.
    SetMarketTimeOffset(3600);
    const StepCase cases[] = {
        {Local(2024, 3, 14, 14, 55), Local(2024, 3, 14, 15, 0)},
        {Local(2024, 3, 14, 15, 0), Local(2024, 3, 15, 8, 30)},
        {Local(2024, 3, 15, 15, 0), Local(2024, 3, 18, 8, 30)},
        {Local(2024, 2, 16, 15, 0), Local(2024, 2, 20, 8, 30)},
        {Local(2024, 3, 14, 7, 0), Local(2024, 3, 14, 8, 30)},
        {Local(2024, 3, 15, 15, 0), Local(2024, 3, 18, 8, 35), TRUE},
    };
    for (const StepCase& c : cases)
        EXPECT_EQ(Text(Next(c.from, kFiveMinutes, c.noOpenBar)), Text(c.expected)) << Text(c.from);
    // A foreign market ignores the offset and has its flag switched off in the caller's frame.
    CMarketTimeFrame foreign(Local(2024, 3, 14, 10, 0), CTimeSpan(kFiveMinutes));
    foreign.m_MarketID = 5;
    EXPECT_EQ(Text(GetNextBarTime(&foreign)), Text(Local(2024, 3, 14, 10, 5)));
    EXPECT_FALSE(foreign.m_bUseOffset);
}

TEST_F(MarketTimeFrameTest, PreviousFiveMinuteBar)
{
    // Mirrors the forward steps: the open goes back to the last close, and a time after the close,
    // such as 17:00, goes to 16:00. Without an opening bar 9:35 is the first of the day, so it
    // goes back to the day before.
    const StepCase cases[] = {
        {Local(2024, 3, 14, 10, 0), Local(2024, 3, 14, 9, 55)},
        {Local(2024, 3, 15, 9, 30), Local(2024, 3, 14, 16, 0)},
        {Local(2024, 3, 18, 9, 30), Local(2024, 3, 15, 16, 0)},
        {Local(2024, 2, 20, 9, 30), Local(2024, 2, 16, 16, 0)},
        {Local(2024, 3, 14, 17, 0), Local(2024, 3, 14, 16, 0)},
        {Local(2024, 3, 11, 9, 30), Local(2024, 3, 8, 16, 0)},
        {Local(2024, 3, 14, 9, 35), Local(2024, 3, 13, 16, 0), TRUE},
    };
    for (const StepCase& c : cases)
        EXPECT_EQ(Text(Previous(c.from, kFiveMinutes, c.noOpenBar)), Text(c.expected)) << Text(c.from);
    SetMarketTimeOffset(3600);
    EXPECT_EQ(Text(Previous(Local(2024, 3, 18, 8, 30), kFiveMinutes)), Text(Local(2024, 3, 15, 15, 0)));
}

TEST_F(MarketTimeFrameTest, DailyBarsStandAtTheCloseOrAtMidnight)
{
    const int64_t day = 86400;
    // A daily bar keeps the style it came with: 16:00 steps to 16:00 and midnight to midnight. A
    // time inside the session, such as 11:00, goes to the close of the same day.
    const StepCase next[] = {
        {Local(2024, 3, 15, 16, 0), Local(2024, 3, 18, 16, 0)},
        {Local(2024, 3, 14, 16, 0), Local(2024, 3, 15, 16, 0)},
        {Local(2024, 3, 14, 11, 0), Local(2024, 3, 14, 16, 0)},
        {Local(2024, 3, 14, 0, 0), Local(2024, 3, 15, 0, 0)},
        // A midnight bar stepping onto a weekend goes to the weekend date's close first.
        {Local(2024, 3, 15, 0, 0), Local(2024, 3, 18, 16, 0)},
        {Local(2024, 3, 8, 16, 0), Local(2024, 3, 11, 16, 0)},
        {Local(2024, 2, 16, 16, 0), Local(2024, 2, 20, 16, 0)},
    };
    for (const StepCase& c : next)
        EXPECT_EQ(Text(Next(c.from, day)), Text(c.expected)) << Text(c.from);
    const StepCase previous[] = {
        {Local(2024, 3, 18, 16, 0), Local(2024, 3, 15, 16, 0)},
        {Local(2024, 3, 15, 16, 0), Local(2024, 3, 14, 16, 0)},
        {Local(2024, 2, 20, 16, 0), Local(2024, 2, 16, 16, 0)},
        {Local(2024, 3, 15, 0, 0), Local(2024, 3, 14, 0, 0)},
    };
    for (const StepCase& c : previous)
        EXPECT_EQ(Text(Previous(c.from, day)), Text(c.expected)) << Text(c.from);
}

TEST_F(MarketTimeFrameTest, ZeroIntervalAndMissingFrames)
{
    const CTime t = Local(2024, 3, 14, 10, 1);
    // With no interval there is no step, and the start comes back unchanged even though 10:01 is
    // on no five-minute mark.
    EXPECT_EQ(Next(t, 0), t);
    EXPECT_EQ(Previous(t, 0), t);
    EXPECT_EQ(GetNextBarTime(nullptr).GetTime(), 0);
    EXPECT_EQ(StepToNextBarTime(nullptr).GetTime(), 0);
    EXPECT_EQ(Next(CTime(), kFiveMinutes).GetTime(), 0);
    EXPECT_EQ(CountBars(nullptr, -1), 0);
    // A previous bar of no time starts from now.
    QxFixedNowScope now(Local(2024, 3, 14, 10, 2).GetTime());
    // Braces are needed: with parentheses this line would declare a function instead of a frame.
    CMarketTimeFrame frame{CTimeEx(), CTimeSpan(kFiveMinutes)};
    EXPECT_EQ(Text(GetPreviousBarTime(&frame)), Text(Local(2024, 3, 14, 10, 0)));
    // The current time is written into the caller's frame, so a second call would start from 10:02
    // and no longer from an empty time.
    EXPECT_EQ(frame.m_Time.GetTime(), Local(2024, 3, 14, 10, 2));
}

TEST_F(MarketTimeFrameTest, FuturesAndForexWeekendPause)
{
    CMarketTimeFrame futures;
    futures.m_bFuturesForex = TRUE;
    CMarketTimeFrame foreignFutures = futures;
    // Set again because copying a frame drops this flag, as the check further down confirms.
    foreignFutures.m_bFuturesForex = TRUE;
    foreignFutures.m_MarketID = 5;
    CMarketTimeFrame stocks;
    CMarketTimeFrame everyDay;
    everyDay.m_bSkipWeekends = FALSE;
    everyDay.m_bSkipHolidays = FALSE;
    // The futures week pauses from Friday 14:00 to Sunday 13:00, and both edges are tested to the
    // minute. Foreign futures are closed on the Saturday but open at 1:00 on Sunday. For stocks
    // the answer goes by the date: Friday 20:00 is after the close and still does not count as
    // closed.
    const struct {
        const CMarketTimeFrame* frame;
        CTime time;
        BOOL closed;
    } cases[] = {
        {&futures, Local(2024, 3, 15, 13, 59), FALSE},
        {&futures, Local(2024, 3, 15, 14, 0), TRUE},
        {&futures, Local(2024, 3, 16, 12, 0), TRUE},
        {&futures, Local(2024, 3, 17, 12, 59), TRUE},
        {&futures, Local(2024, 3, 17, 13, 0), FALSE},
        {&futures, Local(2024, 2, 19, 12, 0), TRUE}, // holiday
        {&foreignFutures, Local(2024, 3, 15, 20, 0), FALSE},
        {&foreignFutures, Local(2024, 3, 16, 20, 0), TRUE},
        {&foreignFutures, Local(2024, 3, 17, 1, 0), FALSE},
        {&stocks, Local(2024, 3, 15, 20, 0), FALSE},
        {&stocks, Local(2024, 3, 16, 12, 0), TRUE},
        {&stocks, Local(2024, 3, 17, 13, 0), TRUE},
        {&stocks, Local(2024, 2, 19, 12, 0), TRUE},
        {&everyDay, Local(2024, 3, 16, 12, 0), FALSE},
        {&everyDay, Local(2024, 2, 19, 12, 0), FALSE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsNonTradingTime(c.frame, c.time), c.closed) << Text(c.time);

    // The copy does not inherit the futures weekend.
    EXPECT_FALSE(CMarketTimeFrame(futures).m_bFuturesForex);

    // Futures bars step plainly over the pause: 13:50, 13:55, then Sunday 13:00 and 13:05.
    EXPECT_EQ(CountBarsBetween(Local(2024, 3, 15, 13, 50), Local(2024, 3, 17, 13, 5), "ES@1",
                               CTimeSpan(kFiveMinutes), -1),
              4);
    // The symbol decides which calendar the count follows. The same span gives 28 for the stock
    // below: 13:50 to 16:00 holds 130 / 5 + 1 = 27 bars, and Monday's open is one more.
    EXPECT_EQ(CountBarsBetween(Local(2024, 3, 15, 13, 50), Local(2024, 3, 17, 13, 5), "EUR/USD",
                               CTimeSpan(kFiveMinutes), -1),
              4);
    // A stock's session ends at 16:00 and the count runs on to the next bar after the end.
    EXPECT_EQ(CountBarsBetween(Local(2024, 3, 15, 13, 50), Local(2024, 3, 17, 13, 5), "MSFT",
                               CTimeSpan(kFiveMinutes), -1),
              28);
}

TEST_F(MarketTimeFrameTest, Alignment)
{
    // Direction 1 moves forward to a mark and 0 moves back. The marks are not always the interval
    // apart: with 25 minutes 10:07 goes to 10:10 or 10:05, with 45 minutes to 10:15, and with one
    // minute 10:01 goes on to 10:05. From an hour upwards the results are whole hours, so a daily
    // interval takes 9:30 to 10:00 and leaves 16:00 where it is.
    const struct {
        CTime time;
        int64_t interval;
        int direction;
        CTime expected;
    } cases[] = {
        {Local(2024, 3, 14, 10, 2, 30), 15 * 60, 1, Local(2024, 3, 14, 10, 15)},
        {Local(2024, 3, 14, 10, 2, 30), 15 * 60, 0, Local(2024, 3, 14, 10, 0)},
        {Local(2024, 3, 14, 10, 7), 25 * 60, 1, Local(2024, 3, 14, 10, 10)},
        {Local(2024, 3, 14, 10, 7), 25 * 60, 0, Local(2024, 3, 14, 10, 5)},
        {Local(2024, 3, 14, 10, 7), 45 * 60, 1, Local(2024, 3, 14, 10, 15)},
        {Local(2024, 3, 14, 10, 50), 40 * 60, 0, Local(2024, 3, 14, 10, 40)},
        {Local(2024, 3, 14, 10, 52), 50 * 60, 1, Local(2024, 3, 14, 11, 0)},
        {Local(2024, 3, 14, 9, 30), 3600, 1, Local(2024, 3, 14, 10, 0)},
        {Local(2024, 3, 14, 9, 30), 3600, 0, Local(2024, 3, 14, 9, 0)},
        {Local(2024, 3, 14, 9, 30), 86400, 1, Local(2024, 3, 14, 10, 0)},
        {Local(2024, 3, 14, 16, 0), 86400, 1, Local(2024, 3, 14, 16, 0)},
        {Local(2024, 3, 14, 9, 30), 2 * 3600, 1, Local(2024, 3, 14, 10, 0)},
        {Local(2024, 3, 14, 11, 30), 2 * 3600, 1, Local(2024, 3, 14, 12, 0)},
        {Local(2024, 3, 14, 11, 30), 2 * 3600, 0, Local(2024, 3, 14, 10, 0)},
        {Local(2024, 3, 14, 10, 1), 60, 1, Local(2024, 3, 14, 10, 5)},
    };
    for (const auto& c : cases) {
        // A copy, because the alignment writes through the pointer and the message still needs the
        // starting time.
        CTime t = c.time;
        const CTimeSpan interval(c.interval);
        AlignTimeToInterval(&t, &interval, c.direction);
        EXPECT_EQ(Text(t), Text(c.expected)) << Text(c.time) << " / " << c.interval << " / " << c.direction;
    }
}

TEST_F(MarketTimeFrameTest, BarCounts)
{
    const CTimeSpan five(kFiveMinutes), day(86400);
    // Both ends count: 10:00, 10:05, 10:10 and 10:15 make 4. A last argument of -1 sets no limit,
    // while 2 cuts the count to 2. An end before the start gives 0, and equal ends give 1.
    EXPECT_EQ(CountBarsBetween(Local(2024, 3, 14, 10, 0), Local(2024, 3, 14, 10, 15), five, -1), 4);
    EXPECT_EQ(CountBarsBetween(Local(2024, 3, 14, 10, 0), Local(2024, 3, 14, 10, 15), five, 2), 2);
    EXPECT_EQ(CountBarsBetween(Local(2024, 3, 14, 10, 15), Local(2024, 3, 14, 10, 0), five, -1), 0);
    EXPECT_EQ(CountBarsBetween(Local(2024, 3, 14, 10, 0), Local(2024, 3, 14, 10, 0), five, -1), 1);
    // Over a night: 15:50, 15:55, 16:00, then 9:30 and 9:35.
    EXPECT_EQ(CountBarsBetween(Local(2024, 3, 14, 15, 50), Local(2024, 3, 15, 9, 35), five, -1), 5);
    // Daily intervals count calendar days, both ends included, weekends too.
    EXPECT_EQ(CountBarsBetween(Local(2024, 3, 11, 16, 0), Local(2024, 3, 18, 16, 0), day, -1), 8);
    EXPECT_EQ(CountBarsBetween(Local(2024, 3, 11, 16, 0), Local(2024, 3, 18, 16, 0), day, 3), 3);

    CMarketTimeFrame frame(Local(2024, 3, 14, 10, 0), Local(2024, 3, 14, 10, 15), five);
    EXPECT_EQ(CountBars(&frame, -1), 4);
    // Counting moves the frame's own time along to the end, so a caller who counts again must
    // first reset it.
    EXPECT_EQ(frame.m_Time.GetTime(), Local(2024, 3, 14, 10, 15));
}

TEST_F(MarketTimeFrameTest, EstimatedBarInterval)
{
    const CTime open = Local(2024, 3, 14, 9, 30);
    const auto at = [&](int minutes) { return (open + CTimeSpan(minutes * 60)).GetTime(); };
    // Two gaps of five minutes give the interval but do not confirm it, while four do. In the row
    // with seconds the gaps are 320 s each after the repeated first time, and dropping the seconds
    // leaves 300. Fewer than two times leave no gap to measure, and the answer is one day,
    // unconfirmed.
    const struct {
        std::vector<__time64_t> times;
        int64_t expected;
        BOOL confirmed;
    } cases[] = {
        {{at(0), at(5), at(10), at(20)}, 300, FALSE},
        {{at(0), at(5), at(10), at(15), at(20)}, 300, TRUE},
        {{at(0)}, 86400, FALSE},
        {{}, 86400, FALSE},
        // Gaps of zero or less are skipped; seconds are dropped from an intraday gap.
        {{at(0), at(0), at(5) + 20, at(10) + 40, at(16), at(21) + 20, at(26) + 40}, 300, TRUE},
        {{at(0), at(-5), at(60), at(65)}, 300, FALSE},
        // Daily bars keep their whole gap.
        {{at(0), at(1440), at(4 * 1440), at(5 * 1440), at(6 * 1440), at(7 * 1440)}, 86400, TRUE},
    };
    for (const auto& c : cases) {
        // Neither TRUE nor FALSE, so a flag that is never written fails the comparison.
        BOOL confirmed = 7;
        const CTimeSpan interval =
            EstimateBarInterval(c.times.data(), static_cast<int>(c.times.size()), &confirmed);
        EXPECT_EQ(interval.GetTotalSeconds(), c.expected) << c.times.size();
        EXPECT_EQ(confirmed, c.confirmed) << c.times.size();
    }
    // A null array gives the one-day default whatever the count says.
    EXPECT_EQ(EstimateBarInterval(nullptr, 5).GetTotalSeconds(), 86400);
}

TEST_F(MarketTimeFrameTest, TradingDayAndLatestBar)
{
    {
        // On a Saturday the trading day looks forward to Monday, while the latest bar looks back
        // to Friday.
        QxFixedNowScope now(Local(2024, 3, 16, 12, 0).GetTime()); // Saturday
        EXPECT_EQ(Text(GetTradingDayOpen(nullptr)), Text(Local(2024, 3, 18, 9, 30)));
        EXPECT_EQ(Text(GetTradingDayClose(nullptr)), Text(Local(2024, 3, 18, 16, 0)));
        EXPECT_EQ(Text(GetLatestBarTime(nullptr)), Text(Local(2024, 3, 15)));
        SetMarketTimeOffset(3600);
        EXPECT_EQ(Text(GetTradingDayOpen(nullptr)), Text(Local(2024, 3, 18, 8, 30)));
        CMarketTimeFrame noOffset;
        noOffset.m_bUseOffset = FALSE;
        EXPECT_EQ(Text(GetTradingDayClose(&noOffset)), Text(Local(2024, 3, 18, 16, 0)));
        // The blocks below expect New York hours, so the offset is cleared here and not left to
        // TearDown.
        SetMarketTimeOffset(0);
    }
    {
        QxFixedNowScope now(Local(2024, 3, 13, 12, 0).GetTime()); // Wednesday before the close
        EXPECT_EQ(Text(GetLatestBarTime(nullptr)), Text(Local(2024, 3, 12)));
    }
    {
        QxFixedNowScope now(Local(2024, 3, 13, 17, 0).GetTime()); // after the close
        EXPECT_EQ(Text(GetLatestBarTime(nullptr)), Text(Local(2024, 3, 13)));
        CMarketTimeFrame withTime;
        // With the time kept, the result after the close is 16:05, one five-minute step past the
        // close, and not midnight of the date.
        withTime.m_bDateOnly = FALSE;
        EXPECT_EQ(Text(GetLatestBarTime(&withTime)), Text(Local(2024, 3, 13, 16, 5)));
    }
    {
        QxFixedNowScope now(Local(2024, 2, 20, 12, 0).GetTime()); // the Tuesday after President's Day
        EXPECT_EQ(Text(GetLatestBarTime(nullptr)), Text(Local(2024, 2, 16)));
        CMarketTimeFrame foreign;
        // US holidays and the wait for the close do not hold this market back: at noon on Tuesday
        // its latest bar is that same day, where the US answer goes back to Friday the 16th.
        foreign.m_MarketID = 9;
        EXPECT_EQ(Text(GetLatestBarTime(&foreign)), Text(Local(2024, 2, 20)));
    }
}

TEST_F(MarketTimeFrameTest, TradingDayInfoMovesOnAfterMidnight)
{
    // Must come before info, whose constructor takes the day from the current time.
    QxFixedNowScope now(Local(2024, 3, 13, 12, 0).GetTime());
    CTradingDayInfo info;
    EXPECT_EQ(Text(info.m_Open), Text(Local(2024, 3, 13, 9, 30)));
    EXPECT_EQ(Text(info.m_Close), Text(Local(2024, 3, 13, 16, 0)));
    EXPECT_EQ(Text(info.m_Expiry), Text(Local(2024, 3, 14)));
    EXPECT_EQ(info.m_MinutesOpen, 390);
    EXPECT_TRUE(info.IsCurrent(Local(2024, 3, 13, 23, 59, 59)));
    // The expiry instant still belongs to the old day; the info runs out after midnight, not at
    // it.
    EXPECT_TRUE(info.IsCurrent(Local(2024, 3, 14)));
    QxSetFixedNow(Local(2024, 3, 14, 1, 0).GetTime());
    // Besides returning FALSE, this call reloads the info for the new day, which the two checks
    // after it rely on. The clock has to be moved first, since the new day is taken from it.
    EXPECT_FALSE(info.IsCurrent(Local(2024, 3, 14, 1, 0)));
    EXPECT_EQ(Text(info.m_Open), Text(Local(2024, 3, 14, 9, 30)));
    EXPECT_EQ(Text(info.m_Expiry), Text(Local(2024, 3, 15)));
}

TEST_F(MarketTimeFrameTest, SessionTimesOnADate)
{
    const CTime t = Local(2024, 3, 14, 13, 17);
    const CTimeSpan offset(3600);
    EXPECT_EQ(GetMarketOpenOnDate(nullptr, t), Local(2024, 3, 14, 9, 30));
    EXPECT_EQ(GetMarketCloseOnDate(nullptr, t, &offset), Local(2024, 3, 14, 15, 0));
    EXPECT_FALSE(IsNotMarketOpenTime(Local(2024, 3, 14, 9, 30)));
    EXPECT_TRUE(IsNotMarketOpenTime(Local(2024, 3, 14, 9, 35)));
    // The offset is taken off the open before comparing: 9:30 less one hour is 8:30, so that time
    // counts as the open.
    EXPECT_FALSE(IsNotMarketOpenTime(Local(2024, 3, 14, 8, 30), &offset));
    CMarketTimeFrame broken;
    // An hour outside 0 to 23 must raise an exception and not run over into the next day.
    broken.m_OpenHour = 24;
    try {
        GetMarketOpenOnDate(&broken, t);
        ADD_FAILURE() << "no exception";
    } catch (const COleException& e) {
        EXPECT_EQ(e.m_sc, E_FAIL);
    }
}

// Computers far east of New York: the offset is what the start-up computes there in March 2024
// (New York on daylight time).
class FarZoneTimeFrameTest : public ::testing::Test {
protected:
    // This fixture has no SetUp and no zone; each test sets both zone and offset, and the offset
    // is put back here.
    void TearDown() override { SetMarketTimeOffset(static_cast<int>(m_saved.GetTotalSeconds())); }

    CTimeSpan m_saved = GetMarketTimeOffset();
};

TEST_F(FarZoneTimeFrameTest, MidnightDailyBarsKeepTheirDatesOnAUtcComputer)
{
    LocalZoneScope zone("UTC");
    // New York is at UTC-4 in March after the clock change. Shifting a midnight bar by that much
    // would turn 0:00 on the 14th into 20:00 on the 13th, and the bar would lose its date.
    SetMarketTimeOffset(-4 * 3600);
    const int64_t day = 86400;
    // 14 and 15 March 2024 are a Thursday and a Friday.
    const StepCase next[] = {
        {Local(2024, 3, 14, 0, 0), Local(2024, 3, 15, 0, 0)},
        {Local(2024, 3, 15, 0, 0), Local(2024, 3, 18, 16, 0)},
    };
    for (const StepCase& c : next)
        EXPECT_EQ(Text(Next(c.from, day)), Text(c.expected)) << Text(c.from);
    // Monday's midnight bar goes back to Friday's, so the weekend is judged by the bar's own date.
    const StepCase previous[] = {
        {Local(2024, 3, 15, 0, 0), Local(2024, 3, 14, 0, 0)},
        {Local(2024, 3, 19, 0, 0), Local(2024, 3, 18, 0, 0)},
        {Local(2024, 3, 18, 0, 0), Local(2024, 3, 15, 0, 0)},
    };
    for (const StepCase& c : previous)
        EXPECT_EQ(Text(Previous(c.from, day)), Text(c.expected)) << Text(c.from);
}

TEST_F(FarZoneTimeFrameTest, HourlyBarsOfASessionAcrossMidnightOnATokyoComputer)
{
    LocalZoneScope zone("Asia/Tokyo");
    // Tokyo is at UTC+9 and New York at UTC-4, 13 hours apart: 9:30 becomes 22:30, and 16:00
    // becomes 5:00 on the next date.
    SetMarketTimeOffset(-13 * 3600);
    const int64_t hour = 3600;
    // The New York session of Thursday 14 March runs from 22:30 Thursday to 5:00 Friday here.
    const StepCase previous[] = {
        {Local(2024, 3, 15, 3, 0), Local(2024, 3, 15, 2, 0)},
        {Local(2024, 3, 15, 0, 0), Local(2024, 3, 14, 23, 0)},
        {Local(2024, 3, 15, 10, 0), Local(2024, 3, 15, 5, 0)},
        {Local(2024, 3, 15, 23, 0), Local(2024, 3, 15, 5, 0)},
        {Local(2024, 3, 18, 23, 0), Local(2024, 3, 16, 5, 0)}, // over the weekend
    };
    // The close of New York's Friday falls on Saturday 5:00 here, so a local weekend date can
    // still hold a valid bar, and midnight inside a session is an ordinary step.
    for (const StepCase& c : previous)
        EXPECT_EQ(Text(Previous(c.from, hour)), Text(c.expected)) << Text(c.from);
    // From Friday 5:00 the step goes to 23:00, a whole hour, while across the weekend it lands on
    // the open itself, 22:30 on Monday.
    const StepCase next[] = {
        {Local(2024, 3, 15, 3, 0), Local(2024, 3, 15, 4, 0)},
        {Local(2024, 3, 14, 23, 0), Local(2024, 3, 15, 0, 0)},
        {Local(2024, 3, 15, 5, 0), Local(2024, 3, 15, 23, 0)},
        {Local(2024, 3, 16, 5, 0), Local(2024, 3, 18, 22, 30)}, // over the weekend
    };
    for (const StepCase& c : next)
        EXPECT_EQ(Text(Next(c.from, hour)), Text(c.expected)) << Text(c.from);
    // 23:00 to 5:00 holds seven hourly bars, both ends counted.
    EXPECT_EQ(CountBarsBetween(Local(2024, 3, 14, 23, 0), Local(2024, 3, 15, 5, 0), CTimeSpan(hour), -1), 7);
}

} // namespace
