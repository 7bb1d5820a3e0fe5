/*
 * Drives the prediction graph view with the window messages a user's actions produce, then checks
 * its profile entries, its readout text and the pixels of its off-screen bitmap. The view draws
 * through worker threads, so the fixture alternates between serving messages and joining workers
 * until both are quiet before anything is compared. Where a pass has to be caught half way, a
 * latch holds the worker inside the optimiser's results callback. That latch has to be opened, by
 * the testing thread or another, before a join of the workers can return.
 */
#include "servers/zevaadvviews/ViewPredictionGraph.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "foundation/time/TimeEx.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/Messages.h"
#include "platform/core/StockDispIds.h"
#include "platform/core/WinMessages.h"
#include "platform/module/Profile.h"
#include "servers/viewtest/ViewHarness.h"
#include "servers/zevaadvviews/ZEVAAdvViewsImp.h"
#include "servers/zevaadvviews/ZEVAAdvViewsModule.h"
#include "servers/zevaadvviews/ZEVAAdvViewsResource.h"
#include "servers/zevaadvviews/tests/PredictionGraphFixture.h"
#include "uilib/MenuExt.h"
#include "uilib/testing/FakeQXControls.h"

namespace {

constexpr DWORD kStepMs = 2;
// Twenty seconds, handed to each wait for a latch; the tests assert on the result, so a worker
// that does not arrive ends the test there.
constexpr DWORD kLatchLimitMs = 20000;

// A latch the optimiser's results wait on: a worker that enters it stays until it is opened.
struct ResultsLatch {
    // The worker sets this and the test thread polls it, hence the atomics. Once it is true the
    // pass is under way and cannot end before the latch opens.
    std::atomic<bool> entered{false};
    std::atomic<bool> open{false};
    // Set after the worker has seen the latch open, so a true value proves that the worker got
    // past the wait.
    std::atomic<bool> left{false};
    void Wait()
    {
        entered = true;
        // There is no time limit here. The latch stays open once opened, so a later pass that
        // calls Wait goes straight through.
        while (!open.load())
            std::this_thread::yield();
        left = true;
    }
};

class ViewPredictionGraphTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body but still runs TearDown, which therefore has to
        // cope with a view that was not made.
        ASSERT_TRUE(h.ready);
        QxRegisterFakeQXControls();
        SetRegistryKey("Quarvex Tech");
        e.book->MakeDaily(350);
        // The spin positions and the current solution used below, 4 and 7, lie within this
        // population of ten.
        e.optimizer->population = 10;
        e.optimizer->bestCount = 5;
        h.progMngr.SetSolutionSelection(10, 2);
        // Message boxes are answered with OK at once, so no test stalls in a modal loop.
        SetMessageBoxHook([](const MessageBoxCall&) { return IDOK; });
    }
    void TearDown() override
    {
        // The view is null when a test has destroyed it itself or worked through the manager
        // instead.
        if (view) view->JoinWorkers();
        view.reset();
        SetMessageBoxHook({});
        PumpUntilIdle();
    }
    CViewPredictionGraph& Open(int outputMode = CViewPredictionGraph::kCombined)
    {
        // The mode goes into the profile before the view is constructed, since that is where the
        // view finds its stored mode.
        WriteProfileInt(kPredGraphSection, "LGGraphOutput", outputMode);
        view = std::make_unique<CViewPredictionGraph>();
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this
        // function has to return a reference.
        EXPECT_TRUE(
            view->CreateView(TAdvViewArgs{&h.parent, nullptr, &h.viewArea, &e.container, &h.progMngr}));
        Settle();
        return *view;
    }
    // Serves messages until the view's workers have ended and nothing is left to do.
    void Settle()
    {
        // A served message can start a worker and a finished worker can leave messages behind, so
        // neither step is enough alone. The pump after the loop handles what the last join left.
        for (int round = 0; round < 3; ++round) {
            PumpUntilIdle();
            view->JoinWorkers();
        }
        PumpUntilIdle();
    }
    template <class F> bool WaitFor(F&& f) { return WaitServingSentMessages(f, kStepMs, kLatchLimitMs); }
    CString Caption(CWnd& control)
    {
        // The property is handed over as a BSTR that is freed here once its text is copied. A null
        // string becomes an empty caption, and SysFreeString accepts null.
        BSTR text = nullptr;
        control.GetProperty(DISPID_CAPTION, VT_BSTR, &text);
        CString out(text ? text : "");
        SysFreeString(text);
        return out;
    }
    // The user steps the spin: the current solution is fetched and drawn.
    void ChangeSolution(CViewPredictionGraph& v)
    {
        // The position is set first, because the message names only the control and carries no
        // position.
        v.GetSpin().SetPos(4);
        v.SendMessage(UM_SPINDELTA, static_cast<WPARAM>(v.GetSpin().GetIdentifier()), 0);
    }
    CString Readout(int row) { return view->GetReadout().GetItemText(row, 1); }
    // Reads the memory bitmap rather than the screen, so the result does not depend on the window
    // being visible or uncovered.
    COLORREF GraphPixel(int x, int y) { return ::GetPixel(view->GetGraph().m_MemDC.GetSafeHdc(), x, y); }

    viewtest::ViewHarness h;
    predgraph::Engines e;
    // Declared last and so destroyed first, ahead of the engines and the harness whose addresses
    // it was given.
    std::unique_ptr<CViewPredictionGraph> view;
};

