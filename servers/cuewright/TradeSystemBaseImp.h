// CTradeSystemBaseImp: what both trade-system engines share: the population of signal objects
// and the best signal, the parameters, the data record, the training state with its two events,
// the start, pause and end of a run, the time accounting, the early stop against the confidence
// goal, data loading and the population helpers. The engines supply the training loop and a
// handful of virtual operations.
#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/analysis/EngineRandom.h"
#include "foundation/analysis/Random.h"
#include "foundation/analysis/TNNMutationParams.h"
#include "foundation/analysis/TPassCriteria.h"
#include "foundation/base/TSorter.h"
#include "foundation/data/PriceDataFile.h"
#include "foundation/system/CpuLimiter.h"
#include "foundation/trading/TProfitAndLoss.h"
#include "foundation/trading/TTradeSysData.h"
#include "foundation/trading/TTradeSysParams.h"
#include "foundation/trading/TTradeSysResults.h"
#include "interfaces/ITradeSignalBase.h"
#include "interfaces/TRange.h"
#include "platform/core/ComPtr.h"
#include "platform/core/Sync.h"
#include "platform/core/Thread.h"
#include "platform/core/Time.h"
#include "platform/core/Wnd.h"
#include "servers/cuewright/ComputeProfitParams.h"

class CArchive;
class CBaseProgMgr;
class CTradeSystemBaseImp;

// Every bounded wait of the engines, in one record; tests shrink it.
struct TTradeSystemWaitLimits {
    // RequestTrainingPause: steps while the gate stays closed and the thread has not paused.
    DWORD PauseStepMs = 1000;
    int PauseSteps = 10;
    // The training thread's pause point: steps, longer while a load is pending.
    DWORD LockStepMs = 1000;
    DWORD LockStepPendingMs = 1500;
    int LockSteps = 5;
    int LockStepsPending = 10;
    // StopTraining with wait.
    DWORD StopStepMs = 3000;
    int StopSteps = 6;
    // Waits for a data-loaded worker (destruction).
    DWORD LoaderStepMs = 100;
    int LoaderSteps = 600;
    // The pause after a run that did not stop early.
    DWORD FinishSleepMs = 250;
    // Not 0: a run ends after this many generations as a stop would (tests only; whole-program
    // runs set it through ZEVA_TEST_GENERATION_LIMIT).
    int GenerationLimit = 0;
    // The engine window's timers: a deferred load's retry (9) and a training start's (15).
    UINT LoadRetryMs = 1000;
    UINT TrainRetryMs = 500;
};
TTradeSystemWaitLimits& TradeSystemWaitLimits();

// The timers of the engine window: the retry of a deferred data load, and of a training start
// that found a load under way.
inline constexpr UINT_PTR kLoadRetryTimer = 9;
inline constexpr int kLoadRetries = 10;
inline constexpr UINT_PTR kTrainRetryTimer = 15;
// The version the base section is stored with (1 to 4 are read).
inline constexpr int kBaseSectionVersion = 4;

// The engine's hidden window, a message-only window of the thread that creates it: timers and the
// engine's own messages reach the engine through it.
class CTradeSystemWnd : public CWnd {
public:
    explicit CTradeSystemWnd(CTradeSystemBaseImp& engine) : m_Engine(engine) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Messages being handled now (the engine waits for them before it lets the window go).
    int CallsInProgress() const { return m_nCalls.load(); }

private:
    CTradeSystemBaseImp& m_Engine;
    std::atomic<int> m_nCalls{0};
};

// Loading codes of LoadDataFile.
enum eDataLoadCode {
    kLoadFailed = 0,
    kLoadDone = 1,
    kLoadUnchanged = 2,
    kLoadDeferred = 3,
    kLoadPendingCode = 4,
    kLoadNoFile = 8,
    kLoadTooFew = 9,
    kLoadNoClose = 11,
    kLoadNoServer = 12,
};

// Codes of CheckTrainingStart.
enum eTrainingStartCode {
    kStartOk = 0,
    kStartActive = 1,
    kStartNoClose = 2,
    kStartLoading = 3,
    kStartLoadPending = 4,
    kStartTooFew = 5,
    kStartNoPopulation = 6,
};

