/*
 * Checks the chart window from stored settings through loading to drawing. A test writes values
 * under the window's own key or the tools key, writes a price file, opens a chart on it and
 * compares state, pixels and recorded texts with figures it works out itself. Settings have to be
 * in place before the chart is created. Tests that open several charts in a loop destroy each
 * window and reset its pointer before the next one opens.
 */
#include "graphs/AdvGraphTechChartWnd.h"

#include <gtest/gtest.h>

#include <cmath>

#include "foundation/analysis/SeriesStats.h"
#include "foundation/analysis/Volatility.h"
#include "foundation/time/TimeEx.h"
#include "graphs/tests/TechChartTestKit.h"

using techtest::TBar;
using techtest::TechChartTest;

namespace {

// Closes rising by one a bar from 100.
std::vector<double> TechRising(int n, double from = 100, double step = 1)
{
    // Each close is computed from its index rather than added up: 300 bars run from 100 to 399, so
    // a bar's close also tells its place in the file.
    std::vector<double> closes;
    for (int i = 0; i < n; ++i)
        closes.push_back(from + step * i);
    return closes;
}

// Matches a whole drawn text, not a part of one, so a message painted together with other words is
// not found.
bool TechHasText(const std::vector<QxTextOutRecord>& records, const char* text)
{
    for (const QxTextOutRecord& r : records)
        if (r.text == text) return true;
    return false;
}

} // namespace

// ---- settings

TEST_F(TechChartTest, FirstLoadTakesTheToolsValuesAndWritesAFullOwnKey)
{
    Write(techtest::kToolsKey, "CloseColor", 0x123456);
    // Fractions are stored as whole hundredths: 29 is read as 0.29 and 250 as 2.5.
    Write(techtest::kToolsKey, "ZigZagThreshold", 29);
    Write(techtest::kToolsKey, "BBandsOffset", 250);
    Write(techtest::kToolsKey, "HideCursor", 1); // read from the own key only
    Write(techtest::kToolsKey, "MA1Period", 7);
    CAdvGraphTechChartWnd chart(nullptr, &m_investment);
    EXPECT_EQ(chart.m_State.CloseLine.m_crColor, 0x123456u);
    EXPECT_DOUBLE_EQ(chart.m_State.Settings.ZigZagThreshold, 0.29);
    EXPECT_DOUBLE_EQ(chart.m_State.Settings.BollingerOffset, 2.5);
    EXPECT_EQ(chart.m_State.Settings.MA1Period, 7);
    EXPECT_FALSE(CAdvGraphTechChartWnd::GetHideCursor());
    const CString own = OwnKey();
    // This mark is set along with the complete set of values; from then on the own key supplies
    // them, not the tools key.
    EXPECT_EQ(Read(own, "Initialized"), 1u);
    EXPECT_EQ(Read(own, "HideCursor"), 0u);
    // In floating point 0.29 * 100 comes out just under 29, so a save that truncated would store
    // 28. The value has to be rounded on its way back.
    EXPECT_EQ(Read(own, "ZigZagThreshold"), 29u);
    EXPECT_EQ(Read(own, "BBandsOffset"), 250u);
    EXPECT_EQ(Read(own, "CloseColor"), 0x123456u);
    // Everything else at its default, every value present.
    const std::pair<const char*, DWORD> defaults[] = {
        {"PenWidth", 1},
        {"ShowClose", 1},
        {"ShowVolume", 0},
        {"DataRange", 1},
        {"GraphBottom", 0xFF8000},
        {"DragLines", 0x00FF00},
        {"MA2Period", 50},
        {"MA3Type", 4},
        {"ShowShowDaysPerctRange", 0},
        {"ShowZigZagAngle", 0},
        {"StochDPeriod", 3},
        {"StochKPeriod", 10},
        {"ZigZagColor", 0x960000},
        {"VolumeFillColorRule", 0},
        {"MACDHTriggerPeriod", 9},
        {"HLines", 1},
    };
    for (const auto& d : defaults)
        EXPECT_EQ(Read(own, d.first), d.second) << d.first;
    // A second window reads its own key back unchanged and rewrites nothing.
    Write(techtest::kToolsKey, "CloseColor", 0x654321);
    // The tools key now holds another close colour, so a window that consulted it again would show
    // 0x654321.
    CAdvGraphTechChartWnd again(nullptr, &m_investment);
    EXPECT_EQ(again.m_State.CloseLine.m_crColor, 0x123456u);
    EXPECT_DOUBLE_EQ(again.m_State.Settings.ZigZagThreshold, 0.29);
    // Saving explicitly sends the hundredths through a second round trip, where a truncating
    // conversion would drift by one.
    again.SaveSettings();
    EXPECT_EQ(Read(own, "ZigZagThreshold"), 29u);
    EXPECT_EQ(Read(own, "BBandsOffset"), 250u);
}

