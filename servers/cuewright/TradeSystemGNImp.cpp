/*
 * Trains a population of network signals by generations and keeps the best signal found so far.
 * TrainingLoop, on its own thread, evaluates every member over a drawn window of bars, ranks and
 * reorders the population, breeds children into the lower places and then compares the top member
 * with the best signal. Evaluation and breeding run as batches on two worker pools, which take
 * task numbers until the batch is used up or m_bKeepTraining falls. Calls from other threads meet
 * the run under m_DataLock, while new data and stores first ask the training thread to pause.
 */
#include "servers/cuewright/TradeSystemGNImp.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

#include "foundation/data/DataTable.h"
#include "foundation/files/FileHeader.h"
#include "foundation/programs/BaseProgMgr.h"
#include "foundation/system/ExceptionExt.h"
#include "foundation/system/MessageBoxAsync.h"
#include "foundation/system/SystemInfo.h"
#include "foundation/trading/TTransactionsGroup.h"
#include "interfaces/ITradeSignalGN.h"
#include "interfaces/ITradeSystemBase.h"
#include "platform/core/Archive.h"
#include "platform/core/ArchiveException.h"
#include "platform/core/WinMessages.h"
#include "servers/cuewright/CuewrightModule.h"
#include "servers/cuewright/GNConfidence.h"
#include "servers/cuewright/SignalComparison.h"
#include "servers/cuewright/SignalRanking.h"
#include "servers/cuewright/TradeSignalGN.h"

namespace {

// The sum is 3.5, so after normalising a 1.0 counts for about 0.286 and the 0.5 for about 0.143.
// The position is not the rank type: RankPopulation pairs the fifth weight with rank 7, for
// instance.
constexpr double kGNDefaultWeights[kRankWeightCount] = {1.0, 1.0, 1.0, 0, 0.5, 0, 0, 0, 0, 0};
constexpr double kGNMutationRate = 0.02;
constexpr int kGNVersion = 2;
constexpr char kMessageTask[] = "Cuewright.dll (Display Error Message)";
constexpr char kTrainingTask[] = "Cuewright.dll (GN Trade System Training)";
constexpr UINT kRememberedNoticeType = 0x01000000;

// The mutation step of a generation: 1 / max((generations + 1)^0.6, 4), never below 0.00001.
double MutationStep(int generations)
{
    // Generations 0 to 9 give 0.25, because (n + 1)^0.6 is still below 4. Generation 10 gives
    // about 0.237 and generation 99 about 0.063.
    return std::max(1.0 / std::max(std::pow(generations + 1.0, 0.6), 4.0), 0.00001);
}

} // namespace

// Without Open, High and Volume the result is "Open, High and Volume"; with nothing missing it is
// empty, which ApplyData takes as no notice. Missing close prices are not listed here.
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
    // A list with neither a comma nor " and " holds a single name, so the sentence is put in the
    // singular.
    if (missing.Find(',') < 0 && missing.Find(" and ") < 0) text.Replace("these values", "this value");
    return text;
}

