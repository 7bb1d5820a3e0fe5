/*
 * Binds the controls of a settings page to the price series and indicator set of the loaded
 * security. Init creates the page and then runs OnDataLoaded, which borrows the price arrays and
 * lets OnCancel fill the fields from the stored settings. Slider, text and list events change
 * m_nSmoothingPeriod, m_nSmoothingType and m_nRangeStart, then go through RedrawGraph, which
 * refreshes m_Ratio before anything is drawn from it. These edits stay in the page until
 * SaveSettings writes them to the indicator set and requests a reload. The price pointers belong
 * to the security, so new data must pass through LoadPriceArrays before the next drawing.
 */
#include "servers/zevaconfig/EditDataProcessing.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

#include "foundation/analysis/MovingAverages.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/FileTypes.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "foundation/system/ProcessLaunch.h"
#include "foundation/system/RegistryAccess.h"
#include "foundation/system/ServerCreation.h"
#include "foundation/time/TimeEx.h"
#include "foundation/trading/TTupleInfo.h"
#include "interfaces/IGeneticNN.h"
#include "interfaces/ITickerbook.h"
#include "interfaces/_DQXButton.h"
#include "interfaces/_DQXCheck.h"
#include "interfaces/_DQXSlider.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/CommonControlObjects.h"
#include "servers/zevaconfig/EditPageStrings.h"
#include "servers/zevaconfig/ZEVAConfigModule.h"
#include "servers/zevaconfig/ZEVAConfigResource.h"
#include "uilib/DCGuards.h"
#include "uilib/QXMessageBox.h"
#include "uilib/WindowLayout.h"

using namespace dataprocessing;

