/*
 * Checks the graph window by what it draws: the fixture gives it quotes, has it redraw into its
 * memory picture, and then reads back single pixels and the recorded text calls. The window works
 * on the fixture's own m_quotes and m_count, so a test can change a quote in place and redraw.
 * Plot rectangle, scan and font height are results of a redraw and are read after one. The range,
 * growth, trade type and overlay routines are tested without the window, on plain values or on a
 * small canvas.
 */
#include "graphs/BidAskTradeWnd.h"

#include <gtest/gtest.h>

#include <vector>

#include "graphs/tests/RealTimeTestKit.h"
#include "platform/core/Clock.h"
#include "platform/gui/TextOutHook.h"
#include "platform/gui/Windows.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "portfolio/Investment.h"
#include "uilib/ColorScheme.h"

namespace {

constexpr __time64_t kDay = 1700000000;

// A real-time quote with bid and ask, or a trade at last.
TFinancialQuote BatQuote(__time64_t t, float bid, float ask, float last = 0, int size = 0)
{
    // Without a last price the midpoint is used, so 9.99 and 10.03 give 10.01. A size above zero
    // is what makes the record a trade.
    TFinancialQuote q = rttest::Quote("ACME", last ? last : (bid + ask) / 2, 1, size > 0, t);
    q.Bid = bid;
    q.Ask = ask;
    q.TradeVolume = size;
    q.High = ask;
    q.Low = bid;
    return q;
}

class BidAskTradeWnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        rttest::ResetDialogProfile();
        // Minus one stands for no stored precision. Without this a value written by another test
        // would decide the number format, and the label texts the tests look for would not match.
        WriteProfileInt("AdvGraphsBase", "ACME-DecPrec", -1);
        ASSERT_TRUE(
            m_parent.CreateEx(0, nullptr, "Parent", WS_POPUP | WS_VISIBLE, 0, 0, 700, 500, nullptr, nullptr));
        m_investment.SetSymbol("ACME");
    }
    void TearDown() override
    {
        if (m_wnd.GetSafeHwnd()) m_wnd.DestroyWindow();
        m_parent.DestroyWindow();
        // Both values are static and would carry over into the next test's window.
        CBidAskTradeWnd::SetHideCursor(0);
        CBidAskTradeWnd::SetCursorIdle(0);
    }
    void Make(std::vector<TFinancialQuote> quotes, int capacity = 0)
    {
        m_quotes = std::move(quotes);
        m_count = static_cast<int>(m_quotes.size());
        // The extra records are room in the buffer, not quotes: m_count stays at the number passed
        // in.
        if (capacity > m_count) m_quotes.resize(static_cast<size_t>(capacity));
        ASSERT_TRUE(m_wnd.CreateEx(0, CBidAskTradeWnd::kClassName, "", WS_CHILD | WS_VISIBLE, 0, 0, 640, 400,
                                   m_parent.m_hWnd, nullptr));
        stAdvGraphSettings settings;
        m_wnd.ApplyGraphSettings(&settings);
        // The window gets the addresses of the quotes and of the count. A test that replaces the
        // vector must call SetData again, because its storage may have moved.
        m_wnd.SetData(&m_investment, m_quotes.data(), &m_count, static_cast<int>(m_quotes.size()), 0);
        m_wnd.SetSymbol("ACME", -1);
        m_wnd.SetHostShowCommand(SW_SHOW);
        m_wnd.ResizeMemoryDC(FALSE);
    }
    std::vector<QxTextOutRecord> RedrawTexts()
    {
        qxtest::TextRecorder recorder;
        m_wnd.Redraw();
        return recorder.records;
    }
    // Returns the first match, as a pointer into the given records. They must outlive it; with a
    // temporary list the result is good for a null test within the same expression.
    static const QxTextOutRecord* Find(const std::vector<QxTextOutRecord>& records, const char* text)
    {
        for (const QxTextOutRecord& r : records)
            if (r.text == text) return &r;
        return nullptr;
    }
    COLORREF At(int x, int y) { return m_wnd.m_MemDC.GetPixel(x, y); }

    // Quotes newest first, 10 s apart: bid 9.99 and ask 10.03, between them trades at the ask and at
    // the bid; the oldest is a trade at 10.03.
    static std::vector<TFinancialQuote> Session()
    {
        std::vector<TFinancialQuote> q;
        for (int i = 0; i < 10; ++i) {
            const __time64_t t = kDay - 10 * i;
            // Trades sit at odd places: 1, 5 and 9 at the ask of 10.03, 3 and 7 at the bid of
            // 9.99. Their sizes run from 200 for the newest to 1000 for the oldest.
            const float last = i % 4 == 1 ? 10.03f : 9.99f;
            q.push_back(i % 2 ? BatQuote(t, 9.99f, 10.03f, last, 100 * (i + 1)) : BatQuote(t, 9.99f, 10.03f));
        }
        return q;
    }
    // The last text drawn right of the price labels.
    static const QxTextOutRecord* InPlot(const std::vector<QxTextOutRecord>& records, const char* text)
    {
        // Keeps overwriting the match, so the last one drawn wins. Labels starting at x = 100 or
        // further left belong to the price scale and are skipped.
        const QxTextOutRecord* found = nullptr;
        for (const QxTextOutRecord& r : records)
            if (r.text == text && r.rect.left > 100) found = &r;
        return found;
    }

    CWnd m_parent;
    CZEVAPortfolioInvestment m_investment;
    std::vector<TFinancialQuote> m_quotes;
    int m_count = 0;
    CBidAskTradeWnd m_wnd;
};