TEST_F(ViewPredictionGraphTest, AViewMadeDuringTrainingShowsTheCurrentSolutionWithoutItsSpin)
{
    // Training is set before the view opens and overrides the stored mode: the profile says
    // kAllBest, yet both the view and its combo come up with kCurrent.
    e.optimizer->isTraining = TRUE;
    e.optimizer->currentSolution = 4;
    CViewPredictionGraph& v = Open(CViewPredictionGraph::kAllBest);
    EXPECT_EQ(v.GetOutputMode(), CViewPredictionGraph::kCurrent);
    EXPECT_EQ(v.GetInputCombo().GetCurSel(), CViewPredictionGraph::kCurrent);
    EXPECT_FALSE(v.GetSpin().GetStyle() & WS_VISIBLE);
}

TEST_F(ViewPredictionGraphTest, TheSpinsBuddyShowsTheSolutionNumberAsItsCaption)
{
    CViewPredictionGraph& v = Open(CViewPredictionGraph::kCurrent);
    EXPECT_TRUE(v.GetSpin().GetStyle() & WS_VISIBLE);
    // No UM_SPINDELTA is sent, so the caption has to change through SetPos alone.
    v.GetSpin().SetPos(7);
    EXPECT_EQ(Caption(v.GetSolutionNumber()), "7");
}

TEST_F(ViewPredictionGraphTest, ThreeToOneWritesItsRatioAndMakesTheImageThreeTimesAsWide)
{
    CViewPredictionGraph& v = Open();
    // SetCurSel raises no CBN_SELCHANGE, so the notification is sent by hand. The profile keeps
    // the index, 4, while the scale it selects is 3.0; a client 400 pixels wide would give a
    // bitmap of 1200.
    v.GetSizeCombo().SetCurSel(4);
    v.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PREDGRAPH_SIZE, CBN_SELCHANGE),
                  reinterpret_cast<LPARAM>(v.GetSizeCombo().GetSafeHwnd()));
    Settle();
    EXPECT_EQ(GetProfileInt(kPredGraphSection, "LGRatio", 0), 4u);
    CRect client;
    v.GetGraph().GetClientRect(&client);
    BITMAP bm{};
    ASSERT_TRUE(v.GetGraph().m_pBitmap->GetBitmap(&bm));
    EXPECT_EQ(bm.bmWidth, static_cast<int>(client.Width() * 3.0));
    EXPECT_EQ(v.GetGraph().m_dHScale, 3.0);
}