TEST_F(TechChartTest, FirstLoadWithoutToolsKeyTakesTheDefaults)
{
    CAdvGraphTechChartWnd chart(nullptr, &m_investment);
    EXPECT_EQ(chart.m_State.Settings.MA1Period, 10);
    EXPECT_EQ(chart.m_State.Settings.MA1Type, 1);
    EXPECT_DOUBLE_EQ(chart.m_State.Settings.ZigZagThreshold, 0.18);
    EXPECT_DOUBLE_EQ(chart.m_State.Settings.BollingerOffset, 2.0);
    EXPECT_EQ(chart.m_State.Settings.Selection[IND_CLOSE], 1);
    EXPECT_EQ(chart.m_State.MA3Period, 100);
    EXPECT_EQ(chart.m_State.GraphBottom, 0xFF8000u);
    EXPECT_EQ(chart.m_State.ShowDragLine, 0) << "the tool's chart starts with them, this one without";
    EXPECT_EQ(Read(OwnKey(), "Initialized"), 1u);
    // The default of 0.18 is stored as 18, so defaults go through the same scaling as values that
    // were read.
    EXPECT_EQ(Read(OwnKey(), "ZigZagThreshold"), 18u);
}

TEST_F(TechChartTest, HideCursorComesFromTheOwnKeyAndAroonAndAtrStartAt14)
{
    // Four values are stored but not all are honoured: the two periods, 5 and 6, must give way to
    // 14, while the single pen width reaches the indicator lines and the volume line alike.
    Own({{"HideCursor", 1}, {"AroonPeriod", 5}, {"AtrPeriod", 6}, {"PenWidth", 3}});
    CAdvGraphTechChartWnd chart(nullptr, &m_investment);
    EXPECT_TRUE(CAdvGraphTechChartWnd::GetHideCursor());
    EXPECT_EQ(chart.m_State.Settings.AroonPeriod, 14);
    EXPECT_EQ(chart.m_State.Settings.AtrPeriod, 14);
    EXPECT_EQ(chart.m_State.Lines[kLineZigZag].m_nPenWidth, 3);
    EXPECT_EQ(chart.m_State.VolumeLine.m_nPenWidth, 3);
    // The flag is static and would carry over into the next test.
    CAdvGraphTechChartWnd::SetHideCursorFlag(FALSE);
}

// ---- loading

TEST(TechChartWarmUp, Table)
{
    // n is the number of bars in the file, bars the number to be shown, and warmUp the expected
    // count of earlier bars set aside for the indicators.
    struct Case {
        int n, bars, warmUp;
    } const cases[] = {
        {2200, 2000, 200}, {5105, 21, 200}, {221, 21, 200}, // enough for the full warm-up
        {100, 21, 79},                                      // the surplus
        {21, 21, 0},                                        // exactly the range
        {19, 21, 0},                                        // too short for any warm-up
        {20, 21, 5},       {100, 130, 25},  {101, 130, 25}, // a quarter, truncated
    };
    // The surplus n - bars is used, capped at 200: 5105 - 21 still gives 200, while 100 - 21 gives
    // 79. With fewer bars than the range a quarter is taken, so 101 gives 25. The quarter of 19
    // would be 4, but the result is 0, so that rule does not yet apply there.
    for (const Case& c : cases)
        EXPECT_EQ(TechChartWarmUp(c.n, c.bars), c.warmUp) << c.n << " " << c.bars;
    // The second argument counts only for range 7, which returns it as it is; range 6 has a fixed
    // length, and 9, which is no known range, falls back to 21.
    EXPECT_EQ(TechChartRangeBars(6, 21), 2000);
    EXPECT_EQ(TechChartRangeBars(7, 33), 33);
    EXPECT_EQ(TechChartRangeBars(9, 33), 21);
}

