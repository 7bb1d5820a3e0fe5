// The in-process COM runtime: the base interfaces, COM initialisation per thread, creation of
// objects by CLSID from an in-process factory table or from a registered server module, and the
// com_error exception. There are no apartments and no marshalling: every object lives in the
// caller's process and guards itself.
#pragma once

#include <exception>
#include <new>
#include <string>

#include "platform/core/Bstr.h"
#include "platform/core/Exception.h"
#include "platform/core/Guid.h"

#define STDMETHOD(method) virtual HRESULT STDMETHODCALLTYPE method
#define STDMETHOD_(type, method) virtual type STDMETHODCALLTYPE method
#define STDMETHODIMP HRESULT STDMETHODCALLTYPE
#define STDMETHODIMP_(type) type STDMETHODCALLTYPE
#define PURE = 0

// Each interface names its own IID, so templates (ComPtr, the object base) can find it:
//   struct IFoo : IUnknown { QX_INTERFACE_IID(IID_IFoo) ... };
#define QX_INTERFACE_IID(iid)                                                                                \
    static constexpr const IID& Iid()                                                                        \
    {                                                                                                        \
        return iid;                                                                                          \
    }

template <class T> constexpr const IID& QxIidOf()
{
    return T::Iid();
}
#define __uuidof(T) (::QxIidOf<T>())

inline constexpr IID IID_IUnknown = QX_GUID("{00000000-0000-0000-C000-000000000046}");
inline constexpr IID IID_IClassFactory = QX_GUID("{00000001-0000-0000-C000-000000000046}");
inline constexpr IID IID_ISupportErrorInfo = QX_GUID("{DF0B3D60-548F-101B-8E65-08002B2BD119}");
inline constexpr IID IID_IConnectionPointContainer = QX_GUID("{B196B284-BAB4-101A-B69C-00AA00341D07}");
inline constexpr IID IID_IEnumConnectionPoints = QX_GUID("{B196B285-BAB4-101A-B69C-00AA00341D07}");
inline constexpr IID IID_IConnectionPoint = QX_GUID("{B196B286-BAB4-101A-B69C-00AA00341D07}");
inline constexpr IID IID_IEnumConnections = QX_GUID("{B196B287-BAB4-101A-B69C-00AA00341D07}");

struct IUnknown {
    QX_INTERFACE_IID(IID_IUnknown)
    STDMETHOD(QueryInterface)(REFIID iid, void** out) PURE;
    STDMETHOD_(ULONG, AddRef)() PURE;
    STDMETHOD_(ULONG, Release)() PURE;

protected:
    // Objects end through Release, never through delete on an interface.
    ~IUnknown() = default;
};
using LPUNKNOWN = IUnknown*;

struct IClassFactory : IUnknown {
    QX_INTERFACE_IID(IID_IClassFactory)
    STDMETHOD(CreateInstance)(IUnknown* outer, REFIID iid, void** out) PURE;
    STDMETHOD(LockServer)(BOOL lock) PURE;
};

struct ISupportErrorInfo : IUnknown {
    QX_INTERFACE_IID(IID_ISupportErrorInfo)
    STDMETHOD(InterfaceSupportsErrorInfo)(REFIID iid) PURE;
};

// ---- connection points --------------------------------------------------------------------------
struct IConnectionPointContainer;
struct IConnectionPoint;

struct CONNECTDATA {
    IUnknown* pUnk;
    DWORD dwCookie;
};
using LPCONNECTDATA = CONNECTDATA*;

struct IEnumConnections : IUnknown {
    QX_INTERFACE_IID(IID_IEnumConnections)
    STDMETHOD(Next)(ULONG count, CONNECTDATA* out, ULONG* fetched) PURE;
    STDMETHOD(Skip)(ULONG count) PURE;
    STDMETHOD(Reset)() PURE;
    STDMETHOD(Clone)(IEnumConnections** out) PURE;
};

struct IEnumConnectionPoints : IUnknown {
    QX_INTERFACE_IID(IID_IEnumConnectionPoints)
    STDMETHOD(Next)(ULONG count, IConnectionPoint** out, ULONG* fetched) PURE;
    STDMETHOD(Skip)(ULONG count) PURE;
    STDMETHOD(Reset)() PURE;
    STDMETHOD(Clone)(IEnumConnectionPoints** out) PURE;
};

struct IConnectionPoint : IUnknown {
    QX_INTERFACE_IID(IID_IConnectionPoint)
    STDMETHOD(GetConnectionInterface)(IID* out) PURE;
    STDMETHOD(GetConnectionPointContainer)(IConnectionPointContainer** out) PURE;
    STDMETHOD(Advise)(IUnknown* sink, DWORD* cookie) PURE;
    STDMETHOD(Unadvise)(DWORD cookie) PURE;
    STDMETHOD(EnumConnections)(IEnumConnections** out) PURE;
};

struct IConnectionPointContainer : IUnknown {
    QX_INTERFACE_IID(IID_IConnectionPointContainer)
    STDMETHOD(EnumConnectionPoints)(IEnumConnectionPoints** out) PURE;
    STDMETHOD(FindConnectionPoint)(REFIID iid, IConnectionPoint** out) PURE;
};

