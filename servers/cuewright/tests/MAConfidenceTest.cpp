#include "servers/cuewright/MAConfidence.h"

#include <gtest/gtest.h>

namespace {

// A record of 260 bars (364 test days) with the figures the level reads.
TProfitAndLoss Record(int trades, float annual, float buyHold, float avgWin, float avgLoss, double drawdown)
{
    TProfitAndLoss r;
    r.TotalBars = 260;
    r.AllTrades.NumTrades = trades;
    r.AnnualReturn = annual;
    r.BuyHoldReturn = buyHold;
    r.AllTrades.AvgWin = avgWin;
    r.AllTrades.AvgLoss = avgLoss;
    r.MaxSystemDrawDown = drawdown;
    return r;
}

} // namespace

TEST(MAConfidence, Levels)
{
    const TProfitAndLoss good = Record(20, 0.2f, 0.05f, 300, -100, 0.1);
    const struct {
        const char* name;
        TProfitAndLoss a, b, c;
        int goodCount, passCount, age;
        double level;
    } cases[] = {
        {"no trades on the whole data", Record(0, 0.2f, 0.05f, 300, -100, 0.1), good, good, 10, 10, 200, 0.0},
        {"the most favourable figures reach the cap", good, good, good, 10, 10, 200, 0.96},
        {"at age 0 the level is halved", good, good, good, 10, 10, 0, 0.48},
        {"at age 50 three quarters", good, good, good, 10, 10, 50, 0.72},
        {"few good members against many passing ones", good, good, good, 1, 40, 200, 0.7},
        // B: fewer trades (spread 1/sqrt(5) against 1/sqrt(20)), return below buy and hold, a low
        // payoff and a deep drawdown: only the trade-count ramp and C's half point count.
        {"a weak ranked range", good, Record(5, 0.01f, 0.05f, 50, -100, 0.5), good, 10, 10, 200,
         (0.0 + 0.0 + 0.5) / 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(ScoreMAConfidence(c.a, c.b, c.c, c.goodCount, c.passCount, c.age), c.level, 1e-9);
    }
}
