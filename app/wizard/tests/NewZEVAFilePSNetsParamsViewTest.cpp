/*
 * Checks the page with a low and a high slider for each network parameter, of which the input
 * period has an upper limit that depends on how many inputs are selected. The fixture points
 * m_data at the book's indicator sets, and UseInputs brings the input set to an exact count. Tests
 * then make the page and compare its sliders and limit with the ranges in m_genetics, some of
 * which change without ApplyPage.
 */
#include "app/wizard/NewZEVAFilePSNetsParamsView.h"

#include <gtest/gtest.h>

#include "app/wizard/WizardResource.h"
#include "app/wizard/tests/WizardPageKit.h"
#include "interfaces/_DQXCheck.h"
#include "interfaces/_DQXSlider.h"

namespace {

using Row = CNewZEVAFilePSNetsParamsView;

class NewZEVAFilePSNetsParamsViewTest : public WizardPageTest<CNewZEVAFilePSNetsParamsView> {
protected:
    void SetUp() override
    {
        WizardPageTest::SetUp();
        m_data.InputIndicators = &m_book->inputSet;
        m_data.OutputIndicators = &m_book->outputSet;
    }
    // Selects indicators until the set counts `count` inputs (Close and its companion first).
    void UseInputs(int count)
    {
        TIndicatorSettings& set = m_book->inputSet;
        set.ResetToDefaults();
        for (int n = 0; n < kIndicatorCount; ++n)
            set.Select(n, FALSE);
        set.Select(IND_CLOSE, TRUE);
        set.Select(IND_CLOSE_SECOND, TRUE);
        // Fills greedily: an indicator may add more than one input, so one that overshoots is
        // taken out again and the next is tried. InputCount is current only after CountInputs,
        // hence a recount after each selection and a last one after the loop.
        for (int n = 0; n < kIndicatorCount; ++n) {
            set.CountInputs();
            if (set.InputCount >= count) break;
            if (set.IsSelected(n)) continue;
            set.Select(n, TRUE);
            set.CountInputs();
            if (set.InputCount > count) set.Select(n, FALSE);
        }
        set.CountInputs();
        ASSERT_EQ(set.InputCount, count);
    }
    // Searches the fake's recorded calls from the newest back, so the range in force is found even
    // when it was set more than once. Gives -1 if none was set, which matches none of the expected
    // limits.
    int RangeEndOfSetRange(CQXSliderCtrl& slider)
    {
        auto* fake = CFakeQXControl::FromWindow(slider.GetSafeHwnd());
        for (auto call = fake->m_calls.rbegin(); call != fake->m_calls.rend(); ++call)
            if (call->id == DISPID_QXSLIDER_SetRange) return call->args[1].lVal;
        return -1;
    }
};

} // namespace

TEST_F(NewZEVAFilePSNetsParamsViewTest, TheInputPeriodEndsAt150OverTheInputCount)
{
    const struct {
        int inputs;
        int maximum;
    } cases[] = {{30, 5}, {60, 3}, {2, 75}};
    // With 30 inputs 150 / 30 gives 5, so the range 4 to 12 is cut to an upper end of 5. With 60
    // the limit is 3, and the low end must drop from 4 to exactly 3, as it may be neither above
    // the high end nor below 3. With 2 the limit is 75 and 12 stays.
    for (const auto& c : cases) {
        UseInputs(c.inputs);
        m_genetics->optimizeInputPeriod = TRUE;
        m_genetics->inputPeriod = TRange<int>(4, 12);
        CNewZEVAFilePSNetsParamsView& page = Make();
        // The shortened range is already in the engine after the show, with no ApplyPage.
        page.ShowPage(SW_SHOW);
        EXPECT_EQ(page.m_nMaxInputPeriod, c.maximum) << c.inputs;
        EXPECT_EQ(RangeEndOfSetRange(page.m_Rows[Row::kInputPeriod].high), c.maximum) << c.inputs;
        EXPECT_EQ(m_genetics->inputPeriod.m_Max, std::min(12, c.maximum)) << c.inputs;
        EXPECT_LE(m_genetics->inputPeriod.m_Min, m_genetics->inputPeriod.m_Max) << c.inputs;
        EXPECT_GE(m_genetics->inputPeriod.m_Min, 3) << c.inputs;
    }
    EXPECT_EQ(Text(m_page->m_Rows[Row::kInputPeriod].highValue), "12");
}

TEST_F(NewZEVAFilePSNetsParamsViewTest, NoInputCountedGives150)
{
    // Without an input set there is no count to divide by, and the limit stays at the full 150.
    m_data.InputIndicators = nullptr;
    CNewZEVAFilePSNetsParamsView& page = Make();
    EXPECT_EQ(page.m_nMaxInputPeriod, 150);
    EXPECT_EQ(page.m_nHelpId, 431u);
}

TEST_F(NewZEVAFilePSNetsParamsViewTest, RowsNotOptimisedAreFixedAtTheirHighValue)
{
    // None of the rows is switched to be optimised, so the differing low ends must be lost: 4 to 9
    // is written as 9 to 9, and 0.2 to 0.6 as 0.6 to 0.6.
    m_genetics->inputPeriod = TRange<int>(4, 9);
    m_genetics->complexity = TRange<double>(0.2, 0.6);
    m_genetics->prediction = TRange<int>(2, 7);
    CNewZEVAFilePSNetsParamsView& page = Make();
    for (auto& row : page.m_Rows)
        EXPECT_FALSE(GetQXControlBool(&row.low, DISPID_ENABLED));
    EXPECT_TRUE(page.ApplyPage(nullptr));
    EXPECT_EQ(m_genetics->inputPeriod.m_Min, 9);
    EXPECT_EQ(m_genetics->inputPeriod.m_Max, 9);
    EXPECT_DOUBLE_EQ(m_genetics->complexity.m_Min, 0.6);
    EXPECT_DOUBLE_EQ(m_genetics->complexity.m_Max, 0.6);
    EXPECT_EQ(m_genetics->prediction.m_Min, 7);
    EXPECT_EQ(m_genetics->prediction.m_Max, 7);
}

TEST_F(NewZEVAFilePSNetsParamsViewTest, TheLowInputPeriodReleasedAboveTheHighMovesBoth)
{
    m_genetics->optimizeInputPeriod = TRUE;
    m_genetics->inputPeriod = TRange<int>(4, 9);
    CNewZEVAFilePSNetsParamsView& page = Make();
    auto& row = page.m_Rows[Row::kInputPeriod];
    EXPECT_TRUE(GetQXControlBool(&row.low, DISPID_ENABLED));
    wizardpage::SetSliderPos(row.low, 20);
    // The high slider has to follow during the drag, so it is checked before the release is
    // reported.
    page.OnLowPosition(Row::kInputPeriod, 20);
    EXPECT_EQ(wizardpage::SliderPos(row.high), 20);
    page.OnLowStopSliding(Row::kInputPeriod);
    EXPECT_TRUE(page.ApplyPage(nullptr));
    EXPECT_EQ(m_genetics->inputPeriod.m_Min, 20);
    EXPECT_EQ(m_genetics->inputPeriod.m_Max, 20);

    // Unchecking the row writes the engine's switch at once.
    SetQXControlBool(&row.check, DISPID_QXCHECK_Check, FALSE);
    ClickControl(&page, IDC_NETS_INPUT_CHECK);
    // Read without another ApplyPage, since the click alone must reach the engine.
    EXPECT_FALSE(m_genetics->optimizeInputPeriod);
    EXPECT_FALSE(GetQXControlBool(&row.low, DISPID_ENABLED));
}
