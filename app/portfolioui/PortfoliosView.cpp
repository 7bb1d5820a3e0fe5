#include "app/portfolioui/PortfoliosView.h"

#include <algorithm>

#include "app/core/ZEVAApp.h"
#include "app/core/ZEVADoc.h"
#include "app/portfolioui/ColumnSelectorDlg.h"
#include "app/portfolioui/PortfolioExport.h"
#include "app/portfolioui/PortfolioGroupEditor.h"
#include "app/portfolioui/PortfolioUIResource.h"
#include "app/portfolioui/PortfolioWebUploader.h"
#include "app/portfolioui/StockTicker.h"
#include "app/portfolioui/ViewLauncher.h"
#include "foundation/net/OnlineChecks.h"
#include "foundation/programs/TViewRequest.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "foundation/time/MarketTimeFrame.h"
#include "interfaces/ITickerbook.h"
#include "platform/core/File.h"
#include "platform/core/Messages.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/Gdi.h"
#include "platform/module/Profile.h"
#include "portfolio/Portfolio.h"
#include "portfolio/PortfolioFile.h"
#include "portfolio/PortfolioGroup.h"
#include "portfolio/PortfolioWebLinks.h"
#include "portfolio/ProgMngrInvestmentAdapter.h"
#include "uilib/QXMessageBox.h"

namespace {

constexpr LPCSTR kViewName = "CPortfoliosView";
constexpr LPCSTR kBaseKey = "Software\\Quarvex Tech\\ZEVA\\";
constexpr LPCSTR kSetsKey = "PortfolioViews";
constexpr int kViewColorKind = 0;
// Multiplies the time that StopWorkerThreads was given: with ms at 100, a worker that does not end
// is waited for in up to ten waits of 100 ms, about one second.
constexpr int kStopStepsPerWorker = 10;
// This and the next value are upper limits, not fixed sleeps, since PauseFor returns early once
// its condition holds.
constexpr int kSuspendedPauseMs = 250;
constexpr int kBusyPauseMs = 500;
constexpr int kDownloadStartDelayMs = 50;
constexpr int kNewsOpenPauseMs = 5000;
constexpr LPCSTR kUnreadNewsQuestion =
    "This will open up a browser window\nfor each unread news article. Do you\nstill want to continue?";
constexpr LPCSTR kNoLevel2Text =
    "No Level II Data for %s\nThis is usually caused by\nan unsupported/invalid symbol, or\nyou don't have "
    "Level II services for the\nexchange this symbol belongs to";

// A wait of ms for the predicate that keeps serving messages sent to this thread; none for 0.
void WaitStep(const std::function<bool()>& done, int ms)
{
    // A zero wait turns StopWorkerThreads into a plain request to stop, which is how the
    // destructor uses it before it joins the threads.
    if (ms <= 0) return;
    // The first number is capped at 5 ms and never exceeds the whole wait: ms 200 passes 5 and
    // 200, while ms 3 passes 3 and 3.
    WaitServingSentMessages(done, static_cast<DWORD>(std::min(ms, 5)), static_cast<DWORD>(ms));
}

} // namespace

