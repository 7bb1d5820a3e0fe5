/*
 * Checks the writers that turn a crash into report text, and the code that collects a call chain.
 * Most tests build an exception record, register set or stack by hand, let a writer fill a
 * CStringReportSink in memory and compare the text, including spacing and line ends. The tests for
 * the live dump and the fault module use real addresses of this program and the C library instead,
 * because they need loaded modules to find.
 */
#include "foundation/system/CrashReport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace {

std::string Text(const CStringReportSink& s)
{
    return s.GetText().str();
}

// Both parameters are stored whatever params says, so a writer has to go by NumberParameters. For
// an access violation the first is 0 for a read or 1 for a write, and the second is the address
// touched.
EXCEPTION_RECORD Record(DWORD code, uintptr_t address, int params = 0, ULONG_PTR p0 = 0, ULONG_PTR p1 = 0)
{
    EXCEPTION_RECORD r{};
    r.ExceptionCode = code;
    r.ExceptionAddress = reinterpret_cast<PVOID>(address);
    r.NumberParameters = static_cast<DWORD>(params);
    r.ExceptionInformation[0] = p0;
    r.ExceptionInformation[1] = p1;
    return r;
}

} // namespace

TEST(CrashReport, OneLineMessages)
{
    struct Case {
        // Passed apart from the record's own code, because the two can differ: in the last case 0
        // goes with a divide record and the message is the unknown one. Addresses that fit in 32
        // bits print as 8 digits, larger ones as 16.
        DWORD code;
        EXCEPTION_RECORD record;
        bool named;
        const char* text;
    } cases[] = {
        {0xC0000094, Record(0xC0000094, 0x401A2C), true,
         "Exception INT_DIVIDE_BY_ZERO (0xc0000094) at address 0x00401a2c."},
        {0xC0000005, Record(0xC0000005, 0x401000, 2, 1, 0), true,
         "Exception ACCESS_VIOLATION (0xc0000005) at address 0x00401000 trying to write address 0x00000000."},
        {0xC0000005, Record(0xC0000005, 0x7F12345678AB, 2, 0, 0x10), true,
         "Exception ACCESS_VIOLATION (0xc0000005) at address 0x00007f12345678ab trying to read address "
         "0x00000010."},
        {0xE06D7363, Record(0xE06D7363, 0x401000), false, "Unknown exception."},
        {0xC015000F, Record(0xC015000F, 0x401000), false, "Unknown exception."},
        {0, Record(0xC0000094, 0x401000), false, "Unknown exception."}, // built by the last net
    };
    for (const Case& c : cases) {
        CStringReportSink out;
        EXPECT_EQ(WriteExceptionMessage(out, c.code, c.record), c.named) << std::hex << c.code;
        EXPECT_EQ(Text(out), c.text);
    }
}

TEST(CrashReport, Descriptions)
{
    const EXCEPTION_RECORD read = Record(0xC0000005, 0, 2, 0, 0);
    const EXCEPTION_RECORD write = Record(0xC0000005, 0, 2, 1, 0);
    const EXCEPTION_RECORD other = Record(0xC0000094, 0);
    EXPECT_STREQ(GetExceptionCodeDescription(0xC0000005, &read),
                 "(Reading from an inaccessible memory location)");
    EXPECT_STREQ(GetExceptionCodeDescription(0xC0000005, &write),
                 "(Writing to an inaccessible memory location)");
    EXPECT_STREQ(GetExceptionCodeDescription(0xC0000005, &other),
                 "(Reading or writing to an inaccessible memory location)");
    EXPECT_STREQ(GetExceptionCodeDescription(0xC015000F, nullptr),
                 "(The activation context being deactivated is not the most recently activated one)");
    // A code can have a description but no name; the one-line message then calls it unknown.
    EXPECT_EQ(GetExceptionCodeName(0xC015000F), nullptr);
    EXPECT_STREQ(GetExceptionCodeName(0xC00000FD), "STACK_OVERFLOW");
    EXPECT_STREQ(GetExceptionCodeDescription(0x12345678, nullptr), "");
}

