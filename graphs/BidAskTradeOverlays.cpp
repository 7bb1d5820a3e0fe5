// What the bid/ask/trade window draws around its series: price levels, the last value and its
// large figure, the gain read-out, alert zones, open trades, ask/bid size bars, the predictor strip
// and the breadth ratios' value zones.
#include <algorithm>
#include <cmath>
#include <memory>

#include "foundation/base/NumberFormat.h"
#include "foundation/trading/TTransactionsGroup.h"
#include "graphs/BidAskTradeWnd.h"
#include "portfolio/Investment.h"
#include "uilib/ColorScheme.h"
#include "uilib/DrawingHelpers.h"

namespace {

// Serves both as the index into Gain and PercentGain and as the mode passed to the group's gain
// calls.
constexpr int kOpenTradesMode = 1;
// COLORREF values are written as 0xBBGGRR, so this is red B1, green 9B and blue E9.
constexpr COLORREF kAlertZoneColor = 0xE99BB1;
constexpr COLORREF kBidAlertColor = 0x765125;
constexpr COLORREF kAskAlertColor = 0x206C4B;
// Splits the 30 zones in two halves. Slot kind holds the band from the plot's top down to the
// alert line, slot kind + 15 the band from the line to the bottom; kind 7 uses slots 7 and 22.
constexpr int kAboveZones = 15;

// The y of a price over a plot (its bottom for an empty range), held inside int range.
int PriceToY(double price, const RECT& plot, double minimum, double maximum)
{
    const double span = maximum - minimum;
    if (span == 0) return plot.bottom;
    // Measures from the top as if the minimum were there; the return line then mirrors it, because
    // screen y grows downwards. With a plot from 0 to 100 and a range of 10 to 20, a price of 12
    // gives 20 here and 80 as the result.
    const double y = plot.top + (plot.bottom - plot.top) * (price - minimum) / span;
    // Clamped before the cast, since converting a double that does not fit into an int is
    // undefined.
    return plot.top + plot.bottom - static_cast<int>(std::clamp(y, -1e6, 1e6));
}

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool IsEmptyArea(const RECT& r)
{
    // Callers also use this to tell that a cached rectangle has not been laid out yet.
    return r.right <= r.left || r.bottom <= r.top;
}

bool IsDrawnAlertKind(int kind)
{
    // The highest accepted kind is 14, which keeps kind and kind + kAboveZones within separate
    // halves of the zone array.
    return kind == 0 || (kind >= 7 && kind <= 14);
}

COLORREF AlertKindColor(int kind)
{
    return kind == 7 ? kBidAlertColor : kind == 8 ? kAskAlertColor : kAlertZoneColor;
}

} // namespace

// ---- the investment's alerts and trades ----------------------------------------------------------

