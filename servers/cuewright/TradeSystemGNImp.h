// CTradeSystemGNImp: the engine that evolves 250 network trade signals on the prepared price data
// of one security. The data record holds the network input series that every member reads; the
// engine builds them once per data load, sets up the index ranges and picks the evaluation
// windows in the training range. Each generation scores the members over a pool of evaluation
// workers, ranks them, breeds children over a pool of child workers and lets the top member
// challenge the best signal.
#pragma once

#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/system/CpuLimiters.h"
#include "foundation/system/ThreadPool.h"
#include "interfaces/TSeriesStats.h"
#include "servers/cuewright/GNInputs.h"
#include "servers/cuewright/TradeSignalGNImp.h"
#include "servers/cuewright/TradeSystemBaseImp.h"

class CArchive;

inline constexpr int kGNPopulationSize = 250;
inline constexpr int kGNStartBars = 8;
// The capacity the engine's data record is made with (its least number of bars).
inline constexpr int kGNMinDataBars = 200;
inline constexpr float kGNLeastTradesPerYear = 6.0f;
inline constexpr int kGNMaturity = 100;

// The price fields a file lacks, as the missing-fields notice names them ("Open, High and Low");
// empty when the file has all of them.
CString ListMissingPriceFields(const TTradeSysData<float>& data);
// The missing-fields notice for that list; "this value" when only one field is missing.
CString FormatMissingFieldsNotice(const CString& missing);

// The start of an evaluation window: an index drawn in `training` (its lower bound when empty),
// drawn again while the good-signal history marks it busy. A start that produced h good signals
// (1 <= h < q, q = trunc(population / 1.5)) is kept with probability 1 - h / q; a start at q or
// more is lowered by trunc(population / 50) (below 0: -1) and another is drawn.
int PickWindowStart(const TRange<int>& training, std::vector<int>& history, int populationSize,
                    const std::function<int(int, int)>& drawIndex, const std::function<double()>& drawUnit);

// The judgement of one population evaluation, from its counts: `passes` members passed the pass
// test; when at most 2 did and some member traded, `beatBuyHold` members beat buy and hold. More
// than 2 passes: success, the threshold up 0.01 above 40 % of the population passing and down 0.01
// below 10 %. Otherwise, with trades: success when more than 2 beat buy and hold, the threshold down
// 0.05 when at least 10 % did, else down 0.01. Without trades the evaluation failed (`failed` = 1)
// and the threshold stays. The threshold is then held within [0.5, 0.95]. 1 on success.
int JudgeGNEvaluation(int passes, int someTrades, int beatBuyHold, int populationSize, double& threshold,
                      int& failed);

// The two parents of one child among the n best-ranked members, drawn from the child's own stream:
// two different members when n > 1, both 0 when n is 1.
void DrawParents(int n, CRandomGenerator& stream, int& first, int& second);

// The processor count the engines size their worker pools from; tests set it (1, 2, 8).
int& GNProcessorCount();
// Not 0: the child workers an engine made now gets, whatever the processors (tests only).
int& GNChildWorkerCount();
// Not 0: the evaluation workers an engine made now gets, whatever the processors (tests only).
int& GNEvaluationWorkerCount();
// Evaluation workers for a processor count: the count + 1 above 2 processors, else 1.
int EvaluationWorkersFor(int processors);

class CTradeSystemGNImp : public CTradeSystemBaseImp {
public:
    CTradeSystemGNImp();
    ~CTradeSystemGNImp() override;

    void SetDefaultRankWeights() override;
    void SetupDataRanges() override;
    int GetMinStartBars(int) const override { return kGNStartBars; }
    void SetEntries(int count, int reload) override;

    CTimeSpan* GetTotalTrainTime() override;
    void SetTargetCPUUsage(double target) override;
    double CalcConfidenceLevel(CCOMContainer* container) override;
    // The signals let go of the record, whose input series and network cache go too: they were
    // built from the prices being replaced.
    void ClearDataPointers() override;
    void HandleDataLoaded(int code) override;
    // Timer 15: the retry of a training start.
    BOOL OnEngineMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

    // 1 when training started, will be retried or runs already; 0 when refused.
    int Train();
    void Reset();
    // 1 when the caller's container (its network slot, else its base slot) received the best signal.
    int GetBestSignal(CCOMContainer* container);
    // The engine's part of the trade-system section, after the base section.
    void Serialize(CArchive& ar);
    // A loaded file's prices become the engine's: the notice of missing fields once per file, the
    // inputs, the entry count, and the best signal measured on the new data.
    void ApplyData();

    // Builds the network input series from the loaded prices; when the number of inputs the
    // fields allow changed, the entry count is applied again so every signal adapts.
    void PrepareInputs();
    // The next evaluation window's start, drawn with the engine's window generator.
    int PickWindowStart();
    // Scores every member on a new window with P&L type `pnlType` over the evaluation pool,
    // judges the passes and repeats on new windows while the judgement asks; 1 on success.
    int EvaluatePopulation(int pnlType);
    // One generation over the ranked population: survivors age, the children of the best-ranked
    // members are bred over the child pool and made unique, the last two members start afresh.
    // A stop during the breeding ends it before the uniqueness pass and the fresh members.
    void RunGeneration();
    // The ranking of the evaluated population into the overall ranks and the table that
    // ReorderPopulation reads; a mature best signal with fewer than 6 passes ranks by return only.
    void RankPopulation(int pnlType);
    // The top member challenges the best signal; 1 when it replaced it (force replaces always).
    int UpdateBestSignal(int check, int force);
    // The best signal's results on the three ranges (and, unless bestOnly, the top member's); 1
    // on success, repairing the inputs when a computation asks for it.
    int EvaluateBestSignal(int bestOnly);
    // The repair a failed computation's code asks for: 1 when the computation may go on.
    int EnsureInputsReady(int code);
    // The training thread's loop, until the run stops.
    void TrainingLoop();

