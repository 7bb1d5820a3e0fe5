/*
 * Evolves a population of moving-average trade signals on one record of price data and keeps the
 * best one found. A generation scores the members on a drawn window and on the test range, turns
 * the results into criterion ranks and one overall order, and breeds new members from the front of
 * that order. The top member of a second, test-range ranking then challenges the best signal.
 * Outside the training thread, work that changes signals asks for a training pause first and takes
 * the data lock second; the reverse order could block, because the training thread needs that lock
 * to reach its pause point.
 */
#include "servers/cuewright/TradeSystemMAImp.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "foundation/analysis/EngineRandom.h"
#include "foundation/files/FileHeader.h"
#include "foundation/programs/BaseProgMgr.h"
#include "foundation/system/CpuLimiters.h"
#include "foundation/trading/TTransactionsGroup.h"
#include "interfaces/ITradeSignalMA.h"
#include "interfaces/ITradeSystemBase.h"
#include "platform/core/Archive.h"
#include "platform/core/ArchiveException.h"
#include "platform/core/Com.h"
#include "platform/core/Thread.h"
#include "platform/core/WinMessages.h"
#include "servers/cuewright/MAConfidence.h"
#include "servers/cuewright/SignalComparison.h"
#include "servers/cuewright/SignalRanking.h"

namespace {

// The ten weights add up to 1.0. The overall score reads slots 0 to 3 and 7 to 9.
constexpr double kMADefaultWeights[kRankWeightCount] = {0.23, 0.2, 0.12, 0.05,  0.07,
                                                        0,    0,   0.08, 0.175, 0.075};
// The version stored in the archive section. Loading accepts 1 and 2, and version 1 has no record
// of the best signal's results.
constexpr int kMAVersion = 2;
constexpr float kMALeastTradesPerYear = 4.0f;
constexpr int kMaturity = 100;
constexpr double kNotGoodKey = -1.0;
// Far below kNotGoodKey; a member that is not good and a good one that trades too rarely share it,
// so they tie at the back of the trade-weighted return ranking.
constexpr double kTooFewTradesKey = -1000.0;

// The key of a member that is not good on a criterion ranked smallest first: behind every other.
constexpr double kLastKey = std::numeric_limits<double>::max();

} // namespace

// Steers the pass mark so that between 10 % and 40 % of the members are good. With 100 members and
// a threshold of 0.70, 50 good ones give 0.71, 5 give 0.69 and 20 leave it alone; when none is
// good it drops to 0.65. The result stays within 0.5 and 0.95, so 0.52 with none good ends at 0.5,
// not 0.47.
double NextAcceptThreshold(double threshold, int anyGood, int goodCount, int populationSize)
{
    if (anyGood) {
        if (goodCount > 0.4 * populationSize) threshold += 0.01;
        if (goodCount < 0.1 * populationSize) threshold -= 0.01;
    } else {
        threshold -= 0.05;
    }
    return std::clamp(threshold, 0.5, 0.95);
}

// A thread inside an engine's random scope draws from that engine's window generator. Threads
// outside such a scope share one static generator, so their draws depend on each other's.
CRandomGenerator& MAWindowGenerator()
{
    if (TEngineRandom* engine = GetThreadEngineRandom()) return engine->Windows;
    static CRandomGenerator generator(CRandomGenerator::kLargestModulus);
    return generator;
}

CTradeSystemMAImp::CTradeSystemMAImp() : CTradeSystemBaseImp(kTradeSystemTypeMA, kMAPopulationSize)
{
    m_pData = &m_Record;
    for (TSorter<double>& t : m_CriterionTables)
        t.SetSize(m_nPopulationSize);
    m_MutationParams.m_bStepEnabled = TRUE;
    m_MutationParams.m_bMirrorEnabled = TRUE;
    m_MutationParams.m_Step = 0.25;
    // The three requests must agree on the first usable bar, or results computed through them
    // would not be comparable.
    m_EvalRequest.MinStartBars = m_BestProfitParams.MinStartBars = m_TopProfitParams.MinStartBars =
        kMAStartBars;
    SetDefaultRankWeights();
    CalcMinTradesPerYear(kMALeastTradesPerYear, kMaturity);
    // Pass criteria 7 and 8 are switched off, the others on.
    for (int k = 0; k < kPassCriterionCount; ++k)
        m_PassCriteria.Switches[k] = k == 7 || k == 8 ? 0 : 1;
    m_PassCriteria.SetWeightsFromParams(&m_Params);
}

CTradeSystemMAImp::~CTradeSystemMAImp()
{
    // The engine is shut down while this class's members still exist: they are destroyed as soon
    // as this body ends, before the base destructor runs.
    ShutDownEngine();
}

void CTradeSystemMAImp::SetDefaultRankWeights()
{
    SetRankWeights(kMADefaultWeights);
}