// The command ranges take in every id between their two ends, so the numeric order of the ids in
// the resource header decides the routing. An id added inside a range such as ID_PV_CLOSEALLGROUPS
// to ID_PV_CREATEZEVAFILE goes to that range's handler without a new entry here. Some handlers
// serve two messages, for example OnPortfolioFileChanged and OnTrainingStarted.
BEGIN_MESSAGE_MAP(CPortfoliosView, CQXDialog)
ON_WM_DESTROY()
ON_WM_TIMER()
ON_WM_SYSCOLORCHANGE()
ON_COMMAND(CPortfolioViewExport::kExportViewCommand, &CPortfoliosView::OnExportView)
ON_WM_CONTEXTMENU()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_MESSAGE(WM_DRAWITEM, &CPortfoliosView::OnMenuDrawItem)
ON_NOTIFY(LVN_BEGINDRAG, CPortfoliosView::kListId, &CPortfoliosView::OnListBeginDrag)
ON_NOTIFY(NM_RCLICK, CPortfoliosView::kListId, &CPortfoliosView::OnListRightClick)
ON_NOTIFY(LVN_GETINFOTIPA, CPortfoliosView::kListId, &CPortfoliosView::OnListInfoTip)
ON_MESSAGE(UM_DRAWTIPIMAGE, &CPortfoliosView::OnDrawTipImage)
ON_UPDATE_COMMAND_UI(ID_PV_SELECTINVESTMENT, &CPortfoliosView::OnUpdateViewCommand)
ON_UPDATE_COMMAND_UI(ID_PV_EDIT, &CPortfoliosView::OnUpdateViewCommand)
ON_UPDATE_COMMAND_UI(ID_PV_DELETE, &CPortfoliosView::OnUpdateViewCommand)
ON_UPDATE_COMMAND_UI(ID_PV_MOVEUP, &CPortfoliosView::OnUpdateViewCommand)
ON_UPDATE_COMMAND_UI(ID_PV_MOVEDOWN, &CPortfoliosView::OnUpdateViewCommand)
ON_UPDATE_COMMAND_UI(ID_PV_OPENUNREADNEWS, &CPortfoliosView::OnUpdateViewCommand)
ON_UPDATE_COMMAND_UI(ID_PV_MARKNEWSREAD, &CPortfoliosView::OnUpdateViewCommand)
ON_COMMAND_RANGE(ID_PV_AUTOTILE, ID_PV_AUTOTILE, &CPortfoliosView::OnViewCommand)
ON_COMMAND_RANGE(ID_PV_AUTOSCROLL, ID_PV_AUTOSCROLL, &CPortfoliosView::OnViewCommand)
ON_COMMAND_RANGE(ID_PV_CLEARGROUPQUOTES, ID_PV_CLEARGROUPQUOTES, &CPortfoliosView::OnViewCommand)
ON_COMMAND_RANGE(ID_PV_CLOSEALLGROUPS, ID_PV_CREATEZEVAFILE, &CPortfoliosView::OnViewCommand)
ON_COMMAND_RANGE(ID_PV_MARKNEWSREAD, ID_PV_MARKNEWSREAD, &CPortfoliosView::OnViewCommand)
ON_COMMAND_RANGE(ID_PV_OPENALLGROUPS, ID_PV_OPENALLGROUPS, &CPortfoliosView::OnViewCommand)
ON_COMMAND_RANGE(ID_PV_ACTIVATEALL, ID_PV_DEACTIVATEALL, &CPortfoliosView::OnViewCommand)
ON_COMMAND_RANGE(ID_PV_REPORTS, ID_PV_REPORTS, &CPortfoliosView::OnViewCommand)
ON_COMMAND_RANGE(ID_PV_ADDZEVAFILE, ID_PV_ADDZEVAFILE, &CPortfoliosView::OnViewCommand)
ON_COMMAND_RANGE(ID_PV_OPTIONS, ID_PV_OPTIONS, &CPortfoliosView::OnViewCommand)
ON_COMMAND_RANGE(ID_PV_BOLDITEMS, ID_PV_BOLDITEMS, &CPortfoliosView::OnViewCommand)
ON_COMMAND_RANGE(ID_PV_SNAPSHOTS, ID_PV_SNAPSHOTS, &CPortfoliosView::OnViewCommand)
ON_COMMAND_RANGE(ID_PV_USMARKETTIME, ID_PV_USMARKETTIME, &CPortfoliosView::OnViewCommand)
ON_COMMAND_RANGE(ID_PV_MILLISECONDS, ID_PV_MILLISECONDS, &CPortfoliosView::OnViewCommand)
ON_COMMAND_RANGE(ID_PV_LOOKUP, ID_PV_LOOKUP, &CPortfoliosView::OnViewCommand)
ON_COMMAND_RANGE(ID_PV_LINK_ESTIMATES, ID_PV_LINK_SCREENER, &CPortfoliosView::OnViewCommand)
ON_COMMAND_RANGE(ID_PV_TOOL_CHARTING, ID_PV_SHORT, &CPortfoliosView::OnViewCommand)
ON_MESSAGE(UM_DATALOADED, &CPortfoliosView::OnFileDataLoaded)
ON_MESSAGE(UM_TRADESYSDATALOADED, &CPortfoliosView::OnFileDataLoaded)
ON_MESSAGE(UM_PREDSYSRESULTS, &CPortfoliosView::OnPredSysResults)
ON_MESSAGE(UM_TRADESYSRESULTS, &CPortfoliosView::OnTradeSysResults)
ON_MESSAGE(UM_ADDTOPORTFOLIO, &CPortfoliosView::OnAddToPortfolio)
ON_MESSAGE(UM_DEFERREDUPDATE, &CPortfoliosView::OnSymbolsJobDone)
ON_MESSAGE(UM_TILEADVGRAPHS, &CPortfoliosView::OnTileGraphWindows)
ON_MESSAGE(UM_TECHCHARTCLOSED, &CPortfoliosView::OnTechChartClosed)
ON_MESSAGE(UM_ADVGRAPHCLOSED, &CPortfoliosView::OnAdvancedGraphClosed)
ON_MESSAGE(UM_MONEYFLOWCLOSED, &CPortfoliosView::OnMoneyFlowClosed)
ON_MESSAGE(UM_LASTSALECLOSED, &CPortfoliosView::OnLastSaleClosed)
ON_MESSAGE(UM_LEVELIIDLGCLOSED, &CPortfoliosView::OnLevel2Closed)
ON_MESSAGE(UM_CHECKINVESTMENTFILES, &CPortfoliosView::OnCheckInvestmentFiles)
ON_MESSAGE(UM_BRINGMAINTOTOP, &CPortfoliosView::OnBringMainToTop)
ON_MESSAGE(UM_OPENPLCALCULATOR, &CPortfoliosView::OnOpenPLCalculator)
ON_MESSAGE(UM_CLEARQUOTES, &CPortfoliosView::OnClearQuotes)
ON_MESSAGE(UM_CLOSEALLADVDLGS, &CPortfoliosView::OnCloseAllAdvDlgs)
ON_MESSAGE(UM_LISTCOLUMNORDER, &CPortfoliosView::OnColumnOrder)
ON_MESSAGE(UM_LISTCOLUMNWIDTH, &CPortfoliosView::OnColumnWidth)
ON_MESSAGE(UM_PORTFOLIOCHANGED, &CPortfoliosView::OnPortfolioFileChanged)
ON_MESSAGE(UM_TRAINPORTFOLIO, &CPortfoliosView::OnPortfolioFileChanged)
ON_MESSAGE(UM_FETCHDONE, &CPortfoliosView::OnFetchDone)
ON_MESSAGE(UM_SHOWLAUNCHER, &CPortfoliosView::OnShowLauncher)
ON_MESSAGE(UM_MAINVIEWQUERY, &CPortfoliosView::OnObjectRequest)
ON_MESSAGE(UM_SHOWVIEWREQUEST, &CPortfoliosView::OnOpenToolView)
ON_MESSAGE(UM_TRADESYSTEMTYPE, &CPortfoliosView::OnRefreshTradeSystem)
ON_MESSAGE(UM_TICKERCLOSED, &CPortfoliosView::OnTickerClosed)
ON_MESSAGE(UM_DATAPROVIDERLOGIN, &CPortfoliosView::OnDataProviderLogin)
ON_MESSAGE(UM_LEVEL1QUOTE, &CPortfoliosView::OnLevel1QuoteMessage)
ON_MESSAGE(UM_LEVEL2QUOTE, &CPortfoliosView::OnLevel2QuoteMessage)
ON_MESSAGE(UM_NEWSITEM, &CPortfoliosView::OnNewsItemMessage)
ON_MESSAGE(UM_LISTGETCELL, &CPortfoliosView::OnListCellRequest)
ON_MESSAGE(UM_PROCESSLISTACTIONS, &CPortfoliosView::OnProcessListActions)
ON_MESSAGE(UM_STOPTRAINING, &CPortfoliosView::OnPortfolioLoading)
ON_MESSAGE(UM_PORTFOLIOOPENED, &CPortfoliosView::OnPortfolioOpened)
ON_MESSAGE(UM_APPCLOSING, &CPortfoliosView::OnPortfolioClosing)
ON_MESSAGE(UM_EDITINVESTMENT, &CPortfoliosView::OnEditInvestment)
ON_MESSAGE(UM_OPENINVESTMENTEDITOR, &CPortfoliosView::OnEditInvestmentAlerts)
ON_MESSAGE(UM_EDITTRADES, &CPortfoliosView::OnEditInvestmentTrades)
ON_COMMAND_RANGE(ID_PV_ADDGROUP, ID_PV_ADDGROUP, &CPortfoliosView::OnListCommand)
ON_COMMAND(ID_PV_ADDINVESTMENT, &CPortfoliosView::OnAddInvestment)
ON_COMMAND_RANGE(ID_PV_CUSTOMIZE, ID_PV_CUSTOMIZE, &CPortfoliosView::OnListCommand)
ON_COMMAND_RANGE(ID_PV_DELETE, ID_PV_DELETE, &CPortfoliosView::OnListCommand)
ON_COMMAND_RANGE(ID_PV_EDIT, ID_PV_EDIT, &CPortfoliosView::OnListCommand)
ON_COMMAND_RANGE(ID_PV_EDITITEM, ID_PV_EDITITEM, &CPortfoliosView::OnListCommand)
ON_COMMAND_RANGE(ID_PV_MOVEDOWN, ID_PV_MOVEUP, &CPortfoliosView::OnListCommand)
ON_COMMAND_RANGE(ID_PV_SELECTINVESTMENT, ID_PV_ADVGRAPH, &CPortfoliosView::OnListCommand)
ON_COMMAND_RANGE(ID_PV_MONEYFLOW, ID_PV_MONEYFLOW, &CPortfoliosView::OnListCommand)
ON_COMMAND_RANGE(ID_PV_GROUPADVGRAPHS, ID_PV_GROUPTECHCHARTS, &CPortfoliosView::OnListCommand)
ON_COMMAND_RANGE(ID_PV_LASTSALE, ID_PV_LEVELIIGRAPH, &CPortfoliosView::OnListCommand)
ON_COMMAND_RANGE(ID_PV_TECHCHART, ID_PV_TECHCHART, &CPortfoliosView::OnListCommand)
ON_COMMAND_RANGE(ID_PV_TICKER, ID_PV_TICKER, &CPortfoliosView::OnListCommand)
ON_COMMAND_RANGE(ID_PV_OPENUNREADNEWS, ID_PV_OPENUNREADNEWS, &CPortfoliosView::OnListCommand)
ON_COMMAND_RANGE(ID_PV_MOVETOGROUP, ID_PV_MOVETOGROUP + CPortfoliosView::kMaxMoveToGroups - 1,
                 &CPortfoliosView::OnListCommand)
