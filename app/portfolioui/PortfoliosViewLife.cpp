// The portfolio view's deferred list actions, its list updater, the blinking mark of the current
// row, and the view's part in the portfolio's loading, opening and closing.
#include <algorithm>
#include <cstring>

#include "app/core/ZEVAApp.h"
#include "app/portfolioui/PortfolioExport.h"
#include "app/portfolioui/PortfoliosView.h"
#include "app/portfolioui/StockTicker.h"
#include "foundation/data/PriceDataFile.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "interfaces/IData.h"
#include "interfaces/ITickerbook.h"
#include "platform/core/Bstr.h"
#include "platform/core/WinMessages.h"
#include "platform/core/WndLayer.h"
#include "platform/module/Profile.h"
#include "portfolio/Portfolio.h"
#include "portfolio/PortfolioGroup.h"
#include "portfolio/ProgMngrInvestmentAdapter.h"

namespace {

constexpr int kFirstQuoteKind = 2;
constexpr int kLastQuoteKind = 43;
constexpr int kFirstHoldingKind = 44;
constexpr int kLastHoldingKind = 51;
constexpr int kFirstTotalsKind = 46;
constexpr int kLastTotalsKind = 52;
constexpr int kRowClaimStepMs = 10;
constexpr int kLoadingWaits = 5;
constexpr int kLoadingWaitMs = 50;
constexpr int kClosingWaitMs = 50;
constexpr UINT_PTR kAutoTileTimer = 39;
constexpr UINT kAutoTileDelayMs = 1250;
// The provider the security data object asks for a single quote.
constexpr int kWebQuoteProvider = 2;

// The program-wide blink counter: every view's marked row runs through the same phases.
int g_nBlinkPhase = CPortfoliosView::kLastBlinkPhase;

} // namespace

// ---- deferred list actions ------------------------------------------------------------------------

void CPortfoliosView::SetListActionRunner(int code, std::function<void()> runner)
{
    if (code >= 0 && code < kListActionCodes) m_ListActionRunners[code] = std::move(runner);
}

int CPortfoliosView::GetQueuedListActionCount() const
{
    std::lock_guard<std::mutex> lock(m_ActionsLock);
    return static_cast<int>(m_ListActions.size());
}

void CPortfoliosView::QueueListAction(int code)
{
    {
        std::lock_guard<std::mutex> lock(m_ActionsLock);
        m_ListActions.push_back(code);
        m_nQueuedActions.store(static_cast<int>(m_ListActions.size()));
    }
    SetActionsPending(TRUE);
    // A busy level I worker holds its signal and posts the message itself on its next pass.
    const HANDLE signal = m_Level1Queue.GetSignalEvent();
    const BOOL levelIBusy = signal && WaitForSingleObject(signal, 0) == WAIT_OBJECT_0;
    if (levelIBusy)
        ::SetEvent(signal); // the test above took the auto-reset signal; give it back
    else if (HWND wnd = GetSafeHwnd())
        ::PostMessage(wnd, UM_PROCESSLISTACTIONS, 0, 0);
}

LRESULT CPortfoliosView::OnProcessListActions(WPARAM, LPARAM)
{
    int code = -1;
    {
        std::lock_guard<std::mutex> lock(m_ActionsLock);
        if (m_ListActions.empty()) return 0;
        m_bProcessingAction.store(1);
        code = m_ListActions.front();
        m_ListActions.erase(m_ListActions.begin());
        m_nQueuedActions.store(static_cast<int>(m_ListActions.size()));
    }
    if (code >= 0 && code < kListActionCodes && m_ListActionRunners[code]) m_ListActionRunners[code]();
    m_bProcessingAction.store(0);
    SetActionsPending(GetQueuedListActionCount() > 0);
    return 0;
}

// ---- the list updater -----------------------------------------------------------------------------

UINT CPortfoliosView::ListUpdaterWorker(LPVOID param)
{
    SetThreadTaskName("ZEVA.exe (Portfolio List Updater)");
    static_cast<CPortfoliosView*>(param)->RunListUpdater();
    return 0;
}

