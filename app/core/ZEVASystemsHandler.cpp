#include "app/core/ZEVASystemsHandler.h"

#include "app/core/MainFrame.h"
#include "app/core/MainViewHandle.h"
#include "app/core/PortfolioDocument.h"
#include "app/core/ZEVAApp.h"
#include "app/core/ZEVADoc.h"
#include "app/core/ZEVAView.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "platform/core/Clock.h"
#include "platform/core/HostApplication.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/MessageMap.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/Dialogs.h"
#include "platform/module/App.h"
#include "platform/module/ModuleState.h"
#include "portfolio/PortfolioGroup.h"
#include "portfolio/PortfolioInvestment.h"
#include "portfolio/PortfolioMessage.h"

#include <algorithm>

namespace {

constexpr UINT kDeferredStepPeriod = 1500;
constexpr UINT kCPUTargetsPeriod = 15000;
constexpr UINT kFileSwitchedPeriod = 2000;

CString LoadDriverText(UINT id)
{
    char buffer[1024] = {};
    const int n = ::LoadString(AfxFindResourceHandle(), id, buffer, sizeof buffer);
    return n > 0 ? CString(buffer, n) : CString();
}

} // namespace

// The driver's window: a hidden child of the main view.

BEGIN_MESSAGE_MAP(CZEVASystemsHandler, CWnd)
ON_WM_TIMER()
ON_MESSAGE(UM_LOGINFOWRITTEN, &CZEVASystemsHandler::OnPredictionRecorded)
ON_MESSAGE(UM_UPDATECPUTARGETS, &CZEVASystemsHandler::OnUpdateCPUTargets)
END_MESSAGE_MAP()

// ---- the engines -------------------------------------------------------------------------------------

IGeneticNN* CZEVASystemsHandler::PredictionSystem() const
{
    return m_pCOMContainer ? m_pCOMContainer->m_pGeneticNN : nullptr;
}

ITradeSystemBase* CZEVASystemsHandler::TradeSystem() const
{
    return m_pCOMContainer ? m_pCOMContainer->m_pTradeSystemBase : nullptr;
}

ITickerbook* CZEVASystemsHandler::SecurityData() const
{
    return m_pCOMContainer ? m_pCOMContainer->m_pTickerbook : nullptr;
}

int CZEVASystemsHandler::PredictionReportsTraining() const
{
    BOOL training = FALSE;
    IGeneticNN* engine = PredictionSystem();
    return engine && SUCCEEDED(engine->get_IsTraining(&training)) && training ? 1 : 0;
}

int CZEVASystemsHandler::TradeReportsTraining() const
{
    LONG training = 0;
    ITradeSystemBase* engine = TradeSystem();
    return engine && SUCCEEDED(engine->get_IsTraining(&training)) && training ? 1 : 0;
}

int CZEVASystemsHandler::SecurityEntries() const
{
    int entries = 0;
    ITickerbook* book = SecurityData();
    if (!book || FAILED(book->get_Entries(&entries))) return 0;
    return entries;
}

int CZEVASystemsHandler::IsLinkTraining() const
{
    return m_pProgMngr && m_pProgMngr->m_bLinkTraining == 1 ? 1 : 0;
}

void CZEVASystemsHandler::MarkDocumentModified()
{
    if (m_pDocument) m_pDocument->SetModifiedFlag(TRUE);
}

void CZEVASystemsHandler::Broadcast(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_pProgMngr) m_pProgMngr->BroadcastMessage(message, wParam, lParam, TRUE);
}

void CZEVASystemsHandler::RunPendingTask(int argument)
{
    if (m_fnRunPendingTask) m_fnRunPendingTask(argument);
}

void CZEVASystemsHandler::ClearAutoTrainState()
{
    m_bAutoTrainArmed = 0;
    m_nAutoTrainInterval = -1;
    m_tAutoTrainDue = 0;
}

// ---- engine-facing operations ------------------------------------------------------------------------

CZEVASystemsHandler::~CZEVASystemsHandler()
{
    if (m_pPendingTasks) m_pPendingTasks->SetClearAllHandler(nullptr);
}

