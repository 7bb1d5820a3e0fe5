// Scroll bars: the two of a window's frame (SB_HORZ, SB_VERT) and scroll-bar controls (SB_CTL, the
// "ScrollBar" class). A held arrow or page part repeats; the thumb follows the pointer. A frame
// bar tells its own window; a control tells its parent, with its own handle in lParam. Bars are
// changed and read on their window's thread, whichever thread asks.
#include <QRect>

#include <algorithm>

#include "platform/core/WndLayer.h"
#include "platform/core/WndStyles.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/WindowLayer_p.h"
#include "platform/gui/Windows.h"
#include "platform/gui/Windows_p.h"

namespace qxwin {

namespace {

// The first repeat of a held part comes after the keyboard's usual delay, later ones quickly.
constexpr UINT kScrollFirstRepeatMs = 400;
constexpr UINT kScrollRepeatMs = 50;
constexpr LRESULT kScrollBarWantsArrows = 0x0001; // DLGC_WANTARROWS
// Both special parts are negative, so they cannot collide with the SB_ codes, and a test for a
// code below zero is enough to leave them out of repeating.
constexpr int kNoScrollPart = -2;
constexpr int kScrollThumb = -1;

DWORD ScrollWindowStyle(HWND hwnd)
{
    return static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE));
}

bool IsVerticalBar(HWND hwnd, int bar)
{
    return bar == SB_CTL ? (ScrollWindowStyle(hwnd) & SBS_VERT) != 0 : bar == SB_VERT;
}

// Sends synchronously, so the handler has run when this returns and may have moved the bar, ended
// the tracking or destroyed the window. The position travels in 16 bits: 70000 arrives as 4464.
// The full value of a drag is read through SIF_TRACKPOS.
void NotifyScroll(HWND hwnd, int bar, int code, int pos = 0)
{
    const UINT message = IsVerticalBar(hwnd, bar) ? WM_VSCROLL : WM_HSCROLL;
    const WPARAM wParam = MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(pos));
    if (bar == SB_CTL)
        SendMessage(GetParent(hwnd), message, wParam, reinterpret_cast<LPARAM>(hwnd));
    else
        SendMessage(hwnd, message, wParam, 0);
}

// The SB_ code of the part at a point (window coordinates), kScrollThumb or kNoScrollPart.
int ScrollPartAt(const ScrollBarParts& p, QPoint at)
{
    // Parts that BarParts left empty contain no point, so a bar without a thumb can only be hit on
    // its arrows.
    if (p.lineUp.contains(at)) return SB_LINEUP;
    if (p.lineDown.contains(at)) return SB_LINEDOWN;
    if (p.pageUp.contains(at)) return SB_PAGEUP;
    if (p.pageDown.contains(at)) return SB_PAGEDOWN;
    if (p.thumb.contains(at)) return kScrollThumb;
    return kNoScrollPart;
}

QPoint ScrollPointInWindow(HWND hwnd, POINT screen)
{
    RECT wr{};
    GetWindowRect(hwnd, &wr);
    // Measured from the window's corner, not the client area's, because BarParts lays the parts
    // out in window coordinates.
    return QPoint(screen.x - wr.left, screen.y - wr.top);
}

} // namespace

