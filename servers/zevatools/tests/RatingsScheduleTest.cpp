/*
 * Checks CalcNextUpdateDelay() against a table of New York times on two schedules,
 * kBrokerageRatingsSchedule and kEarningsSchedule. The fixture moves the process to the Chicago
 * zone and sets the market offset to match. Market() then turns each table time into local time
 * before the call, and the answer is compared as a delay in milliseconds. Zone and offset are
 * process-wide state, so both are put back after each test.
 */
#include "servers/zevatools/web/RatingsSchedule.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "foundation/time/MarketCalendar.h"

namespace {

// The computer in Chicago, an hour behind the market: the market-time offset comes from the zone
// data, and every time below is a New York wall-clock time.
class RatingsSchedule : public ::testing::Test {
protected:
    // The order matters: tzset() has to pick up the new TZ before ComputeUSEasternOffset() works
    // out the distance to New York, and the old offset has to be read before it is replaced.
    void SetUp() override
    {
        if (const char* old = std::getenv("TZ")) m_oldZone = old;
        setenv("TZ", "America/Chicago", 1);
        tzset();
        m_oldOffset = static_cast<int>(GetMarketTimeOffset().GetTotalSeconds());
        SetMarketTimeOffset(static_cast<int>(ComputeUSEasternOffset().GetTotalSeconds()));
    }
    void TearDown() override
    {
        // Undoes SetUp() for tests that run later in the same process. The zone takes effect again
        // only with the closing tzset().
        SetMarketTimeOffset(m_oldOffset);
        if (m_oldZone)
            setenv("TZ", m_oldZone->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    // A New York time as the computer's local time.
    static CTime Market(int year, int month, int day, int hour, int minute)
    {
        // The offset is New York minus local, one hour here: 10:02 in New York becomes 9:02 in
        // Chicago.
        return CTime(year, month, day, hour, minute, 0) - GetMarketTimeOffset();
    }

    // Empty when TZ was not set at all, which TearDown() answers with unsetenv() rather than an
    // empty value. The text is copied because setenv() may invalidate what getenv() returned.
    std::optional<std::string> m_oldZone;
    int m_oldOffset = 0;
};

struct ScheduleCase {
    const char* what;
    const TRatingsSchedule* schedule;
    int level;
    BOOL newData;
    int now[5];  // New York: year, month, day, hour, minute
    int next[5]; // the expected check, New York time
};

// Thursday 5 March 2026; Friday 6 March; Monday 9 March; Friday 3 April is Good Friday.
const ScheduleCase kCases[] = {
    {"premium after the session waits for 20 minutes before the next open",
     &kBrokerageRatingsSchedule,
     1,
     1,
     {2026, 3, 5, 16, 45},
     {2026, 3, 6, 9, 10}},
    {"premium on a Friday evening skips the weekend",
     &kBrokerageRatingsSchedule,
     1,
     0,
     {2026, 3, 6, 17, 0},
     {2026, 3, 9, 9, 10}},
    {"premium before a holiday skips it",
     &kBrokerageRatingsSchedule,
     1,
     1,
     {2026, 4, 2, 20, 0},
     {2026, 4, 6, 9, 10}},
    {"premium in the night before the open",
     &kBrokerageRatingsSchedule,
     1,
     1,
     {2026, 3, 5, 3, 0},
     {2026, 3, 5, 9, 10}},
    {"premium in the session falls on the 5-minute marks",
     &kBrokerageRatingsSchedule,
     1,
     1,
     {2026, 3, 5, 10, 2},
     {2026, 3, 5, 10, 5}},
    {"premium just after the close still follows the session's day",
     &kBrokerageRatingsSchedule,
     1,
     1,
     {2026, 3, 5, 16, 10},
     {2026, 3, 6, 9, 30}},
    {"free without new data looks again 5 minutes later",
     &kBrokerageRatingsSchedule,
     0,
     0,
     {2026, 3, 5, 10, 2},
     {2026, 3, 5, 10, 7}},
    {"free with new data steps from the open by two hours",
     &kBrokerageRatingsSchedule,
     0,
     1,
     {2026, 3, 5, 10, 2},
     {2026, 3, 5, 11, 30}},
    {"free with new data later in the day",
     &kBrokerageRatingsSchedule,
     0,
     1,
     {2026, 3, 5, 12, 30},
     {2026, 3, 5, 13, 30}},
    {"free with new data after the last step of the session",
     &kBrokerageRatingsSchedule,
     0,
     1,
     {2026, 3, 5, 15, 45},
     {2026, 3, 6, 9, 30}},
    {"free with new data before the open",
     &kBrokerageRatingsSchedule,
     0,
     1,
     {2026, 3, 9, 7, 0},
     {2026, 3, 9, 9, 30}},
    {"earnings premium after 18:00 waits for 2 minutes before the next open",
     &kEarningsSchedule,
     1,
     1,
     {2026, 3, 5, 18, 30},
     {2026, 3, 6, 9, 28}},
    {"earnings premium in the session falls on the 15-minute marks",
     &kEarningsSchedule,
     1,
     1,
     {2026, 3, 5, 11, 3},
     {2026, 3, 5, 11, 15}},
    {"earnings free without new data looks again 15 minutes later",
     &kEarningsSchedule,
     0,
     0,
     {2026, 3, 5, 11, 3},
     {2026, 3, 5, 11, 18}},
};

// With new data, level 0 moves in two-hour steps from the 9:30 open: 11:30, 13:30, 15:30. At 15:45
// the next step would be 17:30, after the close, so the next day's open is expected. Level 1 at
// 16:45 expects 9:10 the next morning, 16 h 25 min or 59,100,000 ms later.
TEST_F(RatingsSchedule, TheNextCheckFollowsTheLevelTheNewsAndTheSession)
{
    for (const ScheduleCase& c : kCases) {
        SCOPED_TRACE(c.what);
        const CTime now = Market(c.now[0], c.now[1], c.now[2], c.now[3], c.now[4]);
        const CTime next = Market(c.next[0], c.next[1], c.next[2], c.next[3], c.next[4]);
        // The delay is in milliseconds, so the failure text divides by 1000 for CTimeSpan. The
        // streamed part, with its second call, is evaluated only when the comparison fails.
        EXPECT_EQ(CalcNextUpdateDelay(now, c.level, c.newData, *c.schedule),
                  (next - now).GetTotalSeconds() * 1000)
            << "got "
            << (now + CTimeSpan(CalcNextUpdateDelay(now, c.level, c.newData, *c.schedule) / 1000))
                   .Format("%Y-%m-%d %H:%M")
                   .GetString()
            << " local";
    }
}

TEST_F(RatingsSchedule, BetweenTheOpensLeadAndTheOpenThePremiumCheckIsOverdue)
{
    // The callers fall back to their own minutes on an answer of 0 or less.
    for (const TRatingsSchedule* schedule : {&kBrokerageRatingsSchedule, &kEarningsSchedule}) {
        // 9:29 lies past both leads, 9:10 for the ratings and 9:28 for the earnings. At 9:15 only
        // the ratings lead has passed, so the last check uses that schedule alone.
        const CTime now = Market(2026, 3, 5, 9, 29);
        EXPECT_LT(CalcNextUpdateDelay(now, 1, 1, *schedule), 0);
    }
    EXPECT_LT(CalcNextUpdateDelay(Market(2026, 3, 5, 9, 15), 1, 1, kBrokerageRatingsSchedule), 0);
}

} // namespace
