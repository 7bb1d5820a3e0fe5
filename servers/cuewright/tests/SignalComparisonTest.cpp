// The comparison of two signals' whole-data results, branch by branch, on hand-made records.
#include "servers/cuewright/SignalComparison.h"

#include <gtest/gtest.h>

#include "foundation/trading/TProfitAndLoss.h"

namespace {

// A record of 365 trading weeks' worth of bars with the given net profit, trades and buy-and-hold
// return.
struct Side {
    Side(double net, int trades, float buyHold)
    {
        pnl.StartingCapital = 10000;
        pnl.EndingEquity = static_cast<float>(10000 + net);
        pnl.AllTrades.GrossProfit = static_cast<float>(net > 0 ? net : 0);
        pnl.AllTrades.GrossLoss = static_cast<float>(net < 0 ? -net : 0);
        pnl.AllTrades.NumTrades = trades;
        // 260 bars: 364 days, a year for the trades-per-year figure.
        pnl.TotalBars = 260;
        pnl.BuyHoldReturn = buyHold;
        group.SetProfitAndLoss(&pnl, FALSE);
    }
    ~Side() { group.SetProfitAndLoss(nullptr, FALSE); }
    TProfitAndLoss pnl;
    TTransactionsGroup group;
};

TPassCriteria Criteria(std::initializer_list<int> on)
{
    TPassCriteria c;
    for (int k : on) c.Switches[k] = 1;
    c.MinTradesPerYear = 12;
    return c;
}

} // namespace

TEST(CompareSignals, Branches)
{
    struct Case {
        const char* what;
        double net1;
        int trades1;
        float bh1;
        double net2;
        int trades2;
        int posAllowed, strict;
        double threshold;
        int expected;
    } cases[] = {
        // Only the first passes (no criterion on, threshold 0; a record without trades never passes).
        {"first passes", -500, 20, 0.1f, 900, 0, 1, 1, 0.0, 1},
        {"second passes", 900, 0, 0.1f, -500, 20, 1, 1, 0.0, 0},
        // Long only in a falling market.
        {"falling, only first gains", 300, 20, -0.1f, -300, 20, 0, 1, 9.0, 1},
        {"falling, only second gains", -300, 20, -0.1f, 300, 20, 0, 1, 9.0, 0},
        {"falling, not strict, first not below", 300, 20, -0.1f, 300, 20, 0, 0, 9.0, 1},
        {"falling, not strict, first below", 200, 20, -0.1f, 300, 20, 0, 0, 9.0, 0},
        // Too few trades a year: the annual return alone.
        {"few trades, first higher", 900, 5, 0.1f, 300, 30, 1, 1, 9.0, 1},
        {"few trades, first lower", 300, 30, 0.1f, 900, 5, 1, 1, 9.0, 0},
        // One side gains.
        {"only first gains", 100, 20, 0.1f, -100, 20, 1, 1, 9.0, 1},
        {"only second gains", -100, 20, 0.1f, 100, 20, 1, 1, 9.0, 0},
        // Weighted scores on the annual return.
        {"both gain, first more", 2000, 20, 0.1f, 1000, 20, 1, 1, 9.0, 1},
        {"both gain, first less", 1000, 20, 0.1f, 2000, 20, 1, 1, 9.0, 0},
        {"both gain equally", 1000, 20, 0.1f, 1000, 20, 1, 1, 9.0, 0},
    };
    for (const Case& c : cases) {
        Side a(c.net1, c.trades1, c.bh1), b(c.net2, c.trades2, 0.1f);
        const TPassCriteria criteria = c.threshold == 0.0 ? Criteria({}) : Criteria({0});
        EXPECT_EQ(CompareSignals(&a.group, &b.group, criteria, c.posAllowed, c.strict, c.threshold), c.expected)
            << c.what;
    }
}

TEST(CompareSignals, ScoresGoToTheLists)
{
    Side a(2000, 20, 0.1f), b(1000, 20, 0.1f);
    ASSERT_EQ(CompareSignals(&a.group, &b.group, Criteria({0}), 1, 1, 9.0), 1);
    EXPECT_DOUBLE_EQ(a.group.BuildStamp, 1.0);
    EXPECT_NEAR(b.group.BuildStamp, b.pnl.CalcAnnualReturn() / a.pnl.CalcAnnualReturn(), 1e-6);
}

TEST(CompareSignals, MissingRecordsNeverWin)
{
    Side a(2000, 20, 0.1f);
    TTransactionsGroup empty;
    EXPECT_EQ(CompareSignals(&a.group, &empty, Criteria({0}), 1, 1, 9.0), 0);
    EXPECT_EQ(CompareSignals(nullptr, &a.group, Criteria({0}), 1, 1, 9.0), 0);
}
