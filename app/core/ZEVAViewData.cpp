// The main view's price data: loading it into the open file's engines, the long operations that
// wait until training has stopped (pending tasks), the reload worker, and the events around a
// file being opened, initialised and loaded.
#include "app/core/ZEVAView.h"

#include <chrono>
#include <filesystem>

#include "app/core/CoreDialogs.h"
#include "app/core/ZEVAApp.h"
#include "app/core/ZEVADoc.h"
#include "foundation/files/PathHelpers.h"
#include "foundation/market/SymbolRules.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "foundation/system/ExceptionExt.h"
#include "platform/core/Com.h"
#include "platform/core/Messages.h"
#include "platform/core/WinMessages.h"
#include "platform/core/WndLayer.h"
#include "platform/gui/CommonDialogs.h"
#include "portfolio/Portfolio.h"
#include "portfolio/PortfolioInvestment.h"

namespace {

constexpr const char* kMsgInsufficientEntries = "Insufficient entries to train on either system\nUnselecting "
                                                "file for training to improve training speed\n";
constexpr const char* kMsgIngestorFailed =
    "Ingestor failed initialization.\nPlease contact Quarvex Technologies for further support.";
constexpr const char* kReloadWorkerName = "ZEVA.exe (On File Downloaded)";
// A refused or busy load in the reload worker: how often it is tried again, and how long apart.
constexpr int kWorkerLoadRetries = 4;
constexpr auto kWorkerLoadPause = std::chrono::milliseconds(500);

// Yields an empty string when there are no engines, so callers test IsEmpty() and need no pointer
// check of their own.
CString GetDataFileLoc(CCOMContainer* engines)
{
    CString path;
    if (engines) engines->GetDataFileLoc(path);
    return path;
}

// The ending of a path without case ("nnp" matches "x.NNP").
bool EndsWithNoCase(const CString& text, const char* ending)
{
    const CString end(ending);
    // Only the last characters are compared, and the ending carries no dot: for "x.NNP" Right(3)
    // gives "NNP", which equals "nnp" without case. A path shorter than the ending is no match.
    return text.GetLength() >= end.GetLength() && text.Right(end.GetLength()).CompareNoCase(end) == 0;
}

} // namespace

// ---- helpers -------------------------------------------------------------------------------------------

BOOL CZEVAView::IsTrainingOrPending()
{
    // Without a systems handler nothing can train, so the answer is FALSE and loads and tasks go
    // ahead at once.
    return m_pSystemsHandler && m_pSystemsHandler->IsTraining(CZEVASystemsHandler::kEitherSystem, 1) != 0;
}

// The systems the user asked for train again after a task.
void CZEVAView::ResumeTraining()
{
    // The closing check keeps a late load or task result from starting the systems again while the
    // view is going away.
    if (!m_pSystemsHandler || m_TrainingFlags.m_bClosing) return;
    m_pSystemsHandler->ResumeTraining();
}

BOOL CZEVAView::IsOffWindowThread() const
{
    // Without a window there is no thread to compare with; the answer is then FALSE and callers
    // take the direct path instead of sending to a missing window.
    return m_hWnd && ::GetWindowThreadProcessId(m_hWnd, nullptr) != QxCurrentThreadId();
}

void CZEVAView::ShowStatus(const CString& text)
{
    if (!m_pSystemsHandler) return;
    // The message carries the address of the caller's string. That holds because SendMessage
    // returns only after OnWorkerStatus has read it; a posted message could arrive when the string
    // is gone. It also means that a worker stands still here until the window thread takes sent
    // messages.
    if (IsOffWindowThread()) {
        // A worker: the status bar belongs to the window thread.
        SendMessage(UM_SETSTATUSTEXT, reinterpret_cast<WPARAM>(&text), 0);
        return;
    }
    m_pSystemsHandler->SetStatus(text);
}

