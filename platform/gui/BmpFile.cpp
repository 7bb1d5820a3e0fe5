/*
 * Turns .bmp bytes into GDI bitmaps and back. Loading reads the file into memory and decodes it;
 * decoding has the parser check the bytes and fill a BmpLayout, then copies colors and pixels by
 * the offsets recorded there. The decoder makes no range checks of its own, so the parser's tests
 * are what keep its copies inside the buffer. Saving encodes the whole bitmap in memory before the
 * target file is touched.
 */
#include "platform/gui/BmpFile.h"

#include <cstring>

#include "platform/core/File.h"
#include "platform/core/ReplaceFile.h"
#include "platform/gui/Gdi_p.h"

using namespace qxgdi;

namespace {

constexpr size_t kFileHeaderSize = sizeof(BITMAPFILEHEADER);
constexpr DWORD kMaxDimension = 65535;

bool KnownHeaderSize(DWORD size)
{
    return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

BmpStatus CheckInfo(const BmpLayout& l)
{
    const BITMAPINFOHEADER& h = l.info;
    if (h.biWidth <= 0 || static_cast<DWORD>(h.biWidth) > kMaxDimension) return BmpStatus::BadIndex;
    // A negative height means a top-down image and is accepted. INT32_MIN is ruled out before
    // std::abs because its absolute value does not fit in an int.
    if (h.biHeight == 0 || h.biHeight == INT32_MIN ||
        static_cast<DWORD>(std::abs(h.biHeight)) > kMaxDimension)
        return BmpStatus::BadIndex;
    if (h.biPlanes != 1 || !qxgdi::IsValidBitmapDepth(h.biBitCount)) return BmpStatus::BadIndex;
    if (h.biCompression == BI_BITFIELDS) {
        if (h.biBitCount != 16 && h.biBitCount != 32) return BmpStatus::BadIndex;
    } else if (h.biCompression != BI_RGB) {
        return BmpStatus::BadIndex;
    }
    return BmpStatus::Ok;
}

} // namespace

BmpStatus QxParseBmp(const BYTE* data, size_t size, BmpLayout& l)
{
    l = BmpLayout{};
    if (!data || size < kFileHeaderSize) return BmpStatus::EndOfFile;
    std::memcpy(&l.file, data, kFileHeaderSize);
    if (l.file.bfType != kBmpFileType) return BmpStatus::BadIndex;
    // The header's size field is read by itself, since it decides how many more bytes have to be
    // present.
    if (size < kFileHeaderSize + 4) return BmpStatus::EndOfFile;
    std::memcpy(&l.headerSize, data + kFileHeaderSize, 4);
    if (!KnownHeaderSize(l.headerSize)) return BmpStatus::BadIndex;
    if (size < kFileHeaderSize + l.headerSize) return BmpStatus::EndOfFile;
    std::memcpy(&l.info, data + kFileHeaderSize, sizeof(BITMAPINFOHEADER));
    if (const BmpStatus s = CheckInfo(l); s != BmpStatus::Ok) return s;
    const BITMAPINFOHEADER& h = l.info;
    // Masks follow a 40-byte header, or sit inside the longer ones.
    DWORD extra = 0;
    l.bitfields = h.biCompression == BI_BITFIELDS;
    if (l.bitfields) {
        // The masks start at byte 54 (14 + 40) in either case; with a 40-byte header they are
        // extra data that pushes the color table back by 12 bytes.
        const size_t at = kFileHeaderSize + 40;
        if (l.headerSize == 40) extra = 12;
        if (size < at + 12) return BmpStatus::EndOfFile;
        std::memcpy(l.masks, data + at, 12);
        // Each color needs at least one bit, and no bit may belong to two colors.
        if (!l.masks[0] || !l.masks[1] || !l.masks[2] || (l.masks[0] & l.masks[1]) ||
            (l.masks[1] & l.masks[2]) || (l.masks[0] & l.masks[2]))
            return BmpStatus::BadIndex;
    }
    const DWORD full = h.biBitCount <= 8 ? (1u << h.biBitCount) : 256u;
    if (h.biClrUsed > full) return BmpStatus::BadIndex;
    // A zero count means a full table up to 8 bits and no table above: 256 entries for 8 bits,
    // none for 24.
    l.colorCount = static_cast<int>(h.biClrUsed == 0 && h.biBitCount <= 8 ? full : h.biClrUsed);
    l.colorTableOffset = static_cast<DWORD>(kFileHeaderSize) + l.headerSize + extra;
    // For 8 bits, a 40-byte header and a full table this is 14 + 40 + 1024 = 1078, the lowest
    // pixel offset accepted. A gap after the table is allowed.
    const unsigned long long tableEnd = l.colorTableOffset + 4ull * static_cast<unsigned>(l.colorCount);
    if (l.file.bfOffBits < tableEnd || l.file.bfOffBits > size) return BmpStatus::BadIndex;
    l.pixelOffset = l.file.bfOffBits;
    l.stride = DibStride(h.biWidth, h.biBitCount);
    // The product needs 64 bits: 65535 x 65535 at 32 bits has a stride of 262140 and comes to
    // 17179344900 bytes.
    const unsigned long long image =
        static_cast<unsigned long long>(l.stride) * static_cast<unsigned>(std::abs(h.biHeight));
    if (image > 0x7FFFFFFFull) return BmpStatus::BadIndex;
    if (h.biSizeImage != 0 && h.biSizeImage < image) return BmpStatus::BadIndex;
    l.imageSize = static_cast<DWORD>(image);
    if (l.pixelOffset + image > size) return BmpStatus::EndOfFile;
    return BmpStatus::Ok;
}

HBITMAP QxDecodeBmp(const BYTE* data, size_t size, BmpStatus* status)
{
    BmpLayout l;
    const BmpStatus s = QxParseBmp(data, size, l);
    if (status) *status = s;
    if (s != BmpStatus::Ok) return nullptr;
    std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 12 + 4 * static_cast<size_t>(l.colorCount));
    BITMAPINFOHEADER header = l.info;
    // The copy keeps just the first 40 bytes of a longer header, so biSize must say 40 for GDI to
    // look for masks and colors right behind it.
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biClrUsed = static_cast<DWORD>(l.colorCount);
    std::memcpy(info.data(), &header, sizeof(header));
    BYTE* rest = info.data() + sizeof(header);
    if (l.bitfields) {
        std::memcpy(rest, l.masks, 12);
        rest += 12;
    }
    std::memcpy(rest, data + l.colorTableOffset, 4 * static_cast<size_t>(l.colorCount));
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS,
                                      &bits, nullptr, 0);
    if (!bitmap) {
        if (status) *status = BmpStatus::BadIndex;
        return nullptr;
    }
    // The section was made from the same width, height and depth as the layout, so rows match and
    // go over in one block.
    std::memcpy(bits, data + l.pixelOffset, l.imageSize);
    return bitmap;
}

