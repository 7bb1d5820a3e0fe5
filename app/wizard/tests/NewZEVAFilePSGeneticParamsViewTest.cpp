/*
 * Checks the genetic parameters page: the sliders that become engine rates, and the processor and
 * memory hints with their red or green labels. The fixture gives the machine plenty of memory and
 * points m_data at the book's two indicator sets, from which the memory hint takes its counts.
 * Tests set the engine and profile values before Make, then compare the labels or the values left
 * by ApplyPage.
 */
#include "app/wizard/NewZEVAFilePSGeneticParamsView.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/wizard/tests/WizardPageKit.h"
#include "foundation/system/SystemInfo.h"
#include "foundation/trading/TrainingEstimate.h"

namespace {

class NewZEVAFilePSGeneticParamsViewTest : public WizardPageTest<CNewZEVAFilePSGeneticParamsView> {
protected:
    void SetUp() override
    {
        WizardPageTest::SetUp();
        // Enough memory for the memory hint to come out green in the tests below.
        UseMemory(16000 * 1024, 8000 * 1024);
        m_data.InputIndicators = &m_book->inputSet;
        m_data.OutputIndicators = &m_book->outputSet;
    }
    static COLORREF TextColor(CWnd& label)
    {
        // Stays black, which is neither hint colour, if the property cannot be read.
        COLORREF color = 0;
        label.GetProperty(DISPID_FORECOLOR, VT_UI4, &color);
        return color;
    }
};

} // namespace

TEST_F(NewZEVAFilePSGeneticParamsViewTest, TheProcessorHintIsRedUnlessTheMachineIsFaster)
{
    m_genetics->population = 50;
    // The limit itself is not enough: 1000 is red, 1001 is green.
    for (const auto& [mhz, color] : {std::pair{1000, RGB(255, 0, 0)}, std::pair{1001, RGB(0, 127, 0)}}) {
        WriteProfileInt("System", "CPUSpeed", mhz);
        CNewZEVAFilePSGeneticParamsView& page = Make();
        EXPECT_EQ(Text(page.m_CpuValue), " > 1000 MHz");
        EXPECT_EQ(TextColor(page.m_CpuLabel), color) << mhz;
    }
}

TEST_F(NewZEVAFilePSGeneticParamsViewTest, SliderPositionsBecomeTheEnginesRates)
{
    CNewZEVAFilePSGeneticParamsView& page = Make();
    EXPECT_EQ(wizardpage::SliderPos(page.m_Mutation), 10); // 0.01 shown as 1.0%
    // The mutation slider counts tenths of a percent, so position 5 is 0.5%, or 0.005. The two
    // crossover sliders count whole percents, so 40 becomes 0.4 and 90 becomes 0.9.
    wizardpage::SetSliderPos(page.m_Mutation, 5);
    page.OnMutationStopSliding();
    EXPECT_DOUBLE_EQ(page.m_dMutationRate, 0.005);
    // No handler is called for these three; ApplyPage has to read the positions itself.
    wizardpage::SetSliderPos(page.m_CrossPercent, 40);
    wizardpage::SetSliderPos(page.m_CrossRate, 90);
    wizardpage::SetSliderPos(page.m_Population, 35);
    EXPECT_TRUE(page.ApplyPage(nullptr));
    EXPECT_DOUBLE_EQ(m_genetics->mutation, 0.005);
    EXPECT_DOUBLE_EQ(m_genetics->crossoverPercent, 0.4);
    EXPECT_DOUBLE_EQ(m_genetics->crossover, 0.9);
    EXPECT_EQ(m_genetics->population, 35);
    EXPECT_EQ(page.m_nHelpId, 429u);
}

TEST_F(NewZEVAFilePSGeneticParamsViewTest, TheMemoryHintCountsTheNewFilesInputsAndFiveOutputsWhenOptimised)
{
    m_book->inputSet.Select(IND_CLOSE, TRUE);
    m_genetics->optimizeIndicators = TRUE;
    m_genetics->population = 20;
    CNewZEVAFilePSGeneticParamsView& page = Make();
    // Close brings its companion flag into the file's own set.
    EXPECT_TRUE(m_book->inputSet.IsSelected(IND_CLOSE_SECOND));
    // The expected text comes from the same estimate the page uses, so the test checks which
    // numbers go in, not the formula. It is filled after Make, because building the page adds the
    // companion flag and so changes the input count.
    trainingestimate::TMemoryNeeds needs;
    needs.population = 20;
    needs.inputCount = m_book->inputSet.InputCount;
    needs.inputPeriod = m_genetics->inputPeriod;
    needs.complexity = m_genetics->complexity;
    needs.outputCount = 5;
    EXPECT_GT(needs.inputCount, 0);
    EXPECT_EQ(Text(page.m_MemoryValue),
              trainingestimate::MemoryText(trainingestimate::EstimateMemoryMB(needs)));
    EXPECT_EQ(TextColor(page.m_MemoryLabel), RGB(0, 127, 0));
    // The output set itself counts nothing, so the five outputs come from indicator optimisation
    // being on.
    EXPECT_EQ(m_book->outputSet.InputCount, 0);

    // With the population grown the hint follows it.
    wizardpage::SetSliderPos(page.m_Population, 50);
    page.OnPopulationStopSliding();
    needs.population = 50;
    EXPECT_EQ(Text(page.m_MemoryValue),
              trainingestimate::MemoryText(trainingestimate::EstimateMemoryMB(needs)));
}