void CPortfoliosView::RunListUpdater()
{
    Worker& self = *m_Workers[kListUpdaterWorker];
    CZEVAPortfolioInvestment* inHand = nullptr;
    int drains = 0;
    while (m_ListUpdateQueue.IsActive() && !m_bStop.load()) {
        if (!inHand || drains != m_nListDrains.load()) {
            drains = m_nListDrains.load();
            const int slot = m_ListUpdateQueue.WaitForEntry(true);
            if (slot < 0) break;
            inHand = m_ListUpdates[static_cast<size_t>(slot)].Investment;
            if (drains != m_nListDrains.load()) continue;
        }
        // Rows move while actions wait: keep the investment until they ran.
        if (PauseForBusy(FALSE)) continue;
        CPortfolio* const portfolio = m_pPortfolio;
        const int row = portfolio && inHand ? portfolio->GetInvestmentRow(inHand) : -1;
        if (row >= 0) {
            while (!TryClaimRow(inHand) && m_ListUpdateQueue.IsActive() && !m_bStop.load())
                Sleep(kRowClaimStepMs);
            if (!m_ListUpdateQueue.IsActive() || m_bStop.load()) break;
            RefreshChangedRow(inHand, row);
        }
        // A drain meanwhile already freed the entry.
        if (drains == m_nListDrains.load()) m_ListUpdateQueue.ReleaseEntries(1);
        inHand = nullptr;
    }
    self.Alive.store(0);
}

void CPortfoliosView::RefreshChangedRow(CZEVAPortfolioInvestment* investment, int row)
{
    for (int kind = kFirstQuoteKind; kind <= kLastQuoteKind; ++kind)
        InvalidateChangedCell(investment, row, kind);
    BOOL positionChanged = FALSE;
    {
        CSingleLock lock(&investment->Lock, TRUE);
        positionChanged = (investment->Changed[kChLastPrice] || investment->Changed[kChNetChange]) &&
                          investment->Transactions.TransactionCount > 0;
    }
    if (positionChanged) {
        for (int kind = kFirstHoldingKind; kind <= kLastHoldingKind; ++kind) {
            if (GetListColumnOfKind(kind) >= 0)
                RepaintCell(row, kind);
            else
                UpdateHiddenHolding(*investment, kind);
        }
        // The graph windows redraw their gains and trade marks on their own thread; the row stays
        // claimed meanwhile, so the investment cannot go.
        if (GetSafeHwnd())
            QxRunOnWindowThread(GetSafeHwnd(), [investment]() -> LRESULT {
                investment->RefreshTradeMarks();
                return 0;
            });
        RefreshPredictionColumns(row);
    }
    {
        CSingleLock lock(&investment->Lock, TRUE);
        std::memset(investment->Changed, 0, sizeof(investment->Changed));
    }
    ReleaseRow(investment);
    const int totalsRow = m_pPortfolio ? m_pPortfolio->GetLastRowOf(row) : -1;
    for (int kind = kFirstTotalsKind; kind <= kLastTotalsKind; ++kind)
        RepaintCell(totalsRow, kind);
}

// A hidden holding column's figure is still brought up to date in the transactions group, which
// keeps it for the group's totals row.
void CPortfoliosView::UpdateHiddenHolding(CZEVAPortfolioInvestment& investment, int kind)
{
    TTransactionsGroup& t = investment.Transactions;
    const float last = investment.LastPrice;
    const int mode = t.TransactionCount > 0 && t.GetSharesHeld() != 0 ? 1 : 0;
    switch (kind) {
    case 44: t.GetSharesHeld(); break;
    case 45: t.GetAvgCostPerShare(mode); break;
    case 46: t.GetCostBasis(mode); break;
    case 47: t.GetTotalCommissions(mode); break;
    case 48: t.GetMarketValue(last, mode); break;
    case 49:
    case 50:
        // The day's gain once, for whichever of the two is hidden first.
        if (kind == 50 && GetListColumnOfKind(49) < 0) break;
        investment.PriorClose = last - investment.NetChange;
        t.GetDayGain(investment.PriorClose, last, investment.QuoteTime.GetTime(), mode);
        break;
    case 51: t.GetGain(last, mode); break;
    default: break;
    }
}

void CPortfoliosView::DrainRings()
{
    m_nListDrains.fetch_add(1);
    for (CCircularQueue* queue : {&m_ListUpdateQueue, &m_Level1Queue, &m_Level2Queue, &m_NewsQueue})
        queue->ReleaseEntries(queue->GetPendingCount());
}

// ---- the current row's mark -----------------------------------------------------------------------

void CPortfoliosView::UpdateCurrentRowMark()
{
    const int row = m_bSystemTraining && m_pPortfolio ? m_pPortfolio->GetCurrentInvestmentRow() : -1;
    if (row == m_nMarkedRow) return;
    const int old = m_nMarkedRow;
    m_nBlinkPhase = -1;
    m_nMarkedRow = row;
    if (old >= 0) RedrawRows(old, 1);
    if (!GetSafeHwnd()) return;
    if (row >= 0)
        SetTimer(kBlinkTimer, kBlinkPeriodMs, nullptr);
    else
        KillTimer(kBlinkTimer);
}

