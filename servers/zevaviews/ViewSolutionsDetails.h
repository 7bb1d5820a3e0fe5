// CViewSolutionsDetails: the view (2,4) "Current Solution's Details" of the prediction system
// group. One solution of the optimiser's population at a time: its figures and errors in two
// small lists, the real and the predicted values over the evaluation period and the future bars,
// and a strip chart of the errors that follows the training. A spin chooses the solution; the
// optimiser's training notices move it along, and its evaluations arrive as UM_SOLUTIONVALUES.
#pragma once

#include "servers/zevaviews/GraphCtrl.h"
#include "servers/zevaviews/SolutionDetailsModel.h"
#include "servers/zevaviews/ViewsBase.h"
#include "servers/zevaviews/ZEVAViewsImp.h"
#include "uilib/ListCtrlExt.h"
#include "uilib/QXControlWrappers.h"
#include "uilib/SimpleGraphWnd.h"
#include "uilib/SpinCtrlExt.h"
#include "uilib/TGraphLine.h"

// Declared by name alone: the class uses these types here only through a pointer and a reference,
// so users of this header need not include their full definitions.
struct IGeneticNN;
struct stSolutionOutput;

// Both timers arrive in the one OnTimer handler, which tells them apart by identifier, so
// kRequestTimerId and kPendingTimerId must stay different. The periods are in milliseconds: 50,
// and 2000 for two seconds.
inline constexpr UINT kRequestTimerId = 55;
inline constexpr UINT kRequestTimerMs = 50;
inline constexpr UINT kPendingTimerId = 35;
inline constexpr UINT kPendingTimerMs = 2000;
inline constexpr int kFutureBars = 30;
inline constexpr int kErrorGraphCapacity = 10;
// A COLORREF holds its bytes as 0x00BBGGRR. So 0x00D6FF is red 255, green 214 and blue 0, a golden
// yellow, and kWalkForwardColor's 0x0000FF is pure red, not blue.
inline constexpr COLORREF kSolutionRealColor = 0x00D6FF;
inline constexpr COLORREF kSolutionPredictedColor = 0x00FF00;
inline constexpr COLORREF kDividerColor = 0x00FF00;
inline constexpr COLORREF kWalkForwardColor = 0x0000FF;

class CViewSolutionsDetails : public CViewsBase {
public:
    CViewSolutionsDetails();
    ~CViewSolutionsDetails() override;

    // The caller owns the view through the returned pointer. The destructor is an override of a
    // virtual one, so deleting through the base type still runs this class's cleanup.
    static std::unique_ptr<CViewsBase> MakeView(const TViewCreateArgs& args);
    // The verdict of a comparison score.
    static const char* GetRatingText(int score);

    // The constructor takes no parent, so the object and its member controls exist before any
    // window does. Code that needs a window handle has to wait until this has succeeded.
    BOOL Create(CWnd* parent, CWnd* viewArea, CCOMContainer* container, CZEVAProgMngr* progMngr);
    BOOL ShowViewWindow(int nCmdShow) override;
    BOOL ResizeView(int nXDif, int nYDif, BOOL bRedraw) override;
    void SetOptimizedTraining(BOOL value) override;

    LRESULT ShowSolution(int index, BOOL flag);
    void RequestSolution(int index);
    void SetupValuesGraph(int period, int future, int offset);
    void LayoutValuesGraph();
    void SetValues(const stSolutionOutput& record);
    void ShiftPredictedValues(const stSolutionOutput& record);
    void DrawValuesGraph();
    void ApplyErrorGraphSettings();

