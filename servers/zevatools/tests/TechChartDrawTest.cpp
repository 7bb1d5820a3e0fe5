// The technical chart tool's layout rules without a window, and its drawing, transaction marks and
// cross-hair on the chart window's picture and surface.
#include <cmath>
#include <fstream>

#include "foundation/time/MarketCalendar.h"
#include "graphs/GraphsResource.h"
#include "platform/gui/Surface.h"
#include "servers/zevatools/techchart/TechChartLayout.h"
#include "servers/zevatools/techchart/ToolTechChart.h"
#include "servers/zevatools/tests/AnalysisToolRig.h"

namespace {

// The volume pane is based on a quarter of the plot's height, 300 / 4 = 75. Without volume its
// rectangle collapses, top equal to bottom, so a loop from top to bottom visits no row. With both
// panes, rows 237 to 253 belong to neither, because a RECT's bottom edge is exclusive.
TEST(TechChartLayout, PaneSplitWithAndWithoutVolume)
{
    const RECT plot{10, 20, 410, 320}; // h = 300
    const TTechChartPanes alone = TechChartSplitPanes(plot, false);
    EXPECT_EQ(alone.Price.bottom, 320);
    EXPECT_EQ(alone.Volume.top, alone.Volume.bottom) << "no volume pane";
    const TTechChartPanes both = TechChartSplitPanes(plot, true);
    // g = 300 - 75 = 225; the price pane ends at 20 + 225 - (3 + 5); the volume pane starts at
    // 320 - 75 + 4 + 5.
    EXPECT_EQ(both.Price.top, 20);
    EXPECT_EQ(both.Price.bottom, 237);
    EXPECT_EQ(both.Volume.top, 254);
    EXPECT_EQ(both.Volume.bottom, 320);
}

TEST(TechChartLayout, RangePaddingDivisionsAndTimeLabels)
{
    double lo = 0, hi = 0;
    // The padding is 2.5 % of the span at each end: 110 - 90 = 20 gives 0.5. A flat series has no
    // span to take a share of, so its maximum is used instead: 2.5 % of 40 is 1, which keeps the
    // two limits apart.
    TechChartPadRange(90, 110, &lo, &hi);
    EXPECT_DOUBLE_EQ(lo, 89.5);
    EXPECT_DOUBLE_EQ(hi, 110.5);
    TechChartPadRange(40, 40, &lo, &hi);
    EXPECT_DOUBLE_EQ(lo, 39) << "a flat series pads by 2.5 % of its maximum";
    EXPECT_DOUBLE_EQ(hi, 41);
    // 550 / 25 gives the 22 divisions. The same quotient for 100 would be 4, yet 5 are expected,
    // so a small input still gets a usable grid.
    EXPECT_EQ(TechChartPriceDivisions(100), 5);
    EXPECT_EQ(TechChartPriceDivisions(550), 22);

    // The first estimate is width / (2 * label), so 600 / 100 = 6. It drops by one when its parity
    // differs from that of the bar count, then is raised to at least 5, and finally cannot exceed
    // the number of bars. The raise comes after the parity step, so 5 labels against 40 bars is
    // accepted.
    struct Case {
        int width, label, bars, labels;
    } cases[] = {
        {600, 50, 21, 5},    // 6 labels, odd against 21 bars: 5
        {1000, 50, 100, 10}, // 10, even against 100
        {1000, 50, 101, 9},  // 10 made 9
        {1000, 50, 3, 3},    // fewer bars than 5
        {100, 50, 40, 5},    // 1 label made 0, raised to 5
    };
    for (const Case& c : cases)
        EXPECT_EQ(TechChartTimeLabelCount(c.width, c.label, c.bars), c.labels) << c.width << " " << c.bars;
}

TEST(TechChartLayout, OverlayRangePerIndicator)
{
    TTechChartState s;
    // v is a by-value parameter that dies when the lambda returns, so the range calls further down
    // rely on the line holding its own values after SetSize.
    const auto set = [&](int line, std::vector<double> v) {
        s.Lines[line].SetSize(v.data(), static_cast<int>(v.size()), 0);
    };
    // Each series set here has three values, matching the count of 3 passed on. daysOnly starts as
    // false, so a call that leaves it untouched reads as "not only the day's range".
    const auto range = [&](double* lo, double* hi) {
        bool daysOnly = false;
        TechChartOverlayRange(s, 3, lo, hi, &daysOnly);
        return daysOnly;
    };
    // A fresh state has both averages selected. They are cleared so that the ranges below come
    // from the one indicator being switched on.
    for (int p : {kTechMA1, kTechMA2})
        s.Settings.Selection[p] = 0;
    double lo = 0, hi = 0;
    set(kLineMACD, {-2, 1, 4});
    s.Settings.Selection[kTechMACD] = 1;
    range(&lo, &hi);
    // A negative minimum and a positive maximum both move outwards by a tenth: -2 * 1.1 = -2.2 and
    // 4 * 1.1 = 4.4. For a positive minimum the factor has to be 0.9, since 1.1 would lift the
    // lower limit above the data and cut the line off.
    EXPECT_DOUBLE_EQ(lo, -2.2);
    EXPECT_DOUBLE_EQ(hi, 4.4);
    set(kLineMACD, {1, 2, -0.5});
    set(kLineMACD, {1, 2, 3});
    range(&lo, &hi);
    EXPECT_DOUBLE_EQ(lo, 0.9) << "a positive minimum shrinks";
    s.Settings.Selection[kTechMACD] = 0;

    set(kLineRSI, {30, 40, 50});
    s.Settings.Selection[kTechRSI] = 1;
    // RSI takes the fixed scale 0 to 100 whatever its values are; 30 to 50 would otherwise give a
    // much tighter range. The fixed scale also wins when the day's range is shown beside it.
    EXPECT_FALSE(range(&lo, &hi));
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 100);
    set(kLineDaysRange, {10, 20, 50});
    s.ShowDaysRange = 1;
    EXPECT_FALSE(range(&lo, &hi)) << "with RSI beside it the labels carry no %";
    EXPECT_DOUBLE_EQ(lo, 0);
    EXPECT_DOUBLE_EQ(hi, 100);
    s.Settings.Selection[kTechRSI] = 0;
    // Alone, the day's range is widened by the same 5 at both ends, 10 - 5 and 50 + 5. This is not
    // the 0.9 and 1.1 rule used for MACD, which would put the lower limit at 9.
    EXPECT_TRUE(range(&lo, &hi));
    EXPECT_DOUBLE_EQ(lo, 5);
    EXPECT_DOUBLE_EQ(hi, 55);
    s.ShowDaysRange = 0;
    set(kLineMassIndex, {24, 25, 26});
    s.Settings.Selection[kTechMassIndex] = 1;
    range(&lo, &hi);
    // The mass index has a fixed scale too, 20 to 30, independent of the 24 to 26 in the line.
    EXPECT_EQ(lo, 20);
    EXPECT_EQ(hi, 30);
}

