/*
 * Tests the grid of a network's first-layer weights through window messages, control captions and
 * the pixels of the plot, after a check of the input descriptor decoding. SetUp prepares the
 * profile, bars and network before a view exists; Open then creates the view and lets its worker
 * finish, so that tests look at a complete plot. Columns count from the right: the rightmost is
 * the first day, and within a day the input sequence runs backwards.
 */
#include "servers/zevaadvviews/View2DNetsWeights.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/core/MessageBoxHook.h"
#include "platform/core/Messages.h"
#include "platform/core/StockDispIds.h"
#include "platform/core/WinMessages.h"
#include "platform/module/Profile.h"
#include "servers/viewtest/ViewHarness.h"
#include "servers/zevaadvviews/IndicatorNames.h"
#include "servers/zevaadvviews/ZEVAAdvViewsImp.h"
#include "servers/zevaadvviews/ZEVAAdvViewsModule.h"
#include "servers/zevaadvviews/tests/PredictionGraphFixture.h"
#include "uilib/testing/FakeQXControls.h"

namespace {

TEST(InputDescriptorTest, PlainAndPackedIndicators)
{
    struct Case {
        int descriptor;
        int code, period, movingAverage;
    };
    // A packed descriptor holds the moving average from bit 24, the period from bit 16 and the
    // code in the low bits: 0x030E002C gives 3, 14 and 44. A plain code such as 116 decodes with
    // period and average 0.
    const Case cases[] = {
        {116, 116, 0, 0},
        {12, 12, 0, 0},
        {(3 << 24) | (14 << 16) | 44, 44, 14, 3},
        {(0 << 24) | (20 << 16) | 7, 7, 20, 0},
    };
    for (const Case& c : cases) {
        const TIndicatorRef ref = DecodeInputDescriptor(c.descriptor, TRUE);
        EXPECT_EQ(ref.code, c.code) << c.descriptor;
        EXPECT_EQ(ref.period, c.period) << c.descriptor;
        EXPECT_EQ(ref.movingAverage, c.movingAverage) << c.descriptor;
        EXPECT_EQ(ref.bars, 1);
    }
}

class View2DNetsWeightsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(h.ready);
        QxRegisterFakeQXControls();
        // Comes before the profile writes because it selects the registry key they go to.
        SetRegistryKey("Quarvex Tech");
        WriteProfileInt("View2DNetsWeights", "TrackCurrentNet", 0);
        // Written again for each test, since the unchecking test leaves 0 under this entry.
        WriteProfileInt("Settings", "ShowDayDividers", 1);
        e.book->MakeDaily(200);
        e.optimizer->population = 10;
        h.progMngr.SetSolutionSelection(10, 2);
        // 10 hidden neurons of 10 weights, 3 inputs a day.
        e.net->layer1.assign(100, 0.0f);
        // The weights run from -0.50 to 0.49, so the plot gets both signs.
        for (size_t i = 0; i < 100; ++i)
            e.net->layer1[i] = static_cast<float>(i) * 0.01f - 0.5f;
        e.net->sequence = {5, 7, 9};
        // Answers each message box with IDOK and counts it, so none waits for a user.
        previousHook = SetMessageBoxHook([this](const MessageBoxCall&) { return ++boxes, IDOK; });
    }
    void TearDown() override
    {
        // The worker has to finish before the view is destroyed. The view is null when a test did
        // not call Open.
        if (view) view->WaitForWorker();
        view.reset();
        SetMessageBoxHook(previousHook);
        PumpUntilIdle();
    }
    CView2DNetsWeights& Open()
    {
        view = std::make_unique<CView2DNetsWeights>();
        EXPECT_TRUE(
            view->CreateView(TAdvViewArgs{&h.parent, nullptr, &h.viewArea, &e.container, &h.progMngr}));
        Settle();
        return *view;
    }
    void Settle()
    {
        // The first pump handles messages already queued, the wait covers work they started, and
        // the second pump handles what that work posted.
        PumpUntilIdle();
        view->WaitForWorker();
        PumpUntilIdle();
    }
    static CString Caption(CWnd& control)
    {
        BSTR text = nullptr;
        control.GetProperty(DISPID_CAPTION, VT_BSTR, &text);
        CString out(text ? text : "");
        // The caller owns the returned BSTR; SysFreeString accepts null, so a missing caption
        // needs no branch.
        SysFreeString(text);
        return out;
    }
    CString Hover(CView2DNetsWeights& v, int column, int row)
    {
        // Sets the hovered cell directly and then sends the view the control's mouse-move message,
        // so no real pointer is needed. Column and row count from 0.
        v.GetPlot().m_Hover.nColumn = column;
        v.GetPlot().m_Hover.nRow = row;
        v.GetPlot().m_Hover.dValue = 0.12345;
        v.SendMessage(UM_CONTROLMOUSEMOVE, static_cast<WPARAM>(v.GetPlot().GetDlgCtrlID()), 0);
        return Caption(v.GetStats());
    }
    // The divider columns found along the middle row of the plot.
    std::vector<int> YellowColumns(CView2DNetsWeights& v)
    {
        CRect r;
        v.GetPlot().GetClientRect(&r);
        std::vector<int> xs;
        // Reads the plot's memory DC, so the result does not depend on what is visible on screen.
        for (int x = 0; x < r.right; ++x)
            if (v.GetPlot().m_MemDC.GetPixel(x, r.Height() / 2) == kDayDividerColor) xs.push_back(x);
        return xs;
    }

    viewtest::ViewHarness h;
    predgraph::Engines e;
    std::unique_ptr<CView2DNetsWeights> view;
    MessageBoxHook previousHook;
    int boxes = 0;
};

