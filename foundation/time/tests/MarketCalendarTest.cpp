/*
 * Checks the US market holidays, Good Friday and the offset between New York and the computer's
 * clock. The holiday rules are worked out a second time here from weekday arithmetic and a fixed
 * Easter table, and every day of 36 years is compared with them. The market offset is state of the
 * whole process, so tests that set it put the old value back. The Eastern offset test takes its
 * zone from the environment and is skipped when that zone is not in its table.
 */
#include "foundation/time/MarketCalendar.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "foundation/time/tests/LocalZone.h"
#include "platform/core/Clock.h"

namespace {

using Date = std::tuple<int, int, int>;

class MarketCalendarTest : public ::testing::Test {
protected:
    // Being a member, the zone is set before a test body runs and restored after it, and also
    // before the members of derived fixtures are initialised.
    LocalZoneScope m_zone{"America/New_York"};
};

CTime Local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return CTime(y, mo, d, h, mi, s, -1);
}

int WeekdayOf(int y, int m, int d)
{
    // Numbered from 0 for Sunday to 6 for Saturday, which Observed and NthWeekday rely on.
    return QxWeekdayFromDays(QxDaysFromCivil(y, m, d));
}

int NthWeekday(int y, int m, int weekday, int n)
{
    // Adding 7 keeps the left side of % from going negative. For Thanksgiving 2024, 1 November is
    // a Friday (5), so the first Thursday is 1 + (4 - 5 + 7) % 7 = 7 and the fourth is 7 + 21 =
    // 28.
    const int first = 1 + (weekday - WeekdayOf(y, m, 1) + 7) % 7;
    return first + 7 * (n - 1);
}

Date Shifted(int y, int m, int d, int days)
{
    int64_t year = 0;
    int month = 0, day = 0;
    // Going through a day number lets the shift cross a month or year end: 1 April 2018 less 2
    // days is 30 March.
    QxCivilFromDays(QxDaysFromCivil(y, m, d) + days, &year, &month, &day);
    return {static_cast<int>(year), month, day};
}

// A date on a Saturday is observed on the Friday before, on a Sunday on the Monday after.
Date Observed(int y, int m, int d)
{
    const int wd = WeekdayOf(y, m, d);
    return Shifted(y, m, d, wd == 6 ? -1 : wd == 0 ? 1 : 0);
}

// Easter Sunday of the years 2000 to 2035.
const std::map<int, std::pair<int, int>> kEaster = {
    {2000, {4, 23}}, {2001, {4, 15}}, {2002, {3, 31}}, {2003, {4, 20}}, {2004, {4, 11}}, {2005, {3, 27}},
    {2006, {4, 16}}, {2007, {4, 8}},  {2008, {3, 23}}, {2009, {4, 12}}, {2010, {4, 4}},  {2011, {4, 24}},
    {2012, {4, 8}},  {2013, {3, 31}}, {2014, {4, 20}}, {2015, {4, 5}},  {2016, {3, 27}}, {2017, {4, 16}},
    {2018, {4, 1}},  {2019, {4, 21}}, {2020, {4, 12}}, {2021, {4, 4}},  {2022, {4, 17}}, {2023, {4, 9}},
    {2024, {3, 31}}, {2025, {4, 20}}, {2026, {4, 5}},  {2027, {3, 28}}, {2028, {4, 16}}, {2029, {4, 1}},
    {2030, {4, 21}}, {2031, {4, 13}}, {2032, {3, 28}}, {2033, {4, 17}}, {2034, {4, 9}},  {2035, {3, 25}},
};

std::map<Date, std::string> ExpectedHolidays(int y)
{
    std::map<Date, std::string> h;
    // A New Year's Day on a Saturday is not observed at all; Observed would put it on 31 December
    // of the year before, outside the year being built.
    if (WeekdayOf(y, 1, 1) != 6) h[Observed(y, 1, 1)] = "New Year's";
    h[{y, 1, NthWeekday(y, 1, 1, 3)}] = "Martin Luther King Jr Day";
    h[{y, 2, NthWeekday(y, 2, 1, 3)}] = "President's Day";
    const auto easter = kEaster.at(y);
    h[Shifted(y, easter.first, easter.second, -2)] = "Good Friday";
    // The last Monday of May is the fourth one, or the fifth if it still fits. In 2024 the fourth
    // is the 27th and 34 is too large, so 27 stands; in 2023 the fourth is the 22nd, so it becomes
    // 29.
    h[{y, 5, NthWeekday(y, 5, 1, 4) + (NthWeekday(y, 5, 1, 4) + 7 <= 31 ? 7 : 0)}] = "Memorial Day";
    if (y >= 2022) h[Observed(y, 6, 19)] = "Juneteenth";
    h[Observed(y, 7, 4)] = "Independence Day";
    h[{y, 9, NthWeekday(y, 9, 1, 1)}] = "Labor Day";
    h[{y, 11, NthWeekday(y, 11, 4, 4)}] = "Thanksgiving Day";
    h[Observed(y, 12, 25)] = "Christmas Day";
    return h;
}

