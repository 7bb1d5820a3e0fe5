#include "servers/zevaviews/ZEVAViewsModule.h"

#include "foundation/system/ServerModule.h"
#include "interfaces/IZEVAViews.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/Messages.h"
#include "platform/gui/Dialogs.h"
#include "platform/module/App.h"
#include "servers/zevaviews/ZEVAViews.h"

namespace {

// The class key is written afresh: nothing an earlier registration left below it stays. No
// threading model is written.
const ComClassEntry kZEVAViewsClasses[] = {
    {&CLSID_ZEVAViews, kZEVAViewsProgID, kZEVAViewsVersionIndependentProgID, "ZEVAViews Class", nullptr,
     &CreateComObject<CZEVAViews>, &LIBID_ZEVAVIEWSCOMLib, true},
};

constexpr int kStringBuffer = 1024;

} // namespace

CComServerModule& GetZEVAViewsModule()
{
    static CComServerModule module(kZEVAViewsClasses, kZEVAViewsVersion, kZEVAViewsNiceName);
    return module;
}

HRESULT RegisterZEVAViewsTypeLib()
{
    return RegisterTypeLibKey(LIBID_ZEVAVIEWSCOMLib, kZEVAViewsTypeLibVersion, kZEVAViewsTypeLibName);
}

HRESULT UnregisterZEVAViewsTypeLib()
{
    return UnregisterTypeLibKey(LIBID_ZEVAVIEWSCOMLib);
}

DWORD ReadZEVAViewsDebugMode()
{
    return ReadServerDebugMode("ZEVAViews");
}

void StartZEVAViewsModule()
{
    StartServerModule();
}

CString ZEVAViewsHelpFilePath(const CString& moduleHelpFile)
{
    CString path = moduleHelpFile;
    path.Replace("ZEVAViews.CHM", "ZEVA.chm");
    return path;
}

int ShowViewsMessage(const CString& text, UINT type)
{
    return QxMessageBox(::GetActiveWindow(), text, kZEVAViewsCaption, type);
}

CString LoadViewsString(UINT id)
{
    char buffer[kStringBuffer] = {};
    const int n = ::LoadString(AfxFindResourceHandle(), id, buffer, sizeof buffer);
    return n > 0 ? CString(buffer, n) : CString();
}

BOOL IsViewsServerId(DWORD view)
{
    const WORD group = LOWORD(view), index = HIWORD(view);
    if (group == 1 || group == 2) return index >= 1 && index <= 4;
    if (group == 5) return index == 1 || index == 2;
    return FALSE;
}
