// The two panes of the prediction graph, drawn into the window's off-screen image by the view's
// workers: the price pane first, as it leaves the volume range and the left axis width the volume
// pane uses.
#include <algorithm>
#include <cmath>

#include "foundation/analysis/MathHelpers.h"
#include "foundation/system/COMContainer.h"
#include "interfaces/IGeneticNN.h"
#include "interfaces/ISynaptorData.h"
#include "platform/gui/SystemMetrics.h"
#include "servers/zevaadvviews/PredictionGraphWnd.h"
#include "uilib/DrawingHelpers.h"
#include "uilib/MoneyFlowData.h"

namespace {

constexpr double kZigZagThreshold = 0.05;
// The limit itself still prints in full: 10000 gives "10000", while 25000 gives "25" in thousands.
constexpr int kThousandsAbove = 10000;
constexpr int kMarkerOverhang = 5;
constexpr int kMinimumLabels = 5;
constexpr int kSplitterHalfHeight = 2;

// The evaluation period and the test entries of the open file's engines; 0 for what is missing.
void ReadPeriods(CCOMContainer* container, int* evaluation, int* test)
{
    *evaluation = *test = 0;
    IGeneticNN* engine = container ? container->m_pGeneticNN : nullptr;
    // A missing engine or an unreadable evaluation period raises _com_error, whereas missing
    // network data or test entries merely leave test at 0.
    if (!engine) _com_issue_error(E_POINTER);
    ThrowIfFailed(engine->get_EvaluationPeriod(evaluation));
    CCOMContainer networks;
    if (SUCCEEDED(engine->get_NNsData(&networks)) && networks.m_pSynaptorData)
        if (FAILED(networks.m_pSynaptorData->get_TestEntries(test))) *test = 0;
    networks.ReleaseAll();
}

// Expects minimum and maximum to be seeded by the caller. A null or empty array leaves them
// unchanged, so lines without values do not affect the range.
void WidenOver(const float* values, int count, float* minimum, float* maximum)
{
    if (values && count > 0) GetMinMax(values, values + count, minimum, maximum, 2);
}

} // namespace

// On TRUE the pane is marked as being drawn and EndPane must follow on every way out. The FALSE
// returns come before the mark is set and need no EndPane. An image that does not exist yet is
// requested through SetOwner.
BOOL CPredictionGraphWnd::BeginPane()
{
    if (!GetSafeHwnd()) return FALSE;
    if (!m_MemDC.GetSafeHdc()) SetOwner(m_pOwner);
    if (!m_MemDC.GetSafeHdc()) return FALSE;
    m_bDrawing = TRUE;
    WaitWhileGraphBusy(-1);
    m_MemDC.SelectClipRgn(nullptr);
    return TRUE;
}

void CPredictionGraphWnd::EndPane()
{
    // The clip set for the plot would otherwise stay in the shared device context and cut off
    // whatever is drawn next.
    m_MemDC.SelectClipRgn(nullptr);
    m_bDrawing = FALSE;
}

float CPredictionGraphWnd::CalcVolumeRange()
{
    // The scope operator picks the free function; without it the name would resolve to this
    // member. The range is kept in m_VolumeRange, which DrawVolumePane scales by.
    return ::CalcVolumeRange(m_VolumeLine.m_pValues, m_VolumeLine.m_nCount, &m_VolumeRange);
}

