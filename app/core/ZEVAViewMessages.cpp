// The main view's answers to the application messages of the servers, the document and the
// program's other windows: most act on the open file's engines, forward the event to the training
// driver or the view handler, and pass it on to every window registered with the program manager.
#include "app/core/ZEVAView.h"

#include "app/core/MainFrame.h"
#include "app/core/MainViewHandle.h"
#include "app/core/ZEVAApp.h"
#include "app/core/ZEVADoc.h"
#include "foundation/files/PathHelpers.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "foundation/trading/TTradeSysResults.h"
#include "interfaces/ITickerbook.h"
#include "interfaces/ITradeSystemBase.h"
#include "platform/core/Path.h"
#include "platform/core/WinMessages.h"
#include "portfolio/Investment.h"
#include "portfolio/PortfolioMessage.h"

namespace {

// The busy answer as an LRESULT. OnPrepareClose both returns it and combines it bitwise with the
// answers of the registered windows.
constexpr LRESULT kNotReady = static_cast<LRESULT>(UM_ANSWER_BUSY);

// Process-wide: the portfolio title waits for the first UM_PORTFOLIOOPENED; the last message shown
// once and its answer.
int g_bFirstPortfolioMessage = 1;
// The flag is needed beside the text. Without it a first message with empty text would equal the
// still empty last text and be answered with 0 without being shown.
bool g_bMessageShownOnce = false;
CString g_strLastMessageOnce;
LRESULT g_nLastMessageOnceResult = 0;

// Looked up again on each use, never cached. It is null without an application object or a
// portfolio document, so callers test it first.
CPortfolioDocument* AppPortfolio()
{
    CZEVAApp* app = GetZEVAApp();
    return app ? app->m_pPortfolioDoc : nullptr;
}

// These messages carry their text as a char pointer in wParam. Zero gives an empty string, and the
// returned CString is a copy that does not depend on the sender's buffer.
CString TextOf(WPARAM wParam)
{
    return wParam ? CString(reinterpret_cast<LPCSTR>(wParam)) : CString();
}

} // namespace

// Returns the process-wide values to their start state: the next UM_PORTFOLIOOPENED may set the
// titles again, and a text equal to the last one is shown again.
void CZEVAView::ResetProcessMessageState()
{
    g_bFirstPortfolioMessage = 1;
    g_bMessageShownOnce = false;
    g_strLastMessageOnce.Empty();
    g_nLastMessageOnceResult = 0;
}

// Without a training driver the answer is 0, so callers may treat a nonzero result as proof that
// m_pSystemsHandler is set.
int CZEVAView::IsAnyTrainingRunning()
{
    return m_pSystemsHandler ? m_pSystemsHandler->IsTraining(CZEVASystemsHandler::kEitherSystem, 0) : 0;
}

// Returns 0 when nothing was running or everything has ended, and 1 when a run is still going
// after the wait. OnOpeningFile and OnStopTrainingRequest hand this value to the sender as their
// answer.
int CZEVAView::StopTrainingAndTest()
{
    if (!IsAnyTrainingRunning()) return 0;
    m_pSystemsHandler->StopAllTrainingAndWait();
    // The state is read again after the wait; that the stop succeeded is not assumed.
    return IsAnyTrainingRunning() ? 1 : 0;
}

// ---- messages shown through the portfolio --------------------------------------------------------------

LRESULT CZEVAView::OnShowMessage(WPARAM wParam, LPARAM lParam)
{
    // Without a portfolio there is nowhere to show the message, and the answer is 0. The other
    // sources are optional: a missing document or container just leaves its field at the default.
    CPortfolioDocument* portfolio = AppPortfolio();
    if (!portfolio) return 0;
    TPortfolioMessage message;
    message.Text = TextOf(wParam);
    message.EntryType = static_cast<int>(lParam);
    if (CZEVADoc* document = GetDocument()) message.PredictionFile = document->GetPathName();
    // While a system trains the message is only logged.
    message.LogOnly = m_pSystemsHandler ? m_pSystemsHandler->IsTrainingActive(1) : 0;
    if (m_pCOMContainer) message.Symbol = m_pCOMContainer->GetSymbol();
    return portfolio->ShowInvestmentMessage(&message);
}

LRESULT CZEVAView::OnShowMessageOnce(WPARAM wParam, LPARAM lParam)
{
    const CString text = TextOf(wParam);
    // Only the directly preceding text counts: A, A, B, A is shown three times. lParam is not
    // compared, so the same text with another entry type also gets the stored answer.
    if (g_bMessageShownOnce && text == g_strLastMessageOnce) return g_nLastMessageOnceResult;
    g_bMessageShownOnce = true;
    // Recorded before the message is shown, so the same text arriving during the display is not
    // shown again; it gets the answer stored so far.
    g_strLastMessageOnce = text;
    g_nLastMessageOnceResult = OnShowMessage(wParam, lParam);
    return g_nLastMessageOnceResult;
}

