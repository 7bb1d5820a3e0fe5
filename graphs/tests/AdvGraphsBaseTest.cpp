/*
 * Follows a quote through the graph dialog's base class: QueueQuote puts it in a ring, the worker
 * judges it and sorts it into a history kept newest first, and the tests read that history back.
 * The fixture holds one dialog at a time in m_dialog, while m_parent records the messages the
 * dialog posts, which can be checked once PumpUntilIdle has delivered them. Window behaviour is
 * tested by sending messages straight to the dialog. The last test needs no window and compares
 * batch insertion with single insertions.
 */
#include "graphs/AdvGraphsBase.h"

#include <gtest/gtest.h>

#include <memory>

#include "graphs/tests/RealTimeTestKit.h"
#include "platform/gui/Windows.h"
#include "platform/gui/tests/OffscreenApplication.h"

using rttest::CTestGraphDlg;
using rttest::Quote;

namespace {

class AdvGraphsBase : public rttest::TRealTimeTest<CTestGraphDlg> {
protected:
    // Replaces the dialog in m_dialog, so a reference from an earlier call dangles once this one
    // returns. The tests that pass worker 0 do not call Feed; they judge quotes directly or send
    // window messages.
    CTestGraphDlg& Make(int capacity, int worker = 1, const TFinancialQuote* initial = nullptr, int count = 0,
                        BOOL tradesOnly = FALSE)
    {
        m_dialog = std::make_unique<CTestGraphDlg>(&m_investment, &m_parent, capacity, worker,
                                                   IDD_LASTSALE_DLG, initial, count, tradesOnly);
        return *m_dialog;
    }
    // Queues the quotes and waits until the worker has handled them all.
    void Feed(CTestGraphDlg& d, std::initializer_list<TFinancialQuote> quotes)
    {
        for (const TFinancialQuote& q : quotes)
            d.QueueQuote(&q);
        // On a timeout ASSERT_TRUE leaves Feed alone; the calling test still runs on.
        ASSERT_TRUE(qxtest::WaitUntil([&] { return d.IsQueueEmpty(); }));
    }
};

TEST_F(AdvGraphsBase, ANewQuoteIsTheOneThatDiffersFromTheLatestOfItsKind)
{
    TFinancialQuote live = Quote("ACME", 10.0f, 1);
    live.Ask = 10.1f;
    live.AskSize = 300;
    TFinancialQuote delayed = Quote("ACME", 10.0f, 2);
    delayed.Ask = 10.1f;
    struct Case {
        const char* what;
        const TFinancialQuote* stored; // null: an empty buffer
        void (*change)(TFinancialQuote&);
        bool isNew;
    };
    // A real-time quote (source 1) is new when its ask size goes from 300 to 400. A delayed one
    // (source 2) needs another last price: an ask of 10.2 instead of 10.1 is not enough, a last of
    // 10.05 instead of 10.0 is. The trade is new although its prices match, since the one stored
    // entry is a plain quote.
    const Case cases[] = {
        {"empty buffer", nullptr, [](TFinancialQuote&) {}, true},
        {"real-time ask size", &live, [](TFinancialQuote& q) { q.AskSize = 400; }, true},
        {"delayed ask, same last", &delayed, [](TFinancialQuote& q) { q.Ask = 10.2f; }, false},
        {"delayed last", &delayed, [](TFinancialQuote& q) { q.Last = 10.05f; }, true},
        {"identical", &live, [](TFinancialQuote&) {}, false},
        {"only the time", &live, [](TFinancialQuote& q) { q.QuoteTime.Set(CTimeEx(CTime(1700000001))); },
         true},
        {"a trade against quotes only", &live, [](TFinancialQuote& q) { q.QuoteStatusC = 1; }, true},
    };
    for (const Case& c : cases) {
        CTestGraphDlg& d = Make(10, 0, c.stored, c.stored ? 1 : 0);
        // Copying the stored quote leaves the case's change as the sole difference. An empty
        // buffer has nothing to copy, so live serves there.
        TFinancialQuote candidate = c.stored ? *c.stored : live;
        c.change(candidate);
        EXPECT_EQ(d.IsNewQuote(candidate) != FALSE, c.isNew) << c.what;
    }
}

TEST_F(AdvGraphsBase, AnEarlierQuoteTakesTheNewestTimeFromItsOwnSourceAndIsSortedInFromAnother)
{
    CTestGraphDlg& d = Make(10);
    Feed(d, {Quote("ACME", 10.0f, 1, false, 1000)});
    // Same source but 100 seconds earlier: the quote still goes to slot 0, and its time is raised
    // from 900 to 1000.
    Feed(d, {Quote("ACME", 10.5f, 1, false, 900)});
    ASSERT_EQ(d.GetQuoteCount(), 2);
    EXPECT_EQ(+d.GetQuotes()[0].Last, 10.5f);
    EXPECT_EQ(d.GetQuotes()[0].QuoteTime.Get().GetTime().GetTime(), 1000);

    CTestGraphDlg& e = Make(10);
    Feed(e, {Quote("ACME", 10.0f, 1, false, 1000)});
    // From source 2 the time of 900 is kept, which puts the quote behind the one at 1000.
    Feed(e, {Quote("ACME", 10.5f, 2, false, 900)});
    ASSERT_EQ(e.GetQuoteCount(), 2);
    EXPECT_EQ(+e.GetQuotes()[0].Last, 10.0f);
    EXPECT_EQ(+e.GetQuotes()[1].Last, 10.5f);
    EXPECT_EQ(e.GetQuotes()[1].QuoteTime.Get().GetTime().GetTime(), 900);
}

TEST_F(AdvGraphsBase, AFullHistoryDropsItsOldestAndForeignOrUntradedQuotesAreDropped)
{
    CTestGraphDlg& d = Make(3);
    // Last runs from 10 to 14, so with room for three the history ends as 14, 13, 12.
    for (int i = 0; i < 5; ++i)
        Feed(d, {Quote("ACME", 10.0f + i, 1, false, 1000 + i)});
    ASSERT_EQ(d.GetQuoteCount(), 3);
    EXPECT_EQ(+d.GetQuotes()[0].Last, 14.0f);
    EXPECT_EQ(+d.GetQuotes()[2].Last, 12.0f);
    // The symbol differs in case alone, yet the quote is dropped even though its time is the
    // newest.
    Feed(d, {Quote("acme", 20.0f, 1, false, 2000)});
    EXPECT_EQ(+d.GetQuotes()[0].Last, 14.0f);
    EXPECT_GE(d.updates.load(), 5);

    TFinancialQuote sale = Quote("ACME", 11.0f, 1, true, 1000);
    sale.TradeVolume = 100;
    CTestGraphDlg& trades = Make(10, 1, nullptr, 0, TRUE);
    Feed(trades, {Quote("ACME", 10.0f, 1, false, 1000), sale});
    ASSERT_EQ(trades.GetQuoteCount(), 1);
    EXPECT_EQ(+trades.GetQuotes()[0].Last, 11.0f);
}

TEST_F(AdvGraphsBase, TheFiveHundredthPendingQuoteIsRefusedAndNoneIsOverwritten)
{
    // Room for 1000 quotes keeps the history from dropping any itself, so a missing quote would
    // have been lost in the ring.
    CTestGraphDlg& d = Make(1000);
    {
        // The worker waits for the history while the ring fills.
        CSingleLock hold(&d.GetBufferLock(), TRUE);
        for (int i = 0; i < CAdvGraphsBase::kRingSize; ++i) {
            const TFinancialQuote q = Quote("ACME", static_cast<float>(i), 1, false, 1000 + i);
            d.QueueQuote(&q);
        }
        // One slot of the ring stays free, so the last of kRingSize quotes is refused. The count
        // of one relies on the worker taking nothing out of the ring before it owns the buffer
        // lock.
        EXPECT_EQ(d.GetRefusedCount(), 1);
    }
    ASSERT_TRUE(qxtest::WaitUntil([&] {
        CSingleLock read(&d.GetBufferLock(), TRUE);
        return d.GetQuoteCount() == CAdvGraphsBase::kRingSize - 1;
    }));
    CSingleLock read(&d.GetBufferLock(), TRUE);
    // Quote kRingSize - 1 was the refused one, so slot 0 holds kRingSize - 2. With a ring of 500
    // the values run from 498 down to 0.
    for (int i = 0; i < d.GetQuoteCount(); ++i)
        ASSERT_EQ(+d.GetQuotes()[i].Last, static_cast<float>(CAdvGraphsBase::kRingSize - 2 - i)) << i;
}

TEST_F(AdvGraphsBase, ClosingPostsTheCloseMessageOnceWithTheIdentity)
{
    CTestGraphDlg& d = Make(10);
    const std::uint64_t identity = d.GetIdentity();
    d.SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_FALSE(::IsWindow(d.GetSafeHwnd()));
    // Deleting the object after its window has closed must not post a second message, so the count
    // is taken after both steps.
    m_dialog.reset();
    PumpUntilIdle();
    const auto closed = m_parent.Of(UM_ADVGRAPHCLOSED);
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0].wParam, static_cast<WPARAM>(identity));
    EXPECT_EQ(closed[0].lParam, 0);

    // A dialog whose window cannot be made tells its owner at once.
    rttest::CTestGraphDlg failed(&m_investment, &m_parent, 10, 1, 9999);
    EXPECT_FALSE(failed.IsCreated());
    EXPECT_TRUE(failed.IsCloseNotified());
    PumpUntilIdle();
    const auto both = m_parent.Of(UM_ADVGRAPHCLOSED);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[1].wParam, static_cast<WPARAM>(failed.GetIdentity()));
    EXPECT_NE(failed.GetIdentity(), identity);
}