    // ---- the evaluation pool --------------------------------------------------------------------
    const int m_nEvalWorkers;
    MultiThreadMgr m_EvalPool;
    std::atomic<int> m_bEvalPoolRunning{1};
    std::unique_ptr<std::atomic<int>[]> m_pEvalReady;
    std::unique_ptr<TComputeProfitParams[]> m_pEvalRecords;
    std::unique_ptr<CGNNetworkCache[]> m_pEvalCaches;
    // The member computations of the batch that failed with a code the engine repairs after it
    // (3: the record handed again; 6, 7: inputs rebuilt): the lowest member's, whichever worker
    // met it first, as member * 8 + code.
    static constexpr LONGLONG kNoRepair = std::numeric_limits<LONGLONG>::max();
    std::atomic<LONGLONG> m_nRepairRequest{kNoRepair};
    std::atomic<int> m_bSomeProfitSeen{0};
    int m_nEvalPnLType = 3;

    // ---- the child pool -------------------------------------------------------------------------
    const int m_nChildThreads;
    MultiThreadMgr m_ChildPool;
    std::atomic<int> m_bChildPoolRunning{1};
    // One stream per child of the generation, set from a draw of the engine's generator and the
    // child's place: every draw of a child's breeding comes from it, whichever worker breeds it.
    std::vector<CRandomGenerator> m_ChildStreams;
    std::vector<int> m_AgeBuffer;
    double m_dSurvivorPassRatio = 0;
    int m_bSomeSignalTrades = 0;
    double m_dBestBuyHoldReturn = 0;

    CRandomGenerator m_WindowRandom{CRandomGenerator::kLargestModulus};
    CTradeSysDataGNInputs m_Record{kGNMinDataBars, &m_Params};
    TSeriesStats<float> m_InputScalers[kTradeSysDataMaxInputs];
    int m_nWindowStart = -1;
    int m_nWindowEnd = -1;
    int m_nWindowLength = 0;
    int m_bMissingFieldsWarned = 0;
    int m_bSerializeFailed = 0;
    // 0 until the first Reset or archive load; Train resets first while it is 0.
    int m_bInitialized = 0;

    // One limiter per evaluation worker, then one per child worker; guarded by m_LimitersLock,
    // since the workers regulate them while the client reads their times.
    const int m_nLimiters;
    std::unique_ptr<CCpuUsageLimiter[]> m_pCpuLimiters;
    CCpuUsageLimiter* const m_pChildCpuLimiters;
    std::mutex m_LimitersLock;
    // The share of the machine each worker aims at: the target over the processor count.
    std::atomic<double> m_dWorkerShare{1.0};
    // The target is below a whole machine: the workers regulate themselves.
    std::atomic<int> m_bThrottling{0};
    // Counts the runs; a worker restarts its limiter when a new run began.
    std::atomic<unsigned> m_nRun{0};

private:
    void StartEvaluationWorkers();
    void StopEvaluationWorkers();
    void EvaluationWorker(int t);
    void ChildWorker(int t);
    // Starts a pool's workers once; stops and joins them.
    void StartPool(MultiThreadMgr& pool, std::vector<std::thread>& threads, std::atomic<int>& running,
                   int workers, void (CTradeSystemGNImp::*worker)(int));
    static void StopPool(MultiThreadMgr& pool, std::vector<std::thread>& threads, std::atomic<int>& running);
    // Runs one batch of `tasks` on a pool's workers; FALSE when training stopped meanwhile.
    BOOL RunBatch(MultiThreadMgr& pool, int workers, int tasks);
    // One batch over every member; FALSE when training stopped or a worker failed.
    BOOL RunEvaluationBatch();
    // The repairs a batch asked for: the record handed to the signals again, the inputs rebuilt.
    void RepairInputs(int code);
    // A worker's limiter, started on the calling thread for the current run; the sleep it asks
    // for now when the target is below a whole machine (every `interval` work items).
    void StartWorkerLimiter(CCpuUsageLimiter& limiter, unsigned& run);
    int ThrottleWorker(CCpuUsageLimiter& limiter, int& interval, int count);
    CTimeSpan SumWorkerTimes();
    // Under the data lock: the best signal's results on the three ranges into m_BestProfitParams.
    int ComputeBestForCaller();

    int m_nLastDataBar = -1;
    std::vector<std::thread> m_EvalThreads;
    // The members' records of the evaluation's P&L type (capacity kept across evaluations).
    std::vector<TProfitAndLoss*> m_EvalPnLs;
    std::vector<std::thread> m_ChildThreads;
    std::vector<ITradeSignalBase*> m_RankMembers;
};

// Whether the top member replaces the best signal: only a passing top member that wins the
// comparison, or meets a best signal that does not pass. When exactly one of their annual
// returns is positive that one decides; otherwise the top member's confidence level must reach
// the best's less 0.01 (the levels are computed only then).
int DecideBestReplacement(int topPasses, int bestPasses, int topWins, double topReturn, double bestReturn,
                          const std::function<double()>& topLevel, const std::function<double()>& bestLevel);
