// The machine the program runs on: processors, memory, the system's name, the computer name and
// the network connection, and the text report built from them.
//
// The figures come from the kernel's files (/proc/cpuinfo, /proc/meminfo, /etc/os-release,
// /proc/net/route, /sys/class/net), whose paths can be replaced (SetSystemSources), and from the
// processor's identification instruction. Code that chooses its behaviour by the Windows version
// sees a fixed modern system: version 6.1, a workstation.
#pragma once

#include "platform/core/String.h"
#include "platform/core/wintypes.h"

// ---- sources -----------------------------------------------------------------------------------
struct TSystemSources {
    CString cpuInfo = "/proc/cpuinfo";
    CString memInfo = "/proc/meminfo";
    CString selfStatus = "/proc/self/status";
    CString osRelease = "/etc/os-release";
    CString netRoute = "/proc/net/route";
    CString netClass = "/sys/class/net";
};
void SetSystemSources(const TSystemSources& sources);
TSystemSources GetSystemSources();

// The read-only processor keys of the settings store,
// HKEY_LOCAL_MACHINE\HARDWARE\DESCRIPTION\System\CentralProcessor\<i> with "ProcessorNameString"
// and "~MHz", answered from the processor file; one key for each processor it lists. The
// processor probes register them themselves.
void RegisterProcessorKeys();

// ---- processor ---------------------------------------------------------------------------------
#define CPU_FEATURE_MMX 1u
#define CPU_FEATURE_SSE 2u
#define CPU_FEATURE_SSE2 4u
#define CPU_FEATURE_3DNOW 8u

#define PF_MMX_INSTRUCTIONS_AVAILABLE 3
#define PF_XMMI_INSTRUCTIONS_AVAILABLE 6
#define PF_3DNOW_INSTRUCTIONS_AVAILABLE 7
#define PF_XMMI64_INSTRUCTIONS_AVAILABLE 10

struct TCpuInfo {
    char vendor[13];
    char name[61];
    int family;
    int model;
    int stepping;
    DWORD reportedFeatures;
    DWORD usableFeatures;
    DWORD filled; // 15 once the record has been filled
};

BOOL IsCpuidSupported();
// Whether the processor reports the feature (3 MMX, 6 SSE, 7 3DNow!, 10 SSE2); 0 for any other
// number. Nothing is executed to find out.
BOOL IsProcessorFeatureUsable(int feature);
// 0 without the identification instruction; else the reported features (mode 1) or the usable
// ones; fills info when given.
DWORD GetCpuInfo(int mode, TCpuInfo* info);
void GetProcessorBrandName(int family, int model, const char* vendor, CString& name);
CString GetProcessorNameString(int processor);
// MHz with unitFlag 1, else kHz.
double GetProcessorSpeed(int unitFlag, int processor);
// Processor 0's clock in MHz, kept in the application profile ("System", "CPUSpeed").
double GetCPUSpeed();
int GetProcessorCount();
// The processors this thread may run on (its affinity mask), at least 1: what a pool of workers
// is sized from, since a process pinned to some cores gains nothing from more workers than those.
int GetUsableProcessorCount();

// ---- the Windows version ----------------------------------------------------------------------
#ifndef QX_OSVERSIONINFOEX_DEFINED
#define QX_OSVERSIONINFOEX_DEFINED
struct OSVERSIONINFOEX {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
};
static_assert(sizeof(OSVERSIONINFOEX) == 156);
#define OSVERSIONINFO_PLAIN_SIZE 148u
#define VER_PLATFORM_WIN32s 0u
#define VER_PLATFORM_WIN32_WINDOWS 1u
#define VER_PLATFORM_WIN32_NT 2u
#define VER_NT_WORKSTATION 1
#define VER_NT_DOMAIN_CONTROLLER 2
#define VER_NT_SERVER 3
#endif

// wow64: whether the system is a 64-bit one (its programs get the "64 Bit" names).
int GetWindowsVersion(BOOL* wow64, OSVERSIONINFOEX* version);
int GetWindowsVersionIndex(const OSVERSIONINFOEX& version);
CString GetWindowsVersionName(int index, BOOL wow64, const OSVERSIONINFOEX* version);
// The system's name and its kernel release ("Debian GNU/Linux 12 (bookworm) 6.1.0-18-amd64").
CString GetOSDescription();
// major + minor / 100.
double GetWindowsVersionNumber();
int IsWindows98OrMe();
int IsWindows2000OrLater();
int IsVistaOrLater();

// 1 in a session reached over the network (ssh); the session number from SESSIONNAME.
int IsRemoteSession(int* sessionNumber);
CString GetComputerNameText();
// Connected: the default route's interface is up. The text gets the state words ("LAN",
// "Modem"), after the interface name with nameFlag. 0 and an empty text when not connected.
BOOL GetConnectionType(CString& text, BOOL nameFlag);

// ---- memory ------------------------------------------------------------------------------------
// Mode 1 gives units of 1,074,504 bytes (the report's "MB"); any other mode bytes.
#define MEMORY_REPORT_UNIT 1074504ull
ULONGLONG GetTotalPhysicalMemory(int mode);
ULONGLONG GetAvailablePhysicalMemory(int mode);
void GetMemoryStatus(int mode, ULONGLONG* totalPhysical, ULONGLONG* availablePhysical, ULONGLONG* totalPaging,
                     ULONGLONG* availablePaging, ULONGLONG* totalVirtual, ULONGLONG* availableVirtual);
// Bytes / 1,024,000.
double GetTotalMemoryMB();
double GetAvailableMemoryMB();

// ---- report ------------------------------------------------------------------------------------
// Each "\t" of the text is the two characters backslash and t; the control that shows the
// report turns them into tabs.
CString GetSystemInfoReport();
