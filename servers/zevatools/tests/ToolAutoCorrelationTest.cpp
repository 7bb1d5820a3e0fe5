/*
 * Drives the autocorrelation tool through a real window, with generated price files standing
 * behind each symbol. SetUp writes the files, registers the investments and creates the tool, so a
 * test starts from a tool that has loaded no symbol yet. A test then selects a symbol with Show
 * and reads what the load left behind: state fields, pixels of the graph's memory bitmap, texts
 * recorded in m_texts, or calls recorded by the fake slider. Since m_texts keeps growing, tests
 * clear it before the step whose drawing they check. Some tests overwrite the coefficients and
 * call DrawGraph themselves to reach curves that the wave data would not give.
 */
#include "servers/zevatools/tools/ToolAutoCorrelation.h"

#include <gtest/gtest.h>

#include "interfaces/_DQXSlider.h"
#include "servers/zevatools/tests/AnalysisToolRig.h"
#include "servers/zevatools/tools/AutoCorrelationMath.h"

using namespace toolsrig;

namespace {

// The bar counts in the symbols sit on the limits under test: 199 bars are refused and 200 are
// accepted, while 1001 shows how odd counts round down.
class AutoCorrelationTest : public AnalysisToolTest<CToolAutoCorrelation> {
protected:
    void SetUp() override
    {
        AnalysisToolTest::SetUp();
        AddInvestment("S199", WritePrices("s199.csv", Wave(199, 20)));
        AddInvestment("A200", WritePrices("a200.csv", Wave(200, 20)));
        AddInvestment("B1001", WritePrices("b1001.csv", Wave(1001, 20)));
        AddInvestment("I200", WriteIntraday("i200.csv", Wave(200, 20)));
        AddFailingInvestments();
        MakeTool();
    }
    // Bars a minute apart on one day: a file with a time column is intraday data.
    std::string WriteIntraday(const std::string& name, const std::vector<double>& closes)
    {
        // The file goes into m_files, the same place the rig keeps its own, and the caller gets
        // the full path to register.
        const std::string path = m_files.File(name);
        std::ofstream out(path, std::ios::binary);
        out << "Date,Time,Open,High,Low,Close,Volume\n";
        for (size_t i = 0; i < closes.size(); ++i) {
            // Minutes count up from 09:00, so bar 199 is stamped 12:19. Up to 900 closes fit in
            // the day, the last at 23:59; one more would give hour 24. Open, high, low and close
            // are equal, so the close alone shapes the data.
            char line[160];
            std::snprintf(line, sizeof line, "2001-01-02,%02d:%02d,%.6f,%.6f,%.6f,%.6f,1000\n",
                          static_cast<int>(9 + i / 60), static_cast<int>(i % 60), closes[i], closes[i],
                          closes[i], closes[i]);
            out << line;
        }
        return path;
    }
    // Text of the tool's details control, where the hover line appears; it is empty until a hover
    // writes to it.
    std::string Details()
    {
        CString text;
        m_tool->m_Details.GetWindowText(text);
        return text.GetString();
    }
    // The last range the tool gave its slider.
    std::pair<long, long> SliderRange()
    {
        // Reads the calls recorded by the fake control behind the slider window. The pair {-1, -1}
        // means that there is no fake control or that no range was set, and no test expects it as
        // a range.
        CFakeQXControl* slider = CFakeQXControl::FromWindow(m_tool->m_Slider.m_hWnd);
        if (!slider) return {-1, -1};
        // Searched from the newest call back, because loading a second symbol sets the range again
        // and the earlier call stays in the list.
        for (auto it = slider->m_calls.rbegin(); it != slider->m_calls.rend(); ++it)
            if (it->id == DISPID_QXSLIDER_SetRange && it->args.size() == 2)
                return {it->args[0].lVal, it->args[1].lVal};
        return {-1, -1};
    }
    // The graph's client area less its margin on each side. Pixel checks use it to tell the
    // curve's area from the margin around it.
    CRect Inner()
    {
        CRect inner;
        m_tool->m_Graph.GetClientRect(&inner);
        inner.DeflateRect(m_tool->m_Graph.m_nMargin, m_tool->m_Graph.m_nMargin);
        return inner;
    }
};

} // namespace

