#include "servers/zevaviews/ViewSummation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "foundation/analysis/StockAnalysis.h"
#include "foundation/system/tests/EngineStubs.h"
#include "foundation/trading/TTransactionsGroup.h"
#include "platform/core/Clock.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/Registry.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/TextOutHook.h"
#include "platform/module/Profile.h"
#include "portfolio/PortfolioInvestment.h"
#include "servers/viewtest/PredSysFixture.h"
#include "servers/viewtest/PriceBookDouble.h"
#include "servers/zevaviews/ZEVAViewsResource.h"
#include "servers/zevaviews/tests/ViewsServerFixture.h"
#include "uilib/ColorScheme.h"
#include "uilib/testing/FakeQXControls.h"

namespace {

constexpr __int64 kDay = 86400;
// COLORREF keeps red in its lowest byte, so this is green 127 and the next constant is red 127.
constexpr COLORREF kDarkGreenRing = 0x007F00;
constexpr COLORREF kDarkRedRing = 0x00007F;

// Holds the doubles that the summation tests share. The base fixture's h supplies the windows, the
// portfolio and the program manager, while this class replaces the engines and owns the view under
// test.
class SummationTest : public viewsserver::ViewsServerTest {
protected:
    void SetUp() override
    {
        ViewsServerTest::SetUp();
        QxRegisterFakeQXControls();
        SetRegistryKey("Quarvex Tech");
        bars = viewtest::LoadFixtureBars(viewtest::FixturePath("daily60.csv"));
        book = new viewtest::PriceBook;
        // This is the fixture's own reference, apart from the one the engines take below. It keeps
        // the book usable after the engines let go, and TearDown gives it back; the fundamental
        // data are handled the same way.
        book->AddRef();
        book->Use(bars);
        book->chaos = 0.3;
        book->extrapolation = 0.1;
        book->stockSymbol = "SPX";
        fundamentals = new viewtest::FundamentalData;
        fundamentals->AddRef();
        fundamentals->analysis.Symbol = "SPX";
        // Drops the references the engines already hold before the pointers are overwritten, as
        // overwriting them first would lose those references.
        h.engines.ReleaseAll();
        (h.engines.m_pTickerbook = book)->AddRef();
        (h.engines.m_pGeneticNN = h.genetic)->AddRef();
        (h.engines.m_pTradeSystemBase = h.trade)->AddRef();
        (h.engines.m_pFundamentalData = fundamentals)->AddRef();
        h.progMngr.SetUseDataFeedPriceFormat(0);
        CZEVAPortfolioInvestment* inv = h.portfolio.Investment();
        inv->PredictionFile = "sum.zpf";
        inv->LastPrice = 100;
        inv->TradeSysResults.RangeA.m_Max = CTime(4102444800);
        // The clock stands half a day after the last bar, so ages counted in bars don't depend on
        // the day the tests run.
        now = bars.times.back() + kDay / 2;
        QxSetFixedNow(now);
        viewtest::TPredSysFixture shape;
        // Forty evaluated bars out of 60 make the chart begin at bar 20. The 20 future values are
        // more than the chart draws, which lets a test see the limit of 15.
        shape.evaluated = 40;
        shape.future = 20;
        viewtest::MakePredSysResults(bars, shape, inv->PredSysResults);
    }
    void TearDown() override
    {
        // The view goes first, while the engines and the pinned clock it was opened with still
        // exist. The fixture's own references go after the engines have dropped theirs.
        view.reset();
        QxClearFixedNow();
        h.engines.ReleaseAll();
        book->Release();
        fundamentals->Release();
        ViewsServerTest::TearDown();
    }
    // Creates the view and handles the queued messages before returning, so a test starts from a
    // settled list. Engine values that should count at opening have to be set before this call.
    CViewSummation& Open()
    {
        view = CViewSummation::MakeView({&h.parent, &h.viewArea, nullptr, &h.engines, &h.progMngr});
        EXPECT_NE(view, nullptr);
        PumpUntilIdle();
        return static_cast<CViewSummation&>(*view);
    }
    // List column 2 holds a row's value and column 1 its label.
    CString Value(int row) { return static_cast<CViewSummation&>(*view).GetList().GetItemText(row, 2); }
    static COLORREF TextColour(CViewSummation& v, int row)
    {
        // A missing cell gives CLR_INVALID, which matches none of the colours the tests expect, so
        // the comparison fails instead of reading through a null pointer.
        const stListCtrlExtCell* cell = v.GetList().GetCell(row, 2);
        return cell ? cell->crText : CLR_INVALID;
    }
    CString Label(int row) { return static_cast<CViewSummation&>(*view).GetList().GetItemText(row, 1); }
    // A long trade from bar `from` to `to` (0: still open) of the shown bars.
    void AddLongTrade(int from, int to, float entry, float exit)
    {
        TTransactionsGroup& group = h.portfolio.Investment()->TradeSysResults.Transactions;
        TTransaction t;
        t.Action = kActionBuyLong;
        t.Shares = 100;
        t.Price = entry;
        t.TradePoint = 1;
        t.Date = CTime(bars.times[static_cast<size_t>(from)]);
        group.AddTransaction(t);
        // Zero marks an open trade, so only the entry is added and bar 0 can't serve as an exit.
        if (to == 0) return;
        // The same record is reused, so the exit carries the entry's share count and trade point.
        t.Action = kActionSellLong;
        t.Price = exit;
        // A negative bar means days after the last one: -3 gives the last time plus 3 * 86400
        // seconds.
        t.Date = to < 0 ? CTime(bars.times.back() - to * kDay) : CTime(bars.times[static_cast<size_t>(to)]);
        group.AddTransaction(t);
    }

