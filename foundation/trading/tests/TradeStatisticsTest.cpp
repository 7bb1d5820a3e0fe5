/*
 * Checks the figures a transaction group computes for simulated trades against values worked out
 * by hand. Steps become transactions, the group pairs them into trades, and ComputeStatistics
 * writes totals, runs and drawdowns into the profit and loss record the group points to. That
 * record takes its starting capital from a parameter record and its drawdowns from an equity
 * curve, so a run puts these in place first. Later tests exercise the drawdown search, the trade
 * sort, the ratios and the ownership of the record separately.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/base/NumberFormat.h"
#include "foundation/trading/TProfitAndLoss.h"
#include "foundation/trading/TTradeSysParams.h"
#include "foundation/trading/TTransactionsGroup.h"

namespace {

constexpr __time64_t kDay = 86400;
constexpr __time64_t kT0 = 1700000000;

// One transaction of a simulated run: the bar is also the day.
struct Step {
    int action;
    float shares, price;
    int bar;
};

// Commission stays 0, so a trade's profit is shares times the price difference: 10 shares from 10
// to 12 give exactly 20.
TTransaction MakeStep(const Step& s)
{
    TTransaction t;
    t.Action = s.action;
    t.Shares = s.shares;
    t.Price = s.price;
    t.Commission = 0;
    t.BarIndex = s.bar;
    t.Date = CTime(kT0 + s.bar * kDay);
    return t;
}

// A run over a 14-bar equity curve with a parameter record of 1000 starting capital.
struct SimulatedRun {
    // The record points to params and the group to the record, so a run has to stay where it was
    // built.
    TTradeSysParams params;
    TTransactionsGroup group;
    TProfitAndLoss pnl;

    explicit SimulatedRun(const std::vector<Step>& steps, const std::vector<float>& equity = {})
    {
        params.StartingValue = 1000;
        params.CostPerTrade = 0;
        // Attaching copies the starting value and cost into the record, as MeasuresOfARecord
        // checks, so both must be set in params first.
        pnl.AttachParams(&params);
        pnl.TotalBars = 14;
        if (!equity.empty()) {
            // GoogleTest's fatal assertions cannot be used in a constructor, so a failure here is
            // reported without stopping the run.
            EXPECT_TRUE(pnl.AllocEquityCurve(static_cast<int>(equity.size()), 0, 0, 1));
            std::copy(equity.begin(), equity.end(), pnl.EquityCurve);
            pnl.EquityCount = static_cast<int>(equity.size());
        }
        group.SetProfitAndLoss(&pnl, FALSE);
        for (const Step& s : steps)
            EXPECT_GE(group.AddTransaction(MakeStep(s)), 0);
    }
};

// The last point is 1000 plus the net profit of kSteps, 20 + 0 + 20 - 10 + 10 = 40. The deepest
// fall, from 1030 at bar 4 to 1000 at bar 9, spans several trades.
const std::vector<float> kEquity = {1000, 990,  1020, 1020, 1030, 1010, 1010,
                                    1010, 1010, 1000, 1030, 1030, 1020, 1040};

// Long +20, long 0, short +20, short -10, then a long still open at 11 valued at 12: +10.
const std::vector<Step> kSteps = {
    {kActionBuyLong, 10, 10, 0},   {kActionSellLong, 10, 12, 2},    {kActionBuyLong, 10, 12, 3},
    {kActionSellLong, 10, 12, 5},  {kActionShortSell, 10, 13, 6},   {kActionCoverShort, 10, 11, 7},
    {kActionShortSell, 10, 11, 8}, {kActionCoverShort, 10, 12, 10}, {kActionBuyLong, 10, 11, 11},
};

// Filled by position, so reordering fields would shift the figures. A loss of 10 is -10 in
// largestLoss but +10 in grossLoss and avgLoss.
struct DetailsByHand {
    double avgBars;
    float largestDrawdown;
    double largestFraction;
    float avgDrawdown;
    double avgFraction;
    float largestLoss, largestWin, grossLoss, grossProfit;
    int trades, losers, winners, barsInWinners, barsInLosers;
    float avgLoss, avgWin;
};

void ExpectDetails(const TPnLDetails& d, const DetailsByHand& h, const char* which)
{
    SCOPED_TRACE(which);
    EXPECT_DOUBLE_EQ(d.AvgBarsPerTrade, h.avgBars);
    EXPECT_FLOAT_EQ(d.GetLargestTradeDrawdown(), h.largestDrawdown);
    // MaxDrawDown and AvgDrawDown are fractions of the equity at the trade's entry, whereas the
    // getters give amounts: f2 is 20 / 1020 although that fall began at 1030.
    EXPECT_NEAR(d.MaxDrawDown, h.largestFraction, 1e-12);
    EXPECT_FLOAT_EQ(d.GetAvgTradeDrawdown(), h.avgDrawdown);
    EXPECT_NEAR(d.AvgDrawDown, h.avgFraction, 1e-12);
    EXPECT_FLOAT_EQ(d.LargestLoss, h.largestLoss);
    EXPECT_FLOAT_EQ(d.LargestWin, h.largestWin);
    EXPECT_FLOAT_EQ(d.GrossLoss, h.grossLoss);
    EXPECT_FLOAT_EQ(d.GrossProfit, h.grossProfit);
    EXPECT_EQ(d.NumTrades, h.trades);
    EXPECT_EQ(d.NumLosers, h.losers);
    EXPECT_EQ(d.NumWinners, h.winners);
    EXPECT_EQ(d.BarsInWinners, h.barsInWinners);
    EXPECT_EQ(d.BarsInLosers, h.barsInLosers);
    EXPECT_FLOAT_EQ(d.AvgLoss, h.avgLoss);
    EXPECT_FLOAT_EQ(d.AvgWin, h.avgWin);
}

TEST(TradeStatistics, FixedGroupByHandWithAndWithoutAPendingSignal)
{
    // Trade drawdowns over [entry, exit]: 10 (0.01 of 1000), 20 (of 1020), 0, 10 (of 1010), and
    // none for the open trade.
    const double f1 = 10.0 / 1000, f2 = 20.0 / 1020, f4 = 10.0 / 1010;
    // Entry to exit takes 2, 2, 1, 2 and 2 bars, the open trade counting up to bar 13, hence 9 /
    // 5. The zero-profit trade is neither winner nor loser, so its 2 bars are missing from the 5
    // and 2. The open trade adds no drawdown but counts in the divisor: (10 + 20 + 0 + 10) / 5 =
    // 8.
    const DetailsByHand all = {9.0 / 5, 20, f2, 8,  (f1 + f2 + f4) / 5, -10, 20, 10, 50, 5, 1,
                               3,       5,  2,  10, 50.0f / 3};
    // The average win divides by the two winners, 30 / 2 = 15, but the average drawdown divides by
    // all three long trades, 30 / 3 = 10.
    const DetailsByHand longs = {2, 20, f2, 10, (f1 + f2) / 3, 0, 20, 0, 30, 3, 0, 2, 4, 0, 0, 15};
    const DetailsByHand shorts = {1.5, 10, f4, 5, f4 / 2, -10, 20, 10, 20, 2, 1, 1, 1, 2, 10, 20};
    for (bool pending : {false, true}) {
        SCOPED_TRACE(pending ? "with a pending signal" : "without a pending signal");
        std::vector<Step> steps = kSteps;
        // Shares and price of -1 mark a signal not yet carried out. Both passes use the same
        // expected tables, so it must not change any figure in them.
        if (pending) steps.push_back({kActionBuyLong, -1, -1, 13});
        SimulatedRun run(steps, kEquity);
        // Values the open trade, (12 - 11) x 10 = 10, and so has to be set before the statistics
        // are computed.
        run.group.LastPrice = 12;
        run.pnl.ExtraValue = 99; // the reset clears it
        ASSERT_TRUE(run.group.ComputeStatistics());
        const TProfitAndLoss& p = run.pnl;
        ExpectDetails(p.AllTrades, all, "all");
        ExpectDetails(p.LongTrades, longs, "long");
        ExpectDetails(p.ShortTrades, shorts, "short");
        EXPECT_EQ(p.NumLongTrades, 3);
        EXPECT_EQ(p.NumShortTrades, 2);
        // The zero-profit trade between the first two winners does not break their run.
        EXPECT_EQ(p.MaxConsecWinners, 2);
        EXPECT_EQ(p.MaxConsecLosers, 1);
        // The winning runs are 20 + 0 + 20 = 40 and the open trade's 10, which average 25.
        EXPECT_FLOAT_EQ(p.GetRunStat(kStatAvgWinningRun), 25);
        EXPECT_FLOAT_EQ(p.GetRunStat(kStatAvgLosingRun), -10);
        EXPECT_FLOAT_EQ(p.GetRunStat(kStatLargestWinningRun), 40);
        EXPECT_FLOAT_EQ(p.GetRunStat(kStatLargestLosingRun), -10);
        // The winning run ends at the short loser's exit: bars 0..10 fall 30 from 1030 to 1000.
        EXPECT_FLOAT_EQ(p.GetSystemDrawdownAmount(), 30);
        // The divisor is the equity at the start of the curve, not the peak of 1030.
        EXPECT_DOUBLE_EQ(p.MaxSystemDrawDown, 30.0 / 1000);
        EXPECT_EQ(p.TotalBarsHeld, 14);
        EXPECT_FLOAT_EQ(p.EndingEquity, 1040);
        EXPECT_EQ(p.GetLastTradePrice(), 0.0f);
        EXPECT_FLOAT_EQ(p.AnnualReturn, static_cast<float>(CalcAnnualizedReturn(1000.0f, 1040.0f, 14, 0)));
        EXPECT_EQ(p.BuyHoldReturn, 0.0f);
    }
}

// The profits form three runs: +5, then -3 - 2 = -5, then 4 + 1 = 5. Both winning runs total 5, so
// their largest and average agree.
TEST(TradeStatistics, RunsOfTheFiveTradeExample)
{
    // Profits +5, -3, -2, +4, +1 from long trades of one share each, one bar apart.
    SimulatedRun run({{kActionBuyLong, 1, 10, 0},
                      {kActionSellLong, 1, 15, 1},
                      {kActionBuyLong, 1, 10, 2},
                      {kActionSellLong, 1, 7, 3},
                      {kActionBuyLong, 1, 10, 4},
                      {kActionSellLong, 1, 8, 5},
                      {kActionBuyLong, 1, 10, 6},
                      {kActionSellLong, 1, 14, 7},
                      {kActionBuyLong, 1, 10, 8},
                      {kActionSellLong, 1, 11, 9}});
    run.pnl.TotalBarsHeld = 3;
    ASSERT_TRUE(run.group.ComputeStatistics(&run.pnl));
    const TProfitAndLoss& p = run.pnl;
    EXPECT_EQ(p.AllTrades.NumWinners, 3);
    EXPECT_EQ(p.AllTrades.NumLosers, 2);
    EXPECT_FLOAT_EQ(p.AllTrades.GrossProfit, 10);
    EXPECT_FLOAT_EQ(p.AllTrades.GrossLoss, 5);
    EXPECT_FLOAT_EQ(p.AllTrades.GetProfitFactor(), 2);
    EXPECT_FLOAT_EQ(p.AllTrades.GetPercentProfitable(), 0.6f);
    EXPECT_EQ(p.MaxConsecWinners, 2);
    EXPECT_EQ(p.MaxConsecLosers, 2);
    EXPECT_FLOAT_EQ(p.GetRunStat(kStatLargestWinningRun), 5);
    EXPECT_FLOAT_EQ(p.GetRunStat(kStatLargestLosingRun), -5);
    EXPECT_FLOAT_EQ(p.GetRunStat(kStatAvgWinningRun), 5);
    EXPECT_FLOAT_EQ(p.GetRunStat(kStatAvgLosingRun), -5);
    // Without an equity curve every drawdown is 0; the bars held given before stay.
    EXPECT_EQ(p.AllTrades.GetLargestTradeDrawdown(), 0.0f);
    EXPECT_EQ(p.MaxSystemDrawDown, 0.0);
    EXPECT_EQ(p.TotalBarsHeld, 3);
    // With no curve to read, the expected equity follows from the trades: 1000 + 10 - 5.
    EXPECT_FLOAT_EQ(p.EndingEquity, 1005);
}

TEST(TradeStatistics, ASideWithoutTradesKeepsItsAveragesAtZero)
{
    // Two long trades only: the short side counts none.
    SimulatedRun run({{kActionBuyLong, 10, 10, 0},
                      {kActionSellLong, 10, 12, 2},
                      {kActionBuyLong, 10, 12, 3},
                      {kActionSellLong, 10, 11, 5}},
                     kEquity);
    ASSERT_TRUE(run.group.ComputeStatistics());
    const TPnLDetails& shorts = run.pnl.ShortTrades;
    EXPECT_EQ(shorts.NumTrades, 0);
    // Comparing exactly with 0 also catches a division by the zero trade count, since NaN equals
    // nothing.
    EXPECT_EQ(shorts.GetAvgTradeDrawdown(), 0.0f);
    EXPECT_EQ(shorts.AvgDrawDown, 0.0);
    EXPECT_EQ(shorts.AvgBarsPerTrade, 0.0);
    EXPECT_EQ(run.pnl.LongTrades.NumTrades, 2);
    EXPECT_DOUBLE_EQ(run.pnl.LongTrades.AvgBarsPerTrade, 2.0);
}

TEST(TradeStatistics, RefusedGroupsAndRecords)
{
    {
        // No parameters: nothing is touched.
        SimulatedRun run(kSteps, kEquity);
        run.pnl.Params = nullptr;
        run.pnl.NumLongTrades = 7;
        EXPECT_FALSE(run.group.ComputeStatistics());
        EXPECT_EQ(run.pnl.NumLongTrades, 7);
    }
    {
        // No trades, or only the pending signal: the record is reset and nothing counted.
        for (const std::vector<Step>& steps :
             {std::vector<Step>{}, std::vector<Step>{{kActionBuyLong, -1, -1, 3}}}) {
            SimulatedRun run(steps, kEquity);
            // Markers for the reset: the 7 must be cleared and the 4 must survive. A FALSE result
            // therefore does not mean an untouched record.
            run.pnl.NumLongTrades = 7;
            run.pnl.TotalBarsHeld = 4;
            EXPECT_FALSE(run.group.ComputeStatistics());
            EXPECT_EQ(run.pnl.NumLongTrades, 0);
            EXPECT_EQ(run.pnl.TotalBarsHeld, 4);
            EXPECT_EQ(run.pnl.AllTrades.NumTrades, 0);
        }
    }
    {
        // A group without a record.
        TTransactionsGroup group;
        group.AddTransaction(MakeStep({kActionBuyLong, 1, 10, 0}));
        EXPECT_FALSE(group.ComputeStatistics());
    }
}

TEST(TradeStatistics, DrawdownOfEquitySeries)
{
    // The drawdown is the largest drop from a peak, the run-up is the highest point less the
    // first, and the fall is the deepest drop after the highest point. In the first series 120 to
    // 90 gives a drawdown of 30, then the new peak of 130 gives a run-up of 30 and a fall of 0.
    struct Case {
        std::vector<float> equity;
        float drawdown, runUp, fall;
    } const cases[] = {
        {{100, 110, 105, 120, 90, 95, 130}, 30, 30, 0},
        {{100, 90, 80, 85, 70, 75}, 30, 0, 30},
        // Equity back at the peak is no new peak: the fall keeps its lowest point.
        {{100, 90, 100, 95}, 10, 0, 10},
    };
    for (const Case& c : cases) {
        TProfitAndLoss p;
        ASSERT_TRUE(p.AllocEquityCurve(static_cast<int>(c.equity.size()), 0, 0, 1));
        std::copy(c.equity.begin(), c.equity.end(), p.EquityCurve);
        p.EquityCount = static_cast<int>(c.equity.size());
        TDrawdownInfo info;
        info.Start = 0;
        info.End = 50; // clipped to the last bar
        ASSERT_TRUE(p.CalcDrawdown(info));
        EXPECT_EQ(info.End, p.EquityCount - 1);
        EXPECT_FLOAT_EQ(info.MaxDrawdown, c.drawdown);
        // The divisor is the first equity value, 100 in these series: the first gives 0.3, where
        // its peak of 120 would give 0.25.
        EXPECT_DOUBLE_EQ(info.MaxDrawdownFraction, c.drawdown / 100.0);
        EXPECT_FLOAT_EQ(info.RunUp, c.runUp);
        EXPECT_DOUBLE_EQ(info.RunUpFraction, c.runUp / 100.0);
        EXPECT_FLOAT_EQ(info.Fall, c.fall);
        EXPECT_DOUBLE_EQ(info.FallFraction, c.fall / 100.0);

        // Stretches that do not exist give all figures 0.
        for (auto [start, end] : {std::pair{3, 2}, std::pair{2, 2}, std::pair{-1, 3}, std::pair{9, 60}}) {
            // The pairs are a reversed stretch, a single bar, a negative start, and a start past
            // the end that clipping End cannot mend.
            TDrawdownInfo none;
            none.Start = start;
            none.End = end;
            // Preset to 5 so that the zeros below must come from the refused call.
            none.MaxDrawdown = none.RunUp = 5;
            EXPECT_FALSE(p.CalcDrawdown(none)) << start << " " << end;
            EXPECT_EQ(none.MaxDrawdown, 0.0f);
            EXPECT_EQ(none.RunUp, 0.0f);
        }
    }
    TProfitAndLoss noCurve;
    TDrawdownInfo info;
    info.End = 3;
    EXPECT_FALSE(noCurve.CalcDrawdown(info));
}

TEST(TradeStatistics, SortPutsOpenTradesLastInTheirOrder)
{
    TTransactionsGroup group;
    ASSERT_TRUE(group.ReserveTrades(4, 4));
    const int entryBars[] = {1, 2, 3, 4};
    const bool open[] = {true, false, true, false};
    for (int i = 0; i < 4; ++i) {
        group.Trades[i].EntryDate = CTime(kT0 + i * kDay);
        group.Trades[i].EntryBar = entryBars[i];
        // A default CTime marks a trade as still open. The closed trades share one exit date, so
        // that date alone cannot decide their order, and they are expected in entry order.
        group.Trades[i].ExitDate = open[i] ? CTime() : CTime(kT0 + 10 * kDay);
    }
    group.SortTrades();
    const int sorted[] = {2, 4, 1, 3};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(group.Trades[i].EntryBar, sorted[i]) << i;
    EXPECT_EQ(group.LastTrade.EntryBar, 3);
}

TEST(TradeStatistics, MeasuresOfARecord)
{
    TPnLDetails d;
    d.GrossProfit = 30;
    EXPECT_FLOAT_EQ(d.GetProfitFactor(), 30); // no losses count as 1
    EXPECT_EQ(d.GetPercentProfitable(), 0.0f);

    TTradeSysParams params;
    params.StartingValue = 5000;
    params.CostPerTrade = 7;
    TProfitAndLoss p;
    p.AttachParams(&params);
    EXPECT_EQ(p.Params, &params);
    EXPECT_EQ(p.StartingCapital, 5000.0f);
    EXPECT_EQ(p.TradeCommission, 7.0f);

    EXPECT_EQ(p.GetExposure(), 0.0);
    EXPECT_EQ(p.GetRiskAdjustedReturn(), 0.0);
    p.TotalBars = 365;
    p.TotalBarsHeld = 73;
    p.EndingEquity = 5500;
    EXPECT_DOUBLE_EQ(p.GetExposure(), 0.2);
    // 365 bars stand for 511 days, 365 x 7 / 5, so the test spans 1.4 years.
    EXPECT_DOUBLE_EQ(p.GetTestYears(), 511.0 / 365);
    // Called before AnnualReturn is read: the test does not set that field itself and expects it
    // to be filled by now.
    const double riskAdjusted = p.GetRiskAdjustedReturn();
    EXPECT_NE(p.AnnualReturn, 0.0f);
    EXPECT_NEAR(riskAdjusted, p.AnnualReturn / 0.2, 1e-6);
}

TEST(TradeStatistics, AttachingARecordRespectsOwnership)
{
    TTransactionsGroup group;
    TProfitAndLoss borrowed;
    EXPECT_FALSE(group.AttachProfitAndLoss(nullptr, 1));
    ASSERT_TRUE(group.EnsureProfitAndLoss());
    // With 0 a record the group owns is not replaced; passing 1 below replaces it and leaves the
    // group borrowing. Once it merely borrows, 0 is enough to swap records.
    EXPECT_FALSE(group.AttachProfitAndLoss(&borrowed, 0));
    EXPECT_EQ(group.OwnsProfitAndLoss, 1);
    EXPECT_TRUE(group.AttachProfitAndLoss(&borrowed, 1));
    EXPECT_EQ(group.ProfitAndLoss, &borrowed);
    EXPECT_EQ(group.OwnsProfitAndLoss, 0);
    TProfitAndLoss other;
    EXPECT_TRUE(group.AttachProfitAndLoss(&other, 0));
    EXPECT_EQ(group.ProfitAndLoss, &other);
}

} // namespace
