#include "foundation/base/CircularQueue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(CCircularQueue, RingOfThreeHoldsTwoPendingEntriesAndRefusesTheThird)
{
    CCircularQueue q(3, 10);
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_TRUE(q.AdvanceWriteIndex());
    EXPECT_TRUE(q.AdvanceWriteIndex());
    EXPECT_EQ(q.GetWriteIndex(), 2);
    EXPECT_FALSE(q.AdvanceWriteIndex()); // would lap the reader and lose both entries
    EXPECT_EQ(q.GetWriteIndex(), 2);
    EXPECT_EQ(q.GetRefusedCount(), 1);
    EXPECT_FALSE(q.IsEmpty());

    EXPECT_EQ(q.TakeNextWaiting(), 0);
    EXPECT_TRUE(q.AdvanceWriteIndex()); // wraps to 0
    EXPECT_EQ(q.GetWriteIndex(), 0);
    EXPECT_EQ(q.TakeNextWaiting(), 1);
    EXPECT_EQ(q.TakeNextWaiting(), 2);
    EXPECT_EQ(q.GetReadIndex(), 0);
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_EQ(q.GetRefusedCount(), 1);
}

TEST(CCircularQueue, WrapHelpers)
{
    CCircularQueue q(4, 10);
    int i = 4;
    q.WrapIndex(i);
    EXPECT_EQ(i, 0);
    i = 3;
    q.WrapIndex(i);
    EXPECT_EQ(i, 3);
    for (int n = 0; n < 3; ++n) {
        ASSERT_TRUE(q.AdvanceWriteIndex());
        q.IncrementReadIndex();
        q.WrapReadIndex();
    }
    ASSERT_TRUE(q.AdvanceWriteIndex()); // write index wraps to 0
    q.IncrementReadIndex();             // read index reaches the capacity ...
    EXPECT_TRUE(q.IsEmpty());           // ... and already counts as 0
    q.WrapReadIndex();
    EXPECT_EQ(q.GetReadIndex(), 0);
}

TEST(CCircularQueue, TakeOnAnEmptyInactiveQueueAnswersAtOnce)
{
    CCircularQueue q(5, static_cast<int>(INFINITE));
    EXPECT_EQ(q.TakeNextWaiting(), -1);
    EXPECT_EQ(q.TakeNextPolling(), -1);
}

TEST(CCircularQueue, WaitingConsumerWakesOnAPush)
{
    CCircularQueue q(8, static_cast<int>(INFINITE));
    ASSERT_TRUE(q.CreateSignalEvent("QueueWakeTest"));
    EXPECT_TRUE(q.CreateSignalEvent("Another")); // already there
    q.SetActive(TRUE);
    int entries[8] = {};
    int taken = -2, value = 0;
    std::thread consumer([&] {
        taken = q.TakeNextWaiting();
        value = entries[taken];
    });
    entries[q.GetWriteIndex()] = 42;
    ASSERT_TRUE(q.AdvanceWriteIndex());
    q.Signal();
    consumer.join();
    EXPECT_EQ(taken, 0);
    EXPECT_EQ(value, 42);
}

TEST(CCircularQueue, DeactivatingReleasesAWaitingConsumer)
{
    CCircularQueue q(8, static_cast<int>(INFINITE));
    ASSERT_TRUE(q.CreateSignalEvent(nullptr));
    q.SetActive(TRUE);
    int taken = -2;
    std::thread consumer([&] { taken = q.TakeNextWaiting(); });
    q.SetActive(FALSE);
    consumer.join();
    EXPECT_EQ(taken, -1);
}

TEST(CCircularQueue, AnEntryBeingReadStaysTakenUntilReleased)
{
    CCircularQueue q(3, 10);
    q.SetActive(TRUE);
    ASSERT_TRUE(q.AdvanceWriteIndex());
    ASSERT_TRUE(q.AdvanceWriteIndex());
    EXPECT_EQ(q.WaitForEntry(false), 0);
    EXPECT_EQ(q.WaitForEntry(true), 0) << "the same entry until it is released";
    // The producer may not move onto the entry the consumer still reads.
    EXPECT_FALSE(q.AdvanceWriteIndex());
    q.ReleaseEntry();
    EXPECT_TRUE(q.AdvanceWriteIndex()); // wraps to 0
    EXPECT_EQ(q.GetWriteIndex(), 0);
    EXPECT_EQ(q.WaitForEntry(false), 1);
    q.ReleaseEntry();
    EXPECT_EQ(q.WaitForEntry(false), 2);
    q.ReleaseEntry();
    EXPECT_EQ(q.GetReadIndex(), 0);
    q.SetActive(FALSE);
    EXPECT_EQ(q.WaitForEntry(false), -1) << "empty and inactive";
}

TEST(CCircularQueue, SignalIfWaitingSetsTheEventOnlyForAWaitingConsumerAndNeverLosesAWakeUp)
{
    CCircularQueue q(8, static_cast<int>(INFINITE));
    ASSERT_TRUE(q.CreateSignalEvent(nullptr));
    q.SetActive(TRUE);
    // Nobody waits: a producer ahead of its consumer leaves the event alone.
    ASSERT_TRUE(q.AdvanceWriteIndex());
    q.SignalIfWaiting();
    EXPECT_EQ(WaitForSingleObject(q.GetSignalEvent(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
    q.Signal();
    EXPECT_EQ(WaitForSingleObject(q.GetSignalEvent(), 0), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(q.WaitForEntry(false), 0);
    q.ReleaseEntry();

    // A consumer that waits without a time limit gets every entry: a wake-up lost between its
    // look at the ring and its wait would leave it waiting for ever.
    constexpr int kEntries = 20000;
    int entries[8] = {};
    std::vector<int> seen;
    std::thread consumer([&] {
        while (static_cast<int>(seen.size()) < kEntries) {
            const int at = q.WaitForEntry(false);
            if (at < 0) return;
            seen.push_back(entries[at]);
            q.ReleaseEntry();
        }
    });
    for (int n = 0; n < kEntries; ++n) {
        entries[q.GetWriteIndex()] = n;
        while (!q.AdvanceWriteIndex())
            std::this_thread::yield();
        q.SignalIfWaiting();
    }
    consumer.join();
    ASSERT_EQ(seen.size(), static_cast<size_t>(kEntries));
    for (int n = 0; n < kEntries; ++n)
        ASSERT_EQ(seen[static_cast<size_t>(n)], n);
}
