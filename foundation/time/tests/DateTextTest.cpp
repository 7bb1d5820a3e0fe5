/*
 * Feeds tables of texts to the date parsers and compares the results with times built from local
 * fields. Both sides depend on the computer's zone, so the tests that compare local times first
 * pin it to New York for the life of the test body. Text that cannot be read must yield a defined
 * value, in most cases 0, rather than an exception. The table text is printed with a failure so
 * that the row can be found.
 */
#include "foundation/time/DateText.h"

#include <gtest/gtest.h>

#include "foundation/time/tests/LocalZone.h"
#include "platform/core/Clock.h"

namespace {

TEST(DateText, ReadsEveryFormAtLocalMidnight)
{
    LocalZoneScope zone("America/New_York");
    struct Case {
        const char* text;
        int year, month, day;
    };
    // Two-digit years split at 70: 69 becomes 2069 and 70 becomes 1970. Text without a date gives
    // local midnight of 1 January 1970, which in New York is 18000 seconds and not 0.
    const Case cases[] = {
        {"2021", 2021, 1, 1},
        {"03/15/2024", 2024, 3, 15},
        {"3/5/24", 2024, 3, 5},
        {"12/31/69", 2069, 12, 31},
        {"1/2/70", 1970, 1, 2},
        {"1/2/99", 1999, 1, 2},
        {"2024/07/04", 2024, 7, 4},
        {"20230228", 2023, 2, 28},
        {"Mar 5, 2024", 2024, 3, 5},
        {"Tuesday, March 05, 2024 3:00 PM", 2024, 3, 5},
        {"5 Dec, 1999", 1999, 12, 5},
        {"not a date", 1970, 1, 1},
        // Out-of-range parts are held to their limits.
        {"13/40/2024", 2024, 12, 31},
        {"1/1/1850", 1970, 1, 1},
        {"39990101", 3000, 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseDateText(c.text).GetTime(), CTime(c.year, c.month, c.day, 0, 0, 0, -1).GetTime())
            << c.text;
    }
}

TEST(DateText, ShortTextsAreNoDate)
{
    // These texts of at most three characters give 0, whereas four are enough for a year alone, as
    // "2021" in the table above shows.
    for (const char* text : {"", "1", "3/5"})
        EXPECT_EQ(ParseDateText(text).GetTime(), 0) << text;
}

TEST(DateText, ReadsHistoryStamps)
{
    LocalZoneScope zone("America/New_York");
    struct Case {
        const char* text;
        int year, month, day, hour, minute, second;
        double fraction;
    };
    const Case cases[] = {
        {"2024-03-05 09:30:00", 2024, 3, 5, 9, 30, 0, 0.0},
        {"2024-03-05 16:00:59.250", 2024, 3, 5, 16, 0, 59, 0.25},
        {" 2023-12-29 23:59:59\r", 2023, 12, 29, 23, 59, 59, 0.0},
        {"2024-02-29", 2024, 2, 29, 0, 0, 0, 0.0},
        // The fraction is kept below a whole second.
        {"2024-03-05 10:00:00.99999", 2024, 3, 5, 10, 0, 0, 0.9999},
    };
    for (const Case& c : cases) {
        const CTimeEx t = ParseDateTimeText(c.text);
        EXPECT_EQ(t.GetTime().GetTime(),
                  CTime(c.year, c.month, c.day, c.hour, c.minute, c.second, -1).GetTime())
            << c.text;
        EXPECT_DOUBLE_EQ(t.GetFraction(), c.fraction) << c.text;
    }
}

TEST(DateText, HistoryStampsThatAreNoTimeGiveZero)
{
    LocalZoneScope zone("America/New_York");
    // Near misses fail as a whole and leave no partial date: a one-digit hour, 30 February, hour
    // 24, minute 60, a trailing letter, a point with no digits after it.
    for (const char* text :
         {"", "E,!NO_DATA!,", "2024-03-05 9:30:00", "2024/03/05 09:30:00", "2024-02-30",
          "2024-13-01 10:00:00", "2024-03-05 24:00:00", "2024-03-05 10:60:00", "2024-03-05 10:00:00x",
          "2024-03-05 10:00:00.", "2024-03-05 10:00", "20240305 093000", "1969-12-31 10:00:00"}) {
        EXPECT_EQ(ParseDateTimeText(text).GetTime().GetTime(), 0) << text;
        EXPECT_EQ(ParseDateTimeText(text).GetFraction(), 0.0) << text;
    }
}

TEST(DateText, MonthNamesShortAndLongInAnyCase)
{
    // "De" is too short to name a month, and "Smarch" contains a month name but does not begin
    // with one.
    const std::pair<const char*, int> cases[] = {
        {"Jan", 1}, {"january", 1}, {"FEB", 2}, {"March", 3}, {"sEpTeMbEr", 9}, {"Dec", 12},
        {"De", 0},  {"", 0},        {"Foo", 0}, {"12", 0},    {"Smarch", 0},
    };
    for (const auto& [word, month] : cases)
        EXPECT_EQ(MonthFromName(word), month) << word;
}

TEST(DateText, WebDateTimesWithTheirTimeOfDay)
{
    LocalZoneScope zone("America/New_York");
    // The base's own 8:00 must not show in a result: "4:15" takes just its date, and "12/18/2026"
    // without a time gives midnight.
    const CTime base(2026, 12, 16, 8, 0, 0, -1);
    struct Case {
        const char* text;
        CTime expected;
    };
    const Case cases[] = {
        // A time alone is a time of day on the base's date.
        {"4:15", CTime(2026, 12, 16, 4, 15, 0, -1)},
        {"4:15pm", CTime(2026, 12, 16, 16, 15, 0, -1)},
        {"12:05:30 AM", CTime(2026, 12, 16, 0, 5, 30, -1)},
        {"12:00 pm", CTime(2026, 12, 16, 12, 0, 0, -1)},
        {"16:45:10", CTime(2026, 12, 16, 16, 45, 10, -1)},
        // Dates with a time, any case.
        {"Dec 18, 2026 4:15 PM", CTime(2026, 12, 18, 16, 15, 0, -1)},
        {"12/18/26 9:05:07 am", CTime(2026, 12, 18, 9, 5, 7, -1)},
        {"18 december 2026 10:00", CTime(2026, 12, 18, 10, 0, 0, -1)},
        {"12/18/2026", CTime(2026, 12, 18, 0, 0, 0, -1)},
        // Too short, too long (26 characters), or unreadable: 0.
        {"12", CTime(0)},
        {"Friday, Dec 18, 2026 4:15p", CTime(0)},
        {"25:00", CTime(0)},
        {"13:00 pm", CTime(0)},
        {"not a date at all", CTime(0)},
        {"", CTime(0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseDateTimeText(c.text, base, -1, 0).GetTime(), c.expected.GetTime()) << c.text;
}

TEST(DateText, ATimeWithoutABaseIsOnToday)
{
    LocalZoneScope zone("America/New_York");
    // Built after the zone is set, because the fixed instant is computed from local fields. 11:00
    // is already past 9:30, so the test also shows that an earlier time is not moved to tomorrow.
    QxFixedNowScope now(CTime(2026, 3, 4, 11, 0, 0, -1).GetTime());
    EXPECT_EQ(ParseDateTimeText("9:30 am", CTime(0), -1, 0).GetTime(),
              CTime(2026, 3, 4, 9, 30, 0, -1).GetTime());
}

} // namespace
