#include <QPainter>

#include <atomic>
#include <cmath>
#include <cstring>

#include "platform/gui/Gdi_p.h"

using namespace qxgdi;

namespace {

std::atomic<bool> g_failHighQuality{false};

// Both ends of a transfer, locked for the call (deadlock-free, and the same DC twice is fine).
struct Transfer {
    std::shared_ptr<DcData> dest, source;
    std::shared_ptr<BitmapData> to, from;

    Transfer(HDC destHandle, HDC sourceHandle)
        : dest(FindDc(destHandle)), source(sourceHandle ? FindDc(sourceHandle) : nullptr)
    {}
    bool Valid(bool needSource) const { return dest && (!needSource || source); }
};

template <class F> BOOL Locked(Transfer& t, F&& f)
{
    DcData& src = t.source ? *t.source : *t.dest;
    std::scoped_lock dcs(t.dest->mutex, src.mutex);
    t.to = t.dest->TargetShared();
    t.from = src.TargetShared();
    if (!t.to || !t.from) return FALSE;
    std::scoped_lock bitmaps(t.to->lock, t.from->lock);
    return f();
}

bool SameFormat(const BitmapData& a, const BitmapData& b)
{
    if (a.bpp != b.bpp || a.Monochrome() != b.Monochrome()) return false;
    if (a.bpp <= 8)
        return a.colors.size() == b.colors.size() &&
               std::equal(a.colors.begin(), a.colors.end(), b.colors.begin(), [](RGBQUAD x, RGBQUAD y) {
                   return x.rgbRed == y.rgbRed && x.rgbGreen == y.rgbGreen && x.rgbBlue == y.rgbBlue;
               });
    return a.layout.masked == b.layout.masked &&
           std::equal(a.layout.masks, a.layout.masks + 3, b.layout.masks);
}

// A source pixel in the destination's raw form, with GDI's colour and monochrome rules: monochrome
// 0 bits take the destination's text colour and 1 bits its background colour; colour pixels equal
// to the source's background colour become 1 in a monochrome destination, all others 0.
class SourceConverter {
public:
    SourceConverter(const DcData& destDc, const BitmapData& to, const DcData& sourceDc,
                    const BitmapData& from)
        : m_to(to), m_from(from), m_same(SameFormat(to, from)),
          m_monoIn(from.Monochrome() && !to.Monochrome()), m_monoOut(to.Monochrome() && !from.Monochrome()),
          m_sourceBk(sourceDc.state.bk & 0xFFFFFF),
          m_zero(to.layout.ColorToRaw(destDc.state.text & 0xFFFFFF)),
          m_one(to.layout.ColorToRaw(destDc.state.bk & 0xFFFFFF))
    {}
    // Raw values pass unchanged: both bitmaps share one format.
    bool Same() const { return m_same; }
    DWORD operator()(DWORD raw) const
    {
        if (m_same) return raw;
        if (m_monoIn) return raw ? m_one : m_zero;
        const COLORREF c = m_from.layout.RawToColor(raw);
        if (m_monoOut) return c == m_sourceBk ? 1 : 0;
        return m_to.layout.ColorToRaw(c);
    }

private:
    const BitmapData& m_to;
    const BitmapData& m_from;
    bool m_same, m_monoIn, m_monoOut;
    COLORREF m_sourceBk;
    DWORD m_zero, m_one;
};

// A rectangle given with a possibly negative size: GDI counts a negative width from x down, so
// the pixels are x, x - 1, ..., x + width + 1.
struct Span {
    int x, y, w, h;
    bool flipX, flipY;
};

Span Normalise(int x, int y, int w, int h)
{
    Span s{x, y, w, h, w < 0, h < 0};
    if (w < 0) s.x = x + w + 1, s.w = -w;
    if (h < 0) s.y = y + h + 1, s.h = -h;
    return s;
}

// Calls op(destination x, y, source raw value) for every destination pixel inside the clip that
// maps onto the source; negative sizes mirror.
template <class PixelOp>
void ForEachPixel(const DcData& destDc, BitmapData& to, const DcData& sourceDc, const BitmapData& from, int x,
                  int y, int w, int h, int sx, int sy, int sw, int sh, PixelOp&& op)
{
    if (w == 0 || h == 0 || sw == 0 || sh == 0) return;
    const Span d = Normalise(x, y, w, h);
    const Span s = Normalise(sx, sy, sw, sh);
    const bool flipX = d.flipX != s.flipX, flipY = d.flipY != s.flipY;
    const QPoint d0 = destDc.ToDevice(QPoint(d.x, d.y));
    const QPoint s0 = sourceDc.ToDevice(QPoint(s.x, s.y));
    const QRect area(d0, QSize(d.w, d.h));
    for (const QRect& clip : ClipRects(destDc, to)) {
        const QRect r = clip & area;
        for (int dy = r.top(); dy <= r.bottom(); ++dy) {
            const long long iy = flipY ? d.h - 1 - (dy - d0.y()) : dy - d0.y();
            const int py = s0.y() + static_cast<int>((2 * iy + 1) * s.h / (2LL * d.h));
            if (py < 0 || py >= from.height) continue;
            const BYTE* srow = from.Row(py);
            for (int dx = r.left(); dx <= r.right(); ++dx) {
                const long long ix = flipX ? d.w - 1 - (dx - d0.x()) : dx - d0.x();
                // Unscaled, the pixel centre's column is the same column: no division.
                const int px = s0.x() + static_cast<int>(s.w == d.w ? ix : (2 * ix + 1) * s.w / (2LL * d.w));
                if (px < 0 || px >= from.width) continue;
                op(dx, dy, from.layout.ReadRaw(srow, px));
            }
        }
    }
}

// A plain copy between two bitmaps of one whole-byte format, neither scaled nor mirrored: what
// ForEachPixel with a raw copy writes, a row span at a time.
bool CopyRows(const DcData& destDc, BitmapData& to, const DcData& sourceDc, const BitmapData& from, int x,
              int y, int w, int h, int sx, int sy)
{
    const Span d = Normalise(x, y, w, h);
    const Span s = Normalise(sx, sy, w, h);
    if (&to == &from || to.bpp % 8 != 0 || d.w == 0 || d.h == 0) return false;
    const int bytes = to.bpp / 8;
    const QPoint d0 = destDc.ToDevice(QPoint(d.x, d.y));
    const QPoint shift = sourceDc.ToDevice(QPoint(s.x, s.y)) - d0;
    // The destination pixels whose source pixel lies inside the source bitmap.
    const QRect mapped = QRect(d0, QSize(d.w, d.h)) & QRect(-shift, QSize(from.width, from.height));
    for (const QRect& clip : ClipRects(destDc, to)) {
        const QRect r = clip & mapped;
        if (r.isEmpty()) continue;
        const size_t count = static_cast<size_t>(r.width()) * bytes;
        for (int dy = r.top(); dy <= r.bottom(); ++dy)
            std::memcpy(to.Row(dy) + static_cast<size_t>(r.left()) * bytes,
                        from.Row(dy + shift.y()) + static_cast<size_t>(r.left() + shift.x()) * bytes, count);
    }
    return true;
}

// The source area smoothly scaled to the destination size, as a 32-bit bitmap read 1:1.
std::shared_ptr<BitmapData> SmoothScaled(const DcData& sourceDc, const BitmapData& from, int sx, int sy,
                                         int sw, int sh, int w, int h)
{
    const Span s = Normalise(sx, sy, sw, sh);
    const QPoint s0 = sourceDc.ToDevice(QPoint(s.x, s.y));
    QImage image = from.ToImage(QRect(s0, QSize(s.w, s.h)));
    image = image.mirrored((sw < 0) != (w < 0), (sh < 0) != (h < 0));
    image = image.scaled(std::abs(w), std::abs(h), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_RGB32);
    auto b = BitmapData::Make(image.width(), image.height(), 32, false);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(b->Row(y), image.constScanLine(y), static_cast<size_t>(image.width()) * 4);
    return b;
}

BOOL RopTransfer(HDC destHandle, int x, int y, int w, int h, HDC sourceHandle, int sx, int sy, int sw, int sh,
                 DWORD rop, bool stretch)
{
    // Operations that never read the source need none.
    const DWORD code = (rop >> 16) & 0xFF;
    const bool usesSource = ((code >> 2) & 0x33) != (code & 0x33);
    Transfer t(destHandle, usesSource ? sourceHandle : nullptr);
    if (!t.Valid(usesSource)) return FALSE;
    return Locked(t, [&] {
        DcData& src = t.source ? *t.source : *t.dest;
        const Ink pattern = Ink::FromBrush(*t.dest, *t.to);
        const DWORD mask = t.to->layout.RawMask();
        std::shared_ptr<BitmapData> smooth;
        int ssx = sx, ssy = sy, ssw = sw, ssh = sh;
        const BitmapData* from = t.from.get();
        DcData smoothDc;
        const DcData* fromDc = &src;
        if (usesSource && stretch && t.dest->state.stretch == HALFTONE &&
            (std::abs(w) != std::abs(sw) || std::abs(h) != std::abs(sh)) && !from->Monochrome()) {
            smooth = SmoothScaled(src, *from, sx, sy, sw, sh, w, h);
            from = smooth.get();
            smoothDc.state.bk = src.state.bk;
            fromDc = &smoothDc;
            // Already mirrored: read it 1:1 in the destination's direction.
            ssx = w < 0 ? smooth->width - 1 : 0, ssy = h < 0 ? smooth->height - 1 : 0;
            ssw = w < 0 ? -smooth->width : smooth->width, ssh = h < 0 ? -smooth->height : smooth->height;
        }
        if (!usesSource) from = t.to.get(), fromDc = t.dest.get();
        const SourceConverter convert(*t.dest, *t.to, *fromDc, *from);
        BitmapData& to = *t.to;
        auto op = [&](int dx, int dy, DWORD s) {
            const DWORD converted = usesSource ? convert(s) : 0;
            if (rop == SRCCOPY) {
                to.SetRaw(dx, dy, converted);
                return;
            }
            DWORD p = 0;
            pattern.At(dx, dy, p);
            to.SetRaw(dx, dy, Rop3(rop, p, converted, to.GetRaw(dx, dy)) & mask);
        };
        if (!usesSource) {
            // Pattern and destination only: every pixel of the area.
            ForEachPixel(*t.dest, to, *t.dest, to, x, y, w, h, x, y, w, h, op);
            return TRUE;
        }
        if (rop == SRCCOPY && !smooth && convert.Same() && w == sw && h == sh &&
            CopyRows(*t.dest, to, *fromDc, *from, x, y, w, h, sx, sy))
            return TRUE;
        ForEachPixel(*t.dest, to, *fromDc, *from, x, y, w, h, ssx, ssy, ssw, ssh, op);
        return TRUE;
    });
}

} // namespace

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop)
{
    return RopTransfer(dc, x, y, width, height, nullptr, x, y, width, height, rop, false);
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop)
{
    return RopTransfer(dest, x, y, width, height, source, sx, sy, width, height, rop, false);
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int sourceWidth,
                int sourceHeight, DWORD rop)
{
    return RopTransfer(dest, x, y, width, height, source, sx, sy, sourceWidth, sourceHeight, rop, true);
}

