#include "servers/zevaviews/GraphCtrl.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Messages.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Windows.h"
#include "servers/viewtest/SolutionDoubles.h"
#include "servers/zevaviews/ZEVAViewsResource.h"
#include "uilib/MenuExt.h"

namespace {

constexpr COLORREF kStripBlack = RGB(0, 0, 0);
constexpr COLORREF kStripRed = RGB(255, 0, 0);
constexpr COLORREF kStripBlue = RGB(0, 0, 255);

// The strip chart's parent: records the menu preparations and the commands it receives.
class StripChartParent : public CWnd {
public:
    std::vector<LPARAM> cookies;
    std::vector<UINT> commands;

protected:
    LRESULT OnPrepare(WPARAM, LPARAM lParam)
    {
        cookies.push_back(lParam);
        return 0;
    }
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        commands.push_back(LOWORD(wParam));
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(StripChartParent, CWnd)
ON_MESSAGE(UM_PREPAREPOPUPMENU, &StripChartParent::OnPrepare)
END_MESSAGE_MAP()

class StripChartTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 120, kHeight = 50;
    void SetUp() override
    {
        ASSERT_TRUE(
            parent.CreateEx(0, nullptr, "strip", WS_POPUP | WS_VISIBLE, 50, 60, 300, 200, nullptr, nullptr));
        ASSERT_TRUE(chart.CreateEx(0, "CGraphCtrl", "", WS_CHILD | WS_VISIBLE, 20, 30, kWidth, kHeight,
                                   parent.m_hWnd, nullptr));
        chart.SetBackgroundColor(kStripBlack);
        chart.m_bHorzLines = FALSE;
        chart.m_bVertLines = FALSE;
        chart.PrepareBuffer();
    }
    void TearDown() override
    {
        QxSetModalHook({});
        chart.DestroyWindow();
        parent.DestroyWindow();
        PumpUntilIdle();
    }
    COLORREF At(int x, int y) { return chart.m_MemDC.GetPixel(x, y); }
    // Sets a value twice, so that the segment runs level at it.
    void Hold(int slot, int value)
    {
        chart.SetLineValue(slot, value);
        chart.SetLineValue(slot, value);
    }

    StripChartParent parent;
    CGraphCtrl chart{10};
};

} // namespace

TEST(StripChartLines, ACapacityOfTenTakesNineLinesAndTheValuesSwapThroughTheSlots)
{
    CGraphCtrl chart(10);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(chart.AddLine(RGB(i, 0, 0), 100, 0), i);
    EXPECT_EQ(chart.AddLine(RGB(9, 0, 0), 100, 0), -1);
    EXPECT_EQ(chart.GetLineCount(), 9);
    EXPECT_EQ(chart.FindLine(4), 4);
    EXPECT_EQ(chart.FindLine(9), -1);
    EXPECT_EQ(chart.SetLineValue(2, 30), 0);
    EXPECT_EQ(chart.SetLineValue(2, 45), 30);
    EXPECT_EQ(chart.GetLine(2)->previous, 30);
    EXPECT_EQ(chart.SetLineValue(9, 1), 0) << "an index past the lines changes nothing";
    EXPECT_EQ(CGraphCtrl(0).FindLine(0), -1);
}

TEST(StripChartLines, ResetErrorLinesScalesFromTheNetworkOrTheFixedRange)
{
    auto* net = new viewtest::SolutionNet;
    net->AddRef();
    net->testErrorMax = 0.05f; // 5.5 is raised to the least maximum of 10
    net->evalErrorMax = 0.5f;
    net->highError = 1.0f;
    CCOMContainer withNet, none;
    (withNet.m_pSynaptor = net)->AddRef();
    const struct {
        CCOMContainer* container;
        BOOL fixed;
        int maxima[3];
    } cases[] = {
        {&withNet, FALSE, {10, 55, 110}},
        {&withNet, TRUE, {50, 50, 50}},
        {&none, FALSE, {50, 50, 50}},
    };
    for (const auto& c : cases) {
        CGraphCtrl chart(10);
        chart.AddLine(0, 1, 0);
        chart.m_nRange = 5;
        chart.m_bFixedRange = c.fixed;
        chart.ResetErrorLines(c.container);
        ASSERT_EQ(chart.GetLineCount(), 3);
        const COLORREF colors[3] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(255, 255, 0)};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(chart.GetLine(i)->maximum, c.maxima[i]) << "line " << i << " fixed " << c.fixed;
            EXPECT_EQ(chart.GetLine(i)->minimum, 0);
            EXPECT_EQ(chart.GetLine(i)->color, colors[i]);
        }
    }
    withNet.ReleaseAll();
    net->Release();
}