BOOL CZEVASystemsHandler::Create(CWnd* view, CZEVADoc* document, TTrainingControlFlags* viewFlags)
{
    m_pView = view;
    m_pDocument = document;
    m_pViewFlags = viewFlags;
    if (auto* app = static_cast<CWinApp*>(QxGetHostApplication())) m_pMainWnd = app->m_pMainWnd;
    if (document) {
        m_pProgMngr = document->GetProgramManager();
        m_pCOMContainer = document->GetContainer();
    }
    if (auto* mainView = dynamic_cast<CZEVAView*>(view)) {
        m_pPendingTasks = &mainView->GetPendingTasks();
        // Once nothing waits, training need not be stopped for it any more.
        m_pPendingTasks->SetClearAllHandler([this] { StopTimer(kStopForTasksTimer); });
    }
    if (IGeneticNN* engine = PredictionSystem()) engine->LinkPtrs(m_pCOMContainer, m_pProgMngr);
    return CreateEx(0, nullptr, "CZEVASystemsHandler", WS_CHILD, 0, 0, 0, 0,
                    view ? view->GetSafeHwnd() : nullptr, nullptr);
}

int CZEVASystemsHandler::LinkEngines()
{
    if (!m_pDocument) return 0;
    if (!m_pProgMngr) m_pProgMngr = m_pDocument->GetProgramManager();
    if (m_pCOMContainer) return 1;
    m_pCOMContainer = m_pDocument->GetContainer();
    if (!m_pCOMContainer) return 1;
    if (IGeneticNN* engine = PredictionSystem()) engine->LinkPtrs(m_pCOMContainer, m_pProgMngr);
    ITradeSystemBase* trade = TradeSystem();
    if (!trade) return 1;
    trade->AttachProgramManager(m_pProgMngr);
    if (GetMainViewHandle()) trade->SetParentWnd(MainViewHandleAddress());
    if (m_pView && m_pView->GetSafeHwnd())
        m_pView->SendMessage(UM_ENGINESLINKED, 0, 0);
    else if (HWND mainView = GetMainViewHandle())
        ::SendMessage(mainView, UM_ENGINESLINKED, 0, 0);
    return 1;
}

void CZEVASystemsHandler::RelinkTradeSystem()
{
    if (m_pDocument) {
        m_pDocument->SetEnginesNotLinked(0);
        m_pCOMContainer = m_pDocument->GetContainer();
    }
    if (ITradeSystemBase* trade = TradeSystem()) {
        trade->AttachProgramManager(m_pProgMngr);
        if (GetMainViewHandle()) trade->SetParentWnd(MainViewHandleAddress());
    }
}

int CZEVASystemsHandler::IsTraining(int kind, int includePending)
{
    if (!LinkEngines()) return 0;
    int training = 0;
    int started = 0;
    switch (kind) {
    case kPredictionSystem:
        training = PredictionReportsTraining();
        started = m_bPredTraining;
        break;
    case kTradeSystem:
        training = TradeReportsTraining();
        started = m_bTradeTraining;
        break;
    case kEitherSystem:
        training = PredictionReportsTraining() || TradeReportsTraining() ? 1 : 0;
        started = m_bPredTraining || m_bTradeTraining ? 1 : 0;
        break;
    default: return 0;
    }
    if (!training && includePending == 1) training = started ? 1 : 0;
    return training;
}

int CZEVASystemsHandler::IsTrainingActive(int includePending)
{
    if (m_bPredRequested == 1 || m_bTradeRequested == 1) return 1;
    if (!LinkEngines()) return 0;
    if (PredictionReportsTraining() || TradeReportsTraining()) return 1;
    if (includePending == 1) return m_bPredTraining || m_bTradeTraining ? 1 : 0;
    return 0;
}

int CZEVASystemsHandler::IsPredictionTrainingOn()
{
    return m_bPredRequested == 1 ? 1 : IsTraining(kPredictionSystem, 1);
}

int CZEVASystemsHandler::IsTradeTrainingOn()
{
    return m_bTradeRequested == 1 ? 1 : IsTraining(kTradeSystem, 1);
}

int CZEVASystemsHandler::WasEarlyStop(int kind)
{
    if (kind == kPredictionSystem) {
        BOOL early = FALSE;
        IGeneticNN* engine = PredictionSystem();
        return engine && SUCCEEDED(engine->get_WasEarlyStop(&early)) && early ? 1 : 0;
    }
    if (kind == kTradeSystem) {
        LONG early = 0;
        ITradeSystemBase* engine = TradeSystem();
        return engine && SUCCEEDED(engine->get_WasEarlyStop(&early)) && early ? 1 : 0;
    }
    return 0;
}

