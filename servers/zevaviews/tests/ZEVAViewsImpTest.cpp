#include "servers/zevaviews/ZEVAViewsImp.h"

#include <gtest/gtest.h>

#include "foundation/net/SupportAddress.h"
#include "platform/core/WinMessages.h"
#include "servers/zevaviews/ViewsBase.h"
#include "servers/zevaviews/ZEVAViewsModule.h"
#include "servers/zevaviews/ZEVAViewsResource.h"
#include "servers/zevaviews/tests/ViewsServerFixture.h"

using namespace viewsserver;

namespace {

using ImpTest = ViewsServerTest;

} // namespace

TEST_F(ImpTest, TheFullConfigurationAddsEveryItemUnderItsRoot)
{
    MakeManager().AddViews(1);
    // The third value is the item's id with the group in the low word and the index in the high
    // one: View(1, 2) is 1 + 2 * 65536 = 0x20001.
    EXPECT_EQ(ItemsUnder(1), (std::vector<TreeItem>{{"Summation", 5, View(1, 1), true},
                                                    {"Fundamental Information", 17, View(1, 2), true},
                                                    {"Data Details", 17, View(1, 3), true},
                                                    {"Basic Information", 19, View(1, 4), true}}));
    EXPECT_EQ(ItemsUnder(2), (std::vector<TreeItem>{{"System Output", 16, View(2, 1), true},
                                                    {"System Details", 14, View(2, 2), true},
                                                    {"All Solution's Details", 17, View(2, 3), true},
                                                    {"Current Solution's Details", 15, View(2, 4), true}}));
    EXPECT_EQ(ItemsUnder(5), (std::vector<TreeItem>{{"System Output", 16, View(5, 1), true},
                                                    {"System Details", 18, View(5, 2), true}}));
    // The portfolio item stays where it was.
    EXPECT_NE(h.tree.FindItemByData(0, 1), nullptr);
}

TEST_F(ImpTest, OtherConfigurationsAddTwoItemsPerGroup)
{
    // The values on either side of 1, the full configuration used by the test above.
    for (int configuration : {0, 2}) {
        Manager& manager = MakeManager();
        manager.AddViews(configuration);
        const std::vector<TreeItem> security = ItemsUnder(1);
        ASSERT_EQ(security.size(), 2u) << configuration;
        EXPECT_EQ(security[0].text, "Summation");
        EXPECT_EQ(security[1].text, "Fundamental Information");
        const std::vector<TreeItem> prediction = ItemsUnder(2);
        ASSERT_EQ(prediction.size(), 2u);
        EXPECT_EQ(prediction[0].text, "System Output");
        EXPECT_EQ(prediction[1].text, "System Details");
        EXPECT_EQ(ItemsUnder(5).size(), 2u);
        // The tree outlives the manager, so the items are taken out before the next round, which
        // would otherwise find them beside its own. ItemsUnder returns a copy, so deleting while
        // walking through it is fine.
        for (WORD group : {1, 2, 5})
            for (const TreeItem& item : ItemsUnder(group)) {
                DWORD current = 0;
                h.tree.DeleteItemByData(LOWORD(item.data), HIWORD(item.data), current);
            }
        imp.reset();
    }
}

TEST_F(ImpTest, ItemStatesFollowTheOpenFileTheDataAndTheTradeSystem)
{
    // (query 4 answer or -1 for none, entries, can train, is training) → enabled items in the
    // order (1,1) (1,2) (1,3) (1,4) (2,1) … (2,4) (5,1) (5,2).
    const struct {
        // With 0 nothing is enabled, while no answer counts the same as 1. Otherwise data details
        // and group 2 need entries, group 5 needs a trade system that can train or is training,
        // and the remaining three items need one of the two. Example: no entries but training
        // gives 1101000011.
        int answer;
        int entries;
        LONG canTrain;
        LONG isTraining;
        bool trade;
        const char* enabled;
    } cases[] = {
        {1, 60, 1, 0, true, "1111111111"}, {1, 60, 0, 0, true, "1111111100"},
        {1, 0, 0, 0, true, "0000000000"},  {1, 0, 0, 1, true, "1101000011"},
        {0, 60, 1, 0, true, "0000000000"}, {-1, 60, 0, 0, true, "1111111100"},
        {-1, 0, 1, 0, true, "1101000011"}, {1, 0, 1, 1, false, "0000000000"},
        {0, 0, 0, 1, true, "0000000000"},
    };
    for (const auto& c : cases) {
        // Removed first, because an answer set in an earlier round would still be there when this
        // case wants none.
        h.mainView.answers.erase(4);
        if (c.answer >= 0) h.mainView.answers[4] = c.answer;
        h.book->entries = c.entries;
        h.trade->canTrain = c.canTrain;
        h.trade->isTraining = c.isTraining;
        h.Fill(c.trade ? "bt" : "b");
        // Made after Fill, so that the case without a trade system is in place when the manager
        // takes the engines over.
        Manager& manager = MakeManager();
        manager.AddViews(1);
        std::string enabled;
        for (WORD group : {1, 2, 5})
            for (const TreeItem& item : ItemsUnder(group))
                enabled += item.enabled ? '1' : '0';
        EXPECT_EQ(enabled, c.enabled)
            << c.answer << " " << c.entries << " " << c.canTrain << " " << c.isTraining;
        for (WORD group : {1, 2, 5})
            for (const TreeItem& item : ItemsUnder(group)) {
                DWORD current = 0;
                h.tree.DeleteItemByData(LOWORD(item.data), HIWORD(item.data), current);
            }
        imp.reset();
    }
}

