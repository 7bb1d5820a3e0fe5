/*
 * Draws lines, curves, shapes and regions into the bitmap that a device context targets. Drawing
 * calls find and lock the DC and its target through Drawing, turn logical points into device ones,
 * and pass an ink and a raster operation to FillDevice or FillMask. One-pixel lines go pixel by
 * pixel through LineWriter, while wide lines and curved shapes become painter paths that are
 * filled as masks. Calls that are given a brush share WithBrush. The current position lives in the
 * DC state in logical units and links MoveToEx, LineTo and PolylineTo.
 */
#include <QPainterPathStroker>

#include <cmath>
#include <cstdlib>

#include "platform/gui/Gdi_p.h"
#include "platform/gui/SystemMetrics.h"

using namespace qxgdi;

namespace {

// A drawing call: the DC and its target, both locked for the call.
struct Drawing {
    std::shared_ptr<DcData> dc;
    std::shared_ptr<BitmapData> target;
    // The locks are declared after the shared pointers, so they are destroyed first and each mutex
    // is released while its owner is still alive.
    std::unique_lock<std::recursive_mutex> dcLock;
    std::unique_lock<std::recursive_mutex> targetLock;

    explicit Drawing(HDC handle) : dc(FindDc(handle))
    {
        if (!dc) {
            SetLastError(ERROR_INVALID_HANDLE);
            return;
        }
        // The DC is locked before its target is read, and the target after that. Keep this order
        // everywhere, as two threads taking the pair in opposite orders could block each other.
        dcLock = std::unique_lock<std::recursive_mutex>(dc->mutex);
        target = dc->TargetShared();
        if (target) targetLock = std::unique_lock<std::recursive_mutex>(target->lock);
    }
    explicit operator bool() const { return dc && target; }
};

// Dash patterns of the cosmetic styles, on and off runs in pixels.
const std::vector<int>& DashPattern(UINT style)
{
    // An empty pattern means an unbroken line. PS_SOLID and PS_NULL both end here, so callers must
    // test for the null pen separately.
    static const std::vector<int> kNone;
    static const std::vector<int> kDash{18, 6};
    static const std::vector<int> kDot{3, 3};
    static const std::vector<int> kDashDot{9, 6, 3, 6};
    static const std::vector<int> kDashDotDot{9, 3, 3, 3, 3, 3};
    switch (style) {
    case PS_DASH: return kDash;
    case PS_DOT: return kDot;
    case PS_DASHDOT: return kDashDot;
    case PS_DASHDOTDOT: return kDashDotDot;
    default: return kNone;
    }
}

int PenWidth(const DcData& dc)
{
    // Never less than 1, even for a pen of width 0 or no pen at all, so callers can divide by it
    // and use it as an inset.
    return dc.state.pen ? std::max(1, static_cast<int>(dc.state.pen->pen.lopnWidth.x)) : 1;
}

UINT PenStyle(const DcData& dc)
{
    // A DC without a pen reads as PS_NULL, which leaves callers one case to test instead of two.
    return dc.state.pen ? dc.state.pen->pen.lopnStyle : PS_NULL;
}

// Draws 1-pixel lines with GDI's rule (each segment leaves out its end pixel) and the pen's dashes,
// which run on across the segments of one call.
class LineWriter {
public:
    // Clip and inks are worked out once, so one writer should serve one call and not outlive a
    // change of pen, clip or background colour. The bounds built here are the box around all clip
    // rectangles.
    LineWriter(DcData& dc, BitmapData& target)
        : m_dc(dc), m_target(target), m_clip(ClipRects(dc, target)), m_ink(Ink::FromPen(dc, target)),
          m_back(Ink::Solid(target, dc.state.bk)), m_dashes(DashPattern(PenStyle(dc))),
          m_mask(target.layout.RawMask())
    {
        for (const QRect& r : m_clip)
            m_bounds = m_bounds.united(r);
    }

