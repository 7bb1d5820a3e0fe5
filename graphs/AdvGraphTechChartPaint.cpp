// The tech chart's layout and paint: the price pane with its scale, the oscillators on their own
// scale over it, the volume pane, the price series as lines, bars or candles, the transactions as
// ring markers and the XOR drag lines.
#include <algorithm>
#include <cmath>

#include "foundation/analysis/SeriesStats.h"
#include "foundation/base/NumberFormat.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/time/TimeEx.h"
#include "graphs/AdvGraphTechChartWnd.h"
#include "graphs/TechChartIndicators.h"
#include "portfolio/Investment.h"
#include "uilib/DrawingHelpers.h"
#include "uilib/GraphFrame.h"

namespace {

constexpr int kOuterMargin = 15;
constexpr int kLeftLabelRoom = 12;
constexpr int kDateLabelRoom = 6;
// Share of the price span added above and below it: prices from 100 to 120 get 0.5 on each side.
constexpr double kPriceRangeMargin = 0.025;
// The volume scale ends at most this many standard deviations above the mean, so one extreme day
// cannot flatten the other bars.
constexpr double kVolumeCapDeviations = 2.5;
constexpr double kVolumeRounding = 100000.0;
constexpr int kCentredAverage = 6;
constexpr COLORREF kTechDarkRed = RGB(127, 0, 0);
constexpr COLORREF kTechDarkGreen = RGB(0, 127, 0);

// How an oscillator's interval is found.
enum class eOscRange { Own, Macd, Fixed, Widened };

// One oscillator: its line, the setting that shows it and how it shapes the shared scale. low and
// high count only for Fixed; for the other kinds TechChartLineMinMax finds them in the visible
// values.
struct TechOscillator {
    int line;
    int position; // in the indicator records; -1 for the Day's % range, a window member
    eOscRange kind;
    double low, high;
};

// In their drawing order.
const TechOscillator kOscillators[] = {
    {kLineAroon, kTechAroon, eOscRange::Fixed, -100, 100},
    {kLineAvgTrueRange, kTechAvgTrueRange, eOscRange::Own, 0, 0},
    {kLineChaikin, kTechChaikin, eOscRange::Fixed, -100, 100},
    {kLineDaysRange, -1, eOscRange::Widened, 0, 0},
    {kLineMACD, kTechMACD, eOscRange::Macd, 0, 0},
    {kLineMACDH, kTechMACDH, eOscRange::Macd, 0, 0},
    {kLineMassIndex, kTechMassIndex, eOscRange::Fixed, 20, 30},
    {kLineMoneyFlowIndex, kTechMoneyFlowIndex, eOscRange::Fixed, 0, 100},
    {kLineRSI, kTechRSI, eOscRange::Fixed, 0, 100},
    {kLineStochastic, kTechStochastic, eOscRange::Fixed, -100, 100},
};

int TechHeight(const RECT& r)
{
    return r.bottom - r.top;
}
int TechWidth(const RECT& r)
{
    return r.right - r.left;
}

} // namespace

// A position of -1 has no indicator record, so the Day's % range is tested through ShowDaysRange
// instead. CalcOscillatorRange and PaintOscillators repeat this test; if they differ, a line is
// drawn that had no part in the scale.
BOOL CAdvGraphTechChartWnd::IsOscillatorShown() const
{
    for (const TechOscillator& o : kOscillators)
        if (o.position < 0 ? m_State.ShowDaysRange == 1 : m_State.Settings.IsSelected(o.position))
            return TRUE;
    return FALSE;
}

BOOL CAdvGraphTechChartWnd::IsPriceSeriesShown() const
{
    const TTupleInfo<double>& s = m_State.Settings;
    return s.IsSelected(IND_CLOSE) || s.IsSelected(kTechMA1) || s.IsSelected(kTechMA2) ||
           m_State.ShowMA3 == 1 || s.IsSelected(kTechBollinger);
}

BOOL CAdvGraphTechChartWnd::HasTwoScales()
{
    return IsPriceSeriesShown() && IsOscillatorShown();
}

// Tells whether the open says anything the close does not, judged by the first 25 bars at most. A
// missing array gives TRUE without a comparison, so PaintVolume tests open and close itself first.
BOOL CAdvGraphTechChartWnd::HasDistinctOpen() const
{
    if (!m_pTimes || !m_pOpen || !m_pClose) return TRUE;
    const int n = std::min(25, m_nEntries);
    for (int i = 0; i < n; ++i)
        if (m_pOpen[i] != m_pClose[i]) return TRUE;
    return FALSE;
}

