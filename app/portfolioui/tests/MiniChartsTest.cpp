/*
 * Draws the small portfolio charts onto a 240 by 100 canvas and judges them by the pixels of a
 * given colour inside chosen rectangles. The fixture supplies an investment, a canvas and a chart
 * rectangle; a test fills in prices, quotes, trades or levels, calls one drawing function and then
 * counts. Price data reaches the charts as a CSV file that the investment's data location points
 * to, so the bars must be written before the draw. The span and slot calculations are tested as
 * plain functions, without a canvas.
 */
#include "app/portfolioui/MiniCharts.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/portfolioui/SnapshotPopup.h"
#include "app/portfolioui/tests/SnapshotTestKit.h"
#include "platform/core/Clock.h"
#include "platform/core/tests/TestData.h"
#include "platform/gui/DC.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/TextOutHook.h"
#include "portfolio/PortfolioGroup.h"
#include "portfolio/PortfolioInvestment.h"

namespace minitest {

using snapkit::CCanvas;
using snapkit::CTextRecorder;
using snapkit::InProcessObjects;

class MiniCharts : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The factory is set through a free function and so outlives a single fixture object.
        // TearDown sets it back to null so that later tests don't inherit it.
        SetSnapshotObjectFactory(InProcessObjects);
        // The process id in the name keeps test processes that run at the same time out of each
        // other's directory.
        dir = std::filesystem::temp_directory_path() / ("minicharts_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        inv.SetSymbol("XYZ");
    }
    void TearDown() override
    {
        SetSnapshotObjectFactory(nullptr);
        std::filesystem::remove_all(dir);
    }
    // Daily bars from 2 January 2020, all at one price unless rising.
    void WriteBars(int bars, bool rising)
    {
        const std::string path = (dir / "XYZ.csv").string();
        std::ofstream out(path);
        out << "date,open,high,low,close,volume\n";
        for (int i = 0; i < bars; ++i) {
            // Counting from noon leaves twelve hours either way, so a clock change of an hour
            // can't move a bar to the neighbouring date. With 50 bars the last one, i = 49, falls
            // on 20 February 2020.
            const CTime day = CTime(2020, 1, 2, 12, 0, 0) + CTimeSpan(static_cast<LONGLONG>(i) * 86400);
            // Open, high, low and close share this one price, so a bar has no height of its own.
            // Rising bars run 100, 101, 102 and so on.
            const int p = rising ? 100 + i : 100;
            out << day.Format("%Y-%m-%d").GetString() << "," << p << "," << p << "," << p << "," << p
                << ",1000\n";
        }
        // The stream is still open here. It is flushed and closed when the function returns, so
        // the file is complete before a test draws from it.
        inv.SetDataLocation(path.c_str());
    }
    void UseSP500()
    {
        inv.SetSymbol("SP500");
        inv.SetDataLocation(ZEVA_TESTDATA "/prices/SP500.csv");
    }

    std::filesystem::path dir;
    CZEVAPortfolioInvestment inv;
    CCanvas canvas{240, 100};
    // 225 by 75 pixels, with a margin on all four sides of the canvas. The pixel positions worked
    // out in the tests start from these numbers.
    const CRect chart{10, 10, 235, 85};
};

} // namespace minitest

using namespace minitest;

TEST_F(MiniCharts, FrameThenTheSharedPriceSeries)
{
    ZEVA_REQUIRE_PRICE_DATA();
    UseSP500();
    EXPECT_EQ(DrawPriceChart(inv, &canvas.dc, chart, 0, 1), 1);
    // A sunken edge round a black inside, with bars drawn in it.
    EXPECT_EQ(canvas.At(chart.left + 2, chart.top + 2), kMiniChartBack);
    EXPECT_NE(canvas.At(chart.left, chart.top), kMiniChartBack);
    // The right and bottom of a CRect lie just outside it, so the last pixel that belongs to the
    // chart is one less in both directions.
    EXPECT_NE(canvas.At(chart.right - 1, chart.bottom - 1), kMiniChartBack);
    EXPECT_GT(canvas.Count(kMiniBarColour, chart), 40);
    // An unchanged file is not read again.
    EXPECT_EQ(inv.MiniChart.LoadSnapshotData(0), kSnapshotUnchanged);
    EXPECT_EQ(inv.MiniChart.GetBarCount(), kSnapshotEntries);
    // Nothing without a DC or with an empty rectangle.
    EXPECT_EQ(DrawPriceChart(inv, nullptr, chart, 0, 1), 0);
    EXPECT_EQ(DrawPriceChart(inv, &canvas.dc, CRect(5, 5, 5, 40), 0, 1), 0);
}

