// CPortfoliosView: the main program's portfolio window. A skinned dialog filling the view area that
// shows every group of the open portfolio and its investments in a virtual list; its cells follow
// the live level I quotes, level II entries and news items, which the notification channels hand
// it and its workers apply to the portfolio. Created hidden, shown and hidden by the view handler.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "app/core/ColumnSetup.h"
#include "app/core/PortfolioViews.h"
#include "app/portfolioui/PortfolioColumns.h"
#include "app/portfolioui/PortfolioRecordHelpers.h"
#include "foundation/base/CircularQueue.h"
#include "foundation/market/NewsArticle.h"
#include "foundation/market/TFinancialQuote.h"
#include "foundation/market/TLevelIIQuote.h"
#include "foundation/system/ThreadPool.h"
#include "platform/gui/CommonControlObjects.h"
#include "uilib/ListCtrlExt.h"
#include "uilib/QXDialog.h"

class CCOMContainer;
class CPortfolio;
class CZEVAPortfolioInvestment;
class CZEVAProgMngr;
class IInvestmentProgramManager;

class CPortfoliosView : public CQXDialog, public IPortfolioManagementView {
public:
    enum { IDD = 439 };
    static constexpr int kListId = 1109;
    static constexpr int kComboId = 1128;
    static constexpr int kCaptionId = 6180;

    static constexpr int kListUpdateSlots = 1000;
    static constexpr int kLevel1Slots = 7500;
    static constexpr int kLevel2Slots = 5000;
    static constexpr int kNewsSlots = 250;
    static constexpr int kRingWaitMs = 300250;
    static constexpr int kListUpdateWaitMs = 10;
    static constexpr UINT_PTR kBarTimer = 20;
    static constexpr UINT_PTR kBlinkTimer = 1;
    static constexpr UINT kBlinkPeriodMs = 400;
    static constexpr int kFirstBlinkPhase = 15;
    static constexpr int kLastBlinkPhase = 19;
    static constexpr int kListActionCodes = 12;
    static constexpr UINT kDeleteCommand = 32794;
    // The answer to a closing request while a worker, an import or a download still runs.
    static constexpr LRESULT kNotReadyToClose = static_cast<LRESULT>(static_cast<int32_t>(0x8004020B));
    static constexpr int kListUpdaterWorker = 3;
    static constexpr int kColumnSetupVersion = 3;
    static constexpr double kCompactWidthFactor = 1.175;
    static constexpr int kShowNormal = 5;
    // The view's settings under the program key, and the program settings it reads.
    static constexpr LPCSTR kViewKey = "PortfolioView";
    static constexpr LPCSTR kSettingsKey = "Settings";

    // The rings are made and the level I, level II and news workers started here.
    explicit CPortfoliosView(CZEVAProgMngr* programManager = nullptr);
    // Stops and joins every worker before any member goes.
    ~CPortfoliosView() override;

    // ---- IPortfolioManagementView ----
    int Create(CWnd* ownerView, CWnd* viewArea, CCOMContainer* container,
               CZEVAProgMngr* programManager) override;
    CWnd* GetWnd() override { return GetSafeHwnd() ? this : nullptr; }
    void SetAtHome(BOOL atHome) override { m_bAtHome.store(atHome ? 1 : 0); }
    void SetExportToLWK(BOOL exportToLWK) override;
    void ShowView(BOOL show) override { SetShowState(show ? kShowNormal : SW_HIDE); }
    void ResizeView(int dx, int dy) override;
    void Refresh() override;
    void ShowNoLevel2Message(const CString& symbol) override;
    void UpdatePortfolioCommand(int index, CCmdUI* state) override;
    BOOL HasRows() override;