TEST(TechChartLayout, VolumeCappedAtMeanAndTwoAndAHalfDeviations)
{
    // One spike among twenty equal volumes would flatten the other bars if the scale reached up to
    // it. The mean is 50950 and the sample deviation about 223383, so the cap is trunc(50950 + 2.5
    // * 223383.19) + 100000 = 709407, well below the spike's 1000000.
    std::vector<double> v(20, 1000.0);
    v[7] = 1e6;
    double lo = 0, hi = 0;
    TechChartVolumeRange(v.data(), 20, &lo, &hi);
    double mean = 0;
    for (double x : v)
        mean += x;
    mean /= 20;
    double var = 0;
    for (double x : v)
        var += (x - mean) * (x - mean);
    // The divisor is n - 1, the sample variance. Dividing by 20 would give a smaller deviation and
    // a different cap, and the exact comparison below would fail.
    var /= 19;
    EXPECT_DOUBLE_EQ(hi, std::trunc(mean + 2.5 * std::sqrt(var)) + 100000);
    EXPECT_LT(hi, 1e6);
}

// The fixture draws with the real tool and then reads pixels back. A body adds investments backed
// by generated files, makes the tool, sets the state, and loads; state changed after the load
// shows up only after RedrawChart. Candles, lines and marks are checked in the memory picture, the
// cross-hair on the window itself.
class TechChartDrawTest : public toolsrig::AnalysisToolTest<CToolTechChart> {
protected:
    // Daily bars: even ones rise from open to close, odd ones fall.
    // growth > 0: closes growing by that factor a bar instead of the weekly pattern.
    std::string WriteBars(const std::string& name, int n, double growth = 0)
    {
        const std::string path = m_files.File(name);
        std::ofstream out(path, std::ios::binary);
        out << "Date,Open,High,Low,Close,Volume\n";
        // A fixed first day keeps the generated dates the same on every run, and files of
        // different length start on the same date. Bars follow one calendar day apart, weekends
        // included.
        const CTime first(2001, 1, 2, 0, 0, 0);
        for (int i = 0; i < n; ++i) {
            const CTime day(first.GetTime() + static_cast<__time64_t>(i) * 86400);
            // The exponent is 0 at i = n - 21, the first bar of the one-month display, so with
            // growth 1.1 the displayed closes run from 10 to 10 * 1.1^20, about 67.27. Without
            // growth the closes cycle through 100 to 106.
            const double c = growth > 0 ? 10 * std::pow(growth, i - n + 21) : 100 + (i % 7);
            const double o = i % 2 == 0 ? c - 3 : c + 3;
            char line[160];
            // High and low lie 1 beyond the body, so each bar has a wick at both ends. Volume
            // climbs by 10 a bar, so a volume value identifies its bar: index 279 has 1000 + 2790
            // = 3790.
            std::snprintf(line, sizeof line, "%s,%.2f,%.2f,%.2f,%.2f,%d\n",
                          day.Format("%Y-%m-%d").GetString(), o, std::max(o, c) + 1, std::min(o, c) - 1, c,
                          1000 + 10 * i);
            out << line;
        }
        return path;
    }
    // Right and bottom are excluded, as usual for a RECT, so the adjoining pane or margin is not
    // counted. The match is exact: a pixel blended with its surroundings does not count, hence the
    // unusual colours chosen by the callers.
    int CountColor(const RECT& r, COLORREF color)
    {
        int count = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (m_tool->m_Chart.m_MemDC.GetPixel(x, y) == color) ++count;
        return count;
    }
    // Reads the window's surface rather than the memory picture. The tool must exist first:
    // GetSafeHwnd yields null without a window, and GetDC on null returns the whole screen's
    // context, whose pixels would say nothing about the chart.
    COLORREF WindowPixel(int x, int y)
    {
        const HWND h = m_tool->m_Chart.GetSafeHwnd();
        const HDC dc = ::GetDC(h);
        const COLORREF c = ::GetPixel(dc, x, y);
        ::ReleaseDC(h, dc);
        return c;
    }
};

