// The views server's tests: the harness with a view manager over it, stand-in views in the
// manager's slots, and readers of the tree the manager fills.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Messages.h"
#include "servers/viewtest/ViewHarness.h"
#include "servers/zevaviews/ZEVAViewsImp.h"

namespace viewsserver {

using viewtest::TreeItem;

constexpr DWORD View(WORD group, WORD index)
{
    return static_cast<DWORD>(group) | static_cast<DWORD>(index) << 16;
}

// The timers' clock in the tests that move it.
inline std::atomic<ULONGLONG> g_timerClockMs{1000};
inline ULONGLONG TimerClock()
{
    return g_timerClockMs.load();
}

class ViewsServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(h.ready);
        h.Fill("bt");
        h.book->entries = 60;
        h.trade->canTrain = 1;
    }
    void TearDown() override
    {
        QxSetTimerClockForTesting(nullptr);
        if (imp) imp->ReleaseHeld();
        imp.reset();
        PumpUntilIdle();
    }

    // The manager over the harness with stand-in views in the given slots.
    struct Manager : CZEVAViewsImp {
        std::vector<viewtest::TestView*> made;
        int creations = 0;
        bool failTimers = false;
        UINT_PTR SetDropTimer(UINT_PTR timerId, UINT elapseMs) override
        {
            return failTimers ? 0 : CZEVAViewsImp::SetDropTimer(timerId, elapseMs);
        }
        void ReleaseHeld()
        {
            for (int slot = 0; slot < kViewSlotCount; ++slot)
                if (auto* view = dynamic_cast<viewtest::TestView*>(GetView(slot))) view->ReleaseWorker();
        }
    };
    Manager& MakeManager(std::initializer_list<int> testSlots = {})
    {
        imp = std::make_unique<Manager>();
        for (int slot : testSlots)
            imp->SetViewCreator(slot, [this](const TViewCreateArgs& args) -> std::unique_ptr<CViewsBase> {
                ++imp->creations;
                auto view = h.MakeView(args);
                if (view) imp->made.push_back(view.get());
                return view;
            });
        EXPECT_TRUE(imp->Create(&h.parent, &h.tree, &h.viewArea, nullptr, &h.message, nullptr, &h.progMngr,
                                &h.engines));
        return *imp;
    }
    viewtest::TestView* TestViewIn(int slot) const
    {
        return dynamic_cast<viewtest::TestView*>(imp->GetView(slot));
    }

    // The items under a root in display order.
    std::vector<TreeItem> ItemsUnder(WORD group) const
    {
        return viewtest::ItemsUnder(h.tree, h.tree.FindItemByData(group, 0));
    }

    viewtest::ViewHarness h;
    std::unique_ptr<Manager> imp;
};

} // namespace viewsserver
