#include "servers/cuewright/TradeSystemGNImp.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

#include "interfaces/ITradeSystemBase.h"
#include "servers/cuewright/CuewrightModule.h"

namespace {

constexpr double kGNDefaultWeights[kRankWeightCount] = {1.0, 1.0, 1.0, 0, 0.5, 0, 0, 0, 0, 0};
constexpr double kGNMutationRate = 0.02;

// The mutation step of a generation: 1 / max((generations + 1)^0.6, 4), never below 0.00001.
double MutationStep(int generations)
{
    return std::max(1.0 / std::max(std::pow(generations + 1.0, 0.6), 4.0), 0.00001);
}

} // namespace

CString ListMissingPriceFields(const TTradeSysData<float>& data)
{
    const char* names[4];
    int n = 0;
    if (!data.OpenPrices) names[n++] = "Open";
    if (!data.HighPrices) names[n++] = "High";
    if (!data.LowPrices) names[n++] = "Low";
    if (!data.Volumes) names[n++] = "Volume";
    CString list;
    for (int i = 0; i < n; ++i) {
        if (i > 0) list += i == n - 1 ? " and " : ", ";
        list += names[i];
    }
    return list;
}

CString FormatMissingFieldsNotice(const CString& missing)
{
    CString text;
    text.Format(LoadCuewrightString(IDS_CUEWRIGHT_MISSING_FIELDS), static_cast<LPCSTR>(missing));
    if (missing.Find(',') < 0 && missing.Find(" and ") < 0) text.Replace("these values", "this value");
    return text;
}

int PickWindowStart(const TRange<int>& training, std::vector<int>& history, int populationSize,
                    const std::function<int(int, int)>& drawIndex, const std::function<double()>& drawUnit)
{
    const int q = static_cast<int>(populationSize / 1.5);
    const int drop = populationSize / 50;
    for (;;) {
        const int start = training.m_Max > training.m_Min ? drawIndex(training.m_Min, training.m_Max) : training.m_Min;
        if (start < 0 || start >= static_cast<int>(history.size())) return start;
        int& h = history[start];
        if (h < 1) return start;
        if (h < q) {
            if (drawUnit() >= static_cast<double>(h) / q) return start;
        } else {
            // Lowered until it falls below q: the loop ends even when every start is busy.
            h -= std::max(drop, 1);
            if (h < 0) h = -1;
        }
    }
}

int JudgeGNEvaluation(int passes, int someTrades, int beatBuyHold, int populationSize, double& threshold,
                      int& failed)
{
    int success = 0;
    failed = 0;
    if (passes > 2) {
        if (passes > 0.4 * populationSize) threshold += 0.01;
        if (passes < 0.1 * populationSize) threshold -= 0.01;
        success = 1;
    } else if (someTrades) {
        success = beatBuyHold > 2;
        threshold -= beatBuyHold >= 0.1 * populationSize ? 0.05 : 0.01;
    } else {
        failed = 1;
    }
    threshold = std::clamp(threshold, 0.5, 0.95);
    return success;
}

void CParentTable::Resize(int workers)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_InUse.assign(2 * static_cast<size_t>(std::max(workers, 0)), -1);
}

bool CParentTable::Excluded(int r, int slot, bool fallback) const
{
    const int first = slot & ~1;
    if (slot != first && m_InUse[first] == r) return true;
    if (fallback) return false;
    for (int k = 0; k < static_cast<int>(m_InUse.size()); ++k)
        if (k != first && k != first + 1 && m_InUse[k] == r) return true;
    return false;
}

int CParentTable::Pick(int n, int slot, const std::function<LONGLONG()>& draw)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (slot < 0 || slot >= static_cast<int>(m_InUse.size())) return n > 0 ? static_cast<int>(draw() % n) : 0;
    if (n <= 1) return m_InUse[slot] = 0;
    // Any index left besides the excluded ones? Otherwise only the two parents must differ.
    int free = 0;
    for (int r = 0; r < n && !free; ++r)
        free = !Excluded(r, slot, false);
    int r;
    do {
        r = static_cast<int>(draw() % n);
    } while (Excluded(r, slot, !free));
    return m_InUse[slot] = r;
}

int& GNProcessorCount()
{
    static int count = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    return count;
}

int EvaluationWorkersFor(int processors)
{
    return processors > 2 ? processors + 1 : 1;
}

namespace {

// Owner ids of the evaluation workers' requests, taken downwards so no two workers share one.
LONGLONG NextEvaluationOwner()
{
    static std::atomic<LONGLONG> next{(LONGLONG{1} << 62)};
    return next.fetch_sub(1) - 1;
}

} // namespace

