/*
 * Creates region handles backed by QRegion, and combines, moves, measures and tests the regions
 * behind them. Rectangles are normalised by Box, while ellipses, rounded rectangles and polygons
 * are rasterised by PathRegion; AddRegion then wraps the result in a GdiObject and returns its
 * handle. The other functions turn a handle back into its object with FindObject and answer ERROR
 * or FALSE when no region is found. Changes are made in that object, so the handle stays the same.
 */
#include <QPainterPath>
#include <QPolygon>

#include "platform/gui/Gdi_p.h"

using namespace qxgdi;

namespace {

HRGN AddRegion(const QRegion& region)
{
    auto o = std::make_shared<GdiObject>();
    o->type = OBJ_REGION;
    o->region = region;
    return static_cast<HRGN>(AddObject(std::move(o)));
}

int Complexity(const QRegion& r)
{
    if (r.isEmpty()) return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Edges given in the wrong order are swapped and right and bottom are exclusive: 10, 0, 4, 5
// becomes x 4, y 0, width 6, height 5.
QRect Box(int left, int top, int right, int bottom)
{
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    return QRect(left, top, right - left, bottom - top);
}

// The pixels whose centres lie inside the path, as a region.
QRegion PathRegion(const QPainterPath& path)
{
    QPoint origin;
    const QImage mask = PathMask(path, origin);
    QRegion region;
    for (int y = 0; y < mask.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        int run = -1;
        // Runs one step past the last column, where "in" is false, so a run that touches the right
        // edge is still closed. With width 5 and pixels 2 to 4 set, the run opens at 2 and closes
        // at x = 5 with width 3.
        for (int x = 0; x <= mask.width(); ++x) {
            const bool in = x < mask.width() && qAlpha(row[x]) != 0;
            if (in && run < 0) run = x;
            if (!in && run >= 0) {
                region += QRect(origin.x() + run, origin.y() + y, x - run, 1);
                run = -1;
            }
        }
    }
    return region;
}

} // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    return AddRegion(QRegion(Box(left, top, right, bottom)));
}

HRGN CreateRectRgnIndirect(const RECT* rect)
{
    return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom)
{
    QPainterPath path;
    path.addEllipse(QRectF(Box(left, top, right, bottom)));
    return AddRegion(PathRegion(path));
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height)
{
    QPainterPath path;
    // The caller gives the full width and height of the corner ellipse, while Qt takes radii,
    // hence the halves.
    path.addRoundedRect(QRectF(Box(left, top, right, bottom)), width / 2.0, height / 2.0);
    return AddRegion(PathRegion(path));
}

HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode)
{
    if (!points || count < 3) return nullptr;
    QPolygonF polygon;
    for (int i = 0; i < count; ++i)
        polygon << QPointF(points[i].x, points[i].y);
    QPainterPath path;
    path.addPolygon(polygon);
    path.closeSubpath();
    path.setFillRule(fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    return AddRegion(PathRegion(path));
}

int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode)
{
    auto d = FindObject(dest, OBJ_REGION);
    auto ra = FindObject(a, OBJ_REGION);
    // RGN_COPY ignores b, which may then be null. The destination must already exist, and it may
    // also be a source, since each operator builds its result before the assignment.
    auto rb = mode == RGN_COPY ? ra : FindObject(b, OBJ_REGION);
    if (!d || !ra || !rb) return ERROR;
    switch (mode) {
    case RGN_AND: d->region = ra->region & rb->region; break;
    case RGN_OR: d->region = ra->region | rb->region; break;
    case RGN_XOR: d->region = ra->region ^ rb->region; break;
    case RGN_DIFF: d->region = ra->region - rb->region; break;
    case RGN_COPY: d->region = ra->region; break;
    default: return ERROR;
    }
    return Complexity(d->region);
}

int OffsetRgn(HRGN region, int dx, int dy)
{
    auto r = FindObject(region, OBJ_REGION);
    if (!r) return ERROR;
    r->region.translate(dx, dy);
    return Complexity(r->region);
}

int GetRgnBox(HRGN region, LPRECT box)
{
    auto r = FindObject(region, OBJ_REGION);
    if (!r || !box) return ERROR;
    // QRect::right() is the last pixel inside, so the exclusive edge is computed as left plus
    // width.
    const QRect b = r->region.boundingRect();
    *box =
        b.isEmpty() ? RECT{0, 0, 0, 0} : RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
    return Complexity(r->region);
}

BOOL PtInRegion(HRGN region, int x, int y)
{
    auto r = FindObject(region, OBJ_REGION);
    return r && r->region.contains(QPoint(x, y));
}

BOOL RectInRegion(HRGN region, const RECT* rect)
{
    auto r = FindObject(region, OBJ_REGION);
    return r && rect && r->region.intersects(Box(rect->left, rect->top, rect->right, rect->bottom));
}

BOOL EqualRgn(HRGN a, HRGN b)
{
    auto ra = FindObject(a, OBJ_REGION);
    auto rb = FindObject(b, OBJ_REGION);
    return ra && rb && ra->region == rb->region;
}

BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom)
{
    auto r = FindObject(region, OBJ_REGION);
    if (!r) return FALSE;
    r->region = QRegion(Box(left, top, right, bottom));
    return TRUE;
}
