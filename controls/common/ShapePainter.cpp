/*
 * Paints gradients, frames, ellipses and triangles from the painter's public fields, which the
 * caller sets before a draw call. GetColorAtPos turns a position into a colour for frame rings,
 * corner diagonals and concentric ellipses, while FillGradient sends linear bands to FillLinear
 * and corner fills to FillCorner. The ellipse and the triangle reuse FillGradient by clipping to
 * their shape and swapping m_rect for the duration. The two frame methods can also leave the
 * interior in m_rgnClip, which stays until DeleteRegion is called.
 */
#include "controls/common/ShapePainter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "controls/common/Regions.h"
#include "uilib/ColorScheme.h"
#include "uilib/DCGuards.h"
#include "uilib/DrawingHelpers.h"

namespace {

// NaN counts as 0, so that persisted or automation-set garbage never reaches an integer cast.
double Clamp01(double v)
{
    // Both comparisons are false for NaN, so it falls through to the last 0.0.
    return v >= 1.0 ? 1.0 : (v > 0.0 ? v : 0.0);
}

int Truncate(double v)
{
    // The negated test also catches NaN, which a plain v <= -1e9 would let through to the cast.
    // The cast drops the fraction towards zero: 2.7 gives 2 and -2.7 gives -2.
    if (!(v > -1e9)) return -1000000000;
    if (v > 1e9) return 1000000000;
    return static_cast<int>(v);
}

void FillSolid(CDC* dc, const CRect& r, COLORREF color)
{
    // CLR_INVALID stands for no fill, so what is already there stays.
    if (color == CLR_INVALID) return;
    dc->FillSolidRect(&r, color);
}

} // namespace

int PenStyleFromBorderStyle(LONG borderStyle)
{
    switch (borderStyle) {
    case QXBORDER_DASHED: return PS_DASH;
    case QXBORDER_DOTTED: return PS_DOT;
    case QXBORDER_GROOVE:
    case QXBORDER_INSET: return PS_INSIDEFRAME;
    case QXBORDER_DOUBLE:
    case QXBORDER_OUTSET:
    case QXBORDER_RIDGE:
    case QXBORDER_SOLID: return PS_SOLID;
    default: return -1;
    }
}

// ---- colours ---------------------------------------------------------------------------------------

COLORREF CShapePainter::GetColorAtPos(double v, double lo, double hi) const
{
    if (!m_pColors || m_nCount < 1) return m_crFill;
    // An empty range is its start (the first colour), not a division by zero.
    const double t = hi != lo ? Clamp01((v - lo) / (hi - lo)) : 0.0;
    // A single colour has to leave here: the code below would divide by m_nCount - 1, which is 0,
    // and start at segment -1.
    if (m_nCount == 1) return m_pColors[0];
    if (!m_pPositions && m_nCount == 2) return BlendColors(m_pColors[0], m_pColors[1], t);
    auto position = [&](int i) {
        return m_pPositions ? m_pPositions[i] : static_cast<double>(i) / (m_nCount - 1);
    };
    // The last segment is the fallback when t lies beyond every position. With positions 0, 0.5
    // and 0.8 and t = 0.9, local is clamped to 1 and the last colour results.
    int segment = m_nCount - 2;
    for (int i = 0; i + 1 < m_nCount; ++i)
        if (position(i + 1) >= t) {
            // The first segment whose far end reaches t wins. Three evenly spread colours at t =
            // 0.75 skip segment 0, which ends at 0.5, and take segment 1 with local = 0.5, halfway
            // between the second and third colour.
            segment = i;
            break;
        }
    const double from = position(segment), to = position(segment + 1);
    // Two equal positions make a hard colour change; the test keeps such a segment from dividing
    // by zero.
    const double local = to != from ? Clamp01((t - from) / (to - from)) : 0.0;
    return BlendColors(m_pColors[segment], m_pColors[segment + 1], local);
}

