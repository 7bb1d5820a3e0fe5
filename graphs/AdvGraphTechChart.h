// CAdvGraphTechChart: an investment's technical chart, a resizable modeless dialog that hosts the
// chart window and forwards nearly every command of its menu to it. It runs no quote worker: it
// loads the chart again when the investment says new data is there.
#pragma once

#include "graphs/AdvGraphTechChartWnd.h"
#include "graphs/AdvGraphsBase.h"

class CAdvGraphTechChart : public CAdvGraphsBase {
public:
    static constexpr int kKind = 0;
    static constexpr int kMinWidth = 284;
    static constexpr int kMinHeight = 120;

    // title: the investment's name (the symbol when empty); setupValue goes to the window's set-up.
    CAdvGraphTechChart(const CString& title, CZEVAPortfolioInvestment* investment,
                       CZEVAProgMngr* programManager, int setupValue, int placementFlag, CWnd* parent);
    ~CAdvGraphTechChart() override;

    CAdvGraphTechChartWnd& GetGraph() { return m_Graph; }
    // Loads the chart again when the investment has chart data (its mini chart's points).
    void Reload();
    // The investment's chart-data count: 0 without a series behind its mini chart.
    static int ChartDataCount(CZEVAPortfolioInvestment* investment);

    BOOL OpenMenu(CPoint point);
    void OnGraphCommand(UINT id);
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnQuotesUpdated() override;

    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnMenuCommand(UINT id) { OnGraphCommand(id); }
    DECLARE_MESSAGE_MAP()

private:
    CAdvGraphTechChartWnd m_Graph;
};
