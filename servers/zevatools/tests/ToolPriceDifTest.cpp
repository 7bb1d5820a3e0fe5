#include "servers/zevatools/tools/ToolPriceDif.h"

#include <gtest/gtest.h>

#include "interfaces/_DQXCheck.h"
#include "servers/zevatools/tests/AnalysisToolRig.h"
#include "servers/zevatools/tools/PriceDifMath.h"
#include "uilib/MenuExt.h"

using namespace toolsrig;

namespace {

class PriceDifTest : public AnalysisToolTest<CToolPriceDif> {
protected:
    void SetUp() override
    {
        AnalysisToolTest::SetUp();
        AddInvestment("FIVE", WritePrices("five.csv", {10, 11, 12, 15, 14}));
        AddInvestment("ONE", WritePrices("one.csv", {10}));
        AddFailingInvestments();
    }
    // The tool made after the stored percent switch and span.
    void MakeToolWith(int percent, int span)
    {
        CToolsBase::WriteToolSetting(kPriceDifSection, "PercentChange", percent);
        CToolsBase::WriteToolSetting(kPriceDifSection, "DifPeriod", span);
        MakeTool();
    }
    std::vector<double> Handed() const
    {
        const CHistogramWnd& h = m_tool->m_Histogram;
        return h.m_pValues ? std::vector<double>(h.m_pValues, h.m_pValues + h.m_nCount)
                           : std::vector<double>();
    }
    void SetSpan(int span)
    {
        m_tool->m_Spin.SetPos(span);
        m_tool->SendMessage(UM_SPINDELTA, static_cast<WPARAM>(m_tool->m_Spin.GetIdentifier()), 0);
    }
    void ClickPercent(BOOL value)
    {
        m_tool->m_PercentCheck.SetProperty(DISPID_QXCHECK_Check, VT_BOOL, value);
        m_tool->OnPercentChange();
    }
    static int Stored(const char* name) { return CToolsBase::ReadToolSetting(kPriceDifSection, name, -1); }
    std::string Info() const
    {
        CFakeQXControl* info = CFakeQXControl::FromWindow(m_tool->m_Info.m_hWnd);
        if (!info) return "(no control)";
        const std::vector<CComVariant> puts = info->PutsOf(DISPID_CAPTION);
        return puts.empty() || !puts.back().bstrVal ? "" : puts.back().bstrVal;
    }
};

} // namespace

TEST_F(PriceDifTest, EveryFailureIsNamedInTheHistogramInItsColour)
{
    MakeToolWith(0, 1);
    EXPECT_EQ(LastColorOf(kToolSelectSymbol), RGB(0, 212, 255));
    const struct {
        const char* symbol;
        const char* text;
    } cases[] = {{"FIVE", nullptr},
                 {"NOFILE", "No Data File Specified"},
                 {"GONE", "Cannot Find Data File"},
                 {"BAD", "Failed to Load Data"},
                 {"ONE", nullptr}};
    for (const auto& c : cases) {
        m_texts.clear();
        Show(c.symbol);
        SCOPED_TRACE(c.symbol);
        if (!c.text) continue;
        ASSERT_FALSE(m_texts.empty());
        EXPECT_EQ(m_texts.back().text, c.text);
        EXPECT_EQ(m_texts.back().color, RGB(127, 0, 0));
    }
    // A single bar draws nothing: the histogram keeps what it had.
    EXPECT_TRUE(m_texts.empty());
    EXPECT_EQ(Handed(), (std::vector<double>{1, 1, 3}));
}

