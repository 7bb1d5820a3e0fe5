/*
 * Checks the numeric helpers for rounding, ranges, sums, logarithms, scaling and interpolation
 * against values worked by hand or recomputed in the test. Several helpers change their arguments
 * through pointers, so the tests load those with a telling start value and then look at both the
 * return code and what is left behind. A refused call can still reset its output, which is why the
 * two are checked apart. Float forms have expectations of their own where their intermediate steps
 * are rounded to float.
 */
#include "foundation/analysis/MathHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

struct TRoundCase {
    double x;
    int decimals;
    double expected;
};

TEST(RoundToDecimals, HalvesRoundAwayFromZeroWithClampedDecimals)
{
    // The decimals are clamped to 0..15: -3 acts as 0, so 2.5 gives 3, and 20 acts as 15.
    const TRoundCase cases[] = {
        {0.125, 2, 0.13},
        {-0.125, 2, -0.13},
        {2.5, -3, 3},
        {-2.5, -3, -3},
        {2.4, 0, 2},
        {0, 4, 0},
        {1.23456, 4, 1.2346},
        {-1.23454, 4, -1.2345},
        {1234.5678, 1, 1234.6},
        {0.1234567890123456789, 20, 0.123456789012346},
        // The whole part is kept exactly beyond 32 bits.
        {3000000000.5, 0, 3000000001},
        {-5000000000.25, 1, -5000000000.3},
    };
    for (const TRoundCase& c : cases)
        EXPECT_DOUBLE_EQ(RoundToDecimals(c.x, c.decimals), c.expected) << c.x << " " << c.decimals;
    // The table allows a few units in the last place; this demands that 20 and 15 take exactly the
    // same path.
    EXPECT_EQ(RoundToDecimals(0.1234567890123456789, 20), RoundToDecimals(0.1234567890123456789, 15));
    // NaN compares unequal even to itself, so only isnan can show that it passes through.
    EXPECT_TRUE(std::isnan(RoundToDecimals(std::nan(""), 2)));
    EXPECT_EQ(RoundToDecimals(std::numeric_limits<double>::infinity(), 2),
              std::numeric_limits<double>::infinity());
}

// A tiny negative value rounds to +0 in both forms, so it reads "0.00" and stays that way after a save.
TEST(RoundToDecimals, ATinyNegativeValueRoundsToPositiveZero)
{
    // Equality cannot tell -0.0 from 0.0, hence signbit. In the float form -1e-300 underflows to
    // -0.0f before the call, so a negative zero as input is covered too.
    for (const double x : {-0.001, -0.0049, -1e-300}) {
        EXPECT_FALSE(std::signbit(RoundToDecimals(x, 2))) << x;
        EXPECT_FALSE(std::signbit(RoundToDecimals(static_cast<float>(x), 2))) << x;
    }
    // -0.005 reaches the half step and becomes -0.01, so its sign has to stay.
    EXPECT_TRUE(std::signbit(RoundToDecimals(-0.005, 2)));
}

TEST(RoundToDecimals, FloatFormAddsTheHalfStepInSinglePrecision)
{
    // 0.125f + 0.005f rounds to 0.12999999523f in float, so the float form truncates to 0.12
    // where the double form gives 0.13.
    EXPECT_FLOAT_EQ(RoundToDecimals(0.125f, 2), 0.12f);
    EXPECT_FLOAT_EQ(RoundToDecimals(-0.125f, 2), -0.12f);
    // 0.126f + 0.005f is about 0.131, well clear of a step, so the lost precision does not show.
    EXPECT_FLOAT_EQ(RoundToDecimals(0.126f, 2), 0.13f);
    // 0.375 is exact in binary, so the result of 0.37 comes from adding the half step and not from
    // the input.
    EXPECT_FLOAT_EQ(RoundToDecimals(0.375f, 2), 0.37f);
    EXPECT_FLOAT_EQ(RoundToDecimals(1455.2199f, 4), 1455.22f);
}

