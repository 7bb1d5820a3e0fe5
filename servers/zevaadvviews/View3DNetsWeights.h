// CView3DNetsWeights: the advanced view (3,10), "3D Net's Weights": the weights between one
// solution's inputs and its first hidden layer as a 3D surface, one row per hidden neuron and one
// column per incoming weight, the height being the weight.
#pragma once

#include "servers/zevaadvviews/Graph3DWnd.h"
#include "servers/zevaadvviews/NetsWeightsView.h"

class CView3DNetsWeights : public CNetsWeightsView {
public:
    explicit CView3DNetsWeights(CWnd* parent = nullptr);
    ~CView3DNetsWeights() override;

    BOOL CreateView(const TAdvViewArgs& args) override;
    void OnViewAreaResized(int dx, int dy, int fromHost) override;
    void PrintView() override;
    void SaveToFile() override;

    C3DContourPlotWnd& GetPlot() { return m_Plot; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void ShowSolutionWeights() override;
    DECLARE_EVENTSINK_MAP()

private:
    void DrawMessage(const CString& text);

    C3DContourPlotWnd m_Plot;
};
