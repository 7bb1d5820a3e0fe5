/*
 * Tests the view that shows the optimiser's forecast as a list and a graph and whose fills run on
 * a worker thread. The fixture loads bars, hands them to the fake book and builds matching results
 * in the portfolio's investment; later results come in by message. A latch on the fake optimiser's
 * accuracy hook can stop a fill halfway, which lets tests send results, release engines or destroy
 * the window while the worker runs. Other tests read painted pixels, and two go through the view
 * manager.
 */
#include "servers/zevaviews/ViewPredSysOutput.h"

#include "platform/gui/tests/OffscreenApplication.h"
#include "servers/zevaviews/ViewAllSolutionsInfo.h"
#include "servers/zevaviews/ViewPredSysDetails.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/core/Sync.h"
#include "platform/core/WinMessages.h"
#include "platform/core/tests/HangGuard.h"
#include "platform/gui/Surface.h"
#include "platform/module/Profile.h"
#include "servers/viewtest/PredSysFixture.h"
#include "servers/zevaviews/ZEVAViewsResource.h"
#include "servers/zevaviews/tests/ViewsServerFixture.h"
#include "uilib/ProgressCtrlExt.h"
#include "uilib/testing/FakeQXControls.h"

namespace {

using viewsserver::ViewsServerTest;

class PredSysOutputTest : public ViewsServerTest {
protected:
    void SetUp() override
    {
        ViewsServerTest::SetUp();
        QxRegisterFakeQXControls();
        SetRegistryKey("Quarvex Tech"); // as the module's start does
        h.Fill("btg");
        UseBars("daily60.csv", {});
    }
    void TearDown() override
    {
        // A fill still waiting on the latch would hold up the destruction of the view until the
        // hang guard ends the wait, so it is let go first.
        ReleaseFill();
        view.reset();
        ViewsServerTest::TearDown();
    }
    // The security's bars and the stored results made from them.
    void UseBars(const char* fixture, viewtest::TPredSysFixture shape)
    {
        bars = viewtest::LoadFixtureBars(viewtest::FixturePath(fixture));
        h.book->close = bars.close;
        h.book->open = bars.open;
        h.book->high = bars.high;
        h.book->low = bars.low;
        h.book->entries = static_cast<int>(bars.close.size());
        h.book->stockSymbol = "SPX";
        // The period follows the shape, so a test that wants a different one has to set it after
        // this call.
        h.genetic->evaluationPeriod = shape.evaluated;
        viewtest::MakePredSysResults(bars, shape, h.portfolio.Investment()->PredSysResults);
    }
    CViewPredSysOutput& Open()
    {
        view = CViewPredSysOutput::MakeView({&h.parent, &h.viewArea, nullptr, &h.engines, &h.progMngr});
        EXPECT_NE(view, nullptr);
        return Output();
    }
    CViewPredSysOutput& Output() { return static_cast<CViewPredSysOutput&>(*view); }
    bool WaitFills(int fills)
    {
        // Both conditions are needed: the count says that the fills were made, the stopped worker
        // that no further one is running.
        return CRecordingWnd::WaitFor(
            [&] { return Output().GetFillCount() >= fills && !Output().m_Worker.IsRunning(); });
    }
    // Holds the next fills on the optimiser's movement accuracy until ReleaseFill.
    void HoldFills()
    {
        // Clears a release left over from an earlier hold. held keeps its old value here, so a
        // test that holds twice resets it itself.
        latch.ResetEvent();
        h.genetic->onAccuracy = [this] {
            // Tells the test that the fill has reached the latch. The wait after it has a time
            // limit, so a test that fails to release cannot hang for ever.
            held.store(true);
            ::WaitForSingleObject(latch.m_hObject, qxtest::kHangGuardMs);
        };
    }
    // Taking the hook away lets later fills run through; the event frees the one that waits.
    void ReleaseFill()
    {
        h.genetic->onAccuracy = nullptr;
        latch.SetEvent();
    }
    COLORREF ListPixel(int x, int y) { return QxWindowSurface(Output().GetList().m_hWnd)->Pixel(x, y); }
    COLORREF GraphPixel(int x, int y) { return QxWindowSurface(Output().GetGraph().m_hWnd)->Pixel(x, y); }
    // The view answers 1 when it takes the results and 0 when it ignores them. The record needs to
    // live only as long as the call.
    LRESULT SendResults(WPARAM id, const TPredSysResults& results)
    {
        return Output().SendMessage(UM_PREDSYSRESULTS, id, reinterpret_cast<LPARAM>(&results));
    }

