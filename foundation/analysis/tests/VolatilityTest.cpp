/*
 * Checks volatility and volume indicators against reference formulas, hand-worked bars and a long
 * price history. Outputs line up with the end of the input: with n bars and m outputs, out[k]
 * belongs to bar n - m + k, and the bars before that serve as history. Small arrays pin down which
 * bars enter a window, a typed fixture repeats part of the work for float and double, and a table
 * of cases probes the shortest history accepted. Buffers preset to a marker value show that a
 * refused call leaves its output alone.
 */
#include "foundation/analysis/Volatility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "IndicatorReference.h"
#include "PriceSeries.h"
#include "foundation/analysis/MathHelpers.h"
#include "platform/core/tests/TestData.h"

namespace {

using ref::Series;
// Marks output that must stay unwritten. The value is a whole number that float and double both
// hold exactly, so EXPECT_EQ can compare it without a tolerance.
constexpr float kCanary = -12345.0f;

// The last bar jumps from 28 to 45, so a window that is one bar off at the end gives a clearly
// different result.
const Series kClose = {20, 21, 19.5, 22, 23, 22.5, 24, 26, 25, 27, 26.5, 28, 45};

TEST(CalcMovingStdDev, UsesTheWindowBeforeTheBar)
{
    const std::vector<float> src(kClose.begin(), kClose.end());
    const int n = static_cast<int>(src.size());
    std::vector<float> out(4);
    ASSERT_TRUE(CalcMovingStdDev(src.data(), n, out.data(), 4, 5));
    for (int k = 0; k < 4; ++k) {
        // With 13 bars and 4 outputs, t runs from 9 to 12, and the window for t = 12 is bars 7 to
        // 11: 26, 25, 27, 26.5, 28. Their deviation is below 1.2, while a window that took in the
        // 45 would be far above the limit of 2 checked below.
        const int t = n - 4 + k;
        EXPECT_NEAR(out[k], ref::SampleSd(kClose, t - 5, t - 1), 1e-5) << k;
    }
    // The jump at the last bar is not part of its own deviation.
    EXPECT_LT(out[3], 2.0f);
    // A window of one value has no spread. The result must be exactly 0, not the outcome of
    // dividing by a count of n - 1 = 0.
    ASSERT_TRUE(CalcMovingStdDev(src.data(), n, out.data(), 4, 1));
    for (float v : out)
        EXPECT_EQ(v, 0.0f);
}

TEST(CalcBollingerBands, MiddleEndsAtTheBarDeviationEndsBefore)
{
    const std::vector<float> src(kClose.begin(), kClose.end());
    const int n = static_cast<int>(src.size());
    const int period = 4;
    std::vector<float> upper(3), lower(3);
    ASSERT_TRUE(CalcBollingerBands(src.data(), n, upper.data(), lower.data(), 3, period, 2.0));
    for (int k = 0; k < 3; ++k) {
        const int t = n - 3 + k;
        // The two windows are one bar apart. For t = 12 the middle averages bars 9 to 12, (27 +
        // 26.5 + 28 + 45) / 4 = 31.625, while the deviation comes from bars 8 to 11 and does not
        // see the jump.
        const double middle = ref::Sma(kClose, t, period);
        const double sd = ref::SampleSd(kClose, t - period, t - 1);
        EXPECT_NEAR(upper[k], middle + 2 * sd, 1e-4) << k;
        EXPECT_NEAR(lower[k], middle - 2 * sd, 1e-4) << k;
    }

    // Equal prices give a deviation of 0, so both bands fall exactly on the price and the band has
    // no width.
    const std::vector<float> flat(12, 7.5f);
    ASSERT_TRUE(CalcBollingerBands(flat.data(), 12, upper.data(), lower.data(), 3, period, 2.0));
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(upper[k], 7.5f);
        EXPECT_EQ(lower[k], 7.5f);
    }
    // Starting from the marker proves that the zeros are really written. With upper equal to lower
    // the fraction would be 0 / 0, and the routine must answer 0 instead.
    std::vector<float> pct(3, kCanary);
    ASSERT_TRUE(CalcPercentOfRange(flat.data(), 12, pct.data(), 3, period, 2.0));
    for (float v : pct)
        EXPECT_EQ(v, 0.0f);
}

