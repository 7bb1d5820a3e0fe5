/*
 * Checks the bitmap file functions by encoding small bitmaps to bytes, parsing and decoding those
 * bytes again, and comparing layout and pixels. The valid bytes come from the encoder itself, so
 * the layout test pins their exact size and offsets, while other tests damage such bytes and
 * expect a given status. A test owns the bitmaps it is handed, and takes each one out of its
 * device context before deleting either.
 */
#include "platform/gui/BmpFile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <random>

#include "platform/gui/tests/OffscreenApplication.h"

namespace {

// A well-formed 24-bit file of width x height, pixel (x, y) = RGB(x * 40, y * 40, 7).
std::vector<BYTE> Sample24(int width, int height)
{
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, section);
    // A colour part holds one byte, so x and y must stay at 6 or below: 6 * 40 = 240 fits, while 7
    // * 40 = 280 would wrap to 24.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            SetPixel(dc, x, y, RGB(x * 40, y * 40, 7));
    SelectObject(dc, old);
    DeleteDC(dc);
    std::vector<BYTE> bytes = QxEncodeBmp(section);
    DeleteObject(section);
    return bytes;
}

// T decides how many bytes are overwritten, so callers name it: a plain 7 would go in as a
// four-byte int and spill past the two-byte depth field. memcpy is used because file offsets such
// as 18 are not aligned for T. There is no range check, so at + sizeof(T) must lie within bytes.
template <class T> void Put(std::vector<BYTE>& bytes, size_t at, T value)
{
    std::memcpy(bytes.data() + at, &value, sizeof(T));
}

} // namespace

TEST(BmpFileTest, TwentyFourBitLayout)
{
    const std::vector<BYTE> bytes = Sample24(3, 2);
    // Three pixels take 9 bytes, padded to a stride of 12; two rows make 24, and 14 + 40 header
    // bytes bring the total to 78.
    ASSERT_EQ(bytes.size(), 78u);
    BmpLayout l;
    ASSERT_EQ(QxParseBmp(bytes.data(), bytes.size(), l), BmpStatus::Ok);
    EXPECT_EQ(l.stride, 12);
    EXPECT_EQ(l.pixelOffset, 54u);
    const DWORD fileSize = l.file.bfSize; // a packed field: read it by value
    EXPECT_EQ(fileSize, 78u);
    EXPECT_EQ(l.colorCount, 0);
    HBITMAP back = QxDecodeBmp(bytes.data(), bytes.size());
    ASSERT_NE(back, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, back);
    EXPECT_EQ(GetPixel(dc, 2, 1), RGB(80, 40, 7));
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 7));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(back);
}

TEST(BmpFileTest, PaletteImageRoundTrips)
{
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD colors[256];
    } info{};
    // The negative height makes the rows top-down, and the 3 near the end is the number of palette
    // entries in use.
    info.h = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 5, -3, 1, 8, BI_RGB, 0, 0, 0, 3, 0};
    info.colors[0] = RGBQUAD{0, 0, 0, 0};
    // RGBQUAD lists blue, green, red, so index 1 is red and index 2 is blue.
    info.colors[1] = RGBQUAD{0, 0, 255, 0};
    info.colors[2] = RGBQUAD{255, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP section =
        CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(section, nullptr);
    static_cast<BYTE*>(bits)[1] = 2;     // top-down: (1, 0) is blue
    // Five 8-bit pixels are padded to a stride of 8, so row 1 starts at byte 8.
    static_cast<BYTE*>(bits)[8 + 4] = 1; // (4, 1) is red
    const std::vector<BYTE> bytes = QxEncodeBmp(section);
    BmpLayout l;
    ASSERT_EQ(QxParseBmp(bytes.data(), bytes.size(), l), BmpStatus::Ok);
    EXPECT_EQ(l.colorCount, 3);
    // Only the three used colours are stored, 3 * 4 = 12 bytes, not a full table of 256.
    EXPECT_EQ(l.pixelOffset, 14u + 40 + 12);
    EXPECT_EQ(l.info.biHeight, -3);
    HBITMAP back = QxDecodeBmp(bytes.data(), bytes.size());
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, back);
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 4, 1), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 0, 2), RGB(0, 0, 0));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(back);
    DeleteObject(section);
}

