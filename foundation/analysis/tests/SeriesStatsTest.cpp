/*
 * Checks the series statistics, the in-place transforms, the indicator bit mask and the small
 * array helpers against values computed by hand or known in closed form. Most functions return a
 * success flag and write through a pointer, so each failure case also looks at what is left
 * behind: the statistics set their result to 0, while the transforms leave the series as it was.
 * The transforms share one signature, which lets a helper and a loop run them through a function
 * pointer.
 */
#include "foundation/analysis/SeriesStats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(ArePointersValid, ChecksOnlyTheCountedPointers)
{
    int a = 0;
    int b = 0;
    const int* none = nullptr;
    EXPECT_TRUE(ArePointersValid(2, &a, &b));
    EXPECT_FALSE(ArePointersValid(2, &a, none));
    // The null second pointer lies beyond the count of 1 and is not looked at. A count of 0 or
    // less leaves nothing to check, which counts as valid.
    EXPECT_TRUE(ArePointersValid(1, &a, none));
    EXPECT_TRUE(ArePointersValid(0, none, none));
    EXPECT_TRUE(ArePointersValid(-3, none));
    EXPECT_FALSE(ArePointersValid(3, none, &a, &b));
}

TEST(CalcVariance, SampleVarianceWithComputedMean)
{
    const float data[] = {2, 4, 4, 4, 5, 5, 7, 9};
    double v = -1;
    // A mean argument of 0 asks for the mean to be computed. Here it is 5, the squared deviations
    // add up to 32, and the sample form divides by 8 - 1 = 7.
    ASSERT_TRUE(CalcVariance<float>(data, 8, &v, 0));
    EXPECT_DOUBLE_EQ(v, 32.0 / 7.0);
    // A mean that the caller already has is used as given.
    ASSERT_TRUE(CalcVariance<float>(data, 8, &v, 4.0));
    // Around the given mean of 4 the squares are 4, 0, 0, 0, 1, 1, 9 and 25, which add up to 40.
    EXPECT_DOUBLE_EQ(v, 40.0 / 7.0);
    // One value would mean dividing by n - 1 = 0, so the call fails and overwrites the earlier
    // result with 0.
    EXPECT_FALSE(CalcVariance<float>(data, 1, &v, 0));
    EXPECT_EQ(v, 0.0);
}

TEST(CalcStdDev, NeedsTwoValues)
{
    const float one[] = {3};
    double sd = 7;
    EXPECT_FALSE(CalcStdDev<float>(one, 1, &sd, 0));
    EXPECT_EQ(sd, 0.0);
    const double two[] = {1, 3};
    ASSERT_TRUE(CalcStdDev<double>(two, 2, &sd, 0));
    // The mean is 2 and the squared deviations add up to 2, divided by 2 - 1.
    EXPECT_DOUBLE_EQ(sd, std::sqrt(2.0));
}

TEST(CalcMean, FloatInstanceSumsInFloat)
{
    // 16777216 is 2 to the 24th, where a float can no longer represent the next odd integer.
    // Adding 1 rounds back to the same number, both times.
    const float data[] = {16777216.0f, 1.0f, 1.0f};
    double mean = 0;
    ASSERT_TRUE(CalcMean<float>(data, 3, &mean));
    EXPECT_EQ(mean, 16777216.0 / 3); // a double sum would give 16777218 / 3
    const double ddata[] = {16777216.0, 1.0, 1.0};
    ASSERT_TRUE(CalcMean<double>(ddata, 3, &mean));
    EXPECT_EQ(mean, 16777218.0 / 3);
    EXPECT_FALSE(CalcMean<float>(nullptr, 3, &mean));
    EXPECT_EQ(mean, 0.0);
}

TEST(CalcCorrelationCoef, SelfNegationAndFlat)
{
    const float x[] = {1, 3, 2, 5, 4};
    const float neg[] = {-1, -3, -2, -5, -4};
    const float flat[] = {2, 2, 2, 2, 2};
    double r = 0;
    ASSERT_TRUE(CalcCorrelationCoef<float>(x, x, 5, &r));
    EXPECT_NEAR(r, 1.0, 1e-12);
    ASSERT_TRUE(CalcCorrelationCoef<float>(x, neg, 5, &r));
    EXPECT_NEAR(r, -1.0, 1e-12);
    // A flat series has no variance to divide by. That is a success with a coefficient of 0,
    // unlike too few values, which is a failure.
    ASSERT_TRUE(CalcCorrelationCoef<float>(x, flat, 5, &r));
    EXPECT_EQ(r, 0.0);
    r = 5;
    EXPECT_FALSE(CalcCorrelationCoef<float>(x, x, 1, &r));
    EXPECT_EQ(r, 0.0);
}

