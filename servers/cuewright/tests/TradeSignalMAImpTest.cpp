/*
 * Checks a moving-average trading rule from its single decision up to the record it stores.
 * Scripted random draws make construction, mutation and crossover repeatable, so the tests can
 * name the exact gene values expected. The profit tests bind such a rule to 300 synthetic bars
 * through Initialize, fill a request and call ComputeProfit, then look at the result code, the
 * per-bar arrays and the profit records. The archive tests compare stored bytes with known ones
 * and load records written field by field for older versions. Binding comes before computing, and
 * the synthetic data has to outlive the signal bound to it.
 */
#include "servers/cuewright/TradeSignalMAImp.h"
#include "platform/core/tests/HangGuard.h"

#include <gtest/gtest.h>

#include <deque>
#include <future>
#include <memory>
#include <thread>

#include "foundation/analysis/MovingAverages.h"
#include "foundation/files/tests/ArchiveBytes.h"
#include "servers/cuewright/tests/SignalTestSupport.h"

namespace {

// Draws from queues; an empty queue answers its default.
class ScriptedDraws : public IMARuleDraws {
public:
    // Each kind of draw has its own queue, so a test can script the steps without having to count
    // the coins or chances taken in between.
    std::deque<LONGLONG> indices, steps;
    std::deque<double> values, chances;
    std::deque<BOOL> coins;
    std::deque<int> kinds;
    // A chance of 0 lies below a positive rate, so with no script the rate draws pass. A test that
    // wants a gene left alone has to queue a high chance for it.
    double chanceDefault = 0.0;
    // Counts the coins asked for, including those answered by the default, so a test can prove how
    // many genes were drawn or that none were.
    int coinsTaken = 0;

    LONGLONG Index() override { return Take(indices, LONGLONG{0}); }
    double Value() override { return Take(values, 0.5); }
    double Chance() override { return Take(chances, chanceDefault); }
    BOOL Coin() override
    {
        ++coinsTaken;
        return Take(coins, FALSE);
    }
    int Kind(const TNNMutationParams&) override { return Take(kinds, static_cast<int>(kMutationFresh)); }
    LONGLONG Step(const TNNMutationParams&) override { return Take(steps, LONGLONG{0}); }

private:
    // T is deduced from both arguments, so the fallback must have exactly the queue's element
    // type. That is why the callers write LONGLONG{0} and cast the mutation kind to int.
    template <class T> static T Take(std::deque<T>& q, T fallback)
    {
        if (q.empty()) return fallback;
        // The value is copied before pop_front, which destroys the element that the front
        // reference names.
        const T v = q.front();
        q.pop_front();
        return v;
    }
};

// At a rate of 1 the default chance of 0 passes for each gene, so the outcome depends only on the
// queued kinds, steps and coins. The two constructor arguments bound the thresholds; the periods
// keep limits of their own.
TNNMutationParams AlwaysMutate()
{
    TNNMutationParams m(-0.9, 0.9);
    m.m_Rate = 1.0;
    m.m_Step = 0.01;
    return m;
}

} // namespace

// ---- the decision table ----------------------------------------------------------------------

