/*
 * Checks how CZEVAAdvViewsImp keeps its tree items and creates, shows, floats and deletes the
 * views behind them. A test makes the manager, selects a view by its id, and looks at the slot,
 * the message text, the tree or the messages the main view received. The creations counter tells
 * whether a view was made again or kept. Which views survive a selection depends on whether they
 * are docked, whether they may be dropped and which id was selected. Some closings finish through
 * posted messages, so those tests wait before checking.
 */
#include "servers/zevaadvviews/ZEVAAdvViewsImp.h"

#include <gtest/gtest.h>

#include <thread>

#include "foundation/programs/MainViewQuery.h"
#include "platform/core/WinMessages.h"
#include "servers/zevaadvviews/tests/AdvViewsServerFixture.h"
#include "uilib/TreeCtrlExt.h"

using namespace advviews;

namespace {

// Group 3 is the analysis branch and group 5 the trade system's; index 0 is the folder or root
// itself.
constexpr DWORD V(WORD group, WORD index)
{
    return AdvViewId(group, index);
}

// Every slot's view is the stand-in.
const std::initializer_list<int> kAllSlots = {
    kAdvSlotPredictionGraph, kAdvSlotTradeSysGraph, kAdvSlotErrorCorrelation, kAdvSlotVisualNet,
    kAdvSlotEvaluateInputs,  kAdvSlotInputPeriod,   kAdvSlotPredictionRange,  kAdvSlotEpochsRange,
    kAdvSlotNetsWeights,     kAdvSlotNetsWeights2D, kAdvSlotNetsWeights3D,    kAdvSlotSolutionExporter};

class AdvViewManager : public AdvViewsTest {};

// Built to be handed straight to PreTranslateMessage, without passing through the message queue.
MSG EscapeKey(CWnd* view)
{
    MSG msg{};
    msg.hwnd = view->m_hWnd;
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_ESCAPE;
    return msg;
}

} // namespace

TEST_F(AdvViewManager, TheBranchGoesUnderThePredictionSystemWithTheTradeSystemGraphUnderItsRoot)
{
    CZEVAAdvViewsImp& m = MakeManager();
    const HTREEITEM prediction = h.tree.FindItemByData(2, 0);
    const std::vector<AdvTreeItem> under = ItemsUnder(prediction);
    ASSERT_EQ(under.size(), 1u);
    EXPECT_EQ(under[0], (AdvTreeItem{"Analysis Views", 21, V(3, 0), true}));
    EXPECT_EQ(m.GetFolder(), h.tree.FindItemByData(3, 0));
    EXPECT_NE(h.tree.GetItemRecord(m.GetFolder()), nullptr);
    EXPECT_TRUE(h.tree.GetItemState(m.GetFolder(), TVIS_BOLD) & TVIS_BOLD);
    // Eleven of the twelve slots are here, in this order; the vectors are compared element by
    // element, so a moved or extra item fails too.
    const std::vector<AdvTreeItem> expected = {
        {"Prediction Graph", 22, V(3, 1), true},
        {"Error Correlation Chart", 24, V(3, 2), true},
        {"Visual Net", 25, V(3, 3), true},
        {"Evaluate Inputs", 26, V(3, 4), true},
        {"Input Period", 3, V(3, 5), true},
        {"Prediction Range", 3, V(3, 6), true},
        {"Epochs Range", 3, V(3, 7), true},
        {"Net's Weights", 3, V(3, 8), true},
        {"2D Net's Weights", 6, V(3, 9), true},
        {"3D Net's Weights", 27, V(3, 10), true},
        {"Export Solution's Results", 12, V(3, 11), true},
    };
    EXPECT_EQ(ItemsUnder(m.GetFolder()), expected);
    // The trade system graph has index 3 like the visual net, so the group is what tells their ids
    // apart.
    EXPECT_EQ(ItemsUnder(h.tree.FindItemByData(5, 0)),
              (std::vector<AdvTreeItem>{{"Trade System Graph", 22, V(5, 3), true}}));
}

