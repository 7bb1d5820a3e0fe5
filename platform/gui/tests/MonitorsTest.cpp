// The monitors are the real screens in the windows' coordinates, whatever the pinned metrics say.
#include "platform/gui/Monitors.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include "platform/gui/SystemMetrics.h"

namespace {

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

RECT ToRect(const QRect& r)
{
    return RECT{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
}

TEST(Monitors, ThePrimaryMonitorIsTheScreenNotTheMetricsTable)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    // The table's desktop is larger than the offscreen screen.
    ASSERT_GT(GetSystemMetrics(SM_CXSCREEN), screen->geometry().width());
    const RECT onScreen{10, 10, 50, 50};
    const HMONITOR monitor = MonitorFromRect(&onScreen, MONITOR_DEFAULTTONULL);
    ASSERT_NE(monitor, nullptr);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetMonitorInfo(monitor, &info));
    EXPECT_TRUE(SameRect(info.rcMonitor, ToRect(screen->geometry())));
    EXPECT_TRUE(SameRect(info.rcWork, ToRect(screen->availableGeometry())));
    EXPECT_EQ(info.dwFlags, static_cast<DWORD>(MONITORINFOF_PRIMARY));

    MONITORINFO wrongSize{};
    wrongSize.cbSize = sizeof wrongSize - 1;
    EXPECT_FALSE(GetMonitorInfo(monitor, &wrongSize));
    EXPECT_FALSE(GetMonitorInfo(nullptr, &info));
}

TEST(Monitors, ARectangleOffEveryScreenGetsWhatTheFlagsAsk)
{
    const QRect g = QGuiApplication::primaryScreen()->geometry();
    const RECT far{g.right() + 5000, g.bottom() + 5000, g.right() + 5100, g.bottom() + 5100};
    EXPECT_EQ(MonitorFromRect(&far, MONITOR_DEFAULTTONULL), nullptr);
    const RECT onScreen{10, 10, 50, 50};
    const HMONITOR primary = MonitorFromRect(&onScreen, MONITOR_DEFAULTTONULL);
    EXPECT_EQ(MonitorFromRect(&far, MONITOR_DEFAULTTOPRIMARY), primary);
    EXPECT_EQ(MonitorFromRect(&far, MONITOR_DEFAULTTONEAREST), primary);
}

} // namespace