BOOL MaskBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, HBITMAP mask, int mx,
             int my, DWORD rop4)
{
    const DWORD fore = rop4 & 0x00FFFFFFu;
    const DWORD back = ((rop4 >> 8) & 0x00FF0000u) | (rop4 & 0xFFFFu);
    if (!mask) return BitBlt(dest, x, y, width, height, source, sx, sy, fore);
    auto m = FindObject(mask, OBJ_BITMAP);
    if (!m || m->bitmap->bpp != 1) return FALSE;
    Transfer t(dest, source);
    if (!t.Valid(true)) return FALSE;
    std::lock_guard<std::recursive_mutex> maskLock(m->bitmap->lock);
    return Locked(t, [&] {
        const Ink pattern = Ink::FromBrush(*t.dest, *t.to);
        const SourceConverter convert(*t.dest, *t.to, *t.source, *t.from);
        const DWORD rawMask = t.to->layout.RawMask();
        const QPoint d0 = t.dest->ToDevice(QPoint(x, y));
        const BitmapData& bits = *m->bitmap;
        BitmapData& to = *t.to;
        ForEachPixel(
            *t.dest, to, *t.source, *t.from, x, y, width, height, sx, sy, width, height,
            [&](int dx, int dy, DWORD s) {
                const int px = mx + dx - d0.x(), py = my + dy - d0.y();
                const bool foreground = bits.Contains(px, py) && bits.GetRaw(px, py);
                DWORD p = 0;
                pattern.At(dx, dy, p);
                to.SetRaw(dx, dy, Rop3(foreground ? fore : back, p, convert(s), to.GetRaw(dx, dy)) & rawMask);
            });
        return TRUE;
    });
}

