// What every in-process server module does the same way: its debug switch and the start steps
// after its profile key is set (the type-library key is in ComModule.h).
#pragma once

#include <span>

#include "platform/core/ComModule.h"
#include "platform/core/Guid.h"
#include "platform/core/wintypes.h"

// HKEY_CURRENT_USER\Software\Quarvex Tech\<server>\Settings\, value DebugMode; 0 when absent.
DWORD ReadServerDebugMode(LPCSTR server);

// The stored market-time offset (profile "Settings"/"MarketTimeOffset", the current offset when
// absent) becomes the module's offset.
void ApplyStoredMarketTimeOffset();

// The calling thread's fault translator, the debug tracer (profile "Settings"/"DebugModeTracer")
// and the stored market-time offset.
void StartServerModule();

// The AppID keys of a server under HKEY_CLASSES_ROOT: each class key's value AppID, the key
// AppID\{appId} named `name`, and AppID\<moduleFile> (the module's file name as clients know it,
// "CuewrightCOM.DLL") with the value AppID.
HRESULT RegisterServerAppId(REFGUID appId, LPCSTR name, LPCSTR moduleFile,
                            std::span<const ComClassEntry> classes);
// Removes the two AppID keys; the class keys go with the classes.
HRESULT UnregisterServerAppId(REFGUID appId, LPCSTR moduleFile);

// The six exports of a server whose application object starts the module on first use and whose
// type library is registered beside its classes. `module` is an expression giving the
// CComServerModule; `startModule` runs before a class object is handed out.
#define QX_STARTED_SERVER_EXPORTS(module, startModule, registerTypeLib, unregisterTypeLib)                   \
    QX_SERVER_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out)                      \
    {                                                                                                        \
        startModule();                                                                                       \
        return (module).GetClassObject(clsid, iid, out);                                                     \
    }                                                                                                        \
    QX_SERVER_EXPORT HRESULT DllCanUnloadNow()                                                               \
    {                                                                                                        \
        return (module).CanUnloadNow();                                                                      \
    }                                                                                                        \
    QX_SERVER_EXPORT HRESULT DllRegisterServer()                                                             \
    {                                                                                                        \
        const HRESULT hr = (module).RegisterServer(reinterpret_cast<const void*>(&DllRegisterServer));       \
        return FAILED(hr) ? hr : registerTypeLib();                                                          \
    }                                                                                                        \
    QX_SERVER_EXPORT HRESULT DllUnregisterServer()                                                           \
    {                                                                                                        \
        const HRESULT hr = (module).UnregisterServer();                                                      \
        const HRESULT typeLib = unregisterTypeLib();                                                         \
        return FAILED(hr) ? hr : typeLib;                                                                    \
    }                                                                                                        \
    QX_SERVER_EXPORT HRESULT Version(double* out)                                                            \
    {                                                                                                        \
        return (module).Version(out);                                                                        \
    }                                                                                                        \
    QX_SERVER_EXPORT HRESULT NiceName(BSTR* out)                                                             \
    {                                                                                                        \
        return (module).NiceName(out);                                                                       \
    }
