/*
 * Pins down the hints shown for a planned training run: processor speed, memory, longest input
 * period and number of derived outputs. The estimates come from plain functions, whose numbers are
 * then turned into a text and a colour. The expected values sit on the limits where a colour or a
 * rounding changes.
 */
#include "foundation/trading/TrainingEstimate.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace trainingestimate;

TEST(TrainingEstimate, TheProcessorHintIsTwentyMHzPerSolution)
{
    EXPECT_EQ(CpuHintText(50), CString(" > 1000 MHz"));
    EXPECT_EQ(CpuHintText(10), CString(" > 200 MHz"));
    // The speed must exceed 50 x 20 = 1000 MHz; exactly 1000 still counts as short.
    EXPECT_EQ(CpuHintColor(1001, 50), kEnoughColor);
    EXPECT_EQ(CpuHintColor(1000, 50), kShortColor);
    EXPECT_EQ(kEnoughColor, COLORREF{0x007F00});
    // COLORREF keeps red in the lowest byte, so 0x0000FF is red and 0x0064FF orange.
    EXPECT_EQ(kShortColor, COLORREF{0x0000FF});
    EXPECT_EQ(kTightColor, COLORREF{0x0064FF});
}

TEST(TrainingEstimate, TheMemoryFigureAndItsColourFollowTheMachine)
{
    // The text drops the fraction instead of rounding: 598.94 becomes 598.
    const struct {
        TMemoryNeeds needs;
        const char* text;
        double estimate;
    } sets[] = {
        {{50, 10, TRange<int>(3, 15), TRange<double>(0.05, 0.5), 5}, " > 611 MB", 611.6703046875},
        {{10, 1, TRange<int>(3, 3), TRange<double>(0.02, 0.02), 1}, " > 598 MB", 598.94124609375},
        // Large enough to overflow 32 bits on the way.
        {{50, 40, TRange<int>(3, 150), TRange<double>(0.05, 0.95), 5}, " > 24423 MB", 24423.6301875},
    };
    for (const auto& set : sets) {
        const double mb = EstimateMemoryMB(set.needs);
        EXPECT_NEAR(mb, set.estimate, 1e-6) << set.text;
        EXPECT_EQ(MemoryText(mb), CString(set.text));
    }
    // Total memory is judged before available memory, and a total equal to the estimate is still
    // short.
    const struct {
        double total, available;
        COLORREF colour;
    } machines[] = {
        {611.0, 600.0, kShortColor}, // no more memory than the estimate
        {611.6703046875, 611.0, kShortColor},
        {4096.0, 500.0, kTightColor}, // there, but not free
        {4096.0, 612.0, kEnoughColor},
    };
    const double mb = EstimateMemoryMB(sets[0].needs);
    for (const auto& m : machines)
        EXPECT_EQ(MemoryColor(mb, m.total, m.available), m.colour) << m.total << " " << m.available;
}

TEST(TrainingEstimate, TheLongestInputPeriodSharesOneHundredFiftyAmongTheInputs)
{
    // 150 / 30 = 5, but 150 / 60 = 2 is raised to the minimum of 3, and zero inputs must not
    // divide.
    const struct {
        int inputs, period;
    } cases[] = {{0, 150}, {1, 150}, {30, 5}, {50, 3}, {60, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(MaxInputPeriod(c.inputs), c.period) << c.inputs;
}

TEST(TrainingEstimate, DerivedOutputsAreCountedOnACopy)
{
    TTupleInfo<float> inputs;
    for (int n = 0; n < kIndicatorCount; ++n)
        inputs.Select(n, FALSE);
    inputs.Select(90, TRUE); // brings the open, high and low
    inputs.Select(56, TRUE); // and the volume
    const TTupleInfo<float> before = inputs;
    // The close, the open, high and low, and the volume: 1 + 3 + 1.
    EXPECT_EQ(DerivedOutputCount(inputs, FALSE), 5);
    EXPECT_EQ(std::memcmp(before.Selection, inputs.Selection, sizeof inputs.Selection), 0);
    inputs.Select(90, FALSE);
    inputs.Select(56, FALSE);
    EXPECT_EQ(DerivedOutputCount(inputs, FALSE), 1); // the close alone
    EXPECT_EQ(DerivedOutputCount(inputs, TRUE), 5);
}
