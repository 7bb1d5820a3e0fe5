/*
 * Checks starting, waiting for, listing and ending processes against real system programs. Most
 * tests that need a running child give it the read end of a Pipe as stdin: the child blocks there
 * until the test closes the write end, so its end is timed by the test and not by sleeping.
 * Results come back in a ProcessResult, whose handle, when kept, must be closed by the test. The
 * handle is also passed to the general wait functions, which have to treat it like an event or a
 * thread.
 */
#include "platform/core/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/core/Sync.h"
#include "platform/core/Thread.h"
#include "platform/core/tests/ProcessTestSupport.h"

namespace {

using qxtest::Lines;
using qxtest::ScopedEnv;
using qxtest::TempDir;

// Both ends close on exec, so a child holds only what it was given on purpose.
struct Pipe {
    // A value of -1 marks an end that is not open, either because pipe2 failed or because it was
    // closed early.
    int r = -1, w = -1;
    Pipe()
    {
        int fds[2];
        // Close-on-exec matters most for the write end: a child holding a copy of it would never
        // see the end of its own stdin, and the waits for that child would hang.
        if (::pipe2(fds, O_CLOEXEC) == 0) r = fds[0], w = fds[1];
    }
    ~Pipe()
    {
        CloseRead();
        CloseWrite();
    }
    void CloseRead()
    {
        if (r >= 0) ::close(r);
        // Resetting the number makes a second close, such as the one in the destructor, do
        // nothing. Without it, a descriptor opened since under the same number could be closed by
        // mistake.
        r = -1;
    }
    void CloseWrite()
    {
        if (w >= 0) ::close(w);
        w = -1;
    }
    // Reads byte by byte, so nothing after the newline is taken from the pipe. End of input or an
    // error also ends the line, and what was read so far is returned without a newline.
    std::string ReadLine() const
    {
        std::string line;
        char c;
        while (::read(r, &c, 1) == 1 && c != '\n')
            line += c;
        return line;
    }
};

ProcessStartOptions Waited()
{
    ProcessStartOptions o;
    o.wait = true;
    o.captureStdout = true;
    return o;
}

// A running child that ends when its stdin pipe is closed; it holds a handle.
ProcessResult StartBlockedChild(const std::vector<CString>& argv, const Pipe& in, int stdoutFd = -1)
{
    ProcessStartOptions o;
    // The test keeps the write end, so the child's read blocks until CloseWrite is called on the
    // same pipe.
    o.stdinFd = in.r;
    o.stdoutFd = stdoutFd;
    o.keepHandle = true;
    return StartProcess(argv, o);
}

TEST(StartProcess, ArgumentsReachTheProgramUnchanged)
{
    // Texts that a shell would split, expand or run, plus an empty one and one that looks like an
    // option. They arrive unchanged only if no shell stands between the caller and the program.
    const std::vector<std::string> args = {
        "two words",   "",  "\"quoted\"", "'single'", "$HOME",     "a;b",
        "back\\slash", "*", "`id`",       "-n",       "tab\there",
    };
    // printf repeats its format while arguments remain, so each argument gives one line. The angle
    // brackets make the empty argument visible as "<>" and show spaces at the ends.
    std::vector<CString> argv = {"printf", "<%s>\\n"};
    for (const auto& a : args)
        argv.emplace_back(a);

    const ProcessResult r = StartProcess(argv, Waited());
    ASSERT_TRUE(r.started) << r.error;
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.exitCode, 0);
    std::vector<std::string> expected;
    for (const auto& a : args)
        expected.push_back("<" + a + ">");
    EXPECT_EQ(Lines(r.output.str()), expected);
}

