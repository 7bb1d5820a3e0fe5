/*
 * Keeps a bitmap as one packed global block that stays locked while attached, with header, masks,
 * colour table and rows reached through pointers into it. Attach checks the block and
 * RefreshLayout derives those pointers, so a change to the header's colour count needs
 * RefreshLayout again before colours or pixels are touched. Pixel access works on raw indices, and
 * the colour methods translate these through the colour table or the channel masks. Depth
 * conversion, creation from a GDI bitmap and saving build on that access and on new blocks.
 * Palette reduction feeds the pixels to an octree that merges its deepest nodes until few enough
 * colours remain.
 */
#include "uilib/DibData.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/base/SafeArray.h"
#include "platform/core/GlobalMemory.h"
#include "platform/core/ReplaceFile.h"

IMPLEMENT_DYNAMIC(CDibData, CObject)

namespace {

// Masks stand in the order red, green, blue, five bits per channel here. They are DWORDs even for
// 16-bit pixels because they are copied unchanged into the 12 bytes behind the header.
const DWORD kMasks16[3] = {0x7C00, 0x03E0, 0x001F};
const DWORD kMasks32[3] = {0xFF0000, 0x00FF00, 0x0000FF};
// RGBQUAD starts with blue, so {0, 0, 128, 0} is dark red, not dark blue.
const RGBQUAD kVga[16] = {{0, 0, 0, 0},       {0, 0, 128, 0},   {0, 128, 0, 0},   {0, 128, 128, 0},
                          {128, 0, 0, 0},     {128, 0, 128, 0}, {128, 128, 0, 0}, {128, 128, 128, 0},
                          {192, 192, 192, 0}, {0, 0, 255, 0},   {0, 255, 0, 0},   {0, 255, 255, 0},
                          {255, 0, 0, 0},     {255, 0, 255, 0}, {255, 255, 0, 0}, {255, 255, 255, 0}};

// Rounds up to the next depth in the list: 5 gives 8 and 15 gives 16. Zero or less gives 1, and
// more than 32 gives 32.
WORD NormalisedDepth(int bits)
{
    for (WORD d : {1, 2, 4, 8, 16, 24, 32})
        if (bits <= d) return d;
    return 32;
}

// Bytes per row, padded to a multiple of four as the DIB format requires. Ten pixels at 24 bits
// are 240 bits: (240 + 31) / 8 is 33, and clearing the low two bits leaves 32.
int Stride(int width, int bits)
{
    return ((width * bits + 31) / 8) & ~3;
}

CString Text(const char* format, int a, int b)
{
    CString s;
    s.Format(format, a, b);
    return s;
}

// A header for width x height at a depth, with BI_BITFIELDS and default masks for 16 and 32 bits.
HGLOBAL NewDib(int width, int height, WORD bits)
{
    const bool bitfields = bits == 16 || bits == 32;
    const int colors = bits <= 8 ? 1 << bits : 0;
    // The height may be negative for a top-down image. The header keeps the sign, while the size
    // needs the magnitude.
    const size_t size = sizeof(BITMAPINFOHEADER) + (bitfields ? 12 : 0) + 4u * colors +
                        static_cast<size_t>(Stride(width, bits)) * static_cast<size_t>(std::abs(height));
    // GHND zero-fills the block, so the colour table and all pixels start as zero and only the
    // header and masks need writing.
    HGLOBAL block = GlobalAlloc(GHND, size);
    if (!block) return nullptr;
    auto* h = static_cast<BITMAPINFOHEADER*>(GlobalLock(block));
    *h = BITMAPINFOHEADER{
        sizeof(BITMAPINFOHEADER), width, height, 1, bits, bitfields ? BI_BITFIELDS : BI_RGB, 0, 0, 0, 0, 0};
    if (bitfields) std::memcpy(h + 1, bits == 16 ? kMasks16 : kMasks32, 12);
    GlobalUnlock(block);
    return block;
}

} // namespace

// Frees the block still attached; a caller that wants to keep it must call Detach first.
CDibData::~CDibData()
{
    Release();
}

// Messages gather, one per line, and a later success does not clear them.
void CDibData::AddError(const CString& text)
{
    if (!m_strError.IsEmpty()) m_strError += "\n";
    m_strError += text;
}

// The row, mask and shift arrays belong to the object and are freed. The header, bits and colour
// pointers only point into the block, so they are just dropped, and the block itself must be
// unlocked before the header pointer goes.
void CDibData::ClearLayout()
{
    SafeDeleteArray(m_ppRows);
    SafeDeleteArray(m_pMasks);
    SafeDeleteArray(m_pRightShifts);
    SafeDeleteArray(m_pLeftShifts);
    m_pHeader = nullptr;
    m_pBits = nullptr;
    m_pColors = nullptr;
    m_nBitCount = 0;
    m_nColors = 0;
}