// Computes the layout that painting, hit testing and dragging all share, so they agree on where
// each part is. It is worked out afresh from the bar's record on each call. An unknown window or
// bar, or an empty rectangle, gives empty parts.
ScrollBarParts GuiLayer::BarParts(HWND hwnd, int bar)
{
    ScrollBarParts p;
    const auto e = Entry(hwnd);
    if (!e || bar < SB_HORZ || bar > SB_CTL) return p;
    p.vertical = IsVerticalBar(hwnd, bar);
    if (bar == SB_CTL) {
        p.whole = QxClientAreaInWindow(hwnd);
    } else {
        const NonClientLayout l = Layout(hwnd);
        p.whole = p.vertical ? l.vscroll : l.hscroll;
    }
    if (p.whole.isEmpty()) return p;
    const WindowEntry::Bar& b = e->bars[bar];
    const int length = p.vertical ? p.whole.height() : p.whole.width();
    const int breadth = p.vertical ? p.whole.width() : p.whole.height();
    // Arrows are square unless the bar is too short for two of them: with length 20 and breadth 16
    // each gets 10 and no track is left.
    const int arrow = std::min(breadth, length / 2);
    // Turns an offset and size along the bar into a rectangle across its whole breadth, so the
    // rest of the layout is the same for both directions.
    auto span = [&](int from, int size) {
        return p.vertical ? QRect(p.whole.left(), p.whole.top() + from, p.whole.width(), size)
                          : QRect(p.whole.left() + from, p.whole.top(), size, p.whole.height());
    };
    p.lineUp = span(0, arrow);
    p.lineDown = span(length - arrow, arrow);
    const int track = length - 2 * arrow;
    // Both ends count: 0 to 99 is a range of 100.
    const int range = b.max - b.min + 1;
    const bool disabled = b.disabled || (bar == SB_CTL && !IsWindowEnabled(hwnd));
    // Nothing can be scrolled here, so only the arrows are laid out; the thumb and both page parts
    // stay empty.
    if (disabled || track <= 0 || range <= 0 || (b.page && static_cast<int>(b.page) >= range)) return p;
    constexpr int kMinThumb = 8;
    // The thumb takes the share of the track that the page takes of the range, or an arrow's
    // length when no page is set. With a track of 200, range 0 to 99 and page 20 it is 40 long.
    // The product is formed in 64 bits, as track times page can exceed an int.
    int thumb = b.page ? static_cast<int>(static_cast<long long>(track) * b.page / range) : arrow;
    // The lower bound is itself limited to the track, because std::clamp needs its low bound not
    // to exceed the high one; a track of 5 gives a thumb of 5.
    thumb = std::clamp(thumb, std::min(kMinThumb, track), track);
    // The number of steps between the first and last position. A page of 0 counts as 1, so range 0
    // to 99 has 99 steps without a page and 80 with a page of 20.
    const int scrollable = range - static_cast<int>(std::max(b.page, 1u));
    const int at =
        scrollable > 0
            ? static_cast<int>(static_cast<long long>(track - thumb) * (b.pos - b.min) / scrollable)
            : 0;
    // Continuing the example with arrows of 16 and position 40: the offset is 160 * 40 / 80 = 80,
    // so the thumb covers 96 to 136, page up the 80 pixels before it and page down the 80 after
    // it.
    p.thumb = span(arrow + at, thumb);
    p.pageUp = span(arrow, at);
    p.pageDown = span(arrow + at + thumb, track - at - thumb);
    return p;
}

