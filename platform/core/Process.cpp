/*
 * Starts child programs, waits for them, and lists, finds and ends processes through /proc and
 * signals. A started child is held in a shared record; a detached thread per child reaps it and
 * publishes its end there, and the handle functions read that record. Processes that were not
 * started here have no record: they are read from /proc and signalled through a pidfd, or by id
 * where pidfds are not available. Failures are mostly reported through the last error as well as
 * the return value.
 */
#include "platform/core/Process.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/core/Sync.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// A killed process may need a moment to be torn down by the kernel; this bounds the wait for it.
constexpr DWORD kKillSettleMs = 5000;

// ---- small POSIX helpers ---------------------------------------------------------------------
class Fd {
public:
    // Takes ownership of the descriptor; a negative number means none.
    explicit Fd(int fd = -1) : m_fd(fd) {}
    // Two owners would close the same number twice, and by the second time it may belong to
    // another file.
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { Reset(); }
    int Get() const { return m_fd; }
    // Closes the old descriptor before taking the new one, so it must not be given the number it
    // already holds.
    void Reset(int fd = -1)
    {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

int PidfdOpen(pid_t pid)
{
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    // Reports what a kernel without the call would report, so callers need only one fallback path.
    errno = ENOSYS;
    return -1;
#endif
}

int PidfdSendSignal(int pidfd, int sig)
{
#ifdef SYS_pidfd_send_signal
    return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, sig, nullptr, 0));
#else
    (void)pidfd, (void)sig;
    errno = ENOSYS;
    return -1;
#endif
}

// Answers a timeout for poll: -1 for no limit, 0 once the deadline has passed, and at most
// INT_MAX, so 3000000000 ms left becomes 2147483647.
int RemainingMs(Clock::time_point deadline, bool infinite)
{
    if (infinite) return -1;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, INT_MAX));
}

Clock::time_point DeadlineAfter(DWORD ms)
{
    // Uses the steady clock, so setting the system time neither shortens nor lengthens a wait.
    return Clock::now() + std::chrono::milliseconds(ms);
}

// Polls one descriptor for input until the deadline; true when it became readable.
bool PollReadable(int fd, DWORD timeoutMs)
{
    const bool infinite = timeoutMs == INFINITE;
    const auto deadline = DeadlineAfter(infinite ? 0 : timeoutMs);
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        const int n = ::poll(&p, 1, RemainingMs(deadline, infinite));
        if (n > 0) return true;
        if (n == 0) return false;
        // After an interrupting signal the time left is computed again from the fixed deadline, so
        // signals do not prolong the wait.
        if (errno != EINTR) return false;
    }
}

// A file below /proc can fail mid-read when its process ends (ESRCH): that is a failed read, never
// an exception (the stream library throws from its buffer when read() fails).
bool ReadTextFile(const std::string& path, std::string& out)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    out.clear();
    char buf[4096];
    for (;;) {
        // Reads up to end-of-file instead of asking for the size first, because files below /proc
        // commonly report a size of 0.
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            out.append(buf, static_cast<size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            ::close(fd);
            return false;
        }
    }
    ::close(fd);
    return true;
}

bool ReadLink(const std::string& path, std::string& out)
{
    std::string buf(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
        if (n < 0) return false;
        // readlink cuts a long target without saying so. Only a result shorter than the buffer is
        // known to be whole; a target of exactly 256 bytes therefore takes a second round with
        // 512.
        if (static_cast<size_t>(n) < buf.size()) {
            out.assign(buf.data(), static_cast<size_t>(n));
            return true;
        }
        buf.resize(buf.size() * 2);
    }
}

// Accepts digits only, which sorts out names in /proc such as "self". The range check after each
// digit keeps v from overflowing on long input, and "0" is refused at the end.
bool ParsePid(const char* text, pid_t& pid)
{
    if (!*text) return false;
    long long v = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        v = v * 10 + (*p - '0');
        if (v > INT_MAX) return false;
    }
    pid = static_cast<pid_t>(v);
    return pid > 0;
}

