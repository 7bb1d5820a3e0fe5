/*
 * Keeps every menu as a mutex-guarded list of items in one handle table, so an HMENU is a key that
 * each call looks up again. A call resolves the handle first, then locks that one menu and reads
 * or changes its items. A submenu hangs on its parent only through the handle stored in the item's
 * id, and no code here holds the locks of two menus at once. System menus are ordinary pop-ups
 * tagged with their window, which lets EnableMenuItem carry the SC_CLOSE state to the frame.
 */
#include "platform/gui/Menus.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/HandleTable.h"
#include "platform/core/WndStyles.h"
#include "platform/gui/DialogStyles.h"
#include "platform/gui/Menus_p.h"
#include "platform/gui/WindowLayer_p.h"
#include "platform/gui/Windows.h"

namespace {

// One entry of a menu. With MF_POPUP the id holds the submenu's handle instead of a command, so
// the flags must be checked before the id is read.
struct MenuItem {
    UINT flags = 0;
    UINT_PTR id = 0;
    std::string text;
    ULONG_PTR data = 0; // an owner-drawn item's value for its owner
    RECT barRect{};     // where the window that paints its own bar put the item; empty: ours
};

// The mutex guards the items and is not recursive: code that holds it must not call a function
// that locks the same menu.
struct MenuData {
    std::mutex mu;
    bool popup = false;
    HWND systemOf = nullptr; // the window whose system menu this is
    std::vector<MenuItem> items;
};

THandleTable<MenuData>& Menus()
{
    // Allocated once and never deleted, so menu calls made while other statics are being destroyed
    // still have a table.
    static auto* table = new THandleTable<MenuData>;
    return *table;
}

std::shared_ptr<MenuData> Find(HMENU menu)
{
    // The caller shares ownership, so the record stays valid until it lets go, even if another
    // thread destroys the menu meanwhile.
    return Menus().Find(reinterpret_cast<uintptr_t>(menu));
}

HMENU Make(bool popup)
{
    auto m = std::make_shared<MenuData>();
    m->popup = popup;
    return reinterpret_cast<HMENU>(Menus().Add(std::move(m)));
}

// The caller holds m.mu, and the pointer is good only until the lock is released or the item list
// changes. By command, pop-up items are passed over because their id is a handle that might equal
// a command number. Of duplicate ids the first wins.
MenuItem* ItemLocked(MenuData& m, UINT item, UINT flags)
{
    if (flags & MF_BYPOSITION) return item < m.items.size() ? &m.items[item] : nullptr;
    for (auto& i : m.items)
        if (!(i.flags & MF_POPUP) && i.id == item) return &i;
    return nullptr;
}

// The menu that holds the item: by position the menu itself; by command the first menu, in item
// order and depth first, whose own items carry the id, so that a command inside a pop-up is found
// from any menu above it. Null when no menu holds it.
std::shared_ptr<MenuData> Holder(HMENU menu, UINT item, UINT flags, int depth = 0)
{
    auto m = Find(menu);
    // By position the index is not checked here; the caller's ItemLocked does that. No lock is
    // held on return, so callers lock and look the item up again, and must expect it to be gone.
    if (!m || (flags & MF_BYPOSITION)) return m;
    // The copy lets the lock go before the recursion. A menu that contains itself would otherwise
    // lock its own mutex twice.
    std::vector<std::pair<UINT, UINT_PTR>> items; // flags and id, in order
    {
        std::lock_guard lk(m->mu);
        for (const auto& i : m->items)
            items.emplace_back(i.flags, i.id);
    }
    for (const auto& [itemFlags, id] : items) {
        if (!(itemFlags & MF_POPUP)) {
            if (id == item) return m;
        } else if (depth < 16) {
            // The depth limit ends the search when menus contain each other. The starting menu has
            // depth 0; a menu at depth 16 still has its own commands compared, but its pop-ups are
            // not entered.
            if (auto found = Holder(reinterpret_cast<HMENU>(id), item, flags, depth + 1)) return found;
        }
    }
    return nullptr;
}

// An owner-drawn item's "text" is its item data.
MenuItem MakeMenuItem(UINT flags, UINT_PTR id, LPCSTR text)
{
    // MF_BYPOSITION says how the caller's position is meant and is no property of the item: 0x0410
    // is stored as 0x0010, so GetMenuState does not report it.
    MenuItem item{flags & ~MF_BYPOSITION, id, {}, 0};
    if (flags & MF_OWNERDRAW)
        item.data = reinterpret_cast<ULONG_PTR>(text);
    else if (text && !(flags & MF_SEPARATOR))
        item.text = text;
    return item;
}

} // namespace

