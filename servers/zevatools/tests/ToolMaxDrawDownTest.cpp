#include "servers/zevatools/tools/ToolMaxDrawDown.h"

#include <gtest/gtest.h>

#include "foundation/base/NumberFormat.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "servers/zevatools/tests/AnalysisToolRig.h"

using namespace toolsrig;

namespace {

// Daily closes from 2 January 2001, one level per calendar month: January, then February to June.
std::vector<double> MonthlyLevels(const std::vector<double>& levels)
{
    const int days[] = {30, 28, 31, 30, 31, 5};
    std::vector<double> closes;
    for (size_t m = 0; m < levels.size(); ++m)
        closes.insert(closes.end(), static_cast<size_t>(days[m]), levels[m]);
    return closes;
}

class MaxDrawDownTest : public AnalysisToolTest<CToolMaxDrawDown> {
protected:
    void SetUp() override
    {
        AnalysisToolTest::SetUp();
        // February to June move by 2 %, -1 %, 3 % and -4 %.
        AddInvestment("SWING",
                      WritePrices("swing.csv", MonthlyLevels({100, 100, 102, 100.98, 104.0094, 99.849024})));
        AddInvestment("FLAT", WritePrices("flat.csv", MonthlyLevels({50, 50, 50, 50, 50, 50})));
        AddFailingInvestments();
        MakeTool();
    }
    std::string Cell(int row, int column) const
    {
        return m_tool->m_List.GetItemText(row, column).GetString();
    }
    COLORREF CellColor(int row, int column) { return m_tool->m_List.GetCell(row, column)->crText; }
};

} // namespace

TEST_F(MaxDrawDownTest, ListsTheMonthlyStatisticsAndTheRisk)
{
    m_progMngr.m_bUseDataFeedPriceFormat = 0;
    Show("SWING");
    ASSERT_EQ(m_tool->m_List.GetItemCount(), 4);
    EXPECT_EQ(Cell(0, 0), "Avg Monthly Return  ");
    EXPECT_EQ(Cell(3, 0), "Potential Monthly Max DrawDown  ");
    EXPECT_EQ(Cell(3, 2), "10.954%  ");
    EXPECT_EQ(Cell(3, 1), "10.938  ");
    EXPECT_EQ(CellColor(3, 2), RGB(255, 0, 0));
    EXPECT_EQ(Cell(1, 2), "0.075%  ");
    EXPECT_EQ(m_tool->m_RiskBar.GetPos(), 10);

    // A second load rewrites the rows in place.
    Show("FLAT");
    ASSERT_EQ(m_tool->m_List.GetItemCount(), 4);
    EXPECT_EQ(Cell(3, 2), "0.000%  ");
    EXPECT_EQ(Cell(0, 1), "0.000  ");
    EXPECT_EQ(m_tool->m_RiskBar.GetPos(), 0);

    // With the data feed's price format the dollars take the investment's.
    m_progMngr.m_bUseDataFeedPriceFormat = 1;
    Show("SWING");
    CString expected;
    FormatPriceFraction(0.1095445115 * 99.849024, m_tool->m_pSelectedInvestment->FractionMode,
                        m_tool->m_pSelectedInvestment->PriceDecimals, expected);
    EXPECT_EQ(Cell(3, 1), expected.GetString());
    EXPECT_EQ(Cell(3, 2), "10.954%  ");
}

TEST_F(MaxDrawDownTest, FailuresAreTheOnlyRow)
{
    struct Case {
        const char* symbol;
        const char* message;
    } const cases[] = {
        {"NOFILE", "No Data File Specified"},
        {"GONE", "Cannot Find Data File"},
        {"BAD", "Failed to Load Data"},
        {"NOSUCH", "Select Symbol to Analyze"},
    };
    for (const Case& c : cases) {
        Show("SWING");
        ASSERT_EQ(m_tool->m_List.GetItemCount(), 4) << c.symbol;
        Show(c.symbol);
        ASSERT_EQ(m_tool->m_List.GetItemCount(), 1) << c.symbol;
        EXPECT_EQ(Cell(0, 0), c.message) << c.symbol;
    }
    // Choosing the file that was loaded before the message brings its results back.
    Show("SWING");
    Show("NOSUCH");
    Show("SWING");
    ASSERT_EQ(m_tool->m_List.GetItemCount(), 4);
    EXPECT_EQ(Cell(3, 2), "10.954%  ");
}
