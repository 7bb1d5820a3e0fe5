#include "servers/zevaconfig/EditGeneticParams.h"

#include <gtest/gtest.h>

#include <cstring>

#include "interfaces/_DQXSlider.h"
#include "servers/zevaconfig/ZEVAConfigImp.h"
#include "servers/zevaconfig/ZEVAConfigResource.h"
#include "servers/zevaconfig/tests/ConfigTestRig.h"

using namespace configrig;

namespace {

class GeneticPageTest : public PageTestBase<CEditGeneticParams> {
protected:
    void SetUp() override
    {
        PageTestBase::SetUp();
        Fill("bg");
        m_progMngr.RegisterWindow(&m_solutions, "solutions");
        m_solutions.SetHandler([this](UINT message, WPARAM, LPARAM) -> LRESULT {
            if (message == UM_SOLUTIONSCHANGED) m_optimiser->calls.push_back("UM_SOLUTIONSCHANGED");
            return 0;
        });
    }
    void TearDown() override
    {
        m_progMngr.UnregisterWindow(&m_solutions, "solutions");
        PageTestBase::TearDown();
    }
    int Pos(CQXSliderCtrl& slider)
    {
        LONG position = 0;
        slider.GetProperty(DISPID_QXSLIDER_Pos, VT_I4, &position);
        return position;
    }
    void MovePopulation(int population)
    {
        m_page->m_Population.SetProperty(DISPID_QXSLIDER_Pos, VT_I4, population);
        m_page->OnPopulationStopSliding();
    }
    std::string Text(UINT id) { return Caption(Item(id)); }

    CRecordingWnd m_solutions;
};

} // namespace

TEST_F(GeneticPageTest, ReloadRoundsTheFractionsAsTheyWereStored)
{
    m_optimiser->crossoverPercent = 0.4999;
    m_optimiser->crossoverRate = 0.4949;
    m_optimiser->mutationRate = 0.015;
    m_optimiser->population = 30;
    CEditGeneticParams* page = Make();
    EXPECT_EQ(page->m_nCrossoverPercent, 50);
    EXPECT_EQ(page->m_nCrossoverRate, 49);
    EXPECT_EQ(Pos(page->m_Mutation), 14); // the double just below 0.015
    EXPECT_EQ(Pos(page->m_Population), 30);
    EXPECT_EQ(CEditGeneticParams::MutationSliderValue(0.0), 0);
    EXPECT_EQ(CEditGeneticParams::MutationSliderValue(0.1), 100);

    Click(IDC_CONFIG_DEFAULT);
    EXPECT_EQ(Pos(page->m_Mutation), 15);
    EXPECT_EQ(Pos(page->m_CrossoverPercent), 50);
    EXPECT_EQ(Pos(page->m_CrossoverRate), 100);
    EXPECT_EQ(Pos(page->m_Population), 30);
    EXPECT_DOUBLE_EQ(m_optimiser->mutationRate, 0.015); // nothing before Apply
    Click(IDC_CONFIG_APPLY);
    EXPECT_DOUBLE_EQ(m_optimiser->mutationRate, 0.015);
    EXPECT_DOUBLE_EQ(m_optimiser->crossoverPercent, 0.5);
    EXPECT_DOUBLE_EQ(m_optimiser->crossoverRate, 1.0);
    EXPECT_TRUE(m_optimiser->calls.empty());
    ExpectClean();
}

TEST_F(GeneticPageTest, TheEstimateFollowsThePopulationAndLeavesTheFileAlone)
{
    // Ten inputs: the estimate of the shared table's first set.
    for (int n = 0; n < kIndicatorCount; ++n)
        m_book->inputSet.Select(n, n < 10);
    m_optimiser->optimizeIndicators = TRUE;
    m_optimiser->population = 50;
    std::vector<BYTE> before(reinterpret_cast<const BYTE*>(m_book->inputSet.Selection),
                             reinterpret_cast<const BYTE*>(m_book->inputSet.Selection) +
                                 sizeof m_book->inputSet.Selection);
    const int countBefore = m_book->inputSet.InputCount;
    CEditGeneticParams* page = Make();
    EXPECT_EQ(Text(IDC_GEN_CPU_TEXT), " > 1000 MHz");
    EXPECT_EQ(Text(IDC_GEN_MEMORY_TEXT), " > 611 MB");
    MovePopulation(10);
    EXPECT_EQ(Text(IDC_GEN_CPU_TEXT), " > 200 MHz");
    EXPECT_EQ(page->IsModified(), 1);
    // Without optimised indicators the outputs are derived, on a copy.
    m_optimiser->optimizeIndicators = FALSE;
    page->UpdateEstimate();
    EXPECT_EQ(std::memcmp(before.data(), m_book->inputSet.Selection, before.size()), 0);
    EXPECT_EQ(m_book->inputSet.InputCount, countBefore);
}

