/*
 * Tests the small quote line chart stage by stage: collecting the prices to plot from an
 * investment's history, placing them as points in a rectangle, and drawing the line. The first two
 * stages are checked on plain arrays, the last by reading pixels from a memory bitmap. The history
 * is stored newest first while the line runs from the oldest price to the newest, so the test data
 * is written oldest first and turned round when it is filled in.
 */
#include "app/portfolioui/TrendChart.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/gui/DC.h"
#include "platform/gui/Gdi.h"
#include "portfolio/PortfolioInvestment.h"

namespace {

// A history as the investment keeps it: newest first.
void FillTrendHistory(CZEVAPortfolioInvestment& investment, const std::vector<float>& oldestFirst)
{
    investment.QuoteCount = static_cast<int>(oldestFirst.size());
    // Fills from the back: for {1, 2, 3} the 1 goes to index 2 and the 3, the newest, to index 0.
    for (size_t i = 0; i < oldestFirst.size(); ++i)
        investment.QuoteHistory[oldestFirst.size() - 1 - i].Last = oldestFirst[i];
}

struct TTrendCollectCase {
    std::vector<float> oldestFirst;
    std::vector<float> expected;
};

class TrendChartValues : public ::testing::TestWithParam<TTrendCollectCase> {};

// A bitmap of 60 x 20 in a memory DC, filled white.
class CTrendCanvas {
public:
    CTrendCanvas()
    {
        dc.CreateCompatibleDC(nullptr);
        // At 32 bits a pixel the colours are kept exactly, so GetPixel can be compared with the
        // colour that was drawn.
        bitmap.CreateBitmap(60, 20, 1, 32, nullptr);
        old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, 60, 20, 0xFFFFFF);
    }
    // Puts the old bitmap back before the members are destroyed, since GDI does not delete a
    // bitmap that is still selected into a DC.
    ~CTrendCanvas() { dc.SelectObject(old); }
    int CountColour(COLORREF colour)
    {
        int n = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 60; ++x)
                n += dc.GetPixel(x, y) == colour;
        return n;
    }
    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
};

} // namespace

TEST_P(TrendChartValues, DistinctSuccessivePricesOldestFirst)
{
    CZEVAPortfolioInvestment investment;
    FillTrendHistory(investment, GetParam().oldestFirst);
    float values[16] = {};
    const int n = CollectQuoteLineValues(investment.QuoteHistory, investment.QuoteCount, values, 16);
    // Only the first n entries are compared; the rest of the array is not part of the result.
    EXPECT_EQ(std::vector<float>(values, values + n), GetParam().expected);
}

// Zeros ahead of the first price are dropped and repeats are merged, so 0 0 5 5 6 6 6 5 becomes 5
// 6 5. Only neighbours are merged, which is why the 5 returns, and a zero between two prices
// stays.
INSTANTIATE_TEST_SUITE_P(Histories, TrendChartValues,
                         ::testing::Values(TTrendCollectCase{{}, {}},
                                           TTrendCollectCase{{0, 0, 5, 5, 6, 6, 6, 5}, {5, 6, 5}},
                                           TTrendCollectCase{{3, 0, 3}, {3, 0, 3}},
                                           TTrendCollectCase{{7, 7, 7}, {7}}));

TEST(TrendChartPoints, XRunsFromHalfAStepInAndTheRangeFillsTheHeight)
{
    const float values[4] = {10, 12, 11, 14};
    const RECT inner{2, 2, 42, 18};
    POINT points[4];
    PlaceQuoteLinePoints(values, 4, inner, points);
    // w = 40 / 4 = 10: x from 7 to 37, the minimum at the bottom, the maximum at the top.
    EXPECT_EQ(points[0].x, 7);
    EXPECT_EQ(points[3].x, 37);
    EXPECT_EQ(points[1].x, 17);
    EXPECT_EQ(points[0].y, 18);
    EXPECT_EQ(points[3].y, 2);
    // The value 12 lies halfway between 10 and 14, so its point is halfway up the 16 pixels: 18 -
    // 8 = 10.
    EXPECT_EQ(points[1].y, 10);

    const float equal[2] = {5, 5};
    PlaceQuoteLinePoints(equal, 2, inner, points);
    // Equal values have a range of zero, which must not be divided by; all the points then lie on
    // the bottom edge.
    EXPECT_EQ(points[0].y, 18);
    EXPECT_EQ(points[1].y, 18);
}

TEST(TrendChartDrawing, FewerThanTwoValuesDrawOnlyEdgeAndBackground)
{
    CZEVAPortfolioInvestment investment;
    // The leading zero is dropped and the two 4s merge, which leaves one value and so no line to
    // draw.
    FillTrendHistory(investment, {0, 4, 4});
    CTrendCanvas canvas;
    EXPECT_TRUE(DrawQuoteLine(&canvas.dc, investment, 0, 0, 60, 19, 0x000000));
    EXPECT_EQ(canvas.CountColour(kTrendLineColour), 0);
    EXPECT_EQ(canvas.dc.GetPixel(30, 10), 0x000000u) << "the inner rectangle takes the background";
    EXPECT_NE(canvas.dc.GetPixel(0, 10), 0x000000u) << "the sunken edge";
    EXPECT_NE(canvas.dc.GetPixel(0, 10), 0xFFFFFFu);
    // Without a DC the function returns FALSE, whereas too few values still count as success.
    EXPECT_FALSE(DrawQuoteLine(nullptr, investment, 0, 0, 60, 19, 0));
}

TEST(TrendChartDrawing, TheLineIsAmberInsideTheInnerRectangle)
{
    CZEVAPortfolioInvestment investment;
    FillTrendHistory(investment, {1, 2, 3, 2, 1});
    CTrendCanvas canvas;
    EXPECT_TRUE(DrawQuoteLine(&canvas.dc, investment, 0, 0, 60, 19, 0x000000));
    EXPECT_GT(canvas.CountColour(kTrendLineColour), 20);
    // The inner rectangle covers the columns from 2 up to, but not including, 58. The two columns
    // on either side belong to the edge and must stay free of the line.
    for (int y = 0; y < 20; ++y)
        for (int x : {0, 1, 58, 59})
            EXPECT_NE(canvas.dc.GetPixel(x, y), kTrendLineColour) << x << "," << y;
    // w = 56 / 5: the first point sits at x 2 + 5.6, rounded 8, on the bottom row 18.
    EXPECT_EQ(canvas.dc.GetPixel(8, 18), kTrendLineColour);
}
