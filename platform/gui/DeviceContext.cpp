/*
 * Implements device contexts on top of in-memory bitmaps: raster operations, clipped fills, the
 * life of a DC and its selected objects, clip, colours and origins. To fill, a caller builds an
 * Ink for the target's pixel layout; FillDevice or FillMask then walks the rectangles from
 * ClipRects and combines ink and pixel through Rop2. The handle functions mostly go through
 * WithDc, which looks the DC up, locks it and runs a lambda on it. What can be set on a DC is kept
 * in its DcState, so SaveDC and RestoreDC work by copying that one structure. A bitmap also
 * records the DC it is selected into, and SelectObject, RestoreDC and DeleteDC must keep that mark
 * in step.
 */
#include <QPainter>

#include <algorithm>
#include <cstring>

#include "platform/gui/Gdi_p.h"

namespace qxgdi {

// Evaluates a ternary raster operation on all 32 bits at once. Bits 16 to 23 of rop are a truth
// table indexed by pattern * 4 + source * 2 + destination. SRCCOPY has table 0xCC, so bits 2, 3, 6
// and 7 are set; those are the four cases with source 1, and the result is s. Inverted operands
// also set bits above the pixel depth, so mask the result before storing it.
DWORD Rop3(DWORD rop, DWORD p, DWORD s, DWORD d)
{
    const DWORD table = (rop >> 16) & 0xFF;
    DWORD out = 0;
    for (int i = 0; i < 8; ++i) {
        // Each set table bit adds the one combination of operands it stands for; combinations with
        // a clear bit stay 0 in the result.
        if (!(table & (1u << i))) continue;
        out |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    return out;
}

// The two-operand counterpart of Rop3: rop2 - 1 is a 4-bit truth table indexed by pen * 2 +
// destination. R2_XORPEN is 7, so the table is 6 with bits 1 and 2 set: the result is 1 where
// exactly one of pen and destination is 1.
DWORD Rop2(int rop2, DWORD pen, DWORD d)
{
    if (rop2 == R2_COPYPEN) return pen;
    // SetROP2 stores whatever it is given, so values out of range are caught here and act as a
    // plain copy. They then run through the loop with table 12, which yields the pen.
    if (rop2 < R2_BLACK || rop2 > R2_WHITE) rop2 = R2_COPYPEN;
    const DWORD table = static_cast<DWORD>(rop2 - 1);
    DWORD out = 0;
    for (int i = 0; i < 4; ++i) {
        if (!(table & (1u << i))) continue;
        out |= ((i & 2) ? pen : ~pen) & ((i & 1) ? d : ~d);
    }
    return out;
}

// Gives the drawable area as device rectangles that lie inside the bitmap, which lets the fill
// loops address rows without further checks. The rectangles of a QRegion do not overlap, so an XOR
// fill touches a pixel once. The list is empty when everything is clipped away.
std::vector<QRect> ClipRects(const DcData& dc, const BitmapData& target)
{
    const QRect bounds(0, 0, target.width, target.height);
    std::vector<QRect> rects;
    if (!dc.state.clip && !dc.limit) {
        rects.push_back(bounds);
        return rects;
    }
    QRegion area = dc.limit ? *dc.limit : QRegion(bounds);
    if (dc.state.clip) area &= *dc.state.clip;
    for (const QRect& r : area) {
        // A stored clip may reach beyond the bitmap, because the clip functions do not cut it to
        // size. Without this step the fills would write outside the pixel memory.
        const QRect c = r & bounds;
        if (!c.isEmpty()) rects.push_back(c);
    }
    return rects;
}

namespace {

// Bit rows of the six hatch styles, 8 x 8, most significant bit on the left.
const BYTE kHatch[6][8] = {
    {0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00}, // horizontal
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08}, // vertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}, // forward diagonal
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}, // backward diagonal
    {0x08, 0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08}, // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}, // diagonal cross
};

DWORD ColorRaw(const BitmapData& target, COLORREF color)
{
    // Palette-relative and system colour flags in the high byte are not used here.
    return target.layout.ColorToRaw(color & 0xFFFFFF);
}

} // namespace

// The colour is converted once into the target's raw pixel format, so an ink is only good for
// bitmaps with the same layout.
Ink Ink::Solid(const BitmapData& target, COLORREF color)
{
    Ink ink;
    ink.m_kind = Kind::Solid;
    ink.m_raw = ColorRaw(target, color);
    return ink;
}

