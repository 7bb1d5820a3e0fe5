// One drawn series of a chart: values with a colour and pen width, drawn as a polyline scaled
// between a given or measured minimum and maximum, optionally on a log scale, scrolled or shifted.
#pragma once

#include <algorithm>
#include <cmath>

#include "foundation/analysis/MathHelpers.h"
#include "foundation/analysis/SeriesStats.h"
#include "foundation/base/NumberFormat.h"
#include "foundation/base/SafeArray.h"
#include "platform/gui/DC.h"
#include "uilib/ProgressCtrlExt.h"

template <class T> struct TMoneyFlowData;

// A COLORREF of -1 in a line or a style takes the colour from the line.
constexpr COLORREF kLineColor = 0xFFFFFFFFu;

// p0 + (value - low) / (high - low) × (p1 - p0); p0 for an empty range.
inline float ValueToPixel(float value, float low, float high, float p0, float p1)
{
    return high - low == 0 ? p0 : (value - low) / (high - low) * (p1 - p0) + p0;
}
inline double ValueToPixel(double value, double low, double high, double p0, double p1)
{
    return high - low == 0 ? p0 : (value - low) / (high - low) * (p1 - p0) + p0;
}

template <class T> class TGraphLine {
public:
    TGraphLine() = default;
    virtual ~TGraphLine()
    {
        SafeDeleteArray(m_pValues);
        SafeDeleteArray(m_pSecondValues);
        SafeDeleteArray(m_pPoints);
        SafeDeleteArray(m_pWork);
    }
    TGraphLine(const TGraphLine&) = delete;
    TGraphLine& operator=(const TGraphLine&) = delete;

    // Keeps larger arrays when shrinking; growing starts from zeroed arrays. Values are copied
    // from the first index on when copyCount (-1: count) of them fit.
    void SetSize(const T* values, int count, COLORREF color, int copyCount = -1, int firstIndex = 0)
    {
        const bool keep = m_nCount >= count && m_pValues && m_pWork && m_pPoints;
        if (!keep) {
            SafeDeleteArray(m_pValues);
            SafeDeleteArray(m_pWork);
            SafeDeleteArray(m_pPoints);
            if (count > 0) {
                SafeAllocArray(m_pValues, count, 0);
                SafeAllocArray(m_pWork, count, 0);
                SafeAllocArray(m_pPoints, count, 0);
            }
        }
        m_nCount = m_nShown = count;
        m_crColor = color;
        const int n = copyCount < 0 ? count : copyCount;
        if (values && m_pValues && firstIndex >= 0 && n <= count - firstIndex)
            SafeCopyArray(m_pValues + firstIndex, values, n);
    }

    BOOL Draw(CDC* dc, RECT rect, T minimum, T maximum, int shift, int reserved, int mode)
    {
        if (!dc || !m_pValues || m_nCount < 2) return FALSE;
        CPen pen(PS_SOLID, m_nPenWidth, m_crColor);
        CPen* old = dc->SelectObject(&pen);
        int s = shift;
        if (s < 0) {
            s = -s;
            mode = 1;
        } else if (s == 0 && m_nCount != m_nShown) {
            s = m_nCount - m_nShown;
        }
        const int n = m_nCount - s - reserved;
        if (n < 2) {
            dc->SelectObject(old);
            return FALSE;
        }
        const bool scroll = mode == 1 && s > 0;
        SafeCopyArray(m_pWork, m_pValues + (scroll ? s : 0), scroll ? n : m_nCount);
        if (minimum == 0 && maximum == 0) {
            minimum = maximum = m_pWork[0];
            GetMinMax(m_pWork, m_pWork + n, &minimum, &maximum, -1);
        }
        if (m_bLogScale) {
            minimum = minimum > 0 ? static_cast<T>(std::log10(minimum)) : 0;
            if (maximum > 0) maximum = static_cast<T>(std::log10(maximum));
            LogTransformValues(m_pWork, n, 1);
        }
        const int positions = mode == 1 ? n : s + n + reserved;
        const int first = mode == 1 ? 0 : s;
        const double half = static_cast<double>(rect.right - rect.left) / positions / 2;
        const int x0 = static_cast<int>(rect.left + half);
        const int x1 = static_cast<int>(rect.right - half);
        for (int i = 0; i < n; ++i) {
            const int p = first + i;
            const int x = positions == 1
                              ? x0
                              : static_cast<int>(x0 + static_cast<double>(p) / (positions - 1) * (x1 - x0));
            const double range = static_cast<double>(maximum) - minimum;
            const int y = range == 0 ? rect.bottom
                                     : static_cast<int>(rect.bottom + (m_pWork[i] - minimum) / range *
                                                                          (rect.top - rect.bottom));
            m_pPoints[i] = POINT{x, y};
        }
        dc->Polyline(m_pPoints, n);
        dc->SelectObject(old);
        return TRUE;
    }

    // The values at slots before .. before + count - 1 of before + count + after evenly spaced
    // slots, each centred in its slot; a range of (0, 0) is taken from the values.
    BOOL DrawShifted(CDC* dc, RECT rect, T minimum, T maximum, int before, int after)
    {
        const int n = m_nCount;
        if (!dc || !m_pValues || !m_pWork || !m_pPoints || n < 2) return FALSE;
        before = std::max(before, 0);
        after = std::max(after, 0);
        CPen pen(PS_SOLID, m_nPenWidth, m_crColor);
        CPen* old = dc->SelectObject(&pen);
        SafeCopyArray(m_pWork, m_pValues, n);
        if (minimum == 0 && maximum == 0) {
            minimum = maximum = m_pWork[0];
            GetMinMax(m_pWork, m_pWork + n, &minimum, &maximum, -1);
        }
        if (m_bLogScale) {
            minimum = minimum > 0 ? static_cast<T>(std::log10(minimum)) : 0;
            maximum = maximum > 0 ? static_cast<T>(std::log10(maximum)) : 0;
            LogTransformValues(m_pWork, n, 1);
        }
        const int positions = before + n + after;
        const double half = static_cast<double>(rect.right - rect.left) / positions / 2;
        const int x0 = static_cast<int>(rect.left + half);
        const double x1 = rect.right - half;
        const double range = static_cast<double>(maximum) - minimum;
        for (int k = 0; k < n; ++k) {
            const int x =
                positions == 1
                    ? x0
                    : static_cast<int>(x0 + static_cast<double>(before + k) / (positions - 1) * (x1 - x0));
            const int y = range == 0 ? rect.bottom
                                     : static_cast<int>(rect.bottom + (m_pWork[k] - minimum) / range *
                                                                          (rect.top - rect.bottom));
            m_pPoints[k] = POINT{x, y};
        }
        dc->Polyline(m_pPoints, n);
        dc->SelectObject(old);
        return TRUE;
    }

    // The x value of every point, owned; the bar renderer places points by them when present.
    void ResetXValues()
    {
        SafeDeleteArray(m_pSecondValues);
        if (m_nCount > 0) SafeAllocArray(m_pSecondValues, m_nCount, 0);
    }

    // The 3-D depth in pixels of the bars the bar renderer draws in the style's rectangle.
    int GetBarDepth(const TMoneyFlowData<T>& style) const;

    // Vertical bars standing on the bottom of the style's rectangle, one per shown value less the
    // last `skip`, in the line colour (or the style's per-bar colours), framed in `outline` once
    // they are wider than a pixel. A range of (0, 0) is measured, its top capped at 2.5 standard
    // deviations above the mean, and written back. 1 when drawn.
    BOOL DrawBars(TMoneyFlowData<T>* style, int skip, COLORREF outline);
    // The same bars coloured by CompareBars under the style's rule: up, down or unchanged colour.
    // Without the current (pClose) or the reference (pOpen) series these are DrawBars in black.
    BOOL DrawUpDownBars(TMoneyFlowData<T>* style, int skip);
    // The style's close, open, high and low as price bars (open tick left, close tick right) or,
    // with bCandles, as candlesticks in the up and down colours, one per slot of the point count
    // plus the style's trailing slots. A range of (0, 0) is taken from all four series. Without
    // open, high or low the line is drawn as a plain line over the style's rectangle. 1 when drawn.
    BOOL DrawPriceBars(TMoneyFlowData<T>* style);
    // Rule 1: the close against the previous close (0 without one); rule 2: the close against the
    // open; any other rule 0. 1 when higher, -1 when lower.
    static int CompareBars(const TMoneyFlowData<T>& style, T open, T close, const T* previousClose);

    int m_nPenWidth = 1;
    T* m_pValues = nullptr;
    double* m_pSecondValues = nullptr; // x values
    COLORREF m_crColor = 0;
    COLORREF m_crOutline = 0; // the pen of candlesticks
    COLORREF m_crBaseline = 0;
    COLORREF m_crFrame = 0; // the frame of candle bodies
    COLORREF m_crUp = RGB(255, 255, 255);
    COLORREF m_crDown = kLineColor;
    COLORREF m_crUnchanged = 0;
    COLORREF m_crBarOutline = kLineColor;
    BOOL m_bLogScale = FALSE;
    int m_nCount = 0;
    int m_nShown = 0;
    POINT* m_pPoints = nullptr;
    T* m_pWork = nullptr;

private:
    // Where the bars go: their number, width and per-bar x and top.
    struct BarGeometry {
        int n = 0;
        double width = 0;
        int left = 0, top = 0, right = 0, bottom = 0;
        int X(int i) const
        {
            return static_cast<int>(MapValueToRange(i, 0, n - 1, left + 1, static_cast<int>(right - width)));
        }
    };
    // The preparation both bar routines share; FALSE when nothing is to be drawn.
    BOOL PrepareBars(TMoneyFlowData<T>* style, int skip, int minimumBars, BarGeometry* g);
    int BarTop(const BarGeometry& g, int i, double minimum, double maximum) const
    {
        // Clamped before the conversion: a value far outside a given range stays a valid pixel.
        const double y = ValueToPixel(static_cast<double>(m_pWork[i]), minimum, maximum,
                                      static_cast<double>(g.bottom), static_cast<double>(g.top));
        if (std::isnan(y)) return g.bottom;
        return static_cast<int>(std::clamp(y, static_cast<double>(g.top), static_cast<double>(g.bottom)));
    }
};

