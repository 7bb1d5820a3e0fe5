/*
 * Shows a portfolio report as a list or chart and exports it. OnCreateReport runs the installed
 * settings dialog, saves the choice and calls StartUpdate, which builds the report on a worker
 * thread. Button states and the changes given to RunOnViewThread go back to the view as WM_COMMAND
 * messages, which OnCommand carries out. m_bBusy admits one build at a time. Waits for the worker
 * go on serving sent messages, because the worker may itself be blocked in a SendMessage to the
 * waiting thread.
 */
#include "app/portfolioui/PortfolioReportsView.h"

#include <mutex>

#include "app/core/ZEVAApp.h"
#include "app/portfolioui/AllocationReport.h"
#include "app/portfolioui/TradesReport.h"
#include "app/portfolioui/TransactionsReport.h"
#include "foundation/files/FileTypes.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/ThreadPool.h"
#include "foundation/time/TimeEx.h"
#include "platform/core/Messages.h"
#include "platform/core/Thread.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/Windows.h"
#include "platform/module/Profile.h"
#include "uilib/FileDialogExt.h"
#include "uilib/WindowLayout.h"

namespace {

// 365 days of 86400 seconds: how far back a new record's date range starts.
constexpr LONGLONG kYearSeconds = 31536000;
constexpr int kEndOfTimeYear = 2500;
constexpr int kBitmapFileCode = 23;
constexpr DWORD kWaitStepMs = 5;
// WM_COMMAND ids the update thread sends the view to set the buttons on its own thread.
constexpr UINT kDisableButtonsCommand = 0xE701;
constexpr UINT kEnableButtonsCommand = 0xE702;
// The same with lParam a change of the list or the chart to run there.
constexpr UINT kRunChangeCommand = 0xE703;
constexpr LPCSTR kTaskName = "ZEVA.exe (Update Report)";
constexpr LPCSTR kListFilter =
    "Web Page (*.htm;*.html)|*.htm|CSV (Comma Delimited)(*.csv)|*.csv|Text (Tab Delimited)(*.txt)|*.txt||";
constexpr LPCSTR kChartFilter = "Web Page (*.htm;*.html)|*.htm|CSV (Comma Delimited)(*.csv)|*.csv|Text (Tab "
                                "Delimited)(*.txt)|*.txt|Bitmap Picture(*.bmp)|*.bmp||";

// Guards g_SettingsDialog, which SetSettingsDialog replaces and RunSettingsDialog copies.
std::mutex g_DialogLock;
CPortfolioReportsView::SettingsDialog g_SettingsDialog;

BOOL RunSettingsDialog(stPortfolioReportSettings& settings, const CRect& anchor, CPortfolio* portfolio,
                       CWnd* parent)
{
    CPortfolioReportsView::SettingsDialog dialog;
    {
        std::lock_guard<std::mutex> lock(g_DialogLock);
        // Copied under the lock but called after its release, so an open modal dialog does not
        // block SetSettingsDialog. With none installed the result is FALSE, and OnCreateReport
        // builds nothing.
        dialog = g_SettingsDialog;
    }
    return dialog ? dialog(settings, anchor, portfolio, parent) : FALSE;
}

// First second of a month and last second of the same month.
void MonthRange(int year, int month, CTime* start, CTime* end)
{
    *start = CTime(year, month, 1, 0, 0, 0, -1);
    *end = CTime(year, month, QxDaysInMonth(year, month), 23, 59, 59, -1);
}

// Cuts the folder and the last extension: "C:\Data\My.Fund.dat" gives "My.Fund". A dot in first
// place is not taken for an extension.
CString FileTitleOf(const CString& path)
{
    CString name = path;
    const int slash = std::max(name.ReverseFind('/'), name.ReverseFind('\\'));
    if (slash >= 0) name = name.Mid(slash + 1);
    const int dot = name.ReverseFind('.');
    if (dot > 0) name = name.Left(dot);
    name.TrimRight('.');
    return name;
}

} // namespace

