/*
 * Tests the application object together with the module state, the profile, the recent-file list
 * and the message-box route. Small CWinApp subclasses record the calls they receive, and each test
 * compares the record with the expected order or count. The module's own state is shared by the
 * whole test program, so tests that change its names or keys put the old values back. Scopes
 * matter throughout: the end of a block destroys an application or switches a module state back,
 * and the lines after it check the effect.
 */
#include "platform/module/App.h"

#include <gtest/gtest.h>

#include "platform/core/Exception.h"
#include "platform/core/MessageBoxHook.h"

namespace {

class CountingApp : public CWinApp {
public:
    explicit CountingApp(LPCSTR name = nullptr) : CWinApp(name) {}
    BOOL InitInstance() override
    {
        ++inits;
        return TRUE;
    }
    int inits = 0;
};

} // namespace

TEST(CWinApp, InitInstanceRunsOnceOnFirstUse)
{
    // The name given to the application below is written into the shared module state, so the old
    // one is kept for the last line of the test.
    const CString before = AfxGetStaticModuleState()->m_strAppName;
    {
        CountingApp app("ZEVA");
        EXPECT_EQ(app.inits, 0); // constructing it is not using it
        EXPECT_FALSE(app.IsInitialized());
        // The first request runs InitInstance; the second must find the work done, so the count
        // stays at 1.
        EXPECT_EQ(AfxGetApp(), &app);
        EXPECT_EQ(AfxGetApp(), &app);
        EXPECT_EQ(app.inits, 1);
        EXPECT_STREQ(app.m_pszAppName, "ZEVA");
        EXPECT_EQ(AfxGetStaticModuleState()->m_strAppName.str(), "ZEVA");
        // The test program is the program itself, so its application hosts the process.
        EXPECT_TRUE(app.IsHostProgram());
        EXPECT_EQ(AfxGetHostApp(), &app);
    }
    // The block has destroyed the application, and the module must no longer hand out a pointer to
    // it.
    EXPECT_EQ(AfxGetApp(), nullptr);
    EXPECT_EQ(AfxGetHostApp(), nullptr);
    AfxGetStaticModuleState()->m_strAppName = before;
}

namespace {

// An application whose start-up asks for the application, as a message box shown during
// start-up does.
class ReenteringApp : public CWinApp {
public:
    BOOL InitInstance() override
    {
        ++inits;
        // This request comes while EnsureInitialized is still at work. It must return the
        // application at once: waiting for the start-up to finish would hang the thread, and
        // starting it again would recurse.
        seenDuringInit = AfxGetApp();
        return TRUE;
    }
    int inits = 0;
    CWinApp* seenDuringInit = nullptr;
};

} // namespace

TEST(CWinApp, StartupThatAsksForTheApplicationNeitherWaitsForItselfNorRunsTwice)
{
    ReenteringApp app;
    EXPECT_TRUE(app.EnsureInitialized());
    EXPECT_EQ(app.inits, 1);
    EXPECT_EQ(app.seenDuringInit, &app);
    // A request after the start-up must not run it a second time either, which the repeated count
    // confirms.
    EXPECT_EQ(AfxGetApp(), &app);
    EXPECT_EQ(app.inits, 1);
}

TEST(CWinApp, NameDefaultsToTheModuleAndFollowsTheModuleState)
{
    // No name is passed, so both names must come from the module's file name.
    CountingApp app;
    EXPECT_EQ(app.m_strAppName.str(), AfxGetStaticModuleState()->m_strModuleName.str());
    EXPECT_EQ(app.m_strExeName.str(), AfxGetStaticModuleState()->m_strModuleName.str());

    // Another module's state in effect: its application answers.
    AFX_MODULE_STATE other;
    {
        AFX_MANAGE_STATE(&other);
        // The other state has no application object. The answer is null and not the program's
        // application, although that one exists.
        EXPECT_EQ(AfxGetApp(), nullptr);
    }
    // The end of the block has put the thread's previous state back.
    EXPECT_EQ(AfxGetApp(), &app);
}

