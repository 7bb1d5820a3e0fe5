/*
 * Checks the two weight histograms of a network, for the hidden and the output layer, and the text
 * lines that go with them. The first test calls the text functions directly; the others open the
 * view against simulated engines. As the view fetches weights on a worker, Open and StepSpinTo end
 * with Settle, so their callers can read the result at once. Messages that start a request and are
 * sent by hand need a Settle of their own.
 */
#include "servers/zevaadvviews/ViewNetsWeightsHistogram.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/core/MessageBoxHook.h"
#include "platform/core/Messages.h"
#include "platform/core/StockDispIds.h"
#include "platform/core/WinMessages.h"
#include "platform/module/Profile.h"
#include "servers/viewtest/ViewHarness.h"
#include "servers/zevaadvviews/ZEVAAdvViewsImp.h"
#include "servers/zevaadvviews/ZEVAAdvViewsModule.h"
#include "servers/zevaadvviews/tests/PredictionGraphFixture.h"
#include "uilib/testing/FakeQXControls.h"

namespace {

TEST(NetsWeightsTexts, LayerLinesTakeOneTabFromAHundredConnectionsOn)
{
    // Connections per neuron are the total divided by the neurons, 120 / 10 = 12. Below a hundred
    // two tabs follow, as here; 2000 / 10 = 200 gets one.
    EXPECT_EQ(WeightsLayerText(true, 10, 120),
              "Hidden Neurons: 10\tConnections Per Neuron: 12  \t\tTotal Weights: 120");
    EXPECT_EQ(WeightsLayerText(true, 10, 2000),
              "Hidden Neurons: 10\tConnections Per Neuron: 200  \tTotal Weights: 2000");
    // With no neurons the count per neuron is reported as 0 instead of dividing by zero, while the
    // total is still shown.
    EXPECT_EQ(WeightsLayerText(false, 0, 30),
              "Output Neurons: 0\tConnections Per Neuron: 0  \t\tTotal Weights: 30");
    EXPECT_EQ(WeightsBinText(12.5, -0.25, -0.2), "12.5% of the weights range from -0.250 to -0.200");
}

class ViewNetsWeightsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(h.ready);
        QxRegisterFakeQXControls();
        SetRegistryKey("Quarvex Tech");
        WriteProfileInt("ViewNetsWeightsHistogram", "TrackCurrentNet", 0);
        e.book->MakeDaily(200);
        e.optimizer->population = 10;
        h.progMngr.SetSolutionSelection(10, 2);
        // The comma expression counts the box and then answers IDOK, so a message box cannot halt
        // the test.
        previousHook = SetMessageBoxHook([this](const MessageBoxCall&) { return ++boxes, IDOK; });
    }
    void TearDown() override
    {
        // The view is empty if a test opened none or SetUp stopped early; otherwise the worker is
        // waited for before the window goes.
        if (view) view->WaitForWorker();
        view.reset();
        SetMessageBoxHook(previousHook);
        PumpUntilIdle();
    }
    CViewNetsWeightsHistogram& Open()
    {
        view = std::make_unique<CViewNetsWeightsHistogram>();
        EXPECT_TRUE(
            view->CreateView(TAdvViewArgs{&h.parent, nullptr, &h.viewArea, &e.container, &h.progMngr}));
        Settle();
        return *view;
    }
    void Settle()
    {
        PumpUntilIdle();
        view->WaitForWorker();
        PumpUntilIdle();
    }
    // The property call hands over a string that the caller must free, so the text is copied into
    // out first. A null string becomes an empty caption.
    static CString Caption(CWnd& control)
    {
        BSTR text = nullptr;
        control.GetProperty(DISPID_CAPTION, VT_BSTR, &text);
        CString out(text ? text : "");
        SysFreeString(text);
        return out;
    }
    void StepSpinTo(CViewNetsWeightsHistogram& v, int position)
    {
        v.GetSpin().SetPos(position);
        v.SendMessage(UM_SPINDELTA, static_cast<WPARAM>(v.GetSpin().GetIdentifier()), 0);
        Settle();
    }

    viewtest::ViewHarness h;
    predgraph::Engines e;
    std::unique_ptr<CViewNetsWeightsHistogram> view;
    MessageBoxHook previousHook;
    int boxes = 0;
};

TEST_F(ViewNetsWeightsTest, TheCurrentSolutionsLayersFillBothHistogramsWithTheirLines)
{
    CViewNetsWeightsHistogram& v = Open();
    EXPECT_EQ(v.GetShownSolution(), 2);
    EXPECT_EQ(v.GetHidden().m_nCount, 120);
    EXPECT_EQ(v.GetHidden().m_nBins, 150);
    EXPECT_EQ(v.GetOutput().m_nCount, 10);
    EXPECT_EQ(v.GetOutput().m_nBins, 50);
    EXPECT_EQ(v.GetHiddenInfo(), WeightsLayerText(true, 10, 120));
    EXPECT_EQ(v.GetStateMessage(), "");
}

TEST_F(ViewNetsWeightsTest, UntrainedAndUnsuccessfulNetworksSaySo)
{
    e.net->trainCount = 0;
    EXPECT_EQ(Open().GetStateMessage(), "Not Trained!");
    e.net->trainCount = 5;
    e.net->bestPass = -1;
    // The network was changed after opening, so another solution is requested to make the view
    // read it again.
    StepSpinTo(*view, 5);
    EXPECT_EQ(view->GetStateMessage(), "Unsuccessful!");
}