TEST_F(TechChartTest, LoadsTheLatestBarsAfterTheWarmUp)
{
    CAdvGraphTechChartWnd& chart = Open(WriteBars(FromCloses(TechRising(300))));
    EXPECT_EQ(chart.m_nVisible, 21);
    EXPECT_EQ(chart.m_nEntries, 21);
    // The first visible bar is number 279 of the file, counted from zero, so its close is 379; the
    // last one closes at 399.
    EXPECT_DOUBLE_EQ(chart.m_pClose[0], 100 + 300 - 21);
    EXPECT_DOUBLE_EQ(chart.m_State.CloseLine.m_pValues[20], 399);
    EXPECT_EQ(chart.m_State.Failed.Selection[IND_VOLUME], 0);
    // The 200 bars of warm-up cover the 50-bar average, so nothing is flagged as failed.
    EXPECT_EQ(chart.m_State.Failed.Selection[kTechMA2], 0);
}

TEST_F(TechChartTest, AnIndicatorWithTooFewBarsIsHiddenAndFlagged)
{
    Own({{"ShowMA1", 1}, {"ShowMA2", 1}, {"MA1Period", 5}, {"MA2Period", 50}, {"ShowRSI", 1}});
    CAdvGraphTechChartWnd& chart = Open(WriteBars(FromCloses(TechRising(40))));
    ASSERT_EQ(chart.m_nVisible, 21); // 19 bars of warm-up
    // The 50-bar average asks for more than the 40 bars in the file, while the 5-bar one fits into
    // the 19 bars of warm-up.
    EXPECT_EQ(chart.m_State.Failed.Selection[kTechMA2], 1);
    // The indicator is switched off in this window's state only. The stored value is checked next,
    // so that one short file does not cost the user the choice.
    EXPECT_EQ(chart.m_State.Settings.Selection[kTechMA2], 0);
    EXPECT_EQ(Read(OwnKey(), "ShowMA2"), 1u); // the stored choice stays
    EXPECT_EQ(chart.m_State.Failed.Selection[kTechMA1], 0);
    EXPECT_EQ(chart.m_State.Settings.Selection[kTechMA1], 1);
    EXPECT_EQ(chart.m_State.Settings.Selection[kTechRSI], 1);
    // The shown moving average is drawn in its colour.
    const COLORREF ma1 = chart.m_State.Lines[kLineMA1].m_crColor;
    const POINT p = chart.m_State.Lines[kLineMA1].m_pPoints[10];
    EXPECT_EQ(At(p.x, p.y), ma1);
}

TEST_F(TechChartTest, BollingerBandsUseTheChartsPeriodAndWidth)
{
    // A wave keeps the deviation above zero; with flat closes the upper and lower bands would
    // coincide and the width would go untested.
    const std::vector<double> closes = [] {
        std::vector<double> c;
        for (int i = 0; i < 50; ++i)
            c.push_back(100 + 10 * std::sin(i * 0.7));
        return c;
    }();
    const std::string path = WriteBars(FromCloses(closes));
    for (int period : {10, 20}) {
        Own({{"ShowBBands", 1}, {"BBandsPeriod", static_cast<DWORD>(period)}, {"BBandsOffset", 150}});
        CAdvGraphTechChartWnd& chart = Open(path);
        ASSERT_EQ(chart.m_nVisible, 21); // 29 bars of warm-up: enough for 10, not for 20
        EXPECT_EQ(chart.m_State.Failed.Selection[kTechBollinger], period == 10 ? 0 : 1) << period;
        if (period == 10) {
            double upper[21], lower[21];
            // m_pClose points at the first visible bar inside a longer buffer, so stepping back 29
            // bars reaches its start. This holds only for 50 loaded bars with 21 visible, and the
            // visible count is asserted above.
            const double* loaded = chart.m_pClose - 29; // the series as the loader read it
            // The width of 1.5 is the stored offset of 150 in hundredths.
            ASSERT_TRUE(CalcBollingerBands<double>(loaded, 50, upper, lower, 21, 10, 1.5));
            for (int i = 0; i < 21; ++i) {
                EXPECT_DOUBLE_EQ(chart.m_State.Lines[kLineUpperBand].m_pValues[i], upper[i]);
                EXPECT_DOUBLE_EQ(chart.m_State.Lines[kLineLowerBand].m_pValues[i], lower[i]);
            }
        }
        // The window has to go before the next pass, which stores another period and opens a new
        // chart.
        m_chart->DestroyWindow();
        m_chart.reset();
    }
}