TEST(CrashReport, ExceptionLines)
{
    CStringReportSink av;
    WriteExceptionLines(av, 0xC0000005, Record(0xC0000005, 0x401000, 2, 1, 0));
    EXPECT_EQ(Text(av), "Exception:\t\tC0000005 (Writing to an inaccessible memory location)\r\n"
                        "Address:\t\t00401000\r\n"
                        "Access Type:\tWrite\r\n"
                        "Access Address:\t00000000\r\n");
    CStringReportSink div;
    // Code 0 goes in, yet the output shows C0000094: these lines take the code from the record,
    // unlike the one-line message.
    WriteExceptionLines(div, 0, Record(0xC0000094, 0x7F0000001234));
    EXPECT_EQ(Text(div), "Exception:\t\tC0000094 (Dividing an integer type by 0)\r\n"
                         "Address:\t\t00007F0000001234\r\n");
}

TEST(CrashReport, RegisterLines)
{
    CONTEXT c{};
    c.Rax = 0x1122334455667788;
    c.Rip = 0x401000;
    c.EFlags = 0x10246;
    c.SegCs = 0x33;
    c.SegSs = 0x2B;
    c.R15 = 0xF;
    CStringReportSink out;
    WriteRegisterLines(out, c);
    const std::string text = Text(out);
    // RBX opens the second row, so the part before it is the heading and the first row.
    EXPECT_EQ(text.substr(0, text.find("RBX")),
              "Registers:\r\nRAX=1122334455667788 CS=0033 RIP=0000000000401000 EFL=00010246\r\n");
    EXPECT_NE(text.find(" SS=002B RSP="), std::string::npos);
    EXPECT_NE(text.find(" R15=000000000000000F\r\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

TEST(CrashReport, CallChainLines)
{
    uintptr_t chain[kCallChainLength] = {0x401000, 0x402ABC, 0x7F0000001234};
    CStringReportSink out;
    WriteCallChainLines(out, chain);
    std::string expect = "Stack Trace:\r\n00401000 00402ABC 00007F0000001234 00000000\r\n";
    for (int line = 1; line < 8; ++line)
        expect += "00000000 00000000 00000000 00000000\r\n";
    EXPECT_EQ(Text(out), expect);
}

TEST(CrashReport, StackDumpLinesWithTheirCharacters)
{
    // The character column follows memory order, low byte first: 0x61626364 is stored as 64 63 62
    // 61, "dcba", and printed in capitals as DCBA. Bytes outside the printable range become dots,
    // so 20 1F 7E 7F gives a space, a dot, ~ and a dot.
    const uint32_t words[6] = {0x61626364, 0x00636261, 0x4F4C4C45, 0x20202020, 0x7F7E1F20, 0xDEADBEEF};
    CStringReportSink out;
    WriteStackDumpLines(out, 0x0012FF70, words, 6);
    EXPECT_EQ(Text(out), "0x0012FF70: 61626364 00636261 4F4C4C45 20202020 DCBAABC.ELLO    \r\n"
                         "0x0012FF80: 7F7E1F20 DEADBEEF                    .~.....\r\n");
}

TEST(CrashReport, StackDumpReadsFromTheStackPointerToTheBase)
{
    alignas(16) uint32_t stack[6] = {0x64636261, 1, 2, 3, 4, 5};
    const auto sp = reinterpret_cast<uintptr_t>(stack);
    CStringReportSink out;
    WriteStackDump(out, sp, sp + sizeof stack + 3, false); // a part word is left out
    const std::string text = Text(out);
    EXPECT_EQ(text.rfind("Ext. Stack Trace:\r\n", 0), 0u);
    EXPECT_NE(text.find("64636261 00000001 00000002 00000003 ABCD............\r\n"), std::string::npos);
    EXPECT_NE(text.find("00000004 00000005                   ........\r\n\r\n"), std::string::npos);

    CStringReportSink none;
    WriteStackDump(none, 0, 0, false);
    EXPECT_EQ(Text(none), "Ext. Stack Trace:\r\n\r\n");
}

TEST(CrashReport, StackDumpStopsAtItsReach)
{
    // 100 words more than the reach, so the reach and not the end of the stack has to stop the
    // dump.
    std::vector<uint32_t> stack(kStackDumpReach / 4 + 100, 0x41414141);
    const auto sp = reinterpret_cast<uintptr_t>(stack.data());
    CStringReportSink out;
    WriteStackDump(out, sp, sp + stack.size() * 4, false);
    const std::string text = Text(out);
    size_t lines = 0;
    for (size_t p = 0; (p = text.find("0x", p)) != std::string::npos; ++p)
        ++lines;
    EXPECT_EQ(lines, kStackDumpReach / 16);
}

TEST(CrashReport, LiveDumpKeepsOnlyAddressesInsideModules)
{
    alignas(16) uint64_t stack[4];
    stack[0] = reinterpret_cast<uintptr_t>(&WriteStackDump); // code of this program
    std::memcpy(&stack[1], "PASSWORD", 8);
    stack[2] = 0x1122334455667788;
    stack[3] = reinterpret_cast<uintptr_t>(&strlen); // code of the C library
    const auto sp = reinterpret_cast<uintptr_t>(stack);
    CStringReportSink out;
    // With true, a 64-bit value is kept only if it points into a loaded module. Others are printed
    // as zeros, and their characters must not show either.
    WriteStackDump(out, sp, sp + sizeof stack, true);
    const std::string text = Text(out);
    EXPECT_EQ(text.find("PASS"), std::string::npos);
    EXPECT_EQ(text.find("55667788"), std::string::npos);
    char low[9];
    // A 64-bit value takes two 32-bit words in memory, the low one first, so its low half is
    // looked up as one printed word. The buffer holds 8 digits and the closing zero.
    CrashFormatHex(low, static_cast<uint32_t>(stack[0]), 8);
    EXPECT_NE(text.find(low), std::string::npos);
    CrashFormatHex(low, static_cast<uint32_t>(stack[3]), 8);
    EXPECT_NE(text.find(low), std::string::npos);
    EXPECT_NE(text.find(" 00000000 00000000 "), std::string::npos); // the two pairs left out
}

TEST(CrashReport, FaultModule)
{
    CStringReportSink none;
    WriteFaultModule(none, 0x10);
    EXPECT_EQ(Text(none), "Unknown");

    CStringReportSink self;
    WriteFaultModule(self, reinterpret_cast<uintptr_t>(&WriteFaultModule));
    char exe[4096];
    // readlink adds no terminating zero, so the string below is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    EXPECT_EQ(Text(self), std::string(exe, static_cast<size_t>(n)));

    // A shared library is named by its full path.
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&strlen), &info), 0);
    ASSERT_EQ(info.dli_fname[0], '/');
    CStringReportSink library;
    WriteFaultModule(library, reinterpret_cast<uintptr_t>(&strlen));
    EXPECT_EQ(Text(library), info.dli_fname);
}