void CShapePainter::FillPositions(double* out) const
{
    // Needs at least two colours, as the even spread divides by m_nCount - 1; FillGradient has
    // dealt with fewer before it calls this.
    const bool own = m_pPositions && m_nCount > 2;
    for (int i = 0; i < m_nCount; ++i)
        out[i] = own ? Clamp01(m_pPositions[i]) : static_cast<double>(i) / (m_nCount - 1);
}

// ---- gradient fill ------------------------------------------------------------------------------------

void CShapePainter::FillGradient()
{
    if (!m_pDC) return;
    if (!m_pColors || m_nCount < 1) {
        FillSolid(m_pDC, m_rect, m_crFill);
        return;
    }
    if (m_nCount == 1) {
        FillSolid(m_pDC, m_rect, m_pColors[0]);
        return;
    }
    if (m_eDirection > QXCOLORDIRECTION_RIGHTBOTTOMCORNER || m_eDirection < 0)
        return; // radial, conical, square
    std::vector<double> positions(static_cast<size_t>(m_nCount));
    FillPositions(positions.data());
    // FillCorner narrows the clip region, so the state of the device context is saved around the
    // fill.
    CSavedDC saved(m_pDC);
    switch (m_eDirection) {
    case QXCOLORDIRECTION_LEFTTORIGHT: FillLinear(false, false, positions.data()); break;
    case QXCOLORDIRECTION_RIGHTTOLEFT: FillLinear(false, true, positions.data()); break;
    case QXCOLORDIRECTION_BOTTOMTOTOP: FillLinear(true, true, positions.data()); break;
    case QXCOLORDIRECTION_TOPTOBOTTOM: FillLinear(true, false, positions.data()); break;
    // Whatever is left up to QXCOLORDIRECTION_RIGHTBOTTOMCORNER counts as a corner; FillCorner
    // works out which from m_eDirection.
    default: FillCorner(); break;
    }
}

// Lays one two-colour band per pair of neighbouring colours. Reversed, it starts at the far end,
// mirrors the positions and swaps the colours of the band. Three even colours over 10 to 110 then
// fill 60 to 110 from c[1] to c[0], and 10 to 60 from c[2] to c[1], so the first colour ends up at
// the far side.
void CShapePainter::FillLinear(bool vertical, bool reversed, const double* positions)
{
    const ULONG mode = vertical ? GRADIENT_FILL_RECT_V : GRADIENT_FILL_RECT_H;
    const COLORREF* c = m_pColors;
    if (m_nCount == 2) {
        FillGradientRect(m_pDC, m_rect, reversed ? c[1] : c[0], reversed ? c[0] : c[1], mode);
        return;
    }
    const int start = vertical ? m_rect.top : m_rect.left;
    const int end = vertical ? m_rect.bottom : m_rect.right;
    const double length = end - start;
    auto span = [&](int a, int b) {
        return vertical ? CRect(m_rect.left, a, m_rect.right, b) : CRect(a, m_rect.top, b, m_rect.bottom);
    };
    int edge = reversed ? end : start; // the previous segment's far side
    for (int i = 1; i < m_nCount; ++i) {
        if (!reversed) {
            // The next band begins at this rounded edge, so rounding leaves no gap or overlap
            // between bands. positions[0] is not read: the first colour begins at the rectangle's
            // side.
            const int next = start + Truncate(positions[i] * length);
            FillGradientRect(m_pDC, span(edge, next), c[i - 1], c[i], mode);
            edge = next;
        } else {
            const int next = start + Truncate((1.0 - positions[i]) * length);
            FillGradientRect(m_pDC, span(next, edge), c[i], c[i - 1], mode);
            edge = next;
        }
    }
}