TEST_F(StripChartTest, TheMaximumIsDrawnOnTheTopRowAndZeroOnTheBottomRowAtTheRightEdge)
{
    const int top = chart.AddLine(kStripRed, 80, 0);
    const int bottom = chart.AddLine(kStripBlue, 80, 0);
    Hold(top, 80);
    Hold(bottom, 0);
    chart.Advance();
    EXPECT_EQ(At(kWidth - 1, 0), kStripRed);
    EXPECT_EQ(At(kWidth - 5, 0), kStripRed);
    EXPECT_EQ(At(kWidth - 1, kHeight - 1), kStripBlue);
    EXPECT_EQ(At(kWidth - 1, kHeight / 2), kStripBlack);
    EXPECT_EQ(At(kWidth - 6, 0), kStripBlack) << "one step is 4 pixels and its starting column";
}

TEST_F(StripChartTest, EachStepMovesThePictureFourPixelsLeft)
{
    const int slot = chart.AddLine(kStripRed, 80, 0);
    Hold(slot, 80);
    chart.Advance();
    EXPECT_EQ(At(kWidth - 9, 0), kStripBlack);
    Hold(slot, 0);
    chart.Advance();
    EXPECT_EQ(At(kWidth - 9, 0), kStripRed) << "the first step's segment moved left";
    EXPECT_EQ(At(kWidth - 1, 0), kStripBlack);
    EXPECT_EQ(At(kWidth - 1, kHeight - 1), kStripRed);
}

TEST_F(StripChartTest, ALineWithoutARangeDrawsZeroAtTheBottom)
{
    const int slot = chart.AddLine(kStripRed, 0, 0);
    Hold(slot, 0);
    chart.Advance();
    EXPECT_EQ(At(kWidth - 1, kHeight - 1), kStripRed);
}

TEST_F(StripChartTest, TheGridHatchesEveryStripAndAVerticalLineStandsEverySecondStep)
{
    chart.m_bHorzLines = TRUE;
    chart.m_bVertLines = TRUE;
    chart.Advance();
    chart.Advance();
    // The hatch leaves the background between its lines.
    int grid = 0, back = 0;
    for (int y = 0; y < kHeight; ++y) {
        const COLORREF c = At(kWidth - 2, y);
        grid += c == kGraphGridColor;
        back += c == kStripBlack;
    }
    EXPECT_GT(grid, 2);
    EXPECT_GT(back, kHeight / 2);
    // Of the last two steps exactly one drew the vertical line at its strip's left.
    auto vertical = [&](int x) {
        for (int y = 0; y < kHeight; ++y)
            if (At(x, y) != kGraphGridColor) return false;
        return true;
    };
    EXPECT_NE(vertical(kWidth - 4), vertical(kWidth - 8));
}

TEST_F(StripChartTest, TheContextMenuKeyOpensAtTheCornerAndThePickedCommandGoesToTheTarget)
{
    chart.SetContextMenu(TRUE, IDR_ERROR_GRAPH_MENU, nullptr);
    POINT opened{};
    QxSetModalHook([&](HWND popup) {
        RECT r{};
        GetWindowRect(popup, &r);
        opened = POINT{r.left, r.top};
        PostMessage(popup, WM_KEYDOWN, VK_DOWN, 0);
        PostMessage(popup, WM_KEYDOWN, VK_RETURN, 0);
    });
    chart.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(chart.m_hWnd), MAKELPARAM(-1, -1));
    QxSetModalHook({});
    PumpUntilIdle();
    POINT corner{0, 0};
    ClientToScreen(chart.m_hWnd, &corner);
    EXPECT_EQ(opened.x, corner.x + 5);
    EXPECT_EQ(opened.y, corner.y + 5);
    ASSERT_EQ(parent.cookies.size(), 1u);
    EXPECT_EQ(parent.cookies[0], static_cast<LPARAM>(chart.m_nMenuCookie));
    ASSERT_EQ(parent.commands.size(), 1u);
    EXPECT_EQ(parent.commands[0], static_cast<UINT>(ID_ERROR_GRAPH_FIXED_RANGE));
    // A disabled menu opens nothing.
    chart.SetContextMenu(FALSE, IDR_ERROR_GRAPH_MENU, nullptr);
    bool shown = false;
    QxSetModalHook([&](HWND) { shown = true; });
    chart.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(chart.m_hWnd), MAKELPARAM(-1, -1));
    QxSetModalHook({});
    EXPECT_FALSE(shown);
}