// ---- the document and its file -------------------------------------------------------------------------

LRESULT CZEVAView::OnSetTrainingStatus(WPARAM wParam, LPARAM)
{
    if (m_pSystemsHandler) m_pSystemsHandler->SetStatus(TextOf(wParam));
    return 0;
}

LRESULT CZEVAView::OnSetModified(WPARAM, LPARAM)
{
    if (CZEVADoc* document = GetDocument()) document->SetModifiedFlag(TRUE);
    return 0;
}

// Order matters: training stops, the engines are emptied, the document loses its path, and only
// then are the title, tree and view brought up to date. The registered windows hear of it last,
// when everything they might ask for is already empty.
void CZEVAView::ClearOpenFile(WPARAM wParam, LPARAM lParam)
{
    // Engines are never emptied under their training threads.
    StopTrainingAndTest();
    if (m_pCOMContainer) {
        if (ITickerbook* book = m_pCOMContainer->m_pTickerbook) book->Clear();
        if (ITradeSystemBase* system = m_pCOMContainer->m_pTradeSystemBase) system->Clear();
    }
    // The document keeps no path: nothing can be saved over the file its engines came from.
    if (CZEVADoc* document = GetDocument()) document->CDocument::OnNewDocument();
    // The second argument selects the part of the title: FALSE sets the open file's, TRUE the
    // portfolio's. The portfolio part therefore stays as it is here.
    if (m_pMainFrame) m_pMainFrame->SetDocumentTitle(CString(), FALSE);
    m_ViewHandler.UpdateTreeItemStates();
    const int kind = m_ViewHandler.GetViewServer();
    // Views, advanced views and configurations are left for the portfolio management view once the
    // file is gone. A portfolio or tools view stays selected.
    if (kind == eVSViews || kind == eVSAdvViews || kind == eVSConfigurations)
        m_ViewHandler.SelectView(0, 1, TRUE);
    if (m_pProgMngr) m_pProgMngr->BroadcastMessage(UM_FILECLEARED, wParam, lParam, TRUE);
}

LRESULT CZEVAView::OnFileCleared(WPARAM wParam, LPARAM lParam)
{
    ClearOpenFile(wParam, lParam);
    return 0;
}

LRESULT CZEVAView::OnLoadingData(WPARAM wParam, LPARAM lParam)
{
    return m_pProgMngr ? m_pProgMngr->SendToAll(UM_DATARELOADQUERY, wParam, lParam) : 0;
}

LRESULT CZEVAView::OnEnginesLinked(WPARAM wParam, LPARAM lParam)
{
    // The driver and the view handler get the current container before the windows are told, so a
    // window reacting to the message finds both already linked.
    if (m_pSystemsHandler) m_pSystemsHandler->m_pCOMContainer = m_pCOMContainer;
    m_ViewHandler.LinkTradeSystem(m_pCOMContainer);
    if (m_pProgMngr) m_pProgMngr->SendToAll(UM_ENGINESLINKED, wParam, lParam);
    return 0;
}

LRESULT CZEVAView::OnOpeningFile(WPARAM wParam, LPARAM lParam)
{
    // Set before training is stopped and not cleared in this handler.
    m_TrainingFlags.m_bOpeningFile = 1;
    const int stillTraining = StopTrainingAndTest();
    const CString path = TextOf(wParam);
    if (m_pSystemsHandler)
        m_pSystemsHandler->SetStatus(path.IsEmpty() ? CString("Opening File")
                                                    : "Opening File: " + GetFileNameFromPath(path));
    // A missing program manager means that the view has not been set up yet. The pointers are then
    // taken from the document, so that the broadcast below also works for the first file.
    if (!m_pProgMngr) {
        if (CZEVADoc* document = GetDocument()) {
            m_pProgMngr = document->GetProgramManager();
            m_pCOMContainer = document->GetContainer();
            m_pGeneticInfoChart = document->GetGeneticInfoChart();
        }
        SetMainViewHandle(m_hWnd);
        // A start file is read before the first update: what the read tells the main view (its
        // end, a refused header) must reach this one.
        AttachToProgramManager();
    }
    if (m_pProgMngr) m_pProgMngr->SendToAll(UM_OPENINGFILE, wParam, lParam);
    return stillTraining;
}