CTradeSystemGNImp::CTradeSystemGNImp()
    : CTradeSystemBaseImp(kTradeSystemTypeGN, kGNPopulationSize),
      m_nEvalWorkers(EvaluationWorkersFor(GNProcessorCount())),
      m_pEvalReady(new std::atomic<int>[m_nEvalWorkers]),
      m_pEvalRecords(new TComputeProfitParams[m_nEvalWorkers]),
      m_pEvalCaches(new CGNNetworkCache[m_nEvalWorkers]),
      m_nChildThreads(std::max(GNProcessorCount() - 1, 1)),
      m_Parents(m_nChildThreads)
{
    for (int t = 0; t < m_nEvalWorkers; ++t) {
        m_pEvalReady[t] = 1;
        m_pEvalRecords[t].MinStartBars = kGNStartBars;
        m_pEvalRecords[t].NetworkCache = &m_pEvalCaches[t];
    }
    m_pData = &m_Record;
    m_MutationParams.m_Step = MutationStep(m_nGenerations);
    m_MutationParams.m_Rate = kGNMutationRate;
    m_MutationParams.SetMutationKinds(TRUE, TRUE);
    m_BestProfitParams.MinStartBars = m_TopProfitParams.MinStartBars = kGNStartBars;
    SetDefaultRankWeights();
    CalcMinTradesPerYear(kGNLeastTradesPerYear, kGNMaturity);
    for (int k = 0; k < kPassCriterionCount; ++k)
        m_PassCriteria.Switches[k] = 1;
    m_PassCriteria.SetWeightsFromParams(&m_Params);
}

CTradeSystemGNImp::~CTradeSystemGNImp()
{
    m_bDestroying = 1;
    m_bKeepTraining = 0;
    StopEvaluationWorkers();
    StopPool(m_ChildPool, m_ChildThreads, m_bChildPoolRunning);
    ShutDownEngine();
}

void CTradeSystemGNImp::SetDefaultRankWeights()
{
    SetRankWeights(kGNDefaultWeights);
}

void CTradeSystemGNImp::SetupDataRanges()
{
    const int last = m_Params.TrainingEntries - 1;
    const int w = static_cast<int>(0.2 * last);
    const int first = GetMinStartBars(1) - 1;
    m_nWindowLength = w;
    m_AllRange = TRange<int>(first, last);
    m_TestRange = TRange<int>(last - w, last);
    m_ValidationRange = TRange<int>(last - 2 * w - 1, last - w - 1);
    m_TrainingRange = TRange<int>(first, m_ValidationRange.m_Max);
    m_DataRangeCounts[0] = w;
    m_DataRangeCounts[1] = w;
    m_DataRangeCounts[2] = last - w;
    EnsureGoodSignalHistory(last + 1);
    if (HasUsableData() && m_nLastDataBar >= 0 && last != m_nLastDataBar) ClearGoodSignalHistory();
    m_nLastDataBar = last;
}

void CTradeSystemGNImp::SetEntries(int count, int)
{
    SetEntriesBase(count);
    // The record owns its price arrays (they are not taken from a data object), so they never
    // need to be fetched again here.
    if (HasUsableData() && m_pBestSignal && m_pSpareSignal) InitializeSolutions(m_pData);
    SetupDataRanges();
}

void CTradeSystemGNImp::PrepareInputs()
{
    const int changed = m_Record.InputCountChanged();
    if (m_Record.BarCount > 0) SetupDataRanges();
    m_Record.AllocSeries(kTradeSysDataMaxInputs, -1, TRUE);
    m_Record.BuildInputs(m_InputScalers);
    if (changed) SetEntries(m_Params.TrainingEntries, 1);
}

int CTradeSystemGNImp::PickWindowStart()
{
    return ::PickWindowStart(
        m_TrainingRange, m_GoodSignalHistory, m_nPopulationSize,
        [this](int a, int b) { return static_cast<int>(m_WindowRandom.NextInRange(a, b)); },
        [this] { return m_WindowRandom.NextValue() * m_WindowRandom.GetScale(); });
}

void CTradeSystemGNImp::StartPool(MultiThreadMgr& pool, std::vector<std::thread>& threads,
                                  std::atomic<int>& running, int workers, void (CTradeSystemGNImp::*worker)(int))
{
    if (!threads.empty()) return;
    pool.CreateWorkerEvents(workers);
    running = 1;
    for (int t = 0; t < workers; ++t)
        threads.emplace_back([this, worker, t] { (this->*worker)(t); });
}

void CTradeSystemGNImp::StopPool(MultiThreadMgr& pool, std::vector<std::thread>& threads, std::atomic<int>& running)
{
    running = 0;
    pool.WakeWorkers(FALSE);
    for (std::thread& t : threads)
        if (t.joinable()) t.join();
    threads.clear();
}

