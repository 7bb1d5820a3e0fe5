/*
 * Ranks small hand-made populations and checks two results: the rank each signal stores for a
 * ranking type and the key left in the sorting table. Population owns the signals and their profit
 * records and lends them to a TRankingContext as plain pointer arrays, so it must outlive any
 * ranking run on that context. Most tests set a few record fields, call RankBy and read both
 * results back; others call the penalty step, the sort order or RankByCriteria directly.
 */
#include "servers/cuewright/SignalRanking.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "foundation/trading/TTradeSysParams.h"
#include "platform/core/Com.h"
#include "servers/cuewright/TradeSignal.h"

namespace {

// A population of moving-average signals (made without the module) and one record each.
class Population {
public:
    // m_Records gets its full size here because m_Pointers keeps the addresses of its elements;
    // growing it later would leave those pointers dangling.
    explicit Population(int n) : m_Records(n)
    {
        for (int i = 0; i < n; ++i) {
            ITradeSignalBase* s = nullptr;
            CreateComObject<CTradeSignalMA>(nullptr, nullptr, IID_ITradeSignalBase,
                                            reinterpret_cast<void**>(&s));
            m_Signals.push_back(s);
            m_Pointers.push_back(&m_Records[i]);
            m_Records[i].TotalBars = 260;
        }
        // The context borrows the arrays of the two vectors, so it is filled after the last
        // push_back, which could still have moved them.
        m_Context.PopulationSize = n;
        m_Context.MemberPnLs = m_Pointers.data();
        m_Context.Members = m_Signals.data();
        m_Context.MinTradesPerYear = 12;
        m_Context.DataBarCount = 850;
    }
    // Gives back the one reference that each creation handed out.
    ~Population()
    {
        for (ITradeSignalBase* s : m_Signals)
            s->Release();
    }
    // Starts from -7, which no test expects, so a get_Rank that writes nothing cannot pass for the
    // -1 of an unranked member.
    int Rank(int member, int type) const
    {
        int rank = -7;
        m_Signals[member]->get_Rank(type, &rank);
        return rank;
    }
    // Sorting moves the entries, so the member is found by its index and not by its position. The
    // NaN for an absent member equals nothing and fails any comparison.
    double KeyOf(const TSorter<double>& table, int member) const
    {
        for (int i = 0; i < table.GetCount(); ++i)
            if (table[i].m_nIndex == member) return table[i].m_Key;
        return std::nan("");
    }

    std::vector<TProfitAndLoss> m_Records;
    std::vector<TProfitAndLoss*> m_Pointers;
    std::vector<ITradeSignalBase*> m_Signals;
    TRankingContext m_Context;
};

} // namespace

// Ranks are dense: the factors 3, 5, 1, 3 give 1, 0, 2, 1, so the member after the tie takes 2 and
// not 3.
TEST(SignalRanking, EqualKeysShareARank)
{
    Population p(4);
    const float factors[] = {3, 5, 1, 3};
    for (int i = 0; i < 4; ++i) {
        p.m_Records[i].AllTrades.GrossProfit = factors[i];
        // With a gross loss of 1 the profit factor is the gross profit itself.
        p.m_Records[i].AllTrades.GrossLoss = 1;
    }
    TSorter<double> table(4);
    RankBy(p.m_Context, kRankProfitFactor, 0, &table, nullptr);
    EXPECT_EQ(p.Rank(1, kRankProfitFactor), 0);
    EXPECT_EQ(p.Rank(0, kRankProfitFactor), 1);
    EXPECT_EQ(p.Rank(3, kRankProfitFactor), 1);
    EXPECT_EQ(p.Rank(2, kRankProfitFactor), 2);
    // Other rank types are untouched.
    EXPECT_EQ(p.Rank(1, kRankAnnualReturn), -1);
}

// With the largest first, the failing member moves by the smallest key: 0.1 + (-0.2) = -0.1, still
// ahead of the passing -0.2. With the smallest first, it moves by the largest: 0.1 + 0.4 = 0.5.
// Keys that are all zero offer no distance, so -1000 is used.
TEST(SignalRanking, FailingMembersMoveByTheExtremeKey)
{
    Population p(3);
    const struct {
        std::vector<double> keys;
        int largestFirst;
        std::vector<double> expected;
    } cases[] = {
        {{-0.2, 0.4, 0.1}, 1, {-0.2, 0.4, -0.1}},
        {{0, 0, 0}, 1, {0, 0, -1000}},
        {{-0.2, 0.4, 0.1}, 0, {-0.2, 0.4, 0.5}},
    };
    const int flags[] = {1, 1, 0};
    for (const auto& c : cases) {
        TSorter<double> table(3);
        for (int i = 0; i < 3; ++i)
            table[i].m_Key = c.keys[i];
        PenalizeFailingMembers(p.m_Context, &table, c.largestFirst, flags);
        for (int i = 0; i < 3; ++i)
            EXPECT_DOUBLE_EQ(table[i].m_Key, c.expected[i]) << i;
    }
}

