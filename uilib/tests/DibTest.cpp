/*
 * Checks saving and loading of bitmaps, transparent drawing and recolouring, by comparing file
 * bytes and pixels. Source images are painted by one helper that puts a block inside a one-pixel
 * border. The border colour serves as the transparent key, since the key is looked up at the
 * bottom-left pixel unless another point or colour is set. Tests that draw on a canvas drop the
 * temporary DC wrappers when they are done.
 */
#include "uilib/Dib.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/ArchiveException.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "uilib/ColorScheme.h"

namespace {

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kMagenta = RGB(255, 0, 255);
const COLORREF kRed = RGB(255, 0, 0);

// Holds a file for the length of a test: it exists, empty, from construction on and is deleted by
// the destructor. Write replaces the whole content, so one object can serve several cases in turn.
class TempFile {
public:
    TempFile()
    {
        char name[] = "/tmp/qxdibXXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0) close(fd);
        m_path = name;
    }
    ~TempFile() { std::remove(m_path.c_str()); }
    const char* path() const { return m_path.c_str(); }
    void Write(const std::vector<BYTE>& bytes) const
    {
        FILE* f = std::fopen(m_path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    std::vector<BYTE> Read() const
    {
        std::vector<BYTE> bytes;
        FILE* f = std::fopen(m_path.c_str(), "rb");
        // An int and not a BYTE, so that the end of the file stays distinct from a data byte of
        // 0xFF.
        int c;
        while ((c = std::fgetc(f)) != EOF)
            bytes.push_back(static_cast<BYTE>(c));
        std::fclose(f);
        return bytes;
    }

private:
    std::string m_path;
};

// A 24-bit section attached to the bitmap: a key-coloured field with an opaque block in the middle.
void MakeImage(CDib& dib, int w, int h, COLORREF key, COLORREF block)
{
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    dib.Attach(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* old = dc.SelectObject(&dib);
    dc.FillSolidRect(0, 0, w, h, key);
    // One pixel of key colour stays on every side: a 6 by 4 image gets a 4 by 2 block. At 3 by 2
    // the block has no height, and the image is all key colour.
    dc.FillSolidRect(1, 1, w - 2, h - 2, block);
    dc.SelectObject(old);
    dib.UpdateBitmapInfo();
}

// Loads the file into a fresh bitmap and returns the cause of the archive exception, or -1 when
// the load goes through. Exceptions of other types are not caught here.
int LoadCause(const char* path)
{
    CDib dib;
    CFile file(path, CFile::modeRead);
    try {
        dib.LoadFromFile(file, nullptr);
    } catch (const CArchiveException& e) {
        return e.m_cause;
    }
    return -1;
}

} // namespace

TEST(DibTest, SaveWritesHeadersAndLoadReadsThemBack)
{
    CDib dib;
    MakeImage(dib, 3, 2, kWhite, kRed);
    EXPECT_EQ(dib.m_nDibSectionSize, 104);
    TempFile file;
    {
        // The inner scope closes the file before it is read back.
        CFile out(file.path(), CFile::modeCreate | CFile::modeWrite);
        dib.SaveToFile(out);
    }
    const std::vector<BYTE> bytes = file.Read();
    // Three pixels take 9 bytes, padded to 12 per row, so the file is 54 + 24 = 78 bytes long.
    ASSERT_EQ(bytes.size(), 54u + 12 * 2);
    DWORD size = 0, offset = 0;
    // In the file header, bytes 2 to 5 hold the file size and bytes 10 to 13 the offset of the
    // pixels.
    std::memcpy(&size, bytes.data() + 2, 4);
    std::memcpy(&offset, bytes.data() + 10, 4);
    EXPECT_EQ(size, bytes.size());
    EXPECT_EQ(offset, 54u);
    CDib back;
    CFile in(file.path(), CFile::modeRead);
    back.LoadFromFile(in, nullptr);
    EXPECT_EQ(back.m_nColors, 0);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* old = dc.SelectObject(&back);
    EXPECT_EQ(dc.GetPixel(0, 0), kWhite);
    dc.SelectObject(old);
}

TEST(DibTest, BadFilesRaiseArchiveExceptions)
{
    TempFile file;
    // The signature is right but the 14-byte file header is cut short, so the cause is the end of
    // the file and not the format.
    file.Write({'B', 'M', 1, 2, 3});
    EXPECT_EQ(LoadCause(file.path()), CArchiveException::endOfFile);
    // Sixty bytes are enough for both headers (54), which leaves the wrong first letter as the
    // thing to be reported.
    std::vector<BYTE> wrong(60, 0);
    wrong[0] = 'P';
    file.Write(wrong);
    EXPECT_EQ(LoadCause(file.path()), CArchiveException::badIndex);
    CDib dib;
    MakeImage(dib, 4, 4, kWhite, kRed);
    {
        CFile out(file.path(), CFile::modeCreate | CFile::modeWrite);
        dib.SaveToFile(out);
    }
    std::vector<BYTE> bytes = file.Read();
    // Byte 30 is the low byte of the compression field: 14 bytes of file header plus 16 into the
    // info header. The rest of the file stays as it was saved.
    bytes[30] = BI_RLE8;
    file.Write(bytes);
    EXPECT_EQ(LoadCause(file.path()), CArchiveException::badIndex);
}

TEST(DibTest, TransparentColourComesFromTheBottomLeft)
{
    CQXBitmap bitmap;
    MakeImage(bitmap, 6, 4, kMagenta, kRed);
    EXPECT_EQ(bitmap.GetTransparentColor(nullptr, FALSE), kMagenta);
    EXPECT_EQ(bitmap.GetWidth(), 6);
    EXPECT_EQ(bitmap.GetHeight(), 4);
    ASSERT_TRUE(bitmap.CreateMask(nullptr));
    CBitmap* mask = bitmap.m_pMask;
    bitmap.SetTransparentPoint(0, -1); // the same point and colour: the mask stays
    EXPECT_EQ(bitmap.m_pMask, mask);
    bitmap.SetTransparentPoint(2, 2); // another point: colour unknown, mask dropped
    EXPECT_EQ(bitmap.m_pMask, nullptr);
    EXPECT_EQ(bitmap.m_crTransparent, CLR_INVALID);
    // The point (2, 2) lies in the block, which covers columns 1 to 4 and rows 1 and 2, so the new
    // lookup finds red.
    EXPECT_EQ(bitmap.GetTransparentColor(nullptr, FALSE), kRed);
    // The setter returns the colour it replaces, not the new one.
    EXPECT_EQ(bitmap.SetTransparentColor(kWhite), kRed);
}

TEST(DibTest, MaskPathMatchesTransparentBltWithAWhiteKey)
{
    CQXBitmap bitmap;
    MakeImage(bitmap, 6, 5, kWhite, kRed);
    const COLORREF background = RGB(10, 200, 30);
    // Both canvases start with the same background, so a difference can come only from the way of
    // drawing.
    qxtest::MemoryCanvas viaMask(10, 10, background), viaBlt(10, 10, background);
    CDC* a = CDC::FromHandle(viaMask.dc());
    CDC* b = CDC::FromHandle(viaBlt.dc());
    ASSERT_TRUE(bitmap.DrawTransparent(a, 2, 3, FALSE, 0));
    // CLR_INVALID passes no key of its own and leaves the choice to the bitmap's transparent
    // colour.
    ASSERT_TRUE(bitmap.DrawTransparentBlt(b, 2, 3, CLR_INVALID));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(viaMask.at(x, y), viaBlt.at(x, y)) << x << "," << y;
    // The image starts at (2, 3), so canvas point (4, 5) is image point (2, 2) in the block, and
    // (2, 3) is the key-coloured corner.
    EXPECT_EQ(viaMask.at(4, 5), kRed);
    EXPECT_EQ(viaMask.at(2, 3), background);
    CDC::DeleteTempMap();
}

TEST(DibTest, MagentaKeyAndSilhouette)
{
    CQXBitmap bitmap;
    MakeImage(bitmap, 6, 5, kMagenta, kRed);
    const COLORREF background = RGB(10, 200, 30);
    qxtest::MemoryCanvas canvas(10, 10, background);
    CDC* dc = CDC::FromHandle(canvas.dc());
    ASSERT_TRUE(bitmap.DrawTransparent(dc, 0, 0, FALSE, 0));
    // A white key has all bits set and would leave the background alone. Magenta has no green
    // bits, so (10, 200, 30) comes out as (10, 0, 30).
    EXPECT_EQ(canvas.at(0, 0), background & kMagenta); // transparent: background masked by the key's bits
    EXPECT_EQ(canvas.at(2, 2), kRed);
    EXPECT_EQ(canvas.at(7, 7), background); // outside the image
    qxtest::MemoryCanvas shadow(10, 10, background);
    // With TRUE the opaque part is filled with the given colour instead of its own, while the key
    // area is treated as before.
    ASSERT_TRUE(bitmap.DrawTransparent(CDC::FromHandle(shadow.dc()), 0, 0, TRUE, RGB(0, 0, 128)));
    EXPECT_EQ(shadow.at(2, 2), RGB(0, 0, 128));
    EXPECT_EQ(shadow.at(0, 0), background & kMagenta);
    CDC::DeleteTempMap();
}

TEST(DibTest, ColorizeTintAndMatchModes)
{
    CQXBitmap white;
    MakeImage(white, 3, 3, kWhite, kWhite);
    stColorMap tint;
    tint.BaseColor = RGB(100, 100, 100);
    tint.DarkColor = kWhite;
    ASSERT_TRUE(white.Colorize(tint));
    EXPECT_EQ(white.m_pBitmapDC->GetPixel(1, 1), RGB(254, 254, 254)); // never pure white
    // The corner pixel was tinted along with the rest, so the key looked up there follows the new
    // colour.
    EXPECT_EQ(white.GetTransparentColor(nullptr, FALSE), RGB(254, 254, 254));

    CQXBitmap matched;
    MakeImage(matched, 3, 3, RGB(100, 100, 100), RGB(110, 100, 100));
    stColorMap match;
    match.BaseColor = RGB(0, 0, 255);
    match.MatchColor = RGB(100, 100, 100);
    // The first block is 10 away from the match colour and falls within this tolerance. The block
    // of the second image, 40 away, does not.
    match.Tolerance = 30;
    ASSERT_TRUE(matched.Colorize(match));
    CDC* bits = matched.m_pBitmapDC;
    EXPECT_EQ(bits->GetPixel(0, 0), RGB(0, 0, 255)); // exact match
    const COLORREF near = bits->GetPixel(1, 1);      // 10 levels away: a blend toward the base
    // The weight comes from the mean levels: (110 + 100 + 100) / 3 = 103 for the pixel and 255 / 3
    // = 85 for the base, so 18 / 256, about 0.07.
    EXPECT_EQ(near, BlendColors(RGB(0, 0, 255), RGB(110, 100, 100), std::abs(103 - 85) / 256.0));
    CQXBitmap far;
    MakeImage(far, 3, 3, RGB(100, 100, 100), RGB(140, 100, 100));
    ASSERT_TRUE(far.Colorize(match));
    EXPECT_EQ(far.m_pBitmapDC->GetPixel(1, 1), RGB(140, 100, 100)); // 40 away: unchanged
    // A map left at its defaults asks for no change, which Colorize reports as false.
    stColorMap off;
    EXPECT_FALSE(far.Colorize(off));
}
