#include "interfaces/TSeriesStats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

template <class T> class TSeriesStatsTyped : public ::testing::Test {};
using ElementTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(TSeriesStatsTyped, ElementTypes);

template <class T> void ExpectNear(T actual, double expected, const char* what)
{
    const double tolerance = sizeof(T) == sizeof(float) ? 1e-6 : 1e-12;
    EXPECT_NEAR(static_cast<double>(actual), expected, tolerance) << what;
}

TYPED_TEST(TSeriesStatsTyped, LinearScaleFromUnsetRangeRecordsSourceAndTarget)
{
    using T = TypeParam;
    TSeriesStats<T> stats;
    T data[] = {1, 2, 3};
    ASSERT_TRUE(stats.ScaleData(data, 3, 0, -0.9, 0.9));
    const double expected[] = {-0.9, 0, 0.9};
    for (int i = 0; i < 3; ++i)
        ExpectNear(data[i], expected[i], "value");
    EXPECT_EQ(stats.m_SourceMin, T(1));
    EXPECT_EQ(stats.m_SourceMax, T(3));
    EXPECT_EQ(stats.m_SourceWidth, 2.0);
    EXPECT_EQ(stats.m_SourceRecip, 0.5);
    EXPECT_DOUBLE_EQ(stats.m_TargetWidth, 1.8);
    EXPECT_DOUBLE_EQ(stats.m_TargetRecip, 1 / 1.8);
    EXPECT_EQ(stats.m_TargetRange.m_Min, -0.9);
    EXPECT_EQ(stats.m_TargetRange.m_Max, 0.9);
    EXPECT_EQ(stats.m_Method, 0);
}

TYPED_TEST(TSeriesStatsTyped, PresetRangeClampsOnlyTheLinearMethods)
{
    using T = TypeParam;
    struct TCase {
        int method;
        double expectedHigh; // where 20 lands with the range preset to 0..10
    };
    // Method 1 clamps like 0; method 4 (natural log) maps ln 20 past ln 10.
    const TCase cases[] = {{0, 0.9}, {1, 0.9}, {4, 0.1 + (std::log(20.0) - 0) / std::log(10.0) * 0.8}};
    for (const TCase& c : cases) {
        TSeriesStats<T> stats;
        stats.SetSourceRange(0, 10);
        T data[] = {5, 20};
        ASSERT_TRUE(stats.ScaleData(data, 2, c.method, 0.1, 0.9));
        if (c.method <= 1) ExpectNear(data[0], 0.5, "inside");
        ExpectNear(data[1], c.expectedHigh, "outside");
    }
}

TYPED_TEST(TSeriesStatsTyped, ConstantSeriesMapsToTheMiddleForEveryMethod)
{
    using T = TypeParam;
    for (int method = 0; method <= 5; ++method) {
        TSeriesStats<T> stats;
        std::vector<T> data(6, T(7));
        ASSERT_TRUE(stats.ScaleData(data.data(), 6, method, 0.1, 0.9));
        for (T v : data)
            ExpectNear(v, 0.5, "middle");
    }
}

TYPED_TEST(TSeriesStatsTyped, TanhGainFollowsSpreadAndDeviation)
{
    using T = TypeParam;
    // One high outlier among 19 zeros: median 0, upper spread 10, width 10.
    std::vector<T> data(20, T(0));
    data[7] = 10;
    std::vector<double> raw(data.begin(), data.end());
    TSeriesStats<T> stats;
    ASSERT_TRUE(stats.ScaleData(data.data(), 20, 3, -0.9, 0.9));

    double mean = 0;
    for (double v : raw)
        mean += v;
    mean /= 20;
    double ss = 0;
    for (double v : raw)
        ss += (v - mean) * (v - mean);
    const double s = std::sqrt(ss / 19);
    const double e = (10 - 3 * s) / 10;
    ASSERT_GT(e, 0.05);
    const double factor = std::sqrt(0.5 * (1 - e) / e) / 2.455 - 0.052 * e;
    const double gain = 1 / (factor * 10);
    EXPECT_NEAR(stats.m_Gain, gain, 1e-12);
    EXPECT_EQ(stats.m_ValueRange.m_Scale, stats.m_Gain);
    EXPECT_EQ(stats.m_Centre, T(0));
    EXPECT_EQ(stats.m_ValueRange.m_Value, T(0));
    // Measured from the transformed data: 0 -> -0.9, tanh(10 * gain) -> 0.9.
    ExpectNear(data[0], -0.9, "zero");
    ExpectNear(data[7], 0.9, "outlier");
    ExpectNear(stats.m_SourceMax, std::tanh(10 * gain), "source max");
}

