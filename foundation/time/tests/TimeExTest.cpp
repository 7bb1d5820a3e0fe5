/*
 * Checks a time that carries a fraction of a second, and the calendar, span and text helpers
 * around it, against fixed results. The fixture keeps New York local time in force for the whole
 * of a test, so dates, daylight-saving changes and UTC stamps come out the same on a computer in
 * any zone. The two tests outside the fixture set a zone themselves, and the last one also pins
 * the clock. Most checks run through tables of cases, which print their input when one fails.
 */
#include "foundation/time/TimeEx.h"

#include <gtest/gtest.h>

#include "foundation/files/tests/ArchiveBytes.h"
#include "foundation/time/tests/LocalZone.h"
#include "platform/core/Clock.h"

namespace {

class TimeExTest : public ::testing::Test {
protected:
    LocalZoneScope m_zone{"America/New_York"};
};

// The final -1 leaves it to the C library to decide whether daylight saving applies on that date,
// so the result depends on the zone in force at the call. Noon on 9 March 2024 is read as standard
// time, noon on 10 March as daylight time.
CTime Local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return CTime(y, mo, d, h, mi, s, -1);
}

TEST_F(TimeExTest, OrdersByFractionWhenSecondsAreEqual)
{
    const CTime t = Local(2024, 3, 5, 12, 30, 45);
    // The third value is one second on with no fraction, so it shows that whole seconds are
    // compared before fractions.
    const CTimeEx quarter(t, 0.25), half(t, 0.5), later(t + CTimeSpan(1), 0.0);
    EXPECT_TRUE(quarter < half);
    EXPECT_FALSE(half < quarter);
    EXPECT_TRUE(half > quarter);
    EXPECT_TRUE(later > half);
    EXPECT_TRUE(half < later);
    EXPECT_TRUE(quarter != half);
    EXPECT_TRUE(quarter == CTimeEx(t, 0.25));
    // Against the plain time the fraction makes it later, never earlier.
    EXPECT_TRUE(quarter > t);
    EXPECT_FALSE(quarter < t);
    EXPECT_FALSE(CTimeEx(t) > t);
    EXPECT_TRUE(CTimeEx(t - CTimeSpan(1), 0.9) < t);
    EXPECT_TRUE(CTimeEx() == 0);
    EXPECT_TRUE(CTimeEx(-5) == -5);
    // The 32-bit argument must keep its sign when widened to 64 bits; taken as unsigned it would
    // become 4294967291.
    EXPECT_EQ(CTimeEx(int32_t{-5}).GetTime().GetTime(), -5);
    EXPECT_TRUE(quarter > 0);
    EXPECT_DOUBLE_EQ(quarter.GetTotalSeconds(), static_cast<double>(t.GetTime()) + 0.25);
    const CTimeEx moved = quarter + CTimeSpan(60);
    EXPECT_EQ(moved.GetTime(), t + CTimeSpan(60));
    EXPECT_EQ(moved.GetFraction(), 0.25);
}

