// Visible windows in the window table: rectangles, show state, z-order, focus, capture and
// activation, and the messages that tell windows about them. Pixels and input are the layer's.
#include <algorithm>
#include <array>
#include <atomic>
#include <map>

#include "platform/core/MessageQueue.h"
#include "platform/core/WndLayer.h"

namespace qxmsg {

namespace {

std::atomic<QxWindowLayer*> g_layer{nullptr};
std::array<std::atomic<uint8_t>, 256> g_keys{};

constexpr BYTE kKeyDown = 0x80;
constexpr BYTE kKeyToggled = 0x01;

LONG Width(const RECT& r)
{
    return r.right - r.left;
}
LONG Height(const RECT& r)
{
    return r.bottom - r.top;
}

// The record of a visible window, or null with the error set.
std::shared_ptr<WindowRecord> VisualLocked(HWND hwnd)
{
    auto rec = FindLocked(hwnd);
    if (!rec || !rec->visual) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return rec;
}

std::shared_ptr<WindowRecord> Visual(HWND hwnd)
{
    std::shared_lock lk(Reg().mu);
    return VisualLocked(hwnd);
}

bool IsChildStyle(const WindowRecord& rec)
{
    return (rec.style & WS_CHILD) != 0 && rec.parent;
}

// The screen position of a window's client origin. The caller holds Reg().mu.
POINT ClientOriginLocked(const WindowRecord& rec)
{
    POINT p{rec.window.left + rec.client.left, rec.window.top + rec.client.top};
    if (IsChildStyle(rec))
        if (const auto parent = FindLocked(rec.parent)) {
            const POINT o = ClientOriginLocked(*parent);
            p.x += o.x;
            p.y += o.y;
        }
    return p;
}

RECT ScreenRectLocked(const WindowRecord& rec)
{
    RECT r = rec.window;
    if (IsChildStyle(rec))
        if (const auto parent = FindLocked(rec.parent)) {
            const POINT o = ClientOriginLocked(*parent);
            r = RECT{r.left + o.x, r.top + o.y, r.right + o.x, r.bottom + o.y};
        }
    return r;
}

// A top-level window owned by a topmost window is in the topmost band too, so its owner can never
// cover it. The caller holds Reg().mu.
bool InTopmostBandLocked(const WindowRecord& rec)
{
    if (rec.exStyle & WS_EX_TOPMOST) return true;
    if (IsChildStyle(rec)) return false;
    int depth = 0; // an owner chain is short; a loop in it must not hang the table
    for (auto o = FindLocked(rec.ownerWnd); o && depth < 64; o = FindLocked(o->ownerWnd), ++depth)
        if (o->exStyle & WS_EX_TOPMOST) return true;
    return false;
}

// The visible children of a window (top-level windows for null), topmost first.
std::vector<std::shared_ptr<WindowRecord>> SiblingsLocked(HWND parent)
{
    std::vector<std::pair<bool, std::shared_ptr<WindowRecord>>> keyed;
    for (const auto& slot : Reg().slots) {
        const auto& r = slot.rec;
        if (!r || !r->visual || r->destroying) continue;
        const bool child = IsChildStyle(*r);
        if (parent ? (child && r->parent == parent) : !child) keyed.emplace_back(InTopmostBandLocked(*r), r);
    }
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first;
        return a.second->zSerial > b.second->zSerial;
    });
    std::vector<std::shared_ptr<WindowRecord>> out;
    out.reserve(keyed.size());
    for (auto& k : keyed)
        out.push_back(std::move(k.second));
    return out;
}

// Windows a top-level window owns, directly or through others, stay above it: brought to the top,
// it takes them along in the order they had. The caller holds Reg().mu exclusively.
void RaiseOwnedLocked(const WindowRecord& owner)
{
    auto& reg = Reg();
    std::vector<WindowRecord*> owned;
    for (const auto& slot : reg.slots) {
        const auto& r = slot.rec;
        if (!r || !r->visual || r->destroying || IsChildStyle(*r) || r.get() == &owner) continue;
        int depth = 0;
        for (auto o = FindLocked(r->ownerWnd); o && depth < 64; o = FindLocked(o->ownerWnd), ++depth)
            if (o.get() == &owner) {
                owned.push_back(r.get());
                break;
            }
    }
    std::sort(owned.begin(), owned.end(), [](auto* a, auto* b) { return a->zSerial < b->zSerial; });
    for (auto* r : owned)
        r->zSerial = reg.nextZ++;
}

bool IsDescendantLocked(HWND ancestor, HWND hwnd)
{
    for (auto rec = FindLocked(hwnd); rec && IsChildStyle(*rec); rec = FindLocked(rec->parent))
        if (rec->parent == ancestor) return true;
    return false;
}

HWND RootLocked(HWND hwnd)
{
    auto rec = FindLocked(hwnd);
    while (rec && IsChildStyle(*rec)) {
        auto parent = FindLocked(rec->parent);
        if (!parent) break;
        rec = parent;
    }
    return rec ? rec->hwnd : nullptr;
}

