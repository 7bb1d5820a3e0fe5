// The installation of a staged update: files swapped as one transaction, server modules
// unregistered before and registered after, running programs closed and started again, every
// failure undone, and an installation cut short by a kill undone at the next start.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>

#include "patchpilot/InstallJournal.h"
#include "patchpilot/PatchpilotCore.h"
#include "patchpilot/tests/InstallTree.h"
#include "patchpilot/tests/RecordingListener.h"
#include "patchpilot/tests/StagedUpdate.h"
#include "platform/core/Process.h"
#include "platform/core/Registry.h"
#include "platform/core/tests/HangGuard.h"
#include "platform/core/tests/TempRegistry.h"

namespace {

namespace fs = std::filesystem;
using pptest::InstallTree;
using pptest::ReadBytes;

// RegisterFile writes the watched paths under this key, and VersionValue reads back the version
// numbers that an installation stores there.
constexpr const char* kInstallKey = "Software\\Quarvex Tech\\Testing\\SoftwareUpdate";
// These two variables carry the kill point and the install's root from InstallInterruption into
// the child process; the child test skips itself when either is absent.
constexpr const char* kKillAtVariable = "PP_INSTALL_KILL_AT";
constexpr const char* kRootVariable = "PP_INSTALL_ROOT";

// A file that cannot be opened gives an empty list, so a log that nothing has written to yet reads
// as no registrations or no starts.
std::vector<std::string> ReadLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Number 2 becomes the value QXAUFile2. The size passed includes the terminating zero, as REG_SZ
// data should.
void RegisterFile(int number, const std::string& path)
{
    const std::string name = "QXAUFile" + std::to_string(number);
    RegSetKeyValue(HKEY_CURRENT_USER, kInstallKey, name.c_str(), REG_SZ, path.c_str(),
                   static_cast<DWORD>(path.size() + 1));
}

// Gives the same layout as InstallTree::Folders, but from a bare root path. The child process
// needs this because constructing an InstallTree would create a new temporary install instead of
// using the parent's. Keep the two in step, including the trailing slashes.
TInstallFolders FoldersBelow(const std::string& root)
{
    TInstallFolders f;
    f.Programs = (root + "/bin/").c_str();
    f.Modules = (root + "/lib/zeva/").c_str();
    f.Program = (root + "/share/zeva/").c_str();
    f.CommonData = (root + "/data/Quarvex Tech/").c_str();
    return f;
}

// Each call builds a new core, which stands for a new start of the updater: its constructor
// already undoes an interrupted installation. Signatures are checked against the test public key.
std::unique_ptr<CPatchpilotCore> MakeInstaller(IUpdaterListener& listener, const TInstallFolders& folders)
{
    auto core = std::make_unique<CPatchpilotCore>(
        listener, folders, std::make_shared<CManifestSignatureChecker>(pptest::TestPublicKey()));
    core->m_Timings = TUpdaterTimings{5000, 0, 0, 0};
    return core;
}

// An install with a server module, a program and a data file, all registered for updates, and
// their new versions.
class InstallScene {
public:
    // Both log variables are overwritten for each scene, so every scene counts its own
    // registrations and starts from zero. The snapshot in m_old has to come last, after the three
    // files are in place, because IsOld compares against it.
    InstallScene()
    {
        setenv("PP_REGISTRATION_LOG", (m_tree.Root() + "/registrations.log").c_str(), 1);
        setenv("PP_PROGRAM_LOG", (m_tree.Root() + "/starts.log").c_str(), 1);
        InstallTree::Copy(PP_TOY_SERVER_V1, Server());
        InstallTree::Copy(PP_TOY_PROGRAM_V1, Program());
        InstallTree::Write(Notes(), "old notes");
        RegisterFile(1, Server());
        RegisterFile(2, Program());
        RegisterFile(3, Notes());
        m_old = Contents();
    }

    const InstallTree& Tree() const { return m_tree; }
    std::string Server() const { return m_tree.Modules() + "Toyserver.so"; }
    std::string Program() const { return m_tree.Bin() + "ZEVA"; }
    std::string Notes() const { return m_tree.Share() + "notes.txt"; }
    std::string Staging() const { return m_tree.Data() + "Update/"; }

