/*
 * Drives the training options page through its controls and checks three results: what the page
 * shows, what Apply puts in the settings store, and how many UM_UPDATECPUTARGETS messages reach
 * the main view. Starting values go into the rig's program manager before Make, because the page
 * takes its first state from there. Percentages are fractions in the program manager and whole
 * numbers in the store, so several tests follow a value across that conversion and back. Message
 * counts build up until the main view's record is cleared, which matters where one test saves
 * several times.
 */
#include "servers/zevaconfig/EditTrainingOptions.h"

#include <gtest/gtest.h>

#include "servers/zevaconfig/ZEVAConfigResource.h"
#include "servers/zevaconfig/tests/ConfigTestRig.h"

using namespace configrig;

namespace {

constexpr const char* kTrainingSettings = "ZEVA\\Settings";

class TrainingPageTest : public PageTestBase<CEditTrainingOptions> {
protected:
    // Sets the slider's own position before calling the handler directly, so that code reading the
    // control and code using the argument see the same number.
    void MoveSplit(int position)
    {
        m_page->m_Split.SetProperty(DISPID_QXSLIDER_Pos, VT_I4, position);
        m_page->OnSplitMoved(position);
    }
    std::string Label(UINT id) { return Caption(Item(id)); }
    // Counts the messages recorded so far, not those since the last call. A test with several
    // saves has to clear the main view's record between them.
    size_t TargetUpdates() { return Posted(UM_UPDATECPUTARGETS).size(); }
};

} // namespace

TEST_F(TrainingPageTest, TheSplitLabelsShowBothShares)
{
    Make();
    // Nothing has been moved yet, so this is the even split the page opens with.
    EXPECT_EQ(Label(IDC_TRAIN_PRED_SPLIT), "Prediction System\n50% Usage");
    for (const auto& [position, prediction, trade] :
         {std::tuple{5, "Prediction System\n95% Usage", "Trade System\n5% Usage"},
          {10, "Prediction System\n90% Usage", "Trade System\n10% Usage"},
          {95, "Prediction System\n5% Usage", "Trade System\n95% Usage"}}) {
        // The position is the trade system's share, and the prediction system gets the rest:
        // position 5 gives 95% and 5%.
        MoveSplit(position);
        EXPECT_EQ(Label(IDC_TRAIN_PRED_SPLIT), prediction);
        EXPECT_EQ(Label(IDC_TRAIN_TRADE_SPLIT), trade);
    }
    EXPECT_EQ(m_page->IsModified(), 1);
}