HMENU CreateMenu()
{
    return Make(false);
}

HMENU CreatePopupMenu()
{
    return Make(true);
}

BOOL DestroyMenu(HMENU menu)
{
    // The handle leaves the table before the submenus are visited, so a menu reached again through
    // its own pop-ups is not found and the recursion ends. Submenus still attached go with their
    // parent.
    const auto m = Menus().Remove(reinterpret_cast<uintptr_t>(menu));
    if (!m) return FALSE;
    for (const auto& i : m->items)
        if (i.flags & MF_POPUP) DestroyMenu(reinterpret_cast<HMENU>(i.id));
    return TRUE;
}

BOOL IsMenu(HMENU menu)
{
    return Find(menu) ? TRUE : FALSE;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text)
{
    const auto m = Find(menu);
    if (!m) return FALSE;
    std::lock_guard lk(m->mu);
    m->items.push_back(MakeMenuItem(flags, id, text));
    return TRUE;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags)
{
    const auto m = Holder(menu, item, flags);
    if (!m) return -1;
    UINT previous = 0;
    HWND system = nullptr;
    bool close = false;
    {
        std::lock_guard lk(m->mu);
        MenuItem* i = ItemLocked(*m, item, flags);
        if (!i) return -1;
        previous = i->flags & (MF_GRAYED | MF_DISABLED);
        // Only the two state bits are replaced. A checked item (0x0008) given MF_GRAYED becomes
        // 0x0009, and the call answers 0, its former state.
        i->flags = (i->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
        system = m->systemOf;
        close = i->id == SC_CLOSE;
    }
    // The window is told after the lock is released, so whatever the redraw runs can read this
    // menu.
    if (system && close) {
        qxwin::Layer().GreyClose(system, (flags & (MF_GRAYED | MF_DISABLED)) != 0);
        RedrawWindow(system, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
    }
    return static_cast<BOOL>(previous);
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags)
{
    const auto m = Holder(menu, item, flags);
    if (!m) return 0xFFFFFFFFu;
    std::lock_guard lk(m->mu);
    MenuItem* i = ItemLocked(*m, item, flags);
    if (!i) return 0xFFFFFFFFu;
    const DWORD previous = i->flags & MF_CHECKED;
    i->flags = (i->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    return previous;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags)
{
    const auto m = Holder(menu, item, flags);
    if (!m) return 0xFFFFFFFFu;
    std::lock_guard lk(m->mu);
    const MenuItem* i = ItemLocked(*m, item, flags);
    // Zero cannot mean failure here: an enabled, unchecked text item has no flag bits set.
    return i ? i->flags : 0xFFFFFFFFu;
}

int GetMenuItemCount(HMENU menu)
{
    const auto m = Find(menu);
    if (!m) return -1;
    std::lock_guard lk(m->mu);
    return static_cast<int>(m->items.size());
}

UINT GetMenuItemID(HMENU menu, int position)
{
    const auto m = Find(menu);
    if (!m || position < 0) return 0xFFFFFFFFu;
    std::lock_guard lk(m->mu);
    if (static_cast<size_t>(position) >= m->items.size()) return 0xFFFFFFFFu;
    const MenuItem& i = m->items[static_cast<size_t>(position)];
    // A pop-up has no command of its own, so it gives the same answer as a bad position.
    return (i.flags & MF_POPUP) ? 0xFFFFFFFFu : static_cast<UINT>(i.id);
}

int GetMenuString(HMENU menu, UINT item, LPSTR text, int maxCount, UINT flags)
{
    const auto m = Holder(menu, item, flags);
    if (!m) return 0;
    std::lock_guard lk(m->mu);
    const MenuItem* i = ItemLocked(*m, item, flags);
    if (!i) return 0;
    // Without a usable buffer the answer is the text's full length, not counting the terminator.
    if (!text || maxCount <= 0) return static_cast<int>(i->text.size());
    // One byte is kept for the terminator: "&Close" with maxCount 4 copies "&Cl" and answers 3.
    const size_t n = std::min(i->text.size(), static_cast<size_t>(maxCount - 1));
    std::memcpy(text, i->text.data(), n);
    text[n] = '\0';
    return static_cast<int>(n);
}

// The menu is built on the first request and kept in the window's entry, so later calls return the
// same handle with any changes made to it. Reverting only drops it; the next plain call builds a
// new one.
HMENU GetSystemMenu(HWND hwnd, BOOL revert)
{
    const auto e = qxwin::Layer().Entry(hwnd);
    if (!e) return nullptr;
    if (revert) {
        // The entry is cleared before the menu is destroyed, so it never holds a dead handle.
        if (e->systemMenu) DestroyMenu(std::exchange(e->systemMenu, nullptr));
        // The close button's grey state is kept apart from the menu and has to be reset on its
        // own.
        qxwin::Layer().GreyClose(hwnd, false);
        return nullptr;
    }
    if (!e->systemMenu) {
        const HMENU menu = CreatePopupMenu();
        // The style is read only while building; a later style change shows up after a revert.
        const DWORD style = static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE));
        AppendMenu(menu, MF_STRING, SC_RESTORE, "&Restore");
        AppendMenu(menu, MF_STRING, SC_MOVE, "&Move");
        if (style & WS_THICKFRAME) AppendMenu(menu, MF_STRING, SC_SIZE, "&Size");
        if (style & WS_MINIMIZEBOX) AppendMenu(menu, MF_STRING, SC_MINIMIZE, "Mi&nimize");
        if (style & WS_MAXIMIZEBOX) AppendMenu(menu, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
        AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenu(menu, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
        // This tag is what makes EnableMenuItem pass a change of SC_CLOSE on to the window.
        Find(menu)->systemOf = hwnd;
        e->systemMenu = menu;
    }
    return e->systemMenu;
}

// ---- editing, submenus and the window's menu ------------------------------------------------------------
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR text)
{
    const auto m = Find(menu);
    if (!m) return FALSE;
    std::lock_guard lk(m->mu);
    size_t at = m->items.size();
    if (flags & MF_BYPOSITION) {
        // A position past the end is clamped: 10 in a menu of 3 items inserts at 3. 0xFFFFFFFF
        // keeps the end chosen above.
        if (position != 0xFFFFFFFFu) at = std::min<size_t>(position, m->items.size());
    } else {
        // By command the new item goes in front of the first item with that id. Only this menu is
        // searched, not its pop-ups, and an unknown id fails the call.
        at = 0;
        while (at < m->items.size() && (m->items[at].flags & MF_POPUP || m->items[at].id != position)) ++at;
        if (at == m->items.size()) return FALSE;
    }
    m->items.insert(m->items.begin() + static_cast<long>(at), MakeMenuItem(flags, id, text));
    return TRUE;
}

BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR text)
{
    const auto m = Find(menu);
    if (!m) return FALSE;
    std::lock_guard lk(m->mu);
    MenuItem* i = ItemLocked(*m, position, flags);
    if (!i) return FALSE;
    // The item is replaced whole: check and grey state come from the new flags, and barRect
    // becomes empty again.
    MenuItem next = MakeMenuItem(flags, id, text);
    // Turning an item owner-drawn keeps its text for the owner that draws it.
    if ((flags & MF_OWNERDRAW) && next.text.empty()) next.text = i->text;
    *i = std::move(next);
    return TRUE;
}

namespace {

BOOL TakeMenuItem(HMENU menu, UINT position, UINT flags, bool destroy)
{
    const auto m = Find(menu);
    if (!m) return FALSE;
    HMENU sub = nullptr;
    {
        std::lock_guard lk(m->mu);
        MenuItem* i = ItemLocked(*m, position, flags);
        if (!i) return FALSE;
        // The submenu's handle is read before the erase, which invalidates the item pointer.
        if (i->flags & MF_POPUP) sub = reinterpret_cast<HMENU>(i->id);
        m->items.erase(m->items.begin() + (i - m->items.data()));
    }
    if (destroy && sub) DestroyMenu(sub);
    return TRUE;
}

} // namespace

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags)
{
    return TakeMenuItem(menu, position, flags, false);
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags)
{
    return TakeMenuItem(menu, position, flags, true);
}

