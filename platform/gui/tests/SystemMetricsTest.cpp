/*
 * Checks the settable system tables: metrics, work area and colours, along with the brushes and
 * windows that follow a colour change. The tables are shared by the whole process, so each test
 * resets them before it starts and again at its end.
 */
#include "platform/gui/SystemMetrics.h"

#include <gtest/gtest.h>

#include "platform/core/Messages.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/tests/OffscreenApplication.h"

namespace {

// A global because a window procedure is a plain function and can't capture a test's local
// variable.
int g_colorChanges = 0;

LRESULT CALLBACK CountingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SYSCOLORCHANGE) ++g_colorChanges;
    return DefWindowProc(hwnd, message, wParam, lParam);
}

} // namespace

TEST(SystemMetricsTest, PinnedTablesAreSettable)
{
    QxResetSystemTables();
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 17);
    // An index outside the table yields 0.
    EXPECT_EQ(GetSystemMetrics(-1), 0);
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(240, 240, 240));
    QxSetSystemMetric(SM_CXSCREEN, 800);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    RECT work{};
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
    // Unchanged by the narrower screen set above: the work area is stored apart from the metrics
    // and has its own setter.
    EXPECT_EQ(work.bottom, 984);
    QxSetWorkArea(RECT{0, 0, 800, 760});
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_EQ(work.bottom, 760);
    QxResetSystemTables();
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
}

TEST(SystemMetricsTest, ColourChangeReachesTopLevelsAndBrushes)
{
    QxResetSystemTables();
    WNDCLASS wc{};
    wc.lpfnWndProc = CountingProc;
    wc.lpszClassName = "SysColorCounter";
    RegisterClass(&wc);
    HWND window =
        CreateWindowEx(0, "SysColorCounter", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // The window is message-only, so the test itself names it as the list of top-level windows
    // that SetSysColors should notify.
    QxSetTopLevelWindowSource([window] { return std::vector<HWND>{window}; });
    // Fetched before the change, so the later check shows that a handle already handed out takes
    // on the new colour.
    HBRUSH shared = GetSysColorBrush(COLOR_WINDOW);
    EXPECT_EQ(GetSysColorBrush(COLOR_WINDOW), shared);
    const INT index = COLOR_WINDOW;
    const COLORREF blue = RGB(0, 0, 255);
    // Cleared right before the call, so the count covers this one change and nothing sent while
    // the window was created.
    g_colorChanges = 0;
    ASSERT_TRUE(SetSysColors(1, &index, &blue));
    EXPECT_EQ(g_colorChanges, 1);
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), blue);
    LOGBRUSH lb{};
    GetObject(shared, sizeof(lb), &lb);
    EXPECT_EQ(lb.lbColor, blue); // the shared brush follows
    EXPECT_TRUE(DeleteObject(shared));
    EXPECT_EQ(GetObjectType(shared), static_cast<DWORD>(OBJ_BRUSH)); // never really deleted
    // The source holds the window's handle, so it is removed before the window is destroyed.
    QxSetTopLevelWindowSource({});
    DestroyWindow(window);
    QxResetSystemTables();
}
