/*
 * Draws a quote history into a memory DC and then shows it in the window. DrawGraph checks that
 * drawing is possible and takes the buffer lock; DrawPipeline then scans the quotes, fixes the
 * price and time ranges, and paints background, frame, levels and series in that order. XOf and
 * YOf turn times and prices into pixels from m_rcMap, m_dStart, m_dEnd and m_Scan, so these must
 * be set before anything is plotted. m_bReady is the stop signal: once it is not 1, the quote
 * loops end early and new redraws return at once.
 */
#include "graphs/BidAskTradeWnd.h"

#include <algorithm>
#include <cmath>

#include "foundation/analysis/SeriesHelpers.h"
#include "foundation/base/NumberFormat.h"
#include "foundation/base/SafeArray.h"
#include "foundation/time/MarketCalendar.h"
#include "graphs/AdvGraphsBase.h"
#include "graphs/GraphHelpers.h"
#include "platform/core/Messages.h"
#include "platform/gui/Windows.h"
#include "portfolio/Investment.h"
#include "uilib/ColorScheme.h"
#include "uilib/DrawingHelpers.h"

namespace {

constexpr int kBidAskForexType = 4;
constexpr int kTickSpacing = 50;
// Spare entries allocated with the tick array, so that a slightly wider plot needs no new one.
constexpr int kTickReserve = 20;
constexpr int kDivisionHeight = 15;
// Pixels kept free between the plot's left edge and the oldest quote.
constexpr int kOldestInset = 5;
// Room kept to the right of the newest quote for the line labels, as a multiple of the price label
// width.
constexpr double kRightLabelFactor = 1.075;
constexpr int kSizeBarRoom = 10;
// The time a full quote buffer should cover: 15 minutes.
constexpr double kFullSpanSeconds = 900;
constexpr int kMinGrowth = 50;
constexpr int kLabelPadding = 17;
constexpr int kNegativeLabelPadding = 6;
// Stops the search for a power of ten while the result still fits a float.
constexpr double kLargestLabel = 1e38;
constexpr BYTE kPitchAndFamily = 0x10;

bool IsTradeQuote(const TFinancialQuote& q)
{
    return q.QuoteStatusC != 0;
}

void MakeGraphFont(CFont& font, int height, int weight)
{
    font.CreateFont(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, 0, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    DEFAULT_QUALITY, kPitchAndFamily, "Arial");
}

} // namespace

// One pair of flags serves all windows of this class; the constructor passes them to the base.
std::atomic<int> CBidAskTradeWnd::s_bHideCursor{0};
std::atomic<int> CBidAskTradeWnd::s_bCursorIdle{0};

namespace {
BOOL g_bBidAskTradeRegistered = FALSE;
}

BEGIN_MESSAGE_MAP(CBidAskTradeWnd, CRealTimeGraphWnd)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CBidAskTradeWnd::CBidAskTradeWnd() : CRealTimeGraphWnd(s_bHideCursor, s_bCursorIdle)
{
    RegisterWindowClass(nullptr, kClassName, &g_bBidAskTradeRegistered, nullptr);
    m_Frame.BorderColor = kFrameColor;
    for (int i = 0; i < 2; ++i) {
        stGraphAxis& axis = m_Frame.Axes[i];
        axis.ShowGrid = 1;
        axis.GridPenStyle = PS_SOLID;
        axis.GridColor = 0x163716;
        axis.LabelColor = 0xBEFFBE;
    }
    m_Frame.Axes[1].LabelSide = 1;
    m_Frame.Axes[1].LabelShift = 5;
    // Holds the three-decimal default until SetSymbol supplies the symbol's own format.
    m_Frame.Axes[1].LabelFormat = m_strValueFormat;
    m_Frame.Axes[0].TimeFormat = "%H:%M";

    m_AskPen.CreatePen(PS_SOLID, 1, kAskColor);
    m_AskShadowPen.CreatePen(PS_SOLID, 1, kAskShadow);
    m_BidPen.CreatePen(PS_SOLID, 1, kBidColor);
    m_BidShadowPen.CreatePen(PS_SOLID, 1, kBidShadow);
    m_BuyPen.CreatePen(PS_SOLID, 1, kBuyColor);
    m_BuyShadowPen.CreatePen(PS_SOLID, 1, BlendColors(kBuyColor, 0, 0.35));
    m_MidPen.CreatePen(PS_SOLID, 1, kMidColor);
    m_MidShadowPen.CreatePen(PS_SOLID, 1, BlendColors(kMidColor, 0, 0.35));
    m_SellPen.CreatePen(PS_SOLID, 1, kSellColor);
    m_SellShadowPen.CreatePen(PS_SOLID, 1, BlendColors(kSellColor, 0, 0.35));
    m_TradeLinePen.CreatePen(PS_SOLID, 1, kTradeLineColor);
    m_TradePointPen.CreatePen(PS_SOLID, 1, kTradePointColor);
    m_BuyBrush.CreateSolidBrush(kBuyColor);
    m_MidBrush.CreateSolidBrush(kMidColor);
    m_TradeLineBrush.CreateSolidBrush(kTradeLineColor);
    m_SellBrush.CreateSolidBrush(kSellColor);
    m_BlackBrush.CreateSolidBrush(0);
    MakeGraphFont(m_LabelFont, 12, FW_NORMAL);
    MakeGraphFont(m_TitleFont, 16, FW_SEMIBOLD);
    MakeGraphFont(m_MessageFont, 25, FW_NORMAL);

    m_crLargeClose = BlendColors(kNeutralColor, 0, 0.75);
    m_crDarkDown = BlendColors(kDownColor, 0, 0.75);
    m_crDarkUp = BlendColors(kUpColor, 0, 0.7);
    m_crDarkMiddle = BlendColors(kHighLowColor, 0, 0.5);
    // The zone colours are blended from the dark colours above, so those must be set first.
    m_crZoneLow = BlendColors(m_crDarkUp, 0, 0.45);
    m_crZoneMiddle = BlendColors(m_crDarkMiddle, 0, 0.5);
    m_crZoneHigh = BlendColors(m_crDarkDown, 0, 0.45);
    m_crAlertBackground = BlendColors(kHighLowColor, 0, 0.85);
}

