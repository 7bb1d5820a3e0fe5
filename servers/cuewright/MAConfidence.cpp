/*
 * Adds up points for how well range B holds up against range C, divides them by six and then
 * lowers the level for few good results and for young signals. The two reductions multiply, and
 * the cap is applied between them.
 */
#include "servers/cuewright/MAConfidence.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMinAnnualReturn = 0.035;
constexpr double kScoreParts = 6.0;

// Full marks up to a spread of 1.2 sC, then a linear fall to 0 at 1.6 sC: with sC = 0.1, an sB of
// 0.14 gives 0.5.
double TradeCountTerm(double sB, double sC)
{
    if (sC > sB) return 1;
    if (sB >= 0.8 * sC && sB <= 1.2 * sC) return 1;
    if (sB < 1.6 * sC) return 1 - (sB - 1.2 * sC) / (0.4 * sC);
    return 0;
}

double TradeSpread(const TProfitAndLoss& r)
{
    return r.GetTradesPerYear() > 0 ? 1 / std::sqrt(static_cast<double>(r.AllTrades.NumTrades)) : 1.0;
}

} // namespace

double ScoreMAConfidence(const TProfitAndLoss& a, const TProfitAndLoss& b, const TProfitAndLoss& c,
                         int goodCount, int passCount, int generationsSurvived)
{
    if (a.GetTradesPerYear() == 0) return 0;
    double score = TradeCountTerm(TradeSpread(b), TradeSpread(c));
    const double arB = b.AnnualReturn;
    const double arC = c.AnnualReturn;
    if (a.AnnualReturn > kMinAnnualReturn) {
        const double divisor = std::max(arB, arC) - kMinAnnualReturn;
        score += divisor == 0 ? 0.0 : std::clamp((arB - kMinAnnualReturn) / divisor, 0.0, 1.5);
    }
    if (arB > b.BuyHoldReturn) score += 0.5;
    if (arC > c.BuyHoldReturn) score += 0.5;
    const double payoffB = b.AllTrades.GetPayoffRatio();
    const double payoffC = c.AllTrades.GetPayoffRatio();
    if (payoffB > 0.9 * payoffC) score += 1;
    if (payoffB >= 2.0 && payoffC >= 2.0) score += 1;
    // Drawdowns may be negative, which swaps the ends: -0.2 gives the band -0.26 to -0.1.
    const double lo = std::min(0.5 * c.MaxSystemDrawDown, 1.3 * c.MaxSystemDrawDown);
    const double hi = std::max(0.5 * c.MaxSystemDrawDown, 1.3 * c.MaxSystemDrawDown);
    if (b.MaxSystemDrawDown >= lo && b.MaxSystemDrawDown <= hi) score += 1;
    double level = score / kScoreParts;
    // Integer division: with 100 passes, 6 good ones give 24 < 25 and cost 30 percent; 7 do not.
    if (4 * goodCount < passCount / 4) level *= 0.7;
    level = std::clamp(level, 0.0, kMAConfidenceCap);
    // Age 0 halves the level, age 50 leaves 0.75 of it.
    if (generationsSurvived < kMAConfidenceMatureAge)
        level *= 0.5 + 0.5 * generationsSurvived / static_cast<double>(kMAConfidenceMatureAge);
    return level;
}