// Captures the selected brush together with the DC colours it depends on; later colour changes
// need a new ink. No brush, a hollow style or a pattern brush without its bitmap gives the empty
// ink, and the fills then do nothing.
Ink Ink::FromBrush(const DcData& dc, const BitmapData& target)
{
    const auto& brush = dc.state.brush;
    if (!brush) return None();
    const LOGBRUSH& lb = brush->brush;
    // DC_BRUSH is one stock object shared by the DCs that select it, so its colour cannot be
    // stored in it. It comes from this DC's state instead, and FromPen does the same for DC_PEN.
    const bool dcBrush = brush == StockObject(DC_BRUSH);
    switch (lb.lbStyle) {
    case BS_SOLID: return Solid(target, dcBrush ? dc.state.dcBrush : lb.lbColor);
    case BS_HATCHED: {
        Ink ink = Solid(target, lb.lbColor);
        ink.m_kind = Kind::Hatch;
        // The style becomes the first index into kHatch, so it must be one of the six HS_ values,
        // 0 to 5.
        ink.m_hatch = static_cast<int>(lb.lbHatch);
        ink.m_back = ColorRaw(target, dc.state.bk);
        ink.m_opaqueBack = dc.state.bkMode == OPAQUE;
        ink.m_origin = dc.state.brushOrg;
        return ink;
    }
    case BS_PATTERN: {
        if (!brush->pattern) return None();
        Ink ink;
        ink.m_kind = Kind::Pattern;
        ink.m_origin = dc.state.brushOrg;
        const BitmapData& p = *brush->pattern;
        // Expands the bitmap to a ready 8 x 8 tile of raw pixels, so At needs only a table lookup.
        ink.m_pattern.resize(64);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                // A larger bitmap contributes only its upper left 8 x 8 part and a smaller one
                // repeats: with width 4, columns 4 to 7 read 0 to 3 again. The lower limit of 1
                // keeps the remainder from dividing by zero.
                const int px = x % std::max(p.width, 1);
                const int py = y % std::max(p.height, 1);
                COLORREF c;
                if (p.Monochrome())
                    c = p.GetRaw(px, py) ? dc.state.bk : dc.state.text; // 0 bits: text colour
                else
                    c = p.GetColor(px, py);
                ink.m_pattern[y * 8 + x] = ColorRaw(target, c);
            }
        return ink;
    }
    default: return None();
    }
}

// Takes only the colour of the pen. Width and dash style are not looked at here, apart from
// PS_NULL, which gives the empty ink.
Ink Ink::FromPen(const DcData& dc, const BitmapData& target)
{
    const auto& pen = dc.state.pen;
    if (!pen || pen->pen.lopnStyle == PS_NULL) return None();
    const bool dcPen = pen == StockObject(DC_PEN);
    return Solid(target, dcPen ? dc.state.dcPen : pen->pen.lopnColor);
}

// Gives the raw colour for a device pixel, or false when that pixel must stay untouched. Use raw
// only after a true result: a transparent hatch gap also writes it and still answers false.
bool Ink::At(int x, int y, DWORD& raw) const
{
    switch (m_kind) {
    case Kind::Solid: raw = m_raw; return true;
    case Kind::Hatch: {
        // The remainder of a negative number is negative in C++, so 8 is added before the second
        // remainder. For x = 3 and an origin of 5, -2 becomes 6, and the pattern runs on evenly to
        // the left of the origin.
        const int hx = ((x - m_origin.x()) % 8 + 8) % 8;
        const int hy = ((y - m_origin.y()) % 8 + 8) % 8;
        if (kHatch[m_hatch][hy] & (0x80 >> hx)) {
            raw = m_raw;
            return true;
        }
        raw = m_back;
        return m_opaqueBack;
    }
    case Kind::Pattern: {
        const int px = ((x - m_origin.x()) % 8 + 8) % 8;
        const int py = ((y - m_origin.y()) % 8 + 8) % 8;
        raw = m_pattern[py * 8 + px];
        return true;
    }
    default: return false;
    }
}

// Writes one pixel, then keeps copying the finished part behind itself, doubling it each time.
// Five pixels of 3 bytes grow as 3, 6, 12 and 15 bytes; source and destination never overlap
// because n is at most done. It needs a count of at least 1 and whole-byte pixels.
void FillSpan(const PixelLayout& layout, BYTE* row, int x, int count, DWORD raw)
{
    const size_t size = static_cast<size_t>(layout.bpp / 8);
    BYTE* start = row + static_cast<size_t>(x) * size;
    const size_t total = size * static_cast<size_t>(count);
    layout.WriteRaw(row, x, raw);
    for (size_t done = size; done < total;) {
        const size_t n = std::min(done, total - done);
        std::memcpy(start + done, start, n);
        done += n;
    }
}