    // The getters that return a plain reference give access to the members themselves, not to
    // copies: a caller changes what the view shows, and must not keep the reference beyond the
    // view's life.
    CListCtrlExt& GetSolutionList() { return m_SolutionList; }
    CListCtrlExt& GetErrorList() { return m_ErrorList; }
    CGraphCtrl& GetErrorGraph() { return m_ErrorGraph; }
    CSimpleGraphWnd& GetValuesGraph() { return m_ValuesGraph; }
    CSpinCtrlExt& GetSpin() { return m_Spin; }
    TGraphLine<float>& GetRealLine() { return m_Real; }
    TGraphLine<float>& GetPredictedLine() { return m_Predicted; }
    int GetShownSolution() const { return m_nShownSolution; }
    int GetPendingSolution() const { return m_nPendingSolution; }
    BOOL IsShowRequested() const { return m_bShowRequest; }
    const CRect& GetPlotRect() const { return m_rcPlot; }
    int GetDividerX() const { return m_nDividerX; }
    int GetWalkForwardX() const { return m_nWalkForwardX; }
    BOOL IsCurrentSolution() const { return m_bCurrentSolution; }
    BOOL IsWalkForward() const { return m_bWalkForward; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnDestroy();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnSysColorChange();
    // ON_MESSAGE handlers need exactly this signature, an LRESULT from a WPARAM and an LPARAM. The
    // menu commands further down return void and take nothing, as ON_COMMAND expects.
    afx_msg LRESULT OnShowSolution(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSolutionEvaluated(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnTrainingStarted(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPredSysTraining(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSolutionsReset(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSolutionProgress(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGenerationProgress(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnProgressRange(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnShowViewInfo(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSpinChanged(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSolutionValues(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDataNotify(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnFileOpened(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDisplaySettingsChanged(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnRefreshErrorGraph(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPreparePopupMenu(WPARAM wParam, LPARAM lParam);
    afx_msg void OnFixedRange();
    afx_msg void OnHorzLines();
    afx_msg void OnVertLines();
    afx_msg void OnNoUpdates();
    afx_msg void OnCurrentNet();
    afx_msg void OnWalkForward();
    DECLARE_MESSAGE_MAP()

private:
    // DECLARE_MESSAGE_MAP leaves the access level at protected, so the private label after it is
    // what keeps these helpers and fields away from derived classes.
    IGeneticNN* Engine() const;
    int Population() const;
    int CurrentTrainingSolution() const;
    void InitSolutionList();
    void InitErrorList();
    void FillSolutionList(int index, BOOL flag);
    // The error list and the spin for the solution, unless another one is pending.
    void FillErrorList(int index);
    void SetErrorText(int row, double value);
    void SetSpinPosition(int position);
    void SetSwatchColors();
    void ApplyGraphBackgrounds();
    // Solutions start at 0; the spin and the number show index + 1.
    void SetShown(int index, BOOL notify);

    CListCtrlExt m_SolutionList, m_ErrorList;
    CGraphCtrl m_ErrorGraph{kErrorGraphCapacity};
    CSimpleGraphWnd m_ValuesGraph;
    CSpinCtrlExt m_Spin;
    CStatic m_Number;
    CQXStaticCtrl m_CurrentText, m_RealText, m_PredictedText, m_TestText, m_EvalText, m_LowText;
    CQXStaticCtrl m_RealSwatch, m_PredictedSwatch, m_TestSwatch, m_EvalSwatch, m_LowSwatch;
    TGraphLine<float> m_Real, m_Predicted;
    int m_nPredictedCapacity = 0;

    // The start value 0 is also the index of the first solution, so this number alone does not
    // tell whether a solution has been shown yet.
    int m_nShownSolution = 0;
    // Uses -1 for "none", because 0 is a valid solution index. GetPendingSolution hands the value
    // out unchanged, so callers have to expect -1.
    int m_nPendingSolution = -1;
    BOOL m_bShowRequest = FALSE;
    int m_nPeriod = 0;
    int m_nFuture = 0;
    int m_nTrainingPosition = 0;
    // Starts empty, with the divider and walk-forward positions at 0, so their getters return
    // zeros until a layout has filled them in.
    CRect m_rcPlot{0, 0, 0, 0};
    int m_nDividerX = 0;
    int m_nWalkForwardX = 0;
    int m_nDividerTop = 0;
    int m_nDividerBottom = 0;
    BOOL m_bCurrentSolution = FALSE;
    BOOL m_bWalkForward = FALSE;
    BOOL m_bShown = FALSE;
    BOOL m_bHasValues = FALSE;
    BOOL m_bCreated = FALSE;
};