// ---- settings ---------------------------------------------------------------------------------------------

stPortfolioReportSettings::stPortfolioReportSettings()
    : StartTime(CTime::GetCurrentTime() - CTimeSpan(kYearSeconds)), EndTime(CTime::GetCurrentTime())
{}

void stPortfolioReportSettings::SetGroupCount(int count)
{
    // A negative count becomes 0. Growing appends entries of 0; shrinking drops entries from the
    // end.
    Groups.resize(static_cast<size_t>(std::max(count, 0)));
}

// ---- the view ---------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPortfolioReportsView, CBaseView)
ON_WM_DESTROY()
ON_WM_SETCURSOR()
ON_WM_SYSCOLORCHANGE()
ON_MESSAGE(UM_PORTFOLIOOPENED, &CPortfolioReportsView::OnIgnoredMessage)
ON_MESSAGE(UM_PORTFOLIOCHANGED, &CPortfolioReportsView::OnIgnoredMessage)
ON_MESSAGE(UM_TRAINPORTFOLIO, &CPortfolioReportsView::OnIgnoredMessage)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CPortfolioReportsView, CBaseView)
ON_EVENT(CPortfolioReportsView, CPortfolioReportsView::kCreateId, DISPID_CLICK, OnCreateReport, VTS_NONE)
ON_EVENT(CPortfolioReportsView, CPortfolioReportsView::kExportId, DISPID_CLICK, OnExport, VTS_NONE)
ON_EVENT(CPortfolioReportsView, CPortfolioReportsView::kPrintId, DISPID_CLICK, OnNothingClicked, VTS_NONE)
ON_EVENT(CPortfolioReportsView, CPortfolioReportsView::kTradeAnalysisId, DISPID_CLICK, OnNothingClicked,
         VTS_NONE)
END_EVENTSINK_MAP()

CPortfolioReportsView::SettingsDialog CPortfolioReportsView::SetSettingsDialog(SettingsDialog dialog)
{
    std::lock_guard<std::mutex> lock(g_DialogLock);
    // The swap leaves the previous dialog in the parameter, so the caller gets it back and can
    // restore it.
    std::swap(g_SettingsDialog, dialog);
    return dialog;
}

CPortfolioReportsView::CPortfolioReportsView(CWnd* parent) : CBaseView(IDD, parent)
{
    m_hWaitCursor = LoadCursor(nullptr, IDC_WAIT);
    m_ExportParams.nHeadingFontSize = 4;
    m_ExportParams.nHeaderFontSize = 3;
    m_ExportParams.nBodyFontSize = 2;
    // The path is looked up at each call, not once here, so export titles follow the portfolio
    // open at that moment. Without an application object the path is empty and the titles carry no
    // name.
    m_PortfolioPath = [] {
        CZEVAApp* app = GetZEVAApp();
        return app ? app->GetPortfolioFilePath() : CString();
    };
}

// The thread holds a raw pointer to this view, so it has to end before the members go. If
// DestroyWindow then leads to OnDestroy, the second join finds no thread and returns at once.
CPortfolioReportsView::~CPortfolioReportsView()
{
    JoinUpdateThread();
    if (GetSafeHwnd()) DestroyWindow();
}

// Waits without limit for the worker to end, then frees its thread object. A plain wait could
// deadlock, since a SendMessage from the worker returns only once this thread has handled it. The
// update thread must not call this: it would wait for itself.
void CPortfolioReportsView::JoinUpdateThread()
{
    if (!m_pThread) return;
    const HANDLE thread = m_pThread->m_hThread;
    WaitServingSentMessages([thread] { return WaitForSingleObject(thread, 0) == WAIT_OBJECT_0; }, kWaitStepMs,
                            INFINITE);
    delete m_pThread;
    m_pThread = nullptr;
}