TEST(MARuleSignal, DecisionTablePerAllowedSide)
{
    // Thresholds: buy long 0.02, sell long 0.03, short sell 0.04, cover short 0.01.
    const struct {
        const char* name;
        // 0 allows longs only, 1 shorts only, 2 both.
        int side;
        std::vector<float> values;
        // 1 buys, -1 sells the long, -2 sells short, 2 covers and 3 means no action. Buying needs
        // v >= 0.02, selling v <= -0.03, shorting v <= -0.04 and covering v >= -0.01; equality
        // counts in all four.
        std::vector<int> signals;
    } cases[] = {
        {"long only: equality buys, a sale repeats until the next buy",
         0,
         {0.02f, 0.0f, -0.03f, 0.0f, 0.01f, 0.02f, 0.0f},
         {1, 3, -1, -1, -1, 1, 3}},
        {"short only: nothing before a crossing, covers repeat",
         1,
         {0.0f, -0.04f, -0.02f, -0.01f, 0.5f, -0.02f},
         {2, -2, 3, 2, 2, 2}},
        {"short only: the first bars give 3 until a threshold is crossed", 1, {-0.02f, -0.03f}, {3, 3}},
        {"both: a long is held until its sale, then the last signal carries",
         2,
         {0.0f, 0.02f, 0.0f, -0.03f, 0.0f, -0.04f, -0.02f, -0.01f, 0.0f},
         {3, 1, 3, -1, -1, -2, 3, 2, 2}},
        {"a price of 0 gives v 0", 0, {0.0f}, {3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs a fresh state because v alone does not decide the signal: in the first
        // row 0.0 gives 3 after a purchase but -1 after a sale. A state carried over from the row
        // before would change the opening signals.
        TMARuleState state;
        std::vector<int> got;
        for (float v : c.values)
            got.push_back(MARuleSignal(state, v, c.side, 0.02f, 0.03f, 0.04f, 0.01f));
        EXPECT_EQ(got, c.signals);
    }
}

// ---- the genes ---------------------------------------------------------------------------------

TEST(MATradeSignal, RandomRuleDecodesItsIndex)
{
    // The index is a mixed-radix number: fast method (5), slow method (5), fast period (29, from
    // 1), slow period (35, from 35), which makes 25375 rules. Index 86 gives 86 % 5 = 1, then 17 %
    // 5 = 2, then 3 % 29 + 1 = 4, and 35 + 3 / 29 = 35. Index 25375 wraps round to rule 0.
    const struct {
        LONGLONG index;
        int fastMethod, slowMethod, fast, slow;
    } cases[] = {
        {0, 0, 0, 1, 35},
        {25375, 0, 0, 1, 35},
        {25374, 4, 4, 29, 69},
        {5 * 5 * 3 + 5 * 2 + 1, 1, 2, 4, 35},
    };
    for (const auto& c : cases) {
        ScriptedDraws d;
        d.indices = {c.index};
        // The first four values become thresholds as -0.25 + 0.5 * value, in the order buy, sell,
        // short sell, cover: 0.25 gives -0.125. The fifth sets the loss threshold, whose lowest
        // value is 0.01.
        d.values = {0.0, 0.5, 0.99, 0.25, 0.0};
        CTradeSignalMAImp s(d);
        EXPECT_EQ(s.m_FastMethod, c.fastMethod) << c.index;
        EXPECT_EQ(s.m_SlowMethod, c.slowMethod) << c.index;
        EXPECT_EQ(s.m_FastPeriod, c.fast) << c.index;
        EXPECT_EQ(s.m_SlowPeriod, c.slow) << c.index;
        EXPECT_FLOAT_EQ(s.m_BuyLongThreshold, -0.25f);
        EXPECT_FLOAT_EQ(s.m_SellLongThreshold, 0.0f);
        EXPECT_FLOAT_EQ(s.m_ShortSellThreshold, static_cast<float>(-0.25 + 0.5 * 0.99));
        EXPECT_FLOAT_EQ(s.m_CoverShortThreshold, -0.125f);
        EXPECT_FLOAT_EQ(s.m_LossThreshold, 0.01f);
    }
}

// Mutation keeps the fast period in 1 to 30 and the slow one in 35 to 70, each one wider at the
// top than what a random rule draws.
TEST(MATradeSignal, PeriodMutationsStayInTheirRanges)
{
    const struct {
        const char* name;
        int fast, slow;
        int fastKind, slowKind;
        // A drawn step of n moves the period by n + 1, so a step mutation has a size of at least
        // 1. The coin gives the direction: TRUE subtracts, FALSE adds. In the first row a draw of
        // 4 with TRUE makes 36 - 5 = 31, which is raised to 35.
        std::deque<LONGLONG> steps;
        std::deque<BOOL> coins;
        int expectFast, expectSlow;
    } cases[] = {
        {"30 + 3 stays 30, 36 - 5 stops at 35",
         30,
         36,
         kMutationStep,
         kMutationStep,
         {2, 4},
         {FALSE, TRUE},
         30,
         35},
        {"mirrors: 1 becomes 30, 35 becomes 70", 1, 35, kMutationMirror, kMutationMirror, {}, {}, 30, 70},
        {"a step below 1 stops at 1", 3, 60, kMutationStep, kMutationStep, {4, 0}, {TRUE, FALSE}, 1, 61},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDraws init;
        // Construction consumes draws as well, so it gets a separate object; otherwise it would
        // eat into the script meant for Mutate.
        CTradeSignalMAImp s(init);
        s.m_FastPeriod = c.fast;
        s.m_SlowPeriod = c.slow;
        ScriptedDraws d;
        // The first two kinds go to the periods. The rest are mirrors, which need neither step nor
        // coin, so the queued steps and coins are left to the periods.
        d.kinds = {c.fastKind,      c.slowKind,      kMutationMirror, kMutationMirror,
                   kMutationMirror, kMutationMirror, kMutationMirror};
        d.steps = c.steps;
        d.coins = c.coins;
        const TNNMutationParams m = AlwaysMutate();
        EXPECT_EQ(s.Mutate(m, d), 1);
        EXPECT_EQ(s.m_FastPeriod, c.expectFast);
        EXPECT_EQ(s.m_SlowPeriod, c.expectSlow);
    }
}

// With only longs allowed the short-sell gene still mutates, but Mutate returns 0 and the old
// results stay, since that gene cannot have affected them. With shorts allowed it returns 1 and
// the results are cleared.
TEST(MATradeSignal, ShortThresholdsCountAsAChangeOnlyWhenShortsAreAllowed)
{
    for (int side : {0, 1}) {
        SCOPED_TRACE(side);
        TTradeSysParams params;
        params.PosAllowed = side;
        ScriptedDraws init;
        CTradeSignalMAImp s(init);
        s.m_Params = &params;
        s.m_ShortSellThreshold = 0.1f;
        // Nonzero marks for the profit and the first record, so that a reset to 0 can be told from
        // results left in place.
        s.m_Profit = 5;
        s.m_PnL[0].EndingEquity = 1234;
        ScriptedDraws d;
        // Only the short-sell threshold passes its rate draw; it is mirrored.
        d.chances = {1, 1, 1, 1, 1, 1, 0, 1, 1};
        d.kinds = {kMutationMirror};
        // Mirroring reflects a threshold within these limits. They are symmetric about 0, so 0.1
        // becomes -0.1.
        TNNMutationParams m(-0.9, 0.9);
        m.m_Rate = 0.5;
        EXPECT_EQ(s.Mutate(m, d), side == 0 ? 0 : 1);
        EXPECT_FLOAT_EQ(s.m_ShortSellThreshold, -0.1f);
        EXPECT_EQ(s.m_Profit, side == 0 ? 5.0f : 0.0f);
        EXPECT_EQ(s.m_PnL[0].EndingEquity, side == 0 ? 1234.0f : 0.0f);
    }
}

// TRUE takes the gene from the first parent, FALSE from the second. The order is fast and slow
// period, fast and slow method, then the buy, sell, short-sell, cover and loss thresholds.
// Changing that order changes which gene a given coin decides.
TEST(MATradeSignal, CrossoverTakesOneCoinPerGeneInOrder)
{
    ScriptedDraws init;
    CTradeSignalMAImp a(init), b(init), child(init);
    // The parents differ in each of the nine genes, so a coin applied to the wrong gene shows up
    // in the child.
    a.m_FastPeriod = 3, a.m_SlowPeriod = 40, a.m_FastMethod = 1, a.m_SlowMethod = 2;
    b.m_FastPeriod = 7, b.m_SlowPeriod = 60, b.m_FastMethod = 3, b.m_SlowMethod = 4;
    a.m_BuyLongThreshold = 0.1f, a.m_SellLongThreshold = 0.11f, a.m_ShortSellThreshold = 0.12f;
    a.m_CoverShortThreshold = 0.13f, a.m_LossThreshold = 0.14f;
    b.m_BuyLongThreshold = 0.2f, b.m_SellLongThreshold = 0.21f, b.m_ShortSellThreshold = 0.22f;
    b.m_CoverShortThreshold = 0.23f, b.m_LossThreshold = 0.04f;

    ScriptedDraws d;
    d.coins = {TRUE, FALSE, FALSE, TRUE, TRUE, FALSE, TRUE, FALSE, TRUE};
    child.Crossover(&a, &b, 1.0, d);
    EXPECT_EQ(d.coinsTaken, 9);
    EXPECT_EQ(child.m_FastPeriod, 3);
    EXPECT_EQ(child.m_SlowPeriod, 60);
    EXPECT_EQ(child.m_FastMethod, 3);
    EXPECT_EQ(child.m_SlowMethod, 2);
    EXPECT_FLOAT_EQ(child.m_BuyLongThreshold, 0.1f);
    EXPECT_FLOAT_EQ(child.m_SellLongThreshold, 0.21f);
    EXPECT_FLOAT_EQ(child.m_ShortSellThreshold, 0.12f);
    EXPECT_FLOAT_EQ(child.m_CoverShortThreshold, 0.23f);
    EXPECT_FLOAT_EQ(child.m_LossThreshold, 0.14f);

    // Below a rate of 1 a chance draw at or above the rate leaves the child as it is.
    ScriptedDraws refused;
    refused.chances = {0.7};
    // Both parents are b, whose fast period is 7, so a crossover that went ahead would show
    // whatever the coins were. The 0.7 drawn is not below the rate of 0.5, and the child keeps 3
    // without a coin being taken.
    child.Crossover(&b, &b, 0.5, refused);
    EXPECT_EQ(refused.coinsTaken, 0);
    EXPECT_EQ(child.m_FastPeriod, 3);
    // A missing parent leaves the child unchanged even at a rate of 1.
    child.Crossover(nullptr, &b, 1.0, refused);
    EXPECT_EQ(child.m_FastPeriod, 3);
}

// Relax lowers an entry threshold by 0.005, stopping at 0, when the rule trades less often than
// the target and its side earned less than buying and holding. Here holding earns about 5000 on
// 10000, so a long profit of 100 leads to a lower buy threshold and one of 9000 does not. The two
// exit thresholds keep their values.
TEST(MATradeSignal, RelaxationLowersTheSideThatBuyingAndHoldingBeat)
{
    const struct {
        const char* name;
        int side;
        float longNet, shortNet;
        float buy, sell, shortSell, cover;
        float targetPerYear;
        float expectBuy, expectShort;
    } cases[] = {
        {"longs behind buy and hold", 0, 100, 0, 0.1f, 0.1f, 0.1f, 0.1f, 10, 0.095f, 0.1f},
        {"longs ahead of buy and hold", 0, 9000, 0, 0.1f, 0.1f, 0.1f, 0.1f, 10, 0.1f, 0.1f},
        {"shorts behind", 1, 0, 100, 0.1f, 0.1f, 0.1f, 0.1f, 10, 0.1f, 0.095f},
        {"both sides, lowered only beside a smaller opposite threshold", 2, 100, 100, 0.1f, 0.05f, 0.04f,
         0.05f, 10, 0.095f, 0.04f},
        {"never below 0", 0, 100, 0, 0.003f, 0.1f, 0.1f, 0.1f, 10, 0.0f, 0.1f},
        {"trading often enough", 0, 100, 0, 0.1f, 0.1f, 0.1f, 0.1f, 2, 0.1f, 0.1f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDraws init;
        CTradeSignalMAImp s(init);
        s.m_BuyLongThreshold = c.buy;
        s.m_SellLongThreshold = c.sell;
        s.m_ShortSellThreshold = c.shortSell;
        s.m_CoverShortThreshold = c.cover;
        // A year of bars, two trades; buying and holding gains about 50 %.
        const float prices[2] = {100, 150};
        TProfitAndLoss r;
        r.SetPriceData(nullptr, prices, nullptr, nullptr, nullptr, nullptr, 2);
        // 261 bars count as one year, so two trades are about two a year: fewer than a target of
        // 10, but enough for a target of 2.
        r.TotalBars = 261;
        r.StartingCapital = 10000;
        r.AllTrades.NumTrades = 2;
        r.LongTrades.GrossProfit = c.longNet;
        r.ShortTrades.GrossProfit = c.shortNet;
        TComputeProfitParams request;
        request.PositionSide = c.side;
        request.TargetTradesPerYear = c.targetPerYear;
        s.Relax(r, request);
        EXPECT_FLOAT_EQ(s.m_BuyLongThreshold, c.expectBuy);
        EXPECT_FLOAT_EQ(s.m_ShortSellThreshold, c.expectShort);
        EXPECT_FLOAT_EQ(s.m_SellLongThreshold, c.sell);
        EXPECT_FLOAT_EQ(s.m_CoverShortThreshold, c.cover);
    }
}

// ---- the profit computation --------------------------------------------------------------------

namespace {

// Supplies a rule whose periods, methods and long thresholds are fixed, so the amount of history
// it needs is known: with a slow period of 50, a range starting at bar 40 is refused and one at
// bar 100 is accepted.
class MAComputation : public signaltest::SignalModules {
protected:
    // A rule with simple averages of 10 and 50 bars.
    static void FixRule(CTradeSignalMAImp& s)
    {
        s.m_FastPeriod = 10;
        s.m_SlowPeriod = 50;
        s.m_FastMethod = 0;
        s.m_SlowMethod = 0;
        s.m_BuyLongThreshold = 0.01f;
        s.m_SellLongThreshold = 0.01f;
    }
    // That rule bound to the data.
    static std::unique_ptr<CTradeSignalMAImp> BoundSignal(signaltest::SyntheticData& data)
    {
        // These draws end with this function while the signal lives on, so the signal must not
        // hold on to them after construction. Mutate and Crossover are handed their own draws for
        // the same reason.
        ScriptedDraws init;
        auto s = std::make_unique<CTradeSignalMAImp>(init);
        FixRule(*s);
        s->Initialize(&data.m_Data);
        return s;
    }
};

} // namespace

// A result of 0 is the sign of failure; the code alone is not. A window beyond the data and a lack
// of history both leave -1, the same code a successful computation leaves.
TEST_F(MAComputation, ResultCodes)
{
    signaltest::SyntheticData data(300);
    const struct {
        const char* name;
        std::function<void(TComputeProfitParams&, CTradeSignalMAImp&)> setup;
        int result;
        int code;
    } cases[] = {
        {"computed: the code stays -1", [](TComputeProfitParams&, CTradeSignalMAImp&) {}, 1, -1},
        {"no data record", [](TComputeProfitParams&, CTradeSignalMAImp& s) { s.m_Data = nullptr; }, 0, 3},
        {"override count below the minimum",
         [](TComputeProfitParams& r, CTradeSignalMAImp&) { r.OverrideBarCount = 211; }, 0, 4},
        {"no dates", [](TComputeProfitParams& r, CTradeSignalMAImp&) { r.Dates = nullptr; }, 0, 5},
        {"a window beyond the data",
         [](TComputeProfitParams& r, CTradeSignalMAImp&) { r.ReferenceBarCount = 100; }, 0, -1},
        {"too little history for the slow average",
         [](TComputeProfitParams& r, CTradeSignalMAImp&) { r.RangeStart = 40; }, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDraws init;
        CTradeSignalMAImp s(init);
        FixRule(s);
        ASSERT_EQ(s.Initialize(&data.m_Data), 1);
        TComputeProfitParams request;
        data.Fill(request, 200, 99);
        // Runs after Initialize and Fill, so neither can overwrite the one field that a row
        // spoils.
        c.setup(request, s);
        EXPECT_EQ(s.ComputeProfit(&request), c.result);
        EXPECT_EQ(request.ResultCode, c.code);
    }
    ScriptedDraws init;
    CTradeSignalMAImp s(init);
    EXPECT_EQ(s.ComputeProfit(nullptr), 0);
}

// A refused symbol gives no code of its own: the result is 0, the code stays -1 and record 0 still
// has no bars.
TEST_F(MAComputation, SymbolMustMatchExactly)
{
    signaltest::SyntheticData data(300);
    data.m_Params.Symbol = "test";
    const auto signal = BoundSignal(data);
    CTradeSignalMAImp& s = *signal;
    TComputeProfitParams request;
    data.Fill(request, 200, 99);
    EXPECT_EQ(s.ComputeProfit(&request), 0);
    EXPECT_EQ(request.ResultCode, -1);
    EXPECT_EQ(s.m_PnL[0].TotalBars, 0);
}

TEST_F(MAComputation, AnUnknownTypeFillsRecordZero)
{
    signaltest::SyntheticData data(300);
    const auto signal = BoundSignal(data);
    CTradeSignalMAImp& s = *signal;
    // Type 7 has no record, so both the results and the remembered request go to index 0, while
    // records 1 to 3 stay empty.
    TComputeProfitParams request(7);
    data.Fill(request, 200, 99);
    ASSERT_EQ(s.ComputeProfit(&request), 1);
    EXPECT_EQ(s.m_PnL[0].TotalBars, 99);
    for (int type : {1, 2, 3})
        EXPECT_EQ(s.m_PnL[type].TotalBars, 0) << type;
    EXPECT_EQ(request.FirstBar, 200);
    EXPECT_EQ(request.LastBar, 299);
    // BarCount is last minus first, not the number of bars touched: bars 200 to 299 are 100 bars
    // with a count of 99.
    EXPECT_EQ(request.BarCount, 99);
    EXPECT_FLOAT_EQ(request.Profit, s.m_Profit);
    EXPECT_FLOAT_EQ(s.m_Profit, s.m_EndingEquity - data.m_Params.StartingValue);
    EXPECT_EQ(s.m_LastRequests[0].RangeStart, 200);
}

TEST_F(MAComputation, ARecordKeepsTheReturnsOfItsTestedRangeWhenTheDataIsBoundAgain)
{
    signaltest::SyntheticData data(300);
    const auto signal = BoundSignal(data);
    CTradeSignalMAImp& s = *signal;
    TComputeProfitParams request;
    data.Fill(request, 200, 99);
    ASSERT_EQ(s.ComputeProfit(&request), 1);
    // A reference into the signal, so it sees the prices change when the signal is bound again.
    // The copy below is what keeps the figures of the tested range.
    TProfitAndLoss& r = s.m_PnL[0];
    // A copy taken at once has the returns of the tested range.
    const TProfitAndLoss tested = r;
    ASSERT_NE(tested.BuyHoldReturn, 0.0f);
    // The data bound again, as a data load does: the record's prices become the whole series.
    s.NULLDataPointers();
    ASSERT_EQ(s.Initialize(&data.m_Data), 1);
    ASSERT_EQ(r.PriceCount, 300);
    TProfitAndLoss whole = r;
    // Cleared so that the figure copied from the tested range cannot stand in for the one worked
    // out from all 300 prices.
    whole.BuyHoldReturn = 0;
    ASSERT_NE(whole.CalcBuyHoldAnnualReturn(), tested.BuyHoldReturn) << "the series must tell apart";

    // Storing must keep the returns of the range that was tested. Working them out again here
    // would use the whole series, because that is what the record's prices are by now.
    const auto bytes = StoredBytes([&](CArchive& ar) { r.Serialize(ar, 1, 1); });
    TProfitAndLoss loaded;
    LoadingArchive ar(bytes);
    loaded.Serialize(*ar, 1, 1);
    EXPECT_EQ(loaded.BuyHoldReturn, tested.BuyHoldReturn);
    EXPECT_EQ(loaded.AnnualReturn, tested.AnnualReturn);
}

// A record computed again on another range has the buy-and-hold figure of that range, as a
// record computed on it alone has: not the one of a range computed before.
TEST_F(MAComputation, ARecordComputedAgainHasTheBuyAndHoldOfItsNewRange)
{
    signaltest::SyntheticData data(300);
    for (int type = 0; type < 3; ++type) {
        const auto before = BoundSignal(data);
        const auto alone = BoundSignal(data);
        TComputeProfitParams first(type), second(type);
        // The ranges start at bars 100 and 200, so a buy-and-hold figure left from the first
        // computation differs from the right one for the second.
        data.Fill(first, 100, 99);
        data.Fill(second, 200, 99);
        ASSERT_EQ(before->ComputeProfit(&first), 1) << type;
        const float earlier = before->m_PnL[type].BuyHoldReturn;
        ASSERT_EQ(before->ComputeProfit(&second), 1) << type;
        ASSERT_EQ(alone->ComputeProfit(&second), 1) << type;
        // Guards the test itself: if both ranges gave the same figure, a stale value would pass
        // the comparisons below.
        EXPECT_NE(alone->m_PnL[type].BuyHoldReturn, earlier) << "the ranges must tell apart";
        EXPECT_EQ(before->m_PnL[type].BuyHoldReturn, alone->m_PnL[type].BuyHoldReturn) << type;
        EXPECT_EQ(before->m_PnL[type].AnnualReturn, alone->m_PnL[type].AnnualReturn) << type;
    }
}

// A signal whose results were reset (a child, a new rule) stores the same records whether or not
// a data load bound the signals to the series again before the file was saved.
TEST_F(MAComputation, AResetRecordStoresTheSameWithOrWithoutALaterDataLoad)
{
    signaltest::SyntheticData data(300);
    const auto alone = BoundSignal(data);
    const auto reloaded = BoundSignal(data);
    for (CTradeSignalMAImp* s : {alone.get(), reloaded.get()}) {
        TComputeProfitParams request;
        data.Fill(request, 200, 99);
        ASSERT_EQ(s->ComputeProfit(&request), 1);
        // The reset must also drop what ties the record to its computed range. Otherwise the
        // signal that is bound again would store figures of another series than the one left
        // alone.
        s->ResetResults();
    }
    // The load: the pointers dropped, then the signal bound to the loaded series.
    reloaded->NULLDataPointers();
    ASSERT_EQ(reloaded->Initialize(&data.m_Data), 1);
    for (int type = 0; type < 3; ++type) {
        const auto store = [type](CTradeSignalMAImp& s) {
            return StoredBytes([&](CArchive& ar) { s.m_PnL[type].Serialize(ar, 1, 1); });
        };
        EXPECT_EQ(store(*alone), store(*reloaded)) << "record " << type;
    }
    // The computed range and the whole series give other buy-and-hold figures.
    TProfitAndLoss range, whole;
    range.SetPriceData(data.m_Dates.data() + 200, data.m_Close.data() + 200, nullptr, nullptr, nullptr,
                       nullptr, 99);
    whole.SetPriceData(data.m_Dates.data(), data.m_Close.data(), nullptr, nullptr, nullptr, nullptr, 300);
    range.StartingCapital = whole.StartingCapital = 10000;
    EXPECT_NE(range.CalcBuyHoldAnnualReturn(), whole.CalcBuyHoldAnnualReturn());
}

TEST_F(MAComputation, TheWindowFollowsBarsAddedSinceTheRangeWasChosen)
{
    signaltest::SyntheticData data(300);
    for (int added : {0, 10}) {
        SCOPED_TRACE(added);
        ScriptedDraws init;
        CTradeSignalMAImp s(init);
        FixRule(s);
        s.Initialize(&data.m_Data);
        TComputeProfitParams request;
        data.Fill(request, 200, 50);
        // Set after Fill so that it lasts. With 10 bars added the reference is 290 and the window
        // moves by 300 - 290 = 10.
        request.ReferenceBarCount = 300 - added;
        ASSERT_EQ(s.ComputeProfit(&request), 1);
        // The value written at bar 200 + k is the rule's value of bar 200 + added + k (the
        // averages' running sums differ in their last bits from a one-bar computation).
        for (int k : {0, 25, 50}) {
            // Results stay at the requested positions although the prices come from later bars:
            // with added = 10 and k = 25, slot 225 holds the value of bar 235.
            const int bar = 200 + added + k;
            float fast = 0, slow = 0;
            // Passing bar + 1 prices and asking for one value gives the average that ends at this
            // bar, the bar itself included.
            ASSERT_TRUE(CalcSimpleMovingAvg<float>(data.m_Close.data(), bar + 1, &fast, 1, 10));
            ASSERT_TRUE(CalcSimpleMovingAvg<float>(data.m_Close.data(), bar + 1, &slow, 1, 50));
            EXPECT_NEAR(s.m_Values[200 + k], (fast - slow) / data.m_Close[bar], 1e-5) << k;
        }
        // A range of 200 with count 50 fills slots 200 to 250, both ends included. The neighbours
        // on either side must still be 0.
        EXPECT_EQ(s.m_Values[199], 0.0f);
        EXPECT_EQ(s.m_Values[251], 0.0f);
    }
}

TEST_F(MAComputation, ARangeOfOneBarOnlySetsThePendingSignal)
{
    signaltest::SyntheticData data(300);
    const auto signal = BoundSignal(data);
    CTradeSignalMAImp& s = *signal;
    TComputeProfitParams request;
    // A count of 0 means the single bar 250. Its rule value is computed, but there is no following
    // bar to trade on, so the result is 0 and only the pending signal, value and date are set.
    data.Fill(request, 250, 0);
    EXPECT_EQ(s.ComputeProfit(&request), 0);
    EXPECT_EQ(s.m_Transactions[0].GetTransactionCount(), 0);
    EXPECT_EQ(s.m_Transactions[0].GetPendingSignal(), s.m_Signals[250]);
    EXPECT_FLOAT_EQ(s.m_Transactions[0].GetPendingValue(), s.m_Values[250]);
    // Without this, the comparison of pending values could pass on two zeros.
    EXPECT_NE(s.m_Values[250], 0.0f);
    EXPECT_EQ(s.m_Transactions[0].GetPendingDate(), data.m_Dates[250]);
}

TEST_F(MAComputation, PerBarArraysSurviveWhileTheLastBarIsUnchanged)
{
    signaltest::SyntheticData data(300);
    const auto signal = BoundSignal(data);
    CTradeSignalMAImp& s = *signal;
    TComputeProfitParams request;
    data.Fill(request, 200, 50);
    ASSERT_EQ(s.ComputeProfit(&request), 1);
    // Bar 10 lies outside the window of 200 to 250, so a recomputation does not overwrite this
    // mark. It disappears only if the arrays are cleared.
    s.m_Values[10] = 123;
    ASSERT_EQ(s.ComputeProfit(&request), 1);
    EXPECT_EQ(s.m_Values[10], 123.0f);
    // Moves the last date by one day in place. The number of bars stays 300, so the date alone has
    // to make the arrays be cleared.
    data.m_Dates.back() += 86400;
    ASSERT_EQ(s.ComputeProfit(&request), 1);
    EXPECT_EQ(s.m_Values[10], 0.0f);
}

TEST_F(MAComputation, CrossedRequestsAndSignalsNeverDeadlock)
{
    signaltest::SyntheticData data(300);
    ScriptedDraws init;
    CTradeSignalMAImp one(init), two(init);
    FixRule(one);
    FixRule(two);
    one.Initialize(&data.m_Data);
    two.Initialize(&data.m_Data);
    TComputeProfitParams first, second;
    data.Fill(first, 200, 50);
    data.Fill(second, 220, 60);
    // The threads get the signals in opposite order but share both requests: one pairs signal one
    // with the first request while the other pairs signal two with it. Taking the request and the
    // signal in an inconsistent order could make each thread wait for the other.
    auto work = [&](CTradeSignalMAImp& a, CTradeSignalMAImp& b) {
        int done = 0;
        for (int i = 0; i < 40; ++i) {
            done += a.ComputeProfit(&first);
            done += b.ComputeProfit(&second);
        }
        return done;
    };
    auto left = std::async(std::launch::async, work, std::ref(one), std::ref(two));
    auto right = std::async(std::launch::async, work, std::ref(two), std::ref(one));
    ASSERT_EQ(left.wait_for(qxtest::kHangGuard), std::future_status::ready);
    ASSERT_EQ(right.wait_for(qxtest::kHangGuard), std::future_status::ready);
    // 40 rounds of two calls, each returning 1, so a call turned away because another was running
    // would lower the sum.
    EXPECT_EQ(left.get(), 80);
    EXPECT_EQ(right.get(), 80);
    // The request's busy mark has to be released after the last call, or a later computation would
    // find it still taken.
    EXPECT_EQ(first.Busy.GetState(), 0);
}

// ---- the archive record ------------------------------------------------------------------------

namespace {

// The thresholds are sums of powers of two, so they are exact as floats and their bytes can be
// written down. The four records get 1000 to 4000, which makes a wrong record order visible.
void SetKnownRule(CTradeSignalMAImp& s)
{
    s.m_FastPeriod = 12;
    s.m_SlowPeriod = 45;
    s.m_NumberOfTrades = 7;
    s.m_BuyLongThreshold = 0.5f;
    s.m_CoverShortThreshold = 0.25f;
    s.m_EndingEquity = 12000;
    s.m_LossThreshold = 0.125f;
    s.m_SellLongThreshold = -0.5f;
    s.m_ShortSellThreshold = 1.0f;
    s.m_FastMethod = 2;
    s.m_SlowMethod = 3;
    s.m_LastDecision = 4;
    for (int type = 0; type < 4; ++type)
        s.m_PnL[type].EndingEquity = 1000.0f * (type + 1);
}

} // namespace

TEST(MASignalRecord, Version6GoldenBytes)
{
    ScriptedDraws init;
    CTradeSignalMAImp s(init);
    SetKnownRule(s);
    const auto bytes = StoredBytes([&](CArchive& ar) { s.Serialize(ar); });
    // Thirteen little-endian fields of four bytes, 52 bytes in all: 0C000000 is 12 and 0000003F is
    // 0.5f. The order is part of the format, with cover stored before sell, so rearranging fields
    // in Serialize breaks existing files.
    const auto head = signaltest::Hex("06000000 0C000000 2D000000 07000000" // version, periods, trades
                          "0000003F 0000803E 00803B46 0000003E" // buy, cover, equity, loss
                          "000000BF 0000803F"                   // sell, short sell
                          "02000000 03000000 04000000");        // methods, last decision
    ASSERT_GT(bytes.size(), head.size());
    EXPECT_EQ(std::vector<BYTE>(bytes.begin(), bytes.begin() + head.size()), head);
    std::vector<BYTE> records = head;
    // The records follow in the order 0, 2, 1, and record 3 is not stored. That is why the loaded
    // signal has 0 there instead of 4000.
    for (int type : {0, 2, 1}) {
        const auto one = StoredBytes([&](CArchive& ar) { s.m_PnL[type].Serialize(ar, 1, 1); });
        records.insert(records.end(), one.begin(), one.end());
    }
    EXPECT_EQ(bytes, records);

    ScriptedDraws other;
    // Starts the loading signal from a different rule, with periods 15 and 69 and both methods 0,
    // so the expected values can only have come from the archive.
    other.indices = {25000};
    CTradeSignalMAImp loaded(other);
    LoadingArchive ar(bytes);
    loaded.Serialize(*ar);
    EXPECT_EQ(ar.Remaining(), 0u);
    EXPECT_EQ(loaded.m_FastPeriod, 12);
    EXPECT_EQ(loaded.m_SlowMethod, 3);
    EXPECT_FLOAT_EQ(loaded.m_ShortSellThreshold, 1.0f);
    EXPECT_FLOAT_EQ(loaded.m_PnL[2].EndingEquity, 3000);
    EXPECT_FLOAT_EQ(loaded.m_PnL[1].EndingEquity, 2000);
    EXPECT_FLOAT_EQ(loaded.m_PnL[3].EndingEquity, 0);
}

TEST(MASignalRecord, OlderVersionsFromTheirFields)
{
    ScriptedDraws init;
    const CTradeSignalMAImp blank(init);
    const auto pnl = StoredBytes([&](CArchive& ar) {
        for (int type : {0, 2, 1})
            const_cast<CTradeSignalMAImp&>(blank).m_PnL[type].Serialize(ar, 1, 1);
    });
    const struct {
        int version;
        // Versions 1 and 2 store one threshold, so selling keeps what the signal already had
        // (0.07). Up to version 4 the short sale copies the sell threshold and covering copies the
        // buy threshold: version 3 gives 0.15 and 0.3. Version 5 stores all four.
        float expectSell, expectShort, expectCover;
    } cases[] = {
        {1, 0.07f, 0.07f, 0.3f}, {2, 0.07f, 0.07f, 0.3f},  {3, 0.15f, 0.15f, 0.3f},
        {4, 0.15f, 0.15f, 0.3f}, {5, 0.15f, 0.18f, 0.19f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        auto bytes = StoredBytes([&](CArchive& ar) {
            ar << c.version << 5 << 40 << 1 << 2;
            // Older versions hold these numbers as doubles, where version 6 has floats. Writing
            // 0.3f here would shift all the fields that follow by four bytes.
            ar << 0.3;
            if (c.version >= 3) ar << 0.15;
            if (c.version == 5) ar << 0.18 << 0.19;
            ar << 0.1 << 11000.0 << 9 << 1;
            // Fields that only these versions have. Loading must read past them, or the records
            // behind them would start at the wrong byte.
            if (c.version <= 2) ar << 1.0 << 2.0 << 3 << 4 << 5;
            if (c.version == 3) ar << 6;
        });
        bytes.insert(bytes.end(), pnl.begin(), pnl.end());
        ScriptedDraws d;
        CTradeSignalMAImp s(d);
        // Set before loading, to show that versions 1 and 2 leave this threshold untouched.
        s.m_SellLongThreshold = 0.07f;
        LoadingArchive ar(bytes);
        s.Serialize(*ar);
        EXPECT_EQ(ar.Remaining(), 0u);
        EXPECT_EQ(s.m_FastPeriod, 5);
        EXPECT_EQ(s.m_SlowPeriod, 40);
        EXPECT_EQ(s.m_FastMethod, 1);
        EXPECT_EQ(s.m_SlowMethod, 2);
        EXPECT_FLOAT_EQ(s.m_BuyLongThreshold, 0.3f);
        EXPECT_FLOAT_EQ(s.m_SellLongThreshold, c.expectSell);
        EXPECT_FLOAT_EQ(s.m_ShortSellThreshold, c.expectShort);
        EXPECT_FLOAT_EQ(s.m_CoverShortThreshold, c.expectCover);
        EXPECT_FLOAT_EQ(s.m_LossThreshold, 0.1f);
        EXPECT_FLOAT_EQ(s.m_EndingEquity, 11000);
        EXPECT_EQ(s.m_NumberOfTrades, 9);
        EXPECT_EQ(s.m_LastDecision, 1);
    }
}

TEST(MASignalRecord, LossThresholdOutsideItsRangeLoadsAsTheDefault)
{
    // One value at zero, one too high and one below the minimum of 0.01. They are stored as they
    // are; it is loading that replaces them with 0.2.
    for (float stored : {0.0f, 0.35f, 0.005f}) {
        ScriptedDraws init;
        CTradeSignalMAImp s(init);
        SetKnownRule(s);
        s.m_LossThreshold = stored;
        const auto bytes = StoredBytes([&](CArchive& ar) { s.Serialize(ar); });
        CTradeSignalMAImp loaded(init);
        LoadingArchive ar(bytes);
        loaded.Serialize(*ar);
        EXPECT_FLOAT_EQ(loaded.m_LossThreshold, 0.2f) << stored;
    }
}

TEST(MASignalRecord, AVersionOutOfRangeNamesTheRecord)
{
    for (int version : {0, 7}) {
        // Only the version is written, so the check has to come before any other field is read.
        // Otherwise the load would run out of bytes and report another cause than badSchema.
        const auto bytes = StoredBytes([&](CArchive& ar) { ar << version; });
        ScriptedDraws init;
        CTradeSignalMAImp s(init);
        LoadingArchive ar(bytes);
        const CArchiveException e = CatchArchive([&] { s.Serialize(*ar); });
        EXPECT_EQ(e.m_cause, CArchiveException::badSchema);
        CString expected;
        expected.Format("\n\nExpecting CTradeSignalMAImp v1 thru v6 during file loading\nFound v%i instead\n"
                        "Try restarting ZEVA and reopen the file to correct\n"
                        "If it still fails, you will need to recreate the file.\n\nError: The file",
                        version);
        // The whole message travels in the exception's file name, so its line breaks and closing
        // words are part of what is compared.
        EXPECT_EQ(e.m_strFileName, expected);
    }
}

TEST(MATradeSignal, ABarPricedAtZeroHasTheValueZero)
{
    ScriptedDraws init;
    CTradeSignalMAImp s(init);
    s.m_FastPeriod = 2;
    s.m_SlowPeriod = 40;
    s.m_BuyLongThreshold = -0.25f;
    std::vector<float> prices(60, 10.0f);
    for (int i = 0; i < 60; ++i)
        prices[i] += static_cast<float>(i % 7);
    // The value is (fast - slow) / price, so a price of 0 needs a case of its own. Bar 58 shows
    // the normal path: averages of 11.5 and 12.975 at a price of 12 give about -0.12.
    prices[59] = 0;
    // EvaluateRule is called directly here, without ComputeProfit, so the per-bar arrays have to
    // be sized for the 60 bars first.
    s.ReserveArrays(60, TRUE);
    ASSERT_TRUE(s.EvaluateRule(prices.data(), 60, 10, 50));
    EXPECT_EQ(s.m_Values[59], 0.0f);
    EXPECT_NE(s.m_Values[58], 0.0f);
    // v = 0 is above the buy threshold of -0.25.
    EXPECT_EQ(s.m_Signals[59], kRuleEnterLong);
    // The slow period decides the history needed, whichever period is the longer.
    s.m_FastPeriod = 50;
    s.m_SlowPeriod = 40;
    EXPECT_FALSE(s.EvaluateRule(prices.data(), 60, 10, 50));
    EXPECT_TRUE(s.EvaluateRule(prices.data(), 60, 9, 50));
}