void CPortfoliosView::OnTimer(UINT_PTR id)
{
    switch (id) {
    case kBlinkTimer:
        if (m_nShowState == kShowNormal && m_nMarkedRow >= 0) {
            g_nBlinkPhase = g_nBlinkPhase >= kLastBlinkPhase ? kFirstBlinkPhase : g_nBlinkPhase + 1;
            m_nBlinkPhase = g_nBlinkPhase;
            RedrawRows(m_nMarkedRow, 1);
        }
        return;
    case kBarTimer:
        KillTimer(kBarTimer);
        if (m_InvestmentUpdate)
            m_InvestmentUpdate();
        else
            StartInvestmentUpdate();
        ScheduleBarTimer();
        return;
    case kSelectInvestmentTimer:
        KillTimer(kSelectInvestmentTimer);
        SelectInvestmentCommand();
        return;
    case CPortfolioViewExport::kWebExportTimer: StartWebExport(); return;
    case kPrefetchTimer:
        KillTimer(kPrefetchTimer);
        if (m_pPortfolio && IsAnySystemTraining()) m_pPortfolio->StartPrefetch();
        return;
    case kAutoTileTimer:
        KillTimer(kAutoTileTimer);
        if (m_bAutoTileSuspended) m_bAutoTileAdvGraphs = 1;
        m_bAutoTileSuspended = 0;
        return;
    default: break;
    }
    CQXDialog::OnTimer(id);
}

// ---- keys -----------------------------------------------------------------------------------------

BOOL CPortfoliosView::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg && pMsg->message == WM_KEYDOWN) {
        if (pMsg->wParam == VK_ESCAPE) return TRUE;
        if (pMsg->wParam == VK_DELETE) {
            if (GetSafeHwnd()) SendMessage(WM_COMMAND, kDeleteCommand, 0);
            return TRUE;
        }
    }
    return CQXDialog::PreTranslateMessage(pMsg);
}

// ---- the portfolio's life -------------------------------------------------------------------------

void CPortfoliosView::RefreshList()
{
    if (m_List.GetSafeHwnd() && m_List.GetColumnCount() == 0) RebuildColumns();
    SetListItemCount(m_pPortfolio ? m_pPortfolio->GetListRowCount() : 0, FALSE);
    if (m_pLauncher && m_nShowState == kShowNormal) ApplyLauncherRule();
    UpdateCommandStates();
    if (m_pStockTicker) {
        EmptyStockTicker();
        m_pStockTicker->GetTicker().AddPortfolio(m_pPortfolio);
    }
}

void CPortfoliosView::CloseGraphWindowsForChange()
{
    const int autoTile = m_bAutoTileAdvGraphs;
    m_bAutoTileAdvGraphs = 0;
    if (m_pPortfolio) {
        int remaining = 0;
        m_pPortfolio->CloseWindows(-1, m_pContainer, &remaining);
        m_nOpenWindowCount = std::max(0, remaining);
    }
    if (autoTile && GetSafeHwnd()) {
        m_bAutoTileSuspended = 1;
        SetTimer(kAutoTileTimer, kAutoTileDelayMs, nullptr);
    }
}

LRESULT CPortfoliosView::OnPortfolioLoading(WPARAM, LPARAM)
{
    EmptyStockTicker();
    if (m_pPortfolio) m_pPortfolio->StopStreaming();
    SetActionsPending(TRUE);
    for (int wait = 0; wait < kLoadingWaits && m_bApplyingQuote.load(); ++wait)
        WaitServingSentMessages([this] { return m_bApplyingQuote.load() == 0; }, 5, kLoadingWaitMs);
    DrainRings();
    // The model keeps no alert flags of its own: raised alerts live in the alert states.
    if (m_pPortfolio && m_pPortfolio->UpdateAlertFlags()) MarkModified();
    CloseGraphWindowsForChange();
    SetListItemCount(0, FALSE);
    if (m_nShowState == kShowNormal && m_pLauncher && m_pLauncher->GetSafeHwnd()) {
        ShowLaunchPanel(SW_SHOW);
        ShowWindow(SW_HIDE);
    }
    return 0;
}

