// CMoneyFlowWnd: the graph window of an investment's money-flow dialog. It shows at which prices the
// trades in the display range took place and on which side of the market: a horizontal bar per
// price bin with the buy volume right of the zero wall and the sell volume left of it, the last
// trade price as a coloured tag on the price axis, and a lower panel with either the buy and sell
// shares of the traded value or the running money-flow ratio over time.
//
// The window owns no quotes: the host hands it its array (newest first), a pointer to its live
// count, the capacity and the lock under which it inserts and grows; every redraw reads them under
// that lock. Redraws are serialised by the base's drawing flag.
#pragma once

#include <atomic>
#include <memory>

#include "foundation/market/TFinancialQuote.h"
#include "foundation/time/TimeEx.h"
#include "graphs/RealTimeGraphWnd.h"
#include "uilib/GraphFrame.h"
#include "uilib/MoneyFlowData.h"
#include "uilib/TGraphLine.h"

class CInvestment;

// One point of the flow line: the trade's time in whole seconds and the running ratio (-1..1).
struct stMoneyFlowPoint {
    LONGLONG Time = 0;
    double Ratio = 0;
};

// The host's quote buffer as the calculation reads it: newest first, count records in use.
struct stQuoteBufferView {
    const TFinancialQuote* Quotes = nullptr;
    int Count = 0;
    int Capacity = 0;
};

// Volume at price, value totals and the flow series of a quote buffer; no window needed.
class CMoneyFlowCalc {
public:
    static constexpr int kMaxLevels = 25;
    static constexpr int kMaxKept = 5000;

    void ResetLevels();
    BOOL AddPriceLevel(double price);
    // Renews the current-day and market-hours ranges from the clock.
    void UpdateDisplayRanges();
    BOOL IsInDisplayRange(const TFinancialQuote& quote) const;
    void GetTimeSpan(const stQuoteBufferView& view, double* start, double* end) const;
    BOOL CalculateFlow(const stQuoteBufferView& view);
    BOOL AllocateFlowPoints(int n);
    void FreeFlowPoints() { m_pFlowPoints.reset(); }
    // Drops from the front of the buffer every record that is not a priced sale, keeping the order
    // and at most kMaxKept records; *count holds the number kept.
    static void CompactTrades(TFinancialQuote* quotes, int* count);

    int GetLevelCount() const { return m_nLevelCount; }
    const double* GetPriceLevels() const { return m_dLevels; }
    double GetBuyVolume(int bin) const { return m_dBuyVolume[bin]; }
    double GetSellVolume(int bin) const { return m_dSellVolume[bin]; }
    double GetLowestPrice() const { return m_dLowest; }
    double GetHighestPrice() const { return m_dHighest; }
    double GetBuyValue() const { return m_dBuyValue; }
    double GetSellValue() const { return m_dSellValue; }
    int GetValidTradeCount() const { return m_nValidTrades; }
    int GetFlowPointCount() const { return m_nFlowPoints; }
    const stMoneyFlowPoint* GetFlowPoints() const { return m_pFlowPoints.get(); }
    const TRange<CTimeEx>& GetCurrentDayRange() const { return m_CurrentDay; }
    const TRange<CTimeEx>& GetMarketHoursRange() const { return m_MarketHours; }
    int GetDisplayRangeMode() const { return m_nDisplayRange; }
    int GetScaleToDayRange() const { return m_bScaleToDayRange; }

protected:
    int m_nDisplayRange = 0;
    int m_bScaleToDayRange = 0;
    TRange<CTimeEx> m_CurrentDay;
    TRange<CTimeEx> m_MarketHours;
    double m_dLevels[kMaxLevels]{};
    double m_dBuyVolume[kMaxLevels]{};
    double m_dSellVolume[kMaxLevels]{};
    int m_nLevelCount = 0;
    double m_dLowest = 0;
    double m_dHighest = 0;
    double m_dBuyValue = 0;
    double m_dSellValue = 0;
    int m_nValidTrades = 0;
    int m_nFlowPointCapacity = 0;
    int m_nFlowPoints = 0;
    std::unique_ptr<stMoneyFlowPoint[]> m_pFlowPoints;
};

class CMoneyFlowWnd : public CRealTimeGraphWnd, public CMoneyFlowCalc {
public:
    static constexpr LPCSTR kClassName = "CMoneyFlowWnd";
    static constexpr int kMaxCapacity = 1000000;
    static constexpr double kFullSpanSeconds = 3600;

    static constexpr COLORREF kZeroLineColor = 0x00FFFF;
    static constexpr COLORREF kMessageColor = 0x0000FF;
    static constexpr COLORREF kSellColor = 0x0000F5;
    static constexpr COLORREF kBuyColor = 0x00C800;
    static constexpr COLORREF kNeutralColor = 0xFFD400;
    static constexpr COLORREF kBuyBarColor = 0x00FF00;
    static constexpr COLORREF kSellBarColor = 0x0000FF;
    static constexpr COLORREF kFrameColor = 0xC8C8C8;

