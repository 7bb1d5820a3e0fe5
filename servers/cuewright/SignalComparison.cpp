/*
 * Decides whether the first of two trade signals is better, answering 1 for the first and 0
 * otherwise. Cheap, decisive tests come first: the pass criteria, the signs of the annual returns
 * and the minimum of trades a year. Signals still undecided are read into two plain records and
 * scored with the weights of the switched-on criteria, where a tie answers 0.
 */
#include "servers/cuewright/SignalComparison.h"

#include <algorithm>
#include <cmath>

#include "foundation/analysis/MathHelpers.h"
#include "foundation/trading/TProfitAndLoss.h"

namespace {

// What the comparison reads of one side.
struct TSide {
    TProfitAndLoss* pnl;
    double annual, buyHold, profitFactor, payoff, fit, winners, winVar, loseVar, drawdown, tpy;
    int streak;
};

// Needs a non-null ProfitAndLoss, which CompareSignals checks beforehand. The record borrows that
// pointer.
TSide Read(TTransactionsGroup& group, int posAllowed)
{
    TProfitAndLoss& p = *group.ProfitAndLoss;
    TSide s{};
    s.pnl = &p;
    s.annual = p.CalcAnnualReturn();
    s.buyHold = p.CalcBuyHoldAnnualReturn();
    const double loss = std::fabs(p.AllTrades.GrossLoss);
    // Without losses the divisor becomes 1, so a gross profit of 500 gives a factor of 500.
    s.profitFactor = p.AllTrades.GrossProfit / (loss == 0 ? 1.0 : loss);
    s.payoff = p.AllTrades.GetPayoffRatio();
    s.fit = p.CalcEquityFit(posAllowed);
    s.winners = p.AllTrades.GetWinnerShare();
    s.winVar = group.CalcWinnerVariance();
    s.loseVar = group.CalcLoserVariance();
    s.drawdown = p.MaxSystemDrawDown;
    s.tpy = p.GetTradesPerYear();
    s.streak = p.MaxConsecLosers;
    return s;
}

// y from 1 at x0 to 0 at x1, held within [0, 1].
double Falling(double x, double x0, double x1)
{
    return std::clamp(InterpolateAtFloatBounds(x, static_cast<float>(x0), static_cast<float>(x1), 1.0, 0.0), 0.0, 1.0);
}

} // namespace

int CompareSignals(TTransactionsGroup* first, TTransactionsGroup* second, const TPassCriteria& criteria,
                   int posAllowed, int strict, double threshold)
{
    if (!first || !second || !first->ProfitAndLoss || !second->ProfitAndLoss) return 0;
    const int pass1 = first->ProfitAndLoss->PassesCriteria(&criteria, posAllowed, 1, threshold);
    const int pass2 = second->ProfitAndLoss->PassesCriteria(&criteria, posAllowed, 1, threshold);
    if (pass1 != pass2) return pass1 ? 1 : 0;

    const TSide a = Read(*first, posAllowed);
    const TSide b = Read(*second, posAllowed);
    // For posAllowed 0 on a falling market, a gain beats a loss at once. Unless strict is 1, the
    // higher return then settles it, with a tie going to the first.
    if (posAllowed == 0 && a.buyHold < 0) {
        if (a.annual > 0 && b.annual <= 0) return 1;
        if (b.annual > 0 && a.annual <= 0) return 0;
        if (strict != 1) return a.annual >= b.annual ? 1 : 0;
    }
    const double least = criteria.MinTradesPerYear;
    // With too few trades on either side the weighted scores are skipped and the annual return
    // decides.
    if (a.tpy < least || b.tpy < least) return a.annual > b.annual ? 1 : 0;
    if ((a.annual > 0) != (b.annual > 0)) return a.annual > 0 ? 1 : 0;

    double s1 = 0, s2 = 0;
    auto add = [&](double w, double x1, double x2) {
        s1 += w * x1;
        s2 += w * x2;
    };
    for (int k = 0; k < kPassCriterionCount; ++k) {
        if (criteria.Switches[k] != 1) continue;
        const double w = criteria.Weights[k];
        switch (k) {
        case 0: {
            const double m = std::max(a.annual, b.annual);
            // Mixed signs were settled above, so both returns are positive here or neither is.
            if (a.annual > 0 && b.annual > 0)
                add(w, Ramp(a.annual, 0, m), Ramp(b.annual, 0, m));
            else if (a.annual <= 0 && b.annual <= 0)
                add(w, Ramp(a.annual, m, 0), Ramp(b.annual, m, 0));
            break;
        }
        case 1: {
            const double m = std::max(a.profitFactor, b.profitFactor);
            add(w, Ramp(a.profitFactor, 0, m), Ramp(b.profitFactor, 0, m));
            break;
        }
        case 3:
            if (a.streak > 0 && b.streak > 0 && a.streak != b.streak) {
                const double m = 1.1 * std::max(a.streak, b.streak);
                // The negative weight turns a long losing streak into a deduction.
                add(-w, Ramp(a.streak, 0, m), Ramp(b.streak, 0, m));
            }
            break;
        case 4: {
            const double m = std::max(a.payoff, b.payoff);
            add(w, Ramp(a.payoff, 0.5, m), Ramp(b.payoff, 0.5, m));
            break;
        }
        case 5:
            // Opposite signs give the full weight to the positive fit; two negative fits, or a
            // zero on either side, add nothing.
            if (a.fit > 0 && b.fit > 0) {
                const double m = std::max(a.fit, b.fit);
                add(w, Ramp(a.fit, 0, m), Ramp(b.fit, 0, m));
            } else if (a.fit > 0 && b.fit < 0) {
                s1 += w;
            } else if (b.fit > 0 && a.fit < 0) {
                s2 += w;
            }
            break;
        case 6: {
            const double m = std::max(a.winners, b.winners);
            add(w, Ramp(a.winners, 0, m), Ramp(b.winners, 0, m));
            break;
        }
        case 7: {
            // The margin of 1.1 leaves the larger variance a small share: variances 2 and 4 give a
            // bound of 4.4 and shares of about 0.55 and 0.09.
            const double m = 1.1 * std::max(a.winVar, b.winVar);
            add(w, Falling(a.winVar, 0, m), Falling(b.winVar, 0, m));
            break;
        }
        case 8: {
            const double m = std::max(a.loseVar, b.loseVar);
            add(w, Falling(a.loseVar, 0, m), Falling(b.loseVar, 0, m));
            break;
        }
        case 9: {
            // Compares sizes, so the sign of a drawdown does not matter. With 0.1 and 0.3 the
            // smaller earns 1 and the larger 1 - 0.2 / 0.4 = 0.5.
            const double da = std::fabs(a.drawdown), db = std::fabs(b.drawdown);
            const double lo = std::min(da, db);
            add(w, Falling(da, lo, 0.5), Falling(db, lo, 0.5));
            break;
        }
        default: break; // 2: both met the minimum of trades a year
        }
    }
    // Stored on the groups only when scoring is reached; the early answers above leave BuildStamp
    // unchanged.
    first->BuildStamp = s1;
    second->BuildStamp = s2;
    return s2 < s1 ? 1 : 0;
}