TEST(CWinApp, DefaultExceptionHandlerShowsTheMessage)
{
    // Takes the message boxes for the length of the test, so their number and text can be checked.
    ScopedMessageBoxRecorder boxes;
    CountingApp app;
    COleException e(E_FAIL, "The disk is full");
    app.ProcessWndProcException(&e, nullptr);
    ASSERT_EQ(boxes.Count(), 1u);
    // Compared with the exception's own text, so the test does not depend on how that text is put
    // together.
    EXPECT_EQ(boxes.Calls()[0].text.str(), e.GetErrorText().str());
}

// ---- the message loop, the profile and the recent files ------------------------------------------------

#include "platform/core/Messages.h"
#include "platform/core/WndLayer.h"
#include "platform/core/tests/TempRegistry.h"
#include "platform/module/Profile.h"

namespace {

// Records the idle passes; the second round of passes ends the loop.
class IdleApp : public CWinApp {
public:
    BOOL OnIdle(LONG lCount) override
    {
        passes.push_back(lCount);
        // The base class decides whether another pass is wanted; this override only records the
        // count and acts when a round is over.
        const BOOL more = CWinApp::OnIdle(lCount);
        if (!more) {
            // After the first round a posted message wakes the loop, which has to begin again at
            // pass 0. After the second round the quit message ends it, and its code 7 becomes the
            // result of Run.
            if (++rounds == 1)
                PostThreadMessage(QxCurrentThreadId(), WM_APP, 0, 0);
            else
                PostQuitMessage(7);
        }
        return more;
    }
    std::vector<LONG> passes;
    int rounds = 0;
};

// The application's own module state, restored after the test.
class AppProfile : public ::testing::Test {
protected:
    // The whole structure is copied, so the names, the company key, the application pointer and
    // the resource chain all return together. The applications are locals of the test bodies and
    // are already destroyed when TearDown runs.
    void SetUp() override { m_saved = *AfxGetStaticModuleState(); }
    void TearDown() override { *AfxGetStaticModuleState() = m_saved; }
    TempRegistry m_store;
    AFX_MODULE_STATE m_saved;
};

} // namespace

TEST(CWinApp, RunPassesIdleUntilIdleIsDoneThenAgainAfterAMessageAndAnswersTheQuitCode)
{
    IdleApp app;
    EXPECT_EQ(app.Run(), 7);
    // Pass 0 asks for more, pass 1 is the last; the posted message starts them again.
    EXPECT_EQ(app.passes, (std::vector<LONG>{0, 1, 0, 1}));
}

TEST(CWinApp, PaintingDoesNotStartTheIdlePassesAgain)
{
    MSG paint{};
    paint.message = WM_PAINT;
    MSG timer{};
    timer.message = WM_TIMER;
    EXPECT_FALSE(QxIsIdleMessage(paint));
    EXPECT_TRUE(QxIsIdleMessage(timer));
    MSG move{};
    move.message = WM_MOUSEMOVE;
    move.pt = {12, 34};
    // Only sets the remembered pointer position to 12, 34. The result is ignored because it
    // depends on where the pointer was before this test.
    QxIsIdleMessage(move);
    EXPECT_FALSE(QxIsIdleMessage(move)); // the pointer did not move
    move.pt.x = 13;
    // A move by a single unit is enough to count as activity.
    EXPECT_TRUE(QxIsIdleMessage(move));
}