// Process ids are positive; 0 and "negative" ids would address process groups or everyone.
bool ValidPid(DWORD pid)
{
    // The upper bound matters for the cast to pid_t: 0xFFFFFFFF would become -1, which kill takes
    // as every process it may signal.
    return pid > 0 && pid <= static_cast<DWORD>(INT_MAX);
}

// ---- children and their waiters ---------------------------------------------------------------
// A child is also the object behind its process handle, so the general wait functions and
// CloseHandle serve it like any other waitable object.
struct ChildRecord : CKernelObject {
    pid_t pid = 0;
    // Guards done, statusKnown and status. pid is set before the waiter starts and does not change
    // afterwards.
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    bool statusKnown = false; // false when someone else reaped it (SIGCHLD ignored)
    int status = 0;
    bool signalled = false; // the same as done, for the wait functions (under the wait lock)

    // An ended process never goes back to unsignalled, and a wait consumes nothing.
    bool IsSignalled(const QxWaiter&) const override { return signalled; }
};

// Each child gets a thread that blocks in waitpid for exactly that child, so no other code's
// children are ever reaped and no child outlives its end as a zombie.
void StartWaiter(const std::shared_ptr<ChildRecord>& child)
{
    // The thread holds its own reference to the record, so the record outlives a closed handle or
    // a caller that has stopped waiting.
    std::thread([child] {
        int status = 0;
        pid_t r;
        do {
            r = ::waitpid(child->pid, &status, 0);
        } while (r < 0 && errno == EINTR);
        // Both views of the end change together: whoever saw one of them sees the other.
        std::lock_guard<std::mutex> w(CKernelObject::WaitLock());
        // The wait lock is taken before the child's lock; code that needs both must keep this
        // order or the two can deadlock.
        std::lock_guard<std::mutex> g(child->lock);
        child->done = true;
        // When waitpid fails, for example because the child was reaped elsewhere, done is still
        // set so that waiters return, but status means nothing.
        child->statusKnown = r == child->pid;
        child->status = status;
        child->signalled = true;
        child->ended.notify_all();
        child->StateChanged();
    }).detach();
}

// Tests done before sleeping, so an end that came earlier is not missed and a timeout of 0 merely
// asks. False means the time ran out.
bool WaitChild(ChildRecord& child, DWORD timeoutMs)
{
    std::unique_lock<std::mutex> g(child.lock);
    if (timeoutMs == INFINITE) {
        child.ended.wait(g, [&] { return child.done; });
        return true;
    }
    return child.ended.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] { return child.done; });
}

struct EndState {
    bool signaled = false;
    int signal = 0;
    int exitCode = 0;
};

// The caller holds child.lock. An exit with 3 gives exitCode 3; death by SIGKILL (9) gives signal
// 9 and exitCode 137, the shell's 128 + signal; an unknown status gives -1.
EndState DecodeStatus(const ChildRecord& child)
{
    EndState s;
    if (!child.statusKnown) {
        s.exitCode = -1;
    } else if (WIFSIGNALED(child.status)) {
        s.signaled = true;
        s.signal = WTERMSIG(child.status);
        s.exitCode = 128 + s.signal;
    } else if (WIFEXITED(child.status)) {
        s.exitCode = WEXITSTATUS(child.status);
    }
    return s;
}

// ---- handles ------------------------------------------------------------------------------------
HANDLE AddHandle(std::shared_ptr<ChildRecord> child)
{
    return QxRegisterHandle(std::move(child));
}

// The child behind a process handle; null with ERROR_INVALID_HANDLE for any other handle.
std::shared_ptr<ChildRecord> FindHandle(HANDLE h)
{
    return QxLookupHandleAs<ChildRecord>(h);
}

// ---- spawning -------------------------------------------------------------------------------------
struct FileActions {
    // Paired with the destructor so that the early returns in StartProcess release the actions
    // too.
    posix_spawn_file_actions_t fa;
    FileActions() { posix_spawn_file_actions_init(&fa); }
    ~FileActions() { posix_spawn_file_actions_destroy(&fa); }
};

struct SpawnAttr {
    posix_spawnattr_t attr;
    SpawnAttr() { posix_spawnattr_init(&attr); }
    ~SpawnAttr() { posix_spawnattr_destroy(&attr); }
};