    // The walk takes one step along the segment's major axis at a time, so only the steps whose
    // major coordinate lies within the clip's bounds can draw: it starts at the first of them, in
    // the state the whole walk would have there, and the dashes run on over the steps left out. A
    // point far outside (a chart's wild value) costs nothing then.
    void Segment(QPoint a, QPoint b)
    {
        if (m_ink.Empty()) return;
        using Wide = long long;
        // The differences are taken in 64 bits because two int coordinates can lie further apart
        // than an int holds, as with -2000000000 and 2000000000.
        const Wide dx = std::abs(Wide{b.x()} - a.x()), ady = std::abs(Wide{b.y()} - a.y());
        const int sx = a.x() < b.x() ? 1 : -1, sy = a.y() < b.y() ? 1 : -1;
        // The steps run from 0 to steps - 1, which is what leaves out the end pixel: from (0, 0)
        // to (5, 2) there are 5 steps, at x = 0 to 4. A segment of no length has none and draws
        // nothing.
        const Wide steps = std::max(dx, ady);
        const bool xMajor = dx >= ady;
        const Wide major = xMajor ? a.x() : a.y();
        const int toward = xMajor ? sx : sy;
        const Wide low = xMajor ? m_bounds.left() : m_bounds.top();
        const Wide high = xMajor ? m_bounds.right() : m_bounds.bottom();
        // For a clip spanning x = 0 to 99, a line from x = -10 to x = 50 has 60 steps; first is 10
        // and last is 59. Going left from 150 to 20, first is 51, which is x = 99, and last is
        // 129, which is x = 21.
        const Wide first = std::max<Wide>(toward > 0 ? low - major : major - high, 0);
        const Wide last = std::min<Wide>(toward > 0 ? high - major : major - low, steps - 1);
        if (m_bounds.isEmpty() || first > last) {
            // A segment wholly outside the clip still uses up its dashes, so the next segment
            // starts in the right phase.
            SkipPlots(steps);
            return;
        }
        SkipPlots(first);
        // After k steps the minor axis has moved m = floor((2k minor + major) / (2 major)) times.
        const Wide big = xMajor ? dx : ady, small = xMajor ? ady : dx;
        // Twice the product of two 33-bit lengths can pass 64 bits, hence __int128. For dx = 5,
        // ady = 2 and first = 2 this gives (8 + 5) / 10 = 1, so the walk resumes at (2, 1).
        const Wide moved =
            first == 0 ? 0 : static_cast<Wide>((__int128{2} * first * small + big) / (__int128{2} * big));
        Wide x = a.x() + Wide{sx} * (xMajor ? first : moved);
        Wide y = a.y() + Wide{sy} * (xMajor ? moved : first);
        // Each x step takes ady off the error and each y step adds dx, so the error at the entry
        // point follows from the two step counts. In the example above it is 3 + 5 - 4 = 4, the
        // same as walking there.
        Wide err = dx - ady + (xMajor ? moved * dx - first * ady : first * dx - moved * ady);
        for (Wide k = first; k <= last; ++k) {
            Plot(static_cast<int>(x), static_cast<int>(y));
            // Both tests below use this one value, taken before either changes err; reading err
            // afresh for the second would bend the line.
            const Wide e2 = 2 * err;
            if (e2 >= -ady) {
                err -= ady;
                x += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y += sy;
            }
        }
        // Steps beyond the clip are counted too, so the dashes always move by the full length of
        // the segment.
        SkipPlots(steps - 1 - last);
    }

    void Plot(int x, int y)
    {
        const Ink* ink = &m_ink;
        if (!m_dashes.empty()) {
            const bool on = (m_dashIndex % 2) == 0;
            // The pattern moves on before the clip is looked at, so clipped pixels use up dashes
            // as well. Even entries of the pattern are drawn, odd ones are gaps, which get the
            // background colour only in OPAQUE mode.
            NextDashStep();
            if (!on) {
                if (m_dc.state.bkMode != OPAQUE) return;
                ink = &m_back;
            }
        }
        for (const QRect& r : m_clip) {
            if (!HoldsPixel(r, x, y)) continue;
            DWORD p;
            if (!ink->At(x, y, p)) return;
            // Returning after the first matching rectangle writes the pixel once even if clip
            // rectangles overlap, which matters for operations such as R2_XORPEN that undo
            // themselves. The mask drops bits that an inverting operation sets outside the pixel's
            // own.
            m_target.SetRaw(x, y, Rop2(m_dc.state.rop2, p, m_target.GetRaw(x, y)) & m_mask);
            return;
        }
    }

private:
    DcData& m_dc;
    BitmapData& m_target;
    std::vector<QRect> m_clip;
    Ink m_ink;
    Ink m_back;
    // Refers to one of the static patterns in DashPattern, which outlive any writer.
    const std::vector<int>& m_dashes;
    DWORD m_mask;
    // Serves only to shorten the walk in Segment. A clip of several rectangles may leave holes
    // inside it, so Plot still tests each rectangle.
    QRect m_bounds;
    int m_dashIndex = 0;
    int m_dashRun = 0;

