/*
 * Checks that BroadcastRecord and PostRecordToMainView pass each receiving window a pointer, in
 * lParam, to its own copy of the sender's record. The tests change the sender's record right after
 * the call and compare what Receiver kept while handling the message. Queued records share the
 * ring with plain broadcasts, so their order and the reuse of slots are checked too.
 * TCountedRecord counts living objects to show that copies which are not delivered get freed.
 */
#include "foundation/programs/BaseProgMgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/system/tests/RecordingWnd.h"

namespace {

constexpr LPCSTR kBase = "Software\\Quarvex Tech\\ZEVA\\";
constexpr UINT kRecordMessage = WM_APP + 21;
constexpr UINT kPlainMessage = WM_APP + 22;

struct TSample {
    std::string name;
    int value = 0;
};

// A window of the table that keeps what its record pointed at while it handled the message.
struct Receiver {
    Receiver()
    {
        // The handler captures this, so a Receiver must stay where it was built and must not be
        // copied or moved.
        wnd.SetHandler([this](UINT message, WPARAM, LPARAM lParam) {
            if (message == kRecordMessage && lParam) {
                const auto* record = reinterpret_cast<const TSample*>(lParam);
                seen.push_back(*record);
                addresses.push_back(record);
            }
            return LRESULT(0);
        });
    }
    CRecordingWnd wnd;
    std::vector<TSample> seen;
    // Kept for comparing addresses only. The tests do not follow these pointers after the handler
    // has returned.
    std::vector<const TSample*> addresses;
};

} // namespace

TEST(BroadcastRecord, EveryWindowReadsItsOwnCopyWhateverTheSenderDoesWithItsRecord)
{
    // Both delivery routes must copy the record, so each pass repeats the test with a new manager
    // and new windows.
    for (const BOOL queued : {TRUE, FALSE}) {
        SCOPED_TRACE(queued ? "queued" : "posted at once");
        CBaseProgMgr manager(kBase, 5);
        Receiver a, b;
        ASSERT_TRUE(manager.RegisterWindow(&a.wnd, "a"));
        ASSERT_TRUE(manager.RegisterWindow(&b.wnd, "b"));
        TSample sender{"SPX", 40};
        EXPECT_TRUE(manager.BroadcastRecord(kRecordMessage, 7, sender, queued));
        // The sender's next update, before any window has read.
        sender = {"changed", -1};
        ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return a.seen.size() == 1 && b.seen.size() == 1; }));
        for (Receiver* r : {&a, &b}) {
            EXPECT_EQ(r->seen[0].name, "SPX");
            EXPECT_EQ(r->seen[0].value, 40);
            EXPECT_NE(r->addresses[0], &sender);
            EXPECT_EQ(r->wnd.Messages(kRecordMessage)[0].wParam, 7u);
        }
        EXPECT_NE(a.addresses[0], b.addresses[0]) << "each window has a copy of its own";
    }
}

TEST(BroadcastRecord, QueuedRecordsKeepTheirPlaceAmongQueuedBroadcasts)
{
    CBaseProgMgr manager(kBase, 5);
    Receiver r;
    ASSERT_TRUE(manager.RegisterWindow(&r.wnd, "r"));
    // The wParams 1 to 4 number the calls, so the order vector shows whether records and plain
    // messages overtake each other.
    manager.BroadcastMessage(kPlainMessage, 1, 0, TRUE);
    manager.BroadcastRecord(kRecordMessage, 2, TSample{"first", 1}, TRUE);
    manager.BroadcastMessage(kPlainMessage, 3, 0, TRUE);
    manager.BroadcastRecord(kRecordMessage, 4, TSample{"second", 2}, TRUE);
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return r.wnd.Messages().size() == 4; }));
    std::vector<WPARAM> order;
    for (const RecordedMessage& m : r.wnd.Messages())
        order.push_back(m.wParam);
    EXPECT_EQ(order, (std::vector<WPARAM>{1, 2, 3, 4}));
    ASSERT_EQ(r.seen.size(), 2u);
    EXPECT_EQ(r.seen[0].name, "first");
    EXPECT_EQ(r.seen[1].name, "second");
    // A plain broadcast reusing a ring slot a record went through carries no record.
    size_t plain = 2;
    // The count starts at 2 for the plain messages 1 and 3 above and grows to 52, 102 and so on,
    // until at least kRingSize more have passed and each slot has been used again. Waiting after
    // each batch of 50 drains the ring before the next one.
    while (plain < 2 + CBaseProgMgr::kRingSize) {
        for (int i = 0; i < 50; ++i)
            manager.BroadcastMessage(kPlainMessage, 100, 0, TRUE);
        plain += 50;
        ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return r.wnd.Messages(kPlainMessage).size() == plain; }));
    }
    EXPECT_EQ(r.seen.size(), 2u);
    EXPECT_EQ(r.wnd.Messages(kRecordMessage).size(), 2u);
}