// A message about the open file for the portfolio's log. onlyForTrainingItem: only while the
// portfolio's current investment is one to train.
void CZEVAView::LogPortfolioMessage(const CString& text, BOOL onlyForTrainingItem)
{
    CZEVAApp* app = GetZEVAApp();
    CPortfolio* portfolio = app ? app->GetPortfolio() : nullptr;
    if (!portfolio) return;
    if (onlyForTrainingItem) {
        CZEVAPortfolioInvestment* item = portfolio->GetCurrentInvestment();
        // One system set to train is enough. The message is dropped when neither flag is 1, or
        // when there is no current investment at all.
        if (!item || (item->TrainPredictionSystem != 1 && item->TrainTradeSystem != 1)) return;
    }
    TPortfolioMessage message;
    message.Text = text;
    if (CZEVADoc* document = GetDocument()) message.PredictionFile = document->GetPathName();
    if (m_pCOMContainer) message.Symbol = m_pCOMContainer->GetSymbol();
    portfolio->ShowInvestmentMessage(&message);
}

// ---- loading -------------------------------------------------------------------------------------------

int CZEVAView::LoadSecurityData(int mode)
{
    return LoadSecurityData(mode, TRUE);
}

// mayRetry: a supplied missing file or a switched trade system is loaded once more, not again and
// again.
int CZEVAView::LoadSecurityData(int mode, BOOL mayRetry)
{
    // While training runs nothing is loaded here. The reload is queued as a task, and its worker
    // calls this method again in mode 2 after the stop. kLoadQueued therefore tells the caller
    // that the result will come later.
    if (IsTrainingOrPending()) {
        // The driver's timers and flags belong to the window thread.
        if (IsOffWindowThread())
            QxRunOnWindowThread(m_hWnd, [this]() -> LRESULT { return RequestTask(ePendingReloadPriceData); });
        else
            RequestTask(ePendingReloadPriceData);
        return kLoadQueued;
    }
    ITickerbook* book = m_pCOMContainer ? m_pCOMContainer->m_pTickerbook : nullptr;
    const CString dataFile = GetDataFileLoc(m_pCOMContainer);
    // Leaving before m_bLoadingData is set means there is nothing to undo on this path.
    if (!book || dataFile.IsEmpty()) return kLoadNothing;

    // ProcessPendingTask starts no task while this flag is set, so a new exit added below has to
    // clear it before it returns, or queued tasks would stay where they are.
    m_TrainingFlags.m_bLoadingData = 1;
    ShowStatus("Loading Data...");
    const LRESULT answers = m_pProgMngr ? m_pProgMngr->SendToAll(UM_DATARELOADQUERY, 0, 0) : 0;
    // A busy answer ends the load before either engine has been touched. The reload worker and
    // ReloadAndRetryTimer both take kLoadRefused as a reason to try again.
    if (static_cast<UINT>(answers) == UM_ANSWER_BUSY) {
        m_TrainingFlags.m_bLoadingData = 0;
        return kLoadRefused;
    }

    ITradeSystemBase* trade = m_pCOMContainer->m_pTradeSystemBase;
    // Mode 1 loads the trade system alone and returns its code. Mode 2 loads the trade system
    // first and then the tickerbook. Another mode skips this block and loads the tickerbook only,
    // as mode 2 does when there is no trade system.
    if ((mode == 1 || mode == 2) && trade) {
        INT code = 0;
        trade->LoadDataFile(CComBSTR(dataFile.GetString()), &code);
        // Codes 8, 9 and 12 end the load here, in mode 2 as well, before the tickerbook's LoadData
        // is reached. The view posts UM_DATALOADED itself for them, with the code as wParam. With
        // another code mode 2 goes on below.
        switch (code) {
        case 8:
            // The second call passes FALSE for mayRetry, so a file that is still missing after the
            // user or a download supplied one falls through to the failure lines instead of asking
            // again.
            if (mayRetry && HandleMissingDataFile() == 1) return LoadSecurityData(mode, FALSE);
            m_TrainingFlags.m_bLoadingData = 0;
            // Mode 2 was to refresh the tickerbook too. As its load is not reached, the data it
            // holds are deleted rather than left standing beside a file that could not be found.
            if (mode == 2) book->DeleteData();
            // Posted and not sent, so a load on a worker does not wait for OnDataLoaded. That
            // handler treats 8 as not loaded and decides whether training resumes or a portfolio
            // run moves on.
            PostMessage(UM_DATALOADED, 8, 1);
            return 8;
        // After a switch the repeated call uses mode 1 even if this one was in mode 2, so its
        // result is that of the trade system alone.
        case 9:
            // The network system may train where the moving-average one cannot.
            if (mayRetry && OfferTradeSystemSwitch()) return LoadSecurityData(1, FALSE);
            LogPortfolioMessage(kMsgInsufficientEntries, TRUE);
            m_TrainingFlags.m_bLoadingData = 0;
            PostMessage(UM_DATALOADED, 9, 1);
            return 9;
        case 12:
            LogPortfolioMessage(kMsgIngestorFailed, FALSE);
            m_TrainingFlags.m_bLoadingData = 0;
            PostMessage(UM_DATALOADED, 12, 1);
            return 12;
        default:
            // In mode 1 the trade system's code is the final answer. In mode 2 it is dropped, and
            // the tickerbook's code below becomes the result.
            if (mode == 1) {
                m_TrainingFlags.m_bLoadingData = 0;
                return code;
            }
        }
    } else if (mode == 1) {
        m_TrainingFlags.m_bLoadingData = 0;
        return kLoadNothing;
    }

    int code = 0;
    book->LoadData(10, m_pCOMContainer, &code);
    // The mode is passed on unchanged, so in mode 2 a newly supplied file goes through the trade
    // system again before the tickerbook reads it. A second code 8 is simply returned.
    if (code == 8 && mayRetry && HandleMissingDataFile() == 1) return LoadSecurityData(mode, FALSE);
    if (code == 12) LogPortfolioMessage(kMsgIngestorFailed, FALSE);
    m_TrainingFlags.m_bLoadingData = 0;
    return code;
}