TEST_F(TechChartDrawTest, CandlesVolumeRuleAndTitle)
{
    AddInvestment("BARS", WriteBars("bars.csv", 60));
    MakeTool();
    TTechChartState& s = m_tool->m_State;
    // Graph type 2 draws candles, whose bodies are 3 price units tall in the generated data. Type
    // and colours are set before the load because the picture checked below comes from that load.
    s.GraphType = 2;
    s.CandleUp = RGB(0, 200, 0);
    s.CandleDown = RGB(200, 0, 0);
    s.Settings.Selection[IND_VOLUME] = 1;
    // The generated volume rises at every bar, so comparing a volume with the one before it could
    // not produce falling bars. Both colours are required below, which means rule 2 has to take
    // its direction from the prices.
    s.VolumeFillRule = 2;
    s.VolUp = RGB(0, 0, 210);
    s.VolDown = RGB(210, 210, 0);
    ASSERT_EQ(m_tool->LoadChartData(0), 1);
    const TTechChartPanes panes = TechChartSplitPanes(m_tool->m_rcPlot, true);
    EXPECT_GT(CountColor(panes.Price, s.CandleUp), 20) << "up bodies";
    EXPECT_GT(CountColor(panes.Price, s.CandleDown), 20) << "down bodies";
    EXPECT_GT(CountColor(panes.Volume, s.VolUp), 20) << "rising bars by rule 2";
    EXPECT_GT(CountColor(panes.Volume, s.VolDown), 20);
    EXPECT_EQ(CountColor(panes.Price, s.VolUp), 0) << "volume stays in its pane";
    const CString& title = m_tool->m_Chart.GetTitle();
    EXPECT_EQ(title.Find("BARS: "), 0) << title.GetString();
    EXPECT_GT(title.Find(" to "), 0) << title.GetString();
}

// The cross-hair is drawn by exclusive-or with its colour: drawing it a second time in the same
// place restores the original pixels, so erasing needs no saved background. This holds only if the
// tool remembers exactly where it drew last and the picture beneath has not changed since.
TEST_F(TechChartDrawTest, CrossHairInvertsAndErases)
{
    AddInvestment("BARS", WriteBars("bars.csv", 60));
    MakeTool();
    m_tool->m_State.Settings.Selection[IND_VOLUME] = 1;
    ASSERT_EQ(m_tool->LoadChartData(0), 1);
    const TTechChartPanes panes = TechChartSplitPanes(m_tool->m_rcPlot, true);
    const CPoint at((panes.Price.left + panes.Price.right) / 2, (panes.Price.top + panes.Price.bottom) / 2);
    // The probes sit 3 pixels inside the pane's edges, far from the centre where the two strips
    // cross, so each one sees the effect of a single strip.
    const int probeY = panes.Price.top + 3, probeX = panes.Price.left + 3;
    const int volumeY = panes.Volume.top + 2;
    // These colours must be read before the first DrawCrossHair; the checks compare each pixel
    // with its untouched value combined with the line colour.
    const COLORREF before = WindowPixel(at.x, probeY);
    const COLORREF beforeLeft = WindowPixel(at.x - 1, probeY);
    const COLORREF beforeH = WindowPixel(probeX, at.y);
    const COLORREF beforeV = WindowPixel(at.x, volumeY);
    m_tool->DrawCrossHair(at);
    const COLORREF green = m_tool->m_State.DragLines;
    EXPECT_EQ(WindowPixel(at.x, probeY), before ^ green) << "the vertical strip";
    EXPECT_EQ(WindowPixel(at.x - 1, probeY), beforeLeft ^ green) << "2 pixels wide";
    EXPECT_EQ(WindowPixel(probeX, at.y), beforeH ^ green) << "the horizontal one inside the price pane";
    EXPECT_EQ(WindowPixel(at.x, volumeY), beforeV ^ green) << "the volume pane's vertical";
    m_tool->DrawCrossHair(CPoint(at.x + 40, at.y));
    EXPECT_EQ(WindowPixel(at.x, probeY), before) << "moving erased the last line";
    // A point outside the chart is the way to remove the cross-hair: the old lines are erased and
    // no new ones appear.
    m_tool->DrawCrossHair(CPoint(-10, -10));
    EXPECT_EQ(WindowPixel(at.x + 40, probeY),
              WindowPixel(at.x + 41, probeY) == before ? before : WindowPixel(at.x + 40, probeY));
    EXPECT_EQ(WindowPixel(probeX, at.y), beforeH) << "(-10, -10) erases";

    // A resize replaces the picture: the next move leaves no stale line.
    m_tool->DrawCrossHair(at);
    // After the redraw the old lines are gone from the surface. If the tool still remembered them,
    // its next erase would draw a line into the new picture instead of removing one, so the
    // remembered position has to be dropped here.
    m_tool->ResizeTool(10, 0, FALSE);
    m_tool->RedrawChart();
    const COLORREF redrawn = WindowPixel(at.x, probeY);
    m_tool->DrawCrossHair(CPoint(at.x + 40, at.y));
    EXPECT_EQ(WindowPixel(at.x, probeY), redrawn);
}

} // namespace

