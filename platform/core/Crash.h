// Crash capture: processor faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP) are caught on an
// alternate stack, described with the Windows exception codes and handed to one report writer;
// then the process ends with the signal. A fault is never resumed.
//
// Everything a report writer may call runs without allocating and without stdio: the formatting
// and writing helpers below are async-signal-safe.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/Thread.h"
#include "platform/core/wintypes.h"

#define EXCEPTION_ACCESS_VIOLATION 0xC0000005u
#define EXCEPTION_DATATYPE_MISALIGNMENT 0x80000002u
#define EXCEPTION_BREAKPOINT 0x80000003u
#define EXCEPTION_SINGLE_STEP 0x80000004u
#define EXCEPTION_IN_PAGE_ERROR 0xC0000006u
#define EXCEPTION_ILLEGAL_INSTRUCTION 0xC000001Du
#define EXCEPTION_ARRAY_BOUNDS_EXCEEDED 0xC000008Cu
#define EXCEPTION_FLT_DIVIDE_BY_ZERO 0xC000008Eu
#define EXCEPTION_FLT_INEXACT_RESULT 0xC000008Fu
#define EXCEPTION_FLT_INVALID_OPERATION 0xC0000090u
#define EXCEPTION_FLT_OVERFLOW 0xC0000091u
#define EXCEPTION_FLT_UNDERFLOW 0xC0000093u
#define EXCEPTION_INT_DIVIDE_BY_ZERO 0xC0000094u
#define EXCEPTION_INT_OVERFLOW 0xC0000095u
#define EXCEPTION_PRIV_INSTRUCTION 0xC0000096u
#define EXCEPTION_STACK_OVERFLOW 0xC00000FDu
#define EXCEPTION_NONCONTINUABLE 0x1u

// The processor's registers at the fault.
struct CrashRegisters {
#if defined(__x86_64__)
    uint64_t rax, rbx, rcx, rdx, rsi, rdi, rbp, rsp;
    uint64_t r8, r9, r10, r11, r12, r13, r14, r15;
    uint64_t rip, eflags;
    uint16_t cs, ss, ds, es, fs, gs;
#elif defined(__aarch64__)
    uint64_t x[31]; // x29 is the frame pointer, x30 the link register
    uint64_t sp, pc, pstate;
#else
    uint64_t unused;
#endif
};

enum CrashAccessKind : int {
    kCrashAccessNone = -1, // the fault was not a memory access
    kCrashAccessRead = 0,
    kCrashAccessWrite = 1,
};

constexpr size_t kCrashModulePathSize = 520;
constexpr int kCrashCallChainSize = 32;

struct CrashRecord {
    DWORD code = 0;        // Windows exception code
    DWORD flags = 0;       // EXCEPTION_NONCONTINUABLE
    uintptr_t address = 0; // the faulting instruction
    int accessKind = kCrashAccessNone;
    uintptr_t accessAddress = 0; // the address that could not be read or written
    int signal = 0;
    int signalCode = 0;                         // si_code
    char modulePath[kCrashModulePathSize] = {}; // empty when no module holds the address
    uintptr_t moduleBase = 0;
    uintptr_t instructionPointer = 0;
    uintptr_t stackPointer = 0;
    uintptr_t framePointer = 0;
    QxStackBounds stack; // the faulting thread's stack, zeros when unknown
    // The faulting instruction, then the return addresses outwards, found by the unwinder (the
    // program is built without frame pointers); zeros after the last.
    uintptr_t callChain[kCrashCallChainSize] = {};
    int callChainLength = 0;
    CrashRegisters registers = {};
    DWORD threadId = 0;
    char taskName[kThreadTaskNameSize] = {};
};

using CrashReportWriter = void (*)(const CrashRecord& record, int fd);

// Installs the handlers (once; later calls only prepare the calling thread) and gives the calling
// thread an alternate stack.
BOOL InstallCrashHandlers();
// Records the calling thread's stack and gives it an alternate stack when it has none, so that a
// stack overflow can still be reported. Threads started by QxBeginThread do this themselves.
BOOL PrepareThreadForCrashCapture();
// The writer that runs in the handler; null restores the default. Returns the previous one.
CrashReportWriter SetCrashReportWriter(CrashReportWriter writer);
// The descriptor handed to the writer (standard error by default). Returns the previous one.
int SetCrashReportFile(int fd);
// The program the handler starts once the report is written, with the one argument, so that the
// user sees the report at once (the crashed process can show nothing). Null or empty: none.
// Returns FALSE when the path or the argument is too long to keep.
BOOL SetCrashReportViewer(const char* program, const char* argument);
// Writes a short text report.
void DefaultCrashReportWriter(const CrashRecord& record, int fd);

// The exception code of a signal and its si_code (memory faults other than stack overflow included).
DWORD CrashCodeFromSignal(int signal, int signalCode);
// Does a fault at `address` lie in the guard area at the low end of the stack?
bool CrashIsStackOverflow(uintptr_t address, const QxStackBounds& stack);

// ---- async-signal-safe helpers -----------------------------------------------------------------
// Writes at least `minDigits` hexadecimal digits (at most 16) and a terminator; returns the digits.
size_t CrashFormatHex(char* out, uint64_t value, int minDigits, bool upperCase = true);
// Writes the decimal form and a terminator (out holds 21 bytes); returns the characters.
size_t CrashFormatDecimal(char* out, int64_t value);
// Writes every byte, retrying after interruptions and partial writes.
bool CrashWriteAll(int fd, const void* data, size_t size);
// Copies readable memory; returns the bytes copied (0 when the address cannot be read).
size_t CrashReadMemory(uintptr_t address, void* out, size_t size);

// A fixed line buffer that flushes itself to a descriptor when it fills up.
class CrashTextBuffer {
public:
    explicit CrashTextBuffer(int fd) : m_fd(fd) {}
    ~CrashTextBuffer() { Flush(); }
    CrashTextBuffer(const CrashTextBuffer&) = delete;
    CrashTextBuffer& operator=(const CrashTextBuffer&) = delete;

    CrashTextBuffer& Append(const char* text);
    CrashTextBuffer& Append(const char* text, size_t size);
    CrashTextBuffer& AppendHex(uint64_t value, int minDigits, bool upperCase = true);
    CrashTextBuffer& AppendDecimal(int64_t value);
    bool Flush();

private:
    int m_fd;
    size_t m_size = 0;
    char m_data[512];
};
