/*
 * Works the program settings page through its check boxes, spins and buttons, then compares the
 * outcomes: values read back with Stored, the members of m_progMngr, and the messages and boxes
 * that saving causes. Make loads the page from m_progMngr, so a test sets those members before
 * calling it. Edits stay in the controls until Apply or SaveSettings runs, and Cancel brings the
 * old state back.
 */
#include "servers/zevaconfig/EditProgramSettings.h"

#include <gtest/gtest.h>

#include "servers/zevaconfig/ZEVAConfigResource.h"
#include "servers/zevaconfig/tests/ConfigTestRig.h"

using namespace configrig;

using ProgramSettingsTest = ProgramSettingsPageTest;

TEST_F(ProgramSettingsTest, ApplyStoresTheFourteenValuesInTheirOrder)
{
    m_progMngr.m_nAutoUpdateInterval = 20;
    // Kept in units of five minutes, so 6 stands for 30 minutes on the page. The news spin is not
    // touched in this test, so the value must come back as 6.
    m_progMngr.m_nCheckForNewNewsInterval = 6;
    CEditProgramSettings* page = Make();
    // Every check box turned from its loaded state, the update interval one day up.
    const UINT all[] = {IDC_LINK_TRAINING,          IDC_AUTO_SAVE,           IDC_AUTO_BACKUP_FILES,
                        IDC_REMEMBER_GRAPHICS_WNDS, IDC_HIDE_WHEN_MINIMIZED, IDC_USE_ADJ_CLOSE,
                        IDC_AUTO_SWITCH_VIEWS,      IDC_AUTO_COLLAPSE_TREE,  IDC_KEEP_TIME,
                        IDC_ALLOW_FEEDBACK,         IDC_CHECK_NEWS,          IDC_AUTO_UPDATE};
    for (UINT id : all)
        Click(id);
    Spin(page->m_UpdateSpin, VK_UP);
    Click(IDC_CONFIG_APPLY);
    const std::vector<std::pair<std::string, int>> expected = {
        {"AllowFeedback", 0},
        {"AutoBackupZEVAFiles", 0},
        {"AutoCollapseNavigationTree", 1},
        {"AutoSwitchViewsOnAlerts", 1},
        {"AutoSave", 1},
        {"AutoUpdate", 0},
        {"CheckForNewNews", 1},
        {"KeepTime", 1},
        {"LinkTraining", 1},
        {"RememberOpenGraphicsWnds", 0},
        {"UseTrayIcon", 0},
        {"UseAdjClose", 0},
        {"AutoUpdateInterval", 21},
        {"CheckForNewNewsInterval", 6},
    };
    // Values are looked up by name in the order of expected, so the two vectors line up and a
    // failure prints both lists.
    std::vector<std::pair<std::string, int>> stored;
    for (const auto& [name, value] : expected)
        stored.emplace_back(name, Stored(name.c_str()));
    EXPECT_EQ(stored, expected);
    // Apply must update the live object as well as the store: 20 spun up once is 21.
    EXPECT_EQ(m_progMngr.m_nAutoUpdateInterval, 21);
    EXPECT_EQ(m_progMngr.m_bLinkTraining, 1);
}

TEST_F(ProgramSettingsTest, TheNewsIntervalShowsMinutesAndStepsByFive)
{
    m_progMngr.m_nCheckForNewNewsInterval = 3;
    CEditProgramSettings* page = Make();
    EXPECT_EQ(Text(page->m_NewsEdit), CString("15"));
    // Filling the controls while loading must not count as an edit.
    EXPECT_EQ(page->IsModified(), 0);
    Spin(page->m_NewsSpin, VK_UP);
    EXPECT_EQ(Text(page->m_NewsEdit), CString("20"));
    EXPECT_EQ(page->IsModified(), 1);
    Spin(page->m_NewsSpin, VK_DOWN);
    EXPECT_EQ(Text(page->m_NewsEdit), CString("15"));
    Spin(page->m_NewsSpin, VK_DOWN); // the bottom of the range
    EXPECT_EQ(Text(page->m_NewsEdit), CString("15"));
    // Three steps from 15 give 20, 25 and 30 minutes, stored as 30 / 5 = 6.
    for (int i = 0; i < 3; ++i)
        Spin(page->m_NewsSpin, VK_UP);
    EXPECT_EQ(Text(page->m_NewsEdit), CString("30"));
    Click(IDC_CONFIG_APPLY);
    EXPECT_EQ(Stored("CheckForNewNewsInterval"), 6);
}