TEST_F(View2DNetsWeightsTest, DayDividersStandEveryThreeColumnsFromTheRight)
{
    CView2DNetsWeights& v = Open();
    ASSERT_EQ(v.GetWeightsPerNeuron(), 10);
    ASSERT_EQ(v.GetInputsPerBar(), 3);
    CRect r;
    v.GetPlot().GetClientRect(&r);
    const double w = v.GetPlot().m_dCellWidth;
    std::vector<int> expected;
    // Dividers stand 3, 6 and 9 columns from the right, leaving one column of an older day at the
    // left. Counting i down gives ascending x, the order of the scan. With cells 20 wide and a
    // right edge of 200, the positions are 19, 79 and 139.
    for (int i = 3; i >= 1; --i)
        expected.push_back(r.right - static_cast<int>(i * 3 * w + 0.5) - 1);
    EXPECT_EQ(YellowColumns(v), expected);
}

TEST_F(View2DNetsWeightsTest, HoveringTheRightmostColumnNamesTheFirstDayAndTheReversedFirstInput)
{
    CView2DNetsWeights& v = Open();
    // Column 9 is 0 steps from the right, hence day 1; row 1 is neuron 2.
    EXPECT_EQ(Hover(v, 9, 1), "1 Day, 2 Neuron = 0.12345");
    // The sequence 5, 7, 9 is read from its end, so the first input shown is 9.
    EXPECT_EQ(Caption(v.GetInput()), GetIndicatorName(DecodeInputDescriptor(9, FALSE)));
    // Column 0 is 9 steps from the right: 9 / 3 + 1 = day 4.
    EXPECT_EQ(Hover(v, 0, 0), "4 Day, 1 Neuron = 0.12345");

    e.book->intraday = 1;
    v.SendMessage(UM_DATALOADED, 0, 0);
    EXPECT_EQ(Hover(v, 9, 1), "1 Bar, 2 Neuron = 0.12345");
    EXPECT_EQ(Caption(v.GetDividers()), "Show Bar Dividers");
}

TEST_F(View2DNetsWeightsTest, AnIndicatorSetLargerThanTheSequenceStaysInBounds)
{
    CView2DNetsWeights& v = Open();
    e.book->indicatorSetCount = 8;
    v.ShowViewWindow(SW_HIDE); // the range is set up, no request replaces the count
    v.SendMessage(UM_FILEINITIALIZED, 0, 0);
    ASSERT_EQ(v.GetInputsPerBar(), 8);
    // Steps 3 to 7 from the right have no entry in the sequence of three, so the sweep passes
    // through each index that could overrun it.
    for (int column = 0; column < 10; ++column)
        Hover(v, column, 0);
    EXPECT_EQ(Hover(v, 4, 0), "1 Day, 1 Neuron = 0.12345"); // k = 5: beyond the 3 inputs
    EXPECT_EQ(Caption(v.GetInput()), "");
}

TEST_F(View2DNetsWeightsTest, UncheckingTheDividersReplotsWithoutLinesAndStoresIt)
{
    CView2DNetsWeights& v = Open();
    ASSERT_FALSE(YellowColumns(v).empty());
    v.GetDividers().SetProperty(1, VT_BOOL, FALSE);
    v.GetDividers().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    v.GetDividers().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    PumpUntilIdle();
    EXPECT_FALSE(v.IsShowingDividers());
    EXPECT_TRUE(YellowColumns(v).empty());
    // The default is 1, so a missing entry would fail the check as well.
    EXPECT_EQ(GetProfileInt("Settings", "ShowDayDividers", 1), 0);
}

TEST_F(View2DNetsWeightsTest, TheManagerOpensTheView)
{
    CZEVAAdvViewsImp imp;
    ASSERT_TRUE(
        imp.Initialize(&h.parent, &h.tree, &h.viewArea, &h.message, nullptr, &h.progMngr, &e.container));
    imp.AddViews();
    imp.SelectView(AdvViewId(3, 9), TRUE);
    auto* grid = dynamic_cast<CView2DNetsWeights*>(imp.GetView(kAdvSlotNetsWeights2D));
    ASSERT_NE(grid, nullptr);
    // Settle works on the fixture's own view, which stays null here, so the test waits on the
    // manager's grid directly.
    grid->WaitForWorker();
    PumpUntilIdle();
    // One row for each of the ten hidden neurons.
    EXPECT_EQ(grid->GetPlot().m_nRows, 10);
    imp.DestroyWindow();
    PumpUntilIdle();
}

} // namespace
