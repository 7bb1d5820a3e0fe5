// CViewEvaluateInputs: the advanced view (3,4), "Evaluate Inputs": how much each input indicator
// of the prediction system's networks contributes, for one solution or the best solutions, as a
// list, as bars or as a plot of solutions against indicators, with the indicator and value under
// the mouse in two read-outs. One solution is evaluated on the window's thread, the best
// solutions on a worker; a start asked for while the worker runs waits for it (the last one asked
// is kept), so that no two evaluations share the state at once. The worker's updates reach the
// window's thread as sent messages.
#pragma once

#include <atomic>
#include <vector>

#include "platform/gui/CommonControlObjects.h"
#include "platform/gui/DispatchMap.h"
#include "servers/zevaadvviews/AdvViewWorkers.h"
#include "servers/zevaadvviews/AdvViewsBase.h"
#include "servers/zevaadvviews/InputEvaluation.h"
#include "uilib/ContourPlotWnd.h"
#include "uilib/HistogramWnd.h"
#include "uilib/ListCtrlExt.h"
#include "uilib/QXControlWrappers.h"
#include "uilib/SpinCtrlExt.h"

struct IGeneticNN;

inline constexpr UINT_PTR kEvaluateInputsRetryTimer = 50;
inline constexpr UINT kEvaluateInputsRetryPeriod = 5000;
inline constexpr COLORREF kInputBarColor = 0xFF0000;

enum eInputDisplay : int { kInputListDisplay = 0, kInputBarsDisplay = 1, kInputPlotDisplay = 2 };

class CViewEvaluateInputs : public CAdvViewsBase {
public:
    explicit CViewEvaluateInputs(CWnd* parent = nullptr);
    ~CViewEvaluateInputs() override;

    BOOL CreateView(const TAdvViewArgs& args) override;
    void OnViewAreaResized(int dx, int dy, int fromHost) override;
    void ShowViewInfo(const TViewRequest& request) override;

    void SetDisplayType(int type);
    void EvaluateSolutionInputs(int solution, BOOL setSpin);
    // On the worker; while one runs the start waits for it.
    void StartBestEvaluation();
    void InitSolutionEvaluation();
    int GetEntryGroupMask() const;
    // Waits, serving sent messages, until the worker has ended.
    void WaitForWorker();

    int GetDisplayType() const { return m_nDisplayType; }
    BOOL IsEvaluating() const { return m_bWorkerRunning.load(); }
    int GetCurrentSolution() const { return m_nCurrentSolution; }
    const CInputEvaluation& GetEvaluation() const { return m_Eval; }
    CListCtrlExt& GetList() { return m_List; }
    CHistogramWnd& GetBars() { return m_Bars; }
    CContourPlotWnd& GetPlot() { return m_Plot; }
    CSpinCtrlExt& GetSpin() { return m_Spin; }
    CComboBox& GetEntries() { return m_Entries; }
    // What the read-outs show.
    const CString& GetNameReadout() const { return m_strNameReadout; }
    const CString& GetValueReadout() const { return m_strValueReadout; }
    int GetSingleEvaluations() const { return m_nSingleEvaluations; }
    int GetBestEvaluations() const { return m_nBestEvaluations.load(); }
    BOOL IsRadioChecked(UINT id);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnDestroy();
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnEntriesChanged();
    afx_msg void OnBestClicked();
    afx_msg void OnSingleClicked();
    afx_msg void OnHistogramClicked();
    afx_msg void OnPlotClicked();
    afx_msg LRESULT OnSpinDelta(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnColumnClick(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPointerInfo(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnFileOpened(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGenerationDone(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSolutionSelected(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnWorkerProgress(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnWorkerDone(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    static UINT InputEvaluationThread(LPVOID param);
    IGeneticNN* Engine() const;
    BOOL IsIntraday() const;
    void SetRadio(CQXRadioCtrl& radio, BOOL checked);
    void EnableStarts(BOOL enable);
    void ClearReadouts();
    void ShowReadouts(const CString& name, const CString& value);
    void ClearDisplays();
    void FillInputList();
    void SortInputList(int column);
    void InsertRows();
    void ShowInputBars(const std::vector<float>& values);
    void DrawViewMessage(const CString& text);
    void ShowFailure(eInputEvaluation result);
    void RunPending();

    CComboBox m_Entries;
    CContourPlotWnd m_Plot;
    CHistogramWnd m_Bars{this};
    CListCtrlExt m_List;
    CQXRadioCtrl m_Best, m_Single, m_PlotRadio, m_HistogramRadio;
    CQXStaticCtrl m_Name, m_Value, m_Solution, m_BlockText, m_NameText, m_ValueText;
    CProgressCtrl m_Progress;
    CSpinCtrlExt m_Spin;
    CWnd m_Group;
    HCURSOR m_hWaitCursor = nullptr;
    CFont m_MessageFont;

    CInputEvaluation m_Eval;
    std::vector<TInputRow> m_Rows;
    int m_nDisplayType = kInputListDisplay;
    BOOL m_bSorted = FALSE;
    int m_nSortColumn = 0;
    int m_nDirection = 0;
    int m_nRetries = 0;
    int m_nReadoutWidth = 0;
    int m_nCurrentSolution = 0;
    BOOL m_bBestMode = FALSE;
    int m_nKind = 0;
    BOOL m_bResizing = FALSE;
    CString m_strNameReadout;
    CString m_strValueReadout;
    int m_nSingleEvaluations = 0;
    std::atomic<int> m_nBestEvaluations{0};
    // A start asked for while the worker ran: the last one, run when it has ended.
    struct TPendingStart {
        bool best = false;
        int solution = -1;
    };
    bool m_bPending = false;
    TPendingStart m_Pending;
    int m_nWorkerMask = kEvaluationEntries;
    std::atomic<bool> m_bWorkerRunning{false};
    std::atomic<int> m_bClosing{0};
    CAdvViewWorkers m_Workers;
};
