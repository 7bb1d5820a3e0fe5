/*
 * Runs Windows-style threads on detached POSIX threads, each described by a ThreadObject that its
 * handle and the running thread share. QxBeginThread registers the object, starts ThreadMain and
 * waits until the new thread has published its kernel id. ThreadMain then holds on the same
 * condition variable until the suspend count is zero, runs the routine and records the results
 * before it signals the object. Functions that take a thread handle resolve it to a ThreadRef
 * first and touch the object's changing state under the shared wait lock. CWinThread is a layer
 * over this, and thread-local slots keep the task name, stack bounds and engine pointer.
 */
#include "platform/core/Thread.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <utility>

#include "platform/core/Crash.h"

namespace {

// Read by the crash handler: plain data in the initial TLS block, so reading it never allocates.
struct ThreadCrashState {
    char taskName[kThreadTaskNameSize];
    uintptr_t stackLow;
    uintptr_t stackHigh;
    size_t guardSize;
};
thread_local ThreadCrashState t_crashState __attribute__((tls_model("initial-exec")));
thread_local pid_t t_tid __attribute__((tls_model("initial-exec"))) = 0;

constexpr uint64_t kFileTimeUnixEpoch = 116444736000000000ull; // 1601 → 1970 in 100 ns units

FILETIME ToFileTime(uint64_t v)
{
    return {static_cast<DWORD>(v), static_cast<DWORD>(v >> 32)};
}

uint64_t Ticks100ns(const timespec& ts)
{
    // One second is 10,000,000 units, and the division drops what is below 100 ns: 2 s and 350 ns
    // give 20,000,003.
    return static_cast<uint64_t>(ts.tv_sec) * 10000000ull + static_cast<uint64_t>(ts.tv_nsec) / 100u;
}

uint64_t ClockTicks(clockid_t clock)
{
    timespec ts{};
    // A clock that cannot be read counts as 0, so callers get a zero time and no error.
    if (clock_gettime(clock, &ts) != 0) return 0;
    return Ticks100ns(ts);
}

FILETIME WallNow()
{
    return ToFileTime(ClockTicks(CLOCK_REALTIME) + kFileTimeUnixEpoch);
}

// ---- priorities --------------------------------------------------------------------------------
struct NiceStep {
    int priority;
    int niceOffset; // from the process's nice value at start
};
constexpr NiceStep kNiceSteps[] = {
    {THREAD_PRIORITY_IDLE, 39}, // always the lowest nice value the system has
    {THREAD_PRIORITY_LOWEST, 10},   {THREAD_PRIORITY_BELOW_NORMAL, 5},
    {THREAD_PRIORITY_NORMAL, 0},    {THREAD_PRIORITY_ABOVE_NORMAL, -5},
    {THREAD_PRIORITY_HIGHEST, -10}, {THREAD_PRIORITY_TIME_CRITICAL, -15},
};

const NiceStep* FindNiceStep(int priority)
{
    for (const auto& s : kNiceSteps)
        if (s.priority == priority) return &s;
    return nullptr;
}

int BaseNice()
{
    static const int base = [] {
        // -1 is a valid nice value as well as the failure result, so only errno, cleared
        // beforehand, tells the two apart.
        errno = 0;
        const int n = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
        return errno == 0 ? n : 0;
    }();
    return base;
}

// A raise the system refuses is skipped: the thread keeps the value it has.
void ApplyNice(pid_t tid, int priority)
{
    const NiceStep* s = FindNiceStep(priority);
    if (!s) return;
    // With a base of 0, TIME_CRITICAL gives -15 and IDLE gives 39, cut to 19. The offset of 39
    // reaches 19 even from a base of -20, which is why IDLE always ends up lowest.
    const int nice = std::clamp(BaseNice() + s->niceOffset, -20, 19);
    // On Linux, PRIO_PROCESS with a kernel thread id changes that one thread and not the whole
    // process.
    setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice);
}