int CPortfolioReportsView::Create(CWnd* ownerView, CWnd* viewArea, CPortfolio* portfolio,
                                  CZEVAProgMngr* programManager, CCOMContainer* container)
{
    // The owner becomes the parent only if it already has a window; otherwise viewArea takes both
    // roles.
    CWnd* const parent = ownerView && ownerView->GetSafeHwnd() ? ownerView : viewArea;
    return Initialize(parent, viewArea, portfolio, programManager, container) ? 1 : 0;
}

void CPortfolioReportsView::DoDataExchange(CDataExchange* pDX)
{
    CBaseView::DoDataExchange(pDX);
    DDX_Control(pDX, kListId, m_List);
    DDX_Control(pDX, kGraphId, m_Pie);
    DDX_Control(pDX, kCreateId, m_CreateButton);
    DDX_Control(pDX, kTradeAnalysisId, m_TradeAnalysisButton);
    DDX_Control(pDX, kExportId, m_ExportButton);
    DDX_Control(pDX, kPrintId, m_PrintButton);
}

CQXButtonCtrl& CPortfolioReportsView::GetButton(int id)
{
    switch (id) {
    case kTradeAnalysisId: return m_TradeAnalysisButton;
    case kExportId: return m_ExportButton;
    case kPrintId: return m_PrintButton;
    // An unknown id yields the create button, not an error.
    default: return m_CreateButton;
    }
}

