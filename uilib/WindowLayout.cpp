/*
 * Places and sizes windows, keeps their placement in the profile, and reads or writes small pieces
 * of control text. The placement functions share one pattern: leave when there is no window, take
 * its rectangle, compute the new one and move it. Stored placements are checked and fitted to a
 * monitor's work area before use. The number readers reduce the text to number characters, convert
 * it as a double and clamp that before making an int. Flashing is the one part with state of its
 * own: a locked table of remaining toggles that a timer callback counts down.
 */
#include "uilib/WindowLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "platform/core/ProcessObject.h"
#include "platform/gui/DC.h"
#include "platform/gui/Monitors.h"
#include "platform/module/Profile.h"
#include "uilib/DCTextMeasure.h"
#include "uilib/InterfaceHelpers.h"

namespace {

// Covers both a null pointer and a CWnd object whose window is not created yet or already
// destroyed.
bool HasWindow(const CWnd* window)
{
    return window && window->GetSafeHwnd();
}

// The child's rectangle in the parent's client coordinates, or in screen coordinates without one.
CRect PlacedRect(CWnd* parent, CWnd* child)
{
    CRect r;
    child->GetWindowRect(&r);
    if (HasWindow(parent)) parent->ScreenToClient(&r);
    return r;
}

void Repaint(CWnd* window)
{
    window->Invalidate(TRUE);
    window->UpdateWindow();
}

// The flashing controls and the toggles each has left; the timers run on the controls' threads.
constexpr UINT_PTR kFlashTimer = 0x464C;
// One record for the process: a control may be flashed from any module.
struct Flashes {
    std::mutex lock;
    std::map<HWND, int> left;
};

Flashes& FlashState()
{
    return qx::ProcessObject<Flashes, "uilib.flashing-controls">();
}

// Counts down first, then acts. With a count of 3 FlashControl toggles at once, the first two
// ticks toggle again, and the third finds 0, stops the timer and leaves the control enabled. A
// window missing from the table also reads as 0 and ends the same way.
void CALLBACK FlashTick(HWND hwnd, UINT, UINT_PTR id, DWORD)
{
    int left = 0;
    {
        // The lock covers the table alone. EnableWindow sends messages synchronously, and a
        // handler that called FlashControl under the lock would block on this same mutex.
        std::lock_guard lock(FlashState().lock);
        const auto it = FlashState().left.find(hwnd);
        if (it != FlashState().left.end() && (left = --it->second) <= 0) FlashState().left.erase(it);
    }
    if (left > 0) {
        ::EnableWindow(hwnd, !::IsWindowEnabled(hwnd));
        return;
    }
    ::KillTimer(hwnd, id);
    ::EnableWindow(hwnd, TRUE);
}

} // namespace

// Flashing a control again while it still flashes restarts the count, and SetTimer with the same
// window and id replaces the running timer, so the two do not add up. A count below 1 just enables
// it.
void FlashControl(CWnd* control, BOOL, int count, UINT pauseMs)
{
    if (!HasWindow(control)) return;
    const HWND hwnd = control->GetSafeHwnd();
    control->SetFocus();
    if (count < 1) {
        control->EnableWindow(TRUE);
        return;
    }
    {
        std::lock_guard lock(FlashState().lock);
        // Windows destroyed while they flashed took their timers with them.
        std::erase_if(FlashState().left, [](const auto& entry) { return !::IsWindow(entry.first); });
        FlashState().left[hwnd] = count;
    }
    control->EnableWindow(!control->IsWindowEnabled());
    ::SetTimer(hwnd, kFlashTimer, pauseMs, &FlashTick);
}

// Needs both windows, since a child is moved in its parent's client coordinates. An axis whose
// flag is off counts as 0, and with nothing to move the window is not touched.
void OffsetChildWindow(CWnd* parent, CWnd* child, int dx, int dy, BOOL useDx, BOOL useDy)
{
    if (!HasWindow(parent) || !HasWindow(child)) return;
    const int mx = useDx ? dx : 0, my = useDy ? dy : 0;
    if (!mx && !my) return;
    CRect r = PlacedRect(parent, child);
    r.OffsetRect(mx, my);
    child->MoveWindow(&r, TRUE);
}

// The parent may be missing here: the rectangle then stays in screen coordinates, which is what a
// top-level window is moved in. The top left corner stays put, and negative amounts shrink the
// window.
void GrowChildWindow(CWnd* parent, CWnd* child, int dw, int dh, BOOL useDw, BOOL useDh)
{
    if (!HasWindow(child)) return;
    const int mw = useDw ? dw : 0, mh = useDh ? dh : 0;
    if (!mw && !mh) return;
    CRect r = PlacedRect(parent, child);
    r.right += mw;
    r.bottom += mh;
    child->MoveWindow(&r, TRUE);
}