namespace {

// The order pairs with m_Labels: entry i is the control attached to m_Labels[i] in DoDataExchange
// and searched for by Label(). Adding an id means raising kLabelCount as well.
constexpr UINT kLabelIds[CEditDataProcessing::kLabelCount] = {
    IDC_DP_PERIOD_LABEL, IDC_DP_PERIOD_CLASS,   IDC_DP_TYPE_LABEL,  IDC_DP_LEGEND_NAMES,
    IDC_DP_LEGEND_TEXTS, IDC_DP_IDEAL,          IDC_DP_CYCLE,       IDC_DP_HALF,
    IDC_DP_PLUS_ONE,     IDC_DP_MAX_DATE_TITLE, IDC_DP_RANGE_TITLE, IDC_DP_DAYS_TITLE,
    IDC_DP_FIRST_DATE,   IDC_DP_START_DATE,     IDC_DP_END_DATE,    IDC_DP_TOTAL,
};
// What "Automatically Adjust Date Range" takes out of the user's hands.
constexpr UINT kRangeControlIds[] = {
    IDC_DP_RANGE, IDC_DP_FIRST_DATE,     IDC_DP_START_DATE,  IDC_DP_END_DATE,
    IDC_DP_TOTAL, IDC_DP_MAX_DATE_TITLE, IDC_DP_RANGE_TITLE, IDC_DP_DAYS_TITLE,
};
// The position in this array is the smoothing type itself: Init adds the names in this order, the
// list's selection index is stored in the indicator set and DrawGraph passes it to CalcMovingAvg.
// Reordering the names would change the meaning of stored settings, and kDifferenceType must stay
// the index of "Difference".
constexpr const char* kSmoothingTypes[] = {"Standard",   "Exponential", "Weighted",
                                           "Triangular", "Variable",    "Difference"};
constexpr int kDifferenceType = 5;
constexpr int kDefaultPeriod = 14;
constexpr int kDefaultType = 1;
// Tick spacing on the range slider is the entry count divided by this, at least 1: 1000 entries
// give a tick every 50, and 15 entries give 15 / 20 = 0, raised to 1.
constexpr int kTickDivisions = 20;
constexpr int kIQFeedProvider = 1;
constexpr int kDeleteTries = 3;
constexpr int kDeletePauseMs = 500;
constexpr int kCsvFileType = 0;
constexpr int kDatFileType = 10;
constexpr const char* kGraphCaption = "Graph";
constexpr const char* kCloseGraphCaption = "Close Graph";
constexpr const char* kRatioWarningName = "CenteredRatioWarning";
constexpr const char* kDeleteFailedText = "Failed to Delete Data File.\nDownload Unsuccessful";
constexpr const char* kStartFailedText = "Unable to start Fetch Desk";
constexpr const char* kNotIntegerText = "Please enter an integer.";
constexpr const char* kProgramName = "Fetchdesk";
constexpr const char* kUpdateKey = "Software\\Quarvex Tech\\ZEVA\\SoftwareUpdate";
constexpr const char* kUpdateFileValue = "QXAUFile1";
constexpr COLORREF kCloseColor = RGB(255, 0, 0);
constexpr COLORREF kSmoothedColor = RGB(0, 255, 0);
constexpr COLORREF kLevelColor = RGB(255, 255, 0);
constexpr UINT kDefaultBoxStyle = static_cast<UINT>(-1);

// Empty in normal use. When set, Init skips the lookup of an installed program and searches this
// folder alone.
CString g_strProgramFolderForTesting;

// realpath follows links, removes ".." parts and needs the path to exist, so an empty result also
// means "not there". Both sides of the prefix test in LocateFetchdesk come through here, which
// makes them comparable as text.
CString Resolved(const CString& path)
{
    char resolved[PATH_MAX];
    return ::realpath(path.GetString(), resolved) ? CString(resolved) : CString();
}

// stat follows links, so a link to an executable file counts here, unlike in
// IsReplaceableDataFile. The regular file test is needed because directories can carry the execute
// bit too.
bool IsExecutableRegular(const CString& path)
{
    struct stat st {};
    return ::stat(path.GetString(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.GetString(), X_OK) == 0;
}

// A whole decimal number with an optional sign and surrounding blanks; FALSE for anything else.
BOOL ParseInteger(CString text, int& value)
{
    text.Trim();
    if (text.IsEmpty()) return FALSE;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old value would
    // otherwise reject a good number.
    errno = 0;
    const long parsed = std::strtol(text.GetString(), &end, 10);
    // Text left after the digits fails the number: "14" gives 14, while "14x" stops at the x and
    // returns FALSE. Where long is wider than int, the INT_MIN and INT_MAX tests catch what strtol
    // itself accepts. On FALSE the caller's value is left untouched.
    if (errno != 0 || !end || *end != '\0' || parsed < INT_MIN || parsed > INT_MAX) return FALSE;
    value = static_cast<int>(parsed);
    return TRUE;
}

void EnableButton(CQXButtonCtrl& button, BOOL enable)
{
    if (button.GetSafeHwnd()) button.SetProperty(DISPID_ENABLED, VT_BOOL, enable);
}

void SetButtonCaption(CQXButtonCtrl& button, const char* caption)
{
    if (button.GetSafeHwnd()) button.SetProperty(DISPID_CAPTION, VT_BSTR, caption);
}

void SetUpSlider(CQXSliderCtrl& slider, int low, int high)
{
    if (!slider.GetSafeHwnd()) return;
    // InvokeHelper reads its variable arguments by this type string, so it must match the two
    // integers passed after it.
    static const BYTE kTwoLongs[] = VTS_I4 VTS_I4;
    slider.InvokeHelper(DISPID_QXSLIDER_SetRange, DISPATCH_METHOD, VT_EMPTY, nullptr, kTwoLongs, low, high);
    slider.SetProperty(DISPID_QXSLIDER_FormatString, VT_BSTR, "%0.0f");
}

// The y of a value on a line scaled to low .. high inside the area, lowest at the bottom.
int LevelY(const CRect& area, double value, double low, double high)
{
    // For an area from 0 to 100 and a band of 10 to 20, the value 15 has fraction 0.5, so the
    // offset is 0.5 * 99 + 0.5 = 50 and y is 99 - 50 = 49. An empty band puts the value at
    // mid-height instead of dividing by zero. Values outside the band are not clamped and land
    // outside the area.
    const double span = high - low;
    const double fraction = span > 0.0 ? (value - low) / span : 0.5;
    return area.bottom - 1 - static_cast<int>(fraction * (area.Height() - 1) + 0.5);
}

} // namespace

BOOL IsReplaceableDataFile(const CString& path)
{
    // lstat looks at the link itself rather than its target, so a link named like a data file is
    // refused before its extension is considered.
    struct stat st {};
    if (path.IsEmpty() || ::lstat(path.GetString(), &st) != 0 || !S_ISREG(st.st_mode)) return FALSE;
    const int type = GetFileTypeFromExtension(path, TRUE);
    return type == kCsvFileType || type == kDatFileType;
}

CString LocateFetchdesk(const CString& programFolder, const CString& registeredPath)
{
    const CString folder = programFolder.IsEmpty() ? CString() : Resolved(programFolder);
    if (folder.IsEmpty()) return CString();
    const CString beside = folder + "/" + kProgramName;
    if (IsExecutableRegular(beside)) return beside;

    CString registered = registeredPath;
    // Only the part before the first ";" is a path: "/opt/zeva/bin/updater;Main" becomes
    // "/opt/zeva/bin/updater", and further down "/opt/zeva/bin/Fetchdesk".
    const int name = registered.Find(';');
    if (name >= 0) registered = registered.Left(name);
    registered.Trim();
    // Either kind of slash ends the folder part, but the path must begin with "/", so relative and
    // drive-letter paths are refused. A slash found also proves the text is not empty, which makes
    // reading its first character valid.
    const int slash = std::max(registered.ReverseFind('/'), registered.ReverseFind('\\'));
    if (slash < 0 || registered[0] != '/') return CString();
    const CString candidate = Resolved(registered.Left(slash + 1) + kProgramName);
    // The comparison includes the "/" after the folder name; without it "/opt/zeva2/Fetchdesk"
    // would pass as lying inside "/opt/zeva". It runs on the resolved path, so ".." or a link
    // cannot lead out of the folder unnoticed.
    if (candidate.IsEmpty() || candidate.Left(folder.GetLength() + 1) != folder + "/") return CString();
    return IsExecutableRegular(candidate) ? candidate : CString();
}

BEGIN_MESSAGE_MAP(CEditDataProcessing, CEditConfigBase)
ON_MESSAGE(UM_DATALOADED, &CEditDataProcessing::OnDataLoaded)
ON_MESSAGE(UM_GRAPHDLGCLOSED, &CEditDataProcessing::OnGraphClosed)
ON_MESSAGE(UM_GRAPHDLGRESIZED, &CEditDataProcessing::OnGraphResized)
ON_CONTROL(EN_CHANGE, IDC_DP_PERIOD_VALUE, &CEditDataProcessing::OnPeriodTextChanged)
ON_CONTROL(EN_KILLFOCUS, IDC_DP_PERIOD_VALUE, &CEditDataProcessing::OnPeriodTextLeft)
ON_CONTROL(CBN_SELCHANGE, IDC_DP_TYPE, &CEditDataProcessing::OnTypeChanged)
ON_WM_DESTROY()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CEditDataProcessing, CEditConfigBase)
ON_EVENT(CEditDataProcessing, IDC_CONFIG_DEFAULT, DISPID_CLICK, OnDefaultClicked, VTS_NONE)
ON_EVENT(CEditDataProcessing, IDC_DP_AUTO_ADJUST, DISPID_CLICK, OnAutoAdjustClicked, VTS_NONE)
ON_EVENT(CEditDataProcessing, IDC_DP_GRAPH, DISPID_CLICK, OnGraphClicked, VTS_NONE)
ON_EVENT(CEditDataProcessing, IDC_DP_AUTO_FIND, DISPID_CLICK, OnAutoFindClicked, VTS_NONE)
ON_EVENT(CEditDataProcessing, IDC_DP_FULL_DOWNLOAD, DISPID_CLICK, OnDownloadClicked, VTS_NONE)
ON_EVENT(CEditDataProcessing, IDC_DP_FETCHDESK, DISPID_CLICK, OnFetchdeskClicked, VTS_NONE)
ON_EVENT(CEditDataProcessing, IDC_DP_PERIOD, DISPID_QXSLIDEREVENTS_Position, OnPeriodMoved, VTS_I4)
ON_EVENT(CEditDataProcessing, IDC_DP_PERIOD, DISPID_QXSLIDEREVENTS_StopSliding, OnPeriodStopSliding, VTS_NONE)
ON_EVENT(CEditDataProcessing, IDC_DP_RANGE, DISPID_QXSLIDEREVENTS_Position, OnRangeMoved, VTS_I4)
ON_EVENT(CEditDataProcessing, IDC_DP_RANGE, DISPID_QXSLIDEREVENTS_StopSliding, OnRangeStopSliding, VTS_NONE)
END_EVENTSINK_MAP()

