/*
 * Checks the money flow calculation on its own first, then the window that draws it. The
 * calculation tests pass trades newest first to a probe and read bins, values and flow points from
 * it. The window tests give the window pointers into the fixture's quotes, redraw it, and then
 * look at pixels of its memory DC or at the texts recorded during the redraw. The stored precision
 * is reset before each window test, because one of them writes it to the profile.
 */
#include "graphs/MoneyFlowWnd.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "foundation/time/MarketTimeFrame.h"
#include "graphs/tests/RealTimeTestKit.h"
#include "platform/core/Clock.h"
#include "platform/gui/TextOutHook.h"
#include "platform/gui/Windows.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "portfolio/Investment.h"
#include "uilib/ColorScheme.h"

namespace {

constexpr __time64_t kFlowDay = 1700000000;

// A trade at last with the given side: 1 at the ask, -1 at the bid, 0 between them.
TFinancialQuote FlowTrade(float last, int size, int side, int trades, __time64_t t = kFlowDay)
{
    TFinancialQuote q = rttest::Quote("ACME", last, 1, true, t);
    q.TradeVolume = size;
    q.NumTrades = trades;
    // With last at 11.00, side 1 gives 10.50 / 11.00, side -1 gives 11.00 / 11.50 and side 0 gives
    // 10.75 / 11.25.
    q.Bid = side == 1 ? last - 0.5f : side == -1 ? last : last - 0.25f;
    q.Ask = side == 1 ? last : side == -1 ? last + 0.5f : last + 0.25f;
    q.High = 11.0f;
    q.Low = 10.0f;
    return q;
}

// The calculation with its settings open to the test.
struct TFlowCalcProbe : CMoneyFlowCalc {
    explicit TFlowCalcProbe(int capacity = 64) { AllocateFlowPoints(capacity); }
    BOOL Run(const std::vector<TFinancialQuote>& q)
    {
        return CalculateFlow(
            stQuoteBufferView{q.data(), static_cast<int>(q.size()), static_cast<int>(q.size())});
    }
    using CMoneyFlowCalc::m_bScaleToDayRange;
    using CMoneyFlowCalc::m_CurrentDay;
    using CMoneyFlowCalc::m_nDisplayRange;
};

TEST(MoneyFlowCalc, PriceLevelsAndBinsFollowTheDistinctPrices)
{
    struct Case {
        const char* name;
        std::vector<float> prices; // newest first
        int bins;
        double lowest, highest;
    };
    std::vector<float> many;
    for (int i = 0; i < 26; ++i)
        many.push_back(10.0f + i);
    // Half of one bin: a range of 25 over 25 bins is 1.00, halved 0.50, so the limits widen to
    // 9.50 and 35.50.
    const double d = 25.0 / 25 * 0.5;
    // Three trades at one price still give 2 bins, 26 distinct prices are held to 25, and four
    // trades at three prices give 3.
    const Case cases[] = {
        {"one price", {12.0f, 12.0f, 12.0f}, 2, 12.0, 12.0},
        {"26 prices", many, 25, 10.0 - d, 35.0 + d},
        {"10 20 10 15", {10.0f, 20.0f, 10.0f, 15.0f}, 3, 10.0, 20.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TFinancialQuote> q;
        // Falling trade counts keep the trades distinct; with equal ones some would be left out of
        // the tally.
        for (size_t i = 0; i < c.prices.size(); ++i)
            q.push_back(FlowTrade(c.prices[i], 100, 1, static_cast<int>(100 - i)));
        TFlowCalcProbe calc;
        ASSERT_TRUE(calc.Run(q));
        EXPECT_EQ(calc.GetLevelCount(), c.bins);
        EXPECT_DOUBLE_EQ(calc.GetLowestPrice(), c.lowest);
        EXPECT_DOUBLE_EQ(calc.GetHighestPrice(), c.highest);
        double total = 0;
        for (int b = 0; b < c.bins; ++b)
            total += calc.GetBuyVolume(b);
        // All trades are buys of 100, so the sum shows that none fell outside the bins.
        EXPECT_DOUBLE_EQ(total, 100.0 * c.prices.size());
        if (c.bins == 2) {
            EXPECT_DOUBLE_EQ(calc.GetBuyVolume(0), total);
        }
    }
}

TEST(MoneyFlowCalc, OnlyTheOldestOfEqualTradeCountsIsTallied)
{
    // Newest first: three records of trade count 5, the oldest of them of size 300.
    TFlowCalcProbe calc;
    // Of the three records with count 5 the last in the list is the oldest, so 300 is tallied and
    // not 100, 200 or 600. Sell volume is kept negative, sell value positive: 50 at 10.00 gives
    // -50 and 500. The number of valid trades still includes the skipped ones.
    ASSERT_TRUE(calc.Run({FlowTrade(10.0f, 100, 1, 5), FlowTrade(10.0f, 200, 1, 5),
                          FlowTrade(10.0f, 300, 1, 5), FlowTrade(10.0f, 50, -1, 4)}));
    EXPECT_DOUBLE_EQ(calc.GetBuyVolume(0), 300);
    EXPECT_DOUBLE_EQ(calc.GetSellVolume(0), -50);
    EXPECT_DOUBLE_EQ(calc.GetBuyValue(), 3000);
    EXPECT_DOUBLE_EQ(calc.GetSellValue(), 500);
    EXPECT_EQ(calc.GetValidTradeCount(), 4);
}

TEST(MoneyFlowCalc, AMidpointTradeAddsAFlowPointButNoVolumeOnceValueWasTallied)
{
    // Oldest first: a midpoint before any value, a buy, a midpoint, a sell.
    std::vector<TFinancialQuote> q = {
        FlowTrade(11.0f, 100, -1, 4, kFlowDay + 3), FlowTrade(10.5f, 700, 0, 3, kFlowDay + 2),
        FlowTrade(10.0f, 100, 1, 2, kFlowDay + 1), FlowTrade(10.5f, 900, 0, 1, kFlowDay)};
    TFlowCalcProbe calc;
    ASSERT_TRUE(calc.Run(q));
    // Four trades make three points: the first midpoint has no value behind it to form a ratio.
    // The buy gives 1000 / 1000 = 1, the next midpoint repeats that, and the sell of 1100 gives
    // -100 / 2100, about -0.048.
    ASSERT_EQ(calc.GetFlowPointCount(), 3);
    const stMoneyFlowPoint* p = calc.GetFlowPoints();
    EXPECT_EQ(p[0].Time, kFlowDay + 1);
    EXPECT_DOUBLE_EQ(p[0].Ratio, 1.0);
    EXPECT_EQ(p[1].Time, kFlowDay + 2);
    EXPECT_DOUBLE_EQ(p[1].Ratio, 1.0);
    EXPECT_DOUBLE_EQ(p[2].Ratio, (1000.0 - 1100.0) / 2100.0);
    EXPECT_DOUBLE_EQ(calc.GetBuyVolume(1), 0);
    EXPECT_DOUBLE_EQ(calc.GetSellVolume(1), 0);
}

TEST(MoneyFlowCalc, StaleDayValuesLeaveTheTradesOutsideTheBins)
{
    std::vector<TFinancialQuote> q = {FlowTrade(10.0f, 100, 1, 2), FlowTrade(10.5f, 100, 1, 1)};
    q[0].Low = 50.0f;
    q[0].High = 60.0f;
    TFlowCalcProbe calc;
    calc.m_bScaleToDayRange = 1;
    // The run still succeeds although no trade lies between 50 and 60, so TRUE doesn't promise any
    // value or flow points.
    ASSERT_TRUE(calc.Run(q));
    EXPECT_DOUBLE_EQ(calc.GetLowestPrice(), 50.0);
    EXPECT_DOUBLE_EQ(calc.GetHighestPrice(), 60.0);
    EXPECT_DOUBLE_EQ(calc.GetBuyValue(), 0);
    EXPECT_EQ(calc.GetFlowPointCount(), 0);

    // A traded low at the day's low widens the day's range by half a bin.
    q[0].Low = 10.0f;
    q[0].High = 12.5f;
    ASSERT_TRUE(calc.Run(q));
    // A bin is 2.5 / 25 = 0.10 wide, so the lower end moves to 9.95 and the trade at 10.00 lies
    // clear of the edge.
    EXPECT_DOUBLE_EQ(calc.GetLowestPrice(), 10.0 - 2.5 / 25 * 0.5);
    EXPECT_DOUBLE_EQ(calc.GetBuyValue(), 10.0 * 100 + 10.5 * 100);
}

TEST(MoneyFlowCalc, NothingInTheDisplayRangeOrNoRecordsIsFalse)
{
    TFlowCalcProbe calc;
    EXPECT_FALSE(calc.Run({}));
    calc.m_nDisplayRange = 1;
    // Range 1 tests against m_CurrentDay, which is set by hand here to the day after the trade.
    calc.m_CurrentDay.SetRange(CTimeEx(CTime(kFlowDay + 86400)), CTimeEx(CTime(kFlowDay + 2 * 86400)));
    EXPECT_FALSE(calc.Run({FlowTrade(10.0f, 100, 1, 1)}));
    // The trade's time equals the lower end exactly, so that end belongs to the range.
    calc.m_CurrentDay.SetRange(CTimeEx(CTime(kFlowDay)), CTimeEx(CTime(kFlowDay + 86400)));
    EXPECT_TRUE(calc.Run({FlowTrade(10.0f, 100, 1, 1)}));
}

TEST(MoneyFlowCalc, AttachKeepsPricedSalesInOrderAndAtMostFiveThousand)
{
    std::vector<TFinancialQuote> q;
    for (int i = 0; i < 9000; ++i) {
        TFinancialQuote r = FlowTrade(10.0f + i % 7, 1 + i, 1, i);
        if (i % 3 == 1) r.QuoteStatusC = 0;
        if (i == 2) r.Last = 0;
        if (i == 5) r.TradeVolume = 0;
        q.push_back(r);
    }
    int count = static_cast<int>(q.size());
    // Works in place and rewrites the count. Of 9000 records 3000 are no trades and two lack a
    // price or a size, which leaves 5998, more than the 5000 kept.
    CMoneyFlowCalc::CompactTrades(q.data(), &count);
    EXPECT_EQ(count, 5000);
    EXPECT_EQ(+q[0].TradeVolume, 1);
    EXPECT_EQ(+q[1].TradeVolume, 4); // 1 no trade, 2 no price, 4 no size
    EXPECT_EQ(+q[2].TradeVolume, 7);
    for (int i = 1; i < count; ++i)
        ASSERT_LT(+q[i - 1].TradeVolume, +q[i].TradeVolume);
}

TEST(MoneyFlowCalc, DisplayRangesComeFromTheClock)
{
    // A Tuesday at 07:00 in New York.
    const __time64_t now = 1699963200;
    QxFixedNowScope clock(now);
    TFlowCalcProbe calc;
    calc.UpdateDisplayRanges();
    const TRange<CTimeEx>& day = calc.GetCurrentDayRange();
    EXPECT_TRUE(day.IsInRange(CTimeEx(CTime(now))));
    EXPECT_EQ(day.m_Max.GetTime().GetTime() - day.m_Min.GetTime().GetTime(), 86399);
    EXPECT_EQ(day.m_Min.GetTime().GetHour(), 0);
    EXPECT_EQ(day.m_Min.GetTime().GetMinute(), 0);
    // The session of the trading day (09:30 to 16:00 in New York) and five minutes either side.
    const TRange<CTimeEx>& hours = calc.GetMarketHoursRange();
    // Taken under the same fixed clock as the ranges, so both refer to one session. Its length is
    // 6 * 3600 + 1800 = 23400 seconds.
    const __time64_t open = GetTradingDayOpen(nullptr).GetTime();
    EXPECT_EQ(hours.m_Min.GetTime().GetTime(), open - 300);
    EXPECT_EQ(hours.m_Max.GetTime().GetTime(), open + 6 * 3600 + 1800 + 300);
    EXPECT_LE(hours.m_Min.GetTime().GetTime() - now, 86400 * 4);

    calc.m_nDisplayRange = 2;
    // The margin of 300 seconds is inclusive: 301 before the open is out, 300 is in.
    EXPECT_FALSE(calc.IsInDisplayRange(FlowTrade(10.0f, 1, 1, 1, open - 301)));
    EXPECT_TRUE(calc.IsInDisplayRange(FlowTrade(10.0f, 1, 1, 1, open - 300)));
    // Range 7 filters nothing: even a trade at time 0 passes.
    calc.m_nDisplayRange = 7;
    EXPECT_TRUE(calc.IsInDisplayRange(FlowTrade(10.0f, 1, 1, 1, 0)));
}

TEST(MoneyFlowCalc, AShortSpanInAFullBufferAsksForAnHourWithoutDividingByZero)
{
    struct Case {
        double span;
        int count, capacity, expected;
    };
    // The request is count * (3600 - span) / span with the span held to at least 1, so 0.5 s and
    // 100 trades give 100 * 3599 = 359900. Capacity and request together stop at 1000000: 5000
    // trades in 0 s would ask for 17995000 and get 995000.
    const Case cases[] = {
        {0, 5000, 5000, 995000},      // a span of 0 counts as one second
        {0.5, 100, 100, 359900},      //
        {1800, 5000, 5000, 5000},     // half an hour: as much again
        {3600, 5000, 5000, 0},        // an hour is enough
        {100, 4999, 5000, 0},         // not full
        {100, 1000000, 1000000, 0},   // at the cap
        {100, 990000, 990000, 10000}, // held to the cap in all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.span);
        EXPECT_EQ(CMoneyFlowWnd::CalcHistoryRequest(c.span, c.count, c.capacity), c.expected);
    }
}

// ---- the window ---------------------------------------------------------------------------------

class MoneyFlowWnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        rttest::ResetDialogProfile();
        // -1 stands for no stored precision, so the digits come from the symbol. This also clears
        // the 6 that the precision test leaves behind.
        WriteProfileInt("AdvGraphsBase", "ACME-DecPrec", -1);
        ASSERT_TRUE(
            m_parent.CreateEx(0, nullptr, "Parent", WS_POPUP | WS_VISIBLE, 0, 0, 700, 500, nullptr, nullptr));
        m_investment.SetSymbol("ACME");
        m_investment.QuoteSource = 1;
    }
    void TearDown() override
    {
        if (m_wnd.GetSafeHwnd()) m_wnd.DestroyWindow();
        m_parent.DestroyWindow();
    }
    void Make(std::vector<TFinancialQuote> quotes, int width = 640, int height = 400)
    {
        // The window gets pointers to the quotes and to the count, so both live in the fixture and
        // not in the caller.
        m_quotes = std::move(quotes);
        // The count is taken before the resize: an empty list gives 0 trades in a buffer with room
        // for four.
        m_count = static_cast<int>(m_quotes.size());
        if (m_quotes.empty()) m_quotes.resize(4);
        // The window is made once; later calls replace its data and ignore width and height.
        if (!m_wnd.GetSafeHwnd()) {
            ASSERT_TRUE(m_wnd.CreateEx(0, CMoneyFlowWnd::kClassName, "", WS_CHILD | WS_VISIBLE, 0, 0, width,
                                       height, m_parent.m_hWnd, nullptr));
        }
        m_wnd.SetData(&m_investment, m_quotes.data(), &m_count, static_cast<int>(m_quotes.size()), 0);
        m_wnd.SetShowState(SW_SHOW);
    }
    std::vector<QxTextOutRecord> RedrawTexts()
    {
        qxtest::TextRecorder recorder;
        m_wnd.Redraw();
        return recorder.records;
    }
    static bool Has(const std::vector<QxTextOutRecord>& records, const char* text)
    {
        // Compares whole texts, so "98%" doesn't match "98% Buys".
        for (const QxTextOutRecord& r : records)
            if (r.text == text) return true;
        return false;
    }
    COLORREF At(int x, int y) { return m_wnd.m_MemDC.GetPixel(x, y); }
    // Whether a pixel of the colour lies in column x between the rows.
    bool ColumnHolds(int x, int top, int bottom, COLORREF color)
    {
        for (int y = top; y < bottom; ++y)
            if (At(x, y) == color) return true;
        return false;
    }

