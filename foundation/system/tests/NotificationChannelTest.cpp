#include "foundation/system/NotificationChannel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/tests/RecordingWnd.h"
#include "platform/core/tests/TempRegistry.h"

namespace {

// What a subscriber found behind wParam while it handled the message.
struct TSeen {
    WPARAM address;
    LPARAM lParam;
    float last;
    CString headline;
};

// The record is read while its message is being handled. Afterwards the stored address is compared
// but never followed, so a test does not depend on how long the delivered copy lives.
class CSubscriber : public CRecordingWnd {
public:
    CSubscriber()
    {
        SetHandler([this](UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
            TSeen seen{wParam, lParam, 0.0f, CString()};
            // A zero wParam is a notice without a record: last stays 0 and the headline empty, but
            // the message still gets its entry in m_seen.
            if (wParam && message == UM_LEVEL1QUOTE)
                seen.last = reinterpret_cast<const TFinancialQuote*>(wParam)->Last;
            if (wParam && message == UM_LEVEL2QUOTE)
                seen.last = reinterpret_cast<const TLevelIIQuote*>(wParam)->Bid;
            if (wParam && message == UM_NEWSITEM)
                seen.headline = reinterpret_cast<const CNewsArticle*>(wParam)->m_Headline;
            std::lock_guard lk(m_mu);
            m_seen.push_back(seen);
            return 0;
        });
    }
    std::vector<TSeen> Seen() const
    {
        std::lock_guard lk(m_mu);
        return m_seen;
    }

private:
    mutable std::mutex m_mu;
    std::vector<TSeen> m_seen;
};

TFinancialQuote Quote(float last)
{
    TFinancialQuote quote;
    // Clearing has to come first, since it would wipe the symbol and price set below. Fields that
    // a test does not set are then zero.
    std::memset(static_cast<void*>(&quote), 0, sizeof quote);
    quote.Symbol = CFinancialSymbol("ABC");
    quote.Last = last;
    return quote;
}

// The program manager with its window-table lock in reach: the channels deliver under it.
class CTestProgMngr : public CZEVAProgMngr {
public:
    using CZEVAProgMngr::CZEVAProgMngr;
    using CZEVAProgMngr::GetTableLock;
};

class NotificationChannelTest : public ::testing::Test {
protected:
    // Declared before the manager, so the registry exists first and is torn down last. The three
    // leading fives give the channels five subscriber slots each. Windows local to a test body are
    // destroyed before m_pm.
    TempRegistry m_registry;
    CTestProgMngr m_pm{5, 5, 5, 30, 3};
};

} // namespace

TEST_F(NotificationChannelTest, EachChannelKeepsOneSlotPerWindowAndRefusesASixth)
{
    using Subscribe = std::function<BOOL(CWnd*)>;
    using Unsubscribe = std::function<BOOL(CWnd*)>;
    const struct {
        const char* channel;
        Subscribe subscribe;
        Unsubscribe unsubscribe;
    } channels[] = {
        {"level I", [&](CWnd* w) { return m_pm.SubscribeLevel1Quotes(w, "w"); },
         [&](CWnd* w) { return m_pm.UnsubscribeLevel1Quotes(w, "w"); }},
        {"level II", [&](CWnd* w) { return m_pm.SubscribeLevel2Quotes(w, "w"); },
         [&](CWnd* w) { return m_pm.UnsubscribeLevel2Quotes(w, "w"); }},
        {"news", [&](CWnd* w) { return m_pm.SubscribeNews(w, "w"); },
         [&](CWnd* w) { return m_pm.UnsubscribeNews(w, "w"); }},
    };
    CRecordingWnd windows[6];
    for (const auto& c : channels) {
        // Windows subscribed to one channel take no place in the next: they stay subscribed to
        // level I, yet five fit again into level II and news.
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(c.subscribe(&windows[i])) << c.channel;
        // Windows 0 to 4 fill the table here, so this succeeds because window 0 already has its
        // slot and needs no second one.
        EXPECT_TRUE(c.subscribe(&windows[0])) << c.channel << ": again";
        EXPECT_FALSE(c.subscribe(&windows[5])) << c.channel << ": a sixth";
        // Window 5 was refused, so there is nothing to remove. Taking out window 2 opens the one
        // place that window 5 then gets.
        EXPECT_FALSE(c.unsubscribe(&windows[5])) << c.channel;
        EXPECT_TRUE(c.unsubscribe(&windows[2])) << c.channel;
        EXPECT_TRUE(c.subscribe(&windows[5])) << c.channel << ": the freed slot";
        EXPECT_FALSE(c.subscribe(nullptr)) << c.channel;
    }
    CZEVAProgMngr noSlots(0, 0, 0, 30, 3);
    EXPECT_FALSE(noSlots.SubscribeLevel1Quotes(&windows[0], "w"));
}

