#include "controls/common/DropShadow.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qxshadow {

BYTE AlphaAt(double d, int blur, int spread, BYTE opacity)
{
    const int radius = std::max(blur, spread);
    if (radius < 0 || d > radius) return 0;
    const double core = spread > blur ? double(spread) - double(blur) : 0.0;
    if (d < core) return opacity;
    // Reached only with blur >= 0 (d >= core needs it), so blur + 1 is at least 1.
    const double a = double(opacity) * (1.0 - (d - core) / (double(blur) + 1.0));
    return static_cast<BYTE>(std::clamp<long>(std::lround(a), 0, 255));
}

void ErodeSpans(std::vector<QXShadowSpan>& spans, int64_t passes)
{
    const size_t n = spans.size();
    std::vector<QXShadowSpan> next(n);
    for (int64_t pass = 0; pass < passes; ++pass) {
        bool any = false;
        for (size_t y = 0; y < n; ++y) {
            QXShadowSpan s = spans[y];
            const QXShadowSpan empty;
            const QXShadowSpan& above = y > 0 ? spans[y - 1] : empty;
            const QXShadowSpan& below = y + 1 < n ? spans[y + 1] : empty;
            if (s.Empty() || above.Empty() || below.Empty()) {
                next[y] = QXShadowSpan();
                continue;
            }
            s.left = std::max({s.left, above.left, below.left}) + 1;
            s.right = std::min({s.right, above.right, below.right}) - 1;
            if (s.Empty()) s = QXShadowSpan();
            any |= !s.Empty();
            next[y] = s;
        }
        spans.swap(next);
        // Every further pass would leave every row empty again.
        if (!any) return;
    }
}

namespace {

constexpr int64_t kFar = std::numeric_limits<int64_t>::max() / 4;

// The squared distance along each row from x to the row's span; kFar for an empty row.
int64_t RowDistanceSq(const QXShadowSpan& s, int x)
{
    if (s.Empty()) return kFar;
    const int64_t dx = x < s.left ? int64_t(s.left) - x : (x > s.right ? int64_t(x) - s.right : 0);
    return dx * dx;
}

// The lower envelope of the parabolas f(q) + (y - q)^2 over the rows q with a finite f: for every
// y the smallest value (the squared distance to the nearest span pixel in that column's view).
void DistanceTransform(const std::vector<int64_t>& f, std::vector<int64_t>& out, std::vector<int>& v,
                       std::vector<double>& z)
{
    const int n = static_cast<int>(f.size());
    int k = -1;
    for (int q = 0; q < n; ++q) {
        if (f[q] >= kFar) continue;
        while (k >= 0) {
            const int p = v[k];
            const double s =
                (double(f[q] + int64_t(q) * q) - double(f[p] + int64_t(p) * p)) / (2.0 * (q - p));
            if (s <= z[k]) {
                --k;
                continue;
            }
            ++k;
            v[k] = q;
            z[k] = s;
            break;
        }
        if (k < 0) {
            k = 0;
            v[0] = q;
            z[0] = -std::numeric_limits<double>::infinity();
        }
    }
    if (k < 0) {
        std::fill(out.begin(), out.end(), kFar);
        return;
    }
    int j = 0;
    for (int y = 0; y < n; ++y) {
        while (j < k && z[j + 1] < y)
            ++j;
        const int64_t dy = int64_t(y) - v[j];
        out[y] = f[v[j]] + dy * dy;
    }
}

} // namespace