void CTradeSystemGNImp::StartEvaluationWorkers()
{
    StartPool(m_EvalPool, m_EvalThreads, m_bEvalPoolRunning, m_nEvalWorkers, &CTradeSystemGNImp::EvaluationWorker);
}

void CTradeSystemGNImp::StopEvaluationWorkers()
{
    StopPool(m_EvalPool, m_EvalThreads, m_bEvalPoolRunning);
}

BOOL CTradeSystemGNImp::RunBatch(MultiThreadMgr& pool, int workers, int tasks)
{
    pool.SetThreadCount(tasks);
    pool.SetRunningCount(workers, TRUE);
    pool.WakeWorkers(FALSE);
    while (m_bKeepTraining.load() && pool.WaitForTasks(&m_bKeepTraining, 1, 250) != WAIT_OBJECT_0) {
    }
    // A batch that ended because training stopped is discarded as well.
    if (!m_bKeepTraining.load()) {
        pool.AbortTasks();
        return FALSE;
    }
    return TRUE;
}

void CTradeSystemGNImp::EvaluationWorker(int t)
{
    const LONGLONG owner = NextEvaluationOwner();
    TComputeProfitParams& r = m_pEvalRecords[t];
    while (m_bEvalPoolRunning.load()) {
        if (m_EvalPool.WaitForStart(t, TRUE) != WAIT_OBJECT_0) continue;
        if (!m_bEvalPoolRunning.load()) break;
        for (int member = m_bKeepTraining.load() ? m_EvalPool.AddThread(1) : -1; member >= 0;
             member = m_bKeepTraining.load() ? m_EvalPool.AddThread(1) : -1) {
            ITradeSignalBase* s = Member(member);
            if (s && s->ComputeProfit(&r) == S_OK) {
                if (r.Profit > 0) m_bSomeProfitSeen = 1;
                continue;
            }
            const int code = s ? r.ResultCode : -1;
            if (code == 1) continue;
            if (code == 3 || code == 6 || code == 7) {
                int none = 0;
                m_nRepairCode.compare_exchange_strong(none, code);
                continue;
            }
            m_pEvalReady[t] = 0;
            break;
        }
        (void)owner;
        m_EvalPool.TaskDone();
    }
}

BOOL CTradeSystemGNImp::RunEvaluationBatch()
{
    StartEvaluationWorkers();
    for (int t = 0; t < m_nEvalWorkers; ++t) {
        TComputeProfitParams& r = m_pEvalRecords[t];
        AttachDataToRequest(r);
        r.TargetTradesPerYear = m_fMinTradesPerYear;
        r.StartingValue = m_Params.StartingValue;
        r.CostPerTrade = m_Params.CostPerTrade;
        r.PositionSide = m_Params.PosAllowed;
        r.PnLType = m_nEvalPnLType;
        r.Target = nullptr;
        r.ReferenceBarCount = m_Params.TrainingEntries;
        r.FirstBar = m_nWindowStart;
        r.LastBar = m_nWindowEnd;
        // Every worker starts ready; only a failed computation clears its flag.
        m_pEvalReady[t] = 1;
    }
    m_nRepairCode = 0;
    m_bSomeProfitSeen = 0;
    if (!RunBatch(m_EvalPool, m_nEvalWorkers, m_nPopulationSize)) return FALSE;
    m_bSomeProfit = m_bSomeProfitSeen.load();
    if (const int code = m_nRepairCode.load()) RepairInputs(code);
    for (int t = 0; t < m_nEvalWorkers; ++t)
        if (!m_pEvalReady[t].load()) {
            m_nGoodSignals = 0;
            m_bEvaluationFailed = 1;
            return FALSE;
        }
    return TRUE;
}

void CTradeSystemGNImp::RepairInputs(int code)
{
    if (code == 3) {
        InitializeSolutions(m_pData);
        if (!m_Record.InputSeries[0]) PrepareInputs();
    } else {
        PrepareInputs();
    }
}