TEST_F(AdvViewManager, ItemsFollowTheOpenFileItsEntriesBatchTrainingAndGenerations)
{
    CZEVAAdvViewsImp& m = MakeManager();
    // The expectations follow three rules: most items need an open file with entries, the input
    // evaluation also needs two generations, and the epochs range also needs batch training. With
    // a file open but 0 entries those are all greyed, while the trade system graph stays enabled.
    const struct {
        int fileOpen;
        int entries;
        BOOL batch;
        int generations;
        bool others, evaluate, epochs;
    } cases[] = {
        {1, 60, TRUE, 2, true, true, true},    {1, 60, TRUE, 1, true, false, true},
        {1, 60, FALSE, 2, true, true, false},  {1, 60, FALSE, 1, true, false, false},
        {1, 0, TRUE, 2, false, false, false},  {0, 60, TRUE, 2, false, false, false},
        {0, 0, FALSE, 1, false, false, false},
    };
    for (const auto& c : cases) {
        h.mainView.answers[kQueryFileOpen] = c.fileOpen;
        h.book->entries = c.entries;
        h.genetic->batchTraining = c.batch;
        h.genetic->generations = c.generations;
        // One manager goes through all the rows, so an update has to enable items again as well as
        // grey them.
        m.UpdateTreeItems();
        const auto enabled = [&](int slot) { return h.tree.IsItemEnabled(m.GetItem(slot)) != FALSE; };
        SCOPED_TRACE(testing::Message() << "file " << c.fileOpen << " entries " << c.entries << " batch "
                                        << c.batch << " generations " << c.generations);
        EXPECT_EQ(h.tree.IsItemEnabled(m.GetFolder()) != FALSE, c.others);
        for (int slot : {kAdvSlotPredictionGraph, kAdvSlotErrorCorrelation, kAdvSlotVisualNet,
                         kAdvSlotInputPeriod, kAdvSlotPredictionRange, kAdvSlotNetsWeights,
                         kAdvSlotNetsWeights2D, kAdvSlotNetsWeights3D, kAdvSlotSolutionExporter})
            EXPECT_EQ(enabled(slot), c.others) << "slot " << slot;
        EXPECT_EQ(enabled(kAdvSlotEvaluateInputs), c.evaluate);
        EXPECT_EQ(enabled(kAdvSlotEpochsRange), c.epochs);
        // The trade system graph follows the trade system, not the prediction file's data.
        EXPECT_EQ(enabled(kAdvSlotTradeSysGraph), c.fileOpen != 0);
    }
}

TEST_F(AdvViewManager, WithoutTheOptimiserEveryAnalysisItemIsGreyedAndEverySelectionSaysNoFile)
{
    // Comes before the manager is made, so it starts out with what the container holds then.
    h.Fill("bt");
    CZEVAAdvViewsImp& m = MakeManager(kAllSlots);
    EXPECT_FALSE(h.tree.IsItemEnabled(m.GetFolder()));
    EXPECT_FALSE(h.tree.IsItemEnabled(m.GetItem(kAdvSlotPredictionGraph)));
    m.SelectView(V(3, 2), TRUE);
    EXPECT_EQ(m.GetView(kAdvSlotErrorCorrelation), nullptr);
    EXPECT_EQ(MessageText(), LoadAdvViewsString(IDS_UNAVAILABLE_NO_FILE).GetString());
    // The refusal comes before any attempt to create a view.
    EXPECT_EQ(creations, 0);
}

TEST_F(AdvViewManager, ViewsThatCannotExistNowLeaveTheReasonInTheMessage)
{
    CZEVAAdvViewsImp& m = MakeManager(kAllSlots);
    // A file without entries counts as no file at all, although the main view still reports one
    // open.
    h.book->entries = 0;
    m.SelectView(V(3, 3), TRUE);
    EXPECT_EQ(m.GetView(kAdvSlotVisualNet), nullptr);
    EXPECT_EQ(MessageText(),
              "This View is\nNot Available When\nNo ZEVA File is Open\nOpen an ZEVA File to Access");
    EXPECT_TRUE(h.message.IsWindowVisible());
    h.book->entries = 60;
    // The id is the same as in the refused selection, so a refusal must not make the manager treat
    // the view as already selected.
    m.SelectView(V(3, 3), TRUE);
    EXPECT_NE(m.GetView(kAdvSlotVisualNet), nullptr);

    h.genetic->batchTraining = FALSE;
    m.SelectView(V(3, 7), TRUE);
    EXPECT_EQ(m.GetView(kAdvSlotEpochsRange), nullptr);
    EXPECT_EQ(MessageText(), "Batch Training Not Active\nNo Information to Show");
    h.genetic->batchTraining = TRUE;
    m.SelectView(V(3, 7), TRUE);
    EXPECT_NE(m.GetView(kAdvSlotEpochsRange), nullptr);
}

