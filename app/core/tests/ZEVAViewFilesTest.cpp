/*
 * Drives the main view as the user, the menus and the servers do, through WM_COMMAND, update
 * handlers and UM_ messages, and checks what reaches its collaborators. ViewFilesTest replaces
 * these with recorders: the portfolio view and the tools write into m_log, message boxes are
 * counted in m_boxes, OnlineBook keeps logins, and the window m_heard collects broadcasts. Each
 * test starts with OpenView, which puts OnlineBook in place and registers m_heard. A sent message
 * has done its direct work on return, while posted messages, broadcasts and started programs need
 * pumping or waiting before they are checked. Settings are read back from the profile, and dialogs
 * are answered by a modal hook that TearDown removes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/core/CoreDialogs.h"
#include "app/core/ZEVACommands.h"
#include "app/core/tests/ViewDataFixture.h"
#include "foundation/market/TFinancialQuote.h"
#include "foundation/net/OnlineChecks.h"
#include "foundation/net/SupportAddress.h"
#include "foundation/net/WebFetchlink.h"
#include "foundation/system/RegistryAccess.h"
#include "platform/core/tests/ProcessTestSupport.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Menus.h"
#include "platform/module/Profile.h"
#include "portfolio/PortfolioGroup.h"
#include "uilib/MenuExt.h"

namespace fs = std::filesystem;
using viewfakes::FakeManagementView;

namespace {

BOOL IsOfflineMode()
{
    // With m_bQueryOnly set the call is used to read the mode, so the tests can look at it between
    // two commands without flipping it.
    TOnlineCheck check;
    check.m_bQueryOnly = 1;
    CheckOnlineStatus(&check);
    return check.m_bOffline;
}

// ASSERT_TRUE leaves only this helper when the write fails: the test is marked as failed but the
// calling code runs on.
void SetGlobalText(LPCSTR value, const char* text)
{
    CRegKeyExt key(HKEY_CURRENT_USER);
    ASSERT_TRUE(key.WriteString(QX_GLOBALS_KEY, value, text, TRUE));
}

// The security-data object with the provider's login and the kind of its data.
class OnlineBook : public datafakes::FakeBook {
public:
    LONG available = 1;
    // A refused login is reported through this code while LoginDataProvider itself still returns
    // S_OK, so the view has to look at the result and not only at the HRESULT.
    int loginResult = 0;
    LONG special = 0;
    // 0 and 1 are returned as they are; a negative value makes get_IsMetaStockData fail, which
    // stands for a kind of data that can't be found out.
    LONG metaStock = 0;
    int logins = 0, logouts = 0, provider = 0;
    std::vector<std::string> credentials;
    // -1 means that no login has been made yet, which keeps it apart from a login with useSSL 0 or
    // 1.
    LONG ssl = -1;

    STDMETHODIMP get_DataProviderAvailable(int, LONG* out) override
    {
        *out = available;
        return S_OK;
    }
    STDMETHODIMP LoginDataProvider(int, BSTR user, BSTR password, LONG useSSL, int* result) override
    {
        ++logins;
        // Replaces the pair of the previous login, so this holds the last login while logins
        // counts them.
        credentials = {datafakes::Text(user).str(), datafakes::Text(password).str()};
        ssl = useSSL;
        *result = loginResult;
        return S_OK;
    }
    STDMETHODIMP LogoutDataProvider(int) override
    {
        ++logouts;
        return S_OK;
    }
    STDMETHODIMP put_DataProvider(int value) override
    {
        provider = value;
        return S_OK;
    }
    STDMETHODIMP get_SpecializedData(LONG* out) override
    {
        *out = special;
        return S_OK;
    }
    STDMETHODIMP get_IsMetaStockData(LONG* out) override
    {
        // The failing call leaves *out untouched; the caller has nothing but the HRESULT to go by.
        if (metaStock < 0) return E_FAIL;
        *out = metaStock;
        return S_OK;
    }
};

// An item's state as its update handler leaves it.
class StateProbe : public CCmdUI {
public:
    // Records the wish instead of changing a menu item or button. The base method is not called,
    // so m_bEnableChanged has to be set here for DoUpdate to see that a handler has decided.
    void Enable(BOOL on) override
    {
        enabled = on ? 1 : 0;
        m_bEnableChanged = TRUE;
    }
    void SetCheck(int check) override { checked = check; }
    // Stays -1 when no handler calls Enable. A comparison with 0 or 1 therefore also fails for a
    // command that has no update handler at all. The same holds for checked and SetCheck.
    int enabled = -1;
    int checked = -1;
};

// The main view whose file is a saved prediction file, with a portfolio view.
class ViewFilesTest : public viewdata::ViewDataTest {
protected:
    void SetUp() override
    {
        // The test clock is installed before the base fixture is set up and taken out after it is
        // torn down, so timers of the base fixture run on the same clock from start to end.
        m_previousClock = QxSetTimerClockForTesting(&viewdata::TestTimerTicks);
        ViewDataTest::SetUp();
        // The view gets its portfolio views from this factory, so it has to be in place before
        // OpenView. The previous one is kept and put back in TearDown, because m_viewFactory dies
        // with the fixture.
        m_previousFactory = CZEVAView::SetPortfolioViewFactory(&m_viewFactory);
        // The common starting point of the tests: online, no mail settings, provider 0.
        viewdata::SetOfflineMode(0);
        m_programManager.SetEmailSettings(TEmailSettings());
        m_programManager.SetDataProvider(0, TRUE);
    }
    void TearDown() override
    {
        // The hooks capture locals of the test by reference. A test left early by a failed ASSERT
        // skips its own reset, so the hook goes first here, before closing windows could call it.
        QxSetModalHook({});
        // The window exists only when OpenView got as far as creating it. It is unregistered
        // before it is destroyed, so the program manager keeps no entry for a dead window.
        if (m_heard.GetSafeHwnd()) {
            m_programManager.UnregisterWindow(&m_heard, "heard");
            m_heard.DestroyWindow();
        }
        CZEVAView::SetPortfolioViewFactory(m_previousFactory);
        viewdata::SetOfflineMode(0);
        ViewDataTest::TearDown();
        QxSetTimerClockForTesting(m_previousClock);
    }
    // Returns null when the view can't be opened, and nothing else is prepared then; the tests
    // stop on that with ASSERT_NE.
    RecordingView* OpenView()
    {
        RecordingView* view = Open();
        if (!view) return nullptr;
        m_engines.m_pTickerbook = &m_online;
        // The pointer stored in m_engines counts as a reference of its own; m_online is a member
        // of the fixture and not allocated for it.
        m_online.AddRef();
        m_online.symbol = "SPX";
        // EXPECT rather than ASSERT, since the ASSERT macros return without a value and this
        // method returns a pointer.
        EXPECT_TRUE(m_heard.CreateEx(0, nullptr, "heard", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
        EXPECT_TRUE(m_programManager.RegisterWindow(&m_heard, "heard"));
        return view;
    }
    // The view's posted messages are handled and its broadcasts delivered: a mark broadcast after
    // them arrives last.
    std::vector<viewfakes::RecordingWnd::Heard> HeardAfterBroadcasts(UINT message)
    {
        // The view's posted messages come first: handling them may cause broadcasts, and these
        // must be on their way before the mark is sent.
        PumpUntilIdle();
        m_programManager.BroadcastMessage(kBroadcastMark, 0, 0, TRUE);
        auto of = [this](UINT m) {
            std::vector<viewfakes::RecordingWnd::Heard> out;
            for (const auto& h : m_heard.heard)
                if (h.message == m) out.push_back(h);
            return out;
        };
        // Finding the mark ends the wait, so a test that expects no message gets its answer as
        // soon as everything sent earlier has arrived, without a fixed delay.
        EXPECT_TRUE(WaitServingSentMessages(
            [&] {
                PumpUntilIdle();
                return !of(kBroadcastMark).empty();
            },
            5, qxtest::kHangGuardMs));
        auto heard = of(message);
        // Empties the record after the wanted messages are copied out. The next call sees only
        // what came since, and a call with message 0 whose result is dropped serves to discard
        // what is left from earlier steps.
        m_heard.heard.clear();
        return heard;
    }
    // WM_APP is 0x8000, so the mark is 0x83FF. It must differ from the messages the tests look
    // for, or they would count the mark as one of them.
    static constexpr UINT kBroadcastMark = WM_APP + 0x3FF;
    // Null when the view handler has no management view, as after DestroyPortfolioViews, so tests
    // check it before they use it.
    FakeManagementView* Portfolio() const
    {
        return dynamic_cast<FakeManagementView*>(m_view->GetViewHandler().GetManagementView());
    }
    // Runs the command's update handler on a probe. FALSE keeps DoUpdate from disabling a command
    // merely because it has no handler; such a command stays at -1 in the probe.
    StateProbe Update(UINT id) const
    {
        StateProbe probe;
        probe.m_nID = id;
        probe.DoUpdate(m_view, FALSE);
        return probe;
    }
    // SendMessage returns after the handler has run, including any dialog it shows, so direct
    // results can be checked on the next line.
    void Command(UINT id) const { m_view->SendMessage(WM_COMMAND, id, 0); }
    // Starts from a fresh TEmailSettings, so no field set by an earlier call survives.
    void SetMail(const char* address, const char* server)
    {
        TEmailSettings mail;
        mail.EmailAddress = address;
        mail.EmailSMTPServer = server;
        m_programManager.SetEmailSettings(mail);
    }
    BOOL Hidden(CToolBar& bar, UINT id) const { return bar.SendMessage(TB_ISBUTTONHIDDEN, id, 0) != 0; }
    // For calls that may stand among others in the log; where the exact sequence matters, the
    // tests compare the whole of m_log.
    size_t Count(const std::string& call) const
    {
        return static_cast<size_t>(std::count(m_log.begin(), m_log.end(), call));
    }

    // Writes into the log of the base fixture. Base members are constructed before this one, so
    // the reference to m_log is valid here.
    viewfakes::FakeViewFactory m_viewFactory{m_log};
    IPortfolioViewFactory* m_previousFactory = nullptr;
    OnlineBook m_online;
    qxtest::TempDir m_dir;
    viewfakes::RecordingWnd m_heard;
    QxTimerClock m_previousClock = nullptr;
};

// ---- the enable rules ------------------------------------------------------------------------------------

TEST_F(ViewFilesTest, EveryCommandIsEnabledExactlyInTheStatesItsRuleNames)
{
    // Puts the view into one state after another and compares each command with a table. A state
    // changes one thing against kFree, or a few that belong together, so a wrong result points at
    // the condition that caused it.
    ASSERT_NE(OpenView(), nullptr);
    CZEVASystemsHandler* driver = m_view->GetSystemsHandler();
    TTrainingControlFlags& flags = m_view->GetTrainingFlags();
    CZEVADoc* document = dynamic_cast<CZEVADoc*>(m_document);
    ASSERT_NE(document, nullptr);
    // What differs from a free view with a saved, modified file, online, with a portfolio of one
    // investment and no mail settings.
    enum State {
        kFree,
        kCreating,
        kLoading,
        kWaitingForStop,
        kOpening,
        kTaskQueued,
        kTraining,
        kTrainingPending,
        kNoPath,
        kUnmodified,
        kOffline,
        kDownloading,
        kMailSet,
        kMailHalf,
        kSpecialData,
        kMetaStockData,
        kMetaStockUnknown,
        kSpecialIntradayLoggedIn,
        kSpecialIntradayLoggedOut,
    };
    // Sets everything on each call, also what the state does not name, so nothing of the previous
    // state remains. With kSpecialIntradayLoggedIn, for example, special becomes 1, intraday is on
    // and loggedIn is 1, while every busy flag goes back to 0.
    auto apply = [&](State s) {
        m_view->SetCreatingFile(s == kCreating);
        flags.m_bLoadingData = s == kLoading;
        flags.m_bWaitingForTrainingStop = s == kWaitingForStop;
        flags.m_bOpeningFile = s == kOpening;
        // The queue is emptied first. Otherwise the auto-save of kTaskQueued would still wait in
        // the later states and disable commands such as ID_APP_EXIT there.
        m_view->GetPendingTasks().RemovePendingTask(ePendingClearAll);
        if (s == kTaskQueued) m_view->GetPendingTasks().AddPendingTask(ePendingAutoSave);
        driver->m_bPredTraining = s == kTraining;
        driver->m_bTradeTraining = s == kTrainingPending;
        // The qualified name calls the base version directly and passes by any override in
        // CZEVADoc, so only the path changes. FALSE keeps it off the list of recent files.
        document->CDocument::SetPathName(s == kNoPath ? "" : "/files/SPX.zvn", FALSE);
        document->SetModifiedFlag(s != kUnmodified);
        viewdata::SetOfflineMode(s == kOffline);
        flags.m_bDownloadInProgress = s == kDownloading;
        // kMailHalf gives an address without a server. The rule of ID_PORTFOLIO_AT_HOME lists
        // kMailSet alone, so half of the settings must not enable it.
        SetMail(s == kMailSet || s == kMailHalf ? "me@example.org" : "",
                s == kMailSet ? "smtp.example.org" : "");
        m_online.special =
            s == kSpecialData || s == kSpecialIntradayLoggedIn || s == kSpecialIntradayLoggedOut;
        // -1 makes the getter fail. The download is expected to be disabled then just as for 1.
        m_online.metaStock = s == kMetaStockData ? 1 : s == kMetaStockUnknown ? -1 : 0;
        m_view->SetIntraday(s == kSpecialIntradayLoggedIn || s == kSpecialIntradayLoggedOut, 5);
        m_online.loggedIn = s == kSpecialIntradayLoggedIn;
    };
    // One investment is part of the starting state: without it the commands for all quotes and all
    // downloads are disabled, as the end of this test checks.
    m_portfolio.EnsureGroup(nullptr, 1);
    int index = -1;
    ASSERT_NE(m_portfolio.AddPredictionFileToGroup(m_portfolio.GetGroup(0), &index, "/files/SPX.zvn", 0),
              nullptr);

    // The states the command is disabled in, or with onlyIn the only ones it is enabled in.
    struct Rule {
        UINT id;
        std::vector<State> states;
        bool onlyIn = false;
    };
    // States that block even leaving the program. Training is left out on purpose: ID_APP_EXIT
    // uses this list alone and stays enabled while training runs.
    const std::vector<State> busy = {kCreating, kLoading, kWaitingForStop, kOpening, kTaskQueued};
    auto with = [](std::vector<State> a, std::initializer_list<State> more) {
        a.insert(a.end(), more);
        return a;
    };
    const std::vector<State> busyOrTraining = with(busy, {kTraining, kTrainingPending});
    // An empty list without onlyIn means enabled in every state, and an empty list with onlyIn, as
    // for ID_FILE_PRINT, in none. Of the two intraday states the download lists only the
    // logged-out one, so specialized data may be downloaded when it is intraday and the provider
    // is logged in.
    const Rule rules[] = {
        {ID_FILE_OPEN, busyOrTraining},
        {ID_FILE_SAVE, with(busyOrTraining, {kNoPath, kUnmodified})},
        {ID_FILE_SAVE_AS, with(busyOrTraining, {kNoPath})},
        {ID_FILE_DELETE, with(busyOrTraining, {kNoPath})},
        {ID_FILE_SEND_MAIL, {kNoPath}},
        {ID_APP_EXIT, busy},
        {ID_PORTFOLIO_NEW, busyOrTraining},
        {ID_PORTFOLIO_OPEN, busyOrTraining},
        {ID_DATA_DOWNLOAD, with(busy, {kNoPath, kOffline, kDownloading, kSpecialData, kMetaStockData,
                                       kMetaStockUnknown, kSpecialIntradayLoggedOut})},
        {ID_PORTFOLIO_DELETE_ALL_QUOTES, {}},
        {ID_DATA_DOWNLOAD_ALL, with(busy, {kOffline})},
        {ID_PORTFOLIO_AT_HOME, {kMailSet}, true},
        {ID_PORTFOLIO_UPLOADS_ON, {}},
        {ID_PORTFOLIO_UPLOADS_OFF, {}},
        {ID_ONLINE_WORKOFFLINE, {}},
        {ID_FILE_PRINT, {}, true},
    };
    // Counts through the enum, so the states need consecutive values and the last one has to stay
    // the bound here. A state added behind it would not be tested.
    for (int s = kFree; s <= kSpecialIntradayLoggedOut; ++s) {
        const State state = static_cast<State>(s);
        apply(state);
        for (const Rule& rule : rules) {
            SCOPED_TRACE("command " + std::to_string(rule.id) + ", state " + std::to_string(s));
            const bool listed = std::find(rule.states.begin(), rule.states.end(), state) != rule.states.end();
            // Equal flags mean enabled. ID_FILE_OPEN in kLoading is listed with onlyIn false,
            // giving 0, and in kFree not listed, giving 1. ID_PORTFOLIO_AT_HOME in kMailSet is
            // listed with onlyIn true, giving 1, and in kFree 0.
            EXPECT_EQ(Update(rule.id).enabled, listed == rule.onlyIn ? 1 : 0);
        }
        EXPECT_EQ(Update(ID_ONLINE_WORKOFFLINE).checked, state == kOffline ? 1 : 0);
    }
    // Back to the state in which the commands are enabled, so each step below has only its own
    // change as the reason for a 0.
    apply(kFree);
    ASSERT_NE(Portfolio(), nullptr);
    Portfolio()->downloadingAll = TRUE;
    EXPECT_EQ(Update(ID_DATA_DOWNLOAD_ALL).enabled, 0) << "while the portfolio view downloads";
    Portfolio()->downloadingAll = FALSE;
    m_portfolio.RemoveAllGroups();
    EXPECT_EQ(Update(ID_PORTFOLIO_DELETE_ALL_QUOTES).enabled, 0);
    EXPECT_EQ(Update(ID_DATA_DOWNLOAD_ALL).enabled, 0) << "without investments";
    // Saving the portfolio follows its modified flag: the groups are already gone here, and the
    // command is still enabled once the flag is set.
    m_portfolio.SetModified(0);
    EXPECT_EQ(Update(ID_PORTFOLIO_SAVE).enabled, 0);
    m_portfolio.SetModified(1);
    EXPECT_EQ(Update(ID_PORTFOLIO_SAVE).enabled, 1);
}

TEST_F(ViewFilesTest, ThePortfolioViewDecidesAndCarriesOutItsCommandsAndWithoutItTheyAreDisabled)
{
    ASSERT_NE(OpenView(), nullptr);
    ASSERT_NE(Portfolio(), nullptr);
    // The order matters: the position in this array is the number the portfolio view is asked
    // with. 32794 stands at position 2, so its update must be logged as "management.UpdateCommand
    // 2".
    const UINT commands[] = {32872, 32806, 32794, 32769, 32770, 32768,
                             32848, 32839, 32869, 32918, 32843, 32842};
    for (int i = 0; i < 12; ++i) {
        // Cleared for each command, so the comparison also fails when one update asks the
        // portfolio view twice.
        m_log.clear();
        Update(commands[i]);
        EXPECT_EQ(m_log, (viewfakes::Log{"management.UpdateCommand " + std::to_string(i)})) << commands[i];
    }
    // The commands themselves go to the portfolio view's window.
    Portfolio()->Window().heard.clear();
    Command(32769);
    Command(32918);
    EXPECT_EQ(Portfolio()->Window().heard,
              (std::vector<viewfakes::RecordingWnd::Heard>{{WM_COMMAND, 32769, 0}, {WM_COMMAND, 32918, 0}}));
    // From here the commands have nobody to decide for them, and their update handlers must
    // disable them instead of leaving the probe at -1.
    m_view->GetViewHandler().DestroyPortfolioViews();
    ASSERT_EQ(m_view->GetViewHandler().GetManagementView(), nullptr);
    for (UINT id : commands)
        EXPECT_EQ(Update(id).enabled, 0) << id;
    // Has no expectation of its own; it passes when the handler returns with no portfolio view to
    // send the command to.
    Command(32769);
}

// ---- the prediction file ---------------------------------------------------------------------------------

TEST_F(ViewFilesTest, SendViaEMailAttachesAFileUpToFiveUnitsAndRefusesOneByteMore)
{
    ASSERT_NE(OpenView(), nullptr);
    const std::string mailer = m_dir / "xdg-email";
    // The script takes the place of the mail program and records its arguments; QX_MAILER makes
    // the view start it.
    qxtest::WriteRecordingScript(mailer);
    qxtest::ScopedEnv program("QX_MAILER", mailer);
    struct Case {
        size_t bytes;
        bool sent;
    };
    // One unit is 1,024,000 bytes here: 5,120,000 / 1,024,000 is exactly 5 and still allowed, and
    // one byte more is the smallest size that is refused.
    for (const Case c : {Case{5120000, true}, Case{5120001, false}}) {
        SCOPED_TRACE(c.bytes);
        const std::string file = m_dir / ("SPX" + std::to_string(c.bytes) + ".zvn");
        qxtest::WriteFile(file, std::string(c.bytes, 'x'));
        m_document->CDocument::SetPathName(file.c_str(), FALSE);
        // Removes the record of the previous run, so the wait below can't be satisfied by old
        // arguments and a file found later comes from this command.
        fs::remove(mailer + ".argc");
        const size_t boxes = m_boxes.Count();
        Command(ID_FILE_SEND_MAIL);
        if (c.sent) {
            // The script runs as a process of its own, so its record appears some time after the
            // command has returned.
            ASSERT_TRUE(qxtest::WaitUntil([&] { return !qxtest::RecordedArgs(mailer).empty(); }));
            const auto args = qxtest::RecordedArgs(mailer);
            EXPECT_NE(std::find(args.begin(), args.end(), "--attach"), args.end());
            EXPECT_NE(std::find(args.begin(), args.end(), file), args.end());
            EXPECT_EQ(m_boxes.Count(), boxes);
        } else {
            ASSERT_EQ(m_boxes.Count(), boxes + 1);
            // The refused size is 5,120,001 / 1,024,000 = 5.000001, which two decimals show as
            // 5.00, so the text names the limit itself although the file is over it.
            EXPECT_EQ(m_boxes.Calls().back().text.str(),
                      "File size = 5.00\nFile exceeds standard 5MB email attachment limit.");
            PumpUntilIdle();
            EXPECT_FALSE(fs::exists(mailer + ".argc"));
        }
    }
    // Without a symbol nothing is sent or shown.
    m_online.symbol = "";
    // The path still names the file that is one byte too large. That no box appears shows that the
    // missing symbol ends the command before the size is reported.
    const size_t boxes = m_boxes.Count();
    Command(ID_FILE_SEND_MAIL);
    EXPECT_EQ(m_boxes.Count(), boxes);
}

TEST_F(ViewFilesTest, SavingAPortfolioPathWritesThePortfoliosCurrentPredictionFileInstead)
{
    ASSERT_NE(OpenView(), nullptr);
    const std::string current = m_dir / "SPX.zvn";
    m_portfolio.EnsureGroup(nullptr, 1);
    int index = -1;
    CZEVAPortfolioInvestment* item =
        m_portfolio.AddPredictionFileToGroup(m_portfolio.GetGroup(0), &index, current.c_str(), 0);
    ASSERT_NE(item, nullptr);
    // Group and investment both have to be made current, since the path that replaces the
    // portfolio's comes from the current investment.
    m_portfolio.SetCurrentGroup(0);
    m_portfolio.SetCurrentInvestment(item);

    // Save: the file takes the prediction file's path and is written there.
    const std::string portfolioPath = m_dir / "Mine.NNB";
    m_document->CDocument::SetPathName(portfolioPath.c_str(), FALSE);
    // An unmodified file disables ID_FILE_SAVE, so the flag is needed for the command to do its
    // work.
    m_document->SetModifiedFlag(TRUE);
    Command(ID_FILE_SAVE);
    EXPECT_EQ(m_document->GetPathName().str(), current);
    EXPECT_TRUE(fs::exists(current));
    EXPECT_FALSE(fs::exists(portfolioPath));

    // Save As: the dialog starts from it (here the user cancels: nothing is written).
    fs::remove(current);
    m_document->CDocument::SetPathName((m_dir / "Other.NNB").c_str(), FALSE);
    // Answers the dialog as soon as it appears. The hook captures nothing and stays until TearDown
    // removes it.
    QxSetModalHook([](HWND d) { ::SendMessage(d, WM_COMMAND, IDCANCEL, 0); });
    Command(ID_FILE_SAVE_AS);
    // The path has already been replaced when the dialog is cancelled, so it is the prediction
    // file's path although nothing was saved.
    EXPECT_EQ(m_document->GetPathName().str(), current);
    EXPECT_FALSE(fs::exists(current));
}

TEST_F(ViewFilesTest, PrintIsNeverEnabledAndTheRecentSubmenusFollowTraining)
{
    ASSERT_NE(OpenView(), nullptr);
    CMenuExt* file = m_frame->m_pMenuBar->FindSubMenu("File", TRUE, FALSE);
    ASSERT_NE(file, nullptr);
    const HMENU menu = file->GetSafeHmenu();
    // The second 0 checks that the submenus become available again after training and don't just
    // stay grey.
    for (int training : {0, 1, 0}) {
        SCOPED_TRACE(training);
        m_view->GetSystemsHandler()->m_bPredTraining = training;
        // The frame updates the items when the menu is about to open, so the message has to be
        // sent again after each change of the training flag.
        m_frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
        EXPECT_TRUE(::GetMenuState(menu, ID_FILE_PRINT, MF_BYCOMMAND) & MF_GRAYED);
        // Submenus have no command id and are found by position. Inserting or removing an item
        // above them in the File menu moves them away from 6 and 7.
        for (int position : {6, 7})
            EXPECT_EQ((::GetMenuState(menu, position, MF_BYPOSITION) & MF_GRAYED) != 0, training == 1)
                << position;
    }
}

TEST_F(ViewFilesTest, OpenStoresTheChosenFolderAlsoWhenTheFileFailsToOpen)
{
    ASSERT_NE(OpenView(), nullptr);
    const fs::path start = m_dir / "start";
    fs::create_directories(start);
    qxtest::WriteFile(m_dir / "broken.zvn", "not a prediction file");
    // The folder the dialog should start in. It exists and differs from the one that holds the
    // broken file, so reading and storing the setting can be told apart.
    WriteProfileString("Open", "LastZEVAFileOpenFolder", start.c_str());
    std::string title, folder;
    // Called for more than one dialog: the open dialog is recognised by its title, and anything
    // else is confirmed with OK so that the command can finish.
    QxSetModalHook([&](HWND d) {
        char text[512] = {};
        ::GetWindowText(d, text, sizeof text);
        if (std::string(text) != "Open ZEVA File") {
            ::SendMessage(d, WM_COMMAND, IDOK, 0); // the document's own message about the file
            return;
        }
        // Copied before the next call, which reuses the same buffer for the folder.
        title = text;
        ::SendMessage(d, CDM_GETFOLDERPATH, sizeof text, reinterpret_cast<LPARAM>(text));
        folder = text;
        const std::string typed = m_dir / "broken.zvn";
        ::SendMessage(d, CDM_SETCONTROLTEXT, edt1, reinterpret_cast<LPARAM>(typed.c_str()));
        ::SendMessage(d, WM_COMMAND, IDOK, 0);
    });
    Command(ID_FILE_OPEN);
    // The hook refers to title and folder, so it is removed while both still exist.
    QxSetModalHook({});
    EXPECT_EQ(title, "Open ZEVA File");
    EXPECT_EQ(fs::path(folder), start);
    // The stored folder ends in a separator. Appending an empty path adds one to the expected
    // side, and without it the two paths would compare as different.
    EXPECT_EQ(fs::path(GetProfileString("Open", "LastZEVAFileOpenFolder", "").str()),
              fs::path(m_dir.Path()) / "");
}

TEST_F(ViewFilesTest, PrintSetupShowsThePrintDialogInSetupMode)
{
    ASSERT_NE(OpenView(), nullptr);
    int shown = 0;
    // Counts the dialogs and cancels each one; without an answer the modal loop would hold up
    // SendMessage.
    QxSetModalHook([&](HWND d) {
        ++shown;
        ::SendMessage(d, WM_COMMAND, IDCANCEL, 0);
    });
    // Goes to the frame and not to the view as Command does.
    m_frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_SETUP, 0);
    QxSetModalHook({});
    EXPECT_EQ(shown, 1);
}

// ---- support ---------------------------------------------------------------------------------------------

class RecordingDialogs : public viewdata::UnansweredDialogs {
public:
    // Notes who asked for which dialog and returns IDOK at once, so no window appears and no
    // answer is needed.
    INT_PTR RunSupportDialog(int mode, CZEVAProgMngr* programManager, CWnd*) override
    {
        modes.push_back(mode);
        managers.push_back(programManager);
        return IDOK;
    }
    // One entry for each call, in order: the test expects 0 for the bug report and 1 for the
    // suggestion. managers runs parallel to it.
    std::vector<int> modes;
    std::vector<CZEVAProgMngr*> managers;
};

TEST_F(ViewFilesTest, SupportGoesToTheMailProgramWithoutMailSettingsAndToTheDialogWithThem)
{
    ASSERT_NE(OpenView(), nullptr);
    RecordingDialogs dialogs;
    // From here the view's support dialogs go to the local recorder, which has to be taken out
    // again before it leaves scope.
    SetCoreDialogs(&dialogs);
    SetGlobalText(QX_SUPPORT_ADDRESS_VALUE, "help@example.org");
    SetGlobalText(QX_SUGGESTIONS_ADDRESS_VALUE, "ideas@example.org");
    const std::string mailer = m_dir / "xdg-email";
    qxtest::WriteRecordingScript(mailer);
    qxtest::ScopedEnv program("QX_MAILER", mailer);
    struct Case {
        UINT id;
        const char* subject;
        const char* to;
    };
    // The two commands must use different settings, so the two addresses differ and a mix-up shows
    // in the recorded arguments.
    for (const Case c : {Case{ID_HELP_REPORT_BUG, "Customer Support", "help@example.org"},
                         Case{ID_HELP_SUGGESTION, "Submit a Suggestion", "ideas@example.org"}}) {
        fs::remove(mailer + ".argc");
        Command(c.id);
        ASSERT_TRUE(qxtest::WaitUntil([&] { return !qxtest::RecordedArgs(mailer).empty(); }));
        const auto args = qxtest::RecordedArgs(mailer);
        EXPECT_NE(std::find(args.begin(), args.end(), c.subject), args.end()) << c.subject;
        EXPECT_NE(std::find(args.begin(), args.end(), c.to), args.end()) << c.to;
    }
    EXPECT_EQ(Update(ID_PORTFOLIO_AT_HOME).enabled, 0);
    EXPECT_TRUE(dialogs.modes.empty());

    SetMail("me@example.org", "smtp.example.org");
    // With the old record gone, the check after the two commands shows that the mail program was
    // not started beside the dialog.
    fs::remove(mailer + ".argc");
    Command(ID_HELP_REPORT_BUG);
    Command(ID_HELP_SUGGESTION);
    // Both commands in one comparison: their order and the absence of further calls are checked
    // too.
    EXPECT_EQ(dialogs.modes, (std::vector<int>{0, 1}));
    EXPECT_EQ(dialogs.managers, (std::vector<CZEVAProgMngr*>{&m_programManager, &m_programManager}));
    PumpUntilIdle();
    EXPECT_FALSE(fs::exists(mailer + ".argc"));
    // The fixture's own dialogs take over again, as the recorder ends with this test. The
    // addresses are then cleared for the next part.
    SetCoreDialogs(&m_unanswered);
    SetGlobalText(QX_SUPPORT_ADDRESS_VALUE, "");
    SetGlobalText(QX_SUGGESTIONS_ADDRESS_VALUE, "");

    // Without an address nothing is composed or sent, and the user hears which setting it needs;
    // a mail program that does not start is told too.
    SetMail("", "");
    // The same struct with other contents: subject is now the wording in the message and to the
    // name of the setting the user is told about.
    for (const Case c : {Case{ID_HELP_REPORT_BUG, "bug reports", "SupportAddress"},
                         Case{ID_HELP_SUGGESTION, "suggestions", "SuggestionsAddress"}}) {
        const size_t before = m_boxes.Count();
        Command(c.id);
        ASSERT_EQ(m_boxes.Count(), before + 1);
        EXPECT_EQ(m_boxes.Calls().back().text.str(), std::string("No address is set for ") + c.subject +
                                                         ".\nIt is the setting \"" + c.to +
                                                         "\" in Software\\Quarvex Tech\\Globals.");
    }
    PumpUntilIdle();
    EXPECT_FALSE(fs::exists(mailer + ".argc"));
    SetGlobalText(QX_SUPPORT_ADDRESS_VALUE, "help@example.org");
    {
        // Hides the outer QX_MAILER until the end of the block, pointing at a program that does
        // not exist.
        qxtest::ScopedEnv missing("QX_MAILER", m_dir / "no-such-mailer");
        const size_t before = m_boxes.Count();
        Command(ID_HELP_REPORT_BUG);
        ASSERT_EQ(m_boxes.Count(), before + 1);
        // rfind with position 0 can match only at the start, so this compares the beginning and
        // leaves the rest of the message open. The whole text is printed on failure.
        EXPECT_EQ(m_boxes.Calls().back().text.str().rfind(
                      "Your mail program could not be started to write to\nhelp@example.org\n", 0),
                  0u)
            << m_boxes.Calls().back().text.str();
    }
    // The address is stored in the registry and not in the fixture, so it is cleared here.
    SetGlobalText(QX_SUPPORT_ADDRESS_VALUE, "");
}

// ---- the portfolio's quotes, at home and the uploads -----------------------------------------------------

TEST_F(ViewFilesTest, DeleteAllQuotesDeletesAfterTheWarningEvenWhenItIsClosed)
{
    ASSERT_NE(OpenView(), nullptr);
    // The box is closed rather than answered.
    m_boxes.QueueAnswer(IDCANCEL);
    // Counts the boxes up to now, so the check below shows that exactly one warning was added.
    const size_t boxes = m_boxes.Count();
    m_log.clear();
    Command(ID_PORTFOLIO_DELETE_ALL_QUOTES);
    ASSERT_EQ(m_boxes.Count(), boxes + 1);
    EXPECT_EQ(m_boxes.Calls().back().text.str(),
              "Warning:\nThis deletes all buffered quotes for\nall investments.  Use with caution.");
    // The quotes are deleted although the box returned IDCANCEL: the warning informs and its
    // answer does not decide.
    EXPECT_EQ(m_log, (viewfakes::Log{"management.DeleteAllQuotes"}));
}

TEST_F(ViewFilesTest, DownloadAllTickerbookHasThePortfolioViewDownloadEveryInvestment)
{
    ASSERT_NE(OpenView(), nullptr);
    m_log.clear();
    Command(ID_DATA_DOWNLOAD_ALL);
    // Comparing the whole log shows a single call to the portfolio view; going through the
    // investments is left to that view.
    EXPECT_EQ(m_log, (viewfakes::Log{"management.DownloadAllInvestments"}));
    m_view->GetViewHandler().DestroyPortfolioViews();
    EXPECT_EQ(Update(ID_DATA_DOWNLOAD_ALL).enabled, 0) << "without the portfolio view";
    // Sent without a portfolio view; there is nothing to compare, the handler only has to return.
    Command(ID_DATA_DOWNLOAD_ALL);
}

TEST_F(ViewFilesTest, AtHomeAndTheUploadsSwapTheirButtonsOnBothBarsAndAreStored)
{
    ASSERT_NE(OpenView(), nullptr);
    // The normal and the small bar carry the same buttons, and both have to change with each
    // command.
    CToolBar* bars[] = {&m_frame->m_wndStdBar, &m_frame->m_wndStdSmallBar};
    auto expectShown = [&](UINT shown, UINT hidden) {
        for (CToolBar* bar : bars) {
            // A bar without a window is skipped. The ASSERT below on the standard bar keeps the
            // helper from passing with nothing checked.
            if (!bar->GetSafeHwnd()) continue;
            EXPECT_FALSE(Hidden(*bar, shown)) << shown;
            EXPECT_TRUE(Hidden(*bar, hidden)) << hidden;
        }
    };
    ASSERT_TRUE(m_frame->m_wndStdBar.GetSafeHwnd());
    m_log.clear();
    Command(ID_PORTFOLIO_AT_HOME);
    expectShown(ID_PORTFOLIO_AWAY_FROM_HOME, ID_PORTFOLIO_AT_HOME);
    // The default is the opposite of the expected value, here 1 for 0, so a setting that was never
    // written fails the check. The other reads of profile values in this test do the same.
    EXPECT_EQ(GetProfileInt("Settings", "AtHome", 1), 0u);
    Command(ID_PORTFOLIO_AWAY_FROM_HOME);
    expectShown(ID_PORTFOLIO_AT_HOME, ID_PORTFOLIO_AWAY_FROM_HOME);
    EXPECT_EQ(GetProfileInt("Settings", "AtHome", 0), 1u);
    EXPECT_EQ(m_log, (viewfakes::Log{"management.SetAtHome 0", "management.SetAtHome 1"}));

    // With the portfolio view the setting is its to store; the buttons follow what it stored.
    m_log.clear();
    // Starts from the value opposite to what the command asks for. The log then shows that it was
    // passed to the portfolio view as 0.
    WriteProfileInt("PortfolioView", "ExportToLWK", 1);
    Command(ID_PORTFOLIO_UPLOADS_ON);
    EXPECT_EQ(m_log, (viewfakes::Log{"management.SetExportToLWK 0"}));
    m_view->GetViewHandler().DestroyPortfolioViews();
    // Without the portfolio view the main view stores the value itself. The command for uploads on
    // stores 0 in ExportToLWK and the one for uploads off stores 1, and after each the button for
    // the other command is shown.
    Command(ID_PORTFOLIO_UPLOADS_ON);
    EXPECT_EQ(GetProfileInt("PortfolioView", "ExportToLWK", 1), 0u);
    expectShown(ID_PORTFOLIO_UPLOADS_OFF, ID_PORTFOLIO_UPLOADS_ON);
    Command(ID_PORTFOLIO_UPLOADS_OFF);
    EXPECT_EQ(GetProfileInt("PortfolioView", "ExportToLWK", 0), 1u);
    expectShown(ID_PORTFOLIO_UPLOADS_ON, ID_PORTFOLIO_UPLOADS_OFF);
    WriteProfileInt("PortfolioView", "ExportToLWK", 0);
}

// ---- online ----------------------------------------------------------------------------------------------

TEST_F(ViewFilesTest, WorkingOfflineFlipsTheModeAndGoingOnlineLogsInOnce)
{
    ASSERT_NE(OpenView(), nullptr);
    struct Case {
        int result;
        const char* cause; // null: logged in
    };
    // 0 is a successful login. The other codes lead to different texts, and 7 gives advice in
    // place of a line that starts with "Cause:".
    const Case cases[] = {
        {0, nullptr},
        {4, "Cause: Unknown User"},
        {5, "Cause: Invalid Password"},
        {7, "Please check your internet connection\nthen restart ZEVA to try again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        m_online.loginResult = c.result;
        m_online.logins = m_online.logouts = m_online.provider = 0;
        // Back to 0 for each case, so a 1 found later was set by this login and a 0 shows that a
        // refused login left the provider alone.
        m_programManager.SetDataProvider(0, TRUE);
        // Drops what the previous case broadcast, or its login notice would be counted for this
        // one.
        HeardAfterBroadcasts(0);
        const size_t boxes = m_boxes.Count();
        // Each round sends the command twice: the first goes offline and logs out, the second goes
        // online and logs in. The mode is online again when the next case starts.
        Command(ID_ONLINE_WORKOFFLINE);
        EXPECT_TRUE(IsOfflineMode());
        EXPECT_EQ(m_online.logouts, 1);
        EXPECT_EQ(m_online.logins, 0);
        m_view->timers.clear();
        Command(ID_ONLINE_WORKOFFLINE);
        EXPECT_FALSE(IsOfflineMode());
        EXPECT_EQ(m_online.logins, 1);
        EXPECT_EQ(m_online.credentials, (std::vector<std::string>{"", ""}));
        EXPECT_EQ(m_online.ssl, 1);
        if (c.cause) {
            ASSERT_EQ(m_boxes.Count(), boxes + 1);
            EXPECT_EQ(m_boxes.Calls().back().text.str(),
                      std::string("Failed to Login to Data Provider Services    \n") + c.cause);
            // A refused login leaves the program online but keeps the provider at 0, so the mode
            // and the login have to be looked at separately.
            EXPECT_EQ(m_programManager.m_nDataProvider, 0);
        } else {
            EXPECT_EQ(m_boxes.Count(), boxes);
            EXPECT_EQ(m_online.provider, 1);
            EXPECT_EQ(m_programManager.m_nDataProvider, 1);
        }
        // A login posts its notice to the view, which passes it on.
        EXPECT_EQ(HeardAfterBroadcasts(UM_DATAPROVIDERLOGIN).size(), c.cause ? 0u : 1u);
    }
    // While the view closes, going online arms the update check and posts no login.
    Command(ID_ONLINE_WORKOFFLINE);
    m_view->GetTrainingFlags().m_bClosing = 1;
    m_online.loginResult = 0;
    m_online.logins = 0;
    // Clears the record after going offline, so the check for no login notice covers only the step
    // to online that follows.
    HeardAfterBroadcasts(0);
    Command(ID_ONLINE_WORKOFFLINE);
    EXPECT_FALSE(IsOfflineMode());
    EXPECT_EQ(m_online.logins, 0);
    EXPECT_TRUE(HeardAfterBroadcasts(UM_DATAPROVIDERLOGIN).empty());
    // Counts in the list the recording view keeps of its timers, where each entry is a timer id.
    auto updateChecks = [this] {
        return std::count(m_view->timers.begin(), m_view->timers.end(), CZEVAView::kUpdateCheckTimer);
    };
    m_view->timers.clear();
    // The test clock moves only when it is told to. 4999 ticks is one short of the delay, so
    // nothing may have happened yet; one more makes 5000 and the check must appear exactly once.
    viewdata::g_testTimerTicks += 4999;
    PumpUntilIdle();
    EXPECT_EQ(updateChecks(), 0);
    viewdata::g_testTimerTicks += 1;
    PumpUntilIdle();
    EXPECT_EQ(updateChecks(), 1);
    // Stops the timer before the closing flag is lowered, so no update check starts while the view
    // is being torn down.
    m_view->KillTimer(CZEVAView::kUpdateCheckTimer);
    m_view->GetTrainingFlags().m_bClosing = 0;
}

TEST_F(ViewFilesTest, WebAddressesOpenInTheToolsBrowserOrTheOpenerAndOnlyWhenTheyAreWebPages)
{
    ASSERT_NE(OpenView(), nullptr);
    const std::string opener = m_dir / "opener";
    qxtest::WriteRecordingScript(opener);
    qxtest::ScopedEnv program("QX_OPENER", opener);
    viewfakes::FakeTools* tools = m_viewServers->Tools();
    // The browser's page needs its entry in the navigation tree, under (7, 0), for the view to be
    // able to select (7, 17) later.
    m_view->m_NavigationTree.InsertItemByData(7, 17, "Web Browser", 1,
                                              m_view->m_NavigationTree.FindItemByData(7, 0));

    // Without the tools' browser the desktop's opener gets the address; a file address nothing.
    m_view->OpenWebAddress("file:///etc/passwd");
    m_view->OpenWebAddress("javascript:alert(1)");
    // Anything posted gets its chance to run before the absence of the record is checked.
    PumpUntilIdle();
    EXPECT_FALSE(fs::exists(opener + ".argc"));
    m_view->OpenWebAddress("https://forum.example.org/zeva");
    ASSERT_TRUE(qxtest::WaitUntil([&] { return !qxtest::RecordedArgs(opener).empty(); }));
    // The address is the opener's only argument and arrives unchanged.
    EXPECT_EQ(qxtest::RecordedArgs(opener), (std::vector<std::string>{"https://forum.example.org/zeva"}));

    // The forum without an address opens nothing, and says which setting it needs.
    fs::remove(opener + ".argc");
    // The record of the successful call is removed first, or the check for a missing file would
    // fail on it.
    SetGlobalText(QX_FORUM_ADDRESS_VALUE, "");
    const size_t before = m_boxes.Count();
    Command(ID_ONLINE_FORUM);
    PumpUntilIdle();
    EXPECT_FALSE(fs::exists(opener + ".argc"));
    ASSERT_EQ(m_boxes.Count(), before + 1);
    EXPECT_EQ(
        m_boxes.Calls().back().text.str(),
        "No address is set for the ZEVA Forum.\nIt is the setting \"ForumAddress\" in Software\\Quarvex "
        "Tech\\Globals.");

    // With the browser: the address goes there, and its view is shown the first time only.
    tools->browser = 1;
    m_log.clear();
    SetGlobalText(QX_FORUM_ADDRESS_VALUE, "https://forum.example.org/");
    Command(ID_ONLINE_FORUM);
    EXPECT_EQ(Count("tools.URL https://forum.example.org/"), 1u);
    // The current view packs both numbers into one value, the first in the low word: MAKELONG(7,
    // 17) is 17 * 65536 + 7 = 1114119.
    EXPECT_EQ(m_view->GetViewHandler().GetCurrentView(), static_cast<DWORD>(MAKELONG(7, 17)));
    // Leaves the browser's view by hand. The second address must load there without pulling the
    // user back, so the current view stays (0, 1).
    m_view->GetViewHandler().SelectView(0, 1, TRUE);
    m_view->OpenWebAddress("http://example.org/second");
    EXPECT_EQ(Count("tools.URL http://example.org/second"), 1u);
    EXPECT_EQ(m_view->GetViewHandler().GetCurrentView(), static_cast<DWORD>(MAKELONG(0, 1)));
    tools->browser = 0;
    SetGlobalText(QX_FORUM_ADDRESS_VALUE, "");
}

// ---- the streaming and settings messages -----------------------------------------------------------------

// Keeps the symbols of the level I quotes it is given.
class QuoteSubscriber : public CWnd {
public:
    // Takes the symbol's text while the message is handled and keeps no pointer to the quote.
    // Messages pass on to CWnd as well, so the window behaves as usual.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == UM_LEVEL1QUOTE && wParam)
            symbols.push_back(reinterpret_cast<const TFinancialQuote*>(wParam)->Symbol.GetString().str());
        if (message == UM_LEVEL2QUOTE || message == UM_NEWSITEM) ++others;
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<std::string> symbols;
    // Level II quotes and news share one counter, since the test only needs to know whether and
    // how many arrived.
    int others = 0;
};

TEST_F(ViewFilesTest, LevelOneQuotesReachSubscribersInTheirFormWhileTheLentRecordStaysAsItWas)
{
    ASSERT_NE(OpenView(), nullptr);
    QuoteSubscriber subscriber;
    ASSERT_TRUE(subscriber.CreateEx(0, nullptr, "quotes", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    ASSERT_TRUE(m_programManager.SubscribeLevel1Quotes(&subscriber, "quotes"));
    ASSERT_TRUE(m_programManager.SubscribeLevel2Quotes(&subscriber, "quotes"));
    ASSERT_TRUE(m_programManager.SubscribeNews(&subscriber, "quotes"));
    // These records stay owned by the test, which only lends their addresses to the view. They
    // therefore have to outlive the messages sent with them.
    TFinancialQuote lent;
    lent.Symbol = CString("$SPX");
    TLevelIIQuote depth;
    CNewsArticle news;

    // Blocked: none of the three channels is fed.
    m_view->SetQuotesBlocked(1);
    m_view->SendMessage(UM_LEVEL1QUOTE, reinterpret_cast<WPARAM>(&lent), 0);
    m_view->SendMessage(UM_LEVEL2QUOTE, reinterpret_cast<WPARAM>(&depth), 0);
    m_view->SendMessage(UM_NEWSITEM, reinterpret_cast<WPARAM>(&news), 0);
    m_view->SetQuotesBlocked(0);
    m_view->SendMessage(UM_LEVEL1QUOTE, reinterpret_cast<WPARAM>(&lent), 0);
    // The subscribers get the symbol as "^SPX", so the view may not convert it in the sender's
    // record, where it must still read "$SPX".
    EXPECT_EQ(lent.Symbol.GetString(), "$SPX");
    EXPECT_TRUE(WaitServingSentMessages(
        [&] {
            PumpUntilIdle();
            return !subscriber.symbols.empty();
        },
        5, qxtest::kHangGuardMs));
    // The quote was sent twice, once while blocked. A single entry shows that the blocked one was
    // dropped and not held back for later.
    EXPECT_EQ(subscriber.symbols, (std::vector<std::string>{"^SPX"}));
    // Checked before the next two messages, so it covers only those sent while the channels were
    // blocked.
    EXPECT_EQ(subscriber.others, 0);
    m_view->SendMessage(UM_LEVEL2QUOTE, reinterpret_cast<WPARAM>(&depth), 0);
    m_view->SendMessage(UM_NEWSITEM, reinterpret_cast<WPARAM>(&news), 0);
    EXPECT_TRUE(WaitServingSentMessages(
        [&] {
            PumpUntilIdle();
            // One level II quote and one news item make 2, so both channels are open again.
            return subscriber.others == 2;
        },
        5, qxtest::kHangGuardMs));
    // All three subscriptions end before the window is destroyed; the subscriber is a local and
    // its address must not stay with the program manager.
    m_programManager.UnsubscribeLevel1Quotes(&subscriber, "quotes");
    m_programManager.UnsubscribeLevel2Quotes(&subscriber, "quotes");
    m_programManager.UnsubscribeNews(&subscriber, "quotes");
    subscriber.DestroyWindow();
}

// Carries a symbol along with a posted message. The parameter is the address of the member, so it
// is valid only as long as the payload lives and a receiver that needs the symbol longer has to
// copy it.
class OwnedSymbol : public QxMessagePayload {
public:
    explicit OwnedSymbol(const char* symbol) : m_symbol(symbol) {}
    LPARAM Param() const override { return reinterpret_cast<LPARAM>(&m_symbol); }

private:
    CString m_symbol;
};

TEST_F(ViewFilesTest, TheServersNoticesReachThePortfolioViewTheToolsTheProgramManagerAndEveryWindow)
{
    ASSERT_NE(OpenView(), nullptr);
    // A refused level II symbol: nothing without one; the payload's symbol reaches the portfolio
    // view and the payload is freed once, by the platform.
    m_log.clear();
    m_view->SendMessage(UM_QUEUEVIEWREQUEST, 0, 0);
    EXPECT_TRUE(m_log.empty());
    // The unique_ptr hands the payload over with the call, so the test neither keeps nor frees it,
    // and the symbol remains valid until the message is handled.
    ASSERT_TRUE(QxPostMessageWithPayloadInWParam(m_view->m_hWnd, UM_QUEUEVIEWREQUEST,
                                                 std::make_unique<OwnedSymbol>("MSFT"), 0));
    // The message was posted and not sent, so nothing reaches the log before the queue is pumped.
    PumpUntilIdle();
    EXPECT_EQ(m_log, (viewfakes::Log{"management.NoLevel2 MSFT"}));

    // The browser switch reaches the tools server.
    m_log.clear();
    m_view->SendMessage(UM_ACTIVATEWEBBROWSER, 1, 0);
    EXPECT_EQ(m_log, (viewfakes::Log{"tools.ActivateWebBrowser 1"}));

    // A login notice with the provider logged in stores provider 1 and is passed on.
    m_online.loggedIn = 1;
    // Raised so that the check below can see the notice lower it.
    m_view->SetDataProviderLoginPending(1);
    // 3 and 4 serve only as recognisable values: the broadcast must carry both parameters on as
    // they came.
    m_view->SendMessage(UM_DATAPROVIDERLOGIN, 3, 4);
    EXPECT_EQ(m_programManager.m_nDataProvider, 1);
    EXPECT_EQ(m_view->IsDataProviderLoginPending(), 0);
    EXPECT_EQ(HeardAfterBroadcasts(UM_DATAPROVIDERLOGIN),
              (std::vector<viewfakes::RecordingWnd::Heard>{{UM_DATAPROVIDERLOGIN, 3, 4}}));

    // The streaming state rebuilds the streamed symbols once, when asked.
    m_view->SetStreamingRestart(1);
    // The first notice uses up the request; the second finds none waiting and must leave the flag
    // at 0.
    m_view->SendMessage(UM_STREAMINGSTATUS, 0, 0);
    EXPECT_EQ(m_view->IsStreamingRestartPending(), 0);
    m_view->SendMessage(UM_STREAMINGSTATUS, 0, 0);
    EXPECT_EQ(m_view->IsStreamingRestartPending(), 0);

    // The autostart notice writes the entry again.
    qxtest::ScopedEnv config("XDG_CONFIG_HOME", m_dir.Path());
    stAutoRunSettings run;
    run.AutoRun = TRUE;
    run.AutoRunFile = "/files/SPX.zvn";
    run.UseLastFile = FALSE;
    // With FALSE the settings are kept without writing the entry, as the check two lines below
    // shows. The file can therefore come only from the notice.
    m_programManager.SetAutoRunSettings(run, FALSE);
    // Asked for after XDG_CONFIG_HOME points into the temporary folder, so the entry of the real
    // user is not touched.
    const fs::path entry = CZEVAProgMngr::GetAutoRunEntryPath().str();
    EXPECT_FALSE(fs::exists(entry));
    m_view->SendMessage(UM_UPDATEAUTORUN, 0, 0);
    EXPECT_TRUE(fs::exists(entry));
    run.AutoRun = FALSE;
    m_programManager.SetAutoRunSettings(run, FALSE);
    // The same notice works in both directions: with AutoRun off it removes the entry it wrote
    // before.
    m_view->SendMessage(UM_UPDATEAUTORUN, 0, 0);
    EXPECT_FALSE(fs::exists(entry));
}

} // namespace
