// The genetic optimiser of one prediction system: the population of network solutions, the
// settings that bound their genes, the links to the security data object, its network data set
// and the program manager, the rankings and statistics of the best solutions, the training state
// and the prediction system's latest results. It is a message-only window of the thread that
// links it, so that the program's broadcasts reach it.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/analysis/EngineRandom.h"
#include "foundation/analysis/Random.h"
#include "foundation/base/TSorter.h"
#include "foundation/system/COMContainer.h"
#include "foundation/system/CoInitializer.h"
#include "foundation/system/CpuLimiter.h"
#include "foundation/trading/TPredSysResults.h"
#include "interfaces/IGeneticNN.h"
#include "interfaces/IGenome.h"
#include "interfaces/TRange.h"
#include "platform/core/ComPtr.h"
#include "platform/core/MessageMap.h"
#include "platform/core/Sync.h"
#include "platform/core/Thread.h"
#include "platform/core/Time.h"
#include "platform/core/Wnd.h"

class CBaseProgMgr;
class CWinThread;

// The ranking criteria, in the order of their switches.
enum eFitnessCriterion : int {
    FITNESS_TESTERROR,
    FITNESS_EVALERROR,
    FITNESS_PREDICTION,
    FITNESS_STDDEV,
    FITNESS_CONNECTIONS,
    FITNESS_MININPUTS,
    FITNESS_VALUEDEVIATION,
    FITNESS_EVALCORRELATION,
    FITNESS_CRITERIA
};

class CNNStockPredictorImp : public CWnd {
public:
    static constexpr int kMinPopulation = 10;
    static constexpr int kMaxPopulation = 50;
    static constexpr int kResultEntries = 1635;
    static constexpr int kResultCapacity = 1630;
    static constexpr int kFutureEntries = 30;
    static constexpr LPCSTR kWindowName = "CNNStockPredictorImp";

    CNNStockPredictorImp();
    ~CNNStockPredictorImp() override;
    CNNStockPredictorImp(const CNNStockPredictorImp&) = delete;
    CNNStockPredictorImp& operator=(const CNNStockPredictorImp&) = delete;

    // ---- settings and linking ---------------------------------------------------------------------
    void SetOptimizedTraining(BOOL on);
    void SetBatchTraining(BOOL on);
    void SetScalingMethod(int method);
    void SetOptimizeIndicators(BOOL on);
    // The share of one processor that training may use; 0 (or less) is taken as the limiters'
    // lowest share, 0.01.
    void SetTargetCPUUsagePercent(double share);
    void SetPopulation(int n);
    void SetInputPeriodRange(const TRange<int>* range);
    void SetEpochsRange(const TRange<int>* range);
    void SetPredictionRange(const TRange<int>* range);
    void SetComplexityLevelRange(const TRange<double>* range);
    CTimeSpan* GetTotalTrainTime();

    void LinkPtrs(CCOMContainer* container, CBaseProgMgr* programManager);
    BOOL SetPopulationSize(int n, BOOL configure);
    void ConfigureGenome(IGenomeNN* genome, int index);
    BOOL RandomizeSolution(int n);
    void BaseMAChanged();
    BOOL HasDataEntries() const;
    void EnsureBestPasses();
    void EnsureFitnessWorkArray(int n);
    void EnsureWeightedOutputArrays(int n);
    void EnsureOutputBuffer(int n);
    CNNStockPredictorImp* SetTo(const CNNStockPredictorImp& other);

    // ---- queries, evaluation reports and notifications ---------------------------------------------
    BOOL GetSolutionsInterface(int solution, CCOMContainer* container, BOOL showError) const;
    BOOL GetGenomesInterface(int solution, CCOMContainer* container) const;
    // *total is the capacity of *weights (floats) on entry when a buffer is given.
    BOOL GetSolutionsWeights(int solution, int layer, float** weights, int* total);
    BOOL GetSolutionsResults(TSolutionResultsRequest* record);
    void GetNNsData(CCOMContainer* container) const;
    void GetTickerbook(CCOMContainer* container) const;
    int GetEvaluationPeriod() const;
    int GetSolutionsInputPeriod(int solution) const;
    double GetSolutionsComplexityLevel(int solution) const;
    int EvaluateSolution(int solution, int weightType);
    BOOL EvaluateSolutionNow(int solution, int weightType, BOOL report);
    void HandleFileDownloaded();
    BOOL ReportTrainingResult(ISynaptor* network);
    void ReportDataSetState();
    void PostStatus(BOOL post);
    void OnTrainingStopped(BOOL evaluate);
    // Asks the training thread to stop (it wakes at once from a throttling sleep) and, with wait,
    // waits up to StopWaits x StopWaitMs for it to signal its end.
    void StopTraining(BOOL wait);

