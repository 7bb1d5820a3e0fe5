/*
 * Checks the indicator routines against slow double precision forms, some from the ref namespace
 * and some written out in the tests, mostly for float and double alike. The routines share a
 * layout: n input bars, and nOut results that belong to the last nOut bars, so output k stands for
 * bar n - nOut + k. The bars before the first output are the history, and too little of it makes a
 * call return FALSE. Prefilled buffers show that such a call left its output alone, and a real
 * price series covers float rounding and finite results.
 */
#include "foundation/analysis/MovingAverages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "IndicatorReference.h"
#include "PriceSeries.h"
#include "platform/core/tests/TestData.h"

namespace {

using ref::Series;
// Put into output buffers before a call. It is far from any result expected here, so finding it
// afterwards means the element was not written.
constexpr float kCanary = -12345.0f;

// Holds nothing; it only lets each typed test run once with float and once with double.
template <class T> class MovingAveragesTyped : public ::testing::Test {};
using ElementTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(MovingAveragesTyped, ElementTypes);

// The bound is relative for expected values above 1 and absolute below that, so results near zero
// are not held to an impossible precision. For float and an expected 100 it is 2e-4.
template <class T> double Tolerance(double scale)
{
    return (sizeof(T) == sizeof(float) ? 2e-6 : 1e-12) * std::max(1.0, std::fabs(scale));
}

template <class T> void ExpectSeriesNear(const std::vector<T>& actual, const Series& expected)
{
    // A size mismatch ends this helper at once, which keeps the loop from reading past the shorter
    // series.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(static_cast<double>(actual[i]), expected[i], Tolerance<T>(expected[i])) << "at " << i;
}

TYPED_TEST(MovingAveragesTyped, ExponentialAverageBlendsThePreviousSimpleAverage)
{
    using T = TypeParam;
    // The weight is 2 / (2 + 1) = 2/3 and the first output is the plain average of bars 1 and 2,
    // which is 1. The next is 1/3 * 1 + 2/3 * 10 = 7, and the last takes the simple average of
    // bars 2 and 3: 1/3 * 5.5 + 2/3 * 10 = 8.5.
    const T src[] = {1, 1, 1, 10, 10};
    std::vector<T> out(3);
    ASSERT_TRUE(CalcExpMovingAvg(src, 5, out.data(), 3, 2));
    // A recursive average would give 9 at the last bar.
    ExpectSeriesNear(out, {1, 7, 8.5});

    const T flat[] = {4, 4, 4, 4, 4, 4};
    std::vector<T> same(3);
    ASSERT_TRUE(CalcExpMovingAvg(flat, 6, same.data(), 3, 3));
    ExpectSeriesNear(same, {4, 4, 4});
    // Period 1 needs one bar before the window, so nOut = n is refused.
    EXPECT_FALSE(CalcExpMovingAvg(flat, 6, same.data(), 6, 1));
}

TYPED_TEST(MovingAveragesTyped, SimpleAveragePeriodIsClamped)
{
    using T = TypeParam;
    std::vector<T> src(1000);
    // Whole numbers from 0 to 100 keep a sum of 500 exact even in float, so the exact comparisons
    // below do not depend on rounding.
    for (int i = 0; i < 1000; ++i)
        src[static_cast<size_t>(i)] = static_cast<T>((i * 37) % 101);
    std::vector<T> out(1000);
    // Period 0 is raised to 1, and an average over one bar is the bar itself.
    ASSERT_TRUE(CalcSimpleMovingAvg(src.data(), 1000, out.data(), 1000, 0));
    EXPECT_EQ(out, src);
    std::vector<T> clamped(400);
    std::vector<T> at500(400);
    // The first output belongs to bar 600, and a true period of 800 would need 799 bars before it.
    // That the call succeeds at all already shows the period being cut to 500.
    ASSERT_TRUE(CalcSimpleMovingAvg(src.data(), 1000, clamped.data(), 400, 800));
    ASSERT_TRUE(CalcSimpleMovingAvg(src.data(), 1000, at500.data(), 400, 500));
    EXPECT_EQ(clamped, at500);
    Series expected;
    const Series s(src.begin(), src.end());
    for (int k = 0; k < 400; ++k)
        expected.push_back(ref::Sma(s, 600 + k, 500));
    ExpectSeriesNear(at500, expected);
}

TYPED_TEST(MovingAveragesTyped, RateOfChangeIsAFraction)
{
    using T = TypeParam;
    const T src[] = {0, 10, 12, 6};
    // The canary makes the leading 0 meaningful: it has to be written, not left over. The others
    // are (12 - 10) / 10 = 0.2 and (6 - 12) / 12 = -0.5.
    std::vector<T> out(3, T(kCanary));
    ASSERT_TRUE(CalcRateOfChange(src, 4, out.data(), 3, 1));
    ExpectSeriesNear(out, {0, 0.2, -0.5}); // the first has a 0 base
}

TYPED_TEST(MovingAveragesTyped, RsiUsesPlainWindowSumsWithAFloor)
{
    using T = TypeParam;
    const Series s = {44, 44.5, 43.8, 44.2, 45, 45, 44.1, 44.9, 44.9, 45.3};
    const std::vector<T> src(s.begin(), s.end());
    const int n = 10;
    const int nOut = 5;
    const int p = 3;
    std::vector<T> out(static_cast<size_t>(nOut));
    ASSERT_TRUE(CalcRSI(src.data(), n, out.data(), nOut, p));
    Series expected;
    // Each output sums the p changes that end at bar t, so it reads p + 1 prices. No state passes
    // from one bar to the next, unlike a smoothed form of the index.
    for (int t = n - nOut; t < n; ++t) {
        double up = 0;
        double down = 0;
        for (int j = t - p + 1; j <= t; ++j) {
            const double d = s[static_cast<size_t>(j)] - s[static_cast<size_t>(j - 1)];
            if (d > 0) up += d;
            if (d < 0) down -= d;
        }
        // The floor keeps the ratio finite when a window has no move in one direction.
        if (up == 0) up = 1e-10;
        if (down == 0) down = 1e-10;
        expected.push_back(100 - 100 / ((up / p) / (down / p) + 1));
    }
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(static_cast<double>(out[i]), expected[i], sizeof(T) == 4 ? 1e-3 : 1e-9) << i;

    const T flat[] = {5, 5, 5, 5, 5};
    const T rising[] = {1, 2, 3, 4, 5};
    const T falling[] = {5, 4, 3, 2, 1};
    T one = 0;
    ASSERT_TRUE(CalcRSI(flat, 5, &one, 1, 3));
    // Both sums are at the floor, so their ratio is 1 and the result is 100 - 100 / 2 = 50.
    EXPECT_EQ(one, T(50));
    ASSERT_TRUE(CalcRSI(rising, 5, &one, 1, 3));
    EXPECT_NEAR(static_cast<double>(one), 100 - 100 / ((3.0 / 3) / (1e-10 / 3) + 1), Tolerance<T>(100));
    ASSERT_TRUE(CalcRSI(falling, 5, &one, 1, 3));
    // The ratio is about 3.3e-11, so the exact result is about 3.3e-9 and not 0.
    EXPECT_NEAR(static_cast<double>(one), 100 - 100 / ((1e-10 / 3) / (3.0 / 3) + 1), 1e-6);
    // In float, 1 + 3.3e-11 is just 1 and the result drops to 0, so only double can show a value
    // above zero.
    if (sizeof(T) == sizeof(double)) {
        EXPECT_GT(static_cast<double>(one), 0.0);
    }
}

TYPED_TEST(MovingAveragesTyped, MacdLineAndHistogramFollowTheBlendedAverages)
{
    using T = TypeParam;
    Series s;
    for (int i = 0; i < 60; ++i)
        s.push_back(100 + 10 * std::sin(i * 0.3) + i * 0.2);
    const std::vector<T> src(s.begin(), s.end());
    const int nOut = 10;
    std::vector<T> line(nOut);
    std::vector<T> hist(nOut);
    ASSERT_TRUE(CalcMACDLine(src.data(), 60, line.data(), nOut, 5, 12));
    ASSERT_TRUE(CalcMACDHistogram(src.data(), 60, hist.data(), nOut, 5, 12, 4));
    const Series fast = ref::Ema(s, nOut, 5);
    const Series slow = ref::Ema(s, nOut, 12);
    // The signal needs four bars of the line before the first output, hence the longer run.
    // ref::Ema does not blend its first value, so longMacd[4] and macd[0] differ although they
    // stand for the same bar: the histogram takes its line from the short run and its signal from
    // the long one.
    const Series longFast = ref::Ema(s, nOut + 4, 5);
    const Series longSlow = ref::Ema(s, nOut + 4, 12);
    Series macd;
    Series longMacd;
    for (int k = 0; k < nOut; ++k)
        macd.push_back(fast[static_cast<size_t>(k)] - slow[static_cast<size_t>(k)]);
    for (int k = 0; k < nOut + 4; ++k)
        longMacd.push_back(longFast[static_cast<size_t>(k)] - longSlow[static_cast<size_t>(k)]);
    // The first signal value averages longMacd[1] to longMacd[4]; element 0, the unblended one, is
    // never used.
    const Series signal = ref::Ema(longMacd, nOut, 4);
    Series expectedHist;
    for (int k = 0; k < nOut; ++k)
        expectedHist.push_back(macd[static_cast<size_t>(k)] - signal[static_cast<size_t>(k)]);
    for (int k = 0; k < nOut; ++k) {
        EXPECT_NEAR(static_cast<double>(line[k]), macd[k], sizeof(T) == 4 ? 1e-4 : 1e-10);
        EXPECT_NEAR(static_cast<double>(hist[k]), expectedHist[k], sizeof(T) == 4 ? 1e-4 : 1e-10);
    }
}

TYPED_TEST(MovingAveragesTyped, StochasticFamily)
{
    using T = TypeParam;
    const Series close = {10, 11, 12, 11, 13, 12, 14, 13, 12, 15};
    Series high, low;
    for (double c : close) {
        high.push_back(c + 1);
        low.push_back(c - 1);
    }
    const std::vector<T> c(close.begin(), close.end()), h(high.begin(), high.end()),
        l(low.begin(), low.end());
    const int n = 10;
    std::vector<T> k(4), d(4), osc(4);
    // The order of the inputs is close, low, high. All three have the same type, so the compiler
    // would not notice a swap.
    ASSERT_TRUE(CalcStochasticK(c.data(), l.data(), h.data(), n, k.data(), 4, 3));
    ASSERT_TRUE(CalcStochasticD(c.data(), l.data(), h.data(), n, d.data(), 4, 3, 2));
    ASSERT_TRUE(CalcStochasticOsc(c.data(), l.data(), h.data(), n, osc.data(), 4, 3, 2));
    // The reference for bar t: where the close lies between the lowest low and the highest high of
    // bars t - 2 to t, in percent. A window without height gives 0, which avoids the division by
    // zero.
    auto refK = [&](int t) {
        double ll = low[static_cast<size_t>(t)], hh = high[static_cast<size_t>(t)];
        for (int j = t - 2; j <= t; ++j) {
            ll = std::min(ll, low[static_cast<size_t>(j)]);
            hh = std::max(hh, high[static_cast<size_t>(j)]);
        }
        return hh == ll ? 0.0 : (close[static_cast<size_t>(t)] - ll) / (hh - ll) * 100;
    };
    for (int i = 0; i < 4; ++i) {
        const int t = 6 + i;
        // D is the mean of the last two K values, and the oscillator is K less D.
        const double dRef = (refK(t - 1) + refK(t)) / 2;
        EXPECT_NEAR(static_cast<double>(k[i]), refK(t), 1e-4);
        EXPECT_NEAR(static_cast<double>(d[i]), dRef, 1e-4);
        EXPECT_NEAR(static_cast<double>(osc[i]), refK(t) - dRef, 1e-4);
    }
    // The last close tops its window: 100. A flat window gives 0.
    EXPECT_NEAR(static_cast<double>(k[3]), 100 * (15 - 11.0) / (16 - 11.0), 1e-4);
    const T flat[] = {3, 3, 3, 3};
    T one = kCanary;
    ASSERT_TRUE(CalcStochasticK(flat, flat, flat, 4, &one, 1, 3));
    EXPECT_EQ(one, T(0));
    // With close, low and high all equal, the last window runs from 2 to 4 and the close is at its
    // top: (4 - 2) / (4 - 2) * 100 = 100.
    const T top[] = {1, 2, 3, 4};
    ASSERT_TRUE(CalcStochasticK(top, top, top, 4, &one, 1, 3));
    EXPECT_EQ(one, T(100));
    ASSERT_TRUE(CalcStochasticK(top, top, top, 4, &one, 0, 3)); // no outputs: nothing to do
}

TYPED_TEST(MovingAveragesTyped, DetrendedOscillatorUsesTheAverageHalfAPeriodBack)
{
    using T = TypeParam;
    const std::vector<T> close = {1, 4, 2, 8, 5, 7, 3, 9, 6, 10};
    const int n = static_cast<int>(close.size());
    struct Case {
        int period;
        int nOut;
    };
    const Case cases[] = {{4, 5}, {5, 3}, {1, 9}};
    for (const Case& c : cases) {
        std::vector<T> out(static_cast<size_t>(c.nOut));
        ASSERT_TRUE(CalcDetrendedPriceOsc(close.data(), n, out.data(), c.nOut, c.period)) << c.period;
        for (int k = 0; k < c.nOut; ++k) {
            const int t = n - c.nOut + k;
            // The half period is a whole division, so period 5 steps back 2 bars. For period 4 and
            // the first output, t is 5 and the window is bars 0 to 3: 7 - (1 + 4 + 2 + 8) / 4 =
            // 3.25.
            const int end = t - c.period / 2;
            double sum = 0;
            for (int j = end - c.period + 1; j <= end; ++j)
                sum += static_cast<double>(close[static_cast<size_t>(j)]);
            EXPECT_NEAR(out[static_cast<size_t>(k)], close[static_cast<size_t>(t)] - sum / c.period, 1e-5)
                << "period " << c.period << " output " << k;
        }
    }
    // Period 4 over 10 bars: 5 outputs reach back to bar 0; 6 pass the period rule but their first
    // average would need a bar before it.
    std::vector<T> out(7, static_cast<T>(kCanary));
    EXPECT_TRUE(CalcDetrendedPriceOsc(close.data(), n, out.data(), 5, 4));
    // The successful call has filled the buffer, so the canary must be restored before the refusal
    // is checked.
    out.assign(7, static_cast<T>(kCanary));
    // Six outputs begin at bar 4, whose window would be bars -1 to 2.
    EXPECT_FALSE(CalcDetrendedPriceOsc(close.data(), n, out.data(), 6, 4));
    EXPECT_EQ(out[0], static_cast<T>(kCanary));
    EXPECT_FALSE(CalcDetrendedPriceOsc(close.data(), n, out.data(), 7, 4));
    // A period of 0 is refused here, whereas the simple average raises it to 1.
    EXPECT_FALSE(CalcDetrendedPriceOsc(close.data(), n, out.data(), 3, 0));
}

// Mean of src[end - period + 1 .. end].
template <class T> double WindowMean(const std::vector<T>& src, int end, int period)
{
    // Needs end >= period - 1, since a lower index would turn into a huge unsigned one. The sum is
    // kept in double for either element type.
    double sum = 0;
    for (int i = end - period + 1; i <= end; ++i)
        sum += static_cast<double>(src[static_cast<size_t>(i)]);
    return sum / period;
}

TYPED_TEST(MovingAveragesTyped, MovingAverageKindsByCode)
{
    using T = TypeParam;
    const std::vector<T> x = {3, 7, 2, 9, 4, 8, 1, 6, 5, 10, 2, 7, 3, 11, 6, 4, 9, 12, 5, 8};
    const int n = static_cast<int>(x.size());
    const int m = 4;
    // Returns the last m outputs for a kind and period. A refused call is reported but does not
    // stop the test, and its canaries then fail the comparisons as well.
    auto run = [&](unsigned kind, int period) {
        std::vector<T> out(m, static_cast<T>(kCanary));
        EXPECT_TRUE(CalcMovingAvg(x.data(), n, out.data(), m, period, kind)) << kind << " " << period;
        return out;
    };
    for (int j = 0; j < m; ++j) {
        const int s = n - m + j;
        EXPECT_NEAR(run(kMovingAvgSimple, 5)[j], WindowMean(x, s, 5), 1e-5) << j;
        EXPECT_NEAR(run(9, 5)[j], WindowMean(x, s, 5), 1e-5) << "unknown kinds are simple";
        // Period 10 smooths twice over 6, period 9 over 5.
        double twice10 = 0, twice9 = 0;
        // The inner length is period / 2 + 1 in whole division: 6 for 10 and 5 for 9. The second
        // smoothing is the mean of that many simple averages, ending at s, s - 1 and so on back.
        for (int i = 0; i < 6; ++i)
            twice10 += WindowMean(x, s - i, 6) / 6;
        for (int i = 0; i < 5; ++i)
            twice9 += WindowMean(x, s - i, 5) / 5;
        EXPECT_NEAR(run(kMovingAvgTriangular, 10)[j], twice10, 1e-5) << j;
        EXPECT_NEAR(run(kMovingAvgTriangular, 9)[j], twice9, 1e-5) << j;
        const double back = static_cast<double>(x[static_cast<size_t>(s - 3)]);
        // This kind is no average but the change from `period` bars back as a fraction of the old
        // value. At s = 16 that is (9 - 11) / 11, about -0.18. It is left out of the period 1 loop
        // below for that reason.
        EXPECT_NEAR(run(kMovingAvgDifference, 3)[j], (x[static_cast<size_t>(s)] - back) / back, 1e-5) << j;
    }
    // Period 1 (and anything below it) copies the input for the averaging kinds.
    for (unsigned kind :
         {kMovingAvgSimple, kMovingAvgExponential, kMovingAvgWeighted, kMovingAvgTriangular}) {
        for (int period : {1, 0, -3}) {
            const std::vector<T> out = run(kind, period);
            for (int j = 0; j < m; ++j)
                EXPECT_EQ(out[j], x[static_cast<size_t>(n - m + j)]) << kind << " " << period;
        }
    }
    // Period 4 is raised to 5 and centred (h = 2): of ten outputs, 0..7 are averages, 9 is the last
    // value and 8 keeps what it held.
    std::vector<T> centred(10, static_cast<T>(kCanary));
    ASSERT_TRUE(CalcMovingAvg(x.data(), n, centred.data(), 10, 4, kMovingAvgCentred));
    // Output j stands for bar 10 + j and averages bars 8 + j to 12 + j. At j = 7 the window ends
    // at bar 19, the last one, so j = 8 would need a bar that does not exist.
    for (int j = 0; j < 8; ++j)
        EXPECT_NEAR(centred[j], WindowMean(x, n - 10 + j + 2, 5), 1e-5) << j;
    EXPECT_EQ(centred[8], static_cast<T>(kCanary)) << "no centred window fits there";
    EXPECT_EQ(centred[9], x.back());
}

TYPED_TEST(MovingAveragesTyped, WeightedAndVariableAverages)
{
    using T = TypeParam;
    // The weights rise towards the newest bar: (1 * 1 + 2 * 2 + 3 * 3) / (1 + 2 + 3) = 14 / 6. The
    // leading 5 does not enter the result, but a bar has to be there.
    const T four[] = {5, 1, 2, 3};
    T one = 0;
    ASSERT_TRUE(CalcMovingAvg(four, 4, &one, 1, 3, kMovingAvgWeighted));
    EXPECT_NEAR(one, 14.0 / 6, 1e-6);
    T two[2] = {static_cast<T>(kCanary), static_cast<T>(kCanary)};
    // Two outputs would leave two bars of history where period 3 needs three.
    EXPECT_FALSE(CalcMovingAvg(four, 4, two, 2, 3, kMovingAvgWeighted));
    EXPECT_EQ(two[0], static_cast<T>(kCanary));

    // Flat up to the reference position, so the factor is the plain 2 / (p + 1), seeded with the
    // raw first value.
    std::vector<T> x(30, T(5));
    // Bars 24 to 29 climb from 7 to 17 in steps of 2, after 24 bars of 5.
    for (int i = 24; i < 30; ++i)
        x[static_cast<size_t>(i)] = static_cast<T>(5 + 2 * (i - 23));
    const int period = 3;
    const int m = 8;
    std::vector<T> out(m);
    ASSERT_TRUE(CalcMovingAvg(x.data(), 30, out.data(), m, period, kMovingAvgVariable));
    double expected = static_cast<double>(x[22]);
    EXPECT_EQ(out[0], x[22]);
    for (int j = 1; j < m; ++j) {
        // Unlike the exponential kind above, this one feeds its own previous output back. The
        // factor is 2 / (3 + 1) = 0.5, so the outputs run 5, 5, 6, 7.5 and on.
        expected = 0.5 * static_cast<double>(x[static_cast<size_t>(22 + j)]) + 0.5 * expected;
        EXPECT_NEAR(out[j], expected, 1e-5) << j;
    }
    // The filter needs one bar more than the factor's reference: 3 + 13 bars before the output.
    out.resize(15);
    // Fourteen outputs leave 16 bars before them, exactly enough; fifteen leave 15. The buffer was
    // enlarged to 15 so that either call has room.
    EXPECT_TRUE(CalcMovingAvg(x.data(), 30, out.data(), 14, period, kMovingAvgVariable));
    EXPECT_FALSE(CalcMovingAvg(x.data(), 30, out.data(), 15, period, kMovingAvgVariable));
}

TYPED_TEST(MovingAveragesTyped, HistoryNeededByKind)
{
    using T = TypeParam;
    const std::vector<T> x = {4, 6, 5, 7, 9, 8, 10, 12};
    const int n = static_cast<int>(x.size());
    struct Case {
        unsigned kind;
        int period;
        int history; // fewest bars before the first output
    };
    // The history is what the routine demands, which can exceed what the formula reads. A
    // triangular average of period 3 smooths twice over 2 bars and so reads two earlier bars, yet
    // five are required.
    const Case cases[] = {{kMovingAvgSimple, 3, 2},     {kMovingAvgExponential, 3, 3},
                          {kMovingAvgWeighted, 3, 3},   {kMovingAvgTriangular, 3, 5},
                          {kMovingAvgDifference, 3, 3}, {kMovingAvgCentred, 3, 2}};
    for (const Case& c : cases) {
        std::vector<T> out(static_cast<size_t>(n));
        // Each kind is tried exactly at its limit and then with one output more, so a limit that
        // moves by one bar in either direction fails.
        EXPECT_TRUE(CalcMovingAvg(x.data(), n, out.data(), n - c.history, c.period, c.kind)) << c.kind;
        EXPECT_FALSE(CalcMovingAvg(x.data(), n, out.data(), n - c.history + 1, c.period, c.kind)) << c.kind;
    }
}

TYPED_TEST(MovingAveragesTyped, MovingAverageDifferenceIsShorterMinusLonger)
{
    using T = TypeParam;
    const std::vector<T> x = {3, 7, 2, 9, 4, 8, 1, 6, 5, 10, 2, 7};
    const int n = static_cast<int>(x.size());
    const int m = 3;
    std::vector<T> a(m), b(m), ab(m), ba(m), same(m);
    ASSERT_TRUE(CalcMovingAvg(x.data(), n, a.data(), m, 3, kMovingAvgWeighted));
    ASSERT_TRUE(CalcMovingAvg(x.data(), n, b.data(), m, 6, kMovingAvgSimple));
    // The period decides which average is subtracted, not the position in the call: 3 comes before
    // 6, so both calls give the weighted average less the simple one.
    ASSERT_TRUE(
        CalcMovingAvgDifference(x.data(), n, ab.data(), m, kMovingAvgWeighted, 3, kMovingAvgSimple, 6));
    ASSERT_TRUE(
        CalcMovingAvgDifference(x.data(), n, ba.data(), m, kMovingAvgSimple, 6, kMovingAvgWeighted, 3));
    for (int j = 0; j < m; ++j) {
        EXPECT_NEAR(ab[j], a[j] - b[j], 1e-6) << j;
        EXPECT_EQ(ba[j], ab[j]) << "the order of the two does not matter";
    }
    // Equal periods: the first minus the second.
    std::vector<T> simple3(m);
    ASSERT_TRUE(CalcMovingAvg(x.data(), n, simple3.data(), m, 3, kMovingAvgSimple));
    ASSERT_TRUE(
        CalcMovingAvgDifference(x.data(), n, same.data(), m, kMovingAvgWeighted, 3, kMovingAvgSimple, 3));
    for (int j = 0; j < m; ++j)
        EXPECT_NEAR(same[j], a[j] - simple3[j], 1e-6) << j;
    // Seven outputs leave five earlier bars. That would do for a simple average of 6 alone, which
    // needs period - 1, but the difference asks for more.
    EXPECT_FALSE(
        CalcMovingAvgDifference(x.data(), n, same.data(), n - 5, kMovingAvgSimple, 3, kMovingAvgSimple, 6));
}

TEST(CalcAroonOscillator, CountsBarsSinceTheExtremes)
{
    // A window is the last 5 bars, the current one included. In a rising series the high is the
    // current bar and the low is 4 bars back: 4 / 5 * 100 = 80. The result is the low's figure
    // less the high's.
    const double rising[] = {1, 2, 3, 4, 5, 6, 7, 8};
    double out[3], sinceHigh[3], sinceLow[3];
    ASSERT_TRUE(CalcAroonOscillator(rising, 8, out, 3, 5, sinceHigh, sinceLow));
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(sinceHigh[k], 0.0);
        EXPECT_DOUBLE_EQ(sinceLow[k], 4.0 / 5 * 100);
        EXPECT_DOUBLE_EQ(out[k], 80.0);
    }
    // The most recent of two equal highs wins.
    const double ties[] = {0, 5, 1, 5, 1};
    double one = 0;
    ASSERT_TRUE(CalcAroonOscillator(ties, 5, &one, 1, 4, sinceHigh, sinceLow));
    EXPECT_DOUBLE_EQ(sinceHigh[0], 25.0);
    EXPECT_DOUBLE_EQ(sinceLow[0], 0.0);
    EXPECT_DOUBLE_EQ(one, -25.0);
    ASSERT_TRUE(CalcAroonOscillator(ties, 5, &one, 1, 2)); // optional arrays may be absent
    EXPECT_DOUBLE_EQ(one, 0.0 - 50.0);
}