// Prefers starts at which few signals passed before; `history` holds that count per start and is
// changed here. With 100 members q is 66 and drop is 2: a count of 33 is accepted for draws from
// 0.5 up, and a count of 80 must be drawn eight times before it falls below 66.
int PickWindowStart(const TRange<int>& training, std::vector<int>& history, int populationSize,
                    const std::function<int(int, int)>& drawIndex, const std::function<double()>& drawUnit)
{
    const int q = static_cast<int>(populationSize / 1.5);
    const int drop = populationSize / 50;
    for (;;) {
        const int start =
            training.m_Max > training.m_Min ? drawIndex(training.m_Min, training.m_Max) : training.m_Min;
        // A start outside the history has no count to judge by and is taken as it is.
        if (start < 0 || start >= static_cast<int>(history.size())) return start;
        int& h = history[start];
        // This also keeps the division below away from zero: with q at 0, a count of 1 or more
        // goes to the lowering branch.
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

// Moves the threshold so that roughly 10 to 40 percent of the members pass. With 200 members, more
// than 80 passes raise it by 0.01 and fewer than 20 lower it by 0.01. With two passes or fewer,
// success needs at least three members that beat buy and hold; no trades at all is a failure and
// leaves the threshold alone.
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
    // The lower bound also ends the repeats in EvaluatePopulation: in steps of 0.01 the way from
    // 0.95 down to 0.5 takes about 45 evaluations.
    threshold = std::clamp(threshold, 0.5, 0.95);
    return success;
}

// Draws two different indices below n. With n of 1 or less both stay 0, since the loop could never
// find a second one.
void DrawParents(int n, CRandomGenerator& stream, int& first, int& second)
{
    first = second = 0;
    if (n <= 1) return;
    first = static_cast<int>(stream.NextValue() % n);
    do {
        second = static_cast<int>(stream.NextValue() % n);
    } while (second == first);
}

// Returns a reference, so the count can be set from outside. Worker counts are fixed when an
// engine is constructed, but the worker share is divided by the current value again at each
// training start.
int& GNProcessorCount()
{
    static int count = GetUsableProcessorCount();
    return count;
}

// 0 means that the constructor derives the number from the processor count; the same holds for
// GNEvaluationWorkerCount.
int& GNChildWorkerCount()
{
    static int count = 0;
    return count;
}

int& GNEvaluationWorkerCount()
{
    static int count = 0;
    return count;
}

// 8 processors give 9 workers; 1 or 2 processors give a single one.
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

// Members are initialised in the order the class declares them, so the worker counts must be
// declared before the arrays sized by them. One block of limiters serves both pools: with 8
// processors the first 9 belong to the evaluation workers and the next 7 to the child workers.
CTradeSystemGNImp::CTradeSystemGNImp()
    : CTradeSystemBaseImp(kTradeSystemTypeGN, kGNPopulationSize),
      m_nEvalWorkers(GNEvaluationWorkerCount() > 0 ? GNEvaluationWorkerCount()
                                                   : EvaluationWorkersFor(GNProcessorCount())),
      m_pEvalReady(new std::atomic<int>[m_nEvalWorkers]),
      m_pEvalRecords(new TComputeProfitParams[m_nEvalWorkers]),
      m_pEvalCaches(new CGNNetworkCache[m_nEvalWorkers]),
      m_nChildThreads(GNChildWorkerCount() > 0 ? GNChildWorkerCount() : std::max(GNProcessorCount() - 1, 1)),
      m_nLimiters(m_nEvalWorkers + m_nChildThreads), m_pCpuLimiters(new CCpuUsageLimiter[m_nLimiters]),
      m_pChildCpuLimiters(m_pCpuLimiters.get() + m_nEvalWorkers)
{
    for (int i = 0; i < m_nLimiters; ++i) {
        m_pCpuLimiters[i].SetIntervalRange(2, 500);
        m_pCpuLimiters[i].SetLimits(2.0, 50.0);
    }
    // A full target of 1.0 on 8 processors gives each thread a share of 0.125.
    m_dWorkerShare = m_dTargetCPUUsage / GNProcessorCount();
    // Each evaluation worker has a request record and a network cache of its own, so computations
    // running side by side do not write into each other's.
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
    // Called in a constructor, the virtual function resolves to this class's version, which is the
    // one wanted. The base constructor could only have reached the empty one.
    SetDefaultRankWeights();
    CalcMinTradesPerYear(kGNLeastTradesPerYear, kGNMaturity);
    for (int k = 0; k < kPassCriterionCount; ++k)
        m_PassCriteria.Switches[k] = 1;
    m_PassCriteria.SetWeightsFromParams(&m_Params);
}

// m_bDestroying makes HandleDataLoaded and UpdateBestSignal return at once, and clearing
// m_bKeepTraining ends the wait in RunBatch. ShutDownEngine has to be called here, because
// m_Record and the other members of this class are gone before the base destructor runs.
CTradeSystemGNImp::~CTradeSystemGNImp()
{
    if (m_nTrainingState.load())
        ShowMessageBoxAsync(m_pProgramManager, "Destroying GN Trade System While Training!", 0, 0,
                            kMessageTask);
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

// Splits the bars into ranges by 20 percent of the last index. With 1001 entries, last is 1000 and
// w is 200: test is 800 to 1000, validation 599 to 799, and training runs from the first usable
// bar to 799, validation included. A window started at 799 ends at 999, still inside the data.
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
    // The history counts belong to start bars of the earlier length, so a changed last bar empties
    // them. A negative m_nLastDataBar means there was no earlier length to compare with.
    if (HasUsableData() && m_nLastDataBar >= 0 && last != m_nLastDataBar) ClearGoodSignalHistory();
    m_nLastDataBar = last;
}

// The second argument is ignored. InitializeSolutions and the ranges come after SetEntriesBase
// because they work from the entry count in force.
void CTradeSystemGNImp::SetEntries(int count, int)
{
    const CEngineRandomScope random(&m_EngineRandom);
    SetEntriesBase(count);
    // The record owns its price arrays (they are not taken from a data object), so they never
    // need to be fetched again here.
    if (HasUsableData() && m_pBestSignal && m_pSpareSignal) InitializeSolutions(m_pData);
    SetupDataRanges();
}

void CTradeSystemGNImp::ClearDataPointers()
{
    CTradeSystemBaseImp::ClearDataPointers();
    m_Record.Clear();
}

void CTradeSystemGNImp::PrepareInputs()
{
    // Asked before the series are rebuilt and acted on after them, so that SetEntries hands the
    // signals the finished inputs.
    const int changed = m_Record.InputCountChanged();
    if (m_Record.BarCount > 0) SetupDataRanges();
    m_Record.AllocSeries(kTradeSysDataMaxInputs, -1, TRUE);
    m_Record.BuildInputs(m_InputScalers);
    if (changed) SetEntries(m_Params.TrainingEntries, 1);
}

int CTradeSystemGNImp::PickWindowStart()
{
    // The leading :: is needed, since the member of the same name hides the free function. The
    // draws come from m_WindowRandom, apart from the generator that keys the breeding streams.
    return ::PickWindowStart(
        m_TrainingRange, m_GoodSignalHistory, m_nPopulationSize,
        [this](int a, int b) { return static_cast<int>(m_WindowRandom.NextInRange(a, b)); },
        [this] { return m_WindowRandom.NextValue() * m_WindowRandom.GetScale(); });
}

// Does nothing while the pool has threads, so it can be called before every batch. Each thread
// installs the engine's generators for itself, because the scope made on the training thread does
// not reach it.
void CTradeSystemGNImp::StartPool(MultiThreadMgr& pool, std::vector<std::thread>& threads,
                                  std::atomic<int>& running, int workers,
                                  void (CTradeSystemGNImp::*worker)(int))
{
    if (!threads.empty()) return;
    // The events and the running flag must be there before the first thread: a worker tests the
    // flag at once, and would leave if it were still 0.
    pool.CreateWorkerEvents(workers, &pool == &m_EvalPool ? "TradeSystemGNImpTrainingLock"
                                                          : "TradeSystemGNImpCrossoverLock");
    running = 1;
    for (int t = 0; t < workers; ++t)
        threads.emplace_back([this, worker, t] {
            const CEngineRandomScope random(&m_EngineRandom);
            (this->*worker)(t);
        });
}

// The flag is cleared before the wake-up; in the other order a woken worker could find it set,
// wait again and hold up the join. On a pool without threads this has no effect, and a later
// StartPool starts afresh.
void CTradeSystemGNImp::StopPool(MultiThreadMgr& pool, std::vector<std::thread>& threads,
                                 std::atomic<int>& running)
{
    running = 0;
    pool.WakeWorkers(FALSE);
    for (std::thread& t : threads)
        if (t.joinable()) t.join();
    threads.clear();
}

void CTradeSystemGNImp::StartEvaluationWorkers()
{
    StartPool(m_EvalPool, m_EvalThreads, m_bEvalPoolRunning, m_nEvalWorkers,
              &CTradeSystemGNImp::EvaluationWorker);
}

void CTradeSystemGNImp::StopEvaluationWorkers()
{
    StopPool(m_EvalPool, m_EvalThreads, m_bEvalPoolRunning);
}

// Hands the numbers 0 to tasks - 1 to the workers and waits for them. FALSE means that training
// stopped, and then the members may be only partly worked through.
BOOL CTradeSystemGNImp::RunBatch(MultiThreadMgr& pool, int workers, int tasks)
{
    // Workers still finishing an aborted batch are let go first: they read what the next
    // batch's set-up writes.
    while (pool.GetBusyCount() > 0)
        Sleep(1);
    pool.SetThreadCount(tasks);
    pool.SetRunningCount(workers, TRUE);
    pool.WakeWorkers(FALSE);
    // The wait is cut into slices of 250 ms, and the flag is tested between them so that a stop
    // gets through.
    while (m_bKeepTraining.load() && pool.WaitForTasks(&m_bKeepTraining, 1, 250) != WAIT_OBJECT_0) {
    }
    // A batch that ended because training stopped is discarded as well.
    if (!m_bKeepTraining.load()) {
        pool.AbortTasks();
        return FALSE;
    }
    return TRUE;
}

// Takes member numbers one at a time, so faster workers do more of them. Results stay in the
// members; only failures, repair requests and the sign of a profit go back through shared atomics.
void CTradeSystemGNImp::EvaluationWorker(int t)
{
    const LONGLONG owner = NextEvaluationOwner();
    TComputeProfitParams& r = m_pEvalRecords[t];
    CCpuUsageLimiter& limiter = m_pCpuLimiters[t];
    unsigned run = 0;
    int interval = m_nThrottleInterval;
    int done = 0;
    while (m_bEvalPoolRunning.load()) {
        if (m_EvalPool.WaitForStart(t, TRUE) != WAIT_OBJECT_0) continue;
        if (!m_bEvalPoolRunning.load()) break;
        // The batch number goes into every AddThread and into TaskDone, which ties this worker's
        // calls to the batch it joined.
        const unsigned batch = m_EvalPool.JoinBatch();
        StartWorkerLimiter(limiter, run);
        for (int member = m_bKeepTraining.load() ? m_EvalPool.AddThread(1, batch) : -1; member >= 0;
             member = m_bKeepTraining.load() ? m_EvalPool.AddThread(1, batch) : -1) {
            if (const int sleep = ThrottleWorker(limiter, interval, done++)) Sleep(sleep);
            ITradeSignalBase* s = Member(member);
            if (s && s->ComputeProfit(&r) == S_OK) {
                if (r.Profit > 0) m_bSomeProfitSeen = 1;
                continue;
            }
            // An empty member slot counts as a failed computation, while code 1 is accepted even
            // if the call did not return S_OK.
            const int code = s ? r.ResultCode : -1;
            if (code == 1) continue;
            if (code == 3 || code == 6 || code == 7) {
                // The lowest request wins, so the repair chosen does not depend on thread timing.
                // Member 5 with code 6 gives 46 and member 2 with code 7 gives 23; 23 is kept, and
                // 23 % 8 yields code 7 again.
                const LONGLONG request = static_cast<LONGLONG>(member) * 8 + code;
                LONGLONG held = m_nRepairRequest.load();
                // A failed exchange reloads `held`, so the comparison is repeated against the
                // value another worker has just stored.
                while (request < held && !m_nRepairRequest.compare_exchange_weak(held, request)) {
                }
                continue;
            }
            // Any other code makes the whole evaluation fail. This worker takes no more members
            // but still reports to the pool below, or the batch would wait for it.
            m_pEvalReady[t] = 0;
            break;
        }
        (void)owner;
        m_EvalPool.TaskDone(batch);
    }
}

// Fills every worker's record with the same window and settings, runs the batch and gathers what
// the workers reported. FALSE covers both a stop and a failed computation; only the latter sets
// m_bEvaluationFailed.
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
    // Workers only ever lower this value, so kNoRepair has to lie above every possible member * 8
    // + code.
    m_nRepairRequest = kNoRepair;
    m_bSomeProfitSeen = 0;
    if (!RunBatch(m_EvalPool, m_nEvalWorkers, m_nPopulationSize)) return FALSE;
    m_bSomeProfit = m_bSomeProfitSeen.load();
    // The batch is not run again after a repair; the repaired inputs serve the next evaluation.
    if (const LONGLONG request = m_nRepairRequest.load(); request != kNoRepair)
        RepairInputs(static_cast<int>(request % 8));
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
    EnsureInputsReady(code);
}