void CZEVASystemsHandler::ResetSolutions(int newValues)
{
    if (IGeneticNN* engine = PredictionSystem()) engine->ResetSolutions(newValues);
}

void CZEVASystemsHandler::InitializeSolutions(int population)
{
    IGeneticNN* engine = PredictionSystem();
    if (!engine) return;
    if (population == -1 && FAILED(engine->get_Population(&population))) population = 0;
    if (m_pProgMngr) m_pProgMngr->SetSolutionSelection(population, 0);
    engine->InitializeSolutions(population);
}

void CZEVASystemsHandler::SetOptimizedTraining(int on)
{
    if (IGeneticNN* engine = PredictionSystem()) engine->put_OptimizedTraining(on);
}

void CZEVASystemsHandler::ResetTradeSystem()
{
    ITradeSystemBase* trade = TradeSystem();
    if (!trade || TradeReportsTraining()) return;
    INT generations = 0;
    if (SUCCEEDED(trade->get_Generations(&generations)) && generations > 1 &&
        AfxMessageBox(LoadDriverText(kMsgConfirmTradeReset), MB_YESNO | MB_ICONERROR) != IDYES)
        return;
    trade->Reset();
    MarkDocumentModified();
}

void CZEVASystemsHandler::StopAllTrainingAndWait()
{
    if (IGeneticNN* engine = PredictionSystem()) engine->StopTraining(TRUE);
    if (ITradeSystemBase* trade = TradeSystem()) trade->StopTraining(TRUE);
}

// ---- training commands -------------------------------------------------------------------------------

void CZEVASystemsHandler::StartPredictionTraining()
{
    m_bPredRequested = 1;
    if (SecurityEntries() <= 0) return;
    if (LinkEngines() && (PredictionReportsTraining() || m_bPredTraining == 1)) return;
    if (ArmAutoTrainTimer(-1) != 1) return;
    SetStatus("Preparing to Train Prediction System");
    IGeneticNN* engine = PredictionSystem();
    m_bPredTraining = engine && engine->StartTraining() == S_OK ? 1 : 0;
    m_bStartingPred = 1;
    SyncLinkedTraining(1, 0, 0);
    m_bStartingPred = 0;
    if (m_pMainWnd)
        UpdateTrainingIndicator();
    else
        OnUpdateCPUTargets();
    MarkDocumentModified();
    SetStatus(CString());
}

void CZEVASystemsHandler::StartTradeTraining()
{
    m_bTradeRequested = 1;
    ITradeSystemBase* trade = TradeSystem();
    if (!trade) return;
    if (LinkEngines() && (TradeReportsTraining() || m_bTradeTraining == 1)) return;
    if (ArmAutoTrainTimer(-1) != 1) return;
    LONG canTrain = 0;
    if (FAILED(trade->get_CanTrain(&canTrain)) || canTrain == 0) return;
    SetStatus("Preparing to Train Trade System");
    m_bTradeTraining = trade->Train() == S_OK ? 1 : 0;
    m_bStartingTrade = 1;
    SyncLinkedTraining(1, 0, 0);
    m_bStartingTrade = 0;
    UpdateTrainingIndicator();
    MarkDocumentModified();
    SetStatus(CString());
}

void CZEVASystemsHandler::StopPredictionTraining(int byUser)
{
    const int linked = IsLinkTraining();
    if (byUser == 1) {
        SetViewFlag(&TTrainingControlFlags::m_bWaitingForTrainingStop, 0);
        m_bPredRequested = 0;
        // Linked systems stop together: the other one is no longer wanted either.
        if (linked) m_bTradeRequested = 0;
    }
    IGeneticNN* engine = PredictionSystem();
    if (engine) engine->StopTraining(FALSE);
    SetStatus("Stopping Prediction System Training...");
    if (linked) {
        if (engine && PredictionReportsTraining()) engine->StopTraining(FALSE);
        if (ITradeSystemBase* trade = TradeSystem(); trade && TradeReportsTraining())
            trade->StopTraining(FALSE);
    }
    OnUpdateCPUTargets();
}

void CZEVASystemsHandler::StopTradeTraining(int byUser)
{
    const int linked = IsLinkTraining();
    if (byUser == 1) {
        SetViewFlag(&TTrainingControlFlags::m_bWaitingForTrainingStop, 0);
        m_bTradeRequested = 0;
        if (linked) m_bPredRequested = 0;
    }
    ITradeSystemBase* trade = TradeSystem();
    if (trade) trade->StopTraining(FALSE);
    SetStatus("Stopping Trade System Training...");
    if (linked) {
        if (IGeneticNN* engine = PredictionSystem(); engine && PredictionReportsTraining())
            engine->StopTraining(FALSE);
        if (trade && TradeReportsTraining()) trade->StopTraining(FALSE);
    }
    OnUpdateCPUTargets();
}

