/*
 * Runs CPortfolioDocument against real files in a temporary directory, with fakes in place of the
 * host, the prediction document and the new-portfolio wizard. A test sets the fakes' answers,
 * calls the document, then looks at the files, the recorded message boxes, the profile and the
 * UM_PORTFOLIOOPENED messages waiting for a message-only window. Those messages are taken straight
 * from the queue and are not dispatched to the window procedure. The host's view handle starts as
 * null, and whether a test sets it before or after opening decides if the notice is posted at once
 * or later by the document's own thread. Module state is shared by the process, so the fixture
 * saves and restores it around each test.
 */
#include "app/core/PortfolioDocument.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/system/DebugTracer.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/Messages.h"
#include "platform/core/WinMessages.h"
#include "platform/core/Wnd.h"
#include "platform/core/tests/TempRegistry.h"
#include "platform/gui/Frame.h"
#include "platform/gui/Menus.h"
#include "platform/module/App.h"
#include "platform/module/ModuleState.h"
#include "platform/module/Profile.h"
#include "platform/module/RecentFileList.h"
#include "portfolio/PortfolioFile.h"
#include "portfolio/tests/PortfolioFixtures.h"
#include "uilib/MenuExt.h"
#include "uilib/QXFrameWnd.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, so two missing files would compare equal;
// check that one exists before comparing.
std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const std::string& bytes)
{
    // Replaces any earlier content. The temporary stream closes at the end of the statement, so
    // the bytes are written out before the function returns.
    std::ofstream(path, std::ios::binary) << bytes;
}

// The main view's window as the document sees it: it answers the stop-training request and keeps
// what was posted.
LRESULT g_stopTrainingAnswer = 0;

LRESULT CALLBACK ViewProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    // 0 lets the document go on with opening; the tests use 1 for training that does not stop.
    if (m == UM_STOPTRAINING) return g_stopTrainingAnswer;
    return DefWindowProc(h, m, w, l);
}

// Logs saves and opens with their paths, in order, so a test can compare the whole sequence.
// Changes of the path name or the modified flag are not logged.
class FakeDocument : public IPredictionDocument {
public:
    BOOL IsModified() override { return modified; }
    void SetModifiedFlag(BOOL m) override { modified = m; }
    CString GetOpenPath() override { return openPath; }
    CString GetPathName() override { return pathName; }
    void SetPathName(const CString& path, BOOL) override { pathName = path; }
    // Leaves modified as it is; only SetModifiedFlag, or the test itself, changes it.
    BOOL DoFileSave() override
    {
        calls.push_back("save " + pathName.str());
        return TRUE;
    }
    BOOL OnSaveDocument(const CString& path) override
    {
        calls.push_back("save as " + path.str());
        return TRUE;
    }
    BOOL OnOpenDocument(const CString& path) override
    {
        calls.push_back("open " + path.str());
        // Both paths move to the new file, so the portfolio document can later see that this file
        // is already open.
        openPath = pathName = path;
        return TRUE;
    }

    BOOL modified = FALSE;
    CString openPath, pathName;
    std::vector<std::string> calls;
};

class FakeHost : public IPortfolioDocumentHost {
public:
    HWND GetMainViewWindow() override { return view.load(); }
    void SetPortfolioTitle(const CString& t) override { title = t; }
    // An empty askedPath stands for a cancelled dialog.
    BOOL AskSavePortfolioPath(CString& path) override
    {
        path = askedPath;
        return !askedPath.IsEmpty();
    }
    IPredictionDocument* GetPredictionDocument() override { return &document; }
    BOOL IsPortfolioTrainingRun() override { return trainingRun; }
    // Keeps the folder even when the dialog is cancelled, so a test can check where it would have
    // started.
    BOOL AskOpenPortfolioPath(const CString& folder, CString& path) override
    {
        openFolders.push_back(folder.str());
        path = openAnswer;
        return !openAnswer.IsEmpty();
    }

    // Atomic because the test sets it while the document's own thread may be waiting for a view.
    std::atomic<HWND> view{nullptr};
    CString openAnswer;
    std::vector<std::string> openFolders;
    // A start value that is neither empty nor a file title, so a title set to empty can be told
    // from one never set.
    CString title = "unset";
    CString askedPath;
    BOOL trainingRun = FALSE;
    FakeDocument document;
};

class PortfolioDocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The program's own state, which every thread uses.
        AFX_MODULE_STATE* state = AfxGetStaticModuleState();
        saved = *state;
        state->m_strModuleName = state->m_strAppName = state->m_strProfileName = "ZEVA";
        // The key starts empty, which is why each test calls SetRegistryKey before it makes its
        // document.
        state->m_strRegistryKey.Empty();
        std::string tmpl = (fs::temp_directory_path() / "portdoc-XXXXXX").string();
        // mkdtemp writes the unique name over the X's in place, so it needs the string's own
        // writable buffer.
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        WNDCLASS wc{};
        wc.lpfnWndProc = ViewProc;
        wc.lpszClassName = "PortfolioDocumentViewTest";
        // The result is not looked at: a class registered by an earlier test in the same process
        // serves just as well.
        RegisterClass(&wc);
        // A message-only window is never shown but still receives posted messages, which is all
        // these tests need.
        viewWindow = CreateWindowEx(0, "PortfolioDocumentViewTest", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    nullptr, nullptr);
        g_stopTrainingAnswer = 0;
    }
    void TearDown() override
    {
        DestroyWindow(viewWindow);
        fs::remove_all(dir);
        *AfxGetStaticModuleState() = saved;
    }
    CString PathOf(const char* name) const { return CString((dir / name).c_str()); }
    // Saves a portfolio of the given groups, with its backup.
    void SaveSample(const CString& path, const std::vector<const char*>& groups)
    {
        CPortfolio p;
        for (const char* g : groups)
            p.AddGroup(MakeGroup(g, 1, {"*AAA", "BBB"}));
        // An empty string means success. A failure here leaves only this helper; the calling test
        // runs on, already marked as failed.
        ASSERT_EQ(SavePortfolioFile(path, p), CString());
    }
    // The UM_PORTFOLIOOPENED notices posted so far (their wParam).
    std::vector<WPARAM> Notices()
    {
        std::vector<WPARAM> seen;
        MSG msg;
        // PM_REMOVE takes the notices out of the queue, so each call returns only those posted
        // since the call before.
        while (PeekMessage(&msg, viewWindow, UM_PORTFOLIOOPENED, UM_PORTFOLIOOPENED, PM_REMOVE))
            seen.push_back(msg.wParam);
        return seen;
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        // Oldest first, so back() is the latest box.
        for (const MessageBoxCall& c : boxes.Calls())
            texts.push_back(c.text.str());
        return texts;
    }

    TempRegistry store;
    AFX_MODULE_STATE saved;
    fs::path dir;
    HWND viewWindow = nullptr;
    // Outlives the documents, which are locals of the test bodies and hold a pointer to it.
    FakeHost host;
    ScopedMessageBoxRecorder boxes;
};

TEST_F(PortfolioDocumentTest, SavingAsNnbWritesNnpBesideItsBackupAndDropsTheNnbEntry)
{
    SetRegistryKey("Quarvex Tech");
    CPortfolioDocument doc(&host);
    doc.AddGroup(MakeGroup("Held", 1, {"*AAA"}));
    // Set by hand because adding a group does not mark the portfolio as modified.
    doc.SetModified(1);
    doc.AddToRecentList(PathOf("old.nnb"));
    // The extension is changed on the way: old.nnb is asked for, old.nnp is written, and path,
    // title and recent list all follow the new name.
    ASSERT_EQ(doc.SavePortfolio(PathOf("old.nnb")), 1);
    EXPECT_FALSE(fs::exists(dir / "old.nnb"));
    // Must hold before the next comparison, since missing files read as empty.
    ASSERT_TRUE(fs::exists(dir / "old.nnp"));
    EXPECT_EQ(ReadBytes(dir / "old.nnp.bak"), ReadBytes(dir / "old.nnp"));
    EXPECT_EQ(doc.GetRecentPortfolios(), (std::vector<CString>{PathOf("old.nnp")}));
    EXPECT_EQ(doc.GetPortfolioPath().str(), PathOf("old.nnp").str());
    EXPECT_EQ(doc.IsModified(), 0);
    EXPECT_EQ(host.title.str(), "old");

    // The extension is matched without regard to case and keeps the case it had: UP.NNB becomes
    // UP.NNP.
    ASSERT_EQ(doc.SavePortfolio(PathOf("UP.NNB")), 1);
    EXPECT_TRUE(fs::exists(dir / "UP.NNP"));
    EXPECT_TRUE(boxes.Calls().empty());
}

TEST_F(PortfolioDocumentTest, WithoutTheBackupSettingNoCopyIsMade)
{
    SetRegistryKey("Quarvex Tech");
    // Without this entry a backup is made, as the test before shows.
    WriteProfileInt("Settings", "CreateBackupPortfolioFile", 0);
    CPortfolioDocument doc(&host);
    ASSERT_EQ(doc.SavePortfolio(PathOf("p.nnp")), 1);
    EXPECT_TRUE(fs::exists(dir / "p.nnp"));
    EXPECT_FALSE(fs::exists(dir / "p.nnp.bak"));
}