void DrawAlertZones(CInvestment& investment, CDC* dc, const RECT& plot, float* minimum, float* maximum,
                    stBarRecord zones[30])
{
    // Held for the whole function, because both passes have to see the same alerts and count.
    CSingleLock lock(&investment.Lock, TRUE);
    if (investment.AlertCount <= 0 || !investment.Alerts || !minimum || !maximum) return;
    // Taken from the incoming range before any widening, so one distant alert does not enlarge the
    // margin of the next. With a range of 10 to 20 the margin is 1, and an alert at 25 raises the
    // maximum to 26.
    const float margin = (*maximum - *minimum) * 0.1f;
    for (int i = 0; i < investment.AlertCount; ++i) {
        const TPriceAlert& a = investment.Alerts[i];
        if (!IsDrawnAlertKind(a.Variable)) continue;
        *minimum = std::min(*minimum, a.Value - margin);
        *maximum = std::max(*maximum, a.Value + margin);
    }
    // Starts every zone empty, which the second pass reads as not used yet. The modulo gives both
    // halves the same colours by kind.
    for (int z = 0; z < CBidAskTradeWnd::kAlertZones; ++z)
        zones[z] = stBarRecord{RECT{}, AlertKindColor(z % kAboveZones)};
    // A second pass is needed because the line positions depend on the range after all alerts have
    // widened it.
    for (int i = 0; i < investment.AlertCount; ++i) {
        const TPriceAlert& a = investment.Alerts[i];
        if (!IsDrawnAlertKind(a.Variable)) continue;
        const int y = PriceToY(a.Value, plot, *minimum, *maximum);
        // Alerts of one kind share a zone, which reaches down to the lowest line: lines at y 40
        // and y 70 leave one band from the top to 70.
        if (a.Condition == 0 || a.Condition == 1) {
            RECT& r = zones[a.Variable].rect;
            if (r.bottom <= r.top)
                r = RECT{plot.left, plot.top, plot.right, y};
            else
                r.bottom = std::max<int>(r.bottom, y);
        } else if (a.Condition == 2 || a.Condition == 3) {
            // The mirrored case: the zone hangs on the plot's bottom and its top moves up to the
            // highest line.
            RECT& r = zones[a.Variable + kAboveZones].rect;
            if (r.bottom <= r.top)
                r = RECT{plot.left, y, plot.right, plot.bottom};
            else
                r.top = std::min<int>(r.top, y);
        } else if (a.Condition == 4 && dc) {
            // Condition 4 gets a band two pixels high, painted at once and not stored, so the
            // zones filled at the end are painted after it.
            const RECT band{plot.left, y - 1, plot.right, y + 1};
            dc->FillSolidRect(&band, AlertKindColor(a.Variable));
        }
    }
    // Without a device context the function still widens the range and computes the zones, so it
    // can serve as a pure measuring pass.
    if (dc) FillBarsTallestFirst(dc, zones, CBidAskTradeWnd::kAlertZones);
}

void DrawOpenTrades(TTransactionsGroup& group, CDC* dc, const RECT& plot, const float* minimum,
                    const float* maximum)
{
    CSingleLock lock(&group.m_Lock, TRUE);
    if (group.TransactionCount <= 0 || !dc || !minimum || !maximum) return;
    // Rebuilt on each call under the group's lock, so the loop sees trades that match the current
    // transactions.
    group.BuildTrades(CTime(0), CTime(0));
    for (int i = 0; i < group.TradeCount; ++i) {
        const TTrade& t = group.Trades[i];
        if (!t.IsOpen()) continue;
        const int y = PriceToY(t.EntryPrice, plot, *minimum, *maximum);
        // A line on or beyond the plot's edge is left out, not moved to the border.
        if (y <= plot.top || y >= plot.bottom) continue;
        // Short trades are drawn in red and the others in green.
        DrawLine(dc, plot.left, y, plot.right, y, t.Short == 1 ? 0x0000F5 : 0x00C800, PS_SOLID, 2);
    }
}

BOOL HasOpenPosition(TTransactionsGroup& group)
{
    CSingleLock lock(&group.m_Lock, TRUE);
    if (group.TransactionCount <= 0) return FALSE;
    // Builds the trades only if none exist yet; otherwise the result of an earlier build is used.
    if (group.TradeCount <= 0 && group.BuildTrades(CTime(0), CTime(0)) <= 0) return FALSE;
    return group.HasOpenTrades == 1 ? TRUE : FALSE;
}

// ---- levels and read-outs ------------------------------------------------------------------------

void CBidAskTradeWnd::DrawPriceLevel(double value, COLORREF color, const RECT& plot, int penStyle)
{
    // Both comparisons are strict, so a level exactly on the edge of the displayed range is not
    // drawn.
    if (!(m_Scan.DisplayMin < value && value < m_Scan.DisplayMax)) return;
    const int y = YOf(value);
    DrawLine(RECT{plot.left, y, plot.right, y}, color, penStyle, 1);
    const int oldMode = m_MemDC.SetBkMode(TRANSPARENT);
    const COLORREF oldColor = m_MemDC.SetTextColor(color);
    // The label starts 10 pixels in and 5 pixels above the line, so the line runs behind the
    // transparent text.
    RECT r{plot.left + 10, y - 5, plot.right, plot.bottom};
    m_MemDC.DrawText(FormatPrice(value), &r, DT_LEFT);
    m_MemDC.SetTextColor(oldColor);
    m_MemDC.SetBkMode(oldMode);
}

