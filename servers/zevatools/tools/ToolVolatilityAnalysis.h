// CToolVolatilityAnalysis: the "Volatility Analysis" tool. For the chosen investment it shows the
// relative volatility of spans 5 .. 20 as a contour plot (span downwards, days across), overlays
// the volatility of one span and the closes, and lists the values under the mouse.
#pragma once

#include "servers/zevatools/host/ToolsBase.h"
#include "servers/zevatools/tools/VolatilityMatrix.h"
#include "uilib/ContourPlotWnd.h"
#include "uilib/ListCtrlExt.h"
#include "uilib/QXControlWrappers.h"
#include "uilib/SpinCtrlExt.h"

class CToolVolatilityAnalysis : public CToolsBase {
public:
    static constexpr UINT kHelpContext = 3718;
    static constexpr int kShownDays = 150;

    CToolVolatilityAnalysis();
    ~CToolVolatilityAnalysis() override;

    int Create(CWnd* parent, CWnd* viewCtrl, CPortfolio* portfolio, CZEVAProgMngr* progMngr,
               CCOMContainer* container, RECT* clientRect = nullptr) override;
    BOOL ShowTool(int nCmdShow) override;
    void ResizeTool(int dx, int dy, BOOL repaint) override;
    void OnViewRequest(const TViewRequest* request) override;
    void DoDataExchange(CDataExchange* pDX) override;

    void OnSymbolSelected();
    void LoadAndAnalyze(const CString& path);
    void DrawVolatilityOverlay(BOOL redraw);
    void DrawPlotMessage(const CString& text, COLORREF color);
    // The list row's value column.
    CString GetValueText(int row) const;

    CContourPlotWnd m_Plot;
    CListCtrlExt m_List;
    CComboBox m_SymbolBox;
    CQXStaticCtrl m_SymbolLabel;
    CQXStaticCtrl m_SpanLabel;
    CQXStaticCtrl m_SpanDisplay;
    CSpinCtrlExt m_Spin;
    CVolatilityMatrix m_Calc;
    TRange<int> m_Spans{CVolatilityMatrix::kMinSpan, CVolatilityMatrix::kMaxSpan};
    // The loaded series moved past the spans' first maximum + 1 entries: day j is entry j.
    const LONGLONG* m_pTimes = nullptr;
    const double* m_pClose = nullptr;
    const double* m_pOpen = nullptr;
    const double* m_pHigh = nullptr;
    const double* m_pLow = nullptr;
    const double* m_pVolume = nullptr;
    const double* m_pShownRow = nullptr;
    BOOL m_bIntraday = FALSE;
    int m_nShown = kShownDays;
    int m_nDecimals = 2;
    CString m_strPath;
    CString m_strMessage;
    int m_bCreated = 0;

protected:
    afx_msg void OnSymbolSelChange();
    afx_msg LRESULT OnPlotHover(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSpanChanged(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPortfolioNotice(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPreparePopup(WPARAM wParam, LPARAM lParam);
    afx_msg void OnSaveGraph();
    afx_msg void OnPrintGraph();
    DECLARE_MESSAGE_MAP()

private:
    void FillList();
    void SetValue(int row, const CString& text);
    CString FormatPrice(const double* series, int day) const;
};
