/*
 * Opens the weight surface view against simulated engines and checks its numbers, texts and drawn
 * pixels. The fixture stores settings and network data first, and the tests then drive the view
 * with window messages. Solutions are loaded on a worker, so results can be read after Settle,
 * which pumps messages that may start a request, waits for the worker and pumps again for what it
 * posted. The last test reaches the same view through the views manager.
 */
#include "servers/zevaadvviews/View3DNetsWeights.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/core/MessageBoxHook.h"
#include "platform/core/Messages.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "platform/module/Profile.h"
#include "servers/viewtest/ViewHarness.h"
#include "servers/zevaadvviews/ZEVAAdvViewsImp.h"
#include "servers/zevaadvviews/ZEVAAdvViewsModule.h"
#include "servers/zevaadvviews/tests/PredictionGraphFixture.h"
#include "uilib/testing/FakeQXControls.h"

namespace {

class View3DNetsWeightsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(h.ready);
        QxRegisterFakeQXControls();
        SetRegistryKey("Quarvex Tech");
        // Stored before Open so that a view starts with tracking off; a test that needs tracking
        // overwrites this with 1 and opens its view afterwards.
        WriteProfileInt("View3DNetsWeights", "TrackCurrentNet", 0);
        e.book->MakeDaily(200);
        e.optimizer->population = 10;
        h.progMngr.SetSolutionSelection(10, 2);
        // Weights rising across each neuron's row, so the surface has a slope.
        for (size_t i = 0; i < e.net->layer1.size(); ++i)
            e.net->layer1[i] = static_cast<float>(i % 12) - 5.5f;
        previousHook = SetMessageBoxHook([this](const MessageBoxCall&) { return ++boxes, IDOK; });
    }
    void TearDown() override
    {
        if (view) view->WaitForWorker();
        view.reset();
        SetMessageBoxHook(previousHook);
        PumpUntilIdle();
    }
    // The returned reference is good until the view is reset or opened again. The new view is
    // built before the assignment destroys an old one, so tests that reopen call view.reset()
    // first.
    CView3DNetsWeights& Open()
    {
        view = std::make_unique<CView3DNetsWeights>();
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
    // Spin positions count from one and solutions from zero: position 4 selects solution 3. The
    // spin message is sent by hand to tell the view of the new position.
    void StepSpinTo(CView3DNetsWeights& v, int position)
    {
        v.GetSpin().SetPos(position);
        v.SendMessage(UM_SPINDELTA, static_cast<WPARAM>(v.GetSpin().GetIdentifier()), 0);
        Settle();
    }

    viewtest::ViewHarness h;
    predgraph::Engines e;
    std::unique_ptr<CView3DNetsWeights> view;
    MessageBoxHook previousHook;
    int boxes = 0;
};

TEST_F(View3DNetsWeightsTest, TheCurrentSolutionIsASurfaceOfOneRowPerHiddenNeuron)
{
    CView3DNetsWeights& v = Open();
    EXPECT_EQ(v.GetShownSolution(), 2);
    EXPECT_EQ(v.GetHiddenNeurons(), 10);
    EXPECT_EQ(v.GetWeightsPerNeuron(), 12);
    C3DContourPlotWnd& plot = v.GetPlot();
    EXPECT_EQ(plot.GetColumns(), 12);
    EXPECT_EQ(plot.GetRows(), 10);
    EXPECT_EQ(v.GetStateMessage(), "");
    CDC3D& dc = plot.GetDC3D();
    EXPECT_EQ(dc.m_strXTitle, "Input  Neuron");
    EXPECT_EQ(dc.m_strZTitle, "Hidden  Neuron");
    EXPECT_TRUE(dc.m_bGradientMode);
    // The walls are drawn in the wall colour somewhere in the picture.
    int wall = 0;
    // Samples every second pixel of a 400 by 300 area, 30000 in all; the comparison adds 1 for a
    // match. The bound of 100 leaves the exact picture open.
    for (int y = 0; y < 300; y += 2)
        for (int x = 0; x < 400; x += 2)
            wall += dc.GetPixel(x, y) == dc.m_crWall;
    EXPECT_GT(wall, 100);
}

TEST_F(View3DNetsWeightsTest, UntrainedAndUnsuccessfulNetworksSaySoInTheCentredBox)
{
    struct Case {
        int trained, best;
        const char* text;
    };
    // Missing training outranks a best pass: the first case has bestPass 3 and still reads as not
    // trained. The second is trained but has a negative best pass.
    for (const Case& c : {Case{0, 3, "Not Trained!"}, Case{5, -1, "Unsuccessful!"}}) {
        e.net->trainCount = c.trained;
        e.net->bestPass = c.best;
        qxtest::TextRecorder recorder;
        view.reset();
        CView3DNetsWeights& v = Open();
        EXPECT_EQ(v.GetStateMessage(), c.text);
        bool drawn = false;
        for (const QxTextOutRecord& r : recorder.Records())
            if (r.text == c.text) {
                drawn = true;
                EXPECT_EQ(r.color, RGB(255, 0, 0));
                EXPECT_EQ(r.rect.right - r.rect.left, 150);
                EXPECT_EQ(r.rect.bottom - r.rect.top, 40);
            }
        EXPECT_TRUE(drawn) << c.text;
        CRect client;
        v.GetPlot().GetClientRect(&client);
        // Centres a 150 by 40 box: a client of 400 by 300 would put its corner at 125, 130.
        const int left = (client.Width() - 150) / 2, top = (client.Height() - 40) / 2;
        EXPECT_EQ(v.GetPlot().GetDC3D().GetPixel(left + 1, top + 1), RGB(0, 0, 0));
    }
}