void CenterWindowInWorkArea(CWnd* window, BOOL vertical, BOOL horizontal, int dy, int dx)
{
    if (!HasWindow(window) || (!vertical && !horizontal)) return;
    const CSize area = GetScreenSize(TRUE, nullptr);
    CRect r;
    window->GetWindowRect(&r);
    // Example: an area 1040 high, a window 300 high and dy of -20 give 520 - 150 - 20 = 350. An
    // axis that was not asked for keeps its present position.
    const int top = vertical ? area.cy / 2 - r.Height() / 2 + dy : r.top;
    const int left = horizontal ? area.cx / 2 - r.Width() / 2 + dx : r.left;
    window->SetWindowPos(nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Made for the edge and rectangle of WM_SIZING. The edge being dragged gives way and the opposite
// one stays: dragging the left edge to 100 with the right at 180 and a minimum width of 120 sets
// left to 60.
void ClampSizingRect(UINT edge, RECT* rect, int minWidth, int minHeight, int maxWidth, int maxHeight)
{
    if (!rect) return;
    const auto clamp = [](int v, int lo, int hi) {
        // The minimum is tested first, so it wins over a smaller maximum; a maximum of -1 means no
        // limit.
        if (v < lo) return lo;
        return hi != -1 && v > hi ? hi : v;
    };
    const int w = clamp(rect->right - rect->left, minWidth, maxWidth);
    const int h = clamp(rect->bottom - rect->top, minHeight, maxHeight);
    const bool left = edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT;
    const bool right = edge == WMSZ_RIGHT || edge == WMSZ_TOPRIGHT || edge == WMSZ_BOTTOMRIGHT;
    const bool top = edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT;
    const bool bottom = edge == WMSZ_BOTTOM || edge == WMSZ_BOTTOMLEFT || edge == WMSZ_BOTTOMRIGHT;
    if (left) rect->left = rect->right - w;
    if (right) rect->right = rect->left + w;
    if (top) rect->top = rect->bottom - h;
    if (bottom) rect->bottom = rect->top + h;
}

// Fills column by column, with the last column taking the remainder. Seven windows in 800 by 600
// give 2 columns of 400, the first with 3 rows of 200 and the last with 4 rows of 150.
void TileWindowsInGrid(CWnd* const* windows, int count, int left, int top, int right, int bottom,
                       BOOL* tooSmall, int minWidth, int minHeight, int maxWidth, int maxHeight,
                       UINT positionFlags)
{
    if (!windows || count <= 0) return;
    const int width = right - left, height = bottom - top;
    int columns = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(count))));
    int columnWidth = width / columns;
    // Gives up one column at most, and the last one stays, so the divisions below have a divisor
    // of at least 1.
    if (minWidth > 0 && columnWidth < minWidth && columns >= 2) columnWidth = width / --columns;

    int rows = count / columns;
    int rowHeight = height / rows;
    int lastRows = count - (columns - 1) * rows;
    int lastRowHeight = height / lastRows;
    // The last column is the fullest, so it is the first to fall below the minimum. One more row
    // in the other columns relieves it: with a minimum of 160 the seven windows become 4 rows of
    // 150 and 3 rows of 200.
    if (minHeight > 0 && lastRowHeight < minHeight) {
        rowHeight = height / ++rows;
        lastRows = std::max(count - (columns - 1) * rows, 0);
        lastRowHeight = lastRows ? height / lastRows : rowHeight;
    }

    const bool small = (minHeight > 0 ? minHeight : rowHeight) * rows > height ||
                       (minWidth > 0 ? minWidth : columnWidth) * columns > width;
    const bool wasSmall = tooSmall && *tooSmall;
    if (tooSmall) *tooSmall = small;
    // The caller's flag carries over between calls. A grid that does not fit leaves the windows
    // where they are and sets the flag; a call that comes in with it set tiles regardless. Without
    // a flag, a grid that does not fit is not applied.
    if (!wasSmall && small) return;

    int next = 0;
    for (int c = 0; c < columns && next < count; ++c) {
        const bool last = c == columns - 1;
        const int inColumn = last ? lastRows : rows;
        const int step = last ? lastRowHeight : rowHeight;
        const int x = left + c * columnWidth;
        int cellRight = x + columnWidth, cellHeight = step;
        const int w = columnWidth;
        const bool belowMin = minHeight > 0 && step < minHeight;
        const bool aboveMax = maxHeight > 0 && step > maxHeight;
        // The limits change the window's size, not the spacing: with rows 150 apart and a minimum
        // of 160, neighbours overlap by 10.
        if (belowMin || aboveMax) cellHeight = belowMin ? minHeight : maxHeight;
        bool raised = false;
        if (minWidth > 0 && w < minWidth) {
            cellRight = x + minWidth;
            raised = true;
        }
        if (!raised && maxWidth >= 1 && w > maxWidth) cellRight = x + maxWidth;
        int y = top;
        for (int r = 0; r < inColumn && next < count; ++r, ++next, y += step) {
            CWnd* window = windows[next];
            // A missing window still uses up its cell, as the loop header advances both the index
            // and the position.
            if (!HasWindow(window)) continue;
            window->SetWindowPos(nullptr, x, y, cellRight - x, cellHeight, SWP_NOZORDER | positionFlags);
            Repaint(window);
        }
    }
}