TEST_F(AppProfile, ProfileMembersUseTheApplicationsOwnModuleWhateverStateIsInEffect)
{
    CountingApp app("ZEVA");
    // Called while the module's own state is in effect, so the company key lands there and not in
    // the server's state.
    app.SetRegistryKey("Quarvex Tech");
    EXPECT_STREQ(app.m_pszRegistryKey, "Quarvex Tech");
    EXPECT_STREQ(app.m_pszProfileName, "ZEVA");
    AFX_MODULE_STATE server;
    // The server gets names but no company key, so its profile path stays empty.
    server.m_strModuleName = server.m_strAppName = "Tickerbook";
    {
        AFX_MANAGE_STATE(&server); // a server's call is in progress
        EXPECT_TRUE(app.WriteProfileInt("Settings", "MaxFileList", 5));
        EXPECT_TRUE(app.WriteProfileString("Settings", "DefaultMarket", "US"));
        // The zero byte in front shows that the length comes from the size argument and not from a
        // terminator.
        const BYTE bytes[] = {0, 1, 0xFF};
        EXPECT_TRUE(app.WriteProfileBinary("Settings", "MainWndPos", bytes, sizeof bytes));
        EXPECT_EQ(GetProfileInt("Settings", "MaxFileList", 9), 9u); // the server has no profile
    }
    // 5 is the value written during the server's call. A result of 9 would mean that the write had
    // gone to the server's state.
    EXPECT_EQ(app.GetProfileInt("Settings", "MaxFileList", 9), 5u);
    EXPECT_EQ(app.GetProfileString("Settings", "DefaultMarket").str(), "US");
    BYTE* data = nullptr;
    UINT size = 0;
    ASSERT_TRUE(app.GetProfileBinary("Settings", "MainWndPos", &data, &size));
    EXPECT_EQ(std::vector<BYTE>(data, data + size), (std::vector<BYTE>{0, 1, 0xFF}));
    // The buffer comes from new[] and belongs to the caller.
    delete[] data;
}

TEST_F(AppProfile, RecentFilesAreKeptAtOnceAndReadAtTheNextStart)
{
    {
        CountingApp app("ZEVA");
        app.SetRegistryKey("Quarvex Tech");
        app.LoadStdProfileSettings(3);
        ASSERT_TRUE(app.m_pRecentFileList);
        // Each addition has to reach the profile by itself, since nothing in this block saves the
        // list at the end.
        app.AddToRecentFileList("/data/a.zvn");
        app.AddToRecentFileList("/data/b.zvn");
    } // no ExitInstance: the program ended abruptly
    CountingApp next("ZEVA");
    next.SetRegistryKey("Quarvex Tech");
    next.LoadStdProfileSettings(3);
    ASSERT_EQ(next.m_pRecentFileList->GetSize(), 3);
    // The file added last comes first, and the third slot, never filled, reads back as empty.
    EXPECT_EQ((*next.m_pRecentFileList)[0].str(), "/data/b.zvn");
    EXPECT_EQ((*next.m_pRecentFileList)[1].str(), "/data/a.zvn");
    EXPECT_TRUE((*next.m_pRecentFileList)[2].IsEmpty());
    // Without a list (0 entries) nothing is kept.
    next.LoadStdProfileSettings(0);
    // With no list object the call must simply do nothing.
    next.AddToRecentFileList("/data/c.zvn");
    EXPECT_FALSE(next.m_pRecentFileList);
}

