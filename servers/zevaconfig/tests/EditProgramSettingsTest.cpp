#include "servers/zevaconfig/EditProgramSettings.h"

#include <gtest/gtest.h>

#include "foundation/system/RegistryAccess.h"
#include "servers/zevaconfig/ZEVAConfigResource.h"
#include "servers/zevaconfig/tests/ConfigTestRig.h"

using namespace configrig;

namespace {

constexpr const char* kSettingsKey = "Software\\Quarvex Tech\\ZEVA\\Settings";

// The page over the rig's view with the built button, check, static and group modules.
class ProgramSettingsTest : public ConfigTest {
protected:
    ProgramSettingsTest() : ConfigTest({"QXButton.so", "QXCheck.so", "QXStatic.so", "QXGroup.so"}) {}
    void SetUp() override
    {
        ConfigTest::SetUp();
        Fill("b");
    }
    void TearDown() override
    {
        m_page.reset();
        ConfigTest::TearDown();
    }
    CEditProgramSettings* Make()
    {
        m_page = std::make_unique<CEditProgramSettings>();
        EXPECT_EQ(m_page->Init(&m_view, &m_area, &m_engines, &m_progMngr), 1);
        m_page->ShowPage(SW_SHOW);
        return m_page.get();
    }
    // The user clicks a control of the page.
    void Click(UINT id)
    {
        CWnd* control = m_page->GetDlgItem(static_cast<int>(id));
        ASSERT_NE(control, nullptr) << id;
        CRect r;
        control->GetClientRect(&r);
        const LPARAM at = MAKELPARAM(r.Width() / 2, r.Height() / 2);
        control->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
        control->SendMessage(WM_LBUTTONUP, 0, at);
        PumpUntilIdle();
    }
    BOOL Enabled(CWnd& button)
    {
        BOOL value = FALSE;
        button.GetProperty(DISPID_ENABLED, VT_BOOL, &value);
        return value;
    }
    CString Text(CWnd& edit)
    {
        CString text;
        edit.GetWindowText(text);
        return text;
    }
    void Spin(CSpinCtrlExt& spin, UINT key)
    {
        spin.SendMessage(WM_KEYDOWN, key, 0);
        PumpUntilIdle();
    }
    static int Stored(const char* name)
    {
        CRegKeyExt reg(HKEY_CURRENT_USER);
        return reg.ReadDWORD(kSettingsKey, name, -1);
    }
    std::vector<RecordedMessage> Posted(UINT message)
    {
        PumpUntilIdle();
        return m_mainView.Messages(message);
    }

    std::unique_ptr<CEditProgramSettings> m_page;
};

} // namespace

TEST_F(ProgramSettingsTest, ApplyAndCancelFollowTheModifiedFlag)
{
    CEditProgramSettings* page = Make();
    ASSERT_NE(page->m_Apply.GetSafeHwnd(), nullptr);
    EXPECT_FALSE(Enabled(page->m_Apply));
    EXPECT_FALSE(Enabled(page->m_Cancel));
    Click(IDC_AUTO_SAVE);
    EXPECT_EQ(page->IsModified(), 1);
    EXPECT_TRUE(Enabled(page->m_Apply));
    EXPECT_TRUE(Enabled(page->m_Cancel));
    Click(IDC_CONFIG_APPLY);
    EXPECT_EQ(page->IsModified(), 0);
    EXPECT_FALSE(Enabled(page->m_Apply));
    EXPECT_FALSE(Enabled(page->m_Cancel));
    EXPECT_EQ(Stored("AutoSave"), 1);

    Click(IDC_KEEP_TIME);
    EXPECT_TRUE(Enabled(page->m_Apply));
    Click(IDC_CONFIG_CANCEL);
    EXPECT_EQ(page->IsModified(), 0);
    EXPECT_FALSE(Enabled(page->m_Cancel));
    EXPECT_FALSE(page->IsChecked(IDC_KEEP_TIME));
    EXPECT_EQ(Stored("KeepTime"), 0); // as the first Apply stored it
}

TEST_F(ProgramSettingsTest, ApplyStoresTheFourteenValuesInTheirOrder)
{
    m_progMngr.m_nAutoUpdateInterval = 20;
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
    std::vector<std::pair<std::string, int>> stored;
    for (const auto& [name, value] : expected)
        stored.emplace_back(name, Stored(name.c_str()));
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(m_progMngr.m_nAutoUpdateInterval, 21);
    EXPECT_EQ(m_progMngr.m_bLinkTraining, 1);
}

TEST_F(ProgramSettingsTest, TheNewsIntervalShowsMinutesAndStepsByFive)
{
    m_progMngr.m_nCheckForNewNewsInterval = 3;
    CEditProgramSettings* page = Make();
    EXPECT_EQ(Text(page->m_NewsEdit), CString("15"));
    EXPECT_EQ(page->IsModified(), 0);
    Spin(page->m_NewsSpin, VK_UP);
    EXPECT_EQ(Text(page->m_NewsEdit), CString("20"));
    EXPECT_EQ(page->IsModified(), 1);
    Spin(page->m_NewsSpin, VK_DOWN);
    EXPECT_EQ(Text(page->m_NewsEdit), CString("15"));
    Spin(page->m_NewsSpin, VK_DOWN); // the bottom of the range
    EXPECT_EQ(Text(page->m_NewsEdit), CString("15"));
    for (int i = 0; i < 3; ++i)
        Spin(page->m_NewsSpin, VK_UP);
    EXPECT_EQ(Text(page->m_NewsEdit), CString("30"));
    Click(IDC_CONFIG_APPLY);
    EXPECT_EQ(Stored("CheckForNewNewsInterval"), 6);
}

