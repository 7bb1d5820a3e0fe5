// Dropped files.
#include "platform/core/Messages.h"
#include "platform/gui/DropFiles.h"

struct QxDropRecord {
    std::vector<CString> files;
    POINT point{};
    BOOL inClient = FALSE;
};

void DragAcceptFiles(HWND hWnd, BOOL fAccept)
{
    if (!::IsWindow(hWnd)) return;
    const auto style = static_cast<DWORD>(::GetWindowLongPtr(hWnd, GWL_EXSTYLE));
    const DWORD updated = fAccept ? (style | WS_EX_ACCEPTFILES) : (style & ~WS_EX_ACCEPTFILES);
    if (updated != style) ::SetWindowLongPtr(hWnd, GWL_EXSTYLE, static_cast<LONG_PTR>(updated));
}

UINT DragQueryFile(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cch)
{
    if (!hDrop) return 0;
    if (iFile == 0xFFFFFFFFu) return static_cast<UINT>(hDrop->files.size());
    if (iFile >= hDrop->files.size()) return 0;
    const CString& path = hDrop->files[iFile];
    const auto length = static_cast<UINT>(path.GetLength());
    if (lpszFile && cch > 0) {
        const UINT n = length < cch - 1 ? length : cch - 1;
        memcpy(lpszFile, static_cast<LPCSTR>(path), n);
        lpszFile[n] = '\0';
    }
    return length;
}

BOOL DragQueryPoint(HDROP hDrop, LPPOINT lppt)
{
    if (!hDrop || !lppt) return FALSE;
    *lppt = hDrop->point;
    return hDrop->inClient;
}

void DragFinish(HDROP hDrop)
{
    delete hDrop;
}

BOOL QxDropFiles(POINT screen, const std::vector<CString>& files)
{
    HWND target = ::WindowFromPoint(screen);
    while (target && !(static_cast<DWORD>(::GetWindowLongPtr(target, GWL_EXSTYLE)) & WS_EX_ACCEPTFILES))
        target = ::GetParent(target);
    if (!target || files.empty()) return FALSE;
    auto* drop = new QxDropRecord{files, screen, FALSE};
    ::ScreenToClient(target, &drop->point);
    RECT client{};
    ::GetClientRect(target, &client);
    drop->inClient = drop->point.x >= 0 && drop->point.y >= 0 && drop->point.x < client.right &&
                     drop->point.y < client.bottom;
    if (!::PostMessage(target, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0)) {
        delete drop;
        return FALSE;
    }
    return TRUE;
}