// Returns 1 only if a data file was supplied, which is the caller's sign to load once more. 0
// covers a refused question, a cancelled dialog and a failed download.
int CZEVAView::HandleMissingDataFile()
{
    const CString location = GetDataFileLoc(m_pCOMContainer);
    CString folder = GetFolderFromPath(location);
    // Short paths keep their separator: "C:\" has three characters and needs it to name the root,
    // while "C:\Data\" has eight and would become "C:\Data".
    if (folder.GetLength() > 5) folder.TrimRight("\\/");
    // The choices are 0 for a download, 1 for picking a file and 2 for asking the user. The
    // program manager's setting replaces the 2 only if the data folder exists; with a missing
    // folder the user is asked whatever the setting says.
    int choice = 2;
    std::error_code error;
    // The error_code overload reports an unreadable path as false instead of throwing.
    if (!folder.IsEmpty() && std::filesystem::is_directory(folder.GetString(), error))
        choice = m_pProgMngr ? m_pProgMngr->m_nDataAcquisition : 2;
    // No dialog while training runs.
    if (IsTrainingOrPending() && choice != 0) return 0;
    // A worker's question is asked on the window thread; the worker waits for the answer. A
    // download asks nothing and runs where it was met.
    const int resolved = IsOffWindowThread() && choice != 0
                             ? static_cast<int>(QxRunOnWindowThread(
                                   m_hWnd, [&]() -> LRESULT { return ResolveMissingDataFile(choice); }))
                             : ResolveMissingDataFile(choice);
    // ResolveMissingDataFile works on the location itself, so the path read at the top of this
    // method is the old one from here on.
    if (resolved != 1) return 0;
    // Picking a file changes the tickerbook's location, and the trade system is then initialised
    // for the new path before the caller loads it. A download into the same path leaves the trade
    // system as it is.
    if (GetDataFileLoc(m_pCOMContainer) != location)
        if (CZEVADoc* document = GetDocument()) document->InitializeTradeSystem();
    return 1;
}

int CZEVAView::ResolveMissingDataFile(int& choice)
{
    m_bInvalidSymbol = 0;
    ITickerbook* book = m_pCOMContainer ? m_pCOMContainer->m_pTickerbook : nullptr;
    const CString location = GetDataFileLoc(m_pCOMContainer);
    // The dialog's answers count from 1: 1 becomes 0 (download) and 2 becomes 1 (pick a file).
    // Another answer matches neither branch below, so the result stays 0.
    if (choice == 2) choice = static_cast<int>(GetCoreDialogs().RunChoicesDialog(this)) - 1;
    if (!location.IsEmpty()) {
        int interval = 0;
        // The interval in the file name is taken over now because FillDownloadJob builds its
        // request from these two fields, and no data exist yet that could tell. A name without an
        // interval leaves both fields as they were.
        if (ParseDataFileName(location, nullptr, nullptr, &interval) && interval > 0) {
            m_bIntradayData = 1;
            m_nIntradayMinutes = interval;
        }
    }
    if (!book) return 0;
    const HCURSOR previous = ::SetCursor(m_hWaitCursor);
    int result = 0;
    if (choice == 0) {
        result = DownloadMissingDataFile();
    } else if (choice == 1) {
        // A name without an extension that is no MetaStock index is taken too: the loader then
        // says what it cannot read. A name of no file is refused in the dialog; taken, it would
        // make a file without data and without a word.
        CString chosen;
        if (GetCoreDialogs().ChooseFile(TRUE, nullptr, location, kPriceFileFilter,
                                        OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_FILEMUSTEXIST, this,
                                        chosen)) {
            // Only the location is changed here. The data are read when LoadSecurityData repeats
            // its load after the result 1.
            book->put_DataFileLoc(CComBSTR(chosen.GetString()));
            result = 1;
        }
    }
    ::SetCursor(previous);
    return result;
}