ON_NOTIFY(NM_CLICK, CPortfoliosView::kListId, &CPortfoliosView::OnListClick)
ON_NOTIFY(NM_DBLCLK, CPortfoliosView::kListId, &CPortfoliosView::OnListDblClick)
ON_CONTROL(CBN_SELCHANGE, CPortfoliosView::kComboId, &CPortfoliosView::OnViewsBoxChanged)
ON_MESSAGE(UM_LISTCOLUMNCLICK, &CPortfoliosView::OnListHeaderClick)
ON_MESSAGE(UM_ADVGRAPHOPTION, &CPortfoliosView::OnAdvGraphOption)
ON_MESSAGE(UM_PLACEORDER, &CPortfoliosView::OnPlaceOrderMessage)
ON_MESSAGE(UM_SETTINGCHANGED, &CPortfoliosView::OnSettingChanged)
ON_MESSAGE(UM_CREATEREALTIMENET, &CPortfoliosView::OnCreateRealTimeNet)
ON_MESSAGE(UM_MENUCLOSED, &CPortfoliosView::OnMenuClosed)
ON_MESSAGE(UM_SENDMAILNOTICE, &CPortfoliosView::OnSendAlertMail)
ON_MESSAGE(UM_FILEINITIALIZED, &CPortfoliosView::OnPredFileOpened)
ON_MESSAGE(UM_TRAININGSTARTED, &CPortfoliosView::OnTrainingStarted)
ON_MESSAGE(UM_TRADESYSTRAININGSTARTED, &CPortfoliosView::OnTrainingStarted)
ON_MESSAGE(UM_PREDSYSTRAINING, &CPortfoliosView::OnTrainingEvent)
ON_MESSAGE(UM_TRADESYSTRAINING, &CPortfoliosView::OnTrainingEvent)
END_MESSAGE_MAP()

