// The notification-area record, and the desktop's tray icons behind it where the desktop has a
// notification area (offscreen there is none: the record is all there is).
#include <QApplication>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QThread>

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/core/Messages.h"
#include "platform/gui/DC.h"
#include "platform/gui/ImageList.h"
#include "platform/gui/NotifyIcons.h"

namespace qxtray {

// The mutex guards both lists. The first holds the icons as they are now, the second each accepted
// add, change and removal, and it grows until QxClearNotifyIconEvents empties it.
struct Record {
    std::mutex mutex;
    std::vector<QxNotifyIconState> shown;
    std::vector<QxNotifyIconEvent> events;
};

Record& TheRecord()
{
    static Record record;
    return record;
}

// Only the fields named in uFlags are taken over, so a NIM_MODIFY with NIF_TIP alone leaves the
// icon and callback message as they were. The tip's length is bounded by its array, since a full
// array need not end in a terminator.
void Apply(QxNotifyIconState& state, const NOTIFYICONDATA& data)
{
    if (data.uFlags & NIF_MESSAGE) state.callbackMessage = data.uCallbackMessage;
    if (data.uFlags & NIF_ICON) state.icon = data.hIcon;
    if (data.uFlags & NIF_TIP)
        state.tip = CString(data.szTip, static_cast<int>(strnlen(data.szTip, sizeof data.szTip)));
}

// ---- the desktop's icons (GUI thread) ----

// The icon's pixels; the parts its mask leaves out are transparent.
QIcon IconOf(HICON icon)
{
    constexpr int kSize = 16;
    // The icon is drawn over this key colour. Pixels that still have it afterwards become fully
    // transparent (0), while qRgb makes the others opaque.
    constexpr COLORREF kKey = RGB(255, 0, 255);
    if (!icon) return {};
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateBitmap(kSize, kSize, 1, 32, nullptr);
    CBitmap* old = dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, kSize, kSize, kKey);
    DrawIconEx(dc.GetSafeHdc(), 0, 0, icon, kSize, kSize, 0, nullptr, DI_NORMAL);
    QImage image(kSize, kSize, QImage::Format_ARGB32);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const COLORREF c = dc.GetPixel(x, y);
            image.setPixel(x, y, c == kKey ? 0u : qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
        }
    }
    // The bitmap is destroyed before the DC, as locals go in reverse order, so it must be
    // deselected first.
    dc.SelectObject(old);
    return QIcon(QPixmap::fromImage(image));
}

// A click on the desktop's icon as the mouse messages the icon's window expects.
std::vector<UINT> MouseMessages(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Trigger: return {WM_LBUTTONDOWN, WM_LBUTTONUP};
    case QSystemTrayIcon::DoubleClick: return {WM_LBUTTONDBLCLK};
    case QSystemTrayIcon::Context: return {WM_RBUTTONDOWN, WM_RBUTTONUP};
    case QSystemTrayIcon::MiddleClick: return {WM_MBUTTONDOWN, WM_MBUTTONUP};
    // Other reasons give an empty list, and nothing is posted for them.
    default: return {};
    }
}

std::map<std::pair<HWND, UINT>, QPointer<QSystemTrayIcon>>& DesktopIcons()
{
    // Used without a lock, because only the GUI thread comes here. QPointer turns null if Qt
    // deletes an icon together with its parent, so an entry cannot dangle.
    static std::map<std::pair<HWND, UINT>, QPointer<QSystemTrayIcon>> icons;
    return icons;
}

void ShowOnDesktop(DWORD message, const QxNotifyIconState& state, const CString& infoTitle,
                   const CString& info)
{
    auto& icons = DesktopIcons();
    const auto key = std::make_pair(state.window, state.id);
    // Looking up a new key creates a null entry, which the code below fills or erases.
    QPointer<QSystemTrayIcon>& icon = icons[key];
    if (message == NIM_DELETE) {
        // The pointer may be null, which delete accepts. Erasing the entry ends the life of the
        // `icon` reference, so nothing may follow but the return.
        delete icon.data();
        icons.erase(key);
        return;
    }
    // This also serves NIM_MODIFY: an icon added while the desktop had no notification area is
    // created at its next change.
    if (!icon) {
        icon = new QSystemTrayIcon(qApp);
        // The handler outlives this call, so it captures copies of the window and id instead of
        // the state.
        const HWND window = state.window;
        const UINT id = state.id;
        QObject::connect(icon, &QSystemTrayIcon::activated,
                         [window, id](QSystemTrayIcon::ActivationReason reason) {
                             for (const UINT mouse : MouseMessages(reason))
                                 QxNotifyIconMouse(window, id, mouse);
                         });
    }
    icon->setIcon(IconOf(state.icon));
    icon->setToolTip(QString::fromUtf8(static_cast<LPCSTR>(state.tip)));
    icon->show();
    if (!info.IsEmpty())
        icon->showMessage(QString::fromUtf8(static_cast<LPCSTR>(infoTitle)),
                          QString::fromUtf8(static_cast<LPCSTR>(info)));
}

