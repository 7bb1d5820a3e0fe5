// CViewPredSysDetails: the view (2,2) "System Details" of the prediction system group. A list of
// the genetic optimiser's state (generations, passes, the population's averages, the training
// time, the convergence signal, the generation's progress and the confidence level) above the
// main program's training history chart, whose three lines the user shows or hides. The chart
// object and its lines belong to the program; the view attaches its template's chart window to
// that object and gives it back when it goes.
#pragma once

#include "interfaces/TRange.h"
#include "platform/gui/DispatchMap.h"
#include "servers/zevaviews/ViewsBase.h"
#include "servers/zevaviews/ZEVAViewsImp.h"
#include "uilib/ListCtrlExt.h"
#include "uilib/QXControlWrappers.h"

class CChartCtrl;
struct IGeneticNN;

inline constexpr UINT kTrainTimeTimerId = 38;
inline constexpr UINT kTrainTimeTimerMs = 60030;

enum eDetailsRow : int {
    kRowGeneration,
    kRowPasses,
    kRowSurvived,
    kRowTrainTime,
    kRowEvalError,
    kRowValueDif,
    kRowCorrelation,
    kRowComplexity,
    kRowConvergence,
    kRowProgress,
    kRowConfidence,
    kDetailsRowCount
};

// The optimiser's figures the rows show.
struct TOptimizerFigures {
    int generations = 0;
    int trainCount = 0;
    double survived = 0;
    double evalError = 0;
    double valueDif = 0;
    double correlation = 0; // a fraction
    double complexity = -1; // a fraction; -1: no evaluated population
};

// The name of each row.
const char* DetailsRowName(int row);
// The value texts of rows 0 to 2 and 4 to 7 ("na" for 4 to 7 without an evaluated population);
// other rows give "".
CString DetailsRowValue(int row, const TOptimizerFigures& figures);
// The convergence image: 1 red up to 66, 2 yellow up to 74, 3 green from 75.
int ConvergenceImage(int progress);
// The generation's progress in percent within the range, truncated; 0 for equal ends.
int GenerationPercent(int position, const TRange<int>& range);
// The range with its ends in order.
TRange<int> OrderedRange(int a, int b);
// Row 9's name for a phase of UM_PROGRESSDISPLAY.
const char* ProgressPhaseName(WPARAM phase);

// One history line of the chart: its colour, range, points, check box and stored value.
struct THistoryLine {
    COLORREF color;
    double minimum, maximum;
    int points;
    UINT checkId;
    const char* value;
};
const THistoryLine& GetHistoryLine(int line);
inline constexpr int kHistoryLines = 3;

class CViewPredSysDetails : public CViewsBase {
public:
    CViewPredSysDetails();
    ~CViewPredSysDetails() override;

    static std::unique_ptr<CViewsBase> MakeView(const TViewCreateArgs& args);

    BOOL Create(CWnd* parent, CWnd* viewArea, CChartCtrl* chart, CCOMContainer* container,
                CZEVAProgMngr* progMngr);
    BOOL ShowViewWindow(int nCmdShow) override;
    BOOL ResizeView(int nXDif, int nYDif, BOOL bRedraw) override;
    void Refresh();

    CListCtrlExt& GetList() { return m_List; }
    const TRange<int>& GetProgressRange() const { return m_Range; }
    // The percent of a progress row.
    double GetProgress(int row);
    CChartCtrl* GetChart() const { return m_pChart; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnDestroy();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg LRESULT OnFileOpened(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGenerationDone(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSolutionsReset(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnTrainingStarted(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnTrainingEvent(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnConfidenceLevel(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnShowSolution(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGenerationProgress(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnProgressRange(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnProgressPhase(WPARAM wParam, LPARAM lParam);
    void OnConfidenceClicked() { OnHistoryCheck(0); }
    void OnValueDifClicked() { OnHistoryCheck(1); }
    void OnCorrelationClicked() { OnHistoryCheck(2); }
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    IGeneticNN* Engine() const;
    void OnHistoryCheck(int line);
    CQXCheckCtrl& CheckOf(int line);
    void SetupList();
    void SetupChart();
    void SetCheckColors();
    void UpdateRow(int row);
    void UpdateTrainTime();
    void UpdateConvergence();
    void SetProgress(int row, double percent);
    void ResetRangeFromPopulation();

    CListCtrlExt m_List;
    CQXCheckCtrl m_ShowConfidence, m_ShowCorrelation, m_ShowValueDif;
    CChartCtrl* m_pChart = nullptr;
    CWnd m_OwnChart; // the template's chart window while no chart object is given
    BOOL m_bChartAttached = FALSE;
    CImageList m_Images;
    BOOL m_bImages = FALSE;
    TRange<int> m_Range;
    BOOL m_bCreated = FALSE;
};
