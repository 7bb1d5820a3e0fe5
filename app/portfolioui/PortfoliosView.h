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
#include <string>
#include <vector>

#include "app/core/ColumnSetup.h"
#include "app/core/PortfolioDocument.h"
#include "app/core/PortfolioViews.h"
#include "app/portfolioui/PortfolioColumns.h"
#include "app/portfolioui/PortfolioRecordHelpers.h"
#include "app/portfolioui/SnapshotPopup.h"
#include "foundation/base/CircularQueue.h"
#include "foundation/market/NewsArticle.h"
#include "foundation/market/TFinancialQuote.h"
#include "foundation/market/TLevelIIQuote.h"
#include "foundation/system/ThreadPool.h"
#include "interfaces/TProxySettings.h"
#include "platform/gui/CommonControlObjects.h"
#include "portfolio/AlertNotices.h"
#include "portfolio/PortfolioInvestment.h"
#include "portfolio/RealTimeWindows.h"
#include "uilib/ListCtrlExt.h"
#include "uilib/QXDialog.h"

class CCOMContainer;
class CPortfolio;
class CMenuExt;
class CColumnSelectorDlg;
class CPortfolioGroupEditor;
class CStockTickerDlg;
class CPortfolioViewExport;
class CPortfolioWebUploader;
class CPortfolioWebLinks;
struct TPredictionFileRequest;
struct TAddSymbolsRequest;
struct TWebLinkQuery;
class CWinThread;
class CZEVAPortfolioInvestment;
class CZEVAProgMngr;
class CViewLauncher;
class IInvestmentProgramManager;

class CPortfoliosView : public CQXDialog, public IPortfolioManagementView, public INewPortfolioWizard {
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
    static constexpr UINT_PTR kPrefetchTimer = 26;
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
    // The open prediction file's engine objects the view was created with.
    CCOMContainer* GetCOMContainer() const { return m_pContainer; }
    void SetAtHome(BOOL atHome) override { m_bAtHome.store(atHome ? 1 : 0); }
    void SetExportToLWK(BOOL exportToLWK) override;
    void ShowView(BOOL show) override { SetShowState(show ? kShowNormal : SW_HIDE); }
    void ResizeView(int dx, int dy) override;
    void Refresh() override;
    void ShowNoLevel2Message(const CString& symbol) override;
    void UpdatePortfolioCommand(int index, CCmdUI* state) override;
    void DeleteAllQuotes() override { ClearAllQuotes(); }
    BOOL DownloadAllInvestments() override;
    BOOL IsDownloadingAll() override { return m_bDownloading.load() || m_nDownloadThreads.load() > 0; }
    BOOL HasRows() override;