TEST(CalcPercentOfRange, FractionOfTheBand)
{
    const std::vector<float> src(kClose.begin(), kClose.end());
    const int n = static_cast<int>(src.size());
    std::vector<float> upper(3), lower(3), pct(3);
    ASSERT_TRUE(CalcBollingerBands(src.data(), n, upper.data(), lower.data(), 3, 4, 1.5));
    ASSERT_TRUE(CalcPercentOfRange(src.data(), n, pct.data(), 3, 4, 1.5));
    for (int k = 0; k < 3; ++k) {
        // The width is taken from bands rounded to 4 decimals, but the distance in the numerator
        // uses the unrounded lower band. The expected value has to copy both habits to stay within
        // 1e-5.
        const double range = RoundToDecimals(upper[k], 4) - RoundToDecimals(lower[k], 4);
        EXPECT_NEAR(pct[k], (src[n - 3 + k] - lower[k]) / range, 1e-5) << k;
    }
    // A price on its own lower band gives 0. The middle band includes the bar and the deviation
    // does not, so the price x solves x = (others + x) / p - w * sd.
    const int p = 4;
    const int t = n - 1;
    double others = 0;
    for (int j = t - p + 1; j < t; ++j)
        others += src[j];
    const double sd = ref::SampleSd(kClose, t - p, t - 1);
    std::vector<float> onBand = src;
    // Solving for x gives x = (others / p - w * sd) * p / (p - 1). This works because sd uses only
    // bars before t and so does not change with x. Here others = 81.5, and with an n - 1 divisor
    // sd = 1.25, so x = (20.375 - 1.875) * 4 / 3 = 24.667. The middle is then 26.542, and 1.875
    // below it is x again.
    onBand[t] = static_cast<float>((others / p - 1.5 * sd) * p / (p - 1));
    float one = kCanary;
    ASSERT_TRUE(CalcPercentOfRange(onBand.data(), n, &one, 1, p, 1.5));
    EXPECT_NEAR(one, 0.0f, 1e-5f);
}

// The empty fixture only carries the element type: each TYPED_TEST on it is built and run once for
// float and once for double, with TypeParam naming the type.
template <class T> class VolatilityTyped : public ::testing::Test {};
using ElementTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(VolatilityTyped, ElementTypes);

TYPED_TEST(VolatilityTyped, AverageTrueRangeCountsGaps)
{
    using T = TypeParam;
    const T close[] = {10, 10, 15, 15, 15};
    const T high[] = {11, 11, 12, 16, 16};
    const T low[] = {9, 9, 11, 14, 14};
    T out[2];
    // The arguments run close, low, high. Five bars are just enough here: 2 outputs plus period +
    // 1 bars of history, the same rule as the 15 bars for period 14 in the short-history table.
    ASSERT_TRUE(CalcAvgTrueRange(close, low, high, 5, out, 2, 2));
    // Bar 2 gaps down from a close of 10 to a high of 12: |10 - 12| = 2 > 1; bar 3: |15 - 14| = 1 < 2.
    // True ranges of bars 1..4: 2, 2, 2, 2 (bar 1: 11 - 9).
    EXPECT_DOUBLE_EQ(static_cast<double>(out[0]), 2.0);
    // Bar 2 spans only 12 - 11 = 1 by itself. Measured from the previous close it is |20 - 11| =
    // 9, and with a period of 1 that single true range is the whole average.
    const T gapClose[] = {20, 20, 10};
    const T gapHigh[] = {21, 21, 12};
    const T gapLow[] = {19, 19, 11};
    T one;
    ASSERT_TRUE(CalcAvgTrueRange(gapClose, gapLow, gapHigh, 3, &one, 1, 1));
    EXPECT_DOUBLE_EQ(static_cast<double>(one), 9.0); // previous close 20 above today's high 12
}