TEST_F(NotificationChannelTest, EverySubscriberGetsItsOwnCopyOfTheQueuedRecord)
{
    CSubscriber a, b;
    CRecordingWnd registeredOnly;
    for (CSubscriber* s : {&a, &b}) {
        ASSERT_TRUE(m_pm.SubscribeLevel1Quotes(s, "s"));
        ASSERT_TRUE(m_pm.SubscribeLevel2Quotes(s, "s"));
        ASSERT_TRUE(m_pm.SubscribeNews(s, "s"));
    }
    // This window is in the manager's window table but subscribes to no channel, so it must stay
    // without messages.
    ASSERT_TRUE(m_pm.RegisterWindow(&registeredOnly, "r"));

    // The poster reuses its records at once, as the streaming servers do.
    TFinancialQuote quote = Quote(12.5f);
    TLevelIIQuote depth;
    depth.Bid = 7.25f;
    CNewsArticle news;
    news.m_Headline = "Rates unchanged";
    ASSERT_TRUE(m_pm.PostLevel1Quote(reinterpret_cast<WPARAM>(&quote), 10, TRUE));
    ASSERT_TRUE(m_pm.PostLevel2Quote(reinterpret_cast<WPARAM>(&depth), 11, TRUE));
    ASSERT_TRUE(m_pm.PostNewsItem(reinterpret_cast<WPARAM>(&news), 12, TRUE));
    // Delivery may still be pending here. A channel that kept the poster's pointer instead of
    // copying during the post would show 99 or the overwritten headline below.
    quote.Last = 99.0f;
    depth.Bid = 99.0f;
    news.m_Headline = "overwritten";
    ASSERT_TRUE(m_pm.PostLevel1Quote(0, 13, TRUE)) << "a notice without a record";

    // Four messages per subscriber: the records numbered 10, 11 and 12 and the notice 13.
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return a.Seen().size() == 4 && b.Seen().size() == 4; }));
    for (CSubscriber* s : {&a, &b}) {
        // Order holds within a channel, so 13 follows 10 here. The three channels run on separate
        // threads, which is why the loop below picks its expectation by lParam and not by
        // position.
        const std::vector<RecordedMessage> level1 = s->Messages(UM_LEVEL1QUOTE);
        ASSERT_EQ(level1.size(), 2u);
        EXPECT_EQ(level1[1].wParam, 0u);
        EXPECT_EQ(level1[1].lParam, 13);
        for (const TSeen& seen : s->Seen()) {
            EXPECT_NE(seen.address, reinterpret_cast<WPARAM>(&quote));
            EXPECT_NE(seen.address, reinterpret_cast<WPARAM>(&depth));
            EXPECT_NE(seen.address, reinterpret_cast<WPARAM>(&news));
            if (seen.lParam == 10 || seen.lParam == 11) {
                EXPECT_EQ(seen.last, seen.lParam == 10 ? 12.5f : 7.25f);
            }
            if (seen.lParam == 12) {
                EXPECT_EQ(seen.headline, "Rates unchanged");
            }
        }
    }
    EXPECT_NE(a.Seen()[0].address, b.Seen()[0].address) << "one copy each";
    EXPECT_TRUE(registeredOnly.Messages().empty()) << "the channels serve their subscribers only";
}