namespace {

// The rectangle moved, and shrunk where it is larger, to lie inside the area.
// In 64 bits: a stored rectangle may span the whole range of its coordinates.
RECT FitInside(const RECT& r, const RECT& area)
{
    using W = long long;
    const W w = std::min<W>(W(r.right) - r.left, W(area.right) - area.left);
    const W h = std::min<W>(W(r.bottom) - r.top, W(area.bottom) - area.top);
    // Example: 1800 to 2200 in an area 0 to 1920 moves to 1520 to 1920. The width was cut to the
    // area first, so the upper bound cannot fall below the lower one, as clamp requires.
    const W x = std::clamp<W>(r.left, area.left, area.right - w);
    const W y = std::clamp<W>(r.top, area.top, area.bottom - h);
    return RECT{LONG(x), LONG(y), LONG(x + w), LONG(y + h)};
}

// A stored window rectangle that a window can take: not empty, not turned inside out.
bool UsableRect(const RECT& r)
{
    return r.right > r.left && r.bottom > r.top;
}

// A placement stored whole, whose normal rectangle a window can take.
bool ReadPlacement(LPCSTR section, LPCSTR entry, WINDOWPLACEMENT& placement)
{
    std::vector<BYTE> stored;
    // A stored block of another size is refused, since its fields could not be relied on to line
    // up with this structure.
    if (!GetProfileBinary(section, entry, stored) || stored.size() != sizeof placement) return false;
    std::memcpy(&placement, stored.data(), sizeof placement);
    // Set again after the copy, because SetWindowPlacement checks this field and the stored bytes
    // have just overwritten it.
    placement.length = sizeof placement;
    return UsableRect(placement.rcNormalPosition);
}

// The rectangle inside the work area of the monitor it is on, or nearest to; as it is when no
// monitor answers.
RECT FitInWorkArea(const RECT& r)
{
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfo(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), &info)) return r;
    return FitInside(r, info.rcWork);
}

} // namespace

void KeepWindowInWorkArea(CWnd* window)
{
    // Minimized and maximized windows are left alone: their present rectangle is not the one they
    // return to.
    if (!HasWindow(window) || window->IsIconic() || window->IsZoomed()) return;
    CRect r;
    window->GetWindowRect(&r);
    const CRect fitted(FitInWorkArea(r));
    if (fitted != r)
        window->SetWindowPos(nullptr, fitted.left, fitted.top, fitted.Width(), fitted.Height(),
                             SWP_NOZORDER | SWP_NOACTIVATE);
}

void SaveWindowPlacement(CWnd* window, LPCSTR entry, LPCSTR section)
{
    if (!HasWindow(window)) return;
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    // The placement holds the normal rectangle even while the window is minimized or maximized, so
    // that is what gets stored.
    if (!window->GetWindowPlacement(&placement)) return;
    WriteProfileBinary(section, entry, reinterpret_cast<const BYTE*>(&placement), sizeof placement);
}

// Returns TRUE only when a stored placement was applied; centring the default rectangle still
// returns FALSE, so a caller can tell the two apart.
BOOL RestoreWindowPlacement(CWnd* window, LPCSTR entry, const RECT& defaultRect, LPCSTR section,
                            int showCommand)
{
    if (!HasWindow(window)) return FALSE;
    WINDOWPLACEMENT placement{};
    if (ReadPlacement(section, entry, placement)) {
        // A command from 0 to 11 replaces the stored show state; any other value, such as -1,
        // keeps it.
        if (showCommand >= 0 && showCommand <= 11) placement.showCmd = static_cast<UINT>(showCommand);
        // Stored on another screen, or before the desktop scaled: it comes back where it fits.
        placement.rcNormalPosition = FitInWorkArea(placement.rcNormalPosition);
        if (window->SetWindowPlacement(&placement)) return TRUE;
    }
    CRect r(defaultRect);
    // A default of all zeros means there is no default, and the window stays as it is.
    if (r.IsRectNull()) return FALSE;
    const int screenWidth = GetScreenWidth(), screenHeight = GetScreenHeight();
    r.right = std::min<LONG>(r.right, screenWidth);
    r.bottom = std::min<LONG>(r.bottom, screenHeight);
    // The default supplies a size and not a position: 100, 100, 900, 700 on a 1920 by 1080 screen
    // becomes 800 by 600 at 560, 240.
    const int w = r.Width(), h = r.Height();
    const int x = screenWidth / 2 - w / 2, y = screenHeight / 2 - h / 2;
    // A show command of 0 places the window hidden.
    if (showCommand)
        window->MoveWindow(x, y, w, h, TRUE);
    else
        window->SetWindowPos(nullptr, x, y, w, h, SWP_NOZORDER | SWP_HIDEWINDOW | SWP_NOACTIVATE);
    return FALSE;
}