TEST_F(PriceDifTest, TheChangesOverTheSpanGoToTheHistogramWithoutTheNewestBar)
{
    MakeToolWith(0, 1);
    Show("FIVE");
    EXPECT_EQ(Handed(), (std::vector<double>{1, 1, 3}));
    SetSpan(2);
    EXPECT_EQ(Handed(), (std::vector<double>{2, 4}));
    EXPECT_EQ(Stored("DifPeriod"), 2);
    SetSpan(1);
    ClickPercent(TRUE);
    EXPECT_EQ(Stored("PercentChange"), 1);
    const std::vector<double> percent = Handed();
    ASSERT_EQ(percent.size(), 3u);
    EXPECT_DOUBLE_EQ(percent[0], 0.1);
    EXPECT_DOUBLE_EQ(percent[1], 1.0 / 11);
    EXPECT_DOUBLE_EQ(percent[2], 0.25);
}

TEST_F(PriceDifTest, ASpanBeyondTheBarsEmptiesTheHistogram)
{
    MakeToolWith(0, 1);
    Show("FIVE");
    SetSpan(4);
    EXPECT_EQ(Handed().size(), 3u); // a span of n hands nothing: the histogram keeps its values
    SetSpan(5);
    EXPECT_EQ(m_tool->m_Histogram.m_nCount, 0);
}

TEST_F(PriceDifTest, SpanAndPercentAreStoredAtOnceAlsoWithoutASymbol)
{
    MakeToolWith(1, 1);
    m_texts.clear();
    SetSpan(7);
    EXPECT_EQ(Stored("DifPeriod"), 7);
    EXPECT_EQ(LastColorOf("No Data File Specified"), RGB(127, 0, 0));
    ClickPercent(FALSE);
    EXPECT_EQ(Stored("PercentChange"), 0);
}

TEST_F(PriceDifTest, TheHistogramMenuChecksRemoveOutliersExactlyWhenItIsOn)
{
    CToolsBase::WriteToolSetting(kPriceDifSection, "RemoveOutliers", 1);
    MakeToolWith(0, 1);
    auto checked = [this] {
        CMenuExt menu(&m_tool->m_MenuStyle, FALSE);
        EXPECT_TRUE(menu.LoadMenu(IDR_HISTOGRAM_POPUP));
        m_tool->SendMessage(UM_PREPAREPOPUPMENU, reinterpret_cast<WPARAM>(&menu),
                            static_cast<LPARAM>(m_tool->m_Histogram.m_nMenuCookie));
        return (::GetMenuState(menu.GetSubMenu(0)->GetSafeHmenu(), ID_HISTOGRAM_REMOVE_OUTLIERS,
                               MF_BYCOMMAND) &
                MF_CHECKED) != 0;
    };
    EXPECT_TRUE(m_tool->m_Histogram.m_bCutOutliers);
    EXPECT_TRUE(checked());
    m_tool->SendMessage(WM_COMMAND, ID_HISTOGRAM_REMOVE_OUTLIERS, 0);
    EXPECT_FALSE(m_tool->m_Histogram.m_bCutOutliers);
    EXPECT_EQ(Stored("RemoveOutliers"), 0);
    EXPECT_FALSE(checked());
}

TEST_F(PriceDifTest, HoveringABinWritesItsShareAndTails)
{
    MakeToolWith(1, 1);
    Show("FIVE");
    CRect client;
    m_tool->m_Histogram.GetClientRect(&client);
    m_tool->m_Histogram.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(client.right - 8, client.Height() / 2));
    int bin = -1;
    double share = 0;
    TRange<double> range;
    m_tool->m_Histogram.GetMouseBinInfo(&bin, nullptr, &share, &range);
    ASSERT_GE(bin, 0);
    // The last bin holds the largest change, 25 %: a third of the values, all of them up to it.
    EXPECT_NEAR(share, 100.0 / 3, 1e-9);
    const std::string info = Info();
    EXPECT_NE(info.find("occurs 33.33% of the time\n"), std::string::npos) << info;
    EXPECT_NE(info.find("25.00% or less occurs 100.00% of the time\n"), std::string::npos) << info;
    EXPECT_NE(info.find("or greater occurs 0.00% of the time"), std::string::npos) << info;
}