CBidAskTradeWnd::~CBidAskTradeWnd()
{
    // The bitmap has to leave the gauge DC before either is deleted, because GDI does not delete a
    // bitmap that is still selected.
    ReleaseGaugeImage();
    SafeDelete(m_pGaugeBitmap);
    m_GaugeDC.DeleteDC();
    if (::IsWindow(m_hWnd)) DestroyWindow();
}

// ---- set-up -------------------------------------------------------------------------------------

void CBidAskTradeWnd::ApplyGraphSettings(const stAdvGraphSettings* settings)
{
    if (settings) m_Settings = *settings;
}

void CBidAskTradeWnd::SetData(CInvestment* investment, const TFinancialQuote* quotes, const int* count,
                              int capacity, int priceFormatMode)
{
    // A redraw reads the quote pointers and the point arrays under this same lock, so they cannot
    // change in the middle of one.
    CGraphBufferLock lock(m_pBufferLock);
    m_pInvestment = investment;
    // Only the pointers are kept. The host's array and count must stay valid until SetData is
    // called with others.
    m_pQuotes = quotes;
    m_pCount = count;
    m_nPriceFormatMode = priceFormatMode;
    stGraphAxis& prices = m_Frame.Axes[1];
    if (priceFormatMode == 1 && investment) {
        prices.FractionMode = investment->FractionMode;
        prices.FractionDecimals = investment->PriceDecimals;
    } else {
        prices.FractionMode = -1;
    }
    // The capacity is set to zero first and restored only when both arrays exist. After a failed
    // allocation DrawGraph therefore shows its message, and the next call with the same capacity
    // tries again.
    if (capacity != m_nCapacity || !m_pAskPoints) {
        m_pAskPoints.reset();
        m_pBidPoints.reset();
        m_nCapacity = 0;
        if (capacity > 0) {
            m_pAskPoints.reset(new (std::nothrow) POINT[static_cast<size_t>(capacity)]);
            m_pBidPoints.reset(new (std::nothrow) POINT[static_cast<size_t>(capacity)]);
            if (m_pAskPoints && m_pBidPoints) m_nCapacity = capacity;
        }
    }
    // A null investment leaves the previous symbol class and forex flag in place.
    if (investment) {
        m_nSymbolClass = ClassifyIndexSymbol(investment->GetSymbol(), 1);
        m_bForex = investment->SecurityType == kBidAskForexType;
    }
    // This clears the fields once; a later ApplyGraphSettings or setter call can switch them on
    // again.
    if (m_bForex) m_Settings.ShowTradeType = m_Settings.ShowTradeVolume = m_Settings.ShowAskBidSize = 0;
}