TYPED_TEST(TSeriesStatsTyped, TanhWithFlatUpperHalfUsesFactorTwoAndEvenCountCentresHigh)
{
    using T = TypeParam;
    T data[] = {4, 1, 3, 2};
    TSeriesStats<T> stats;
    ASSERT_TRUE(stats.ScaleData(data, 4, 3, 0.0, 1.0));
    EXPECT_EQ(stats.m_Centre, T(3));
    EXPECT_DOUBLE_EQ(stats.m_Gain, 1.0 / (2.0 * 3.0));
}

TYPED_TEST(TSeriesStatsTyped, TanhPresetRangeIsNotCentred)
{
    using T = TypeParam;
    T data[] = {0, 10, 20, 30, 40};
    TSeriesStats<T> stats;
    stats.SetSourceRange(-10, 50);
    ASSERT_TRUE(stats.ScaleData(data, 5, 3, -1.0, 1.0));
    const double g = stats.m_Gain;
    ASSERT_GT(g, 0);
    ExpectNear(stats.m_SourceMin, std::tanh(-10 * g), "min");
    ExpectNear(stats.m_SourceMax, std::tanh(50 * g), "max");
    // The centre (20) is subtracted from the data only.
    EXPECT_EQ(stats.m_Centre, T(20));
    const double lo = std::tanh(-10 * g);
    const double hi = std::tanh(50 * g);
    ExpectNear(data[2], -1.0 + (0 - lo) / (hi - lo) * 2.0, "centre value");
}

TYPED_TEST(TSeriesStatsTyped, TanhOfASingleValueKeepsItAndMapsToTheMiddle)
{
    using T = TypeParam;
    T data[] = {42};
    TSeriesStats<T> stats;
    ASSERT_TRUE(stats.ScaleData(data, 1, 3, 0.1, 0.9));
    ExpectNear(data[0], 0.5, "middle");
    EXPECT_EQ(stats.m_SourceWidth, 0.0);
    EXPECT_EQ(stats.m_Gain, 0.0);
}

TYPED_TEST(TSeriesStatsTyped, CubeRootPresetRangeIsTransformedAndOrdered)
{
    using T = TypeParam;
    T data[] = {27};
    TSeriesStats<T> stats;
    stats.SetSourceRange(1, 8);
    ASSERT_TRUE(stats.ScaleData(data, 1, 2, 0.0, 1.0));
    ExpectNear(stats.m_Centre, 3, "centre");
    ExpectNear(stats.m_ValueRange.m_Value, 3, "centre copy");
    ExpectNear(stats.m_SourceMin, -2, "min");
    ExpectNear(stats.m_SourceMax, -1, "max");
    ExpectNear(data[0], 2.0, "unclamped"); // (0 - -2) / 1
}

TYPED_TEST(TSeriesStatsTyped, LogThenCubeRootDoesNotLogPresetBounds)
{
    using T = TypeParam;
    T data[] = {static_cast<T>(std::exp(27.0))};
    TSeriesStats<T> stats;
    stats.SetSourceRange(1, 8);
    ASSERT_TRUE(stats.ScaleData(data, 1, 5, 0.0, 1.0));
    // ln -> 27, cube root -> 3, less the centre 3 -> 0; bounds 1 and 8 go straight to the root.
    ExpectNear(stats.m_SourceMin, -2, "min");
    ExpectNear(stats.m_SourceMax, -1, "max");
    EXPECT_NEAR(static_cast<double>(data[0]), 2.0, 1e-4);
}

TYPED_TEST(TSeriesStatsTyped, LogMethodZeroesNonPositiveValuesAndHonoursTheBase)
{
    using T = TypeParam;
    T data[] = {-5, 0, 1, 100};
    TSeriesStats<T> stats;
    stats.m_LogBase = 1;
    ASSERT_TRUE(stats.ScaleData(data, 4, 4, 0.1, 0.9));
    ExpectNear(data[0], 0.1, "negative");
    ExpectNear(data[1], 0.1, "zero");
    ExpectNear(data[2], 0.1, "one");
    ExpectNear(data[3], 0.9, "hundred");
    EXPECT_EQ(stats.m_SourceMax, T(2));
}

