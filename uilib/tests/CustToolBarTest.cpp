/*
 * Drives a custom toolbar with mouse and timer messages and checks its hot button, backgrounds,
 * rebuilt button images and border by reading pixels. A move over an enabled button makes it hot
 * and captures the mouse; leaving the buttons or clicking releases it, and a click also pauses hot
 * tracking until the resume timer fires. SetBkColor repaints the bar and rebuilds the button
 * bitmap on the new background. The helpers pump messages after each input so that the painting
 * has finished before a test looks at the surface.
 */
#include "uilib/CustToolBar.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/gui/Surface.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "uilib/ColorScheme.h"
#include "uilib/Dib.h"
#include "uilib/tests/BarsTestResource.h"

namespace {

constexpr COLORREF kBar = RGB(40, 80, 120);
constexpr COLORREF kHot = RGB(200, 100, 50);
constexpr COLORREF kPressed = RGB(50, 100, 200);
constexpr COLORREF kImageInk = RGB(0, 0, 128);

// Button rectangles of the test bar (23 x 22 buttons after a 4-pixel border, an 8-pixel separator).
constexpr POINT kOnFirst{10, 10};
// Button 0 covers x 4 to 26 and the separator, index 1, covers 27 to 34. Index 2 therefore starts
// at 35 and index 3 at 58.
constexpr POINT kOnSecond{40, 10}; // index 2, ID_BAR_TWO
constexpr POINT kOnThird{65, 10};  // index 3
constexpr POINT kPastButtons{200, 10};

// Gradient rows drift a few levels from their end colours, so each channel is compared with a
// tolerance.
bool Near(COLORREF a, COLORREF b, int tolerance = 6)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance &&
           std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

class CustToolBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            m_parent.CreateEx(0, nullptr, "bars", WS_POPUP | WS_VISIBLE, 50, 50, 320, 80, nullptr, nullptr));
        ASSERT_TRUE(m_bar.CreateEx(&m_parent, TBSTYLE_FLAT | TBSTYLE_TRANSPARENT,
                                   WS_CHILD | WS_VISIBLE | CBRS_TOP, CRect(0, 0, 0, 0), 900));
        ASSERT_TRUE(m_bar.LoadToolBar(IDR_TEST_BAR));
        // The bar takes its height from the layout and the full width of the parent. That leaves
        // bare background right of the buttons and an uncovered strip of the parent below, and
        // tests read both.
        const CSize size = m_bar.CalcFixedLayout(TRUE, TRUE);
        m_bar.MoveWindow(0, 0, 320, size.cy);
        m_bar.SetBkColor(kBar);
        PumpUntilIdle();
    }
    void TearDown() override
    {
        m_bar.DestroyWindow();
        m_parent.DestroyWindow();
        PumpUntilIdle();
    }
    void Move(POINT p)
    {
        m_bar.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
        PumpUntilIdle();
    }
    void Click(POINT p)
    {
        m_bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        m_bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
        PumpUntilIdle();
    }
    COLORREF At(int x, int y) const { return QxWindowSurface(m_bar.m_hWnd)->Pixel(x, y); }
    // The pixel inside the hot rectangle one in from its frame.
    COLORREF InsideHot() const { return At(m_bar.m_rcHot.left + 2, m_bar.m_rcHot.top + 1); }

    CWnd m_parent;
    CCustToolBar m_bar{7};
};

// A pixel of the rebuilt bitmap, read through the DC it keeps selected or a fresh one.
COLORREF BitmapPixel(CQXBitmap& bitmap, int x, int y)
{
    // A bitmap can be selected into only one DC at a time, so while the toolbar keeps it in its
    // own DC the pixel has to be read there.
    if (bitmap.m_pBitmapDC) return bitmap.m_pBitmapDC->GetPixel(x, y);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* old = dc.SelectObject(&bitmap);
    const COLORREF c = dc.GetPixel(x, y);
    dc.SelectObject(old);
    return c;
}

} // namespace

TEST_F(CustToolBarTest, WithoutHotColourTheHoveredButtonCapturesButShowsNoHighlight)
{
    Move(kOnFirst);
    // Capture keeps mouse moves coming after the pointer leaves the bar, which is how the end of
    // hovering is noticed. Tracking runs even without hot colours; only the painting is missing.
    EXPECT_EQ(CWnd::GetCapture(), &m_bar);
    EXPECT_EQ(m_bar.m_nHotButton, 0);
    EXPECT_FALSE(m_bar.m_rcHot.IsRectEmpty());
    EXPECT_EQ(At(m_bar.m_rcHot.left, m_bar.m_rcHot.top), kBar);
    EXPECT_EQ(InsideHot(), kBar);

    Move(kPastButtons);
    EXPECT_EQ(CWnd::GetCapture(), nullptr) << "leaving the buttons lets the mouse go";
    EXPECT_EQ(m_bar.m_nHotButton, -1);
}

