/*
 * Correlates the closes of two data files at a chosen lag and shows the result as a list, a
 * contour plot and a verdict. Browsing or moving the slider leads to AnalyzeFilePair, which leaves
 * its result in m_Analysis for ShowAnalysisResults to draw. Auto Find starts a worker thread that
 * looks for the best lag of one pair, or runs a batch when a location is a folder. The workers
 * touch controls through calls run on the window thread, and three atomic flags tell the handlers
 * what is in progress. Teardown raises the stop flag and waits for the worker before the window or
 * the object goes.
 */
#include "servers/zevatools/tools/ToolCrossCorrelationAnalysis.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/files/PathHelpers.h"
#include "foundation/market/SymbolRules.h"
#include "foundation/system/ExceptionExt.h"
#include "foundation/system/ThreadPool.h"
#include "foundation/time/TimeEx.h"
#include "interfaces/_DQXCheck.h"
#include "interfaces/_DQXSlider.h"
#include "platform/core/File.h"
#include "platform/core/FileStatus.h"
#include "platform/core/Messages.h"
#include "platform/core/WinMessages.h"
#include "platform/core/WndLayer.h"
#include "servers/zevatools/ZEVAToolsResource.h"
#include "servers/zevatools/host/AllFilesSelection.h"
#include "uilib/FileDialogExt.h"
#include "uilib/QXMessageBox.h"
#include "uilib/TGraphLine.h"

namespace {

constexpr int kCrossCorrelationKind = 11;
constexpr const char* kSection = "CrossCorrelationAnalysis";
constexpr const char* kCaption = "ZEVA Tools";
constexpr const char* kBrowsePrompt = "Please Browse for Files\nor Directories to Analyze";
constexpr const char* kLagTask = "ZEVATools.dll (Cross Correlation Analysis Auto Find";
constexpr const char* kBatchTask = "ZEVATools.dll (Cross Correlation Analysis File Search)";
constexpr const char* kBrowseFilter = "Data Files (*.csv)|*.csv|All Files (*.*)|(*.*)||";
constexpr const char* kExportFilter = "Data Files (*.csv)|*.csv|All Files (*.*)|*.*||";
// Largest shift either way: the slider runs from -15 to +15 days, and the lag search is given the
// same two ends.
constexpr int kMaxLag = 15;

// The position in this table is the row number used by SetValue: ShowAnalysisResults writes rows 0
// and 1, OnPlotHover rows 2 to 5 and 7 to 12, and row 6 is a blank divider. A moved entry needs
// those calls and the row colours in FillList changed with it.
const char* const kRowNames[] = {"Tot Avg", "Last Avg", "Span",   "Value", "Avg",   "Last",  "",
                                 "Date1",   "Time1",    "Close1", "Date2", "Time2", "Close2"};

// OnBrowse stores a folder as its path followed by "*.csv", and a Windows file name cannot hold a
// star, so the star alone tells a folder from a single file.
bool IsFolderRequest(const CString& location)
{
    return location.Find('*') >= 0;
}

// Takes a fraction, not a percentage: 0.4567 gives "45.67%". The doubled percent sign in the
// format prints one.
CString PercentOf(double fraction)
{
    CString text;
    text.Format("%0.2f%%", fraction * 100.0);
    return text;
}

} // namespace

// UM_SEARCHDONE is posted by the batch thread at its end; StartDirectoryBatch also calls its
// handler directly when that thread cannot be started.
BEGIN_MESSAGE_MAP(CToolCrossCorrelationAnalysis, CToolsBase)
ON_MESSAGE(UM_CONTROLMOUSEMOVE, &CToolCrossCorrelationAnalysis::OnPlotHover)
ON_MESSAGE(UM_SEARCHDONE, &CToolCrossCorrelationAnalysis::OnBatchFinished)
ON_WM_DESTROY()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CToolCrossCorrelationAnalysis, CToolsBase)
ON_EVENT(CToolCrossCorrelationAnalysis, IDC_CC_AUTO_FIND, DISPID_CLICK, OnAutoFind, VTS_NONE)
ON_EVENT(CToolCrossCorrelationAnalysis, IDC_CC_BROWSE1, DISPID_CLICK, OnBrowse1, VTS_NONE)
ON_EVENT(CToolCrossCorrelationAnalysis, IDC_CC_BROWSE2, DISPID_CLICK, OnBrowse2, VTS_NONE)
ON_EVENT(CToolCrossCorrelationAnalysis, IDC_CC_SHOW_GRAPHICS, DISPID_CLICK, OnShowGraphics, VTS_NONE)
ON_EVENT(CToolCrossCorrelationAnalysis, IDC_CC_LAG_SLIDER, DISPID_QXSLIDEREVENTS_Position, OnLagChanged,
         VTS_I4)
END_EVENTSINK_MAP()