TEST(StartProcess, ReportsExitCodesAndSignalDeaths)
{
    // A death by signal is reported as 128 plus the signal number, so SIGKILL, which is 9, gives
    // 137. The plain exit with 200 shows that a code above 128 alone must not set the signaled
    // flag.
    struct Case {
        std::vector<CString> argv;
        int exitCode;
        bool signaled;
        int signal;
    } cases[] = {
        {{"/bin/true"}, 0, false, 0},
        {{"/bin/false"}, 1, false, 0},
        {{"/bin/sh", "-c", "exit 3"}, 3, false, 0},
        {{"/bin/sh", "-c", "exit 200"}, 200, false, 0},
        {{"/bin/sh", "-c", "kill -KILL $$"}, 128 + SIGKILL, true, SIGKILL},
        {{"/bin/sh", "-c", "kill -TERM $$"}, 128 + SIGTERM, true, SIGTERM},
    };
    for (const Case& c : cases) {
        ProcessStartOptions o;
        o.wait = true;
        const ProcessResult r = StartProcess(c.argv, o);
        SCOPED_TRACE(c.argv.back().str());
        ASSERT_TRUE(r.started);
        EXPECT_GT(r.pid, 0);
        EXPECT_TRUE(r.ended);
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.signaled, c.signaled);
        EXPECT_EQ(r.termSignal, c.signal);
    }
}

TEST(StartProcess, AProgramThatCannotStartIsReportedWithItsError)
{
    TempDir tmp;
    // Mode 0644 has no execute permission, so this file exists but cannot be started, which must
    // give EACCES and not ENOENT.
    qxtest::WriteFile(tmp / "plain.txt", "not a program\n", 0644);
    struct Case {
        CString program;
        int error;
        DWORD win32;
    } cases[] = {
        {"/nonexistent/qx-program", ENOENT, ERROR_FILE_NOT_FOUND},
        {"qx-no-such-program-anywhere", ENOENT, ERROR_FILE_NOT_FOUND},
        {CString((tmp / "plain.txt").c_str()), EACCES, ERROR_ACCESS_DENIED},
        {"", EINVAL, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program.str());
        // Clears the last error, so a value left by the case before cannot satisfy the check
        // below.
        SetLastError(0);
        const ProcessResult r = StartProcess({c.program}, Waited());
        EXPECT_FALSE(r.started);
        EXPECT_EQ(r.pid, 0);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.win32Error, c.win32);
        EXPECT_EQ(GetLastError(), c.win32);
    }
}

TEST(StartProcess, RefusesArgumentsItCannotPassWhole)
{
    // The explicit length 3 keeps the NUL inside the string. Program arguments end at the first
    // NUL, so the child would receive just "a"; the start is refused instead.
    const std::string withNul("a\0b", 3);
    const ProcessResult r = StartProcess({"printf", CString(withNul)}, Waited());
    EXPECT_FALSE(r.started);
    EXPECT_EQ(r.error, EINVAL);
}

TEST(StartProcess, RunsInTheGivenWorkingDirectory)
{
    TempDir tmp;
    ProcessStartOptions o = Waited();
    o.workingDirectory = tmp.Path().c_str();
    // With -P, pwd prints the path with links resolved, so the comparison relies on the temporary
    // path containing no links.
    const ProcessResult r = StartProcess({"/bin/pwd", "-P"}, o);
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.output.str(), tmp.Path() + "\n");

    o.workingDirectory = (tmp / "missing").c_str();
    // The program exists here, so the directory error tells a bad working folder apart from a
    // missing program.
    const ProcessResult missing = StartProcess({"/bin/pwd"}, o);
    EXPECT_FALSE(missing.started);
    EXPECT_EQ(missing.win32Error, static_cast<DWORD>(ERROR_DIRECTORY));
}