TEST_F(PortfolioDocumentTest, AnEmptyPathSavesToTheOwnPathOrAsks)
{
    SetRegistryKey("Quarvex Tech");
    CPortfolioDocument doc(&host);
    // Neither an own path nor an answer from the dialog: the save ends with 0.
    EXPECT_EQ(doc.SavePortfolio(CString()), 0); // the dialog was cancelled
    host.askedPath = PathOf("asked.nnp");
    EXPECT_EQ(doc.SavePortfolio(CString()), 1);
    EXPECT_TRUE(fs::exists(dir / "asked.nnp"));
    // The save before gave the document asked.nnp as its own path.
    EXPECT_EQ(doc.SaveToCurrentPath(), 1);
}

TEST_F(PortfolioDocumentTest, ADamagedFileIsReplacedByItsBackupAndKeptAside)
{
    SetRegistryKey("Quarvex Tech");
    const CString path = PathOf("damaged.nnp");
    // Only the backup is a valid portfolio; the group's name shows later which file was loaded.
    SaveSample(path + ".bak", {"Backup group"});
    WriteBytes(path.str(), "ZEVAPortfolio broken");
    CPortfolioDocument doc(&host);
    // With the view present before the open, the notice is already in the queue when OpenPortfolio
    // returns.
    host.view = viewWindow;
    ASSERT_EQ(doc.OpenPortfolio(path), 1);
    const std::vector<std::string> texts = Texts();
    ASSERT_EQ(texts.size(), 2u);
    // rfind with position 0 matches only at the start, so this checks the prefix and leaves the
    // cause of the error open.
    EXPECT_EQ(texts[0].rfind("Failed to load the Portfolio Document\nCaused by Error: ", 0), 0u) << texts[0];
    EXPECT_EQ(texts[1], "Successfully recovered from Backup Portfolio Document");
    EXPECT_EQ(ReadBytes(path.str()), ReadBytes((path + ".bak").str()));
    // The broken bytes are kept under a name of their own before the backup takes the file's
    // place.
    EXPECT_EQ(ReadBytes((path + ".damaged").str()), "ZEVAPortfolio broken");
    ASSERT_EQ(doc.GroupCount, 1);
    EXPECT_EQ(doc.GetGroup(0)->Name.str(), "Backup group");
    EXPECT_EQ(Notices(), (std::vector<WPARAM>{1}));
    EXPECT_EQ(GetProfileString("Open", "PortfolioName").str(), path.str());
}

TEST_F(PortfolioDocumentTest, ADamagedFileWithoutAUsableBackupEmptiesThePortfolio)
{
    SetRegistryKey("Quarvex Tech");
    const CString path = PathOf("bad.nnp");
    // The second pass adds a damaged backup, which costs one more message box but ends in the same
    // state.
    for (const bool badBackup : {false, true}) {
        SCOPED_TRACE(badBackup ? "damaged backup" : "no backup");
        WriteBytes(path.str(), "not a portfolio");
        if (badBackup) WriteBytes((path + ".bak").str(), "nor this");
        CPortfolioDocument doc(&host);
        host.view = viewWindow;
        doc.AddGroup(MakeGroup("Before", 1, {"AAA"}));
        doc.SetPath(PathOf("before.nnp"), 0);
        // Listed beforehand, so that the empty list below proves the entry was removed.
        doc.AddToRecentList(path);
        // The recorder keeps its boxes across both passes, so only the difference belongs to this
        // one.
        const size_t before = boxes.Count();
        EXPECT_EQ(doc.OpenPortfolio(path), 0);
        EXPECT_EQ(boxes.Count() - before, badBackup ? 2u : 1u);
        if (badBackup) {
            EXPECT_EQ(
                Texts().back().rfind("Failed to load the Backup Portfolio Document\nCaused by Error: ", 0),
                0u);
        }
        // A file that opens but does not load costs the open portfolio: groups, path and title are
        // gone, and the notice carries 0.
        EXPECT_EQ(doc.GroupCount, 0);
        EXPECT_TRUE(doc.GetPortfolioPath().IsEmpty());
        EXPECT_TRUE(doc.GetRecentPortfolios().empty());
        EXPECT_TRUE(host.title.IsEmpty());
        EXPECT_EQ(Notices(), (std::vector<WPARAM>{0}));
        // With no usable backup nothing is replaced, so the damaged file stays where it is and no
        // ".damaged" copy is made.
        EXPECT_EQ(ReadBytes(path.str()), "not a portfolio");
        EXPECT_FALSE(fs::exists((path + ".damaged").str()));
    }
}

