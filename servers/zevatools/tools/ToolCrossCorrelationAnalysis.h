// CToolCrossCorrelationAnalysis: the "Cross Correlation" tool. The user picks two data files (or
// folders); the correlation matrix of their closes per span at the slider's lag is shown as a
// contour plot with both price curves over it and a verdict in words. "Auto Find" searches every
// lag on a worker thread; with a folder it runs every pair on the batch thread.
#pragma once

#include <atomic>

#include "platform/gui/CommonControlObjects.h"
#include "platform/gui/Controls.h"
#include "platform/gui/DispatchMap.h"
#include "servers/zevatools/host/ToolsBase.h"
#include "servers/zevatools/tools/CrossCorrelationAnalysis.h"
#include "uilib/ContourPlotWnd.h"
#include "uilib/ListCtrlExt.h"
#include "uilib/ProgressCtrlExt.h"
#include "uilib/QXControlWrappers.h"

class CToolCrossCorrelationAnalysis : public CToolsBase {
public:
    static constexpr UINT kHelpContext = 3707;

    CToolCrossCorrelationAnalysis();
    ~CToolCrossCorrelationAnalysis() override;

    int Create(CWnd* parent, CWnd* viewCtrl, CPortfolio* portfolio, CZEVAProgMngr* progMngr,
               CCOMContainer* container, RECT* clientRect = nullptr) override;
    void ResizeTool(int dx, int dy, BOOL repaint) override;
    void DoDataExchange(CDataExchange* pDX) override;

    void OnBrowse(int location);
    void OnBrowse1() { OnBrowse(1); }
    void OnBrowse2() { OnBrowse(2); }
    void OnAutoFind();
    void OnLagChanged(LONG position);
    void OnShowGraphics();
    BOOL AnalyzeFilePair();
    void ShowAnalysisResults();
    void DrawPlotMessage(const CString& text);
    void UpdateAutoFindButton();
    void StartDirectoryBatch();
    // The list row's value column.
    CString GetValueText(int row) const;
    BOOL IsWorkerRunning() const { return m_bWorkerAlive.load() != 0; }
    void SetLocation(int location, const CString& path);

    CContourPlotWnd m_Plot;
    CListCtrlExt m_List;
    CQXButtonCtrl m_AutoFind, m_Browse1, m_Browse2;
    CQXStaticCtrl m_File1Label, m_File2Label, m_OffsetLabel, m_LagDisplay;
    CQXSliderCtrl m_Slider;
    CQXCheckCtrl m_ShowGraphicsCheck;
    CStatic m_Path1, m_Path2, m_Verdict;
    CProgressCtrlExt m_LagProgress, m_PairsProgress;
    CCrossCorrelationAnalysis m_Analysis;
    CString m_strLocation1, m_strLocation2, m_strExportPath;
    int m_nLag = 0;
    BOOL m_bShowGraphics = TRUE;
    std::atomic<int> m_bAutoFindRunning{0};
    std::atomic<int> m_bBatchRunning{0};
    std::atomic<int> m_bWorkerAlive{0};
    BOOL m_bExport = FALSE;
    int m_bCreated = 0;

protected:
    afx_msg LRESULT OnPlotHover(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnBatchFinished(WPARAM wParam, LPARAM lParam);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    static UINT LagSearchThread(LPVOID param);
    static UINT BatchThread(LPVOID param);
    void RunLagSearch();
    void RunBatch();
    void FillList();
    void SetValue(int row, const CString& text);
    void SetSliderPos(int lag);
    void WaitForWorker();
};