CPortfoliosView::CPortfoliosView(CZEVAProgMngr* programManager)
    : CQXDialog(kViewName, IDD, nullptr, programManager, kViewColorKind), m_pProgMngr(programManager),
      m_ColumnLayout(kColumnSetupVersion), m_ListUpdates(kListUpdateSlots), m_Level1Quotes(kLevel1Slots),
      m_Level2Quotes(kLevel2Slots), m_NewsItems(kNewsSlots),
      m_ListUpdateQueue(kListUpdateSlots, kListUpdateWaitMs), m_Level1Queue(kLevel1Slots, kRingWaitMs),
      m_Level2Queue(kLevel2Slots, kRingWaitMs), m_NewsQueue(kNewsSlots, kRingWaitMs)
{
    // The last argument of each read is the default for a value that has not been stored yet, so
    // on first use the snapshot popups are on, the other switches are off and the font size is 14.
    m_bAutoScrollToInst = static_cast<int>(GetProfileInt(kViewKey, "AutoScrollToInst", 0));
    m_bShowItemsInBold = static_cast<int>(GetProfileInt(kViewKey, "ShowItemsInBold", 0));
    m_bAutoTileAdvGraphs = static_cast<int>(GetProfileInt(kViewKey, "AutoTileAdvGraphs", 0));
    m_bShowTimeInMilliseconds = static_cast<int>(GetProfileInt(kViewKey, "ShowTimeInMilliseconds", 0));
    m_bShowSnapshotPopups = static_cast<int>(GetProfileInt(kViewKey, "ShowSnapshotPopups", 1));
    m_nListsFontSize = static_cast<int>(GetProfileInt(kViewKey, "ListsFontSize", 14));
    m_bExportToLWK = static_cast<int>(GetProfileInt(kViewKey, "ExportToLWK", 0));
    m_strColumnSet = GetProfileString(kViewKey, "LastCustView", kDefaultColumnSetName);
    m_ColumnLayout.SetRegistryKeys(kViewKey, kSetsKey, kBaseKey);

    m_ListUpdateQueue.SetActive(TRUE);
    // The signal events of the three data rings have to exist before StartWorkers runs, because
    // the threads it resumes go straight into waiting on those rings.
    m_Level1Queue.CreateSignalEvent("CPortfoliosView LevelI Lock");
    m_Level2Queue.CreateSignalEvent("CPortfoliosView LevelII Lock");
    m_NewsQueue.CreateSignalEvent("CPortfoliosView News Lock");
    StartWorkers();
    InstallWindowRunners();
    InstallCommandRunners();
}

CPortfoliosView::~CPortfoliosView()
{
    // The order matters: ask the threads to stop, wait until they are gone, and destroy the window
    // after that. The workers use this object, its rings and its window handle until they end.
    StopWorkerThreads(0);
    JoinAllWorkers();
    if (GetSafeHwnd()) DestroyWindow();
    // The program manager held in m_pInvestmentPM goes away with this view, so a portfolio that
    // still points at it is detached first. A portfolio that uses another manager keeps it.
    if (m_pPortfolio && m_pInvestmentPM && m_pPortfolio->ProgramManager == m_pInvestmentPM.get())
        m_pPortfolio->SetProgramManager(nullptr);
}

// ---- workers ------------------------------------------------------------------------------------

void CPortfoliosView::StartWorkers()
{
    // The position in this table is also the index in m_Workers: RunLevel1, RunLevel2 and RunNews
    // fetch their own record as 0, 1 and 2. Both arrays and those numbers must change together.
    const AFX_THREADPROC procs[4] = {&Level1Worker, &Level2Worker, &NewsWorker, &ListUpdaterWorker};
    CCircularQueue* const queues[4] = {&m_Level1Queue, &m_Level2Queue, &m_NewsQueue, &m_ListUpdateQueue};
    for (int i = 0; i < 4; ++i) {
        auto worker = std::make_unique<Worker>();
        worker->Queue = queues[i];
        queues[i]->SetActive(TRUE);
        // Set before the thread exists, so that a stop request arriving before the worker's first
        // instruction still counts it as running. The worker itself clears it as its last step.
        worker->Alive.store(1);
        worker->Thread = BeginThreadWithAffinity(procs[i], this, THREAD_PRIORITY_NORMAL, TRUE);
        // Without auto-delete the thread object and its handle outlive the thread, which lets
        // JoinAllWorkers wait on the handle and then delete the object itself.
        if (worker->Thread)
            worker->Thread->m_bAutoDelete = FALSE;
        else {
            // With no thread to empty the ring, it is switched off so that the handlers drop new
            // items instead of filling it. The record is still added, which keeps the indexes of
            // the other workers right.
            queues[i]->SetActive(FALSE);
            worker->Alive.store(0);
        }
        m_Workers.push_back(std::move(worker));
    }
    // Every worker finds its record in place before any of them runs.
    for (const auto& worker : m_Workers)
        if (worker->Thread) ResumeThreadObject(worker->Thread);
}

// Thread entry point; param is the view that StartWorkers passed in. It names the thread and stays
// in the member loop until that loop sees the stop flag or a negative slot.
UINT CPortfoliosView::Level1Worker(LPVOID param)
{
    SetThreadTaskName("ZEVA.exe (Portfolios View Level I Data Handler)");
    static_cast<CPortfoliosView*>(param)->RunLevel1();
    return 0;
}

UINT CPortfoliosView::Level2Worker(LPVOID param)
{
    SetThreadTaskName("ZEVA.exe (Portfolios View Level II Data Handler)");
    static_cast<CPortfoliosView*>(param)->RunLevel2();
    return 0;
}

UINT CPortfoliosView::NewsWorker(LPVOID param)
{
    SetThreadTaskName("ZEVA.exe (Portfolios View News Article Handler)");
    static_cast<CPortfoliosView*>(param)->RunNews();
    return 0;
}

// Waits at most ms and returns early on a stop, or once the view is neither busy nor suspended.
// Clearing one of the two flags while the other is still set does not end the wait.
void CPortfoliosView::PauseFor(int ms)
{
    std::unique_lock<std::mutex> lock(m_PauseMutex);
    m_PauseChanged.wait_for(lock, std::chrono::milliseconds(ms), [this] {
        return m_bStop.load() != 0 || (m_bBusy.load() == 0 && m_bListSuspended.load() == 0);
    });
}

