// The main view keeping the open file's data current: downloads of the security's price data
// through the retrieval server, the report of a background download, the reload after the data
// location changed, and the fundamental data with its event sink and its request worker.
#include "app/core/ZEVAView.h"

#include <atomic>
#include <functional>

#include "app/core/FundamentalDataEvents.h"
#include "app/core/ZEVAApp.h"
#include "app/core/ZEVADoc.h"
#include "foundation/analysis/StockAnalysis.h"
#include "foundation/market/SymbolMarkets.h"
#include "foundation/net/FetchlinkUpdateParams.h"
#include "foundation/net/OnlineChecks.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "foundation/system/ExceptionExt.h"
#include "foundation/system/ServerCreation.h"
#include "foundation/system/ThreadPool.h"
#include "interfaces/IFetchlink.h"
#include "interfaces/IFundamentalData.h"
#include "platform/core/Bstr.h"
#include "platform/core/Messages.h"
#include "platform/core/WinMessages.h"
#include "portfolio/Portfolio.h"
#include "portfolio/PortfolioInvestment.h"
#include "portfolio/PortfolioMessage.h"

namespace {

constexpr const char* kFundamentalWorkerName = "ZEVA.exe (Update Fundamental Data)";
constexpr const char* kDataLocationWorkerName = "ZEVA.exe (On Data Location Changed)";
constexpr const char* kNoFundamentalDataKey = "NoFundamentalData";
constexpr const char* kMsgNoFundamentalData =
    "Fundamental Data unavailable for %s\nRemoving the Fundamental View.";
constexpr int kDailyMinutes = 24 * 60;

CString CurrentDataFile(CCOMContainer* engines)
{
    CString path;
    if (engines) engines->GetDataFileLoc(path);
    return path;
}

// A flag the driver shares with the view, read and written across threads.
std::atomic_ref<int> Shared(int& flag)
{
    // The flag stays a plain int in its structure, and the atomicity comes from the access. While
    // threads share it, reads and writes have to go through this helper; a direct access beside it
    // would be a data race.
    return std::atomic_ref<int>(flag);
}

// A worker of the view: started suspended so that it is kept past its end, then resumed.
std::unique_ptr<CWinThread> StartWorker(AFX_THREADPROC proc, LPVOID param)
{
    CWinThread* thread = BeginThreadWithAffinity(proc, param, THREAD_PRIORITY_NORMAL, TRUE);
    if (!thread) return nullptr;
    // A CWinThread deletes itself at its end by default. Switching that off before the thread runs
    // leaves the returned pointer as its one owner and keeps m_hThread valid for later waits.
    thread->m_bAutoDelete = FALSE;
    ResumeThreadObject(thread);
    return std::unique_ptr<CWinThread>(thread);
}

// Waits (serving messages sent to this thread) until the flag is 0, then for the thread's end.
BOOL FinishWorker(std::unique_ptr<CWinThread>& worker, const std::function<bool()>& ended, DWORD ms)
{
    if (!worker) return TRUE;
    // On a timeout the worker object is kept, so the caller can wait for it again. Serving sent
    // messages is needed because a worker may be inside ShowStatus, waiting for this thread.
    if (!WaitServingSentMessages(ended, 5, ms)) return FALSE;
    // The flag turns 0 shortly before the thread function returns, so this unlimited wait is
    // brief. It has to come before reset(), which deletes the thread object.
    WaitForSingleObject(worker->m_hThread, INFINITE);
    worker.reset();
    return TRUE;
}

} // namespace

// ---- jobs ----------------------------------------------------------------------------------------------

BOOL CZEVAView::IsOnline()
{
    TOnlineCheck check;
    check.m_bQueryOnly = 1;
    // A check that fails counts as offline, just like one that succeeds and reports it.
    return CheckOnlineStatus(&check) && !check.m_bOffline;
}

