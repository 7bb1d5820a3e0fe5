/*
 * Checks the processor, memory, system, network and session information and the report built from
 * it. The fixture writes kernel-style text files into a temporary folder and points the
 * process-wide sources at them, so most expected figures are fixed numbers. A test changes the
 * machine it sees by rewriting a file, and the next query picks that up. The Windows version tests
 * pass in records built by hand, while the processor identification, host name and affinity tests
 * compare with the live machine.
 */
#include "foundation/system/SystemInfo.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/utsname.h>

#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/system/RegistryAccess.h"
#include "platform/core/tests/ProcessTestSupport.h"
#include "platform/core/tests/TempRegistry.h"
#include "platform/module/Profile.h"

namespace {

using qxtest::ScopedEnv;
using qxtest::TempDir;
using qxtest::WriteFile;

// The report takes the kernel release from the running system and not from a source file, so the
// expected text has to ask for it too.
std::string KernelRelease()
{
    utsname u{};
    uname(&u);
    return u.release;
}

std::string KernelName()
{
    utsname u{};
    uname(&u);
    return u.sysname;
}

// One block of the kernel's processor file.
std::string ProcessorBlock(int i, const std::string& modelName, const std::string& mhz)
{
    std::string block =
        "processor\t: " + std::to_string(i) + "\nvendor_id\t: GenuineIntel\ncpu family\t: 6\n";
    // An empty name or speed leaves out the whole line, which is how the tests describe a
    // processor whose file lacks that field.
    if (!modelName.empty()) block += "model name\t: " + modelName + "\n";
    if (!mhz.empty()) block += "cpu MHz\t\t: " + mhz + "\n";
    // The blank line closes the block and separates it from the next processor.
    return block + "cache size\t: 35840 KB\n\n";
}

// MemFree and MemAvailable differ, so reading the wrong one would show. The kernel's kB are units
// of 1024 bytes.
const char* const kMemInfo = "MemTotal:       16777216 kB\n"
                             "MemFree:         1234567 kB\n"
                             "MemAvailable:    9876543 kB\n"
                             "Buffers:          123456 kB\n"
                             "CommitLimit:    20582012 kB\n"
                             "Committed_AS:   16486012 kB\n"
                             "VmallocTotal:   34359738367 kB\n";

// The sources are shared by the whole process, so each test replaces them in SetUp and puts the
// old ones back in TearDown.
class SystemInfo : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This must come before SetSystemSources, or the test's own paths would be saved and
        // restored.
        m_saved = GetSystemSources();
        TSystemSources s;
        s.cpuInfo = CString(tmp / "cpuinfo");
        s.memInfo = CString(tmp / "meminfo");
        s.selfStatus = CString(tmp / "status");
        s.osRelease = CString(tmp / "os-release");
        // The route file, the net folder and the status file are only named here, not written. The
        // connection test writes the first two itself.
        s.netRoute = CString(tmp / "route");
        s.netClass = CString(tmp / "net");
        SetSystemSources(s);
        Processors({{"Intel(R) Xeon(R) CPU E5-2680 v4 @ 2.40GHz", "2394.560"}});
        WriteFile(tmp / "meminfo", kMemInfo);
        WriteFile(tmp / "os-release",
                  "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
                  "ID=debian\n");
    }
    // TearDown runs before the members are destroyed, so the sources stop pointing into the
    // temporary folder while it still exists.
    void TearDown() override { SetSystemSources(m_saved); }

    // Replaces the whole file, so the processors of an earlier call are gone. The position in the
    // list becomes the processor number, counted from 0.
    void Processors(const std::vector<std::pair<std::string, std::string>>& list)
    {
        std::string text;
        for (size_t i = 0; i < list.size(); ++i)
            text += ProcessorBlock(static_cast<int>(i), list[i].first, list[i].second);
        WriteFile(tmp / "cpuinfo", text);
    }

    TempRegistry registry;
    TempDir tmp;

private:
    TSystemSources m_saved;
};

