/*
 * Turns a copied series of doubles into a bar picture in the memory DC and reports the bin under
 * the mouse. SetData stores the values, and a change of data or settings marks the picture dirty;
 * Draw then settles range and bin count in ComputeRange, fills the counters in CountValues and
 * paints. ComputeRange has to run first, because it may replace the requested bin count and with
 * it the size of the counter array. GetBinPercent and the mouse handler read the counters that
 * Draw filled.
 */
#include "uilib/HistogramWnd.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "foundation/analysis/MathHelpers.h"
#include "foundation/analysis/SeriesStats.h"
#include "foundation/base/SafeArray.h"
#include "platform/core/WinMessages.h"

namespace {

BOOL g_bHistogramRegistered = FALSE;
// Room for this many more values each time the buffer grows.
constexpr int kGrowth = 100;
constexpr double kUsableHeight = 0.85;
constexpr COLORREF kZeroLine = RGB(0, 255, 0);

// The fewest decimals (up to `limit`) that every value keeps when rounded to them.
int DecimalsNeeded(const double* values, int count, int limit)
{
    // The number carries over from value to value and only grows: for 1.5, 2 and 0.125 it goes to
    // 1, stays there, then reaches 3. Once it hits the limit, the rest of the series is not
    // examined.
    int decimals = 0;
    for (int i = 0; i < count && decimals < limit; ++i) {
        const double v = values[i];
        while (decimals < limit &&
               std::fabs(RoundToDecimals(v, decimals) - v) > 1e-12 * std::max(1.0, std::fabs(v)))
            ++decimals;
    }
    return decimals;
}

} // namespace

BEGIN_MESSAGE_MAP(CHistogramWnd, CGraphicsWnd)
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CHistogramWnd::CHistogramWnd(CWnd* notifyWnd) : CGraphicsWnd(FALSE), m_pHistogramNotifyWnd(notifyWnd)
{
    m_crText = RGB(255, 255, 255);
    m_Font.CreateFont(m_nFontHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, FF_ROMAN, "Arial");
    RegisterWindowClass(nullptr, "CHistogramWnd", &g_bHistogramRegistered, nullptr);
}

CHistogramWnd::~CHistogramWnd()
{
    DeleteArray(&m_pValues);
    DeleteArray(&m_pBinCounts);
}

void CHistogramWnd::Empty()
{
    m_nCount = 0;
    DeleteArray(&m_pBinCounts);
    m_nBinCapacity = 0;
    m_nMouseBin = -1;
    if (m_hWnd) PaintBackground(TRUE);
}

BOOL CHistogramWnd::SetData(const double* values, int count, int bins, BOOL resetRange)
{
    if (count <= 0 || !values) {
        Empty();
        return FALSE;
    }
    m_bDirty = TRUE;
    m_nBins = bins;
    if (m_pValues && m_nValueCapacity >= count) {
        ZeroDoubleArray(m_pValues, m_nValueCapacity);
    } else {
        DeleteArray(&m_pValues);
        m_nValueCapacity = 0;
        // The test against INT_MAX comes first because count + kGrowth would overflow for a count
        // near the top of int.
        if (count > INT_MAX - kGrowth || !AllocDoubleArray(&m_pValues, count + kGrowth, 0)) {
            Empty();
            return FALSE;
        }
        m_nValueCapacity = count + kGrowth;
    }
    CopyDoubleArray(m_pValues, values, count);
    m_nCount = count;
    // Clearing the range makes ComputeRange measure the new values. Without a reset an earlier
    // range stays, unless the automatic range is on, which keeps successive series on the same
    // scale.
    if (resetRange || (m_Range.m_Min == 0 && m_Range.m_Max == 0)) m_Range.SetRange(0, 0);
    Draw();
    return TRUE;
}

BOOL CHistogramWnd::SetData(const float* values, int count, int bins, BOOL resetRange)
{
    double* widened = nullptr;
    if (count <= 0 || !values || !AllocDoubleArray(&widened, count, 0)) {
        Empty();
        return FALSE;
    }
    std::copy(values, values + count, widened);
    const BOOL result = SetData(widened, count, bins, resetRange);
    DeleteArray(&widened);
    return result;
}

