/*
 * Turns a captured fault into report text. WriteCrashReport first has MakeExceptionRecords rebuild
 * an exception record and a context from the CrashRecord, then takes the recorded call chain or
 * walks the frame pointers, and last passes these to the formatters, which write to a sink over
 * the file descriptor. Stack memory is read through CrashReadMemory, whose byte count tells the
 * walk and the dump when to stop. The formatters keep no state between calls, so they also work
 * alone with another sink.
 */
#include "foundation/system/CrashReport.h"

#include <dlfcn.h>
#include <unistd.h>

namespace {

// A null name with a description is allowed: WriteExceptionLines can still describe such a code,
// but WriteExceptionMessage treats it as unknown.
struct CodeEntry {
    DWORD code;
    const char* name;
    const char* description;
};

constexpr const char* kReadViolation = "(Reading from an inaccessible memory location)";
constexpr const char* kWriteViolation = "(Writing to an inaccessible memory location)";
// Used when there is no record, or its code differs, and so reading and writing cannot be told
// apart.
constexpr const char* kAnyViolation = "(Reading or writing to an inaccessible memory location)";

// The table is a compile-time constant, so it needs no set-up at run time before a fault can use
// it. FindCode scans it in order and the first match wins.
constexpr CodeEntry kCodes[] = {
    {EXCEPTION_ACCESS_VIOLATION, "ACCESS_VIOLATION", kAnyViolation},
    {EXCEPTION_GUARD_PAGE, "GUARD_PAGE", "(Guard Page Violation Encountered)"},
    {EXCEPTION_DATATYPE_MISALIGNMENT, "DATATYPE_MISALIGNMENT",
     "(Reading or writing to data at an address that is not properly aligned)"},
    {EXCEPTION_BREAKPOINT, "BREAKPOINT", "(Encountering a hardware-defined breakpoint)"},
    {EXCEPTION_SINGLE_STEP, "SINGLE_STEP", "(Executing one instruction in single-step mode)"},
    {EXCEPTION_IN_PAGE_ERROR, "IN_PAGE_ERROR",
     "(The thread tried to access a page that was not present, and the system was unable to load the page)"},
    {EXCEPTION_INVALID_HANDLE, "INVALID_HANDLE", "(Invalid Handle)"},
    {EXCEPTION_ILLEGAL_INSTRUCTION, "ILLEGAL_INSTRUCTION",
     "(Attempting to execute an instruction code not defined by the processor)"},
    {EXCEPTION_NONCONTINUABLE_EXCEPTION, "NONCONTINUABLE_EXCEPTION",
     "(The thread attempted to continue execution after a noncontinuable exception occurred)"},
    {EXCEPTION_INVALID_DISPOSITION, "INVALID_DISPOSITION",
     "(An exception handler returned an invalid disposition to the exception dispatcher)"},
    {EXCEPTION_ARRAY_BOUNDS_EXCEEDED, "ARRAY_BOUNDS_EXCEEDED",
     "(Accessing an array element that is out of bounds)"},
    {EXCEPTION_FLT_DENORMAL_OPERAND, "FLT_DENORMAL_OPERAND",
     "(One of the operands in a floating-point operation is too small to represent correctly)"},
    {EXCEPTION_FLT_DIVIDE_BY_ZERO, "FLT_DIVIDE_BY_ZERO", "(Dividing floating-point type by 0.0)"},
    {EXCEPTION_FLT_INEXACT_RESULT, "FLT_INEXACT_RESULT",
     "(Floating-point operation cannot be represented exactly as a decimal fraction)"},
    {EXCEPTION_FLT_INVALID_OPERATION, "FLT_INVALID_OPERATION", "(Floating-point exception)"},
    {EXCEPTION_FLT_OVERFLOW, "FLT_OVERFLOW", "(Exceeding maximum positive exponent of floating-point type)"},
    {EXCEPTION_FLT_STACK_CHECK, "FLT_STACK_CHECK",
     "(The stack overflowed or underflowed as a result of a floating-point operation)"},
    {EXCEPTION_FLT_UNDERFLOW, "FLT_UNDERFLOW",
     "(Exceeding magnitude of lowest negative exponent of floating-point type)"},
    {EXCEPTION_INT_DIVIDE_BY_ZERO, "INT_DIVIDE_BY_ZERO", "(Dividing an integer type by 0)"},
    {EXCEPTION_INT_OVERFLOW, "INT_OVERFLOW",
     "(Attempting an operation that exceeds the range of the integer)"},
    {EXCEPTION_PRIV_INSTRUCTION, "PRIV_INSTRUCTION",
     "(Executing an instruction not allowed in current machine mode)"},
    {EXCEPTION_STACK_OVERFLOW, "STACK_OVERFLOW", "(The thread used up its stack)"},
    {STATUS_SXS_EARLY_DEACTIVATION, nullptr,
     "(The activation context being deactivated is not the most recently activated one)"},
    {STATUS_SXS_INVALID_DEACTIVATION, nullptr, "(The activation context being deactivated cannot be found)"},
};

const CodeEntry* FindCode(DWORD code)
{
    for (const CodeEntry& e : kCodes)
        if (e.code == code) return &e;
    return nullptr;
}

// A record without parameters counts as a read, and any nonzero first parameter counts as a write.
bool IsWrite(const EXCEPTION_RECORD& r)
{
    return r.NumberParameters > 0 && r.ExceptionInformation[0] != 0;
}

// Without a second parameter the address is 0, which the report prints as 00000000.
uintptr_t AccessAddress(const EXCEPTION_RECORD& r)
{
    return r.NumberParameters > 1 ? r.ExceptionInformation[1] : 0;
}

// A null string has length 0, so the one-argument Append adds no characters for it.
size_t Length(const char* s)
{
    size_t n = 0;
    while (s && s[n])
        ++n;
    return n;
}

// Gives exactly one printable character for each byte, which keeps the text column of the dump
// aligned. Byte 0x61 shows as 'A', 0x0A as '.'.
char ShownCharacter(uint8_t byte)
{
    if (byte < 0x20 || byte > 0x7E) return '.';
    return byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - 'a' + 'A') : static_cast<char>(byte);
}