TEST(BidAskTradeRange, PriceRangeFollowsTheTradesAsFarAsTheQuotesReach)
{
    struct Case {
        const char* what;
        stQuoteScan scan;
        BOOL realTime;
        float low, high;
    };
    // FLT_MAX as minimum with -FLT_MAX as maximum means that no such price was seen.
    auto scan = [](float tmin, float tmax, float amin, float amax, float bmin, float bmax, int trades) {
        stQuoteScan s;
        s.TradeMin = tmin, s.TradeMax = tmax, s.TradeCount = trades;
        s.AskMin = amin, s.AskMax = amax, s.BidMin = bmin, s.BidMax = bmax;
        return s;
    };
    stQuoteScan delayed;
    delayed.DisplayMin = 10, delayed.DisplayMax = 20;
    stQuoteScan nearZero;
    nearZero.DisplayMin = 0, nearZero.DisplayMax = 1;
    // Each range gets a tenth of its span added at both ends. Delayed 10 to 20 becomes 9 to 21,
    // and quotes of 10.0 to 10.2 become 9.98 to 10.22. A range of 0 to 1 would start at -0.1 and
    // is held at 0. A single trade price without quotes has no span and still comes out with a
    // small height, 9.999 to 10.001.
    const Case cases[] = {
        // 9.99..10.025 before the margins of 0.0035.
        {"trades at 10 inside 9.99-10.03", scan(10, 10, 10.01f, 10.03f, 9.99f, 10.0f, 3), TRUE, 9.9865f,
         10.0285f},
        {"trades only", scan(10, 10, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, 3), TRUE, 9.999f, 10.001f},
        {"delayed 10 %", delayed, FALSE, 9.0f, 21.0f},
        {"margin below zero", nearZero, FALSE, 0.0f, 1.1f},
        {"quotes without trades", scan(FLT_MAX, -FLT_MAX, 10.1f, 10.2f, 10.0f, 10.1f, 0), TRUE, 9.98f,
         10.22f},
    };
    for (const Case& c : cases) {
        // CalcPriceRange writes its result into the scan it is given, so each case works on a
        // copy.
        stQuoteScan s = c.scan;
        CBidAskTradeWnd::CalcPriceRange(s, c.realTime, FALSE);
        EXPECT_NEAR(s.DisplayMin, c.low, 1e-4) << c.what;
        EXPECT_NEAR(s.DisplayMax, c.high, 1e-4) << c.what;
    }
    stQuoteScan untouched;
    CBidAskTradeWnd::CalcPriceRange(untouched, FALSE, FALSE);
    EXPECT_FALSE(untouched.IsRangeValid());
}

TEST(BidAskTradeRange, AFullBufferSpanningUnderFifteenMinutesAsksForMoreRoom)
{
    // The arguments are the span in seconds, the count and the capacity. A full buffer grows in
    // proportion to reach 900 seconds: 1000 quotes in 600 seconds need 1500, so 500 more. Very
    // small growth is raised to 50, as with 899 seconds. A span of 0 counts as one second, giving
    // 900000 less the 1000 there are. The total stops at 1000000, so 999000 can grow by 1000. A
    // buffer with one free place, or a span of 900, asks for nothing.
    EXPECT_EQ(CBidAskTradeWnd::CalcBufferGrowth(600, 1000, 1000), 500);
    EXPECT_EQ(CBidAskTradeWnd::CalcBufferGrowth(899, 1000, 1000), 50);
    EXPECT_EQ(CBidAskTradeWnd::CalcBufferGrowth(0, 1000, 1000), 899000);
    EXPECT_EQ(CBidAskTradeWnd::CalcBufferGrowth(0, 999000, 999000), 1000);
    EXPECT_EQ(CBidAskTradeWnd::CalcBufferGrowth(600, 999, 1000), 0);
    EXPECT_EQ(CBidAskTradeWnd::CalcBufferGrowth(900, 1000, 1000), 0);
}

TEST(BidAskTradeRange, TimeRangesCompareWholeSeconds)
{
    const TRange<CTimeEx> range(CTimeEx(CTime(100), 0.7), CTimeEx(CTime(100), 0.9));
    // 100.4 lies before the start of 100.7, but both fall in second 100, so it is in range.
    EXPECT_TRUE(range.IsInRange(CTimeEx(CTime(100), 0.4)));
    EXPECT_FALSE(range.IsInRange(CTimeEx(CTime(101), 0.0)));
    // The ends are given in reverse, and the range puts them in order.
    const TRange<CTimeEx> swapped(CTimeEx(CTime(200)), CTimeEx(CTime(100)));
    EXPECT_EQ(swapped.m_Min.GetTime().GetTime(), 100);
}

