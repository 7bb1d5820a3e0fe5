/*
 * Checks the error correlation chart by reading its point counts, the pixels of its memory bitmap,
 * its texts and its run counter. The fixture feeds it predictions that equal the closes and sizes
 * the testing and evaluation parts. Messages to the view start runs of the chart on another
 * thread, so Settle pumps, waits for the runs and pumps again before a result is read. One test
 * holds a run open on purpose to see how requests made meanwhile are merged.
 */
#include "servers/zevaadvviews/ViewErrorCorrelation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "platform/core/Messages.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/TextOutHook.h"
#include "platform/module/Profile.h"
#include "servers/viewtest/ViewHarness.h"
#include "servers/zevaadvviews/ZEVAAdvViewsImp.h"
#include "servers/zevaadvviews/ZEVAAdvViewsModule.h"
#include "servers/zevaadvviews/tests/PredictionGraphFixture.h"
#include "uilib/testing/FakeQXControls.h"

namespace {

class ViewErrorCorrelationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(h.ready);
        QxRegisterFakeQXControls();
        SetRegistryKey("Quarvex Tech");
        // 500 entries of rising closes whose predictions are the closes themselves.
        e.book->MakeDaily(500);
        // Returns the last n closes: with 500 closes and n = 350, i = 0 gives close[150] and i =
        // 349 gives close[499].
        e.net->output = [this](int i, int n) { return e.book->close[e.book->close.size() - n + i]; };
        e.networks->evalEntries = 100;
        e.networks->testEntries = 50;
        h.progMngr.SetSolutionSelection(10, 2);
    }
    void TearDown() override
    {
        if (view) view->GetChart().WaitForRuns();
        view.reset();
        PumpUntilIdle();
    }
    CViewErrorCorrelation& Open()
    {
        view = std::make_unique<CViewErrorCorrelation>();
        EXPECT_TRUE(
            view->CreateView(TAdvViewArgs{&h.parent, nullptr, &h.viewArea, &e.container, &h.progMngr}));
        Settle();
        return *view;
    }
    void Settle()
    {
        PumpUntilIdle();
        view->GetChart().WaitForRuns();
        PumpUntilIdle();
    }
    COLORREF At(POINT p) { return ::GetPixel(view->GetChart().m_MemDC.GetSafeHdc(), p.x, p.y); }

    viewtest::ViewHarness h;
    predgraph::Engines e;
    std::unique_ptr<CViewErrorCorrelation> view;
};

TEST_F(ViewErrorCorrelationTest, PointsAreColouredTrainingTestingAndEvaluationInThatOrder)
{
    CErrorCorrelationWnd& chart = Open().GetChart();
    // 500 entries less 150 lead-in bars leave 350 points. The last 100 are evaluation, from 250
    // on, and the 50 before them testing, from 200 on. The assertion guards the indexing of
    // m_Points below.
    ASSERT_EQ(chart.m_nPoints, 350);
    EXPECT_EQ(chart.m_nTestStart, 200);
    EXPECT_EQ(chart.m_nEvalStart, 250);
    EXPECT_EQ(At(chart.m_Points[100]), kTrainingPointColor);
    EXPECT_EQ(At(chart.m_Points[225]), kTestingPointColor);
    EXPECT_EQ(At(chart.m_Points[300]), kEvaluationPointColor);
    EXPECT_EQ(e.optimizer->asked.Last(), 2); // the program manager's solution
}

TEST_F(ViewErrorCorrelationTest, The150LeadInBarsAloneDrawTheBandAndTheDiagonalAndNoEntriesSayNoData)
{
    e.book->entries = 150;
    CErrorCorrelationWnd& chart = Open().GetChart();
    EXPECT_EQ(chart.m_nPoints, 0);
    CRect client;
    chart.GetClientRect(&client);
    client.DeflateRect(kCorrelationMargin, kCorrelationMargin);
    // The diagonal runs from the plot's bottom left to its top right.
    EXPECT_EQ(At(POINT{client.left + client.Width() / 2, client.bottom - 1 - (client.Height() - 1) / 2}),
              0x00FF00u);
    // Inside the band and just outside it: the band is lighter.
    const POINT inside{client.left + client.Width() / 2 + 8, client.top + client.Height() / 2};
    // The diagonal rises from bottom left to top right, so a point near the top left is far from
    // it, while the first one sits 8 pixels beside its middle.
    const POINT outside{client.left + client.Width() / 10, client.top + client.Height() / 10};
    EXPECT_GT(GetRValue(At(inside)) + GetGValue(At(inside)) + GetBValue(At(inside)),
              GetRValue(At(outside)) + GetGValue(At(outside)) + GetBValue(At(outside)));

    std::vector<CString> texts;
    // The hook writes to the local texts, so it is removed again below before they go out of
    // scope.
    QxSetTextOutHook([&](const QxTextOutRecord& r) { texts.push_back(r.text); });
    e.book->entries = 0;
    view->SendMessage(UM_SOLUTIONSELECTED, 5, 0);
    Settle();
    QxSetTextOutHook({});
    EXPECT_NE(std::find(texts.begin(), texts.end(), CString("Error No Data")), texts.end());
}