TEST_F(AutoCorrelationTest, EveryFailureIsNamedInTheGraphInItsColour)
{
    // Checked before the first Show, while the graph still asks for a symbol.
    EXPECT_EQ(LastColorOf(kToolSelectSymbol), RGB(0, 212, 255));
    // The order matters. A200 comes first and leaves 200 closes in the graph, and S199 comes last
    // so that the checks after the loop see the state left by insufficient data. A null text marks
    // the symbol that has to load.
    const struct {
        const char* symbol;
        const char* text;
    } cases[] = {{"A200", nullptr},
                 {"NOFILE", "No Data File Specified"},
                 {"GONE", "Cannot Find Data File"},
                 {"BAD", "Failed to Load Data"},
                 {"S199", "Insufficient Data"}};
    for (const auto& c : cases) {
        // Without this, back() could return a message drawn for the previous symbol.
        m_texts.clear();
        Show(c.symbol);
        SCOPED_TRACE(c.symbol);
        if (!c.text) {
            EXPECT_EQ(m_tool->m_bLoaded, 1);
            continue;
        }
        // Guards back(), which is undefined on an empty container.
        ASSERT_FALSE(m_texts.empty());
        EXPECT_EQ(m_texts.back().text, c.text);
        EXPECT_EQ(m_texts.back().color, RGB(127, 0, 0));
    }
    // Insufficient data keeps the graph's previous closes and ignores the mouse.
    EXPECT_EQ(m_tool->m_Graph.m_nCloses, 200);
    m_tool->SendMessage(UM_CONTROLMOUSEMOVE, 0, 0);
    EXPECT_EQ(Details(), "");
}

TEST_F(AutoCorrelationTest, TheHistorySetsWindowMaximumLagSliderAndLagCount)
{
    Show("A200");
    EXPECT_EQ(m_tool->m_nMaxLag, 100);
    // The range runs from a tenth to half of the bar count, rounded down: 200 bars give 20 to 100,
    // and 1001 bars give 100 to 500.
    EXPECT_EQ(SliderRange(), (std::pair<long, long>{20, 100}));
    EXPECT_EQ(m_tool->m_nLags, 50);
    EXPECT_EQ(m_tool->m_Graph.m_nLags, 50);
    Show("B1001");
    EXPECT_EQ(m_tool->m_nMaxLag, 500);
    EXPECT_EQ(SliderRange(), (std::pair<long, long>{100, 500}));
    // 50 is kept: it is below the new maximum.
    EXPECT_EQ(m_tool->m_nLags, 50);
    // Stands in for a slider move by calling the handler directly; it has to reach the graph as
    // well as the tool.
    m_tool->OnLagPosition(120);
    EXPECT_EQ(m_tool->m_Graph.m_nLags, 120);
    // 120 is not below 100: a 200-bar file starts again at half its maximum.
    Show("A200");
    EXPECT_EQ(m_tool->m_nLags, 50);
    EXPECT_EQ(m_tool->m_Graph.m_nLags, 50);
}

TEST_F(AutoCorrelationTest, AFirstLoadOfALongFileStartsAtAQuarterOfItsBars)
{
    // No earlier lag count exists to be kept here, unlike in the test above, so the start value is
    // 1001 / 4 = 250, which is also half the maximum of 500.
    Show("B1001");
    EXPECT_EQ(m_tool->m_nLags, 250);
    EXPECT_EQ(m_tool->m_Graph.m_nCloses, 1001);
}

TEST_F(AutoCorrelationTest, TheMouseWritesTheLagUnderItClampedToTheCurve)
{
    Show("A200");
    // The x coordinate travels in a 16-bit word, so -20 arrives as 65516 unless it is read back as
    // signed. Read as unsigned it would lie right of the curve and give the last lag instead of
    // lag 0.
    m_tool->m_Graph.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(static_cast<WORD>(-20), 10));
    EXPECT_EQ(Details(), "0 Day Lag is  +100.00% Correlated");
    m_tool->m_Graph.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5000, 10));
    // With 50 lags the last one is 49. The expected text is built from the graph's own
    // coefficient, so the next check compares the start with a literal.
    EXPECT_EQ(Details(), FormatLagText(49, m_tool->m_Graph.GetCorrelation(49), FALSE).GetString());
    EXPECT_EQ(Details().rfind("49 Day Lag is  ", 0), 0u);
}