TEST(BidAskTradeSeries, TradeTypeIsTheSideOfTheSpread)
{
    struct Case {
        float bid, ask, last;
        int type;
    };
    // In a normal spread the midpoint of 10.25 decides between 1 and -1, and without bid and ask
    // the result is -2. When bid and ask are equal, that price decides. In a crossed spread of
    // 10.5 and 10.0 the midpoint no longer counts: 10.2 gives 1 although it lies below 10.25, and
    // 9.9 gives -1.
    const Case cases[] = {{10.0f, 10.5f, 10.25f, 0}, {10.0f, 10.5f, 10.3f, 1}, {10.0f, 10.5f, 10.0f, -1},
                          {0, 0, 10.0f, -2},         {10.0f, 10.0f, 10.0f, 0}, {10.0f, 10.0f, 10.1f, 1},
                          {10.5f, 10.0f, 10.2f, 1},  {10.5f, 10.0f, 9.9f, -1}};
    for (const Case& c : cases) {
        TFinancialQuote q;
        q.Bid = c.bid, q.Ask = c.ask, q.Last = c.last;
        EXPECT_EQ(GetTradeType(q), c.type) << c.bid << " " << c.ask << " " << c.last;
    }
}

TEST(BidAskTradeSupport, BarsSortTallestFirstAndStopAtTheFirstEmptyOne)
{
    stBarRecord bars[28]{};
    // Three bars with heights of 5, 12 and 5 are scattered among empty ones. The sort brings them
    // to the front as 12, 5, 5, so filling can stop at the fourth entry and return 3.
    bars[3].rect = RECT{0, 0, 4, 5};
    bars[10].rect = RECT{0, 0, 4, 12};
    bars[20].rect = RECT{0, 0, 4, 5};
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateBitmap(8, 16, 1, 32, nullptr));
    CBitmap* old = dc.SelectObject(&bitmap);
    EXPECT_EQ(FillBarsTallestFirst(&dc, bars, 28), 3);
    EXPECT_EQ(bars[0].rect.bottom, 12);
    EXPECT_EQ(bars[1].rect.bottom, 5);
    EXPECT_EQ(bars[2].rect.bottom, 5);
    // The bitmap is destroyed before the device context, so it has to be deselected first.
    dc.SelectObject(old);
}

TEST_F(BidAskTradeWnd, SupportRoutines)
{
    Make(Session());
    EXPECT_TRUE(m_wnd.LayoutRatioBars(RECT{0, 0, 100, 40}));
    auto same = [](const RECT& r, RECT e) {
        return r.left == e.left && r.top == e.top && r.right == e.right && r.bottom == e.bottom;
    };
    EXPECT_TRUE(same(m_wnd.GetRatioBarArea(), RECT{90, 30, 100, 40}));
    EXPECT_TRUE(same(m_wnd.GetRatioBar(0), RECT{91, 30, 95, 40}));
    EXPECT_TRUE(same(m_wnd.GetRatioBar(1), RECT{96, 30, 101, 40}));
    // The area starts three quarters down. With a height of 39 that is 1 + 29.25, cut to 30, the
    // same row as for a top of 0.
    m_wnd.LayoutRatioBars(RECT{0, 1, 100, 40});
    EXPECT_EQ(m_wnd.GetRatioBarArea().top, 30);

    m_wnd.ReleaseGaugeImage();
    // A second release in a row finds nothing left to free and must be harmless.
    m_wnd.ReleaseGaugeImage();
    EXPECT_EQ(m_wnd.GetGaugeRect().right, 0);

    stAdvGraphSettings only;
    only.ShowAskLine = only.ShowBidLine = 0;
    only.ShowAlerts = only.ShowTradeVolume = 1;
    m_wnd.ApplyGraphSettings(&only);
    // Alerts and trade volume do not count as price lines, while the prior close does.
    EXPECT_FALSE(m_wnd.IsAnyPriceLineShown());
    only.ShowPriorClose = 1;
    m_wnd.ApplyGraphSettings(&only);
    EXPECT_TRUE(m_wnd.IsAnyPriceLineShown());
    // Null settings are ignored, so the prior close switched on before is still set.
    m_wnd.ApplyGraphSettings(nullptr);
    EXPECT_EQ(m_wnd.GetSettings().ShowPriorClose, 1);

    m_wnd.SetTitle("ACME");
    const int before = m_wnd.m_MemDC.SaveDC();
    m_wnd.m_MemDC.RestoreDC(before);
    // An unusual colour and an opaque background are set on purpose: DrawCaption has to hand the
    // device context back with these and the font unchanged. In the rectangle it changes the
    // bottom, while the top stays at 3.
    const COLORREF color = m_wnd.m_MemDC.SetTextColor(0x123456);
    const int mode = m_wnd.m_MemDC.SetBkMode(OPAQUE);
    CFont* font = m_wnd.m_MemDC.GetCurrentFont();
    RECT rc{0, 3, 300, 200};
    m_wnd.DrawCaption(rc);
    EXPECT_EQ(rc.top, 3);
    EXPECT_GT(rc.bottom, rc.top);
    EXPECT_EQ(m_wnd.m_MemDC.GetTextColor(), 0x123456u);
    EXPECT_EQ(m_wnd.m_MemDC.GetBkMode(), OPAQUE);
    EXPECT_EQ(m_wnd.m_MemDC.GetCurrentFont()->GetSafeHandle(), font->GetSafeHandle());
    m_wnd.m_MemDC.SetTextColor(color);
    m_wnd.m_MemDC.SetBkMode(mode);
}