template <class T>
BOOL TGraphLine<T>::PrepareBars(TMoneyFlowData<T>* style, int skip, int minimumBars, BarGeometry* g)
{
    if (!style || !style->pDC || !m_pValues || !m_pWork) return FALSE;
    if (style->right <= style->left || style->bottom <= style->top) return FALSE;
    const int n = std::min(m_nShown, m_nCount) - std::max(skip, 0);
    if (n < minimumBars) return FALSE;
    double mean = 0;
    double deviation = 0;
    if (!CalcMean(m_pValues, n, &mean) || !CalcStdDev(m_pValues, n, &deviation, mean)) return FALSE;
    if (style->minValue == 0 && style->maxValue == 0) {
        T low = m_pValues[0];
        T high = m_pValues[0];
        if (!GetMinMax(m_pValues, m_pValues + n, &low, &high, -1)) low = high = 0;
        const double cap = mean + 2.5 * deviation;
        if (cap < high) high = static_cast<T>(cap);
        if (m_bLogScale) {
            low = SafeLog(low, TRUE);
            high = SafeLog(high, TRUE);
        }
        style->minValue = low;
        style->maxValue = high;
    }
    SafeCopyArray(m_pWork, m_pValues, n);
    if (m_bLogScale) SafeLogValues(m_pWork, n, TRUE);
    g->n = n;
    g->width = static_cast<double>(style->right - style->left) / n - 1;
    g->left = style->left;
    g->top = style->top;
    g->right = style->right;
    g->bottom = style->bottom;
    return TRUE;
}