// Tells whether a computation with this result code can go on: 1 when nothing was wrong or the
// inputs were rebuilt, 0 for a code it cannot help with. It does not repeat the computation
// itself.
int CTradeSystemGNImp::EnsureInputsReady(int code)
{
    switch (code) {
    case 1: return 1;
    case kInitStateNoData:
        // The record handed to every signal again; its inputs built when it has none yet.
        InitializeSolutions(m_pData);
        if (!m_Record.InputSeries[0]) PrepareInputs();
        return 1;
    case kInitStateNoInputs:
    case kInitStateNoCache: PrepareInputs(); return 1;
    default: return 0;
    }
}

// Evaluates on one window after another until the judgement is a success, a failure, or the
// threshold has reached 0.5. The return value is 1 only for a success; a stop or a failed batch
// returns 0.
int CTradeSystemGNImp::EvaluatePopulation(int pnlType)
{
    for (;;) {
        {
            // The confidence level reads it on the client's thread.
            CSingleLock lock(&m_DataLock, TRUE);
            CalcMinTradesPerYear(kGNLeastTradesPerYear, kGNMaturity);
        }
        // The lowest double marks the value as not yet taken. The first member with results
        // supplies it for the whole window.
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
            m_PassFlags[i] =
                p->PassesCriteria(&m_PassCriteria, m_Params.PosAllowed, m_bSomeProfit, m_dAcceptThreshold);
            passes += m_PassFlags[i] != 0;
        }
        m_nGoodSignals = passes;
        int beat = 0;
        // With two passes or fewer the flags are replaced by "beat buy and hold", which gives the
        // ranking something to go by. m_nGoodSignals keeps the real number of passes.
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

// Breeds one child per task number. Parents are drawn from the first m_nChildren places, which the
// reordering before has filled with the better-ranked members.
void CTradeSystemGNImp::ChildWorker(int t)
{
    CCOMContainer p1, p2, child;
    CCpuUsageLimiter& limiter = m_pChildCpuLimiters[t];
    unsigned run = 0;
    int interval = m_nThrottleInterval;
    int c = 0;
    while (m_bChildPoolRunning.load()) {
        if (m_ChildPool.WaitForStart(t, TRUE) != WAIT_OBJECT_0) continue;
        if (!m_bChildPoolRunning.load()) break;
        const unsigned batch = m_ChildPool.JoinBatch();
        StartWorkerLimiter(limiter, run);
        const int children = m_nChildren;
        // With 200 members and 60 children, the children take places 138 to 197. The last two
        // places, 198 and 199, are left for the random members.
        const int first = m_nPopulationSize - children - 2;
        for (int j = m_bKeepTraining.load() && children > 0 ? m_ChildPool.AddThread(1, batch) : -1; j >= 0;
             j = m_bKeepTraining.load() ? m_ChildPool.AddThread(1, batch) : -1) {
            if (const int sleep = ThrottleWorker(limiter, interval, c++)) Sleep(sleep);
            // The stream belongs to the child and not to the worker, so it makes no difference
            // which thread breeds it.
            CRandomGenerator& stream = m_ChildStreams[j];
            int a = 0, b = 0;
            DrawParents(children, stream, a, b);
            PutSignal(p1, Member(a));
            PutSignal(p2, Member(b));
            PutSignal(child, Member(first + j));
            // A copy of its own, because the stream differs per child and m_MutationParams is
            // shared by all workers.
            TNNMutationParams params = m_MutationParams;
            params.m_pStream = &stream;
            // A crossover that fails leaves the child as it was, as the signal's interface would.
            try {
                if (CTradeSignalGNImp* bred = FindGNSignal(&child))
                    bred->Crossover(FindGNSignal(&p1), FindGNSignal(&p2), m_dCrossoverRate, &stream);
            } catch (...) {
            }
            // Runs after a failed crossover too, so the child still changes.
            child.m_pTradeSignalBase->Mutate(&params);
        }
        // The references are dropped before the batch is reported done; afterwards the training
        // thread works on these members.
        p1.ReleaseAll();
        p2.ReleaseAll();
        child.ReleaseAll();
        m_ChildPool.TaskDone(batch);
    }
}

// Expects the population in ranked order. It ages the survivors, breeds the children in a batch,
// makes them unique one by one on the training thread and randomises the last two members.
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
        // A member aged 1 has been through too little to count as a pass, though it still counts
        // in the divisor: 69 passes among 138 survivors give 0.5.
        if (age > 1 && Member(i)->get_ProfitAndLoss(3, &p) == S_OK && p)
            passes += p->PassesCriteria(&m_PassCriteria, m_Params.PosAllowed, m_bSomeProfit,
                                        m_dAcceptThreshold) != 0;
    }
    {
        // CalcConfidenceLevel reads the ratio under the same lock, possibly on another thread.
        CSingleLock lock(&m_DataLock, TRUE);
        m_dSurvivorPassRatio = survivors > 0 ? static_cast<double>(passes) / survivors : 0.0;
    }
    m_MutationParams.m_Step = MutationStep(m_nGenerations);
    // The generation's draw on the engine's generator, then one stream per child from it: the
    // breeding depends on the seed, the generation and the child alone.
    const LONGLONG key = m_Random.NextValue();
    while (static_cast<int>(m_ChildStreams.size()) < m_nChildren)
        m_ChildStreams.emplace_back(CRandomGenerator::kLargestModulus);
    for (int j = 0; j < m_nChildren; ++j)
        m_ChildStreams[j].SetStream(key, j);

    StartPool(m_ChildPool, m_ChildThreads, m_bChildPoolRunning, m_nChildThreads,
              &CTradeSystemGNImp::ChildWorker);
    // After a stop the children may be half bred, so the uniqueness step and the random members
    // are left out.
    if (!RunBatch(m_ChildPool, m_nChildThreads, m_nChildren)) return;

    CCOMContainer& child = m_Containers[2];
    for (int j = 0; j < m_nChildren; ++j) {
        PutSignal(child, Member(survivors + j));
        m_nUniqueTries = 1;
        // The mutations that make a child unique go on drawing from its stream.
        m_MutationParams.m_pStream = &m_ChildStreams[j];
        MakeUnique(1, &child);
        // UpdateBestSignal mutates with these same parameters later and must not go on drawing
        // from a child's stream.
        m_MutationParams.m_pStream = nullptr;
    }
    child.ReleaseAll();
    // Two fresh random members each generation keep new material coming in whatever the ranking
    // favours.
    for (int i = m_nPopulationSize - 2; i < m_nPopulationSize; ++i)
        Member(i)->Randomize();
}