// ---- pending tasks -------------------------------------------------------------------------------------

int CZEVAView::RequestTask(int code)
{
    // The driver runs the queue once training has stopped.
    if (m_pSystemsHandler)
        m_pSystemsHandler->SetPendingTaskRunner([this](int argument) { ProcessPendingTask(argument); });
    // A task is queued once at most. The return value 1 means that the task waits for training to
    // stop; 0 means that it was refused, was already queued or has been handed to
    // ProcessPendingTask directly.
    if (m_PendingTasks.HasPendingTask(code)) return 0;
    // A waiting change of the training file shuts out new tasks of other kinds, since they would
    // be meant for a file that is about to be replaced.
    if (code != ePendingChangeTrainingFile && m_PendingTasks.HasPendingTask(ePendingChangeTrainingFile))
        return 0;
    m_PendingTasks.AddPendingTask(code);
    if (IsTrainingOrPending()) {
        // The auto-save rule is asked only while training runs, as only then would the save
        // interrupt something. The entry added above is taken out again, so the queue is as
        // before.
        if (code == ePendingAutoSave && !IsAutoSaveAllowed()) {
            m_PendingTasks.RemovePendingTask(ePendingAutoSave);
            return 0;
        }
        if (code == ePendingAutoSave)
            ShowStatus("Auto Saving Files...");
        else if (code == ePendingReloadPriceData)
            ShowStatus("Reloading Data...");
        else if (code == ePendingChangeTrainingFile && m_pSystemsHandler)
            m_pSystemsHandler->BeginChangingTrainingFile();
        // The wait flag is set before the handler is told to synchronise and before its timer
        // starts, so code that runs from either already sees that a stop is wanted.
        m_TrainingFlags.m_bWaitingForTrainingStop = 1;
        if (m_pSystemsHandler) {
            m_pSystemsHandler->SyncLinkedTraining(0, 0, 1);
            m_pSystemsHandler->StartTimer(CZEVASystemsHandler::kStopForTasksTimer, kStopForTasksPeriod);
        }
        return 1;
    }
    // Nothing trains, so the queue is run at once on this call, without the timer.
    ProcessPendingTask(0);
    return 0;
}

