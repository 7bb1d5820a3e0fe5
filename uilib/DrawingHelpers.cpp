/*
 * Draws lines, text effects, gradients, borders and chart axes on a device context that the caller
 * passes in. A chart goes through DrawChartFrame, which normalises the frame, draws the border and
 * hands the plot rectangle to the vertical and then the horizontal axis function. Both axis
 * functions count on the range standing as (maximum, minimum), so a caller that uses them directly
 * must normalise first. The vertical one also writes back the span its ticks cover.
 */
#include "uilib/DrawingHelpers.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/base/NumberFormat.h"
#include "foundation/base/SafeArray.h"
#include "platform/core/Time.h"
#include "uilib/DCGuards.h"

namespace {

COLOR16 Channel16(BYTE value)
{
    // The channel goes into the high byte of the 16-bit colour that GradientFill expects, so 0xFF
    // becomes 0xFF00.
    return static_cast<COLOR16>(value << 8);
}

TRIVERTEX Vertex(LONG x, LONG y, COLORREF c)
{
    return TRIVERTEX{x, y, Channel16(GetRValue(c)), Channel16(GetGValue(c)), Channel16(GetBValue(c)), 0};
}

// Selects a pen for a scope and deletes it afterwards.
class ScopedPen {
public:
    ScopedPen(CDC* dc, int style, int width, COLORREF color) : m_dc(dc), m_pen(style, width, color)
    {
        m_old = dc->SelectObject(&m_pen);
    }
    // The old pen goes back before m_pen is destroyed, because a GDI object must not be deleted
    // while a DC has it selected.
    ~ScopedPen() { m_dc->SelectObject(m_old); }
    ScopedPen(const ScopedPen&) = delete;
    ScopedPen& operator=(const ScopedPen&) = delete;

private:
    CDC* m_dc;
    CPen m_pen;
    CPen* m_old = nullptr;
};

// A region of logical points, made in device coordinates.
void ClipToPolygon(CDC* dc, std::vector<POINT> points)
{
    // The points come by value because LPtoDP converts them in place; clip regions are in device
    // units, whatever the mapping mode. RGN_AND can only narrow the current clip, so the caller
    // saves the DC first to get the wider clip back.
    dc->LPtoDP(points.data(), static_cast<int>(points.size()));
    CRgn region;
    region.CreatePolygonRgn(points.data(), static_cast<int>(points.size()), ALTERNATE);
    dc->SelectClipRgn(&region, RGN_AND);
}

void DrawSolidRing(CDC* dc, const CRect& r, COLORREF color, int width)
{
    CSavedDC saved(dc);
    // The right and bottom edges belong to the frame, hence the added 1. For (0, 0, 9, 9) and
    // width 2 the outer box is (0, 0, 10, 10) and the hole (2, 2, 8, 8), which leaves pixels 0, 1,
    // 8 and 9.
    CRect outer(r.left, r.top, r.right + 1, r.bottom + 1);
    CRect inner(r.left + width, r.top + width, r.right - width + 1, r.bottom - width + 1);
    dc->LPtoDP(&outer);
    dc->LPtoDP(&inner);
    CRgn ring, hole;
    ring.CreateRectRgnIndirect(&outer);
    if (inner.right > inner.left && inner.bottom > inner.top) {
        hole.CreateRectRgnIndirect(&inner);
        ring.CombineRgn(&ring, &hole, RGN_DIFF);
    }
    dc->SelectClipRgn(&ring, RGN_AND);
    CBrush brush(color);
    CRect grown(r.left - 1, r.top - 1, r.right + 2, r.bottom + 2);
    dc->FillRect(&grown, &brush);
}

struct Side {
    bool horizontal;
    int base; // first line: y for horizontal sides, x for vertical ones
    int step; // +1 inward from the top or left, -1 from the bottom or right
    std::vector<POINT> clip;
};

void DrawStyledRing(CDC* dc, const CRect& r, int style, COLORREF color, int width)
{
    // The diagonals from the corners meet at a and b. For (0, 0, 100, 40) m is 20, a is (20, 20)
    // and b is (80, 20): top and bottom become trapezoids along a-b, left and right become
    // triangles.
    const int m = std::min(r.Width(), r.Height()) / 2;
    const bool wide = r.Width() > r.Height();
    const bool tall = r.Height() > r.Width();
    const POINT a{r.left + m, r.top + m};
    const POINT b{r.right - m, r.bottom - m};
    std::vector<Side> sides = {
        {true, r.top, 1, {{r.right, r.top}, {r.left, r.top}, a}},
        {true, r.bottom, -1, {{r.right + 1, r.bottom + 1}, {r.left - 1, r.bottom + 1}}},
        {false, r.left, 1, {{r.left, r.bottom}, {r.left, r.top}, a}},
        {false, r.right, -1, {{r.right + 1, r.bottom + 1}, {r.right + 1, r.top - 1}}},
    };
    if (wide) sides[0].clip.push_back(b);
    if (wide)
        sides[1].clip.insert(sides[1].clip.end(), {a, b});
    else
        sides[1].clip.push_back(b);
    if (tall) sides[2].clip.push_back(b);
    if (tall)
        sides[3].clip.insert(sides[3].clip.end(), {a, b});
    else
        sides[3].clip.push_back(b);
    // Dashed and dotted pens keep their pattern only at width 1, so the thickness is built from
    // parallel one-pixel lines, each side clipped to its own polygon.
    ScopedPen pen(dc, style, 1, color);
    for (const Side& side : sides) {
        CSavedDC saved(dc);
        ClipToPolygon(dc, side.clip);
        for (int i = 0; i < width; ++i) {
            const int at = side.base + side.step * i;
            if (side.horizontal) {
                dc->MoveTo(r.left - 1, at);
                dc->LineTo(r.right + 2, at);
            } else {
                dc->MoveTo(at, r.top - 1);
                dc->LineTo(at, r.bottom + 2);
            }
        }
    }
}

// ---- axes -----------------------------------------------------------------------------------------

CString FormatValue(const stGraphAxis& axis, double value)
{
    CString text;
    if (axis.FractionMode >= 0)
        FormatPriceFraction(value, axis.FractionMode, axis.FractionDecimals, text);
    else
        text.Format(axis.LabelFormat, value);
    return text;
}

// The range end of larger magnitude: the maximum unless the minimum's magnitude reaches it.
double WidestValue(const stGraphAxis& axis)
{
    return std::fabs(axis.RangeSecond) >= axis.RangeFirst ? axis.RangeSecond : axis.RangeFirst;
}

CSize Measure(CDC* dc, const CString& text)
{
    CRect r(0, 0, 0, 0);
    dc->DrawText(text, &r, DT_CALCRECT | DT_SINGLELINE);
    return CSize(r.Width(), r.Height());
}

CString TimeLabel(const stGraphAxis& axis, int i)
{
    const int shown = axis.TimesShown;
    // Spreads the shown labels over the stored times, first and last included: 11 times and 4
    // labels give the indexes 0, 3, 6 and 10. At least one time must be stored, which Normalize
    // ensures by capping TimesShown at TimeCount.
    const int index =
        shown > 1 ? static_cast<int>(static_cast<double>(i) / (shown - 1) * (axis.TimeCount - 1)) : 0;
    return CTime(axis.Times[index]).Format(axis.TimeFormat);
}

// The axis's common set-up: saved state, font, text colour, transparent background, solid pen.
class AxisScope {
public:
    AxisScope(CDC* dc, const stGraphAxis& axis) : m_saved(dc), m_pen(dc, PS_SOLID, 1, axis.LabelColor)
    {
        if (axis.Font) dc->SelectObject(axis.Font);
        dc->SetTextColor(axis.LabelColor);
        dc->SetBkMode(TRANSPARENT);
    }

private:
    // Declared first and so destroyed last: the pen is deselected before the saved state comes
    // back.
    CSavedDC m_saved;
    ScopedPen m_pen;
};

CRect AxisArea(int left, int top, int right, int bottom, const stGraphAxis& axis)
{
    return CRect(left + axis.Margins.left, top + axis.Margins.top, right - axis.Margins.right,
                 bottom - axis.Margins.bottom);
}

bool NearEdge(int at, int low, int high, int gridWidth)
{
    // With edges 0 and 100 and grid width 1, positions 0, 1, 99 and 100 count as near, and so does
    // anything outside the edges.
    return at - low < gridWidth + 1 || high - at < gridWidth + 1;
}

void GridLine(CDC* dc, const stGraphAxis& axis, int x1, int y1, int x2, int y2)
{
    ScopedPen pen(dc, axis.GridPenStyle, axis.GridWidth, axis.GridColor);
    dc->MoveTo(x1, y1);
    dc->LineTo(x2, y2);
}

void Connector(CDC* dc, const stGraphAxis& axis, int x1, int y1, int x2, int y2)
{
    ScopedPen pen(dc, PS_SOLID, axis.GridWidth, axis.GridColor);
    dc->MoveTo(x1, y1);
    dc->LineTo(x2, y2);
}

double Position(const CRect& area, int i, int n)
{
    // Spreads n positions from edge to edge: between 10 and 110 with n = 5, i = 2 gives 60. A
    // single position falls on the left edge.
    return n > 1 ? area.left + static_cast<double>(area.right - area.left) * i / (n - 1) : area.left;
}

} // namespace