// Unites the intervals of the shown oscillators into their common scale: RSI (0 to 100) with the
// Mass Index (20 to 30) gives 0 to 100, and Aroon stretches that to -100 to 100. A line without a
// minimum and maximum is passed over; 0 to 0 means nothing set a scale.
void CAdvGraphTechChartWnd::CalcOscillatorRange()
{
    bool any = false;
    double low = 0, high = 0;
    for (const TechOscillator& o : kOscillators) {
        const bool shown =
            o.position < 0 ? m_State.ShowDaysRange == 1 : m_State.Settings.IsSelected(o.position);
        if (!shown) continue;
        double a = o.low, b = o.high;
        if (o.kind != eOscRange::Fixed && !TechChartLineMinMax(m_State.Lines[o.line], m_nVisible, &a, &b))
            continue;
        // The factor depends on the sign so that both bounds move outwards: -2 to 3 becomes -2.2
        // to 3.3, and 2 to 3 becomes 1.8 to 3.3. A plain 1.1 would raise a positive minimum and
        // cut the line off.
        if (o.kind == eOscRange::Macd) {
            a *= a < 0 ? 1.1 : 0.9;
            b *= b <= 0 ? 0.9 : 1.1;
        } else if (o.kind == eOscRange::Widened) {
            const double widen = 0.1 * b;
            a -= widen;
            b += widen;
        }
        low = any ? std::min(low, a) : a;
        high = any ? std::max(high, b) : b;
        any = true;
    }
    m_dOscMin = any ? low : 0;
    m_dOscMax = any ? high : 0;
}

// The series measured here have to match those drawn by PaintPriceSeries, otherwise a line can run
// out of the pane. When none gives a value both bounds are 0, which GetPlotRect, OnPaintChart and
// DrawTransactionMarkers read as no price scale.
void CAdvGraphTechChartWnd::CalcPriceRange()
{
    const TTupleInfo<double>& s = m_State.Settings;
    const int n = m_nVisible;
    // Bars and candles need open, high and low; if one is missing, the chart falls back to lines
    // whatever GraphType says.
    const bool lineMode = m_State.GraphType == 0 || !m_pOpen || !m_pHigh || !m_pLow;
    bool any = false;
    double low = 0, high = 0;
    const auto widen = [&](const TGraphLine<double>& line, int count) {
        double a = 0, b = 0;
        if (!TechChartLineMinMax(line, count, &a, &b)) return;
        low = any ? std::min(low, a) : a;
        high = any ? std::max(high, b) : b;
        any = true;
    };
    const auto average = [&](const TGraphLine<double>& line, int type, int period) {
        // With 65 visible bars and a period of 20 the centred average is measured over its first
        // 55 values; the rest would bring unwritten numbers into the range.
        widen(line, type == kCentredAverage ? n - period / 2 : n);
    };
    if (s.IsSelected(IND_CLOSE)) widen(m_State.CloseLine, n);
    if (lineMode) {
        if (s.IsSelected(IND_OPEN) && m_pOpen) widen(m_State.OpenLine, n);
        if (s.IsSelected(IND_HIGH) && m_pHigh) widen(m_State.HighLine, n);
        if (s.IsSelected(IND_LOW) && m_pLow) widen(m_State.LowLine, n);
    } else if (s.IsSelected(IND_CLOSE)) {
        // A bar reaches from low to high, so the close alone would give too little height. These
        // three follow the close's setting because the close line draws the whole bar.
        widen(m_State.OpenLine, n);
        widen(m_State.HighLine, n);
        widen(m_State.LowLine, n);
    }
    if (s.IsSelected(kTechMA1)) average(m_State.Lines[kLineMA1], s.MA1Type, s.MA1Period);
    if (s.IsSelected(kTechMA2)) average(m_State.Lines[kLineMA2], s.MA2Type, s.MA2Period);
    if (m_State.ShowMA3 == 1) average(m_State.Lines[kLineMA3], m_State.MA3Type, m_State.MA3Period);
    if (s.IsSelected(kTechBollinger)) {
        widen(m_State.Lines[kLineUpperBand], n);
        widen(m_State.Lines[kLineLowerBand], n);
    }
    if (s.IsSelected(kTechMedianPrice)) widen(m_State.Lines[kLineMedianPrice], n);
    if (s.IsSelected(kTechZigZag)) widen(m_State.Lines[kLineZigZag], n);
    if (!any) {
        m_dPriceMin = m_dPriceMax = 0;
        return;
    }
    double d = (high - low) * kPriceRangeMargin;
    // A flat series has no span to take a share of, so the margin comes from the price itself: 50
    // throughout gives 48.75 to 51.25.
    if (d == 0) d = kPriceRangeMargin * high;
    m_dPriceMin = low - d;
    m_dPriceMax = high + d;
}