// Puts a window among its siblings: above all (HWND_TOP), below all (HWND_BOTTOM), in or out of
// the topmost band, or just below another sibling. The caller holds Reg().mu exclusively.
void RestackLocked(WindowRecord& rec, HWND after)
{
    auto& reg = Reg();
    if (after == HWND_TOPMOST) rec.exStyle |= WS_EX_TOPMOST;
    if (after == HWND_NOTOPMOST) rec.exStyle &= ~WS_EX_TOPMOST;
    if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
        rec.zSerial = reg.nextZ++;
        if (!IsChildStyle(rec)) RaiseOwnedLocked(rec);
        return;
    }
    auto siblings = SiblingsLocked(IsChildStyle(rec) ? rec.parent : nullptr);
    std::erase_if(siblings, [&](const auto& s) { return s.get() == &rec; });
    size_t at = siblings.size(); // HWND_BOTTOM
    if (after != HWND_BOTTOM)
        for (size_t i = 0; i < siblings.size(); ++i)
            if (siblings[i]->hwnd == after) at = i + 1;
    std::vector<WindowRecord*> order;
    for (auto& s : siblings)
        order.push_back(s.get());
    order.insert(order.begin() + static_cast<std::ptrdiff_t>(at), &rec);
    // A window placed below a topmost one keeps its own band; the sort puts the bands apart.
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        (*it)->zSerial = reg.nextZ++;
}

struct Geometry {
    RECT window{};
    RECT client{};
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr;
    HWND owner = nullptr;
    bool child = false;
};

bool ReadGeometry(HWND hwnd, Geometry& g)
{
    std::shared_lock lk(Reg().mu);
    const auto rec = VisualLocked(hwnd);
    if (!rec) return false;
    g = Geometry{rec->window, rec->client,   rec->style,        rec->exStyle,
                 rec->parent, rec->ownerWnd, IsChildStyle(*rec)};
    return true;
}

void SetStyleBits(HWND hwnd, DWORD set, DWORD clear)
{
    std::unique_lock lk(Reg().mu);
    if (auto rec = FindLocked(hwnd)) rec->style = (rec->style & ~clear) | set;
}

BOOL SetWindowPosHere(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags)
{
    Geometry g;
    if (!ReadGeometry(hwnd, g)) return FALSE;
    WINDOWPOS wp{hwnd, after, x, y, cx, cy, flags};
    const bool wasVisible = (g.style & WS_VISIBLE) != 0;
    if (!(flags & SWP_NOSENDCHANGING))
        SendMessage(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
    if (!IsWindow(hwnd)) return FALSE;

    RECT nw = g.window;
    if (!(wp.flags & SWP_NOMOVE)) nw = RECT{wp.x, wp.y, wp.x + Width(g.window), wp.y + Height(g.window)};
    if (!(wp.flags & SWP_NOSIZE)) {
        nw.right = nw.left + std::max(wp.cx, 0);
        nw.bottom = nw.top + std::max(wp.cy, 0);
    }
    const bool moved = nw.left != g.window.left || nw.top != g.window.top;
    const bool sized = Width(nw) != Width(g.window) || Height(nw) != Height(g.window);
    RECT client = g.client;
    if (sized || (wp.flags & SWP_FRAMECHANGED)) {
        NCCALCSIZE_PARAMS p{};
        p.rgrc[0] = nw;
        p.rgrc[1] = g.window;
        p.rgrc[2] = RECT{g.window.left + g.client.left, g.window.top + g.client.top,
                         g.window.left + g.client.right, g.window.top + g.client.bottom};
        p.lppos = &wp;
        SendMessage(hwnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&p));
        const RECT& c = p.rgrc[0];
        client.left = std::clamp<LONG>(c.left - nw.left, 0, Width(nw));
        client.top = std::clamp<LONG>(c.top - nw.top, 0, Height(nw));
        client.right = std::clamp<LONG>(c.right - nw.left, client.left, Width(nw));
        client.bottom = std::clamp<LONG>(c.bottom - nw.top, client.top, Height(nw));
    }
    const bool show = (wp.flags & SWP_SHOWWINDOW) && !wasVisible;
    const bool hide = (wp.flags & SWP_HIDEWINDOW) && wasVisible;
    {
        std::unique_lock lk(Reg().mu);
        const auto rec = FindLocked(hwnd);
        if (!rec) return FALSE;
        rec->window = nw;
        rec->client = client;
        if (show) rec->style |= WS_VISIBLE;
        if (hide) rec->style &= ~WS_VISIBLE;
        if (!(wp.flags & SWP_NOZORDER)) RestackLocked(*rec, wp.hwndInsertAfter);
    }
    UINT done = wp.flags & ~(SWP_SHOWWINDOW | SWP_HIDEWINDOW);
    if (!moved) done |= SWP_NOMOVE;
    if (!sized) done |= SWP_NOSIZE;
    if (show) done |= SWP_SHOWWINDOW;
    if (hide) done |= SWP_HIDEWINDOW;
    if (auto* layer = g_layer.load()) layer->Placed(hwnd, done);

    if (!g.child && (show || !(wp.flags & SWP_NOZORDER)) && !(wp.flags & SWP_NOACTIVATE) &&
        !(g.exStyle & WS_EX_NOACTIVATE) && !hide)
        SetActiveWindow(hwnd);
    if (hide) {
        HWND focus = nullptr, active = nullptr, capture = nullptr;
        {
            std::shared_lock lk(Reg().mu);
            focus = Reg().focus;
            active = Reg().active;
            capture = Reg().capture;
        }
        if (capture == hwnd || IsChild(hwnd, capture)) ReleaseCapture();
        if (focus == hwnd || IsChild(hwnd, focus)) SetFocus(g.child ? g.parent : nullptr);
        if (active == hwnd) SetActiveWindow(g.owner);
    }
    wp.x = nw.left;
    wp.y = nw.top;
    wp.cx = Width(nw);
    wp.cy = Height(nw);
    wp.flags = done;
    SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
    return TRUE;
}

