/*
 * Checks the zoom window by drawing pictures with known colour edges and reading single pixels
 * back. ZoomSource paints the picture, and the ZoomWindow fixture owns a parent window with a
 * CZoomWnd that Make creates as its child. UpdateZoom must follow Make, which also creates the
 * buffer that most of the tests read through At. The last test needs no window: it compares the
 * two paths of StretchDrawHQ on plain memory canvases.
 */
#include "servers/zevaadvviews/ZoomWnd.h"

#include <gtest/gtest.h>

#include "platform/gui/Surface.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "platform/module/ModuleState.h"
#include "uilib/StretchDrawHQ.h"

namespace {

const COLORREF kBlue = RGB(0, 0, 255);
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kGreen = RGB(0, 160, 0);
const COLORREF kBlackInk = RGB(0, 0, 0);

// A graph's picture: blue, with the columns from `redFrom` red and from `greenFrom` green.
struct ZoomSource {
    qxtest::MemoryCanvas canvas{600, 400, kBlue};
    ZoomSource(int redFrom, int greenFrom)
    {
        // Right edges are exclusive in FillRect, so red ends at the column before greenFrom. With
        // (0, 600) the picture is red throughout, because the green rectangle is empty.
        RECT red{redFrom, 0, greenFrom, 400}, green{greenFrom, 0, 600, 400};
        HBRUSH r = CreateSolidBrush(kRed), g = CreateSolidBrush(kGreen);
        FillRect(canvas.dc(), &red, r);
        FillRect(canvas.dc(), &green, g);
        DeleteObject(r);
        DeleteObject(g);
    }
    // The CDC is a temporary wrapper around a handle that the canvas keeps. DeleteTempMap clears
    // such wrappers at the end of a test.
    CDC* dc() const { return CDC::FromHandle(canvas.dc()); }
};

class ZoomWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            parent.CreateEx(0, nullptr, "graph", WS_POPUP | WS_VISIBLE, 0, 0, 700, 500, nullptr, nullptr));
    }
    void TearDown() override
    {
        // The child goes before its parent, and the wrappers are cleared after both windows are
        // gone.
        zoom.DestroyWindow();
        parent.DestroyWindow();
        CDC::DeleteTempMap();
        PumpUntilIdle();
    }
    void Make(int width, int height)
    {
        ASSERT_TRUE(zoom.CreateEx(0, kZoomWndClass, "", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                                  parent.m_hWnd, reinterpret_cast<HMENU>(2069)));
        zoom.CreateBuffer();
    }
    // The window's corner in the parent's client coordinates, the same ones in which the anchor is
    // compared.
    CPoint Origin() const
    {
        CRect r;
        zoom.GetWindowRect(&r);
        parent.ScreenToClient(&r);
        return r.TopLeft();
    }
    COLORREF At(int x, int y) { return zoom.GetBuffer().GetPixel(x, y); }

    CWnd parent;
    CZoomWnd zoom;
};

} // namespace

TEST_F(ZoomWindow, TheClassIsRegisteredWithTheFirstWindow)
{
    // Make is not called here, so the class must be registered by the time a CZoomWnd exists,
    // before any window handle does. CreateEx could not use the class name otherwise.
    EXPECT_TRUE(CZoomWnd::IsClassRegistered());
    WNDCLASS wc{};
    EXPECT_TRUE(::GetClassInfo(AfxGetResourceHandle(), kZoomWndClass, &wc));
}