CEditDataProcessing::CEditDataProcessing(CWnd* parent)
    : CEditConfigBase(CString("CEditDataProcessing"), IDD_EDIT_DATA_PROCESSING, parent)
{}

CEditDataProcessing::~CEditDataProcessing()
{
    // The window goes while this class's members still exist, because OnDestroy closes the graph
    // through m_pGraphDlg.
    if (GetSafeHwnd()) DestroyWindow();
}

void CEditDataProcessing::SetProgramFolderForTesting(const CString& folder)
{
    // Takes effect only when called before a page's Init, which reads the folder once.
    g_strProgramFolderForTesting = folder;
}

void CEditDataProcessing::DoDataExchange(CDataExchange* pDX)
{
    CEditConfigBase::DoDataExchange(pDX);
    ExchangePageControls(pDX, m_Apply, m_Cancel, m_Default, m_Group);
    DDX_Control(pDX, IDC_DP_SMOOTHING_GROUP, m_SmoothingGroup);
    DDX_Control(pDX, IDC_DP_PERIOD, m_PeriodSlider);
    DDX_Control(pDX, IDC_DP_RANGE, m_RangeSlider);
    DDX_Control(pDX, IDC_DP_AUTO_ADJUST, m_AutoAdjust);
    DDX_Control(pDX, IDC_DP_GRAPH, m_GraphButton);
    DDX_Control(pDX, IDC_DP_AUTO_FIND, m_AutoFindButton);
    DDX_Control(pDX, IDC_DP_FULL_DOWNLOAD, m_DownloadButton);
    DDX_Control(pDX, IDC_DP_FETCHDESK, m_FetchdeskButton);
    // Walks kLabelIds and m_Labels in step, which is what lets Label() find a control by the index
    // of its id.
    for (int i = 0; i < kLabelCount; ++i)
        DDX_Control(pDX, static_cast<int>(kLabelIds[i]), m_Labels[i]);
}

CQXStaticCtrl& CEditDataProcessing::Label(UINT id)
{
    // An id missing from kLabelIds yields the first label rather than a null, so callers can test
    // GetSafeHwnd on the result directly.
    for (int i = 0; i < kLabelCount; ++i)
        if (kLabelIds[i] == id) return m_Labels[i];
    return m_Labels[0];
}

CEdit* CEditDataProcessing::PeriodEdit()
{
    return static_cast<CEdit*>(GetDlgItem(IDC_DP_PERIOD_VALUE));
}

CComboBox* CEditDataProcessing::TypeList()
{
    return static_cast<CComboBox*>(GetDlgItem(IDC_DP_TYPE));
}