void CBidAskTradeWnd::SetSymbol(const CString& symbol, int precision)
{
    m_strSymbol = symbol;
    precision = ResolveGraphPrecision(symbol, precision);
    if (precision != -1) m_nDecimalPrecision = precision;
    const int decimals = precision == -1 ? DefaultGraphPrecision(symbol) : precision;
    CString format;
    // The doubled percent sign survives as a literal one: two decimals give "%0.2f".
    format.Format("%%0.%if", decimals);
    m_Frame.Axes[1].LabelFormat = format;
    m_strLastValueFormat = "Last Value: " + format;
    // A new format changes how wide the labels are. Width 0 makes DrawPipeline measure again,
    // while an unchanged format keeps the measured width.
    if (format != m_strValueFormat) {
        m_strValueFormat = format;
        m_nLabelWidth = 0;
        m_LabelRange.SetRange(0.0f, 0.0f);
    }
}

void CBidAskTradeWnd::StepDecimalPrecision(int step)
{
    const int current = EffectivePrecision();
    const int next = StepGraphPrecision(m_strSymbol, current, step);
    if (next == current) return;
    SetSymbol(m_strSymbol, next);
    Redraw();
}

// field refers to a member of m_Settings, so the test below already sees the new value. Switching
// off the last of the three lines turns the trade line back on: if it is the only one shown,
// SetShowTradeLine(0) leaves it at 1.
void CBidAskTradeWnd::SetPriceLine(int& field, int value)
{
    if (field == value) return;
    field = value;
    if (!m_Settings.ShowAskLine && !m_Settings.ShowBidLine && !m_Settings.ShowTradeLine)
        m_Settings.ShowTradeLine = 1;
    Redraw();
}

void CBidAskTradeWnd::SetShowRealTimePredictor(int on)
{
    m_Settings.ShowRealTimePredictor = on;
    m_nRightStrip = on ? 12 : 0;
    // The size bars are laid out from the plot's right edge, which the strip moves, so the old
    // rectangle no longer applies.
    m_rcSizeArea = RECT{};
    Redraw();
}

void CBidAskTradeWnd::RefreshGain()
{
    if (m_pInvestment && HasOpenPosition(m_pInvestment->Transactions)) Redraw();
}

// ---- redraws ------------------------------------------------------------------------------------

void CBidAskTradeWnd::ResizeGraph()
{
    if (!TryBeginDrawing()) return;
    // Quote loops and DrawGraph stop at this value while the memory DC is being replaced.
    m_bReady = 0;
    ResizeMemoryDC(FALSE);
    m_rcGauge = RECT{};
    ReleaseGaugeImage();
    m_rcSizeArea = RECT{};
    m_bReady = 1;
    // The drawing flag must be given back before Redraw, which would otherwise be dropped.
    EndDrawing();
    Redraw();
    // Taken after the first redraw, since that may already have fitted the font. A second redraw
    // follows only if the fit below changes the height.
    const int before = m_nLargeCloseHeight;
    if (!TryBeginDrawing()) return;
    {
        CGraphBufferLock lock(m_pBufferLock);
        FitLargeCloseFont();
    }
    EndDrawing();
    if (m_nLargeCloseHeight != before) Redraw();
}

void CBidAskTradeWnd::DrawGraph()
{
    // The memory DC is made on the first draw that has a window; without one there is nothing to
    // draw on.
    if (!m_bMemDCCreated) {
        if (m_hWnd) ResizeMemoryDC(FALSE);
        if (!m_bMemDCCreated) return;
    }
    if (m_bReady != 1 || m_nHostShow != SW_SHOW) return;
    RECT client{};
    GetScaledClientRect(&client, TRUE, TRUE);
    // Held until the method returns, so count, quotes and point arrays stay consistent through the
    // whole pipeline.
    CGraphBufferLock lock(m_pBufferLock);
    const int count = m_pCount ? *m_pCount : 0;
    // Fewer than three quotes, or a capacity of 0 after a failed allocation, gives the message
    // instead of a graph.
    if (!m_pCount || count < 3 || !m_pQuotes || m_nCapacity <= 0) {
        ShowInsufficientQuotes(client);
        return;
    }
    DrawPipeline(client, count);
}

void CBidAskTradeWnd::ShowInsufficientQuotes(const RECT& client)
{
    DrawMessage(client, CString());
}