// ---- the workers' limiters ---------------------------------------------------------------------------

void CTradeSystemGNImp::StartWorkerLimiter(CCpuUsageLimiter& limiter, unsigned& run)
{
    // Train raises m_nRun, so each worker starts its limiter once per run. It has to do so itself,
    // because GetCurrentThread gives a handle that means the calling thread.
    const unsigned now = m_nRun.load();
    if (run == now) return;
    run = now;
    std::lock_guard<std::mutex> lock(m_LimitersLock);
    // If the limiter cannot be started, the worker runs at full speed instead of failing.
    if (!limiter.Start(GetCurrentThread(), m_dWorkerShare.load(), CCpuUsageLimiter::kThreadMode))
        limiter.SetTargetUsage(1.0);
}

// Returns the milliseconds to sleep and leaves the sleeping to the caller, so that m_LimitersLock
// is not held meanwhile.
int CTradeSystemGNImp::ThrottleWorker(CCpuUsageLimiter& limiter, int& interval, int count)
{
    if (!m_bThrottling.load() || !m_bKeepTraining.load()) return 0;
    std::lock_guard<std::mutex> lock(m_LimitersLock);
    if (!limiter.IsStarted()) return 0;
    int sleep = 0;
    // Every 50th call lets the limiter measure and set the interval anew; in between, every
    // interval-th call sleeps. With an interval of 10 those are calls 0, 10, 20 and so on, and at
    // a call where both apply the second value counts.
    if (count % 50 == 0) sleep = limiter.ThrottleStep(&interval, FALSE);
    if (interval > 0 && count % interval == 0) sleep = static_cast<int>(limiter.GetSleepTime());
    return sleep;
}

CTimeSpan CTradeSystemGNImp::SumWorkerTimes()
{
    std::lock_guard<std::mutex> lock(m_LimitersLock);
    return SumLimitersTime(m_pCpuLimiters.get(), m_nLimiters);
}

// Without a run m_ElapsedTime already includes the workers' time, which TrainingLoop adds at its
// end. During a run that time is added here. The pointer leads to a member that the next call
// overwrites.
CTimeSpan* CTradeSystemGNImp::GetTotalTrainTime()
{
    if (!m_nTrainingState.load()) {
        m_TotalTrainTime = m_ElapsedTime;
        return &m_TotalTrainTime;
    }
    const CTimeSpan base = *CTradeSystemBaseImp::GetTotalTrainTime();
    m_TotalTrainTime = CTimeSpan(base.GetTotalSeconds() + SumWorkerTimes().GetTotalSeconds());
    return &m_TotalTrainTime;
}

// A target of 0.5 on 8 processors gives each thread 0.0625. A target of 1.0 or more turns the
// sleeping in ThrottleWorker off.
void CTradeSystemGNImp::SetTargetCPUUsage(double target)
{
    CTradeSystemBaseImp::SetTargetCPUUsage(target);
    m_dWorkerShare = target / GNProcessorCount();
    m_bThrottling = target < 1.0;
    std::lock_guard<std::mutex> lock(m_LimitersLock);
    SetLimitersTarget(m_pCpuLimiters.get(), m_nLimiters, m_dWorkerShare.load());
}

// ---- ranking and the best signal ---------------------------------------------------------------------

