// Starting programs and looking at running processes.
//
// Programs are started with posix_spawn and an argument vector, never through a shell: every
// argument reaches the program exactly as given. Every started child is reaped by a waiter of its
// own, so nothing is left behind as a zombie whether or not anyone waits for it.
#pragma once

#include <sys/types.h>

#include <utility>
#include <vector>

#include "platform/core/String.h"
#include "platform/core/wintypes.h"

struct ProcessStartOptions {
    CString workingDirectory;                             // empty: the caller's
    std::vector<std::pair<CString, CString>> environment; // added to, or replacing, the caller's
    bool wait = false;                                    // wait for the end (up to timeoutMs)
    DWORD timeoutMs = INFINITE;                           // with wait
    bool captureStdout = false;                           // with wait: the child's output
    bool keepHandle = false;                              // return a process handle (close it)
    int stdinFd = -1;                                     // the child's stdin; -1: the caller's
    int stdoutFd = -1;                                    // the child's stdout; -1: the caller's
    int inheritedFd = -1; // handed to the child as its descriptor kInheritedChildFd; -1: none
};

// The descriptor number a started program finds ProcessStartOptions::inheritedFd under.
inline constexpr int kInheritedChildFd = 3;

struct ProcessResult {
    bool started = false; // the program runs (or ran)
    pid_t pid = 0;
    bool ended = false;        // it has ended (only known when waited for)
    bool timedOut = false;     // the wait ran out while it still ran
    bool signaled = false;     // it was ended by a signal, not by exiting
    int termSignal = 0;        // that signal
    int exitCode = 0;          // the exit status; 128 + the signal after a signal death
    int error = 0;             // errno when it could not be started
    DWORD win32Error = 0;      // the same as a Windows error number
    CString output;            // captured stdout
    HANDLE hProcess = nullptr; // with keepHandle: for WaitForProcess / GetExitCodeProcess
};

// Starts argv[0] (searched in PATH when it holds no '/') with argv as its arguments.
// Sets the last error to win32Error.
ProcessResult StartProcess(const std::vector<CString>& argv, const ProcessStartOptions& options = {});

// Process handles are handles of the synchronisation layer: WaitForSingleObject,
// WaitForMultipleObjects (with events, threads and other processes) and CloseHandle take them, and
// a process handle is signalled once the process has ended. A closed or unknown handle fails
// cleanly (WAIT_FAILED / FALSE with ERROR_INVALID_HANDLE).
DWORD WaitForProcess(HANDLE process, DWORD timeoutMs);
// STILL_ACTIVE while it runs; after a signal death 128 + the signal.
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
// TRUE and the signal when the process ended by a signal; FALSE otherwise.
BOOL GetProcessTermSignal(HANDLE process, int* signal);
DWORD GetProcessId(HANDLE process);
// There is no input-idle state to wait for: a running or ended process answers 0 at once.
DWORD WaitForInputIdle(HANDLE process, DWORD timeoutMs);
// CloseHandle for process handles only: any other kind of handle is refused and stays open.
BOOL CloseProcessHandle(HANDLE process);
// Whether a handle is an open process handle (the last error is left as it was).
bool IsProcessHandle(HANDLE process);

// ---- running processes ----------------------------------------------------------------------
struct ProcessEntry {
    DWORD pid = 0;
    CString exePath;         // the program file; empty when it cannot be read (another user's)
    bool exeDeleted = false; // the program file was removed or replaced since it started
    CString name;            // the kernel's short process name
    uid_t uid = 0;           // real user id
};

// Every process that can be seen in /proc, in ascending pid order.
std::vector<ProcessEntry> ListProcesses();
// The processes of this user (or of anyone, with sameUserOnly false) that run the given program
// file; symbolic links in the path are resolved first.
std::vector<DWORD> FindProcessesByExe(const CString& exePath, bool sameUserOnly = true);
// Running means existing and not yet ended (a zombie is not running).
bool IsProcessRunning(DWORD pid);

enum class TerminateOutcome {
    Failed,     // not allowed or not possible; the last error says why
    NotRunning, // there was no such process
    Ended,      // SIGTERM sufficed
    Killed,     // it outlived waitMs and was killed
};
// Asks the process to end with SIGTERM and kills it with SIGKILL when it has not ended after waitMs.
TerminateOutcome TerminateProcessGracefully(DWORD pid, DWORD waitMs);

// The path of a program as posix_spawnp would find it (a name with a '/' is returned as it is);
// empty when it is not found.
CString FindProgramInPath(const CString& name);

// The running program's file (the target of /proc/self/exe); empty when it cannot be read.
CString GetProgramFile();

// Whether a text holds CR, LF or NUL: what one line of a command or an entry file cannot carry.
bool HasLineBreakOrNul(const CString& text);