TEST_F(CustToolBarTest, HotColoursDefaultTheirGradientsAndFrame)
{
    m_bar.SetHotColors(kHot, kPressed);
    // Only two colours are passed. The frame is the hot colour moved a tenth toward black, and
    // each gradient colour is its fill moved halfway to white.
    EXPECT_EQ(m_bar.m_crHotFrame, BlendColors(kHot, RGB(0, 0, 0), 0.1));
    EXPECT_NE(m_bar.m_crHotFrame, kHot);
    EXPECT_EQ(m_bar.m_crHotGradient, BlendColors(kHot, RGB(255, 255, 255), 0.5));
    EXPECT_EQ(m_bar.m_crPressedGradient, BlendColors(kPressed, RGB(255, 255, 255), 0.5));

    Move(kOnFirst);
    const CRect hot = m_bar.m_rcHot;
    EXPECT_EQ(At(hot.left, hot.top + 5), m_bar.m_crHotFrame) << "the frame's left edge";
    EXPECT_EQ(At(hot.left + 5, hot.bottom - 2), m_bar.m_crHotFrame) << "the frame's bottom one pixel higher";
    EXPECT_EQ(At(hot.left + 5, hot.bottom - 1), kBar);
    EXPECT_TRUE(Near(InsideHot(), kHot)) << "the fill starts in the hot colour";
    // The fill lies between the frame's top row and its bottom row at bottom - 2, which leaves the
    // height less 3. A rectangle 22 high has 19 such rows, with the middle at top + 10.
    const int middle = hot.top + 1 + (hot.Height() - 3) / 2;
    EXPECT_TRUE(Near(At(hot.left + 2, middle), m_bar.m_crHotGradient, 10))
        << "and meets its gradient mid-way";

    m_bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(kOnFirst.x, kOnFirst.y));
    PumpUntilIdle();
    EXPECT_TRUE(m_bar.m_bPressed);
    EXPECT_TRUE(Near(InsideHot(), kPressed)) << "a press shows the pressed colours";
}

TEST_F(CustToolBarTest, AfterAClickNoButtonLightsUpUntilTheTimer)
{
    m_bar.SetHotColors(kHot, kPressed);
    Move(kOnFirst);
    Click(kOnFirst);
    EXPECT_TRUE(m_bar.m_bHotTrackingPaused);
    EXPECT_EQ(m_bar.m_nHotButton, -1);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);

    Move(kOnThird);
    EXPECT_EQ(m_bar.m_nHotButton, -1);
    EXPECT_EQ(At(kOnThird.x, 4), kBar);

    // The timer message is sent by hand, so the test does not have to wait for the real interval.
    m_bar.SendMessage(WM_TIMER, CCustToolBar::kResumeTimer, 0);
    EXPECT_FALSE(m_bar.m_bHotTrackingPaused);
    Move(kOnThird);
    EXPECT_EQ(m_bar.m_nHotButton, 3);
    EXPECT_TRUE(Near(InsideHot(), kHot));
}

TEST_F(CustToolBarTest, ADisabledButtonNeverBecomesHotAndAReleaseOnItPausesOnlyUntilTheTimer)
{
    m_bar.SetHotColors(kHot, kPressed);
    // A state of 0 clears the enabled bit along with all the others.
    m_bar.SendMessage(TB_SETSTATE, ID_BAR_TWO, MAKELONG(0, 0));
    Move(kOnSecond);
    EXPECT_EQ(m_bar.m_nHotButton, -1);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    EXPECT_EQ(At(kOnSecond.x, 4), kBar);

    Click(kOnSecond);
    // The release pauses tracking even though the button is disabled and was not hot, so the timer
    // has to end this pause too, or no button would light up again.
    EXPECT_TRUE(m_bar.m_bHotTrackingPaused);
    Move(kOnFirst);
    EXPECT_EQ(m_bar.m_nHotButton, -1);
    m_bar.SendMessage(WM_TIMER, CCustToolBar::kResumeTimer, 0);
    Move(kOnFirst);
    EXPECT_EQ(m_bar.m_nHotButton, 0) << "the pause after such a release ends as well";
}