void CTradeSystemGNImp::RankPopulation(int pnlType)
{
    // Ranks the members by each criterion and adds the weighted ranks into one score. The sorted
    // result stays in m_RankSorters[1], from which TrainingLoop reorders the population.
    CollectMemberPnLs(pnlType);
    if (!m_bKeepTraining.load()) return;
    std::vector<ITradeSignalBase*>& members = m_RankMembers;
    members.resize(m_nPopulationSize);
    for (int i = 0; i < m_nPopulationSize; ++i)
        members[i] = Member(i);
    TRankingContext ctx;
    ctx.PopulationSize = m_nPopulationSize;
    ctx.MemberPnLs = m_MemberPnLs.data();
    ctx.Members = members.data();
    ctx.MinTradesPerYear = m_fMinTradesPerYear;
    ctx.DataBarCount = m_pData ? m_pData->BarCount : 0;
    m_PassFlags.resize(std::max<size_t>(m_PassFlags.size(), m_nPopulationSize), 0);
    TSorter<double>& criteria = m_RankSorters[4];
    // With fewer than 6 good signals and a best signal that has reached maturity, the ranking goes
    // by annual return alone.
    const bool reduced = m_nGoodSignals < 6 && GetBestSignalAge(nullptr) >= kGNMaturity;
    if (reduced)
        RankBy(ctx, kRankAnnualReturn, pnlType, &criteria, m_PassFlags.data());
    else
        RankByCriteria(ctx, m_PassCriteria, m_Params, pnlType, &criteria, m_PassFlags.data());

    // The ratio shifts weight between ranks 1 and 3: at 0.5 both factors are 1, at 1.0 they are
    // 1.5 and 0.5.
    const double k = m_Params.OptimizationRatio;
    const double* W = m_Params.RankWeights;
    TSorter<double>& overall = m_RankSorters[1];
    overall.ResetEntries();
    for (int i = 0; i < m_nPopulationSize; ++i) {
        INT R[11] = {};
        for (int type = 1; type <= 10; ++type)
            members[i]->get_Rank(type, &R[type]);
        // Ranks and weights do not run in parallel: ranks 6 to 9 take W[3] to W[6], and ranks 4
        // and 5 take W[7] and W[8]. A reordered weight table would change the meaning of stored
        // settings.
        const double score = reduced ? R[1]
                                     : (k + 0.5) * R[1] * W[0] + R[2] * W[1] + (1.5 - k) * R[3] * W[2] +
                                           R[6] * W[3] + R[7] * W[4] + R[8] * W[5] + R[9] * W[6] +
                                           R[4] * W[7] + R[5] * W[8] + R[10] * W[9];
        overall[i].m_nIndex = i;
        overall[i].m_Key = score;
    }
    overall.Sort(RankingOrder{false}, m_nPopulationSize);
    AssignRanks(ctx, kRankOverall, overall.GetEntries(), 0);
    // PickWindowStart reads this count, so a window on which many signals passed is drawn less
    // often.
    if (m_nWindowStart >= 0 && m_nWindowStart < static_cast<int>(m_GoodSignalHistory.size()))
        m_GoodSignalHistory[m_nWindowStart] = m_nGoodSignals;
}

// The top member must pass, and must either win the comparison or face a best signal that does not
// pass. If only one of the returns is positive, that one decides. Otherwise the confidence levels
// do, with a tolerance of 0.01: 0.700 replaces 0.705. The levels come as functions so that they
// are computed only when needed.
int DecideBestReplacement(int topPasses, int bestPasses, int topWins, double topReturn, double bestReturn,
                          const std::function<double()>& topLevel, const std::function<double()>& bestLevel)
{
    if (!topPasses || !(topWins || !bestPasses)) return 0;
    if ((topReturn > 0) != (bestReturn > 0)) return topReturn > 0;
    return topLevel() >= bestLevel() - 0.01;
}

// Recomputes the best signal over all its ranges and, unless bestOnly is set, the top member too.
// Callers such as UpdateBestSignal hold the data lock already, so that lock must allow re-entry.
// Train reads m_BestProfitParams.ResultCode afterwards, and only with bestOnly does that code
// surely describe the best signal.
int CTradeSystemGNImp::EvaluateBestSignal(int bestOnly)
{
    CSingleLock lock(&m_DataLock, TRUE);
    if (!m_pBestSignal) return 0;
    TComputeProfitParams& bp = m_BestProfitParams;
    AttachDataToRequest(bp);
    bp.PositionSide = m_Params.PosAllowed;
    bp.PnLType = -1;
    bp.TargetTradesPerYear = 0.5 * m_fMinTradesPerYear;
    bp.StartingValue = m_Params.StartingValue;
    bp.CostPerTrade = m_Params.CostPerTrade;
    bp.Target = nullptr;
    CCOMContainer& c = m_Containers[0];
    PutSignal(c, m_pBestSignal.Get());
    // A repair of the inputs counts as success, although the computation is not repeated here.
    int ok = ComputeSignalProfit(&c, &bp) || EnsureInputsReady(bp.ResultCode);
    // The top member's results are wanted also when the best signal has none (a reset one).
    if (!bestOnly && !m_Population.empty() && Member(0)) {
        PutSignal(c, Member(0));
        // `ok` stands last so that the top member is computed even when the best signal failed.
        ok = (ComputeSignalProfit(&c, &bp) || EnsureInputsReady(bp.ResultCode)) && ok;
    }
    c.ReleaseAll();
    return ok;
}

// Copies the top member over the best signal when it is judged better, or in any case with
// `force`. `check` is for the training loop, where a best signal that stays has its confidence
// refreshed from time to time.
int CTradeSystemGNImp::UpdateBestSignal(int check, int force)
{
    if (m_bDestroying.load()) return 0;
    CSingleLock lock(&m_DataLock, TRUE);
    if (!m_pBestSignal || m_Population.empty() || !Member(0)) return 0;
    EvaluateBestSignal(0);
    ITradeSignalBase* top = Member(0);
    TTransactionsGroup* best[3] = {};
    TTransactionsGroup* mine[3] = {};
    // All three lists of both signals must have results; if one is missing, nothing is compared or
    // replaced.
    for (int t = 0; t < 3; ++t) {
        m_pBestSignal->get_Transactions(t, &best[t]);
        top->get_Transactions(t, &mine[t]);
        if (!best[t] || !mine[t] || !best[t]->ProfitAndLoss || !mine[t]->ProfitAndLoss) return 0;
    }
    CalcMinTradesPerYear(kGNLeastTradesPerYear, kGNMaturity);
    TProfitAndLoss& topA = *mine[0]->ProfitAndLoss;
    TProfitAndLoss& bestA = *best[0]->ProfitAndLoss;
    int replace = 0;
    // Equal results mean that the top member is in effect the best signal itself, so comparing the
    // two could bring nothing.
    if (topA == m_BestPnL) {
        // The population has stalled on the best signal: the top member moves on instead.
        m_MutationParams.m_Step = MutationStep(m_nGenerations);
        top->Mutate(&m_MutationParams);
    } else {
        const int topPasses =
            topA.PassesCriteria(&m_PassCriteria, m_Params.PosAllowed, m_bSomeProfit, m_dAcceptThreshold);
        const int bestPasses =
            bestA.PassesCriteria(&m_PassCriteria, m_Params.PosAllowed, m_bSomeProfit, m_dAcceptThreshold);
        const int wins = topPasses ? CompareSignals(mine[0], best[0], m_PassCriteria, m_Params.PosAllowed, 1,
                                                    m_dAcceptThreshold)
                                   : 0;
        CCOMContainer topC, bestC;
        PutSignal(topC, top);
        PutSignal(bestC, m_pBestSignal.Get());
        replace = DecideBestReplacement(
            topPasses, bestPasses, wins, topA.CalcAnnualReturn(), bestA.CalcAnnualReturn(),
            [&] { return CalcConfidenceLevel(&topC); }, [&] { return CalcConfidenceLevel(&bestC); });
        topC.ReleaseAll();
        bestC.ReleaseAll();
    }
    if (force || replace) {
        CCOMContainer& c = m_Containers[1];
        PutSignal(c, top);
        // SetTo copies into the best signal's own object, so the top member stays in the
        // population and can go on changing.
        m_pBestSignal->SetTo(&c);
        c.ReleaseAll();
        TProfitAndLoss* p = nullptr;
        m_pBestSignal->get_ProfitAndLoss(0, &p);
        if (p) m_BestPnL = *p;
        // A forced copy is a new start and not progress, so the generation of the last improvement
        // stays.
        if (!force) m_nLastImprovement = m_nGenerations;
        CalcConfidenceLevel(nullptr);
    } else if (check) {
        // A best signal below maturity is scored every generation, an older one only every tenth.
        if (GetBestSignalAge(nullptr) < kGNMaturity || m_nGenerations % 10 == 0) CalcConfidenceLevel(nullptr);
        INT age = 0;
        top->IncrementGenerationsSurvived(&age);
    }
    // A forced copy that was not judged better still returns 0.
    return replace;
}