TEST(CalcDirectionalMovement, ResolvesMovesFromTheLowsOwnChange)
{
    // The window's steps cover every rule: a falling high with a rising low (both zeroed), a
    // larger low move (the up move zeroed), a larger up move, equal moves (both kept, also when
    // negative) and a falling low whose own change is negative.
    const Series high = {10, 11, 10.5, 12, 11, 11.5, 13, 12.5, 14, 13.5, 14, 15.5};
    const Series low = {9, 9.5, 9.8, 10, 8, 8.5, 10.5, 10, 11.5, 12, 11, 12.5};
    const Series close = {9.5, 10.5, 10, 11.5, 9, 11, 12.5, 11, 13.5, 14, 12, 15};
    const int n = 12;
    const int period = 3;
    const int nOut = 4;
    // The moves are taken for nOut + period + 1 = 8 bars, from bar 4 to bar 11; the first step
    // also reads bar 3.
    const int m = nOut + period + 1;
    Series up, down, tr;
    for (int t = n - m; t < n; ++t) {
        double u = high[t] - high[t - 1];
        // l is the signed change of the low, so it is positive when the low rises.
        double l = low[t] - low[t - 1];
        // The order of the tests matters. At bar 9 the high falls 0.5 and the low rises 0.5: both
        // are cleared here, while the next test alone would clear only u and keep l at 0.5.
        if (u < 0 && l > 0) {
            u = 0;
            l = 0;
        } else if (l > u) {
            u = 0;
        } else if (l < u) {
            // Equal moves reach none of the branches and stay, as at bar 7, where both are -0.5.
            l = 0;
        }
        up.push_back(u);
        down.push_back(l);
        // The true range also measures from the previous close, so a gap between two bars counts.
        tr.push_back(std::max(
            {high[t] - low[t], std::fabs(high[t] - close[t - 1]), std::fabs(low[t] - close[t - 1])}));
    }
    // The moves and the range are smoothed separately first and divided afterwards; dividing bar
    // by bar and then smoothing would give other numbers.
    const Series p = ref::Ema(up, nOut, period), l = ref::Ema(down, nOut, period),
                 r = ref::Ema(tr, nOut, period);

    const std::vector<float> h(high.begin(), high.end()), lo(low.begin(), low.end()),
        c(close.begin(), close.end());
    std::vector<float> out(nOut), dx(nOut, kCanary), plusDI(nOut), minusDI(nOut);
    ASSERT_TRUE(CalcDirectionalMovement(c.data(), lo.data(), h.data(), n, out.data(), nOut, period, dx.data(),
                                        plusDI.data(), minusDI.data()));
    for (int k = 0; k < nOut; ++k) {
        const double pdi = p[k] / r[k];
        const double mdi = l[k] / r[k];
        EXPECT_NEAR(plusDI[k], pdi, 1e-5) << k;
        EXPECT_NEAR(minusDI[k], mdi, 1e-5) << k;
        EXPECT_NEAR(out[k], pdi - mdi, 1e-5) << k;
        // The two lines and their difference are fractions, but this one is a percentage, hence
        // the wider tolerance.
        EXPECT_NEAR(dx[k], std::fabs(pdi - mdi) / (pdi + mdi) * 100, 1e-3) << k;
    }
}

