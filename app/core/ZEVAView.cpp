/*
 * Runs the application's main form: a navigation tree on the left, the current view on the right,
 * and a splitter that can be dragged between them. OnInitialUpdate does the one-time setup in a
 * fixed order, taking the program manager and the engine container from the document and passing
 * them to the systems handler and the view handler. Layout works in differences rather than
 * absolute positions: size messages, splitter moves and the collapsing pane all end in LayoutBy,
 * and m_bResizing tells it that the form's own right edge stands still. Tree clicks and the
 * previous-view command reach the view handler as a packed view id. OnDestroy ends the workers
 * before it takes down what they use, and the destructor frees the objects the view owns.
 */
#include "app/core/ZEVAView.h"

#include "app/core/FundamentalDataEvents.h"
#include "app/core/MainFrame.h"
#include "app/core/MainViewHandle.h"
#include "app/core/ZEVAApp.h"
#include "app/core/ZEVACommands.h"
#include "app/core/ZEVADoc.h"
#include "app/core/ZEVAViewResource.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "platform/core/HostApplication.h"
#include "platform/core/MessageMap.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/Dialog.h"
#include "platform/gui/Windows.h"
#include "platform/module/App.h"
#include "platform/module/ModuleState.h"
#include "platform/module/Profile.h"
#include "uilib/MenuExt.h"
#include "uilib/WindowLayout.h"

namespace {

constexpr LPCSTR kSettings = "Settings";

// How far the pin and the view caption, and the message text and the header bar, travel when the
// pane collapses: the splitter's edge less what the collapsed pane keeps.
constexpr int kPinTravelMargin = 23;
// The message text and the header bar are widened by the same distance they travel, so their right
// edges stay put. With the splitter's edge at 200 they travel 180, while the pin and the view
// caption travel 177.
constexpr int kTextTravelMargin = 20;

// The caller owns the returned list, and the result is a list object even on failure: if a bitmap
// does not load or the list cannot be created, it comes back without images.
CImageList* LoadNavigationImages(UINT images, UINT mask)
{
    auto* list = new CImageList;
    const HINSTANCE instance = AfxFindResourceHandle();
    CBitmap bitmap, maskBitmap;
    bitmap.Attach(::LoadBitmap(instance, MAKEINTRESOURCE(images)));
    maskBitmap.Attach(::LoadBitmap(instance, MAKEINTRESOURCE(mask)));
    // Starts with no images and grows by four at a time. The number of images added follows from
    // the width of the bitmap, so a strip 160 pixels wide gives ten images of 16.
    if (bitmap.m_hObject && maskBitmap.m_hObject && list->Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 4))
        list->Add(&bitmap, &maskBitmap);
    return list;
}

// A tool bar that only lends its button images: never shown. Deleted (null) when its window or
// its resource cannot be made.
void CreateImageToolBar(CToolBar*& bar, CWnd* parent, UINT resource)
{
    if (!bar) return;
    const DWORD style = WS_CHILD | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC | CBRS_GRIPPER;
    if (bar->CreateEx(parent, TBSTYLE_FLAT, style) && bar->LoadToolBar(resource)) return;
    // LoadToolBar can fail after CreateEx has already made the window, so the window goes before
    // its object. The pointer is passed by reference, so the caller's member becomes null and
    // later code only has to test that.
    if (bar->GetSafeHwnd()) bar->DestroyWindow();
    delete bar;
    bar = nullptr;
}

// The button is hidden, not removed: it keeps its place in the bar, and the same message with
// FALSE brings it back. Nothing happens for a bar whose window does not exist.
void HideToolBarButton(CToolBar& bar, UINT command)
{
    if (bar.GetSafeHwnd()) bar.SendMessage(TB_HIDEBUTTON, command, MAKELPARAM(TRUE, 0));
}

void MoveBy(CWnd* parent, CWnd& child, int dx)
{
    OffsetChildWindow(parent, &child, dx, 0, TRUE, FALSE);
}

// Statics keep their own off-screen picture: it follows the new size.
void ResizeStatic(CWnd* parent, CStaticExt& label, int dx, int dy)
{
    if (dx || dy) label.ResizeBy(parent, dx, dy);
}

} // namespace

// Several window messages below are mapped with ON_MESSAGE instead of their typed macros, so the
// handlers get the raw parameters and decide themselves whether and when Default() runs. The three
// prediction training commands share one handler, while the trade system has separate handlers for
// start and stop.
IMPLEMENT_DYNCREATE(CZEVAView, CFormView)