void CBidAskTradeWnd::DrawMessage(const RECT& rect, const CString& text)
{
    CString shown = text;
    // Empty text stands for the default message, which is what ShowInsufficientQuotes passes.
    if (shown.IsEmpty()) shown.Format("Insufficient Quotes\nfor %s", m_strSymbol.GetString());
    PaintBackground(FALSE);
    CFont* oldFont = m_MemDC.SelectObject(&m_MessageFont);
    const COLORREF oldColor = m_MemDC.SetTextColor(kMessageColor);
    const int oldMode = m_MemDC.SetBkMode(TRANSPARENT);
    DrawTextCentred(m_MemDC, shown, rect);
    m_MemDC.SetBkMode(oldMode);
    m_MemDC.SetTextColor(oldColor);
    m_MemDC.SelectObject(oldFont);
    Invalidate(TRUE);
    UpdateWindow();
}

void CBidAskTradeWnd::UpdateTimeRanges()
{
    UpdateGraphDisplayRanges(m_CurrentDay, m_MarketHours);
}

BOOL CBidAskTradeWnd::IsInDisplayRange(const TFinancialQuote& quote) const
{
    return IsInGraphDisplayRange(m_nDisplayRange, m_CurrentDay, m_MarketHours, quote);
}

// Sorts the quotes in range into three groups: those from other sources feed the display range,
// real-time trades the trade range and volumes, and the remaining real-time quotes the ask and bid
// ranges. Returns 0 if the walk was stopped or no reference quote could be chosen.
int CBidAskTradeWnd::ScanQuotes(int n)
{
    m_Scan.Reset();
    stQuoteScan& s = m_Scan;
    const BOOL highLow = m_Settings.ShowDaysHighNLow == 1;
    for (int i = 0; i < n && m_bReady == 1; ++i) {
        const TFinancialQuote& q = m_pQuotes[i]; // a packed record: its fields are taken by value (+)
        if (!IsInDisplayRange(q)) continue;
        const bool trade = IsTradeQuote(q);
        // The walk runs from the newest quote, so this keeps the latest non-trade quote in range,
        // whatever its source.
        if (!trade && !s.Reference) s.Reference = &q;
        if (q.QuoteSource != kRealTimeFeedSource) {
            // With the day's high and low shown, the range comes from the reference quote after
            // the loop, so the single prices are not needed.
            if (!highLow) {
                s.DisplayMin = std::min(s.DisplayMin, +q.Last);
                s.DisplayMax = std::max(s.DisplayMax, +q.Last);
            }
        } else if (trade) {
            s.TradeMin = std::min(s.TradeMin, +q.Last);
            s.TradeMax = std::max(s.TradeMax, +q.Last);
            s.LargestTrade = std::max(s.LargestTrade, +q.TradeVolume);
            s.TotalVolume += q.TradeVolume;
            ++s.TradeCount;
        } else {
            if (m_Settings.ShowAskLine == 1 && q.Ask > 0) {
                s.AskMin = std::min(s.AskMin, +q.Ask);
                s.AskMax = std::max(s.AskMax, +q.Ask);
            }
            if (m_Settings.ShowBidLine == 1 && q.Bid > 0) {
                s.BidMin = std::min(s.BidMin, +q.Bid);
                s.BidMax = std::max(s.BidMax, +q.Bid);
            }
        }
    }
    if (m_bReady != 1) return 0;
    // Without a non-trade quote the oldest shown one stands in, provided there are at least ten
    // quotes.
    if (!s.Reference) {
        if (n < 10) return 0;
        s.Reference = &m_pQuotes[n - 1];
    }
    if (highLow) {
        s.DisplayMin = s.Reference->Low;
        s.DisplayMax = s.Reference->High;
    }
    return 1;
}

// Turns the scan into the axis limits with a tenth of the span added at each end: 100 to 102
// becomes 99.8 to 102.2. A range that was never filled is left as it is, and DrawPipeline tests
// for that with IsRangeValid.
void CBidAskTradeWnd::CalcPriceRange(stQuoteScan& s, BOOL realTime, BOOL daysHighLow)
{
    float margin = 0;
    if (!realTime) {
        if (!s.IsRangeValid()) return;
        const float span = s.DisplayMax - s.DisplayMin;
        // A flat price counts as a span of 0.01, so the axis never has equal ends to divide by.
        margin = (span == 0 ? 0.01f : span) * 0.1f;
    } else {
        float low = std::min(s.AskMin, s.BidMin), high = std::max(s.AskMax, s.BidMax);
        if (s.TradeCount > 0) {
            float span = s.TradeMax - s.TradeMin;
            // Trades lying close together get a minimum span: 0.05 for prices from 0.50 upwards, a
            // tenth of the price below that.
            if (span < 0.05f) span = std::min(s.TradeMax * 0.1f, 0.05f);
            // Ask and bid may widen the trade range by at most half its span on each side. For
            // trades from 10.00 to 10.20, a bid low of 9.95 is taken as it is, but an ask high of
            // 10.50 is cut to 10.30.
            low = std::max(s.TradeMin - span / 2, std::min(low, s.TradeMin));
            high = std::min(s.TradeMax + span / 2, std::max(high, s.TradeMax));
        }
        s.DisplayMin = low;
        s.DisplayMax = high;
        if (daysHighLow && s.Reference) {
            s.DisplayMin = std::min(s.DisplayMin, +s.Reference->Low);
            s.DisplayMax = std::max(s.DisplayMax, +s.Reference->High);
        }
        if (!s.IsRangeValid()) return;
        const float span = s.DisplayMax - s.DisplayMin;
        margin = (span == 0 ? 0.01f : span) * 0.1f;
    }
    s.DisplayMin -= margin;
    s.DisplayMax += margin;
    if (s.DisplayMin < 0) s.DisplayMin = 0;
}