TEST_F(BidAskTradeWnd, PrecisionComesFromTheSymbolOrItsStoredValue)
{
    // Three letters give two decimals, four letters give three, and a currency pair with a slash
    // gives four.
    EXPECT_EQ(DefaultGraphPrecision("IBM"), 2);
    EXPECT_EQ(DefaultGraphPrecision("MSFT"), 3);
    EXPECT_EQ(DefaultGraphPrecision("EUR/USD"), 4);
    Make(Session());
    EXPECT_EQ(m_wnd.GetValueFormat(), "%0.3f");
    WriteProfileInt("AdvGraphsBase", "ACME-DecPrec", 6);
    m_wnd.SetSymbol("ACME", -1);
    EXPECT_EQ(m_wnd.GetValueFormat(), "%0.6f");
    WriteProfileInt("AdvGraphsBase", "ACME-DecPrec", 77);
    // The window is at 6 already and can't go higher, so nothing is written and the 77 stays in
    // the profile. The decrease below goes from the window's own 6 to 5, not from the stored 77,
    // and does write.
    m_wnd.IncreaseDecimalPrecision();
    EXPECT_EQ(GetProfileInt("AdvGraphsBase", "ACME-DecPrec", 0), 77u);
    m_wnd.DecreaseDecimalPrecision();
    EXPECT_EQ(GetProfileInt("AdvGraphsBase", "ACME-DecPrec", 0), 5u);
    EXPECT_EQ(m_wnd.GetValueFormat(), "%0.5f");
}

TEST_F(BidAskTradeWnd, TooFewQuotesShowTheSymbolCentredInTheMessageColour)
{
    Make({BatQuote(kDay, 9.99f, 10.03f), BatQuote(kDay - 10, 9.99f, 10.03f)});
    const auto texts = RedrawTexts();
    const QxTextOutRecord* first = Find(texts, "Insufficient Quotes");
    const QxTextOutRecord* second = Find(texts, "for ACME");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->color, 0x0000FFu);
    EXPECT_LT(first->bounds.top, second->bounds.top);
    EXPECT_NEAR((second->bounds.left + second->bounds.right) / 2, 320, 2);

    QxFixedNowScope now(kDay + 3 * 86400);
    // The count is zero while the vector is exchanged, so it never promises ten quotes in storage
    // that has been given up. SetData then passes on the new address.
    m_count = 0;
    m_quotes = Session();
    m_count = 10;
    m_wnd.SetData(&m_investment, m_quotes.data(), &m_count, 10, 0);
    // There are ten quotes now, but the clock stands three days after them, so this display range
    // leaves too few and the message appears again.
    m_wnd.SetDisplayRange(1);
    EXPECT_TRUE(Find(RedrawTexts(), "for ACME"));
}

TEST_F(BidAskTradeWnd, TheAskLineEndsAtTheNewestQuoteAndEqualLabelsSplitByFourPixels)
{
    Make(Session());
    const auto texts = RedrawTexts();
    const QxTextOutRecord* ask = InPlot(texts, "10.030");
    const QxTextOutRecord* bid = InPlot(texts, "9.990");
    ASSERT_TRUE(ask && bid);
    EXPECT_EQ(ask->color, CBidAskTradeWnd::kAskColor);
    // The label starts 8 pixels right of the newest point, 5 pixels above it.
    EXPECT_EQ(At(ask->rect.left - 8, ask->rect.top + 5), CBidAskTradeWnd::kAskColor);
    EXPECT_EQ(At(ask->rect.left - 8, ask->rect.top + 6), CBidAskTradeWnd::kAskShadow);

    // With ask and bid both at 10 the two labels would cover each other, so the second is drawn
    // four pixels lower.
    for (TFinancialQuote& q : m_quotes)
        q.Ask = q.Bid = 10.0f;
    const auto flat = RedrawTexts();
    std::vector<const QxTextOutRecord*> labels;
    for (const QxTextOutRecord& r : flat)
        if (r.text == "10.000" && r.rect.left > 100) labels.push_back(&r);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[1]->rect.top - labels[0]->rect.top, 4);
}