void CShapePainter::FillCorner()
{
    const CRect& r = m_rect;
    const int w = r.Width(), h = r.Height();
    if (w <= 0 || h <= 0) return;
    // The corner and the directions away from it along the two edges.
    const bool right =
        m_eDirection == QXCOLORDIRECTION_RIGHTTOPCORNER || m_eDirection == QXCOLORDIRECTION_RIGHTBOTTOMCORNER;
    const bool bottom = m_eDirection == QXCOLORDIRECTION_LEFTBOTTOMCORNER ||
                        m_eDirection == QXCOLORDIRECTION_RIGHTBOTTOMCORNER;
    const int cx = right ? r.right : r.left, cy = bottom ? r.bottom : r.top;
    const int sx = right ? -1 : 1, sy = bottom ? -1 : 1;
    if (m_nCount == 2) {
        CRgn clip;
        if (CreateRectRegion(m_pDC, &clip, r)) m_pDC->SelectClipRgn(&clip, RGN_AND);
        // Both legs are w + h long, so the slanted side passes exactly through the opposite corner
        // and the rectangle is covered. With w = 30 and h = 20 the legs are 50, and the far corner
        // at 30, 20 lies on that side. The triangle reaches outside the rectangle, hence the clip.
        const POINT points[3] = {{cx, cy}, {cx + sx * (w + h), cy}, {cx, cy + sy * (h + w)}};
        FillGradientTriangle(m_pDC, points, m_pColors[0], m_pColors[1]);
        return;
    }
    CRgn clip;
    // A region leaves out its right and bottom edge, so the extra pixel admits diagonals drawn at
    // r.right and r.bottom.
    if (CreateRectRegion(m_pDC, &clip, r.left, r.top, r.right + 1, r.bottom + 1))
        m_pDC->SelectClipRgn(&clip, RGN_AND);
    // Diagonal i joins the points i pixels from the corner along the two edges. The last one, w +
    // h, passes through the opposite corner; step 0 is just the corner pixel.
    const int steps = w + h;
    m_pDC->SetPixel(right ? cx - 1 : cx, bottom ? cy - 1 : cy, GetColorAtPos(0, 0, steps));
    CPen* previous = nullptr;
    for (int i = 1; i <= steps; ++i) {
        const COLORREF color = GetColorAtPos(i, 0, steps);
        CPen pen(PS_SOLID, 1, color);
        CPen* old = m_pDC->SelectObject(&pen);
        // Remembers the pen that was selected before the loop. It must go back in at the end of
        // each step, because GDI does not delete a pen that is still selected.
        if (!previous) previous = old;
        m_pDC->MoveTo(cx + sx * i, cy);
        m_pDC->LineTo(cx, cy + sy * i);
        m_pDC->SetPixel(cx, cy + sy * i, color); // the line's end pixel belongs to the diagonal too
        m_pDC->SelectObject(previous);
    }
}

// ---- frames ------------------------------------------------------------------------------------------

void CShapePainter::DrawRectFrame()
{
    if (!m_pDC) return;
    const int w = m_nBorderWidth;
    // The region is made once and kept for later frame calls. After a change of rectangle or
    // width, DeleteRegion must run before a new one is made.
    if (m_bRegionWanted && !m_bRegionMade) {
        CRect inner = m_rect;
        inner.DeflateRect(w, w);
        DeleteRegion();
        m_bRegionMade =
            CreateRectRegion(m_pDC, &m_rgnClip, inner.left, inner.top, inner.right + 1, inner.bottom + 1);
    }
    CSavedDC saved(m_pDC);
    if (w <= 1 || !m_pColors || m_nCount < 2) {
        // The empty range 0 to 0 yields the first colour, or m_crFill without colours, and one
        // call draws the full width.
        DrawBorder(m_pDC, m_rect, m_nPenStyle, GetColorAtPos(0, 0, 0), w);
        return;
    }
    CRect ring = m_rect;
    for (int i = 0; i < w; ++i) {
        // One-pixel rings run from the first colour outside to the last inside: with w = 4 they
        // sit at 0, 1/3, 2/3 and 1 of the range.
        DrawBorder(m_pDC, ring, m_nPenStyle, GetColorAtPos(i, 0, w - 1), 1);
        ring.DeflateRect(1, 1);
    }
}