// Bytes in front of the pixels. An 8-bit image with 256 colours has 40 + 1024 = 1064. It reads
// m_nColors, which must therefore be set before the call.
size_t CDibData::TablesSize() const
{
    return static_cast<size_t>(m_nHeaderSize) + (m_pHeader->biCompression == BI_BITFIELDS ? m_nMaskSize : 0) +
           4u * static_cast<size_t>(m_nColors);
}

// A size given in the header wins, since the length of compressed data cannot be computed from
// width and height. Zero means the size follows from the stride.
DWORD CDibData::ImageSize() const
{
    if (m_pHeader->biSizeImage) return m_pHeader->biSizeImage;
    return static_cast<DWORD>(Stride(m_pHeader->biWidth, m_pHeader->biBitCount)) * GetHeight();
}

// Run-length rows have no fixed stride, so the row pointers do not lead to single pixels;
// conversion and rereading are refused for such images.
bool CDibData::Compressed() const
{
    return m_pHeader && (m_pHeader->biCompression == BI_RLE8 || m_pHeader->biCompression == BI_RLE4);
}

// Derives everything that depends on the header. It must run again after biClrUsed changes,
// because the pixels begin right behind the colour table and move with its length.
bool CDibData::RefreshLayout()
{
    BITMAPINFOHEADER* h = m_pHeader;
    SafeDeleteArray(m_ppRows);
    m_nBitCount = NormalisedDepth(h->biBitCount);
    // A stated colour count holds at any depth. Without one, depths up to 8 have a full table, so
    // 4 bits give 16 entries, and deeper images have none.
    m_nColors = h->biClrUsed ? static_cast<int>(h->biClrUsed) : (m_nBitCount <= 8 ? 1 << m_nBitCount : 0);
    auto* base = reinterpret_cast<BYTE*>(h);
    m_pColors = m_nColors ? reinterpret_cast<RGBQUAD*>(base + m_nHeaderSize +
                                                       (h->biCompression == BI_BITFIELDS ? m_nMaskSize : 0))
                          : nullptr;
    m_pBits = base + TablesSize();
    const int height = GetHeight();
    const int stride = Stride(h->biWidth, m_nBitCount);
    if (!SafeNewArray(m_ppRows, std::max(height, 1))) return false;
    // Row 0 is the top of the image whichever way the rows are stored. With a positive height of 3
    // the rows are stored bottom-up, so y 0 points at stored row 2 and y 2 at stored row 0.
    for (int y = 0; y < height; ++y)
        m_ppRows[y] = m_pBits + static_cast<size_t>(h->biHeight > 0 ? height - 1 - y : y) * stride;
    // These three arrays have a fixed length, so a refresh reuses them and allocates only what is
    // missing.
    if (!m_pMasks && !SafeAllocArray(m_pMasks, 3)) return false;
    if (!m_pRightShifts && !SafeAllocArray(m_pRightShifts, 3)) return false;
    if (!m_pLeftShifts && !SafeAllocArray(m_pLeftShifts, 3)) return false;
    const DWORD* masks = m_nBitCount == 16 ? kMasks16 : kMasks32;
    if (h->biCompression == BI_BITFIELDS) masks = reinterpret_cast<const DWORD*>(base + m_nHeaderSize);
    // The right shift brings a channel down to bit 0 and the left shift widens it towards eight
    // bits. Mask 0x03E0 starts at bit 5 and is five bits wide, which gives shifts of 5 and 3.
    for (int i = 0; i < 3; ++i) {
        m_pMasks[i] = masks[i];
        m_pRightShifts[i] = static_cast<WORD>(masks[i] ? std::countr_zero(masks[i]) : 0);
        const int width = std::popcount(masks[i]);
        m_pLeftShifts[i] = static_cast<WORD>(width < 8 ? 8 - width : 0);
    }
    return true;
}