// kind is 1 for an update that runs within the call and 0 for one that may go on in the
// background. A null result covers all failures, so callers have a single test to make.
std::unique_ptr<stFetchlinkUpdateParams> CZEVAView::CreateDownloadJob(int kind)
{
    auto job = std::make_unique<stFetchlinkUpdateParams>();
    job->m_bRunInline = kind;
    // The server pointer is written straight into the job's own container, so it travels with the
    // job when that is handed over.
    IFetchlink** slot = &job->m_COMContainer.m_pFetchlink;
    HRESULT hr = CreateRunningObject(CLSID_Fetchlink, IID_IFetchlink, reinterpret_cast<void**>(slot));
    // The creation is tried a second time only if the error handler answers 1; otherwise the first
    // error stands.
    if (FAILED(hr) && HandleCreateInstanceError(hr, "Fetchlink.dll", &job->m_COMScope, TRUE, CString()) == 1)
        hr = CreateRunningObject(CLSID_Fetchlink, IID_IFetchlink, reinterpret_cast<void**>(slot));
    if (FAILED(hr) || !*slot) {
        *slot = nullptr;
        return nullptr;
    }
    return job;
}

void CZEVAView::FillDownloadJob(stFetchlinkUpdateParams& job, CWnd* notify)
{
    ITickerbook* book = m_pCOMContainer ? m_pCOMContainer->m_pTickerbook : nullptr;
    if (book) book->LinkDataProvider(1, 0, &job.m_COMContainer);
    if (m_pCOMContainer) {
        m_pCOMContainer->GetDataFileLoc(job.m_strDataFilePath);
        job.m_strSymbol = m_pCOMContainer->GetSymbol();
    }
    job.m_pNotifyWnd = notify;
    // This is a pointer to the manager's own settings, not a copy, so the manager has to outlive
    // the job, also one that runs in the background.
    job.m_pConnectionParams = m_pProgMngr ? &m_pProgMngr->m_ProxySettings : nullptr;
    job.m_bIntraday = m_bIntradayData;
    // CTimeSpan counts in seconds: 15-minute bars give 15 * 60 = 900. For daily data or an unknown
    // interval the job keeps the interval it was created with.
    if (m_bIntradayData && m_nIntradayMinutes > 0)
        job.m_BarInterval = CTimeSpan(static_cast<LONGLONG>(m_nIntradayMinutes) * 60);
}

// The next automatic update would be planned from the job's time; the view itself plans none.
int CZEVAView::DownloadMissingDataFile()
{
    // Kind 1 makes the update finish within the call below, which is why the result can be read
    // directly and no window is named for a notification.
    std::unique_ptr<stFetchlinkUpdateParams> job = CreateDownloadJob(1);
    if (!job) return 0;
    // An inline update lets go of the job's server: the view keeps its own reference for the
    // question about the symbol.
    ComPtr<IFetchlink> fetchlink(job->m_COMContainer.m_pFetchlink);
    m_TrainingFlags.m_bDownloadInProgress = 1;
    ShowStatus("Downloading Now");
    FillDownloadJob(*job, nullptr);
    const HRESULT hr = fetchlink->AutoUpdateDataFile(job.get());
    const int result = job->m_nResult;
    // A file that was already current is as good as one just downloaded: both let the caller load
    // again.
    const int available = SUCCEEDED(hr) && (result == UPDATE_UP_TO_DATE || result == UPDATE_DONE) ? 1 : 0;
    if (!available) {
        LONG invalid = 0;
        // Asked only after a failure. If the question itself fails, the flag keeps the 0 that
        // ResolveMissingDataFile gave it.
        if (SUCCEEDED(fetchlink->get_InvalidSymbol(&invalid))) m_bInvalidSymbol = invalid ? 1 : 0;
    }
    job.reset();
    m_TrainingFlags.m_bDownloadInProgress = 0;
    ShowStatus(CString());
    return available;
}

// ---- downloads -----------------------------------------------------------------------------------------