TEST_F(TechChartTest, PercentScalingConvertsThePriceScaleLines)
{
    // 221 bars: 200 of warm-up. The simple 10-bar average at the first visible bar is 102 while
    // that bar closes at 100: 2 % above.
    std::vector<double> closes(221, 102.0);
    // Bars 191 to 200 make up the first visible average: eight closes of 102, one of 104 and one
    // of 100 sum to 1020, which gives exactly 102.
    closes[199] = 104;
    closes[200] = 100;
    for (int i = 201; i < 221; ++i)
        closes[i] = 100 + (i - 200);
    const std::string path = WriteBars(FromCloses(closes));
    // The reference return type is spelled out because a lambda with a deduced type would return
    // the chart by value.
    const auto open = [&](int scaling) -> CAdvGraphTechChartWnd& {
        Own({{"GraphScaling", static_cast<DWORD>(scaling)},
             {"MA1Type", 0},
             {"MA1Period", 10},
             {"ShowBBands", 1},
             {"ShowMedianPrice", 1},
             {"ShowRSI", 1}});
        return Open(path);
    };
    CAdvGraphTechChartWnd& linear = open(0);
    // The linear values are copied out, since the chart that owns them is destroyed before the
    // percent chart opens.
    std::vector<double> ma(21), upper(21), rsi(21);
    for (int i = 0; i < 21; ++i) {
        ma[i] = linear.m_State.Lines[kLineMA1].m_pValues[i];
        upper[i] = linear.m_State.Lines[kLineUpperBand].m_pValues[i];
        rsi[i] = linear.m_State.Lines[kLineRSI].m_pValues[i];
    }
    EXPECT_DOUBLE_EQ(ma[0], 102.0);
    m_chart->DestroyWindow();
    m_chart.reset();

    CAdvGraphTechChartWnd& percent = open(2);
    EXPECT_DOUBLE_EQ(percent.m_dPercentBase, 100.0);
    EXPECT_NEAR(percent.m_State.CloseLine.m_pValues[0], 0.0, 1e-12);
    // The last bar closes at 120 against a base of 100, hence 20 percent.
    EXPECT_NEAR(percent.m_State.CloseLine.m_pValues[20], 20.0, 1e-9);
    EXPECT_NEAR(percent.m_State.Lines[kLineMA1].m_pValues[0], 2.0, 1e-9);
    EXPECT_NEAR(percent.m_State.Lines[kLineMedianPrice].m_pValues[0], 0.0, 1e-12);
    // How far the band starts above the base, in percent of the base, which is the first visible
    // close of 100.
    const double bandOffset = (upper[0] - 100.0) / 100.0 * 100.0;
    for (int i = 0; i < 21; ++i) {
        // Each line is scaled against its own first value and then shifted by that value's
        // distance from the base. The second average is 101.9, so the result is (101.9 / 102 - 1)
        // * 100 + 2, about 1.902, not the 1.9 that dividing by the base would give. The tolerance
        // is tight enough to tell them apart.
        EXPECT_NEAR(percent.m_State.Lines[kLineMA1].m_pValues[i], (ma[i] / ma[0] - 1) * 100 + 2.0, 1e-9);
        EXPECT_NEAR(percent.m_State.Lines[kLineUpperBand].m_pValues[i],
                    (upper[i] / upper[0] - 1) * 100 + bandOffset, 1e-9);
        EXPECT_EQ(percent.m_State.Lines[kLineRSI].m_pValues[i], rsi[i]) << "oscillators stay";
    }
}

