// The per-criterion rankings of a trade system's population: each fills a sort table with one key
// per member from the members' profit-and-loss records of one P&L type, may push the members that
// failed the pass test towards the end, sorts the table and hands every member its rank.
#pragma once

#include "foundation/analysis/TPassCriteria.h"
#include "foundation/base/TSorter.h"
#include "foundation/trading/TProfitAndLoss.h"
#include "interfaces/ITradeSignalBase.h"

struct TTradeSysParams;

// What the rankings read of their engine.
struct TRankingContext {
    int PopulationSize = 0;
    // One record per member, of the P&L type being ranked.
    TProfitAndLoss* const* MemberPnLs = nullptr;
    ITradeSignalBase* const* Members = nullptr;
    float MinTradesPerYear = 0;
    // The bar count of the engine's data.
    int DataBarCount = 0;
};

// The days a record spans: its first to its last date (at most twice its bars) when both are set,
// else whole weeks of its bars.
int RankingDaysOf(const TProfitAndLoss& p);

// Rank types of the rankings.
enum eRankType {
    kRankOverall = 0,
    kRankAnnualReturn = 1,
    kRankProfitFactor = 2,
    kRankTradesPerYear = 3,
    kRankLosingStreak = 4,
    kRankPayoffRatio = 5,
    kRankEquityFit = 6,
    kRankWinnerShare = 7,
    kRankWinnerVariance = 8,
    kRankLoserVariance = 9,
    kRankMaxDrawdown = 10,
};

// The order of a ranking's table, a strict weak order: by key in the ranking's direction, a NaN
// key after every number, equal keys by member index.
struct RankingOrder {
    bool LargestFirst = true;
    bool operator()(const TSortEntry& a, const TSortEntry& b) const;
};

// One ranking of rank type 1..10; passFlags (one per member, 0 = failed) may be null, and rank
// type 3 never penalises. pnlType names the transaction lists the variance rankings read.
void RankBy(const TRankingContext& ctx, int rankType, int pnlType, TSorter<double>* table,
            const int* passFlags);

// Failing members' keys move away from the front by the magnitude of the extreme key (1000 when
// that is 0).
void PenalizeFailingMembers(const TRankingContext& ctx, TSorter<double>* table, int largestFirst,
                            const int* passFlags);
void FindKeyRange(const TSorter<double>* table, double* min, double* max, int n);
// Rank 0 for the first entry; with ties 1 equal keys share a rank. A missing member raises
// E_POINTER as a COM error.
void AssignRanks(const TRankingContext& ctx, int rankType, const TSortEntry* entries, int ties);

// The network engine's ranking: every switched-on criterion whose parameter weight is not 0.
void RankByCriteria(const TRankingContext& ctx, const TPassCriteria& criteria, const TTradeSysParams& params,
                    int pnlType, TSorter<double>* table, const int* passFlags);
