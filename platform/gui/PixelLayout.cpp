/*
 * Converts between the raw pixel values of packed bitmaps and COLORREF colours, and builds the
 * storage those pixels live in. Make sizes the zeroed buffer and the colour table, then
 * RefreshLayout copies the format and the table's address into the layout used for pixel access. A
 * colour is read with ReadRaw followed by RawToColor, and written with ColorToRaw followed by
 * WriteRaw. Up to 8 bits per pixel the raw value is an index into the table; above that it holds
 * the channels themselves.
 */
#include "platform/gui/Gdi_p.h"

#include <bit>
#include <cstdlib>
#include <cstring>

namespace qxgdi {

namespace {

const DWORD kMasks16[3] = {0x7C00, 0x03E0, 0x001F};
const DWORD kMasks32[3] = {0xFF0000, 0x00FF00, 0x0000FF};

// A masked channel widened to 8 bits, replicating its top bits into the low ones.
BYTE Channel(DWORD raw, DWORD mask)
{
    // countr_zero of 0 is 32, and a shift by that much is undefined, so an absent channel is
    // answered first.
    if (!mask) return 0;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    DWORD v = (raw & mask) >> shift;
    if (bits >= 8) return static_cast<BYTE>(v >> (bits - 8));
    return static_cast<BYTE>(v << (8 - bits));
}

// Keeps as many top bits of the value as the mask has room for. With mask 0x7C00 (5 bits from bit
// 10), 255 becomes 255 >> 3 = 31, and 31 << 10 = 0x7C00.
DWORD Pack(BYTE value, DWORD mask)
{
    if (!mask) return 0;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const DWORD v =
        bits >= 8 ? static_cast<DWORD>(value) << (bits - 8) : static_cast<DWORD>(value) >> (8 - bits);
    return (v << shift) & mask;
}

} // namespace

void PixelLayout::SetMasks(const DWORD* m)
{
    const DWORD* defaults = bpp == 16 ? kMasks16 : kMasks32;
    const DWORD* use = m ? m : defaults;
    for (int i = 0; i < 3; ++i)
        masks[i] = use[i];
    // 16-bit pixels go through the masks even when the defaults are used; 32-bit pixels do so only
    // when the caller gave masks.
    masked = bpp == 16 || (bpp == 32 && m != nullptr);
}

DWORD PixelLayout::ReadRaw(const BYTE* row, int x) const
{
    switch (bpp) {
    // The leftmost pixel is the top bit: x = 10 is in byte 1, shifted right by 7 - 2 = 5.
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
    case 8: return row[x];
    case 16: return static_cast<DWORD>(row[2 * x]) | (static_cast<DWORD>(row[2 * x + 1]) << 8);
    case 24: return row[3 * x] | (row[3 * x + 1] << 8) | (static_cast<DWORD>(row[3 * x + 2]) << 16);
    default: {
        DWORD v;
        std::memcpy(&v, row + 4 * x, 4);
        return v;
    }
    }
}

void PixelLayout::WriteRaw(BYTE* row, int x, DWORD v) const
{
    switch (bpp) {
    case 1: {
        const BYTE bit = static_cast<BYTE>(0x80 >> (x & 7));
        // Neighbouring pixels share the byte, so only this pixel's bit is changed.
        row[x >> 3] = static_cast<BYTE>((v & 1) ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit));
        break;
    }
    case 4: {
        BYTE& b = row[x >> 1];
        b = (x & 1) ? static_cast<BYTE>((b & 0xF0) | (v & 0xF))
                    : static_cast<BYTE>((b & 0x0F) | ((v & 0xF) << 4));
        break;
    }
    case 8: row[x] = static_cast<BYTE>(v); break;
    case 16:
        row[2 * x] = static_cast<BYTE>(v);
        row[2 * x + 1] = static_cast<BYTE>(v >> 8);
        break;
    case 24:
        row[3 * x] = static_cast<BYTE>(v);
        row[3 * x + 1] = static_cast<BYTE>(v >> 8);
        row[3 * x + 2] = static_cast<BYTE>(v >> 16);
        break;
    default: std::memcpy(row + 4 * x, &v, 4); break;
    }
}

