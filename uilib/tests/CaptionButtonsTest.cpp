#include "uilib/CaptionButtons.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/core/Wnd.h"
#include "platform/gui/Surface.h"
#include "platform/gui/Windows.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "uilib/ColorScheme.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kInactiveFace = RGB(127, 127, 127);
constexpr COLORREF kInactivePen = RGB(200, 200, 200);

CColorScheme Scheme()
{
    CColorScheme s(0.8, 0.6);
    const COLORREF base = RGB(90, 120, 160);
    s.Build(0, &base);
    return s;
}

bool Near(COLORREF a, COLORREF b, int tolerance = 6)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance &&
           std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// Close at the right, the others to its left overlapping by one pixel, as the owners lay them out.
void LayOut(CCaptionButtons& set, bool max, bool min, bool help, int top = 10)
{
    set.SetPresent(kCaptionClose, TRUE);
    set.SetRect(kCaptionClose, CRect(130, top, 178, top + 20));
    int left = 130;
    const bool present[4] = {true, max, min, help};
    for (int i = 1; i < 4; ++i) {
        if (!present[i]) continue;
        set.SetPresent(i, TRUE);
        set.SetRect(i, CRect(left - 30, top, left + 1, top + 20));
        left -= 30;
    }
}

} // namespace

TEST(CaptionButtons, OnlyCloseOwnsItsRightMostColumn)
{
    CCaptionButtons set;
    set.SetPresent(kCaptionClose, TRUE);
    set.SetRect(kCaptionClose, CRect(200, 10, 248, 30));
    set.SetPresent(kCaptionMaximize, TRUE);
    set.SetRect(kCaptionMaximize, CRect(100, 10, 130, 30));
    const struct {
        int index, x, y;
        BOOL hit;
    } cases[] = {
        {kCaptionAnyButton, 129, 20, FALSE}, // maximise's right-most column
        {kCaptionMaximize, 128, 20, TRUE},   {kCaptionAnyButton, 100, 10, TRUE},
        {kCaptionAnyButton, 247, 20, TRUE}, // close's right-most column
        {kCaptionClose, 248, 20, FALSE},     {kCaptionAnyButton, 150, 20, FALSE},
        {kCaptionAnyButton, 210, 30, FALSE}, {5, 210, 20, FALSE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(set.HitTest(c.index, c.x, c.y), c.hit) << c.index << " at " << c.x << "," << c.y;
}

TEST(CaptionButtons, AnIndexOutsideTheSetAnswersNothing)
{
    CCaptionButtons set;
    EXPECT_TRUE(set.IsRectEmpty(kCaptionHelp));
    set.SetRect(kCaptionHelp, CRect(1, 2, 3, 4));
    EXPECT_FALSE(set.IsRectEmpty(kCaptionHelp));
    EXPECT_TRUE(set.IsRectEmpty(4));
    EXPECT_TRUE(set.GetRect(4).IsRectNull());
    EXPECT_TRUE(set.GetRect(-1).IsRectNull());
    EXPECT_EQ(set.GetButton(4), nullptr);
    EXPECT_EQ(set.GetButton(2)->Kind, kCaptionMinimize);
    EXPECT_FALSE(set.IsPresent(7));
    set.SetPresent(7, TRUE); // ignored
    set.OffsetRect(kCaptionHelp, 10, 1);
    EXPECT_EQ(set.GetRect(kCaptionHelp), CRect(11, 3, 13, 5));
    set.ResetLayout();
    EXPECT_TRUE(set.IsRectEmpty(kCaptionHelp));
}

TEST(CaptionButtons, LeftmostIsTheHighestPresentKind)
{
    const struct {
        bool close, max, min, help;
        int leftmost;
    } cases[] = {
        {false, false, false, false, -1}, {true, false, false, false, 0}, {true, true, false, false, 1},
        {true, true, true, false, 2},     {true, false, false, true, 3},  {false, true, false, false, 1},
    };
    for (const auto& c : cases) {
        CCaptionButtons set;
        set.SetPresent(0, c.close);
        set.SetPresent(1, c.max);
        set.SetPresent(2, c.min);
        set.SetPresent(3, c.help);
        EXPECT_EQ(set.GetLeftmost(), c.leftmost);
    }
}

TEST(CaptionButtons, TheUnionReachesUpTenPixelsOrFourForToolWindows)
{
    CCaptionButtons set;
    LayOut(set, true, true, false);
    CRect u;
    set.GetUnionRect(&u, FALSE);
    EXPECT_EQ(u, CRect(70, 10, 178, 30));
    set.GetUnionRect(&u, TRUE);
    EXPECT_EQ(u.top, 0);
    set.SetStyle(nullptr, TRUE);
    set.GetUnionRect(&u, TRUE);
    EXPECT_EQ(u.top, 6);
    set.SetPresent(kCaptionMinimize, FALSE);
    set.GetUnionRect(&u, FALSE);
    EXPECT_EQ(u.left, 100);
}

TEST(CaptionButtons, LeavingThePressedCloseButtonReleasesIt)
{
    const CColorScheme scheme = Scheme();
    CCaptionButtons set;
    LayOut(set, true, false, false);
    EXPECT_TRUE(set.TrackPress(150, 20, nullptr, TRUE, scheme));
    EXPECT_TRUE(set.GetButton(kCaptionClose)->Pressed);
    EXPECT_FALSE(set.GetButton(kCaptionMaximize)->Pressed);
    EXPECT_FALSE(set.TrackPress(151, 20, nullptr, TRUE, scheme)); // nothing changed

    EXPECT_TRUE(set.TrackHover(155, 21, nullptr, TRUE, scheme));
    EXPECT_TRUE(set.GetButton(kCaptionClose)->Hover);
    EXPECT_TRUE(set.GetButton(kCaptionClose)->Pressed);

    EXPECT_TRUE(set.TrackHover(110, 20, nullptr, TRUE, scheme)); // onto maximise
    EXPECT_FALSE(set.GetButton(kCaptionClose)->Pressed);
    EXPECT_FALSE(set.GetButton(kCaptionClose)->Hover);
    EXPECT_TRUE(set.GetButton(kCaptionMaximize)->Hover);

    EXPECT_TRUE(set.ClearHover(nullptr, TRUE, scheme));
    EXPECT_FALSE(set.GetButton(kCaptionMaximize)->Hover);
    EXPECT_FALSE(set.ClearHover(nullptr, TRUE, scheme));
    EXPECT_FALSE(set.ClearPressed(nullptr, TRUE, scheme));
}

TEST(CaptionButtons, AbsentButtonsAreNotTracked)
{
    const CColorScheme scheme = Scheme();
    CCaptionButtons set;
    LayOut(set, true, false, false);
    set.SetPresent(kCaptionMaximize, FALSE);
    EXPECT_FALSE(set.TrackPress(110, 20, nullptr, TRUE, scheme));
    EXPECT_FALSE(set.GetButton(kCaptionMaximize)->Pressed);
}

TEST(CaptionButtons, SeparatorsSitAtTheRightEdgeOfEachButtonLeftOfAnother)
{
    const CColorScheme scheme = Scheme();
    {
        CCaptionButtons set;
        LayOut(set, false, false, true); // help (100..131) beside close
        qxtest::MemoryCanvas canvas(200, 40);
        set.DrawFrame(CDC::FromHandle(canvas.dc()), TRUE, scheme);
        EXPECT_EQ(canvas.at(130, 20), scheme.Dark);
        EXPECT_EQ(canvas.at(120, 20), kWhite);
        EXPECT_EQ(canvas.at(115, 29), scheme.Dark); // the outline's bottom edge
    }
    {
        CCaptionButtons set;
        LayOut(set, true, true, false); // minimise 70..101, maximise 100..131
        qxtest::MemoryCanvas canvas(200, 40);
        set.DrawFrame(CDC::FromHandle(canvas.dc()), TRUE, scheme);
        EXPECT_EQ(canvas.at(130, 20), scheme.Dark);
        EXPECT_EQ(canvas.at(100, 20), scheme.Dark);
        EXPECT_EQ(canvas.at(115, 20), kWhite);
    }
    {
        CCaptionButtons set; // close alone: the outline only
        LayOut(set, false, false, false);
        qxtest::MemoryCanvas canvas(200, 40);
        set.DrawFrame(CDC::FromHandle(canvas.dc()), TRUE, scheme);
        EXPECT_EQ(canvas.at(130, 20), scheme.Dark);
        EXPECT_EQ(canvas.at(131, 20), kWhite);
        EXPECT_EQ(canvas.at(177, 20), scheme.Dark);
    }
}

TEST(CaptionButtons, AnInactiveOwnerDrawsFlatGreyFacesAndLightGreyOutlines)
{
    const CColorScheme scheme = Scheme();
    CCaptionButtons set;
    LayOut(set, true, false, false);
    qxtest::MemoryCanvas canvas(200, 40);
    CDC* dc = CDC::FromHandle(canvas.dc());
    stCaptionButton* max = set.GetButton(kCaptionMaximize);
    stCaptionButton* close = set.GetButton(kCaptionClose);
    max->Draw(dc, FALSE, scheme);
    close->Draw(dc, FALSE, scheme);
    set.DrawFrame(dc, FALSE, scheme);
    EXPECT_EQ(canvas.at(103, 12), kInactiveFace);
    EXPECT_EQ(canvas.at(103, 27), kInactiveFace);
    EXPECT_EQ(canvas.at(133, 27), kInactiveFace);
    EXPECT_EQ(canvas.at(130, 20), kInactivePen); // separator
    EXPECT_EQ(canvas.at(150, 29), kInactivePen); // outline

    // Hover and press change the face even while inactive.
    max->Hover = TRUE;
    max->Draw(dc, FALSE, scheme);
    EXPECT_NE(canvas.at(103, 12), kInactiveFace);
    EXPECT_TRUE(Near(canvas.at(102, 11), scheme.Lighter)) << std::hex << canvas.at(102, 11);
    max->Hover = FALSE;
    max->Pressed = TRUE;
    max->Draw(dc, FALSE, scheme);
    EXPECT_TRUE(Near(canvas.at(102, 11), scheme.Base)) << std::hex << canvas.at(102, 11);
    EXPECT_TRUE(Near(canvas.at(102, 27), scheme.Dark, 12)) << std::hex << canvas.at(102, 27);
}

TEST(CaptionButtons, AnActiveNormalFaceIsAGlassGradient)
{
    const CColorScheme scheme = Scheme();
    CCaptionButtons set;
    LayOut(set, false, true, false);
    qxtest::MemoryCanvas canvas(200, 40);
    stCaptionButton* min = set.GetButton(kCaptionMinimize);
    min->Draw(CDC::FromHandle(canvas.dc()), TRUE, scheme);
    const COLORREF upper = BlendColors(scheme.Light, scheme.Base, 0.2);
    EXPECT_TRUE(Near(canvas.at(102, 11), upper)) << std::hex << canvas.at(102, 11);
    // The pale rim: the face's first column is the colour blended halfway to white.
    EXPECT_TRUE(Near(canvas.at(101, 12), BlendColors(upper, kWhite, 0.5))) << std::hex << canvas.at(101, 12);
    EXPECT_EQ(canvas.at(100, 12), kWhite); // left of the face
    // The minimise bar from the middle down five pixels, outlined in Dark.
    EXPECT_EQ(canvas.at(115, 20), scheme.Dark);
    EXPECT_EQ(canvas.at(115, 24), scheme.Dark);
    EXPECT_TRUE(Near(canvas.at(115, 22), BlendColors(scheme.PaleTint, scheme.Tint, 0.5), 20));
}

TEST(CaptionButtons, TheCloseButtonIsRedWhatEverTheScheme)
{
    const CColorScheme scheme = Scheme();
    CCaptionButtons set;
    LayOut(set, false, false, false);
    qxtest::MemoryCanvas canvas(200, 40);
    stCaptionButton* close = set.GetButton(kCaptionClose);
    close->Draw(CDC::FromHandle(canvas.dc()), TRUE, scheme);
    const COLORREF c0 = BlendColors(scheme.Base, RGB(0, 0, 0), 0.5);
    const COLORREF c3 = BlendColors(RGB(255, 0, 0), c0, 0.4);
    EXPECT_TRUE(Near(canvas.at(133, 19), c3)) << std::hex << canvas.at(133, 19); // the lower half's top
    EXPECT_GT(GetRValue(canvas.at(133, 21)), GetBValue(canvas.at(133, 21)) + 50);
}

TEST(CaptionButtons, ToolWindowButtonsHaveTheirOwnOutlinesAndNoGroup)
{
    const CColorScheme scheme = Scheme();
    CCaptionButtons set;
    LayOut(set, false, false, true);
    set.SetStyle(nullptr, TRUE);
    set.BuildRegion();
    EXPECT_EQ(set.m_pOutlineRgn, nullptr);
    qxtest::MemoryCanvas canvas(200, 40);
    CDC* dc = CDC::FromHandle(canvas.dc());
    set.DrawFrame(dc, TRUE, scheme);
    EXPECT_EQ(canvas.at(150, 29), kWhite);
    set.GetButton(kCaptionHelp)->Draw(dc, TRUE, scheme);
    EXPECT_EQ(canvas.at(115, 10), scheme.Dark); // its own rounded outline
    EXPECT_EQ(canvas.at(100, 20), scheme.Dark);
}

TEST(CaptionButtons, TheOutlineRegionIsBuiltOnceAndDroppedWithTheLayout)
{
    CCaptionButtons set;
    LayOut(set, true, false, false);
    set.BuildRegion();
    ASSERT_NE(set.m_pOutlineRgn, nullptr);
    CRgn* first = set.m_pOutlineRgn;
    set.BuildRegion();
    EXPECT_EQ(set.m_pOutlineRgn, first);
    // Rounded at the bottom corners only: the top reaches 10 pixels above the buttons.
    EXPECT_TRUE(set.m_pOutlineRgn->PtInRegion(100, 10));
    EXPECT_FALSE(set.m_pOutlineRgn->PtInRegion(100, 30));
    EXPECT_TRUE(set.m_pOutlineRgn->PtInRegion(140, 29));
    set.ResetLayout();
    EXPECT_EQ(set.m_pOutlineRgn, nullptr);
}

namespace {

class CaptionButtonsInWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            m_owner.CreateEx(0, nullptr, "Owner", WS_POPUP | WS_VISIBLE, 20, 20, 200, 60, nullptr, nullptr));
        PumpUntilIdle();
    }
    void TearDown() override
    {
        if (m_owner.GetSafeHwnd()) m_owner.DestroyWindow();
        PumpUntilIdle();
    }
    COLORREF At(int x, int y) const { return QxWindowSurface(m_owner.m_hWnd)->Pixel(x, y); }
    CWnd m_owner;
};

} // namespace

