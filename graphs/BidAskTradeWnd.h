// CBidAskTradeWnd: the graph window of an investment's bid/ask/trade dialog. It draws the host's
// quote history against time (ask and bid lines, the trades as a line or as circles sized by volume
// and coloured by their side of the market) with the investment's context around it: price levels,
// the last value, the gain of the open position, alert zones, open trades, ask/bid size bars, the
// real-time predictor strip and, for the breadth ratios, coloured value zones.
//
// The window owns no quotes: the host hands it its array (newest first), a pointer to its live
// count, the capacity and the lock under which it inserts and grows; every redraw reads them under
// that lock. Redraws are serialised by the base's drawing flag: a redraw asked for while one runs
// is dropped, and the running one (or the next) shows what changed.
#pragma once

#include <atomic>
#include <cfloat>
#include <memory>

#include "foundation/programs/AdvGraphSettings.h"
#include "foundation/time/TimeEx.h"
#include "graphs/GraphHelpers.h"
#include "graphs/RealTimeGraphWnd.h"
#include "uilib/GraphFrame.h"

class CInvestment;
class TTransactionsGroup;

// What one walk over the shown quotes found.
struct stQuoteScan {
    float DisplayMin = FLT_MAX;
    float DisplayMax = -FLT_MAX;
    float AskMin = FLT_MAX;
    float AskMax = -FLT_MAX;
    float BidMin = FLT_MAX;
    float BidMax = -FLT_MAX;
    float TradeMin = FLT_MAX;
    float TradeMax = -FLT_MAX;
    int TradeCount = 0;
    int LargestTrade = 0;
    int TotalVolume = 0;
    const TFinancialQuote* Reference = nullptr;

    void Reset() { *this = stQuoteScan(); }
    bool IsRangeValid() const { return DisplayMax != -FLT_MAX && DisplayMin != FLT_MAX; }
};

// The investment's price alerts as shaded zones over the plot, under the investment's lock: the
// range widens first to take every drawn alert with a tenth of the span round it. zones holds the
// 30 rectangles and colours. Nothing without alerts.
void DrawAlertZones(CInvestment& investment, CDC* dc, const RECT& plot, float* minimum, float* maximum,
                    stBarRecord zones[30]);
// The open trades of the group as two-pixel lines at their entry prices (red short, green long),
// under the group's lock.
void DrawOpenTrades(TTransactionsGroup& group, CDC* dc, const RECT& plot, const float* minimum,
                    const float* maximum);
// The group holds a transaction, its trades are (or can be) built and one of them is still open.
BOOL HasOpenPosition(TTransactionsGroup& group);

class CBidAskTradeWnd : public CRealTimeGraphWnd {
public:
    static constexpr LPCSTR kClassName = "CBidAskTradeWnd";
    static constexpr int kAlertZones = 30;
    static constexpr int kMaxCapacity = 1000000;

    static constexpr COLORREF kAskColor = 0x42DE9B;
    static constexpr COLORREF kAskShadow = 0x206C4B;
    static constexpr COLORREF kBidColor = 0xF4A64D;
    static constexpr COLORREF kBidShadow = 0x765125;
    static constexpr COLORREF kBuyColor = 0x00C800;
    static constexpr COLORREF kMidColor = 0xFFD400;
    static constexpr COLORREF kSellColor = 0x0000F5;
    static constexpr COLORREF kTradeLineColor = 0xFFDDFC;
    static constexpr COLORREF kTradePointColor = 0xE99BB1;
    static constexpr COLORREF kNeutralColor = 0xFFD400;
    static constexpr COLORREF kUpColor = 0x00C800;
    static constexpr COLORREF kDownColor = 0x0000F5;
    static constexpr COLORREF kMessageColor = 0x0000FF;
    static constexpr COLORREF kTitleColor = 0xBEFFBE;
    static constexpr COLORREF kOpenColor = 0x7D7DFF;
    static constexpr COLORREF kHighLowColor = 0x00FFFF;
    static constexpr COLORREF kPriorCloseColor = 0xD7FFFF;
    static constexpr COLORREF kFrameColor = 0x85BC85;
    static constexpr COLORREF kGaugeMiddle = 0x00D6FF;

    CBidAskTradeWnd();
    ~CBidAskTradeWnd() override;

    // ---- set up by the host
    // Copies the record (ShowAskBidSize stays the window's); null changes nothing, nothing redraws.
    void ApplyGraphSettings(const stAdvGraphSettings* settings);
    void SetData(CInvestment* investment, const TFinancialQuote* quotes, const int* count, int capacity,
                 int priceFormatMode);
    // Precision -1 reads the stored one for the symbol.
    void SetSymbol(const CString& symbol, int precision);
    void SetTitle(const CString& title) { m_strTitle = title; }
    void SetHostShowCommand(int command) { m_nHostShow = command; }
    int GetHostShowCommand() const { return m_nHostShow.load(); }

