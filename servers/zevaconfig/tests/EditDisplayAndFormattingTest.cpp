/*
 * Drives the display settings page through its controls and checks what the page shows, what
 * reaches the registry and which messages are broadcast. A test first seeds m_progMngr, then calls
 * Make(), because the page takes its values from there when it is built; seeding later would not
 * reach its fields. Apply writes the page to the store, Cancel brings the stored values back, and
 * Default changes the page alone. Stored numbers are whole: the range in hundredths (0.95 is 95),
 * retracement points in ten-thousandths (0.092 is 920), and the key point as an index from 0.
 */
#include "servers/zevaconfig/EditDisplayAndFormatting.h"

#include <gtest/gtest.h>

#include "platform/core/MessageBoxHook.h"
#include "servers/zevaconfig/ZEVAConfigResource.h"
#include "servers/zevaconfig/tests/ConfigTestRig.h"

using namespace configrig;

namespace {

constexpr const char* kDisplayKey = "ZEVA\\Settings";

class DisplayPageTest : public PageTestBase<CEditDisplayAndFormatting> {
protected:
    // Sets the control's property and then calls the page's handler directly with the same
    // position, so no drag is simulated and the call also works while the slider is disabled.
    void SetSlider(int position)
    {
        m_page->m_UpdateRate.SetProperty(DISPID_QXSLIDER_Pos, VT_I4, position);
        m_page->OnUpdateRateMoved(position);
    }
    // Reads the page's own numbers, not the edit texts, so a test can check the two separately.
    std::vector<int> Points() { return {m_page->m_nPredPt[0], m_page->m_nPredPt[1], m_page->m_nPredPt[2]}; }
    // The codes of UM_SETTINGCHANGED, then 0 for each UM_DISPLAYSETTINGSCHANGED, the listener got by
    // the Apply that makes `applies` display broadcasts in all.
    std::vector<WPARAM> Broadcasts(size_t applies)
    {
        std::vector<WPARAM> codes;
        for (const RecordedMessage& m : BroadcastsUntil(UM_DISPLAYSETTINGSCHANGED, applies))
            if (m.message == UM_SETTINGCHANGED || m.message == UM_DISPLAYSETTINGSCHANGED)
                codes.push_back(m.message == UM_SETTINGCHANGED ? m.wParam : 0);
        // Clearing the listener makes the next call count from zero, which is why a test passes 1
        // after a second or third Apply too.
        m_listener.Clear();
        return codes;
    }
};

} // namespace

TEST_F(DisplayPageTest, ApplyStoresEveryValueAndCancelShowsTheStoreAgain)
{
    CEditDisplayAndFormatting* page = Make();
    EXPECT_EQ(Shown(IDC_DISP_RANGE), "0.95");
    // In double arithmetic 0.29 * 100 falls just below 29, so a store that cut off the fraction
    // would write 28; the table below expects 29.
    Type(IDC_DISP_RANGE, "0.29");
    Leave(IDC_DISP_RANGE);
    Toggle(IDC_DISP_FIX_RANGE);
    Pick(IDC_DISP_DEFAULT_FORMAT);
    Spin(page->m_PrecisionSpin, VK_UP);
    Pick(IDC_DISP_KEY_PT1);
    Spin(page->m_PredSpins[2], VK_UP);
    // One step takes the default 0.0917 to 0.092, stored as 920 and not 927: the step lands on a
    // whole thousandth.
    Spin(page->m_RetrSpins[0], VK_UP);
    Toggle(IDC_DISP_NO_UPDATES);
    SetSlider(20);
    Click(IDC_CONFIG_APPLY);
    // Mismatches returns the entries that differ from the store, so a failure lists each wrong
    // value and an empty vector means that all agree.
    EXPECT_EQ(Mismatches({
                  {kDisplayKey, "UseDataFeedPriceFormat", Number(0)},
                  {kDisplayKey, "DecimalPrecision", Number(5)},
                  {kDisplayKey, "EGFixedRange", Number(1)},
                  {kDisplayKey, "EGRange", Number(29)},
                  {kDisplayKey, "NoUpdates", Number(1)},
                  {kDisplayKey, "UpdateRate", Number(20)},
                  {kDisplayKey, "NNPredPt1", Number(1)},
                  {kDisplayKey, "NNPredPt2", Number(3)},
                  {kDisplayKey, "NNPredPt3", Number(6)},
                  {kDisplayKey, "NNPredKeyPt", Number(0)},
                  {kDisplayKey, "RetracementPt1", Number(920)},
                  {kDisplayKey, "RetracementPt2", Number(1833)},
                  {kDisplayKey, "RetracementPt3", Number(2750)},
                  {kDisplayKey, "RetracementPt4", Number(5500)},
              }),
              std::vector<std::string>{});
    ExpectClean();
    // Code 5 reports the prediction points and 6 the retracement points; both arrive before the
    // display broadcast, shown here as 0.
    EXPECT_EQ(Broadcasts(1), (std::vector<WPARAM>{5, 6, 0}));

    // These edits are never applied. Cancel must return to the values of the Apply above, such as
    // 0.29, and not to the defaults the page opened with, such as 0.95.
    Toggle(IDC_DISP_FIX_RANGE);
    Type(IDC_DISP_RANGE, "3");
    Leave(IDC_DISP_RANGE);
    Spin(page->m_PredSpins[0], VK_UP);
    Click(IDC_CONFIG_CANCEL);
    EXPECT_EQ(Shown(IDC_DISP_RANGE), "0.29");
    EXPECT_TRUE(On(IDC_DISP_FIX_RANGE));
    EXPECT_EQ(Shown(IDC_DISP_PRED_PT1), "1");
    EXPECT_EQ(Shown(IDC_DISP_PRECISION), "5");
    EXPECT_EQ(Shown(IDC_DISP_RETR_PT1), "0.092");
    EXPECT_TRUE(On(IDC_DISP_KEY_PT1));
    EXPECT_FALSE(On(IDC_DISP_KEY_PT3));
    ExpectClean();
}

