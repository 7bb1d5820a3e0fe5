// CViewErrorCorrelation: the advanced view (3,2), "Error Correlation Chart": the chart of one
// solution's predictions against the actual closes, its legend and the solution spin. It shows
// the program manager's solution, or while the optimiser trains the solution being trained.
#pragma once

#include "servers/zevaadvviews/AdvViewsBase.h"
#include "servers/zevaadvviews/ErrorCorrelationWnd.h"
#include "uilib/QXControlWrappers.h"
#include "uilib/SpinCtrlExt.h"

class CViewErrorCorrelation : public CAdvViewsBase {
public:
    explicit CViewErrorCorrelation(CWnd* parent = nullptr);
    ~CViewErrorCorrelation() override;

    BOOL CreateView(const TAdvViewArgs& args) override;
    BOOL ShowViewWindow(int nCmdShow) override;
    void OnViewAreaResized(int dx, int dy, int fromHost) override;
    void PrintView() override;
    void SaveToFile() override;
    void UpdateTitle();

    CErrorCorrelationWnd& GetChart() { return m_Chart; }
    CSpinCtrlExt& GetSpin() { return m_Spin; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnDestroy();
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    afx_msg LRESULT OnSolutionSelected(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnTitleNotice(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnFileOpened(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnFetchDone(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnTrainedSolution(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnTrainingStarted(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnTrainingStopped(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSpinDelta(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void Recalculate(int recompute);
    BOOL m_bResizing = FALSE;
    CQXStaticCtrl m_EvalSwatch, m_SolutionNumber, m_TrainText, m_TestText, m_EvalText, m_SolutionText,
        m_TestSwatch, m_TrainSwatch;
    CSpinCtrlExt m_Spin;
    CErrorCorrelationWnd m_Chart;
};