// Splits the entries from the newest end backwards. With 1001 entries, last is 1000 and w is 200:
// the test range is 800 to 1000, validation 599 to 799 and training 0 to 598. Windows are then 200
// long and start at bar 598 at the latest.
void CTradeSystemMAImp::SetupDataRanges()
{
    const int last = m_Params.TrainingEntries - 1;
    const int w = static_cast<int>(0.2 * last);
    m_AllRange = TRange<int>(0, last);
    m_TestRange = TRange<int>(last - w, last);
    m_ValidationRange = TRange<int>(last - w - 1 - w, last - w - 1);
    m_TrainingRange = TRange<int>(0, m_ValidationRange.m_Min - 1);
    m_DataRangeCounts[0] = w;
    m_DataRangeCounts[1] = w;
    m_DataRangeCounts[2] = last - w;
    m_nWindowLength = w;
    m_nLastWindowBar = m_TrainingRange.m_Max;
    EnsureGoodSignalHistory(m_AllRange.m_Max - m_AllRange.m_Min + 1);
    // The history is indexed by window start, so its counts stay meaningful while the last bar is
    // the same. They are dropped when it moves and there is data to judge.
    if (HasUsableData() && last != m_nLastDataBar) ClearGoodSignalHistory();
    m_nLastDataBar = last;
}

// Applies a new entry count: the signals are initialized against the record when it has usable
// data, and the data file is read only if close prices are missing, a file is named and reload is
// exactly 1. The ranges come last because they are computed from the entry count.
void CTradeSystemMAImp::SetEntries(int count, int reload)
{
    const CEngineRandomScope random(&m_EngineRandom);
    SetEntriesBase(count);
    if (m_pData) {
        if (HasUsableData()) InitializeSolutions(m_pData);
        if (!m_pData->ClosePrices && !m_Params.DataFileLoc.IsEmpty() && reload == 1) LoadDataFile(CString());
    }
    SetupDataRanges();
}

// Draws a start in the training range and draws again while the history marks it as busy. With 250
// members, q is 166 and drop is 5. A start with 83 good signals is kept half the time. One with
// 200 is lowered to 195 and refused, and needs seven such refusals to fall below 166, where it can
// be kept again.
int CTradeSystemMAImp::PickWindowStart()
{
    CRandomGenerator& g = MAWindowGenerator();
    const int span = m_nLastWindowBar + 1;
    const int q = static_cast<int>(m_nPopulationSize / 1.5);
    const int drop = m_nPopulationSize / 50;
    for (int tries = 0;; ++tries) {
        const int start = span > 0 ? static_cast<int>(g.NextValue() % span) : 0;
        // A start beyond the history has no count to judge by, and indexing with it would read
        // past the end.
        if (start >= static_cast<int>(m_GoodSignalHistory.size())) return start;
        int& h = m_GoodSignalHistory[start];
        // Below 1 the start is free. The limit on tries ends the loop even when every start stays
        // busy, for instance when a population under 50 makes drop 0.
        if (h < 1 || tries > 10000) return start;
        if (h < q) {
            if (g.NextValue() * g.GetScale() >= static_cast<double>(h) / q) return start;
        } else {
            h -= drop;
            if (h < 0) h = -1;
        }
    }
}

// Never returns null: a missing signal or record raises a COM error. On the training thread the
// handler in TrainingLoop turns that into the end of the run.
TProfitAndLoss* CTradeSystemMAImp::MemberPnL(ITradeSignalBase* s, int type) const
{
    TProfitAndLoss* p = nullptr;
    if (!s) _com_issue_error(E_POINTER);
    s->get_ProfitAndLoss(type, &p);
    if (!p) _com_issue_error(E_POINTER);
    return p;
}

// Fills the one request that all member computations share, so its result fields, such as Profit,
// hold until the next call only. Anything but S_OK, S_FALSE included, counts as failure.
int CTradeSystemMAImp::ComputeMember(int member, int start, int length, int pnlType)
{
    TComputeProfitParams& r = m_EvalRequest;
    r.RangeStart = start;
    r.RangeLength = length;
    r.PnLType = pnlType;
    r.Target = nullptr;
    ITradeSignalBase* s = m_Population[member].Get();
    if (!s) _com_issue_error(E_POINTER);
    return s->ComputeProfit(&r) == S_OK;
}