// Settles the left axis width, then the rectangles, then the price range, and only then draws,
// since each step needs the one before. With mode 1 and count 0 the combined line is shown;
// otherwise the count solutions in list are.
void CPredictionGraphWnd::DrawPricePane(int mode, int count, const int* list)
{
    if (!BeginPane()) return;
    const int h = m_PriceLine.m_nCount;
    if (h < 1 || !m_PriceLine.m_pValues) {
        EndPane();
        return;
    }
    GetScaledClientRect(&m_rcClient, FALSE, FALSE);
    // The price line covers the last h entries of the full history: with 500 entries and a line of
    // 120, the open, high and low arrays are read from index 380.
    const int first = m_nEntries - h;

    float vmax = CalcVolumeRange();
    // Without any volume the label width is estimated from prices instead: the maximum kept from
    // the previous drawing, or else the highest high or close in view.
    if (vmax == 0) {
        if (m_fPriceMax > 0) {
            vmax = m_fPriceMax;
        } else {
            const float* source = m_pHigh ? m_pHigh : m_pClose;
            if (source && first >= 0) vmax = *std::max_element(source + first, source + first + h);
        }
    }
    {
        CFont* old = m_MemDC.SelectObject(&m_Font);
        const int divisor = vmax > kThousandsAbove ? 1000 : 1;
        CString volumeText, priceText;
        volumeText.Format("%i", static_cast<int>(vmax / divisor));
        priceText.Format("%0.2f", static_cast<double>(m_PriceLine.m_pValues[0]));
        // Both panes share one left axis width, so the wider of a sample volume label and a sample
        // price label decides it.
        const int widest =
            std::max(m_MemDC.GetTextExtent(volumeText).cx, m_MemDC.GetTextExtent(priceText).cx);
        m_MemDC.SelectObject(old);
        // With a margin of 6 and a widest text of 31 pixels the axis takes 50.
        m_dLeftAxisWidth = m_dMargin + widest + 13;
        m_nLeftStripWidth = static_cast<int>(m_dLeftAxisWidth);
        m_bRedraw = TRUE;
    }

    RECT r{};
    GetScaledClientRect(&r, TRUE, FALSE);
    // m_dSplitRatio is the volume pane's share of the height: with a ratio of 0.25, a bottom of
    // 400 and a pane gap of 10, the price frame ends at 290.
    const CRect frame(static_cast<int>(r.left + m_dLeftAxisWidth), static_cast<int>(r.top + m_dTopGap),
                      static_cast<int>(r.right - m_dRightGap),
                      static_cast<int>((1 - m_dSplitRatio) * r.bottom - m_dPaneGap));
    m_rcUnscaledPlot =
        CRect(r.left, static_cast<int>(r.top + m_dTopGap), static_cast<int>(r.right / m_dHScale),
              static_cast<int>(frame.bottom + m_dPaneGap));
    CRect plot = frame;
    plot.DeflateRect(static_cast<int>(m_dMargin), static_cast<int>(m_dMargin));
    m_rcPlot = plot;
    m_nPlotWidth = plot.Width();

    // Bars need open, high and low; if one is missing the price falls back to the plain line,
    // whatever graph type is chosen.
    const int barType = m_pOpen && m_pHigh && m_pLow ? m_nGraphType : 0;
    float minimum, maximum;
    // For bar types the range comes from highs and lows, as closes alone would let the bars run
    // out of the plot.
    if (m_nGraphType != 0 && m_pHigh && m_pLow && first >= 0) {
        minimum = maximum = m_pHigh[first];
        WidenOver(m_pHigh + first, h, &minimum, &maximum);
        WidenOver(m_pLow + first, h, &minimum, &maximum);
    } else {
        minimum = maximum = m_PriceLine.m_pValues[0];
        WidenOver(m_PriceLine.m_pValues, h, &minimum, &maximum);
    }
    const bool combined = mode == 1 && count == 0;
    if (combined) WidenOver(m_CombinedLine.m_pValues, m_CombinedLine.m_nCount, &minimum, &maximum);
    // Each listed solution widens the range before anything is drawn, because the clip to the plot
    // would cut off curves beyond it. Solutions without a line are skipped.
    for (int i = 0; i < count && list; ++i)
        if (TGraphLine<float>* line = SolutionLine(list[i]))
            WidenOver(line->m_pValues, line->m_nCount, &minimum, &maximum);
    // The plot edges passed here are those of the previous drawing; they are replaced further
    // down.
    PadPriceRange(&minimum, &maximum, m_nPrevPlotBottom, m_nPrevPlotTop);
    m_fPriceMin = minimum;
    m_fPriceMax = maximum;

    // Null times leave this frame without date labels; the volume pane below carries them for
    // both.
    DrawFrame(frame, minimum, maximum, "%0.2f", nullptr, 0);
    DrawSplitter();

    m_MemDC.IntersectClipRect(&plot);
    if (barType == 0) {
        m_PriceLine.DrawShifted(&m_MemDC, plot, minimum, maximum, 0, m_nFutureSlots);
    } else {
        TMoneyFlowData<float> style;
        style.pDC = &m_MemDC;
        style.SetRect(plot);
        style.minValue = minimum;
        style.maxValue = maximum;
        style.nTrailing = m_nFutureSlots;
        style.bCandles = barType == 2 ? 1 : 0;
        // The price line already starts at the first visible entry, so only the full-history
        // arrays are offset by first.
        style.pClose = m_PriceLine.m_pValues;
        style.pOpen = m_pOpen + first;
        style.pHigh = m_pHigh + first;
        style.pLow = m_pLow + first;
        m_PriceLine.DrawPriceBars(&style);
    }
    if (m_bShowZigZag) {
        BuildZigZagLine(m_PriceLine.m_pValues, h, m_ZigZagLine.m_pValues, m_ZigZagLine.m_nCount,
                        kZigZagThreshold);
        m_ZigZagLine.DrawShifted(&m_MemDC, plot, minimum, maximum, 1, m_nFutureSlots);
    }
    if (m_bShowPredicted) {
        if (combined) m_CombinedLine.Draw(&m_MemDC, plot, minimum, maximum, 0, 0, 0);
        // Runs backwards so that the first solution in the list is drawn last and lies on top.
        for (int i = count - 1; i >= 0 && list; --i)
            if (TGraphLine<float>* line = SolutionLine(list[i]))
                line->Draw(&m_MemDC, plot, minimum, maximum, 0, 0, 0);
    }

    // Slots are counted from the combined line even when it is not shown. There is one more
    // interval than slots: a 606-pixel plot with 100 slots gives 6 pixels each.
    const int slots = m_CombinedLine.m_nCount;
    m_dSlotWidth = static_cast<double>(m_nPlotWidth) / (slots + 1);
    m_nPrevPlotBottom = plot.bottom;
    m_nPrevPlotTop = plot.top;

    int evaluation = 0, test = 0;
    ReadPeriods(m_pContainer, &evaluation, &test);
    const TPeriodMarkers k = CalcPeriodMarkers(slots, evaluation, test);
    const auto x = [&](int slot) { return PriceMarkerX(plot.left, plot.right, slot, slots, m_dSlotWidth); };
    const int xGreen = x(k.green);
    // A position of 0 means no marker. Yellow and red are left out when their slot lies past the
    // price line: with h at 120, a yellow slot of 125 is not drawn.
    const int xYellow = k.yellow <= h ? x(k.yellow) : 0;
    const int xRed = k.red <= h && k.red > 0 ? x(k.red) : 0;
    // The markers reach beyond the plot at top and bottom, so the clip has to go first.
    m_MemDC.SelectClipRgn(nullptr);
    const int top = plot.top - kMarkerOverhang, bottom = plot.bottom + kMarkerOverhang;
    // Drawn from red to green, so where markers fall on the same column green remains visible.
    if (xRed > 0) DrawMarkerLine(xRed, top, xRed, bottom, kMarkerRed, PS_SOLID);
    if (xYellow > 0) DrawMarkerLine(xYellow, top, xYellow, bottom, kMarkerYellow, PS_SOLID);
    if (xGreen > 0) DrawMarkerLine(xGreen, top, xGreen, bottom, kMarkerGreen, PS_SOLID);
    EndPane();
}