void CShapePainter::GetCornerRadii(int corner, int a, int b, int* rx, int* ry) const
{
    const int k = std::clamp(corner, 0, 3);
    const int def = std::max(m_nDefaultRadius, 0);
    // The corner's own radius comes first, then the common one, then the default. The vertical
    // radius also tries m_nRadiusX before the default, so setting that alone changes both.
    const int x = m_nCornerRadiusX[k] != -1 ? m_nCornerRadiusX[k] : (m_nRadiusX != -1 ? m_nRadiusX : def);
    const int y = m_nCornerRadiusY[k] != -1 ? m_nCornerRadiusY[k]
                  : m_nRadiusY != -1        ? m_nRadiusY
                  : m_nRadiusX != -1        ? m_nRadiusX
                                            : def;
    // Inner rings get smaller radii so that their curves nest. Radius 9 at scale 1.5 for ring 2
    // with b = 0 gives 13.5 - 3 = 10.5, cut to 10.
    auto scaled = [&](int r) { return std::max(0, Truncate(r * m_dScale - a * m_dScale - b)); };
    if (rx) *rx = scaled(x);
    if (ry) *ry = scaled(y);
}

BOOL CShapePainter::CreateRoundedRegion(CRgn* rgn, const RECT& rect, int e) const
{
    if (!rgn) return FALSE;
    if (rect.right < rect.left || rect.bottom < rect.top) {
        CreateRectRegion(m_pDC, rgn, rect);
        return FALSE;
    }
    int rx[4], ry[4];
    for (int k = 0; k < 4; ++k)
        GetCornerRadii(k, e, 0, &rx[k], &ry[k]);
    const bool allSame = std::all_of(rx, rx + 4, [&](int v) { return v == rx[0]; }) &&
                         std::all_of(ry, ry + 4, [&](int v) { return v == ry[0]; });
    if (allSame) return CreateRoundRectRegion(m_pDC, rgn, rect, rx[0], ry[0]);
    // Two rounded rectangles can only be joined when the top corners agree with each other and the
    // bottom corners do too.
    if (rx[TopLeft] != rx[TopRight] || ry[TopLeft] != ry[TopRight] || rx[BottomLeft] != rx[BottomRight] ||
        ry[BottomLeft] != ry[BottomRight])
        return FALSE;
    const int middle = (rect.top + rect.bottom) / 2;
    CRgn top, bottom, topHalf, bottomHalf;
    if (!CreateRoundRectRegion(m_pDC, &top, rect, rx[TopLeft], ry[TopLeft]) ||
        !CreateRoundRectRegion(m_pDC, &bottom, rect, rx[BottomLeft], ry[BottomLeft]) ||
        !CreateRectRegion(m_pDC, &topHalf, rect.left, rect.top, rect.right, middle + 1) ||
        !CreateRectRegion(m_pDC, &bottomHalf, rect.left, middle - 1, rect.right, rect.bottom))
        return FALSE;
    top.CombineRgn(&top, &topHalf, RGN_AND);
    bottom.CombineRgn(&bottom, &bottomHalf, RGN_AND);
    // CombineRgn needs an existing destination region, so an empty object first gets a dummy one.
    if (!rgn->GetSafeHandle() && !rgn->CreateRectRgn(0, 0, 0, 0)) return FALSE;
    return rgn->CombineRgn(&top, &bottom, RGN_OR) != ERROR;
}