// Percent scaling rules fractions out, as the axis values are then not prices. The callers read
// the investment's FractionMode and PriceDecimals without a check of their own, so the test of the
// pointer has to stay.
BOOL CAdvGraphTechChartWnd::UsePriceFractions() const
{
    return m_pProgMngr && m_pProgMngr->m_bUseDataFeedPriceFormat && m_State.GraphScaling != 2 &&
           m_pInvestment;
}

CString CAdvGraphTechChartWnd::PriceFormat() const
{
    return m_bOtc ? "%0.4f" : "%0.2f";
}

int CAdvGraphTechChartWnd::TextWidth(CFont* font, const CString& text)
{
    if (!m_MemDC.GetSafeHdc() || text.IsEmpty()) return 0;
    CFont* old = m_MemDC.SelectObject(font);
    const int width = m_MemDC.GetTextExtent(text).cx;
    m_MemDC.SelectObject(old);
    return width;
}

int CAdvGraphTechChartWnd::LabelHeight()
{
    if (!m_MemDC.GetSafeHdc()) return m_nLabelFontHeight;
    CFont* old = m_MemDC.SelectObject(&m_LabelFont);
    const int height = m_MemDC.GetTextExtent(CString("0")).cy;
    m_MemDC.SelectObject(old);
    return height;
}

// m_rcGraph keeps the whole client area; the margins come off rect only. An empty label reuses the
// last one, so the left margin stays as it was. A label 40 pixels wide takes 52 pixels on the left
// unless m_nLabelGap is larger.
void CAdvGraphTechChartWnd::GetGraphRect(RECT* rect, const CString& label, BOOL withMargins)
{
    if (!rect) return;
    GetScaledClientRect(rect, TRUE, TRUE);
    m_rcGraph = *rect;
    if (!withMargins) return;
    if (!label.IsEmpty()) m_strLastLabel = label;
    // The frame writes the left labels from 12 pixels left of the plot and the dates in a cell
    // 6 pixels taller than the text below it: the margins leave room for both.
    rect->left += std::max(m_nLabelGap, TextWidth(&m_LabelFont, m_strLastLabel) + kLeftLabelRoom);
    rect->top += m_nTitleHeight + 6;
    rect->right -= kOuterMargin;
    rect->bottom -= std::max(kOuterMargin, LabelHeight() + kDateLabelRoom);
}

// The margins follow from the label texts, so the price range and m_dVolumeMax have to be known
// before the call. The drag lines and the markers call it again after painting and get the same
// plot as long as those values and the settings stand.
void CAdvGraphTechChartWnd::GetPlotRect(RECT* rect)
{
    if (!rect) return;
    CString label = "0";
    if (!(m_dPriceMax == 0 && m_dPriceMin == 0)) {
        // The lowest label is the longer one when it is negative (percent scaling).
        for (double bound : {m_dPriceMax, m_dPriceMin}) {
            CString text;
            if (UsePriceFractions())
                FormatPriceFraction(bound, m_pInvestment->FractionMode, m_pInvestment->PriceDecimals, text);
            else
                text.Format(PriceFormat(), bound);
            if (bound == m_dPriceMax || text.GetLength() > label.GetLength()) label = text;
        }
    }
    if (m_State.Settings.IsSelected(IND_VOLUME) && m_pVolume) {
        CString volume;
        volume.Format("%0.0f", m_dVolumeMax / 1000.0);
        if (volume.GetLength() > label.GetLength()) label = volume;
    }
    GetGraphRect(rect, label, TRUE);
    m_nRightLabelWidth = 0;
    if (HasTwoScales()) {
        if (m_dOscMax == 0 && m_dOscMin == 0) CalcOscillatorRange();
        CString right;
        right.Format(PriceFormat(), std::max(std::fabs(m_dOscMax), std::fabs(m_dOscMin)));
        // The outer margin of 15 is already off the rectangle, so only the rest of the label and a
        // gap of 5 are taken: a label of 40 pixels takes 30 more, 45 in all.
        m_nRightLabelWidth = TextWidth(&m_LabelFont, right) - 15 + 5;
        rect->right -= m_nRightLabelWidth;
    }
}

