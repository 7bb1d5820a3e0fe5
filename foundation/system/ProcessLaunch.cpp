/*
 * Turns a launch record into a program to start, a target for the desktop's opener or a refusal
 * code, and carries the choice out. BuildLaunchCommand decides without starting anything;
 * LaunchProcess acts on the decision and writes the result, instance code and process handle back
 * into the record. RunLaunch adds the optional idle wait and the deletion of the record, and
 * serves both the direct and the threaded way of ExecuteProcess. Web and mail addresses opened by
 * themselves are checked here and go straight to ShellExecute.
 */
#include "foundation/system/ProcessLaunch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <mutex>

#include "foundation/files/PathHelpers.h"
#include "foundation/net/DefaultBrowser.h"
#include "foundation/system/ExceptionExt.h"
#include "foundation/system/ThreadPool.h"
#include "platform/core/DesktopEntry.h"
#include "platform/core/Process.h"
#include "platform/core/ProcessObject.h"
#include "platform/core/Shell.h"
#include "platform/core/Sync.h"

namespace {

constexpr int kShowNormal = 5;
constexpr int kInstanceSucceeded = 33; // ShellExecute answers above 32 on success
constexpr ULONG kDefaultMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;

// The browser lookup reads the settings store and asks the desktop; one launch at a time in the
// process does it, whichever module launches.
std::mutex& BrowserLock()
{
    return qx::ProcessObject<std::mutex, "foundation.browser-lookup">();
}

// Writes the executable flag only for a regular file, so callers set it beforehand. stat follows
// symbolic links, so a link to a program counts as a file.
bool IsRegularFile(const CString& path, bool* executable = nullptr)
{
    struct stat st {};
    if (path.IsEmpty() || ::stat(path.GetString(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (executable) *executable = ::access(path.GetString(), X_OK) == 0;
    return true;
}

bool IsFolder(const CString& path)
{
    struct stat st {};
    return !path.IsEmpty() && ::stat(path.GetString(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A URI scheme: a letter, then letters, digits, '+', '-' or '.', then ':' before any '/'.
bool HasScheme(const CString& text)
{
    const std::string& s = text.str();
    if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
    for (size_t i = 1; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == ':') return true;
        // A '/' ends the search here, so "data/x:1" has no scheme, while a bare file name such as
        // "a:b" does and is refused as a launch target. "./a:b" fails the first-letter test and
        // passes as a path.
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return false;
}

bool HasControlCharacter(const CString& text)
{
    // The cast keeps bytes from 0x80 up out of the control range; as signed chars they would be
    // negative and UTF-8 text would be refused.
    for (const char c : text.str())
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    return false;
}

LaunchCommand Refuse(int code)
{
    LaunchCommand c;
    c.instanceCode = code;
    return c;
}

LaunchCommand WebAddressCommand(const CString& address)
{
    CString browser;
    {
        // Held for the lookup only, not while the browser starts.
        std::lock_guard lk(BrowserLock());
        browser = GetDefaultBrowserPath(1);
    }
    LaunchCommand c;
    if (browser.IsEmpty() || browser[0] != '/') {
        // The lookup found no browser program and named the desktop's opener.
        c.kind = LaunchCommand::Opener;
        c.target = address;
        return c;
    }
    c.kind = LaunchCommand::Program;
    // The address is one argument of its own, so nothing in it is split into further arguments.
    c.argv = {browser, address};
    c.directory = GetFolderFromPath(browser);
    return c;
}

// Every code answered here is 32 or less, so callers testing for "above 32" see a failure. Errors
// not listed read as file not found.
int InstanceCodeFromErrno(int error)
{
    switch (error) {
    case ENOENT: return SE_ERR_FNF;
    case ENOTDIR: return SE_ERR_PNF;
    case EACCES:
    case EPERM: return SE_ERR_ACCESSDENIED;
    case ENOMEM:
    case EAGAIN: return SE_ERR_OOM;
    default: return SE_ERR_FNF;
    }
}

// Also called with null: launching a record again closes the earlier handle even if the new launch
// fails.
void KeepProcessHandle(TProcessLaunch& launch, HANDLE process)
{
    if (launch.m_hProcess) CloseHandle(launch.m_hProcess);
    launch.m_hProcess = process;
}

int RunLaunch(TProcessLaunch* launch)
{
    if (!launch) return -1;
    // Kept in a local because the record may be deleted before the return. With m_bDeleteWhenDone
    // at 1 the caller must not touch the record afterwards.
    const int result = LaunchProcess(launch);
    if (result == 1 && launch->m_bWaitForInputIdle == 1 && launch->m_hProcess)
        launch->m_dwIdleWaitResult = WaitForInputIdle(launch->m_hProcess, launch->m_dwIdleTimeout);
    if (launch->m_bDeleteWhenDone == 1) delete launch;
    return result;
}

} // namespace

// The instance code starts at 32, the highest value that still means failure, so a record never
// launched does not look successful.
TProcessLaunch::TProcessLaunch()
    : m_strVerb("open"), m_bDeleteWhenDone(0), m_bWaitForInputIdle(0), m_nLaunchResult(0),
      m_dwIdleTimeout(3000), m_dwIdleWaitResult(0), m_nInstanceCode(32), m_nShowCommand(kShowNormal),
      m_fMask(kDefaultMask), m_hProcess(nullptr), m_hMonitor(nullptr)
{}

TProcessLaunch::~TProcessLaunch()
{
    if (m_hProcess) CloseHandle(m_hProcess);
}

bool IsWebAddress(const CString& text)
{
    const CString lower = CString(text).MakeLower();
    return lower.Left(7) == "http://" || lower.Left(8) == "https://";
}

bool IsPlainMailAddress(const CString& text)
{
    int ats = 0;
    for (const char ch : text.str()) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c <= ' ' || c == 0x7F || c == '?' || c == '&' || c == '%') return false;
        if (c == '@') ++ats;
    }
    return ats == 1;
}

BOOL OpenWebPage(const CString& address)
{
    const CString trimmed = CString(address).Trim();
    // Trimming comes first, so a line end after the address does no harm, while one inside it is
    // refused.
    if (!IsWebAddress(trimmed) || HasControlCharacter(trimmed)) return FALSE;
    return reinterpret_cast<INT_PTR>(ShellExecute(nullptr, "open", trimmed, nullptr, nullptr, kShowNormal)) >
                   32
               ? TRUE
               : FALSE;
}

BOOL OpenMailAddress(const CString& address)
{
    const CString trimmed = CString(address).Trim();
    if (!IsPlainMailAddress(trimmed)) return FALSE;
    const CString target = "mailto:" + trimmed;
    return reinterpret_cast<INT_PTR>(ShellExecute(nullptr, "open", target, nullptr, nullptr, kShowNormal)) >
                   32
               ? TRUE
               : FALSE;
}

// The order of the tests matters: a web address also has a scheme, so it must be recognised before
// HasScheme refuses the rest. A refusal carries only its code.
LaunchCommand BuildLaunchCommand(const TProcessLaunch& launch)
{
    const CString& file = launch.m_strFile;
    if (file.IsEmpty()) return Refuse(SE_ERR_FNF);
    if (!launch.m_strVerb.IsEmpty() && launch.m_strVerb.CompareNoCase("open") != 0)
        return Refuse(SE_ERR_NOASSOC);
    if (HasControlCharacter(file)) return Refuse(SE_ERR_NOASSOC);
    if (IsWebAddress(file)) return WebAddressCommand(file);
    if (HasScheme(file)) return Refuse(SE_ERR_NOASSOC);

    // A relative path is found in the launch's folder, as the shell does.
    CString path = file;
    if (path.Find('/') < 0) {
        const CString found = FindProgramInPath(path);
        if (!found.IsEmpty()) path = found;
    }
    // Reached by a relative path or a bare name the program search did not find: "tools/x" with
    // the folder "/opt/a" becomes "/opt/a/tools/x". Without a folder the path stays relative to
    // the process's current directory.
    if (path[0] != '/' && !launch.m_strDirectory.IsEmpty()) {
        CString folder = launch.m_strDirectory;
        if (folder.Right(1) != "/") folder += "/";
        path = folder + path;
    }
    bool executable = false;
    if (!IsRegularFile(path, &executable)) return Refuse(IsFolder(path) ? SE_ERR_NOASSOC : SE_ERR_FNF);
    // A file without execute permission is treated as a document for the desktop's opener; the
    // launch's parameters are not passed on.
    if (!executable) {
        LaunchCommand c;
        c.kind = LaunchCommand::Opener;
        c.target = path;
        c.directory = launch.m_strDirectory;
        return c;
    }

    LaunchCommand c;
    c.kind = LaunchCommand::Program;
    c.argv.push_back(path);
    CString parameters = launch.m_strParameters;
    parameters.Trim();
    if (!parameters.IsEmpty()) {
        std::vector<CString> args;
        // Parameters that cannot be split refuse the whole launch instead of starting the program
        // with only some of them.
        if (!SplitExecLine(parameters, args)) return Refuse(SE_ERR_NOASSOC);
        c.argv.insert(c.argv.end(), args.begin(), args.end());
    }
    c.directory = launch.m_strDirectory;
    return c;
}

int LaunchProcess(TProcessLaunch* launch)
{
    if (!launch) return 0;
    // Must live until the opener call is over, since the info structure points into its strings.
    const LaunchCommand command = BuildLaunchCommand(*launch);
    const bool keep = (launch->m_fMask & SEE_MASK_NOCLOSEPROCESS) != 0;
    int result = 0;
    int code = command.instanceCode;
    HANDLE process = nullptr;
    if (command.kind == LaunchCommand::Program) {
        ProcessStartOptions options;
        options.workingDirectory = command.directory;
        options.keepHandle = keep;
        const ProcessResult r = StartProcess(command.argv, options);
        result = r.started ? 1 : 0;
        code = r.started ? kInstanceSucceeded : InstanceCodeFromErrno(r.error);
        process = r.hProcess;
    } else if (command.kind == LaunchCommand::Opener) {
        SHELLEXECUTEINFO info{};
        info.cbSize = 60;
        info.fMask = launch->m_fMask;
        info.lpVerb = "open";
        info.lpFile = command.target.GetString();
        info.lpDirectory = command.directory.IsEmpty() ? nullptr : command.directory.GetString();
        info.nShow = launch->m_nShowCommand;
        info.hMonitor = launch->m_hMonitor;
        result = ShellExecuteEx(&info) ? 1 : 0;
        code = static_cast<int>(reinterpret_cast<intptr_t>(info.hInstApp));
        process = keep ? info.hProcess : nullptr;
        // A handle the record's mask does not ask for is closed here, as nobody else would hold
        // it.
        if (!keep && info.hProcess) CloseHandle(info.hProcess);
    }
    // Written on every path: a refused command leaves result 0, its refusal code and no process
    // handle.
    launch->m_nLaunchResult = result;
    launch->m_nInstanceCode = code;
    KeepProcessHandle(*launch, process);
    return result;
}

UINT ExecuteProcessThread(LPVOID launch)
{
    InstallExceptionTranslator(QX_TASK_EXECUTE_PROCESS);
    return static_cast<UINT>(RunLaunch(static_cast<TProcessLaunch*>(launch)));
}

int ExecuteProcess(const CString& command, BOOL asynchronous)
{
    auto* launch = new (std::nothrow) TProcessLaunch;
    if (!launch) return 0;
    launch->m_strFile = command;
    // Only the asynchronous way waits for the program to become idle, on the worker and for the
    // record's default of 3000 ms at most.
    launch->m_bWaitForInputIdle = asynchronous;
    launch->m_bDeleteWhenDone = 1;
    if (asynchronous == 1) {
        // Answers 1 once the thread has started, which says nothing yet about the program. From
        // here RunLaunch deletes the record; only a failed thread start leaves that to this
        // function.
        if (BeginThreadWithAffinity(ExecuteProcessThread, launch, THREAD_PRIORITY_NORMAL)) return 1;
        delete launch;
        return 0;
    }
    // The calling thread keeps its own task name.
    return RunLaunch(launch);
}
