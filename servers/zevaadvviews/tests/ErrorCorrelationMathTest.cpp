/*
 * Checks the arithmetic behind the error correlation plot without a window or DC: how many points
 * there are, how large they are drawn, where they fall and what band surrounds the diagonal. Plot
 * sizes and series are passed in as plain numbers, and the expected pixels can be worked out by
 * hand.
 */
#include "servers/zevaadvviews/ErrorCorrelationMath.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ErrorCorrelationMath, ThePointCountLeavesTheLeadInAndStaysInsideTheCloses)
{
    // The lead-in takes 150 outputs: 500 leaves 350 and 150 leaves none. With 0 outputs the
    // difference is negative and the count is held at 0.
    EXPECT_EQ(CorrelationPointCount(500, 500), 350);
    EXPECT_EQ(CorrelationPointCount(150, 500), 0);
    EXPECT_EQ(CorrelationPointCount(0, 500), 0);
    EXPECT_EQ(CorrelationPointCount(400, 100), 100); // never more points than original closes
}

TEST(ErrorCorrelationMath, PointSizesFollowThePlot)
{
    // A width of 351 or a height of 276 is enough on its own to switch from single pixels to
    // rounded points.
    const struct {
        int w, h;
        bool large;
        int size, corner, line;
    } cases[] = {
        {340, 270, false, 2, 1, 1},                            // single pixels
        {351, 270, true, 2, 1, 1},                             // rounded points
        {340, 276, true, 2, 1, 1},  {700, 600, true, 4, 3, 3}, // 1300 / 325
        {1000, 625, true, 6, 4, 3},                            // 5 rounded up to even
    };
    for (const auto& c : cases) {
        const TCorrelationPointStyle s = CorrelationPointStyle(c.w, c.h);
        EXPECT_EQ(s.large, c.large) << c.w << "x" << c.h;
        EXPECT_EQ(s.size, c.size) << c.w << "x" << c.h;
        EXPECT_EQ(s.corner, c.corner) << c.w << "x" << c.h;
        EXPECT_EQ(s.lineWidth, c.line) << c.w << "x" << c.h;
    }
}

TEST(ErrorCorrelationMath, PointsShareOneScaleAndThePredictionOffsetMovesTheirX)
{
    // Outputs 0..9 against the last ten of twelve closes 0..11: one scale over 0..11.
    std::vector<float> outputs(10), closes(12);
    for (int i = 0; i < 12; ++i)
        closes[static_cast<size_t>(i)] = static_cast<float>(i);
    for (int i = 0; i < 10; ++i)
        outputs[static_cast<size_t>(i)] = static_cast<float>(i);
    // Twenty places for ten points, two for each.
    std::vector<double> values(20);
    std::vector<POINT> plain(10), shifted(10);
    ASSERT_TRUE(ComputeCorrelationPoints(outputs.data(), closes.data(), 12, 10, 0, 110, 110, values.data(),
                                         plain.data()));
    // Output 0 is the scale's minimum (x 0), close 11 its maximum (y at the plot's top).
    EXPECT_EQ(plain[0].x, 10);
    EXPECT_EQ(plain[9].y, 10);
    // Output 0 is paired with close 2, the first of the last ten. 2 * 100 / 11 is cut to 18
    // percent, so y = 110 - 19.8 + 10, which becomes 100.
    EXPECT_EQ(plain[0].y, static_cast<int>(110 - 110 * static_cast<int>(2 * 100.0 / 11) / 100.0 + 10));
    ASSERT_TRUE(ComputeCorrelationPoints(outputs.data(), closes.data(), 12, 10, 5, 110, 110, values.data(),
                                         shifted.data()));
    // With an offset of 5, point 0 takes the x of output 5. Points 5 to 9 have no output that far
    // ahead and keep their own x; the closes, and so the y values, do not move.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(shifted[static_cast<size_t>(i)].x, plain[static_cast<size_t>(i + 5)].x) << i;
    for (int i = 5; i < 10; ++i)
        EXPECT_EQ(shifted[static_cast<size_t>(i)].x, plain[static_cast<size_t>(i)].x) << i;
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(shifted[static_cast<size_t>(i)].y, plain[static_cast<size_t>(i)].y) << i;

    // Identical values: every point in the middle of the scale.
    std::fill(outputs.begin(), outputs.end(), 3.0f);
    std::fill(closes.begin(), closes.end(), 3.0f);
    ASSERT_TRUE(ComputeCorrelationPoints(outputs.data(), closes.data(), 12, 10, 0, 200, 100, values.data(),
                                         plain.data()));
    // Equal values give a range of zero, which must not be divided by. The fixed 50 percent puts
    // all points at x = 110 and y = 60.
    for (const POINT& p : plain) {
        EXPECT_EQ(p.x, 200 * 50 / 100 + 10);
        EXPECT_EQ(p.y, 100 - 100 * 50 / 100 + 10);
    }
    // More points than closes are refused rather than read before the closes.
    EXPECT_FALSE(ComputeCorrelationPoints(outputs.data(), closes.data(), 8, 10, 0, 100, 100, values.data(),
                                          plain.data()));
}

TEST(ErrorCorrelationMath, TheBandRunsSixPercentEitherSideOfTheDiagonal)
{
    POINT c[7];
    CorrelationBandPolygon(200, 100, c);
    // Six percent is 12 pixels of the width 200 and 6 of the height 100, hence 188 and 94. The
    // seventh point repeats the first to close the outline.
    const POINT expected[7] = {{0, 94}, {188, 0}, {200, 0}, {200, 6}, {12, 100}, {0, 100}, {0, 94}};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(c[i].x, expected[i].x) << i;
        EXPECT_EQ(c[i].y, expected[i].y) << i;
    }
}

} // namespace