// dladdr answers nonzero only for an address inside a loaded object; 0 is ruled out before asking.
bool InsideModule(uint64_t value)
{
    Dl_info info{};
    return value != 0 && dladdr(reinterpret_cast<void*>(static_cast<uintptr_t>(value)), &info) != 0;
}

// A sink over the fault handler's line buffer.
class FdSink final : public CCrashReportSink {
public:
    using CCrashReportSink::Append;
    explicit FdSink(int fd) : m_buffer(fd) {}
    void Append(const char* text, size_t size) override { m_buffer.Append(text, size); }

private:
    CrashTextBuffer m_buffer;
};

} // namespace

// ---- sink helpers ------------------------------------------------------------------------------

void CCrashReportSink::Append(const char* text)
{
    Append(text, Length(text));
}

void CCrashReportSink::AppendHex(uint64_t value, int digits, bool upperCase)
{
    // A 64-bit value has at most 16 hexadecimal digits, which leaves one byte over. Callers must
    // keep `digits` within that size; those here pass 4, 8 or 16.
    char buf[17];
    const size_t n = CrashFormatHex(buf, value, digits, upperCase);
    Append(buf, n);
}

void CCrashReportSink::AppendAddress(uint64_t value, bool upperCase)
{
    // 0xFFFFFFFF is written with 8 digits, while 0x100000000 becomes 0000000100000000.
    AppendHex(value, value > 0xFFFFFFFFull ? 16 : 8, upperCase);
}

// ---- names -------------------------------------------------------------------------------------

const char* GetExceptionCodeName(DWORD code)
{
    const CodeEntry* e = FindCode(code);
    return e ? e->name : nullptr;
}

const char* GetExceptionCodeDescription(DWORD code, const EXCEPTION_RECORD* record)
{
    // Both the code asked for and the record's own code must be an access violation, otherwise the
    // record's parameters mean something else and the general text from the table is used.
    if (code == EXCEPTION_ACCESS_VIOLATION && record && record->ExceptionCode == EXCEPTION_ACCESS_VIOLATION)
        return IsWrite(*record) ? kWriteViolation : kReadViolation;
    const CodeEntry* e = FindCode(code);
    return e ? e->description : "";
}

// ---- formatters --------------------------------------------------------------------------------

