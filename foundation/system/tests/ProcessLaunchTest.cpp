/*
 * Checks how a launch record becomes a command and then a running process. BuildLaunchCommand
 * sorts a record into a program with arguments, a target for the desktop's opener, or a refusal
 * with a code; LaunchProcess carries that out and puts the result and the process handle into the
 * record. ExecuteProcess does the same from a file name alone and gives no handle back. The
 * processes are shell scripts in a temporary folder, found through replaced environment variables,
 * and they write what they received to files next to themselves. A test therefore has to wait for
 * the process, by handle, pipe or log, before it reads those files.
 */
#include "foundation/system/ProcessLaunch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Process.h"
#include "platform/core/Shell.h"
#include "platform/core/Sync.h"
#include "platform/core/tests/HangGuard.h"
#include "platform/core/tests/ProcessTestSupport.h"
#include "platform/core/tests/TempRegistry.h"

namespace {

using qxtest::RecordedArgs;
using qxtest::ScopedEnv;
using qxtest::TempDir;

// Turns the list into standard strings, which compare directly with the expected vectors.
std::vector<std::string> Strings(const std::vector<CString>& v)
{
    std::vector<std::string> out;
    for (const CString& s : v)
        out.push_back(s.str());
    return out;
}

// A program that records its arguments and working folder, then reports on a named pipe that it
// is done, so a test can wait for it without a handle.
void WriteReportingScript(const std::string& path)
{
    // Each argument goes to its own file without an added newline, so blanks and quotes inside it
    // survive. The pipe is written last: once the report is read, the other files are complete.
    // Without a pipe the test before echo fails and is skipped, and exit 0 keeps the script
    // successful. RecordedArgs is used on this script too, so the file names have to stay those it
    // reads.
    qxtest::WriteFile(path,
                      "#!/bin/sh\n"
                      "i=0\n"
                      "for a in \"$@\"; do i=$((i+1)); printf '%s' \"$a\" > \"$0.arg$i\"; done\n"
                      "echo \"$#\" > \"$0.argc\"\n"
                      "pwd > \"$0.pwd\"\n"
                      "[ -p \"$0.fifo\" ] && echo done > \"$0.fifo\"\n"
                      "exit 0\n",
                      0755);
}

// Blocks until the reporting script has opened its pipe and finished writing. The script before
// may still hold its end open after its report was read: that opening ends without a word, and
// the wait goes on for the next script's.
std::string WaitForReport(const std::string& script)
{
    for (;;) {
        // Opening for reading blocks until a script opens the other end. If the pipe cannot be
        // opened, the empty answer fails the caller's comparison instead of looping forever.
        const int fd = ::open((script + ".fifo").c_str(), O_RDONLY);
        if (fd < 0) return std::string();
        std::string report;
        char buf[16];
        // Reading goes on until the writers have closed their end, so a report that arrives in
        // pieces is still returned whole.
        for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
            report.append(buf, static_cast<size_t>(n));
        ::close(fd);
        if (!report.empty()) return report;
    }
}

// A failed assertion leaves just this helper; the calling test goes on. The wait has no time limit
// of its own.
void WaitFor(HANDLE process)
{
    ASSERT_NE(process, nullptr);
    ASSERT_EQ(WaitForSingleObject(process, INFINITE), WAIT_OBJECT_0);
}

TEST(TProcessLaunch, ANewRecordHoldsTheLaunchDefaults)
{
    const TProcessLaunch l;
    EXPECT_TRUE(l.m_strFile.IsEmpty());
    EXPECT_EQ(l.m_strVerb.str(), "open");
    EXPECT_TRUE(l.m_strParameters.IsEmpty());
    EXPECT_TRUE(l.m_strDirectory.IsEmpty());
    EXPECT_EQ(l.m_bDeleteWhenDone, 0);
    EXPECT_EQ(l.m_bWaitForInputIdle, 0);
    EXPECT_EQ(l.m_nLaunchResult, 0);
    EXPECT_EQ(l.m_dwIdleTimeout, 3000u);
    EXPECT_EQ(l.m_dwIdleWaitResult, 0u);
    // A successful launch sets a code above 32, so the default of 32 does not read as a success.
    EXPECT_EQ(l.m_nInstanceCode, 32);
    EXPECT_EQ(l.m_nShowCommand, 5);
    EXPECT_EQ(l.m_fMask, 0x540u);
    EXPECT_EQ(l.m_hProcess, nullptr);
    EXPECT_EQ(l.m_hMonitor, nullptr);
}

TEST(IsWebAddress, OnlyHttpAndHttpsInAnyCase)
{
    const struct {
        const char* text;
        bool web;
    } cases[] = {
        {"http://example.com", true},
        {"HTTPS://example.com/a?b=1", true},
        {"hTtP://x", true},
        {"http:example.com", false},
        {"httpx://example.com", false},
        {"https:/x", false},
        {"ftp://example.com", false},
        {"mailto:a@b.c", false},
        {"", false},
        {"http", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsWebAddress(c.text), c.web) << c.text;
}

class Launch : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The temporary bin folder comes first, so the bare name "tool" finds the script written
        // here. The system folders stay on the path for the commands the scripts use.
        pathEnv = std::make_unique<ScopedEnv>("PATH", (tmp / "bin") + ":/usr/bin:/bin");
        qxtest::WriteRecordingScript(tmp / "bin/tool");
        qxtest::WriteFile(tmp / "docs/report.txt", "text\n");
        // The mode 0755 makes this file a program to launch, while the report above is treated as
        // a document.
        qxtest::WriteFile(tmp / "docs/run-me", "#!/bin/sh\n", 0755);
    }
    // Resolves a record without starting anything, so the tables below can check commands that
    // would be unwelcome to run.
    static LaunchCommand Build(const CString& file, const CString& parameters = CString(),
                               const CString& directory = CString(), const CString& verb = "open")
    {
        TProcessLaunch l;
        l.m_strFile = file;
        l.m_strParameters = parameters;
        l.m_strDirectory = directory;
        l.m_strVerb = verb;
        return BuildLaunchCommand(l);
    }