BEGIN_MESSAGE_MAP(CZEVAView, CFormView)
ON_WM_DESTROY()
ON_WM_TIMER()
ON_MESSAGE(WM_SIZE, &CZEVAView::OnSizeMessage)
ON_MESSAGE(WM_SYSCOLORCHANGE, &CZEVAView::OnSysColorChangeMessage)
ON_MESSAGE(WM_CTLCOLORDLG, &CZEVAView::OnCtlColorDlg)
ON_MESSAGE(WM_SETCURSOR, &CZEVAView::OnSetCursorMessage)
ON_MESSAGE(WM_LBUTTONDOWN, &CZEVAView::OnLButtonDownMessage)
ON_MESSAGE(WM_MOUSEMOVE, &CZEVAView::OnMouseMoveMessage)
ON_MESSAGE(WM_LBUTTONUP, &CZEVAView::OnLButtonUpMessage)
ON_MESSAGE(UM_CONTROLMOUSEMOVE, &CZEVAView::OnControlMouseMove)
ON_MESSAGE(UM_PUSHPINCLICKED, &CZEVAView::OnPushPinClicked)
ON_MESSAGE(UM_PROGRESSCLICK, &CZEVAView::OnControlClick)
ON_NOTIFY(TVN_SELCHANGED, IDC_NAVIGATION_TREE, &CZEVAView::OnTreeSelChanged)
ON_COMMAND(ID_VIEW_PREVIOUS_VIEW, &CZEVAView::OnPreviousView)
ON_COMMAND(IDC_NAVIGATION_CAPTION, &CZEVAView::OnNavigationCaptionClicked)
ON_COMMAND(IDC_VERTICAL_CAPTION, &CZEVAView::OnNavigationCaptionClicked)
// ---- training
ON_COMMAND(ID_TRAINING_PREDSYS, &CZEVAView::OnTrainingPredSys)
ON_COMMAND(ID_START_PREDSYS_TRAINING, &CZEVAView::OnTrainingPredSys)
ON_COMMAND(ID_STOP_PREDSYS_TRAINING, &CZEVAView::OnTrainingPredSys)
ON_COMMAND(ID_TRAINING_TRADESYS, &CZEVAView::OnTrainingTradeSys)
ON_COMMAND(ID_START_TRADESYS_TRAINING, &CZEVAView::OnStartTradeTraining)
ON_COMMAND(ID_START_TRAINING, &CZEVAView::OnStartTradeTraining)
ON_COMMAND(ID_STOP_TRADESYS_TRAINING, &CZEVAView::OnStopTradeTraining)
ON_COMMAND(ID_STOP_TRAINING, &CZEVAView::OnStopTradeTraining)
ON_COMMAND(ID_RESET_PREDSYS, &CZEVAView::OnResetPredSys)
ON_COMMAND(ID_RESET_TRADESYS, &CZEVAView::OnResetTradeSys)
ON_UPDATE_COMMAND_UI(ID_TRAINING_PREDSYS, &CZEVAView::OnUpdateTrainingPredSys)
ON_UPDATE_COMMAND_UI(ID_START_PREDSYS_TRAINING, &CZEVAView::OnUpdateStartPredSysTraining)
ON_UPDATE_COMMAND_UI(ID_STOP_PREDSYS_TRAINING, &CZEVAView::OnUpdateStopPredSysTraining)
ON_UPDATE_COMMAND_UI(ID_TRAINING_TRADESYS, &CZEVAView::OnUpdateTrainingTradeSys)
ON_UPDATE_COMMAND_UI(ID_START_TRADESYS_TRAINING, &CZEVAView::OnUpdateStartTradeSysTraining)
ON_UPDATE_COMMAND_UI(ID_START_TRAINING, &CZEVAView::OnUpdateStartTraining)
ON_UPDATE_COMMAND_UI(ID_STOP_TRADESYS_TRAINING, &CZEVAView::OnUpdateStopTradeSysTraining)
ON_UPDATE_COMMAND_UI(ID_STOP_TRAINING, &CZEVAView::OnUpdateStopTraining)
ON_UPDATE_COMMAND_UI(ID_RESET_PREDSYS, &CZEVAView::OnUpdateResetPredSys)
ON_UPDATE_COMMAND_UI(ID_RESET_TRADESYS, &CZEVAView::OnUpdateResetTradeSys)
ON_MESSAGE(UM_TRAININGPHASE, &CZEVAView::OnTrainingPhase)
ON_MESSAGE(UM_GENERATIONDONE, &CZEVAView::OnGenerationDone)
ON_MESSAGE(UM_SOLUTIONSRESET, &CZEVAView::OnSolutionsReset)
// ---- application messages
ON_MESSAGE(UM_WEBRETRIEVALERROR, &CZEVAView::OnShowMessage)
ON_MESSAGE(UM_SETTRAININGSTATUS, &CZEVAView::OnSetTrainingStatus)
ON_MESSAGE(UM_SETMODIFIED, &CZEVAView::OnSetModified)
ON_MESSAGE(UM_FILECLEARED, &CZEVAView::OnFileCleared)
ON_MESSAGE(UM_DATARELOADQUERY, &CZEVAView::OnLoadingData)
ON_MESSAGE(UM_ENGINESLINKED, &CZEVAView::OnEnginesLinked)
ON_MESSAGE(UM_OPENINGFILE, &CZEVAView::OnOpeningFile)
ON_MESSAGE(UM_STOPTRAINING, &CZEVAView::OnStopTrainingRequest)
ON_MESSAGE(UM_MAINWNDMINIMIZED, &CZEVAView::OnWindowMinimized)
ON_MESSAGE(UM_SHOWMESSAGEONCE, &CZEVAView::OnShowMessageOnce)
ON_MESSAGE(UM_PORTFOLIOOPENED, &CZEVAView::OnPortfolioOpened)
ON_MESSAGE(UM_PREDSYSTRAINING, &CZEVAView::OnPredSysTrainingEvent)
ON_MESSAGE(UM_APPCLOSING, &CZEVAView::OnPrepareClose)
ON_MESSAGE(UM_MAINVIEWQUERY, &CZEVAView::OnQueryState)
ON_MESSAGE(UM_UPDATECPUTARGETS, &CZEVAView::OnUpdateCPUTargetsRequest)
ON_MESSAGE(UM_TRADESYSTEMTYPE, &CZEVAView::OnTradeSystemType)
ON_MESSAGE(UM_PREDSYSRESULTS, &CZEVAView::OnPredSysResults)
ON_MESSAGE(UM_TRADESYSRESULTS, &CZEVAView::OnTradeSysResults)
ON_MESSAGE(UM_TRADESYSTRAINING, &CZEVAView::OnTradeSysTrainingEvent)
ON_MESSAGE(UM_TRADESYSDATALOADED, &CZEVAView::OnTradeSysDataLoaded)
ON_MESSAGE(UM_STARTUPCOMPLETE, &CZEVAView::OnStartupComplete)
// ---- data and new files
ON_MESSAGE(UM_DATALOADED, &CZEVAView::OnDataLoaded)
ON_MESSAGE(UM_TRAINPORTFOLIO, &CZEVAView::OnTrainPortfolio)
ON_MESSAGE(UM_FILEOPENED, &CZEVAView::OnFileOpened)
ON_MESSAGE(UM_FILEINITIALIZED, &CZEVAView::OnFileInitialized)
ON_MESSAGE(UM_RELOADREQUEST, &CZEVAView::OnReloadRequest)
ON_MESSAGE(UM_DATARELOADED, &CZEVAView::OnDataReloaded)
ON_MESSAGE(UM_SETSTATUSTEXT, &CZEVAView::OnWorkerStatus)
ON_MESSAGE(UM_CREATEPREDICTIONFILE, &CZEVAView::OnCreatePredictionFile)
ON_COMMAND(ID_DATA_RELOAD, &CZEVAView::OnReloadData)
ON_COMMAND(ID_FILE_NEW_PREDICTION, &CZEVAView::OnFileNewPrediction)
// ---- navigation
ON_NOTIFY(TVN_KEYDOWN, IDC_NAVIGATION_TREE, &CZEVAView::OnTreeKeyDown)
ON_MESSAGE(WM_HELP, &CZEVAView::OnHelpMessage)
ON_COMMAND(ID_VIEW_ADVANCED_NAVIGATION, &CZEVAView::OnAdvancedNavigation)
ON_UPDATE_COMMAND_UI(ID_VIEW_ADVANCED_NAVIGATION, &CZEVAView::OnUpdateAdvancedNavigation)
ON_COMMAND(ID_VIEW_PORTFOLIO_MANAGEMENT, &CZEVAView::OnShowManagementView)
ON_UPDATE_COMMAND_UI(ID_VIEW_PORTFOLIO_MANAGEMENT, &CZEVAView::OnUpdateShowManagementView)
ON_COMMAND(ID_VIEW_ADV_GRAPHS, &CZEVAView::OnShowAdvGraphs)
ON_UPDATE_COMMAND_UI(ID_VIEW_ADV_GRAPHS, &CZEVAView::OnUpdateShowAdvGraphs)
ON_COMMAND(ID_VIEW_NAVIGATION_IMAGES, &CZEVAView::OnNavigationImages)
ON_UPDATE_COMMAND_UI(ID_VIEW_NAVIGATION_IMAGES, &CZEVAView::OnUpdateNavigationImages)
ON_COMMAND(ID_VIEW_FULLSCREEN, &CZEVAView::OnFullScreen)
ON_COMMAND(ID_VIEW_MENU, &CZEVAView::OnMenuBar)
ON_UPDATE_COMMAND_UI(ID_VIEW_MENU, &CZEVAView::OnUpdateMenuBar)
ON_COMMAND(ID_VIEW_STDLARGE, &CZEVAView::OnStdLargeBar)
ON_UPDATE_COMMAND_UI(ID_VIEW_STDLARGE, &CZEVAView::OnUpdateStdLargeBar)
ON_COMMAND(ID_VIEW_STDSMALL, &CZEVAView::OnStdSmallBar)
ON_UPDATE_COMMAND_UI(ID_VIEW_STDSMALL, &CZEVAView::OnUpdateStdSmallBar)
ON_COMMAND(ID_VIEW_ZEVATOOLS, &CZEVAView::OnToolsBar)
ON_UPDATE_COMMAND_UI(ID_VIEW_ZEVATOOLS, &CZEVAView::OnUpdateToolsBar)
ON_COMMAND(ID_VIEW_STATUS_BAR, &CZEVAView::OnStatusBar)
ON_UPDATE_COMMAND_UI(ID_VIEW_STATUS_BAR, &CZEVAView::OnUpdateStatusBar)
ON_COMMAND_RANGE(ID_NAVIGATION_FIRST, ID_NAVIGATION_LAST, &CZEVAView::OnNavigationItem)
ON_COMMAND(ID_TRAY_RESTORE, &CZEVAView::OnTrayRestoreCommand)
// ---- downloads and fundamental data
ON_COMMAND(ID_DATA_DOWNLOAD, &CZEVAView::OnDownloadData)
ON_MESSAGE(UM_DOWNLOADREQUEST, &CZEVAView::OnDownloadRequest)
ON_MESSAGE(UM_FETCHDONE, &CZEVAView::OnFileDownloaded)
ON_MESSAGE(UM_FUNDAMENTALDATARETRIEVED, &CZEVAView::OnFundamentalDataRetrieved)
// ---- files, the portfolio, online and support
ON_COMMAND(ID_FILE_OPEN, &CZEVAView::OnFileOpenCommand)
ON_UPDATE_COMMAND_UI(ID_FILE_OPEN, &CZEVAView::OnUpdateFileOpenCommand)
ON_COMMAND(ID_FILE_SAVE, &CZEVAView::OnFileSaveCommand)
ON_UPDATE_COMMAND_UI(ID_FILE_SAVE, &CZEVAView::OnUpdateFileSaveCommand)
ON_COMMAND(ID_FILE_SAVE_AS, &CZEVAView::OnFileSaveAsCommand)
ON_UPDATE_COMMAND_UI(ID_FILE_SAVE_AS, &CZEVAView::OnUpdateFileSaveAsCommand)
ON_COMMAND(ID_FILE_DELETE, &CZEVAView::OnFileDeleteCommand)
ON_UPDATE_COMMAND_UI(ID_FILE_DELETE, &CZEVAView::OnUpdateFileSaveAsCommand)
ON_COMMAND(ID_FILE_SEND_MAIL, &CZEVAView::OnFileSendMailCommand)
ON_UPDATE_COMMAND_UI(ID_FILE_SEND_MAIL, &CZEVAView::OnUpdateFileSendMailCommand)
ON_UPDATE_COMMAND_UI(ID_FILE_PRINT, &CZEVAView::OnUpdateFilePrintCommand)
ON_UPDATE_COMMAND_UI(ID_APP_EXIT, &CZEVAView::OnUpdateAppExitCommand)
ON_COMMAND(ID_PORTFOLIO_NEW, &CZEVAView::OnPortfolioNew)
ON_UPDATE_COMMAND_UI(ID_PORTFOLIO_NEW, &CZEVAView::OnUpdatePortfolioFileCommand)
ON_COMMAND(ID_PORTFOLIO_OPEN, &CZEVAView::OnPortfolioOpen)
ON_UPDATE_COMMAND_UI(ID_PORTFOLIO_OPEN, &CZEVAView::OnUpdatePortfolioFileCommand)
ON_COMMAND(ID_PORTFOLIO_SAVE, &CZEVAView::OnPortfolioSave)
ON_UPDATE_COMMAND_UI(ID_PORTFOLIO_SAVE, &CZEVAView::OnUpdatePortfolioSave)
ON_COMMAND(ID_PORTFOLIO_SAVEAS, &CZEVAView::OnPortfolioSaveAs)
ON_COMMAND(ID_PORTFOLIO_FIRST_FILE, &CZEVAView::OnPortfolioFirstFile)
ON_UPDATE_COMMAND_UI(ID_PORTFOLIO_FIRST_FILE, &CZEVAView::OnUpdatePortfolioFirstOrPrevious)
ON_COMMAND(ID_PORTFOLIO_PREVIOUS_FILE, &CZEVAView::OnPortfolioPreviousFile)
ON_UPDATE_COMMAND_UI(ID_PORTFOLIO_PREVIOUS_FILE, &CZEVAView::OnUpdatePortfolioFirstOrPrevious)
ON_COMMAND(ID_PORTFOLIO_NEXT_FILE, &CZEVAView::OnPortfolioNextFile)
ON_UPDATE_COMMAND_UI(ID_PORTFOLIO_NEXT_FILE, &CZEVAView::OnUpdatePortfolioNextOrLast)
ON_COMMAND(ID_PORTFOLIO_LAST_FILE, &CZEVAView::OnPortfolioLastFile)
ON_UPDATE_COMMAND_UI(ID_PORTFOLIO_LAST_FILE, &CZEVAView::OnUpdatePortfolioNextOrLast)
ON_UPDATE_COMMAND_UI(ID_DATA_DOWNLOAD, &CZEVAView::OnUpdateDownloadData)
ON_COMMAND(ID_PORTFOLIO_DELETE_ALL_QUOTES, &CZEVAView::OnDeleteAllQuotes)
ON_COMMAND(ID_DATA_DOWNLOAD_ALL, &CZEVAView::OnDownloadAllInvestments)
ON_UPDATE_COMMAND_UI(ID_DATA_DOWNLOAD_ALL, &CZEVAView::OnUpdateDownloadAllInvestments)
ON_UPDATE_COMMAND_UI(ID_PORTFOLIO_DELETE_ALL_QUOTES, &CZEVAView::OnUpdateDeleteAllQuotes)
ON_COMMAND(ID_PORTFOLIO_AT_HOME, &CZEVAView::OnAtHome)
ON_UPDATE_COMMAND_UI(ID_PORTFOLIO_AT_HOME, &CZEVAView::OnUpdateAtHome)
ON_COMMAND(ID_PORTFOLIO_AWAY_FROM_HOME, &CZEVAView::OnAwayFromHome)
ON_COMMAND(ID_PORTFOLIO_UPLOADS_ON, &CZEVAView::OnUploadsOff)
ON_UPDATE_COMMAND_UI(ID_PORTFOLIO_UPLOADS_ON, &CZEVAView::OnUpdateUploadButton)
ON_COMMAND(ID_PORTFOLIO_UPLOADS_OFF, &CZEVAView::OnUploadsOn)
ON_UPDATE_COMMAND_UI(ID_PORTFOLIO_UPLOADS_OFF, &CZEVAView::OnUpdateUploadButton)
ON_UPDATE_COMMAND_UI(ID_PORTFOLIO_SELECT_INVESTMENT, &CZEVAView::OnUpdatePortfolioViewCommand)
ON_UPDATE_COMMAND_UI(ID_PORTFOLIO_EDIT_ITEM, &CZEVAView::OnUpdatePortfolioViewCommand)
ON_UPDATE_COMMAND_UI(ID_PORTFOLIO_DELETE_ITEM, &CZEVAView::OnUpdatePortfolioViewCommand)
ON_UPDATE_COMMAND_UI(ID_PORTFOLIO_ADD_GROUP, &CZEVAView::OnUpdatePortfolioViewCommand)
ON_UPDATE_COMMAND_UI(ID_PORTFOLIO_ADD_INVESTMENT, &CZEVAView::OnUpdatePortfolioViewCommand)
ON_UPDATE_COMMAND_UI(ID_PORTFOLIO_ADD_ZEVAFILE, &CZEVAView::OnUpdatePortfolioViewCommand)
ON_UPDATE_COMMAND_UI(ID_PORTFOLIO_OPEN_UNREAD_NEWS, &CZEVAView::OnUpdatePortfolioViewCommand)
ON_UPDATE_COMMAND_UI(ID_PORTFOLIO_MARK_NEWS_READ, &CZEVAView::OnUpdatePortfolioViewCommand)
ON_UPDATE_COMMAND_UI(ID_PORTFOLIO_REPORTS, &CZEVAView::OnUpdatePortfolioViewCommand)
ON_UPDATE_COMMAND_UI(ID_PORTFOLIO_TICKER_WINDOW, &CZEVAView::OnUpdatePortfolioViewCommand)
ON_UPDATE_COMMAND_UI(ID_PORTFOLIO_MOVE_UP, &CZEVAView::OnUpdatePortfolioViewCommand)
ON_UPDATE_COMMAND_UI(ID_PORTFOLIO_MOVE_DOWN, &CZEVAView::OnUpdatePortfolioViewCommand)
ON_COMMAND(ID_ONLINE_WORKOFFLINE, &CZEVAView::OnWorkOffline)
ON_UPDATE_COMMAND_UI(ID_ONLINE_WORKOFFLINE, &CZEVAView::OnUpdateWorkOffline)
ON_COMMAND(ID_ONLINE_FORUM, &CZEVAView::OnForum)
ON_COMMAND(ID_HELP_REPORT_BUG, &CZEVAView::OnReportBug)
ON_COMMAND(ID_HELP_SUGGESTION, &CZEVAView::OnMakeSuggestion)
ON_MESSAGE(UM_ACTIVATEWEBBROWSER, &CZEVAView::OnActivateWebBrowser)
ON_MESSAGE(UM_DATAPROVIDERLOGIN, &CZEVAView::OnDataProviderLoginMessage)
ON_MESSAGE(UM_STREAMINGSTATUS, &CZEVAView::OnStreamingStatus)
ON_MESSAGE(UM_UPDATEAUTORUN, &CZEVAView::OnUpdateAutoRun)
ON_MESSAGE(UM_CHAOSSCOREREADY, &CZEVAView::OnChaosScoreReady)
ON_MESSAGE(UM_QUEUEVIEWREQUEST, &CZEVAView::OnLevel2NoData)
ON_MESSAGE(UM_LEVEL1QUOTE, &CZEVAView::OnLevel1QuoteMessage)
ON_MESSAGE(UM_LEVEL2QUOTE, &CZEVAView::OnLevel2QuoteMessage)
ON_MESSAGE(UM_NEWSITEM, &CZEVAView::OnNewsItemMessage)
// ---- start-up completion and changed settings
ON_MESSAGE(UM_SETTINGCHANGED, &CZEVAView::OnSettingChanged)
// ---- the update check, the web and the tool commands
ON_COMMAND(ID_HELP_CHECK_UPDATES, &CZEVAView::OnCheckForUpdates)
ON_MESSAGE(UM_UPDATERCLOSED, &CZEVAView::OnUpdaterClosed)
ON_MESSAGE(UM_SHOWVIEWREQUEST, &CZEVAView::OnShowViewRequest)
ON_COMMAND_RANGE(ID_TOOLS_ADVCHARTING, ID_TOOLS_ADVCHARTING, &CZEVAView::OnToolCommand)
ON_COMMAND_RANGE(ID_TOOLS_QUICKANALYSIS, ID_TOOLS_QUICKANALYSIS, &CZEVAView::OnToolCommand)
ON_COMMAND_RANGE(ID_TOOLS_BROKERAGE_RATINGS, ID_TOOLS_BROKERAGE_RATINGS, &CZEVAView::OnToolCommand)
ON_COMMAND_RANGE(ID_TOOLS_EARNINGS, ID_TOOLS_EARNINGS, &CZEVAView::OnToolCommand)
ON_COMMAND_RANGE(ID_TOOLS_PROFITLOSS, ID_TOOLS_PROFITLOSS, &CZEVAView::OnToolCommand)
ON_COMMAND_RANGE(ID_TOOLS_MAX_DRAWDOWN, ID_TOOLS_MAX_DRAWDOWN, &CZEVAView::OnToolCommand)
ON_COMMAND_RANGE(ID_TOOLS_STOPS_EXITS, ID_TOOLS_STOPS_EXITS, &CZEVAView::OnToolCommand)
ON_COMMAND_RANGE(ID_TOOLS_PRICE_DIFFERENCE, ID_TOOLS_PRICE_DIFFERENCE, &CZEVAView::OnToolCommand)
ON_COMMAND_RANGE(ID_TOOLS_AUTOCORRELATION, ID_TOOLS_AUTOCORRELATION, &CZEVAView::OnToolCommand)
ON_COMMAND_RANGE(ID_TOOLS_CROSSCORRELATION, ID_TOOLS_CROSSCORRELATION, &CZEVAView::OnToolCommand)
ON_COMMAND_RANGE(ID_TOOLS_VOLATILITY, ID_TOOLS_VOLATILITY, &CZEVAView::OnToolCommand)
ON_COMMAND_RANGE(ID_TOOLS_CYCLEANALYSIS, ID_TOOLS_CYCLEANALYSIS, &CZEVAView::OnToolCommand)
ON_COMMAND_RANGE(ID_TOOLS_CHANCE_OF_SUCCESS, ID_TOOLS_CHANCE_OF_SUCCESS, &CZEVAView::OnToolCommand)
ON_COMMAND_RANGE(ID_TOOLS_PRESCREENER, ID_TOOLS_PRESCREENER, &CZEVAView::OnToolCommand)
ON_COMMAND_RANGE(ID_TOOLS_WEBBROWSER, ID_TOOLS_WEBBROWSER, &CZEVAView::OnToolCommand)
ON_COMMAND_RANGE(ID_ONLINE_LOOKUP_SYMBOL, ID_ONLINE_LOOKUP_SYMBOL, &CZEVAView::OnWebLinkCommand)
ON_COMMAND_RANGE(ID_ONLINE_SECTOR_ANALYSIS, ID_ONLINE_SECTOR_ANALYSIS, &CZEVAView::OnWebLinkCommand)
ON_COMMAND_RANGE(ID_ONLINE_STOCK_SCREENER, ID_ONLINE_STOCK_SCREENER, &CZEVAView::OnWebLinkCommand)
ON_COMMAND_RANGE(ID_HELP_FAQ, ID_HELP_FAQ, &CZEVAView::OnMakerPageCommand)
ON_COMMAND_RANGE(ID_HELP_CURRENT_ISSUES, ID_HELP_CURRENT_ISSUES, &CZEVAView::OnMakerPageCommand)
ON_COMMAND_RANGE(ID_HELP_MAKER_ONLINE, ID_HELP_MAKER_ONLINE, &CZEVAView::OnMakerPageCommand)
ON_COMMAND_RANGE(ID_FAVORITES_FIRST, ID_FAVORITES_LAST, &CZEVAView::OnFavorite)
END_MESSAGE_MAP()