TEST(BroadcastRecord, AnUnregisteredWindowGetsNoCopy)
{
    CBaseProgMgr manager(kBase, 5);
    Receiver kept, dropped;
    ASSERT_TRUE(manager.RegisterWindow(&kept.wnd, "kept"));
    ASSERT_TRUE(manager.RegisterWindow(&dropped.wnd, "dropped"));
    ASSERT_TRUE(manager.UnregisterWindow(&dropped.wnd, "dropped"));
    manager.BroadcastRecord(kRecordMessage, 0, TSample{"x", 1}, TRUE);
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return kept.seen.size() == 1; }));
    // Gives a message wrongly posted to dropped the chance to arrive before the check that it saw
    // nothing.
    PumpUntilIdle();
    EXPECT_TRUE(dropped.seen.empty());
}

namespace {

// Counts the copies alive, so that a copy nobody received is seen to be freed.
struct TCountedRecord {
    static inline int alive = 0;
    TCountedRecord() { ++alive; }
    // Copies must be counted here as well. The implicit copy constructor would skip the increment
    // while the destructor still decremented.
    TCountedRecord(const TCountedRecord& other) : value(other.value) { ++alive; }
    ~TCountedRecord() { --alive; }
    int value = 0;
};

} // namespace

TEST(BroadcastRecord, TheMainViewReadsItsOwnCopyOfAPostedRecord)
{
    CBaseProgMgr manager(kBase, 5);
    Receiver view;
    manager.SetMainView(&view.wnd);
    TSample sender{"QQQ", 9};
    EXPECT_TRUE(manager.PostRecordToMainView(kRecordMessage, 3, sender));
    // The message is still waiting at this point, so a view that shared the sender's object would
    // read "refilled".
    sender = {"refilled", -1};
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return view.seen.size() == 1; }));
    EXPECT_EQ(view.seen[0].name, "QQQ");
    EXPECT_NE(view.addresses[0], &sender);
    EXPECT_EQ(view.wnd.Messages(kRecordMessage)[0].wParam, 3u);
}

TEST(BroadcastRecord, ACopyNoMainViewTakesIsFreed)
{
    CBaseProgMgr manager(kBase, 5);
    // This object counts as 1 itself, so an alive count of 1 means no copy is left and 2 means one
    // copy is pending.
    TCountedRecord record;
    EXPECT_FALSE(manager.PostRecordToMainView(kRecordMessage, 0, record)) << "no main view";
    EXPECT_EQ(TCountedRecord::alive, 1);
    {
        auto gone = std::make_unique<CRecordingWnd>();
        manager.SetMainView(gone.get());
        // The window is gone but its object still exists and is still set as main view, so the
        // post itself has to fail and give its copy back.
        gone->DestroyWindow();
        EXPECT_FALSE(manager.PostRecordToMainView(kRecordMessage, 0, record)) << "a destroyed main view";
        EXPECT_EQ(TCountedRecord::alive, 1);
        // Cleared before gone leaves the scope, so the manager does not keep a pointer to a
        // deleted object.
        manager.ClearMainView();
    }
    // Posted, then the view goes before it handled the message: the queued copy goes with it.
    auto view = std::make_unique<CRecordingWnd>();
    manager.SetMainView(view.get());
    EXPECT_TRUE(manager.PostRecordToMainView(kRecordMessage, 0, record));
    EXPECT_EQ(TCountedRecord::alive, 2);
    manager.ClearMainView();
    view.reset();
    PumpUntilIdle();
    EXPECT_EQ(TCountedRecord::alive, 1);
}