    viewtest::TFixtureBars bars;
    viewtest::PriceBook* book = nullptr;
    viewtest::FundamentalData* fundamentals = nullptr;
    __int64 now = 0;
    // Declared as the base class because MakeView returns that; the helpers cast it back to the
    // summation view.
    std::unique_ptr<CViewsBase> view;
};

TEST_F(SummationTest, TheScoresRowsFollowTheSecurityData)
{
    ScopedMessageBoxRecorder boxes;
    CViewSummation& v = Open();
    // The remark on the chaos row depends on both scores. Chaos 0.71 reads Very Chaotic beside an
    // extrapolation of 0.6, but Extrapolating beside 0.61. A score of exactly 0 has no plus sign,
    // and -2 stands for no score.
    struct Case {
        double chaos, extrapolation;
        const char* chaosText;
        const char* extrapolationText;
    } cases[] = {
        {0.4, 0.15, "+40.00%", "+15.00%"},
        {0.6, 0.5, "+60.00%", "+50.00%"},
        {0.71, 0.6, "+71.00%    (Very Chaotic)", "+60.00%    (Use Caution)"},
        {0.71, 0.61, "+71.00%    (Extrapolating)", "+61.00%    (Extrapolating)"},
        {0.3, 0, "+30.00%    (Excellent Value)", "0.00%    (Perfectly Centered)"},
        {-2, -2, "na", "na"},
    };
    for (const Case& c : cases) {
        book->chaos = c.chaos;
        book->extrapolation = c.extrapolation;
        // The book is a plain double and announces nothing itself, so the test sends the message
        // that makes the view read both scores again.
        v.SendMessage(UM_CHAOSSCOREREADY, 0, 0);
        EXPECT_EQ(Value(kSumRowChaos), c.chaosText);
        EXPECT_EQ(Value(kSumRowExtrapolation), c.extrapolationText);
        EXPECT_EQ(Label(kSumRowExtrapolation), kExtrapolationLabel);
    }
    // With no entries the extrapolation row changes its label as well as its value, which is why
    // the loop above checks that label in each case.
    book->entries = 0;
    v.SendMessage(UM_DATALOADED, 1, 0);
    EXPECT_EQ(Label(kSumRowExtrapolation), kNoDataLabel);
    EXPECT_EQ(Value(kSumRowExtrapolation), "No Data");
    EXPECT_EQ(Value(kSumRowChaos), "na");
    EXPECT_EQ(boxes.Count(), 0u);
}

// Covers two separate effects of the training's age: the date's colour changes from the second
// bar, while the percentage falls only at the fourth, from 70 to 69.
TEST_F(SummationTest, ConfidenceDecaysOnlyAfterThreeBars)
{
    h.genetic->generations = 5;
    CZEVAPortfolioInvestment* inv = h.portfolio.Investment();
    inv->PredSysResults.StatInt = 70;
    // Trained three bars ago: the confidence is whole; one bar more takes a point.
    struct Case {
        int barsAgo;
        const char* confidence;
        COLORREF trainColour;
    } cases[] = {{1, "70%", kSummationBlack},
                 {2, "70%", kSummationGold},
                 {3, "70%", kSummationRed},
                 {4, "69%", kSummationRed}};
    CViewSummation& v = Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.barsAgo);
        // The latest training time that lies the case's bars back.
        __int64 t = now;
        // Steps back an hour at a time and asks the results' own counter, so the test needs no
        // second copy of the rule that turns time into bars. The search gives up after 30 days.
        while (t > now - 30 * kDay) {
            inv->PredSysResults.ResultTime = CTime(t);
            if (inv->PredSysResults.GetBarsSinceTraining(inv->PredSysResults.SpanB) == c.barsAgo) break;
            t -= 3600;
        }
        // The loop can also end without a match, leaving the last time tried in the results; this
        // stops the test before it judges the wrong age.
        ASSERT_EQ(inv->PredSysResults.GetBarsSinceTraining(inv->PredSysResults.SpanB), c.barsAgo);
        // The results were changed directly, so the rows have to be refilled by hand.
        v.ShowPredictionSystem(FALSE);
        EXPECT_EQ(Value(kSumRowConfidence), c.confidence);
        EXPECT_EQ(TextColour(v, kSumRowTrainDate), c.trainColour);
    }
    // With both the generations and the current solution at 0 the system counts as untrained, and
    // the first estimate goes blank instead of keeping its old figure.
    h.genetic->generations = 0;
    h.genetic->currentSolution = 0;
    v.ShowPredictionSystem(FALSE);
    EXPECT_EQ(Value(kSumRowConfidence), "Not Trained");
    EXPECT_EQ(Value(kSumRowEstimate1), "");
}