TEST_F(AdvViewManager, IdsOutsideTheBranchCreateNothingAndDropTheDockedViews)
{
    CZEVAAdvViewsImp& m = MakeManager(kAllSlots);
    // One index past the last item, an id in the trade system's group that is not its graph, and
    // the folder itself. Each pass docks a view first, so that there is something to drop.
    for (DWORD other : {V(3, 12), V(5, 1), V(3, 0)}) {
        m.SelectView(V(3, 2), TRUE);
        ASSERT_NE(m.GetView(kAdvSlotErrorCorrelation), nullptr);
        const int before = creations;
        m.SelectView(other, TRUE);
        EXPECT_EQ(m.GetView(kAdvSlotErrorCorrelation), nullptr) << std::hex << other;
        EXPECT_EQ(creations, before);
    }
}

TEST_F(AdvViewManager, AFailedCreationRemovesTheItemAndAFailedGraphShowsItsMessage)
{
    failCreations = true;
    CZEVAAdvViewsImp& m = MakeManager(kAllSlots);
    m.SelectView(V(3, 9), TRUE);
    EXPECT_EQ(m.GetView(kAdvSlotNetsWeights2D), nullptr);
    EXPECT_EQ(h.tree.FindItemByData(3, 9), nullptr);
    EXPECT_EQ(m.GetItem(kAdvSlotNetsWeights2D), nullptr);
    // One of the eleven items is gone. The two graphs below behave differently: their items stay
    // and the message area explains the failure.
    EXPECT_EQ(ItemsUnder(m.GetFolder()).size(), 10u);

    // Without a support address the line that would name it is left out.
    m.SelectView(V(3, 1), TRUE);
    EXPECT_NE(h.tree.FindItemByData(3, 1), nullptr);
    EXPECT_EQ(MessageText(), "Unable to initialize Prediction Graph\nfor further assistance.");
    m.SelectView(V(5, 3), TRUE);
    EXPECT_EQ(MessageText(), "Unable to initialize Trade System Graph\nfor further assistance.");
    EXPECT_NE(h.tree.FindItemByData(5, 3), nullptr);
}

TEST_F(AdvViewManager, ADockedViewCoversTheViewAreaAndIsTheOnlyOneShown)
{
    CZEVAAdvViewsImp& m = MakeManager(kAllSlots);
    m.SelectView(V(3, 4), TRUE);
    AdvTestView* view = ViewIn(kAdvSlotEvaluateInputs);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->IsDocked());
    EXPECT_EQ(view->GetParent(), &h.parent);
    EXPECT_TRUE(view->IsWindowVisible());
    CRect rect;
    view->GetWindowRect(&rect);
    h.parent.ScreenToClient(&rect);
    // The window rectangle is in screen coordinates and has to be converted to the parent's before
    // it can be compared with the view area.
    EXPECT_EQ(rect, viewtest::ViewHarness::kViewArea);
    EXPECT_EQ(m.GetAttached(), 1);
    // Another server's view: the input evaluation stays, hidden.
    m.SelectView(V(1, 1), TRUE);
    ASSERT_EQ(ViewIn(kAdvSlotEvaluateInputs), view);
    EXPECT_FALSE(view->IsWindowVisible());
    EXPECT_EQ(m.GetAttached(), 0);
    // One of this server's: it goes.
    m.SelectView(V(3, 5), TRUE);
    EXPECT_EQ(m.GetView(kAdvSlotEvaluateInputs), nullptr);
    EXPECT_TRUE(ViewIn(kAdvSlotInputPeriod)->IsWindowVisible());
}