TEST_F(ViewPredictionGraphTest, ASplitterDragStopsAtTenAndNinetyPercent)
{
    CViewPredictionGraph& v = Open();
    CPredictionGraphWnd& g = v.GetGraph();
    CRect graph;
    g.GetWindowRect(&graph);
    // The press goes to the graph in its own client coordinates, but the drag moves go to the
    // view, so the graph's rectangle is needed in view coordinates.
    v.ScreenToClient(&graph);
    // Over the splitter the graph takes the press as the start of a drag.
    const CPoint onSplitter(g.m_rcSplitter.CenterPoint().x - g.m_nHScrollPos, g.m_rcSplitter.CenterPoint().y);
    // The move comes before the press, since the graph has to know that the mouse is over the
    // splitter. The splitter's rectangle is in picture coordinates, so the scroll offset was taken
    // off to get a client position.
    g.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(onSplitter.x, onSplitter.y));
    ASSERT_TRUE(g.IsOverSplitter());
    g.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(onSplitter.x, onSplitter.y));
    // The ratio is the share below the splitter, measured two pixels under the mouse. With a
    // height of 300 the mouse is at top + 148, and 1 - 150 / 300 gives 500 thousandths; an odd
    // height of 301 gives 501, hence the tolerance.
    const int middle = graph.top + graph.Height() / 2 - 2;
    const int between =
        static_cast<int>((1.0 - static_cast<double>(middle + 2 - graph.top) / graph.Height()) * 1000);
    ASSERT_NEAR(between, 500, 2);
    // Fifty pixels above the graph the raw share is over 1 and is held at 900; fifty below it is
    // negative and is held at 100. The middle position then shows that the drag still follows the
    // mouse after both stops.
    for (const auto& [y, stored] :
         {std::pair{graph.top - 50, 900}, std::pair{graph.bottom + 50, 100}, std::pair{middle, between}}) {
        v.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(graph.left + 20, y));
        EXPECT_EQ(static_cast<int>(GetProfileInt(kPredGraphSection, "LGSplit", 0)), stored) << y;
        EXPECT_NEAR(g.m_dSplitRatio, stored / 1000.0, 1e-3) << y;
    }
    v.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(graph.left + 20, graph.top + 20));
    Settle();
}

TEST_F(ViewPredictionGraphTest, TheReadOutOverAFutureSlotShowsNaForPricesAndTheFutureDate)
{
    CViewPredictionGraph& v = Open(CViewPredictionGraph::kCombined);
    CPredictionGraphWnd& g = v.GetGraph();
    ASSERT_GT(g.m_dSlotWidth, 0);
    CRect client;
    g.GetClientRect(&client);
    // Twenty pixels from the right edge, where the future slots lie. The point is passed by
    // address, which is enough because SendMessage returns before it goes out of scope.
    POINT at{client.right - 20, client.bottom / 3};
    v.SendMessage(UM_CONTROLMOUSEMOVE, IDC_PREDGRAPH_GRAPH, reinterpret_cast<LPARAM>(&at));
    const int slots = g.m_CombinedLine.m_nCount;
    // Works out the expected slot on its own: x is first limited to the edge of the right gap,
    // then the slot to 0 through slots - 1.
    const int slot = std::clamp(
        g.SlotAtX(std::min<int>(at.x, client.right - static_cast<int>(g.m_dRightGap))), 0, slots - 1);
    ASSERT_GE(slot, slots - kPredictionFutureSlots);
    for (int row :
         {CViewPredictionGraph::kRowClose, CViewPredictionGraph::kRowOpen, CViewPredictionGraph::kRowHigh,
          CViewPredictionGraph::kRowLow, CViewPredictionGraph::kRowTime})
        EXPECT_EQ(Readout(row), "na") << row;
    // The times begin kPredictionLeadIn entries before slot 0, so the slot number has to be
    // shifted to find its date.
    EXPECT_EQ(Readout(CViewPredictionGraph::kRowDate),
              FormatDate(CTime(g.m_pTimes[slot + kPredictionLeadIn]), 0));
    EXPECT_NE(Readout(CViewPredictionGraph::kRowForecast), "");
    EXPECT_NE(Readout(CViewPredictionGraph::kRowForecast), "na");
    EXPECT_EQ(Readout(CViewPredictionGraph::kRowVolume), "1,500");
}