void CZEVAView::OnDownloadData()
{
    // One download at a time: the flag stays set while a background job is under way, until
    // OnFileDownloaded clears it.
    if (m_TrainingFlags.m_bDownloadInProgress == 1 || !IsOnline()) return;
    std::unique_ptr<stFetchlinkUpdateParams> job = CreateDownloadJob(0);
    if (!job) return;
    // This window is named as the receiver, so UM_FETCHDONE comes back to OnFileDownloaded with
    // the job in lParam.
    FillDownloadJob(*job, this);
    // Intraday data are updated bar by bar, at the security's own interval.
    if (ITickerbook* book = m_pCOMContainer ? m_pCOMContainer->m_pTickerbook : nullptr;
        book && m_bIntradayData) {
        int minutes = 0;
        // The tickerbook's own interval replaces the one FillDownloadJob took from the view's
        // field. If it cannot be read or is 0, the earlier value stays.
        if (SUCCEEDED(book->get_IntradayInterval(&minutes)) && minutes > 0)
            job->m_BarInterval = CTimeSpan(static_cast<LONGLONG>(minutes) * 60);
    }
    ComPtr<IFetchlink> fetchlink(job->m_COMContainer.m_pFetchlink);
    m_TrainingFlags.m_bDownloadInProgress = 1;
    const HRESULT hr = fetchlink->AutoUpdateDataFile(job.get());
    if (SUCCEEDED(hr)) {
        if (job->m_nResult != UPDATE_UP_TO_DATE && job->m_nResult != UPDATE_DONE) {
            // The server reports the end with UM_FETCHDONE and hands the job back then.
            ShowStatus("Downloading");
            // From here on the job belongs to the running update. Deleting it as well when this
            // method returns would leave the server with a dead object. The in-progress flag is
            // left set on purpose.
            job.release();
            return;
        }
        ShowStatus(CString());
    } else if (job->m_nResult == UPDATE_UP_TO_DATE && job->m_ExpectedTime.GetTime() != 0) {
        // A failing call can still report that the file is up to date and name the time of the
        // next data; that time is used before the job is deleted below.
        ScheduleNextUpdate(*job);
    }
    job.reset();
    m_TrainingFlags.m_bDownloadInProgress = 0;
}

LRESULT CZEVAView::OnDownloadRequest(WPARAM, LPARAM)
{
    OnDownloadData();
    return 0;
}

// The job is this window's from here on: every path deletes it once, or keeps it with the deferred
// message.
LRESULT CZEVAView::OnFileDownloaded(WPARAM wParam, LPARAM lParam)
{
    // Taking ownership first means that the early returns delete the job without further code.
    std::unique_ptr<stFetchlinkUpdateParams> job(reinterpret_cast<stFetchlinkUpdateParams*>(lParam));
    if (IsBusy()) {
        // A reload that is already queued will read the file from disk later, so this message has
        // nothing to add and the job is deleted.
        if (m_PendingTasks.HasPendingTask(ePendingReloadPriceData)) return 0;
        if (job) DeferMessage(UM_FETCHDONE, wParam, reinterpret_cast<LPARAM>(job.release()));
        return 0;
    }
    m_TrainingFlags.m_bDownloadInProgress = 0;
    ShowStatus(CString());
    if (!job) return 0;
    // The same file only: another file's path that differs in case is another file here.
    const BOOL sameFile = job->m_strDataFilePath == CurrentDataFile(m_pCOMContainer);
    // A time of 0 means that the job names no next update.
    const BOOL hasNextTime = job->m_ExpectedTime.GetTime() != 0;
    if (sameFile && hasNextTime) ScheduleNextUpdate(*job);
    // Kept in a variable because the job is deleted on the next line, while the reload is
    // requested after that.
    const BOOL updated = job->m_nResult == UPDATE_DONE;
    job.reset();
    // Only new data for the file still open lead to a reload. A job that found the file up to
    // date, or one for a file closed meanwhile, changes nothing on screen.
    if (updated && sameFile) RequestTask(ePendingReloadPriceData);
    return 0;
}

// Empties the whole queue: download jobs are deleted, and waiting messages of other kinds are
// dropped undelivered.
void CZEVAView::FreeDeferredDownloadJobs()
{
    TDeferredMessage message{};
    while (m_DeferredMessages.TakeNext(message) != CDeferredMessageQueue::eTickEmpty)
        if (message.message == UM_FETCHDONE)
            delete reinterpret_cast<stFetchlinkUpdateParams*>(message.lParam);
}

// ---- the data location -----------------------------------------------------------------------------------