TEST_F(NotificationChannelTest, FiveSubscribersGetEveryAcceptedQuoteOnceInOrderAndAFullRingRefuses)
{
    CSubscriber subscribers[5];
    for (CSubscriber& s : subscribers)
        ASSERT_TRUE(m_pm.SubscribeLevel1Quotes(&s, "s"));
    std::vector<LPARAM> accepted;
    int refused = 0;
    {
        // The channel's thread delivers under the table lock: holding it keeps every quote in the
        // ring until the ring is full.
        CSingleLock hold(&m_pm.GetTableLock(), TRUE);
        // The number i travels both as lParam and as the price, so a record paired with the wrong
        // notice would show in the final comparison.
        for (int i = 0; i < CZEVAProgMngr::kQuoteRingSize + 50; ++i) {
            TFinancialQuote quote = Quote(float(i));
            if (m_pm.PostLevel1Quote(reinterpret_cast<WPARAM>(&quote), i, TRUE))
                accepted.push_back(i);
            else
                ++refused;
        }
    }
    // A ring of N entries holds N - 1 quotes. Of the N + 50 posts, N - 1 are accepted and (N + 50)
    // - (N - 1) = 51 refused.
    EXPECT_EQ(accepted.size(), std::size_t(CZEVAProgMngr::kQuoteRingSize - 1));
    EXPECT_EQ(refused, 51);
    // Checked before the retry loop below, whose failed attempts may raise the count further.
    EXPECT_EQ(m_pm.GetLevel1Channel().GetRefusedCount(), refused);
    // Takes accepted by reference, so the same check covers the extra quote added later.
    const auto allSeen = [&] {
        for (CSubscriber& s : subscribers)
            if (s.Seen().size() < accepted.size()) return false;
        return true;
    };
    // This wait works only because the table lock was released at the end of the block above;
    // under the lock nothing would be delivered.
    ASSERT_TRUE(CRecordingWnd::WaitFor(allSeen));
    TFinancialQuote last = Quote(-1.0f);
    // The channel frees the entries once it has handed them on: then the ring takes quotes again.
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] {
        // Repeats until one post is accepted and then stops, so -1 enters the ring exactly once.
        return m_pm.PostLevel1Quote(reinterpret_cast<WPARAM>(&last), -1, TRUE);
    })) << "room again once drained";
    accepted.push_back(-1);
    ASSERT_TRUE(CRecordingWnd::WaitFor(allSeen));
    // Lets a surplus message arrive, so that a quote delivered twice breaks the exact size check.
    PumpUntilIdle();
    for (CSubscriber& s : subscribers) {
        const std::vector<TSeen> seen = s.Seen();
        ASSERT_EQ(seen.size(), accepted.size());
        for (std::size_t k = 0; k < seen.size(); ++k) {
            ASSERT_EQ(seen[k].lParam, accepted[k]) << "quote " << k;
            ASSERT_EQ(seen[k].last, float(accepted[k])) << "quote " << k;
        }
    }
}

TEST_F(NotificationChannelTest, AnUnqueuedPostReachesTheSubscribersAtOnce)
{
    CSubscriber subscriber;
    CRecordingWnd registeredOnly;
    ASSERT_TRUE(m_pm.SubscribeLevel1Quotes(&subscriber, "s"));
    ASSERT_TRUE(m_pm.RegisterWindow(&registeredOnly, "r"));
    TFinancialQuote quote = Quote(3.5f);
    // With FALSE the post bypasses the ring. The pump below is enough without waiting for another
    // thread, and the price changed after the post does not reach the subscriber.
    ASSERT_TRUE(m_pm.PostLevel1Quote(reinterpret_cast<WPARAM>(&quote), 4, FALSE));
    quote.Last = 0.0f;
    PumpUntilIdle();
    ASSERT_EQ(subscriber.Seen().size(), 1u);
    EXPECT_EQ(subscriber.Seen()[0].last, 3.5f);
    EXPECT_EQ(subscriber.Seen()[0].lParam, 4);
    EXPECT_TRUE(registeredOnly.Messages().empty());
}