TYPED_TEST(TSeriesStatsTyped, OtherMethodsLeaveTheDataAndRecomputeWidths)
{
    using T = TypeParam;
    for (int method : {6, 99, -1}) {
        T data[] = {3, 9};
        TSeriesStats<T> stats;
        stats.m_SourceMin = 2;
        stats.m_SourceMax = 6;
        ASSERT_TRUE(stats.ScaleData(data, 2, method, 1.0, 3.0));
        EXPECT_EQ(data[0], T(3)) << method;
        EXPECT_EQ(data[1], T(9)) << method;
        EXPECT_EQ(stats.m_SourceWidth, 4.0);
        EXPECT_EQ(stats.m_SourceRecip, 0.25);
        EXPECT_EQ(stats.m_TargetWidth, 2.0);
        EXPECT_EQ(stats.m_Method, method);
    }
}

TYPED_TEST(TSeriesStatsTyped, NullAndEmptySeries)
{
    using T = TypeParam;
    TSeriesStats<T> stats;
    EXPECT_FALSE(stats.ScaleData(nullptr, 3, 0, 0.2, 0.8));
    EXPECT_EQ(stats.m_TargetA, 0.2);
    EXPECT_EQ(stats.m_TargetWidth, 0.0); // widths are not updated
    T one[] = {1};
    EXPECT_FALSE(stats.ScaleData(one, -1, 0, 0.2, 0.8));
    ASSERT_TRUE(stats.ScaleData(one, 0, 0, 0.2, 0.8));
    EXPECT_TRUE(stats.m_ValueRange.IsUnset());
    EXPECT_DOUBLE_EQ(stats.m_TargetWidth, 0.6);
}

TYPED_TEST(TSeriesStatsTyped, SourceRangeAndAssignment)
{
    using T = TypeParam;
    TSeriesStats<T> a;
    a.SetSourceRange(5, 1);
    EXPECT_EQ(a.m_ValueRange.m_Min, T(1));
    EXPECT_EQ(a.m_ValueRange.m_Max, T(5));
    EXPECT_EQ(a.m_SourceMin, T(5));
    EXPECT_EQ(a.m_SourceWidth, -4.0);
    EXPECT_EQ(a.m_SourceRecip, -0.25);
    a.m_Method = 3;
    a.m_ComputeCentre = 0;
    a.m_Gain = 0.125;
    TSeriesStats<T> b;
    b = a;
    EXPECT_EQ(b.m_ComputeCentre, 1);
    EXPECT_EQ(b.m_Method, 3);
    EXPECT_EQ(b.m_Gain, 0.125);
    EXPECT_EQ(b.m_SourceMin, T(5));
    EXPECT_EQ(b.m_ValueRange.m_Max, T(5));
}

// ScaleValue of a raw value gives what ScaleData wrote for it, and UnscaleValue brings it back.
// Method 3 is left to the next test: ScaleData centres before the tangent, ScaleValue after it.
TYPED_TEST(TSeriesStatsTyped, ScaleValueRepeatsScaleDataAndUnscaleValueInvertsIt)
{
    using T = TypeParam;
    const std::vector<T> raw = {1.5, 4, 9, 20, 55, 130};
    struct Case {
        int method;
        int logBase;
    };
    const Case cases[] = {{0, 0}, {1, 0}, {2, 0}, {4, 0}, {4, 1}, {5, 0}};
    for (const Case& c : cases) {
        TSeriesStats<T> stats;
        stats.m_LogBase = c.logBase;
        std::vector<T> scaled = raw;
        ASSERT_TRUE(stats.ScaleData(scaled.data(), static_cast<int>(scaled.size()), c.method, -0.9, 0.9));
        for (size_t i = 0; i < raw.size(); ++i) {
            const T y = stats.ScaleValue(raw[i]);
            EXPECT_NEAR(y, scaled[i], 1e-5) << "method " << c.method << " value " << raw[i];
            EXPECT_NEAR(stats.UnscaleValue(y) / raw[i], 1.0, 1e-5)
                << "method " << c.method << " value " << raw[i];
        }
    }
}