    // ---- the list view ----
    // The portfolio the view shows and the mark of its document's modified flag; the program's
    // own when Create finds none set.
    void SetPortfolio(CPortfolio* portfolio) { m_pPortfolio = portfolio; }
    CPortfolio* GetPortfolio() const { return m_pPortfolio; }
    void SetModifiedMarker(std::function<void()> marker) { m_MarkModified = std::move(marker); }
    void SetLauncher(CWnd* launcher) { m_pLauncher = launcher; }
    // Create makes the program's launch panel over the view (the main program's views do).
    void EnableLaunchPanel() { m_bMakeLaunchPanel = TRUE; }
    CViewLauncher* GetLaunchPanel() const { return m_pViewLauncher.get(); }
    // Records the command; TRUE when the previous one was 5.
    BOOL SetShowState(int showCommand);
    int GetShowState() const { return m_nShowState; }
    void SetListItemCount(int count, BOOL redraw);
    void RedrawRows(int first, int count);
    void SelectInvestment(int group, int investment);
    int GetSelectedGroupIndex(int row);
    int EnsureGroup(int create);
    // The portfolio's group names into the box, the selected row's group (else the first) selected.
    BOOL FillGroupList(CComboBox* box);
    void UpdateCommandStates();
    CListCtrlExt& GetList() { return m_List; }
    CComboBox& GetViewsBox() { return m_Combo; }
    // The item count from the portfolio, the launch panel's turn, the command states and the
    // ticker's symbols.
    void RefreshList();
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // ---- the list commands ----
    static constexpr LPCSTR kDeleteDataFilesText = "Delete associated data files also?";
    static constexpr LPCSTR kDeleteTransactionsText =
        "This investment contains transactions.\nDelete anyway?";
    static constexpr LPCSTR kSortCautionText =
        "Use with Caution!\nSorting your Portfolio file will also\nchange the training order.";
    static constexpr LPCSTR kAddZEVAFilesText = "Add ZEVA Files";
    static constexpr LPCSTR kInitialQuotesText =
        "Note: Increasing initial quotes over default\nwill use more system resources to run.\n\nIf "
        "decreasing initial quotes, all currently\nopen Adv Graphs will not take this into effect\nuntil you "
        "close and reopen them.";
    static constexpr LPCSTR kEditViewsEntry = "Edit Views...";
    static constexpr UINT_PTR kSelectInvestmentTimer = 55;
    // The first selected row; -1 without a selection.
    int GetSelectedRow() const;
    // Runs one of the list's row commands; FALSE for a command that is not one.
    BOOL RunListCommand(UINT id);
    void DeleteSelectedRow();
    void MoveSelectedRow(int step);
    void MoveContextRowToGroup(int group);
    // Group rows go to the group move, every other row to the investment move; both queue.
    void MoveRow(int from, int to);
    // The end of a row drag: the dragged row moves to the drop row when both are known.
    BOOL DropDraggedRow(BOOL overList);
    // Queues the sort by a column kind (with the caution shown); FALSE when that column does not sort.
    BOOL SortByColumn(int kind);
    void ClickCell(int row, int kind);
    void DoubleClickCell(int row, int kind);
    void SelectInvestmentCommand();
    INT_PTR EditSelectedRow();
    // The editor on a page; when the portfolio's symbols changed, the program hears of it.
    INT_PTR EditInvestmentChecked(CZEVAPortfolioInvestment* investment, int page);
    void AddGroup();
    void ShowAdvGraphs();
    LRESULT OnAdvGraphOption(WPARAM wParam, LPARAM lParam);
    LRESULT OnPlaceOrderMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnListHeaderClick(WPARAM wParam, LPARAM lParam);
    int GetSortDirection() const { return m_nSortDescending; }
    void SetNewPortfolioMode(BOOL on) { m_bNewPortfolioMode = on; }
    // What the commands open, unless a caller puts its own in: the group editor's run, the
    // investment editor (investment, page), Add ZEVA File, the news link and the column selector.
    void SetGroupEditorRunner(std::function<INT_PTR(CPortfolioGroupEditor&)> runner)
    {
        m_GroupEditorRunner = std::move(runner);
    }
    void SetItemEditor(std::function<INT_PTR(CZEVAPortfolioInvestment*, int)> editor)
    {
        m_ItemEditor = std::move(editor);
    }
    void SetAddZEVAFileRunner(std::function<void()> runner) { m_AddZEVAFileRunner = std::move(runner); }
    void SetNewsLinkOpener(std::function<BOOL(const CString&)> opener)
    {
        m_NewsLinkOpener = std::move(opener);
    }
    void SetColumnSelectorRunner(std::function<INT_PTR(CColumnSelectorDlg&)> runner)
    {
        m_ColumnSelectorRunner = std::move(runner);
    }

    // ---- custom views ----
    void FillViewsBox();
    void OnViewSelected();
    // TRUE after OK.
    BOOL CustomizeViews();