// ---- affinity ----------------------------------------------------------------------------------
constexpr int kMaskBits = 64;

DWORD_PTR MaskFromSet(const cpu_set_t& set)
{
    DWORD_PTR mask = 0;
    // Processors numbered 64 and above have no bit in the mask and are left out.
    for (int i = 0; i < kMaskBits; ++i)
        if (CPU_ISSET(i, &set)) mask |= DWORD_PTR{1} << i;
    return mask;
}

cpu_set_t SetFromMask(DWORD_PTR mask)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int i = 0; i < kMaskBits; ++i)
        if (mask & (DWORD_PTR{1} << i)) CPU_SET(i, &set);
    return set;
}

// The processors the process was given when it started (the main thread's set then).
DWORD_PTR ProcessMask()
{
    static const DWORD_PTR mask = [] {
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(getpid(), sizeof set, &set) != 0) return DWORD_PTR{1};
        return MaskFromSet(set);
    }();
    return mask;
}

DWORD_PTR SystemMask()
{
    const long n = std::clamp(sysconf(_SC_NPROCESSORS_CONF), 1L, static_cast<long>(kMaskBits));
    // Shifting a 64-bit value by 64 is undefined, so the full mask is a case of its own. Four
    // processors give 0xF.
    return n == kMaskBits ? ~DWORD_PTR{0} : (DWORD_PTR{1} << n) - 1;
}

// Pins `tid` to mask ∩ process mask; false (thread unchanged) when that is empty.
bool ApplyAffinity(pid_t tid, DWORD_PTR mask, DWORD_PTR* previous)
{
    // Mask 0b1100 in a process allowed 0b0111 pins the thread to 0b0100; mask 0b1000 leaves
    // nothing and fails.
    mask &= ProcessMask();
    if (mask == 0) return false;
    if (previous) {
        cpu_set_t old;
        CPU_ZERO(&old);
        // The old set has to be read before the new one replaces it; if that read fails, the
        // thread is not moved.
        if (sched_getaffinity(tid, sizeof old, &old) != 0) return false;
        *previous = MaskFromSet(old);
    }
    const cpu_set_t set = SetFromMask(mask);
    return sched_setaffinity(tid, sizeof set, &set) == 0;
}

FILETIME g_processCreation = WallNow();
// Forces both cached values to be read at load. Read on first use instead, they could pick up a
// nice value or affinity that the main thread had been given in the meantime.
[[maybe_unused]] const DWORD_PTR g_processMaskAtLoad = (BaseNice(), ProcessMask());

// A forked child is a new thread with a new id.
[[maybe_unused]] const int g_atfork = pthread_atfork(nullptr, nullptr, [] { t_tid = 0; });

// ---- the thread object -------------------------------------------------------------------------
class ThreadObject : public CKernelObject {
public:
    // m_ended is never reset, so a finished thread stays signalled for every later wait.
    bool IsSignalled(const QxWaiter&) const override { return m_ended; }

    // Set before the thread starts.
    LPTHREAD_START_ROUTINE m_proc = nullptr;
    LPVOID m_param = nullptr;
    DWORD_PTR m_affinity = 0;

    // Guarded by WaitLock.
    pthread_t m_pthread{};
    pid_t m_tid = 0;
    bool m_published = false;
    bool m_ended = false;
    DWORD m_exitCode = STILL_ACTIVE;
    DWORD m_suspendCount = 0;
    int m_priority = THREAD_PRIORITY_NORMAL;
    uint64_t m_cpuAtEnd = 0;
    FILETIME m_creation{};
    FILETIME m_exit{};
    // Two different conditions share this variable, m_published for the creator and m_suspendCount
    // for the thread itself, so wake-ups use notify_all and each side tests its own predicate.
    std::condition_variable m_latch; // start-up hand-over and the suspend latch
};

thread_local ThreadObject* t_self = nullptr; // the calling thread's object, when started here
thread_local int t_priorityWithoutObject = THREAD_PRIORITY_NORMAL;