void CZEVAView::StartDataLocationChanged()
{
    // If a worker is already running, a further change starts no second one.
    if (m_bDataLocationWorkerRunning.exchange(1)) return;
    if (m_pDataLocationWorker) WaitForSingleObject(m_pDataLocationWorker->m_hThread, INFINITE);
    m_pDataLocationWorker = StartWorker(
        [](LPVOID param) -> UINT {
            InstallExceptionTranslator(kDataLocationWorkerName);
            auto* view = static_cast<CZEVAView*>(param);
            // The engines stop here; the driver learns of it on the window thread.
            if (CCOMContainer* engines = view->m_pCOMContainer) {
                // Both engines are stopped before the load, as LoadSecurityData merely queues a
                // reload while training goes on.
                if (engines->m_pGeneticNN) engines->m_pGeneticNN->StopTraining(TRUE);
                if (engines->m_pTradeSystemBase) engines->m_pTradeSystemBase->StopTraining(TRUE);
            }
            const int code = view->LoadSecurityData(2);
            // Unlike the reload worker this one does not pause and repeat; a refused or busy load
            // is left to the retry timer.
            if (code == kLoadRefused || code == 4)
                view->SetTimer(kReloadRetryTimer, kReloadRetryInterval, nullptr);
            view->PostMessage(UM_SETMODIFIED, 0, 0);
            if (view->m_pProgMngr) view->m_pProgMngr->BroadcastMessage(UM_SETTINGCHANGED, 2, 0, TRUE);
            // The last access to the view. WaitForDataWorkers takes this 0 as the end of the work,
            // so nothing that uses the view may follow it.
            view->m_bDataLocationWorkerRunning = 0;
            return 0;
        },
        this);
    // If the thread could not be created, nobody else would clear the flag, and later location
    // changes would be ignored.
    if (!m_pDataLocationWorker) m_bDataLocationWorkerRunning = 0;
}

// Both workers are waited for one after the other even if the first wait fails, and each wait gets
// the full time: 5000 ms can become ten seconds. A worker that was not started counts as finished.
BOOL CZEVAView::WaitForDataWorkers(DWORD milliseconds)
{
    const BOOL fundamentals = FinishWorker(
        m_pFundamentalWorker,
        [this] { return Shared(m_TrainingFlags.m_bFundamentalThreadRunning).load() == 0; }, milliseconds);
    const BOOL location = FinishWorker(
        m_pDataLocationWorker, [this] { return m_bDataLocationWorkerRunning.load() == 0; }, milliseconds);
    return fundamentals && location;
}

// ---- the portfolio ---------------------------------------------------------------------------------------

void CZEVAView::UpdateOpenFileInvestment()
{
    CZEVAApp* app = GetZEVAApp();
    CPortfolio* portfolio = app ? app->GetPortfolio() : nullptr;
    ITickerbook* book = m_pCOMContainer ? m_pCOMContainer->m_pTickerbook : nullptr;
    if (!portfolio || !book) return;
    // The investment is looked up by symbol and data file together. If none is found, the
    // portfolio is left untouched.
    CZEVAPortfolioInvestment* item =
        portfolio->FindCurrentOrNeighbour(m_pCOMContainer->GetSymbol(), CurrentDataFile(m_pCOMContainer));
    if (!item) return;
    LONGLONG last = 0;
    book->get_LastDate(&last);
    // The engine is asked before the lock is taken, so the item is held just for the assignments.
    CSingleLock lock(&item->Lock, TRUE);
    item->Intraday = m_bIntradayData;
    item->DataTimeA = CTime(last);
    // Stored in seconds: daily data give 1440 * 60 = 86400, one day, and five-minute bars give
    // 300.
    item->DataBarSpan =
        CTimeSpan(static_cast<LONGLONG>(m_bIntradayData ? m_nIntradayMinutes : kDailyMinutes) * 60);
}

// ---- fundamental data ------------------------------------------------------------------------------------

BOOL CZEVAView::IsFundamentalDataAvailable() const
{
    IFundamentalData* data = m_pCOMContainer ? m_pCOMContainer->m_pFundamentalData : nullptr;
    LONG available = 0;
    // A missing engine, a failing call and an answer of 0 all count as not available.
    return data && SUCCEEDED(data->get_IsAvailable(&available)) && available != 0;
}