void CZEVASystemsHandler::TogglePredictionTraining()
{
    if (LinkEngines() && (PredictionReportsTraining() || m_bPredTraining == 1))
        StopPredictionTraining(1);
    else
        StartPredictionTraining();
}

void CZEVASystemsHandler::ToggleTradeTraining()
{
    if (LinkEngines() && (TradeReportsTraining() || m_bTradeTraining == 1))
        StopTradeTraining(1);
    else
        StartTradeTraining();
}

void CZEVASystemsHandler::SyncLinkedTraining(int start, int wait, int force)
{
    if (!IsLinkTraining() && force != 1) return;
    if (start == 1) {
        MarkDocumentModified();
        const int predTrains = LinkEngines() && PredictionReportsTraining();
        if (!predTrains && !m_bStartingPred && (force != 1 || m_bPredRequested == 1))
            StartPredictionTraining();
        if (!TradeReportsTraining() && !m_bStartingTrade && (force != 1 || m_bTradeRequested == 1))
            StartTradeTraining();
    } else if (start == 0) {
        const BOOL waitTillStopped = wait ? TRUE : FALSE;
        if (IGeneticNN* engine = PredictionSystem(); engine && PredictionReportsTraining())
            engine->StopTraining(waitTillStopped);
        if (ITradeSystemBase* trade = TradeSystem(); trade && TradeReportsTraining())
            trade->StopTraining(waitTillStopped);
    }
}

void CZEVASystemsHandler::ClearTrainingRequests()
{
    SetViewFlag(&TTrainingControlFlags::m_bWaitingForTrainingStop, 0);
    m_bPredRequested = 0;
    m_bTradeRequested = 0;
}

CString CZEVASystemsHandler::SetStatus(const CString& text)
{
    if (!m_pMainWnd) return CString();
    const int training = IsTrainingActive(1);
    if (CZEVAApp* app = GetZEVAApp()) app->SetTrainingStarted(training);
    CString shown = text;
    if (shown.IsEmpty())
        shown = training == 1 ? "Training" : "Idle";
    else if (training == 1 && shown == "Idle")
        return "Training";
    if (auto* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd)) frame->SetMessageText(shown);
    return shown;
}

CString CZEVASystemsHandler::SetStatusFromResource(UINT id)
{
    const CString text = LoadDriverText(id);
    if (text.IsEmpty()) return CString();
    return SetStatus(text);
}

void CZEVASystemsHandler::UpdateTrainingIndicator()
{
    const int active = IsTrainingActive(1);
    if (auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd)) frame->SetTrainingAnimation(active);
    OnUpdateCPUTargets();
}

LRESULT CZEVASystemsHandler::OnUpdateCPUTargets(WPARAM, LPARAM)
{
    const int linked = LinkEngines();
    const int pred = linked ? PredictionReportsTraining() : 0;
    const int trade = linked ? TradeReportsTraining() : 0;
    double predTarget = 1.0;
    double tradeTarget = 1.0;
    if (m_pProgMngr && m_pProgMngr->m_bThrottleTraining == 1) {
        // The program manager holds both settings as fractions already.
        const double most = m_pProgMngr->m_dMaxCPUUsage;
        const double split = m_pProgMngr->m_dSystemCPUSplit;
        if (pred && trade) {
            predTarget = most - most * split;
            tradeTarget = most * split;
        } else if (pred) {
            predTarget = most;
        } else if (trade) {
            tradeTarget = most;
        } else {
            predTarget = tradeTarget = most;
            StartTimer(kCPUTargetsTimer, kCPUTargetsPeriod);
        }
    }
    if (IGeneticNN* engine = PredictionSystem()) engine->put_TargetCPUUsagePercent(predTarget);
    if (ITradeSystemBase* engine = TradeSystem()) engine->put_TargetCPUUsagePercent(tradeTarget);
    return 0;
}

// ---- timers ------------------------------------------------------------------------------------------

