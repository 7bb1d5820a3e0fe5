/*
 * Picks an owner window for a server's message box and the path of the help file to open; both
 * look up the host program and cope when there is none.
 */
#include "uilib/ServerMessages.h"

#include "platform/core/Messages.h"
#include "platform/module/App.h"
#include "uilib/QXMessageBox.h"

namespace {

HWND DefaultOwner()
{
    if (const HWND active = ::GetActiveWindow()) return active;
    CWinApp* host = AfxGetHostApp();
    CWnd* main = host ? host->GetMainWnd() : nullptr;
    if (!main || !main->GetSafeHwnd()) return nullptr;
    return main->m_hWnd;
}

} // namespace

int ShowServerMessage(CWnd* owner, const CString& text, LPCSTR caption, UINT style, UINT helpId)
{
    CWnd* parent = owner && owner->GetSafeHwnd() ? owner : CWnd::FromHandle(DefaultOwner());
    CQXMessageBox box(parent, text, caption, style, helpId, 0);
    return static_cast<int>(box.DoModal());
}

CString ServerHelpFilePath(const CString& moduleHelpFile, LPCSTR moduleName)
{
    if (CWinApp* host = AfxGetHostApp(); host && !host->m_strHelpFilePath.IsEmpty())
        return host->m_strHelpFilePath;
    CString path = moduleHelpFile;
    // Replace is case-sensitive, so both spellings are tried: for module "Abc", "Abc.CHM" and
    // "Abc.chm" are renamed but "Abc.Chm" stays as it is.
    for (const char* extension : {".CHM", ".chm"})
        path.Replace(CString(moduleName) + extension, "ZEVA.chm");
    return path;
}