// Fills a rectangle given in device coordinates, cut to the clip. It does not convert logical
// coordinates, so the caller does that first.
void FillDevice(DcData& dc, BitmapData& target, const QRect& area, const Ink& ink, int rop2)
{
    if (ink.Empty() || area.isEmpty()) return;
    const DWORD mask = target.layout.RawMask();
    // Most fills are one colour copied at a whole-byte depth: rectangles, backgrounds, lines.
    DWORD solid = 0;
    // The quick path needs all three conditions: other operations must read the old pixel, below 8
    // bits several pixels share a byte, and a patterned ink changes from pixel to pixel.
    const bool copySpans = rop2 == R2_COPYPEN && target.layout.bpp >= 8 && ink.Uniform(solid);
    for (const QRect& clip : ClipRects(dc, target)) {
        const QRect r = clip & area;
        if (r.isEmpty()) continue;
        // QRect's bottom and right are the last pixels inside, hence the <= here and in the inner
        // loop.
        for (int y = r.top(); y <= r.bottom(); ++y) {
            BYTE* row = target.Row(y);
            if (copySpans) {
                FillSpan(target.layout, row, r.left(), r.width(), solid & mask);
                continue;
            }
            for (int x = r.left(); x <= r.right(); ++x) {
                DWORD p;
                if (!ink.At(x, y, p)) continue;
                const DWORD d = target.layout.ReadRaw(row, x);
                target.layout.WriteRaw(row, x, Rop2(rop2, p, d) & mask);
            }
        }
    }
}

// Draws the ink through a mask whose top left pixel lies at origin in device coordinates. The
// alpha is a switch, not a blend: zero skips the pixel and any other value inks it fully. The mask
// must be a 32-bit format with alpha, like the one PathMask makes, because its rows are read as
// QRgb.
void FillMask(DcData& dc, BitmapData& target, const QImage& mask, QPoint origin, const Ink& ink, int rop2)
{
    if (ink.Empty() || mask.isNull()) return;
    const QRect area(origin, mask.size());
    const DWORD rawMask = target.layout.RawMask();
    for (const QRect& clip : ClipRects(dc, target)) {
        // A clip rectangle that misses the mask gives an empty r, whose bottom lies before its
        // top, so the loops simply do not run.
        const QRect r = clip & area;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const auto* m = reinterpret_cast<const QRgb*>(mask.constScanLine(y - origin.y()));
            BYTE* row = target.Row(y);
            for (int x = r.left(); x <= r.right(); ++x) {
                if (qAlpha(m[x - origin.x()]) == 0) continue;
                DWORD p;
                if (!ink.At(x, y, p)) continue;
                const DWORD d = target.layout.ReadRaw(row, x);
                target.layout.WriteRaw(row, x, Rop2(rop2, p, d) & rawMask);
            }
        }
    }
}

// Turns a path in device coordinates into a mask for FillMask and reports through origin where the
// mask belongs. The path's own fill rule decides which inner areas count as filled.
QImage PathMask(const QPainterPath& path, QPoint& origin)
{
    // The margin of one pixel keeps rounding at the edges from cutting the shape. It also gives an
    // empty path at 0, 0 a 2 x 2 image, so the painter has a real image to work on.
    const QRect bounds = path.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1);
    origin = bounds.topLeft();
    QImage mask(bounds.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, and leftover alpha would be taken for part of the
    // shape.
    mask.fill(Qt::transparent);
    QPainter painter(&mask);
    // With smoothing on, partly covered edge pixels would get some alpha, and FillMask would ink
    // them fully and thicken the shape.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.translate(-origin);
    painter.fillPath(path, QColor(0, 0, 0));
    return mask;
}

// Creates a DC that draws on a given surface, which it shares with other owners. The default
// objects are set here, but no bitmap: only memory DCs have one selected.
HDC CreateSurfaceDc(std::shared_ptr<BitmapData> surface, DcData::Kind kind, HWND window)
{
    auto dc = std::make_shared<DcData>();
    dc->kind = kind;
    dc->surface = std::move(surface);
    dc->window = window;
    dc->state.pen = StockObject(BLACK_PEN);
    dc->state.brush = StockObject(WHITE_BRUSH);
    dc->state.font = StockObject(SYSTEM_FONT);
    dc->state.palette = StockObject(DEFAULT_PALETTE);
    return AddDc(std::move(dc));
}