    // ---- the list view ----
    // The portfolio the view shows and the mark of its document's modified flag; the program's
    // own when Create finds none set.
    void SetPortfolio(CPortfolio* portfolio) { m_pPortfolio = portfolio; }
    CPortfolio* GetPortfolio() const { return m_pPortfolio; }
    void SetModifiedMarker(std::function<void()> marker) { m_MarkModified = std::move(marker); }
    void SetLauncher(CWnd* launcher) { m_pLauncher = launcher; }
    // Records the command; TRUE when the previous one was 5.
    BOOL SetShowState(int showCommand);
    int GetShowState() const { return m_nShowState; }
    void SetListItemCount(int count, BOOL redraw);
    void RedrawRows(int first, int count);
    void SelectInvestment(int group, int investment);
    int GetSelectedGroupIndex(int row);
    int EnsureGroup(int create);
    void UpdateCommandStates();
    CListCtrlExt& GetList() { return m_List; }
    CComboBox& GetViewsBox() { return m_Combo; }
    // The item count from the portfolio, the launch panel's turn, the command states and the
    // ticker's symbols.
    void RefreshList();
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // ---- deferred list actions ----
    // The action of a code 0 to 11; a code without one is dropped when its turn comes.
    void SetListActionRunner(int code, std::function<void()> runner);
    void QueueListAction(int code);
    LRESULT OnProcessListActions(WPARAM wParam, LPARAM lParam);
    int GetQueuedListActionCount() const;
    // What timer 20 starts before it re-arms.
    void SetInvestmentUpdate(std::function<void()> update) { m_InvestmentUpdate = std::move(update); }

    // ---- the current row's mark ----
    // While a prediction system trains, the current investment's row blinks.
    void SetSystemTraining(BOOL training) { m_bSystemTraining = training ? 1 : 0; }
    void UpdateCurrentRowMark();
    int GetMarkedRow() const { return m_nMarkedRow; }
    // The phase the marked row draws; -1 while no row blinks.
    int GetBlinkPhase() const { return m_nBlinkPhase; }

    // ---- cells ----
    // Fills one cell the list asks for: 1 filled, 2 drawn here, 3 the list draws its own.
    LRESULT UpdateListRows(stListCellRequest* request);
    LRESULT OnListCellRequest(WPARAM wParam, LPARAM lParam);
    // A path or name shortened to the width of the column that shows the kind.
    void CompactColumnText(CString& text, int kind);
    // While the list is exported, "Hold" positions name their side.
    void SetExporting(BOOL exporting) { m_bExporting.store(exporting ? 1 : 0); }

    // ---- one row's quote ----
    // A row without a last price gets its quote from the open file's security data on a job
    // thread; the row and its group's totals are redrawn. An investment, when given, names the row.
    void RequestQuote(int row, CZEVAPortfolioInvestment* investment);
    // Quote jobs started since construction.
    int GetStartedQuoteJobs() const { return m_nQuoteJobsStarted.load(); }

    // ---- the portfolio's life ----
    void SetImportingSymbols(BOOL importing) { m_bImportingSymbols.store(importing ? 1 : 0); }
    LRESULT OnPortfolioLoading(WPARAM wParam, LPARAM lParam);
    LRESULT OnPortfolioOpened(WPARAM wParam, LPARAM lParam);
    LRESULT OnPortfolioClosing(WPARAM wParam, LPARAM lParam);

    // ---- columns ----
    CString GetColumnTitle(int kind, int offset) const;
    int GetColumnWidth(int kind) const;
    void InsertListColumn(int kind);
    void RebuildColumns();
    BOOL InstallColumnSet(const CString& shownText, const CString& orderText, const CString& name);
    void CreateDefaultColumnSets();
    // The list column of a kind; -1 when it is hidden.
    int GetListColumnOfKind(int kind) const;
    void RefreshColumn(int kind);
    void RefreshPositionColumns(CZEVAPortfolioInvestment* investment);
    void RefreshPredictionColumns(int row);
    void RefreshTradeSystemColumns(int row);
    void InvalidateChangedCell(CZEVAPortfolioInvestment* investment, int row, int kind);
    std::vector<int> GetImageColumns() const;
    void CreateListFonts();
    void ToggleBoldItems();
    CColumnSetup& GetColumnLayout() { return m_ColumnLayout; }
    const CString& GetCurrentColumnSet() const { return m_strColumnSet; }
    CFont* GetBoldFont() const { return m_pBoldFont.get(); }
    // Every cell repaint passes here (row, kind); tests record them.
    void SetCellRepaintObserver(std::function<void(int, int)> observer)
    {
        m_CellRepainted = std::move(observer);
    }

