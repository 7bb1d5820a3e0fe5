/*
 * Answers questions about monitors from a list of screens that is built afresh on each call. A
 * handle is the position in that list plus one, with the primary screen first. MonitorFromWindow
 * reduces to MonitorFromRect, and GetMonitorInfo turns the handle back into a position in a new
 * list, so a handle's meaning follows the current screen order.
 */
#include "platform/gui/Monitors.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/core/Messages.h"
#include "platform/gui/SystemMetrics.h"

namespace {

struct MonitorAreas {
    RECT monitor;
    RECT work;
};

RECT ToRect(const QRect& r)
{
    // Right and bottom are exclusive: x 0 and width 1920 give 1920, where QRect::right() would
    // give 1919.
    return RECT{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
}

// The primary monitor first, as Qt lists the screens.
std::vector<MonitorAreas> Monitors()
{
    std::vector<MonitorAreas> monitors;
    // The cast gives null without an application and also for a plain QCoreApplication; both use
    // the fallback below.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QScreen* primary = QGuiApplication::primaryScreen();
        if (primary) monitors.push_back({ToRect(primary->geometry()), ToRect(primary->availableGeometry())});
        for (QScreen* screen : QGuiApplication::screens())
            if (screen != primary)
                monitors.push_back({ToRect(screen->geometry()), ToRect(screen->availableGeometry())});
    }
    // The list is never empty, so Handle(0) has an entry behind it.
    if (monitors.empty()) {
        RECT work{};
        SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
        monitors.push_back({RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}, work});
    }
    return monitors;
}

HMONITOR Handle(size_t index)
{
    // Adding one keeps the first monitor apart from null, which means none.
    return reinterpret_cast<HMONITOR>(static_cast<std::intptr_t>(index + 1));
}

long long Overlap(const RECT& a, const RECT& b)
{
    const long long w = std::min<long long>(a.right, b.right) - std::max<long long>(a.left, b.left);
    const long long h = std::min<long long>(a.bottom, b.bottom) - std::max<long long>(a.top, b.top);
    // Rectangles that only share an edge do not overlap.
    return w > 0 && h > 0 ? w * h : 0;
}

// How far the rectangle lies outside the area, squared (0 when they touch or overlap).
long long Distance(const RECT& r, const RECT& area)
{
    const long long dx = std::max<long long>({0, area.left - r.right, r.left - area.right});
    const long long dy = std::max<long long>({0, area.top - r.bottom, r.top - area.bottom});
    // The square is enough for comparing: 10 across and 0 down gives 100.
    return dx * dx + dy * dy;
}

} // namespace

HMONITOR MonitorFromRect(LPCRECT rect, DWORD flags)
{
    const std::vector<MonitorAreas> monitors = Monitors();
    if (!rect) return flags == MONITOR_DEFAULTTONULL ? nullptr : Handle(0);
    size_t best = 0;
    long long bestOverlap = 0;
    for (size_t i = 0; i < monitors.size(); ++i) {
        const long long overlap = Overlap(*rect, monitors[i].monitor);
        // On a tie the earlier monitor stays, so the primary wins its ties.
        if (overlap > bestOverlap) {
            best = i;
            bestOverlap = overlap;
        }
    }
    if (bestOverlap > 0) return Handle(best);
    if (flags == MONITOR_DEFAULTTONULL) return nullptr;
    if (flags == MONITOR_DEFAULTTOPRIMARY) return Handle(0);
    // Nothing overlapped, so best is still 0 and the search can start at 1.
    for (size_t i = 1; i < monitors.size(); ++i)
        if (Distance(*rect, monitors[i].monitor) < Distance(*rect, monitors[best].monitor)) best = i;
    return Handle(best);
}

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags)
{
    RECT r{};
    if (!GetWindowRect(hwnd, &r)) return flags == MONITOR_DEFAULTTONULL ? nullptr : Handle(0);
    return MonitorFromRect(&r, flags);
}

BOOL GetMonitorInfo(HMONITOR monitor, LPMONITORINFO info)
{
    if (!info || info->cbSize != sizeof(MONITORINFO)) return FALSE;
    const auto index = reinterpret_cast<std::intptr_t>(monitor) - 1;
    const std::vector<MonitorAreas> monitors = Monitors();
    // Catches the null handle (index -1) and one whose screen has gone.
    if (index < 0 || static_cast<size_t>(index) >= monitors.size()) return FALSE;
    info->rcMonitor = monitors[static_cast<size_t>(index)].monitor;
    info->rcWork = monitors[static_cast<size_t>(index)].work;
    info->dwFlags = index == 0 ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}
