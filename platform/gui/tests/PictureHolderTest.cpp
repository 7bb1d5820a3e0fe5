/*
 * Builds pictures from a solid red bitmap and checks them by type, size, rendered pixels and a
 * round trip through saved bytes. RedBitmap supplies the source, and rendering goes into a memory
 * DC whose pixels are then read back.
 */
#include "platform/gui/PictureHolder.h"

#include <gtest/gtest.h>

#include "platform/gui/DC.h"
#include "platform/gui/Gdi.h"

namespace {

// Answers a bitmap handle that no wrapper owns any more: Detach keeps the CBitmap destructor from
// deleting it.
HBITMAP RedBitmap(int cx, int cy)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateBitmap(cx, cy, 1, 32, nullptr);
    CBitmap* old = dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, cx, cy, RGB(255, 0, 0));
    // The bitmap must leave the DC before its handle is passed on, because a bitmap can be
    // selected into only one DC at a time.
    dc.SelectObject(old);
    return static_cast<HBITMAP>(bitmap.Detach());
}

} // namespace

TEST(PictureHolder, ABitmapPictureHasItsSizeInHimetricAndRenders)
{
    CPictureHolder picture;
    EXPECT_TRUE(picture.CreateEmpty());
    EXPECT_EQ(picture.GetType(), PICTYPE_NONE);
    ASSERT_TRUE(picture.CreateFromBitmap(RedBitmap(96, 48)));
    EXPECT_EQ(picture.GetType(), PICTYPE_BITMAP);
    IDispatch* disp = picture.GetPictureDispatch();
    ASSERT_NE(disp, nullptr);
    IPicture* pic = nullptr;
    ASSERT_EQ(disp->QueryInterface(IID_IPicture, reinterpret_cast<void**>(&pic)), S_OK);
    OLE_XSIZE_HIMETRIC width = 0;
    OLE_YSIZE_HIMETRIC height = 0;
    pic->get_Width(&width);
    pic->get_Height(&height);
    // At 96 DPI 96 pixels are one inch, or 2540 HIMETRIC, and 48 pixels are half of that.
    EXPECT_EQ(width, 2540);
    EXPECT_EQ(height, 1270);
    pic->Release();
    disp->Release();

    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap target;
    target.CreateBitmap(20, 20, 1, 32, nullptr);
    CBitmap* old = dc.SelectObject(&target);
    dc.FillSolidRect(0, 0, 20, 20, RGB(255, 255, 255));
    // The target covers pixels 2 to 11 both ways, so (5, 5) must turn red while (15, 15) keeps the
    // white fill.
    picture.Render(&dc, RECT{2, 2, 12, 12}, RECT{});
    EXPECT_EQ(dc.GetPixel(5, 5), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(15, 15), RGB(255, 255, 255)); // outside the rectangle
    dc.SelectObject(old);
}

TEST(PictureHolder, SavedPicturesLoadBack)
{
    CPictureHolder picture;
    ASSERT_TRUE(picture.CreateFromBitmap(RedBitmap(8, 4)));
    const std::vector<BYTE> bytes = picture.Save();
    ASSERT_FALSE(bytes.empty());
    CPictureHolder loaded;
    ASSERT_TRUE(loaded.Load(bytes));
    EXPECT_EQ(loaded.GetType(), PICTYPE_BITMAP);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap target;
    target.CreateBitmap(8, 4, 1, 32, nullptr);
    CBitmap* old = dc.SelectObject(&target);
    loaded.Render(&dc, RECT{0, 0, 8, 4}, RECT{});
    // The last pixel of the 8 by 4 picture, so red here shows that the full size survived saving.
    EXPECT_EQ(dc.GetPixel(7, 3), RGB(255, 0, 0));
    dc.SelectObject(old);

    CPictureHolder empty;
    empty.CreateEmpty();
    CPictureHolder again;
    EXPECT_TRUE(again.Load(empty.Save())); // an empty picture stays empty
    EXPECT_EQ(again.GetType(), PICTYPE_NONE);
    // Three bytes that begin like a bitmap file but end within its header must be refused.
    EXPECT_FALSE(again.Load(std::vector<BYTE>{'B', 'M', 1}));
}