bool WriteExceptionMessage(CCrashReportSink& out, DWORD storedCode, const EXCEPTION_RECORD& r)
{
    // The name and number come from storedCode, but the addresses come from the record; the caller
    // must pass a pair that belongs together.
    const char* name = GetExceptionCodeName(storedCode);
    if (!name) {
        out.Append("Unknown exception.");
        return false;
    }
    const auto address = reinterpret_cast<uintptr_t>(r.ExceptionAddress);
    out.Append("Exception ");
    out.Append(name);
    out.Append(" (0x");
    out.AppendHex(storedCode, 8, false);
    out.Append(") at address 0x");
    out.AppendAddress(address, false);
    // This tests storedCode, whereas WriteExceptionLines tests the record's code, so the access
    // part can appear in one and not the other when the codes differ. A full message reads:
    // Exception ACCESS_VIOLATION (0xc0000005) at address 0x00401000 trying to read address
    // 0x00000000.
    if (storedCode == EXCEPTION_ACCESS_VIOLATION) {
        out.Append(" trying to ");
        out.Append(IsWrite(r) ? "write" : "read");
        out.Append(" address 0x");
        out.AppendAddress(AccessAddress(r), false);
    }
    out.Append(".");
    return true;
}

void WriteExceptionLines(CCrashReportSink& out, DWORD storedCode, const EXCEPTION_RECORD& r)
{
    // A stored code of 0 means none was kept, so the description falls back to the record's code.
    // The number printed below is the record's in both cases.
    const DWORD describe = storedCode != 0 ? storedCode : r.ExceptionCode;
    out.Append("Exception:\t\t");
    out.AppendHex(r.ExceptionCode, 8);
    out.Append(" ");
    out.Append(GetExceptionCodeDescription(describe, &r));
    out.Append("\r\nAddress:\t\t");
    out.AppendAddress(reinterpret_cast<uintptr_t>(r.ExceptionAddress));
    out.Append("\r\n");
    if (r.ExceptionCode == EXCEPTION_ACCESS_VIOLATION) {
        out.Append("Access Type:\t");
        out.Append(IsWrite(r) ? "Write" : "Read");
        out.Append("\r\nAccess Address:\t");
        out.AppendAddress(AccessAddress(r));
        out.Append("\r\n");
    }
}

void WriteRegisterLines(CCrashReportSink& out, const CONTEXT& c)
{
    // One register in the table: the label carries its own leading space as the column separator,
    // and the digits follow the register's width, so a CS of 0x33 prints as 0033.
    struct Cell {
        const char* label;
        uint64_t value;
        int digits;
    };
    const Cell rows[6][4] = {
        {{"RAX=", c.Rax, 16}, {" CS=", c.SegCs, 4}, {" RIP=", c.Rip, 16}, {" EFL=", c.EFlags, 8}},
        {{"RBX=", c.Rbx, 16}, {" SS=", c.SegSs, 4}, {" RSP=", c.Rsp, 16}, {" RBP=", c.Rbp, 16}},
        {{"RCX=", c.Rcx, 16}, {" DS=", c.SegDs, 4}, {" RSI=", c.Rsi, 16}, {" FS=", c.SegFs, 4}},
        {{"RDX=", c.Rdx, 16}, {" ES=", c.SegEs, 4}, {" RDI=", c.Rdi, 16}, {" GS=", c.SegGs, 4}},
        {{"R8 =", c.R8, 16}, {" R9 =", c.R9, 16}, {" R10=", c.R10, 16}, {" R11=", c.R11, 16}},
        {{"R12=", c.R12, 16}, {" R13=", c.R13, 16}, {" R14=", c.R14, 16}, {" R15=", c.R15, 16}},
    };
    out.Append("Registers:\r\n");
    for (const auto& row : rows) {
        for (const Cell& cell : row) {
            out.Append(cell.label);
            out.AppendHex(cell.value, cell.digits);
        }
        out.Append("\r\n");
    }
}

void WriteCallChainLines(CCrashReportSink& out, const uintptr_t (&chain)[kCallChainLength])
{
    out.Append("Stack Trace:\r\n");
    // All 32 slots are written, four to a line on eight lines; slots the walk did not fill appear
    // as 00000000.
    for (int i = 0; i < kCallChainLength; ++i) {
        out.AppendAddress(chain[i]);
        out.Append(i % 4 == 3 ? "\r\n" : " ");
    }
}