TEST_F(TechChartTest, MessagesOfTheEmptyChart)
{
    struct Case {
        // A null location means the valid price file is used, so the failure can only come from
        // the loader.
        const char* location;
        bool failingLoader;
        const char* message;
    } const cases[] = {
        {"", false, "Data Location Not Specified"},
        {"/nonexistent/prices.csv", false, "Data File Missing"},
        {nullptr, true, "Ingestor Failed to Load Data"},
    };
    const std::string path = WriteBars(FromCloses(TechRising(30)));
    for (const Case& c : cases) {
        UseLoader(c.failingLoader);
        // The recorder starts before the chart opens, since the message is drawn in the course of
        // opening.
        qxtest::TextRecorder recorder;
        CAdvGraphTechChartWnd& chart = Open(c.location ? c.location : path);
        EXPECT_TRUE(TechHasText(recorder.records, c.message)) << c.message;
        EXPECT_EQ(chart.m_nEntries, 0);
        EXPECT_EQ(chart.m_pClose, nullptr);
        bool red = false;
        // Text and colour must match in the same record; a dark red text elsewhere does not count.
        for (const QxTextOutRecord& r : recorder.records)
            red = red || (r.text == c.message && r.color == RGB(127, 0, 0));
        EXPECT_TRUE(red) << c.message;
        EXPECT_TRUE(TechHasText(RedrawTexts(), "No Data to Display"));
        m_chart->DestroyWindow();
        m_chart.reset();
    }
}

// ---- drawing

namespace {

// Bars alternating up and down around a gentle rise: even bars close above their open.
std::vector<TBar> TechAlternating(int n)
{
    std::vector<TBar> bars;
    for (int i = 0; i < n; ++i) {
        // Bar 0 opens at 98 and closes at 102, bar 1 opens at 103 and closes at 99. Highs and lows
        // lie 4 from the middle, so wicks stand out 2 beyond the body.
        const double mid = 100 + i;
        const bool up = i % 2 == 0;
        bars.push_back({up ? mid - 2 : mid + 2, mid + 4, mid - 4, up ? mid + 2 : mid - 2, 1000.0 + i});
    }
    return bars;
}

// Maps the lowest price to the pane's bottom and the highest to its top, since rows grow
// downwards. With a pane from 20 to 220 and prices from 90 to 110, 105 lands on row 70. The price
// range must not be zero.
int TechY(const CAdvGraphTechChartWnd& chart, const RECT& pane, double v)
{
    return static_cast<int>(pane.bottom + (v - chart.m_dPriceMin) / (chart.m_dPriceMax - chart.m_dPriceMin) *
                                              (pane.top - pane.bottom));
}

// Bars sit in the middle of equal slots: in a pane 210 pixels wide that starts at 0, with 21 bars,
// bar 4 is at x = 45.
int TechSlotCentre(const RECT& pane, int bars, int i)
{
    const double slot = static_cast<double>(pane.right - pane.left) / bars;
    return static_cast<int>(pane.left + slot * (i + 0.5));
}

// How many pixels of a row, between two x positions, have the colour.
int TechCountInRow(const CAdvGraphTechChartWnd& chart, int y, int x0, int x1, COLORREF color)
{
    // The right end is excluded, so passing a pane's left and right counts its width exactly.
    int n = 0;
    for (int x = x0; x < x1; ++x)
        n += chart.m_MemDC.GetPixel(x, y) == color;
    return n;
}

} // namespace

TEST_F(TechChartTest, AFlatSeriesGetsTwoAndAHalfPercentEachSide)
{
    Own({{"ShowMA1", 0}, {"ShowMA2", 0}});
    CAdvGraphTechChartWnd& chart = Open(WriteBars(FromCloses(std::vector<double>(30, 100.0))));
    // Without the margin the range would be zero, and placing a price on a row would divide by it.
    EXPECT_DOUBLE_EQ(chart.m_dPriceMin, 97.5);
    EXPECT_DOUBLE_EQ(chart.m_dPriceMax, 102.5);
}