// Relies on DrawPricePane having run before, for m_dLeftAxisWidth and m_VolumeRange.
void CPredictionGraphWnd::DrawVolumePane(int mode, int count, const int* list)
{
    // Also returns when solutions are asked for but their volume lines do not exist.
    if (!(count < 1 || m_pSolutionVolumeLines) || !m_VolumeLine.m_pValues || m_VolumeLine.m_nCount < 1)
        return;
    if (!BeginPane()) return;
    m_bRedraw = TRUE;
    RECT r{};
    GetScaledClientRect(&r, TRUE, FALSE);
    const CRect frame(static_cast<int>(r.left + m_dLeftAxisWidth),
                      static_cast<int>((1 - m_dSplitRatio) * r.bottom) + 10,
                      static_cast<int>(r.right - m_dRightGap), static_cast<int>(r.bottom - m_dBottomGap));
    CPen blue(PS_SOLID, 1, kVolumeBarColor);
    CPen* oldPen = m_MemDC.SelectObject(&blue);
    CRect plot = frame;
    // Shrunk only at the sides, so the bars stand on the frame's lower edge.
    plot.DeflateRect(static_cast<int>(m_dMargin), 0);

    // Only the axis labels are divided; bars and lines keep the undivided range.
    const double divisor = m_VolumeRange.maximum > kThousandsAbove ? 1000 : 1;
    const int slotCount = m_pTimes ? m_VolumeLine.m_nCount : 0;
    // The times cover the history and the future slots, and the last slotCount of them belong to
    // the volume line: with 500 entries, 5 future slots and 125 volumes, reading starts at 380.
    const __int64* times = m_pTimes ? m_pTimes + m_nEntries + m_nFutureSlots - slotCount : nullptr;
    DrawFrame(frame, m_VolumeRange.minimum / divisor, m_VolumeRange.maximum / divisor, "%0.0f", times,
              slotCount);
    // Too low for any bars, so the frame alone remains. The old pen goes back first, as the local
    // one is destroyed on return.
    if (frame.Height() < 2 * m_dMargin + 1) {
        m_MemDC.SelectObject(oldPen);
        EndPane();
        return;
    }

    m_MemDC.IntersectClipRect(&plot);
    const int first = m_nEntries - m_PriceLine.m_nCount;
    TMoneyFlowData<float> style;
    style.pDC = &m_MemDC;
    style.SetRect(plot);
    style.minValue = m_VolumeRange.minimum;
    style.maxValue = m_VolumeRange.maximum;
    // Bars by direction need opens and closes; highs and lows are passed along only if present.
    // Otherwise plain volume bars are drawn.
    if (m_bVolumeTrend && m_pOpen && m_pClose && first >= 0) {
        style.pClose = m_pClose + first;
        style.pOpen = m_pOpen + first;
        if (m_pHigh) style.pHigh = m_pHigh + first;
        if (m_pLow) style.pLow = m_pLow + first;
        m_VolumeLine.DrawUpDownBars(&style, 0);
    } else {
        m_VolumeLine.DrawBars(&style, 0, m_VolumeLine.m_crBarOutline);
    }
    if (mode == 1) DrawSparseLine(&m_CombinedVolumeLine, plot);
    m_MemDC.SelectObject(oldPen);

    for (int i = 0; i < count && list; ++i)
        DrawSparseLine(SolutionVolumeLine(list[i]), plot);
    int evaluation = 0, test = 0;
    ReadPeriods(m_pContainer, &evaluation, &test);
    const int slots = m_CombinedVolumeLine.m_nCount;
    const TPeriodMarkers k = CalcPeriodMarkers(slots, evaluation, test);
    const struct {
        int slot;
        COLORREF color;
    } markers[] = {{k.green, kMarkerGreen}, {k.yellow, kMarkerYellow}, {k.red, kMarkerRed}};
    // The clip to the plot is still in force, so a marker whose column falls outside it leaves no
    // trace. Red comes last here and covers the others on a shared column.
    for (const auto& m : markers) {
        const int x = VolumeMarkerX(plot.left, plot.Width(), m.slot, slots);
        DrawMarkerLine(x, frame.top, x, frame.bottom, m.color, PS_SOLID);
    }
    EndPane();
}