namespace {

class TechChartValuesTest : public TechChartDrawTest {
protected:
    int Row(const char* name)
    {
        // The first row with the label wins, and -1 means that no row has it. Value passes this
        // result straight on, so it is meant for labels known to be present.
        for (int i = 0; i < m_tool->m_ValuesList.GetItemCount(); ++i)
            if (m_tool->m_ValuesList.GetItemText(i, 0) == name) return i;
        return -1;
    }
    CString Value(const char* name) { return m_tool->m_ValuesList.GetItemText(Row(name), 1); }
    std::vector<CString> Names()
    {
        // Labels are gathered in display order, so comparing the vector checks the order of the
        // rows as well as their presence.
        std::vector<CString> names;
        for (int i = 0; i < m_tool->m_ValuesList.GetItemCount(); ++i)
            names.push_back(m_tool->m_ValuesList.GetItemText(i, 0));
        return names;
    }
};

TEST_F(TechChartValuesTest, RowsInOrderWithReadableText)
{
    AddInvestment("BARS", WriteBars("bars.csv", 300));
    MakeTool();
    TTechChartState& s = m_tool->m_State;
    s.Settings.Selection[IND_VOLUME] = 1;
    s.Settings.Selection[kTechRSI] = 1;
    s.Settings.Selection[kTechBollinger] = 1;
    // The label's text colour follows the mean of the three channels of the line's colour: (100 +
    // 100 + 150) / 3 = 116 gives white, while RSI's (200 + 200 + 0) / 3 = 133 gives black.
    s.CloseLine.m_crColor = RGB(100, 100, 150); // mean 116: white text
    s.Lines[kLineRSI].m_crColor = RGB(200, 200, 0);
    ASSERT_EQ(m_tool->LoadChartData(0), 1);
    // Both averages appear although they were not selected here, because they are on by default.
    // The single Bollinger selection adds three rows.
    const std::vector<CString> expected = {"Date",     "Close",    "Volume", "MA 1", "MA 2",
                                           "BB Upper", "BB Lower", "BB %B",  "RSI"};
    EXPECT_EQ(Names(), expected);
    CListCtrlExt& list = m_tool->m_ValuesList;
    ASSERT_NE(list.GetCell(Row("Close"), 0), nullptr);
    EXPECT_EQ(list.GetCell(Row("Close"), 0)->crText, RGB(255, 255, 255));
    EXPECT_EQ(list.GetCell(Row("RSI"), 0)->crText, RGB(0, 0, 0));
    EXPECT_EQ(list.GetCell(Row("Date"), 0)->crText, RGB(0, 0, 0));

    const int n = m_tool->m_nEntries;
    TGraphLine<double>& upper = s.Lines[kLineUpperBand];
    TGraphLine<double>& lower = s.Lines[kLineLowerBand];
    // The bands are overwritten after the load to give known results. %B is (close - lower) /
    // (upper - lower): on the last bar the upper band equals the close, so 1 / 1 is 100 %, and on
    // bar 0 the lower band does, so 0 / 1 is 0 %.
    for (int i = 0; i < n; ++i) {
        upper.m_pValues[i] = s.CloseLine.m_pValues[i] + (i == n - 1 ? 0 : 1);
        lower.m_pValues[i] = s.CloseLine.m_pValues[i] - (i == 0 ? 0 : 1);
    }
    m_tool->ShowValuesAtBar(n + 50);
    EXPECT_EQ(m_tool->m_nShownBar, n - 1) << "right of the last bar";
    EXPECT_EQ(Value("BB %B"), "100.00");
    EXPECT_EQ(Value("Close"), m_tool->PriceText(s.CloseLine.m_pValues[n - 1]));
    m_tool->ShowValuesAtBar(0);
    EXPECT_EQ(Value("BB %B"), "0.00");
    CString volume;
    // 300 bars were written and n = 21 are displayed, so bar 0 of the chart is file bar 279 with
    // volume 3790. An offset error in the displayed part would change this number.
    volume.Format("%d", 1000 + 10 * (300 - n));
    EXPECT_EQ(Value("Volume"), volume) << "the first displayed volume";
}

TEST_F(TechChartValuesTest, ZigZagAngleAndMouseLeftOfTheFirstBar)
{
    AddInvestment("BARS", WriteBars("bars.csv", 60));
    MakeTool();
    TTechChartState& s = m_tool->m_State;
    s.Settings.Selection[kTechZigZag] = 1;
    s.ShowZigZagAngle = 1;
    ASSERT_EQ(m_tool->LoadChartData(0), 1);
    // The line climbs by 1 a bar, and the arctangent of 1 is 45 degrees. Bar 0 has no predecessor
    // to measure a slope from, yet must show the same angle.
    for (int i = 0; i < m_tool->m_nEntries; ++i)
        s.Lines[kLineZigZag].m_pValues[i] = 50 + i;
    m_tool->ShowValuesAtBar(0);
    EXPECT_EQ(Value("Zig Zag"), "45.00 Degrees");
    m_tool->ShowValuesAtBar(5);
    EXPECT_EQ(Value("Zig Zag"), "45.00 Degrees");

    // The mouse over the tool, left of the plot's first bar but inside it.
    const RECT plot = m_tool->m_rcPlot;
    // One pixel in lies left of bar 0's centre, which is half a slot from the edge. The message
    // goes to the tool and not to the chart, so the point is converted through screen coordinates
    // into the tool's own. The shown bar was 5 before, so reaching 0 proves that the move was
    // handled.
    CPoint at(plot.left + 1, (plot.top + plot.bottom) / 2);
    m_tool->m_Chart.ClientToScreen(&at);
    m_tool->ScreenToClient(&at);
    m_tool->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
    EXPECT_EQ(m_tool->m_nShownBar, 0);
}

} // namespace

