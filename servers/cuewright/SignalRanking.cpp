/*
 * Turns members' profit-and-loss records into sort keys, sorts them and writes the ranks back to
 * the signals. RankBy does one ranking: it fills the table in member order, penalises failing
 * members while entry i still stands for member i, then sorts and hands out ranks. RankByCriteria
 * repeats this on one table, which ends in the order of the last ranking run. A null record or
 * signal raises a COM error, and ranks already handed out stay.
 */
#include "servers/cuewright/SignalRanking.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/time/TimeEx.h"
#include "foundation/trading/TTradeSysParams.h"
#include "foundation/trading/TTransactionsGroup.h"
#include "platform/core/Com.h"

namespace {

constexpr double kDaysPerYear = 365.0;
constexpr double kDefaultPenalty = 1000.0;
// Keys for members without trades where the smallest key wins; a plain 0 would put them first.
constexpr double kNoTradesStreak = 1000.0;
constexpr double kNoTradesVariance = 10000.0;
constexpr double kNoTradesDrawdown = 5.0;

bool LargestFirst(int rankType)
{
    switch (rankType) {
    case kRankLosingStreak:
    case kRankWinnerVariance:
    case kRankLoserVariance:
    case kRankMaxDrawdown: return false;
    default: return true;
    }
}

} // namespace

int RankingDaysOf(const TProfitAndLoss& p)
{
    // The product is taken in 64 bits, so twice a large bar count is cut to INT_MAX instead of
    // overflowing.
    if (p.TestStart.GetTime() != 0 && p.TestEnd.GetTime() != 0)
        return CountDaysSpanned(p.TestStart, p.TestEnd,
                                static_cast<int>(std::min<LONGLONG>(2LL * p.TotalBars, INT_MAX)));
    // Integer division drops a started week: 252 bars give 50 * 7 = 350 days, and fewer than 5
    // bars give 0.
    return p.TotalBars / 5 * 7;
}

namespace {

// Scores the frequency in steps. With a least of 10 a year, 5 trades score 0.5, 20 score 2.0 and
// 30 or more 1.5; without a positive annual return the key is -1.
double TradesPerYearKey(const TRankingContext& ctx, TProfitAndLoss& p)
{
    if (p.CalcAnnualReturn() <= 0) return -1.0;
    const int days = RankingDaysOf(p);
    const double tpy = days > 0 ? p.AllTrades.NumTrades / (days / kDaysPerYear) : 0.0;
    const double least = ctx.MinTradesPerYear;
    if (tpy < least) return least == 0 ? 0.0 : tpy / least;
    return tpy >= 3 * least ? 1.5 : 2.0;
}

double VarianceKey(const TRankingContext& ctx, int member, int pnlType, bool winners)
{
    TTransactionsGroup* group = nullptr;
    ITradeSignalBase* signal = ctx.Members ? ctx.Members[member] : nullptr;
    if (!signal) _com_issue_error(E_POINTER);
    // The result code is not read; a signal that leaves group null gets the key for no trades.
    signal->get_Transactions(pnlType, &group);
    if (!group || group->GetTradeCount() <= 0) return kNoTradesVariance;
    return winners ? group->CalcWinnerVariance() : group->CalcLoserVariance();
}

double KeyOf(const TRankingContext& ctx, int rankType, int member, int pnlType)
{
    TProfitAndLoss& p = *ctx.MemberPnLs[member];
    const bool trades = p.AllTrades.NumTrades > 0;
    switch (rankType) {
    case kRankAnnualReturn: return p.CalcAnnualReturn();
    case kRankProfitFactor: return p.AllTrades.GetProfitFactor();
    case kRankTradesPerYear: return TradesPerYearKey(ctx, p);
    case kRankLosingStreak:
        // Grows with the data: on 5000 bars the key is 5000, so a traded member with 1200 losers
        // in a row still ranks ahead.
        return trades ? p.MaxConsecLosers : std::max(kNoTradesStreak, static_cast<double>(ctx.DataBarCount));
    case kRankPayoffRatio: return p.AllTrades.GetPayoffRatio();
    case kRankEquityFit: return p.CalcEquityFit(-1);
    case kRankWinnerShare: return p.AllTrades.GetWinnerShare();
    case kRankWinnerVariance: return VarianceKey(ctx, member, pnlType, true);
    case kRankLoserVariance: return VarianceKey(ctx, member, pnlType, false);
    case kRankMaxDrawdown: return trades ? p.MaxSystemDrawDown : kNoTradesDrawdown;
    default: return 0;
    }
}

} // namespace

bool RankingOrder::operator()(const TSortEntry& a, const TSortEntry& b) const
{
    const bool aNaN = std::isnan(a.m_Key);
    const bool bNaN = std::isnan(b.m_Key);
    // Comparing a number with NaN is false both ways, so without this step NaN would seem equal to
    // every number and break the order the sort needs.
    if (aNaN != bNaN) return bNaN;
    if (!aNaN && a.m_Key != b.m_Key) return LargestFirst ? a.m_Key > b.m_Key : a.m_Key < b.m_Key;
    return a.m_nIndex < b.m_nIndex;
}