    void NextDashStep()
    {
        // With PS_DASH, m_dashIndex turns to 1 after 18 steps and back to 0 after another 6.
        if (++m_dashRun >= m_dashes[m_dashIndex]) {
            m_dashRun = 0;
            m_dashIndex = (m_dashIndex + 1) % static_cast<int>(m_dashes.size());
        }
    }
    // The dashes as count steps outside the clip leave them.
    void SkipPlots(long long count)
    {
        if (m_dashes.empty() || count <= 0) return;
        long long cycle = 0;
        for (int run : m_dashes)
            cycle += run;
        // Whole cycles bring the pattern back to the same state, so only the remainder is stepped.
        // For PS_DASHDOT the cycle is 24, and skipping 1000003 pixels takes 19 steps.
        for (long long n = count % cycle; n > 0; --n)
            NextDashStep();
    }
};

// Wide pens are geometric: the stroke is filled as a shape.
void StrokeWide(DcData& dc, BitmapData& target, const QPainterPath& path)
{
    QPainterPathStroker stroker;
    stroker.setWidth(PenWidth(dc));
    const DWORD style = dc.state.pen ? dc.state.pen->penStyle : 0;
    // The round cap and round join have no bits set in the pen style, so they can only be
    // recognised by the absence of the others.
    stroker.setCapStyle((style & PS_ENDCAP_FLAT)     ? Qt::FlatCap
                        : (style & PS_ENDCAP_SQUARE) ? Qt::SquareCap
                                                     : Qt::RoundCap);
    stroker.setJoinStyle((style & PS_JOIN_MITER)   ? Qt::MiterJoin
                         : (style & PS_JOIN_BEVEL) ? Qt::BevelJoin
                                                   : Qt::RoundJoin);
    if (!DashPattern(PenStyle(dc)).empty()) {
        QVector<qreal> dashes;
        // The stroker measures dashes in pen widths, so the pixel runs are divided by the width:
        // 18 and 6 become 6 and 2 for a pen 3 wide, which strokes as 18 and 6 pixels again.
        for (int run : DashPattern(PenStyle(dc)))
            dashes << static_cast<qreal>(run) / PenWidth(dc);
        stroker.setDashPattern(dashes);
    }
    QPoint origin;
    const QImage mask = PathMask(stroker.createStroke(path), origin);
    FillMask(dc, target, mask, origin, Ink::FromPen(dc, target), dc.state.rop2);
}

// A polyline in device coordinates with the DC's pen.
void StrokePolyline(DcData& dc, BitmapData& target, const std::vector<QPoint>& points, bool closed)
{
    if (points.size() < 2 || PenStyle(dc) == PS_NULL) return;
    if (PenWidth(dc) > 1) {
        QPainterPath path;
        // The half pixel moves the path onto pixel centres. A pen 3 wide along y = 10 then runs
        // from 9 to 12 and covers rows 9, 10 and 11 evenly.
        path.moveTo(QPointF(points[0]) + QPointF(0.5, 0.5));
        for (size_t i = 1; i < points.size(); ++i)
            path.lineTo(QPointF(points[i]) + QPointF(0.5, 0.5));
        if (closed) path.closeSubpath();
        StrokeWide(dc, target, path);
        return;
    }
    // One writer takes all segments so the dashes run on round the corners. Each segment leaves
    // its end pixel to the next one, so a joint is not drawn twice.
    LineWriter writer(dc, target);
    for (size_t i = 1; i < points.size(); ++i)
        writer.Segment(points[i - 1], points[i]);
    if (closed && points.front() != points.back()) writer.Segment(points.back(), points.front());
}

std::vector<QPoint> DevicePoints(const DcData& dc, const POINT* points, int count)
{
    std::vector<QPoint> out;
    out.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        out.push_back(dc.ToDevice(QPoint(points[i].x, points[i].y)));
    return out;
}

// The box of a shape in device coordinates, normalised; right and bottom excluded.
QRectF ShapeBox(const DcData& dc, int left, int top, int right, int bottom)
{
    // Corners may come in any order: (30, 40) and (10, 20) give a box that starts at the device
    // point of (10, 20) and is 20 wide and 20 high.
    const QPoint a = dc.ToDevice(QPoint(std::min(left, right), std::min(top, bottom)));
    return QRectF(a, QSizeF(std::abs(right - left), std::abs(bottom - top)));
}

// Fills a shape with the brush and rings it with the pen, both inside the shape's own outline:
// `inset` gives the shape shrunk by the pen width.
void FillAndFrame(DcData& dc, BitmapData& target, const QPainterPath& outer, const QPainterPath& inner)
{
    const bool pen = PenStyle(dc) != PS_NULL;
    QPoint origin;
    // A dashed one-pixel outline cannot be filled as a ring, since its gaps depend on the pen's
    // phase and background mode. The outer path is traced as polygons instead.
    if (!DashPattern(PenStyle(dc)).empty() && PenWidth(dc) == 1) {
        const QImage fill = PathMask(inner, origin);
        FillMask(dc, target, fill, origin, Ink::FromBrush(dc, target), dc.state.rop2);
        for (const QPolygonF& poly : outer.toSubpathPolygons()) {
            std::vector<QPoint> points;
            for (const QPointF& p : poly)
                points.push_back(p.toPoint());
            StrokePolyline(dc, target, points, true);
        }
        return;
    }
    // Without a pen the brush takes the whole outer shape; with one it stops at the inner path.
    // The ring below is cut from outer minus inner, so brush and pen do not share an area and a
    // mixing raster operation is not applied there twice.
    const QImage fill = PathMask(pen ? inner : outer, origin);
    FillMask(dc, target, fill, origin, Ink::FromBrush(dc, target), dc.state.rop2);
    if (!pen) return;
    const QImage ring = PathMask(outer.subtracted(inner), origin);
    FillMask(dc, target, ring, origin, Ink::FromPen(dc, target), dc.state.rop2);
}

QRectF Inset(const QRectF& box, qreal by)
{
    return box.adjusted(by, by, -by, -by);
}

// Radial end points as angles in degrees, counter-clockwise, for Qt's arcs.
qreal RadialAngle(const QRectF& box, QPointF point)
{
    const QPointF c = box.center();
    // The lower limit of 0.5 keeps a box without width or height from dividing by zero.
    const qreal a = std::max(box.width() / 2, 0.5), b = std::max(box.height() / 2, 0.5);
    // Device y grows downwards, hence the minus sign. In a box 100 wide and 50 high at the origin,
    // the point (50, 0) gives atan2(1, 0), which is 90 degrees.
    return std::atan2(-(point.y() - c.y()) / b, (point.x() - c.x()) / a) * 180.0 / M_PI;
}

qreal Sweep(qreal start, qreal end)
{
    // The result lies above 0 and at most at 360. From 90 to 0 it is 270, and two equal angles
    // give the full 360, so coinciding radials draw the whole ellipse.
    qreal sweep = end - start;
    while (sweep <= 0)
        sweep += 360;
    return sweep;
}

enum class ArcKind { Arc, Pie, Chord };

BOOL DrawArc(HDC handle, ArcKind kind, int left, int top, int right, int bottom, int x1, int y1, int x2,
             int y2)
{
    Drawing d(handle);
    if (!d) return FALSE;
    const QRectF box = ShapeBox(*d.dc, left, top, right, bottom);
    const qreal start = RadialAngle(box, d.dc->ToDevice(QPoint(x1, y1)));
    const qreal sweep = Sweep(start, RadialAngle(box, d.dc->ToDevice(QPoint(x2, y2))));
    // Called for the box and again for the inset box with the same angles. A pie starts at the
    // centre, so arcTo adds the first radius and closing adds the second; a chord starts on the
    // curve, so closing adds the straight edge.
    auto shape = [&](const QRectF& r) {
        QPainterPath path;
        if (kind == ArcKind::Pie)
            path.moveTo(r.center());
        else
            path.arcMoveTo(r, start);
        path.arcTo(r, start, sweep);
        path.closeSubpath();
        return path;
    };
    if (kind == ArcKind::Arc) {
        QPainterPath path;
        // The box excludes its right and bottom edge, but a line is plotted on the pixels it
        // names, so the curve is drawn in a box one pixel smaller to stay inside.
        path.arcMoveTo(box.adjusted(0, 0, -1, -1), start);
        path.arcTo(box.adjusted(0, 0, -1, -1), start, sweep);
        for (const QPolygonF& poly : path.toSubpathPolygons()) {
            std::vector<QPoint> points;
            for (const QPointF& p : poly)
                points.push_back(p.toPoint());
            StrokePolyline(*d.dc, *d.target, points, false);
        }
        return TRUE;
    }
    FillAndFrame(*d.dc, *d.target, shape(box), shape(Inset(box, PenWidth(*d.dc))));
    return TRUE;
}

// Flattens one cubic segment into points (device coordinates).
void Flatten(QPointF p0, QPointF p1, QPointF p2, QPointF p3, std::vector<QPoint>& out)
{
    const qreal length = QLineF(p0, p1).length() + QLineF(p1, p2).length() + QLineF(p2, p3).length();
    // The control polygon is at least as long as the curve, so steps are about two pixels apart or
    // closer. A polygon 100 long gives 50 steps.
    const int steps = std::max(2, static_cast<int>(length / 2));
    // Starts at 1 because the first point is already in the list, as the seed or as the end of the
    // previous curve.
    for (int i = 1; i <= steps; ++i) {
        const qreal t = static_cast<qreal>(i) / steps, u = 1 - t;
        const QPointF p = u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
        const QPoint q(qRound(p.x()), qRound(p.y()));
        if (out.empty() || out.back() != q) out.push_back(q);
    }
}

} // namespace