std::vector<uint32_t> RenderShadow(std::vector<QXShadowSpan> spans, int width, int height, int blur,
                                   int spread, BYTE opacity, COLORREF color)
{
    std::vector<uint32_t> pixels;
    if (width <= 0 || height <= 0) return pixels;
    pixels.assign(size_t(width) * size_t(height), 0);
    spans.resize(size_t(height));
    for (QXShadowSpan& s : spans) {
        // Pixels beyond the bitmap's columns are never nearer than its edge column.
        if (s.Empty()) continue;
        s.left = std::max(s.left, 0);
        s.right = std::min(s.right, width - 1);
        if (s.Empty()) s = QXShadowSpan();
    }
    if (blur > spread) ErodeSpans(spans, int64_t(blur) - spread);

    // The brush falls with distance, so the largest brush value over the span pixels is the value
    // at the nearest one; the brush cells are evaluated only at distances that occur.
    uint32_t byAlpha[256];
    for (int a = 0; a < 256; ++a)
        byAlpha[a] = (uint32_t(a) << 24) | (uint32_t(GetRValue(color) * a / 255) << 16) |
                     (uint32_t(GetGValue(color) * a / 255) << 8) | uint32_t(GetBValue(color) * a / 255);
    const int radius = std::max(blur, spread);
    if (radius < 0) return pixels;
    const int64_t radiusSq = int64_t(radius) * radius;

    const size_t rows = size_t(height);
    std::vector<int64_t> f(rows), dist(rows);
    std::vector<int> v(rows);
    std::vector<double> z(rows);
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y)
            f[y] = RowDistanceSq(spans[y], x);
        DistanceTransform(f, dist, v, z);
        for (int y = 0; y < height; ++y) {
            if (dist[y] > radiusSq) continue;
            const BYTE a = AlphaAt(std::sqrt(double(dist[y])), blur, spread, opacity);
            pixels[size_t(y) * width + x] = byAlpha[a];
        }
    }
    return pixels;
}

namespace {

// The first (or last) column of lo .. hi in row y that lies in region, or -1 (bisection over the
// row's halves, so a row costs a few region queries whatever its width).
int EdgeInRow(const CRgn& region, int y, int lo, int hi, bool first)
{
    const RECT all{lo, y, hi + 1, y + 1};
    if (!region.RectInRegion(&all)) return -1;
    while (lo < hi) {
        if (first) {
            const int mid = lo + (hi - lo) / 2;
            const RECT r{lo, y, mid + 1, y + 1};
            if (region.RectInRegion(&r))
                hi = mid;
            else
                lo = mid + 1;
        } else {
            const int mid = lo + (hi - lo + 1) / 2;
            const RECT r{mid, y, hi + 1, y + 1};
            if (region.RectInRegion(&r))
                lo = mid;
            else
                hi = mid - 1;
        }
    }
    return lo;
}

} // namespace

std::vector<QXShadowSpan> RegionSpans(const CRgn& region, int left, int top, int width, int height)
{
    std::vector<QXShadowSpan> spans(size_t(std::max(height, 0)));
    if (width <= 0 || !region.GetSafeHandle()) return spans;
    RECT box{};
    if (region.GetRgnBox(&box) == ERROR || box.left >= box.right || box.top >= box.bottom) return spans;
    const int lo = std::max(left, int(box.left));
    const int hi = std::min(left + width, int(box.right)) - 1;
    if (lo > hi) return spans;
    for (int row = 0; row < height; ++row) {
        const int y = top + row;
        if (y < box.top || y >= box.bottom) continue;
        const int a = EdgeInRow(region, y, lo, hi, true);
        if (a < 0) continue;
        spans[row] = {a - left, EdgeInRow(region, y, a, hi, false) - left};
    }
    return spans;
}

} // namespace qxshadow

CQXDropShadow::CQXDropShadow(BOOL shown) : m_bShown(shown)
{
    ComputeOffsets();
}

void CQXDropShadow::SetFailureState()
{
    m_bInset = FALSE;
    m_bShown = TRUE;
    m_crColor = 0;
    m_nDirection = LowerRight;
    m_nBlurDistance = 12;
    m_nSpreadDistance = 4;
    m_nOpacity = 204;
    ComputeOffsets();
}