// Scales the capacity by the time still lacking. A full buffer of 1000 quotes covering 300 seconds
// lacks 600, so it asks for 2000 more; one covering 890 seconds would need 11 and asks for the
// minimum of 50.
int CBidAskTradeWnd::CalcBufferGrowth(double span, int count, int capacity)
{
    // Keeps the division below away from zero when all quotes share one time.
    if (span < 1) span = 1;
    if (span >= kFullSpanSeconds || count != capacity || capacity >= kMaxCapacity) return 0;
    const double wanted = std::trunc((kFullSpanSeconds - span) / span * capacity);
    const double room = kMaxCapacity - capacity;
    return static_cast<int>(std::max<double>(kMinGrowth, std::min(wanted, room)));
}

// Cuts both ends to the display range, if there is one. When quotes and range do not overlap,
// newest ends up before oldest, which DrawPipeline checks. n must be at least 1.
void CBidAskTradeWnd::GetTimeSpan(int n, double* oldest, double* newest) const
{
    *newest = m_pQuotes[0].QuoteTime.Get().GetTotalSeconds();
    *oldest = m_pQuotes[n - 1].QuoteTime.Get().GetTotalSeconds();
    const TRange<CTimeEx>* range = GraphDisplayRange(m_nDisplayRange, m_CurrentDay, m_MarketHours);
    if (!range) return;
    *newest = std::min(*newest, range->m_Max.GetTotalSeconds());
    *oldest = std::max(*oldest, range->m_Min.GetTotalSeconds());
}

int CBidAskTradeWnd::EffectivePrecision() const
{
    return m_nDecimalPrecision == -1 ? DefaultGraphPrecision(m_strSymbol) : m_nDecimalPrecision;
}

CString CBidAskTradeWnd::FormatPrice(double value) const
{
    CString text;
    // The same condition by which SetData puts the axis into fraction mode, so texts and axis
    // labels agree.
    if (m_nPriceFormatMode == 1 && m_pInvestment)
        FormatPriceFraction(value, m_pInvestment->FractionMode, m_pInvestment->PriceDecimals, text);
    else
        text.Format(m_strValueFormat, value);
    return text;
}

// Measures a sample of nines instead of the current price, so the plot's left edge stays put while
// the price keeps its number of digits. With two decimals and a high of 190.2 the power is 1000,
// the sample 999.99 and the range 100 to 999.999.
void CBidAskTradeWnd::CalcLabelWidth()
{
    const TFinancialQuote& q = m_pQuotes[0];
    double m = std::max(
        {static_cast<double>(q.Last), static_cast<double>(q.High), std::fabs(static_cast<double>(q.Low))});
    // True when the largest magnitude is that of a negative low; the sample then gets a minus sign
    // and extra padding.
    m_bNegativeLabel = m == -static_cast<double>(q.Low) && q.Low != 0;
    if (!std::isfinite(m)) m = 0;
    const int p = EffectivePrecision();
    // A little headroom moves to the next power early: with two decimals 999.95 becomes 1000.05
    // and is measured with five digits.
    const double target = p <= 1 ? m : m + std::pow(10.0, -(p - 1));
    double power = 1;
    while (power < target && power < kLargestLabel)
        power *= 10;
    m_LabelRange.SetRange(static_cast<float>(power / 10),
                          static_cast<float>(power - std::pow(10.0, -(p + 1))));
    double sample = power - std::pow(10.0, -p);
    if (m_bNegativeLabel) sample = -sample;
    m_strLabelSample = FormatPrice(sample);
    CFont* old = m_MemDC.SelectObject(&m_LabelFont);
    SIZE size{};
    const BOOL measured = GetTextExtent(m_strLabelSample, &size);
    m_MemDC.SelectObject(old);
    // A failed measurement leaves 0, which DrawPipeline reads as not measured yet.
    m_nLabelWidth = measured && size.cx > 0
                        ? size.cx + kLabelPadding + (m_bNegativeLabel ? kNegativeLabelPadding : 0)
                        : 0;
}