// Creates a DC for a part of a surface. The limit is kept apart from the clip, in surface
// coordinates, so removing or replacing the clip cannot widen drawing beyond the window's area.
HDC CreateWindowAreaDc(std::shared_ptr<BitmapData> surface, HWND window, QPoint origin, const QRegion& limit)
{
    const HDC handle = CreateSurfaceDc(std::move(surface), DcData::Surface, window);
    if (auto dc = FindDc(handle)) {
        dc->origin = origin;
        dc->limit = limit;
    }
    return handle;
}

} // namespace qxgdi

using namespace qxgdi;

namespace {

// Runs f on the DC under its lock; the fallback when the handle is stale.
template <class F, class R> R WithDc(HDC handle, R fallback, F&& f)
{
    // The shared pointer keeps the DC alive until f is done, even if DeleteDC removes the handle
    // in the meantime. The result has the type of the fallback, which is why some callers cast
    // theirs.
    auto dc = FindDc(handle);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return fallback;
    }
    // The mutex is recursive, so f may call functions that lock the same DC again. The lock is
    // declared after dc and is thus released before the last reference can free the mutex.
    std::lock_guard<std::recursive_mutex> lock(dc->mutex);
    return f(*dc);
}

// No clip at all counts as simple, since the DC's whole area is then open; a clip that is set but
// empty means that nothing can be drawn.
int Complexity(const std::optional<QRegion>& clip)
{
    if (!clip) return SIMPLEREGION;
    if (clip->isEmpty()) return NULLREGION;
    return clip->rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// The area open to drawing, in device coordinates: clip and limit combined, whichever one is set,
// or the whole target. A DC without a target gives an empty region. A clip is not cut to the
// bitmap here; ClipRects does that.
QRegion ClipOrBounds(const DcData& dc)
{
    if (dc.state.clip) return dc.limit ? (*dc.state.clip & *dc.limit) : *dc.state.clip;
    if (dc.limit) return *dc.limit;
    const BitmapData* t = dc.Target();
    return QRegion(0, 0, t ? t->width : 0, t ? t->height : 0);
}

// Stores a copy, so the caller may change or delete its region object afterwards.
void SetClip(DcData& dc, const QRegion& region)
{
    dc.state.clip = region;
}

// GDI's right and bottom lie just outside the rectangle, while QRect's corners lie inside, hence
// the - 1: 10 to 20 becomes pixels 10 to 19, a width of 10. Normalizing can turn a reversed
// rectangle into a real one, so the callers test for right > left and bottom > top themselves.
QRect DeviceRect(const DcData& dc, int left, int top, int right, int bottom)
{
    QRect r(QPoint(left, top), QPoint(right - 1, bottom - 1));
    return dc.ToDevice(r.normalized());
}

} // namespace

// The reference DC is ignored, so memory DCs all start out alike. The stock bitmap fills the slot
// from the start, so the first bitmap selected has a previous one to hand back.
HDC CreateCompatibleDC(HDC)
{
    auto dc = std::make_shared<DcData>();
    dc->kind = DcData::Memory;
    dc->state.pen = StockObject(BLACK_PEN);
    dc->state.brush = StockObject(WHITE_BRUSH);
    dc->state.font = StockObject(SYSTEM_FONT);
    dc->state.palette = StockObject(DEFAULT_PALETTE);
    dc->state.bitmap = StockBitmap();
    return AddDc(std::move(dc));
}

HDC CreateScreenInfoDC()
{
    // The surface has no pixels. The Info kind makes GetDeviceCaps answer with fixed screen values
    // instead of this size of 0 x 0.
    return CreateSurfaceDc(BitmapData::Make(0, 0, 32, false), DcData::Info, nullptr);
}

BOOL DeleteDC(HDC handle)
{
    // Removing the handle first makes new lookups fail. The lock below then waits for a thread
    // that found the DC earlier and is still using it.
    auto dc = Dcs().Remove(reinterpret_cast<uintptr_t>(handle));
    if (!dc) return FALSE;
    std::lock_guard<std::recursive_mutex> lock(dc->mutex);
    // Frees the bitmap for other DCs; with the mark left in place SelectObject would go on
    // refusing it elsewhere.
    if (dc->state.bitmap && dc->state.bitmap->bitmap) dc->state.bitmap->bitmap->selectedInto = nullptr;
    return TRUE;
}

