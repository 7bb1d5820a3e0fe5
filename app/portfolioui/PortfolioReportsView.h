// CPortfolioReportsView: the portfolio's report window in the view area. "Create Report..." asks
// for the report's kind, grouping, date range and the groups left out, and the view builds the
// trades or transactions report into its list, or the allocation report into its pie chart, on an
// update thread; "Export" writes the shown report to an HTML, CSV or text file, or the chart to a
// bitmap, and opens it.
#pragma once

#include <atomic>
#include <functional>
#include <vector>

#include "app/core/PortfolioViews.h"
#include "app/portfolioui/BaseView.h"
#include "graphs/PieChartWnd.h"
#include "interfaces/TProxySettings.h"
#include "platform/core/Time.h"
#include "platform/gui/DispatchMap.h"
#include "uilib/ListCtrlExt.h"
#include "uilib/QXControlWrappers.h"

class CWinThread;

// The report the user chose. The group list holds the indexes of the portfolio groups the report
// leaves out; empty reports every group.
struct stPortfolioReportSettings {
    int ReportType = 2;     // 0 allocation, 1 transactions, 2 trades, 3 performance
    int ReportGrouping = 0; // see eReportGrouping; allocation: 1 sector, 2 security type, else symbol
    int DateFilter = 0; // 0 all, 1 current month, 2 previous month, 3 current year, 4 previous year, 5 custom
    CTime StartTime;    // the custom range
    CTime EndTime;
    int EstOpenTrades = 0;
    std::vector<int> Groups;

    // The custom range is the year up to now.
    stPortfolioReportSettings();
    // A count not above the current one keeps the first entries.
    void SetGroupCount(int count);
    int GetGroupCount() const { return static_cast<int>(Groups.size()); }
    const int* GetGroupList() const { return Groups.empty() ? nullptr : Groups.data(); }
};

class CPortfolioReportsView : public CBaseView, public IPortfolioReportsView {
public:
    enum { IDD = 438 };
    enum eReportType {
        kAllocationReport = 0,
        kTransactionsReport = 1,
        kTradesReport = 2,
        kPerformanceReport = 3
    };
    static constexpr int kListId = 1113;
    static constexpr int kGraphId = 6142;
    static constexpr int kCreateId = 6031;
    static constexpr int kTradeAnalysisId = 1181;
    static constexpr int kExportId = 6051;
    static constexpr int kPrintId = 6139;
    static constexpr LPCSTR kSettingsSection = "PortfolioReportsView";
    static constexpr LPCSTR kStartText = "Please select the \"Create Report...\" button below to begin";
    static constexpr LPCSTR kNotImplementedText = "Not Implemented Yet";

    // Runs the report settings dialog anchored at a screen rectangle: TRUE for OK, with the chosen
    // settings left in the record. The settings dialog installs itself here; without one the
    // dialog counts as cancelled.
    using SettingsDialog = std::function<BOOL(stPortfolioReportSettings& settings, const CRect& anchor,
                                              CPortfolio* portfolio, CWnd* parent)>;
    static SettingsDialog SetSettingsDialog(SettingsDialog dialog);

    explicit CPortfolioReportsView(CWnd* parent = nullptr);
    // Waits for a running report before anything is freed.
    ~CPortfolioReportsView() override;

    // ---- IPortfolioReportsView ----
    // The view lies over the view area, a sibling in the owner view (or inside the area without one).
    int Create(CWnd* ownerView, CWnd* viewArea, CPortfolio* portfolio, CZEVAProgMngr* programManager,
               CCOMContainer* container) override;
    CWnd* GetWnd() override { return GetSafeHwnd() ? this : nullptr; }
    void ShowView(BOOL show) override { Show(show ? SW_SHOW : SW_HIDE); }
    void ResizeView(int dx, int dy) override { Resize(dx, dy, 1); }

    // Sets the view up once; TRUE once it is (at once when it already was).
    BOOL Initialize(CWnd* parent, CWnd* placeholder, CPortfolio* portfolio, CZEVAProgMngr* programManager,
                    CCOMContainer* container);
    // Flag 1 (the view handler's) resizes the view itself first and redraws the chart.
    BOOL Resize(int dx, int dy, int flag);
    void LoadSettings();
    void SaveSettings() const;
    void GetDateRange(CTime* start, CTime* end) const;
    CString GetReportTitle() const;
    // The export's page title and heading from the portfolio file's name and the current date.
    void GetExportTitles(CString* title, CString* heading) const;
    // The report's title as a file name: no path separators.
    CString GetProposedFileName() const;

    void OnCreateReport();
    void OnExport();
    // Builds the report on the calling thread.
    void UpdateReport();
    // Starts the update thread unless a report is being built; FALSE when none was started.
    BOOL StartUpdate();
    BOOL IsBusy() const { return m_bBusy.load() != 0; }
    // Serves sent messages until no report is being built; FALSE when ms passed first.
    BOOL WaitForReport(DWORD ms);

    stPortfolioReportSettings& GetSettings() { return m_Settings; }
    CListCtrlExt& GetList() { return m_List; }
    CPieChartWnd& GetPieChart() { return m_Pie; }
    CQXButtonCtrl& GetButton(int id);
    const stListExportOptions& GetExportParams() const { return m_ExportParams; }
    // Where the portfolio's file lies; empty for one never saved. The program's by default.
    void SetPortfolioPathSource(std::function<CString()> source) { m_PortfolioPath = std::move(source); }
    int IsInitialised() const { return m_bInitialised; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnDestroy();
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnSysColorChange();
    afx_msg LRESULT OnIgnoredMessage(WPARAM wParam, LPARAM lParam);
    void OnNothingClicked() {}
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    static UINT UpdateReportThread(LPVOID param);
    // Sets Enabled of the four buttons on the view's own thread.
    void EnableButtons(BOOL enable);
    void ApplyButtonsEnabled(BOOL enable);
    // Runs the change at once on the view's thread, else sends it there and waits.
    void RunOnViewThread(const std::function<void()>& change);
    void BuildReport();
    void JoinUpdateThread();

    stPortfolioReportSettings m_Settings;
    std::atomic<int> m_bBusy{0};
    HCURSOR m_hWaitCursor = nullptr;
    CZEVAProgMngr* m_pProgMngr = nullptr;
    CListCtrlExt m_List;
    CPieChartWnd m_Pie;
    CQXButtonCtrl m_CreateButton;
    CQXButtonCtrl m_TradeAnalysisButton;
    CQXButtonCtrl m_ExportButton;
    CQXButtonCtrl m_PrintButton;
    stListExportOptions m_ExportParams;
    stConnectionParams m_Connection;
    std::function<CString()> m_PortfolioPath;
    CWinThread* m_pThread = nullptr;
};
