/*
 * Runs the modal dialog that edits a report's settings. OnInitDialog fills the controls from
 * m_Settings, the change handlers keep dependent controls in step, and OnOK writes the controls
 * back before the window closes. Combo box positions are the stored values, so the text arrays,
 * the constants and the view's switch on the date filter must agree on order.
 * InstallPortfolioReportsCfgDlg hands the reports view a callback that runs all this.
 */
#include "app/portfolioui/PortfolioReportsCfgDlg.h"

#include <algorithm>

#include "app/portfolioui/PortfolioDialogsResource.h"
#include "foundation/time/TimeEx.h"
#include "portfolio/Portfolio.h"
#include "uilib/WindowLayout.h"

namespace {

constexpr const char* kReportTypes[] = {"Allocation", "Transactions", "Trades"};
// The position is the DateFilter value: the view's GetDateRange maps 1 to 5 to these periods and
// treats 0 as all dates. "Custom Range" must stay at index 5, the value of kCustomRange.
constexpr const char* kDateFilters[] = {"All Dates",    "Current Month", "Previous Month",
                                        "Current Year", "Previous Year", "Custom Range"};
constexpr const char* kAllocationGroupings[] = {"Symbol", "Sector", "Type"};
constexpr const char* kOtherGroupings[] = {"No Grouping", "Yearly", "Quarterly",      "Monthly",
                                           "Weekly",      "Symbol", "Portfolio Group"};
constexpr int kAllocation = CPortfolioReportsView::kAllocationReport;
constexpr int kTransactions = CPortfolioReportsView::kTransactionsReport;
constexpr int kCheckColumnWidth = 16;
constexpr int kNameColumnWidth = 237;

// Returns the fallback when the control has no window or holds no date, so OnOK keeps the earlier
// time.
CTime ReadPicker(CDateTimeCtrl& picker, CTime fallback)
{
    SYSTEMTIME st{};
    if (!picker.GetSafeHwnd() || picker.GetTime(&st) != GDT_VALID) return fallback;
    return CTime(st);
}

// A time of 0 or less, or one that does not convert, is not sent, and the picker keeps the date it
// already has.
void ShowPicker(CDateTimeCtrl& picker, CTime time)
{
    SYSTEMTIME st{};
    if (picker.GetSafeHwnd() && time.GetTime() > 0 && time.GetAsSystemTime(st)) picker.SetTime(&st);
}

} // namespace

int GetReportGroupingCount(int reportType)
{
    return reportType == kAllocation ? static_cast<int>(std::size(kAllocationGroupings))
                                     : static_cast<int>(std::size(kOtherGroupings));
}

CString GetReportGroupingText(int reportType, int grouping)
{
    // Checked before indexing: grouping 5 is "Symbol" for a trades report but lies outside the
    // three allocation entries and gives an empty string.
    if (grouping < 0 || grouping >= GetReportGroupingCount(reportType)) return CString();
    return reportType == kAllocation ? kAllocationGroupings[grouping] : kOtherGroupings[grouping];
}

BEGIN_MESSAGE_MAP(CPortfolioReportsCfgDlg, CQXDialog)
ON_CONTROL(CBN_SELCHANGE, IDC_REPORT_TYPE, &CPortfolioReportsCfgDlg::OnReportTypeChanged)
ON_CONTROL(CBN_SELCHANGE, IDC_REPORT_DATE_FILTER, &CPortfolioReportsCfgDlg::OnDateFilterChanged)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CPortfolioReportsCfgDlg, CQXDialog)
ON_EVENT(CPortfolioReportsCfgDlg, IDC_REPORT_OK, DISPID_CLICK, OnClickOK, VTS_NONE)
ON_EVENT(CPortfolioReportsCfgDlg, IDC_REPORT_CANCEL, DISPID_CLICK, OnClickCancel, VTS_NONE)
ON_EVENT(CPortfolioReportsCfgDlg, IDC_REPORT_GROUPS_BUTTON, DISPID_CLICK, OnToggleGroups, VTS_NONE)
END_EVENTSINK_MAP()

CPortfolioReportsCfgDlg::CPortfolioReportsCfgDlg()
    : CPortfolioReportsCfgDlg(stPortfolioReportSettings(), CRect(0, 0, 0, 0), nullptr, nullptr)
{}

// The settings are copied, so edits stay in the dialog until the caller reads m_Settings. The
// anchor is in screen coordinates; portfolio may be null, and then no group list is built.
CPortfolioReportsCfgDlg::CPortfolioReportsCfgDlg(const stPortfolioReportSettings& settings,
                                                 const CRect& anchor, CPortfolio* portfolio, CWnd* parent)
    : CQXDialog("CPortfolioReportsCfgDlg", IDD_PORTFOLIO_REPORTS_CFG, parent, nullptr, 0),
      m_Settings(settings), m_rcAnchor(anchor), m_pPortfolio(portfolio)
{}