    viewtest::TFixtureBars bars;
    std::unique_ptr<CViewsBase> view;
    // Unset at first and manual-reset: one SetEvent lets every later wait through until
    // ResetEvent.
    CEvent latch{FALSE, TRUE};
    std::atomic<bool> held{false};
};

} // namespace

TEST_F(PredSysOutputTest, TheStoredResultsFillTheListAndTheGraph)
{
    CViewPredSysOutput& v = Open();
    ASSERT_TRUE(WaitFills(1));
    PumpUntilIdle();
    EXPECT_EQ(v.GetEvaluatedBars(), 5);
    CListCtrlExt& list = v.GetList();
    // The empty row and the total, 15 forecast bars, 5 evaluated bars and 4 closing rows make 26.
    // The closing rows are thus 22 to 25, and the texts of 23 and 25 are read below.
    ASSERT_EQ(list.GetItemCount(), 2 + 15 + 5 + 4);
    EXPECT_EQ(list.GetColumnCount(), 8);
    EXPECT_EQ(list.GetItemText(1, 0), "   Total 15 Day Forecasted Change");
    EXPECT_EQ(list.GetItemText(23, 1), "Average Test Error");
    EXPECT_EQ(list.GetItemText(25, 7), "50.00%");
    EXPECT_TRUE(v.IsFilled());
    // The list and the graph grow with the view area from the template's size.
    CRect client, graph;
    v.GetClientRect(&client);
    v.GetGraph().GetWindowRect(&graph);
    v.ScreenToClient(&graph);
    EXPECT_EQ(client.Size(), viewtest::ViewHarness::kViewArea.Size());
    EXPECT_EQ(graph.right, client.right);
    EXPECT_NEAR(graph.bottom, client.bottom, 2) << "the template's one unit below the graph";
    // The total row's band covers the empty row above it.
    list.Invalidate();
    list.UpdateWindow();
    CRect above, total;
    list.GetCellRect(0, 3, LVIR_BOUNDS, &above);
    list.GetCellRect(1, 3, LVIR_BOUNDS, &total);
    const COLORREF top = ListPixel(above.left + 3, above.top + 1);
    EXPECT_NE(top, RGB(255, 255, 255));
    EXPECT_NE(ListPixel(total.left + 3, total.bottom - 1), RGB(255, 255, 255));
    // Only row 0 is painted again, so the painting of that row alone has to bring the band back.
    list.RedrawCell(0, 3);
    EXPECT_EQ(ListPixel(above.left + 3, above.top + 1), top) << "repainting the row above keeps the band";
}

TEST_F(PredSysOutputTest, ALongPeriodFillsTheBarsThereAreAndNoEntriesFillNothing)
{
    viewtest::TPredSysFixture shape;
    shape.evaluated = 60;
    UseBars("daily60.csv", shape);
    // 500 is more than the 60 evaluated bars there are, so the list stops at 2 + 15 + 60 + 4 = 81
    // rows.
    h.genetic->evaluationPeriod = 500;
    CViewPredSysOutput& v = Open();
    ASSERT_TRUE(WaitFills(1));
    PumpUntilIdle();
    EXPECT_EQ(v.GetEvaluatedBars(), 60);
    EXPECT_EQ(v.GetList().GetItemCount(), 2 + 15 + 60 + 4);
    view.reset();

    // Without entries the fill still runs and is counted, but it leaves no rows.
    h.portfolio.Investment()->PredSysResults.Sections[1].Count = 0;
    CViewPredSysOutput& empty = Open();
    ASSERT_TRUE(WaitFills(1));
    PumpUntilIdle();
    EXPECT_EQ(empty.GetList().GetItemCount(), 0);
    EXPECT_EQ(empty.GetEvaluatedBars(), 0);
}