TEST_F(PortfolioDocumentTest, AFileThatDoesNotOpenOrTrainingThatGoesOnKeepsThePortfolio)
{
    SetRegistryKey("Quarvex Tech");
    const CString good = PathOf("good.nnp");
    SaveSample(good, {"New"});
    CPortfolioDocument doc(&host);
    host.view = viewWindow;
    doc.AddGroup(MakeGroup("Kept", 1, {"AAA"}));
    // Fails before the open portfolio is touched, unlike a damaged file, which empties it.
    EXPECT_EQ(doc.OpenPortfolio(PathOf("missing.nnp")), 0);
    ASSERT_EQ(boxes.Count(), 1u);
    // The message names the file without its folder.
    EXPECT_EQ(Texts()[0].rfind("Failed to Open Portfolio File:\nmissing.nnp\n\nCaused by:\n", 0), 0u)
        << Texts()[0];
    g_stopTrainingAnswer = 1;
    EXPECT_EQ(doc.OpenPortfolio(good), 0);
    EXPECT_EQ(Texts().back(), "Failed to Stop Training before opening file");
    ASSERT_EQ(doc.GroupCount, 1);
    EXPECT_EQ(doc.GetGroup(0)->Name.str(), "Kept");
    // Neither refused attempt posts a notice, since the portfolio did not change.
    EXPECT_TRUE(Notices().empty());
    // The same call now succeeds, so the refusal above came from the training and not from the
    // file.
    g_stopTrainingAnswer = 0;
    EXPECT_EQ(doc.OpenPortfolio(good), 1);
    EXPECT_EQ(doc.GetGroup(0)->Name.str(), "New");
    EXPECT_EQ(host.title.str(), "good");
}

TEST_F(PortfolioDocumentTest, APortfolioOpenedBeforeTheViewIsListedOnceTheViewIsThere)
{
    SetRegistryKey("Quarvex Tech");
    const CString path = PathOf("early.nnp");
    SaveSample(path, {"G"});
    CPortfolioDocument doc(&host);
    // Opening succeeds without a view, but the entry in the recent list waits until there is one.
    ASSERT_EQ(doc.OpenPortfolio(path), 1);
    EXPECT_TRUE(doc.GetRecentPortfolios().empty());
    host.view = viewWindow;
    // The notice comes from the document's own thread; a watchdog posts a stand-in should it never.
    std::mutex lock;
    std::condition_variable wake;
    bool arrived = false;
    // GetMessage below blocks without a time limit, so a notice that never came would hang the
    // test; the value 99 makes it fail instead.
    std::thread watchdog([&] {
        std::unique_lock wait(lock);
        // The predicate is tested before waiting too, so a wake-up sent before this thread waits
        // is not lost.
        if (!wake.wait_for(wait, std::chrono::seconds(20), [&] { return arrived; }))
            PostMessage(viewWindow, UM_PORTFOLIOOPENED, 99, 0);
    });
    MSG msg{};
    const BOOL got = GetMessage(&msg, viewWindow, UM_PORTFOLIOOPENED, UM_PORTFOLIOOPENED);
    {
        // The flag changes under the lock the watchdog tests it with; the block ends the lock
        // before the wake-up is sent.
        std::lock_guard done(lock);
        arrived = true;
    }
    wake.notify_all();
    // Joined before the ASSERT, which may leave the function: destroying a thread that is still
    // joinable ends the process.
    watchdog.join();
    ASSERT_TRUE(got);
    EXPECT_EQ(msg.wParam, 1u);
    // The wait ends with exactly one notice.
    EXPECT_TRUE(Notices().empty());
    // Read without further waiting, so the entry has to be in the list by the time the notice is
    // taken.
    EXPECT_EQ(doc.GetRecentPortfolios(), (std::vector<CString>{path}));
}

TEST_F(PortfolioDocumentTest, TheDelayedNoticeEndsWithTheDocument)
{
    SetRegistryKey("Quarvex Tech");
    const CString path = PathOf("never.nnp");
    SaveSample(path, {"G"});
    {
        // An inner scope, so that the destructor runs while host.view is still null and the
        // delayed notice still pending.
        CPortfolioDocument doc(&host);
        ASSERT_EQ(doc.OpenPortfolio(path), 1);
    } // no view ever came: the destructor ends the wait
    // The global pointer to the document is cleared along with it.
    EXPECT_EQ(GetPortfolioDocument(), nullptr);
}