UINT SizeType(DWORD style)
{
    if (style & WS_MINIMIZE) return SIZE_MINIMIZED;
    if (style & WS_MAXIMIZE) return SIZE_MAXIMIZED;
    return SIZE_RESTORED;
}

BOOL ShowWindowHere(HWND hwnd, int cmd)
{
    Geometry g;
    if (!ReadGeometry(hwnd, g)) return FALSE;
    const bool wasVisible = (g.style & WS_VISIBLE) != 0;
    const bool minimized = (g.style & WS_MINIMIZE) != 0, maximized = (g.style & WS_MAXIMIZE) != 0;
    UINT flags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER;
    RECT target = g.window;
    bool place = false;
    auto keepNormal = [&] {
        if (minimized || maximized) return;
        std::unique_lock lk(Reg().mu);
        if (auto rec = FindLocked(hwnd)) rec->normal = rec->window;
    };
    switch (cmd) {
    case SW_HIDE:
        if (!wasVisible) return FALSE;
        flags |= SWP_HIDEWINDOW | SWP_NOACTIVATE;
        break;
    case SW_SHOWMAXIMIZED:
        keepNormal();
        if (!maximized) {
            SetStyleBits(hwnd, WS_MAXIMIZE, WS_MINIMIZE);
            if (g.child) {
                RECT pc{};
                GetClientRect(g.parent, &pc);
                target = pc;
            } else {
                // The window may change where and how large it is when maximised.
                MINMAXINFO mmi{};
                DefWindowProc(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
                SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
                target = RECT{mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxPosition.x + mmi.ptMaxSize.x,
                              mmi.ptMaxPosition.y + mmi.ptMaxSize.y};
                if (target.right <= target.left || target.bottom <= target.top)
                    target = g_layer.load() ? g_layer.load()->WorkArea() : g.window;
            }
            place = true;
        }
        flags |= SWP_SHOWWINDOW;
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
        keepNormal();
        if (!minimized) {
            SetStyleBits(hwnd, WS_MINIMIZE, WS_MAXIMIZE);
            // Minimised top-level windows leave the screen, as their icons would.
            target = g.child ? RECT{0, 0, 160, 24} : RECT{-32000, -32000, -32000 + 160, -32000 + 24};
            place = true;
        }
        flags |= SWP_SHOWWINDOW;
        if (cmd != SW_SHOWMINIMIZED) flags |= SWP_NOACTIVATE;
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWDEFAULT:
    case SW_SHOWNOACTIVATE:
        if (minimized || maximized) {
            std::shared_lock lk(Reg().mu);
            if (auto rec = FindLocked(hwnd)) target = rec->normal;
            place = true;
        }
        if (minimized || maximized) SetStyleBits(hwnd, 0, WS_MINIMIZE | WS_MAXIMIZE);
        flags |= SWP_SHOWWINDOW;
        if (cmd == SW_SHOWNOACTIVATE) flags |= SWP_NOACTIVATE;
        break;
    case SW_SHOWNA: flags |= SWP_SHOWWINDOW | SWP_NOACTIVATE; break;
    case SW_SHOW:
    default: flags |= SWP_SHOWWINDOW; break;
    }
    if (place) flags &= ~(SWP_NOSIZE | SWP_NOMOVE);
    if (place) flags |= SWP_FRAMECHANGED;
    const bool showing = (flags & SWP_SHOWWINDOW) != 0;
    if (showing != wasVisible) SendMessage(hwnd, WM_SHOWWINDOW, showing ? TRUE : FALSE, 0);
    if (!IsWindow(hwnd)) return wasVisible;
    SetWindowPosHere(hwnd, HWND_TOP, target.left, target.top, Width(target), Height(target), flags);
    return wasVisible ? TRUE : FALSE;
}

bool OnAnotherThread(HWND hwnd)
{
    const auto rec = hwnd ? Find(hwnd) : nullptr;
    return rec && rec->owner.get() != &MyQueue();
}

// Focus, capture and activation change on the thread of the window that gains them, or, when they
// are cleared, of the window that loses them: that is where their messages belong. Answers whether
// the change was run there (with its answer in `answer`).
bool ChangedOnOwner(HWND gaining, HWND Registry::*losing, HWND (*change)(HWND), HWND* answer)
{
    HWND where = gaining;
    if (!where) {
        std::shared_lock lk(Reg().mu);
        where = Reg().*losing;
    }
    if (!OnAnotherThread(where)) return false;
    *answer =
        reinterpret_cast<HWND>(RunOnOwner(where, [&] { return reinterpret_cast<LRESULT>(change(gaining)); }));
    return true;
}

HWND ExchangeInput(HWND Registry::*field, HWND value)
{
    std::unique_lock lk(Reg().mu);
    return std::exchange(Reg().*field, value);
}

HWND ReadInput(HWND Registry::*field)
{
    std::shared_lock lk(Reg().mu);
    const HWND h = Reg().*field;
    return FindLocked(h) ? h : nullptr;
}

} // namespace