TEST_F(DisplayPageTest, DefaultThenApplyStoresTheDefaults)
{
    // The members are assigned directly, which changes memory only; the REG_NONE check further
    // down relies on the store still having no EGRange.
    m_progMngr.m_nEGRange = 300;
    m_progMngr.m_nDecimalPrecision = 1;
    m_progMngr.m_bUseDataFeedPriceFormat = FALSE;
    m_progMngr.m_nUpdateRate = 3;
    m_progMngr.m_bNoUpdates = TRUE;
    m_progMngr.m_nNNPredKeyPt = 0;
    const int points[3] = {2, 4, 9};
    m_progMngr.SetNNPredPoints(points, 3);
    CEditDisplayAndFormatting* page = Make();
    // The seeded m_bNoUpdates already greys the slider while the page is built, with no click
    // needed.
    EXPECT_FALSE(Enabled(IDC_DISP_UPDATE_RATE));
    Click(IDC_CONFIG_DEFAULT);
    EXPECT_EQ(page->IsModified(), 1);
    EXPECT_TRUE(Enabled(IDC_DISP_UPDATE_RATE));
    // REG_NONE stands for a missing value: Default has filled the controls and marked the page
    // modified, but written nothing.
    EXPECT_EQ(ReadStored("Software\\Quarvex Tech\\ZEVA\\Settings", "EGRange").type, DWORD{REG_NONE});
    Click(IDC_CONFIG_APPLY);
    EXPECT_EQ(Mismatches({
                  {kDisplayKey, "UseDataFeedPriceFormat", Number(1)},
                  {kDisplayKey, "DecimalPrecision", Number(4)},
                  {kDisplayKey, "EGFixedRange", Number(0)},
                  {kDisplayKey, "EGRange", Number(95)},
                  {kDisplayKey, "NoUpdates", Number(0)},
                  {kDisplayKey, "UpdateRate", Number(13)},
                  {kDisplayKey, "NNPredPt1", Number(1)},
                  {kDisplayKey, "NNPredPt2", Number(3)},
                  {kDisplayKey, "NNPredPt3", Number(5)},
                  {kDisplayKey, "NNPredKeyPt", Number(2)},
                  {kDisplayKey, "RetracementPt1", Number(917)},
                  {kDisplayKey, "RetracementPt2", Number(1833)},
                  {kDisplayKey, "RetracementPt3", Number(2750)},
                  {kDisplayKey, "RetracementPt4", Number(5500)},
              }),
              std::vector<std::string>{});
}