int CEditDataProcessing::Init(CWnd* parent, CWnd* viewCtrl, CCOMContainer* container, CZEVAProgMngr* progMngr)
{
    // A repeated call must stop here, or the control lists and the smoothing names would be filled
    // twice.
    if (m_bInitialised == 1) return 1;
    if (!container || !container->m_pTickerbook || !container->m_pGeneticNN) return 0;
    // The base gets the addresses of the Apply and Cancel buttons here; the page's other controls
    // are put into the control lists further down.
    if (Create(parent, viewCtrl, container, progMngr, &m_Apply, &m_Cancel) != 1) return 0;

    const BOOL installed = g_strProgramFolderForTesting.IsEmpty();
    m_strProgramPath = installed ? GetInstalledProgramPath(kProgramName) : CString();
    if (m_strProgramPath.IsEmpty()) {
        // Reached when no installed program was found or a test folder is set. The registered
        // updater path is only the second choice inside LocateFetchdesk, after the program folder
        // itself.
        const CString registered = CRegKeyExt(HKEY_CURRENT_USER).ReadString(kUpdateKey, kUpdateFileValue, "");
        m_strProgramPath = LocateFetchdesk(
            installed ? GetInstalledProgramFolder() : g_strProgramFolderForTesting, registered);
    }
    // With no program to start, the button is hidden rather than left to do nothing.
    if (m_strProgramPath.IsEmpty() && m_FetchdeskButton.GetSafeHwnd())
        m_FetchdeskButton.InvokeHelper(DISPID_QXBUTTON_ShowWindow, DISPATCH_METHOD, VT_BOOL, nullptr, VTS_I4,
                                       SW_HIDE);

    // These lists keep the addresses of member controls, so the page object has to stay where it
    // is in memory once Init has run.
    m_Buttons1.push_back(&m_Default);
    m_Buttons1.push_back(&m_FetchdeskButton);
    for (CQXButtonCtrl* button : {&m_GraphButton, &m_AutoFindButton, &m_DownloadButton})
        m_Buttons2.push_back(button);
    m_Groups.push_back(&m_Group);
    m_Groups.push_back(&m_SmoothingGroup);
    m_SlidersOnFace.push_back(&m_PeriodSlider);
    m_SlidersOnFace.push_back(&m_RangeSlider);
    m_ChecksOnFace.push_back(&m_AutoAdjust);
    for (CQXStaticCtrl& label : m_Labels)
        m_StaticsOnFace.push_back(&label);
    ApplyColorScheme();
    if (Label(IDC_DP_CYCLE).GetSafeHwnd())
        Label(IDC_DP_CYCLE).SetToolTipText("Strongest cycle in a frequency analysis");
    // The names must be in the list before OnDataLoaded, since OnCancel selects the current type
    // by index and an empty list has nothing to select.
    if (CComboBox* list = TypeList())
        for (const char* type : kSmoothingTypes)
            list->AddString(type);

    // Init shares the path used when new data arrives, so the first fill and later reloads cannot
    // drift apart. m_bInitialised is set only after the fields have their starting values.
    OnDataLoaded(1, 0);
    m_bInitialised = 1;
    return 1;
}

LRESULT CEditDataProcessing::OnDataLoaded(WPARAM wParam, LPARAM)
{
    if (wParam != 1) return 0;
    // The graph is closed before the arrays are replaced, so no repaint request falls between the
    // old and new pointers. CloseGraph leaves m_pGraphDlg empty, which is why the ToggleGraph
    // below opens a new window instead of closing one.
    const BOOL graphWasOpen = CloseGraph();
    LoadPriceArrays();
    OnCancel();
    if (graphWasOpen) ToggleGraph();
    return 0;
}

void CEditDataProcessing::LoadPriceArrays()
{
    // Cleared first, so that a missing security or a failed query leaves an empty series instead
    // of pointers into the previous one.
    m_nEntries = 0;
    m_pCloses = nullptr;
    m_pDates = nullptr;
    if (ITickerbook* data = SecurityData()) {
        int entries = 0;
        void* closes = nullptr;
        LONGLONG* times = nullptr;
        data->get_OriginalEntries(&entries);
        data->get_OriginalClosePtr(&closes);
        // Times are preferred and dates are the fallback. If neither is delivered m_pDates stays
        // null and EntryDate shows "na", while the prices remain usable.
        if (FAILED(data->get_OriginalTimePtr(&times)) || !times) data->get_OriginalDatesPtr(&times);
        // Count and closes are taken together or not at all, so a positive m_nEntries implies a
        // non-null m_pCloses.
        if (entries > 0 && closes) {
            m_nEntries = entries;
            m_pCloses = static_cast<const float*>(closes);
            m_pDates = times;
        }
    }
    // One slot per close, so the same index means the same entry in both arrays and DrawGraph can
    // apply one offset to each.
    m_Smoothed.assign(static_cast<size_t>(m_nEntries), 0.0f);
    SetUpSlider(m_PeriodSlider, kMinSmoothingPeriod, kMaxSmoothingPeriod);
    // Kept as a member because AutoFind searches between the same limits as the slider offers.
    m_SliderBounds = DateSliderBounds(m_nEntries);
    SetUpSlider(m_RangeSlider, m_SliderBounds.minimum, m_SliderBounds.maximum);
    if (m_RangeSlider.GetSafeHwnd())
        m_RangeSlider.SetProperty(DISPID_QXSLIDER_TicFreq, VT_I4, std::max(1, m_nEntries / kTickDivisions));
}