TEST(StartProcess, EnvironmentAdditionsReplaceAndAdd)
{
    ScopedEnv existing("QX_PROC_OLD", std::string("old value"));
    ScopedEnv kept("QX_PROC_KEPT", std::string("kept"));
    ProcessStartOptions o = Waited();
    o.environment = {{"QX_PROC_OLD", "new value"}, {"QX_PROC_NEW", "a b;$c\\d"}};
    const ProcessResult r = StartProcess({"/usr/bin/env"}, o);
    ASSERT_TRUE(r.started);
    const auto lines = Lines(r.output.str());
    // Counts whole lines, so a variable that is passed twice shows up as 2, where a plain search
    // would miss it.
    auto count = [&](const std::string& line) { return std::count(lines.begin(), lines.end(), line); };
    EXPECT_EQ(count("QX_PROC_OLD=new value"), 1);
    EXPECT_EQ(count("QX_PROC_OLD=old value"), 0);
    EXPECT_EQ(count("QX_PROC_NEW=a b;$c\\d"), 1);
    EXPECT_EQ(count("QX_PROC_KEPT=kept"), 1);

    // An environment entry is split at its first equals sign, so a name containing one would reach
    // the child as variable BAD with the value "NAME=x".
    o.environment = {{"BAD=NAME", "x"}};
    EXPECT_FALSE(StartProcess({"/usr/bin/env"}, o).started);
}