LRESULT CPortfoliosView::OnPortfolioOpened(WPARAM wParam, LPARAM)
{
    CZEVAApp* const app = GetZEVAApp();
    if (app)
        if (CPortfolio* portfolio = app->GetPortfolio()) m_pPortfolio = portfolio;
    if (m_pPortfolio && m_pProgMngr) {
        if (!m_pInvestmentPM) m_pInvestmentPM = std::make_unique<CProgMngrInvestmentAdapter>(m_pProgMngr);
        m_pPortfolio->SetProgramManager(m_pInvestmentPM.get());
    }
    if (m_pPortfolio && app) {
        CString line;
        line.Format("Portfolio Opened: %i Investments; %i ZEVA Files", m_pPortfolio->GetInvestmentCount(),
                    m_pPortfolio->CountPredictionFiles());
        app->AddKeyInformation(line);
    }
    // A running investment update ends: its remaining investments count as taken.
    m_UpdatePool.MarkAllTasks(1);
    RefreshList();
    ReopenRememberedWindows();
    SetActionsPending(GetQueuedListActionCount() > 0);
    if (m_nRowsPerPage == 0 && m_List.GetSafeHwnd()) m_nRowsPerPage = m_List.GetCountPerPage();
    AfterPortfolioChange();
    if (!m_pPortfolio) return 0;
    const CZEVAPortfolioInvestment* current = m_pPortfolio->GetCurrentInvestment();
    const BOOL currentHasFile = current && !current->GetPredictionFile().IsEmpty();
    const BOOL foreignFileOpen = !currentHasFile && !OpenFileDataLocation().IsEmpty();
    if (wParam == 1) OpenCurrentPredictionFile();
    // An export the change above started already is not started twice.
    if (m_pPortfolio->GetListRowCount() > 0 && GetProfileInt(kViewKey, "ExportToLWK", 0)) {
        if (m_nExportJobs.load() == 0) StartWebExport();
        GetViewExport().ScheduleWebPortfolioExport();
    }
    int opened = 0;
    if (!currentHasFile && m_pPortfolio->CountPredictionFiles() > 0) {
        const CString path = m_pPortfolio->GetFirstPredictionFile(1);
        if (!path.IsEmpty()) {
            if (m_OpenPredictionFile)
                opened = m_OpenPredictionFile(path);
            else if (app && app->m_pPortfolioDoc)
                opened = app->m_pPortfolioDoc->OpenPredictionFile(path);
        }
    }
    // A prediction file of no investment here is let go, unless one of the portfolio's replaced it:
    // the clear is posted, so it would empty the file just opened.
    if (foreignFileOpen && !opened && m_pProgMngr) m_pProgMngr->PostToMainView(UM_FILECLEARED, 0, 0);
    return 0;
}

CString CPortfoliosView::OpenFileDataLocation() const
{
    ITickerbook* const book = m_pContainer ? m_pContainer->m_pTickerbook : nullptr;
    CComBSTR text;
    if (!book || FAILED(book->get_DataFileLoc(&text)) || !text.m_str) return CString();
    return CString(text.m_str);
}

LRESULT CPortfoliosView::OnPortfolioClosing(WPARAM, LPARAM)
{
    EmptyStockTicker();
    if (m_pPortfolio && m_pPortfolio->UpdateAlertFlags()) MarkModified();
    CloseGraphWindowsForChange();
    const BOOL stopped = StopWorkerThreads(kClosingWaitMs);
    if (!stopped || IsImportRunning() || m_bDownloading.load()) return kNotReadyToClose;
    return 0;
}

namespace {

constexpr int kCashInvestmentKind = 1; // the investment's cash flag
constexpr int kLastBarsRead = 5;        // the latest bars are enough for the last close

BOOL ReadLastCloseOfPriceFile(const CString& path, const CString& symbol, float& close, CTime& barTime)
{
    if (path.IsEmpty()) return FALSE;
    CPriceDataFile file;
    if (!file.CreateServers()) return FALSE;
    // A background valuation: a file that cannot be read leaves the price at 0 without a message.
    file.m_pIngestor->put_ShowMessages(0);
    if (!file.Load(nullptr, DATA_TYPE_FLOAT, MatchFileNameCase(path), symbol, kLastBarsRead)) return FALSE;
    LONGLONG time = 0;
    if (!file.GetLastClose(close, time)) return FALSE;
    barTime = CTime(time);
    return TRUE;
}

} // namespace

// ---- one row's quote ------------------------------------------------------------------------------

