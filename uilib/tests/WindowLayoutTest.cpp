/*
 * Tests free functions that size and place windows, keep their placement in the profile, and read
 * or change what controls show. Most tests create real windows through the fixture, which owns
 * them, and compare rectangles with sums based on a fixed screen of 1024 x 768. The placement test
 * works on a registry store and module state of its own. The flash test moves a replaced timer
 * clock forward instead of waiting.
 */
#include "uilib/WindowLayout.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/core/Registry.h"
#include "platform/core/tests/TempRegistry.h"
#include "platform/gui/Controls.h"
#include "platform/gui/DC.h"
#include "platform/gui/Monitors.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/TextOutHook.h"
#include "platform/module/ModuleState.h"
#include "platform/module/Profile.h"

namespace {

// RECT is a plain structure without a comparison operator; a CRect can be passed as well.
bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Top-level windows the test owns, destroyed with it, on a 1024 x 768 screen.
class WindowLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        QxSetSystemMetric(SM_CXSCREEN, 1024);
        QxSetSystemMetric(SM_CYSCREEN, 768);
        // The work area is 30 lower than the screen, so a centred window shows which one was used:
        // the middle is at 369 in the work area and at 384 on the screen.
        QxSetWorkArea(RECT{0, 0, 1024, 738});
    }
    void TearDown() override
    {
        // Destroying a parent takes its children along, and a test may destroy a window itself, so
        // some objects no longer have a handle by the time the loop reaches them.
        for (auto& w : m_windows)
            if (w->GetSafeHwnd()) w->DestroyWindow();
        QxResetSystemTables();
    }
    // Takes edges and passes on position and size. With a parent the style argument is not used:
    // the window becomes a visible child, and the rectangle counts in the parent's client area.
    // The fixture keeps the object, and the returned pointer stays valid while the vector grows,
    // since the vector holds only pointers.
    CWnd* Window(const RECT& r, CWnd* parent = nullptr, DWORD style = WS_POPUP | WS_VISIBLE)
    {
        auto w = std::make_unique<CWnd>();
        EXPECT_TRUE(w->CreateEx(0, nullptr, "", parent ? (WS_CHILD | WS_VISIBLE) : style, r.left, r.top,
                                r.right - r.left, r.bottom - r.top, parent ? parent->m_hWnd : nullptr,
                                nullptr));
        m_windows.push_back(std::move(w));
        return m_windows.back().get();
    }
    static CRect ScreenRect(CWnd* w)
    {
        CRect r;
        w->GetWindowRect(&r);
        return r;
    }
    // Child windows are moved in their parent's client coordinates, while GetWindowRect answers
    // screen coordinates, so the rectangle is converted before it is compared.
    static CRect ClientRectIn(CWnd* parent, CWnd* child)
    {
        CRect r = ScreenRect(child);
        parent->ScreenToClient(&r);
        return r;
    }
    std::vector<std::unique_ptr<CWnd>> m_windows;
};

} // namespace

