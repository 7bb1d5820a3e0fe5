// CZEVASystemsHandler: drives the training of the open prediction file's two engines, the
// prediction system (IGeneticNN) and the trade system (ITradeSystemBase). The engines train on
// their own threads; this hidden child of the main view starts and stops them, remembers which
// system the user wants trained, keeps the status-bar text, divides the CPU between the two and
// reacts to the engines' end-of-training events. Everything here runs on the user-interface thread.
#pragma once

#include "foundation/trading/TPredSysResults.h"
#include "platform/core/Wnd.h"
#include "platform/module/ModuleState.h"

#include <cstdint>
#include <functional>

class CCOMContainer;
class CPendingTaskQueue;
struct IGeneticNN;
struct ITickerbook;
struct ITradeSystemBase;
class CZEVADoc;
class CZEVAProgMngr;

// The main view's training-control flags, in this order; the view hands their address to the
// training driver, which reads and writes them.
struct TTrainingControlFlags {
    int m_bMoreTasksPending = 0;
    int m_bDownloadInProgress = 0;
    int m_bClosing = 0;
    int m_bTaskRunning = 0;            // a pending task (auto-save, reload) is being carried out
    int m_bWaitingForTrainingStop = 0; // training was asked to stop so that a task can run
    int m_bLoadingData = 0;
    int m_bOpeningFile = 0;
    int m_bFundamentalThreadRunning = 0;
    int m_nCurrentTask = 0;
};

class QX_MODULE_LOCAL CZEVASystemsHandler : public CWnd {
public:
    // The period timer 34 gets when the caller leaves it open (-1).
    static constexpr UINT kDefaultStopForTasksPeriod = 1000;
    // The auto-train interval without a current portfolio group, and for a group whose interval is 0.
    static constexpr int kNoGroupAutoTrainInterval = 300000;
    static constexpr int kZeroGroupAutoTrainInterval = 60000;
    // Message ids of the driver's texts.
    static constexpr UINT kMsgConfirmTradeReset = 7024;
    static constexpr UINT kMsgCannotTrain = 7004;
    // How soon a step that met a busy view or loading data is tried again.
    static constexpr int kRetryAutoTrainInterval = 1000;

    // Timers of the driver.
    static constexpr UINT_PTR kDeferredStepTimer = 22; // 1500 ms
    static constexpr UINT_PTR kCPUTargetsTimer = 31;   // 15000 ms
    static constexpr UINT_PTR kAutoTrainTimer = 32;    // the auto-train interval
    static constexpr UINT_PTR kFileSwitchedTimer = 33; // 2000 ms
    static constexpr UINT_PTR kStopForTasksTimer = 34; // given by the caller

    // Kinds of IsTraining and WasEarlyStop.
    enum { kPredictionSystem = 0, kTradeSystem = 1, kEitherSystem = 2 };

    CZEVASystemsHandler() = default;
    ~CZEVASystemsHandler() override;
    CZEVASystemsHandler(const CZEVASystemsHandler&) = delete;
    CZEVASystemsHandler& operator=(const CZEVASystemsHandler&) = delete;

    // ---- engine-facing operations (each does nothing for an engine the container lacks)
    BOOL Create(CWnd* view, CZEVADoc* document, TTrainingControlFlags* viewFlags);
    int LinkEngines();
    void RelinkTradeSystem();
    int IsTraining(int kind, int includePending);
    int IsTrainingActive(int includePending);
    int IsPredictionTrainingOn();
    int IsTradeTrainingOn();
    int WasEarlyStop(int kind);
    void ResetSolutions(int newValues);
    void InitializeSolutions(int population);
    void SetOptimizedTraining(int on);
    void ResetTradeSystem();
    void StopAllTrainingAndWait();

    // ---- training commands
    void StartPredictionTraining();
    void StartTradeTraining();
    void StopPredictionTraining(int byUser);
    void StopTradeTraining(int byUser);
    void TogglePredictionTraining();
    void ToggleTradeTraining();
    void SyncLinkedTraining(int start, int wait, int force);
    void ClearTrainingRequests();
    CString SetStatus(const CString& text);
    CString SetStatusFromResource(UINT id);
    void UpdateTrainingIndicator();

    // ---- timers
    void StartTimer(UINT_PTR id, UINT period);
    void StopTimer(UINT_PTR id);
    int ArmAutoTrainTimer(int interval);
    BOOL IsAutoTrainDueWithin(double minutes) const;

    // ---- end-of-training events, forwarded by the main view
    void OnPredSysTraining(WPARAM wParam, LPARAM lParam);
    void OnTradeSysTraining(WPARAM wParam, LPARAM lParam);
    // What follows a system's end of training (kind 0 or 1).
    void OnTrainingStopped(int kind);

    LRESULT OnUpdateCPUTargets(WPARAM wParam = 0, LPARAM lParam = 0);