// ---- construction and destruction -------------------------------------------------------------------

CZEVAView::CZEVAView() : CFormView(IDD_ZEVA_FORM)
{
    // Only the objects are made here; the form has no window yet. OnInitialUpdate replaces both
    // image lists with loaded ones, gives the tool bars and the systems handler their windows, and
    // may leave either tool bar pointer null.
    m_pNavImages = new CImageList;
    m_pNavDisabledImages = new CImageList;
    m_pMainToolBar = new CToolBar;
    m_pFileToolBar = new CToolBar;
    m_pSystemsHandler = new CZEVASystemsHandler;
    // These are shared system cursors, so nothing destroys them later.
    m_hWaitCursor = ::LoadCursor(nullptr, IDC_WAIT);
    m_hSizeCursor = ::LoadCursor(nullptr, IDC_SIZEWE);
}

CZEVAView::~CZEVAView()
{
    // OnDestroy makes the same three calls. They are repeated here for a view that is deleted
    // without having received WM_DESTROY, and they come first because a worker may still use what
    // is freed below.
    WaitForDataWorkers(kDataWorkerWaitMs);
    DisconnectFundamentalSink();
    FreeDeferredDownloadJobs();
    delete m_pNavImages;
    delete m_pNavDisabledImages;
    // Either pointer is null when CreateImageToolBar gave up on it; the window test skips it and
    // deleting null does nothing.
    for (CToolBar* bar : {m_pMainToolBar, m_pFileToolBar}) {
        if (bar && bar->GetSafeHwnd()) bar->DestroyWindow();
        delete bar;
    }
    // Counterpart of InitializeStreamingWnd in OnInitialUpdate. The container is the document's
    // and is only borrowed here, so the document must still exist at this point.
    if (m_pCOMContainer && m_pCOMContainer->m_pTickerbook)
        m_pCOMContainer->m_pTickerbook->DestroyStreamingWnd();
    delete m_pBackgroundBrush;
    if (m_pSystemsHandler && m_pSystemsHandler->GetSafeHwnd()) m_pSystemsHandler->DestroyWindow();
    delete m_pSystemsHandler;
    // Interface pointers have to be released while COM is still initialized on this thread, so
    // Uninitialize comes last.
    m_pUpdater.Release();
    m_pAutoUpdateRun.reset();
    m_CoInitializer.Uninitialize();
}

