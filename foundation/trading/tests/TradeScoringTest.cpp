/*
 * Exercises the scoring of trade results: the pass test with its weighted criteria, the equity
 * fit, the variance of trade returns, and two numeric helpers. The pass tests fill a result record
 * by hand, switch on at most one criterion and bracket the score between thresholds, since the
 * call reports only pass or fail. The fit tests first build an ideal return curve from closes and
 * then correlate an equity curve with it. The remaining tests compare small inputs with results
 * that can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "foundation/analysis/SeriesStats.h"
#include "foundation/analysis/TPassCriteria.h"
#include "foundation/trading/TProfitAndLoss.h"
#include "foundation/trading/TTradeSysParams.h"
#include "foundation/trading/TTransactionsGroup.h"

namespace {

// A record of 260 bars (364 test days) with the given trade count and cached returns.
struct ScoredRecord {
    // The 364 days are 260 bars * 7 / 5, just short of a year, so 8 trades scale to about 8.02 a
    // year.
    TProfitAndLoss r;
    ScoredRecord(int trades, float annual, float buyHold)
    {
        r.TotalBars = 260;
        r.AllTrades.NumTrades = trades;
        r.AnnualReturn = annual;
        r.BuyHoldReturn = buyHold;
    }
};

// With a single switch on and the default weights, the score equals that criterion's share, which
// lets the tests compare shares with thresholds directly.
TPassCriteria Only(int criterion)
{
    TPassCriteria c;
    c.Switches[criterion] = 1;
    return c;
}

} // namespace

TEST(PassTest, EdgeCases)
{
    // Cases come in pairs around a score: passing at a threshold and failing just above it fixes
    // the value. The ramp gives 7.02 / 11 = 0.638, so 0.63 passes and 0.64 fails; its 11 is the
    // default minimum of 12 trades less 1. A score can be negative, which is why a threshold of
    // -1.0 still tells something.
    const struct {
        const char* name;
        int trades;
        float annual, buyHold;
        int posAllowed;
        int criterion; // -1: every switch off
        int winStreak, loseStreak;
        double threshold;
        int passes;
    } cases[] = {
        {"all switches off scores 0: passes at 0", 10, 0.1f, 0.05f, 2, -1, 0, 0, 0.0, 1},
        {"all switches off scores 0: fails above 0", 10, 0.1f, 0.05f, 2, -1, 0, 0, 0.01, 0},
        {"no trades never passes", 0, 0.1f, 0.05f, 2, -1, 0, 0, -1.0, 0},
        {"long only below a falling market passes at once", 10, -0.05f, -0.1f, 0, -1, 0, 0, 0.9, 1},
        {"the shortcut needs a long-only side", 10, -0.05f, -0.1f, 2, -1, 0, 0, 0.9, 0},
        {"8 trades of 12 with threshold 1.0 and a good return take the full weight", 8, 0.06f, 0.04f, 2,
         kCriterionTradesPerYear, 0, 0, 1.0, 1},
        {"with threshold 0.99 only the ramp counts", 8, 0.06f, 0.04f, 2, kCriterionTradesPerYear, 0, 0, 0.99,
         0},
        {"the ramp: (8.02 - 1) / 11", 8, 0.06f, 0.04f, 2, kCriterionTradesPerYear, 0, 0, 0.63, 1},
        {"the ramp stays below 0.64", 8, 0.06f, 0.04f, 2, kCriterionTradesPerYear, 0, 0, 0.64, 0},
        {"a streak of 2 wins against 4 losses: half", 10, 0.1f, 0.05f, 2, kCriterionLosingStreak, 2, 4, 0.5,
         1},
        {"a streak of 2 wins against 4 losses: not more", 10, 0.1f, 0.05f, 2, kCriterionLosingStreak, 2, 4,
         0.51, 0},
        {"-0.035 a year takes the full weight off", 10, -0.035f, 0.02f, 2, kCriterionAnnualReturn, 0, 0, -1.0,
         1},
        {"-0.035 a year: exactly one weight off", 10, -0.035f, 0.02f, 2, kCriterionAnnualReturn, 0, 0, -0.99,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScoredRecord s(c.trades, c.annual, c.buyHold);
        s.r.MaxConsecWinners = c.winStreak;
        s.r.MaxConsecLosers = c.loseStreak;
        const TPassCriteria criteria = c.criterion < 0 ? TPassCriteria() : Only(c.criterion);
        EXPECT_EQ(s.r.PassesCriteria(&criteria, c.posAllowed, 0, c.threshold), c.passes);
    }
    ScoredRecord s(10, 0.1f, 0.05f);
    // Without criteria the answer is 0 even at a threshold of -1, which a score of 0 would have
    // passed.
    EXPECT_EQ(s.r.PassesCriteria(nullptr, 2, 0, -1), 0);
}

TEST(PassTest, CriterionSharesOfTheMeasures)
{
    // Each setter changes only the fields its criterion reads, on top of a record with 10 trades.
    // The share is the expected score, between 0 and 1.
    const struct {
        const char* name;
        int criterion;
        std::function<void(TProfitAndLoss&)> set;
        double share;
    } cases[] = {
        {"profit factor 1.025 is half", kCriterionProfitFactor,
         [](TProfitAndLoss& r) {
             r.AllTrades.GrossProfit = 1025;
             r.AllTrades.GrossLoss = 1000;
         },
         0.5},
        {"payoff 0.25", kCriterionPayoffRatio,
         [](TProfitAndLoss& r) {
             r.AllTrades.AvgWin = 25;
             r.AllTrades.AvgLoss = -100;
         },
         0.25},
        {"a quarter of 0.55 winners", kCriterionWinnerShare,
         [](TProfitAndLoss& r) {
             // 11 / 40 = 0.275, which is half of 0.55, hence a share of 0.5.
             r.AllTrades.NumTrades = 40;
             r.AllTrades.NumWinners = 11;
         },
         0.5},
        {"drawdown 0.225 is half", kCriterionMaxDrawdown,
         [](TProfitAndLoss& r) { r.MaxSystemDrawDown = 0.225; }, 0.5},
        {"drawdown 0.1 is whole", kCriterionMaxDrawdown, [](TProfitAndLoss& r) { r.MaxSystemDrawDown = 0.1; },
         1.0},
        {"no fit buffer leaves the criterion out", kCriterionEquityFit, [](TProfitAndLoss&) {}, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScoredRecord s(10, 0.1f, 0.05f);
        c.set(s.r);
        const TPassCriteria criteria = Only(c.criterion);
        // Passing just below the share and failing just above it pins the score to within 1e-4, a
        // margin that also absorbs float rounding.
        EXPECT_EQ(s.r.PassesCriteria(&criteria, 2, 0, c.share - 1e-4), 1);
        EXPECT_EQ(s.r.PassesCriteria(&criteria, 2, 0, c.share + 1e-4), 0);
    }
}

TEST(PassCriteria, WeightsComeFromTheParametersAndAreNormalisedOverTheSwitchedOnOnes)
{
    TTradeSysParams params;
    // Distinct weights of i + 1 make a mixed-up index show in the quotients below.
    for (int i = 0; i < kRankWeightCount; ++i)
        params.RankWeights[i] = i + 1;
    TPassCriteria c;
    EXPECT_FLOAT_EQ(c.MinTradesPerYear, 12.0f);
    c.Switches[kCriterionLosingStreak] = 1; // W7 = 8
    c.Switches[kCriterionMaxDrawdown] = 1;  // W9 = 10
    c.SetWeightsFromParams(&params);
    // The divisor is the sum over the switched-on criteria, 8 + 10 = 18, but it is applied to the
    // switched-off weights as well, so those become 4 / 18 and 9 / 18 and are not cleared.
    EXPECT_DOUBLE_EQ(c.Weights[kCriterionLosingStreak], 8.0 / 18);
    EXPECT_DOUBLE_EQ(c.Weights[kCriterionMaxDrawdown], 10.0 / 18);
    EXPECT_DOUBLE_EQ(c.Weights[kCriterionEquityFit], 4.0 / 18);
    EXPECT_DOUBLE_EQ(c.Weights[kCriterionPayoffRatio], 9.0 / 18);

    // With no switch on there is no sum to divide by, and the raw weights stay as they are.
    TPassCriteria off;
    off.SetWeightsFromParams(&params);
    EXPECT_DOUBLE_EQ(off.Weights[kCriterionAnnualReturn], 1.0);
    EXPECT_DOUBLE_EQ(off.Weights[kCriterionMaxDrawdown], 10.0);
}

TEST(EquityFit, CorrelationWithTheIdealReturnCurve)
{
    const std::vector<float> closes = {100, 101, 103, 102, 105, 104, 108, 110, 109, 112, 115};
    // The ideal curve of bars 1..10 without shorts: the running sum of the rises.
    std::vector<float> ideal(10);
    float sum = 0;
    ASSERT_TRUE(BuildIdealReturnCurve(nullptr, closes.data(), 11, ideal.data(), 10, &sum, 0));
    EXPECT_FLOAT_EQ(ideal[0], 0.01f);
    // The step from 103 to 102 is a fall and adds nothing, so the curve stays flat there.
    EXPECT_FLOAT_EQ(ideal[2], ideal[1]);
    EXPECT_FLOAT_EQ(sum, ideal[9]);

    // An equity curve that is a linear function of the ideal one correlates perfectly: +1 when it
    // rises with it, -1 when it is mirrored. The offset of 10000 keeps the values positive and
    // does not affect the correlation.
    for (const double slope : {1000.0, -1000.0}) {
        TProfitAndLoss r;
        r.SetPriceData(nullptr, closes.data(), nullptr, nullptr, nullptr, nullptr, 11);
        ASSERT_TRUE(r.AllocEquityCurve(10, int64_t{0}, 1));
        r.EquityCount = 10;
        for (int k = 0; k < 10; ++k)
            r.EquityCurve[k] = static_cast<float>(10000 + slope * ideal[k]);
        EXPECT_NEAR(r.CalcEquityFit(0), slope > 0 ? 1.0 : -1.0, 1e-4);
        double again = 0;
        EXPECT_EQ(r.GetFit(10, &again), 1);
        EXPECT_NEAR(again, slope > 0 ? 1.0 : -1.0, 1e-4);
        // A zero at the start of the equity curve makes the fit exactly 0, although the other nine
        // points still follow the ideal curve.
        r.EquityCurve[0] = 0;
        EXPECT_EQ(r.CalcEquityFit(0), 0.0);
    }
    TProfitAndLoss none;
    // Starting from 5 shows that GetFit writes 0 to the result even when it reports failure for a
    // record without a curve.
    double fit = 5;
    EXPECT_EQ(none.GetFit(10, &fit), 0);
    EXPECT_EQ(fit, 0.0);
}

TEST(EquityFit, IdealCurveCountsFallsOnlyForShortsAtFiveOrMore)
{
    const float closes[] = {10, 8, 4, 3, 6};
    const float opens[] = {10, 9, 6, 3, 6};
    float out[4] = {};
    float sum = 0;
    ASSERT_TRUE(BuildIdealReturnCurve(opens, closes, 5, out, 4, &sum, 1));
    // Bar 1 falls 20 % at 8; bar 2 falls 50 % at a close of 4 but an open of 6; bar 3 falls 25 %
    // at 3 with an open of 3: left out; bar 4 rises 100 %.
    EXPECT_FLOAT_EQ(out[0], 0.2f);
    EXPECT_FLOAT_EQ(out[1], 0.7f);
    EXPECT_FLOAT_EQ(out[2], 0.7f);
    EXPECT_FLOAT_EQ(out[3], 1.7f);
    // Without shorts only the rise from 3 to 6 counts, 3 / 3 = 1.0.
    ASSERT_TRUE(BuildIdealReturnCurve(opens, closes, 5, out, 4, &sum, 0));
    EXPECT_FLOAT_EQ(sum, 1.0f);
    // A close of zero cannot serve as the base of a relative change, so the build is refused; so
    // is asking for 5 changes from 5 closes, which hold only 4.
    const float zero[] = {10, 0, 4};
    EXPECT_FALSE(BuildIdealReturnCurve(nullptr, zero, 3, out, 2, &sum, 1));
    EXPECT_FALSE(BuildIdealReturnCurve(nullptr, closes, 5, out, 5, &sum, 1));
}

TEST(ReturnVariance, OfTheWinningAndTheLosingTrades)
{
    TTransactionsGroup g("T");
    // Adds a complete long trade of 10 shares, bought on the given day and sold on the next. The
    // calls below use ascending days that do not overlap, so each sale closes its own purchase.
    auto trade = [&](float buy, float sell, int day) {
        TTransaction in;
        in.Action = kActionBuyLong;
        in.Shares = 10;
        in.Price = buy;
        in.Date = CTime(2020, 3, day, 0, 0, 0);
        TTransaction out = in;
        out.Action = kActionSellLong;
        out.Price = sell;
        out.Date = CTime(2020, 3, day + 1, 0, 0, 0);
        g.AddTransaction(in);
        g.AddTransaction(out);
    };
    EXPECT_EQ(g.CalcWinnerVariance(), 0.0);
    trade(10, 11, 2); // +10 %
    trade(10, 13, 4); // +30 %
    trade(10, 9, 6);  // -10 %
    // This is the sample variance, divided by n - 1: the mean of 0.1 and 0.3 is 0.2, and (0.01 +
    // 0.01) / 1 = 0.02. Dividing by n would give 0.01.
    EXPECT_NEAR(g.CalcWinnerVariance(), 0.02, 1e-6);
    // One losing trade has no spread to measure, so the result is 0, not a division by n - 1 = 0.
    EXPECT_EQ(g.CalcLoserVariance(), 0.0);
    trade(10, 7, 9); // -30 %
    EXPECT_NEAR(g.CalcLoserVariance(), 0.02, 1e-6);
}

TEST(Consistency, OfThreeValues)
{
    // Equal values reach the upper bound, and a wide spread ends at the lower one. The case with
    // 0.2 and 0.1 has its bounds crossed and expects 0.2, so the lower bound must be applied last.
    // The 0.5 of {2, 2.5, 3} is cut to 0.4 once the upper bound is below it.
    const struct {
        double v[3];
        double lo, hi, expected;
    } cases[] = {
        {{2, 2, 2}, 0, 0.9, 0.9},   {{2, 2.5, 3}, 0, 1, 0.5},   {{1, 1, 4}, -1, 1, -1},
        {{1, 1, 4}, 0.2, 0.1, 0.2}, {{2, 2.5, 3}, 0, 0.4, 0.4},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(CalcConsistency(c.v, c.lo, c.hi), c.expected) << c.v[0] << c.v[1] << c.v[2];
    // Missing values yield the upper bound.
    EXPECT_EQ(CalcConsistency(nullptr, 0, 0.7), 0.7);
}

TEST(PercentChangeFloat, FromTheFirstValueOrAGivenBase)
{
    float series[] = {50, 55, 40};
    float out[2] = {};
    // Two outputs from three values take the last two: (55 - 50) / 50 is 10 %, (40 - 50) / 50 is
    // -20 %.
    ASSERT_TRUE(ConvertToPercentChange(series, 3, out, 2, 50.0f));
    EXPECT_FLOAT_EQ(out[0], 10);
    EXPECT_FLOAT_EQ(out[1], -20);
    // The largest float stands for "use the first value as base", and a null output converts in
    // place. The base of 50 has to be kept before series[0] is overwritten with 0, or the later
    // elements would be divided by zero.
    ASSERT_TRUE(ConvertToPercentChange(series, 3, nullptr, 3, std::numeric_limits<float>::max()));
    EXPECT_FLOAT_EQ(series[0], 0);
    EXPECT_FLOAT_EQ(series[1], 10);
    // A base of zero is refused, and so is a request for more outputs than there are values.
    EXPECT_FALSE(ConvertToPercentChange(series, 3, out, 2, 0.0f));
    EXPECT_FALSE(ConvertToPercentChange(series, 1, out, 2, 5.0f));
}