// Takes ownership of the block only when it returns TRUE. After any failure the block is unlocked
// and still belongs to the caller, who has to free it.
BOOL CDibData::Attach(HGLOBAL dib)
{
    if (!dib) return AddError("Null Handle Passed to Attach"), FALSE;
    if (m_hDIB) return AddError("Cannot Attach Handle Twice"), FALSE;
    const int size = static_cast<int>(GlobalSize(dib));
    if (size < m_nHeaderSize) {
        AddError(
            Text("Global size of %i is less than bitmap header size of %i in Attach()", size, m_nHeaderSize));
        return FALSE;
    }
    auto* h = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
    if (!h) return AddError("Failed to lock DIB Handle in Attach()"), FALSE;
    if (static_cast<int>(h->biSize) != m_nHeaderSize) {
        AddError(Text("Created Header size of %i does not equal True Header size of %i in Attach()",
                      static_cast<int>(h->biSize), m_nHeaderSize));
        GlobalUnlock(dib);
        return FALSE;
    }
    // A header whose sizes cannot be right is refused before its rows are indexed.
    const bool sane = h->biWidth > 0 && h->biHeight != 0 && h->biHeight != INT32_MIN && h->biBitCount >= 1 &&
                      h->biBitCount <= 32 && h->biWidth <= 65535 && std::abs(h->biHeight) <= 65535 &&
                      h->biClrUsed <= 256;
    // TablesSize and ImageSize read through m_pHeader, so it is set before the size check and
    // taken back if the check fails.
    m_pHeader = h;
    long long dibSize = 0;
    if (sane) {
        m_nColors = h->biClrUsed
                        ? static_cast<int>(h->biClrUsed)
                        : (NormalisedDepth(h->biBitCount) <= 8 ? 1 << NormalisedDepth(h->biBitCount) : 0);
        dibSize = static_cast<long long>(TablesSize()) + ImageSize();
    }
    if (!sane || dibSize > size) {
        AddError(Text("DIB size of %i is greater then Global size of %i in Attach()",
                      static_cast<int>(dibSize), size));
        m_pHeader = nullptr;
        m_nColors = 0;
        GlobalUnlock(dib);
        return FALSE;
    }
    // The handle is stored before the layout is built so that Detach can unlock the block if an
    // allocation fails.
    m_hDIB = dib;
    if (!RefreshLayout()) {
        AddError("Memory failed to allocate in Attach()");
        Detach();
        return FALSE;
    }
    return TRUE;
}

// Hands the unlocked block to the caller, who then owns it. The unlock comes before ClearLayout,
// which resets the header pointer tested here.
HGLOBAL CDibData::Detach()
{
    HGLOBAL dib = m_hDIB;
    if (dib && m_pHeader) GlobalUnlock(dib);
    m_hDIB = nullptr;
    ClearLayout();
    return dib;
}

void CDibData::Release()
{
    HGLOBAL dib = Detach();
    if (dib) GlobalFree(dib);
}

// Below 8 bits the leftmost pixel sits in the highest bits of its byte. At 4 bits x 3 is the low
// half of byte 1; at 1 bit x 10 is byte 1 shifted right by 5.
int CDibData::GetPixelIndex(int x, int y) const
{
    if (!m_ppRows || !m_pHeader || x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight()) return -1;
    const BYTE* row = m_ppRows[y];
    switch (m_nBitCount) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 2: return (row[x >> 2] >> (6 - 2 * (x & 3))) & 3;
    case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
    case 8: return row[x];
    case 16: return row[2 * x] | (row[2 * x + 1] << 8);
    case 24: return row[3 * x] | (row[3 * x + 1] << 8) | (row[3 * x + 2] << 16);
    default: {
        DWORD v;
        std::memcpy(&v, row + 4 * x, 4);
        return static_cast<int>(v);
    }
    }
}

BOOL CDibData::SetPixelIndex(int x, int y, int value)
{
    if (!m_ppRows || !m_pHeader || x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight()) return FALSE;
    BYTE* row = m_ppRows[y];
    // Replaces one pixel and keeps its neighbours in the same byte. At 2 bits and x 5 there are
    // four pixels per byte, so byte 1 is changed with shift 4 and mask 0x30. Bits of the value
    // beyond the depth are masked away.
    auto packed = [&](int bits) {
        const int perByte = 8 / bits;
        const int shift = (perByte - 1 - x % perByte) * bits;
        const BYTE mask = static_cast<BYTE>(((1 << bits) - 1) << shift);
        BYTE& b = row[x / perByte];
        b = static_cast<BYTE>((b & ~mask) | ((value << shift) & mask));
    };
    const auto v = static_cast<DWORD>(value);
    switch (m_nBitCount) {
    case 1:
    case 2:
    case 4: packed(m_nBitCount); break;
    case 8: row[x] = static_cast<BYTE>(v); break;
    case 16: row[2 * x] = static_cast<BYTE>(v), row[2 * x + 1] = static_cast<BYTE>(v >> 8); break;
    case 24:
        row[3 * x] = static_cast<BYTE>(v), row[3 * x + 1] = static_cast<BYTE>(v >> 8),
                row[3 * x + 2] = static_cast<BYTE>(v >> 16);
        break;
    default: std::memcpy(row + 4 * x, &v, 4); break;
    }
    return TRUE;
}

