// CZEVAView: the main program's single view, a form on template 403. Its left side is the
// navigation pane (caption, tree of views, pin button), its right side the view area that the view
// servers fill through the view handler, and between them a splitter border the user drags. The
// view lays the form out by the difference of each new size, moves the splitter within its
// bounds, collapses and expands the pane, recolours its controls in the system colours, and is the
// window the servers, the document and the program's other windows address (its handle is
// published for them).
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "app/core/FavoritesMenu.h"
#include "app/core/PushPinButton.h"
#include "app/core/TimeKeeper.h"
#include "app/core/ViewQueues.h"
#include "app/core/ZEVASystemsHandler.h"
#include "app/core/ZEVAViewHandler.h"
#include "foundation/programs/MainViewQuery.h"
#include "foundation/system/CoInitializer.h"
#include "platform/core/ComPtr.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Thread.h"
#include "platform/gui/Frame.h"
#include "uilib/ColorScheme.h"
#include "uilib/MenuExtStyle.h"
#include "uilib/ProgressCtrlExt.h"
#include "uilib/SpinCtrlExt.h"
#include "uilib/StaticExt.h"
#include "uilib/TreeCtrlExt.h"

class CBrush;
class CChartCtrl;
class _IFundamentalDataEvents;
struct stFetchlinkUpdateParams;
class CCOMContainer;
class CImageList;
class CMainFrame;
class CMenuExt;
class CToolBar;
class CZEVADoc;
class CZEVAProgMngr;
class CNewZEVAFileData;
struct TPredictionFileRequest;
struct TTradeSysParams;
struct TAutoUpdateRun;

// Writes a template file: the path, the data provider, the trade-system type, the template's
// engines and parameters. 1 when written.
using TTemplateWriter = std::function<int(const CString& path, short dataProvider, int tradeSystemType,
                                          CCOMContainer* engines, TTradeSysParams& params)>;

class QX_MODULE_LOCAL CZEVAView : public CFormView {
    DECLARE_DYNCREATE(CZEVAView)
public:
    CZEVAView();
    ~CZEVAView() override;
    CZEVAView(const CZEVAView&) = delete;
    CZEVAView& operator=(const CZEVAView&) = delete;

    // ---- layout bounds, in pixels
    static constexpr int kMinPaneEdge = 96;        // the splitter's left edge stays above it
    static constexpr int kMinViewAreaWidth = 557;  // what stays right of the splitter exceeds it
    static constexpr int kMinMessageWidth = 439;   // the message text is never narrower
    static constexpr int kWidthOnlyMarker = 10000; // a view-area resize that keeps the height
    static constexpr int kDefaultBorderPos = 171;  // the border's designed left edge
    static constexpr UINT_PTR kHoverTimer = 100;
    static constexpr UINT kHoverInterval = 100;

    CZEVADoc* GetDocument() const;
    CZEVAViewHandler& GetViewHandler() { return m_ViewHandler; }
    CZEVASystemsHandler* GetSystemsHandler() const { return m_pSystemsHandler; }
    TTrainingControlFlags& GetTrainingFlags() { return m_TrainingFlags; }
    BOOL IsInitialized() const { return m_bInitialized; }
    BOOL IsNavigationPaneShown() const { return m_bNavigationPaneShown; }
    BOOL AreNavigationImagesShown() const { return m_bNavigationImages; }
    BOOL IsDragging() const { return m_bDragging; }
    BOOL IsHovering() const { return m_bHoverArmed; }
    int GetSplitterEdge() const;
    const CRect& GetSplitterRect() const { return m_rcSplitter; }
    CSize GetDesignedSize() const { return m_szDesigned; }
    CToolBar* GetFileToolBar() const { return m_pFileToolBar; }
    CToolBar* GetMainToolBar() const { return m_pMainToolBar; }
    CImageList* GetNavigationImages(int which) const
    {
        return which == 0 ? m_pNavImages : m_pNavDisabledImages;
    }