    // ---- the stock ticker ----
    // Opens the ticker over the portfolio, or closes the open one.
    void ToggleStockTicker();
    CStockTickerDlg* GetStockTicker() const { return m_pStockTicker.get(); }
    // The portfolio's new symbols into an open ticker; from any thread (the symbol imports' end),
    // the change reaches the ticker on its own thread.
    void AddPortfolioToTicker();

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
    BOOL IsExporting() const { return m_bExporting.load() != 0; }
    // "Export View" and the web portfolio publishing, with their kept export record.
    CPortfolioViewExport& GetViewExport();
    // The upload to the web portfolio service, made with the program manager on first use.
    CPortfolioWebUploader& GetWebUploader();
    // One export to the web portfolio service on a thread of its own (timer 59, switching the
    // export on); FALSE when none started.
    BOOL StartWebExport();
    int GetRunningExports() const { return m_nExportJobs.load(); }
    // After the investments changed: the streaming symbols, the data-status refresh (timer 24)
    // and, with a first investment listed, the web export.
    void AfterPortfolioChange();
    // Saves a portfolio that has a file, else marks it modified.
    void SaveOrMarkModified();
    // UM_SETTINGCHANGED: a setting of the code in wParam changed (lParam its value).
    LRESULT OnSettingChanged(WPARAM wParam, LPARAM lParam);
    // wParam the investment's handle: its real-time network is made and its file fetched.
    LRESULT OnCreateRealTimeNet(WPARAM wParam, LPARAM);
    // The context menu is gone: the snapshot pop-ups show again.
    LRESULT OnMenuClosed(WPARAM, LPARAM);
    // The update cycle and whether its news check starts: every "CheckForNewNewsInterval"
    // cycles (below 1 taken as 3), unless one still runs.
    static int GetNewsCheckInterval();
    BOOL AdvanceUpdateCycle();
    // Timer 20's update: offline nothing; a running download of all investments puts it off by
    // 5 seconds; else the "Update Investments" pool starts over every investment, the update cycle
    // advances and its news check starts. Never while the pool still runs.
    void StartInvestmentUpdate();
    // The work of one pool thread: claims investments until none is left or the view stops; each
    // gets its current data and levels and, with "KeepDataUpToDate", its data file brought up to
    // date once per update however many investments share it.
    void UpdateInvestments();
    // One investment's current data through the thread's retrieval objects with the program's
    // online settings; TRUE when it came. The investment's own retrieval unless a caller puts its
    // own in.
    using CurrentDataRetriever =
        std::function<BOOL(CZEVAPortfolioInvestment&, stConnectionParams*, CCOMContainer&)>;
    void SetCurrentDataRetriever(CurrentDataRetriever retriever)
    {
        m_CurrentDataRetriever = std::move(retriever);
    }
    int GetRunningUpdateThreads() const { return m_nUpdateThreads.load(); }
    // The data files the current (or last) update handled, in the order they were taken.
    std::vector<CString> GetUpdatedDataFiles() const;
    // Training started: the current investment's row selected and, with "KeepDataUpToDate", the
    // prefetch timer (26) set; a training event updates the commands and the row mark.
    LRESULT OnTrainingStarted(WPARAM wParam, LPARAM lParam);
    LRESULT OnTrainingEvent(WPARAM wParam, LPARAM lParam);
    int GetUpdateCycle() const { return m_nUpdateCycle; }
    // The news check: each distinct symbol's news link asked in turn (futures and forex pairs
    // never), its articles stored, an empty answer with status 200 clearing the symbol's news.
    // The thread runs CheckForNewNews; StartNewsCheck is FALSE when one runs or the view stops.
    BOOL StartNewsCheck();
    void CheckForNewNews();
    // One news request: 1 with the answer's bytes, else 0; status is the server's.
    using NewsFetcher = std::function<int(const CString& url, std::string& body, DWORD& status)>;
    void SetNewsFetcher(NewsFetcher fetcher) { m_NewsFetcher = std::move(fetcher); }
    // The pause between two symbols' requests.
    void SetNewsPause(int ms) { m_nNewsPauseMs = ms; }
    // The articles of a news answer: its tab-separated lines up to the first empty one.
    static std::vector<CNewsArticle> ParseNewsReply(const char* text, int length);
    // UM_SENDMAILNOTICE (wParam the notice, the view's from then on): mailed on a thread of its
    // own with the program's mail account to the account's own address, or the short text when
    // mail goes to a cell phone.
    LRESULT OnSendAlertMail(WPARAM wParam, LPARAM lParam);
    // TRUE when the mail was handed to the server. A notice without a usable account connects to
    // nothing. caFile: the authorities for the server's certificate (the system's when empty).
    static BOOL SendAlertMail(const TMailNotice& notice, const CString& caFile);
    void SetMailCAFile(const CString& path) { m_strMailCAFile = path; }
    int GetRunningMailJobs() const { return m_nMailJobs.load(); }

    // ---- real-time windows ----
    // Each opens (or finds) the investment's window; TRUE when it exists afterwards. value goes
    // to the window untouched (its placement flag).
    BOOL OpenTechChart(CZEVAPortfolioInvestment* investment, BOOL showAll, BOOL tile, int value);
    BOOL OpenAdvancedGraph(CZEVAPortfolioInvestment* investment, BOOL showAll, BOOL tile, int value);
    BOOL OpenMoneyFlowGraph(CZEVAPortfolioInvestment* investment, BOOL showAll, BOOL tile, int value);
    BOOL OpenLastSale(CZEVAPortfolioInvestment* investment, BOOL showAll, int value);
    BOOL OpenLevel2(CZEVAPortfolioInvestment* investment, BOOL showAll, int value);
    void ReopenRememberedWindows();
    // UM_TILEADVGRAPHS: the open technical charts and advanced graphs tiled over the work area.
    LRESULT TileGraphWindows(WPARAM wParam, LPARAM lParam);
    int GetOpenWindowCount() const { return m_nOpenWindowCount; }
    BOOL IsAutoTileOn() const { return m_bAutoTileAdvGraphs != 0; }
    void SetAutoTile(BOOL on) { m_bAutoTileAdvGraphs = on ? 1 : 0; }
    BOOL IsAutoTileSuspended() const { return m_bAutoTileSuspended != 0; }
    // The tiling step (windows, count, area, minimum width and height, too-small answer); the
    // layout's grid tiling unless a caller puts its own in.
    using WindowTiler = std::function<void(CWnd* const*, int, const RECT&, int, int, BOOL*)>;
    void SetWindowTiler(WindowTiler tiler) { m_WindowTiler = std::move(tiler); }
    // The rows the commands asked windows for, opened when the list actions run.
    struct TDeferredWindows {
        int TechChartRow = -1;
        int TechChartGroup = 0;
        int MoneyFlowRow = -1;
        int MoneyFlowGroup = 0;
        int LastSaleRow = -1;
        int Level2Row = -1;
        int Level2SecondRow = -1;
        int ShowAllFirst = 0;
    };
    TDeferredWindows& GetDeferredWindows() { return m_DeferredWindows; }
    void OpenDeferredTechCharts();
    void OpenDeferredMoneyFlow();
    void OpenDeferredLastSale();
    void OpenDeferredLevel2();

