// CView2DNetsWeights: the advanced view (3,9), "2D Net's Weights": the same weights as the 3D view
// as a colour grid, one row per hidden neuron and one column per incoming weight, with yellow
// lines dividing the columns into days (bars, for intraday data). The cell under the mouse is named:
// its day, neuron, weight and the input's indicator.
#pragma once

#include "servers/zevaadvviews/NetsWeightsView.h"
#include "uilib/ContourPlotWnd.h"

inline constexpr COLORREF kDayDividerColor = 0x00FFFF;

// The input descriptor's indicator: above 116 a packed type and two parameter bytes.
struct TIndicatorRef DecodeInputDescriptor(int descriptor, BOOL intraday);

class CView2DNetsWeights : public CNetsWeightsView {
public:
    explicit CView2DNetsWeights(CWnd* parent = nullptr);
    ~CView2DNetsWeights() override;

    BOOL CreateView(const TAdvViewArgs& args) override;
    void OnViewAreaResized(int dx, int dy, int fromHost) override;
    void PrintView() override;
    void SaveToFile() override;
    void DrawDividers(BOOL repaint);

    CContourPlotWnd& GetPlot() { return m_Plot; }
    CQXStaticCtrl& GetStats() { return m_Stats; }
    CQXStaticCtrl& GetInput() { return m_Input; }
    CQXCheckCtrl& GetDividers() { return m_Dividers; }
    BOOL IsShowingDividers() const { return m_bShowDividers; }
    int GetInputsPerBar() const;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void ShowSolutionWeights() override;
    void ClearInfo() override;
    void SetupSolutionRange() override;
    BOOL ForceOnTrainingStarted() const override { return FALSE; }
    afx_msg LRESULT OnCellHovered(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDataLoaded(WPARAM wParam, LPARAM lParam);
    afx_msg void OnDividersClicked();
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    void DrawMessage(const CString& text);
    void Replot();
    void ShowDataKind();

    CContourPlotWnd m_Plot;
    CQXCheckCtrl m_Dividers;
    CQXStaticCtrl m_Stats;
    CQXStaticCtrl m_Input;
    CQXStaticCtrl m_StatsText;
    CQXStaticCtrl m_InputText;
    int m_nLayerWeights = 0;
    int m_nInputsPerBar = 0;
    std::vector<int> m_InputSequence;
    int m_nDescriptionWidth = 0;
    BOOL m_bShowDividers = TRUE;
    BOOL m_bIntraday = FALSE;
    stContourHover* m_pHover = nullptr;
};
