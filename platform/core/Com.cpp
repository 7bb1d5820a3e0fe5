#include "platform/core/Com.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "platform/core/LocalServer.h"
#include "platform/core/Registry.h"

// ---- errors -------------------------------------------------------------------------------------

namespace {

struct ErrorText {
    HRESULT hr;
    const char* text;
};

constexpr ErrorText kErrorTexts[] = {
    {E_NOTIMPL, "Not implemented"},
    {E_NOINTERFACE, "No such interface supported"},
    {E_POINTER, "Invalid pointer"},
    {E_ABORT, "Operation aborted"},
    {E_FAIL, "Unspecified error"},
    {E_UNEXPECTED, "Catastrophic failure"},
    {E_ACCESSDENIED, "Access is denied."},
    {E_HANDLE, "The handle is invalid."},
    {E_OUTOFMEMORY, "Not enough memory resources are available to complete this operation."},
    {E_INVALIDARG, "The parameter is incorrect."},
    {REGDB_E_CLASSNOTREG, "Class not registered"},
    {CLASS_E_NOAGGREGATION, "Class does not support aggregation (or class object is remote)"},
    {CLASS_E_CLASSNOTAVAILABLE, "ClassFactory cannot supply requested class"},
    {CO_E_NOTINITIALIZED, "CoInitialize has not been called."},
    {CO_E_CLASSSTRING, "Invalid class string"},
    {RPC_E_CHANGED_MODE, "Cannot change thread mode after it is set."},
    {HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND), "The specified module could not be found."},
    {HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND), "The specified procedure could not be found."},
};

} // namespace

com_error::~com_error() = default;

CString com_error::ErrorMessage() const
{
    if (!m_message.IsEmpty()) return m_message;
    for (const ErrorText& e : kErrorTexts)
        if (e.hr == m_hr) return CString(e.text);
    CString s;
    s.Format("Unknown error 0x%08X", static_cast<unsigned>(m_hr));
    return s;
}

const char* com_error::what() const noexcept
{
    try {
        m_what = ErrorMessage().str();
    } catch (...) {
        m_what.clear();
    }
    return m_what.c_str();
}

void _com_issue_error(HRESULT hr)
{
    throw com_error(hr);
}

// ---- initialisation -----------------------------------------------------------------------------

namespace {

// Threads that called CoInitializeEx multithreaded and have not undone it. While there is one,
// threads that never initialised may use COM too, as they may join the process's
// multithreaded apartment on Windows.
std::atomic<int> g_multithreadedThreads{0};

struct ThreadComState {
    int count = 0;
    DWORD model = COINIT_MULTITHREADED;
    ~ThreadComState()
    {
        if (count > 0 && model == COINIT_MULTITHREADED) --g_multithreadedThreads;
    }
};
thread_local ThreadComState t_com;

bool ComUsableOnThisThread()
{
    return t_com.count > 0 || g_multithreadedThreads.load() > 0;
}

} // namespace

extern "C" {

HRESULT CoInitializeEx(LPVOID reserved, DWORD coinit)
{
    if (reserved) return E_INVALIDARG;
    const DWORD model = (coinit & COINIT_APARTMENTTHREADED) ? COINIT_APARTMENTTHREADED : COINIT_MULTITHREADED;
    if (t_com.count == 0) {
        t_com.model = model;
        t_com.count = 1;
        if (model == COINIT_MULTITHREADED) ++g_multithreadedThreads;
        return S_OK;
    }
    if (t_com.model != model) return RPC_E_CHANGED_MODE;
    ++t_com.count;
    return S_FALSE;
}

HRESULT CoInitialize(LPVOID reserved)
{
    return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED);
}

void CoUninitialize()
{
    if (t_com.count == 0) return;
    if (--t_com.count == 0 && t_com.model == COINIT_MULTITHREADED) --g_multithreadedThreads;
}

LPVOID CoTaskMemAlloc(SIZE_T bytes)
{
    return std::malloc(bytes ? bytes : 1);
}
LPVOID CoTaskMemRealloc(LPVOID block, SIZE_T bytes)
{
    return std::realloc(block, bytes ? bytes : 1);
}
void CoTaskMemFree(LPVOID block)
{
    std::free(block);
}

