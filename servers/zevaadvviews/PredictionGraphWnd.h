// CPredictionGraphWnd: the drawing window of the prediction graph view. It keeps its own copy of
// the security's series with 90 future bar times after the history, owns the lines the view fills
// (closes, the combined prediction, volumes, the combined volume prediction, the zigzag trend and
// two banks of per-solution lines) and draws two panes into its off-screen image: prices with the
// predictions above, volume below, split by a bar the user can drag. Painting holds the left axis
// strip and the right margin still while the plot scrolls sideways.
//
// The view's workers draw into the image while WM_PAINT copies it on the window's thread: the
// base's drawing and painting flags keep the two apart.
#pragma once

#include <atomic>
#include <memory>

#include "platform/gui/Gdi.h"
#include "servers/zevaadvviews/PredictionGraphMath.h"
#include "uilib/GraphFrame.h"
#include "uilib/GraphicsWnd.h"
#include "uilib/TGraphLine.h"

class CCOMContainer;
class CZEVAProgMngr;

inline constexpr COLORREF kZigZagColor = 0xC300B1;
inline constexpr COLORREF kMarkerGreen = 0x00FF00;
inline constexpr COLORREF kMarkerYellow = 0x00FFFF;
inline constexpr COLORREF kMarkerRed = 0x0000FF;
inline constexpr COLORREF kVolumeBarColor = 0xFF0000;
// The program's colours when there is no program manager.
inline constexpr COLORREF kDefaultCloseColor = 0x0000FF;
inline constexpr COLORREF kDefaultPredictedColor = 0x00FF00;
inline constexpr COLORREF kDefaultVolumeColor = 0xFF0000;
// The tools' chart settings, of which the graph reads the pen width.
inline constexpr const char* kToolsChartKey = "Software\\Quarvex Tech\\ZEVATools\\TechAnalysisGraph";

class CPredictionGraphWnd : public CGraphicsWnd {
public:
    static constexpr const char* kClassName = "CPredictionGraphWnd";
    // Spare series room beyond the entries that a reload may use before the arrays are made anew,
    // and the room a new allocation gets.
    static constexpr int kMinimumSpare = 115;
    static constexpr int kAllocatedSpare = 215;

    explicit CPredictionGraphWnd(CWnd* owner = nullptr);
    ~CPredictionGraphWnd() override;
    CPredictionGraphWnd(const CPredictionGraphWnd&) = delete;
    CPredictionGraphWnd& operator=(const CPredictionGraphWnd&) = delete;

    BOOL SetOwner(CWnd* owner);
    void SetSources(CCOMContainer* container, CZEVAProgMngr* progMngr);
    void SetMenu(BOOL hasMenu, UINT menuId, CWnd* commandWnd);
    // Reads the security's series (it may run on a worker); 1 when there are entries.
    BOOL LoadSeries();
    // The 90 bar times after the last, by the trading calendar of the symbol's market.
    void ExtendFutureTimes();
    // 1 when the security's original entries or last time differ from those loaded.
    BOOL CheckLoadedData();
    // Sizes every line for history + future slots with extra spare values. A history of 0 or less
    // leaves every line empty.
    void SizeLines(int lineCount, int history, int future, int extra);
    void SetScaling(int mode);
    void EnableSplitter(BOOL on) { m_bSplitterEnabled = on; }
    // The slot under x (client coordinates); callers clamp it.
    int SlotAtX(int x) const;
    CPoint ToContentX(CPoint point) const { return {point.x + m_nHScrollPos, point.y}; }
    void UpdateColors();
    void RepaintBackground(BOOL repaint);
    void RefreshLayout();
    void RedrawSplitter();

    // mode 1 with count 0 draws the combined line; list holds count solution indices, best first.
    void DrawPricePane(int mode, int count, const int* list);
    void DrawVolumePane(int mode, int count, const int* list);
    void DrawFrame(const RECT& rect, double minimum, double maximum, LPCSTR format, const __int64* times,
                   int slotCount);
    void DrawSplitter();
    void DrawMarkerLine(int x1, int y1, int x2, int y2, COLORREF color, int penStyle);
    float CalcVolumeRange();
    void DrawSparseLine(TGraphLine<float>* line, const RECT& rect);

