/*
 * Exercises the window table and message broker of CBaseProgMgr with real recording windows and
 * checks which messages each window handled, and in what order. Registration fills a table whose
 * capacity is the second constructor argument. A broadcast with FALSE as its last argument is
 * posted during the call, while TRUE puts it in a ring that the manager's own message thread
 * reads. The tests therefore pump or wait before they read a window's record, and join their
 * writer threads before they read totals. Sends, in contrast, return the windows' answers
 * directly.
 */
#include "foundation/programs/BaseProgMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

#include "foundation/system/tests/RecordingWnd.h"

namespace {

constexpr LPCSTR kBase = "Software\\Quarvex Tech\\ZEVA\\";

} // namespace

TEST(CBaseProgMgr, WindowTableKeepsOneSlotPerWindowAndRefusesWhenFull)
{
    CBaseProgMgr manager(kBase, 3);
    CRecordingWnd a, b, c, d;
    // The capacity is 3. Registering a again succeeds without taking a second slot, so a, b and c
    // fill the table exactly and d is refused. If the repeat had used a slot, c would already
    // fail.
    EXPECT_TRUE(manager.RegisterWindow(&a, "a"));
    EXPECT_TRUE(manager.RegisterWindow(&a, "a again"));
    EXPECT_TRUE(manager.RegisterWindow(&b, "b"));
    EXPECT_TRUE(manager.RegisterWindow(&c, "c"));
    EXPECT_FALSE(manager.RegisterWindow(&d, "d"));
    // A window that holds no slot cannot be unregistered. Removing b then frees the slot that d
    // takes.
    EXPECT_FALSE(manager.UnregisterWindow(&d, "d"));
    EXPECT_TRUE(manager.UnregisterWindow(&b, "b"));
    EXPECT_TRUE(manager.RegisterWindow(&d, "d"));

    manager.BroadcastMessage(WM_APP + 7, 1, 2, FALSE);
    PumpUntilIdle();
    // Exact equality also shows that a, though registered twice, gets the broadcast once.
    for (CRecordingWnd* w : {&a, &c, &d})
        EXPECT_EQ(w->Messages(), (std::vector<RecordedMessage>{{WM_APP + 7, 1, 2}}));
    EXPECT_TRUE(b.Messages().empty()) << "an unregistered window receives nothing";
}

TEST(CBaseProgMgr, SendToAllJoinsTheAnswers)
{
    CBaseProgMgr manager(kBase, 30);
    // With no window registered the joined answer is 0.
    EXPECT_EQ(manager.SendToAll(UM_APPCLOSING, 0, 0), 0);
    CRecordingWnd one, four;
    one.SetHandler([](UINT, WPARAM, LPARAM) { return LRESULT(1); });
    four.SetHandler([](UINT, WPARAM, LPARAM) { return LRESULT(4); });
    manager.RegisterWindow(&one, "one");
    manager.RegisterWindow(&four, "four");
    // The answers 1 and 4 share no bits, so 5 shows that both windows contributed.
    EXPECT_EQ(manager.SendToAll(UM_APPCLOSING, 0, 0), 5);
}

TEST(CBaseProgMgr, MainViewPostsAndSends)
{
    CBaseProgMgr manager(kBase, 30);
    EXPECT_FALSE(manager.PostToMainView(WM_APP + 1, 0, 0));
    EXPECT_EQ(manager.SendToMainView(WM_APP + 1, 0, 0), 0);
    CRecordingWnd view;
    view.SetHandler([](UINT, WPARAM w, LPARAM) { return static_cast<LRESULT>(w * 2); });
    manager.SetMainView(&view);
    EXPECT_TRUE(manager.PostToMainView(WM_APP + 1, 3, 4));
    // The send calls the handler at once and returns 21 * 2 = 42, while the earlier post still
    // waits in the queue. That is why WM_APP + 2 is recorded before WM_APP + 1 below.
    EXPECT_EQ(manager.SendToMainView(WM_APP + 2, 21, 0), 42);
    PumpUntilIdle();
    EXPECT_EQ(view.Messages(), (std::vector<RecordedMessage>{{WM_APP + 2, 21, 0}, {WM_APP + 1, 3, 4}}));
    manager.ClearMainView();
    EXPECT_FALSE(manager.PostToMainView(WM_APP + 1, 0, 0));
}