TEST_F(ZoomWindow, TheEnlargementComesFromAroundTheCentreAndTheWindowSitsBesideTheAnchor)
{
    // At zoom 3 a width of 120 shows 40 columns, and 300 - 20 = 280. A width of 126 shows 42
    // columns: 300 - 21 = 279, less 2 gives 277. The origins match the anchor (200, 100) moved
    // right by a quarter of the width, 30 or 31, and up by half the height, 100 - 45 = 55.
    const struct {
        int width;
        int sourceX; // where the enlarged piece starts
        CPoint origin;
    } cases[] = {
        {120, 280, {230, 55}},
        // 42 columns: a further 2 to the left.
        {126, 277, {231, 55}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        // Red for three source columns from where the piece should start, green after them.
        const ZoomSource source(c.sourceX, c.sourceX + 3);
        Make(c.width, 90);
        zoom.UpdateZoom(source.dc(), 200, 100, 300, 150, 3.0, FALSE, 0, 0);
        EXPECT_EQ(Origin(), c.origin);
        CRect client;
        zoom.GetClientRect(&client);
        EXPECT_EQ(client.Size(), CSize(c.width, 90));
        // Three red columns enlarged three times cover x 0 to 8. The probes at 4 and 14 stay clear
        // of the edge at 9, where smoothing may mix the two colours. A piece starting a few
        // columns off would change one of them.
        EXPECT_EQ(At(4, 45), kRed);
        EXPECT_EQ(At(14, 45), kGreen);
        EXPECT_EQ(At(c.width - 3, 3), kGreen);
        // The same CZoomWnd is used for the next width, so its window has to be gone before Make
        // creates another.
        zoom.DestroyWindow();
    }
}

TEST_F(ZoomWindow, ABorderRingsTheEnlargementAndWithoutOneItReachesTheEdges)
{
    const ZoomSource source(0, 600);
    Make(120, 90);
    zoom.UpdateZoom(source.dc(), 200, 100, 300, 150, 3.0, TRUE, 1, kBlackInk);
    // In a 120 by 90 window the last pixel is (119, 89), so a border of width 1 leaves (1, 1) to
    // (118, 88) for the picture.
    for (const CPoint p :
         {CPoint(0, 0), CPoint(60, 0), CPoint(119, 45), CPoint(60, 89), CPoint(0, 45), CPoint(119, 89)})
        EXPECT_EQ(At(p.x, p.y), kBlackInk) << p.x << "," << p.y;
    EXPECT_EQ(At(1, 1), kRed);
    EXPECT_EQ(At(118, 88), kRed);
    // The width and colour are still passed; the FALSE flag alone must suppress the border. This
    // call also has to paint over the ring left in the buffer.
    zoom.UpdateZoom(source.dc(), 200, 100, 300, 150, 3.0, FALSE, 1, kBlackInk);
    for (const CPoint p : {CPoint(0, 0), CPoint(60, 0), CPoint(119, 45), CPoint(60, 89), CPoint(0, 45)})
        EXPECT_EQ(At(p.x, p.y), kRed) << p.x << "," << p.y;
}

TEST_F(ZoomWindow, NoZoomOrNoSourceDrawsNothing)
{
    const ZoomSource source(0, 600);
    Make(120, 90);
    // At 1000 the source piece shrinks to less than one pixel, 120 / 1000 columns, and is treated
    // like a zoom of zero or below. The border is asked for as well, yet the corner must keep the
    // background colour.
    for (double zoomBy : {0.0, -2.0, 1000.0}) {
        zoom.UpdateZoom(source.dc(), 200, 100, 300, 150, zoomBy, TRUE, 1, kBlackInk);
        EXPECT_EQ(At(60, 45), kZoomBackground) << zoomBy;
        EXPECT_EQ(At(0, 0), kZoomBackground) << zoomBy;
    }
}

TEST_F(ZoomWindow, TheWindowShowsItsBufferWhenPainted)
{
    const ZoomSource source(0, 600);
    Make(120, 90);
    zoom.UpdateZoom(source.dc(), 200, 100, 300, 150, 3.0, TRUE, 1, kBlackInk);
    zoom.UpdateWindow();
    PumpUntilIdle();
    // Reading from the window's own DC rather than from At shows that painting copied the buffer
    // to the window.
    const HDC windowDC = ::GetDC(zoom.m_hWnd);
    EXPECT_EQ(::GetPixel(windowDC, 60, 45), kRed);
    EXPECT_EQ(::GetPixel(windowDC, 0, 0), kBlackInk);
    ::ReleaseDC(zoom.m_hWnd, windowDC);
}

TEST(ZoomStretch, WithoutATokenAndWithoutStartingTheCopyIsAStretchOfTheSameRectangle)
{
    const ZoomSource source(280, 283);
    qxtest::MemoryCanvas smooth(120, 90, kZoomBackground), plain(120, 90, kZoomBackground);
    ULONG_PTR token = 0;
    // The 40 by 30 piece is stretched to 120 by 90, the same threefold zoom as above. Both calls
    // take the same rectangles and differ in their last two flags.
    EXPECT_TRUE(StretchDrawHQ(CDC::FromHandle(smooth.dc()), 0, 0, 120, 90, source.dc(), 280, 135, 40, 30,
                              &token, SRCCOPY, kStretchInterpolationHighQuality, TRUE, TRUE));
    EXPECT_EQ(token, 0u);
    // The plain path answers StretchBlt's result.
    EXPECT_TRUE(StretchDrawHQ(CDC::FromHandle(plain.dc()), 0, 0, 120, 90, source.dc(), 280, 135, 40, 30,
                              &token, SRCCOPY, kStretchInterpolationHighQuality, FALSE, FALSE));
    // The points lie away from the colour edge at x = 9, so smoothing there cannot make the two
    // results differ.
    for (const CPoint p : {CPoint(4, 45), CPoint(14, 45), CPoint(60, 10), CPoint(117, 87)})
        EXPECT_EQ(plain.at(p.x, p.y), smooth.at(p.x, p.y)) << p.x << "," << p.y;
    EXPECT_EQ(plain.at(4, 45), kRed);
    EXPECT_EQ(plain.at(60, 45), kGreen);
    CDC::DeleteTempMap();
}
