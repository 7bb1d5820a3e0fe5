// The technical sections of the crash report: the exception lines, the registers, the call chain
// and a dump of the top of the stack, and the writer that puts them out when a fault ends the
// process.
//
// Every formatter writes to a sink and runs without allocating and without stdio, so the same
// code serves the report written from the fault handler and the texts of an exception object.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/Crash.h"
#include "platform/core/String.h"

#define EXCEPTION_GUARD_PAGE 0x80000001u
#define EXCEPTION_INVALID_HANDLE 0xC0000008u
#define EXCEPTION_NONCONTINUABLE_EXCEPTION 0xC0000025u
#define EXCEPTION_INVALID_DISPOSITION 0xC0000026u
#define EXCEPTION_FLT_DENORMAL_OPERAND 0xC000008Du
#define EXCEPTION_FLT_STACK_CHECK 0xC0000092u
#define STATUS_SXS_EARLY_DEACTIVATION 0xC015000Fu
#define STATUS_SXS_INVALID_DEACTIVATION 0xC0150010u

#define EXCEPTION_MAXIMUM_PARAMETERS 15

struct EXCEPTION_RECORD {
    DWORD ExceptionCode;
    DWORD ExceptionFlags;
    EXCEPTION_RECORD* ExceptionRecord;
    PVOID ExceptionAddress;
    DWORD NumberParameters;
    // An access violation: [0] 0 read, 1 write; [1] the inaccessible address.
    ULONG_PTR ExceptionInformation[EXCEPTION_MAXIMUM_PARAMETERS];
};

// The processor context of the fault, in this processor's form, and the faulting thread's stack.
struct CONTEXT {
    DWORD64 Rax, Rcx, Rdx, Rbx, Rsp, Rbp, Rsi, Rdi;
    DWORD64 R8, R9, R10, R11, R12, R13, R14, R15;
    DWORD64 Rip;
    DWORD EFlags;
    WORD SegCs, SegDs, SegEs, SegFs, SegGs, SegSs;
    DWORD64 StackBase;  // one past the highest address of the thread's stack; 0 when unknown
    DWORD64 StackLimit; // its lowest usable address
};

struct EXCEPTION_POINTERS {
    EXCEPTION_RECORD* ExceptionRecord;
    CONTEXT* ContextRecord;
};
using PEXCEPTION_POINTERS = EXCEPTION_POINTERS*;

constexpr int kCallChainLength = 32;
// The most the dump reaches above the stack pointer.
constexpr size_t kStackDumpReach = 12288;

// Receives report text.
class CCrashReportSink {
public:
    virtual void Append(const char* text, size_t size) = 0;

    void Append(const char* text);
    // At least `digits` hexadecimal digits.
    void AppendHex(uint64_t value, int digits, bool upperCase = true);
    // An address: 8 digits, or all 16 when it does not fit in 8.
    void AppendAddress(uint64_t value, bool upperCase = true);

protected:
    ~CCrashReportSink() = default;
};

class CStringReportSink final : public CCrashReportSink {
public:
    using CCrashReportSink::Append;
    void Append(const char* text, size_t size) override { m_text.str().append(text, size); }
    const CString& GetText() const { return m_text; }

private:
    CString m_text;
};

// ---- names and descriptions of the exception codes -------------------------------------------
// The name used in the one-line message ("INT_DIVIDE_BY_ZERO"); null for a code without one.
const char* GetExceptionCodeName(DWORD code);
// The description used in the report; an access violation is told apart by the record's first
// parameter when the record holds that code. Empty for an unknown code.
const char* GetExceptionCodeDescription(DWORD code, const EXCEPTION_RECORD* record);

// ---- formatters --------------------------------------------------------------------------------
// "Exception %s (0x%.8x) at address 0x%.8x." and its access-violation form. False (and
// "Unknown exception.") for a code without a name.
bool WriteExceptionMessage(CCrashReportSink& out, DWORD storedCode, const EXCEPTION_RECORD& record);
void WriteExceptionLines(CCrashReportSink& out, DWORD storedCode, const EXCEPTION_RECORD& record);
void WriteRegisterLines(CCrashReportSink& out, const CONTEXT& context);
void WriteCallChainLines(CCrashReportSink& out, const uintptr_t (&chain)[kCallChainLength]);
// Lines of up to four 32-bit words starting at `address`, with their characters; no closing
// blank line.
void WriteStackDumpLines(CCrashReportSink& out, uintptr_t address, const uint32_t* words, size_t count);
// The dump of the stack from the stack pointer towards its base. With onlyModuleValues, a word
// pair that does not hold an address inside a loaded module is written as zeros, so no data from
// the stack leaves the machine.
void WriteStackDump(CCrashReportSink& out, uintptr_t stackPointer, uintptr_t stackBase,
                    bool onlyModuleValues);
// The full path of the module that holds `address`, or "Unknown".
void WriteFaultModule(CCrashReportSink& out, uintptr_t address);

// Walks the saved frame pointers from `framePointer` inside [stackLow, stackHigh) (no bound when
// stackHigh is 0). Answers the entries filled; the rest are 0.
int FillCallChainFrom(uintptr_t framePointer, uintptr_t stackLow, uintptr_t stackHigh,
                      uintptr_t (&chain)[kCallChainLength]);

// The records of a captured fault.
void MakeExceptionRecords(const CrashRecord& crash, EXCEPTION_RECORD& record, CONTEXT& context);

// The report written when a fault ends the process: the message, the task and module, then the
// sections above.
void WriteCrashReport(const CrashRecord& crash, int fd);
