// The volatility analysis tool over generated price files.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/WinMessages.h"
#include "servers/zevatools/ZEVAToolsResource.h"
#include "servers/zevatools/tests/AnalysisToolRig.h"
#include "servers/zevatools/tools/ToolVolatilityAnalysis.h"
#include "uilib/MenuExt.h"

namespace {

using toolsrig::AnalysisToolTest;

// Supplies price files with a known pattern and a simulated hover, so that the tests can work out
// by hand which day and span a cell must show.
class ToolVolatilityAnalysisTest : public AnalysisToolTest<CToolVolatilityAnalysis> {
protected:
    // Bars whose ranges vary, so that every row spreads over 0 .. 100.
    std::string WriteBars(const std::string& name, int n)
    {
        std::vector<double> closes(static_cast<size_t>(n));
        // The term i * 7 % 5 runs through 0, 2, 4, 1, 3, and the small drift keeps closes of
        // different cycles from being equal.
        for (int i = 0; i < n; ++i)
            closes[static_cast<size_t>(i)] = 50 + (i * 7 % 5) + 0.01 * i;
        const std::string path = m_files.File(name);
        std::ofstream out(path, std::ios::binary);
        out << "Date,Open,High,Low,Close,Volume\n";
        const CTime first(2001, 1, 2, 0, 0, 0);
        for (int i = 0; i < n; ++i) {
            const double c = closes[static_cast<size_t>(i)];
            const CTime day(first.GetTime() + static_cast<__time64_t>(i) * 86400);
            char line[160];
            // High minus low is 1.5 plus 0, 3, 2 or 1 in turn. The volume is 1000 plus the bar's
            // index, so a volume shown by the tool tells which bar it came from.
            std::snprintf(line, sizeof line, "%s,%.4f,%.4f,%.4f,%.4f,%d\n",
                          day.Format("%Y-%m-%d").GetString(), c, c + 1 + (i * 3 % 4), c - 0.5, c, 1000 + i);
            out << line;
        }
        return path;
    }
    // Sets the hovered cell directly and sends the message of a mouse move over the plot. The
    // value 12.345 is made up, so a cell showing it took it from the hover and not from the
    // matrix.
    void Hover(int column, int row)
    {
        m_tool->m_Plot.m_Hover.nColumn = column;
        m_tool->m_Plot.m_Hover.nRow = row;
        m_tool->m_Plot.m_Hover.dValue = 12.345;
        m_tool->SendMessage(UM_CONTROLMOUSEMOVE, static_cast<WPARAM>(m_tool->m_Plot.GetDlgCtrlID()), 0);
    }
};

// The first 21 entries only open the spans, so 25 entries leave 25 - 21 = 4 days. The refused file
// is shown first, which also checks that a later good file replaces the message.
TEST_F(ToolVolatilityAnalysisTest, TwentyFiveEntriesGiveFourDaysAndTwentyFourAreRefused)
{
    AddInvestment("FULL", WriteBars("full.csv", 25));
    AddInvestment("SHORT", WriteBars("short.csv", 24));
    MakeTool();
    Show("SHORT");
    EXPECT_EQ(m_tool->m_strMessage, "Analysis requires a\nminimum of 25 entries\nOnly 24 entries loaded");
    EXPECT_EQ(LastColorOf("Only 24 entries loaded"), kToolFailureColor);
    EXPECT_EQ(m_tool->m_nShown, 0);
    Show("FULL");
    EXPECT_EQ(m_tool->m_nShown, 4);
    int size = 0, columns = 0;
    TRange<int> range;
    ASSERT_NE(m_tool->m_Calc.GetVolatilityMatrix(&size, &columns, &range), nullptr);
    // The size counts cells, not rows: 16 spans times 4 days is 64.
    EXPECT_EQ(size, 64);
    EXPECT_EQ(m_tool->m_Plot.m_nRows, 16);
    EXPECT_EQ(m_tool->m_Plot.m_nColumns, 4);
}

TEST_F(ToolVolatilityAnalysisTest, TheSpinPicksTheOverlayRowAndTheVolatilityCellFollowsIt)
{
    AddInvestment("FULL", WriteBars("full.csv", 200));
    MakeTool();
    Show("FULL");
    ASSERT_EQ(m_tool->m_nShown, 150);
    int size = 0, columns = 0;
    TRange<int> range;
    const double* matrix = m_tool->m_Calc.GetVolatilityMatrix(&size, &columns, &range);
    // Rows start at a span of 5 days, so row 15 is span 20, the one chosen at the start.
    EXPECT_EQ(m_tool->m_pShownRow, matrix + 15 * columns);
    m_tool->m_Spin.SetPos(12);
    // The message carries just the control's identifier, so the new position has to be set before
    // it is sent.
    m_tool->SendMessage(UM_SPINDELTA, static_cast<WPARAM>(m_tool->m_Spin.GetIdentifier()), 0);
    // Span 12 lies in row 12 - 5 = 7.
    EXPECT_EQ(m_tool->m_pShownRow, matrix + 7 * columns);
    EXPECT_EQ(CToolsBase::ReadToolSetting("VolatilityAnalysis", "Span", 0), 12);
    // Row 2 hovered, the "Volatility" cell shows span 12's value of that day.
    Hover(3, 2);
    CString expected;
    expected.Format("%0.2f%%", matrix[7 * columns + 3]);
    EXPECT_EQ(m_tool->GetValueText(11), expected);
    EXPECT_EQ(m_tool->GetValueText(2), "7 Days");
    EXPECT_EQ(m_tool->GetValueText(3), "12.35%");
    EXPECT_EQ(m_tool->GetValueText(1), "na");
    // The newest 171 of 200 bars are loaded and the first 21 of them open the spans: day 3 is bar 53.
    EXPECT_EQ(m_tool->GetValueText(9), "1,053");
    // A point three characters before the end means two decimals; below, five characters mean
    // four.
    EXPECT_EQ(m_tool->GetValueText(5).Find('.'), m_tool->GetValueText(5).GetLength() - 3);
}

TEST_F(ToolVolatilityAnalysisTest, OverTheCounterAndForexShowFourDecimalsAndTheSameFileIsNotReloaded)
{
    AddInvestment("ABC.OB", WriteBars("otc.csv", 60));
    AddInvestment("PLAIN", WriteBars("plain.csv", 60));
    MakeTool();
    Show("ABC.OB");
    Hover(0, 0);
    const CString otc = m_tool->GetValueText(5);
    EXPECT_EQ(otc.Find('.'), otc.GetLength() - 5) << otc.GetString();
    Show("PLAIN");
    Hover(0, 0);
    const CString plain = m_tool->GetValueText(5);
    EXPECT_EQ(plain.Find('.'), plain.GetLength() - 3) << plain.GetString();
    // A marker that no load of 60 bars would produce: if it survives, the second showing left the
    // results alone.
    m_tool->m_nShown = 77;
    Show("PLAIN");
    EXPECT_EQ(m_tool->m_nShown, 77);
}

TEST_F(ToolVolatilityAnalysisTest, MissingHighsAndLowsAreNoIndexWithoutItsType)
{
    {
        // The block closes the stream, so that the rows are on disk before the tool reads the
        // file.
        std::ofstream out(m_files.File("closes.csv"), std::ios::binary);
        out << "Date,Close\n";
        const CTime first(2001, 1, 2, 0, 0, 0);
        for (int i = 0; i < 40; ++i)
            out << CTime(first.GetTime() + static_cast<__time64_t>(i) * 86400).Format("%Y-%m-%d").GetString()
                << "," << 100 + i << "\n";
    }
    AddInvestment("CLOSES", m_files.File("closes.csv"));
    MakeTool();
    Show("CLOSES");
    // 40 entries pass the minimum of 25, so the failure comes from the analysis, which lacks highs
    // and lows, and not from the entry count.
    EXPECT_EQ(m_tool->m_strMessage, "Error Analyzing Data\nFailed to Perform Complex Volatility Analysis");
    EXPECT_EQ(LastColorOf("Error Analyzing Data"), kToolFailureColor);
    EXPECT_EQ(m_tool->m_nShown, 0);
}

TEST_F(ToolVolatilityAnalysisTest, TheContextMenuLacksAddToPortfolio)
{
    AddInvestment("FULL", WriteBars("full.csv", 60));
    MakeTool();
    Show("FULL");
    CMenuExt menu(&m_tool->m_MenuStyle, FALSE);
    ASSERT_TRUE(menu.LoadMenu(IDR_TOOLS_POPUP));
    CMenuExt* popup = menu.GetSubMenu(0);
    ASSERT_NE(popup, nullptr);
    // The item must be there at first, or its absence after the message would prove nothing.
    ASSERT_NE(::GetMenuState(popup->GetSafeHmenu(), ID_TOOL_ADD_TO_PORTFOLIO, MF_BYCOMMAND),
              static_cast<UINT>(-1));
    // The handler gets the popup by pointer and edits it in place, so the same menu handle is
    // examined afterwards.
    m_tool->SendMessage(UM_PREPAREPOPUPMENU, reinterpret_cast<WPARAM>(popup), 0);
    EXPECT_EQ(::GetMenuState(popup->GetSafeHmenu(), ID_TOOL_ADD_TO_PORTFOLIO, MF_BYCOMMAND),
              static_cast<UINT>(-1));
}

} // namespace