HMENU GetSubMenu(HMENU menu, int position)
{
    const auto m = Find(menu);
    if (!m || position < 0) return nullptr;
    std::lock_guard lk(m->mu);
    if (static_cast<size_t>(position) >= m->items.size()) return nullptr;
    const MenuItem& i = m->items[static_cast<size_t>(position)];
    return (i.flags & MF_POPUP) ? reinterpret_cast<HMENU>(i.id) : nullptr;
}

// Callers get a snapshot they can walk without the lock; later changes to the menu do not reach
// it.
std::vector<QxMenuItemView> QxMenuItems(HMENU menu)
{
    std::vector<QxMenuItemView> out;
    const auto m = Find(menu);
    if (!m) return out;
    std::lock_guard lk(m->mu);
    for (const auto& i : m->items)
        out.push_back(QxMenuItemView{i.flags, i.id, i.text, i.data,
                                     (i.flags & MF_POPUP) ? reinterpret_cast<HMENU>(i.id) : nullptr,
                                     i.barRect});
    return out;
}

HMENU GetMenu(HWND hwnd)
{
    // A child window keeps its control id in the GWLP_ID slot, so only other windows can have a
    // menu there.
    if (!IsWindow(hwnd) || (GetWindowLongPtr(hwnd, GWL_STYLE) & WS_CHILD)) return nullptr;
    const auto menu = reinterpret_cast<HMENU>(GetWindowLongPtr(hwnd, GWLP_ID));
    // The slot may still hold the handle of a menu destroyed since SetMenu, hence the check.
    return IsMenu(menu) ? menu : nullptr;
}