// The message has two uses. wParam 0 announces a type and is only passed on to the windows; wParam
// 1 asks for a trade system of the type in lParam to be created. Other values are ignored.
LRESULT CZEVAView::OnTradeSystemType(WPARAM wParam, LPARAM lParam)
{
    if (wParam == 0) {
        if (m_pProgMngr) m_pProgMngr->BroadcastMessage(UM_TRADESYSTEMTYPE, 0, lParam, TRUE);
        return 0;
    }
    CZEVADoc* document = GetDocument();
    // Only the two kinds exist: any other would drop the file's trade system for none.
    if (wParam != 1 || !document || (lParam != kTradeSystemTypeMA && lParam != kTradeSystemTypeGN)) return 0;
    document->CreateTradeSystem(static_cast<int>(lParam), 0, 1);
    CPortfolioDocument* portfolio = AppPortfolio();
    CZEVAPortfolioInvestment* investment = portfolio ? portfolio->GetCurrentInvestment() : nullptr;
    // The new parameters go to the current investment only if its symbol is that of the open file.
    // Otherwise another security would receive this file's trade-system parameters.
    if (investment && m_pCOMContainer && investment->GetSymbol() == m_pCOMContainer->GetSymbol())
        investment->TradeSysParams = document->GetTradeSysParams();
    return 0;
}

// ---- the portfolio and the program's state ---------------------------------------------------------------

LRESULT CZEVAView::OnPortfolioOpened(WPARAM wParam, LPARAM lParam)
{
    CPortfolioDocument* portfolio = AppPortfolio();
    // The titles are set here once per process. While the portfolio or the frame window is missing
    // the flag stays 1, so a later message tries again.
    if (g_bFirstPortfolioMessage == 1 && portfolio && m_pMainFrame && m_pMainFrame->GetSafeHwnd()) {
        g_bFirstPortfolioMessage = 0;
        m_pMainFrame->SetDocumentTitle(qx::PathFileTitle(portfolio->GetPortfolioPath()), TRUE);
        CZEVADoc* document = GetDocument();
        m_pMainFrame->SetDocumentTitle(document ? document->GetOpenPath() : CString(), FALSE);
    }
    // lParam 0 passes the event on to the windows. TakeOverOpenFile calls with 1 to have the
    // titles set without a broadcast.
    if (lParam == 0 && m_pProgMngr) m_pProgMngr->BroadcastMessage(UM_PORTFOLIOOPENED, wParam, 0, TRUE);
    return 0;
}

// The return value says whether the query was answered, not what the answer is: 1 means that the
// target of lParam was written, 0 that it was left untouched. lParam points to an int, except for
// kQueryProxySettings, where it must point to a TProxySettings.
LRESULT CZEVAView::OnQueryState(WPARAM wParam, LPARAM lParam)
{
    if (!lParam) return 0;
    auto answer = [lParam](int value) { *reinterpret_cast<int*>(lParam) = value; };
    CZEVASystemsHandler* driver = m_pSystemsHandler;
    switch (wParam) {
    case kQueryAnyTraining: answer(driver ? driver->IsTrainingActive(1) : 0); return 1;
    case kQueryPredictionTraining:
        answer(driver ? driver->IsTraining(CZEVASystemsHandler::kPredictionSystem, 1) : 0);
        return 1;
    case kQueryTradeTraining:
        answer(driver ? driver->IsTraining(CZEVASystemsHandler::kTradeSystem, 1) : 0);
        return 1;
    case kQueryFileOpen: {
        CZEVADoc* document = GetDocument();
        answer(document && !document->GetPathName().IsEmpty() ? 1 : 0);
        return 1;
    }
    case kQueryProxySettings:
        if (!m_pProgMngr) return 0;
        *reinterpret_cast<TProxySettings*>(lParam) = m_pProgMngr->GetProxySettings();
        return 1;
    case kQueryTrainingOrDownload:
        answer((driver && driver->IsTrainingActive(1)) || m_TrainingFlags.m_bDownloadInProgress == 1 ? 1 : 0);
        return 1;
    default: return 0;
    }
}