TEST_F(ImpTest, ABroadcastOfLoadedDataUpdatesTheItems)
{
    // The fixture's trade system can train, so the first security items are enabled even now; the
    // prediction items still wait for entries.
    h.book->entries = 0;
    Manager& manager = MakeManager();
    manager.AddViews(1);
    EXPECT_FALSE(ItemsUnder(2)[0].enabled);
    h.book->entries = 10;
    h.progMngr.SendToAll(UM_DATALOADED, 0, 0);
    EXPECT_TRUE(ItemsUnder(2)[0].enabled);
}

TEST_F(ImpTest, AViewLeftForOneThatGoesAtOnceIsDestroyed)
{
    Manager& manager = MakeManager({kSlotFundamentals, kSlotSummation});
    manager.AddViews(1);
    manager.HandleTreeViewChanged(View(1, 2));
    ASSERT_NE(manager.GetView(kSlotFundamentals), nullptr);
    EXPECT_TRUE(manager.GetView(kSlotFundamentals)->IsWindowVisible());
    // No timer is moved and no message pumped: the old view has to be gone when the call returns.
    manager.HandleTreeViewChanged(View(1, 1));
    EXPECT_EQ(manager.GetView(kSlotFundamentals), nullptr);
    ASSERT_NE(manager.GetView(kSlotSummation), nullptr);
    EXPECT_TRUE(manager.GetView(kSlotSummation)->IsWindowVisible());
    // Coming back makes a new one.
    manager.HandleTreeViewChanged(View(1, 2));
    // Fundamentals, summation, and fundamentals once more; a view kept in hiding would have given
    // 2.
    EXPECT_EQ(manager.creations, 3);
}

TEST_F(ImpTest, ALeftViewWaitsForItsTimerAndEveryTreeChangeRestartsIt)
{
    // Time stands still unless the test moves it, so the minutes below pass at once and exactly.
    QxSetTimerClockForTesting(&TimerClock);
    Manager& manager = MakeManager({kSlotPredSysOutput, kSlotPredSysDetails});
    manager.AddViews(1);
    manager.HandleTreeViewChanged(View(2, 1));
    CViewsBase* output = manager.GetView(kSlotPredSysOutput);
    ASSERT_NE(output, nullptr);
    // Left for another server's item: hidden and waiting.
    manager.HandleTreeViewChanged(View(3, 1));
    EXPECT_EQ(manager.GetView(kSlotPredSysOutput), output);
    EXPECT_FALSE(output->IsWindowVisible());
    // 200 of the 300 seconds have passed, so the hidden view is still due to stay.
    g_timerClockMs += 200 * 1000;
    PumpUntilIdle();
    // Another change 200 s later pushes the drop back by 300 s.
    manager.HandleTreeViewChanged(View(3, 2));
    // 400 seconds after the view was left but 200 after the last tree change. Without the restart
    // the view would have been dropped by now.
    g_timerClockMs += 200 * 1000;
    PumpUntilIdle();
    EXPECT_EQ(manager.GetView(kSlotPredSysOutput), output);
    // Selected again within the time: the same view, its timer killed.
    manager.HandleTreeViewChanged(View(2, 1));
    EXPECT_EQ(manager.GetView(kSlotPredSysOutput), output);
    EXPECT_TRUE(output->IsWindowVisible());
    // Longer than the full waiting time: a timer left running would have dropped the view while it
    // is on the screen.
    g_timerClockMs += 400 * 1000;
    PumpUntilIdle();
    EXPECT_EQ(manager.GetView(kSlotPredSysOutput), output);
    // Left again: timer 53 fires 300 s later and drops it.
    manager.HandleTreeViewChanged(View(2, 2));
    // One second short of the limit the view is still there, and the two seconds that follow take
    // it past the limit.
    g_timerClockMs += 299 * 1000;
    PumpUntilIdle();
    EXPECT_NE(manager.GetView(kSlotPredSysOutput), nullptr);
    g_timerClockMs += 2 * 1000;
    PumpUntilIdle();
    EXPECT_EQ(manager.GetView(kSlotPredSysOutput), nullptr);
    EXPECT_NE(manager.GetView(kSlotPredSysDetails), nullptr);
    // One output view and one details view; selecting the output again reused the hidden one.
    EXPECT_EQ(manager.creations, 2);
}

