// The notification-area record.
#include <algorithm>
#include <mutex>

#include "platform/core/Messages.h"
#include "platform/gui/NotifyIcons.h"

namespace qxtray {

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

void Apply(QxNotifyIconState& state, const NOTIFYICONDATA& data)
{
    if (data.uFlags & NIF_MESSAGE) state.callbackMessage = data.uCallbackMessage;
    if (data.uFlags & NIF_ICON) state.icon = data.hIcon;
    if (data.uFlags & NIF_TIP) state.tip = CString(data.szTip, static_cast<int>(strnlen(data.szTip, sizeof data.szTip)));
}

} // namespace qxtray

BOOL Shell_NotifyIcon(DWORD dwMessage, PNOTIFYICONDATA lpData)
{
    if (!lpData) return FALSE;
    auto& record = qxtray::TheRecord();
    std::lock_guard lock(record.mutex);
    const auto found = std::find_if(record.shown.begin(), record.shown.end(), [&](const QxNotifyIconState& s) {
        return s.window == lpData->hWnd && s.id == lpData->uID;
    });
    switch (dwMessage) {
    case NIM_ADD: {
        if (found != record.shown.end()) return FALSE;
        QxNotifyIconState state;
        state.window = lpData->hWnd;
        state.id = lpData->uID;
        qxtray::Apply(state, *lpData);
        record.shown.push_back(state);
        record.events.push_back({NIM_ADD, state});
        return TRUE;
    }
    case NIM_MODIFY:
        if (found == record.shown.end()) return FALSE;
        qxtray::Apply(*found, *lpData);
        record.events.push_back({NIM_MODIFY, *found});
        return TRUE;
    case NIM_DELETE:
        if (found == record.shown.end()) return FALSE;
        record.events.push_back({NIM_DELETE, *found});
        record.shown.erase(found);
        return TRUE;
    case NIM_SETFOCUS:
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
    if (!callback) return FALSE;
    return ::PostMessage(window, callback, id, mouseMessage);
}