COLORREF CDibData::GetPixelColor(int x, int y) const
{
    if (!m_pHeader) {
        SetLastError(ERROR_INVALID_HANDLE);
        return CLR_INVALID;
    }
    const int raw = GetPixelIndex(x, y);
    // A 32-bit pixel with its top bit set is a negative int, so a negative value counts as failure
    // only up to 24 bits.
    if (raw < 0 && m_nBitCount <= 24) return CLR_INVALID;
    if (m_nBitCount <= 8) {
        // A pixel can hold an index beyond a shortened colour table, such as 200 in an 8-bit image
        // with 100 colours. It has no colour.
        if (raw >= m_nColors || !m_pColors) return CLR_INVALID;
        const RGBQUAD& q = m_pColors[raw];
        return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
    const auto v = static_cast<DWORD>(raw);
    // These pixels hold blue in the lowest byte, whereas a COLORREF holds red there, so the two
    // channels are swapped.
    if (m_nBitCount == 24 || (m_nBitCount == 32 && m_pHeader->biCompression != BI_BITFIELDS))
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    // Needs the masks and shifts from RefreshLayout. With the default 16-bit red mask, 0x7C00 is
    // shifted right by 10 to 31 and left by 3 to 248.
    auto channel = [&](int i) {
        return static_cast<BYTE>(((v & m_pMasks[i]) >> m_pRightShifts[i]) << m_pLeftShifts[i]);
    };
    return RGB(channel(0), channel(1), channel(2));
}

BOOL CDibData::SetPixelColor(int x, int y, COLORREF color)
{
    if (!m_pHeader) return FALSE;
    // An indexed image keeps its colour table, so the pixel takes the closest existing entry
    // instead of the exact colour.
    if (m_nBitCount <= 8) {
        const int index =
            GetNearestColorIndex(RGBQUAD{GetBValue(color), GetGValue(color), GetRValue(color), 0});
        return index >= 0 && SetPixelIndex(x, y, index);
    }
    if (m_nBitCount == 24 || (m_nBitCount == 32 && m_pHeader->biCompression != BI_BITFIELDS))
        return SetPixelIndex(
            x, y, static_cast<int>((GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color)));
    DWORD v = 0;
    const BYTE channels[3] = {GetRValue(color), GetGValue(color), GetBValue(color)};
    // The reverse of the channel extraction in GetPixelColor; low bits are lost. Red 200 under
    // mask 0x7C00 becomes 200 >> 3 = 25, then 25 << 10 = 0x6400.
    for (int i = 0; i < 3; ++i)
        v |= ((static_cast<DWORD>(channels[i]) >> m_pLeftShifts[i]) << m_pRightShifts[i]) & m_pMasks[i];
    return SetPixelIndex(x, y, static_cast<int>(v));
}

int CDibData::GetNearestColorIndex(RGBQUAD color) const
{
    if (!m_pColors || m_nColors <= 0) return -1;
    // The start value lies above the largest possible distance, 3 * 255 = 765, so the first entry
    // is always accepted.
    int best = -1, bestDistance = 1 << 30;
    for (int i = 0; i < m_nColors; ++i) {
        const RGBQUAD& q = m_pColors[i];
        const int d = std::abs(q.rgbRed - color.rgbRed) + std::abs(q.rgbGreen - color.rgbGreen) +
                      std::abs(q.rgbBlue - color.rgbBlue);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
            if (d == 0) break;
        }
    }
    return best;
}

// Overwrites entries in place. The table cannot grow here, because the pixels follow it directly;
// a range that passes its end is refused as a whole.
BOOL CDibData::SetColorTable(int first, int count, const RGBQUAD* colors)
{
    if (!m_pHeader) return SetLastError(ERROR_INVALID_HANDLE), FALSE;
    if (!colors || count <= 0 || first < 0) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
    if (!m_pColors || first + count > m_nColors) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
    std::memcpy(m_pColors + first, colors, sizeof(RGBQUAD) * static_cast<size_t>(count));
    return TRUE;
}

int CDibData::GetOptimalPalette(RGBQUAD* colors, UINT maxColors, UINT colorBits)
{
    if (!m_pHeader) return SetLastError(ERROR_INVALID_HANDLE), 0;
    if (!colors || !maxColors || !colorBits) return SetLastError(ERROR_INVALID_PARAMETER), 0;
    CDibQuantizer quantizer(maxColors, std::min(colorBits, 8u));
    // GetColorTable writes one entry per leaf without a limit of its own, so the count is checked
    // against the caller's room first. Zero tells the caller that no palette was written.
    if (!quantizer.ProcessImage(this) || quantizer.GetColorCount() > maxColors) return 0;
    quantizer.GetColorTable(colors);
    return static_cast<int>(quantizer.GetColorCount());
}

// Makes a zero-filled image of the same width, height and row order, which the caller must delete.
CDibData* CDibData::CreateEmpty(WORD bits)
{
    if (!m_pHeader) return nullptr;
    HGLOBAL block = NewDib(GetWidth(), m_pHeader->biHeight, NormalisedDepth(bits));
    CDibData* out = nullptr;
    if (!block || !SafeNew(out) || !out->Attach(block)) {
        // The block is freed here only if Attach did not take it over. Otherwise deleting the
        // object releases it, and freeing it here too would free it twice.
        if (block && (!out || !out->m_hDIB)) GlobalFree(block);
        SafeDelete(out);
        SetLastError(ERROR_OUTOFMEMORY);
        return nullptr;
    }
    return out;
}