HGDIOBJ SelectObject(HDC handle, HGDIOBJ object)
{
    auto o = FindObject(object);
    if (!o) return nullptr;
    // A region becomes the clip. The result is then a complexity code in the guise of a handle,
    // which must not be selected back or deleted.
    if (o->type == OBJ_REGION)
        return reinterpret_cast<HGDIOBJ>(
            static_cast<intptr_t>(SelectClipRgn(handle, static_cast<HRGN>(object))));
    return WithDc(handle, static_cast<HGDIOBJ>(nullptr), [&](DcData& dc) -> HGDIOBJ {
        std::shared_ptr<GdiObject>* slot = nullptr;
        switch (o->type) {
        case OBJ_PEN: slot = &dc.state.pen; break;
        case OBJ_BRUSH: slot = &dc.state.brush; break;
        case OBJ_FONT: slot = &dc.state.font; break;
        case OBJ_PAL: slot = &dc.state.palette; break;
        case OBJ_BITMAP: {
            // Only memory DCs hold bitmaps, and a bitmap is in one DC at a time.
            if (dc.kind != DcData::Memory) return nullptr;
            BitmapData& b = *o->bitmap;
            // Selecting a bitmap again into the DC that already holds it is allowed; only a
            // different DC is refused.
            if (!o->stock && b.selectedInto && b.selectedInto != handle) return nullptr;
            // The old mark is cleared before the new one is set. If the same bitmap is selected
            // again, the opposite order would leave it unmarked while in use.
            if (dc.state.bitmap && dc.state.bitmap->bitmap) dc.state.bitmap->bitmap->selectedInto = nullptr;
            // Stock bitmaps are shared between DCs and so carry no mark.
            if (!o->stock) b.selectedInto = handle;
            slot = &dc.state.bitmap;
            break;
        }
        default: return nullptr;
        }
        HGDIOBJ previous = HandleOf(*slot);
        *slot = o;
        return previous;
    });
}

int SelectClipRgn(HDC dc, HRGN region)
{
    return ExtSelectClipRgn(dc, region, RGN_COPY);
}

// Combines the clip with a region. A null region with RGN_COPY removes the clip; the other modes
// need a region and answer ERROR without one, and so does a handle that is not a region.
int ExtSelectClipRgn(HDC handle, HRGN region, int mode)
{
    auto r = region ? FindObject(region, OBJ_REGION) : nullptr;
    if (region && !r) return ERROR;
    return WithDc(handle, ERROR, [&](DcData& dc) {
        if (!r) {
            if (mode != RGN_COPY) return ERROR;
            dc.state.clip.reset();
            return SIMPLEREGION;
        }
        // Regions are given in device coordinates.
        const QRegion current = ClipOrBounds(dc);
        // The caller counts from the DC's own corner, the stored clip from the surface's. With an
        // origin of 30, 50 a region from 0, 0 to 10, 10 is stored as 30, 50 to 40, 60.
        const QRegion given = r->region.translated(dc.origin);
        switch (mode) {
        case RGN_COPY: SetClip(dc, given); break;
        // Apart from RGN_COPY the modes start from the area that is open now, so with no clip set
        // RGN_DIFF cuts a hole into the whole drawable area.
        case RGN_AND: SetClip(dc, current & given); break;
        case RGN_OR: SetClip(dc, current | given); break;
        case RGN_XOR: SetClip(dc, current ^ given); break;
        case RGN_DIFF: SetClip(dc, current - given); break;
        default: return ERROR;
        }
        return Complexity(dc.state.clip);
    });
}

int IntersectClipRect(HDC handle, int left, int top, int right, int bottom)
{
    return WithDc(handle, ERROR, [&](DcData& dc) {
        const QRect r = DeviceRect(dc, left, top, right, bottom);
        // An empty or reversed rectangle leaves an empty clip, so nothing can be drawn until the
        // clip is replaced or restored.
        SetClip(dc, ClipOrBounds(dc) & QRegion(right > left && bottom > top ? r : QRect()));
        return Complexity(dc.state.clip);
    });
}

int ExcludeClipRect(HDC handle, int left, int top, int right, int bottom)
{
    return WithDc(handle, ERROR, [&](DcData& dc) {
        // Excluding an empty rectangle changes nothing and does not turn an unset clip into a set
        // one.
        if (right > left && bottom > top)
            SetClip(dc, ClipOrBounds(dc) - QRegion(DeviceRect(dc, left, top, right, bottom)));
        return Complexity(dc.state.clip);
    });
}