TEST(CBaseProgMgr, QueuedBroadcastsArriveInOrderFromSeveralThreads)
{
    CBaseProgMgr manager(kBase, 30);
    CRecordingWnd a, b;
    manager.RegisterWindow(&a, "a");
    manager.RegisterWindow(&b, "b");
    for (WPARAM i = 0; i < 3; ++i)
        manager.BroadcastMessage(WM_APP + 9, i, 0, TRUE);
    // Waits for both windows, because another thread does the posting. It also makes sure nothing
    // from this round is still on its way when a is cleared.
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return a.Messages().size() == 3 && b.Messages().size() == 3; }));
    EXPECT_EQ(a.Messages(),
              (std::vector<RecordedMessage>{{WM_APP + 9, 0, 0}, {WM_APP + 9, 1, 0}, {WM_APP + 9, 2, 0}}));

    a.Clear();
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i)
                manager.BroadcastMessage(WM_APP + 10, static_cast<WPARAM>(t * 100 + i), 0, TRUE);
        });
    for (auto& w : writers)
        w.join();
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return a.Messages(WM_APP + 10).size() == 200; }));
    // Each wParam is t * 100 + i, so the writers use separate ranges and the largest value is 3 *
    // 100 + 49 = 349, which fits the 400 counters.
    std::vector<int> seen(400, 0);
    for (const RecordedMessage& m : a.Messages(WM_APP + 10))
        ++seen[m.wParam];
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 50; ++i)
            EXPECT_EQ(seen[static_cast<size_t>(t * 100 + i)], 1) << "each broadcast once";
}

TEST(CBaseProgMgr, StopEndsTheMessageThreadOnce)
{
    auto manager = std::make_unique<CBaseProgMgr>(kBase, 30);
    EXPECT_TRUE(manager->IsMessageThreadRunning());
    manager->StopMessageThread();
    EXPECT_FALSE(manager->IsMessageThreadRunning());
    // A second stop, and the destructor after it, must cope with a thread that has already ended.
    manager->StopMessageThread();
    manager.reset();
}

TEST(CBaseProgMgr, SolutionViewsAreSentToWhileTheListIsActive)
{
    CBaseProgMgr manager(kBase, 30);
    EXPECT_EQ(manager.SendToSolutionViews(0, 5), 0) << "an empty active list";
    CRecordingWnd two, eight;
    bool busyWhileSending = false;
    // The handler runs inside SendToSolutionViews, so it can observe the busy flag while it is
    // set.
    two.SetHandler([&](UINT, WPARAM, LPARAM) {
        busyWhileSending = manager.IsSendingToSolutionViews();
        return LRESULT(2);
    });
    eight.SetHandler([](UINT, WPARAM, LPARAM) { return LRESULT(8); });
    EXPECT_TRUE(manager.AddSolutionView(&two));
    // Adding a view again reports success but does not list it twice: the joined answer is 2 and
    // 8, giving 10, and two records a single message.
    EXPECT_TRUE(manager.AddSolutionView(&two));
    EXPECT_TRUE(manager.AddSolutionView(&eight));
    EXPECT_FALSE(manager.AddSolutionView(nullptr));

    EXPECT_EQ(manager.SendToSolutionViews(1, 37), 10);
    EXPECT_TRUE(busyWhileSending);
    EXPECT_FALSE(manager.IsSendingToSolutionViews());
    EXPECT_EQ(two.Messages(), (std::vector<RecordedMessage>{{UM_SOLUTIONVALUES, 1, 37}})) << "sent once";

    manager.SetSolutionViewsActive(FALSE);
    // An inactive list answers 1 without reaching the views, so eight still has just the message
    // from the first send.
    EXPECT_EQ(manager.SendToSolutionViews(0, 1), 1);
    EXPECT_EQ(eight.Messages().size(), 1u);
    manager.SetSolutionViewsActive(TRUE);
    EXPECT_TRUE(manager.RemoveSolutionView(&eight));
    EXPECT_FALSE(manager.RemoveSolutionView(&eight));
    EXPECT_EQ(manager.SendToSolutionViews(0, 1), 2);
}