void CZEVASystemsHandler::StartTimer(UINT_PTR id, UINT period)
{
    if (!GetSafeHwnd()) return;
    switch (id) {
    case kDeferredStepTimer: SetTimer(id, kDeferredStepPeriod); break;
    case kCPUTargetsTimer: SetTimer(id, kCPUTargetsPeriod); break;
    case kFileSwitchedTimer: SetTimer(id, kFileSwitchedPeriod); break;
    case kAutoTrainTimer: ArmAutoTrainTimer(static_cast<int>(period)); break;
    case kStopForTasksTimer:
        SetTimer(id, static_cast<int>(period) <= 0 ? kDefaultStopForTasksPeriod : period);
        break;
    default:
        if (period != 0) SetTimer(id, period);
        break;
    }
}

void CZEVASystemsHandler::StopTimer(UINT_PTR id)
{
    if (GetSafeHwnd()) KillTimer(id);
    if (id == kAutoTrainTimer) ClearAutoTrainState();
}

int CZEVASystemsHandler::ArmAutoTrainTimer(int interval)
{
    if (interval == -1) {
        CPortfolioDocument* portfolio = GetPortfolioDocument();
        CPortfolioGroup* group = portfolio ? portfolio->GetCurrentGroup() : nullptr;
        if (!group)
            interval = kNoGroupAutoTrainInterval;
        else if (group->UpdatePeriod.GetTotalSeconds() == 0)
            interval = kZeroGroupAutoTrainInterval;
        else
            interval = static_cast<int>(group->UpdatePeriod.GetTotalSeconds() * 1000);
    }
    if (m_bAutoTrainArmed == 1 && m_nAutoTrainInterval == interval) return 1;
    m_bAutoTrainArmed = 1;
    m_nAutoTrainInterval = interval;
    m_tAutoTrainDue = QxNow() + interval / 1000;
    if (GetSafeHwnd()) SetTimer(kAutoTrainTimer, static_cast<UINT>(interval));
    return 1;
}

BOOL CZEVASystemsHandler::IsAutoTrainDueWithin(double minutes) const
{
    if (m_tAutoTrainDue == 0) return FALSE;
    return minutes >= static_cast<double>(m_tAutoTrainDue - QxNow()) / 60.0 ? TRUE : FALSE;
}

void CZEVASystemsHandler::OnTimer(UINT_PTR id)
{
    if (ViewFlag(&TTrainingControlFlags::m_bClosing)) return;
    const bool tasksWait = m_pPendingTasks && m_pPendingTasks->HasPendingTasks() &&
                           !ViewFlag(&TTrainingControlFlags::m_bTaskRunning);
    if (ViewFlag(&TTrainingControlFlags::m_bWaitingForTrainingStop) == 1) {
        if (LinkEngines() && IsTraining(kEitherSystem, 1) && tasksWait) SyncLinkedTraining(0, 0, 1);
        if (id != kFileSwitchedTimer) return;
    }
    switch (id) {
    case kDeferredStepTimer:
        KillTimer(id);
        OnDeferredStep();
        break;
    case kCPUTargetsTimer: PostMessage(UM_UPDATECPUTARGETS, 0, 0); break;
    case kAutoTrainTimer: OnAutoTrainTimer(); break;
    case kFileSwitchedTimer:
        RunPendingTask(m_nPendingJobArg);
        if (m_bChangingFile != 1) KillTimer(id);
        break;
    case kStopForTasksTimer:
        if (IsTrainingActive(1) && tasksWait) {
            SetViewFlag(&TTrainingControlFlags::m_bWaitingForTrainingStop, 1);
            SyncLinkedTraining(0, 0, 1);
        } else {
            StopTimer(id);
        }
        break;
    default: CWnd::OnTimer(id); break;
    }
}

LRESULT CZEVASystemsHandler::OnPredictionRecorded(WPARAM, LPARAM)
{
    StopTimer(kDeferredStepTimer);
    OnDeferredStep();
    return 0;
}

// ---- end-of-training events --------------------------------------------------------------------------

void CZEVASystemsHandler::OnPredSysTraining(WPARAM wParam, LPARAM lParam)
{
    const int early = WasEarlyStop(kPredictionSystem);
    m_bPredTraining = 0;
    MarkDocumentModified();
    const int waiting = ViewFlag(&TTrainingControlFlags::m_bWaitingForTrainingStop);
    if (m_bPredRequested == 1 && waiting != 1 && early != 1) {
        UpdateTrainingIndicator();
        SetStatus(CString());
        Broadcast(UM_PREDSYSTRAINING, wParam, lParam);
        return;
    }
    if (waiting == 0) Broadcast(UM_PREDSYSTRAINING, wParam, lParam);
    OnTrainingStopped(kPredictionSystem);
}