int CBidAskTradeWnd::XOf(double t) const
{
    const double span = m_dEnd - m_dStart;
    // An empty time span would divide by zero, so every time goes to the left edge.
    if (span == 0) return m_rcMap.left;
    const double x = m_rcMap.left + (m_rcMap.right - m_rcMap.left) * (t - m_dStart) / span;
    // The clamp keeps the value within int before the cast, even for a time far outside the plot.
    return static_cast<int>(std::clamp(x, -1e6, 1e6));
}

int CBidAskTradeWnd::YOf(double price) const
{
    const double span = static_cast<double>(m_Scan.DisplayMax) - m_Scan.DisplayMin;
    if (span == 0) return m_rcMap.bottom;
    const double y = m_rcMap.top + (m_rcMap.bottom - m_rcMap.top) * (price - m_Scan.DisplayMin) / span;
    // Mirrors the result, because pixel rows grow downwards. With top 10, bottom 210 and a range
    // of 100 to 102, a price of 101.5 gives y = 160 and so row 60.
    return m_rcMap.top + m_rcMap.bottom - static_cast<int>(std::clamp(y, -1e6, 1e6));
}

void CBidAskTradeWnd::DrawPipeline(const RECT& client, int count)
{
    const TFinancialQuote& newest = m_pQuotes[0];
    if (newest.QuoteTime.Get() > m_CurrentDay.m_Max || m_CurrentDay.IsUnset()) UpdateTimeRanges();

    if (newest.Last > m_LabelRange.m_Max) {
        m_nLabelWidth = 0;
        FitLargeCloseFont();
    } else if (m_nLabelWidth == 0 || !m_LabelRange.IsInRange(newest.Last)) {
        CalcLabelWidth();
    }
    // The live count may exceed the length of the point arrays, so only the newest quotes that fit
    // are shown.
    const int n = std::min(count, m_nCapacity);
    m_pOldestShown = &m_pQuotes[n - 1];
    if (!ScanQuotes(n)) {
        ShowInsufficientQuotes(client);
        return;
    }
    m_crBack = m_pInvestment && (m_pInvestment->AlertsTriggered || m_pInvestment->Reserved7)
                   ? m_crAlertBackground
                   : 0;
    PaintBackground(FALSE);
    if (m_pInvestment && HasOpenPosition(m_pInvestment->Transactions)) DrawGain(client);

    int topMargin = 10;
    // A non-empty m_strTitle acts as a switch: the investment's symbol is shown in its place, and
    // without an investment there is no title.
    CString title = m_strTitle;
    if (!title.IsEmpty() && m_pInvestment) {
        title = m_pInvestment->GetSymbol();
        topMargin = 15;
    } else {
        title.Empty();
    }
    RECT plot{client.left + m_nLabelWidth, client.top + topMargin, client.right - 15,
              client.bottom - m_nBottomMargin};
    if (plot.right <= plot.left || plot.bottom <= plot.top) return;
    if (!title.IsEmpty()) {
        RECT band{plot.left, client.top + 3, plot.right, client.bottom};
        // DrawCaption reads m_strTitle, so the symbol is put there for the call. It also shrinks
        // band to the text height, by which the plot then moves down.
        const CString saved = m_strTitle;
        m_strTitle = title;
        DrawCaption(band);
        m_strTitle = saved;
        plot.top += band.bottom - band.top;
    }
    plot.right -= m_nRightStrip;
    if (m_Settings.ShowRealTimePredictor && m_nRightStrip > 0) DrawPredictorStrip(plot);
    // This first call does not paint; its result decides whether room is reserved at the right.
    // The bars are painted after the series so that they lie on top.
    m_bSizeBarsDrawn = m_Settings.ShowAskBidSize == 1 && DrawAskBidSize(plot, FALSE);

    const BOOL realTime = newest.QuoteSource == kRealTimeFeedSource;
    CalcPriceRange(m_Scan, realTime, m_Settings.ShowDaysHighNLow == 1);
    m_rcMap = plot;
    if (m_nSymbolClass == 1 && m_Scan.IsRangeValid()) DrawRatioZones(plot);
    m_rcPlot = plot;
    DrawLastValue(plot);

    // Pixels to keep free at the right: a label width of 60 gives 64.5, and size bars add 10.
    double extra = realTime && IsAnyPriceLineShown() ? m_nLabelWidth * kRightLabelFactor : 0;
    if (m_bSizeBarsDrawn) extra += kSizeBarRoom;

    CFont* oldFont = m_MemDC.SelectObject(&m_LabelFont);
    double oldest = 0, newestTime = 0;
    GetTimeSpan(n, &oldest, &newestTime);
    if (newestTime < oldest || !m_Scan.IsRangeValid()) {
        m_MemDC.SelectObject(oldFont);
        if (newestTime < oldest)
            ShowInsufficientQuotes(client);
        else
            DrawMessage(client, "Error with Data");
        return;
    }
    // At least one second, so that quotes with a single time still give a usable scale.
    const double span = std::max(newestTime - oldest, 1.0);
    if (m_pHost) {
        const int grow = CalcBufferGrowth(newestTime - oldest, count, m_nCapacity);
        if (grow > 0) m_pHost->RequestBufferGrow(grow);
    }
    const double usable = (plot.right - plot.left) - extra - kOldestInset;
    if (usable <= 0) {
        m_MemDC.SelectObject(oldFont);
        return;
    }
    // Seconds per pixel. 600 seconds over 300 usable pixels make 2, so the axis starts 10 seconds
    // before the oldest quote, and 75 extra pixels end it 150 seconds after the newest.
    const double s = span / usable;
    m_dStart = oldest - kOldestInset * s;
    m_dEnd = newestTime + extra * s;

    m_Frame.Rect = plot;
    m_Frame.Axes[1].Divisions = (plot.bottom - plot.top) / kDivisionHeight;
    const int ticks = (plot.right - plot.left) / kTickSpacing;
    stGraphAxis& times = m_Frame.Axes[0];
    times.Times = nullptr;
    times.TimeCount = times.TimesShown = 0;
    // The step divides by ticks - 1, so a plot narrower than 100 pixels gets no time labels.
    if (ticks >= 2) {
        // The array is replaced only when it is too short. If allocation fails the length becomes
        // 0, the time labels are left out and the next redraw tries again.
        if (ticks > m_nTickLength) {
            m_pTicks.reset(new (std::nothrow) __int64[static_cast<size_t>(ticks + kTickReserve)]);
            m_nTickLength = m_pTicks ? ticks + kTickReserve : 0;
        }
        if (m_pTicks) {
            std::fill_n(m_pTicks.get(), m_nTickLength, 0);
            const __int64 step = static_cast<__int64>((m_dEnd - m_dStart) / (ticks - 1));
            CTime first(static_cast<__time64_t>(std::floor(m_dStart)));
            // Only the first tick is shifted to market time; the others follow from it by adding
            // the step.
            if (m_bUseMarketTime == 1) first = ApplyMarketTimeOffset(first);
            m_pTicks[0] = first.GetTime();
            for (int i = 1; i < ticks; ++i)
                m_pTicks[i] = m_pTicks[i - 1] + step;
            times.Times = m_pTicks.get();
            times.TimeCount = times.TimesShown = ticks;
        }
    }
    const TFinancialQuote* end = m_pOldestShown + 1;
    const bool realTimePath = m_nSymbolClass == 0 && realTime;
    // Runs before the axis range is copied and the series are drawn, because it may widen m_Scan's
    // limits, which YOf uses as well.
    if (realTimePath && m_pInvestment && m_Settings.ShowAlerts)
        DrawAlertZones(*m_pInvestment, &m_MemDC, plot, &m_Scan.DisplayMin, &m_Scan.DisplayMax, m_AlertZones);
    if (realTimePath && m_pInvestment && m_Settings.ShowTransactions)
        DrawOpenTrades(m_pInvestment->Transactions, &m_MemDC, plot, &m_Scan.DisplayMin, &m_Scan.DisplayMax);
    m_Frame.Axes[1].RangeFirst = m_Scan.DisplayMax;
    m_Frame.Axes[1].RangeSecond = m_Scan.DisplayMin;
    DrawChartFrame(&m_MemDC, m_Frame);
    // Set after the frame, whose labels lie outside the plot and would be cut off; the clip is
    // removed again before the window is updated.
    m_MemDC.IntersectClipRect(&plot);
    // The prior close is derived: a last price of 101.5 with a net change of 1.5 gives 100.
    if (m_Settings.ShowPriorClose)
        DrawPriceLevel(newest.Last - newest.NetChange, kPriorCloseColor, plot, PS_DOT);
    if (m_Settings.ShowOpen) DrawPriceLevel(newest.Open, kOpenColor, plot, PS_DOT);
    if (m_Settings.ShowDaysHighNLow) {
        DrawPriceLevel(newest.High, kHighLowColor, plot, PS_SOLID);
        DrawPriceLevel(newest.Low, kHighLowColor, plot, PS_SOLID);
    }
    if (realTimePath) {
        const int points = DrawBidAskLines(plot);
        if (m_Settings.ShowTradeLine == 1) {
            // With ask and bid lines both off the trades are joined into a line; otherwise they
            // appear as circles over those lines.
            if (points == 0 && !m_Settings.ShowAskLine && !m_Settings.ShowBidLine)
                DrawTradeLine(plot, end);
            else
                DrawTradePoints(plot, end);
        }
        if (m_bSizeBarsDrawn) DrawAskBidSize(m_rcPlot, TRUE);
    } else {
        DrawTradeLine(plot, end);
    }
    m_MemDC.SelectClipRgn(nullptr);
    m_MemDC.SelectObject(oldFont);
    Invalidate(TRUE);
    UpdateWindow();
}

