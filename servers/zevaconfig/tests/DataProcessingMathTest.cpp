/*
 * Checks date-slider limits, range starts, the centred ratio with its colour, period class texts,
 * the search for a range start and seven kinds of moving average against results that can be
 * worked by hand. The search tests build on the ratio: a synthetic series fixes the ratio of each
 * start, so the start, the best value and the number of tries are known beforehand. The averages
 * are compared with a second calculation written out here in double precision. The tests share
 * only constants and helper functions, so they can run in any order.
 */
#include "servers/zevaconfig/DataProcessingMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/analysis/MovingAverages.h"

using namespace dataprocessing;

namespace {

struct BoundsCase {
    int entries;
    int minimum;
    int maximum;
};

TEST(DataProcessingMathTest, TheDateSliderRunsFrom375ToTheEntriesLess451AndSwapsForShortSeries)
{
    // The last row shows that the smaller limit is not clamped at zero: 0 - 451 = -451 becomes the
    // minimum and 375 the maximum. At 826 entries both limits meet, the point where the swap
    // begins.
    const BoundsCase cases[] = {
        {1000, 375, 549}, {20000, 375, 9174}, // at most 9625 entries count
        {700, 249, 375},                      // M - 451 below 375: swapped
        {826, 375, 375},  {0, -451, 375},
    };
    for (const BoundsCase& c : cases) {
        const TSliderBounds bounds = DateSliderBounds(c.entries);
        EXPECT_EQ(bounds.minimum, c.minimum) << c.entries;
        EXPECT_EQ(bounds.maximum, c.maximum) << c.entries;
    }
}

// Both directions fit one offset of 150: start = entries - used + 150, so 1000 - 600 + 150 = 550,
// and 1000 - 550 + 150 gives the 600 back. The clamps break this round trip: 1000 - 100 + 150 =
// 1050 becomes 999, and a request of 100 - 999 + 150 becomes 1.
TEST(DataProcessingMathTest, TheRangeStartStaysInsideTheSeriesAndTheRequestAsksForAtLeastOneEntry)
{
    EXPECT_EQ(RangeStartFromUsed(1000, 600), 550);
    EXPECT_EQ(RangeStartFromUsed(1000, 100), 999); // past the end: the last entry
    EXPECT_EQ(RangeStartFromUsed(1000, 2000), 0);  // before the first: the first entry
    EXPECT_EQ(RangeStartFromUsed(0, 10), 0);
    EXPECT_EQ(RequestedEntriesFor(1000, 550), 600);
    EXPECT_EQ(RequestedEntriesFor(100, 999), 1);
}

TEST(DataProcessingMathTest, TheRecentPartIsAFifthOfATenthBeyondNinetyEntriesAndNeverEmptyForARange)
{
    // The lengths fit (range - 90) / 20 rounded down, with at least 1 for a range that has
    // entries: 130 gives 2, 109 gives 0 and is raised to 1, 1000 gives 45. Only an empty range
    // gives 0.
    const struct {
        int range;
        int recent;
    } cases[] = {{110, 1}, {130, 2}, {109, 1}, {80, 1}, {5, 1}, {1, 1}, {0, 0}, {1000, 45}};
    for (const auto& c : cases)
        EXPECT_EQ(RecentPartLength(c.range), c.recent) << c.range;

    // Short ranges read only their own entries.
    const std::vector<float> closes{5, 4, 3, 2, 1};
    // One recent entry has no spread, so the band is the full 1 .. 5 and the low of 1 lies at its
    // bottom: -1 + 2 x 0 = -1.
    const TCenteredRatio r = ComputeCenteredRatio(closes.data(), 5, 0);
    EXPECT_EQ(r.rangeEntries, 5);
    EXPECT_EQ(r.recentEntries, 1);
    EXPECT_EQ(r.recentLow, 1.0);
    EXPECT_EQ(r.ratio, -1.0);
}

TEST(DataProcessingMathTest, ThePeriodClassFollowsTheBoundsOfEachClass)
{
    const struct {
        int period;
        const char* text;
    } cases[] = {
        {1, "None"},          {13, "Very Short Term"},    {14, "Short Term"},
        {25, "Short Term"},   {26, "Minor Intermediate"}, {49, "Minor Intermediate"},
        {50, "Intermediate"}, {99, "Intermediate"},       {100, "Long Term"},
        {500, "Long Term"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(SmoothingPeriodClass(c.period), c.text) << c.period;
}

TEST(DataProcessingMathTest, TheRatioPlacesTheRecentLowInTheBandTheRecentSpreadLeaves)
{
    // Range 0 .. 100 with 130 entries: the recent part is the last two, 60 and 70, so d = 5 and
    // the band is 5 .. 95: (60 + 5 - 5) / 90 of it, -1 + 2 x 2/3.
    std::vector<float> closes(130, 50.0f);
    closes[10] = 0.0f;
    closes[20] = 100.0f;
    closes[128] = 60.0f;
    closes[129] = 70.0f;
    const TCenteredRatio r = ComputeCenteredRatio(closes.data(), 130, 0);
    EXPECT_EQ(r.recentEntries, 2);
    EXPECT_DOUBLE_EQ(r.halfRecent, 5.0);
    EXPECT_NEAR(r.ratio, 1.0 / 3.0, 1e-12);
    EXPECT_EQ(r.sign, 1);

    // A flat range leaves no band.
    const std::vector<float> flat(200, 7.0f);
    EXPECT_EQ(ComputeCenteredRatio(flat.data(), 200, 0).ratio, -1.0);
    // No entries: ratio 0 and nothing to draw.
    const TCenteredRatio none = ComputeCenteredRatio(nullptr, 0, 0);
    EXPECT_TRUE(none.empty);
    EXPECT_EQ(none.ratio, 0.0);
}

// Only the size of the ratio counts, so 0.1 and -0.25 are both pure green. 0.375 lies halfway
// between 0.25 and 0.5 and 0.625 halfway between 0.5 and 0.75, where the changing channel is near
// 127; the loose limits leave room for rounding.
TEST(DataProcessingMathTest, TheRatioColourBlendsFromGreenOverYellowToRed)
{
    EXPECT_EQ(CenteredRatioColor(0.1), RGB(0, 255, 0));
    EXPECT_EQ(CenteredRatioColor(-0.25), RGB(0, 255, 0));
    EXPECT_EQ(CenteredRatioColor(0.9), RGB(255, 0, 0));
    EXPECT_EQ(CenteredRatioColor(-0.76), RGB(255, 0, 0));
    const COLORREF halfToYellow = CenteredRatioColor(0.375);
    EXPECT_GT(GetRValue(halfToYellow), 100);
    EXPECT_LT(GetRValue(halfToYellow), 160);
    EXPECT_EQ(GetGValue(halfToYellow), 255);
    const COLORREF halfToRed = CenteredRatioColor(-0.625);
    EXPECT_EQ(GetRValue(halfToRed), 255);
    EXPECT_GT(GetGValue(halfToRed), 100);
    EXPECT_LT(GetGValue(halfToRed), 160);
}

// With 1000 entries the slider runs 375 .. 549, so Auto Find tries 549 down to 376. Every range
// holds the band low .. high, and its recent part (at most 26 entries) stays at `recent`; a spike at
// `spikeAt` widens the band of the starts at or before it to low .. 2 x recent.
std::vector<float> AutoFindSeries(float low, float high, float recent, int spikeAt, int entries = 1000)
{
    // The filler is the middle of the band, so it never widens it. With low 0, high 10 and recent
    // 8 the ratio is -1 + 2 x 8/10 = 0.6; a spike of 16 makes it -1 + 2 x 8/16 = 0. The last 30
    // entries cover the longest recent part, so its spread is zero.
    std::vector<float> closes(entries, (low + high) / 2);
    closes[entries - 100] = low;
    closes[entries - 99] = high;
    std::fill(closes.end() - 30, closes.end(), recent);
    if (spikeAt >= 0) closes[spikeAt] = 2 * recent;
    return closes;
}

TEST(DataProcessingMathTest, AutoFindNeverTriesTheSliderMinimum)
{
    // Only the start 375 would give a ratio of 0.
    const std::vector<float> closes = AutoFindSeries(0, 10, 8, 375);
    const TAutoFindResult found = AutoFindRangeStart(closes.data(), 1000, 375, 549);
    EXPECT_EQ(found.tried, 549 - 375);
    EXPECT_EQ(found.start, 549); // the first of the equal ratios
    EXPECT_EQ(found.best, 0.6);
    EXPECT_EQ(found.sign, 1);
}

TEST(DataProcessingMathTest, AutoFindStopsAtTheFirstStartWhoseRatioIsExactlyZero)
{
    // The spike at 500 is outside the ranges that start at 549 down to 501, so these keep 0.6.
    // Start 500 is the 50th try and the first to include it.
    const std::vector<float> closes = AutoFindSeries(0, 10, 8, 500);
    const TAutoFindResult found = AutoFindRangeStart(closes.data(), 1000, 375, 549);
    EXPECT_EQ(found.start, 500);
    EXPECT_EQ(found.best, 0.0);
    EXPECT_EQ(found.tried, 50);
}

TEST(DataProcessingMathTest, AutoFindWithSwappedBoundsWalksFromTheLargerDownToOneAboveTheSmaller)
{
    // No spike means no ratio of zero to end the walk early, so the count of tries is the full 375
    // - 249 = 126. The ratios are equal, and the first start tried is kept.
    const std::vector<float> closes = AutoFindSeries(0, 10, 8, -1, 700);
    const TAutoFindResult found = AutoFindRangeStart(closes.data(), 700, 375, 249);
    EXPECT_EQ(found.tried, 375 - 249);
    EXPECT_EQ(found.start, 375);
    // Without data nothing is tried.
    EXPECT_EQ(AutoFindRangeStart(nullptr, 0, 375, 549).tried, 0);
}

TEST(DataProcessingMathTest, AutoFindAgreesWithTheRatioOfTheStartItChose)
{
    std::vector<float> closes(2000);
    for (size_t i = 0; i < closes.size(); ++i)
        closes[i] = 100.0f + 30.0f * std::sin(static_cast<float>(i) * 0.01f) + static_cast<float>(i % 7);
    const TSliderBounds bounds = DateSliderBounds(2000);
    const TAutoFindResult found = AutoFindRangeStart(closes.data(), 2000, bounds.minimum, bounds.maximum);
    const TCenteredRatio direct = ComputeCenteredRatio(closes.data(), 2000, found.start);
    EXPECT_DOUBLE_EQ(std::fabs(direct.ratio), found.best);
    // The minimum is left out because the search does not try it either; its ratio could be
    // smaller than the best one found.
    for (int s = bounds.maximum; s > bounds.minimum; --s)
        EXPECT_GE(std::fabs(ComputeCenteredRatio(closes.data(), 2000, s).ratio), found.best) << s;
}

// The smoothing kinds worked out from their descriptions, on 40 values with period 5; the page
// calls the library's moving averages with the same period and kind.
constexpr int kSeries = 40, kPeriod = 5, kOutputs = 20, kBase = kSeries - kOutputs;

// A sine on a rising line, so neighbouring values differ and the kinds give distinct results. The
// values stay at 7 or above, which keeps the divisor of kind 5 away from zero.
std::vector<double> Source()
{
    std::vector<double> v(kSeries);
    for (int i = 0; i < kSeries; ++i)
        v[i] = 10.0 + 3.0 * std::sin(i * 0.7) + i * 0.2;
    return v;
}

// The window ends at `last`, inclusive. The caller must keep last - count + 1 at 0 or above, as
// nothing is checked here.
double Mean(const std::vector<double>& v, int last, int count)
{
    double sum = 0;
    for (int i = last - count + 1; i <= last; ++i)
        sum += v[i];
    return sum / count;
}

// Output j belongs to source entry kBase + j, so the 20 entries before kBase serve as history.
// `out` comes in prefilled and is passed by value: an output that a kind does not write keeps the
// caller's marker.
std::vector<double> Worked(int kind, const std::vector<double>& x, std::vector<double> out)
{
    const int p = kPeriod;
    const double a = 2.0 / (p + 1);
    switch (kind) {
    case 0:
        for (int j = 0; j < kOutputs; ++j)
            out[j] = Mean(x, kBase + j, p);
        break;
    case 1:
        // Each later output blends the plain mean one entry back with the current value, not the
        // previous output, so nothing accumulates along the series.
        out[0] = Mean(x, kBase, p);
        for (int j = 1; j < kOutputs; ++j)
            out[j] = (1 - a) * Mean(x, kBase + j - 1, p) + a * x[kBase + j];
        break;
    case 2:
        for (int j = 0; j < kOutputs; ++j) {
            double sum = 0;
            for (int i = 0; i < p; ++i)
                sum += (p - i) * x[kBase + j - i];
            out[j] = sum / (p * (p + 1) / 2.0);
        }
        break;
    case 3: {
        const int h = (p + 2) / 2; // (p + 1) / 2 rounded up
        std::vector<double> first(kSeries);
        // Starts early enough for the second mean: with h = 3, output 0 reads first[18] to
        // first[20], and first[17] is already filled.
        for (int t = kBase - h; t < kSeries; ++t)
            first[t] = Mean(x, t, h);
        for (int j = 0; j < kOutputs; ++j)
            out[j] = Mean(first, kBase + j, h);
        break;
    }
    case 4: {
        // Twelve extra entries come before the outputs, so e[12 + j] belongs to output j and e[0]
        // to source entry 8, whose path reaches back to x[3].
        std::vector<double> e(kOutputs + 12);
        for (int k = 0; k < kOutputs + 12; ++k) {
            const int t = kBase - 12 + k;
            double high = x[t], low = x[t], path = 0;
            for (int i = t - p + 1; i <= t; ++i) {
                high = std::max(high, x[i]);
                low = std::min(low, x[i]);
                // The path includes the step into the window from the entry before it, while high
                // and low cover only the window's own p entries.
                path += std::fabs(x[i] - x[i - 1]);
            }
            e[k] = path == 0 ? (k ? e[k - 1] : 0) : (high - low) / path;
        }
        out[0] = x[kBase];
        for (int j = 1; j < kOutputs; ++j) {
            // The weight is scaled by how the current efficiency compares with the first one,
            // e[0]; if that is zero, the plain weight a is used instead of dividing.
            const double f = e[0] == 0 ? a : a * e[12 + j] / e[0];
            out[j] = (1 - f) * out[j - 1] + f * x[kBase + j];
        }
        break;
    }
    case 5:
        for (int j = 0; j < kOutputs; ++j) {
            const double before = x[kBase + j - p];
            out[j] = before == 0 ? 0 : (x[kBase + j] - before) / before;
        }
        break;
    case 6: {
        const int half = p / 2;
        // The window is centred, so it needs two later entries. Outputs 0 to 17 have them, output
        // 18 keeps its marker, and output 19 takes the last source value.
        for (int j = 0; j < kOutputs; ++j)
            if (kBase + j + half < kSeries) out[j] = Mean(x, kBase + j + half, p);
        out[kOutputs - 1] = x[kSeries - 1];
        break;
    }
    }
    return out;
}

TEST(DataProcessingMathTest, EachSmoothingKindGivesTheValuesWorkedFromItsDescription)
{
    const std::vector<double> source = Source();
    const std::vector<float> values(source.begin(), source.end());
    // The same -99 fills both output arrays, so the comparison also checks which outputs the
    // library leaves unwritten.
    const std::vector<double> untouched(kOutputs, -99.0);
    for (int kind = 0; kind <= 6; ++kind) {
        std::vector<float> out(kOutputs, -99.0f);
        ASSERT_TRUE(CalcMovingAvg<float>(values.data(), kSeries, out.data(), kOutputs, kPeriod,
                                         static_cast<unsigned>(kind)))
            << kind;
        const std::vector<double> expected = Worked(kind, source, untouched);
        for (int j = 0; j < kOutputs; ++j)
            EXPECT_NEAR(out[j], expected[j], 1e-4) << "kind " << kind << " output " << j;
    }
}

} // namespace