BOOL CHistogramWnd::SetAutoRange(BOOL automatic, BOOL redraw)
{
    if (automatic != m_bAutoRange) {
        m_bAutoRange = automatic;
        m_bDirty = TRUE;
        if (redraw) Draw();
    }
    return !m_bAutoRange;
}

void CHistogramWnd::SetBinning(BOOL automatic, int maximumBins, int minimumBins, int decimals, BOOL redraw)
{
    if (automatic == m_bAutoBins && maximumBins == m_nMaxBins && minimumBins == m_nMinBins &&
        decimals == m_nDecimals)
        return;
    m_bAutoBins = automatic;
    m_nMaxBins = maximumBins;
    m_nMinBins = minimumBins;
    m_nDecimals = decimals;
    // Without redraw the change waits: the flag stays set and the next Draw recomputes everything.
    m_bDirty = TRUE;
    if (redraw) Draw();
}

void CHistogramWnd::Invalidate(BOOL redraw, BOOL resetRange)
{
    m_bDirty = TRUE;
    if (resetRange) m_Range.SetRange(0, 0);
    if (redraw) Draw();
}

RECT CHistogramWnd::PlotRect() const
{
    RECT r{};
    if (m_hWnd) GetClientRect(&r);
    return RECT{r.left + m_nBorder, r.top + m_nBorder, r.right - m_nBorder, r.bottom - m_nBorder};
}

void CHistogramWnd::ComputeRange(int plotWidth)
{
    if ((m_Range.m_Min == 0 && m_Range.m_Max == 0) || m_bAutoRange) {
        double low = m_pValues[0];
        double high = m_pValues[0];
        GetMinMax(m_pValues, m_pValues + m_nCount, &low, &high, -1);
        double median = 0;
        double deviation = 0;
        if (m_bCutOutliers && CalcMedian(m_pValues, m_nCount, &median) &&
            CalcStdDev(m_pValues, m_nCount, &deviation, 0.0)) {
            // The cut can only narrow the measured range: with values from 10 to 60, median 50,
            // deviation 5 and factor 3, low becomes max(10, 35) = 35 and high stays min(60, 65) =
            // 60.
            low = std::max(low, median - m_dOutlierFactor * deviation);
            high = std::min(high, median + m_dOutlierFactor * deviation);
        }
        m_Range.SetRange(low, high);
    }
    int bins = m_nBins;
    if (m_bAutoBins) {
        // The bins follow the finest step in the data: values 1.25, 2.5 and 3.75 need 2 decimals,
        // so the step is 0.01 and the span of 2.5 asks for about 250 bins before the limits below
        // apply.
        const int decimals = DecimalsNeeded(m_pValues, m_nCount, std::clamp(m_nDecimals, 0, 15));
        const double step = std::pow(10.0, -decimals);
        double low = RoundToDecimals(m_Range.m_Min, decimals);
        double high = RoundToDecimals(m_Range.m_Max, decimals);
        // Rounding may move an end inwards and so leave border values outside the range, so such
        // an end goes one step out: a minimum of 1.26 at 1 decimal rounds to 1.3 and becomes 1.2.
        if (low > m_Range.m_Min) low -= step;
        if (high < m_Range.m_Max) high += step;
        m_Range.SetRange(low, high);
        // Many decimals over a wide range ask for more bins than an int holds: clamp first.
        const double ratio = (high - low) / step;
        const double wanted = std::isnan(ratio) ? 0.0 : std::clamp(ratio, 0.0, static_cast<double>(INT_MAX));
        bins = static_cast<int>(wanted);
        const int most = m_nMaxBins < 1 ? plotWidth - 2 : m_nMaxBins;
        bins = std::max(std::min(bins, most), m_nMinBins);
    }
    m_nBins = bins;
    // Dividing by bins - 1 places the maximum at the start of the last bin instead of past it. For
    // 0 to 10 in 11 bins the width is 1 and the value 10 falls in bin 10; a width of 10/11 would
    // give position 11, which CountValues drops.
    m_dBinWidth = bins >= 2 ? (m_Range.m_Max - m_Range.m_Min) / (bins - 1) : 1.0;
    // A range of zero length gives a zero width; 1.0 keeps the division in CountValues defined and
    // puts values equal to the minimum in bin 0.
    if (m_dBinWidth == 0) m_dBinWidth = 1.0;
}