    explicit CMoneyFlowWnd(int unused = 0);
    ~CMoneyFlowWnd() override;

    void SetData(CInvestment* investment, TFinancialQuote* quotes, int* count, int capacity,
                 int fractionDisplay);
    void ResizeBuffers(int capacity);
    void SetSymbol(const CString& symbol, int precision);
    void SetTitle(const CString& title) { m_strTitle = title; }
    void SetShowState(int show) { m_nShowState = show; }
    int GetShowState() const { return m_nShowState.load(); }

    void ResizeGraph();
    void ClearQuotes();

    void SetFlowPanelStyle(int style) { SetField(m_nFlowPanelStyle, style); }
    void SetScaleToDayRange(int on) { SetField(m_bScaleToDayRange, on); }
    void SetDisplayRange(int range) { SetField(m_nDisplayRange, range); }
    void SetGainDisplay(int display) { SetField(m_nGainDisplay, display); }
    void SetViewOption(int option) { SetField(m_nViewOption, option); }
    void DecreaseDecimalPrecision() { StepDecimalPrecision(-1); }
    void IncreaseDecimalPrecision() { StepDecimalPrecision(1); }

    static void SetHideCursor(int on) { s_bHideCursor = on; }
    static int GetHideCursor() { return s_bHideCursor.load(); }
    static void SetCursorIdle(int idle) { s_bCursorIdle = idle; }
    static int GetCursorIdle() { return s_bCursorIdle.load(); }

    int GetFlowPanelStyle() const { return m_nFlowPanelStyle; }
    int GetGainDisplay() const { return m_nGainDisplay; }
    int GetViewOption() const { return m_nViewOption; }
    int GetDecimalPrecision() const { return m_nDecimalPrecision; }
    const CString& GetPriceFormat() const { return m_strPriceFormat; }
    BOOL IsForex() const { return m_bForex; }
    int GetBarDepth() const { return m_nBarDepth; }
    const RECT& GetPlotRect() const { return m_rcPlot; }
    const RECT& GetPanelRect() const { return m_rcPanel; }
    const stGraphFrame& GetFrame() const { return m_Frame; }
    COLORREF GetTagColor() const { return m_crTag; }
    // The last tag's polygon tip (its right point).
    POINT GetTagTip() const { return m_ptTagTip; }
    // The flow line's points of the last draw and their count.
    const POINT* GetLinePoints() const { return m_pPoints.get(); }
    int GetLinePointCount() const { return m_nLinePoints; }
    // y of a ratio in the last lower panel.
    int PanelY(double v) const;

    // How many more quotes a full buffer needs to hold an hour; 0 when it needs none.
    static int CalcHistoryRequest(double span, int count, int capacity);

protected:
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void StepDecimalPrecision(int step);
    void InitGraphics();
    void DrawGraph() override;
    void DrawFrame(double f);
    void DrawLastPriceTag();
    void DrawTitle();
    void DrawFlowBars();
    void DrawFlowLine();
    void DrawStatusMessage(const CString& text);
    RECT FramePanel();
    CString FormatLast(const TFinancialQuote& quote) const;
    stQuoteBufferView View() const;

    std::atomic<int> m_nShowState{0};
    int* m_pCount = nullptr;
    int m_nCapacity = 0;
    std::unique_ptr<POINT[]> m_pPoints;
    int m_nLinePoints = 0;
    TFinancialQuote* m_pQuotes = nullptr;
    CInvestment* m_pInvestment = nullptr;
    stMoneyFlowData m_BarStyle;
    stGraphFrame m_Frame;
    CFont m_TitleFont, m_LabelFont, m_UnusedFont, m_MessageFont, m_BarFont, m_SmallBarFont;
    TGraphLine<float> m_BarLine;
    CString m_strTitle;
    CString m_strSymbol;
    RECT m_rcHeader{};
    RECT m_rcPlot{};
    RECT m_rcPanel{};
    std::atomic<int> m_bDrawingEnabled{1};
    int m_nFlowPanelStyle = 0;
    int m_nViewOption = 0;
    int m_bForex = 0;
    int m_nDecimalPrecision = -1;
    CString m_strPriceFormat = "%0.3f";
    int m_nFractionDisplay = 0;
    int m_nGainDisplay = 0;
    int m_nBarDepth = 1;
    double m_dLowerPanelShare = 0.2;
    POINT m_ptTagTip{};

    COLORREF m_crTag = kNeutralColor;
    COLORREF m_crNeutralBand;
    COLORREF m_crAlertBackground;
    COLORREF m_crSellBand;
    COLORREF m_crBuyBand;
    COLORREF m_crLineShadow;

    static std::atomic<int> s_bHideCursor;
    static std::atomic<int> s_bCursorIdle;
};
