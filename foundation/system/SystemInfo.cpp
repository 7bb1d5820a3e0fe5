#include "foundation/system/SystemInfo.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define QX_HAVE_CPUID 1
#endif

#include "foundation/base/StringHelpers.h"
#include "foundation/system/RegistryAccess.h"
#include "platform/core/EnvExpand.h"
#include "platform/module/Profile.h"

namespace {

// ---- sources -----------------------------------------------------------------------------------

std::mutex& SourcesMutex()
{
    static std::mutex m;
    return m;
}

TSystemSources& Sources()
{
    static TSystemSources s;
    return s;
}

std::string ReadText(const CString& path)
{
    std::ifstream in(path.str(), std::ios::binary);
    if (!in) return std::string();
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Trimmed(const std::string& s)
{
    const size_t first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::string();
    const size_t last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// ---- the processor file ------------------------------------------------------------------------

struct ProcessorEntry {
    std::string modelName;
    bool hasMhz = false;
    double mhz = 0.0;
};

// One entry for each "processor" line, with the fields that follow it.
std::vector<ProcessorEntry> ReadProcessors()
{
    std::vector<ProcessorEntry> processors;
    for (const std::string& line : Lines(ReadText(GetSystemSources().cpuInfo))) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string key = Trimmed(line.substr(0, colon));
        const std::string value = Trimmed(line.substr(colon + 1));
        if (key == "processor") {
            processors.emplace_back();
        } else if (processors.empty()) {
            continue;
        } else if (key == "model name") {
            processors.back().modelName = value;
        } else if (key == "cpu MHz") {
            char* end = nullptr;
            const double mhz = std::strtod(value.c_str(), &end);
            if (end != value.c_str() && std::isfinite(mhz) && mhz > 0) {
                processors.back().hasMhz = true;
                processors.back().mhz = mhz;
            }
        }
    }
    return processors;
}

CString ProcessorKeyPath(int processor)
{
    CString path;
    path.Format("HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\%i", processor);
    return path;
}

// ---- the kernel's memory figures ---------------------------------------------------------------

// The value of a "Name:   1234 kB" line, in bytes; false when missing.
bool ReadKilobytes(const std::string& text, const char* name, ULONGLONG& bytes)
{
    const std::string prefix = std::string(name) + ":";
    for (const std::string& line : Lines(text)) {
        if (line.compare(0, prefix.size(), prefix) != 0) continue;
        char* end = nullptr;
        const char* digits = line.c_str() + prefix.size();
        const unsigned long long kb = std::strtoull(digits, &end, 10);
        if (end == digits) return false;
        bytes = static_cast<ULONGLONG>(kb) * 1024u;
        return true;
    }
    return false;
}

ULONGLONG Difference(ULONGLONG a, ULONGLONG b)
{
    return a > b ? a - b : 0;
}

// The user part of the address space of a 64-bit process.
constexpr ULONGLONG kUserAddressSpace = 1ull << 47;

// ---- text --------------------------------------------------------------------------------------

// A value of a shell-style assignment: quotes removed, backslash escapes resolved inside double
// quotes.
std::string Unquote(const std::string& raw)
{
    const std::string v = Trimmed(raw);
    if (v.size() < 2 || (v.front() != '"' && v.front() != '\'') || v.back() != v.front()) return v;
    std::string out;
    const bool doubleQuoted = v.front() == '"';
    for (size_t i = 1; i + 1 < v.size(); ++i) {
        if (doubleQuoted && v[i] == '\\' && i + 2 < v.size()) ++i;
        out += v[i];
    }
    return out;
}

// ---- processor identification ------------------------------------------------------------------

struct Cpuid {
    unsigned a = 0, b = 0, c = 0, d = 0;
};

#ifdef QX_HAVE_CPUID
Cpuid RunCpuid(unsigned leaf)
{
    Cpuid r;
    __cpuid(leaf, r.a, r.b, r.c, r.d);
    return r;
}

unsigned ExtendedFeatures()
{
    if (RunCpuid(0x80000000u).a < 0x80000001u) return 0;
    return RunCpuid(0x80000001u).d;
}
#endif

struct FeatureBit {
    int feature;   // the feature number of IsProcessorFeatureUsable
    bool extended; // in the extended feature word
    int bit;
    DWORD flag; // the TCpuInfo flag
};

constexpr FeatureBit kFeatureBits[] = {
    {PF_MMX_INSTRUCTIONS_AVAILABLE, false, 23, CPU_FEATURE_MMX},
    {PF_XMMI_INSTRUCTIONS_AVAILABLE, false, 25, CPU_FEATURE_SSE},
    {PF_XMMI64_INSTRUCTIONS_AVAILABLE, false, 26, CPU_FEATURE_SSE2},
    {PF_3DNOW_INSTRUCTIONS_AVAILABLE, true, 31, CPU_FEATURE_3DNOW},
};

// ---- brand names -------------------------------------------------------------------------------

struct ModelName {
    int family;
    int firstModel; // -1: any model
    int lastModel;
    const char* name;
};

constexpr ModelName kAmdNames[] = {
    {4, -1, -1, "AMD Am486"}, {5, 0, 3, "AMD K5"},    {5, 6, 7, "AMD K6"},
    {5, 8, 8, "AMD K6-2"},    {5, 9, 15, "AMD K6-3"}, {6, -1, -1, "AMD ATHLON"},
};

constexpr ModelName kIntelNames[] = {
    {4, 0, 1, "INTEL 486DX"},       {4, 2, 2, "INTEL 486SX"},       {4, 3, 3, "INTEL 486DX2"},
    {4, 4, 4, "INTEL 486SL"},       {4, 5, 5, "INTEL 486SX2"},      {4, 7, 7, "INTEL 486DX2E"},
    {4, 8, 8, "INTEL 486DX4"},      {5, 1, 3, "INTEL Pentium"},     {5, 4, 4, "INTEL Pentium-MMX"},
    {6, 1, 1, "INTEL Pentium-Pro"}, {6, 3, 3, "INTEL Pentium-II"},  {6, 5, 5, "INTEL Pentium-II"},
    {6, 6, 6, "INTEL Celeron"},     {6, 7, 8, "INTEL Pentium-III"}, {6, 10, 10, "INTEL Pentium-III"},
    {15, 0, 0, "INTEL Pentium-4"},
};

struct VendorName {
    const char* vendor;
    size_t length; // the characters compared
    const char* name;
};

constexpr VendorName kVendorNames[] = {
    {"CyrixInstead", 12, "Cyrix"},
    {"CentaurHauls", 12, "Centaur"},
    {"GenuineTMx86", 12, "Transmeta"},
    {"TransmetaCPU", 12, "Transmeta"},
    {"Geode by NSC", 12, "National Semiconductor"},
    {"NexGenDriven", 12, "NexGen"},
    {"RiseRiseRise", 12, "Rise"},
    {"SiS SiS SiS", 11, "SiS"},
    {"UMC UMC UMC", 11, "UMC"},
    {"VIA VIA VIA", 11, "VIA"},
};

template <size_t N> const char* FindModelName(const ModelName (&table)[N], int family, int model)
{
    for (const ModelName& m : table)
        if (m.family == family && (m.firstModel < 0 || (model >= m.firstModel && model <= m.lastModel)))
            return m.name;
    return nullptr;
}

const char* AmdName(int family, int model)
{
    if (family == 16) {
        switch (GetProcessorCount()) {
        case 2: return "AMD Phenom II X2";
        case 4: return "AMD Phenom II X4";
        default: return "AMD Phenom II";
        }
    }
    return FindModelName(kAmdNames, family, model);
}

// ---- the Windows version ----------------------------------------------------------------------

struct VersionName {
    const char* name64;
    const char* name32;
};

// Indexed by the version index 0 ... 14.
constexpr VersionName kVersionNames[] = {
    {"Windows 3.1", "Windows 3.1"},
    {"Windows NT 3.51", "Windows NT 3.51"},
    {"Windows 95", "Windows 95"},
    {"Windows 98", "Windows 98"},
    {"Windows Me", "Windows Me"},
    {"Windows NT 4.0", "Windows NT 4.0"},
    {"Windows 2000", "Windows 2000"},
    {"Windows XP - 64 Bit", "Windows XP - 32 Bit"},
    {"Windows Server 2003 - 64 Bit", "Windows Server 2003"},
    {"Windows Vista - 64 Bit", "Windows Vista - 32 Bit"},
    {"Windows Server 2008 - 64 Bit", "Windows Server 2008"},
    {"Windows 7 - 64 Bit", "Windows 7 - 32 Bit"},
    {"Windows Server 2012 - 64 Bit", "Windows Server 2012 - 64 Bit"},
    {"Windows 8 - 64 Bit", "Windows 8 - 32 Bit"},
    {"", ""},
};

OSVERSIONINFOEX ThisSystemsVersion()
{
    OSVERSIONINFOEX v{};
    v.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEX);
    v.dwMajorVersion = 6;
    v.dwMinorVersion = 1;
    v.dwBuildNumber = 7601;
    v.dwPlatformId = VER_PLATFORM_WIN32_NT;
    v.wProductType = VER_NT_WORKSTATION;
    return v;
}

// ---- network -----------------------------------------------------------------------------------

constexpr DWORD kConnectionLan = 0x02;
constexpr DWORD kConnectionModem = 0x01;
constexpr int kPppInterfaceType = 512;

bool IsPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// The interfaces of the default routes, in the order the kernel lists them.
std::vector<std::string> DefaultRouteInterfaces(const CString& routeFile)
{
    std::vector<std::string> names;
    const std::vector<std::string> lines = Lines(ReadText(routeFile));
    for (size_t i = 1; i < lines.size(); ++i) {
        std::istringstream fields(lines[i]);
        std::string iface, destination, gateway, flags, refCnt, use, metric, mask;
        if (!(fields >> iface >> destination >> gateway >> flags >> refCnt >> use >> metric >> mask))
            continue;
        const unsigned long routeFlags = std::strtoul(flags.c_str(), nullptr, 16);
        if (destination == "00000000" && mask == "00000000" && (routeFlags & 0x1u) && IsPlainName(iface))
            names.push_back(iface);
    }
    return names;
}

} // namespace