    // Tests pick entries by position: 0 is the module, 1 the program, 2 the data file. This is not
    // the order the installation works in, which the FailurePoint indexes follow.
    std::vector<pptest::TStagedFile> NewFiles() const
    {
        return {{Server(), ReadBytes(PP_TOY_SERVER_V2), 2.0},
                {Program(), ReadBytes(PP_TOY_PROGRAM_V2), 2.5},
                {Notes(), "new notes", 1.5}};
    }
    // The order must match NewFiles, since IsNew compares the two lists element by element.
    std::vector<std::string> Contents() const
    {
        return {ReadBytes(Server()), ReadBytes(Program()), ReadBytes(Notes())};
    }
    std::vector<std::string> NewContents() const
    {
        std::vector<std::string> bytes;
        for (const auto& f : NewFiles())
            bytes.push_back(f.bytes);
        return bytes;
    }
    // With some files swapped and others not, both IsOld and IsNew are false, which is how a mixed
    // install shows up in the tests.
    bool IsOld() const { return Contents() == m_old; }
    bool IsNew() const { return Contents() == NewContents(); }
    std::vector<std::string> Registrations() const { return ReadLines(m_tree.Root() + "/registrations.log"); }
    std::vector<std::string> Starts() const { return ReadLines(m_tree.Root() + "/starts.log"); }
    // The module as registered now: the version of its last registration, "" when none was made.
    std::string RegisteredVersion() const
    {
        // Only the last line counts. After "unregister 1", "register 2" the prefix of nine
        // characters is cut off and the answer is "2"; if "unregister 1" is last, the answer is
        // "none", because that line does not begin with "register ".
        const auto lines = Registrations();
        if (lines.empty()) return "";
        return lines.back().rfind("register ", 0) == 0 ? lines.back().substr(9) : "none";
    }
    // Names the installation leaves beside the files it swaps.
    bool HasLeftovers() const
    {
        // The scan does not descend into subfolders; it looks only where the three files live. The
        // journal is looked for separately, and a staging folder that is gone counts as having
        // none.
        for (const std::string& folder : {m_tree.Bin(), m_tree.Modules(), m_tree.Share()})
            for (const auto& e : fs::directory_iterator(folder))
                if (e.path().filename().string().find(".qxp-") != std::string::npos) return true;
        return fs::exists(Staging() + "QXP.journal");
    }

private:
    InstallTree m_tree;
    std::vector<std::string> m_old;
};

// A value that is missing or not a DWORD gives 0, so an expected version other than 0 also proves
// that the value was written with the right type.
DWORD VersionValue(const char* name)
{
    DWORD value = 0;
    DWORD size = sizeof value;
    if (RegGetValue(HKEY_CURRENT_USER, kInstallKey, name, RRF_RT_REG_DWORD, nullptr, &value, &size) !=
        ERROR_SUCCESS)
        return 0;
    return value;
}

// Each test gets its own registry, install and listener, while cores are made on demand. Staging
// with one core and installing with another means the second must find the update on disk, as a
// restarted updater would.
class Installation : public ::testing::Test {
protected:
    // Programs are looked up by path because one restarted by the installation has a process id
    // the test never received. This runs before the members are destroyed, so the programs end
    // while their folders still exist.
    void TearDown() override
    {
        for (const std::string& path : {m_scene.Program(), m_scene.Tree().Outside() + "ZEVA"})
            for (const DWORD pid : FindProcessesByExe(path.c_str()))
                TerminateProcessGracefully(pid, 5000);
    }
    std::unique_ptr<CPatchpilotCore> Installer()
    {
        return MakeInstaller(m_listener, m_scene.Tree().Folders());
    }
    // A failed ASSERT leaves only this function, not the calling test; the test then goes on and
    // fails at its own expectations.
    void Stage(std::vector<pptest::TStagedFile> files)
    {
        auto core = Installer();
        ASSERT_TRUE(pptest::StageUpdate(*core, files));
    }
    // Waits until the process can be found by its path. Otherwise a test could start the
    // installation before the program is visible to such a lookup.
    DWORD Run(const std::string& path)
    {
        const ProcessResult r = StartProcess({path.c_str()});
        EXPECT_TRUE(r.started);
        EXPECT_TRUE(qxtest::WaitUntil([&] { return !FindProcessesByExe(path.c_str()).empty(); }));
        return r.pid;
    }