TEST_F(TechChartTest, TitleAndTheCloseLineEnds)
{
    Own({{"ShowMA1", 0}, {"ShowMA2", 0}});
    CAdvGraphTechChartWnd& chart = Open(WriteBars(FromCloses(TechRising(30))));
    const std::vector<QxTextOutRecord> texts = RedrawTexts();
    // The title names the first and last visible bars, not the first and last of the file.
    const CString title = "TEST: " + FormatDate(CTime(chart.m_pDates[0]), 0) + " to " +
                          FormatDate(CTime(chart.m_pDates[chart.m_nEntries - 1]), 0);
    EXPECT_TRUE(TechHasText(texts, title)) << title.GetString();
    const RECT pane = PricePane();
    const int n = chart.m_nVisible;
    // Half a slot: the line starts and ends in the middle of the outer slots, not at the pane's
    // edges.
    const double half = static_cast<double>(pane.right - pane.left) / n / 2;
    EXPECT_EQ(chart.m_State.CloseLine.m_pPoints[0].x, static_cast<int>(pane.left + half));
    EXPECT_EQ(chart.m_State.CloseLine.m_pPoints[n - 1].x, static_cast<int>(pane.right - half));
    EXPECT_EQ(At(chart.m_State.CloseLine.m_pPoints[5].x, chart.m_State.CloseLine.m_pPoints[5].y),
              chart.m_State.CloseLine.m_crColor);
}

TEST_F(TechChartTest, CandleBodiesAndBarTicks)
{
    const DWORD up = RGB(0, 200, 0);
    const std::string path = WriteBars(TechAlternating(30));
    for (int type : {1, 2}) {
        Own({{"ShowMA1", 0}, {"ShowMA2", 0}, {"GraphType", static_cast<DWORD>(type)}, {"CandleStickUpColor", up}});
        CAdvGraphTechChartWnd& chart = Open(path);
        const RECT pane = PricePane();
        const int n = chart.m_nVisible;
        // The 30 bars leave 9 for warm-up, so visible bar 4 is file bar 13, which falls, and bar 5
        // is file bar 14, which rises. Both directions are covered.
        for (int i : {4, 5}) {
            const int x = TechSlotCentre(pane, n, i);
            const int yOpen = TechY(chart, pane, chart.m_pOpen[i]);
            const int yClose = TechY(chart, pane, chart.m_pClose[i]);
            if (type == 2) {
                const COLORREF body = chart.m_pClose[i] > chart.m_pOpen[i] ? up : chart.m_State.CandleDown;
                // Sampled halfway up the body and three pixels right of the slot's centre, to stay
                // clear of the wick.
                EXPECT_EQ(At(x + 3, (yOpen + yClose) / 2), body) << i;
            } else {
                const COLORREF ink = chart.m_State.CloseLine.m_crColor;
                EXPECT_EQ(At(x - 2, yOpen), ink) << "open tick on the left " << i;
                // The opposite side must be free of ink, otherwise a line right across the bar
                // would pass as a tick.
                EXPECT_NE(At(x + 2, yOpen), ink) << i;
                EXPECT_EQ(At(x + 2, yClose), ink) << "close tick on the right " << i;
                EXPECT_NE(At(x - 2, yClose), ink) << i;
            }
        }
        m_chart->DestroyWindow();
        m_chart.reset();
    }
}

TEST_F(TechChartTest, OscillatorReferenceLinesWithoutGrid)
{
    const std::string path = WriteBars(TechAlternating(60));
    struct Case {
        const char* show;
        double low, high;
        double quarter; // the reference line's place down the pane
    } const cases[] = {{"ShowRSI", 0, 100, 0.5}, {"ShowStochOsc", -100, 100, 0.25}};
    // The quarter field places a value of 50 in both cases: halfway down a scale from 0 to 100,
    // and a quarter of the way down from 100 to -100.
    for (const Case& c : cases) {
        // Close, averages and horizontal grid are switched off so that only the oscillator's own
        // ink can fill the row. The last pair names a setting already given as 0, so it relies on
        // the pairs being written in order.
        Own({{"ShowClose", 0}, {"ShowMA1", 0}, {"ShowMA2", 0}, {"HLines", 0}, {"ShowRSI", 0}, {"ShowStochOsc", 0},
             {c.show, 1}});
        CAdvGraphTechChartWnd& chart = Open(path);
        EXPECT_DOUBLE_EQ(chart.m_dOscMin, c.low);
        EXPECT_DOUBLE_EQ(chart.m_dOscMax, c.high);
        const RECT pane = PricePane();
        const int row = pane.top + static_cast<int>(c.quarter * (pane.bottom - pane.top));
        const COLORREF ink =
            chart.m_State.Lines[std::string(c.show) == "ShowRSI" ? kLineRSI : kLineStochastic].m_crColor;
        // The oscillator's curve would cross the row in a few places only; nine tenths of the
        // width takes a line drawn along it.
        EXPECT_GT(TechCountInRow(chart, row, pane.left, pane.right, ink), (pane.right - pane.left) * 9 / 10) << c.show;
        m_chart->DestroyWindow();
        m_chart.reset();
    }
}