TEST_F(BidAskTradeWnd, ADelayedTradeGivesNoAskPoint)
{
    // Quotes 10 s apart with ask 10.03 and trades at the midpoint; quote 3 has its ask at 10.00.
    std::vector<TFinancialQuote> quotes;
    for (int i = 0; i < 10; ++i)
        quotes.push_back(i % 2 ? BatQuote(kDay - 10 * i, 9.99f, 10.03f, 10.01f, 100)
                               : BatQuote(kDay - 10 * i, 9.99f, 10.03f));
    // Entry 3 is a trade, so this lower ask tests whether a trade record may contribute a point to
    // the ask line.
    quotes[3].Ask = 10.0f;
    Make(quotes);
    auto askPixelsAt10 = [&] {
        // The redraw comes first because the plot rectangle and the price range below are its
        // results.
        m_wnd.Redraw();
        const RECT plot = m_wnd.GetPlotRect();
        const stQuoteScan& scan = m_wnd.GetScan();
        // Mirrors the price axis, since pixel rows grow downwards. In a plot from 0 to 100 with
        // prices from 9.9 to 10.4, a price of 10.0 lies a fifth of the way up, which is row 80.
        // Three rows either way allow for rounding and line width.
        const int y = plot.top + plot.bottom -
                      static_cast<int>(plot.top + (plot.bottom - plot.top) * (10.0 - scan.DisplayMin) /
                                                      (scan.DisplayMax - scan.DisplayMin));
        int n = 0;
        for (int x = plot.left; x < plot.right; ++x)
            for (int dy = -3; dy <= 3; ++dy)
                n += At(x, y + dy) == CBidAskTradeWnd::kAskColor;
        return n;
    };
    EXPECT_GT(askPixelsAt10(), 0); // from the real-time feed it bends the ask line
    // The window reads the fixture's array, so changing the record is enough for the next redraw.
    m_quotes[3].QuoteSource = 2;
    EXPECT_EQ(askPixelsAt10(), 0); // delayed, it is left out
    m_quotes[3].QuoteStatusC = 0;
    EXPECT_GT(askPixelsAt10(), 0); // a delayed quote that is no trade counts
}

TEST_F(BidAskTradeWnd, WithoutAskAndBidLinesTheTradesAreOneLineFromOldestToNewest)
{
    Make(Session());
    m_wnd.SetShowAskLine(0);
    m_wnd.SetShowBidLine(0);
    // With the ask and bid lines off, the trade line is the last one left and can't be switched
    // off: the setting stays at 1.
    m_wnd.SetShowTradeLine(0);
    EXPECT_EQ(m_wnd.GetSettings().ShowTradeLine, 1);
    m_wnd.Redraw();
    const RECT plot = m_wnd.GetPlotRect();
    const stQuoteScan& scan = m_wnd.GetScan();
    ASSERT_TRUE(scan.IsRangeValid());
    // The oldest quote sits 5 pixels right of the plot's left edge (the line's last pixel is left out).
    const int y = plot.top + plot.bottom -
                  static_cast<int>(plot.top + (plot.bottom - plot.top) * (10.03 - scan.DisplayMin) /
                                                  (scan.DisplayMax - scan.DisplayMin));
    auto lineNear = [&](int x0, int x1) {
        for (int x = x0; x <= x1; ++x)
            for (int dy = -3; dy <= 3; ++dy)
                if (At(x, y + dy) == CBidAskTradeWnd::kTradeLineColor) return true;
        return false;
    };
    EXPECT_TRUE(lineNear(plot.left + 5, plot.left + 7));
    EXPECT_FALSE(lineNear(plot.left, plot.left + 3));
}

TEST_F(BidAskTradeWnd, ASetterDuringARedrawStoresItsValueAndTheNextRedrawShowsIt)
{
    Make(Session());
    // The test holds the drawing state itself, so the setter can store its value but not redraw.
    // The font height therefore stays 0 until the redraw after EndDrawing.
    ASSERT_TRUE(m_wnd.TryBeginDrawing());
    m_wnd.SetShowLargeClose(1);
    EXPECT_EQ(m_wnd.GetSettings().ShowLargeClose, 1);
    EXPECT_EQ(m_wnd.GetLargeCloseFontHeight(), 0);
    m_wnd.EndDrawing();
    m_wnd.Redraw();
    EXPECT_GT(m_wnd.GetLargeCloseFontHeight(), 10);

    int sleeps = 0;
    // Stands in for the sleep between two looks at the painting flag. The third call clears the
    // flag, so a setter that waits properly returns after exactly three sleeps.
    auto previous = CGraphicsWnd::SetBusyWaitSleep([&](DWORD) {
        if (++sleeps == 3) m_wnd.m_bPainting = FALSE;
    });
    m_wnd.m_bPainting = TRUE;
    m_wnd.SetShowOpen(1);
    // The hook refers to the local counter and must be taken out before that goes out of scope.
    CGraphicsWnd::SetBusyWaitSleep(previous);
    EXPECT_EQ(sleeps, 3);
    EXPECT_FALSE(m_wnd.IsDrawing());
}