// Runs one task per pass and calls itself for the next one. 0 is returned for an empty queue; 1
// means that a task was handled or that the queue has to wait.
int CZEVAView::ProcessPendingTask(int argument)
{
    int code = 0;
    if (!m_PendingTasks.GetFirstPendingTask(code)) {
        ShowStatus(CString());
        return 0;
    }
    m_TrainingFlags.m_nCurrentTask = code;
    // Training still runs: the task stays in the queue, the stop is asked for again and a later
    // pass tries once more.
    if (IsTrainingOrPending()) {
        m_TrainingFlags.m_bWaitingForTrainingStop = 1;
        if (m_pSystemsHandler) m_pSystemsHandler->SyncLinkedTraining(0, 0, 1);
        return 1;
    }
    // A load in progress or a task further up the call stack holds the queue back. Without this
    // check a message handled inside a task could start a second one.
    if (m_TrainingFlags.m_bLoadingData || m_TrainingFlags.m_bTaskRunning) return 1;
    m_TrainingFlags.m_bTaskRunning = 1;
    // Counted while the current task is still in the queue, hence the comparison with 1: two
    // entries mean that one remains after this task.
    m_TrainingFlags.m_bMoreTasksPending = m_PendingTasks.GetQueue().GetCount() > 1;

    int result = 0;
    BOOL trainingMayGoOn = FALSE;
    CString status;
    switch (code) {
    case ePendingAutoSave:
        ShowStatus("Completing Auto Save...");
        m_TrainingFlags.m_bWaitingForTrainingStop = 0;
        AutoSaveFiles(); // also plans the next auto-save
        result = 1;
        trainingMayGoOn = TRUE;
        m_PendingTasks.RemovePendingTask(ePendingAutoSave);
        break;
    case ePendingReloadPriceData:
        status = "Completing Reloading Data...";
        m_TrainingFlags.m_bWaitingForTrainingStop = 0;
        m_TrainingFlags.m_bMoreTasksPending = 0;
        // Taken out before the worker starts. If training has begun again by the time the worker
        // loads, LoadSecurityData can then queue a new reload without being refused as a
        // duplicate.
        m_PendingTasks.RemovePendingTask(ePendingReloadPriceData);
        // The load goes on after this method has returned, so trainingMayGoOn stays FALSE and the
        // next task is not started here either. Training resumes from OnDataLoaded or
        // OnDataReloaded, once the result is known.
        StartReloadWorker();
        result = 1;
        break;
    case ePendingChangeTrainingFile: {
        int mayGoOn = 0;
        if (m_pSystemsHandler && m_pSystemsHandler->OnTrainingFileSwitched(argument, &mayGoOn) == 0) {
            // The driver cleared the task-running flag and runs the queue again from its timer.
            return 1;
        }
        m_PendingTasks.RemovePendingTask(code);
        result = 1;
        // The handler decides whether training resumes after the switch; mayGoOn stays 0 if it
        // does not say so or if there is no handler.
        trainingMayGoOn = mayGoOn ? TRUE : FALSE;
        break;
    }
    default:
        m_PendingTasks.RemovePendingTask(code);
        result = 1;
        trainingMayGoOn = TRUE;
        break;
    }
    m_TrainingFlags.m_bTaskRunning = 0;
    // The flag is cleared before the recursive call, which works it out anew from the queue. After
    // a change of the training file no further task is run from here.
    if (m_TrainingFlags.m_bMoreTasksPending) {
        m_TrainingFlags.m_bMoreTasksPending = 0;
        if (code == ePendingChangeTrainingFile)
            m_PendingTasks.RemovePendingTask(ePendingClearAll);
        else
            ProcessPendingTask(argument);
    } else if (trainingMayGoOn) {
        // Reached only when no other task follows, so the systems are not started just to be
        // stopped again for the next task.
        ResumeTraining();
    }
    // Empty for all tasks but the reload, whose text stays in the status bar until OnDataReloaded
    // clears it.
    ShowStatus(status);
    return result;
}

void CZEVAView::DeferMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The parameters are kept as they come. An object passed in lParam therefore belongs to the
    // queue entry until it is delivered; FreeDeferredDownloadJobs deletes the download jobs left
    // over.
    m_DeferredMessages.Add(message, wParam, lParam);
    // Setting a running timer again restarts its 250 ms, so a further deferred message also puts
    // off the ones already waiting.
    SetTimer(kDeferredMessageTimer, 250, nullptr);
}

// ---- the reload worker ---------------------------------------------------------------------------------

void CZEVAView::StartReloadWorker()
{
    // exchange returns the old value, so of two starts only the first gets through while a worker
    // is running.
    if (m_bReloadWorkerRunning.exchange(1)) return;
    // The flag falls to 0 a little before the old thread ends. All that is left for it then is a
    // PostMessage, which does not wait for this thread, so the join is short and cannot block.
    if (m_ReloadWorker.joinable()) m_ReloadWorker.join();
    m_ReloadWorker = std::jthread([this] {
        InstallExceptionTranslator(kReloadWorkerName);
        int code = LoadSecurityData(2);
        // With four retries the load is tried up to five times, with pauses of 500 ms between
        // them: two seconds of waiting at most. Code 4 and kLoadRefused are the two results worth
        // repeating; another code ends the loop at once.
        for (int i = 0; i < kWorkerLoadRetries && (code == kLoadRefused || code == 4); ++i) {
            std::this_thread::sleep_for(kWorkerLoadPause);
            code = LoadSecurityData(2);
        }
        // Cleared before the result is posted, so a reload that OnDataReloaded leads to is not
        // turned away as already running.
        m_bReloadWorkerRunning = 0;
        // The rest touches the window thread's objects.
        PostMessage(UM_DATARELOADED, static_cast<WPARAM>(code), 0);
    });
}