TEST(ConvertToPercentChange, InPlaceWithWindowBase)
{
    double prices[] = {50, 55, 45};
    // A null output converts in place. Without a given base, the first value of the window is the
    // base: 55 against 50 is 10 percent.
    ASSERT_TRUE(ConvertToPercentChange(prices, 3, nullptr, 0, kNoPercentBase));
    EXPECT_DOUBLE_EQ(prices[0], 0);
    EXPECT_DOUBLE_EQ(prices[1], 10);
    EXPECT_DOUBLE_EQ(prices[2], -10);

    double kept[] = {50, 55, 45};
    // A base of 0 cannot be divided by, and the call is refused before the series is touched.
    EXPECT_FALSE(ConvertToPercentChange(kept, 3, nullptr, 0, 0.0));
    EXPECT_EQ(kept[0], 50);
    EXPECT_EQ(kept[2], 45);

    double out[2] = {-1, -1};
    // Two outputs from three inputs cover the last two values, so the base is 55, the first value
    // of that window, and not 50.
    ASSERT_TRUE(ConvertToPercentChange(kept, 3, out, 2, kNoPercentBase));
    EXPECT_DOUBLE_EQ(out[0], 0);
    EXPECT_DOUBLE_EQ(out[1], (45.0 - 55.0) / 55.0 * 100);
    ASSERT_TRUE(ConvertToPercentChange(kept, 3, out, 2, 50.0));
    EXPECT_DOUBLE_EQ(out[0], 10);
    // A window of 4 is longer than the 3 values there are.
    EXPECT_FALSE(ConvertToPercentChange(kept, 3, out, 4, 50.0));
}

TEST(TIndicatorMask, BitsMapToWordsAndRangeIsChecked)
{
    TIndicatorMask mask;
    // Bit n lives in word n / 32 at position n % 32: bit 127 is the top bit of word 3, and bit 34
    // is bit 2 of word 1, hence the 4 below.
    mask.m_Words[3] = 0x80000000u;
    mask.m_Words[1] = 0x00000004u;
    EXPECT_TRUE(mask.IsBitSet(127));
    EXPECT_TRUE(mask.IsBitSet(34));
    EXPECT_FALSE(mask.IsBitSet(126));
    EXPECT_FALSE(mask.IsBitSet(2));
    EXPECT_FALSE(mask.IsBitSet(128));
    EXPECT_FALSE(mask.IsBitSet(-1));
    mask.ClearBit(127);
    // Indexes outside 0 to 127 must change nothing, which the two word checks below confirm.
    mask.ClearBit(128);
    mask.ClearBit(-5);
    EXPECT_EQ(mask.m_Words[3], 0u);
    EXPECT_EQ(mask.m_Words[1], 4u);
}

} // namespace

TEST(IncompleteBeta, ClosedFormsAndSymmetry)
{
    for (double x : {0.1, 0.35, 0.5, 0.8, 0.97}) {
        // With a parameter of 1 the function has closed forms: x to the power a for b = 1, and 1 -
        // (1 - x)^b for a = 1. The last check swaps the parameters and mirrors x.
        EXPECT_NEAR(IncompleteBeta(1, 1, x), x, 1e-6);
        EXPECT_NEAR(IncompleteBeta(3, 1, x), x * x * x, 1e-6);
        EXPECT_NEAR(IncompleteBeta(1, 4, x), 1 - std::pow(1 - x, 4), 1e-6);
        EXPECT_NEAR(IncompleteBeta(2.5, 7, x), 1 - IncompleteBeta(7, 2.5, 1 - x), 1e-6);
    }
    EXPECT_EQ(IncompleteBeta(9, 0.5, 0), 0.0);
    EXPECT_EQ(IncompleteBeta(9, 0.5, 1), 1.0);
    // Beyond the interval from 0 to 1 the result is 0, even on the upper side.
    EXPECT_EQ(IncompleteBeta(9, 0.5, 1.5), 0.0);
}

TEST(IncompleteBeta, CorrelationThresholdOfTwentyOneValues)
{
    EXPECT_NEAR(CalcCorrelationThreshold(21, 0.05), 0.343, 0.0005);
    // A longer window makes a smaller correlation significant.
    EXPECT_LT(CalcCorrelationThreshold(41, 0.05), CalcCorrelationThreshold(21, 0.05));
}

TEST(TIndicatorMask, SetBitSetsOnlyItsBitInRange)
{
    TIndicatorMask mask;
    mask.SetBit(0);
    mask.SetBit(37);
    mask.SetBit(127);
    mask.SetBit(128);
    mask.SetBit(-1);
    EXPECT_EQ(mask.m_Words[0], 1u);
    EXPECT_EQ(mask.m_Words[1], 1u << 5);
    EXPECT_EQ(mask.m_Words[2], 0u);
    EXPECT_EQ(mask.m_Words[3], 0x80000000u);
}

namespace {

// Takes the series by value, so each call works on its own copy and returns it, whether or not the
// transform succeeded.
std::vector<double> Transformed(std::vector<double> x, BOOL (*transform)(double*, int), BOOL expected)
{
    EXPECT_EQ(transform(x.data(), static_cast<int>(x.size())), expected);
    return x;
}

} // namespace