TEST_F(MiniCharts, ShortFileLeavesTheChartBlank)
{
    // Thirty bars are too few for a snapshot, while the fifty used by other tests are enough. The
    // return value 0 tells the caller that no bars were drawn, though the background is still
    // painted.
    WriteBars(30, true);
    EXPECT_EQ(DrawPriceChart(inv, &canvas.dc, chart, 0, 1), 0);
    EXPECT_EQ(inv.MiniChart.LoadSnapshotData(0), kSnapshotShort);
    // Leaves out the two-pixel edge. The remaining 221 by 71 pixels must all have the background
    // colour, so a single stray bar pixel fails the test.
    const CRect inside(chart.left + 2, chart.top + 2, chart.right - 2, chart.bottom - 2);
    EXPECT_EQ(canvas.Count(kMiniChartBack, inside), inside.Width() * inside.Height());
}

TEST_F(MiniCharts, FlatSeriesLiesOnTheMiddleLine)
{
    WriteBars(50, false);
    for (int drawBars : {0, 1}) {
        // Wipes the first pass off the canvas, as its pixels would otherwise be counted again in
        // the second.
        canvas.dc.FillSolidRect(0, 0, canvas.w, canvas.h, 0xFFFFFF);
        ASSERT_EQ(DrawPriceChart(inv, &canvas.dc, chart, drawBars, 1), 1) << drawBars;
        // With the chart from 10 to 85 this is (18 + 77) / 2 = 47. The row is one pixel high and
        // 217 wide, and more than 112 of its pixels must be in the bar colour.
        const int middle = (chart.top + 8 + chart.bottom - 8) / 2;
        const CRect row(chart.left + 4, middle, chart.right - 4, middle + 1);
        EXPECT_GT(canvas.Count(kMiniBarColour, row), chart.Width() / 2) << drawBars;
        // Nothing on the plot's top or bottom line.
        const CRect top(chart.left + 4, chart.top + 8, chart.right - 4, chart.top + 9);
        const CRect bottom(chart.left + 4, chart.bottom - 9, chart.right - 4, chart.bottom - 8);
        EXPECT_EQ(canvas.Count(kMiniBarColour, top) + canvas.Count(kMiniBarColour, bottom), 0) << drawBars;
    }
}

TEST_F(MiniCharts, PredictionOlderThanTheBarsNeedsTraining)
{
    WriteBars(50, true);
    ASSERT_TRUE(inv.PredSysResults.Allocate(0, 0, 5));
    for (int i = 0; i < 5; ++i) {
        inv.PredSysResults.Values[i] = 500;
        // The predictions run from 3 to 7 June 2019 and so end months before the first bar on 2
        // January 2020.
        inv.PredSysResults.Times[i] = CTime(2019, 6, 3 + i, 0, 0, 0);
    }
    // Has to exist before the draw, so that the text written during it is recorded.
    CTextRecorder texts;
    EXPECT_EQ(DrawPredictionChart(inv, &canvas.dc, chart), 1);
    const QxTextOutRecord* mark = texts.Find("Needs Training");
    ASSERT_NE(mark, nullptr);
    // The bars, and no prediction line.
    EXPECT_GT(canvas.Count(kMiniBarColour, chart), 40);
    EXPECT_EQ(canvas.Count(kMiniPredictionColour, chart), 0);
}

TEST_F(MiniCharts, TradeBandsByDirection)
{
    WriteBars(50, true);
    inv.PredictionFile = "xyz.zpf";
    TTradeSysResults& r = inv.TradeSysResults;
    // Holds the results by reference, so the transactions land in the investment that is drawn and
    // not in a copy.
    const auto add = [&r](int action, CTime date) {
        TTransaction t;
        t.Action = action;
        t.Date = date;
        t.Shares = 10;
        t.Price = 100;
        r.Transactions.AddTransaction(t);
    };
    // Ended before the first bar: no band. Then a long and a short trade inside the bars.
    add(kActionBuyLong, CTime(2019, 5, 1, 12, 0, 0));
    add(kActionSellLong, CTime(2019, 5, 10, 12, 0, 0));
    // Counting bars from 0 on 2 January, the long trade covers bars 8 to 18 and the short one
    // below covers bars 30 to 39. The two bands therefore don't overlap.
    add(kActionBuyLong, CTime(2020, 1, 10, 12, 0, 0));
    add(kActionSellLong, CTime(2020, 1, 20, 12, 0, 0));
    add(kActionShortSell, CTime(2020, 2, 1, 12, 0, 0));
    add(kActionCoverShort, CTime(2020, 2, 10, 12, 0, 0));
    EXPECT_EQ(DrawTradeSystemChart(inv, &canvas.dc, chart, 1), 1);
    EXPECT_GT(canvas.Count(kMiniLongBand, chart), 100);
    EXPECT_GT(canvas.Count(kMiniShortBand, chart), 100);
    // Nothing of a band in the first bar slots, where the early trade would lie.
    const CRect early(chart.left + 3, chart.top + 2, chart.left + 12, chart.bottom - 2);
    EXPECT_EQ(canvas.Count(kMiniLongBand, early), 0);
}