BOOL CPortfolioReportsView::Initialize(CWnd* parent, CWnd* placeholder, CPortfolio* portfolio,
                                       CZEVAProgMngr* programManager, CCOMContainer* container)
{
    if (m_bInitialised == 1) return TRUE;
    CRect before;
    if (!CBaseView::Create(parent, placeholder, portfolio, programManager, container, &before)) return FALSE;
    m_pProgMngr = programManager;
    if (m_pProgMngr) m_Connection = m_pProgMngr->GetProxySettings();
    static constexpr std::pair<int, LPCSTR> kCaptions[] = {{kCreateId, "Create Report..."},
                                                           {kTradeAnalysisId, "Trade Analysis"},
                                                           {kExportId, "Export"},
                                                           {kPrintId, "Print"}};
    for (const auto& [id, caption] : kCaptions) {
        CQXButtonCtrl& button = GetButton(id);
        SetQXControlCaption(&button, caption);
        m_Buttons1.push_back(&button);
    }
    m_RowColoredLists.push_back(&m_List);
    ApplyColorScheme();
    CRect after;
    GetClientRect(&after);
    // Adapts the children to the difference between the size CBaseView::Create put in before and
    // the present client area: 600 by 400 against 800 by 500 gives 200 and 100. Flag 0 leaves out
    // ResizeView and the chart's redraw.
    Resize(after.Width() - before.Width(), after.Height() - before.Height(), 0);
    m_List.SetTextIndent(5);
    m_List.SetExtendedStyle(m_List.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    m_List.SetEmptyText(kStartText);
    m_List.Invalidate();
    LoadSettings();
    m_bInitialised = 1;
    return TRUE;
}

// Flag 1 first resizes the view through ResizeView, which takes dx and dy by address and so can
// alter them; other flags only lay out the children again. A dy of kRefitHeight is a request to
// refit, not a distance, and is replaced by the measured change before a child moves.
BOOL CPortfolioReportsView::Resize(int dx, int dy, int flag)
{
    if (flag == 1) {
        const BOOL refit = dy == kRefitHeight;
        CRect before;
        // Measured before ResizeView, as the old size cannot be read afterwards.
        if (refit && GetSafeHwnd()) GetClientRect(&before);
        const BOOL resized = CBaseView::ResizeView(&dx, &dy);
        if (resized <= 0) return resized;
        // A refit changes the size by whatever the placeholder's is; the controls follow that.
        if (refit && GetSafeHwnd()) {
            CRect after;
            GetClientRect(&after);
            dx = after.Width() - before.Width();
            dy = after.Height() - before.Height();
        }
    }
    if (!GetSafeHwnd()) return TRUE;
    OffsetChildWindow(this, &m_CreateButton, dx, dy, FALSE, TRUE);
    OffsetChildWindow(this, &m_TradeAnalysisButton, dx, dy, FALSE, TRUE);
    OffsetChildWindow(this, &m_ExportButton, dx, dy, TRUE, TRUE);
    OffsetChildWindow(this, &m_PrintButton, dx, dy, TRUE, TRUE);
    GrowChildWindow(this, &m_List, dx, dy, TRUE, TRUE);
    GrowChildWindow(this, &m_Pie, dx, dy, TRUE, TRUE);
    if (m_Pie.GetSafeHwnd()) {
        m_Pie.ResizeMemoryDC(FALSE);
        m_Pie.Layout(1, 1);
        if (flag == 1) m_Pie.Redraw();
    }
    return TRUE;
}

// Only these four values are kept in the profile; the times and Groups are not. A saved custom
// range (DateFilter 5) therefore starts with the times already in the record. A missing ReportType
// reads as 2, "Trades" in the dialog's list.
void CPortfolioReportsView::LoadSettings()
{
    m_Settings.ReportType = static_cast<int>(GetProfileInt(kSettingsSection, "ReportType", 2));
    m_Settings.ReportGrouping = static_cast<int>(GetProfileInt(kSettingsSection, "ReportGrouping", 0));
    m_Settings.DateFilter = static_cast<int>(GetProfileInt(kSettingsSection, "DateFilter", 0));
    m_Settings.EstOpenTrades = static_cast<int>(GetProfileInt(kSettingsSection, "EstOpenTrades", 0));
}

void CPortfolioReportsView::SaveSettings() const
{
    WriteProfileInt(kSettingsSection, "ReportType", m_Settings.ReportType);
    WriteProfileInt(kSettingsSection, "ReportGrouping", m_Settings.ReportGrouping);
    WriteProfileInt(kSettingsSection, "DateFilter", m_Settings.DateFilter);
    WriteProfileInt(kSettingsSection, "EstOpenTrades", m_Settings.EstOpenTrades);
}

// Turns the filter into a start and an end, where month and year periods end at 23:59:59 on their
// last day. Either pointer may be null.
void CPortfolioReportsView::GetDateRange(CTime* start, CTime* end) const
{
    const CTime now = CTime::GetCurrentTime();
    const int year = now.GetYear();
    const int month = now.GetMonth();
    CTime from, to;
    switch (m_Settings.DateFilter) {
    case 1: MonthRange(year, month, &from, &to); break;
    case 2:
        // In January the previous month belongs to the previous year: in January 2024, filter 2
        // gives 1 to 31 December 2023.
        if (month == 1)
            MonthRange(year - 1, 12, &from, &to);
        else
            MonthRange(year, month - 1, &from, &to);
        break;
    case 3:
    case 4: {
        const int y = m_Settings.DateFilter == 3 ? year : year - 1;
        from = CTime(y, 1, 1, 0, 0, 0, -1);
        to = CTime(y, 12, 31, 23, 59, 59, -1);
        break;
    }
    case 5:
        from = m_Settings.StartTime;
        to = m_Settings.EndTime;
        break;
    default:
        // Filter 0 and unknown values span from the start of 1970 UTC to 1 January 2500, which
        // stands for no limit.
        from = CTime(0);
        to = CTime(kEndOfTimeYear, 1, 1, 0, 0, 0, -1);
        break;
    }
    if (start) *start = from;
    if (end) *end = to;
}

CString CPortfolioReportsView::GetReportTitle() const
{
    if (m_Settings.ReportType == kAllocationReport) {
        // The chart's title is expected to hold one line break: "By Sector\nMarch" becomes "By
        // Sector (March)", the bracket added at the end closing the one that replaced the break.
        CString title = m_Pie.m_strTitle;
        title.Replace("\n", " (");
        return title + ")";
    }
    CString range;
    switch (m_Settings.DateFilter) {
    case 1: range = " (Current Month)"; break;
    case 2: range = " (Previous Month)"; break;
    case 3: range = " (Current Year)"; break;
    case 4: range = " (Previous Year)"; break;
    case 5:
        range.Format(" (%s to %s)", FormatDate(m_Settings.StartTime, 0).GetString(),
                     FormatDate(m_Settings.EndTime, 0).GetString());
        break;
    default: range = " (All Dates)"; break;
    }
    CString title;
    const LPCSTR kind = m_Settings.ReportType == kTransactionsReport ? "Transactions Report%s"
                        : m_Settings.ReportType == kTradesReport     ? "Trades Report%s"
                                                                     : "Performance Report%s";
    title.Format(kind, range.GetString());
    return title;
}

CString CPortfolioReportsView::GetProposedFileName() const
{
    // A custom range's dates hold slashes, which would make the name a path.
    CString name = GetReportTitle();
    name.Replace('/', '-');
    name.Replace('\\', '-');
    return name;
}

// The title gets the short date and the heading the long one. For Main.dat on 5 March 2024 they
// are "Portfolio Report for Main on 03-05-24" and "Portfolio Report for Main on Mar 05, 2024".
// Either pointer may be null.
void CPortfolioReportsView::GetExportTitles(CString* title, CString* heading) const
{
    const CTime now = CTime::GetCurrentTime();
    const CString path = m_PortfolioPath ? m_PortfolioPath() : CString();
    const CString shortDate = now.Format("%m-%d-%y");
    const CString longDate = now.Format("%b %d, %Y");
    CString t, h;
    if (path.IsEmpty()) {
        t.Format("Portfolio Report on %s", shortDate.GetString());
        h.Format("Portfolio Report on %s", longDate.GetString());
    } else {
        const CString name = FileTitleOf(path);
        t.Format("Portfolio Report for %s on %s", name.GetString(), shortDate.GetString());
        h.Format("Portfolio Report for %s on %s", name.GetString(), longDate.GetString());
    }
    if (title) *title = t;
    if (heading) *heading = h;
}

// ---- building ---------------------------------------------------------------------------------------------

void CPortfolioReportsView::OnCreateReport()
{
    if (!m_CreateButton.GetSafeHwnd()) return;
    CRect anchor;
    m_CreateButton.GetClientRect(&anchor);
    // The settings dialog places itself by screen coordinates, so the client rectangle is
    // converted before it is passed on.
    m_CreateButton.ClientToScreen(&anchor);
    m_CreateButton.ShowWindow(SW_HIDE);
    // The dialog works on this copy, so cancelling leaves m_Settings and the profile untouched.
    stPortfolioReportSettings chosen = m_Settings;
    if (RunSettingsDialog(chosen, anchor, m_pPortfolio, this)) {
        m_Settings = chosen;
        SaveSettings();
        StartUpdate();
    }
    m_CreateButton.ShowWindow(SW_SHOW);
}

BOOL CPortfolioReportsView::StartUpdate()
{
    int idle = 0;
    // One atomic step from 0 to 1, so two callers cannot both start a build. The one that comes
    // second gets FALSE, and its request is not queued.
    if (!m_bBusy.compare_exchange_strong(idle, 1)) return FALSE;
    // m_bBusy drops to 0 shortly before the thread function returns, so the previous thread may
    // still be finishing; this waits for it and frees its object.
    JoinUpdateThread();
    m_pThread = BeginThreadWithAffinity(&UpdateReportThread, this, THREAD_PRIORITY_NORMAL, TRUE);
    if (!m_pThread) {
        // Without this reset the view would stay busy, refusing later builds and showing the wait
        // cursor.
        m_bBusy.store(0);
        return FALSE;
    }
    // Set before the thread is resumed. An auto-deleting thread object could free itself at exit
    // and leave JoinUpdateThread with a dangling pointer.
    m_pThread->m_bAutoDelete = FALSE;
    ResumeThreadObject(m_pThread);
    return TRUE;
}

// Returns TRUE once no build is running, and FALSE if the time runs out first. Sent messages are
// served meanwhile, so a call on the view's thread does not hold up the worker.
BOOL CPortfolioReportsView::WaitForReport(DWORD ms)
{
    return WaitServingSentMessages([this] { return m_bBusy.load() == 0; }, kWaitStepMs, ms) ? TRUE : FALSE;
}

UINT CPortfolioReportsView::UpdateReportThread(LPVOID param)
{
    SetThreadTaskName(kTaskName);
    auto* view = static_cast<CPortfolioReportsView*>(param);
    // An exception leaving the thread function would end the process. A throw also skips the
    // enabling at the end of UpdateReport, so the handler does it, and the busy flag is cleared on
    // both paths.
    try {
        view->UpdateReport();
    } catch (...) {
        // A failed build leaves the view usable; the buttons come back below.
        view->EnableButtons(TRUE);
    }
    view->m_bBusy.store(0);
    return 0;
}

void CPortfolioReportsView::EnableButtons(BOOL enable)
{
    // SendMessage returns only after the view has handled the command, so the disabling step is
    // done before BuildReport starts.
    if (HWND wnd = GetSafeHwnd())
        ::SendMessage(wnd, WM_COMMAND, enable ? kEnableButtonsCommand : kDisableButtonsCommand, 0);
}

void CPortfolioReportsView::ApplyButtonsEnabled(BOOL enable)
{
    for (CQXButtonCtrl* button : {&m_CreateButton, &m_TradeAnalysisButton, &m_ExportButton, &m_PrintButton}) {
        // A button without a window or control site has no property to set and is skipped.
        if (!button->GetSafeHwnd() || !button->m_pCtrlSite) continue;
        try {
            button->SetProperty(DISPID_ENABLED, VT_BOOL, enable);
        } catch (...) {
            // A control without the property keeps its state.
        }
    }
}

// Runs the change on the thread that owns the window and returns when it is done. The message
// carries the address of change, which stays valid because SendMessage blocks; a posted message
// could outlive it. With no window, or already on that thread, the change runs directly.
void CPortfolioReportsView::RunOnViewThread(const std::function<void()>& change)
{
    const HWND wnd = GetSafeHwnd();
    if (!wnd || GetWindowThreadProcessId(wnd, nullptr) == GetCurrentThreadId()) {
        change();
        return;
    }
    ::SendMessage(wnd, WM_COMMAND, kRunChangeCommand, reinterpret_cast<LPARAM>(&change));
}

// Tells the view's private commands from control notifications by id and lParam: a change needs a
// non-zero lParam, the button commands need 0. Anything else goes to the base class.
BOOL CPortfolioReportsView::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if (id == kRunChangeCommand && lParam != 0) {
        (*reinterpret_cast<const std::function<void()>*>(lParam))();
        return TRUE;
    }
    if (lParam == 0 && (id == kDisableButtonsCommand || id == kEnableButtonsCommand)) {
        ApplyButtonsEnabled(id == kEnableButtonsCommand ? TRUE : FALSE);
        return TRUE;
    }
    return CBaseView::OnCommand(wParam, lParam);
}