TEST_F(MarketCalendarTest, EveryDayFrom2000To2035)
{
    for (int y = 2000; y <= 2035; ++y) {
        const auto expected = ExpectedHolidays(y);
        int found = 0;
        for (int64_t day = QxDaysFromCivil(y, 1, 1); day < QxDaysFromCivil(y + 1, 1, 1); ++day) {
            int64_t year = 0;
            int m = 0, d = 0;
            QxCivilFromDays(day, &year, &m, &d);
            for (int hour : {0, 12, 23}) {
                // The marker text shows that the name is left alone on a day that is no holiday.
                CString name("untouched");
                const BOOL holiday = IsUSMarketHoliday(Local(y, m, d, hour, 59, 59), &name);
                const auto it = expected.find({y, m, d});
                if (it == expected.end()) {
                    EXPECT_FALSE(holiday) << y << "-" << m << "-" << d << " " << name.GetString();
                    EXPECT_EQ(name, CString("untouched"));
                } else {
                    EXPECT_TRUE(holiday) << y << "-" << m << "-" << d << " " << it->second;
                    EXPECT_EQ(name, CString(it->second.c_str())) << y << "-" << m << "-" << d;
                }
                // Each day is asked at three hours but counted at noon alone, so the total can be
                // compared with the number of expected holidays.
                found += holiday && hour == 12;
            }
        }
        EXPECT_EQ(found, static_cast<int>(expected.size())) << y;
    }
}

TEST_F(MarketCalendarTest, NamedCases)
{
    // Picks the edges of the rules: a Saturday New Year's Day and the Friday before it, the fifth
    // Thursday of November 2012, Juneteenth a year before it counts, and the third Monday of May.
    const struct {
        CTime date;
        const char* name; // null: no holiday
    } cases[] = {
        {Local(2011, 1, 1), nullptr},           {Local(2010, 12, 31), nullptr},
        {Local(2012, 1, 2), "New Year's"},      {Local(2015, 7, 3), "Independence Day"},
        {Local(2016, 12, 26), "Christmas Day"}, {Local(2012, 11, 22), "Thanksgiving Day"},
        {Local(2012, 11, 29), nullptr},         {Local(2012, 4, 6), "Good Friday"},
        {Local(2011, 4, 22), "Good Friday"},    {Local(2021, 6, 18), nullptr},
        {Local(2022, 6, 20), "Juneteenth"},     {Local(2027, 6, 18), "Juneteenth"},
        {Local(2024, 5, 27), "Memorial Day"},   {Local(2024, 5, 20), nullptr},
    };
    for (const auto& c : cases) {
        CString name;
        EXPECT_EQ(IsUSMarketHoliday(c.date, &name), c.name ? TRUE : FALSE)
            << c.date.Format("%Y-%m-%d").GetString();
        if (c.name) {
            EXPECT_EQ(name, CString(c.name));
        }
    }
    EXPECT_TRUE(IsUSMarketHoliday(Local(2012, 4, 6, 15)));
}

TEST_F(MarketCalendarTest, GoodFridayIsMidnightTwoDaysBeforeEaster)
{
    EXPECT_EQ(GetGoodFriday(2012), Local(2012, 4, 6));
    EXPECT_EQ(GetGoodFriday(2011), Local(2011, 4, 22));
    // Asked a second time on purpose: a repeated year must give the same answer as the first call.
    EXPECT_EQ(GetGoodFriday(2011), Local(2011, 4, 22));
    // Easter on 1 April: Good Friday falls in March.
    EXPECT_EQ(GetGoodFriday(2018), Local(2018, 3, 30));
    try {
        GetGoodFriday(1899);
        // Reached when the call returns normally; without it a missing exception would pass
        // unnoticed.
        ADD_FAILURE() << "no exception";
    } catch (const COleException& e) {
        EXPECT_EQ(e.m_sc, E_FAIL);
    }
}

// Stands outside the New York fixture because it needs a zone of its own.
TEST(GoodFridayZones, MidnightInAZoneThatChangesClocksOnEasterWeekend)
{
    // Europe moved its clocks on Easter Sunday 2016 (27 March).
    LocalZoneScope zone("Europe/London");
    EXPECT_EQ(GetGoodFriday(2016), CTime(2016, 3, 25, 0, 0, 0, -1));
    EXPECT_TRUE(IsUSMarketHoliday(CTime(2016, 3, 25, 0, 0, 0, -1)));
}