// Scores every member on the window (record type 2) and on the test range (type 1). With update 0
// a new window is drawn and the window results are ranked; with update 1 the last window is kept
// and the test results are ranked. Returns 0 when a member cannot be computed, or when none is
// good and the best signal has reached maturity.
int CTradeSystemMAImp::EvaluatePopulation(int update)
{
    AttachDataToRequest(m_EvalRequest);
    // Cleared once, outside the loop: a repeat happens only when no member was good, so the round
    // before it cannot have set a flag.
    m_MemberPass.assign(m_nPopulationSize, 0);
    while (true) {
        const int testStart = m_TestRange.m_Min;
        const int testLength = m_TestRange.m_Max - m_TestRange.m_Min;
        if (!update) m_nWindowStart = PickWindowStart();
        CalcMinTradesPerYear(kMALeastTradesPerYear, kMaturity);
        m_bEvaluationFailed = 0;
        m_bSomeProfit = 0;
        m_nGoodSignals = 0;
        m_bNoTrades = 0;
        int anyGood = 0;
        TComputeProfitParams& r = m_EvalRequest;
        r.TargetTradesPerYear = m_fMinTradesPerYear;
        r.StartingValue = m_Params.StartingValue;
        r.CostPerTrade = m_Params.CostPerTrade;
        r.PositionSide = m_Params.PosAllowed;

        for (int i = 0; i < m_nPopulationSize; ++i) {
            if (m_dTargetCPUUsage < 1.0 && m_CpuLimiter.IsStarted() && i % m_nThrottleInterval == 0) {
                int interval = m_nThrottleInterval;
                const int sleep = m_CpuLimiter.ThrottleStep(&interval, FALSE);
                if (sleep > 0) Sleep(sleep);
            }
            const int firstType = update ? 2 : 1;
            const int ok1 = update ? ComputeMember(i, m_nWindowStart, m_nWindowLength, 2)
                                   : ComputeMember(i, testStart, testLength, 1);
            // The profit has to be read here, because the next computation writes over the same
            // request.
            if (ok1 && !update && !m_bSomeProfit && r.Profit > 0) m_bSomeProfit = 1;
            const int ok2 = ok1 && (update ? ComputeMember(i, testStart, testLength, 1)
                                           : ComputeMember(i, m_nWindowStart, m_nWindowLength, 2));
            (void)firstType;
            // One failed member abandons the whole evaluation before the criterion tables, the
            // window history and the threshold are touched.
            if (!ok1 || !ok2) {
                m_bEvaluationFailed = 1;
                return 0;
            }
            TProfitAndLoss* ranked = MemberPnL(Member(i), update ? 1 : 2);
            if (!m_bSomeProfit && ranked->CalcAnnualReturn() > ranked->CalcBuyHoldAnnualReturn())
                m_bSomeProfit = 1;
        }

        for (TSorter<double>& t : m_CriterionTables)
            t.ResetEntries();
        int passCount = 0;
        // A second pass is needed because the pass test takes m_bSomeProfit, which is final only
        // after every member has been computed.
        for (int i = 0; i < m_nPopulationSize; ++i) {
            TProfitAndLoss* R = MemberPnL(Member(i), update ? 1 : 2);
            TProfitAndLoss* O = MemberPnL(Member(i), update ? 2 : 1);
            // A record with a positive equity fit must pass the criteria at the current threshold;
            // any other must beat buy and hold.
            auto q = [&](TProfitAndLoss* x) {
                if (x->CalcEquityFit(m_Params.PosAllowed) > 0)
                    return x->PassesCriteria(&m_PassCriteria, m_Params.PosAllowed, m_bSomeProfit,
                                             m_dAcceptThreshold);
                return x->CalcAnnualReturn() > x->CalcBuyHoldAnnualReturn() ? 1 : 0;
            };
            const int qR = q(R), qO = q(O);
            if (qR == 1 && qO == 0) {
                m_MemberPass[i] = 1;
                ++passCount;
            }
            double keys[7] = {kNotGoodKey, kNotGoodKey, kTooFewTradesKey, kLastKey,
                              kNotGoodKey, kNotGoodKey, kLastKey};
            // Being good on either record is enough, but the keys always come from R, the record
            // being ranked. A member good on neither keeps the keys that sort it last.
            if (qR == 1 || qO == 1) {
                anyGood = 1;
                ++m_nGoodSignals;
                const double annual = R->CalcAnnualReturn();
                const double loss = std::fabs(R->AllTrades.GrossLoss);
                const int days = RankingDaysOf(*R);
                // 12 trades in 730 days make 6 a year, so an annual return of 10 gives keys[2] =
                // 60, or -1000 if more than 6 a year are required. Zero days count as zero trades
                // a year.
                const double tpy = days > 0 ? R->AllTrades.NumTrades / (days / 365.0) : 0.0;
                keys[0] = annual;
                // Without losses the divisor is 1, so the key is the gross profit itself and a
                // division by zero is avoided.
                keys[1] = R->AllTrades.GrossProfit / (loss == 0 ? 1.0 : loss);
                keys[2] = tpy < m_fMinTradesPerYear ? kTooFewTradesKey : tpy * annual;
                keys[3] = R->MaxConsecLosers;
                keys[4] = R->AllTrades.GetPayoffRatio();
                keys[5] = R->CalcEquityFit(m_Params.PosAllowed);
                keys[6] = R->MaxSystemDrawDown;
            }
            for (int k = 0; k < 7; ++k)
                m_CriterionTables[k][i].m_Key = keys[k];
        }
        m_nPassCount = passCount;
        m_bNoTrades = passCount;
        // This count is what PickWindowStart reads to avoid productive starts. The bounds test
        // also covers a window start that was loaded from an archive or not drawn yet.
        if (m_nWindowStart >= 0 && m_nWindowStart < static_cast<int>(m_GoodSignalHistory.size()))
            m_GoodSignalHistory[m_nWindowStart] = m_nGoodSignals;

        m_dAcceptThreshold =
            NextAcceptThreshold(m_dAcceptThreshold, anyGood, m_nGoodSignals, m_nPopulationSize);
        if (anyGood) return 1;
        // The threshold has just dropped by 0.05. With update 0 the repeat also draws a new
        // window; with update 1 the lower threshold is the only difference.
        if (RepeatsEvaluation(anyGood, m_bEvaluationFailed, m_dAcceptThreshold)) continue;
        if (passCount > 0) return 1;
        // With nobody good, a best signal younger than 100 generations still counts as success, so
        // the caller goes on to rank.
        return GetBestSignalAge(nullptr) >= kMaturity ? 0 : 1;
    }
}