TEST_F(SummationTest, TheEstimatesUseTheCappedPredictionPoints)
{
    h.genetic->generations = 5;
    const int points[3] = {1, 3, 20};
    h.progMngr.SetNNPredPoints(points, 3);
    CViewSummation& v = Open();
    // The third point is set to 20 but comes back as 15, and the row's label uses the capped
    // number too.
    EXPECT_EQ(v.GetPredictionPoint(2), 15);
    EXPECT_EQ(Label(kSumRowEstimate1 + 2), "15 Day Estimate ");
    // Only code 5 relabels.
    const int others[3] = {2, 4, 6};
    h.progMngr.SetNNPredPoints(others, 3);
    // The stored point is already 2 here, yet the label still says 1 Day, which shows that the
    // view rereads the points on the right code and not on each settings message.
    v.SendMessage(UM_SETTINGCHANGED, 1, 0);
    EXPECT_EQ(Label(kSumRowEstimate1), "1 Day Estimate ");
    v.SendMessage(UM_SETTINGCHANGED, 5, 0);
    EXPECT_EQ(Label(kSumRowEstimate1), "2 Day Estimate ");
    EXPECT_NE(Value(kSumRowEstimate1).Find("from Current Value"), -1);
}

// Follows quotes through the view's filters, then checks the trade system's confidence row.
TEST_F(SummationTest, NameQuotesAndTheTradeSystemRows)
{
    fundamentals->analysis.CompanyName = "Index Inc";
    CViewSummation& v = Open();
    v.SendMessage(UM_FUNDAMENTALDATARETRIEVED, 1, 0);
    EXPECT_EQ(Value(kSumRowName), "Index Inc (SPX)");
    EXPECT_EQ(v.GetViewSymbol(), "SPX");
    TFinancialQuote quote;
    quote.Symbol = CString("IBM");
    quote.Last = 55;
    const CString before = Value(kSumRowCurrent);
    // The message carries only a pointer. SendMessage returns after the view has handled it, so a
    // quote on the stack lives long enough.
    v.SendMessage(UM_LEVEL1QUOTE, reinterpret_cast<WPARAM>(&quote), 0);
    EXPECT_EQ(Value(kSumRowCurrent), before) << "another symbol";
    quote.Symbol = CString("SPX");
    quote.QuoteSource = 1;
    quote.FundamentalsFlag = 1;
    // The symbol now matches, so the fundamentals flag is what keeps this quote out of the price
    // row. Clearing the flag lets the same price of 55 through.
    v.SendMessage(UM_LEVEL1QUOTE, reinterpret_cast<WPARAM>(&quote), 0);
    EXPECT_EQ(Value(kSumRowCurrent), before) << "a fundamentals message";
    quote.FundamentalsFlag = 0;
    quote.NetChange = -1.5f;
    v.SendMessage(UM_LEVEL1QUOTE, reinterpret_cast<WPARAM>(&quote), 0);
    EXPECT_EQ(Value(kSumRowCurrent), "55.00");
    EXPECT_EQ(TextColour(v, kSumRowChange), kSummationRed);
    // No generations: "Not Trained".
    h.trade->generations = 0;
    v.ShowTradeSystem(FALSE);
    EXPECT_EQ(Value(kSumRowTradeConfidence), "Not Trained");
    h.trade->generations = 3;
    h.portfolio.Investment()->TradeSysResults.HoldingLimit = 80;
    h.portfolio.Investment()->TradeSysResults.LastSignalTime = CTime(now - kDay);
    v.ShowTradeSystem(FALSE);
    // The expected text comes from the view's own trade results, so this checks that the row shows
    // the remaining bars, floored at 0 and followed by a percent sign, and not what that count
    // should be.
    EXPECT_EQ(Value(kSumRowTradeConfidence),
              (std::to_string(std::max(0, v.GetTradeResults().GetRemainingBars(3))) + "%").c_str());
}

