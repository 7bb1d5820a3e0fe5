#include "foundation/time/DateText.h"

#include <gtest/gtest.h>

#include "foundation/time/tests/LocalZone.h"

namespace {

TEST(DateText, ReadsEveryFormAtLocalMidnight)
{
    LocalZoneScope zone("America/New_York");
    struct Case {
        const char* text;
        int year, month, day;
    };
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
    for (const char* text :
         {"", "E,!NO_DATA!,", "2024-03-05 9:30:00", "2024/03/05 09:30:00", "2024-02-30",
          "2024-13-01 10:00:00", "2024-03-05 24:00:00", "2024-03-05 10:60:00", "2024-03-05 10:00:00x",
          "2024-03-05 10:00:00.", "2024-03-05 10:00", "20240305 093000", "1969-12-31 10:00:00"}) {
        EXPECT_EQ(ParseDateTimeText(text).GetTime().GetTime(), 0) << text;
        EXPECT_EQ(ParseDateTimeText(text).GetFraction(), 0.0) << text;
    }
}

} // namespace