void DrawLine(CDC* dc, int x1, int y1, int x2, int y2, COLORREF color, int penStyle, int penWidth)
{
    if (!dc) return;
    ScopedPen pen(dc, penStyle, penWidth, color);
    dc->MoveTo(x1, y1);
    dc->LineTo(x2, y2);
}

void DrawTextOutline(CDC* dc, const CString& text, RECT rect, int width, COLORREF color, UINT format)
{
    if (!dc || width <= 0) return;
    const int mode = dc->SetBkMode(TRANSPARENT);
    const COLORREF previous = dc->SetTextColor(color);
    CRect r(rect);
    // The walk starts up-left and goes right, down, left and up by 2 * width steps each. Drawing
    // before moving visits each corner once; width 1 gives the eight neighbours of the text's own
    // place.
    r.OffsetRect(-width, -width);
    const POINT steps[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    for (const POINT& step : steps)
        for (int i = 0; i < 2 * width; ++i) {
            dc->DrawText(text, &r, format);
            r.OffsetRect(step.x, step.y);
        }
    dc->SetTextColor(previous);
    dc->SetBkMode(mode);
}

void DrawTextShadow(CDC* dc, const CString& text, RECT rect, int depth, COLORREF color, UINT direction,
                    UINT format)
{
    if (!dc) return;
    // Flags 1, 2, 4 and 8 count only in pairs of a vertical and a horizontal one. The first match
    // wins, so 1|2|8 goes up-left, and a lone 1 draws nothing.
    auto both = [direction](UINT a, UINT b) { return (direction & a) && (direction & b); };
    POINT step{0, 0};
    if (both(1, 2) || (direction & 16))
        step = {-1, -1};
    else if (both(1, 8) || (direction & 32))
        step = {1, -1};
    else if (both(4, 2) || (direction & 64))
        step = {-1, 1};
    else if (both(4, 8) || (direction & 128))
        step = {1, 1};
    else
        return;
    const int mode = dc->SetBkMode(TRANSPARENT);
    const COLORREF previous = dc->SetTextColor(color);
    CRect r(rect);
    for (int i = 0; i < depth; ++i) {
        // Moves before drawing, so no copy lands on the text's own place: depth 3 towards
        // down-right draws at (1, 1), (2, 2) and (3, 3).
        r.OffsetRect(step.x, step.y);
        dc->DrawText(text, &r, format);
    }
    dc->SetTextColor(previous);
    dc->SetBkMode(mode);
}

void FillGradientRect(CDC* dc, const RECT& rect, COLORREF from, COLORREF to, ULONG mode)
{
    if (!dc) return;
    TRIVERTEX v[2] = {Vertex(rect.left, rect.top, from), Vertex(rect.right, rect.bottom, to)};
    GRADIENT_RECT r{0, 1};
    dc->GradientFill(v, 2, &r, 1, mode);
}

void FillGradientTriangle(CDC* dc, const POINT points[3], COLORREF first, COLORREF others)
{
    if (!dc || !points) return;
    TRIVERTEX v[3] = {Vertex(points[0].x, points[0].y, first), Vertex(points[1].x, points[1].y, others),
                      Vertex(points[2].x, points[2].y, others)};
    GRADIENT_TRIANGLE t{0, 1, 2};
    dc->GradientFill(v, 3, &t, 1, GRADIENT_FILL_TRIANGLE);
}

void DrawBorder(CDC* dc, RECT rect, int penStyle, COLORREF color, int width)
{
    if (!dc || width < 1) return;
    CRect r(rect);
    // Both ring functions rely on left <= right and top <= bottom.
    r.NormalizeRect();
    if (penStyle == PS_SOLID)
        DrawSolidRing(dc, r, color, width);
    else
        DrawStyledRing(dc, r, penStyle, color, width);
}

void DrawRotatedText(CDC* dc, const CString& text, int x, int y, double degrees, const RECT* clip,
                     UINT options)
{
    if (!dc) return;
    const CSize extent = dc->GetTextExtent(text);
    const int hx = extent.cx / 2, hy = extent.cy / 2;
    const double a = degrees * M_PI / 180.0;
    // Turns the vector of half the text size by the angle and steps back by it from (x, y) to find
    // the start of the baseline. A size of 80 by 16 at 0 degrees starts at (x - 40, y + 4).
    const int dx = static_cast<int>(hx * std::cos(a) - hy * std::sin(a));
    const int dy = static_cast<int>(hx * std::sin(a) + hy * std::cos(a));
    const UINT align = dc->SetTextAlign(TA_BASELINE);
    const int mode = dc->SetBkMode(TRANSPARENT);
    dc->ExtTextOut(x - dx, y - hy / 2 + dy, options, clip, text, nullptr);
    dc->SetBkMode(mode);
    dc->SetTextAlign(align);
}

CBitmap* CreateMemoryDC(CDC* dc, CDC* reference, CBitmap** bitmap, int width, int height)
{
    if (!dc || !bitmap || *bitmap) return nullptr;
    if (!dc->CreateCompatibleDC(reference)) return nullptr;
    if (!SafeNew(*bitmap)) return nullptr;
    // A bitmap compatible with the new DC itself would be monochrome; use the reference's format.
    if (!(*bitmap)->CreateCompatibleBitmap(reference, width, height)) return nullptr;
    // The caller selects the answered bitmap back before deleting *bitmap. After a failure, dc and
    // *bitmap may already hold something that the caller has to release.
    return dc->SelectObject(*bitmap);
}

void DrawChartFrame(CDC* dc, stGraphFrame& frame)
{
    if (!dc) return;
    frame.Normalize();
    const RECT& r = frame.Rect;
    const CRect plot(r.left + frame.Margins.left, r.top + frame.Margins.top, r.right - frame.Margins.right,
                     r.bottom - frame.Margins.bottom);
    CRect border(r);
    // DrawBorder works inwards, so a border of width 1 lies just outside frame.Rect, and a wider
    // one reaches into it.
    border.InflateRect(1, 1);
    DrawBorder(dc, border, frame.BorderStyle, frame.BorderColor, frame.BorderWidth);
    DrawGraphYAxis(dc, plot.left, plot.top, plot.right, plot.bottom, frame.Axes[1]);
    DrawGraphXAxis(dc, plot.left, plot.top, plot.right, plot.bottom, frame.Axes[0]);
}

void DrawGraphXAxis(CDC* dc, int left, int top, int right, int bottom, stGraphAxis& axis)
{
    if (!dc) return;
    AxisScope scope(dc, axis);
    const CRect area = AxisArea(left, top, right, bottom, axis);
    // Three cases: dates when times are given, numbers when a range and a division count are
    // given, otherwise grid lines without labels. Dates win when both are possible.
    const bool dates = axis.Times && axis.TimesShown >= 1;
    const bool numbers = !dates && !(axis.RangeFirst == 0 && axis.RangeSecond == 0) && axis.Divisions > 0;
    // When all times are shown, grid lines at the edges are drawn too; otherwise gridAt leaves out
    // those near an edge. Its answer tells the label loop whether a connector has a line to join.
    const bool allTimes = axis.TimesShown == axis.TimeCount && axis.TimesShown > 0;
    auto gridAt = [&](int xc) {
        if (!axis.ShowGrid) return false;
        if (!allTimes && NearEdge(xc, area.left, area.right, axis.GridWidth)) return false;
        GridLine(dc, axis, xc, area.bottom, xc, area.top);
        return true;
    };
    if (!dates && !numbers) {
        // Grid lines alone, spaced as the labels would be.
        const int n = std::max(axis.TimesShown, axis.Divisions);
        for (int i = 0; i < n; ++i)
            gridAt(static_cast<int>(Position(area, i, n)));
        return;
    }
    const int n = dates ? axis.TimesShown : axis.Divisions;
    std::vector<CString> labels;
    CSize widest(0, 0);
    if (dates) {
        for (int i = 0; i < n; ++i) {
            labels.push_back(TimeLabel(axis, i));
            const CSize s = Measure(dc, labels.back());
            widest.cx = std::max(widest.cx, s.cx);
            widest.cy = std::max(widest.cy, s.cy);
        }
    } else {
        widest = Measure(dc, FormatValue(axis, WidestValue(axis)));
        for (int i = 0; i < n; ++i)
            labels.push_back(
                FormatValue(axis, LinearInterpolate(i, 0, n - 1, axis.RangeSecond, axis.RangeFirst)));
    }
    // The cell is centred on x = 0 and then moved to each position. A widest label of 40 gives a
    // cell from -21 to 22; moved to 60 it ends at 82 and xc is 61. The 6 spare pixels above the
    // bottom-aligned text take the 4-pixel tick.
    const int cellWidth = widest.cx + 3;
    const CRect cell(-(cellWidth / 2), area.bottom, -(cellWidth / 2) + cellWidth,
                     area.bottom + widest.cy + 6);
    const UINT format = dates ? (DT_SINGLELINE | DT_BOTTOM) : (DT_CENTER | DT_SINGLELINE | DT_BOTTOM);
    for (int i = 0; i < n; ++i) {
        CRect moved(cell);
        moved.OffsetRect(static_cast<int>(Position(area, i, n)), 0);
        const int xc = moved.right - cellWidth / 2;
        if (axis.ShowLabels) dc->DrawText(labels[static_cast<size_t>(i)], &moved, format);
        const int tickX = xc + axis.LabelOffset[0], tickY = moved.top + axis.LabelOffset[1];
        if (axis.ShowTicks) {
            dc->MoveTo(tickX, tickY);
            dc->LineTo(tickX, tickY + 4);
        }
        if (gridAt(xc) && axis.LabelOffset[0] && axis.LabelOffset[1])
            Connector(dc, axis, tickX, tickY, xc, area.bottom);
    }
}

namespace {

// How far below the axis top label i of n sits.
int YOffset(const stGraphAxis& axis, int i, int d, int height, double value)
{
    if (d == 0) return 0;
    const double maximum = axis.RangeFirst, minimum = axis.RangeSecond;
    // A log scale needs a maximum above 1; anything else is drawn linearly.
    if (!axis.Logarithmic || maximum <= 1.0) return static_cast<int>(static_cast<double>(height) * i / d);
    // u mirrors the value within the range, growing from the minimum at the top label to the
    // maximum at the bottom one. For 100 to 1, height 200, d = 2 and i = 1, u is 50.5, the ratio
    // about 0.85, the correction -0.75 and the offset 84, where a linear scale gives 100.
    const double u = maximum + minimum - value;
    const double l = u > 0 ? std::log10(u) : 0.0;
    const double ratio = l / std::log10(maximum);
    const double correction = ratio < 1 && i > 0 ? 0.5 - 2.5 * i / d : 0.0;
    return static_cast<int>(ratio * height * i / d + correction);
}

} // namespace

void DrawGraphYAxis(CDC* dc, int left, int top, int right, int bottom, stGraphAxis& axis)
{
    if (!dc) return;
    AxisScope scope(dc, axis);
    const CRect area = AxisArea(left, top, right, bottom, axis);
    const CSize size = Measure(dc, FormatValue(axis, WidestValue(axis)));
    const bool leftSide = axis.LabelSide == 1;
    const CRect cell(leftSide ? area.left - size.cx - 12 : area.right + 3, area.top - size.cy / 2,
                     leftSide ? area.left - 6 : area.right + size.cx + 6, area.top - size.cy / 2 + size.cy);
    // One division gives d = 0 and a single label at the maximum. With no divisions the loop does
    // not run and LabelExtent keeps its old value.
    const int d = axis.Divisions - 1;
    bool first = true;
    for (int i = 0; i < axis.Divisions; ++i) {
        const double value =
            d == 0 ? axis.RangeFirst : axis.RangeFirst + (axis.RangeSecond - axis.RangeFirst) * i / d;
        const int offset = YOffset(axis, i, d, area.bottom - area.top, value);
        const int yc = area.top + offset;
        // Tested against the plot, not the area narrowed by the margins; a skipped label does not
        // count towards LabelExtent either.
        if (yc < top || yc > bottom) continue;
        CRect moved(cell);
        moved.OffsetRect(0, offset);
        CRect label(moved);
        label.OffsetRect(-axis.LabelShift, 0);
        if (!leftSide && axis.RangeSecond < 0) label.OffsetRect(6, 0);
        if (axis.ShowLabels) {
            label.OffsetRect(axis.LabelOffset[0], axis.LabelOffset[1]);
            dc->DrawText(FormatValue(axis, value), &label, DT_RIGHT);
        }
        const int t = yc + axis.LabelOffset[1];
        if (first) {
            axis.LabelExtent.top = axis.LabelExtent.bottom = t;
            first = false;
        } else {
            axis.LabelExtent.top = std::min<LONG>(axis.LabelExtent.top, t);
            axis.LabelExtent.bottom = std::max<LONG>(axis.LabelExtent.bottom, t);
        }
        // Without an offset the left tick runs from 4 pixels outside the area to its edge, the
        // right tick from 3 pixels outside back to it.
        const int tickStart =
            leftSide ? moved.right + axis.LabelOffset[0] + 2 : moved.left + axis.LabelOffset[0];
        const int tickEnd = leftSide ? tickStart + 4 : tickStart - 3;
        if (axis.ShowTicks) {
            dc->MoveTo(tickStart, t);
            dc->LineTo(tickEnd, t);
        }
        if (!axis.ShowGrid || NearEdge(yc, top, bottom, axis.GridWidth)) continue;
        GridLine(dc, axis, area.left, yc, area.right, yc);
        if (axis.LabelOffset[0] && axis.LabelOffset[1])
            Connector(dc, axis, tickEnd, t, leftSide ? area.left : area.right, yc);
    }
}