// Goes clockwise from the top left, an edge and then its corner, with the radii reduced for the
// ring.
void CShapePainter::TraceCurvedRing(const CRect& r, int ring, COLORREF color)
{
    int rx[4], ry[4];
    for (int k = 0; k < 4; ++k)
        GetCornerRadii(k, ring, 0, &rx[k], &ry[k]);
    CPen pen(m_nPenStyle, std::max(1, Truncate(m_dScale)), color);
    CPen* old = m_pDC->SelectObject(&pen);
    // Each corner: from the end of one edge to the start of the next, its control points a tenth
    // of the radius before the corner along the edge and a twenty-fifth outside it.
    auto corner = [&](POINT from, POINT c1, POINT c2, POINT to) {
        const POINT bezier[4] = {from, c1, c2, to};
        m_pDC->PolyBezier(bezier, 4);
    };
    const int l = r.left, t = r.top, R = r.right, b = r.bottom;
    m_pDC->MoveTo(l + rx[TopLeft], t);
    m_pDC->LineTo(R - rx[TopRight], t);
    // With R = 100, t = 0 and both radii 50, the curve runs from 50, 0 to 100, 50 with control
    // points 95, -2 and 102, 5.
    corner({R - rx[TopRight], t}, {R - rx[TopRight] / 10, t - ry[TopRight] / 25},
           {R + rx[TopRight] / 25, t + ry[TopRight] / 10}, {R, t + ry[TopRight]});
    m_pDC->MoveTo(R, t + ry[TopRight] + 1);
    m_pDC->LineTo(R, b - ry[BottomRight]);
    corner({R, b - ry[BottomRight]}, {R + rx[BottomRight] / 25, b - ry[BottomRight] / 10},
           {R - rx[BottomRight] / 10, b + ry[BottomRight] / 25}, {R - rx[BottomRight], b});
    m_pDC->MoveTo(R - rx[BottomRight] - 1, b);
    m_pDC->LineTo(l + rx[BottomLeft], b);
    corner({l + rx[BottomLeft], b}, {l + rx[BottomLeft] / 10, b + ry[BottomLeft] / 25},
           {l - rx[BottomLeft] / 25, b - ry[BottomLeft] / 10}, {l, b - ry[BottomLeft]});
    m_pDC->MoveTo(l, b - ry[BottomLeft] - 1);
    m_pDC->LineTo(l, t + ry[TopLeft]);
    corner({l, t + ry[TopLeft]}, {l - rx[TopLeft] / 25, t + ry[TopLeft] / 10},
           {l + rx[TopLeft] / 10, t - ry[TopLeft] / 25}, {l + rx[TopLeft], t});
    m_pDC->SelectObject(old);
}

void CShapePainter::DrawCurvedFrame()
{
    if (!m_pDC) return;
    const int w = m_nBorderWidth;
    const int inset = Truncate(w * m_dScale);
    if (m_bRegionWanted && !m_bRegionMade) {
        CRect inner = m_rect;
        inner.DeflateRect(inset, inset);
        inner.right += 1;
        inner.bottom += 1;
        DeleteRegion();
        // The radii take the unscaled w because GetCornerRadii scales it itself. At scale 2 a
        // width of 3 insets the rectangle by 6 and shortens the radii by 6 as well.
        m_bRegionMade = CreateRoundedRegion(&m_rgnClip, inner, w);
    }
    CSavedDC saved(m_pDC);
    // A filled region cannot show dashes or dots, so these styles are traced with a pen, ring by
    // ring.
    if (m_nPenStyle != PS_SOLID) {
        CRect ring = m_rect;
        for (int i = 0; i < w; ++i) {
            TraceCurvedRing(ring, i, GetColorAtPos(i, 0, w - 1));
            ring.DeflateRect(1, 1);
        }
        return;
    }
    CRect innerRect = m_rect;
    innerRect.DeflateRect(inset, inset);
    CRgn inner;
    // A FALSE result can still leave a plain rectangle in the region, so the handle is tested as
    // well.
    const bool haveInner = CreateRoundedRegion(&inner, innerRect, w) || inner.GetSafeHandle();
    auto fillRing = [&](const CRect& outerRect, int ring, COLORREF color) {
        CRgn outer;
        if (color == CLR_INVALID || (!CreateRoundedRegion(&outer, outerRect, ring) && !outer.GetSafeHandle()))
            return;
        if (haveInner) outer.CombineRgn(&outer, &inner, RGN_DIFF);
        CBrush brush(color);
        m_pDC->FillRgn(&outer, &brush);
    };
    if (m_pColors && m_nCount >= 2) {
        // Must go from outside to inside. Each fill covers everything from its own edge to the
        // inner region, and the next, smaller one paints over all but a narrow band of it.
        for (int i = 0; i < w; ++i) {
            CRect r = m_rect;
            const int d = Truncate(i * m_dScale);
            r.DeflateRect(d, d);
            fillRing(r, i, GetColorAtPos(i, 0, w - 1));
        }
    } else {
        fillRing(m_rect, 0, m_crFill);
    }
}