TEST_F(SystemInfo, TheReportForOneProcessor)
{
    // The report holds a backslash followed by the letter t where a tab is meant, but real
    // carriage returns and line feeds. The speed is rounded, 2394.560 to 2395, while memory is
    // cut: 17179869184 bytes divided by 1074504 is about 15988.65 and shows as 15,988.
    const std::string expected = "Operating System:\\tDebian GNU/Linux 12 (bookworm) " + KernelRelease() +
                                 "\r\n"
                                 "Installed CPUs:\\t\\t1\r\n"
                                 "\\tCPU:\\t\\tIntel(R) Xeon(R) CPU E5-2680 v4 @ 2.40GHz @ 2395 MHz\r\n"
                                 "Tot Phys Mem:\\t\\t15,988 MB\r\n"
                                 "Avail Phys Mem:\\t\\t9,412 MB\r\n"
                                 "Tot Paging Mem:\\t19,614 MB\r\n"
                                 "Avail Paging Mem:\\t3,903 MB\r\n";
    const CString report = GetSystemInfoReport();
    EXPECT_EQ(report.str(), expected);
    // Confirms that no real tab has slipped in among the written-out ones.
    EXPECT_EQ(report.Find('\t'), -1);
}

TEST_F(SystemInfo, TheReportNumbersEachOfSeveralProcessors)
{
    // The speeds probe the rounding: 2199.499 goes down to 2199 and 800.5 goes up to 801. The
    // nameless processor keeps its line, with nothing before the speed sign.
    Processors({{"AMD Ryzen 9 5950X 16-Core Processor", "3400.000"},
                {"AMD Ryzen 9 5950X 16-Core Processor", "2199.499"},
                {"", "800.5"}});
    // With several processors the labels are numbered from 1, although the file counts from 0. A
    // single processor has no number at all.
    const std::string expected = "Installed CPUs:\\t\\t3\r\n"
                                 "\\tCPU 1:\\t\\tAMD Ryzen 9 5950X 16-Core Processor @ 3400 MHz\r\n"
                                 "\\tCPU 2:\\t\\tAMD Ryzen 9 5950X 16-Core Processor @ 2199 MHz\r\n"
                                 "\\tCPU 3:\\t\\t @ 801 MHz\r\n"
                                 "Tot Phys Mem:";
    const std::string report = GetSystemInfoReport().str();
    EXPECT_NE(report.find(expected), std::string::npos) << report;
}

TEST_F(SystemInfo, MemoryFiguresInBytesAndInReportUnits)
{
    ULONGLONG values[6] = {};
    // A first argument of 0 asks for bytes. The pointers come in pairs of total and available:
    // physical memory, paging memory, and a last pair that the fixture's figures do not fix.
    GetMemoryStatus(0, &values[0], &values[1], &values[2], &values[3], &values[4], &values[5]);
    EXPECT_EQ(values[0], 16777216ull * 1024);
    // This is the MemAvailable figure, not MemFree.
    EXPECT_EQ(values[1], 9876543ull * 1024);
    EXPECT_EQ(values[2], 20582012ull * 1024);
    // Available paging memory is the commit limit less what is already committed.
    EXPECT_EQ(values[3], (20582012ull - 16486012ull) * 1024);
    // The last pair has no known value here, so only its order and a total above zero are checked.
    EXPECT_GT(values[4], 0u);
    EXPECT_LE(values[5], values[4]);

    // 2,149,008,384 bytes are 2000 report units of 1,074,504 bytes (not 2049 units of 2^20).
    WriteFile(tmp / "meminfo", "MemTotal: 2098641 kB\nMemAvailable: 2000000 kB\n");
    EXPECT_EQ(GetTotalPhysicalMemory(1), 2000u);
    // An argument of 0 gives the plain byte count: 2098641 kB times 1024.
    EXPECT_EQ(GetTotalPhysicalMemory(0), 2149008384u);
    // 2,048,000,000 bytes are 2000.0 of 1,024,000 bytes.
    EXPECT_DOUBLE_EQ(GetAvailableMemoryMB(), 2000.0);
    // 2048000000 divided by 1074504 is just under 1906, and the result is cut to 1905, not
    // rounded.
    EXPECT_EQ(GetAvailablePhysicalMemory(1), 1905u);
    // The MB functions divide by 1024000 and keep the fraction, here 2098.641, so they do not
    // agree with the report units.
    EXPECT_DOUBLE_EQ(GetTotalMemoryMB(), 2149008384.0 / 1024000.0);
}