bool HasNul(const CString& s)
{
    // Arguments and environment entries are passed as C strings, which would silently end at an
    // embedded NUL.
    return s.str().find('\0') != std::string::npos;
}

// The caller's environment with the additions applied (a name given replaces the caller's value).
bool BuildEnvironment(const std::vector<std::pair<CString, CString>>& additions,
                      std::vector<std::string>& out)
{
    // Checks every addition before writing to out. A name holding '=' would be split in the wrong
    // place: "A=B" with value "c" would read as A with value "B=c".
    for (const auto& [name, value] : additions) {
        if (name.IsEmpty() || name.Find('=') >= 0 || HasNul(name) || HasNul(value)) return false;
    }
    for (char** e = environ; e && *e; ++e) {
        const std::string_view entry(*e);
        const std::string_view name = entry.substr(0, entry.find('='));
        // Names match exactly, with case. Adding PATH with "/x" drops the inherited "PATH=/bin"
        // here, and "PATH=/x" is appended below, so the name does not appear with both values.
        const bool replaced = std::any_of(additions.begin(), additions.end(),
                                          [&](const auto& a) { return a.first.str() == name; });
        if (!replaced) out.emplace_back(entry);
    }
    for (const auto& [name, value] : additions)
        out.push_back(name.str() + "=" + value.str());
    return true;
}

// Fills both error forms and the last error. ENOTDIR is mapped apart because StartProcess uses it
// for an unusable working directory.
ProcessResult Failed(ProcessResult r, int err)
{
    r.error = err;
    r.win32Error = err == ENOTDIR ? static_cast<DWORD>(ERROR_DIRECTORY) : Win32ErrorFromErrno(err);
    SetLastError(r.win32Error);
    return r;
}

// Reads the child's output until it has ended (its pidfd turns readable) or the pipe closes;
// a grandchild that keeps the pipe open therefore cannot hold the caller. False on time-out.
bool ReadOutput(int pipeFd, int pidfd, bool infinite, Clock::time_point deadline, std::string& out)
{
    char buf[4096];
    bool childEnded = false;
    for (;;) {
        pollfd p[2] = {{pipeFd, POLLIN, 0}, {pidfd, POLLIN, 0}};
        // Once the child has ended, poll no longer waits: what is still in the pipe is read, and
        // the first empty poll ends the loop with true.
        const int timeout = childEnded ? 0 : RemainingMs(deadline, infinite);
        // Without a pidfd only the pipe is watched; reading then ends at end-of-file, an error or
        // the deadline.
        const int n = ::poll(p, pidfd >= 0 && !childEnded ? 2 : 1, timeout);
        if (n < 0) {
            if (errno == EINTR) continue;
            return true;
        }
        if (n == 0) return childEnded; // drained after the end, or timed out
        // A hang-up can arrive without data; the read then answers 0, which ends the loop as
        // complete.
        if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t got = ::read(pipeFd, buf, sizeof buf);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return true;
            out.append(buf, static_cast<size_t>(got));
        }
        if (pidfd >= 0 && !childEnded && (p[1].revents & POLLIN)) childEnded = true;
    }
}

} // namespace