TEST_F(CaptionButtonsInWindow, HoverRedrawsOnlyTheButtonItEntersAndLeaves)
{
    const CColorScheme scheme = Scheme();
    CCaptionButtons set;
    LayOut(set, true, false, false);
    set.PaintAll(&m_owner, TRUE, scheme);
    EXPECT_EQ(QxOutstandingWindowDCs(), 0);
    const COLORREF normal = At(102, 11);
    EXPECT_TRUE(Near(normal, BlendColors(scheme.Light, scheme.Base, 0.2))) << std::hex << normal;
    EXPECT_EQ(At(130, 20), scheme.Dark);

    EXPECT_TRUE(set.TrackHover(110, 20, &m_owner, TRUE, scheme));
    EXPECT_TRUE(Near(At(102, 11), scheme.Lighter)) << std::hex << At(102, 11);
    EXPECT_TRUE(set.ClearHover(&m_owner, TRUE, scheme));
    EXPECT_EQ(At(102, 11), normal);
    EXPECT_EQ(QxOutstandingWindowDCs(), 0);
}

TEST_F(CaptionButtonsInWindow, TheMaximiseButtonFollowsTheOwnersZoomedState)
{
    const CColorScheme scheme = Scheme();
    CCaptionButtons set;
    LayOut(set, true, false, false);
    set.PaintAll(&m_owner, TRUE, scheme);
    EXPECT_FALSE(set.GetButton(kCaptionMaximize)->Zoomed);
    m_owner.ShowWindow(SW_MAXIMIZE);
    PumpUntilIdle();
    set.PaintAll(&m_owner, TRUE, scheme);
    EXPECT_TRUE(set.GetButton(kCaptionMaximize)->Zoomed);
}