void CBidAskTradeWnd::DrawLastValue(const RECT& plot)
{
    const TFinancialQuote& q = m_pQuotes[0];
    CString text, large;
    // Fraction mode uses one text for both sizes; otherwise the small and the large figure have
    // formats of their own.
    if (m_nPriceFormatMode == 1 && m_pInvestment) {
        FormatPriceFraction(q.Last, m_pInvestment->FractionMode, m_pInvestment->PriceDecimals, text);
        large = text;
    } else {
        text.Format(m_strLastValueFormat, static_cast<double>(q.Last));
        large.Format(m_strValueFormat, static_cast<double>(q.Last));
    }
    const float previous = m_pQuotes[1].Last;
    int direction = q.Last < previous ? -1 : q.Last > previous ? 1 : 0;
    // An unchanged price keeps the colour of the last move. Only while no move has been coloured
    // yet does the net change decide: equal prices with a net change of -0.2 give the down colour.
    if (direction == 0 && m_crLastValue == kNeutralColor && q.NetChange != 0)
        direction = q.NetChange < 0 ? -1 : 1;
    // The small and large figures' colours change together and persist between calls; direction 0
    // touches neither.
    if (direction < 0) m_crLastValue = kDownColor, m_crLargeClose = m_crDarkDown;
    if (direction > 0) m_crLastValue = kUpColor, m_crLargeClose = m_crDarkUp;

    const int oldMode = m_MemDC.SetBkMode(TRANSPARENT);
    const COLORREF oldColor = m_MemDC.SetTextColor(m_crLastValue);
    CFont* oldFont = m_MemDC.SelectObject(&m_LabelFont);
    RECT r = plot;
    m_MemDC.DrawText(text, &r, DT_LEFT | DT_TOP);
    if (m_Settings.ShowLargeClose == 1) {
        // Fitting tries heights one by one, so it is repeated only when there is no font or the
        // plot has changed.
        if (!m_pLargeCloseFont || !SameRect(plot, m_rcLargeCloseFitted)) {
            // FitLargeCloseFont measures against m_rcPlot and takes no argument, so this has to be
            // set first.
            m_rcPlot = plot;
            FitLargeCloseFont();
        }
        // The fit can end without a font, and then only the small figure is drawn.
        if (m_pLargeCloseFont) {
            m_MemDC.SelectObject(m_pLargeCloseFont.get());
            m_MemDC.SetTextColor(m_crLargeClose);
            r = plot;
            m_MemDC.DrawText(large, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
    }
    m_MemDC.SelectObject(oldFont);
    m_MemDC.SetTextColor(oldColor);
    m_MemDC.SetBkMode(oldMode);
}

void CBidAskTradeWnd::FitLargeCloseFont()
{
    // m_bReady guards against re-entry: it is 0 during the fit, and every path past this test sets
    // it back to 1 at the end.
    if (m_bReady != 1) return;
    m_bReady = 0;
    // Dropped before the search, so a failed fit leaves no font sized for an older plot.
    m_pLargeCloseFont.reset();
    if (m_pQuotes && m_pCount && *m_pCount > 0) {
        if (m_nLabelWidth == 0) CalcLabelWidth();
        if (!m_strLabelSample.IsEmpty()) {
            LOGFONT lf{};
            m_MessageFont.GetLogFont(&lf);
            m_rcLargeCloseFitted = m_rcPlot;
            const int w = static_cast<int>((m_rcPlot.right - m_rcPlot.left) * 0.9);
            const int h = static_cast<int>((m_rcPlot.bottom - m_rcPlot.top) * 0.9);
            int height = 10;
            bool fitted = false;
            // Grows the height until the sample no longer fits into 90 percent of the plot, then
            // takes the one before: if 48 fits and 49 does not, the font gets 48. If even 999
            // fits, no font is made.
            for (; height < 1000; ++height) {
                lf.lfHeight = height;
                CFont font;
                if (!font.CreateFontIndirect(&lf)) break;
                CFont* old = m_MemDC.SelectObject(&font);
                SIZE extent{};
                const BOOL ok = GetTextExtent(m_strLabelSample, &extent);
                // The trial font has to leave the device context before it is destroyed at the end
                // of this round.
                m_MemDC.SelectObject(old);
                // A zero extent would never exceed the limits, so the search stops here without a
                // result.
                if (!ok || extent.cx == 0 || extent.cy == 0) break;
                if (!(extent.cx < w && extent.cy < h)) {
                    fitted = true;
                    break;
                }
            }
            if (fitted && height - 1 > 0) {
                lf.lfHeight = height - 1;
                auto font = std::make_unique<CFont>();
                if (font->CreateFontIndirect(&lf)) {
                    m_pLargeCloseFont = std::move(font);
                    m_nLargeCloseHeight = height - 1;
                }
            }
        }
    }
    m_bReady = 1;
}

void CBidAskTradeWnd::DrawGain(const RECT& rect)
{
    if (!m_pInvestment) return;
    TTransactionsGroup& group = m_pInvestment->Transactions;
    double value = 0;
    const bool total = m_nGainDisplay == 0 || m_nGainDisplay == 1;
    switch (m_nGainDisplay) {
    case 0:
        value = group.Gain[kOpenTradesMode];
        // Zero is taken as not calculated yet. GetPercentGain is called for its effect on Gain,
        // which is read again, while its return value is dropped.
        if (value == 0) {
            group.GetPercentGain(m_pInvestment->LastPrice, kOpenTradesMode);
            value = group.Gain[kOpenTradesMode];
        }
        break;
    case 1: {
        const float basis = group.GetCostBasis(kOpenTradesMode);
        // A zero cost basis gives a gain of 0 instead of a division by zero.
        value = basis == 0 ? 0.0 : group.GetGain(m_pInvestment->LastPrice, kOpenTradesMode) / basis;
        group.PercentGain[kOpenTradesMode] = value;
        break;
    }
    case 2: value = group.DayGain; break;
    case 3:
        value = m_pInvestment->PercentChange;
        if (value == 0 && m_pInvestment->NetChange != 0) value = m_pInvestment->GetPercentChange();
        break;
    default: return;
    }
    // In these modes the value is a ratio, so 0.0525 is printed as +5.25%. Zero has its own
    // branch, which prints no sign.
    const bool percent = m_nGainDisplay == 1 || m_nGainDisplay == 3;
    const char* prefix = total ? "Tot Gain: " : "Day's Gain: ";
    CString text;
    if (value == 0)
        text.Format("%s0.00%s", prefix, percent ? "%" : "");
    else if (percent)
        text.Format("%s%+0.2f%%", prefix, value * 100);
    else
        text.Format("%s%+0.2f", prefix, value);
    const COLORREF color = value < 0 ? kDownColor : value > 0 ? kUpColor : kNeutralColor;
    // Opaque, so the text stays readable over whatever has been drawn beneath it.
    const int oldMode = m_MemDC.SetBkMode(OPAQUE);
    const COLORREF oldColor = m_MemDC.SetTextColor(color);
    CFont* oldFont = m_MemDC.SelectObject(&m_LabelFont);
    RECT r{rect.left, rect.top + 8, rect.right - 15, rect.bottom};
    m_MemDC.DrawText(text, &r, DT_RIGHT);
    m_MemDC.SelectObject(oldFont);
    m_MemDC.SetTextColor(oldColor);
    m_MemDC.SetBkMode(oldMode);
}

// ---- bars, gauge and zones -----------------------------------------------------------------------

int CBidAskTradeWnd::DrawAskBidSize(const RECT& plot, BOOL paint)
{
    // The bar rectangles are laid out on first use and kept until the size area is empty again.
    if (IsEmptyArea(m_rcSizeArea)) LayoutRatioBars(plot);
    if (!m_pInvestment) return 0;
    const double ask = m_pInvestment->AskSize, bid = m_pInvestment->BidSize;
    if (ask + bid <= 0) return 0;
    // With paint off the call only answers whether there are sizes to show.
    if (!paint) return 1;
    const int saved = m_MemDC.SaveDC();
    auto fill = [&](const RECT& bar, double share, COLORREF color) {
        // The bars grow from the bottom by their share of the total: with a bid size of 300, an
        // ask size of 100 and bars 80 pixels high, they become 60 and 20.
        const int h = static_cast<int>(share * (bar.bottom - bar.top));
        const RECT r{bar.left, bar.bottom - h, bar.right, bar.bottom};
        m_MemDC.FillSolidRect(&r, color);
    };
    fill(m_rcBidBar, bid / (ask + bid), kBidColor);
    fill(m_rcAskBar, ask / (ask + bid), kAskColor);
    m_MemDC.RestoreDC(saved);
    return 1;
}

BOOL CBidAskTradeWnd::CreatePredictorGauge(const RECT& plot)
{
    ReleaseGaugeImage();
    if (!m_GaugeDC.GetSafeHdc() && !m_GaugeDC.CreateCompatibleDC(&m_MemDC)) return FALSE;
    // A strip 12 pixels wide, starting one pixel to the right of the plot.
    const RECT gauge{plot.right + 1, plot.top - 1, plot.right + 13, plot.bottom + 2};
    const int w = gauge.right - gauge.left, h = gauge.bottom - gauge.top;
    if (!m_pGaugeBitmap) m_pGaugeBitmap = new (std::nothrow) CBitmap;
    if (!m_pGaugeBitmap || w <= 2 || h <= 2 || !m_pGaugeBitmap->CreateCompatibleBitmap(&m_MemDC, w, h)) {
        ReleaseGaugeImage();
        return FALSE;
    }
    m_hOldGaugeBitmap = m_GaugeDC.SelectObject(m_pGaugeBitmap->GetSafeHandle());
    // Set only after the bitmap is in place, because DrawPredictorStrip takes a non-empty
    // rectangle as proof that the image can be copied.
    m_rcGauge = gauge;
    // For symbol class 1 the colours are turned round, with the down colour at the top.
    const bool ratio = m_nSymbolClass == 1;
    const RECT r{1, 1, w - 1, h - 1};
    const int mid = (r.top + r.bottom) / 2;
    FillGradientRect(&m_GaugeDC, RECT{r.left, r.top, r.right, mid}, ratio ? m_crDarkDown : m_crDarkUp,
                     m_crDarkMiddle, GRADIENT_FILL_RECT_V);
    FillGradientRect(&m_GaugeDC, RECT{r.left, mid, r.right, r.bottom}, m_crDarkMiddle,
                     ratio ? m_crDarkUp : m_crDarkDown, GRADIENT_FILL_RECT_V);
    const COLORREF marks[3] = {ratio ? kDownColor : kUpColor, kGaugeMiddle, ratio ? kUpColor : kDownColor};
    const int inner = r.bottom - r.top;
    for (int i = 0; i < 3; ++i) {
        // Puts the marks at a quarter, half and three quarters of the inner height: 200 pixels
        // from y 1 give 51, 101 and 151.
        const int y = r.top + inner * (i + 1) / 4;
        ::DrawLine(&m_GaugeDC, 0, y, 1, y, marks[i], PS_SOLID, 3);
        ::DrawLine(&m_GaugeDC, w - 1, y, w - 2, y, marks[i], PS_SOLID, 3);
    }
    CBrush frame(kFrameColor);
    const RECT outline{0, 0, w, h};
    m_GaugeDC.FrameRect(&outline, &frame);
    return TRUE;
}

void CBidAskTradeWnd::DrawPredictorStrip(const RECT& plot)
{
    if (IsEmptyArea(m_rcGauge) && !CreatePredictorGauge(plot)) return;
    const RECT& g = m_rcGauge;
    m_MemDC.BitBlt(g.left, g.top, g.right - g.left, g.bottom - g.top, &m_GaugeDC, 0, 0, SRCCOPY);
    double v = m_pInvestment ? m_pInvestment->RealTimeNetSignal : 0.0;
    // Turned round to agree with the reversed gauge of this symbol class.
    if (m_nSymbolClass == 1) v = -v;
    // Maps -0.9 to the bottom and 0.9 to the top. With a gauge from 10 to 190, a signal of 0 lands
    // on 100 and 0.45 on 55; stronger signals are held at the ends by the clamp.
    int y = static_cast<int>((v + 0.9) / 1.8 * (g.top - g.bottom) + g.bottom);
    y = std::clamp<int>(y, g.top, g.bottom);
    const int half = (g.bottom - g.top) / 2;
    const int d = y - g.top;
    const COLORREF top = m_nSymbolClass == 1 ? 0x0000FF : 0x00FF00;
    const COLORREF bottom = m_nSymbolClass == 1 ? 0x00FF00 : 0x0000FF;
    // Stays the middle colour if the gauge is too low to halve, which also avoids dividing by
    // zero.
    COLORREF color = kGaugeMiddle;
    if (half >= 1)
        color = d < half ? BlendColors(top, kGaugeMiddle, static_cast<double>(d) / half)
                         : BlendColors(kGaugeMiddle, bottom, static_cast<double>(d - half) / half);
    const COLORREF oldBack = m_MemDC.GetBkColor();
    // Five pixels high around y, but cut off so that it never covers the gauge's frame.
    const RECT marker{g.left + 1, std::max<int>(y - 2, g.top + 1), g.right - 1,
                      std::min<int>(y + 3, g.bottom - 1)};
    m_MemDC.FillSolidRect(&marker, color);
    // FillSolidRect changes the background colour of the device context, so the old one is put
    // back.
    m_MemDC.SetBkColor(oldBack);
}

void CBidAskTradeWnd::DrawRatioZones(const RECT& plot)
{
    const int saved = m_MemDC.SaveDC();
    // The ratio limits can lie far outside the displayed range, so the fills are clipped to the
    // plot.
    m_MemDC.IntersectClipRect(&plot);
    const double lo = m_Scan.DisplayMin, hi = m_Scan.DisplayMax;
    auto y = [&](double v) { return PriceToY(v, plot, lo, hi); };
    // Higher ratios have smaller y values. With a range of 0.5 to 1.5 over a plot from 0 to 100,
    // 0.75 lies at 75 and 1.25 at 25.
    const int y075 = y(0.75), y093 = y(0.93), y107 = y(1.07), y125 = y(1.25);
    auto band = [&](int top, int bottom, COLORREF color) {
        const RECT r{plot.left, top, plot.right, bottom};
        // A band that is turned round or has no height, as when its limits lie off the plot, is
        // skipped.
        if (r.bottom > r.top) m_MemDC.FillSolidRect(&r, color);
    };
    if (y075 < plot.bottom) band(y075, plot.bottom, m_crZoneLow);
    band(y107, y093, m_crZoneMiddle);
    band(plot.top, y125, m_crZoneHigh);
    // The gaps between the solid bands, 0.75 to 0.93 here and 1.07 to 1.25 below, are filled with
    // gradients that join the neighbouring colours.
    if (y075 > y093)
        FillGradientRect(&m_MemDC, RECT{plot.left, y093, plot.right, y075}, m_crZoneMiddle, m_crZoneLow,
                         GRADIENT_FILL_RECT_V);
    if (y107 > y125)
        FillGradientRect(&m_MemDC, RECT{plot.left, y125, plot.right, y107}, m_crZoneHigh, m_crZoneMiddle,
                         GRADIENT_FILL_RECT_V);
    m_MemDC.RestoreDC(saved);
}