TEST(ClampSizingRect, MovesTheDraggedEdgeOnly)
{
    // A 50 x 40 rectangle dragged below a minimum of 80 x 60.
    const RECT start{100, 100, 150, 140};
    // The side opposite the dragged edge stays put: a left drag gives 150 - 80 = 70, a top drag
    // 140 - 60 = 80. A direction the edge does not control keeps its size even below the minimum,
    // so WMSZ_LEFT leaves the height at 40. The values 0 and 9 are no sizing edges and change
    // nothing.
    const struct {
        UINT edge;
        RECT want;
    } cases[] = {
        {WMSZ_LEFT, {70, 100, 150, 140}},
        {WMSZ_RIGHT, {100, 100, 180, 140}},
        {WMSZ_TOP, {100, 80, 150, 140}},
        {WMSZ_TOPLEFT, {70, 80, 150, 140}},
        {WMSZ_TOPRIGHT, {100, 80, 180, 140}},
        {WMSZ_BOTTOM, {100, 100, 150, 160}},
        {WMSZ_BOTTOMLEFT, {70, 100, 150, 160}},
        {WMSZ_BOTTOMRIGHT, {100, 100, 180, 160}},
        {0, start},
        {9, start},
    };
    for (const auto& c : cases) {
        RECT r = start;
        ClampSizingRect(c.edge, &r, 80, 60, -1, -1);
        EXPECT_TRUE(SameRect(r, c.want))
            << "edge " << c.edge << ": " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
    // The maximum lowers a size above it; -1 sets no maximum.
    RECT big{0, 0, 300, 300};
    // The bottom right corner is dragged, so the top left one stays while 300 x 300 shrinks to 200
    // x 100.
    ClampSizingRect(WMSZ_BOTTOMRIGHT, &big, 10, 10, 200, 100);
    EXPECT_TRUE(SameRect(big, RECT{0, 0, 200, 100}));
    RECT unlimited{0, 0, 300, 300};
    ClampSizingRect(WMSZ_TOPLEFT, &unlimited, 10, 10, -1, -1);
    EXPECT_TRUE(SameRect(unlimited, RECT{0, 0, 300, 300}));
}

TEST_F(WindowLayout, TilingFillsColumnsTheLastTakingTheRest)
{
    // Windows fill a column from top to bottom before the next one starts. Three windows share one
    // column with rows of 100. Five make two columns: the first holds two rows of 150, and the
    // last takes the remaining three, at 100 each.
    const struct {
        int count;
        std::vector<RECT> want; // screen rectangles over (0, 0, 400, 300)
    } cases[] = {
        {1, {{0, 0, 400, 300}}},
        {3, {{0, 0, 400, 100}, {0, 100, 400, 200}, {0, 200, 400, 300}}},
        {5,
         {{0, 0, 200, 150},
          {0, 150, 200, 300},
          {200, 0, 400, 100},
          {200, 100, 400, 200},
          {200, 200, 400, 300}}},
    };
    for (const auto& c : cases) {
        std::vector<CWnd*> windows;
        for (int i = 0; i < c.count; ++i)
            windows.push_back(Window(RECT{500, 500, 510, 510}));
        // The flag is read as well as written, so it needs a defined value before the call.
        BOOL tooSmall = FALSE;
        TileWindowsInGrid(windows.data(), c.count, 0, 0, 400, 300, &tooSmall, 0, 0, 0, 0, 0);
        EXPECT_FALSE(tooSmall);
        for (int i = 0; i < c.count; ++i) {
            const CRect r = ScreenRect(windows[i]);
            EXPECT_TRUE(SameRect(r, c.want[i])) << c.count << " windows, window " << i << ": " << r.left
                                                << "," << r.top << "," << r.right << "," << r.bottom;
        }
    }
}

TEST_F(WindowLayout, TilingBelowTheMinimumWaitsOneRoundThenUsesTheMinimumHeight)
{
    std::vector<CWnd*> windows;
    for (int i = 0; i < 5; ++i)
        windows.push_back(Window(RECT{500, 500, 510, 510}));
    // A minimum height of 200 gives every column three rows of 100: too small.
    BOOL tooSmall = FALSE;
    TileWindowsInGrid(windows.data(), 5, 0, 0, 400, 300, &tooSmall, 0, 200, 0, 0, 0);
    // Passed in as FALSE, the flag comes back TRUE and the windows stay where they were. Passed in
    // as TRUE, as in the next call, it lets them be placed in spite of the lack of room.
    EXPECT_TRUE(tooSmall);
    EXPECT_TRUE(SameRect(ScreenRect(windows[0]), RECT{500, 500, 510, 510})); // not moved this time
    // Already too small: the cells take the minimum height, stepping by the row height.
    TileWindowsInGrid(windows.data(), 5, 0, 0, 400, 300, &tooSmall, 0, 200, 0, 0, 0);
    EXPECT_TRUE(tooSmall);
    EXPECT_TRUE(SameRect(ScreenRect(windows[0]), RECT{0, 0, 200, 200}));
    // The cells are 200 high but step by 300 / 3 = 100, so they overlap: window 2 starts at 2 *
    // 100 and ends at 400, beyond the area's 300.
    EXPECT_TRUE(SameRect(ScreenRect(windows[2]), RECT{0, 200, 200, 400}));
    // The last column steps by its own 150 and also raises its cells to the minimum.
    EXPECT_TRUE(SameRect(ScreenRect(windows[3]), RECT{200, 0, 400, 200}));
    EXPECT_TRUE(SameRect(ScreenRect(windows[4]), RECT{200, 150, 400, 350}));
}

TEST_F(WindowLayout, ChildMovesAndGrowsInItsParentsClientCoordinates)
{
    CWnd* parent = Window(RECT{50, 60, 350, 360});
    CWnd* child = Window(RECT{10, 20, 50, 50}, parent);
    // Both distances are passed each time, and the two flags choose which of them apply. Here only
    // x moves, from 10 to 15, and the 7 is ignored.
    OffsetChildWindow(parent, child, 5, 7, TRUE, FALSE);
    EXPECT_TRUE(SameRect(ClientRectIn(parent, child), RECT{15, 20, 55, 50}));
    OffsetChildWindow(parent, child, 5, 7, FALSE, TRUE);
    EXPECT_TRUE(SameRect(ClientRectIn(parent, child), RECT{15, 27, 55, 57}));
    // Growing moves only the right and bottom edges: 55 + 10 = 65 and 57 + 6 = 63.
    GrowChildWindow(parent, child, 10, 6, TRUE, TRUE);
    EXPECT_TRUE(SameRect(ClientRectIn(parent, child), RECT{15, 27, 65, 63}));
    GrowChildWindow(parent, child, 10, 6, FALSE, TRUE);
    EXPECT_TRUE(SameRect(ClientRectIn(parent, child), RECT{15, 27, 65, 69}));
    // Without a parent the window keeps its top-left corner on the screen.
    GrowChildWindow(nullptr, parent, 20, 0, TRUE, FALSE);
    EXPECT_TRUE(SameRect(ScreenRect(parent), RECT{50, 60, 370, 360}));
    // A window object without a window is left alone.
    CWnd none;
    GrowChildWindow(parent, &none, 1, 1, TRUE, TRUE);
    OffsetChildWindow(parent, &none, 1, 1, TRUE, TRUE);
}

TEST_F(WindowLayout, CentresInTheWorkArea)
{
    CWnd* w = Window(RECT{10, 20, 210, 120});
    // The first flag centres vertically and the second horizontally, and the offsets follow the
    // same order. The direction not chosen keeps its position, here 10 to 210.
    CenterWindowInWorkArea(w, TRUE, FALSE, 4, 0);
    EXPECT_TRUE(SameRect(ScreenRect(w), RECT{10, 323, 210, 423})); // 738 / 2 - 50 + 4
    CenterWindowInWorkArea(w, FALSE, TRUE, 0, -2);
    EXPECT_TRUE(SameRect(ScreenRect(w), RECT{410, 323, 610, 423})); // 1024 / 2 - 100 - 2
}

TEST_F(WindowLayout, PlacementIsRestoredOnlyFromA44ByteValue)
{
    TempRegistry store;
    AFX_MODULE_STATE module;
    // The module's names and the registry key decide where profile values go. This state is made
    // current until the end of the test, so it has to be in place before the key is set and the
    // first placement is saved.
    module.m_strModuleName = "ZEVA";
    module.m_strAppName = "ZEVA";
    AFX_MANAGE_STATE(&module);
    SetRegistryKey("Quarvex Tech");

    CWnd* w = Window(RECT{30, 40, 230, 140}, nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    SaveWindowPlacement(w, "Main", "Windows");
    std::vector<BYTE> stored;
    ASSERT_TRUE(GetProfileBinary("Windows", "Main", stored));
    // That is the size of WINDOWPLACEMENT: three 4-byte numbers, two points of 8 bytes and a
    // rectangle of 16.
    EXPECT_EQ(stored.size(), 44u);
    // Moved and shrunk first, so the old rectangle can come back only from the stored value.
    w->MoveWindow(0, 0, 50, 50, TRUE);
    EXPECT_TRUE(RestoreWindowPlacement(w, "Main", RECT{0, 0, 400, 300}, "Windows", -1));
    EXPECT_TRUE(SameRect(ScreenRect(w), RECT{30, 40, 230, 140}));

    // A 40-byte value is not a placement: the default size is centred on the screen instead.
    ASSERT_TRUE(WriteProfileBinary("Windows", "Short", stored.data(), 40));
    // FALSE says that no stored placement was used, not that the window was left alone: a usable
    // default still moves it.
    EXPECT_FALSE(RestoreWindowPlacement(w, "Short", RECT{0, 0, 400, 300}, "Windows", SW_SHOW));
    // Centred on the whole screen, not the work area: (1024 - 400) / 2 = 312 and (768 - 300) / 2 =
    // 234.
    EXPECT_TRUE(SameRect(ScreenRect(w), RECT{312, 234, 712, 534}));
    // The default is clamped to the screen before it is centred.
    EXPECT_FALSE(RestoreWindowPlacement(w, "Missing", RECT{0, 0, 2000, 300}, "Windows", SW_SHOW));
    // The width of 2000 is cut to 1024, which leaves no room at the sides, so the left edge is 0.
    EXPECT_TRUE(SameRect(ScreenRect(w), RECT{0, 234, 1024, 534}));
    // No placement and no default: nothing moves.
    EXPECT_FALSE(RestoreWindowPlacement(w, "Missing", RECT{0, 0, 0, 0}, "Windows", SW_SHOW));
    EXPECT_TRUE(SameRect(ScreenRect(w), RECT{0, 234, 1024, 534}));
    // A normal rectangle turned inside out is no placement; one spanning every coordinate, or far
    // off the screen, is fitted into the work area of its nearest monitor.
    WINDOWPLACEMENT odd{};
    // Starts from the valid stored bytes and changes just the normal rectangle, so the outcome
    // depends on that alone.
    std::memcpy(&odd, stored.data(), sizeof odd);
    // The left edge at 200 lies beyond the right one at 100. The size is still 44 bytes, so the
    // length check alone would let it through.
    odd.rcNormalPosition = RECT{200, 100, 100, 300};
    ASSERT_TRUE(WriteProfileBinary("Windows", "Odd", reinterpret_cast<const BYTE*>(&odd), sizeof odd));
    EXPECT_FALSE(RestoreWindowPlacement(w, "Odd", RECT{0, 0, 400, 300}, "Windows", SW_SHOWNORMAL));
    EXPECT_TRUE(SameRect(ScreenRect(w), RECT{312, 234, 712, 534}));
    // The first rectangle is wider than an int can hold, so subtracting its edges as ints would
    // overflow. The second has an ordinary size of 200 x 150 but lies near the top of the range.
    for (const RECT normal :
         {RECT{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, RECT{INT_MAX - 300, 0, INT_MAX - 100, 150}}) {
        odd.rcNormalPosition = normal;
        ASSERT_TRUE(WriteProfileBinary("Windows", "Odd", reinterpret_cast<const BYTE*>(&odd), sizeof odd));
        EXPECT_TRUE(RestoreWindowPlacement(w, "Odd", RECT{0, 0, 400, 300}, "Windows", SW_SHOWNORMAL));
        MONITORINFO info{};
        info.cbSize = sizeof info;
        // The monitor is looked up after the restore, from where the window now stands, and the
        // window must lie within that monitor's work area.
        ASSERT_TRUE(GetMonitorInfo(MonitorFromWindow(w->GetSafeHwnd(), MONITOR_DEFAULTTONEAREST), &info));
        const CRect got = ScreenRect(w);
        EXPECT_FALSE(got.IsRectEmpty());
        EXPECT_TRUE(got.left >= info.rcWork.left && got.top >= info.rcWork.top &&
                    got.right <= info.rcWork.right && got.bottom <= info.rcWork.bottom)
            << got.left << "," << got.top << "," << got.right << "," << got.bottom;
    }
    // A show command of 0 places it hidden.
    EXPECT_FALSE(RestoreWindowPlacement(w, "Missing", RECT{0, 0, 400, 300}, "Windows", 0));
    EXPECT_FALSE(w->IsWindowVisible());
    // Hiding does not skip the placement: the window has its centred default rectangle when it is
    // shown later.
    EXPECT_TRUE(SameRect(ScreenRect(w), RECT{312, 234, 712, 534}));
}

TEST(KeepNumberChars, KeepsSignPointAndDigits)
{
    // The filter looks at single characters and not at their meaning. It drops the currency sign,
    // the commas and the blanks, but keeps the minus in the middle of "7 - 3".
    const struct {
        const char* text;
        const char* kept;
        double number;
    } cases[] = {
        {"$1,234.50", "1234.50", 1234.5},
        {"-12.5%", "-12.5", -12.5},
        {"abc", "", 0.0},
        {"", "", 0.0},
        {"7 - 3", "7-3", 7.0},
    };
    for (const auto& c : cases) {
        CString s(c.text);
        // The string is changed in place, and the result is the number of characters left, 0 if
        // none qualify.
        EXPECT_EQ(KeepNumberChars(s), static_cast<int>(std::strlen(c.kept))) << c.text;
        EXPECT_STREQ(s, c.kept);
    }
}

TEST_F(WindowLayout, WindowNumberReadsTheTextAsANumber)
{
    CWnd* w = Window(RECT{0, 0, 10, 10});
    // Text without a number gives 0.0, just like an edit that holds a real zero, so the caller
    // cannot tell the two apart.
    for (const auto& [text, number] : {std::pair{"$1,234.50", 1234.5}, {"-12.5%", -12.5}, {"abc", 0.0}}) {
        w->SetWindowText(text);
        EXPECT_DOUBLE_EQ(GetWindowNumber(w), number) << text;
    }
    CWnd none;
    EXPECT_EQ(GetWindowNumber(&none), 0.0);
}

TEST_F(WindowLayout, EditsReadAsFloatsAndClampedInts)
{
    // Only the empty edit counts as not read; "abc" is read as 0. Trailing letters end the number,
    // so "12abc" gives 12. The whole number drops the fraction, 7.9 becoming 7, and is then held
    // to its limits: -5 gives -1, and the twenty nines, far beyond an int, give 9999999.
    const struct {
        const char* text;
        BOOL read;
        double number;
        int whole; // within -1 .. 9999999
    } cases[] = {
        {"$12,500.50", TRUE, 12500.5, 12500},
        {"", FALSE, 0.0, 0},
        {"12abc", TRUE, 12.0, 12},
        {"12345678", TRUE, 12345678.0, 9999999},
        {"-5", TRUE, -5.0, -1},
        {"99999999999999999999", TRUE, 1e20, 9999999},
        {"abc", TRUE, 0.0, 0},
        {"7.9", TRUE, 7.9, 7},
    };
    CWnd* w = Window(RECT{0, 0, 10, 10});
    for (const auto& c : cases) {
        w->SetWindowText(c.text);
        // Both start at -3, which no row expects, so the checks prove that the functions write a
        // result even when they answer FALSE.
        double number = -3.0;
        int whole = -3;
        EXPECT_EQ(ReadFloatFromEdit(w, &number), c.read) << c.text;
        EXPECT_DOUBLE_EQ(number, c.number) << c.text;
        EXPECT_EQ(ReadIntFromEdit(w, &whole, -1, 9999999), c.read) << c.text;
        EXPECT_EQ(whole, c.whole) << c.text;
    }
    CWnd none;
    double number = -3.0;
    int whole = -3;
    EXPECT_FALSE(ReadFloatFromEdit(&none, &number));
    EXPECT_FALSE(ReadIntFromEdit(&none, &whole, -1, 10));
    // A failed read sets the outputs to zero, so a caller that wants to keep an earlier value has
    // to check the return value first.
    EXPECT_EQ(number, 0.0);
    EXPECT_EQ(whole, 0);
    // The form with a value for an edit without a number keeps answering it.
    w->SetWindowText("abc");
    // This form takes the limits first and the fallback last. "abc" gives the fallback of 1, where
    // the form with a pointer reads a 0.
    EXPECT_EQ(ReadIntFromEdit(w, -1, 9999999, 1), 1);
    w->SetWindowText("-5");
    // A number outside the limits is still a number, so it is raised to the lower limit of -1 and
    // the fallback stays out of it.
    EXPECT_EQ(ReadIntFromEdit(w, -1, 9999999, 1), -1);
}

TEST_F(WindowLayout, SpinAccelerationIsAppendedOrReplaces)
{
    CWnd* parent = Window(RECT{0, 0, 100, 100});
    CSpinButtonCtrl spin;
    ASSERT_TRUE(spin.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 16, 30), parent, 100));
    // Each step is a number of seconds and the increment that applies from then on. The new step
    // for 4 seconds has to come behind the one for 2.
    UDACCEL two[2] = {{0, 1}, {2, 5}};
    spin.SetAccel(2, two);
    AddSpinAcceleration(&spin, 4, 20, TRUE);
    UDACCEL got[8]{};
    ASSERT_EQ(spin.GetAccel(8, got), 3u);
    EXPECT_EQ(got[1].nSec, 2u);
    EXPECT_EQ(got[2].nSec, 4u);
    EXPECT_EQ(got[2].nInc, 20u);
    // With four or more steps the new one comes fifth.
    UDACCEL six[6] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}};
    spin.SetAccel(6, six);
    AddSpinAcceleration(&spin, 9, 90, TRUE);
    // The first four of the six steps stay, the new one takes the fifth place, and the old steps
    // for 4 and 5 seconds are gone.
    ASSERT_EQ(spin.GetAccel(8, got), 5u);
    EXPECT_EQ(got[3].nSec, 3u);
    EXPECT_EQ(got[4].nSec, 9u);
    EXPECT_EQ(got[4].nInc, 90u);
    // Without append the step becomes the only one.
    AddSpinAcceleration(&spin, 1, 7, FALSE);
    ASSERT_EQ(spin.GetAccel(8, got), 1u);
    EXPECT_EQ(got[0].nSec, 1u);
    EXPECT_EQ(got[0].nInc, 7u);
    spin.DestroyWindow();
}

