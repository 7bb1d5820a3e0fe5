#include "foundation/BaseProgMgr.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "foundation/tests/RecordingWnd.h"

namespace {

constexpr LPCSTR kBase = "Software\\Quarvex Tech\\ZEVA\\";

} // namespace

TEST(CBaseProgMgr, WindowTableKeepsOneSlotPerWindowAndRefusesWhenFull)
{
    CBaseProgMgr manager(kBase, 3);
    CRecordingWnd a, b, c, d;
    EXPECT_TRUE(manager.RegisterWindow(&a, "a"));
    EXPECT_TRUE(manager.RegisterWindow(&a, "a again"));
    EXPECT_TRUE(manager.RegisterWindow(&b, "b"));
    EXPECT_TRUE(manager.RegisterWindow(&c, "c"));
    EXPECT_FALSE(manager.RegisterWindow(&d, "d"));
    EXPECT_FALSE(manager.UnregisterWindow(&d, "d"));
    EXPECT_TRUE(manager.UnregisterWindow(&b, "b"));
    EXPECT_TRUE(manager.RegisterWindow(&d, "d"));

    manager.BroadcastMessage(WM_APP + 7, 1, 2, FALSE);
    PumpUntilIdle();
    for (CRecordingWnd* w : {&a, &c, &d})
        EXPECT_EQ(w->Messages(), (std::vector<RecordedMessage>{{WM_APP + 7, 1, 2}}));
    EXPECT_TRUE(b.Messages().empty()) << "an unregistered window receives nothing";
}

TEST(CBaseProgMgr, SendToAllJoinsTheAnswers)
{
    CBaseProgMgr manager(kBase, 30);
    EXPECT_EQ(manager.SendToAll(UM_APPCLOSING, 0, 0), 0);
    CRecordingWnd one, four;
    one.SetHandler([](UINT, WPARAM, LPARAM) { return LRESULT(1); });
    four.SetHandler([](UINT, WPARAM, LPARAM) { return LRESULT(4); });
    manager.RegisterWindow(&one, "one");
    manager.RegisterWindow(&four, "four");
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
    manager->StopMessageThread();
    manager.reset();
}

TEST(CBaseProgMgr, SolutionViewsAreSentToWhileTheListIsActive)
{
    CBaseProgMgr manager(kBase, 30);
    EXPECT_EQ(manager.SendToSolutionViews(0, 5), 0) << "an empty active list";
    CRecordingWnd two, eight;
    bool busyWhileSending = false;
    two.SetHandler([&](UINT, WPARAM, LPARAM) {
        busyWhileSending = manager.IsSendingToSolutionViews();
        return LRESULT(2);
    });
    eight.SetHandler([](UINT, WPARAM, LPARAM) { return LRESULT(8); });
    EXPECT_TRUE(manager.AddSolutionView(&two));
    EXPECT_TRUE(manager.AddSolutionView(&two));
    EXPECT_TRUE(manager.AddSolutionView(&eight));
    EXPECT_FALSE(manager.AddSolutionView(nullptr));

    EXPECT_EQ(manager.SendToSolutionViews(1, 37), 10);
    EXPECT_TRUE(busyWhileSending);
    EXPECT_FALSE(manager.IsSendingToSolutionViews());
    EXPECT_EQ(two.Messages(), (std::vector<RecordedMessage>{{UM_SOLUTIONVALUES, 1, 37}})) << "sent once";

    manager.SetSolutionViewsActive(FALSE);
    EXPECT_EQ(manager.SendToSolutionViews(0, 1), 1);
    EXPECT_EQ(eight.Messages().size(), 1u);
    manager.SetSolutionViewsActive(TRUE);
    EXPECT_TRUE(manager.RemoveSolutionView(&eight));
    EXPECT_FALSE(manager.RemoveSolutionView(&eight));
    EXPECT_EQ(manager.SendToSolutionViews(0, 1), 2);
}