void CHistogramWnd::CountValues()
{
    for (int i = 0; i < m_nCount; ++i) {
        const double v = m_pValues[i];
        if (m_bCutOutliers && !m_Range.IsInRange(v)) continue;
        if (m_bSkipZeros && v == 0) continue;
        const double at = (v - m_Range.m_Min) / m_dBinWidth;
        // Written as !(at >= 0) so that NaN is rejected too. The sign has to be tested before the
        // cast, since -0.5 would truncate to bin 0.
        if (!(at >= 0) || at >= m_nBins) continue;
        ++m_pBinCounts[static_cast<int>(at)];
    }
}

CString CHistogramWnd::GetCaption() const
{
    CString caption;
    if (m_bShowRange)
        caption.Format("Histogram Range: %#0.4f to %#0.4f", m_Range.m_Min, m_Range.m_Max);
    else
        caption = m_strCaption;
    if (m_bShowBinCount) {
        CString bins;
        bins.Format("Total Bins: %i", m_nBins);
        caption = caption.IsEmpty() ? bins : caption + "\n" + bins;
    }
    return caption;
}

void CHistogramWnd::Draw()
{
    if (!m_hWnd || m_nCount <= 0 || !m_pValues || !m_bDirty) return;
    if (!m_bMemDCCreated) ResizeMemoryDC(FALSE);
    if (!m_MemDC.GetSafeHdc()) return;
    if (!m_bPrepared) {
        // Selected before SaveDC, so the RestoreDC at the end of the drawing leaves the font in
        // place for later drawings.
        m_MemDC.SelectObject(&m_Font);
        m_bPrepared = TRUE;
    }
    CDC& dc = m_MemDC;
    const int saved = dc.SaveDC();
    const RECT plot = PlotRect();
    const int plotWidth = plot.right - plot.left;
    const int plotHeight = plot.bottom - plot.top;
    ComputeRange(plotWidth);
    DeleteArray(&m_pBinCounts);
    m_nBinCapacity = 0;
    if (m_nBins > 0 && AllocDwordArray(&m_pBinCounts, m_nBins, 0)) m_nBinCapacity = m_nBins;
    PaintBackground(FALSE);

    CRect captionRect(plot);
    dc.SetTextColor(m_crText);
    dc.SetBkMode(TRANSPARENT);
    dc.DrawText(GetCaption(), &captionRect, DT_LEFT | DT_TOP | DT_EXPANDTABS | DT_NOPREFIX);

    if (m_pBinCounts) {
        CountValues();
        const COLORREF outline = m_crBack ^ 0x00FFFFFFu;
        const DWORD highest = *std::max_element(m_pBinCounts, m_pBinCounts + m_nBins);
        m_dBinPixelWidth = static_cast<double>(plotWidth) / m_nBins;
        const int usable = static_cast<int>(kUsableHeight * plotHeight);
        CPen outlinePen(PS_SOLID, 1, outline);
        CPen barPen(PS_SOLID, 1, m_crBar);
        CBrush outlineBrush(outline);
        CPen* old = dc.SelectObject(&outlinePen);
        dc.MoveTo(plot.left, plot.bottom - 1);
        dc.LineTo(plot.right, plot.bottom - 1);
        for (int bin = 0; bin < m_nBins && highest > 0; ++bin) {
            const DWORD count = m_pBinCounts[bin];
            if (count == 0) continue;
            const int x0 = static_cast<int>(plot.left + static_cast<double>(bin) / m_nBins * plotWidth + 0.5);
            const int x1 = static_cast<int>(x0 + m_dBinPixelWidth);
            const int top = static_cast<int>(plot.bottom - static_cast<double>(count) / highest * usable);
            // A bar less than two pixels wide has no interior for a frame, so it becomes a single
            // line: 200 bins on 300 pixels are 1.5 pixels each.
            if (x1 - x0 < 2) {
                dc.SelectObject(&barPen);
                dc.MoveTo(x0, top);
                dc.LineTo(x0, plot.bottom);
                continue;
            }
            const CRect bar(x0, top, x1, plot.bottom);
            dc.FillSolidRect(&bar, m_crBar);
            dc.FrameRect(&bar, &outlineBrush);
        }
        if (m_bZeroLine) {
            const double span = m_Range.m_Max - m_Range.m_Min;
            // Clamped before the conversion, so that a range far from 0 cannot overflow it.
            const double at = span == 0 ? plot.left : plot.left + (0 - m_Range.m_Min) / span * plotWidth;
            const int x = static_cast<int>(std::clamp(at, plot.left - 1.0, plot.right + 1.0));
            if (x > plot.left && x < plot.right) {
                CPen zeroPen(PS_SOLID, 1, kZeroLine);
                dc.SelectObject(&zeroPen);
                dc.MoveTo(x, plot.top - m_nBorder);
                dc.LineTo(x, plot.bottom);
                dc.SelectObject(&outlinePen);
            }
        }
        dc.SelectObject(old);
    }
    m_bDirty = FALSE;
    dc.RestoreDC(saved);
    // The one-argument call only asks for a repaint; the class's own two-argument Invalidate would
    // set m_bDirty again.
    CWnd::Invalidate(TRUE);
    UpdateWindow();
}

