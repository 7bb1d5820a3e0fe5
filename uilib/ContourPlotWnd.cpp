/*
 * Paints a grid of values as coloured cells in a memory DC and tells the parent which cell the
 * mouse is over. SetData copies the values into an owned buffer and calls Draw, which scales them
 * to 0..255, colours the cells and records the plot rectangle. OnMouseMove relies on that
 * rectangle to turn a mouse position back into a cell, so hover results match the last drawn
 * layout.
 */
#include "uilib/ContourPlotWnd.h"

#include <algorithm>
#include <cmath>

#include "foundation/analysis/MathHelpers.h"
#include "foundation/base/SafeArray.h"
#include "platform/core/WinMessages.h"
#include "uilib/ColorScheme.h"

namespace {

// Shared by all instances, since a window class is registered per process and not per window.
BOOL g_bContourRegistered = FALSE;
// Room for this many more values each time the buffer grows.
constexpr int kGrowth = 1000;
constexpr double kTopScaled = 255.0;
constexpr double kMiddleScaled = 127.5;

} // namespace

BEGIN_MESSAGE_MAP(CContourPlotWnd, CGraphicsWnd)
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CContourPlotWnd::CContourPlotWnd() : CGraphicsWnd(TRUE)
{
    m_crText = RGB(255, 255, 255);
    m_Font.CreateFont(m_nFontHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, FF_ROMAN, "Arial");
    RegisterWindowClass(nullptr, "CContourPlotWnd", &g_bContourRegistered, nullptr);
}

CContourPlotWnd::~CContourPlotWnd()
{
    DeleteArray(&m_pValues);
}

// Growing discards the old values, so callers must refill the buffer. A count of 2500 allocates
// 3500, and a later 3400 reuses it. On failure the capacity stays 0, so the next call tries again.
BOOL CContourPlotWnd::Reserve(int count)
{
    if (m_pValues && m_nCapacity >= count) return TRUE;
    DeleteArray(&m_pValues);
    m_nCapacity = 0;
    // Tested before the addition, which could otherwise overflow int.
    if (count > INT_MAX - kGrowth || !AllocDoubleArray(&m_pValues, count + kGrowth, 0)) return FALSE;
    m_nCapacity = count + kGrowth;
    return TRUE;
}

BOOL CContourPlotWnd::SetData(const double* values, int count, int columns, int rows, BOOL redraw)
{
    if (count <= 0 || !values || columns < 1 || rows < 1 || !Reserve(count)) {
        // A zero count makes Draw and OnMouseMove ignore whatever the buffer still holds.
        m_nCount = 0;
        PaintBackground(TRUE);
        return FALSE;
    }
    CopyDoubleArray(m_pValues, values, count);
    m_nCount = count;
    m_nColumns = columns;
    m_nRows = rows;
    Draw(redraw);
    return TRUE;
}

BOOL CContourPlotWnd::SetData(const float* values, int count, int columns, int rows, BOOL redraw)
{
    // Failure is passed to the double overload, which clears the count, paints the background and
    // returns FALSE; the cast on the null pointer selects that overload.
    if (count <= 0 || !values || columns < 1 || rows < 1 || !Reserve(count))
        return SetData(static_cast<const double*>(nullptr), 0, 0, 0, redraw);
    std::copy(values, values + count, m_pValues);
    m_nCount = count;
    m_nColumns = columns;
    m_nRows = rows;
    Draw(redraw);
    return TRUE;
}

void CContourPlotWnd::SetMargins(int right, int left, int top, int bottom, BOOL redraw)
{
    // Unchanged margins cost no redraw. Mind the parameter order: right comes before left.
    if (right == m_nMarginRight && left == m_nMarginLeft && top == m_nMarginTop && bottom == m_nMarginBottom)
        return;
    m_nMarginRight = right;
    m_nMarginLeft = left;
    m_nMarginTop = top;
    m_nMarginBottom = bottom;
    Draw(redraw);
}

COLORREF CContourPlotWnd::ValueColour(double scaled) const
{
    // The middle colour applies only to an exact match, and only when one is set. On a scale of -4
    // to 4, the value 0 scales to 255 * 4 / 8 = 127.5 and gets it.
    if (m_crMiddle != CLR_INVALID && scaled == kMiddleScaled) return m_crMiddle;
    return BlendColors(m_crLow, m_crHigh, scaled / kTopScaled);
}

void CContourPlotWnd::PrepareDC()
{
    // The flag is set only once a memory DC exists, so calls that come too early are simply
    // repeated by the next Draw.
    if (m_bPrepared || !m_MemDC.GetSafeHdc()) return;
    m_MemDC.SelectObject(&m_Font);
    m_pParent = GetParent();
    m_bPrepared = TRUE;
}