void CPredictionGraphWnd::DrawFrame(const RECT& rect, double minimum, double maximum, LPCSTR format,
                                    const __int64* times, int slotCount)
{
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    // One date label for every two label widths: a width of 800 with labels of 50 gives 8. The
    // result is then capped by the number of volume slots but never drops below 5: 6 slots give 6
    // labels, 3 slots still give 5.
    int labels = m_nDateLabelWidth > 0
                     ? static_cast<int>(width * m_dHScale / (m_nDateLabelWidth * m_dHScale * 2))
                     : kMinimumLabels;
    const int slots = m_VolumeLine.m_nCount;
    if (std::min(labels, slots) < kMinimumLabels)
        labels = kMinimumLabels;
    else if (labels >= slots)
        labels = slots;
    // About one value label per 25 scaled pixels: a height of 300 at scale 1 gives 12.
    const int valueLabels = std::max(kMinimumLabels, static_cast<int>(height * m_dVScale * 11 / 275));
    const int inner = static_cast<int>(m_dMargin);

    // Both panes share m_Frame, so each call has to set again whatever differs between them,
    // including the times that the price pane must clear.
    m_Frame.Rect = rect;
    m_Frame.Margins = RECT{inner - 2, 0, inner + 2, 0};
    stGraphAxis& value = m_Frame.Axes[1];
    value.RangeFirst = maximum;
    value.RangeSecond = minimum;
    value.LabelFormat = format;
    value.FractionMode = -1;
    value.Divisions = valueLabels;
    value.LabelOffset[0] = -(inner - 2);
    value.LabelOffset[1] = 0;
    value.LabelSide = 1;
    value.Logarithmic = m_nScaling == 1 ? 1 : 0;
    value.ShowGrid = m_bShowHorzLines;
    value.Font = &m_Font;
    value.TimeCount = slotCount;
    value.TimesShown = labels;
    stGraphAxis& time = m_Frame.Axes[0];
    time.Divisions = labels;
    time.ShowGrid = m_bShowVertLines;
    time.Font = &m_Font;
    time.Times = times;
    time.TimeCount = times ? slotCount : 0;
    time.TimesShown = times ? labels : 0;
    // The # flag drops the leading zero of the hour, as in "9:05 AM"; %x is the locale's short
    // date.
    time.TimeFormat = m_bIntraday ? "%#I:%M %p" : "%x";
    DrawChartFrame(&m_MemDC, m_Frame);
}