void CZEVASystemsHandler::OnTradeSysTraining(WPARAM wParam, LPARAM lParam)
{
    const int early = WasEarlyStop(kTradeSystem);
    m_bTradeTraining = 0;
    MarkDocumentModified();
    const int waiting = ViewFlag(&TTrainingControlFlags::m_bWaitingForTrainingStop);
    if (m_bTradeRequested == 1 && waiting != 1 && early != 1) {
        UpdateTrainingIndicator();
        SetStatus(CString());
        Broadcast(UM_TRADESYSTRAINING, wParam, lParam);
        return;
    }
    if (waiting == 0) Broadcast(UM_TRADESYSTRAINING, wParam, lParam);
    OnTrainingStopped(kTradeSystem);
}

void CZEVASystemsHandler::OnTrainingStopped(int kind)
{
    // A system that ended early moves the rotation on, unless the other one still trains.
    if (WasEarlyStop(kind) == 1 && !AnySystemReportsTraining()) {
        SetViewFlag(&TTrainingControlFlags::m_bWaitingForTrainingStop, 1);
        const bool changeQueued =
            m_pPendingTasks && m_pPendingTasks->HasPendingTask(ePendingChangeTrainingFile);
        if (!changeQueued && ShouldSwitchTrainingFile()) {
            m_bChangingFile = 1;
            EmptyViewTasks();
            if (m_pPendingTasks) m_pPendingTasks->AddPendingTask(ePendingChangeTrainingFile);
        } else if (!changeQueued) {
            SetViewFlag(&TTrainingControlFlags::m_bWaitingForTrainingStop, 0);
            if (m_bPredRequested || m_bTradeRequested) {
                ResumeTraining();
                return;
            }
        }
    }
    const int training = LinkEngines() ? IsTraining(kEitherSystem, 1) : 0;
    const int waiting = ViewFlag(&TTrainingControlFlags::m_bWaitingForTrainingStop);
    if (waiting == 1 && training == 1) return;
    if (waiting == 0 && training == 0) {
        m_bPredRequested = 0;
        m_bTradeRequested = 0;
        StopTimer(kAutoTrainTimer);
    }
    UpdateTrainingIndicator();
    SetStatus(CString());
    RunPendingTask(kind);
}

// ---- the rotation through the portfolio's prediction files -------------------------------------------

int CZEVASystemsHandler::RequestViewTask(int code)
{
    if (m_fnRequestTask) return m_fnRequestTask(code);
    if (auto* view = dynamic_cast<CZEVAView*>(m_pView)) return view->RequestTask(code);
    return 0;
}

void CZEVASystemsHandler::EmptyViewTasks()
{
    // Removing the clear-all code empties the queue and stops timer 34.
    if (m_pPendingTasks) m_pPendingTasks->RemovePendingTask(ePendingClearAll);
}

void CZEVASystemsHandler::RetryAutoTrainSoon()
{
    ArmAutoTrainTimer(kRetryAutoTrainInterval);
}

CString CZEVASystemsHandler::DocumentPath() const
{
    return m_pDocument ? m_pDocument->GetPathName() : CString();
}

int CZEVASystemsHandler::AnySystemReportsTraining()
{
    return LinkEngines() && (PredictionReportsTraining() || TradeReportsTraining()) ? 1 : 0;
}

void CZEVASystemsHandler::ClearWaitingAndRequests()
{
    SetViewFlag(&TTrainingControlFlags::m_bWaitingForTrainingStop, 0);
    m_bPredRequested = 0;
    m_bTradeRequested = 0;
}

void CZEVASystemsHandler::SetLatestPredSysResults(const TPredSysResults& results)
{
    m_LatestPredSysResults = results;
    m_bHasPredSysResults = 1;
}

BOOL CZEVASystemsHandler::IsPortfolioTrainingRun()
{
    CPortfolioDocument* portfolio = GetPortfolioDocument();
    return portfolio && (m_bPredRequested || m_bTradeRequested) && portfolio->CountPredictionFiles() > 0;
}

BOOL CZEVASystemsHandler::ShouldSwitchTrainingFile()
{
    CPortfolioDocument* portfolio = GetPortfolioDocument();
    if (!portfolio) return FALSE;
    const CString next = portfolio->GetNextPredictionFile(0);
    // Paths compare exactly: two files that differ only in case are two files here.
    return !next.IsEmpty() && next != DocumentPath() && portfolio->CountPredictionFiles() > 1;
}

