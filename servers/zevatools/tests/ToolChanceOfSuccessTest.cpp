/*
 * Checks the chance-of-success tool from both ends: values placed in the registry before it is
 * created, and slider handlers called while it runs. Each path is followed to the dialog's texts
 * and back to the registry, which the tests access directly rather than through the tool. A tool
 * reads its stored values when it is created, so tests that need given start values must store
 * them before calling Make.
 */
#include "servers/zevatools/tools/ToolChanceOfSuccess.h"

#include <gtest/gtest.h>

#include "foundation/system/RegistryAccess.h"
#include "servers/zevatools/ZEVAToolsResource.h"
#include "servers/zevatools/tests/ToolsTestRig.h"

using namespace toolsrig;

namespace {

constexpr const char* kCosKey = "Software\\Quarvex Tech\\ZEVATools\\ChanceOfSuccess";

// The fixture owns the tool, and tests work through the raw pointer from Make.
class ChanceOfSuccessTest : public ToolsTest {
protected:
    void TearDown() override
    {
        // The window goes before its object, and both go before the base fixture, whose view, area
        // and managers were handed to Create.
        if (m_tool && m_tool->GetSafeHwnd()) m_tool->DestroyWindow();
        m_tool.reset();
        ToolsTest::TearDown();
    }
    CToolChanceOfSuccess* Make()
    {
        // Replaces any earlier tool, so a pointer from a previous Make is no longer valid.
        m_tool = std::make_unique<CToolChanceOfSuccess>();
        EXPECT_EQ(m_tool->Create(&m_view, &m_area, nullptr, &m_progMngr, &m_engines), 1);
        return m_tool.get();
    }
    std::string Text(UINT id)
    {
        CString text;
        m_tool->GetDlgItemText(static_cast<int>(id), text);
        return text.GetString();
    }
    // A missing value reads as -1, which no test stores.
    static int Stored(const char* name) { return CRegKeyExt(HKEY_CURRENT_USER).ReadDWORD(kCosKey, name, -1); }
    static void Store(const char* name, int value)
    {
        CRegKeyExt(HKEY_CURRENT_USER).WriteDWORD(kCosKey, name, static_cast<DWORD>(value), TRUE);
    }

    std::unique_ptr<CToolChanceOfSuccess> m_tool;
};

} // namespace

TEST_F(ChanceOfSuccessTest, TheDefaultsAndTheResetGiveTheirChances)
{
    CToolChanceOfSuccess* tool = Make();
    EXPECT_EQ(Text(IDC_COS_CHANCE), "63%");
    EXPECT_EQ(Text(IDC_COS_CAPITAL), "5.33%");
    EXPECT_EQ(Text(IDC_COS_LOSING_EDIT), "45%");
    // Stored behind the running tool's back, so that the later check for 55 proves the reset
    // writes to the registry.
    Store("WinningTrades", 70);
    tool->OnRatioChanged(20);
    tool->OnReset();
    // The losing share is 45% before and after, so the rise from 63% comes from the funds risked
    // and the ratio, not from the winning trades.
    EXPECT_EQ(Text(IDC_COS_CHANCE), "99%");
    EXPECT_EQ(Text(IDC_COS_CAPITAL), "19.97%");
    EXPECT_EQ(Text(IDC_COS_LOSING_EDIT), "45%");
    EXPECT_EQ(Stored("WinningTrades"), 55);
    EXPECT_EQ(Stored("FundsRisked"), 5);
    EXPECT_EQ(Stored("PLRatio"), 75);
    // The last position put to the fake slider shows that the reset moves the control as well as
    // the number.
    EXPECT_EQ(CFakeQXControl::FromWindow(tool->m_RatioSlider.m_hWnd)->PutsOf(DISPID_QXSLIDER_Pos).back().lVal,
              75);
}

TEST_F(ChanceOfSuccessTest, StoredValuesStartWithinTheSlidersRanges)
{
    // Values outside a range move to its nearest end: 5 becomes 10 and 150 becomes 100 for winning
    // trades, 40 becomes 25 and 0 becomes 1 for funds risked. The last row lies inside both ranges
    // and stays as it is.
    const struct {
        int winning;
        int risked;
        int startWinning;
        int startRisked;
    } cases[] = {{5, 40, 10, 25}, {150, 0, 100, 1}, {60, 3, 60, 3}};
    for (const auto& c : cases) {
        Store("WinningTrades", c.winning);
        Store("FundsRisked", c.risked);
        CToolChanceOfSuccess* tool = Make();
        EXPECT_EQ(tool->m_nWinning, c.startWinning) << c.winning;
        EXPECT_EQ(tool->m_nRisked, c.startRisked) << c.risked;
        EXPECT_EQ(Text(IDC_COS_LOSING_EDIT), std::to_string(100 - c.startWinning) + "%");
        // The next pass creates a new tool in place of this one, so its window is closed first.
        m_tool->DestroyWindow();
    }
}

TEST_F(ChanceOfSuccessTest, EachSliderMoveIsStoredAndRecomputed)
{
    CToolChanceOfSuccess* tool = Make();
    tool->OnWinningChanged(50);
    EXPECT_EQ(Stored("WinningTrades"), 50);
    EXPECT_EQ(Text(IDC_COS_LOSING_EDIT), "50%");
    EXPECT_EQ(Text(IDC_COS_CHANCE), "0%");
    EXPECT_EQ(Text(IDC_COS_CAPITAL), "0.00%");
    // A losing method is never a success; no capital is risked on a ratio of 0.
    tool->OnWinningChanged(10);
    tool->OnRatioChanged(0);
    EXPECT_EQ(Stored("PLRatio"), 0);
    EXPECT_EQ(Text(IDC_COS_CHANCE), "0%");
    EXPECT_EQ(Text(IDC_COS_CAPITAL), "0.00%");
    // The slider's end is accepted once running.
    tool->OnWinningChanged(0);
    // The handler does not apply the limits used at creation: 0 is kept and stored, although a
    // stored 5 is raised to 10 at the next start.
    EXPECT_EQ(tool->m_nWinning, 0);
    EXPECT_EQ(Stored("WinningTrades"), 0);
    tool->OnRiskedChanged(7);
    EXPECT_EQ(Stored("FundsRisked"), 7);
}