BOOL TransparentBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy,
                    int sourceWidth, int sourceHeight, UINT transparent)
{
    if (width < 0 || height < 0 || sourceWidth < 0 || sourceHeight < 0) return FALSE;
    Transfer t(dest, source);
    if (!t.Valid(true)) return FALSE;
    return Locked(t, [&] {
        const SourceConverter convert(*t.dest, *t.to, *t.source, *t.from);
        const BitmapData& from = *t.from;
        BitmapData& to = *t.to;
        ForEachPixel(*t.dest, to, *t.source, from, x, y, width, height, sx, sy, sourceWidth, sourceHeight,
                     [&](int dx, int dy, DWORD s) {
                         if (from.layout.RawToColor(s) == (transparent & 0xFFFFFF)) return;
                         to.SetRaw(dx, dy, convert(s));
                     });
        return TRUE;
    });
}

BOOL AlphaBlend(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int sourceWidth,
                int sourceHeight, BLENDFUNCTION blend)
{
    if (blend.BlendOp != AC_SRC_OVER || width < 0 || height < 0 || sourceWidth < 0 || sourceHeight < 0)
        return FALSE;
    Transfer t(dest, source);
    if (!t.Valid(true)) return FALSE;
    return Locked(t, [&] {
        const bool perPixel = (blend.AlphaFormat & AC_SRC_ALPHA) != 0;
        if (perPixel && t.from->bpp != 32) return FALSE;
        const BitmapData& from = *t.from;
        BitmapData& to = *t.to;
        const int constant = blend.SourceConstantAlpha;
        auto scale = [](int v, int a) { return (v * a + 127) / 255; };
        ForEachPixel(*t.dest, to, *t.source, from, x, y, width, height, sx, sy, sourceWidth, sourceHeight,
                     [&](int dx, int dy, DWORD s) {
                         const COLORREF sc = from.layout.RawToColor(s);
                         const COLORREF dc = to.GetColor(dx, dy);
                         // Premultiplied: the source's colour already carries its alpha.
                         const int alpha = perPixel ? scale(static_cast<int>(s >> 24), constant) : constant;
                         auto channel = [&](int sv, int dv) {
                             return std::min(255, scale(sv, constant) + scale(dv, 255 - alpha));
                         };
                         const COLORREF out =
                             RGB(channel(GetRValue(sc), GetRValue(dc)), channel(GetGValue(sc), GetGValue(dc)),
                                 channel(GetBValue(sc), GetBValue(dc)));
                         DWORD raw = to.layout.ColorToRaw(out);
                         if (to.bpp == 32 && !to.layout.masked) {
                             const int da = static_cast<int>(to.GetRaw(dx, dy) >> 24);
                             raw |= static_cast<DWORD>(std::min(255, alpha + scale(da, 255 - alpha))) << 24;
                         }
                         to.SetRaw(dx, dy, raw);
                     });
        return TRUE;
    });
}