// ---- sources -----------------------------------------------------------------------------------

void SetSystemSources(const TSystemSources& sources)
{
    std::lock_guard lock(SourcesMutex());
    Sources() = sources;
}

TSystemSources GetSystemSources()
{
    std::lock_guard lock(SourcesMutex());
    return Sources();
}

void RegisterProcessorKeys()
{
    const int count = GetProcessorCount();
    for (int i = 0; i < count; ++i) {
        RegisterReadOnlyKey(HKEY_LOCAL_MACHINE, ProcessorKeyPath(i), [i]() {
            std::vector<RegistryValue> values;
            const std::vector<ProcessorEntry> processors = ReadProcessors();
            if (static_cast<size_t>(i) >= processors.size()) return values;
            const ProcessorEntry& p = processors[static_cast<size_t>(i)];
            if (!p.modelName.empty())
                values.push_back(RegistryValue::String("ProcessorNameString", p.modelName.c_str()));
            if (p.hasMhz)
                values.push_back(RegistryValue::Dword("~MHz", static_cast<DWORD>(std::lround(p.mhz))));
            return values;
        });
    }
}

// ---- processor ---------------------------------------------------------------------------------

BOOL IsCpuidSupported()
{
#ifdef QX_HAVE_CPUID
    return __get_cpuid_max(0, nullptr) != 0;
#else
    return FALSE;
#endif
}