int GetClipBox(HDC handle, LPRECT rect)
{
    return WithDc(handle, ERROR, [&](DcData& dc) {
        const QRect box = ClipOrBounds(dc).boundingRect();
        if (rect) {
            if (box.isEmpty()) {
                *rect = RECT{0, 0, 0, 0};
            } else {
                // Only the corner is converted and the size is carried over in device pixels.
                // Adding the full width gives the outer edge: pixels 10 to 19 give a right of 20
                // when no origin shifts them.
                const QPoint tl = dc.ToLogical(box.topLeft());
                *rect = RECT{tl.x(), tl.y(), tl.x() + box.width(), tl.y() + box.height()};
            }
        }
        // The box is tested first because a clip that is not empty can still lie wholly outside
        // the limit.
        return box.isEmpty() ? NULLREGION : Complexity(dc.state.clip);
    });
}

// Answers 1 after copying the clip into the given region, 0 when no clip is set, leaving the
// region as it was, and -1 for a bad handle. The limit of a window DC is not included.
int GetClipRgn(HDC handle, HRGN region)
{
    auto r = FindObject(region, OBJ_REGION);
    if (!r) return -1;
    return WithDc(handle, -1, [&](DcData& dc) {
        if (!dc.state.clip) return 0;
        // Undoes the shift made in ExtSelectClipRgn, so that a clip read here can be selected
        // again unchanged.
        r->region = dc.state.clip->translated(-dc.origin);
        return 1;
    });
}

BOOL PtVisible(HDC handle, int x, int y)
{
    return WithDc(handle, FALSE, [&](DcData& dc) {
        return ClipOrBounds(dc).contains(dc.ToDevice(QPoint(x, y))) ? TRUE : FALSE;
    });
}

BOOL RectVisible(HDC handle, const RECT* rect)
{
    if (!rect) return FALSE;
    return WithDc(handle, FALSE, [&](DcData& dc) {
        if (rect->right <= rect->left || rect->bottom <= rect->top) return FALSE;
        return ClipOrBounds(dc).intersects(DeviceRect(dc, rect->left, rect->top, rect->right, rect->bottom))
                   ? TRUE
                   : FALSE;
    });
}

HGDIOBJ GetCurrentObject(HDC handle, UINT type)
{
    return WithDc(handle, static_cast<HGDIOBJ>(nullptr), [&](DcData& dc) -> HGDIOBJ {
        switch (type) {
        case OBJ_PEN: return HandleOf(dc.state.pen);
        case OBJ_BRUSH: return HandleOf(dc.state.brush);
        case OBJ_FONT: return HandleOf(dc.state.font);
        case OBJ_PAL: return HandleOf(dc.state.palette);
        case OBJ_BITMAP: return HandleOf(dc.state.bitmap);
        default: return nullptr;
        }
    });
}

// Pushes a copy of the whole state and answers the new depth, so the first save gives 1 and 0 is
// left to mean failure. The copy shares the selected objects rather than duplicating them.
int SaveDC(HDC handle)
{
    return WithDc(handle, 0, [&](DcData& dc) {
        dc.saved.push_back(dc.state);
        return static_cast<int>(dc.saved.size());
    });
}

BOOL RestoreDC(HDC handle, int saved)
{
    return WithDc(handle, FALSE, [&](DcData& dc) {
        const int count = static_cast<int>(dc.saved.size());
        // A negative number counts back from the latest save: with three saves, -1 means 3 and -3
        // means 1. Zero gives index 0 or less than 1 and is refused by the next check.
        const int index = saved < 0 ? count + saved + 1 : saved;
        if (index < 1 || index > count) return FALSE;
        // Copied out before the resize, which destroys this entry along with the later ones.
        // Restoring save 1 of 3 leaves none.
        DcState state = dc.saved[static_cast<size_t>(index - 1)];
        dc.saved.resize(static_cast<size_t>(index - 1));
        // An object deleted since the save cannot come back: the one selected now stays (a bitmap
        // replaced and deleted while the state was saved left the DC on the dead one).
        for (std::shared_ptr<GdiObject> DcState::*slot :
             {&DcState::pen, &DcState::brush, &DcState::font, &DcState::bitmap, &DcState::palette}) {
            const std::shared_ptr<GdiObject>& saved = state.*slot;
            // Comparing the looked-up object with the saved one also catches a handle value that
            // now belongs to a new object. Stock objects skip the test.
            if (saved && !saved->stock && FindObject(saved->handle) != saved) state.*slot = dc.state.*slot;
        }
        // The bitmap comes back with the state; keep the one-DC rule for it.
        if (dc.state.bitmap && dc.state.bitmap->bitmap) dc.state.bitmap->bitmap->selectedInto = nullptr;
        dc.state = std::move(state);
        if (dc.state.bitmap && !dc.state.bitmap->stock) dc.state.bitmap->bitmap->selectedInto = handle;
        return TRUE;
    });
}