TYPED_TEST(VolatilityTyped, MassIndexLagsItsBarByOne)
{
    using T = TypeParam;
    Series high, low;
    for (int i = 0; i < 30; ++i) {
        // The offsets i % 4 and i % 3 repeat at different rates, so the range 2 + i % 4 + 0.7 * (i
        // % 3) varies over a cycle of 12 bars and a shifted window shows up in the sum.
        high.push_back(50 + i * 0.5 + (i % 4));
        low.push_back(48 + i * 0.5 - (i % 3) * 0.7);
    }
    const int n = 30, nOut = 4, S = 5, E = 3;
    const std::vector<T> h(high.begin(), high.end()), l(low.begin(), low.end());
    std::vector<T> out(nOut);
    ASSERT_TRUE(CalcMassIndex(l.data(), h.data(), n, out.data(), nOut, S, E));
    Series hl;
    for (int i = 0; i < n; ++i)
        hl.push_back(high[i] - low[i]);
    // Two smoothing passes of length E each use up E values, so 4 + 5 + 2 * 3 = 15 ranges shrink
    // to 12 and then 9. The reference must start from just these last values, because an
    // exponential average depends on where it begins.
    const Series last = ref::Last(hl, nOut + S + 2 * E);
    const Series e1 = ref::Ema(last, nOut + S + E, E);
    const Series e2 = ref::Ema(e1, nOut + S, E);
    Series ratio;
    for (int i = 0; i < nOut + S; ++i)
        ratio.push_back(e1[E + i] / e2[i]);
    for (int k = 0; k < nOut; ++k) {
        double sum = 0;
        for (int i = k; i < k + S; ++i) // ratios of bars t - S .. t - 1
            sum += ratio[i];
        // Double is held to 1e-10, while float gets 1e-4 for the rounding gathered over two
        // averages and a sum.
        EXPECT_NEAR(static_cast<double>(out[k]), sum, sizeof(T) == 4 ? 1e-4 : 1e-10) << k;
    }
}

TYPED_TEST(VolatilityTyped, ChaikinVolatilityAfterARangeStep)
{
    using T = TypeParam;
    std::vector<T> high(20), low(20, T(10));
    for (int i = 0; i < 20; ++i)
        high[i] = i < 12 ? T(12) : T(14);
    std::vector<T> out(8);
    ASSERT_TRUE(CalcChaikinVolatility(low.data(), high.data(), 20, out.data(), 8, 3, 2));
    // Outputs belong to bars 12..19 and the range doubles at bar 12. With a = 0.5 the blended
    // average runs 2, 2, 3, 3.33, 3.67, 4, 4, ... from bar 10 on.
    EXPECT_NEAR(static_cast<double>(out[0]), 50.0, 1e-4);
    EXPECT_NEAR(static_cast<double>(out[1]), (10.0 / 3 - 2) / 2 * 100, 1e-4);
    for (int k = 2; k < 5; ++k)
        EXPECT_GT(static_cast<double>(out[k]), 0.0) << k;
    for (int k = 5; k < 8; ++k)
        EXPECT_NEAR(static_cast<double>(out[k]), 0.0, 1e-4) << k;
    std::vector<T> early(4);
    // Passing only 12 bars ends the input just before the range doubles, so the average never
    // moves and the change is exactly 0.
    ASSERT_TRUE(CalcChaikinVolatility(low.data(), high.data(), 12, early.data(), 4, 3, 2));
    for (T v : early)
        EXPECT_EQ(v, T(0));
}

TYPED_TEST(VolatilityTyped, AnUnchangedMoneyFlowCountsAsNegative)
{
    using T = TypeParam;
    // Flows 10, 10, 20: over the window of the last two bars the repeated 10 is negative flow and
    // the 20 positive, so the ratio is 2 and the index 100 - 100 / 3.
    const T price[] = {10, 10, 20};
    const T volume[] = {1, 1, 1};
    T ratio = 0, index = 0;
    // The last argument chooses the result: TRUE returns the ratio of positive to negative flow,
    // FALSE the index made from it.
    ASSERT_TRUE(CalcMoneyFlowIndex(price, price, price, volume, 3, &ratio, 1, 2, TRUE));
    EXPECT_EQ(ratio, T(2));
    ASSERT_TRUE(CalcMoneyFlowIndex(price, price, price, volume, 3, &index, 1, 2, FALSE));
    EXPECT_NEAR(index, T(100) - T(100) / T(3), 1e-4);
}