int CTradeSystemGNImp::EvaluatePopulation(int pnlType)
{
    for (;;) {
        CalcMinTradesPerYear(kGNLeastTradesPerYear, kGNMaturity);
        m_dBestBuyHoldReturn = std::numeric_limits<double>::lowest();
        m_bEvaluationFailed = 0;
        m_bSomeSignalTrades = 0;
        m_nGoodSignals = 0;
        m_bSomeProfit = 0;
        m_nWindowStart = PickWindowStart();
        m_nWindowEnd = m_nWindowStart + m_nWindowLength;
        m_nEvalPnLType = pnlType;
        if (!RunEvaluationBatch()) return 0;

        m_PassFlags.assign(std::max<size_t>(m_PassFlags.size(), m_nPopulationSize), 0);
        std::vector<TProfitAndLoss*>& pnls = m_EvalPnLs;
        pnls.assign(m_nPopulationSize, nullptr);
        int passes = 0;
        for (int i = 0; i < m_nPopulationSize && m_bKeepTraining.load(); ++i) {
            TProfitAndLoss* p = nullptr;
            if (Member(i)) Member(i)->get_ProfitAndLoss(pnlType, &p);
            if (!p) continue;
            pnls[i] = p;
            if (m_dBestBuyHoldReturn == std::numeric_limits<double>::lowest())
                m_dBestBuyHoldReturn = p->CalcBuyHoldAnnualReturn();
            if (p->NumLongTrades > 0 || p->NumShortTrades > 0) m_bSomeSignalTrades = 1;
            m_PassFlags[i] = p->PassesCriteria(&m_PassCriteria, m_Params.PosAllowed, m_bSomeProfit, m_dAcceptThreshold);
            passes += m_PassFlags[i] != 0;
        }
        m_nGoodSignals = passes;
        int beat = 0;
        if (passes <= 2 && m_bSomeSignalTrades)
            for (int i = 0; i < m_nPopulationSize; ++i) {
                m_PassFlags[i] = pnls[i] && pnls[i]->CalcAnnualReturn() > m_dBestBuyHoldReturn;
                beat += m_PassFlags[i];
            }
        int failed = 0;
        const int success = JudgeGNEvaluation(passes, m_bSomeSignalTrades, beat, m_nPopulationSize,
                                              m_dAcceptThreshold, failed);
        m_bEvaluationFailed = failed;
        if (!RepeatsEvaluation(success, failed, m_dAcceptThreshold)) return success;
    }
}

void CTradeSystemGNImp::ChildWorker(int t)
{
    CCOMContainer p1, p2, child;
    const auto draw = [this] { return m_Random.NextValue(); };
    while (m_bChildPoolRunning.load()) {
        if (m_ChildPool.WaitForStart(t, TRUE) != WAIT_OBJECT_0) continue;
        if (!m_bChildPoolRunning.load()) break;
        const int children = m_nChildren;
        const int first = m_nPopulationSize - children - 2;
        for (int j = m_bKeepTraining.load() && children > 0 ? m_ChildPool.AddThread(1) : -1; j >= 0;
             j = m_bKeepTraining.load() ? m_ChildPool.AddThread(1) : -1) {
            PutSignal(p1, Member(m_Parents.Pick(children, 2 * t, draw)));
            PutSignal(p2, Member(m_Parents.Pick(children, 2 * t + 1, draw)));
            PutSignal(child, Member(first + j));
            child.m_pTradeSignalBase->Crossover(&p1, &p2, m_dCrossoverRate);
            {
                std::lock_guard<std::mutex> lock(m_MutationLock);
                child.m_pTradeSignalBase->Mutate(&m_MutationParams);
            }
        }
        p1.ReleaseAll();
        p2.ReleaseAll();
        child.ReleaseAll();
        m_ChildPool.TaskDone();
    }
}

void CTradeSystemGNImp::RunGeneration()
{
    m_nChildren = GetChildCount();
    const int survivors = std::max(m_nPopulationSize - m_nChildren - 2, 0);
    if (static_cast<int>(m_AgeBuffer.size()) < survivors) m_AgeBuffer.assign(survivors + 10, 0);
    int passes = 0;
    for (int i = 0; i < survivors; ++i) {
        INT age = 0;
        Member(i)->IncrementGenerationsSurvived(&age);
        m_AgeBuffer[i] = age;
        TProfitAndLoss* p = nullptr;
        if (age > 1 && Member(i)->get_ProfitAndLoss(3, &p) == S_OK && p)
            passes += p->PassesCriteria(&m_PassCriteria, m_Params.PosAllowed, m_bSomeProfit, m_dAcceptThreshold) != 0;
    }
    m_dSurvivorPassRatio = survivors > 0 ? static_cast<double>(passes) / survivors : 0.0;
    m_MutationParams.m_Step = MutationStep(m_nGenerations);

    StartPool(m_ChildPool, m_ChildThreads, m_bChildPoolRunning, m_nChildThreads, &CTradeSystemGNImp::ChildWorker);
    if (!RunBatch(m_ChildPool, m_nChildThreads, m_nChildren)) return;

    CCOMContainer& child = m_Containers[2];
    for (int i = survivors; i < survivors + m_nChildren; ++i) {
        PutSignal(child, Member(i));
        m_nUniqueTries = 1;
        MakeUnique(1, &child);
    }
    child.ReleaseAll();
    for (int i = m_nPopulationSize - 2; i < m_nPopulationSize; ++i)
        Member(i)->Randomize();
}