TEST_F(TechChartTest, OscillatorScaleSide)
{
    const std::string path = WriteBars(TechAlternating(60));
    for (int close : {0, 1}) {
        Own({{"ShowClose", static_cast<DWORD>(close)}, {"ShowMA1", 0}, {"ShowMA2", 0}, {"ShowRSI", 1}});
        CAdvGraphTechChartWnd& chart = Open(path);
        EXPECT_EQ(chart.HasTwoScales(), close);
        const std::vector<QxTextOutRecord> texts = RedrawTexts();
        RECT plot{};
        chart.GetPlotRect(&plot);
        int left = 0, right = 0;
        for (const QxTextOutRecord& r : texts) {
            // This text can only belong to the oscillator: the visible bars are 39 to 59 of the
            // file, and their prices stay above 130.
            if (r.text != "100.00") continue;
            // A label counts as left when it ends at the plot's left edge and as right when it
            // begins at the right edge, with one pixel of tolerance.
            left += r.bounds.right <= plot.left + 1;
            right += r.bounds.left >= plot.right - 1;
        }
        EXPECT_EQ(left > 0, close == 0) << close;
        EXPECT_EQ(right > 0, close == 1) << close;
        m_chart->DestroyWindow();
        m_chart.reset();
    }
}

TEST_F(TechChartTest, VolumeSpikeIsCutAndTheDatesGoUnderTheVolume)
{
    std::vector<TBar> bars = TechAlternating(30);
    // File bar 25 is visible bar 16, so the spike takes part in the mean and deviation worked out
    // below.
    bars[25].volume = 5000000;
    Own({{"ShowVolume", 1}, {"ShowMA1", 0}, {"ShowMA2", 0}});
    CAdvGraphTechChartWnd& chart = Open(WriteBars(bars));
    const std::vector<QxTextOutRecord> texts = RedrawTexts();
    double mean = 0, deviation = 0;
    ASSERT_TRUE(CalcMean(chart.m_pVolume, chart.m_nVisible, &mean));
    ASSERT_TRUE(CalcStdDev(chart.m_pVolume, chart.m_nVisible, &deviation, mean));
    CString top;
    // The scale ends at the mean plus 2.5 deviations, cut to a whole number, plus 100000, and is
    // labelled in thousands. The spike raises that limit to a little under 3 million, so its 5
    // million still exceed it.
    top.Format("%0.0f", (std::trunc(mean + 2.5 * deviation) + 100000) / 1000);
    EXPECT_TRUE(TechHasText(texts, top)) << top.GetString();
    RECT plot{};
    chart.GetPlotRect(&plot);
    RECT volume = plot;
    chart.SplitVolumePane(&volume, 1);
    // Volume ink in the row just under the pane's top shows that the cut bar fills the pane's
    // height.
    EXPECT_GT(
        TechCountInRow(chart, volume.top + 1, volume.left, volume.right, chart.m_State.VolumeLine.m_crColor),
        0);
    // Dates only below the volume pane.
    int below = 0, above = 0;
    for (const QxTextOutRecord& r : texts) {
        // A slash marks a text as a date.
        if (r.text.Find('/') < 0 || r.text.Find("TEST") == 0) continue; // the title holds dates too
        (r.bounds.top >= volume.bottom ? below : above) += 1;
    }
    EXPECT_GT(below, 0);
    EXPECT_EQ(above, 0);
}