    // Newest first: buys at 11 and 10.5, sells at 10 (trade counts 4..1).
    static std::vector<TFinancialQuote> Session()
    {
        // Buys are worth 3300 + 1050 = 4350, sells 2000 + 4000 = 6000, together 10350; the flow
        // line test relies on these sums.
        return {FlowTrade(11.0f, 300, 1, 4, kFlowDay), FlowTrade(10.0f, 200, -1, 3, kFlowDay - 10),
                FlowTrade(10.5f, 100, 1, 2, kFlowDay - 20), FlowTrade(10.0f, 400, -1, 1, kFlowDay - 30)};
    }

    CWnd m_parent;
    CZEVAPortfolioInvestment m_investment;
    std::vector<TFinancialQuote> m_quotes;
    int m_count = 0;
    CMoneyFlowWnd m_wnd;
};

TEST_F(MoneyFlowWnd, BuysGoRightOfTheZeroWallAndSellsLeftAtTheirBins)
{
    Make(Session());
    m_wnd.Redraw();
    ASSERT_EQ(m_wnd.GetLevelCount(), 3);
    const RECT plot = m_wnd.GetPlotRect();
    const int wall = (plot.left + plot.right) / 2;
    const int third = (plot.bottom - plot.top) / 3;
    // Bin 2 (11.00, buys only) is the top third, bin 0 (10.00, sells only) the bottom one.
    EXPECT_TRUE(ColumnHolds(wall + 20, plot.top, plot.top + third, CMoneyFlowWnd::kBuyBarColor));
    EXPECT_FALSE(ColumnHolds(wall - 20, plot.top, plot.top + third, CMoneyFlowWnd::kSellBarColor));
    EXPECT_TRUE(ColumnHolds(wall - 20, plot.bottom - third, plot.bottom, CMoneyFlowWnd::kSellBarColor));
    EXPECT_FALSE(ColumnHolds(wall + 20, plot.bottom - third, plot.bottom, CMoneyFlowWnd::kBuyBarColor));
}

