// The frame of a control module: its two classes (the control and its property page), their
// factories and registration, the type library's key, and the six exports.
//
//   const QXControlModuleInfo kInfo = {&kQXProgressIdentity, 1.0, "QX Progress Ctrl", ...};
//   CQXControlModule g_module(kInfo);
//   QX_CONTROL_MODULE_EXPORTS(g_module)      // in exactly one source of the module
#pragma once

#include "interfaces/_DQXCommon.h"
#include "platform/core/ComModule.h"

// SELFREG_E_TYPELIB and SELFREG_E_CLASS.
inline constexpr HRESULT QX_SELFREG_E_TYPELIB = static_cast<HRESULT>(0x80040200u);
inline constexpr HRESULT QX_SELFREG_E_CLASS = static_cast<HRESULT>(0x80040201u);

struct QXControlModuleInfo {
    const QXControlIdentity* identity;
    double version;       // the Version export
    const char* niceName; // the NiceName export
    const char* typeName; // "QXProgress Control"
    const char* pageName; // "QXProgress Property Page"
    UINT toolboxBitmap;   // the bitmap resource the toolbox shows
    DWORD miscStatus;     // registered and reported at run time
    ComCreateFunction createControl;
    ComCreateFunction createPage;
};

class CQXControlModule {
public:
    explicit CQXControlModule(const QXControlModuleInfo& info);
    CQXControlModule(const CQXControlModule&) = delete;
    CQXControlModule& operator=(const CQXControlModule&) = delete;

    // The type library's key, then the control's and the page's class keys with the path of the
    // module that holds anchor: SELFREG_E_TYPELIB or SELFREG_E_CLASS when a step fails (nothing is
    // rolled back).
    HRESULT RegisterServer(const void* anchor);
    // The type library's key, then both classes' keys and the control's ProgID.
    HRESULT UnregisterServer();

    HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** out)
    {
        return m_server.GetClassObject(clsid, iid, out);
    }
    HRESULT CanUnloadNow() const { return m_server.CanUnloadNow(); }
    HRESULT Version(double* out) const { return m_server.Version(out); }
    HRESULT NiceName(BSTR* out) const { return m_server.NiceName(out); }

    const QXControlModuleInfo& Info() const { return m_info; }
    CComServerModule& Server() { return m_server; }
    // "maj.min" of the type library.
    CString TypeLibVersion() const;

private:
    HRESULT RegisterControlKeys(const CString& modulePath);

    QXControlModuleInfo m_info;
    ComClassEntry m_classes[2];
    CComServerModule m_server;
};

// A control module's six exports are a server's: its module class answers the same calls.
#define QX_CONTROL_MODULE_EXPORTS(module) QX_SERVER_EXPORTS(module)