// Scores a signal from the statistics of its three transaction lists. Only the best signal's level
// is stored and announced; a signal passed in merely gets its level returned, which is what
// UpdateBestSignal uses to compare two of them.
double CTradeSystemGNImp::CalcConfidenceLevel(CCOMContainer* container)
{
    CSingleLock lock(&m_DataLock, TRUE);
    // The container's network signal, or its base slot's signal as the engine's own containers
    // hold it; without either the best signal is scored.
    ComPtr<ITradeSignalBase> given;
    if (container && container->m_pTradeSignalBase)
        given = container->m_pTradeSignalBase;
    else if (container && container->m_pTradeSignalGN)
        container->m_pTradeSignalGN->QueryInterface(IID_ITradeSignalBase, given.GetVoidAddressOf());
    const bool forBest = !given;
    ITradeSignalBase* s = forBest ? m_pBestSignal.Get() : given.Get();
    if (!s) return 0;
    TTransactionsGroup* lists[3] = {};
    for (int t = 0; t < 3; ++t) {
        s->get_Transactions(t, &lists[t]);
        if (!lists[t] || !lists[t]->ProfitAndLoss) return 0;
    }
    TProfitAndLoss stats[3];
    for (int t = 0; t < 3; ++t)
        ComputeStatisticsApart(*lists[t], stats[t]);
    const auto store = [&](double level) {
        const bool changed = level != m_dConfidenceLevel;
        m_dConfidenceLevel = level;
        // The views are told only of a changed level. The message carries the address of the
        // member, so it always leads to the current value.
        if (changed && m_pProgramManager)
            m_pProgramManager->BroadcastMessage(UM_SETTINGCHANGED, 4,
                                                reinterpret_cast<LPARAM>(&m_dConfidenceLevel), TRUE);
    };
    // Without trades there is nothing to measure. For the best signal the 0 is stored even before
    // the first generation, unlike a computed level.
    if (stats[0].AllTrades.NumTrades == 0) {
        if (forBest) store(0.0);
        return 0;
    }
    TGNRangeMeasures m[3];
    for (int t = 0; t < 3; ++t)
        m[t] = MeasureGNRange(*lists[t], stats[t], m_Params.PosAllowed);
    TGNConfidenceInputs in;
    in.OptimizationRatio = m_Params.OptimizationRatio;
    in.MinTradesPerYear = m_fMinTradesPerYear;
    in.SurvivorPassRatio = m_dSurvivorPassRatio;
    in.StoredLevel = m_dConfidenceLevel;
    INT age = 0;
    if (forBest)
        age = GetBestSignalAge(nullptr);
    else
        s->get_GenerationsSurvived(&age);
    in.GenerationsSurvived = age;
    const double level = ScoreGNConfidence(m[0], m[1], m[2], in);
    // Before the first generation the level is returned but not stored.
    if (forBest && m_nGenerations >= 1) store(level);
    return level;
}

// ---- training --------------------------------------------------------------------------------------

int CTradeSystemGNImp::Train()
{
    // Returns 1 when a run was started, is already active or will be tried again by the timer, and
    // 0 when it was refused. The lock is held to the end, so the new thread's first step that
    // needs it waits until this set-up is complete.
    CSingleLock lock(&m_DataLock, TRUE);
    const int entriesBefore = m_Params.TrainingEntries;
    const int code = CheckTrainingStart();
    // A load under way: tried again on the window's timer; without a window nothing would retry.
    if (code == kStartLoading || code == kStartLoadPending)
        return SetEngineTimer(kTrainRetryTimer, TradeSystemWaitLimits().TrainRetryMs) ? 1 : 0;
    if (code == kStartActive) return 1;
    if (code != kStartOk) return 0;
    if (!m_bInitialized) {
        m_bNewData = 1;
        Reset();
    }
    INT state = 0;
    m_pBestSignal->get_InitState(&state);
    // The start fitted the entry count into the loaded bars (a new file whose training length
    // outgrew the data it loaded first): the best signal's last computation was over ranges that
    // no longer exist, and its skipped result would end the run before it began.
    if (m_Params.TrainingEntries != entriesBefore) EvaluateBestSignal(1);
    // This is the result of the last computation made with these parameters. Missing data or
    // inputs are made good here; any other code ends the run before a thread exists.
    switch (m_BestProfitParams.ResultCode) {
    case 1: break;
    case kInitStateNoData:
        InitializeSolutions(m_pData);
        if (!m_Record.InputSeries[0]) PrepareInputs();
        break;
    case kInitStateNoInputs:
    case kInitStateNoCache: PrepareInputs(); break;
    default: FinishTraining(); return 0;
    }
    m_dWorkerShare = m_dTargetCPUUsage / GNProcessorCount();
    m_bThrottling = m_dTargetCPUUsage < 1.0;
    // Raised before the thread starts, so that the workers see a new run and start their limiters
    // again.
    ++m_nRun;
    {
        std::lock_guard<std::mutex> limiters(m_LimitersLock);
        InitLimitersSleep(m_pCpuLimiters.get(), m_nLimiters, 100);
        SetLimitersTarget(m_pCpuLimiters.get(), m_nLimiters, m_dWorkerShare.load());
    }
    InitLimitersSleep(&m_CpuLimiter, 1, 100);
    m_CpuLimiter.SetIntervalRange(2, 500);
    m_CpuLimiter.SetLimits(2.0, 50.0);
    StartTrainingThread([this] {
        InstallExceptionTranslator(kTrainingTask);
        if (!m_CpuLimiter.Start(GetCurrentThread(), m_dWorkerShare.load(), CCpuUsageLimiter::kThreadMode))
            m_CpuLimiter.Start(GetCurrentThread(), 1.0, CCpuUsageLimiter::kThreadMode);
        TrainingLoop();
    });
    return 1;
}

BOOL CTradeSystemGNImp::OnEngineMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    if (message != WM_TIMER || wParam != kTrainRetryTimer)
        return CTradeSystemBaseImp::OnEngineMessage(message, wParam, lParam, result);
    result = 0;
    // A window timer repeats until it is killed. If the load is still under way, Train sets it
    // again.
    KillEngineTimer(kTrainRetryTimer);
    // Refused: the views hear that the run is over.
    if (!Train()) {
        m_StartedTrainingTime = CTime::GetCurrentTime();
        FinishTraining();
    }
    return TRUE;
}