// Returns 0 when closing may go on and a nonzero value while something is still busy. All the stop
// requests go out in either case, so one busy part does not keep the others from stopping.
LRESULT CZEVAView::OnPrepareClose(WPARAM wParam, LPARAM lParam)
{
    // From here on IsTimerTickHeld holds back every timer tick.
    m_TrainingFlags.m_bClosing = 1;
    m_PendingTasks.RemovePendingTask(ePendingClearAll);
    if (m_pSystemsHandler) m_pSystemsHandler->StopTimer(CZEVASystemsHandler::kStopForTasksTimer);
    LRESULT result = 0;
    if (m_pTimeKeeper) {
        // The keeper's own answer: it stops, and is not ready while a run goes on.
        if (m_pTimeKeeper->GetSafeHwnd())
            result = m_pTimeKeeper->SendMessage(UM_APPCLOSING, 0, 0) ? kNotReady : 0;
        else if (m_pTimeKeeper->IsRunning())
            result = kNotReady;
    }
    if (m_pCOMContainer && m_pCOMContainer->m_pTickerbook) m_pCOMContainer->m_pTickerbook->StopStreaming(1);
    if (m_TrainingFlags.m_bFundamentalThreadRunning == 1) result = kNotReady;
    // Combined with OR, so a busy state found above survives when the windows answer 0, and a
    // single nonzero answer from them is enough to report busy.
    if (m_pProgMngr) result |= m_pProgMngr->SendToAll(UM_APPCLOSING, wParam, lParam);
    return result;
}

// ---- training --------------------------------------------------------------------------------------------

LRESULT CZEVAView::OnStopTrainingRequest(WPARAM wParam, LPARAM lParam)
{
    const int stillTraining = StopTrainingAndTest();
    if (m_pProgMngr) m_pProgMngr->SendToAll(UM_STOPTRAINING, wParam, lParam);
    return stillTraining;
}

LRESULT CZEVAView::OnWindowMinimized(WPARAM wParam, LPARAM)
{
    // Any wParam other than 1 counts as not minimized. A repeated state is dropped below, so the
    // view handler and the driver are called only on a change.
    const int minimized = wParam == 1 ? 1 : 0;
    if (minimized == m_bMinimized) return 0;
    m_bMinimized = minimized;
    m_ViewHandler.SetOptimizedTraining(minimized);
    if (m_pSystemsHandler) m_pSystemsHandler->SetOptimizedTraining(minimized);
    return 0;
}

LRESULT CZEVAView::OnPredSysTrainingEvent(WPARAM wParam, LPARAM lParam)
{
    if (m_pSystemsHandler) m_pSystemsHandler->OnPredSysTraining(wParam, lParam);
    return 0;
}

LRESULT CZEVAView::OnTradeSysTrainingEvent(WPARAM wParam, LPARAM lParam)
{
    if (m_pSystemsHandler) m_pSystemsHandler->OnTradeSysTraining(wParam, lParam);
    return 0;
}

LRESULT CZEVAView::OnUpdateCPUTargetsRequest(WPARAM wParam, LPARAM lParam)
{
    // Posted, not sent: the sender gets its answer before the driver handles the request. Without
    // a driver window the request is dropped.
    if (m_pSystemsHandler && m_pSystemsHandler->GetSafeHwnd())
        m_pSystemsHandler->PostMessage(UM_UPDATECPUTARGETS, wParam, lParam);
    return 0;
}

// ---- the engines' results --------------------------------------------------------------------------------

LRESULT CZEVAView::OnPredSysResults(WPARAM wParam, LPARAM lParam)
{
    const auto* results = reinterpret_cast<const TPredSysResults*>(lParam);
    // The engine's record changes with its next update: the driver keeps the copy the portfolio
    // stores, and every window gets a copy of its own.
    if (results && m_pSystemsHandler) m_pSystemsHandler->SetLatestPredSysResults(*results);
    // Checked only after the driver has its copy, so the latest results are kept even when there
    // is no program manager to broadcast them.
    if (!m_pProgMngr) return 0;
    if (results)
        m_pProgMngr->BroadcastRecord(UM_PREDSYSRESULTS, wParam, *results, TRUE);
    else
        m_pProgMngr->BroadcastMessage(UM_PREDSYSRESULTS, wParam, 0, TRUE);
    return 0;
}

LRESULT CZEVAView::OnTradeSysResults(WPARAM wParam, LPARAM lParam)
{
    // A null record is still announced, with lParam 0, so receivers must test lParam before
    // reading it.
    if (!m_pProgMngr) return 0;
    // The engine's record changes with its next update: every window gets a copy of its own.
    if (const auto* results = reinterpret_cast<const TTradeSysResults*>(lParam))
        m_pProgMngr->BroadcastRecord(UM_TRADESYSRESULTS, wParam, *results, TRUE);
    else
        m_pProgMngr->BroadcastMessage(UM_TRADESYSRESULTS, wParam, 0, TRUE);
    return 0;
}

