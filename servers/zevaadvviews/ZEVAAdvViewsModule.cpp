/*
 * Gives the server its module object, registration steps, message boxes and strings. The other
 * functions stand alone, except that the message box asks for its owner and the support text
 * builds on the plain string loader.
 */
#include "servers/zevaadvviews/ZEVAAdvViewsModule.h"

#include "foundation/net/SupportAddress.h"
#include "foundation/system/ServerModule.h"
#include "interfaces/IZEVAAdvViews.h"
#include "platform/core/HostApplication.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/Wnd.h"
#include "platform/gui/Dialogs.h"
#include "platform/module/App.h"
#include "servers/zevaadvviews/ZEVAAdvViews.h"

namespace {

const ComClassEntry kZEVAAdvViewsClasses[] = {
    {&CLSID_ZEVAAdvViews, kZEVAAdvViewsProgID, kZEVAAdvViewsVersionIndependentProgID, "ZEVAAdvViews Class",
     "Both", &CreateComObject<CZEVAAdvViews>, &LIBID_ZEVAADVVIEWSCOMLib},
};

// LoadString cuts longer texts to 1023 characters plus the terminator.
constexpr int kStringBuffer = 1024;

} // namespace

CComServerModule& GetZEVAAdvViewsModule()
{
    // Built on the first call, so it is ready whenever a caller needs it during start-up.
    static CComServerModule module(kZEVAAdvViewsClasses, kZEVAAdvViewsVersion, kZEVAAdvViewsNiceName);
    return module;
}

HRESULT RegisterZEVAAdvViewsExtras()
{
    const HRESULT appId = RegisterServerAppId(APPID_ZEVAAdvViewsCOM, kZEVAAdvViewsAppIdName,
                                              kZEVAAdvViewsModuleFile, kZEVAAdvViewsClasses);
    // Runs even if the AppID step failed. A type library failure is reported first, else the AppID
    // result is returned.
    const HRESULT typeLib =
        RegisterTypeLibKey(LIBID_ZEVAADVVIEWSCOMLib, kZEVAAdvViewsTypeLibVersion, kZEVAAdvViewsTypeLibName);
    return FAILED(typeLib) ? typeLib : appId;
}

HRESULT UnregisterZEVAAdvViewsExtras()
{
    const HRESULT appId = UnregisterServerAppId(APPID_ZEVAAdvViewsCOM, kZEVAAdvViewsModuleFile);
    // Both removals are attempted, with the same order of reporting as in registration.
    const HRESULT typeLib = UnregisterTypeLibKey(LIBID_ZEVAADVVIEWSCOMLib);
    return FAILED(typeLib) ? typeLib : appId;
}

DWORD ReadZEVAAdvViewsDebugMode()
{
    return ReadServerDebugMode("ZEVAAdvViews");
}

CString ZEVAAdvViewsHelpFilePath(const CString& moduleHelpFile)
{
    CString path = moduleHelpFile;
    // A path without that name comes back unchanged.
    path.Replace("ZEVAAdvViews.CHM", "ZEVA.chm");
    return path;
}

HWND AdvViewsMessageBoxOwner()
{
    if (const HWND active = GetActiveWindow()) return active;
    const auto* host = static_cast<const CWinApp*>(QxGetHostApplication());
    const CWnd* main = host ? host->m_pMainWnd : nullptr;
    // GetLastActivePopup answers the main window itself when it has no pop-up. With no usable main
    // window the box has no owner.
    return main && IsWindow(main->m_hWnd) ? GetLastActivePopup(main->m_hWnd) : nullptr;
}

int ShowAdvViewsMessage(LPCSTR text, UINT type)
{
    return QxMessageBox(AdvViewsMessageBoxOwner(), text ? text : "", kZEVAAdvViewsCaption, type);
}

CString LoadAdvViewsString(UINT id)
{
    char buffer[kStringBuffer] = {};
    const int n = ::LoadString(AfxFindResourceHandle(), id, buffer, sizeof buffer);
    return n > 0 ? CString(buffer, n) : CString();
}

CString LoadAdvViewsSupportString(UINT id)
{
    CString text = LoadAdvViewsString(id);
    const int at = text.Find("%s");
    if (at < 0) return text;
    const CString address = GetSupportAddress();
    if (!address.IsEmpty()) {
        text.Replace("%s", address);
        return text;
    }
    // Cuts out the line holding the first "%s". In "A\nMail %s\nB" start is 2 and end is 9, which
    // leaves "A\nB".
    const int start = text.Left(at).ReverseFind('\n') + 1;
    const int end = text.Find('\n', at);
    // When it is the last line, the newline before it goes too: "A\nMail %s" becomes "A". A text
    // of that one line becomes empty.
    return end < 0 ? text.Left(start > 0 ? start - 1 : 0) : text.Left(start) + text.Mid(end + 1);
}

BOOL IsAdvViewsServerId(DWORD view)
{
    const WORD group = LOWORD(view), index = HIWORD(view);
    // Index 0, the folder, is not a view and is refused.
    if (group == kAnalysisGroup) return index >= 1 && index <= kLastAnalysisItem;
    return group == kTradeSystemGroup && index == kTradeSystemGraphItem;
}