TEST_F(SummationTest, TheChartDrawsFifteenFuturePointsAndShadesTheFutureOfARunningTrade)
{
    h.genetic->generations = 5;
    h.trade->generations = 3;
    // The entry is at bar 30 and the exit three days after the last bar. The clock stands half a
    // day after that bar, so the trade is still running.
    AddLongTrade(30, -3, 0, 0); // entry at the first prediction, exit after the bars
    CViewSummation& v = Open();
    v.RefreshChart();
    const TSummationChartLayout& layout = v.GetChartLayout();
    EXPECT_EQ(layout.bars, 40);
    EXPECT_EQ(layout.future, 15) << "twenty future values draw fifteen points";
    // The price area takes 40 of the 55 slots. With a plot 550 pixels wide it would end 400 pixels
    // from the left, and the added 0.5 rounds to the nearest pixel.
    const int expectedRight = static_cast<int>(layout.plot.left + 40.0 / 55.0 * layout.plot.Width() + 0.5);
    EXPECT_EQ(layout.price.right, expectedRight);
    EXPECT_TRUE(layout.beyond);
    EXPECT_TRUE(layout.futureFilled);
    CDC& dc = v.GetChart().m_MemDC;
    // Samples the middle of the forecast area, three pixels below the top edge, where the shading
    // is compared with a blend of the trade's tint and the chart's top colour. Each channel may
    // differ by 12.
    const int zoneX = (layout.price.right + layout.plot.right) / 2;
    const int y = layout.plot.top + 3;
    const COLORREF z = BlendColors(kLongTradeColour, 0xFFFFFF, 0.2);
    const COLORREF top = BlendColors(z, v.GetChart().m_crTop, 0.65);
    const COLORREF pixel = dc.GetPixel(zoneX, y);
    EXPECT_NEAR(GetRValue(pixel), GetRValue(top), 12);
    EXPECT_NEAR(GetGValue(pixel), GetGValue(top), 12);
    EXPECT_NEAR(GetBValue(pixel), GetBValue(top), 12);
    EXPECT_EQ(v.GetChartTimeFormat(), "%x") << "daily bars";
}

TEST_F(SummationTest, AnUnknownBarIntervalLetsTheSecurityDataDecideTheLabels)
{
    h.genetic->generations = 5;
    // A zero span tells the view nothing about the bar length, so the book's intraday flag chooses
    // between a date and a time of day.
    h.portfolio.Investment()->PredSysResults.SpanB = CTimeSpan(0);
    CViewSummation& v = Open();
    v.RefreshChart();
    EXPECT_EQ(v.GetChartTimeFormat(), "%x");
    book->intraday = 1;
    v.RefreshChart();
    // The # is a flag of the Microsoft runtime that drops the leading zero, giving 9:30 AM and not
    // 09:30 AM.
    EXPECT_EQ(v.GetChartTimeFormat(), "%#I:%M %p");
}

