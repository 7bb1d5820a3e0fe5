/*
 * Turns a fatal processor signal into a filled CrashRecord, passes it to a report writer and then
 * lets the same signal end the process. InstallCrashHandlers does the work that must not happen
 * during a crash: it reads the executable's path, warms up the unwinder and registers Handler.
 * Alternate stacks belong to single threads, so a thread has to go through
 * PrepareThreadForCrashCapture before its own stack overflow can be reported. Handler then runs
 * FillRecord, the writer, StartViewer and EndWithSignal in that order. The setters reach it
 * through atomics, because a signal handler cannot wait for a lock.
 */
#include "platform/core/Crash.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace {

constexpr int kCaughtSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP};
// The usable part only; EnsureAltStack maps one page more for the guard.
constexpr size_t kAltStackSize = 64 * 1024;
// How far below the stack's low end a fault still counts as running out of stack.
constexpr uintptr_t kStackOverflowReach = 64 * 1024;

// Null stands for DefaultCrashReportWriter; Handler makes that choice when it runs.
std::atomic<CrashReportWriter> g_writer{nullptr};
std::atomic<int> g_reportFd{STDERR_FILENO};
// Set by the first fault and not cleared again, since the process does not outlive its report.
std::atomic<bool> g_crashing{false};
// Filled in the handler; too large for the alternate stack.
CrashRecord g_record;
// Stays empty when the link cannot be read; FillModule falls back to it for a module name that is
// not an absolute path.
char g_executablePath[kCrashModulePathSize];
const uintptr_t g_pageSize = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));

// The text must not be null; Append checks that before it calls.
size_t Length(const char* s)
{
    size_t n = 0;
    while (s[n])
        ++n;
    return n;
}

// Cuts the text to fit and terminates it in every case, so size must be at least 1. With size 4,
// "abcdef" becomes "abc"; a null text becomes an empty string.
void CopyText(char* out, size_t size, const char* text)
{
    size_t n = 0;
    while (text && text[n] && n + 1 < size)
        out[n] = text[n], ++n;
    out[n] = '\0';
}

// The alternate stack of a thread, freed when the thread ends (only while it is still the one
// installed: a sanitizer runtime may manage its own).
struct AltStack {
    // Null while this thread has installed no stack of its own, for instance because
    // EnsureAltStack found one already there; the destructor then does nothing.
    void* memory = nullptr;
    size_t size = 0;
    ~AltStack()
    {
        if (!memory) return;
        stack_t current{};
        if (sigaltstack(nullptr, &current) == 0 && current.ss_sp == memory) {
            // The stack is switched off before it is unmapped; in the other order a signal
            // arriving in between would run on memory that is gone.
            stack_t off{};
            off.ss_flags = SS_DISABLE;
            sigaltstack(&off, nullptr);
            munmap(memory, size);
        }
    }
};
thread_local AltStack t_altStack;

// May be called repeatedly: a thread that has an alternate stack keeps it. The mapping is recorded
// in t_altStack only after the kernel accepted it, so the destructor cannot unmap memory that the
// failure path has already released.
bool EnsureAltStack()
{
    stack_t current{};
    if (sigaltstack(nullptr, &current) != 0) return false;
    if (!(current.ss_flags & SS_DISABLE)) return true; // one is there already
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    // Stacks grow downwards, so the lowest page becomes the guard and the full 64 KiB above it
    // stays usable. With 4 KiB pages the mapping is 65536 + 4096 = 69632 bytes.
    const size_t size = kAltStackSize + page;
    void* memory =
        mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (memory == MAP_FAILED) return false;
    mprotect(memory, page, PROT_NONE); // overrunning the alternate stack faults instead of corrupting
    stack_t ss{};
    ss.ss_sp = memory;
    ss.ss_size = size;
    if (sigaltstack(&ss, nullptr) != 0) {
        munmap(memory, size);
        return false;
    }
    t_altStack.memory = memory;
    t_altStack.size = size;
    return true;
}

// ---- filling the record ------------------------------------------------------------------------