TEST_F(TechChartTest, IntradayOpensEqualToClosesDrawOneVolumeColour)
{
    Own({{"ShowVolume", 1}, {"VolumeFillColorRule", 2}, {"ShowMA1", 0}, {"ShowMA2", 0}});
    CAdvGraphTechChartWnd& chart = Open(WriteBars(FromCloses(TechRising(30))));
    // Daily data with opens equal to closes is coloured by rule; the same bars as intraday data are not.
    EXPECT_TRUE(chart.HasDistinctOpen());
    // Having a times array is what makes the data intraday here; the local one has an entry for
    // each of the 30 bars in the file.
    LONGLONG times[30] = {};
    chart.m_pTimes = times;
    EXPECT_FALSE(chart.HasDistinctOpen());
    // The pointer goes back to null before the array leaves scope, so the chart never tears down
    // or reads memory it does not own.
    chart.m_pTimes = nullptr;
}

TEST_F(TechChartTest, TransactionMarkersAtTheirPrice)
{
    Own({{"ShowMA1", 0}, {"ShowMA2", 0}});
    const std::vector<TBar> bars = FromCloses(TechRising(30));
    const std::string path = WriteBars(bars);
    struct Marker {
        int action;
        int bar;
        COLORREF outer, inner;
    } const markers[] = {
        {kActionBuyLong, 12, RGB(0, 127, 0), RGB(0, 127, 0)},
        {kActionSellLong, 17, RGB(127, 0, 0), RGB(127, 0, 0)},
    };
    for (const Marker& m : markers) {
        TTransaction t;
        t.Action = m.action;
        t.Shares = 10;
        // Visible bar 12 is file bar 21, which closes at 121, so the marker belongs on the close
        // line.
        t.Price = static_cast<float>(100 + 9 + m.bar); // the bar's close: 9 bars of warm-up
        // One calendar day is added per file bar, so the transaction falls on the day of its bar.
        t.Date = CTime(2020, 1, 2, 15, 0, 0) + CTimeSpan(static_cast<LONGLONG>(9 + m.bar) * 86400);
        m_investment.Transactions.AddTransaction(t);
    }
    CAdvGraphTechChartWnd& chart = Open(path);
    const RECT pane = PricePane();
    for (const Marker& m : markers) {
        const int x = TechSlotCentre(pane, chart.m_nVisible, m.bar);
        // The loop variable refers to the array element itself, so the pointer difference is its
        // index. The transactions were added in the same order.
        const int y = TechY(chart, pane, m_investment.Transactions.Transactions[&m - markers].CalcAvgSharePrice());
        // The outer colour is sampled six pixels left of the marker's centre and the inner one two
        // pixels above it.
        EXPECT_EQ(At(x - 6, y), m.outer) << m.action;
        EXPECT_EQ(At(x, y - 2), m.inner) << m.action;
    }
}

TEST_F(TechChartTest, DragLinesDrawnTwiceAndErasedLeaveTheSurface)
{
    Own({{"ShowMA1", 0}, {"ShowMA2", 0}, {"ShowVolume", 1}});
    CAdvGraphTechChartWnd& chart = Open(WriteBars(TechAlternating(30)));
    RECT plot{};
    chart.GetPlotRect(&plot);
    // Copies the whole 600 by 400 surface, so a stray pixel anywhere makes two snapshots differ.
    const auto snapshot = [&] {
        std::vector<COLORREF> pixels;
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 600; ++x)
                pixels.push_back(At(x, y));
        return pixels;
    };
    const std::vector<COLORREF> before = snapshot();
    const CPoint at((plot.left + plot.right) / 2, plot.top + 40);
    chart.DrawDragLines(plot, at);
    const std::vector<COLORREF> drawn = snapshot();
    // Makes sure the lines are visible at all; otherwise the comparisons that follow would pass
    // without proving anything.
    EXPECT_NE(drawn, before);
    chart.DrawDragLines(plot, at);
    // Drawing again at the same point must change nothing. Lines that inverted the pixels beneath
    // them would vanish here.
    EXPECT_EQ(snapshot(), drawn);
    chart.EraseDragLines();
    // One erase has to undo both draws, so the second must not have saved the first one's lines as
    // background.
    EXPECT_EQ(snapshot(), before);
}