void CPredictionGraphWnd::DrawSplitter()
{
    if (!m_MemDC.GetSafeHdc()) return;
    RECT r{};
    GetScaledClientRect(&r, TRUE, FALSE);
    // Lies just above the volume pane's share: with a bottom of 400 and a ratio of 0.25 the centre
    // is at 296 and the bar runs from 294 to 298. The rectangle is kept in m_rcSplitter.
    const int y = static_cast<int>((1 - m_dSplitRatio) * r.bottom) - 4;
    m_rcSplitter = CRect(r.left, y - kSplitterHalfHeight, r.right, y + kSplitterHalfHeight);
    m_MemDC.FillSolidRect(&m_rcSplitter, ::GetSysColor(COLOR_BTNFACE));
    m_MemDC.DrawEdge(&m_rcSplitter, EDGE_RAISED, BF_TOP | BF_BOTTOM);
}

void CPredictionGraphWnd::DrawMarkerLine(int x1, int y1, int x2, int y2, COLORREF color, int penStyle)
{
    CPen pen(penStyle, 1, color);
    CPen* old = m_MemDC.SelectObject(&pen);
    m_MemDC.MoveTo(x1, y1);
    m_MemDC.LineTo(x2, y2);
    // The pen must be deselected before it is destroyed at the end of the method.
    m_MemDC.SelectObject(old);
}

void CPredictionGraphWnd::DrawSparseLine(TGraphLine<float>* line, const RECT& rect)
{
    // Accepts null, so callers can pass a looked-up solution line untested. A line of mostly zeros
    // is not drawn at all.
    if (!line || IsMostlyZero(line->m_pValues, line->m_nCount)) return;
    line->Draw(&m_MemDC, rect, m_VolumeRange.minimum, m_VolumeRange.maximum, 0, 0, 0);
}
