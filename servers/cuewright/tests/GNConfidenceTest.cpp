// The confidence level of a network signal from the figures of its three ranges.
#include "servers/cuewright/GNConfidence.h"

#include <gtest/gtest.h>

namespace {

// Figures that add nothing: no return above 3.5 %, profit factor 1.05, the trade count at the
// minimum, share 0.55, variances 0.04, payoff 1, drawdown 0.35.
TGNRangeMeasures Neutral()
{
    TGNRangeMeasures m;
    m.Trades = 20;
    m.TradesPerYear = 10;
    m.ProfitFactor = 1.05;
    m.PayoffRatio = 1.0;
    m.WinnerShare = 0.55;
    m.WinnerVariance = m.LoserVariance = 0.04;
    m.MaxDrawdown = 0.35;
    return m;
}

TGNConfidenceInputs Mature()
{
    TGNConfidenceInputs in;
    in.OptimizationRatio = 0.5;
    in.MinTradesPerYear = 10;
    in.SurvivorPassRatio = 0.75; // factor 1.0
    in.GenerationsSurvived = 100;
    return in;
}

double Score(TGNRangeMeasures m, const TGNConfidenceInputs& in, double fitC = 0.98)
{
    TGNRangeMeasures a = m, b = m, c = m;
    c.EquityFit = fitC;
    return ScoreGNConfidence(a, b, c, in);
}

// Equal fits of 0.98 and winner shares of 0.75 on all three ranges: each term is 1.5 (the
// consistency of equal values) x 1.
TGNRangeMeasures TwoFullTerms()
{
    TGNRangeMeasures m = Neutral();
    m.EquityFit = 0.98;
    m.WinnerShare = 0.75;
    return m;
}

} // namespace

TEST(GNConfidence, NoTradesInTheWholeRangeGiveZero)
{
    TGNRangeMeasures a = TwoFullTerms(), b = a, c = a;
    a.Trades = 0;
    EXPECT_EQ(ScoreGNConfidence(a, b, c, Mature()), 0.0);
}

TEST(GNConfidence, TenTermsDivideByTenAndNineWithoutTheFit)
{
    // Fit weight k + 0.5 = 1: score 3.0 over 10 terms, x 1.45.
    EXPECT_DOUBLE_EQ(Score(TwoFullTerms(), Mature()), 3.0 / 10 * 1.45);
    // A fit of exactly 0 on one range drops the fit term and its divisor share.
    EXPECT_DOUBLE_EQ(Score(TwoFullTerms(), Mature(), 0.0), 1.5 / 9 * 1.45);
}

TEST(GNConfidence, TheFactorFollowsThePassRatioAndNeverFallsBelowAStoredLevel)
{
    const double base = 3.0 / 10 * 1.45;
    TGNConfidenceInputs in = Mature();
    struct {
        double ratio, stored, factor;
    } const cases[] = {
        {0.0, -1, 0.65},    // the factor's floor
        {0.375, -1, 0.825}, // half way
        {1.5, -1, 1.25},    // its ceiling
        {0.0, 0.9, 0.9},    // a stored 0.9 narrows it to [0.9, 1.25]
        {0.75, 0.9, 1.0},   {1.5, 0.9, 1.25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ratio);
        in.SurvivorPassRatio = c.ratio;
        in.StoredLevel = c.stored;
        EXPECT_NEAR(Score(TwoFullTerms(), in), c.factor * base, 1e-12);
    }
}

TEST(GNConfidence, YoungSignalsKeepPartOfTheirLevel)
{
    const double base = 3.0 / 10 * 1.45;
    TGNConfidenceInputs in = Mature();
    in.GenerationsSurvived = 0;
    EXPECT_DOUBLE_EQ(Score(TwoFullTerms(), in), 0.5 * base);
    in.GenerationsSurvived = 50;
    EXPECT_DOUBLE_EQ(Score(TwoFullTerms(), in), 0.75 * base);
}

TEST(GNConfidence, StrongSignalsAreCappedAndRareTradersHeldAtSixTenths)
{
    // Every term at its most.
    TGNRangeMeasures m = TwoFullTerms();
    m.AnnualReturn = 0.3;
    m.ExposureReturn = 0.5;
    m.ProfitFactor = 5.0;
    m.WinnerVariance = m.LoserVariance = 0.01;
    m.PayoffRatio = 3.0;
    m.MaxDrawdown = 0.1;
    m.TradesPerYear = 30;
    EXPECT_EQ(Score(m, Mature()), kGNConfidenceCap);
    m.TradesPerYear = 9; // below the minimum of 10
    EXPECT_EQ(Score(m, Mature()), 0.6);
}

TEST(GNConfidence, ReturnsAboveTheFloorScoreRangeBAgainstTheLargest)
{
    TGNRangeMeasures a = TwoFullTerms(), b = a, c = a;
    a.AnnualReturn = 0.2;
    b.AnnualReturn = 0.1;
    c.AnnualReturn = 0.035;
    // Term ramp(0.1, 0.035, 0.2); every range's return beats its buy and hold of 0 but C's
    // (0.035 > 0 too): 3 / 3.
    const double term = (0.1 - 0.035) / (0.2 - 0.035);
    EXPECT_NEAR(ScoreGNConfidence(a, b, c, Mature()), (3.0 + term + 1.0) / 10 * 1.45, 1e-12);
}