// One routine with its periods fixed, brought to the common form of input, bar count, output and
// output count. minimumBase is the number of bars that must lie before the first output.
struct TShortHistoryCase {
    const char* name;
    int minimumBase;
    std::function<BOOL(const float*, int, float*, int)> run;
};

TEST(Indicators, TooShortHistoryWritesNothing)
{
    // 200 bars leave ample room, as the longest case uses 5 + 35 = 40. The cases that need lows
    // and highs borrow s and s + 1, whose values do not matter here, only that they can be read.
    std::vector<float> src(200);
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = 100 + static_cast<float>(i % 7) - static_cast<float>(i % 3);
    const float* s = src.data();
    const TShortHistoryCase cases[] = {
        {"sma", 9,
         [](const float* x, int n, float* o, int m) { return CalcSimpleMovingAvg(x, n, o, m, 10); }},
        {"ema", 10, [](const float* x, int n, float* o, int m) { return CalcExpMovingAvg(x, n, o, m, 10); }},
        {"roc", 3, [](const float* x, int n, float* o, int m) { return CalcRateOfChange(x, n, o, m, 3); }},
        {"rsi", 15, [](const float* x, int n, float* o, int m) { return CalcRSI(x, n, o, m, 14); }},
        {"rsi1", 2, [](const float* x, int n, float* o, int m) { return CalcRSI(x, n, o, m, 0); }},
        {"macd", 26, [](const float* x, int n, float* o, int m) { return CalcMACDLine(x, n, o, m, 12, 26); }},
        {"hist", 35,
         [](const float* x, int n, float* o, int m) { return CalcMACDHistogram(x, n, o, m, 12, 26, 9); }},
        {"stochK", 10,
         [s](const float* x, int n, float* o, int m) { return CalcStochasticK(x, s, s + 1, n, o, m, 10); }},
        {"stochD", 13,
         [s](const float* x, int n, float* o, int m) {
             return CalcStochasticD(x, s, s + 1, n, o, m, 10, 3);
         }},
        {"stochOsc", 13,
         [s](const float* x, int n, float* o, int m) {
             return CalcStochasticOsc(x, s, s + 1, n, o, m, 10, 3);
         }},
        {"dmi", 16,
         [s](const float* x, int n, float* o, int m) {
             // The three side outputs follow the main one in the same buffer, m elements each,
             // which is why the buffer holds 4 * nOut. The canary check then covers all four.
             return CalcDirectionalMovement(x, s, s + 1, n, o, m, 14, o + m, o + 2 * m, o + 3 * m);
         }},
    };
    const int nOut = 5;
    for (const TShortHistoryCase& c : cases) {
        std::vector<float> out(4 * nOut, kCanary);
        // One bar too few. The whole buffer is compared afterwards, so results written before the
        // refusal would show as well.
        EXPECT_FALSE(c.run(s, nOut + c.minimumBase - 1, out.data(), nOut)) << c.name;
        for (float v : out)
            ASSERT_EQ(v, kCanary) << c.name;
        // One bar more and the same call must succeed, which pins the limit from both sides.
        EXPECT_TRUE(c.run(s, nOut + c.minimumBase, out.data(), nOut)) << c.name;
        EXPECT_NE(out[nOut - 1], kCanary) << c.name;
    }
    std::vector<double> d(src.begin(), src.end());
    std::vector<double> out(nOut, kCanary);
    // This routine takes double arrays and does not fit the table. It needs as many earlier bars
    // as its period.
    EXPECT_FALSE(CalcAroonOscillator(d.data(), nOut + 13, out.data(), nOut, 14));
    for (double v : out)
        ASSERT_EQ(v, kCanary);
    EXPECT_TRUE(CalcAroonOscillator(d.data(), nOut + 14, out.data(), nOut, 14));
}

