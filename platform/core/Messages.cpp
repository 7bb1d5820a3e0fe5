/*
 * Keeps window classes, window handles and each window's life from creation to destruction, all in
 * one process-wide registry guarded by Reg().mu. Code here looks a handle up under that lock,
 * copies out what it needs and lets go of the lock before a window procedure, the layer or a hook
 * runs, because those call back into these functions and the mutex is not recursive. After such a
 * call the window may be gone, so creation looks the handle up again or tests it with IsWindow.
 * Destruction marks the record, sends the last messages, frees the slot and then purges the queue,
 * in that order.
 */
#include "platform/core/Messages.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include <unistd.h>

#include "platform/core/MessageQueue.h"
#include "platform/core/WndLayer.h"

namespace qxmsg {

namespace {

// A handle is the slot index in the low half and the slot's generation in the high half, so a
// handle of a destroyed window never names its successor in the same slot.
HWND MakeHandle(uint32_t index, uint32_t generation)
{
    // Slot 3 in generation 2 becomes 0x200000003. The shift relies on a 64-bit uintptr_t.
    return reinterpret_cast<HWND>((static_cast<uintptr_t>(generation) << 32) | index);
}

bool SplitHandle(HWND hwnd, uint32_t& index, uint32_t& generation)
{
    const auto v = reinterpret_cast<uintptr_t>(hwnd);
    index = static_cast<uint32_t>(v & 0xFFFFFFFFu);
    generation = static_cast<uint32_t>(v >> 32);
    // Generations start at 1 and skip 0 when they wrap, so a null handle, or any value that fits
    // in the low half, is turned away here.
    return generation != 0;
}

} // namespace

std::shared_ptr<WindowRecord> FindLocked(HWND hwnd)
{
    uint32_t index = 0, generation = 0;
    if (!SplitHandle(hwnd, index, generation)) return nullptr;
    auto& slots = Reg().slots;
    // The index is tested first, since a made-up handle may point past the table. A freed slot has
    // already moved to its next generation, so old handles fail the second test.
    if (index >= slots.size() || slots[index].generation != generation) return nullptr;
    return slots[index].rec;
}

WindowRecord* PeekLocked(HWND hwnd)
{
    uint32_t index = 0, generation = 0;
    if (!SplitHandle(hwnd, index, generation)) return nullptr;
    auto& slots = Reg().slots;
    if (index >= slots.size() || slots[index].generation != generation) return nullptr;
    return slots[index].rec.get();
}

std::shared_ptr<WindowRecord> Find(HWND hwnd)
{
    // Takes the lock itself, so code that already holds Reg().mu must call FindLocked instead. The
    // share it returns keeps the record alive even if the window is released meanwhile.
    std::shared_lock lk(Reg().mu);
    return FindLocked(hwnd);
}

// The caller holds Reg().mu exclusively, as the table changes. The slot freed last is used first,
// and its generation went up on release, so the new handle differs from the old one.
HWND AddWindowLocked(std::shared_ptr<WindowRecord> rec)
{
    auto& reg = Reg();
    uint32_t index;
    if (!reg.freeSlots.empty()) {
        index = reg.freeSlots.back();
        reg.freeSlots.pop_back();
    } else {
        index = static_cast<uint32_t>(reg.slots.size());
        reg.slots.emplace_back();
    }
    auto& slot = reg.slots[index];
    // The handle is written before the move on the next line, which leaves rec empty.
    rec->hwnd = MakeHandle(index, slot.generation);
    slot.rec = std::move(rec);
    return slot.rec->hwnd;
}

void ReleaseWindowLocked(HWND hwnd)
{
    uint32_t index = 0, generation = 0;
    if (!SplitHandle(hwnd, index, generation)) return;
    auto& reg = Reg();
    // A second release of the same handle stops here, which keeps a slot from entering the free
    // list twice and being given to two windows.
    if (index >= reg.slots.size() || reg.slots[index].generation != generation) return;
    auto& slot = reg.slots[index];
    // Only the table's share is dropped. DestroyWindow and DestroyFailedWindow hold their own and
    // still use the record's owner afterwards.
    slot.rec.reset();
    // Counts 1, 2 and so on up to 0x7FFFFFFF, where the remainder is 0 and the next generation is
    // 1 again. It never becomes 0, which SplitHandle rejects.
    slot.generation = (slot.generation % 0x7FFFFFFFu) + 1;
    reg.freeSlots.push_back(index);
}

LRESULT CallProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The procedure's address is copied out under the lock and called without it, so the procedure
    // is free to create, change or destroy windows. A window that is already gone answers 0, and
    // one without a procedure gets the default handling.
    WNDPROC proc = nullptr;
    {
        std::shared_lock lk(Reg().mu);
        const WindowRecord* rec = PeekLocked(hwnd);
        if (!rec) return 0;
        proc = rec->proc;
    }
    return proc ? proc(hwnd, message, wParam, lParam) : DefWindowProc(hwnd, message, wParam, lParam);
}

} // namespace qxmsg