TEST_F(WindowLayout, CompactedTextFitsTheWidthInTheControlsFont)
{
    CWnd* parent = Window(RECT{0, 0, 400, 100});
    CStatic label;
    ASSERT_TRUE(label.Create("", WS_CHILD | WS_VISIBLE | SS_LEFT, CRect(0, 0, 300, 20), parent, 10));
    CFont font;
    ASSERT_TRUE(font.CreatePointFont(80, "MS Sans Serif"));
    // Set before the text is shortened, because the width has to be measured in the font the label
    // will draw with.
    label.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font.m_hObject), TRUE);
    const CString path = "/home/someone/Documents/Portfolios/Long Term Holdings/Retirement/growth.nnp";
    constexpr int kWidth = 150;
    for (BOOL blank : {FALSE, TRUE}) {
        SCOPED_TRACE(blank);
        SetCompactedWindowText(&label, path, blank, kWidth);
        CString shown;
        label.GetWindowText(shown);
        EXPECT_NE(shown.Find("..."), -1);
        EXPECT_EQ(shown.Left(1) == " ", blank == TRUE);
        // The cut is made further left: the file name and the slash before it, 11 characters, stay
        // whole.
        EXPECT_EQ(shown.Right(11), CString("/growth.nnp"));
        // What the label draws is the shortened text, and it lands within the width.
        std::vector<QxTextOutRecord> drawn;
        QxSetTextOutHook([&drawn](const QxTextOutRecord& r) { drawn.push_back(r); });
        label.Invalidate();
        label.UpdateWindow();
        // The hook holds a reference to the vector, which ends with this pass of the loop, so it
        // is removed as soon as the label has painted.
        QxSetTextOutHook({});
        ASSERT_FALSE(drawn.empty());
        CString drawnText = drawn.back().text;
        EXPECT_EQ(drawnText.Trim(), CString(shown).Trim());
        EXPECT_LE(drawn.back().bounds.right - drawn.back().bounds.left, kWidth);
    }
    // A short path stays whole.
    SetCompactedWindowText(&label, "/tmp/a.nnp", TRUE, kWidth);
    CString shown;
    label.GetWindowText(shown);
    // The leading blank is added even where nothing had to be shortened.
    EXPECT_EQ(shown, CString(" /tmp/a.nnp"));
}