void* ThreadMain(void* arg)
{
    auto* handOver = static_cast<std::shared_ptr<ThreadObject>*>(arg);
    // The thread takes its own reference and frees the heap carrier. The object therefore outlives
    // a CloseHandle made while the thread still runs.
    const std::shared_ptr<ThreadObject> self = std::move(*handOver);
    delete handOver;
    t_self = self.get();
    PrepareThreadForCrashCapture();
    const pid_t tid = static_cast<pid_t>(GetCurrentThreadId());
    {
        std::unique_lock lk(CKernelObject::WaitLock());
        // Priority and affinity are applied before m_published is set, so they have been dealt
        // with before the creator gets its handle back. The result of ApplyAffinity is ignored
        // here: a mask with no usable processor does not stop the start.
        ApplyNice(tid, self->m_priority);
        if (self->m_affinity) ApplyAffinity(tid, self->m_affinity, nullptr);
        self->m_tid = tid;
        self->m_creation = WallNow();
        self->m_published = true;
        self->m_latch.notify_all();
        // Waiting releases the lock, which lets the creator see m_published. A thread started
        // suspended stops here, with its id known but its routine not yet entered.
        self->m_latch.wait(lk, [&] { return self->m_suspendCount == 0; });
    }
    const DWORD code = self->m_proc(self->m_param);
    // Read by the thread itself while its CPU clock still exists; GetThreadTimes uses this stored
    // value after the end.
    const uint64_t cpu = ClockTicks(CLOCK_THREAD_CPUTIME_ID);
    {
        std::lock_guard lk(CKernelObject::WaitLock());
        self->m_exitCode = code;
        self->m_cpuAtEnd = cpu;
        self->m_exit = WallNow();
        // Exit code, CPU time and exit time are stored under the same lock before the object is
        // signalled, so a woken waiter that asks for them gets the final values.
        self->m_ended = true;
        self->StateChanged();
    }
    // Cleared while `self` still holds the object, so the raw pointer never dangles.
    t_self = nullptr;
    return nullptr;
}

// A thread handle or the calling thread's pseudo handle.
struct ThreadRef {
    std::shared_ptr<ThreadObject> keep;
    ThreadObject* object = nullptr; // null for a calling thread not started here
    bool self = false;
};

bool ResolveThread(HANDLE h, ThreadRef& r)
{
    // The pseudo handle is not in the handle table and must be caught before the lookup. Success
    // with a null object is possible here, so callers have to check r.object.
    if (h == GetCurrentThread()) {
        r.self = true;
        r.object = t_self;
        return true;
    }
    r.keep = QxLookupHandleAs<ThreadObject>(h);
    r.object = r.keep.get();
    return r.object != nullptr;
}

} // namespace

// ---- starting ----------------------------------------------------------------------------------