// Loads an engine's data record through the Ingestor module: 1 loaded, 0 failed, 12 the
// servers could not be created. Times replace dates for intraday data.
int LoadTradeSysData(TTradeSysData<float>& data, const CString& path, const CString& symbol, int count,
                     int securityType, CBaseProgMgr* programManager, BOOL movingAverage);
// Empties a data record: no series, no bars, the value buffer freed.
void ResetTradeSysData(TTradeSysData<float>& data);

class CTradeSystemBaseImp {
public:
    CTradeSystemBaseImp(int type, int populationSize);
    virtual ~CTradeSystemBaseImp();
    CTradeSystemBaseImp(const CTradeSystemBaseImp&) = delete;
    CTradeSystemBaseImp& operator=(const CTradeSystemBaseImp&) = delete;

    // ---- the engines' operations ----------------------------------------------------------------
    virtual CTimeSpan* GetTotalTrainTime();
    virtual void SetTargetCPUUsage(double target);
    virtual void SetDefaultRankWeights() {}
    virtual void SetupDataRanges() {}
    virtual int GetMinStartBars(int) const { return 0; }
    virtual void SetEntries(int count, int) { SetEntriesBase(count); }
    virtual BOOL CreatePopulation(int count) { return CreatePopulationBase(count); }
    virtual double CalcConfidenceLevel(CCOMContainer*) { return 0.0; }
    virtual void ClearDataPointers();
    // The results the views read, from the best signal; notify 1 posts them to the main view.
    virtual void RefreshResults(int notify);
    // The best signal's own settings into the results (the moving-average rule).
    virtual void CopySignalSettings() {}
    // A loading code, on the data-loaded worker. The base only ends the load.
    virtual void HandleDataLoaded(int) { m_bLoadingData = 0; }
    // A message of the engine window, on the window's thread; FALSE leaves it to the window.
    virtual BOOL OnEngineMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    // ---- state and settings ---------------------------------------------------------------------
    int IsTraining() const { return m_nTrainingState.load(); }
    double GetConfidenceLevel();
    BOOL CanTrain(int ignoreLoading) const;
    void SetTradeSystemParams(const TTradeSysParams& params);
    void SetEntriesBase(int count);
    void EnsurePopulation();
    void Clear();
    void ResetBase();
    void AttachProgramManager(CBaseProgMgr* programManager) { m_pProgramManager = programManager; }

    // ---- the engine window ----------------------------------------------------------------------
    // The parent the engine's notices go to (the program manager's main view when there is one);
    // the engine window is created on the calling thread the first time a parent is known.
    void SetParentWnd(CWnd* parent);
    HWND GetEngineWnd() const { return m_hEngineWnd.load(); }
    BOOL SetEngineTimer(UINT_PTR id, UINT ms);
    void KillEngineTimer(UINT_PTR id);
    // Destroys the window on its own thread; from another thread, hands it back to that thread
    // to be destroyed there.
    void DestroyEngineWindow();
    // To the main view through the program manager, else to the parent window.
    void PostToParent(UINT message, WPARAM wParam, LPARAM lParam);
    // Posts a copy of the results record with UM_TRADESYSRESULTS to the main view (to the parent
    // window without a program manager).
    void PostResultsCopy();
    // On the program manager's queued broadcast, else to the parent window.
    void BroadcastToWindows(UINT message, WPARAM wParam, LPARAM lParam);
    // Timer 9: the deferred load, once the training thread has paused, on a worker of its own.
    void OnLoadRetryTimer();
    // A reported loading code: handed to the data-loaded worker, which is started unless it runs
    // already (it then handles this code after the ones before it).
    void OnDataLoaded(int code);
    // The engine window's end: the load under way is given a bounded time to finish.
    void OnEngineWndDestroy();
    // Waits for the workers to end, serving messages sent to the calling thread meanwhile.
    void JoinWorkers();

    // ---- the training-run protocol --------------------------------------------------------------
    int CheckTrainingStart();
    void FinishTraining();
    void StopTraining(int wait);
    void CheckEarlyStop();
    BOOL RequestTrainingPause();
    void ReleaseTrainingPause();
    // The training thread's pause point; FALSE when a load left no data and the run ended.
    BOOL WaitForTrainingLock();
    BOOL IsPauseRequested() const { return m_bPauseRequested.load(); }
    BOOL IsGateClosed() const { return WaitForSingleObject(m_hTrainingLockEvent, 0) != WAIT_OBJECT_0; }
    // Joins a finished training thread.
    void JoinTrainingThread();