BOOL CPortfoliosView::PauseForBusy(BOOL withSuspendedRule)
{
    if (withSuspendedRule && m_bListSuspended.load()) {
        PauseFor(kSuspendedPauseMs);
        return TRUE;
    }
    if (!m_bBusy.load()) return FALSE;
    // Queued actions are handed to the window by a posted message, so this worker does not wait
    // for them to be carried out. If nothing is queued and nothing is being processed, the busy
    // flag is left over from earlier and is cleared here; otherwise the workers would keep
    // pausing.
    if (m_nQueuedActions.load() > 0) {
        if (HWND wnd = GetSafeHwnd()) ::PostMessage(wnd, UM_PROCESSLISTACTIONS, 0, 0);
    } else if (!m_bProcessingAction.load()) {
        SetActionsPending(FALSE);
    }
    PauseFor(kBusyPauseMs);
    return TRUE;
}

void CPortfoliosView::SetActionsPending(BOOL pending)
{
    {
        // The flag changes under the mutex that PauseFor holds while it tests its condition.
        // Without the lock, the change could fall between that test and the start of the wait, and
        // the notification would be lost until the timeout.
        std::lock_guard<std::mutex> lock(m_PauseMutex);
        m_bBusy.store(pending ? 1 : 0);
    }
    m_PauseChanged.notify_all();
}

void CPortfoliosView::SetListSuspended(BOOL suspended)
{
    {
        std::lock_guard<std::mutex> lock(m_PauseMutex);
        m_bListSuspended.store(suspended ? 1 : 0);
    }
    m_PauseChanged.notify_all();
}

void CPortfoliosView::UpdateBusyFlag()
{
    // Busy means that actions are waiting and none is running. With two queued and none in
    // progress the workers pause; once one is being processed they may go on, even though the
    // other is still queued.
    SetActionsPending(m_nQueuedActions.load() > 0 && !m_bProcessingAction.load());
}

void CPortfoliosView::RunLevel1()
{
    Worker& self = *m_Workers[0];
    std::vector<int> rows;
    while (!m_bStop.load()) {
        // A negative slot ends the loop. The stop flag is tested again after the wait because
        // StopWorkerThreads sets it and then signals the ring to wake this thread.
        const int slot = m_Level1Queue.WaitForEntry(false);
        if (slot < 0 || m_bStop.load()) break;
        if (PauseForBusy(TRUE)) continue;
        m_bApplyingQuote.store(1);
        // This is a reference into the ring and not a copy, so the entry must stay unreleased
        // until ApplyQuote and the row loop are done; a handler could otherwise overwrite the slot
        // while it is being read.
        const TFinancialQuote& quote = m_Level1Quotes[static_cast<size_t>(slot)];
        CPortfolio* const portfolio = m_pPortfolio;
        if (portfolio) {
            const int investments = portfolio->GetInvestmentCount();
            // Leaves room for one row per investment plus the -1 that marks the end: 40
            // investments give 101 elements, 250 give 251. The vector lives outside the loop and
            // only grows, so most quotes need no allocation.
            if (rows.size() < static_cast<size_t>(std::max(100, investments) + 1))
                rows.resize(static_cast<size_t>(std::max(100, investments) + 1));
            // ApplyQuote takes the address of this value, so a local copy keeps it the same for
            // the whole call even if another thread changes the member.
            const int atHome = m_bAtHome.load();
            portfolio->ApplyQuote(&m_nRun, &quote, rows, &atHome);
            for (size_t i = 0; i < rows.size() && rows[i] != -1 && !m_bStop.load(); ++i) {
                RepaintCell(rows[i], kColTrend);
                CPortfolioGroup* group = nullptr;
                CZEVAPortfolioInvestment* investment = nullptr;
                int totals = 0;
                // A row can also belong to something other than an investment, and such a row has
                // nothing to queue. Its trend cell has already been repainted by then.
                if (portfolio->GetRowItem(rows[i], &group, &investment, &totals) && investment)
                    QueueRowUpdate(investment);
            }
        }
        m_bApplyingQuote.store(0);
        m_Level1Queue.ReleaseEntry();
    }
    // Says that the loop is over, not that the thread has gone; JoinAllWorkers waits on the thread
    // handle for that.
    self.Alive.store(0);
}

void CPortfoliosView::RunLevel2()
{
    Worker& self = *m_Workers[1];
    while (!m_bStop.load()) {
        const int slot = m_Level2Queue.WaitForEntry(false);
        if (slot < 0 || m_bStop.load()) break;
        if (PauseForBusy(FALSE)) continue;
        const TLevelIIQuote& entry = m_Level2Quotes[static_cast<size_t>(slot)];
        if (CPortfolio* const portfolio = m_pPortfolio) {
            // The symbol is passed as a new string built from the characters in the slot. The slot
            // is released after the call, since the entry itself is handed over by address.
            portfolio->PassLevelIIData(&m_nRun, &entry, CString(entry.Symbol.GetString()));
        }
        m_Level2Queue.ReleaseEntry();
    }
    self.Alive.store(0);
}

void CPortfoliosView::RunNews()
{
    Worker& self = *m_Workers[2];
    while (!m_bStop.load()) {
        const int slot = m_NewsQueue.WaitForEntry(false);
        if (slot < 0 || m_bStop.load()) break;
        if (PauseForBusy(FALSE)) continue;
        // Here the article is copied and its slot released at once, so a long list of symbols does
        // not hold the ring. An article that arrives while no portfolio is set is therefore
        // dropped.
        const CNewsArticle article = m_NewsItems[static_cast<size_t>(slot)];
        m_NewsQueue.ReleaseEntry();
        CPortfolio* const portfolio = m_pPortfolio;
        if (!portfolio) continue;
        CString listed;
        BOOL taken = FALSE;
        // Walks a comma-separated list. For "AB, CD", of length 6, it takes "AB" from 0, moves to
        // 3, takes " CD" and trims it, then moves to 7 and ends. An empty list gives one round
        // with an empty symbol, which is skipped, as are empty parts between two commas.
        for (int start = 0; start <= article.m_Symbols.GetLength();) {
            int comma = article.m_Symbols.Find(',', start);
            if (comma < 0) comma = article.m_Symbols.GetLength();
            CString symbol = article.m_Symbols.Mid(start, comma - start);
            symbol.Trim();
            // The call stands to the left of the "or" on purpose: the other way round, the first
            // symbol that took the article would keep the remaining symbols from being tried.
            if (!symbol.IsEmpty()) taken = portfolio->AddNewsItem(listed, symbol, article) || taken;
            start = comma + 1;
        }
        // One repaint after the loop covers all symbols, and none happens if no symbol took the
        // article.
        if (taken) RefreshColumn(kColAlarmIcon);
    }
    self.Alive.store(0);
}

