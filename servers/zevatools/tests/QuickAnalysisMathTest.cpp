/*
 * Checks the numbers behind the quick analysis display: the final score, the gauge that marks it
 * and the income graph. The score is formed from a sum of votes and their count, adjusted by
 * volume and ownership, and then limited. The gauge and the graph only compute coordinates and
 * labels from a rectangle, so they can be tested without drawing.
 */
#include "servers/zevatools/tools/QuickAnalysisMath.h"

#include <gtest/gtest.h>

#include "foundation/analysis/StockAnalysis.h"

namespace {

TStockAnalysisValues Plain()
{
    TStockAnalysisValues v;
    // The volume has to be set, since a low one scales the score down and would disturb the plain
    // cases.
    v.AvgVol3Month = 1e6; // no thin-volume scaling
    return v;
}

} // namespace

TEST(QuickAnalysisMath, TheFinalScoreTruncatesTwiceTheSumAndStaysWithin95)
{
    // 3.7 doubled is 7.4, cut to 7, and 7 / 20 = 0.35. The cut goes towards zero: -7.4 becomes -7,
    // where rounding down would give -0.40. A count of 0 gives 0 instead of a division by zero.
    const struct {
        double sum;
        int count;
        double score;
    } cases[] = {{3.7, 20, 0.35}, {-3.7, 20, -0.35}, {0.49, 4, 0.0},
                 {12, 10, 0.95},  {-30, 10, -0.95},  {5, 0, 0.0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(CalcQuickAnalysisScore(c.sum, c.count, Plain()), c.score) << c.sum << "/" << c.count;
}

TEST(QuickAnalysisMath, TheMarketAdjustmentComesBeforeTheLimit)
{
    TStockAnalysisValues thin = Plain();
    thin.AvgVol3Month = 100000;
    EXPECT_DOUBLE_EQ(CalcQuickAnalysisScore(3.7, 20, thin), 0.175) << "a 100,000-share volume halves it";
    TStockAnalysisValues held = Plain();
    held.InstitutionsToFloat = 0.7;
    EXPECT_DOUBLE_EQ(CalcQuickAnalysisScore(3.7, 20, held), 0.35 * 1.1);
    // The same ownership weakens a negative score instead of raising it: the factor is 0.9 -
    // 0.0625 = 0.8375.
    EXPECT_DOUBLE_EQ(CalcQuickAnalysisScore(-3.7, 20, held), -0.35 * (0.9 - 0.1 / 0.4 * 0.25));
    // 18 / 10 * 1.1 = 1.98 is cut to 0.95. Limiting first and adjusting afterwards would give
    // 1.045.
    EXPECT_DOUBLE_EQ(CalcQuickAnalysisScore(9.0, 10, held), 0.95) << "adjusted beyond the limit, held to it";
    held.InsidersToFloat = 0.61;
    EXPECT_DOUBLE_EQ(CalcQuickAnalysisScore(3.7, 20, held), 0.35 * 1.1 * 1.1);
    EXPECT_DOUBLE_EQ(AdjustQuickAnalysisScore(-0.5, 0, 0.9, 1e6), -0.5)
        << "insiders lift only a positive score";
}

TEST(QuickAnalysisMath, GaugeTicksAndMarker)
{
    const RECT bar{10, 4, 210, 24};
    // Scores from -1 to 1 spread over the 200 pixels of the bar: -0.5 lies a quarter of the way
    // along, at 10 + 50 = 60.
    for (const auto& [score, x] : {std::pair{-0.5, 60}, {0.0, 110}, {0.5, 160}}) {
        const TQuickAnalysisGauge g = MakeQuickAnalysisGauge(bar, score);
        ASSERT_TRUE(g.HasMarker) << score;
        EXPECT_EQ(g.MarkerX, x) << score;
        EXPECT_EQ(g.MarkerEllipse.left, x - 5);
        // GDI leaves out the right and bottom edges of an ellipse, so x - 5 to x + 6 is centred on
        // x.
        EXPECT_EQ(g.MarkerEllipse.right, x + 6);
        EXPECT_EQ(g.MarkerEllipse.top, 3);
        EXPECT_EQ(g.MarkerEllipse.bottom, 25);
        EXPECT_EQ(g.LineTop, 5);
        EXPECT_EQ(g.LineBottom, 23);
    }
    const TQuickAnalysisGauge none = MakeQuickAnalysisGauge(bar, -1);
    EXPECT_FALSE(none.HasMarker);
    // A score of exactly 1 or -1 gets no marker; the ticks are still filled in.
    EXPECT_FALSE(MakeQuickAnalysisGauge(bar, 1).HasMarker);
    ASSERT_EQ(TQuickAnalysisGauge::kTicks, 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(none.TickX[i], 10 + 20 * (i + 1)) << i;
}

TEST(QuickAnalysisMath, IncomeGraphAxesUnitsAndPoints)
{
    TStockAnalysisValues v;
    EXPECT_FALSE(MakeQuickAnalysisIncomeGraph(v, RECT{0, 0, 100, 50}).Valid) << "no statement";

    v.AnnualValid = 1;
    // Index 0 is the newest statement, so the dates fall as the index rises.
    v.AnnualDates[0] = 3000;
    v.AnnualDates[1] = 2000;
    v.AnnualDates[2] = 1000;
    v.AnnualNetIncome[0] = 30e6;
    v.AnnualNetIncome[1] = 20e6;
    v.AnnualNetIncome[2] = 10e6;
    v.QuarterlyValid = 1;
    const __time64_t quarters[] = {5000, 4500, 4000, 3500};
    const double incomes[] = {50e6, 40e6, 35e6, 20e6};
    for (int i = 0; i < 4; ++i) {
        v.QuarterlyDates[i] = quarters[i];
        v.QtrNetIncome[i] = incomes[i];
    }
    const RECT plot{100, 10, 500, 110};
    const TQuickAnalysisIncomeGraph g = MakeQuickAnalysisIncomeGraph(v, plot);
    ASSERT_TRUE(g.Valid);
    EXPECT_EQ(g.Oldest, 1000);
    EXPECT_EQ(g.Latest, 5000);
    EXPECT_EQ(g.Smallest, 10e6);
    EXPECT_EQ(g.Largest, 50e6);
    EXPECT_EQ(g.Unit, CString("M"));
    EXPECT_EQ(g.SmallestLabel, CString("10M"));
    EXPECT_EQ(g.LargestLabel, CString("50M"));
    ASSERT_EQ(g.AnnualPoints.size(), 3u);
    ASSERT_EQ(g.QuarterlyPoints.size(), 4u);
    EXPECT_EQ(g.AnnualPoints[2].x, 100);
    EXPECT_EQ(g.AnnualPoints[2].y, 110);
    EXPECT_EQ(g.QuarterlyPoints[0].x, 500);
    EXPECT_EQ(g.QuarterlyPoints[0].y, 10);
    // Both lines share one pair of axes. The date 3000 is halfway from 1000 to 5000, so x = 100 +
    // 200; an income of 30M is halfway from 10M to 50M, so y = 110 - 50.
    EXPECT_EQ(g.AnnualPoints[0].x, 300);
    EXPECT_EQ(g.AnnualPoints[0].y, 60);

    // The units by the largest value, and a flat line on the bottom.
    const struct {
        // 1e10 itself already counts in billions, while 1e7 is still shown in thousands and 1e4
        // without a unit.
        double largest;
        const char* unit;
    } units[] = {{1e10, "B"}, {9.9e9, "M"}, {1e7, "K"}, {1.5e4, "K"}, {1e4, ""}};
    TStockAnalysisValues one;
    one.QuarterlyValid = 1;
    for (const auto& u : units) {
        for (double& ni : one.QtrNetIncome)
            ni = u.largest;
        const TQuickAnalysisIncomeGraph flat = MakeQuickAnalysisIncomeGraph(one, plot);
        EXPECT_EQ(flat.Unit, CString(u.unit)) << u.largest;
        // Equal incomes leave a value range of zero, so the height can't be scaled by it and the
        // points lie on the lower edge.
        EXPECT_EQ(flat.QuarterlyPoints[1].y, 110) << u.largest;
    }
}