TYPED_TEST(TSeriesStatsTyped, ScaleValueAndUnscaleValueByMethod)
{
    using T = TypeParam;
    TSeriesStats<T> base;
    base.m_TargetA = 0;
    base.m_TargetB = 1;
    base.m_TargetWidth = 1;
    base.m_TargetRecip = 1;
    base.SetSourceRange(T(-1), T(1));
    base.m_Centre = T(0.25);
    base.m_Gain = 0.5;
    // y is the scaled value of x, so v = 2y - 1 is the transformed value.
    struct Case {
        int method;
        int logBase;
        double x;
        double y;
    };
    const double tanhGain = (std::tanh(0.8 * 0.5) - 0.25 + 1) / 2;
    const Case cases[] = {
        {0, 0, 0.6, 0.8},
        {2, 0, 0.125, 0.625},             // cbrt 0.5 - 0.25 = 0.25
        {3, 0, 0.8, tanhGain},            // tanh(x * g) - c
        {4, 0, std::exp(0.5), 0.75},      // ln
        {4, 1, std::pow(10.0, 0.4), 0.7}, // log10
        {5, 0, std::exp(0.125), 0.625},   // ln, cbrt, minus centre
        {-1, 0, 0.6, 0},                  // unknown method
    };
    for (const Case& c : cases) {
        TSeriesStats<T> stats = base;
        stats.m_Method = c.method;
        stats.m_LogBase = c.logBase;
        EXPECT_NEAR(stats.ScaleValue(static_cast<T>(c.x)), c.y, 1e-6) << "method " << c.method;
        const double expectedBack = c.method < 0 ? 0.0 : c.x;
        EXPECT_NEAR(stats.UnscaleValue(static_cast<T>(c.y)), expectedBack, 1e-5 * std::max(1.0, c.x))
            << "method " << c.method;
    }
    // A transformed value not above 0 has no logarithm to come back from.
    TSeriesStats<T> logRecord = base;
    logRecord.m_Method = 4;
    EXPECT_EQ(logRecord.UnscaleValue(T(0.25)), T(0)) << "v = -0.5";
    EXPECT_EQ(logRecord.ScaleValue(T(-3)), T(0.5)) << "log of a non-positive value is 0";
    // Method 3 without a gain has no inverse.
    TSeriesStats<T> flat = base;
    flat.m_Method = 3;
    flat.m_Gain = 0;
    EXPECT_EQ(flat.UnscaleValue(T(0.7)), T(0));
}

TYPED_TEST(TSeriesStatsTyped, EmptyWidthsMapToTheMiddleOrAnEnd)
{
    using T = TypeParam;
    TSeriesStats<T> stats;
    stats.m_Method = 2;
    stats.m_TargetA = -0.9;
    stats.m_TargetB = 0.9;
    stats.m_TargetWidth = 1.8;
    stats.SetSourceRange(T(3), T(3));
    EXPECT_NEAR(stats.ScaleValue(T(3)), 0.0, 1e-7);
    EXPECT_NEAR(stats.ScaleValue(T(2)), -0.9, 1e-7);
    EXPECT_NEAR(stats.ScaleValue(T(4)), 0.9, 1e-7);

    TSeriesStats<T> noTarget;
    noTarget.m_TargetA = 0.2;
    noTarget.SetSourceRange(T(10), T(20));
    EXPECT_EQ(noTarget.UnscaleValue(T(0.2)), T(15));
    EXPECT_EQ(noTarget.UnscaleValue(T(0.1)), T(10));
    EXPECT_EQ(noTarget.UnscaleValue(T(0.3)), T(20));
}

TEST(TTupleStats, OwnsItsExtraRecords)
{
    TTupleStats tuple;
    tuple.m_pExtraStats = std::make_unique<TSeriesStats<float>[]>(3);
    tuple.m_nExtraStats = 3;
    tuple.m_pExtraStats[2].m_Method = 4;
    EXPECT_EQ(tuple.m_Stats[TTupleStats<>::kFixedCount - 1].m_ComputeCentre, 1);
    EXPECT_EQ(tuple.m_pExtraStats[2].m_Method, 4);
}

} // namespace