void CZEVASystemsHandler::StorePrediction(BOOL direct)
{
    CPortfolioDocument* portfolio = GetPortfolioDocument();
    if (!portfolio) return;
    if (m_bHasPredSysResults) {
        CSingleLock lock(&portfolio->Lock, TRUE);
        if (CZEVAPortfolioInvestment* item = portfolio->GetCurrentInvestment())
            item->SetPredSysResults(m_LatestPredSysResults);
    }
    const int point =
        m_pProgMngr ? m_pProgMngr->m_nNNPredPt[std::clamp(m_pProgMngr->m_nNNPredKeyPt, 0, 2)] - 1 : 0;
    // The worker posts UM_LOGINFOWRITTEN here when the lines are written.
    if (direct)
        portfolio->WriteLogFilesInfo(m_pCOMContainer, point);
    else
        portfolio->StartLogFilesInfo(this, m_pCOMContainer, point);
}

void CZEVASystemsHandler::OnAutoTrainTimer()
{
    if (!GetPortfolioDocument()) return;
    StopTimer(kAutoTrainTimer);
    const BOOL doSwitch = ShouldSwitchTrainingFile();
    if (doSwitch) EmptyViewTasks();
    if (ViewFlag(&TTrainingControlFlags::m_bTaskRunning)) {
        RetryAutoTrainSoon();
        return;
    }
    if (doSwitch) {
        RequestViewTask(ePendingChangeTrainingFile);
        return;
    }
    StartTimer(kDeferredStepTimer, 0);
    StorePrediction(FALSE);
}

void CZEVASystemsHandler::OnDeferredStep()
{
    if (LinkEngines() && (PredictionReportsTraining() || TradeReportsTraining())) {
        if (RequestViewTask(ePendingAutoSave) && m_pView && m_pView->GetSafeHwnd())
            m_pView->KillTimer(CZEVAView::kAutoSaveTimer);
        return;
    }
    CPortfolioDocument* portfolio = GetPortfolioDocument();
    if (portfolio && !portfolio->GetPortfolioPath().IsEmpty())
        portfolio->OpenPortfolio(portfolio->GetPortfolioPath());
}

void CZEVASystemsHandler::BeginChangingTrainingFile()
{
    m_bChangingFile = 1;
    SetStatus("Changing Training File...");
}

int CZEVASystemsHandler::SwitchTrainingFile()
{
    EmptyViewTasks();
    if (ViewFlag(&TTrainingControlFlags::m_bTaskRunning)) {
        RetryAutoTrainSoon();
        return 1;
    }
    if (LinkEngines() && IsTrainingActive(1)) return RequestViewTask(ePendingChangeTrainingFile);
    const int r = AdvanceTrainingFile();
    if (r != 1) ClearWaitingAndRequests();
    return r;
}

int CZEVASystemsHandler::OnTrainingFileSwitched(int argument, int* resultFlag)
{
    if (m_bChangingFile == 1) {
        m_nPendingJobArg = argument;
        m_bChangingFile = 0;
        SetViewFlag(&TTrainingControlFlags::m_bTaskRunning, 0);
        StartTimer(kFileSwitchedTimer, 0);
        return 0;
    }
    SetStatus("Completing Changing Training File...");
    if (m_pDocument && !DocumentPath().IsEmpty()) m_pDocument->SaveToCurrentPath();
    StorePrediction(TRUE);
    if (AdvanceTrainingFile() == 0 && resultFlag) *resultFlag = 1;
    return 1;
}

int CZEVASystemsHandler::AdvanceTrainingFile()
{
    LONG loading = 0;
    if (ITickerbook* book = SecurityData();
        book && SUCCEEDED(book->get_LoadingData(&loading)) && loading == 1) {
        RetryAutoTrainSoon();
        return 1;
    }
    if (m_bAdvancing) return 1;
    m_bAdvancing = 1;
    UpdateTrainingIndicator();
    StopTimer(kAutoTrainTimer);

    int result = 0;
    const bool switching = ViewFlag(&TTrainingControlFlags::m_bWaitingForTrainingStop) == 1 ||
                           (ViewFlag(&TTrainingControlFlags::m_bTaskRunning) &&
                            ViewFlag(&TTrainingControlFlags::m_nCurrentTask) == ePendingChangeTrainingFile);
    if (switching) {
        SyncLinkedTraining(0, 1, 1);
        const int opened = OpenNextTrainingFile();
        if (opened == 0) {
            ResumeTraining();
            if (AnySystemReportsTraining())
                result = 1;
            else
                ClearWaitingAndRequests();
        } else {
            result = opened;
        }
    } else if (!AnySystemReportsTraining()) {
        ClearWaitingAndRequests();
    }
    SetStatus(CString());
    SetViewFlag(&TTrainingControlFlags::m_bWaitingForTrainingStop, 0);
    m_bAdvancing = 0;
    return result;
}