void CEditDataProcessing::OnCancel()
{
    // Cancelling means reading the stored settings again, so unsaved edits are overwritten. If the
    // indicator set cannot be had, the period and type keep their present values.
    ITickerbook* data = SecurityData();
    TNNSet<float>* set = nullptr;
    if (data && SUCCEEDED(data->GetIndicatorSet(1, &set)) && set) {
        m_nSmoothingPeriod = set->SmoothingPeriod;
        m_nSmoothingType = set->SmoothingType;
    }
    ShowPeriod();
    if (CComboBox* list = TypeList()) list->SetCurSel(m_nSmoothingType);

    LONG intraday = 0, loggedIn = 0, specialized = 0, metaStock = 0;
    int used = 0;
    if (data) {
        data->get_IsIntradayData(&intraday);
        data->get_IsDataProviderLoggedIn(kIQFeedProvider, &loggedIn);
        data->get_SpecializedData(&specialized);
        data->get_IsMetaStockData(&metaStock);
        data->get_Entries(&used);
    }
    // Two separate grounds enable the button: intraday data with the provider logged in, or data
    // that is neither specialized nor MetaStock. With MetaStock data at 1, for example, it is
    // enabled only if intraday and loggedIn are both non-zero.
    EnableButton(m_DownloadButton, (intraday && loggedIn) || (specialized != 1 && metaStock != 1));

    // The start is not stored as such; it is worked out from the number of original entries and
    // the number now in use.
    m_nRangeStart = RangeStartFromUsed(m_nEntries, used);
    SetSliderPos(m_RangeSlider, m_nRangeStart);
    ShowRange();
    const CZEVAProgMngr* progMngr = GetProgMngr();
    SetControlOn(m_AutoAdjust, DISPID_QXCHECK_Check, progMngr && progMngr->m_bAutoAdjustData);
    UpdateRangeControls();
    RedrawGraph();
    CEditConfigBase::OnCancel();
}

void CEditDataProcessing::ShowPeriod()
{
    if (Label(IDC_DP_PERIOD_CLASS).GetSafeHwnd())
        Label(IDC_DP_PERIOD_CLASS).SetCaption(SmoothingPeriodClass(m_nSmoothingPeriod));
    SetSliderPos(m_PeriodSlider, m_nSmoothingPeriod);
    CEdit* edit = PeriodEdit();
    if (!edit) return;
    CString shown, text;
    edit->GetWindowText(shown);
    // m_nSmoothingPeriod already holds the new number when the text is written, so the change
    // notice reaches OnPeriodTextChanged, finds no difference and ends there.
    text.Format("%i", m_nSmoothingPeriod);
    // Writing the same text again would only echo a change notice.
    if (shown != text) edit->SetWindowText(text);
}

void CEditDataProcessing::SetPeriod(int period)
{
    m_nSmoothingPeriod = period;
    ShowPeriod();
    RedrawGraph();
}

CString CEditDataProcessing::EntryDate(int index) const
{
    // Covers an empty series as well: with no entries ShowRange asks for the end date at index -1
    // and gets "na".
    if (!m_pDates || index < 0 || index >= m_nEntries) return CString("na");
    return FormatDate(CTime(m_pDates[index]), 0);
}

void CEditDataProcessing::ShowRange()
{
    const struct {
        UINT id;
        CString text;
    } texts[] = {
        {IDC_DP_FIRST_DATE, EntryDate(kFirstSliderEntry)},
        {IDC_DP_END_DATE, EntryDate(m_nEntries - 1)},
        {IDC_DP_START_DATE, EntryDate(m_nRangeStart)},
    };
    for (const auto& t : texts)
        if (Label(t.id).GetSafeHwnd()) Label(t.id).SetCaption(t.text);
    CString total;
    // The range runs from the start to the last entry: 1000 entries with a start of 200 give a
    // total of 800.
    total.Format("%i", m_nEntries - m_nRangeStart);
    if (Label(IDC_DP_TOTAL).GetSafeHwnd()) Label(IDC_DP_TOTAL).SetCaption(total);
}

void CEditDataProcessing::UpdateRangeControls()
{
    const BOOL manual = !IsControlOn(m_AutoAdjust, DISPID_QXCHECK_Check);
    for (UINT id : kRangeControlIds)
        if (CWnd* control = GetDlgItem(static_cast<int>(id))) control->EnableWindow(manual);
}

void CEditDataProcessing::MoveRangeStart(int start)
{
    // Every change of the start goes through this clamp except the one in OnCancel, so callers may
    // pass a raw slider position.
    m_nRangeStart = ClampRangeStart(start, m_nEntries);
    ShowRange();
    RedrawGraph();
    SetModifiedAfterInit();
}

void CEditDataProcessing::ComputeCenteredRatio()
{
    // The namespace must be spelled out: inside the class the plain name finds this method, which
    // hides the free function.
    m_Ratio = dataprocessing::ComputeCenteredRatio(m_pCloses, m_nEntries, m_nRangeStart);
    m_dCenteredRatio = m_Ratio.ratio;
    m_nRatioSign = m_Ratio.sign;
}

void CEditDataProcessing::RedrawGraph()
{
    // The ratio comes first because DrawGraph takes the range size, price band and recent levels
    // from m_Ratio. It is computed even with the graph closed, so m_dCenteredRatio and
    // m_nRatioSign follow each edit.
    ComputeCenteredRatio();
    DrawGraph();
}