// Returns FALSE on a timeout, with the thread still running and still using this view. A bare join
// on the window thread could hang for good: ShowStatus in the worker waits for this thread to take
// its message, while this thread would wait for the worker.
BOOL CZEVAView::WaitForReloadWorker(DWORD milliseconds)
{
    // The worker sends its status texts to this window: they are served meanwhile.
    if (!WaitServingSentMessages([this] { return !m_bReloadWorkerRunning; }, 5, milliseconds)) return FALSE;
    if (m_ReloadWorker.joinable()) m_ReloadWorker.join();
    return TRUE;
}

LRESULT CZEVAView::OnDataReloaded(WPARAM wParam, LPARAM)
{
    const int code = static_cast<int>(wParam);
    CZEVADoc* document = GetDocument();
    const int state = document ? document->GetViewState() : 0;
    // Code 0 changed nothing in a view that is already set up, so the training stopped for the
    // reload simply goes on.
    if (code == 0 && state == 0) ResumeTraining();
    // View state 1 with loaded data is treated like a newly opened file: solutions are reset and
    // the whole initialisation runs, which includes another load. A state of 1 can only come from
    // a document, so document is not null in this block.
    if (code == 1 && state == 1) {
        if (m_pSystemsHandler) m_pSystemsHandler->ResetSolutions(1);
        InitializeOpenedFile(0, 0);
        // InitializeOpenedFile sets the same state, but it can return early for a portfolio file
        // without a prediction file; setting it here covers that path.
        document->SetViewState(0);
        // Not while a request runs or the view closes (the request itself refuses then).
        RequestFundamentalData(0);
    }
    m_PendingTasks.RemovePendingTask(ePendingReloadPriceData);
    if (code == 1) UpdateOpenFileInvestment();
    ShowStatus(CString());
    return 0;
}

// ---- events of the open file ---------------------------------------------------------------------------

LRESULT CZEVAView::OnDataLoaded(WPARAM wParam, LPARAM lParam)
{
    const int code = static_cast<int>(wParam);
    // Codes 1 and 2 count as loaded; all others are handled as a failed or empty load.
    const int loaded = code == 1 || code == 2;
    ITickerbook* book = m_pCOMContainer ? m_pCOMContainer->m_pTickerbook : nullptr;
    if (loaded && book) {
        LONG intraday = 0;
        int minutes = 0;
        book->get_IsIntradayData(&intraday);
        book->get_IntradayInterval(&minutes);
        m_bIntradayData = intraday ? 1 : 0;
        m_nIntradayMinutes = minutes;
        // Daily data are given the length of a day, 24 * 60 = 1440 minutes. Intraday data with
        // five-minute bars get 5.
        m_nDataUpdateMinutes = m_bIntradayData ? minutes : 24 * 60;
    }
    if (loaded && book) {
        LONG success = 0;
        CheckDataRange(success);
    }
    if (m_pProgMngr) m_pProgMngr->PostToAll(UM_DATALOADED, wParam, lParam);
    m_ViewHandler.UpdateTreeItemStates();
    // The update timer is armed for ten seconds from now, and only if the load succeeded and an
    // update is due. If the setting is off, a timer left from before is stopped.
    if (m_pProgMngr && m_pProgMngr->m_bKeepDataUpToDate) {
        if (loaded && IsUpdateDue()) ArmTimer(kUpdateTimer, 10000);
    } else {
        KillTimer(kUpdateTimer);
    }

    ITradeSystemBase* trade = m_pCOMContainer ? m_pCOMContainer->m_pTradeSystemBase : nullptr;
    LONG canTrain = 0, training = 0;
    if (trade) {
        trade->get_CanTrain(&canTrain);
        trade->get_IsTraining(&training);
    }
    // A failed load does not by itself stop the systems: training also resumes if the trade system
    // reports that it can train or is training. Only when none of this holds does a portfolio run
    // give the file up and go to the next one.
    if (loaded || canTrain || training) {
        ResumeTraining();
    } else if (m_pSystemsHandler && m_pSystemsHandler->IsPortfolioTrainingRun()) {
        CString text;
        CString securityFile;
        if (book) {
            CComBSTR path;
            if (SUCCEEDED(book->get_FilePath(&path)) && path) securityFile = CString(path);
        }
        text.Format("Failed to load data file %s\nfor %s.\nTraining next file...",
                    GetDataFileLoc(m_pCOMContainer).GetString(), securityFile.GetString());
        LogPortfolioMessage(text, TRUE);
        // Set before the switch, as in the other places that leave the current training file.
        m_TrainingFlags.m_bWaitingForTrainingStop = 1;
        m_pSystemsHandler->SwitchTrainingFile();
    }

    int entries = 0;
    if (book) book->get_Entries(&entries);
    const WORD group = LOWORD(m_ViewHandler.GetCurrentView());
    // The view groups 2 to 4 are left for view (0, 1) when the tickerbook has no entries. A
    // missing tickerbook counts as no entries.
    if (entries <= 0 && group >= 2 && group <= 4) m_ViewHandler.SelectView(0, 1, TRUE);
    ShowStatus(CString());
    return 0;
}