namespace {

int Mix(int a, int b, double t)
{
    return static_cast<int>(a + (b - a) * t);
}

} // namespace

BOOL GradientFill(HDC handle, TRIVERTEX* vertices, ULONG vertexCount, void* mesh, ULONG meshCount, ULONG mode)
{
    if (!vertices || !mesh || mode > GRADIENT_FILL_TRIANGLE) return FALSE;
    Transfer t(handle, nullptr);
    if (!t.Valid(false)) return FALSE;
    return Locked(t, [&] {
        BitmapData& to = *t.to;
        DcData& dc = *t.dest;
        // The clip is taken once: a gradient writes every pixel of its area.
        const std::vector<QRect> clips = ClipRects(dc, to);
        const DWORD rawMask = to.layout.RawMask();
        auto put = [&](int x, int y, int r, int g, int b) {
            const QPoint p = dc.ToDevice(QPoint(x, y));
            for (const QRect& clip : clips) {
                if (!HoldsPixel(clip, p.x(), p.y())) continue;
                to.layout.WriteRaw(to.Row(p.y()), p.x(),
                                   to.layout.ColorToRaw(RGB(r >> 8, g >> 8, b >> 8)) & rawMask);
                return;
            }
        };
        for (ULONG m = 0; m < meshCount; ++m) {
            if (mode != GRADIENT_FILL_TRIANGLE) {
                const auto& g = static_cast<const GRADIENT_RECT*>(mesh)[m];
                if (g.UpperLeft >= vertexCount || g.LowerRight >= vertexCount) return FALSE;
                const TRIVERTEX& a = vertices[g.UpperLeft];
                const TRIVERTEX& b = vertices[g.LowerRight];
                const int left = std::min(a.x, b.x), right = std::max(a.x, b.x);
                const int top = std::min(a.y, b.y), bottom = std::max(a.y, b.y);
                const bool horizontal = mode == GRADIENT_FILL_RECT_H;
                const TRIVERTEX& first = (horizontal ? a.x <= b.x : a.y <= b.y) ? a : b;
                const TRIVERTEX& last = &first == &a ? b : a;
                const int span = horizontal ? right - left : bottom - top;
                if (to.layout.bpp >= 8 && left < right && top < bottom) {
                    // A colour per column (horizontal) or per row (vertical): computed once each and
                    // written span by span inside the clip.
                    std::vector<DWORD> raws(static_cast<size_t>(span));
                    for (int i = 0; i < span; ++i) {
                        const double f = static_cast<double>(i) / span;
                        raws[static_cast<size_t>(i)] =
                            to.layout.ColorToRaw(RGB(Mix(first.Red, last.Red, f) >> 8,
                                                     Mix(first.Green, last.Green, f) >> 8,
                                                     Mix(first.Blue, last.Blue, f) >> 8)) &
                            rawMask;
                    }
                    const QRect area = dc.ToDevice(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
                    for (const QRect& clip : clips) {
                        const QRect r = clip & area;
                        for (int y = r.top(); y <= r.bottom(); ++y) {
                            BYTE* row = to.Row(y);
                            if (!horizontal) {
                                FillSpan(to.layout, row, r.left(), r.width(),
                                         raws[static_cast<size_t>(y - area.top())]);
                                continue;
                            }
                            for (int x = r.left(); x <= r.right(); ++x)
                                to.layout.WriteRaw(row, x, raws[static_cast<size_t>(x - area.left())]);
                        }
                    }
                    continue;
                }
                for (int y = top; y < bottom; ++y)
                    for (int x = left; x < right; ++x) {
                        const double f =
                            span ? static_cast<double>(horizontal ? x - left : y - top) / span : 0;
                        put(x, y, Mix(first.Red, last.Red, f), Mix(first.Green, last.Green, f),
                            Mix(first.Blue, last.Blue, f));
                    }
                continue;
            }
            const auto& g = static_cast<const GRADIENT_TRIANGLE*>(mesh)[m];
            if (g.Vertex1 >= vertexCount || g.Vertex2 >= vertexCount || g.Vertex3 >= vertexCount)
                return FALSE;
            const TRIVERTEX& a = vertices[g.Vertex1];
            const TRIVERTEX& b = vertices[g.Vertex2];
            const TRIVERTEX& c = vertices[g.Vertex3];
            const double area =
                static_cast<double>(b.x - a.x) * (c.y - a.y) - static_cast<double>(c.x - a.x) * (b.y - a.y);
            if (area == 0) continue;
            const int x0 = std::min({a.x, b.x, c.x}), x1 = std::max({a.x, b.x, c.x});
            const int y0 = std::min({a.y, b.y, c.y}), y1 = std::max({a.y, b.y, c.y});
            // Only the pixels inside the clip are weighed: a frame's triangles are mostly clipped.
            const QPoint shift = dc.ToDevice(QPoint(0, 0));
            for (int y = y0; y <= y1; ++y)
                for (const QRect& clip : clips) {
                    if (y + shift.y() < clip.top() || y + shift.y() > clip.bottom()) continue;
                    const int from = std::max(x0, clip.left() - shift.x());
                    const int through = std::min(x1, clip.right() - shift.x());
                    BYTE* row = to.Row(y + shift.y());
                    for (int x = from; x <= through; ++x) {
                        const double wa = (static_cast<double>(b.x - x) * (c.y - y) -
                                           static_cast<double>(c.x - x) * (b.y - y)) /
                                          area;
                        const double wb = (static_cast<double>(c.x - x) * (a.y - y) -
                                           static_cast<double>(a.x - x) * (c.y - y)) /
                                          area;
                        const double wc = 1 - wa - wb;
                        if (wa < -1e-9 || wb < -1e-9 || wc < -1e-9) continue;
                        auto blend = [&](int va, int vb, int vc) {
                            return static_cast<int>(va * wa + vb * wb + vc * wc);
                        };
                        // Inside this clip rectangle already: written without another search.
                        const COLORREF color =
                            RGB(blend(a.Red, b.Red, c.Red) >> 8, blend(a.Green, b.Green, c.Green) >> 8,
                                blend(a.Blue, b.Blue, c.Blue) >> 8);
                        to.layout.WriteRaw(row, x + shift.x(), to.layout.ColorToRaw(color) & rawMask);
                    }
                }
        }
        return TRUE;
    });
}

void QxForceHighQualityStretchFailure(bool fail)
{
    g_failHighQuality = fail;
}

bool QxHighQualityStretchFailureForced()
{
    return g_failHighQuality;
}

BOOL QxHighQualityStretch(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy,
                          int sourceWidth, int sourceHeight)
{
    if (!g_failHighQuality) {
        const int previous = SetStretchBltMode(dest, HALFTONE);
        const BOOL ok = previous != 0 && StretchBlt(dest, x, y, width, height, source, sx, sy, sourceWidth,
                                                    sourceHeight, SRCCOPY);
        if (previous) SetStretchBltMode(dest, previous);
        if (ok) return TRUE;
    }
    // The plain stretch in the DC's own mode.
    return StretchBlt(dest, x, y, width, height, source, sx, sy, sourceWidth, sourceHeight, SRCCOPY);
}
