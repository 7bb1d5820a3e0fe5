/*
 * Checks RoundToInt with a table: a fraction of at least 0.5 less 10^-decimals rounds up, so 49.99
 * at 4 decimals gives 50, while 49.49 falls short of that and gives 49.
 */
#include "foundation/MathHelpers.h"

#include <gtest/gtest.h>

TEST(RoundToInt, AFractionReachingHalfLessOneLastDecimalRoundsUp)
{
    const struct {
        double x;
        int decimals;
        int expected;
    } cases[] = {
        {0.0, 4, 0},   {0.4999 * 100, 4, 50}, {0.4949 * 100, 4, 49},
        {7.0, 4, 7},   {15.0, 4, 15},         {3.49, 20, 3}, // kept to 15 decimals
        {3.49, -2, 4},                                       // kept to none: any fraction reaches 0.5 - 1
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundToInt(c.x, c.decimals), c.expected) << c.x << " at " << c.decimals;
}