TEST_F(ProgramSettingsTest, ClockKeepingAndLinkedTrainingAreAnnouncedOnlyWhenTheyChange)
{
    // One page serves all the cases, so a case starts from what the one before it saved.
    // IDC_KEEP_TIME is switched in the second case and switched back in the fourth, and both
    // directions post 7. In the last case two clicks cancel out and nothing is posted, so what
    // counts is the state at saving, not the number of clicks.
    const struct {
        std::vector<UINT> clicks;
        std::vector<WPARAM> codes;
    } cases[] = {
        {{IDC_HIDE_WHEN_MINIMIZED}, {}},      {{IDC_KEEP_TIME}, {7}},
        {{IDC_LINK_TRAINING}, {10}},          {{IDC_KEEP_TIME, IDC_LINK_TRAINING}, {7, 10}},
        {{IDC_KEEP_TIME, IDC_KEEP_TIME}, {}},
    };
    CEditProgramSettings* page = Make();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clicks.size() == 0 ? 0 : c.clicks[0]);
        // Drops the messages of the case before, which would otherwise be counted again.
        m_mainView.Clear();
        for (UINT id : c.clicks)
            Click(id);
        page->SaveSettings();
        std::vector<WPARAM> codes;
        for (const RecordedMessage& m : Posted(UM_SETTINGCHANGED))
            codes.push_back(m.wParam);
        EXPECT_EQ(codes, c.codes);
        EXPECT_EQ(Posted(UM_RELOADREQUEST).size(), 0u);
    }
}

TEST_F(ProgramSettingsTest, AChangedAdjustedCloseReloadsTheDataOrSaysTheSystemIsBusy)
{
    // A query without an answer (-1) must be treated like a busy system: no reload is posted and
    // the user is told. With 0 entries there is no data to reload, so an idle system gets neither
    // the message nor the reload.
    const struct {
        int busy; // -1: the main view does not answer
        int entries;
        bool reload;
        bool message;
    } cases[] = {
        {1, 100, false, true},
        {-1, 100, false, true},
        {0, 100, true, false},
        {0, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "busy " << c.busy << " entries " << c.entries);
        m_answers.clear();
        // Leaving the key out is how a case gives no answer to the query.
        if (c.busy >= 0) m_answers[kQueryTrainingOrDownload] = c.busy;
        m_book->entries = c.entries;
        m_book->useAdjClose = 1;
        m_book->puts.clear();
        // The program setting and the data object both start with adjusted close on, so a single
        // click is a change to off, which is put as 0.
        m_progMngr.m_bUseAdjClose = TRUE;
        m_boxes.clear();
        AnswerBoxes(IDOK);
        m_mainView.Clear();
        CEditProgramSettings* page = Make();
        Click(IDC_USE_ADJ_CLOSE);
        page->SaveSettings();
        // The object receives the new value even when the system is busy; what is held back is the
        // reload.
        EXPECT_EQ(m_book->puts, std::vector<LONG>{0});
        const auto reloads = Posted(UM_RELOADREQUEST);
        EXPECT_EQ(reloads.size(), c.reload ? 1u : 0u);
        if (!reloads.empty()) {
            EXPECT_EQ(reloads[0].wParam, 1u);
        }
        // Stops here on a wrong count, before m_boxes[0] could be read from an empty list.
        ASSERT_EQ(m_boxes.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(m_boxes[0].text,
                      "Use of Adjusted Close has changed\nand the system is currently busy.\n"
                      "Stop training and reload the data file\nfor these changes to take effect "
                      "now.\nOtherwise they will not take effect\nuntil the data file is reloaded.");
            EXPECT_EQ(m_boxes[0].caption, "ZEVA Configurations");
        }
        // Saving again with the object already in step changes nothing.
        m_mainView.Clear();
        page->SaveSettings();
        EXPECT_EQ(m_book->puts.size(), 1u);
        EXPECT_TRUE(Posted(UM_RELOADREQUEST).empty());
    }
}

TEST_F(ProgramSettingsTest, DefaultFillsTheControlsAndStoresNothingUntilApplied)
{
    m_progMngr.m_bAutoSave = TRUE;
    m_progMngr.m_bKeepTime = FALSE;
    m_progMngr.m_bUseTrayIcon = TRUE;
    m_progMngr.m_nAutoUpdateInterval = 30;
    m_progMngr.m_nCheckForNewNewsInterval = 12;
    CEditProgramSettings* page = Make();
    Click(IDC_CONFIG_DEFAULT);
    EXPECT_EQ(page->IsModified(), 1);
    EXPECT_TRUE(Enabled(page->m_Apply));
    EXPECT_FALSE(page->IsChecked(IDC_AUTO_SAVE));
    EXPECT_TRUE(page->IsChecked(IDC_KEEP_TIME));
    EXPECT_TRUE(page->IsChecked(IDC_HIDE_WHEN_MINIMIZED)); // kept as it was
    EXPECT_EQ(Text(page->m_NewsEdit), CString("15"));
    EXPECT_EQ(Text(page->m_UpdateEdit), CString("15"));
    // Stored answers -1 for a value that has not been written, so Default alone has left the store
    // as it was.
    EXPECT_EQ(Stored("AutoSave"), -1);
    EXPECT_EQ(Stored("KeepTime"), -1);

    Click(IDC_CONFIG_CANCEL);
    EXPECT_TRUE(page->IsChecked(IDC_AUTO_SAVE));
    EXPECT_FALSE(page->IsChecked(IDC_KEEP_TIME));
    // 12 units of five minutes. Cancel can restore this because Default changed the controls but
    // not m_progMngr.
    EXPECT_EQ(Text(page->m_NewsEdit), CString("60"));
    EXPECT_EQ(Text(page->m_UpdateEdit), CString("30"));
    EXPECT_FALSE(Enabled(page->m_Apply));
    EXPECT_FALSE(Enabled(page->m_Cancel));
}