    // ---- the archive ----------------------------------------------------------------------------
    // The base section of the trade-system section, in the archive's direction: the engine's
    // figures, the parameters, the generator, every member, the best and the spare signal. Its
    // version, or -1 when a signal's section failed.
    int SerializeBaseSection(CArchive& ar);

    // ---- data loading ---------------------------------------------------------------------------
    BOOL Initialize(const TTradeSysParams& params);
    int LoadDataFile(const CString& path);
    int CheckDataFile(const CString& path, CFileStatus& status);
    void ReportLoadCode(int code);
    // The symbol of the parameters' data-file name (the file title before "~").
    void ParseSymbolFromPath();
    BOOL HasUsableData() const;

    // ---- population helpers ---------------------------------------------------------------------
    BOOL CreatePopulationBase(int count);
    void InitializeSolutions(TTradeSysData<float>* data);
    void AttachDataToRequest(TComputeProfitParams& request) const;
    int ComputeSignalProfit(CCOMContainer* container, TComputeProfitParams* request);
    void CollectMemberPnLs(int pnlType);
    void ReorderPopulation(TSorter<double>* table);
    int GetNewcomerCount() const;
    int GetChildCount() const;
    void MakeUnique(int allowedDuplicates, CCOMContainer* child);
    int RandomIndex(int n, int exclude);
    int GetBestSignalAge(CCOMContainer* container);
    // The least trades per year a member must make: `least` scaled by the best signal's age
    // against `maturity` (x 0.5 to 2.5), at most least^(1 + OptimizationRatio), scaled by
    // 214.2 / bars per day for intraday data; copied into the pass criteria.
    void CalcMinTradesPerYear(float least, int maturity);
    void ResetPassFlags();
    void EnsureGoodSignalHistory(int n);
    void ClearGoodSignalHistory();
    ITradeSignalBase* Member(int i) const { return m_Population[i].Get(); }

