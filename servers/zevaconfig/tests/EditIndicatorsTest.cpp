#include "servers/zevaconfig/EditIndicators.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "graphs/IndicatorWndsCtrl.h"
#include "platform/core/tests/HangGuard.h"
#include "servers/zevaconfig/ZEVAConfigImp.h"
#include "servers/zevaconfig/ZEVAConfigResource.h"
#include "servers/zevaconfig/tests/ConfigTestRig.h"

using namespace configrig;

namespace {

class IndicatorsPageTest : public PageTestBase<CEditIndicators> {
protected:
    void SetUp() override
    {
        PageTestBase::SetUp();
        Fill("bg");
        for (int n = 0; n < kIndicatorCount; ++n)
            m_book->inputSet.Select(n, FALSE);
        for (int n : {13, 113})
            m_book->inputSet.Select(n, TRUE);
        // Each step records the solution selected when it ran, so the selection's place shows.
        m_book->onLoadData = [this] {
            m_optimiser->calls.push_back("LoadData at " + std::to_string(m_progMngr.GetSelectedSolution()));
        };
        m_progMngr.RegisterWindow(&m_solutions, "solutions");
        m_solutions.SetHandler([this](UINT message, WPARAM wParam, LPARAM) -> LRESULT {
            if (message == UM_SOLUTIONSELECTED)
                m_optimiser->calls.push_back("UM_SOLUTIONSELECTED " + std::to_string(wParam));
            if (message == UM_SOLUTIONSCHANGED)
                m_optimiser->calls.push_back("UM_SOLUTIONSCHANGED at " +
                                             std::to_string(m_progMngr.GetSelectedSolution()));
            return 0;
        });
    }
    void TearDown() override
    {
        m_progMngr.UnregisterWindow(&m_solutions, "solutions");
        PageTestBase::TearDown();
    }
    void Tick()
    {
        m_page->SendMessage(WM_TIMER, CEditIndicators::kPollTimer, 0);
        PumpUntilIdle();
    }
    std::vector<BYTE> FileBytes() const
    {
        const auto* bytes = reinterpret_cast<const BYTE*>(m_book->inputSet.Selection);
        return {bytes, bytes + sizeof m_book->inputSet.Selection};
    }

    CRecordingWnd m_solutions;
};

} // namespace

TEST(IndicatorSelection, TheHelpersFollowTheFilesRules)
{
    const TIndicatorMask mask = DefaultIndicatorSelection();
    for (int bit = 0; bit < 128; ++bit)
        EXPECT_EQ(mask.IsBitSet(bit) != 0,
                  bit == 13 || bit == 48 || bit == 76 || bit == 85 || bit == 113 || bit == 114)
            << bit;
    const struct {
        int maximum, inputs, capped;
    } cases[] = {{10, 20, 7}, {10, 15, 10}, {10, 0, 10}, {150, 1, 150}, {10, -3, 10}};
    for (const auto& c : cases)
        EXPECT_EQ(CapInputPeriod(c.maximum, c.inputs), c.capped) << c.inputs;
    TTupleInfo<float> set;
    set.Select(44, TRUE);
    set.Select(45, TRUE);
    ClearReplacedIndicators(set);
    EXPECT_TRUE(set.IsSelected(44));
    set.Select(46, TRUE);
    ClearReplacedIndicators(set);
    EXPECT_FALSE(set.IsSelected(44));
    EXPECT_FALSE(set.IsSelected(45));
    EXPECT_TRUE(set.IsSelected(46));
}

TEST_F(IndicatorsPageTest, OnlyASelectionChangeEnablesApply)
{
    CEditIndicators* page = Make();
    ASSERT_NE(page->m_pIndicators, nullptr);
    EXPECT_NE(page->m_pIndicators->GetSafeHwnd(), nullptr);
    page->m_Working.RsiPeriod += 3;
    Tick();
    EXPECT_EQ(page->IsModified(), 0);
    EXPECT_FALSE(ButtonEnabled(page->m_Apply));
    page->m_Working.Select(48, TRUE);
    Tick();
    EXPECT_TRUE(ButtonEnabled(page->m_Apply));
    EXPECT_TRUE(ButtonEnabled(page->m_Cancel));
}

TEST_F(IndicatorsPageTest, TheReplacingIndicatorClearsTheTwoItReplaces)
{
    CEditIndicators* page = Make();
    for (int n : {44, 45, 46})
        page->m_Working.Select(n, TRUE);
    Tick();
    EXPECT_FALSE(page->m_Working.IsSelected(44));
    EXPECT_FALSE(page->m_Working.IsSelected(45));
    AnswerBoxes(IDYES);
    page->m_Working.Select(44, TRUE);
    page->SaveSettings();
    EXPECT_TRUE(m_book->inputSet.IsSelected(46));
    EXPECT_FALSE(m_book->inputSet.IsSelected(44));
    EXPECT_FALSE(m_book->inputSet.IsSelected(45));
}