// Running sums of the float instance stay in float: bit for bit what a float sum gives, and not
// what a double sum gives.
TEST(Indicators, FloatInstancesKeepFloatRunningSums)
{
    ZEVA_REQUIRE_PRICE_DATA();
    const TestPriceSeries prices = LoadSP500();
    ASSERT_GT(prices.Size(), 1000);
    const std::vector<float> close = TestPriceSeries::As<float>(prices.close);
    const int n = prices.Size();
    const int p = 50;
    // The most outputs that period 50 allows, so the running sum has the whole series over which
    // to gather rounding error.
    const int nOut = n - p + 1;
    std::vector<float> sma(static_cast<size_t>(nOut));
    ASSERT_TRUE(CalcSimpleMovingAvg(close.data(), n, sma.data(), nOut, p));
    float sum = 0;
    for (int i = 0; i < p; ++i)
        sum += close[static_cast<size_t>(i)];
    int differsFromDouble = 0;
    for (int k = 0; k < nOut; ++k) {
        const int t = p - 1 + k;
        if (k > 0) {
            // The new bar is added before the old one is taken off. In float the other order can
            // round differently, and the comparison below is exact.
            sum += close[static_cast<size_t>(t)];
            sum -= close[static_cast<size_t>(t - p)];
        }
        // Only the sum is kept in float; the division is done in double and its result rounded
        // once.
        ASSERT_EQ(sma[static_cast<size_t>(k)], static_cast<float>(static_cast<double>(sum) / p)) << k;
        double dsum = 0;
        for (int j = t - p + 1; j <= t; ++j)
            dsum += close[static_cast<size_t>(j)];
        // Counts the bars where a double sum gives another float. If there were none, the exact
        // match above could not tell the two ways of summing apart.
        differsFromDouble += sma[static_cast<size_t>(k)] != static_cast<float>(dsum / p);
    }
    EXPECT_GT(differsFromDouble, 0);

    const int rp = 14;
    const int rOut = n - rp - 1;
    std::vector<float> rsi(static_cast<size_t>(rOut));
    ASSERT_TRUE(CalcRSI(close.data(), n, rsi.data(), rOut, rp));
    int rsiDiffers = 0;
    for (int k = 0; k < rOut; ++k) {
        const int t = n - rOut + k;
        // The float sums start again for each window, in contrast to the rolling sum of the simple
        // average, so no rounding is carried from bar to bar.
        float up = 0, down = 0;
        double dup = 0, ddown = 0;
        for (int j = t - rp + 1; j <= t; ++j) {
            const float a = close[static_cast<size_t>(j - 1)], b = close[static_cast<size_t>(j)];
            if (b > a) up += b - a, dup += static_cast<double>(b) - a;
            if (a > b) down += a - b, ddown += static_cast<double>(a) - b;
        }
        // The floor is left out. In float a window with moves in one direction only still comes to
        // 100 or 0, as it does with the floor, but a window without any move would be 0 / 0 and
        // fail.
        const float rs = (up / rp) / (down / rp);
        ASSERT_EQ(rsi[static_cast<size_t>(k)], 100.0f - 100.0f / (rs + 1.0f)) << k;
        rsiDiffers +=
            rsi[static_cast<size_t>(k)] != static_cast<float>(100 - 100 / ((dup / rp) / (ddown / rp) + 1));
    }
    EXPECT_GT(rsiDiffers, 0);
}