TEST_F(SummationTest, TheScrollPositionAndTheEditCommand)
{
    WriteProfileInt(CViewSummation::kSection, "ScrollPos", 0);
    CViewSummation& v = Open();
    v.GetList().EnsureVisible(kSummationRows - 1, FALSE);
    // Noted while the list still exists, since the position is compared after the view is gone.
    const int top = v.GetList().GetTopIndex();
    v.SendMessage(WM_COMMAND, ID_SUMMATION_EDIT_INVESTMENT, 0);
    // A queued broadcast: the program manager's own thread posts it.
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return !h.portfolio.Messages(UM_EDITINVESTMENT).empty(); }));
    const auto edits = h.portfolio.Messages(UM_EDITINVESTMENT);
    EXPECT_EQ(edits.back().wParam, static_cast<WPARAM>(h.portfolio.Handle()));
    // Destroying the view is what writes the position. Reading it back with -1 as the fallback
    // tells a missing entry from a stored row.
    view.reset();
    EXPECT_EQ(static_cast<int>(GetProfileInt(CViewSummation::kSection, "ScrollPos", -1)), top);
}

TEST_F(SummationTest, TheTimeLabelsSpreadOverTheBarsAndTheForecast)
{
    h.genetic->generations = 5;
    CViewSummation& v = Open();
    const HDC chart = v.GetChart().m_MemDC.GetSafeHdc();
    std::vector<QxTextOutRecord> drawn;
    // The hook sees text drawn on other device contexts too, so only output to the chart's memory
    // bitmap is kept. The earlier hook is put back right after the refresh, before the captured
    // list is used.
    const QxTextOutHook previous = QxSetTextOutHook([&](const QxTextOutRecord& r) {
        if (r.dc == chart) drawn.push_back(r);
    });
    v.RefreshChart();
    QxSetTextOutHook(previous);
    const TSummationChartLayout& layout = v.GetChartLayout();
    ASSERT_EQ(layout.bars, 40);
    ASSERT_EQ(layout.future, 15);
    // Five labels over the 55 slots: the 40 bars shown, then the forecast's own times.
    const TPredSysSection& forecast = v.GetPredResults().Sections[2];
    // Maps a slot to its time. Slot 13 is bar 33 of the fixture, slot 40 is the first forecast
    // time and slot 54 the fifteenth.
    const auto slotTime = [&](int slot) {
        return slot < 40 ? bars.times[static_cast<size_t>(20 + slot)] : forecast.Times[slot - 40].GetTime();
    };
    std::vector<std::pair<LONG, std::string>> labels;
    // Text that starts at or below the plot's bottom edge counts as a time label, which leaves out
    // what is written beside or inside the plot.
    for (const QxTextOutRecord& r : drawn)
        if (r.bounds.top >= layout.plot.bottom) labels.emplace_back(r.bounds.left, r.text.GetString());
    // Sorting by left edge makes the comparison independent of the order in which the labels are
    // drawn.
    std::sort(labels.begin(), labels.end());
    std::vector<std::string> texts;
    for (const auto& label : labels)
        texts.push_back(label.second);
    std::vector<std::string> expected;
    // Four equal steps over slots 0 to 54 are 13.5 wide, giving 0, 13.5, 27, 40.5 and 54; the
    // fractions are cut off.
    for (int slot : {0, 13, 27, 40, 54})
        expected.push_back(CTime(slotTime(slot)).Format("%x").GetString());
    EXPECT_EQ(texts, expected);
    ASSERT_EQ(labels.size(), 5u);
    EXPECT_GT(labels.back().first, layout.price.right) << "the last label lies under the forecast";
}

