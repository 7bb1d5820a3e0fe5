#include "foundation/system/ServerModule.h"

#include <string>

#include "foundation/system/DebugTracer.h"
#include "foundation/system/ExceptionExt.h"
#include "foundation/system/RegistryAccess.h"
#include "foundation/time/MarketCalendar.h"
#include "platform/core/Registry.h"
#include "platform/module/Profile.h"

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

namespace {

bool WriteClassesString(const std::string& path, LPCSTR name, const std::string& value)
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

bool RemoveClassesKey(const std::string& path)
{
    const LSTATUS rc = RegDeleteTree(HKEY_CLASSES_ROOT, path.c_str());
    return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
}

} // namespace

HRESULT RegisterServerAppId(REFGUID appId, LPCSTR name, LPCSTR moduleFile,
                            std::span<const ComClassEntry> classes)
{
    const std::string id = GuidToString(appId).str();
    bool ok = WriteClassesString("AppID\\" + id, nullptr, name) &&
              WriteClassesString(std::string("AppID\\") + moduleFile, "AppID", id);
    for (const ComClassEntry& c : classes)
        if (c.clsid) ok = WriteClassesString("CLSID\\" + GuidToString(*c.clsid).str(), "AppID", id) && ok;
    return ok ? S_OK : E_FAIL;
}

HRESULT UnregisterServerAppId(REFGUID appId, LPCSTR moduleFile)
{
    const bool ok = RemoveClassesKey("AppID\\" + GuidToString(appId).str()) &&
                    RemoveClassesKey(std::string("AppID\\") + moduleFile);
    return ok ? S_OK : E_FAIL;
}
