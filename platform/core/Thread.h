// Threads of the Windows form on POSIX threads: start with priority, affinity and a start-suspended
// latch, thread handles that can be waited on, CPU times, and the thread's task name.
//
// Priorities become nice values of the thread (relative to the process's nice value at start);
// real-time scheduling is never used, and a raise the system does not permit is silently skipped.
#pragma once

#include <cstddef>

#include "platform/core/Sync.h"

#define THREAD_PRIORITY_IDLE (-15)
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_TIME_CRITICAL 15
#define THREAD_PRIORITY_ERROR_RETURN 0x7FFFFFFF

#define CREATE_SUSPENDED 0x00000004u
#define STACK_SIZE_PARAM_IS_A_RESERVATION 0x00010000u

using PDWORD_PTR = DWORD_PTR*;
using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID);
using AFX_THREADPROC = UINT (*)(LPVOID);

// How a thread starts. A zero affinity, or one with no processor the process may use, leaves the
// thread on every processor of the process.
struct QxThreadStart {
    LPTHREAD_START_ROUTINE proc = nullptr;
    LPVOID param = nullptr;
    int priority = THREAD_PRIORITY_NORMAL;
    DWORD_PTR affinity = 0;
    bool suspended = false;
    SIZE_T stackSize = 0;
};

// Starts a thread; returns its handle (NULL on failure, with the last error set) and, when asked,
// its id (the kernel thread id, as GetCurrentThreadId answers inside it).
HANDLE QxBeginThread(const QxThreadStart& start, DWORD* threadId = nullptr);

extern "C" {
HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize, LPTHREAD_START_ROUTINE proc,
                    LPVOID param, DWORD flags, LPDWORD threadId);
uintptr_t _beginthreadex(void* security, unsigned stackSize, unsigned (*proc)(void*), void* param,
                         unsigned flags, unsigned* threadId);
// Returns the previous suspend count, or (DWORD)-1 for a handle that is not a thread.
DWORD ResumeThread(HANDLE thread);
BOOL SetThreadPriority(HANDLE thread, int priority);
int GetThreadPriority(HANDLE thread);
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);

DWORD GetCurrentThreadId();
DWORD GetCurrentProcessId();
// Pseudo handles that stand for the calling thread and process; they need no CloseHandle.
HANDLE GetCurrentThread();
HANDLE GetCurrentProcess();

// The mask is cut to the processors of the process; a mask with none of them fails with
// ERROR_INVALID_PARAMETER and leaves the thread as it was. Returns the previous mask, 0 on failure.
DWORD_PTR SetThreadAffinityMask(HANDLE thread, DWORD_PTR mask);
BOOL GetProcessAffinityMask(HANDLE process, PDWORD_PTR processMask, PDWORD_PTR systemMask);

// Times in 100-nanosecond units; creation and exit times as wall-clock FILETIMEs. The processor
// time is reported whole as user time (the thread clock does not split it).
BOOL GetThreadTimes(HANDLE thread, LPFILETIME creation, LPFILETIME exit, LPFILETIME kernel, LPFILETIME user);
BOOL GetProcessTimes(HANDLE process, LPFILETIME creation, LPFILETIME exit, LPFILETIME kernel,
                     LPFILETIME user);
}

// ---- the thread's task name and stack, readable from a signal handler -----------------------------
constexpr size_t kThreadTaskNameSize = 128;
// Copies the name (cut to kThreadTaskNameSize - 1 bytes); null clears it.
void SetThreadTaskName(LPCSTR name);
// The calling thread's task name; never null. Async-signal-safe.
LPCSTR GetThreadTaskName();

struct QxStackBounds {
    uintptr_t low = 0;  // lowest usable address
    uintptr_t high = 0; // one past the highest address (the stack base)
    size_t guardSize = 0;
};
// Records the calling thread's stack bounds; threads started here do it themselves.
void RecordThreadStackBounds();
// The bounds recorded for the calling thread, zeros when none were. Async-signal-safe.
QxStackBounds GetThreadStackBounds();

// ---- MFC thread object ---------------------------------------------------------------------------
class CWinThread {
public:
    CWinThread(AFX_THREADPROC proc, LPVOID param);
    virtual ~CWinThread();
    CWinThread(const CWinThread&) = delete;
    CWinThread& operator=(const CWinThread&) = delete;

    BOOL CreateThread(DWORD flags = 0, UINT stackSize = 0, LPSECURITY_ATTRIBUTES attributes = nullptr,
                      int priority = THREAD_PRIORITY_NORMAL);
    DWORD ResumeThread();
    BOOL SetThreadPriority(int priority);
    int GetThreadPriority();
    operator HANDLE() const { return m_hThread; }

    HANDLE m_hThread = nullptr;
    DWORD m_nThreadID = 0;
    // When TRUE the object deletes itself as its thread ends; set it FALSE (with CREATE_SUSPENDED)
    // to keep the handle for waiting.
    BOOL m_bAutoDelete = TRUE;
    AFX_THREADPROC m_pfnThreadProc;
    LPVOID m_pThreadParams;

private:
    static DWORD Run(LPVOID self);
};

CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority = THREAD_PRIORITY_NORMAL,
                           UINT stackSize = 0, DWORD flags = 0, LPSECURITY_ATTRIBUTES attributes = nullptr);

// The engine a thread works for, or null. The engine servers keep behind it what must not mix
// between engines (their random generators): while a thread trains one engine, it and every call
// it makes into another module use that engine's. One slot per thread for the whole process.
void* QxSetThreadEngine(void* engine); // answers the one before
void* QxGetThreadEngine();
