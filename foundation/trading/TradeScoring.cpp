// How a trade system judges one simulated run: the pass test over the ten criteria, the fit of
// the equity curve to the ideal return curve, and the spread of the winning and losing returns.
#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/analysis/SeriesStats.h"
#include "foundation/analysis/TPassCriteria.h"
#include "foundation/base/SafeArray.h"
#include "foundation/trading/TProfitAndLoss.h"
#include "foundation/trading/TTradeSysParams.h"
#include "foundation/trading/TTransactionsGroup.h"

namespace {

constexpr double kDaysPerYear = 365.0;
constexpr double kMinAnnualReturn = 0.035;
constexpr int kFitSpare = 200;
constexpr int kReturnSpare = 25;

// One criterion's share of the score, weight w.
double CriterionShare(int criterion, double w, const TProfitAndLoss& r, const TPassCriteria& c, double tpy,
                      double ar, double bh, double threshold)
{
    switch (criterion) {
    case kCriterionTradesPerYear: {
        const double m = c.MinTradesPerYear;
        if (tpy >= m) return w;
        if (tpy <= 1) return 0;
        const double part = w * Ramp(tpy, 1, m);
        // At a threshold of exactly 1.0, a partial share above half the weight is raised to the
        // full weight, provided the run beats both buy-and-hold and 3.5 percent a year.
        if (threshold == 1.0 && part > 0.5 * w && ar > bh && ar > kMinAnnualReturn) return w;
        return part;
    }
    case kCriterionAnnualReturn: {
        // The floor keeps a falling market from lowering the bar and keeps t above 0: a
        // buy-and-hold return of -0.1 still asks for 0.035.
        const double t = static_cast<float>(std::max(bh, kMinAnnualReturn));
        return ar > t ? w : w * Ramp(ar, 0, t);
    }
    case kCriterionProfitFactor: {
        const double pf = r.AllTrades.GetProfitFactor();
        if (pf > 1.05) return w;
        return pf > 1 ? w * Ramp(pf, 1, 1.05) : 0;
    }
    case kCriterionLosingStreak:
        // Two streaks of 0 also end here, so the division below has a divisor of at least 1. Two
        // winners against four losers give half of w.
        if (r.MaxConsecWinners >= r.MaxConsecLosers) return w;
        return w * r.MaxConsecWinners / r.MaxConsecLosers;
    case kCriterionPayoffRatio: {
        const double p = r.AllTrades.GetPayoffRatio();
        return p >= 1 ? w : w * p;
    }
    case kCriterionEquityFit: {
        double f = 0;
        // GetFit correlates the two arrays that an earlier CalcEquityFit left in this record;
        // without them the share is 0. The count is worked out the same way as there.
        if (!r.GetFit(std::min(r.PriceCount - 1, r.EquityCount), &f)) return 0;
        if (f >= 0.98) return w;
        return f > 0.7 ? w * Ramp(f, 0.7, 0.98) : 0;
    }
    case kCriterionWinnerShare: {
        const double q = r.AllTrades.GetWinnerShare();
        return q >= 0.55 ? w : w * Ramp(q, 0, 0.55);
    }
    case kCriterionMaxDrawdown: {
        const double d = r.MaxSystemDrawDown;
        if (d <= 0.1) return w;
        // A smaller drawdown is better, so the bounds are passed in reverse: 0.35 is the end that
        // earns nothing and 0.1 the end that earns w.
        return d < 0.35 ? w * Ramp(d, 0.35, 0.1) : 0;
    }
    default: return 0;
    }
}

// The pass test takes the criteria in this order; winner and loser variance never count.
constexpr int kScoredCriteria[] = {kCriterionTradesPerYear, kCriterionAnnualReturn, kCriterionProfitFactor,
                                   kCriterionLosingStreak,  kCriterionPayoffRatio,  kCriterionEquityFit,
                                   kCriterionWinnerShare,   kCriterionMaxDrawdown};

} // namespace

// ---- measures ----------------------------------------------------------------------------------

double TPnLDetails::GetPayoffRatio() const
{
    // Without losing trades the divisor becomes 1 and the ratio is the average win itself, so an
    // average win of 50 gives 50 and a full share.
    const double loss = AvgLoss == 0 ? 1.0 : AvgLoss;
    return std::fabs(AvgWin / loss);
}

double TPnLDetails::GetWinnerShare() const
{
    return NumTrades > 0 ? static_cast<double>(NumWinners) / NumTrades : 0.0;
}

double TProfitAndLoss::GetTradesPerYear() const
{
    const int days = GetTestDays();
    // Ten trades in 73 days, a fifth of a year, give 50 a year.
    return days > 0 ? AllTrades.NumTrades / (days / kDaysPerYear) : 0.0;
}

// ---- the pass test -----------------------------------------------------------------------------

int TProfitAndLoss::PassesCriteria(const TPassCriteria* criteria, int posAllowed, int someProfit,
                                   double threshold)
{
    if (!criteria || AllTrades.NumTrades == 0) return 0;
    if (posAllowed == -1 && Params) posAllowed = Params->PosAllowed;
    const double tpy = GetTradesPerYear();
    // A return of 0 is read as not yet calculated, so the figure is worked out here unless equity
    // ended where it started.
    if (AnnualReturn == 0 && EndingEquity != StartingCapital) CalcAnnualReturn();
    if (BuyHoldReturn == 0 && Prices) CalcBuyHoldAnnualReturn();
    const double ar = AnnualReturn;
    const double bh = BuyHoldReturn;
    // This passes a run without scoring it: with posAllowed 0 and a falling market, losing less
    // than buy-and-hold is enough. For example, -0.05 against -0.2 returns 1 unless someProfit is
    // 1. Since trades exist at this point, a tpy of 0 means that the test spans no days.
    if (posAllowed == 0 && bh < 0 && someProfit != 1 && (tpy == 0 || ar > bh)) return 1;
    double score = 0;
    for (int criterion : kScoredCriteria) {
        const double w = criteria->Weights[criterion];
        if (criteria->Switches[criterion] != 1 || w == 0) continue;
        score += CriterionShare(criterion, w, *this, *criteria, tpy, ar, bh, threshold);
    }
    return score >= threshold ? 1 : 0;
}