// Sorts each criterion table, writes the ranks into the members, and combines them into a score
// where the smallest is best. Table k holds keys[k] of EvaluatePopulation, so kMARankTypes must
// list the criteria in that same order.
void CTradeSystemMAImp::RankPopulation(int update)
{
    TRankingContext ctx;
    ctx.PopulationSize = m_nPopulationSize;
    std::vector<ITradeSignalBase*> members(m_nPopulationSize);
    for (int i = 0; i < m_nPopulationSize; ++i)
        members[i] = Member(i);
    ctx.Members = members.data();
    for (int k = 0; k < 7; ++k) {
        const int type = kMARankTypes[k];
        const bool smallestFirst = type == kRankLosingStreak || type == kRankMaxDrawdown;
        m_CriterionTables[k].Sort(RankingOrder{!smallestFirst}, m_nPopulationSize);
        AssignRanks(ctx, type, m_CriterionTables[k].GetEntries(), 1);
    }
    TSorter<double>& final = m_RankSorters[update ? 1 : 0];
    final.ResetEntries();
    const double k = m_Params.OptimizationRatio;
    const double* W = m_Params.RankWeights;
    for (int i = 0; i < m_nPopulationSize; ++i) {
        ITradeSignalBase* s = members[i];
        INT trades = 0;
        DOUBLE profit = 0;
        s->get_NumberOfTrades(&trades);
        s->get_Profit(&profit);
        double score;
        // From generation 100 on, a member with fewer than 3 trades or no profit goes behind all
        // scored ones; those flagged in m_MemberPass get half of DBL_MAX and stay ahead of the
        // rest.
        if (m_nGenerations >= kMaturity && !(trades >= 3 && profit > 0)) {
            score = m_MemberPass[i] ? DBL_MAX / 2 : DBL_MAX;
        } else {
            INT r[11] = {};
            for (const int type : kMARankTypes)
                s->get_Rank(type, &r[type]);
            // OptimizationRatio shifts weight between rank 1 and rank 3: at 0.5 both factors are
            // 0.75, at 1.0 they are 1.25 and 0.25.
            score = (k + 0.25) * r[1] * W[0] + r[2] * W[1] + (1.25 - k) * r[3] * W[2] + r[4] * W[7] +
                    r[5] * W[8] + r[10] * W[9] + r[6] * W[3];
        }
        final[i].m_nIndex = i;
        final[i].m_Key = score;
    }
    final.Sort(RankingOrder{false}, m_nPopulationSize);
    // The ranks are written before any reordering, while m_nIndex still names the member's place
    // in the population. Position 0 is the best.
    for (int pos = 0; pos < m_nPopulationSize; ++pos)
        members[final[pos].m_nIndex]->put_Rank(kRankOverall, pos);
    // With update 1 the population keeps its order, so the index UpdateBestSignal takes from the
    // second sorter still names the right member.
    if (!update) ReorderPopulation(&final);
}

// Relies on the order left by the last RankPopulation(0). With 100 members, 30 children and 5
// newcomers, places 0 to 64 survive, 65 to 94 are overwritten by children and 95 to 99 are
// randomized. Parents come from places 0 to 29; they are intact for every child only while
// children does not exceed s.
void CTradeSystemMAImp::RunGeneration()
{
    const int children = GetChildCount();
    const int newcomers = GetNewcomerCount();
    const int s = m_nPopulationSize - children - newcomers;
    // The step stays at 0.25 through generation 255 and then shrinks slowly: at generation 624 it
    // is 1 / 5 = 0.2.
    m_MutationParams.m_Step = std::max(1.0 / std::max(std::pow(m_nGenerations + 1.0, 0.25), 4.0), 0.00001);
    CCOMContainer& p1 = m_Containers[0];
    CCOMContainer& p2 = m_Containers[1];
    CCOMContainer& child = m_Containers[2];
    for (int j = 0; j < children; ++j) {
        const int a = RandomIndex(children, children + 1);
        const int b = RandomIndex(children, a);
        PutSignal(p1, Member(a));
        PutSignal(p2, Member(b));
        PutSignal(child, Member(s + j));
        child.m_pTradeSignalBase->Crossover(&p1, &p2, m_dCrossoverRate);
        child.m_pTradeSignalBase->Mutate(&m_MutationParams);
        m_nUniqueTries = 1;
        MakeUnique(1, &child);
    }
    for (int i = s + children; i < m_nPopulationSize; ++i)
        Member(i)->Randomize();
    p1.ReleaseAll();
    p2.ReleaseAll();
    child.ReleaseAll();
}