TYPED_TEST(VolatilityTyped, MoneyFlowComparesFlowsNotPrices)
{
    using T = TypeParam;
    // Typical prices rise every bar while volume falls, so every money flow is below the one
    // before: all of it is negative flow, which a typical-price test would call positive.
    const T high[] = {11, 12, 13, 14, 15, 16};
    const T low[] = {9, 10, 11, 12, 13, 14};
    const T close[] = {10, 11, 12, 13, 14, 15};
    // Typical prices of 10 to 15 times these volumes give flows of 10000, 8800, 7200, 6500, 5600
    // and 4500.
    const T falling[] = {1000, 800, 600, 500, 400, 300};
    T out[2];
    ASSERT_TRUE(CalcMoneyFlowIndex(high, low, close, falling, 6, out, 2, 3, FALSE));
    EXPECT_EQ(out[0], T(0)); // ratio 0 / negative = 0 -> 100 - 100 / 1
    // Rising flows: no negative flow, ratio 0 and index 0 (not 100).
    const T rising[] = {100, 200, 300, 400, 500, 600};
    // A zero negative sum cannot be a divisor, so the ratio is set to 0 and the index becomes 100
    // - 100 / (1 + 0) = 0. All-rising and all-falling windows therefore read the same.
    ASSERT_TRUE(CalcMoneyFlowIndex(high, low, close, rising, 6, out, 2, 3, FALSE));
    EXPECT_EQ(out[0], T(0));
    EXPECT_EQ(out[1], T(0));
    ASSERT_TRUE(CalcMoneyFlowIndex(high, low, close, rising, 6, out, 2, 3, TRUE));
    EXPECT_EQ(out[1], T(0));
    // Mixed: flows 1000, 2200, 1800, 3250 over bars 0..3, window of 3 ending at bar 3.
    const T mixed[] = {100, 200, 150, 250, 250, 250};
    T one;
    ASSERT_TRUE(CalcMoneyFlowIndex(high, low, close, mixed, 4, &one, 1, 3, TRUE));
    const double mf[] = {10 * 100.0, 11 * 200.0, 12 * 150.0, 13 * 250.0};
    // Flow rises at bars 1 and 3 and falls at bar 2, so the ratio is (2200 + 3250) / 1800 = 3.028
    // and the index about 75.17. Bar 0 serves only as the value that bar 1 is compared with.
    const double positive = mf[1] + mf[3];
    const double negative = mf[2];
    EXPECT_NEAR(static_cast<double>(one), positive / negative, 1e-5);
    ASSERT_TRUE(CalcMoneyFlowIndex(high, low, close, mixed, 4, &one, 1, 3, FALSE));
    EXPECT_NEAR(static_cast<double>(one), 100 - 100 / (1 + positive / negative), 1e-4);
}

TYPED_TEST(VolatilityTyped, AccumDistIsAValuePerBarThatRepeatsOverFlatOrEmptyBars)
{
    using T = TypeParam;
    // Output 0 (bar 1) is the seed; bar 2 has no range and bar 3 no volume: both repeat it.
    const T close[] = {10, T(11.5), 12, T(12.5), T(13.5), 14};
    const T low[] = {9, 10, 12, 11, 12, 12};
    const T high[] = {11, 12, 12, 13, 14, 14};
    const T volume[] = {100, 1000, 2000, 0, 500, 800};
    // The logarithm of the volume is weighted by where the close lies in the range, from -1 at the
    // low to 1 at the high. Bar 4 gives ln(500) * (1.5 - 0.5) / 2 = 3.107 and bar 5 gives ln(800)
    // * 1 = 6.685.
    const double bar4 = std::log(500.0) * ((13.5 - 12) - (14 - 13.5)) / 2.0;
    const double bar5 = std::log(800.0) * ((14 - 12) - (14 - 14)) / 2.0;
    T out[5];
    // With several outputs the first is the seed itself, although bar 1 has both range and volume.
    // The single-output call further down computes its bar instead and falls back to the seed only
    // when that bar is flat.
    ASSERT_TRUE(CalcAccumDist(close, low, high, volume, 6, out, 5, T(3)));
    const double expected[] = {3, 3, 3, bar4};
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(out[k], expected[k], 1e-5) << k;
    EXPECT_NEAR(out[4], bar5, 1e-5) << "not a running sum";
    T one;
    ASSERT_TRUE(CalcAccumDist(close, low, high, volume, 6, &one, 1, T(3)));
    EXPECT_NEAR(one, bar5, 1e-5) << "a single output is the last bar's value";
    ASSERT_TRUE(CalcAccumDist(close, low, high, volume, 3, &one, 1, T(3)));
    EXPECT_EQ(one, T(3)) << "a single flat bar gives the seed";
    T canary = static_cast<T>(kCanary);
    EXPECT_FALSE(CalcAccumDist(close, low, high, volume, 5, out, 5, T(3))) << "needs a bar before";
    EXPECT_FALSE(CalcAccumDist(close, low, high, static_cast<const T*>(nullptr), 6, &canary, 1, T(3)));
    EXPECT_EQ(canary, static_cast<T>(kCanary));
}

