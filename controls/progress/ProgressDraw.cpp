// The progress control's painting: background, frame, bars with their tick shapes, tick marks
// and the caption.
#include <algorithm>
#include <cmath>

#include "controls/common/Regions.h"
#include "controls/common/TextEffects.h"
#include "controls/progress/ProgressCtrl.h"
#include "foundation/base/NumberFormat.h"
#include "platform/gui/SystemMetrics.h"
#include "uilib/ColorScheme.h"
#include "uilib/DCGuards.h"

namespace qxctl {

namespace {

// Clamps to plus or minus 1e9 before rounding, so the cast to int stays in range. The negated
// comparison also catches NaN, which compares false to everything and comes out as -1000000000.
int Round(double v)
{
    if (!(v > -1e9)) return -1000000000;
    if (v > 1e9) return 1000000000;
    return static_cast<int>(std::lround(v));
}

// Bar coordinates: "along" runs in the bar's direction's axis, "across" the other.
struct BarFrame {
    // Picks which screen axis "along" maps to; the two rectangle and point helpers swap their
    // arguments on it, so the tick code is written once for both orientations.
    bool vertical;
    CRect slot;
    CRect Rect(int along0, int along1, int across0, int across1) const
    {
        CRect r =
            vertical ? CRect(across0, along0, across1, along1) : CRect(along0, across0, along1, across1);
        // Lets callers pass the two ends of either axis in any order.
        r.NormalizeRect();
        return r;
    }
    POINT Point(double along, double across) const
    {
        return vertical ? POINT{Round(across), Round(along)} : POINT{Round(along), Round(across)};
    }
    int Across0() const { return vertical ? slot.left : slot.top; }
    int Across1() const { return vertical ? slot.right : slot.bottom; }
    int Along0() const { return vertical ? slot.top : slot.left; }
    int Along1() const { return vertical ? slot.bottom : slot.right; }
};

// Draws with both end points included. LineTo stops one pixel short of its target, so SetPixel
// adds the last one; callers therefore pass start + size - 1 as the far end.
void Line(CDC* dc, POINT a, POINT b, COLORREF color, int width = 1)
{
    CPen pen(PS_SOLID, std::max(width, 1), color);
    CPen* old = dc->SelectObject(&pen);
    dc->MoveTo(a);
    dc->LineTo(b);
    dc->SetPixel(b, color);
    // The pen must leave the device context before its destructor runs, since GDI should not
    // delete an object that is still selected.
    dc->SelectObject(old);
}

// With the null pen, RoundRect paints one pixel less on the right and bottom, which the + 1 makes
// up for. Callers subtract from the tick width to get the corner, so a negative result is taken as
// 0, a square corner: width 3 with outline 2 gives 3 - 2 - 2 = -1.
void FillRoundRect(CDC* dc, const CRect& r, int corner, COLORREF color)
{
    CBrush brush(color);
    CBrush* oldBrush = dc->SelectObject(&brush);
    CGdiObject* oldPen = dc->SelectStockObject(NULL_PEN);
    dc->RoundRect(r.left, r.top, r.right + 1, r.bottom + 1, std::max(corner, 0), std::max(corner, 0));
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}

} // namespace

// Builds the text from the first bar alone, whatever the number of bars. A caption type without a
// case leaves the string empty, and DrawCaption then draws nothing.
CString CQXProgressCtrl::CaptionText()
{
    const QXProgressBar& bar = FirstBar();
    CString text;
    switch (m_nCaptionType) {
    case QXCAPTION_TEXT: text = InternalGetText(); break;
    case QXCAPTION_PROGRESSFORMAT:
        // The format is persisted data and automation input: it meets the number only when it
        // takes exactly one int; anything else is shown as it stands.
        if (IsSingleIntegerFormat(m_strCaptionFormat.GetString()))
            text.Format(m_strCaptionFormat.GetString(), static_cast<int>(bar.current));
        else
            text = m_strCaptionFormat;
        break;
    case QXCAPTION_PROGRESSPOS: text.Format("%ld", static_cast<long>(bar.current)); break;
    case QXCAPTION_PROGRESSPERCT: {
        // Subtracting as doubles avoids integer overflow at the extremes of the range. The result
        // is not clamped: 50 in 0 to 200 gives 25%, and 150 in 0 to 100 gives 150%. An empty range
        // gives 0% instead of a division by zero.
        const double range = double(bar.high) - double(bar.low);
        const double pct = range != 0 ? (double(bar.current) - double(bar.low)) / range * 100.0 : 0.0;
        text.Format("%.0f%%", pct);
        break;
    }
    default: break;
    }
    return text;
}

// The invalid rectangle is ignored; each paint covers the whole control.
void CQXProgressCtrl::OnDraw(CDC* pdc, const CRect& rcBounds, const CRect&)
{
    DrawControl(pdc, rcBounds);
}

// Paints back to front: background, frame, bars, tick marks, caption. The clips selected on the
// way are intersected with what is already there, so a later step can only be narrowed by an
// earlier one. A disabled control gets a flat grey background and its tick marks, but no bars and
// no caption.
void CQXProgressCtrl::DrawControl(CDC* dc, const CRect& bounds)
{
    if (!dc) return;
    if (m_bFirstDraw) {
        m_bFirstDraw = false;
        if (m_hWnd) EnableToolTips(TRUE);
    }
    FirstBar();
    CSavedDC saved(dc);
    const double scale = m_dScale;
    const BOOL enabled = GetEnabled();

    // Background.
    if (!m_bTransparent) {
        // Only the curved thin frame needs this clip, which keeps the background out of the
        // rounded corners. The device context works on a copy of the region, so the local object
        // may go at the end of the block while the clip stays in force for the later steps.
        CRgn round;
        if (m_bCurvedBorder && m_nBorderStyle == QXEDGE_THIN) {
            const int corner = Round(m_nCurvedBorderRadius * scale);
            if (CreateRoundRectRegion(dc, &round, bounds, corner, corner)) dc->SelectClipRgn(&round, RGN_AND);
        }
        // Resolved on every opaque paint, even for a disabled control, whose fill below uses a
        // fixed grey instead.
        m_background.m_crColor = GetControlBackColor(Settings(), TranslateColor(GetBackColor()),
                                                     TranslateColor(AmbientBackColor()));
        if (enabled)
            m_background.Fill(dc, bounds);
        else
            dc->FillSolidRect(&bounds, RGB(200, 200, 200));
    }

    // Frame.
    CRect area = bounds;
    // The painter is a member and its region could remain from an earlier paint. Clearing both the
    // region and the flag keeps a frame style that makes no region from picking up the old one
    // below.
    m_painter.DeleteRegion();
    m_painter.m_bRegionMade = FALSE;
    switch (m_nBorderStyle) {
    case QXEDGE_BUMP:
    case QXEDGE_SUNKEN: {
        CRect r = area;
        // Without BF_ADJUST, DrawEdge leaves the rectangle as it was, so the area inside the edge
        // is worked out by hand.
        dc->DrawEdge(&r, m_nBorderStyle == QXEDGE_BUMP ? EDGE_BUMP : EDGE_SUNKEN, BF_RECT);
        area.DeflateRect(2, 2);
        break;
    }
    case QXEDGE_ETCHED:
    case QXEDGE_RAISED: {
        CRect r = area;
        dc->DrawEdge(&r, m_nBorderStyle == QXEDGE_ETCHED ? EDGE_ETCHED : EDGE_RAISED, BF_RECT);
        // The inset is uneven: bounds of 0,0 to 100,20 become 1,1 to 98,18.
        area.DeflateRect(1, 1, 2, 2);
        break;
    }
    case QXEDGE_THIN: {
        CShapePainter& p = m_painter;
        p.m_pDC = dc;
        p.m_dScale = scale;
        if (enabled) {
            m_border.LoadPainter(p);
        } else {
            // Dropping the colour list leaves the flat grey as the frame's one colour.
            p.m_pColors = nullptr;
            p.m_nCount = 0;
            p.m_crFill = RGB(127, 127, 127);
        }
        // Has to follow the branch above, which sets the fill colour this copies.
        p.m_crBorder = p.m_crFill;
        p.m_nPenStyle = PenStyleFromBorderStyle(m_nBorderLineStyle);
        p.m_nBorderWidth = m_nBorderWidth;
        // Asks the painter to build the region inside the frame as well. It becomes the clip for
        // everything drawn later and the shape from which the tick marks start.
        p.m_bRegionWanted = TRUE;
        if (m_bCurvedBorder) {
            p.m_nDefaultRadius = m_nCurvedBorderRadius;
            p.m_rect = area;
            p.DrawCurvedFrame();
        } else {
            // The square frame takes its far edges as the last pixel, as the rectangle tick does
            // too.
            area.right -= 1;
            area.bottom -= 1;
            p.m_rect = area;
            p.DrawRectFrame();
        }
        if (p.m_bRegionMade && p.m_rgnClip.GetSafeHandle()) dc->SelectClipRgn(&p.m_rgnClip, RGN_AND);
        break;
    }
    default: break;
    }
    // Stays null for every style but the thin one, and also when no region could be made. Null
    // makes the bar area come from the plain rectangle and makes the tick marks test the clip
    // instead. It points into the member painter, so that region must live until the tick marks
    // are drawn.
    CRgn* frameRegion =
        m_painter.m_bRegionMade && m_painter.m_rgnClip.GetSafeHandle() ? &m_painter.m_rgnClip : nullptr;

    // Bar area.
    const int inset = Round(m_nBarsBorder * scale);
    CRect barArea = area;
    // Two areas part here: the tick marks start at the frame, while the bars keep a further scaled
    // inset from it.
    CRect frameArea = area;
    CRgn barClip;
    if (frameRegion) {
        CRect box;
        frameRegion->GetRgnBox(&box);
        // Regions are held in device units, while the drawing calls take logical ones; on a
        // printer the two differ.
        if (dc->IsPrinting()) dc->DPtoLP(&box);
        frameArea = box;
        barArea = box;
        barArea.DeflateRect(inset, inset);
        // The bars get rounded corners of their own once they are inset from a curved frame. If
        // the region can't be made, the object is left without a handle, which the check before
        // the bars reads as no extra clip.
        if (m_bCurvedBorder && inset > 0 &&
            !m_painter.CreateRoundedRegion(&barClip, barArea, m_nBorderWidth + inset))
            barClip.DeleteObject();
    } else {
        barArea.DeflateRect(inset, inset);
    }

    // Bars.
    if (enabled && m_nBarsInUse > 0) {
        // Keeps the bar clip to this block, so that the tick marks can still reach the frame.
        CSavedDC barsSaved(dc);
        if (barClip.GetSafeHandle()) dc->SelectClipRgn(&barClip, RGN_AND);
        CShapePainter painter;
        painter.m_pDC = dc;
        painter.m_dScale = scale;
        // Never lets the count in use run past the bars that exist.
        const int n = std::min(m_nBarsInUse, BarCapacity());
        if (!m_bUseStacked) {
            // Unstacked bars share the whole area, so a later bar covers an earlier one where they
            // overlap.
            for (int i = 0; i < n; ++i)
                DrawBar(dc, painter, m_bars[size_t(i)], barArea);
        } else {
            // The first bar's direction sets the layout for all: vertical gives columns,
            // horizontal gives rows. Within its slot each bar still fills in its own direction.
            const bool columns = m_bars.front().Vertical();
            const int start = columns ? barArea.left : barArea.top;
            const int length = columns ? barArea.Width() : barArea.Height();
            int begin = start;
            for (int i = 0; i < n; ++i) {
                // Each end is taken from the common start rather than by adding up slot sizes, so
                // the truncation does not build up: three bars over 100 pixels end at 33, 66 and
                // 100 before any spacing.
                int end = start + static_cast<int>(double(i + 1) / n * length);
                if (i + 1 < n) end -= m_nBarsSpacing / 2;
                const CRect slot = columns ? CRect(begin, barArea.top, end, barArea.bottom)
                                           : CRect(barArea.left, begin, barArea.right, end);
                DrawBar(dc, painter, m_bars[size_t(i)], slot);
                begin = end + 1 + (i >= 1 ? m_nBarsSpacing : 0);
            }
        }
    }

    // Comes after the bars so that the marks lie on top of them, and outside the enabled check so
    // that a disabled control shows them too.
    DrawTickMarks(dc, frameArea, frameRegion);
    if (enabled) DrawCaption(dc, bounds);
    m_painter.DeleteRegion();
}

// Fills the slot between the start and current positions, then draws the tick shape at the current
// one. The tick does not depend on drawBar, so a bar can be shown by its tick alone.
void CQXProgressCtrl::DrawBar(CDC* dc, CShapePainter& painter, QXProgressBar& bar, const CRect& slot)
{
    if (slot.IsRectEmpty()) return;
    bar.scale = m_dScale;
    const bool vertical = bar.Vertical();
    const double length = vertical ? slot.Height() : slot.Width();
    // Turns a position into a pixel coordinate along the slot, measured from the edge where the
    // direction begins. In a slot from 0 to 100 with range 0 to 100, position 66 maps to 66 left
    // to right and to 34 right to left. An empty range maps every position to the beginning, so
    // the bar has no length.
    auto map = [&](LONG p) {
        const double range = double(bar.high) - double(bar.low);
        const double t = range != 0 ? (double(p) - double(bar.low)) / range : 0.0;
        switch (bar.direction) {
        case QXPROGRESSDIRECTION_RIGHTTOLEFT: return slot.right - t * length;
        case QXPROGRESSDIRECTION_BOTTOMTOTOP: return slot.bottom - t * length;
        case QXPROGRESSDIRECTION_TOPTOBOTTOM: return slot.top + t * length;
        default: return slot.left + t * length;
        }
    };
    const double a = map(bar.start), e = map(bar.current);
    if (bar.drawBar) {
        // The current position may lie on either side of the start, and two of the directions run
        // towards smaller coordinates, so the ends are sorted first.
        const int lo = Round(std::min(a, e)), hi = Round(std::max(a, e));
        CRect filled = vertical ? CRect(slot.left, lo, slot.right, hi) : CRect(lo, slot.top, hi, slot.bottom);
        // Positions outside the range map outside the slot; this cuts the bar back to it.
        filled.IntersectRect(&filled, &slot);
        if (!filled.IsRectEmpty()) {
            CSavedDC saved(dc);
            // The gradient is painted over the whole slot and merely clipped to the filled part.
            // The colours thus stay in place as the position moves, instead of being squeezed into
            // the bar's current length.
            dc->IntersectClipRect(&filled);
            m_progress.LoadPainter(painter);
            // The mask keeps any stored direction within 0 to 3. The cast relies on the two enums
            // numbering their directions alike.
            painter.m_eDirection = static_cast<eQXColorDirection>(bar.direction & 3);
            painter.m_rect = slot;
            painter.FillGradient();
        }
    }
    DrawBarTick(dc, bar, slot, e);
}

// Draws the shape centred on the bar's leading edge, given as an unrounded coordinate along the
// bar. Sizes are scaled once at the top; the lambdas then place each shape in along and across
// terms, so no case needs to know the orientation.
void CQXProgressCtrl::DrawBarTick(CDC* dc, const QXProgressBar& bar, const CRect& slot, double edge)
{
    if (bar.tickType == QXPROGRESSTICKTYPE_NONE) return;
    const BarFrame f{bar.Vertical(), slot};
    const double s = m_dScale;
    const int thickness = f.Across1() - f.Across0();
    const int w = Round(bar.tickWidth * s);
    // A height of -1 stands for the full thickness of the slot.
    const int h = bar.tickHeight == -1 ? thickness : Round(bar.tickHeight * s);
    const int ow = Round(bar.tickOutlineWidth * s);
    const double mid = (f.Across0() + f.Across1()) / 2.0;
    const double centre = mid + bar.tickOffset;
    // A shape that spans the whole slot stays in the middle and ignores the offset.
    const double centreIfSet = bar.tickHeight == -1 ? mid : centre;
    const int e = Round(edge);
    // Points the way the bar grows on screen: -1 towards smaller coordinates. It decides which
    // side of the edge the triangle's apex is on.
    const int sign =
        bar.direction == QXPROGRESSDIRECTION_RIGHTTOLEFT || bar.direction == QXPROGRESSDIRECTION_BOTTOMTOTOP
            ? -1
            : 1;
    CSavedDC saved(dc);

    // A one-pixel line across the bar at the edge. In a slot 30 thick, extent 30 around 15 runs
    // from 0 to 29, both included; an extent below 1 still gives one pixel.
    auto acrossLine = [&](COLORREF color, double c, int extent) {
        const int c0 = Round(c - extent / 2.0);
        Line(dc, f.Point(e, c0), f.Point(e, c0 + std::max(extent, 1) - 1), color);
    };
    auto centred = [&](int alongSize, int acrossSize, double c) {
        const int a0 = e - alongSize / 2;
        const int c0 = Round(c - acrossSize / 2.0);
        return f.Rect(a0, a0 + alongSize, c0, c0 + acrossSize);
    };
    // For shapes that size themselves when no positive size is given: a third of the thickness, at
    // most 30 and at least 2. A thickness of 30 gives 10, 300 gives 30 and 5 gives 2.
    auto autoSize = [&](SHORT given, int scaled) {
        if (given > 0) return scaled;
        int third = std::min(thickness / 3, 30);
        return third <= 1 ? 2 : third;
    };
    auto triangle = [&](int rotate, POINT pts[3]) {
        // Base h across, depth w along, the centroid on the edge; [base, base, apex].
        const double c = centre;
        // With the edge at 100, the centre at 15, width 12 and height 14, left to right, the
        // points are (96,8), (96,22) and the apex (108,15).
        POINT p[3] = {f.Point(e - sign * w / 3.0, c - h / 2.0), f.Point(e - sign * w / 3.0, c + h / 2.0),
                      f.Point(e + sign * 2.0 * w / 3.0, c)};
        const POINT o = f.Point(e, c);
        for (int i = 0; i < 3; ++i) {
            // A quarter turn about the edge point. As y runs downwards, (dx, dy) to (-dy, dx) is
            // clockwise: an apex 8 to the right ends up 8 below.
            const int dx = p[i].x - o.x, dy = p[i].y - o.y;
            if (rotate > 0) p[i] = {o.x - dy, o.y + dx};
            if (rotate < 0) p[i] = {o.x + dy, o.y - dx};
            pts[i] = p[i];
        }
    };
    CShapePainter painter;
    painter.m_pDC = dc;
    // Widths and outline are already scaled here; passing the control's scale as well would apply
    // it twice.
    painter.m_dScale = 1.0;

    const LONG type = bar.tickType;
    const LONG custom = bar.tickTypeCustom;
    // These shapes take their extent from the width alone. Below 2 pixels, which includes the
    // unset -1, they shrink to a single line in the outline colour; the circle, button, ellipse
    // and arrows take their own paths.
    const bool widthShape =
        type == QXPROGRESSTICKTYPE_RECTANGLE || type == QXPROGRESSTICKTYPE_ROUNDRECTANGLE ||
        type == QXPROGRESSTICKTYPE_TRIANGLE || type == QXPROGRESSTICKTYPE_TRIANGLE_ROTATECLOCKWISE ||
        type == QXPROGRESSTICKTYPE_TRIANGLE_ROTATECOUNTERCLOCKWISE ||
        (type == QXPROGRESSTICKTYPE_CUSTOM &&
         (custom == QXPROGRESSTICKTYPECUSTOM_3D_BAR || custom == QXPROGRESSTICKTYPECUSTOM_3D_ROUNDED_BAR));
    if (widthShape && w < 2) {
        acrossLine(bar.tickOutlineColor, centreIfSet, h);
        return;
    }
    switch (type) {
    case QXPROGRESSTICKTYPE_LINE:
        if (w >= 2)
            dc->FillSolidRect(centred(w, h, centreIfSet), bar.tickColor);
        else
            acrossLine(bar.tickColor, centreIfSet, h);
        return;
    case QXPROGRESSTICKTYPE_RECTANGLE: {
        const CRect r = centred(w, h, centreIfSet);
        if (w > 2) dc->FillSolidRect(&r, bar.tickColor);
        painter.m_rect = CRect(r.left, r.top, r.right - 1, r.bottom - 1);
        painter.m_crFill = bar.tickOutlineColor;
        painter.m_crBorder = bar.tickOutlineColor;
        painter.m_nBorderWidth = ow;
        painter.m_nPenStyle = PS_SOLID;
        if (ow > 0) painter.DrawRectFrame();
        return;
    }
    case QXPROGRESSTICKTYPE_CIRCLE: {
        const CRect r = centred(autoSize(bar.tickWidth, w), autoSize(bar.tickHeight, h), centre);
        painter.m_rect = r;
        painter.m_crFill = bar.tickColor;
        painter.m_crBorder = bar.tickOutlineColor;
        painter.m_nBorderWidth = ow;
        painter.DrawEllipse();
        return;
    }
    case QXPROGRESSTICKTYPE_TRIANGLE:
    case QXPROGRESSTICKTYPE_TRIANGLE_ROTATECLOCKWISE:
    case QXPROGRESSTICKTYPE_TRIANGLE_ROTATECOUNTERCLOCKWISE: {
        POINT pts[3];
        triangle(type == QXPROGRESSTICKTYPE_TRIANGLE
                     ? 0
                     : (type == QXPROGRESSTICKTYPE_TRIANGLE_ROTATECLOCKWISE ? 1 : -1),
                 pts);
        painter.m_pPoints = pts;
        painter.m_nPoints = 3;
        painter.m_crFill = bar.tickColor;
        painter.m_crBorder = bar.tickOutlineColor;
        painter.m_nBorderWidth = ow;
        painter.DrawTriangle();
        return;
    }
    case QXPROGRESSTICKTYPE_ROUNDRECTANGLE: {
        const CRect r = centred(w, h, centreIfSet);
        if (ow < 1) {
            FillRoundRect(dc, r, w - 2, bar.tickColor);
        } else {
            // The ring comes from two fills, the outline colour over the full shape and the tick
            // colour over an inner one. Width 12 with outline 3 gives corners of 10 and then 7.
            FillRoundRect(dc, r, w - 2, bar.tickOutlineColor);
            CRect inner = r;
            inner.DeflateRect(ow, ow);
            FillRoundRect(dc, inner, w - 2 - ow, bar.tickColor);
        }
        return;
    }
    case QXPROGRESSTICKTYPE_CUSTOM: break;
    default: return;
    }

    switch (custom) {
    case QXPROGRESSTICKTYPECUSTOM_BUTTON: {
        const CRect r = centred(autoSize(bar.tickWidth, w), autoSize(bar.tickHeight, h), centre);
        // The painter holds pointers to these arrays, so they must stay alive until its drawing
        // call returns.
        const COLORREF colors[3] = {bar.tickOutlineColor,
                                    BlendColors(bar.tickOutlineColor, bar.tickColor, 0.5), bar.tickColor};
        const double positions[3] = {0.0, 0.3, 0.95};
        painter.m_pColors = colors;
        painter.m_pPositions = positions;
        painter.m_nCount = 3;
        painter.m_bConcentric = TRUE;
        painter.m_nBorderWidth = 0;
        painter.m_rect = r;
        painter.DrawEllipse();
        return;
    }
    case QXPROGRESSTICKTYPECUSTOM_3D_BAR: {
        const CRect r = centred(w, h, centre);
        const COLORREF colors[3] = {bar.tickOutlineColor, bar.tickColor, bar.tickOutlineColor};
        painter.m_pColors = colors;
        painter.m_nCount = 3;
        painter.m_eDirection = static_cast<eQXColorDirection>(bar.direction & 3);
        painter.m_rect = r;
        painter.FillGradient();
        const int a0 = e - w / 2, a1 = a0 + w - 1;
        // The end lines sit on the shape's first and last pixel, 94 and 105 for an edge at 100 and
        // width 12. A line that would fall on or beyond the slot's own ends is left out.
        for (int end : {a0, a1})
            if (end > f.Along0() && end < f.Along1() - 1) {
                const int c0 = Round(centre - h / 2.0);
                Line(dc, f.Point(end, c0), f.Point(end, c0 + h - 1), bar.tickOutlineColor);
            }
        return;
    }
    case QXPROGRESSTICKTYPECUSTOM_3D_ROUNDED_BAR: {
        const CRect r = centred(w, h, centre);
        // The body is filled in the outline colour first, and the gradient then goes one pixel
        // inside it through a rounded clip. If that clip can't be made, the plain body remains.
        FillRoundRect(dc, r, w - 2, bar.tickOutlineColor);
        CRect inner = r;
        inner.DeflateRect(1, 1);
        CRgn clip;
        if (CreateRoundRectRegion(dc, &clip, CRect(inner.left, inner.top, inner.right + 1, inner.bottom + 1),
                                  std::max(w - 3, 0), std::max(w - 3, 0))) {
            CSavedDC inside(dc);
            dc->SelectClipRgn(&clip, RGN_AND);
            const COLORREF colors[3] = {bar.tickOutlineColor, bar.tickColor, bar.tickOutlineColor};
            painter.m_pColors = colors;
            painter.m_nCount = 3;
            painter.m_eDirection = static_cast<eQXColorDirection>(bar.direction & 3);
            painter.m_rect = inner;
            painter.FillGradient();
        }
        return;
    }
    case QXPROGRESSTICKTYPECUSTOM_ARROW:
    case QXPROGRESSTICKTYPECUSTOM_ARROW_ROTATECLOCKWISE:
    case QXPROGRESSTICKTYPECUSTOM_ARROW_ROTATECOUNTERCLOCKWISE: {
        POINT t[3];
        triangle(custom == QXPROGRESSTICKTYPECUSTOM_ARROW
                     ? 0
                     : (custom == QXPROGRESSTICKTYPECUSTOM_ARROW_ROTATECLOCKWISE ? 1 : -1),
                 t);
        // The centroid, put between the two base points, cuts the notch into the arrow's back. For
        // (96,8), (96,22) and (108,15) it is (100,15), which makes the notch 4 deep.
        const POINT c = {(t[0].x + t[1].x + t[2].x) / 3, (t[0].y + t[1].y + t[2].y) / 3};
        const POINT notched[4] = {t[0], c, t[1], t[2]};
        CBrush brush(bar.tickColor);
        CBrush* oldBrush = dc->SelectObject(&brush);
        CGdiObject* oldPen = dc->SelectStockObject(NULL_PEN);
        dc->Polygon(notched, 4);
        dc->SelectObject(oldPen);
        dc->SelectObject(oldBrush);
        for (int i = 0; i < 4; ++i)
            Line(dc, notched[i], notched[(i + 1) % 4], bar.tickOutlineColor);
        return;
    }
    default: {
        // The ellipse, also for any other value.
        const int size = (w > 0 ? w / 2 : 5) + ow;
        const CRect r = centred(size, size, centre);
        CBrush brush(bar.tickColor);
        CPen pen(PS_SOLID, std::max(ow, 1), BlendColors(bar.tickColor, RGB(0, 0, 0), 0.5));
        CBrush* oldBrush = dc->SelectObject(&brush);
        CGdiObject* oldPen =
            ow > 0 ? static_cast<CGdiObject*>(dc->SelectObject(&pen)) : dc->SelectStockObject(NULL_PEN);
        dc->Ellipse(&r);
        dc->SelectObject(oldPen);
        dc->SelectObject(oldBrush);
        acrossLine(bar.tickOutlineColor, centre, size);
        return;
    }
    }
}

// Places the marks at i / (count + 1) of each chosen side, so none falls on a corner: three marks
// over 100 pixels stand at 25, 50 and 75. The area is the box inside the frame, and a null region
// means there is no frame shape to follow.
void CQXProgressCtrl::DrawTickMarks(CDC* dc, const CRect& area, CRgn* frame)
{
    if (m_nTickType == QXTICKTYPE_NONE || m_nTickCount < 1) return;
    CSavedDC saved(dc);
    const double s = m_dScale;
    const int length = Round(m_nTickLength * s);
    const int width = std::max(Round(m_nTickWidth * s), 1);
    const COLORREF color = GetEnabled() ? TranslateColor(m_crTicks) : RGB(127, 127, 127);
    const bool printing = dc->IsPrinting();
    // A region is tested in device units, so a printer point is converted first. PtVisible takes
    // logical units and gets the point unconverted.
    auto inside = [&](int x, int y) {
        POINT p{x, y};
        if (printing) dc->LPtoDP(&p);
        return frame ? frame->PtInRegion(p) != FALSE : dc->PtVisible(x, y) != FALSE;
    };
    // One tick from (x, y) inwards by (dx, dy), its lines side by side across (px, py).
    auto tick = [&](int x, int y, int dx, int dy, int px, int py) {
        const int limit = std::max(area.Width(), area.Height());
        // On screen a wide mark is made of single lines, each finding its own start, so its end
        // follows a curved frame. On a printer it is one line with a wide pen. Width 3 gives
        // offsets -1, 0 and 1.
        const int lines = printing ? 1 : width;
        for (int j = 0; j < lines; ++j) {
            const int offset = printing ? 0 : j - width / 2;
            int sx = x + px * offset, sy = y + py * offset;
            int steps = 0;
            // Walks inwards until the point is inside the frame. The limit ends the walk where no
            // such point exists, and that line is then skipped.
            while (!inside(sx, sy) && steps < limit) {
                sx += dx;
                sy += dy;
                ++steps;
            }
            if (steps >= limit) continue;
            Line(dc, POINT{sx, sy}, POINT{sx + dx * (length - 1), sy + dy * (length - 1)}, color,
                 printing ? width : 1);
        }
    };
    const bool top = m_nTickType == QXTICKTYPE_TOP || m_nTickType == QXTICKTYPE_TOP_AND_BOTTOM;
    const bool bottom = m_nTickType == QXTICKTYPE_BOTTOM || m_nTickType == QXTICKTYPE_TOP_AND_BOTTOM;
    const bool left = m_nTickType == QXTICKTYPE_LEFT || m_nTickType == QXTICKTYPE_LEFT_AND_RIGHT;
    const bool right = m_nTickType == QXTICKTYPE_RIGHT || m_nTickType == QXTICKTYPE_LEFT_AND_RIGHT;
    for (int i = 1; i <= m_nTickCount; ++i) {
        const double t = double(i) / (m_nTickCount + 1);
        const int x = area.left + Round(t * area.Width());
        const int y = area.top + Round(t * area.Height());
        if (top) tick(x, area.top, 0, 1, 1, 0);
        if (bottom) tick(x, area.bottom - 1, 0, -1, 1, 0);
        if (left) tick(area.left, y, 1, 0, 0, 1);
        if (right) tick(area.right - 1, y, -1, 0, 0, 1);
    }
}

void CQXProgressCtrl::DrawCaption(CDC* dc, const CRect& bounds)
{
    CString text = CaptionText();
    if (text.IsEmpty()) return;
    CRect r = bounds;
    // The insets add up. A thin frame of width 2 leaves 3 pixels on each side; another frame style
    // with text that is not centred leaves 6 at the sides and 2 above and below.
    if (m_nBorderStyle != QXEDGE_NONE) r.DeflateRect(1, 1);
    if (m_nBorderStyle != QXEDGE_NONE && m_nBorderStyle != QXEDGE_THIN && (m_nTextAlignment & DT_CENTER) == 0)
        r.DeflateRect(5, 1);
    if (m_nBorderStyle == QXEDGE_THIN) r.DeflateRect(m_nBorderWidth, m_nBorderWidth);
    UINT format = static_cast<UINT>(m_nTextAlignment);
    // A backslash followed by n or t, typed as two characters, becomes a real line break or tab.
    // This runs on the finished caption, so it also applies to text that came from the format.
    text.Replace("\\n", "\n");
    if (text.Find("\\t") >= 0) {
        text.Replace("\\t", "\t");
        format |= DT_EXPANDTABS;
    }
    // DrawText honours vertical centring and bottom alignment only for single-line text.
    if (m_nTextAlignment & (DT_VCENTER | DT_BOTTOM)) format |= DT_SINGLELINE;
    CSavedDC saved(dc);
    SelectStockFont(dc);
    dc->SetBkMode(TRANSPARENT);
    const COLORREF textColor =
        GetControlTextColor(Settings(), GetEnabled(), AmbientUserMode(), TranslateColor(GetForeColor()));
    // Outline, shadow and text share one rectangle and format, and the order matters: the text
    // must come last to lie on top of the other two.
    if (m_bShowTextOutline)
        DrawControlTextOutline(dc, text, r, m_nTextOutlineWidth, TranslateColor(m_crTextOutline), format);
    const COLORREF shadow = GetTextShadowColor(GetEnabled(), TranslateColor(m_crTextShadow));
    if (ShouldDrawTextShadow(Settings(), m_nShowTextShadow, shadow, textColor))
        DrawControlTextShadow(dc, text, r, m_nTextShadowWidth, shadow, m_nTextShadowDirection, format);
    dc->SetTextColor(textColor);
    dc->DrawText(text, &r, format);
}

} // namespace qxctl