TEST_F(PredSysOutputTest, TheViewKeepsItsOwnCopyOfTheResults)
{
    CViewPredSysOutput& v = Open();
    ASSERT_TRUE(WaitFills(1));
    auto sender = std::make_unique<TPredSysResults>();
    viewtest::TPredSysFixture shape;
    shape.offset = 3.0f;
    viewtest::MakePredSysResults(bars, shape, *sender);
    // Taken before the sender changes. The offset makes these results differ from the default ones
    // written over them later, so a view that had kept the address would fail the comparison.
    const TPredSysResults expected = *sender;
    EXPECT_EQ(SendResults(h.genetic->id, *sender), 1);
    // The optimiser refills its record, then frees it.
    viewtest::MakePredSysResults(bars, {}, *sender);
    sender.reset();
    ASSERT_TRUE(WaitFills(2));
    EXPECT_TRUE(v.CopyResults().IsSame(expected));
}

TEST_F(PredSysOutputTest, ResultsOfAnotherOptimiserOrSymbolChangeNothing)
{
    CViewPredSysOutput& v = Open();
    ASSERT_TRUE(WaitFills(1));
    TPredSysResults other;
    viewtest::TPredSysFixture shape;
    shape.offset = 9.0f;
    viewtest::MakePredSysResults(bars, shape, other);
    // Each refusal has one cause: first only the id is wrong, then only the name, then there is no
    // record at all.
    EXPECT_EQ(SendResults(h.genetic->id + 1, other), 0);
    other.Name = "QQQ";
    EXPECT_EQ(SendResults(h.genetic->id, other), 0);
    EXPECT_EQ(v.SendMessage(UM_PREDSYSRESULTS, h.genetic->id, 0), 0);
    PumpUntilIdle();
    EXPECT_EQ(v.GetFillCount(), 1);
    EXPECT_TRUE(v.CopyResults().IsSame(h.portfolio.Investment()->PredSysResults));
}

TEST_F(PredSysOutputTest, ResultsDuringAFillGiveExactlyOneMoreFill)
{
    HoldFills();
    CViewPredSysOutput& v = Open();
    // Waits until the worker stands at the latch; without this the call below might come before
    // the fill has got that far.
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return held.load(); }));
    // While the worker runs the view answers busy, so the caller has to ask again; once the worker
    // has ended the second call answers 0.
    EXPECT_EQ(v.ReleaseEngines(), static_cast<LRESULT>(UM_ANSWER_BUSY));
    // The release round stops the fill; a new view starts afresh.
    ReleaseFill();
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return !v.m_Worker.IsRunning(); }));
    EXPECT_EQ(v.ReleaseEngines(), 0);
    view.reset();

    // Still true from the first hold, which would end the next wait too early.
    held = false;
    HoldFills();
    CViewPredSysOutput& w = Open();
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return held.load(); }));
    TPredSysResults next = h.portfolio.Investment()->PredSysResults;
    EXPECT_EQ(SendResults(h.genetic->id, next), 1);
    // Two sends during one held fill are merged: together they cause a single further pass.
    EXPECT_EQ(SendResults(h.genetic->id, next), 1);
    ReleaseFill();
    ASSERT_TRUE(WaitFills(2));
    PumpUntilIdle();
    EXPECT_EQ(w.GetFillCount(), 2);
    EXPECT_EQ(h.genetic->accuracyReads.load(), 3) << "one stopped pass, then two";
    EXPECT_EQ(w.GetList().GetItemCount(), 26);
}