    // ---- training ----------------------------------------------------------------------------------
    // 1 when training runs (or was running), 0 when it could not start.
    int StartTraining();
    // Waits for a training thread that was asked to stop (serving sent messages meanwhile).
    void JoinTrainingThread() { JoinThread(TrainingThread); }
    // The failure that ended the last run's training pass (S_OK when none did).
    HRESULT GetTrainingFailure() const { return TrainingFailure.load(); }
    // The stop wait, shrinkable in tests.
    static inline DWORD StopWaitMs = 3000;
    static inline int StopWaits = 6;
    // Not 0: a training run ends after this many generations as a stop would (tests; whole-program
    // runs set it through ZEVA_TEST_GENERATION_LIMIT).
    static int& EvolviaGenerationLimit();

    // ---- the prediction-system section ---------------------------------------------------------------
    void Serialize(CArchive& ar);

    // ---- solution initialisation ------------------------------------------------------------------
    void InitializeSolutions(int population);
    int EnsureSolutionsInitialized();
    void ResetSolutions(BOOL newValues);
    void CheckDataSync();
    int ResetGenomesNNSets();
    void SetCascadeTraining(BOOL cascade);

    // ---- fitness ----------------------------------------------------------------------------------
    int CalculateFitness(BOOL update);

    // ---- best-solution statistics ------------------------------------------------------------------
    void CalcBestSolutionAverages();
    int GetBestSolutionCount() const;
    // B = P - trunc((P - 2) x share) - 2: the solutions that count as the best.
    static int BestSolutionCount(int population, double crossoverPercent);
    int GetNumberOfBestSolutions() const;
    static BOOL MeanAbsRelativeDiff(const float* reference, const float* values, int n, double* result);
    void CalcMovementAccuracy();
    void CalculateConfidenceLevel();
    int GetProgress();
    int GetMaxPasses() const;
    double GetCutOutFactor() const;
    void CheckEarlyStop();
    void AdaptCrossoverPercent();
    // The solution at a ranking position drawn from 0 .. n - 1, other than `exclude` (-1: any).
    int PickParent(int n, int exclude);
    // The child genome at slot 5 of the container: mutated again while it matches more than
    // `allowed` solutions of the population (itself included).
    void EnsureUniqueChild(CCOMContainer* child, int allowed);

    // ---- generation step ---------------------------------------------------------------------------
    void PerformCrossover();
    // Children replace ranking positions K .. P - 3 (C of them), random solutions the last two.
    static int CrossoverCount(int population, double crossoverPercent);

    // ---- weighted prediction and solution lists ------------------------------------------------------
    int GetWeightedAvgOutput(TWeightedOutputRequest* request);
    // Recomputes the results record's sections and, with post, posts the status; true when the
    // sections were filled.
    bool CalculateAverageOutputs(bool post = true);
    static UINT AverageOutputsThreadProc(LPVOID self);
    static UINT RefreshThreadProc(LPVOID self);
    void RefreshAfterDataLoad();
    // The genome property of each solution (all, or the best in ranking order) into the caller's
    // array of `capacity` entries; a smaller array is refused unwritten.
    int GetSolutionsList(BOOL bestOnly, int* values, int capacity,
                         HRESULT (STDMETHODCALLTYPE IGenomeNN::*get)(int*));
    // Joins the averages and refresh threads (the destructor's first step).
    void JoinHelperThreads();

    // ---- read by the COM object and the views ------------------------------------------------------
    int GetPopulation() const { return Population.load(); }
    int GetGenerations() const { return Generations.load(); }
    ULONGLONG GetID() const { return ID; }
    // The identifier as the messages carry it.
    WPARAM GetMessageID() const { return static_cast<WPARAM>(ID & 0xFFFFFFFFu); }
    IGenomeNN* GetGenome(int i) const;
    CCOMContainer* GetContainer() const { return Container; }
    CBaseProgMgr* GetProgramManager() const { return ProgramManager; }
    CCriticalSection& GetLock() { return Lock; }
    TPredSysResults& GetPredSysResults() { return PredSysResults; }
    TSorter<float>& GetRanking() { return Ranking; }
    TSorter<double>& GetSorter() { return Sorter; }
    int GetConfidenceLevel() const { return ConfidenceLevel.load(); }
    BOOL GetSolutionsPending() const { return SolutionsPending; }
    BOOL IsFitnessCalculated() const { return FitnessCalculated.load(); }
    const float* GetOutputBuffer() const { return OutputBuffer.data(); }