// Filters in place and returns the remaining length: "1,234.5 mm" becomes "1234.5". The order is
// not checked, so "12-3" stays, and atof reads 12 from it.
int KeepNumberChars(CString& text)
{
    CString kept;
    for (int i = 0; i < text.GetLength(); ++i) {
        const char c = text[i];
        if (c == '-' || c == '.' || (c >= '0' && c <= '9')) kept += c;
    }
    text = kept;
    return text.GetLength();
}

double GetWindowNumber(CWnd* window)
{
    if (!HasWindow(window)) return 0.0;
    CString text;
    window->GetWindowText(text);
    KeepNumberChars(text);
    return std::atof(text);
}

namespace {

// Clamped as a double, so that a long row of digits cannot overflow the conversion.
int TruncatedWithin(double value, int minimum, int maximum)
{
    // The fraction is cut towards zero, so -2.7 becomes -2. The minimum must not exceed the
    // maximum, as clamp requires.
    return static_cast<int>(
        std::clamp(std::trunc(value), static_cast<double>(minimum), static_cast<double>(maximum)));
}

} // namespace

int ReadIntFromEdit(CWnd* window, int minimum, int maximum, int empty)
{
    if (!HasWindow(window)) return empty;
    CString text;
    window->GetWindowText(text);
    // The value for empty is returned as given, without clamping. Text such as "-" is not empty
    // here; it reads as 0 and is then clamped.
    if (KeepNumberChars(text) == 0) return empty;
    return TruncatedWithin(std::atof(text), minimum, maximum);
}

// FALSE means no window or no text at all. Text without a digit, such as "abc", gives TRUE and 0,
// unlike the reader that takes a value for empty.
BOOL ReadFloatFromEdit(CWnd* edit, double* value)
{
    *value = 0.0;
    if (!HasWindow(edit) || ::GetWindowTextLength(edit->GetSafeHwnd()) == 0) return FALSE;
    *value = GetWindowNumber(edit);
    return TRUE;
}

// On FALSE the value is 0 even if that lies outside the range, as the clamp applies to a number
// that was read.
BOOL ReadIntFromEdit(CWnd* edit, int* value, int minimum, int maximum)
{
    *value = 0;
    double number = 0.0;
    if (!ReadFloatFromEdit(edit, &number)) return FALSE;
    *value = TruncatedWithin(number, minimum, maximum);
    return TRUE;
}

void SetCompactedWindowText(CWnd* control, const CString& text, BOOL blank, int width)
{
    if (!HasWindow(control)) return;
    // Measured in a memory DC holding the control's own font.
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    // A control without a font of its own answers null, and the text is then measured in the DC's
    // default font. The font stays the control's property and is not deleted here.
    if (const auto font = reinterpret_cast<HFONT>(control->SendMessage(WM_GETFONT)))
        dc.SelectObject(static_cast<HGDIOBJ>(font));
    CRect outer;
    control->GetWindowRect(&outer);
    control->SetWindowText(
        CompactPathForWindow(outer.Width(), MakeTextWidthFunction(&dc), text, width, 1.0, blank));
}

void AddSpinAcceleration(CSpinButtonCtrl* spin, UINT seconds, UINT increment, BOOL append)
{
    if (!HasWindow(spin)) return;
    UDACCEL steps[5]{};
    // At most 4 existing steps are taken, so the new one fits in the fifth place. Appending to 2
    // writes index 2 and sets 3 steps; without append the new step replaces the whole list.
    // Windows expects the seconds in ascending order, so append in that order.
    const UINT had = std::min(spin->GetAccel(4, steps), 4u);
    const UINT at = append ? had : 0;
    steps[at] = UDACCEL{seconds, increment};
    spin->SetAccel(static_cast<int>(at + 1), steps);
}
