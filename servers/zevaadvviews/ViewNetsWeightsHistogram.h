// CViewNetsWeightsHistogram: the advanced view (3,8), "Net's Weights": how one solution's network
// weights are spread, layer 1 in an upper histogram of 150 bins and layer 2 in a lower one of 50,
// each with a line describing its layer and a red note for a network never or unsuccessfully
// trained. A spin picks the solution; "Track Current" follows the solution in training.
//
// Requests go through the base's queue to one worker, which fetches the weights and fills the
// histograms; the worker ends under the same lock in which it finds the queue empty, so a request
// pushed meanwhile starts a new worker.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/gui/DispatchMap.h"
#include "servers/zevaadvviews/AdvViewWorkers.h"
#include "servers/zevaadvviews/AdvViewsBase.h"
#include "uilib/HistogramWnd.h"
#include "uilib/QXControlWrappers.h"
#include "uilib/SpinCtrlExt.h"

class CWinThread;
struct IGeneticNN;

// The layer lines: the two-tab form for fewer than 100 connections per neuron, so the columns
// line up.
CString WeightsLayerText(bool hidden, int neurons, int weights);
// The read-out of the bin under the mouse.
CString WeightsBinText(double percent, double low, double high);

class CViewNetsWeightsHistogram : public CAdvViewsBase {
public:
    explicit CViewNetsWeightsHistogram(CWnd* parent = nullptr);
    ~CViewNetsWeightsHistogram() override;

    BOOL CreateView(const TAdvViewArgs& args) override;
    BOOL ShowViewWindow(int nCmdShow) override;
    void OnViewAreaResized(int dx, int dy, int fromHost) override;
    void PrintView() override;
    void SaveToFile() override;
    void RequestSolution(int solution, BOOL force);
    // Waits, serving sent messages, until the worker has ended.
    void WaitForWorker();

    CHistogramWnd& GetHidden() { return m_Hidden; }
    CHistogramWnd& GetOutput() { return m_Output; }
    CSpinCtrlExt& GetSpin() { return m_Spin; }
    CQXStaticCtrl& GetDetails() { return m_Details; }
    CQXCheckCtrl& GetTrack() { return m_Track; }
    int GetShownSolution() const { return m_nShownSolution.load(); }
    BOOL IsTracking() const { return m_bTracking.load(); }
    const CString& GetHiddenInfo() const { return m_strHiddenInfo; }
    const CString& GetOutputInfo() const { return m_strOutputInfo; }
    const CString& GetStateMessage() const { return m_strState; }
    // The histogram "Save to File" saves: the one whose menu was opened last.
    CHistogramWnd& SaveTarget() { return m_bMenuHidden ? m_Hidden : m_Output; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnDestroy();
    afx_msg LRESULT OnSolutionSelected(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnFileOpened(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPointerInfo(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSolutionEvaluated(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPreparePopupMenu(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnTrainingStarted(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnAppClosing(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSolutionLoaded(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSpinDelta(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnInterfaceError(WPARAM wParam, LPARAM lParam);
    afx_msg void OnTrackClicked();
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    static UINT Worker(LPVOID param);
    void RunRequests();
    void ShowSolutionWeights();
    void DrawInfoTexts();
    void SetupSolutionRange();
    void SetDetails(const CString& text);
    int Population() const;
    int CurrentSolution() const;
    IGeneticNN* Engine() const;

    CQXCheckCtrl m_Track;
    CSpinCtrlExt m_Spin;
    CQXStaticCtrl m_Solution;
    CQXStaticCtrl m_Details;
    CHistogramWnd m_Hidden{this};
    CHistogramWnd m_Output{this};
    CQXStaticCtrl m_DetailsText;
    CQXStaticCtrl m_SolutionText;
    std::mutex m_WorkerLock; // the running mark and the queue's empty check change together
    bool m_bWorkerRunning = false;
    CAdvViewWorkers m_Workers;
    std::vector<float> m_HiddenWeights;
    std::vector<float> m_OutputWeights;
    std::atomic<int> m_nShownSolution{-1};
    std::atomic<int> m_bTracking{0};
    std::atomic<int> m_bStopping{0};
    BOOL m_bMenuHidden = FALSE;
    int m_nPreviousRequest = -2;
    CFont m_MessageFont;
    CString m_strState;
    CString m_strHiddenInfo;
    CString m_strOutputInfo;
};