TEST_F(PredSysOutputTest, DestroyingTheViewWaitsForTheFill)
{
    HoldFills();
    Open();
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return held.load(); }));
    std::atomic<bool> released{false};
    // Released only once the destruction has asked the worker to stop, so DestroyWindow can
    // return only after the release.
    std::thread releaser([&] {
        // Polls for the stop request with a time limit, so a missing request ends in a late
        // release and not in a hang.
        const DWORD start = ::GetTickCount();
        while (!Output().m_Worker.StopRequested() && ::GetTickCount() - start < qxtest::kHangGuardMs)
            std::this_thread::yield();
        // Set before the release, so that DestroyWindow cannot return because of the release while
        // this still reads false.
        released = true;
        ReleaseFill();
    });
    view->DestroyWindow();
    EXPECT_TRUE(released.load()) << "the destruction waited for the worker";
    EXPECT_FALSE(Output().m_Worker.IsRunning());
    releaser.join();
}

TEST_F(PredSysOutputTest, TheGraphPositionHighlightsItsRowUntilTheTimer)
{
    CViewPredSysOutput& v = Open();
    ASSERT_TRUE(WaitFills(1));
    PumpUntilIdle();
    const CRect plot = v.GetPlotRect();
    const int w = v.GetHalfBarDistance();
    ASSERT_FALSE(plot.IsRectEmpty());
    // 5 evaluated and 15 forecast bars make positions 0 to 19. A point outside the plot counts for
    // the nearest end, so 100 pixels to the left of it give 0 and 100 to the right give 19.
    const struct {
        int x, bar;
    } cases[] = {
        {plot.left + w - 8, 0}, {plot.left - 100, 0}, {plot.right - w - 8, 19}, {plot.right + 100, 19}};
    for (const auto& c : cases)
        EXPECT_EQ(v.BarAt(c.x), c.bar) << c.x;
    POINT at{plot.right - w - 8, plot.top + 5};
    v.SendMessage(UM_CONTROLMOUSEMOVE, v.GetGraph().GetDlgCtrlID(), reinterpret_cast<LPARAM>(&at));
    // Rows 0 and 1 are the empty row and the total, so bar 19, the last of the forecast, stands in
    // row 2.
    EXPECT_EQ(v.GetTrackedRow(), 2) << "the furthest forecast is the first bar row";
    v.SendMessage(WM_TIMER, kTrackTimerId, 0);
    EXPECT_EQ(v.GetTrackedRow(), -1);

    // "Track Graph" off: nothing is highlighted, and the choice is stored.
    v.SendMessage(UM_CONTROLMOUSEMOVE, 1234, reinterpret_cast<LPARAM>(&at));
    EXPECT_EQ(v.GetTrackedRow(), -1) << "another control's position";
    CWnd* box = v.GetDlgItem(IDC_OUTPUT_TRACK);
    ASSERT_NE(box, nullptr);
    box->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    box->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    EXPECT_FALSE(v.IsTracking());
    EXPECT_EQ(GetProfileInt("TextOutputWnd", "TrackValues", 1), 0u);
    v.SendMessage(UM_CONTROLMOUSEMOVE, v.GetGraph().GetDlgCtrlID(), reinterpret_cast<LPARAM>(&at));
    EXPECT_EQ(v.GetTrackedRow(), -1);
}

TEST_F(PredSysOutputTest, TheBarsStopWhereTheForecastBegins)
{
    CViewPredSysOutput& v = Open();
    ASSERT_TRUE(WaitFills(1));
    PumpUntilIdle();
    const CRect plot = v.GetPlotRect();
    CRect inner = plot;
    inner.DeflateRect(1, 1);
    // With 5 of 20 positions evaluated the forecast starts a quarter of the way across: an inner
    // width of 400 pixels would put it 100 from the left edge.
    const int end = static_cast<int>(MapValueToRange(5, 0, 20, inner.left, inner.right) + 0.5);
    int barInk = 0, barInkRight = 0, predicted = 0;
    for (int x = inner.left; x < inner.right; ++x)
        for (int y = inner.top; y < inner.bottom; ++y) {
            const COLORREF p = GraphPixel(x, y);
            if (p == kRealWithBarsColor) (x < end ? barInk : barInkRight) += 1;
            if (p == kPredictedColor && x >= end) ++predicted;
        }
    EXPECT_GT(barInk, 0) << "bars left of the forecast";
    EXPECT_EQ(barInkRight, 0) << "no bar right of x(N)";
    EXPECT_GT(predicted, 0) << "the predicted line runs on";
}