// An index outside the table gives FALSE, the same answer as for a worker that has ended or whose
// thread could not be started.
BOOL CPortfoliosView::IsWorkerAlive(int worker) const
{
    return worker >= 0 && worker < static_cast<int>(m_Workers.size()) &&
           m_Workers[static_cast<size_t>(worker)]->Alive.load();
}

// Asks all background work to end and waits in steps of at most ms, serving sent messages
// meanwhile. TRUE means that the ring workers, downloads, updates, imports and news tasks have
// ended; FALSE means that some still run, and the caller may call again or go on to
// JoinAllWorkers. Quote, export and mail jobs are not part of the answer, and the join waits for
// those.
BOOL CPortfoliosView::StopWorkerThreads(int ms)
{
    m_bStop.store(1);
    // The portfolio calls are given the address of this plain int, so it is written through an
    // atomic reference while other threads may be reading it.
    std::atomic_ref<int>(m_nRun).store(0);
    {
        // The empty locked block is needed because the stop flag was set without the mutex. A
        // thread that tested the flag just before is now surely inside its wait and gets the
        // notification, instead of sleeping until its timeout.
        std::lock_guard<std::mutex> lock(m_PauseMutex);
    }
    m_PauseChanged.notify_all();
    for (CCircularQueue* queue : {&m_ListUpdateQueue, &m_Level1Queue, &m_Level2Queue, &m_NewsQueue}) {
        queue->SetActive(FALSE);
        // A worker may be waiting for an item that will no longer come; the signal wakes it so
        // that it can see the stop flag.
        queue->Signal();
    }
    if (m_bNewsCheckRunning.load() || m_bOpeningUnreadNews.load())
        WaitStep([this] { return !m_bNewsCheckRunning.load() && !m_bOpeningUnreadNews.load(); }, ms);
    if (m_DownloadPool.ClaimNextTask(0) >= 0 || m_nDownloadThreads.load() > 0) {
        m_DownloadPool.SetStop(TRUE);
        WaitStep([this] { return m_nDownloadThreads.load() == 0; }, ms);
    }
    if (m_nUpdateThreads.load() > 0) {
        m_UpdatePool.SetStop(TRUE);
        WaitStep([this] { return m_nUpdateThreads.load() == 0; }, ms);
    }
    if (m_nImportThreads.load() > 0) WaitStep([this] { return m_nImportThreads.load() == 0; }, ms);
    for (const auto& worker : m_Workers) {
        for (int step = 0; step < kStopStepsPerWorker && worker->Alive.load(); ++step) {
            // The signal is repeated at each step, in case the worker went back to waiting after
            // an earlier one.
            worker->Queue->Signal();
            if (ms <= 0) break;
            Worker* const w = worker.get();
            WaitStep([w] { return w->Alive.load() == 0; }, ms);
        }
    }
    for (const auto& worker : m_Workers)
        if (worker->Alive.load()) return FALSE;
    if (m_bNewsCheckRunning.load() || m_bOpeningUnreadNews.load()) return FALSE;
    return m_nDownloadThreads.load() == 0 && m_nUpdateThreads.load() == 0 && m_nImportThreads.load() == 0;
}

// Must follow StopWorkerThreads, as nothing here tells a thread to end and the waits have no
// limit. Sent messages are served throughout, because a worker that sends a message to this thread
// would otherwise wait for it while it waits for the worker.
void CPortfoliosView::JoinAllWorkers()
{
    for (const auto& worker : m_Workers) {
        if (!worker->Thread) continue;
        const HANDLE thread = worker->Thread->m_hThread;
        WaitServingSentMessages([thread] { return WaitForSingleObject(thread, 0) == WAIT_OBJECT_0; }, 5,
                                INFINITE);
        delete worker->Thread;
        worker->Thread = nullptr;
    }
    WaitServingSentMessages(
        [this] {
            return m_nDownloadThreads.load() == 0 && m_nUpdateThreads.load() == 0 &&
                   m_nImportThreads.load() == 0 && !m_bOpeningUnreadNews.load() && m_nQuoteJobs.load() == 0;
        },
        5, INFINITE);
    WaitServingSentMessages([this] { return m_nExportJobs.load() == 0 && m_nMailJobs.load() == 0; }, 5,
                            INFINITE);
}

// ---- the rings' producers -------------------------------------------------------------------------

LRESULT CPortfoliosView::OnLevel1Quote(WPARAM wParam, LPARAM)
{
    const auto* quote = reinterpret_cast<const TFinancialQuote*>(wParam);
    if (!quote || !m_Level1Queue.IsActive()) return 0;
    m_Level1Quotes[static_cast<size_t>(m_Level1Queue.GetWriteIndex())] = *quote;
    if (m_Level1Queue.AdvanceWriteIndex()) m_Level1Queue.Signal();
    return 0;
}

LRESULT CPortfoliosView::OnLevel2Quote(WPARAM wParam, LPARAM)
{
    const auto* entry = reinterpret_cast<const TLevelIIQuote*>(wParam);
    if (!entry || !m_Level2Queue.IsActive()) return 0;
    m_Level2Quotes[static_cast<size_t>(m_Level2Queue.GetWriteIndex())] = *entry;
    if (m_Level2Queue.AdvanceWriteIndex()) m_Level2Queue.Signal();
    return 0;
}