void FillRegisters(CrashRecord& r, const ucontext_t* uc)
{
#if defined(__x86_64__)
    // The context holds what the kernel saved when the signal arrived, so these are the values of
    // the interrupted code and not those of the handler.
    const greg_t* g = uc->uc_mcontext.gregs;
    CrashRegisters& x = r.registers;
    x.rax = static_cast<uint64_t>(g[REG_RAX]);
    x.rbx = static_cast<uint64_t>(g[REG_RBX]);
    x.rcx = static_cast<uint64_t>(g[REG_RCX]);
    x.rdx = static_cast<uint64_t>(g[REG_RDX]);
    x.rsi = static_cast<uint64_t>(g[REG_RSI]);
    x.rdi = static_cast<uint64_t>(g[REG_RDI]);
    x.rbp = static_cast<uint64_t>(g[REG_RBP]);
    x.rsp = static_cast<uint64_t>(g[REG_RSP]);
    x.r8 = static_cast<uint64_t>(g[REG_R8]);
    x.r9 = static_cast<uint64_t>(g[REG_R9]);
    x.r10 = static_cast<uint64_t>(g[REG_R10]);
    x.r11 = static_cast<uint64_t>(g[REG_R11]);
    x.r12 = static_cast<uint64_t>(g[REG_R12]);
    x.r13 = static_cast<uint64_t>(g[REG_R13]);
    x.r14 = static_cast<uint64_t>(g[REG_R14]);
    x.r15 = static_cast<uint64_t>(g[REG_R15]);
    x.rip = static_cast<uint64_t>(g[REG_RIP]);
    x.eflags = static_cast<uint64_t>(g[REG_EFL]);
    // cs, gs, fs and ss packed in 16-bit fields, low to high.
    const auto segments = static_cast<uint64_t>(g[REG_CSGSFS]);
    // Each cast keeps the low 16 bits of the shifted value. From 0x002B000000000033 come cs =
    // 0x33, gs = 0, fs = 0 and ss = 0x2B.
    x.cs = static_cast<uint16_t>(segments);
    x.gs = static_cast<uint16_t>(segments >> 16);
    x.fs = static_cast<uint16_t>(segments >> 32);
    x.ss = static_cast<uint16_t>(segments >> 48);
    uint16_t ds = 0, es = 0; // not saved in the context; the same in every user-mode thread
    __asm__("mov %%ds, %0" : "=r"(ds));
    __asm__("mov %%es, %0" : "=r"(es));
    x.ds = ds;
    x.es = es;
    // These three fields exist on every architecture; the call chain search and the module lookup
    // depend on them rather than on the register set.
    r.instructionPointer = x.rip;
    r.stackPointer = x.rsp;
    r.framePointer = x.rbp;
#elif defined(__aarch64__)
    const auto& m = uc->uc_mcontext;
    for (int i = 0; i < 31; ++i)
        r.registers.x[i] = m.regs[i];
    r.registers.sp = m.sp;
    r.registers.pc = m.pc;
    r.registers.pstate = m.pstate;
    r.instructionPointer = m.pc;
    r.stackPointer = m.sp;
    r.framePointer = m.regs[29];
#else
    (void)r;
    (void)uc;
#endif
}

// Read (0) or write (1) from the page-fault error code where the processor gives one.
int AccessKind(const ucontext_t* uc)
{
#if defined(__x86_64__)
    // Trap 14 is the x86 page fault, and bit 1 of its error code marks a write. The trap number is
    // tested first because other traps give the error code another meaning. Error code 6 (binary
    // 110) is a write, 4 (binary 100) a read.
    constexpr greg_t kPageFaultTrap = 14;
    constexpr greg_t kWriteBit = 0x2;
    const greg_t* g = uc->uc_mcontext.gregs;
    if (g[REG_TRAPNO] == kPageFaultTrap && (g[REG_ERR] & kWriteBit)) return kCrashAccessWrite;
#else
    (void)uc;
#endif
    // Whatever is not known to be a write is recorded as a read, including general protection
    // faults and processors whose error code is not looked at here.
    return kCrashAccessRead;
}

// Needs r.address to be set already. When no loaded module holds that address, the path stays
// empty and the base zero, which the default report prints as "Unknown".
void FillModule(CrashRecord& r)
{
    Dl_info info{};
    if (!r.address || dladdr(reinterpret_cast<void*>(r.address), &info) == 0) return;
    r.moduleBase = reinterpret_cast<uintptr_t>(info.dli_fbase);
    // The main program is named by what started it; its full path was read at installation.
    const bool full = info.dli_fname && info.dli_fname[0] == '/';
    CopyText(r.modulePath, sizeof r.modulePath, full ? info.dli_fname : g_executablePath);
}