// Only binds members to controls; no settings travel here. The members have no window until this
// has run, so OnInitDialog calls the base class first.
void CPortfolioReportsCfgDlg::DoDataExchange(CDataExchange* pDX)
{
    CQXDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_REPORT_TYPE, m_ReportType);
    DDX_Control(pDX, IDC_REPORT_GROUPING, m_Grouping);
    DDX_Control(pDX, IDC_REPORT_DATE_FILTER, m_DateFilter);
    DDX_Control(pDX, IDC_REPORT_FROM, m_From);
    DDX_Control(pDX, IDC_REPORT_TO, m_To);
    DDX_Control(pDX, IDC_REPORT_OPTION, m_Option);
    DDX_Control(pDX, IDC_REPORT_OPTIONS_LABEL, m_OptionsLabel);
    DDX_Control(pDX, IDC_REPORT_TYPE_LABEL, m_TypeLabel);
    DDX_Control(pDX, IDC_REPORT_GROUPING_LABEL, m_GroupingLabel);
    DDX_Control(pDX, IDC_REPORT_DATE_FILTER_LABEL, m_FilterLabel);
    DDX_Control(pDX, IDC_REPORT_RANGE_LABEL, m_RangeLabel);
    DDX_Control(pDX, IDC_REPORT_TO_LABEL, m_ToLabel);
    DDX_Control(pDX, IDC_REPORT_FRAME, m_Frame);
    DDX_Control(pDX, IDC_REPORT_GROUPS_BUTTON, m_GroupsButton);
    DDX_Control(pDX, IDC_REPORT_OK, m_OK);
    DDX_Control(pDX, IDC_REPORT_CANCEL, m_Cancel);
    DDX_Control(pDX, IDC_REPORT_GROUPS_LIST, m_GroupList);
}

BOOL CPortfolioReportsCfgDlg::OnInitDialog()
{
    CQXDialog::OnInitDialog();
    m_Groups.push_back(&m_Frame);
    for (CQXStaticCtrl* label :
         {&m_OptionsLabel, &m_TypeLabel, &m_GroupingLabel, &m_FilterLabel, &m_RangeLabel, &m_ToLabel})
        m_StaticsOnPanel.push_back(label);
    m_ChecksOnPanel.push_back(&m_Option);
    for (CQXButtonCtrl* button : {&m_GroupsButton, &m_OK, &m_Cancel})
        m_Buttons1.push_back(button);
    m_RowColoredLists.push_back(&m_GroupList);
    ApplyColorScheme();
    ApplyQXControlFaces(this);
    PlaceAtAnchor();
    for (const char* type : kReportTypes)
        m_ReportType.AddString(type);
    for (const char* filter : kDateFilters)
        m_DateFilter.AddString(filter);
    if (m_pPortfolio) {
        m_GroupsButton.ShowWindow(SW_SHOW);
        BuildGroupList();
    }
    // SetCurSel raises no CBN_SELCHANGE, so the two change handlers are called by hand below to
    // set the option and the date controls.
    m_ReportType.SetCurSel(m_Settings.ReportType);
    // The grouping box is still empty here, so the saved grouping is used; the second fill,
    // through OnReportTypeChanged, finds that selection and keeps it.
    FillGrouping(m_Settings.ReportType);
    m_DateFilter.SetCurSel(m_Settings.DateFilter);
    SetQXControlBool(&m_Option, DISPID_QXCHECK_Check, m_Settings.EstOpenTrades);
    ShowPicker(m_From, m_Settings.StartTime);
    ShowPicker(m_To, m_Settings.EndTime);
    OnReportTypeChanged();
    OnDateFilterChanged();
    return TRUE;
}