    // Selects the view of the item when it is not the current one, then puts the tree's selection
    // back on the current view's item and answers it.
    HTREEITEM SelectTreeItem(HTREEITEM item, BOOL notify);
    // Whether the splitter may move by d pixels (d > 0 to the right) in the stored client rectangle.
    BOOL IsSplitterMoveAllowed(int d) const;
    // Moves the splitter by d (not 0); fromLayout: the layout itself asks, so the view area only
    // follows the width.
    void MoveSplitter(int d, BOOL fromLayout);
    // Moves and sizes the form's controls by the change of the form's size.
    void LayoutBy(int dx, int dy);
    // Collapses (pressed FALSE) or expands the navigation pane.
    void ShowNavigationPane(BOOL pressed);
    // Gives the controls the colour scheme of the system colours.
    void ApplySystemColors();

    void OnInitialUpdate() override;

    // ---- the form's controls
    CProgressCtrlExt m_HeaderBar;
    CPushPinButton m_NavigationPin;
    CPushPinButton m_ViewPin;
    CStaticExt m_MessageText;
    CStaticBorder m_SplitterBorder;
    CStaticExt m_NavigationCaption;
    CStaticExt m_VerticalCaption;
    CStaticExt m_ViewCaption;
    CTreeCtrlExt m_NavigationTree;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void SetUpFavorites();
    void ResizeParentToFit();
    void SizeForm(int cx, int cy);
    // The designed form size is stored once; a form shown at another size is laid out at once.
    void StoreDesignedSize();
    void RecalcSplitterRect();
    void UpdateHover(CPoint point);
    BOOL IsInSplitter(CPoint point) const { return m_rcSplitter.PtInRect(point); }
    void OnNavigationPinClicked();
    void OnViewPinClicked();

