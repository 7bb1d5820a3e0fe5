#include <algorithm>
#include <cstring>

#include "platform/gui/Gdi_p.h"

using namespace qxgdi;

HBITMAP qxgdi::AddBitmap(std::shared_ptr<BitmapData> data)
{
    auto o = std::make_shared<GdiObject>();
    o->type = OBJ_BITMAP;
    o->bitmap = std::move(data);
    return static_cast<HBITMAP>(AddObject(std::move(o)));
}

namespace {

constexpr long long kMaxPixels = 1LL << 28;

std::shared_ptr<BitmapData> FindBitmap(HBITMAP bitmap)
{
    auto o = FindObject(bitmap, OBJ_BITMAP);
    return o ? o->bitmap : nullptr;
}

// The colour table a DIB of the header describes (entries after the header, or after its masks).
struct DibFormat {
    int width = 0;
    int height = 0;
    bool bottomUp = true;
    int bpp = 0;
    bool bitfields = false;
    DWORD masks[3] = {0, 0, 0};
    int colorCount = 0;
    int stride = 0;
};

bool ReadFormat(const BITMAPINFOHEADER& h, DibFormat& f)
{
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN)
        return false;
    if (!qxgdi::IsValidBitmapDepth(h.biBitCount)) return false;
    if (h.biCompression != BI_RGB &&
        !(h.biCompression == BI_BITFIELDS && (h.biBitCount == 16 || h.biBitCount == 32)))
        return false;
    f.width = h.biWidth;
    f.height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    if (static_cast<long long>(f.width) * f.height > kMaxPixels) return false;
    f.bottomUp = h.biHeight > 0;
    f.bpp = h.biBitCount;
    f.bitfields = h.biCompression == BI_BITFIELDS;
    if (f.bpp <= 8) {
        const int full = 1 << f.bpp;
        f.colorCount = h.biClrUsed == 0 ? full : static_cast<int>(h.biClrUsed);
        if (f.colorCount > full) return false;
    }
    f.stride = DibStride(f.width, f.bpp);
    return true;
}

const RGBQUAD* ColorTable(const BITMAPINFO* info)
{
    const auto* base = reinterpret_cast<const BYTE*>(info) + info->bmiHeader.biSize;
    if (info->bmiHeader.biCompression == BI_BITFIELDS) base += 12;
    return reinterpret_cast<const RGBQUAD*>(base);
}

const DWORD* Masks(const BITMAPINFO* info)
{
    return reinterpret_cast<const DWORD*>(reinterpret_cast<const BYTE*>(info) + info->bmiHeader.biSize);
}