BOOL IsProcessorFeatureUsable(int feature)
{
#ifdef QX_HAVE_CPUID
    if (!IsCpuidSupported()) return FALSE;
    for (const FeatureBit& f : kFeatureBits) {
        if (f.feature != feature) continue;
        const unsigned word = f.extended ? ExtendedFeatures() : RunCpuid(1).d;
        return (word >> f.bit) & 1u;
    }
#else
    (void)feature;
#endif
    return FALSE;
}

DWORD GetCpuInfo(int mode, TCpuInfo* info)
{
#ifdef QX_HAVE_CPUID
    if (!IsCpuidSupported()) return 0;
    const Cpuid leaf0 = RunCpuid(0);
    char vendor[13] = {};
    std::memcpy(vendor, &leaf0.b, 4);
    std::memcpy(vendor + 4, &leaf0.d, 4);
    std::memcpy(vendor + 8, &leaf0.c, 4);
    const Cpuid leaf1 = RunCpuid(1);
    const unsigned extended = ExtendedFeatures();

    DWORD reported = 0, usable = 0;
    for (const FeatureBit& f : kFeatureBits) {
        const unsigned word = f.extended ? extended : leaf1.d;
        if (!((word >> f.bit) & 1u)) continue;
        reported |= f.flag;
        if (IsProcessorFeatureUsable(f.feature)) usable |= f.flag;
    }
    if (info) {
        std::memset(info, 0, sizeof(*info));
        const unsigned signature = leaf1.a;
        info->family = static_cast<int>((signature >> 8) & 0xFu);
        if (info->family == 15) info->family = 15 + static_cast<int>((signature >> 20) & 0xFFu);
        info->model = static_cast<int>((signature >> 4) & 0xFu);
        if (info->model == 15) info->model = 15 + static_cast<int>((signature >> 12) & 0xFu);
        info->stepping = static_cast<int>(signature & 0xFu);
        std::memcpy(info->vendor, vendor, sizeof(info->vendor));
        CString name;
        GetProcessorBrandName(info->family, info->model, vendor, name);
        std::strncpy(info->name, name, sizeof(info->name) - 1);
        info->reportedFeatures = reported;
        info->usableFeatures = usable;
        info->filled = 15;
    }
    return mode == 1 ? reported : usable;
#else
    (void)mode;
    (void)info;
    return 0;
#endif
}