TEST_F(View3DNetsWeightsTest, ZeroHiddenNeuronsClearThePlotAndKeepTheNote)
{
    e.net->hidden = 0;
    e.net->trainCount = 0;
    CView3DNetsWeights& v = Open();
    EXPECT_EQ(v.GetWeightsPerNeuron(), 0);
    EXPECT_EQ(v.GetStateMessage(), "Not Trained!");
    EXPECT_EQ(v.GetPlot().GetDC3D().GetPixel(3, 3), RGB(0, 0, 0));
}

TEST_F(View3DNetsWeightsTest, TrackingDecidesWhetherALoadedSolutionIsShown)
{
    CView3DNetsWeights& v = Open();
    // UM_SOLUTIONLOADED carries the solution in lParam, unlike UM_SOLUTIONSELECTED, which carries
    // it in wParam.
    v.SendMessage(UM_SOLUTIONLOADED, 0, 6);
    Settle();
    EXPECT_EQ(v.GetShownSolution(), 2); // tracking off
    WriteProfileInt("View3DNetsWeights", "TrackCurrentNet", 1);
    view.reset();
    CView3DNetsWeights& tracking = Open();
    // With ten solutions the last index is 9, so a loaded 10 is shown as 9.
    for (const auto& [loaded, shown] : {std::pair{6, 6}, std::pair{9, 9}, std::pair{10, 9}}) {
        tracking.SendMessage(UM_SOLUTIONLOADED, 0, loaded);
        Settle();
        EXPECT_EQ(tracking.GetShownSolution(), shown) << loaded;
    }
}

TEST_F(View3DNetsWeightsTest, TheSpinSwitchesTrackingOffAndBackOntoTheTrainedSolutionOn)
{
    WriteProfileInt("View3DNetsWeights", "TrackCurrentNet", 1);
    e.optimizer->isTraining = TRUE;
    e.optimizer->currentSolution = 6;
    CView3DNetsWeights& v = Open();
    ASSERT_TRUE(v.IsTracking());
    StepSpinTo(v, 4);
    EXPECT_FALSE(v.IsTracking());
    EXPECT_EQ(v.GetShownSolution(), 3);
    StepSpinTo(v, 7); // the solution in training
    EXPECT_TRUE(v.IsTracking());
    EXPECT_EQ(v.GetShownSolution(), 6);
}

TEST_F(View3DNetsWeightsTest, AHiddenViewQueuesNothingAndShowingItRequestsTheCurrentSolution)
{
    CView3DNetsWeights& v = Open();
    v.ShowViewWindow(SW_HIDE);
    // The manager's selection is changed as well as the message sent: the hidden view drops the
    // message and must take 5 from the manager when it is shown.
    h.progMngr.SelectSolution(5, FALSE);
    v.SendMessage(UM_SOLUTIONSELECTED, 5, 0);
    Settle();
    EXPECT_EQ(v.GetShownSolution(), 2);
    v.ShowViewWindow(SW_SHOW);
    Settle();
    EXPECT_EQ(v.GetShownSolution(), 5);
}

TEST_F(View3DNetsWeightsTest, ClosingDuringARequestWaitsForIt)
{
    CView3DNetsWeights& v = Open();
    // There is no Settle between the request and the closing message, so the worker may or may not
    // have taken 7; the check below accepts both outcomes.
    v.RequestSolution(7, TRUE);
    v.SendMessage(UM_APPCLOSING, 0, 0);
    // The worker has ended: the request it took is done, none is taken after.
    EXPECT_TRUE(v.GetShownSolution() == 7 || v.GetShownSolution() == 2);
    v.RequestSolution(8, TRUE);
    PumpUntilIdle();
    EXPECT_NE(v.GetShownSolution(), 8);
}

TEST_F(View3DNetsWeightsTest, TheManagerOpensTheViewDockedAndFloating)
{
    for (BOOL docked : {TRUE, FALSE}) {
        CZEVAAdvViewsImp imp;
        ASSERT_TRUE(
            imp.Initialize(&h.parent, &h.tree, &h.viewArea, &h.message, nullptr, &h.progMngr, &e.container));
        imp.AddViews();
        imp.SelectView(AdvViewId(3, 10), docked);
        auto* surface = dynamic_cast<CView3DNetsWeights*>(imp.GetView(kAdvSlotNetsWeights3D));
        ASSERT_NE(surface, nullptr) << docked;
        EXPECT_EQ(surface->IsDocked(), docked);
        // This view was opened by the manager and the fixture's own pointer is empty, so Settle
        // cannot be used here.
        surface->WaitForWorker();
        PumpUntilIdle();
        EXPECT_EQ(surface->GetPlot().GetRows(), 10);
        imp.DestroyWindow();
        PumpUntilIdle();
    }
}

} // namespace