// One turn is a possible pause, an evaluation, a ranking, a generation and an update of the best
// signal. The flags are tested again between the steps, so a stop or a pending load does not wait
// for the whole turn.
void CTradeSystemGNImp::TrainingLoop()
{
    const int limit = TradeSystemWaitLimits().GenerationLimit;
    int c = 0, improved = 0, generations = 0;
    try {
        for (;;) {
            while (m_bLoadingData.load() && !m_bDestroying.load())
                Sleep(50);
            // The pause point is taken whenever a pause was asked for, a pending load included:
            // that load is read there.
            bool stepped = false;
            if (m_bKeepTraining.load() && IsGateClosed()) {
                stepped = true;
                // FALSE means that the run has already been ended there, so the closing steps
                // below must not run a second time.
                if (!WaitForTrainingLock()) return;
            }
            const auto goesOn = [this] { return m_bKeepTraining.load() && !m_bLoadPending.load(); };
            if (goesOn()) {
                stepped = true;
                const int success = EvaluatePopulation(3);
                // After an unsuccessful evaluation the old order is kept, unless the best signal
                // is still young enough for any ranking to help.
                const int rank = success || GetBestSignalAge(nullptr) < kGNMaturity ? 1 : 0;
                if (m_bSomeSignalTrades == 1) {
                    if (rank && goesOn()) {
                        RankPopulation(3);
                        ReorderPopulation(&m_RankSorters[1]);
                    }
                    if (goesOn()) {
                        RunGeneration();
                        ++m_nGenerations;
                        ++generations;
                    }
                    if (goesOn()) improved = UpdateBestSignal(1, 0);
                    if (m_bKeepTraining.load()) {
                        // Full results go out only after an improvement and after the first
                        // generation; otherwise a short message with the generation number is
                        // enough. The id is cut to its low 32 bits to fit the message parameter.
                        if (!improved && m_nGenerations != 1) {
                            PostToParent(UM_GENERATIONDONE, static_cast<WPARAM>(m_nID & 0xFFFFFFFFull),
                                         m_nGenerations);
                        } else {
                            m_Results.LastSignalTime = CTime::GetCurrentTime();
                            RefreshResults(1);
                        }
                    }
                }
            }
            // A turn in which nothing could run does not spin.
            if (!stepped) Sleep(50);
            ++c;
            if (limit > 0 && generations >= limit) m_bKeepTraining = 0;
            if (!m_bKeepTraining.load()) break;
            // The early stop is tested after an improvement, and otherwise every 50 turns.
            if (improved || c % 50 == 0) {
                c = 0;
                CheckEarlyStop();
            }
        }
    } catch (...) {
        // An exception ends the run like a stop, so the closing steps below are still taken.
        m_bKeepTraining = 0;
    }
    m_Results.LastSignalTime = CTime::GetCurrentTime();
    try {
        EvaluateBestSignal(1);
    } catch (...) {
    }
    // Added before the run is closed, because GetTotalTrainTime returns m_ElapsedTime alone once
    // the training state is 0.
    m_ElapsedTime = CTimeSpan(m_ElapsedTime.GetTotalSeconds() + SumWorkerTimes().GetTotalSeconds());
    FinishTraining();
}

// Starts over with a new population. With usable data the top member is forced in as the best
// signal, so there is a result to show at once. The messages go out after the inner block has
// released the data lock.
void CTradeSystemGNImp::Reset()
{
    const CEngineRandomScope random(&m_EngineRandom);
    {
        // The population and the best signal change under the data lock: a finished load's
        // worker ranks them while it holds that lock.
        CSingleLock lock(&m_DataLock, TRUE);
        m_dSurvivorPassRatio = 0;
        m_bInitialized = 1;
        m_bMissingFieldsWarned = 0;
        ResetBase();
        if (HasUsableData()) {
            SetEntries(m_Params.TrainingEntries, 0);
            UpdateBestSignal(0, 1);
        }
    }
    if (m_pProgramManager) m_pProgramManager->BroadcastMessage(UM_TRADESYSRESET, 0, 0, TRUE);
    RefreshResults(1);
}

// The caller must hold m_DataLock, since the shared m_BestProfitParams and m_Containers[0] are
// used. Unlike EvaluateBestSignal, it asks for no least number of trades.
int CTradeSystemGNImp::ComputeBestForCaller()
{
    TComputeProfitParams& bp = m_BestProfitParams;
    AttachDataToRequest(bp);
    bp.TargetTradesPerYear = 0;
    bp.StartingValue = m_Params.StartingValue;
    bp.PositionSide = m_Params.PosAllowed;
    bp.PnLType = -1;
    bp.CostPerTrade = m_Params.CostPerTrade;
    bp.Target = nullptr;
    CCOMContainer& c = m_Containers[0];
    PutSignal(c, m_pBestSignal.Get());
    ComputeSignalProfit(&c, &bp);
    c.ReleaseAll();
    return bp.ResultCode;
}

// Copies the best signal into the caller's signal, after computing it afresh. Returns 0 while a
// load is under way and when there is no data, no population or no target.
int CTradeSystemGNImp::GetBestSignal(CCOMContainer* container)
{
    const CEngineRandomScope random(&m_EngineRandom);
    if (m_Population.empty() || m_bLoadingData.load() || !HasUsableData() || !container) return 0;
    CSingleLock lock(&m_DataLock, TRUE);
    if (!m_pBestSignal) return 0;
    // Clears the flag on every way out, exceptions included. It is declared after the lock, so it
    // is destroyed while the lock is still held.
    struct Retry {
        std::atomic<int>& flag;
        ~Retry() { flag = 0; }
    } retry{m_bInGetBestSignal};
    // One more computation after the inputs were repaired, for this call only; loads wait for it.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int code = ComputeBestForCaller();
        if (code == 1) {
            ITradeSignalBase* target = nullptr;
            ComPtr<ITradeSignalBase> viaNetwork;
            // The network slot comes first here, whereas CalcConfidenceLevel looks at the base
            // slot first. viaNetwork holds the reference for as long as target is in use.
            if (container->m_pTradeSignalGN &&
                container->m_pTradeSignalGN->QueryInterface(IID_ITradeSignalBase,
                                                            viaNetwork.GetVoidAddressOf()) == S_OK)
                target = viaNetwork.Get();
            else
                target = container->m_pTradeSignalBase;
            if (!target) return 0;
            CCOMContainer& c = m_Containers[0];
            PutSignal(c, m_pBestSignal.Get());
            const HRESULT hr = target->SetTo(&c);
            c.ReleaseAll();
            return hr == S_OK ? 1 : 0;
        }
        // Only the first attempt may repair; a second failure gives up, so the loop cannot go on
        // repairing.
        if (attempt == 1 || !EnsureInputsReady(code)) return 0;
        m_bInGetBestSignal = 1;
    }
    return 0;
}