LRESULT CPortfoliosView::OnNewsItem(WPARAM wParam, LPARAM)
{
    const auto* article = reinterpret_cast<const CNewsArticle*>(wParam);
    if (!article || !m_NewsQueue.IsActive()) return 0;
    m_NewsItems[static_cast<size_t>(m_NewsQueue.GetWriteIndex())] = *article;
    if (m_NewsQueue.AdvanceWriteIndex()) m_NewsQueue.Signal();
    return 0;
}

// Adds a row to the ring of pending repaints unless that investment is already waiting there, so a
// burst of quotes for one symbol takes up one slot.
void CPortfoliosView::QueueRowUpdate(CZEVAPortfolioInvestment* investment)
{
    if (!investment) return;
    // The level I worker and the user-interface thread both queue rows.
    static std::mutex producers;
    std::lock_guard<std::mutex> lock(producers);
    const int write = m_ListUpdateQueue.GetWriteIndex();
    // Walks from the read to the write index and wraps at the end; in a ring of 8 slots with read
    // at 6 and write at 1 it visits 6, 7 and 0.
    for (int i = m_ListUpdateQueue.GetReadIndex(); i != write && !m_bStop.load();
         i = (i + 1) % kListUpdateSlots)
        if (m_ListUpdates[static_cast<size_t>(i)].Investment == investment) return;
    m_ListUpdates[static_cast<size_t>(write)] = TListUpdateEntry{investment, -1};
    if (m_ListUpdateQueue.AdvanceWriteIndex()) m_ListUpdateQueue.Signal();
}

std::vector<CZEVAPortfolioInvestment*> CPortfoliosView::GetQueuedRowUpdates() const
{
    std::vector<CZEVAPortfolioInvestment*> rows;
    // The write index is read once, so the result is a snapshot: rows queued during the walk are
    // left out.
    const int write = m_ListUpdateQueue.GetWriteIndex();
    for (int i = m_ListUpdateQueue.GetReadIndex(); i != write; i = (i + 1) % kListUpdateSlots)
        rows.push_back(m_ListUpdates[static_cast<size_t>(i)].Investment);
    return rows;
}

// ---- downloads ------------------------------------------------------------------------------------

int CPortfoliosView::CountDownloadThreads(int investments, int minimum, int maximum)
{
    return ChooseDownloadThreadCount(investments, std::max(1, minimum), std::max(1, maximum));
}

// Stored settings win; without them the range is 4 to 7 threads if the ticker book reports the
// provider as available and 2 to 5 if not. A missing ticker book or a failed call counts as not
// available.
int CPortfoliosView::ComputeDownloadThreadCount()
{
    LONG iqFeed = 0;
    ITickerbook* const book = m_pContainer ? m_pContainer->m_pTickerbook : nullptr;
    if (!book || FAILED(book->get_DataProviderAvailable(1, &iqFeed))) iqFeed = 0;
    const int maximum = static_cast<int>(GetProfileInt(kSettingsKey, "MaxDownloadThreads", iqFeed ? 7 : 5));
    const int minimum = static_cast<int>(GetProfileInt(kSettingsKey, "MinDownloadThreads", iqFeed ? 4 : 2));
    return CountDownloadThreads(m_pPortfolio ? m_pPortfolio->GetInvestmentCount() : 0, minimum, maximum);
}

// Starts one download round over all investments. TRUE also means that a round is already running,
// in which case nothing new is started; FALSE means that there was nothing to do, the view is
// stopping, or no thread could be started.
BOOL CPortfoliosView::DownloadAllInvestments()
{
    if (m_bDownloading.load() || m_nDownloadThreads.load() > 0) return TRUE;
    if (!m_pPortfolio || m_bStop.load()) return FALSE;
    const int count = m_pPortfolio->GetInvestmentCount();
    if (count <= 0) return FALSE;
    m_bDownloading.store(1);
    m_DownloadPool.SetStop(FALSE);
    m_DownloadPool.SetTaskCount(count);
    m_DownloadPool.SetStartDelay(kDownloadStartDelayMs);
    const int wanted = ComputeDownloadThreadCount();
    // All wanted threads are counted before the first one starts, so a quick worker cannot bring
    // the count to zero while others are still being created. The ones that did not start are
    // taken off afterwards: with 4 wanted and 3 started, the count goes to 4 and then to 3.
    m_nDownloadThreads.fetch_add(wanted);
    const int started = m_DownloadPool.StartThreads(&DownloadWorker, wanted, this);
    m_nDownloadThreads.fetch_sub(wanted - started);
    // Covers the case where no thread started, and the case where all of them finished before the
    // correction above, when none of them saw itself as the last.
    if (m_nDownloadThreads.load() == 0) m_bDownloading.store(0);
    return started > 0;
}

UINT CPortfoliosView::DownloadWorker(LPVOID param)
{
    SetThreadTaskName("ZEVA.exe (Download All Stocks)");
    static_cast<CPortfoliosView*>(param)->RunDownloads();
    return 0;
}

void CPortfoliosView::RunDownloads()
{
    // Each thread claims the next index from the shared pool until a negative one says that none
    // are left. A stop is noticed between investments, not in the middle of a download.
    for (int index; !m_bStop.load() && (index = m_DownloadPool.ClaimNextTask(1)) >= 0;) {
        CPortfolio* const portfolio = m_pPortfolio;
        CZEVAPortfolioInvestment* const investment = portfolio ? portfolio->GetInvestmentAt(index) : nullptr;
        if (!investment) continue;
        const int row = portfolio->GetInvestmentRow(investment);
        try {
            investment->StatusImage = 14;
            RepaintCell(row, kColStatus);
            portfolio->UpdateAndLogDownload(investment, 0);
        } catch (...) {
            // One investment's failure leaves the others to download.
        }
        // Placed after the catch block so that the status picture is also reset when the download
        // has thrown.
        investment->StatusImage = 0;
        RepaintCell(row, kColStatus);
    }
    // fetch_sub returns the count before the subtraction, so with three threads they see 3, 2 and
    // 1, and the one that sees 1 ends the round.
    if (m_nDownloadThreads.fetch_sub(1) <= 1) {
        m_nDownloadThreads.store(0);
        m_bDownloading.store(0);
    }
}