// Cuts rect down to the price pane (part 0) or the volume pane (part 1), which gets a quarter of
// the height less a gap. A plot 288 high gives a price pane from 0 to 208 and a volume pane from
// 225 to 288. Without volume the price pane is the whole plot and the volume pane is empty.
void CAdvGraphTechChartWnd::SplitVolumePane(RECT* rect, int part) const
{
    if (!rect) return;
    const bool volume = m_State.Settings.IsSelected(IND_VOLUME) && m_pVolume;
    if (!volume) {
        if (part == 1) rect->top = rect->bottom;
        return;
    }
    const int h = TechHeight(*rect);
    const int quarter = static_cast<int>(0.25 * h);
    const int rest = h - quarter;
    if (part == 1) {
        rect->top = rect->bottom - quarter + h / 72 + 5;
    } else {
        rect->bottom = rect->top + rest - (rest / 72 + 5);
    }
}

void CAdvGraphTechChartWnd::DrawFrame(stGraphFrame& frame)
{
    for (stGraphAxis& axis : frame.Axes)
        axis.Font = &m_LabelFont;
    DrawChartFrame(&m_MemDC, frame);
}

void CAdvGraphTechChartWnd::DrawLine(int x1, int y1, int x2, int y2, COLORREF color, int width)
{
    CPen pen(PS_SOLID, width, color);
    CPen* old = m_MemDC.SelectObject(&pen);
    m_MemDC.MoveTo(x1, y1);
    m_MemDC.LineTo(x2, y2);
    m_MemDC.SelectObject(old);
}