// ---- a loaded data file -----------------------------------------------------------------------------

void CTradeSystemGNImp::HandleDataLoaded(int code)
{
    // Runs on the data-loaded worker. New data is taken in only while no run is active or the
    // training thread has granted a pause, because that thread reads the same record.
    const CEngineRandomScope random(&m_EngineRandom);
    if (m_bDestroying.load()) return;
    const bool judged = code == kLoadFailed || (code >= kLoadUnchanged && code <= 5) || code == kLoadNoFile ||
                        code == kLoadTooFew || code == kLoadNoClose || code == kLoadNoServer;
    // A load that brought nothing, with no usable data from before, leaves a run nothing to train
    // on.
    if (judged && m_bKeepTraining.load() && !HasUsableData()) m_bKeepTraining = 0;
    BOOL granted = FALSE;
    bool blocked = false;
    if (code == kLoadDone) {
        if (m_nTrainingState.load()) {
            granted = RequestTrainingPause();
            if (granted) {
                ApplyData();
            } else {
                // Read again at the next pause: the run's own pause point takes a pending load.
                blocked = true;
                m_LoadedFileTime = CTime(0);
                m_bLoadPending = 1;
                SetEngineTimer(kLoadRetryTimer, TradeSystemWaitLimits().LoadRetryMs);
            }
        } else {
            ApplyData();
        }
    }
    // Cleared before the pause is released, or the training thread could wake only to find the
    // flag set and sleep again.
    m_bLoadingData = 0;
    if (granted) ReleaseTrainingPause();
    PostToParent(UM_TRADESYSDATALOADED, static_cast<WPARAM>(code),
                 static_cast<LPARAM>(m_nID & 0xFFFFFFFFull));
    if (!HasUsableData()) return;
    // After a successful ApplyData the best signal has just been recomputed by UpdateBestSignal;
    // in the other cases that is done here.
    if (code != kLoadDone || blocked) EvaluateBestSignal(1);
    RefreshResults(1);
}

// Fits the engine to a newly loaded record: inputs first, then the entry count and ranges, then
// the best signal. The caller sees to it that no training step runs meanwhile.
void CTradeSystemGNImp::ApplyData()
{
    CSingleLock lock(&m_DataLock, TRUE);
    // The notice appears once; Reset clears the flag, and the archive carries it along.
    if (!m_bMissingFieldsWarned) {
        const CString missing = ListMissingPriceFields(m_Record);
        if (!missing.IsEmpty()) {
            m_bMissingFieldsWarned = 1;
            ShowMessageBoxAsync(m_pProgramManager, FormatMissingFieldsNotice(missing), 0,
                                kRememberedNoticeType, kMessageTask);
        }
    }
    PrepareInputs();
    m_nLoadedEntries = m_Record.BarCount;
    // The bars needed before the first signal do not count as entries: 1000 bars with 50 start
    // bars would give 950.
    SetEntries(m_Record.BarCount - GetMinStartBars(1), 0);
    if (!m_Record.ClosePrices || m_Record.BarCount < m_Record.MinBars) m_Record.NoData = TRUE;
    if (m_nGenerations >= 1 && m_pBestSignal) {
        INT trades = 0;
        m_pBestSignal->get_NumberOfTrades(&trades);
        // A best signal of age 0 without a single trade holds nothing worth keeping, so the
        // population starts over on the new data.
        if (GetBestSignalAge(nullptr) == 0 && trades == 0) Reset();
    }
    if (!UpdateBestSignal(0, 0)) {
        // -1.0 marks a level not yet computed. A level that exists is announced again, since the
        // views have new data in front of them.
        if (m_dConfidenceLevel == -1.0)
            CalcConfidenceLevel(nullptr);
        else if (m_pProgramManager)
            m_pProgramManager->BroadcastMessage(UM_SETTINGCHANGED, 4,
                                                reinterpret_cast<LPARAM>(&m_dConfidenceLevel), TRUE);
    }
}

// ---- the archive section ----------------------------------------------------------------------------

void CTradeSystemGNImp::Serialize(CArchive& ar)
{
    // Failures in the sections are reported through m_bSerializeFailed; a refused pause is
    // reported by an exception.
    const CEngineRandomScope random(&m_EngineRandom);
    if (m_nTrainingState.load())
        ShowMessageBoxAsync(m_pProgramManager, "Serializing GN Trade System While Training!", 0, 0,
                            kMessageTask);
    // A store during a run waits for the pause before it takes the data lock, which the training
    // thread needs to reach its pause point; refused, nothing is written.
    if (ar.IsStoring() && m_nTrainingState.load() && !RequestTrainingPause()) {
        // A refused request is withdrawn as well, so that the run is not left with a request
        // standing.
        ReleaseTrainingPause();
        AfxThrowArchiveException(CArchiveException::genericException, "CTradeSystemBaseImp");
    }
    // A load ends the run first, outside the data lock: the run's last steps take that lock.
    if (ar.IsLoading() && m_nTrainingState.load()) StopTraining(1);
    CSingleLock lock(&m_DataLock, TRUE);
    // Releases the pause on every way out of a store, early returns and exceptions included.
    struct Release {
        CTradeSystemGNImp* e;
        bool storing;
        ~Release()
        {
            if (storing) e->ReleaseTrainingPause();
        }
    } release{this, ar.IsStoring() != FALSE};
    m_bSerializeFailed = 0;
    if (SerializeBaseSection(ar) < 0) {
        m_bSerializeFailed = 1;
        return;
    }
    // Weights read with the base section never survive: the network engine ranks by its own.
    SetDefaultRankWeights();
    int version = kGNVersion;
    if (SerializeRangedInt(ar, version, TRange<int>(1, 2), 1, "CTradeSystemGNImp") != 0) {
        m_bSerializeFailed = 1;
        return;
    }
    TRange<int> reservedRange(0, 0);
    if (ar.IsStoring()) {
        // The literal zeros are written as int and match the three reads into `reserved` below.
        // Order and types must stay the same on both sides, or everything after them is read from
        // the wrong place.
        ar << m_dSurvivorPassRatio << m_dConfidenceLevel << 0 << 0 << m_bMissingFieldsWarned << 0;
        SerializeRange(ar, reservedRange);
    } else {
        int reserved;
        ar >> m_dSurvivorPassRatio >> m_dConfidenceLevel >> reserved >> reserved >> m_bMissingFieldsWarned >>
            reserved;
        // Recomputed on the next query.
        if (m_dConfidenceLevel == 0.0) m_dConfidenceLevel = -1.0;
        // Keeps the next Train from calling Reset, which would throw away the population just
        // read.
        m_bInitialized = 1;
        SerializeRange(ar, reservedRange);
    }
    // UpdateBestSignal compares the top member with this record, so a restored engine still
    // recognises a top member equal to its best signal.
    m_BestPnL.Serialize(ar, 1, 1);
}
