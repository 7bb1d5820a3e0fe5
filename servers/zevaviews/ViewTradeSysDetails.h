// CViewTradeSysDetails: the view (5,2) "System Details" of the trade system group. A virtual list
// reports the open file's trade system results, every transaction or every trade derived from
// them, as the report-type box chooses. A worker thread copies the investment's results, sorts
// them and works out the accumulated shares; the window's thread then shows the rows and answers
// the list's cell requests from that copy. The report exports as a web page, comma- or
// tab-separated text, and the transactions also as a transaction file the portfolio imports.
#pragma once

#include <atomic>
#include <vector>

#include "foundation/trading/TTradeSysResults.h"
#include "platform/gui/CommonControlObjects.h"
#include "platform/gui/DispatchMap.h"
#include "servers/zevaviews/TradeSysDetailsModel.h"
#include "servers/zevaviews/ViewsBase.h"
#include "servers/zevaviews/ZEVAViewsImp.h"
#include "uilib/ListCtrlExt.h"
#include "uilib/QXControlWrappers.h"

class CArchive;
struct stListCellRequest;

inline constexpr UINT kReportTimerId = 55;
inline constexpr UINT kReportDelayMs = 500;
inline constexpr UINT kReportAfterOpenMs = 6000;

// The report kinds of the type box.
enum eTradeReportKind : int { kReportNone = -1, kReportTransactions = 0, kReportTrades = 1 };

// The export's title: "<symbol>'s Trade System Transactions" or "... Trades".
CString TradeReportTitle(const CString& symbol, int reportType);

class CViewTradeSysDetails : public CViewsBase {
public:
    CViewTradeSysDetails();
    ~CViewTradeSysDetails() override;

    static std::unique_ptr<CViewsBase> MakeView(const TViewCreateArgs& args);

    BOOL Initialize(CWnd* parent, CWnd* viewArea, CCOMContainer* container, CZEVAProgMngr* progMngr);
    BOOL ShowViewWindow(int nCmdShow) override;
    BOOL ResizeView(int nXDif, int nYDif, BOOL bRedraw) override;
    LRESULT ReleaseEngines() override;

    void RequestReport(UINT delayMs);
    void StartReport();
    BOOL IsStopping() const;
    // The export once a path is chosen: a ".trns" path writes the transactions whatever the
    // report, any other the list in the path's format. FALSE when nothing was written.
    BOOL ExportToPath(const CString& path);
    BOOL ExportTransactions(const CString& path);

    CListCtrlExt& GetList() { return m_List; }
    CComboBox& GetReportTypeBox() { return m_ReportType; }
    int GetReportKind() const { return m_nReportKind; }
    BOOL IsReportRunning() const { return m_bRunning.load() != 0; }
    BOOL IsCreating() const { return m_bCreating; }
    int GetClickedRow() const { return m_nClickedRow; }

protected:
    // What the report thread and the export call; tests replace them to hold a build or to fail.
    virtual BOOL BeginReportThread(UINT (*proc)(LPVOID));
    virtual void OnResultsCopied() {}
    virtual void WriteTransactions(CArchive& ar, TTransactionsGroup& group);

    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnDestroy();
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg LRESULT OnFileClosed(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnFileOpened(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnEnginesLinked(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnFileOpening(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnResultsChanged(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGetCellText(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnReportDone(WPARAM wParam, LPARAM lParam);
    afx_msg void OnReportTypeChanged();
    afx_msg void OnListClick(NMHDR* pNMHDR, LRESULT* pResult);
    void OnExport();
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    // What a finished build leaves for the window's thread to show.
    struct TReportOutcome {
        int kind = kReportNone;
        int rows = 0;
        CString emptyText; // shown instead of rows when not empty
    };

    static UINT TransactionsReportThread(LPVOID param);
    static UINT TradesReportThread(LPVOID param);
    void RunReport(int kind);
    BOOL CopyResults(TTradeSysResults& results);
    // The investment's results copied and their rows counted: the rows; 0 when there is nothing
    // to report (the outcome says why); -1 when stopped.
    int TakeResults(TReportOutcome& outcome, int kind);
    // Both end early (stopped) with FALSE.
    BOOL BuildTransactionsReport(TReportOutcome& outcome);
    BOOL BuildTradesReport(TReportOutcome& outcome);
    void InitTransactionColumns();
    void InitTradeColumns();
    void ReserveAccShares(int rows);
    BOOL GetTransactionCellText(stListCellRequest* request);
    BOOL GetTradeCellText(stListCellRequest* request);
    void FillCellColours(stListCellRequest* request);
    TDetailsFormat MakeFormat();
    void EndReport(const CString& emptyText);
    void ShowMessage(const char* text);

    CListCtrlExt m_List;
    CComboBox m_ReportType;
    CQXButtonCtrl m_Export;
    CQXStaticCtrl m_Label;
    int m_nReportKind = kReportNone;
    BOOL m_bCreating = FALSE;
    std::atomic<int> m_bRunning{0};
    std::atomic<int> m_bReRequest{0};
    std::atomic<int> m_bStop{0};
    int m_nClickedRow = -1;
    HCURSOR m_hWaitCursor = nullptr;
    stListExportOptions m_ExportOptions;
    CString m_strSymbol;
    CTimeSpan m_BarInterval;
    BOOL m_bIntraday = FALSE;
    TTradeSysResults m_Results;
    InvestmentHandle m_hReportInvestment = 0; // the investment the running report copies
    std::vector<float> m_AccShares;
    int m_nTransactionRows = 0;
    int m_nTradeRows = 0;
    TReportOutcome m_Outcome; // written by the report thread, read after its end
    BOOL m_bCreated = FALSE;
};