// Mirrors an accepted change to the desktop, on the GUI thread, when the desktop has a notification area.
void Mirror(DWORD message, const QxNotifyIconState& state, const NOTIFYICONDATA& data)
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    // Returning here leaves the record as the only trace of the change; Shell_NotifyIcon still
    // succeeds.
    if (!app || !QSystemTrayIcon::isSystemTrayAvailable()) return;
    CString infoTitle, info;
    // The texts are copied now because the caller's structure may be gone when a queued call runs.
    if (data.uFlags & NIF_INFO) {
        info = CString(data.szInfo, static_cast<int>(strnlen(data.szInfo, sizeof data.szInfo)));
        infoTitle =
            CString(data.szInfoTitle, static_cast<int>(strnlen(data.szInfoTitle, sizeof data.szInfoTitle)));
    }
    // The state is captured by value, so the desktop gets it as it was at this change, even if the
    // record has moved on.
    const auto show = [message, state, infoTitle, info] { ShowOnDesktop(message, state, infoTitle, info); };
    // Another thread queues the work and does not wait. It holds the record's mutex at this point,
    // and waiting for a GUI thread that wants the same mutex would lock both up.
    if (QThread::currentThread() == app->thread())
        show();
    else
        QMetaObject::invokeMethod(app, show, Qt::QueuedConnection);
}

} // namespace qxtray

BOOL Shell_NotifyIcon(DWORD dwMessage, PNOTIFYICONDATA lpData)
{
    if (!lpData) return FALSE;
    auto& record = qxtray::TheRecord();
    // Held through Mirror as well, so changes are handed to the desktop in the order in which they
    // are recorded.
    std::lock_guard lock(record.mutex);
    const auto found =
        std::find_if(record.shown.begin(), record.shown.end(), [&](const QxNotifyIconState& s) {
            return s.window == lpData->hWnd && s.id == lpData->uID;
        });
    switch (dwMessage) {
    case NIM_ADD: {
        // Window and id together identify an icon; adding the same pair twice fails and leaves the
        // first untouched.
        if (found != record.shown.end()) return FALSE;
        QxNotifyIconState state;
        state.window = lpData->hWnd;
        state.id = lpData->uID;
        qxtray::Apply(state, *lpData);
        record.shown.push_back(state);
        record.events.push_back({NIM_ADD, state});
        qxtray::Mirror(NIM_ADD, state, *lpData);
        return TRUE;
    }
    case NIM_MODIFY:
        if (found == record.shown.end()) return FALSE;
        qxtray::Apply(*found, *lpData);
        // The event stores a copy of the state after the change.
        record.events.push_back({NIM_MODIFY, *found});
        qxtray::Mirror(NIM_MODIFY, *found, *lpData);
        return TRUE;
    case NIM_DELETE:
        if (found == record.shown.end()) return FALSE;
        record.events.push_back({NIM_DELETE, *found});
        qxtray::Mirror(NIM_DELETE, *found, *lpData);
        // The erase comes last because it invalidates `found`, which the event and the mirror
        // still read.
        record.shown.erase(found);
        return TRUE;
    case NIM_SETFOCUS:
    // These two only report whether the icon exists; they change nothing and leave no event.
    case NIM_SETVERSION: return found != record.shown.end();
    default: return FALSE;
    }
}

std::vector<QxNotifyIconState> QxNotifyIcons()
{
    auto& record = qxtray::TheRecord();
    std::lock_guard lock(record.mutex);
    return record.shown;
}

std::vector<QxNotifyIconEvent> QxNotifyIconEvents()
{
    auto& record = qxtray::TheRecord();
    std::lock_guard lock(record.mutex);
    return record.events;
}

void QxClearNotifyIconEvents()
{
    auto& record = qxtray::TheRecord();
    std::lock_guard lock(record.mutex);
    record.events.clear();
}

// Clicks on the desktop's icons arrive here, one call for each mouse message. The callback is read
// under the lock and the message posted after its release.
BOOL QxNotifyIconMouse(HWND window, UINT id, UINT mouseMessage)
{
    UINT callback = 0;
    {
        auto& record = qxtray::TheRecord();
        std::lock_guard lock(record.mutex);
        for (const auto& s : record.shown) {
            if (s.window == window && s.id == id) callback = s.callbackMessage;
        }
    }
    // Zero means either that there is no such icon or that it never named a callback message.
    if (!callback) return FALSE;
    // The window gets the icon's id in wParam and the mouse message in lParam.
    return ::PostMessage(window, callback, id, mouseMessage);
}
