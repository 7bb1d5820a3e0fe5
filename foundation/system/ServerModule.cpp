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