TEST_F(IndicatorsPageTest, NoLeavesTheFileAsItWas)
{
    CEditIndicators* page = Make();
    const std::vector<BYTE> before = FileBytes();
    page->m_Working.Select(48, TRUE);
    Tick();
    AnswerBoxes(IDNO);
    Click(IDC_CONFIG_APPLY);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, "Changing indicators will\t\nreset all Networks.\nProceed with reset?");
    EXPECT_EQ(FileBytes(), before);
    EXPECT_TRUE(m_optimiser->calls.empty());
    EXPECT_EQ(page->IsModified(), 1);
}

TEST_F(IndicatorsPageTest, YesResetsThePredictionSystemInOrder)
{
    m_optimiser->population = 30;
    m_optimiser->trainCount = 12;
    m_optimiser->inputPeriod = TRange<int>(3, 10);
    m_progMngr.SetSolutionSelection(50, 9);
    CEditIndicators* page = Make();
    // Twenty single-input indicators.
    for (int n = 0, chosen = 0; n < kIndicatorCount && chosen < 20; ++n) {
        TTupleInfo<float> probe;
        for (int k = 0; k < kIndicatorCount; ++k)
            probe.Select(k, k == n);
        probe.CountInputs();
        if (probe.InputCount != 1) continue;
        page->m_Working.Select(n, TRUE);
        ++chosen;
    }
    AnswerBoxes(IDYES);
    Tick();
    Click(IDC_CONFIG_APPLY);
    // The program manager posts the selection's notice: it may come after the click's own messages.
    EXPECT_TRUE(qxtest::WaitUntil([&] {
        PumpUntilIdle();
        return m_optimiser->calls.size() >= 6;
    }));
    EXPECT_EQ(m_book->loads, std::vector<int>{10});
    EXPECT_EQ(m_optimiser->calls,
              (std::vector<std::string>{"LoadData at 9", "TrainCount 0", "InitializeSolutions 30",
                                        "CalculateConfidenceLevel", "UM_SOLUTIONSCHANGED at 0",
                                        // the program manager posts the selection's notice
                                        "UM_SOLUTIONSELECTED 0"}));
    EXPECT_EQ(m_progMngr.GetSelectedSolution(), 0);
    EXPECT_EQ(m_optimiser->inputPeriod.m_Max, 7);
    EXPECT_EQ(m_view.fileModified, 1);
    Tick();
    EXPECT_EQ(page->IsModified(), 0);
}

TEST_F(IndicatorsPageTest, DefaultSetsTheSixIndicatorsAndKeepsThePeriods)
{
    CEditIndicators* page = Make();
    page->m_Working.RsiPeriod = 21;
    Click(IDC_CONFIG_DEFAULT);
    TIndicatorMask mask;
    page->m_Working.GetSelection(mask);
    const TIndicatorMask expected = DefaultIndicatorSelection();
    EXPECT_EQ(std::memcmp(mask.m_Words, expected.m_Words, sizeof mask.m_Words), 0);
    EXPECT_EQ(page->m_Working.RsiPeriod, 21);
    EXPECT_EQ(page->IsModified(), 1);
}

TEST_F(IndicatorsPageTest, CancelReloadsTheFilesSetAndTheOptimisersMode)
{
    CEditIndicators* page = Make();
    EXPECT_FALSE(page->m_pIndicators->m_Summation.IsNoticeShown());
    page->m_Working.Select(48, TRUE);
    Tick();
    ASSERT_EQ(page->IsModified(), 1);
    m_optimiser->optimizeIndicators = TRUE;
    Click(IDC_CONFIG_CANCEL);
    EXPECT_FALSE(page->m_Working.IsSelected(48));
    EXPECT_TRUE(page->m_Working.IsSelected(113));
    EXPECT_TRUE(page->m_pIndicators->m_Summation.IsNoticeShown());
    EXPECT_FALSE(page->m_pIndicators->m_Summation.m_List.IsWindowEnabled());
    Tick();
    EXPECT_FALSE(ButtonEnabled(page->m_Apply));
}

TEST(IndicatorsPageTable, TheFilesThirdViewMakesThePage)
{
    const std::unique_ptr<CEditConfigBase> made = MakeConfigPage(4, 3);
    EXPECT_NE(dynamic_cast<CEditIndicators*>(made.get()), nullptr);
}