void FindKeyRange(const TSorter<double>* table, double* min, double* max, int n)
{
    // Reversed start values, returned as they stand for an empty table. A NaN key is passed over,
    // because the running value is the first argument below.
    double least = std::numeric_limits<double>::max();
    double most = -std::numeric_limits<double>::max();
    const int count = table ? std::min(n, table->GetCount()) : 0;
    for (int i = 0; i < count; ++i) {
        least = std::min(least, (*table)[i].m_Key);
        most = std::max(most, (*table)[i].m_Key);
    }
    if (min) *min = least;
    if (max) *max = most;
}

void PenalizeFailingMembers(const TRankingContext& ctx, TSorter<double>* table, int largestFirst,
                            const int* passFlags)
{
    if (!table || !passFlags) return;
    const int n = std::min(ctx.PopulationSize, table->GetCount());
    double least = 0, most = 0;
    FindKeyRange(table, &least, &most, n);
    // Keys 9, 3 and 2 with the largest first give e = 2: a failing 3 drops to 1, behind the 2.
    double e = std::fabs(largestFirst ? least : most);
    if (e == 0) e = kDefaultPenalty;
    // Flag i is read for entry i, so this must run before the table is sorted.
    for (int i = 0; i < n; ++i)
        if (passFlags[i] == 0) (*table)[i].m_Key += largestFirst ? -e : e;
}

void AssignRanks(const TRankingContext& ctx, int rankType, const TSortEntry* entries, int ties)
{
    if (!entries || ctx.PopulationSize < 1) return;
    int rank = 0;
    for (int i = 0; i < ctx.PopulationSize; ++i) {
        // With ties 1 the keys 9, 7, 7, 4 get ranks 0, 1, 1, 2; otherwise 0, 1, 2, 3. NaN keys
        // never compare equal, so they share no rank.
        if (i > 0 && (ties != 1 || entries[i].m_Key != entries[i - 1].m_Key)) ++rank;
        const int member = entries[i].m_nIndex;
        ITradeSignalBase* signal =
            ctx.Members && member >= 0 && member < ctx.PopulationSize ? ctx.Members[member] : nullptr;
        if (!signal) _com_issue_error(E_POINTER);
        signal->put_Rank(rankType, rank);
    }
}

void RankBy(const TRankingContext& ctx, int rankType, int pnlType, TSorter<double>* table,
            const int* passFlags)
{
    if (!table || !ctx.MemberPnLs) return;
    table->ResetEntries();
    const int n = std::min(ctx.PopulationSize, table->GetCount());
    for (int i = 0; i < n; ++i) {
        if (!ctx.MemberPnLs[i]) _com_issue_error(E_POINTER);
        (*table)[i].m_Key = KeyOf(ctx, rankType, i, pnlType);
    }
    const bool largestFirst = LargestFirst(rankType);
    if (rankType != kRankTradesPerYear) PenalizeFailingMembers(ctx, table, largestFirst ? 1 : 0, passFlags);
    table->Sort(RankingOrder{largestFirst}, n);
    // AssignRanks reads PopulationSize entries, so it gets the size clipped to the table.
    TRankingContext ranked = ctx;
    ranked.PopulationSize = n;
    AssignRanks(ranked, rankType, table->GetEntries(), 1);
}

void RankByCriteria(const TRankingContext& ctx, const TPassCriteria& criteria, const TTradeSysParams& params,
                    int pnlType, TSorter<double>* table, const int* passFlags)
{
    // The weight column indexes RankWeights, whose numbering differs from the order here: payoff
    // ratio is 8, equity fit 3.
    static const struct {
        int criterion;
        int weight;
        int rankType;
    } kOrder[] = {
        {kCriterionAnnualReturn, 0, kRankAnnualReturn},     {kCriterionProfitFactor, 1, kRankProfitFactor},
        {kCriterionTradesPerYear, 2, kRankTradesPerYear},   {kCriterionPayoffRatio, 8, kRankPayoffRatio},
        {kCriterionEquityFit, 3, kRankEquityFit},           {kCriterionWinnerShare, 4, kRankWinnerShare},
        {kCriterionWinnerVariance, 5, kRankWinnerVariance}, {kCriterionLoserVariance, 6, kRankLoserVariance},
        {kCriterionLosingStreak, 7, kRankLosingStreak},     {kCriterionMaxDrawdown, 9, kRankMaxDrawdown},
    };
    for (const auto& step : kOrder)
        if (criteria.Switches[step.criterion] == 1 && params.RankWeights[step.weight] != 0)
            RankBy(ctx, step.rankType, pnlType, table, passFlags);
}