TEST_F(GeneticPageTest, YesToASmallerPopulationRemakesTheSolutions)
{
    m_progMngr.SetSolutionSelection(50, 42);
    m_optimiser->population = 50;
    AnswerBoxes(IDYES);
    Make();
    MovePopulation(10);
    Click(IDC_CONFIG_APPLY);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, "Changing population will\nreset all Nets.  Do you\nwant to continue?");
    EXPECT_EQ(m_progMngr.GetSelectedSolution(), 0);
    EXPECT_EQ(m_progMngr.GetPopulationSize(), 10);
    EXPECT_EQ(m_optimiser->calls,
              (std::vector<std::string>{"InitializeSolutions 10", "CalculateConfidenceLevel",
                                        "UM_SOLUTIONSCHANGED", "EvaluateSolution 0 0"}));
    EXPECT_EQ(m_optimiser->population, 10);
    EXPECT_EQ(m_view.fileModified, 1);
    ExpectClean();
}

TEST_F(GeneticPageTest, NoKeepsThePopulationAndStillWritesTheRates)
{
    m_progMngr.SetSolutionSelection(50, 42);
    m_optimiser->population = 50;
    AnswerBoxes(IDNO);
    CEditGeneticParams* page = Make();
    MovePopulation(10);
    page->m_CrossoverRate.SetProperty(DISPID_QXSLIDER_Pos, VT_I4, 70);
    page->OnCrossoverRateStopSliding();
    page->m_Mutation.SetProperty(DISPID_QXSLIDER_Pos, VT_I4, 42);
    page->OnMutationStopSliding();
    Click(IDC_CONFIG_APPLY);
    EXPECT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_optimiser->population, 50);
    EXPECT_TRUE(m_optimiser->calls.empty());
    EXPECT_EQ(m_progMngr.GetSelectedSolution(), 42);
    EXPECT_DOUBLE_EQ(m_optimiser->crossoverRate, 0.7);
    EXPECT_DOUBLE_EQ(m_optimiser->mutationRate, 0.042);
    EXPECT_EQ(Pos(page->m_Population), 10); // shown until the next reload
}

TEST(GeneticPageTable, TheFilesFifthViewMakesThePage)
{
    const std::unique_ptr<CEditConfigBase> made = MakeConfigPage(4, 5);
    EXPECT_NE(dynamic_cast<CEditGeneticParams*>(made.get()), nullptr);
}

namespace {

// The page with the suite's built slider and label controls, which write and show the values.
class GeneticPageWithControlsTest : public PageTestBase<CEditGeneticParams> {
protected:
    GeneticPageWithControlsTest() : PageTestBase({"QXSlider.so", "QXStatic.so", "QXButton.so", "QXGroup.so"})
    {}
    void SetUp() override
    {
        PageTestBase::SetUp();
        Fill("bg");
    }
};

} // namespace

TEST_F(GeneticPageWithControlsTest, EachSlidersValueShowsBesideItInItsFormat)
{
    m_optimiser->population = 30;
    m_optimiser->crossoverPercent = 0.4;
    m_optimiser->crossoverRate = 0.8;
    m_optimiser->mutationRate = 0.02;
    CEditGeneticParams* page = Make();
    const struct {
        UINT value;
        const char* shown;
    } before[] = {{IDC_GEN_POPULATION_VALUE, "30"},
                  {IDC_GEN_XPERCENT_VALUE, "40%"},
                  {IDC_GEN_XRATE_VALUE, "80%"},
                  {IDC_GEN_MUTATION_VALUE, "2.0%"}};
    for (const auto& c : before)
        EXPECT_EQ(Caption(Item(c.value)), c.shown) << c.value;
    // The texts follow the sliders: the defaults, and a moved population.
    Click(IDC_CONFIG_DEFAULT);
    page->m_Population.SetProperty(DISPID_QXSLIDER_Pos, VT_I4, 45);
    const struct {
        UINT value;
        const char* shown;
    } after[] = {{IDC_GEN_POPULATION_VALUE, "45"},
                 {IDC_GEN_XPERCENT_VALUE, "50%"},
                 {IDC_GEN_XRATE_VALUE, "100%"},
                 {IDC_GEN_MUTATION_VALUE, "1.5%"}};
    for (const auto& c : after)
        EXPECT_EQ(Caption(Item(c.value)), c.shown) << c.value;
}