    // ---- commands, context menus and dragging ----
    static constexpr UINT kInvestmentMenu = 215;
    static constexpr UINT kGroupMenu = 216;
    static constexpr UINT kFirstMoveToGroupCommand = 35100;
    // The command ids up to 35250 are this list's; more groups are not offered.
    static constexpr int kMaxMoveToGroups = 151;
    // Opens the context menu of the first selected row at a screen position ((-1, -1): just
    // inside the view's top-left corner). FALSE when no menu shows.
    BOOL OpenContextMenu(CPoint point);
    // Runs one of the view's own commands; FALSE for a command that is not the view's.
    BOOL RunViewCommand(UINT id);
    // Opens the broker's order page (0 buy, 1 sell, 2 short, 3 cover) for the selected
    // investment, or for the deferred order's investment when one is set.
    void PlaceOrder(int kind);
    // Options...: the options dialog; after OK the list's fonts, the export timer and the main view
    // follow the stored choices.
    void ShowViewOptions();
    void SetDeferredOrder(int overallIndex) { m_nDeferredOrderIndex = overallIndex; }
    // Select Investment, Edit/Delete, Move Up, Move Down, as UpdateCommandStates left them.
    BOOL IsCommandEnabled(int flag) const { return flag >= 0 && flag < 4 && m_CommandEnabled[flag] != 0; }
    const CString& GetCurrentSymbol() const { return m_strCurrentSymbol; }
    int GetContextRow() const { return m_nContextRow; }
    // Builds a link query's address (opening it when the query says so); the view's link table
    // unless a caller puts its own in.
    using LinkResolver = std::function<CString(TWebLinkQuery&)>;
    void SetLinkResolver(LinkResolver resolver) { m_LinkResolver = std::move(resolver); }
    // The brokerage links the orders go through; made over the program's settings on first use.
    void SetBrokerageLinks(std::unique_ptr<CPortfolioWebLinks> links);
    const CPortfolioWebLinks* GetBrokerageLinks() const { return m_pBrokerageLinks.get(); }
    // The online check of the live order price; the system's unless a caller puts its own in.
    void SetOnlineCheck(std::function<BOOL()> check) { m_OnlineCheck = std::move(check); }
    // The list's begin-drag notification for a row: FALSE (nothing starts) for a totals row.
    BOOL BeginRowDrag(int row, CPoint point);
    // While dragging: the image follows, the row under the cursor is highlighted and the list
    // scrolls near its ends. The point is in the view's client coordinates.
    void TrackRowDrag(CPoint point);
    void CancelRowDrag();
    BOOL IsDragging() const { return m_bDragging; }
    int GetDragSourceRow() const { return m_nDragSourceRow; }
    int GetDropTargetRow() const { return m_nDropTargetRow; }
    // The menu being tracked, while it is.
    CMenuExt* m_pTrackedMenu = nullptr;

    // A new prediction file for the investment of that overall index: remembered as the one being
    // created for, and the request goes to the main view (which owns it afterwards). FALSE when
    // there is no such investment or nothing could be posted (the request is freed then).
    BOOL RequestPredictionFile(int overallIndex, TPredictionFileRequest* request);
    // A finished or opened prediction file joins the selected row's group (or updates the
    // investment it belongs to); -1 for a file that is not a prediction file, else its row.
    int AddPredictionFile(const CString& path);
    // The investment a prediction file is being made for; 0 when none.
    InvestmentHandle GetPendingCreation() const { return m_nPendingCreation; }
    // The open prediction file's notes; empty without one.
    CString GetOpenFileNotes();
    void ClearAllQuotes();
    // Marks the news of the investment's symbol (the row's investment when none is given) read.
    void MarkSymbolNewsRead(int row, CZEVAPortfolioInvestment* investment);
    void RefreshGroupRow(CPortfolioGroup* group);
    // The header's arrow on the kind's column (direction 0 or 1); -1 takes it away.
    void SetSortColumn(int kind, int direction);
    int GetSortColumn() const { return m_nSortColumn; }
    // The group names, the selected row's group chosen (the first group when none is).
    void FillGroupCombo(CComboBox* combo);

