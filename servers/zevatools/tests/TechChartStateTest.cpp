// The technical chart tool's headless rules: its settings over the tools' profile, the warm-up
// before the displayed bars, the percent conversions, the price decimals and the indicator lines.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/analysis/Volatility.h"
#include "platform/core/tests/ComTestSupport.h"
#include "servers/zevatools/host/ToolsBase.h"
#include "servers/zevatools/techchart/TechChartState.h"

namespace {

// GoogleTest builds a new fixture object for each test, so m_registry is set up before the body
// and destroyed after it. Settings written by one test therefore do not turn up as stored values
// in the next. The calculation tests further down use plain TEST because they neither load nor
// save settings.
class TechChartStateTest : public ::testing::Test {
protected:
    comtest::TempRegistry m_registry;
};

TEST_F(TechChartStateTest, FirstStartOnAnEmptyStoreHasTheDefaults)
{
    TTechChartState state;
    state.LoadSettings();
    EXPECT_EQ(state.Settings.Selection[IND_CLOSE], 1);
    for (int raw : {IND_OPEN, IND_HIGH, IND_LOW, IND_VOLUME})
        EXPECT_EQ(state.Settings.Selection[raw], 0) << raw;
    EXPECT_EQ(state.Settings.Selection[kTechMA1], 1);
    EXPECT_EQ(state.Settings.MA1Type, 1);
    EXPECT_EQ(state.Settings.MA1Period, 10);
    EXPECT_EQ(state.Settings.Selection[kTechMA2], 1);
    EXPECT_EQ(state.Settings.MA2Type, 0);
    EXPECT_EQ(state.Settings.MA2Period, 50);
    EXPECT_EQ(state.ShowMA3, 0);
    EXPECT_EQ(state.DataRange, 1);
    EXPECT_EQ(state.GetRangeBarCount(), 21);
    EXPECT_EQ(state.GraphScaling, 0);
    EXPECT_EQ(state.GraphType, 0);
    EXPECT_EQ(state.HLines, 1);
    EXPECT_EQ(state.VLines, 1);
    EXPECT_EQ(state.ShowDragLine, 1);
    EXPECT_EQ(state.GraphBottom, RGB(0, 128, 255));
    EXPECT_EQ(state.Lines[kLineLowerBand].m_crColor, RGB(127, 127, 127));
    EXPECT_DOUBLE_EQ(state.Settings.BollingerOffset, 2.0);
    EXPECT_DOUBLE_EQ(state.Settings.ZigZagThreshold, 0.18);
}

TEST_F(TechChartStateTest, StoredHundredthsAreFractionsAndSurviveASave)
{
    // The store holds whole hundredths while the state holds fractions. 29 and 57 are chosen
    // because 0.29 * 100 and 0.57 * 100 come out just below the whole number in binary floating
    // point; a save that truncated would store 28 and 56, and the value would shrink with each
    // save.
    struct Case {
        int bands, zigZag;
        double bandsFraction, zigZagFraction;
    };
    for (const Case& c : {Case{250, 5, 2.5, 0.05}, Case{229, 29, 2.29, 0.29}, Case{57, 57, 0.57, 0.57}}) {
        CToolsBase::WriteToolSetting(kTechChartSection, "BBandsOffset", c.bands);
        CToolsBase::WriteToolSetting(kTechChartSection, "ZigZagThreshold", c.zigZag);
        TTechChartState state;
        state.LoadSettings();
        EXPECT_DOUBLE_EQ(state.Settings.BollingerOffset, c.bandsFraction);
        EXPECT_DOUBLE_EQ(state.Settings.ZigZagThreshold, c.zigZagFraction);
        state.SaveSettings();
        // The fallback of 0 differs from each stored value, so a key that was not written cannot
        // pass for a correct one.
        EXPECT_EQ(CToolsBase::ReadToolSetting(kTechChartSection, "BBandsOffset", 0), c.bands);
        EXPECT_EQ(CToolsBase::ReadToolSetting(kTechChartSection, "ZigZagThreshold", 0), c.zigZag);
    }
}

TEST_F(TechChartStateTest, SaveWritesEveryKeyAndLoadReadsItBack)
{
    TTechChartState state;
    // The values differ from the defaults, so a load that merely fell back to them would be
    // noticed. Reading into a second object makes sure that they travelled through the store.
    state.PenWidth = 3;
    state.DataRange = 4;
    state.GraphScaling = 1;
    state.Settings.Selection[kTechRSI] = 1;
    state.ShowDaysRange = 1;
    state.MA3Type = 6;
    state.Lines[kLineZigZag].m_crColor = RGB(1, 2, 3);
    state.SaveSettings();
    TTechChartState loaded;
    loaded.LoadSettings();
    EXPECT_EQ(loaded.PenWidth, 3);
    EXPECT_EQ(loaded.Lines[kLineRSI].m_nPenWidth, 3) << "the pen width reaches every line";
    EXPECT_EQ(loaded.CloseLine.m_nPenWidth, 3);
    EXPECT_EQ(loaded.DataRange, 4);
    EXPECT_EQ(loaded.GraphScaling, 1);
    EXPECT_EQ(loaded.Settings.Selection[kTechRSI], 1);
    // The key's doubled word is part of the stored format. Spelling it differently would make the
    // tool ignore the setting that users have already saved.
    EXPECT_EQ(CToolsBase::ReadToolSetting(kTechChartSection, "ShowShowDaysPerctRange", 0), 1);
    EXPECT_EQ(loaded.MA3Type, 6);
    EXPECT_EQ(loaded.Lines[kLineZigZag].m_crColor, RGB(1, 2, 3));
}

// Warm-up: (entries, range, displayed bars, warm-up bars).
TEST(TechChartWarmUp, DisplayedBarsAndHistoryByEntries)
{
    // History is what remains beside the displayed bars, limited to 200: 31 - 21 = 10, and 2200
    // keeps 200 and shows 2000. If the range asks for more than a short file can give, a quarter
    // is set aside, 40 / 4 = 10. Below 20 entries nothing is set aside, so 19 bars are all shown.
    struct Case {
        int entries, range, shown, warmUp;
    };
    const Case cases[] = {
        {21, 1, 21, 0},    // exactly the range: no warm-up
        {31, 1, 21, 10},   // ten more are kept as history
        {19, 1, 19, 0},    // below 20 entries all are shown
        {40, 4, 30, 10},   // a quarter of a short file is history
        {221, 1, 21, 200}, // a long file keeps 200
        {2200, 6, 2000, 200},
    };
    for (const Case& c : cases) {
        const int bars = TechChartRangeBars(c.range, 21);
        const int w = TechChartWarmUp(c.entries, bars);
        EXPECT_EQ(w, c.warmUp) << c.entries << " at range " << c.range;
        EXPECT_EQ(c.entries - w, c.shown) << c.entries << " at range " << c.range;
    }
    EXPECT_EQ(TechChartRangeBars(9, 21), 21) << "an unknown range is one month";
    // The second argument is the custom bar count, which takes effect when the range is the custom
    // one.
    EXPECT_EQ(TechChartRangeBars(kTechChartCustomRange, 77), 77);
}

TEST(TechChartPercent, CloseStartsAtZeroAndTheOthersAreMeasuredFromIt)
{
    TTechChartState state;
    state.GraphScaling = 2;
    const double close[] = {1, 2, 50, 55, 60};
    const double open[] = {1, 1, 40, 50, 66};
    const double high[] = {1, 3, 60, 60, 70};
    const double low[] = {1, 1, 45, 49, 54};
    // The last argument here is the number of warm-up bars to skip: 5 entries less 2 leave 3
    // displayed. CalculateIndicators differs, taking the number of displayed bars in that place,
    // so the two must not be confused.
    state.FillPriceLines(close, open, high, low, nullptr, 5, 2);
    ASSERT_EQ(state.CloseLine.m_nCount, 3);
    // The base is the close at the first displayed bar, close[2] = 50, not the file's first close.
    // Every price line is measured from it: the open of 40 gives (40 - 50) / 50 = -20 %, and the
    // last low of 54 gives 8 %.
    EXPECT_DOUBLE_EQ(state.PercentBase, 50);
    EXPECT_DOUBLE_EQ(state.CloseLine.m_pValues[0], 0);
    EXPECT_DOUBLE_EQ(state.CloseLine.m_pValues[2], 20);
    EXPECT_DOUBLE_EQ(state.OpenLine.m_pValues[0], -20) << "relative to the first close, not to itself";
    EXPECT_DOUBLE_EQ(state.HighLine.m_pValues[0], 20);
    EXPECT_DOUBLE_EQ(state.LowLine.m_pValues[2], 8);
    EXPECT_EQ(state.Failed.Selection[IND_VOLUME], 1) << "the data has no volume";
    EXPECT_EQ(state.Failed.Selection[IND_OPEN], 0);
}

TEST(TechChartPercent, AverageTenPercentAboveTheFirstCloseStartsAtTen)
{
    // The 5-bar average at the first displayed bar (4) is 110 over a close of 100; the median price
    // there is 110 as well and takes the same offset in this tool.
    const double close[] = {120, 110, 110, 110, 100, 100, 160, 100};
    const double high[] = {120, 110, 110, 110, 112, 100, 160, 100};
    const double low[] = {120, 110, 110, 110, 108, 100, 160, 100};
    TTechChartState state;
    state.GraphScaling = 2;
    // Type 0 is the plain mean: (120 + 110 + 110 + 110 + 100) / 5 = 110 at bar 4, which needs the
    // four bars of history before it. The median price there is (112 + 108) / 2 = 110.
    state.Settings.MA1Type = 0;
    state.Settings.MA1Period = 5;
    state.CalculateIndicators(close, high, low, nullptr, 8, 4);
    EXPECT_NEAR(state.Lines[kLineMA1].m_pValues[0], 10.0, 1e-9);
    EXPECT_NEAR(state.Lines[kLineMedianPrice].m_pValues[0], 10.0, 1e-9);
    // Later values move by their own change from the first: (100 - 110) / 110 from 10.
    EXPECT_NEAR(state.Lines[kLineMedianPrice].m_pValues[1], 10.0 - 100.0 / 11, 1e-9);
    EXPECT_EQ(state.Failed.Selection[kTechMoneyFlowIndex], 1) << "no volume";
}

TEST(TechChartIndicators, EveryLineWithTwoHundredBarsOfHistory)
{
    // 221 entries less 21 displayed leave 200 bars of history, enough for the 50-bar average and
    // the other indicators. High and low stay at least 1 away from the close and the volume is
    // positive, so no indicator meets an empty price range or a zero volume sum.
    const int n = 221, m = 21;
    std::vector<double> close(n), high(n), low(n), volume(n);
    for (int i = 0; i < n; ++i) {
        close[i] = 50 + 10 * std::sin(i * 0.3) + i * 0.05;
        high[i] = close[i] + 1 + (i % 3);
        low[i] = close[i] - 1 - (i % 2);
        volume[i] = 1000 + 37 * (i % 11);
    }
    TTechChartState state;
    state.ShowMA3 = state.ShowDaysRange = 1;
    for (int position :
         {kTechAroon, kTechAvgTrueRange, kTechBollinger, kTechChaikin, kTechMACD, kTechMACDH, kTechMassIndex,
          kTechMedianPrice, kTechMoneyFlowIndex, kTechRSI, kTechStochastic, kTechZigZag})
        state.Settings.Selection[position] = 1;
    state.CalculateIndicators(close.data(), high.data(), low.data(), volume.data(), n, m);
    for (int position : {kTechMA1, kTechMA2, kTechAroon, kTechAvgTrueRange, kTechBollinger, kTechChaikin,
                         kTechMACD, kTechMACDH, kTechMassIndex, kTechMedianPrice, kTechMoneyFlowIndex,
                         kTechRSI, kTechStochastic, kTechZigZag}) {
        EXPECT_EQ(state.Failed.Selection[position], 0) << position;
        EXPECT_EQ(state.Settings.Selection[position], 1) << position;
    }
    EXPECT_EQ(state.MA3Failed, 0);
    EXPECT_EQ(state.DaysRangeFailed, 0);
    // This loop also covers the lines of the third average and the day's range, which have their
    // own switches outside Selection.
    for (const TGraphLine<double>& line : state.Lines)
        EXPECT_EQ(line.m_nCount, m);
    // The bands are the landed routine's over the chart's series.
    std::vector<double> upper(m), lower(m);
    // The same closes go through the shared routine with 20 bars and 2.0 deviations, matching the
    // state's defaults. The results are compared bar by bar, so a shift in the warm-up offset
    // would show up as well.
    ASSERT_TRUE(CalcBollingerBands<double>(close.data(), n, upper.data(), lower.data(), m, 20, 2.0));
    for (int j = 0; j < m; ++j) {
        EXPECT_DOUBLE_EQ(state.Lines[kLineUpperBand].m_pValues[j], upper[j]) << j;
        EXPECT_DOUBLE_EQ(state.Lines[kLineLowerBand].m_pValues[j], lower[j]) << j;
    }
}

TEST(TechChartIndicators, ThirtyEntriesAtOneMonthSwitchOffWhatLacksHistory)
{
    // Nine bars remain before the displayed 21, too few even for the 10-bar average. An indicator
    // that lacks history is marked in Failed and also cleared in Settings. The median price needs
    // just its own bar and the zigzag works within the displayed closes, so both survive.
    const int n = 30, m = 21;
    std::vector<double> close(n), high(n), low(n), volume(n, 500);
    for (int i = 0; i < n; ++i) {
        close[i] = 20 + (i % 5);
        high[i] = close[i] + 1;
        low[i] = close[i] - 1;
    }
    TTechChartState state;
    state.ShowDaysRange = 1;
    for (int position :
         {kTechAroon, kTechAvgTrueRange, kTechBollinger, kTechChaikin, kTechMACD, kTechMACDH, kTechMassIndex,
          kTechMedianPrice, kTechMoneyFlowIndex, kTechRSI, kTechStochastic, kTechZigZag})
        state.Settings.Selection[position] = 1;
    state.CalculateIndicators(close.data(), high.data(), low.data(), volume.data(), n, m);
    EXPECT_EQ(state.DaysRangeFailed, 0);
    EXPECT_EQ(state.ShowDaysRange, 1);
    for (int kept : {kTechMedianPrice, kTechZigZag}) {
        EXPECT_EQ(state.Failed.Selection[kept], 0) << kept;
        EXPECT_EQ(state.Settings.Selection[kept], 1) << kept;
    }
    for (int off : {kTechMA1, kTechMA2, kTechAroon, kTechAvgTrueRange, kTechBollinger, kTechChaikin,
                    kTechMACD, kTechMACDH, kTechMassIndex, kTechMoneyFlowIndex, kTechRSI, kTechStochastic}) {
        EXPECT_EQ(state.Failed.Selection[off], 1) << off;
        EXPECT_EQ(state.Settings.Selection[off], 0) << off;
    }
}

TEST(TechChartIndicators, ConstantSeriesGivesRsiFiftyAndAFlatStochastic)
{
    const int n = 60, m = 21;
    std::vector<double> flat(n, 42.0);
    TTechChartState state;
    // A constant series has neither gains nor losses and no distance between high and low, so the
    // plain formulas would divide 0 by 0 and give NaN. RSI is defined as 50 in this case and the
    // stochastic as 0. Neither indicator is selected, so the lines are filled regardless of the
    // selection.
    state.CalculateIndicators(flat.data(), flat.data(), flat.data(), nullptr, n, m);
    for (int j = 0; j < m; ++j) {
        EXPECT_DOUBLE_EQ(state.Lines[kLineRSI].m_pValues[j], 50.0) << j;
        EXPECT_DOUBLE_EQ(state.Lines[kLineStochastic].m_pValues[j], 0.0) << j;
    }
}

TEST(TechChartIndicators, ZigZagPivotsAtTheTurnsAndEndsAtTheLastClose)
{
    TTechChartState quiet;
    std::vector<double> calm = {10, 10, 11, 10.5, 11.5, 10.8, 11.2, 11.7, 10.9, 11.4, 12};
    const int n = static_cast<int>(calm.size());
    // One entry of history is left out of the display, so line index j belongs to calm[j + 1]. The
    // straight line rises by 2 / 9, about 0.222, a bar.
    quiet.CalculateIndicators(calm.data(), calm.data(), calm.data(), nullptr, n, n - 1);
    // Never 18 % from the start: a straight line from the first to the last displayed close.
    for (int j = 0; j < n - 1; ++j)
        EXPECT_NEAR(quiet.Lines[kLineZigZag].m_pValues[j], 10 + j * (12.0 - 10) / (n - 2), 1e-9) << j;

    // Up 20 % to bar 3, down 25 % to bar 6, up again.
    std::vector<double> x = {100, 100, 105, 110, 120, 110, 100, 90, 100, 110, 115};
    TTechChartState swing;
    const int m = static_cast<int>(x.size()) - 1;
    // Index j again stands for x[j + 1], so z[3] is x[4] = 120 and z[6] is x[7] = 90. Each swing,
    // 20 %, 25 % and then about 28 %, exceeds the default threshold of 0.18. Between pivots the
    // line is interpolated: two of the three steps from 120 to 90 give z[5] = 100.
    swing.CalculateIndicators(x.data(), x.data(), x.data(), nullptr, m + 1, m);
    const double* z = swing.Lines[kLineZigZag].m_pValues;
    EXPECT_DOUBLE_EQ(z[3], 120) << "the top";
    EXPECT_DOUBLE_EQ(z[6], 90) << "the bottom";
    EXPECT_DOUBLE_EQ(z[m - 1], 115) << "the last close";
    EXPECT_DOUBLE_EQ(z[0], 100);
    EXPECT_DOUBLE_EQ(z[5], 100) << "straight between the pivots";
}

TEST(TechChartDecimals, ByCloseSymbolAndSecurityType)
{
    // Two decimals are the ordinary case. A price below 1 gets four, and so do the five-letter
    // symbol and the one starting with @, although their prices are above 1; the suffixed currency
    // pair gets five. The symbol can thus outweigh the price.
    struct Case {
        const char* symbol;
        double close;
        int decimals;
    };
    const Case cases[] = {
        {"IBM", 120.5, 2}, {"IBM", 0.75, 4}, {"ABCDE", 12, 4}, {"@ES", 1500, 4}, {"EURUSD.FXCM", 1.1, 5}};
    for (const Case& c : cases)
        EXPECT_EQ(GetPriceDecimals(c.symbol, c.close), c.decimals) << c.symbol << " " << c.close;
}

} // namespace