// Renders into the memory DC even when redraw is FALSE; that flag decides only whether the window
// is repainted at once. Without a window it returns early, leaving the stored values for a later
// call.
void CContourPlotWnd::Draw(BOOL redraw)
{
    if (!m_hWnd) return;
    if (!m_bMemDCCreated) ResizeMemoryDC(FALSE);
    PrepareDC();
    if (m_nCount > 0 && m_pValues && m_MemDC.GetSafeHdc()) {
        PaintBackground(FALSE);
        RECT client{};
        GetClientRect(&client);
        m_rcPlot = RECT{client.left + m_nMarginLeft, client.top + m_nMarginTop, client.right - m_nMarginRight,
                        client.bottom - m_nMarginBottom};
        const double plotWidth = m_rcPlot.right - m_rcPlot.left;
        const double plotHeight = m_rcPlot.bottom - m_rcPlot.top;
        m_dCellWidth = plotWidth / m_nColumns;
        m_dCellHeight = plotHeight / m_nRows;
        // Neighbouring cells overlap by a pixel so that no seam shows between them.
        const int cellW = static_cast<int>(m_dCellWidth) + 1;
        const int cellH = static_cast<int>(m_dCellHeight) + 1;

        double low = m_dScaleMin;
        double high = m_dScaleMax;
        // A fixed range of 0 to 0 counts as unset and falls back to the range of the data.
        if (m_bAutoScale || (low == 0 && high == 0)) {
            low = high = m_pValues[0];
            GetMinMax(m_pValues, m_pValues + m_nCount, &low, &high, -1);
        }
        // A symmetric scale takes the larger magnitude for both ends: data from -8 to 3 is drawn
        // on -8 to 8, which puts zero in the middle.
        const double top = m_bSymmetric ? std::max(high, std::fabs(low)) : high;
        const double bottom = m_bSymmetric || low < 0 ? -top : low;
        const double span = top - bottom;
        for (int row = 0; row < m_nRows; ++row) {
            for (int column = 0; column < m_nColumns; ++column) {
                const int index = column + m_nColumns * row;
                // With fewer values than cells, the remaining cells keep the background. The break
                // leaves only this row, and each later row stops at its first column.
                if (index >= m_nCount) break;
                // Computed from the full width for each column, so rounding errors do not add up.
                // With 3 columns on 100 pixels the cells start at 0, 33 and 67 from the left edge.
                const double x = m_rcPlot.left + static_cast<double>(column) / m_nColumns * plotWidth;
                const double y = m_rcPlot.top + static_cast<double>(row) / m_nRows * plotHeight;
                // A zero span would divide by zero, so all cells get the low colour. With a fixed
                // scale the result may leave 0..255: 12 on a scale of 0 to 10 gives 306, which
                // BlendColors turns into the high colour.
                const double scaled = span == 0 ? 0.0 : kTopScaled * (m_pValues[index] - bottom) / span;
                m_MemDC.FillSolidRect(static_cast<int>(x + 0.5), static_cast<int>(y + 0.5), cellW, cellH,
                                      ValueColour(scaled));
            }
        }
    }
    if (redraw) {
        Invalidate(TRUE);
        UpdateWindow();
    }
}

void CContourPlotWnd::OnMouseMove(UINT nFlags, CPoint point)
{
    CWnd* parent = GetParent();
    if (!parent || m_nCount <= 0 || m_nColumns < 1 || m_nRows < 1) {
        CGraphicsWnd::OnMouseMove(nFlags, point);
        return;
    }
    const double width = m_rcPlot.right - m_rcPlot.left;
    const double height = m_rcPlot.bottom - m_rcPlot.top;
    // Clamping keeps positions in the margins on the nearest edge cell. Over 200 pixels and 4
    // columns, offset 130 gives 2.6 and so column 2, while 200 gives 4 and is held at 3. The check
    // above guarantees at least one cell, which the clamp needs.
    const auto cell = [](double offset, double extent, int cells) {
        const double at = extent == 0 ? 0.0 : offset / extent * cells;
        return static_cast<int>(std::clamp(at, 0.0, static_cast<double>(cells - 1)));
    };
    m_Hover.nColumn = cell(point.x - m_rcPlot.left, width, m_nColumns);
    m_Hover.nRow = cell(point.y - m_rcPlot.top, height, m_nRows);
    m_Hover.nIndex = m_Hover.nColumn + m_nColumns * m_Hover.nRow;
    if (m_Hover.nIndex < m_nCount) m_Hover.dValue = m_pValues[m_Hover.nIndex];
    // Sent after m_Hover is filled, because the message carries only the control's ID and the cell
    // must be read from this window.
    parent->SendMessage(UM_CONTROLMOUSEMOVE, static_cast<WPARAM>(GetDlgCtrlID()), 0);
}