    // What the investment editor hands back for new investments: the template it edited, the
    // group chosen (-1: the selected row's), the symbols entered and the import choices.
    struct TNewInvestments {
        CZEVAPortfolioInvestment Template;
        int Group = -1;
        CStringArray Symbols;
        int CreatePredictionFiles = 0;
        int DownloadProfile = 0;
        CString TemplateFile;
        CString PredictionFileFolder;
        CString DataFolder;
    };
    // The editor: TRUE on OK. The mass import: IDOK or IDCANCEL, and how many items it processed.
    using InvestmentEditor = std::function<BOOL(TNewInvestments&)>;
    using MassImportRunner = std::function<int(const TMassImportParams&, int* processed)>;
    void SetInvestmentEditor(InvestmentEditor editor) { m_InvestmentEditor = std::move(editor); }
    // Opens the investment editor on an investment of the portfolio at the page given (0 to 2);
    // answers the editor's result, 0 when the investment is not in the portfolio.
    INT_PTR EditItem(CZEVAPortfolioInvestment* investment, int firstPage);
    // The investment editor in add mode, preset with the symbol and data location waiting for it;
    // the number of investments it added.
    int AddInvestmentsInEditor();
    // A new investment from the editor goes into the group (group -1: the first, made when
    // missing); the view takes it over. FALSE, and the investment deleted, when there is no group.
    BOOL OnInvestmentAdded(int group, CZEVAPortfolioInvestment* investment, BOOL refreshList, BOOL broadcast);
    // Remembers the investment at the overall position as the one waiting for its new prediction
    // file and hands the request to the main view. FALSE (and the request dropped) without an
    // investment there or without a main view to take it.
    BOOL RequestNewPredictionFile(int position, std::unique_ptr<TPredictionFileRequest> request);
    void SetMassImportRunner(MassImportRunner runner) { m_MassImportRunner = std::move(runner); }
    // The mass import's run (IDOK or IDCANCEL), the import-running flag set meanwhile.
    int RunMassImport(const TMassImportParams& params, int* processed);
    // New investments from the editor's symbols, configured by a mass import over them; the group
    // keeps all of them, or after a stopped import as many as were processed. The number kept.
    // Without an installed editor the investment editor opens in add mode (with the preset symbol
    // and data location, if any) and adds one investment at a time; the number it added.
    int AddInvestments();
    // The "Add Investment" command (menu, context menu, launch panel): nothing while the update
    // threads rework the portfolio.
    afx_msg void OnAddInvestment();

    // Moves on to the next investment with a prediction file and opens that file, unless the
    // portfolio already stands at that group and investment; while a system trains, the current
    // investment is selected and the main view asked to go on training instead.
    void AdvanceToNextPredictionFile(int group, int investment);
    // Opens a prediction file in the program's document; the portfolio document's unless a
    // caller puts its own in.
    void SetPredictionFileOpener(std::function<int(const CString&)> opener)
    {
        m_OpenPredictionFile = std::move(opener);
    }

    // ---- one row's quote ----
    // A row without a last price gets its quote from the open file's security data on a job
    // thread; the row and its group's totals are redrawn. An investment, when given, names the row.
    void RequestQuote(int row, CZEVAPortfolioInvestment* investment);
    // Reads the close and time of a data file's latest bar; the quote retrieval falls back on it
    // when no quote comes (offline, no quote source). By default the price file is loaded.
    using DataFileCloseReader =
        std::function<BOOL(const CString& path, const CString& symbol, float& close, CTime& barTime)>;
    void SetDataFileCloseReader(DataFileCloseReader reader) { m_DataFileCloseReader = std::move(reader); }
    // Quote jobs started since construction.
    int GetStartedQuoteJobs() const { return m_nQuoteJobsStarted.load(); }

    // ---- symbol lists and prediction files ----
    // Reads a symbol list (one symbol a line, the first field; a first line naming "SYMBOL" is a
    // header): the distinct symbols, upper case, in file order. 0 unreadable, 1 no symbols, 2 read.
    static int ReadSymbolList(const CString& path, CStringArray& symbols);
    // TRUE for a portfolio file, its backup or its template, which never become investments.
    static BOOL IsPortfolioFileName(const CString& path);
    // New investments for the symbols (names, when given, by index) in the group of that index
    // (the first when there is none such), the first group made when missing; answers how many
    // were added. Touches no window: the symbol jobs call it from their threads.
    int AddSymbols(CStringArray& symbols, const CStringArray* names, int group, int* groupCreated = nullptr);
    // The "Import Symbol List" thread over a list file, into the selected row's group; the list
    // follows when the thread's notice reaches the view. FALSE when none started.
    BOOL StartSymbolImport(const CString& path);
    // UM_ADDTOPORTFOLIO: lParam the view's own TAddSymbolsRequest, freed here or by the "Add
    // Multiple Symbols" thread it starts (1 then).
    LRESULT OnAddToPortfolio(WPARAM wParam, LPARAM lParam);
    // A symbol import or a multiple-symbol add runs, or its notice has not reached the view yet.
    BOOL IsImportRunning() const { return m_bImportingSymbols.load() || m_nImportsRunning.load() > 0; }
    // UM_PREDSYSRESULTS and UM_TRADESYSRESULTS: wParam the whole identity of the open file's
    // engine, lParam the view's own copy of its results. 1 when an investment took them; 0, with
    // nothing stored, for another engine's.
    LRESULT OnPredSysResults(WPARAM wParam, LPARAM lParam);
    LRESULT OnTradeSysResults(WPARAM wParam, LPARAM lParam);
    // UM_DATALOADED and UM_TRADESYSDATALOADED: a current investment without a symbol takes the open
    // file's.
    LRESULT OnFileDataLoaded(WPARAM wParam, LPARAM lParam);