// Replaces the spare signal with the given member if the two differ and the member wins on their
// type 2 transactions. Both are computed through m_BestProfitParams, which UpdateBestSignal must
// have filled before.
void CTradeSystemMAImp::OfferToSpare(int index)
{
    if (index < 0 || index >= m_nPopulationSize) return;
    CCOMContainer spare, member;
    PutSignal(spare, m_pSpareSignal.Get());
    PutSignal(member, Member(index));
    if (ComputeSignalProfit(&spare, &m_BestProfitParams) &&
        ComputeSignalProfit(&member, &m_BestProfitParams)) {
        INT same = 0;
        m_pSpareSignal->IsSame(&member, &same);
        TTransactionsGroup *mine = nullptr, *theirs = nullptr;
        Member(index)->get_Transactions(2, &theirs);
        m_pSpareSignal->get_Transactions(2, &mine);
        if (!same &&
            CompareSignals(theirs, mine, m_PassCriteria, m_Params.PosAllowed, 1, m_dAcceptThreshold) == 1)
            m_pSpareSignal->SetTo(&member);
    }
    spare.ReleaseAll();
    member.ReleaseAll();
}

// Re-evaluates the population on the test range and lets its top member challenge the best signal;
// returns 1 on replacement. The lock is taken here only when forced, and Reset and GetBestSignal
// already hold it then, so it must be re-entrant.
int CTradeSystemMAImp::UpdateBestSignal(int force)
{
    CSingleLock lock(&m_DataLock, FALSE);
    if (force) lock.Lock();
    if (!force && m_nGoodSignals <= 0) return 0;
    if (!m_pBestSignal) return 0;
    CalcMinTradesPerYear(kMALeastTradesPerYear, kMaturity);
    TComputeProfitParams& bp = m_BestProfitParams;
    bp.TargetTradesPerYear = m_fMinTradesPerYear / 2;
    bp.PositionSide = m_Params.PosAllowed;
    bp.PnLType = -1;
    bp.StartingValue = m_Params.StartingValue;
    bp.CostPerTrade = m_Params.CostPerTrade;
    AttachDataToRequest(bp);

    // The first sorter keeps the training ranking while RankPopulation(1) fills the second, so
    // this is the training winner, offered to the spare further down.
    const int remembered = std::max(m_RankSorters[0].GetIndex(0), 0);
    if (!EvaluatePopulation(1)) return 0;
    RankPopulation(1);
    m_nTopIndex = m_RankSorters[1].GetIndex(0);
    CalcMinTradesPerYear(kMALeastTradesPerYear, kMaturity);
    OfferToSpare(remembered);
    if (m_nTopIndex < 0) return 0;

    CCOMContainer best, top;
    PutSignal(best, m_pBestSignal.Get());
    PutSignal(top, Member(m_nTopIndex));
    int replaced = 0;
    // The challenger gets its own copy of the request, so its results do not overwrite those of
    // the best signal.
    TComputeProfitParams tp;
    tp = bp;
    if (ComputeSignalProfit(&best, &bp) && ComputeSignalProfit(&top, &tp)) {
        DOUBLE pb = 0, pt = 0;
        m_pBestSignal->get_Profit(&pb);
        Member(m_nTopIndex)->get_Profit(&pt);
        if (pb != 0 || pt != 0) {
            INT same = 0;
            m_pBestSignal->IsSame(&top, &same);
            TTransactionsGroup *gb = nullptr, *gt = nullptr;
            m_pBestSignal->get_Transactions(0, &gb);
            Member(m_nTopIndex)->get_Transactions(0, &gt);
            const int better =
                CompareSignals(gt, gb, m_PassCriteria, m_Params.PosAllowed, 1, m_dAcceptThreshold);
            const int topPasses =
                MemberPnL(Member(m_nTopIndex), 0)
                    ->PassesCriteria(&m_PassCriteria, m_Params.PosAllowed, 1, m_dAcceptThreshold);
            const int bestPasses =
                MemberPnL(m_pBestSignal.Get(), 0)
                    ->PassesCriteria(&m_PassCriteria, m_Params.PosAllowed, 1, m_dAcceptThreshold);
            // The challenger is considered when it differs and wins the comparison. Failing that,
            // a non-zero profit gives it a second chance: the best loses money and it does better,
            // or it passes the criteria and the best does not.
            bool consider = force || (!same && better == 1);
            if (!consider && pt != 0)
                consider = (pb < 0 && (pt > 0 || pb < pt)) || (!bestPasses && topPasses);
            if (consider) {
                const double cb = CalcConfidenceLevel(&best);
                const double ct = CalcConfidenceLevel(&top);
                // A losing best gives way to a gain or a smaller loss, such as -20 against -50,
                // whatever the confidence. If neither loses, the challenger may trail by up to
                // 0.06: against 0.55, a level of 0.50 replaces and 0.48 does not. A losing
                // challenger never replaces a best at or above zero unless forced.
                const bool keep = !(force || (pb < 0 && (pt > 0 || (pb < pt && pt != 0))) ||
                                    (pb >= 0 && pt >= 0 && ct >= cb - 0.06));
                if (!keep) {
                    m_pBestSignal->SetTo(&top);
                    m_BestPnL = *MemberPnL(m_pBestSignal.Get(), 0);
                    // A forced replacement is not recorded as an improvement of the run.
                    if (!force) m_nLastImprovement = m_nGenerations;
                    CalcConfidenceLevel(nullptr);
                    replaced = 1;
                }
            } else if (GetBestSignalAge(nullptr) < kMaturity || m_nGenerations % 10 == 0) {
                // Without a serious challenger the stored level is refreshed every generation
                // while the best is young, then every tenth.
                CalcConfidenceLevel(nullptr);
            }
        }
    }
    best.ReleaseAll();
    top.ReleaseAll();
    return replaced;
}

