// The up-down control ("msctls_updown32") and the progress bar ("msctls_progress32").
//
// Up-down: two arrows that step a position within a range (the up arrow towards the upper end, also
// when that end is the smaller number). A held arrow repeats, its step growing with the time held as
// the acceleration table says. Every step asks the parent first (UDN_DELTAPOS may refuse), then
// reports the new position with WM_VSCROLL/WM_HSCROLL (SB_THUMBPOSITION, then SB_ENDSCROLL on
// release). With UDS_WRAP a step past one end goes to the other. A buddy edit shows the position
// (UDS_SETBUDDYINT) and is where the position is read back from.
#include <cstdlib>
#include <vector>

#include "platform/gui/CommonControls_p.h"

namespace qxcc {
namespace ud {

// Two window procedures, one per control, each keep their values in a State looked up by window
// handle and forgotten at WM_NCDESTROY. In the up-down control a press, a timer tick and an arrow
// key all lead to Step, which takes in the buddy's text, asks the parent, moves the position and
// writes the buddy again; Release ends a press. The progress bar takes no input: messages change
// its State, and Paint derives the filled length from position and range.
constexpr UINT_PTR kRepeatTimer = 1;
constexpr UINT kFirstRepeatMs = 400;
// WM_TIMER sets the same timer id again with this interval, which replaces the first, longer one.
// A held arrow therefore steps at about 0, 400, 500 and 600 ms.
constexpr UINT kRepeatMs = 100;

struct State {
    // lower may be the larger number, so range checks take the min and max of the two. With
    // UDS_SETBUDDYINT the buddy's text can be newer than pos until Step or UDM_GETPOS reads it.
    int lower = 0, upper = 100, pos = 0;
    int base = 10;
    HWND buddy = nullptr;
    // Seconds held and the step from then on: 1 at once, 5 after two seconds, 20 after five.
    // Entries must ascend by nSec, because StepNow lets the last match win.
    std::vector<UDACCEL> accels{{0, 1}, {2, 5}, {5, 20}};
    int held = 0; // +1 the up arrow, -1 the down arrow
    ULONGLONG heldSince = 0;
};

TStates<State>& States()
{
    // Allocated once and never deleted, so no destructor runs at program exit while a window may
    // still need its state.
    static auto* s = new TStates<State>;
    return *s;
}

bool Horizontal(HWND hwnd)
{
    return (StyleOf(hwnd) & UDS_HORZ) != 0;
}

// The up (increasing) and down arrows: top and bottom halves, or right and left with UDS_HORZ.
RECT ArrowRect(HWND hwnd, int which)
{
    RECT r{};
    GetClientRect(hwnd, &r);
    if (Horizontal(hwnd)) {
        const int mid = r.right / 2;
        return which > 0 ? RECT{mid, 0, r.right, r.bottom} : RECT{0, 0, mid, r.bottom};
    }
    // Both halves meet at mid, and PtInRect leaves out the bottom edge, so no row belongs to both.
    // With a height of 21, mid is 10: up has rows 0 to 9, down rows 10 to 20.
    const int mid = r.bottom / 2;
    return which > 0 ? RECT{0, 0, r.right, mid} : RECT{0, mid, r.right, r.bottom};
}

std::string Format(HWND hwnd, const State& s, int value)
{
    // Hexadecimal shows the low 16 bits with at least four digits: 255 becomes 0x00FF.
    if (s.base == 16) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "0x%04X", static_cast<unsigned>(value) & 0xFFFFu);
        return buffer;
    }
    // Widened before abs, since the magnitude of the smallest int does not fit an int.
    std::string digits = std::to_string(std::abs(static_cast<long long>(value)));
    // Commas go in from the right, so the positions still to come stay valid: 1234567 gets one at
    // 4, then at 1, giving 1,234,567. Three digits or fewer get none.
    if (!(StyleOf(hwnd) & UDS_NOTHOUSANDS))
        for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
            digits.insert(static_cast<size_t>(i), ",");
    return value < 0 ? "-" + digits : digits;
}