// ---- ellipse and triangle -------------------------------------------------------------------------

void CShapePainter::DrawEllipse()
{
    if (!m_pDC) return;
    const int w = m_nBorderWidth;
    CSavedDC saved(m_pDC);
    if (!m_pColors || m_nCount < 2) {
        const COLORREF fill = m_pColors && m_nCount == 1 ? m_pColors[0] : m_crFill;
        CPen pen(PS_SOLID, w, m_crBorder);
        // The brush needs some valid colour to be created; without a fill NULL_BRUSH is selected
        // and the black is not used.
        CBrush brush(fill == CLR_INVALID ? RGB(0, 0, 0) : fill);
        // GDI draws a pen of width 0 one pixel wide, so no border needs NULL_PEN.
        m_pDC->SelectObject(w > 0 ? static_cast<CGdiObject*>(&pen) : m_pDC->SelectStockObject(NULL_PEN));
        if (fill == CLR_INVALID)
            m_pDC->SelectStockObject(NULL_BRUSH);
        else
            m_pDC->SelectObject(&brush);
        m_pDC->Ellipse(&m_rect);
        return;
    }
    const CRect outer(m_rect.left + 1, m_rect.top, m_rect.right + 2, m_rect.bottom + 1);
    CRgn clip;
    if (!CreateEllipticRegion(m_pDC, &clip, outer)) return;
    m_pDC->SelectClipRgn(&clip, RGN_AND);
    if (w > 0) {
        CBrush border(m_crBorder);
        // The whole ellipse gets the border colour first; the interior painted over it leaves the
        // border ring.
        m_pDC->FillRgn(&clip, &border);
    }
    CRect inner = m_rect;
    inner.DeflateRect(w, w);
    if (m_bConcentric) {
        const int half = std::min(inner.Width(), inner.Height()) / 2;
        m_pDC->SelectStockObject(NULL_PEN);
        CRect step = inner;
        // Ever smaller ellipses paint over each other. An interior of 20 by 12 gives half = 6, but
        // the seventh step is 8 by 0 and ends the loop, so the last colour is left to the centre
        // pixels.
        for (int i = 0; i <= half && !step.IsRectEmpty(); ++i) {
            CBrush brush(GetColorAtPos(i, 0, half));
            CRgn ring;
            if (CreateEllipticRegion(m_pDC, &ring, step)) m_pDC->FillRgn(&ring, &brush);
            step.DeflateRect(1, 1);
        }
        // The centre: one to four pixels, by the parity of the sides.
        const COLORREF centre = GetColorAtPos(half, 0, half);
        // An even side has two middle pixels and an odd one has one: 0 to 20 gives 9 and 10, 0 to
        // 13 gives only 6.
        const int cx = (inner.left + inner.right - 1) / 2, cy = (inner.top + inner.bottom - 1) / 2;
        for (int dx = 0; dx <= (inner.Width() % 2 == 0 ? 1 : 0); ++dx)
            for (int dy = 0; dy <= (inner.Height() % 2 == 0 ? 1 : 0); ++dy)
                m_pDC->SetPixel(cx + dx, cy + dy, centre);
        return;
    }
    if (w > 0) {
        CRgn innerClip;
        if (!CreateEllipticRegion(m_pDC, &innerClip,
                                  CRect(inner.left + 1, inner.top, inner.right + 2, inner.bottom + 1)))
            return;
        m_pDC->SelectClipRgn(&innerClip, RGN_AND);
    }
    const CRect whole = m_rect;
    // FillGradient reads m_rect, so the interior stands in for it during the call and the full
    // rectangle is put back afterwards.
    m_rect = inner;
    FillGradient();
    m_rect = whole;
}