TEST_F(AppProfile, ARecentFileThatCannotBeOpenedLeavesTheList)
{
    CountingApp app("ZEVA");
    app.SetRegistryKey("Quarvex Tech");
    app.LoadStdProfileSettings(4);
    // Added first, so the next addition pushes it to index 1, the entry the command below selects.
    app.AddToRecentFileList("/data/gone.zvn");
    app.AddToRecentFileList("/data/kept.zvn");
    // The command of the second entry; the application has no template that could open it.
    EXPECT_TRUE(app.OnCmdMsg(ID_FILE_MRU_FILE1 + 1, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ((*app.m_pRecentFileList)[0].str(), "/data/kept.zvn");
    EXPECT_TRUE((*app.m_pRecentFileList)[1].IsEmpty());
    // Removing the entry has to rewrite the section as well: File2 is gone from the profile and
    // gives the empty default.
    EXPECT_EQ(GetProfileString("Recent File List", "File2").str(), "");
    EXPECT_EQ(GetProfileString("Recent File List", "File1").str(), "/data/kept.zvn");
}

TEST(CWinApp, TheHelpFileIsTheModulesFileAsChm)
{
    CountingApp app;
    const CString module = AfxGetStaticModuleState()->m_strModulePath;
    ASSERT_FALSE(module.IsEmpty());
    const std::string path = app.m_pszHelpFilePath;
    // The last four characters are the new file type; what stands before them is the stem compared
    // next.
    EXPECT_EQ(path.substr(path.size() - 4), ".chm");
    // The module's path is cut to the length of the stem, so the check holds with or without a
    // file type: /opt/ZEVA and /opt/ZEVA.so both match /opt/ZEVA.chm.
    EXPECT_EQ(path.substr(0, path.size() - 4), module.str().substr(0, path.size() - 4));
}

namespace {

// An application whose boxes carry its own caption, as the programs' and servers' do.
class BoxApp : public CWinApp {
public:
    explicit BoxApp(const char* caption) : m_caption(caption) {}
    // Records the prompt and then shows the box under its own caption. The caption in the recorder
    // thus tells which application took the box, and a box that passes no application leaves no
    // entry in shown.
    int DoMessageBox(LPCSTR prompt, UINT type, UINT) override
    {
        shown.emplace_back(prompt);
        return QxMessageBox(nullptr, prompt, m_caption, type);
    }
    std::vector<std::string> shown;

private:
    // Only the pointer is kept, so the text must outlive the object; the tests pass string
    // literals.
    const char* m_caption;
};

} // namespace

TEST(CWinApp, MessageBoxesGoToTheApplicationOfTheModuleInEffect)
{
    // The first box is answered with IDNO, which the first call below expects as its result.
    ScopedMessageBoxRecorder boxes({IDNO});
    BoxApp program("ZEVA"); // the test program's own application
    EXPECT_EQ(AfxMessageBox("Save New Portfolio File?", MB_YESNO), IDNO);
    EXPECT_EQ(program.shown, std::vector<std::string>{"Save New Portfolio File?"});

    // A server's call: its module's application takes the box.
    AFX_MODULE_STATE server;
    server.m_strModuleName = server.m_strAppName = "Cuewright";
    AFX_MODULE_STATE plain; // a module without an application
    {
        // The pointer is saved around the second constructor and put back, so that program stays
        // the application of the module's own state and cuewright belongs to server alone.
        auto* saved = AfxGetStaticModuleState()->m_pCurrentWinApp;
        BoxApp cuewright("Cuewright");
        AfxGetStaticModuleState()->m_pCurrentWinApp = saved;
        // Must be set before AFX_MANAGE_STATE, which reads the application pointer once, when it
        // builds the route.
        server.m_pCurrentWinApp = &cuewright;
        {
            AFX_MANAGE_STATE(&server);
            AfxMessageBox("The trade system is busy.");
            {
                // This state has no application, so the route carries a null one. The box is still
                // shown, but cuewright does not see it.
                AFX_MANAGE_STATE(&plain);
                AfxMessageBox("Shown as it is.");
            }
            // The inner scope has ended and restored the route to cuewright, not the one to the
            // program.
            AfxMessageBox("Busy again.");
        }
        EXPECT_EQ(cuewright.shown, (std::vector<std::string>{"The trade system is busy.", "Busy again."}));
    }
    AfxMessageBox("Back in the program.");
    // The first box and the last one; the three in between went elsewhere.
    EXPECT_EQ(program.shown.size(), 2u);
    const auto calls = boxes.Calls();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].caption.str(), "ZEVA");
    EXPECT_EQ(calls[1].caption.str(), "Cuewright");
    // Checked by its text, since no application chose a caption for this box.
    EXPECT_EQ(calls[2].text.str(), "Shown as it is.");
    EXPECT_EQ(calls[3].caption.str(), "Cuewright");
    EXPECT_EQ(calls[4].caption.str(), "ZEVA");
}
