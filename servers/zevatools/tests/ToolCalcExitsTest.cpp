/*
 * Checks the exit calculator by choosing priced investments, typing into its dialog and calling
 * its handlers, then reading the results grid, the danger bar, stored settings and alerts.
 * Changing a control from code does not stand for the user's action here, so tests set the control
 * first and then call the handler that reads it. Message boxes are collected in m_boxes, where
 * tests count them by exact text. The two price files lie just on either side of the ten-month
 * limit.
 */
#include "servers/zevatools/tools/ToolCalcExits.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "interfaces/_DQXCheck.h"
#include "interfaces/_DQXRadio.h"
#include "servers/zevatools/ZEVAToolsResource.h"
#include "servers/zevatools/tests/AnalysisToolRig.h"

using namespace toolsrig;

namespace {

// Compared as a whole string with the recorded boxes, line breaks included.
constexpr const char* kTooFewMonthsText =
    "Computations require at least 10 'true' months\nof data to calculate correctly\nClearing results";

// Daily bars from 2 January 2001: 334 reach 1 December (11 month starts, 10 monthly changes),
// 304 reach 1 November (9 changes).
constexpr int kTenMonths = 334;
constexpr int kNineMonths = 304;

// Both investments exist before MakeTool, so the tool's symbol box can offer them when a test
// chooses one.
class CalcExitsTest : public AnalysisToolTest<CToolCalcExits> {
protected:
    void SetUp() override
    {
        AnalysisToolTest::SetUp();
        AddPriced("TEN", WritePrices("ten.csv", Wave(kTenMonths, 40)));
        AddPriced("NINE", WritePrices("nine.csv", Wave(kNineMonths, 40)));
        MakeTool();
    }
    void AddPriced(const char* symbol, const std::string& path)
    {
        AddInvestment(symbol, path);
        // Relies on the new investment being the last in the group. The price of 100 is set on
        // that object, apart from the bars in its file.
        CZEVAPortfolioInvestment* investment = m_group->GetInvestment(m_group->GetInvestmentCount() - 1);
        investment->LastPrice = 100;
    }
    void Choose(const char* symbol)
    {
        // SelectString sends no selection-change notice to the parent, so the tool's handler is
        // called on the next line.
        m_tool->m_SymbolBox.SelectString(-1, symbol);
        m_tool->SelectInvestment();
    }
    std::string Cell(int row, int column) const
    {
        return m_tool->m_Results.GetItemText(row, column).GetString();
    }
    std::string Edit(UINT id) const
    {
        CString text;
        m_tool->GetDlgItemText(static_cast<int>(id), text);
        return text.GetString();
    }
    // Only fills the control; the tool reads it when OnUpdate or OnShort is called.
    void Type(UINT id, const char* text) { m_tool->SetDlgItemText(static_cast<int>(id), text); }
    void CheckRadio(CQXRadioCtrl& radio) { radio.SetProperty(DISPID_QXRADIO_Check, VT_BOOL, TRUE); }
    int Boxes(const char* text) const
    {
        return static_cast<int>(std::count(m_boxes.begin(), m_boxes.end(), std::string(text)));
    }
    // Gives -1 when nothing is stored, which cannot be taken for a percentage.
    static int Stored(const char* name) { return CToolsBase::ReadToolSetting(kCalcExitsSection, name, -1); }
};

} // namespace

TEST_F(CalcExitsTest, TenMonthsCalculateNineClearTheResults)
{
    // TEN comes first so that there are results for NINE to clear.
    Choose("TEN");
    EXPECT_EQ(m_tool->m_bResultsValid, 1);
    EXPECT_FALSE(Cell(kExitsStopLoss, 1).empty());
    EXPECT_EQ(m_tool->m_DangerBar.GetPos(), 50);
    EXPECT_TRUE(m_tool->m_SetAlertsButton.IsWindowEnabled());

    Choose("NINE");
    EXPECT_EQ(m_tool->m_bResultsValid, 0);
    EXPECT_EQ(m_tool->m_bTooFewMonths, 1);
    EXPECT_TRUE(Cell(kExitsStopLoss, 1).empty());
    EXPECT_EQ(m_tool->m_DangerBar.GetPos(), 0);
    // Too few months block recalculation until another investment is chosen.
    m_tool->OnUpdate();
    m_tool->OnLong();
    // Choosing NINE, OnUpdate and OnLong together produce a single box, so the two later calls
    // stopped before the month check.
    EXPECT_EQ(Boxes(kTooFewMonthsText), 1);
    EXPECT_FALSE(m_tool->m_SetAlertsButton.IsWindowEnabled());
}