// The part of DefWindowProc that visible windows have whatever the layer does.
bool DefVisibleWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (auto* layer = g_layer.load(); layer && layer->DefWindowProc(hwnd, message, wParam, lParam, result))
        return true;
    *result = 0;
    switch (message) {
    case WM_WINDOWPOSCHANGED: {
        const auto* wp = reinterpret_cast<const WINDOWPOS*>(lParam);
        Geometry g;
        if (!wp || !ReadGeometry(hwnd, g)) return true;
        if (!(wp->flags & SWP_NOMOVE))
            SendMessage(hwnd, WM_MOVE, 0,
                        MAKELPARAM(g.window.left + g.client.left, g.window.top + g.client.top));
        if (!(wp->flags & SWP_NOSIZE) || (wp->flags & SWP_FRAMECHANGED))
            SendMessage(hwnd, WM_SIZE, SizeType(g.style), MAKELPARAM(Width(g.client), Height(g.client)));
        return true;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE && !IsIconic(hwnd)) {
            const HWND focus = GetFocus();
            if (focus != hwnd && !IsChild(hwnd, focus)) SetFocus(hwnd);
        }
        return true;
    case WM_MOUSEACTIVATE: {
        Geometry g;
        if (ReadGeometry(hwnd, g) && g.child) {
            *result = SendMessage(g.parent, WM_MOUSEACTIVATE, wParam, lParam);
            if (*result) return true;
        }
        *result = MA_ACTIVATE;
        return true;
    }
    case WM_NCACTIVATE: *result = TRUE; return true;
    case WM_NCCALCSIZE: return true; // no frame: the client area is the window
    default: return false;
    }
}

} // namespace qxmsg

using namespace qxmsg;

void QxSetWindowLayer(QxWindowLayer* layer)
{
    g_layer.store(layer);
}

QxWindowLayer* QxWindowLayerInstalled()
{
    return g_layer.load();
}

BOOL QxIsVisibleWindow(HWND hwnd)
{
    std::shared_lock lk(Reg().mu);
    const auto rec = FindLocked(hwnd);
    return rec && rec->visual;
}

LRESULT QxRunOnWindowThread(HWND hwnd, const std::function<LRESULT()>& f)
{
    return RunOnOwner(hwnd, f);
}

void QxSetKeyDown(int vk, bool down)
{
    if (vk < 0 || vk > 255) return;
    auto& k = g_keys[static_cast<size_t>(vk)];
    uint8_t v = k.load();
    if (down && !(v & kKeyDown)) v ^= kKeyToggled;
    v = down ? (v | kKeyDown) : (v & ~kKeyDown);
    k.store(v);
}

SHORT GetKeyState(int vk)
{
    if (vk < 0 || vk > 255) return 0;
    const uint8_t v = g_keys[static_cast<size_t>(vk)].load();
    return static_cast<SHORT>(((v & kKeyDown) ? 0x8000 : 0) | (v & kKeyToggled));
}

SHORT GetAsyncKeyState(int vk)
{
    return static_cast<SHORT>(GetKeyState(vk) & 0x8000);
}

void QxNoteCursorPos(POINT screen)
{
    std::unique_lock lk(Reg().mu);
    Reg().cursor = screen;
}

BOOL GetCursorPos(LPPOINT point)
{
    if (!point) return FALSE;
    if (QxWindowLayer* layer = QxWindowLayerInstalled(); layer && layer->PointerNow(point)) return TRUE;
    std::shared_lock lk(Reg().mu);
    *point = Reg().cursor;
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    QxNoteCursorPos(POINT{x, y});
    return TRUE;
}