void CPortfolioReportsView::UpdateReport()
{
    EnableButtons(FALSE);
    BuildReport();
    EnableButtons(TRUE);
}

void CPortfolioReportsView::BuildReport()
{
    CTime start, end;
    GetDateRange(&start, &end);
    if (m_Pie.GetSafeHwnd()) m_Pie.ShowWindow(SW_HIDE);
    if (m_List.GetSafeHwnd()) m_List.ShowWindow(SW_SHOW);
    // Gives each report a way to run changes on the view's thread. It is set before Build, which
    // does the work on the update thread.
    const auto runner = [this](const std::function<void()>& change) { RunOnViewThread(change); };
    const int* groups = m_Settings.GetGroupList();
    const int count = m_Settings.GetGroupCount();
    switch (m_Settings.ReportType) {
    case kAllocationReport: {
        CAllocationReport report(m_pPortfolio, m_pProgMngr, &m_Settings, &m_Connection, &m_List, &m_Pie,
                                 m_pContainer);
        report.SetViewRunner(runner);
        report.Build(start, end, groups, count);
        if (GetSafeHwnd()) {
            Invalidate();
            UpdateWindow();
        }
        break;
    }
    case kTransactionsReport: {
        CTransactionsReport report(m_pPortfolio, m_pProgMngr, &m_Settings, &m_Connection, &m_List, &m_Pie,
                                   m_pContainer);
        report.SetViewRunner(runner);
        report.Build(start, end, groups, count);
        break;
    }
    case kTradesReport: {
        CTradesReport report(m_pPortfolio, m_pProgMngr, &m_Settings, &m_Connection, &m_List, &m_Pie,
                             m_pContainer);
        report.SetViewRunner(runner);
        report.Build(start, end, groups, count, &m_Connection);
        break;
    }
    case kPerformanceReport:
        // Nothing is calculated for this type: the list loses its rows, columns and header, so
        // only the empty text shows.
        RunOnViewThread([this] {
            if (!m_List.GetSafeHwnd()) return;
            m_List.ModifyStyle(0, LVS_NOCOLUMNHEADER | LVS_NOSORTHEADER);
            m_List.DeleteAllItems();
            m_List.DeleteAllColumns();
            m_List.SetEmptyText(kNotImplementedText);
            m_List.Invalidate();
        });
        break;
    default: break;
    }
}