    // ---- members --------------------------------------------------------------------------------
    CCriticalSection m_DataLock;
    CString m_strName;
    int m_nTradeSystemType;
    ULONGLONG m_nID;
    CTradeSystemWnd m_Wnd{*this};
    std::atomic<HWND> m_hEngineWnd{nullptr};
    std::atomic<int> m_bWindowCreated{0};
    // The parent's handle: a window object handed in may be a temporary one.
    std::atomic<HWND> m_hParentWnd{nullptr};
    TTradeSysResults m_Results;
    CFileStatusExt m_DataFileStatus;
    std::atomic<int> m_bPauseRequested{0};
    std::atomic<int> m_bDestroying{0};
    int m_bEvaluationFailed = 0;
    int m_nLoadRetries = 0;
    std::atomic<int> m_bLoadPending{0};
    // Read by the views while the training thread counts.
    std::atomic<int> m_nGenerations{0};
    int m_nLastImprovement = 0;
    int m_nPopulationSize;
    int m_nUniqueTries = 0;
    int m_bNoTrades = 0;
    int m_nGoodSignals = -1;
    float m_fMinTradesPerYear = 12.0f;
    double m_dAcceptThreshold = 0.5;
    double m_dCrossoverRate = 1.0;
    double m_dMaxChildFraction = 0.4;
    double m_dMinChildFraction = 0.06;
    double m_dReserveFraction = 0.03;
    double m_dConfidenceLevel = -1.0;
    std::atomic<int> m_bWasEarlyStop{0};
    CTimeSpan m_ElapsedTime{0};
    CTimeSpan m_TotalTrainTime{0};
    CTime m_StartedTrainingTime{0};
    CTime m_LastDataTime{0};
    int m_bNewData = 0;
    HANDLE m_hTrainingLockEvent = nullptr;
    HANDLE m_hTrainingThreadEvent = nullptr;
    std::atomic<int> m_nTrainingState{0};
    std::atomic<int> m_bKeepTraining{0};
    std::atomic<int> m_bPaused{0};
    // Held by a request while it closes the gate, and by the training thread while it decides to go on.
    std::mutex m_PauseLock;
    std::thread m_TrainingThread;
    std::atomic<int> m_bDataLoadedWorkerBusy{0};
    int m_nLastLoadCode = -1;
    CString m_strLoadedDataFile;
    int m_nLoadedEntries = 0;
    CTime m_LoadedFileTime{0};
    std::vector<int> m_PassFlags;
    std::vector<int> m_GoodSignalHistory;
    CBaseProgMgr* m_pProgramManager = nullptr;
    TTradeSysData<float>* m_pData = nullptr;
    int m_DataRangeCounts[4] = {};
    TRange<int> m_AllRange, m_TestRange, m_ValidationRange, m_TrainingRange;
    CRandomGenerator m_Random{CRandomGenerator::kLargestModulus};
    // The generators this engine's signals, networks and windows draw from: its threads and its
    // operations that draw use them, whatever other engine trains at the same time.
    TEngineRandom m_EngineRandom;
    CRandomGenerator m_MutationRandom{CRandomGenerator::kLargestModulus};
    TNNMutationParams m_MutationParams{-0.9, 0.9};
    TSorter<double> m_RankSorters[5];
    int m_nChildren = 0;
    std::vector<ComPtr<ITradeSignalBase>> m_Population;
    std::vector<ComPtr<ITradeSignalBase>> m_PopulationScratch;
    ComPtr<ITradeSignalBase> m_pBestSignal;
    ComPtr<ITradeSignalBase> m_pSpareSignal;
    CCoInitializer m_CoInit{TRUE, COINIT_APARTMENTTHREADED};
    CCOMContainer m_Containers[3];
    TProfitAndLoss m_BestPnL;
    std::vector<TProfitAndLoss*> m_MemberPnLs;
    TPassCriteria m_PassCriteria;
    TComputeProfitParams m_BestProfitParams;
    TComputeProfitParams m_TopProfitParams;
    TTradeSysParams m_Params;
    CCpuUsageLimiter m_CpuLimiter;
    int m_nThrottleInterval;
    double m_dTargetCPUUsage = 1.0;
    std::atomic<int> m_bLoadingData{0};
    std::atomic<int> m_bInGetBestSignal{0};
    int m_bSomeProfit = -1;

protected:
    // Runs the engine's training loop on a new thread.
    template <class Loop> void StartTrainingThread(Loop loop)
    {
        JoinTrainingThread();
        m_TrainingThread = std::thread([this, loop] {
            const CEngineRandomScope random(&m_EngineRandom);
            loop();
        });
    }
    // The derived engine's destruction while it is still whole: the window, the run and the
    // workers end, the signals let go of the data record and the population is released.
    void ShutDownEngine();
    // The engine's default ranking weights, normalised to sum 1.
    void SetRankWeights(const double (&weights)[kRankWeightCount]);
    // Creates one member object of the engine's signal class.
    HRESULT CreateSignal(ComPtr<ITradeSignalBase>& slot) const;

private:
    static UINT DataLoadedWorkerProc(LPVOID self);
    static UINT LoadWorkerProc(LPVOID self);
    // Starts a worker in `slot` once the one before it has ended; FALSE when it could not start.
    BOOL StartWorker(std::unique_ptr<CWinThread>& slot, AFX_THREADPROC proc);
    static void JoinWorker(std::unique_ptr<CWinThread>& slot);

    // The codes waiting for the data-loaded worker, and its thread.
    std::mutex m_LoadCodesLock;
    std::deque<int> m_LoadCodes;
    std::unique_ptr<CWinThread> m_pDataLoadedWorker;
    // The worker of a deferred load (timer 9).
    std::unique_ptr<CWinThread> m_pLoadWorker;
    std::mutex m_WorkersLock;
};

// Whether an evaluation runs again on a new window: no success, no failure and the acceptance
// threshold still above 0.5.
bool RepeatsEvaluation(int success, int failed, double threshold);

class TTransactionsGroup;

// The trade statistics of a signal's list into a record of their own, a copy of the list's. The
// list's record stays as the profit computation made it (an open trade valued at the last close,
// the last trade price kept): that is the record the engines compare and hand over.
void ComputeStatisticsApart(TTransactionsGroup& list, TProfitAndLoss& stats);

// Puts a signal into a container's base slot, with a reference of its own; the kinds' slots are
// emptied, to be looked up again from it.
void PutSignal(CCOMContainer& container, ITradeSignalBase* signal);