double CHistogramWnd::GetBinPercent(int bin, BOOL below, BOOL include) const
{
    if (m_nCount <= 0 || m_nBins <= 0 || !m_pBinCounts) return 0;
    // The upper limit is one past the last bin, so that below 1 can sum every bin. With counts 1,
    // 2, 3 and 4 of 10 values, bin 1 gives 30% below with its own share and 70% above without it.
    bin = std::clamp(bin, 0, m_nBins);
    double counted = 0;
    if (below == 1) {
        for (int b = 0; b < bin; ++b)
            counted += m_pBinCounts[b];
    } else {
        for (int b = bin + 1; b < m_nBins; ++b)
            counted += m_pBinCounts[b];
    }
    if (include == 1 && bin < m_nBins) counted += m_pBinCounts[bin];
    return counted / m_nCount * 100;
}

void CHistogramWnd::GetMouseBinInfo(int* bin, int* count, double* percent, TRange<double>* range) const
{
    if (bin) *bin = m_nMouseBin;
    if (count) *count = m_nMouseBinCount;
    if (percent) *percent = m_dMouseBinPercent;
    if (range) range->SetRange(m_MouseBinRange.m_Min, m_MouseBinRange.m_Max);
}

void CHistogramWnd::OnMouseMove(UINT nFlags, CPoint point)
{
    CWnd* notify = m_pHistogramNotifyWnd;
    if (!notify || !notify->GetSafeHwnd()) {
        CGraphicsWnd::OnMouseMove(nFlags, point);
        return;
    }
    if (!m_pBinCounts || m_nBins < 1) {
        // Without bins the move is passed on as an ordinary mouse message, translated through
        // screen coordinates because the notify window has its own client origin.
        CPoint onNotify = point;
        ClientToScreen(&onNotify);
        notify->ScreenToClient(&onNotify);
        notify->SendMessage(WM_MOUSEMOVE, nFlags, MAKELPARAM(onNotify.x, onNotify.y));
        return;
    }
    const RECT plot = PlotRect();
    const int width = plot.right - plot.left;
    // A point 130 pixels into a plot 400 wide with 20 bins gives 6.5 and thus bin 6. The clamp
    // makes the borders on either side count as the first and last bin.
    const double at = width <= 0 ? 0.0 : static_cast<double>(point.x - plot.left) / width * m_nBins;
    const int bin = static_cast<int>(std::clamp(at, 0.0, static_cast<double>(m_nBins - 1)));
    m_nMouseBin = bin;
    m_nMouseBinCount = static_cast<int>(m_pBinCounts[bin]);
    m_dMouseBinPercent = m_nCount > 0 ? static_cast<double>(m_nMouseBinCount) / m_nCount * 100 : 0;
    const double span = m_Range.m_Max - m_Range.m_Min;
    m_MouseBinRange.m_Min = m_Range.m_Min + static_cast<double>(bin) / m_nBins * span;
    m_MouseBinRange.m_Max = m_Range.m_Min + static_cast<double>(bin + 1) / m_nBins * span;
    // The message carries only the control's id; the receiver can fetch the details with
    // GetMouseBinInfo, so the members must be filled before it is sent.
    notify->SendMessage(UM_CONTROLMOUSEMOVE, static_cast<WPARAM>(GetDlgCtrlID()), 0);
}