void GetProcessorBrandName(int family, int model, const char* vendor, CString& name)
{
    const char* found = nullptr;
    const char* v = vendor ? vendor : "";
    if (std::strncmp(v, "AuthenticAMD", 12) == 0) {
        found = AmdName(family, model);
    } else if (std::strncmp(v, "GenuineIntel", 12) == 0) {
        found = FindModelName(kIntelNames, family, model);
    } else {
        for (const VendorName& n : kVendorNames)
            if (std::strncmp(v, n.vendor, n.length) == 0) found = n.name;
    }
    if (found) {
        name = found;
        return;
    }
    name = GetProcessorNameString(0).Left(60);
    if (name.IsEmpty()) name = "Unknown";
}

CString GetProcessorNameString(int processor)
{
    RegisterProcessorKeys();
    return CRegKeyExt(HKEY_LOCAL_MACHINE).ReadString(ProcessorKeyPath(processor), "ProcessorNameString", "");
}

double GetProcessorSpeed(int unitFlag, int processor)
{
    RegisterProcessorKeys();
    const DWORD mhz =
        CRegKeyExt(HKEY_LOCAL_MACHINE).ReadDWORD(ProcessorKeyPath(processor), "~MHZ", 0xFFFFFFFFu);
    if (mhz != 0xFFFFFFFFu) return unitFlag == 1 ? mhz : mhz * 1000.0;
#ifdef QX_HAVE_CPUID
    // No figure from the kernel: count the time-stamp counter over three seconds at the thread's
    // own priority.
    const auto start = std::chrono::steady_clock::now();
    const unsigned long long first = __rdtsc();
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    const unsigned long long last = __rdtsc();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const double khz = ms > 0 ? static_cast<double>(last - first) / ms : 0.0;
    return unitFlag == 1 ? khz / 1000.0 : khz;
#else
    return 0.0;
#endif
}

double GetCPUSpeed()
{
    const UINT stored = GetProfileInt("System", "CPUSpeed", 0);
    if (stored != 0) return stored;
    const double measured = GetProcessorSpeed(1, 0);
    WriteProfileInt("System", "CPUSpeed", static_cast<int>(measured));
    return measured;
}

int GetProcessorCount()
{
    const size_t listed = ReadProcessors().size();
    if (listed > 0) return static_cast<int>(listed);
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}

int GetUsableProcessorCount()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// ---- the Windows version ----------------------------------------------------------------------

int GetWindowsVersion(BOOL* wow64, OSVERSIONINFOEX* version)
{
    if (wow64) *wow64 = sizeof(void*) == 8;
    const OSVERSIONINFOEX v = ThisSystemsVersion();
    if (version) *version = v;
    return GetWindowsVersionIndex(v);
}

int GetWindowsVersionIndex(const OSVERSIONINFOEX& v)
{
    const bool hasProductType = v.dwOSVersionInfoSize >= sizeof(OSVERSIONINFOEX);
    const bool workstation = hasProductType && v.wProductType == VER_NT_WORKSTATION;
    const bool server =
        hasProductType && (v.wProductType == VER_NT_SERVER || v.wProductType == VER_NT_DOMAIN_CONTROLLER);
    const bool nt = v.dwPlatformId == VER_PLATFORM_WIN32_NT;
    const DWORD major = v.dwMajorVersion, minor = v.dwMinorVersion;
    if (major == 3 && minor == 1) return 0;
    if (major == 3 && minor == 0) return 1;
    if (major == 4 && minor == 0) return nt ? 5 : 2;
    if (major == 4 && minor == 10) return 3;
    if (major == 4 && minor == 90) return 4;
    if (major == 5 && minor == 0) return 6;
    if (major == 5 && minor == 1) return 7;
    if (major == 5 && minor == 2) return workstation ? 7 : 8;
    if (major == 6 && minor == 0) return server ? 10 : 9;
    if (major == 6 && minor == 1) return server ? 10 : 11;
    if (major == 6 && minor == 2) return server ? 12 : 13;
    return -1;
}