    // ---- live data and workers ----
    LRESULT OnLevel1Quote(WPARAM wParam, LPARAM lParam);
    LRESULT OnLevel2Quote(WPARAM wParam, LPARAM lParam);
    LRESULT OnNewsItem(WPARAM wParam, LPARAM lParam);
    void QueueRowUpdate(CZEVAPortfolioInvestment* investment);
    BOOL DownloadAllInvestments();
    int ComputeDownloadThreadCount();
    // Signals every ring and pool and waits on each worker, ms per step and ten steps per worker;
    // TRUE when all ended.
    BOOL StopWorkerThreads(int ms);
    BOOL AddNewsSymbol(const CString& symbol);
    void OpenUnreadNews();
    void ScheduleBarTimer();
    LRESULT OnDataUpdated(WPARAM wParam, LPARAM lParam);
    BOOL IsApplyingQuote() const { return m_bApplyingQuote.load() != 0; }
    void UpdateBusyFlag();
    BOOL ClearPendingUpdate(const CString& symbol);

    // Set while the view's deferred actions wait; the workers pause on it.
    void SetActionsPending(BOOL pending);
    BOOL AreActionsPending() const { return m_bBusy.load() != 0; }
    void SetQueuedActionCount(int count) { m_nQueuedActions.store(count); }
    void SetListSuspended(BOOL suspended);
    // The rows waiting on the list-update ring, oldest first.
    std::vector<CZEVAPortfolioInvestment*> GetQueuedRowUpdates() const;
    const CCircularQueue& GetLevel1Ring() const { return m_Level1Queue; }
    BOOL IsWorkerAlive(int worker) const; // 0 level I, 1 level II, 2 news, 3 list updater
    // Entries the full list-update ring refused.
    int GetRefusedRowUpdates() const { return m_ListUpdateQueue.GetRefusedCount(); }
    // The next bar's due time for timer 20 (set by ScheduleBarTimer).
    CTime GetBarTimerDue() const { return m_BarTimerDue; }