// Scores a signal from its results on all three ranges, and gives 0 when one of them is missing. A
// null or empty container means the best signal, the one case where the level is stored and
// announced.
double CTradeSystemMAImp::CalcConfidenceLevel(CCOMContainer* container)
{
    CSingleLock lock(&m_DataLock, TRUE);
    const bool forBest = !container || !container->m_pTradeSignalBase;
    ITradeSignalBase* s = forBest ? m_pBestSignal.Get() : container->m_pTradeSignalBase;
    if (!s) return 0;
    TTransactionsGroup* lists[3] = {};
    for (int t = 0; t < 3; ++t) {
        s->get_Transactions(t, &lists[t]);
        if (!lists[t] || !lists[t]->ProfitAndLoss) return 0;
    }
    TProfitAndLoss stats[3];
    for (int t = 0; t < 3; ++t)
        ComputeStatisticsApart(*lists[t], stats[t]);
    const double level = ScoreMAConfidence(stats[0], stats[1], stats[2], m_nGoodSignals, m_nPassCount,
                                           GetBestSignalAge(container));
    if (!forBest) return level;
    // Before the first generation a non-zero level is returned without being stored.
    if (m_nGenerations >= 1 || level == 0) {
        const bool changed = level != m_dConfidenceLevel;
        m_dConfidenceLevel = level;
        m_nLastGoodCount = m_nGoodSignals;
        m_nLastPassCount = m_nPassCount;
        // The message carries the address of the member, so the new level must be stored before
        // the broadcast.
        if (changed && m_pProgramManager)
            m_pProgramManager->BroadcastMessage(UM_SETTINGCHANGED, 4,
                                                reinterpret_cast<LPARAM>(&m_dConfidenceLevel), TRUE);
    }
    return level;
}

// Without a best signal, or when its details cannot be read, the four slots keep their former
// values.
void CTradeSystemMAImp::CopySignalSettings()
{
    TTradeSignalMADetails details{};
    if (!m_pBestSignal || m_pBestSignal->GetDetails(&details) != S_OK) return;
    m_Results.Reserved11[0] = details.FastPeriod;
    m_Results.Reserved11[1] = details.SlowPeriod;
    m_Results.Reserved11[2] = details.FastMethod;
    m_Results.Reserved11[3] = details.SlowMethod;
}

// Returns 1 when the run started, is already active or will be retried by timer, and 0 when it is
// refused.
int CTradeSystemMAImp::Train()
{
    CSingleLock lock(&m_DataLock, TRUE);
    const int code = CheckTrainingStart();
    if (code == kStartOk) {
        InitLimitersSleep(&m_CpuLimiter, 1, 100);
        m_CpuLimiter.SetIntervalRange(2, 40);
        m_CpuLimiter.SetLimits(1.0, 250.0);
        // The limiter is started inside the thread's own function because GetCurrentThread returns
        // a pseudo handle that means whichever thread uses it. If the wanted share is refused, it
        // starts with a full one.
        StartTrainingThread([this] {
            if (!m_CpuLimiter.Start(GetCurrentThread(), m_dTargetCPUUsage, CCpuUsageLimiter::kThreadMode))
                m_CpuLimiter.Start(GetCurrentThread(), 1.0, CCpuUsageLimiter::kThreadMode);
            TrainingLoop();
        });
        return 1;
    }
    // A load under way: tried again on the window's timer; without a window nothing would retry.
    if (code == kStartLoading || code == kStartLoadPending)
        return SetEngineTimer(kTrainRetryTimer, TradeSystemWaitLimits().TrainRetryMs) ? 1 : 0;
    return code == kStartActive ? 1 : 0;
}

BOOL CTradeSystemMAImp::OnEngineMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    if (message != WM_TIMER || wParam != kTrainRetryTimer)
        return CTradeSystemBaseImp::OnEngineMessage(message, wParam, lParam, result);
    result = 0;
    // The timer would fire again by itself, so it is stopped first. Stopping it after Train would
    // cancel the retry that Train may just have set.
    KillEngineTimer(kTrainRetryTimer);
    // Refused: the views hear that the run is over.
    if (!Train()) FinishTraining();
    return TRUE;
}