    // ---- the fields (the COM object and this server's peers read and write them in place) --------
    // Test error, evaluation error, prediction, standard deviation, connections, minimised inputs,
    // value deviation, evaluation correlation.
    int CriterionSwitches[FITNESS_CRITERIA] = {1, 1, 1, 0, 1, 1, 1, 1};
    const ULONGLONG ID;
    int ScalingMethod = 5;
    double MovementAccuracy = 0.0;
    TRange<int> InputPeriodRange{3, 75};
    TRange<int> PredictionRange{1, 5};
    TRange<int> EpochsRange{2, 30};
    TRange<int> LayersRange{3, 5};
    TRange<double> ComplexityLevelRange{0.02, 0.95};
    TRange<float> MomentumFactorRange{0.0f, 0.75f};
    CTimeSpan ElapsedTime;
    CTimeSpan TotalTrainTime;
    CTime LastGenerationTime;
    double AvgEvalCorrelationCoef = 0.0;
    double AvgEvalError = 1.0;
    double AvgPredCorrelationCoef = 0.0;
    double AvgPredValueDeviation = -1.0;
    double AvgComplexityLevel = -1.0;
    double AvgLowError = 0.1;
    double AvgSurvivalCount = 0.0;
    double AvgValueDif = -1.0;
    double MaxPassesEstimate = 325.0;
    std::atomic<double> CrossoverPercent{0.5};
    std::atomic<double> CrossoverRate{1.0};
    std::atomic<double> MutationRate{0.015};
    std::atomic<double> TargetCPUUsagePercent{1.0};
    std::atomic<LONGLONG> ThrottleInterval{0};
    int SectionVersion = 2;
    std::atomic<int> CurrentTrainingSolution{0};
    std::atomic<int> Generations{1};
    std::atomic<int> LowErrorSolution{-1};
    int MaxPassesAllowed = 1000;
    std::atomic<int> ConfidenceLevel{-1};
    std::atomic<int> TrainCount{0};
    int ForcedMutationRounds = 1;
    std::atomic<BOOL> IsTraining{FALSE};
    std::atomic<BOOL> ContinueTraining{FALSE};
    BOOL SolutionsPending = FALSE;
    std::atomic<BOOL> OptimizeEpochs{FALSE};
    std::atomic<BOOL> OptimizePredictionRange{TRUE};
    std::atomic<BOOL> OptimizeComplexityLevel{TRUE};
    std::atomic<BOOL> OptimizeInputPeriod{TRUE};
    std::atomic<BOOL> OptimizeIndicators{FALSE};
    std::atomic<BOOL> WasEarlyStop{FALSE};
    std::atomic<BOOL> DataChanged{FALSE};
    std::atomic<BOOL> UpdateThreadRunning{FALSE};
    std::atomic<BOOL> FitnessCalculated{FALSE};
    BOOL NotifyPending = FALSE;
    std::atomic<BOOL> OptimizedTraining{FALSE};
    std::atomic<BOOL> CascadeTraining{FALSE};
    std::atomic<BOOL> BatchTraining{FALSE};
    std::atomic<BOOL> ResultsRefreshBusy{FALSE};
    // TrainCount when the results record's sections were last filled (-1: never).
    std::atomic<int> TrainCountOfResults{-1};
    CTime StartedTrainingTime;

protected:
    // The genome objects; replaceable so that the creation failures can be seen.
    virtual HRESULT CreateGenome(IGenomeNN** genome);
    // Starts the averages thread (the weighted output on its own thread).
    virtual void StartAveragesThread();