// The unwinder walks out of the handler through the signal frame; the frames from the faulting
// instruction on are the call chain. Its library was loaded when the handlers were installed, so
// nothing is loaded or allocated here.
void FillCallChain(CrashRecord& r)
{
    // The 16 extra slots leave room for the handler's own frames, which come before the faulting
    // one and are dropped below.
    void* frames[kCrashCallChainSize + 16];
    const int n = backtrace(frames, static_cast<int>(sizeof frames / sizeof frames[0]));
    // Looks for the frame whose address equals the faulting instruction. If it sits at index 4 of
    // 10 frames, the chain receives the 6 entries from index 4 on.
    int first = -1;
    for (int i = 0; i < n && first < 0; ++i)
        if (reinterpret_cast<uintptr_t>(frames[i]) == r.instructionPointer) first = i;
    r.callChainLength = 0;
    if (first < 0) {
        // The unwinder did not reach the faulting frame: the instruction alone.
        r.callChain[0] = r.instructionPointer;
        // After a call through a null pointer the instruction pointer itself is 0, and the chain
        // is left empty.
        r.callChainLength = r.instructionPointer ? 1 : 0;
        return;
    }
    for (int i = first; i < n && r.callChainLength < kCrashCallChainSize; ++i)
        r.callChain[r.callChainLength++] = reinterpret_cast<uintptr_t>(frames[i]);
}

// The order matters: the registers supply the instruction pointer, which becomes r.address, which
// FillModule looks up; the stack bounds must be there before the overflow test; and FillCallChain
// searches for the instruction pointer.
void FillRecord(CrashRecord& r, int sig, const siginfo_t* info, const ucontext_t* uc)
{
    r.signal = sig;
    r.signalCode = info->si_code;
    r.flags = EXCEPTION_NONCONTINUABLE;
    FillRegisters(r, uc);
    r.address = r.instructionPointer;
    r.stack = GetThreadStackBounds();
    r.code = CrashCodeFromSignal(sig, info->si_code);
    // Only a fault the processor raised names an address; a signal another process sent carries
    // that process's id in the same place.
    if ((sig == SIGSEGV || sig == SIGBUS) && info->si_code > 0) {
        // A SIGSEGV sent with kill has si_code 0 and does not get here, so its accessKind stays
        // kCrashAccessNone and no address is reported.
        r.accessAddress = reinterpret_cast<uintptr_t>(info->si_addr);
        r.accessKind = AccessKind(uc);
        if (sig == SIGSEGV && CrashIsStackOverflow(r.accessAddress, r.stack))
            r.code = EXCEPTION_STACK_OVERFLOW;
    }
    FillModule(r);
    FillCallChain(r);
    // The kernel's thread id, the number that /proc and debuggers show, not the pthread_t.
    r.threadId = static_cast<DWORD>(syscall(SYS_gettid));
    CopyText(r.taskName, sizeof r.taskName, GetThreadTaskName());
}

// The viewer's argument vector, kept ready so the handler only forks and executes.
char g_viewerProgram[4096] = {};
char g_viewerArgument[256] = {};
// Set after both strings are complete, so a handler that reads true also sees their final
// contents.
std::atomic<bool> g_viewerSet{false};

void StartViewer()
{
    if (!g_viewerSet.load()) return;
    char* argv[] = {g_viewerProgram, g_viewerArgument, nullptr};
#if defined(SYS_fork)
    const long pid = syscall(SYS_fork); // no fork handlers run in the child
#else
    const long pid = fork();
#endif
    // The parent does not wait for the viewer, and a failed fork (-1) simply skips this block, so
    // the process still ends with its signal.
    if (pid == 0) {
        // Comes back only on failure. _exit then ends the child without running exit handlers or
        // flushing stdio buffers copied from the crashed process; 127 is the shell's status for a
        // command that could not be run.
        execve(g_viewerProgram, argv, environ);
        _exit(127);
    }
}

// Ends the process by the signal itself, so that the parent sees the true cause and the system can
// write a core dump. The default action has to be restored first: with Handler still installed,
// raise would enter it again, find g_crashing set and wait in pause for good.
[[noreturn]] void EndWithSignal(int sig)
{
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    // The signal is blocked while its handler runs; without this step raise would only leave it
    // pending.
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
    // Reached only if the signal did not end the process. It gives the status a shell reports for
    // such a death, 139 for SIGSEGV (128 + 11).
    _exit(128 + sig);
}

