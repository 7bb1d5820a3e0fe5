// CErrorCorrelationWnd: the scatter chart of one solution's predictions against the actual
// closes on one common scale, coloured by data-set part (training red, testing purple, evaluation
// green), over a lighter band of ±6 % around the diagonal. It computes and draws on a worker of
// its own: a request while one runs makes exactly one more run, with the latest argument.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/gui/Gdi.h"
#include "servers/zevaadvviews/AdvViewWorkers.h"
#include "servers/zevaadvviews/ErrorCorrelationMath.h"
#include "uilib/GraphicsWnd.h"

class CCOMContainer;
class CWinThread;
class CZEVAProgMngr;

inline constexpr COLORREF kTrainingPointColor = 0x0000FF;
inline constexpr COLORREF kTestingPointColor = 0xC300B1;
inline constexpr COLORREF kEvaluationPointColor = 0x00FF00;

class CErrorCorrelationWnd : public CGraphicsWnd {
public:
    static constexpr const char* kClassName = "CErrorCorrelationWnd";

    CErrorCorrelationWnd();
    ~CErrorCorrelationWnd() override;
    CErrorCorrelationWnd(const CErrorCorrelationWnd&) = delete;
    CErrorCorrelationWnd& operator=(const CErrorCorrelationWnd&) = delete;

    // recompute 1 fetches the network's outputs again, 0 redraws from those kept.
    void Recalculate(int recompute);
    void Link(CZEVAProgMngr* progMngr, CCOMContainer* container);
    // Waits, serving sent messages, until no run is left.
    void WaitForRuns();
    BOOL IsRunning() const;

    std::atomic<int> m_nShowState{SW_SHOW};
    int m_nEvalStart = 0;
    int m_nTestStart = 0;
    int m_nPoints = 0;
    std::vector<POINT> m_Points;
    TCorrelationPointStyle m_Style;
    std::atomic<int> m_nRuns{0};

protected:
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    static UINT Worker(LPVOID param);
    void Run();
    void RunOnce(int recompute);
    void ComputePoints();
    void DrawPoints(BOOL notTrained);
    void DrawCorrelationBand(const CRect& plot);
    void ShowMessage(const CString& text);
    void ShowError(const CString& text);
    void EnsureCapacity(int n);
    CRect PlotRect() const;

    std::vector<double> m_Values;
    std::vector<float> m_Outputs;
    int m_nCapacity = 0;
    CFont m_Font;
    CZEVAProgMngr* m_pProgMngr = nullptr;
    CCOMContainer* m_pContainer = nullptr;
    mutable std::mutex m_StateLock; // the running and re-run marks change together
    bool m_bRunning = false;
    bool m_bRerun = false;
    int m_nRecompute = 1;
    std::atomic<int> m_bClosing{0};
    CAdvViewWorkers m_Workers;
};
