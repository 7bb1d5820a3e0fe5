/*
 * Checks a Level II book dialog by handing it quote records and reading back the cells, colours
 * and texts of its lists. The book tests follow one path: Make builds the dialog around the
 * fixture's fake login, Merge stores records on the calling thread, and RebuildBook turns them
 * into rows. One test uses QueueLevel2Data instead, where a worker merges and the test has to
 * wait. Make destroys the dialog of the call before, so a reference to that one must not be used
 * afterwards.
 */
#include "graphs/LevelIIDataDlg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "foundation/system/COMContainer.h"
#include "foundation/time/MarketCalendar.h"
#include "graphs/tests/RealTimeTestKit.h"
#include "interfaces/testing/FakeTickerbook.h"
#include "platform/core/Clock.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/Windows.h"
#include "platform/gui/tests/OffscreenApplication.h"

namespace {

// The book dialog with its worker callbacks reachable and a settable scroll-bar control.
class CBookDlg : public CLevelIIDataDlg {
public:
    using CLevelIIDataDlg::CLevelIIDataDlg;
    // Stops the workers while this class is still whole. Left to the base destructor, they could
    // run on after scrollBar and the GetBookScrollBar override had already gone.
    ~CBookDlg() override { StopWorkers(TRUE); }
    void Merge(const TLevelIIQuote& record) { OnLevel2Update(&record); }
    void Level1(const TFinancialQuote& quote)
    {
        OnLevel1Quote(&quote);
        OnLevel1QuotesDone();
    }
    CWnd* scrollBar = nullptr;

protected:
    CWnd* GetBookScrollBar(CListCtrlExt&) override { return scrollBar; }
};

TLevelIIQuote Maker(const char* mmid, float bid, float ask, int bidSize = 100, int askSize = 100,
                    __time64_t bidTime = 1000, __time64_t askTime = 1000)
{
    TLevelIIQuote r;
    r.Symbol = CString("ACME");
    std::strncpy(r.MMID, mmid, 4);
    r.Bid = bid;
    r.Ask = ask;
    r.BidSize = bidSize;
    r.AskSize = askSize;
    r.BidTime = CTimeEx(CTime(bidTime));
    r.AskTime = CTimeEx(CTime(askTime));
    return r;
}

class LevelIIDataDlg : public rttest::TRealTimeTest<CBookDlg> {
protected:
    void SetUp() override
    {
        TRealTimeTest::SetUp();
        m_tickerbook.loginResult = S_OK;
        m_tickerbook.loggedIn = 1;
        m_container.m_pTickerbook = &m_tickerbook;
    }
    void TearDown() override
    {
        // The dialog goes first, because its destructor stops the workers and they must not
        // outlive the fake login or the container.
        m_dialog.reset();
        m_container.m_pTickerbook = nullptr;
        SetMarketTimeOffset(0);
        TRealTimeTest::TearDown();
    }
    CBookDlg& Make(int marketTime = 0, int priceFraction = 0)
    {
        // Destroys the old dialog before the new one is built; plain assignment would build the
        // second while the first still existed.
        m_dialog.reset();
        m_dialog = std::make_unique<CBookDlg>("ACME", nullptr, &m_investment, &m_container, 0, marketTime,
                                              priceFraction, &m_parent);
        EXPECT_TRUE(m_dialog->IsCreated());
        return *m_dialog;
    }
    static CString Text(CListCtrlExt& list, int row, int column) { return list.GetItemText(row, column); }
    static COLORREF Back(CListCtrlExt& list, int row) { return list.GetCell(row, 0)->crBk; }
    COLORREF HeaderInk(int row, int column) { return m_dialog->GetHeaderList().GetCell(row, column)->crText; }