TEST_F(ImpTest, AViewWhoseTimerCannotBeSetIsDroppedAtOnce)
{
    Manager& manager = MakeManager({kSlotPredSysOutput});
    manager.AddViews(1);
    manager.HandleTreeViewChanged(View(2, 1));
    ASSERT_NE(manager.GetView(kSlotPredSysOutput), nullptr);
    // From here on the timer call returns 0, the sign of failure. Without a timer nothing would
    // come back later to drop the hidden view, so it must not be kept.
    manager.failTimers = true;
    manager.HandleTreeViewChanged(View(2, 2));
    EXPECT_EQ(manager.GetView(kSlotPredSysOutput), nullptr);
}

TEST_F(ImpTest, AFailingCreationIsReportedAndItsItemGoes)
{
    Manager& manager = MakeManager();
    manager.AddViews(1);
    DWORD portfolio = View(0, 1);
    // Gives the manager a selection to fall back on when the creation fails.
    h.tree.SelectItemByData(0, 1, portfolio, TRUE);
    // The summation view's creation fails.
    manager.SetViewCreator(kSlotSummation,
                           [](const TViewCreateArgs&) { return std::unique_ptr<CViewsBase>(); });
    manager.HandleTreeViewChanged(View(1, 1));
    EXPECT_EQ(manager.GetView(kSlotSummation), nullptr);
    // The message reaches the main view asynchronously, so its text is waited for.
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return !h.mainView.ShownTexts().empty(); }));
    EXPECT_EQ(h.mainView.ShownTexts(),
              (std::vector<std::string>{"Error Creating Summation View\nSummation View will be Unavailable\n"
                                        "Contact Customer Support for Help"}));
    // The item is removed so that the failing view cannot be chosen again, and both the selection
    // and the current view go back to the portfolio item.
    EXPECT_EQ(h.tree.FindItemByData(1, 1), nullptr);
    EXPECT_EQ(manager.m_dwCurrentView, View(0, 1));
    EXPECT_EQ(h.tree.GetItemData(h.tree.GetSelectedItem()), View(0, 1));
}

TEST_F(ImpTest, TheSolutionDetailsFailureNamesTheSupportContact)
{
    Manager& manager = MakeManager();
    manager.AddViews(1);
    // No creator was replaced for this slot, so the failure comes from the manager's own way of
    // making this view.
    manager.HandleTreeViewChanged(View(2, 4));
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return !h.mainView.ShownTexts().empty(); }));
    // Built from GetSupportContact, so the test follows that function, unlike the summation text
    // with its fixed wording.
    const std::string expected = "Error Creating Current Solution's Details View\nCurrent Solution's Details "
                                 "View will be Unavailable\nContact " +
                                 std::string(GetSupportContact().GetString()) + " for Help";
    EXPECT_EQ(h.mainView.ShownTexts()[0], expected);
}