TEST_F(PredSysOutputTest, WithoutBarsTheRealLineEndsAtTheLastEvaluatedBar)
{
    // Closing prices alone leave no bars to draw, so the real values become a line in its own
    // colour.
    h.book->open.clear();
    h.book->high.clear();
    h.book->low.clear();
    CViewPredSysOutput& v = Open();
    ASSERT_TRUE(WaitFills(1));
    PumpUntilIdle();
    CRect inner = v.GetPlotRect();
    inner.DeflateRect(1, 1);
    // Draw spreads N + 15 positions over the plot; the real line's last point is position N - 1.
    const double half = static_cast<double>(inner.Width()) / 20 / 2;
    // Each point sits in the middle of its slot, one of 20. For a width of 400, half is 10 and
    // position 4 lies at 10 + 4 / 19 * 380 = 90. The counts below allow a pixel or two beside it.
    const int lastReal = static_cast<int>(inner.left + half + 4.0 / 19 * (inner.Width() - 2 * half));
    int realLeft = 0, realRight = 0, predictedRight = 0;
    for (int x = inner.left; x < inner.right; ++x)
        for (int y = inner.top; y < inner.bottom; ++y) {
            const COLORREF p = GraphPixel(x, y);
            if (p == kRealLineColor) (x <= lastReal + 1 ? realLeft : realRight) += 1;
            if (p == kPredictedColor && x > lastReal + 2) ++predictedRight;
        }
    EXPECT_GT(realLeft, 0);
    EXPECT_EQ(realRight, 0) << "the real line stops at bar N";
    EXPECT_GT(predictedRight, 0) << "the predicted line runs 15 bars further";
}

TEST_F(PredSysOutputTest, AnIntradayGraphLabelsItsAxisWithClockTimes)
{
    viewtest::TPredSysFixture shape;
    shape.evaluated = 60;
    shape.interval = 300;
    UseBars("fiveminute120.csv", shape);
    h.book->intraday = 1;
    // Has to exist before the view paints for the first time, as it collects the texts being
    // drawn.
    qxtest::TextRecorder recorder;
    CViewPredSysOutput& v = Open();
    ASSERT_TRUE(WaitFills(1));
    PumpUntilIdle();
    EXPECT_EQ(v.GetList().GetColumnCount(), 9);
    EXPECT_EQ(v.GetList().GetItemText(1, 0), "   Total 15 Bar Forecasted Change");
    int clockLabels = 0;
    for (const auto& r : recorder.records)
        if (r.text.Find(':') > 0 && (r.text.Find("AM") > 0 || r.text.Find("PM") > 0)) ++clockLabels;
    EXPECT_GT(clockLabels, 0);
}

TEST_F(PredSysOutputTest, TheViewManagerShowsTheThreeViewsFilledFromTheFakes)
{
    h.genetic->population = 3;
    Manager& manager = MakeManager();
    manager.AddViews(1);
    manager.HandleTreeViewChanged(viewsserver::View(2, 1));
    auto* output = dynamic_cast<CViewPredSysOutput*>(manager.GetView(kSlotPredSysOutput));
    ASSERT_NE(output, nullptr);
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return output->GetFillCount() > 0; }));
    PumpUntilIdle();
    EXPECT_EQ(output->GetList().GetItemCount(), 26);
    EXPECT_TRUE(output->IsWindowVisible());
    manager.HandleTreeViewChanged(viewsserver::View(2, 2));
    ASSERT_NE(dynamic_cast<CViewPredSysDetails*>(manager.GetView(kSlotPredSysDetails)), nullptr);
    EXPECT_TRUE(manager.GetView(kSlotPredSysDetails)->IsWindowVisible());
    manager.HandleTreeViewChanged(viewsserver::View(2, 3));
    auto* solutions = dynamic_cast<CViewAllSolutionsInfo*>(manager.GetView(kSlotAllSolutions));
    ASSERT_NE(solutions, nullptr);
    EXPECT_TRUE(solutions->IsWindowVisible());
}

