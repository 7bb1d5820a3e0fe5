/*
 * Ties the shared server-module helpers to this server's identity. The class table pairs the CLSID
 * and its ProgIDs with the creator function, and one module object is built over that table. The
 * remaining functions keep no state; they pass this server's names and ids to a common helper.
 */
#include "servers/zevaconfig/ZEVAConfigModule.h"

#include "foundation/system/ServerModule.h"
#include "interfaces/IZEVAConfigurations.h"
#include "platform/module/App.h"
#include "servers/zevaconfig/ZEVAConfigurations.h"
#include "uilib/ServerMessages.h"

namespace {

const ComClassEntry kZEVAConfigClasses[] = {
    {&CLSID_ZEVAConfigurations, kZEVAConfigurationsProgID, kZEVAConfigurationsVersionIndependentProgID,
     "ZEVAConfigurations Class", "Both", &CreateComObject<CZEVAConfigurations>, &LIBID_ZEVACONFIGCOMLib},
};

} // namespace

CComServerModule& GetZEVAConfigModule()
{
    // Built on the first call and shared by later ones; C++ runs this initialisation once even
    // when threads race here.
    static CComServerModule module(kZEVAConfigClasses, kZEVAConfigVersion, kZEVAConfigNiceName);
    return module;
}

HRESULT RegisterZEVAConfigTypeLib()
{
    return RegisterTypeLibKey(LIBID_ZEVACONFIGCOMLib, kZEVAConfigTypeLibVersion, kZEVAConfigTypeLibName);
}

HRESULT UnregisterZEVAConfigTypeLib()
{
    return UnregisterTypeLibKey(LIBID_ZEVACONFIGCOMLib);
}

DWORD ReadZEVAConfigDebugMode()
{
    return ReadServerDebugMode("ZEVAConfig");
}

void StartZEVAConfigModule()
{
    StartServerModule();
}

CString ZEVAConfigHelpFilePath(const CString& moduleHelpFile)
{
    return ServerHelpFilePath(moduleHelpFile, "ZEVAConfig");
}

int ShowConfigMessage(CWnd* owner, const CString& text, UINT style, UINT helpId)
{
    return ShowServerMessage(owner, text, kZEVAConfigCaption, style, helpId);
}
