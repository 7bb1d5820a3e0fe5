// Running copies of the program. Each copy claims the lowest free numbered slot in the user's
// profile ("MyInstances", values "MyInstance%i"), so it has a small instance number: 0 for the
// first copy, 1 for the second, ... The application counts the processes of its own program to
// tell whether another copy runs and to clear slots left behind by copies that ended abruptly.
#pragma once

#include <functional>
#include <vector>

#include "platform/core/Process.h"
#include "platform/core/String.h"
#include "platform/core/wintypes.h"

// The program file of a process; module id 1 names it, the only module this layer knows.
struct TModuleEntry {
    DWORD ProcessId = 0;
    DWORD ModuleId = 0;
    CString ModuleName; // the file name
    CString ExePath;
};

// Where the processes come from: ListProcesses unless a test sets its own. Answers the previous
// source; an empty one restores ListProcesses.
using ProcessListSource = std::function<std::vector<ProcessEntry>()>;
ProcessListSource SetProcessListSource(ProcessListSource source);

// The module of that id of a running process; FALSE when there is no such process or module, or
// its program file cannot be read (another user's).
BOOL GetModuleEntry(DWORD processId, DWORD moduleId, TModuleEntry* entry);
// The match after `skip` earlier ones among this user's processes whose program file has the file
// name of moduleName (case ignored, folders ignored); FALSE when there is none.
BOOL FindProcessByModuleName(const CString& moduleName, DWORD* processId, DWORD* moduleId, int skip);
// How many of this user's processes run a program file of that name.
int CountRunningProcesses(const CString& moduleName);

class CRunningInstance {
public:
    // registryKey: the profile key below HKEY_CURRENT_USER holding "MyInstances"; empty for the
    // running module's own profile key.
    explicit CRunningInstance(const CString& registryKey = CString());
    ~CRunningInstance();
    CRunningInstance(const CRunningInstance&) = delete;
    CRunningInstance& operator=(const CRunningInstance&) = delete;

    // Claims the lowest free slot when none is held; the instance number, -1 when no slot could be
    // written. Another copy claiming at the same moment never gets the same number.
    int Acquire();
    // Frees the held slot.
    void Release();
    // Deletes "MyInstances" below the key (ClearSlots when that fails); nothing when the key does
    // not open for writing.
    void ResetTable(const CString& registryKey);
    // Frees slots 0..9 where they hold anything else, and forgets the held slot.
    void ClearSlots();

    int GetInstance() const { return m_nInstance; }
    CString GetRegistryKey() const;

    CString m_strName; // kept for callers; no operation reads it

private:
    CString SlotsKey() const;

    int m_nInstance = -1;
    CString m_strRegistryKey;
};

class CZEVAProgMngr;

struct TInstanceStart {
    int Instance = -1;    // also copied into the program manager
    int ProcessCount = 0; // processes of the program, this one included
    BOOL OtherCopyRuns = FALSE;
};

// Start-up: claims a slot and counts the program's processes; when this is the only process but
// not slot 0, the slots of ended copies are cleared and slot 0 is claimed. The instance number
// goes to the program manager when one is given. moduleName: the program's file name; empty for
// the running program's own.
TInstanceStart StartRunningInstance(CRunningInstance& instance, CZEVAProgMngr* manager = nullptr,
                                    const CString& moduleName = CString());
// Exit: the last running copy leaves an empty table. The slot itself goes with the object.
void EndRunningInstance(CRunningInstance& instance, const CString& moduleName = CString());