TEST_F(TrainingPageTest, ApplyStoresWholePercentsThatReloadAsTheyWere)
{
    // In double arithmetic 0.58 * 100 comes out just below 58, so a conversion that cut off the
    // fraction would show 57%. The page has to round.
    m_progMngr.m_dMaxCPUUsage = 0.58;
    m_progMngr.m_dAvgCorrGoal = 0.8;
    CEditTrainingOptions* page = Make();
    EXPECT_EQ(Shown(IDC_TRAIN_MAX_CPU), "58%");
    Toggle(IDC_TRAIN_THROTTLE);
    Spin(page->m_MaxCpuSpin, VK_DOWN);
    // 29 is another value that suffers from truncation: 0.29 * 100 is slightly less than 29 and
    // would come back as 28 after a reload.
    MoveSplit(29);
    Toggle(IDC_TRAIN_AVG_CORR);
    Spin(page->m_AvgCorrSpin, VK_UP);
    Toggle(IDC_TRAIN_SIG_CONF);
    Spin(page->m_ConfSpin, VK_DOWN);
    Click(IDC_CONFIG_APPLY);
    // Mismatches gives back the entries that differ, so an empty list means that the whole table
    // matched. The correlation goal went from 80 up one step to 81 and the maximum from 58 down to
    // 57. ConfLevelGoalActive was not touched and is stored all the same.
    EXPECT_EQ(Mismatches({
                  {kTrainingSettings, "AvgCorrGoalActive", Number(1)},
                  {kTrainingSettings, "AvgCorrGoal", Number(81)},
                  {kTrainingSettings, "ConfLevelGoalActive", Number(1)},
                  {kTrainingSettings, "ConfLevelGoal", Number(93)},
                  {kTrainingSettings, "SigConfLevelGoalActive", Number(0)},
                  {kTrainingSettings, "SigConfLevelGoal", Number(94)},
                  {kTrainingSettings, "ThrottleTraining", Number(1)},
                  {kTrainingSettings, "MaxCPUUsage", Number(57)},
                  {kTrainingSettings, "SystemCPUSplit", Number(29)},
              }),
              std::vector<std::string>{});
    ExpectClean();
    // Throttle, maximum and split all changed, yet one Apply sends a single message.
    EXPECT_EQ(TargetUpdates(), 1u);

    // A fresh program manager reads the store and a fresh page shows it.
    CZEVAProgMngr reloaded(5, 5, 5, 30, 3);
    // Just the two CPU values are carried over from the reloaded manager. The 81% checked at the
    // end does not pass through it.
    reloaded.LoadSettings();
    m_progMngr.m_dMaxCPUUsage = reloaded.m_dMaxCPUUsage;
    m_progMngr.m_dSystemCPUSplit = reloaded.m_dSystemCPUSplit;
    Make();
    EXPECT_EQ(Shown(IDC_TRAIN_MAX_CPU), "57%");
    EXPECT_EQ(m_page->SplitPosition(), 29);
    EXPECT_EQ(Label(IDC_TRAIN_TRADE_SPLIT), "Trade System\n29% Usage");
    EXPECT_EQ(Shown(IDC_TRAIN_AVG_CORR_VALUE), "81%");
}

