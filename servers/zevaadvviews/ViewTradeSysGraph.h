// CViewTradeSysGraph: the view (5,3) "Trade System Graph". The security's bars from the trade
// system's data file with the current investment's trade-system results: the price as a line,
// bars or candles, the volume, the trades as shaded regions with their markers, the zig-zag trend
// line and the equity curve; the graph can be stretched up to five times its width. While the
// left button is held a read-out lists the bar under the mouse and a magnifier follows it. The
// display options live in the profile section "PredGraph". Everything runs on the window thread.
#pragma once

#include <memory>

#include "foundation/trading/TTradeSysResults.h"
#include "platform/gui/CommonControlObjects.h"
#include "platform/gui/ImageList.h"
#include "servers/zevaadvviews/AdvViewsBase.h"
#include "servers/zevaadvviews/ZoomWnd.h"
#include "servers/zevaviews/TradeSysGraph.h"
#include "uilib/InteractiveGraphWnd.h"
#include "uilib/ListCtrlExt.h"
#include "uilib/QXControlWrappers.h"

class CPriceDataFile;

inline constexpr COLORREF kEquityLineColour = 0xC300B1; // RGB(177, 0, 195)
inline constexpr const char* kTradeSysGraphTitle = "Trade System Graph";

// The bars read from a price file; the arrays belong to the file's data object.
struct TTradeGraphBars {
    int count = 0;
    const LONGLONG* times = nullptr;
    const float* close = nullptr;
    const float* open = nullptr;
    const float* high = nullptr;
    const float* low = nullptr;
    const float* volume = nullptr;
    BOOL intraday = FALSE;
};

// The equity curve under the bars: of a curve for barCount bars, the last min(barCount, curveCount)
// values go to the line from index max(0, lineCount - barCount) on, never past its end.
void PlaceEquityCurve(const float* curve, int curveCount, int barCount, float* line, int lineCount);

// The read-out's bar of a content x: ((x - left) - width / 2) / width rounded half up (a fraction
// of at least 0.4999 counts), within [0, count - 1]; -1 while the width is 0 or there are no bars.
int ReadoutBarAt(double x, double left, double barWidth, int count);

class CViewTradeSysGraph : public CAdvViewsBase {
public:
    enum eReadoutRow : int {
        kRowDate,
        kRowTime,
        kRowClose,
        kRowBlank,
        kRowOpen,
        kRowHigh,
        kRowLow,
        kRowVolume,
        kRowEquity,
        kReadoutRows
    };
    // Where the last drawing put the bars, as the read-out maps the mouse to them.
    struct TPlotLayout {
        double pan = 0, left = 0, right = 0, barWidth = 0;
    };

    explicit CViewTradeSysGraph(CWnd* parent = nullptr);
    ~CViewTradeSysGraph() override;

    BOOL CreateView(const TAdvViewArgs& args) override;
    BOOL CanDrop() override;
    BOOL ShowViewWindow(int nCmdShow) override;
    void LinkTradeSystem() override;
    void OnViewAreaResized(int dx, int dy, int fromHost) override;

    BOOL LoadPriceData();
    void ClearPriceData();
    // Draws the graph into the graph window's picture and shows it.
    void DrawGraph();
    void UpdateReadout();

    CInteractiveGraphWnd& GetGraph() { return m_Graph; }
    CListCtrlExt& GetReadout() { return m_Readout; }
    CComboBox& GetSizeCombo() { return m_SizeCombo; }
    const TTradeSysResults& GetResults() const { return m_Results; }
    const TGraphLine<float>& GetEquityLine() const { return m_EquityLine; }
    const TTradeGraphLayout& GetPaintedLayout() const { return m_Painted; }
    const TPlotLayout& GetPlotLayout() const { return m_Plot; }
    int GetEntries() const { return m_Bars.count; }
    BOOL HasOhlc() const { return m_bOhlc; }
    // The type drawn: the stored one while the bars have opens, highs and lows, else the line.
    int GetGraphType() const { return m_bOhlc ? m_nGraphType : 0; }
    int GetRatioIndex() const { return m_nRatio; }
    int GetDrawCount() const { return m_nDraws; }
    void SetMousePosition(CPoint viewPoint) { m_ptMouse = viewPoint; }

protected:
    // The bars of the data file, with room for extra entries more; FALSE when it cannot be read.
    virtual BOOL ReadPriceFile(int extraEntries, TTradeGraphBars& bars);

    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnDestroy();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnSysColorChange();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg LRESULT OnGraphMouseMove(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDataFileLoaded(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnTradeSysResults(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnFileInitialized(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnOpeningFile(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPreparePopupMenu(WPARAM wParam, LPARAM lParam);
    afx_msg void OnGraphCommand(UINT id);
    afx_msg void OnRatioChanged();
    afx_msg void OnPrintGraph();
    afx_msg void OnSaveGraph();
    DECLARE_MESSAGE_MAP()

private:
    void ReadTradeSystemType();
    void InitReadout();
    void SizeLines();
    void CopyEquity();
    void TakeGraphRect();
    CPoint ToGraphPoint(CPoint viewPoint) const;
    BOOL IsShown() const { return GetLastShowCommand() == SW_SHOW; }
    CString PriceText(float value) const;

    CWnd* m_pManager = nullptr;
    CListCtrlExt m_Readout;
    CInteractiveGraphWnd m_Graph;
    CQXStaticCtrl m_SizeText;
    CComboBox m_SizeCombo;
    CZoomWnd m_Zoom;
    CImageList m_Images;

    int m_nRatio = 0;
    int m_nTradeSystemType = 0;
    TTradeSysResults m_Results;
    TGraphLine<float> m_PriceLine, m_VolumeLine, m_EquityLine, m_ZigZagLine;
    stGraphFrame m_PriceFrame, m_TimeFrame;
    TTradeGraphPens m_Pens;
    TTradeGraphLayout m_Painted;
    std::unique_ptr<CPriceDataFile> m_pPriceFile;
    TTradeGraphBars m_Bars;
    BOOL m_bHasVolume = FALSE;
    BOOL m_bOhlc = FALSE;
    int m_nSecurityType = 0;
    CRect m_rcGraph{0, 0, 0, 0};
    TPlotLayout m_Plot;
    BOOL m_bLoading = FALSE;
    BOOL m_bZoom = FALSE;
    CPoint m_ptMouse{0, 0};
    int m_nDraws = 0;

    int m_nScaling = 0;
    int m_nGraphType = 0;
    BOOL m_bShowHorzLines = TRUE;
    BOOL m_bShowVertLines = TRUE;
    BOOL m_bShowEquity = TRUE;
    BOOL m_bShowShading = TRUE;
    BOOL m_bVolumeTrend = FALSE;
    BOOL m_bShowZigZag = FALSE;
};