TEST_F(AdvViewManager, AGraphThatMayNotGoYetStays)
{
    CZEVAAdvViewsImp& m = MakeManager(kAllSlots);
    m.SelectView(V(3, 1), TRUE);
    // Stands for a graph that refuses to be deleted for now. It is hidden instead, and the next
    // selection tries again, which is why the last step finds the slot empty.
    ViewIn(kAdvSlotPredictionGraph)->canDrop = FALSE;
    m.SelectView(V(3, 2), TRUE);
    ASSERT_NE(ViewIn(kAdvSlotPredictionGraph), nullptr);
    EXPECT_FALSE(ViewIn(kAdvSlotPredictionGraph)->IsWindowVisible());
    ViewIn(kAdvSlotPredictionGraph)->canDrop = TRUE;
    m.SelectView(V(3, 3), TRUE);
    EXPECT_EQ(m.GetView(kAdvSlotPredictionGraph), nullptr);
}

TEST_F(AdvViewManager, DetachingRecreatesTheCurrentViewFloatingAtItsTemplatesClientSize)
{
    CZEVAAdvViewsImp& m = MakeManager(kAllSlots);
    m.SelectView(V(3, 2), TRUE);
    AdvTestView* docked = ViewIn(kAdvSlotErrorCorrelation);
    ASSERT_NE(docked, nullptr);
    m.SetAttached(1);
    EXPECT_EQ(ViewIn(kAdvSlotErrorCorrelation), docked) << "attaching a docked view changes nothing";
    EXPECT_EQ(creations, 1);

    // Docked and floating views are different windows, so a new one is created and the docked
    // pointer is no longer valid.
    m.SetAttached(0);
    AdvTestView* floating = ViewIn(kAdvSlotErrorCorrelation);
    ASSERT_NE(floating, nullptr);
    EXPECT_EQ(creations, 2);
    EXPECT_FALSE(floating->IsDocked());
    EXPECT_EQ(m.GetAttached(), 0);
    const DWORD style = floating->GetStyle();
    EXPECT_EQ(style & WS_CHILD, 0u);
    // WS_CAPTION consists of two style bits, so the masked value is compared with the whole
    // constant; a plain border would pass a test for non-zero.
    EXPECT_EQ(style & WS_CAPTION, static_cast<DWORD>(WS_CAPTION));
    EXPECT_TRUE(floating->IsWindowVisible());
    CRect client;
    floating->GetClientRect(&client);
    // The client area has to match, not the window, so the frame and caption must have been added
    // around the template's size.
    EXPECT_EQ(client.Size(), kTemplateClient);
    CString caption;
    floating->GetWindowText(caption);
    EXPECT_EQ(caption, "IBM's Test View");
    EXPECT_NE(floating->SendMessage(WM_GETICON, ICON_SMALL, 0), 0);

    // Another selection leaves it open.
    m.SelectView(V(3, 5), TRUE);
    EXPECT_EQ(ViewIn(kAdvSlotErrorCorrelation), floating);
    EXPECT_TRUE(floating->IsWindowVisible());
    // Its selection again shows the same window.
    m.SelectView(V(3, 2), TRUE);
    EXPECT_EQ(ViewIn(kAdvSlotErrorCorrelation), floating);
}