void CEditDataProcessing::DrawGraph()
{
    if (!m_pGraphDlg || !m_pGraphDlg->m_Graph.GetSafeHwnd()) return;
    CInteractiveGraphWnd& graph = m_pGraphDlg->m_Graph;
    if (!graph.m_bMemDCCreated) graph.ResizeMemoryDC(FALSE);
    graph.PaintBackground(FALSE);
    CRect area;
    graph.GetClientRect(&area);
    area.DeflateRect(kGraphInset, kGraphInset);
    // The range is the last n entries of the series, so it starts at m_nEntries - n: 1000 entries
    // with n = 800 start at index 200.
    const int n = m_Ratio.rangeEntries;
    if (!m_Ratio.empty && n > 0 && graph.m_MemDC.GetSafeHdc()) {
        CDC& dc = graph.m_MemDC;
        const int first = m_nEntries - n;
        // Passing 0.0 for both limits asks DrawValues to scale the line to its own lowest and
        // highest value.
        DrawValues(dc, area, m_pCloses + first, n, 0.0, 0.0, kCloseColor);
        // The whole close series goes in, but only n results are asked for, written from the slot
        // that belongs to the first entry of the range.
        float* smoothed = m_Smoothed.data() + first;
        if (CalcMovingAvg<float>(m_pCloses, m_nEntries, smoothed, n, m_nSmoothingPeriod,
                                 static_cast<unsigned>(m_nSmoothingType))) {
            // Difference values are not on the price scale, so they are stretched over their own
            // span. The other types use the price band narrowed by halfRecent at both ends: low
            // 100, high 120 and halfRecent 2 give 102 to 118. DrawLevels below receives the same
            // narrowed band, so its lines can be compared with the smoothed one.
            if (m_nSmoothingType == kDifferenceType)
                DrawValues(dc, area, smoothed, n, 0.0, 0.0, kSmoothedColor);
            else
                DrawValues(dc, area, smoothed, n, m_Ratio.low + m_Ratio.halfRecent,
                           m_Ratio.high - m_Ratio.halfRecent, kSmoothedColor);
        }
        DrawRatioText(dc, area);
        DrawLevels(dc, area, m_Ratio.low + m_Ratio.halfRecent, m_Ratio.high - m_Ratio.halfRecent);
    }
    ++m_nGraphDraws;
    // UpdateWindow paints at once instead of waiting for the message queue, so the graph keeps up
    // while a slider is dragged.
    graph.Invalidate();
    graph.UpdateWindow();
}

void CEditDataProcessing::DrawValues(CDC& dc, const CRect& area, const float* values, int count, double low,
                                     double high, COLORREF color) const
{
    // A line needs two points; this also keeps minmax_element and the division by count away from
    // an empty series.
    if (!values || count < 2 || area.Width() < 1 || area.Height() < 1) return;
    if (low == 0.0 && high == 0.0) {
        const auto [least, most] = std::minmax_element(values, values + count);
        low = *least;
        high = *most;
    }
    std::vector<POINT> points(static_cast<size_t>(count));
    // Each value sits in the middle of its own column: a width of 200 and 100 values make a step
    // of 2, with points at 1, 3, 5 and so on from the left edge.
    const double step = static_cast<double>(area.Width()) / count;
    for (int i = 0; i < count; ++i)
        points[i] = {area.left + static_cast<int>((i + 0.5) * step), LevelY(area, values[i], low, high)};
    CPen pen(PS_SOLID, 1, color);
    // Declared after the pen and so destroyed before it, which puts the old pen back into the
    // device context before this one is deleted.
    CSavedDC saved(&dc);
    dc.SelectObject(&pen);
    dc.Polyline(points.data(), count);
}

void CEditDataProcessing::DrawLevels(CDC& dc, const CRect& area, double low, double high) const
{
    const int n = m_Ratio.rangeEntries;
    if (n < 1 || area.Width() < 1) return;
    const int recentLow = LevelY(area, m_Ratio.recentLow, low, high);
    const int recentHigh = LevelY(area, m_Ratio.recentHigh, low, high);
    // The x where the recent entries begin: with n = 800, 80 recent entries and a width of 400 it
    // is 720 / 800 * 400 = 360 from the left. The cast to double keeps the quotient from being cut
    // to 0.
    const int x =
        area.left + static_cast<int>(static_cast<double>(n - m_Ratio.recentEntries) / n * area.Width());
    CPen pen(PS_DOT, 1, kLevelColor);
    CSavedDC saved(&dc);
    dc.SelectObject(&pen);
    for (int y : {recentLow, recentHigh}) {
        dc.MoveTo(area.left, y);
        dc.LineTo(area.right, y);
    }
    // The vertical stroke joins the two level lines at that x, marking off the recent entries on
    // the right.
    dc.MoveTo(x, recentHigh);
    dc.LineTo(x, recentLow);
}

void CEditDataProcessing::DrawRatioText(CDC& dc, const CRect& area) const
{
    CString text;
    // The ratio is a fraction and is shown as a percentage: 0.1234 becomes "12.34%".
    text.Format("%0.2f%%", m_dCenteredRatio * 100.0);
    CSavedDC saved(&dc);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(CenteredRatioColor(m_dCenteredRatio));
    CRect box = area;
    dc.DrawText(text, &box, DT_RIGHT | DT_TOP | DT_SINGLELINE);
}

BOOL CEditDataProcessing::CloseGraph()
{
    // The result tells whether a graph existed, which OnDataLoaded uses to reopen it and
    // ToggleGraph to choose its direction. Calling it again is harmless, but the button caption is
    // left to the callers.
    if (!m_pGraphDlg) return FALSE;
    if (m_pGraphDlg->GetSafeHwnd()) m_pGraphDlg->DestroyWindow();
    m_pGraphDlg.reset();
    return TRUE;
}