// Paints back to front: the whole bar in the track brush, then the arrow boxes and thumb over it,
// then the glyphs. A null track brush means the system scroll-bar colour.
void GuiLayer::PaintScrollBar(HWND hwnd, HDC dc, int bar, HBRUSH track)
{
    const ScrollBarParts p = BarParts(hwnd, bar);
    auto fill = [&](const QRect& r, HBRUSH brush, bool framed) {
        if (r.isEmpty()) return;
        // QRect's right and bottom are the last pixels inside, while FillRect excludes its far
        // edges, hence the added one.
        const RECT rr{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
        FillRect(dc, &rr, brush);
        if (framed) FrameRect(dc, &rr, GetSysColorBrush(COLOR_BTNSHADOW));
    };
    fill(p.whole, track ? track : GetSysColorBrush(COLOR_SCROLLBAR), false);
    fill(p.lineUp, GetSysColorBrush(COLOR_BTNFACE), true);
    fill(p.lineDown, GetSysColorBrush(COLOR_BTNFACE), true);
    fill(p.thumb, GetSysColorBrush(COLOR_BTNFACE), true);
    // Arrow glyphs: small triangles pointing away from the track.
    const auto e = Entry(hwnd);
    const bool disabled = !e || e->bars[bar].disabled || (bar == SB_CTL && !IsWindowEnabled(hwnd));
    const HBRUSH glyph = GetSysColorBrush(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
    for (const auto& [box, towardsStart] : {std::pair{p.lineUp, true}, std::pair{p.lineDown, false}}) {
        if (box.isEmpty()) continue;
        const QPoint c = box.center();
        const int size = std::max(1, std::min(box.width(), box.height()) / 4);
        for (int i = 0; i < size; ++i) {
            // Each step draws a line one pixel thick and 2 * i + 1 wide, starting at the tip. In a
            // 16 by 16 box the size is 4, so the first arrow has widths 1, 3, 5 and 7 at offsets
            // -2 to 1 from the centre; the other arrow mirrors it.
            const int along = (towardsStart ? -size / 2 + i : size / 2 - i);
            const RECT r = p.vertical ? RECT{c.x() - i, c.y() + along, c.x() + i + 1, c.y() + along + 1}
                                      : RECT{c.x() + along, c.y() - i, c.x() + along + 1, c.y() + i + 1};
            FillRect(dc, &r, glyph);
        }
    }
}

// Starts tracking the part under the pointer, given in screen coordinates. An arrow or page part
// scrolls once at once and then repeats by timer; the thumb only records where it was grabbed and
// waits for TrackScroll.
void GuiLayer::ScrollBarPress(HWND hwnd, int bar, POINT screen)
{
    const auto e = Entry(hwnd);
    if (!e || e->bars[bar].disabled) return;
    const ScrollBarParts p = BarParts(hwnd, bar);
    const QPoint at = ScrollPointInWindow(hwnd, screen);
    const int code = ScrollPartAt(p, at);
    if (code == kNoScrollPart) return;
    // The record is about to be replaced and with it the only note of the old timer's id, so that
    // timer has to be stopped first.
    if (m_scrollTrack.timer) KillTimer(nullptr, m_scrollTrack.timer);
    // The grab distance from the thumb's start to the pointer is read only for a thumb drag. It
    // keeps the thumb from jumping to the pointer when the drag begins.
    m_scrollTrack = ScrollTrack{
        hwnd, bar, code, p.vertical ? at.y() - p.thumb.top() : at.x() - p.thumb.left(), screen, 0};
    if (code == kScrollThumb) return;
    // The track is stored before this call, so a handler that ends it is noticed by the check that
    // follows.
    NotifyScroll(hwnd, bar, code);
    // The handler may have ended the tracking (a nested loop, a destroyed window).
    if (m_scrollTrack.hwnd == hwnd)
        m_scrollTrack.timer = SetTimer(nullptr, 0, kScrollFirstRepeatMs, &GuiLayer::ScrollRepeatDue);
}

void CALLBACK GuiLayer::ScrollRepeatDue(HWND, UINT, UINT_PTR id, DWORD)
{
    GuiLayer& self = Layer();
    const ScrollTrack t = self.m_scrollTrack;
    // A timer may fire after its track has ended or been replaced, or after the window is gone. It
    // is stopped by the id it fired with, which leaves a newer track's timer alone.
    if (t.timer != id || !IsWindow(t.hwnd) || t.code < 0) {
        KillTimer(nullptr, id);
        return;
    }
    // Setting the same id again changes the interval from the first long wait to the short one. It
    // is done before the handler is called, so a track ended in there stops this timer and it is
    // not started again afterwards.
    SetTimer(nullptr, id, kScrollRepeatMs, &GuiLayer::ScrollRepeatDue);
    // Only while the pointer stays on the part pressed: a page repeat stops once the thumb
    // has come under the pointer.
    if (ScrollPartAt(self.BarParts(t.hwnd, t.bar), ScrollPointInWindow(t.hwnd, t.pointer)) == t.code)
        NotifyScroll(t.hwnd, t.bar, t.code);
}

// Follows the pointer during a press, and finishes the press when end is set. For arrows and page
// parts a move only updates the point that ScrollRepeatDue tests.
void GuiLayer::TrackScroll(POINT screen, bool end)
{
    // A copy, because the handlers called below can change or clear the member while its values
    // are still needed.
    const ScrollTrack t = m_scrollTrack;
    const auto e = Entry(t.hwnd);
    if (!e) {
        if (t.timer) KillTimer(nullptr, t.timer);
        m_scrollTrack = {};
        return;
    }
    m_scrollTrack.pointer = screen;
    if (t.code == kScrollThumb) {
        // The thumb follows the pointer; the position is the one its place stands for.
        const ScrollBarParts p = BarParts(t.hwnd, t.bar);
        const QPoint at = ScrollPointInWindow(t.hwnd, screen);
        // Where the thumb's leading edge would be if it stayed under the pointer at the point
        // where it was grabbed.
        const int along = (p.vertical ? at.y() : at.x()) - t.grab;
        const int start = p.vertical ? p.lineUp.bottom() + 1 : p.lineUp.right() + 1;
        const int track = (p.vertical ? p.lineDown.top() : p.lineDown.left()) - start;
        const int thumb = p.vertical ? p.thumb.height() : p.thumb.width();
        const WindowEntry::Bar& b = e->bars[t.bar];
        // The same count of steps as in BarParts; the two must agree, or the thumb would drift
        // from the pointer.
        const int scrollable = b.max - b.min + 1 - static_cast<int>(std::max(b.page, 1u));
        int pos = b.min;
        // The reverse of the thumb's placement in BarParts: 80 pixels into 160 free ones with 80
        // steps is position 40. A pointer beyond the track is held at the first or last position.
        // The test also keeps the division from having a zero divisor.
        if (track > thumb && scrollable > 0)
            pos =
                b.min + static_cast<int>(static_cast<long long>(std::clamp(along - start, 0, track - thumb)) *
                                         scrollable / (track - thumb));
        // Stored before the notification, so the handler can ask for the untruncated position. The
        // bar's own position is left alone; it changes when somebody sets it.
        e->bars[t.bar].trackPos = pos;
        NotifyScroll(t.hwnd, t.bar, end ? SB_THUMBPOSITION : SB_THUMBTRACK, pos);
    }
    if (end) {
        if (t.timer) KillTimer(nullptr, t.timer);
        // Cleared before SB_ENDSCROLL goes out, so its handler finds no tracking in progress and
        // may start something new. The message itself uses the copy.
        m_scrollTrack = {};
        NotifyScroll(t.hwnd, t.bar, SB_ENDSCROLL);
    }
}

namespace {

bool FrameBar(int bar)
{
    return bar == SB_HORZ || bar == SB_VERT;
}

DWORD BarStyle(int bar)
{
    return bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
}

// Shows or hides a frame bar; the client area changes with it.
void ShowBar(HWND hwnd, int bar, bool show)
{
    const DWORD style = ScrollWindowStyle(hwnd);
    const DWORD wanted = show ? (style | BarStyle(bar)) : (style & ~BarStyle(bar));
    // Leaving early when the style already fits avoids a needless recalculation of the frame.
    if (wanted == style) return;
    // The style has to change first, since SWP_FRAMECHANGED makes the window lay out its frame
    // from it.
    SetWindowLongPtr(hwnd, GWL_STYLE, static_cast<LONG_PTR>(wanted));
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void RedrawBar(HWND hwnd, int bar)
{
    if (bar == SB_CTL)
        InvalidateRect(hwnd, nullptr, FALSE);
    else
        RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
}

// The record of a bar: a frame bar of any visible window, SB_CTL of a scroll-bar control only.
WindowEntry::Bar* BarOf(HWND hwnd, int bar, std::shared_ptr<WindowEntry>& keep)
{
    // The caller's keep shares ownership of the entry, so the returned pointer stays valid for as
    // long as keep lives, even if a handler destroys the window.
    keep = Layer().Entry(hwnd);
    if (!keep || bar < SB_HORZ || bar > SB_CTL) return nullptr;
    return &keep->bars[bar];
}

// Applies the masked fields, brings the result into range and returns the position actually in
// force. Frame bars may be shown or hidden as a consequence. A null info or unknown bar returns 0.
int SetBarInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw)
{
    std::shared_ptr<WindowEntry> keep;
    WindowEntry::Bar* b = info ? BarOf(hwnd, bar, keep) : nullptr;
    if (!b) return 0;
    if (info->fMask & SIF_RANGE) {
        b->min = info->nMin;
        // A maximum below the minimum is raised to it, giving a range of one position.
        b->max = std::max(info->nMax, info->nMin);
    }
    const UINT range = static_cast<UINT>(b->max - b->min) + 1;
    if (info->fMask & SIF_PAGE) b->page = std::min(info->nPage, range);
    if (info->fMask & SIF_POS) b->pos = info->nPos;
    // The last position shows the final page in full: 0 to 99 with page 20 ends at 80, so a
    // request for 95 becomes 80. With a page of 0 or 1 the maximum itself can be reached.
    const int last = b->max - std::max(static_cast<int>(b->page) - 1, 0);
    // Done whatever the mask says, because a smaller range or larger page can also leave the old
    // position outside.
    b->pos = std::clamp(b->pos, b->min, std::max(last, b->min));
    const bool scrolls = b->max > b->min && b->page < range;
    // With SIF_DISABLENOSCROLL a bar that has nothing to scroll stays visible but disabled.
    // Without it, a change of range or page enables the bar and hides or shows a frame bar
    // instead. Setting the position alone does neither.
    if (info->fMask & SIF_DISABLENOSCROLL) {
        b->disabled = !scrolls;
        if (FrameBar(bar)) ShowBar(hwnd, bar, true);
    } else if (info->fMask & (SIF_RANGE | SIF_PAGE)) {
        b->disabled = false;
        if (FrameBar(bar)) ShowBar(hwnd, bar, scrolls);
    }
    const int pos = b->pos;
    if (redraw) RedrawBar(hwnd, bar);
    return pos;
}

// Writes only the fields the mask asks for; the rest of the caller's structure keeps its contents.
// Callers that start from zeroes therefore read 0 when the bar is not found.
BOOL GetBarInfo(HWND hwnd, int bar, LPSCROLLINFO info)
{
    std::shared_ptr<WindowEntry> keep;
    const WindowEntry::Bar* b = info ? BarOf(hwnd, bar, keep) : nullptr;
    if (!b) return FALSE;
    if (info->fMask & SIF_RANGE) {
        info->nMin = b->min;
        info->nMax = b->max;
    }
    if (info->fMask & SIF_PAGE) info->nPage = b->page;
    if (info->fMask & SIF_POS) info->nPos = b->pos;
    if (info->fMask & SIF_TRACKPOS) info->nTrackPos = b->trackPos;
    return TRUE;
}

// The keys a focused scroll-bar control scrolls with.
int ScrollCodeOfKey(WPARAM vk)
{
    // Keys of both directions work whichever way the bar lies. The SB_ codes are not negative, so
    // -1 can mean a key that does not scroll.
    switch (vk) {
    case VK_UP:
    case VK_LEFT: return SB_LINEUP;
    case VK_DOWN:
    case VK_RIGHT: return SB_LINEDOWN;
    case VK_PRIOR: return SB_PAGEUP;
    case VK_NEXT: return SB_PAGEDOWN;
    case VK_HOME: return SB_TOP;
    case VK_END: return SB_BOTTOM;
    default: return -1;
    }
}

LRESULT CALLBACK ScrollBarControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND: return 1; // the paint covers every pixel
    case WM_PAINT: {
        PAINTSTRUCT ps;
        if (const HDC dc = BeginPaint(hwnd, &ps)) {
            // The parts are laid out in window coordinates; the paint DC's origin is the client's.
            const QRect client = QxClientAreaInWindow(hwnd);
            // Moves the origin back by the client area's offset: if that starts at 2, 2 in the
            // window, a part at 2, 2 is drawn at the client's 0, 0.
            SetViewportOrgEx(dc, -client.left(), -client.top(), nullptr);
            // The parent may supply the track brush; a null answer falls back to the system colour
            // in PaintScrollBar.
            const auto track = reinterpret_cast<HBRUSH>(SendMessage(GetParent(hwnd), WM_CTLCOLORSCROLLBAR,
                                                                    reinterpret_cast<WPARAM>(dc),
                                                                    reinterpret_cast<LPARAM>(hwnd)));
            Layer().PaintScrollBar(hwnd, dc, SB_CTL, track);
            EndPaint(hwnd, &ps);
        }
        return 0;
    }
    case WM_LBUTTONDOWN:
    // A double click counts as another press, so quick clicks on an arrow each scroll.
    case WM_LBUTTONDBLCLK: {
        if (ScrollWindowStyle(hwnd) & WS_TABSTOP) SetFocus(hwnd);
        POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // Presses from the frame and from controls share ScrollBarPress, which works in screen
        // coordinates.
        ClientToScreen(hwnd, &at);
        Layer().ScrollBarPress(hwnd, SB_CTL, at);
        return 0;
    }
    case WM_KEYDOWN:
        // The control only reports the key; its position does not move until the parent sets it.
        if (const int code = ScrollCodeOfKey(wParam); code >= 0 && IsWindowEnabled(hwnd))
            NotifyScroll(hwnd, SB_CTL, code);
        return 0;
    case WM_KEYUP:
        // Releasing the key closes the series of scroll messages, as releasing the mouse does.
        if (ScrollCodeOfKey(wParam) >= 0 && IsWindowEnabled(hwnd)) NotifyScroll(hwnd, SB_CTL, SB_ENDSCROLL);
        return 0;
    case WM_GETDLGCODE: return kScrollBarWantsArrows;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, FALSE); return 0;
    case SBM_SETSCROLLINFO:
        return SetBarInfo(hwnd, SB_CTL, reinterpret_cast<LPCSCROLLINFO>(lParam), static_cast<BOOL>(wParam));
    case SBM_GETSCROLLINFO: return GetBarInfo(hwnd, SB_CTL, reinterpret_cast<LPSCROLLINFO>(lParam));
    case SBM_SETPOS:
    case SBM_GETPOS: {
        SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, 0, 0};
        GetBarInfo(hwnd, SB_CTL, &si);
        const int previous = si.nPos;
        if (message == SBM_SETPOS) {
            si.nPos = static_cast<int>(wParam);
            // The structure still has only SIF_POS in its mask, so the range and page are kept.
            // The position returned is the one read before this change.
            SetBarInfo(hwnd, SB_CTL, &si, static_cast<BOOL>(lParam));
        }
        return previous;
    }
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
        SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, 0, 0};
        // Read before the range is set, since a new range can move the position and the old one is
        // what gets returned.
        GetBarInfo(hwnd, SB_CTL, &si);
        const SCROLLINFO range{
            sizeof range, SIF_RANGE, static_cast<int>(wParam), static_cast<int>(lParam), 0, 0, 0};
        SetBarInfo(hwnd, SB_CTL, &range, message == SBM_SETRANGEREDRAW);
        return si.nPos;
    }
    case SBM_GETRANGE: {
        SCROLLINFO si{sizeof si, SIF_RANGE, 0, 0, 0, 0, 0};
        GetBarInfo(hwnd, SB_CTL, &si);
        // Either output pointer may be null and is then skipped.
        if (auto* minPos = reinterpret_cast<LPINT>(wParam)) *minPos = si.nMin;
        if (auto* maxPos = reinterpret_cast<LPINT>(lParam)) *maxPos = si.nMax;
        return 0;
    }
    case SBM_ENABLE_ARROWS: {
        std::shared_ptr<WindowEntry> keep;
        WindowEntry::Bar* b = BarOf(hwnd, SB_CTL, keep);
        if (!b) return FALSE;
        // One flag stands for the whole bar: ESB_DISABLE_BOTH sets it and every other value clears
        // it.
        b->disabled = wParam == ESB_DISABLE_BOTH;
        RedrawBar(hwnd, SB_CTL);
        return TRUE;
    }
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

} // namespace