TEST_F(ViewPredictionGraphTest, TheMenuOpensWithoutRangeAndPropertiesAndGreysTheTypesWithoutPrices)
{
    e.book->open.clear();
    CViewPredictionGraph& v = Open();
    CMenuExt menu(nullptr, FALSE);
    ASSERT_TRUE(menu.LoadMenu(IDR_PREDICTION_GRAPH_MENU));
    // The view edits the loaded menu in place. The empty name in the expected list is the
    // separator, and position 1 is the Type submenu examined afterwards.
    v.SendMessage(UM_PREPAREPOPUPMENU, reinterpret_cast<WPARAM>(&menu),
                  static_cast<LPARAM>(v.GetGraph().m_nMenuCookie));
    CMenuExt* popup = menu.GetSubMenu(0);
    ASSERT_NE(popup, nullptr);
    const HMENU items = popup->GetSafeHmenu();
    std::vector<std::string> names;
    for (int i = 0; i < ::GetMenuItemCount(items); ++i) {
        char text[64] = {};
        ::GetMenuString(items, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        names.emplace_back(text);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Scale", "Type", "Show", "", "Export"}));
    const HMENU types = ::GetSubMenu(items, 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(::GetMenuState(types, static_cast<UINT>(i), MF_BYPOSITION) & MF_GRAYED) << i;
}

TEST_F(ViewPredictionGraphTest, EachCommandWritesItsSetting)
{
    CViewPredictionGraph& v = Open();
    const struct {
        UINT command;
        const char* entry;
        int value;
    } cases[] = {
        {ID_PREDGRAPH_LOGARITHMIC, "LGGraphScaling", 1},
        {ID_PREDGRAPH_LINEAR, "LGGraphScaling", 0},
        {ID_PREDGRAPH_CANDLE, "LGGraphType", 2},
        {ID_PREDGRAPH_BAR, "LGGraphType", 1},
        {ID_PREDGRAPH_LINE, "LGGraphType", 0},
        {ID_PREDGRAPH_ZIGZAG, "LGShowZigZagLine", 1},
        {ID_PREDGRAPH_VOLUME_TREND, "LGShowVolumeTrend", 1},
        {ID_PREDGRAPH_SHOW_HORZ_LINES, "LGShowHorizontalLines", 0},
        {ID_PREDGRAPH_SHOW_VERT_LINES, "LGShowVerticalLines", 0},
    };
    // The cases share one view, so order counts: logarithmic comes before linear and line comes
    // last of the types, which makes each expected value a change from the one before. The default
    // of -1 tells a missing entry from a stored 0.
    for (const auto& c : cases) {
        v.SendMessage(WM_COMMAND, c.command, 0);
        EXPECT_EQ(static_cast<int>(GetProfileInt(kPredGraphSection, c.entry, -1)), c.value) << c.command;
        Settle();
    }
    EXPECT_TRUE(v.GetGraph().m_bShowPredicted);
    v.SendMessage(WM_COMMAND, ID_PREDGRAPH_SHOW_PREDICTED, 0);
    EXPECT_FALSE(v.GetGraph().m_bShowPredicted);
    Settle();
}

TEST_F(ViewPredictionGraphTest, RedrawsAskedDuringAPassGiveExactlyOneMorePass)
{
    CViewPredictionGraph& v = Open(CViewPredictionGraph::kCurrent);
    ResultsLatch latch;
    // The callback runs on the worker and refers to this local latch, so the workers have to end
    // before the test returns; Settle sees to that.
    e.optimizer->onResults = [&](int) { latch.Wait(); };
    const int before = v.GetDrawPasses();
    ChangeSolution(v); // fetched again, then drawn
    ASSERT_TRUE(WaitFor([&] { return latch.entered.load(); }));
    for (int i = 0; i < 5; ++i)
        v.RequestRedraw();
    EXPECT_EQ(v.SendMessage(UM_DATARELOADQUERY, 0, 0), static_cast<LRESULT>(UM_ANSWER_BUSY));
    latch.open = true;
    Settle();
    // One pass for the changed solution and one for the five requests together, not six.
    EXPECT_EQ(v.GetDrawPasses() - before, 2);
    EXPECT_EQ(v.SendMessage(UM_DATARELOADQUERY, 0, 0), 0);
}

TEST_F(ViewPredictionGraphTest, ClosingAnswersBusyWhileAWorkerRunsAndZeroAfter)
{
    CViewPredictionGraph& v = Open(CViewPredictionGraph::kCurrent);
    ResultsLatch latch;
    e.optimizer->onResults = [&](int) { latch.Wait(); };
    ChangeSolution(v);
    ASSERT_TRUE(WaitFor([&] { return latch.entered.load(); }));
    // The question also puts the view into its closing state, which is why the redraw requested
    // after the workers have ended adds no pass.
    EXPECT_EQ(v.SendMessage(UM_APPCLOSING, 0, 0), static_cast<LRESULT>(UM_ANSWER_BUSY));
    latch.open = true;
    Settle();
    EXPECT_EQ(v.SendMessage(UM_APPCLOSING, 0, 0), 0);
    // Closing: no further worker starts.
    const int passes = v.GetDrawPasses();
    v.RequestRedraw();
    Settle();
    EXPECT_EQ(v.GetDrawPasses(), passes);
}

TEST_F(ViewPredictionGraphTest, DestroyingTheViewDuringAComputationWaitsForIt)
{
    Open(CViewPredictionGraph::kCurrent);
    ResultsLatch latch;
    e.optimizer->onResults = [&](int) { latch.Wait(); };
    ChangeSolution(*view);
    ASSERT_TRUE(WaitFor([&] { return latch.entered.load(); }));
    // A plain pointer is needed because reset clears the unique_ptr before it deletes the view.
    // The view outlives the polling: its destructor waits for the worker, and the worker waits for
    // a latch that opens only after the last IsStopped call.
    CViewPredictionGraph* going = view.get();
    std::thread opener([&] {
        // The view stops its workers first thing when it goes.
        while (!going->IsStopped())
            std::this_thread::yield();
        latch.open = true;
    });
    // This call blocks until the worker ends, so another thread has to open the latch.
    view.reset();
    opener.join();
    EXPECT_TRUE(latch.left.load());
}

TEST_F(ViewPredictionGraphTest, OpeningAFileBlanksTheGraphAndDisablesTheControlsUntilTheDataIsLoaded)
{
    CViewPredictionGraph& v = Open();
    CPredictionGraphWnd& g = v.GetGraph();
    // Copied before the file is opened, so the pixels are sampled where the graph had been drawn.
    const CRect plot = g.m_rcPlot;
    v.SendMessage(UM_OPENINGFILE, 0, 0);
    EXPECT_TRUE(v.IsStopped());
    EXPECT_FALSE(v.GetInputCombo().IsWindowEnabled());
    const COLORREF background = GraphPixel(plot.left + 2, plot.top + 2);
    for (int x = plot.left; x < plot.right; x += 5)
        EXPECT_EQ(GraphPixel(x, plot.CenterPoint().y), background) << x;
    v.SendMessage(UM_DATALOADED, 1, 0);
    Settle();
    EXPECT_FALSE(v.IsStopped());
    EXPECT_TRUE(v.GetInputCombo().IsWindowEnabled());
    EXPECT_GT(v.GetEntries(), 0);
}

TEST_F(ViewPredictionGraphTest, ASecurityWithoutHistorySlotsShowsABlankGraphAndAnEmptyReadOut)
{
    e.book->MakeDaily(200);
    // 200 - 80 leaves 120 entries, which are counted but give the price line no points. The
    // readout cells are then empty rather than "na".
    e.book->offset = 80; // 120 bars after the offset
    CViewPredictionGraph& v = Open(CViewPredictionGraph::kAllBest);
    EXPECT_EQ(v.GetEntries(), 120);
    EXPECT_EQ(v.GetGraph().m_PriceLine.m_nCount, 0);
    POINT at{200, 100};
    v.SendMessage(UM_CONTROLMOUSEMOVE, IDC_PREDGRAPH_GRAPH, reinterpret_cast<LPARAM>(&at));
    for (int row = 0; row < CViewPredictionGraph::kReadoutRows; ++row)
        EXPECT_EQ(Readout(row), "") << row;
}

TEST_F(ViewPredictionGraphTest, TheManagerOpensTheGraphDockedAndFloating)
{
    h.Fill("");
    e.container.m_pTradeSystemBase = nullptr;
    for (BOOL docked : {TRUE, FALSE}) {
        CZEVAAdvViewsImp imp;
        ASSERT_TRUE(
            imp.Initialize(&h.parent, &h.tree, &h.viewArea, &h.message, nullptr, &h.progMngr, &e.container));
        imp.AddViews();
        imp.SelectView(AdvViewId(3, 1), docked);
        auto* graph = dynamic_cast<CViewPredictionGraph*>(imp.GetView(kAdvSlotPredictionGraph));
        ASSERT_NE(graph, nullptr) << docked;
        EXPECT_EQ(graph->IsDocked(), docked);
        EXPECT_TRUE(graph->IsViewCreated());
        // Pump, join and pump again, as Settle does, so no worker is drawing when the windows are
        // destroyed.
        PumpUntilIdle();
        graph->JoinWorkers();
        PumpUntilIdle();
        imp.DestroyWindow();
        PumpUntilIdle();
    }
}

} // namespace