CString GetWindowsVersionName(int index, BOOL wow64, const OSVERSIONINFOEX* version)
{
    CString name;
    constexpr int kNamed = static_cast<int>(sizeof(kVersionNames) / sizeof(kVersionNames[0]));
    if (index == -1) {
        return name;
    } else if (index >= 0 && index < kNamed) {
        name = wow64 ? kVersionNames[index].name64 : kVersionNames[index].name32;
    } else {
        name.Format("Windows v%i.%i", version ? static_cast<int>(version->dwMajorVersion) : 0,
                    version ? static_cast<int>(version->dwMinorVersion) : 0);
    }
    if (version && !name.IsEmpty()) {
        const CString servicePack(version->szCSDVersion,
                                  static_cast<int>(strnlen(version->szCSDVersion, 128)));
        if (!servicePack.IsEmpty()) name += " " + servicePack;
    }
    return name;
}

CString GetOSDescription()
{
    std::string system;
    for (const std::string& line : Lines(ReadText(GetSystemSources().osRelease)))
        if (line.compare(0, 12, "PRETTY_NAME=") == 0) system = Unquote(line.substr(12));
    utsname u{};
    const bool haveUname = uname(&u) == 0;
    if (system.empty() && haveUname) system = u.sysname;
    if (haveUname && u.release[0]) system += (system.empty() ? "" : " ") + std::string(u.release);
    return CString(system);
}

double GetWindowsVersionNumber()
{
    OSVERSIONINFOEX v{};
    GetWindowsVersion(nullptr, &v);
    return v.dwMajorVersion + v.dwMinorVersion / 100.0;
}

int IsWindows98OrMe()
{
    const int index = GetWindowsVersion(nullptr, nullptr);
    return index == 3 || index == 4;
}

int IsWindows2000OrLater()
{
    return GetWindowsVersionNumber() >= 5.0;
}

int IsVistaOrLater()
{
    return GetWindowsVersionNumber() >= 6.0;
}

int IsRemoteSession(int* sessionNumber)
{
    const char* ssh = std::getenv("SSH_CONNECTION");
    const int remote = ssh && *ssh ? 1 : 0;
    if (remote == 1 && sessionNumber) {
        CString session = ExpandEnvironmentString("%SESSIONNAME%").Left(1000);
        if (session.Find("RDP-Tcp#") >= 0) {
            session.Replace("RDP-Tcp#", "");
            *sessionNumber = std::atoi(session);
        }
    }
    return remote;
}

CString GetComputerNameText()
{
    char name[1000] = {};
    if (gethostname(name, sizeof(name) - 1) == 0 && name[0]) return CString(name);
    if (const char* env = std::getenv("COMPUTERNAME")) return CString(env);
    return CString();
}

BOOL GetConnectionType(CString& text, BOOL nameFlag)
{
    const TSystemSources sources = GetSystemSources();
    std::string connection;
    DWORD flags = 0;
    for (const std::string& iface : DefaultRouteInterfaces(sources.netRoute)) {
        const std::string folder = sources.netClass.str() + "/" + iface + "/";
        const std::string state = Trimmed(ReadText(CString(folder + "operstate")));
        // Point-to-point links report "unknown" while they carry traffic.
        if (state != "up" && state != "unknown") continue;
        connection = iface;
        const std::string type = Trimmed(ReadText(CString(folder + "type")));
        flags = std::atoi(type.c_str()) == kPppInterfaceType ? kConnectionModem : kConnectionLan;
        break;
    }
    if (connection.empty()) {
        text.Empty();
        return FALSE;
    }
    const bool named = nameFlag && !connection.empty();
    if (named) text = CString(connection) + (flags ? " (" : "");
    CString words;
    if (flags & kConnectionLan) words = "LAN";
    if (flags & kConnectionModem) words += CString(words.IsEmpty() ? "" : ", ") + "Modem";
    text += words;
    if (named && flags) text += ")";
    return TRUE;
}