// Must run before a window of class "ScrollBar" can be created.
void RegisterScrollBarClass()
{
    WNDCLASSEX wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &ScrollBarControlProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = "ScrollBar";
    RegisterClassEx(&wc);
}

} // namespace qxwin

using namespace qxwin;

int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw)
{
    // A control hears it as a message, so that a subclass sees it.
    if (bar == SB_CTL)
        return static_cast<int>(SendMessage(hwnd, SBM_SETSCROLLINFO, static_cast<WPARAM>(redraw),
                                            reinterpret_cast<LPARAM>(info)));
    if (!FrameBar(bar)) return 0;
    // The lambda uses the arguments by reference, which works because the call waits for its
    // result. Returns the position in force after the change.
    return static_cast<int>(
        QxRunOnWindowThread(hwnd, [&] { return static_cast<LRESULT>(SetBarInfo(hwnd, bar, info, redraw)); }));
}

BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info)
{
    if (bar == SB_CTL)
        return static_cast<BOOL>(SendMessage(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)));
    if (!FrameBar(bar)) return FALSE;
    return static_cast<BOOL>(
        QxRunOnWindowThread(hwnd, [&] { return static_cast<LRESULT>(GetBarInfo(hwnd, bar, info)); }));
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw)
{
    // Read first, because SetScrollInfo answers with the new position, not the old one.
    const int previous = GetScrollPos(hwnd, bar);
    SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, pos, 0};
    SetScrollInfo(hwnd, bar, &si, redraw);
    return previous;
}