    afx_msg LRESULT OnTrainingStateQuery(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDataLoaded(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnFileUpdated(WPARAM wParam, LPARAM lParam);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    friend class CEngineLock;

    // ---- messages to the program (none without a program manager) ----
    void Queue(UINT message, WPARAM wParam, LPARAM lParam) const;
    void PostToMainView(UINT message, WPARAM wParam, LPARAM lParam) const;
    void SendToSolutionViews(int channel, LPARAM value) const;
    // A notice to the solution views: a value (channels 0 and 1) or a record (2 and 3), sent at
    // once or, while this thread holds the optimiser's lock, when the lock is let go. An evaluated
    // record is followed by UM_SHOWSOLUTION.
    struct TViewReport {
        int channel;
        LPARAM value;
        stSolutionOutput record;
        BOOL evaluated;
    };
    void ReportToViews(const TViewReport& report);
    void FlushViewReports();
    bool HoldsLock() const { return LockOwner.load() == std::this_thread::get_id(); }

    ISynaptorData* DataSet() const;
    ITickerbook* Tickerbook() const;
    ComPtr<IGenome> GenomeOps(int i) const;
    void ReleaseGenomes();
    WORD ReadAvailableSet(ISynaptorData* data) const;
    void ResetStatistics();
    void StartAveragesIfIdle();

    // ---- fitness passes ----
    struct TFitnessPass;
    int RankingPass(const TFitnessPass& pass);
    int ErrorPasses(BOOL test, BOOL eval);
    int PredictionPass();
    int CombinationPass();
    BOOL NetworkOf(int i, CCOMContainer& container) const;
    void WriteDenseRanks(TSorter<float>& ranking, HRESULT (STDMETHODCALLTYPE IGenomeNN::*put)(int));
    void ProgressStep();
    BOOL SyncNetworkDate(int i, ISynaptor* net, LONGLONG lastDate);
    bool SameAsChild(int i, CCOMContainer& child) const;
    struct TTrainingRun;
    static UINT TrainingThreadProc(LPVOID self);
    void RunTraining();
    bool PrepareTraining(TTrainingRun& run);
    bool TrainOnePass(TTrainingRun& run);
    void Throttle(TTrainingRun& run);
    bool SwitchSolution(TTrainingRun& run);
    void ScaleThrottleToNewNet(TTrainingRun& run);
    void FinishGeneration(TTrainingRun& run);
    void EndTraining(bool started);
    void SetFitnessStale();
    float CutOutError() const;
    void StoreDataFileLocation();
    void StoreSection(CArchive& ar);
    void LoadSection(CArchive& ar);
    void SerializeRanges(CArchive& ar);
    // Installs the exception translator's task text when called on the training thread.
    void EnterPhase(LPCSTR taskName) const;
    void GrowResultStorage(int needed);
    bool StartHelperThread(std::unique_ptr<CWinThread>& slot, AFX_THREADPROC proc);
    static void JoinThread(std::unique_ptr<CWinThread>& slot);

    CCoInitializer CoInitializer{TRUE, COINIT_APARTMENTTHREADED};
    CCOMContainer* Container = nullptr;
    CBaseProgMgr* ProgramManager = nullptr;
    CCriticalSection Lock;
    int LockDepth = 0;
    std::atomic<std::thread::id> LockOwner{};
    std::vector<TViewReport> PendingViewReports;
    TPredSysResults PredSysResults;
    TSorter<float> Ranking;
    TSorter<double> Sorter;
    TSorter<float> SecondRanking;
    std::vector<int> BestPasses;
    std::vector<float> FitnessWork;
    std::vector<float> OutputBuffer;
    std::vector<float> WeightedOutputs[5];
    int WeightedOutputCapacity = 0;
    CEvent TrainingEvent;
    int RankingProgress = 0;
    std::atomic<int> Population{0};
    std::unique_ptr<CWinThread> TrainingThread;
    CEvent StopEvent{FALSE, TRUE};
    std::atomic<HRESULT> TrainingFailure{S_OK};
    // The limiters are regulated by the training thread and retargeted from others.
    std::mutex LimiterLock;
    std::vector<ComPtr<IGenomeNN>> Genomes;
    CCpuUsageLimiter LimiterA;
    CCpuUsageLimiter LimiterB;
    CRandomGenerator Random;
    // The generators of this engine's chromosomes and networks: its lock and its training thread
    // draw from them, whatever other engine trains at the same time.
    TEngineRandom EngineRandom;
    std::atomic<std::thread::id> TrainingThreadId{};
    // Result arrays replaced by larger ones; a posted status may still point to them.
    std::vector<std::unique_ptr<float[]>> RetiredValues;
    std::vector<std::unique_ptr<CTime[]>> RetiredTimes;
    std::mutex HelperThreadsLock;
    bool HelpersClosing = false;
    std::unique_ptr<CWinThread> AveragesThread;
    std::unique_ptr<CWinThread> RefreshThread;
};

// Holds the optimiser's lock; the solution-view reports made meanwhile are sent when the
// outermost holder lets it go, so no view is ever sent to while the lock is held.
class CEngineLock {
public:
    explicit CEngineLock(CNNStockPredictorImp& engine);
    ~CEngineLock();
    CEngineLock(const CEngineLock&) = delete;
    CEngineLock& operator=(const CEngineLock&) = delete;
    void Unlock();

private:
    CNNStockPredictorImp* m_pEngine;
    void* m_pPreviousEngine;
};