TEST_F(MarketCalendarTest, GoodFridaysAgreeUnderConcurrentCallers)
{
    // More years than the cache holds, asked from several threads at once.
    std::vector<std::thread> threads;
    // One slot per thread, so the counters need no lock. They are read after the joins, and the
    // expectations run on the main thread.
    std::vector<int> wrong(4, 0);
    for (int k = 0; k < 4; ++k) {
        threads.emplace_back([k, &wrong] {
            for (int round = 0; round < 3; ++round) {
                // Threads 0 and 2 walk the odd years and threads 1 and 3 the even ones, so two
                // threads ask for the same years while the other two ask for different ones. The
                // three rounds come back to years that may have been dropped meanwhile.
                for (int y = 1971 + k; y <= 2199; y += 2) {
                    const CTime g = GetGoodFriday(y);
                    struct tm f {};
                    if (!g.GetLocalTm(&f) || f.tm_year + 1900 != y || f.tm_wday != 5 || f.tm_hour != 0)
                        ++wrong[k];
                    // Years outside 2000 to 2035 have no table entry, and at() would throw inside
                    // the thread; for them the checks for a Friday at midnight must do.
                    if (kEaster.count(y)) {
                        const auto e = kEaster.at(y);
                        const Date expected = Shifted(y, e.first, e.second, -2);
                        if (Date{y, f.tm_mon + 1, f.tm_mday} != expected) ++wrong[k];
                    }
                }
            }
        });
    }
    for (auto& t : threads)
        t.join();
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(wrong[k], 0) << k;
}

class MarketTimeOffsetTest : public MarketCalendarTest {
protected:
    void TearDown() override { SetMarketTimeOffset(static_cast<int>(m_saved.GetTotalSeconds())); }
    // Read while the fixture is built, before a test body can change the offset, so TearDown
    // restores the value found at the start.
    CTimeSpan m_saved = GetMarketTimeOffset();
};

TEST_F(MarketTimeOffsetTest, AppliesToPositiveTimesOnly)
{
    SetMarketTimeOffset(-3600);
    EXPECT_EQ(GetMarketTimeOffset().GetTotalSeconds(), -3600);
    const CTime t = Local(2024, 3, 5, 10);
    EXPECT_EQ(ApplyMarketTimeOffset(t), t - CTimeSpan(3600));
    EXPECT_EQ(ApplyMarketTimeOffset(CTime()).GetTime(), 0);
    EXPECT_EQ(ApplyMarketTimeOffset(CTime(-5)).GetTime(), -5);
    const CTimeEx ex = ApplyMarketTimeOffsetEx(CTimeEx(t, 0.75));
    EXPECT_EQ(ex.GetTime(), t - CTimeSpan(3600));
    EXPECT_EQ(ex.GetFraction(), 0.75);
    EXPECT_TRUE(ApplyMarketTimeOffsetEx(CTimeEx(CTime(), 0.5)) == CTimeEx(CTime(), 0.5));
}

// Each zone runs as its own test entry with TZ set in its environment.
TEST(USEasternOffset, SummerAndWinterByZone)
{
    struct Expected {
        int july, january;
    };
    // New York time minus local time, in seconds. Phoenix keeps UTC-7 all year while New York
    // moves between UTC-4 and UTC-5, hence 3 hours in July and 2 in January; the other zones
    // change their clocks too, so both of their values agree.
    const std::map<std::string, Expected> kByZone = {
        {"America/New_York", {0, 0}},
        {"America/Chicago", {3600, 3600}},
        {"America/Phoenix", {10800, 7200}},
        {"Europe/London", {-18000, -18000}},
    };
    const char* zone = std::getenv("TZ");
    const auto it = zone ? kByZone.find(zone) : kByZone.end();
    if (it == kByZone.end()) GTEST_SKIP() << "runs under a TZ of the table";
    {
        QxFixedNowScope now(1721044800); // 15 July 2024 12:00 UTC
        EXPECT_EQ(ComputeUSEasternOffset().GetTotalSeconds(), it->second.july);
    }
    {
        QxFixedNowScope now(1705320000); // 15 January 2024 12:00 UTC
        EXPECT_EQ(ComputeUSEasternOffset().GetTotalSeconds(), it->second.january);
    }
}

} // namespace

namespace {

TEST(RemoveMarketTimeOffset, TakesTheGivenOrTheProcessOffsetOffNonZeroTimes)
{
    const CTimeSpan hour(3600);
    EXPECT_EQ(RemoveMarketTimeOffset(CTimeEx(CTime(100000), 0.5), &hour), CTimeEx(CTime(96400), 0.5));
    EXPECT_EQ(RemoveMarketTimeOffset(CTimeEx(CTime(0), 0.5), &hour), CTimeEx(CTime(0), 0.5));
    // There is no fixture here to restore the offset. EXPECT_EQ lets the test run on after a
    // mismatch, so the last line still puts it back.
    const CTimeSpan saved = GetMarketTimeOffset();
    SetMarketTimeOffset(-7200);
    // Without a span the process offset is taken off: 100000 - (-7200) = 107200.
    EXPECT_EQ(RemoveMarketTimeOffset(CTimeEx(CTime(100000))), CTimeEx(CTime(107200)));
    SetMarketTimeOffset(static_cast<int>(saved.GetTotalSeconds()));
}

} // namespace