int GetScrollPos(HWND hwnd, int bar)
{
    SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, 0, 0};
    // Answers 0 both for a bar at position 0 and for one that cannot be read; GetScrollInfo tells
    // the two apart.
    return GetScrollInfo(hwnd, bar, &si) ? si.nPos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw)
{
    SCROLLINFO probe{sizeof probe, SIF_RANGE, 0, 0, 0, 0, 0};
    // SetScrollInfo's result is a position, where 0 says nothing about failure, so reading the
    // range first shows whether the bar exists.
    if (!GetScrollInfo(hwnd, bar, &probe)) return FALSE;
    SCROLLINFO si{sizeof si, SIF_RANGE, minPos, maxPos, 0, 0, 0};
    SetScrollInfo(hwnd, bar, &si, redraw);
    return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, LPINT minPos, LPINT maxPos)
{
    SCROLLINFO si{sizeof si, SIF_RANGE, 0, 0, 0, 0, 0};
    if (!GetScrollInfo(hwnd, bar, &si)) return FALSE;
    if (minPos) *minPos = si.nMin;
    if (maxPos) *maxPos = si.nMax;
    return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show)
{
    if (!Layer().Entry(hwnd)) return FALSE;
    // SB_BOTH is accepted here and covers the two frame bars. SB_CTL instead shows or hides the
    // control's own window.
    if (bar != SB_CTL)
        return static_cast<BOOL>(QxRunOnWindowThread(hwnd, [&]() -> LRESULT {
            if (bar == SB_BOTH || bar == SB_HORZ) ShowBar(hwnd, SB_HORZ, show != FALSE);
            if (bar == SB_BOTH || bar == SB_VERT) ShowBar(hwnd, SB_VERT, show != FALSE);
            return TRUE;
        }));
    ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE);
    return TRUE;
}

BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows)
{
    if (bar == SB_CTL) return static_cast<BOOL>(SendMessage(hwnd, SBM_ENABLE_ARROWS, arrows, 0));
    if (!Layer().Entry(hwnd)) return FALSE;
    return static_cast<BOOL>(QxRunOnWindowThread(hwnd, [&]() -> LRESULT {
        // Looked up again on the window's thread, as the window may have gone since the check
        // above.
        const auto e = Layer().Entry(hwnd);
        if (!e) return FALSE;
        for (int b : {SB_HORZ, SB_VERT})
            if (static_cast<int>(bar) == b || bar == SB_BOTH)
                e->bars[b].disabled = arrows == ESB_DISABLE_BOTH;
        RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
        return TRUE;
    }));
}