TEST_F(PortfolioDocumentTest, ARecentEntryThatNoLongerOpensLeavesTheListAlone)
{
    SetRegistryKey("Quarvex Tech");
    const CString kept = PathOf("kept.nnp");
    SaveSample(kept, {"G"});
    CPortfolioDocument doc(&host);
    host.view = viewWindow;
    doc.AddToRecentList(kept);
    doc.AddToRecentList(PathOf("gone.nnp"));
    // The entry added last comes first: gone.nnp has index 0, kept.nnp index 1.
    ASSERT_EQ(doc.GetRecentPortfolios(), (std::vector<CString>{PathOf("gone.nnp"), kept}));
    // The failed entry is dropped and the other moves up, so the same index 0 opens kept.nnp two
    // lines below.
    EXPECT_EQ(doc.OpenRecentPortfolio(0), 0);
    EXPECT_EQ(doc.GetRecentPortfolios(), (std::vector<CString>{kept}));
    EXPECT_EQ(doc.OpenRecentPortfolio(0), 1);
    // An index past the end of the list is answered with 0.
    EXPECT_EQ(doc.OpenRecentPortfolio(5), 0);
}

TEST_F(PortfolioDocumentTest, AFailedSaveIsReportedAndTheOldFileStays)
{
    SetRegistryKey("Quarvex Tech");
    const CString path = PathOf("full.nnp");
    SaveSample(path, {"Small"});
    const std::string before = ReadBytes(path.str());
    CPortfolioDocument doc(&host);
    // Twenty groups make the new file outgrow the limit set below, which leaves 512 bytes more
    // than the old file's size.
    for (int i = 0; i < 20; ++i)
        doc.AddGroup(MakeGroup("A group with a longer name", 1, {"*AAA", "BBB", "*CCC"}));
    // The disk fills up under the save.
    struct sigaction ignore {
    }, previousAction{};
    // Exceeding RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process; ignored, the write
    // fails with an error that the save can report.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previousAction);
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    rlimit small = previous;
    // Only the soft limit is lowered, so it can be raised again without privileges.
    small.rlim_cur = before.size() + 512;
    setrlimit(RLIMIT_FSIZE, &small);
    // Both saves run before anything is checked: the limit covers every file the process writes,
    // so it is lifted before results are reported.
    const int saved = doc.SavePortfolio(path);
    const int savedAutomatically = doc.SavePortfolio(path, TRUE);
    setrlimit(RLIMIT_FSIZE, &previous);
    sigaction(SIGXFSZ, &previousAction, nullptr);

    EXPECT_EQ(saved, 0);
    EXPECT_EQ(savedAutomatically, 0);
    ASSERT_EQ(boxes.Count(), 1u); // the automatic save tells its log, not the user
    EXPECT_EQ(Texts()[0].rfind("Failed to Save Portfolio File:\nfull.nnp\n\nCaused by:\n", 0), 0u)
        << Texts()[0];
    // Longer than the fixed part alone, so some cause has to follow it.
    EXPECT_GT(Texts()[0].size(),
              std::string("Failed to Save Portfolio File:\nfull.nnp\n\nCaused by:\n").size());
    EXPECT_EQ(ReadBytes(path.str()), before);
    // The path of a failed save is not taken over as the document's own.
    EXPECT_TRUE(doc.GetPortfolioPath().IsEmpty());
}

TEST_F(PortfolioDocumentTest, NavigationOpensThePredictionFilesInTheDocument)
{
    SetRegistryKey("Quarvex Tech");
    CPortfolioDocument doc(&host);
    doc.AddGroup(MakeGroup("No files", 1, {"AAA", "BBB"}));
    // With no prediction files in the portfolio, navigation still returns 1, but opens nothing and
    // does not mark the portfolio as modified.
    EXPECT_EQ(doc.OpenNextPredictionFile(), 1);
    EXPECT_EQ(doc.OpenPreviousPredictionFile(), 1);
    EXPECT_TRUE(host.document.calls.empty());
    EXPECT_EQ(doc.IsModified(), 0);

    // A "*" marks an entry with a prediction file. First opens CCC, next passes over DDD to EEE,
    // and previous returns to CCC: three opens for four successful calls.
    doc.AddGroup(MakeGroup("Files", 1, {"*CCC", "DDD", "*EEE"}));
    EXPECT_EQ(doc.OpenFirstPredictionFile(), 1);
    EXPECT_EQ(doc.OpenFirstPredictionFile(), 1); // already open: not again
    EXPECT_EQ(doc.OpenNextPredictionFile(), 1);
    EXPECT_EQ(doc.OpenPreviousPredictionFile(), 1);
    EXPECT_EQ(host.document.calls, (std::vector<std::string>{"open /files/CCC.zpf", "open /files/EEE.zpf",
                                                             "open /files/CCC.zpf"}));
    // Adding groups leaves the flag alone, as seen above with the first group, so it was the
    // navigation that set it.
    EXPECT_EQ(doc.IsModified(), 1);
    EXPECT_EQ(doc.OpenPredictionFile(CString()), 0);
}