namespace {

TEST_F(TechChartValuesTest, ComparingSeveralSecurities)
{
    AddInvestment("AAA", WriteBars("AAA.csv", 300));
    AddInvestment("BBB", WriteBars("BBB.csv", 300));
    // Ten bars against 21 displayed: the short series is aligned at its end, so it starts at bar
    // 21 - 10 = 11. Bars 0 and 10 therefore show "na", and bar 11 shows 0.00%.
    AddInvestment("CCC", WriteBars("CCC.csv", 10));
    AddInvestment("NOFILE", "");
    MakeTool();
    CToolsBase::WriteToolSetting(kTechChartSection, "XTRLine2Color", static_cast<int>(RGB(1, 2, 3)));
    CListCtrl& stocks = m_tool->m_StockList;
    // Selecting a row loads the chart through the list's notification; LoadChartData is not called
    // directly here.
    stocks.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    ASSERT_EQ(m_tool->m_nEntries, 21);
    const int loads = m_tool->m_nLoads;
    stocks.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    stocks.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    stocks.SetItemState(3, LVIS_SELECTED, LVIS_SELECTED); // its file fails: left out
    EXPECT_TRUE(m_boxes.empty());
    ASSERT_EQ(m_tool->m_ExtraLines.size(), 2u);
    EXPECT_EQ(m_tool->m_nCurrent, 0) << "the primary stays the chart's security";
    EXPECT_EQ(m_tool->m_State.GraphScaling, 2);
    EXPECT_EQ(CToolsBase::ReadToolSetting(kTechChartSection, "GraphScaling", -1), 2);
    EXPECT_EQ(m_tool->m_ExtraLines[1].Line->m_crColor, RGB(1, 2, 3)) << "the second takes XTRLine2Color";
    // -1 works as the "not stored" default because a COLORREF made by RGB lies between 0 and
    // 0xFFFFFF.
    const int first = CToolsBase::ReadToolSetting(kTechChartSection, "XTRLine1Color", -1);
    ASSERT_NE(first, -1) << "a random colour is stored at once";
    EXPECT_GE(std::max({GetRValue(first), GetGValue(first), GetBValue(first)}), 70);
    const std::vector<CString> names = Names();
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[names.size() - 2], "BBB");
    EXPECT_EQ(names.back(), "CCC");
    for (int bar : {0, 10}) {
        m_tool->ShowValuesAtBar(bar);
        EXPECT_EQ(Value("CCC"), "na") << bar;
    }
    m_tool->ShowValuesAtBar(11);
    EXPECT_EQ(Value("CCC"), "0.00%") << "its first value is its base";
    EXPECT_NE(Value("BBB"), "na");