void CZEVAView::ConnectFundamentalSink()
{
    IFundamentalData* data = m_pCOMContainer ? m_pCOMContainer->m_pFundamentalData : nullptr;
    // A second call while connected does nothing, so events are not delivered twice.
    if (!data || m_pFundamentalSink) return;
    _IFundamentalDataEvents* sink = nullptr;
    if (FAILED(_IFundamentalDataEvents::Create(&sink))) return;
    // Held for the connection; afterwards only the connection point holds it.
    sink->AddRef();
    // The member holds no reference of its own and is valid only as long as the connection is.
    // After a failed Connect it stays null, and the Release below gives the sink up.
    if (SUCCEEDED(sink->Connect(data, this))) m_pFundamentalSink = sink;
    sink->Release();
}

void CZEVAView::DisconnectFundamentalSink()
{
    _IFundamentalDataEvents* sink = m_pFundamentalSink;
    // Cleared before Disconnect, which can release the last reference and so destroy the sink; the
    // member must not point at it then.
    m_pFundamentalSink = nullptr;
    if (sink) sink->Disconnect();
}

// Returns 1 if the request is refused because another runs or the view closes, and 0 otherwise.
// The 0 does not say that data arrived: the outcome comes later through the events or the retry
// timer.
int CZEVAView::RequestFundamentalData(int forced)
{
    int& running = m_TrainingFlags.m_bFundamentalThreadRunning;
    if (Shared(running).load() || m_TrainingFlags.m_bClosing) return 1;
    Shared(running).store(1);
    // The thread receives just the view as its parameter, so the force flag travels in a member.
    // It is written after the running check, so a running request keeps its own value.
    m_bFundamentalForce = forced;
    if (m_pFundamentalWorker) WaitForSingleObject(m_pFundamentalWorker->m_hThread, INFINITE);
    m_pFundamentalWorker = StartWorker(
        [](LPVOID param) -> UINT {
            InstallExceptionTranslator(kFundamentalWorkerName);
            auto* view = static_cast<CZEVAView*>(param);
            view->RunFundamentalRequest();
            view->m_bFundamentalForce = 0;
            // Comes last, as a new request may start and write the force flag as soon as this is
            // 0.
            Shared(view->m_TrainingFlags.m_bFundamentalThreadRunning).store(0);
            return 0;
        },
        this);
    if (!m_pFundamentalWorker) Shared(running).store(0);
    return 0;
}

// On the request's worker: only the server is called and a timer armed.
void CZEVAView::RunFundamentalRequest()
{
    IFundamentalData* data = m_pCOMContainer ? m_pCOMContainer->m_pFundamentalData : nullptr;
    CString symbol;
    if (m_pCOMContainer) m_pCOMContainer->ReadSymbol(symbol);
    int forced = m_bFundamentalForce;
    // An unforced request ends here if no data are available and the symbol's market code is not
    // 0, the same test with which CheckFundamentalViews removes the view.
    if (!forced && !IsFundamentalDataAvailable() && GetMarketFromSymbol(symbol) != 0) return;
    if (symbol.IsEmpty() || !data) return;
    // With manual updating set, only forced requests reach the server. This stands before the
    // check for unfilled values, so that check cannot override the setting.
    if (!forced && m_pProgMngr && m_pProgMngr->m_bManuallyUpdateFunData == 1) return;
    CStockAnalysis* analysis = nullptr;
    // A market value of exactly 0 means the values were never filled; a missing one (NaN) is not 0.
    if (SUCCEEDED(data->get_AnalysisResults(&analysis)) && analysis && analysis->MarketCap == 0.0) forced = 1;
    if (forced) data->ClearValues();
    // Starts as failed, so a call that ends without writing a result is not mistaken for a busy
    // server and not repeated.
    int result = eFDEFailed;
    data->UpdateData(CComBSTR(symbol.GetString()), m_pCOMContainer,
                     m_pProgMngr ? &m_pProgMngr->m_ProxySettings : nullptr, forced, &result);
    if (result == eFDEBusy) {
        ++m_nFundamentalRetries;
        // Copied because the worker resets m_bFundamentalForce to 0 right after this method, long
        // before the timer fires.
        m_bFundamentalRetryForce = m_bFundamentalForce;
        SetTimer(kFundamentalRetryTimer, kFundamentalRetryInterval, nullptr);
    } else {
        m_nFundamentalRetries = 0;
    }
}