TEST_F(DisplayPageTest, PredictionPointsStayStrictlyIncreasing)
{
    // A moved point pushes its neighbours only when it would meet them: 4,5,6 with the first
    // raised gives 5,6,7, while 2,6,9 with the middle raised gives 2,7,9. When the push would
    // carry an end point past 1 or 15, nothing moves at all, so 13,14,15 stays as it is.
    const struct {
        int start[3];
        int spin;
        UINT key;
        int expected[3];
    } cases[] = {
        {{4, 5, 6}, 0, VK_UP, {5, 6, 7}},       {{4, 5, 6}, 2, VK_DOWN, {3, 4, 5}},
        {{13, 14, 15}, 0, VK_UP, {13, 14, 15}}, {{1, 2, 3}, 2, VK_DOWN, {1, 2, 3}},
        {{2, 6, 9}, 1, VK_UP, {2, 7, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.start[0] << "," << c.start[1] << "," << c.start[2] << " spin " << c.spin);
        m_progMngr.SetNNPredPoints(c.start, 3);
        CEditDisplayAndFormatting* page = Make();
        Spin(page->m_PredSpins[c.spin], c.key);
        EXPECT_EQ(Points(), (std::vector<int>{c.expected[0], c.expected[1], c.expected[2]}));
        // The middle point moves in each case that changes anything, so its text shows whether the
        // edits follow the numbers.
        EXPECT_EQ(Shown(IDC_DISP_PRED_PT2), std::to_string(c.expected[1]));
    }
}

TEST_F(DisplayPageTest, RetracementPointsChainBothWays)
{
    // The same pushing with steps of 0.001. Lowering the third point from 0.102 to 0.101 moves the
    // second to 0.1 and the first to 0.099, while the fourth, lying above, keeps its place.
    const struct {
        float start[4];
        int spin;
        UINT key;
        float expected[4];
    } cases[] = {
        {{0.1f, 0.101f, 0.102f, 0.103f}, 0, VK_UP, {0.101f, 0.102f, 0.103f, 0.104f}},
        {{0.1f, 0.101f, 0.102f, 0.103f}, 2, VK_DOWN, {0.099f, 0.1f, 0.101f, 0.103f}},
        {{0.1f, 0.2f, 0.3f, 0.4f}, 1, VK_UP, {0.1f, 0.201f, 0.3f, 0.4f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spin);
        m_progMngr.SetRetracementPoints(c.start, 4);
        CEditDisplayAndFormatting* page = Make();
        Spin(page->m_RetrSpins[c.spin], c.key);
        // The points are floats reached by adding steps, so they are compared within a tolerance
        // far smaller than one step.
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(page->m_fRetracementPt[i], c.expected[i], 1e-6) << i;
        EXPECT_EQ(page->IsModified(), 1);
    }
}

TEST_F(DisplayPageTest, AnEmptiedRangeShowsZeroAndApplyRefusesIt)
{
    CEditDisplayAndFormatting* page = Make();
    Type(IDC_DISP_RANGE, "");
    EXPECT_EQ(page->IsModified(), 1);
    Leave(IDC_DISP_RANGE);
    // Leaving the field formats the empty text as zero and does not lift it to the lower limit;
    // refusing it is left to Apply.
    EXPECT_EQ(Shown(IDC_DISP_RANGE), "0.00");
    ScopedMessageBoxRecorder boxes;
    Click(IDC_CONFIG_APPLY);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_NE(boxes.Calls()[0].text.Find("0.1"), -1);
    // The check comes before the first write, so a refused range also keeps the valid settings of
    // the page out of the store.
    for (const char* name : {"EGRange", "DecimalPrecision", "UseDataFeedPriceFormat"})
        EXPECT_EQ(ReadStored("Software\\Quarvex Tech\\ZEVA\\Settings", name).type, DWORD{REG_NONE}) << name;
    EXPECT_EQ(page->IsModified(), 1);
    // A typed value beyond the range is brought into it on leaving.
    Type(IDC_DISP_RANGE, "7.5");
    Leave(IDC_DISP_RANGE);
    EXPECT_EQ(Shown(IDC_DISP_RANGE), "5.00");
}

TEST_F(DisplayPageTest, OnlyChangedPointsAreRewrittenAndBroadcast)
{
    CEditDisplayAndFormatting* page = Make();
    Spin(page->m_PrecisionSpin, VK_DOWN);
    Click(IDC_CONFIG_APPLY);
    EXPECT_EQ(Broadcasts(1), (std::vector<WPARAM>{0}));
    // Nothing of the points was written either.
    EXPECT_EQ(ReadStored("Software\\Quarvex Tech\\ZEVA\\Settings", "NNPredPt1").type, DWORD{REG_NONE});
    EXPECT_EQ(ReadStored("Software\\Quarvex Tech\\ZEVA\\Settings", "RetracementPt1").type, DWORD{REG_NONE});

    // Moving the key mark alone counts as a change of the prediction points, though no point has a
    // new value.
    Pick(IDC_DISP_KEY_PT2);
    Click(IDC_CONFIG_APPLY);
    EXPECT_EQ(Broadcasts(1), (std::vector<WPARAM>{5, 0}));

    Spin(page->m_RetrSpins[2], VK_DOWN);
    Click(IDC_CONFIG_APPLY);
    EXPECT_EQ(Broadcasts(1), (std::vector<WPARAM>{6, 0}));
    // Saving with nothing changed still sends the display broadcast, but neither point code.
    page->SaveSettings();
    EXPECT_EQ(Broadcasts(1), (std::vector<WPARAM>{0}));
}

TEST_F(DisplayPageTest, NoUpdatesDisablesTheRateButItIsStillStored)
{
    CEditDisplayAndFormatting* page = Make();
    Toggle(IDC_DISP_NO_UPDATES);
    // The labels around the slider are greyed together with it.
    for (UINT id : {IDC_DISP_UPDATE_RATE, IDC_DISP_UPDATES_LABEL, IDC_DISP_LESS_LABEL, IDC_DISP_MORE_LABEL})
        EXPECT_FALSE(Enabled(id)) << id;
    SetSlider(7);
    page->SaveSettings();
    EXPECT_EQ(Mismatches({{kDisplayKey, "NoUpdates", Number(1)}, {kDisplayKey, "UpdateRate", Number(7)}}),
              std::vector<std::string>{});
    Toggle(IDC_DISP_NO_UPDATES);
    EXPECT_TRUE(Enabled(IDC_DISP_UPDATE_RATE));
}