TEST(MiniChartSpans, TimeSpanToX)
{
    // Five bars over 100 pixels lie 25 apart, so date 2000 at index 1 gives 25 and date 4000 at
    // index 3 gives 75.
    const LONGLONG dates[] = {1000, 2000, 3000, 4000, 5000};
    int x1 = 0, x2 = 0;
    // Ended on or before the first bar.
    EXPECT_FALSE(FindTimeSpanX(dates, 5, 500, 1000, 0, 100, &x1, &x2));
    EXPECT_TRUE(FindTimeSpanX(dates, 5, 2000, 4000, 0, 100, &x1, &x2));
    EXPECT_EQ(x1, 25);
    EXPECT_EQ(x2, 75);
    // Before the first bar: five slots to the left; an open trade reaches 20 pixels past.
    EXPECT_TRUE(FindTimeSpanX(dates, 5, 500, 0, 0, 100, &x1, &x2));
    EXPECT_EQ(x1, -125);
    EXPECT_EQ(x2, 120);
    // After the last bar: on the line through the first and the last.
    EXPECT_TRUE(FindTimeSpanX(dates, 5, 3000, 6000, 0, 100, &x1, &x2));
    EXPECT_EQ(x2, 125);
}

TEST(MiniChartSpans, LastPriceSlot)
{
    // Six levels in rising order bound seven slots, 0 to 6. The slot is the number of levels under
    // the price: 13 lies above 10, 11 and 12, which gives 3.
    const float levels[6] = {10, 11, 12, 14, 15, 16};
    EXPECT_EQ(FindLastPriceSlot(levels, 20), 6);
    EXPECT_EQ(FindLastPriceSlot(levels, 5), 0);
    EXPECT_EQ(FindLastPriceSlot(levels, 13), 3);
}

TEST_F(MiniCharts, SupportAndResistanceMarker)
{
    // Both arrays start with the level nearest the price. Below runs downwards and Above upwards,
    // which together make the rising row 10, 11, 12, 14, 15, 16.
    inv.Levels.Below[0] = 12;
    inv.Levels.Below[1] = 11;
    inv.Levels.Below[2] = 10;
    inv.Levels.Above[0] = 14;
    inv.Levels.Above[1] = 15;
    inv.Levels.Above[2] = 16;
    const CRect plot(chart.left + 4, chart.top + 8, chart.right - 4, chart.bottom - 8);
    for (const auto& c : {std::pair<float, int>{20.0f, 6}, {5.0f, 0}}) {
        canvas.dc.FillSolidRect(0, 0, canvas.w, canvas.h, 0xFFFFFF);
        inv.LastPrice = c.first;
        EXPECT_EQ(DrawSupportResistance(inv, &canvas.dc, chart), 1);
        // Slot 6 gives the right edge of the plot, 14 + 217 = 231, and slot 0 the left edge, 14.
        // The marker is then sought in a 13 by 13 square around the matching corner.
        const int x = plot.left + c.second * plot.Width() / 6;
        const int y = c.second == 6 ? plot.top : plot.bottom;
        EXPECT_GT(canvas.Count(kMiniLastMarker, CRect(x - 6, y - 6, x + 7, y + 7)), 4) << c.first;
        EXPECT_GT(canvas.Count(kMiniUpperLevels, chart), 4);
        EXPECT_GT(canvas.Count(kMiniLowerLevels, chart), 4);
    }
}

TEST_F(MiniCharts, QuoteHistoryRunsFromOldToNew)
{
    const CRect inset(chart.left + 5, chart.top + 5, chart.right - 5, chart.bottom - 5);
    // Fewer than two: the frame only, and drawn.
    EXPECT_EQ(DrawQuoteHistory(inv, &canvas.dc, chart, kMiniCloseColour, 1), 1);
    EXPECT_EQ(canvas.Count(kMiniCloseColour, chart), 0);
    // Newest first: the older quote at 10 on the lower left, the newer at 20 on the upper right.
    inv.QuoteCount = 2;
    inv.QuoteHistory[0].Last = 20;
    inv.QuoteHistory[1].Last = 10;
    EXPECT_EQ(DrawQuoteHistory(inv, &canvas.dc, chart, kMiniCloseColour, 1), 1);
    EXPECT_GT(
        canvas.Count(kMiniCloseColour, CRect(inset.left, inset.bottom - 3, inset.left + 4, inset.bottom + 1)),
        0);
    EXPECT_GT(canvas.Count(kMiniCloseColour, CRect(inset.right - 4, inset.top, inset.right, inset.top + 3)),
              0);
    // A line from lower left to upper right leaves the upper left corner empty. Drawing the quotes
    // newest first would put the price of 20 there.
    EXPECT_EQ(canvas.Count(kMiniCloseColour, CRect(inset.left, inset.top, inset.left + 20, inset.top + 10)),
              0);
    // Equal prices along the top edge.
    canvas.dc.FillSolidRect(0, 0, canvas.w, canvas.h, 0xFFFFFF);
    // Both quotes are now 20, so the price range is zero and offers nothing to scale by.
    inv.QuoteHistory[1].Last = 20;
    EXPECT_EQ(DrawQuoteHistory(inv, &canvas.dc, chart, kMiniCloseColour, 1), 1);
    EXPECT_GT(canvas.Count(kMiniCloseColour, CRect(inset.left, inset.top, inset.right, inset.top + 1)),
              inset.Width() - 2);
}