BOOL MoveToEx(HDC handle, int x, int y, LPPOINT previous)
{
    // Needs only the DC, not a Drawing, so the position can be set while no target bitmap is
    // there.
    auto dc = FindDc(handle);
    if (!dc) return FALSE;
    std::lock_guard<std::recursive_mutex> lock(dc->mutex);
    if (previous) *previous = POINT{dc->state.current.x(), dc->state.current.y()};
    dc->state.current = QPoint(x, y);
    return TRUE;
}

BOOL GetCurrentPositionEx(HDC handle, LPPOINT position)
{
    auto dc = FindDc(handle);
    if (!dc || !position) return FALSE;
    std::lock_guard<std::recursive_mutex> lock(dc->mutex);
    *position = POINT{dc->state.current.x(), dc->state.current.y()};
    return TRUE;
}

BOOL LineTo(HDC handle, int x, int y)
{
    Drawing d(handle);
    if (!d) return FALSE;
    // The stored position is logical and is converted only now, so a change of mapping since
    // MoveToEx affects where the line starts.
    const QPoint from = d.dc->ToDevice(d.dc->state.current);
    const QPoint to = d.dc->ToDevice(QPoint(x, y));
    StrokePolyline(*d.dc, *d.target, {from, to}, false);
    d.dc->state.current = QPoint(x, y);
    return TRUE;
}