TEST_F(CalcExitsTest, LockedSlidersMoveTogetherWithinTheirRanges)
{
    Choose("TEN");
    m_tool->m_LockCheck.SetProperty(DISPID_QXCHECK_Check, VT_BOOL, TRUE);
    m_tool->OnLockSliders();
    // A locked move changes both percentages but must calculate once, not once for each slider.
    const int before = m_tool->m_nCalculations;
    // The lock passes on the change, not the value: risk goes up by 10, from 50 to 60, and reward
    // follows from 25 to 35.
    m_tool->OnRiskSlider(60);
    EXPECT_EQ(m_tool->m_nRiskPercent, 60);
    EXPECT_EQ(m_tool->m_nRewardPercent, 35);
    EXPECT_EQ(Stored("RiskPercent"), 60);
    EXPECT_EQ(Stored("RewardPercent"), 35);
    EXPECT_EQ(m_tool->m_nCalculations, before + 1);
    EXPECT_EQ(Edit(IDC_CE_REWARD_EDIT), "35%");
    EXPECT_EQ(m_tool->m_DangerBar.GetPos(), 58);

    // Reward rises by 60, which would take the risk from 60 to 120; it stops at 100.
    m_tool->OnRewardSlider(95);
    EXPECT_EQ(m_tool->m_nRiskPercent, 100);
    // Brings both back down, so that the next reward move starts from a risk of 50 and ends at 100
    // with reward at 95.
    m_tool->OnRiskSlider(50);
    m_tool->OnRewardSlider(95);
    ASSERT_EQ(m_tool->m_nRiskPercent, 100);
    ASSERT_EQ(m_tool->m_nRewardPercent, 95);
    // Written straight to the field to make room for a risk move of 10. Reward would then become
    // 95 + 10 = 105 and is held at 100.
    m_tool->m_nRiskPercent = 90;
    m_tool->OnRiskSlider(100);
    EXPECT_EQ(m_tool->m_nRewardPercent, 100);
    // The risk never reaches 0.
    m_tool->OnRewardSlider(1);
    EXPECT_EQ(m_tool->m_nRiskPercent, CToolCalcExits::kMinRisk);
}

TEST_F(CalcExitsTest, InputsAreReadAsTyped)
{
    Choose("TEN");
    // An empty field counts as 0 and is written back with four decimals. The dollar sign in the
    // price is accepted on reading and gone after the rewrite.
    Type(IDC_CE_COMMISSION, "");
    Type(IDC_CE_SHARES, "-100");
    Type(IDC_CE_PRICE, "$100.00");
    m_tool->OnUpdate();
    EXPECT_EQ(m_tool->m_dCommission, 0.0);
    EXPECT_EQ(m_tool->m_dShares, -100.0);
    EXPECT_EQ(Edit(IDC_CE_COMMISSION), "0.0000");
    // The investment's own price format (decimals, 2 places) writes the price back.
    EXPECT_EQ(Edit(IDC_CE_PRICE), "100.00");

    // The long position above kept the minus sign; switching to short drops it, so -100 becomes
    // 100.
    Type(IDC_CE_SHARES, "-100");
    CheckRadio(m_tool->m_ShortRadio);
    m_tool->OnShort();
    EXPECT_EQ(m_tool->m_dShares, 100.0);
    EXPECT_EQ(Edit(IDC_CE_SHARES), "100");
}

TEST_F(CalcExitsTest, AlertsAreSetOnceAtTheRoundedPrices)
{
    Choose("TEN");
    m_tool->OnSetAlerts();
    CZEVAPortfolioInvestment* investment = m_tool->m_pSelectedInvestment;
    // Stops the test before GetAlert is called for alerts that do not exist.
    ASSERT_EQ(investment->AlertCount, 2);
    EXPECT_EQ(investment->GetAlert(0)->Condition, 1);
    // Prices are rounded to cents before they are stored: 105.678 becomes 10567.8, then 10568,
    // then 105.68. The cast matches the single precision in which the values are compared.
    EXPECT_FLOAT_EQ(investment->GetAlert(0)->Value,
                    static_cast<float>(std::round(m_tool->m_dExitPoint * 100) / 100));
    EXPECT_EQ(investment->GetAlert(1)->Condition, 3);
    EXPECT_FLOAT_EQ(investment->GetAlert(1)->Value,
                    static_cast<float>(std::round(m_tool->m_dStopLoss * 100) / 100));
    EXPECT_EQ(investment->GetAlert(0)->Variable, 0);
    EXPECT_EQ(investment->GetAlert(0)->Action, 0);
    EXPECT_FALSE(m_tool->m_SetAlertsButton.IsWindowEnabled());
    EXPECT_EQ(Boxes("Alerts Set"), 1);
    // A direct call gets past the disabled button, so the tool itself has to refuse a second pair
    // of alerts.
    m_tool->OnSetAlerts();
    EXPECT_EQ(investment->AlertCount, 2);
}

TEST_F(CalcExitsTest, DisplayCommandsFollowTheDangerBarsOwnMenu)
{
    ASSERT_EQ(m_tool->m_DangerBar.GetDisplayType(), 2);
    // The menu notice carries the ID of the bar that opened it. Here it is another bar's, so the
    // command that follows must leave the danger bar alone.
    m_tool->SendMessage(UM_PROGRESSMENU, 3, 0);
    m_tool->SendMessage(WM_COMMAND, ID_PROGRESS_SHOWPERCENT, 0);
    EXPECT_EQ(m_tool->m_DangerBar.GetDisplayType(), 2);
    m_tool->SendMessage(UM_PROGRESSMENU, CToolCalcExits::kDangerBarId, 0);
    m_tool->SendMessage(WM_COMMAND, ID_PROGRESS_SHOWPERCENT, 0);
    EXPECT_EQ(m_tool->m_DangerBar.GetDisplayType(), 0);
    // Sent without a new menu notice: the danger bar is still the one remembered from the last.
    m_tool->SendMessage(WM_COMMAND, ID_PROGRESS_SHOWTEXT, 0);
    EXPECT_EQ(m_tool->m_DangerBar.GetDisplayType(), 1);
}