// ---- memory ------------------------------------------------------------------------------------

void GetMemoryStatus(int mode, ULONGLONG* totalPhysical, ULONGLONG* availablePhysical, ULONGLONG* totalPaging,
                     ULONGLONG* availablePaging, ULONGLONG* totalVirtual, ULONGLONG* availableVirtual)
{
    const TSystemSources sources = GetSystemSources();
    const std::string meminfo = ReadText(sources.memInfo);
    ULONGLONG memTotal = 0, memAvailable = 0, commitLimit = 0, committed = 0;
    ReadKilobytes(meminfo, "MemTotal", memTotal);
    ReadKilobytes(meminfo, "MemAvailable", memAvailable);
    ReadKilobytes(meminfo, "CommitLimit", commitLimit);
    ReadKilobytes(meminfo, "Committed_AS", committed);

    ULONGLONG virtualTotal = kUserAddressSpace;
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        static_cast<ULONGLONG>(limit.rlim_cur) < virtualTotal)
        virtualTotal = static_cast<ULONGLONG>(limit.rlim_cur);
    ULONGLONG virtualUsed = 0;
    ReadKilobytes(ReadText(sources.selfStatus), "VmSize", virtualUsed);

    const ULONGLONG divisor = mode == 1 ? MEMORY_REPORT_UNIT : 1;
    const auto put = [divisor](ULONGLONG* out, ULONGLONG bytes) {
        if (out) *out = bytes / divisor;
    };
    put(totalPhysical, memTotal);
    put(availablePhysical, memAvailable);
    put(totalPaging, commitLimit);
    // Overcommitted memory leaves nothing available, not a negative amount.
    put(availablePaging, Difference(commitLimit, committed));
    put(totalVirtual, virtualTotal);
    put(availableVirtual, Difference(virtualTotal, virtualUsed));
}

ULONGLONG GetTotalPhysicalMemory(int mode)
{
    ULONGLONG total = 0;
    GetMemoryStatus(mode, &total, nullptr, nullptr, nullptr, nullptr, nullptr);
    return total;
}

ULONGLONG GetAvailablePhysicalMemory(int mode)
{
    ULONGLONG available = 0;
    GetMemoryStatus(mode, nullptr, &available, nullptr, nullptr, nullptr, nullptr);
    return available;
}

double GetTotalMemoryMB()
{
    return static_cast<double>(GetTotalPhysicalMemory(0)) / 1024000.0;
}

double GetAvailableMemoryMB()
{
    return static_cast<double>(GetAvailablePhysicalMemory(0)) / 1024000.0;
}

// ---- report ------------------------------------------------------------------------------------

CString GetSystemInfoReport()
{
    const int n = std::max(1, GetProcessorCount());
    CString processors;
    processors.Format("Installed CPUs:\\t\\t%i\r\n", n);
    if (n == 1) {
        processors.AppendFormat("\\tCPU:\\t\\t%s @ %0.0f MHz\r\n", GetProcessorNameString(0).GetString(),
                                GetProcessorSpeed(1, 0));
    } else {
        for (int i = 0; i < n; ++i)
            processors.AppendFormat("\\tCPU %i:\\t\\t%s @ %0.0f MHz\r\n", i + 1,
                                    GetProcessorNameString(i).GetString(), GetProcessorSpeed(1, i));
    }
    ULONGLONG totalPhysical = 0, availablePhysical = 0, totalPaging = 0, availablePaging = 0;
    GetMemoryStatus(1, &totalPhysical, &availablePhysical, &totalPaging, &availablePaging, nullptr, nullptr);
    const auto text = [](ULONGLONG v) { return FormatInt64WithThousands(static_cast<LONGLONG>(v)); };
    CString report;
    report.Format("Operating System:\\t%s\r\n%sTot Phys Mem:\\t\\t%s MB\r\nAvail Phys Mem:\\t\\t%s MB\r\n"
                  "Tot Paging Mem:\\t%s MB\r\nAvail Paging Mem:\\t%s MB\r\n",
                  GetOSDescription().GetString(), processors.GetString(), text(totalPhysical).GetString(),
                  text(availablePhysical).GetString(), text(totalPaging).GetString(),
                  text(availablePaging).GetString());
    return report;
}
