/*
 * Checks conversion between bit depths, colour quantizing, 16-bit masks, the layout of saved files
 * and the validation of memory blocks. Test images are painted on a 32-bit bitmap, read in as 24
 * bits and then converted to the depth wanted. A conversion returns a new image that the caller
 * owns, or null when the depth is already right. Errors collect as text in the image, and a null
 * argument to the quantizer or to saving also sets the last error.
 */
#include "uilib/DibData.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/ArchiveException.h"
#include "platform/core/GlobalMemory.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "uilib/Dib.h"

namespace {

// A DIB of the depth filled with colours[(x + y * w) % n].
CDibData* Make(int w, int h, WORD bits, const std::vector<COLORREF>& colours)
{
    CBitmap source;
    source.CreateBitmap(w, h, 1, 32, nullptr);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* old = dc.SelectObject(&source);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            dc.SetPixel(x, y, colours[static_cast<size_t>(x + y * w) % colours.size()]);
    // GDI's calls for reading bits need the bitmap to be out of any DC, so it is deselected before
    // the image is made from it.
    dc.SelectObject(old);
    auto* dib = new CDibData;
    EXPECT_TRUE(dib->CreateFromBitmap(&source, 24)) << dib->GetErrors().GetString();
    // Converting to the depth an image already has gives null, so the 24-bit image is handed out
    // as it is.
    if (bits == 24) return dib;
    CDibData* converted = dib->ConvertToBitCount(bits, FALSE);
    delete dib;
    return converted;
}

std::string TempPath()
{
    char name[] = "/tmp/qxdibdataXXXXXX";
    // mkstemp fills in the name and creates the file. Only the name is needed, so the descriptor
    // is closed at once, and the caller removes the file.
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    return name;
}

} // namespace

