// CViewNetsWeightsHistogram: the advanced view (3,8), "Net's Weights": how one solution's network
// weights are spread, layer 1 in an upper histogram of 150 bins and layer 2 in a lower one of 50,
// each with a line describing its layer and a red note for a network never or unsuccessfully
// trained. The spin, the tracking and the worker are those of the other weights views.
#pragma once

#include <vector>

#include "servers/zevaadvviews/NetsWeightsView.h"
#include "uilib/HistogramWnd.h"

// The layer lines: the two-tab form for fewer than 100 connections per neuron, so the columns
// line up.
CString WeightsLayerText(bool hidden, int neurons, int weights);
// The read-out of the bin under the mouse.
CString WeightsBinText(double percent, double low, double high);

class CViewNetsWeightsHistogram : public CNetsWeightsView {
public:
    explicit CViewNetsWeightsHistogram(CWnd* parent = nullptr);
    ~CViewNetsWeightsHistogram() override;

    BOOL CreateView(const TAdvViewArgs& args) override;
    void OnViewAreaResized(int dx, int dy, int fromHost) override;
    void PrintView() override;
    void SaveToFile() override;

    CHistogramWnd& GetHidden() { return m_Hidden; }
    CHistogramWnd& GetOutput() { return m_Output; }
    CQXStaticCtrl& GetDetails() { return m_Details; }
    const CString& GetHiddenInfo() const { return m_strHiddenInfo; }
    const CString& GetOutputInfo() const { return m_strOutputInfo; }
    // The histogram "Save to File" saves: the one whose menu was opened last.
    CHistogramWnd& SaveTarget() { return m_bMenuHidden ? m_Hidden : m_Output; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void ShowSolutionWeights() override;
    void ClearInfo() override { SetDetails(""); }
    afx_msg LRESULT OnPointerInfo(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPreparePopupMenu(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    void DrawInfoTexts();
    void SetDetails(const CString& text);

    CQXStaticCtrl m_Details;
    CHistogramWnd m_Hidden{this};
    CHistogramWnd m_Output{this};
    CQXStaticCtrl m_DetailsText;
    std::vector<float> m_HiddenWeights;
    std::vector<float> m_OutputWeights;
    BOOL m_bMenuHidden = FALSE;
    CFont m_HistogramFont;
    CString m_strHiddenInfo;
    CString m_strOutputInfo;
};