void CEditDataProcessing::ToggleGraph()
{
    if (CloseGraph()) {
        SetButtonCaption(m_GraphButton, kGraphCaption);
        return;
    }
    SetButtonCaption(m_GraphButton, kCloseGraphCaption);
    // The dialog has to be in m_pGraphDlg before RedrawGraph, since DrawGraph draws nothing
    // without it. If Create fails, the pointer and the caption are both put back to the closed
    // state.
    m_pGraphDlg = std::make_unique<CInteractiveGraphDlg>();
    if (m_pGraphDlg->Create(this)) {
        RedrawGraph();
        return;
    }
    m_pGraphDlg.reset();
    SetButtonCaption(m_GraphButton, kGraphCaption);
}

LRESULT CEditDataProcessing::OnGraphClosed(WPARAM, LPARAM)
{
    // Also serves when the user closes the graph window itself, so the dialog object is released
    // and the button offers "Graph" again.
    CloseGraph();
    SetButtonCaption(m_GraphButton, kGraphCaption);
    return 0;
}

LRESULT CEditDataProcessing::OnGraphResized(WPARAM, LPARAM)
{
    RedrawGraph();
    return 0;
}

void CEditDataProcessing::OnDestroy()
{
    // The graph is a window of its own with this page as parent, so it is taken down before the
    // base class finishes its own cleanup.
    CloseGraph();
    CEditConfigBase::OnDestroy();
}

void CEditDataProcessing::AutoFind()
{
    const TAutoFindResult found =
        AutoFindRangeStart(m_pCloses, m_nEntries, m_SliderBounds.minimum, m_SliderBounds.maximum);
    // The slider is only moved to show the result; the start, the labels, the ratio and the
    // modified mark come from MoveRangeStart.
    SetSliderPos(m_RangeSlider, found.start);
    MoveRangeStart(found.start);
    // With no start tried there is no best ratio to warn about.
    if (found.tried < 1 || found.best <= kRatioWarningLevel) return;
    // A positive sign selects the words "high" and "down", anything else "low" and "up", in the
    // order the page string takes them after the symbol.
    const BOOL high = found.sign > 0;
    CString text;
    text.Format(LoadPageString(IDS_DP_NEW_EXTREMES).GetString(),
                (m_pCOMContainer ? m_pCOMContainer->GetSymbol() : CString()).GetString(),
                high ? "high" : "low", high ? "down" : "up");
    CQXMessageBox::ShowMessage(text, kZEVAConfigCaption, kRatioWarningName, kDefaultBoxStyle,
                               kRatioCountdown);
}

void CEditDataProcessing::OnDefault()
{
    // Changes the page only; nothing is stored until SaveSettings. AutoFind picks the start from
    // the current prices, so the default range depends on the data and the warning box may appear
    // here as well.
    m_nSmoothingPeriod = kDefaultPeriod;
    m_nSmoothingType = kDefaultType;
    ShowPeriod();
    if (CComboBox* list = TypeList()) list->SetCurSel(m_nSmoothingType);
    SetControlOn(m_AutoAdjust, DISPID_QXCHECK_Check, TRUE);
    UpdateRangeControls();
    AutoFind();
    SetModified();
}

void CEditDataProcessing::SaveSettings()
{
    ITickerbook* data = SecurityData();
    CZEVAProgMngr* progMngr = GetProgMngr();
    if (!data || !progMngr) return;
    CString text;
    if (CEdit* edit = PeriodEdit()) edit->GetWindowText(text);
    int period = 0;
    // The text is checked before anything is written, so a bad entry leaves the stored settings
    // and the page's period as they were and returns the focus to the field.
    if (!ParseInteger(text, period)) {
        ShowConfigMessage(this, kNotIntegerText, MB_OK | MB_ICONEXCLAMATION);
        if (CEdit* edit = PeriodEdit()) edit->SetFocus();
        return;
    }
    m_nSmoothingPeriod = period;
    // GetCurSel is negative when nothing is selected; the type held so far is then kept.
    if (CComboBox* list = TypeList(); list && list->GetCurSel() >= 0) m_nSmoothingType = list->GetCurSel();

    const int requested = RequestedEntriesFor(m_nEntries, m_nRangeStart);
    int current = 0;
    data->get_RequestedEntries(&current);
    const BOOL automatic = IsControlOn(m_AutoAdjust, DISPID_QXCHECK_Check);
    // Decided before put_RequestedEntries below makes both counts equal. With automatic adjustment
    // on, a request for 800 against a current 1000 shows the notice and later flashes the check
    // box; equal counts do neither.
    const BOOL flash = automatic && requested != current;
    if (flash)
        CQXMessageBox::ShowMessage(LoadPageString(IDS_DP_AUTO_ADJUST_NOTICE), kZEVAConfigCaption, CString(),
                                   kDefaultBoxStyle, kRatioCountdown);
    progMngr->SetAutoAdjustData(automatic);
    TNNSet<float>* set = nullptr;
    if (SUCCEEDED(data->GetIndicatorSet(1, &set)) && set) {
        set->SmoothingPeriod = m_nSmoothingPeriod;
        set->SmoothingType = m_nSmoothingType;
        // The optimiser is told only after both the period and the type are in the set, so it does
        // not see a mix of old and new.
        if (IGeneticNN* optimiser = Optimiser()) optimiser->BaseMAChanged();
    }
    // The new count is stored before the reload is requested, because the reload has to work from
    // it.
    data->put_RequestedEntries(requested);
    progMngr->PostToMainView(UM_RELOADREQUEST, 1, 0);
    if (flash) FlashControl(&m_AutoAdjust, FALSE, kFlashCount, kFlashPauseMs);
    SetFileModified();
    // Cleared before UpdateButtons, so the buttons are refreshed from the saved state.
    m_bModified = 0;
    UpdateButtons();
}