TEST_F(SystemInfo, OvercommittedMemoryLeavesNoPagingMemoryAvailable)
{
    // 9000 kB are committed against a limit of 5000. An unsigned subtraction would wrap to a huge
    // number, so the result has to stop at 0.
    WriteFile(tmp / "meminfo", "MemTotal: 1000 kB\nCommitLimit: 5000 kB\nCommitted_AS: 9000 kB\n");
    // Both start at 1, so a 0 must have been written by the call.
    ULONGLONG total = 1, available = 1;
    // Null is accepted for figures the caller does not want.
    GetMemoryStatus(0, nullptr, nullptr, &total, &available, nullptr, nullptr);
    EXPECT_EQ(total, 5000u * 1024);
    EXPECT_EQ(available, 0u);
    EXPECT_NE(GetSystemInfoReport().str().find("Avail Paging Mem:\\t0 MB\r\n"), std::string::npos);
}

TEST_F(SystemInfo, UnreadableMemoryFiguresAreZero)
{
    // An empty file stands for one without usable lines. The report must still be produced, with
    // zeros in it.
    WriteFile(tmp / "meminfo", "");
    EXPECT_EQ(GetTotalPhysicalMemory(0), 0u);
    EXPECT_NE(GetSystemInfoReport().str().find("Tot Phys Mem:\\t\\t0 MB\r\n"), std::string::npos);
}

TEST_F(SystemInfo, ProcessorKeysAreAnsweredFromTheProcessorFile)
{
    // The second processor has no speed line, to test what is answered for it.
    Processors({{"First Model", "1000.4"}, {"Second Model", ""}});
    // The processor keys are set up before they are read through the registry class below.
    RegisterProcessorKeys();
    CRegKeyExt key(HKEY_LOCAL_MACHINE);
    // Paths and names are found without regard to case, as the system's own were.
    EXPECT_EQ(key.ReadString("Hardware\\Description\\System\\CentralProcessor\\0", "ProcessorNameString", ""),
              "First Model");
    EXPECT_EQ(key.ReadDWORD("HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", "~MHZ", DWORD{0}), 1000u);
    EXPECT_EQ(GetProcessorNameString(1), "Second Model");
    // The speed value does not exist for this processor, so the caller's default of 7 comes back.
    EXPECT_EQ(key.ReadDWORD("HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\1", "~MHz", DWORD{7}), 7u);
    EXPECT_EQ(GetProcessorSpeed(1, 0), 1000.0);
    // The result is a thousand times the whole MHz figure: 1000.4 is taken as 1000 and gives
    // 1000000. The processor without a speed gives 1000 in the line above.
    EXPECT_EQ(GetProcessorSpeed(0, 0), 1000000.0);
    EXPECT_EQ(GetProcessorCount(), 2);

    // Writing is refused even with the create flag, and the name read next is unchanged.
    EXPECT_FALSE(key.WriteString("HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", "ProcessorNameString",
                                 "Changed", TRUE));
    EXPECT_EQ(GetProcessorNameString(0), "First Model");
    // The answers follow the file.
    Processors({{"Replaced", "2000"}});
    EXPECT_EQ(GetProcessorNameString(0), "Replaced");
    EXPECT_EQ(GetProcessorNameString(1), "");
}

TEST_F(SystemInfo, TheMeasuredSpeedIsKeptInTheProfile)
{
    SetRegistryKey("Quarvex Tech");
    // A stored 0 counts as not measured yet, so the next call works out the speed and stores it.
    WriteProfileInt("System", "CPUSpeed", 0);
    EXPECT_EQ(GetCPUSpeed(), 2395.0);
    EXPECT_EQ(GetProfileInt("System", "CPUSpeed", 0), 2395u);
    // A stored speed other than 0 is returned as it is, although the processor file still says
    // 2394.560.
    WriteProfileInt("System", "CPUSpeed", 1234);
    EXPECT_EQ(GetCPUSpeed(), 1234.0);
}