void CTradeSystemMAImp::TrainingLoop()
{
    try {
        // A resumed run keeps the members that trade; a first run, or a member without trades,
        // starts from random settings.
        for (int i = 0; i < m_nPopulationSize; ++i) {
            INT trades = 0;
            Member(i)->get_NumberOfTrades(&trades);
            if (m_nGenerations < 1 || trades < 1) Member(i)->Randomize();
        }
        int c = 0;
        const int limit = TradeSystemWaitLimits().GenerationLimit;
        int run = 0;
        while (m_bKeepTraining.load()) {
            // A data-loaded worker changes what the generation reads: wait for it, pausing when
            // it asks to.
            while (m_bKeepTraining.load() && (IsGateClosed() || m_bDataLoadedWorkerBusy.load())) {
                if (IsGateClosed()) {
                    if (!WaitForTrainingLock()) return;
                } else {
                    Sleep(50);
                }
            }
            if (!m_bKeepTraining.load()) break;
            // Asked between the steps, so a stop or a pending load waits for one step at most, not
            // for a whole generation.
            auto goesOn = [this] { return m_bKeepTraining.load() && !m_bLoadPending.load(); };
            // After a failed evaluation the ranking is skipped, and breeding goes on from the
            // order of the last one.
            if (goesOn() && EvaluatePopulation(0) == 1 && goesOn()) RankPopulation(0);
            if (goesOn()) RunGeneration();
            int replaced = 0;
            if (goesOn()) {
                ++m_nGenerations;
                if (m_nGoodSignals > 0) replaced = UpdateBestSignal(0);
            }
            if (m_bKeepTraining.load()) {
                if (replaced)
                    RefreshResults(1);
                else
                    PostToParent(UM_GENERATIONDONE, static_cast<WPARAM>(m_nID & 0xFFFFFFFFull),
                                 m_nGenerations);
            }
            ++c;
            // The early-stop test runs after each replacement, or when 150 generations have passed
            // since the last test.
            if (m_bKeepTraining.load() && (replaced || c % 150 == 0)) {
                c = 0;
                CheckEarlyStop();
            }
            if (limit > 0 && ++run >= limit) m_bKeepTraining = 0;
        }
    } catch (...) {
        // An exception ends the run like an ordinary stop, so FinishTraining is still reached.
        m_bKeepTraining = 0;
    }
    FinishTraining();
}

void CTradeSystemMAImp::Reset()
{
    const CEngineRandomScope random(&m_EngineRandom);
    {
        // The population, the best signal and the top index change under the data lock: a
        // finished load's worker ranks them while it holds that lock.
        CSingleLock lock(&m_DataLock, TRUE);
        m_SeedRandom.SetState(CTime::GetCurrentTime().GetTime());
        m_nTopIndex = -1;
        ResetBase();
        if (HasUsableData()) {
            // Reload 0 keeps this from starting a file load while the data lock is held.
            SetEntries(m_Params.TrainingEntries, 0);
            UpdateBestSignal(1);
        }
    }
    if (m_pProgramManager) m_pProgramManager->BroadcastMessage(UM_TRADESYSRESET, 0, 0, TRUE);
    RefreshResults(1);
}

int CTradeSystemMAImp::GetBestSignal(CCOMContainer* container)
{
    const CEngineRandomScope random(&m_EngineRandom);
    if (m_Population.empty() || m_bDataLoadedWorkerBusy.load() || !HasUsableData()) return 0;
    // Cleared on every way out, a failing update included: while it is set loads are deferred.
    struct Busy {
        CTradeSystemMAImp* e;
        bool paused = false;
        ~Busy()
        {
            if (paused) e->ReleaseTrainingPause();
            e->m_bInGetBestSignal = 0;
        }
    } busy{this};
    m_bInGetBestSignal = 1;
    // The pause before the data lock, which the training thread needs to reach its pause point.
    const bool update = m_nTopIndex == -1;
    BOOL granted = FALSE;
    if (update) {
        granted = RequestTrainingPause();
        // Set even when the pause was refused: a refused request has to be released too, as
        // Serialize does.
        busy.paused = true;
    }
    // Declared after busy and so destroyed before it: the lock is given up first, then the
    // training thread is let go.
    CSingleLock lock(&m_DataLock, TRUE);
    // If a run is active and did not pause, the population is left alone and the caller gets the
    // best signal as it stands.
    if (update && (granted || !m_nTrainingState.load())) UpdateBestSignal(1);
    int handed = 0;
    if (container && container->m_pTradeSignalBase) {
        CCOMContainer local;
        PutSignal(local, m_pBestSignal.Get());
        handed = container->m_pTradeSignalBase->SetTo(&local) == S_OK;
        local.ReleaseAll();
    }
    return handed;
}

