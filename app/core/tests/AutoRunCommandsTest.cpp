/*
 * Checks how a start command line, together with the stored reload setting and last portfolio,
 * turns into a file to open, a run mode, an active flag and a running tracer. The fixture makes
 * real files in a temporary folder and moves the current directory there, because the outcome
 * depends on which names exist. One table starts from separate arguments, which pass through the
 * framework's parser and BuildRawCommandLine before ProcessAutoRunCommands; the other hands over
 * raw text directly. The clearing tests call ClearStartupOptions first and then process what it
 * leaves. The tracer's state outlasts a case, so the tables reset it before each row.
 */
#include "app/core/AutoRunCommands.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/DebugTracer.h"
#include "foundation/system/RegistryAccess.h"
#include "platform/core/tests/TempRegistry.h"
#include "platform/module/ModuleState.h"
#include "platform/module/Profile.h"

namespace fs = std::filesystem;

namespace {

// The framework's own reading of the arguments, before the start-up options are looked at.
CCommandLineInfo Parsed(const std::vector<CString>& args)
{
    // Each switch loses its mark and is passed as a flag, and the final argument is marked as the
    // last. For a file and "/run2" the calls are (file, false, false) and ("run2", true, true).
    // With no arguments ParseParam is never called and the constructor's values stand.
    CCommandLineInfo cmd;
    for (size_t i = 0; i < args.size(); ++i) {
        CString name;
        const bool flag = QxCommandLineSwitch(args[i], &name);
        cmd.ParseParam(flag ? name : args[i], flag, i + 1 == args.size());
    }
    return cmd;
}

class AutoRunCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs that run at the same time out of each other's files.
        m_dir = fs::temp_directory_path() / ("startopts-" + std::to_string(::getpid()));
        // The folders must exist before Touch, since an ofstream creates no folder and would fail
        // without a word. Their names hold the option words "run" and "debug" on purpose, to show
        // that a path is not searched for options.
        fs::create_directories(m_dir / "run7");
        fs::create_directories(m_dir / "debug");
        fs::create_directories(m_dir / "run");
        m_file = Touch("data.zvn");
        m_portfolio = Touch("last.nnp");
        m_runPath = Touch("run7/run.zvn");
        m_debugPath = Touch("debug/debug file.zvn");
        m_inRunFolder = Touch("run/prices.zvn");
        m_quotedName = Touch("say \"hi\".zvn");
        m_oldCwd = fs::current_path();
        fs::current_path(m_dir); // so that words taken for a file name find nothing
        ResetDebugTracer();
    }
    void TearDown() override
    {
        ResetDebugTracer();
        // Left before the folder is removed, so that later tests don't run in a directory that is
        // gone.
        fs::current_path(m_oldCwd);
        fs::remove_all(m_dir);
    }
    CString Touch(const char* name)
    {
        const fs::path p = m_dir / name;
        // The temporary stream closes at the end of the statement, so the file is complete when
        // its path is returned.
        std::ofstream(p) << "x";
        return CString(p.c_str());
    }

    fs::path m_dir, m_oldCwd;
    CString m_file, m_portfolio, m_runPath, m_debugPath, m_inRunFolder, m_quotedName;
};