    void ResizeGraph();

    void SetShowAlerts(int on) { SetField(m_Settings.ShowAlerts, on); }
    void SetShowAskLine(int on) { SetPriceLine(m_Settings.ShowAskLine, on); }
    void SetShowBidLine(int on) { SetPriceLine(m_Settings.ShowBidLine, on); }
    void SetShowTradeLine(int on) { SetPriceLine(m_Settings.ShowTradeLine, on); }
    void SetShowDaysHighNLow(int on) { SetField(m_Settings.ShowDaysHighNLow, on); }
    void SetShowOpen(int on) { SetField(m_Settings.ShowOpen, on); }
    void SetShowPriorClose(int on) { SetField(m_Settings.ShowPriorClose, on); }
    void SetShowTradeType(int on) { SetField(m_Settings.ShowTradeType, on); }
    void SetShowTradeVolume(int on) { SetField(m_Settings.ShowTradeVolume, on); }
    void SetShowTransactions(int on) { SetField(m_Settings.ShowTransactions, on); }
    void SetShowAskBidSize(int on) { SetField(m_Settings.ShowAskBidSize, on); }
    void SetShowLargeClose(int on) { SetField(m_Settings.ShowLargeClose, on); }
    void SetTradePtSize(int size) { SetField(m_Settings.TradePtSize, size); }
    void SetGainDisplay(int display) { SetField(m_nGainDisplay, display); }
    void SetDisplayRange(int range) { SetField(m_nDisplayRange, range); }
    void SetUseMarketTime(int on) { SetField(m_bUseMarketTime, on); }
    void SetShowRealTimePredictor(int on);
    void DecreaseDecimalPrecision() { StepDecimalPrecision(-1); }
    void IncreaseDecimalPrecision() { StepDecimalPrecision(1); }
    // The investment's gains changed: redraws when it holds an open position.
    void RefreshGain();

    static void SetHideCursor(int on) { s_bHideCursor = on; }
    static int GetHideCursor() { return s_bHideCursor.load(); }
    static void SetCursorIdle(int idle) { s_bCursorIdle = idle; }
    static int GetCursorIdle() { return s_bCursorIdle.load(); }

    const stAdvGraphSettings& GetSettings() const { return m_Settings; }
    int GetGainDisplay() const { return m_nGainDisplay; }
    int GetDisplayRange() const { return m_nDisplayRange; }
    int GetDecimalPrecision() const { return m_nDecimalPrecision; }
    const CString& GetValueFormat() const { return m_strValueFormat; }
    const CString& GetSymbol() const { return m_strSymbol; }
    int GetSymbolClass() const { return m_nSymbolClass; }
    BOOL IsForex() const { return m_bForex; }
    int GetLabelWidth() const { return m_nLabelWidth; }
    int GetLargeCloseFontHeight() const { return m_nLargeCloseHeight; }
    const RECT& GetPlotRect() const { return m_rcPlot; }
    const stQuoteScan& GetScan() const { return m_Scan; }
    int GetVolumeScale() const { return m_nVolumeScale; }
    int GetRightStripWidth() const { return m_nRightStrip; }
    COLORREF GetLastValueColor() const { return m_crLastValue; }
    const stGraphFrame& GetFrame() const { return m_Frame; }

    // ---- the pure steps of a redraw
    // The price axis's minimum and maximum from the scan. realTime: the newest quote comes from the
    // real-time feed.
    static void CalcPriceRange(stQuoteScan& scan, BOOL realTime, BOOL daysHighLow);
    // How many more quotes a full buffer needs so that it holds 15 minutes; 0 when it needs none.
    static int CalcBufferGrowth(double span, int count, int capacity);

    // ---- support routines of the two quote charts
    BOOL LayoutRatioBars(const RECT& area);
    void ReleaseGaugeImage();
    void DrawCaption(RECT& rc);
    BOOL IsAnyPriceLineShown() const;
    const RECT& GetRatioBarArea() const { return m_rcSizeArea; }
    const RECT& GetRatioBar(int i) const { return i == 0 ? m_rcBidBar : m_rcAskBar; }
    const RECT& GetGaugeRect() const { return m_rcGauge; }

protected:
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void SetPriceLine(int& field, int value);
    void StepDecimalPrecision(int step);
    // Under the buffer lock.
    void DrawGraph() override;
    void DrawPipeline(const RECT& client, int count);
    void DrawMessage(const RECT& rect, const CString& text);
    void ShowInsufficientQuotes(const RECT& client);
    void UpdateTimeRanges();
    BOOL IsInDisplayRange(const TFinancialQuote& quote) const;
    int ScanQuotes(int n);
    void GetTimeSpan(int n, double* oldest, double* newest) const;
    void CalcLabelWidth();
    void FitLargeCloseFont();
    // The decimal places in use: the symbol's bound value, or the default for its kind.
    int EffectivePrecision() const;
    CString FormatPrice(double value) const;
    int XOf(double t) const;
    int YOf(double price) const;