CToolCrossCorrelationAnalysis::CToolCrossCorrelationAnalysis()
    : CToolsBase(IDD_TOOL_CROSS_CORRELATION, kCrossCorrelationKind, nullptr)
{
    m_nContextMenuId = IDR_TOOLS_POPUP;
}

// The stop flag has to be up before the wait, or the wait would last for the whole search. The
// wait itself keeps m_Analysis and the flags alive for as long as the worker uses them.
CToolCrossCorrelationAnalysis::~CToolCrossCorrelationAnalysis()
{
    // A tool destroyed without its window still lets its worker finish.
    m_Analysis.m_bStop = 1;
    WaitForWorker();
}

// Returns at once when no worker runs. The flag is tested again after each return of the helper,
// so an early return from it does not end the wait while the worker is still using the tool.
void CToolCrossCorrelationAnalysis::WaitForWorker()
{
    // The workers reach the controls through calls sent to this thread: they are served meanwhile.
    while (m_bWorkerAlive.load())
        WaitServingSentMessages([this] { return !m_bWorkerAlive.load(); }, kJoinStepMs, INFINITE);
}

// DDX_Control attaches the members to the dialog's controls. Before that their window handles are
// null, a state that SetLocation, ShowAnalysisResults and ResizeTool test for.
void CToolCrossCorrelationAnalysis::DoDataExchange(CDataExchange* pDX)
{
    CToolsBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CC_PLOT, m_Plot);
    DDX_Control(pDX, IDC_CC_LIST, m_List);
    DDX_Control(pDX, IDC_CC_AUTO_FIND, m_AutoFind);
    DDX_Control(pDX, IDC_CC_BROWSE1, m_Browse1);
    DDX_Control(pDX, IDC_CC_BROWSE2, m_Browse2);
    DDX_Control(pDX, IDC_CC_FILE1_LABEL, m_File1Label);
    DDX_Control(pDX, IDC_CC_FILE2_LABEL, m_File2Label);
    DDX_Control(pDX, IDC_CC_OFFSET_LABEL, m_OffsetLabel);
    DDX_Control(pDX, IDC_CC_LAG_DISPLAY, m_LagDisplay);
    DDX_Control(pDX, IDC_CC_LAG_SLIDER, m_Slider);
    DDX_Control(pDX, IDC_CC_SHOW_GRAPHICS, m_ShowGraphicsCheck);
    DDX_Control(pDX, IDC_CC_PATH1, m_Path1);
    DDX_Control(pDX, IDC_CC_PATH2, m_Path2);
    DDX_Control(pDX, IDC_CC_VERDICT, m_Verdict);
    DDX_Control(pDX, IDC_CC_LAG_PROGRESS, m_LagProgress);
    DDX_Control(pDX, IDC_CC_PAIRS_PROGRESS, m_PairsProgress);
}

// Returns 1 when the tool is ready, also on a repeated call, and 0 when the base window cannot be
// made. m_bCreated is set last, so OnPlotHover ignores the mouse until the list and plot are set
// up.
int CToolCrossCorrelationAnalysis::Create(CWnd* parent, CWnd* viewCtrl, CPortfolio* portfolio,
                                          CZEVAProgMngr* progMngr, CCOMContainer* container, RECT* clientRect)
{
    if (m_bCreated == 1) return 1;
    CRect client;
    if (CToolsBase::Create(parent, viewCtrl, portfolio, progMngr, container, &client) != 1) return 0;
    // The base fills a local rectangle because the size is needed further down even when the
    // caller passes no clientRect.
    if (clientRect) *clientRect = client;
    // These lists receive pointers to members of this object, which live as long as the tool does.
    // They are filled before ApplyColorScheme runs.
    for (CQXButtonCtrl* b : {&m_AutoFind, &m_Browse1, &m_Browse2})
        m_Buttons1.push_back(b);
    m_ChecksOnFace.push_back(&m_ShowGraphicsCheck);
    m_SlidersOnFace.push_back(&m_Slider);
    for (CQXStaticCtrl* s : {&m_File1Label, &m_File2Label, &m_OffsetLabel})
        m_StaticsOnFace.push_back(s);
    m_OtherLists.push_back(&m_List);
    ApplyColorScheme();
    // The labels and the lag the slider writes draw in the dialog's 8-point face, which their boxes
    // are made for ("+15 Day(s)" whole).
    ApplyQXControlFaces(this);
    m_Slider.SetProperty(DISPID_QXSLIDER_AutoBuddy, VT_BOOL, TRUE);
    // The lag goes to its own box beside the slider, not to whichever window follows the slider
    // among its siblings (the "Offset" label, where that order runs the other way).
    m_Slider.SetBuddy(&m_LagDisplay);
    // The plus flag makes the sign show for positive lags too, so a shift forward and one back
    // cannot be mistaken for each other: "+3 Day(s)" against "-3 Day(s)".
    m_Slider.SetProperty(DISPID_QXSLIDER_FormatString, VT_BSTR, "%+i Day(s)");
    m_Slider.SetProperty(DISPID_QXSLIDER_DivFactor, VT_R8, 0.0);
    m_Slider.SetProperty(DISPID_QXSLIDER_TicFreq, VT_I4, 1);
    // InvokeHelper reads its variable arguments by this type string, so the two entries must match
    // the two 32-bit integers passed after it.
    static const BYTE kTwoLongs[] = VTS_I4 VTS_I4;
    m_Slider.InvokeHelper(DISPID_QXSLIDER_SetRange, DISPATCH_METHOD, VT_EMPTY, nullptr, kTwoLongs, -kMaxLag,
                          kMaxLag);
    // Going through 1 makes the next call a real change of position even if the slider already
    // stands at 0.
    SetSliderPos(1);
    SetSliderPos(0);
    SetControlOn(m_ShowGraphicsCheck, DISPID_QXCHECK_Check, m_bShowGraphics);
    CString location;
    // The host's data file is offered as the first location. Without a host container the string
    // stays empty and the user has to browse for both.
    if (m_pHostContainer) m_pHostContainer->GetDataFileLoc(location);
    SetLocation(1, location);
    // The progress bars lie over the slider and show only while a folder batch runs.
    for (CProgressCtrlExt* p : {&m_LagProgress, &m_PairsProgress}) {
        p->SetBarColors(RGB(0, 0, 255), RGB(255, 255, 255));
        p->SetDisplayType(2, FALSE);
        p->ShowWindow(SW_HIDE);
    }
    FillList();
    m_Plot.m_crMiddle = RGB(0, 0, 0);
    m_Plot.SetMargins(0, 10, 0, 0, FALSE);
    const CSize grow = GetSizeToView(client);
    // With repaint FALSE this moves and grows the child windows but skips the base resize and the
    // plot redraw.
    ResizeTool(grow.cx, grow.cy, FALSE);
    DrawPlotMessage(kBrowsePrompt);
    UpdateAutoFindButton();
    m_bCreated = 1;
    return 1;
}