TEST_F(TimeExTest, SecondsWithFractionToken)
{
    const CTime t = Local(2024, 3, 5, 12, 30, 45);
    const struct {
        double fraction;
        const char* format;
        const char* expected;
    } cases[] = {
        {0.25, "%H:%M:%S.f", "12:30:45.2500"},
        {0.0, "%H:%M:%S.f", "12:30:45.0000"},
        {0.12345, "%S.f s", "45.1235 s"},
        {0.25, "%H:%M:%S", "12:30:45"},
        {0.25, "%Y-%m-%d %S.f", "2024-03-05 45.2500"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CTimeEx(t, c.fraction).Format(c.format), CString(c.expected)) << c.format;
    const CTimeEx morning(Local(2024, 3, 5, 9, 5, 7), 0.5);
    EXPECT_EQ(FormatTimeOfDay24(morning, 1, 1), CString("9:05:07.5000"));
    EXPECT_EQ(FormatTimeOfDay24(morning, 1, 0), CString("9:05:07"));
    // The fraction flag has no effect when seconds are left out.
    EXPECT_EQ(FormatTimeOfDay24(morning, 0, 1), CString("9:05"));
}

TEST_F(TimeExTest, ArchivesSixteenBytes)
{
    // The stored form is the 64-bit time, low byte first, then the fraction as an 8-byte double.
    // 0.5 is 0x3FE0000000000000, hence six zero bytes before E0 3F. A change of order or width
    // breaks this comparison.
    const CTimeEx value(CTime(0x0102030405060708), 0.5);
    const auto bytes = StoredBytes([&](CArchive& ar) { CTimeEx(value).Serialize(ar); });
    EXPECT_EQ(bytes, (std::vector<BYTE>{0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0, 0, 0, 0, 0, 0,
                                        0xE0, 0x3F}));
    LoadingArchive ar(bytes);
    CTimeEx loaded;
    loaded.Serialize(*ar);
    EXPECT_TRUE(loaded == value);

    const CTimeEx negative(CTime(-2), -0.25);
    LoadingArchive back(StoredBytes([&](CArchive& a) { a << negative; }));
    CTimeEx read;
    *back >> read;
    EXPECT_TRUE(read == negative);

    // Ten bytes hold the whole time but just two of the fraction's eight, so the data runs out in
    // the second field and the load must throw.
    LoadingArchive truncated({1, 2, 3, 4, 5, 6, 7, 8, 0, 0});
    CTimeEx partial;
    EXPECT_THROW(partial.Serialize(*truncated), CArchiveException);
}

TEST_F(TimeExTest, DaylightSavingChanges)
{
    // Clocks went forward on 10 March 2024 at 2:00 and back on 3 November 2024 at 2:00.
    EXPECT_EQ(GetDaylightSavingShift(Local(2024, 3, 9, 12)).GetTotalSeconds(), 0);
    EXPECT_EQ(GetDaylightSavingShift(Local(2024, 3, 10, 12)).GetTotalSeconds(), -3600);
    EXPECT_EQ(GetDaylightSavingShift(Local(2024, 11, 4, 12)).GetTotalSeconds(), 0);

    const CTime noonAfter = Local(2024, 3, 10, 12);
    EXPECT_EQ((noonAfter - Local(2024, 3, 9, 12)).GetTotalSeconds(), 23 * 3600);
    EXPECT_TRUE(CTimeEx(noonAfter).IsSameTimeOfDay(CTimeEx(Local(2024, 3, 9, 12))));
    // 86400 seconds after Saturday noon is 13:00 on Sunday, because the clocks skipped an hour in
    // between. The time of day therefore differs, while the two noons above match although they
    // are 23 hours apart.
    EXPECT_FALSE(CTimeEx(noonAfter).IsSameTimeOfDay(CTimeEx(Local(2024, 3, 9, 12) + CTimeSpan(86400))));

    // 2024-03-10 05:00 UTC is midnight before the change, 2024-03-11 03:59:59 UTC the last second after.
    EXPECT_EQ(GetPeriodBoundary(noonAfter, 1, 2).GetTime(), 1710046800);
    // The day is 1710129599 - 1710046800 + 1 = 82800 seconds long, so its end cannot be found by
    // adding 86399 to its start.
    EXPECT_EQ(GetPeriodBoundary(noonAfter, 0, 2).GetTime(), 1710129599);
    EXPECT_EQ(GetPeriodBoundary(Local(2024, 11, 3, 12), 0, 2).GetTime(), 1730696399);
    // A 23-hour day still spans two dates.
    EXPECT_EQ(CountDaysSpanned(Local(2024, 3, 10), Local(2024, 3, 11), -1), 2);
    EXPECT_EQ(MakeCheckedTime(2024, 3, 10, 12, 0, 0).GetTime(), noonAfter.GetTime());
    // The last argument states whether the clock time is daylight time. Noon as standard time is
    // 17:00 UTC and as daylight time 16:00 UTC, which gives the 3600.
    EXPECT_EQ(MakeCheckedTime(2024, 7, 1, 12, 0, 0, 0).GetTime() -
                  MakeCheckedTime(2024, 7, 1, 12, 0, 0, 1).GetTime(),
              3600);
}

TEST_F(TimeExTest, PeriodBoundaries)
{
    const CTime t = Local(2012, 2, 29, 10, 17, 33);
    // A start of 1 asks for the first second of the period; 0 and 2 both give the last. Units 0 to
    // 4 run year, month, day, hour, minute, and the unlisted unit 9 acts as a day. The leap day
    // makes the month end on the 29th.
    const struct {
        int start, unit;
        CTime expected;
    } cases[] = {
        {1, 0, Local(2012, 1, 1)},
        {0, 0, Local(2012, 12, 31, 23, 59, 59)},
        {1, 1, Local(2012, 2, 1)},
        {0, 1, Local(2012, 2, 29, 23, 59, 59)},
        {1, 2, Local(2012, 2, 29)},
        {0, 2, Local(2012, 2, 29, 23, 59, 59)},
        {0, 9, Local(2012, 2, 29, 23, 59, 59)},
        {1, 3, Local(2012, 2, 29, 10)},
        {0, 3, Local(2012, 2, 29, 10, 59, 59)},
        {1, 4, Local(2012, 2, 29, 10, 17)},
        {2, 4, Local(2012, 2, 29, 10, 17, 59)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetPeriodBoundary(t, c.start, c.unit), c.expected) << c.start << " " << c.unit;
    EXPECT_EQ(GetPeriodBoundary(Local(2011, 2, 10), 0, 1), Local(2011, 2, 28, 23, 59, 59));
    EXPECT_EQ(GetPeriodBoundary(Local(2999, 12, 31) + CTimeSpan(5 * 86400), 1, 0), Local(3000, 1, 1));
    // Times of zero and below give zero. In New York, time 0 still falls in 1969, so a real start
    // of year would be negative.
    EXPECT_EQ(GetPeriodBoundary(CTime(), 1, 0).GetTime(), 0);
    EXPECT_EQ(GetPeriodBoundary(CTime(-100), 1, 0).GetTime(), 0);
}

TEST_F(TimeExTest, CheckedTimesAndCalendarRows)
{
    // A year, month or day out of range gives time zero instead of being carried into the next
    // unit.
    EXPECT_EQ(MakeCheckedTime(1969, 12, 31, 0, 0, 0).GetTime(), 0);
    EXPECT_EQ(MakeCheckedTime(3001, 1, 1, 0, 0, 0).GetTime(), 0);
    EXPECT_EQ(MakeCheckedTime(2024, 13, 1, 0, 0, 0).GetTime(), 0);
    EXPECT_EQ(MakeCheckedTime(2024, 0, 1, 0, 0, 0).GetTime(), 0);
    EXPECT_EQ(MakeCheckedTime(2024, 1, 32, 0, 0, 0).GetTime(), 0);
    EXPECT_EQ(MakeCheckedTime(2024, 1, 0, 0, 0, 0).GetTime(), 0);
    // Hours, minutes and seconds run over.
    EXPECT_EQ(MakeCheckedTime(2024, 3, 5, 25, 0, 0), Local(2024, 3, 6, 1));
    EXPECT_EQ(MakeCheckedTime(2024, 3, 5, 10, 0, 75), Local(2024, 3, 5, 10, 1, 15));

    // February has 28 days since no year is passed, and month numbers outside 1 to 12 give 31.
    const struct {
        int month, days;
    } months[] = {{0, 31}, {1, 31}, {2, 28}, {4, 30}, {9, 30}, {12, 31}, {13, 31}, {-4, 31}};
    for (const auto& m : months)
        EXPECT_EQ(GetDaysInMonth(m.month), m.days) << m.month;

    EXPECT_TRUE(IsOnWeekend(Local(2024, 3, 9, 23, 59, 59)));
    EXPECT_TRUE(IsOnWeekend(Local(2024, 3, 10)));
    EXPECT_FALSE(IsOnWeekend(Local(2024, 3, 11)));
    EXPECT_FALSE(IsOnWeekend(Local(2024, 3, 8, 23, 59, 59)));

    // March 2024 begins on a Friday.
    const struct {
        int day, row;
    } rows[] = {{1, 1}, {2, 1}, {3, 2}, {9, 2}, {10, 3}, {30, 5}, {31, 6}};
    for (const auto& r : rows) {
        const CTime date = Local(2024, 3, r.day, 12);
        EXPECT_EQ(GetWeekOfMonth(date), r.row) << r.day;
        EXPECT_EQ(GetWeekOfMonth(date.GetDayOfWeek(), r.day), r.row) << r.day;
    }
    const struct {
        int day, occurrence;
    } occurrences[] = {{1, 1}, {7, 1}, {8, 2}, {15, 3}, {21, 3}, {22, 4}, {28, 4}, {29, 5}};
    for (const auto& o : occurrences) {
        // The occurrence comes from the day alone, (day - 1) / 7 + 1, so the answer must be the
        // same for each weekday.
        for (int weekday = 1; weekday <= 7; ++weekday)
            EXPECT_EQ(GetWeekdayOccurrence(weekday, o.day), o.occurrence) << o.day;
    }
}

TEST_F(TimeExTest, CountDaysSpanned)
{
    const CTime monday = Local(2024, 3, 4), friday = Local(2024, 3, 8);
    // A started day counts in full and the first date is added: 86400 seconds give 1 + 1 = 2,
    // 86401 give 2 + 1 = 3. An end before the start gives 0. A cap of -1 means no limit, and caps
    // of 0 and 1 both give 1.
    const struct {
        CTime from, to;
        int cap, expected;
    } cases[] = {
        {monday, monday, -1, 1},
        {monday + CTimeSpan(1), monday, -1, 0},
        {monday, monday + CTimeSpan(86400), -1, 2},
        {monday, monday + CTimeSpan(86401), -1, 3},
        {monday, friday, -1, 5},
        {monday, friday, 3, 3},
        {monday, friday, 0, 1},
        {monday, friday, 1, 1},
        {monday, friday, 9, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CountDaysSpanned(c.from, c.to, c.cap), c.expected)
            << (c.to - c.from).GetTotalSeconds() << " " << c.cap;
}

TEST_F(TimeExTest, SpanTexts)
{
    // 90061 seconds is one day, one hour, one minute and one second. Layouts without a day part
    // let hours run past 24, as in 25:01, except layout 8, which drops the day.
    const struct {
        int64_t span;
        int layout, pad;
        const char* separator;
        const char* expected;
    } cases[] = {
        {90061, 9, 1, ":", "01:01:01:01"},
        {90061, 3, 0, ":", "1"},
        {90061, 12, 1, ":", "25:01"},
        {90061, -1, 0, ":", "25:1"},
        {90061, 0, 0, ":", "90061"},
        {90061, 1, 0, ":", "1501"},
        {90061, 4, 1, "-", "1501-01"},
        {90061, 6, 0, " ", "1 1"},
        {90061, 7, 1, ":", "25:01:01"},
        {90061, 8, 1, ".", "01.01.01"},
        {3 * 3600 + 5 * 60, 5, 1, ":", "03:05"},
        {59, 2, 1, ":", "00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatTimeSpan(CTimeSpan(c.span), c.layout, c.pad, c.separator), CString(c.expected))
            << c.layout;
    EXPECT_EQ(PadToTwoDigits(""), CString("00"));
    EXPECT_EQ(PadToTwoDigits("7"), CString("07"));
    EXPECT_EQ(PadToTwoDigits("123"), CString("123"));

    CTimeSpan span(3 * 3600 + 125);
    TruncateSpanToMinutes(&span);
    EXPECT_EQ(span.GetTotalSeconds(), 3 * 3600 + 120);
    // A span of a day and 59 seconds keeps its seconds, unlike the shorter one above.
    CTimeSpan day(86400 + 59);
    TruncateSpanToMinutes(&day);
    EXPECT_EQ(day.GetTotalSeconds(), 86400 + 59);
    TruncateSpanToMinutes(nullptr);
}

TEST_F(TimeExTest, DateAndClockTexts)
{
    const CTime t = Local(2024, 3, 5, 9, 5, 7), evening = Local(2024, 3, 5, 21, 45, 0);
    EXPECT_EQ(FormatDate(t, 1), CString("Mar 05, 2024"));
    EXPECT_EQ(FormatDate(t, 0), CString("03/05/24"));
    EXPECT_EQ(FormatDateTime(t, 1), CString("03/05/24 9:05:07 AM"));
    EXPECT_EQ(FormatDateTime(evening, 0), CString("03/05/24 9:45 PM"));
    EXPECT_EQ(FormatTimeOfDay(t, 1, 1), CString("9:05:07 AM"));
    EXPECT_EQ(FormatTimeOfDay(t, 1, 0), CString("09:05:07 AM"));
    EXPECT_EQ(FormatTimeOfDay(t, 0, 1), CString("9:05 AM"));
    EXPECT_EQ(FormatTimeOfDay(evening, 0, 0), CString("09:45 PM"));
}

} // namespace

namespace {

TEST(TimeExTimeOfDay, ReadsTheTimeOnTheGivenDate)
{
    LocalZoneScope zone("America/New_York");
    // The date's own 17:01:02 must not show up in the results, which take just the day from it.
    const CTime date(2024, 3, 5, 17, 1, 2, -1);
    struct Case {
        const char* text;
        BOOL ok;
        int h, m, s;
        double fraction;
    };
    // Hours need two digits. Decimals past the fourth are cut, not rounded, so .99999 gives 0.9999
    // and cannot reach the next second.
    const Case cases[] = {
        {"09:30:15", TRUE, 9, 30, 15, 0.0},
        {"15:59:59.250", TRUE, 15, 59, 59, 0.25},
        {"00:00:00.99999", TRUE, 0, 0, 0, 0.9999},
        // The fraction as the C library reads it, exponents and all.
        {"10:30:15.1", TRUE, 10, 30, 15, 0.1},
        {"10:30:15.5e-1", TRUE, 10, 30, 15, 0.05},
        {"10:30:15.25.5", TRUE, 10, 30, 15, 0.25},
        {"10:30:15.", TRUE, 10, 30, 15, 0.0},
        {"10:30:15.x", TRUE, 10, 30, 15, 0.0},
        {"9:30:15", FALSE, 0, 0, 0, 0},
        {"~9:30:15", FALSE, 0, 0, 0, 0},
        {"24:00:00", FALSE, 0, 0, 0, 0},
        {"12:60:00", FALSE, 0, 0, 0, 0},
        {"ab:cd:ef", FALSE, 0, 0, 0, 0},
        {"", FALSE, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The starting value 77 shows whether a refused text left the object untouched.
        CTimeEx t(CTime(77));
        EXPECT_EQ(t.SetTimeOfDay(date, c.text), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_EQ(t.GetTime().GetTime(), 77) << c.text;
            continue;
        }
        EXPECT_EQ(t.GetTime().GetTime(), CTime(2024, 3, 5, c.h, c.m, c.s, -1).GetTime()) << c.text;
        EXPECT_DOUBLE_EQ(t.GetFraction(), c.fraction) << c.text;
    }
}

TEST(TimeExTimeOfDay, TakesOffTheGivenOffsetAndReadsTodayFromTheClock)
{
    LocalZoneScope zone("America/Chicago");
    const CTime noon(2024, 7, 1, 12, 0, 0, -1);
    // The pinned clock supplies the day. The offset is subtracted, so 10:00 with 3600 seconds
    // becomes 9:00.
    QxFixedNowScope now(noon.GetTime());
    const CTimeSpan offset(3600);
    CTimeEx t;
    ASSERT_TRUE(t.SetTimeOfDayToday("10:00:00", &offset));
    EXPECT_EQ(t.GetTime().GetTime(), CTime(2024, 7, 1, 9, 0, 0, -1).GetTime());
    EXPECT_FALSE(t.SetTimeOfDayToday("99"));
    EXPECT_FALSE(t.SetTimeOfDayToday("99.0000"));
    // "No time" is the number 99 however it is written.
    for (const char* noTime : {"9.9e1", "+99", " 99", "0x63", "099"})
        EXPECT_FALSE(t.SetTimeOfDayToday(noTime)) << noTime;
}

} // namespace