TEST_F(AdvGraphsBase, SizingKeepsTheMinimumSize)
{
    CTestGraphDlg& d = Make(10, 0);
    RECT r{100, 100, 150, 140};
    d.SendMessage(WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.right - r.left, CTestGraphDlg::kMinWidth);
    EXPECT_EQ(r.bottom - r.top, CTestGraphDlg::kMinHeight);
    EXPECT_EQ(r.left, 100);
}

TEST_F(AdvGraphsBase, ADragMovesByTheMouseDeltaButAClickThatClosesAMenuDoesNot)
{
    CTestGraphDlg& d = Make(10, 0);
    d.SetWindowPos(nullptr, 50, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    const auto origin = [&] {
        CRect r;
        d.GetWindowRect(&r);
        return r.TopLeft();
    };
    // The flag is static and so shared by all dialogs. The press that finds it set clears it and
    // starts no drag, so the move that follows leaves the window at (50, 60).
    CAdvGraphsBase::SetMenuShown(TRUE);
    d.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    EXPECT_FALSE(CAdvGraphsBase::IsMenuShown());
    d.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(40, 30));
    EXPECT_EQ(origin(), CPoint(50, 60));
    d.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(40, 30));

    d.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    // From (10, 10) to (30, 25) is a delta of 20 and 15, which takes the window from (50, 60) to
    // (70, 75).
    d.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(30, 25));
    EXPECT_EQ(origin(), CPoint(70, 75));
    d.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(30, 25));
    EXPECT_NE(::GetCapture(), d.GetSafeHwnd());
}

