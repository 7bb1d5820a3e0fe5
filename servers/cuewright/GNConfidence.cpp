/*
 * Turns the statistics of three data ranges into one confidence level. MeasureGNRange is run once
 * per range to collect the figures, and ScoreGNConfidence then adds up weighted criteria, averages
 * them and applies corrections for survivors, age and trade frequency. The order of those
 * corrections affects the result.
 */
#include "servers/cuewright/GNConfidence.h"

#include <algorithm>

#include "foundation/analysis/TPassCriteria.h"
#include "foundation/trading/TProfitAndLoss.h"

namespace {

double Clamp(double v, double lo, double hi)
{
    // lo wins when the bounds cross.
    return std::max(lo, std::min(v, hi));
}

// Equal x bounds give y0, which avoids an interpolation over an empty interval.
double Interp(double x, double x0, double x1, double y0, double y1)
{
    return x1 == x0 ? y0 : y0 + (y1 - y0) * Ramp(x, x0, x1);
}

// consistency(x_A, x_B, x_C) x clamp(x_A, 0, 1.5): a criterion that holds on the whole data and
// holds alike on the three ranges.
double Term(double xa, double xb, double xc)
{
    const double v[3] = {xa, xb, xc};
    return CalcConsistency(v, 0, 1.5) * Clamp(xa, 0, 1.5);
}

} // namespace

// The variances come from the trade list and the other figures from the statistics record, so both
// must describe the same range.
TGNRangeMeasures MeasureGNRange(TTransactionsGroup& list, TProfitAndLoss& p, int posAllowed)
{
    TGNRangeMeasures m;
    m.Trades = p.AllTrades.NumTrades;
    m.AnnualReturn = p.CalcAnnualReturn();
    m.BuyHoldReturn = p.CalcBuyHoldAnnualReturn();
    m.TradesPerYear = p.GetTradesPerYear();
    m.ProfitFactor = p.AllTrades.GetProfitFactor();
    m.PayoffRatio = p.AllTrades.GetPayoffRatio();
    m.WinnerShare = p.AllTrades.GetWinnerShare();
    m.EquityFit = p.CalcEquityFit(posAllowed);
    m.ExposureReturn = p.GetRiskAdjustedReturn();
    m.WinnerVariance = list.CalcWinnerVariance();
    m.LoserVariance = list.CalcLoserVariance();
    m.MaxDrawdown = p.MaxSystemDrawDown;
    return m;
}

double ScoreGNConfidence(const TGNRangeMeasures& a, const TGNRangeMeasures& b, const TGNRangeMeasures& c,
                         const TGNConfidenceInputs& in)
{
    if (a.Trades == 0) return 0;
    const TGNRangeMeasures* r[3] = {&a, &b, &c};
    const double k = in.OptimizationRatio;
    // The optimization ratio shifts weight between the equity fit (k + 0.5) and the trade
    // frequency (1.5 - k). At k = 0.5 both weigh 1; at k = 1 they weigh 1.5 and 0.5.
    double score = 0, w = k + 0.5;
    int n = 0;
    auto ramped = [&](double TGNRangeMeasures::*field, double x0, double x1, double out[3]) {
        for (int i = 0; i < 3; ++i)
            out[i] = Ramp(r[i]->*field, x0, x1);
    };
    double x[3];
    // A fit of 0 in one range drops this criterion from the count as well as the score. The later
    // criteria count even when their condition fails, and so pull the average down.
    if (a.EquityFit != 0 && b.EquityFit != 0 && c.EquityFit != 0) {
        n = 1;
        ramped(&TGNRangeMeasures::EquityFit, 0.7, 0.98, x);
        score += Term(x[0], x[1], x[2]) * w;
    }
    w = 1.0;

    ++n;
    if (a.AnnualReturn > 0.035) {
        // Range B is placed between 0.035 and the best of the three returns. The check on range A
        // keeps that upper bound above 0.035.
        const double most = std::max({a.AnnualReturn, b.AnnualReturn, c.AnnualReturn});
        score += w * Clamp(Ramp(b.AnnualReturn, 0.035, most), 0, 1.5);
    }

    ramped(&TGNRangeMeasures::ProfitFactor, 1.05, 5.0, x);
    score += Term(x[0], x[1], x[2]);
    int beat = 0, beatExposed = 0;
    for (const TGNRangeMeasures* m : r) {
        beat += m->AnnualReturn > m->BuyHoldReturn;
        beatExposed += m->ExposureReturn > m->BuyHoldReturn;
    }
    // Each range that beats buy-and-hold adds a third, once for its annual and once for its
    // exposure return, so this gives at most 2 points.
    score += beat / 3.0 + beatExposed / 3.0;
    n += 4;

    if (a.TradesPerYear >= in.MinTradesPerYear) {
        const double most = std::max({a.TradesPerYear, b.TradesPerYear, c.TradesPerYear});
        ramped(&TGNRangeMeasures::TradesPerYear, in.MinTradesPerYear, most, x);
        score += Term(x[0], x[1], x[2]) * (1.5 - k);
    }

    ramped(&TGNRangeMeasures::WinnerShare, 0.55, 0.75, x);
    score += Term(x[0], x[1], x[2]);
    // The bounds run from high to low here, and again for the loser variance and the drawdown,
    // because smaller values are better.
    ramped(&TGNRangeMeasures::WinnerVariance, 0.04, 0.01, x);
    score += Term(x[0], x[1], x[2]);
    ramped(&TGNRangeMeasures::LoserVariance, 0.04, 0.01, x);
    score += Term(x[0], x[1], x[2]);
    ramped(&TGNRangeMeasures::PayoffRatio, 1.0, 3.0, x);
    score += Term(x[0], x[1], x[2]);
    n += 5;

    ramped(&TGNRangeMeasures::MaxDrawdown, 0.35, 0.1, x);
    score += Term(x[0], x[1], x[2]);

    // n is 11 with the equity fit and 10 without it, so the sum is divided by 10 or 9.
    double level = score / (n - 1) * 1.45;
    // A stored level raises the lower bound of the factor: with 0.9 stored, the bound is 0.9
    // instead of 0.65. The default of -1 leaves it at 0.65.
    const double f =
        Clamp(Interp(in.SurvivorPassRatio, 0, 0.75, 0.65, 1.0), std::max(0.65, in.StoredLevel), 1.25);
    level = Clamp(f * level, 0, kGNConfidenceCap);
    // Half of the level is kept at 0 generations, three quarters at 50 and all of it from 100 on.
    if (in.GenerationsSurvived < kGNConfidenceMatureAge)
        level *= 0.5 + 0.5 * in.GenerationsSurvived / static_cast<double>(kGNConfidenceMatureAge);
    // Capped after the age cut, so too few trades limit a mature 0.9 to 0.6, while a new signal
    // already cut to 0.45 is left as it is.
    if (a.TradesPerYear < in.MinTradesPerYear) level = Clamp(level, 0, 0.6);
    return level;
}