TEST_F(PortfolioDocumentTest, AModifiedPredictionFileIsSavedBeforeAnotherOpens)
{
    SetRegistryKey("Quarvex Tech");
    CPortfolioDocument doc(&host);
    doc.AddGroup(MakeGroup("Files", 1, {"*CCC", "*EEE"}));
    FakeDocument& d = host.document;
    // Written straight into the fake, as if CCC were already open, without an "open" in the log.
    d.openPath = d.pathName = "/files/CCC.zpf";
    d.modified = TRUE;
    EXPECT_EQ(doc.OpenPredictionFile("/files/EEE.zpf"), 1);
    EXPECT_EQ(d.calls, (std::vector<std::string>{"save /files/CCC.zpf", "open /files/EEE.zpf"}));

    // A document that holds a portfolio's path is saved as the current prediction file; during
    // a training run through the portfolio, without asking.
    d.calls.clear();
    // The upper-case extension is recognised as a portfolio's as well.
    d.openPath = d.pathName = "/p/portfolio.NNP";
    d.modified = TRUE;
    host.trainingRun = TRUE;
    doc.SaveModifiedPredictionFile();
    // CCC is expected although EEE was opened above: opening by path did not make EEE the
    // portfolio's current file.
    EXPECT_EQ(d.calls, (std::vector<std::string>{"save as /files/CCC.zpf"}));

    // A new document is only named: nothing is written.
    d.calls.clear();
    // An empty open path marks the document as new, whatever its path name still says.
    d.openPath.Empty();
    d.modified = TRUE;
    doc.SaveModifiedPredictionFile();
    // Naming goes through SetPathName, which the fake does not log, so an empty log means neither
    // a save nor an open took place.
    EXPECT_TRUE(d.calls.empty());
    EXPECT_FALSE(d.modified);
    EXPECT_EQ(d.pathName.str(), "/files/CCC.zpf");
}

// ---- the open dialog, the new-portfolio wizard and the recent-portfolio menu ----------------------------

TEST_F(PortfolioDocumentTest, TheOpenDialogSavesWhatChangedThenOpensAndRemembersTheFolder)
{
    SetRegistryKey("Quarvex Tech");
    WriteProfileString("Open", "LastPortfolioFileOpenFolder", "/start/here/");
    CPortfolioDocument doc(&host);
    host.view = viewWindow;
    // openAnswer is still empty, so the dialog counts as cancelled, yet it was given the folder
    // from the profile.
    EXPECT_EQ(doc.OpenPortfolioWithDialog(), 0); // cancelled
    EXPECT_EQ(host.openFolders, std::vector<std::string>{"/start/here/"});

    const CString chosen = PathOf("chosen.nnp");
    SaveSample(chosen, {"Chosen group"});
    doc.AddGroup(MakeGroup("Old group", 1, {"AAA"}));
    ASSERT_EQ(doc.SavePortfolio(PathOf("old.nnp")), 1);
    // Exists only in memory so far. Finding two groups in old.nnp later proves the portfolio was
    // saved again before the other was opened.
    doc.AddGroup(MakeGroup("Later group", 1, {"BBB"}));
    doc.SetModified(1);
    host.document.modified = TRUE;
    host.document.openPath = host.document.pathName = "/files/CCC.zpf";
    host.openAnswer = chosen;
    EXPECT_EQ(doc.OpenPortfolioWithDialog(), 1);
    // The prediction file and the old portfolio were written before the other was read.
    EXPECT_EQ(host.document.calls, std::vector<std::string>{"save /files/CCC.zpf"});
    CPortfolio old;
    ASSERT_EQ(LoadPortfolioFile(PathOf("old.nnp"), old), CString());
    EXPECT_EQ(old.GroupCount, 2);
    ASSERT_EQ(doc.GroupCount, 1);
    EXPECT_EQ(doc.GetGroup(0)->Name.str(), "Chosen group");
    EXPECT_EQ(doc.GetPortfolioPath().str(), chosen.str());
    EXPECT_EQ(doc.IsModified(), 0);
    EXPECT_EQ(doc.GetRecentPortfolios().front().str(), chosen.str());
    // The folder is stored with its closing slash.
    EXPECT_EQ(GetProfileString("Open", "LastPortfolioFileOpenFolder").str(), (dir.string() + "/"));

    // A chosen file that does not open leaves the portfolio and stays off the list.
    host.openAnswer = PathOf("missing.nnp");
    EXPECT_EQ(doc.OpenPortfolioWithDialog(), 0);
    EXPECT_EQ(doc.GetPortfolioPath().str(), chosen.str());
    for (const CString& entry : doc.GetRecentPortfolios())
        EXPECT_NE(entry.str(), PathOf("missing.nnp").str());
}