// The buddy's number, when it holds one within the range.
bool ReadBuddy(HWND hwnd, const State& s, int* value)
{
    // *value is written only on success, so callers preset it with their fallback.
    if (!s.buddy || !(StyleOf(hwnd) & UDS_SETBUDDYINT)) return false;
    std::string text = WindowTextOf(s.buddy);
    // Takes out the thousands separators Format puts in; strtol would stop at the first one.
    text.erase(std::remove(text.begin(), text.end(), ','), text.end());
    if (text.empty()) return false;
    char* end = nullptr;
    // With base 16 strtol accepts the 0x prefix that Format writes.
    const long v = std::strtol(text.c_str(), &end, s.base == 16 ? 16 : 10);
    if (!end || *end != '\0') return false;
    // Compared as a long, before the cast: where long is wider than int, 4294967301 is rejected
    // here and not narrowed to 5.
    if (v < std::min(s.lower, s.upper) || v > std::max(s.lower, s.upper)) return false;
    *value = static_cast<int>(v);
    return true;
}

void ShowInBuddy(HWND hwnd, const State& s)
{
    if (s.buddy && (StyleOf(hwnd) & UDS_SETBUDDYINT)) SetWindowText(s.buddy, Format(hwnd, s, s.pos).c_str());
}

int Clamp(const State& s, int v)
{
    // std::clamp requires its low bound not to exceed its high one, which a range such as 100 to 0
    // would break without min and max.
    return std::clamp(v, std::min(s.lower, s.upper), std::max(s.lower, s.upper));
}

// The step for an arrow held since the press: the last table entry whose time has come.
int StepNow(const State& s)
{
    const ULONGLONG heldMs = QxTimerTickCount() - s.heldSince;
    // The first entry's step holds even before its own time has come, and an empty table steps by
    // 1. With the default table, 2500 ms held passes the 2 s entry but not the 5 s one, so the
    // step is 5.
    UINT inc = s.accels.empty() ? 1 : s.accels.front().nInc;
    for (const UDACCEL& a : s.accels)
        if (static_cast<ULONGLONG>(a.nSec) * 1000 <= heldMs) inc = a.nInc;
    return static_cast<int>(inc);
}

void Step(HWND hwnd, State& s, int direction)
{
    int current = s.pos;
    // Text typed into the buddy counts as the starting point, and is kept even if the parent then
    // refuses the step. When it cannot be read, the stored position is used.
    if (ReadBuddy(hwnd, s, &current)) s.pos = current;
    // The last factor turns the direction for a reversed range: with lower 100 and upper 0, the up
    // arrow takes 50 to 49.
    const int delta = StepNow(s) * direction * (s.upper >= s.lower ? 1 : -1);
    NMUPDOWN nm{};
    nm.iPos = current;
    nm.iDelta = delta;
    // iDelta is read again after this call, so the parent may also change the step. A refusal
    // sends no scroll message and leaves the buddy's text alone.
    if (Notify(hwnd, nm.hdr, UDN_DELTAPOS)) return; // the parent refused
    const int lo = std::min(s.lower, s.upper), hi = std::max(s.lower, s.upper);
    // Summed in 64 bits, because UDM_SETRANGE32 allows ends close to the limits of int.
    long long next = static_cast<long long>(current) + nm.iDelta;
    // Wrapping lands on the other end itself and carries no remainder: in 0 to 100, 98 plus 5
    // gives 0 with UDS_WRAP and 100 without.
    if (next > hi) next = (StyleOf(hwnd) & UDS_WRAP) ? lo : hi;
    if (next < lo) next = (StyleOf(hwnd) & UDS_WRAP) ? hi : lo;
    s.pos = static_cast<int>(next);
    // The buddy is updated before the parent hears of the step, so a handler that reads the
    // position back finds the new one.
    ShowInBuddy(hwnd, s);
    const UINT message = Horizontal(hwnd) ? WM_HSCROLL : WM_VSCROLL;
    // The message carries only the low 16 bits of the position: 70000 arrives as 4464.
    // UDM_GETPOS32 returns the whole value.
    SendMessage(GetParent(hwnd), message, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(s.pos)),
                reinterpret_cast<LPARAM>(hwnd));
}

void Release(HWND hwnd, State& s)
{
    if (!s.held) return;
    // Cleared before the capture is released: that brings WM_CAPTURECHANGED back into Release,
    // which must find nothing held or the parent would get SB_ENDSCROLL twice.
    s.held = 0;
    KillTimer(hwnd, kRepeatTimer);
    if (GetCapture() == hwnd) ReleaseCapture();
    InvalidateRect(hwnd, nullptr, FALSE);
    const UINT message = Horizontal(hwnd) ? WM_HSCROLL : WM_VSCROLL;
    SendMessage(GetParent(hwnd), message, MAKEWPARAM(SB_ENDSCROLL, static_cast<WORD>(s.pos)),
                reinterpret_cast<LPARAM>(hwnd));
}

