#include "foundation/ServerModule.h"

#include <string>

#include "foundation/DebugTracer.h"
#include "foundation/ExceptionExt.h"
#include "foundation/MarketCalendar.h"
#include "foundation/RegistryAccess.h"
#include "platform/core/Registry.h"
#include "platform/module/Profile.h"

namespace {

std::string TypeLibKey(REFGUID libid)
{
    return std::string("TypeLib\\") + GuidToString(libid).str();
}

} // namespace

HRESULT RegisterTypeLibKey(REFGUID libid, LPCSTR version, LPCSTR name)
{
    const std::string path = TypeLibKey(libid) + "\\" + version;
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                       nullptr, &key, nullptr) != ERROR_SUCCESS)
        return E_FAIL;
    const std::string text = name;
    const LSTATUS rc = RegSetValueEx(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                     static_cast<DWORD>(text.size() + 1));
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? S_OK : E_FAIL;
}

HRESULT UnregisterTypeLibKey(REFGUID libid)
{
    const LSTATUS rc = RegDeleteTree(HKEY_CLASSES_ROOT, TypeLibKey(libid).c_str());
    return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND ? S_OK : E_FAIL;
}

DWORD ReadServerDebugMode(LPCSTR server)
{
    CRegKeyExt key(HKEY_CURRENT_USER);
    const std::string path = std::string("Software\\Quarvex Tech\\") + server + "\\Settings\\";
    return key.ReadDWORD(path.c_str(), "DebugMode", DWORD(0));
}

void ApplyStoredMarketTimeOffset()
{
    const int current = static_cast<int>(GetMarketTimeOffset().GetTotalSeconds());
    // Stored as a DWORD: a negative offset comes back through the same bits.
    SetMarketTimeOffset(static_cast<int>(GetProfileInt("Settings", "MarketTimeOffset", current)));
}

void StartServerModule()
{
    InstallExceptionTranslator();
    InitDebugTracer();
    ApplyStoredMarketTimeOffset();
}
