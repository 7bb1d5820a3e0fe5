/*
 * Ties the module's COM classes to the registry and gives its code a common message box and string
 * lookup. One class table feeds both the module object and the AppID registration, so the two
 * cover the same classes. Message boxes find their owner window at the moment they are shown, and
 * strings come from a table in memory.
 */
#include "servers/cuewright/CuewrightModule.h"

#include <string>

#include "foundation/system/ServerModule.h"
#include "interfaces/ITradeSignalMA.h"
#include "platform/core/HostApplication.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/Messages.h"
#include "platform/core/Registry.h"
#include "platform/module/App.h"
#include "servers/cuewright/TradeSignal.h"
#include "servers/cuewright/TradeSignalGN.h"
#include "servers/cuewright/TradeSystem.h"

namespace {

// Each row holds the class id, the versioned and the version-independent ProgID, the description,
// the threading model, the factory and the type library. CTradeSignalGN brings its own Create in
// place of the common template, and TradeSystemGN is the one class registered as Apartment.
const ComClassEntry kCuewrightClasses[] = {
    {&CLSID_TradeSignalBase, "CuewrightCOM.TradeSignalBase.1", "CuewrightCOM.TradeSignalBase",
     "TradeSignalBase Class", "Both", &CreateComObject<CTradeSignalBase>, &LIBID_CUEWRIGHTCOMLib},
    {&CLSID_TradeSignalMA, "CuewrightCOM.TradeSignalMA.1", "CuewrightCOM.TradeSignalMA",
     "TradeSignalMA Class", "Both", &CreateComObject<CTradeSignalMA>, &LIBID_CUEWRIGHTCOMLib},
    {&CLSID_TradeSignalGN, "CuewrightCOM.TradeSignalGN.1", "CuewrightCOM.TradeSignalGN",
     "TradeSignalGN Class", "Both", &CTradeSignalGN::Create, &LIBID_CUEWRIGHTCOMLib},
    {&CLSID_TradeSystemBase, "CuewrightCOM.TradeSystemBase.1", "CuewrightCOM.TradeSystemBase",
     "TradeSystemBase Class", "Both", &CreateComObject<CTradeSystemBase>, &LIBID_CUEWRIGHTCOMLib},
    {&CLSID_TradeSystemMA, "CuewrightCOM.TradeSystemMA.1", "CuewrightCOM.TradeSystemMA",
     "TradeSystemMA Class", "Both", &CreateComObject<CTradeSystemMA>, &LIBID_CUEWRIGHTCOMLib},
    {&CLSID_TradeSystemGN, "CuewrightCOM.TradeSystemGN.1", "CuewrightCOM.TradeSystemGN",
     "TradeSystemGN Class", "Apartment", &CreateComObject<CTradeSystemGN>, &LIBID_CUEWRIGHTCOMLib},
};

const char* const kAppIdName = "CuewrightCOM";
const char* const kModuleFile = "CuewrightCOM.DLL";

// The text is a printf-style format: its %s must be filled in before the text is shown.
const struct {
    UINT id;
    const char* text;
} kStrings[] = {
    {IDS_CUEWRIGHT_MISSING_FIELDS,
     "This security has no %s.\n\nThe GN Trade System normally uses these values for it's      "
     "\ncomputations.  "
     "This will reduce the performance\nof the results but the data can still be trained on."},
};

} // namespace

// Built on the first call, which C++ makes thread-safe for a local static, and the same object is
// returned from then on.
CComServerModule& GetCuewrightModule()
{
    static CComServerModule module(kCuewrightClasses, kCuewrightVersion, kCuewrightName);
    return module;
}

HRESULT RegisterCuewrightExtras()
{
    // The AppID keys stay when the server is unregistered.
    const HRESULT appId = RegisterServerAppId(APPID_CuewrightCOM, kAppIdName, kModuleFile, kCuewrightClasses);
    // Runs even when the AppID step failed, so one failure does not keep the other keys from being
    // written. If both fail, the type library's error is the one returned.
    const HRESULT typeLib =
        RegisterTypeLibKey(LIBID_CUEWRIGHTCOMLib, kCuewrightTypeLibVersion, kCuewrightTypeLibName);
    return FAILED(typeLib) ? typeLib : appId;
}

HRESULT UnregisterCuewrightExtras()
{
    return UnregisterTypeLibKey(LIBID_CUEWRIGHTCOMLib);
}

DWORD ReadCuewrightDebugMode()
{
    return ReadServerDebugMode(kCuewrightName);
}

void StartCuewrightModule()
{
    StartServerModule();
}

HWND CuewrightMessageBoxOwner()
{
    if (const HWND active = GetActiveWindow()) return active;
    // The host is read as a CWinApp, so whatever is set as host application must be one.
    const auto* host = static_cast<const CWinApp*>(QxGetHostApplication());
    const CWnd* main = host ? host->m_pMainWnd : nullptr;
    // IsWindow rejects a main window that was already destroyed. The last active pop-up is
    // preferred so the box opens above a dialog that is already up; a null result leaves the box
    // without an owner.
    return main && IsWindow(main->m_hWnd) ? GetLastActivePopup(main->m_hWnd) : nullptr;
}

// The help id is accepted but not used.
int CuewrightMessageBox(LPCSTR prompt, UINT type, UINT)
{
    return QxMessageBox(CuewrightMessageBoxOwner(), prompt, kCuewrightName, type);
}

// Returns a pointer to a string literal, which the caller must not free or change.
LPCSTR LoadCuewrightString(UINT id)
{
    for (const auto& s : kStrings)
        if (s.id == id) return s.text;
    return nullptr;
}
