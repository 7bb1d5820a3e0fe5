// CNetsWeightsView: what the weights views (histogram, 3D and 2D) share. A spin picks the solution whose
// first hidden layer's weights are shown; "Track Current" follows the solution in training.
// Requests go through the base's queue to one worker, which fetches the weights and draws them;
// the worker ends under the same lock in which it finds the queue empty, so a request pushed
// meanwhile starts a new worker. What the worker publishes for the user-interface thread (the
// counts and the weights) it writes under the data lock.
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/gui/DispatchMap.h"
#include "servers/zevaadvviews/AdvViewWorkers.h"
#include "servers/zevaadvviews/AdvViewsBase.h"
#include "uilib/QXControlWrappers.h"
#include "uilib/SpinCtrlExt.h"

struct IGeneticNN;

inline constexpr const char* kNotTrainedText = "Not Trained!";
inline constexpr const char* kUnsuccessfulText = "Unsuccessful!";

// The red note for a network's state: none when trained successfully.
CString NetStateMessage(int trained, int best);

class CNetsWeightsView : public CAdvViewsBase {
public:
    CNetsWeightsView(int viewNumber, UINT templateId, int item, int width, int height, LPCSTR trackSection,
                     CWnd* parent);
    ~CNetsWeightsView() override;

    BOOL ShowViewWindow(int nCmdShow) override;
    void RequestSolution(int solution, BOOL force);
    // Waits, serving sent messages, until the worker has ended.
    void WaitForWorker();

    CSpinCtrlExt& GetSpin() { return m_Spin; }
    CQXCheckCtrl& GetTrack() { return m_Track; }
    int GetShownSolution() const { return m_nShownSolution.load(); }
    BOOL IsTracking() const { return m_bTracking.load(); }
    int GetHiddenNeurons() const { return m_nHiddenNeurons; }
    int GetWeightsPerNeuron() const { return m_nWeightsPerNeuron; }
    // The last state note drawn ("" for none).
    CString GetStateMessage() const;

protected:
    // Worker: fetches the shown solution's weights and draws them.
    virtual void ShowSolutionWeights() = 0;
    // Before a request for another solution than the last one.
    virtual void ClearInfo() {}
    virtual void SetupSolutionRange();
    virtual BOOL ForceOnTrainingStarted() const { return TRUE; }

    static BOOL CheckValue(CWnd& box);
    static void SetCheckValue(CWnd& box, BOOL value);
    // The common part of CreateView after the dialog exists: spin, tracking from the profile.
    void SetupControls();
    IGeneticNN* Engine() const;
    int Population() const;
    int CurrentSolution() const;
    // The layer-1 weights of the shown solution into m_Weights; the count, or 0.
    int FetchWeights(IGeneticNN* engine, int solution);
    void SetStateMessage(const CString& text);
    void PrintTitle(CString& title);
    void ReportInterfaceFailure();

    afx_msg void OnDestroy();
    afx_msg LRESULT OnSolutionSelected(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnFileOpened(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSolutionEvaluated(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnTrainingStarted(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnAppClosing(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSolutionLoaded(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSpinDelta(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnInterfaceError(WPARAM wParam, LPARAM lParam);
    afx_msg void OnTrackClicked();
    DECLARE_MESSAGE_MAP()

    CQXCheckCtrl m_Track;
    CSpinCtrlExt m_Spin;
    CQXStaticCtrl m_Solution;
    CQXStaticCtrl m_SolutionText;
    CFont m_MessageFont;
    mutable std::mutex m_DataLock; // the counts, the weights and the state note the worker publishes
    std::vector<float> m_Weights;
    int m_nTotalWeights = 0;
    int m_nHiddenNeurons = 0;
    int m_nWeightsPerNeuron = 0;
    std::atomic<int> m_nShownSolution{-1};
    std::atomic<int> m_bTracking{0};
    std::atomic<int> m_bStopping{0};
    // The worker's name in crash reports.
    const char* m_pszWorkerTask = "ZEVAAdvViews.dll (Net's Weights Drawing Process)";

private:
    static UINT Worker(LPVOID param);
    void RunRequests();

    CString m_strTrackSection;
    CString m_strState;
    std::mutex m_WorkerLock; // the running mark and the queue's empty check change together
    bool m_bWorkerRunning = false;
    int m_nPreviousRequest = -2;
    CAdvViewWorkers m_Workers;
};