    // ---- the rotation through the portfolio's prediction files
    // The auto-train interval has passed (timer 32, or the portfolio's start of a training run).
    void OnAutoTrainTimer();
    // After the prediction was stored: auto-save while training, else the portfolio reloads.
    void OnDeferredStep();
    // The portfolio's next prediction file is another one and the portfolio has several.
    BOOL ShouldSwitchTrainingFile();
    void BeginChangingTrainingFile();
    // Moves the run to the next file (for example after a file failed); non-zero when that goes on.
    int SwitchTrainingFile();
    // Task 2 of the main view: 0 while the change waits for timer 33, else 1; resultFlag is set
    // when no other file took over and the systems may go on where they are.
    int OnTrainingFileSwitched(int argument, int* resultFlag);
    int AdvanceTrainingFile();
    // 1 when another file was opened; with the open file coming round again, whether it is the same.
    int OpenNextTrainingFile();
    // Starts the requested systems again after a task or a change of file.
    void ResumeTraining();
    // Training is requested and the portfolio has prediction files to work through.
    BOOL IsPortfolioTrainingRun();
    // The open file's latest prediction results, copied as they arrive; what the portfolio stores.
    void SetLatestPredSysResults(const TPredSysResults& results);
    const TPredSysResults* GetLatestPredSysResults() const
    {
        return m_bHasPredSysResults ? &m_LatestPredSysResults : nullptr;
    }
    // How the main view queues a task (RequestTask); unset, the main view is asked directly.
    void SetTaskRequester(std::function<int(int)> requester) { m_fnRequestTask = std::move(requester); }
    const CString& GetLastFailedFile() const { return m_strLastFailedFile; }

    // How the main view carries out the first of its waiting tasks (the argument: the kind of the
    // system that stopped, or the task switch's argument). Unset, nothing is carried out.
    void SetPendingTaskRunner(std::function<void(int)> runner) { m_fnRunPendingTask = std::move(runner); }

    // ---- state
    int m_bPredTraining = 0;
    int m_bTradeTraining = 0;
    int m_bPredRequested = 0;
    int m_bTradeRequested = 0;
    int m_bChangingFile = 0;
    CCOMContainer* m_pCOMContainer = nullptr; // the document's; not owned
    int m_nPendingJobArg = -1;
    CWnd* m_pMainWnd = nullptr;
    CWnd* m_pView = nullptr;
    CZEVADoc* m_pDocument = nullptr;
    CZEVAProgMngr* m_pProgMngr = nullptr;
    TTrainingControlFlags* m_pViewFlags = nullptr;
    int m_bAutoTrainArmed = 0;
    int m_nAutoTrainInterval = -1;
    std::int64_t m_tAutoTrainDue = 0;

    // The main view's tasks that wait for training to stop; Create takes them from a main view.
    CPendingTaskQueue* m_pPendingTasks = nullptr;

protected:
    IGeneticNN* PredictionSystem() const;
    ITradeSystemBase* TradeSystem() const;
    ITickerbook* SecurityData() const;
    int PredictionReportsTraining() const;
    int TradeReportsTraining() const;
    int SecurityEntries() const;
    int IsLinkTraining() const;
    void MarkDocumentModified();
    void Broadcast(UINT message, WPARAM wParam, LPARAM lParam);
    void RunPendingTask(int argument);
    void ClearAutoTrainState();
    int ViewFlag(int TTrainingControlFlags::*flag) const { return m_pViewFlags ? m_pViewFlags->*flag : 0; }
    void SetViewFlag(int TTrainingControlFlags::*flag, int value)
    {
        if (m_pViewFlags) m_pViewFlags->*flag = value;
    }

    // Set while that system's start runs: the linked start it makes does not start it again.
    int m_bStartingPred = 0;
    int m_bStartingTrade = 0;
    std::function<void(int)> m_fnRunPendingTask;

    int RequestViewTask(int code);
    void EmptyViewTasks();
    // Arms timer 32 for a retry in a second (unless it is armed so already).
    void RetryAutoTrainSoon();
    // The open file's results into the portfolio's current investment; then the performance and
    // output lines, on the portfolio's worker unless direct.
    void StorePrediction(BOOL direct);
    CString DocumentPath() const;
    int AnySystemReportsTraining();
    void ClearWaitingAndRequests();

    std::function<int(int)> m_fnRequestTask;
    TPredSysResults m_LatestPredSysResults;
    int m_bHasPredSysResults = 0;
    // Keeps AdvanceTrainingFile from nesting; user-interface thread only.
    int m_bAdvancing = 0;
    // The file name (without folder) on which no requested system started last time.
    CString m_strLastFailedFile;

    afx_msg void OnTimer(UINT_PTR id);
    afx_msg LRESULT OnPredictionRecorded(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};
