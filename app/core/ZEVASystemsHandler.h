// CZEVASystemsHandler: drives the training of the open prediction file's two engines, the
// prediction system (IGeneticNN) and the trade system (ITradeSystemBase). The engines train on
// their own threads; this hidden child of the main view starts and stops them, remembers which
// system the user wants trained, keeps the status-bar text, divides the CPU between the two and
// reacts to the engines' end-of-training events. Everything here runs on the user-interface thread.
#pragma once

#include "platform/core/Wnd.h"
#include "platform/module/ModuleState.h"

#include <cstdint>
#include <functional>

class CCOMContainer;
class CPendingTaskQueue;
class IGeneticNN;
class ITickerbook;
class ITradeSystemBase;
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

    afx_msg void OnTimer(UINT_PTR id);
    afx_msg LRESULT OnPredictionRecorded(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};
