// The technical chart of one investment inside its real-time dialog: the latest bars of the
// investment's price file with up to 17 indicator lines, a price pane with an oscillator overlay
// and an optional volume pane. Every display choice is kept per symbol in the registry.
#pragma once

#include "foundation/system/COMContainer.h"
#include "foundation/system/CoInitializer.h"
#include "graphs/TechChartSettings.h"
#include "platform/core/String.h"
#include "uilib/GraphicsWnd.h"
#include "uilib/MoneyFlowData.h"
#include "uilib/TGraphLine.h"

class CZEVAProgMngr;
class CInvestment;
class CMenuExt;
struct stGraphFrame;

class CAdvGraphTechChartWnd : public CGraphicsWnd {
public:
    CAdvGraphTechChartWnd(CZEVAProgMngr* progMngr, CInvestment* investment);
    ~CAdvGraphTechChartWnd() override;

    // ---- set-up, data and redraw
    BOOL Setup(CWnd* host, int setupValue);
    BOOL CreateDataObject();
    void InitGraphics();
    void LoadData();
    void UpdateChart();
    void RefreshChart(BOOL repaint);
    void OnSize(BOOL redraw);

    // ---- settings
    void LoadSettings();
    void SaveSettings();
    void SaveSetting(LPCSTR valueName, DWORD value);
    CString GetSettingsKey() const;

    // ---- computation
    void ResizeIndicatorLines(int n);
    int CalculateIndicators(int m);

    // ---- drawing
    void OnPaintChart();
    void GetGraphRect(RECT* rect, const CString& label, BOOL withMargins);
    void GetPlotRect(RECT* rect);
    // part 0: the price pane, 1: the volume pane.
    void SplitVolumePane(RECT* rect, int part) const;
    BOOL HasTwoScales();
    void CalcOscillatorRange();
    void DrawTitle(const CString& text);
    void DrawMessage(const CString& text);
    void DrawLine(int x1, int y1, int x2, int y2, COLORREF color, int width);
    void DrawDragLines(const RECT& plot, CPoint point);
    void DrawVolumeDragLines(const RECT& plot, CPoint point);
    void EraseDragLines();
    void DrawTransactionMarkers();
    void DrawFrame(stGraphFrame& frame);
    BOOL HasDistinctOpen() const;

    // ---- commands of the popup menu
    // Runs a command of the chart's menu; FALSE for an id the window does not serve.
    BOOL RunCommand(UINT id);
    // Inverts a Show flag unless its blocking flag is set (message 9005 then), saves it and redraws.
    void ToggleSetting(int& flag, int blocking, LPCSTR valueName);
    void ToggleDragLine();
    void SetGraphType(int type);
    void SetGraphScaling(int scaling);
    void SetDataRange(int range);
    // Sets and saves the shared flag.
    void SetHideCursor(BOOL hide);
    void Customize();
    // Checks, greys, renames and removes the items of the popup before it shows.
    void OnPrepareMenu(CMenuExt* menu);

    // How this chart keeps the record both charts share: under its own key (the tool's values the
    // first time), without the drag lines at first, their colour offered inverted.
    static constexpr TTechChartStore kStore{0, kLineLowerBand, 0xFFFFFFFFu, TRUE};

    // The idle timer after the last mouse move and its length.
    static constexpr UINT kCursorTimer = 100;
    static constexpr UINT kCursorIdleMs = 15000;
    // The string the refused toggle shows, its caption and its countdown.
    static constexpr UINT kInsufficientDataMessage = 9005;
    static constexpr LPCSTR kToolsCaption = "ZEVA Tools";
    static constexpr int kInsufficientDataCountdown = 300;

    // The shared cursor flags of every tech chart of the process.
    static BOOL GetHideCursor();
    static void SetHideCursorFlag(BOOL hide);
    static BOOL GetCursorHideArmed();
    static void SetCursorHideArmed(BOOL armed);

    // The line of an indicator record position (the MA 3 and Day's % range lines have none).
    TGraphLine<double>& IndicatorLine(int line) { return *m_pIndicatorLines[line]; }
    BOOL IsOscillatorShown() const;
    BOOL IsPriceSeriesShown() const;

    // 1
    int m_nRightLabelWidth = 0;
    // 2
    int m_nLabelGap = 15;
    CString m_strLastLabel;
    // 3
    int m_nLabelFontHeight = 12;
    int m_nTitleHeight = 0;
    // 4
    COLORREF m_crBackTop = RGB(255, 255, 255);
    COLORREF m_crBackBottom = 0xFFD400;
    // 5
    RECT m_rcGraph{};
    // 6: price pane horizontal and vertical, volume pane horizontal and vertical
    RECT m_rcDrag[4]{};
    RECT* m_pLastDrag[4] = {nullptr, nullptr, nullptr, nullptr};
    // 7
    CFont m_LabelFont;
    CFont m_TitleFont;
    CFont* m_pOldFont = nullptr;
    // 8
    CZEVAProgMngr* m_pProgMngr = nullptr;
    // 9
    BOOL m_bSetup = FALSE;
    // The display choices with their failed flags and the lines: the record both tech charts keep.
    TTechChartSettings m_State;
    // 11
    BOOL m_bOtc = FALSE;
    // 12
    CWnd* m_pHost = nullptr;
    // 13: slot 1 the loader, slot 2 the series
    CCOMContainer m_COMContainer;
    CCoInitializer m_CoInit;
    // 14
    CFont m_MessageFont;
    // 15
    CInvestment* m_pInvestment = nullptr;
    CString m_strSymbol;
    // 18
    CString m_strDataFilePath;
    // 21
    double m_dPriceMax = 0;
    double m_dPriceMin = 0;
    double m_dOscMax = 0;
    double m_dOscMin = 0;
    double m_dVolumeMax = 0;
    double m_dPercentBase = 0;
    // 25
    int m_nEntries = 0;
    int m_nVisible = 0;
    // 26
    double* m_pClose = nullptr;
    double* m_pOpen = nullptr;
    double* m_pHigh = nullptr;
    double* m_pLow = nullptr;
    double* m_pVolume = nullptr;
    LONGLONG* m_pTimes = nullptr;
    LONGLONG* m_pDates = nullptr;

    // How many times the indicators were computed (every load computes them once).
    int m_nCalculations = 0;

    // Lets a benchmark size the lines to a series of its own without loading a file.
    void SetSeriesForTest(int count, double* close, double* open, double* high, double* low, double* volume,
                          LONGLONG* dates);

protected:
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT hitTest, UINT message);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg LRESULT OnPrepareMenuMessage(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    TGraphLine<double>* m_pIndicatorLines[kTechLineCount];
    // Sends a mouse message on to the host in its client coordinates.
    void ForwardToHost(UINT message, UINT flags, CPoint point);
    BOOL m_bGraphicsInitialised = FALSE;
    void ClearSeries();
    void PaintOscillators(const RECT& pane);
    // Moves the drag lines of slots first and first + 1 (null: none) by XOR.
    void DrawDragPair(int first, const RECT* horizontal, const RECT* vertical);
    void PaintVolume(const RECT& pane, stGraphFrame& frame);
    void PaintPriceSeries(const RECT& pane);
    void CalcPriceRange();
    CString PriceFormat() const;
    BOOL UsePriceFractions() const;
    int TextWidth(CFont* font, const CString& text);
    int LabelHeight();
};