TEST_F(TrainingPageTest, OnlyThrottlingChangesTellTheMainView)
{
    // The throttling values are left alone in this first part, so moving a confidence goal must
    // not disturb the main view.
    CEditTrainingOptions* page = Make();
    Spin(page->m_ConfSpin, VK_UP);
    Click(IDC_CONFIG_APPLY);
    EXPECT_EQ(TargetUpdates(), 0u);
    // Every Apply writes the goals again, changed or not.
    for (const char* name : {"AvgCorrGoalActive", "AvgCorrGoal", "ConfLevelGoalActive", "ConfLevelGoal",
                             "SigConfLevelGoalActive", "SigConfLevelGoal"})
        EXPECT_EQ(ReadStored("Software\\Quarvex Tech\\ZEVA\\Settings", name).type, DWORD{REG_DWORD}) << name;
    // REG_NONE means that no such value is stored. Unlike the goals, the maximum is not written
    // when throttling is unchanged.
    EXPECT_EQ(ReadStored("Software\\Quarvex Tech\\ZEVA\\Settings", "MaxCPUUsage").type, DWORD{REG_NONE});

    // The cases share one page and run in order, each starting from what the previous one saved.
    // The last one depends on this: the split was saved as 40, goes to 45 and returns to 40, so
    // the comparison with the saved value finds no change.
    const struct {
        const char* change;
        std::function<void()> act;
        size_t updates;
    } cases[] = {
        {"nothing", [] {}, 0},
        {"throttle", [&] { Toggle(IDC_TRAIN_THROTTLE); }, 1},
        {"maximum", [&] { Spin(page->m_MaxCpuSpin, VK_DOWN); }, 1},
        {"split", [&] { MoveSplit(40); }, 1},
        {"split back and forth", [&] { MoveSplit(45), MoveSplit(40); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        // Without this the count would include the messages of earlier cases.
        m_mainView.Clear();
        c.act();
        page->SaveSettings();
        EXPECT_EQ(TargetUpdates(), c.updates);
    }
}

TEST_F(TrainingPageTest, GoalChecksSwitchTheirValuesAndThrottleItsControls)
{
    // Both switches start off so that the disabled state is seen first. The confidence goal is
    // left as it is and shows that each check governs its own value.
    m_progMngr.m_bAvgCorrGoalActive = FALSE;
    m_progMngr.m_bThrottleTraining = FALSE;
    CEditTrainingOptions* page = Make();
    EXPECT_FALSE(page->m_AvgCorrSpin.IsWindowEnabled());
    EXPECT_FALSE(Enabled(IDC_TRAIN_AVG_CORR_VALUE));
    EXPECT_TRUE(Enabled(IDC_TRAIN_CONF_VALUE));
    for (UINT id : {IDC_TRAIN_SPLIT, IDC_TRAIN_MAX_CPU, IDC_TRAIN_MAX_CPU_SPIN, IDC_TRAIN_PRED_SPLIT})
        EXPECT_FALSE(Enabled(id)) << id;
    Toggle(IDC_TRAIN_AVG_CORR);
    EXPECT_TRUE(Enabled(IDC_TRAIN_AVG_CORR_VALUE));
    EXPECT_TRUE(page->m_bAvgCorrGoalActive);
    Toggle(IDC_TRAIN_THROTTLE);
    for (UINT id : {IDC_TRAIN_SPLIT, IDC_TRAIN_MAX_CPU, IDC_TRAIN_MAX_CPU_SPIN, IDC_TRAIN_PRED_SPLIT})
        EXPECT_TRUE(Enabled(id)) << id;
    // Cancel must restore the enabled states along with the checks. Both switches were turned on
    // above and not applied, so the page falls back to the two FALSE values set at the start.
    Click(IDC_CONFIG_CANCEL);
    EXPECT_FALSE(On(IDC_TRAIN_AVG_CORR));
    EXPECT_FALSE(Enabled(IDC_TRAIN_AVG_CORR_VALUE));
    EXPECT_FALSE(Enabled(IDC_TRAIN_SPLIT));
    ExpectClean();
}

TEST_F(TrainingPageTest, DefaultThenApplyStoresTheDefaultGoals)
{
    // Each value set here differs from its default, so a field that Default forgot would show up
    // in the stored table.
    m_progMngr.m_dAvgCorrGoal = 0.75;
    m_progMngr.m_dConfLevelGoal = 0.8;
    m_progMngr.m_dSigConfLevelGoal = 0.99;
    m_progMngr.m_bConfLevelGoalActive = FALSE;
    m_progMngr.m_bThrottleTraining = TRUE;
    m_progMngr.m_dMaxCPUUsage = 0.3;
    m_progMngr.m_dSystemCPUSplit = 0.7;
    Make();
    Click(IDC_CONFIG_DEFAULT);
    // Default changes the page alone. The store stays empty until Apply.
    EXPECT_EQ(ReadStored("Software\\Quarvex Tech\\ZEVA\\Settings", "AvgCorrGoal").type, DWORD{REG_NONE});
    Click(IDC_CONFIG_APPLY);
    EXPECT_EQ(Mismatches({
                  {kTrainingSettings, "AvgCorrGoalActive", Number(0)},
                  {kTrainingSettings, "AvgCorrGoal", Number(90)},
                  {kTrainingSettings, "ConfLevelGoalActive", Number(1)},
                  {kTrainingSettings, "ConfLevelGoal", Number(94)},
                  {kTrainingSettings, "SigConfLevelGoalActive", Number(1)},
                  {kTrainingSettings, "SigConfLevelGoal", Number(94)},
                  {kTrainingSettings, "ThrottleTraining", Number(0)},
                  {kTrainingSettings, "MaxCPUUsage", Number(100)},
                  {kTrainingSettings, "SystemCPUSplit", Number(50)},
              }),
              std::vector<std::string>{});
    // The throttling values differ from what the program manager held, so applying defaults counts
    // as a change like any other.
    EXPECT_EQ(TargetUpdates(), 1u);
}