CZEVADoc* CZEVAView::GetDocument() const
{
    // Gives null when the view has no document or one of another class, which is why
    // OnInitialUpdate tests the result before it reads from it.
    return dynamic_cast<CZEVADoc*>(CView::GetDocument());
}

void CZEVAView::DoDataExchange(CDataExchange* pDX)
{
    // Runs again with every UpdateData call, not just the first. The window tests on the two pins
    // keep them from being subclassed a second time.
    CFormView::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_HEADER_BAR, m_HeaderBar);
    DDX_Control(pDX, IDC_MESSAGE_TEXT, m_MessageText);
    DDX_Control(pDX, IDC_SPLITTER_BORDER, m_SplitterBorder);
    DDX_Control(pDX, IDC_NAVIGATION_CAPTION, m_NavigationCaption);
    DDX_Control(pDX, IDC_VERTICAL_CAPTION, m_VerticalCaption);
    DDX_Control(pDX, IDC_VIEW_CAPTION, m_ViewCaption);
    DDX_Control(pDX, IDC_NAVIGATION_TREE, m_NavigationTree);
    // The pins take over their buttons themselves (owner drawing, their images).
    if (!m_NavigationPin.GetSafeHwnd()) m_NavigationPin.SubclassDlgItem(IDC_NAVIGATION_PIN, this);
    if (!m_ViewPin.GetSafeHwnd()) m_ViewPin.SubclassDlgItem(IDC_VIEW_PIN, this);
}

// ---- the initial update ------------------------------------------------------------------------------