BOOL SetMenu(HWND hwnd, HMENU menu)
{
    // A null menu is accepted and takes the bar away. The former menu is not destroyed and stays
    // with the caller.
    if (!IsWindow(hwnd) || (GetWindowLongPtr(hwnd, GWL_STYLE) & WS_CHILD) || (menu && !IsMenu(menu))) return FALSE;
    SetWindowLongPtr(hwnd, GWLP_ID, reinterpret_cast<LONG_PTR>(menu));
    // The menu band comes or goes: the frame is laid out again.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return TRUE;
}

BOOL DrawMenuBar(HWND hwnd)
{
    if (!GetMenu(hwnd)) return FALSE;
    return RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
}

BOOL QxSetMenuBarItemRect(HMENU menu, UINT position, const RECT* rect)
{
    const auto m = Find(menu);
    if (!m) return FALSE;
    std::lock_guard lk(m->mu);
    if (position >= m->items.size()) return FALSE;
    m->items[position].barRect = rect ? *rect : RECT{};
    return TRUE;
}

BOOL HiliteMenuItem(HWND, HMENU menu, UINT item, UINT flags)
{
    const auto m = Find(menu);
    if (!m) return FALSE;
    std::lock_guard lk(m->mu);
    MenuItem* i = ItemLocked(*m, item, flags);
    if (!i) return FALSE;
    // Only the flag in the record changes; no repaint is requested here.
    i->flags = (flags & MF_HILITE) ? (i->flags | MF_HILITE) : (i->flags & ~MF_HILITE);
    return TRUE;
}
