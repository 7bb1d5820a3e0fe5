/*
 * Tests the startup page, which stores whether and how the program starts with the session and
 * writes or removes the matching entry file. A test stores a record through m_progMngr or picks
 * options on the page, and Apply carries them to the settings store and the entry. Browse answers
 * the file dialog through a modal hook, and ExecLine reads the command line back from the entry.
 * The entry is a real file at the program's own path, so TearDown has to remove it.
 */
#include "servers/zevaconfig/EditStartupOptions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/gui/CommonDialogs.h"
#include "servers/zevaconfig/ZEVAConfigResource.h"
#include "servers/zevaconfig/tests/ConfigTestRig.h"

using namespace configrig;

namespace {

// The short form of the key, as Mismatches takes it; the ReadStored calls spell the key out from
// its root.
constexpr const char* kAutoRunKey = "ZEVA\\AutoRun";
// Enabled whenever auto start is on. The file controls in the next array also need the last-file
// box to be off.
constexpr UINT kRunControls[] = {IDC_START_RUN_LABEL, IDC_START_RUN_OPTIONS, IDC_START_USE_LAST_FILE};
constexpr UINT kFileControls[] = {IDC_START_FILE_LABEL, IDC_START_FILE_TEXT, IDC_START_BROWSE};

// Fixture with a scratch folder for the files that Browse picks, and helpers that read the session
// entry.
class StartupPageTest : public PageTestBase<CEditStartupOptions> {
protected:
    void SetUp() override
    {
        PageTestBase::SetUp();
        // The folder name has a space, so a path inside it stays one argument only if the entry
        // quotes it.
        m_folder = std::filesystem::path(testing::TempDir()) / "startup page";
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override
    {
        // With an error code, removing something that is not there does not throw; many tests
        // write no entry.
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
        std::filesystem::remove(CZEVAProgMngr::GetAutoRunEntryPath().str(), ec);
        PageTestBase::TearDown();
    }
    // "Browse" picks the file (made first); message boxes are answered with OK and recorded.
    void Browse(const std::string& leaf)
    {
        const std::string path = (m_folder / leaf).string();
        // The temporary stream closes at the end of this statement, so the file is on disk before
        // the dialog opens.
        std::ofstream(path) << "x";
        // One hook sees both kinds of window: the file dialog and the message box that a refused
        // file brings up. The box is recognised by its class, recorded and closed. Anything else
        // is taken as the file dialog and given the path and an OK.
        QxSetModalHook([this, path](HWND d) {
            if (auto* box = dynamic_cast<CQXMessageBox*>(CWnd::FromHandlePermanent(d))) {
                m_boxes.push_back({box->m_strMessage.GetString(), box->m_strCaption.GetString()});
                box->EndWithResult(IDOK);
                return;
            }
            SendMessage(d, CDM_SETCONTROLTEXT, edt1, reinterpret_cast<LPARAM>(path.c_str()));
            SendMessage(d, WM_COMMAND, IDOK, 0);
        });
        Click(IDC_START_BROWSE);
        // Gives later boxes back to the rig's own answering, in place of the hook above.
        AnswerBoxes(IDOK);
    }
    static std::string ExecLine()
    {
        std::ifstream entry(CZEVAProgMngr::GetAutoRunEntryPath().str());
        // Looks for the prefix at the start of a line and returns what follows its five
        // characters. A missing file or a file without such a line gives an empty string.
        for (std::string line; std::getline(entry, line);)
            if (line.rfind("Exec=", 0) == 0) return line.substr(5);
        return {};
    }
    static bool EntryExists() { return std::filesystem::exists(CZEVAProgMngr::GetAutoRunEntryPath().str()); }
    // On Linux this link leads to the running binary, here the test itself, which is the program
    // the entry must name.
    static std::string Program() { return std::filesystem::read_symlink("/proc/self/exe").string(); }
    // Stores auto start on with a chosen file; writeEntry also writes the session entry.
    void StoreAutoStartWithFile(const char* file, BOOL writeEntry, int runOptions = -1)
    {
        stAutoRunSettings run;
        run.AutoRun = TRUE;
        run.UseLastFile = FALSE;
        // A negative argument keeps the value that a new record starts with.
        if (runOptions >= 0) run.RunOptions = runOptions;
        run.AutoRunFile = file;
        m_progMngr.SetAutoRunSettings(run, writeEntry);
    }

    std::filesystem::path m_folder;
};

} // namespace

TEST_F(StartupPageTest, ControlsFollowAutoStartAndTheLastFile)
{
    const struct {
        BOOL autoRun;
        BOOL useLastFile;
        bool run;
        bool file;
    } cases[] = {{FALSE, FALSE, false, false},
                 {FALSE, TRUE, false, false},
                 {TRUE, TRUE, true, false},
                 {TRUE, FALSE, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.autoRun << c.useLastFile);
        stAutoRunSettings run;
        run.AutoRun = c.autoRun;
        run.UseLastFile = c.useLastFile;
        // FALSE stores the record without writing a session entry, which this test does not need.
        m_progMngr.SetAutoRunSettings(run, FALSE);
        Make();
        for (UINT id : kRunControls)
            EXPECT_EQ(Enabled(id) != 0, c.run) << id;
        for (UINT id : kFileControls)
            EXPECT_EQ(Enabled(id) != 0, c.file) << id;
    }
}

TEST_F(StartupPageTest, ApplyStoresTheRecordAndWritesTheEntry)
{
    CEditStartupOptions* page = Make();
    EXPECT_EQ(Shown(IDC_START_FILE_TEXT), " Click the \"Browse\" Button to Select a File");
    Pick(IDC_START_RELOAD_LAST);
    Pick(IDC_START_AUTO_RUN);
    Select(IDC_START_RUN_OPTIONS, 2);
    // The last-file box starts on, so this turns it off and opens the file controls.
    Toggle(IDC_START_USE_LAST_FILE);
    EXPECT_TRUE(Enabled(IDC_START_BROWSE));
    // The quotes in the name exercise the escaping checked below.
    Browse("My \"best\" file.nnp");
    const std::string chosen = (m_folder / "My \"best\" file.nnp").string();
    EXPECT_EQ(page->m_AutoRunSettings.AutoRunFile, CString(chosen.c_str()));
    EXPECT_EQ(Shown(IDC_START_FILE_TEXT).substr(0, 1), " ");
    EXPECT_NE(Shown(IDC_START_FILE_TEXT).find("file.nnp"), std::string::npos);
    Click(IDC_CONFIG_APPLY);
    EXPECT_EQ(Mismatches({
                  {"ZEVA\\Settings", "ReloadLastFile", Number(1)},
                  {kAutoRunKey, "AutoRun", Number(1)},
                  {kAutoRunKey, "UseLastFile", Number(0)},
                  {kAutoRunKey, "RunOptions", Number(2)},
                  {kAutoRunKey, "AutoRunFile", Text(chosen)},
              }),
              std::vector<std::string>{});
    ExpectClean();
    EXPECT_EQ(Posted(UM_UPDATEAUTORUN).size(), 1u);
    // The path is one argument, quoted with its quotes escaped (and the escape doubled for the file).
    std::string quoted = chosen;
    // A quote becomes two backslashes and a quote, so My "best" turns into My \\"best\\". The
    // search resumes three characters on, behind the inserted text; starting any earlier would
    // find the same quote again and never end.
    for (size_t at = quoted.find('"'); at != std::string::npos; at = quoted.find('"', at + 3))
        quoted.replace(at, 1, "\\\\\"");
    EXPECT_EQ(ExecLine(), Program() + " \"" + quoted + "\" /run2");

    // The last file instead, with the run mode of both systems.
    Select(IDC_START_RUN_OPTIONS, 2);
    Toggle(IDC_START_USE_LAST_FILE);
    Click(IDC_CONFIG_APPLY);
    // The word LastFile replaces the quoted path, while the run option stays.
    EXPECT_EQ(ExecLine(), Program() + " LastFile /run2");

    Toggle(IDC_START_USE_LAST_FILE);
    Select(IDC_START_RUN_OPTIONS, 0);
    // Cancel must return to the state of the second Apply, with the last file on and run option 2,
    // not to the state the page was made with.
    Click(IDC_CONFIG_CANCEL);
    EXPECT_TRUE(On(IDC_START_USE_LAST_FILE));
    EXPECT_EQ(Selection(IDC_START_RUN_OPTIONS), 2);
    ExpectClean();
}

TEST_F(StartupPageTest, AnotherKindOfFileIsRefusedAndTheOldFileKept)
{
    // Nothing creates this file: the page shows the stored path as it is, after a leading space.
    StoreAutoStartWithFile("/data/old.nnp", FALSE);
    CEditStartupOptions* page = Make();
    Browse("training.zvn");
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, "Auto Start feature is for\nPortfolio Files only");
    EXPECT_EQ(page->m_AutoRunSettings.AutoRunFile, CString("/data/old.nnp"));
    EXPECT_EQ(Shown(IDC_START_FILE_TEXT), " /data/old.nnp");
    // A refused choice changes nothing, so there must be nothing to apply.
    EXPECT_EQ(page->IsModified(), 0);
}