template <class T> BOOL TGraphLine<T>::DrawBars(TMoneyFlowData<T>* style, int skip, COLORREF outline)
{
    BarGeometry g;
    if (!PrepareBars(style, skip, 1, &g)) return FALSE;
    CDC& dc = *style->pDC;
    const double minimum = style->minValue;
    const double maximum = style->maxValue;
    const bool thin = g.width < 3;
    CBrush outlineBrush(outline);
    CPen pen(PS_SOLID, 1, m_crColor);
    CPen* old = dc.SelectObject(&pen);
    int firstWidth = -1;
    for (int i = 0; i < g.n; ++i) {
        const int x = g.X(i);
        const int y = BarTop(g, i, minimum, maximum);
        if (thin) {
            if (y != g.bottom) {
                dc.MoveTo(x, y);
                dc.LineTo(x, g.bottom);
            }
            continue;
        }
        CRect bar(x, y, static_cast<int>(x + g.width), g.bottom);
        if (bar.Height() > 0) {
            if (firstWidth < 0) firstWidth = bar.Width();
            if (bar.Height() < 2) bar.top = bar.bottom - 2;
            dc.FillSolidRect(&bar, style->pBarColors ? style->pBarColors[i] : m_crColor);
            if (firstWidth > 1) {
                bar.bottom += 1;
                dc.FrameRect(&bar, &outlineBrush);
            }
        }
        if (style->pBarRects) style->pBarRects[i] = bar;
    }
    dc.SelectObject(old);
    return TRUE;
}