void Handler(int sig, siginfo_t* info, void* context)
{
    // One report per process: a second faulting thread waits for the first to end the process.
    if (g_crashing.exchange(true)) {
        // pause returns whenever some other signal's handler has run, hence the loop.
        for (;;)
            pause();
    }
    const int savedErrno = errno;
    FillRecord(g_record, sig, info, static_cast<const ucontext_t*>(context));
    // Loaded once, so that the pointer tested is also the pointer called, even if another thread
    // changes the writer meanwhile.
    CrashReportWriter writer = g_writer.load();
    (writer ? writer : DefaultCrashReportWriter)(g_record, g_reportFd.load());
    StartViewer();
    errno = savedErrno;
    EndWithSignal(sig);
}

} // namespace

// ---- installation ------------------------------------------------------------------------------

BOOL PrepareThreadForCrashCapture()
{
    // Both steps apply to the calling thread only. The recorded bounds let CrashIsStackOverflow
    // recognise the fault; the alternate stack gives the handler room to run after it.
    RecordThreadStackBounds();
    return EnsureAltStack();
}

BOOL InstallCrashHandlers()
{
    static std::once_flag once;
    // Keeps the outcome of the single installation, so later calls return the same answer for the
    // handlers.
    static bool installed = false;
    std::call_once(once, [] {
        // readlink adds no terminator, so one byte is held back for it. A failure returns -1 and
        // leaves the path empty.
        const ssize_t n = readlink("/proc/self/exe", g_executablePath, sizeof g_executablePath - 1);
        g_executablePath[n > 0 ? n : 0] = '\0';
        // The unwinder's library is loaded now, not in the handler.
        void* warm[1];
        backtrace(warm, 1);
        struct sigaction sa {};
        sa.sa_sigaction = Handler;
        // SA_SIGINFO passes the fault details and the register context. SA_ONSTACK moves the
        // handler to the alternate stack; without it an overflowed stack would have no room for
        // the handler's frame.
        sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&sa.sa_mask);
        for (int sig : kCaughtSignals)
            sigaddset(&sa.sa_mask, sig); // a fault inside the writer ends the process at once
        installed = true;
        // sigaction stands left of &&, so one failure does not keep the remaining signals from
        // being installed.
        for (int sig : kCaughtSignals)
            installed = sigaction(sig, &sa, nullptr) == 0 && installed;
    });
    // The thread is prepared first, so it gets its alternate stack even when a handler could not
    // be installed.
    return PrepareThreadForCrashCapture() && installed;
}

CrashReportWriter SetCrashReportWriter(CrashReportWriter writer)
{
    return g_writer.exchange(writer);
}
int SetCrashReportFile(int fd)
{
    // The descriptor is only stored; nothing here closes the old or the new one.
    return g_reportFd.exchange(fd);
}

// Every call starts by dropping the previous viewer, so after FALSE no viewer is set, not even the
// earlier one.
BOOL SetCrashReportViewer(const char* program, const char* argument)
{
    g_viewerSet = false;
    if (!program || !*program) return TRUE;
    const char* arg = argument ? argument : "";
    // Equality fails too because the terminator needs a byte: a path of 4095 characters fits, one
    // of 4096 does not.
    if (std::strlen(program) >= sizeof g_viewerProgram || std::strlen(arg) >= sizeof g_viewerArgument)
        return FALSE;
    std::strcpy(g_viewerProgram, program);
    std::strcpy(g_viewerArgument, arg);
    g_viewerSet = true;
    return TRUE;
}

// ---- classification ----------------------------------------------------------------------------