// Stands in for the wizard and for the portfolio view's link to its portfolio. Each finished run
// hands a new portfolio over to the caller; null stands for a wizard that was not finished.
class RecordingWizard : public INewPortfolioWizard {
public:
    std::unique_ptr<CPortfolio> RunNewPortfolioWizard() override
    {
        // Counted before the outcome is decided, so unfinished runs count too.
        ++runs;
        if (!finish) return nullptr;
        auto made = std::make_unique<CPortfolio>();
        made->AddGroup(MakeGroup("Wizard group", 1, {"AAA", "*BBB"}));
        return made;
    }
    void SetViewPortfolio(CPortfolio* p) override { viewPortfolio = p; }

    bool finish = true;
    int runs = 0;
    CPortfolio* viewPortfolio = nullptr;
};

TEST_F(PortfolioDocumentTest, TheWizardRunsOnlyWithThePortfolioViewAndItsPortfolioIsSavedWhereTheUserSays)
{
    SetRegistryKey("Quarvex Tech");
    CPortfolioDocument doc(&host);
    host.view = viewWindow;
    RecordingWizard wizard;
    doc.SetNewPortfolioWizard(&wizard);
    EXPECT_EQ(doc.NewPortfolioFromWizard(), 0); // no portfolio view
    EXPECT_EQ(wizard.runs, 0);

    CWnd listView;
    // A window object without a created window is enough: the document needs PortfolioView to be
    // set before it starts the wizard.
    doc.PortfolioView = &listView;
    wizard.finish = false;
    EXPECT_EQ(doc.NewPortfolioFromWizard(), 0);
    EXPECT_EQ(wizard.runs, 1);
    EXPECT_TRUE(boxes.Calls().empty());

    // Finished, but the save dialog is cancelled: the open portfolio stays.
    doc.AddGroup(MakeGroup("Old group", 1, {"AAA"}));
    ASSERT_EQ(doc.SavePortfolio(PathOf("old.nnp")), 1);
    // Empties the queue, so that the check below sees only what the next run posts.
    Notices();
    wizard.finish = true;
    // askedPath is still empty, so the save dialog that follows the finished wizard counts as
    // cancelled.
    EXPECT_EQ(doc.NewPortfolioFromWizard(), 0);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text.str(), "Completed New Portfolio File Wizard");
    EXPECT_EQ(boxes.Calls()[0].type, 0x1000000u);
    // A notice with 0 is posted even though the old portfolio stays.
    EXPECT_EQ(Notices(), std::vector<WPARAM>{0});
    EXPECT_EQ(doc.GetGroup(0)->Name.str(), "Old group");
    EXPECT_EQ(wizard.viewPortfolio, nullptr);

    // Saved under the name asked for (never as ".nnb"); the old one was written first.
    doc.AddGroup(MakeGroup("Added group", 1, {"CCC"}));
    doc.SetModified(1);
    host.askedPath = PathOf("new.nnb");
    EXPECT_EQ(doc.NewPortfolioFromWizard(), 1);
    CPortfolio old;
    ASSERT_EQ(LoadPortfolioFile(PathOf("old.nnp"), old), CString());
    // Two groups on disk: the old portfolio was saved with its added group before the new one took
    // its place.
    EXPECT_EQ(old.GroupCount, 2);
    ASSERT_EQ(doc.GroupCount, 1);
    EXPECT_EQ(doc.GetGroup(0)->Name.str(), "Wizard group");
    // The view is given the document itself, not the object the wizard returned.
    EXPECT_EQ(wizard.viewPortfolio, &doc);
    EXPECT_EQ(doc.GetPortfolioPath().str(), PathOf("new.nnp").str());
    CPortfolio written;
    ASSERT_EQ(LoadPortfolioFile(PathOf("new.nnp"), written), CString());
    EXPECT_EQ(written.GroupCount, 1);
    EXPECT_FALSE(fs::exists(dir / "new.nnb"));
    EXPECT_EQ(doc.GetRecentPortfolios().front().str(), PathOf("new.nnp").str());
    EXPECT_EQ(Notices(), std::vector<WPARAM>{0});
    // The new portfolio's first prediction file is opened.
    EXPECT_EQ(host.document.calls, std::vector<std::string>{"open /files/BBB.zpf"});
    // listView is destroyed before doc, so the pointer is cleared while both still exist.
    doc.PortfolioView = nullptr;
}