BOOL Polyline(HDC handle, const POINT* points, int count)
{
    if (!points || count < 2) return FALSE;
    Drawing d(handle);
    if (!d) return FALSE;
    StrokePolyline(*d.dc, *d.target, DevicePoints(*d.dc, points, count), false);
    return TRUE;
}

BOOL PolylineTo(HDC handle, const POINT* points, int count)
{
    if (!points || count < 1) return FALSE;
    Drawing d(handle);
    if (!d) return FALSE;
    // The current position leads the list, which is why one point is enough here while Polyline
    // needs two.
    std::vector<QPoint> all{d.dc->ToDevice(d.dc->state.current)};
    for (const QPoint& p : DevicePoints(*d.dc, points, count))
        all.push_back(p);
    StrokePolyline(*d.dc, *d.target, all, false);
    d.dc->state.current = QPoint(points[count - 1].x, points[count - 1].y);
    return TRUE;
}

BOOL PolyBezier(HDC handle, const POINT* points, DWORD count)
{
    // One start point and three more for each curve: 4, 7 and 10 points pass, 5 and 6 do not. The
    // first test is needed too, as a count of 1 would pass the remainder test.
    if (!points || count < 4 || (count - 1) % 3 != 0) return FALSE;
    Drawing d(handle);
    if (!d) return FALSE;
    const std::vector<QPoint> p = DevicePoints(*d.dc, points, static_cast<int>(count));
    std::vector<QPoint> line{p[0]};
    for (size_t i = 0; i + 3 < p.size(); i += 3)
        Flatten(p[i], p[i + 1], p[i + 2], p[i + 3], line);
    // Curves end on their last point, unlike lines.
    const QPoint last = line.back();
    StrokePolyline(*d.dc, *d.target, line, false);
    // A new writer starts at the head of the dash pattern, so the end pixel gets the pen's ink
    // whatever phase the curve stopped in.
    LineWriter(*d.dc, *d.target).Plot(last.x(), last.y());
    return TRUE;
}