// The order is fixed: the ranges come before the layout because label widths decide the margins,
// and the price series comes last so that it lies on top. The result stays in the memory DC until
// UpdateChart invalidates the window.
void CAdvGraphTechChartWnd::OnPaintChart()
{
    if (!m_MemDC.GetSafeHdc() || !m_pClose || m_nVisible < 1) return;
    const TTupleInfo<double>& s = m_State.Settings;
    const BOOL logScale = m_State.GraphScaling == 1;
    // The lines on the price scale share one pair of bounds, so they get the same log flag. The
    // volume line is not among them; PaintVolume sets its flag to FALSE.
    for (TGraphLine<double>* line :
         {&m_State.CloseLine, &m_State.OpenLine, &m_State.HighLine, &m_State.LowLine})
        line->m_bLogScale = logScale;
    for (int l :
         {kLineMA1, kLineMA2, kLineMA3, kLineUpperBand, kLineLowerBand, kLineMedianPrice, kLineZigZag})
        m_State.Lines[l].m_bLogScale = logScale;
    const bool volume = s.IsSelected(IND_VOLUME) && m_pVolume;
    m_dVolumeMax = 0;
    if (volume) {
        double low = 0;
        TechChartLineMinMax(m_State.VolumeLine, m_nVisible, &low, &m_dVolumeMax);
    }
    CalcPriceRange();
    m_dOscMin = m_dOscMax = 0;
    CalcOscillatorRange();

    RECT plot{};
    GetPlotRect(&plot);
    RECT pricePane = plot;
    SplitVolumePane(&pricePane, 0);
    const int bars = m_nVisible;
    const int half = TechWidth(plot) / bars / 2;
    const LONGLONG* dates = m_pTimes ? m_pTimes : m_pDates;

    // Date labels: as many as fit at twice a sample's width, an even number of bars between them.
    int dateLabels = 0;
    const int sampleWidth = TextWidth(&m_LabelFont, CTime::GetCurrentTime().Format("%x"));
    if (sampleWidth > 0) {
        dateLabels = TechWidth(plot) / (2 * sampleWidth);
        // The count gets the same parity as the bars: for 21 bars, 6 labels drop to 5. The floor
        // of 5 is applied after this, and the upper limit then keeps a chart of 3 bars at 3
        // labels.
        while (dateLabels > 1 && (bars - dateLabels) % 2 != 0)
            --dateLabels;
        dateLabels = std::clamp(std::max(dateLabels, 5), 1, bars);
    }

    stGraphFrame frame;
    frame.Rect = pricePane;
    frame.Margins = RECT{half, 0, half, 0};
    frame.BorderColor = 0;
    stGraphAxis& y = frame.Axes[1];
    y.RangeFirst = m_dPriceMax;
    y.RangeSecond = m_dPriceMin;
    // One division for each 25 pixels, but at least 5: a pane 300 high gets 12, one 100 high gets
    // 5.
    y.Divisions = std::max(5, TechHeight(pricePane) * 11 / 275);
    y.LabelFormat = PriceFormat();
    y.FractionMode = UsePriceFractions() ? m_pInvestment->FractionMode : -1;
    if (UsePriceFractions()) y.FractionDecimals = m_pInvestment->PriceDecimals;
    y.Logarithmic = logScale ? 1 : 0;
    y.ShowGrid = m_State.HLines;
    y.Margins = RECT{-half, 0, -half, 0};
    y.LabelSide = 1;
    stGraphAxis& x = frame.Axes[0];
    if (!volume && dates) {
        x.Times = dates;
        x.TimeCount = bars;
        x.TimesShown = dateLabels;
    } else {
        x.Divisions = dateLabels;
    }
    x.ShowGrid = m_State.VLines;
    for (stGraphAxis& axis : frame.Axes) {
        axis.GridColor = m_State.GridLines;
        axis.GridPenStyle = PS_DOT;
    }

    const bool priceShown = !(m_dPriceMax == 0 && m_dPriceMin == 0);
    const bool oscillators = IsOscillatorShown() != FALSE;
    // With oscillators but no price range this frame is left out; the oscillator frame, a copy of
    // it, then brings the dates and the left labels.
    if (!oscillators || priceShown) DrawFrame(frame);
    if (oscillators) {
        stGraphFrame osc = frame;
        stGraphAxis& a = osc.Axes[1];
        a.RangeFirst = m_dOscMax;
        a.RangeSecond = m_dOscMin;
        a.LabelFormat = PriceFormat();
        // The percent sign is added when the Day's % range is the only oscillator shown, since
        // with others the scale is shared. The doubled sign is how a printf format writes one.
        bool daysOnly = m_State.ShowDaysRange == 1;
        for (const TechOscillator& o : kOscillators)
            if (o.position >= 0 && s.IsSelected(o.position)) daysOnly = false;
        if (daysOnly) a.LabelFormat += "%%";
        a.FractionMode = -1;
        a.LabelSide = priceShown ? 2 : 1;
        a.Logarithmic = 0;
        a.ShowGrid = logScale ? 0 : m_State.HLines;
        if (priceShown) {
            // The price frame drew the dates and the vertical grid already.
            osc.Axes[0].Times = nullptr;
            osc.Axes[0].TimesShown = 0;
            osc.Axes[0].Divisions = 0;
            osc.Axes[0].ShowGrid = 0;
            osc.Axes[0].ShowLabels = 0;
        }
        DrawFrame(osc);
        PaintOscillators(pricePane);
    }
    if (volume) {
        RECT volumePane = plot;
        SplitVolumePane(&volumePane, 1);
        // The copy keeps the grid and margins of the price frame; the dates held back from that
        // frame go in here, below the lower pane.
        stGraphFrame v = frame;
        if (dates) {
            v.Axes[0].Times = dates;
            v.Axes[0].TimeCount = bars;
            v.Axes[0].TimesShown = dateLabels;
            v.Axes[0].Divisions = 0;
        }
        v.Rect = volumePane;
        PaintVolume(volumePane, v);
    }
    PaintPriceSeries(pricePane);
}

// The saved DC state confines the clipping to this method, so the price series painted later is
// not cut. A return inside the loop would leave the clip in place.
void CAdvGraphTechChartWnd::PaintOscillators(const RECT& pane)
{
    const int saved = m_MemDC.SaveDC();
    m_MemDC.IntersectClipRect(&pane);
    const double range = m_dOscMax - m_dOscMin;
    for (const TechOscillator& o : kOscillators) {
        const bool shown =
            o.position < 0 ? m_State.ShowDaysRange == 1 : m_State.Settings.IsSelected(o.position);
        if (!shown) continue;
        TGraphLine<double>& line = m_State.Lines[o.line];
        line.Draw(&m_MemDC, pane, m_dOscMin, m_dOscMax, 0, 0, 0);
        // The reference lines stand in for the grid and are left out when horizontal grid lines
        // are on. The test for a zero range also guards the division below.
        if (m_State.HLines || range == 0) continue;
        int yRef = -1;
        if (o.line == kLineAroon)
            yRef = pane.top + TechHeight(pane) / 2;
        else if (o.line == kLineRSI || o.line == kLineStochastic)
            yRef = pane.top + static_cast<int>(50.0 * TechHeight(pane) / range);
        if (yRef >= 0) DrawLine(pane.left, yRef, pane.right, yRef, line.m_crColor, 1);
    }
    m_MemDC.RestoreDC(saved);
}