BOOL CPortfolioReportsView::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (m_bBusy.load() == 1) {
        SetCursor(m_hWaitCursor);
        // TRUE ends the handling, so default processing does not put another cursor back during a
        // build.
        return TRUE;
    }
    return CBaseView::OnSetCursor(pWnd, nHitTest, message);
}

void CPortfolioReportsView::OnSysColorChange()
{
    CBaseView::OnSysColorChange();
    // A list without rows is not rebuilt. If a build is already running, StartUpdate refuses and
    // that build goes on.
    if (m_bColorsChanged && m_List.GetSafeHwnd() && m_List.GetItemCount() > 0) StartUpdate();
}

void CPortfolioReportsView::OnDestroy()
{
    // The update thread fills the list and the chart: it ends before they go.
    JoinUpdateThread();
    CBaseView::OnDestroy();
}

// Answers 0 from this class's own message map, so base class handlers for these messages are not
// reached.
LRESULT CPortfolioReportsView::OnIgnoredMessage(WPARAM, LPARAM)
{
    return 0;
}

// ---- export -----------------------------------------------------------------------------------------------

void CPortfolioReportsView::OnExport()
{
    const BOOL chart = m_Settings.ReportType == kAllocationReport;
    const CString name = GetProposedFileName();
    CFileDialogExt dialog(FALSE, "csv", name, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                          chart ? kChartFilter : kListFilter, this);
    if (dialog.DoModal() != IDOK) return;
    CString title, heading;
    GetExportTitles(&title, &heading);
    const CString path = dialog.GetPathName();
    // The format follows the extension of the chosen path, not the filter picked in the dialog.
    const int type = GetFileTypeFromExtension(path, TRUE);
    if (type == kBitmapFileCode) {
        m_Pie.SaveBitmapFile(path, 24, TRUE);
        return;
    }
    // m_ExportParams lives as long as the view: the constructor's font sizes carry over, while
    // title, heading and format are replaced for each text export.
    m_ExportParams.strTitle = title;
    m_ExportParams.strHeading = heading;
    m_ExportParams.nFormat = type;
    m_ExportParams.bOpen = TRUE;
    m_List.ExportText(path, &m_ExportParams);
}