BOOL Polygon(HDC handle, const POINT* points, int count)
{
    if (!points || count < 2) return FALSE;
    Drawing d(handle);
    if (!d) return FALSE;
    const std::vector<QPoint> p = DevicePoints(*d.dc, points, count);
    QPainterPath path;
    path.setFillRule(d.dc->state.fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    path.moveTo(p[0]);
    for (size_t i = 1; i < p.size(); ++i)
        path.lineTo(p[i]);
    path.closeSubpath();
    QPoint origin;
    const QImage fill = PathMask(path, origin);
    // The fill goes first so that the outline drawn next lies over its edge.
    FillMask(*d.dc, *d.target, fill, origin, Ink::FromBrush(*d.dc, *d.target), d.dc->state.rop2);
    StrokePolyline(*d.dc, *d.target, p, true);
    return TRUE;
}

BOOL Rectangle(HDC handle, int left, int top, int right, int bottom)
{
    Drawing d(handle);
    if (!d) return FALSE;
    const QRectF box = ShapeBox(*d.dc, left, top, right, bottom);
    // QRect counts its last pixel in: a box from 0 to 10 becomes pixels 0 to 9. The pen-less fill
    // then covers 0 to 8, and a pen 2 wide leaves 2 to 7 for the brush.
    const QRect outer = box.toRect();
    if (PenStyle(*d.dc) == PS_NULL) {
        // Without a pen the fill is one pixel smaller on the right and bottom.
        FillDevice(*d.dc, *d.target, outer.adjusted(0, 0, -1, -1), Ink::FromBrush(*d.dc, *d.target),
                   d.dc->state.rop2);
        return TRUE;
    }
    const int w = PenWidth(*d.dc);
    const QRect inner = outer.adjusted(w, w, -w, -w);
    FillDevice(*d.dc, *d.target, inner, Ink::FromBrush(*d.dc, *d.target), d.dc->state.rop2);
    if (!DashPattern(PenStyle(*d.dc)).empty() && w == 1) {
        const QPoint tl = outer.topLeft(), br = outer.bottomRight();
        StrokePolyline(*d.dc, *d.target, {tl, QPoint(br.x(), tl.y()), br, QPoint(tl.x(), br.y())}, true);
        return TRUE;
    }
    const Ink pen = Ink::FromPen(*d.dc, *d.target);
    // The region difference gives rectangles that do not overlap, so the raster operation meets
    // each pixel once. If the pen is too wide to leave an inside, inner is empty and the pen
    // covers the whole rectangle.
    const QRegion ring = QRegion(outer) - QRegion(inner);
    for (const QRect& r : ring)
        FillDevice(*d.dc, *d.target, r, pen, d.dc->state.rop2);
    return TRUE;
}

BOOL Ellipse(HDC handle, int left, int top, int right, int bottom)
{
    Drawing d(handle);
    if (!d) return FALSE;
    const QRectF box = ShapeBox(*d.dc, left, top, right, bottom);
    QPainterPath outer, inner;
    outer.addEllipse(box);
    inner.addEllipse(Inset(box, PenWidth(*d.dc)));
    FillAndFrame(*d.dc, *d.target, outer, inner);
    return TRUE;
}

BOOL RoundRect(HDC handle, int left, int top, int right, int bottom, int width, int height)
{
    Drawing d(handle);
    if (!d) return FALSE;
    const QRectF box = ShapeBox(*d.dc, left, top, right, bottom);
    const int w = PenWidth(*d.dc);
    QPainterPath outer, inner;
    outer.addRoundedRect(box, width / 2.0, height / 2.0);
    // The inner radii shrink by the pen width so the ring stays even round the corners: a corner
    // 20 wide with a pen of 3 has radii 10 and 7. They stop at 0, where the inner corner is
    // square.
    inner.addRoundedRect(Inset(box, w), std::max(0.0, width / 2.0 - w), std::max(0.0, height / 2.0 - w));
    FillAndFrame(*d.dc, *d.target, outer, inner);
    return TRUE;
}

BOOL Arc(HDC dc, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2)
{
    return DrawArc(dc, ArcKind::Arc, left, top, right, bottom, x1, y1, x2, y2);
}

BOOL Pie(HDC dc, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2)
{
    return DrawArc(dc, ArcKind::Pie, left, top, right, bottom, x1, y1, x2, y2);
}

BOOL Chord(HDC dc, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2)
{
    return DrawArc(dc, ArcKind::Chord, left, top, right, bottom, x1, y1, x2, y2);
}

namespace {

// Fills with a brush other than the selected one.
template <class F> BOOL WithBrush(HDC handle, HBRUSH brush, F&& f)
{
    auto b = FindObject(brush, OBJ_BRUSH);
    if (!b) {
        // A system colour index plus one stands for that colour's brush.
        const auto index = reinterpret_cast<uintptr_t>(brush);
        // COLOR_WINDOW is 5, so a handle value of 6 selects its brush. Zero is a null handle and
        // is refused.
        if (index == 0 || index > 31) return FALSE;
        b = FindObject(GetSysColorBrush(static_cast<int>(index - 1)), OBJ_BRUSH);
        if (!b) return FALSE;
    }
    Drawing d(handle);
    if (!d) return FALSE;
    auto previous = d.dc->state.brush;
    // The brush is swapped in only while the ink is made and put back before anything is drawn.
    // The DC stays locked throughout, so the caller's selection is not seen to change by others
    // who take that lock.
    d.dc->state.brush = b;
    const Ink ink = Ink::FromBrush(*d.dc, *d.target);
    d.dc->state.brush = previous;
    f(d, ink);
    return TRUE;
}

QRect LogicalRect(const DcData& dc, const RECT& r)
{
    // An empty or reversed rectangle gives an empty QRect, which callers can test for. Otherwise
    // the excluded edge is taken off before mapping: 0 to 10 becomes 0 to 9.
    if (r.right <= r.left || r.bottom <= r.top) return QRect();
    return dc.ToDevice(QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)));
}

} // namespace