// Returns a new image for the caller to delete and leaves this one unchanged. A null result covers
// failure as well as an image that already has the wanted depth without masks.
CDibData* CDibData::ConvertToBitCount(WORD bits, BOOL optimise)
{
    if (!m_pHeader || Compressed()) return nullptr;
    const WORD target = NormalisedDepth(bits);
    // An image of the same depth with its own masks still goes on, and comes out with the default
    // masks at 16 or 32 bits.
    if (target == m_nBitCount && m_pHeader->biCompression == BI_RGB) return nullptr;
    if (target == 4 && m_nBitCount < 8 && target < m_nBitCount) return nullptr;
    CDibData* out = CreateEmpty(target);
    if (!out) return nullptr;
    const int w = GetWidth(), h = GetHeight();
    auto copyPixels = [&](bool asColors) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (asColors)
                    out->SetPixelColor(x, y, GetPixelColor(x, y));
                else
                    out->SetPixelIndex(x, y, GetPixelIndex(x, y));
            }
    };
    // The count is set first, then the layout is refreshed, and only then are colours copied,
    // since the pixel start moves with the table. This has to precede the first pixel written. The
    // block was sized for a full table, so a shorter one fits.
    auto usePalette = [&](const RGBQUAD* colors, int count) {
        out->m_pHeader->biClrUsed = static_cast<DWORD>(count);
        out->RefreshLayout();
        std::memcpy(out->m_pColors, colors, sizeof(RGBQUAD) * static_cast<size_t>(count));
    };
    // When an indexed image gets deeper, each old index is still valid, so table and indices are
    // copied as they are and no colour is searched for.
    if (target <= 8 && target > m_nBitCount) {
        out->m_pHeader->biClrUsed =
            m_pHeader->biClrUsed ? m_pHeader->biClrUsed : static_cast<DWORD>(m_nColors);
        out->m_pHeader->biClrImportant = m_pHeader->biClrImportant;
        out->RefreshLayout();
        if (m_nColors)
            std::memcpy(out->m_pColors, m_pColors, sizeof(RGBQUAD) * static_cast<size_t>(m_nColors));
        copyPixels(false);
        return out;
    }
    if (target >= 16) {
        copyPixels(true);
        return out;
    }
    std::vector<RGBQUAD> palette;
    if (target == 1) {
        palette = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    } else if (target == 2) {
        palette = {{0, 0, 0, 0}, {128, 128, 128, 0}, {192, 192, 192, 0}, {255, 255, 255, 0}};
    } else if (target == 4) {
        palette.assign(kVga, kVga + 16);
        // The optimised colours replace the start of the standard sixteen and the rest is cut off.
        // If none were found, the standard palette stays complete.
        if (optimise) {
            RGBQUAD best[16];
            const int n = GetOptimalPalette(best, 16, 4);
            std::copy(best, best + n, palette.begin());
            if (n > 0 && n < 16) palette.resize(static_cast<size_t>(n));
        }
    } else {
        RGBQUAD best[256];
        const int n = GetOptimalPalette(best, 256, 8);
        palette.assign(best, best + std::max(n, 0));
        const bool greys = std::all_of(palette.begin(), palette.end(), [](const RGBQUAD& q) {
            return q.rgbRed == q.rgbGreen && q.rgbGreen == q.rgbBlue;
        });
        // With fewer than 256 colours, all of them grey, the full grey ramp is used instead. An
        // empty result also passes the test, so it ends up with the ramp too.
        if (n < 256 && greys) {
            palette.clear();
            for (int i = 0; i < 256; ++i)
                palette.push_back(
                    RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0});
        }
    }
    if (palette.empty()) {
        SafeDelete(out);
        return nullptr;
    }
    usePalette(palette.data(), static_cast<int>(palette.size()));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const COLORREF c = GetPixelColor(x, y);
            out->SetPixelIndex(
                x, y, out->GetNearestColorIndex(RGBQUAD{GetBValue(c), GetGValue(c), GetRValue(c), 0}));
        }
    return out;
}