void CTradeSystemMAImp::HandleDataLoaded(int code)
{
    const CEngineRandomScope random(&m_EngineRandom);
    if (m_bDestroying.load()) return;
    // The population and the best signal change only while the training thread waits: the pause
    // first (the load that reported the code may hold it already), then the data.
    const BOOL paused = RequestTrainingPause();
    CSingleLock lock(&m_DataLock, TRUE);
    struct Release {
        CTradeSystemMAImp* e;
        ~Release() { e->ReleaseTrainingPause(); }
    } release{this};
    // Codes 6, 7, 10 and those above 12 leave the run alone; the others let it go on only with
    // usable data.
    const bool judged =
        code >= 0 && code <= kLoadNoServer && code != kLoadDone && code != 6 && code != 7 && code != 10;
    if (judged && m_bKeepTraining.load() && !HasUsableData()) m_bKeepTraining = 0;
    if (code == kLoadDone) {
        if (paused) {
            InitializeSolutions(m_pData);
            SetupDataRanges();
        } else {
            // New data under a run that would not wait: the run ends rather than read it unprepared.
            m_bKeepTraining = 0;
        }
    }
    PostToParent(UM_TRADESYSDATALOADED, static_cast<WPARAM>(code),
                 static_cast<LPARAM>(m_nID & 0xFFFFFFFFull));
    if (paused && HasUsableData()) {
        const int kept = m_nGoodSignals;
        // UpdateBestSignal(0) returns at once on a count of 0, so 1 opens it for the new data. It
        // stays shut when the last window starts beyond the new training range. The true count is
        // put back afterwards, since the evaluation inside overwrites it.
        m_nGoodSignals = m_nWindowStart > m_nLastWindowBar ? 0 : 1;
        const int replaced = UpdateBestSignal(0);
        m_nGoodSignals = kept;
        if (replaced)
            RefreshResults(1);
        else if (m_pProgramManager)
            CalcConfidenceLevel(nullptr);
    }
}

// ---- the archive sections -------------------------------------------------------------------------

int CTradeSystemMAImp::SerializeBase(CArchive& ar)
{
    return SerializeBaseSection(ar);
}

// Stores or loads the engine's section after the base section. The load reads the fields in
// exactly the order they are stored, the constant zeros included, so a change on one side needs
// the same change on the other.
void CTradeSystemMAImp::Serialize(CArchive& ar)
{
    const CEngineRandomScope random(&m_EngineRandom);
    // A store during a run waits for the pause before it takes the data lock, which the training
    // thread needs to reach its pause point; refused, nothing is written.
    if (ar.IsStoring() && m_nTrainingState.load() && !RequestTrainingPause()) {
        ReleaseTrainingPause();
        AfxThrowArchiveException(CArchiveException::genericException, "CTradeSystemBaseImp");
    }
    // A load ends the run first, outside the data lock: the run's last steps take that lock.
    if (ar.IsLoading() && m_nTrainingState.load()) StopTraining(1);
    CSingleLock lock(&m_DataLock, TRUE);
    m_bSerializeFailed = 0;
    struct Release {
        CTradeSystemMAImp* e;
        bool storing;
        ~Release()
        {
            if (storing) e->ReleaseTrainingPause();
        }
    } release{this, ar.IsStoring() != FALSE};
    if (SerializeBase(ar) < 0) {
        m_bSerializeFailed = 1;
        return;
    }
    // Runs when storing as well as loading, and after the base section, so the default rank
    // weights replace whatever that section left.
    SetDefaultRankWeights();
    int version = kMAVersion;
    if (SerializeRangedInt(ar, version, TRange<int>(1, 2), 1, "CTradeSignalMAImp") != 0) {
        m_bSerializeFailed = 1;
        return;
    }
    BYTE state[CRandomGenerator::kStateBytes];
    CRandomGenerator* generators[] = {&m_SeedRandom, &m_Random2, &m_Random3};
    if (ar.IsStoring()) {
        const int top = m_RankSorters[0].GetCount() > 0 ? m_RankSorters[0].GetIndex(0) : 0;
        ar << m_nLastGoodCount << m_nLastPassCount << m_nWindowStart << 0.0 << 0.0 << top << 0 << 0 << 0;
        m_BestPnL.Serialize(ar, 1, 1);
        for (CRandomGenerator* g : generators) {
            g->StoreState(state);
            ar.Write(state, sizeof state);
        }
    } else {
        double reserved;
        int top, ignored;
        ar >> m_nLastGoodCount >> m_nLastPassCount >> m_nWindowStart >> reserved >> reserved >> top >>
            ignored >> ignored >> ignored;
        // The stored index is used only if it fits the population; any other value becomes 0, so
        // later lookups stay in bounds.
        if (m_RankSorters[0].GetCount() > 0)
            m_RankSorters[0][0].m_nIndex = top >= 0 && top < m_nPopulationSize ? top : 0;
        if (version >= 2) m_BestPnL.Serialize(ar, 1, 1);
        for (CRandomGenerator* g : generators) {
            // A short read throws before LoadState, so a generator is never set from a partly
            // filled buffer.
            if (ar.Read(state, sizeof state) != sizeof state)
                AfxThrowArchiveException(CArchiveException::endOfFile, "CTradeSignalMAImp");
            g->LoadState(state);
        }
    }
}