int FillRect(HDC handle, const RECT* rect, HBRUSH brush)
{
    if (!rect) return 0;
    return WithBrush(handle, brush, [&](Drawing& d, const Ink& ink) {
        FillDevice(*d.dc, *d.target, LogicalRect(*d.dc, *rect), ink, R2_COPYPEN);
    });
}

int FrameRect(HDC handle, const RECT* rect, HBRUSH brush)
{
    if (!rect) return 0;
    return WithBrush(handle, brush, [&](Drawing& d, const Ink& ink) {
        const QRect r = LogicalRect(*d.dc, *rect);
        if (r.isEmpty()) return;
        // The frame is always one pixel thick. A rectangle only one or two pixels across has no
        // inside to subtract and is filled completely.
        for (const QRect& part : QRegion(r) - QRegion(r.adjusted(1, 1, -1, -1)))
            FillDevice(*d.dc, *d.target, part, ink, R2_COPYPEN);
    });
}

BOOL InvertRect(HDC handle, const RECT* rect)
{
    if (!rect) return FALSE;
    Drawing d(handle);
    if (!d) return FALSE;
    // R2_NOT depends only on the pixel already there, so the ink's colour plays no part, and
    // inverting the same rectangle again restores it.
    FillDevice(*d.dc, *d.target, LogicalRect(*d.dc, *rect), Ink::Solid(*d.target, 0), R2_NOT);
    return TRUE;
}

BOOL DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags)
{
    if (!rect || !FindDc(dc)) return FALSE;
    // Works on a copy, so the caller's rectangle changes only with BF_ADJUST.
    RECT r = *rect;
    // Each ring: its top-left and bottom-right system colours, outer ring first.
    struct Ring {
        UINT raised, sunken;
        int raisedTL, raisedBR, sunkenTL, sunkenBR;
    };
    static constexpr Ring kRings[] = {
        {BDR_RAISEDOUTER, BDR_SUNKENOUTER, COLOR_3DLIGHT, COLOR_3DDKSHADOW, COLOR_3DSHADOW,
         COLOR_3DHIGHLIGHT},
        {BDR_RAISEDINNER, BDR_SUNKENINNER, COLOR_3DHIGHLIGHT, COLOR_3DSHADOW, COLOR_3DDKSHADOW,
         COLOR_3DLIGHT},
    };
    for (const Ring& ring : kRings) {
        // A ring that was not asked for is skipped without shrinking r, so an inner ring alone
        // sits right on the edge.
        if (!(edge & (ring.raised | ring.sunken)) || r.right <= r.left || r.bottom <= r.top) continue;
        const bool raised = edge & ring.raised;
        const HBRUSH tl = GetSysColorBrush(raised ? ring.raisedTL : ring.sunkenTL);
        const HBRUSH br = GetSysColorBrush(raised ? ring.raisedBR : ring.sunkenBR);
        const RECT sides[] = {{r.left, r.top, r.right, r.top + 1},
                              {r.left, r.top, r.left + 1, r.bottom},
                              {r.left, r.bottom - 1, r.right, r.bottom},
                              {r.right - 1, r.top, r.right, r.bottom}};
        // The bottom-right strokes go last so they own the two far corners.
        if (flags & BF_TOP) FillRect(dc, &sides[0], tl);
        if (flags & BF_LEFT) FillRect(dc, &sides[1], tl);
        if (flags & BF_BOTTOM) FillRect(dc, &sides[2], br);
        if (flags & BF_RIGHT) FillRect(dc, &sides[3], br);
        // Only sides that were drawn move inwards. With both rings and all four sides, a rectangle
        // from 0 to 20 ends as 2 to 18, which is what BF_MIDDLE fills and BF_ADJUST hands back.
        if (flags & BF_LEFT) ++r.left;
        if (flags & BF_TOP) ++r.top;
        if (flags & BF_RIGHT) --r.right;
        if (flags & BF_BOTTOM) --r.bottom;
    }
    if ((flags & BF_MIDDLE) && r.right > r.left && r.bottom > r.top)
        FillRect(dc, &r, GetSysColorBrush(COLOR_3DFACE));
    if (flags & BF_ADJUST) *rect = r;
    return TRUE;
}