// Creates all rows once with empty values; later updates replace just the text of column 1, so the
// colours given here remain.
void CToolCrossCorrelationAnalysis::FillList()
{
    m_List.InsertColumn(0, "Variable", LVCFMT_RIGHT, 50);
    m_List.InsertColumn(1, "Value", LVCFMT_LEFT, 68);
    m_List.LockColumnWidth(0, FALSE);
    m_List.LockColumnWidth(1, FALSE);
    for (int row = 0; row < static_cast<int>(std::size(kRowNames)); ++row) {
        COLORREF text = RGB(0, 0, 0), back = RGB(255, 255, 255);
        // Rows 7 to 9 belong to the first file and rows 10 to 12 to the second. Their blue and
        // yellow match the two price curves drawn in ShowAnalysisResults, so the list also serves
        // as the key to the plot.
        if (row >= 7 && row <= 9) {
            text = RGB(255, 255, 255);
            back = RGB(0, 0, 255);
        } else if (row >= 10) {
            back = RGB(255, 255, 0);
        }
        m_List.InsertItemWithColors(row, kRowNames[row], text, back);
        m_List.SetItemTextWithColors(row, 1, "", text, back);
    }
}

void CToolCrossCorrelationAnalysis::SetValue(int row, const CString& text)
{
    m_List.SetItemText(row, 1, text);
}

// The list's GetItemText is not const, so the cast lifts const for this one read.
CString CToolCrossCorrelationAnalysis::GetValueText(int row) const
{
    return const_cast<CListCtrlExt&>(m_List).GetItemText(row, 1);
}

// Moves the slider without touching m_nLag. If the move raises a Position event, OnLagChanged
// drops it when the lag is already m_nLag or an Auto Find is running.
void CToolCrossCorrelationAnalysis::SetSliderPos(int lag)
{
    m_Slider.SetProperty(DISPID_QXSLIDER_Pos, VT_I4, lag);
}

// Any number other than 1 means the second location. The path is stored even when the label has no
// window yet, and the leading space goes to the label alone, so the stored path can be opened as
// it is.
void CToolCrossCorrelationAnalysis::SetLocation(int location, const CString& path)
{
    (location == 1 ? m_strLocation1 : m_strLocation2) = path;
    CStatic& label = location == 1 ? m_Path1 : m_Path2;
    if (label.GetSafeHwnd()) label.SetWindowText(" " + path);
}

// An empty text is the signal for failure: the verdict line then shows the failure with the
// analysis error, if there is one, and the plot is left as it was. Any other text is drawn on the
// plot.
void CToolCrossCorrelationAnalysis::DrawPlotMessage(const CString& text)
{
    if (text.IsEmpty()) {
        CString shown = "Failed to Compare Files";
        if (!m_Analysis.m_strError.IsEmpty()) shown += "\n" + m_Analysis.m_strError;
        m_Verdict.SetWindowText(shown);
        return;
    }
    DrawToolMessage(&m_Plot, text, kToolPromptColor);
}