// ---- the equity-curve fit ----------------------------------------------------------------------

BOOL TProfitAndLoss::PrepareFitBuffer(int n, const float* equity)
{
    if (n < 0 || !equity) return FALSE;
    if (OwnedArray1 && OwnedArray2 && n <= FitCapacity) {
        SafeZeroArray(OwnedArray1, FitCapacity);
        SafeZeroArray(OwnedArray2, FitCapacity);
    } else {
        // Both arrays and FitCapacity are dropped together, so a failed allocation leaves no
        // arrays and a capacity of 0, and the fit methods then return 0.
        SafeDeleteArray(OwnedArray1);
        SafeDeleteArray(OwnedArray2);
        FitCapacity = 0;
        // The limit is checked before the sum is formed, since n + kFitSpare could overflow an
        // int.
        if (n > INT_MAX - kFitSpare || !SafeAllocArray(OwnedArray1, n + kFitSpare) ||
            !SafeAllocArray(OwnedArray2, n + kFitSpare)) {
            SafeDeleteArray(OwnedArray1);
            SafeDeleteArray(OwnedArray2);
            return FALSE;
        }
        FitCapacity = n + kFitSpare;
    }
    std::copy_n(equity, n, OwnedArray2);
    return TRUE;
}

int TProfitAndLoss::ComputeFit(double* fit, int n, const float* open, const float* close, int priceCount,
                               int shortsAllowed)
{
    if (!fit) return 0;
    *fit = 0;
    if (!OwnedArray1 || !OwnedArray2) return 0;
    const int m = std::min(n, FitCapacity);
    float sum = 0;
    // PrepareFitBuffer has to run first: this step turns its equity copy into percent changes, to
    // be compared with the ideal returns built next in OwnedArray1.
    if (!ConvertToPercentChange(OwnedArray2, m, nullptr, m, std::numeric_limits<float>::max())) return 0;
    if (!BuildIdealReturnCurve(open, close, priceCount, OwnedArray1, m, &sum, shortsAllowed)) return 0;
    double r = 0;
    if (!CalcCorrelationCoef<float>(OwnedArray2, OwnedArray1, m, &r)) return 0;
    *fit = r;
    return 1;
}

int TProfitAndLoss::GetFit(int n, double* fit) const
{
    if (!fit) return 0;
    *fit = 0;
    if (!OwnedArray1 || !OwnedArray2) return 0;
    double r = 0;
    if (!CalcCorrelationCoef<float>(OwnedArray2, OwnedArray1, std::min(n, FitCapacity), &r)) return 0;
    *fit = r;
    return 1;
}

double TProfitAndLoss::CalcEquityFit(int posAllowed)
{
    if (!EquityCurve || EquityCount <= 1 || EquityCurve[0] == 0 || !Prices || PriceCount <= 2) return 0;
    if (posAllowed == -1 && Params) posAllowed = Params->PosAllowed;
    const int n = std::min(EquityCount, PriceCount - 1);
    if (!PrepareFitBuffer(n, EquityCurve)) return 0;
    double fit = 0;
    ComputeFit(&fit, n, OpenPrices, Prices, PriceCount, posAllowed != 0 ? 1 : 0);
    return fit;
}

// ---- the spread of the returns -----------------------------------------------------------------

double TTransactionsGroup::CalcReturnVariance(bool winners)
{
    CSingleLock lock(&m_Lock, TRUE);
    if (BuildTrades(CTime(), CTime()) <= 0 || !Trades) return 0;
    // Winners and losers each keep their own buffer between calls. No more than TradeCount returns
    // can be kept, so a capacity of TradeCount is enough.
    float*& buffer = winners ? TableAux1 : TableAux2;
    int& capacity = winners ? TableInt1 : TableInt2;
    if (!buffer || capacity < TradeCount) {
        SafeDeleteArray(buffer);
        capacity = 0;
        if (!SafeAllocArray(buffer, TradeCount + kReturnSpare)) return 0;
        capacity = TradeCount + kReturnSpare;
    } else {
        SafeZeroArray(buffer, capacity);
    }
    int kept = 0;
    for (int i = 0; i < TradeCount; ++i) {
        const TTrade& t = Trades[i];
        const float p = t.GetProfit(-1.0f);
        if (p == 0) continue;
        const float invested = t.Shares * t.EntryPrice;
        // The commission raises what a long trade costs and lowers what a short sale brings in:
        // 100 shares at 10 with a commission of 5 give 1005 long and 995 short. A profit of 50 on
        // the long trade is then a return of about 0.0498.
        const float cost = t.Short ? invested - t.EntryCommission : invested + t.EntryCommission;
        // Written this way, the test also skips a cost that is not a number. With a positive cost,
        // ret has the sign of p.
        if (!(cost > 0)) continue;
        const float ret = p / cost;
        if (winners ? ret > 0 : ret < 0) buffer[kept++] = ret;
    }
    double variance = 0;
    return CalcVariance<float>(buffer, kept, &variance, 0) ? variance : 0.0;
}

double TTransactionsGroup::CalcWinnerVariance()
{
    return CalcReturnVariance(true);
}

double TTransactionsGroup::CalcLoserVariance()
{
    return CalcReturnVariance(false);
}
