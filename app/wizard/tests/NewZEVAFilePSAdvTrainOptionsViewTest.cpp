/*
 * Checks the advanced training options page: the low and high epoch sliders, the batch, epoch and
 * indicator switches, and the memory question behind the cascade option. Tests fill m_genetics,
 * call Make to load the page from it, move controls, then read m_genetics again after ApplyPage.
 * Moving a control through the helpers does not by itself run the page's reaction, so the tests
 * call the handlers or report a click afterwards.
 */
#include "app/wizard/NewZEVAFilePSAdvTrainOptionsView.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "app/wizard/tests/WizardPageKit.h"
#include "foundation/system/SystemInfo.h"
#include "interfaces/_DQXCheck.h"

namespace {

class NewZEVAFilePSAdvTrainOptionsViewTest : public WizardPageTest<CNewZEVAFilePSAdvTrainOptionsView> {
protected:
    void SetUp() override
    {
        WizardPageTest::SetUp();
        // Ample memory, so that no test meets the cascade question unless it sets a smaller amount
        // itself.
        UseMemory(16000000, 8000000);
    }
    // Plays a whole drag on the page last made: the new position, the position event, then the
    // release. Whatever slider is not the low one is treated as the high one, and Make must have
    // run first because m_page is used.
    void Slide(CQXSliderCtrl& slider, int position)
    {
        CNewZEVAFilePSAdvTrainOptionsView& page = *m_page;
        wizardpage::SetSliderPos(slider, position);
        if (&slider == &page.m_LowSlider) {
            page.OnLowPosition(position);
            page.OnLowStopSliding();
        } else {
            page.OnHighPosition(position);
            page.OnHighStopSliding();
        }
    }
    static BOOL On(CQXCheckCtrl& check) { return GetQXControlBool(&check, DISPID_QXCHECK_Check); }
    static BOOL Enabled(CWnd& control) { return GetQXControlBool(&control, DISPID_ENABLED); }
};

} // namespace

TEST_F(NewZEVAFilePSAdvTrainOptionsViewTest, UntouchedSlidersWriteBackTheEnginesOwnRange)
{
    m_genetics->batch = TRUE;
    m_genetics->optimizeEpochs = TRUE;
    m_genetics->optimizeIndicators = TRUE;
    m_genetics->epochs = TRange<int>(4, 22);
    CNewZEVAFilePSAdvTrainOptionsView& page = Make();
    EXPECT_EQ(wizardpage::SliderPos(page.m_LowSlider), 4);
    EXPECT_EQ(wizardpage::SliderPos(page.m_HighSlider), 22);
    EXPECT_TRUE(On(page.m_OptimizeIndicators));
    EXPECT_TRUE(Enabled(page.m_LowSlider));
    // Overwrites the engine's range after the page has loaded 4 to 22, so finding 4 and 22 again
    // proves that ApplyPage wrote them from the sliders and did not merely leave them there.
    m_genetics->epochs = TRange<int>(9, 9);
    EXPECT_TRUE(page.ApplyPage(nullptr));
    EXPECT_EQ(m_genetics->epochs.m_Min, 4);
    EXPECT_EQ(m_genetics->epochs.m_Max, 22);
    EXPECT_TRUE(m_genetics->optimizeIndicators);
    EXPECT_EQ(page.m_nHelpId, 427u);
}

TEST_F(NewZEVAFilePSAdvTrainOptionsViewTest, TheSlidersCoupleAndTheWrittenRangeIsNeverInverted)
{
    m_genetics->batch = TRUE;
    m_genetics->optimizeEpochs = TRUE;
    m_genetics->epochs = TRange<int>(5, 10);
    CNewZEVAFilePSAdvTrainOptionsView& page = Make();
    // The three slides build on one another on the same page. Starting from 5 to 10, low to 18
    // pushes high to 18.
    Slide(page.m_LowSlider, 18); // past the high end: it carries the high slider
    EXPECT_EQ(wizardpage::SliderPos(page.m_HighSlider), 18);
    EXPECT_EQ(page.m_nEpochsHigh, 18);
    EXPECT_TRUE(page.ApplyPage(nullptr));
    EXPECT_EQ(m_genetics->epochs.m_Min, 18);
    EXPECT_EQ(m_genetics->epochs.m_Max, 18);

    Slide(page.m_HighSlider, 3); // below the low end: it carries the low slider down
    EXPECT_EQ(wizardpage::SliderPos(page.m_LowSlider), 3);
    EXPECT_TRUE(page.ApplyPage(nullptr));
    EXPECT_EQ(m_genetics->epochs.m_Min, 3);
    EXPECT_EQ(m_genetics->epochs.m_Max, 3);

    // The high end now moves up and away from the low one, so nothing is carried: low stays at 3
    // and the range written is 3 to 12.
    Slide(page.m_HighSlider, 12);
    EXPECT_TRUE(page.ApplyPage(nullptr));
    EXPECT_EQ(m_genetics->epochs.m_Min, 3);
    EXPECT_EQ(m_genetics->epochs.m_Max, 12);
}