// Aligns the control with its buddy: beside it, the buddy made narrower by the control's width.
void Attach(HWND hwnd, State& s)
{
    const DWORD style = StyleOf(hwnd);
    // Without an alignment style the buddy is still remembered, but neither window is moved.
    if (!s.buddy || !(style & (UDS_ALIGNLEFT | UDS_ALIGNRIGHT))) return;
    RECT b{}, me{};
    GetWindowRect(s.buddy, &b);
    GetWindowRect(hwnd, &me);
    const HWND parent = GetParent(hwnd);
    // GetWindowRect gives screen coordinates, while SetWindowPos places a child in its parent's
    // client coordinates.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&b), 2);
    const int w = WidthOf(me);
    if (style & UDS_ALIGNRIGHT) {
        // Together the two fill the buddy's former rectangle: a buddy from 10 to 110 and a control
        // 16 wide end up at 10 to 94 and 94 to 110.
        SetWindowPos(s.buddy, nullptr, b.left, b.top, WidthOf(b) - w, HeightOf(b), SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowPos(hwnd, nullptr, b.right - w, b.top, w, HeightOf(b), SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        SetWindowPos(s.buddy, nullptr, b.left + w, b.top, WidthOf(b) - w, HeightOf(b), SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowPos(hwnd, nullptr, b.left, b.top, w, HeightOf(b), SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void Paint(HWND hwnd, HDC dc, const State& s)
{
    const bool enabled = IsWindowEnabled(hwnd) != FALSE;
    for (const int which : {1, -1}) {
        const RECT r = ArrowRect(hwnd, which);
        RaisedFace(dc, r, s.held == which);
        RECT glyph = r;
        if (s.held == which) OffsetRect(&glyph, 1, 1);
        Triangle(dc, glyph, which > 0 ? !Horizontal(hwnd) : Horizontal(hwnd), Horizontal(hwnd),
                 GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    }
}

LRESULT CALLBACK UpDownProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Handled before the state is fetched, so nothing below touches it once it is forgotten.
    if (message == WM_NCDESTROY) {
        States().Forget(hwnd);
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    const auto state = States().Get(hwnd);
    State& s = *state;
    const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
    case WM_CREATE:
        if (StyleOf(hwnd) & UDS_AUTOBUDDY) {
            // The buddy is the window before this one in the dialog order.
            s.buddy = GetWindow(hwnd, GW_HWNDNEXT);
            Attach(hwnd, s);
        }
        return 0;
    case WM_PAINT:
    case WM_PRINTCLIENT: PaintInto(hwnd, wParam, [&](HDC dc) { Paint(hwnd, dc, s); }); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN:
    // The class has CS_DBLCLKS, so the second of two quick presses arrives as this message and
    // must step too.
    case WM_LBUTTONDBLCLK: {
        if (!IsWindowEnabled(hwnd)) return 0;
        const RECT up = ArrowRect(hwnd, 1);
        s.held = PtInRect(&up, pt) ? 1 : -1;
        // Set before Step, because StepNow measures the held time from here.
        s.heldSince = QxTimerTickCount();
        if (s.buddy) SetFocus(s.buddy);
        // With the capture, the button's release arrives here even when the pointer has left the
        // control.
        SetCapture(hwnd);
        InvalidateRect(hwnd, nullptr, FALSE);
        Step(hwnd, s, s.held);
        SetTimer(hwnd, kRepeatTimer, kFirstRepeatMs, nullptr);
        return 0;
    }
    case WM_TIMER:
        if (wParam == kRepeatTimer && s.held) {
            SetTimer(hwnd, kRepeatTimer, kRepeatMs, nullptr);
            Step(hwnd, s, s.held);
        }
        return 0;
    case WM_LBUTTONUP: Release(hwnd, s); return 0;
    case WM_CAPTURECHANGED:
        // lParam is the window gaining the capture. Losing it to another window ends the press as
        // a release does, otherwise the repeat would go on.
        if (reinterpret_cast<HWND>(lParam) != hwnd) Release(hwnd, s);
        return 0;
    case WM_KEYDOWN:
        if ((StyleOf(hwnd) & UDS_ARROWKEYS) && (wParam == VK_UP || wParam == VK_DOWN)) {
            // Restarted at every key message, so an auto-repeating key does not accelerate as a
            // held arrow does.
            s.heldSince = QxTimerTickCount();
            Step(hwnd, s, wParam == VK_UP ? 1 : -1);
        }
        return 0;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, FALSE); return 0;
    case UDM_SETRANGE:
        // The upper end is in the low word, the reverse of PBM_SETRANGE. Both are signed 16-bit
        // values, so 0xFFFF means -1.
        s.upper = static_cast<short>(LOWORD(lParam));
        s.lower = static_cast<short>(HIWORD(lParam));
        s.pos = Clamp(s, s.pos);
        return 0;
    case UDM_GETRANGE: return MAKELONG(static_cast<WORD>(s.upper), static_cast<WORD>(s.lower));
    case UDM_SETRANGE32:
        s.lower = static_cast<int>(wParam);
        s.upper = static_cast<int>(lParam);
        s.pos = Clamp(s, s.pos);
        return 0;
    case UDM_GETRANGE32:
        if (wParam) *reinterpret_cast<int*>(wParam) = s.lower;
        if (lParam) *reinterpret_cast<int*>(lParam) = s.upper;
        return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
        const int previous = s.pos;
        s.pos = Clamp(s, message == UDM_SETPOS ? static_cast<short>(LOWORD(lParam)) : static_cast<int>(lParam));
        ShowInBuddy(hwnd, s);
        return previous;
    }
    case UDM_GETPOS:
    case UDM_GETPOS32: {
        // The buddy is read back; a buddy without a number in range is an error.
        int value = s.pos;
        bool error = false;
        if (s.buddy && (StyleOf(hwnd) & UDS_SETBUDDYINT)) {
            // On an error s.pos keeps the last known position, which is returned along with the
            // error mark.
            error = !ReadBuddy(hwnd, s, &value);
            if (!error) s.pos = value;
        }
        if (message == UDM_GETPOS32) {
            if (lParam) *reinterpret_cast<BOOL*>(lParam) = error;
            return s.pos;
        }
        return MAKELONG(static_cast<WORD>(s.pos), error ? 1 : 0);
    }
    case UDM_SETBUDDY: {
        const HWND previous = s.buddy;
        s.buddy = reinterpret_cast<HWND>(wParam);
        Attach(hwnd, s);
        return reinterpret_cast<LRESULT>(previous);
    }
    case UDM_GETBUDDY: return reinterpret_cast<LRESULT>(s.buddy);
    case UDM_SETACCEL: {
        const auto* table = reinterpret_cast<const UDACCEL*>(lParam);
        if (!table || wParam == 0) return FALSE;
        s.accels.assign(table, table + wParam);
        // StepNow needs ascending times. Being stable, the sort keeps entries of equal time in the
        // caller's order, and the later one wins.
        std::stable_sort(s.accels.begin(), s.accels.end(), [](const UDACCEL& a, const UDACCEL& b) { return a.nSec < b.nSec; });
        return TRUE;
    }
    case UDM_GETACCEL: {
        auto* table = reinterpret_cast<UDACCEL*>(lParam);
        const size_t n = std::min<size_t>(wParam, s.accels.size());
        if (table) std::copy(s.accels.begin(), s.accels.begin() + static_cast<std::ptrdiff_t>(n), table);
        // The full count is returned even if fewer entries were copied, so a caller can tell that
        // its table was too small.
        return static_cast<LRESULT>(s.accels.size());
    }
    case UDM_SETBASE: {
        if (wParam != 10 && wParam != 16) return 0;
        const int previous = s.base;
        s.base = static_cast<int>(wParam);
        // Rewrites the buddy in the new base, so that ReadBuddy parses it as it was written.
        ShowInBuddy(hwnd, s);
        return previous;
    }
    case UDM_GETBASE: return s.base;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

} // namespace ud

namespace pb {

struct State {
    int low = 0, high = 100, pos = 0, step = 10;
    COLORREF bar = CLR_DEFAULT, back = CLR_DEFAULT;
};

TStates<State>& States()
{
    static auto* s = new TStates<State>;
    return *s;
}

void Paint(HWND hwnd, HDC dc, const State& s)
{
    RECT client{};
    GetClientRect(hwnd, &client);
    FillColor(dc, client, SysOr(s.back, COLOR_BTNFACE));
    Frame2(dc, client, COLOR_3DSHADOW, COLOR_3DHIGHLIGHT);
    RECT inner{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
    const bool vertical = (StyleOf(hwnd) & PBS_VERTICAL) != 0;
    const int length = vertical ? HeightOf(inner) : WidthOf(inner);
    const int span = s.high - s.low;
    // 64 bits keep the product from overflowing. An inner length of 200 at 25 in 0 to 100 gives 50
    // pixels; an empty or reversed range gives none.
    const int filled = span > 0 ? static_cast<int>(static_cast<long long>(length) * (s.pos - s.low) / span) : 0;
    RECT bar = inner;
    if (vertical)
        bar.top = bar.bottom - filled;
    else
        bar.right = bar.left + filled;
    const COLORREF color = SysOr(s.bar, COLOR_HIGHLIGHT);
    if (StyleOf(hwnd) & PBS_SMOOTH) {
        FillColor(dc, bar, color);
        return;
    }
    // Blocks with a gap between them, as wide as two thirds of the bar's breadth.
    const int breadth = vertical ? WidthOf(inner) : HeightOf(inner);
    const int block = std::max(2, breadth * 2 / 3), gap = 2;
    for (int at = 0; at < filled; at += block + gap) {
        // The last block is cut at the filled length: with blocks of 8 and 25 pixels filled, they
        // start at 0, 10 and 20 and measure 8, 8 and 5.
        const int size = std::min(block, filled - at);
        const RECT r = vertical ? RECT{bar.left, bar.bottom - at - size, bar.right, bar.bottom - at}
                                : RECT{bar.left + at, bar.top, bar.left + at + size, bar.bottom};
        FillColor(dc, r, color);
    }
}

LRESULT CALLBACK ProgressProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCDESTROY) {
        States().Forget(hwnd);
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    const auto state = States().Get(hwnd);
    State& s = *state;
    const auto setPos = [&](long long next) {
        const int previous = s.pos;
        // A reversed range pins the position to low, which also keeps the bounds valid for clamp.
        s.pos = static_cast<int>(std::clamp<long long>(next, s.low, std::max(s.low, s.high)));
        if (s.pos != previous) InvalidateRect(hwnd, nullptr, FALSE);
        return static_cast<LRESULT>(previous);
    };
    const auto setRange = [&](int low, int high) {
        const LRESULT previous = MAKELONG(static_cast<WORD>(s.low), static_cast<WORD>(s.high));
        s.low = low;
        s.high = high;
        setPos(s.pos);
        // Needed even when the position stays the same, since the fill is relative: 50 is half of
        // 0 to 100 but a quarter of 0 to 200.
        InvalidateRect(hwnd, nullptr, FALSE);
        return previous;
    };
    switch (message) {
    case WM_PAINT:
    case WM_PRINTCLIENT: PaintInto(hwnd, wParam, [&](HDC dc) { Paint(hwnd, dc, s); }); return 0;
    case WM_ERASEBKGND: return 1;
    case PBM_SETRANGE: return setRange(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
    case PBM_SETRANGE32: return setRange(static_cast<int>(wParam), static_cast<int>(lParam));
    case PBM_GETRANGE: {
        if (auto* r = reinterpret_cast<PBRANGE*>(lParam)) *r = PBRANGE{s.low, s.high};
        return wParam ? s.low : s.high;
    }
    case PBM_SETPOS: return setPos(static_cast<int>(wParam));
    case PBM_GETPOS: return s.pos;
    // Added in 64 bits and clamped by setPos, so a large delta stops at an end of the range.
    case PBM_DELTAPOS: return setPos(static_cast<long long>(s.pos) + static_cast<int>(wParam));
    case PBM_SETSTEP: {
        const int previous = s.step;
        s.step = static_cast<int>(wParam);
        return previous;
    }
    case PBM_STEPIT: {
        // Stepping past the end starts again from the beginning.
        long long next = static_cast<long long>(s.pos) + s.step;
        // Reaching high exactly is kept; only passing it restarts. In 0 to 100 with step 30, 90
        // goes to 0, not 20. A negative step that passes low also lands on low.
        if (next > s.high || next < s.low) next = s.low;
        return setPos(next);
    }
    case PBM_SETBARCOLOR: {
        const COLORREF previous = s.bar;
        s.bar = static_cast<COLORREF>(lParam);
        InvalidateRect(hwnd, nullptr, FALSE);
        return static_cast<LRESULT>(previous);
    }
    case PBM_SETBKCOLOR: {
        const COLORREF previous = s.back;
        s.back = static_cast<COLORREF>(lParam);
        InvalidateRect(hwnd, nullptr, FALSE);
        return static_cast<LRESULT>(previous);
    }
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

} // namespace pb

void RegisterUpDownAndProgressClasses()
{
    RegisterClassOnce(UPDOWN_CLASS, &ud::UpDownProc, CS_DBLCLKS);
    RegisterClassOnce(PROGRESS_CLASS, &pb::ProgressProc, 0);
}

} // namespace qxcc