TEST(RoundToInt, AFractionReachingHalfLessOneLastDecimalRoundsUp)
{
    // The fraction is compared with 0.5 - 10^-decimals. At 4 decimals the limit is 0.4999: 49.99
    // has the fraction 0.99 and gives 50, while 49.49 has 0.49 and gives 49.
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

TEST(GetMinMax, WidensThePresetBounds)
{
    // The bounds are both input and output: the search starts from what they hold, so a caller
    // must preset them. The final -1 leaves them unrounded, as 7.25 shows.
    const float values[] = {3.0f, -1.5f, 7.25f, 2.0f};
    float lo = 0.0f;
    float hi = 5.0f;
    ASSERT_TRUE(GetMinMax(values, values + 4, &lo, &hi, -1));
    EXPECT_EQ(lo, -1.5f);
    EXPECT_EQ(hi, 7.25f);

    // All values lie inside -10..10, so the preset bounds must come back unchanged.
    float presetLo = -10.0f;
    float presetHi = 10.0f;
    ASSERT_TRUE(GetMinMax(values, values + 4, &presetLo, &presetHi, -1));
    EXPECT_EQ(presetLo, -10.0f);
    EXPECT_EQ(presetHi, 10.0f);

    double dlo = 0.123456;
    double dhi = 0.123456;
    // The casts select the double form, which a bare nullptr could not do.
    EXPECT_FALSE(
        GetMinMax(static_cast<const double*>(nullptr), static_cast<const double*>(nullptr), &dlo, &dhi, 2));
    const double one = 0.5;
    // With begin equal to end the 0.5 is never read, otherwise dhi would become 0.5. The call
    // still succeeds and rounds 0.123456 to 0.12.
    ASSERT_TRUE(GetMinMax(&one, &one, &dlo, &dhi, 2)); // empty range: only the rounding
    EXPECT_DOUBLE_EQ(dlo, 0.12);
    EXPECT_DOUBLE_EQ(dhi, 0.12);
}

TEST(GetMinMax, IntFormWidensAndKeepsWholeNumbersThroughTheRounding)
{
    const int values[] = {4, -7, 12, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};
    int lo = 0;
    int hi = 0;
    // Only the first three elements are passed, which keeps the two extremes out of this search.
    ASSERT_TRUE(GetMinMax(values, values + 3, &lo, &hi, 0));
    EXPECT_EQ(lo, -7);
    EXPECT_EQ(hi, 12);
    // The extremes of int survive the trip through double.
    ASSERT_TRUE(GetMinMax(values, values + 5, &lo, &hi, 0));
    // lo and hi still held -7 and 12 from the call before; the extremes lie beyond both, so no
    // reset is needed. A double has 53 bits of precision and holds each 32-bit int exactly.
    EXPECT_EQ(lo, std::numeric_limits<int>::min());
    EXPECT_EQ(hi, std::numeric_limits<int>::max());

    int presetLo = -100;
    int presetHi = 100;
    ASSERT_TRUE(GetMinMax(values, values + 3, &presetLo, &presetHi, -1));
    EXPECT_EQ(presetLo, -100);
    EXPECT_EQ(presetHi, 100);
    EXPECT_FALSE(GetMinMax(static_cast<const int*>(nullptr), values, &lo, &hi, 0));
}

TEST(SumOfEqualValues, AddsTheMatchingElements)
{
    const int shown[] = {1, 0, 1, 1};
    // The 42 must vanish, since TRUE clears the total before adding.
    int total = 42;
    ASSERT_TRUE(SumOfEqualValues(shown, shown + 4, &total, 1, TRUE));
    EXPECT_EQ(total, 3);
    // Elements are summed, not counted: the one matching 0 adds nothing.
    ASSERT_TRUE(SumOfEqualValues(shown, shown + 4, &total, 0, TRUE));
    EXPECT_EQ(total, 0);
    // Without reset the total goes on; the element itself is added.
    const int fives[] = {5, 2, 5};
    // 1 + 5 + 5 = 11; the 2 does not match.
    total = 1;
    ASSERT_TRUE(SumOfEqualValues(fives, fives + 3, &total, 5, FALSE));
    EXPECT_EQ(total, 11);

    total = 9;
    // The reset comes before the range is refused, so the old 9 is gone even though the call
    // returns FALSE.
    EXPECT_FALSE(SumOfEqualValues(nullptr, shown + 4, &total, 1, TRUE));
    EXPECT_EQ(total, 0);
    EXPECT_FALSE(SumOfEqualValues(shown, shown + 4, nullptr, 1, TRUE));
}

TEST(DegreesToRadians, ReduceTakesOffWholeTurnsTowardsZero)
{
    constexpr double pi = 3.14159265358979323846;
    // With reduce set, whole turns come off and the sign stays: -450 becomes -90, not 270. Without
    // it -450 converts as it stands, to -2.5 pi.
    const struct {
        double degrees;
        int reduce;
        double radians;
    } cases[] = {
        {180, 0, pi},
        {-90, 0, -pi / 2},
        {720, 0, 4 * pi},
        {720, 1, 0},
        {1080, 1, 0},
        {-450, 0, -2.5 * pi},
        {-450, 1, -pi / 2},
        {450, 1, pi / 2},
        {-360, 1, 0},
        {359, 1, 359.0 / 180 * pi},
        // Beyond 2^31 turns the count is still taken off.
        {360.0 * 4294967296.0 + 90, 1, pi / 2},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(DegreesToRadians(c.degrees, c.reduce), c.radians, 1e-12) << c.degrees << " " << c.reduce;
        // The way back starts from the listed radians, which are already reduced where reduce is
        // 1, so the degrees to expect are the remainder: fmod(-450, 360) = -90.
        EXPECT_NEAR(RadiansToDegrees(c.radians, 0), c.reduce == 1 ? std::fmod(c.degrees, 360.0) : c.degrees,
                    1e-9)
            << c.degrees;
    }
    // 5 pi is 900 degrees, and two turns off leave 180; -4.5 pi is -810, which leaves -90.
    EXPECT_NEAR(RadiansToDegrees(5 * pi, 1), 180, 1e-12);
    EXPECT_NEAR(RadiansToDegrees(-4.5 * pi, 1), -90, 1e-12);
    EXPECT_EQ(RadiansToDegrees(-4 * pi, 1), 0);
    // The sign of a reduced angle is the input's.
    EXPECT_LT(DegreesToRadians(-725, 1), 0);
    EXPECT_GT(RadiansToDegrees(2 * pi + 0.1, 1), 0);
}

TEST(SumRange, KeepsTheElementPrecision)
{
    // 16777216 is 2^24, above which neighbouring floats are 2 apart. Adding 1 gives a tie that
    // rounds back to the even 2^24.
    const float big[] = {16777216.0f, 1.0f, 1.0f};
    float fsum = 5.0f;
    ASSERT_TRUE(SumRange(big, big + 3, &fsum, TRUE));
    EXPECT_EQ(fsum, 16777216.0f); // each 1 is lost in float
    const double dbig[] = {16777216.0, 1.0, 1.0};
    double dsum = 2.0;
    // Without a reset the starting 2 counts: 2 + 16777216 + 1 + 1 = 16777220.
    ASSERT_TRUE(SumRange(dbig, dbig + 3, &dsum, FALSE));
    EXPECT_EQ(dsum, 16777220.0);

    float reset = 9.0f;
    EXPECT_FALSE(SumRange(nullptr, big + 3, &reset, TRUE));
    EXPECT_EQ(reset, 0.0f);
}

TEST(AvoidZeroDivisor, ReplacesOnlyAnExactZero)
{
    // Tiny values stay as they are, even 1e-20, which is smaller than the 1e-10 put in for zero.
    // -0.0 compares equal to zero, so it is replaced as well, by a positive value.
    const double cases[][2] = {{-0.5, -0.5}, {1e-20, 1e-20}, {0.0, 1e-10}, {-0.0, 1e-10}, {3.0, 3.0}};
    for (const auto& c : cases) {
        double v = c[0];
        AvoidZeroDivisor(&v);
        EXPECT_EQ(v, c[1]) << c[0];
    }
    // A null pointer is accepted and must not be dereferenced.
    AvoidZeroDivisor(nullptr);
}

TEST(SafeLog, ZeroForNonPositiveAndNaN)
{
    // The flag selects base 10 when TRUE, so 100 gives 2, and the natural logarithm when FALSE.
    // Inputs without a real logarithm give 0 instead of NaN or minus infinity.
    EXPECT_EQ(SafeLog(0.0f, FALSE), 0.0f);
    EXPECT_EQ(SafeLog(-3.0f, TRUE), 0.0f);
    EXPECT_EQ(SafeLog(std::nanf(""), FALSE), 0.0f);
    EXPECT_EQ(SafeLog(100.0f, TRUE), 2.0f);
    EXPECT_EQ(SafeLog(100.0, TRUE), 2.0);
    EXPECT_EQ(SafeLog(-5.0, TRUE), 0.0);
    EXPECT_DOUBLE_EQ(SafeLog(std::exp(1.0), FALSE), 1.0);
}

TEST(SignedCubeRoot, KeepsTheSign)
{
    EXPECT_NEAR(SignedCubeRoot(-8.0f), -2.0f, 1e-6f);
    EXPECT_NEAR(SignedCubeRoot(27.0), 3.0, 1e-14);
    // Zero has no logarithm to work from, yet its root must be exactly 0.
    EXPECT_EQ(SignedCubeRoot(0.0f), 0.0f);
    EXPECT_EQ(SignedCubeRoot(0.0), 0.0);
    // The float root works from the logarithm rounded to float.
    const float l = static_cast<float>(std::log(10.0));
    EXPECT_EQ(SignedCubeRoot(10.0f), static_cast<float>(std::exp(l / 3.0)));
}

TEST(CubicScaleArray, CentresOnTheMedianRoot)
{
    // The roots are 1, 2, 3 and 4. For an even count the centre is the upper of the two middle
    // roots, 3 and not 2.5, and it is subtracted from each root.
    float data[] = {1, 8, 27, 64};
    float centre = 99;
    ASSERT_EQ(CubicScaleArray(data, 4, &centre, TRUE), 1);
    EXPECT_NEAR(centre, 3.0f, 1e-6f);
    const float expected[] = {-2, -1, 0, 1};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(data[i], expected[i], 1e-5f) << i;

    // With FALSE the passed centre is used: the roots 2 and 3 less 1 give 1 and 2.
    double kept[] = {8, 27};
    double storedCentre = 1;
    ASSERT_EQ(CubicScaleArray(kept, 2, &storedCentre, FALSE), 1);
    EXPECT_NEAR(kept[0], 1.0, 1e-14);
    EXPECT_NEAR(kept[1], 2.0, 1e-14);

    double reset = 5;
    // A null array is refused, but the centre is cleared all the same.
    EXPECT_EQ(CubicScaleArray(static_cast<double*>(nullptr), 3, &reset, TRUE), 0);
    EXPECT_EQ(reset, 0.0);
}

TEST(TanhScaleArray, WithoutComputedCentreEveryValueIsZero)
{
    double data[] = {1, 5, 9, 30};
    // The 7 passed in is overwritten with 0, and a slope of 0 turns each value into tanh(0) = 0.
    double slope = 7;
    double centre = 2;
    ASSERT_EQ(TanhScaleArray(data, 4, &slope, &centre, FALSE), 1);
    EXPECT_EQ(slope, 0.0);
    for (double v : data)
        EXPECT_EQ(v, 0.0);
    // A single value is refused and the array keeps its content.
    double single[] = {4};
    EXPECT_EQ(TanhScaleArray(single, 1, &slope, &centre, TRUE), 0);
    EXPECT_EQ(single[0], 4.0);
}

TEST(CalcDataRange, ClipsToTwoAndAHalfDeviations)
{
    std::vector<double> data(40, 10.0);
    data[0] = 9.0;
    data[1] = 11.0;
    data[2] = 1000.0;
    TRange<double> plain;
    ASSERT_EQ(CalcDataRange(data.data(), 40, &plain, FALSE), 1);
    EXPECT_EQ(plain.m_Min, 9.0);
    EXPECT_EQ(plain.m_Max, 1000.0);

    // The mean is 1390 / 40 = 34.75 and the deviation about 156.5, so the upper limit is near 426
    // and cuts off the 1000. The lower one, near -357, has no effect.
    double mean = 0;
    for (double v : data)
        mean += v;
    mean /= 40;
    double ss = 0;
    for (double v : data)
        ss += (v - mean) * (v - mean);
    // Dividing by 39, one less than the count, makes this the sample deviation.
    const double sd = std::sqrt(ss / 39);
    TRange<double> clipped;
    ASSERT_EQ(CalcDataRange(data.data(), 40, &clipped, TRUE), 1);
    EXPECT_EQ(clipped.m_Min, 9.0); // mean - 2.5 sd lies below the minimum
    EXPECT_NEAR(clipped.m_Max, mean + 2.5 * sd, 1e-9);

    // The preset 3 and 4 must be replaced by zeros when there is no data.
    TRange<float> empty(3.0f, 4.0f);
    EXPECT_EQ(CalcDataRange(static_cast<const float*>(nullptr), 5, &empty, FALSE), 0);
    EXPECT_EQ(empty.m_Min, 0.0f);
    EXPECT_EQ(empty.m_Max, 0.0f);
}

TEST(ScaleArrayToRange, LinearMapClampAndReversedNegativeTarget)
{
    // The source range is taken from the data here. With all values equal it has no width, so each
    // one goes to the middle of the target: (0.1 + 0.9) / 2 = 0.5.
    float constant[] = {4, 4, 4};
    ASSERT_EQ(ScaleArrayToRange(constant, 3, 0.1, 0.9, 0, 0, FALSE, TRUE), 1);
    for (float v : constant)
        EXPECT_FLOAT_EQ(v, 0.5f);

    // When the target lies below zero the map is turned round: the smallest value, 2, goes to -0.5
    // and the largest, 6, to -1.
    double data[] = {2, 4, 6};
    ASSERT_EQ(ScaleArrayToRange(data, 3, -1.0, -0.5, 0, 0, FALSE, FALSE), 1);
    EXPECT_DOUBLE_EQ(data[0], -0.5);
    EXPECT_DOUBLE_EQ(data[1], -0.75);
    EXPECT_DOUBLE_EQ(data[2], -1.0);

    // The source range is given as 0..10, so -5 maps to -0.5 and 15 to 1.5. The last argument
    // clamps them to 0 and 1; without it, below, they run past the target.
    double given[] = {-5, 5, 15};
    ASSERT_EQ(ScaleToRange(given, 3, 0.0, 1.0, 0.0, 10.0, TRUE, TRUE), 1);
    EXPECT_EQ(given[0], 0.0);
    EXPECT_EQ(given[1], 0.5);
    EXPECT_EQ(given[2], 1.0);
    double loose[] = {-5, 15};
    ASSERT_EQ(ScaleToRange(loose, 2, 0.0, 1.0, 0.0, 10.0, TRUE, FALSE), 1);
    EXPECT_EQ(loose[0], -0.5);
    EXPECT_EQ(loose[1], 1.5);
    EXPECT_EQ(ScaleToRange(loose, 0, 0.0, 1.0, 0.0, 10.0, TRUE, FALSE), 0);
}

} // namespace