LRESULT CZEVAView::OnTradeSysDataLoaded(WPARAM wParam, LPARAM lParam)
{
    ITradeSystemBase* system = m_pCOMContainer ? m_pCOMContainer->m_pTradeSystemBase : nullptr;
    if (!system) return 0;
    // Only the values 1 and 2 are passed on to the windows. For any other value just the tree and
    // the current view are brought up to date.
    if ((wParam == 1 || wParam == 2) && m_pProgMngr)
        m_pProgMngr->BroadcastMessage(UM_TRADESYSDATALOADED, wParam, lParam, TRUE);
    m_ViewHandler.UpdateTreeItemStates();
    // The low word of a view id is its group, and 5 is the trade system: id 0x20005 is item 2 of
    // that group. If the trade system is not ready, such a view is left for portfolio management,
    // id 0x10000.
    if (LOWORD(m_ViewHandler.GetCurrentView()) == 5 && !IsTradeSystemReady())
        m_ViewHandler.SelectView(0, 1, TRUE);
    return 0;
}

// ---- start-up --------------------------------------------------------------------------------------------

void CZEVAView::TakeOverOpenFile()
{
    CZEVADoc* document = GetDocument();
    m_bEnginesNotLinked = document && document->GetEnginesNotLinked() ? TRUE : FALSE;
    // With unlinked engines nothing is taken over yet; OnStartupComplete sees the flag and does
    // the linking.
    if (m_bEnginesNotLinked) return;
    if (document) document->SetModifiedFlag(FALSE);
    m_ViewHandler.UpdateTreeItemStates();
    CPortfolioDocument* portfolio = AppPortfolio();
    if (!portfolio || portfolio->GetPortfolioPath().IsEmpty()) return;
    // If the first portfolio message is still awaited, its handler sets the titles and uses up the
    // flag. Otherwise they are set directly, because that handler would no longer touch them.
    if (g_bFirstPortfolioMessage == 1) {
        OnPortfolioOpened(0, 1);
    } else if (m_pMainFrame) {
        m_pMainFrame->SetDocumentTitle(qx::PathFileTitle(portfolio->GetPortfolioPath()), TRUE);
        m_pMainFrame->SetDocumentTitle(document ? document->GetOpenPath() : CString(), FALSE);
    }
}

LRESULT CZEVAView::OnStartupComplete(WPARAM wParam, LPARAM lParam)
{
    CPortfolioDocument* portfolio = AppPortfolio();
    if (m_pMainFrame)
        m_pMainFrame->SetDocumentTitle(portfolio && !portfolio->GetPortfolioPath().IsEmpty()
                                           ? qx::PathFileTitle(portfolio->GetPortfolioPath())
                                           : CString(),
                                       TRUE);
    if (m_pProgMngr) m_pProgMngr->BroadcastMessage(UM_STARTUPCOMPLETE, wParam, lParam, TRUE);
    UpdateTimeKeeping();
    if (m_bNewUser)
        ArmTimer(kGettingStartedTimer, -1);
    else
        CountStart();
    if (m_pMainFrame) m_pMainFrame->UpdateDataStatusPane();
    ArmTimer(kUpdateCheckTimer, -1);

    if (m_bEnginesNotLinked) {
        // A file was opened before the view existed: its engines are linked now.
        if (CZEVADoc* document = GetDocument()) m_pCOMContainer = document->GetContainer();
        // The container must be taken from the document first, since the driver and the view
        // handler are linked to it here. The windows are told last, after the file has been
        // initialized.
        if (m_pSystemsHandler) m_pSystemsHandler->LinkEngines();
        m_ViewHandler.LinkTradeSystem(m_pCOMContainer);
        OnFileInitialized(0, 0);
        if (m_pProgMngr) m_pProgMngr->SendToAll(UM_ENGINESLINKED, 0, 0);
    }
    return 0;
}

// ---- timers
// ------------------------------------------------------------------------------------------------

BOOL CZEVAView::IsTimerTickHeld(UINT_PTR id)
{
    // TRUE means that the caller must skip this tick. Closing is tested first, so no stop request
    // is repeated and no autosave time is moved during shutdown.
    if (m_TrainingFlags.m_bClosing) return TRUE;
    if (!m_TrainingFlags.m_bWaitingForTrainingStop) return FALSE;
    // A stop that was missed is asked for again until training has ended and the task can run.
    if (m_pSystemsHandler && m_pSystemsHandler->IsTrainingActive(1) && m_PendingTasks.HasPendingTasks() &&
        !m_TrainingFlags.m_bTaskRunning)
        m_pSystemsHandler->SyncLinkedTraining(0, 0, 1);
    // The held save is skipped, so its due time moves on by one interval for each held tick: with
    // an interval of 5, a due time of 20 becomes 25, then 30.
    if (id == kAutoSaveTimer) m_NextAutoSaveTime += m_AutoSaveInterval;
    return TRUE;
}