// Stops at the first NaN or infinity and names the indicator and position. The assertion leaves
// only this helper, so the caller goes on to its next indicator.
template <class T> void ExpectFinite(const std::vector<T>& v, const char* name)
{
    for (size_t i = 0; i < v.size(); ++i)
        ASSERT_TRUE(std::isfinite(static_cast<double>(v[i]))) << name << " at " << i;
}

TYPED_TEST(MovingAveragesTyped, WholePriceSeriesStaysFinite)
{
    ZEVA_REQUIRE_PRICE_DATA();
    using T = TypeParam;
    const TestPriceSeries prices = LoadSP500();
    const int n = prices.Size();
    ASSERT_GT(n, 1000);
    const std::vector<T> c = TestPriceSeries::As<T>(prices.close), h = TestPriceSeries::As<T>(prices.high),
                         l = TestPriceSeries::As<T>(prices.low);
    std::vector<T> out(static_cast<size_t>(n));
    // Each call is a lambda of its own type, hence the auto parameter. The buffer is resized to
    // exactly nOut for each run, so nothing from the previous indicator is checked again.
    auto run = [&](const char* name, int nOut, auto call) {
        out.assign(static_cast<size_t>(nOut), T(0));
        ASSERT_TRUE(call(out.data(), nOut)) << name;
        ExpectFinite(out, name);
    };
    // Each run asks for the most outputs its history allows, n less the bars needed before the
    // first: 29 for a simple average of 30, and 26 + 9 = 35 for the histogram.
    run("sma", n - 29, [&](T* o, int m) { return CalcSimpleMovingAvg(c.data(), n, o, m, 30); });
    run("ema", n - 30, [&](T* o, int m) { return CalcExpMovingAvg(c.data(), n, o, m, 30); });
    run("roc", n - 10, [&](T* o, int m) { return CalcRateOfChange(c.data(), n, o, m, 10); });
    run("rsi", n - 15, [&](T* o, int m) { return CalcRSI(c.data(), n, o, m, 14); });
    run("macd", n - 26, [&](T* o, int m) { return CalcMACDLine(c.data(), n, o, m, 12, 26); });
    run("hist", n - 35, [&](T* o, int m) { return CalcMACDHistogram(c.data(), n, o, m, 12, 26, 9); });
    run("stochK", n - 10,
        [&](T* o, int m) { return CalcStochasticK(c.data(), l.data(), h.data(), n, o, m, 10); });
    run("stochD", n - 13,
        [&](T* o, int m) { return CalcStochasticD(c.data(), l.data(), h.data(), n, o, m, 10, 3); });
    run("stochOsc", n - 13,
        [&](T* o, int m) { return CalcStochasticOsc(c.data(), l.data(), h.data(), n, o, m, 10, 3); });
    // The first branch passes float arrays and the second double ones. if constexpr drops the
    // branch that does not match T, which would otherwise fail to compile.
    if constexpr (sizeof(T) == sizeof(float)) {
        // The side outputs get one element per main output, so their size must follow the n - 16
        // of the call below.
        std::vector<T> dx(static_cast<size_t>(n - 16)), pdi(dx.size()), mdi(dx.size());
        run("dmi", n - 16, [&](T* o, int m) {
            return CalcDirectionalMovement(c.data(), l.data(), h.data(), n, o, m, 14, dx.data(), pdi.data(),
                                           mdi.data());
        });
        // run checks only the main output, so the three side arrays are checked here.
        ExpectFinite(dx, "dx");
        ExpectFinite(pdi, "+di");
        ExpectFinite(mdi, "-di");
    } else {
        run("aroon", n - 25, [&](T* o, int m) { return CalcAroonOscillator(c.data(), n, o, m, 25); });
    }
}

} // namespace
