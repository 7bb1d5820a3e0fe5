/*
 * Provokes real faults in forked children, lets the installed crash handlers write their report
 * into a pipe, and checks in the parent both that report and the signal that ended the child. A
 * capture test hands RunInChild a body that faults and, where it needs the fields and not the
 * text, a writer that sends the raw CrashRecord bytes, which RecordFrom turns back into a record.
 * The classification, formatting and memory-reading tests need no child: they call the functions
 * in the test process with literal inputs, and a pipe stands in for the report file.
 */
#include "platform/core/Crash.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/core/Thread.h"

namespace {

// ---- faults, kept out of the optimiser's and the sanitizers' sight --------------------------------
volatile int g_sink = 0;
// The pointer itself is volatile, not the int behind it, so it has to be loaded at run time and
// the compiler cannot conclude that the dereference is of a constant null.
int* volatile g_null = nullptr;
// Read on each call of Recurse. Being volatile, it forces the compiler to keep the exit path, so
// the recursion cannot be treated as endless.
volatile bool g_stopRecursion = false;

// noinline keeps the faulting instruction in a function of its own, and no_sanitize keeps
// AddressSanitizer and UBSan from adding checks that would report the error before the processor
// raises the fault.
#define QX_UNCHECKED __attribute__((noinline, no_sanitize("address", "undefined")))

QX_UNCHECKED void WriteNull()
{
    *g_null = 1;
}
QX_UNCHECKED void ReadNull()
{
    g_sink = *g_null;
}

#if defined(__x86_64__)
QX_UNCHECKED void DivideByZero()
{
    // Volatile operands stop the division from being folded at compile time. An integer division
    // by zero traps on x86, while AArch64 for one just yields 0, hence the x86-64 guard.
    volatile int n = 1, d = 0;
    g_sink = n / d;
}

void DivideOnNamedWorker()
{
    HANDLE t = CreateThread(
        nullptr, 0,
        [](LPVOID) -> DWORD {
            // Named before it faults, so that a report carrying this name shows the handler looked
            // at the thread that faulted.
            SetThreadTaskName("Worker Task");
            DivideByZero();
            return 0;
        },
        nullptr, 0, nullptr);
    // Keeps the body from returning while the worker is still on its way to the fault; a return
    // would let RunInChild end the child with 99.
    WaitForSingleObject(t, INFINITE);
}
#endif

QX_UNCHECKED int Recurse(int depth)
{
    // Gives each frame at least 512 bytes, so an 8 MiB stack, for example, is used up within 16384
    // calls. Adding frame[0] after the call below keeps it out of tail position, where it could
    // become a loop.
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    if (g_stopRecursion) return frame[0];
    return Recurse(depth + 1) + frame[0];
}

void OverflowOnWorker()
{
    HANDLE t = CreateThread(
        nullptr, 0,
        [](LPVOID) -> DWORD {
            SetThreadTaskName("Deep Task");
            return static_cast<DWORD>(Recurse(0));
        },
        nullptr, 0, nullptr);
    WaitForSingleObject(t, INFINITE);
}

void RawWriter(const CrashRecord& r, int fd)
{
    // The bytes go out as they lie in memory. That works because the reader is the process this
    // one was forked from, so layout and size agree at both ends.
    CrashWriteAll(fd, &r, sizeof r);
}

void FaultyWriter(const CrashRecord&, int fd)
{
    // Written ahead of the second fault, so the parent can see that the writer was reached.
    CrashWriteAll(fd, "partial", 7);
    WriteNull();
}

// report holds either text or the bytes of a CrashRecord, zeros included, depending on the writer.
// status is the undecoded value from waitpid, to be taken apart with the W... macros.
struct ChildResult {
    std::string report;
    int status = 0;
    pid_t pid = 0;
};

// Runs `body` in a child process with the handlers installed and collects what the writer wrote.
ChildResult RunInChild(void (*body)(), CrashReportWriter writer = nullptr)
{
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // A core limit of zero keeps the deliberate crashes from leaving core files behind.
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        // Installed after the fork, so only the child's faults are sent into this pipe and the
        // test process keeps its own signal handling.
        InstallCrashHandlers();
        SetCrashReportFile(fds[1]);
        SetCrashReportWriter(writer);
        body();
        // _exit and not exit: the child is a copy of the test program and must not run its exit
        // handlers or flush its copied stdio buffers.
        _exit(99); // the fault did not end the process
    }
    // read reports end of file only once no write end is open. With the parent's copy left open,
    // the loop below would block for good after the child's death.
    close(fds[1]);
    ChildResult r;
    r.pid = pid;
    char buf[4096];
    ssize_t n;
    // The pipe is drained before waitpid. In the other order a report larger than the pipe's
    // capacity would block the child in write while the parent waited for it to end. An
    // interrupted read is simply tried again.
    while ((n = read(fds[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) r.report.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    waitpid(pid, &r.status, 0);
    return r;
}

CrashRecord RecordFrom(const ChildResult& r)
{
    CrashRecord rec;
    EXPECT_EQ(r.report.size(), sizeof rec);
    // With any other size the failure is already recorded, and the caller gets a default record
    // instead of one filled in part.
    if (r.report.size() == sizeof rec) memcpy(static_cast<void*>(&rec), r.report.data(), sizeof rec);
    return rec;
}

std::string ExecutablePath()
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    // readlink adds no terminator, so the length comes from its result; a failure gives an empty
    // string.
    return std::string(path, n > 0 ? static_cast<size_t>(n) : 0);
}

bool EndedBySignal(const ChildResult& r, int sig)
{
    // WTERMSIG means something only for a child killed by a signal, so WIFSIGNALED is asked first.
    // A child that left with 99 gives false.
    return WIFSIGNALED(r.status) && WTERMSIG(r.status) == sig;
}

// ---- in the child -------------------------------------------------------------------------------

#if defined(__x86_64__)
TEST(CrashCapture, DivideByZeroOnANamedWorker)
{
    const ChildResult text = RunInChild(DivideOnNamedWorker);
    EXPECT_TRUE(EndedBySignal(text, SIGFPE)) << text.status;
    EXPECT_NE(text.report.find("Unhandled exception C0000094 at 0x"), std::string::npos) << text.report;
    EXPECT_NE(text.report.find("\"Worker Task\"\n"), std::string::npos) << text.report;
    EXPECT_NE(text.report.find("Module: " + ExecutablePath() + " (base 0x"), std::string::npos)
        << text.report;
    // A division fault involves no memory access, so the report must not have that line at all.
    EXPECT_EQ(text.report.find("Access:"), std::string::npos) << text.report;

    // A child ends with its one report, so the record needs a second run.
    const ChildResult raw = RunInChild(DivideOnNamedWorker, RawWriter);
    const CrashRecord rec = RecordFrom(raw);
    // On Linux the main thread's id equals the process id, so a different id proves another
    // thread.
    EXPECT_NE(rec.threadId, static_cast<DWORD>(raw.pid)); // the worker, not the main thread
    EXPECT_EQ(rec.code, EXCEPTION_INT_DIVIDE_BY_ZERO);
    EXPECT_EQ(rec.flags, EXCEPTION_NONCONTINUABLE);
    EXPECT_EQ(rec.accessKind, kCrashAccessNone);
    EXPECT_STREQ(rec.taskName, "Worker Task");
    EXPECT_STREQ(rec.modulePath, ExecutablePath().c_str());
    EXPECT_EQ(rec.address, rec.registers.rip);
    EXPECT_NE(rec.moduleBase, 0u);
    EXPECT_LE(rec.moduleBase, rec.address);
    // The worker's own stack, recorded when it started.
    EXPECT_LT(rec.stack.low, rec.stackPointer);
    // Stacks grow downwards, so the pointer in use lies between the two bounds.
    EXPECT_LT(rec.stackPointer, rec.stack.high);
    EXPECT_EQ(rec.stackPointer, rec.registers.rsp);
    EXPECT_EQ(rec.framePointer, rec.registers.rbp);
}
#endif

TEST(CrashCapture, NullAccessRecordsItsKindAndAddress)
{
    struct Case {
        void (*body)();
        int kind;
        const char* line;
    } cases[] = {
        {WriteNull, kCrashAccessWrite, "Access: write at 0x0000000000000000\n"},
        {ReadNull, kCrashAccessRead, "Access: read at 0x0000000000000000\n"},
    };
    for (const Case& c : cases) {
        const ChildResult text = RunInChild(c.body);
        EXPECT_TRUE(EndedBySignal(text, SIGSEGV)) << c.line << text.status;
        EXPECT_NE(text.report.find("Unhandled exception C0000005"), std::string::npos) << text.report;
        EXPECT_NE(text.report.find(c.line), std::string::npos) << text.report;

        const ChildResult raw = RunInChild(c.body, RawWriter);
        const CrashRecord rec = RecordFrom(raw);
        EXPECT_EQ(rec.code, EXCEPTION_ACCESS_VIOLATION) << c.line;
        // Both cases die of the same signal at the same address; only this field tells a read from
        // a write.
        EXPECT_EQ(rec.accessKind, c.kind) << c.line;
        EXPECT_EQ(rec.accessAddress, 0u) << c.line;
        EXPECT_EQ(rec.signal, SIGSEGV);
        EXPECT_EQ(rec.threadId, static_cast<DWORD>(raw.pid)); // the child's main thread
        EXPECT_STREQ(rec.taskName, "");
    }
}

TEST(CrashCapture, StackOverflowIsReportedFromTheAlternateStack)
{
    // A full stack has no room for a signal frame, so a handler running on it could not start and
    // nothing would arrive. A complete record shows that it ran elsewhere. The signal is still
    // SIGSEGV; the code is what marks the overflow.
    const ChildResult r = RunInChild(OverflowOnWorker, RawWriter);
    EXPECT_TRUE(EndedBySignal(r, SIGSEGV)) << r.status;
    const CrashRecord rec = RecordFrom(r);
    EXPECT_EQ(rec.code, EXCEPTION_STACK_OVERFLOW);
    EXPECT_STREQ(rec.taskName, "Deep Task");
}

TEST(CrashCapture, AFaultInsideTheWriterStillEndsTheProcess)
{
    const ChildResult r = RunInChild(WriteNull, FaultyWriter);
    EXPECT_TRUE(EndedBySignal(r, SIGSEGV)) << r.status;
    // Exactly the seven bytes: the second fault neither ran the writer again nor added another
    // report.
    EXPECT_EQ(r.report, "partial");
}

// ---- classification and formatting --------------------------------------------------------------

TEST(CrashCodes, SignalsMapToWindowsExceptionCodes)
{
    // The signal alone does not decide: SIGBUS with BUS_ADRALN gives 0x80000002, with BUS_ADRERR
    // 0xC0000006. SI_KERNEL is listed since x86 kernels report an int3 breakpoint that way. A
    // signal that is no fault, such as SIGTERM, gives 0.
    struct Case {
        int signal;
        int code;
        DWORD expected;
    } cases[] = {
        {SIGFPE, FPE_INTDIV, 0xC0000094u},
        {SIGFPE, FPE_INTOVF, 0xC0000095u},
        {SIGFPE, FPE_FLTDIV, 0xC000008Eu},
        {SIGFPE, FPE_FLTOVF, 0xC0000091u},
        {SIGFPE, FPE_FLTUND, 0xC0000093u},
        {SIGFPE, FPE_FLTRES, 0xC000008Fu},
        {SIGFPE, FPE_FLTINV, 0xC0000090u},
        {SIGSEGV, SEGV_MAPERR, 0xC0000005u},
        {SIGSEGV, SEGV_ACCERR, 0xC0000005u},
        {SIGBUS, BUS_ADRERR, 0xC0000006u},
        {SIGBUS, BUS_OBJERR, 0xC0000006u},
        {SIGBUS, BUS_ADRALN, 0x80000002u},
        {SIGILL, ILL_ILLOPC, 0xC000001Du},
        {SIGILL, ILL_PRVOPC, 0xC0000096u},
        {SIGILL, ILL_PRVREG, 0xC0000096u},
        {SIGTRAP, TRAP_BRKPT, 0x80000003u},
        {SIGTRAP, SI_KERNEL, 0x80000003u},
        {SIGTRAP, TRAP_TRACE, 0x80000004u},
        {SIGTERM, 0, 0u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CrashCodeFromSignal(c.signal, c.code), c.expected) << c.signal << "/" << c.code;
}

TEST(CrashCodes, StackOverflowMeansAFaultAtTheLowEndOfTheStack)
{
    // An 8 MiB stack with a 4 KiB guard. Faults count in a window on both sides of low:
    // 0x0FFF7000, which is low - 0x1000 - 0x8000, is an overflow and 0x0FF00000 is not; 0x10000008
    // is one and 0x10004000 is not.
    QxStackBounds s;
    s.low = 0x10000000;
    s.high = 0x10800000;
    s.guardSize = 0x1000;
    struct Case {
        uintptr_t address;
        bool overflow;
    } cases[] = {
        {s.low - 8, true},
        {s.low + 8, true},
        {s.low - s.guardSize - 0x8000, true},
        {s.low - 0x100000, false},
        {s.low + 0x4000, false},
        {s.high - 8, false},
        {0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CrashIsStackOverflow(c.address, s), c.overflow) << std::hex << c.address;
    EXPECT_FALSE(CrashIsStackOverflow(8, QxStackBounds{})); // bounds unknown
}

TEST(CrashFormat, HexAndDecimal)
{
    struct Hex {
        uint64_t value;
        int minDigits;
        bool upper;
        const char* expected;
    } hex[] = {
        {0, 0, true, "0"},
        {0, 8, true, "00000000"},
        {0xC0000094u, 8, true, "C0000094"},
        {0xC0000094u, 8, false, "c0000094"},
        {0x1F, 4, true, "001F"},
        {0x123456789ull, 8, true, "123456789"}, // more digits than asked when needed
        {~0ull, 20, true, "FFFFFFFFFFFFFFFF"},
    };
    for (const Hex& h : hex) {
        // Sixteen digits of a 64-bit value and the terminator. The row asking for 20 digits must
        // still fit, so padding stops at 16.
        char out[17];
        EXPECT_EQ(CrashFormatHex(out, h.value, h.minDigits, h.upper), strlen(h.expected));
        EXPECT_STREQ(out, h.expected);
    }
    // INT64_MIN is included because its magnitude does not fit in int64_t, so a conversion that
    // first negated the value would overflow.
    struct Dec {
        int64_t value;
        const char* expected;
    } dec[] = {{0, "0"},
               {7, "7"},
               {-42, "-42"},
               {INT64_MAX, "9223372036854775807"},
               {INT64_MIN, "-9223372036854775808"}};
    for (const Dec& d : dec) {
        // A sign, nineteen digits and the terminator: the length of INT64_MIN.
        char out[21];
        EXPECT_EQ(CrashFormatDecimal(out, d.value), strlen(d.expected));
        EXPECT_STREQ(out, d.expected);
    }
}

// Returns at end of file, so the caller has to close the write end first.
std::string Drain(int fd)
{
    std::string s;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0)
        s.append(buf, static_cast<size_t>(n));
    return s;
}

TEST(CrashFormat, TextBufferKeepsEverythingBeyondItsSize)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::string expected;
    {
        CrashTextBuffer out(fds[1]);
        const std::string chunk(300, 'x');
        // Each round adds 300 + 1 + 4 = 305 bytes, 1525 in all. Nobody reads until the writing is
        // done, so the total has to fit in the pipe.
        for (int i = 0; i < 5; ++i) {
            out.Append(chunk.c_str()).AppendDecimal(i).AppendHex(0xAB, 4, false);
            expected += chunk + std::to_string(i) + "00ab";
        }
    } // the destructor flushes the rest
    close(fds[1]);
    EXPECT_EQ(Drain(fds[0]), expected);
    close(fds[0]);
}

TEST(CrashFormat, DefaultReportOfARecord)
{
    // No module is filled in, so the expected "Unknown" and the zero base are what an unset module
    // looks like in the report.
    CrashRecord r;
    r.code = EXCEPTION_ACCESS_VIOLATION;
    r.address = 0x401000;
    r.accessKind = kCrashAccessWrite;
    r.accessAddress = 0x10;
    r.signal = SIGSEGV;
    r.signalCode = SEGV_MAPERR;
    r.threadId = 77;
    strcpy(r.taskName, "Update Task");
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    DefaultCrashReportWriter(r, fds[1]);
    close(fds[1]);
    const std::string text = Drain(fds[0]);
    close(fds[0]);
    const char* lines[] = {
        "Unhandled exception C0000005 at 0x0000000000401000 (signal 11, code 1)\n",
        "Access: write at 0x0000000000000010\n",
        "Module: Unknown (base 0x0000000000000000)\n",
        "Thread: 77 \"Update Task\"\n",
    };
    size_t at = 0;
    for (const char* line : lines) {
        // Compared at a running offset, so the lines must follow one another from the very start,
        // with nothing between them.
        EXPECT_EQ(text.compare(at, strlen(line), line), 0) << text;
        at += strlen(line);
    }
#if defined(__x86_64__)
    EXPECT_NE(text.find("RIP=0000000000000000 EFL="), std::string::npos) << text;
#endif
}

TEST(CrashMemory, ReadsOnlyReadableMemory)
{
    const char source[] = "stack words";
    char copy[sizeof source] = {};
    EXPECT_EQ(CrashReadMemory(reinterpret_cast<uintptr_t>(source), copy, sizeof source), sizeof source);
    EXPECT_STREQ(copy, source);
    EXPECT_EQ(CrashReadMemory(0, copy, 4), 0u);
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    // Mapping a page and unmapping it at once yields a plausible address with nothing behind it.
    // Reading it directly would kill the test process; the function has to report 0 bytes.
    void* gone = mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(gone, MAP_FAILED);
    munmap(gone, page);
    EXPECT_EQ(CrashReadMemory(reinterpret_cast<uintptr_t>(gone), copy, 4), 0u);
}

} // namespace