BOOL ShowWindow(HWND hwnd, int cmdShow)
{
    if (!Visual(hwnd)) return FALSE;
    return static_cast<BOOL>(
        RunOnOwner(hwnd, [&] { return static_cast<LRESULT>(ShowWindowHere(hwnd, cmdShow)); }));
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    if (!Visual(hwnd)) return FALSE;
    return static_cast<BOOL>(RunOnOwner(hwnd, [&] {
        return static_cast<LRESULT>(SetWindowPosHere(hwnd, insertAfter, x, y, cx, cy, flags));
    }));
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hwnd)
{
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

HWND SetParent(HWND hwnd, HWND newParent)
{
    if (!Visual(hwnd) || (newParent && !Visual(newParent))) return nullptr;
    if (newParent == hwnd || IsChild(hwnd, newParent)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const LRESULT old = RunOnOwner(hwnd, [&]() -> LRESULT {
        HWND previous = nullptr;
        {
            std::unique_lock lk(Reg().mu);
            const auto rec = VisualLocked(hwnd);
            if (!rec) return 0;
            previous = IsChildStyle(*rec) ? rec->parent : rec->ownerWnd;
            if (rec->style & WS_CHILD) {
                rec->parent = newParent;
                rec->ownerWnd = nullptr;
            } else {
                rec->parent = nullptr;
                rec->ownerWnd = newParent ? RootLocked(newParent) : nullptr;
            }
            rec->zSerial = Reg().nextZ++;
        }
        if (auto* layer = g_layer.load()) layer->Reparented(hwnd);
        return reinterpret_cast<LRESULT>(previous);
    });
    return reinterpret_cast<HWND>(old);
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect)
{
    std::shared_lock lk(Reg().mu);
    const auto rec = VisualLocked(hwnd);
    if (!rec || !rect) return FALSE;
    *rect = ScreenRectLocked(*rec);
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect)
{
    std::shared_lock lk(Reg().mu);
    const auto rec = VisualLocked(hwnd);
    if (!rec || !rect) return FALSE;
    *rect = RECT{0, 0, Width(rec->client), Height(rec->client)};
    return TRUE;
}

namespace {

// Moves a point by a window's client origin: +1 from client to screen, -1 back.
BOOL ShiftByClientOrigin(HWND hwnd, LPPOINT point, int sign)
{
    std::shared_lock lk(Reg().mu);
    const auto rec = VisualLocked(hwnd);
    if (!rec || !point) return FALSE;
    const POINT o = ClientOriginLocked(*rec);
    point->x += sign * o.x;
    point->y += sign * o.y;
    return TRUE;
}

} // namespace

BOOL ClientToScreen(HWND hwnd, LPPOINT point)
{
    return ShiftByClientOrigin(hwnd, point, 1);
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point)
{
    return ShiftByClientOrigin(hwnd, point, -1);
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count)
{
    POINT a{0, 0}, b{0, 0};
    {
        std::shared_lock lk(Reg().mu);
        if (from) {
            const auto rec = VisualLocked(from);
            if (!rec) return 0;
            a = ClientOriginLocked(*rec);
        }
        if (to) {
            const auto rec = VisualLocked(to);
            if (!rec) return 0;
            b = ClientOriginLocked(*rec);
        }
    }
    const LONG dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    SetLastError(ERROR_SUCCESS);
    return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle)
{
    if (!rect) return FALSE;
    if (auto* layer = g_layer.load()) {
        const RECT in = layer->FrameInsets(style, exStyle, menu != FALSE);
        rect->left -= in.left;
        rect->top -= in.top;
        rect->right += in.right;
        rect->bottom += in.bottom;
    }
    return TRUE;
}

BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu)
{
    return AdjustWindowRectEx(rect, style, menu, 0);
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* wp)
{
    std::shared_lock lk(Reg().mu);
    const auto rec = VisualLocked(hwnd);
    if (!rec || !wp) return FALSE;
    const bool minimized = (rec->style & WS_MINIMIZE) != 0, maximized = (rec->style & WS_MAXIMIZE) != 0;
    wp->length = sizeof(WINDOWPLACEMENT);
    wp->flags = 0;
    wp->showCmd = minimized ? SW_SHOWMINIMIZED : maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    wp->ptMinPosition = rec->minPos;
    wp->ptMaxPosition = rec->maxPos;
    wp->rcNormalPosition = (minimized || maximized) ? rec->normal : rec->window;
    return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* wp)
{
    if (!wp || wp->length != sizeof(WINDOWPLACEMENT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    bool restored = false;
    {
        std::unique_lock lk(Reg().mu);
        const auto rec = VisualLocked(hwnd);
        if (!rec) return FALSE;
        rec->normal = wp->rcNormalPosition;
        rec->minPos = wp->ptMinPosition;
        rec->maxPos = wp->ptMaxPosition;
        restored = !(rec->style & (WS_MINIMIZE | WS_MAXIMIZE));
    }
    const RECT& r = wp->rcNormalPosition;
    if (restored)
        SetWindowPos(hwnd, nullptr, r.left, r.top, Width(r), Height(r), SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(hwnd, static_cast<int>(wp->showCmd));
    return TRUE;
}

BOOL IsWindowVisible(HWND hwnd)
{
    std::shared_lock lk(Reg().mu);
    for (auto rec = FindLocked(hwnd); rec; rec = IsChildStyle(*rec) ? FindLocked(rec->parent) : nullptr) {
        if (!rec->visual || !(rec->style & WS_VISIBLE)) return FALSE;
        if (!IsChildStyle(*rec)) return TRUE;
    }
    return FALSE;
}

BOOL IsWindowEnabled(HWND hwnd)
{
    std::shared_lock lk(Reg().mu);
    const auto rec = FindLocked(hwnd);
    return rec && !(rec->style & WS_DISABLED);
}

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    // Another thread's window changes on its own thread, where its WM_ENABLE belongs.
    if (OnAnotherThread(hwnd))
        return static_cast<BOOL>(
            RunOnOwner(hwnd, [&] { return static_cast<LRESULT>(EnableWindow(hwnd, enable)); }));
    DWORD before = 0;
    {
        std::unique_lock lk(Reg().mu);
        const auto rec = FindLocked(hwnd);
        if (!rec) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        before = rec->style;
    }
    const bool wasDisabled = (before & WS_DISABLED) != 0;
    if (wasDisabled == !enable) return wasDisabled;
    if (!enable) {
        SetStyleBits(hwnd, WS_DISABLED, 0);
        const HWND focus = GetFocus();
        if (focus == hwnd || IsChild(hwnd, focus)) SetFocus(nullptr);
        const HWND capture = GetCapture();
        if (capture == hwnd) ReleaseCapture();
    } else {
        SetStyleBits(hwnd, 0, WS_DISABLED);
    }
    SendMessage(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    if (auto* layer = g_layer.load(); layer && QxIsVisibleWindow(hwnd))
        layer->Placed(hwnd, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    return wasDisabled;
}

BOOL IsIconic(HWND hwnd)
{
    std::shared_lock lk(Reg().mu);
    const auto rec = FindLocked(hwnd);
    return rec && (rec->style & WS_MINIMIZE);
}

BOOL IsZoomed(HWND hwnd)
{
    std::shared_lock lk(Reg().mu);
    const auto rec = FindLocked(hwnd);
    return rec && (rec->style & WS_MAXIMIZE);
}

BOOL IsChild(HWND parent, HWND hwnd)
{
    if (!parent || !hwnd) return FALSE;
    std::shared_lock lk(Reg().mu);
    return IsDescendantLocked(parent, hwnd);
}

HWND GetWindow(HWND hwnd, UINT cmd)
{
    std::shared_lock lk(Reg().mu);
    const auto rec = FindLocked(hwnd);
    if (!rec) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (cmd == GW_OWNER) return rec->ownerWnd;
    if (cmd == GW_CHILD) {
        const auto children = SiblingsLocked(hwnd);
        return children.empty() ? nullptr : children.front()->hwnd;
    }
    if (!rec->visual) return nullptr;
    const auto siblings = SiblingsLocked(IsChildStyle(*rec) ? rec->parent : nullptr);
    if (siblings.empty()) return nullptr;
    const auto it = std::find(siblings.begin(), siblings.end(), rec);
    switch (cmd) {
    case GW_HWNDFIRST: return siblings.front()->hwnd;
    case GW_HWNDLAST: return siblings.back()->hwnd;
    case GW_HWNDNEXT: return it != siblings.end() && it + 1 != siblings.end() ? (*(it + 1))->hwnd : nullptr;
    case GW_HWNDPREV: return it != siblings.end() && it != siblings.begin() ? (*(it - 1))->hwnd : nullptr;
    case GW_ENABLEDPOPUP:
        for (const auto& s : siblings)
            if (s->ownerWnd == hwnd && !(s->style & WS_DISABLED) && (s->style & WS_VISIBLE)) return s->hwnd;
        return nullptr;
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
    }
}

HWND GetTopWindow(HWND hwnd)
{
    if (!hwnd) {
        std::shared_lock lk(Reg().mu);
        const auto top = SiblingsLocked(nullptr);
        return top.empty() ? nullptr : top.front()->hwnd;
    }
    return GetWindow(hwnd, GW_CHILD);
}

HWND GetAncestor(HWND hwnd, UINT flags)
{
    std::shared_lock lk(Reg().mu);
    const auto rec = FindLocked(hwnd);
    if (!rec) return nullptr;
    switch (flags) {
    case GA_PARENT: return IsChildStyle(*rec) ? rec->parent : nullptr;
    case GA_ROOT: return RootLocked(hwnd);
    case GA_ROOTOWNER: {
        HWND h = RootLocked(hwnd);
        for (auto r = FindLocked(h); r && r->ownerWnd; r = FindLocked(r->ownerWnd))
            h = RootLocked(r->ownerWnd);
        return h;
    }
    default: return nullptr;
    }
}

HWND GetDlgItem(HWND dialog, int id)
{
    std::shared_lock lk(Reg().mu);
    for (const auto& slot : Reg().slots)
        if (slot.rec && slot.rec->parent == dialog && dialog && slot.rec->id == id && !slot.rec->destroying)
            return slot.rec->hwnd;
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd)
{
    std::shared_lock lk(Reg().mu);
    const auto rec = FindLocked(hwnd);
    return rec ? static_cast<int>(rec->id) : 0;
}

namespace {

HWND ChildAtLocked(HWND parent, POINT screen, bool skipDisabled)
{
    for (const auto& c : SiblingsLocked(parent)) {
        if (!(c->style & WS_VISIBLE)) continue;
        const RECT r = ScreenRectLocked(*c);
        if (screen.x < r.left || screen.x >= r.right || screen.y < r.top || screen.y >= r.bottom) continue;
        if (skipDisabled && (c->style & WS_DISABLED)) return parent;
        const HWND inner = ChildAtLocked(c->hwnd, screen, skipDisabled);
        return inner ? inner : c->hwnd;
    }
    return nullptr;
}

} // namespace

HWND WindowFromPoint(POINT point)
{
    std::shared_lock lk(Reg().mu);
    return ChildAtLocked(nullptr, point, true);
}

HWND ChildWindowFromPoint(HWND parent, POINT clientPoint)
{
    std::shared_lock lk(Reg().mu);
    const auto rec = VisualLocked(parent);
    if (!rec) return nullptr;
    if (clientPoint.x < 0 || clientPoint.y < 0 || clientPoint.x >= Width(rec->client) ||
        clientPoint.y >= Height(rec->client))
        return nullptr;
    const POINT o = ClientOriginLocked(*rec);
    const POINT screen{clientPoint.x + o.x, clientPoint.y + o.y};
    for (const auto& c : SiblingsLocked(parent)) {
        const RECT r = ScreenRectLocked(*c);
        if (screen.x >= r.left && screen.x < r.right && screen.y >= r.top && screen.y < r.bottom)
            return c->hwnd;
    }
    return parent;
}

namespace {

void Descendants(HWND parent, std::vector<HWND>& out)
{
    std::vector<HWND> children;
    {
        std::shared_lock lk(Reg().mu);
        for (const auto& c : SiblingsLocked(parent))
            children.push_back(c->hwnd);
    }
    for (HWND c : children) {
        out.push_back(c);
        Descendants(c, out);
    }
}

BOOL Enumerate(const std::vector<HWND>& windows, WNDENUMPROC proc, LPARAM lParam)
{
    if (!proc) return FALSE;
    for (HWND h : windows)
        if (IsWindow(h) && !proc(h, lParam)) return FALSE;
    return TRUE;
}

} // namespace

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam)
{
    std::vector<HWND> all;
    if (parent) Descendants(parent, all);
    return Enumerate(all, proc, lParam);
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam)
{
    std::vector<HWND> top;
    {
        std::shared_lock lk(Reg().mu);
        for (const auto& c : SiblingsLocked(nullptr))
            top.push_back(c->hwnd);
    }
    return Enumerate(top, proc, lParam);
}

BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam)
{
    std::vector<HWND> top;
    {
        std::shared_lock lk(Reg().mu);
        for (const auto& c : SiblingsLocked(nullptr))
            if (c->owner->threadId == threadId) top.push_back(c->hwnd);
    }
    return Enumerate(top, proc, lParam);
}

HWND SetFocus(HWND hwnd)
{
    if (hwnd && !Visual(hwnd)) return nullptr;
    if (HWND answer = nullptr; ChangedOnOwner(hwnd, &Registry::focus, &SetFocus, &answer)) return answer;
    // The answer is the focus before the call, even when activating the window's top level
    // moved it on the way.
    const HWND before = ReadInput(&Registry::focus);
    if (hwnd) {
        if (!IsWindowEnabled(hwnd)) return nullptr;
        const HWND root = GetAncestor(hwnd, GA_ROOT);
        if (root && GetActiveWindow() != root) SetActiveWindow(root);
    }
    const HWND old = ReadInput(&Registry::focus);
    if (old == hwnd) return before;
    if (old) SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    ExchangeInput(&Registry::focus, hwnd);
    if (hwnd && ReadInput(&Registry::focus) == hwnd)
        SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    if (auto* layer = g_layer.load()) layer->FocusChanged(GetFocus());
    return before;
}

HWND GetFocus()
{
    return ReadInput(&Registry::focus);
}

namespace {

// Per owner, the owned window activated last.
std::mutex& PopupMutex()
{
    static std::mutex mu;
    return mu;
}
std::map<HWND, HWND>& LastActivePopups()
{
    static std::map<HWND, HWND> popups;
    return popups;
}

void NoteActivePopup(HWND active)
{
    std::lock_guard lk(PopupMutex());
    auto& popups = LastActivePopups();
    // Entries of windows gone are dropped as they are met.
    std::erase_if(popups, [](const auto& entry) { return !IsWindow(entry.first); });
    popups[active] = active;
    for (HWND owner = GetWindow(active, GW_OWNER); owner; owner = GetWindow(owner, GW_OWNER))
        popups[owner] = active;
}

} // namespace

HWND GetLastActivePopup(HWND owner)
{
    if (!IsWindow(owner)) return nullptr;
    HWND popup = nullptr;
    {
        std::lock_guard lk(PopupMutex());
        const auto it = LastActivePopups().find(owner);
        if (it != LastActivePopups().end()) popup = it->second;
    }
    if (!popup || !IsWindow(popup) || !IsWindowVisible(popup)) return owner;
    for (HWND o = popup; o; o = GetWindow(o, GW_OWNER))
        if (o == owner) return popup;
    return owner;
}

HWND SetActiveWindow(HWND hwnd)
{
    if (hwnd) {
        if (!Visual(hwnd)) return nullptr;
        hwnd = GetAncestor(hwnd, GA_ROOT);
    }
    if (HWND answer = nullptr; ChangedOnOwner(hwnd, &Registry::active, &SetActiveWindow, &answer))
        return answer;
    const HWND old = ReadInput(&Registry::active);
    if (old == hwnd) return old;
    ExchangeInput(&Registry::active, hwnd);
    if (hwnd) NoteActivePopup(hwnd);
    if (old) {
        SendMessage(old, WM_NCACTIVATE, FALSE, 0);
        SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old) ? 1 : 0),
                    reinterpret_cast<LPARAM>(hwnd));
        const HWND focus = GetFocus();
        if (!hwnd && (focus == old || IsChild(old, focus))) SetFocus(nullptr);
    }
    if (hwnd) {
        SendMessage(hwnd, WM_NCACTIVATE, TRUE, 0);
        SendMessage(hwnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, IsIconic(hwnd) ? 1 : 0),
                    reinterpret_cast<LPARAM>(old));
    }
    if (auto* layer = g_layer.load()) layer->ActiveChanged(hwnd);
    return old;
}