TEST_F(ViewErrorCorrelationTest, DuringTrainingTheChartFollowsTheTrainedSolutionWithoutItsSpin)
{
    CViewErrorCorrelation& v = Open();
    e.optimizer->isTraining = TRUE;
    e.optimizer->currentSolution = 7;
    v.SendMessage(UM_TRAININGSTARTED, 0, 0);
    EXPECT_FALSE(v.GetSpin().GetStyle() & WS_VISIBLE);
    v.SendMessage(UM_SOLUTIONEVALUATED, 0, 7);
    Settle();
    // The hidden spin is still moved: solution 7 is position 8, as positions count from one.
    EXPECT_EQ(static_cast<int>(v.GetSpin().GetPos()), 8);
    EXPECT_EQ(e.optimizer->asked.Last(), 7);
    v.SendMessage(UM_PREDSYSTRAINING, 0, 0);
    EXPECT_TRUE(v.GetSpin().GetStyle() & WS_VISIBLE);
}

TEST_F(ViewErrorCorrelationTest, AHiddenChartComputesNothingAndRecalculatesWhenShown)
{
    CViewErrorCorrelation& v = Open();
    v.ShowViewWindow(SW_HIDE);
    const int runs = v.GetChart().m_nRuns;
    // The program manager's selection changes, and it tells the views.
    h.progMngr.SelectSolution(4, FALSE);
    v.SendMessage(UM_SOLUTIONSELECTED, 4, 0);
    Settle();
    EXPECT_EQ(v.GetChart().m_nRuns, runs);
    v.ShowViewWindow(SW_SHOW);
    Settle();
    // The message was dropped while the chart was hidden, so showing it makes exactly one run,
    // with solution 4 taken from the manager.
    EXPECT_EQ(v.GetChart().m_nRuns, runs + 1);
    EXPECT_EQ(e.optimizer->asked.Last(), 4);
}

TEST_F(ViewErrorCorrelationTest, ARequestDuringARunMakesOneMoreRun)
{
    CViewErrorCorrelation& v = Open();
    std::atomic<bool> entered{false}, open{false};
    // Called during a run, on the run's thread: reports that the run has begun and then holds it
    // until the test sets open.
    e.net->onResults = [&] {
        entered = true;
        while (!open.load())
            std::this_thread::yield();
    };
    const int runs = v.GetChart().m_nRuns;
    v.SendMessage(UM_SOLUTIONSELECTED, 3, 0);
    // Sent messages are served during the wait, as a plain wait would stall both threads if the
    // run sent one to this thread.
    ASSERT_TRUE(WaitServingSentMessages([&] { return entered.load(); }, 2, 20000));
    for (int i = 0; i < 4; ++i)
        v.GetChart().Recalculate(1);
    e.net->onResults = nullptr;
    open = true;
    Settle();
    // The held run counts as one and the four requests together as the second.
    EXPECT_EQ(v.GetChart().m_nRuns - runs, 2);
}

TEST_F(ViewErrorCorrelationTest, TheManagerOpensTheChartDockedAndFloating)
{
    for (BOOL docked : {TRUE, FALSE}) {
        CZEVAAdvViewsImp imp;
        ASSERT_TRUE(
            imp.Initialize(&h.parent, &h.tree, &h.viewArea, &h.message, nullptr, &h.progMngr, &e.container));
        imp.AddViews();
        imp.SelectView(AdvViewId(3, 2), docked);
        auto* chart = dynamic_cast<CViewErrorCorrelation*>(imp.GetView(kAdvSlotErrorCorrelation));
        ASSERT_NE(chart, nullptr) << docked;
        EXPECT_EQ(chart->IsDocked(), docked);
        chart->GetChart().WaitForRuns();
        PumpUntilIdle();
        EXPECT_EQ(chart->GetChart().m_nPoints, 350);
        // The window is destroyed and its messages pumped before imp leaves scope and the other
        // docking mode starts with a new manager.
        imp.DestroyWindow();
        PumpUntilIdle();
    }
}

} // namespace