HANDLE QxBeginThread(const QxThreadStart& start, DWORD* threadId)
{
    if (!start.proc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto object = std::make_shared<ThreadObject>();
    object->m_proc = start.proc;
    object->m_param = start.param;
    object->m_affinity = start.affinity;
    // An unknown priority quietly becomes normal here, whereas SetThreadPriority rejects it.
    object->m_priority = FindNiceStep(start.priority) ? start.priority : THREAD_PRIORITY_NORMAL;
    object->m_suspendCount = start.suspended ? 1 : 0;

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // Nobody joins these threads; their end is observed through the handle, and the system
    // reclaims the stack by itself.
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    // The Windows form's size only ever enlarges the default stack.
    size_t defaultSize = 0;
    pthread_attr_getstacksize(&attr, &defaultSize);
    if (start.stackSize > defaultSize) {
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        // Rounded up to whole pages: with 4096-byte pages, a request of 8,388,609 bytes becomes
        // 8,392,704.
        pthread_attr_setstacksize(&attr, (start.stackSize + page - 1) / page * page);
    }

    // Registered before the thread exists, so a full table leaves no running thread to undo.
    HANDLE h = QxRegisterHandle(object);
    if (!h) {
        pthread_attr_destroy(&attr);
        return nullptr;
    }
    // The new thread owns this copy once pthread_create succeeds. If it fails, ThreadMain never
    // runs and the copy is freed below.
    auto* handOver = new std::shared_ptr<ThreadObject>(object);
    pthread_t pt;
    const int rc = pthread_create(&pt, &attr, ThreadMain, handOver);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        delete handOver;
        CloseHandle(h);
        SetLastError(rc == EAGAIN ? ERROR_NOT_ENOUGH_MEMORY : Win32ErrorFromErrno(rc));
        return nullptr;
    }
    pid_t tid;
    {
        std::unique_lock lk(CKernelObject::WaitLock());
        object->m_pthread = pt;
        // Returns for suspended threads too, because publishing comes before the suspend wait.
        // From here on m_tid is valid for every function that takes the handle.
        object->m_latch.wait(lk, [&] { return object->m_published; });
        tid = object->m_tid;
    }
    if (threadId) *threadId = static_cast<DWORD>(tid);
    return h;
}

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T stackSize, LPTHREAD_START_ROUTINE proc, LPVOID param,
                    DWORD flags, LPDWORD threadId)
{
    QxThreadStart s;
    s.proc = proc;
    s.param = param;
    s.stackSize = stackSize;
    // This is the only flag looked at; other bits are ignored without an error.
    s.suspended = (flags & CREATE_SUSPENDED) != 0;
    return QxBeginThread(s, threadId);
}

uintptr_t _beginthreadex(void*, unsigned stackSize, unsigned (*proc)(void*), void* param, unsigned flags,
                         unsigned* threadId)
{
    DWORD id = 0;
    HANDLE h = CreateThread(nullptr, stackSize, proc, param, flags, &id);
    // On failure the id is written as 0 and the function returns 0.
    if (threadId) *threadId = id;
    return reinterpret_cast<uintptr_t>(h);
}

DWORD ResumeThread(HANDLE thread)
{
    ThreadRef r;
    if (!ResolveThread(thread, r)) return static_cast<DWORD>(-1);
    if (!r.object) return 0; // the calling thread runs
    std::lock_guard lk(CKernelObject::WaitLock());
    const DWORD previous = r.object->m_suspendCount;
    // The count stops at zero. Resuming a thread started suspended returns 1 and releases it; a
    // second call returns 0 and does nothing.
    if (previous > 0 && --r.object->m_suspendCount == 0) r.object->m_latch.notify_all();
    return previous;
}

BOOL SetThreadPriority(HANDLE thread, int priority)
{
    ThreadRef r;
    if (!ResolveThread(thread, r)) return FALSE;
    if (!FindNiceStep(priority)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A thread not started here, such as the main thread, has no object, so its priority is
    // remembered in a thread-local variable.
    if (!r.object) {
        ApplyNice(static_cast<pid_t>(GetCurrentThreadId()), priority);
        t_priorityWithoutObject = priority;
        return TRUE;
    }
    std::lock_guard lk(CKernelObject::WaitLock());
    // Once a thread has ended, the kernel may give its id to another thread. m_ended changes only
    // under this lock, so the id tested here still belongs to this thread during the call.
    if (!r.object->m_ended) ApplyNice(r.object->m_tid, priority);
    r.object->m_priority = priority;
    return TRUE;
}

int GetThreadPriority(HANDLE thread)
{
    ThreadRef r;
    if (!ResolveThread(thread, r)) return THREAD_PRIORITY_ERROR_RETURN;
    if (!r.object) return t_priorityWithoutObject;
    std::lock_guard lk(CKernelObject::WaitLock());
    return r.object->m_priority;
}

BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode)
{
    ThreadRef r;
    if (!ResolveThread(thread, r)) return FALSE;
    if (!exitCode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!r.object) {
        *exitCode = STILL_ACTIVE;
        return TRUE;
    }
    std::lock_guard lk(CKernelObject::WaitLock());
    *exitCode = r.object->m_exitCode;
    return TRUE;
}