    // Series
    int DrawBidAskLines(const RECT& plot);
    int DrawTradeLine(const RECT& plot, const TFinancialQuote* end);
    int DrawTradePoints(const RECT& plot, const TFinancialQuote* end);
    void DrawTradePoint(POINT centre, int size, int type, double ratio, BOOL newest);

    // Overlays
    void DrawPriceLevel(double value, COLORREF color, const RECT& plot, int penStyle);
    void DrawLastValue(const RECT& plot);
    void DrawGain(const RECT& rect);
    int DrawAskBidSize(const RECT& plot, BOOL paint);
    BOOL CreatePredictorGauge(const RECT& plot);
    void DrawPredictorStrip(const RECT& plot);
    void DrawRatioZones(const RECT& plot);

    // Host and data
    std::atomic<int> m_nHostShow{0};
    CInvestment* m_pInvestment = nullptr;
    int m_nPriceFormatMode = 0;
    const TFinancialQuote* m_pQuotes = nullptr;
    const int* m_pCount = nullptr;
    int m_nCapacity = 0;
    const TFinancialQuote* m_pOldestShown = nullptr;
    std::unique_ptr<POINT[]> m_pAskPoints;
    std::unique_ptr<POINT[]> m_pBidPoints;
    std::unique_ptr<__int64[]> m_pTicks;
    int m_nTickLength = 0;
    int m_nSymbolClass = 0;
    BOOL m_bForex = FALSE;

    // Settings
    stAdvGraphSettings m_Settings;
    int m_nGainDisplay = 0;
    int m_nDisplayRange = 0;
    int m_bUseMarketTime = 0;
    int m_nDecimalPrecision = -1;

    // Per redraw
    stQuoteScan m_Scan;
    int m_nVolumeScale = 0;
    BOOL m_bSizeBarsDrawn = FALSE;
    BOOL m_bNegativeLabel = FALSE;
    double m_dStart = 0;
    double m_dEnd = 0;
    RECT m_rcMap{};

    // Layout
    int m_nLabelWidth = 0;
    TRange<float> m_LabelRange{0.0f, 0.0f};
    int m_nBottomMargin = 20;
    int m_nRightStrip = 0;
    RECT m_rcPlot{};
    int m_nLargeCloseHeight = 0;
    RECT m_rcLargeCloseFitted{};
    RECT m_rcSizeArea{};
    RECT m_rcBidBar{};
    RECT m_rcAskBar{};
    RECT m_rcGauge{};
    CDC m_GaugeDC;
    CBitmap* m_pGaugeBitmap = nullptr;
    HGDIOBJ m_hOldGaugeBitmap = nullptr;

    TRange<CTimeEx> m_CurrentDay;
    TRange<CTimeEx> m_MarketHours;
    CString m_strTitle;
    CString m_strSymbol;
    CString m_strLabelSample;
    CString m_strValueFormat = "%0.3f";
    CString m_strLastValueFormat = "Last Value: %0.3f";
    stGraphFrame m_Frame;

    std::atomic<int> m_bReady{1};
    stBarRecord m_AlertZones[kAlertZones]{};

    // Pens, brushes and fonts, made once.
    CPen m_AskPen, m_AskShadowPen, m_BidPen, m_BidShadowPen;
    CPen m_BuyPen, m_BuyShadowPen, m_MidPen, m_MidShadowPen, m_SellPen, m_SellShadowPen;
    CPen m_TradeLinePen, m_TradePointPen;
    CBrush m_BuyBrush, m_MidBrush, m_TradeLineBrush, m_SellBrush, m_BlackBrush;
    CFont m_LabelFont, m_TitleFont, m_MessageFont;
    std::unique_ptr<CFont> m_pLargeCloseFont;

    COLORREF m_crLastValue = kNeutralColor;
    COLORREF m_crLargeClose;
    COLORREF m_crDarkDown, m_crDarkUp, m_crDarkMiddle;
    COLORREF m_crZoneLow, m_crZoneMiddle, m_crZoneHigh;
    COLORREF m_crAlertBackground;

    static std::atomic<int> s_bHideCursor;
    static std::atomic<int> s_bCursorIdle;
};
