#include "servers/zevaadvviews/PredictionGraphMath.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ZigZagCase {
    const char* name;
    std::vector<float> source;
    BOOL built;
    std::vector<float> expected; // m = n - 1 values; for an unbuilt line, what it held before
};

// The destination holds 99 before every case, so an unbuilt zigzag shows as untouched.
class ZigZagTable : public ::testing::TestWithParam<ZigZagCase> {};

TEST_P(ZigZagTable, PivotsSegmentsAndRefusals)
{
    const ZigZagCase& c = GetParam();
    const int n = static_cast<int>(c.source.size()), m = n - 1;
    std::vector<float> line(static_cast<size_t>(m), 99.0f);
    EXPECT_EQ(BuildZigZagLine(c.source.data(), n, line.data(), m, 0.05), c.built);
    ASSERT_EQ(line.size(), c.expected.size());
    for (size_t i = 0; i < line.size(); ++i)
        EXPECT_NEAR(line[i], c.expected[i], 1e-4) << i;
}

// Destination j stands for source j + 1; the walk looks at j = 1 .. m - 2 and the last source
// value always ends the line at m - 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZigZagTable,
    ::testing::Values(
        // Up to 120 and down to 100: two segments, the second ending on the last value 104 at m - 1.
        ZigZagCase{"RiseAndFall",
                   {0, 100, 110, 120, 110, 100, 104},
                   TRUE,
                   {100, 110, 120, 114.66667f, 109.33333f, 104}},
        // Moves of 1 % and 2 % are no pivots: one straight segment to the last value.
        ZigZagCase{"SmallMovesSkipped", {0, 100, 101, 102, 101, 110}, TRUE, {100, 102.5f, 105, 107.5f, 110}},
        ZigZagCase{"SecondValueZero", {5, 0, 10, 20, 30}, FALSE, {99, 99, 99, 99}},
        ZigZagCase{"PivotOfZero", {0, 100, 0, 50, 60}, FALSE, {99, 99, 99, 99}}),
    [](const ::testing::TestParamInfo<ZigZagCase>& info) { return std::string(info.param.name); });

TEST(PredictionGraphMath, ZigZagRefusesMissingArraysAndADestinationAsLongAsTheSource)
{
    float src[3] = {1, 2, 3}, dst[3] = {7, 7, 7};
    EXPECT_FALSE(BuildZigZagLine(nullptr, 3, dst, 2, 0.05));
    EXPECT_FALSE(BuildZigZagLine(src, 3, nullptr, 2, 0.05));
    EXPECT_FALSE(BuildZigZagLine(src, 3, dst, 3, 0.05));
    EXPECT_EQ(dst[0], 7);
}

TEST(PredictionGraphMath, AVolumeLineWithMoreThanFivePercentZerosIsMostlyZero)
{
    for (const auto& [zeros, mostly] : {std::pair{5, FALSE}, std::pair{6, TRUE}}) {
        std::vector<float> values(100, 3.0f);
        std::fill_n(values.begin(), zeros, 0.0f);
        EXPECT_EQ(IsMostlyZero(values.data(), 100), mostly) << zeros;
    }
    EXPECT_TRUE(IsMostlyZero(nullptr, 10));
    const float one = 1;
    EXPECT_TRUE(IsMostlyZero(&one, 0));
}

TEST(PredictionGraphMath, TheVolumeRangeIsCappedAtTwoAndAHalfDeviationsAndTheUncappedMaximumAnswered)
{
    // Ten history volumes, nine of 1000 and one of 100000, then the 90 future slots (ignored).
    std::vector<float> volumes(10 + kPredictionFutureSlots, 555555.0f);
    std::fill_n(volumes.begin(), 9, 1000.0f);
    volumes[9] = 100000.0f;
    TVolumeRange range;
    EXPECT_FLOAT_EQ(CalcVolumeRange(volumes.data(), static_cast<int>(volumes.size()), &range), 100000.0f);
    // mean 10900, sample deviation 31306.547: the cap 89170.3 is below the maximum.
    EXPECT_NEAR(range.maximum, 10900 + 2.5 * 31306.547, 1.0);
    EXPECT_FLOAT_EQ(range.minimum, 1000.0f);
    EXPECT_FLOAT_EQ(CalcVolumeRange(volumes.data(), kPredictionFutureSlots, &range), 0.0f);
    EXPECT_EQ(range.maximum, 0.0f);
}