    // The download bounds for a number of investments: offline 1, over a modem at most the minimum,
    // a stored minimum below 1 taken as 1.
    static int CountDownloadThreads(int investments, int minimum, int maximum);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    afx_msg void OnDestroy();
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnSysColorChange();
    afx_msg LRESULT OnCheckInvestmentFiles(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnBringMainToTop(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnOpenPLCalculator(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnClearQuotes(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnCloseAllAdvDlgs(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnColumnOrder(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnColumnWidth(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPortfolioFileChanged(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnFetchDone(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnShowLauncher(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnObjectRequest(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnOpenToolView(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnRefreshTradeSystem(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnTickerClosed(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDataProviderLogin(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnLevel1QuoteMessage(WPARAM wParam, LPARAM lParam)
    {
        return OnLevel1Quote(wParam, lParam);
    }
    afx_msg LRESULT OnLevel2QuoteMessage(WPARAM wParam, LPARAM lParam)
    {
        return OnLevel2Quote(wParam, lParam);
    }
    afx_msg LRESULT OnNewsItemMessage(WPARAM wParam, LPARAM lParam) { return OnNewsItem(wParam, lParam); }
    DECLARE_MESSAGE_MAP()

private:
    struct Worker;
    static UINT Level1Worker(LPVOID param);
    static UINT Level2Worker(LPVOID param);
    static UINT NewsWorker(LPVOID param);
    static UINT ListUpdaterWorker(LPVOID param);
    void RunListUpdater();
    // The changed cells of one listed investment, then its group's totals cells.
    void RefreshChangedRow(CZEVAPortfolioInvestment* investment, int row);
    void DrainRings();
    void UpdateHiddenHolding(CZEVAPortfolioInvestment& investment, int kind);
    struct TQuoteJob;
    static UINT QuoteJobWorker(LPVOID param);
    void RetrieveQuote(TQuoteJob& job);
    void CloseGraphWindowsForChange();
    void CreateListImages();
    static UINT DownloadWorker(LPVOID param);
    void RunLevel1();
    void RunLevel2();
    void RunNews();
    void RunDownloads();
    // TRUE when the worker must keep its entry and pause (busy or suspended); waits meanwhile.
    BOOL PauseForBusy(BOOL withSuspendedRule);
    // Waits up to ms for the stop flag or the pause to lift; no wait for 0.
    void PauseFor(int ms);
    void StartWorkers();
    // Waits without a limit for every worker; the only place threads are joined.
    void JoinAllWorkers();
    void RepaintCell(int row, int kind);
    void MarkModified();
    void ApplyLauncherRule();
    void BroadcastToOthers(UINT message);
    BOOL HasPortfolioRows() const;
    void HideAllWindows();
    CWnd* GetMainView() const;

    CZEVAProgMngr* m_pProgMngr = nullptr;
    CPortfolio* m_pPortfolio = nullptr;
    CCOMContainer* m_pContainer = nullptr;
    CWnd* m_pViewArea = nullptr;
    CWnd* m_pLauncher = nullptr;
    std::function<void()> m_MarkModified;
    std::function<void(int, int)> m_CellRepainted;

    CListCtrlExt m_List;
    CComboBox m_Combo;
    CColumnSetup m_ColumnLayout;
    CString m_strColumnSet = kDefaultColumnSetName;
    std::unique_ptr<CFont> m_pBoldFont;
    std::unique_ptr<CFont> m_pHeavyItalicFont;
    std::unique_ptr<CFont> m_pNormalFont;
    std::unique_ptr<CImageList> m_pListImages;
    std::unique_ptr<CImageList> m_pHeaderImages;
    std::unique_ptr<CImageList> m_pSpareListImages;
    int m_PredictionPoints[3] = {1, 2, 3};
    int m_nDirectionPoint = 1;
    int m_nRowsPerPage = 0;

    CString m_strCurrentSymbol;
    int m_nContextRow = -1;
    int m_nOpenWindowCount = 0;
    int m_nShowState = 0;
    int m_nSortColumn = -1;
    int m_CommandEnabled[4] = {};
    std::atomic<int> m_bAtHome{1};
    int m_bShowItemsInBold = 0;
    int m_bAutoScrollToInst = 0;
    int m_bAutoTileAdvGraphs = 0;
    int m_bShowTimeInMilliseconds = 0;
    int m_bShowSnapshotPopups = 1;
    int m_nListsFontSize = 14;
    int m_bExportToLWK = 0;

    // The rings: entries by value, one producer (the user-interface thread) and one consumer each.
    std::vector<TListUpdateEntry> m_ListUpdates;
    std::vector<TFinancialQuote> m_Level1Quotes;
    std::vector<TLevelIIQuote> m_Level2Quotes;
    std::vector<CNewsArticle> m_NewsItems;
    CCircularQueue m_ListUpdateQueue;
    CCircularQueue m_Level1Queue;
    CCircularQueue m_Level2Queue;
    CCircularQueue m_NewsQueue;

    std::vector<std::unique_ptr<Worker>> m_Workers; // level I, level II, news
    MultiThreadMgr m_DownloadPool;
    std::atomic<int> m_nDownloadThreads{0};
    std::atomic<int> m_bDownloading{0};
    std::atomic<int> m_bStop{0};
    std::atomic<int> m_bBusy{0};
    std::atomic<int> m_bListSuspended{0};
    std::atomic<int> m_nQueuedActions{0};
    std::atomic<int> m_bProcessingAction{0};
    std::atomic<int> m_bApplyingQuote{0};
    std::atomic<int> m_bNewsCheckRunning{0};
    std::atomic<int> m_bOpeningUnreadNews{0};
    std::mutex m_PauseMutex;
    std::condition_variable m_PauseChanged;
    // Read by the portfolio's quote walks, which give up once it is 0.
    int m_nRun = 1;

    // The deferred list actions, oldest first, and their runners.
    mutable std::mutex m_ActionsLock;
    std::vector<int> m_ListActions;
    std::function<void()> m_ListActionRunners[kListActionCodes];
    std::function<void()> m_InvestmentUpdate;
    // Counts the drains of the list-update ring, so the updater lets go of a drained entry.
    std::atomic<int> m_nListDrains{0};
    std::atomic<int> m_bImportingSymbols{0};
    std::unique_ptr<IInvestmentProgramManager> m_pInvestmentPM;
    int m_bSystemTraining = 0;
    int m_bUseUSMarketTime = 0;
    std::atomic<int> m_bExporting{0};
    std::atomic<int> m_nQuoteJobs{0};
    std::atomic<int> m_nQuoteJobsStarted{0};
    int m_nMarkedRow = -1;
    int m_nBlinkPhase = -1;

    CCriticalSection m_NewsSymbolsLock;
    std::vector<CString> m_NewsSymbols;
    CTime m_BarTimerDue;
};