// The axis is labelled in thousands while the bars are drawn against the full numbers, both from
// the same low and high. Without a mean or an interval not even the frame is drawn; a failed
// deviation counts as 0, which caps the scale at the mean.
void CAdvGraphTechChartWnd::PaintVolume(const RECT& pane, stGraphFrame& frame)
{
    const int n = m_nVisible;
    double mean = 0, deviation = 0, low = 0, high = 0;
    if (!CalcMean(m_State.VolumeLine.m_pValues, n, &mean) ||
        !TechChartLineMinMax(m_State.VolumeLine, n, &low, &high))
        return;
    if (!CalcStdDev(m_State.VolumeLine.m_pValues, n, &deviation, mean)) deviation = 0;
    // With a mean of 1,000,000, a deviation of 400,000 and a peak of 5,000,000 the scale ends at
    // 2,000,000. The step below adds 100,000, so the top of the axis is 2100.
    high = std::min(high, mean + kVolumeCapDeviations * deviation);
    if (high > kVolumeRounding) {
        low = std::trunc(low);
        high = std::trunc(high) + (high != 0 ? kVolumeRounding : 0);
    }
    const int labelHeight = std::max(1, LabelHeight());
    stGraphAxis& y = frame.Axes[1];
    y.RangeFirst = high / 1000.0;
    y.RangeSecond = low / 1000.0;
    y.Divisions = std::max(2, static_cast<int>(std::lround(TechHeight(pane) / (1.1 * labelHeight))));
    y.LabelFormat = "%0.0f";
    y.FractionMode = -1;
    y.LabelSide = 1;
    y.Logarithmic = 0;
    DrawFrame(frame);

    TMoneyFlowData<double> style;
    style.pDC = &m_MemDC;
    style.SetRect(pane);
    style.minValue = low;
    style.maxValue = high;
    m_State.VolumeLine.m_bLogScale = FALSE;
    // Where open and close are equal there is no rise or fall to colour by, so plain bars are
    // drawn.
    if (!m_pOpen || !m_pClose || !HasDistinctOpen()) {
        m_State.VolumeLine.DrawBars(&style, 0, RGB(0, 0, 0));
        return;
    }
    const bool ruled = m_State.VolumeFillRule == 1 || m_State.VolumeFillRule == 2;
    m_State.VolumeLine.m_crUp = ruled ? m_State.VolUp : m_State.VolumeLine.m_crColor;
    m_State.VolumeLine.m_crDown = ruled ? m_State.VolDown : m_State.VolumeLine.m_crColor;
    m_State.VolumeLine.m_crUnchanged = ruled ? m_State.VolNoChange : m_State.VolumeLine.m_crColor;
    style.nStyle = m_State.VolumeFillRule;
    style.pClose = m_pClose;
    style.pOpen = m_pOpen;
    style.pHigh = m_pHigh;
    style.pLow = m_pLow;
    m_State.VolumeLine.DrawUpDownBars(&style, 0);
}

