// CToolStockPreScreener: the "Stock Pre-Screener" tool. It screens one security of the portfolio,
// one data file or a whole folder of data files on a worker thread and lists one row per file: its
// chaos percentage, a danger bar, a notation and the age of its data. Rows sort by any column,
// export to a web page, comma- or tab-separated text, and go to the portfolio.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/analysis/WindowCorrelation.h"
#include "platform/gui/DispatchMap.h"
#include "servers/zevatools/host/ToolsBase.h"
#include "servers/zevatools/tools/PreScreenAnalysis.h"
#include "uilib/ListCtrlExt.h"
#include "uilib/ProgressCtrlExt.h"
#include "uilib/QXControlWrappers.h"

class CImageList;

inline constexpr const char* kPreScreenerSection = "PreScreener";
inline constexpr const char* kStockPreScreenerSection = "StockPreScreener";

class CToolStockPreScreener : public CToolsBase {
public:
    static constexpr UINT kHelpContext = 3716;
    enum Column { kFileColumn, kChaosColumn, kDangerColumn, kNotationColumn, kDateColumn, kColumnCount };

    CToolStockPreScreener();
    ~CToolStockPreScreener() override;

    int Create(CWnd* parent, CWnd* viewCtrl, CPortfolio* portfolio, CZEVAProgMngr* progMngr,
               CCOMContainer* container, RECT* clientRect = nullptr) override;
    BOOL ShowTool(int nCmdShow) override;
    void ResizeTool(int dx, int dy, BOOL repaint) override;
    void DoDataExchange(CDataExchange* pDX) override;

    void OnBrowse();
    void OnExport();
    void OnStart();
    void OnUpdateOption();
    void OnSymbolSelected();
    // Sorts by the column; the column sorted last reverses the direction.
    void SortResults(int column);
    // The worker's run and one file of it.
    void ScreenFiles();
    void ScreenFile(const CString& path);

    BOOL IsRunning() const { return m_bRunning.load() ? TRUE : FALSE; }
    BOOL IsWorkerAlive() const { return m_bWorkerAlive.load() ? TRUE : FALSE; }
    // A copy of the results in row order.
    std::vector<TPreScreenResult> GetResults() const;
    const std::vector<CString>& GetRunFiles() const { return m_RunFiles; }
    const CWindowCorrelationMatrix& GetMatrix() const { return m_Matrix; }
    static int GetSortColumn() { return s_nSortColumn; }
    static int GetSortAscending() { return s_bSortAscending; }

    CComboBox m_SymbolBox;
    CQXStaticCtrl m_SymbolLabel, m_PathLabel, m_PathText, m_ProgressLabel;
    CQXButtonCtrl m_BrowseButton, m_StartButton, m_ExportButton;
    CQXCheckCtrl m_UpdateCheck;
    CProgressCtrlExt m_WindowBar;
    CProgressCtrlExt m_FilesBar;
    CListCtrlExt m_List;

    CString m_strPathToProcess;
    // Whether the path means its whole folder: -1 until asked (a browse asks once, a run otherwise).
    int m_nPathAllFiles = -1;
    CString m_strLastInvestmentPath;
    std::atomic<int> m_bRunning{0};
    std::atomic<int> m_bCancel{0};
    int m_bUpdateOption = 0;

protected:
    // A result row was shown, on the window thread, while the worker waits for it.
    virtual void OnRowShown(int) {}

    afx_msg void OnSymbolSelChange();
    afx_msg void OnAddToPortfolioRows();
    afx_msg LRESULT OnScreenDone(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnListColumnClick(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPortfolioNotice(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPrepareMenu(WPARAM wParam, LPARAM lParam);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    static UINT ScreenThread(LPVOID param);
    void StartRun();
    void AddResultRow(int row, const TPreScreenResult& result);
    // Sorts by the stored column and direction, and shows the rows again in that order.
    void ApplySort();
    void RefillList();
    void ShowSortMark(int previous);
    void SetStartCaption(const char* caption);
    void ShowRunControls(BOOL running);
    void ClearResults();
    // Loads the file into the tool's data object; 1 when loaded.
    int LoadScreenedFile(const CString& path, const CString& symbol);

    static int s_nSortColumn;
    static int s_bSortAscending;

    mutable std::mutex m_ResultsLock; // the worker appends while the window thread reads
    std::vector<TPreScreenResult> m_Results;
    std::vector<CString> m_RunFiles;
    // The path of the run, taken when it starts: a choice meanwhile changes the next run only.
    CString m_strRunPath;
    int m_nRunAllFiles = -1;
    std::atomic<int> m_bWorkerAlive{0};
    int m_bRunUpdate = 0;
    __time64_t m_ExpectedBarTime = 0;
    CWindowCorrelationMatrix m_Matrix;
    std::unique_ptr<CImageList> m_pSortMarks;
    int m_ExportExcluded[1] = {kDangerColumn};
    stListExportOptions m_ExportOptions;
    CSize m_TemplateSize;
    int m_bCreated = 0;
};