// Attribute setters answer the previous value; the fallback on a stale DC.
#define QX_DC_ATTRIBUTE(Setter, Getter, Type, field, fallback)                                               \
    Type Setter(HDC handle, Type value)                                                                      \
    {                                                                                                        \
        return WithDc(handle, static_cast<Type>(fallback), [&](DcData& dc) {                                 \
            Type previous = static_cast<Type>(dc.state.field);                                               \
            dc.state.field = value;                                                                          \
            return previous;                                                                                 \
        });                                                                                                  \
    }                                                                                                        \
    Type Getter(HDC handle)                                                                                  \
    {                                                                                                        \
        return WithDc(handle, static_cast<Type>(fallback),                                                   \
                      [&](DcData& dc) { return static_cast<Type>(dc.state.field); });                        \
    }

// These setters store the value without checking it, and the code that uses it has to cope with
// odd ones, as Rop2 does. The fallbacks let a caller tell a stale DC from a real previous value.
QX_DC_ATTRIBUTE(SetTextColor, GetTextColor, COLORREF, text, CLR_INVALID)
QX_DC_ATTRIBUTE(SetBkColor, GetBkColor, COLORREF, bk, CLR_INVALID)
QX_DC_ATTRIBUTE(SetTextAlign, GetTextAlign, UINT, align, 0xFFFFFFFFu)
QX_DC_ATTRIBUTE(SetROP2, GetROP2, int, rop2, 0)
QX_DC_ATTRIBUTE(SetStretchBltMode, GetStretchBltMode, int, stretch, 0)
QX_DC_ATTRIBUTE(SetMapMode, GetMapMode, int, mapMode, 0)
#undef QX_DC_ATTRIBUTE

int SetBkMode(HDC handle, int mode)
{
    // Both valid modes are nonzero, so 0 can stand for failure: either an unknown mode, which
    // leaves the state as it was, or a stale DC.
    if (mode != TRANSPARENT && mode != OPAQUE) return 0;
    return WithDc(handle, 0, [&](DcData& dc) { return std::exchange(dc.state.bkMode, mode); });
}

int GetBkMode(HDC handle)
{
    return WithDc(handle, 0, [&](DcData& dc) { return dc.state.bkMode; });
}

int SetPolyFillMode(HDC handle, int mode)
{
    if (mode != ALTERNATE && mode != WINDING) return 0;
    return WithDc(handle, 0, [&](DcData& dc) { return std::exchange(dc.state.fillMode, mode); });
}

COLORREF SetDCBrushColor(HDC handle, COLORREF color)
{
    // The colour shows only while DC_BRUSH is selected, and only in inks made after this call.
    // SetDCPenColor does the same for DC_PEN.
    return WithDc(handle, CLR_INVALID, [&](DcData& dc) { return std::exchange(dc.state.dcBrush, color); });
}

COLORREF SetDCPenColor(HDC handle, COLORREF color)
{
    return WithDc(handle, CLR_INVALID, [&](DcData& dc) { return std::exchange(dc.state.dcPen, color); });
}

namespace {

// Shared by the brush, window and viewport origins; the member pointer picks the one to change.
// With offset the value is added: 5, 5 moved by 3, -2 gives 8, 3. The old origin is written out
// before the change, and previous may be null.
BOOL SetOrigin(HDC handle, QPoint DcState::*field, QPoint value, bool offset, LPPOINT previous)
{
    return WithDc(handle, FALSE, [&](DcData& dc) {
        QPoint& origin = dc.state.*field;
        if (previous) *previous = POINT{origin.x(), origin.y()};
        origin = offset ? origin + value : value;
        return TRUE;
    });
}

BOOL GetOrigin(HDC handle, QPoint DcState::*field, LPPOINT out)
{
    if (!out) return FALSE;
    return WithDc(handle, FALSE, [&](DcData& dc) {
        *out = POINT{(dc.state.*field).x(), (dc.state.*field).y()};
        return TRUE;
    });
}

} // namespace