// No member passes here, yet the keys show no penalty shift. More trades do not simply rank
// higher: 24 trades take the key 2.0 and 40 trades take 1.5.
TEST(SignalRanking, TradesPerYearIgnoresThePassFlags)
{
    Population p(3);
    // 364 test days: 6, 24 and 40 trades a year against a minimum of 12.
    const int trades[] = {6, 24, 40};
    for (int i = 0; i < 3; ++i) {
        p.m_Records[i].AllTrades.NumTrades = trades[i];
        p.m_Records[i].StartingCapital = 10000;
        p.m_Records[i].EndingEquity = 11000;
    }
    const int failing[] = {0, 0, 0};
    TSorter<double> table(3);
    RankBy(p.m_Context, kRankTradesPerYear, 0, &table, failing);
    // 6 trades in 364 days are about 6.016 a year, and divided by the minimum of 12 about 0.501.
    EXPECT_NEAR(p.KeyOf(table, 0), (6 / (364 / 365.0)) / 12, 1e-9);
    EXPECT_EQ(p.KeyOf(table, 1), 2.0);
    EXPECT_EQ(p.KeyOf(table, 2), 1.5);
    EXPECT_EQ(p.Rank(1, kRankTradesPerYear), 0);
    EXPECT_EQ(p.Rank(2, kRankTradesPerYear), 1);
    EXPECT_EQ(p.Rank(0, kRankTradesPerYear), 2);
}

TEST(SignalRanking, MembersWithoutTradesTakeTheirFixedKeys)
{
    // Member 1 keeps a record without trades, so its fixed key puts it behind member 0 in the
    // drawdown and losing streak rankings.
    Population p(2);
    p.m_Records[0].AllTrades.NumTrades = 4;
    p.m_Records[0].MaxSystemDrawDown = 0.3;
    p.m_Records[0].MaxConsecLosers = 3;
    // Neither member's transaction list has trades: both take the variance key and share rank 0.
    const struct {
        int type;
        double key;
        int secondRank;
    } cases[] = {{kRankMaxDrawdown, 5.0, 1},
                 {kRankWinnerVariance, 10000.0, 0},
                 {kRankLoserVariance, 10000.0, 0},
                 {kRankLosingStreak, 1000.0, 1}};
    for (const auto& c : cases) {
        TSorter<double> table(2);
        RankBy(p.m_Context, c.type, 0, &table, nullptr);
        EXPECT_EQ(p.KeyOf(table, 1), c.key) << c.type;
        EXPECT_EQ(p.Rank(0, c.type), 0) << c.type;
        EXPECT_EQ(p.Rank(1, c.type), c.secondRank) << c.type;
    }
}

// Comparisons with NaN are false, so a plain less-than would give the sort no consistent order.
// Members 1 and 4 share the key 2 and stay in that order in both directions.
TEST(SignalRanking, NaNKeysComeLastAndTiesKeepMemberOrder)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (bool largestFirst : {true, false}) {
        TSorter<double> table(5);
        const double keys[] = {nan, 2, 7, nan, 2};
        for (int i = 0; i < 5; ++i)
            table[i].m_Key = keys[i];
        table.Sort(RankingOrder{largestFirst}, 5);
        const std::vector<int> expected =
            largestFirst ? std::vector<int>{2, 1, 4, 0, 3} : std::vector<int>{1, 4, 2, 0, 3};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(table[i].m_nIndex, expected[i]) << largestFirst << i;
    }
}

TEST(SignalRanking, AMissingMemberIsAComError)
{
    Population p(2);
    // Only the context copy sees the null entry; the population still holds and releases both
    // signals.
    std::vector<ITradeSignalBase*> members = {p.m_Signals[0], nullptr};
    TRankingContext ctx = p.m_Context;
    ctx.Members = members.data();
    TSorter<double> table(2);
    try {
        RankBy(ctx, kRankAnnualReturn, 0, &table, nullptr);
        ADD_FAILURE() << "no error";
    } catch (const com_error& e) {
        EXPECT_EQ(e.Error(), E_POINTER);
    }
}

// A ranking runs when its criterion is on and its weight is not zero. Payoff has its switch on but
// weight 0, and the annual return is not switched on, so both stay at -1.
TEST(SignalRanking, CriteriaChooseTheRankings)
{
    Population p(2);
    TPassCriteria criteria;
    criteria.Switches[kCriterionMaxDrawdown] = 1;
    criteria.Switches[kCriterionPayoffRatio] = 1;
    TTradeSysParams params;
    params.RankWeights[8] = 0; // the payoff ranking's weight
    TSorter<double> table(2);
    RankByCriteria(p.m_Context, criteria, params, 0, &table, nullptr);
    EXPECT_GE(p.Rank(0, kRankMaxDrawdown), 0);
    EXPECT_EQ(p.Rank(0, kRankPayoffRatio), -1);
    EXPECT_EQ(p.Rank(0, kRankAnnualReturn), -1);
}