// ---- support routines ---------------------------------------------------------------------------

BOOL CBidAskTradeWnd::LayoutRatioBars(const RECT& r)
{
    // The bars stand in the lowest quarter at the right edge. For a right edge of 400 and rows 0
    // to 200 the area is 390 to 400 by 150 to 200, with the bid bar from 391 to 395 and the ask
    // bar from 396 to 401.
    m_rcSizeArea =
        RECT{r.right - 10, static_cast<int>(r.bottom - 0.25 * (r.bottom - r.top)), r.right, r.bottom};
    m_rcBidBar = RECT{m_rcSizeArea.left + 1, m_rcSizeArea.top, m_rcSizeArea.left + 5, m_rcSizeArea.bottom};
    m_rcAskBar = RECT{m_rcSizeArea.left + 6, m_rcSizeArea.top, m_rcSizeArea.right + 1, m_rcSizeArea.bottom};
    return TRUE;
}

void CBidAskTradeWnd::ReleaseGaugeImage()
{
    // The saved handle doubles as the sign that the gauge bitmap is selected into its DC, so a
    // second call does nothing.
    if (!m_hOldGaugeBitmap) return;
    if (m_pGaugeBitmap) {
        // The old bitmap goes back first, which frees the gauge bitmap for deletion. The CBitmap
        // object itself stays for reuse until the destructor.
        m_GaugeDC.SelectObject(m_hOldGaugeBitmap);
        m_pGaugeBitmap->DeleteObject();
        m_hOldGaugeBitmap = nullptr;
    }
    m_rcGauge = RECT{};
}

