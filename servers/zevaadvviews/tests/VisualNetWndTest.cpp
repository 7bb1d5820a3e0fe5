/*
 * Checks how CVisualNetWnd turns a network into circles and lines, by reading pixels from its
 * memory bitmap. Net rewrites the first solution's network, DrawSolution requests a drawing and
 * waits for the worker, and At and CountInRow then look at the result. The expected positions
 * follow from the window's fixed size of 610 x 410 and its plain white background. The other tests
 * cover the weight line calculation, requests made while the window is hidden or drawing, and the
 * state of the menu items.
 */
#include "servers/zevaadvviews/VisualNetWnd.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/core/MessageBoxHook.h"
#include "platform/core/Messages.h"
#include "platform/core/Sync.h"
#include "servers/viewtest/ViewHarness.h"
#include "servers/zevaadvviews/ZEVAAdvViewsResource.h"
#include "servers/zevaadvviews/tests/InputEvaluationFixture.h"
#include "uilib/ColorScheme.h"
#include "uilib/MenuExt.h"

namespace {

// The background set in SetUp with the gradient off, so a pixel nothing was drawn on has exactly
// this colour.
constexpr COLORREF kWhite = RGB(255, 255, 255);

// A positive weight is measured against the maximum and a negative one against the minimum. The
// widths fit 10 x share - 2: a share of 0.5 gives 3, 0.3 gives 1 and 0 gives -2.
TEST(SignificantWeights, ColourAndWidthFollowTheWeightsShareOfItsSign)
{
    const struct {
        float w, minimum, maximum;
        COLORREF color;
        int width;
    } cases[] = {
        {1.0f, -1.0f, 1.0f, kPositiveWeightColor, 8},
        {0.5f, -1.0f, 1.0f, BlendColors(0, kPositiveWeightColor, 0.5), 3},
        {0.3f, -1.0f, 1.0f, BlendColors(0, kPositiveWeightColor, 0.3), 1},
        {-0.5f, -1.0f, 1.0f, BlendColors(0, kNegativeWeightColor, 0.5), 3},
        {-1.0f, -1.0f, 1.0f, kNegativeWeightColor, 8},
        // A maximum of 0: the fraction 0, nothing drawn.
        {0.0f, -1.0f, 0.0f, RGB(0, 0, 0), -2},
    };
    for (const auto& c : cases) {
        const TWeightLine line = SignificantWeightLine(c.w, c.minimum, c.maximum);
        EXPECT_EQ(line.color, c.color) << c.w;
        EXPECT_EQ(line.width, c.width) << c.w;
    }
}

class VisualNetWndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(h.ready);
        previousHook = SetMessageBoxHook([this](const MessageBoxCall&) { return ++boxes, IDOK; });
        e.optimizer->MakeNets(2, {5, 7, 9});
        // The size is part of the tests: changing 610 x 410 moves the pixel positions they read.
        // Nothing set up here counts as a drawing, so GetDrawings starts from 0.
        ASSERT_TRUE(wnd.CreateEx(0, CVisualNetWnd::kClassName, "", WS_CHILD | WS_VISIBLE, 0, 0, 610, 410,
                                 h.parent.m_hWnd, reinterpret_cast<HMENU>(IDC_VISUALNET_DRAWING)));
        wnd.Initialize(&h.progMngr, &e.container);
        wnd.SetBkColor(kWhite);
        wnd.m_bGradient = FALSE;
        wnd.ResizeMemoryDC(FALSE);
        wnd.SetSignificantOnly(TRUE);
    }
    void TearDown() override
    {
        wnd.WaitForWorker();
        SetMessageBoxHook(previousHook);
        PumpUntilIdle();
    }
    // Changes solution 0 in place, so the worker must be idle. layer1 needs inputs x hidden
    // weights and layer2 hidden x outputs. The reference lets a caller change one more field.
    inputeval::EvalNet& Net(int inputs, int hidden, int outputs, std::vector<float> layer1,
                            std::vector<float> layer2)
    {
        inputeval::EvalNet& net = *e.optimizer->nets[0];
        net.inputs = inputs, net.hidden = hidden, net.outputs = outputs;
        net.layer1 = std::move(layer1);
        net.layer2 = std::move(layer2);
        return net;
    }
    void DrawSolution(int solution)
    {
        wnd.RequestDraw(solution);
        wnd.WaitForWorker();
        PumpUntilIdle();
    }
    COLORREF At(int x, int y) { return wnd.m_MemDC.GetPixel(x, y); }
    // Both ends count, so 340 to 370 covers 31 pixels. Counting over a span spares the tests from
    // knowing the exact edges of a slanted line.
    int CountInRow(int y, int x0, int x1, COLORREF color)
    {
        int n = 0;
        for (int x = x0; x <= x1; ++x)
            n += At(x, y) == color ? 1 : 0;
        return n;
    }

    viewtest::ViewHarness h;
    inputeval::EvalEngines e;
    CVisualNetWnd wnd;
    MessageBoxHook previousHook;
    int boxes = 0;
};