TEST_F(ImpTest, ReleaseOfTheEnginesWaitsForEveryBusyViewAndThenDropsAll)
{
    Manager& manager = MakeManager({kSlotPredSysOutput, kSlotTradeSysOutput, kSlotSummation});
    manager.AddViews(1);
    for (DWORD view : {View(1, 1), View(5, 1), View(2, 1)})
        manager.HandleTreeViewChanged(view);
    auto* output = TestViewIn(kSlotPredSysOutput);
    auto* trade = TestViewIn(kSlotTradeSysOutput);
    ASSERT_TRUE(output && trade);
    // A single busy view is enough for the cases below; the others are idle.
    ASSERT_TRUE(trade->StartHeldWorker());
    EXPECT_EQ(manager.SendMessage(UM_APPCLOSING, 0, 0), static_cast<LRESULT>(UM_ANSWER_BUSY));
    EXPECT_TRUE(manager.HasAnyView());
    // The engines must stay referenced while any worker may still use them, so a busy answer
    // releases nothing.
    EXPECT_NE(manager.m_COMContainer.m_pTickerbook, nullptr);
    // Through the broker: every window's answer is ORed.
    EXPECT_EQ(static_cast<DWORD>(h.progMngr.SendToAll(UM_APPCLOSING, 0, 0)), UM_ANSWER_BUSY);
    trade->ReleaseWorker();
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return !trade->m_Worker.IsRunning(); }));
    // The same message now does the work: with no worker running it drops the views and lets the
    // engines go, and 0 tells the caller that closing may go on.
    EXPECT_EQ(manager.SendMessage(UM_APPCLOSING, 0, 0), 0);
    EXPECT_FALSE(manager.HasAnyView());
    EXPECT_EQ(manager.m_COMContainer.m_pTickerbook, nullptr);
    EXPECT_EQ(manager.m_COMContainer.m_pTradeSystemBase, nullptr);
    // The broker's round reaches views the manager drops on the way.
    manager.HandleTreeViewChanged(View(1, 1));
    manager.HandleTreeViewChanged(View(5, 1));
    // The broker is still going through its windows while the manager destroys some of them, so
    // the round has to cope with a list that shrinks.
    EXPECT_EQ(h.progMngr.SendToAll(UM_APPCLOSING, 0, 0), 0);
    EXPECT_FALSE(manager.HasAnyView());
}

TEST_F(ImpTest, AReloadQueryIsAnsweredBusyWhileAViewsWorkerRuns)
{
    Manager& manager = MakeManager({kSlotSummation});
    manager.AddViews(1);
    manager.HandleTreeViewChanged(View(1, 1));
    auto* view = TestViewIn(kSlotSummation);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->StartHeldWorker());
    // The start returns before the worker is surely running, so the test waits until the worker
    // itself has said so.
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return view->workerStarted.load(); }));
    EXPECT_EQ(static_cast<DWORD>(h.progMngr.SendToAll(UM_DATARELOADQUERY, 1, 0)), UM_ANSWER_BUSY);
    // A refused query changes nothing: the view keeps its right to read prices, which its worker
    // still depends on.
    EXPECT_TRUE(view->CanReadPriceData());
    view->ReleaseWorker();
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return !view->m_Worker.IsRunning(); }));
    EXPECT_EQ(h.progMngr.SendToAll(UM_DATARELOADQUERY, 1, 0), 0);
    // Having let the data go, the view reads none until they are loaded again.
    EXPECT_FALSE(view->CanReadPriceData());
    h.progMngr.SendToAll(UM_DATALOADED, 0, 0);
    EXPECT_TRUE(view->CanReadPriceData());
}

TEST_F(ImpTest, ARefitPutsEveryViewExactlyOverTheViewArea)
{
    Manager& manager = MakeManager({kSlotSummation, kSlotPredSysOutput});
    manager.AddViews(1);
    manager.HandleTreeViewChanged(View(1, 1));
    manager.HandleTreeViewChanged(View(2, 1));
    h.viewArea.MoveWindow(210, 40, 500, 300, TRUE);
    // The height change of 10000 asks for a refit, not for growth: the views take the area's
    // rectangle, and the 5 is not added to the width.
    manager.Resize(5, 10000);
    for (int slot : {kSlotSummation, kSlotPredSysOutput}) {
        CRect view, area;
        manager.GetView(slot)->GetWindowRect(&view);
        h.viewArea.GetWindowRect(&area);
        EXPECT_EQ(view, area) << slot;
    }
    // An ordinary change grows the views by its amounts.
    CRect before;
    manager.GetView(kSlotSummation)->GetWindowRect(&before);
    // The amounts are added to the view's own size, 500 by 300 becoming 507 by 296, although the
    // view area itself has not moved.
    manager.Resize(7, -4);
    CRect after;
    manager.GetView(kSlotSummation)->GetWindowRect(&after);
    EXPECT_EQ(after.Width(), before.Width() + 7);
    EXPECT_EQ(after.Height(), before.Height() - 4);
}