BOOL DrawFocusRect(HDC handle, const RECT* rect)
{
    if (!rect) return FALSE;
    Drawing d(handle);
    if (!d) return FALSE;
    const QRect r = LogicalRect(*d.dc, *rect);
    if (r.isEmpty()) return TRUE;
    // Every other pixel of the frame, inverted, so a second call removes it.
    const Ink ink = Ink::Solid(*d.target, 0);
    for (int x = r.left(); x <= r.right(); ++x)
        for (int y : {r.top(), r.bottom()})
            if (((x + y) & 1) == 0) FillDevice(*d.dc, *d.target, QRect(x, y, 1, 1), ink, R2_NOT);
    // Leaves out the top and bottom rows, because the loop above has done the corners and a second
    // inversion would undo them.
    for (int y = r.top() + 1; y < r.bottom(); ++y)
        for (int x : {r.left(), r.right()})
            if (((x + y) & 1) == 0) FillDevice(*d.dc, *d.target, QRect(x, y, 1, 1), ink, R2_NOT);
    return TRUE;
}

BOOL FillRgn(HDC handle, HRGN region, HBRUSH brush)
{
    auto r = FindObject(region, OBJ_REGION);
    if (!r) return FALSE;
    return WithBrush(handle, brush, [&](Drawing& d, const Ink& ink) {
        for (const QRect& part : r->region)
            FillDevice(*d.dc, *d.target, part, ink, R2_COPYPEN);
    });
}

BOOL PaintRgn(HDC handle, HRGN region)
{
    auto r = FindObject(region, OBJ_REGION);
    if (!r) return FALSE;
    Drawing d(handle);
    if (!d) return FALSE;
    // Uses the selected brush and the DC's raster operation, where FillRgn takes the brush it is
    // given and always copies.
    const Ink ink = Ink::FromBrush(*d.dc, *d.target);
    for (const QRect& part : r->region)
        FillDevice(*d.dc, *d.target, part, ink, d.dc->state.rop2);
    return TRUE;
}

BOOL FrameRgn(HDC handle, HRGN region, HBRUSH brush, int width, int height)
{
    auto r = FindObject(region, OBJ_REGION);
    if (!r) return FALSE;
    return WithBrush(handle, brush, [&](Drawing& d, const Ink& ink) {
        // The frame is the region less the region shrunk by width and height on every side.
        QRegion inner = r->region;
        // Each loop visits only the two ends, minus and plus the distance, so the region is cut
        // with four diagonally shifted copies. Pixels 0 to 9 with a width of 2 leave 2 to 7. For a
        // distance of 0 the step is 1, so the loop runs once and still ends.
        for (int dx = -width; dx <= width; dx += std::max(1, 2 * width))
            for (int dy = -height; dy <= height; dy += std::max(1, 2 * height))
                inner &= r->region.translated(dx, dy);
        for (const QRect& part : r->region - inner)
            FillDevice(*d.dc, *d.target, part, ink, R2_COPYPEN);
    });
}

COLORREF SetPixel(HDC handle, int x, int y, COLORREF color)
{
    Drawing d(handle);
    if (!d) return CLR_INVALID;
    const QPoint p = d.dc->ToDevice(QPoint(x, y));
    const Ink ink = Ink::Solid(*d.target, color);
    bool inside = false;
    // SetRaw is called directly below, without FillDevice, so the clip has to be tested here. The
    // DC's raster operation is not applied either.
    for (const QRect& r : ClipRects(*d.dc, *d.target))
        inside = inside || r.contains(p);
    if (!inside) return CLR_INVALID;
    DWORD raw;
    ink.At(p.x(), p.y(), raw);
    d.target->SetRaw(p.x(), p.y(), raw);
    // Converted back from the stored pixel, so on a bitmap with fewer colours the result can
    // differ from the colour asked for.
    return d.target->layout.RawToColor(raw);
}

COLORREF GetPixel(HDC handle, int x, int y)
{
    Drawing d(handle);
    if (!d) return CLR_INVALID;
    const QPoint p = d.dc->ToDevice(QPoint(x, y));
    // Bounds are tested before the pixel is read. A clip or limit that is not set restricts
    // nothing; one that is set holds device coordinates, so it is compared with the mapped point.
    if (!d.target->Contains(p.x(), p.y())) return CLR_INVALID;
    if (d.dc->state.clip && !d.dc->state.clip->contains(p)) return CLR_INVALID;
    if (d.dc->limit && !d.dc->limit->contains(p)) return CLR_INVALID;
    return d.target->GetColor(p.x(), p.y());
}