void CAdvGraphTechChartWnd::PaintPriceSeries(const RECT& pane)
{
    const TTupleInfo<double>& s = m_State.Settings;
    const double low = m_dPriceMin, high = m_dPriceMax;
    const bool lineMode = m_State.GraphType == 0 || !m_pOpen || !m_pHigh || !m_pLow;
    if (s.IsSelected(IND_CLOSE)) {
        if (lineMode) {
            m_State.CloseLine.Draw(&m_MemDC, pane, low, high, 0, 0, 0);
        } else {
            TMoneyFlowData<double> style;
            style.pDC = &m_MemDC;
            style.SetRect(pane);
            // The line copies are used, not m_pOpen and its fellows: under percent scaling the
            // copies hold percentages, as the bounds do, while the members still hold prices.
            style.pClose = m_State.CloseLine.m_pValues;
            style.pOpen = m_State.OpenLine.m_pValues;
            style.pHigh = m_State.HighLine.m_pValues;
            style.pLow = m_State.LowLine.m_pValues;
            style.minValue = low;
            style.maxValue = high;
            if (m_State.GraphType == 2) {
                m_State.CloseLine.m_crUp = m_State.CandleUp;
                m_State.CloseLine.m_crDown = m_State.CandleDown;
                style.bCandles = 1;
            }
            m_State.CloseLine.DrawPriceBars(&style);
        }
    }
    if (lineMode) {
        if (s.IsSelected(IND_OPEN) && m_pOpen) m_State.OpenLine.Draw(&m_MemDC, pane, low, high, 0, 0, 0);
        if (s.IsSelected(IND_HIGH) && m_pHigh) m_State.HighLine.Draw(&m_MemDC, pane, low, high, 0, 0, 0);
        if (s.IsSelected(IND_LOW) && m_pLow) m_State.LowLine.Draw(&m_MemDC, pane, low, high, 0, 0, 0);
    }
    const auto average = [&](int line, int type, int period) {
        const int trailing = type == kCentredAverage ? period / 2 + 1 : 0;
        TGraphLine<double>& l = m_State.Lines[line];
        if (trailing == 0) {
            l.Draw(&m_MemDC, pane, low, high, 0, 0, 0);
            return;
        }
        // The unwritten last values stay off the chart: the line keeps its slots but fewer points.
        const int shown = l.m_nShown;
        // Draw gets the full slot count and, separately, the number of last values to leave out:
        // 11 for a period of 20. m_nShown is put back so that the change does not outlast the
        // call.
        l.m_nShown = l.m_nCount;
        l.Draw(&m_MemDC, pane, low, high, 0, trailing, 0);
        l.m_nShown = shown;
    };
    if (s.IsSelected(kTechMA1)) average(kLineMA1, s.MA1Type, s.MA1Period);
    if (s.IsSelected(kTechMA2)) average(kLineMA2, s.MA2Type, s.MA2Period);
    if (m_State.ShowMA3 == 1) average(kLineMA3, m_State.MA3Type, m_State.MA3Period);
    if (s.IsSelected(kTechBollinger)) {
        m_State.Lines[kLineUpperBand].Draw(&m_MemDC, pane, low, high, 0, 0, 0);
        m_State.Lines[kLineLowerBand].Draw(&m_MemDC, pane, low, high, 0, 0, 0);
    }
    if (s.IsSelected(kTechMedianPrice))
        m_State.Lines[kLineMedianPrice].Draw(&m_MemDC, pane, low, high, 0, 0, 0);
    if (s.IsSelected(kTechZigZag)) m_State.Lines[kLineZigZag].Draw(&m_MemDC, pane, low, high, 0, 0, 0);
}

// Slots 0 and 1 hold the price pane's lines, 2 and 3 the volume pane's. Handing over the last
// rectangle with the new one lets the XOR drawing remove the old line in the same call. A null
// rectangle empties its slot, so nothing counts as drawn there next time.
void CAdvGraphTechChartWnd::DrawDragPair(int first, const RECT* horizontal, const RECT* vertical)
{
    CBrush brush(m_State.DragLines);
    const SIZE one{1, 1};
    const RECT* next[2] = {horizontal, vertical};
    for (int i = 0; i < 2; ++i) {
        // The last rectangle is copied first: its slot takes the new one.
        RECT last{};
        const RECT* previous = m_pLastDrag[first + i] ? &(last = *m_pLastDrag[first + i]) : nullptr;
        m_MemDC.DrawDragRect(next[i], one, previous, one, &brush, &brush);
        if (next[i]) m_rcDrag[first + i] = *next[i];
        m_pLastDrag[first + i] = next[i] ? &m_rcDrag[first + i] : nullptr;
    }
}

// Each line is two pixels thick: y = 100 gives a rectangle from 99 to 101. Below the price pane
// the horizontal line is dropped here and drawn by DrawVolumeDragLines if the point is inside the
// volume pane; in the gap between them only the vertical line is left.
void CAdvGraphTechChartWnd::DrawDragLines(const RECT& plot, CPoint point)
{
    if (!m_MemDC.GetSafeHdc()) return;
    RECT pane = plot;
    SplitVolumePane(&pane, 0);
    const RECT horizontal{plot.left, point.y - 1, plot.right, point.y + 1};
    const RECT vertical{point.x - 1, plot.top, point.x + 1, pane.bottom};
    DrawDragPair(0, point.y > pane.bottom ? nullptr : &horizontal, &vertical);
    if (m_State.Settings.IsSelected(IND_VOLUME) && m_pVolume) DrawVolumeDragLines(plot, point);
}

void CAdvGraphTechChartWnd::DrawVolumeDragLines(const RECT& plot, CPoint point)
{
    RECT pane = plot;
    SplitVolumePane(&pane, 1);
    const RECT horizontal{plot.left, point.y - 1, plot.right, point.y + 1};
    const RECT vertical{point.x - 1, pane.top, point.x + 1, pane.bottom};
    const bool inside = point.y >= pane.top && point.y < pane.bottom;
    DrawDragPair(2, inside ? &horizontal : nullptr, &vertical);
}

