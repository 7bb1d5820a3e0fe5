/*
 * Wraps the WebBrowser control's automation calls in plain methods and adds the helpers that the
 * browser tools share for creating, destroying and sizing it, for showing progress and for
 * blocking popups. CreateToolBrowser and DestroyToolBrowser belong together: they own the object
 * behind the caller's pointer, and an empty pointer means there is no browser.
 */
#include "servers/zevatools/web/Explorer.h"

#include "foundation/base/SafeArray.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "interfaces/IWebBrowser.h"
#include "platform/gui/CommonControlObjects.h"
#include "platform/gui/DispatchMap.h"
#include "servers/zevatools/ZEVAToolsResource.h"

BOOL CExplorer::Create(LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateControl(CLSID_WebBrowser, windowName, style, rect, parent, id);
}

void CExplorer::Navigate(const CString& url)
{
    // Flags, target frame, post data and headers are left out.
    CComVariant none;
    none.vt = VT_ERROR;
    none.scode = DISP_E_PARAMNOTFOUND;
    InvokeHelper(DISPID_WEBBROWSER_Navigate, DISPATCH_METHOD, VT_EMPTY, nullptr,
                 VTS_BSTR VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT, url.GetString(), &none, &none,
                 &none, &none);
}

void CExplorer::Refresh()
{
    InvokeHelper(DISPID_WEBBROWSER_Refresh, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_NONE);
}

void CExplorer::Stop()
{
    InvokeHelper(DISPID_WEBBROWSER_Stop, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_NONE);
}

BOOL CExplorer::GetBusy()
{
    BOOL busy = FALSE;
    GetProperty(DISPID_WEBBROWSER_Busy, VT_BOOL, &busy);
    return busy;
}

CString CExplorer::GetLocationURL()
{
    BSTR url = nullptr;
    GetProperty(DISPID_WEBBROWSER_LocationURL, VT_BSTR, &url);
    CString text(url ? url : "");
    // The property hands over ownership of the string, so it is freed once copied; SysFreeString
    // accepts null.
    SysFreeString(url);
    return text;
}

void CreateToolBrowser(CExplorer*& browser, CWnd* parent, const CRect& rect, LPCSTR windowName)
{
    if (!SafeNew(browser)) return;
    // A browser object without its control is of no use, so it is deleted again and callers need
    // to test only the pointer.
    if (!browser->Create(windowName, WS_CHILD | WS_VISIBLE, rect, parent, IDC_WEB_BROWSER))
        SafeDelete(browser);
}

void DestroyToolBrowser(CExplorer*& browser)
{
    // The window goes first, while the object that handles its messages still exists.
    if (browser && browser->GetSafeHwnd()) browser->DestroyWindow();
    SafeDelete(browser);
}

bool BlockPopupWindow(CZEVAProgMngr* progMngr, bool blocking, VARIANT_BOOL* cancel)
{
    // The high bit of GetKeyState means the key is down, so Shift lets a single popup through
    // without changing the setting.
    if (!blocking || (GetKeyState(VK_SHIFT) & 0x8000)) return false;
    if (cancel) *cancel = VARIANT_TRUE;
    if (progMngr) progMngr->SetTotPopupsBlocked(progMngr->m_nTotPopupsBlocked + 1);
    return true;
}

void ShowBrowserProgress(CProgressCtrl& bar, LONG progress, LONG progressMax)
{
    if (!bar.GetSafeHwnd()) return;
    // The range comes before the position, since a progress bar limits the position to its current
    // range.
    bar.SetRange32(0, progressMax);
    bar.SetPos(progress);
}

CSize ClientGrowth(CWnd& tool, const CRect& templateClient)
{
    CRect now;
    tool.GetClientRect(&now);
    // Negative when the tool is now smaller than its template: 380 against 400 wide gives -20.
    return CSize(now.Width() - templateClient.Width(), now.Height() - templateClient.Height());
}
