#include "servers/synaptor/Evaluation.h"

#include <gtest/gtest.h>

namespace {

TEST(ResultsHistory, IsLimitedByTheLeadInOfTheData)
{
    const struct {
        int entries, history, expected;
    } cases[] = {{200, 120, 50}, {200, 30, 30}, {200, 50, 50}, {150, 10, 0}, {100, 10, 0}, {1000, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(LimitHistory(c.entries, c.history), c.expected) << c.entries << " entries, " << c.history;
}

TEST(ResultsHistory, WalkForwardSpanFollowsTheHistory)
{
    const struct {
        int history, expected;
    } cases[] = {{0, 0}, {1, 1}, {3, 3}, {5, 5}, {10, 5}, {15, 5}, {16, 5}, {19, 6}, {45, 14}, {100, 33}};
    for (const auto& c : cases)
        EXPECT_EQ(WalkForwardSpan(c.history), c.expected) << c.history;
}

TEST(ResultsRounding, HalvesGoAwayFromZeroInBothForms)
{
    // Exact binary halves of the fourth decimal, so that the rule alone decides.
    const struct {
        double v, expected;
    } cases[] = {{1.03125, 1.0313}, {-1.03125, -1.0313}, {0.40625, 0.4063},    {-0.40625, -0.4063},
                 {2.0, 2.0},        {0.00004, 0.0},      {123.45678, 123.4568}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(RoundResult(c.v), c.expected) << c.v;
        EXPECT_FLOAT_EQ(RoundResult(float(c.v)), float(c.expected)) << c.v;
    }
}

TEST(ValueDeviation, IsTheMeanRelativeDeviationOverNonZeroActuals)
{
    const double actual[] = {2.0, 4.0, 0.0, -5.0};
    const double predicted[] = {2.5, 3.0, 7.0, -4.0};
    // (0.25 + 0.25 + 0.2) / 3, the zero actual left out
    EXPECT_DOUBLE_EQ(ValueDeviationAvg(actual, predicted, 4), 100.0 * 0.7 / 3);
    EXPECT_DOUBLE_EQ(ValueDeviationAvg(actual, predicted, 2), 25.0);
    const float zeros[] = {0.0f, 0.0f};
    const float any[] = {1.0f, 2.0f};
    EXPECT_EQ(ValueDeviationAvg(zeros, any, 2), 1000.0);
    EXPECT_EQ(ValueDeviationAvg(zeros, any, 0), 1000.0);
}

} // namespace