    // The open prediction file at the path as a new investment of the selected row's group (the
    // first made when missing), filled from the open file's security data; portfolio files are
    // never added. 1 when added.
    int AddOpenFile(const CString& path);

    // Makes the investment of the prediction file current (paths compare exactly) and selects its
    // row, scrolled to the top unless told otherwise; null when no investment holds the file.
    CZEVAPortfolioInvestment* SelectFile(const CString& path, BOOL scroll = TRUE);
    // The systems handler opened a prediction file: its investment becomes current, or, in a
    // portfolio without a group, the file is added as one.
    void SelectFileInvestment(const CString& path);
    // UM_FILEINITIALIZED: the main program opened or saved the prediction file. Its investment
    // becomes current (or, without a group, the file the first investment) and, when the symbols
    // agree ignoring case or the investment has none, takes what it lacks or what differs of the
    // open file's security data.
    LRESULT OnPredFileOpened(WPARAM wParam, LPARAM lParam);
    // Add ZEVA File (32768): the chosen files; one symbol list is imported at once, the others
    // wait for list action 0 (ApplyAddFiles), which adds them to the target group as prediction
    // files and loads their data. The file dialog unless a caller puts its own in (FALSE: Cancel).
    using FilesChooser = std::function<BOOL(const CString& filter, CStringArray& paths)>;
    void SetFilesChooser(FilesChooser chooser) { m_FilesChooser = std::move(chooser); }
    void AddFiles();
    void ApplyAddFiles();
    const CStringArray& GetPendingFiles() const { return m_PendingFiles; }
    // The open prediction file's path; the program's document unless a caller puts its own in.
    void SetOpenFilePathSource(std::function<CString()> source) { m_OpenFilePath = std::move(source); }
    // The program's prediction-file document unless a caller puts its own in.
    void SetPredictionDocumentSource(std::function<IPredictionDocument*()> source)
    {
        m_PredictionDocument = std::move(source);
    }
    // What the last UM_FILEINITIALIZED left: the open file's investment (0 none) and the one
    // before it, the time, and the file Select Investment compares.
    InvestmentHandle GetOpenFileInvestment() const { return m_nOpenFileInvestment; }
    InvestmentHandle GetPreviousOpenFileInvestment() const { return m_nPreviousOpenFileInvestment; }
    CTime GetOpenFileSyncTime() const { return m_OpenFileSyncTime; }
    const CString& GetLastOpenedFile() const { return m_strLastOpenedFile; }

    // ---- a new portfolio ----
    // The new empty portfolio once its first group was made (by Add Group, which then runs Add
    // ZEVA File); null, with the previous portfolio shown again, when the user cancelled. The view
    // keeps showing the previous portfolio until SetViewPortfolio names the adopted one: the files
    // chosen for the new portfolio are added to that one, the symbol list imported into it.
    std::unique_ptr<CPortfolio> RunNewPortfolioWizard() override;
    void SetViewPortfolio(CPortfolio* portfolio) override;
    // 1 when the new portfolio got a group (the caller adopts it), 0 when cancelled.
    int NewPortfolio(std::unique_ptr<CPortfolio>* made);
    BOOL IsNewPortfolioMode() const { return m_bNewPortfolioMode; }
    // Add Group of a new portfolio: TRUE when a group was added; the group editor unless a
    // caller puts its own in.
    void SetGroupAdder(std::function<BOOL(CPortfolio&)> adder) { m_GroupAdder = std::move(adder); }