// Colours for a palette format that the bitmap cannot supply itself.
std::vector<RGBQUAD> DefaultColors(int bpp)
{
    std::vector<RGBQUAD> colors;
    if (bpp == 1) {
        colors = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    } else if (bpp == 4) {
        static const BYTE kVga[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                         {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {128, 128, 128},
                                         {192, 192, 192}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                         {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
        for (const auto& c : kVga)
            colors.push_back(RGBQUAD{c[2], c[1], c[0], 0});
    } else {
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    colors.push_back(RGBQUAD{static_cast<BYTE>(b * 51), static_cast<BYTE>(g * 51),
                                             static_cast<BYTE>(r * 51), 0});
        for (int i = 0; colors.size() < 256; ++i) {
            const BYTE v = static_cast<BYTE>(8 + i * 10);
            colors.push_back(RGBQUAD{v, v, v, 0});
        }
    }
    return colors;
}

bool SameLayout(const BitmapData& b, const DibFormat& f, const RGBQUAD* colors)
{
    if (b.bpp != f.bpp) return false;
    if (f.bpp <= 8)
        return static_cast<int>(b.colors.size()) == f.colorCount &&
               std::memcmp(b.colors.data(), colors, sizeof(RGBQUAD) * f.colorCount) == 0;
    if (f.bitfields || b.layout.masked)
        return b.layout.masked && f.bitfields && std::equal(f.masks, f.masks + 3, b.layout.masks);
    return true;
}

PixelLayout LayoutOf(const DibFormat& f, const RGBQUAD* colors)
{
    PixelLayout layout;
    layout.bpp = f.bpp;
    layout.colors = colors;
    layout.colorCount = f.colorCount;
    if (f.bpp >= 16) layout.SetMasks(f.bitfields ? f.masks : nullptr);
    return layout;
}

} // namespace

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    if (planes != 1 || width < 0 || height < 0 || !qxgdi::IsValidBitmapDepth(static_cast<int>(bitsPerPixel))) return nullptr;
    if (static_cast<long long>(width) * height > kMaxPixels) return nullptr;
    if (width == 0 || height == 0) width = height = 1, bitsPerPixel = 1, bits = nullptr;
    auto b = BitmapData::Make(width, height, static_cast<int>(bitsPerPixel), false);
    if (bits) {
        const int wordStride = ((width * static_cast<int>(bitsPerPixel) + 15) / 16) * 2;
        const auto* src = static_cast<const BYTE*>(bits);
        for (int y = 0; y < height; ++y)
            std::memcpy(b->Row(y), src + static_cast<size_t>(y) * wordStride,
                        static_cast<size_t>(wordStride));
    }
    return AddBitmap(std::move(b));
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height)
{
    if (width < 0 || height < 0) return nullptr;
    int bpp = 32;
    if (auto d = FindDc(dc)) {
        std::lock_guard<std::recursive_mutex> lock(d->mutex);
        if (d->kind == DcData::Memory && d->Target() && d->Target()->Monochrome()) bpp = 1;
    } else if (dc) {
        return nullptr;
    }
    if (width == 0 || height == 0) return CreateBitmap(1, 1, 1, 1, nullptr);
    if (static_cast<long long>(width) * height > kMaxPixels) return nullptr;
    return AddBitmap(BitmapData::Make(width, height, bpp, false));
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT, void** bits, HANDLE, DWORD)
{
    if (bits) *bits = nullptr;
    DibFormat f;
    if (!info || !ReadFormat(info->bmiHeader, f)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const DWORD* masks = f.bitfields ? Masks(info) : nullptr;
    auto b = BitmapData::Make(f.width, f.height, f.bpp, f.bottomUp, f.bpp <= 8 ? ColorTable(info) : nullptr,
                              f.colorCount, masks);
    b->dibSection = true;
    if (bits) *bits = b->storage.data();
    return AddBitmap(std::move(b));
}

int GetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, BITMAPINFO* info, UINT)
{
    auto b = FindBitmap(bitmap);
    if (!b || !info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) return 0;
    std::lock_guard<std::recursive_mutex> lock(b->lock);
    BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biBitCount == 0) {
        // Describe the bitmap itself, bottom-up.
        const DWORD size = h.biSize;
        FillDibHeader(*b, h);
        h.biSize = size;
        h.biHeight = b->height;
        if (b->bpp >= 16 && b->layout.masked) {
            h.biCompression = BI_BITFIELDS;
            std::memcpy(reinterpret_cast<BYTE*>(info) + h.biSize, b->layout.masks, 12);
        }
        if (!bits) return 1;
    }
    DibFormat f;
    if (h.biWidth != b->width) h.biWidth = b->width;
    if (h.biHeight == 0) h.biHeight = b->height;
    if (h.biClrUsed > (h.biBitCount <= 8 ? (1u << h.biBitCount) : 0u)) h.biClrUsed = 0;
    if (!ReadFormat(h, f)) return 0;
    if (f.bitfields) std::memcpy(f.masks, Masks(info), 12);
    h.biSizeImage = static_cast<DWORD>(f.stride) * f.height;
    auto* table = const_cast<RGBQUAD*>(ColorTable(info));
    if (f.bpp <= 8) {
        std::vector<RGBQUAD> colors = b->bpp == f.bpp ? b->colors : DefaultColors(f.bpp);
        colors.resize(static_cast<size_t>(f.colorCount), RGBQUAD{0, 0, 0, 0});
        std::copy(colors.begin(), colors.end(), table);
    }
    if (!bits) return static_cast<int>(f.height);
    if (start >= static_cast<UINT>(b->height)) return 0;
    lines = std::min<UINT>(lines, static_cast<UINT>(b->height) - start);
    const PixelLayout out = LayoutOf(f, table);
    const bool raw = SameLayout(*b, f, table);
    auto* dst = static_cast<BYTE*>(bits);
    for (UINT i = 0; i < lines; ++i) {
        const UINT scan = start + i;
        const int y = f.bottomUp ? b->height - 1 - static_cast<int>(scan) : static_cast<int>(scan);
        BYTE* row = dst + static_cast<size_t>(i) * f.stride;
        if (raw) {
            std::memcpy(row, b->Row(y), static_cast<size_t>(std::min(f.stride, b->stride)));
            continue;
        }
        for (int x = 0; x < b->width; ++x)
            out.WriteRaw(row, x, out.ColorToRaw(b->GetColor(x, y)));
    }
    return static_cast<int>(lines);
}

int SetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT)
{
    auto b = FindBitmap(bitmap);
    DibFormat f;
    if (!b || !info || !bits || !ReadFormat(info->bmiHeader, f)) return 0;
    if (f.bitfields) std::memcpy(f.masks, Masks(info), 12);
    std::lock_guard<std::recursive_mutex> lock(b->lock);
    if (start >= static_cast<UINT>(f.height)) return 0;
    lines = std::min<UINT>(lines, static_cast<UINT>(f.height) - start);
    const RGBQUAD* table = ColorTable(info);
    const PixelLayout in = LayoutOf(f, table);
    const bool raw = SameLayout(*b, f, table) && f.width == b->width;
    const auto* src = static_cast<const BYTE*>(bits);
    int copied = 0;
    for (UINT i = 0; i < lines; ++i) {
        const UINT scan = start + i;
        // Scan lines count from the bottom of a bottom-up DIB; the bitmap's rows from its top.
        const int y = f.bottomUp ? b->height - 1 - static_cast<int>(scan) : static_cast<int>(scan);
        if (y < 0 || y >= b->height) continue;
        const BYTE* row = src + static_cast<size_t>(i) * f.stride;
        ++copied;
        if (raw) {
            std::memcpy(b->Row(y), row, static_cast<size_t>(std::min(f.stride, b->stride)));
            continue;
        }
        const int width = std::min(f.width, b->width);
        for (int x = 0; x < width; ++x)
            b->SetRaw(x, y, b->layout.ColorToRaw(in.RawToColor(in.ReadRaw(row, x))));
    }
    return copied;
}

UINT GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colors)
{
    auto d = FindDc(dc);
    if (!d || !colors) return 0;
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    BitmapData* b = d->Target();
    if (!b || !b->dibSection || b->bpp > 8 || start >= b->colors.size()) return 0;
    const UINT n = std::min<UINT>(count, static_cast<UINT>(b->colors.size()) - start);
    std::copy_n(b->colors.begin() + start, n, colors);
    return n;
}

UINT SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colors)
{
    auto d = FindDc(dc);
    if (!d || !colors) return 0;
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    BitmapData* b = d->Target();
    if (!b || !b->dibSection || b->bpp > 8 || start >= b->colors.size()) return 0;
    std::lock_guard<std::recursive_mutex> bitmapLock(b->lock);
    const UINT n = std::min<UINT>(count, static_cast<UINT>(b->colors.size()) - start);
    std::copy_n(colors, n, b->colors.begin() + start);
    b->RefreshLayout();
    return n;
}

HBITMAP LoadOEMBitmap(int id)
{
    if (id != OBM_CHECK) return nullptr;
    // A tick in the lower middle of a 16 x 16 cell: black on white.
    auto b = BitmapData::Make(16, 16, 1, false);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            b->SetRaw(x, y, 1);
    static const int kTick[][2] = {{4, 7}, {5, 8}, {6, 9}, {7, 8}, {8, 7}, {9, 6}, {10, 5}, {11, 4}};
    for (const auto& p : kTick)
        for (int dy = 0; dy < 3; ++dy)
            b->SetRaw(p[0], p[1] + dy, 0);
    return AddBitmap(std::move(b));
}