TEST_F(PredSysOutputTest, AGoneInvestmentLeavesTheGraphEmptyAndANewFileFillsAgain)
{
    // Without the investment there are no stored results to start from, so opening the view starts
    // no fill.
    h.portfolio.DeleteInvestment();
    CViewPredSysOutput& v = Open();
    PumpUntilIdle();
    EXPECT_EQ(v.GetFillCount(), 0);
    EXPECT_EQ(v.GetList().GetItemCount(), 0);
    // A file opened meanwhile empties the view; the optimiser's next results fill it.
    v.SendMessage(UM_FILEINITIALIZED, 0, 0);
    TPredSysResults results;
    viewtest::MakePredSysResults(bars, {}, results);
    EXPECT_EQ(SendResults(h.genetic->id, results), 1);
    ASSERT_TRUE(WaitFills(1));
    PumpUntilIdle();
    EXPECT_EQ(v.GetList().GetItemCount(), 26);
    // After the release round nothing fills any more.
    EXPECT_EQ(v.ReleaseEngines(), 0);
    // The results are still answered with 1, yet the fill count must stay where it was.
    EXPECT_EQ(SendResults(h.genetic->id, results), 1);
    PumpUntilIdle();
    EXPECT_EQ(v.GetFillCount(), 1);
}

TEST_F(PredSysOutputTest, AViewMadeAfterTheResultsCameStartsFromTheLatestTheProgramRelayed)
{
    // A file opened on its own: no investment holds its results, the optimiser posted them once.
    h.portfolio.DeleteInvestment();
    TPredSysResults results;
    viewtest::MakePredSysResults(bars, {}, results);
    TPredSysResults other = results;
    other.Name = "OTHER";
    const struct {
        const char* what;
        // Sent in this order before the tree selection asks for the view. In the second case the
        // fitting results come first and those of another name replace them, so no rows are shown.
        std::vector<std::pair<WPARAM, const TPredSysResults*>> relayed;
        bool cleared;
        int rows;
    } cases[] = {
        {"the open file's results", {{h.genetic->id, &results}}, false, 26},
        {"the last relayed counts", {{h.genetic->id, &results}, {h.genetic->id, &other}}, false, 0},
        {"another optimiser's", {{h.genetic->id + 1, &results}}, false, 0},
        {"a file cleared since", {{h.genetic->id, &results}}, true, 0},
        {"nothing relayed", {}, false, 0},
    };
    for (const auto& c : cases) {
        Manager& manager = MakeManager();
        manager.AddViews(1);
        for (const auto& [id, record] : c.relayed)
            h.progMngr.SendToAll(UM_PREDSYSRESULTS, id, reinterpret_cast<LPARAM>(record));
        if (c.cleared) h.progMngr.SendToAll(UM_FILECLEARED, 0, 0);
        manager.HandleTreeViewChanged(viewsserver::View(2, 1));
        auto* output = dynamic_cast<CViewPredSysOutput*>(manager.GetView(kSlotPredSysOutput));
        ASSERT_NE(output, nullptr) << c.what;
        // A fill that must not happen cannot be waited for; the cases without rows are only pumped
        // and must then show an idle worker and an empty list.
        if (c.rows > 0) {
            ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return output->GetFillCount() > 0; })) << c.what;
        }
        PumpUntilIdle();
        EXPECT_FALSE(output->m_Worker.IsRunning()) << c.what;
        EXPECT_EQ(output->GetList().GetItemCount(), c.rows) << c.what;
        // The tree items of this round are removed so that they do not mix with those the next
        // manager adds.
        for (WORD group : {1, 2, 5})
            for (const viewsserver::TreeItem& item : ItemsUnder(group)) {
                DWORD current = 0;
                h.tree.DeleteItemByData(LOWORD(item.data), HIWORD(item.data), current);
            }
        imp.reset();
    }
}