using namespace qxmsg;

namespace {

std::string Lower(const char* s)
{
    std::string r(s ? s : "");
    // The cast to unsigned char matters: std::tolower is undefined for negative values, which a
    // plain char above 0x7F can be.
    for (char& c : r)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

// A hook set by QxSetCreateWindowHook waits here for the next CreateWindowEx on the same thread,
// which takes it and clears it. Other threads' creations never see it.
thread_local QxCreateWindowHook t_createHook = nullptr;
thread_local void* t_createHookContext = nullptr;

// The pointer leads into the class map and is good only while the caller holds Reg().mu, since
// UnregisterClass may erase the entry. Letter case does not matter.
const ClassRecord* FindClassLocked(LPCSTR name)
{
    if (!name || !*name) return nullptr;
    const auto it = Reg().classes.find(Lower(name));
    return it == Reg().classes.end() ? nullptr : &it->second;
}

// Pointer-sized slot of a window's extra bytes, checked against their size.
bool ExtraOffsetOk(const WindowRecord& rec, int index)
{
    // The whole LONG_PTR must fit: with 16 extra bytes and an 8-byte LONG_PTR, offsets 0 to 8 pass
    // and 9 fails. The sign is tested first because a negative index would turn into a huge
    // size_t.
    return index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= rec.extra.size();
}

} // namespace

ATOM RegisterClassEx(const WNDCLASSEX* wc)
{
    if (!wc || !wc->lpszClassName || !*wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::unique_lock lk(Reg().mu);
    auto& reg = Reg();
    const std::string key = Lower(wc->lpszClassName);
    // A name already registered, in whatever letter case, gives back its atom. The first
    // definition stays and the new one is ignored.
    if (const auto it = reg.classes.find(key); it != reg.classes.end()) return it->second.atom;
    // An ATOM has 16 bits, so numbering stops after 0xFFFF rather than wrapping onto values in
    // use. Numbers are not handed back when a class is unregistered.
    if (reg.nextAtom > 0xFFFF) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    ClassRecord c;
    c.atom = static_cast<ATOM>(reg.nextAtom++);
    c.name = wc->lpszClassName;
    c.wc = *wc;
    c.wc.cbSize = sizeof(WNDCLASSEX);
    if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName)) c.menuName = wc->lpszMenuName;
    // The string pointers are set only once the record sits in the map. Moving a std::string can
    // move the characters of a short name, while an unordered_map leaves its elements in place as
    // it grows.
    auto& stored = reg.classes.emplace(key, std::move(c)).first->second;
    // The stored copy points at its own strings, not the caller's.
    stored.wc.lpszClassName = stored.name.c_str();
    if (!IS_INTRESOURCE(stored.wc.lpszMenuName)) stored.wc.lpszMenuName = stored.menuName.c_str();
    return stored.atom;
}