// Auto Find needs both locations. While one is missing, each call also puts the browse prompt back
// on the plot.
void CToolCrossCorrelationAnalysis::UpdateAutoFindButton()
{
    const BOOL both = !m_strLocation1.IsEmpty() && !m_strLocation2.IsEmpty();
    EnableChild(m_AutoFind, both);
    if (!both) DrawPlotMessage(kBrowsePrompt);
}

// Stores the chosen file or folder and, once both locations are known, either analyses the pair or
// asks for Auto Find. Cancelling the dialog changes neither location.
void CToolCrossCorrelationAnalysis::OnBrowse(int location)
{
    // The setting is written before the hint is shown, so the hint appears once per profile and
    // not at each browse.
    if (ReadToolSetting("Messages", "CrossCorrAnalysisFirstTimeBrowseMsg", 0) == 0) {
        WriteToolSetting("Messages", "CrossCorrAnalysisFirstTimeBrowseMsg", 1);
        CQXMessageBox::ShowMessage("Type in ^ (Shift-6) or [All] with no\nbrackets for the \"File name:\" to "
                                   "process\nthe entire directory",
                                   kCaption, CString(), MB_OK | MB_ICONINFORMATION, 0);
    }
    if (m_bBatchRunning) return;
    const CString start = ReadToolText(kSection, "LastBrowseDir", "");
    // OFN_NOVALIDATE lets the dialog accept "^" or "All" as a file name. It also lets through
    // names that do not exist, which is why a single file is checked with GetStatus below.
    CFileDialogExt dialog(TRUE, nullptr, start, OFN_HIDEREADONLY | OFN_NOVALIDATE, kBrowseFilter, this);
    if (dialog.DoModal() == IDOK) {
        CString path = dialog.GetPathName();
        const bool folder = IsAllFilesSelection(path, this) == 1;
        if (folder) {
            path.Format("%s*.csv", GetFolderFromPath(path).GetString());
            CQXMessageBox::ShowResourceMessage(IDS_CC_BEST_RESULTS, kCaption, CString(), MB_OK, 300);
        } else {
            CFileStatus status;
            if (!CFile::GetStatus(path, status)) {
                // Clearing the location makes UpdateAutoFindButton disable the search, so a bad
                // name cannot reach the analysis.
                SetLocation(location, "");
                CQXMessageBox::ShowMessage("Invalid File", kCaption, CString(), MB_OK | MB_ICONEXCLAMATION,
                                           0);
                UpdateAutoFindButton();
                return;
            }
        }
        SetLocation(location, path);
        WriteToolText(kSection, "LastBrowseDir", GetFolderFromPath(path));
        const CString& other = location == 1 ? m_strLocation2 : m_strLocation1;
        if (!other.IsEmpty()) {
            // Two single files are analysed straight away. A folder on either side waits for the
            // Auto Find button, because it means a batch over many pairs.
            if (folder || IsFolderRequest(other)) {
                DrawPlotMessage("Select the \"Auto Find\"\nbutton to begin");
                m_Verdict.SetWindowText("");
            } else if (!AnalyzeFilePair()) {
                DrawPlotMessage("");
            }
        }
    }
    UpdateAutoFindButton();
}

// Analyses the two current files at one lag and shows the outcome. The lag comes from the slider,
// except during an Auto Find, when m_nLag is taken as it stands. On FALSE nothing is drawn here;
// the callers pass an empty text to DrawPlotMessage to report it.
BOOL CToolCrossCorrelationAnalysis::AnalyzeFilePair()
{
    if (!m_bAutoFindRunning) {
        DrawPlotMessage("Analyzing...");
        LONG pos = 0;
        m_Slider.GetProperty(DISPID_QXSLIDER_Pos, VT_I4, &pos);
        m_nLag = pos;
    }
    m_Analysis.m_bForexHours = IsFutureOrForexType(GetSecurityTypeFromSymbol(m_strSymbol));
    if (!m_Analysis.AnalyzeFilePair(m_strLocation1, m_strLocation2, m_nLag, m_bBatchRunning)) return FALSE;
    ShowAnalysisResults();
    // With graphics on, ShowAnalysisResults writes the verdict after drawing. With graphics off it
    // returns before that point, so the verdict is written here.
    if (!m_bShowGraphics && !m_bAutoFindRunning) m_Verdict.SetWindowText(m_Analysis.m_Result.verdict.text);
    if (m_Analysis.m_Loader.m_bOutOfSync && !m_bBatchRunning)
        CQXMessageBox::ShowResourceMessage(IDS_CC_OUT_OF_SYNC, kCaption, CString(), MB_OK, 300);
    return TRUE;
}

