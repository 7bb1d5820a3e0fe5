#include "servers/ingestor/IngestorModule.h"

#include <string>

#include "foundation/DebugTracer.h"
#include "foundation/ExceptionExt.h"
#include "foundation/MarketCalendar.h"
#include "foundation/RegistryAccess.h"
#include "interfaces/IIngestor.h"
#include "platform/core/Registry.h"
#include "platform/module/Profile.h"
#include "servers/ingestor/Data.h"
#include "servers/ingestor/Ingestor.h"

namespace {

const ComClassEntry kIngestorClasses[] = {
    {&CLSID_Ingestor, "IngestorCOM.Ingestor.1", "IngestorCOM.Ingestor", "Ingestor Class", "Both",
     &CreateComObject<CIngestor>, &LIBID_INGESTORCOMLib},
    {&CLSID_Data, "IngestorCOM.Data.1", "IngestorCOM.Data", "Data Class", "Both", &CreateComObject<CData>,
     &LIBID_INGESTORCOMLib},
};

std::string TypeLibKey()
{
    return std::string("TypeLib\\") + GuidToString(LIBID_INGESTORCOMLib).str();
}

} // namespace

CComServerModule& GetIngestorModule()
{
    static CComServerModule module(kIngestorClasses, kIngestorVersion, "Ingestor");
    return module;
}

HRESULT RegisterIngestorTypeLib()
{
    const std::string path = TypeLibKey() + "\\" + kIngestorTypeLibVersion;
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                       nullptr, &key, nullptr) != ERROR_SUCCESS)
        return E_FAIL;
    const std::string name = kIngestorTypeLibName;
    const LSTATUS rc = RegSetValueEx(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(name.c_str()),
                                     static_cast<DWORD>(name.size() + 1));
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? S_OK : E_FAIL;
}

HRESULT UnregisterIngestorTypeLib()
{
    const LSTATUS rc = RegDeleteTree(HKEY_CLASSES_ROOT, TypeLibKey().c_str());
    return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND ? S_OK : E_FAIL;
}

DWORD ReadIngestorDebugMode()
{
    CRegKeyExt key(HKEY_CURRENT_USER);
    return key.ReadDWORD("Software\\Quarvex Tech\\Ingestor\\Settings\\", "DebugMode", DWORD(0));
}

void StartIngestorModule()
{
    InstallExceptionTranslator();
    InitDebugTracer();
    const int current = static_cast<int>(GetMarketTimeOffset().GetTotalSeconds());
    // Stored as a DWORD: a negative offset comes back through the same bits.
    SetMarketTimeOffset(static_cast<int>(GetProfileInt("Settings", "MarketTimeOffset", current)));
}