    FakeTickerbook m_tickerbook;
    CCOMContainer m_container;
};

TEST_F(LevelIIDataDlg, BooksAreSortedBestFirstAndEqualPricesByTheirTime)
{
    m_investment.LastPrice = 10.0f;
    CBookDlg& d = Make();
    // LATE is merged ahead of EARL although its bid time is 200 against 100, so rows in order of
    // arrival would fail. At an equal bid the earlier time comes first.
    d.Merge(Maker("LATE", 10.0f, 10.6f, 100, 100, 200, 100));
    d.Merge(Maker("EARL", 10.0f, 10.5f, 100, 100, 100, 100));
    d.Merge(Maker("ASKO", 0.0f, 10.4f, 0, 300));
    d.Merge(Maker("TOPB", 10.1f, 10.7f));
    d.RebuildBook();
    CListCtrlExt& bids = d.GetBidList();
    ASSERT_EQ(bids.GetItemCount(), 3);
    EXPECT_EQ(Text(bids, 0, 0), CString("TOPB"));
    EXPECT_EQ(Text(bids, 1, 0), CString("EARL"));
    EXPECT_EQ(Text(bids, 2, 0), CString("LATE"));
    // Rows 1 and 2 share the price 10.00 and so form one level: both take colour 1, where a colour
    // per row would give the second one colour 2.
    EXPECT_EQ(Back(bids, 1), Back(bids, 2));
    EXPECT_EQ(Back(bids, 1), CLevelIIDataDlg::kLevelColors[1]);
    EXPECT_EQ(Text(bids, 0, 1), CString("10.10"));
    EXPECT_EQ(Text(bids, 0, 2), CString("100"));
    // A market maker without a bid is in the ask book only.
    CListCtrlExt& asks = d.GetAskList();
    ASSERT_EQ(asks.GetItemCount(), 4);
    EXPECT_EQ(Text(asks, 0, 0), CString("ASKO"));
    EXPECT_EQ(Text(asks, 0, 2), CString("300"));
    EXPECT_EQ(Text(asks, 3, 0), CString("TOPB"));
}

TEST_F(LevelIIDataDlg, SixPriceLevelsTakeTheFiveColoursAndTheLastRepeats)
{
    CBookDlg& d = Make();
    const char* names[] = {"MMA", "MMB", "MMC", "MMD", "MME", "MMF"};
    for (int i = 0; i < 6; ++i)
        d.Merge(Maker(names[i], 10.6f - 0.1f * i, 11.0f + i));
    d.RebuildBook();
    CListCtrlExt& bids = d.GetBidList();
    ASSERT_EQ(bids.GetItemCount(), 6);
    // Row 5 has index min(5, 4) = 4, so the sixth level is expected in the last colour again.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Back(bids, i), CLevelIIDataDlg::kLevelColors[std::min(i, 4)]) << i;
    EXPECT_EQ(CLevelIIDataDlg::kLevelColors[4], RGB(200, 255, 200));
}

TEST_F(LevelIIDataDlg, PricesAtTheEdgesAreNotListed)
{
    CBookDlg& d = Make();
    // Both sides of this record fall outside the listed range, while the next record lies just
    // inside it. As a float the ask is 199999.984375, since floats of that size are 1/64 apart.
    d.Merge(Maker("LOWB", 0.0001f, 199999.98f));
    d.Merge(Maker("OKAY", 0.0002f, 199999.0f));
    d.RebuildBook();
    ASSERT_EQ(d.GetBidList().GetItemCount(), 1);
    EXPECT_EQ(Text(d.GetBidList(), 0, 0), CString("OKAY"));
    ASSERT_EQ(d.GetAskList().GetItemCount(), 1);
    EXPECT_EQ(Text(d.GetAskList(), 0, 0), CString("OKAY"));
}

TEST_F(LevelIIDataDlg, ANewMarketMakerInFullArraysGrowsBothByFive)
{
    CBookDlg& d = Make();
    const char* names[] = {"M1", "M2", "M3", "M4", "M5", "M6"};
    for (int i = 0; i < 5; ++i)
        d.Merge(Maker(names[i], 10.0f + i, 11.0f + i));
    EXPECT_EQ(d.GetAsks().size(), 5u);
    // A known id overwrites its own record, so the size stays at 5.
    d.Merge(Maker("M3", 12.5f, 13.5f));
    EXPECT_EQ(d.GetBids().size(), 5u);
    // The sixth id finds no free record and both arrays go from 5 to 10, which leaves four unused
    // records for the rebuild to pass over.
    d.Merge(Maker(names[5], 9.0f, 20.0f));
    EXPECT_EQ(d.GetAsks().size(), 10u);
    EXPECT_EQ(d.GetBids().size(), 10u);
    d.RebuildBook();
    // The unused records are never listed.
    EXPECT_EQ(d.GetBidList().GetItemCount(), 6);
    EXPECT_EQ(d.GetAskList().GetItemCount(), 6);
}

TEST_F(LevelIIDataDlg, TheHeaderShowsDashesForAMissingSideAndColoursTheChangeBySign)
{
    m_investment.LastPrice = 10.0f;
    m_investment.NetChange = -0.5f;
    m_investment.BidPrice = 9.9f;
    // A size of 0 marks the bid as missing although its price is set. Price, size and spread in
    // rows 4 to 6 of column 1 all turn to dashes, the spread because it needs both sides.
    m_investment.BidSize = 0;
    m_investment.AskPrice = 10.1f;
    m_investment.AskSize = 200;
    CBookDlg& d = Make();
    CListCtrlExt& header = d.GetHeaderList();
    EXPECT_EQ(Text(header, 0, 0), CString("Last:"));
    EXPECT_EQ(Text(header, 6, 3), CString("Last Vol:"));
    EXPECT_EQ(Text(header, 4, 1), CString("-"));
    EXPECT_EQ(Text(header, 5, 1), CString("-"));
    EXPECT_EQ(Text(header, 6, 1), CString("-"));
    EXPECT_EQ(Text(header, 4, 4), CString("10.10"));
    EXPECT_EQ(Text(header, 5, 4), CString("200"));
    EXPECT_EQ(HeaderInk(0, 1), CLevelIIDataDlg::kLoss);
    EXPECT_EQ(HeaderInk(1, 4), CLevelIIDataDlg::kLoss);
    EXPECT_TRUE(header.GetCell(0, 0)->bBold);

    TFinancialQuote quote = rttest::Quote("ACME", 10.5f);
    quote.NetChange = 0.5f;
    quote.Bid = 10.4f;
    quote.BidSize = 300;
    quote.Ask = 10.6f;
    quote.AskSize = 100;
    d.Level1(quote);
    EXPECT_EQ(HeaderInk(0, 1), CLevelIIDataDlg::kGain);
    EXPECT_EQ(HeaderInk(1, 1), CLevelIIDataDlg::kGain);
    // 0.5 on a price of 10.0 before the change (10.5 - 0.5) is 5.00%; the spread below is 10.6 -
    // 10.4 = 0.20.
    EXPECT_EQ(Text(header, 1, 4), CString("5.00%"));
    EXPECT_EQ(Text(header, 6, 1), CString("0.20"));
    quote.NetChange = 0.0f;
    d.Level1(quote);
    EXPECT_EQ(HeaderInk(0, 1), RGB(0, 0, 0));
}

TEST_F(LevelIIDataDlg, QuoteTimesFollowTheMarketOffsetAndTheMillisecondsOption)
{
    SetMarketTimeOffset(3600);
    const CTimeEx time(CTime(1700000000), 0.25);
    CBookDlg& local = Make(0);
    // Both texts are taken before the next Make, which destroys this dialog. This time is ahead by
    // the offset of 3600 seconds, so the market dialog must print the same text for the time
    // without it.
    const CString later = local.FormatQuoteTime(CTimeEx(CTime(1700003600), 0.25));
    const CString plain = local.FormatQuoteTime(time);
    CBookDlg& market = Make(1);
    EXPECT_EQ(market.FormatQuoteTime(time), later);
    EXPECT_NE(later, plain);
    market.SetShowTimeInMilliseconds(1);
    const CString precise = market.FormatQuoteTime(time);
    EXPECT_EQ(precise.Left(later.GetLength()), later);
    EXPECT_EQ(precise.Mid(later.GetLength(), 1), CString("."));
}

TEST_F(LevelIIDataDlg, TheBooksSayWhyTheyAreEmpty)
{
    // The message's lines as drawn (the narrow book wraps them), joined by blanks.
    const auto shown = [](const qxtest::TextRecorder& r, const char* message) {
        CString drawn;
        for (const QxTextOutRecord& t : r.records)
            drawn += t.text + " ";
        return drawn.Find(message) >= 0;
    };
    {
        // Not logged in: no streaming account.
        m_tickerbook.loggedIn = 0;
        // Created before the dialog, so that texts drawn while it is being built are caught too.
        // UpdateWindow then forces out a paint that is still pending.
        qxtest::TextRecorder recorder;
        CBookDlg& d = Make();
        d.GetAskList().UpdateWindow();
        EXPECT_TRUE(shown(recorder, "Level II Data Requires Streaming Data Account")) << "logged out";
        EXPECT_EQ(m_tickerbook.loginAskedProvider, 1);
        EXPECT_EQ(d.GetAskList().GetBkColor(), CLevelIIDataDlg::kUnavailableBack);
    }
    m_tickerbook.loggedIn = 1;
    // The login flag is back at 1, so the message can now come only from the failed call: the
    // result counts as well as the flag.
    m_tickerbook.loginResult = E_FAIL;
    {
        qxtest::TextRecorder recorder;
        Make().GetBidList().UpdateWindow();
        EXPECT_TRUE(shown(recorder, "Level II Data Requires Streaming Data Account")) << "failed query";
    }
    m_tickerbook.loginResult = S_OK;
    SetMarketTimeOffset(0);
    struct Case {
        int hour;
        const char* line;
    };
    // A Wednesday: the session runs from 9:30 to 16:00.
    for (const Case& c : {Case{12, "Level II Data Not Available for this Symbol"},
                          Case{3, "Currently Not Available for this Symbol"},
                          Case{17, "Currently Not Available for this Symbol"}}) {
        // Fixes the clock for one round, covering both the dialog's creation and the choice of
        // message.
        QxFixedNowScope now(CTime(2023, 11, 15, c.hour, 0, 0).GetTime());
        CBookDlg& d = Make();
        qxtest::TextRecorder recorder;
        d.ShowUnavailableMessage(1);
        d.GetAskList().UpdateWindow();
        EXPECT_TRUE(shown(recorder, c.line)) << c.hour;
    }
}

TEST_F(LevelIIDataDlg, BookColumnsShareTheWidthWithAnMMIDOfAtMostSixty)
{
    CBookDlg& d = Make();
    CListCtrlExt& list = d.GetBidList();
    const auto widths = [&] {
        return std::vector<int>{list.GetColumnWidth(0), list.GetColumnWidth(1), list.GetColumnWidth(2)};
    };
    const auto clientWidth = [&] {
        CRect r;
        list.GetClientRect(&r);
        return r.Width();
    };
    // Visible and empty: no room for a scroll bar.
    list.SetWindowPos(nullptr, 0, 0, 120, 200, SWP_NOMOVE | SWP_NOZORDER);
    int w = clientWidth();
    d.FitBookColumns(list);
    // A third of the width is under 60 here, so the columns share alike: a client width of 120
    // gives 40, 40, 40. The last column is a remainder, which keeps the sum equal to the width
    // whatever the rounding.
    EXPECT_EQ(widths(), (std::vector<int>{w / 3, w / 3, w - w / 3 - w / 3}));
    list.SetWindowPos(nullptr, 0, 0, 304, 200, SWP_NOMOVE | SWP_NOZORDER);
    w = clientWidth();
    d.FitBookColumns(list);
    // A third would now exceed 60, so the first column stops there and the others halve the rest:
    // 304 gives 60, 122, 122.
    EXPECT_EQ(widths(), (std::vector<int>{60, (w - 60) / 2, w - (w - 60) / 2 - 60}));

    // Hidden, the scroll bar's room comes off: its control's 15, none for a control of width 0,
    // else the system's width.
    d.ShowDialog(SW_HIDE);
    CWnd bar;
    ASSERT_TRUE(bar.CreateEx(0, nullptr, "", WS_CHILD, 0, 0, 12, 40, d.GetSafeHwnd(), nullptr));
    struct Case {
        int barWidth; // -1: no control
        int taken;
    };
    // A control 12 wide costs 15, its width and 3 more. With w = 304 that leaves 289 and columns
    // of 60, 114 and 115.
    for (const Case& c : {Case{-1, GetSystemMetrics(SM_CXVSCROLL)}, Case{12, 15}, Case{0, 0}}) {
        if (c.barWidth >= 0) bar.SetWindowPos(nullptr, 0, 0, c.barWidth, 40, SWP_NOMOVE | SWP_NOZORDER);
        d.scrollBar = c.barWidth >= 0 ? &bar : nullptr;
        d.FitBookColumns(list);
        const int room = w - c.taken;
        EXPECT_EQ(widths(), (std::vector<int>{60, (room - 60) / 2, room - (room - 60) / 2 - 60}))
            << c.barWidth;
    }
    // The dialog outlives this local window, so the pointer is cleared before the window goes.
    d.scrollBar = nullptr;
    bar.DestroyWindow();
}

TEST_F(LevelIIDataDlg, AHiddenDialogMergesAndRebuildsWhenShown)
{
    CBookDlg& d = Make();
    d.ShowDialog(SW_HIDE);
    d.Merge(Maker("HIDN", 10.0f, 10.5f));
    d.RebuildBook();
    EXPECT_EQ(d.GetBidList().GetItemCount(), 0);
    d.ShowDialog(SW_SHOW);
    ASSERT_EQ(d.GetBidList().GetItemCount(), 1);
    EXPECT_EQ(Text(d.GetBidList(), 0, 0), CString("HIDN"));
}

TEST_F(LevelIIDataDlg, TheWorkerMergesWhileThisThreadRebuilds)
{
    CBookDlg& d = Make();
    constexpr int kMakers = 20, kRounds = 10;
    // Twenty makers times ten rounds puts 200 records through the worker while this thread shows,
    // hides and rebuilds. The size 100 + round tells the rounds apart, and the last of them, 9, is
    // odd and leaves the dialog shown.
    for (int round = 0; round < kRounds; ++round) {
        for (int m = 0; m < kMakers; ++m) {
            CString name;
            name.Format("M%02i", m);
            const TLevelIIQuote r = Maker(name, 10.0f + m * 0.01f, 11.0f + m * 0.01f, 100 + round);
            d.QueueLevel2Data(&r);
        }
        d.ShowDialog(round % 2 ? SW_SHOW : SW_HIDE);
        d.RebuildBook();
    }
    d.ShowDialog(SW_SHOW);
    ASSERT_TRUE(rttest::WaitServing([&] {
        // A copy, so the count runs over one state of the book. It reaches 20 once the last
        // round's size of 109 stands in the record of each maker.
        const auto bids = d.GetBids();
        int last = 0;
        for (const TLevelIIQuote& b : bids)
            last += b.BidSize == 100 + kRounds - 1;
        return last == kMakers;
    }));
    d.RebuildBook();
    EXPECT_EQ(d.GetBidList().GetItemCount(), kMakers);
    EXPECT_EQ(Text(d.GetBidList(), 0, 0), CString("M19"));
    EXPECT_EQ(d.GetRefusedCount(2), 0);
}

TEST_F(LevelIIDataDlg, TheMillisecondsToggleIsStoredAndToldToTheParent)
{
    CBookDlg& d = Make();
    rttest::ExpectMillisecondsToggle(d, m_parent, "LevelIIDlg", 13);
    CString caption;
    d.GetWindowText(caption);
    EXPECT_EQ(caption, CString("ACME : Level II Data"));
}

} // namespace