TYPED_TEST(VolatilityTyped, AccumDistLineAddsEachBarsVolumeShareAndSkipsFlatBars)
{
    using T = TypeParam;
    // Bar 2 has no range and bar 3 no volume: the line stays level over both.
    const T close[] = {10, T(11.5), 12, T(12.5), T(13.5), 14};
    const T low[] = {9, 10, 12, 11, 12, 12};
    const T high[] = {11, 12, 12, 13, 14, 14};
    const T volume[] = {100, 1000, 2000, 0, 500, 800};
    // Here the volume counts in full, without a logarithm, and the shares add up: bar 4 adds 500 *
    // 0.5 = 250 and bar 5 adds 800, so the line ends at 1050.
    const double bar4 = 500.0 * ((13.5 - 12) - (14 - 13.5)) / 2.0;
    const double bar5 = 800.0 * ((14 - 12) - (14 - 14)) / 2.0;
    T out[5];
    ASSERT_TRUE(CalcAccumDistLine(close, low, high, volume, 6, out, 5, T(0)));
    const double expected[] = {0, 0, 0, bar4, bar4 + bar5};
    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR(out[k], expected[k], 1e-3) << k;
    T one;
    // A lone output is seed plus its own bar's share, 7 + 800 = 807; the shares of earlier bars
    // are not gathered.
    ASSERT_TRUE(CalcAccumDistLine(close, low, high, volume, 6, &one, 1, T(7)));
    EXPECT_NEAR(one, 7 + bar5, 1e-3);
    T canary = static_cast<T>(kCanary);
    EXPECT_FALSE(CalcAccumDistLine(close, low, high, volume, 5, out, 5, T(0))) << "needs a bar before";
    EXPECT_FALSE(CalcAccumDistLine(close, static_cast<const T*>(nullptr), high, volume, 6, &canary, 1, T(0)));
    EXPECT_EQ(canary, static_cast<T>(kCanary));
}

TEST(CalcPriceVolumeTrend, OneOutputAddsTheBarTwoDoNot)
{
    const float close[] = {10, 11, 12.1f};
    const float volume[] = {500, 1000, 2000};
    float one;
    ASSERT_TRUE(CalcPriceVolumeTrend(close, volume, 3, &one, 1, 7.0f));
    // The close rises by a tenth, so 2000 of volume adds 200 to the seed of 7. With two outputs
    // the seed takes the slot of bar 1, whose own move from 10 to 11 is not added, and the last
    // value is again 207.
    EXPECT_NEAR(one, 7.0 + (12.1 - 11) / 11 * 2000, 1e-3);
    float two[2];
    ASSERT_TRUE(CalcPriceVolumeTrend(close, volume, 3, two, 2, 7.0f));
    EXPECT_EQ(two[0], 7.0f);
    EXPECT_NEAR(two[1], 7.0 + (12.1 - 11) / 11 * 2000, 1e-3);
    float canary = kCanary;
    EXPECT_FALSE(CalcPriceVolumeTrend(close, volume, 1, &canary, 1, 7.0f));
    EXPECT_EQ(canary, kCanary);
}

struct TShortHistoryCase {
    const char* name;
    // Bars needed on top of the number of outputs: the call must fail with one bar fewer and
    // succeed with exactly this many.
    int minimumBase;
    // Brings the differing signatures to one shape: input, bar count, output, output count.
    // Periods are fixed inside each lambda, and further price columns come from the captured
    // source at small offsets, well within its 200 values.
    std::function<BOOL(const float*, int, float*, int)> run;
};

