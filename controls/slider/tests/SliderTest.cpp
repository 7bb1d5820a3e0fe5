#include "controls/slider/QXSliderCtrl.h"

#include <gtest/gtest.h>

#include "controls/slider/tests/SliderTestKit.h"

namespace {

using namespace slidertest;

// 234 pixels wide with the large round thumb (23 wide) and 6-pixel channel ends: xMax - xMin = 200.
constexpr int kWide = 234;

TEST(Slider, APositionPutsTheThumbCentreOnItsPixel)
{
    HostedSlider s(kWide, 40, [](CQXSliderCtrl& c) { c.SetPos(25); });
    const auto& l = s.slider->GetLayout();
    ASSERT_EQ(l.xMax - l.xMin, 200);
    EXPECT_EQ(s.slider->ThumbCenter(1), l.xMin + 50);
    EXPECT_EQ(s.slider->PixelToValue(l.xMin + 151), 76);
    EXPECT_EQ(s.slider->PixelToValue(l.xMin - 30), 0); // clamped into the span
    EXPECT_EQ(s.slider->PixelToValue(l.xMax + 30), 100);
}

TEST(Slider, AChannelClickStepsOneUnitTowardsThePoint)
{
    HostedSlider s(kWide, 40, [](CQXSliderCtrl& c) { c.SetPos(25); });
    const auto& l = s.slider->GetLayout();
    s.Click({l.xMin + 151, l.cy + 3});
    EXPECT_EQ(s.slider->GetPos(), 26);
    const std::vector<Event> expected{{kPosition, 26}, {kStop, 0}};
    EXPECT_EQ(s.sink->events, expected);

    // A click on the thumb's own value moves nothing and fires nothing.
    s.sink->events.clear();
    s.Up(s.At(26));
    EXPECT_EQ(s.slider->GetPos(), 26);
    EXPECT_TRUE(s.sink->events.empty());
}

TEST(Slider, PositionSettersClampMirrorAndKeepTheThumbsInOrder)
{
    struct Case {
        const char* what;
        std::function<void(CQXSliderCtrl&)> act;
        LONG storedPos, storedPos2, pos;
    };
    const Case cases[] = {
        {"above the range", [](CQXSliderCtrl& c) { c.SetPos(150); }, 100, 100, 100},
        {"below the range", [](CQXSliderCtrl& c) { c.SetPos(-5); }, 0, 100, 0},
        {"reversed", [](CQXSliderCtrl& c) { c.SetReverseValues(TRUE), c.SetPos(30); }, 70, 100, 30},
        {"Pos2 below Pos lowers Pos", [](CQXSliderCtrl& c) { c.SetPos(50), c.SetPos2(20); }, 20, 20, 20},
        {"inverted range", [](CQXSliderCtrl& c) { c.SetRange(10, 5), c.SetPos(7); }, 10, 100, 10},
        {"RangeMax sets Pos2", [](CQXSliderCtrl& c) { c.SetRangeMax(200); }, 0, 200, 0},
        {"SetRange leaves Pos2", [](CQXSliderCtrl& c) { c.SetPos2(60), c.SetRange(0, 200); }, 0, 60, 0},
        {"RangeMax in selection mode",
         [](CQXSliderCtrl& c) { c.SetSelectionSlider(TRUE), c.SetRangeMax(200); }, 0, 100, 0},
    };
    for (const Case& c : cases) {
        ComPtr<CQXSliderCtrl> slider = NewSlider();
        c.act(*slider);
        EXPECT_EQ(slider->StoredPos(), c.storedPos) << c.what;
        EXPECT_EQ(slider->StoredPos2(), c.storedPos2) << c.what;
        EXPECT_EQ(slider->GetPos(), c.pos) << c.what;
    }
}

TEST(Slider, ButtonStylesAreClampedIntoTheirRange)
{
    const struct {
        LONG in, stored;
    } cases[] = {{7, 3}, {-2, 0}, {1, 1}, {3, 3}};
    for (const auto& c : cases) {
        ComPtr<CQXSliderCtrl> slider = NewSlider();
        slider->SetButtonStyle(c.in);
        EXPECT_EQ(slider->GetButtonStyle(), c.stored) << c.in;
    }
}

TEST(Slider, SelectionClicksMoveTheNearerThumb)
{
    const struct {
        LONG value, pos, pos2;
        std::vector<Event> events;
    } cases[] = {
        {39, 21, 60, {{kPosition, 21}, {kStop, 0}}},
        {40, 20, 59, {{kPosition2, 59}, {kStop, 0}}},
        {90, 20, 61, {{kPosition2, 61}, {kStop, 0}}},
    };
    for (const auto& c : cases) {
        HostedSlider s(kWide, 40, [](CQXSliderCtrl& x) {
            x.SetSelectionSlider(TRUE);
            x.SetPos2(60);
            x.SetPos(20);
        });
        s.Click(s.At(c.value));
        EXPECT_EQ(s.slider->GetPos(), c.pos) << c.value;
        EXPECT_EQ(s.slider->GetPos2(), c.pos2) << c.value;
        EXPECT_EQ(s.sink->events, c.events) << c.value;
    }
}

TEST(Slider, DraggingTheSecondThumbBelowTheFirstPullsItAlong)
{
    HostedSlider s(kWide, 40, [](CQXSliderCtrl& x) {
        x.SetSelectionSlider(TRUE);
        x.SetPos2(60);
        x.SetPos(40);
    });
    s.Down(s.At(60));
    s.Move(s.At(50)); // thumb 2 alone
    s.Move(s.At(30)); // past thumb 1
    s.Move(s.At(29));
    s.Move(s.At(29)); // no change: nothing fires
    s.Up(s.At(29));
    EXPECT_EQ(s.slider->GetPos(), 29);
    EXPECT_EQ(s.slider->GetPos2(), 29);
    const std::vector<Event> expected{{kStart, 0},     {kPosition2, 50}, {kPosition, 30}, {kPosition2, 30},
                                      {kPosition, 29}, {kPosition2, 29}, {kStop, 0}};
    EXPECT_EQ(s.sink->events, expected);
}

TEST(Slider, KeysStepThePositionWithinTheRange)
{
    struct Case {
        const char* what;
        std::function<void(CQXSliderCtrl&)> setup;
        UINT key;
        bool consumed;
        LONG pos, pos2;
        std::vector<Event> events;
    };
    const auto vertical = [](CQXSliderCtrl& c) { c.SetVertical(TRUE), c.SetPos(50); };
    const Case cases[] = {
        {"right",
         [](CQXSliderCtrl& c) { c.SetPos(50); },
         VK_RIGHT,
         true,
         51,
         100,
         {{kPosition, 51}, {kStop, 0}}},
        {"subtract",
         [](CQXSliderCtrl& c) { c.SetPos(50); },
         VK_SUBTRACT,
         true,
         49,
         100,
         {{kPosition, 49}, {kStop, 0}}},
        {"up on a horizontal slider", [](CQXSliderCtrl& c) { c.SetPos(50); }, VK_UP, false, 50, 100, {}},
        {"left on a vertical slider", vertical, VK_LEFT, false, 50, 100, {}},
        {"up on a vertical slider", vertical, VK_UP, true, 51, 100, {{kPosition, 51}, {kStop, 0}}},
        {"at the end", [](CQXSliderCtrl& c) { c.SetPos(100); }, VK_RIGHT, false, 100, 100, {}},
        {"range fell below Pos",
         [](CQXSliderCtrl& c) { c.SetPos(80), c.SetSelectionSlider(TRUE), c.SetRangeMax(50); },
         'A',
         true,
         50,
         100,
         {{kPosition, 50}, {kStop, 0}}},
        {"past Pos2 in selection mode",
         [](CQXSliderCtrl& c) { c.SetSelectionSlider(TRUE), c.SetPos2(50), c.SetPos(50); },
         VK_ADD,
         true,
         51,
         51,
         {{kPosition, 51}, {kPosition2, 51}, {kStop, 0}}},
        {"reversed",
         [](CQXSliderCtrl& c) { c.SetReverseValues(TRUE), c.SetPos(30); },
         VK_RIGHT,
         true,
         29,
         0,
         {{kPosition, 29}, {kStop, 0}}},
    };
    for (const Case& c : cases) {
        HostedSlider s(kWide, 40, c.setup);
        s.sink->events.clear();
        EXPECT_EQ(s.Key(c.key), c.consumed) << c.what;
        EXPECT_EQ(s.slider->GetPos(), c.pos) << c.what;
        EXPECT_EQ(s.slider->GetPos2(), c.pos2) << c.what;
        EXPECT_EQ(s.sink->events, c.events) << c.what;
    }
}

TEST(Slider, WithoutThumbsClicksMoveNothingButKeysStillDo)
{
    HostedSlider s(kWide, 40, [](CQXSliderCtrl& c) {
        c.SetButtonStyle(QXSLIDER_BUTTON_NONE);
        c.SetPos(50);
    });
    s.Down(s.At(50));
    s.Move(s.At(70));
    s.Up(s.At(70));
    s.Click(s.At(90));
    EXPECT_EQ(s.slider->GetPos(), 50);
    EXPECT_TRUE(s.sink->events.empty());
    EXPECT_TRUE(s.Key(VK_RIGHT));
    EXPECT_EQ(s.slider->GetPos(), 51);
}

TEST(Slider, SmallTemplatesBelowTheStylesThresholds)
{
    const struct {
        LONG style;
        int height;
        bool small;
        int thumbWidth;
    } cases[] = {
        {QXSLIDER_BUTTON_ROUND, 25, true, 15}, {QXSLIDER_BUTTON_ROUND, 26, false, 23},
        {QXSLIDER_BUTTON_ARROW, 29, true, 15}, {QXSLIDER_BUTTON_ARROW, 30, false, 23},
        {QXSLIDER_BUTTON_BAR, 27, true, 8},    {QXSLIDER_BUTTON_BAR, 28, false, 13},
    };
    for (const auto& c : cases) {
        HostedSlider s(kWide, c.height, [&](CQXSliderCtrl& x) { x.SetButtonStyle(c.style); });
        EXPECT_EQ(s.slider->IsSmall() != FALSE, c.small) << c.style << " " << c.height;
        ASSERT_NE(s.slider->NormalThumb(false), nullptr);
        EXPECT_EQ(s.slider->NormalThumb(false)->GetWidth(), c.thumbWidth) << c.style << " " << c.height;
    }
}

TEST(Slider, AVerticalSliderRunsFromTheBottomUp)
{
    HostedSlider s(40, 200, [](CQXSliderCtrl& c) {
        c.SetVertical(TRUE);
        c.SetRange(10, 20);
        c.SetPos(10);
    });
    const auto& l = s.slider->GetLayout();
    EXPECT_EQ(s.slider->ValueToPixel(10), l.yMin);
    EXPECT_EQ(s.slider->ValueToPixel(20), l.yMax);
    EXPECT_GT(l.yMin, l.yMax);
    // Thumb 1 is centred on yMin; a drag to the top reaches RangeMax.
    EXPECT_EQ(s.slider->ThumbCenter(1), l.yMin);
    s.Down({s.slider->GetLayout().thumbLeft + 5, l.yMin});
    s.Move({l.thumbLeft + 5, l.yMax - 20});
    s.Up({l.thumbLeft + 5, l.yMax - 20});
    EXPECT_EQ(s.slider->GetPos(), 20);
}

TEST(Slider, TheBuddyGetsTheFormattedPositionOnlyFromAFittingFormat)
{
    struct Case {
        const char* format;
        double divFactor;
        BOOL reverse;
        const char* text;
    };
    const Case cases[] = {
        {"%0.0f", 1.0, TRUE, "30"},       {"%0.1f %%", 2.0, FALSE, "35.0 %"},
        {"%d pcs", 0.0, FALSE, "70 pcs"}, {"%d of %d", 0.0, FALSE, "%d of %d"},
        {"%d", 1.0, FALSE, "%d"},         {"%s", 1.0, FALSE, "%s"},
        {"%f %f", 1.0, FALSE, "%f %f"},
    };
    for (const Case& c : cases) {
        qxtest::ControlHost host;
        const HWND edit = host.Child("EDIT", 0, 10, 100, 80, 20, 5, "before");
        ComPtr<CQXSliderCtrl> slider = NewSlider();
        slider->SetDivFactor(c.divFactor);
        slider->SetReverseValues(c.reverse);
        slider->SetPos(c.reverse ? 30 : 70);
        slider->SetBuddy(edit);
        slider->SetFormatString(c.format);
        EXPECT_EQ(qxtest::WindowTextOf(edit), c.text) << c.format;
    }
}

TEST(Slider, ABuddyThatIsNoWindowGetsNothingAndTheAutoBuddyIsTheNextSibling)
{
    qxtest::ControlHost host;
    ComPtr<CQXSliderCtrl> slider = NewSlider();
    const RECT r{10, 10, 244, 50};
    HWND hwnd = nullptr;
    ASSERT_EQ(slider->CtlCreateWindow(host.hwnd, &r, 77, WS_CHILD | WS_VISIBLE, &hwnd), S_OK);
    const HWND sibling = host.Child("EDIT", 0, 10, 100, 80, 20, 5, "keep");
    // The sibling that follows the slider in its parent's child order.
    SetWindowPos(sibling, hwnd, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ASSERT_EQ(GetWindow(hwnd, GW_HWNDNEXT), sibling);
    slider->SetAutoBuddy(TRUE);
    slider->SetBuddy(reinterpret_cast<HWND>(static_cast<uintptr_t>(0x5EED)));
    slider->SetPos(40);
    EXPECT_EQ(qxtest::WindowTextOf(sibling), "keep");
    slider->SetBuddy(nullptr);
    slider->SetPos(41);
    EXPECT_EQ(qxtest::WindowTextOf(sibling), "41");
    slider->CtlClose();
}

} // namespace