TEST_F(PortfolioDocumentTest, TheRecentPortfolioMenuListsTheFilesAndKeepsItsItemWhenEmpty)
{
    SetRegistryKey("Quarvex Tech");
    CPortfolioDocument doc(&host);
    HMENU menu = CreatePopupMenu();
    ASSERT_NE(menu, nullptr);
    AppendMenu(menu, MF_STRING, ID_FILE_MRU_PORTFOLIO1, "No Recent Portfolios");
    // Sets up the command state afresh each time, because the number of menu items changes with
    // the list.
    const auto update = [&] {
        CCmdUI state;
        state.m_hMenu = menu;
        state.m_nID = ID_FILE_MRU_PORTFOLIO1;
        state.m_nIndex = 0;
        state.m_nIndexMax = static_cast<UINT>(GetMenuItemCount(menu));
        doc.UpdateRecentPortfolioMenu(&state);
    };
    const auto items = [&] {
        std::vector<std::string> texts;
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            char text[256] = {};
            GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
            texts.push_back(text);
        }
        return texts;
    };

    update();
    // With an empty list the item keeps its text and is greyed.
    EXPECT_EQ(items(), std::vector<std::string>{"No Recent Portfolios"});
    EXPECT_TRUE(GetMenuState(menu, 0, MF_BYPOSITION) & MF_GRAYED);

    // Another writer of the profile's list is seen: the list is read again.
    CRecentFileList other(ID_FILE_MRU_PORTFOLIO1, "Recent Portfolio File List", "File%d", 9, 30);
    other.ReadList();
    // Added in this order, a.nnp ends up first and gets the shortcut 1.
    other.Add("/p/b.nnp");
    other.Add("/p/a.nnp");
    other.WriteList();
    update();
    EXPECT_EQ(items(), (std::vector<std::string>{"&1 /p/a.nnp", "&2 /p/b.nnp"}));
    // The commands run on from the first ID, in the order of the list.
    EXPECT_EQ(GetMenuItemID(menu, 1), static_cast<UINT>(ID_FILE_MRU_PORTFOLIO1 + 1));

    // Emptied again, the one item stays to be asked next time.
    doc.RemoveFromRecentList("/p/a.nnp", -1);
    doc.RemoveFromRecentList("/p/b.nnp", -1);
    update();
    // The list had overwritten this item's text, so the original wording has to be restored, not
    // merely left in place.
    EXPECT_EQ(items(), std::vector<std::string>{"No Recent Portfolios"});
    // Read again first: this object still holds a.nnp and b.nnp and would otherwise write them
    // back.
    other.ReadList();
    other.Add("/p/c.nnp");
    other.WriteList();
    update();
    EXPECT_EQ(items(), std::vector<std::string>{"&1 /p/c.nnp"});
    DestroyMenu(menu);
}

TEST_F(PortfolioDocumentTest, TheMainFramesRecentPortfolioSubmenuIsOwnerDrawnAfterAnUpdate)
{
    SetRegistryKey("Quarvex Tech");
    CPortfolioDocument doc(&host);
    doc.AddToRecentList("/p/a.nnp");
    // "File" with six items before the recent-portfolio submenu.
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    // Six items put the submenu at position 6, counted from zero.
    for (UINT i = 0; i < 6; ++i)
        AppendMenu(file, MF_STRING, 100 + i, "Item");
    HMENU recent = CreatePopupMenu();
    AppendMenu(recent, MF_STRING, ID_FILE_MRU_PORTFOLIO1, "Recent");
    AppendMenu(file, MF_POPUP, reinterpret_cast<UINT_PTR>(recent), "Recent Portfolios");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    stMenuExtStyle style;
    CQXFrameWnd frame;
    frame.m_pMenuBar = new CMenuExt(&style, TRUE);
    ASSERT_TRUE(frame.m_pMenuBar->Attach(bar));
    frame.m_pMenuBar->MakeOwnerDraw(TRUE); // as the frame shows its menu bar
    CWinApp app;
    // The update gets only the submenu's handle; the frame that owns the menu bar is reachable as
    // the application's main window.
    app.m_pMainWnd = &frame;

    CCmdUI state;
    state.m_hMenu = recent;
    state.m_nID = ID_FILE_MRU_PORTFOLIO1;
    state.m_nIndexMax = 1;
    doc.UpdateRecentPortfolioMenu(&state);
    ASSERT_EQ(GetMenuItemCount(recent), 1);
    // The list's update made the item a plain one again; the submenu drew it itself once more.
    EXPECT_TRUE(GetMenuState(recent, 0, MF_BYPOSITION) & MF_OWNERDRAW);
    // The frame is a local object, so the application lets go of it before both are destroyed.
    app.m_pMainWnd = nullptr;
}

} // namespace