TEST_F(NotificationChannelTest, NothingReachesAWindowAfterItUnsubscribed)
{
    CSubscriber stays, leaves;
    ASSERT_TRUE(m_pm.SubscribeNews(&stays, "s"));
    ASSERT_TRUE(m_pm.SubscribeNews(&leaves, "l"));
    CNewsArticle news;
    ASSERT_TRUE(m_pm.PostNewsItem(reinterpret_cast<WPARAM>(&news), 1, TRUE));
    // The first notice must have arrived before the window unsubscribes, otherwise the count of 1
    // below would depend on timing.
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return leaves.Seen().size() == 1; }));
    ASSERT_TRUE(m_pm.UnsubscribeNews(&leaves, "l"));
    for (LPARAM i = 2; i < 50; ++i)
        ASSERT_TRUE(m_pm.PostNewsItem(reinterpret_cast<WPARAM>(&news), i, TRUE));
    // Notices 1 to 49 make 49 messages for the window that stays.
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return stays.Seen().size() == 49; }));
    EXPECT_EQ(leaves.Seen().size(), 1u);

    // A subscriber destroyed without unsubscribing is a stale handle, never a dangling object.
    auto gone = std::make_unique<CSubscriber>();
    ASSERT_TRUE(m_pm.SubscribeNews(gone.get(), "g"));
    gone.reset();
    ASSERT_TRUE(m_pm.PostNewsItem(reinterpret_cast<WPARAM>(&news), 50, TRUE));
    // The remaining subscriber gets notice 50, so the destroyed window's slot does not stop the
    // delivery to others.
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return stays.Seen().size() == 50; }));
}

TEST_F(NotificationChannelTest, StopReturnsOnceAllThreeThreadsEnded)
{
    // The threads run from the manager's construction on, without a separate start call.
    EXPECT_TRUE(m_pm.GetLevel1Channel().IsRunning());
    EXPECT_TRUE(m_pm.GetLevel2Channel().IsRunning());
    EXPECT_TRUE(m_pm.GetNewsChannel().IsRunning());
    m_pm.StopNotificationThreads();
    EXPECT_FALSE(m_pm.GetLevel1Channel().IsRunning());
    EXPECT_FALSE(m_pm.GetLevel2Channel().IsRunning());
    EXPECT_FALSE(m_pm.GetNewsChannel().IsRunning());
    m_pm.StopNotificationThreads(); // again: at once
}

TEST_F(NotificationChannelTest, AFullRingRefusesAndCountsAndQueuedRecordsAreFreed)
{
    CSubscriber subscriber;
    ASSERT_TRUE(m_pm.SubscribeNews(&subscriber, "s"));
    // With its thread ended nothing drains the ring, so the counts below are exact. Posts are
    // still accepted until it is full.
    m_pm.StopNotificationThreads();
    CNewsArticle news;
    news.m_Headline = CString(std::string(300, 'x').c_str()); // on the heap: a leak would show
    for (int i = 0; i < CZEVAProgMngr::kNewsRingSize - 1; ++i)
        ASSERT_TRUE(m_pm.PostNewsItem(reinterpret_cast<WPARAM>(&news), i, TRUE)) << i;
    EXPECT_FALSE(m_pm.PostNewsItem(reinterpret_cast<WPARAM>(&news), 0, TRUE));
    EXPECT_FALSE(m_pm.PostNewsItem(reinterpret_cast<WPARAM>(&news), 0, TRUE));
    // The ring took kNewsRingSize - 1 items, and the two posts after them were refused. The queued
    // items stay in the ring until the fixture destroys the manager.
    EXPECT_EQ(m_pm.GetNewsChannel().GetRefusedCount(), 2);
    PumpUntilIdle();
    EXPECT_TRUE(subscriber.Seen().empty()) << "a stopped channel delivers nothing";
}