TEST_F(MoneyFlowWnd, PriceAxisShowsEveryBinOrHalfOfThemWhenTheyWouldNotFit)
{
    std::vector<TFinancialQuote> q;
    for (int i = 0; i < 11; ++i)
        q.push_back(FlowTrade(10.0f + i, 100, 1, 100 - i, kFlowDay - i));
    Make(q, 640, 400);
    // The price labels: in the label colour, left of the plot.
    auto labels = [&] {
        int n = 0;
        for (const QxTextOutRecord& r : RedrawTexts())
            n += r.color == CMoneyFlowWnd::kFrameColor && r.bounds.right <= m_wnd.GetPlotRect().left ? 1 : 0;
        return n;
    };
    EXPECT_EQ(labels(), 11);
    EXPECT_EQ(m_wnd.GetFrame().Axes[1].Divisions, 11);
    m_wnd.SetWindowPos(nullptr, 0, 0, 640, 150, SWP_NOMOVE | SWP_NOZORDER);
    m_wnd.ResizeGraph();
    // Half of 11, rounded down; the lower window has no room for all of them.
    EXPECT_EQ(labels(), 5);
}

TEST_F(MoneyFlowWnd, TheLastPriceTagTakesTheNewestTradesSideAndPointsAtItsPrice)
{
    struct Case {
        int side;
        COLORREF color;
    };
    // COLORREF keeps red in the low byte: the three are red for a sell, green for a buy and light
    // blue between bid and ask.
    const Case cases[] = {{-1, 0x0000F5}, {1, 0x00C800}, {0, 0xFFD400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        std::vector<TFinancialQuote> q = Session();
        q[0] = FlowTrade(11.0f, 300, c.side, 4, kFlowDay);
        Make(q);
        m_wnd.Redraw();
        EXPECT_EQ(m_wnd.GetTagColor(), c.color);
        const POINT tip = m_wnd.GetTagTip();
        EXPECT_EQ(At(tip.x - 8, tip.y), c.color);
        // 11.00 is the highest price: the topmost label row.
        EXPECT_NEAR(tip.y, m_wnd.GetFrame().Axes[1].LabelExtent.top, 1);
    }
}

TEST_F(MoneyFlowWnd, TheFlowLineRunsThroughTheRatiosOverItsShadowAndBands)
{
    Make(Session());
    m_wnd.SetFlowPanelStyle(1);
    m_wnd.Redraw();
    const RECT panel = m_wnd.GetPanelRect();
    // One point per trade, oldest first, from the running sums: -4000 / 4000 = -1, -2950 / 5050 =
    // -0.58, -4950 / 7050 = -0.70 and -1650 / 10350 = -0.16.
    ASSERT_EQ(m_wnd.GetLinePointCount(), 4);
    const POINT* p = m_wnd.GetLinePoints();
    const RECT inner{panel.left + 1, panel.top + 3, panel.right - 1, panel.bottom - 3};
    // Maps 1 to the top and -1 to the bottom of the inner panel, with 0 halfway.
    auto yOf = [&](double v) {
        return static_cast<int>(inner.bottom + (v + 1) / 2 * (inner.top - inner.bottom));
    };
    EXPECT_EQ(p[0].x, inner.left);
    EXPECT_EQ(p[0].y, yOf(-1.0));
    EXPECT_EQ(p[3].x, inner.right);
    EXPECT_EQ(p[3].y, yOf((4350.0 - 6000.0) / 10350.0));
    EXPECT_EQ(At(p[3].x - 1, p[3].y), CMoneyFlowWnd::kNeutralColor);
    EXPECT_EQ(At(p[3].x - 1, p[3].y + 2), BlendColors(CMoneyFlowWnd::kNeutralColor, 0, 0.75));

    // The line starts one pixel further right, so this column shows the bands without it.
    const int x = panel.left;
    const COLORREF buyBand = BlendColors(BlendColors(0x00C800, 0, 0.7), 0, 0.45);
    const COLORREF sellBand = BlendColors(BlendColors(0x0000F5, 0, 0.75), 0, 0.45);
    const COLORREF neutral = BlendColors(BlendColors(0x00FFFF, 0, 0.5), 0, 0.5);
    EXPECT_EQ(At(x, (panel.top + m_wnd.PanelY(0.5)) / 2), buyBand);
    EXPECT_EQ(At(x, m_wnd.PanelY(0.07)), neutral);
    EXPECT_EQ(At(x, (panel.bottom + m_wnd.PanelY(-0.5)) / 2), sellBand);
    EXPECT_EQ(At(x, (panel.top + panel.bottom) / 2), CMoneyFlowWnd::kZeroLineColor);
}

TEST_F(MoneyFlowWnd, OnlyMidpointTradesLeaveTheBarFrameEmptyAndTheLinePanelUndrawn)
{
    // No trade took a side, so there is no value to divide. The bars' frame is still drawn with
    // nothing in it, and in the other style the same pixel stays black.
    Make({FlowTrade(11.0f, 300, 0, 2, kFlowDay), FlowTrade(10.0f, 300, 0, 1, kFlowDay - 10)});
    m_wnd.Redraw();
    RECT panel = m_wnd.GetPanelRect();
    EXPECT_EQ(At(panel.left - 1, panel.top + 3), CMoneyFlowWnd::kFrameColor);
    for (int x = panel.left; x < panel.right; x += 7)
        ASSERT_EQ(At(x, (panel.top + panel.bottom) / 2), 0u) << x;

    m_wnd.SetFlowPanelStyle(1);
    m_wnd.Redraw();
    EXPECT_EQ(At(panel.left - 1, panel.top + 3), 0u);
}

TEST_F(MoneyFlowWnd, BarTextsFitTheirBarsOrAreLeftOut)
{
    // Buys 98 % of the value: the sell bar is too narrow even for its number.
    std::vector<TFinancialQuote> q = {FlowTrade(11.0f, 4900, 1, 2, kFlowDay),
                                      FlowTrade(10.0f, 110, -1, 1, kFlowDay - 5)};
    Make(q);
    auto texts = RedrawTexts();
    EXPECT_TRUE(Has(texts, "98% Buys"));
    EXPECT_FALSE(Has(texts, "2% Sells"));
    EXPECT_FALSE(Has(texts, "2%"));

    // A panel too low for the small font: no text in either bar.
    m_wnd.SetWindowPos(nullptr, 0, 0, 640, 150, SWP_NOMOVE | SWP_NOZORDER);
    m_wnd.ResizeGraph();
    texts = RedrawTexts();
    EXPECT_FALSE(Has(texts, "98% Buys"));
    EXPECT_FALSE(Has(texts, "98%"));
}

TEST_F(MoneyFlowWnd, StatusTextsTellWhyNothingIsDrawn)
{
    struct Case {
        int securityType, source, count;
        const char* firstLine;
    };
    const Case cases[] = {
        {4, 1, 4, "Feature Doesn't"},
        {0, 1, 0, "Insufficient Quotes"},
        {0, 2, 0, "Feature Requires"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstLine);
        m_investment.SecurityType = c.securityType;
        m_investment.QuoteSource = c.source;
        Make(c.count ? Session() : std::vector<TFinancialQuote>{});
        const auto texts = RedrawTexts();
        EXPECT_TRUE(Has(texts, c.firstLine));
    }
    m_investment.SecurityType = 0;
    m_investment.QuoteSource = 1;
    Make({});
    EXPECT_TRUE(Has(RedrawTexts(), "for ACME"));
}

TEST_F(MoneyFlowWnd, ASetterDuringARedrawStoresItsValueAndSkipsItsOwnRedraw)
{
    Make(Session());
    // Takes the drawing state by hand to act as a redraw in progress. Both setters have to return
    // without drawing and still keep their values.
    ASSERT_TRUE(m_wnd.TryBeginDrawing());
    qxtest::TextRecorder recorder;
    m_wnd.SetFlowPanelStyle(1);
    m_wnd.SetScaleToDayRange(1);
    EXPECT_TRUE(recorder.records.empty());
    EXPECT_EQ(m_wnd.GetFlowPanelStyle(), 1);
    EXPECT_EQ(m_wnd.GetScaleToDayRange(), 1);
    m_wnd.EndDrawing();
    // Ending the drawing doesn't make up for the skipped redraw; the line appears with the next
    // one.
    EXPECT_EQ(m_wnd.GetLinePointCount(), 0);
    m_wnd.Redraw();
    EXPECT_GT(m_wnd.GetLinePointCount(), 0);
}

TEST_F(MoneyFlowWnd, PrecisionComesFromTheSymbolOrItsStoredValue)
{
    Make(Session());
    // With -1 stored, the digits follow from the symbol: 3 for ACME, 2 for AB, 4 for EUR/USD.
    EXPECT_EQ(m_wnd.GetPriceFormat(), "%0.3f");
    m_wnd.SetSymbol("AB", -1);
    EXPECT_EQ(m_wnd.GetPriceFormat(), "%0.2f");
    m_wnd.SetSymbol("EUR/USD", -1);
    EXPECT_EQ(m_wnd.GetPriceFormat(), "%0.4f");
    m_wnd.SetSymbol("ACME", -1);
    // Nine steps from 3 would reach 12; the precision stops at 6 and is stored under the symbol's
    // key.
    for (int i = 0; i < 9; ++i)
        m_wnd.IncreaseDecimalPrecision();
    EXPECT_EQ(m_wnd.GetPriceFormat(), "%0.6f");
    EXPECT_EQ(GetProfileInt("AdvGraphsBase", "ACME-DecPrec", 0), 6u);
    // -1 is passed again, yet the stored 6 now wins over the digits of the symbol.
    m_wnd.SetSymbol("ACME", -1);
    EXPECT_EQ(m_wnd.GetDecimalPrecision(), 6);
}

} // namespace