TEST_F(BidAskTradeWnd, TheLargeCloseStaysInsideNinetyPercentOfThePlot)
{
    Make(Session());
    m_wnd.SetShowLargeClose(1);
    const auto texts = RedrawTexts();
    const RECT plot = m_wnd.GetPlotRect();
    const QxTextOutRecord* large = nullptr;
    // The large close is told apart from the other texts by its vertical centring flag.
    for (const QxTextOutRecord& r : texts)
        if (r.format & DT_VCENTER) large = &r;
    ASSERT_TRUE(large);
    EXPECT_LE(large->bounds.right - large->bounds.left, (plot.right - plot.left) * 0.9);
    EXPECT_LE(large->bounds.bottom - large->bounds.top, (plot.bottom - plot.top) * 0.9);
}

TEST_F(BidAskTradeWnd, AnIdleCursorHidesWhenHideCursorIsOn)
{
    Make(Session());
    CBidAskTradeWnd::SetHideCursor(1);
    m_wnd.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    EXPECT_EQ(CBidAskTradeWnd::GetCursorIdle(), 0);
    m_wnd.SendMessage(WM_TIMER, CBidAskTradeWnd::kCursorTimer, 0);
    EXPECT_EQ(CBidAskTradeWnd::GetCursorIdle(), 1);
    // TRUE tells Windows that the window has dealt with the cursor itself, so the default arrow is
    // not set again.
    EXPECT_EQ(m_wnd.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(m_wnd.m_hWnd), HTCLIENT), TRUE);
    m_wnd.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(12, 10));
    EXPECT_EQ(CBidAskTradeWnd::GetCursorIdle(), 0);
}

// ---- overlays ----------------------------------------------------------------------------------

// A 200 x 200 memory picture the free overlay routines draw into.
class COverlayCanvas {
public:
    COverlayCanvas()
    {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(200, 200, 1, 32, nullptr);
        old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, 200, 200, 0);
    }
    // The members are destroyed in reverse order, the bitmap before dc, so the bitmap must not be
    // selected any more.
    ~COverlayCanvas() { dc.SelectObject(old); }
    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
};

TEST(BidAskTradeOverlays, AlertZonesShadeFromTheirPriceAndWidenTheRange)
{
    CInvestment investment;
    investment.AppendAlert(TPriceAlert(kAlertLastPrice, 0, 4, 12.0f));
    investment.AppendAlert(TPriceAlert(kAlertLastPrice, 1, 4, 11.0f));
    investment.AppendAlert(TPriceAlert(kAlertLow, 0, 4, 50.0f));
    COverlayCanvas canvas;
    // The plot is 100 pixels high for a span of 4, so a price of 12 lies at row 50. A tenth of the
    // span is 0.4, and 10.6 to 12.4 still fits into 10 to 14, which leaves the range as it was.
    const RECT plot{0, 0, 100, 100};
    float low = 10, high = 14;
    stBarRecord zones[CBidAskTradeWnd::kAlertZones]{};
    DrawAlertZones(investment, &canvas.dc, plot, &low, &high, zones);
    // Kind 3 neither widens nor draws; the others keep a tenth of the span round them.
    EXPECT_FLOAT_EQ(low, 10.0f);
    EXPECT_FLOAT_EQ(high, 14.0f);
    // One zone from the top down to the lower of the two prices (11 lies at y 75).
    EXPECT_EQ(canvas.dc.GetPixel(50, 70), 0xE99BB1u);
    EXPECT_EQ(canvas.dc.GetPixel(50, 80), 0u);

    CInvestment far;
    far.AppendAlert(TPriceAlert(kAlertLastPrice, 2, 4, 30.0f));
    low = 10, high = 14;
    // An alert at 30 is outside the range, so the top moves to 30 plus the 0.4 taken from the old
    // span.
    DrawAlertZones(far, &canvas.dc, plot, &low, &high, zones);
    EXPECT_FLOAT_EQ(high, 30.4f);
    EXPECT_FLOAT_EQ(low, 10.0f);
}

TEST(BidAskTradeOverlays, AnOpenShortIsARedLineAndAClosedTradeNone)
{
    TTransactionsGroup group;
    TTransaction open;
    open.Action = kActionShortSell;
    open.Shares = 100;
    open.Price = 12;
    open.Date = CTime(kDay - 1000);
    group.AddTransaction(open);
    // A copy of the short sale, so it has the same 100 shares as the sale that closes it 500
    // seconds later. The short itself stays open and keeps the group's position open.
    TTransaction buy = open;
    buy.Action = kActionBuyLong;
    buy.Price = 11;
    TTransaction sell = buy;
    sell.Action = kActionSellLong;
    sell.Date = CTime(kDay - 500);
    group.AddTransaction(buy);
    group.AddTransaction(sell);
    EXPECT_TRUE(HasOpenPosition(group));
    COverlayCanvas canvas;
    const float low = 10, high = 14;
    DrawOpenTrades(group, &canvas.dc, RECT{0, 0, 100, 100}, &low, &high);
    // 12 lies at y 50; the line is two pixels wide; 11 (closed) at y 75 stays dark.
    EXPECT_EQ(canvas.dc.GetPixel(50, 50), 0x0000F5u);
    EXPECT_EQ(canvas.dc.GetPixel(50, 75), 0u);

    TTransactionsGroup closed;
    closed.AddTransaction(buy);
    closed.AddTransaction(sell);
    EXPECT_FALSE(HasOpenPosition(closed));
}