// Each draw removes the previous lines, so moving them to (-10, -10), outside the drawing area,
// erases them. The slots then hold rectangles off the surface, and a second call changes nothing
// visible.
void CAdvGraphTechChartWnd::EraseDragLines()
{
    if (!m_pLastDrag[0] && !m_pLastDrag[1] && !m_pLastDrag[2] && !m_pLastDrag[3]) return;
    RECT plot{};
    GetPlotRect(&plot);
    DrawDragLines(plot, CPoint(-10, -10));
}

// Relies on the bounds left by the last OnPaintChart, so it has to be called after it.
// Transactions without shares, and those before the first or after the last visible bar, get no
// marker.
void CAdvGraphTechChartWnd::DrawTransactionMarkers()
{
    const LONGLONG* dates = m_pDates;
    if (!dates || !m_pInvestment || m_nVisible < 1 || (m_dPriceMax == 0 && m_dPriceMin == 0)) return;
    TTransactionsGroup& group = m_pInvestment->Transactions;
    if (!group.Transactions || group.TransactionCount < 1) return;
    RECT plot{};
    GetPlotRect(&plot);
    RECT pane = plot;
    SplitVolumePane(&pane, 0);
    const int bars = m_nVisible;
    const double slot = static_cast<double>(TechWidth(plot)) / bars;
    double low = m_dPriceMin, high = m_dPriceMax;
    const bool logScale = m_State.GraphScaling == 1;
    // Bounds and price are all turned into logarithms, after which a linear mapping gives the
    // right height. Values of 0 or less have no logarithm and become 0.
    if (logScale) {
        low = low > 0 ? std::log10(low) : 0;
        high = high > 0 ? std::log10(high) : 0;
    }
    CGdiObject* oldBrush = m_MemDC.SelectStockObject(NULL_BRUSH);
    for (int t = 0; t < group.TransactionCount; ++t) {
        TTransaction& tr = group.Transactions[t];
        if (tr.Shares <= 0) continue;
        const LONGLONG day = GetPeriodBoundary(tr.Date, 1, 2).GetTime();
        if (day < GetPeriodBoundary(CTime(dates[0]), 1, 2).GetTime() || day > dates[bars - 1]) continue;
        int bar = 0;
        // Finds the first bar that is not earlier than the day, so a trade dated between two bars
        // goes to the later one. This needs ascending dates.
        while (bar < bars - 1 && dates[bar] < day)
            ++bar;
        // Bar centres lie half a slot inside the edges: with 21 bars over 210 pixels, bar 0 is at
        // 5, bar 10 at 105 and bar 20 at 205. A single bar is handled apart because bars - 1 would
        // be a zero divisor.
        const int x =
            bars == 1 ? static_cast<int>(plot.left + slot / 2)
                      : static_cast<int>(plot.left + slot / 2 +
                                         static_cast<double>(bar) / (bars - 1) * (TechWidth(plot) - slot));
        double price = tr.CalcAvgSharePrice();
        // The price has to be converted like the lines it is drawn on: with a base of 50, a price
        // of 60 becomes 20 percent.
        if (m_State.GraphScaling == 2 && m_dPercentBase != 0)
            price = (price - m_dPercentBase) / m_dPercentBase * 100.0;
        if (logScale) price = price > 0 ? std::log10(price) : 0;
        const int y = static_cast<int>(
            ValueToPixel(price, low, high, static_cast<double>(pane.bottom), static_cast<double>(pane.top)));
        // The outer rings are red for selling and green for buying. The inner rings differ for
        // short trades: a short sale is red around green, a cover green around red.
        const COLORREF outer =
            tr.Action == kActionSellLong || tr.Action == kActionShortSell ? kTechDarkRed : kTechDarkGreen;
        const COLORREF inner = tr.Action == kActionShortSell    ? kTechDarkGreen
                               : tr.Action == kActionCoverShort ? kTechDarkRed
                                                                : outer;
        CPen outerPen(PS_SOLID, 2, outer), innerPen(PS_SOLID, 2, inner);
        CPen* oldPen = m_MemDC.SelectObject(&outerPen);
        for (int size : {12, 10})
            m_MemDC.Ellipse(x - size / 2, y - size / 2, x + size / 2, y + size / 2);
        m_MemDC.SelectObject(&innerPen);
        for (int size : {4, 2})
            m_MemDC.Ellipse(x - size / 2, y - size / 2, x + size / 2, y + size / 2);
        m_MemDC.SelectObject(oldPen);
    }
    if (oldBrush) m_MemDC.SelectObject(oldBrush);
}
