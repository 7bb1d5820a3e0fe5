/*
 * Screens one price data file or a folder of them for how chaotic their series are and lists the
 * results as rated, sortable rows. Picking a symbol or browsing sets the path and leads to
 * OnStart, which begins a run or stops the current one. StartRun copies the inputs and starts a
 * worker; ScreenFiles lists the files, and ScreenFile loads, optionally updates and analyses one.
 * The worker reaches controls through calls run on the window's thread, and m_ResultsLock guards
 * m_Results, whose order matches the list rows. OnScreenDone puts the controls back after a run.
 */
#include "servers/zevatools/tools/ToolStockPreScreener.h"

#include <algorithm>
#include <cmath>

#include "foundation/files/FileSearch.h"
#include "foundation/files/FileTypes.h"
#include "foundation/files/PathHelpers.h"
#include "foundation/market/SymbolRules.h"
#include "foundation/programs/TAddSymbolsRequest.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/ExceptionExt.h"
#include "foundation/system/ThreadPool.h"
#include "foundation/time/MarketTimeFrame.h"
#include "foundation/time/TimeEx.h"
#include "interfaces/IData.h"
#include "interfaces/IIngestor.h"
#include "interfaces/_DQXCheck.h"
#include "platform/core/Messages.h"
#include "platform/core/WinMessages.h"
#include "platform/core/WndLayer.h"
#include "platform/gui/CommonControlObjects.h"
#include "portfolio/PortfolioInvestment.h"
#include "servers/zevatools/ZEVAToolsResource.h"
#include "servers/zevatools/host/AllFilesSelection.h"
#include "servers/zevatools/host/ToolFactories.h"
#include "servers/zevatools/tools/DataFileUpdate.h"
#include "uilib/FileDialogExt.h"
#include "uilib/HeaderCtrlExt.h"
#include "uilib/MenuExt.h"
#include "uilib/QXMessageBox.h"

namespace {

constexpr int kPreScreenerKind = 16;
constexpr const char* kPreScreenerCaption = "ZEVA Tools";
constexpr const char* kInitialPath = "Click \"Browse\" to Search for Files";
constexpr const char* kAllDataFiles = "All Data Files";
constexpr const char* kEmptyListText =
    "Select a Symbol or Browse for a data file(s) to analyze  \nthen click Start to process your "
    "selection(s).  "
    "                \nTo analyze entire directories, type in *.* when Browsing\nfor a data file instead of "
    "selecting one                           ";
constexpr const char* kBrowseHint =
    "Type in ^ (Shift-6) or [All] with no\nbrackets for the \"File name:\" to process\nthe entire directory";
constexpr const char* kDataPtrsFailed =
    "Failed to Create Data Ptrs\nPlease contact Quarvex Technologies for support";
constexpr const char* kBrowseFilter =
    "Data Files (*.csv;*.dat;*.txt)|*.csv; *.dat; *.txt|All Files (*.*)|(*.*)||";
constexpr const char* kExportFilter =
    "Web Page (*.htm;*.html)|*.htm|CSV (Comma Delimited)(*.csv)|*.csv|Text (Tab Delimited)(*.txt)|*.txt||";
constexpr const char* kExportTitle = "Stock Pre-Screener Results on ";
constexpr const char* kDataExtensions = "csv;dat;txt";
constexpr const char* kFetchlinkDisplayName = "\"Fetchlink\"";
constexpr const char* kTaskName = "ZEVATools.dll (Stock Pre-Screener)";
constexpr const char* kFailed = "Failed";
constexpr int kDoubleDataType = 11;
constexpr int kNoProviderType = -1;
constexpr int kWindowBarNumber = 9;
constexpr int kFilesBarNumber = 10;
constexpr int kSortMarkWidth = 10;
constexpr int kSortMarkSide = 1;
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kDarkRed = RGB(127, 0, 0);
// The mask colour of the sort mark bitmap: pixels of this colour become transparent in the image
// list.
constexpr COLORREF kMagenta = RGB(255, 0, 255);

// The entries stand in the order of the column constants, since ResizeTool reads
// kColumns[kDangerColumn].width as the base width of the danger bars. A new column has to be
// entered at the same place in both.
const struct {
    const char* heading;
    int format;
    int width;
} kColumns[] = {{"File", LVCFMT_LEFT, 78},
                {"Chaos%", LVCFMT_RIGHT, 60},
                {"Danger Level", LVCFMT_CENTER, 175},
                {"Notations", LVCFMT_LEFT, 125},
                {"File's Date", LVCFMT_LEFT, 85}};

// Larger first with the flag 1, smaller first with 0; ties by file name in the same direction.
bool ComesBefore(const TPreScreenResult& a, const TPreScreenResult& b, int column, int largerFirst)
{
    // Equal values compare as 0 and give false in both directions, which std::sort needs from its
    // comparison. With largerFirst 1, a Chaos of 0.7 against 0.4 gives 1, so the 0.7 row comes
    // first; with 0 the same 1 fails the test and the 0.4 row leads.
    const auto order = [largerFirst](int compared) { return largerFirst ? compared > 0 : compared < 0; };
    const auto byName = [&] { return order(a.FileName.Compare(b.FileName)); };
    switch (column) {
    case CToolStockPreScreener::kNotationColumn:
        if (const int c = a.Notation.Compare(b.Notation)) return order(c);
        return byName();
    case CToolStockPreScreener::kDateColumn:
        if (a.LastBarTime != b.LastBarTime) return order(a.LastBarTime < b.LastBarTime ? -1 : 1);
        return byName();
    case CToolStockPreScreener::kChaosColumn:
    case CToolStockPreScreener::kDangerColumn:
        if (a.Chaos != b.Chaos) return order(a.Chaos < b.Chaos ? -1 : 1);
        return byName();
    // The file column and a column without a case of its own are ordered by file name.
    default: return byName();
    }
}

// Counts whole days from the last bar to today's midnight, not to the present moment. A bar
// stamped at midnight three days ago gives 259200 / 86400 = 3; one stamped 16:00 yesterday lies
// only 28800 seconds back and gives 0. A bar of today or later is also 0, never negative.
int AgeInDays(__time64_t lastBar)
{
    const CTime now = CTime::GetCurrentTime();
    const CTime today(now.GetYear(), now.GetMonth(), now.GetDay(), 0, 0, 0);
    const LONGLONG seconds = today.GetTime() - lastBar;
    return seconds <= 0 ? 0 : static_cast<int>(seconds / 86400);
}

// Builds the header's arrow images from the bitmap resource, one image being kSortMarkWidth wide
// and as high as the bitmap. A failing step answers null, and Create then leaves the header
// without an image list.
std::unique_ptr<CImageList> MakeSortMarks()
{
    CBitmap bitmap;
    bitmap.Attach(::LoadBitmap(AfxFindResourceHandle(), MAKEINTRESOURCE(IDB_PRESCREENER_SORT_MARKS)));
    BITMAP info{};
    if (!bitmap.GetSafeHandle() || !bitmap.GetBitmap(&info)) return nullptr;
    CImageList* made = nullptr;
    if (!CreateImageListObject(&made)) return nullptr;
    std::unique_ptr<CImageList> list(made);
    if (!list->Create(kSortMarkWidth, info.bmHeight, ILC_COLOR24 | ILC_MASK, 0, 1)) return nullptr;
    // The image list copies the pixels, so the local bitmap may be deleted when the function
    // returns.
    if (list->Add(&bitmap, kMagenta) == -1) return nullptr;
    return list;
}

} // namespace