HWND GetActiveWindow()
{
    return ReadInput(&Registry::active);
}

BOOL SetForegroundWindow(HWND hwnd)
{
    if (!Visual(hwnd)) return FALSE;
    SetActiveWindow(hwnd);
    return TRUE;
}

HWND GetForegroundWindow()
{
    return GetActiveWindow();
}

HWND SetCapture(HWND hwnd)
{
    if (hwnd && !Visual(hwnd)) return nullptr;
    if (HWND answer = nullptr; ChangedOnOwner(hwnd, &Registry::capture, &SetCapture, &answer)) return answer;
    const HWND old = ReadInput(&Registry::capture);
    ExchangeInput(&Registry::capture, hwnd);
    if (old && old != hwnd) SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    if (auto* layer = g_layer.load()) layer->CaptureChanged(hwnd);
    return old;
}

BOOL ReleaseCapture()
{
    if (HWND ignored = nullptr; ChangedOnOwner(nullptr, &Registry::capture, &SetCapture, &ignored))
        return TRUE;
    const HWND old = ExchangeInput(&Registry::capture, nullptr);
    if (old && IsWindow(old)) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
    if (auto* layer = g_layer.load()) layer->CaptureChanged(nullptr);
    return TRUE;
}

HWND GetCapture()
{
    return ReadInput(&Registry::capture);
}

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT track)
{
    if (!track || track->cbSize != sizeof(TRACKMOUSEEVENT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::unique_lock lk(Reg().mu);
    if (track->dwFlags & TME_QUERY) {
        track->dwFlags = 0;
        for (const auto& slot : Reg().slots)
            if (slot.rec && slot.rec->trackFlags) {
                track->dwFlags = slot.rec->trackFlags;
                track->hwndTrack = slot.rec->hwnd;
                break;
            }
        return TRUE;
    }
    const auto rec = VisualLocked(track->hwndTrack);
    if (!rec) return FALSE;
    const DWORD kinds = track->dwFlags & (TME_HOVER | TME_LEAVE | TME_NONCLIENT);
    if (track->dwFlags & TME_CANCEL)
        rec->trackFlags &= ~(kinds & (TME_HOVER | TME_LEAVE));
    else
        rec->trackFlags |= kinds;
    return TRUE;
}

DWORD QxTrackedMouseFlags(HWND hwnd, bool clear)
{
    std::unique_lock lk(Reg().mu);
    const auto rec = FindLocked(hwnd);
    if (!rec) return 0;
    return clear ? std::exchange(rec->trackFlags, 0) : rec->trackFlags;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags)
{
    auto* layer = g_layer.load();
    if (!layer || !Visual(hwnd)) return FALSE;
    if (!layer->Redraw(hwnd, rect, region, flags)) return FALSE;
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
        UpdateWindow(hwnd);
        if (flags & RDW_ALLCHILDREN) {
            std::vector<HWND> all;
            Descendants(hwnd, all);
            for (HWND c : all)
                UpdateWindow(c);
        }
    }
    return TRUE;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase)
{
    return RedrawWindow(hwnd, rect, nullptr, RDW_INVALIDATE | (erase ? RDW_ERASE : 0u));
}

BOOL ValidateRect(HWND hwnd, const RECT* rect)
{
    return RedrawWindow(hwnd, rect, nullptr, RDW_VALIDATE);
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL)
{
    auto* layer = g_layer.load();
    RECT r{};
    const bool any = layer && Visual(hwnd) && layer->UpdateBounds(hwnd, &r);
    if (rect) *rect = any ? r : RECT{};
    return any ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hwnd)
{
    const auto rec = Visual(hwnd);
    if (!rec) return FALSE;
    // Another thread's window paints on its own thread; the paint mark has already woken it.
    if (rec->owner.get() != &MyQueue()) return TRUE;
    bool pending = false;
    {
        std::lock_guard lk(rec->owner->mu);
        pending = std::find(rec->owner->paintPending.begin(), rec->owner->paintPending.end(), hwnd) !=
                  rec->owner->paintPending.end();
    }
    if (pending) SendMessage(hwnd, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL SendNotifyMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto rec = Find(hwnd);
    if (!rec) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (rec->owner.get() == &MyQueue()) {
        SendMessage(hwnd, message, wParam, lParam);
        return TRUE;
    }
    return PostMessage(hwnd, message, wParam, lParam);
}
