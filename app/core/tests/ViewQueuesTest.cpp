/*
 * Exercises two queues that hold work for later: one keeps pending task codes, the other window
 * messages that are handed out tick by tick. The task tests install a counting handler, which
 * tells the clear-all code, where the handler runs, from a plain code, where it must not. The
 * message test drains its queue and checks status and content at each step.
 */
#include "app/core/ViewQueues.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(PendingTaskQueue, ClearAllEmptiesTheQueueAndStopsTheDelayedStart)
{
    CPendingTaskQueue queue;
    int stops = 0;
    queue.SetClearAllHandler([&stops] { ++stops; });
    queue.AddPendingTask(ePendingAutoSave);
    queue.AddPendingTask(ePendingReloadPriceData);
    ASSERT_TRUE(queue.HasPendingTasks());
    // The clear-all code was never added: removing it is the request that empties the queue and
    // calls the handler once.
    queue.RemovePendingTask(ePendingClearAll);
    EXPECT_FALSE(queue.HasPendingTasks());
    EXPECT_EQ(stops, 1);
}

TEST(PendingTaskQueue, ACodeWaitsOnceAndOtherCodesAreRemovedAlone)
{
    CPendingTaskQueue queue;
    int stops = 0;
    queue.SetClearAllHandler([&stops] { ++stops; });
    EXPECT_TRUE(queue.AddPendingTask(ePendingChangeTrainingFile));
    EXPECT_TRUE(queue.AddPendingTask(ePendingAutoSave));
    // The repeat is refused, and the code keeps its first place ahead of the auto-save.
    EXPECT_FALSE(queue.AddPendingTask(ePendingChangeTrainingFile));
    EXPECT_EQ(queue.GetQueue().GetCount(), 2);
    int first = -1;
    ASSERT_TRUE(queue.GetFirstPendingTask(first));
    EXPECT_EQ(first, ePendingChangeTrainingFile);
    queue.RemovePendingTask(ePendingChangeTrainingFile);
    EXPECT_FALSE(queue.HasPendingTask(ePendingChangeTrainingFile));
    EXPECT_TRUE(queue.HasPendingTask(ePendingAutoSave));
    EXPECT_EQ(stops, 0);
}

TEST(DeferredMessageQueue, DeliversOneMessagePerTickFirstInFirstOut)
{
    CDeferredMessageQueue queue;
    // wParam and lParam keep full pointer-sized values.
    const WPARAM big = static_cast<WPARAM>(UINTPTR_MAX - 5);
    const LPARAM negative = -123456789012345;
    queue.Add(0x8100, big, negative);
    queue.Add(0x8101, 2, 3);
    TDeferredMessage m;
    EXPECT_EQ(queue.TakeNext(m), CDeferredMessageQueue::eTickDelivered);
    EXPECT_EQ(m, (TDeferredMessage{0x8100, big, negative}));
    EXPECT_EQ(queue.TakeNext(m), CDeferredMessageQueue::eTickLast);
    EXPECT_EQ(m, (TDeferredMessage{0x8101, 2, 3}));
    // Cleared so that the last comparison shows an empty queue leaves the argument untouched.
    m = {};
    EXPECT_EQ(queue.TakeNext(m), CDeferredMessageQueue::eTickEmpty);
    EXPECT_EQ(m, TDeferredMessage{});
}

} // namespace