TEST(CBaseProgMgr, ConcurrentQueuedBroadcastsArriveOnceInEachWritersOrder)
{
    constexpr int kThreads = 8;
    constexpr int kPerThread = 10000;
    constexpr UINT kMessage = WM_APP + 11;
    CBaseProgMgr manager(kBase, 30);
    CRecordingWnd windows[3];
    for (CRecordingWnd& w : windows)
        ASSERT_TRUE(manager.RegisterWindow(&w, "w"));
    CRecordingWnd leaving;
    ASSERT_TRUE(manager.RegisterWindow(&leaving, "leaving"));
    // Destroyed without unregistering: its slot holds a stale handle that fails cleanly.
    auto destroyed = std::make_unique<CRecordingWnd>();
    ASSERT_TRUE(manager.RegisterWindow(destroyed.get(), "destroyed"));
    destroyed.reset();

    std::atomic<int> started{0};
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([&, t] {
            ++started;
            // The writer number goes above bit 20 and the index below it. kPerThread is 10000,
            // well under 1048576, so the parts cannot overlap: writer 3, index 5 gives 3145733,
            // which decodes back to 3 and 5.
            for (int i = 0; i < kPerThread; ++i)
                manager.BroadcastMessage(kMessage, static_cast<WPARAM>(t) << 20 | static_cast<WPARAM>(i), 0,
                                         TRUE);
        });
    // Holds back the unregistration until every writer has started, so that it overlaps with
    // running broadcasts.
    while (started.load() < kThreads)
        std::this_thread::yield();
    ASSERT_TRUE(manager.UnregisterWindow(&leaving, "leaving"));
    PumpUntilIdle(); // what was posted before the unregistration returned
    const size_t leavingSeen = leaving.Messages(kMessage).size();
    for (std::thread& w : writers)
        w.join();

    // Read after the joins, when no writer can change it any more. A full ring refuses a
    // broadcast, so 500 refusals would leave 80000 - 500 = 79500 accepted.
    const int refused = manager.GetRefusedBroadcasts();
    const size_t accepted = static_cast<size_t>(kThreads * kPerThread - refused);
    ASSERT_GE(accepted, static_cast<size_t>(CBaseProgMgr::kRingSize - 1))
        << "the ring takes at least its fill";
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] {
        for (const CRecordingWnd& w : windows)
            if (w.Messages(kMessage).size() < accepted) return false;
        return true;
    }));
    for (const CRecordingWnd& w : windows) {
        const std::vector<RecordedMessage> seen = w.Messages(kMessage);
        EXPECT_EQ(seen.size(), accepted) << "accepted + refused = sent, each once";
        int last[kThreads];
        std::fill(std::begin(last), std::end(last), -1);
        for (const RecordedMessage& m : seen) {
            const int t = static_cast<int>(m.wParam >> 20);
            const int i = static_cast<int>(m.wParam & 0xFFFFF);
            ASSERT_LT(t, kThreads);
            // Indices must grow but need not be consecutive, since refused broadcasts leave gaps.
            // Starting from -1 lets index 0 pass.
            EXPECT_GT(i, last[t]) << "out of its writer's order";
            last[t] = i;
        }
    }
    EXPECT_EQ(leaving.Messages(kMessage).size(), leavingSeen) << "a broadcast after the unregistration";
}

TEST(CBaseProgMgr, BrokerEdgeCases)
{
    CBaseProgMgr manager(kBase, 30);
    EXPECT_FALSE(manager.PostToMainView(WM_APP + 1, 0, 0)) << "before the main view registered";
    EXPECT_EQ(manager.SendToMainView(WM_APP + 1, 0, 0), 0);
    EXPECT_FALSE(manager.RegisterWindow(nullptr, "none"));
    EXPECT_FALSE(manager.UnregisterWindow(nullptr, "none"));
    // Held by pointer so that the addresses given to the table stay valid when the vector grows.
    std::vector<std::unique_ptr<CRecordingWnd>> windows;
    for (int i = 0; i < 31; ++i)
        windows.push_back(std::make_unique<CRecordingWnd>());
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(manager.RegisterWindow(windows[static_cast<size_t>(i)].get(), "w"));
    EXPECT_FALSE(manager.RegisterWindow(windows[30].get(), "31st"));
    // The table is full at 30. Freeing the slot of window 4 makes room for the 31st, which then
    // gets the broadcast in its place.
    EXPECT_TRUE(manager.UnregisterWindow(windows[4].get(), "w"));
    EXPECT_TRUE(manager.RegisterWindow(windows[30].get(), "31st"));
    manager.BroadcastMessage(WM_APP + 2, 0, 0, TRUE);
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return windows[30]->Messages().size() == 1; }));
    EXPECT_TRUE(windows[4]->Messages().empty());
    manager.StopMessageThread();
    EXPECT_FALSE(manager.IsMessageThreadRunning());
    manager.BroadcastMessage(WM_APP + 3, 0, 0, TRUE); // queued with no reader: never delivered, no wait
}