DWORD CrashCodeFromSignal(int signal, int signalCode)
{
    struct Entry {
        int signal;
        int signalCode;
        DWORD code;
    };
    // Holds only the pairs with a more exact code than their signal alone gives. SIGFPE with
    // FPE_INTDIV matches here; SIGSEGV has no row and takes its code from the switch below.
    static constexpr Entry kCodes[] = {
        {SIGFPE, FPE_INTDIV, EXCEPTION_INT_DIVIDE_BY_ZERO},
        {SIGFPE, FPE_INTOVF, EXCEPTION_INT_OVERFLOW},
        {SIGFPE, FPE_FLTDIV, EXCEPTION_FLT_DIVIDE_BY_ZERO},
        {SIGFPE, FPE_FLTOVF, EXCEPTION_FLT_OVERFLOW},
        {SIGFPE, FPE_FLTUND, EXCEPTION_FLT_UNDERFLOW},
        {SIGFPE, FPE_FLTRES, EXCEPTION_FLT_INEXACT_RESULT},
        {SIGFPE, FPE_FLTINV, EXCEPTION_FLT_INVALID_OPERATION},
        {SIGFPE, FPE_FLTSUB, EXCEPTION_ARRAY_BOUNDS_EXCEEDED},
        {SIGILL, ILL_PRVOPC, EXCEPTION_PRIV_INSTRUCTION},
        {SIGILL, ILL_PRVREG, EXCEPTION_PRIV_INSTRUCTION},
        {SIGBUS, BUS_ADRALN, EXCEPTION_DATATYPE_MISALIGNMENT},
        {SIGTRAP, TRAP_TRACE, EXCEPTION_SINGLE_STEP},
    };
    for (const Entry& e : kCodes)
        if (e.signal == signal && e.signalCode == signalCode) return e.code;
    switch (signal) {
    case SIGSEGV: return EXCEPTION_ACCESS_VIOLATION;
    case SIGBUS: return EXCEPTION_IN_PAGE_ERROR;
    case SIGFPE: return EXCEPTION_FLT_INVALID_OPERATION;
    case SIGILL: return EXCEPTION_ILLEGAL_INSTRUCTION;
    case SIGTRAP: return EXCEPTION_BREAKPOINT;
    default: return 0;
    }
}

// With low = 0x70000000, a guard of 0x1000 and 4 KiB pages, reach is 0x11000 and the accepted
// range runs from 0x6FFEF000 up to, but not including, 0x70002000. Unknown bounds (zero) always
// answer false.
bool CrashIsStackOverflow(uintptr_t address, const QxStackBounds& stack)
{
    if (stack.high == 0 || stack.low == 0) return false;
    // The guard may be reported inside or below the usable range; take both.
    const uintptr_t reach = stack.guardSize + kStackOverflowReach;
    // Stops at 0, since the unsigned subtraction would otherwise wrap to a huge address and the
    // range would match nothing.
    const uintptr_t from = stack.low > reach ? stack.low - reach : 0;
    const uintptr_t to = stack.low + stack.guardSize + g_pageSize;
    return address >= from && address < to;
}

// ---- the default report ------------------------------------------------------------------------

void DefaultCrashReportWriter(const CrashRecord& r, int fd)
{
    // The text is collected in this object on the stack and written out whenever it fills, so the
    // report's length is not limited by the buffer.
    CrashTextBuffer out(fd);
    out.Append("Unhandled exception ").AppendHex(r.code, 8).Append(" at 0x").AppendHex(r.address, 16);
    out.Append(" (signal ")
        .AppendDecimal(r.signal)
        .Append(", code ")
        .AppendDecimal(r.signalCode)
        .Append(")\n");
    if (r.accessKind != kCrashAccessNone) {
        out.Append("Access: ").Append(r.accessKind == kCrashAccessWrite ? "write" : "read");
        out.Append(" at 0x").AppendHex(r.accessAddress, 16).Append("\n");
    }
    out.Append("Module: ").Append(r.modulePath[0] ? r.modulePath : "Unknown");
    out.Append(" (base 0x").AppendHex(r.moduleBase, 16).Append(")\n");
    out.Append("Thread: ").AppendDecimal(r.threadId).Append(" \"").Append(r.taskName).Append("\"\n");
#if defined(__x86_64__)
    const CrashRegisters& x = r.registers;
    const struct {
        const char* name;
        uint64_t value;
    } regs[] = {{"RAX", x.rax}, {"RBX", x.rbx}, {"RCX", x.rcx},   {"RDX", x.rdx}, {"RSI", x.rsi},
                {"RDI", x.rdi}, {"RBP", x.rbp}, {"RSP", x.rsp},   {"R8", x.r8},   {"R9", x.r9},
                {"R10", x.r10}, {"R11", x.r11}, {"R12", x.r12},   {"R13", x.r13}, {"R14", x.r14},
                {"R15", x.r15}, {"RIP", x.rip}, {"EFL", x.eflags}};
    // A line ends after every fourth register. The 18 registers leave two on the last line, which
    // is why the segment line below starts with its own line break.
    int column = 0;
    for (const auto& reg : regs) {
        out.Append(reg.name).Append("=").AppendHex(reg.value, 16).Append(++column % 4 == 0 ? "\n" : " ");
    }
    out.Append("\nCS=").AppendHex(x.cs, 4).Append(" SS=").AppendHex(x.ss, 4).Append(" DS=").AppendHex(x.ds,
                                                                                                      4);
    out.Append(" ES=").AppendHex(x.es, 4).Append(" FS=").AppendHex(x.fs, 4).Append(" GS=").AppendHex(x.gs, 4);
    out.Append("\n");
#else
    out.Append("PC=").AppendHex(r.instructionPointer, 16).Append(" SP=").AppendHex(r.stackPointer, 16);
    out.Append(" FP=").AppendHex(r.framePointer, 16).Append("\n");
#endif
    // Leaves the buffer empty, so the destructor has nothing more to write.
    out.Flush();
}

