// CExplorer: the window that hosts the WebBrowser control for the web browser and forum tools.
// Every call goes to the control by dispatch id; a failing call raises COleDispatchException.
#pragma once

#include "platform/core/Wnd.h"

class CProgressCtrl;
class CZEVAProgMngr;

class CExplorer : public CWnd {
public:
    // The control of the WebBrowser class as a child window; FALSE when it cannot be made.
    BOOL Create(LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id);

    void Navigate(const CString& url);
    void Refresh();
    void Stop();
    BOOL GetBusy();
    CString GetLocationURL();
};

// What the web browser and forum tools share around their browser.
// The browser in an empty pointer over rect of parent (control id IDC_WEB_BROWSER); the pointer
// stays empty when the control cannot be made.
void CreateToolBrowser(CExplorer*& browser, CWnd* parent, const CRect& rect, LPCSTR windowName);
// The browser's window destroyed and the object deleted; the pointer is left empty.
void DestroyToolBrowser(CExplorer*& browser);
// A new window the page asks for: with blocking on and Shift not held down it is cancelled and
// counted in "TotPopupsBlocked". Answers whether it was blocked.
bool BlockPopupWindow(CZEVAProgMngr* progMngr, bool blocking, VARIANT_BOOL* cancel);
void ShowBrowserProgress(CProgressCtrl& bar, LONG progress, LONG progressMax);
// How much the tool's client area grew from the template's client rectangle since it was placed
// over the view area.
CSize ClientGrowth(CWnd& tool, const CRect& templateClient);