TEST(VolatilityIndicators, TooShortHistoryWritesNothing)
{
    std::vector<float> src(200);
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = 100 + static_cast<float>(i % 5) + static_cast<float>(i % 3);
    const float* s = src.data();
    const TShortHistoryCase cases[] = {
        {"stddev", 10,
         [](const float* x, int n, float* o, int m) { return CalcMovingStdDev(x, n, o, m, 10); }},
        {"bollinger", 20,
         [](const float* x, int n, float* o, int m) {
             // The second band goes right behind the first, at o + m, which is why the shared
             // buffer holds 2 * nOut values.
             return CalcBollingerBands(x, n, o, o + m, m, 10, 2.0);
         }},
        {"percent", 20,
         [](const float* x, int n, float* o, int m) { return CalcPercentOfRange(x, n, o, m, 10, 2.0); }},
        {"atr", 15,
         [s](const float* x, int n, float* o, int m) { return CalcAvgTrueRange(x, s, s + 2, n, o, m, 14); }},
        {"mass", 20,
         [s](const float* x, int n, float* o, int m) { return CalcMassIndex(x, s + 2, n, o, m, 10, 5); }},
        {"chaikin", 20,
         [s](const float* x, int n, float* o, int m) {
             return CalcChaikinVolatility(x, s + 2, n, o, m, 10, 10);
         }},
        {"mfi", 14,
         [s](const float* x, int n, float* o, int m) {
             return CalcMoneyFlowIndex(s + 2, x, s + 1, s, n, o, m, 14, 0);
         }},
    };
    const int nOut = 5;
    for (const TShortHistoryCase& c : cases) {
        std::vector<float> out(2 * nOut, kCanary);
        // The failing call has to come first: the buffer still holds only markers afterwards, so
        // the later check on the last output proves that the successful call wrote it.
        EXPECT_FALSE(c.run(s, nOut + c.minimumBase - 1, out.data(), nOut)) << c.name;
        for (float v : out)
            ASSERT_EQ(v, kCanary) << c.name;
        EXPECT_TRUE(c.run(s, nOut + c.minimumBase, out.data(), nOut)) << c.name;
        EXPECT_NE(out[nOut - 1], kCanary) << c.name;
    }
}

TEST(VolatilityIndicators, WholePriceSeriesStaysFinite)
{
    ZEVA_REQUIRE_PRICE_DATA();
    const TestPriceSeries prices = LoadSP500();
    const int n = prices.Size();
    ASSERT_GT(n, 1000);
    const std::vector<float> c = TestPriceSeries::As<float>(prices.close),
                             h = TestPriceSeries::As<float>(prices.high),
                             l = TestPriceSeries::As<float>(prices.low),
                             v = TestPriceSeries::As<float>(prices.volume);
    const std::vector<double> dc = prices.close, dh = prices.high, dl = prices.low, dv = prices.volume;
    // A failed ASSERT leaves only this lambda, so the remaining indicators are still checked. The
    // output is taken by reference and read after the calculation in the same argument list has
    // finished, which lets the calls share buffers.
    auto check = [](const char* name, BOOL ok, const auto& out) {
        ASSERT_TRUE(ok) << name;
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_TRUE(std::isfinite(static_cast<double>(out[i]))) << name << " at " << i;
    };
    // Leaving 50 bars as history covers the longest need below, the mass index with 25 + 2 * 9 =
    // 43.
    std::vector<float> a(static_cast<size_t>(n - 50)), b(a.size());
    std::vector<double> d(a.size());
    const int m = static_cast<int>(a.size());
    check("stddev", CalcMovingStdDev(c.data(), n, a.data(), m, 20), a);
    check("bollinger", CalcBollingerBands(c.data(), n, a.data(), b.data(), m, 20, 2.0), b);
    check("percent", CalcPercentOfRange(c.data(), n, a.data(), m, 20, 2.0), a);
    check("atr", CalcAvgTrueRange(c.data(), l.data(), h.data(), n, a.data(), m, 14), a);
    check("atr double", CalcAvgTrueRange(dc.data(), dl.data(), dh.data(), n, d.data(), m, 14), d);
    check("mass", CalcMassIndex(l.data(), h.data(), n, a.data(), m, 25, 9), a);
    check("mass double", CalcMassIndex(dl.data(), dh.data(), n, d.data(), m, 25, 9), d);
    check("chaikin", CalcChaikinVolatility(l.data(), h.data(), n, a.data(), m, 10, 10), a);
    check("chaikin double", CalcChaikinVolatility(dl.data(), dh.data(), n, d.data(), m, 10, 10), d);
    check("mfi", CalcMoneyFlowIndex(h.data(), l.data(), c.data(), v.data(), n, a.data(), m, 20, FALSE), a);
    check("mfi double",
          CalcMoneyFlowIndex(dh.data(), dl.data(), dc.data(), dv.data(), n, d.data(), m, 20, FALSE), d);
    check("pvt", CalcPriceVolumeTrend(c.data(), v.data(), n, a.data(), m, 0.0f), a);
}

} // namespace