// The caller owns the returned block, which has no room for pixels yet. A depth of 0 keeps the
// depth of the bitmap.
HGLOBAL CDibData::CreateBitmapInfo(CBitmap* bitmap, WORD bits)
{
    if (m_hDIB) return AddError("DIB Already Initialized in CreateBitmapInfo()"), nullptr;
    if (!bitmap) return AddError("Invalid Bitmap Source in CreateBitmapInfo()"), nullptr;
    if (!bitmap->m_hObject) {
        SetLastError(ERROR_INVALID_HANDLE);
        return AddError("Invalid Bitmap Handle in CreateBitmapInfo()"), nullptr;
    }
    DIBSECTION ds{};
    const int got = bitmap->GetObject(sizeof(ds), &ds);
    // The number of bytes answered tells the two kinds of bitmap apart. DIBSECTION begins with a
    // BITMAP, so dsBm is filled in either case.
    if (got != m_nDibSectionSize && got != m_nBitmapSize)
        return AddError("Failed to get bitmap info from bitmap source in CreateBitmapInfo"), nullptr;
    const bool section = got == m_nDibSectionSize;
    BITMAPINFOHEADER h{};
    const WORD depth = bits ? NormalisedDepth(bits) : ds.dsBm.bmBitsPixel;
    // The section's own header is reused only at an unchanged depth, because its colour count and
    // sizes describe that depth.
    if (section && depth == ds.dsBmih.biBitCount) {
        h = ds.dsBmih;
    } else {
        h = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER),
                             ds.dsBm.bmWidth,
                             ds.dsBm.bmHeight,
                             1,
                             depth,
                             BI_RGB,
                             0,
                             0,
                             0,
                             depth <= 8 ? (1u << depth) : 0u,
                             0};
    }
    const bool bitfields = depth == 16 || depth == 32;
    if (bitfields) h.biCompression = BI_BITFIELDS;
    const int colors = depth <= 8 ? static_cast<int>(h.biClrUsed ? h.biClrUsed : 1u << depth) : 0;
    HGLOBAL block = GlobalAlloc(GHND, sizeof(h) + (bitfields ? 12 : 0) + 4u * colors);
    if (!block) return nullptr;
    auto* p = static_cast<BYTE*>(GlobalLock(block));
    std::memcpy(p, &h, sizeof(h));
    if (bitfields) {
        const bool own = section && ds.dsBmih.biCompression == BI_BITFIELDS;
        std::memcpy(p + sizeof(h), own ? ds.dsBitfields : (depth == 16 ? kMasks16 : kMasks32), 12);
    }
    GlobalUnlock(block);
    return block;
}

BOOL CDibData::CreateFromHandle(HBITMAP bitmap, WORD bits)
{
    CBitmap* wrapper = CBitmap::FromHandle(bitmap);
    return CreateFromBitmap(wrapper, bits);
}

BOOL CDibData::CreateFromBitmap(CBitmap* bitmap, WORD bits)
{
    HGLOBAL block = CreateBitmapInfo(bitmap, bits);
    if (!block) return AddError("CreateBitmapInfo Failed"), FALSE;
    if (m_hDIB) {
        if (Attach(block)) return TRUE;
        GlobalFree(block);
        return AddError("Attach Handle Failed at Start"), FALSE;
    }
    // The block is still owned here until Attach succeeds, so every failure frees it. Callers of
    // this helper unlock the block first if they hold it locked.
    auto fail = [&](const char* text) {
        AddError(text);
        GlobalFree(block);
        return FALSE;
    };
    auto* h = static_cast<BITMAPINFOHEADER*>(GlobalLock(block));
    if (!h) return fail("Failed to lock HANDLE");
    HDC dc = ::CreateCompatibleDC(nullptr);
    if (!dc) return GlobalUnlock(block), fail("Failed to create screen compatible DC");
    const UINT lines = static_cast<UINT>(std::abs(h->biHeight));
    const DWORD computed = static_cast<DWORD>(Stride(h->biWidth, h->biBitCount)) * lines;
    ::GetDIBits(dc, *bitmap, 0, lines, nullptr, reinterpret_cast<BITMAPINFO*>(h), DIB_RGB_COLORS);
    // GetDIBits without a buffer has just filled in the header. If it gave no size, or run-length
    // data would be larger than plain rows, plain rows are requested instead.
    if (h->biSizeImage == 0 ||
        ((h->biCompression == BI_RLE8 || h->biCompression == BI_RLE4) && h->biSizeImage > computed)) {
        h->biCompression = BI_RGB;
        h->biSizeImage = computed;
    }
    // Pixels are placed right behind the tables, so this must give the same offset that TablesSize
    // computes once the block is attached.
    const size_t tables =
        sizeof(BITMAPINFOHEADER) + (h->biCompression == BI_BITFIELDS ? 12 : 0) +
        4u * (h->biBitCount <= 8 ? (h->biClrUsed ? h->biClrUsed : 1u << h->biBitCount) : 0u);
    const DWORD reported = h->biSizeImage;
    GlobalUnlock(block);
    // Resizing may move the block, so it is unlocked before and the header pointer is fetched
    // again afterwards. The larger of both sizes is reserved, so either count of bytes fits.
    if (!GlobalReAlloc(block, tables + std::max(reported, computed), GMEM_MOVEABLE | GMEM_ZEROINIT)) {
        ::DeleteDC(dc);
        return fail("Failed to get compressed or uncompressed image");
    }
    h = static_cast<BITMAPINFOHEADER*>(GlobalLock(block));
    const int got = ::GetDIBits(dc, *bitmap, 0, lines, reinterpret_cast<BYTE*>(h) + tables,
                                reinterpret_cast<BITMAPINFO*>(h), DIB_RGB_COLORS);
    ::DeleteDC(dc);
    const DWORD after = h->biSizeImage;
    GlobalUnlock(block);
    if (got <= 0) return fail("Failed to get bitmap bits");
    // A differing size is only noted and the work goes on, so the error text may hold a line
    // although TRUE is returned.
    if (after != computed) AddError("GDI Image Size does not match Created Image Size");
    if (!Attach(block)) return fail("Attach Handle Failed at End");
    return TRUE;
}