    // The portfolio's investment of a symbol, ignoring case; null when none.
    CZEVAPortfolioInvestment* FindSymbolInvestment(const CString& symbol) const;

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
    afx_msg void OnExportView();
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint pos);
    afx_msg void OnViewCommand(UINT id);
    afx_msg void OnUpdateViewCommand(CCmdUI* state);
    afx_msg void OnListBeginDrag(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnListRightClick(NMHDR* pNMHDR, LRESULT* pResult);
    // The snapshot pop-up of a list cell: its tip, then its drawing (wParam the stTipImageRequest).
    afx_msg void OnListInfoTip(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg LRESULT OnDrawTipImage(WPARAM wParam, LPARAM lParam);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg LRESULT OnMenuDrawItem(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnTileGraphWindows(WPARAM wParam, LPARAM lParam)
    {
        return TileGraphWindows(wParam, lParam);
    }
    afx_msg LRESULT OnTechChartClosed(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnAdvancedGraphClosed(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMoneyFlowClosed(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnLastSaleClosed(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnLevel2Closed(WPARAM wParam, LPARAM lParam);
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
    // The editor's entries from the real-time windows and the alert window: the investment's
    // handle in wParam; the editor opens on General, Alerts or Transactions.
    afx_msg LRESULT OnEditInvestment(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnEditInvestmentAlerts(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnEditInvestmentTrades(WPARAM wParam, LPARAM lParam);
    afx_msg void OnListCommand(UINT id);
    afx_msg void OnListClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnListDblClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnViewsBoxChanged() { OnViewSelected(); }
    // UM_DEFERREDUPDATE: a symbol job's thread ended (lParam its TSymbolsJob).
    afx_msg LRESULT OnSymbolsJobDone(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    // Defined here, not in one source, so every source of the view that touches a worker builds
    // on its own.
    struct Worker {
        CWinThread* Thread = nullptr;
        std::atomic<int> Alive{0};
        CCircularQueue* Queue = nullptr;
    };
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
    // The investment still without a price takes its data file's last close.
    void PriceFromDataFile(InvestmentHandle handle);
    // Offline: a quote request (which falls back on the data file) for each investment without a price.
    void PriceUnpricedInvestments();
    DataFileCloseReader m_DataFileCloseReader;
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
    BOOL OpenGraphWindow(int kind, CZEVAPortfolioInvestment* investment, BOOL showAll, BOOL tile, int value);
    BOOL OpenListWindow(int kind, CZEVAPortfolioInvestment* investment, BOOL showAll, int value);
    TRealTimeWindowArgs MakeWindowArgs(int value) const;
    BOOL CountClosedWindow(BOOL found);
    void OpenDeferredWindow(int& row, int kind);
    void InstallWindowRunners();
    CWnd* GetMainView() const;
    // The menu work of OpenContextMenu, by the row kind.
    void PrepareGroupMenu(CMenuExt& menu, BOOL groupRow);
    void PrepareInvestmentMenu(CMenuExt& menu, CZEVAPortfolioInvestment& investment);
    void PrepareOptionChecks(CMenuExt& menu);
    CZEVAPortfolioInvestment* GetContextInvestment() const;
    CPortfolioGroup* GetContextGroup() const;
    void OpenSymbolLink(int link);
    void OpenGroupNews();
    void OpenCompanyAddress(BOOL mail);
    void RequestTool(int tool);
    void CreatePredictionFileFor();
    void MarkNewsReadFor(const CString& symbol);
    BOOL ToggleStoredOption(int& option, LPCSTR name);
    BOOL RunToggleCommand(UINT id);
    BOOL RunGroupCommand(UINT id);
    BOOL IsAnySystemTraining() const;
    BOOL IsNewsCommandEnabled() const;

    CZEVAProgMngr* m_pProgMngr = nullptr;
    CPortfolio* m_pPortfolio = nullptr;
    CCOMContainer* m_pContainer = nullptr;
    CWnd* m_pViewArea = nullptr;
    CWnd* m_pLauncher = nullptr;
    std::unique_ptr<CViewLauncher> m_pViewLauncher;
    BOOL m_bMakeLaunchPanel = FALSE;
    void MakeLaunchPanel();
    void ShowLaunchPanel(int showCommand);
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
    // Set while closing windows holds auto-tile back until timer 39; it counts as on meanwhile.
    int m_bAutoTileSuspended = 0;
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
    // The investment update: its pool, running threads, the copy of "KeepDataUpToDate" and the
    // start time of the update, the data files it handled; the lock guards the start and the list.
    MultiThreadMgr m_UpdatePool;
    std::atomic<int> m_nUpdateThreads{0};
    mutable std::mutex m_UpdateLock;
    BOOL m_bUpdateKeepsData = FALSE;
    CTime m_UpdateStart;
    std::vector<CString> m_UpdateDataFiles;
    CurrentDataRetriever m_CurrentDataRetriever;
    static UINT UpdateWorker(LPVOID param);
    void UpdateInvestment(CPortfolio& portfolio, InvestmentHandle handle, stConnectionParams* params,
                          CCOMContainer& retrieval);
    // TRUE when the data file was not handled in this update yet; it is from now on.
    BOOL ClaimUpdateDataFile(const CString& path);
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
    // The symbol jobs: what their threads did, handed to the view's thread with their notice.
    struct TSymbolsJob;
    static UINT SymbolsJobWorker(LPVOID param);
    BOOL StartSymbolsJob(std::unique_ptr<TSymbolsJob> job);
    // The work of the "Import Symbol List" and "Add Multiple Symbols" threads.
    void ImportSymbolList(TSymbolsJob& job);
    void AddMultipleSymbols(TSymbolsJob& job);
    // Threads of symbol jobs still running, and jobs whose notice the view has not handled yet.
    std::atomic<int> m_nImportThreads{0};
    std::atomic<int> m_nImportsRunning{0};
    std::unique_ptr<IInvestmentProgramManager> m_pInvestmentPM;
    int m_bSystemTraining = 0;
    int m_bUseUSMarketTime = 0;
    std::atomic<int> m_bExporting{0};
    std::unique_ptr<CPortfolioViewExport> m_pViewExport;
    static UINT WebExportWorker(LPVOID param);
    std::unique_ptr<CPortfolioWebUploader> m_pWebUploader;
    std::atomic<int> m_nExportJobs{0};
    int m_nUpdateCycle = 0;
    static UINT NewsCheckWorker(LPVOID param);
    NewsFetcher m_NewsFetcher;
    int m_nNewsPauseMs = 250;
    std::function<CString()> m_OpenFilePath;
    std::function<IPredictionDocument*()> m_PredictionDocument;
    IPredictionDocument* GetPredictionDocument() const;
    // The open file's security data, optimiser and codes into its investment; TRUE when any changed.
    BOOL TakeOpenFileValues(CZEVAPortfolioInvestment& investment, const CString& symbol);
    InvestmentHandle m_nOpenFileInvestment = 0;
    InvestmentHandle m_nPreviousOpenFileInvestment = 0;
    CTime m_OpenFileSyncTime;
    FilesChooser m_FilesChooser;
    CStringArray m_PendingFiles;
    int m_nAddFilesGroup = -1;
    // Chosen in a new portfolio's Add ZEVA File, waiting until its caller adopts it.
    BOOL m_bFilesAwaitAdoption = FALSE;
    CString m_strListAwaitingAdoption;
    struct TMailJob;
    static UINT MailJobWorker(LPVOID param);
    CString m_strMailCAFile;
    std::atomic<int> m_nMailJobs{0};
    WindowTiler m_WindowTiler;
    TDeferredWindows m_DeferredWindows;
    std::atomic<int> m_nQuoteJobs{0};
    std::atomic<int> m_nQuoteJobsStarted{0};
    int m_nMarkedRow = -1;
    int m_nBlinkPhase = -1;

    CCriticalSection m_NewsSymbolsLock;
    std::vector<CString> m_NewsSymbols;
    CTime m_BarTimerDue;

    LinkResolver m_LinkResolver;
    std::unique_ptr<CPortfolioWebLinks> m_pBrokerageLinks;
    std::function<BOOL()> m_OnlineCheck;
    int m_nDeferredOrderIndex = -1;
    // By handle: the investment may go while the wizard runs.
    InvestmentHandle m_nPendingCreation = 0;
    InvestmentEditor m_InvestmentEditor;
    // What UM_ADDTOPORTFOLIO presets in the next editor's choice.
    CString m_strPresetSymbol;
    CString m_strPresetDataLocation;
    BOOL m_bNewPortfolioMode = FALSE;
    std::function<BOOL(CPortfolio&)> m_GroupAdder;
    MassImportRunner m_MassImportRunner;
    std::function<int(const CString&)> m_OpenPredictionFile;
    // The connection the last import's profile downloads and usage reports go through.
    TProxySettings m_ImportProxy;
    BOOL m_bMenuShowing = FALSE;
    BOOL m_bDragging = FALSE;
    int m_nDragSourceRow = -1;
    int m_nDropTargetRow = -1;
    CSnapshotPopup m_SnapshotPopup;
    // The list commands' state: the row to delete and its files' choice, the move, the sort and
    // the advanced graph rows, the group Add Group made and the file Select Investment opened.
    struct TMove {
        int From = -1;
        int To = -1;
        int Group = -1;
        int Index = -1;
    };
    TMove m_Move;
    int m_nDeleteRow = -1;
    BOOL m_bDeleteDataFiles = FALSE;
    int m_nPendingSortColumn = -1;
    int m_nLastSortColumn = -1;
    int m_nSortDescending = 0;
    int m_nAdvGraphRow = -1;
    BOOL m_bAdvGraphGroup = FALSE;
    std::unique_ptr<CPortfolioGroup> m_pNewGroup;
    CString m_strLastOpenedFile;
    std::function<INT_PTR(CPortfolioGroupEditor&)> m_GroupEditorRunner;
    std::function<INT_PTR(CZEVAPortfolioInvestment*, int)> m_ItemEditor;
    std::function<void()> m_AddZEVAFileRunner;
    std::function<BOOL(const CString&)> m_NewsLinkOpener;
    std::function<INT_PTR(CColumnSelectorDlg&)> m_ColumnSelectorRunner;
    std::unique_ptr<CStockTickerDlg> m_pStockTicker;
    // Held while the ticker object is made or freed, and while another thread reaches it.
    std::mutex m_TickerLock;
    void InstallCommandRunners();
    void ApplyDelete();
    void ApplyAddGroup();
    void ApplyGroupMove();
    void ApplyInvestmentMove();
    void ApplySort();
    void MoveInvestment(int from, int to);
    void MoveGroup(int from, int to);
    BOOL RequestGraphWindows(UINT id);
    void QueueGraphAction(int action, int row, BOOL group);
    void FollowCurrentInvestment();
    void OpenCurrentPredictionFile();
    // The data file the open prediction file's security data names; empty when none.
    CString OpenFileDataLocation() const;
    void SelectViewEntry();
    // The ticker's list lets go of the portfolio's investments before they change.
    void EmptyStockTicker();
    // The column id of a list column; -1 when none shows there.
    int GetKindOfListColumn(int column) const;
    // After a pop-up was built: a last price that arrived meanwhile refreshes the row.
    void RefreshAfterSnapshot(int row, CZEVAPortfolioInvestment* investment, float lastBefore);
};