TEST(SeriesTransforms, DetrendDifferenceAndWindowOfShortSeries)
{
    // The line runs through the first and last values, here 1, 3, 5, 7, so both ends become 0 and
    // the third value becomes 2 - 5 = -3.
    EXPECT_EQ(Transformed({1, 3, 2, 7}, ApplyLinearDetrend, TRUE), (std::vector<double>{0, 0, -3, 0}));
    // On a series of ones the result is the window itself, the parabola 1 - ((i - 2) / 2)^2: at i
    // = 1 that is 1 - 0.25 = 0.75.
    EXPECT_EQ(Transformed({1, 1, 1, 1, 1}, ApplyDataWindow, TRUE),
              (std::vector<double>{0, 0.75, 1, 0.75, 0}));
    // A single value has no line and no window to weigh it by: it stays.
    EXPECT_EQ(Transformed({5}, ApplyLinearDetrend, TRUE), (std::vector<double>{5}));
    EXPECT_EQ(Transformed({5}, ApplyDataWindow, TRUE), (std::vector<double>{5}));
    // Values without a logarithm, 0 and below, become 0 and the transform still succeeds.
    const std::vector<double> logs = Transformed({std::exp(2.0), 0, -1}, ApplyLogTransform, TRUE);
    EXPECT_NEAR(logs[0], 2, 1e-15);
    EXPECT_EQ(logs[1], 0);
    EXPECT_EQ(logs[2], 0);
    EXPECT_EQ(Transformed({1, 2, 6}, ApplyCentering, TRUE), (std::vector<double>{-2, -1, 3}));

    std::vector<double> x{1, 2, 4, 7, 11};
    // Each value loses the original value two places before it: 4 - 1, 7 - 2, 11 - 4. The last
    // must subtract the original 4; using the already replaced 3 would give 8. The first two have
    // no partner and become 0.
    EXPECT_EQ(ApplyDifferenceDetrend(x.data(), 5, 2), TRUE);
    EXPECT_EQ(x, (std::vector<double>{0, 0, 3, 5, 7}));
    std::vector<double> y{1, 2, 4, 7, 11};
    // A lag as long as the series leaves no pair to subtract.
    EXPECT_EQ(ApplyDifferenceDetrend(y.data(), 5, 5), FALSE);
    EXPECT_EQ(y, (std::vector<double>{1, 2, 4, 7, 11}));

    for (auto transform : {ApplyLogTransform, ApplyLinearDetrend, ApplyCentering, ApplyDataWindow}) {
        EXPECT_EQ(transform(nullptr, 3), FALSE);
        double one = 4;
        EXPECT_EQ(transform(&one, 0), FALSE);
        EXPECT_EQ(one, 4);
    }
}

TEST(CalcMedian, UpperMiddleOfAnEvenCountAndZeroAfterAFailure)
{
    const double even[] = {4, 1, 3, 2};
    const double odd[] = {9, -1, 5};
    double m = -1;
    EXPECT_EQ(CalcMedian(even, 4, &m), TRUE);
    // Sorted, the values are 1, 2, 3, 4 and the element at index 4 / 2 = 2 is taken; the two
    // middle values are not averaged.
    EXPECT_EQ(m, 3);
    EXPECT_EQ(CalcMedian(odd, 3, &m), TRUE);
    EXPECT_EQ(m, 5);
    EXPECT_EQ(even[0], 4); // the caller's order is kept
    EXPECT_EQ(CalcMedian(even, 0, &m), FALSE);
    EXPECT_EQ(m, 0);
    m = 1;
    // The type is spelled out because it cannot be deduced from a null pointer.
    EXPECT_EQ(CalcMedian<double>(nullptr, 3, &m), FALSE);
    EXPECT_EQ(m, 0);
}

TEST(ClampValue, LowBoundWinsWhenTheBoundsCross)
{
    struct Case {
        double value, lo, hi, expected;
    };
    // In the last two rows the low bound of 10 lies above the high bound of 5, and the result is
    // 10 for values on either side of 5.
    const Case cases[] = {{3, 1, 5, 3}, {-2, 1, 5, 1}, {9, 1, 5, 5}, {7, 10, 5, 10}, {1, 10, 5, 10}};
    for (const Case& c : cases) {
        double v = c.value;
        ClampValue(&v, c.lo, c.hi);
        EXPECT_EQ(v, c.expected) << c.value << " in " << c.lo << ".." << c.hi;
    }
}

TEST(AddToArray, AddsOverTheRangeAndRefusesNegativeCounts)
{
    double x[] = {1, 2, 3};
    EXPECT_EQ(AddToArray(x, 2, 0.5), TRUE);
    EXPECT_EQ(x[1], 2.5);
    EXPECT_EQ(x[2], 3);
    EXPECT_EQ(AddToArray(x, -1, 1), FALSE);
    EXPECT_EQ(AddToRange(nullptr, nullptr, 1), FALSE);
    EXPECT_EQ(x[0], 1.5);
}
