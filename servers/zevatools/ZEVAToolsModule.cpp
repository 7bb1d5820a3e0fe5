#include "servers/zevatools/ZEVAToolsModule.h"

#include "foundation/system/ServerModule.h"
#include "interfaces/IZEVATools.h"
#include "platform/core/Messages.h"
#include "platform/module/App.h"
#include "servers/zevatools/host/ZEVATools.h"
#include "uilib/QXMessageBox.h"

namespace {

const ComClassEntry kZEVAToolsClasses[] = {
    {&CLSID_ZEVATools, kZEVAToolsProgID, kZEVAToolsVersionIndependentProgID, "ZEVATools Class", "Both",
     &CreateComObject<CZEVATools>, &LIBID_ZEVATOOLSCOMLib},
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

CComServerModule& GetZEVAToolsModule()
{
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
    if (CWinApp* host = AfxGetHostApp(); host && !host->m_strHelpFilePath.IsEmpty())
        return host->m_strHelpFilePath;
    CString path = moduleHelpFile;
    path.Replace("ZEVATools.CHM", "ZEVA.chm");
    path.Replace("ZEVATools.chm", "ZEVA.chm");
    return path;
}

int ShowToolsMessage(CWnd* owner, const CString& text, UINT style, UINT helpId)
{
    CWnd* parent = owner && owner->GetSafeHwnd() ? owner : CWnd::FromHandle(DefaultOwner());
    CQXMessageBox box(parent, text, kZEVAToolsCaption, style, helpId, 0);
    return static_cast<int>(box.DoModal());
}