COLORREF PixelLayout::RawToColor(DWORD raw) const
{
    if (bpp <= 8) {
        // An index past the end of the table reads as black.
        if (static_cast<int>(raw) >= colorCount) return 0;
        const RGBQUAD& q = colors[raw];
        return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
    if (masked) return RGB(Channel(raw, masks[0]), Channel(raw, masks[1]), Channel(raw, masks[2]));
    return RGB((raw >> 16) & 0xFF, (raw >> 8) & 0xFF, raw & 0xFF);
}

DWORD PixelLayout::ColorToRaw(COLORREF c) const
{
    if (bpp <= 8) {
        int best = 0;
        int bestDistance = 1 << 30;
        for (int i = 0; i < colorCount; ++i) {
            const int d = std::abs(colors[i].rgbRed - GetRValue(c)) +
                          std::abs(colors[i].rgbGreen - GetGValue(c)) +
                          std::abs(colors[i].rgbBlue - GetBValue(c));
            // The strict comparison gives ties to the lowest index. An empty table gives 0.
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
                if (d == 0) break;
            }
        }
        return static_cast<DWORD>(best);
    }
    if (masked)
        return Pack(GetRValue(c), masks[0]) | Pack(GetGValue(c), masks[1]) | Pack(GetBValue(c), masks[2]);
    // COLORREF has red in its low byte and the raw pixel has blue there, so RGB(255, 0, 0) becomes
    // 0xFF0000.
    return (static_cast<DWORD>(GetRValue(c)) << 16) | (static_cast<DWORD>(GetGValue(c)) << 8) | GetBValue(c);
}

DWORD PixelLayout::RawMask() const
{
    // Handled apart because 1u << 32 is undefined. Without masks the top byte does not count as
    // colour.
    if (bpp >= 32) return masked ? (masks[0] | masks[1] | masks[2]) : 0xFFFFFF;
    if (masked) return masks[0] | masks[1] | masks[2];
    return (1u << bpp) - 1;
}

std::shared_ptr<BitmapData> BitmapData::Make(int width, int height, int bpp, bool bottomUp,
                                             const RGBQUAD* colors, int colorCount, const DWORD* masks)
{
    auto b = std::make_shared<BitmapData>();
    b->width = width;
    b->height = height;
    b->bpp = bpp;
    b->bottomUp = bottomUp;
    b->stride = DibStride(width, bpp);
    b->storage.assign(static_cast<size_t>(b->stride) * height, 0);
    if (bpp <= 8) {
        // Without a count the table is full size, for example 16 entries at 4 bits.
        const int count = colorCount > 0 ? colorCount : (1 << bpp);
        b->colors.assign(count, RGBQUAD{0, 0, 0, 0});
        if (colors)
            std::memcpy(b->colors.data(), colors, sizeof(RGBQUAD) * std::min(count, colorCount));
        else if (bpp == 1)
            b->colors[1] = RGBQUAD{255, 255, 255, 0};
    }
    b->RefreshLayout(masks);
    return b;
}

void BitmapData::RefreshLayout(const DWORD* masks)
{
    layout.bpp = bpp;
    // This points into the colors vector, so the layout must be refreshed whenever the table is
    // reallocated.
    layout.colors = colors.data();
    layout.colorCount = static_cast<int>(colors.size());
    if (bpp >= 16) layout.SetMasks(masks);
    compression = masks && bpp >= 16 ? BI_BITFIELDS : BI_RGB;
}

QImage BitmapData::ToImage(const QRect& area) const
{
    QImage image(area.size(), QImage::Format_RGB32);
    for (int y = 0; y < area.height(); ++y) {
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        const int sy = area.top() + y;
        for (int x = 0; x < area.width(); ++x) {
            const int sx = area.left() + x;
            // The area may reach beyond the bitmap; pixels out there come out black.
            if (!Contains(sx, sy)) {
                out[x] = qRgb(0, 0, 0);
                continue;
            }
            const COLORREF c = GetColor(sx, sy);
            out[x] = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
        }
    }
    return image;
}

// The image shares storage without copying it, so it is valid only as long as the buffer is. The
// format is fixed, so the bitmap must be 32 bits per pixel, and rows appear in stored order.
QImage BitmapData::View()
{
    return QImage(storage.data(), width, height, stride, QImage::Format_RGB32);
}

} // namespace qxgdi