int CZEVASystemsHandler::OpenNextTrainingFile()
{
    CPortfolioDocument* portfolio = GetPortfolioDocument();
    if (!portfolio) return 0;
    CString next = portfolio->GetNextPredictionFile(1);
    const BOOL same = next == DocumentPath();
    if (same || next.IsEmpty()) return same;
    const int files = portfolio->CountPredictionFiles();
    for (int attempts = 1; !portfolio->OpenCurrentPredictionFile(); ++attempts) {
        if (attempts >= files) return 0;
        next = portfolio->GetNextPredictionFile(1);
        if (next.IsEmpty()) return 0;
    }
    return 1;
}

void CZEVASystemsHandler::ResumeTraining()
{
    if (ViewFlag(&TTrainingControlFlags::m_bMoreTasksPending)) return;
    if (m_pPendingTasks && m_pPendingTasks->HasPendingTasks()) {
        RunPendingTask(-1);
        return;
    }
    if (!m_bPredRequested && !m_bTradeRequested) return;

    // The portfolio view answers with its current investment; without one both switches are on.
    InvestmentHandle current = 0;
    if (m_pProgMngr)
        m_pProgMngr->SendToAll(UM_MAINVIEWQUERY, MAKELONG(kQueryPortfolioInvestment, 1),
                               reinterpret_cast<LPARAM>(&current));
    int predSwitch = 1, tradeSwitch = 1;
    if (current)
        CZEVAPortfolioInvestment::WithInvestment(current, [&](CZEVAPortfolioInvestment& item) {
            predSwitch = item.TrainPredictionSystem;
            tradeSwitch = item.TrainTradeSystem;
        });

    LONG canTrain = 0;
    if (ITradeSystemBase* engine = TradeSystem()) engine->get_CanTrain(&canTrain);
    const int pred = SecurityEntries() > 0 && m_bPredRequested && predSwitch;
    const int trade = canTrain && m_bTradeRequested && tradeSwitch;
    // A system that trains already counts as started.
    auto started = [](int reportsTraining, auto* engine, auto start) {
        return reportsTraining || (engine && SUCCEEDED(start(engine))) ? 1 : 0;
    };
    if (pred)
        m_bPredTraining = started(PredictionReportsTraining(), PredictionSystem(),
                                  [](IGeneticNN* e) { return e->StartTraining(); });
    if (trade)
        m_bTradeTraining =
            started(TradeReportsTraining(), TradeSystem(), [](ITradeSystemBase* e) { return e->Train(); });
    const bool predFailed = m_bPredRequested && !m_bPredTraining;
    const bool tradeFailed = m_bTradeRequested && !m_bTradeTraining;
    if ((predFailed && !m_bTradeTraining) || (tradeFailed && !m_bPredTraining)) {
        CString name = DocumentPath();
        name = name.Mid(std::max(name.ReverseFind('/'), name.ReverseFind('\\')) + 1);
        if (name != m_strLastFailedFile) {
            m_strLastFailedFile = name;
            CString text;
            text.Format(LoadDriverText(kMsgCannotTrain), name.GetString());
            if (CPortfolioDocument* portfolio = GetPortfolioDocument()) {
                TPortfolioMessage message;
                message.Text = text;
                message.PredictionFile = DocumentPath();
                if (m_pCOMContainer) message.Symbol = m_pCOMContainer->GetSymbol();
                portfolio->ShowInvestmentMessage(&message);
            }
            SetViewFlag(&TTrainingControlFlags::m_bWaitingForTrainingStop, 1);
            AdvanceTrainingFile();
        } else {
            SetStatus(CString());
        }
        return;
    }
    m_strLastFailedFile.Empty();
    SetStatus(CString());
    ArmAutoTrainTimer(-1);
    UpdateTrainingIndicator();
}
