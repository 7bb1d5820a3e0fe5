#include "app/core/RunningInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <utility>

#include "foundation/files/PathHelpers.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/RegistryAccess.h"
#include "platform/core/Registry.h"
#include "platform/core/SettingsStore.h"
#include "platform/module/ModuleState.h"
#include "platform/module/Profile.h"

namespace {

constexpr const char* kSlotsSection = "MyInstances";
constexpr DWORD kFree = 0xFFFFFFFFu;
constexpr DWORD kProgramModule = 1;
constexpr int kClearedSlots = 10;
// A store that takes no writes must not keep Acquire looking for ever.
constexpr int kMaxSlots = 256;

std::mutex g_sourceMutex;
ProcessListSource g_source;

std::vector<ProcessEntry> Snapshot()
{
    ProcessListSource source;
    {
        std::lock_guard lock(g_sourceMutex);
        source = g_source;
    }
    return source ? source() : ListProcesses();
}

// Only this user's processes with a readable program file open for querying.
bool ModuleEntryOf(const ProcessEntry& process, DWORD moduleId, TModuleEntry* entry)
{
    if (moduleId != kProgramModule || process.exePath.IsEmpty() || process.uid != ::getuid()) return false;
    if (entry) {
        entry->ProcessId = process.pid;
        entry->ModuleId = kProgramModule;
        entry->ExePath = process.exePath;
        entry->ModuleName = GetFileNameFromPath(process.exePath);
    }
    return true;
}

const ProcessEntry* FindMatch(const std::vector<ProcessEntry>& snapshot, const CString& moduleName, int skip)
{
    const CString wanted = GetFileNameFromPath(moduleName);
    if (wanted.IsEmpty()) return nullptr;
    int matches = 0;
    for (const ProcessEntry& process : snapshot) {
        TModuleEntry module;
        if (process.pid == 0 || !ModuleEntryOf(process, kProgramModule, &module)) continue;
        if (module.ModuleName.CompareNoCase(wanted) != 0) continue;
        if (matches++ == skip) return &process;
    }
    return nullptr;
}

CString SlotName(int slot)
{
    CString name;
    name.Format("MyInstance%i", slot);
    return name;
}

// The slot's value; false when it has none.
bool ReadSlot(const CString& key, int slot, DWORD& value)
{
    DWORD size = sizeof value;
    return RegGetValue(HKEY_CURRENT_USER, key, SlotName(slot), RRF_RT_REG_DWORD, nullptr, &value, &size) ==
           ERROR_SUCCESS;
}

bool WriteSlot(const CString& key, int slot, DWORD value)
{
    return CRegKeyExt(HKEY_CURRENT_USER).WriteDWORD(key, SlotName(slot), value, TRUE) != FALSE;
}

// The slot table's lock, shared by every copy of the program: an flock on a file beside the
// settings store. Within a process it nests, so a start-up step can hold it around Acquire.
class CSlotTableLock {
public:
    CSlotTableLock()
    {
        s_mutex.lock();
        if (s_depth++ > 0) return;
        const std::string store = CSettingsStore::DatabasePath();
        // Without a lock file the table is still used, as it was before copies could race.
        if (store.empty()) return;
        s_fd = ::open((store + ".instances.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (s_fd >= 0)
            while (::flock(s_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~CSlotTableLock()
    {
        if (--s_depth == 0 && s_fd >= 0) {
            ::close(s_fd); // releases the flock
            s_fd = -1;
        }
        s_mutex.unlock();
    }
    CSlotTableLock(const CSlotTableLock&) = delete;
    CSlotTableLock& operator=(const CSlotTableLock&) = delete;

private:
    static inline std::recursive_mutex s_mutex;
    static inline int s_depth = 0;
    static inline int s_fd = -1;
};

CString OwnModuleName()
{
    return GetFileNameFromPath(AfxGetModuleState()->m_strModulePath);
}

} // namespace

ProcessListSource SetProcessListSource(ProcessListSource source)
{
    std::lock_guard lock(g_sourceMutex);
    return std::exchange(g_source, std::move(source));
}

BOOL GetModuleEntry(DWORD processId, DWORD moduleId, TModuleEntry* entry)
{
    for (const ProcessEntry& process : Snapshot())
        if (process.pid == processId) return ModuleEntryOf(process, moduleId, entry) ? TRUE : FALSE;
    return FALSE;
}

BOOL FindProcessByModuleName(const CString& moduleName, DWORD* processId, DWORD* moduleId, int skip)
{
    const std::vector<ProcessEntry> snapshot = Snapshot();
    const ProcessEntry* match = FindMatch(snapshot, moduleName, skip);
    if (!match) return FALSE;
    if (processId) *processId = match->pid;
    if (moduleId) *moduleId = kProgramModule;
    return TRUE;
}

int CountRunningProcesses(const CString& moduleName)
{
    // One snapshot for the whole count, so a process starting meanwhile is not counted twice.
    const std::vector<ProcessEntry> snapshot = Snapshot();
    int count = 0;
    while (FindMatch(snapshot, moduleName, count))
        ++count;
    return count;
}

CRunningInstance::CRunningInstance(const CString& registryKey) : m_strRegistryKey(registryKey) {}

CRunningInstance::~CRunningInstance()
{
    Release();
}

CString CRunningInstance::GetRegistryKey() const
{
    return m_strRegistryKey.IsEmpty() ? GetAppRegistryKeyPath() : m_strRegistryKey;
}

CString CRunningInstance::SlotsKey() const
{
    const CString key = GetRegistryKey();
    return key.IsEmpty() ? CString() : key + "\\" + kSlotsSection;
}

int CRunningInstance::Acquire()
{
    if (m_nInstance >= 0) return m_nInstance;
    const CString key = SlotsKey();
    if (key.IsEmpty()) return -1;
    CSlotTableLock lock;
    for (int slot = 0; slot < kMaxSlots; ++slot) {
        DWORD value = kFree;
        if (ReadSlot(key, slot, value) && value != kFree) continue;
        // A slot that does not take the write stays as it was; the next one is tried.
        if (WriteSlot(key, slot, static_cast<DWORD>(slot))) {
            m_nInstance = slot;
            break;
        }
    }
    return m_nInstance;
}

void CRunningInstance::Release()
{
    if (m_nInstance < 0) return;
    CSlotTableLock lock;
    WriteSlot(SlotsKey(), m_nInstance, kFree);
    m_nInstance = -1;
}

void CRunningInstance::ResetTable(const CString& registryKey)
{
    HKEY key = nullptr;
    if (registryKey.IsEmpty()) return;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, registryKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
    CSlotTableLock lock;
    if (RegDeleteTree(key, kSlotsSection) == ERROR_SUCCESS) {
        m_nInstance = -1;
    } else {
        ClearSlots();
    }
    RegCloseKey(key);
}

void CRunningInstance::ClearSlots()
{
    const CString key = SlotsKey();
    CSlotTableLock lock;
    for (int slot = 0; slot < kClearedSlots && !key.IsEmpty(); ++slot) {
        DWORD value = kFree;
        if (ReadSlot(key, slot, value) && value != kFree) WriteSlot(key, slot, kFree);
    }
    m_nInstance = -1;
}

TInstanceStart StartRunningInstance(CRunningInstance& instance, CZEVAProgMngr* manager,
                                    const CString& moduleName)
{
    const CString module = moduleName.IsEmpty() ? OwnModuleName() : moduleName;
    // A copy starting meanwhile waits, so it sees this one's slot and this one sees its process.
    CSlotTableLock lock;
    TInstanceStart start;
    start.Instance = instance.Acquire();
    start.ProcessCount = CountRunningProcesses(module);
    start.OtherCopyRuns = start.ProcessCount > 1;
    // Alone but not first: the slots below are stale.
    if (start.Instance > 0 && start.ProcessCount == 1) {
        instance.ResetTable(instance.GetRegistryKey());
        start.Instance = instance.Acquire();
    }
    if (manager) manager->m_nInstanceNumber = start.Instance;
    return start;
}

void EndRunningInstance(CRunningInstance& instance, const CString& moduleName)
{
    const CString module = moduleName.IsEmpty() ? OwnModuleName() : moduleName;
    CSlotTableLock lock;
    if (CountRunningProcesses(module) == 1) instance.ResetTable(instance.GetRegistryKey());
}