DWORD GetCurrentThreadId()
{
    // The kernel id is cached to save a system call each time; 0 means not asked yet, and the fork
    // handler resets it to that in a child.
    if (t_tid == 0) t_tid = static_cast<pid_t>(syscall(SYS_gettid));
    return static_cast<DWORD>(t_tid);
}

DWORD GetCurrentProcessId()
{
    return static_cast<DWORD>(getpid());
}
HANDLE GetCurrentThread()
{
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2));
}
HANDLE GetCurrentProcess()
{
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));
}

DWORD_PTR SetThreadAffinityMask(HANDLE thread, DWORD_PTR mask)
{
    ThreadRef r;
    if (!ResolveThread(thread, r)) return 0;
    // Checked before ApplyAffinity, which returns the same false for an empty mask as for a failed
    // system call, so that this case gets its own error code.
    if ((mask & ProcessMask()) == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    DWORD_PTR previous = 0;
    bool ok;
    if (!r.object) {
        ok = ApplyAffinity(static_cast<pid_t>(GetCurrentThreadId()), mask, &previous);
    } else {
        std::lock_guard lk(CKernelObject::WaitLock());
        // The lock keeps the thread from ending between the test and the call, so the mask cannot
        // land on a reused id.
        ok = !r.object->m_ended && ApplyAffinity(r.object->m_tid, mask, &previous);
    }
    if (!ok) {
        SetLastErrorFromErrno();
        return 0;
    }
    return previous;
}

BOOL GetProcessAffinityMask(HANDLE process, PDWORD_PTR processMask, PDWORD_PTR systemMask)
{
    // Only the pseudo handle of the current process is accepted.
    if (process != GetCurrentProcess()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!processMask || !systemMask) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *processMask = ProcessMask();
    *systemMask = SystemMask();
    return TRUE;
}

BOOL GetThreadTimes(HANDLE thread, LPFILETIME creation, LPFILETIME exit, LPFILETIME kernel, LPFILETIME user)
{
    ThreadRef r;
    if (!ResolveThread(thread, r)) return FALSE;
    if (!creation || !exit || !kernel || !user) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *kernel = ToFileTime(0);
    *exit = ToFileTime(0);
    // No start time is kept for a thread without an object, so the process's creation time stands
    // in for it.
    if (!r.object) {
        *creation = g_processCreation;
        *user = ToFileTime(ClockTicks(CLOCK_THREAD_CPUTIME_ID));
        return TRUE;
    }
    std::lock_guard lk(CKernelObject::WaitLock());
    ThreadObject& t = *r.object;
    *creation = t.m_creation;
    if (t.m_ended) {
        *exit = t.m_exit;
        *user = ToFileTime(t.m_cpuAtEnd);
        return TRUE;
    }
    // The thread cannot end while the lock is held, so its clock stays valid.
    clockid_t clock;
    if (pthread_getcpuclockid(t.m_pthread, &clock) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *user = ToFileTime(ClockTicks(clock));
    return TRUE;
}

BOOL GetProcessTimes(HANDLE process, LPFILETIME creation, LPFILETIME exit, LPFILETIME kernel, LPFILETIME user)
{
    if (process != GetCurrentProcess()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!creation || !exit || !kernel || !user) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *creation = g_processCreation;
    *exit = ToFileTime(0);
    *kernel = ToFileTime(0);
    *user = ToFileTime(ClockTicks(CLOCK_PROCESS_CPUTIME_ID));
    return TRUE;
}

// ---- task name and stack -----------------------------------------------------------------------

void SetThreadTaskName(LPCSTR name)
{
    char* out = t_crashState.taskName;
    size_t n = 0;
    // The test on n + 1 keeps one byte for the terminator, so at most 127 bytes are copied. With a
    // null name n stays 0 and the terminator alone clears the old name.
    if (name)
        while (n + 1 < kThreadTaskNameSize && name[n])
            out[n] = name[n], ++n;
    out[n] = '\0';
}

LPCSTR GetThreadTaskName()
{
    return t_crashState.taskName;
}

void RecordThreadStackBounds()
{
    pthread_attr_t attr;
    // On failure the bounds recorded earlier, or zeros, stay in place.
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return;
    void* addr = nullptr;
    size_t size = 0, guard = 0;
    if (pthread_attr_getstack(&attr, &addr, &size) == 0) {
        pthread_attr_getguardsize(&attr, &guard);
        t_crashState.stackLow = reinterpret_cast<uintptr_t>(addr);
        // pthread_attr_getstack gives the lowest address, so adding the size yields the end one
        // past the top.
        t_crashState.stackHigh = reinterpret_cast<uintptr_t>(addr) + size;
        t_crashState.guardSize = guard;
    }
    pthread_attr_destroy(&attr);
}

QxStackBounds GetThreadStackBounds()
{
    QxStackBounds b;
    b.low = t_crashState.stackLow;
    b.high = t_crashState.stackHigh;
    b.guardSize = t_crashState.guardSize;
    return b;
}

// ---- CWinThread --------------------------------------------------------------------------------

CWinThread::CWinThread(AFX_THREADPROC proc, LPVOID param) : m_pfnThreadProc(proc), m_pThreadParams(param) {}

CWinThread::~CWinThread()
{
    // This may run on the thread itself, through Run. Closing the handle there is fine, as
    // ThreadMain still holds its own reference to the object.
    if (m_hThread) CloseHandle(m_hThread);
}

BOOL CWinThread::CreateThread(DWORD flags, UINT stackSize, LPSECURITY_ATTRIBUTES, int priority)
{
    // Started held, so the members are filled in before the thread can end and delete the object.
    QxThreadStart s;
    s.proc = &CWinThread::Run;
    s.param = this;
    s.priority = priority;
    s.suspended = true;
    s.stackSize = stackSize;
    DWORD id = 0;
    HANDLE h = QxBeginThread(s, &id);
    if (!h) return FALSE;
    m_hThread = h;
    m_nThreadID = id;
    // After this call an auto-deleting object may already be gone, so no member may be touched any
    // more; hence the local `h`.
    if (!(flags & CREATE_SUSPENDED)) ::ResumeThread(h);
    return TRUE;
}

DWORD CWinThread::ResumeThread()
{
    return ::ResumeThread(m_hThread);
}
BOOL CWinThread::SetThreadPriority(int priority)
{
    return ::SetThreadPriority(m_hThread, priority);
}
int CWinThread::GetThreadPriority()
{
    return ::GetThreadPriority(m_hThread);
}

DWORD CWinThread::Run(LPVOID self)
{
    auto* t = static_cast<CWinThread*>(self);
    const UINT code = t->m_pfnThreadProc(t->m_pThreadParams);
    // The exit code was copied to a local first, because `t` cannot be read after this. With
    // m_bAutoDelete FALSE the object is left for its owner to delete.
    if (t->m_bAutoDelete) delete t;
    return code;
}

CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority, UINT stackSize, DWORD flags,
                           LPSECURITY_ATTRIBUTES attributes)
{
    auto* t = new CWinThread(proc, param);
    if (!t->CreateThread(flags, stackSize, attributes, priority)) {
        // No thread was started, so Run will never delete the object.
        delete t;
        return nullptr;
    }
    // Without CREATE_SUSPENDED, a short thread may have deleted the object before the caller uses
    // this pointer. A caller that needs it starts the thread suspended and clears m_bAutoDelete
    // before resuming.
    return t;
}

namespace {
thread_local void* t_engine = nullptr;
} // namespace

void* QxSetThreadEngine(void* engine)
{
    // Returning the old pointer lets a caller put it back afterwards, so such changes can nest.
    // The slot does not own the engine, and a new thread begins with null.
    return std::exchange(t_engine, engine);
}

void* QxGetThreadEngine()
{
    return t_engine;
}