TEST_F(ViewNetsWeightsTest, TheSpinSwitchesTrackingOffAndBackOntoTheTrainedSolutionOn)
{
    WriteProfileInt("ViewNetsWeightsHistogram", "TrackCurrentNet", 1);
    e.optimizer->isTraining = TRUE;
    e.optimizer->currentSolution = 6;
    CViewNetsWeightsHistogram& v = Open();
    ASSERT_TRUE(v.IsTracking());
    StepSpinTo(v, 4);
    EXPECT_FALSE(v.IsTracking());
    EXPECT_EQ(v.GetShownSolution(), 3);
    StepSpinTo(v, 7); // the solution in training
    EXPECT_TRUE(v.IsTracking());
}

TEST_F(ViewNetsWeightsTest, ALoadedSolutionBeyondThePopulationShowsTheLast)
{
    WriteProfileInt("ViewNetsWeightsHistogram", "TrackCurrentNet", 1);
    CViewNetsWeightsHistogram& v = Open();
    // The population of ten ends at index 9, so 10 is shown as 9; the 4 after it shows that the
    // view still follows.
    for (const auto& [loaded, shown] : {std::pair{9, 9}, std::pair{10, 9}, std::pair{4, 4}}) {
        v.SendMessage(UM_SOLUTIONLOADED, 0, loaded);
        Settle();
        EXPECT_EQ(v.GetShownSolution(), shown) << loaded;
    }
}

TEST_F(ViewNetsWeightsTest, AHiddenViewQueuesNothingAndShowingItRequestsTheCurrentSolution)
{
    CViewNetsWeightsHistogram& v = Open();
    v.ShowViewWindow(SW_HIDE);
    h.progMngr.SelectSolution(5, FALSE);
    v.SendMessage(UM_SOLUTIONSELECTED, 5, 0);
    Settle();
    EXPECT_EQ(v.GetShownSolution(), 2);
    v.ShowViewWindow(SW_SHOW);
    Settle();
    EXPECT_EQ(v.GetShownSolution(), 5);
}

TEST_F(ViewNetsWeightsTest, SaveToFileTakesTheHistogramWhoseMenuOpenedLast)
{
    CViewNetsWeightsHistogram& v = Open();
    // The cookie in lParam tells which histogram's menu is opening; the view must remember the
    // latest one for the save.
    v.SendMessage(UM_PREPAREPOPUPMENU, 0, static_cast<LPARAM>(v.GetHidden().m_nMenuCookie));
    EXPECT_EQ(&v.SaveTarget(), &v.GetHidden());
    v.SendMessage(UM_PREPAREPOPUPMENU, 0, static_cast<LPARAM>(v.GetOutput().m_nMenuCookie));
    EXPECT_EQ(&v.SaveTarget(), &v.GetOutput());
}

TEST_F(ViewNetsWeightsTest, HoveringABinShowsItsShareAndRange)
{
    // Eight weights over -0.25 .. 0.15: the lowest of the 150 bins holds one, 12.5 %.
    e.net->layer1 = {-0.25f, -0.2f, -0.1f, 0.0f, 0.05f, 0.1f, 0.12f, 0.15f};
    CViewNetsWeightsHistogram& v = Open();
    CHistogramWnd& hidden = v.GetHidden();
    // One pixel inside the border is the lowest bin. A bin is about 0.4 / 150 = 0.0027 wide, so
    // -0.25 is alone in it: 1 of 8 is 12.5 %. The comparison below stops after 34 characters,
    // which leaves the exact limits open.
    hidden.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(hidden.m_nBorder + 1, 20));
    const CString text = Caption(v.GetDetails());
    EXPECT_EQ(text.Left(34), "12.5% of the weights range from -0");
}

TEST_F(ViewNetsWeightsTest, ANetworkThatCannotBeReachedReportsTheInterfaceError)
{
    // Taken away before Open, so the view's first request meets it. The number of boxes is left
    // open, at least one.
    e.optimizer->net = nullptr;
    Open();
    EXPECT_GE(boxes, 1);
}

TEST_F(ViewNetsWeightsTest, TheManagerOpensTheViewDockedAndFloating)
{
    for (BOOL docked : {TRUE, FALSE}) {
        CZEVAAdvViewsImp imp;
        ASSERT_TRUE(
            imp.Initialize(&h.parent, &h.tree, &h.viewArea, &h.message, nullptr, &h.progMngr, &e.container));
        imp.AddViews();
        imp.SelectView(AdvViewId(3, 8), docked);
        auto* weights = dynamic_cast<CViewNetsWeightsHistogram*>(imp.GetView(kAdvSlotNetsWeights));
        ASSERT_NE(weights, nullptr) << docked;
        EXPECT_EQ(weights->IsDocked(), docked);
        // Settle would use the fixture's own view, which is empty here.
        weights->WaitForWorker();
        PumpUntilIdle();
        EXPECT_EQ(weights->GetHidden().m_nCount, 120);
        imp.DestroyWindow();
        PumpUntilIdle();
    }
}

} // namespace