    // The solution line of an index, or null without banks or outside them.
    TGraphLine<float>* SolutionLine(int index) const;
    TGraphLine<float>* SolutionVolumeLine(int index) const;
    BOOL HasSolutionBanks() const { return m_pSolutionLines != nullptr; }
    BOOL IsOverSplitter() const { return m_bOverSplitter; }
    // The strips are taken again at the next paint.
    void InvalidateStrips() { m_bRedraw = TRUE; }
    int GetCapacity() const { return m_nCapacity; }

    TGraphLine<float> m_PriceLine;
    TGraphLine<float> m_CombinedLine;
    TGraphLine<float> m_VolumeLine;
    TGraphLine<float> m_CombinedVolumeLine;
    TGraphLine<float> m_ZigZagLine;
    double m_dSplitRatio = 0.27;
    int m_nLastMouseX = -1, m_nLastMouseY = -1;
    float* m_pClose = nullptr;
    float* m_pHigh = nullptr;
    float* m_pLow = nullptr;
    float* m_pOpen = nullptr;
    float* m_pVolume = nullptr;
    __int64* m_pTimes = nullptr;
    int m_nEntries = 0;
    int m_nIntradayInterval = 0;
    int m_bIntraday = 0;
    CCOMContainer* m_pContainer = nullptr;
    double m_dSlotWidth = 0;
    double m_dMargin = 5.0;
    double m_dLeftAxisWidth = 25.0;
    double m_dRightGap = 15.0;
    int m_nDateLabelWidth = 0;
    int m_nDateLabelHeight = 0;
    TVolumeRange m_VolumeRange;
    int m_nFutureSlots = kPredictionFutureSlots;
    int m_nPlotWidth = 0;
    BOOL m_bShowPredicted = TRUE;
    BOOL m_bShowZigZag = FALSE;
    BOOL m_bVolumeTrend = FALSE;
    int m_nGraphType = 0;
    int m_nScaling = 0;
    stGraphFrame m_Frame;
    BOOL m_bShowHorzLines = TRUE;
    BOOL m_bShowVertLines = TRUE;
    CFont m_Font;
    std::atomic<int> m_bBusy{0};
    CWnd* m_pOwner = nullptr;
    CZEVAProgMngr* m_pProgMngr = nullptr;
    double m_dTopGap = 10.0;
    double m_dPaneGap = 20.0;
    double m_dBottomGap = 15.0;
    CRect m_rcUnscaledPlot{0, 0, 0, 0};
    CRect m_rcPlot{0, 0, 0, 0};
    float m_fPriceMin = 0, m_fPriceMax = 0;
    int m_nPrevPlotBottom = 0, m_nPrevPlotTop = 0;
    CRect m_rcSplitter{0, 0, 0, 0};

protected:
    afx_msg void OnPaint();
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    // The first steps of both panes: the image made when missing, the drawing flag set once no
    // paint runs, clipping removed. FALSE when there is nothing to draw into.
    BOOL BeginPane();
    void EndPane();
    void FreeSeries();
    void PaintAxisStrips(CDC* screen, int leftWidth, int rightWidth);
    void ForwardToOwner(UINT message, UINT flags, CPoint point);
    void MeasureDateLabel();
    COLORREF CloseColor() const;
    COLORREF PredictedColor() const;
    COLORREF VolumeColor() const;

    int m_nCapacity = 0;
    // The capacities of the five single lines, in the order price, combined, volume, combined
    // volume, zigzag.
    int m_nLineCapacity[5] = {0, 0, 0, 0, 0};
    std::unique_ptr<TGraphLine<float>[]> m_pSolutionLines;
    std::unique_ptr<TGraphLine<float>[]> m_pSolutionVolumeLines;
    int m_nBankSize = 0;
    HCURSOR m_hArrowCursor = nullptr;
    HCURSOR m_hSizeCursor = nullptr;
    std::atomic<BOOL> m_bRedraw{TRUE};
    CRect m_rcLeftStrip{0, 0, 0, 0};
    CRect m_rcRightStrip{0, 0, 0, 0};
    int m_nLeftStripWidth = 25;
    int m_nRightStripWidth = 15;
    CDC m_LeftStripDC;
    CDC m_RightStripDC;
    CBitmap m_LeftStripBitmap;
    CBitmap m_RightStripBitmap;
    HGDIOBJ m_hLeftStripOld = nullptr;
    HGDIOBJ m_hRightStripOld = nullptr;
    BOOL m_bOverSplitter = FALSE;
    BOOL m_bSplitterEnabled = TRUE;
};
