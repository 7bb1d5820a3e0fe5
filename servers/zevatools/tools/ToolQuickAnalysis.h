// CToolQuickAnalysis: the "Quick Analysis" tool. For a symbol it fetches a quote and the finance
// portal's pages through the stock analysis record on a worker thread, writes a scored report into
// its list, combines the page scores into a final score shown on a Bearish-Neutral-Bullish gauge,
// plots the net income by period and exports the report as a web page, CSV or text file.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "foundation/analysis/StockAnalysis.h"
#include "graphs/TechAnalysisWnd.h"
#include "platform/gui/DispatchMap.h"
#include "servers/zevatools/host/ToolsBase.h"
#include "uilib/ListCtrlExt.h"
#include "uilib/ProgressCtrlExt.h"
#include "uilib/QXControlWrappers.h"

class CQXBitmap;

inline constexpr const char* kQuickAnalysisBadQuote =
    "The symbol appears to be incorrect\nor there is a problem with your\ninternet connection.  Please "
    "check\nthe spelling of the symbol and your        \ninternet connection then try again.";

class CToolQuickAnalysis : public CToolsBase {
public:
    static constexpr UINT kHelpContext = 3714;
    static constexpr int kGroups = 6;
    enum Column { kAnalysisColumn, kValueColumn, kInformationColumn, kDescriptionColumn, kExtraColumn };

    CToolQuickAnalysis();
    ~CToolQuickAnalysis() override;

    int Create(CWnd* parent, CWnd* viewCtrl, CPortfolio* portfolio, CZEVAProgMngr* progMngr,
               CCOMContainer* container, RECT* clientRect = nullptr) override;
    BOOL ShowTool(int nCmdShow) override;
    void ResizeTool(int dx, int dy, BOOL repaint) override;
    void OnViewRequest(const TViewRequest* request) override;
    void DoDataExchange(CDataExchange* pDX) override;

    // "Analyze": starts a run unless one runs; an empty symbol asks for one.
    void OnAnalyze();
    void OnExport();
    // The worker's run, and the report's section steps it calls in order. The page steps take the
    // run's download buffer and score accumulators and answer 1 when their section was written.
    void RunAnalysis();
    void WriteBasics();
    void WriteMarketData();
    int WriteKeyStatistics(BYTE** buffer, int* capacity, int* received, double* sum, int* count);
    int WriteCompetitors(BYTE** buffer, int* capacity, int* received, double* sum, int* count);
    int WriteIncome(BYTE** buffer, int* capacity, int* received, double* sum, int* count);
    int WriteAnalystOpinion(BYTE** buffer, int* capacity, int* received, double* sum, int* count);
    int WriteHeadlines(BYTE** buffer, int* capacity, int* received);
    void WriteNotations(int found, int groups);

    // The report's rows: a title in column 0; an analysis row coloured by its score (position -1
    // appends; a link makes column 2 a blue bold link); an empty row. Each answers its row.
    int AddTitleRow(const CString& text, COLORREF color);
    int AddAnalysisRow(double score, const CString& value, const CString& information,
                       const CString& description, const CString& extra, int position, const CString& link);
    int AddBlankRow();

    void DrawGauge();
    void DrawIncomeGraph();
    // A click on a row opens the link of its column 2; a double click one of the headlines.
    void OnReportClick(int row);
    void OnReportDoubleClick(int row);

    BOOL IsBusy() const { return m_bBusy.load() ? TRUE : FALSE; }
    BOOL IsWorkerAlive() const { return m_bWorkerAlive.load() ? TRUE : FALSE; }
    double GetFinalScore() const { return m_dFinalScore; }
    const CString& GetAnalysedSymbol() const { return m_strAnalysed; }
    int GetFirstHeadline() const { return m_nFirstHeadline; }
    int GetLastHeadline() const { return m_nLastHeadline; }
    BOOL IsGraphHidden() const { return m_bGraphHidden; }
    const CRect& GetBitmapRect(int right) const { return right ? m_rcRightBitmap : m_rcLeftBitmap; }
    const stListExportOptions& GetExportOptions() const { return m_ExportOptions; }
    // How a chosen link is opened; tests record it.
    static void SetLinkOpener(std::function<void(const CString&)> open);

    CComboBox m_SymbolBox;
    CQXStaticCtrl m_SymbolLabel, m_BearishLabel, m_NeutralLabel, m_BullishLabel;
    CQXButtonCtrl m_AnalyzeButton, m_ExportButton;
    CQXGroupCtrl m_Group;
    CProgressCtrlExt m_ProgressBar;
    CProgressCtrlExt m_Gauge;
    CListCtrlExt m_List;
    CTechAnalysisWnd m_Graph;
    CStockAnalysis m_Analysis;
    std::atomic<int> m_bStop{0};

protected:
    afx_msg void OnSymbolSelChange();
    afx_msg LRESULT OnRunDone(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnAppClosing(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSymbolKey(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPrepareMenu(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPortfolioNotice(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnListClick(WPARAM wParam, LPARAM lParam);
    afx_msg void OnListDoubleClick(NMHDR* header, LRESULT* result);
    afx_msg void OnPaint();
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnSysColorChange();
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    static UINT AnalysisThread(LPVOID param);
    void StartAnalysis();
    // Sets the stop of the run and of its page request, and waits for the worker, serving the calls
    // it sends to this thread.
    void StopAndJoin();
    // Runs f on the window's thread (directly when this is it).
    void OnWindow(const std::function<void()>& f);
    void TakeOverSymbol();
    void SetUpColumns();
    void ComputeBitmapRects();
    void SetRowTitle(int row, const CString& text);
    void SetProgress(int step);
    // The price texts of the quote: p and its forms with two leading blanks.
    CString PriceFormat() const;
    CString Price(double value, const char* prefix) const;
    BOOL IsFractionQuote() const;

    std::atomic<int> m_bBusy{0};
    std::atomic<int> m_bWorkerAlive{0};
    int m_bGraphHidden = 0;
    double m_dFinalScore = -1;
    CString m_strAnalysed;
    std::unique_ptr<CQXBitmap> m_pLeftBitmap, m_pRightBitmap;
    CRect m_rcLeftBitmap, m_rcRightBitmap;
    CFont m_AxisFont;
    stListExportOptions m_ExportOptions;
    int m_nFirstHeadline = -1;
    int m_nLastHeadline = -1;
    int m_nLastShow = -1;
    HCURSOR m_hWaitCursor = nullptr;
    int m_bCreated = 0;
};