TEST(PredictionGraphMath, ThePriceRangeWidensByFivePixelsOfThePreviousPlotNeverBelowZero)
{
    float low = 10, high = 30;
    PadPriceRange(&low, &high, 0, 0); // the first drawing: no margin
    EXPECT_EQ(low, 10);
    EXPECT_EQ(high, 30);
    PadPriceRange(&low, &high, 210, 10); // 20 × 5 / 200 = 0.5
    EXPECT_FLOAT_EQ(low, 9.5f);
    EXPECT_FLOAT_EQ(high, 30.5f);
    float zero = 0.2f, top = 100;
    PadPriceRange(&zero, &top, 100, 0);
    EXPECT_EQ(zero, 0.0f);
}

TEST(PredictionGraphMath, MarkersStandAtTheLastBarAndTheStartsOfTheEvaluationAndTestPeriods)
{
    const TPeriodMarkers k = CalcPeriodMarkers(200 + kPredictionFutureSlots, 30, 20);
    EXPECT_EQ(k.green, 199);
    EXPECT_EQ(k.yellow, 169);
    EXPECT_EQ(k.red, 149);
    // 100 slots over 0..1000 with slots of 10: slot k at 10k + 5.
    EXPECT_EQ(PriceMarkerX(0, 1000, 30, 100, 10.0), 305);
    EXPECT_EQ(PriceMarkerX(7, 1000, 0, 0, 10.0), 12);
    // Eleven slots over 100 pixels: half a gap is 5, and the marker x adds it twice.
    EXPECT_EQ(VolumeMarkerX(0, 100, 5, 11), 45 + 5 + 5);
    EXPECT_EQ(VolumeMarkerX(20, 100, 0, 1), 20); // one slot: no half gap
}

TEST(PredictionGraphMath, BestColoursLowerOnlyTheGreenPartPerRank)
{
    const int expected[5] = {255, 215, 175, 135, 95};
    for (int rank = 0; rank < 5; ++rank)
        EXPECT_EQ(BestSolutionColor(0x00FF00, 5, rank), static_cast<COLORREF>(expected[rank] << 8)) << rank;
    // A predicted colour with little green keeps its blue and red and floors its green at 0.
    for (int rank = 0; rank < 5; ++rank) {
        const COLORREF c = BestSolutionColor(0x804020, 5, rank);
        EXPECT_EQ(c & 0xFF00FFu, 0x800020u) << rank;
        EXPECT_LE((c >> 8) & 0xFF, 0x40u) << rank;
    }
    EXPECT_EQ(BestSolutionColor(0x004000, 5, 4), 0x000000u);
}

TEST(PredictionGraphMath, TheCombinationWeighsTheBestMostAndSkipsLinesWithoutVolume)
{
    const float a[2] = {3, 1}, b[2] = {6, 1}, c[2] = {9, 1};
    const float va[2] = {10, 10}, vb[2] = {0, 20}, vc[2] = {30, 30};
    const float* values[3] = {a, b, c};
    const float* volumes[3] = {va, vb, vc};
    float combined[2] = {-1, -1}, volume[2] = {-1, -1};
    CombineRankedLines(values, volumes, 3, 2, combined, volume);
    EXPECT_FLOAT_EQ(combined[0], (9 + 12 + 9) / 6.0f);
    EXPECT_FLOAT_EQ(combined[1], 1.0f);
    // Two lines have a first volume: weights 2 and 1 over 3; the walk steps down only past
    // non-zero values, so at slot 1 the second line's 20 takes weight 1 and the third's 30 weight 0.
    EXPECT_FLOAT_EQ(volume[0], (10 * 2 + 0 * 1 + 30 * 1) / 3.0f);
    EXPECT_FLOAT_EQ(volume[1], (10 * 2 + 20 * 1 + 30 * 0) / 3.0f);
    const float zero[2] = {0, 5};
    const float* none[1] = {zero};
    CombineRankedLines(values, none, 1, 2, combined, volume);
    EXPECT_EQ(volume[0], 0.0f);
    EXPECT_EQ(volume[1], 0.0f);
}

} // namespace