// The investment travels by handle: it may be deleted while its quote is on the way.
struct CPortfoliosView::TQuoteJob {
    CPortfoliosView* View;
    InvestmentHandle Investment;
    int Row;
};

void CPortfoliosView::RequestQuote(int row, CZEVAPortfolioInvestment* investment)
{
    if (!m_pPortfolio) return;
    if (investment) {
        if (investment->IsTotalsRow || dynamic_cast<CPortfolioGroupsTotals*>(investment)) return;
    } else {
        CPortfolioGroup* group = nullptr;
        int totals = 0;
        if (!m_pPortfolio->GetRowItem(row, &group, &investment, &totals) || totals || !investment) return;
    }
    if (GetSafeHwnd()) MarkModified();
    if (investment->LastPrice == 0 && investment->Kind != 1 && !m_bStop.load()) {
        auto job = std::make_unique<TQuoteJob>(TQuoteJob{this, investment->GetHandle(), row});
        m_nQuoteJobs.fetch_add(1);
        if (BeginThreadWithAffinity(&QuoteJobWorker, job.get(), THREAD_PRIORITY_NORMAL, FALSE)) {
            job.release();
            m_nQuoteJobsStarted.fetch_add(1);
        } else {
            m_nQuoteJobs.fetch_sub(1);
        }
    }
    if (row < 0) return;
    RedrawRows(row, 1);
    const int totalsRow = m_pPortfolio->GetLastRowOf(row);
    for (int kind = kFirstTotalsKind; kind <= kLastTotalsKind; ++kind)
        RepaintCell(totalsRow, kind);
}

UINT CPortfoliosView::QuoteJobWorker(LPVOID param)
{
    SetThreadTaskName("ZEVA.exe (Portfolios View Quote Retrieval)");
    std::unique_ptr<TQuoteJob> job(static_cast<TQuoteJob*>(param));
    CPortfoliosView* const view = job->View;
    try {
        view->RetrieveQuote(*job);
    } catch (...) {
        // A failed retrieval leaves the row as it was.
    }
    view->m_nQuoteJobs.fetch_sub(1);
    return 0;
}

void CPortfoliosView::RetrieveQuote(TQuoteJob& job)
{
    if (m_bStop.load()) return;
    ITickerbook* const book = m_pContainer ? m_pContainer->m_pTickerbook : nullptr;
    TFinancialQuote quote;
    if (!CZEVAPortfolioInvestment::WithInvestment(job.Investment, [&](CZEVAPortfolioInvestment& inv) {
            quote.Symbol = CFinancialSymbol(inv.GetSymbol());
        }))
        return;
    CProgMngrInvestmentAdapter settings(m_pProgMngr);
    stConnectionParams* const params = m_pProgMngr ? settings.GetRetrievalSettings() : nullptr;
    // The security data answers S_FALSE, not a failure, when no quote came (offline).
    if (!book || book->GetQuote(kWebQuoteProvider, params, &quote) != S_OK || !(quote.Last > 0)) {
        PriceFromDataFile(job.Investment);
        return;
    }
    if (m_bStop.load()) return;
    CZEVAPortfolioInvestment::WithInvestment(job.Investment, [&](CZEVAPortfolioInvestment& inv) {
        inv.UpdateFromQuote(&quote);
        QueueRowUpdate(&inv);
    });
}

void CPortfoliosView::PriceFromDataFile(InvestmentHandle handle)
{
    CString path, symbol;
    BOOL priced = TRUE;
    if (!CZEVAPortfolioInvestment::WithInvestment(handle,
                                                  [&](CZEVAPortfolioInvestment& inv) {
                                                      path = inv.GetDataLocation();
                                                      symbol = inv.GetSymbol();
                                                      priced = inv.LastPrice != 0 ||
                                                               inv.Kind == kCashInvestmentKind ||
                                                               inv.IsTotalsRow;
                                                  }) ||
        priced)
        return;
    float close = 0;
    CTime barTime;
    BOOL read = FALSE;
    try {
        read = m_DataFileCloseReader ? m_DataFileCloseReader(path, symbol, close, barTime)
                                     : ReadLastCloseOfPriceFile(path, symbol, close, barTime);
    } catch (...) {
        read = FALSE; // an unreadable file leaves the investment without a price
    }
    if (!read || m_bStop.load()) return;
    CZEVAPortfolioInvestment::WithInvestment(handle, [&](CZEVAPortfolioInvestment& inv) {
        if (inv.TakeDataFileClose(close, barTime)) QueueRowUpdate(&inv);
    });
}