BOOL CQXDropShadow::Exchange(CPropExchange* pPX)
{
    // Each value's default is its current one: a reset leaves the record as it is.
    if (dynamic_cast<CResetPropExchange*>(pPX)) return TRUE;
    BOOL inset = m_bInset, shown = m_bShown;
    OLE_COLOR color = m_crColor;
    LONG direction = m_nDirection;
    short blur = m_nBlurDistance, spread = m_nSpreadDistance, opacity = m_nOpacity;
    BOOL ok = FALSE;
    try {
        ok = PX_Bool(pPX, "Shadow Inset", inset, m_bInset);
        ok = ok && PX_Bool(pPX, "Show Drop Shadow", shown, m_bShown);
        ok = ok && PX_Color(pPX, "Color Drop Shadow", color, m_crColor);
        ok = ok && PX_Long(pPX, "Drop Shadow Direction", direction, m_nDirection);
        ok = ok && PX_Short(pPX, "Shadow Blur Distance", blur, m_nBlurDistance);
        ok = ok && PX_Short(pPX, "Shadow Spread Distance", spread, m_nSpreadDistance);
        ok = ok && PX_Short(pPX, "Opacity", opacity, short(m_nOpacity));
    } catch (...) {
        ok = FALSE;
    }
    if (!ok) {
        SetFailureState();
        return FALSE;
    }
    if (pPX->IsLoading()) {
        m_bInset = inset;
        m_bShown = shown;
        m_crColor = color;
        m_nDirection = direction;
        m_nBlurDistance = blur;
        m_nSpreadDistance = spread;
        m_nOpacity = static_cast<BYTE>(opacity);
        ComputeOffsets();
    }
    return TRUE;
}

void CQXDropShadow::ComputeOffsets()
{
    const int s = m_nSpreadDistance;
    const bool left = m_nDirection == UpperLeft || m_nDirection == LowerLeft;
    const bool upper = m_nDirection == UpperRight || m_nDirection == UpperLeft;
    m_nOffsetX = left ? -s : s;
    m_nOffsetY = upper ? -s : s;
}

CRect CQXDropShadow::ShapeRect(const RECT& bounds) const
{
    CRect r(bounds);
    r.DeflateRect(1, 1);
    const int s = m_nSpreadDistance;
    const bool left = m_nDirection == UpperLeft || m_nDirection == LowerLeft;
    const bool upper = m_nDirection == UpperRight || m_nDirection == UpperLeft;
    if (left)
        r.left += s;
    else
        r.right -= s;
    if (upper)
        r.top += s;
    else
        r.bottom -= s;
    r.bottom -= s;
    return r;
}

BOOL CQXDropShadow::Draw(CDC* dc, const RECT& bounds, const CRgn& shape, const CRgn* exclude)
{
    if (!dc || !dc->GetSafeHdc()) return FALSE;
    const int width = bounds.right - bounds.left;
    const int height = bounds.bottom - bounds.top;
    if (width <= 0 || height <= 0) return FALSE;
    ComputeOffsets();
    const int spread = m_nSpreadDistance;

    // The shape region is in device units: so are the spans.
    RECT device = bounds;
    if (dc->IsPrinting()) dc->LPtoDP(&device);
    const std::vector<uint32_t> pixels = qxshadow::RenderShadow(
        qxshadow::RegionSpans(shape, device.left - spread, device.top - spread, width, height), width, height,
        m_nBlurDistance, spread, m_nOpacity, m_crColor);
    if (pixels.empty()) return FALSE;

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HBITMAP bitmap = ::CreateDIBSection(dc->GetSafeHdc(), &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) {
        if (bitmap) ::DeleteObject(bitmap);
        return FALSE;
    }
    std::copy(pixels.begin(), pixels.end(), static_cast<uint32_t*>(bits));

    const HDC memory = ::CreateCompatibleDC(dc->GetSafeHdc());
    BOOL done = FALSE;
    if (memory) {
        const HGDIOBJ previous = ::SelectObject(memory, bitmap);
        const int saved = dc->SaveDC();
        if (exclude && exclude->GetSafeHandle()) dc->SelectClipRgn(const_cast<CRgn*>(exclude), RGN_DIFF);
        const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        done =
            ::AlphaBlend(dc->GetSafeHdc(), bounds.left + m_nOffsetX - spread,
                         bounds.top + m_nOffsetY - spread, width, height, memory, 0, 0, width, height, blend);
        dc->RestoreDC(saved);
        ::SelectObject(memory, previous);
        ::DeleteDC(memory);
    }
    ::DeleteObject(bitmap);
    return done;
}