// The sort column and direction are static: all instances share them, and Create loads them from
// the settings. A direction of 1 puts the larger values first, because ApplySort hands it to
// ComesBefore as largerFirst.
int CToolStockPreScreener::s_nSortColumn = CToolStockPreScreener::kChaosColumn;
int CToolStockPreScreener::s_bSortAscending = 0;

BEGIN_MESSAGE_MAP(CToolStockPreScreener, CToolsBase)
ON_CONTROL(CBN_SELCHANGE, IDC_TOOL_SYMBOL_BOX, &CToolStockPreScreener::OnSymbolSelChange)
ON_COMMAND(ID_TOOL_ADD_TO_PORTFOLIO, &CToolStockPreScreener::OnAddToPortfolioRows)
ON_MESSAGE(UM_TOOLRUNDONE, &CToolStockPreScreener::OnScreenDone)
ON_MESSAGE(UM_LISTCOLUMNCLICK, &CToolStockPreScreener::OnListColumnClick)
ON_MESSAGE(UM_PORTFOLIOCHANGED, &CToolStockPreScreener::OnPortfolioNotice)
ON_MESSAGE(UM_TRAINPORTFOLIO, &CToolStockPreScreener::OnPortfolioNotice)
ON_MESSAGE(UM_PORTFOLIOOPENED, &CToolStockPreScreener::OnPortfolioNotice)
ON_MESSAGE(UM_PREPAREPOPUPMENU, &CToolStockPreScreener::OnPrepareMenu)
ON_WM_DESTROY()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CToolStockPreScreener, CToolsBase)
ON_EVENT(CToolStockPreScreener, IDC_SPS_BROWSE, DISPID_CLICK, OnBrowse, VTS_NONE)
ON_EVENT(CToolStockPreScreener, IDC_SPS_EXPORT, DISPID_CLICK, OnExport, VTS_NONE)
ON_EVENT(CToolStockPreScreener, IDC_SPS_START, DISPID_CLICK, OnStart, VTS_NONE)
ON_EVENT(CToolStockPreScreener, IDC_SPS_UPDATE, DISPID_CLICK, OnUpdateOption, VTS_NONE)
END_EVENTSINK_MAP()

CToolStockPreScreener::CToolStockPreScreener()
    : CToolsBase(IDD_TOOL_STOCK_PRESCREENER, kPreScreenerKind, nullptr), m_WindowBar(kWindowBarNumber),
      m_FilesBar(kFilesBarNumber)
{
    m_nContextMenuId = IDR_TOOLS_POPUP;
}

CToolStockPreScreener::~CToolStockPreScreener()
{
    // A tool destroyed without its window still has to let its worker finish.
    m_bCancel = 1;
    // When OnDestroy has already waited for the worker, the flag is clear and this loop does not
    // run.
    while (m_bWorkerAlive.load())
        WaitServingSentMessages([this] { return !m_bWorkerAlive.load(); }, kJoinStepMs, INFINITE);
}