template <class T> BOOL TGraphLine<T>::DrawPriceBars(TMoneyFlowData<T>* style)
{
    if (!style || !style->pDC || !m_pValues) return FALSE;
    if (style->right <= style->left || style->bottom <= style->top) return FALSE;
    CDC& dc = *style->pDC;
    const RECT plot = style->GetRect();
    if (!style->pClose || !style->pOpen || !style->pHigh || !style->pLow)
        return Draw(&dc, plot, style->minValue, style->maxValue, 0, style->nTrailing, 0);
    const int n = m_nCount;
    if (n < 1) return FALSE;
    const T* series[4] = {style->pClose, style->pOpen, style->pHigh, style->pLow};
    double minimum = style->minValue;
    double maximum = style->maxValue;
    if (minimum == 0 && maximum == 0) {
        minimum = maximum = static_cast<double>(series[0][0]);
        for (const T* s : series)
            for (int i = 0; i < n; ++i) {
                minimum = std::min(minimum, static_cast<double>(s[i]));
                maximum = std::max(maximum, static_cast<double>(s[i]));
            }
    }
    const BOOL logScale = m_bLogScale;
    if (logScale) {
        minimum = minimum > 0 ? std::log10(minimum) : 0;
        maximum = maximum > 0 ? std::log10(maximum) : 0;
    }
    const double range = maximum - minimum;
    const auto toY = [&](T value) {
        double v = static_cast<double>(value);
        if (logScale) v = v > 0 ? std::log10(v) : 0;
        if (range == 0) return static_cast<int>(plot.bottom);
        return static_cast<int>(plot.bottom + (v - minimum) / range * (plot.top - plot.bottom));
    };
    const int width = plot.right - plot.left;
    const int slotCount = std::max(style->nTrailing, 0) + n;
    const double slotWidth = static_cast<double>(width) / slotCount;
    int tick = static_cast<int>(450.0 / slotCount * width / 898.0);
    ClampValue(&tick, 2, 10);
    bool framed = true;
    if (2 * tick + 1 > slotWidth) {
        tick = 2;
        framed = slotWidth >= 3;
    }
    const bool candles = style->bCandles != 0;
    if (m_crDown == kLineColor) m_crDown = m_crColor;
    CPen pen(PS_SOLID, 1, candles ? m_crOutline : m_crColor);
    CPen* old = dc.SelectObject(&pen);
    CBrush frameBrush(m_crFrame);
    for (int i = 0; i < n; ++i) {
        const int x = static_cast<int>(plot.left + slotWidth * (i + 0.5));
        const int yHigh = toY(style->pHigh[i]);
        const int yLow = toY(style->pLow[i]);
        const int yOpen = toY(style->pOpen[i]);
        const int yClose = toY(style->pClose[i]);
        dc.MoveTo(x, yHigh);
        dc.LineTo(x, yLow);
        if (!candles) {
            dc.MoveTo(x - tick, yOpen);
            dc.LineTo(x, yOpen);
            dc.MoveTo(x, yClose);
            dc.LineTo(x + tick, yClose);
            continue;
        }
        if (yOpen == yClose) {
            dc.MoveTo(x - tick, yOpen);
            dc.LineTo(x + tick, yOpen);
            continue;
        }
        CRect body(x - tick, std::min(yOpen, yClose), x + tick, std::max(yOpen, yClose));
        if (body.Height() < 2) body.bottom = body.top + 2;
        dc.FillSolidRect(&body, style->pClose[i] > style->pOpen[i] ? m_crUp : m_crDown);
        if (framed) dc.FrameRect(&body, &frameBrush);
    }
    dc.SelectObject(old);
    return TRUE;
}