TEST_F(AdvViewManager, ClosingTheFloatingCurrentViewPinsItBackDocked)
{
    // Both ways of closing have to lead to the same result. The lambdas capture nothing, so they
    // fit the plain function pointer.
    const struct {
        const char* how;
        void (*close)(CWnd*);
    } closes[] = {
        {"WM_CLOSE", [](CWnd* view) { view->SendMessage(WM_CLOSE); }},
        {"Escape",
         [](CWnd* view) {
             MSG msg = EscapeKey(view);
             EXPECT_TRUE(view->PreTranslateMessage(&msg));
         }},
    };
    for (const auto& c : closes) {
        SCOPED_TRACE(c.how);
        CZEVAAdvViewsImp& m = MakeManager(kAllSlots);
        m.SelectView(V(3, 6), TRUE);
        m.SetAttached(0);
        AdvTestView* floating = ViewIn(kAdvSlotPredictionRange);
        ASSERT_NE(floating, nullptr);
        ASSERT_FALSE(floating->IsDocked());
        // Forgets what making and detaching the view sent, so the single pin message counted below
        // comes from the close.
        h.mainView.Clear();
        c.close(floating);
        ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return !h.mainView.Messages(UM_PUSHPINCLICKED).empty(); }));
        const std::vector<RecordedMessage> pins = h.mainView.Messages(UM_PUSHPINCLICKED);
        ASSERT_EQ(pins.size(), 1u);
        // The main view is told about the new state: lParam 1 goes with the view being attached
        // again, as GetAttached confirms.
        EXPECT_EQ(pins[0].wParam, static_cast<WPARAM>(-1));
        EXPECT_EQ(pins[0].lParam, 1);
        AdvTestView* back = ViewIn(kAdvSlotPredictionRange);
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(back->IsDocked());
        EXPECT_EQ(m.GetAttached(), 1);
        // The second pass needs a tree as the first one found it, so the manager goes first and
        // the two roots it hangs its items under are inserted again.
        imp.reset();
        h.tree.DeleteAllItems();
        h.tree.InsertItemByData(2, 0, "Prediction System", 13, nullptr);
        h.tree.InsertItemByData(5, 0, "Trade System", 2, nullptr);
    }
}

TEST_F(AdvViewManager, ClosingAFloatingViewThatIsNotCurrentOnlyDeletesIt)
{
    CZEVAAdvViewsImp& m = MakeManager(kAllSlots);
    m.SelectView(V(3, 8), TRUE);
    m.SetAttached(0);
    AdvTestView* floating = ViewIn(kAdvSlotNetsWeights);
    ASSERT_NE(floating, nullptr);
    // Makes another view current; the floating one stays open and is now merely a window beside
    // it.
    m.SelectView(V(3, 9), TRUE);
    h.mainView.Clear();
    const int before = creations;
    floating->SendMessage(WM_CLOSE);
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return m.GetView(kAdvSlotNetsWeights) == nullptr; }));
    // The slot may be empty before everything posted has been handled, so the queue is emptied
    // before concluding that no pin message came.
    PumpUntilIdle();
    EXPECT_TRUE(h.mainView.Messages(UM_PUSHPINCLICKED).empty());
    EXPECT_EQ(creations, before);
    EXPECT_NE(m.GetView(kAdvSlotNetsWeights2D), nullptr);
}

TEST_F(AdvViewManager, EscapeInADockedViewDoesNothing)
{
    CZEVAAdvViewsImp& m = MakeManager(kAllSlots);
    m.SelectView(V(3, 10), TRUE);
    AdvTestView* view = ViewIn(kAdvSlotNetsWeights3D);
    ASSERT_NE(view, nullptr);
    MSG msg = EscapeKey(view);
    // TRUE means the key was consumed, so it goes no further as a message, yet the view is neither
    // closed nor replaced.
    EXPECT_TRUE(view->PreTranslateMessage(&msg));
    PumpUntilIdle();
    EXPECT_EQ(ViewIn(kAdvSlotNetsWeights3D), view);
    EXPECT_TRUE(h.mainView.Messages(UM_PUSHPINCLICKED).empty());
}

TEST_F(AdvViewManager, HostResizesReachTheDockedViewsAndARefitPutsThemBackOnTheViewArea)
{
    CZEVAAdvViewsImp& m = MakeManager(kAllSlots);
    m.SelectView(V(3, 1), TRUE);
    AdvTestView* view = ViewIn(kAdvSlotPredictionGraph);
    ASSERT_NE(view, nullptr);
    // The arguments are differences: the view grows by 20 and 10 from the view area's size.
    m.ResizeViews(20, 10);
    CRect rect;
    view->GetWindowRect(&rect);
    EXPECT_EQ(rect.Size(), CSize(viewtest::ViewHarness::kViewArea.Width() + 20,
                                 viewtest::ViewHarness::kViewArea.Height() + 10));
    // A height of 10000 is not added. It asks for the docked view to be placed on the view area
    // again, which also undoes the growth above.
    m.ResizeViews(0, 10000);
    view->GetWindowRect(&rect);
    h.parent.ScreenToClient(&rect);
    EXPECT_EQ(rect, viewtest::ViewHarness::kViewArea);
}