void CEditDataProcessing::PerformFullDownload()
{
    CString path;
    // The tests run left to right and stop at the first failure: the file must be located, then be
    // of a replaceable kind, and only then is it moved. The download is requested only once the
    // old file is out of the way.
    const BOOL located = m_pCOMContainer && m_pCOMContainer->GetDataFileLoc(path);
    // The file goes to the trash rather than away, so a download that then fails loses nothing.
    if (!located || !IsReplaceableDataFile(path) ||
        !DeleteFileRetry(path, kDeleteTries, kDeletePauseMs, TRUE)) {
        ShowConfigMessage(this, kDeleteFailedText, MB_OK);
        return;
    }
    if (CZEVAProgMngr* progMngr = GetProgMngr()) progMngr->PostToMainView(UM_DOWNLOADREQUEST, 1, 0);
    CQXMessageBox::ShowMessage(LoadPageString(IDS_DP_DOWNLOADING), kZEVAConfigCaption, CString(),
                               kDefaultBoxStyle, kRatioCountdown);
}

void CEditDataProcessing::StartFetchdesk()
{
    if (m_strProgramPath.IsEmpty()) return;
    if (ExecuteProcess(m_strProgramPath, FALSE)) return;
    ShowConfigMessage(this, kStartFailedText, MB_OK);
    // Forgetting the path makes later calls return at the top, and the button is disabled to
    // match, so one failed start is not retried from this page.
    m_strProgramPath.Empty();
    EnableButton(m_FetchdeskButton, FALSE);
}

void CEditDataProcessing::OnPeriodMoved(long position)
{
    // While the thumb moves, the text and the graph follow but the page is not marked as modified;
    // OnPeriodStopSliding does that once at the end.
    SetPeriod(static_cast<int>(position));
}

void CEditDataProcessing::OnPeriodStopSliding()
{
    SetPeriod(SliderPos(m_PeriodSlider));
    SetModifiedAfterInit();
}

void CEditDataProcessing::OnPeriodTextChanged()
{
    CEdit* edit = PeriodEdit();
    if (!edit) return;
    const int period = static_cast<int>(GetWindowNumber(edit));
    // Stops the echo of text written by ShowPeriod, which would otherwise redraw the graph and
    // mark the page as modified.
    if (period == m_nSmoothingPeriod) return;
    // Set directly rather than through SetPeriod, which would rewrite the text under the user's
    // cursor in the middle of typing. The slider and the class label are therefore not updated
    // here.
    m_nSmoothingPeriod = period;
    RedrawGraph();
    SetModifiedAfterInit();
}

void CEditDataProcessing::OnPeriodTextLeft()
{
    CEdit* edit = PeriodEdit();
    if (!edit) return;
    const int period = ReadIntFromEdit(edit, kMinSmoothingPeriod, kMaxSmoothingPeriod, kMinSmoothingPeriod);
    if (period != m_nSmoothingPeriod) {
        // The slider must be moved first, because OnPeriodStopSliding reads the period back from
        // it before updating the text and the graph.
        SetSliderPos(m_PeriodSlider, period);
        OnPeriodStopSliding();
    }
}

void CEditDataProcessing::OnTypeChanged()
{
    CComboBox* list = TypeList();
    if (!list) return;
    const int type = list->GetCurSel();
    // A negative index means no selection, and choosing the same type again must not mark the page
    // as modified.
    if (type < 0 || type == m_nSmoothingType) return;
    m_nSmoothingType = type;
    RedrawGraph();
    SetModifiedAfterInit();
}

void CEditDataProcessing::OnRangeMoved(long position)
{
    // Unlike the period slider, this one marks the page as modified during the drag, since
    // MoveRangeStart does so on each call.
    MoveRangeStart(static_cast<int>(position));
}

void CEditDataProcessing::OnRangeStopSliding()
{
    // Reads the final position from the slider itself, so the start is right even if the last move
    // event was not delivered.
    MoveRangeStart(SliderPos(m_RangeSlider));
}

void CEditDataProcessing::OnAutoAdjustClicked()
{
    // The range controls react to the check box at once, while the program-wide setting changes
    // only when SaveSettings hands it to the program manager.
    UpdateRangeControls();
    SetModified();
}

void CEditDataProcessing::OnDefaultClicked()
{
    OnDefault();
}

void CEditDataProcessing::OnGraphClicked()
{
    ToggleGraph();
}

void CEditDataProcessing::OnAutoFindClicked()
{
    AutoFind();
}

void CEditDataProcessing::OnDownloadClicked()
{
    PerformFullDownload();
}

void CEditDataProcessing::OnFetchdeskClicked()
{
    StartFetchdesk();
}