void CZEVAView::OnInitialUpdate()
{
    // The base class runs the first data exchange, which attaches the control members to their
    // windows. Everything below works on those controls, so this call has to come first.
    CFormView::OnInitialUpdate();
    // The framework can call OnInitialUpdate again for the same view, for instance when another
    // document is opened in the same frame, so the setup is guarded. The flag is set only at the
    // end of the block; while it is still FALSE, ApplySystemColors does not broadcast the colour
    // change and OnTreeSelChanged ignores selections.
    if (!m_bInitialized) {
        // The file tool bar: its buttons give the navigation menu its images.
        CreateImageToolBar(m_pFileToolBar, this, IDR_FILE_TOOLBAR);

        CZEVADoc* document = GetDocument();
        if (document) {
            m_pProgMngr = document->GetProgramManager();
            m_pCOMContainer = document->GetContainer();
            m_pGeneticInfoChart = document->GetGeneticInfoChart();
            SetMainViewHandle(m_hWnd);
        }
        // The cast leaves m_pMainFrame null when the application's main window is of another
        // class, so each later use of it tests the pointer.
        if (auto* app = static_cast<CWinApp*>(QxGetHostApplication()))
            m_pMainFrame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
        AttachToProgramManager();

        if (m_pCOMContainer) {
            // A container without a tickerbook counts as a hard error: _com_issue_error throws,
            // the rest of the setup is skipped and m_bInitialized stays FALSE. The streaming
            // permission and the program manager are handed over before the streaming window is
            // set up.
            ITickerbook* book = m_pCOMContainer->m_pTickerbook;
            if (!book) _com_issue_error(E_POINTER);
            ThrowIfFailed(book->put_AllowStreamingData(m_pProgMngr ? m_pProgMngr->m_bAllowStreamingData : 0));
            ThrowIfFailed(book->AttachProgramManager(m_pProgMngr));
            HWND self = m_hWnd;
            ThrowIfFailed(book->InitializeStreamingWnd(&self));
        }

        // The handler keeps the address of m_TrainingFlags and both sides read and write it. Its
        // window is therefore destroyed in OnDestroy, or at the latest in the destructor, while
        // that member still exists.
        if (m_pSystemsHandler) m_pSystemsHandler->Create(this, document, &m_TrainingFlags);

        CreateImageToolBar(m_pMainToolBar, this, IDR_MAINTOOLBAR);
        if (m_pMainToolBar && m_pMainFrame && m_pMainFrame->m_pMenuBar)
            m_pMainFrame->m_pMenuBar->AddToolBarImages(m_pMainToolBar);
        if (m_pMainFrame) {
            HideToolBarButton(m_pMainFrame->m_wndStdBar, ID_PORTFOLIO_AWAY_FROM_HOME);
            HideToolBarButton(m_pMainFrame->m_wndStdSmallBar, ID_PORTFOLIO_AWAY_FROM_HOME);
        }

        SetUpFavorites();
        ResizeParentToFit();

        m_HeaderBar.SetPos(100);
        m_HeaderBar.Redraw();
        m_HeaderBar.SetFontWeight(700);
        m_HeaderBar.SetFontHeight(16);
        m_HeaderBar.SetFontFace("MS Sans Serif");
        m_HeaderBar.SetDisplayType(1, FALSE);

        // The view colours its labels in its scheme; a colour change reaching them alone keeps it.
        for (CStaticExt* label : {&m_NavigationCaption, &m_VerticalCaption, &m_ViewCaption, &m_MessageText}) {
            label->SetFollowSysColor(FALSE);
            label->PrepareMemoryDC();
        }
        m_NavigationCaption.SetFontWeight(700);
        m_NavigationCaption.SetFontHeight(16);
        m_NavigationCaption.SetFontFace("Arial");
        m_NavigationCaption.SetText("  Navigation");
        m_VerticalCaption.SetFontWeight(700);
        m_VerticalCaption.SetFontHeight(16);
        m_VerticalCaption.SetFontFace("Arial");
        m_VerticalCaption.SetAngle(270);
        m_VerticalCaption.SetText("        Navigation");
        // The pin draws only its picture; its window text is what a screen reader says of it.
        m_NavigationPin.SetWindowText("Navigation");
        m_ViewCaption.SetFontHeight(25);
        m_ViewCaption.SetFontWeight(600);

        ApplySystemColors();

        // The constructor's lists are swapped for the loaded ones. A tree control does not take
        // ownership of its normal image list, so the view keeps both lists and deletes them in its
        // destructor.
        delete m_pNavImages;
        delete m_pNavDisabledImages;
        m_pNavImages = LoadNavigationImages(IDB_NAVIGATION_IMAGES, IDB_NAVIGATION_IMAGES_MASK);
        m_pNavDisabledImages =
            LoadNavigationImages(IDB_NAVIGATION_IMAGES_DISABLED, IDB_NAVIGATION_IMAGES_MASK);
        // Exactly 1 turns the images on, and it is also the default; any other stored value, such
        // as 2, turns them off. ShowNavigationViews further down is read differently: there every
        // value but 0 counts as on.
        m_bNavigationImages = GetProfileInt(kSettings, "ViewNavigationImages", 1) == 1;
        if (m_bNavigationImages) {
            m_NavigationTree.SetImageLists(m_pNavImages, m_pNavDisabledImages);
            m_NavigationTree.SetImageList(m_pNavImages, TVSIL_NORMAL);
        }

        // The host and the portfolio view factory are set before Initialize. Initialize then
        // receives the addresses of this view's own controls, so those members have to stay in
        // place as long as the handler uses them.
        if (CZEVAApp* app = GetZEVAApp()) m_ViewHandler.SetHost(app);
        m_ViewHandler.SetPortfolioViewFactory(GetPortfolioViewFactory());
        m_ViewHandler.Initialize(document, this, m_pProgMngr, m_pCOMContainer, &m_NavigationTree,
                                 &m_HeaderBar, &m_ViewCaption, &m_MessageText, &m_ViewPin,
                                 m_pGeneticInfoChart);
        TakeOverOpenFile();

        RecalcSplitterRect();
        m_SplitterBorder.SetMouseMoveTarget(1, this);
        // With a stored position of 300 and the edge at 200, d is 100. If the form is still too
        // narrow for that, 300 is kept as pending and SizeForm tries again as the form changes
        // size. A refused move to the left is dropped, because that limit depends on the edge
        // alone and a wider form would not change the answer.
        const int position = static_cast<int>(GetProfileInt(kSettings, "BorderPos", kDefaultBorderPos));
        if (position != GetSplitterEdge()) {
            GetClientRect(&m_rcClient);
            const int d = position - GetSplitterEdge();
            if (IsSplitterMoveAllowed(d))
                MoveSplitter(d, FALSE);
            else if (d > 0)
                m_nPendingBorderPos = position;
        }

        // This comes after the splitter has its position, because ShowNavigationPane works out its
        // distances from the splitter's edge. The template shows the pane, so only the collapsed
        // state needs a call.
        m_bNavigationPaneShown = GetProfileInt(kSettings, "ShowNavigationViews", 1) != 0;
        m_NavigationPin.SetPinned(m_bNavigationPaneShown);
        if (!m_bNavigationPaneShown) ShowNavigationPane(FALSE);
        m_ViewPin.SetPinned(TRUE);

        // Both settings are needed: without RememberAtHome set to 1, or with AtHome absent, the
        // defaults leave the start-up state alone.
        if (GetProfileInt(kSettings, "RememberAtHome", 0) == 1 && GetProfileInt(kSettings, "AtHome", 1) == 0)
            OnAtHome();
        SyncUploadButtons();

        ConnectFundamentalSink();
        ArmTimer(kAutoSaveTimer, -1);

        m_bInitialized = TRUE;
        m_bNewUser = GetProfileInt(kSettings, "NewUser", 1) != 0;
    }
    // Until this call SizeForm returns at once, so size messages caused by the setup above, such
    // as those from ResizeParentToFit, do not move any control. The splitter move and the pane
    // collapse only redistribute width inside the form, so the designed size is still the right
    // base for the first real change.
    StoreDesignedSize();
}

// Fills the Favorites submenu of the Online menu, or takes that submenu out when favorites are
// switched off, there is no program manager, or Build reports failure. If the menu bar or either
// submenu cannot be found, nothing is changed.
void CZEVAView::SetUpFavorites()
{
    CMenuExt* bar = m_pMainFrame ? m_pMainFrame->m_pMenuBar : nullptr;
    if (!bar || !bar->GetSafeHmenu()) return;
    CMenuExt* online = bar->FindSubMenu("Online", TRUE, FALSE);
    CMenuExt* favorites = online ? online->FindSubMenu("Favorites", TRUE, FALSE) : nullptr;
    if (!favorites) return;
    BOOL built = FALSE;
    if (m_pProgMngr && m_pProgMngr->m_bDisplayFavorites == 1) {
        // The sort mode is set and the placeholder entry removed before Build fills the submenu.
        SetFavoritesSortMode(m_pProgMngr->m_bSortFavorites);
        online->RemoveMenu(ID_FAVORITES_PLACEHOLDER, MF_BYCOMMAND);
        built = m_FavoritesMenu.Build(this, favorites, "\\" + m_pProgMngr->GetFavoritesFolder());
    }
    if (built) return;
    // The submenu goes by its place in the "Online" menu.
    for (int position = 0; position < online->GetMenuItemCount(); ++position)
        if (online->GetSubMenu(position) == favorites) {
            // A submenu has no command id of its own, hence the removal by position. The loop ends
            // right away because the entries behind the removed one have moved up.
            online->RemoveMenu(static_cast<UINT>(position), MF_BYPOSITION);
            break;
        }
}