TEST(StartProcess, AWaitThatRunsOutLeavesAHandleToWaitAgain)
{
    Pipe in;
    ProcessStartOptions o;
    o.stdinFd = in.r;
    o.keepHandle = true;
    o.wait = true;
    // A timeout of 0 looks once and returns. As cat is still blocked on the open pipe, the wait is
    // sure to run out.
    o.timeoutMs = 0;
    const ProcessResult r = StartProcess({"cat"}, o);
    ASSERT_TRUE(r.started);
    EXPECT_TRUE(r.timedOut);
    EXPECT_FALSE(r.ended);
    ASSERT_NE(r.hProcess, nullptr);
    EXPECT_TRUE(IsProcessHandle(r.hProcess));
    EXPECT_EQ(GetProcessId(r.hProcess), static_cast<DWORD>(r.pid));

    DWORD code = 0;
    EXPECT_EQ(WaitForProcess(r.hProcess, 0), WAIT_TIMEOUT);
    // Asking for the code of a running process succeeds and yields STILL_ACTIVE, so success alone
    // does not mean that the process has ended.
    ASSERT_TRUE(GetExitCodeProcess(r.hProcess, &code));
    EXPECT_EQ(code, STILL_ACTIVE);

    // End of input makes cat exit with 0. This has to come before the wait without limit, which
    // would otherwise never return.
    in.CloseWrite();
    EXPECT_EQ(WaitForProcess(r.hProcess, INFINITE), WAIT_OBJECT_0);
    ASSERT_TRUE(GetExitCodeProcess(r.hProcess, &code));
    EXPECT_EQ(code, 0u);
    EXPECT_FALSE(GetProcessTermSignal(r.hProcess, nullptr));

    EXPECT_TRUE(CloseProcessHandle(r.hProcess));
    // The closed handle's old value is now refused by the functions tried here, and a second close
    // fails as well.
    EXPECT_FALSE(IsProcessHandle(r.hProcess));
    EXPECT_EQ(WaitForProcess(r.hProcess, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(GetExitCodeProcess(r.hProcess, &code));
    EXPECT_FALSE(CloseProcessHandle(r.hProcess));
    EXPECT_EQ(WaitForProcess(nullptr, 0), WAIT_FAILED);
}

TEST(ProcessHandle, TheGeneralWaitFunctionsSeeTheEndOfTheProcess)
{
    Pipe a, b;
    const ProcessResult first = StartBlockedChild({"cat"}, a);
    const ProcessResult second = StartBlockedChild({"cat"}, b);
    ASSERT_TRUE(first.started && second.started);
    // Manual reset and not signalled, so it stays quiet during the waits. It takes index 0 in the
    // array, which puts the two processes at 1 and 2.
    HANDLE event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(event, nullptr);

    const HANDLE all[] = {event, first.hProcess, second.hProcess};
    EXPECT_EQ(WaitForSingleObject(first.hProcess, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForMultipleObjects(3, all, FALSE, 0), WAIT_TIMEOUT);

    // Only the second ends: the wait names it, and waits for all still run out.
    b.CloseWrite();
    EXPECT_EQ(WaitForMultipleObjects(3, all, FALSE, INFINITE), WAIT_OBJECT_0 + 2);
    EXPECT_EQ(WaitForSingleObject(second.hProcess, 0), WAIT_OBJECT_0);
    // Starting at all + 1 leaves out the event, so the wait covers just the two processes, and the
    // first is still running.
    EXPECT_EQ(WaitForMultipleObjects(2, all + 1, TRUE, 0), WAIT_TIMEOUT);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(second.hProcess, &code));
    EXPECT_EQ(code, 0u);
    ASSERT_TRUE(GetExitCodeProcess(first.hProcess, &code));
    EXPECT_EQ(code, STILL_ACTIVE);

    a.CloseWrite();
    EXPECT_EQ(WaitForMultipleObjects(2, all + 1, TRUE, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForProcess(first.hProcess, 0), WAIT_OBJECT_0);

    // CloseHandle closes a process handle; the process functions refuse other kinds.
    EXPECT_FALSE(CloseProcessHandle(event));
    EXPECT_FALSE(IsProcessHandle(event));
    EXPECT_EQ(GetProcessId(event), 0u);
    // Setting the event still works, which shows that the refused CloseProcessHandle did not close
    // it.
    EXPECT_TRUE(SetEvent(event));
    EXPECT_TRUE(CloseHandle(first.hProcess));
    EXPECT_FALSE(IsProcessHandle(first.hProcess));
    EXPECT_EQ(WaitForSingleObject(first.hProcess, 0), WAIT_FAILED);
    EXPECT_FALSE(GetExitCodeProcess(first.hProcess, &code));
    EXPECT_TRUE(CloseProcessHandle(second.hProcess));
    EXPECT_EQ(WaitForSingleObject(second.hProcess, 0), WAIT_FAILED);
    EXPECT_TRUE(CloseHandle(event));
}

// Hands the result of its wait back as the thread's exit code, where the test reads it with
// GetExitCodeThread.
DWORD WINAPI WaitForHandedProcess(LPVOID param)
{
    return WaitForSingleObject(static_cast<HANDLE>(param), INFINITE);
}

TEST(ProcessHandle, AThreadBlockedOnTheHandleWakesWhenTheProcessEnds)
{
    Pipe in;
    const ProcessResult r = StartBlockedChild({"cat"}, in);
    ASSERT_TRUE(r.started);
    HANDLE thread = CreateThread(nullptr, 0, WaitForHandedProcess, r.hProcess, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    // The pipe is still open, so the process cannot have ended and the thread must not have
    // returned yet.
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
    in.CloseWrite();
    ASSERT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    // Starts at 1 because WAIT_OBJECT_0 is 0; a zero start would pass even if the call wrote
    // nothing.
    DWORD code = 1;
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, WAIT_OBJECT_0);
    CloseHandle(thread);
    CloseHandle(r.hProcess);
}

TEST(StartProcess, CaptureEndsWithTheProgramEvenWhenItsChildKeepsTheOutputOpen)
{
    Pipe in;
    ProcessStartOptions o = Waited();
    o.stdinFd = in.r;
    o.timeoutMs = 60000; // only reached when the capture waits for the grandchild
    // The shell gives background commands an empty stdin, so descriptor 3 carries the pipe to the
    // inner cat. That cat blocks, and its subshell keeps the captured output open after the shell
    // has printed "done" and exited. "late" can be written only after the pipe is closed below,
    // when the capture is already over.
    const ProcessResult r =
        StartProcess({"/bin/sh", "-c", "exec 3<&0; (cat <&3 >/dev/null; echo late) & echo done"}, o);
    in.CloseWrite();
    ASSERT_TRUE(r.started);
    EXPECT_FALSE(r.timedOut);
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(r.output.str(), "done\n");
}

TEST(ProcessList, FindsThisProcessWithItsProgramFile)
{
    char self[4096] = {};
    // readlink adds no terminator. The zeroed buffer and the one byte held back leave a zero after
    // the path, whatever its length.
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const auto list = ListProcesses();
    ASSERT_TRUE(std::is_sorted(list.begin(), list.end(),
                               [](const ProcessEntry& a, const ProcessEntry& b) { return a.pid < b.pid; }));
    const auto me = std::find_if(list.begin(), list.end(), [](const ProcessEntry& e) {
        return e.pid == static_cast<DWORD>(::getpid());
    });
    ASSERT_NE(me, list.end());
    EXPECT_EQ(me->exePath.str(), self);
    EXPECT_FALSE(me->exeDeleted);
    EXPECT_EQ(me->uid, ::getuid());
    EXPECT_FALSE(me->name.IsEmpty());

    const auto byExe = FindProcessesByExe(self);
    EXPECT_NE(std::find(byExe.begin(), byExe.end(), static_cast<DWORD>(::getpid())), byExe.end());
}

TEST(ProcessList, FindsAChildByItsProgramPathThroughALink)
{
    TempDir tmp;
    const CString cat = FindProgramInPath("cat");
    ASSERT_FALSE(cat.IsEmpty());
    // The child is started by its real path and not through the link, so finding it by the link's
    // path requires the search to resolve links.
    std::filesystem::create_symlink(cat.str(), tmp / "linked-cat");

    Pipe in;
    const ProcessResult r = StartBlockedChild({cat}, in);
    ASSERT_TRUE(r.started);
    const DWORD pid = static_cast<DWORD>(r.pid);
    for (const std::string& path : {cat.str(), tmp / "linked-cat"}) {
        const auto found = FindProcessesByExe(CString(path));
        EXPECT_NE(std::find(found.begin(), found.end(), pid), found.end()) << path;
    }
    const auto other = FindProcessesByExe("/bin/false");
    EXPECT_EQ(std::find(other.begin(), other.end(), pid), other.end());
    EXPECT_TRUE(IsProcessRunning(pid));

    in.CloseWrite();
    // Waiting first makes sure that the child has ended before the next check asks whether it
    // runs.
    ASSERT_EQ(WaitForProcess(r.hProcess, INFINITE), WAIT_OBJECT_0);
    EXPECT_FALSE(IsProcessRunning(pid));
    CloseProcessHandle(r.hProcess);
}

DWORD UnusedPid()
{
    // Process ids stay below pid_max.
    const std::string max = qxtest::ReadFile("/proc/sys/kernel/pid_max");
    // The limit itself is never given out, so it is an id without a process. With a limit of
    // 4194304, the highest possible id is 4194303. stoul stops at the newline that ends the file.
    return static_cast<DWORD>(std::stoul(max));
}

TEST(TerminateProcessGracefully, SigtermEndsAnOrdinaryProgram)
{
    Pipe in;
    const ProcessResult r = StartBlockedChild({"cat"}, in);
    ASSERT_TRUE(r.started);
    // A long wait: the outcome arrives as soon as the program has ended.
    EXPECT_EQ(TerminateProcessGracefully(static_cast<DWORD>(r.pid), 60000), TerminateOutcome::Ended);
    ASSERT_EQ(WaitForProcess(r.hProcess, INFINITE), WAIT_OBJECT_0);
    int sig = 0;
    // The handle was kept from the start, so the cause of death can still be read although the
    // process was ended through its id.
    EXPECT_TRUE(GetProcessTermSignal(r.hProcess, &sig));
    EXPECT_EQ(sig, SIGTERM);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(r.hProcess, &code));
    EXPECT_EQ(code, static_cast<DWORD>(128 + SIGTERM));
    CloseProcessHandle(r.hProcess);
}

TEST(TerminateProcessGracefully, AProgramIgnoringSigtermIsKilled)
{
    Pipe in, out;
    // The empty trap makes the shell ignore SIGTERM, and read, being built in, blocks in the shell
    // itself without starting another program.
    const ProcessResult r =
        StartBlockedChild({"/bin/sh", "-c", "trap '' TERM; echo ready; read x"}, in, out.w);
    ASSERT_TRUE(r.started);
    // Drops the test's own copy of the write end. If the child died before writing, ReadLine would
    // then see the end of input and return an empty line, where an open copy would leave it
    // blocked.
    out.CloseWrite();
    ASSERT_EQ(out.ReadLine(), "ready"); // the trap is in place
    // The grace time of 0 leads straight on to SIGKILL, which a program cannot ignore.
    EXPECT_EQ(TerminateProcessGracefully(static_cast<DWORD>(r.pid), 0), TerminateOutcome::Killed);
    ASSERT_EQ(WaitForProcess(r.hProcess, INFINITE), WAIT_OBJECT_0);
    int sig = 0;
    EXPECT_TRUE(GetProcessTermSignal(r.hProcess, &sig));
    EXPECT_EQ(sig, SIGKILL);
    CloseProcessHandle(r.hProcess);
}

TEST(TerminateProcessGracefully, NoProcessOrNoValidIdIsNotRunning)
{
    EXPECT_EQ(TerminateProcessGracefully(UnusedPid(), 0), TerminateOutcome::NotRunning);
    EXPECT_FALSE(IsProcessRunning(UnusedPid()));
    EXPECT_FALSE(IsProcessRunning(0));
    // As a signed id this is -1, which kill takes as every process the caller may signal, and 0
    // means the caller's own group. Neither names a single process, so both must count as not
    // running.
    EXPECT_FALSE(IsProcessRunning(0xFFFFFFFFu));
}

TEST(FindProgramInPath, SearchesThePathLikeTheStarter)
{
    TempDir tmp;
    qxtest::WriteFile(tmp / "qx-tool", "#!/bin/sh\n", 0755);
    qxtest::WriteFile(tmp / "qx-data", "x\n", 0644);
    // The missing folder in front shows that the search goes on past it, and the temporary folder
    // comes before the system ones.
    ScopedEnv path("PATH", "/nonexistent:" + tmp.Path() + ":/usr/bin:/bin");
    EXPECT_EQ(FindProgramInPath("qx-tool").str(), tmp / "qx-tool");
    EXPECT_TRUE(FindProgramInPath("qx-data").IsEmpty());
    EXPECT_TRUE(FindProgramInPath("qx-missing").IsEmpty());
    // A name with a slash is not looked up in PATH but returned unchanged.
    EXPECT_EQ(FindProgramInPath("./relative/prog").str(), "./relative/prog");
}

TEST(GetProgramFile, IsTheRunningTestProgram)
{
    const std::filesystem::path self = GetProgramFile().str();
    EXPECT_TRUE(self.is_absolute());
    // canonical resolves the link in /proc to the real file, so GetProgramFile must return a path
    // without links too.
    EXPECT_EQ(self, std::filesystem::canonical("/proc/self/exe"));
}

TEST(HasLineBreakOrNul, FindsWhatOneLineCannotCarry)
{
    EXPECT_FALSE(HasLineBreakOrNul(CString("/opt/zeva/bin/ZEVA run 3")));
    EXPECT_FALSE(HasLineBreakOrNul(CString()));
    EXPECT_TRUE(HasLineBreakOrNul(CString("a\nb")));
    EXPECT_TRUE(HasLineBreakOrNul(CString("a\rb")));
    // The length 3 carries the NUL into the string; built from the bare literal, it would end
    // after "a" and hold nothing to find.
    EXPECT_TRUE(HasLineBreakOrNul(CString(std::string("a\0b", 3))));
}

} // namespace