TEST_F(BidAskTradeWnd, SizeBarsShareTheirHeightByAskAndBidSize)
{
    m_investment.AskSize = 300;
    m_investment.BidSize = 100;
    Make(Session());
    m_wnd.Redraw();
    const RECT ask = m_wnd.GetRatioBar(1), bid = m_wnd.GetRatioBar(0);
    const int h = ask.bottom - ask.top;
    ASSERT_GT(h, 8);
    // The ask has 300 of 400 shares and fills three quarters of its bar, the bid one quarter. In a
    // bar 40 pixels high the ask's fill starts 30 above the bottom: the pixel 29 above is
    // coloured, the one 32 above is not.
    EXPECT_EQ(At(ask.left, ask.bottom - h * 3 / 4 + 1), CBidAskTradeWnd::kAskColor);
    EXPECT_NE(At(ask.left, ask.bottom - h * 3 / 4 - 2), CBidAskTradeWnd::kAskColor);
    EXPECT_EQ(At(bid.left, bid.bottom - h / 4 + 1), CBidAskTradeWnd::kBidColor);
    EXPECT_NE(At(bid.left, bid.bottom - h / 4 - 2), CBidAskTradeWnd::kBidColor);
}

TEST_F(BidAskTradeWnd, PredictorMarkerSitsByTheSignal)
{
    Make(Session());
    m_wnd.SetShowRealTimePredictor(1);
    EXPECT_EQ(m_wnd.GetRightStripWidth(), 12);
    const RECT g = m_wnd.GetGaugeRect();
    ASSERT_GT(g.bottom - g.top, 20);
    const int x = (g.left + g.right) / 2;
    // Without a signal set, the middle of the gauge shows its middle colour. A signal of 0.95 then
    // puts the green marker at the top.
    EXPECT_EQ(At(x, (g.top + g.bottom) / 2), CBidAskTradeWnd::kGaugeMiddle);
    m_investment.RealTimeNetSignal = 0.95f;
    m_wnd.Redraw();
    EXPECT_EQ(At(x, g.top + 2), 0x00FF00u);
}

TEST_F(BidAskTradeWnd, TheGainReadOutIsNeutralWithoutAnOpenCostBasis)
{
    TTransaction free;
    free.Action = kActionBuyLong;
    free.Shares = 100;
    // Shares bought at 0 leave no cost to measure a percentage against, so the gain is shown as
    // 0.00% in the neutral colour instead of being divided by zero.
    free.Price = 0;
    free.Date = CTime(kDay - 1000);
    m_investment.Transactions.AddTransaction(free);
    Make(Session());
    m_wnd.SetGainDisplay(1);
    const auto texts = RedrawTexts();
    const QxTextOutRecord* gain = Find(texts, "Tot Gain: 0.00%");
    ASSERT_TRUE(gain);
    EXPECT_EQ(gain->color, CBidAskTradeWnd::kNeutralColor);
}

TEST_F(BidAskTradeWnd, TheLastValueKeepsItsColourOnAnEqualPriceAndStartsFromTheDaysChange)
{
    std::vector<TFinancialQuote> q = Session();
    // Equal last prices give no direction, so the first colour comes from the day's net change,
    // here a loss.
    q[0].Last = q[1].Last;
    q[0].NetChange = -0.5f;
    Make(q);
    m_wnd.Redraw();
    EXPECT_EQ(m_wnd.GetLastValueColor(), CBidAskTradeWnd::kDownColor);
    // The net change turns positive, but the price is still equal, so the colour chosen before is
    // kept. A higher last price then changes it.
    m_quotes[0].NetChange = 0.5f;
    m_wnd.Redraw();
    EXPECT_EQ(m_wnd.GetLastValueColor(), CBidAskTradeWnd::kDownColor);
    m_quotes[0].Last = m_quotes[1].Last + 0.01f;
    m_wnd.Redraw();
    EXPECT_EQ(m_wnd.GetLastValueColor(), CBidAskTradeWnd::kUpColor);
}

TEST_F(BidAskTradeWnd, ABreadthRatioShowsItsValueZones)
{
    m_investment.SetSymbol("RIAT.Z");
    std::vector<TFinancialQuote> q;
    for (int i = 0; i < 10; ++i) {
        TFinancialQuote delayed = rttest::Quote("RIAT.Z", i % 2 ? 0.5f : 1.5f, 2, false, kDay - 10 * i);
        q.push_back(delayed);
    }
    Make(q);
    // The class follows the investment's symbol, for Make still gives the window the name ACME.
    EXPECT_EQ(m_wnd.GetSymbolClass(), 1);
    m_wnd.Redraw();
    const RECT plot = m_wnd.GetPlotRect();
    const stQuoteScan& s = m_wnd.GetScan();
    auto yOf = [&](double v) {
        return plot.top + plot.bottom -
               static_cast<int>(plot.top + (plot.bottom - plot.top) * (v - s.DisplayMin) /
                                               (s.DisplayMax - s.DisplayMin));
    };
    const COLORREF dark = BlendColors(BlendColors(0x00FFFF, 0, 0.5), 0, 0.5);
    // Sampled three pixels from the plot's right edge. The zone around 1.0 is yellow, the one
    // below it green and the one above it red, each blended with black.
    EXPECT_EQ(At(plot.right - 3, yOf(1.0)), dark);
    EXPECT_EQ(At(plot.right - 3, yOf(0.6)), BlendColors(BlendColors(0x00C800, 0, 0.7), 0, 0.45));
    EXPECT_EQ(At(plot.right - 3, yOf(1.4)), BlendColors(BlendColors(0x0000F5, 0, 0.75), 0, 0.45));
}