void CToolStockPreScreener::DoDataExchange(CDataExchange* pDX)
{
    CToolsBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TOOL_SYMBOL_BOX, m_SymbolBox);
    DDX_Control(pDX, IDC_SPS_SYMBOL_LABEL, m_SymbolLabel);
    DDX_Control(pDX, IDC_SPS_PATH_LABEL, m_PathLabel);
    DDX_Control(pDX, IDC_SPS_PATH, m_PathText);
    DDX_Control(pDX, IDC_SPS_PROGRESS_LABEL, m_ProgressLabel);
    DDX_Control(pDX, IDC_SPS_BROWSE, m_BrowseButton);
    DDX_Control(pDX, IDC_SPS_START, m_StartButton);
    DDX_Control(pDX, IDC_SPS_EXPORT, m_ExportButton);
    DDX_Control(pDX, IDC_SPS_UPDATE, m_UpdateCheck);
    DDX_Control(pDX, IDC_SPS_WINDOW_BAR, m_WindowBar);
    DDX_Control(pDX, IDC_SPS_FILES_BAR, m_FilesBar);
    DDX_Control(pDX, IDC_SPS_RESULTS, m_List);
}

int CToolStockPreScreener::Create(CWnd* parent, CWnd* viewCtrl, CPortfolio* portfolio,
                                  CZEVAProgMngr* progMngr, CCOMContainer* container, RECT* clientRect)
{
    // A second call on a created tool succeeds at once, so the columns and the control lists are
    // not filled twice.
    if (m_bCreated == 1) return 1;
    CRect client;
    const int made = CToolsBase::Create(parent, viewCtrl, portfolio, progMngr, container, &client);
    if (made != 1) return made;
    if (clientRect) *clientRect = client;
    // The size is kept before the tool is stretched to its view; ResizeTool measures the extra
    // width for the danger column against it.
    m_TemplateSize = client.Size();

    for (CProgressCtrlExt* bar : {&m_WindowBar, &m_FilesBar})
        bar->SetBarColors(RGB(245, 0, 0), RGB(0, 200, 0));
    for (CQXButtonCtrl* button : {&m_BrowseButton, &m_StartButton, &m_ExportButton})
        m_Buttons1.push_back(button);
    m_ChecksOnFace.push_back(&m_UpdateCheck);
    for (CQXStaticCtrl* label : {&m_SymbolLabel, &m_PathLabel, &m_PathText, &m_ProgressLabel})
        m_StaticsOnFace.push_back(label);
    m_OtherLists.push_back(&m_List);
    ApplyColorScheme();
    m_PathText.SetCaption(kInitialPath);

    m_List.SetExtendedStyle(m_List.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    m_List.SetEmptyText(kEmptyListText);
    m_pSortMarks = MakeSortMarks();
    if (CHeaderCtrlExt* header = m_List.GetHeaderCtrlExt(); header && m_pSortMarks)
        header->SetImageList(m_pSortMarks.get());
    int column = 0;
    for (const auto& c : kColumns)
        m_List.InsertColumn(column++, c.heading, c.format, c.width);
    m_WindowBar.SetRange(1, 50);
    for (CWnd* hidden : {static_cast<CWnd*>(&m_ProgressLabel), static_cast<CWnd*>(&m_WindowBar),
                         static_cast<CWnd*>(&m_FilesBar)})
        hidden->ShowWindow(SW_HIDE);
    // There is no path to process yet. OnSymbolSelected and OnBrowse enable the button once they
    // have one.
    EnableChild(m_StartButton, FALSE);

    // A stored column outside the list is pulled to the nearest valid one, for example -3 to 0, so
    // that the header and the sort get a column that exists.
    s_nSortColumn =
        std::clamp(ReadToolSetting(kPreScreenerSection, "LastSortedCol", kChaosColumn), 0, kColumnCount - 1);
    s_bSortAscending = ReadToolSetting(kPreScreenerSection, "SortAscending", 0) ? 1 : 0;
    // No arrow has been drawn yet, so -1 says there is none to take away.
    ShowSortMark(-1);

    const CSize grow = GetSizeToView(client);
    if (grow.cx || grow.cy) ResizeTool(grow.cx, grow.cy, FALSE);
    FillSymbolBox(&m_SymbolBox);
    m_bCreated = 1;
    return 1;
}

BOOL CToolStockPreScreener::ShowTool(int nCmdShow)
{
    IsFirstShow(nCmdShow, kHelpContext);
    return CToolsBase::ShowTool(nCmdShow);
}

// The base handles its part first, then the list grows by the same difference in width and height,
// never below zero.
void CToolStockPreScreener::ResizeTool(int dx, int dy, BOOL repaint)
{
    CToolsBase::ResizeTool(dx, dy, repaint);
    // The base may resize before the list has a window, and a resize by nothing needs no move.
    if (!m_List.GetSafeHwnd() || (dx == 0 && dy == 0)) return;
    CRect rect;
    m_List.GetWindowRect(&rect);
    ScreenToClient(&rect);
    m_List.MoveWindow(rect.left, rect.top, std::max(rect.Width() + dx, 0), std::max(rect.Height() + dy, 0),
                      repaint);
    // The danger bars take the width the dialog has beyond its template.
    CRect dialog;
    GetClientRect(&dialog);
    // The column width is worked out from the dialog's whole width rather than added up per
    // resize, so repeated resizes don't drift. A dialog 100 pixels wider than its template gives
    // 175 + 100 = 275; a much narrower one stops at 40.
    const int extra = dialog.Width() - m_TemplateSize.cx;
    m_List.SetColumnWidth(kDangerColumn, std::max(kColumns[kDangerColumn].width + extra, 40));
}

// ---- the symbol and the path ----------------------------------------------------------------------

void CToolStockPreScreener::OnSymbolSelChange()
{
    OnSymbolSelected();
}

// Takes over the data file of the investment chosen in the symbol box and starts a run on it.
// m_strLastInvestmentPath remembers the file that came from the box, which tells a real change
// from a repeated selection.
void CToolStockPreScreener::OnSymbolSelected()
{
    m_List.SetFocus();
    SelectSymbolFromBox(&m_SymbolBox, 0);
    if (m_SymbolBox.GetCurSel() < 0 || !m_pSelectedInvestment) {
        // A path chosen with Browse leaves m_strLastInvestmentPath empty, so losing the box
        // selection keeps that path. Only a path that came from the box is dropped, and the rows
        // of a current run are left alone.
        if (!m_strLastInvestmentPath.IsEmpty()) {
            m_strLastInvestmentPath.Empty();
            m_strPathToProcess.Empty();
            if (!IsRunning()) ClearResults();
            EnableChild(m_StartButton, FALSE);
        }
        return;
    }
    const CString path = m_pSelectedInvestment->GetDataLocation();
    // Choosing the same file again, whatever the case of its letters, starts no second run.
    if (path.CompareNoCase(m_strLastInvestmentPath) == 0) return;
    m_strLastInvestmentPath = path;
    m_strPathToProcess = path;
    // -1 means not yet decided: ScreenFiles asks IsAllFilesSelection when the run starts. OnBrowse
    // stores the answer itself.
    m_nPathAllFiles = -1;
    m_PathText.SetCaption(path);
    EnableChild(m_StartButton, TRUE);
    // OnStart during a run would stop it, so the new path then just waits for the next start.
    if (!IsRunning()) OnStart();
}

LRESULT CToolStockPreScreener::OnPortfolioNotice(WPARAM, LPARAM)
{
    RefillSymbolBox(&m_SymbolBox);
    return 0;
}

void CToolStockPreScreener::OnBrowse()
{
    // The hint about typing a pattern is shown once; the setting is written before the message
    // opens, so later calls skip it.
    if (ReadToolSetting("Messages", "StockPreScreenerFirstTimeBrowseMsg", 0) == 0) {
        WriteToolSetting("Messages", "StockPreScreenerFirstTimeBrowseMsg", 1);
        CQXMessageBox::ShowMessage(kBrowseHint, kPreScreenerCaption, CString(), MB_OK | MB_ICONINFORMATION,
                                   0);
    }
    const CString startFolder = ReadToolText(kStockPreScreenerSection, "LastBrowseDir", "");
    // OFN_NOVALIDATE lets the dialog accept names with characters that are not valid in a file
    // name, which the typed patterns for a whole directory rely on.
    CFileDialogExt dialog(TRUE, nullptr, nullptr, OFN_NOVALIDATE | OFN_HIDEREADONLY, kBrowseFilter, this);
    // The dialog structure holds a bare pointer into startFolder, so that string must stay
    // unchanged until DoModal returns.
    dialog.m_ofn.lpstrInitialDir = startFolder.IsEmpty() ? nullptr : startFolder.GetString();
    if (dialog.DoModal() != IDOK) return;
    const CString path = dialog.GetPathName();
    if (path.IsEmpty()) return;
    m_strPathToProcess = path;
    WriteToolText(kStockPreScreenerSection, "LastBrowseDir", GetFolderFromPath(path));
    m_nPathAllFiles = IsAllFilesSelection(path, this);
    m_PathText.SetCaption(m_nPathAllFiles ? CString(kAllDataFiles) : path);
    EnableChild(m_StartButton, TRUE);
    // The path no longer belongs to a symbol. With m_strLastInvestmentPath emptied too, choosing
    // the earlier symbol again counts as a change and runs its file.
    m_SymbolBox.SetCurSel(-1);
    m_strSymbol.Empty();
    m_strLastInvestmentPath.Empty();
    // The Browse button is disabled during a run, so from the button this call starts a run
    // instead of stopping one.
    OnStart();
}

void CToolStockPreScreener::OnUpdateOption()
{
    m_bUpdateOption = IsControlOn(m_UpdateCheck, DISPID_QXCHECK_Check);
}

// ---- the run ------------------------------------------------------------------------------------------

void CToolStockPreScreener::OnStart()
{
    // The same button serves as Stop. This only sets the request: the worker tests it between
    // files and passes it to the analysis, and the controls come back when UM_TOOLRUNDONE arrives.
    if (IsRunning()) {
        m_bCancel = 1;
        return;
    }
    if (InitDataHandlers() != 1) {
        CQXMessageBox::ShowMessage(kDataPtrsFailed, kPreScreenerCaption, CString(),
                                   MB_OK | MB_ICONEXCLAMATION, 0);
        return;
    }
    StartRun();
}

void CToolStockPreScreener::StartRun()
{
    CMarketTimeFrame frame{CTimeEx(CTime::GetCurrentTime())};
    // The time of the latest bar to be expected now. ScreenFile compares each file's last bar with
    // it to decide whether an online update is due.
    m_ExpectedBarTime = GetLatestBarTime(&frame).GetTime();
    // The worker reads these copies, so a symbol or option chosen during the run changes the next
    // run and not this one.
    m_bRunUpdate = m_bUpdateOption;
    m_strRunPath = m_strPathToProcess;
    m_nRunAllFiles = m_nPathAllFiles;
    m_bCancel = 0;
    m_bRunning = 1;
    EnableChild(m_SymbolBox, FALSE);
    EnableChild(m_BrowseButton, FALSE);
    EnableChild(m_ExportButton, FALSE);
    ShowRunControls(TRUE);
    SetStartCaption("Stop");
    // Set before the thread starts, because the worker clears it as its last act. Set afterwards,
    // it could overwrite that clear, and the destructor would wait for a worker that has already
    // ended.
    m_bWorkerAlive = 1;
    if (!BeginThreadWithAffinity(&CToolStockPreScreener::ScreenThread, this)) {
        m_bWorkerAlive = 0;
        m_bRunning = 0;
        // No thread exists to post UM_TOOLRUNDONE, so the controls are put back by a direct call.
        OnScreenDone(0, 0);
    }
}

UINT CToolStockPreScreener::ScreenThread(LPVOID param)
{
    InstallExceptionTranslator(kTaskName);
    auto* tool = static_cast<CToolStockPreScreener*>(param);
    try {
        tool->ScreenFiles();
    } catch (...) {
        // A failed run ends like a stopped one: the rows so far stay.
    }
    // Posted rather than sent, so the worker does not wait for the window's thread to handle it.
    tool->PostMessage(UM_TOOLRUNDONE, 0, 0);
    // The last touch of the tool: a destroy waiting on it may go on from here.
    tool->m_bWorkerAlive = 0;
    return 0;
}

// Runs on the worker. It settles which files to screen, passes them to ScreenFile one by one and
// leaves the list sorted. The lambdas given to onWindow use locals by reference, so a call has to
// be finished before the next line runs.
void CToolStockPreScreener::ScreenFiles()
{
    const auto onWindow = [this](const std::function<void()>& f) {
        QxRunOnWindowThread(m_hWnd, [&f] {
            f();
            return LRESULT{0};
        });
    };
    onWindow([this] { m_FilesBar.SetPos(0); });
    std::vector<CString> files;
    int allFiles = m_nRunAllFiles;
    // The path came from the symbol box and is still undecided; the check takes this window as an
    // argument and so is made on its thread.
    if (allFiles < 0) onWindow([this, &allFiles] { allFiles = IsAllFilesSelection(m_strRunPath, this); });
    if (allFiles) {
        onWindow([this] {
            m_strSymbol.Empty();
            m_SymbolBox.SetCurSel(-1);
        });
        CFileSearch search(&files, FALSE, nullptr);
        search.Search(nullptr, GetFolderFromPath(m_strRunPath), kDataExtensions, FALSE);
        // The walk's order is the file system's: the run goes by name, as a folder listing does.
        std::sort(files.begin(), files.end(),
                  [](const CString& a, const CString& b) { return a.CompareNoCase(b) < 0; });
    } else {
        // A single file is taken as it is, without a search or a test that it exists.
        files.push_back(m_strRunPath);
    }
    // A run over several files replaces the old rows, while a run on one file or none keeps them.
    // Symbols screened one after another thus gather in the list.
    if (files.size() >= 2) onWindow([this] { ClearResults(); });
    onWindow([this, &files] {
        m_RunFiles = files;
        m_FilesBar.SetRange(0, static_cast<int>(files.size()));
    });
    int done = 0;
    for (const CString& file : files) {
        // A stop takes effect here before the next file is loaded; a file already being analysed
        // sees the flag through the pointer ScreenFile passes on.
        if (m_bCancel.load()) break;
        ScreenFile(file);
        ++done;
        // The bar counts finished files, including those that gave no row: after the second of
        // four it stands at 2 in a range of 0 to 4.
        onWindow([this, done] { m_FilesBar.SetPos(done); });
    }
    // The files share one matrix as working storage, which is released only after the last of
    // them.
    m_Matrix.Free();
    onWindow([this] {
        m_FilesBar.SetPos(0);
        // A stopped run skips the sort, so its rows stay where they were added, and m_bRunning
        // remains set until OnScreenDone clears it.
        if (!m_bCancel.load()) {
            m_bRunning = 0;
            ApplySort();
        }
        EnableChild(m_SymbolBox, TRUE);
        EnableChild(m_ExportButton, TRUE);
    });
}

// Sets up the shared data object for the file and has the ingestor fill it. Answers 1 only when
// both calls return exactly S_OK; another success code counts as a failure. Without a program
// manager, default connection settings are used.
int CToolStockPreScreener::LoadScreenedFile(const CString& path, const CString& symbol)
{
    IData* data = m_COMContainer.m_pData;
    IIngestor* ingestor = m_COMContainer.m_pIngestor;
    if (!data || !ingestor) return 0;
    CComBSTR file(path.GetString()), name(symbol.GetString());
    if (data->Initialize(kDoubleDataType, kPreScreenEntries, 0, FALSE, file, file, name) != S_OK) return 0;
    CZEVAProgMngr* progMngr = GetProgMngr();
    stConnectionParams params = progMngr ? progMngr->GetProxySettings() : stConnectionParams();
    return ingestor->GetFinancialData(kDoubleDataType, &m_COMContainer, &params, nullptr, kNoProviderType) ==
                   S_OK
               ? 1
               : 0;
}

// Loads one file, brings it up to date if asked, analyses it and adds its row. A file that cannot
// be loaded still gets a row, while one whose name cannot be parsed, or that is cut short by a
// stop, gets none.
void CToolStockPreScreener::ScreenFile(const CString& path)
{
    CString folder, symbol;
    int interval = 0;
    if (!ParseDataFileName(path, &folder, &symbol, &interval)) return;
    TPreScreenResult result;
    result.FileName = GetFileNameFromPath(path);
    result.DataFilePath = path;
    result.Symbol = symbol;

    IData* data = m_COMContainer.m_pData;
    double* closes = nullptr;
    const LONGLONG* times = nullptr;
    int entries = 0;
    // The series as loaded: symbol, times (the dates without a time array), closes and count.
    const auto read = [&] {
        int metaStock = 0;
        // MetaStock data carries its own symbol, which replaces the one parsed from the file name
        // when it is not empty.
        if (SUCCEEDED(data->get_IsMetaStockData(&metaStock)) && metaStock == 1) {
            CComBSTR stockSymbol;
            if (SUCCEEDED(data->get_StockSymbol(&stockSymbol)) && stockSymbol.Length())
                result.Symbol = CString(stockSymbol);
        }
        times = GetLoadedTimes();
        void* raw = nullptr;
        closes = SUCCEEDED(data->get_ClosePtr(&raw)) ? static_cast<double*>(raw) : nullptr;
        // Without closes the count is set to 0, so the update test below does not index into a
        // missing series.
        if (FAILED(data->get_Entries(&entries)) || !closes) entries = 0;
    };
    int outcome = PRESCREEN_FAILED;
    if (LoadScreenedFile(path, symbol) == 1) {
        read();
        // The order of the tests matters: entries > 0 and times are checked before times[entries -
        // 1] is read, and the update is tried only for a series whose last bar is older than
        // expected. After an update the file is loaded again, and read fetches the new pointers
        // and count.
        if (m_bRunUpdate && entries > 0 && times && times[entries - 1] < m_ExpectedBarTime &&
            UpdateDataFileOnline(path, result.Symbol, m_pHostContainer, data, GetProgMngr(),
                                 kFetchlinkDisplayName) == 1 &&
            LoadScreenedFile(path, symbol) == 1)
            read();
        outcome = AnalysePreScreenSeries(closes, times, entries, m_Matrix, &m_bCancel, &result);
    }
    // A stopped analysis is incomplete, so its result is dropped instead of being listed as a
    // failure.
    if (outcome == PRESCREEN_CANCELLED || m_bCancel.load()) return;
    int row = 0;
    {
        std::lock_guard lock(m_ResultsLock);
        m_Results.push_back(result);
        // The new result's index is also its list row: with three results already held, it is
        // number 3 in both. AddResultRow inserts at that place.
        row = static_cast<int>(m_Results.size()) - 1;
    }
    // The row is added outside the lock: the window thread may be waiting for it meanwhile.
    QxRunOnWindowThread(m_hWnd, [this, row, &result] {
        // The local result is captured by reference, so this call has to be done before ScreenFile
        // returns.
        AddResultRow(row, result);
        OnRowShown(row);
        return LRESULT{0};
    });
}

// Puts the controls back after a run, whether it finished, was stopped or never got its thread.
LRESULT CToolStockPreScreener::OnScreenDone(WPARAM, LPARAM)
{
    EnableChild(m_BrowseButton, TRUE);
    EnableChild(m_ExportButton, TRUE);
    EnableChild(m_SymbolBox, TRUE);
    SetStartCaption("Start");
    ShowRunControls(FALSE);
    // The update option holds for one run: the check box is switched off here, and the flag behind
    // it is cleared below.
    SetControlOn(m_UpdateCheck, DISPID_QXCHECK_Check, FALSE);
    m_bRunning = 0;
    m_bUpdateOption = 0;
    return 0;
}

void CToolStockPreScreener::SetStartCaption(const char* caption)
{
    if (m_StartButton.GetSafeHwnd()) m_StartButton.SetProperty(DISPID_CAPTION, VT_BSTR, caption);
}

// Swaps the update check box for the progress label and files bar while a run lasts, and back
// afterwards. The window tests let it be called when the controls don't exist.
void CToolStockPreScreener::ShowRunControls(BOOL running)
{
    if (m_UpdateCheck.GetSafeHwnd()) m_UpdateCheck.ShowWindow(running ? SW_HIDE : SW_SHOW);
    if (m_ProgressLabel.GetSafeHwnd()) m_ProgressLabel.ShowWindow(running ? SW_SHOW : SW_HIDE);
    if (m_FilesBar.GetSafeHwnd()) m_FilesBar.ShowWindow(running ? SW_SHOW : SW_HIDE);
    // Windows of one length alone are compared: the window-length bar stays hidden.
    if (m_WindowBar.GetSafeHwnd()) m_WindowBar.ShowWindow(SW_HIDE);
}

void CToolStockPreScreener::OnDestroy()
{
    // The worker sets its rows through calls sent to this thread: they are served while it ends.
    m_bCancel = 1;
    // The wait comes before the base's handling. Serving sent calls is essential: the worker may
    // be blocked in a call to this thread, and a plain wait would leave both waiting for each
    // other.
    if (m_bWorkerAlive.load())
        WaitServingSentMessages([this] { return !m_bWorkerAlive.load(); }, kJoinStepMs, INFINITE);
    CToolsBase::OnDestroy();
}

// ---- rows and sorting -----------------------------------------------------------------------------

std::vector<TPreScreenResult> CToolStockPreScreener::GetResults() const
{
    // Answers a copy made under the lock, so the caller can go through it while the worker adds
    // results.
    std::lock_guard lock(m_ResultsLock);
    return m_Results;
}

void CToolStockPreScreener::ClearResults()
{
    {
        std::lock_guard lock(m_ResultsLock);
        m_Results.clear();
    }
    // The rows are deleted after the lock is released, so the worker is not held up by the list.
    if (m_List.GetSafeHwnd()) m_List.DeleteAllItems();
}

// Fills one row from a result; the rating decides between a chaos figure with a bar and a dark red
// failure text. The first cell shows the symbol, although sorting by that column compares file
// names.
void CToolStockPreScreener::AddResultRow(int row, const TPreScreenResult& result)
{
    if (!m_List.GetSafeHwnd()) return;
    const int item = m_List.InsertItem(row, result.Symbol);
    if (item < 0) return;
    const TPreScreenRating rating = RatePreScreenResult(result);
    if (!rating.Failed) {
        // The value is limited to 0 to 1 before it is shown: a Chaos of 0.4567 gives the text
        // 45.67% and a bar at 45, and 1.2 gives 100.00% and a full bar.
        const double percent = std::clamp(result.Chaos, 0.0, 1.0) * 100;
        CString text;
        text.Format("%0.2f%%", percent);
        m_List.SetItemText(item, kChaosColumn, text);
        m_List.SetCellTextColor(item, kChaosColumn, rating.Color);
        m_List.SetCellBkColor(item, kChaosColumn, kWhite);
        m_List.SetCellBold(item, kChaosColumn, rating.BoldChaos);
        m_List.SetCellProgress(item, kDangerColumn, std::floor(percent));
        m_List.SetCellProgressColors(item, kDangerColumn, RGB(0, 255, 0), RGB(255, 0, 0));
        m_List.SetCellProgressPos(item, kDangerColumn, std::floor(percent));
        m_List.SetItemText(item, kNotationColumn, rating.Notation);
        m_List.SetCellTextColor(item, kNotationColumn, rating.Color);
        m_List.SetCellBkColor(item, kNotationColumn, kWhite);
        m_List.SetCellBold(item, kNotationColumn, TRUE);
    } else {
        m_List.SetItemText(item, kChaosColumn, kFailed);
        m_List.SetCellTextColor(item, kChaosColumn, kDarkRed);
        m_List.SetCellBold(item, kChaosColumn, TRUE);
        if (!rating.Notation.IsEmpty()) {
            m_List.SetItemText(item, kNotationColumn, rating.Notation);
            m_List.SetCellTextColor(item, kNotationColumn, kDarkRed);
            m_List.SetCellBold(item, kNotationColumn, TRUE);
        }
    }
    // 0 means that no last bar is known, and the date cell stays empty.
    if (result.LastBarTime != 0) {
        m_List.SetItemText(item, kDateColumn, FormatDate(CTime(result.LastBarTime), 0));
        m_List.SetCellBold(item, kDateColumn, TRUE);
        m_List.SetCellBkColor(item, kDateColumn, kWhite);
        m_List.SetCellTextColor(item, kDateColumn, PreScreenAgeColor(AgeInDays(result.LastBarTime)));
    }
}

LRESULT CToolStockPreScreener::OnListColumnClick(WPARAM wParam, LPARAM lParam)
{
    // The message carries the id of the list that was clicked, so a click in another list, or one
    // without its record, is ignored.
    if (static_cast<std::uint64_t>(wParam) != m_List.GetListId() || !lParam) return 0;
    SortResults(reinterpret_cast<const NMLISTVIEW*>(lParam)->iSubItem);
    return 0;
}

// A click on the current sort column turns the direction round; a click on another column keeps
// the direction and changes only the column. The choice is saved for the next Create.
void CToolStockPreScreener::SortResults(int column)
{
    // No sorting during a run: the worker's new rows go in by index, and the list and m_Results
    // must keep the same order until they are in.
    if (IsRunning() || column < 0 || column >= kColumnCount) return;
    {
        std::lock_guard lock(m_ResultsLock);
        // With fewer than two results there is nothing to order, so the click does not change the
        // column or direction either.
        if (m_Results.size() < 2) return;
    }
    // The old column is kept so that ShowSortMark can take the arrow off its heading.
    const int previous = s_nSortColumn;
    if (column == s_nSortColumn) s_bSortAscending = s_bSortAscending ? 0 : 1;
    s_nSortColumn = column;
    ShowSortMark(previous);
    WriteToolSetting(kPreScreenerSection, "LastSortedCol", s_nSortColumn);
    WriteToolSetting(kPreScreenerSection, "SortAscending", s_bSortAscending);
    ApplySort();
}

void CToolStockPreScreener::ShowSortMark(int previous)
{
    CHeaderCtrlExt* header = m_List.GetSafeHwnd() ? m_List.GetHeaderCtrlExt() : nullptr;
    if (!header) return;
    if (previous >= 0 && previous != s_nSortColumn) header->SetSortArrow(previous, -1, 0);
    header->SetSortArrow(s_nSortColumn, s_bSortAscending ? 1 : 0, kSortMarkSide);
}

void CToolStockPreScreener::ApplySort()
{
    const int column = s_nSortColumn, largerFirst = s_bSortAscending;
    {
        std::lock_guard lock(m_ResultsLock);
        std::sort(m_Results.begin(), m_Results.end(),
                  [column, largerFirst](const TPreScreenResult& a, const TPreScreenResult& b) {
                      return ComesBefore(a, b, column, largerFirst);
                  });
        // The run's file list is rebuilt in the sorted order, so that its index n names the file
        // shown in row n.
        m_RunFiles.clear();
        for (const TPreScreenResult& r : m_Results)
            m_RunFiles.push_back(r.DataFilePath);
    }
    // RefillList takes the same lock through GetResults, so it is called after the block has
    // released it.
    RefillList();
}

void CToolStockPreScreener::RefillList()
{
    if (!m_List.GetSafeHwnd()) return;
    const int top = m_List.GetTopIndex();
    const std::vector<TPreScreenResult> results = GetResults();
    m_List.DeleteAllItems();
    for (size_t i = 0; i < results.size(); ++i)
        AddResultRow(static_cast<int>(i), results[i]);
    // Going to the last row first and then back up brings the former top row to the top edge
    // again. Asking for that row alone would scroll just far enough to show it at the bottom. The
    // index is limited to the rows that exist now.
    if (top > 0 && !results.empty()) {
        m_List.EnsureVisible(static_cast<int>(results.size()) - 1, FALSE);
        m_List.EnsureVisible(std::min(top, static_cast<int>(results.size()) - 1), FALSE);
    }
    m_List.Invalidate();
}

// ---- export and the portfolio -----------------------------------------------------------------------

void CToolStockPreScreener::OnExport()
{
    CFileDialogExt dialog(FALSE, "csv", nullptr, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, kExportFilter, this);
    if (dialog.DoModal() != IDOK) return;
    const CString path = dialog.GetPathName();
    if (path.IsEmpty()) return;
    const CTime today = CTime::GetCurrentTime();
    // The options are filled anew for each export, so the title and heading carry the current day.
    m_ExportOptions.pExcluded = m_ExportExcluded;
    m_ExportOptions.nExcluded = 1;
    m_ExportOptions.strTitle = kExportTitle + today.Format("%m-%d-%y");
    m_ExportOptions.strHeading = kExportTitle + today.Format("%b %d, %Y");
    m_ExportOptions.pColumnList = nullptr;
    m_ExportOptions.nHeadingFontSize = 4;
    m_ExportOptions.nHeaderFontSize = 3;
    m_ExportOptions.nBodyFontSize = 2;
    ExportToolList(m_List, path, m_ExportOptions);
}

LRESULT CToolStockPreScreener::OnPrepareMenu(WPARAM wParam, LPARAM)
{
    // The earlier selection is cleared first, so a menu opened with no row selected does not act
    // on the symbol of the previous one.
    m_strSymbol.Empty();
    m_strSecondText.Empty();
    m_pSelectedInvestment = nullptr;
    m_nInvestment = -1;
    const int row = m_List.GetSafeHwnd() ? m_List.GetNextItem(-1, LVNI_SELECTED) : -1;
    if (row >= 0) {
        std::lock_guard lock(m_ResultsLock);
        // The list and m_Results are separate stores, so the row is checked against the results
        // before it is used as an index.
        if (row < static_cast<int>(m_Results.size())) {
            m_strSymbol = m_Results[static_cast<size_t>(row)].Symbol;
            m_strSecondText = m_Results[static_cast<size_t>(row)].DataFilePath;
        }
    }
    // The lookup runs after the lock is released and before the menu is prepared, so the menu is
    // built with the investment already looked up.
    if (!m_strSymbol.IsEmpty()) FindInvestmentBySymbol(m_strSymbol);
    PreparePopupMenu(reinterpret_cast<CMenuExt*>(wParam));
    return 0;
}

// Adds the selected rows to the portfolio. None or one is left to the base's command; two or more
// go out together in one request.
void CToolStockPreScreener::OnAddToPortfolioRows()
{
    CZEVAProgMngr* progMngr = GetProgMngr();
    if (!progMngr) return;
    std::vector<int> rows;
    if (m_List.GetSafeHwnd())
        for (int row = m_List.GetNextItem(-1, LVNI_SELECTED); row >= 0;
             row = m_List.GetNextItem(row, LVNI_SELECTED))
            rows.push_back(row);
    if (rows.size() < 2) {
        CToolsBase::OnAddToPortfolio();
        return;
    }
    TAddSymbolsRequest request;
    request.dwFlags = 1;
    {
        std::lock_guard lock(m_ResultsLock);
        for (int row : rows)
            if (row < static_cast<int>(m_Results.size()))
                // The receiver takes the second text as the investment's name: the path would become it.
                request.Pairs.push_back({m_Results[static_cast<size_t>(row)].Symbol, CString()});
    }
    // Sent after the lock is released, so a receiver's work does not keep the results locked.
    progMngr->BroadcastRecord(UM_ADDTOPORTFOLIO, 0, request, TRUE);
}
