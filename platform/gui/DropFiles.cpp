// Dropped files: from the desktop's drag and drop, or handed in by QxDropFiles.
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "platform/core/Messages.h"
#include "platform/gui/DropFiles.h"
#include "platform/gui/WindowLayer_p.h"

// The object behind an HDROP. QxDropFiles allocates it, the posted WM_DROPFILES carries its
// address, and DragFinish deletes it, so the pointer must not be used after that call.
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
    // Writes the style only when the bit really changes. AcceptingWindow reads this bit to choose
    // the target; setAcceptDrops below only lets Qt deliver drag events to the widget.
    if (updated != style) ::SetWindowLongPtr(hWnd, GWL_EXSTYLE, static_cast<LONG_PTR>(updated));
    // The desktop's drags reach the window's widget (and its children's, which hand them up).
    if (const auto entry = qxwin::Layer().Entry(hWnd); entry && entry->widget)
        entry->widget->setAcceptDrops(fAccept != FALSE);
}

UINT DragQueryFile(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cch)
{
    if (!hDrop) return 0;
    if (iFile == 0xFFFFFFFFu) return static_cast<UINT>(hDrop->files.size());
    if (iFile >= hDrop->files.size()) return 0;
    const CString& path = hDrop->files[iFile];
    const auto length = static_cast<UINT>(path.GetLength());
    if (lpszFile && cch > 0) {
        // One byte is kept for the terminator: with cch 5 and a 10-byte path, 4 bytes and a NUL
        // are written, yet 10 is returned so that the caller can size a buffer.
        const UINT n = length < cch - 1 ? length : cch - 1;
        memcpy(lpszFile, static_cast<LPCSTR>(path), n);
        lpszFile[n] = '\0';
    }
    return length;
}

BOOL DragQueryPoint(HDROP hDrop, LPPOINT lppt)
{
    // The point is filled in even when the answer is FALSE for a drop outside the client area.
    if (!hDrop || !lppt) return FALSE;
    *lppt = hDrop->point;
    return hDrop->inClient;
}

void DragFinish(HDROP hDrop)
{
    delete hDrop;
}

namespace qxdropfiles {

// The window under the point that accepts files, or its nearest ancestor that does.
HWND AcceptingWindow(POINT screen)
{
    HWND target = ::WindowFromPoint(screen);
    // Ends with null when the parent chain runs out, which callers take as "nobody accepts".
    while (target && !(static_cast<DWORD>(::GetWindowLongPtr(target, GWL_EXSTYLE)) & WS_EX_ACCEPTFILES))
        target = ::GetParent(target);
    return target;
}

// The local files a drag carries; other addresses are not files.
std::vector<CString> LocalFiles(const QMimeData* data)
{
    std::vector<CString> files;
    if (!data || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) files.emplace_back(url.toLocalFile().toUtf8().constData());
    return files;
}

// A point of the widget in screen coordinates: the widget covers its window's rectangle.
POINT ScreenPoint(HWND hwnd, const QPointF& local)
{
    RECT r{};
    ::GetWindowRect(hwnd, &r);
    // Fractions are cut off: a window at left 100 and a local x of 12.7 give 112.
    return POINT{r.left + static_cast<LONG>(local.x()), r.top + static_cast<LONG>(local.y())};
}

// Run on enter and again on every move, because the accepting window under the pointer can change
// while the drag stays within one widget.
template <class Event> void Propose(HWND hwnd, Event* e)
{
    if (!LocalFiles(e->mimeData()).empty() && AcceptingWindow(ScreenPoint(hwnd, e->position())))
        e->acceptProposedAction();
    else
        e->ignore();
}

} // namespace qxdropfiles

void qxwin::HwndWidget::dragEnterEvent(QDragEnterEvent* e)
{
    qxdropfiles::Propose(m_hwnd, e);
}

void qxwin::HwndWidget::dragMoveEvent(QDragMoveEvent* e)
{
    qxdropfiles::Propose(m_hwnd, e);
}

void qxwin::HwndWidget::dropEvent(QDropEvent* e)
{
    const std::vector<CString> files = qxdropfiles::LocalFiles(e->mimeData());
    if (!files.empty() && QxDropFiles(qxdropfiles::ScreenPoint(m_hwnd, e->position()), files))
        e->acceptProposedAction();
    else
        e->ignore();
}

BOOL QxDropFiles(POINT screen, const std::vector<CString>& files)
{
    const HWND target = qxdropfiles::AcceptingWindow(screen);
    if (!target || files.empty()) return FALSE;
    // The point starts as screen coordinates and is converted in place just below, relative to the
    // accepting window rather than the one first hit.
    auto* drop = new QxDropRecord{files, screen, FALSE};
    ::ScreenToClient(target, &drop->point);
    RECT client{};
    ::GetClientRect(target, &client);
    // Right and bottom are exclusive: with a client width of 200, x 199 is inside and 200 is not.
    drop->inClient = drop->point.x >= 0 && drop->point.y >= 0 && drop->point.x < client.right &&
                     drop->point.y < client.bottom;
    // A successful post hands the record to the receiver; after a failed one nobody else knows it,
    // so it is deleted here.
    if (!::PostMessage(target, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0)) {
        delete drop;
        return FALSE;
    }
    return TRUE;
}
