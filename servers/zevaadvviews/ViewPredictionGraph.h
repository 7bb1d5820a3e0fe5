// CViewPredictionGraph: the advanced view (3,1), "Prediction System Graph". The security's price
// history with the predictions of the prediction system's solutions on past and future bars: all
// best solutions, their rank-weighted combination, or one solution. A read-out list shows the
// values under the mouse; the view follows the training when linked ("Live").
//
// Computing and drawing run on workers under the view's lock: one startup worker, a computing
// worker per request and at most one drawing worker, which runs once more however many redraws
// were asked while it drew. The window thread never blocks on the lock: it waits serving sent
// messages. Closing answers busy while a worker runs, opening a file stops and waits for every
// worker, and destruction joins them all.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/gui/CommonControlObjects.h"
#include "platform/gui/DispatchMap.h"
#include "platform/gui/ImageList.h"
#include "servers/zevaadvviews/AdvViewWorkers.h"
#include "servers/zevaadvviews/AdvViewsBase.h"
#include "servers/zevaadvviews/PredictionGraphWnd.h"
#include "servers/zevaadvviews/PredictionLines.h"
#include "servers/zevaadvviews/ZoomWnd.h"
#include "uilib/ListCtrlExt.h"
#include "uilib/QXControlWrappers.h"
#include "uilib/SpinCtrlExt.h"

class CWinThread;

inline constexpr const char* kPredGraphSection = "PredGraph";
inline constexpr const char* kPredGraphTitle = "Prediction System Graph";

class CViewPredictionGraph : public CAdvViewsBase {
public:
    enum eOutputMode : int { kAllBest, kCombined, kCurrent };
    // The read-out's rows.
    enum eReadoutRow : int {
        kRowDate,
        kRowTime,
        kRowClose,
        kRowForecast,
        kRowHighForecast,
        kRowOpen,
        kRowHigh,
        kRowLow,
        kRowVolume,
        kReadoutRows
    };

    CViewPredictionGraph(int group = 3, int index = 1, CWnd* parent = nullptr);
    ~CViewPredictionGraph() override;

    BOOL CreateView(const TAdvViewArgs& args) override;
    BOOL ShowViewWindow(int nCmdShow) override;
    BOOL CanDrop() override;
    void LinkTradeSystem() override { ReadTradeSystemType(); }
    void OnViewAreaResized(int dx, int dy, int fromHost) override;
    void PrintView() override { PrintGraph(); }
    void SaveToFile() override;

    // Asks for a drawing pass; answers 1 when none can start (stopped, closing or hidden).
    BOOL RequestRedraw();
    // Whether any of the view's workers still runs.
    BOOL AnyWorkerRunning() const;
    // Waits, serving sent messages, until every worker has ended.
    void JoinWorkers();