TEST_F(VisualNetWndTest, TenInputsFitCirclesOfFortyAndOneOutputIsCentred)
{
    // The centres read below fit 5 + 600 / (n + 1): about 59 for the first of ten inputs, 125 for
    // the first of four hidden neurons and 305 for a single output.
    Net(10, 4, 1, std::vector<float>(40, 0.0f), std::vector<float>(4, 0.0f));
    DrawSolution(0);
    EXPECT_EQ(wnd.GetDiameter(), 40.0);
    // The first input's circle: 39..79 across, 10..50 down; a diameter of 57 would reach y 52.
    EXPECT_EQ(At(59, 30), kInputNeuronColor);
    EXPECT_EQ(At(59, 52), kWhite);
    EXPECT_EQ(At(125, 195), kHiddenNeuronColor);
    // The one output sits at half the 610-pixel width, on the bottom margin.
    EXPECT_EQ(At(305, 380), kOutputNeuronColor);
    // With a radius of 20, 19 pixels left of the centre is inside the circle and 22 is outside.
    EXPECT_EQ(At(305 - 19, 380), kOutputNeuronColor);
    EXPECT_EQ(At(305 - 22, 380), kWhite);
    EXPECT_EQ(boxes, 0);
}

TEST_F(VisualNetWndTest, SignificantWeightsOnlyAreDrawnByColourAndWidth)
{
    // Inputs at x 205 and 405 (bottom y 49), the hidden neuron's top at (305, 176): at y 112 the
    // second input's line crosses x 355.
    const COLORREF half = BlendColors(0, kPositiveWeightColor, 0.5);
    Net(2, 1, 1, {1.0f, 0.5f}, {0.0f});
    DrawSolution(0);
    // The line runs 100 across over 127 down, so a row cuts it at about 1.27 times its width: 3
    // becomes nearly 4, and the full weight's 8 about 10.
    const int width = CountInRow(112, 340, 370, half);
    EXPECT_GE(width, 3);
    EXPECT_LE(width, 5);
    EXPECT_EQ(CountInRow(112, 240, 270, kPositiveWeightColor) >= 8, true);
    // A share of 0.3 has width 1 in the table above, and such a line is left out: the whole span
    // stays white.
    Net(2, 1, 1, {1.0f, 0.3f}, {0.0f});
    DrawSolution(0);
    EXPECT_EQ(CountInRow(112, 340, 370, kWhite), 31);
}

TEST_F(VisualNetWndTest, AllConnectionsAreThinLinesInOneColourPerLayer)
{
    Net(2, 1, 1, {1.0f, 0.3f}, {0.7f});
    wnd.SetSignificantOnly(FALSE);
    DrawSolution(0);
    // The weight of 0.3 is drawn in this mode, as thin as the others. A slanted line one pixel
    // wide covers one or two pixels of a row.
    const int inputLinks = CountInRow(112, 340, 370, kInputLinkColor);
    EXPECT_GE(inputLinks, 1);
    EXPECT_LE(inputLinks, 2);
    EXPECT_GE(CountInRow(112, 240, 270, kInputLinkColor), 1);
    // The hidden neuron's bottom (305, 214) down to the output's top (305, 361).
    EXPECT_EQ(At(305, 290), kOutputLinkColor);
    EXPECT_EQ(At(307, 290), kWhite);
}

