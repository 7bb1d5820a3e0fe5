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
const char* const kModuleKey = "AppID\\CuewrightCOM.DLL";

const struct {
    UINT id;
    const char* text;
} kStrings[] = {
    {IDS_CUEWRIGHT_MISSING_FIELDS,
     "This security has no %s.\n\nThe GN Trade System normally uses these values for it's      "
     "\ncomputations.  "
     "This will reduce the performance\nof the results but the data can still be trained on."},
};

bool WriteString(const std::string& path, const char* name, const std::string& value)
{
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                       nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    const LSTATUS rc = RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                     static_cast<DWORD>(value.size() + 1));
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

} // namespace

CComServerModule& GetCuewrightModule()
{
    static CComServerModule module(kCuewrightClasses, kCuewrightVersion, kCuewrightName);
    return module;
}

HRESULT RegisterCuewrightExtras()
{
    const std::string appId = GuidToString(APPID_CuewrightCOM).str();
    bool ok = WriteString("AppID\\" + appId, nullptr, kAppIdName) && WriteString(kModuleKey, "AppID", appId);
    for (const ComClassEntry& c : kCuewrightClasses)
        ok = WriteString("CLSID\\" + GuidToString(*c.clsid).str(), "AppID", appId) && ok;
    const HRESULT typeLib =
        RegisterTypeLibKey(LIBID_CUEWRIGHTCOMLib, kCuewrightTypeLibVersion, kCuewrightTypeLibName);
    return FAILED(typeLib) ? typeLib : (ok ? S_OK : E_FAIL);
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
    const auto* host = static_cast<const CWinApp*>(QxGetHostApplication());
    const CWnd* main = host ? host->m_pMainWnd : nullptr;
    return main && IsWindow(main->m_hWnd) ? GetLastActivePopup(main->m_hWnd) : nullptr;
}

int CuewrightMessageBox(LPCSTR prompt, UINT type, UINT)
{
    return QxMessageBox(CuewrightMessageBoxOwner(), prompt, kCuewrightName, type);
}

LPCSTR LoadCuewrightString(UINT id)
{
    for (const auto& s : kStrings)
        if (s.id == id) return s.text;
    return nullptr;
}