TEST_F(AutoRunCommandsTest, ArgumentVectors)
{
    struct Case {
        const char* name;
        std::vector<CString> args;
        int reloadLastFile;
        CString opened; // empty: a new document
        int mode;
        int active;
        bool tracer;
    };
    // A well-formed path in the fixture's folder for which no file is made.
    const CString missing = CString((m_dir / "gone.zvn").c_str());
    // The mode and the active flag are separate results: "/run7" and "/run-1" keep their number as
    // the mode but stay inactive, while a bare "/run" is mode 1 and active. An option alone gives
    // mode 0, yet one after a missing file keeps its mode 2. The word "run3" gives mode 1 as an
    // argument here and mode 0 as typed text in RawTexts.
    const std::vector<Case> cases = {
        {"file and /run2", {m_file, "/run2"}, 0, m_file, 2, 1, false},
        {"LastFile and /run1", {"LastFile", "/run1"}, 0, m_portfolio, 1, 1, false},
        {"file alone", {m_file}, 0, m_file, 1, 0, false},
        {"/run3 alone", {"/run3"}, 0, "", 0, 0, false},
        {"-run2 alone", {"-run2"}, 0, "", 0, 0, false},
        {"run3 alone is a file name", {"run3"}, 0, "", 1, 0, false},
        {"file and /run7", {m_file, "/run7"}, 0, m_file, 7, 0, false},
        {"file and /run-1", {m_file, "/run-1"}, 0, m_file, -1, 0, false},
        {"file and /run", {m_file, "/run"}, 0, m_file, 1, 1, false},
        {"file and /RUN3", {m_file, "/RUN3"}, 0, m_file, 3, 1, false},
        {"file and another option", {m_file, "/print"}, 0, m_file, 1, 0, false},
        {"nothing, reload on", {}, 1, m_portfolio, 1, 0, false},
        {"nothing, reload off", {}, 0, "", 1, 0, false},
        {"missing file keeps the run mode", {missing, "/run2"}, 0, "", 2, 1, false},
        {"path holding run", {m_runPath, "/run3"}, 0, m_runPath, 3, 1, false},
        {"path holding debug", {m_debugPath}, 0, m_debugPath, 1, 0, false},
        {"path holding a quote", {m_quotedName, "/run2"}, 0, m_quotedName, 2, 1, false},
        {"debug alone", {"debug"}, 0, "", 1, 0, true},
        {"a directory is no file", {m_dir.c_str()}, 0, "", 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the tracer started by the "debug alone" row would still be active in the
        // row after it, which expects none.
        ResetDebugTracer();
        CCommandLineInfo cmd = Parsed(c.args);
        TAutoRunState state;
        ProcessAutoRunCommands(BuildRawCommandLine(c.args), cmd, state, {c.reloadLastFile, m_portfolio},
                               false);
        EXPECT_EQ(cmd.m_strFileName.str(), c.opened.str());
        EXPECT_EQ(cmd.m_nShellCommand,
                  c.opened.IsEmpty() ? CCommandLineInfo::FileNew : CCommandLineInfo::FileOpen);
        EXPECT_EQ(state.m_nAutoRunMode, c.mode);
        EXPECT_EQ(state.m_bAutoRunActive, c.active);
        EXPECT_EQ(state.m_bStartFileGiven, c.opened.IsEmpty() ? 0 : 1);
        EXPECT_EQ(IsTracerActive(), c.tracer);
    }
}

TEST_F(AutoRunCommandsTest, RawTexts)
{
    // Texts typed by hand, not rebuilt from arguments.
    struct Case {
        CString raw;
        CString opened;
        int mode;
        int active;
        bool tracer;
    };
    // The order of the words matters: "debug" after a quoted file leaves the tracer off and opens
    // the file, while "debug" in front starts the tracer and opens nothing. "LastFile" is matched
    // with its case, so "lastfile" does not bring the portfolio.
    const std::vector<Case> cases = {
        {"run3", "", 0, 0, false},
        {"\"" + m_file + "\" /run2", m_file, 2, 1, false},
        {m_file + " /run2", m_file, 2, 1, false}, // the "/" before run is no part of the file
        {m_file + " -run3", m_file, 3, 1, false},
        {"\"" + m_file + "\" debug", m_file, 1, 0, false},
        {"debug " + m_file, "", 1, 0, true},
        {"\"LastFile\"", m_portfolio, 1, 0, false},
        {"\"lastfile\"", "", 1, 0, false},
        {"\"\"", "", 0, 0, false},
        // A folder named "run" is part of the path, and a quote inside a quoted path too.
        {m_inRunFolder + " /run2", m_inRunFolder, 2, 1, false},
        {m_inRunFolder, m_inRunFolder, 1, 0, false},
        {"\"" + m_quotedName + "\" /run2", m_quotedName, 2, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw.str());
        ResetDebugTracer();
        // Nothing is parsed into it beforehand, so the file name can come only from the raw text
        // or the profile.
        CCommandLineInfo cmd;
        TAutoRunState state;
        ProcessAutoRunCommands(c.raw, cmd, state, {0, m_portfolio}, false);
        EXPECT_EQ(cmd.m_strFileName.str(), c.opened.str());
        EXPECT_EQ(state.m_nAutoRunMode, c.mode);
        EXPECT_EQ(state.m_bAutoRunActive, c.active);
        EXPECT_EQ(IsTracerActive(), c.tracer);
    }
}

TEST(AutoRunCommands, RawTextQuotesOnlyTheFile)
{
    EXPECT_EQ(BuildRawCommandLine({}).str(), "");
    EXPECT_EQ(BuildRawCommandLine({"/a b/c.zvn", "/run2"}).str(), "\"/a b/c.zvn\" /run2");
    EXPECT_EQ(BuildRawCommandLine({"debug"}).str(), "debug");
    // A sign followed by digits still makes a run option, which stays bare. In the next two lines
    // a sign without digits and a longer word make none, so they are quoted like a file.
    EXPECT_EQ(BuildRawCommandLine({"/run-2", "x"}).str(), "/run-2 x");
    EXPECT_EQ(BuildRawCommandLine({"/run+"}).str(), "\"/run+\"");
    EXPECT_EQ(BuildRawCommandLine({"/runner"}).str(), "\"/runner\"");
}

TEST(AutoRunCommands, ProcessingLeavesOtherShellCommandsAlone)
{
    CCommandLineInfo cmd = Parsed({"/p", "/x/y.zvn"});
    // If the framework had not read "/p" as its print switch, the checks after the processing
    // would prove nothing, so the test stops here.
    ASSERT_EQ(cmd.m_nShellCommand, CCommandLineInfo::FilePrint);
    TAutoRunState state;
    ProcessAutoRunCommands(BuildRawCommandLine({"/p", "/x/y.zvn"}), cmd, state, {}, false);
    EXPECT_EQ(cmd.m_nShellCommand, CCommandLineInfo::FilePrint);
    EXPECT_EQ(cmd.m_strFileName.str(), "/x/y.zvn");
}

// The order of the members counts: the temporary registry is in place before the manager is built
// and is destroyed after it.
class StartupOptionsClearing : public AutoRunCommandsTest {
protected:
    TempRegistry m_store;
    CZEVAProgMngr m_manager{5, 5, 5, 30, 3};
};

TEST_F(StartupOptionsClearing, AfterAFailedStartNeitherTheLastFileNorAFileWithARunOptionIsTaken)
{
    m_manager.SetReloadLastFile(1);
    {
        // Nothing on the command line, reloading on.
        CCommandLineInfo cmd;
        TAutoRunState state;
        CString raw;
        ClearStartupOptions(raw, &cmd, state, m_manager);
        // Reloading is still 1 in the profile passed here, so this also shows that the last file
        // is refused although the profile asks for it.
        ProcessAutoRunCommands(raw, cmd, state, {1, m_portfolio}, true);
        EXPECT_TRUE(cmd.m_strFileName.IsEmpty());
        EXPECT_EQ(state.m_bStartFileGiven, 0);
        EXPECT_EQ(state.m_bAutoRunActive, 0);
    }
    {
        const std::vector<CString> args{m_file, "/run2"};
        CCommandLineInfo cmd = Parsed(args);
        TAutoRunState state;
        CString raw = BuildRawCommandLine(args);
        ClearStartupOptions(raw, &cmd, state, m_manager);
        ProcessAutoRunCommands(raw, cmd, state, {0, m_portfolio}, true);
        EXPECT_TRUE(cmd.m_strFileName.IsEmpty());
        EXPECT_EQ(cmd.m_nShellCommand, CCommandLineInfo::FileNew);
        EXPECT_EQ(state.m_bStartFileGiven, 0);
        EXPECT_EQ(state.m_bAutoRunActive, 0);
        // The 2 of "/run2" is dropped and the mode is the one of a plain start, unlike in
        // ArgumentVectors, where the same arguments give mode 2 and an active run.
        EXPECT_EQ(state.m_nAutoRunMode, 1);
    }
    {
        // "debug" still works.
        CCommandLineInfo cmd = Parsed({"debug"});
        TAutoRunState state;
        CString raw = BuildRawCommandLine({"debug"});
        ClearStartupOptions(raw, &cmd, state, m_manager);
        ProcessAutoRunCommands(raw, cmd, state, {0, m_portfolio}, true);
        EXPECT_TRUE(IsTracerActive());
        EXPECT_TRUE(cmd.m_strFileName.IsEmpty());
    }
    // The default of 99 tells a stored 0 from a missing value: the setting turned on at the top
    // must have been written back as 0.
    EXPECT_EQ(
        CRegistrySection(CZEVAProgMngr::kRegistryBasePath).ReadSettingDWORD("Settings", "ReloadLastFile", 99),
        0u);
}

TEST_F(StartupOptionsClearing, AOneCharacterCommandLineAlsoResetsTheAutoRunSettings)
{
    stAutoRunSettings on;
    on.AutoRun = TRUE;
    on.UseLastFile = FALSE;
    on.RunOptions = 2;
    on.AutoRunFile = m_file;
    m_manager.SetAutoRunSettings(on, TRUE);
    const fs::path entry = CZEVAProgMngr::GetAutoRunEntryPath().str();
    // The entry has to be there first, or its absence at the end would say nothing about the
    // reset.
    ASSERT_TRUE(fs::exists(entry));

    CString longer = "\"" + m_file + "\"";
    TAutoRunState state;
    // The command info may be null. The text is longer than one character, so text, settings and
    // entry all have to stay as they were.
    ClearStartupOptions(longer, nullptr, state, m_manager);
    EXPECT_EQ(longer.str(), ("\"" + m_file + "\"").str());
    EXPECT_TRUE(m_manager.GetAutoRunSettings().AutoRun);
    EXPECT_TRUE(fs::exists(entry));

    CString one = "x";
    ClearStartupOptions(one, nullptr, state, m_manager);
    EXPECT_TRUE(one.IsEmpty());
    const stAutoRunSettings reset = m_manager.GetAutoRunSettings();
    EXPECT_FALSE(reset.AutoRun);
    EXPECT_FALSE(reset.UseLastFile);
    // The run option goes back to 1, not 0; it was set to 2 above so that the change shows.
    EXPECT_EQ(reset.RunOptions, 1);
    EXPECT_TRUE(reset.AutoRunFile.IsEmpty());
    EXPECT_FALSE(fs::exists(entry));
}

TEST(AutoRunCommands, TheProfileValuesComeFromTheApplicationsProfile)
{
    TempRegistry store;
    AFX_MODULE_STATE module;
    module.m_strModuleName = module.m_strAppName = "ZEVA";
    // The profile functions work on the current module state, which this replaces until the end of
    // the test. The store and the module are declared before it and so outlive it.
    AFX_MANAGE_STATE(&module);
    // With a registry key set, the framework keeps the profile in the registry instead of an INI
    // file.
    SetRegistryKey("Quarvex Tech");
    // Read once before anything is written, so that the 1 found later is known to come from the
    // write.
    EXPECT_EQ(ReadStartupProfile().ReloadLastFile, 0);
    WriteProfileInt("Settings", "ReloadLastFile", 1);
    WriteProfileString("Open", "PortfolioName", "/p/q.nnp");
    const TStartupProfile profile = ReadStartupProfile();
    EXPECT_EQ(profile.ReloadLastFile, 1);
    EXPECT_EQ(profile.LastPortfolioFile.str(), "/p/q.nnp");
}

} // namespace