    afx_msg void OnDestroy();
    afx_msg LRESULT OnSizeMessage(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSysColorChangeMessage(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnCtlColorDlg(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetCursorMessage(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnLButtonDownMessage(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMouseMoveMessage(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnLButtonUpMessage(WPARAM wParam, LPARAM lParam);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg LRESULT OnControlMouseMove(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPushPinClicked(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnControlClick(WPARAM wParam, LPARAM lParam);
    afx_msg void OnTreeSelChanged(NMHDR* header, LRESULT* result);
    afx_msg void OnPreviousView();
    afx_msg void OnNavigationCaptionClicked();
    DECLARE_MESSAGE_MAP()

    // ---- owned objects, pointers and state
    CPendingTaskQueue m_PendingTasks;
    CZEVAViewHandler m_ViewHandler;
    CZEVASystemsHandler* m_pSystemsHandler = nullptr; // the training driver; owned
    CCOMContainer* m_pCOMContainer = nullptr;         // the document's; not owned
    CImageList* m_pNavImages = nullptr;
    CImageList* m_pNavDisabledImages = nullptr;
    CBrush* m_pBackgroundBrush = nullptr;
    stMenuExtStyle m_MenuStyle;
    CToolBar* m_pMainToolBar = nullptr;
    CToolBar* m_pFileToolBar = nullptr;
    CFavoritesMenu m_FavoritesMenu{CFavoritesMenu::kImageToolBar};
    CMainFrame* m_pMainFrame = nullptr;
    CSize m_szDesigned{0, 0};
    BOOL m_bDesignedSizeStored = FALSE;
    CSize m_szLast{0, 0};
    BOOL m_bNewUser = FALSE;
    BOOL m_bInitialized = FALSE;
    BOOL m_bNavigationPaneShown = TRUE;
    BOOL m_bEnginesNotLinked = FALSE;
    BOOL m_bNavigationImages = FALSE;
    BOOL m_bHoverArmed = FALSE;
    TTrainingControlFlags m_TrainingFlags; // the driver reads and writes them
    CDeferredMessageQueue m_DeferredMessages;
    CRect m_rcSplitter;
    CRect m_rcClient;
    CPoint m_ptDragStart;
    HCURSOR m_hSizeCursor = nullptr;
    HCURSOR m_hWaitCursor = nullptr;
    BOOL m_bDragging = FALSE;
    CColorScheme m_ColorScheme{0.8, 0.6};
    CChartCtrl* m_pGeneticInfoChart = nullptr; // the document's; not owned
    CZEVAProgMngr* m_pProgMngr = nullptr;      // not owned
    CCoInitializer m_CoInitializer{TRUE, COINIT_APARTMENTTHREADED};
    // Set while a collapse, an expansion or a splitter move lays the form out: the layout then
    // moves neither the splitter nor the view pin.
    BOOL m_bResizing = FALSE;
    // A stored splitter position the form was too narrow for at the initial update; 0 for none.
    int m_nPendingBorderPos = 0;

    // ---- training
public:
    CPendingTaskQueue& GetPendingTasks() { return m_PendingTasks; }
    // Creating or opening a file, loading price data, waiting for training to stop before a task,
    // a busy document or a waiting task.
    BOOL IsBusy() const;
    const CString& GetLastTrainingStatus() const { return m_strLastTrainingStatus; }
    int IsCreatingFile() const { return m_bCreatingFile; }
    void SetCreatingFile(int creating) { m_bCreatingFile = creating; }
    // Set by whoever changes the bars' buttons behind the view's back: every update of the
    // training buttons then applies the state again.
    static int s_bForceTrainingButtonsRefresh;

protected:
    // The security's entries; 0 without a security-data object.
    int GetSecurityEntries() const;
    // The trade system can train, or trains.
    BOOL IsTradeSystemReady() const;
    // Text and image of a training toggle's menu item.
    void UpdateTrainingToggle(CCmdUI* pCmdUI, int training, LPCSTR stopText, LPCSTR startText);
    // Shows the training buttons of the bar the update came from that fit the training state.
    void UpdateTrainingToolBar(CCmdUI* pCmdUI);
    afx_msg void OnTrainingPredSys();
    afx_msg void OnTrainingTradeSys();
    afx_msg void OnStartTradeTraining();
    afx_msg void OnStopTradeTraining();
    afx_msg void OnResetPredSys();
    afx_msg void OnResetTradeSys();
    afx_msg void OnUpdateTrainingPredSys(CCmdUI* pCmdUI);
    afx_msg void OnUpdateStartPredSysTraining(CCmdUI* pCmdUI);
    afx_msg void OnUpdateStopPredSysTraining(CCmdUI* pCmdUI);
    afx_msg void OnUpdateTrainingTradeSys(CCmdUI* pCmdUI);
    afx_msg void OnUpdateStartTradeSysTraining(CCmdUI* pCmdUI);
    afx_msg void OnUpdateStartTraining(CCmdUI* pCmdUI);
    afx_msg void OnUpdateStopTradeSysTraining(CCmdUI* pCmdUI);
    afx_msg void OnUpdateStopTraining(CCmdUI* pCmdUI);
    afx_msg void OnUpdateResetPredSys(CCmdUI* pCmdUI);
    afx_msg void OnUpdateResetTradeSys(CCmdUI* pCmdUI);
    afx_msg LRESULT OnTrainingPhase(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGenerationDone(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSolutionsReset(WPARAM wParam, LPARAM lParam);

    CString m_strLastTrainingStatus;
    int m_bResetInProgress = 0;
    int m_bCreatingFile = 0;
    // The training states last applied to each bar's buttons.
    struct TAppliedTrainingButtons {
        CWnd* bar = nullptr;
        int predTraining = 0;
        int tradeTraining = 0;
        int linked = 0;
    };
    std::vector<TAppliedTrainingButtons> m_AppliedTrainingButtons;
    // ---- application messages
public:
    // The queries of UM_MAINVIEWQUERY (foundation/programs/MainViewQuery.h).
    using enum eMainViewQuery;
    // Clears the open file's engines and brings the view back to its start, then tells every
    // registered window (UM_FILECLEARED with the parameters).
    void ClearOpenFile(WPARAM wParam, LPARAM lParam);
    // The process-wide state of the messages starts again: the portfolio title of the first
    // UM_PORTFOLIOOPENED, the text and answer of the last UM_SHOWMESSAGEONCE.
    static void ResetProcessMessageState();

    int m_bMinimized = 0; // the last value handed to the engines' optimised training
    // The clock keeper, while the program keeps the computer's clock; owned.
    std::unique_ptr<CTimeKeeper> m_pTimeKeeper;
    CTime m_NextAutoSaveTime;
    CTimeSpan m_AutoSaveInterval{910};

protected:
    // 1 when any training runs, pending starts not counted.
    int IsAnyTrainingRunning();
    // Stops all training, waiting, when any runs; 1 when training still runs afterwards.
    int StopTrainingAndTest();
    // The initial update's take-over of a file opened before the view existed, or of the open one.
    void TakeOverOpenFile();
    // What every timer tick of the view meets first: TRUE when the tick is not to be acted on.
    BOOL IsTimerTickHeld(UINT_PTR id);

    afx_msg LRESULT OnShowMessage(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetTrainingStatus(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetModified(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnFileCleared(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnLoadingData(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnEnginesLinked(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnOpeningFile(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnStopTrainingRequest(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnWindowMinimized(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnShowMessageOnce(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPortfolioOpened(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPredSysTrainingEvent(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPrepareClose(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnQueryState(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnUpdateCPUTargetsRequest(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnTradeSystemType(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPredSysResults(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnTradeSysResults(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnTradeSysTrainingEvent(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnTradeSysDataLoaded(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnStartupComplete(WPARAM wParam, LPARAM lParam);

    // ---- data and new files
public:
    // Loading codes of LoadSecurityData, beside the engines' own (1 loaded, 2 unchanged, 4 busy,
    // 8 file missing, 9 too few entries, 12 no price reader).
    enum { kLoadNothing = 0, kLoadRefused = 3, kLoadQueued = 5 };
    static constexpr UINT_PTR kReloadRetryTimer = 9; // 500 ms
    static constexpr UINT kReloadRetryInterval = 500;
    static constexpr UINT_PTR kDeferredMessageTimer = 12; // 250 ms
    static constexpr UINT kStopForTasksPeriod = 1000;

    // Loads the open file's price data: mode 2 the trade system's and the security's, 1 the trade
    // system's only. A loading code.
    int LoadSecurityData(int mode);
    // Queues a task that must wait for training to stop; 1 when training is being stopped for it.
    int RequestTask(int code);
    // Runs the first queued task; 1 when it must wait, else the task's result.
    int ProcessPendingTask(int argument);
    // 1 when a data file is available after the user or a download supplied one.
    int HandleMissingDataFile();
    // choice: 0 download, 1 browse, 2 ask. 1 when a data file is available.
    int ResolveMissingDataFile(int& choice);
    void DeferMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // Makes a new prediction file or template through the wizard; request may be null.
    void CreateNewFile(TPredictionFileRequest* request);
    // CreateNewFile as every road to a new file runs it: the creating-file flag is cleared and the
    // tree refreshed afterwards, also when the creation was cancelled or failed.
    void CreateNewFileAndSettle(TPredictionFileRequest* request);
    // What an opened, downloaded or new file needs before it is used.
    void InitializeOpenedFile(WPARAM wParam, LPARAM lParam);
    // How template files are written (SaveTemplateFile unless replaced); answers the previous
    // writer. Without one no template is written.
    static TTemplateWriter SetTemplateWriter(TTemplateWriter writer);
    // The proposed name of a new file: the security's name with "/" and "\\" as "-", else the
    // file-name-safe symbol, without trailing blanks and dots.
    static CString ProposeNewFileName(const CString& securityName, const CString& symbol);
    // The chosen path with ".zvn" unless it ends so (in any case).
    static CString MakeNewFilePath(const CString& chosen);
    // Waits for the reload worker to end; FALSE when it still runs after the time.
    BOOL WaitForReloadWorker(DWORD milliseconds);

    CDeferredMessageQueue& GetDeferredMessages() { return m_DeferredMessages; }
    int IsInvalidSymbol() const { return m_bInvalidSymbol; }

protected:
    afx_msg LRESULT OnDataLoaded(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnFileOpened(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnFileInitialized(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnReloadRequest(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDataReloaded(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnWorkerStatus(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnCreatePredictionFile(WPARAM wParam, LPARAM lParam);
    afx_msg void OnReloadData();
    afx_msg void OnFileNewPrediction();
    int LoadSecurityData(int mode, BOOL mayRetry);
    BOOL IsTrainingOrPending();
    void ResumeTraining();
    void ShowStatus(const CString& text);
    // The program manager learns the main view and the main window, the parent of the servers'
    // hidden windows (through which they get the program's messages).
    void AttachToProgramManager();
    void LogPortfolioMessage(const CString& text, BOOL onlyForTrainingItem);
    void ReloadAndRetryTimer();
    void StartReloadWorker();
    void MakeTemplate(CNewZEVAFileData& wizard);

    std::jthread m_ReloadWorker; // joined at the latest when the view goes
    std::atomic<int> m_bReloadWorkerRunning{0};
    int m_bInvalidSymbol = 0;
    int m_bIntradayData = 0;
    int m_nIntradayMinutes = 0;
    int m_nDataUpdateMinutes = 24 * 60;
    int m_nFilesCounted = 0;
    int m_bGettingStartedCompleted = 0;

    // ---- navigation: the "View" menu's navigation popups, keys, switches and context help
public:
    static constexpr UINT_PTR kFullScreenHintTimer = 13;
    static constexpr UINT kFullScreenHintDelay = 75;
    static constexpr UINT_PTR kMenuHintTimer = 14;
    static constexpr UINT kMenuHintDelay = 50;
    static constexpr UINT_PTR kTreeActionTimer = 28;
    static constexpr UINT kTreeActionDelay = 1;

    // The key filter: Escape goes nowhere, F5 and F6 go to the portfolio view, other keys (but
    // Tab, and keys typed into a password field) are told to every registered window.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // The portfolio views of the main views made from now on; null for none. Answers the previous.
    static IPortfolioViewFactory* SetPortfolioViewFactory(IPortfolioViewFactory* factory);
    static IPortfolioViewFactory* GetPortfolioViewFactory();
    // The help topic of a view (group in the low word, item in the high word).
    DWORD GetHelpTopic(DWORD view) const;
    HTREEITEM GetPendingTreeItem() const { return m_hPendingTreeItem; }
    int GetNavigationMenuPopups() const { return m_nNavMenuPopups; }
    int GetNavigationMenuItems() const { return static_cast<int>(m_NavMenuViews.size()); }

protected:
    // The navigation timers: TRUE when the tick was one of them.
    BOOL OnNavigationTimer(UINT_PTR id);
    // Step by step as the "View" menu opens: rebuild, build, item states.
    void MaintainNavigationMenu(CCmdUI* pCmdUI);
    // The view's popups go from the menu; the count they took from positions before pCmdUI's.
    int RemoveNavigationMenu();
    // Builds the popups into the menu from the tree; FALSE when there is no menu.
    BOOL BuildNavigationMenu(CMenuExt* menu);
    void UpdateNavigationMenuStates();
    // The file tool bar's images as a list the menus can take; FALSE without them.
    BOOL LendFileBarImages();
    void ShowFundamentalsUnavailable();

    afx_msg void OnTreeKeyDown(NMHDR* header, LRESULT* result);
    afx_msg LRESULT OnHelpMessage(WPARAM wParam, LPARAM lParam);
    afx_msg void OnAdvancedNavigation();
    afx_msg void OnUpdateAdvancedNavigation(CCmdUI* pCmdUI);
    afx_msg void OnShowManagementView();
    afx_msg void OnUpdateShowManagementView(CCmdUI* pCmdUI);
    afx_msg void OnShowAdvGraphs();
    afx_msg void OnUpdateShowAdvGraphs(CCmdUI* pCmdUI);
    afx_msg void OnNavigationImages();
    afx_msg void OnUpdateNavigationImages(CCmdUI* pCmdUI);
    afx_msg void OnFullScreen();
    afx_msg void OnMenuBar();
    afx_msg void OnUpdateMenuBar(CCmdUI* pCmdUI);
    afx_msg void OnStdLargeBar();
    afx_msg void OnUpdateStdLargeBar(CCmdUI* pCmdUI);
    afx_msg void OnStdSmallBar();
    afx_msg void OnUpdateStdSmallBar(CCmdUI* pCmdUI);
    afx_msg void OnToolsBar();
    afx_msg void OnUpdateToolsBar(CCmdUI* pCmdUI);
    afx_msg void OnStatusBar();
    afx_msg void OnUpdateStatusBar(CCmdUI* pCmdUI);
    afx_msg void OnNavigationItem(UINT id);
    afx_msg void OnTrayRestoreCommand();

    HTREEITEM m_hPendingTreeItem = nullptr; // the deferred tree action's item
    HMENU m_hNavMenu = nullptr;             // the menu that holds the navigation popups
    int m_nNavMenuPopups = 0;
    int m_bNavMenuBuilt = 0;
    int m_bNavMenuRebuild = 0;
    // The view of each navigation item, in identifier order; the stand-in for the fundamental view
    // (shown while the tree has none) at m_nNavFundamentalItem, else -1.
    std::vector<DWORD> m_NavMenuViews;
    int m_nNavFundamentalItem = -1;
    std::unique_ptr<CImageList> m_pNavMenuImages; // lent to the file tool bar
    // ---- downloads and fundamental data
public:
    static constexpr UINT_PTR kFundamentalRetryTimer = 35; // a busy fundamental-data server
    static constexpr UINT kFundamentalRetryInterval = 500;
    static constexpr int kMaxFundamentalRetries = 5;
    // How long the view's destruction waits for a data worker.
    static constexpr DWORD kDataWorkerWaitMs = 30000;

    // Starts the fundamental-data request on its worker unless one runs or the view closes;
    // 1 when nothing was started for that reason, else 0.
    int RequestFundamentalData(int forced);
    // Removes the "Fundamental Information" item when the file has no fundamental data and the
    // computer is online; showMessage: tell the portfolio's log first.
    void RemoveFundamentalView(int showMessage);
    // The worker that reloads the price data after the data location changed.
    virtual void StartDataLocationChanged();
    // Waits for the fundamental-data and data-location workers; FALSE when one still runs.
    BOOL WaitForDataWorkers(DWORD milliseconds);
    // The job of a finished or failed update that carries a next update time.
    virtual void ScheduleNextUpdate(stFetchlinkUpdateParams& job);

    int GetFundamentalRetries() const { return m_nFundamentalRetries; }
    _IFundamentalDataEvents* GetFundamentalSink() const { return m_pFundamentalSink; }

protected:
    afx_msg void OnDownloadData();
    afx_msg LRESULT OnDownloadRequest(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnFileDownloaded(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnFundamentalDataRetrieved(WPARAM wParam, LPARAM lParam);
    // A download job of the kind (0 background, 1 now) with its own retrieval server; null when
    // the server could not be made.
    std::unique_ptr<stFetchlinkUpdateParams> CreateDownloadJob(int kind);
    // Fills a job for the open file's security; notify: the window told when it ends.
    void FillDownloadJob(stFetchlinkUpdateParams& job, CWnd* notify);
    // choice 0 of ResolveMissingDataFile: 1 when the file is now there.
    int DownloadMissingDataFile();
    // 1 when the computer is online (asked, never changed).
    static BOOL IsOnline();
    // Called by a worker rather than by the window's own thread.
    BOOL IsOffWindowThread() const;
    // 1 when the file has fundamental data.
    BOOL IsFundamentalDataAvailable() const;
    void RunFundamentalRequest();
    void ConnectFundamentalSink();
    void DisconnectFundamentalSink();
    // The fundamental views follow the security's type; a foreign security without data loses
    // them, another one asks for its data.
    void CheckFundamentalViews();
    // After a reload that changed the data: the portfolio's investment of the open file takes the
    // security's data times.
    void UpdateOpenFileInvestment();
    // Deletes the jobs of deferred download reports.
    void FreeDeferredDownloadJobs();
    void OnFundamentalRetryTimer();

    _IFundamentalDataEvents* m_pFundamentalSink = nullptr; // held by its connection point
    int m_bFundamentalForce = 0;
    int m_nFundamentalRetries = 0;
    int m_bFundamentalRetryForce = 0;
    std::unique_ptr<CWinThread> m_pFundamentalWorker;
    std::unique_ptr<CWinThread> m_pDataLocationWorker;
    std::atomic<int> m_bDataLocationWorkerRunning{0};
    // ---- scheduling: timers, the next download, auto-saves and checks around a file's data
public:
    static constexpr UINT_PTR kUpdateTimer = 3;   // the next download of the security's data
    static constexpr UINT_PTR kAutoSaveTimer = 6; // the periodic save of the open files
    static constexpr UINT kAutoSavePeriod = 910160;
    static constexpr int kAutoSaveSeconds = 910;
    static constexpr UINT kBusyRetryPeriod = 1000;

    // Starts the view's timer id by the one table of periods (period -1: the timer's default).
    void ArmTimer(UINT_PTR id, int period);
    BOOL IsUpdateDue();
    // An extra auto-save while training is worth it now.
    BOOL IsAutoSaveAllowed();
    void AutoSaveFiles();
    // After a successful load: warns of data far outside the trained range; 1 when the data were
    // adjusted. success receives the answer of the ratio question.
    int CheckDataRange(LONG& success);
    // A moving-average trade system without enough entries: offers the network one. TRUE when
    // switched.
    BOOL OfferTradeSystemSwitch();
    // The usage record of a newly created prediction file.
    void RecordNewFileCreated(const CString& text, const CString& settings);
    // TRUE when the security symbol contains the file symbol; else answer holds the user's reply
    // to the question whether to load anyway.
    BOOL ConfirmFileSymbol(const CString& securitySymbol, const CString& fileSymbol, int& answer);
    int IsAutoDownloadArmed() const { return m_bAutoDownloadArmed; }

protected:
    afx_msg LRESULT OnTrainPortfolio(WPARAM wParam, LPARAM lParam);
    // Timers 3 and 6: the planned download and the auto-save.
    BOOL OnSchedulingTimer(UINT_PTR id);

    int m_bAutoDownloadArmed = 0;
    // ---- files, the portfolio, online and support
public:
    static constexpr UINT_PTR kUpdateCheckTimer = 21; // the automatic update check
    static constexpr int kIQFeedProvider = 1;
    // The largest mail attachment, in units of 1,024,000 bytes.
    static constexpr double kMailAttachmentLimit = 5.0;

    // Opens an http or https address in the tools server's browser when it has one (its view is
    // shown the first time), else with the desktop's opener on a worker; anything else opens
    // nothing.
    // TRUE when the address was handed to a browser.
    BOOL OpenWebAddress(const CString& address);
    // A page the user asked for by name: without an address he is told which setting holds it
    // (key: its settings key); an address that cannot be opened is told too.
    void OpenNamedPage(const CString& what, const CString& address, const CString& setting,
                       const CString& key);
    // The upload buttons of both of the main frame's tool bars follow "ExportToLWK".
    void SyncUploadButtons();
    // Logs in to the IQFeed provider when it is there; TRUE when logged in. A failure is shown.
    BOOL DataProviderLogin();
    int IsQuotesBlocked() const { return m_bQuotesBlocked; }
    void SetQuotesBlocked(int blocked) { m_bQuotesBlocked = blocked; }
    void SetStreamingRestart(int restart) { m_bStreamingRestart = restart; }
    int IsStreamingRestartPending() const { return m_bStreamingRestart; }
    int IsDataProviderLoginPending() const { return m_bDataProviderLogin; }
    void SetDataProviderLoginPending(int pending) { m_bDataProviderLogin = pending; }
    // The portfolio view carries out its commands; the view only decides their state.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

protected:
    // 1 when no training runs or waits to start.
    BOOL IsNoTrainingActive();
    // The view is not busy and no training is active.
    BOOL IsFreeForFileCommands();
    // The document's path ends in "nnp" or "nnb": it takes the portfolio's current prediction file.
    void TakePortfolioPredictionFile(BOOL byFileType);
    // Both of the main frame's tool bars: hide one button, show the other.
    void SwapToolBarButtons(UINT hide, UINT show);
    void SetAtHomeState(BOOL atHome);
    void SetUploads(BOOL on);
    // The support mail (mode 0) or the suggestion (1).
    void RunSupport(int mode);

    afx_msg void OnFileOpenCommand();
    afx_msg void OnUpdateFileOpenCommand(CCmdUI* pCmdUI);
    afx_msg void OnFileSaveCommand();
    afx_msg void OnUpdateFileSaveCommand(CCmdUI* pCmdUI);
    afx_msg void OnFileSaveAsCommand();
    afx_msg void OnUpdateFileSaveAsCommand(CCmdUI* pCmdUI);
    afx_msg void OnFileDeleteCommand();
    afx_msg void OnFileSendMailCommand();
    afx_msg void OnUpdateFileSendMailCommand(CCmdUI* pCmdUI);
    afx_msg void OnUpdateFilePrintCommand(CCmdUI* pCmdUI);
    afx_msg void OnUpdateAppExitCommand(CCmdUI* pCmdUI);
    afx_msg void OnPortfolioNew();
    afx_msg void OnPortfolioOpen();
    afx_msg void OnUpdatePortfolioFileCommand(CCmdUI* pCmdUI);
    afx_msg void OnPortfolioSave();
    afx_msg void OnUpdatePortfolioSave(CCmdUI* pCmdUI);
    afx_msg void OnPortfolioSaveAs();
    afx_msg void OnPortfolioFirstFile();
    afx_msg void OnPortfolioPreviousFile();
    afx_msg void OnUpdatePortfolioFirstOrPrevious(CCmdUI* pCmdUI);
    afx_msg void OnPortfolioNextFile();
    afx_msg void OnPortfolioLastFile();
    afx_msg void OnUpdatePortfolioNextOrLast(CCmdUI* pCmdUI);
    afx_msg void OnUpdateDownloadData(CCmdUI* pCmdUI);
    afx_msg void OnDeleteAllQuotes();
    afx_msg void OnDownloadAllInvestments();
    afx_msg void OnUpdateDownloadAllInvestments(CCmdUI* pCmdUI);
    afx_msg void OnUpdateDeleteAllQuotes(CCmdUI* pCmdUI);
    afx_msg void OnAtHome();
    afx_msg void OnUpdateAtHome(CCmdUI* pCmdUI);
    afx_msg void OnAwayFromHome();
    afx_msg void OnUploadsOff();
    afx_msg void OnUploadsOn();
    afx_msg void OnUpdateUploadButton(CCmdUI* pCmdUI);
    afx_msg void OnUpdatePortfolioViewCommand(CCmdUI* pCmdUI);
    afx_msg void OnWorkOffline();
    afx_msg void OnUpdateWorkOffline(CCmdUI* pCmdUI);
    afx_msg void OnForum();
    afx_msg void OnReportBug();
    afx_msg void OnMakeSuggestion();
    afx_msg LRESULT OnActivateWebBrowser(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDataProviderLoginMessage(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnStreamingStatus(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnUpdateAutoRun(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnChaosScoreReady(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnLevel2NoData(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnLevel1QuoteMessage(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnLevel2QuoteMessage(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnNewsItemMessage(WPARAM wParam, LPARAM lParam);

    int m_bQuotesBlocked = 0;     // the quote and news channels are not fed while 1
    int m_bStreamingRestart = 0;  // the next streaming state rebuilds the streamed symbols
    int m_bDataProviderLogin = 0; // a data-provider login is under way
    int m_bInternalBrowserFirstUse = 1;
    // ---- start-up completion, a new user's first run and changed settings
public:
    static constexpr UINT_PTR kFirstTrainingTimer = 17; // a new user's first training run
    static constexpr UINT_PTR kGettingStartedTimer = 18;

    // Keeps the computer's clock while "KeepTime" is 1: the keeper is made once and started with
    // the view; with 0 it goes.
    void UpdateTimeKeeping();
    BOOL IsNewUser() const { return m_bNewUser; }
    int IsGettingStartedCompleted() const { return m_bGettingStartedCompleted; }

protected:
    // Timers 17 and 18: TRUE when the tick was one of them.
    BOOL OnStartupTimer(UINT_PTR id);
    void RunFirstTraining();
    void RunGettingStarted();
    // A start of a user who is not new: counted, and on the second to fourth the information
    // shown once, then the forum's page.
    void CountStart();
    afx_msg LRESULT OnSettingChanged(WPARAM wParam, LPARAM lParam);
    // ---- the update check, the web and the tool commands
public:
    // How long the view's destruction waits for a running automatic check.
    static constexpr DWORD kUpdateCheckWaitMs = 30000;

    // Ends a previous updater, then makes the updater's object for this view; 1 when it exists.
    int StartUpdater();
    // The automatic check on its worker, unless one runs, the view closes or the computer is
    // offline.
    void StartAutoUpdateCheck();
    BOOL IsUpdateCheckRunning() const;
    // The body of the automatic check: the worker's own updater, never the view's.
    static void AutoUpdateCheck(const std::shared_ptr<TAutoUpdateRun>& run);
    // Asks a running automatic check to end and waits for it (up to milliseconds); FALSE when it
    // still runs. Its worker keeps what it uses until it ends.
    BOOL EndAutoUpdateCheck(DWORD milliseconds);
    IDispatch* GetUpdater() const { return m_pUpdater.Get(); }

protected:
    afx_msg void OnCheckForUpdates();
    afx_msg LRESULT OnUpdaterClosed(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnShowViewRequest(WPARAM wParam, LPARAM lParam);
    afx_msg void OnToolCommand(UINT id);
    afx_msg void OnWebLinkCommand(UINT id);
    afx_msg void OnMakerPageCommand(UINT id);
    afx_msg void OnFavorite(UINT id);

    ComPtr<IDispatch> m_pUpdater; // while a manual check or the updater's dialog is active
    std::shared_ptr<TAutoUpdateRun> m_pAutoUpdateRun; // the last automatic check, shared with its worker
};