ATOM RegisterClass(const WNDCLASS* wc)
{
    if (!wc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const WNDCLASSEX ex{sizeof(WNDCLASSEX), wc->style,        wc->lpfnWndProc,   wc->cbClsExtra,
                        wc->cbWndExtra,     wc->hInstance,    wc->hIcon,         wc->hCursor,
                        wc->hbrBackground,  wc->lpszMenuName, wc->lpszClassName, nullptr};
    return RegisterClassEx(&ex);
}

BOOL UnregisterClass(LPCSTR className, HINSTANCE)
{
    std::unique_lock lk(Reg().mu);
    auto& reg = Reg();
    const auto it = reg.classes.find(Lower(className));
    if (it == reg.classes.end()) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return FALSE;
    }
    // The exclusive lock covers both this scan and the erase. CreateWindowEx finds its class and
    // adds its window under the same lock, so no window of the class can slip in between.
    const bool inUse = std::any_of(reg.slots.begin(), reg.slots.end(), [&](const Registry::Slot& s) {
        return s.rec && Lower(s.rec->className.c_str()) == it->first;
    });
    if (inUse) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    reg.classes.erase(it);
    return TRUE;
}

BOOL GetClassInfoEx(HINSTANCE, LPCSTR className, WNDCLASSEX* out)
{
    std::shared_lock lk(Reg().mu);
    const ClassRecord* c = FindClassLocked(className);
    if (!c || !out) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return FALSE;
    }
    *out = c->wc;
    // The class atom doubles as the true result.
    return c->atom;
}

BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, WNDCLASS* out)
{
    WNDCLASSEX ex{};
    const BOOL ok = GetClassInfoEx(instance, className, &ex);
    if (ok && out)
        *out = WNDCLASS{ex.style, ex.lpfnWndProc, ex.cbClsExtra,    ex.cbWndExtra,   ex.hInstance,
                        ex.hIcon, ex.hCursor,     ex.hbrBackground, ex.lpszMenuName, ex.lpszClassName};
    return ok;
}