TEST(BmpFileTest, BadFilesAreRefused)
{
    const std::vector<BYTE> good = Sample24(3, 2);
    struct Case {
        const char* what;
        std::function<void(std::vector<BYTE>&)> damage;
        BmpStatus expected;
    };
    // EndOfFile is expected where bytes are missing, BadIndex where a field holds a value that
    // cannot be used. The huge height tests the size arithmetic: a stride of 12 times 2^30 is 3 *
    // 2^32, which would come out as 0 in 32 bits.
    const Case cases[] = {
        {"short", [](auto& b) { b.resize(10); }, BmpStatus::EndOfFile},
        {"not BM", [](auto& b) { b[0] = 'X'; }, BmpStatus::BadIndex},
        {"header cut", [](auto& b) { b.resize(30); }, BmpStatus::EndOfFile},
        {"pixels cut", [](auto& b) { b.resize(70); }, BmpStatus::EndOfFile},
        {"RLE", [](auto& b) { Put<DWORD>(b, 30, BI_RLE8); }, BmpStatus::BadIndex},
        {"core header", [](auto& b) { Put<DWORD>(b, 14, 12); }, BmpStatus::BadIndex},
        {"offset inside headers", [](auto& b) { Put<DWORD>(b, 10, 40); }, BmpStatus::BadIndex},
        {"offset past the end", [](auto& b) { Put<DWORD>(b, 10, 5000); }, BmpStatus::BadIndex},
        {"zero width", [](auto& b) { Put<LONG>(b, 18, 0); }, BmpStatus::BadIndex},
        {"depth 7", [](auto& b) { Put<WORD>(b, 28, 7); }, BmpStatus::BadIndex},
        {"two planes", [](auto& b) { Put<WORD>(b, 26, 2); }, BmpStatus::BadIndex},
        {"image size too small", [](auto& b) { Put<DWORD>(b, 34, 10); }, BmpStatus::BadIndex},
        {"huge height", [](auto& b) { Put<LONG>(b, 22, 1 << 30); }, BmpStatus::BadIndex},
        {"colour count too large", [](auto& b) { Put<DWORD>(b, 46, 300); }, BmpStatus::BadIndex},
    };
    for (const Case& k : cases) {
        std::vector<BYTE> bytes = good;
        k.damage(bytes);
        BmpLayout l;
        EXPECT_EQ(QxParseBmp(bytes.data(), bytes.size(), l), k.expected) << k.what;
        // Starts as Ok so that the check below fails if a refused decode leaves the status
        // unwritten.
        BmpStatus status = BmpStatus::Ok;
        EXPECT_EQ(QxDecodeBmp(bytes.data(), bytes.size(), &status), nullptr) << k.what;
        EXPECT_EQ(status, k.expected) << k.what;
    }
}

TEST(BmpFileTest, MutatedFilesStayInBounds)
{
    // Every mutation either parses into a layout that fits the bytes, or is refused.
    const std::vector<BYTE> good = Sample24(7, 5);
    // The fixed seed gives the same mutations on each run, so a failing round can be repeated.
    std::mt19937 random(20261217);
    for (int round = 0; round < 3000; ++round) {
        std::vector<BYTE> bytes = good;
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e)
            bytes[random() % 54] = static_cast<BYTE>(random());
        // The new size is below the old one, 0 to 173 here, so this can only cut the file,
        // possibly to nothing.
        if (random() % 4 == 0) bytes.resize(random() % bytes.size());
        BmpLayout l;
        if (QxParseBmp(bytes.data(), bytes.size(), l) != BmpStatus::Ok) continue;
        EXPECT_LE(static_cast<size_t>(l.pixelOffset) + l.imageSize, bytes.size());
        EXPECT_LE(static_cast<size_t>(l.colorTableOffset) + 4u * static_cast<size_t>(l.colorCount),
                  l.pixelOffset);
        HBITMAP bitmap = QxDecodeBmp(bytes.data(), bytes.size());
        EXPECT_NE(bitmap, nullptr);
        DeleteObject(bitmap);
    }
}

TEST(BmpFileTest, SaveReplacesTheFile)
{
    // mkstemp writes the chosen name over the X's, so this must be a writable array. The file it
    // creates is the one the save has to replace.
    char path[] = "/tmp/qxbmpXXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    const std::vector<BYTE> bytes = Sample24(4, 4);
    HBITMAP bitmap = QxDecodeBmp(bytes.data(), bytes.size());
    ASSERT_TRUE(QxSaveBmpFile(path, bitmap));
    BmpStatus status = BmpStatus::BadIndex;
    HBITMAP back = QxLoadBmpFile(path, &status);
    EXPECT_EQ(status, BmpStatus::Ok);
    EXPECT_NE(back, nullptr);
    EXPECT_FALSE(QxSaveBmpFile(path, nullptr));
    std::remove(path);
    DeleteObject(back);
    DeleteObject(bitmap);
}