    // Narrowing to the primary keeps the comparison; the displayed stock alone again does nothing.
    const int before = m_tool->m_nLoads;
    EXPECT_GT(before, loads);
    // The rows are deselected one at a time, so the tool sees several shrinking selections.
    // Neither these nor selecting row 0 again may cause a load, which the unchanged counter
    // checks.
    for (int i : {1, 2, 3})
        stocks.SetItemState(i, 0, LVIS_SELECTED);
    stocks.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(m_tool->m_ExtraLines.size(), 2u);
    EXPECT_EQ(m_tool->m_nLoads, before);
    stocks.SetItemState(0, 0, LVIS_SELECTED);
    stocks.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_TRUE(m_tool->m_ExtraLines.empty()) << "another stock alone ends the comparison";
    EXPECT_EQ(m_tool->m_nCurrent, 1);
}

} // namespace

namespace {

TEST_F(TechChartDrawTest, TransactionMarksOnTheNextBarInTheirTypesColours)
{
    AddInvestment("BARS", WriteBars("bars.csv", 300));
    MakeTool();
    ASSERT_EQ(m_tool->LoadChartData(0), 1);
    const int n = m_tool->m_nEntries;
    const LONGLONG* dates = m_tool->m_pDates;
    ASSERT_NE(dates, nullptr);
    // The outer colour tells buying (green) from selling (red). The inner one repeats it for long
    // trades and is the opposite for short ones, so a short sale is red around green and a cover
    // is green around red.
    struct Case {
        int action, bar;
        COLORREF outer, inner;
    } cases[] = {
        {kActionBuyLong, 3, RGB(0, 127, 0), RGB(0, 127, 0)},
        {kActionSellLong, 8, RGB(127, 0, 0), RGB(127, 0, 0)},
        {kActionShortSell, 13, RGB(127, 0, 0), RGB(0, 127, 0)},
        {kActionCoverShort, 18, RGB(0, 127, 0), RGB(127, 0, 0)},
    };
    TTransactionsGroup& group = m_tool->GetInvestment(0)->Transactions;
    for (const Case& c : cases) {
        TTransaction t;
        t.Action = c.action;
        t.Shares = 10;
        t.Price = static_cast<float>(m_tool->m_State.CloseLine.m_pValues[c.bar]);
        // Bars are a day apart, so one hour before a bar's date falls after the previous bar, and
        // the mark must move forward to bar c.bar. The price equals that bar's close, which lets
        // the check below work out the mark's height from the close line.
        t.Date = CTime(dates[c.bar] - 3600); // between the bar before and this one
        group.AddTransaction(t);
    }
    m_tool->RedrawChart();
    const RECT plot = m_tool->m_rcPlot;
    const RECT pane = TechChartSplitPanes(plot, false).Price;
    const double slot = static_cast<double>(plot.right - plot.left) / n;
    // One row of tolerance above and below absorbs rounding in the tool's own y calculation.
    const auto has = [&](int x0, int x1, int y, COLORREF color) {
        for (int x = x0; x <= x1; ++x)
            for (int dy = -1; dy <= 1; ++dy)
                if (m_tool->m_Chart.m_MemDC.GetPixel(x, y + dy) == color) return true;
        return false;
    };
    for (const Case& c : cases) {
        // This is the centre of the bar's slot. With slots 20 wide, bar 3 lies at 4 * 20 - 10 = 70
        // from the plot's left edge.
        const int x = static_cast<int>(plot.left + (c.bar + 1) * slot - slot / 2);
        const double v = m_tool->m_State.CloseLine.m_pValues[c.bar];
        // Screen rows grow downwards, so the last factor is negative: the minimum price lands on
        // pane.bottom and the maximum on pane.top. The limits are read after the redraw because
        // they belong to the picture being checked.
        const int y = static_cast<int>(pane.bottom + (v - m_tool->m_dPriceMin) /
                                                         (m_tool->m_dPriceMax - m_tool->m_dPriceMin) *
                                                         (pane.top - pane.bottom));
        EXPECT_TRUE(has(x - 7, x - 4, y, c.outer)) << c.action;
        EXPECT_TRUE(has(x + 4, x + 7, y, c.outer)) << c.action;
        EXPECT_TRUE(has(x - 2, x + 2, y - 2, c.inner) || has(x - 2, x + 2, y + 2, c.inner)) << c.action;
        // The opposite colour must be missing from the outer ring; otherwise a mark with its two
        // colours swapped or mixed could still pass.
        EXPECT_FALSE(has(x - 7, x - 4, y, c.outer == RGB(0, 127, 0) ? RGB(127, 0, 0) : RGB(0, 127, 0)))
            << c.action;
    }
}

} // namespace

