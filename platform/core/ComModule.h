// Building blocks of an in-process server module: an object base that counts references, a
// class factory, and the module object that answers the six exports from a class table:
//
//   const ComClassEntry kClasses[] = {
//       {&CLSID_Toy, "ToyCOM.Toy.1", "ToyCOM.Toy", "Toy Class", "Both", &CreateComObject<CToy>},
//   };
//   CComServerModule g_module(kClasses, 2.5, "Toy Server");
//   QX_SERVER_EXPORTS(g_module)          // in exactly one source of the module
#pragma once

#include <atomic>
#include <new>
#include <span>
#include <tuple>
#include <type_traits>

#include "platform/core/Dispatch.h"

class CComServerModule;

// Creates one object of a class and answers the requested interface.
using ComCreateFunction = HRESULT (*)(CComServerModule* module, IUnknown* outer, REFIID iid, void** out);

struct ComClassEntry {
    const CLSID* clsid;
    const char* progId;         // "ServerCOM.Class.1"
    const char* viProgId;       // "ServerCOM.Class"
    const char* description;    // "Class Class"
    const char* threadingModel; // "Both", "Apartment", or null/empty for none
    ComCreateFunction create;
    const GUID* typeLib = nullptr; // written as the class's TypeLib when given
    // The class key's whole tree is deleted before it is written, so nothing an earlier
    // registration left below it survives.
    bool forceRemove = false;
};

class QX_EXPORT CComServerModule {
public:
    CComServerModule(std::span<const ComClassEntry> classes, double version, const char* niceName);
    CComServerModule(const CComServerModule&) = delete;
    CComServerModule& operator=(const CComServerModule&) = delete;

    // Live objects, factories and server locks.
    LONG Lock() { return ++m_locks; }
    LONG Unlock() { return --m_locks; }
    LONG GetLockCount() const { return m_locks.load(); }

    HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** out);
    HRESULT CanUnloadNow() const { return m_locks.load() == 0 ? S_OK : S_FALSE; }
    // Writes the class keys with the resolved path of the module that holds anchor.
    HRESULT RegisterServer(const void* anchor);
    HRESULT UnregisterServer();
    HRESULT Version(double* out) const;
    HRESULT NiceName(BSTR* out) const;

    std::span<const ComClassEntry> Classes() const { return m_classes; }

private:
    std::span<const ComClassEntry> m_classes;
    double m_version;
    const char* m_niceName;
    std::atomic<LONG> m_locks{0};
};

// A class served by a program of its own: the class keys with LocalServer32 naming the program
// (its resolved path), the ProgIDs and the TypeLib as the entry gives them.
QX_EXPORT HRESULT RegisterLocalServerClass(const ComClassEntry& entry, const CString& programPath);
// Removes exactly what registering the class wrote: its CLSID key and its two ProgIDs.
QX_EXPORT HRESULT UnregisterComClass(const ComClassEntry& entry);

// Writes or removes HKEY_CLASSES_ROOT\TypeLib\{libid}\<version> ("maj.min") with the library's name;
// there is no type-library file, the key is what clients look up. Removing takes every version.
QX_EXPORT HRESULT RegisterTypeLibKey(REFGUID libid, LPCSTR version, LPCSTR name);
QX_EXPORT HRESULT UnregisterTypeLibKey(REFGUID libid);

// The path of the loaded file that holds anchor (resolved), or "" when it cannot be found.
CString GetModulePathOf(const void* anchor);

// Reference counting, module locking and QueryInterface over the interfaces a class lists.
// QueryInterface answers IUnknown (the first interface), each listed interface, IDispatch
// through the first listed interface derived from it, and whatever QueryExtraInterface adds.
template <class... Interfaces> class CComObjectBase : public Interfaces... {
    static_assert(sizeof...(Interfaces) > 0, "an object implements at least one interface");
    using First = std::tuple_element_t<0, std::tuple<Interfaces...>>;

public:
    CComObjectBase() = default;
    CComObjectBase(const CComObjectBase&) = delete;
    CComObjectBase& operator=(const CComObjectBase&) = delete;

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid == IID_IUnknown) {
            *out = static_cast<IUnknown*>(static_cast<First*>(this));
        } else if (!((iid == QxIidOf<Interfaces>() ? (*out = static_cast<Interfaces*>(this), true) : false) ||
                     ...)) {
            if (iid == IID_IDispatch) *out = FindDispatch<Interfaces...>();
            if (!*out) *out = QueryExtraInterface(iid);
        }
        if (!*out) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        const ULONG left = --m_refs;
        if (left == 0) delete this;
        return left;
    }

    // Counts this object as live in module until it is destroyed.
    void AttachModule(CComServerModule* module)
    {
        if (m_module || !module) return;
        m_module = module;
        m_module->Lock();
    }
    ULONG RefCount() const { return m_refs.load(); }