HRESULT OleRun(IUnknown* object)
{
    return object ? S_OK : E_INVALIDARG;
}

} // extern "C"

// ---- the in-process factory table -----------------------------------------------------------------

namespace {

std::mutex g_factoryLock;
std::map<GUID, IClassFactory*>& Factories()
{
    static auto* table = new std::map<GUID, IClassFactory*>();
    return *table;
}

// The factory registered for clsid with a reference for the caller, or null.
IClassFactory* FindInprocFactory(REFCLSID clsid)
{
    std::lock_guard lock(g_factoryLock);
    auto it = Factories().find(clsid);
    if (it == Factories().end()) return nullptr;
    it->second->AddRef();
    return it->second;
}

} // namespace

HRESULT RegisterInprocFactory(REFCLSID clsid, IClassFactory* factory)
{
    if (!factory) return E_POINTER;
    factory->AddRef();
    IClassFactory* previous = nullptr;
    {
        std::lock_guard lock(g_factoryLock);
        IClassFactory*& slot = Factories()[clsid];
        previous = slot;
        slot = factory;
    }
    if (previous) previous->Release();
    return S_OK;
}

HRESULT RevokeInprocFactory(REFCLSID clsid)
{
    IClassFactory* factory = nullptr;
    {
        std::lock_guard lock(g_factoryLock);
        auto it = Factories().find(clsid);
        if (it == Factories().end()) return S_FALSE;
        factory = it->second;
        Factories().erase(it);
    }
    factory->Release();
    return S_OK;
}

// ---- registered server modules --------------------------------------------------------------------

