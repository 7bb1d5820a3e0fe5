// CViewVisualNet: the advanced view (3,3), "Visual Net": the drawing of one solution's network
// with its sizes above it and below it the weights' colours, the solution and the width ratio that
// stretches the drawing. Its menu asks the Evaluate Inputs view, through the manager and the host,
// to evaluate this network's inputs or those of the best networks.
#pragma once

#include <memory>

#include "platform/gui/CommonControlObjects.h"
#include "platform/gui/Controls.h"
#include "servers/zevaadvviews/AdvViewsBase.h"
#include "servers/zevaadvviews/VisualNetWnd.h"
#include "uilib/Dib.h"
#include "uilib/QXControlWrappers.h"
#include "uilib/SpinCtrlExt.h"

inline constexpr DWORD kEvaluateInputsViewId = 0x40003;

// The drawing's horizontal scale factor of ratio index i ("1.0 : 1" … "5.0 : 1").
double VisualNetScale(int ratioIndex);

class CViewVisualNet : public CAdvViewsBase {
public:
    explicit CViewVisualNet(CWnd* parent = nullptr);
    ~CViewVisualNet() override;

    BOOL CreateView(const TAdvViewArgs& args) override;
    BOOL ShowViewWindow(int nCmdShow) override;
    void OnViewAreaResized(int dx, int dy, int fromHost) override;
    void PrintView() override;
    void SaveToFile() override;
    BOOL LoadCounts(int solution);
    // The print title: the window text, ": Solution n  " and the last date.
    CString PrintTitle();

    CVisualNetWnd& GetDrawing() { return m_Drawing; }
    CSpinCtrlExt& GetSpin() { return m_Spin; }
    CComboBox& GetRatio() { return m_Ratio; }
    int GetSolution() const { return m_nSolution; }
    int GetCountLoads() const { return m_nCountLoads; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnDestroy();
    afx_msg void OnSysColorChange();
    afx_msg void OnRatioChanged();
    afx_msg void OnSignificantOnly();
    afx_msg void OnEvaluateThis();
    afx_msg void OnEvaluateBest();
    afx_msg LRESULT OnSolutionSelected(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnFileOpened(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSpinDelta(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnNetDrawn(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void PostEvaluationRequest(int network);
    void ShowLegend();
    void SetDrawingColors();
    void ShowCounts();

    CComboBox m_Ratio;
    CQXStaticCtrl m_Inputs, m_Hidden, m_Outputs, m_InputSize, m_Solution;
    CQXStaticCtrl m_InputSwatch, m_HiddenSwatch, m_OutputSwatch;
    CQXStaticCtrl m_Labels[10];
    CSpinCtrlExt m_Spin;
    CStatic m_ZeroPicture, m_PositivePicture, m_NegativePicture;
    CVisualNetWnd m_Drawing;
    std::unique_ptr<CQXBitmap> m_pZero, m_pPositive, m_pNegative;
    CWnd* m_pManager = nullptr;
    int m_nSolution = 0;
    int m_nInputs = 0, m_nHidden = 0, m_nOutputs = 0, m_nInputSet = 0;
    int m_nCountLoads = 0;
};