// Reads the last result in m_Analysis and computes no correlation itself. The averages go to the
// list first and so appear without graphics too; matrix, curves and colour bar are then built in
// the plot's memory DC and shown together.
void CToolCrossCorrelationAnalysis::ShowAnalysisResults()
{
    const auto& r = m_Analysis.m_Result;
    SetValue(0, PercentOf(r.stats.totalAverage));
    SetValue(1, PercentOf(r.stats.lastAverage));
    if (!m_Plot.GetSafeHwnd()) return;
    if (!m_bShowGraphics) {
        m_Plot.ClearToBackground(TRUE);
        return;
    }
    int size = 0, rowLength = 0;
    const double* matrix = m_Analysis.m_Loader.GetCorrelationMatrix(&size, &rowLength, nullptr);
    if (!matrix) return;
    m_Plot.SetData(matrix, size, rowLength, CCrossCorrelationAnalysis::kRows, TRUE);
    const int count = CCrossCorrelationAnalysis::kCount;
    std::vector<double> p1(static_cast<size_t>(count)), p2(static_cast<size_t>(count));
    // Both series become changes from their own first close, so prices of different size fit one
    // scale: 50 to 55 and 200 to 220 are both a rise of a tenth.
    ConvertToPercentChange(const_cast<double*>(m_Analysis.m_Loader.m_pClose1), count, p1.data(), count,
                           m_Analysis.m_Loader.m_pClose1[0]);
    ConvertToPercentChange(const_cast<double*>(m_Analysis.m_Loader.m_pClose2), count, p2.data(), count,
                           m_Analysis.m_Loader.m_pClose2[0]);
    const auto [lo1, hi1] = std::minmax_element(p1.begin(), p1.end());
    const auto [lo2, hi2] = std::minmax_element(p2.begin(), p2.end());
    // One common range for both curves keeps their heights comparable.
    const double lo = std::min(*lo1, *lo2), hi = std::max(*hi1, *hi2);
    const RECT inner = m_Plot.m_rcPlot;
    const int lag = r.lag;
    const auto draw = [&](const std::vector<double>& v, COLORREF color, int before, int after) {
        TGraphLine<double> line;
        line.SetSize(v.data(), count, color);
        line.m_nPenWidth = 2;
        line.DrawShifted(&m_Plot.m_MemDC, inner, lo, hi, before, after);
    };
    // A positive lag shifts the first curve and a negative one the second, with the free space on
    // the opposite side of the other. For lag 3 the first gets 3 before and 0 after, the second 0
    // before and 3 after. OnPlotHover undoes the same shift, so the two must change together.
    draw(p1, RGB(0, 0, 255), std::max(lag, 0), std::max(-lag, 0));
    draw(p2, RGB(255, 255, 0), std::max(-lag, 0), std::max(lag, 0));
    // The per-span colour bar in the plot's free left strip.
    const int rows = CCrossCorrelationAnalysis::kRows;
    // Whole-number division leaves a remainder, which the last row takes up, and the other rows
    // overlap the next by one pixel so no gap shows. A strip 300 high with 40 rows gives h = 7,
    // and the last row runs from 273 to 300.
    const int h = (inner.bottom - inner.top) / rows;
    for (int row = 0; row < rows; ++row) {
        const int top = row == 0 ? 0 : row * h;
        const int bottom = row == rows - 1 ? inner.bottom : (row + 1) * h + 1;
        // Maps a correlation from -1 to 1 onto the colour scale from 0 to 255: -1 gives 0, 0 gives
        // 127.5 and 1 gives 255.
        const double index = (r.stats.average[static_cast<size_t>(row)] + 1.0) * 0.5 * 255.0;
        m_Plot.m_MemDC.FillSolidRect(0, top, 10, bottom - top, m_Plot.ValueColour(index));
    }
    m_Plot.Invalidate(FALSE);
    m_Plot.UpdateWindow();
    m_Verdict.SetWindowText(r.verdict.text);
}

