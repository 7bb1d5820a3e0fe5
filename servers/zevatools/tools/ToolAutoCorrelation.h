// CToolAutoCorrelation: the "Auto Correlation" tool. For the chosen investment it loads the closes
// of its data file and shows, for every lag up to a chosen count, how strongly the newest quarter
// of the history correlates with the same stretch that many bars earlier; the mouse over the curve
// writes the lag's coefficient below it. CAutoCorrelationWnd draws the curve.
#pragma once

#include <vector>

#include "platform/gui/CommonControlObjects.h"
#include "platform/gui/Controls.h"
#include "platform/gui/DispatchMap.h"
#include "servers/zevatools/host/ToolsBase.h"
#include "uilib/GraphicsWnd.h"
#include "uilib/QXControlWrappers.h"

class CAutoCorrelationWnd : public CGraphicsWnd {
public:
    static constexpr int kInitialLags = 200;
    static constexpr COLORREF kCurveColor = RGB(0, 255, 0);
    static constexpr COLORREF kZeroLineColor = RGB(255, 0, 0);

    CAutoCorrelationWnd();
    ~CAutoCorrelationWnd() override;

    // The closes oldest first; they are kept newest first.
    void SetData(const double* closes, int n);
    // The lag count: the coefficients are computed again and drawn.
    void SetMaxLag(int lags);
    void CalculateCorrelations();
    void DrawGraph();
    // 0 without coefficients; else the coefficient of the lag clamped to 0 .. L - 1.
    double GetCorrelation(int lag) const;

    int m_nCloses = 0;
    int m_nLags = kInitialLags;
    double* m_pCloses = nullptr;
    double* m_pCoefs = nullptr;
    double m_dHScale = 1.0;
    int m_nMargin = 5;
    std::vector<POINT> m_Points; // the curve's points, kept between drawings
    // Receives UM_CONTROLMOUSEMOVE with the lag under the mouse; null: none.
    CWnd* m_pOwnerWnd = nullptr;

protected:
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()
};

class CToolAutoCorrelation : public CToolsBase {
public:
    static constexpr UINT kHelpContext = 3703;
    static constexpr int kLoadEntries = 10000;

    CToolAutoCorrelation();
    ~CToolAutoCorrelation() override;

    int Create(CWnd* parent, CWnd* viewCtrl, CPortfolio* portfolio, CZEVAProgMngr* progMngr,
               CCOMContainer* container, RECT* clientRect = nullptr) override;
    BOOL ShowTool(int nCmdShow) override;
    void ResizeTool(int dx, int dy, BOOL repaint) override;
    void OnViewRequest(const TViewRequest* request) override;
    void DoDataExchange(CDataExchange* pDX) override;

    void OnSymbolChange();
    // The slider's Position and StopSliding events.
    void OnLagPosition(LONG position);
    void OnLagStopSliding();
    void LoadData();

    CAutoCorrelationWnd m_Graph;
    CComboBox m_SymbolBox;
    CQXSliderCtrl m_Slider;
    CQXStaticCtrl m_DetailsLabel;
    CQXStaticCtrl m_MaxLagLabel;
    CQXStaticCtrl m_SymbolLabel;
    CStatic m_Details;
    const double* m_pCloses = nullptr;
    CString m_strPath;
    int m_nMaxLag = 0;
    int m_nLags = -1;
    int m_bLoaded = 0;
    int m_bInsufficient = 0;
    int m_bCreated = 0;

protected:
    afx_msg void OnSymbolSelChange();
    afx_msg LRESULT OnGraphMouse(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPortfolioNotice(WPARAM wParam, LPARAM lParam);
    afx_msg void OnSaveGraph();
    afx_msg void OnPrintGraph();
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    void Layout(int dx, int dy);
    void SetSliderRange(LONG low, LONG high);
};