TEST_F(AdvViewManager, HeaderTextsNameTheSymbolTheViewOrTheSelectedItem)
{
    CZEVAAdvViewsImp& m = MakeManager();
    EXPECT_EQ(m.GetHeaderText(V(3, 1)), " IBM's Prediction System Graph");
    EXPECT_EQ(m.GetHeaderText(V(5, 3)), " IBM's Trade System Graph");
    EXPECT_EQ(m.GetHeaderText(V(3, 4)), " Evaluated Inputs");
    EXPECT_EQ(m.GetHeaderText(V(3, 11)), " Export Solution's Results");
    EXPECT_EQ(m.GetHeaderText(V(1, 1)), "");
    // Selected first because the text for this id is taken from the tree's selected item.
    h.tree.SelectItem(h.tree.FindItemByData(3, 2));
    EXPECT_EQ(m.GetHeaderText(V(3, 2)), " Error Correlation Chart");
    // Without a symbol the possessive in front of the name is dropped too, while the leading space
    // stays.
    h.book->stockSymbol.clear();
    EXPECT_EQ(m.GetHeaderText(V(3, 1)), " Prediction System Graph");
}

TEST_F(AdvViewManager, ViewRequestsGoToTheShownInputEvaluationOnly)
{
    CZEVAAdvViewsImp& m = MakeManager(kAllSlots);
    TViewRequest request;
    request.nValue1 = 7;
    request.nValue2 = 3;
    m.SelectView(V(3, 4), TRUE);
    m.ShowViewInfo(&request);
    m.ShowViewInfo(nullptr);
    // nValue2 is the network that arrives, and the null request adds nothing. The hidden view
    // below still exists, but gets no further network since it is not the one shown.
    EXPECT_EQ(ViewIn(kAdvSlotEvaluateInputs)->networks, (std::vector<int>{3}));
    m.SelectView(V(1, 1), TRUE);
    m.ShowViewInfo(&request);
    EXPECT_EQ(ViewIn(kAdvSlotEvaluateInputs)->networks, (std::vector<int>{3}));
}

TEST_F(AdvViewManager, AViewRequestThatCannotReachTheHostIsFreedHere)
{
    CZEVAAdvViewsImp& m = MakeManager();
    // Under the sanitizer a leak of the record fails the run.
    auto* request = new TViewRequest;
    request->Text = "IBM";
    // With no parent there is nowhere to post the request, so the manager has to delete the record
    // it received. The parent is put back before the manager is destroyed.
    m.m_pParentWnd = nullptr;
    m.SendMessage(UM_SHOWVIEWREQUEST, reinterpret_cast<WPARAM>(request), 0);
    m.m_pParentWnd = &h.parent;
}

TEST_F(AdvViewManager, ClosingTheFileGreysTheFolderAndAnOptimiserGenerationUpdatesTheItems)
{
    CZEVAAdvViewsImp& m = MakeManager();
    ASSERT_TRUE(h.tree.IsItemEnabled(m.GetFolder()));
    m.SendMessage(UM_FILECLEARED);
    EXPECT_FALSE(h.tree.IsItemEnabled(m.GetFolder()));
    // Clearing the file greys the folder alone; its children keep their state until the next
    // update.
    EXPECT_TRUE(h.tree.IsItemEnabled(m.GetItem(kAdvSlotNetsWeights)));
    h.genetic->generations = 1;
    // The message carries the id of its sender. One that is not the optimiser's is ignored, so the
    // lower generation count takes effect with the second message, which also enables the folder
    // again.
    m.SendMessage(UM_GENERATIONDONE, 0x9999);
    EXPECT_TRUE(h.tree.IsItemEnabled(m.GetItem(kAdvSlotEvaluateInputs)));
    m.SendMessage(UM_GENERATIONDONE, static_cast<WPARAM>(h.genetic->id));
    EXPECT_FALSE(h.tree.IsItemEnabled(m.GetItem(kAdvSlotEvaluateInputs)));
    EXPECT_TRUE(h.tree.IsItemEnabled(m.GetFolder()));
}

