/*
 * Drives a view through its start-up message, its setting notices and its first-run timers, and
 * checks the dialogs, stored settings and calls that follow. The fixture stores whether the user
 * is new and then opens the view, in that order. Dialogs are answered by a double that notes who
 * was asked and with which parent, and timers run on a tick count moved by hand. Much of the state
 * lives in the profile and the registry, which outlast a single message, so the tests write the
 * values they rely on before they send anything.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/core/CoreDialogs.h"
#include "app/core/ZEVACommands.h"
#include "app/core/tests/ViewDataFixture.h"
#include "foundation/net/OnlineChecks.h"
#include "foundation/net/SupportAddress.h"
#include "foundation/net/WebFetchlink.h"
#include "foundation/system/RegistryAccess.h"
#include "platform/core/tests/ProcessTestSupport.h"
#include "platform/module/Profile.h"

namespace fs = std::filesystem;

namespace {

// An empty address stands for no forum at all. The function returns void because ASSERT_TRUE needs
// that; a failure leaves this helper only, not the test that called it.
void SetForumAddress(const char* address)
{
    CRegKeyExt key(HKEY_CURRENT_USER);
    ASSERT_TRUE(key.WriteString(QX_GLOBALS_KEY, QX_FORUM_ADDRESS_VALUE, address, TRUE));
}

// The first-run dialogs as a user answers them, each call noted by name.
class FirstRunDialogs : public viewdata::UnansweredDialogs {
public:
    INT_PTR RunStartSignalTrainingDialog(CWnd* parent) override { return Answer("signal", parent); }
    INT_PTR RunWhatsNextDialog(CWnd* parent) override { return Answer("next", parent); }
    INT_PTR RunGettingStartedDialog(CWnd* parent) override { return Answer("started", parent); }
    INT_PTR RunDataProviderInfoDialog(CWnd* parent) override { return Answer("info", parent); }
    // One answer serves all four dialogs, so a test sets it before the message that may open one.
    // Cancel is the default.
    INT_PTR answer = IDCANCEL;
    std::vector<std::string> asked;
    std::vector<CWnd*> parents;

private:
    // Both lists grow together, so entry i of one belongs to entry i of the other. The call is
    // noted before the answer is given.
    INT_PTR Answer(const char* name, CWnd* parent)
    {
        asked.push_back(name);
        parents.push_back(parent);
        return answer;
    }
};

// Keeps the quote interval it is given.
class IntervalBook : public datafakes::FakeBook {
public:
    STDMETHODIMP put_QuoteInterval(int value) override
    {
        interval = value;
        return S_OK;
    }
    // -1 means that no interval has been set since the last reset; the settings test puts it back
    // before each case.
    int interval = -1;
};

class ViewStartupTest : public viewdata::ViewDataTest {
protected:
    void SetUp() override
    {
        m_previousClock = QxSetTimerClockForTesting(&viewdata::TestTimerTicks);
        ViewDataTest::SetUp();
        // Installed after the base set-up, so that these dialogs are the ones in force when a view
        // opens.
        SetCoreDialogs(&m_dialogs);
        // No clock keeper's run asks a time server.
        viewdata::SetOfflineMode(1);
        SetForumAddress("");
    }
    // The clock keeper is a child window of the view, so it goes first, while the view still
    // exists. m_view is null when a test failed to open one. The forum address is emptied because
    // a registry value would outlast the test.
    void TearDown() override
    {
        if (m_view) m_view->m_pTimeKeeper.reset();
        SetForumAddress("");
        ViewDataTest::TearDown();
        viewdata::SetOfflineMode(0);
        QxSetTimerClockForTesting(m_previousClock);
    }
    // The view of a user who is new (1) or not (0).
    RecordingView* OpenAs(int newUser)
    {
        WriteProfileInt("Settings", "NewUser", newUser);
        RecordingView* view = Open();
        if (!view) return nullptr;
        m_engines.m_pTickerbook = &m_intervalBook;
        m_intervalBook.AddRef();
        return view;
    }
    void Complete() { m_view->SendMessage(UM_STARTUPCOMPLETE, 0, 0); }
    // Moves the timer clock on; the count of the timer's ticks meanwhile.
    long Ticks(UINT_PTR id, ULONGLONG ms)
    {
        m_view->timers.clear();
        viewdata::g_testTimerTicks += ms;
        PumpUntilIdle();
        return std::count(m_view->timers.begin(), m_view->timers.end(), id);
    }
    // For a call that was never logged the result is m_log.size(), not an error, so callers
    // compare with the size before they trust the position.
    size_t Index(const std::string& call) const
    {
        return static_cast<size_t>(std::find(m_log.begin(), m_log.end(), call) - m_log.begin());
    }

    FirstRunDialogs m_dialogs;
    IntervalBook m_intervalBook;
    qxtest::TempDir m_dir;
    QxTimerClock m_previousClock = nullptr;
};

TEST_F(ViewStartupTest, KeepTimeMakesTheKeeperOnceUnderTheViewAndItsSwitchRemovesIt)
{
    ASSERT_NE(OpenAs(0), nullptr);
    m_programManager.m_bKeepTime = 1;
    // The old text is there so that the offline words found later must have been written during
    // start-up.
    m_frame->m_wndStatusBar.SetPaneText(1, "stale", TRUE);
    Complete();
    ASSERT_NE(m_view->m_pTimeKeeper, nullptr);
    CTimeKeeper* keeper = m_view->m_pTimeKeeper.get();
    EXPECT_EQ(::GetParent(keeper->GetSafeHwnd()), m_view->m_hWnd);
    EXPECT_TRUE(keeper->m_bSetClock);
    EXPECT_TRUE(keeper->m_bAdaptive);
    EXPECT_EQ(m_frame->m_wndStatusBar.GetPaneText(1), " Working Offline");
    // The two steps pin the update check to 5000 ms after start-up: nothing after 4999 ms, one
    // tick at the next.
    EXPECT_EQ(Ticks(CZEVAView::kUpdateCheckTimer, 4999), 0);
    EXPECT_EQ(Ticks(CZEVAView::kUpdateCheckTimer, 1), 1);

    // A second start-up message must keep the existing keeper, hence the comparison of the
    // pointers. With the setting off the same message removes it, and the old pointer is not used
    // after that.
    Complete();
    EXPECT_EQ(m_view->m_pTimeKeeper.get(), keeper);
    m_programManager.m_bKeepTime = 0;
    Complete();
    EXPECT_EQ(m_view->m_pTimeKeeper, nullptr);
    // The setting's own notice switches it on and off.
    m_programManager.m_bKeepTime = 1;
    // Code 7 follows the current value of m_bKeepTime, so the setting has to be changed before the
    // notice is sent.
    m_view->SendMessage(UM_SETTINGCHANGED, 7, 0);
    EXPECT_NE(m_view->m_pTimeKeeper, nullptr);
    m_programManager.m_bKeepTime = 0;
    m_view->SendMessage(UM_SETTINGCHANGED, 7, 0);
    EXPECT_EQ(m_view->m_pTimeKeeper, nullptr);
}

// Start-ups are counted in the profile. The second shows the provider information and clears
// ShowInfo; the fourth opens the forum address and clears ShowForum. Without an address nothing
// opens and ShowForum stays 1. A stored count below zero is treated as none: from -3 the first
// start still gives 1.
TEST_F(ViewStartupTest, TheSecondStartShowsTheProviderInformationAndTheFourthTheForumOnce)
{
    // Opened as a known user, because the start-ups of a new one are not counted.
    ASSERT_NE(OpenAs(0), nullptr);
    const std::string opener = m_dir.Path() + "/opener";
    qxtest::WriteRecordingScript(opener);
    // The address is handed to the program named in QX_OPENER. The script notes its arguments in
    // files beside itself, so no browser starts and the test can read what was passed.
    qxtest::ScopedEnv program("QX_OPENER", opener);
    struct Case {
        const char* forum; // the setting ForumAddress
        int storedCount;
        std::vector<std::string> asked; // after the four starts
        int showForum;                  // "ShowForum" then
        bool opened;
    };
    const Case cases[] = {
        {"https://forum.example.org/zeva", 0, {"info"}, 0, true},
        {"", 0, {"info"}, 1, false},
        {"https://forum.example.org/zeva", -3, {"info"}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.forum);
        SetForumAddress(c.forum);
        WriteProfileInt("Settings", "StartCount", c.storedCount);
        WriteProfileInt("DataProvider", "ShowInfo", 1);
        WriteProfileInt("Settings", "ShowForum", 1);
        m_dialogs.asked.clear();
        // The script creates this file when it runs. Removing it first ties its presence to the
        // current case.
        fs::remove(opener + ".argc");
        for (int start = 1; start <= 4; ++start) {
            Complete();
            EXPECT_EQ(static_cast<int>(GetProfileInt("Settings", "StartCount", 0)), start);
            if (start == 2) {
                EXPECT_EQ(m_dialogs.asked, c.asked);
                EXPECT_EQ(GetProfileInt("DataProvider", "ShowInfo", 1), 0u);
            }
            // Nothing opens before the fourth start.
            if (start < 4) {
                EXPECT_FALSE(fs::exists(opener + ".argc")) << start;
            }
        }
        EXPECT_EQ(m_dialogs.asked, c.asked);
        EXPECT_EQ(m_dialogs.parents, std::vector<CWnd*>(c.asked.size(), m_frame));
        // The parents are emptied here and the names at the top of the loop, so both lists start
        // empty in the next case.
        m_dialogs.parents.clear();
        EXPECT_EQ(static_cast<int>(GetProfileInt("Settings", "ShowForum", 1)), c.showForum);
        if (c.opened) {
            // The opener is a process of its own and may finish after the start-up message
            // returns, so its output is waited for.
            ASSERT_TRUE(qxtest::WaitUntil([&] { return !qxtest::RecordedArgs(opener).empty(); }));
            EXPECT_EQ(qxtest::RecordedArgs(opener), (std::vector<std::string>{c.forum}));
        } else {
            PumpUntilIdle();
            EXPECT_FALSE(fs::exists(opener + ".argc"));
        }
    }
}

TEST_F(ViewStartupTest, ANewUsersGettingStartedWaitsForItsTimerAndOnlyWithoutAnOpenFile)
{
    ASSERT_NE(OpenAs(1), nullptr);
    ASSERT_TRUE(m_view->IsNewUser());
    CRegKeyExt key(HKEY_CURRENT_USER);
    // The support address is set because the closing message box quotes it; it is emptied again at
    // the end, as it would outlast the test.
    ASSERT_TRUE(key.WriteString(QX_GLOBALS_KEY, QX_SUPPORT_ADDRESS_VALUE, "help@example.org", TRUE));

    // A new user's start is not counted; the wizard comes 100 ms later.
    WriteProfileInt("Settings", "StartCount", 0);
    Complete();
    EXPECT_EQ(GetProfileInt("Settings", "StartCount", 0), 0u);
    EXPECT_EQ(Ticks(CZEVAView::kGettingStartedTimer, 99), 0);
    EXPECT_TRUE(m_dialogs.asked.empty());
    // The answer must be in place before the last millisecond passes, since the dialog runs inside
    // the timer's tick.
    m_dialogs.answer = IDOK;
    EXPECT_EQ(Ticks(CZEVAView::kGettingStartedTimer, 1), 1);
    EXPECT_EQ(m_dialogs.asked, (std::vector<std::string>{"started"}));
    EXPECT_EQ(m_dialogs.parents, (std::vector<CWnd*>{m_frame}));
    // OK ran "New", whose wizard was left: the user learns it comes again.
    ASSERT_FALSE(m_boxes.Calls().empty());
    EXPECT_EQ(m_boxes.Calls().back().text.str(),
              "The Getting Started Wizard will automatically start again next\ntime you start ZEVA until you "
              "have successfully completed it\nor canceled it.\n\nPlease contact Quarvex Technologies for "
              "further assistance if needed at\nhelp@example.org.");
    // Leaving the wizard unfinished keeps NewUser at 1, which is what brings it back at the next
    // start. The timer itself fires once only: another 100 ms give no tick.
    EXPECT_EQ(GetProfileInt("Settings", "NewUser", 0), 1u);
    EXPECT_EQ(m_view->IsGettingStartedCompleted(), 0);
    EXPECT_EQ(Ticks(CZEVAView::kGettingStartedTimer, 100), 0);

    // With a file open the timer shows nothing.
    m_dialogs.asked.clear();
    // The qualified call runs the base class's SetPathName and goes round the document's own
    // version. The timer is spent by now, so its message is sent by hand.
    m_document->CDocument::SetPathName("/files/SPX.zvn", FALSE);
    m_view->SendMessage(WM_TIMER, CZEVAView::kGettingStartedTimer, 0);
    EXPECT_TRUE(m_dialogs.asked.empty());

    // Cancel ends the getting-started run for good.
    m_document->CDocument::SetPathName("", FALSE);
    m_dialogs.answer = IDCANCEL;
    m_view->SendMessage(WM_TIMER, CZEVAView::kGettingStartedTimer, 0);
    EXPECT_EQ(m_dialogs.asked, (std::vector<std::string>{"started"}));
    EXPECT_EQ(GetProfileInt("Settings", "NewUser", 1), 0u);
    EXPECT_EQ(m_view->IsGettingStartedCompleted(), 1);
    ASSERT_TRUE(key.WriteString(QX_GLOBALS_KEY, QX_SUPPORT_ADDRESS_VALUE, "", TRUE));
}

// Training of the prediction is requested whatever the user answers. OK goes on to the second
// dialog, requests the trade system as well and leaves the stored NewUser at 1; Cancel stops after
// the first dialog and stores 0. The view itself no longer counts the user as new in either case.
TEST_F(ViewStartupTest, TheFirstTrainingRunTrainsShowsTheTradeSystemOfferAndEndsInTheOptions)
{
    struct Case {
        INT_PTR answer;
        std::vector<std::string> asked;
        int tradeRequested;
        UINT newUser; // "NewUser" afterwards
    };
    const Case cases[] = {
        {IDOK, {"signal", "next"}, 1, 1},
        {IDCANCEL, {"signal"}, 0, 0},
    };
    ASSERT_NE(OpenAs(1), nullptr);
    CZEVASystemsHandler* driver = m_view->GetSystemsHandler();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        WriteProfileInt("Settings", "NewUser", 1);
        // The first case leaves both requests set, so they are cleared to show what the second one
        // sets by itself.
        driver->m_bPredRequested = driver->m_bTradeRequested = 0;
        m_dialogs.asked.clear();
        m_dialogs.answer = c.answer;
        m_log.clear();
        m_view->SendMessage(WM_TIMER, CZEVAView::kFirstTrainingTimer, 0);
        EXPECT_FALSE(m_view->IsNewUser());
        EXPECT_EQ(driver->m_bPredRequested, 1);
        EXPECT_EQ(driver->m_bTradeRequested, c.tradeRequested);
        EXPECT_EQ(m_dialogs.asked, c.asked);
        EXPECT_EQ(GetProfileInt("Settings", "NewUser", 1), c.newUser);
        // The trade system's output first, the options' last item last.
        const size_t trade = Index("views.HandleTreeViewChanged 0x10005");
        const size_t options = Index("config.HandleTreeViewChanged 0xA0008");
        EXPECT_LT(trade, m_log.size());
        EXPECT_LT(options, m_log.size());
        EXPECT_LT(trade, options);
        // The timer is gone.
        EXPECT_EQ(Ticks(CZEVAView::kFirstTrainingTimer, 1000), 0);
    }
}

// Each row gives all the effects of one code, so an unwanted one is noticed as well. Code 0 marks
// the document as modified and asks for the header, code 2 also starts the data location worker,
// and code 8 hands its value, 30, to the tickerbook and passes the notice on. Codes 5 and 12 do
// none of this.
TEST_F(ViewStartupTest, EachChangedSettingDoesWhatItsCodeNames)
{
    ASSERT_NE(OpenAs(0), nullptr);
    // The worker's starts are counted in dataLocationStarts, but its work is not run.
    m_view->runDataLocationWorker = false;
    // A view of the views server: its header is the server's to give.
    m_view->GetViewHandler().SelectView(1, 1, TRUE);
    struct Case {
        WPARAM code;
        LPARAM value;
        bool modified;
        int workers;
        int interval;     // -1: not set
        bool broadcast;   // (code, value) passed on
        bool headerAsked; // the view handler asked for the current header
    };
    const Case cases[] = {
        {0, 0, true, 0, -1, false, true},   {1, 0, true, 0, -1, false, false},
        {2, 0, true, 1, -1, false, false},  {8, 30, false, 0, 30, true, false},
        {5, 0, false, 0, -1, false, false}, {12, 3, false, 0, -1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Everything a case may change is reset here, so a result cannot stem from the row before.
        m_document->SetModifiedFlag(FALSE);
        m_view->dataLocationStarts = 0;
        m_intervalBook.interval = -1;
        m_listener.heard.clear();
        m_log.clear();
        m_view->SendMessage(UM_SETTINGCHANGED, c.code, c.value);
        EXPECT_EQ(m_document->IsModified() != 0, c.modified);
        EXPECT_EQ(m_view->dataLocationStarts, c.workers);
        EXPECT_EQ(m_intervalBook.interval, c.interval);
        EXPECT_EQ(
            std::any_of(m_log.begin(), m_log.end(),
                        [](const std::string& e) { return e.find("GetHeaderText") != std::string::npos; }),
            c.headerAsked);
        if (c.broadcast) {
            // The notice is passed on through the message queue, so it has to be pumped until the
            // listener hears it; the assertion also guards front().
            ASSERT_TRUE(PumpUntilHeard(UM_SETTINGCHANGED));
            EXPECT_EQ(m_listener.Of(UM_SETTINGCHANGED).front(),
                      (viewdata::Heard{UM_SETTINGCHANGED, c.code, c.value}));
        }
    }
    // 11: the upload buttons follow the stored setting.
    WriteProfileInt("PortfolioView", "ExportToLWK", 1);
    // TB_ISBUTTONHIDDEN answers nonzero for a hidden button. With the setting at 1 the "on" button
    // shows and the "off" button is hidden, and at 0 the "on" button is hidden.
    m_view->SendMessage(UM_SETTINGCHANGED, 11, 0);
    EXPECT_FALSE(m_frame->m_wndStdBar.SendMessage(TB_ISBUTTONHIDDEN, ID_PORTFOLIO_UPLOADS_ON, 0));
    EXPECT_TRUE(m_frame->m_wndStdBar.SendMessage(TB_ISBUTTONHIDDEN, ID_PORTFOLIO_UPLOADS_OFF, 0));
    WriteProfileInt("PortfolioView", "ExportToLWK", 0);
    m_view->SendMessage(UM_SETTINGCHANGED, 11, 0);
    EXPECT_TRUE(m_frame->m_wndStdBar.SendMessage(TB_ISBUTTONHIDDEN, ID_PORTFOLIO_UPLOADS_ON, 0));
}

} // namespace