protected:
    virtual ~CComObjectBase()
    {
        if (m_module) m_module->Unlock();
    }
    // Further interfaces (connection point container, error info …); null when not supported.
    virtual void* QueryExtraInterface(REFIID) { return nullptr; }

private:
    template <class I, class... Rest> void* FindDispatch()
    {
        if constexpr (std::is_base_of_v<IDispatch, I>)
            return static_cast<IDispatch*>(static_cast<I*>(this));
        else if constexpr (sizeof...(Rest) > 0)
            return FindDispatch<Rest...>();
        else
            return nullptr;
    }

    std::atomic<ULONG> m_refs{0};
    CComServerModule* m_module = nullptr;
};

// An object that offers no type information: its callers bind early, or by name through the
// dispatch members its class answers.
template <class... Interfaces> class CComNoTypeInfoObject : public CComObjectBase<Interfaces...> {
public:
    STDMETHODIMP GetTypeInfoCount(UINT* count) override
    {
        if (!count) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** out) override
    {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
};

// An object whose clients bind early: it offers no type information, no names and no calls by
// dispatch id.
template <class... Interfaces> class CComEarlyBoundObject : public CComNoTypeInfoObject<Interfaces...> {
public:
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return DISP_E_MEMBERNOTFOUND;
    }
};

// Creates a T (default-constructed, derived from CComObjectBase) for a class table entry.
// Aggregation is not offered.
template <class T> HRESULT CreateComObject(CComServerModule* module, IUnknown* outer, REFIID iid, void** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    T* object = new (std::nothrow) T();
    if (!object) return E_OUTOFMEMORY;
    object->AttachModule(module);
    object->AddRef();
    const HRESULT hr = object->QueryInterface(iid, out);
    object->Release();
    return hr;
}

// A class factory over a create function; counts as live in its module while it exists.
class QX_EXPORT CComClassFactory : public CComObjectBase<IClassFactory> {
public:
    explicit CComClassFactory(ComCreateFunction create, CComServerModule* module = nullptr);
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override;
    STDMETHODIMP LockServer(BOOL lock) override;

private:
    ComCreateFunction m_create;
    CComServerModule* m_module;
};

// The factory for one class, for the in-process factory table or a hand-written export.
template <class T> class CComClassFactoryT : public CComClassFactory {
public:
    explicit CComClassFactoryT(CComServerModule* module = nullptr)
        : CComClassFactory(&CreateComObject<T>, module)
    {}
};

#define QX_SERVER_EXPORT extern "C" __attribute__((visibility("default")))

// Defines the six exports of a server or control module over its CComServerModule.
#define QX_SERVER_EXPORTS(module)                                                                            \
    QX_SERVER_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out)                      \
    {                                                                                                        \
        return (module).GetClassObject(clsid, iid, out);                                                     \
    }                                                                                                        \
    QX_SERVER_EXPORT HRESULT DllCanUnloadNow()                                                               \
    {                                                                                                        \
        return (module).CanUnloadNow();                                                                      \
    }                                                                                                        \
    QX_SERVER_EXPORT HRESULT DllRegisterServer()                                                             \
    {                                                                                                        \
        return (module).RegisterServer(reinterpret_cast<const void*>(&DllRegisterServer));                   \
    }                                                                                                        \
    QX_SERVER_EXPORT HRESULT DllUnregisterServer()                                                           \
    {                                                                                                        \
        return (module).UnregisterServer();                                                                  \
    }                                                                                                        \
    QX_SERVER_EXPORT HRESULT Version(double* out)                                                            \
    {                                                                                                        \
        return (module).Version(out);                                                                        \
    }                                                                                                        \
    QX_SERVER_EXPORT HRESULT NiceName(BSTR* out)                                                             \
    {                                                                                                        \
        return (module).NiceName(out);                                                                       \
    }
