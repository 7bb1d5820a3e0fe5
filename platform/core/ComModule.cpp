#include "platform/core/ComModule.h"

#include <dlfcn.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "platform/core/Registry.h"

// ---- class factory --------------------------------------------------------------------------------

CComClassFactory::CComClassFactory(ComCreateFunction create, CComServerModule* module)
    : m_create(create), m_module(module)
{
    AttachModule(module);
}

STDMETHODIMP CComClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!m_create) return E_UNEXPECTED;
    return m_create(m_module, outer, iid, out);
}

STDMETHODIMP CComClassFactory::LockServer(BOOL lock)
{
    if (m_module) lock ? m_module->Lock() : m_module->Unlock();
    return S_OK;
}

// ---- the module -----------------------------------------------------------------------------------

namespace {

// Sets the default value (or a named one) of HKEY_CLASSES_ROOT\<path>, creating the key.
bool WriteText(const std::string& path, const char* name, const char* text)
{
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                       nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    bool ok = true;
    if (text) {
        const std::string value = text;
        ok = RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                           static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
    }
    RegCloseKey(key);
    return ok;
}

bool HasText(const char* s)
{
    return s && *s;
}

// A key that is already gone counts as removed.
bool RemoveKey(const std::string& path)
{
    const LSTATUS rc = RegDeleteTree(HKEY_CLASSES_ROOT, path.c_str());
    return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
}

// serverKey: InprocServer32 with the module's path, or LocalServer32 with the program's.
bool RegisterComClass(const ComClassEntry& c, const std::string& modulePath,
                      const std::string& serverKey = "InprocServer32")
{
    const std::string clsid = GuidToString(*c.clsid).str();
    const std::string key = "CLSID\\" + clsid;
    if (c.forceRemove && !RemoveKey(key)) return false;
    bool ok = WriteText(key, nullptr, c.description) &&
              WriteText(key + "\\" + serverKey, nullptr, modulePath.c_str());
    if (ok && HasText(c.threadingModel))
        ok = WriteText(key + "\\" + serverKey, "ThreadingModel", c.threadingModel);
    if (ok) ok = WriteText(key + "\\Programmable", nullptr, nullptr);
    if (ok && c.typeLib) ok = WriteText(key + "\\TypeLib", nullptr, GuidToString(*c.typeLib));
    if (ok && HasText(c.progId)) {
        ok = WriteText(key + "\\ProgID", nullptr, c.progId) && WriteText(c.progId, nullptr, c.description) &&
             WriteText(std::string(c.progId) + "\\CLSID", nullptr, clsid.c_str());
    }
    if (ok && HasText(c.viProgId)) {
        ok = WriteText(key + "\\VersionIndependentProgID", nullptr, c.viProgId) &&
             WriteText(c.viProgId, nullptr, c.description) &&
             WriteText(std::string(c.viProgId) + "\\CLSID", nullptr, clsid.c_str());
        if (ok && HasText(c.progId)) ok = WriteText(std::string(c.viProgId) + "\\CurVer", nullptr, c.progId);
    }
    return ok;
}

} // namespace

HRESULT RegisterTypeLibKey(REFGUID libid, LPCSTR version, LPCSTR name)
{
    if (!version || !*version) return E_INVALIDARG;
    const std::string path = "TypeLib\\" + GuidToString(libid).str() + "\\" + version;
    return WriteText(path, nullptr, name ? name : "") ? S_OK : E_FAIL;
}

HRESULT UnregisterTypeLibKey(REFGUID libid)
{
    return RemoveKey("TypeLib\\" + GuidToString(libid).str()) ? S_OK : E_FAIL;
}

CString GetModulePathOf(const void* anchor)
{
    Dl_info info{};
    if (!anchor || !dladdr(anchor, &info) || !info.dli_fname) return {};
    char buf[PATH_MAX];
    return realpath(info.dli_fname, buf) ? CString(buf) : CString();
}

CComServerModule::CComServerModule(std::span<const ComClassEntry> classes, double version,
                                   const char* niceName)
    : m_classes(classes), m_version(version), m_niceName(niceName)
{}

HRESULT CComServerModule::GetClassObject(REFCLSID clsid, REFIID iid, void** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    for (const ComClassEntry& c : m_classes) {
        if (!c.clsid || *c.clsid != clsid) continue;
        auto* factory = new (std::nothrow) CComClassFactory(c.create, this);
        if (!factory) return E_OUTOFMEMORY;
        factory->AddRef();
        const HRESULT hr = factory->QueryInterface(iid, out);
        factory->Release();
        return hr;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT CComServerModule::RegisterServer(const void* anchor)
{
    const CString path = GetModulePathOf(anchor);
    if (path.IsEmpty()) return SELFREG_E_CLASS;
    for (const ComClassEntry& c : m_classes)
        if (!c.clsid || !RegisterComClass(c, path.str())) return SELFREG_E_CLASS;
    return S_OK;
}

HRESULT CComServerModule::UnregisterServer()
{
    bool ok = true;
    for (const ComClassEntry& c : m_classes)
        ok = SUCCEEDED(UnregisterComClass(c)) && ok;
    return ok ? S_OK : SELFREG_E_CLASS;
}

HRESULT RegisterLocalServerClass(const ComClassEntry& entry, const CString& programPath)
{
    if (!entry.clsid || programPath.IsEmpty()) return E_INVALIDARG;
    return RegisterComClass(entry, programPath.str(), "LocalServer32") ? S_OK : SELFREG_E_CLASS;
}

HRESULT UnregisterComClass(const ComClassEntry& c)
{
    if (!c.clsid) return S_OK;
    bool ok = RemoveKey("CLSID\\" + GuidToString(*c.clsid).str());
    if (HasText(c.progId)) ok = RemoveKey(c.progId) && ok;
    if (HasText(c.viProgId)) ok = RemoveKey(c.viProgId) && ok;
    return ok ? S_OK : SELFREG_E_CLASS;
}

HRESULT CComServerModule::Version(double* out) const
{
    if (out) *out = m_version;
    return S_OK;
}

HRESULT CComServerModule::NiceName(BSTR* out) const
{
    if (!out) return S_OK;
    *out = SysAllocString(m_niceName ? m_niceName : "");
    return *out ? S_OK : E_OUTOFMEMORY;
}