// The frame shrinks (never grows) until the view's client is the form's designed size.
void CZEVAView::ResizeParentToFit()
{
    CFrameWnd* frame = GetParentFrame();
    if (!frame || !frame->GetSafeHwnd()) return;
    // The bars are laid out first so that the client area measured next is what they really leave
    // to the view.
    frame->RecalcLayout();
    CRect client;
    GetClientRect(&client);
    const CSize form = GetTemplateSize();
    // Only negative differences survive. For a form of 800 by 600 in a client area of 900 by 550,
    // dx is -100 and dy is min(0, 50), which is 0, so the frame loses 100 in width and keeps its
    // height.
    const int dx = std::min(0, form.cx - client.Width());
    const int dy = std::min(0, form.cy - client.Height());
    if (!dx && !dy) return;
    CRect window;
    frame->GetWindowRect(&window);
    frame->SetWindowPos(nullptr, 0, 0, window.Width() + dx, window.Height() + dy,
                        SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    frame->RecalcLayout();
}

void CZEVAView::StoreDesignedSize()
{
    // The first call fixes the base size and later calls do nothing. Both the flag and m_szLast
    // have to be set before SizeForm runs, since it returns without the flag and measures the
    // change from m_szLast. With a design of 800 by 600 and a client area of 1000 by 700, the
    // controls are laid out for a change of 200 by 100.
    if (m_bDesignedSizeStored) return;
    m_szDesigned = GetTemplateSize();
    m_szLast = m_szDesigned;
    m_bDesignedSizeStored = TRUE;
    // The controls stand where the template put them: a form already shown at another size is laid
    // out now, not at the next change of its size.
    CRect client;
    GetClientRect(&client);
    SizeForm(client.Width(), client.Height());
}

// ---- window destruction ------------------------------------------------------------------------------

void CZEVAView::OnDestroy()
{
    // The entry is cleared only if it still names this view, so a view that has registered itself
    // in the meantime keeps its place.
    if (m_pProgMngr && m_pProgMngr->GetMainView() == this) m_pProgMngr->ClearMainView();
    // The closing flag is raised and the waiting tasks are dropped before the waits below. The
    // systems handler sees the flag too, because it works on the same structure.
    m_TrainingFlags.m_bClosing = 1;
    m_PendingTasks.RemovePendingTask(ePendingClearAll);
    if (m_pSystemsHandler) m_pSystemsHandler->StopTimer(CZEVASystemsHandler::kStopForTasksTimer);
    KillTimer(kHoverTimer);
    m_ViewHandler.DestroyPortfolioViews();
    // A reload still running uses the driver: it ends first.
    WaitForReloadWorker(INFINITE);
    // A fundamental-data request reads the engines and the sink's owner: it ends (within bounds)
    // before the sink lets go of its source.
    WaitForDataWorkers(kDataWorkerWaitMs);
    DisconnectFundamentalSink();
    KillTimer(kFundamentalRetryTimer);
    FreeDeferredDownloadJobs();
    // Only the window goes here; the handler object lives on until the destructor, whose window
    // test then finds nothing left to destroy.
    if (m_pSystemsHandler && m_pSystemsHandler->GetSafeHwnd()) m_pSystemsHandler->DestroyWindow();
    // A running automatic check ends (within bounds) before the view's updater goes.
    EndAutoUpdateCheck(kUpdateCheckWaitMs);
    OnUpdaterClosed(0, 0);
    // The global handle and the program manager's main window are cleared only where they still
    // refer to this view and its frame. This undoes what OnInitialUpdate and
    // AttachToProgramManager set.
    if (GetMainViewHandle() == m_hWnd) SetMainViewHandle(nullptr);
    if (m_pProgMngr && m_pProgMngr->m_pMainWnd == GetParentFrame()) m_pProgMngr->m_pMainWnd = nullptr;
    Default();
}

// A main window that is already registered is kept. Otherwise the parent frame is taken, and the
// host application's main window only when the view has no frame.
void CZEVAView::AttachToProgramManager()
{
    if (!m_pProgMngr) return;
    m_pProgMngr->SetMainView(this);
    if (m_pProgMngr->m_pMainWnd) return;
    CWnd* main = GetParentFrame();
    if (!main)
        if (auto* app = static_cast<CWinApp*>(QxGetHostApplication())) main = app->m_pMainWnd;
    m_pProgMngr->m_pMainWnd = main;
}

// ---- layout ------------------------------------------------------------------------------------------

int CZEVAView::GetSplitterEdge() const
{
    // The edge is in client coordinates of the view, like every distance in the layout code.
    // Before the control is attached the default position stands in for it.
    if (!m_SplitterBorder.GetSafeHwnd()) return kDefaultBorderPos;
    CRect r;
    m_SplitterBorder.GetWindowRect(&r);
    ScreenToClient(&r);
    return r.left;
}

// Keeps the hit area in step with the control, one pixel larger on each side: a splitter from 200
// to 204 gives 199 to 205. It has to run after each move or change of height, or the mouse would
// be tested against the old place.
void CZEVAView::RecalcSplitterRect()
{
    if (!m_SplitterBorder.GetSafeHwnd()) return;
    CRect r;
    m_SplitterBorder.GetWindowRect(&r);
    r.InflateRect(1, 1);
    ScreenToClient(&r);
    m_rcSplitter = r;
}

// A move to the right is measured against m_rcClient, so callers refresh that rectangle first.
// Both limits are strict: with a client width of 800, the edge at 200 and d at 100, the remaining
// 500 must be greater than kMinViewAreaWidth. A move to the left looks only at the new edge.
BOOL CZEVAView::IsSplitterMoveAllowed(int d) const
{
    if (d == 0) return TRUE;
    const int edge = GetSplitterEdge();
    if (d > 0) return m_rcClient.Width() - edge - d > kMinViewAreaWidth;
    return edge + d > kMinPaneEdge;
}

// Moves the border by d: the tree and its caption change width, and what lies to the right shifts
// along. For d = 50 the message text first moves 50 to the right, then LayoutBy(-50, 0) narrows it
// by 50, so its right edge ends where it was. The limits are not checked here; callers do that
// beforehand.
void CZEVAView::MoveSplitter(int d, BOOL fromLayout)
{
    if (d == 0) return;
    GrowChildWindow(this, &m_NavigationTree, d, 0, TRUE, FALSE);
    ResizeStatic(this, m_NavigationCaption, d, 0);
    MoveBy(this, m_SplitterBorder, d);
    MoveBy(this, m_ViewCaption, d);
    MoveBy(this, m_MessageText, d);
    MoveBy(this, m_HeaderBar, d);
    if (m_NavigationPin.GetSafeHwnd()) {
        m_NavigationPin.ShowWindow(SW_HIDE);
        MoveBy(this, m_NavigationPin, d);
        m_NavigationPin.ShowWindow(SW_SHOW);
    }
    // When LayoutBy is the caller, it resizes the texts itself afterwards with its corrected dx,
    // so calling it again from here would apply the width twice. Otherwise m_bResizing is set
    // during the call, which keeps LayoutBy from moving the splitter in turn, and the former value
    // is put back afterwards.
    if (fromLayout) {
        m_ViewHandler.Resize(-d, kWidthOnlyMarker);
    } else {
        const BOOL resizing = m_bResizing;
        m_bResizing = TRUE;
        LayoutBy(-d, 0);
        m_bResizing = resizing;
    }
    RecalcSplitterRect();
}

// Spreads a change of the form's size over the controls. While m_bResizing is set, the change
// comes from the splitter or the pane and not from the form.
void CZEVAView::LayoutBy(int dx, int dy)
{
    if (!m_bResizing && dx != 0 && m_MessageText.GetSafeHwnd()) {
        CRect message;
        m_MessageText.GetWindowRect(&message);
        const int shortfall = kMinMessageWidth - (message.Width() + dx);
        // The pane gives way, down to its own least width.
        const int give = std::min(shortfall, GetSplitterEdge() - kMinPaneEdge - 1);
        // Suppose the message text is 10 wider than its least width and dx is -40. The shortfall
        // is 30, the splitter goes 30 to the left and dx becomes -10, so the text ends at exactly
        // its least width and its right edge still moves by 40. The limit on give leaves the edge
        // at least one pixel above kMinPaneEdge, matching the strict test in
        // IsSplitterMoveAllowed.
        if (shortfall > 0 && give > 0) {
            MoveSplitter(-give, TRUE);
            dx += give;
        }
    }
    ResizeStatic(this, m_MessageText, dx, dy);
    ResizeStatic(this, m_ViewCaption, dx, dy);
    GrowChildWindow(this, &m_HeaderBar, dx, 0, TRUE, FALSE);
    if (m_HeaderBar.GetSafeHwnd()) m_HeaderBar.Redraw();
    // Only a change of height reaches the tree, the splitter and the vertical caption. The
    // splitter's hit area is taken again because the control has grown or shrunk.
    if (dy != 0) {
        GrowChildWindow(this, &m_NavigationTree, 0, dy, FALSE, TRUE);
        GrowChildWindow(this, &m_SplitterBorder, 0, dy, FALSE, TRUE);
        ResizeStatic(this, m_VerticalCaption, 0, dy);
        RecalcSplitterRect();
    }
    // The view pin follows the form's right edge, so it moves only when the form itself changes
    // width. For a splitter or pane change it stays, and the view handler gets kWidthOnlyMarker in
    // place of a height difference.
    if (!m_bResizing) {
        MoveBy(this, m_ViewPin, dx);
        m_ViewHandler.Resize(dx, dy);
    } else {
        m_ViewHandler.Resize(dx, kWidthOnlyMarker);
    }
    if (m_ViewPin.GetSafeHwnd()) {
        m_ViewPin.Invalidate();
        m_ViewPin.UpdateWindow();
    }
}

void CZEVAView::SizeForm(int cx, int cy)
{
    if (!m_bDesignedSizeStored) return;
    const CSize size(cx, cy);
    // A minimized window reports 0 by 0. Ignoring that keeps m_szLast at the last real size, so
    // restoring the window to the same size gives no change at all instead of a huge one.
    if ((cx == 0 && cy == 0) || size == m_szLast) return;
    const CSize change = size - m_szLast;
    // Stored before the layout runs, so a size message arriving during it is measured from the new
    // size and the same change is not applied twice.
    m_szLast = size;
    LayoutBy(change.cx, change.cy);
    // The form starts at its designed size or the frame's first one; a splitter stored further
    // right than that allowed goes there once the form is wide enough.
    if (m_nPendingBorderPos > 0 && !m_bDragging) {
        GetClientRect(&m_rcClient);
        const int d = m_nPendingBorderPos - GetSplitterEdge();
        if (IsSplitterMoveAllowed(d)) {
            m_nPendingBorderPos = 0;
            MoveSplitter(d, FALSE);
        }
    }
}

LRESULT CZEVAView::OnSizeMessage(WPARAM, LPARAM lParam)
{
    const LRESULT result = Default();
    SizeForm(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
    return result;
}

// Call this only when the state really changes: the controls are shifted by a distance, so a
// second call with the same value would shift them again. With the edge at 200, collapsing moves
// the texts 180 to the left and widens them by 180, and showing the pane does the exact reverse.
// The distances agree both ways because the splitter is only hidden and keeps its position.
void CZEVAView::ShowNavigationPane(BOOL pressed)
{
    m_bNavigationPaneShown = pressed;
    const int show = pressed ? SW_SHOW : SW_HIDE;
    m_VerticalCaption.ShowWindow(pressed ? SW_HIDE : SW_SHOW);
    m_SplitterBorder.ShowWindow(show);
    m_NavigationCaption.ShowWindow(show);
    m_NavigationTree.ShowWindow(show);
    WriteProfileInt(kSettings, "ShowNavigationViews", pressed ? 1 : 0);

    const int edge = GetSplitterEdge();
    const int sign = pressed ? 1 : -1;
    MoveBy(this, m_NavigationPin, sign * (edge - kPinTravelMargin));
    MoveBy(this, m_ViewCaption, sign * (edge - kPinTravelMargin));
    MoveBy(this, m_MessageText, sign * (edge - kTextTravelMargin));
    MoveBy(this, m_HeaderBar, sign * (edge - kTextTravelMargin));
    // With the flag set, LayoutBy neither moves the hidden splitter nor shifts the view pin at the
    // right.
    const BOOL resizing = m_bResizing;
    m_bResizing = TRUE;
    LayoutBy(-sign * (edge - kTextTravelMargin), 0);
    m_bResizing = resizing;
}

// The pin already holds its new state when this runs, so the pane simply follows it. A disabled
// pin changes nothing.
void CZEVAView::OnNavigationPinClicked()
{
    if (m_NavigationPin.GetSafeHwnd() && m_NavigationPin.IsWindowEnabled())
        ShowNavigationPane(m_NavigationPin.IsPinned());
}

void CZEVAView::OnViewPinClicked()
{
    if (m_ViewPin.GetSafeHwnd() && m_ViewPin.IsWindowEnabled()) m_ViewHandler.OnPushPinClicked();
}

// A click on either caption does not touch the pin, so its state is flipped here first and then
// handled like a click on the pin itself.
void CZEVAView::OnNavigationCaptionClicked()
{
    m_NavigationPin.SetPinned(!m_NavigationPin.IsPinned());
    OnNavigationPinClicked();
}

// ---- colours -----------------------------------------------------------------------------------------

void CZEVAView::ApplySystemColors()
{
    // Without a program manager the scheme of kind 0 is used. The scheme is rebuilt on each call,
    // so this method serves the first setup and later changes of the system colours alike.
    m_ColorScheme.Build(m_pProgMngr ? m_pProgMngr->m_nColorKind : 0, nullptr);
    const CColorScheme& s = m_ColorScheme;
    if (m_pMainFrame) m_pMainFrame->ApplyBarColors(TRUE);

    m_HeaderBar.SetBkColor(s.Face);
    m_HeaderBar.SetBarColors(s.Darkest, s.Dark);
    m_HeaderBar.SetTextColor(s.AccentOrLightest);
    for (CStaticExt* caption : {&m_NavigationCaption, &m_VerticalCaption}) {
        caption->SetBkColor(s.Dark);
        caption->SetTextColor(s.AccentOrLightest);
    }
    m_NavigationPin.SetBkColor(TRUE, s.Dark);
    m_ViewPin.SetBkColor(TRUE, s.Dark);
    if (m_NavigationTree.GetSafeHwnd()) {
        m_NavigationTree.SetBkColor(s.Lightest);
        m_NavigationTree.SendMessage(TVM_SETLINECOLOR, 0, static_cast<LPARAM>(s.Dark));
        m_NavigationTree.SetTextColor(s.Darkest);
        m_NavigationTree.SetSelectedBkColor(s.Base);
        m_NavigationTree.SetSelectedTextColor(s.Lightest);
    }
    m_MessageText.SetBkColor(s.Lightest);
    m_MessageText.SetTextColor(s.Darkest);
    m_ViewCaption.SetBkColor(s.Face);
    m_ViewCaption.SetTextColor(s.Dark);

    // Passed on only once the setup is complete; during OnInitialUpdate the flag is still FALSE.
    if (m_bInitialized && m_pProgMngr) m_pProgMngr->BroadcastMessage(WM_SYSCOLORCHANGE, 0, 0, TRUE);

    // OnCtlColorDlg hands out this brush's handle, so the handle is valid only until the next
    // colour change. The form is invalidated below, which makes it ask for the new one.
    delete m_pBackgroundBrush;
    m_pBackgroundBrush = new CBrush;
    m_pBackgroundBrush->CreateSolidBrush(s.Face);

    for (CStaticExt* label : {&m_NavigationCaption, &m_VerticalCaption, &m_ViewCaption, &m_MessageText})
        if (label->GetSafeHwnd()) label->Redraw();
    if (m_HeaderBar.GetSafeHwnd()) m_HeaderBar.Redraw();
    if (m_hWnd) {
        Invalidate(TRUE);
        UpdateWindow();
    }
}

LRESULT CZEVAView::OnSysColorChangeMessage(WPARAM, LPARAM)
{
    if (m_bInitialized) Default();
    ApplySystemColors();
    return 0;
}

// The system paints the form's background with the returned brush, which stays the property of the
// view. Until ApplySystemColors has made one, the answer is 0.
LRESULT CZEVAView::OnCtlColorDlg(WPARAM, LPARAM)
{
    return m_pBackgroundBrush ? reinterpret_cast<LRESULT>(m_pBackgroundBrush->GetSafeHandle()) : 0;
}

// ---- the splitter under the mouse ----------------------------------------------------------------

LRESULT CZEVAView::OnSetCursorMessage(WPARAM, LPARAM)
{
    if (m_bHoverArmed || m_bDragging) {
        ::SetCursor(m_hSizeCursor);
        // TRUE ends the processing of the message; passing it on would let the default handling
        // put the ordinary cursor back.
        return TRUE;
    }
    return Default();
}

LRESULT CZEVAView::OnLButtonDownMessage(WPARAM, LPARAM lParam)
{
    const CPoint point(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
    if (IsInSplitter(point)) {
        // IsSplitterMoveAllowed judges the whole drag against this rectangle, so it is taken at
        // the start. The capture keeps mouse moves coming when the pointer leaves the view.
        GetClientRect(&m_rcClient);
        m_ptDragStart = point;
        SetCapture();
        ::SetCursor(m_hSizeCursor);
        m_bDragging = TRUE;
    }
    return Default();
}

// Each mouse move restarts the timer under the same id, so it fires only after the pointer has
// rested for kHoverInterval. OnTimer then ends the hover state.
void CZEVAView::UpdateHover(CPoint point)
{
    m_bHoverArmed = IsInSplitter(point);
    if (m_bHoverArmed) ::SetCursor(m_hSizeCursor);
    SetTimer(kHoverTimer, kHoverInterval);
}

LRESULT CZEVAView::OnMouseMoveMessage(WPARAM, LPARAM lParam)
{
    // During a drag the captured pointer can lie left of or above the view. The cast to short
    // keeps such coordinates negative: a low word of 0xFFFB becomes -5 and not 65531.
    const CPoint point(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
    if (m_bDragging && GetCapture() == this) {
        ::SetCursor(m_hSizeCursor);
        // The distance counts from the last accepted point. With the splitter at 200 grabbed at
        // 202, a move to 232 gives d = 30, puts the splitter at 230 and makes 232 the new start.
        const int d = point.x - m_ptDragStart.x;
        // A refused step keeps the splitter and the start point: the splitter stays under the
        // pointer once it comes back within the bounds.
        if (d != 0 && IsSplitterMoveAllowed(d)) {
            MoveSplitter(d, FALSE);
            m_ptDragStart = point;
        }
    }
    UpdateHover(point);
    return Default();
}

LRESULT CZEVAView::OnLButtonUpMessage(WPARAM, LPARAM)
{
    if (m_bDragging) {
        // If another window has taken the capture in the meantime, it is left alone; the drag ends
        // all the same.
        if (GetCapture() == this) ReleaseCapture();
        m_bDragging = FALSE;
        // The user has now chosen a position, so an older one still waiting for a wider form is
        // dropped. The new one is stored once, on release, and not at each step of the drag.
        m_nPendingBorderPos = 0;
        WriteProfileInt(kSettings, "BorderPos", GetSplitterEdge());
    }
    return Default();
}

void CZEVAView::OnTimer(UINT_PTR id)
{
    // A held tick goes no further. Then each group of timers is asked in turn, and the first that
    // recognizes the id ends the search; ids that nobody here knows go to Default() at the end.
    if (IsTimerTickHeld(id)) return;
    if (OnNavigationTimer(id)) return;
    if (OnSchedulingTimer(id)) return;
    if (OnStartupTimer(id)) return;
    if (id == kReloadRetryTimer) {
        // A load met a busy engine or a refusal: it is tried again, and again after 500 ms while so.
        KillTimer(kReloadRetryTimer);
        // The timer is stopped before this call and not after it, so a timer armed anew during the
        // reload is not killed again.
        ReloadAndRetryTimer();
        return;
    }
    if (id == kDeferredMessageTimer) {
        // One deferred message a tick, oldest first, once the view is free for it.
        if (IsBusy() || m_TrainingFlags.m_bLoadingData) return;
        TDeferredMessage next{};
        const CDeferredMessageQueue::eTick tick = m_DeferredMessages.TakeNext(next);
        // Three outcomes are told apart: a delivered message leaves the timer running for the next
        // one, an empty queue stops it and posts nothing, and any other result posts the message
        // taken and stops the timer. The message is posted, so its handler runs after this tick
        // has ended.
        if (tick != CDeferredMessageQueue::eTickDelivered) KillTimer(kDeferredMessageTimer);
        if (tick != CDeferredMessageQueue::eTickEmpty) PostMessage(next.message, next.wParam, next.lParam);
        return;
    }
    if (id == kFundamentalRetryTimer) {
        OnFundamentalRetryTimer();
        return;
    }
    if (id == kHoverTimer) {
        // The pointer rested: the hover state ends, and the timer with it.
        KillTimer(kHoverTimer);
        m_bHoverArmed = FALSE;
        return;
    }
    Default();
}

LRESULT CZEVAView::OnControlMouseMove(WPARAM wParam, LPARAM lParam)
{
    // Moves over the splitter arrive through this message with a pointer to a POINT in the
    // splitter's own coordinates. The point is only read during the call.
    if (wParam != IDC_SPLITTER_BORDER || !lParam || !m_SplitterBorder.GetSafeHwnd() ||
        !m_SplitterBorder.IsWindowEnabled())
        return 0;
    ::SetCursor(m_hSizeCursor);
    CPoint point = *reinterpret_cast<const POINT*>(lParam);
    // Converted by way of the screen into the view's coordinates: with the splitter's left edge at
    // 200, x = 3 becomes 203. After that the ordinary mouse move handler deals with hovering and
    // dragging.
    m_SplitterBorder.ClientToScreen(&point);
    ScreenToClient(&point);
    OnMouseMoveMessage(0, MAKELPARAM(point.x, point.y));
    return 0;
}

// ---- pins, the header bar and the tree ---------------------------------------------------------------

LRESULT CZEVAView::OnPushPinClicked(WPARAM wParam, LPARAM lParam)
{
    // A wParam of -1 is not a click but a request to set the view pin: lParam gives the state, and
    // the view handler is not told of a click.
    if (wParam == static_cast<WPARAM>(-1)) {
        m_ViewPin.SetPinned(lParam != 0);
        return 0;
    }
    if (wParam == static_cast<WPARAM>(m_NavigationPin.GetIdentifier()))
        OnNavigationPinClicked();
    else if (wParam == static_cast<WPARAM>(m_ViewPin.GetIdentifier()))
        OnViewPinClicked();
    return 0;
}

LRESULT CZEVAView::OnControlClick(WPARAM wParam, LPARAM lParam)
{
    // Only a click on the header bar counts, and only while the advanced views are shown. The
    // point is compared with a window rectangle, so it has to be in screen coordinates.
    if (wParam != static_cast<WPARAM>(static_cast<LONG_PTR>(m_HeaderBar.GetIdentifier())) || !lParam ||
        !m_HeaderBar.GetSafeHwnd() || !m_HeaderBar.IsWindowEnabled() ||
        m_ViewHandler.GetViewServer() != eVSAdvViews || !m_ViewPin.GetSafeHwnd())
        return 0;
    CRect pin;
    m_ViewPin.GetWindowRect(&pin);
    if (!pin.PtInRect(*reinterpret_cast<const POINT*>(lParam))) return 0;
    // The click went to the header bar, so the pin has not changed by itself. It is flipped first
    // because the view handler is then told of the click as if the pin had been pressed.
    m_ViewPin.SetPinned(!m_ViewPin.IsPinned());
    OnViewPinClicked();
    return 0;
}

// Shows the view belonging to a tree item and returns the item that matches the view now current,
// or null if the tree has none. A null item changes no view and only brings the tree's selection
// in line.
HTREEITEM CZEVAView::SelectTreeItem(HTREEITEM item, BOOL notify)
{
    if (item && m_NavigationTree.GetSafeHwnd()) {
        // The item data packs two numbers for the view: 0x00020005 is passed to SelectView as 5
        // and 2.
        const DWORD view = static_cast<DWORD>(m_NavigationTree.GetItemData(item));
        const DWORD current = m_ViewHandler.GetCurrentView();
        if (view != current) {
            // The view left is the one Ctrl+Tab returns to.
            m_ViewHandler.SetPreviousView(current);
            m_ViewHandler.SelectView(LOWORD(view), HIWORD(view), notify);
        }
    }
    // Asked again because the view handler may have ended on a view other than the one requested.
    // The tree is then set to what is really shown.
    const DWORD current = m_ViewHandler.GetCurrentView();
    const HTREEITEM shown = m_NavigationTree.GetSafeHwnd()
                                ? m_NavigationTree.FindItemByData(LOWORD(current), HIWORD(current))
                                : nullptr;
    // Selecting from code sends TVN_SELCHANGED as well, but not with the mouse as its cause, so
    // OnTreeSelChanged ignores it and no loop arises.
    if (shown && m_NavigationTree.GetSelectedItem() != shown) m_NavigationTree.SelectItem(shown);
    return shown;
}

void CZEVAView::OnTreeSelChanged(NMHDR* header, LRESULT* result)
{
    const auto* change = reinterpret_cast<const NMTREEVIEW*>(header);
    // Selections made by keyboard or by code are not acted on here, and neither is one that
    // arrives before the setup is complete.
    if (m_bInitialized && change && change->action == TVC_BYMOUSE) {
        SelectTreeItem(change->itemNew.hItem, TRUE);
        *result = 1;
        return;
    }
    *result = 0;
}

void CZEVAView::OnPreviousView()
{
    const DWORD previous = m_ViewHandler.GetPreviousView();
    const DWORD current = m_ViewHandler.GetCurrentView();
    // Nothing happens when kCurrentViewId stands in for a remembered view, or when that view is
    // already shown.
    if (previous == kCurrentViewId || previous == current) return;
    // The view being left becomes the remembered one, so repeating the command switches back and
    // forth between the same two views.
    m_ViewHandler.SetPreviousView(current);
    m_ViewHandler.SelectView(LOWORD(previous), HIWORD(previous), TRUE);
}
