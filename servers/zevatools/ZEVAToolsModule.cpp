/*
 * Describes the one class this COM server offers, and forwards registration, debug-mode, start,
 * help-file and message-box calls to the shared server helpers with this module's own names filled
 * in.
 */
#include "servers/zevatools/ZEVAToolsModule.h"

#include "foundation/system/ServerModule.h"
#include "interfaces/IZEVATools.h"
#include "platform/module/App.h"
#include "servers/zevatools/host/ZEVATools.h"
#include "uilib/ServerMessages.h"

namespace {

const ComClassEntry kZEVAToolsClasses[] = {
    {&CLSID_ZEVATools, kZEVAToolsProgID, kZEVAToolsVersionIndependentProgID, "ZEVATools Class", "Both",
     &CreateComObject<CZEVATools>, &LIBID_ZEVATOOLSCOMLib},
};

} // namespace

CComServerModule& GetZEVAToolsModule()
{
    // Built on the first call and shared by every later one, so callers in other source files do
    // not depend on the order of global constructors.
    static CComServerModule module(kZEVAToolsClasses, kZEVAToolsVersion, kZEVAToolsNiceName);
    return module;
}

HRESULT RegisterZEVAToolsTypeLib()
{
    return RegisterTypeLibKey(LIBID_ZEVATOOLSCOMLib, kZEVAToolsTypeLibVersion, kZEVAToolsTypeLibName);
}

HRESULT UnregisterZEVAToolsTypeLib()
{
    return UnregisterTypeLibKey(LIBID_ZEVATOOLSCOMLib);
}

DWORD ReadZEVAToolsDebugMode()
{
    return ReadServerDebugMode("ZEVATools");
}

void StartZEVAToolsModule()
{
    StartServerModule();
}

CString ZEVAToolsHelpFilePath(const CString& moduleHelpFile)
{
    return ServerHelpFilePath(moduleHelpFile, "ZEVATools");
}

int ShowToolsMessage(CWnd* owner, const CString& text, UINT style, UINT helpId)
{
    return ShowServerMessage(owner, text, kZEVAToolsCaption, style, helpId);
}
