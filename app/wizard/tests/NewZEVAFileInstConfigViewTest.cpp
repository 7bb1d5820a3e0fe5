/*
 * Checks the page that configures a new file from three answers: training speed, investor type and
 * risk. The fixture stores a fast processor and a notice already seen, and a test that needs other
 * profile values writes them before Make, because the page takes its first choices from them.
 * Radios are read back through their control properties, and ApplyPage is judged by what it leaves
 * in m_data and m_genetics.
 */
#include "app/wizard/NewZEVAFileInstConfigView.h"

#include <gtest/gtest.h>

#include "app/wizard/tests/WizardPageKit.h"
#include "interfaces/_DQXRadio.h"

namespace {

class NewZEVAFileInstConfigViewTest : public WizardPageTest<CNewZEVAFileInstConfigView> {
protected:
    void SetUp() override
    {
        WizardPageTest::SetUp();
        WriteProfileInt("System", "CPUSpeed", 2000); // fast enough that the speed is taken as chosen
        // Marks the optional notice as already shown, so m_messages stays empty unless a test
        // stores 0 again.
        WriteProfileInt("Messages", "InstConfigsAreOptional", 1);
    }
    static BOOL Checked(CQXRadioCtrl& radio) { return GetQXControlBool(&radio, DISPID_QXRADIO_Check); }
    static BOOL Enabled(CWnd& control) { return GetQXControlBool(&control, DISPID_ENABLED); }
    // Whether every investor and risk choice and the investor label are open.
    BOOL ChoicesEnabled(const BOOL expected)
    {
        // A mismatch returns the opposite of expected, so a caller asserts the same value it
        // passed in. With FALSE passed, one radio still open gives TRUE and EXPECT_FALSE fails;
        // with all of them shut the answer is the state of IDC_INST_LINE_RIGHT, which must be shut
        // too.
        CNewZEVAFileInstConfigView& page = *m_page;
        for (int i = 0; i < 3; ++i)
            if (Enabled(page.m_Investors[i]) != expected || Enabled(page.m_Risks[i]) != expected)
                return !expected;
        if (Enabled(page.m_InvestorLabel) != expected) return !expected;
        return page.GetDlgItem(IDC_INST_LINE_RIGHT)->IsWindowEnabled() ? TRUE : FALSE;
    }
};

} // namespace

TEST_F(NewZEVAFileInstConfigViewTest, NothingStoredPreselectsAverageTrainingWithItsChoicesOpen)
{
    CNewZEVAFileInstConfigView& page = Make();
    EXPECT_EQ(page.m_nSpeed, 2);
    EXPECT_TRUE(Checked(page.m_Speeds[2]));
    EXPECT_FALSE(Checked(page.m_Speeds[0]));
    EXPECT_TRUE(ChoicesEnabled(TRUE));
    // Stored defaults of 1: short-term trader, medium risk.
    EXPECT_TRUE(Checked(page.m_Investors[1]));
    EXPECT_TRUE(Checked(page.m_Risks[1]));
    EXPECT_EQ(page.m_nHelpId, 426u);
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(NewZEVAFileInstConfigViewTest, AStoredNoneChoosesNoSpeedKeepsTheChoicesShutAndApplyWritesNothing)
{
    WriteProfileInt("SetupDefaults", "InstantConfiguration", -1);
    // Seeds a value that must survive ApplyPage, which returns TRUE yet leaves the engine settings
    // alone while no speed is chosen.
    m_genetics->optimizeIndicators = TRUE;
    CNewZEVAFileInstConfigView& page = Make();
    EXPECT_EQ(page.m_nSpeed, -1);
    for (CQXRadioCtrl& radio : page.m_Speeds)
        EXPECT_FALSE(Checked(radio));
    EXPECT_FALSE(ChoicesEnabled(FALSE));
    EXPECT_TRUE(page.ApplyPage(nullptr));
    EXPECT_FALSE(m_data.InstantConfigApplied);
    EXPECT_TRUE(m_genetics->optimizeIndicators);
    EXPECT_EQ(m_genetics->epochs.m_Max, 15);
    // A click on a speed opens the choices.
    ClickControl(&page, IDC_INST_FAST);
    EXPECT_EQ(page.m_nSpeed, 1);
    EXPECT_TRUE(ChoicesEnabled(TRUE));
}

TEST_F(NewZEVAFileInstConfigViewTest, InvestorAndRiskAnswerFromTheirRadios)
{
    CNewZEVAFileInstConfigView& page = Make();
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // Risk runs opposite to investor, so a getter that read the other group would be
            // caught: i = 0 expects 0 and 2, i = 2 expects 2 and 0.
            SetQXControlBool(&page.m_Investors[j], DISPID_QXRADIO_Check, i == j);
            SetQXControlBool(&page.m_Risks[j], DISPID_QXRADIO_Check, (2 - i) == j);
        }
        EXPECT_EQ(page.GetInvestorType(), i);
        EXPECT_EQ(page.GetRiskType(), 2 - i);
    }
}

TEST_F(NewZEVAFileInstConfigViewTest, TheOptionalNoticeIsShownOnceEver)
{
    WriteProfileInt("Messages", "InstConfigsAreOptional", 0);
    Make();
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0],
              "Instant Configurations are optional\nYou can unselect them to proceed\nwith custom "
              "settings.");
    EXPECT_EQ(GetProfileInt("Messages", "InstConfigsAreOptional", 0), 1u);
    // The first page stored a 1, so this one must stay silent; the list is not cleared in between
    // and still holds one message.
    Make();
    EXPECT_EQ(m_messages.size(), 1u);
}

TEST_F(NewZEVAFileInstConfigViewTest, ApplyConfiguresTheFileFromTheThreeAnswers)
{
    WriteProfileInt("SetupDefaults", "InvestorType", 0);
    WriteProfileInt("SetupDefaults", "RiskType", 2);
    CNewZEVAFileInstConfigView& page = Make();
    // The click must also clear radio 2, which is preselected when no speed is stored.
    ClickControl(&page, IDC_INST_SLOW);
    EXPECT_FALSE(Checked(page.m_Speeds[2]));
    EXPECT_TRUE(Checked(page.m_Speeds[3]));
    EXPECT_TRUE(page.ApplyPage(nullptr));
    EXPECT_TRUE(m_data.InstantConfigApplied);
    EXPECT_EQ(m_data.TrainingSpeed, 3);
    EXPECT_EQ(m_data.InvestorType, 0);
    EXPECT_EQ(m_data.RiskType, 2);
    EXPECT_TRUE(m_genetics->optimizeIndicators); // a slow training optimises its indicators
    EXPECT_EQ(m_genetics->epochs.m_Min, 2);
    EXPECT_EQ(m_genetics->epochs.m_Max, 10);
}