HBITMAP QxLoadBmpFile(LPCSTR path, BmpStatus* status)
{
    CFile file;
    if (!path || !file.Open(path, CFile::modeRead | CFile::shareDenyWrite)) {
        if (status) *status = BmpStatus::EndOfFile;
        return nullptr;
    }
    const ULONGLONG length = file.GetLength();
    if (length > 0x7FFFFFFFull) {
        if (status) *status = BmpStatus::BadIndex;
        return nullptr;
    }
    std::vector<BYTE> bytes(static_cast<size_t>(length));
    const UINT read = bytes.empty() ? 0 : file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    // The count really read is passed on, not the file's length, so a short read is judged by the
    // parser as a shorter file.
    return QxDecodeBmp(bytes.data(), read, status);
}

std::vector<BYTE> QxEncodeBmp(HBITMAP bitmap)
{
    DIBSECTION ds{};
    const int got = GetObject(bitmap, sizeof(ds), &ds);
    if (got == 0) return {};
    // GetObject fills a whole DIBSECTION for a DIB section and just the BITMAP part for other
    // bitmaps; its return value tells them apart.
    const bool section = got == static_cast<int>(sizeof(DIBSECTION));
    BITMAPINFOHEADER h{};
    if (section) {
        h = ds.dsBmih;
    } else {
        h.biSize = sizeof(h);
        h.biWidth = ds.dsBm.bmWidth;
        h.biHeight = ds.dsBm.bmHeight;
        h.biPlanes = 1;
        h.biBitCount = ds.dsBm.bmBitsPixel == 1 ? 1 : 24;
        h.biCompression = BI_RGB;
    }
    const bool bitfields = h.biCompression == BI_BITFIELDS;
    const int colors =
        h.biBitCount <= 8 ? static_cast<int>(h.biClrUsed ? h.biClrUsed : (1u << h.biBitCount)) : 0;
    h.biClrUsed = static_cast<DWORD>(colors);
    const int stride = DibStride(h.biWidth, h.biBitCount);
    h.biSizeImage = static_cast<DWORD>(stride) * static_cast<DWORD>(std::abs(h.biHeight));
    const size_t infoSize = sizeof(h) + (bitfields ? 12 : 0) + 4 * static_cast<size_t>(colors);
    // The four spare bytes make room for the one color entry a BITMAPINFO declares even when there
    // is no table. They are not written to the output.
    std::vector<BYTE> info(infoSize + 4, 0);
    std::memcpy(info.data(), &h, sizeof(h));
    if (bitfields) std::memcpy(info.data() + sizeof(h), ds.dsBitfields, 12);
    std::vector<BYTE> pixels(h.biSizeImage);
    HDC dc = CreateCompatibleDC(nullptr);
    // This also fills in the color table in info, which is why info is copied to the output after
    // the call.
    const int lines = GetDIBits(dc, bitmap, 0, static_cast<UINT>(std::abs(h.biHeight)), pixels.data(),
                                reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS);
    DeleteDC(dc);
    if (lines <= 0) return {};
    BITMAPFILEHEADER file{};
    file.bfType = kBmpFileType;
    // With 24 bits this is 14 + 40 = 54; with 1 bit, two colors make it 62.
    file.bfOffBits = static_cast<DWORD>(sizeof(file) + infoSize);
    file.bfSize = file.bfOffBits + h.biSizeImage;
    std::vector<BYTE> out(file.bfSize);
    std::memcpy(out.data(), &file, sizeof(file));
    std::memcpy(out.data() + sizeof(file), info.data(), infoSize);
    std::memcpy(out.data() + file.bfOffBits, pixels.data(), pixels.size());
    return out;
}

BOOL QxSaveBmpFile(LPCSTR path, HBITMAP bitmap)
{
    if (!path) return FALSE;
    const std::vector<BYTE> bytes = QxEncodeBmp(bitmap);
    if (bytes.empty()) return FALSE;
    return WriteFileReplacing(path, bytes.data(), bytes.size());
}
