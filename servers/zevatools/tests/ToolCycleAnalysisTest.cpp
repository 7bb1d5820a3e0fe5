#include "servers/zevatools/tools/ToolCycleAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "interfaces/_DQXCheck.h"
#include "servers/zevatools/tests/AnalysisToolRig.h"

using namespace toolsrig;

namespace {

std::vector<double> CosineCloses(int n, double period)
{
    std::vector<double> closes(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        closes[static_cast<size_t>(i)] = 100 + 10 * std::cos(6.283185307179586 * i / period);
    return closes;
}

class CycleAnalysisTest : public AnalysisToolTest<CToolCycleAnalysis> {
protected:
    void SetUp() override
    {
        AnalysisToolTest::SetUp();
        AddInvestment("COS", WritePrices("cos.csv", CosineCloses(600, 32)), "Cosine & Co");
        AddInvestment("W16", WritePrices("w16.csv", Wave(16, 5)));
        AddInvestment("S15", WritePrices("s15.csv", Wave(15, 5)));
        AddFailingInvestments();
    }
    static void StoreSettings(const stCycleAnalysisSettings& settings)
    {
        stCycleAnalysisSettings s = settings;
        for (int i = 0; i < 6; ++i)
            CToolsBase::WriteToolSetting(kCycleAnalysisSection, kCycleSettingKeys[i],
                                         *CycleSettingField(s, i));
    }
    static stCycleAnalysisSettings StoredSettings()
    {
        stCycleAnalysisSettings s{-1, -1, -1, -1, -1, -1};
        for (int i = 0; i < 6; ++i)
            *CycleSettingField(s, i) =
                CToolsBase::ReadToolSetting(kCycleAnalysisSection, kCycleSettingKeys[i], -1);
        return s;
    }
    int Analyses() const
    {
        return static_cast<int>(std::count_if(m_texts.begin(), m_texts.end(), [](const DrawnText& t) {
            return t.text == "Strongest Cycles  ";
        }));
    }
    // Opens the settings; the step runs inside the dialog, which it must end.
    void OpenSettings(std::function<void(CCycleAnalysisCfgDlg&)> step)
    {
        bool ran = false;
        QxSetModalHook([&](HWND w) {
            auto* dialog = dynamic_cast<CCycleAnalysisCfgDlg*>(CWnd::FromHandlePermanent(w));
            if (!dialog) return;
            ran = true;
            step(*dialog);
        });
        m_tool->OnSettings();
        QxSetModalHook({});
        EXPECT_TRUE(ran);
    }
    static std::string Caption(CQXStaticCtrl& label)
    {
        CFakeQXControl* control = CFakeQXControl::FromWindow(label.m_hWnd);
        if (!control) return "(no control)";
        const std::vector<CComVariant> puts = control->PutsOf(DISPID_CAPTION);
        return puts.empty() || !puts.back().bstrVal ? "" : puts.back().bstrVal;
    }
    static void Check(CQXCheckCtrl& check, BOOL value)
    {
        check.SetProperty(DISPID_QXCHECK_Check, VT_BOOL, value);
    }
};

constexpr stCycleAnalysisSettings kNoTransforms{0, 0, 0, 0, 0, 25};

} // namespace

TEST_F(CycleAnalysisTest, EveryFailureIsNamedInTheGraphInItsColour)
{
    MakeTool();
    EXPECT_EQ(LastColorOf(kToolSelectSymbol), RGB(0, 212, 255));
    const struct {
        const char* symbol;
        const char* text;
    } cases[] = {{"COS", nullptr},
                 {"NOFILE", "No Data File Specified"},
                 {"GONE", "Cannot Find Data File"},
                 {"BAD", "Failed to Load Data"},
                 {"S15", "Insufficient Data"}};
    for (const auto& c : cases) {
        m_texts.clear();
        Show(c.symbol);
        SCOPED_TRACE(c.symbol);
        if (!c.text) {
            EXPECT_EQ(Analyses(), 1);
            continue;
        }
        ASSERT_FALSE(m_texts.empty());
        EXPECT_EQ(m_texts.back().text, c.text);
        EXPECT_EQ(m_texts.back().color, RGB(127, 0, 0));
    }
    EXPECT_EQ(m_tool->m_nN, 0);
    EXPECT_EQ(m_tool->m_pSpectrum, nullptr);
}

TEST_F(CycleAnalysisTest, ACosineOfPeriod32LeadsTheLegendAs32DayCycleWithAllThePower)
{
    StoreSettings(kNoTransforms);
    MakeTool();
    Show("COS");
    EXPECT_EQ(m_tool->m_nN, 512);
    EXPECT_EQ(m_tool->m_Sorter.GetIndex(0), 15);
    // The first row follows the heading: its three cells in order.
    const auto heading = std::find_if(m_texts.begin(), m_texts.end(),
                                      [](const DrawnText& t) { return t.text == "Strongest Cycles  "; });
    ASSERT_NE(heading, m_texts.end());
    ASSERT_GE(m_texts.end() - heading, 4);
    EXPECT_EQ(heading[1].text, "32");
    EXPECT_EQ(heading[2].text, "  day cycle at ");
    EXPECT_EQ(heading[3].text, "100.00%");
    EXPECT_TRUE(Drew("Cycle Analysis for"));
    EXPECT_TRUE(Drew("Cosine & Co (COS)"));
}

TEST_F(CycleAnalysisTest, SixteenBarsListFourCycles)
{
    MakeTool();
    Show("W16");
    EXPECT_EQ(m_tool->m_nN, 8);
    EXPECT_EQ(m_tool->m_nShownBins, 4);
    EXPECT_EQ(std::count_if(m_texts.begin(), m_texts.end(),
                            [](const DrawnText& t) { return t.text == "  day cycle at "; }),
              4);
}

TEST_F(CycleAnalysisTest, TheSpectrumIsDrawnAsBlueBarsInTheirSlots)
{
    StoreSettings(kNoTransforms);
    MakeTool();
    Show("COS");
    // The one bar that stands out is bin 16's, in the 16th of the shown slots.
    CRect client;
    m_tool->m_Graph.GetClientRect(&client);
    const double slot = (client.Width() - 18.0) / m_tool->m_nShownBins;
    std::vector<int> blue;
    for (int x = client.left; x < client.right; ++x)
        if (m_tool->m_Graph.m_MemDC.GetPixel(x, client.bottom - 25) == RGB(0, 0, 255)) blue.push_back(x);
    ASSERT_FALSE(blue.empty());
    EXPECT_GE(blue.front(), client.left + 8 + static_cast<int>(15 * slot) - 2);
    EXPECT_LE(blue.back(), client.left + 8 + static_cast<int>(16 * slot) + 2);
}

TEST_F(CycleAnalysisTest, SettingsAreReadAtCreationAndWrittenOnlyOnOK)
{
    stCycleAnalysisSettings stored = kNoTransforms;
    stored.DifPeriod = 40;
    StoreSettings(stored);
    MakeTool();
    EXPECT_EQ(m_tool->m_Settings, stored);
    OpenSettings([](CCycleAnalysisCfgDlg& d) {
        d.OnPeriodPosition(60);
        d.OnCancelButton();
    });
    EXPECT_EQ(StoredSettings(), stored);
    EXPECT_EQ(m_tool->m_Settings, stored);
    OpenSettings([](CCycleAnalysisCfgDlg& d) {
        d.OnPeriodPosition(60);
        d.OnOKButton();
    });
    stored.DifPeriod = 60;
    EXPECT_EQ(StoredSettings(), stored);
    EXPECT_EQ(m_tool->m_Settings, stored);
}

TEST_F(CycleAnalysisTest, AnInteractiveRunThenCancelShowsTheKeptSettingsAgain)
{
    StoreSettings(kNoTransforms);
    MakeTool();
    Show("COS");
    m_texts.clear();
    OpenSettings([this](CCycleAnalysisCfgDlg& d) {
        Check(d.m_Center, TRUE);
        Check(d.m_Window, TRUE);
        d.OnCheckChange();
        EXPECT_EQ(Analyses(), 1);
        d.OnCancelButton();
    });
    EXPECT_EQ(Analyses(), 2);
    EXPECT_EQ(m_tool->m_Settings, kNoTransforms);
    EXPECT_EQ(StoredSettings(), kNoTransforms);
}

TEST_F(CycleAnalysisTest, OKWithoutAnInteractiveRunAnalysesOnceWithTheNewSettings)
{
    StoreSettings(kNoTransforms);
    MakeTool();
    Show("COS");
    m_texts.clear();
    OpenSettings([this](CCycleAnalysisCfgDlg& d) {
        Check(d.m_Interactive, FALSE);
        d.OnInteractiveChange();
        Check(d.m_Difference, TRUE);
        d.OnDifferenceCheckChange();
        d.OnPeriodPosition(3);
        EXPECT_EQ(Analyses(), 0);
        d.OnOKButton();
    });
    EXPECT_EQ(Analyses(), 1);
    EXPECT_EQ(m_tool->m_Settings.DifDetrend, 1);
    EXPECT_EQ(m_tool->m_Settings.DifPeriod, 3);
}

TEST_F(CycleAnalysisTest, InteractiveAnalysisNeedsALoadedFile)
{
    MakeTool();
    auto interactive = [](CCycleAnalysisCfgDlg& d, BOOL* enabled, BOOL* checked) {
        *enabled = d.m_Interactive.IsWindowEnabled();
        d.m_Interactive.GetProperty(DISPID_QXCHECK_Check, VT_BOOL, checked);
        d.OnCancelButton();
    };
    BOOL enabled = TRUE, checked = TRUE;
    OpenSettings([&](CCycleAnalysisCfgDlg& d) { interactive(d, &enabled, &checked); });
    EXPECT_FALSE(enabled);
    EXPECT_FALSE(checked);
    Show("COS");
    OpenSettings([&](CCycleAnalysisCfgDlg& d) { interactive(d, &enabled, &checked); });
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(checked);
}

TEST_F(CycleAnalysisTest, TheDefaultButtonRestoresTheStandardTransformsAndPeriodClass)
{
    stCycleAnalysisSettings stored = kNoTransforms;
    stored.DifPeriod = 150;
    StoreSettings(stored);
    MakeTool();
    std::vector<std::string> classes;
    OpenSettings([&](CCycleAnalysisCfgDlg& d) {
        classes.push_back(Caption(d.m_PeriodClass));
        d.OnPeriodPosition(13);
        classes.push_back(Caption(d.m_PeriodClass));
        d.OnDefault();
        classes.push_back(Caption(d.m_PeriodClass));
        d.OnOKButton();
    });
    EXPECT_EQ(classes, (std::vector<std::string>{"(Long Term)", "(Very Short Term)", "(Short Term)"}));
    EXPECT_EQ(m_tool->m_Settings, stCycleAnalysisSettings{});
}

TEST_F(CycleAnalysisTest, ViewInformationForTheShownSymbolOrAnUnknownOneChangesNothing)
{
    MakeTool();
    Show("COS");
    m_texts.clear();
    Show("COS");
    Show("NOTHERE");
    EXPECT_EQ(Analyses(), 0);
    EXPECT_EQ(m_tool->m_strSymbol, "COS");
}

TEST_F(CycleAnalysisTest, APortfolioNoticeKeepsAStillListedSymbolWithoutANewAnalysis)
{
    MakeTool();
    Show("COS");
    m_texts.clear();
    m_tool->SendMessage(UM_PORTFOLIOCHANGED, 0, 0);
    EXPECT_EQ(Analyses(), 0);
    CString text;
    m_tool->m_SymbolBox.GetWindowText(text);
    EXPECT_EQ(text, "COS");
}