LRESULT CZEVAView::OnFileOpened(WPARAM wParam, LPARAM lParam)
{
    m_TrainingFlags.m_bOpeningFile = 0;
    // With lParam 1 nothing but the opening flag is to be reset. What follows deals with an open
    // that did not succeed.
    if (lParam == 1) return 0;
    m_PendingTasks.RemovePendingTask(ePendingClearAll);
    if (m_pSystemsHandler) m_pSystemsHandler->StopTimer(CZEVASystemsHandler::kStopForTasksTimer);
    CZEVADoc* document = GetDocument();
    if (document && !document->GetPathName().IsEmpty()) {
        // The path is set to itself, with FALSE so that it is not added to the list of recent
        // files.
        document->SetPathName(document->GetPathName(), FALSE);
        ShowStatus(CString());
    } else {
        SendMessage(UM_FILECLEARED, 0, 0);
        ShowStatus("Opening ZEVA File Failed");
    }
    if (!m_pSystemsHandler || !m_pSystemsHandler->IsPortfolioTrainingRun()) {
        m_ViewHandler.UpdateTreeItemStates();
        return 0;
    }
    if (wParam == 0) {
        CString text;
        text.Format("Failed to open file %s.\nTraining next file...",
                    document ? document->GetPathName().GetString() : "");
        LogPortfolioMessage(text, TRUE);
    }
    CPortfolioDocument* portfolio = GetPortfolioDocument();
    ++m_nFilesCounted;
    // The count is reset in InitializeOpenedFile, so it covers files that failed one after
    // another. With three prediction files the first two failures switch to the next file, and the
    // third ends the run instead of going round for ever.
    if (!portfolio || m_nFilesCounted >= portfolio->CountPredictionFiles()) {
        // Every file of the run failed: the run ends.
        m_TrainingFlags.m_bWaitingForTrainingStop = 0;
        m_pSystemsHandler->SyncLinkedTraining(0, 1, 1);
        m_pSystemsHandler->ClearTrainingRequests();
        if (document && !document->GetPathName().IsEmpty()) SendMessage(UM_FILECLEARED, 0, 0);
        return 0;
    }
    m_TrainingFlags.m_bWaitingForTrainingStop = 1;
    m_pSystemsHandler->SwitchTrainingFile();
    return 0;
}

LRESULT CZEVAView::OnWorkerStatus(WPARAM wParam, LPARAM)
{
    // The string belongs to the sender, which waits in SendMessage. It must be used before this
    // handler returns, and its address must not be kept.
    if (wParam && m_pSystemsHandler) m_pSystemsHandler->SetStatus(*reinterpret_cast<const CString*>(wParam));
    return 0;
}

LRESULT CZEVAView::OnFileInitialized(WPARAM wParam, LPARAM lParam)
{
    InitializeOpenedFile(wParam, lParam);
    return 0;
}