#define CONNECT_E_CANNOTCONNECT MakeHresult(0x80040202u)

// ---- errors -------------------------------------------------------------------------------------
// A failed COM call as a C++ exception: the HRESULT and, when the thrower had one, a message.
class QX_EXPORT com_error : public std::exception {
public:
    explicit com_error(HRESULT hr, CString message = {}) : m_hr(hr), m_message(std::move(message)) {}
    ~com_error() override;
    HRESULT Error() const { return m_hr; }
    // The thrower's message, else the standard text of the code, else "Unknown error 0x%08X".
    CString ErrorMessage() const;
    const char* what() const noexcept override;

private:
    HRESULT m_hr;
    CString m_message;
    mutable std::string m_what;
};
using _com_error = com_error;

[[noreturn]] void _com_issue_error(HRESULT hr);
// Throws com_error for a failure code; passes success codes through.
inline HRESULT ThrowIfFailed(HRESULT hr)
{
    if (FAILED(hr)) _com_issue_error(hr);
    return hr;
}

// Runs a method's body as an exception boundary: a com_error becomes its code, a failed
// allocation E_OUTOFMEMORY, anything else E_FAIL.
template <class F> HRESULT ComBoundary(F&& body) noexcept
{
    try {
        return body();
    } catch (const com_error& e) {
        return e.Error();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

// ---- initialisation and memory ------------------------------------------------------------------
#define COINIT_MULTITHREADED 0x0u
#define COINIT_APARTMENTTHREADED 0x2u
#define COINIT_DISABLE_OLE1DDE 0x4u
#define COINIT_SPEED_OVER_MEMORY 0x8u

#define CLSCTX_INPROC_SERVER 0x1u
#define CLSCTX_INPROC_HANDLER 0x2u
#define CLSCTX_LOCAL_SERVER 0x4u
#define CLSCTX_INPROC_SERVER16 0x8u
#define CLSCTX_REMOTE_SERVER 0x10u
#define CLSCTX_INPROC (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)
#define CLSCTX_SERVER (CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)
#define CLSCTX_ALL (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)

extern "C" {
// Per thread: the first call gives S_OK, later calls with the same model S_FALSE (each to be
// balanced by CoUninitialize), a call with the other model RPC_E_CHANGED_MODE (not counted).
HRESULT CoInitializeEx(LPVOID reserved, DWORD coinit);
HRESULT CoInitialize(LPVOID reserved);
void CoUninitialize();

LPVOID CoTaskMemAlloc(SIZE_T bytes);
LPVOID CoTaskMemRealloc(LPVOID block, SIZE_T bytes);
void CoTaskMemFree(LPVOID block);

// Every object is in-process and already running.
HRESULT OleRun(IUnknown* object);

// Every context that names an in-process, handler or local server is served in-process: first
// from the in-process factory table, else from the module registered under
// HKEY_CLASSES_ROOT\CLSID\{clsid}\InprocServer32, which must lie inside the module folder. A
// class without InprocServer32 asked for with CLSCTX_LOCAL_SERVER is started from its LocalServer32
// program (platform/core/LocalServer.h).
HRESULT CoGetClassObject(REFCLSID clsid, DWORD clsctx, LPVOID serverInfo, REFIID iid, LPVOID* out);
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD clsctx, REFIID iid, LPVOID* out);

// HKEY_CLASSES_ROOT\<ProgID>\CLSID, following CurVer to the current versioned ProgID.
HRESULT CLSIDFromProgID(LPCOLESTR progId, LPCLSID out);
// HKEY_CLASSES_ROOT\CLSID\{clsid}\ProgID, in memory from CoTaskMemAlloc.
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* out);
}

// The in-process factory table, consulted before the registry. The table holds a reference to
// the factory until it is revoked. Registering a CLSID again replaces the earlier factory.
HRESULT RegisterInprocFactory(REFCLSID clsid, IClassFactory* factory);
HRESULT RevokeInprocFactory(REFCLSID clsid);

// The one folder server modules are loaded from: <folder of libqxcore.so>/zeva, resolved.
CString GetComModuleFolder();

// The module the store names for a class (its InprocServer32 value), empty when it names none.
CString GetRegisteredServerModule(REFCLSID clsid);

// The entry points every server and control module exports.
using LPFNGETCLASSOBJECT = HRESULT (*)(REFCLSID clsid, REFIID iid, LPVOID* out);
using LPFNCANUNLOADNOW = HRESULT (*)();
using LPFNDLLREGISTERSERVER = HRESULT (*)();
using LPFNDLLUNREGISTERSERVER = HRESULT (*)();
using LPFNMODULEVERSION = HRESULT (*)(double* out);
using LPFNMODULENICENAME = HRESULT (*)(BSTR* out);

// Registers (reg TRUE) or unregisters a module of the module folder in this process, as the
// registrar does in its own: the module is loaded as its classes are (and stays loaded) and its
// entry point called. Modules outside the folder are refused (E_ACCESSDENIED).
HRESULT RegisterModuleHere(const CString& path, BOOL reg);