void WriteStackDumpLines(CCrashReportSink& out, uintptr_t address, const uint32_t* words, size_t count)
{
    for (size_t first = 0; first < count; first += 4) {
        // The last line may be short: 5 words give one line of 4 and one of 1.
        const size_t n = count - first < 4 ? count - first : 4;
        out.Append("0x");
        // `first` counts words of 4 bytes, so the second line starts 16 bytes above `address`.
        out.AppendAddress(address + first * 4);
        out.Append(": ");
        for (size_t i = 0; i < 4; ++i) {
            if (i < n) {
                out.AppendHex(words[first + i], 8);
                out.Append(" ");
            } else {
                // Nine spaces match the eight digits and one space of a missing word, which keeps
                // the characters in the same column.
                out.Append("         ");
            }
        }
        char chars[16];
        // Bytes are taken from the lowest up, which is memory order on a little-endian processor:
        // the word 0x64636261 shows as ABCD.
        for (size_t i = 0; i < n; ++i)
            for (int b = 0; b < 4; ++b)
                chars[i * 4 + b] = ShownCharacter(static_cast<uint8_t>(words[first + i] >> (8 * b)));
        // The array has no terminator, so its length is passed; a short line writes only the
        // characters of its n words.
        out.Append(chars, n * 4);
        out.Append("\r\n");
    }
}

void WriteStackDump(CCrashReportSink& out, uintptr_t sp, uintptr_t base, bool onlyModuleValues)
{
    out.Append("Ext. Stack Trace:\r\n");
    // Needs a known stack pointer below the base. With a base of 0, meaning unknown, only the
    // heading and the closing blank line are written.
    if (sp != 0 && base > sp) {
        size_t bytes = base - sp;
        // The cap of 12288 bytes gives at most 3072 words, or 768 lines. Below the cap, the
        // division that follows drops a trailing part of a word.
        if (bytes > kStackDumpReach) bytes = kStackDumpReach;
        const size_t total = bytes / 4;
        // One line at a time, so a fault while reading ends the dump with what was written.
        for (size_t done = 0; done < total;) {
            uint32_t words[4] = {};
            const size_t want = total - done < 4 ? total - done : 4;
            const uintptr_t at = sp + done * 4;
            // Converts the bytes actually read into whole words; a read that stops early leaves
            // `got` below `want`.
            const size_t got = CrashReadMemory(at, words, want * 4) / 4;
            if (onlyModuleValues) {
                // Addresses are pairs of words here; keep a pair only when it points into a module.
                for (size_t i = 0; i < got; i += 2) {
                    // The lower word comes first in memory: 0x00401000 followed by 0x00000001
                    // forms 0x100401000. A last word without a partner is tested alone.
                    const uint64_t value =
                        i + 1 < got ? (static_cast<uint64_t>(words[i + 1]) << 32) | words[i] : words[i];
                    if (!InsideModule(value)) {
                        // Zeroing both words before the line is written hides them in the
                        // hexadecimal and the character column alike, while the addresses and
                        // layout stay unchanged.
                        words[i] = 0;
                        if (i + 1 < got) words[i + 1] = 0;
                    }
                }
            }
            WriteStackDumpLines(out, at, words, got);
            // The words that were read are already written. Stopping here also prevents an endless
            // loop, since a read of nothing would never advance `done`.
            if (got < want) break;
            done += got;
        }
    }
    out.Append("\r\n");
}

void WriteFaultModule(CCrashReportSink& out, uintptr_t address)
{
    Dl_info info{};
    // Only an absolute path is accepted as it stands; other names go on to the lookup below.
    if (address != 0 && dladdr(reinterpret_cast<void*>(address), &info) != 0 && info.dli_fname &&
        info.dli_fname[0] == '/') {
        out.Append(info.dli_fname);
        return;
    }
    if (address != 0 && dladdr(reinterpret_cast<void*>(address), &info) != 0) {
        // The main program is named by how it was started; its own path is the full one.
        char exe[kCrashModulePathSize];
        // readlink adds no terminator, so the text is written with the returned length. A failure
        // or an empty result falls through to Unknown.
        const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        if (n > 0) {
            out.Append(exe, static_cast<size_t>(n));
            return;
        }
    }
    out.Append("Unknown");
}

// Follows the linked list of saved frame pointers, storing the return address of each frame. The
// fixed number of slots also ends a damaged chain that loops back on itself.
int FillCallChainFrom(uintptr_t fp, uintptr_t low, uintptr_t high, uintptr_t (&chain)[kCallChainLength])
{
    int filled = 0;
    for (int i = 0; i < kCallChainLength; ++i) {
        uintptr_t frame[2] = {0, 0}; // the saved frame pointer, then the return address
        // The whole two-word frame must fit below `high`: on a 64-bit processor fp + 16 may equal
        // `high` but not pass it.
        const bool inside = high == 0 || (fp >= low && fp + sizeof frame <= high);
        // A saved pointer of 0 marks the outermost frame, whose return address is not stored:
        // three linked frames, the last holding 0, fill two entries. The bounds are tested before
        // the memory is read.
        if (fp == 0 || !inside || CrashReadMemory(fp, frame, sizeof frame) != sizeof frame || frame[0] == 0) {
            // Clears the rest, so entries left in the caller's array from earlier use cannot pass
            // for return addresses.
            for (int j = i; j < kCallChainLength; ++j)
                chain[j] = 0;
            break;
        }
        chain[i] = frame[1];
        fp = frame[0];
        ++filled;
    }
    return filled;
}