int GetClassName(HWND hwnd, LPSTR buffer, int maxCount)
{
    const auto rec = Find(hwnd);
    if (!rec) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // With this test first, maxCount - 1 below cannot be negative and turn into a huge size_t.
    if (!buffer || maxCount <= 0) return 0;
    // One place is kept for the terminator: "Button" with maxCount 4 gives "But" and returns 3.
    const size_t n = std::min(rec->className.size(), static_cast<size_t>(maxCount - 1));
    std::memcpy(buffer, rec->className.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

UINT RegisterWindowMessage(LPCSTR name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::unique_lock lk(Reg().mu);
    auto& reg = Reg();
    // The entry goes in with 0 as a placeholder and gets its number below. A name seen before
    // keeps its number, so all callers in the process agree on it, whatever the letter case.
    const auto [it, added] = reg.registeredMessages.emplace(Lower(name), 0);
    if (added) {
        if (reg.nextAtom > 0xFFFF) {
            // Without this the placeholder would stay, and a later call would return its 0 as if
            // the name were registered, with no error set.
            reg.registeredMessages.erase(it);
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        it->second = reg.nextAtom++;
    }
    return it->second;
}

void QxSetCreateWindowHook(QxCreateWindowHook hook, void* context)
{
    t_createHook = hook;
    t_createHookContext = context;
}

namespace {

// Destroys a window whose creation failed: WM_NCCREATE refused gets only WM_NCDESTROY.
void DestroyFailedWindow(HWND hwnd, bool sendDestroy)
{
    // The procedure may have destroyed the window itself while it was being created.
    if (!IsWindow(hwnd)) return;
    if (sendDestroy) {
        DestroyWindow(hwnd);
        return;
    }
    if (auto rec = Find(hwnd)) {
        // Set before the message goes out, so a DestroyWindow call from the WM_NCDESTROY handler
        // returns at once instead of starting a second destruction.
        rec->destroying = true;
        CallProc(hwnd, WM_NCDESTROY, 0, 0);
        if (rec->visual)
            if (QxWindowLayer* layer = QxWindowLayerInstalled()) layer->Destroyed(hwnd);
        {
            std::unique_lock lk(Reg().mu);
            ReleaseWindowLocked(hwnd);
        }
        // Comes last so that messages posted by the WM_NCDESTROY handler are dropped too.
        PurgeWindow(*rec->owner, hwnd);
    }
}

} // namespace

namespace {

// Where a visible window starts: CW_USEDEFAULT picks a place and size inside the work area.
void PlaceNewWindow(WindowRecord& rec, int x, int y, int width, int height, bool child)
{
    QxWindowLayer* layer = QxWindowLayerInstalled();
    const RECT work = layer ? layer->WorkArea() : RECT{0, 0, 800, 600};
    // x alone decides for both coordinates, and width for both sizes; y and height are then
    // ignored. In a work area of 800 by 600 at the origin, a top-level window with both defaults
    // gets the rectangle 40, 40, 640, 490.
    if (x == CW_USEDEFAULT) {
        x = child ? 0 : work.left + 40;
        y = child ? 0 : work.top + 40;
    }
    if (width == CW_USEDEFAULT) {
        width = child ? 0 : (work.right - work.left) * 3 / 4;
        height = child ? 0 : (work.bottom - work.top) * 3 / 4;
    }
    width = std::max(width, 0);
    height = std::max(height, 0);
    rec.window = RECT{x, y, x + width, y + height};
    // The client area covers the whole window until LayOutNewWindow has asked for the frame.
    rec.client = RECT{0, 0, width, height};
    rec.normal = rec.window;
}

// The first layout of a visible window: its frame, then WM_SIZE and WM_MOVE as after creation.
void LayOutNewWindow(HWND hwnd)
{
    RECT proposed{};
    {
        std::shared_lock lk(Reg().mu);
        if (const auto rec = FindLocked(hwnd)) proposed = rec->window;
    }
    // WM_NCCALCSIZE changes the proposed rectangle in place, so the outer one is kept to measure
    // the frame against.
    const RECT window = proposed;
    SendMessage(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&proposed));
    {
        std::unique_lock lk(Reg().mu);
        // Looked up afresh, since the procedure ran without the lock and may have destroyed the
        // window.
        if (const auto rec = FindLocked(hwnd)) {
            const LONG w = window.right - window.left, h = window.bottom - window.top;
            // Turns the answer into window coordinates: a window at 40, 40 whose client area comes
            // back starting at 44, 66 gets the client corner 4, 26. The clamps keep the client
            // area inside the window and its right and bottom edges from falling before its left
            // and top, whatever the procedure answered.
            rec->client.left = std::clamp<LONG>(proposed.left - window.left, 0, w);
            rec->client.top = std::clamp<LONG>(proposed.top - window.top, 0, h);
            rec->client.right = std::clamp(proposed.right - window.left, rec->client.left, w);
            rec->client.bottom = std::clamp(proposed.bottom - window.top, rec->client.top, h);
        }
    }
    if (QxWindowLayer* layer = QxWindowLayerInstalled())
        layer->Placed(hwnd, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void AfterVisibleCreate(HWND hwnd)
{
    RECT client{};
    GetClientRect(hwnd, &client);
    POINT origin{0, 0};
    HWND parent = nullptr;
    DWORD exStyle = 0;
    LONG_PTR id = 0;
    {
        std::shared_lock lk(Reg().mu);
        if (const auto rec = FindLocked(hwnd)) {
            // The client area's corner in the parent's client coordinates, or on the screen for a
            // top-level window: a window at 40 with a frame 4 wide reports 44.
            origin = POINT{rec->window.left + rec->client.left, rec->window.top + rec->client.top};
            parent = (rec->style & WS_CHILD) ? rec->parent : nullptr;
            exStyle = rec->exStyle;
            id = rec->id;
        }
    }
    SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
    if (parent && !(exStyle & WS_EX_NOPARENTNOTIFY))
        SendMessage(parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, static_cast<WORD>(id)),
                    reinterpret_cast<LPARAM>(hwnd));
}

} // namespace

HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    // The hook belongs to this creation whatever its outcome.
    const QxCreateWindowHook hook = t_createHook;
    void* const hookContext = t_createHookContext;
    // Cleared before any outside code runs, so a window created in turn by the hook or the
    // procedure does not pick up this hook.
    t_createHook = nullptr;
    t_createHookContext = nullptr;

    QxWindowLayer* const layer = QxWindowLayerInstalled();
    const bool child = (style & WS_CHILD) != 0;
    // Windows of threads the layer does not serve, and children of message-only windows, stay
    // message-only: their parent only receives their notifications.
    const bool visual = layer && parent != HWND_MESSAGE && layer->MakesVisibleWindows() &&
                        (!parent || QxIsVisibleWindow(parent)) && (parent || !child);
    // A window that is neither a child nor a pop-up is an overlapped one and gets a caption even
    // if the caller asked for none.
    if (visual && !child && !(style & WS_POPUP)) style |= WS_CLIPSIBLINGS | WS_CAPTION;
    const bool showAfter = visual && (style & WS_VISIBLE);

    auto rec = std::make_shared<WindowRecord>();
    rec->owner = MyQueuePtr();
    rec->text = windowName ? windowName : "";
    rec->instance = instance;
    rec->id = static_cast<LONG_PTR>(reinterpret_cast<uintptr_t>(menu));
    // A visible window starts hidden and in its normal state. The bits taken off here are acted on
    // by the ShowWindow call at the end, once the procedure has accepted the window.
    rec->style = visual ? (style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE)) : style;
    rec->exStyle = exStyle;
    rec->visual = visual;
    // No lock is needed yet, as the record is not in the table and no other thread can reach it.
    if (visual) PlaceNewWindow(*rec, x, y, width, height, child);
    HWND hwnd = nullptr;
    {
        std::unique_lock lk(Reg().mu);
        // Until AddWindowLocked runs, a failure only has to return: there is no handle to release
        // and no message to send.
        const ClassRecord* c = FindClassLocked(className);
        if (!c) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        if (parent && parent != HWND_MESSAGE && !FindLocked(parent)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        // Copied from the class, so replacing the procedure later through SetWindowLongPtr affects
        // this window alone.
        rec->proc = c->wc.lpfnWndProc;
        rec->className = c->name;
        rec->classStyle = c->wc.style;
        rec->extra.assign(static_cast<size_t>(std::max(c->wc.cbWndExtra, 0)), 0);
        rec->parent = parent == HWND_MESSAGE ? nullptr : parent;
        if (visual && !child && parent) {
            // A top-level window's "parent" is its owner: the top-level window of the one given.
            rec->parent = nullptr;
            auto o = FindLocked(parent);
            while (o && (o->style & WS_CHILD) && o->parent)
                o = FindLocked(o->parent);
            rec->ownerWnd = o ? o->hwnd : nullptr;
        }
        // A growing number puts each new window above its older siblings.
        if (visual) rec->zSerial = Reg().nextZ++;
        hwnd = AddWindowLocked(rec);
    }
    if (visual) layer->Created(hwnd);
    // Runs when the handle is already valid but before the window's first message, so the hook's
    // work is in place when WM_NCCREATE arrives.
    if (hook) hook(hwnd, hookContext);

    // The style passed on still has bits such as WS_VISIBLE that were left out of the record.
    CREATESTRUCT cs{param,      instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
                    windowName, className, exStyle};
    if (!SendMessage(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        DestroyFailedWindow(hwnd, false);
        return nullptr;
    }
    // Done between the two creation messages, so a WM_CREATE handler that asks for the client area
    // already gets the one inside the frame.
    if (visual) LayOutNewWindow(hwnd);
    if (SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        // Having accepted WM_NCCREATE, the window goes through the full DestroyWindow, with
        // WM_DESTROY and its children.
        DestroyFailedWindow(hwnd, true);
        return nullptr;
    }
    // A handler may destroy its own window during WM_CREATE and still report success.
    if (!IsWindow(hwnd)) return nullptr;
    if (visual) {
        AfterVisibleCreate(hwnd);
        if (showAfter) {
            // Maximised wins if both bits are set.
            const int cmd = (style & WS_MAXIMIZE)   ? SW_SHOWMAXIMIZED
                            : (style & WS_MINIMIZE) ? SW_SHOWMINIMIZED
                                                    : SW_SHOW;
            ShowWindow(hwnd, cmd);
        }
    }
    return IsWindow(hwnd) ? hwnd : nullptr;
}

namespace {

// What a visible window does before WM_DESTROY: its owned windows go first, it is hidden, and its
// parent hears of its end.
void BeforeVisibleDestroy(HWND hwnd, const WindowRecord& rec)
{
    // The handles are gathered under the lock and destroyed after it, because DestroyWindow takes
    // the same lock exclusively. Owned windows of other threads are passed over, since
    // DestroyWindow would refuse them here.
    std::vector<HWND> owned;
    {
        std::shared_lock lk(Reg().mu);
        for (const auto& slot : Reg().slots)
            if (slot.rec && slot.rec->ownerWnd == hwnd && slot.rec->owner == rec.owner &&
                !slot.rec->destroying)
                owned.push_back(slot.rec->hwnd);
    }
    for (HWND o : owned)
        DestroyWindow(o);
    if (rec.style & WS_VISIBLE)
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    const HWND parent = (rec.style & WS_CHILD) ? rec.parent : nullptr;
    if (parent && !(rec.exStyle & WS_EX_NOPARENTNOTIFY))
        SendMessage(parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, static_cast<WORD>(rec.id)),
                    reinterpret_cast<LPARAM>(hwnd));
}

// Focus, capture and activation leave a window that is going away.
void ForgetInput(HWND hwnd, HWND owner)
{
    bool wasActive = false;
    {
        std::unique_lock lk(Reg().mu);
        auto& reg = Reg();
        if (reg.focus == hwnd) reg.focus = nullptr;
        if (reg.capture == hwnd) reg.capture = nullptr;
        wasActive = reg.active == hwnd;
        if (wasActive) reg.active = nullptr;
    }
    // Called after the lock is released. Activation moves to the owner only if the dying window
    // had it and the owner still exists.
    if (wasActive && owner && IsWindow(owner)) SetActiveWindow(owner);
}

} // namespace

BOOL DestroyWindow(HWND hwnd)
{
    std::shared_ptr<WindowRecord> rec;
    const auto me = MyQueuePtr(); // before the table is locked: a first use registers the queue
    {
        std::unique_lock lk(Reg().mu);
        rec = FindLocked(hwnd);
        if (!rec) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        if (rec->owner != me) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        // A call made from inside the window's own destruction ends here and counts as success.
        if (rec->destroying) return TRUE;
    }
    if (rec->visual) BeforeVisibleDestroy(hwnd, *rec);
    {
        std::unique_lock lk(Reg().mu);
        // Tested again because BeforeVisibleDestroy sends messages without the lock, and a handler
        // may have destroyed this window in the meantime.
        if (rec->destroying) return TRUE;
        rec->destroying = true;
    }
    // The parent hears WM_DESTROY before its children do and WM_NCDESTROY after they are gone. The
    // handle stays valid through both, so handlers can still read the window's text and data.
    CallProc(hwnd, WM_DESTROY, 0, 0);

    // Collected only now, so children that the WM_DESTROY handler created or destroyed are taken
    // into account.
    std::vector<HWND> children;
    {
        std::unique_lock lk(Reg().mu);
        for (const auto& slot : Reg().slots)
            if (slot.rec && slot.rec->parent == hwnd) {
                if (slot.rec->owner == rec->owner)
                    children.push_back(slot.rec->hwnd);
                else
                    slot.rec->parent = nullptr; // another thread's window outlives its parent
            }
    }
    for (HWND child : children)
        DestroyWindow(child);

    if (rec->visual) ForgetInput(hwnd, rec->ownerWnd);
    CallProc(hwnd, WM_NCDESTROY, 0, 0);
    if (rec->visual)
        if (QxWindowLayer* layer = QxWindowLayerInstalled()) layer->Destroyed(hwnd);
    {
        std::unique_lock lk(Reg().mu);
        ReleaseWindowLocked(hwnd);
    }
    // The window is out of the table by now, but rec still holds the record and through it the
    // queue.
    PurgeWindow(*rec->owner, hwnd);
    return TRUE;
}

BOOL IsWindow(HWND hwnd)
{
    return Find(hwnd) ? TRUE : FALSE;
}

HWND GetParent(HWND hwnd)
{
    std::shared_lock lk(Reg().mu);
    const auto rec = FindLocked(hwnd);
    if (!rec) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // A top-level pop-up's parent is its owner.
    if (rec->visual && !(rec->style & WS_CHILD))
        return (rec->style & WS_POPUP) && FindLocked(rec->ownerWnd) ? rec->ownerWnd : nullptr;
    // The stored parent is a plain handle that may have gone stale, in which case the answer is
    // nullptr.
    return FindLocked(rec->parent) ? rec->parent : nullptr;
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId)
{
    const auto rec = Find(hwnd);
    if (!rec) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // The table exists within one process, so each window found in it belongs to this one.
    if (processId) *processId = static_cast<DWORD>(getpid());
    return rec->owner->threadId;
}

LONG_PTR GetWindowLongPtr(HWND hwnd, int index)
{
    std::shared_lock lk(Reg().mu);
    const auto rec = FindLocked(hwnd);
    if (!rec) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(rec->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(rec->instance);
    case GWLP_HWNDPARENT:
        return reinterpret_cast<LONG_PTR>(rec->visual && !(rec->style & WS_CHILD) ? rec->ownerWnd
                                                                                  : rec->parent);
    case GWLP_ID: return rec->id;
    case GWL_STYLE: return static_cast<LONG_PTR>(rec->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(rec->exStyle);
    case GWLP_USERDATA: return rec->userData;
    default: break;
    }
    // An index that matches none of the cases above is a byte offset into the extra bytes.
    if (!ExtraOffsetOk(*rec, index)) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    LONG_PTR v = 0;
    // Copied bytewise because the offset need not be aligned for a LONG_PTR.
    std::memcpy(&v, rec->extra.data() + index, sizeof v);
    return v;
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value)
{
    // Fetched before the table is locked, for the same reason as in DestroyWindow.
    const auto me = MyQueuePtr();
    std::unique_lock lk(Reg().mu);
    const auto rec = FindLocked(hwnd);
    if (!rec) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // The previous value is the result. It may well be 0, so a 0 alone does not tell a caller that
    // the call failed.
    LONG_PTR old = 0;
    switch (index) {
    case GWLP_WNDPROC:
        // Another thread's procedure can only be replaced by that thread.
        if (rec->owner != me) {
            SetLastError(ERROR_ACCESS_DENIED);
            return 0;
        }
        old = reinterpret_cast<LONG_PTR>(rec->proc);
        rec->proc = reinterpret_cast<WNDPROC>(value);
        return old;
    case GWLP_HINSTANCE:
        old = reinterpret_cast<LONG_PTR>(rec->instance);
        rec->instance = reinterpret_cast<HINSTANCE>(value);
        return old;
    case GWLP_HWNDPARENT:
        old = reinterpret_cast<LONG_PTR>(rec->parent);
        rec->parent = reinterpret_cast<HWND>(value);
        return old;
    case GWLP_ID: return std::exchange(rec->id, value);
    case GWL_STYLE: return static_cast<LONG_PTR>(std::exchange(rec->style, static_cast<DWORD>(value)));
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(std::exchange(rec->exStyle, static_cast<DWORD>(value)));
    case GWLP_USERDATA: return std::exchange(rec->userData, value);
    default: break;
    }
    if (!ExtraOffsetOk(*rec, index)) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    std::memcpy(&old, rec->extra.data() + index, sizeof old);
    std::memcpy(rec->extra.data() + index, &value, sizeof value);
    return old;
}

LONG GetWindowLong(HWND hwnd, int index)
{
    // The value is narrowed to a LONG, so pointers and handles need GetWindowLongPtr.
    return static_cast<LONG>(GetWindowLongPtr(hwnd, index));
}

LONG SetWindowLong(HWND hwnd, int index, LONG value)
{
    return static_cast<LONG>(SetWindowLongPtr(hwnd, index, value));
}

BOOL SetWindowText(HWND hwnd, LPCSTR text)
{
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Goes through the window's procedure, which may act on the new text or refuse it.
    // DefWindowProc is what stores it in the record.
    return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int GetWindowText(HWND hwnd, LPSTR buffer, int maxCount)
{
    if (!buffer || maxCount <= 0) return 0;
    // Emptied first, so the caller has a valid string even if nobody fills the buffer.
    buffer[0] = '\0';
    return static_cast<int>(
        SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd)
{
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

int InternalGetWindowText(HWND hwnd, LPSTR buffer, int maxCount)
{
    if (!buffer || maxCount <= 0) return 0;
    // Reads the stored text without sending a message, so it neither runs the window's procedure
    // nor waits for its thread. The result can differ from GetWindowText when a procedure answers
    // WM_GETTEXT itself.
    std::shared_lock lk(Reg().mu);
    const auto rec = FindLocked(hwnd);
    if (!rec) {
        buffer[0] = '\0';
        return 0;
    }
    const size_t n = std::min(rec->text.size(), static_cast<size_t>(maxCount - 1));
    std::memcpy(buffer, rec->text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

namespace {

void StoreText(HWND hwnd, const char* text)
{
    std::unique_lock lk(Reg().mu);
    // A null text clears the stored one, and a window that is gone is ignored.
    if (const auto rec = FindLocked(hwnd)) rec->text = text ? text : "";
}

std::string TextOf(HWND hwnd)
{
    std::shared_lock lk(Reg().mu);
    const auto rec = FindLocked(hwnd);
    // Returns a copy, which the caller can go on using after the lock is released.
    return rec ? rec->text : std::string();
}

} // namespace

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (LRESULT result = 0;
        QxIsVisibleWindow(hwnd) && DefVisibleWindowProc(hwnd, message, wParam, lParam, &result))
        return result;
    switch (message) {
    case WM_NCCREATE: {
        const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        // CreateWindowEx has stored the name already; this picks up one that the procedure changed
        // in the structure before passing the message on. A null name leaves the text as it is.
        if (cs && cs->lpszName) StoreText(hwnd, cs->lpszName);
        return TRUE;
    }
    // A procedure that wants to keep its window open must answer WM_CLOSE itself and not pass it
    // on to here.
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_SETTEXT: StoreText(hwnd, reinterpret_cast<const char*>(lParam)); return TRUE;
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<char*>(lParam);
        // The size is unsigned, so a wParam of 0 has to stop here or wParam - 1 would wrap to a
        // huge count. With "Hello" and a wParam of 4 the buffer gets "Hel" and the result is 3.
        if (!buffer || wParam == 0) return 0;
        const std::string text = TextOf(hwnd);
        const size_t n = std::min(text.size(), static_cast<size_t>(wParam - 1));
        std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(TextOf(hwnd).size());
    // Nothing is drawn; only the pending mark is taken off.
    case WM_PAINT: QxSetPaintPending(hwnd, FALSE); return 0;
    case WM_QUERYENDSESSION: return TRUE;
    default: return 0;
    }
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Calls the procedure it is given, not the one in the record, so a replacement procedure can
    // pass messages on to the one it replaced. Unlike CallProc, it answers 0 for a null procedure
    // instead of using the default handling.
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}