LRESULT CPortfoliosView::OnDataUpdated(WPARAM wParam, LPARAM lParam)
{
    // Takes ownership of the job passed in lParam, so every early way out deletes it.
    std::unique_ptr<TDownloadJob> job(reinterpret_cast<TDownloadJob*>(lParam));
    if (!job) return 0;
    const CString openData = m_pContainer ? CZEVADoc::GetDataFileLocation(m_pContainer) : CString();
    // The job is passed on only if it asks for an update and its file is the one now open,
    // compared without regard to case.
    if (job->m_bNeedsUpdate && !openData.IsEmpty() && openData.CompareNoCase(job->m_strDataFilePath) == 0) {
        if (CWnd* main = GetMainView())
            if (::PostMessage(main->GetSafeHwnd(), UM_FETCHDONE, wParam | 0x10000,
                              reinterpret_cast<LPARAM>(job.get())))
                job.release();
    }
    return 0;
}

LRESULT CPortfoliosView::OnFetchDone(WPARAM wParam, LPARAM lParam)
{
    return OnDataUpdated(wParam, lParam);
}

// ---- news -------------------------------------------------------------------------------------------

BOOL CPortfoliosView::AddNewsSymbol(const CString& symbol)
{
    CSingleLock lock(&m_NewsSymbolsLock, TRUE);
    if (std::find(m_NewsSymbols.begin(), m_NewsSymbols.end(), symbol) != m_NewsSymbols.end()) return FALSE;
    m_NewsSymbols.push_back(symbol);
    return TRUE;
}

void CPortfoliosView::OpenUnreadNews()
{
    // Raised before the question appears, so that StopWorkerThreads also counts an open message
    // box as unfinished work.
    m_bOpeningUnreadNews.store(1);
    const int answer =
        CQXMessageBox::ShowMessage(kUnreadNewsQuestion, CString(), CString(), MB_YESNO | MB_ICONQUESTION);
    if (answer == IDYES && m_pPortfolio && m_pPortfolio->OpenNews(kNewsOpenPauseMs)) {
        RefreshColumn(kColAlarmIcon);
        MarkModified();
    }
    m_bOpeningUnreadNews.store(0);
}

void CPortfoliosView::ShowNoLevel2Message(const CString& symbol)
{
    const CTime now = CTime::GetCurrentTime();
    // Outside trading hours the message is left out, but the level II windows and feeds below are
    // closed at any time of day.
    if (now >= GetTradingDayOpen(nullptr) && now <= GetTradingDayClose(nullptr)) {
        CString text;
        text.Format(kNoLevel2Text, symbol.GetString());
        CQXMessageBox::ShowMessage(text, CString(), CString(), MB_OK | MB_ICONINFORMATION);
    }
    // The subscription lives in the symbol's level II windows.
    if (!m_pPortfolio) return;
    for (int i = 0, n = m_pPortfolio->GetInvestmentCount(); i < n; ++i) {
        CZEVAPortfolioInvestment* const investment = m_pPortfolio->GetInvestmentAt(i);
        // The loop goes on after a match because more than one investment can have the same
        // symbol.
        if (!investment || investment->GetSymbol().CompareNoCase(symbol) != 0) continue;
        investment->CloseLevelII(m_pContainer);
        investment->CloseLevelIIFeed(m_pContainer);
    }
}

// Sets the timer for the next bar boundary. If the interval is 300 seconds and the next bar is due
// at 10:05:00, the due time becomes 10:05:10; at 10:02:00 that leaves 190 seconds, or 190000 ms.
void CPortfoliosView::ScheduleBarTimer()
{
    const LONGLONG seconds =
        m_pProgMngr ? m_pProgMngr->m_nYahooQuoteInterval : CZEVAProgMngr::kMinYahooQuoteInterval;
    CMarketTimeFrame frame;
    // Bars are never shorter than a minute: an interval of 30 seconds is treated as 60 here, but
    // as 30 is not a multiple of 60 it gets no extra ten seconds below.
    frame.m_BarInterval = CTimeSpan(std::max<LONGLONG>(seconds, 60));
    frame.m_Time = CTimeEx(CTime::GetCurrentTime());
    CTime due = GetNextBarTime(&frame);
    if (seconds % 60 == 0) due += CTimeSpan(10);
    m_BarTimerDue = due;
    // A due time that has already passed gives zero instead of a negative wait, which would turn
    // into a huge value when cast to unsigned.
    const LONGLONG wait = std::max<LONGLONG>(0, due.GetTime() - CTime::GetCurrentTime().GetTime());
    if (GetSafeHwnd()) SetTimer(kBarTimer, static_cast<UINT>(wait * 1000), nullptr);
}

// Acts on the portfolio's current investment alone. If the symbol belongs to another one, or none
// is current, nothing changes and the answer is FALSE.
BOOL CPortfoliosView::ClearPendingUpdate(const CString& symbol)
{
    if (!m_pPortfolio) return FALSE;
    CZEVAPortfolioInvestment* const current = m_pPortfolio->GetCurrentInvestment();
    if (!current || current->GetSymbol().CompareNoCase(symbol) != 0) return FALSE;
    current->RowBusy = 0;
    RedrawRows(m_pPortfolio->GetInvestmentRow(current), 1);
    return TRUE;
}