TEST_F(ProgramSettingsTest, ClockKeepingAndLinkedTrainingAreAnnouncedOnlyWhenTheyChange)
{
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
        if (c.busy >= 0) m_answers[kQueryTrainingOrDownload] = c.busy;
        m_book->entries = c.entries;
        m_book->useAdjClose = 1;
        m_book->puts.clear();
        m_progMngr.m_bUseAdjClose = TRUE;
        m_boxes.clear();
        AnswerBoxes(IDOK);
        m_mainView.Clear();
        CEditProgramSettings* page = Make();
        Click(IDC_USE_ADJ_CLOSE);
        page->SaveSettings();
        EXPECT_EQ(m_book->puts, std::vector<LONG>{0});
        const auto reloads = Posted(UM_RELOADREQUEST);
        EXPECT_EQ(reloads.size(), c.reload ? 1u : 0u);
        if (!reloads.empty()) {
            EXPECT_EQ(reloads[0].wParam, 1u);
        }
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
    EXPECT_EQ(Stored("AutoSave"), -1);
    EXPECT_EQ(Stored("KeepTime"), -1);

    Click(IDC_CONFIG_CANCEL);
    EXPECT_TRUE(page->IsChecked(IDC_AUTO_SAVE));
    EXPECT_FALSE(page->IsChecked(IDC_KEEP_TIME));
    EXPECT_EQ(Text(page->m_NewsEdit), CString("60"));
    EXPECT_EQ(Text(page->m_UpdateEdit), CString("30"));
    EXPECT_FALSE(Enabled(page->m_Apply));
    EXPECT_FALSE(Enabled(page->m_Cancel));
}

TEST_F(ProgramSettingsTest, ThePageLiesOverTheViewAreaAndSwallowsEscape)
{
    CEditProgramSettings* page = Make();
    EXPECT_EQ(CRect(page->m_rcPage), kViewArea);
    EXPECT_NE(page->GetExStyle() & WS_EX_CLIENTEDGE, 0u);
    Click(IDC_AUTO_SAVE);
    MSG escape{};
    escape.hwnd = page->m_Apply.m_hWnd;
    escape.message = WM_KEYDOWN;
    escape.wParam = VK_ESCAPE;
    EXPECT_TRUE(page->PreTranslateMessage(&escape));
    page->m_Apply.PostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    PumpUntilIdle();
    EXPECT_TRUE(::IsWindow(page->m_hWnd));
    EXPECT_NE(page->GetStyle() & WS_VISIBLE, 0u);
    EXPECT_EQ(page->IsModified(), 1);

    // The mouse over the page reaches the main view in the view's coordinates.
    CRect client;
    page->GetClientRect(&client);
    page->ClientToScreen(&client);
    m_view.ScreenToClient(&client);
    page->SendMessage(WM_MOUSEMOVE, MK_SHIFT, MAKELPARAM(10, 20));
    ASSERT_FALSE(m_view.mouse.empty());
    EXPECT_EQ(m_view.mouse.back(), CPoint(client.left + 10, client.top + 20));
    EXPECT_GE(client.left, kViewArea.left);

    EXPECT_EQ(page->m_strDialogName, CString("CEditProgramSettings"));
    // What a page of another size would have to grow by to fill the view area.
    EXPECT_EQ(page->GetSizeToView(CRect(0, 0, 500, 400)),
              CSize(kViewArea.Width() - 500, kViewArea.Height() - 400));
    const HWND window = page->m_hWnd;
    m_page.reset();
    EXPECT_FALSE(::IsWindow(window));
}

TEST_F(ProgramSettingsTest, CreationNeedsTheParentTheProgramManagerAndTheContainer)
{
    const struct {
        bool parent, manager, container;
    } cases[] = {{false, true, true}, {true, false, true}, {true, true, false}};
    for (const auto& c : cases) {
        CEditProgramSettings page;
        EXPECT_EQ(page.Init(c.parent ? &m_view : nullptr, &m_area, c.container ? &m_engines : nullptr,
                            c.manager ? &m_progMngr : nullptr),
                  0);
        EXPECT_EQ(page.GetSafeHwnd(), nullptr);
        EXPECT_EQ(page.m_bInitialised, 0);
    }
    EXPECT_EQ(CEditConfigBase::GetPageName(0), CString("CZEVAConfigImp"));
    EXPECT_EQ(CEditConfigBase::GetPageName(10), CString("COtherOnlineTutorials"));
    EXPECT_EQ(CEditConfigBase::GetPageName(11), CString("Unknown ZEVAConfigView"));
    EXPECT_EQ(CEditConfigBase::GetPageName(-1), CString("Unknown ZEVAConfigView"));
}