BOOL SetBrushOrgEx(HDC dc, int x, int y, LPPOINT previous)
{
    // The brush origin is counted in device pixels, because Ink::At subtracts it from device
    // positions. It shifts hatches and patterns, while solid brushes ignore it.
    return SetOrigin(dc, &DcState::brushOrg, QPoint(x, y), false, previous);
}

BOOL SetWindowOrgEx(HDC dc, int x, int y, LPPOINT previous)
{
    return SetOrigin(dc, &DcState::windowOrg, QPoint(x, y), false, previous);
}

BOOL GetWindowOrgEx(HDC dc, LPPOINT origin)
{
    return GetOrigin(dc, &DcState::windowOrg, origin);
}

BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT previous)
{
    return SetOrigin(dc, &DcState::viewportOrg, QPoint(x, y), false, previous);
}

BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, LPPOINT previous)
{
    return SetOrigin(dc, &DcState::viewportOrg, QPoint(dx, dy), true, previous);
}

BOOL GetViewportOrgEx(HDC dc, LPPOINT origin)
{
    return GetOrigin(dc, &DcState::viewportOrg, origin);
}

// Overwrites the points one by one under a single lock. A count of zero or less converts nothing
// and still succeeds.
BOOL LPtoDP(HDC handle, LPPOINT points, int count)
{
    return WithDc(handle, FALSE, [&](DcData& dc) {
        for (int i = 0; i < count; ++i) {
            const QPoint p = dc.ToDevice(QPoint(points[i].x, points[i].y));
            points[i] = POINT{p.x(), p.y()};
        }
        return TRUE;
    });
}

BOOL DPtoLP(HDC handle, LPPOINT points, int count)
{
    return WithDc(handle, FALSE, [&](DcData& dc) {
        for (int i = 0; i < count; ++i) {
            const QPoint p = dc.ToLogical(QPoint(points[i].x, points[i].y));
            points[i] = POINT{p.x(), p.y()};
        }
        return TRUE;
    });
}

int GetDeviceCaps(HDC handle, int index)
{
    return WithDc(handle, 0, [&](DcData& dc) {
        const bool printer = dc.kind == DcData::Printer;
        const BitmapData* t = dc.Target();
        // The resolution is fixed by the kind of DC and does not follow the real monitor.
        const int dpi = printer ? 300 : 96;
        const int width = t ? t->width : 0;
        const int height = t ? t->height : 0;
        switch (index) {
        case TECHNOLOGY: return printer ? DT_RASPRINTER : DT_RASDISPLAY;
        case HORZRES:
        // A memory or window DC reports the size of the bitmap it draws on. The fixed screen size
        // serves information DCs and DCs without a target.
        case PHYSICALWIDTH: return printer ? width : (t && dc.kind != DcData::Info ? width : 1280);
        case VERTRES:
        case PHYSICALHEIGHT: return printer ? height : (t && dc.kind != DcData::Info ? height : 1024);
        // Converts pixels to whole millimetres in integers, with 25.4 mm to the inch written as
        // 254 over 10 times the dpi. 1280 pixels at 96 dpi give 325120 / 960, which is cut to 338.
        // Other than for a printer, the bitmap's own size plays no part.
        case HORZSIZE: return (printer ? width : 1280) * 254 / (dpi * 10);
        case VERTSIZE: return (printer ? height : 1024) * 254 / (dpi * 10);
        // Colour surfaces report 32 whatever depth their bitmap has, so do not use this value to
        // work out the bitmap's memory layout.
        case BITSPIXEL: return t && t->Monochrome() ? 1 : 32;
        case PLANES: return 1;
        case NUMCOLORS: return -1;
        case SIZEPALETTE: return 0;
        case LOGPIXELSX:
        case LOGPIXELSY: return dpi;
        case PHYSICALOFFSETX:
        case PHYSICALOFFSETY: return 0;
        case RASTERCAPS:
            return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
        default: return 0;
        }
    });
}

int Escape(HDC handle, int escape, int inCount, LPCSTR inData, LPVOID)
{
    return WithDc(handle, 0, [&](DcData&) {
        if (escape == QUERYESCSUPPORT && inCount >= 4 && inData) return 0; // nothing is supported
        return 0;
    });
}