TEST_F(StartupPageTest, ClickingTheOnAutoStartClearsItAndApplyRemovesTheEntry)
{
    StoreAutoStartWithFile("/data/a.nnp", TRUE);
    // Without an entry at the start, its absence at the end would prove nothing.
    ASSERT_TRUE(EntryExists());
    Make();
    // Picking the option that is already on turns it off, unlike an ordinary radio button.
    Pick(IDC_START_AUTO_RUN);
    EXPECT_FALSE(On(IDC_START_AUTO_RUN));
    for (UINT id : kRunControls)
        EXPECT_FALSE(Enabled(id)) << id;
    Click(IDC_CONFIG_APPLY);
    EXPECT_FALSE(EntryExists());
    // The record stays in the store with auto start 0; what goes away is the entry file.
    EXPECT_EQ(ReadStored("Software\\Quarvex Tech\\ZEVA\\AutoRun", "AutoRun"), Number(0));
}

TEST_F(StartupPageTest, TheLastFileWithoutAnyFileChosenWritesNoEntry)
{
    // No record is stored first, so the page starts with the last-file box on and an empty file.
    // Auto start is then saved, but with no file there is no entry.
    Make();
    Pick(IDC_START_AUTO_RUN);
    EXPECT_TRUE(On(IDC_START_USE_LAST_FILE));
    Click(IDC_CONFIG_APPLY);
    EXPECT_EQ(ReadStored("Software\\Quarvex Tech\\ZEVA\\AutoRun", "AutoRunFile"), Text(""));
    EXPECT_FALSE(EntryExists());
}

TEST_F(StartupPageTest, DefaultThenApplyStoresTheDefaultsAndKeepsTheFile)
{
    StoreAutoStartWithFile("/data/a.nnp", FALSE, 3);
    m_progMngr.SetReloadLastFile(1);
    Make();
    Click(IDC_CONFIG_DEFAULT);
    // Default has changed the controls alone; the stored option is still 3 until Apply makes it 1.
    EXPECT_EQ(ReadStored("Software\\Quarvex Tech\\ZEVA\\AutoRun", "RunOptions"), Number(3));
    Click(IDC_CONFIG_APPLY);
    EXPECT_EQ(Mismatches({
                  {"ZEVA\\Settings", "ReloadLastFile", Number(0)},
                  {kAutoRunKey, "AutoRun", Number(0)},
                  {kAutoRunKey, "UseLastFile", Number(1)},
                  {kAutoRunKey, "RunOptions", Number(1)},
                  {kAutoRunKey, "AutoRunFile", Text("/data/a.nnp")},
              }),
              std::vector<std::string>{});
}