    // Declared before the scene because the scene's constructor already registers files; member
    // order decides which is built first.
    TempRegistry m_registry;
    InstallScene m_scene;
    pptest::RecordingListener m_listener;
};

TEST_F(Installation, NothingStagedTouchesNothing)
{
    // UpdateFiles answers 1 here too: the result means that nothing failed, not that something was
    // installed.
    EXPECT_EQ(Installer()->UpdateFiles(), 1);
    EXPECT_TRUE(m_scene.IsOld());
    EXPECT_TRUE(m_scene.Registrations().empty());
    EXPECT_TRUE(m_listener.m_messages.empty());
}

TEST_F(Installation, InstallsEveryFileAndRegistersTheNewModule)
{
    Stage(m_scene.NewFiles());

    EXPECT_EQ(Installer()->UpdateFiles(), 1);

    EXPECT_TRUE(m_scene.IsNew());
    // The old module is unregistered while it is still in place, and the new one is registered
    // after the swap. The number in each line is the version of the module that did it.
    EXPECT_EQ(m_scene.Registrations(), (std::vector<std::string>{"unregister 1", "register 2"}));
    // Versions are stored in hundredths: 2.0 gives 200, 2.5 gives 250 and 1.5 gives 150. The value
    // name is the upper-case file name without its dot, plus "Ver", where a .so module counts as
    // DLL and a program without an extension as EXE.
    EXPECT_EQ(VersionValue("TOYSERVERDLLVer"), 200u);
    EXPECT_EQ(VersionValue("ZEVAEXEVer"), 250u);
    EXPECT_EQ(VersionValue("NOTESTXTVer"), 150u);
    // A program that did not run is replaced without a question, and nothing is started.
    EXPECT_TRUE(m_listener.m_messages.empty());
    EXPECT_TRUE(m_scene.Starts().empty());
    EXPECT_FALSE(fs::exists(m_scene.Staging()));
    EXPECT_FALSE(m_scene.HasLeftovers());
    // The replaced program keeps its mode.
    EXPECT_EQ(::access(m_scene.Program().c_str(), X_OK), 0);
}

TEST_F(Installation, ARunningProgramIsAskedAboutEndedReplacedAndStartedAgain)
{
    Stage(m_scene.NewFiles());
    const DWORD installed = Run(m_scene.Program());
    // A copy with the same file name outside the install. It must survive, which shows that the
    // programs to close are chosen by full path and not by name.
    const std::string elsewhere = InstallTree::Copy(PP_TOY_PROGRAM_V1, m_scene.Tree().Outside() + "ZEVA");
    const DWORD sameName = Run(elsewhere);
    m_listener.m_answers = {IDYES};

    EXPECT_EQ(Installer()->UpdateFiles(), 1);

    ASSERT_EQ(m_listener.m_messages.size(), 1u);
    EXPECT_EQ(m_listener.m_messages[0].rfind("ZEVA needs to be closed and is currently running.\n", 0), 0u);
    EXPECT_TRUE(m_scene.IsNew());
    EXPECT_FALSE(IsProcessRunning(installed));
    EXPECT_TRUE(IsProcessRunning(sameName));
    // Three lines are expected: the installed program, the copy elsewhere, and the restart. The
    // wait allows for the new process writing its line after UpdateFiles has returned.
    ASSERT_TRUE(qxtest::WaitUntil([&] { return m_scene.Starts().size() == 3; }));
    EXPECT_EQ(m_scene.Starts().back(), "started 2");
    EXPECT_EQ(FindProcessesByExe(m_scene.Program().c_str()).size(), 1u);
}

TEST_F(Installation, AgreeingAtTheDownloadsEndClosesTheProgramWithoutAskingAgain)
{
    // The same core must be used for both calls, because the user's consent is kept in its
    // m_bForceClose; a second Installer() would know nothing of it.
    auto core = Installer();
    ASSERT_TRUE(pptest::StageUpdate(*core, m_scene.NewFiles()));
    const DWORD program = Run(m_scene.Program());
    m_listener.m_answers = {IDYES};

    EXPECT_TRUE(core->OnUpdateDownloaded(TRUE));
    ASSERT_EQ(m_listener.m_messages.size(), 1u);
    EXPECT_EQ(m_listener.m_messages[0].rfind("ZEVA requires updating and is currently running.\nShutDown and "
                                             "restart ZEVA automatically?",
                                             0),
              0u);
    // The consent is recorded here, and UpdateFiles then closes the program without a second
    // question. It is back at 0 afterwards, so it covers a single installation only.
    EXPECT_EQ(core->m_bForceClose, 1);

    EXPECT_EQ(core->UpdateFiles(), 1);

    EXPECT_EQ(m_listener.m_messages.size(), 1u);
    EXPECT_EQ(core->m_bForceClose, 0);
    EXPECT_FALSE(IsProcessRunning(program));
    EXPECT_TRUE(m_scene.IsNew());
    // Two starts: the one made by Run and the restart after the installation.
    ASSERT_TRUE(qxtest::WaitUntil([&] { return m_scene.Starts().size() == 2; }));
    EXPECT_EQ(m_scene.Starts().back(), "started 2");
}

TEST_F(Installation, DecliningAtTheDownloadsEndKeepsTheUpdateStaged)
{
    auto core = Installer();
    ASSERT_TRUE(pptest::StageUpdate(*core, m_scene.NewFiles()));
    const DWORD program = Run(m_scene.Program());

    // No answer is queued in the listener, and the test relies on that counting as a refusal.
    EXPECT_FALSE(core->OnUpdateDownloaded(TRUE));

    EXPECT_EQ(core->m_bUpdateRequested, 0);
    EXPECT_TRUE(IsProcessRunning(program));
    EXPECT_TRUE(m_scene.IsOld());
    // Asked of a new core, so the answer comes from the staged files and not from the state of the
    // core that was declined.
    EXPECT_TRUE(Installer()->UpdateWaiting());
}

TEST_F(Installation, AProgramThatIsNotPartOfTheUpdateKeepsRunning)
{
    // The program's entry is left out, so it has no reason to be closed even though it is
    // registered for updates and running.
    Stage({m_scene.NewFiles()[0], m_scene.NewFiles()[2]});
    const DWORD program = Run(m_scene.Program());

    EXPECT_EQ(Installer()->UpdateFiles(), 1);

    EXPECT_TRUE(m_listener.m_messages.empty());
    EXPECT_TRUE(IsProcessRunning(program));
    EXPECT_EQ(ReadBytes(m_scene.Notes()), "new notes");
}

TEST_F(Installation, DecliningToCloseAProgramKeepsTheUpdateStaged)
{
    Stage(m_scene.NewFiles());
    const DWORD program = Run(m_scene.Program());
    m_listener.m_answers = {IDNO};

    EXPECT_EQ(Installer()->UpdateFiles(), 0);

    EXPECT_EQ(m_listener.m_messages.size(), 1u);
    EXPECT_TRUE(IsProcessRunning(program));
    EXPECT_TRUE(m_scene.IsOld());
    // An empty log shows that the question comes before the first unregistration: a refusal leaves
    // nothing to undo.
    EXPECT_TRUE(m_scene.Registrations().empty());
    EXPECT_FALSE(m_scene.HasLeftovers());
    EXPECT_TRUE(Installer()->UpdateWaiting());
}

// One place where the hook makes the installation fail. The index is the file's position in the
// installation's list, and 0 for the Journal and Commit steps, which concern the whole
// transaction. The cause is only the start of the reported reason, since a file name can follow
// it. The name becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
struct FailurePoint {
    const char* name;
    eInstallStep step;
    int index;
    const char* cause;
};

class InstallFailure : public Installation, public ::testing::WithParamInterface<FailurePoint> {};

TEST_P(InstallFailure, PutsEveryFileAndRegistrationBackAndAsks)
{
    Stage(m_scene.NewFiles());
    auto core = Installer();
    const FailurePoint point = GetParam();
    // Returning false makes the core treat that step as failed. Every other call returns true, so
    // exactly the chosen step and file fail, and all steps before it have really been carried out.
    core->m_InstallHook = [&](eInstallStep step, int index) {
        return !(step == point.step && index == point.index);
    };
    EXPECT_EQ(core->UpdateFiles(), 0);

    EXPECT_TRUE(m_scene.IsOld());
    const std::string registered = m_scene.RegisteredVersion();
    // Empty when the failure came before any unregistration, such as in Prepare, so the module was
    // never touched. Otherwise the last line must be a registration of version 1; "none" would
    // mean that the rollback forgot to register the old module again.
    EXPECT_TRUE(registered.empty() || registered == "1") << registered;
    EXPECT_FALSE(m_scene.HasLeftovers());
    ASSERT_EQ(m_listener.m_messages.size(), 1u);
    EXPECT_EQ(m_listener.m_messages[0].rfind(std::string("Update failed. Caused by\n") + point.cause, 0), 0u)
        << m_listener.m_messages[0];
    // Answered No: the update stays staged for another attempt.
    EXPECT_TRUE(Installer()->UpdateWaiting());
}

// The files in the list's order: the data file "notes", the module "Toyserver", the program "ZEVA".
INSTANTIATE_TEST_SUITE_P(
    EachStep, InstallFailure,
    ::testing::Values(FailurePoint{"PrepareFirst", eInstallStep::Prepare, 0, "Failure to Copy New "},
                      FailurePoint{"PrepareLast", eInstallStep::Prepare, 2, "Failure to Copy New "},
                      FailurePoint{"Journal", eInstallStep::Journal, 0, "Unknown Error"},
                      FailurePoint{"Unregister", eInstallStep::Unregister, 1, "Failure to Copy New "},
                      FailurePoint{"BackupFirst", eInstallStep::Swap, 0, "Failure to Copy Old "},
                      FailurePoint{"BackupLast", eInstallStep::Swap, 2, "Failure to Copy Old "},
                      FailurePoint{"SwapSecond", eInstallStep::Rename, 1, "Failure to Delete Old "},
                      FailurePoint{"SwappedLast", eInstallStep::Renamed, 2, "Failure to Delete Old "},
                      FailurePoint{"Register", eInstallStep::Register, 1, "Failure to Copy New "},
                      FailurePoint{"Commit", eInstallStep::Commit, 0, "Unknown Error"}),
    [](const ::testing::TestParamInfo<FailurePoint>& info) { return std::string(info.param.name); });

TEST_F(Installation, AStagedFileChangedAfterItsCheckIsNotInstalled)
{
    Stage(m_scene.NewFiles());
    auto core = Installer();
    // This core has now accepted the staged files. Changing one afterwards shows that UpdateFiles
    // checks the content again rather than relying on the earlier answer.
    ASSERT_TRUE(core->UpdateWaiting());
    InstallTree::Write(m_scene.Staging() + "ZEVA.exe", "changed since");

    EXPECT_EQ(core->UpdateFiles(), 0);

    EXPECT_TRUE(m_scene.IsOld());
    // The changed file is noticed while the new files are being prepared, before any module is
    // unregistered.
    EXPECT_TRUE(m_scene.Registrations().empty());
    EXPECT_FALSE(m_scene.HasLeftovers());
    ASSERT_EQ(m_listener.m_messages.size(), 1u);
    EXPECT_NE(m_listener.m_messages[0].find("Failure to Copy New ZEVA"), std::string::npos);
}

TEST_F(Installation, DiscardingAFailedUpdateOpensOnlyAWebAddress)
{
    // Both rounds fail at registration and are rolled back, so the second starts from the same old
    // files as the first. The staged update is discarded in both, whichever address it names.
    for (const char* website : {"https://example.test/full-installer", "file:///etc/passwd"}) {
        auto stager = Installer();
        stager->UpdateWebsite = website;
        ASSERT_TRUE(pptest::StageUpdate(*stager, m_scene.NewFiles()));
        auto core = Installer();
        core->m_InstallHook = [](eInstallStep step, int) { return step != eInstallStep::Register; };
        m_listener.m_answers = {IDYES};

        EXPECT_EQ(core->UpdateFiles(), 0) << website;

        EXPECT_TRUE(m_scene.IsOld()) << website;
        EXPECT_NE(m_listener.m_messages.back().find("get\nthe full installer instead?"), std::string::npos);
        EXPECT_FALSE(fs::exists(m_scene.Staging())) << website;
    }
    // The listener is shared by both rounds, so a single entry proves that the file address was
    // never passed on.
    EXPECT_EQ(m_listener.m_websites, std::vector<std::string>{"https://example.test/full-installer"});
}

TEST_F(Installation, RecoveryTouchesOnlyFilesOfTheInstall)
{
    // A journal is planted that names a file outside the install, with a matching backup beside
    // it. Acting on it would overwrite the victim with the backup's bytes or remove the backup, so
    // both are checked. The journal itself is still removed, and later starts do not meet it
    // again.
    const std::string victim = InstallTree::Write(m_scene.Tree().Outside() + "victim", "mine");
    InstallTree::Write(InstallBackupPath(victim.c_str()).GetString(), "planted");
    const TInstallJournal journal = pptest::SwappedJournal(victim);
    fs::create_directories(m_scene.Staging());
    ASSERT_TRUE(WriteInstallJournal((m_scene.Staging() + "QXP.journal").c_str(), journal));

    EXPECT_EQ(Installer()->RecoverInterruptedUpdate(), 0); // the constructor did it already

    EXPECT_EQ(ReadBytes(victim), "mine");
    EXPECT_EQ(ReadBytes(InstallBackupPath(victim.c_str()).GetString()), "planted");
    EXPECT_FALSE(fs::exists(m_scene.Staging() + "QXP.journal"));
    EXPECT_TRUE(m_scene.IsOld());
}

// ---- interruption -------------------------------------------------------------------------------

// Run by the test below in a copy of this program: installs the staged update of the install at
// PP_INSTALL_ROOT and kills itself at the hook's k-th call.
TEST(InstallInterruptionChild, InstallsUntilTheHookKillsIt)
{
    const char* killAt = getenv(kKillAtVariable);
    const char* root = getenv(kRootVariable);
    // In an ordinary run of the whole suite the variables are not set, so this test does nothing
    // on its own.
    if (!killAt || !root) GTEST_SKIP() << "run by InstallInterruption";
    pptest::RecordingListener listener;
    auto core = MakeInstaller(listener, FoldersBelow(root));
    int calls = 0;
    const int limit = std::atoi(killAt);
    core->m_InstallHook = [&](eInstallStep, int) {
        // Calls are counted across all steps and files. SIGKILL cannot be caught, so no destructor
        // or rollback runs and the disk stays exactly as it was at that moment.
        if (++calls == limit) raise(SIGKILL);
        return true;
    };
    // Reached only when the limit is higher than the number of hook calls; the process then exits
    // with 0, which ends the parent's loop.
    EXPECT_EQ(core->UpdateFiles(), 1);
}

// Tries every kill point in turn, each with a new install: k = 1 dies at the first hook call, k =
// 2 at the second, until a child finishes without being killed. The number of hook calls therefore
// need not be known here.
TEST(InstallInterruption, TheNextStartLeavesTheOldOrTheNewVersionNeverAMix)
{
    TempRegistry registry;
    const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    int killedRuns = 0, committedRuns = 0;
    for (int k = 1;; ++k) {
        // Stops the loop if the children never run to their end.
        ASSERT_LT(k, 100);
        InstallScene scene;
        pptest::RecordingListener listener;
        // The core that stages is a temporary and is gone before the child starts, so the two
        // never work on the install at once.
        ASSERT_TRUE(pptest::StageUpdate(*MakeInstaller(listener, scene.Tree().Folders()), scene.NewFiles()));

        ProcessStartOptions options;
        options.wait = true;
        options.timeoutMs = 120000;
        options.stdoutFd = devNull;
        options.environment = {{kKillAtVariable, std::to_string(k).c_str()},
                               {kRootVariable, scene.Tree().Root().c_str()}};
        // Starts this same test program again, with a filter that selects only the child test.
        const ProcessResult child =
            StartProcess({GetProgramFile(), "--gtest_filter=InstallInterruptionChild.*"}, options);
        ASSERT_TRUE(child.ended) << k;
        if (!child.signaled) {
            // The hook was never called k times: the installation ran to its end.
            EXPECT_EQ(child.exitCode, 0);
            EXPECT_TRUE(scene.IsNew());
            break;
        }
        ASSERT_EQ(child.termSignal, SIGKILL) << k;
        ++killedRuns;
        TInstallJournal journal;
        // Has to be read before the next start, which removes the journal. A journal in phase
        // kPhaseDone means that the new version stands and only the clean-up is left; with an
        // earlier phase or no readable journal, the old version must come back.
        const bool committed = ReadInstallJournal((scene.Staging() + "QXP.journal").c_str(), journal) &&
                               journal.Phase == kPhaseDone;
        committedRuns += committed ? 1 : 0;

        // Constructing the core is enough to run the recovery. UpdateFiles is not called, so an
        // update that was rolled back is not installed again before the checks.
        MakeInstaller(listener, scene.Tree().Folders()); // the next start

        EXPECT_TRUE(committed ? scene.IsNew() : scene.IsOld()) << "killed at hook call " << k;
        // An empty log means that the kill came before the first unregistration, so version 1 is
        // still registered and counts as "1".
        EXPECT_EQ(scene.RegisteredVersion().empty() ? "1" : scene.RegisteredVersion(), committed ? "2" : "1")
            << "killed at hook call " << k;
        EXPECT_FALSE(scene.HasLeftovers()) << "killed at hook call " << k;
    }
    ::close(devNull);
    // Guards the test itself: if hook calls were lost, the loop would end early and still pass
    // with few interruptions tried.
    EXPECT_GE(killedRuns, 12);
    // Exactly one hook call falls between the journal being marked done and its removal.
    EXPECT_EQ(committedRuns, 1);
}

} // namespace
