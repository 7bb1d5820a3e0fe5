#include "servers/zevaconfig/ZEVAConfigModule.h"

#include "foundation/system/ServerModule.h"
#include "interfaces/IZEVAConfigurations.h"
#include "platform/core/Messages.h"
#include "platform/module/App.h"
#include "servers/zevaconfig/ZEVAConfigurations.h"
#include "uilib/QXMessageBox.h"

namespace {

const ComClassEntry kZEVAConfigClasses[] = {
    {&CLSID_ZEVAConfigurations, kZEVAConfigurationsProgID, kZEVAConfigurationsVersionIndependentProgID,
     "ZEVAConfigurations Class", "Both", &CreateComObject<CZEVAConfigurations>, &LIBID_ZEVACONFIGCOMLib},
};

HWND DefaultOwner()
{
    if (const HWND active = ::GetActiveWindow()) return active;
    CWinApp* host = AfxGetHostApp();
    CWnd* main = host ? host->GetMainWnd() : nullptr;
    if (!main || !main->GetSafeHwnd()) return nullptr;
    return main->m_hWnd;
}

} // namespace

CComServerModule& GetZEVAConfigModule()
{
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
    if (CWinApp* host = AfxGetHostApp(); host && !host->m_strHelpFilePath.IsEmpty())
        return host->m_strHelpFilePath;
    CString path = moduleHelpFile;
    path.Replace("ZEVAConfig.CHM", "ZEVA.chm");
    path.Replace("ZEVAConfig.chm", "ZEVA.chm");
    return path;
}

int ShowConfigMessage(CWnd* owner, const CString& text, UINT style, UINT helpId)
{
    CWnd* parent = owner && owner->GetSafeHwnd() ? owner : CWnd::FromHandle(DefaultOwner());
    CQXMessageBox box(parent, text, kZEVAConfigCaption, style, helpId, 0);
    return static_cast<int>(box.DoModal());
}