TEST_F(VisualNetWndTest, AnUntrainedNetworkShowsTheNotTrainedBox)
{
    Net(2, 1, 1, {1.0f, 0.5f}, {0.0f}).trainCount = 0;
    DrawSolution(0);
    // 150 x 60 at ((610 - 150) / 2, (410 - 60) / 4).
    EXPECT_EQ(At(232, 89), RGB(0, 0, 0));
    int red = 0;
    for (int y = 87; y < 147; ++y)
        red += CountInRow(y, 230, 379, 0x0000FF);
    EXPECT_GT(red, 20);
    // The drawing is still there.
    EXPECT_EQ(At(205, 30), kInputNeuronColor);
}

TEST_F(VisualNetWndTest, WithoutInputsAndHiddenNeuronsNothingIsDrawn)
{
    Net(0, 0, 1, {}, {});
    DrawSolution(0);
    EXPECT_EQ(wnd.GetDiameter(), 0.0);
    // Row 380 is where the output's centre would be. The network has one output, but without the
    // other layers it gets no circle.
    EXPECT_EQ(CountInRow(380, 0, 609, kWhite), 610);
}

TEST_F(VisualNetWndTest, ARequestWhileHiddenDrawsNothingUntilShown)
{
    Net(2, 1, 1, {1.0f, 0.5f}, {0.0f});
    // Sets the state the window consults rather than hiding it. The request made meanwhile adds no
    // drawing later: after the second one the count is 1.
    wnd.m_nShowState = SW_HIDE;
    DrawSolution(1);
    EXPECT_EQ(wnd.GetDrawings(), 0);
    wnd.m_nShowState = SW_SHOW;
    DrawSolution(1);
    EXPECT_EQ(wnd.GetDrawings(), 1);
    EXPECT_EQ(wnd.GetDrawnSolution(), 1);
}

TEST_F(VisualNetWndTest, ARequestWrittenWhileTheWorkerDrawsIsDrawnAfterIt)
{
    Net(2, 1, 1, {1.0f, 0.5f}, {0.0f});
    CEvent release(FALSE, TRUE);
    std::atomic<bool> held{false}, first{true};
    // Holds the worker inside its first drawing, at the moment it reads the weights. The exchange
    // lets later reads pass, so the worker cannot stop a second time.
    e.optimizer->nets[0]->onWeights = [&] {
        if (!first.exchange(false)) return;
        held = true;
        WaitForSingleObject(release.m_hObject, INFINITE);
    };
    wnd.RequestDraw(0);
    ASSERT_TRUE(WaitServingSentMessages([&] { return held.load(); }, 1, 10000));
    // Arrives while solution 0 is still being drawn. WaitForWorker has to cover both drawings, as
    // nothing is pumped before the counts are read.
    wnd.RequestDraw(1);
    release.SetEvent();
    wnd.WaitForWorker();
    EXPECT_EQ(wnd.GetDrawings(), 2);
    EXPECT_EQ(wnd.GetDrawnSolution(), 1);
}

TEST_F(VisualNetWndTest, TheEvaluateItemsAreGreyedBeforeTwoGenerations)
{
    for (int generations : {1, 2}) {
        e.optimizer->generations = generations;
        // Loaded anew in each pass, so no greyed state carries over. GetMenuState returns all bits
        // set for an absent item, which would fail the pass with two generations.
        CMenuExt menu(nullptr, FALSE);
        ASSERT_TRUE(menu.LoadMenu(IDR_VISUAL_NET_MENU));
        wnd.PrepareMenu(menu);
        const HMENU items = menu.GetSubMenu(0)->GetSafeHmenu();
        for (UINT id : {ID_VISUALNET_EVALUATE_THIS, ID_VISUALNET_EVALUATE_BEST})
            EXPECT_EQ((::GetMenuState(items, id, MF_BYCOMMAND) & MF_GRAYED) != 0, generations < 2)
                << generations;
        // The tick reflects SetSignificantOnly(TRUE) from SetUp.
        EXPECT_TRUE(::GetMenuState(items, ID_VISUALNET_SIGNIFICANT_ONLY, MF_BYCOMMAND) & MF_CHECKED);
    }
}

} // namespace
