#include "foundation/DateText.h"

#include <gtest/gtest.h>

#include "foundation/tests/LocalZone.h"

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

} // namespace
