// CViewPredSysOutput: the view (2,1) "System Output" of the prediction system group. A list of
// the system's forecasts for the next bars, its forecast for each evaluated bar beside the real
// close with the error, the total forecasted change and three quality figures; below it the
// results graph with the real prices (bars when there are opens, highs and lows) and the
// predicted line. The view owns the results record it shows; a worker works out the rows
// (PredSysOutputModel) and hands each to the user-interface thread, which writes the list.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/trading/TPredSysResults.h"
#include "platform/gui/DispatchMap.h"
#include "servers/zevaviews/PredSysOutputModel.h"
#include "servers/zevaviews/ViewsBase.h"
#include "servers/zevaviews/ZEVAViewsImp.h"
#include "uilib/GraphFrame.h"
#include "uilib/ListCtrlExt.h"
#include "uilib/QXControlWrappers.h"
#include "uilib/SimpleGraphWnd.h"
#include "uilib/TGraphLine.h"

inline constexpr UINT kTrackTimerId = 28;
inline constexpr UINT kTrackTimerMs = 2500;
inline constexpr COLORREF kRealWithBarsColor = 0xDCFFFF;
inline constexpr COLORREF kRealLineColor = 0x00D6FF;
inline constexpr COLORREF kPredictedColor = 0x00FF00;

// What PaintGraph draws from: the lines, the times, the bars (null arrays: none), the evaluated
// count and the future positions after it.
struct TResultsGraphData {
    TGraphLine<float>* real = nullptr;
    TGraphLine<float>* predicted = nullptr;
    const __int64* times = nullptr;
    float* open = nullptr;
    float* high = nullptr;
    float* low = nullptr;
    int evaluated = 0;
    int extra = kOutputForecastBars;
    bool intraday = false;
    bool ready = false;
};

class CViewPredSysOutput : public CViewsBase {
public:
    CViewPredSysOutput();
    ~CViewPredSysOutput() override;

    static std::unique_ptr<CViewsBase> MakeView(const TViewCreateArgs& args);

    BOOL Create(CWnd* parent, CWnd* viewArea, CCOMContainer* container, CZEVAProgMngr* progMngr);
    BOOL ShowViewWindow(int nCmdShow) override;
    BOOL ResizeView(int nXDif, int nYDif, BOOL bRedraw) override;
    LRESULT ReleaseEngines() override;

    // Draws the graph of the view's data into the graph window and repaints it.
    void DrawGraph();
    // Draws into the DC within rect; writes the half distance between two bars. FALSE when there
    // is nothing to draw.
    BOOL PaintGraph(CDC* dc, CRect rect, const TResultsGraphData& data, int* halfBar);
    // The bar under x of the graph window, or -1.
    int BarAt(int x) const;

    CListCtrlExt& GetList() { return m_List; }
    CSimpleGraphWnd& GetGraph() { return m_Graph; }
    // A copy of the record the view shows.
    TPredSysResults CopyResults() const;
    int GetEvaluatedBars() const { return m_nEvaluated; }
    int GetTrackedRow() const { return m_nTrackedRow; }
    int GetFillCount() const { return m_nFills.load(); }
    BOOL IsFilled() const { return m_bFilled; }
    BOOL IsTracking() const { return m_bTracking; }
    const CRect& GetPlotRect() const { return m_rcPlot; }
    int GetHalfBarDistance() const { return m_nHalfBar; }
    int GetPriceDecimals() const { return m_nPriceDecimals; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnDestroy();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg LRESULT OnDataNotify(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDisplaySettingsChanged(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnFileOpened(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGraphMouseMove(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnWeightedResults(WPARAM wParam, LPARAM lParam);
    void OnTrackClicked();
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    // One pass's input, made on the user-interface thread.
    struct TFillJob {
        TOutputSeries series;
        std::vector<float> closes;
        bool intraday = false;
        bool intradayData = false;
        bool firstFill = true;
        TOutputNumberFormat format;
    };

    static UINT FillThreadProc(LPVOID param);
    void RunFill();
    BOOL FillOnce();
    void StartFill();
    void SetupColumns();
    void LoadPriceArrays(BOOL force);
    // On the user-interface thread: loads the arrays, sets the lines and draws the graph, and
    // makes the pass's job; FALSE when there is nothing to fill.
    BOOL PrepareFill(TFillJob* job);
    void WriteRow(int index, const TOutputRow& row, bool firstFill);
    void StyleTotalRow();
    void FinishFill(int rows, bool firstFill);
    void EmptyListAndGraph();
    void ResetTrackedRow();
    void HighlightRow(int row);
    int MeasureRowHeight();
    COLORREF RowColor(int row);
    bool ReadMovementAccuracy(double* value) const;
    ULONGLONG EngineId() const;

    CListCtrlExt m_List;
    CSimpleGraphWnd m_Graph;
    CQXCheckCtrl m_Track;
    CQXStaticCtrl m_RealSwatch, m_RealText, m_PredictedSwatch, m_PredictedText;
    CImageList m_Images;
    BOOL m_bImages = FALSE;

    mutable std::mutex m_ResultsLock; // the record: written here, copied by the fill
    TPredSysResults m_Results;
    stGraphFrame m_Frame;
    TGraphLine<float> m_Real, m_Predicted;
    std::vector<__int64> m_Times;
    std::vector<float> m_Close, m_Open, m_High, m_Low; // capacity kept, size = the capacity
    int m_nCapacity = 0;                               // the arrays' size
    int m_nLoadedPeriod = -1;

    CFont m_ListFont, m_AxisFont, m_AxisFont2, m_TotalFont, m_BoldFont;
    int m_nEvaluated = 0;
    int m_nFirstActualRow = 0;
    BOOL m_bIntraday = FALSE;
    int m_nPriceDecimals = 4;
    int m_nRowHeight = 16;
    BOOL m_bFilled = FALSE;
    BOOL m_bGraphReady = FALSE;
    std::atomic<bool> m_bRefill{false};
    // Set by the release round and the destruction: no fill starts any more.
    std::atomic<bool> m_bNoNewFills{false};
    std::atomic<bool> m_bStale{true};
    BOOL m_bTracking = TRUE;
    int m_nTrackedRow = -1;
    int m_nHalfBar = 0;
    CRect m_rcPlot{0, 0, 0, 0};
    std::atomic<int> m_nFills{0};
    BOOL m_bCreated = FALSE;
};