TEST(DibDataTest, QuantizerKeepsAtMostNLeavesOfAverages)
{
    // Two pairs of close colours. The reds average to (250 + 240) / 2 = 245 and (0 + 10) / 2 = 5,
    // the blues mirror them, and two leaves hold just these averages.
    const std::vector<COLORREF> colours = {RGB(250, 0, 0), RGB(240, 10, 0), RGB(0, 0, 250), RGB(0, 10, 240)};
    std::unique_ptr<CDibData> image(Make(2, 2, 24, colours));
    CDibQuantizer quantizer(2, 8);
    ASSERT_TRUE(quantizer.ProcessImage(image.get()));
    // Must stop the test on failure, since the table below has room for two entries.
    ASSERT_LE(quantizer.GetColorCount(), 2u);
    RGBQUAD table[2] = {};
    quantizer.GetColorTable(table);
    // The reds and the blues each merged into their average.
    std::vector<COLORREF> found;
    for (UINT i = 0; i < quantizer.GetColorCount(); ++i)
        found.push_back(RGB(table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue));
    EXPECT_NE(std::find(found.begin(), found.end(), RGB(245, 5, 0)), found.end());
    EXPECT_NE(std::find(found.begin(), found.end(), RGB(0, 5, 245)), found.end());
    CDibQuantizer none(4, 8);
    EXPECT_FALSE(none.ProcessImage(nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(DibDataTest, GreyImageGetsTheFullRamp)
{
    std::unique_ptr<CDibData> image(Make(4, 4, 24, {RGB(10, 10, 10), RGB(200, 200, 200), RGB(90, 90, 90)}));
    std::unique_ptr<CDibData> eight(image->ConvertToBitCount(8, TRUE));
    ASSERT_NE(eight, nullptr);
    ASSERT_EQ(eight->GetColorCount(), 256);
    // Entry i is grey level i. Steps of 51 sample 0, 51, 102, 153, 204 and 255, so both ends are
    // covered.
    for (int i = 0; i < 256; i += 51)
        EXPECT_EQ(eight->GetColors()[i].rgbGreen, i);
    EXPECT_EQ(eight->GetPixelColor(1, 0), RGB(200, 200, 200));
    // With the full ramp a grey pixel's index equals its level, here 10.
    EXPECT_EQ(eight->GetPixelIndex(0, 0), 10);
}

TEST(DibDataTest, NearestVgaColour)
{
    std::unique_ptr<CDibData> image(Make(2, 1, 24, {RGB(255, 128, 0), RGB(30, 30, 250)}));
    std::unique_ptr<CDibData> four(image->ConvertToBitCount(4, FALSE));
    ASSERT_NE(four, nullptr);
    EXPECT_EQ(four->GetColorCount(), 16);
    // Orange is 128 from red and 127 from both olive and yellow: the lower index, olive, wins.
    EXPECT_EQ(four->GetPixelColor(0, 0), RGB(128, 128, 0));
    EXPECT_EQ(four->GetPixelColor(1, 0), RGB(0, 0, 255));
    std::unique_ptr<CDibData> one(image->ConvertToBitCount(1, FALSE));
    // The channel differences of orange add up to 0 + 127 + 255 = 382 for white and 255 + 128 + 0
    // = 383 for black, so white wins by one.
    EXPECT_EQ(one->GetPixelColor(0, 0), RGB(255, 255, 255));
    std::unique_ptr<CDibData> two(image->ConvertToBitCount(2, FALSE));
    EXPECT_EQ(two->GetBitCount(), 2);
    // Mid grey is 127 + 0 + 128 = 255 away, nearer than white or black.
    EXPECT_EQ(two->GetPixelColor(0, 0), RGB(128, 128, 128));
    EXPECT_EQ(image->ConvertToBitCount(24, FALSE), nullptr); // nothing to do
    // GDI has no 2-bit sections: the section is made from 4 bits.
    HBITMAP section = two->CreateDIBSection();
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(two->GetBitCount(), 4);
    DeleteObject(section);
}

TEST(DibDataTest, SixteenBitMasks)
{
    std::unique_ptr<CDibData> image(Make(2, 2, 16, {RGB(255, 0, 0), RGB(0, 255, 0)}));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetHeader()->biCompression, BI_BITFIELDS);
    // These are the five red bits of the pixel. A full channel of 31 is widened by a factor of 8
    // and reads back as 248, not 255.
    ASSERT_TRUE(image->SetPixelIndex(0, 0, 0x7C00));
    EXPECT_EQ(GetRValue(image->GetPixelColor(0, 0)), 248);
    EXPECT_EQ(image->GetPixelColor(1, 0), RGB(0, 248, 0));
    const std::string path = TempPath();
    ASSERT_TRUE(image->SaveFile(path.c_str(), nullptr, FALSE));
    CFile in(path.c_str(), CFile::modeRead);
    BYTE head[14];
    ASSERT_EQ(in.Read(head, 14), 14u);
    DWORD offset = 0;
    // Copied instead of read through a cast pointer, because a DWORD at byte 10 need not be
    // aligned.
    std::memcpy(&offset, head + 10, 4);
    // The pixels follow 14 bytes of file header, 40 of info header and 12 for the three colour
    // masks.
    EXPECT_EQ(offset, 14u + 40 + 12);
    in.SeekToBegin();
    CDib dib;
    int cause = -1;
    try {
        dib.LoadFromFile(in, nullptr);
    } catch (const CArchiveException& e) {
        cause = e.m_cause;
    }
    EXPECT_EQ(cause, CArchiveException::badIndex); // the DIB class reads uncompressed images only
    std::remove(path.c_str());
}

TEST(DibDataTest, SaveTwentyFourBitLayout)
{
    std::unique_ptr<CDibData> image(Make(3, 2, 24, {RGB(1, 2, 3)}));
    const std::string path = TempPath();
    ASSERT_TRUE(image->SaveFile(path.c_str(), nullptr, FALSE));
    CFile in(path.c_str(), CFile::modeRead);
    // Rows are padded to a multiple of four bytes: three pixels need 9 bytes and take 12, so two
    // rows add 24 to the 54 bytes of headers.
    EXPECT_EQ(in.GetLength(), 54u + 24);
    BYTE head[54];
    in.Read(head, 54);
    DWORD offset = 0;
    std::memcpy(&offset, head + 10, 4);
    EXPECT_EQ(offset, 54u);
    EXPECT_FALSE(image->SaveFile(nullptr, nullptr, FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    std::remove(path.c_str());
}

TEST(DibDataTest, AttachChecksTheBlock)
{
    CDibData dib;
    EXPECT_TRUE(dib.GetErrorText().IsEmpty());
    EXPECT_FALSE(dib.Attach(nullptr));
    HGLOBAL small = GlobalAlloc(GHND, 30);
    EXPECT_FALSE(dib.Attach(small));
    EXPECT_NE(dib.GetErrors().Find("Global size of 30 is less than bitmap header size of 40 in Attach()"),
              -1);
    // A rejected block stays with the caller, who still has to free it.
    GlobalFree(small);
    HGLOBAL lying = GlobalAlloc(GHND, 48);
    // The header is well formed and fits into the block. Only the pixels, 300 bytes a row for 100
    // rows, go past its end.
    auto* h = static_cast<BITMAPINFOHEADER*>(GlobalLock(lying));
    *h = BITMAPINFOHEADER{40, 100, 100, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    GlobalUnlock(lying);
    EXPECT_FALSE(dib.Attach(lying)); // claims 30000 bytes of pixels
    EXPECT_NE(dib.GetErrors().Find("is greater then Global size of 48"), -1);
    EXPECT_NE(dib.GetErrors().Find("\n"), -1);
    CString copy = dib.GetErrorText(); // a copy: later errors leave it as it was
    EXPECT_EQ(copy, dib.GetErrors());
    dib.Attach(nullptr);
    EXPECT_NE(copy, dib.GetErrors());
    GlobalFree(lying);
    // An image that holds no block answers index queries with -1.
    EXPECT_EQ(dib.GetPixelIndex(0, 0), -1);
    EXPECT_EQ(dib.GetNearestColorIndex(RGBQUAD{}), -1);
}
