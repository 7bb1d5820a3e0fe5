// The tooltip ("tooltips_class32"): a topmost pop-up that shows the text of the tool under the
// pointer. Its owner relays mouse messages (TTM_RELAYEVENT); after the initial delay over a tool the
// tip appears below the pointer, and goes after the auto-pop delay, on a click or when the pointer
// leaves the tool. A tracking tool (TTF_TRACK) is shown by TTM_TRACKACTIVATE and moved by
// TTM_TRACKPOSITION: at the point itself with TTF_ABSOLUTE, kept inside the work area without it.
// Text given as LPSTR_TEXTCALLBACK is asked for with TTN_GETDISPINFO when the tip is shown.
#include <vector>

#include "platform/gui/CommonControls_p.h"
#include "platform/gui/Dialogs.h"

namespace qxcc {
namespace tt {

// Ids of the tip window's own two timers: one waits before a tip appears, the other takes it away.
constexpr UINT_PTR kInitialTimer = 1;
constexpr UINT_PTR kPopTimer = 2;
constexpr int kBorder = 1;
constexpr int kPad = 2;        // inside the border, before the margins
constexpr int kCursorGap = 20; // a hover tip's top below the pointer

// One registered area or control. Window and id together are its key. With TTF_IDISHWND the id is
// itself a control's handle and rect is not used for hit tests; otherwise rect is in the client
// coordinates of hwnd.
struct Tool {
    UINT flags = 0;
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    RECT rect{};
    std::string text;
    // The text comes from the tool's window, asked for each time it is needed.
    bool callback = false;
    LPARAM lParam = 0;
};

// State of one tip window. The shown, pending and tracking fields are indexes into tools with -1
// for none, so whatever removes a tool must also correct them.
struct State {
    std::vector<Tool> tools;
    bool active = true;
    int shown = -1;    // the tool whose tip shows
    int pending = -1;  // the tool under the pointer, waiting for the initial delay
    int tracking = -1; // the tool TTM_TRACKACTIVATE showed
    POINT trackAt{};
    POINT pointer{}; // the last relayed pointer position (screen)
    RECT margin{};
    // Above zero, text wraps at this width; otherwise the tip is a single line.
    int maxWidth = -1;
    // CLR_DEFAULT is resolved when painting or answering, so a default tip follows the system
    // colours.
    COLORREF back = CLR_DEFAULT, text = CLR_DEFAULT;
    // In milliseconds, indexed by the TTDT_ constants.
    int delays[4] = {0, 100, 5000, 500}; // automatic, reshow, auto-pop, initial
    HFONT font = nullptr;
    // The text as resolved by Show. Paint draws this copy, so repainting does not ask the tool's
    // window again.
    std::string shownText;
};

TStates<State>& States()
{
    // Made on first use and not destroyed, so windows that go late in the process can still reach
    // it.
    static auto* s = new TStates<State>;
    return *s;
}

int FindTool(const State& s, HWND hwnd, UINT_PTR id)
{
    for (size_t i = 0; i < s.tools.size(); ++i)
        if (s.tools[i].hwnd == hwnd && s.tools[i].id == id) return static_cast<int>(i);
    return -1;
}

// Fills the caller's structure from a tool. Text is copied only when the caller supplied a buffer,
// with 80 as the size; a callback tool answers with the marker instead of a text.
void Describe(const Tool& t, TOOLINFO* ti)
{
    ti->uFlags = t.flags;
    ti->hwnd = t.hwnd;
    ti->uId = t.id;
    ti->rect = t.rect;
    ti->lParam = t.lParam;
    if (t.callback)
        ti->lpszText = LPSTR_TEXTCALLBACK;
    else if (ti->lpszText && ti->lpszText != LPSTR_TEXTCALLBACK)
        CopyOut(t.text, ti->lpszText, 80);
}

// The tool under a point of a window's client area.
int ToolAt(const State& s, HWND window, POINT client)
{
    // Tools are tried in the order of the list, so the first of two overlapping ones wins.
    // Tracking tools are skipped, as hovering does not show them.
    for (size_t i = 0; i < s.tools.size(); ++i) {
        const Tool& t = s.tools[i];
        if (t.flags & TTF_TRACK) continue;
        if (t.flags & TTF_IDISHWND) {
            const HWND control = reinterpret_cast<HWND>(t.id);
            if (control == window) return static_cast<int>(i);
            // Moves over the tool's parent (a disabled control gets none of its own) are hit-tested
            // against the control's rectangle.
            if (window == t.hwnd && IsWindowVisible(control) && GetParent(control) == window) {
                RECT r{};
                GetWindowRect(control, &r);
                // The rectangle is mapped as two corner points, from screen to the window's client
                // coordinates, to compare with the relayed point.
                MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
                if (PtInRect(&r, client)) return static_cast<int>(i);
            }
        } else if (t.hwnd == window && PtInRect(&t.rect, client)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The tool's text, asking its window when it has none of its own.
std::string TextOf(HWND hwnd, const Tool& t)
{
    // Own text needs no message. Otherwise the tool's window may answer in three ways: a string
    // pointer, a resource id or the built-in szText array.
    if (!t.callback) return t.text;
    NMTTDISPINFO info{};
    info.hdr.hwndFrom = hwnd;
    info.hdr.idFrom = t.id;
    info.hdr.code = TTN_GETDISPINFO;
    info.uFlags = t.flags;
    info.lParam = t.lParam;
    SendMessage(t.hwnd, WM_NOTIFY, t.id, reinterpret_cast<LPARAM>(&info));
    if (info.lpszText && info.lpszText != LPSTR_TEXTCALLBACK) {
        // A pointer value below 0x10000 is a string resource id, to be loaded from the module
        // given in hinst; reading it as an address would crash.
        if (reinterpret_cast<uintptr_t>(info.lpszText) < 0x10000) {
            char buffer[512] = {};
            LoadString(info.hinst, static_cast<UINT>(reinterpret_cast<uintptr_t>(info.lpszText)), buffer, sizeof buffer);
            return buffer;
        }
        return info.lpszText;
    }
    // The array may be filled to its end without a terminating zero, hence the bounded length.
    return std::string(info.szText, strnlen(info.szText, sizeof info.szText));
}

// Measures with the same font, prefix and wrapping flags that Paint uses; if the two differ, text
// is clipped or leaves a gap. A 60 by 13 text without margins gives 66 by 19, as border and
// padding add 2 * (1 + 2).
SIZE TipSize(HWND hwnd, const State& s, const std::string& text)
{
    const HDC dc = GetDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, FontOr(s.font));
    // Without a maximum width the line only needs a rectangle wide enough not to limit it.
    RECT r{0, 0, s.maxWidth > 0 ? s.maxWidth : 4096, 0};
    UINT format = DT_CALCRECT | DT_EXPANDTABS | ((StyleOf(hwnd) & TTS_NOPREFIX) ? DT_NOPREFIX : 0);
    format |= s.maxWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE;
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    const int extra = 2 * (kBorder + kPad);
    return SIZE{WidthOf(r) + extra + s.margin.left + s.margin.right, HeightOf(r) + extra + s.margin.top + s.margin.bottom};
}

POINT KeepOnScreen(POINT at, SIZE size)
{
    RECT work{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    // The upper limit is applied first and the left edge last, so a tip wider than the work area
    // starts at its left edge. In a work area from 0 to 1920, a 200 wide tip asked for at 1800
    // moves to 1720.
    at.x = std::max(static_cast<int>(work.left), std::min(static_cast<int>(at.x), static_cast<int>(work.right - size.cx)));
    at.y = std::max(static_cast<int>(work.top), std::min(static_cast<int>(at.y), static_cast<int>(work.bottom - size.cy)));
    return at;
}

void Hide(HWND hwnd, State& s)
{
    KillTimer(hwnd, kPopTimer);
    if (s.shown < 0) return;
    // A copy, because showing and notifying run other code that may change the list of tools.
    const Tool t = s.tools[static_cast<size_t>(s.shown)];
    // Cleared before any message goes out, so a Hide called from a handler finds nothing shown and
    // TTN_POP is sent once.
    s.shown = -1;
    ShowWindow(hwnd, SW_HIDE);
    NMHDR hdr{hwnd, t.id, TTN_POP};
    SendMessage(t.hwnd, WM_NOTIFY, t.id, reinterpret_cast<LPARAM>(&hdr));
}

// Resolves the text, measures, places and then shows. It also serves to refresh a visible tip
// after its text or position changed. With absolute the given point is used as it is; without it
// the tip is kept inside the work area.
void Show(HWND hwnd, State& s, int tool, POINT at, bool absolute)
{
    if (tool < 0 || tool >= static_cast<int>(s.tools.size())) return;
    const Tool t = s.tools[static_cast<size_t>(tool)];
    std::string text = TextOf(hwnd, t);
    // A tool without text shows no tip, and a tip already up is taken down.
    if (text.empty()) {
        Hide(hwnd, s);
        return;
    }
    s.shown = tool;
    s.shownText = std::move(text);
    const SIZE size = TipSize(hwnd, s, s.shownText);
    if (!absolute) at = KeepOnScreen(at, size);
    // Placed and sized without being shown, so the TTN_SHOW handler below can still move the tip
    // before it is seen.
    SetWindowPos(hwnd, HWND_TOPMOST, at.x, at.y, size.cx, size.cy, SWP_NOACTIVATE);
    // The tool's window may place the tip itself (TRUE from TTN_SHOW).
    NMHDR hdr{hwnd, t.id, TTN_SHOW};
    SendMessage(t.hwnd, WM_NOTIFY, t.id, reinterpret_cast<LPARAM>(&hdr));
    // Keeps position and size, or the handler's own placing would be undone.
    SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // A tip appears painted at once, and is painted again once it shows: a tip that draws itself
    // (a balloon fitted to its picture) takes its first paints to set itself up, as the desktop's
    // showing and fading give them.
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
    InvalidateRect(hwnd, nullptr, FALSE);
}

void Paint(HWND hwnd, HDC dc, const State& s)
{
    RECT client{};
    GetClientRect(hwnd, &client);
    FillColor(dc, client, SysOr(s.back, COLOR_INFOBK));
    FrameRect(dc, &client, GetSysColorBrush(COLOR_WINDOWFRAME));
    // The same inset as TipSize adds: border, padding and margins on each side.
    RECT r{client.left + kBorder + kPad + s.margin.left, client.top + kBorder + kPad + s.margin.top,
           client.right - kBorder - kPad - s.margin.right, client.bottom - kBorder - kPad - s.margin.bottom};
    const HGDIOBJ old = SelectObject(dc, FontOr(s.font));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, SysOr(s.text, COLOR_INFOTEXT));
    UINT format = DT_EXPANDTABS | ((StyleOf(hwnd) & TTS_NOPREFIX) ? DT_NOPREFIX : 0);
    format |= s.maxWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE;
    DrawText(dc, s.shownText.c_str(), static_cast<int>(s.shownText.size()), &r, format);
    SelectObject(dc, old);
}

// Drives hovering from the messages the owner passes on. A move over a new tool starts a timer,
// and WM_TIMER later shows the tip at the last pointer position.
void Relay(HWND hwnd, State& s, const MSG& m)
{
    if (!s.active || !m.hwnd) return;
    if (m.message != WM_MOUSEMOVE && m.message != WM_NCMOUSEMOVE) {
        // Any press hides the tip until the pointer comes to a tool again.
        if (m.message >= WM_LBUTTONDOWN && m.message <= WM_MBUTTONDBLCLK) {
            // The waiting tip is dropped as well as the visible one. With pending back at -1, the
            // next relayed move over a tool starts the delay afresh.
            KillTimer(hwnd, kInitialTimer);
            s.pending = -1;
            Hide(hwnd, s);
        }
        return;
    }
    POINT client{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
    s.pointer = client;
    ClientToScreen(m.hwnd, &s.pointer);
    const int tool = ToolAt(s, m.hwnd, client);
    // Still over the tool whose tip shows: the tip stays where it is and its auto-pop time runs
    // on.
    if (tool == s.shown && tool >= 0) return;
    const bool wasShown = s.shown >= 0;
    if (wasShown) Hide(hwnd, s);
    // Moves within the waiting tool leave its timer alone, so the delay counts from entering the
    // tool, not from the last move. Over no tool, -1 equals -1 and nothing happens.
    if (tool == s.pending) return;
    s.pending = tool;
    KillTimer(hwnd, kInitialTimer);
    // Passing straight from one tip to another tool uses the shorter reshow delay, by default 100
    // ms instead of 500. Leaving every tool gives -1, and no timer is started.
    if (tool >= 0) SetTimer(hwnd, kInitialTimer, static_cast<UINT>(wasShown ? s.delays[TTDT_RESHOW] : s.delays[TTDT_INITIAL]), nullptr);
}

LRESULT CALLBACK ToolTipProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The last message a window gets, so its state is dropped here and not looked up again.
    if (message == WM_NCDESTROY) {
        States().Forget(hwnd);
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    const auto state = States().Get(hwnd);
    State& s = *state;
    // The messages about one tool carry its TOOLINFO in lParam.
    const bool aboutTool = message == TTM_ADDTOOLA || message == TTM_DELTOOLA || message == TTM_NEWTOOLRECTA ||
                           message == TTM_GETTOOLINFOA || message == TTM_SETTOOLINFOA ||
                           message == TTM_UPDATETIPTEXTA || message == TTM_GETTEXTA ||
                           (message == TTM_TRACKACTIVATE && wParam);
    // Looked up once for all messages about one tool: past the next line ti is set for them, and
    // found is -1 when the tool is unknown. TTM_TRACKACTIVATE with a zero wParam switches off and
    // needs no tool.
    auto* ti = aboutTool ? reinterpret_cast<TOOLINFO*>(lParam) : nullptr;
    if (aboutTool && !ti) return 0;
    const int found = ti ? FindTool(s, ti->hwnd, ti->uId) : -1;
    switch (message) {
    case WM_PAINT:
    case WM_PRINTCLIENT: PaintInto(hwnd, wParam, [&](HDC dc) { Paint(hwnd, dc, s); }); return 0;
    // Paint fills the whole client area, so erasing first would only flicker.
    case WM_ERASEBKGND: return 1;
    // Lets the mouse through to the window beneath, so a tip under the pointer does not take the
    // moves its tool needs.
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_SETFONT:
        s.font = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s.font);
    case WM_TIMER:
        if (wParam == kInitialTimer) {
            // Window timers repeat until killed; this one is to fire once.
            KillTimer(hwnd, kInitialTimer);
            if (s.pending >= 0 && s.active) {
                // With the pointer at (100, 200) the tip's corner is asked for at (100, 220),
                // clear of the cursor.
                Show(hwnd, s, s.pending, POINT{s.pointer.x, s.pointer.y + kCursorGap}, false);
                s.pending = -1;
                // Show may have ended without a tip, for example for empty text; then there is
                // nothing to take away later.
                if (s.shown >= 0) SetTimer(hwnd, kPopTimer, static_cast<UINT>(s.delays[TTDT_AUTOPOP]), nullptr);
            }
        } else if (wParam == kPopTimer) {
            Hide(hwnd, s);
        }
        return 0;
    case TTM_ACTIVATE:
        s.active = wParam != 0;
        if (!s.active) Hide(hwnd, s);
        return 0;
    case TTM_ADDTOOLA: {
        if (!ti) return FALSE;
        Tool t;
        t.flags = ti->uFlags;
        t.hwnd = ti->hwnd;
        t.id = ti->uId;
        t.rect = ti->rect;
        t.lParam = ti->lParam;
        t.callback = ti->lpszText == LPSTR_TEXTCALLBACK;
        if (!t.callback && ti->lpszText) {
            // As in TextOf, a value below 0x10000 is a resource id and not an address.
            if (reinterpret_cast<uintptr_t>(ti->lpszText) < 0x10000) {
                char buffer[512] = {};
                LoadString(ti->hinst, static_cast<UINT>(reinterpret_cast<uintptr_t>(ti->lpszText)), buffer, sizeof buffer);
                t.text = buffer;
            } else {
                t.text = ti->lpszText;
            }
        }
        // Adding a known window and id again replaces the tool in place, so the stored indexes
        // stay right.
        if (found >= 0)
            s.tools[static_cast<size_t>(found)] = t;
        else
            s.tools.push_back(t);
        return TRUE;
    }
    case TTM_DELTOOLA:
        if (found < 0) return 0;
        // Hidden while the entry still exists, as Hide reads the tool to send TTN_POP.
        if (s.shown == found) Hide(hwnd, s);
        s.tools.erase(s.tools.begin() + found);
        // The tools behind the erased one move up. After deleting tool 1, a tracking index of 3
        // becomes 2, and an index of 1 becomes -1.
        for (int* index : {&s.shown, &s.pending, &s.tracking})
            if (*index == found) *index = -1;
            else if (*index > found) --*index;
        return 0;
    case TTM_NEWTOOLRECTA:
        if (found >= 0) s.tools[static_cast<size_t>(found)].rect = ti->rect;
        return 0;
    case TTM_GETTOOLINFOA:
        if (found < 0) return FALSE;
        Describe(s.tools[static_cast<size_t>(found)], ti);
        return TRUE;
    case TTM_SETTOOLINFOA: {
        if (found < 0) return 0;
        Tool& t = s.tools[static_cast<size_t>(found)];
        // Window and id are not written: they are the key that found this tool.
        t.flags = ti->uFlags;
        t.rect = ti->rect;
        t.lParam = ti->lParam;
        t.callback = ti->lpszText == LPSTR_TEXTCALLBACK;
        t.text = TextIn(ti->lpszText);
        return 0;
    }
    case TTM_UPDATETIPTEXTA: {
        if (found < 0) return 0;
        Tool& t = s.tools[static_cast<size_t>(found)];
        t.callback = ti->lpszText == LPSTR_TEXTCALLBACK;
        t.text = TextIn(ti->lpszText);
        // A visible tip is measured again for the new text and keeps its present corner; absolute
        // is passed so it is not moved.
        if (s.shown == found) {
            RECT r{};
            GetWindowRect(hwnd, &r);
            Show(hwnd, s, found, POINT{r.left, r.top}, true);
        }
        return 0;
    }
    case TTM_GETTEXTA:
        if (found < 0 || !ti->lpszText) return 0;
        // A wParam of zero means the caller gave no buffer size, and 80 is taken.
        CopyOut(TextOf(hwnd, s.tools[static_cast<size_t>(found)]), ti->lpszText, wParam ? static_cast<int>(wParam) : 80);
        return 0;
    case TTM_HITTESTA: {
        auto* hit = reinterpret_cast<TTHITTESTINFO*>(lParam);
        if (!hit) return FALSE;
        const int tool = ToolAt(s, hit->hwnd, hit->pt);
        if (tool < 0) return FALSE;
        Describe(s.tools[static_cast<size_t>(tool)], &hit->ti);
        return TRUE;
    }
    case TTM_GETTOOLCOUNT: return static_cast<LRESULT>(s.tools.size());
    case TTM_GETCURRENTTOOLA:
        if (s.shown < 0) return FALSE;
        if (lParam) Describe(s.tools[static_cast<size_t>(s.shown)], reinterpret_cast<TOOLINFO*>(lParam));
        return TRUE;
    case TTM_RELAYEVENT:
        if (const auto* m = reinterpret_cast<const MSG*>(lParam)) Relay(hwnd, s, *m);
        return 0;
    case TTM_TRACKACTIVATE:
        if (!wParam) {
            // A hover tip of another tool is left alone when tracking ends.
            if (s.tracking >= 0 && s.shown == s.tracking) Hide(hwnd, s);
            s.tracking = -1;
            return 0;
        }
        if (found < 0) return 0;
        s.tracking = found;
        // Shown at the last TTM_TRACKPOSITION point, so the position can be sent before the tip is
        // activated.
        Show(hwnd, s, found, s.trackAt, (s.tools[static_cast<size_t>(found)].flags & TTF_ABSOLUTE) != 0);
        return 0;
    case TTM_TRACKPOSITION:
        s.trackAt = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // Each new point goes through Show again, which asks for callback text and sends TTN_SHOW
        // anew.
        if (s.tracking >= 0 && s.shown == s.tracking)
            Show(hwnd, s, s.tracking, s.trackAt, (s.tools[static_cast<size_t>(s.tracking)].flags & TTF_ABSOLUTE) != 0);
        return 0;
    case TTM_SETTIPBKCOLOR:
        s.back = static_cast<COLORREF>(wParam);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case TTM_SETTIPTEXTCOLOR:
        s.text = static_cast<COLORREF>(wParam);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case TTM_GETTIPBKCOLOR: return static_cast<LRESULT>(SysOr(s.back, COLOR_INFOBK));
    case TTM_GETTIPTEXTCOLOR: return static_cast<LRESULT>(SysOr(s.text, COLOR_INFOTEXT));
    case TTM_SETDELAYTIME: {
        // A signed 16-bit value; a negative one restores the default.
        const int ms = static_cast<short>(LOWORD(lParam));
        if (wParam == TTDT_AUTOMATIC) {
            // One base sets all three delays: 500 gives 500 initial, 5000 auto-pop and 100 reshow,
            // the same as a new tip has.
            const int base = ms < 0 ? 500 : ms;
            s.delays[TTDT_INITIAL] = base;
            s.delays[TTDT_AUTOPOP] = base * 10;
            s.delays[TTDT_RESHOW] = base / 5;
        } else if (wParam <= TTDT_INITIAL) {
            static const int defaults[4] = {500, 100, 5000, 500};
            s.delays[wParam] = ms < 0 ? defaults[wParam] : ms;
        }
        return 0;
    }
    case TTM_GETDELAYTIME: return wParam <= TTDT_INITIAL ? s.delays[wParam == TTDT_AUTOMATIC ? TTDT_AUTOPOP : wParam] : 0;
    case TTM_SETMAXTIPWIDTH: {
        const int previous = s.maxWidth;
        s.maxWidth = static_cast<int>(lParam);
        return previous;
    }
    case TTM_GETMAXTIPWIDTH: return s.maxWidth;
    case TTM_SETMARGIN:
        if (lParam) s.margin = *reinterpret_cast<const RECT*>(lParam);
        return 0;
    case TTM_GETMARGIN:
        if (lParam) *reinterpret_cast<RECT*>(lParam) = s.margin;
        return 0;
    case TTM_POP: Hide(hwnd, s); return 0;
    case TTM_UPDATE: InvalidateRect(hwnd, nullptr, FALSE); return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

} // namespace tt

void RegisterToolTipClass()
{
    // CS_SAVEBITS lets the system keep the pixels under the short-lived tip instead of having the
    // windows below repaint.
    RegisterClassOnce(TOOLTIPS_CLASS, &tt::ToolTipProc, CS_SAVEBITS);
}

} // namespace qxcc