template <class T>
int TGraphLine<T>::CompareBars(const TMoneyFlowData<T>& style, T open, T close, const T* previousClose)
{
    T reference;
    if (style.nStyle == 1) {
        if (!previousClose) return 0;
        reference = *previousClose;
    } else if (style.nStyle == 2) {
        reference = open;
    } else {
        return 0;
    }
    return close > reference ? 1 : close < reference ? -1 : 0;
}

template <class T> BOOL TGraphLine<T>::DrawUpDownBars(TMoneyFlowData<T>* style, int skip)
{
    if (style && (!style->pClose || !style->pOpen)) return DrawBars(style, skip, RGB(0, 0, 0));
    BarGeometry g;
    if (!PrepareBars(style, skip, 2, &g)) return FALSE;
    if (m_crDown == kLineColor) m_crDown = m_crColor;
    if (m_crBarOutline == kLineColor) m_crBarOutline = m_crColor;
    CDC& dc = *style->pDC;
    const double minimum = style->minValue;
    const double maximum = style->maxValue;
    const bool thin = static_cast<int>(g.width - 1) < 3;
    const bool narrow = static_cast<int>(g.width - 2) < 1;
    // Indexed by state + 1: down, unchanged, up.
    const COLORREF colors[3] = {m_crDown, m_crUnchanged, m_crUp};
    CPen pens[3];
    CBrush brushes[3];
    for (int k = 0; k < 3; ++k) {
        pens[k].CreatePen(PS_SOLID, 1, colors[k]);
        brushes[k].CreateSolidBrush(colors[k]);
    }
    CPen borderPen(PS_SOLID, 1, m_crBarOutline);
    CBrush borderBrush(m_crBarOutline);
    CPen* old = dc.SelectObject(&borderPen);
    int firstWidth = -1;
    for (int i = 0; i < g.n; ++i) {
        const int state =
            CompareBars(*style, style->pOpen[i], style->pClose[i], i > 0 ? &style->pClose[i - 1] : nullptr);
        const int x = g.X(i);
        const int y = BarTop(g, i, minimum, maximum);
        if (thin) {
            CPen* previous = dc.SelectObject(&pens[state + 1]);
            if (y != g.bottom) {
                dc.MoveTo(x, y);
                dc.LineTo(x, g.bottom);
            }
            dc.SelectObject(previous);
            continue;
        }
        CRect bar(x, y, static_cast<int>(x + g.width), g.bottom);
        if (firstWidth < 0) firstWidth = bar.Width();
        if (bar.Height() < 2) bar.top = bar.bottom - 2;
        dc.FillSolidRect(&bar, colors[state + 1]);
        if (firstWidth > 1) {
            bar.bottom += 1;
            dc.FrameRect(&bar, narrow ? &brushes[state + 1] : &borderBrush);
        }
        if (style->pBarRects) style->pBarRects[i] = bar;
    }
    dc.SelectObject(old);
    return TRUE;
}