namespace {

// The time seen by the timers. It stands still until FlashStates moves it, so a timer falls due
// exactly when the test says. It is a global because the clock is passed as a plain function
// without data.
ULONGLONG g_flashNow = 5000;
ULONGLONG FlashClock()
{
    return g_flashNow;
}

// The enabled states of the window over the ticks of the flash, the first taken at once.
std::vector<BOOL> FlashStates(CWnd* w, int ticks, UINT pauseMs)
{
    // Taken before any time passes, so the first entry shows the toggle that FlashControl makes
    // itself. The result has one entry more than there are ticks.
    std::vector<BOOL> states{w->IsWindowEnabled()};
    for (int i = 0; i < ticks; ++i) {
        // The clock moves by one full pause before the messages are pumped; without that no timer
        // would be due.
        g_flashNow += pauseMs;
        PumpUntilIdle();
        states.push_back(w->IsWindowEnabled());
    }
    return states;
}

} // namespace

TEST_F(WindowLayout, FlashTogglesTheControlFromItsOwnTimersAndLeavesItEnabled)
{
    // Replaced before the first flash starts its timer, so the whole flash runs on the test's
    // clock.
    QxSetTimerClockForTesting(&FlashClock);
    CWnd* parent = Window(RECT{0, 0, 200, 100});
    CWnd* control = Window(RECT{10, 10, 60, 30}, parent);
    FlashControl(control, TRUE, 4, 120);
    // Nothing waited: the first toggle is made, the rest come from the timer.
    EXPECT_EQ(FlashStates(control, 6, 120), (std::vector<BOOL>{FALSE, TRUE, FALSE, TRUE, TRUE, TRUE, TRUE}));

    // An odd count still ends enabled, and a disabled control is enabled at the end.
    control->EnableWindow(FALSE);
    FlashControl(control, FALSE, 3, 50);
    // From disabled, three toggles give TRUE, FALSE, TRUE. The two ticks after that change
    // nothing, which shows that the flashing has stopped.
    EXPECT_EQ(FlashStates(control, 4, 50), (std::vector<BOOL>{TRUE, FALSE, TRUE, TRUE, TRUE}));

    // A control destroyed while it flashes takes its timer along; another one flashes on.
    FlashControl(control, FALSE, 10, 50);
    // Nine of the ten toggles are still to come at this point. The pumping for the next control
    // would run into them if the timer outlived its window.
    control->DestroyWindow();
    CWnd* next = Window(RECT{10, 40, 60, 60}, parent);
    FlashControl(next, FALSE, 2, 50);
    EXPECT_EQ(FlashStates(next, 3, 50), (std::vector<BOOL>{FALSE, TRUE, TRUE, TRUE}));
    // Tests that run later in the same process would otherwise be left with a clock that stands
    // still.
    QxSetTimerClockForTesting(nullptr);
}