void CZEVAView::OnFundamentalRetryTimer()
{
    // A window timer repeats until it is killed; stopping it first makes this a single retry, and
    // a busy result arms it again.
    KillTimer(kFundamentalRetryTimer);
    // The first busy request already counts. With a limit of 3 there would be two retries, and the
    // third busy answer ends the series. The counter then returns to 0 so that a later request
    // starts afresh.
    if (m_nFundamentalRetries < kMaxFundamentalRetries)
        RequestFundamentalData(m_bFundamentalRetryForce);
    else
        m_nFundamentalRetries = 0;
}

LRESULT CZEVAView::OnFundamentalDataRetrieved(WPARAM wParam, LPARAM)
{
    CZEVADoc* document = GetDocument();
    if (wParam == 1 && document) document->SetModifiedFlag(TRUE);
    if (m_pProgMngr) m_pProgMngr->BroadcastMessage(UM_FUNDAMENTALDATARETRIEVED, wParam, 0, TRUE);
    // The view goes only if the retrieval failed and no earlier data are there to show; a failed
    // refresh of existing data leaves it in place.
    if (wParam == 0 && !IsFundamentalDataAvailable()) RemoveFundamentalView(1);
    return 0;
}

void CZEVAView::RemoveFundamentalView(int showMessage)
{
    if (m_ViewHandler.IsFundamentalsItemShown()) {
        // Data may be there after all. The item then stays, and the programs are still told that
        // the check is over.
        if (IsFundamentalDataAvailable()) {
            if (m_pProgMngr) m_pProgMngr->BroadcastMessage(UM_FUNDAMENTALVIEWCHECKED, 0, 0, TRUE);
            return;
        }
        // Offline, missing data say nothing about the security, so the item stays and no message
        // is logged.
        if (!IsOnline()) return;
        if (showMessage == 1) {
            const CString symbol = m_pCOMContainer ? m_pCOMContainer->GetSymbol() : CString();
            CZEVAApp* app = GetZEVAApp();
            if (CPortfolio* portfolio = app ? app->GetPortfolio() : nullptr) {
                TPortfolioMessage message;
                message.Text.Format(kMsgNoFundamentalData, symbol.GetString());
                message.RememberName = kNoFundamentalDataKey;
                message.Symbol = symbol;
                if (CZEVADoc* document = GetDocument()) message.PredictionFile = document->GetPathName();
                message.ShowPolicy = 1;
                portfolio->ShowInvestmentMessage(&message);
            }
        }
        // The tree's item is no part of the file: a file only opened and looked at has nothing to
        // save because its fundamentals could not be fetched.
        m_ViewHandler.ShowFundamentalsItem(FALSE);
    }
    // Reached when the item has just been removed and also when it was not shown to begin with.
    if (m_pProgMngr) m_pProgMngr->BroadcastMessage(UM_FUNDAMENTALVIEWCHECKED, 0, 0, TRUE);
}

void CZEVAView::CheckFundamentalViews()
{
    ITickerbook* book = m_pCOMContainer ? m_pCOMContainer->m_pTickerbook : nullptr;
    if (!book) return;
    // Preset to 0, the type for which the item is shown, so a call that does not fill it in leads
    // to the same result.
    SHORT type = 0;
    book->get_SecurityType(&type);
    const BOOL shown = m_ViewHandler.IsFundamentalsItemShown();
    if (type == 0 && !shown)
        m_ViewHandler.ShowFundamentalsItem(TRUE);
    else if (type != 0 && shown)
        m_ViewHandler.ShowFundamentalsItem(FALSE);
    // Asked again because the lines above may have just changed it. Without the item or without a
    // connection neither a removal nor a request makes sense.
    if (!m_ViewHandler.IsFundamentalsItemShown() || !IsOnline()) return;
    // The worker would drop an unforced request under this same condition, so the view is removed
    // at once, with 0 for no message.
    if (!IsFundamentalDataAvailable() && GetMarketFromSymbol(m_pCOMContainer->GetSymbol()) != 0)
        RemoveFundamentalView(0);
    else
        RequestFundamentalData(0);
}
