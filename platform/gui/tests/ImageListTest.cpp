/*
 * Draws known pixels through an image list and an icon and reads the results back from memory
 * canvases. Strip supplies the source picture for both tests: two cells whose key-coloured border
 * becomes transparent once ImageList_AddMasked has turned the key into a mask. Since the canvases
 * start out green, a green pixel after drawing proves transparency. Each test frees the bitmaps,
 * icons and lists it obtains.
 */
#include "platform/gui/ImageList.h"

#include <gtest/gtest.h>

#include "platform/gui/tests/OffscreenApplication.h"

using qxtest::MemoryCanvas;

namespace {

const COLORREF kKey = RGB(255, 0, 255);
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kBlue = RGB(0, 0, 255);
const COLORREF kGreen = RGB(0, 255, 0);

// Two 4 x 4 cells side by side: a red square and a blue one, each on the key colour with a
// one-pixel key border.
HBITMAP Strip()
{
    MemoryCanvas canvas(8, 4, kKey);
    HBRUSH red = CreateSolidBrush(kRed), blue = CreateSolidBrush(kBlue);
    const RECT a{1, 1, 3, 3}, b{5, 1, 7, 3};
    FillRect(canvas.dc(), &a, red);
    FillRect(canvas.dc(), &b, blue);
    DeleteObject(red);
    DeleteObject(blue);
    HBITMAP copy = CreateBitmap(8, 4, 1, 32, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, copy);
    BitBlt(dc, 0, 0, 8, 4, canvas.dc(), 0, 0, SRCCOPY);
    // The bitmap has to leave the DC before the DC goes, because the caller selects or reads it
    // elsewhere and deletes it in the end.
    SelectObject(dc, old);
    DeleteDC(dc);
    return copy;
}

} // namespace

TEST(ImageListTest, MaskedImagesDrawTransparently)
{
    HIMAGELIST list = ImageList_Create(4, 4, ILC_COLOR32 | ILC_MASK, 2, 2);
    HBITMAP strip = Strip();
    // The 8-pixel strip is cut into 4-pixel cells, giving images 0 and 1; the result is the index
    // of the first.
    EXPECT_EQ(ImageList_AddMasked(list, strip, kKey), 0);
    EXPECT_EQ(ImageList_GetImageCount(list), 2);
    MemoryCanvas canvas(10, 6, kGreen);
    ASSERT_TRUE(ImageList_Draw(list, 1, canvas.dc(), 2, 1, ILD_TRANSPARENT));
    // Image 1 has blue at x 1 to 2 and y 1 to 2 of its cell; drawn at (2, 1) it lands on x 3 to 4,
    // y 2 to 3.
    EXPECT_EQ(canvas.Row(2, kBlue), "...##.....");
    EXPECT_EQ(canvas.at(2, 1), kGreen); // the key shows the background
    EXPECT_FALSE(ImageList_Draw(list, 2, canvas.dc(), 0, 0, ILD_NORMAL));
    // A background colour fills the transparent pixels in normal drawing.
    ImageList_SetBkColor(list, RGB(1, 2, 3));
    ImageList_Draw(list, 0, canvas.dc(), 0, 0, ILD_NORMAL);
    EXPECT_EQ(canvas.at(0, 0), RGB(1, 2, 3));
    EXPECT_EQ(canvas.at(1, 1), kRed);
    IMAGEINFO info{};
    ASSERT_TRUE(ImageList_GetImageInfo(list, 1, &info));
    EXPECT_EQ(info.rcImage.left, 4);
    EXPECT_NE(info.hbmMask, nullptr);
    HIMAGELIST copy = ImageList_Duplicate(list);
    ImageList_Remove(list, 0);
    EXPECT_EQ(ImageList_GetImageCount(list), 1);
    EXPECT_EQ(ImageList_GetImageCount(copy), 2);
    ImageList_Destroy(copy);
    ImageList_Destroy(list);
    EXPECT_EQ(ImageList_GetImageCount(list), 0); // a stale handle
    DeleteObject(strip);
}

TEST(ImageListTest, IconsRoundTripAndDraw)
{
    HIMAGELIST list = ImageList_Create(4, 4, ILC_MASK, 1, 1);
    HBITMAP strip = Strip();
    ImageList_AddMasked(list, strip, kKey);
    HICON icon = ImageList_GetIcon(list, 0, ILD_NORMAL);
    ASSERT_NE(icon, nullptr);
    MemoryCanvas canvas(6, 6, kGreen);
    ASSERT_TRUE(DrawIcon(canvas.dc(), 1, 1, icon));
    EXPECT_EQ(canvas.at(2, 2), kRed);
    EXPECT_EQ(canvas.at(1, 1), kGreen);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    HICON again = CreateIconIndirect(&info);
    MemoryCanvas second(6, 6, kGreen);
    DrawIconEx(second.dc(), 0, 0, again, 0, 0, 0, nullptr, DI_NORMAL);
    EXPECT_EQ(second.at(1, 1), kRed);
    EXPECT_EQ(second.at(0, 0), kGreen);
    // Index -1 appends, and the strip already took 0 and 1.
    EXPECT_EQ(ImageList_ReplaceIcon(list, -1, again), 2);
    // GetIconInfo hands out bitmaps that the caller must delete; they are kept until the second
    // icon has been built from them.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_FALSE(DestroyIcon(icon));
    DestroyIcon(again);
    ImageList_Destroy(list);
    DeleteObject(strip);
}