// Fills the list for the cell under the mouse. It stays out while a search or batch runs, because
// the worker is then changing the loader and result read here, and it ignores messages from other
// controls.
LRESULT CToolCrossCorrelationAnalysis::OnPlotHover(WPARAM wParam, LPARAM)
{
    if (!m_bCreated || m_bAutoFindRunning || m_bBatchRunning ||
        static_cast<int>(wParam) != m_Plot.GetDlgCtrlID())
        return 0;
    const CCrossCorrelationLoader& loader = m_Analysis.m_Loader;
    if (!loader.GetCorrelationMatrix(nullptr, nullptr, nullptr) || !loader.m_pClose1) return 0;
    const auto& r = m_Analysis.m_Result;
    // The row is clamped because it indexes the per-span averages below. Row 0 stands for the
    // shortest span, kMinSpan, which is added back for the text.
    const int c = m_Plot.m_Hover.nColumn, row = std::clamp(m_Plot.m_Hover.nRow, 0, 45);
    CString text;
    text.Format(loader.m_bIntraday1 ? "%i Bars" : "%i Days", row + CCrossCorrelationAnalysis::kMinSpan);
    SetValue(2, text);
    SetValue(3, PercentOf(m_Plot.m_Hover.dValue));
    SetValue(4, PercentOf(r.stats.average[static_cast<size_t>(row)]));
    SetValue(5, PercentOf(r.stats.last[static_cast<size_t>(row)]));
    const int count = CCrossCorrelationAnalysis::kCount;
    const auto show = [&](int first, int entry, const double* close) {
        // The shift can point before the first or past the last entry; such a cell shows "na"
        // instead of reading outside the arrays.
        if (entry < 0 || entry >= count) {
            for (int k = 0; k < 3; ++k)
                SetValue(first + k, "na");
            return;
        }
        const CTime at(loader.m_pStamps1[entry]);
        SetValue(first, FormatDate(at, 0));
        SetValue(first + 1, loader.m_bIntraday1 ? FormatTimeOfDay(at, 1, 1) : CString("na"));
        CString price;
        price.Format("%0.2f", close[entry]);
        SetValue(first + 2, price);
    };
    // Takes the lag back out of the column. With lag 3, column 10 is entry 7 of the first file and
    // entry 10 of the second, while column 2 gives -1 for the first file and so "na".
    show(7, c - std::max(r.lag, 0), loader.m_pClose1);
    show(10, c - std::max(-r.lag, 0), loader.m_pClose2);
    return 0;
}

// An unchanged lag needs no new analysis. During an Auto Find the worker moves the slider itself,
// and an analysis started from such a move would use the loader at the same time as the search.
void CToolCrossCorrelationAnalysis::OnLagChanged(LONG position)
{
    if (position == m_nLag || m_bAutoFindRunning) return;
    if (!AnalyzeFilePair()) DrawPlotMessage("");
}

// The new state is read by the next ShowAnalysisResults; nothing is analysed again here.
void CToolCrossCorrelationAnalysis::OnShowGraphics()
{
    m_bShowGraphics = IsControlOn(m_ShowGraphicsCheck, DISPID_QXCHECK_Check);
    if (!m_bShowGraphics && (m_bAutoFindRunning || m_bBatchRunning)) m_Plot.ClearToBackground(TRUE);
}

// One button has three uses: it searches the best lag for two files, starts a batch for folders,
// and stops a batch that is running. The last two are told apart in StartDirectoryBatch.
void CToolCrossCorrelationAnalysis::OnAutoFind()
{
    if (m_bBatchRunning || m_strLocation1.IsEmpty() || m_strLocation2.IsEmpty() ||
        IsFolderRequest(m_strLocation1) || IsFolderRequest(m_strLocation2)) {
        StartDirectoryBatch();
        return;
    }
    // A lag search is already running, so a further click does nothing.
    if (m_bWorkerAlive) return;
    // The loader's objects are made on this thread; the worker only uses them.
    if (!m_Analysis.m_Loader.CreateObjects()) {
        m_Analysis.m_strError = m_Analysis.m_Loader.m_strError;
        DrawPlotMessage("");
        return;
    }
    // The flag goes up before the thread starts. Set afterwards, it could overwrite the 0 of a
    // worker that had already finished, and WaitForWorker would then never return; a failed start
    // resets it for the same reason.
    m_bWorkerAlive = 1;
    m_Analysis.m_bStop = 0;
    if (!BeginThreadWithAffinity(&CToolCrossCorrelationAnalysis::LagSearchThread, this,
                                 THREAD_PRIORITY_BELOW_NORMAL))
        m_bWorkerAlive = 0;
}

UINT CToolCrossCorrelationAnalysis::LagSearchThread(LPVOID param)
{
    InstallExceptionTranslator(kLagTask);
    auto* tool = static_cast<CToolCrossCorrelationAnalysis*>(param);
    try {
        tool->RunLagSearch();
    } catch (...) {
        // A failed search leaves the last analysis standing.
    }
    // Reached after a failure as well, since the exception is caught above. The tool must not be
    // used past this point, because a waiting destructor may now go on.
    tool->m_bWorkerAlive = 0;
    return 0;
}