TEST_F(AutoCorrelationTest, IntradayDataNamesBarsInTheHoverText)
{
    Show("I200");
    ASSERT_EQ(m_tool->m_bLoaded, 1);
    // Goes to the tool itself with lag 0 in the first parameter, skipping the graph's conversion
    // from pixels.
    m_tool->SendMessage(UM_CONTROLMOUSEMOVE, 0, 0);
    EXPECT_EQ(Details(), "0 Bar Lag is  +100.00% Correlated");
}

TEST_F(AutoCorrelationTest, TheCurveIsGreenAndTheZeroLineRedAtZero)
{
    Show("A200");
    CAutoCorrelationWnd& graph = m_tool->m_Graph;
    const CRect inner = Inner();
    // Starts at 1, the largest possible correlation, and falls to the smallest coefficient; the y
    // position of zero depends on it.
    double minimum = 1;
    for (int k = 0; k < graph.m_nLags; ++k)
        minimum = std::min(minimum, graph.m_pCoefs[k]);
    // Zero lies within the curve's range only when some coefficient is negative; otherwise the
    // pixel checks below would prove nothing.
    ASSERT_LT(minimum, 0);
    const int y0 = CorrelationToY(0.0, minimum, inner.top, inner.bottom);
    // Sampled three pixels outside the inner rectangle, in the margin, where the zero line runs on
    // and the curve cannot hide it.
    EXPECT_EQ(graph.m_MemDC.GetPixel(inner.left - 3, y0), RGB(255, 0, 0));
    EXPECT_EQ(graph.m_MemDC.GetPixel(inner.right + 3, y0), RGB(255, 0, 0));
    // Lag 0 correlates fully: the curve starts at the top of the inner rectangle.
    EXPECT_EQ(graph.m_MemDC.GetPixel(inner.left, inner.top), RGB(0, 255, 0));
}

TEST_F(AutoCorrelationTest, WithEveryCoefficientOneCurveAndZeroLineLieOnTheBottomEdge)
{
    Show("A200");
    CAutoCorrelationWnd& graph = m_tool->m_Graph;
    // DrawGraph uses the coefficients as they stand, so they can be replaced in place. With all of
    // them at 1.0, the span from the minimum to 1 is 0, which no scaling can divide by.
    for (int k = 0; k < graph.m_nLags; ++k)
        graph.m_pCoefs[k] = 1.0;
    graph.DrawGraph();
    const CRect inner = Inner();
    // Counts over the inner rectangle and its margins, so a curve drawn at a wrong height would be
    // found too.
    int green = 0;
    for (int y = 0; y < inner.bottom + graph.m_nMargin; ++y)
        for (int x = 0; x < inner.right + graph.m_nMargin; ++x)
            if (graph.m_MemDC.GetPixel(x, y) == RGB(0, 255, 0)) ++green;
    EXPECT_EQ(green, 0); // under the zero line, drawn over it
    for (int x : {inner.left - 5, inner.left, inner.CenterPoint().x, inner.right + 4})
        EXPECT_EQ(graph.m_MemDC.GetPixel(x, inner.bottom), RGB(255, 0, 0)) << x;
}

TEST_F(AutoCorrelationTest, TheRangeTextNamesTheLargestCoefficientFirst)
{
    Show("A200");
    CAutoCorrelationWnd& graph = m_tool->m_Graph;
    // Lag 7 holds the only negative value: -0.125 is written as -12.5%, and 1.0 as 100% without
    // decimals. The 0.5 elsewhere lies between the two and must not show up in the text.
    for (int k = 0; k < graph.m_nLags; ++k)
        graph.m_pCoefs[k] = k == 0 ? 1.0 : k == 7 ? -0.125 : 0.5;
    m_texts.clear();
    graph.DrawGraph();
    EXPECT_TRUE(Drew("Correlation Range: 100% to -12.5%"));
    EXPECT_TRUE(Drew("Lag Range: 0 to 49"));
}

TEST_F(AutoCorrelationTest, APortfolioNoticeReloadsOnlyForAChangedFile)
{
    Show("A200");
    m_texts.clear();
    m_tool->SendMessage(UM_PORTFOLIOCHANGED, 0, 0);
    // Drawing the graph writes this text, so its absence after the clear shows that the notice
    // caused no redraw for an unchanged file.
    EXPECT_FALSE(Drew("Lag Range: 0 to 49"));
    EXPECT_EQ(m_tool->m_bLoaded, 1);
}