    // Declared before pathEnv, so the folder still exists when the environment object is
    // destroyed.
    TempDir tmp;
    std::unique_ptr<ScopedEnv> pathEnv;
};

TEST_F(Launch, AProgramGetsItsParametersAsSeparateArguments)
{
    const std::string tool = tmp / "bin/tool";
    // The first argument is the resolved full path. Double quotes group words and \" inside them
    // gives a plain quote, while single quotes, $ and ; are ordinary characters because no shell
    // is involved. Thus -a "two words" 'single' $HOME;x makes four arguments after the program.
    // Two backslashes that precede no quote stay two, and parameters made of blanks add no empty
    // argument.
    const struct {
        std::string file;
        std::string parameters;
        std::string directory;
        std::vector<std::string> argv;
    } cases[] = {
        {tool, "", "", {tool}},
        {"tool", "  ", "", {tool}}, // found on the path
        {tool, "-a \"two words\" 'single' $HOME;x", "", {tool, "-a", "two words", "'single'", "$HOME;x"}},
        {tool, "\"say \\\"hi\\\"\" back\\\\slash", "", {tool, "say \"hi\"", "back\\\\slash"}},
        {"run-me", "", tmp / "docs", {tmp / "docs/run-me"}}, // found in the launch's folder
        {"docs/run-me", "x", tmp.Path(), {tmp / "docs/run-me", "x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file + " " + c.parameters);
        const LaunchCommand cmd = Build(c.file.c_str(), c.parameters.c_str(), c.directory.c_str());
        ASSERT_EQ(cmd.kind, LaunchCommand::Program);
        EXPECT_EQ(Strings(cmd.argv), c.argv);
        // For a program the working folder is passed on as given, and stays empty if none was set.
        EXPECT_EQ(cmd.directory.str(), c.directory);
    }
}

TEST_F(Launch, ADocumentGoesToTheOpener)
{
    for (const auto& [file, dir] :
         {std::pair<std::string, std::string>{tmp / "docs/report.txt", ""}, {"report.txt", tmp / "docs"}}) {
        // Parameters have no meaning for a document and are dropped. A bare name is looked up in
        // the launch's folder, so both cases end at the same full path.
        const LaunchCommand cmd = Build(file.c_str(), "ignored", dir.c_str());
        ASSERT_EQ(cmd.kind, LaunchCommand::Opener) << file;
        EXPECT_EQ(cmd.target.str(), tmp / "docs/report.txt");
        EXPECT_TRUE(cmd.argv.empty());
    }
}

TEST_F(Launch, EverythingElseIsRefused)
{
    // The two codes tell apart what was not found from what is there or well named but not
    // launchable. An address with another scheme is refused as such and not looked up as a file. A
    // web address with a line break, an unterminated quote and a verb other than "open" each
    // refuse the whole launch.
    const struct {
        std::string file;
        std::string parameters;
        std::string verb;
        int code;
    } cases[] = {
        {"mailto:someone@example.com", "", "open", SE_ERR_NOASSOC},
        {"ftp://example.com/file", "", "open", SE_ERR_NOASSOC},
        {"file:///etc/passwd", "", "open", SE_ERR_NOASSOC},
        {"javascript:alert(1)", "", "open", SE_ERR_NOASSOC},
        {"httpx://example.com", "", "open", SE_ERR_NOASSOC},
        {"http://example.com/\nx", "", "open", SE_ERR_NOASSOC},
        {tmp / "bin/tool", "\"unterminated", "open", SE_ERR_NOASSOC},
        {tmp / "bin/tool", "", "print", SE_ERR_NOASSOC},
        {tmp / "docs", "", "open", SE_ERR_NOASSOC}, // a folder
        {tmp / "missing", "", "open", SE_ERR_FNF},
        {"no-such-program-anywhere", "", "open", SE_ERR_FNF},
        {"", "", "open", SE_ERR_FNF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file + " " + c.parameters + " " + c.verb);
        const LaunchCommand cmd = Build(c.file.c_str(), c.parameters.c_str(), "", c.verb.c_str());
        EXPECT_EQ(cmd.kind, LaunchCommand::Refused);
        EXPECT_EQ(cmd.instanceCode, c.code);
    }
    TProcessLaunch l;
    l.m_strFile = "mailto:someone@example.com";
    // LaunchProcess copies the refusal's code into the record and leaves the handle null, so a
    // caller can read the reason there.
    EXPECT_EQ(LaunchProcess(&l), 0);
    EXPECT_EQ(l.m_nLaunchResult, 0);
    EXPECT_EQ(l.m_nInstanceCode, SE_ERR_NOASSOC);
    EXPECT_EQ(l.m_hProcess, nullptr);
    // A null record is answered as a failure: 0 from the launch, and -1 as an unsigned value from
    // the thread function.
    EXPECT_EQ(LaunchProcess(nullptr), 0);
    EXPECT_EQ(ExecuteProcessThread(nullptr), static_cast<UINT>(-1));
}

TEST_F(Launch, LaunchingAProgramKeepsItsHandleUntilTheRecordGoes)
{
    const std::string tool = tmp / "bin/tool";
    // Lives outside the block so that the handle can still be tested after the record is
    // destroyed.
    HANDLE first = nullptr;
    {
        TProcessLaunch l;
        l.m_strFile = tool.c_str();
        l.m_strParameters = "one \"two three\"";
        l.m_strDirectory = (tmp / "docs").c_str();
        ASSERT_EQ(LaunchProcess(&l), 1);
        EXPECT_EQ(l.m_nLaunchResult, 1);
        EXPECT_GT(l.m_nInstanceCode, 32);
        first = l.m_hProcess;
        WaitFor(first);
        // Starts at 1, so a call that left the variable alone would not pass for an exit code of
        // 0.
        DWORD code = 1;
        ASSERT_TRUE(GetExitCodeProcess(first, &code));
        EXPECT_EQ(code, 0u);
        EXPECT_EQ(RecordedArgs(tool), (std::vector<std::string>{"one", "two three"}));

        // Launched again, the record holds the new process only.
        ASSERT_EQ(LaunchProcess(&l), 1);
        EXPECT_FALSE(IsProcessHandle(first));
        first = l.m_hProcess;
        WaitFor(first);
        // Waiting for the process does not close the handle; the record's destructor does, as the
        // check after the block shows.
        EXPECT_TRUE(IsProcessHandle(first));
    }
    EXPECT_FALSE(IsProcessHandle(first));

    TProcessLaunch missingFolder;
    missingFolder.m_strFile = tool.c_str();
    missingFolder.m_strDirectory = (tmp / "no-such-folder").c_str();
    // The program exists here, so the failure comes from the working folder and has its own code,
    // different from that of a missing file.
    EXPECT_EQ(LaunchProcess(&missingFolder), 0);
    EXPECT_EQ(missingFolder.m_nInstanceCode, SE_ERR_PNF);
}

TEST_F(Launch, ExecuteProcessStartsAProgramOnTheCallingThreadOrOnAWorker)
{
    const std::string script = tmp / "bin/reporter";
    WriteReportingScript(script);
    // The pipe must exist before the launch, because the script reports only if it finds one.
    ASSERT_EQ(::mkfifo((script + ".fifo").c_str(), 0600), 0);
    // The argument count is removed before each round, so the second cannot pass on the first
    // one's file. The script cannot finish until WaitForReport opens the pipe, so ExecuteProcess
    // has to return without waiting for the program to end, even on the calling thread.
    for (const BOOL asynchronous : {FALSE, TRUE}) {
        SCOPED_TRACE(asynchronous);
        ::unlink((script + ".argc").c_str());
        ASSERT_EQ(ExecuteProcess(script.c_str(), asynchronous), 1);
        EXPECT_EQ(WaitForReport(script), "done\n");
        EXPECT_EQ(RecordedArgs(script), std::vector<std::string>{});
    }
    // On the calling thread a refusal comes back directly as 0.
    EXPECT_EQ(ExecuteProcess("mailto:someone@example.com", FALSE), 0);
    // On a worker the answer only says that the worker started.
    EXPECT_EQ(ExecuteProcess("mailto:someone@example.com", TRUE), 1);
}

// The default browser comes from a fake desktop: the settings program names a desktop entry in a
// temporary data folder.
class WebLaunch : public Launch {
protected:
    void SetUp() override
    {
        Launch::SetUp();
        settingsEnv = std::make_unique<ScopedEnv>("QX_XDG_SETTINGS", tmp / "bin/fake-xdg-settings");
        homeEnv = std::make_unique<ScopedEnv>("XDG_DATA_HOME", tmp / "data");
        // This folder is never created, so the desktop entries installed on the machine cannot
        // influence the result.
        dirsEnv = std::make_unique<ScopedEnv>("XDG_DATA_DIRS", tmp / "nothing");
        openerEnv = std::make_unique<ScopedEnv>("QX_OPENER", tmp / "bin/opener");
        qxtest::WriteRecordingScript(tmp / "bin/opener");
    }
    // Writes both halves of the fake desktop: the settings program and the entry it names. A test
    // calls this before launching, as SetUp leaves them out. With a nonzero status the program
    // still prints the name but reports failure.
    void Browser(const std::string& exec, int status = 0)
    {
        qxtest::WriteFile(tmp / "bin/fake-xdg-settings",
                          "#!/bin/sh\necho fakebrowser.desktop\nexit " + std::to_string(status) + "\n", 0755);
        qxtest::WriteFile(tmp / "data/applications/fakebrowser.desktop",
                          "[Desktop Entry]\nType=Application\nName=Fake Browser\nExec=" + exec + "\n");
    }

    TempRegistry registry;
    std::unique_ptr<ScopedEnv> settingsEnv, homeEnv, dirsEnv, openerEnv;
};

TEST_F(WebLaunch, AnAddressIsOneArgumentOfTheDefaultBrowserInItsFolder)
{
    // The blank in the folder name checks that the quoted program in the Exec line is read as one
    // word.
    const std::string browser = tmp / "browser dir/fake-browser";
    WriteReportingScript(browser);
    Browser("\"" + browser + "\" --new-window %u");
    const std::string address = "HTTP://example.com/a b?x=1&y=$(id);z";

    const LaunchCommand cmd = Build(address.c_str(), "ignored");
    ASSERT_EQ(cmd.kind, LaunchCommand::Program);
    // From the Exec line just the program is used: --new-window is dropped, and the address
    // follows as a single argument, with its blank, $(id) and upper-case scheme unchanged.
    EXPECT_EQ(Strings(cmd.argv), (std::vector<std::string>{browser, address}));
    EXPECT_EQ(cmd.directory.str(), tmp / "browser dir/");

    TProcessLaunch l;
    l.m_strFile = address.c_str();
    ASSERT_EQ(LaunchProcess(&l), 1);
    WaitFor(l.m_hProcess);
    EXPECT_EQ(RecordedArgs(browser), std::vector<std::string>{address});
    // The command's folder ends in a slash, while pwd prints it without one.
    EXPECT_EQ(qxtest::ReadFile(browser + ".pwd"), tmp / "browser dir" + "\n");
    EXPECT_EQ(l.m_strFile.str(), address); // the record still names the address
}

TEST_F(WebLaunch, WithoutABrowserTheAddressGoesToTheOpener)
{
    // The entry also names a program that does not exist, so neither step yields a browser.
    Browser("no-such-browser %u", 1); // the settings program fails
    const std::string address = "https://example.com/";
    const LaunchCommand cmd = Build(address.c_str());
    ASSERT_EQ(cmd.kind, LaunchCommand::Opener);
    EXPECT_EQ(cmd.target.str(), address);

    TProcessLaunch l;
    l.m_strFile = address.c_str();
    ASSERT_EQ(LaunchProcess(&l), 1);
    WaitFor(l.m_hProcess);
    EXPECT_EQ(RecordedArgs(tmp / "bin/opener"), std::vector<std::string>{address});
}

} // namespace

namespace {

// The desktop's opener replaced by a script that appends each address it gets to a log.
class OutsideAddress : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Appends, because several openers write to the same log and a later one must not erase an
        // earlier line.
        qxtest::WriteFile(tmp / "bin/opener", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$0.log\"\n", 0755);
        openerEnv = std::make_unique<ScopedEnv>("QX_OPENER", tmp / "bin/opener");
    }
    std::string Log() const { return qxtest::ReadFile(tmp / "bin/opener.log"); }

    TempDir tmp;
    std::unique_ptr<ScopedEnv> openerEnv;
};