TEST_F(AdvGraphsBase, TheMenuTimerClearsTheMenuShownFlag)
{
    CTestGraphDlg& d = Make(10, 0);
    CAdvGraphsBase::SetMenuShown(TRUE);
    d.SendMessage(WM_TIMER, CAdvGraphsBase::kMenuTimer, 0);
    EXPECT_FALSE(CAdvGraphsBase::IsMenuShown());
}

} // namespace

namespace {

// A history without a window or worker, fed both ways.
class CHistoryProbe : public CAdvGraphsBase {
public:
    explicit CHistoryProbe(int capacity)
        : CAdvGraphsBase(1, "CHistoryProbe", "ACME", 0, 0, nullptr, nullptr, nullptr, 0, capacity, nullptr,
                         nullptr, 284, 120, 0)
    {}
    ~CHistoryProbe() override { StopWorkers(TRUE); }
    void OneByOne(const std::vector<TFinancialQuote>& quotes)
    {
        for (const TFinancialQuote& q : quotes)
            if (IsNewQuote(q)) InsertQuote(q);
    }
    // Takes the quotes by value because InsertQuotes gets a writable array; the caller's stream
    // stays as it was for the other probe.
    int AtOnce(std::vector<TFinancialQuote> quotes)
    {
        return InsertQuotes(quotes.data(), static_cast<int>(quotes.size()));
    }
};

TEST(AdvGraphsBaseBatch, ADrainOfTheRingLeavesTheOrderOfSingleInsertions)
{
    using rttest::Quote;
    // Repeats, earlier times from the same source and from another (which sort), trades and
    // quotes mixed; capacities below and above the batch.
    std::vector<TFinancialQuote> stream;
    for (int i = 0; i < 40; ++i) {
        // Times rise by one second except at the two dips: i = 3 gives 998, i = 5 gives 996 from
        // source 2, and at i = 38 both apply, giving 1024.
        const __time64_t t = 1000 + i - (i % 7 == 3 ? 5 : 0) - (i % 11 == 5 ? 9 : 0);
        const int source = i % 11 == 5 ? 2 : 1;
        TFinancialQuote q = Quote("ACME", 10.0f + static_cast<float>(i % 4), source, i % 3 == 0, t);
        q.TradeVolume = i % 3 == 0 ? 100 : 0;
        stream.push_back(q);
        if (i % 5 == 0) stream.push_back(q);
    }
    for (int capacity : {1, 2, 7, 100}) {
        CHistoryProbe single(capacity), batch(capacity);
        // The stream has 48 entries, 40 plus 8 repeats. Feeding it in halves of 24 makes the
        // second batch merge into a history that is already filled, or already full at capacities
        // 1, 2 and 7.
        const size_t half = stream.size() / 2;
        const std::vector<TFinancialQuote> first(stream.begin(), stream.begin() + half),
            second(stream.begin() + half, stream.end());
        single.OneByOne(first);
        single.OneByOne(second);
        EXPECT_GT(batch.AtOnce(first), 0);
        batch.AtOnce(second);
        ASSERT_EQ(batch.GetQuoteCount(), single.GetQuoteCount()) << capacity;
        for (int i = 0; i < single.GetQuoteCount(); ++i) {
            const TFinancialQuote &a = single.GetQuotes()[i], &b = batch.GetQuotes()[i];
            // Compares whole records byte for byte, so an adjusted time or any other field that
            // differs between the two ways shows up.
            EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "capacity " << capacity << " slot " << i;
        }
    }
}

} // namespace