void CShapePainter::DrawTriangle()
{
    if (!m_pDC || !m_pPoints || m_nPoints < 3 || m_nBorderWidth < 1) return;
    const POINT* p = m_pPoints;
    auto bounds = [](const POINT* q) {
        CRect r(std::min({q[0].x, q[1].x, q[2].x}), std::min({q[0].y, q[1].y, q[2].y}),
                std::max({q[0].x, q[1].x, q[2].x}), std::max({q[0].y, q[1].y, q[2].y}));
        return r;
    };
    auto fillInside = [&](const POINT* q) {
        CRgn clip;
        if (!CreatePolygonRegion(m_pDC, &clip, q, 3)) return;
        // Ends the clip with each fill; otherwise the outline drawn next for a one-pixel border
        // would be cut to the triangle's inside.
        CSavedDC saved(m_pDC);
        m_pDC->SelectClipRgn(&clip, RGN_AND);
        const CRect whole = m_rect;
        m_rect = bounds(q);
        FillGradient();
        m_rect = whole;
    };
    CSavedDC saved(m_pDC);
    const int w = m_nBorderWidth;
    if (w == 1) {
        fillInside(p);
        for (int i = 0; i < 3; ++i)
            DrawLine(m_pDC, p[i].x, p[i].y, p[(i + 1) % 3].x, p[(i + 1) % 3].y, m_crBorder, m_nPenStyle, 1);
        return;
    }
    const double gx = (p[0].x + p[1].x + p[2].x) / 3.0, gy = (p[0].y + p[1].y + p[2].y) / 3.0;
    double shortest = 0;
    for (int i = 0; i < 3; ++i) {
        const double d = std::hypot(p[i].x - gx, p[i].y - gy);
        shortest = i == 0 ? d : std::min(shortest, d);
    }
    if (shortest <= 0) return; // a degenerate triangle has no inside
    POINT inner[3];
    for (int i = 0; i < 3; ++i) {
        // All corners move towards the centroid by the same fraction, so the inner triangle keeps
        // its shape, and the nearest corner moves w pixels. For 0,0, 30,0 and 0,30 with w = 3 the
        // fraction is 3 / 14.14, which gives 2,2, 25,2 and 2,25.
        inner[i].x = Truncate(p[i].x + (gx - p[i].x) * w / shortest);
        inner[i].y = Truncate(p[i].y + (gy - p[i].y) * w / shortest);
    }
    CRgn outerRgn, innerRgn, box;
    if (CreatePolygonRegion(m_pDC, &outerRgn, p, 3) && CreatePolygonRegion(m_pDC, &innerRgn, inner, 3)) {
        outerRgn.CombineRgn(&outerRgn, &innerRgn, RGN_DIFF);
        if (CreateRectRegion(m_pDC, &box, bounds(p))) outerRgn.CombineRgn(&outerRgn, &box, RGN_AND);
        CBrush border(m_crBorder);
        m_pDC->FillRgn(&outerRgn, &border);
    }
    fillInside(inner);
}

void CShapePainter::DeleteRegion()
{
    m_rgnClip.DeleteObject();
    // Clearing the flag lets the next frame that wants a region build it afresh.
    m_bRegionMade = FALSE;
}