void CBidAskTradeWnd::DrawCaption(RECT& rc)
{
    const COLORREF oldColor = m_MemDC.SetTextColor(kTitleColor);
    const int oldMode = m_MemDC.SetBkMode(TRANSPARENT);
    CFont* oldFont = m_MemDC.SelectObject(&m_TitleFont);
    rc.top += 2;
    m_MemDC.DrawText(m_strTitle, &rc, DT_CENTER | DT_SINGLELINE);
    rc.top -= 2;
    // DT_CALCRECT draws nothing but sets rc to the size of the text, which the caller uses as the
    // caption height. The two-pixel offset is undone first so that it is not counted.
    m_MemDC.DrawText(m_strTitle, &rc, DT_CALCRECT | DT_CENTER | DT_SINGLELINE);
    m_MemDC.SelectObject(oldFont);
    m_MemDC.SetTextColor(oldColor);
    m_MemDC.SetBkMode(oldMode);
}

BOOL CBidAskTradeWnd::IsAnyPriceLineShown() const
{
    // The trade line is not among these, so it alone reserves no label room at the right.
    for (int field : {m_Settings.ShowAskLine, m_Settings.ShowBidLine, m_Settings.ShowDaysHighNLow,
                      m_Settings.ShowOpen, m_Settings.ShowPriorClose})
        if (field != 0) return TRUE;
    return FALSE;
}

// ---- messages -----------------------------------------------------------------------------------

void CBidAskTradeWnd::OnDestroy()
{
    // Set first, so that a redraw still in its quote loops stops and later ones return early.
    m_bReady = 0;
    if (::IsWindow(m_hWnd)) CWnd::OnDestroy();
}