TEST_F(ImpTest, OptimizedTrainingAndTheTradeSystemReachOnlyTheirViews)
{
    Manager& manager =
        MakeManager({kSlotSummation, kSlotAllSolutions, kSlotTradeSysOutput, kSlotTradeSysDetails});
    manager.AddViews(1);
    for (DWORD view : {View(1, 1), View(2, 3), View(5, 1), View(5, 2)})
        manager.HandleTreeViewChanged(view);
    manager.SetOptimizedTraining(TRUE);
    // The slot for all solutions gets the setting once, while the summation view next to it is not
    // called.
    EXPECT_EQ(TestViewIn(kSlotAllSolutions)->optimizedTrainingCalls, 1);
    EXPECT_EQ(TestViewIn(kSlotAllSolutions)->m_bOptimizedTraining, TRUE);
    EXPECT_EQ(TestViewIn(kSlotSummation)->optimizedTrainingCalls, 0);

    viewtest::TradeSystem* other = new viewtest::TradeSystem;
    CCOMContainer incoming;
    incoming.m_pTradeSystemBase = other;
    // The container holds a plain pointer, so the reference it will give back in ReleaseAll has to
    // be added by hand.
    other->AddRef();
    manager.LinkTradeSystem(&incoming);
    EXPECT_EQ(manager.m_COMContainer.m_pTradeSystemBase, other);
    EXPECT_EQ(TestViewIn(kSlotSummation)->tradeSystemLinks, 1);
    EXPECT_EQ(TestViewIn(kSlotTradeSysOutput)->tradeSystemLinks, 1);
    // The details view is left out on purpose of the check: a new trade system is linked to the
    // summation and output views alone.
    EXPECT_EQ(TestViewIn(kSlotTradeSysDetails)->tradeSystemLinks, 0);
    // Both containers give up their references here; the object is not deleted directly, since its
    // life hangs on the reference count.
    incoming.ReleaseAll();
    manager.m_COMContainer.ReleaseAll();
}

TEST_F(ImpTest, HeaderTextsNameTheSecurity)
{
    Manager& manager = MakeManager();
    h.book->stockSymbol = "MSFT";
    const struct {
        DWORD view;
        const char* withSymbol;
        const char* without;
    } cases[] = {
        {View(1, 1), " MSFT's Summation", " Summation"},
        {View(1, 2), " MSFT's Fundamental Information", " Fundamental Information"},
        {View(1, 9), " ZEVA View", " ZEVA View"},
        {View(2, 3), " All MSFT's Solution's Details", " All Solution's Details"},
        {View(2, 4), " MSFT's Current Solution's Details", " Current Solution's Details"},
        {View(2, 0), " Prediction System View", " Prediction System View"},
        {View(5, 2), " MSFT's Trade System Details", " Trade System Details"},
        {View(5, 3), " Trade System View", " Trade System View"},
        {View(3, 1), "", ""},
    };
    // Unknown indexes in a known group get a general title without the symbol, as with View(1, 9),
    // and a group of another server such as View(3, 1) gets an empty text.
    for (const auto& c : cases)
        EXPECT_EQ(manager.GetHeaderText(c.view), c.withSymbol) << std::hex << c.view;
    // The same manager is asked again, so the symbol has to be read at the time of the call and
    // not remembered.
    h.book->stockSymbol.clear();
    for (const auto& c : cases)
        EXPECT_EQ(manager.GetHeaderText(c.view), c.without) << std::hex << c.view;
}

TEST(ViewsServerIds, AreGroupsOneAndTwoUpToFourAndFiveUpToTwo)
{
    const std::pair<DWORD, BOOL> cases[] = {
        {View(1, 0), FALSE}, {View(1, 1), TRUE},  {View(2, 4), TRUE},  {View(2, 5), FALSE},
        {View(5, 2), TRUE},  {View(5, 3), FALSE}, {View(3, 1), FALSE}, {View(0, 1), FALSE},
    };
    // The pairs lie on both sides of the limits: in group 2 index 4 belongs to the server and 5
    // does not, and index 0 is a root and no view.
    for (const auto& [view, mine] : cases)
        EXPECT_EQ(IsViewsServerId(view), mine) << std::hex << view;
}

TEST_F(ImpTest, AMessageAskedToWaitForTrainingIsDroppedWhileTrainingRuns)
{
    Manager& manager = MakeManager();
    h.mainView.answers[1] = 1;
    manager.ShowMessageAsync(IDS_ERR_CREATING_DATA, 1, MB_OK);
    // The answer may be changed only after the first message has asked its question; changed
    // earlier, it could let that message through as well.
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return !h.mainView.Messages(UM_MAINVIEWQUERY).empty(); }));
    h.mainView.answers[1] = 0;
    manager.ShowMessageAsync(IDS_ERR_CREATING_BASICS, 1, MB_OK);
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return !h.mainView.ShownTexts().empty(); }));
    EXPECT_EQ(h.mainView.ShownTexts(),
              (std::vector<std::string>{"Error Creating Basics View\nBasics View will be "
                                        "Unavailable\nContact Customer Support for Help"}));
    const std::vector<RecordedMessage> shown = h.mainView.Messages(UM_SHOWMESSAGEONCE);
    // A single message in all: the first one was dropped for good and did not turn up once
    // training had ended.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].lParam, MB_OK);
}