TEST_F(SystemInfo, BrandNamesByVendorFamilyAndModel)
{
    // The vendor text is always 12 characters, trailing blanks included, and must match in full:
    // the last row differs from a known vendor by one letter only. Within a vendor, the family and
    // model choose the name. Where no rule fits, the name comes from the processor file, so those
    // rows show the fixture's processor even when another vendor is passed in.
    struct Case {
        const char* vendor;
        int family;
        int model;
        const char* name;
    } cases[] = {
        {"AuthenticAMD", 4, 9, "AMD Am486"},
        {"AuthenticAMD", 5, 0, "AMD K5"},
        {"AuthenticAMD", 5, 3, "AMD K5"},
        {"AuthenticAMD", 5, 6, "AMD K6"},
        {"AuthenticAMD", 5, 7, "AMD K6"},
        {"AuthenticAMD", 5, 8, "AMD K6-2"},
        {"AuthenticAMD", 5, 9, "AMD K6-3"},
        {"AuthenticAMD", 5, 15, "AMD K6-3"},
        {"AuthenticAMD", 6, 2, "AMD ATHLON"},
        {"GenuineIntel", 4, 0, "INTEL 486DX"},
        {"GenuineIntel", 4, 1, "INTEL 486DX"},
        {"GenuineIntel", 4, 2, "INTEL 486SX"},
        {"GenuineIntel", 4, 3, "INTEL 486DX2"},
        {"GenuineIntel", 4, 4, "INTEL 486SL"},
        {"GenuineIntel", 4, 5, "INTEL 486SX2"},
        {"GenuineIntel", 4, 7, "INTEL 486DX2E"},
        {"GenuineIntel", 4, 8, "INTEL 486DX4"},
        {"GenuineIntel", 5, 1, "INTEL Pentium"},
        {"GenuineIntel", 5, 3, "INTEL Pentium"},
        {"GenuineIntel", 5, 4, "INTEL Pentium-MMX"},
        {"GenuineIntel", 6, 1, "INTEL Pentium-Pro"},
        {"GenuineIntel", 6, 3, "INTEL Pentium-II"},
        {"GenuineIntel", 6, 5, "INTEL Pentium-II"},
        {"GenuineIntel", 6, 6, "INTEL Celeron"},
        {"GenuineIntel", 6, 7, "INTEL Pentium-III"},
        {"GenuineIntel", 6, 8, "INTEL Pentium-III"},
        {"GenuineIntel", 6, 10, "INTEL Pentium-III"},
        {"GenuineIntel", 15, 0, "INTEL Pentium-4"},
        {"CyrixInstead", 5, 2, "Cyrix"},
        {"CentaurHauls", 6, 9, "Centaur"},
        {"GenuineTMx86", 5, 4, "Transmeta"},
        {"TransmetaCPU", 5, 4, "Transmeta"},
        {"Geode by NSC", 5, 5, "National Semiconductor"},
        {"NexGenDriven", 5, 0, "NexGen"},
        {"RiseRiseRise", 5, 0, "Rise"},
        {"SiS SiS SiS ", 5, 0, "SiS"},
        {"UMC UMC UMC ", 4, 1, "UMC"},
        {"VIA VIA VIA ", 6, 15, "VIA"},
        // No rule: the processor's own name.
        {"GenuineIntel", 4, 6, "Intel(R) Xeon(R) CPU E5-2680 v4 @ 2.40GHz"},
        {"GenuineIntel", 6, 2, "Intel(R) Xeon(R) CPU E5-2680 v4 @ 2.40GHz"},
        {"GenuineIntel", 6, 79, "Intel(R) Xeon(R) CPU E5-2680 v4 @ 2.40GHz"},
        {"GenuineIntel", 15, 2, "Intel(R) Xeon(R) CPU E5-2680 v4 @ 2.40GHz"},
        {"AuthenticAMD", 25, 33, "Intel(R) Xeon(R) CPU E5-2680 v4 @ 2.40GHz"},
        {"GenuineIntex", 6, 6, "Intel(R) Xeon(R) CPU E5-2680 v4 @ 2.40GHz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.vendor) + " " + std::to_string(c.family) + " " + std::to_string(c.model));
        CString name;
        GetProcessorBrandName(c.family, c.model, c.vendor, name);
        EXPECT_EQ(name, c.name);
    }
}

TEST_F(SystemInfo, PhenomNamesFollowTheProcessorCount)
{
    // Only counts of 2 and 4 add a suffix; 1 and 3 give the bare name.
    struct Case {
        int count;
        const char* name;
    } cases[] = {
        {1, "AMD Phenom II"}, {2, "AMD Phenom II X2"}, {3, "AMD Phenom II"}, {4, "AMD Phenom II X4"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // The count is not passed to the function. It comes from the number of blocks in the
        // processor file.
        Processors(
            std::vector<std::pair<std::string, std::string>>(static_cast<size_t>(c.count), {"P", "3000"}));
        CString name;
        GetProcessorBrandName(16, 4, "AuthenticAMD", name);
        EXPECT_EQ(name, c.name);
    }
}

TEST_F(SystemInfo, WithoutARuleTheProcessorsOwnNameIsCutOrUnknown)
{
    const std::string longName(75, 'x');
    Processors({{longName, "1000"}});
    CString name;
    GetProcessorBrandName(6, 2, "GenuineIntel", name);
    // The 75 characters are cut to the first 60.
    EXPECT_EQ(name.str(), longName.substr(0, 60));
    Processors({{"", "1000"}});
    // The string still holds the name from the call before, so the fallback has to replace it.
    GetProcessorBrandName(6, 2, "GenuineIntel", name);
    EXPECT_EQ(name, "Unknown");
}

#if defined(__x86_64__)
// Compiled for 64-bit x86 only, and run on the real processor, so the checks are limited to what
// such a processor must have.
TEST_F(SystemInfo, TheProcessorIdentificationOfThisMachine)
{
    ASSERT_TRUE(IsCpuidSupported());
    TCpuInfo info;
    // The record is filled with a pattern that is not zero, so a field or a closing zero that the
    // call leaves out will show.
    std::memset(&info, 0xAB, sizeof(info));
    // A first argument of 1 returns the reported features and 0 returns the usable ones. The
    // record is optional and may be null, as the call with 0 shows.
    const DWORD reported = GetCpuInfo(1, &info);
    // Every 64-bit x86 processor has these three.
    const DWORD base = CPU_FEATURE_MMX | CPU_FEATURE_SSE | CPU_FEATURE_SSE2;
    EXPECT_EQ(reported & base, base);
    EXPECT_EQ(info.reportedFeatures, reported);
    EXPECT_EQ(GetCpuInfo(0, nullptr), info.usableFeatures);
    EXPECT_EQ(info.usableFeatures & base, base);
    EXPECT_EQ(info.filled, 15u);
    // The processor delivers 12 characters without a closing zero, so the call has to add it.
    EXPECT_EQ(std::strlen(info.vendor), 12u);
    EXPECT_GE(info.family, 6);
    EXPECT_LT(std::strlen(info.name), sizeof(info.name));
    EXPECT_TRUE(IsProcessorFeatureUsable(PF_XMMI64_INSTRUCTIONS_AVAILABLE));
    EXPECT_TRUE(IsProcessorFeatureUsable(PF_MMX_INSTRUCTIONS_AVAILABLE));
    // Feature numbers 4 and -1 are simply answered with no.
    EXPECT_FALSE(IsProcessorFeatureUsable(4));
    EXPECT_FALSE(IsProcessorFeatureUsable(-1));
}
#endif

// Builds a version record by hand, so the version functions can be tested for systems other than
// the one running.
OSVERSIONINFOEX Version(DWORD major, DWORD minor, BYTE productType, DWORD platform = VER_PLATFORM_WIN32_NT,
                        bool extended = true, const char* servicePack = "")
{
    OSVERSIONINFOEX v{};
    // The size tells the reader which form the record has. The plain form carries no product type,
    // so that field is left at 0.
    v.dwOSVersionInfoSize = extended ? sizeof(OSVERSIONINFOEX) : OSVERSIONINFO_PLAIN_SIZE;
    v.dwMajorVersion = major;
    v.dwMinorVersion = minor;
    v.dwPlatformId = platform;
    v.wProductType = extended ? productType : 0;
    // At most all but the last byte is copied, and the record started out zeroed, so the text is
    // always closed.
    std::strncpy(v.szCSDVersion, servicePack, sizeof(v.szCSDVersion) - 1);
    return v;
}

TEST(WindowsVersion, IndexOfEachVersion)
{
    // The product type separates server from workstation, and a domain controller counts as a
    // server. For a plain record without the type, 5.2 is taken as the server but 6.0 and 6.1 as
    // the workstation. Versions without an entry, such as 2.0, 6.3 and 10.0, give -1.
    struct Case {
        OSVERSIONINFOEX version;
        int index;
    } cases[] = {
        {Version(3, 1, 0, VER_PLATFORM_WIN32s), 0},
        {Version(3, 0, 0), 1},
        {Version(4, 0, 0, VER_PLATFORM_WIN32_WINDOWS), 2},
        {Version(4, 10, 0, VER_PLATFORM_WIN32_WINDOWS), 3},
        {Version(4, 90, 0, VER_PLATFORM_WIN32_WINDOWS), 4},
        {Version(4, 0, 1), 5},
        {Version(5, 0, 1), 6},
        {Version(5, 1, 1), 7},
        {Version(5, 2, VER_NT_WORKSTATION), 7},
        {Version(5, 2, VER_NT_SERVER), 8},
        {Version(5, 2, 0, VER_PLATFORM_WIN32_NT, false), 8},
        {Version(6, 0, VER_NT_WORKSTATION), 9},
        {Version(6, 0, 0, VER_PLATFORM_WIN32_NT, false), 9},
        {Version(6, 0, VER_NT_SERVER), 10},
        {Version(6, 1, VER_NT_DOMAIN_CONTROLLER), 10},
        {Version(6, 1, VER_NT_WORKSTATION), 11},
        {Version(6, 1, 0, VER_PLATFORM_WIN32_NT, false), 11},
        {Version(6, 2, VER_NT_SERVER), 12},
        {Version(6, 2, VER_NT_DOMAIN_CONTROLLER), 12},
        {Version(6, 2, VER_NT_WORKSTATION), 13},
        {Version(6, 3, VER_NT_WORKSTATION), -1},
        {Version(10, 0, VER_NT_WORKSTATION), -1},
        {Version(2, 0, 0), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.version.dwMajorVersion) + "." +
                     std::to_string(c.version.dwMinorVersion) + " type " +
                     std::to_string(c.version.wProductType));
        EXPECT_EQ(GetWindowsVersionIndex(c.version), c.index);
    }
}

TEST(WindowsVersion, NamesForBothWidths)
{
    // The width appears in the names from index 7 on, and the two servers at 8 and 10 show it for
    // 64 bit only. Index 12 reads 64 bit under both flags. Indexes -1 and 14 have no name.
    struct Case {
        int index;
        const char* name64;
        const char* name32;
    } cases[] = {
        {-1, "", ""},
        {0, "Windows 3.1", "Windows 3.1"},
        {1, "Windows NT 3.51", "Windows NT 3.51"},
        {2, "Windows 95", "Windows 95"},
        {3, "Windows 98", "Windows 98"},
        {4, "Windows Me", "Windows Me"},
        {5, "Windows NT 4.0", "Windows NT 4.0"},
        {6, "Windows 2000", "Windows 2000"},
        {7, "Windows XP - 64 Bit", "Windows XP - 32 Bit"},
        {8, "Windows Server 2003 - 64 Bit", "Windows Server 2003"},
        {9, "Windows Vista - 64 Bit", "Windows Vista - 32 Bit"},
        {10, "Windows Server 2008 - 64 Bit", "Windows Server 2008"},
        {11, "Windows 7 - 64 Bit", "Windows 7 - 32 Bit"},
        {12, "Windows Server 2012 - 64 Bit", "Windows Server 2012 - 64 Bit"},
        {13, "Windows 8 - 64 Bit", "Windows 8 - 32 Bit"},
        {14, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(GetWindowsVersionName(c.index, TRUE, nullptr), c.name64);
        EXPECT_EQ(GetWindowsVersionName(c.index, FALSE, nullptr), c.name32);
    }
    const OSVERSIONINFOEX ten = Version(10, 0, VER_NT_WORKSTATION);
    // With a record, index 15 builds a name from the version numbers. Index -1 does not, so 10.0
    // looked up in the usual way in the next line stays nameless.
    EXPECT_EQ(GetWindowsVersionName(15, FALSE, &ten), "Windows v10.0");
    EXPECT_EQ(GetWindowsVersionName(GetWindowsVersionIndex(ten), TRUE, &ten), "");
}

TEST(WindowsVersion, TheServicePackFollowsTheName)
{
    const OSVERSIONINFOEX sp1 =
        Version(6, 1, VER_NT_WORKSTATION, VER_PLATFORM_WIN32_NT, true, "Service Pack 1");
    EXPECT_EQ(GetWindowsVersionName(11, TRUE, &sp1), "Windows 7 - 64 Bit Service Pack 1");
    // An empty name stays empty.
    EXPECT_EQ(GetWindowsVersionName(-1, TRUE, &sp1), "");
    EXPECT_EQ(GetWindowsVersionName(14, TRUE, &sp1), "");
    const OSVERSIONINFOEX none = Version(6, 1, VER_NT_WORKSTATION);
    // With an empty service pack text no blank is left at the end of the name.
    EXPECT_EQ(GetWindowsVersionName(11, FALSE, &none), "Windows 7 - 32 Bit");
}

TEST(WindowsVersion, ThisSystemIsAModernWorkstation)
{
    // -1 is neither TRUE nor FALSE, so the check below shows that the flag was really written.
    BOOL wow64 = -1;
    OSVERSIONINFOEX v{};
    // The expected version is a fixed 6.1 workstation, whatever kernel the test runs on.
    EXPECT_EQ(GetWindowsVersion(&wow64, &v), 11);
    EXPECT_EQ(v.dwMajorVersion, 6u);
    EXPECT_EQ(v.dwMinorVersion, 1u);
    EXPECT_EQ(v.wProductType, VER_NT_WORKSTATION);
    // The flag follows the pointer size of this build: TRUE with 8 bytes, otherwise FALSE.
    EXPECT_EQ(wow64, sizeof(void*) == 8 ? TRUE : FALSE);
    // The minor version counts in hundredths: 6 and 1 make 6.01, not 6.1.
    EXPECT_DOUBLE_EQ(GetWindowsVersionNumber(), 6.01);
    EXPECT_EQ(IsWindows98OrMe(), 0);
    EXPECT_EQ(IsWindows2000OrLater(), 1);
    EXPECT_EQ(IsVistaOrLater(), 1);
}

TEST_F(SystemInfo, TheSystemsNameFromItsReleaseFile)
{
    // The value may stand in double quotes, single quotes or none, and escaped quotes inside it
    // lose their backslash. Without a PRETTY_NAME line the kernel's name is used, not the NAME
    // entry.
    struct Case {
        const char* file;
        std::string description;
    } cases[] = {
        {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n", "Debian GNU/Linux 12 (bookworm) "},
        {"NAME=Fedora\nPRETTY_NAME='Fedora Linux 39'\n", "Fedora Linux 39 "},
        {"PRETTY_NAME=Plain\n", "Plain "},
        {"PRETTY_NAME=\"Say \\\"hi\\\"\"\n", "Say \"hi\" "},
        {"NAME=NoPrettyName\n", KernelName() + " "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        WriteFile(tmp / "os-release", c.file);
        EXPECT_EQ(GetOSDescription().str(), c.description + KernelRelease());
    }
}

TEST_F(SystemInfo, TheConnectionOfTheDefaultRoute)
{
    // The kernel's table starts with this heading, which must not be taken for a route.
    const std::string header =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    const std::string lanRoute = "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n";
    WriteFile(tmp / "net/eth0/operstate", "up\n");
    WriteFile(tmp / "net/eth0/type", "1\n");
    // This link reports an unknown state and is still accepted as connected; only the down state
    // of wlan0 rules an interface out here.
    WriteFile(tmp / "net/ppp0/operstate", "unknown\n");
    // The type decides the word in the result: 512 is shown as a modem and 1 as a LAN.
    WriteFile(tmp / "net/ppp0/type", "512\n");
    WriteFile(tmp / "net/wlan0/operstate", "down\n");
    WriteFile(tmp / "net/wlan0/type", "1\n");
    // A route counts when its destination is all zeros, the lowest bit of its flags is set and its
    // interface is not down. Flags 0003 and 0001 pass, while 0002 does not.
    struct Case {
        std::string routes;
        BOOL nameFlag;
        BOOL connected;
        const char* text;
    } cases[] = {
        {lanRoute, TRUE, TRUE, "eth0 (LAN)"},
        {lanRoute, FALSE, TRUE, "LAN"},
        {"ppp0\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n", TRUE, TRUE, "ppp0 (Modem)"},
        // The first default route whose interface is up.
        {"wlan0\t00000000\t0102A8C0\t0003\t0\t0\t50\t00000000\t0\t0\t0\n" + lanRoute, TRUE, TRUE,
         "eth0 (LAN)"},
        {"wlan0\t00000000\t0102A8C0\t0003\t0\t0\t50\t00000000\t0\t0\t0\n", TRUE, FALSE, ""},
        // Only routes to a network, or a default route that is not up.
        {"eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n", TRUE, FALSE, ""},
        {"eth0\t00000000\t0102A8C0\t0002\t0\t0\t100\t00000000\t0\t0\t0\n", TRUE, FALSE, ""},
        // An interface name that is not a plain name is never looked up.
        {"../net/eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n", TRUE, FALSE, ""},
        {"", TRUE, FALSE, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.routes);
        WriteFile(tmp / "route", header + c.routes);
        CString text = "previous";
        EXPECT_EQ(GetConnectionType(text, c.nameFlag), c.connected);
        // With the name flag the text is replaced, and it is emptied when there is no connection.
        // Without the flag the kind is appended, so the second row gives previousLAN.
        EXPECT_EQ(text, c.connected && !c.nameFlag ? CString("previous") + c.text : CString(c.text));
    }
}

TEST(RemoteSession, ASessionOverTheNetworkAndItsNumber)
{
    {
        // The block limits these two settings to the first half of the test.
        ScopedEnv ssh("SSH_CONNECTION", "10.0.0.2 50000 10.0.0.1 22");
        ScopedEnv name("SESSIONNAME", "RDP-Tcp#3");
        int number = -1;
        EXPECT_EQ(IsRemoteSession(&number), 1);
        EXPECT_EQ(number, 3);
        // The session number is optional, so null must be accepted.
        EXPECT_EQ(IsRemoteSession(nullptr), 1);
    }
    // Here the variable is removed while the session name stays, so the name alone does not make a
    // session remote.
    ScopedEnv ssh("SSH_CONNECTION", std::nullopt);
    ScopedEnv name("SESSIONNAME", "RDP-Tcp#3");
    int number = -1;
    EXPECT_EQ(IsRemoteSession(&number), 0);
    // When the session is local the number is left untouched.
    EXPECT_EQ(number, -1);
}

TEST(ComputerName, TheHostsName)
{
    char host[256] = {};
    // One byte less than the buffer is offered, so a name that fills it is still followed by a
    // zero.
    ASSERT_EQ(gethostname(host, sizeof(host) - 1), 0);
    EXPECT_EQ(GetComputerNameText(), host);
}

} // namespace

// A pool sized under a narrowed mask gets the processors of the mask, not of the machine. The mask
// is narrowed on a thread of the test's own, so the process keeps its own.
TEST(UsableProcessors, FollowTheThreadsAffinityMask)
{
    cpu_set_t all;
    CPU_ZERO(&all);
    // Process id 0 means the calling thread, whose mask is the starting point for everything
    // below.
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    const int available = CPU_COUNT(&all);
    EXPECT_EQ(GetUsableProcessorCount(), available);
    // The processor numbers in a mask may have gaps, so they are listed and not assumed to run
    // from 0.
    std::vector<int> cpus;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &all)) cpus.push_back(c);
    std::vector<std::pair<int, int>> seen; // mask size, answer
    // On Linux the mask belongs to a thread, so narrowing it here leaves the test's own thread
    // alone.
    std::thread narrowed([&] {
        for (const int size : {1, 2, 3}) {
            // A machine with fewer processors than the size cannot form this mask, so the larger
            // sizes are skipped.
            if (size > available) break;
            cpu_set_t some;
            CPU_ZERO(&some);
            // The last processors of the mask: a count taken from the first ones would pass too.
            for (int i = 0; i < size; ++i)
                CPU_SET(cpus[cpus.size() - 1 - static_cast<size_t>(i)], &some);
            // If the system refuses the mask, the loop ends without recording an answer that would
            // belong to the old one.
            if (sched_setaffinity(0, sizeof some, &some) != 0) break;
            seen.emplace_back(size, GetUsableProcessorCount());
        }
        sched_setaffinity(0, sizeof all, &all);
    });
    // The results are read only after the join, when the thread can no longer add to them.
    narrowed.join();
    // Without this, a run in which no mask could be set would pass with nothing compared.
    ASSERT_FALSE(seen.empty());
    for (const auto& [size, answer] : seen)
        EXPECT_EQ(answer, size);
    // The calling thread must still see its full count after the other thread was narrowed.
    EXPECT_EQ(GetUsableProcessorCount(), available);
}