TEST(CrashReport, CallChainFollowsSavedFramePointers)
{
    // Five frames of {saved frame pointer, return address}; the outermost saved pointer is 0.
    alignas(16) uintptr_t frames[6][2];
    for (int i = 0; i < 5; ++i) {
        frames[i][0] = reinterpret_cast<uintptr_t>(frames[i + 1]);
        frames[i][1] = 0x401000 + static_cast<uintptr_t>(i);
    }
    // A saved pointer of 0 ends the walk before this frame's own return address is taken, so
    // 0x999999 must not appear and the count is 5, not 6.
    frames[5][0] = 0;
    frames[5][1] = 0x999999;
    const auto low = reinterpret_cast<uintptr_t>(frames);
    const auto high = low + sizeof frames;
    uintptr_t chain[kCallChainLength];
    // Filled with a non-zero value first, to show that the call clears the entries it does not
    // use.
    std::fill(std::begin(chain), std::end(chain), uintptr_t{0xEE});
    EXPECT_EQ(FillCallChainFrom(low, low, high, chain), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(chain[i], 0x401000u + static_cast<uintptr_t>(i));
    for (int i = 5; i < kCallChainLength; ++i)
        EXPECT_EQ(chain[i], 0u) << i;

    // A frame outside the thread's stack ends the walk.
    frames[2][0] = high + 64;
    // The return addresses of frames 0, 1 and 2 are taken before the bad pointer ends the walk.
    // Entry 3 still held 0x401003 from the first call and must be cleared.
    EXPECT_EQ(FillCallChainFrom(low, low, high, chain), 3);
    EXPECT_EQ(chain[3], 0u);
    EXPECT_EQ(FillCallChainFrom(0, low, high, chain), 0);
}