// Runs for UM_FILEINITIALIZED and also straight from OnDataReloaded. The order matters: stale
// tasks and flags go first, then the path is settled, then data are loaded, and only then are the
// other programs told and an auto-run started.
void CZEVAView::InitializeOpenedFile(WPARAM, LPARAM lParam)
{
    m_PendingTasks.RemovePendingTask(ePendingClearAll);
    if (m_pSystemsHandler) m_pSystemsHandler->StopTimer(CZEVASystemsHandler::kStopForTasksTimer);
    // A file that got this far ends the row of failures that OnFileOpened counts.
    m_nFilesCounted = 0;
    m_TrainingFlags.m_bDownloadInProgress = 0;
    m_TrainingFlags.m_bOpeningFile = 0;
    CZEVADoc* document = GetDocument();
    if (document) document->TakeTemplateFlag(1);

    if (document) {
        const CString opened = document->GetOpenPath();
        if (EndsWithNoCase(opened, "nnp") || EndsWithNoCase(opened, "nnb")) {
            // A portfolio file came through the document: its prediction file is the one to use.
            CZEVAApp* app = GetZEVAApp();
            CPortfolio* portfolio = app ? app->GetPortfolio() : nullptr;
            CZEVAPortfolioInvestment* item = portfolio ? portfolio->GetCurrentInvestment() : nullptr;
            const CString file = item ? item->GetPredictionFile() : CString();
            // Without a prediction file there is nothing to load, so neither the reload nor the
            // message to the programs follows.
            if (file.IsEmpty()) return;
            document->SetPathName(file, FALSE);
        }
    }

    IGeneticNN* genetics = m_pCOMContainer ? m_pCOMContainer->m_pGeneticNN : nullptr;
    if (genetics && m_pProgMngr) {
        int population = 0, current = 0;
        genetics->get_Population(&population);
        genetics->get_CurrentTrainingSolution(&current);
        m_pProgMngr->SetSolutionSelection(population, current);
    }

    ReloadAndRetryTimer();
    // Comes after the reload, so that the check meets the new data if the load went through at
    // once.
    if (genetics) genetics->CheckDataSync();
    ShowStatus("Initializing");
    if (document) document->SetViewState(0);
    if (m_pProgMngr) {
        // The programs receive the training state as wParam, read at this moment and thus before
        // an auto-run below starts anything.
        const int active = m_pSystemsHandler ? m_pSystemsHandler->IsTrainingActive(1) : 0;
        m_pProgMngr->PostToAll(UM_FILEINITIALIZED, static_cast<WPARAM>(active), lParam);
    }
    if (genetics) genetics->CalculateConfidenceLevel();
    ShowStatus(CString());

    // The command line's auto-run starts its training once the systems can run; the request ends
    // only after that, so that the frame still knows the start was an auto-run.
    if (CZEVAApp* app = GetZEVAApp(); app && app->m_AutoRun.m_bAutoRunActive && m_pSystemsHandler) {
        const int mode = app->m_AutoRun.m_nAutoRunMode;
        if (mode == eAutoRunBoth || mode == eAutoRunPredictionSystem)
            m_pSystemsHandler->StartPredictionTraining();
        if (mode == eAutoRunBoth || mode == eAutoRunTradeSystem) m_pSystemsHandler->StartTradeTraining();
        app->m_AutoRun.m_bAutoRunActive = 0;
    }

    CheckFundamentalViews();
    m_ViewHandler.UpdateHeaderText();
    // A file of an older format is saved in the current one.
    if (document && document->GetFileVersion() > 0.0 && document->GetFileVersion() < 3.02 - 1e-9)
        document->SetModifiedFlag(TRUE);
    m_ViewHandler.UpdateTreeItemStates();
}

// LoadSecurityData(2); a refused or busy load is tried again from the retry timer.
void CZEVAView::ReloadAndRetryTimer()
{
    const int code = LoadSecurityData(2);
    // Here the retry is left to a timer because this may run on the window thread, where the
    // pauses of the reload worker would freeze the view.
    if (code == kLoadRefused || code == 4) SetTimer(kReloadRetryTimer, kReloadRetryInterval, nullptr);
}

void CZEVAView::OnReloadData()
{
    ReloadAndRetryTimer();
}

LRESULT CZEVAView::OnReloadRequest(WPARAM wParam, LPARAM lParam)
{
    // A wParam of 1 is meant for this view alone; another value is passed on unchanged to all
    // programs.
    if (wParam == 1)
        ReloadAndRetryTimer();
    else if (m_pProgMngr)
        m_pProgMngr->PostToAll(UM_RELOADREQUEST, wParam, lParam);
    return 0;
}
