/*
 * Checks how faults and signals turn into CExceptionExt objects and crash reports. The fault tests
 * fork a child, let one of its workers fault and compare the report text that arrives through a
 * pipe, so the test process itself survives. The remaining tests build exceptions in this process
 * from hand-made records, or from none, and look at the texts, at the way a report reaches the
 * application object and at the message box. Addresses in a child's report can be resolved here
 * because a forked child keeps the parent's memory layout.
 */
#include "foundation/system/ExceptionExt.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/system/ThreadPool.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/module/App.h"

namespace {

// noinline keeps each faulting function a frame of its own with an address the trace can be
// compared to. no_sanitize leaves the fault to the hardware; an instrumented build would otherwise
// catch the division or the null write first.
#define QX_UNCHECKED __attribute__((noinline, no_sanitize("address", "undefined")))

volatile int g_sink = 0;
// The pointer itself is volatile, so the compiler cannot assume it is null and drop or replace the
// store through it.
int* volatile g_null = nullptr;

QX_UNCHECKED void DivideByZero()
{
    // Volatile operands force the division to happen at run time instead of being folded while
    // compiling.
    volatile int n = 1, d = 0;
    g_sink = n / d;
}

QX_UNCHECKED void WriteNull()
{
    // Something a password could be: it must not reach the report.
    volatile char secret[16];
    // Fifteen characters and the terminator fill the 16 bytes exactly.
    std::memcpy(const_cast<char*>(secret), "HUNTER2SECRETPW", 16);
    // The low half is CAFEF00D, which is how a dump of 32-bit hex words would print it if this
    // stack slot were shown.
    volatile uint64_t key = 0xDEADBEEFCAFEF00Dull;
    g_sink = secret[0] + static_cast<int>(key);
    *g_null = 1;
}

QX_UNCHECKED void SentSegmentationSignal()
{
    // What "kill -SEGV" from another process gives: no faulting access, the sender's id in the
    // place of an address.
    raise(SIGSEGV);
}

struct Fault {
    const char* task;
    void (*body)();
};

// Runs on the new thread and installs the translator there before faulting, so the report carries
// the task name of this worker. The return is reached only when the body fails to fault.
UINT FaultingWorker(LPVOID p)
{
    const auto* f = static_cast<const Fault*>(p);
    InstallExceptionTranslator(f->task);
    f->body();
    return 0;
}

struct ChildReport {
    std::string text;
    int status = 0;
};

// Runs the fault on a worker of a child process and collects the report it writes.
ChildReport RunFaultInChild(const Fault& fault)
{
    // The pipe has to exist before the fork so that both processes hold its ends. The fork also
    // copies the memory, which keeps the reference to the caller's Fault valid in the child.
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // The child is meant to die from a signal; a zero limit keeps it from leaving a core file
        // for each test.
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        InstallExceptionTranslator(nullptr);
        SetCrashReportFile(fds[1]);
        CWinThread* t = BeginThreadWithAffinity(&FaultingWorker, const_cast<Fault*>(&fault), 0, TRUE);
        if (!t) _exit(98);
        // Cleared before the thread is resumed: a thread object that deletes itself on exit could
        // be gone while the next lines still use its handle.
        t->m_bAutoDelete = FALSE;
        ResumeThreadObject(t);
        WaitForSingleObject(t->m_hThread, INFINITE);
        // _exit skips the exit handlers and stream flushing that the child inherited from the test
        // program. Codes 98 and 99 are normal exits, so WIFSIGNALED is false and the calling test
        // stops there.
        _exit(99); // the fault did not end the process
    }
    // Without this the parent would keep a write end open itself, and read would never return 0
    // after the child has died.
    close(fds[1]);
    ChildReport r;
    char buf[4096];
    ssize_t n;
    // The pipe is drained before waitpid, since a child blocked on a full pipe would never end. An
    // interrupted read is retried; 0 or another error ends the loop.
    while ((n = read(fds[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) r.text.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    waitpid(pid, &r.status, 0);
    return r;
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The addresses of the report's "Stack Trace:" block, in order.
std::vector<uint64_t> StackTrace(const std::string& text)
{
    std::vector<uint64_t> addresses;
    // The heading "Ext. Stack Trace:" ends in the same words, so taking the first match relies on
    // the plain block coming first in the report.
    const size_t at = text.find("Stack Trace:\r\n");
    if (at == std::string::npos) return addresses;
    const size_t end = text.find("Ext. Stack Trace:", at + 1);
    // 14 is the length of the heading: 12 characters and the line break of two. Without a
    // following block the text runs to the end of the report.
    std::istringstream in(text.substr(at + 14, end == std::string::npos ? std::string::npos : end - at - 14));
    std::string word;
    while (in >> word)
        addresses.push_back(std::stoull(word, nullptr, 16));
    return addresses;
}

} // namespace

TEST(CExceptionExtFault, IntegerDivideOnANamedWorker)
{
#if !defined(__x86_64__)
    GTEST_SKIP() << "integer division by zero traps on x86 only";
#endif
    const ChildReport r = RunFaultInChild({"ZEVA.exe (Update Report)", &DivideByZero});
    ASSERT_TRUE(WIFSIGNALED(r.status)) << r.text;
    EXPECT_EQ(WTERMSIG(r.status), SIGFPE);
    // rfind with position 0 can match only at the very start, so a result of 0 means "begins
    // with".
    EXPECT_EQ(r.text.rfind("Exception INT_DIVIDE_BY_ZERO (0xc0000094) at address 0x", 0), 0u) << r.text;
    EXPECT_TRUE(Contains(r.text, "\r\nTask:\t\tZEVA.exe (Update Report)\r\n")) << r.text;
    EXPECT_TRUE(Contains(r.text, "Exception:\t\tC0000094 (Dividing an integer type by 0)\r\nAddress:\t\t"));
    // A division touches no data address, so the access lines must be left out altogether.
    EXPECT_FALSE(Contains(r.text, "Access Type"));
    EXPECT_TRUE(Contains(r.text, "Registers:\r\nRAX="));
    EXPECT_TRUE(Contains(r.text, "Stack Trace:\r\n"));
    EXPECT_TRUE(Contains(r.text, "Ext. Stack Trace:\r\n"));
    // The faulting instruction lies in this program.
    char exe[4096];
    // readlink writes no terminator; the string is therefore built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    EXPECT_TRUE(Contains(r.text, "Module:\t\t" + std::string(exe, static_cast<size_t>(n)) + "\r\n"));
}

TEST(CExceptionExtFault, WriteToAddressZeroAndNoStackDataOutsideModules)
{
    const ChildReport r = RunFaultInChild({"ZEVA.exe (Retrieve Online Prices)", &WriteNull});
    ASSERT_TRUE(WIFSIGNALED(r.status)) << r.text;
    EXPECT_EQ(WTERMSIG(r.status), SIGSEGV);
    EXPECT_TRUE(Contains(r.text, "Exception ACCESS_VIOLATION (0xc0000005) at address 0x")) << r.text;
    EXPECT_TRUE(Contains(r.text, " trying to write address 0x00000000.\r\n")) << r.text;
    EXPECT_TRUE(Contains(r.text, "(Writing to an inaccessible memory location)\r\n"));
    EXPECT_TRUE(Contains(r.text, "Access Type:\tWrite\r\nAccess Address:\t00000000\r\n"));

    const size_t dump = r.text.find("Ext. Stack Trace:\r\n");
    ASSERT_NE(dump, std::string::npos);
    const std::string lines = r.text.substr(dump);
    EXPECT_FALSE(Contains(lines, "HUNT"));
    EXPECT_FALSE(Contains(lines, "CAFEF00D"));
    // Every word pair shown is an address inside a module of the process (the child shares this
    // process's layout).
    int shown = 0;
    for (size_t p = 0; (p = lines.find("\r\n0x", p)) != std::string::npos; ++p) {
        const size_t colon = lines.find(": ", p);
        uint32_t w[4] = {};
        // Skips the colon and the blank after the line's address. sscanf returns how many words it
        // read, so a short last line yields fewer pairs.
        const int got = std::sscanf(lines.c_str() + colon + 2, "%8x %8x %8x %8x", &w[0], &w[1], &w[2], &w[3]);
        for (int i = 0; i + 1 < got; i += 2) {
            // Memory is little-endian, so the low word comes first: "55501234 00007F12" stands for
            // 0x00007F1255501234.
            const uint64_t value = (static_cast<uint64_t>(w[i + 1]) << 32) | w[i];
            if (value == 0) continue;
            Dl_info info{};
            EXPECT_NE(dladdr(reinterpret_cast<void*>(value), &info), 0) << std::hex << value;
            ++shown;
        }
    }
    EXPECT_GT(shown, 0); // at least the return addresses
}

TEST(CExceptionExt, MessagesAndBuffers)
{
    EXCEPTION_RECORD record{};
    // The record and the constructor below get the same code; the unknown exception further down
    // shows which of the two decides.
    record.ExceptionCode = 0xC0000094;
    record.ExceptionAddress = reinterpret_cast<PVOID>(0x401A2C);
    CONTEXT context{};
    EXCEPTION_POINTERS pointers{&record, &context};
    CExceptionExt e(0xC0000094, &pointers, "ZEVA.exe (Update Report)");
    CString text;
    EXPECT_TRUE(e.GetExceptionText(text));
    const std::string expect = "Exception INT_DIVIDE_BY_ZERO (0xc0000094) at address 0x00401a2c.";
    EXPECT_EQ(text.str(), expect);
    EXPECT_EQ(e.GetTaskName().str(), "ZEVA.exe (Update Report)");

    char buffer[128];
    UINT help = 77;
    // The buffer and the help value start with recognisable contents, so the checks prove that
    // both are reset even when the call fails.
    std::memset(buffer, 'x', sizeof buffer);
    // The text has 64 characters. A size of 64 leaves no room for the terminator and gives an
    // empty string and FALSE; 65 is just enough.
    EXPECT_FALSE(e.GetErrorMessage(buffer, static_cast<UINT>(expect.size()), &help));
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(help, 0u);
    EXPECT_TRUE(e.GetErrorMessage(buffer, static_cast<UINT>(expect.size() + 1), &help));
    EXPECT_EQ(std::string(buffer), expect);

    // The record still says 0xC0000094, but a nonzero stored code takes precedence. The call
    // returns FALSE and fills in the fallback text all the same.
    CExceptionExt unknown(0xE0000001, &pointers);
    EXPECT_FALSE(unknown.GetExceptionText(text));
    EXPECT_EQ(text.str(), "Unknown exception.");
    EXPECT_EQ(unknown.GetErrorText().str(), "Unknown exception.");
}

TEST(CExceptionExt, SectionsWithoutPointersAreEmptyExceptTheCallChain)
{
    CExceptionExt e(0xC0000005, nullptr);
    e.FillCallChain();
    EXPECT_TRUE(e.GetFaultModule().IsEmpty());
    EXPECT_TRUE(e.GetExceptionLines().IsEmpty());
    EXPECT_TRUE(e.GetRegisterLines().IsEmpty());
    EXPECT_TRUE(e.GetStackDump().IsEmpty());
    // With no context to walk, the chain is still printed, as zeros.
    EXPECT_EQ(e.GetCallChainLines().str().rfind("Stack Trace:\r\n00000000 00000000", 0), 0u);
}

TEST(CExceptionExt, SectionsFromRecords)
{
    // An imitation of a frame-pointer chain: element 0 of each row points to the next frame and
    // element 1 is the return address. The third row stays zero, which ends the walk after
    // 0x401111 and 0x402222.
    alignas(16) uintptr_t frames[3][2] = {};
    frames[0][0] = reinterpret_cast<uintptr_t>(frames[1]);
    frames[0][1] = 0x401111;
    frames[1][0] = reinterpret_cast<uintptr_t>(frames[2]);
    frames[1][1] = 0x402222;
    EXCEPTION_RECORD record{};
    record.ExceptionCode = 0xC0000005;
    // A real function's address, so that the module lookup below finds a loaded module.
    record.ExceptionAddress = reinterpret_cast<PVOID>(&DivideByZero);
    // Both parameters stay zero: the first means a read, the second is the address accessed.
    record.NumberParameters = 2;
    CONTEXT context{};
    context.Rbp = reinterpret_cast<uintptr_t>(frames);
    context.Rsp = reinterpret_cast<uintptr_t>(frames);
    // The limits enclose just the array, 3 x 2 x 8 = 48 bytes, so both the walk and the dump have
    // to stay inside it.
    context.StackLimit = reinterpret_cast<uintptr_t>(frames);
    context.StackBase = reinterpret_cast<uintptr_t>(frames) + sizeof frames;
    EXCEPTION_POINTERS pointers{&record, &context};
    CExceptionExt e(0, &pointers);
    e.FillCallChain();
    EXPECT_EQ(e.GetCallChain()[0], 0x401111u);
    EXPECT_EQ(e.GetCallChain()[1], 0x402222u);
    EXPECT_EQ(e.GetCallChain()[2], 0u);
    EXPECT_EQ(e.GetCallChainLines().str().rfind("Stack Trace:\r\n00401111 00402222 00000000 00000000\r\n", 0),
              0u);
    // Stored code 0 (the last net): the lines describe the record's code.
    EXPECT_EQ(e.GetExceptionLines().str().rfind("Exception:\t\tC0000005 (Reading from an inaccessible", 0),
              0u);
    EXPECT_TRUE(Contains(e.GetExceptionLines().str(), "Access Type:\tRead\r\n"));
    EXPECT_FALSE(e.GetFaultModule().IsEmpty());
    EXPECT_NE(e.GetFaultModule().str(), "Unknown");
    // 48 bytes of stack: three lines of four words.
    const std::string dump = e.GetStackDump().str();
    EXPECT_EQ(dump.rfind("Ext. Stack Trace:\r\n0x", 0), 0u);
    // The five line breaks are the heading, the three lines of words and one more.
    EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 5);
}

namespace {

// Stands in for the program's application object and copies what it needs during the call, so the
// checks do not touch the exception afterwards.
class RecordingApp : public CWinApp {
public:
    explicit RecordingApp(LPCSTR name) : CWinApp(name) {}
    LRESULT ProcessWndProcException(CException* e, const MSG* msg) override
    {
        auto* ext = dynamic_cast<CExceptionExt*>(e);
        received = ext != nullptr;
        hadMessage = msg != nullptr;
        if (ext) {
            task = ext->GetTaskName().str();
            code = ext->GetExceptionCode();
        }
        return 0;
    }
    bool received = false;
    // Starts as true so that the check for false proves the handler ran with a null message.
    bool hadMessage = true;
    std::string task;
    DWORD code = 0;
};

} // namespace

TEST(CExceptionExt, ReportReachesTheSystemProgramsHandler)
{
    // The application name is global state; it is put back at the end so that later tests do not
    // see this test's names.
    const CString before = AfxGetStaticModuleState()->m_strAppName;
    {
        // Each application object lives in its own block, so the first is gone before the second
        // is created and none is left for tests that need AfxGetApp to be null.
        RecordingApp app("ZEVA");
        CExceptionExt::ReportException(new CExceptionExt(0xC0000094, nullptr, "ZEVA.exe (Update Report)"));
        EXPECT_TRUE(app.received);
        EXPECT_FALSE(app.hadMessage);
        EXPECT_EQ(app.task, "ZEVA.exe (Update Report)");
        EXPECT_EQ(app.code, 0xC0000094u);
    }
    {
        // A module that is not one of the programs: an empty task takes its name, and the program
        // that hosts it (here the same file) receives the exception.
        RecordingApp app("Tickerbook");
        CExceptionExt::ReportException(new CExceptionExt(0xC0000005, nullptr));
        EXPECT_TRUE(app.received);
        EXPECT_EQ(app.task, "Tickerbook");
    }
    AfxGetStaticModuleState()->m_strAppName = before;
}

TEST(CExceptionExt, ReportWithoutAnApplicationThrowsTheException)
{
    // A precondition: with an application object alive, the exception would go to its handler
    // instead of being thrown.
    ASSERT_EQ(AfxGetApp(), nullptr);
    CExceptionExt* caught = nullptr;
    try {
        CExceptionExt::ReportException(new CExceptionExt(0xC0000094, nullptr, "Other"));
    } catch (CExceptionExt* e) {
        caught = e;
    }
    ASSERT_NE(caught, nullptr);
    EXPECT_EQ(caught->GetTaskName().str(), "Other");
    // The exception is thrown as a pointer, so whoever catches it must delete it.
    delete caught;
}

TEST(CExceptionExt, MainThreadTranslatorThrowsWithoutATaskName)
{
    CExceptionExt* caught = nullptr;
    try {
        CExceptionExt::TranslateException(0xC0000094, nullptr);
    } catch (CExceptionExt* e) {
        caught = e;
    }
    ASSERT_NE(caught, nullptr);
    EXPECT_TRUE(caught->GetTaskName().IsEmpty());
    EXPECT_EQ(caught->GetExceptionCode(), 0xC0000094u);
    delete caught;
}

TEST(CExceptionExt, ReportErrorShowsTheMessageInABox)
{
    // The recorder answers the box with IDCANCEL, which ReportError has to hand back as its own
    // result.
    ScopedMessageBoxRecorder boxes({IDCANCEL});
    CExceptionExt e(0xC0000005, nullptr);
    EXPECT_EQ(e.ReportError(MB_OKCANCEL), IDCANCEL);
    ASSERT_EQ(boxes.Count(), 1u);
    // Without exception pointers both addresses read as zero and the access counts as a read.
    EXPECT_EQ(boxes.Calls()[0].text.str(),
              "Exception ACCESS_VIOLATION (0xc0000005) at address 0x00000000 trying to read "
              "address 0x00000000.");
    EXPECT_EQ(boxes.Calls()[0].type, MB_OKCANCEL);
}

TEST(CExceptionExtFault, TheStackTraceLeadsFromTheFaultOutwardsThroughThisProgram)
{
    const ChildReport r = RunFaultInChild({"ZEVA.exe (Retrieve Online Prices)", &WriteNull});
    ASSERT_TRUE(WIFSIGNALED(r.status)) << r.text;
    const std::vector<uint64_t> trace = StackTrace(r.text);
    ASSERT_GE(trace.size(), 2u) << r.text;
    // The faulting instruction first, then the callers: the worker's procedure lies in this program.
    EXPECT_NE(trace[0], 0u) << r.text;
    EXPECT_NE(trace[1], 0u) << r.text;
    Dl_info self{}, caller{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&FaultingWorker), &self), 0);
    ASSERT_NE(dladdr(reinterpret_cast<void*>(trace[1]), &caller), 0);
    // dli_fbase is the load address of the containing module, so equal bases mean the same module.
    EXPECT_EQ(caller.dli_fbase, self.dli_fbase) << "the caller lies in this program";
    const auto faulting = reinterpret_cast<uint64_t>(&WriteNull);
    EXPECT_GE(trace[0], faulting);
    // The faulting store lies some way past the function's entry; 4096 bytes is a generous bound
    // for so small a function.
    EXPECT_LT(trace[0], faulting + 4096) << "the first address is in the faulting function";
}

TEST(CExceptionExtFault, ASignalSentByAProcessNamesNoAccessAddress)
{
    const ChildReport r = RunFaultInChild({"ZEVA.exe (Update Report)", &SentSegmentationSignal});
    ASSERT_TRUE(WIFSIGNALED(r.status)) << r.text;
    EXPECT_EQ(WTERMSIG(r.status), SIGSEGV);
    // No access was made: the report names none, and never the sender's process id.
    EXPECT_TRUE(Contains(r.text, " trying to read address 0x00000000.\r\n")) << r.text;
    EXPECT_TRUE(Contains(r.text, "Access Address:\t00000000\r\n")) << r.text;
}