    CPredictionGraphWnd& GetGraph() { return m_Graph; }
    CListCtrlExt& GetReadout() { return m_Readout; }
    CSpinCtrlExt& GetSpin() { return m_Spin; }
    CQXStaticCtrl& GetSolutionNumber() { return m_SolutionNumber; }
    CComboBox& GetInputCombo() { return m_InputCombo; }
    CComboBox& GetSizeCombo() { return m_SizeCombo; }
    CPredictionLines& GetLines() { return m_Lines; }
    int GetOutputMode() const { return m_nOutputMode.load(); }
    int GetEntries() const { return m_nEntries; }
    int GetDrawPasses() const { return m_nDrawPasses.load(); }
    BOOL IsStopped() const { return m_bStop.load(); }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnDestroy();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnSysColorChange();
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg LRESULT OnGraphMouseMove(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDataLoaded(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnFileInitialized(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSolutionEvaluated(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPreparePopupMenu(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnOpeningFile(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnTrainingStarted(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPredSysTraining(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnAppClosing(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDataReloadQuery(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSpinDelta(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSolutionLoaded(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnWorkerNotice(WPARAM wParam, LPARAM lParam);
    afx_msg void OnGraphCommand(UINT id);
    afx_msg void OnInputChanged();
    afx_msg void OnRatioChanged();
    afx_msg void OnLiveClicked();
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    using Lock = std::unique_lock<std::recursive_mutex>;

    // ---- the window thread
    void InitReadout();
    void ClearReadout();
    void UpdateReadout();
    void SetBusy(BOOL on);
    void ApplyBusyToControls(BOOL on);
    void SetSolutionNumber();
    int GetCurrentSolution() const;
    CPoint ToGraphPoint(CPoint viewPoint) const;
    void OnOutputChanged();
    void Refresh(BOOL reload);
    void PrintGraph();
    void ReadTradeSystemType();
    void LoadGraphData();
    void PrepareLines();
    void CopyDataToLines();
    void RefreshCurrent();
    void ShowCurrentSolution();
    void StartComputing();
    void TakeGraphRect();
    BOOL IsShown() const { return GetLastShowCommand() == SW_SHOW; }
    // The view's lock for the window thread: sent messages are served while a worker holds it.
    Lock LockServing();
    BOOL IsTraining() const;
    int Population() const;

    // ---- the workers
    BOOL StartWorker(UINT (*proc)(LPVOID), int priority);
    static UINT StartupWorker(LPVOID param);
    static UINT ComputeWorker(LPVOID param);
    static UINT DrawWorker(LPVOID param);
    void RunStartup();
    void RunCompute();
    void RunDrawing();
    void ComputeSolutionResults();
    void ComputeBestSolutions();
    void ComputeCombined();
    void RedrawByOutput();
    void Redraw(int mode, int count, const int* list);
    // Posts a notice to the window thread, which changes the controls.
    void PostWorkerNotice(int notice, int value);

    CComboBox m_SizeCombo;
    CComboBox m_InputCombo;
    CPredictionGraphWnd m_Graph;
    CListCtrlExt m_Readout;
    CQXCheckCtrl m_Live;
    CQXStaticCtrl m_SolutionNumber;
    CQXStaticCtrl m_InputText;
    CQXStaticCtrl m_SizeText;
    CQXStaticCtrl m_SolutionText;
    CSpinCtrlExt m_Spin;
    CZoomWnd m_Zoom;
    CImageList m_Images;
    CWnd* m_pManager = nullptr;
    int m_nTradeSystemType = 0;
    HCURSOR m_hSizeCursor = nullptr;
    HCURSOR m_hWaitCursor = nullptr;

    std::atomic<int> m_bClosing{0};
    std::atomic<int> m_bStop{0};
    std::atomic<int> m_bDirty{0};
    std::atomic<int> m_bComputing{0};
    std::atomic<int> m_bAllBestStarted{0};
    std::atomic<int> m_bCombinedStarted{0};
    std::atomic<int> m_nOutputMode{kCombined};
    std::atomic<int> m_nCurrentSolution{0};
    std::atomic<int> m_bLinked{0};
    std::atomic<int> m_bTraining{0};
    std::atomic<int> m_nDrawPasses{0};
    std::mutex m_DrawStateLock; // the drawing worker's running and again marks change together
    bool m_bDrawingRunning = false;
    bool m_bAgain = false;
    CAdvViewWorkers m_Workers;
    std::recursive_mutex m_Lock;
    CPredictionLines m_Lines{m_Graph};

    int m_nSizeSelection = 0;
    int m_nLeftAxisWidth = 0;
    int m_nRightGap = 0;
    CRect m_rcGraph{0, 0, 0, 0};
    BOOL m_bHasOhlc = FALSE;
    int m_nGraphType = 0;
    int m_nScaling = 0;
    float* m_pClose = nullptr;
    float* m_pOpen = nullptr;
    float* m_pHigh = nullptr;
    float* m_pLow = nullptr;
    float* m_pVolume = nullptr;
    std::vector<__int64> m_Dates;
    int m_nEntries = 0;
    BOOL m_bNotTraining = TRUE;
    BOOL m_bZoomActive = FALSE;
    BOOL m_bSplitterDrag = FALSE;
    BOOL m_bIntraday = FALSE;
    BOOL m_bRefreshPending = FALSE;
    CPoint m_ptMouse{0, 0};
    TAdvViewArgs m_Args;
};
