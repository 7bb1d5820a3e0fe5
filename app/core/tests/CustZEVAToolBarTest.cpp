/*
 * Checks which of six training buttons the tool bar shows for each mix of training states, and
 * that its customise command opens a dialog. The fixture creates the frame, then the bar inside
 * it, then the buttons. Shown turns the visible buttons into letters, so each case compares one
 * short string.
 */
#include "app/core/CustZEVAToolBar.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/gui/Dialogs.h"
#include "platform/gui/tests/OffscreenApplication.h"

namespace {

// In the order of the letters below: Start prediction, Start trade, Start (linked), stop prediction,
// stop trade, stop (linked).
constexpr UINT kButtons[] = {ID_START_PREDSYS_TRAINING, ID_START_TRADESYS_TRAINING, ID_START_TRAINING,
                             ID_STOP_PREDSYS_TRAINING,  ID_STOP_TRADESYS_TRAINING,  ID_STOP_TRAINING};
// Each letter belongs to the button at the same index, so both lists must change together.
// Capitals start a training and small letters stop one.
constexpr char kLetters[] = "PTSptl";

class ToolBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            m_frame.CreateEx(0, nullptr, "frame", WS_POPUP | WS_VISIBLE, 0, 0, 400, 100, nullptr, nullptr));
        ASSERT_TRUE(m_bar.Create(&m_frame));
        ASSERT_TRUE(m_bar.SetButtons(kButtons, 6));
    }
    void TearDown() override
    {
        m_bar.DestroyWindow();
        m_frame.DestroyWindow();
        PumpUntilIdle();
    }
    // The letters of the buttons shown.
    std::string Shown()
    {
        std::string out;
        for (int i = 0; i < 6; ++i)
            if (!m_bar.SendMessage(TB_ISBUTTONHIDDEN, kButtons[i], 0)) out += kLetters[i];
        return out;
    }

    CWnd m_frame;
    CCustZEVAToolBar m_bar;
};

} // namespace

TEST_F(ToolBarTest, TrainingButtonsFollowTheTrainingState)
{
    // Unlinked, each training shows its own start or stop button. Linked, one button serves both,
    // and it turns to stop as soon as either training runs.
    const struct {
        BOOL prediction, trade, linked;
        const char* shown;
    } cases[] = {
        {0, 0, 0, "PT"}, {1, 0, 0, "Tp"}, {0, 1, 0, "Pt"}, {1, 1, 0, "pt"},
        {0, 0, 1, "S"},  {1, 0, 1, "l"},  {0, 1, 1, "l"},  {1, 1, 1, "l"},
    };
    for (const auto& c : cases) {
        m_bar.UpdateTrainingButtons(c.prediction, c.trade, c.linked);
        EXPECT_EQ(Shown(), c.shown) << c.prediction << c.trade << c.linked;
    }
    CCustZEVAToolBar unmade;
    unmade.UpdateTrainingButtons(1, 0, 1); // no window: nothing happens
}

TEST_F(ToolBarTest, CustomizeOpensTheCustomisationDialog)
{
    int opened = 0;
    // The hook answers the modal dialog with a cancel. Otherwise the SendMessage below would wait
    // for a user. It refers to a local counter, so it is removed before the test ends.
    QxSetModalHook([&](HWND dialog) {
        ++opened;
        SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    m_bar.SendMessage(WM_COMMAND, ID_TOOLBAR_CUSTOMIZE, 0);
    QxSetModalHook({});
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(Shown(), "PTSptl") << "cancelled: nothing changed";
}
