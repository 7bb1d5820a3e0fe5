// CTradeSystemGNImp: the engine that evolves 250 network trade signals on the prepared price data
// of one security. The data record holds the network input series that every member reads; the
// engine builds them once per data load, sets up the index ranges and picks the evaluation
// windows in the training range.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include <atomic>
#include <memory>
#include <thread>

#include "foundation/TSeriesStats.h"
#include "foundation/ThreadPool.h"
#include "servers/cuewright/TradeSignalGNImp.h"
#include "servers/cuewright/GNInputs.h"
#include "servers/cuewright/TradeSystemBaseImp.h"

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

// The parents the child workers hold, two slots per worker (2t and 2t + 1), and their choice.
class CParentTable {
public:
    explicit CParentTable(int workers = 0) { Resize(workers); }
    void Resize(int workers);
    // A parent index in [0, n) for `slot`: one no other worker holds now and, for a second parent,
    // not the worker's first. When no such index is left only a second parent's difference from the
    // first is asked; with n = 1 it is 0. `draw` gives the generator's next value.
    int Pick(int n, int slot, const std::function<LONGLONG()>& draw);
    int Slots() const { return static_cast<int>(m_InUse.size()); }
    int operator[](int slot) const { return m_InUse[slot]; }

private:
    bool Excluded(int r, int slot, bool fallback) const;
    std::mutex m_Lock;
    std::vector<int> m_InUse;
};

// The processor count the engines size their worker pools from; tests set it (1, 2, 8).
int& GNProcessorCount();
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

    // ---- the evaluation pool --------------------------------------------------------------------
    const int m_nEvalWorkers;
    MultiThreadMgr m_EvalPool;
    std::atomic<int> m_bEvalPoolRunning{1};
    std::unique_ptr<std::atomic<int>[]> m_pEvalReady;
    std::unique_ptr<TComputeProfitParams[]> m_pEvalRecords;
    std::unique_ptr<CGNNetworkCache[]> m_pEvalCaches;
    // The member computations of the batch that failed with a code the engine repairs after it
    // (3: the record handed again; 6, 7: inputs rebuilt).
    std::atomic<int> m_nRepairCode{0};
    std::atomic<int> m_bSomeProfitSeen{0};
    int m_nEvalPnLType = 3;

    // ---- the child pool -------------------------------------------------------------------------
    const int m_nChildThreads;
    MultiThreadMgr m_ChildPool;
    std::atomic<int> m_bChildPoolRunning{1};
    CParentTable m_Parents;
    // Mutations draw from the shared mutation generator one at a time.
    std::mutex m_MutationLock;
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

    int m_nLastDataBar = -1;
    std::vector<std::thread> m_EvalThreads;
    // The members' records of the evaluation's P&L type (capacity kept across evaluations).
    std::vector<TProfitAndLoss*> m_EvalPnLs;
    std::vector<std::thread> m_ChildThreads;
};