// Runs on the worker thread and hands each piece of control work to the window thread.
void CToolCrossCorrelationAnalysis::RunLagSearch()
{
    // The function is captured by reference, as are some of the locals it uses, so this relies on
    // QxRunOnWindowThread returning after the call has run.
    const auto onWindow = [this](const std::function<void()>& f) {
        QxRunOnWindowThread(m_hWnd, [&f] {
            f();
            return LRESULT{0};
        });
    };
    onWindow([this] {
        for (CWnd* b : {static_cast<CWnd*>(&m_AutoFind), static_cast<CWnd*>(&m_Browse1),
                        static_cast<CWnd*>(&m_Browse2)})
            EnableChild(*b, FALSE);
    });
    m_bAutoFindRunning = 1;
    stBestLag best;
    const BOOL found =
        m_Analysis.SearchBestLag(m_strLocation1, m_strLocation2, -kMaxLag, kMaxLag, FALSE, &best,
                                 [&](int lag) { onWindow([this, lag] { SetSliderPos(lag); }); });
    // Cleared before the closing step so that AnalyzeFilePair reads the lag from the slider, which
    // has just been set to the best one. A stopped search skips that step and just gets its
    // buttons back.
    m_bAutoFindRunning = 0;
    onWindow([this, found, &best] {
        if (!found) {
            DrawPlotMessage("");
        } else if (!m_Analysis.m_bStop) {
            SetSliderPos(best.lag);
            if (!AnalyzeFilePair()) DrawPlotMessage("");
        }
        for (CWnd* b : {static_cast<CWnd*>(&m_AutoFind), static_cast<CWnd*>(&m_Browse1),
                        static_cast<CWnd*>(&m_Browse2)})
            EnableChild(*b, TRUE);
    });
}

// Starts the batch, or asks a live worker to stop. The stop does not wait: the worker notices the
// flag in its own time and the controls return through OnBatchFinished.
void CToolCrossCorrelationAnalysis::StartDirectoryBatch()
{
    if (m_bWorkerAlive) {
        m_Analysis.m_bStop = 1;
        return;
    }
    if (m_strLocation1.IsEmpty() || m_strLocation2.IsEmpty()) return;
    if (!m_Analysis.m_Loader.CreateObjects()) {
        m_Analysis.m_strError = m_Analysis.m_Loader.m_strError;
        DrawPlotMessage("");
        return;
    }
    // Raised before the export question and file dialog, whose modal loops go on dispatching
    // messages; OnPlotHover and OnBrowse stay blocked meanwhile.
    m_bBatchRunning = 1;
    m_bExport = FALSE;
    if (CQXMessageBox::ShowMessage("Export Results?", kCaption, CString(), MB_YESNO | MB_ICONQUESTION, 0) ==
        IDYES) {
        CFileDialogExt dialog(FALSE, "csv", m_strExportPath, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY,
                              kExportFilter, this);
        // Export needs both the Yes and a chosen path; cancelling the file dialog still runs the
        // batch, without a file. The path is kept and offered again next time.
        if (dialog.DoModal() == IDOK && !dialog.GetPathName().IsEmpty()) {
            m_strExportPath = dialog.GetPathName();
            m_bExport = TRUE;
        }
    }
    m_LagProgress.SetRange(0, kMaxLag);
    m_LagProgress.SetPos(0);
    m_PairsProgress.SetPos(0);
    m_AutoFind.SetProperty(DISPID_CAPTION, VT_BSTR, "Stop");
    EnableChild(m_Browse1, FALSE);
    EnableChild(m_Browse2, FALSE);
    m_OffsetLabel.SetCaption("Progress:");
    m_Slider.ShowWindow(SW_HIDE);
    m_LagDisplay.ShowWindow(SW_HIDE);
    m_LagProgress.ShowWindow(SW_SHOW);
    m_PairsProgress.ShowWindow(SW_SHOW);
    m_bShowGraphics = FALSE;
    SetControlOn(m_ShowGraphicsCheck, DISPID_QXCHECK_Check, FALSE);
    m_Plot.ClearToBackground(TRUE);
    // Any stop left from an earlier run is cleared before the thread starts. Clearing it later
    // could lose a Stop click made in between.
    m_Analysis.m_bStop = 0;
    m_bWorkerAlive = 1;
    if (!BeginThreadWithAffinity(&CToolCrossCorrelationAnalysis::BatchThread, this,
                                 THREAD_PRIORITY_BELOW_NORMAL)) {
        m_bWorkerAlive = 0;
        m_bBatchRunning = 0;
        OnBatchFinished(0, 0);
    }
}

UINT CToolCrossCorrelationAnalysis::BatchThread(LPVOID param)
{
    InstallExceptionTranslator(kBatchTask);
    auto* tool = static_cast<CToolCrossCorrelationAnalysis*>(param);
    try {
        tool->RunBatch();
    } catch (...) {
        // A failed batch ends like a stopped one.
    }
    // Lowered before the message is posted, so OnBatchFinished finds the batch over. Posting does
    // not wait for the window thread, unlike the calls made in RunBatch.
    tool->m_bBatchRunning = 0;
    tool->PostMessage(UM_SEARCHDONE, 0, 0);
    // The last touch of the tool: a destroy waiting on it may go on from here.
    tool->m_bWorkerAlive = 0;
    return 0;
}

