#include "servers/synaptor/SynaptorModule.h"

#include <string>

#include "foundation/ExceptionExt.h"
#include "foundation/MarketCalendar.h"
#include "interfaces/ISynaptor.h"
#include "platform/core/Registry.h"
#include "platform/module/Profile.h"
#include "servers/synaptor/Synaptor.h"

namespace {

// The network data set registers itself here once its class is part of the server.
const ComClassEntry kSynaptorClasses[] = {
    {&CLSID_Synaptor, "SynaptorCOM.Synaptor.1", "SynaptorCOM.Synaptor", "Synaptor Class", "Both",
     &CreateComObject<CSynaptor>, &LIBID_SYNAPTORCOMLib},
};

std::string TypeLibKey()
{
    return std::string("TypeLib\\") + GuidToString(LIBID_SYNAPTORCOMLib).str();
}

} // namespace

CComServerModule& GetSynaptorModule()
{
    static CComServerModule module(kSynaptorClasses, kSynaptorVersion, "Synaptor");
    return module;
}

HRESULT RegisterSynaptorTypeLib()
{
    const std::string path = TypeLibKey() + "\\" + kSynaptorTypeLibVersion;
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                       nullptr, &key, nullptr) != ERROR_SUCCESS)
        return E_FAIL;
    const std::string name = kSynaptorTypeLibName;
    const LSTATUS rc = RegSetValueEx(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(name.c_str()),
                                     static_cast<DWORD>(name.size() + 1));
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? S_OK : E_FAIL;
}

HRESULT UnregisterSynaptorTypeLib()
{
    const LSTATUS rc = RegDeleteTree(HKEY_CLASSES_ROOT, TypeLibKey().c_str());
    return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND ? S_OK : E_FAIL;
}

void StartSynaptorModule()
{
    InstallExceptionTranslator();
    const int current = static_cast<int>(GetMarketTimeOffset().GetTotalSeconds());
    // Stored as a DWORD: a negative offset comes back through the same bits.
    SetMarketTimeOffset(static_cast<int>(GetProfileInt("Settings", "MarketTimeOffset", current)));
}
