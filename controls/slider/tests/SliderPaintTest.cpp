#include <gtest/gtest.h>

#include "controls/slider/QXSliderCtrl.h"
#include "controls/slider/tests/SliderTestKit.h"
#include "foundation/system/RegistryAccess.h"
#include "platform/core/tests/TempRegistry.h"
#include "uilib/ControlAppearance.h"

namespace {

using namespace slidertest;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 160, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kTics = RGB(200, 0, 100);

// An opaque slider on white, so that every pixel it leaves is its background.
void Opaque(CQXSliderCtrl& c)
{
    c.SetTransparent(FALSE);
    c.SetBackColor(kWhite);
}

TEST(SliderPaint, TicMarksStandAboveTheChannelLongerAtTheEnds)
{
    HostedSlider s(234, 40, [](CQXSliderCtrl& c) {
        Opaque(c);
        c.SetColorTicMarks(kTics);
        c.SetPos(50);
    });
    const auto& l = s.slider->GetLayout();
    const int y0 = l.cy - 11, k = 7;
    for (LONG v : {0L, 10L, 40L, 100L}) {
        const int x = s.slider->ValueToPixel(v);
        const bool end = v == 0 || v == 100;
        SCOPED_TRACE(v);
        EXPECT_EQ(s.Pixel(x, y0 + k), kTics);
        EXPECT_EQ(s.Pixel(x, y0 + 3), kTics);
        EXPECT_EQ(s.Pixel(x, y0 + 1), end ? kTics : kWhite);
        EXPECT_EQ(s.Pixel(x, y0), kWhite); // lines end one pixel short
        EXPECT_EQ(s.Pixel(x + 1, y0 + 4), kWhite);
    }
    // Between two marks nothing.
    EXPECT_EQ(s.Pixel(s.slider->ValueToPixel(15), y0 + 4), kWhite);
}

TEST(SliderPaint, StripsRunBelowBetweenAndAboveTheThumbs)
{
    HostedSlider s(234, 40, [](CQXSliderCtrl& c) {
        Opaque(c);
        c.SetSelectionSlider(TRUE);
        c.SetPos2(60);
        c.SetPos(20);
        c.SetColorLower(kBlue);
        c.SetColorMiddle(kGreen);
        c.SetColorUpper(kRed);
    });
    s.Paint(); // the strip colours take effect at the next paint
    const auto& l = s.slider->GetLayout();
    EXPECT_EQ(s.slider->ThumbCenter(1), s.slider->ValueToPixel(20));
    EXPECT_EQ(s.slider->ThumbCenter(2), s.slider->ValueToPixel(60));
    for (int row : {l.cy + 3, l.cy + 4}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(s.Pixel(l.xMin - 10, row), kBlue);
        EXPECT_EQ(s.Pixel(s.slider->ValueToPixel(5), row), kBlue);
        EXPECT_EQ(s.Pixel(s.slider->ValueToPixel(40), row), kGreen);
        EXPECT_EQ(s.Pixel(s.slider->ValueToPixel(85), row), kRed);
        EXPECT_EQ(s.Pixel(l.xMax + 10, row), kRed);
    }
    EXPECT_NE(s.Pixel(s.slider->ValueToPixel(40), l.cy + 2), kGreen);

    // A transparent slider draws no strips.
    s.slider->SetTransparent(TRUE);
    s.Paint();
    EXPECT_NE(s.Pixel(s.slider->ValueToPixel(40), l.cy + 3), kGreen);
}

TEST(SliderPaint, TheThumbIsTintedAndDrawnWithoutItsOutside)
{
    // On a background the key's bits leave as it is (the mask keeps background AND key there).
    constexpr COLORREF kBack = RGB(0, 128, 64);
    HostedSlider s(234, 40, [&](CQXSliderCtrl& c) {
        c.SetTransparent(FALSE);
        c.SetBackColor(kBack);
        c.SetColorSlider(kBlue);
        c.SetPos(50);
    });
    const CRect r = s.slider->ThumbRect(1);
    const COLORREF middle = s.Pixel(r.CenterPoint().x, r.CenterPoint().y);
    // A grey of the template tinted towards blue: blue leads, red and green are equal.
    EXPECT_GT(GetBValue(middle), GetRValue(middle));
    EXPECT_EQ(GetRValue(middle), GetGValue(middle));
    EXPECT_EQ(s.Pixel(r.left, r.top), kBack); // the corner is keyed out

    // Disabled, the same template in grey.
    s.slider->SetEnabled(FALSE);
    s.Paint();
    const COLORREF grey = s.Pixel(r.CenterPoint().x, r.CenterPoint().y);
    EXPECT_EQ(GetRValue(grey), GetBValue(grey));
}

TEST(SliderPaint, TheSystemLookPutsTheSystemColoursInTheBarThumb)
{
    TempRegistry registry;
    CRegKeyExt reg(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.WriteDWORD(kControlsKey, "UseCustomControls", 0, TRUE));
    HostedSlider s(234, 40, [](CQXSliderCtrl& c) {
        Opaque(c);
        c.SetPos(50);
    });
    ASSERT_EQ(s.slider->NormalThumb(false)->GetWidth(), 13); // the bar thumb whatever the style
    const CRect r = s.slider->ThumbRect(1);
    EXPECT_EQ(s.Pixel(r.CenterPoint().x, r.CenterPoint().y), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(s.Pixel(r.CenterPoint().x, r.top), GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(s.Pixel(r.CenterPoint().x, r.bottom - 1), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(s.Pixel(r.CenterPoint().x, r.bottom - 2), GetSysColor(COLOR_BTNSHADOW));
}

TEST(SliderPaint, ABackColourChangeShowsAtTheNextPaint)
{
    HostedSlider s(234, 40, [](CQXSliderCtrl& c) { Opaque(c); });
    EXPECT_EQ(s.Pixel(2, 38), kWhite);
    s.slider->SetBackColor(kGreen);
    s.Paint();
    EXPECT_EQ(s.Pixel(2, 38), kGreen);
}

TEST(SliderPaint, ADragRedrawsTheThumbAtOnce)
{
    for (BOOL transparent : {FALSE, TRUE}) {
        HostedSlider s(234, 40, [&](CQXSliderCtrl& c) {
            Opaque(c);
            c.SetTransparent(transparent);
            c.SetColorSlider(kBlue);
            c.SetPos(20);
        });
        const CRect before = s.slider->ThumbRect(1);
        s.Down(before.CenterPoint());
        s.Move(s.At(70));
        // No paint message has run: the window already shows the thumb at 70, not at 20.
        const auto& l = s.slider->GetLayout();
        const qxtest::WindowPicture shown = qxtest::Snapshot(s.hwnd);
        const COLORREF at70 = shown.at(s.slider->ValueToPixel(70) + 3, l.thumbTop + 2);
        const COLORREF at20 = shown.at(s.slider->ValueToPixel(20) + 3, l.thumbTop + 2);
        EXPECT_GT(GetBValue(at70), GetRValue(at70)) << transparent;
        EXPECT_FALSE(GetBValue(at20) > GetRValue(at20) && GetRValue(at20) == GetGValue(at20)) << transparent;
        s.Up(s.At(70));
    }
}

} // namespace