TEST(GetIndicatorDataMask, ColumnsOfEachIndicator)
{
    // Masks combine by or: 19 has the bits of 111 and 112, 0x04 | 0x08 = 0x0C. The codes 116 and
    // -1 give an empty mask.
    const struct {
        int indicator;
        WORD mask;
    } cases[] = {
        {13, 0x01},  {115, 0x01}, {110, 0x02}, {111, 0x04}, {112, 0x08}, {19, 0x0C},  {11, 0x0D}, {89, 0x0D},
        {114, 0x10}, {76, 0x11},  {1, 0x1D},   {55, 0x1D},  {0, 0x80},   {109, 0x80}, {116, 0},   {-1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetIndicatorDataMask(c.indicator), c.mask) << c.indicator;
}

TEST(SafeLogArray, LogarithmOfPositivesAndZeroForTheRest)
{
    // The array is changed in place with the natural logarithm, one element for each way a value
    // can fail to have one: zero, negative and NaN.
    std::vector<float> data = {1.0f, std::exp(2.0f), 0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()};
    EXPECT_EQ(SafeLogArray(data.data(), static_cast<int>(data.size())), 1);
    EXPECT_FLOAT_EQ(data[0], 0.0f);
    EXPECT_FLOAT_EQ(data[1], 2.0f);
    EXPECT_EQ(data[2], 0.0f);
    EXPECT_EQ(data[3], 0.0f);
    EXPECT_EQ(data[4], 0.0f);
    EXPECT_EQ(SafeLogArray(nullptr, 3), 0);
    EXPECT_EQ(SafeLogArray(data.data(), 0), 0);
}

TEST(Interpolate, LinearBetweenTheBoundsAndTheFirstValueForEqualBounds)
{
    EXPECT_DOUBLE_EQ(InterpolateAtFloatBounds(1.5, 1.0f, 2.0f, 10.0, 20.0), 15.0);
    // Outside the bounds the line is carried on, not clamped: 10 + (3 - 1) / (2 - 1) * 10 = 30.
    EXPECT_DOUBLE_EQ(InterpolateAtFloatBounds(3.0, 1.0f, 2.0f, 10.0, 20.0), 30.0);
    // Equal bounds would divide by zero, so the first value is returned wherever x lies.
    EXPECT_DOUBLE_EQ(InterpolateAtFloatBounds(7.0, 2.0f, 2.0f, 10.0, 20.0), 10.0);
    EXPECT_DOUBLE_EQ(InterpolateAtInt(4, 0.0, 8.0, -1.0, 1.0), 0.0);
    EXPECT_DOUBLE_EQ(InterpolateAtInt(4, 8.0, 8.0, -1.0, 1.0), -1.0);
}