// Checks all options first, then builds arguments, environment and file actions, spawns, and hands
// the child to its waiter thread. Without o.wait it returns right after that. A time-out sets
// timedOut and leaves the child running; nothing here kills it. With captured output the read end
// closes on return, so a child still writing after a time-out finds a pipe without a reader.
ProcessResult StartProcess(const std::vector<CString>& argv, const ProcessStartOptions& o)
{
    ProcessResult r;
    if (argv.empty() || argv[0].IsEmpty()) return Failed(r, EINVAL);
    if (std::any_of(argv.begin(), argv.end(), HasNul)) return Failed(r, EINVAL);
    // The pipe is read only inside this call, so capturing requires waiting, and standard output
    // cannot also go to a given descriptor.
    if (o.captureStdout && (!o.wait || o.stdoutFd >= 0)) return Failed(r, EINVAL);

    std::vector<char*> args;
    // The pointers lead into the caller's strings, which must stay unchanged until the spawn call
    // returns.
    for (const CString& a : argv)
        args.push_back(const_cast<char*>(a.GetString()));
    args.push_back(nullptr);

    std::vector<std::string> envStore;
    std::vector<char*> envp;
    char** env = environ;
    if (!o.environment.empty()) {
        if (!BuildEnvironment(o.environment, envStore)) return Failed(r, EINVAL);
        // Pointers are taken only once envStore is complete; adding a string later could move the
        // others and leave these dangling.
        for (std::string& e : envStore)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        env = envp.data();
    }

    // The child carries the actions out in the order they are added: directory, standard output,
    // standard input, inherited descriptor, then the closing of the rest. The closing must stay
    // last, or it would close descriptors still to be copied.
    FileActions fa;
    if (!o.workingDirectory.IsEmpty()) {
        struct stat st {};
        if (HasNul(o.workingDirectory)) return Failed(r, EINVAL);
        // Checked beforehand because the spawn call returns one error number without naming the
        // step that failed. ENOENT becomes ENOTDIR so that a missing directory is not taken for a
        // missing program.
        if (::stat(o.workingDirectory.GetString(), &st) != 0)
            return Failed(r, errno == ENOENT ? ENOTDIR : errno);
        if (!S_ISDIR(st.st_mode)) return Failed(r, ENOTDIR);
        posix_spawn_file_actions_addchdir_np(&fa.fa, o.workingDirectory.GetString());
    }
    Fd readEnd, writeEnd;
    if (o.captureStdout) {
        int fds[2];
        // Close-on-exec keeps the pipe out of programs that other threads start meanwhile; a stray
        // copy of the write end would hold back end-of-file. The copy made as the child's standard
        // output does not carry the flag.
        if (::pipe2(fds, O_CLOEXEC) != 0) return Failed(r, errno);
        readEnd.Reset(fds[0]);
        writeEnd.Reset(fds[1]);
        posix_spawn_file_actions_adddup2(&fa.fa, fds[1], STDOUT_FILENO);
    } else if (o.stdoutFd >= 0) {
        posix_spawn_file_actions_adddup2(&fa.fa, o.stdoutFd, STDOUT_FILENO);
    }
    if (o.stdinFd >= 0) posix_spawn_file_actions_adddup2(&fa.fa, o.stdinFd, STDIN_FILENO);
    // dup2 onto itself would leave the close-on-exec flag set: a copy elsewhere goes across instead.
    Fd inheritedCopy;
    if (o.inheritedFd >= 0) {
        int from = o.inheritedFd;
        if (from == kInheritedChildFd) {
            // Asking for a number above the target guarantees a different one. The copy must stay
            // open until the spawn call has returned, which is why its owner is declared outside
            // this block.
            inheritedCopy.Reset(::fcntl(from, F_DUPFD_CLOEXEC, kInheritedChildFd + 1));
            if (inheritedCopy.Get() < 0) return Failed(r, errno);
            from = inheritedCopy.Get();
        }
        posix_spawn_file_actions_adddup2(&fa.fa, from, kInheritedChildFd);
    }
    // Descriptors that some library left inheritable must not leak into the program.
    posix_spawn_file_actions_addclosefrom_np(&fa.fa,
                                             (o.inheritedFd >= 0 ? kInheritedChildFd : STDERR_FILENO) + 1);

    // The program starts with no blocked signals and default handlers, whatever this process uses.
    SpawnAttr attr;
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // The actions of SIGKILL and SIGSTOP cannot be changed, so they are left out of the set.
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    posix_spawnattr_setsigmask(&attr.attr, &none);
    posix_spawnattr_setsigdefault(&attr.attr, &all);
    posix_spawnattr_setflags(&attr.attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    // A name without '/' is searched for in PATH, as a shell does: "tool" is searched, "./tool" is
    // used as it stands.
    const bool search = argv[0].Find('/') < 0;
    const int err = search ? posix_spawnp(&pid, args[0], &fa.fa, &attr.attr, args.data(), env)
                           : posix_spawn(&pid, args[0], &fa.fa, &attr.attr, args.data(), env);
    // The spawn functions return the error number itself; errno is not consulted.
    if (err != 0) return Failed(r, err);
    // While this process held its own write end, the pipe could never report end-of-file.
    writeEnd.Reset();

    auto child = std::make_shared<ChildRecord>();
    child->pid = pid;
    // Opened before the waiter runs, so the id cannot have been reused yet.
    Fd pidfd(o.captureStdout ? PidfdOpen(pid) : -1);
    // Starting a thread can throw. Without its waiter nobody would reap the child, so it is killed
    // and reaped here and the call fails as a whole.
    try {
        StartWaiter(child);
    } catch (const std::exception&) {
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        return Failed(r, EAGAIN);
    }
    r.started = true;
    r.pid = pid;
    // With keepHandle the caller has to close the handle; otherwise the record goes once the
    // waiter and this call are done with it.
    if (o.keepHandle) r.hProcess = AddHandle(child);
    SetLastError(ERROR_SUCCESS);
    if (!o.wait) return r;

    const bool infinite = o.timeoutMs == INFINITE;
    // One deadline covers reading and waiting: with 1000 ms and 700 spent on output, 300 remain
    // for the child's end.
    const auto deadline = DeadlineAfter(infinite ? 0 : o.timeoutMs);
    if (o.captureStdout) {
        std::string out;
        const bool complete = ReadOutput(readEnd.Get(), pidfd.Get(), infinite, deadline, out);
        // Stored before the time-out check, so a timed-out call still delivers what was read up to
        // then.
        r.output = CString(std::move(out));
        if (!complete) {
            r.timedOut = true;
            return r;
        }
    }
    // The end of the output is not the end of the child, which may close its standard output
    // early, and the exit status is there only after the waiter has reaped it.
    if (!WaitChild(*child, infinite ? INFINITE : static_cast<DWORD>(RemainingMs(deadline, false)))) {
        r.timedOut = true;
        return r;
    }
    std::lock_guard<std::mutex> g(child->lock);
    const EndState s = DecodeStatus(*child);
    r.ended = true;
    r.signaled = s.signaled;
    r.termSignal = s.signal;
    r.exitCode = s.exitCode;
    return r;
}

DWORD WaitForProcess(HANDLE process, DWORD timeoutMs)
{
    const auto child = FindHandle(process);
    if (!child) return WAIT_FAILED;
    return WaitChild(*child, timeoutMs) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode)
{
    const auto child = FindHandle(process);
    if (!child || !exitCode) {
        // Set only for a valid handle, so that the lookup's own error is not overwritten.
        if (child) SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> g(child->lock);
    *exitCode = child->done ? static_cast<DWORD>(DecodeStatus(*child).exitCode) : STILL_ACTIVE;
    return TRUE;
}

// FALSE covers a wrong handle, a running child and a normal exit. Only an ended child writes
// *signal, with 0 when no signal ended it.
BOOL GetProcessTermSignal(HANDLE process, int* signal)
{
    const auto child = FindHandle(process);
    if (!child) return FALSE;
    std::lock_guard<std::mutex> g(child->lock);
    if (!child->done) return FALSE;
    const EndState s = DecodeStatus(*child);
    if (signal) *signal = s.signal;
    return s.signaled ? TRUE : FALSE;
}

DWORD GetProcessId(HANDLE process)
{
    const auto child = FindHandle(process);
    // Still answers after the child has ended, although the system may have given the id to
    // another process by then.
    return child ? static_cast<DWORD>(child->pid) : 0;
}

DWORD WaitForInputIdle(HANDLE process, DWORD)
{
    // Only checks the handle: it returns at once, and the timeout has no effect.
    return FindHandle(process) ? 0 : WAIT_FAILED;
}

BOOL CloseProcessHandle(HANDLE process)
{
    // Only process handles: an event or thread handle given here stays open.
    if (!FindHandle(process)) return FALSE;
    return CloseHandle(process);
}

bool IsProcessHandle(HANDLE process)
{
    // A failed lookup sets the last error; restoring it lets callers ask without losing an earlier
    // one.
    const DWORD saved = GetLastError();
    const bool found = FindHandle(process) != nullptr;
    SetLastError(saved);
    return found;
}

// ---- running processes ------------------------------------------------------------------------
namespace {

// Only an unreadable status file drops the process. Name and program path stay at their defaults
// when they cannot be read, as is common for the program link of another user's process.
bool ReadEntry(pid_t pid, ProcessEntry& e)
{
    const std::string dir = "/proc/" + std::to_string(pid);
    std::string status;
    if (!ReadTextFile(dir + "/status", status)) return false; // ended meanwhile
    e.pid = static_cast<DWORD>(pid);
    const size_t uidAt = status.find("\nUid:");
    // The offset 5 skips the line break and "Uid:", and strtoul skips the tab. The first number is
    // the real user id, the one getuid answers in FindProcessesByExe.
    if (uidAt != std::string::npos)
        e.uid = static_cast<uid_t>(std::strtoul(status.c_str() + uidAt + 5, nullptr, 10));
    std::string comm;
    if (ReadTextFile(dir + "/comm", comm)) {
        while (!comm.empty() && comm.back() == '\n')
            comm.pop_back();
        e.name = CString(std::move(comm));
    }
    std::string exe;
    if (ReadLink(dir + "/exe", exe)) {
        // The kernel marks a program file that is gone; an updater replacing it is the usual cause.
        static constexpr std::string_view kDeleted = " (deleted)";
        // A file name may truly end in " (deleted)", so the mark counts only if the file has no
        // links left. stat through the /proc link reaches the file even then. "/opt/a (deleted)"
        // then becomes "/opt/a".
        struct stat st {};
        if (exe.size() > kDeleted.size() &&
            exe.compare(exe.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0 &&
            ::stat((dir + "/exe").c_str(), &st) == 0 && st.st_nlink == 0) {
            exe.resize(exe.size() - kDeleted.size());
            e.exeDeleted = true;
        }
        e.exePath = CString(std::move(exe));
    }
    return true;
}

} // namespace

std::vector<ProcessEntry> ListProcesses()
{
    std::vector<ProcessEntry> list;
    DIR* d = ::opendir("/proc");
    if (!d) {
        SetLastErrorFromErrno();
        return list;
    }
    std::vector<pid_t> pids;
    while (const dirent* de = ::readdir(d)) {
        pid_t pid;
        if (ParsePid(de->d_name, pid)) pids.push_back(pid);
    }
    ::closedir(d);
    // Ids are collected first and read in ascending order; a process that ends in between is
    // simply left out.
    std::sort(pids.begin(), pids.end());
    for (pid_t pid : pids) {
        ProcessEntry e;
        if (ReadEntry(pid, e)) list.push_back(std::move(e));
    }
    return list;
}

std::vector<DWORD> FindProcessesByExe(const CString& exePath, bool sameUserOnly)
{
    std::vector<DWORD> found;
    if (exePath.IsEmpty()) return found;
    std::string wanted = exePath.str();
    // The links in /proc name the resolved file, so a path through a symbolic link would never
    // match. If the file is gone the given text is compared as it is, which can still find
    // processes running the deleted file.
    if (char* real = ::realpath(wanted.c_str(), nullptr)) {
        wanted = real;
        std::free(real);
    }
    const uid_t me = ::getuid();
    for (const ProcessEntry& e : ListProcesses()) {
        if (e.exePath.str() == wanted && (!sameUserOnly || e.uid == me)) found.push_back(e.pid);
    }
    return found;
}

bool IsProcessRunning(DWORD pid)
{
    if (!ValidPid(pid)) return false;
    std::string stat;
    if (!ReadTextFile("/proc/" + std::to_string(pid) + "/stat", stat) || stat.empty()) {
        // Signal 0 only tests for existence; EPERM means the process exists but may not be
        // signalled.
        return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
    }
    // The state follows the name, which is in parentheses and may itself hold any character.
    const size_t close = stat.rfind(')');
    // In "42 (a) b) S 1" the last ')' follows b, and two characters on stands the state S. Text
    // too short to hold a state counts as running.
    if (close == std::string::npos || close + 2 >= stat.size()) return true;
    const char state = stat[close + 2];
    // A zombie has ended and merely waits to be reaped, so it does not count as running.
    return state != 'Z' && state != 'X';
}

namespace {

// Without pidfds: signal by id and look at the state until it has gone or the time is up.
TerminateOutcome TerminateByPid(pid_t pid, DWORD waitMs)
{
    auto waitGone = [pid](DWORD ms) {
        const bool infinite = ms == INFINITE;
        const auto deadline = DeadlineAfter(infinite ? 0 : ms);
        for (;;) {
            // Looks before checking the time, so a wait of 0 still notices a process that has
            // already gone.
            if (!IsProcessRunning(static_cast<DWORD>(pid))) return true;
            if (!infinite && Clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };
    if (::kill(pid, SIGTERM) != 0) {
        if (errno == ESRCH) return TerminateOutcome::NotRunning;
        SetLastErrorFromErrno();
        return TerminateOutcome::Failed;
    }
    if (waitGone(waitMs)) return TerminateOutcome::Ended;
    if (::kill(pid, SIGKILL) != 0 && errno != ESRCH) {
        SetLastErrorFromErrno();
        return TerminateOutcome::Failed;
    }
    // The result is not used: Killed says that SIGKILL was needed, not that the end was seen.
    waitGone(kKillSettleMs);
    return TerminateOutcome::Killed;
}

} // namespace

// Asks with SIGTERM, waits up to waitMs, then uses SIGKILL. With INFINITE the second step comes
// only if the wait itself fails.
TerminateOutcome TerminateProcessGracefully(DWORD pid, DWORD waitMs)
{
    if (!ValidPid(pid) || !IsProcessRunning(pid)) return TerminateOutcome::NotRunning;
    const pid_t p = static_cast<pid_t>(pid);
    // A pidfd names this very process, so a recycled id can never receive the signals.
    Fd pidfd(PidfdOpen(p));
    if (pidfd.Get() < 0) {
        if (errno == ESRCH) return TerminateOutcome::NotRunning;
        // Any other failure, such as a kernel without pidfds, falls back to signalling by id.
        return TerminateByPid(p, waitMs);
    }
    if (PidfdSendSignal(pidfd.Get(), SIGTERM) != 0) {
        if (errno == ESRCH) return TerminateOutcome::NotRunning;
        if (errno == ENOSYS) return TerminateByPid(p, waitMs);
        SetLastErrorFromErrno();
        return TerminateOutcome::Failed;
    }
    // A pidfd turns readable when its process ends, even if its parent has not reaped it yet.
    if (PollReadable(pidfd.Get(), waitMs)) return TerminateOutcome::Ended;
    if (PidfdSendSignal(pidfd.Get(), SIGKILL) != 0 && errno != ESRCH) {
        SetLastErrorFromErrno();
        return TerminateOutcome::Failed;
    }
    PollReadable(pidfd.Get(), kKillSettleMs);
    return TerminateOutcome::Killed;
}

CString GetProgramFile()
{
    char path[4096];
    // One byte is kept back because readlink does not write the terminating NUL.
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return CString();
    path[n] = '\0';
    return CString(path);
}

bool HasLineBreakOrNul(const CString& text)
{
    // The length 3 is given because the string would otherwise end before its NUL character, and
    // NUL would not be searched for.
    return text.str().find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

CString FindProgramInPath(const CString& name)
{
    if (name.IsEmpty()) return CString();
    // A name with a '/' is returned unchecked; the file need not exist.
    if (name.Find('/') >= 0) return name;
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : "/bin:/usr/bin";
    size_t start = 0;
    for (;;) {
        const size_t end = dirs.find(':', start);
        std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // An empty entry in PATH means the current directory: the middle one of "/bin::/usr/bin"
        // gives "./name".
        if (dir.empty()) dir = ".";
        const std::string candidate = dir + "/" + name.str();
        struct stat st {};
        // Directories usually carry execute permission as well, so the test for a regular file is
        // needed beside access.
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0) {
            return CString(candidate);
        }
        if (end == std::string::npos) return CString();
        start = end + 1;
    }
}