// ---- async-signal-safe helpers -----------------------------------------------------------------

size_t CrashFormatHex(char* out, uint64_t value, int minDigits, bool upperCase)
{
    // The buffer needs room for 17 bytes at most. 0x1A3 has 3 significant digits; with minDigits 8
    // it becomes "000001A3", and 0 with minDigits 0 becomes "0".
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    int n = 1;
    // Stopping at 16 digits keeps the shift at 60 or less; shifting a 64-bit value by 64 is
    // undefined.
    while (n < 16 && (value >> (4 * n)) != 0)
        ++n;
    if (minDigits > n) n = minDigits > 16 ? 16 : minDigits;
    for (int i = 0; i < n; ++i)
        out[i] = digits[(value >> (4 * (n - 1 - i))) & 0xF];
    out[n] = '\0';
    return static_cast<size_t>(n);
}

size_t CrashFormatDecimal(char* out, int64_t value)
{
    // The largest magnitude, 9223372036854775808, has 19 digits. With the sign and the terminator
    // that makes the 21 bytes the caller provides.
    char tmp[20];
    size_t n = 0;
    // Works on the magnitude as unsigned, so the most negative value is safe.
    uint64_t v = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    // Runs at least once, so 0 yields "0". Digits arrive lowest first: 305 is stored as 5, 0, 3
    // and copied out backwards below.
    do {
        tmp[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    size_t len = 0;
    if (value < 0) out[len++] = '-';
    while (n > 0)
        out[len++] = tmp[--n];
    out[len] = '\0';
    return len;
}

bool CrashWriteAll(int fd, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A write that accepts nothing counts as failure; retrying it could loop forever.
        if (n == 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

size_t CrashReadMemory(uintptr_t address, void* out, size_t size)
{
    if (address == 0 || size == 0) return 0;
    // The kernel copies for us and answers EFAULT instead of faulting.
    iovec local{out, size};
    iovec remote{reinterpret_cast<void*>(address), size};
    // The process names itself as the source. An error (-1) becomes 0, so callers have one value
    // to test for failure.
    const ssize_t n = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
    return n > 0 ? static_cast<size_t>(n) : 0;
}

CrashTextBuffer& CrashTextBuffer::Append(const char* text)
{
    return Append(text, text ? Length(text) : 0);
}

// The buffer is flushed only when it is full and more text is waiting. Appending 600 bytes to an
// empty buffer copies 512, writes them and leaves 88 for the next flush.
CrashTextBuffer& CrashTextBuffer::Append(const char* text, size_t size)
{
    while (size > 0) {
        if (m_size == sizeof m_data) Flush();
        const size_t room = sizeof m_data - m_size;
        const size_t n = size < room ? size : room;
        memcpy(m_data + m_size, text, n);
        m_size += n;
        text += n;
        size -= n;
    }
    return *this;
}

CrashTextBuffer& CrashTextBuffer::AppendHex(uint64_t value, int minDigits, bool upperCase)
{
    char tmp[17];
    return Append(tmp, CrashFormatHex(tmp, value, minDigits, upperCase));
}

CrashTextBuffer& CrashTextBuffer::AppendDecimal(int64_t value)
{
    char tmp[21];
    return Append(tmp, CrashFormatDecimal(tmp, value));
}

bool CrashTextBuffer::Flush()
{
    const bool ok = CrashWriteAll(m_fd, m_data, m_size);
    // Reset even when the write failed: the text is lost, but Append always finds room again and
    // its loop ends.
    m_size = 0;
    return ok;
}