// The caller owns the returned bitmap and must delete it with DeleteObject.
HBITMAP CDibData::CreateDIBSection()
{
    if (!m_pHeader) return nullptr;
    if (m_nBitCount == 2) {
        // GDI has no 2-bit sections.
        CDibData* wider = ConvertToBitCount(4, FALSE);
        if (!wider) return nullptr;
        Release();
        // The converted block passes to this object, which stays at 4 bits from here on. The
        // helper is empty after Detach, so deleting it leaves the block alone.
        Attach(wider->Detach());
        SafeDelete(wider);
    }
    void* bits = nullptr;
    HBITMAP section = ::CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(m_pHeader), DIB_RGB_COLORS,
                                         &bits, nullptr, 0);
    if (!section) return nullptr;
    ::SetDIBits(nullptr, section, 0, static_cast<UINT>(GetHeight()), m_pBits,
                reinterpret_cast<BITMAPINFO*>(m_pHeader), DIB_RGB_COLORS);
    return section;
}

BOOL CDibData::CopyToBitmap(CBitmap* bitmap)
{
    if (!bitmap) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
    if (!m_pHeader) return SetLastError(ERROR_INVALID_HANDLE), FALSE;
    // SetDIBits answers the number of rows it set, so zero rows count as failure.
    return ::SetDIBits(nullptr, *bitmap, 0, static_cast<UINT>(GetHeight()), m_pBits,
                       reinterpret_cast<BITMAPINFO*>(m_pHeader), DIB_RGB_COLORS) > 0;
}

BOOL CDibData::SaveFile(LPCSTR path, HBITMAP bitmap, BOOL reread)
{
    if (!path) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
    CDibData temporary;
    const CDibData* image = this;
    if (bitmap) {
        if (!temporary.CreateFromHandle(bitmap, 0)) return FALSE;
        image = &temporary;
    } else if (!m_pHeader) {
        // Passes an indexed image through a GDI section and reads it back. If that does not work,
        // the image is written as it stands. The section can be deleted at once because the
        // temporary image holds its own copy.
        return FALSE;
    } else if (reread && (m_nBitCount == 4 || m_nBitCount == 8) && !Compressed()) {
        HBITMAP section = CreateDIBSection();
        if (section && temporary.CreateFromHandle(section, 0)) image = &temporary;
        if (section) ::DeleteObject(section);
    }
    const size_t dibSize = image->TablesSize() + image->ImageSize();
    BITMAPFILEHEADER header{};
    header.bfType = kBmpFileType;
    // With 256 colours the pixels start at 14 + 1064 = 1078. A 10 by 10 image at 8 bits adds ten
    // rows of 12 bytes, which makes a file of 1198 bytes.
    header.bfSize = static_cast<DWORD>(m_nFileHeaderSize + dibSize);
    header.bfOffBits = static_cast<DWORD>(m_nFileHeaderSize + image->TablesSize());
    std::vector<BYTE> bytes(header.bfSize);
    std::memcpy(bytes.data(), &header, sizeof(header));
    // Header, tables and pixels lie together in the block exactly as a .bmp file wants them, so
    // one copy is enough.
    std::memcpy(bytes.data() + sizeof(header), image->m_pHeader, dibSize);
    return WriteFileReplacing(path, bytes.data(), bytes.size());
}

// ---- octree quantizer ------------------------------------------------------------------------------

struct CQuantizer::Node {
    BOOL isLeaf = FALSE;
    UINT pixelCount = 0;
    // Sums over the pixels gathered in a leaf; divided by pixelCount they give its average colour.
    UINT redSum = 0, greenSum = 0, blueSum = 0;
    Node* child[8] = {};
    // Links the inner nodes of one level, so that ReduceTree finds a candidate without searching
    // the tree.
    Node* next = nullptr;
};