TEST_F(BidAskTradeWnd, ALevelAtTheDisplayedMinimumIsLeftOut)
{
    Make(Session());
    m_wnd.SetShowOpen(1);
    // Taken once and compared again after each redraw: showing the open must not move the
    // displayed range. An open right at this minimum is left out, while one 0.01 above it is
    // drawn.
    const float minimum = m_wnd.GetScan().DisplayMin;
    for (float open : {minimum, minimum + 0.01f}) {
        m_quotes[0].Open = open;
        CString text;
        text.Format("%0.3f", static_cast<double>(open));
        bool drawn = false;
        for (const QxTextOutRecord& r : RedrawTexts())
            drawn |= r.text == text && r.color == CBidAskTradeWnd::kOpenColor;
        EXPECT_EQ(drawn, open != minimum) << open;
        EXPECT_FLOAT_EQ(m_wnd.GetScan().DisplayMin, minimum);
    }
}

// Trades at one price 100 s apart, among quotes without bid and ask: sizes 34, 340, 346 and the
// newest 400 make a volume scale of 340.
std::vector<TFinancialQuote> SizedTrades()
{
    const int sizes[] = {400, 0, 346, 340, 34, 0};
    std::vector<TFinancialQuote> q;
    for (int i = 0; i < 6; ++i)
        q.push_back(BatQuote(kDay - 100 * i, 0, 0, 10.0f, sizes[i]));
    return q;
}

TEST_F(BidAskTradeWnd, TradeCirclesGrowWithTheirShareOfTheVolumeScale)
{
    Make(SizedTrades());
    m_wnd.SetShowTradeType(0);
    m_wnd.Redraw();
    EXPECT_EQ(m_wnd.GetVolumeScale(), 340);
    const RECT plot = m_wnd.GetPlotRect();
    // All trades have the same price, so they lie on the middle row of the plot, and the row cuts
    // each circle at its full width.
    const int y = (plot.top + plot.bottom) / 2;
    // The circles' widths along their middle row, oldest first.
    std::vector<int> widths;
    int run = 0;
    for (int x = plot.left; x < plot.right; ++x) {
        const COLORREF c = At(x, y);
        // Adjoining pixels in either trade colour count as one circle, and the first pixel of
        // another colour ends it. The first three runs, from the left, are the trades of 34, 340
        // and 346.
        if (c == CBidAskTradeWnd::kTradeLineColor || c == CBidAskTradeWnd::kTradePointColor) {
            ++run;
        } else if (run > 0) {
            widths.push_back(run);
            run = 0;
        }
    }
    ASSERT_GE(widths.size(), 3u);
    // A tenth of the scale: radius 2; the scale: 16 + 2; above it still 18.
    EXPECT_NEAR(widths[0], 4, 1);
    EXPECT_NEAR(widths[1], 36, 1);
    EXPECT_NEAR(widths[2], 36, 1);
}

TEST_F(BidAskTradeWnd, TheNewestTradeIsDrawnLastInRings)
{
    std::vector<TFinancialQuote> q = SizedTrades();
    // An older, larger sell at the newest one's place.
    q[1] = BatQuote(kDay - 1, 10.5f, 11.0f, 10.0f, 2000);
    q[0].Bid = 9.5f;
    q[0].Ask = 9.9f;
    Make(q);
    m_wnd.SetShowAskLine(0);
    m_wnd.SetShowBidLine(0);
    m_wnd.SetShowTradeLine(1);
    m_wnd.SetShowAskLine(1);
    m_wnd.Redraw();
    const RECT plot = m_wnd.GetPlotRect();
    const int y = (plot.top + plot.bottom) / 2;
    // The newest trade sits at the plot's right end less the room for the labels: find its rings
    // (buy colour) on the middle row, with no sell fill between them.
    int buy = 0, sell = 0;
    // Goes from the right edge to the left and stops at the fourth buy pixel. Sell pixels count
    // from the first buy pixel on, so the larger sell drawn on top of the rings would show here.
    for (int x = plot.right - 1; x > plot.left && buy < 4; --x) {
        const COLORREF c = At(x, y);
        if (c == CBidAskTradeWnd::kBuyColor) ++buy;
        if (buy > 0 && c == CBidAskTradeWnd::kSellColor) ++sell;
    }
    EXPECT_GE(buy, 4);
    EXPECT_EQ(sell, 0);
}

} // namespace