TEST_F(NewZEVAFilePSAdvTrainOptionsViewTest, WithoutBatchTrainingTheHighValueIsWrittenAtBothEnds)
{
    m_genetics->batch = TRUE;
    m_genetics->optimizeEpochs = TRUE;
    m_genetics->epochs = TRange<int>(4, 12);
    CNewZEVAFilePSAdvTrainOptionsView& page = Make();
    // The box is cleared before the click is reported, so that the page's reaction finds the new
    // state. The range 4 to 12 then has to be written as 12 to 12.
    SetQXControlBool(&page.m_BatchTraining, DISPID_QXCHECK_Check, FALSE);
    ClickControl(&page, IDC_TRAIN_BATCH);
    EXPECT_FALSE(Enabled(page.m_OptimizeEpochs));
    EXPECT_FALSE(Enabled(page.m_HighSlider));
    EXPECT_FALSE(Enabled(page.m_LowSlider));
    EXPECT_TRUE(page.ApplyPage(nullptr));
    EXPECT_FALSE(m_genetics->batch);
    EXPECT_EQ(m_genetics->epochs.m_Min, 12);
    EXPECT_EQ(m_genetics->epochs.m_Max, 12);
}

TEST_F(NewZEVAFilePSAdvTrainOptionsViewTest, QuickAssessmentOnLittleMemoryAsksAndNoSwitchesItOff)
{
    const struct {
        long kilobytes;
        int answer;
        size_t asked;
        // Memory of 204800 kilobytes asks and 307200 does not. The last row keeps IDNO as its
        // answer on purpose: had the question been put, the option would have gone off, so a kept
        // TRUE confirms the silence.
        BOOL kept;
    } cases[] = {{200 * 1024, IDNO, 1, FALSE}, {200 * 1024, IDYES, 1, TRUE}, {300 * 1024, IDNO, 0, TRUE}};
    for (const auto& c : cases) {
        UseMemory(c.kilobytes, c.kilobytes / 2);
        // Switched on again for each row, since a No in an earlier row turns it off in the engine
        // settings that the rows share.
        m_genetics->cascade = TRUE;
        m_messages.clear();
        Answer(c.answer);
        CNewZEVAFilePSAdvTrainOptionsView& page = Make();
        EXPECT_TRUE(page.ApplyPage(nullptr));
        ASSERT_EQ(m_messages.size(), c.asked) << c.kilobytes;
        if (c.asked) {
            EXPECT_EQ(m_messages[0],
                      "Using Dynamic Hidden Neuron Creation\nis memory intensive.  Low wemory "
                      "will\ncause this process to run slow.  You\nshould have a minimum of 2GB "
                      "RAM\n");
        }
        EXPECT_EQ(m_genetics->cascade, c.kept) << c.kilobytes;
        // The check box has to agree with the engine flag, so a No must also clear the box on the
        // page.
        EXPECT_EQ(On(page.m_Cascade), c.kept) << c.kilobytes;
    }
}

TEST_F(NewZEVAFilePSAdvTrainOptionsViewTest, TheLowValueShowsOnlyWhileEpochsAreOptimised)
{
    m_genetics->batch = TRUE;
    CNewZEVAFilePSAdvTrainOptionsView& page = Make();
    EXPECT_FALSE(Enabled(page.m_LowSlider));
    EXPECT_TRUE(Enabled(page.m_HighSlider));
    SetQXControlBool(&page.m_OptimizeEpochs, DISPID_QXCHECK_Check, TRUE);
    // Setting the check property does not tell the page, so the handler is called directly to open
    // the low slider.
    page.OnOptimizeEpochsClicked();
    EXPECT_TRUE(Enabled(page.m_LowSlider));
    auto* fake = CFakeQXControl::FromWindow(page.m_LowSlider.GetSafeHwnd());
    ASSERT_NE(fake, nullptr);
    // The fake keeps the values put to a property in order: front is the first format given and
    // back the latest. Two entries at least are required, so that the two checks look at different
    // puts.
    const auto puts = fake->PutsOf(DISPID_QXSLIDER_FormatString);
    ASSERT_GE(puts.size(), 2u);
    EXPECT_EQ(CString(puts.front().bstrVal), "");
    EXPECT_EQ(CString(puts.back().bstrVal), "%0.0f");
}