CQuantizer::CQuantizer(UINT maxColors, UINT colorBits)
    : m_nMaxColors(maxColors), m_nColorBits(std::min(colorBits, 8u))
{}

CQuantizer::~CQuantizer()
{
    // The recursion is shallow, as the tree has at most one level per colour bit below the root,
    // and these are limited to eight.
    struct Walk {
        static void Free(Node* n)
        {
            if (!n) return;
            for (Node* c : n->child)
                Free(c);
            delete n;
        }
    };
    Walk::Free(m_pTree);
}

// Walks down one level per colour bit, highest bit first, creating nodes on the way. The walk ends
// early at a node that ReduceTree has made a leaf, so later similar colours join the merged one.
void CQuantizer::AddColor(BYTE r, BYTE g, BYTE b)
{
    Node** slot = &m_pTree;
    for (UINT level = 0;; ++level) {
        if (!*slot) {
            Node* node = new (std::nothrow) Node;
            if (!node) return; // the colour is dropped
            // Only a node at full depth is born a leaf and counted. The others go to the front of
            // their level's list, ready for reduction.
            if (level == m_nColorBits) {
                node->isLeaf = TRUE;
                ++m_nLeafCount;
            } else {
                node->next = m_pReducibleNodes[level];
                m_pReducibleNodes[level] = node;
            }
            *slot = node;
        }
        Node* node = *slot;
        if (node->isLeaf) {
            ++node->pixelCount;
            node->redSum += r;
            node->greenSum += g;
            node->blueSum += b;
            return;
        }
        const int shift = 7 - static_cast<int>(level);
        // One bit of each channel forms the child number, red highest. For 200, 100, 50 the top
        // bits are 1, 0, 0, which gives child 4; the next bits 1, 1, 0 give child 6.
        const int index = (((r >> shift) & 1) << 2) | (((g >> shift) & 1) << 1) | ((b >> shift) & 1);
        slot = &node->child[index];
    }
}

void CQuantizer::ReduceTree()
{
    // Starting at the deepest level with inner nodes ensures that the children to be merged are
    // leaves, and that the most similar colours are merged first.
    int level = static_cast<int>(m_nColorBits) - 1;
    while (level > 0 && !m_pReducibleNodes[level])
        --level;
    Node* node = m_pReducibleNodes[level];
    if (!node) return;
    m_pReducibleNodes[level] = node->next;
    UINT children = 0;
    for (Node*& c : node->child) {
        if (!c) continue;
        node->redSum += c->redSum;
        node->greenSum += c->greenSum;
        node->blueSum += c->blueSum;
        node->pixelCount += c->pixelCount;
        // A reduced child of a deeper level is a leaf; its own children went with its reduction.
        delete c;
        c = nullptr;
        ++children;
    }
    node->isLeaf = TRUE;
    // The children disappear and their parent becomes one leaf, so three children lower the count
    // by two. A single child leaves it unchanged, which is why one call may not be enough.
    m_nLeafCount -= (children - 1);
}

bool CQuantizer::HasReducibleNodes() const
{
    for (const Node* n : m_pReducibleNodes)
        if (n) return true;
    return false;
}

// The array needs room for GetColorCount entries; they are written in the order in which the
// leaves are met.
void CQuantizer::GetColorTable(RGBQUAD* colors) const
{
    if (!colors) return;
    UINT index = 0;
    struct Walk {
        static void Visit(const Node* n, RGBQUAD* out, UINT& i)
        {
            if (!n) return;
            if (n->isLeaf) {
                // Keeps the division valid for a leaf that has no pixels.
                const UINT count = std::max(n->pixelCount, 1u);
                out[i++] =
                    RGBQUAD{static_cast<BYTE>(n->blueSum / count), static_cast<BYTE>(n->greenSum / count),
                            static_cast<BYTE>(n->redSum / count), 0};
                return;
            }
            for (const Node* c : n->child)
                Visit(c, out, i);
        }
    };
    Walk::Visit(m_pTree, colors, index);
}

BOOL CDibQuantizer::ProcessImage(const CDibData* image)
{
    if (!image) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
    if (!image->GetHeader()) return SetLastError(ERROR_INVALID_HANDLE), FALSE;
    for (int y = 0; y < image->GetHeight(); ++y)
        for (int x = 0; x < image->GetWidth(); ++x) {
            const COLORREF c = image->GetPixelColor(x, y);
            AddColor(GetRValue(c), GetGValue(c), GetBValue(c));
            // Reducing after each pixel keeps the tree small while the image is read. One step can
            // remove up to seven leaves, so the final count may be below the maximum: 17 leaves
            // with a limit of 16 become 14 when four are merged.
            while (m_nLeafCount > m_nMaxColors && HasReducibleNodes())
                ReduceTree();
        }
    return TRUE;
}