// Compares one pixel column near the left edge with and without a trade, so no exact shading
// colour has to be known.
TEST_F(SummationTest, ATradeEnteredBeforeTheFirstShownBarStartsAtTheLeftEdge)
{
    h.genetic->generations = 5;
    h.trade->generations = 3;
    // The chart shows bars 20 to 59 of the fixture's 60; the column just inside its left edge.
    const auto edgeColumn = [&](int entryBar) {
        TTransactionsGroup& group = h.portfolio.Investment()->TradeSysResults.Transactions;
        group.RemoveAllTransactions();
        if (entryBar >= 0) AddLongTrade(entryBar, 30, 100, 101);
        // The old view is destroyed before Open makes the next one; assigning over it would build
        // the new view while the old still exists.
        view.reset();
        CViewSummation& v = Open();
        v.RefreshChart();
        const TSummationChartLayout& layout = v.GetChartLayout();
        std::vector<COLORREF> column;
        for (int y = layout.plot.top; y < layout.plot.bottom; ++y)
            column.push_back(v.GetChart().m_MemDC.GetPixel(layout.price.left + 1, y));
        return column;
    };
    const auto changedRows = [](const std::vector<COLORREF>& a, const std::vector<COLORREF>& b) {
        size_t changed = 0;
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            changed += a[i] != b[i];
        return changed;
    };
    // An entry bar of -1 adds no trade, so this column is the plain background that the other two
    // are measured against.
    const std::vector<COLORREF> plain = edgeColumn(-1);
    ASSERT_FALSE(plain.empty());
    // Bar 5 lies before the first shown bar, 20, so the shading has to cover this column. A trade
    // from bar 20 itself begins further in and leaves most of the column as it was.
    EXPECT_GT(changedRows(edgeColumn(5), plain), plain.size() / 2) << "entered before the shown bars";
    EXPECT_LT(changedRows(edgeColumn(20), plain), plain.size() / 4) << "entered at the first shown bar";
}

TEST_F(SummationTest, TradeMarkersRingTheirEntriesAndExits)
{
    h.genetic->generations = 5;
    h.trade->generations = 3;
    const float entryPrice = bars.close[32], exitPrice = bars.close[36];
    // Bars 32 and 36 are positions 12 and 16 among the shown bars. Their prices are the real
    // closes, so the markers fall inside the chart's value range.
    AddLongTrade(32, 36, entryPrice, exitPrice);
    AddLongTrade(50, 0, 0, 0); // still open, entered at a price not known: the first predicted value
    CViewSummation& v = Open();
    v.RefreshChart();
    const TSummationChartLayout& layout = v.GetChartLayout();
    const CRect& area = layout.price;
    const int n = layout.bars;
    ASSERT_EQ(n, 40);
    // Half the distance between neighbouring bars, rounded: an area 390 pixels wide has 39 gaps of
    // 10, which gives 5. The trades are plotted within the area narrowed by this much on each
    // side.
    const int half = static_cast<int>(static_cast<double>(area.Width()) / (n - 1) * 0.5 + 0.5);
    const auto y = [&](float price) {
        return static_cast<int>(ValueToPixel(price, layout.minimum, layout.maximum,
                                             static_cast<float>(area.bottom), static_cast<float>(area.top)));
    };
    // Pixels of exactly the ring colour within a marker's box: only rings are drawn in it.
    CDC& dc = v.GetChart().m_MemDC;
    // Counts exact matches in a box of 13 by 13 pixels around the centre, so blended edge pixels
    // don't count.
    const auto ringPixels = [&](int cx, int cy, COLORREF colour) {
        int count = 0;
        for (int px = cx - 6; px <= cx + 6; ++px)
            for (int py = cy - 6; py <= cy + 6; ++py)
                count += dc.GetPixel(px, py) == colour;
        return count;
    };
    // The plot range must be worked out from the times the chart shows, which begin at fixture bar
    // 20.
    const __int64* shown = bars.times.data() + 20;
    TTransactionsGroup& group = v.GetTradeResults().Transactions;
    ASSERT_EQ(group.GetTradeCount(), 2);
    int entryX = 0, exitX = 0;
    ASSERT_TRUE(group.GetTrade(0)->GetPlotRange(shown, n, area.left + half, area.right - half, 0.5, 20,
                                                &entryX, &exitX));
    // Markers are centred one pixel outside the trade's range, to the left of the entry and to the
    // right of the exit.
    EXPECT_GT(ringPixels(entryX - 1, y(entryPrice), kDarkGreenRing), 8) << "a long entry";
    EXPECT_GT(ringPixels(exitX + 1, y(exitPrice), kDarkRedRing), 8) << "its exit";
    EXPECT_EQ(ringPixels(exitX + 1, y(exitPrice), kDarkGreenRing), 0);
    ASSERT_TRUE(group.GetTrade(1)->GetPlotRange(shown, n, area.left + half, area.right - half, 0.5, 20,
                                                &entryX, &exitX));
    // The second trade has an entry price of 0, so its marker's height comes from the first
    // forecast value.
    const float predicted = v.GetPredResults().Sections[2].Values[0];
    EXPECT_GT(ringPixels(entryX - 1, y(predicted), kDarkGreenRing), 8) << "at the first predicted value";
}

} // namespace
