#include "servers/tickerbook/TickerbookModule.h"

#include <string>

#include "foundation/DebugTracer.h"
#include "foundation/ExceptionExt.h"
#include "foundation/MarketCalendar.h"
#include "foundation/RegistryAccess.h"
#include "interfaces/ITickerbook.h"
#include "platform/core/Registry.h"
#include "platform/module/Profile.h"
#include "servers/tickerbook/Tickerbook.h"

namespace {

const ComClassEntry kTickerbookClasses[] = {
    {&CLSID_Tickerbook, "TickerbookCOM.Tickerbook.1", "TickerbookCOM.Tickerbook", "Tickerbook Class", "Both",
     &CreateTickerbook, &LIBID_TICKERBOOKCOMLib},
};

std::string TypeLibKey()
{
    return std::string("TypeLib\\") + GuidToString(LIBID_TICKERBOOKCOMLib).str();
}

} // namespace

CComServerModule& GetTickerbookModule()
{
    static CComServerModule module(kTickerbookClasses, kTickerbookVersion, "Tickerbook");
    return module;
}

HRESULT RegisterTickerbookTypeLib()
{
    const std::string path = TypeLibKey() + "\\" + kTickerbookTypeLibVersion;
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                       nullptr, &key, nullptr) != ERROR_SUCCESS)
        return E_FAIL;
    const std::string name = kTickerbookTypeLibName;
    const LSTATUS rc = RegSetValueEx(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(name.c_str()),
                                     static_cast<DWORD>(name.size() + 1));
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? S_OK : E_FAIL;
}

HRESULT UnregisterTickerbookTypeLib()
{
    const LSTATUS rc = RegDeleteTree(HKEY_CLASSES_ROOT, TypeLibKey().c_str());
    return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND ? S_OK : E_FAIL;
}

DWORD ReadTickerbookDebugMode()
{
    CRegKeyExt key(HKEY_CURRENT_USER);
    return key.ReadDWORD("Software\\Quarvex Tech\\Tickerbook\\Settings\\", "DebugMode", DWORD(0));
}

DWORD GetTickerbookDebugMode()
{
    static const DWORD mode = ReadTickerbookDebugMode();
    return mode;
}

void StartTickerbookModule()
{
    InstallExceptionTranslator();
    InitDebugTracer();
    const int current = static_cast<int>(GetMarketTimeOffset().GetTotalSeconds());
    // Stored as a DWORD: a negative offset comes back through the same bits.
    SetMarketTimeOffset(static_cast<int>(GetProfileInt("Settings", "MarketTimeOffset", current)));
}