namespace {

std::string Resolve(const std::string& path)
{
    char buf[PATH_MAX];
    return realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

std::string ModuleFolder()
{
    static const std::string folder = [] {
        Dl_info info{};
        if (!dladdr(reinterpret_cast<void*>(&GetComModuleFolder), &info) || !info.dli_fname)
            return std::string();
        std::string lib = Resolve(info.dli_fname);
        const size_t slash = lib.rfind('/');
        if (slash == std::string::npos) return std::string();
        return Resolve(lib.substr(0, slash) + "/zeva");
    }();
    return folder;
}

// Reads the default value of HKEY_CLASSES_ROOT\<path> as text; false when there is none.
bool ReadClassesText(const std::string& path, std::string& out)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    DWORD type = REG_NONE, size = 0;
    bool ok = RegQueryValueEx(key, nullptr, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
              (type == REG_SZ || type == REG_EXPAND_SZ);
    std::string text(size, '\0');
    if (ok && size)
        ok = RegQueryValueEx(key, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(text.data()), &size) ==
             ERROR_SUCCESS;
    RegCloseKey(key);
    if (!ok) return false;
    text.resize(std::min<size_t>(size, text.size()));
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    out = std::move(text);
    return true;
}

std::mutex g_moduleLock;
// Loaded modules by resolved path; never closed, as objects and factories may outlive any
// bookkeeping of who still uses the code.
std::map<std::string, void*>& LoadedModules()
{
    static auto* modules = new std::map<std::string, void*>();
    return *modules;
}

HRESULT LoadServerModule(const std::string& registered, void** handle)
{
    const std::string folder = ModuleFolder();
    if (folder.empty()) return E_ACCESSDENIED;
    if (registered.empty() || registered[0] != '/') return E_ACCESSDENIED;
    const std::string resolved = Resolve(registered);
    if (resolved.empty())
        return (errno == ENOENT || errno == ENOTDIR) ? HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND)
                                                     : E_ACCESSDENIED;
    // Only code installed in the module folder runs, whatever the store names.
    if (resolved.compare(0, folder.size() + 1, folder + "/") != 0) return E_ACCESSDENIED;
    struct stat st {};
    if (stat(resolved.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return E_ACCESSDENIED;

    std::lock_guard lock(g_moduleLock);
    auto it = LoadedModules().find(resolved);
    if (it != LoadedModules().end()) return *handle = it->second, S_OK;
    void* h = dlopen(resolved.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
    LoadedModules()[resolved] = h;
    *handle = h;
    return S_OK;
}

HRESULT GetRegisteredClassObject(REFCLSID clsid, REFIID iid, LPVOID* out)
{
    std::string path;
    if (!ReadClassesText("CLSID\\" + GuidToString(clsid).str() + "\\InprocServer32", path) || path.empty())
        return REGDB_E_CLASSNOTREG;
    void* handle = nullptr;
    if (HRESULT hr = LoadServerModule(path, &handle); FAILED(hr)) return hr;
    auto getClassObject = reinterpret_cast<LPFNGETCLASSOBJECT>(dlsym(handle, "DllGetClassObject"));
    if (!getClassObject) return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    return getClassObject(clsid, iid, out);
}

constexpr DWORD kInprocContexts = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER;
constexpr int kMaxCurVerSteps = 8;

} // namespace

CString GetComModuleFolder()
{
    return CString(ModuleFolder());
}

CString GetRegisteredServerModule(REFCLSID clsid)
{
    const CString key = "CLSID\\" + GuidToString(clsid) + "\\InprocServer32";
    char path[4096] = {};
    DWORD size = sizeof path - 1;
    if (RegGetValue(HKEY_CLASSES_ROOT, key, nullptr, RRF_RT_REG_SZ, nullptr, path, &size) != ERROR_SUCCESS)
        return CString();
    return CString(path);
}

HRESULT RegisterModuleHere(const CString& path, BOOL reg)
{
    void* handle = nullptr;
    if (const HRESULT hr = LoadServerModule(path.str(), &handle); FAILED(hr)) return hr;
    const auto entry = reinterpret_cast<LPFNDLLREGISTERSERVER>(
        dlsym(handle, reg ? "DllRegisterServer" : "DllUnregisterServer"));
    if (!entry) return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    return entry();
}

extern "C" {

HRESULT CoGetClassObject(REFCLSID clsid, DWORD clsctx, LPVOID /*serverInfo*/, REFIID iid, LPVOID* out)
{
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    if (!ComUsableOnThisThread()) return CO_E_NOTINITIALIZED;
    if (!(clsctx & kInprocContexts)) return REGDB_E_CLASSNOTREG;
    if (IClassFactory* factory = FindInprocFactory(clsid)) {
        const HRESULT hr = factory->QueryInterface(iid, out);
        factory->Release();
        return hr;
    }
    const HRESULT hr = GetRegisteredClassObject(clsid, iid, out);
    // A class without an in-process server may live in a program of its own.
    if (hr == REGDB_E_CLASSNOTREG && (clsctx & CLSCTX_LOCAL_SERVER))
        return QxGetLocalServerClassObject(clsid, iid, out);
    return hr;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD clsctx, REFIID iid, LPVOID* out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    IClassFactory* factory = nullptr;
    HRESULT hr =
        CoGetClassObject(clsid, clsctx, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(hr)) return hr;
    hr = factory->CreateInstance(outer, iid, out);
    factory->Release();
    if (FAILED(hr)) *out = nullptr;
    return hr;
}

HRESULT CLSIDFromProgID(LPCOLESTR progId, LPCLSID out)
{
    if (!progId || !out) return E_INVALIDARG;
    std::string name = progId;
    if (name.empty()) return CO_E_CLASSSTRING;
    // A version-independent ProgID names its current version; the versioned one has the CLSID.
    for (int step = 0; step < kMaxCurVerSteps; ++step) {
        std::string current;
        if (!ReadClassesText(name + "\\CurVer", current) || current.empty() || current == name) break;
        std::string probe;
        if (!ReadClassesText(current + "\\CLSID", probe)) break;
        name = current;
    }
    std::string text;
    if (!ReadClassesText(name + "\\CLSID", text)) return CO_E_CLASSSTRING;
    return GuidFromString(text.c_str(), out) ? S_OK : CO_E_CLASSSTRING;
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* out)
{
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    std::string text;
    if (!ReadClassesText("CLSID\\" + GuidToString(clsid).str() + "\\ProgID", text) || text.empty())
        return REGDB_E_CLASSNOTREG;
    auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc(text.size() + 1));
    if (!copy) return E_OUTOFMEMORY;
    std::memcpy(copy, text.c_str(), text.size() + 1);
    *out = copy;
    return S_OK;
}

} // extern "C"