TEST_F(CustToolBarTest, SolidBackgroundRecoloursTheButtonImagesBackground)
{
    ASSERT_NE(m_bar.m_pButtonBitmap, nullptr);
    // Pixel (0, 0) is image background and takes the bar's colour, while the ink at (8, 7) has to
    // survive the recolouring.
    EXPECT_EQ(BitmapPixel(*m_bar.m_pButtonBitmap, 0, 0), kBar);
    EXPECT_EQ(BitmapPixel(*m_bar.m_pButtonBitmap, 8, 7), kImageInk);
    // The first image drawn centred in its button: its background is the bar's.
    EXPECT_EQ(At(7, 5), kBar);
    EXPECT_EQ(At(7 + 6, 5 + 5), kImageInk);

    const COLORREF other = RGB(10, 120, 90);
    // The call answers the previous colour.
    EXPECT_EQ(m_bar.SetBkColor(other), kBar);
    PumpUntilIdle();
    EXPECT_EQ(BitmapPixel(*m_bar.m_pButtonBitmap, 0, 0), other);
    EXPECT_EQ(At(7, 5), other);
    EXPECT_EQ(At(kPastButtons.x, kPastButtons.y), other);
}

TEST_F(CustToolBarTest, GradientBackgroundReachesItsMiddleColourAtTheMiddleRow)
{
    const COLORREF middle = RGB(240, 200, 160);
    // Setting these two fields repaints nothing by itself, so they come before SetBkColor, which
    // redraws the bar and rebuilds the images with them.
    m_bar.m_bGradientBackground = TRUE;
    m_bar.m_crGradientMiddle = middle;
    m_bar.SetBkColor(RGB(20, 40, 60));
    PumpUntilIdle();
    CRect client;
    m_bar.GetClientRect(&client);
    EXPECT_EQ(At(kPastButtons.x, client.Height() / 2), middle);
    EXPECT_EQ(At(kPastButtons.x, 0), RGB(20, 40, 60));
    EXPECT_LT(GetRValue(At(kPastButtons.x, client.bottom - 2)), 240 / 2) << "and back toward the background";

    // The rebuilt bitmap carries the gradient it stands on, taken 3 pixels down a 6-pixel taller band.
    ASSERT_NE(m_bar.m_pButtonBitmap, nullptr);
    const int height = m_bar.m_pButtonBitmap->GetHeight();
    // The band is 3 pixels taller than the bitmap at the top and at the bottom, so bitmap row y
    // matches band row y + 3. For a bitmap 15 high, rows 0 and 14 are compared with rows 3 and 17
    // of a band of 21.
    qxtest::MemoryCanvas band(48, height + 6);
    m_bar.FillBackground(CDC::FromHandle(band.dc()), CRect(0, 0, 48, height + 6));
    for (int y : {0, height / 2, height - 1})
        EXPECT_EQ(BitmapPixel(*m_bar.m_pButtonBitmap, 0, y), band.at(0, y + 3)) << "row " << y;
}

TEST_F(CustToolBarTest, ThePartOfTheParentTheBarDoesNotCoverTakesTheBackground)
{
    PumpUntilIdle();
    const auto parent = QxWindowSurface(m_parent.m_hWnd);
    CRect bar;
    m_bar.GetWindowRect(&bar);
    // The parent's surface is addressed in its client coordinates, so the bar's screen rectangle
    // is converted first.
    m_parent.ScreenToClient(&bar);
    EXPECT_EQ(parent->Pixel(100, bar.bottom + 5), kBar);
}

TEST_F(CustToolBarTest, TheBorderFramesTheBarAndTheGripperGetsItsLine)
{
    const COLORREF border = RGB(200, 30, 30);
    m_bar.SetBarStyle(m_bar.GetBarStyle() | CBRS_GRIPPER);
    // The border fields are set directly, so the bar has to be invalidated by hand below before
    // the frame shows.
    m_bar.m_bBorderOn = TRUE;
    m_bar.m_nBorderWidth = 2;
    EXPECT_EQ(m_bar.SetBorderColor(border), RGB(0, 0, 0));
    m_bar.Invalidate();
    m_bar.UpdateWindow();
    PumpUntilIdle();
    CRect client;
    m_bar.GetClientRect(&client);
    EXPECT_EQ(At(0, 0), border);
    EXPECT_EQ(At(client.right - 1, client.bottom - 1), border);
    EXPECT_EQ(At(1, client.bottom / 2), border);
    EXPECT_EQ(At(2, client.bottom / 2), kBar) << "the frame is the border's width";
    // Inside the frame the gripper's line runs up its left side and along its top.
    const int inset = 2 + 1;
    EXPECT_EQ(At(inset, client.bottom / 2), border);
    EXPECT_EQ(At(6, inset), border);
    EXPECT_EQ(At(6, client.bottom / 2), kBar);
}