TEST_F(OutsideAddress, OnlyWebAddressesAndPlainMailAddressesReachTheOpener)
{
    const struct {
        const char* address;
        BOOL mail;
        BOOL opened;
    } cases[] = {
        {"javascript:x", FALSE, FALSE},           {"/usr/bin/x", FALSE, FALSE},
        {"file:///etc/passwd", FALSE, FALSE},     {"x-scheme:open", FALSE, FALSE},
        {"http://a.example/\n--x", FALSE, FALSE}, {"a@b.example?cc=x", TRUE, FALSE},
        {"a@b.example&body=x", TRUE, FALSE},      {"a%40b@c.example", TRUE, FALSE},
        {"a b@c.example", TRUE, FALSE},           {"a@b@c.example", TRUE, FALSE},
        {"no-at.example", TRUE, FALSE},           {"  https://acme.example/ir  ", FALSE, TRUE},
        {" ir@acme.example ", TRUE, TRUE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(c.mail ? OpenMailAddress(c.address) : OpenWebPage(c.address), c.opened);
    }
    // The calls return before the openers have written, so the test waits for two complete lines.
    // A surplus line also ends the wait and then fails the comparison of the whole log.
    ASSERT_TRUE(qxtest::WaitUntil([&] {
        const std::string log = Log();
        return std::count(log.begin(), log.end(), '\n') >= 2;
    }));
    const std::string log = Log();
    // The two openers run in parallel; their lines may come in either order.
    EXPECT_TRUE(log == "https://acme.example/ir\nmailto:ir@acme.example\n" ||
                log == "mailto:ir@acme.example\nhttps://acme.example/ir\n")
        << log;
}

} // namespace