// Puts the dialog's bottom edge 3 pixels below the anchor's and its left edge 2 pixels further
// left. With an anchor bottom of 500 and a height of 300, top is 203. An empty anchor leaves the
// position alone.
void CPortfolioReportsCfgDlg::PlaceAtAnchor()
{
    if (m_rcAnchor.IsRectEmpty()) return;
    CRect r;
    GetWindowRect(&r);
    const int left = m_rcAnchor.left - 2;
    const int top = m_rcAnchor.bottom + 3 - r.Height();
    SetWindowPos(nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CPortfolioReportsCfgDlg::BuildGroupList()
{
    if (!m_GroupList.GetSafeHwnd()) return;
    m_GroupList.InsertColumn(0, "", LVCFMT_LEFT, kCheckColumnWidth);
    m_GroupList.InsertColumn(1, "Group", LVCFMT_LEFT, kNameColumnWidth);
    m_GroupList.LockColumnWidth(0, FALSE);
    m_GroupList.LockColumnWidth(1, FALSE);
    m_GroupList.SetEmptyText(kNoGroupsText);
    const std::vector<int>& excluded = m_Settings.Groups;
    for (int i = 0; i < m_pPortfolio->GroupCount; ++i) {
        const CPortfolioGroup* group = m_pPortfolio->GetGroup(i);
        const int row = m_GroupList.InsertItem(i, "");
        // A group that cannot be fetched still gets a row, which keeps row numbers equal to group
        // indexes; OnOK stores row numbers.
        m_GroupList.SetItemText(row, 1, group ? group->Name.GetString() : "Unknown");
        // The record's exclusions show unticked, so OK keeps them unless the user changes them.
        const BOOL ticked = std::find(excluded.begin(), excluded.end(), i) == excluded.end();
        m_GroupList.SetCellCheck(row, 0, ticked ? 1 : 0);
    }
}

// Refills the box and keeps the choice where it still means the same. Transactions and Trades
// share a list, so "Symbol" at 5 survives a switch between them. A switch to or from allocation
// takes the saved grouping if the new type is the saved one, otherwise 0.
void CPortfolioReportsCfgDlg::FillGrouping(int reportType)
{
    // Read before ResetContent, which clears the selection.
    int selection = m_Grouping.GetCount() > 0 ? m_Grouping.GetCurSel() : m_Settings.ReportGrouping;
    const BOOL sameKind =
        m_nFilledType == reportType || (m_nFilledType != kAllocation && reportType != kAllocation);
    m_Grouping.ResetContent();
    const int count = GetReportGroupingCount(reportType);
    for (int i = 0; i < count; ++i)
        m_Grouping.AddString(GetReportGroupingText(reportType, i));
    if (selection < 0 || selection >= count || !sameKind) {
        // The clamp covers a saved grouping beyond the list: 6 with an allocation's three entries
        // becomes 2.
        selection =
            reportType == m_Settings.ReportType ? std::clamp(m_Settings.ReportGrouping, 0, count - 1) : 0;
    }
    m_Grouping.SetCurSel(selection);
    m_nFilledType = reportType;
}

// With nothing selected GetCurSel gives -1: the option is hidden and the grouping box gets the
// transactions list.
void CPortfolioReportsCfgDlg::OnReportTypeChanged()
{
    const int type = m_ReportType.GetCurSel();
    const BOOL allocation = type == kAllocation;
    SetQXControlCaption(&m_Option, allocation ? kAllocationOption : kTradesOption);
    m_Option.ShowWindow(type < 0 || type == kTransactions ? SW_HIDE : SW_SHOW);
    FillGrouping(type < 0 ? kTransactions : type);
}

void CPortfolioReportsCfgDlg::OnDateFilterChanged()
{
    const BOOL custom = m_DateFilter.GetCurSel() == kCustomRange;
    for (CWnd* control : std::initializer_list<CWnd*>{&m_From, &m_To, &m_RangeLabel, &m_ToLabel})
        if (control->GetSafeHwnd()) control->EnableWindow(custom);
}

void CPortfolioReportsCfgDlg::OnToggleGroups()
{
    m_bGroupsShown = !m_bGroupsShown;
    // The dialog and its frame get the same signed width, 291 to open and -291 to close, so they
    // stay aligned.
    const int dw = m_bGroupsShown ? kGroupsPanelWidth : -kGroupsPanelWidth;
    GrowChildWindow(nullptr, this, dw, 0, TRUE, FALSE);
    GrowChildWindow(this, &m_Frame, dw, 0, TRUE, FALSE);
    SetQXControlCaption(&m_GroupsButton, m_bGroupsShown ? kHideGroupsText : kShowGroupsText);
}

void CPortfolioReportsCfgDlg::OnOK()
{
    // Both pickers are read before the record changes, since its old times serve as fallbacks.
    const CTime from = ReadPicker(m_From, m_Settings.StartTime);
    const CTime to = ReadPicker(m_To, m_Settings.EndTime);
    m_Settings.ReportType = std::max(m_ReportType.GetCurSel(), 0);
    m_Settings.ReportGrouping = std::max(m_Grouping.GetCurSel(), 0);
    m_Settings.DateFilter = std::max(m_DateFilter.GetCurSel(), 0);
    m_Settings.EstOpenTrades = GetQXControlBool(&m_Option, DISPID_QXCHECK_Check);
    m_Settings.StartTime = GetPeriodBoundary(from, 1, 2);
    m_Settings.EndTime = GetPeriodBoundary(to, 0, 2);
    // Groups holds the unticked rows, the groups left out: with rows 0 to 3 and only 2 unticked it
    // becomes {2}. Without a portfolio the incoming exclusions pass through unchanged.
    if (m_pPortfolio && m_GroupList.GetSafeHwnd()) {
        m_Settings.Groups.clear();
        for (int row = 0; row < m_GroupList.GetItemCount(); ++row)
            if (m_GroupList.GetCellCheck(row, 0) != 1) m_Settings.Groups.push_back(row);
    }
    EndDialog(IDOK);
}

void CPortfolioReportsCfgDlg::OnClickOK()
{
    OnOK();
}

void CPortfolioReportsCfgDlg::OnClickCancel()
{
    EndDialog(IDCANCEL);
}

void InstallPortfolioReportsCfgDlg()
{
    CPortfolioReportsView::SetSettingsDialog(
        [](stPortfolioReportSettings& settings, const CRect& anchor, CPortfolio* portfolio, CWnd* parent) {
            CPortfolioReportsCfgDlg dialog(settings, anchor, portfolio, parent);
            // The caller's record is written only after IDOK; any other result leaves it as it
            // was.
            if (dialog.DoModal() != IDOK) return FALSE;
            settings = dialog.m_Settings;
            return TRUE;
        });
}
