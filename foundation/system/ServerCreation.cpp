#include "foundation/system/ServerCreation.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <vector>

#include "foundation/files/PathHelpers.h"
#include "foundation/system/CoInitializer.h"
#include "foundation/system/ExceptionExt.h"
#include "foundation/system/ThreadPool.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/Process.h"
#include "platform/core/ProcessObject.h"
#include "platform/core/Shell.h"
#include "platform/core/Sync.h"

namespace {

// The re-registration's process-wide words, one pair whichever module re-registers: one
// re-registration at a time is assumed.
struct RegistrationWords {
    std::atomic<int> running{0};
    std::atomic<int> succeeded{0};
};

RegistrationWords& Registration()
{
    return qx::ProcessObject<RegistrationWords, "foundation.server-registration">();
}

bool IsRegularFile(const CString& path)
{
    struct stat st {};
    return !path.IsEmpty() && ::stat(path.GetString(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsExecutableFile(const CString& path)
{
    return IsRegularFile(path) && ::access(path.GetString(), X_OK) == 0;
}

CString FolderOf(const CString& path)
{
    const int slash = path.ReverseFind('/');
    return slash < 0 ? CString() : path.Left(slash + 1);
}

CString RunningProgramFolder()
{
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return CString();
    return FolderOf(CString(buf, static_cast<int>(n)));
}

// Registers the candidate on a worker and waits for the worker to end.
int RegisterAndWait(const CString& candidate)
{
    Registration().running.store(1, std::memory_order_release);
    CString path = candidate; // the worker copies it before this frame can end
    CWinThread* thread = BeginThreadWithAffinity(RegisterComDllThread, &path, THREAD_PRIORITY_ABOVE_NORMAL,
                                                 TRUE, 0, nullptr, 0);
    if (!thread) {
        Registration().running.store(0, std::memory_order_release);
        return 0;
    }
    thread->m_bAutoDelete = FALSE;
    ResumeThreadObject(thread);
    WaitForSingleObject(thread->m_hThread, INFINITE);
    delete thread;
    return Registration().succeeded.load(std::memory_order_acquire);
}

} // namespace

CString GetCreateErrorText(HRESULT hr)
{
    if (hr == REGDB_E_CLASSNOTREG) return "Error Caused by: Module not Registered";
    if (hr == CO_E_NOTINITIALIZED) return "Error Caused by: CoInitializeEx Not Called";
    if (hr == HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND)) return "Error Caused by: Module not Found";
    CString text;
    text.Format("Error Code: %i", static_cast<int>(hr));
    return text;
}

int HandleCreateInstanceError(HRESULT hr, const CString& serverFile, CCoInitializer* initializer,
                              BOOL showMessage, const CString& displayName)
{
    if (hr == S_OK) return 1;
    if (hr == CO_E_NOTINITIALIZED) return initializer && initializer->Initialize() ? 1 : 0;
    return HandleCreateFailure(hr, serverFile, showMessage, displayName);
}

int HandleCreateFailure(HRESULT hr, const CString& serverFile, int showMessage, const CString& displayName)
{
    if (hr == S_OK) return 1;
    if (hr == CO_E_NOTINITIALIZED) {
        const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        return init == S_OK || init == S_FALSE || init == RPC_E_CHANGED_MODE ? 1 : 0;
    }
    if (hr == E_OUTOFMEMORY) {
        Sleep(50);
        return 1;
    }
    if (hr == REGDB_E_CLASSNOTREG || hr == HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND)) {
        Registration().running.store(0, std::memory_order_release);
        Registration().succeeded.store(0, std::memory_order_release);
        const CString candidate = GetInstalledServerPath(serverFile);
        if (IsRegularFile(candidate)) return RegisterAndWait(candidate);
    }
    if (showMessage == 1) {
        CString text;
        text.Format("Error Creating %s Instance\n%s\nContact Customer Support for Help",
                    (displayName.IsEmpty() ? serverFile : displayName).GetString(),
                    GetCreateErrorText(hr).GetString());
        AfxMessageBox(text, MB_OK);
    }
    return 0;
}

CString GetInstalledServerPath(const CString& serverFile)
{
    CString name = serverFile;
    if (name.IsEmpty() || name.Find('/') >= 0 || name.Find('\\') >= 0 || name == "." || name == "..")
        return CString();
    if (name.GetLength() > 4 && name.Right(4).CompareNoCase(".dll") == 0)
        name = name.Left(name.GetLength() - 4) + ".so";
    const CString folder = GetComModuleFolder();
    if (folder.IsEmpty()) return CString();
    return folder + "/" + name;
}

CString GetInstalledProgramFolder()
{
    std::vector<CString> candidates;
    const CString modules = GetComModuleFolder();
    if (!modules.IsEmpty()) candidates.push_back(FolderOf(modules) + "../bin");
    const CString program = RunningProgramFolder();
    if (!program.IsEmpty()) candidates.push_back(program);
    for (const CString& c : candidates) {
        char resolved[PATH_MAX];
        struct stat st {};
        if (::realpath(c.GetString(), resolved) && ::stat(resolved, &st) == 0 && S_ISDIR(st.st_mode))
            return CString(resolved);
    }
    return CString();
}

CString GetInstalledProgramPath(const CString& name)
{
    // Only a program of the install itself: no folder may be named.
    if (name.IsEmpty() || name == "." || name == ".." || name.Find('/') >= 0 || name.Find('\\') >= 0)
        return CString();
    const CString folder = GetInstalledProgramFolder();
    if (folder.IsEmpty()) return CString();
    const CString path = folder + "/" + name;
    return IsExecutableFile(path) ? path : CString();
}

CString GetRegistrarPath()
{
    return GetInstalledProgramPath("qxregsvr");
}

int RegisterComDll(const CString& path, BOOL reg)
{
    const CString registrar = GetRegistrarPath();
    if (registrar.IsEmpty()) return SE_ERR_FNF;
    std::vector<CString> argv{registrar};
    if (!reg) argv.emplace_back("/u");
    argv.emplace_back("/s");
    argv.push_back(path);
    ProcessStartOptions options;
    options.wait = true;
    const ProcessResult r = StartProcess(argv, options);
    if (!r.started) return SE_ERR_FNF;
    return r.ended && !r.signaled && r.exitCode == 0 ? 1 : 0;
}

UINT RegisterComDllThread(LPVOID param)
{
    InstallExceptionTranslator(QX_TASK_REGISTER_DLL);
    if (!param) {
        Registration().running.store(0, std::memory_order_release);
        return static_cast<UINT>(-1);
    }
    const CString path = *static_cast<const CString*>(param);
    const int result = RegisterComDll(path, TRUE);
    Registration().succeeded.store(result == 1 ? 1 : 0, std::memory_order_release);
    Registration().running.store(0, std::memory_order_release);
    return 0;
}

ULONG GetRefCount(IUnknown* object)
{
    if (!object) return 0;
    try {
        object->AddRef();
        return object->Release();
    } catch (...) {
        return 0;
    }
}

HRESULT CreateRunningObject(REFCLSID clsid, REFIID iid, void** out)
{
    IUnknown* unknown = nullptr;
    HRESULT hr =
        CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&unknown));
    if (SUCCEEDED(hr) && !unknown) hr = E_NOINTERFACE;
    if (SUCCEEDED(hr)) hr = OleRun(unknown);
    if (SUCCEEDED(hr)) hr = unknown->QueryInterface(iid, out);
    if (unknown) unknown->Release();
    if (FAILED(hr)) *out = nullptr;
    return hr;
}

HRESULT CreateServerInstance(REFCLSID clsid, REFIID iid, void** out, const CString& serverFile,
                             const CString& displayName, CCoInitializer* initializer)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    HRESULT hr = CreateRunningObject(clsid, iid, out);
    if (SUCCEEDED(hr)) return hr;
    if (HandleCreateInstanceError(hr, serverFile, initializer, TRUE, displayName) != 1) return hr;
    return CreateRunningObject(clsid, iid, out);
}