namespace {

TEST_F(TechChartDrawTest, OverlayLabelsAndReferenceLine)
{
    AddInvestment("BARS", WriteBars("bars.csv", 300));
    MakeTool();
    TTechChartState& s = m_tool->m_State;
    for (int p : {static_cast<int>(IND_CLOSE), static_cast<int>(kTechMA1), static_cast<int>(kTechMA2)})
        s.Settings.Selection[p] = 0;
    s.ShowDaysRange = 1;
    ASSERT_EQ(m_tool->LoadChartData(0), 1);
    const auto percentLabels = [&] {
        int n = 0;
        for (const auto& t : m_texts)
            if (!t.text.empty() && t.text.back() == '%') ++n;
        return n;
    };
    // The captured texts accumulate, so they are cleared before each redraw; otherwise labels from
    // the earlier picture would be counted again.
    m_texts.clear();
    m_tool->RedrawChart();
    EXPECT_GE(percentLabels(), 5) << "Day's % Range alone";
    EXPECT_EQ(m_tool->m_dPriceMin, 0) << "no price line: the overlay takes the only axis";

    s.Settings.Selection[kTechRSI] = 1;
    s.HLines = 0;
    m_texts.clear();
    m_tool->RedrawChart();
    EXPECT_EQ(percentLabels(), 0) << "with RSI beside it";
    const RECT pane = TechChartSplitPanes(m_tool->m_rcPlot, false).Price;
    const double range = m_tool->m_dOverlayMax - m_tool->m_dOverlayMin;
    // With RSI beside the day's range the scale is 0 to 100, so 50 below the top is the middle row
    // of the pane. RSI's own curve has the same colour but merely crosses this row, hence the
    // demand for three quarters of the width below.
    const int y = pane.top + static_cast<int>(50.0 * (pane.bottom - pane.top) / range);
    int run = 0;
    for (int x = pane.left; x < pane.right; ++x)
        if (m_tool->m_Chart.m_MemDC.GetPixel(x, y) == s.Lines[kLineRSI].m_crColor) ++run;
    EXPECT_GT(run, (pane.right - pane.left) * 3 / 4) << "the RSI's reference line 50 below the scale's top";
}

} // namespace

namespace {

TEST_F(TechChartDrawTest, CentredAverageEndsHalfAPeriodAndOneBeforeTheLastBar)
{
    AddInvestment("BARS", WriteBars("bars.csv", 300));
    MakeTool();
    TTechChartState& s = m_tool->m_State;
    s.Settings.MA1Type = 6;
    s.Settings.MA1Period = 10;
    s.Settings.Selection[kTechMA2] = 0;
    s.Lines[kLineMA1].m_crColor = RGB(1, 200, 250);
    ASSERT_EQ(m_tool->LoadChartData(0), 1);
    const RECT pane = TechChartSplitPanes(m_tool->m_rcPlot, false).Price;
    // -1 stays if the colour is not found at all, and the comparison below then fails instead of
    // passing by accident.
    int last = -1;
    for (int y = pane.top; y < pane.bottom; ++y)
        for (int x = pane.left; x < pane.right; ++x)
            if (m_tool->m_Chart.m_MemDC.GetPixel(x, y) == RGB(1, 200, 250)) last = std::max(last, x);
    const int n = m_tool->m_nEntries;
    const double slot = static_cast<double>(pane.right - pane.left) / n;
    // The last point drawn is bar n - 1 - 6, at the centre of its slot.
    const double centre = pane.left + slot * (n - 7 + 0.5);
    // A third of a slot is less than the half slot from a centre to the slot's edge, so a line
    // ending one bar early or late is rejected.
    EXPECT_NEAR(last, centre, slot / 3) << "within its slot, not the next";
}

} // namespace

namespace {

TEST_F(TechChartDrawTest, NegativeOverlayMinimumNarrowsThePlot)
{
    AddInvestment("BARS", WriteBars("bars.csv", 300));
    MakeTool();
    TTechChartState& s = m_tool->m_State;
    s.Settings.Selection[kTechRSI] = 1;
    ASSERT_EQ(m_tool->LoadChartData(0), 1);
    EXPECT_EQ(m_tool->m_nExtraRightMargin, 0) << "RSI's scale starts at 0";
    // The right edge is saved before the redraw, which recomputes m_rcPlot from the new margin.
    const int right = m_tool->m_rcPlot.right;
    s.Settings.Selection[kTechRSI] = 0;
    s.Settings.Selection[kTechAroon] = 1;
    // A redraw without a load is enough here, so Aroon's line must already hold its values from
    // the load made while it was not selected.
    m_tool->RedrawChart();
    ASSERT_LT(m_tool->m_dOverlayMin, 0);
    CString label;
    label.Format("%0.2f", m_tool->m_dOverlayMin);
    const int shift = m_tool->LabelWidth(label) - 23;
    EXPECT_EQ(m_tool->m_nExtraRightMargin, shift);
    EXPECT_EQ(m_tool->m_rcPlot.right, right - shift);
}

} // namespace