// Runs on the batch thread: the analysis walks the pairs and reports progress, then the best pair
// is loaded and shown on the window thread. An empty export path stands for no export.
void CToolCrossCorrelationAnalysis::RunBatch()
{
    const auto onWindow = [this](const std::function<void()>& f) {
        QxRunOnWindowThread(m_hWnd, [&f] {
            f();
            return LRESULT{0};
        });
    };
    const auto result = m_Analysis.RunDirectoryBatch(
        m_strLocation1, m_strLocation2, m_bExport ? m_strExportPath : CString(), [&](int done, int pairs) {
            onWindow([this, done, pairs] {
                // The number of pairs arrives with the progress report, so the range is set
                // together with the position.
                m_PairsProgress.SetRange(0, pairs);
                m_PairsProgress.SetPos(done);
            });
        });
    onWindow([this, &result] {
        // A nonzero value is the number of the location without data files. The folder requests
        // are then left in place for the user to change.
        if (result.emptyLocation) {
            CString text;
            text.Format(
                "Could not find any data files\nin location %i.  Select another\nfolder and try again.",
                result.emptyLocation);
            CQXMessageBox::ShowMessage(text, kCaption, CString(), MB_OK | MB_ICONEXCLAMATION, 0);
            return;
        }
        // A failed export is reported, but the best pair is still shown.
        if (result.exportFailed)
            CQXMessageBox::ShowMessage("Failed to open file", kCaption, CString(), MB_OK | MB_ICONEXCLAMATION,
                                       0);
        // The best pair takes the place of the folder requests, so the locations now name the two
        // files being shown.
        SetLocation(1, result.best1);
        SetLocation(2, result.best2);
        SetSliderPos(result.bestLag);
        m_nLag = result.bestLag;
        m_bAutoFindRunning = 1; // the lag is set: the analysis reads it, not the slider
        const BOOL analysed = m_Analysis.AnalyzeFilePair(m_strLocation1, m_strLocation2, m_nLag, FALSE);
        m_bAutoFindRunning = 0;
        if (analysed)
            ShowAnalysisResults();
        else
            DrawPlotMessage("");
    });
}

// Undoes on the window thread what StartDirectoryBatch did to the buttons, label, slider and
// progress bars. The graphics switch is not restored.
LRESULT CToolCrossCorrelationAnalysis::OnBatchFinished(WPARAM, LPARAM)
{
    m_AutoFind.SetProperty(DISPID_CAPTION, VT_BSTR, "Auto Find");
    EnableChild(m_Browse1, TRUE);
    EnableChild(m_Browse2, TRUE);
    m_LagProgress.ShowWindow(SW_HIDE);
    m_PairsProgress.ShowWindow(SW_HIDE);
    m_OffsetLabel.SetCaption("Offset");
    m_Slider.ShowWindow(SW_SHOW);
    m_LagDisplay.ShowWindow(SW_SHOW);
    m_bExport = FALSE;
    return 0;
}

// The wait comes before the base handler because the worker still sends calls to this window. The
// destructor's own wait then finds nothing left to do.
void CToolCrossCorrelationAnalysis::OnDestroy()
{
    m_Analysis.m_bStop = 1;
    WaitForWorker();
    CToolsBase::OnDestroy();
}

// dx and dy are changes in size, not sizes. For dx = 40 and dy = 20 the plot grows by both, the
// list moves 40 right and grows 20 down, and the verdict moves 20 down and widens by 40.
void CToolCrossCorrelationAnalysis::ResizeTool(int dx, int dy, BOOL repaint)
{
    if (repaint) CToolsBase::ResizeTool(dx, dy, repaint);
    if (!m_Plot.GetSafeHwnd()) return;
    MoveAndGrowChild(&m_ShowGraphicsCheck, 0, dy, 0, 0);
    MoveAndGrowChild(&m_Verdict, 0, dy, dx, 0);
    // "Auto Find" sits in the top rows beside the offset slider, under "Browse 2": it keeps to the
    // right edge with the browse buttons and never moves down onto the list or up onto them.
    for (CWnd* w : {static_cast<CWnd*>(&m_LagDisplay), static_cast<CWnd*>(&m_Browse1),
                    static_cast<CWnd*>(&m_Browse2), static_cast<CWnd*>(&m_AutoFind)})
        MoveAndGrowChild(w, dx, 0, 0, 0);
    MoveAndGrowChild(&m_List, dx, 0, 0, dy);
    for (CWnd* w : {static_cast<CWnd*>(&m_Path1), static_cast<CWnd*>(&m_Path2), static_cast<CWnd*>(&m_Slider),
                    static_cast<CWnd*>(&m_LagProgress), static_cast<CWnd*>(&m_PairsProgress)})
        MoveAndGrowChild(w, 0, 0, dx, 0);
    MoveAndGrowChild(&m_Plot, 0, 0, dx, dy);
    // The memory bitmap has to take the plot's new size before Draw fills it.
    m_Plot.ResizeMemoryDC(FALSE);
    Invalidate(FALSE);
    if (repaint) m_Plot.Draw(TRUE);
    UpdateAutoFindButton();
}