TEST_F(AdvViewManager, ClosingWaitsForABusyViewServingItsWorkersCalls)
{
    CZEVAAdvViewsImp& m = MakeManager(kAllSlots);
    // FALSE opens the view floating at once, without a docked one before it.
    m.SelectView(V(3, 2), FALSE);
    AdvTestView* view = ViewIn(kAdvSlotErrorCorrelation);
    ASSERT_NE(view, nullptr);
    ASSERT_FALSE(view->IsDocked());
    view->SetBusy(TRUE);
    const HWND window = view->m_hWnd;
    // SendMessage from another thread returns when the window's own thread has served it. A close
    // handler that waited without serving sent messages would leave both threads waiting for each
    // other.
    std::thread worker([window] { ::SendMessage(window, AdvTestView::kEndBusyMessage, 0, 0); });
    view->SendMessage(WM_CLOSE);
    // Read right after WM_CLOSE returns and before anything is pumped, while the view still
    // exists. Pumping would let the worker's message through and hide a close that did not wait.
    const bool endedFirst = !view->IsBusy();
    // The current view closed comes back docked.
    const auto docked = [&] {
        return ViewIn(kAdvSlotErrorCorrelation) && ViewIn(kAdvSlotErrorCorrelation)->IsDocked();
    };
    CRecordingWnd::WaitFor(docked);
    // Joined before the results are checked, since destroying a thread that is still joinable ends
    // the program.
    worker.join();
    EXPECT_TRUE(endedFirst) << "WM_CLOSE went on while the view was busy";
    EXPECT_TRUE(docked());
}

TEST_F(AdvViewManager, AnOpenedFileDropsTheExporterAndShowsTheCurrentViewDocked)
{
    CZEVAAdvViewsImp& m = MakeManager(kAllSlots);
    m.SelectView(V(3, 11), TRUE);
    AdvTestView* exporter = ViewIn(kAdvSlotSolutionExporter);
    ASSERT_NE(exporter, nullptr);
    const int before = creations;
    m.SendMessage(UM_FILEINITIALIZED);
    // The count is compared rather than the pointer, because a new view may be placed at the
    // address of the deleted one.
    EXPECT_EQ(creations, before + 1) << "the exporter is made again for the new file";
    ASSERT_NE(ViewIn(kAdvSlotSolutionExporter), nullptr);
    EXPECT_TRUE(ViewIn(kAdvSlotSolutionExporter)->IsDocked());
    EXPECT_TRUE(ViewIn(kAdvSlotSolutionExporter)->IsWindowVisible());
}

TEST_F(AdvViewManager, ALinkedTradeSystemReplacesTheContainersAndReachesTheGraphs)
{
    CZEVAAdvViewsImp& m = MakeManager(kAllSlots);
    m.SelectView(V(3, 1), TRUE);
    m.SelectView(V(5, 3), FALSE);
    auto* other = new viewtest::TradeSystem;
    // This reference is the test's own and keeps the object alive until the last line, after the
    // manager has let go of it.
    other->AddRef();
    CCOMContainer incoming;
    incoming.m_pTradeSystemBase = other;
    const ULONG before = h.trade->RefCount();
    m.LinkTradeSystem(&incoming);
    EXPECT_EQ(m.m_COMContainer.m_pTradeSystemBase, other);
    // One reference is the test's and one the manager's. The replaced trade system loses exactly
    // the one the manager held.
    EXPECT_EQ(other->RefCount(), 2u);
    EXPECT_EQ(h.trade->RefCount(), before - 1);
    EXPECT_EQ(ViewIn(kAdvSlotTradeSysGraph)->tradeSystemLinks, 1);
    // Linking the same trade system again takes no further reference, but the graph is still told,
    // so its count of links goes to 2.
    m.LinkTradeSystem(&incoming);
    EXPECT_EQ(other->RefCount(), 2u) << "the same trade system is not taken twice";
    EXPECT_EQ(ViewIn(kAdvSlotTradeSysGraph)->tradeSystemLinks, 2);
    // The pointer was put in without a reference of its own, so it is taken out before incoming is
    // destroyed. The manager then gives back its reference, and 1 remains for the final Release.
    incoming.m_pTradeSystemBase = nullptr;
    imp.reset();
    EXPECT_EQ(other->RefCount(), 1u);
    other->Release();
}