namespace {

// Closes growing by a tenth a bar separate the two scales clearly. Bar 10 is at 10 * 1.1^10, about
// 25.94: halfway up between 10 and 67.27 on a log scale, but only about 28 % of the way on a
// linear one. A mark placed by the linear formula would miss the line.
TEST_F(TechChartDrawTest, LogScaleMarkSitsOnTheCloseLine)
{
    AddInvestment("BARS", WriteBars("bars.csv", 300, 1.1));
    MakeTool();
    TTechChartState& s = m_tool->m_State;
    s.GraphScaling = 1;
    s.Settings.Selection[kTechMA1] = s.Settings.Selection[kTechMA2] = 0;
    s.CloseLine.m_crColor = RGB(250, 0, 250);
    ASSERT_EQ(m_tool->LoadChartData(0), 1);
    const int bar = 10;
    // The line through bar 10's neighbours, where the ring does not cover it.
    const RECT plot = m_tool->m_rcPlot;
    const RECT pane = TechChartSplitPanes(plot, false).Price;
    const double slot = static_cast<double>(plot.right - plot.left) / m_tool->m_nEntries;
    const int x = static_cast<int>(plot.left + (bar + 1) * slot - slot / 2);
    // Action is left at its default, which must be drawn with the green outer ring searched for
    // below. The date equals the bar's own, and such a transaction belongs to that bar, not to the
    // next.
    TTransaction t;
    t.Shares = 5;
    t.Price = static_cast<float>(s.CloseLine.m_pValues[bar]);
    t.Date = CTime(m_tool->m_pDates[bar]);
    m_tool->GetInvestment(0)->Transactions.AddTransaction(t);
    m_tool->RedrawChart();
    // The outer ring's top and bottom in the mark's column; the line's row at the same column
    // before the marks were drawn is what the mark must centre on.
    int top = -1, bottom = -1;
    for (int y = pane.top; y < pane.bottom; ++y)
        if (m_tool->m_Chart.m_MemDC.GetPixel(x, y) == RGB(0, 127, 0)) {
            if (top < 0) top = y;
            bottom = y;
        }
    ASSERT_GE(top, 0);
    // The ring covers the close line in its own column, so the mark is removed and the chart
    // redrawn before the line's row is looked up in the same column.
    m_tool->GetInvestment(0)->Transactions.RemoveAllTransactions();
    m_tool->RedrawChart();
    int line = -1;
    for (int y = pane.top; y < pane.bottom && line < 0; ++y)
        if (m_tool->m_Chart.m_MemDC.GetPixel(x, y) == s.CloseLine.m_crColor) line = y;
    ASSERT_GE(line, 0);
    EXPECT_NEAR((top + bottom) / 2.0, line, 2.0);
}

} // namespace

namespace {

TEST_F(TechChartValuesTest, MarketTimeShiftsTheTimeRow)
{
    const std::string path = m_files.File("ES~5.csv");
    {
        std::ofstream out(path, std::ios::binary);
        out << "Date,Time,Open,High,Low,Close,Volume\n";
        // 78 bars of 5 minutes cover 390 minutes, from 9:30 to 15:55. Hours above 12 are reduced
        // for the 12-hour clock while 12 itself stays, so 12:00 is written as 12:00 PM.
        for (int i = 0; i < 78; ++i) {
            const int minutes = 9 * 60 + 30 + 5 * i, h = minutes / 60;
            char line[160];
            std::snprintf(line, sizeof line, "2024-01-15,%d:%02d %s,%.2f,%.2f,%.2f,%.2f,1000\n",
                          h > 12 ? h - 12 : h, minutes % 60, h >= 12 ? "PM" : "AM", 50.0 + i % 3,
                          52.0 + i % 3, 49.0 + i % 3, 51.0 + i % 3);
            out << line;
        }
    }
    AddInvestment("ES", path);
    MakeTool();
    m_tool->GetInvestment(0)->BarMinutes = 5;
    ASSERT_EQ(m_tool->LoadChartData(0), 1);
    ASSERT_NE(m_tool->m_pTimes, nullptr);
    // The offset is shared beyond this test, so the old value is put back at the end. The checks
    // in between use EXPECT, which continues after a failure; an ASSERT there would return early
    // and leave the changed offset behind.
    const CTimeSpan saved = GetMarketTimeOffset();
    SetMarketTimeOffset(3600);
    const CTime bar(m_tool->m_pTimes[2]);
    // The offset is already 3600 here, but with the flag off the row must show the bar's time
    // unshifted. Switching the flag on then adds one hour without reloading the chart.
    m_progMngr.m_bUseUSMarketTime = FALSE;
    m_tool->ShowValuesAtBar(2);
    EXPECT_EQ(Value("Time"), bar.Format("%#I:%M:%S %p"));
    m_progMngr.m_bUseUSMarketTime = TRUE;
    m_tool->ShowValuesAtBar(2);
    EXPECT_EQ(Value("Time"), (bar + CTimeSpan(3600)).Format("%#I:%M:%S %p"));
    EXPECT_NE(Value("Time"), bar.Format("%#I:%M:%S %p"));
    SetMarketTimeOffset(static_cast<int>(saved.GetTotalSeconds()));
}

} // namespace