void MakeExceptionRecords(const CrashRecord& crash, EXCEPTION_RECORD& r, CONTEXT& c)
{
    // Both outputs are cleared first, so whatever the record does not supply reads as zero,
    // including the parameter count.
    r = {};
    c = {};
    r.ExceptionCode = crash.code;
    r.ExceptionFlags = crash.flags;
    r.ExceptionAddress = reinterpret_cast<PVOID>(crash.address);
    // Parameters exist only when the kind of access is known; without them IsWrite answers false
    // and AccessAddress 0.
    if (crash.accessKind != kCrashAccessNone) {
        r.NumberParameters = 2;
        // Any known kind other than a write is stored as 0 and so reported as a read.
        r.ExceptionInformation[0] = crash.accessKind == kCrashAccessWrite ? 1 : 0;
        r.ExceptionInformation[1] = crash.accessAddress;
    }
#if defined(__x86_64__)
    const CrashRegisters& x = crash.registers;
    c.Rax = x.rax, c.Rbx = x.rbx, c.Rcx = x.rcx, c.Rdx = x.rdx;
    c.Rsi = x.rsi, c.Rdi = x.rdi, c.Rbp = x.rbp, c.Rsp = x.rsp;
    c.R8 = x.r8, c.R9 = x.r9, c.R10 = x.r10, c.R11 = x.r11;
    c.R12 = x.r12, c.R13 = x.r13, c.R14 = x.r14, c.R15 = x.r15;
    c.Rip = x.rip;
    c.EFlags = static_cast<DWORD>(x.eflags);
    c.SegCs = x.cs, c.SegSs = x.ss, c.SegDs = x.ds, c.SegEs = x.es, c.SegFs = x.fs, c.SegGs = x.gs;
#else
    // On other processors only these three registers are filled, enough for the frame walk and the
    // stack dump; the remaining ones print as zeros.
    c.Rip = crash.instructionPointer;
    c.Rsp = crash.stackPointer;
    c.Rbp = crash.framePointer;
#endif
    // These bounds steer later steps: a base of 0 removes the limit from the frame walk and leaves
    // the stack dump empty.
    c.StackBase = crash.stack.high;
    c.StackLimit = crash.stack.low;
}

void WriteCrashReport(const CrashRecord& crash, int fd)
{
    EXCEPTION_RECORD record;
    CONTEXT context;
    // Must come before the chain is built, because the fallback walk takes its frame pointer and
    // stack bounds from the context.
    MakeExceptionRecords(crash, record, context);
    uintptr_t chain[kCallChainLength] = {};
    // A chain recorded with the fault is preferred; the stack is walked only when none was
    // recorded. The copy stops at the shorter of the two lengths, and unused slots keep their
    // initial 0.
    if (crash.callChainLength > 0) {
        for (int i = 0; i < crash.callChainLength && i < kCallChainLength; ++i)
            chain[i] = crash.callChain[i];
    } else {
        FillCallChainFrom(static_cast<uintptr_t>(context.Rbp), static_cast<uintptr_t>(context.StackLimit),
                          static_cast<uintptr_t>(context.StackBase), chain);
    }

    FdSink out(fd);
    // The result is not needed: a code without a name writes its short text and the remaining
    // sections still follow.
    WriteExceptionMessage(out, crash.code, record);
    out.Append("\r\nTask:\t\t");
    out.Append(crash.taskName);
    out.Append("\r\nModule:\t\t");
    out.Append(crash.modulePath[0] ? crash.modulePath : "Unknown");
    out.Append("\r\n");
    WriteExceptionLines(out, crash.code, record);
    WriteRegisterLines(out, context);
    WriteCallChainLines(out, chain);
    // Passing true keeps only values that point into a loaded module; other stack contents appear
    // as zeros.
    WriteStackDump(out, static_cast<uintptr_t>(context.Rsp), static_cast<uintptr_t>(context.StackBase), true);
}
