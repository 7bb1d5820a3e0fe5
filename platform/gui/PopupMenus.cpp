// Pop-up menus and menu bars, drawn by us: a pop-up is a topmost window that never takes the
// activation; while one is open a modal loop runs and the pump hands it the keys and the clicks
// outside it. Owner-drawn items are measured and drawn by the menu's owner.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/WndLayer.h"
#include "platform/gui/Accessibility_p.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Dialogs_p.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Menus_p.h"
#include "platform/gui/SystemMetrics.h"

namespace qxpopup {

constexpr int kFrame = 3;       // frame and padding around the items
constexpr int kCheckWidth = 18; // the check-mark column
constexpr int kArrowWidth = 16; // the submenu-arrow column
constexpr int kTextHeight = 18;
constexpr int kSeparatorHeight = 8;
constexpr int kTabGap = 24;
constexpr int kBarPadding = 7;
constexpr const char* kPopupClass = "#32768";

// The font is created on the first call and kept from then on, so callers select it and restore
// the old one but must not delete it. Measuring and painting share it, which keeps the computed
// widths in step with the drawn text.
HFONT MenuFont()
{
    static const HFONT font = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 1, 0, 0, 0, 0, "MS Shell Dlg");
    return font;
}

SIZE TextSize(const std::string& text)
{
    const HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, MenuFont());
    RECT r{0, 0, 0, 0};
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_SINGLELINE);
    SelectObject(dc, old);
    DeleteDC(dc);
    return SIZE{r.right, r.bottom};
}

struct Item {
    QxMenuItemView view;
    RECT rect{}; // client coordinates of the pop-up, or window coordinates of the bar's window
};

// Splits at the first tab, so "Open", a tab and "Ctrl+O" give "Open" and "Ctrl+O". Without a tab
// the second part is empty, which layout and painting take as no accelerator.
std::pair<std::string, std::string> SplitAccelerator(const std::string& text)
{
    const size_t tab = text.find('\t');
    return tab == std::string::npos ? std::pair{text, std::string()}
                                    : std::pair{text.substr(0, tab), text.substr(tab + 1)};
}

// WM_MEASUREITEM for an owner-drawn item; answers its size.
SIZE Measure(HWND owner, const QxMenuItemView& v)
{
    MEASUREITEMSTRUCT mis{};
    mis.CtlType = ODT_MENU;
    mis.itemID = static_cast<UINT>(v.id);
    mis.itemWidth = 0;
    mis.itemHeight = kTextHeight;
    mis.itemData = v.data;
    // The owner answers by writing into the structure, which is read back once SendMessage
    // returns. With no owner, or one that changes nothing, the item is 0 wide and 18 high.
    if (owner) SendMessage(owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
    return SIZE{static_cast<LONG>(mis.itemWidth), static_cast<LONG>(mis.itemHeight)};
}

UINT ItemState(const QxMenuItemView& v, bool selected)
{
    return (selected ? ODS_SELECTED : 0) | ((v.flags & MF_GRAYED) ? ODS_GRAYED : 0) |
           ((v.flags & MF_DISABLED) ? ODS_DISABLED : 0) | ((v.flags & MF_CHECKED) ? ODS_CHECKED : 0);
}

void DrawOwnerItem(HWND owner, HMENU menu, HDC dc, const Item& item, bool selected)
{
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_MENU;
    dis.itemID = static_cast<UINT>(item.view.id);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = ItemState(item.view, selected);
    dis.hwndItem = reinterpret_cast<HWND>(menu);
    dis.hDC = dc;
    dis.rcItem = item.rect;
    dis.itemData = item.view.data;
    if (owner) SendMessage(owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
}

// Greyed items count as selectable: they can be highlighted, and Pick is where they are refused.
bool Selectable(const QxMenuItemView& v)
{
    return !(v.flags & MF_SEPARATOR);
}
bool Enabled(const QxMenuItemView& v)
{
    return !(v.flags & (MF_GRAYED | MF_DISABLED));
}

// ---- the open pop-ups -----------------------------------------------------------------------------
struct Popup {
    // Null until CreateWindowEx has returned, so PopupOf finds nothing for messages sent during
    // creation.
    HWND hwnd = nullptr;
    HMENU menu = nullptr;
    std::vector<Item> items;
    int selected = -1;
    SIZE size{};
};

// One menu session, living on the stack of Track or TrackBar. The window procedure and the key
// handlers reach it through g_tracking and end it by setting done; the function that started it
// then closes the pop-ups and passes on what was picked.
struct Tracking {
    HWND owner = nullptr;
    UINT flags = 0;
    // Held by pointer so that a Popup& stays valid when OpenPopup adds a submenu and the vector
    // grows.
    std::vector<std::unique_ptr<Popup>> popups; // the first one is the menu tracked, then its submenus
    bool done = false;
    UINT picked = 0;
    // A session on a window's menu bar: the bar item selected (its menu dropped or not), and
    // whether the keyboard started it, which shows the bar's mnemonics.
    HWND bar = nullptr;
    HMENU barMenu = nullptr;
    int barIndex = -1;
    bool keyboard = false;
    WPARAM lastDown = 0; // the last key pressed during the session
};

// The session in progress, or null. While it is set no second session can start, and it must be
// cleared before the Tracking it points to goes out of scope.
Tracking* g_tracking = nullptr;

Popup* PopupOf(HWND hwnd)
{
    if (!g_tracking) return nullptr;
    for (auto& p : g_tracking->popups)
        if (p->hwnd == hwnd) return p.get();
    return nullptr;
}

// Stacks the items from the top down and derives the window size from them. Two text items, the
// wider needing 100, get (3, 3, 103, 21) and (3, 21, 103, 39) in a window of 106 by 42.
void LayoutPopup(Popup& p, HWND owner)
{
    p.items.clear();
    int width = 0, y = kFrame;
    for (const auto& v : QxMenuItems(p.menu)) {
        Item item{v, {}};
        SIZE s{};
        if (v.flags & MF_SEPARATOR) {
            s = SIZE{0, kSeparatorHeight};
        } else if (v.flags & MF_OWNERDRAW) {
            s = Measure(owner, v);
        } else {
            const auto [text, accel] = SplitAccelerator(v.text);
            // A text 40 wide with an accelerator 30 wide needs 18 + 40 + 24 + 30 + 16 = 128. The
            // check and arrow columns are counted even when unused, so that the texts line up.
            s.cx = kCheckWidth + TextSize(text).cx + (accel.empty() ? 0 : kTabGap + TextSize(accel).cx) +
                   kArrowWidth;
            s.cy = kTextHeight;
        }
        item.rect = RECT{kFrame, y, 0, y + s.cy};
        width = std::max<int>(width, s.cx);
        y += s.cy;
        p.items.push_back(item);
    }
    // The right edges wait for a second pass because the widest item is known only now.
    for (auto& i : p.items)
        i.rect.right = kFrame + width;
    p.size = SIZE{width + 2 * kFrame, y + kFrame};
}

void PaintArrow(HDC dc, const RECT& r, COLORREF color)
{
    const HPEN pen = CreatePen(PS_SOLID, 1, color);
    const HGDIOBJ old = SelectObject(dc, pen);
    const int x = r.right - kArrowWidth / 2 - 2, y = (r.top + r.bottom) / 2;
    // LineTo leaves out its end point, so the four columns are 7, 5, 3 and 1 pixels high and form
    // a triangle pointing right.
    for (int d = 0; d < 4; ++d) {
        MoveToEx(dc, x + d, y - 3 + d, nullptr);
        LineTo(dc, x + d, y + 4 - d);
    }
    SelectObject(dc, old);
    DeleteObject(pen);
}

void PaintCheck(HDC dc, const RECT& r, COLORREF color)
{
    const HPEN pen = CreatePen(PS_SOLID, 1, color);
    const HGDIOBJ old = SelectObject(dc, pen);
    const int x = r.left + 4, y = (r.top + r.bottom) / 2 - 1;
    for (int d = 0; d < 2; ++d) {
        MoveToEx(dc, x, y + d, nullptr);
        LineTo(dc, x + 3, y + 3 + d);
        LineTo(dc, x + 9, y - 3 + d);
    }
    SelectObject(dc, old);
    DeleteObject(pen);
}

void PaintTextItem(HDC dc, const Item& item, bool selected)
{
    const QxMenuItemView& v = item.view;
    const RECT& r = item.rect;
    FillRect(dc, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
    const COLORREF ink = !Enabled(v) ? GetSysColor(COLOR_GRAYTEXT)
                                     : GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
    SetTextColor(dc, ink);
    SetBkMode(dc, TRANSPARENT);
    const auto [text, accel] = SplitAccelerator(v.text);
    // Text and accelerator share this rectangle, one drawn from its left and the other from its
    // right; the margins keep both clear of the check mark and the arrow.
    RECT t{r.left + kCheckWidth, r.top, r.right - kArrowWidth, r.bottom};
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    if (!accel.empty())
        DrawText(dc, accel.c_str(), static_cast<int>(accel.size()), &t,
                 DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    if (v.flags & MF_CHECKED) PaintCheck(dc, r, ink);
    if (v.flags & MF_POPUP) PaintArrow(dc, r, ink);
}

void PaintPopup(HWND hwnd, HDC dc)
{
    Popup* p = PopupOf(hwnd);
    RECT client{};
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_MENU));
    // A raised frame: light and dark outside, highlight and shadow inside.
    auto edge = [&](RECT r, int topLeft, int bottomRight) {
        const RECT top{r.left, r.top, r.right - 1, r.top + 1}, left{r.left, r.top, r.left + 1, r.bottom - 1};
        const RECT bottom{r.left, r.bottom - 1, r.right, r.bottom},
            right{r.right - 1, r.top, r.right, r.bottom};
        FillRect(dc, &top, GetSysColorBrush(topLeft));
        FillRect(dc, &left, GetSysColorBrush(topLeft));
        FillRect(dc, &bottom, GetSysColorBrush(bottomRight));
        FillRect(dc, &right, GetSysColorBrush(bottomRight));
    };
    edge(client, COLOR_3DLIGHT, COLOR_3DDKSHADOW);
    edge(RECT{1, 1, client.right - 1, client.bottom - 1}, COLOR_3DHIGHLIGHT, COLOR_3DSHADOW);
    // A window without an entry, as while it is being created or destroyed, gets just the
    // background and frame.
    if (!p) return;
    const HGDIOBJ oldFont = SelectObject(dc, MenuFont());
    for (size_t i = 0; i < p->items.size(); ++i) {
        const Item& item = p->items[i];
        const bool selected = static_cast<int>(i) == p->selected;
        if (item.view.flags & MF_SEPARATOR) {
            // The separator is a two-pixel groove in the middle: for an item from 3 to 11 the dark
            // line is at 6 and the light one at 7.
            const int y = (item.rect.top + item.rect.bottom) / 2 - 1;
            const RECT dark{item.rect.left + 1, y, item.rect.right - 1, y + 1};
            const RECT light{item.rect.left + 1, y + 1, item.rect.right - 1, y + 2};
            FillRect(dc, &dark, GetSysColorBrush(COLOR_3DSHADOW));
            FillRect(dc, &light, GetSysColorBrush(COLOR_3DHIGHLIGHT));
        } else if (item.view.flags & MF_OWNERDRAW) {
            DrawOwnerItem(g_tracking ? g_tracking->owner : nullptr, p->menu, dc, item, selected);
        } else {
            PaintTextItem(dc, item, selected);
        }
    }
    SelectObject(dc, oldFont);
}

// Closes pop-ups from the deepest up until `level` of them remain, so 0 closes them all and
// LevelOf(p) + 1 keeps p but not its submenus. A live owner gets a WM_UNINITMENUPOPUP for each, to
// match OpenPopup's WM_INITMENUPOPUP.
void CloseFrom(size_t level)
{
    if (!g_tracking) return;
    while (g_tracking->popups.size() > level) {
        // The handles are copied because pop_back frees the entry. The entry goes before the
        // window does, so that messages sent during destruction no longer find a Popup.
        const HWND h = g_tracking->popups.back()->hwnd;
        const HMENU m = g_tracking->popups.back()->menu;
        g_tracking->popups.pop_back();
        if (IsWindow(h)) DestroyWindow(h);
        if (g_tracking->owner)
            SendMessage(g_tracking->owner, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(m), 0);
    }
}

size_t LevelOf(const Popup* p)
{
    for (size_t i = 0; g_tracking && i < g_tracking->popups.size(); ++i)
        if (g_tracking->popups[i].get() == p) return i;
    return 0;
}

void Select(Popup& p, int index)
{
    // Mouse moves come here repeatedly for the same item; without this test each would repaint the
    // pop-up and send another WM_MENUSELECT.
    if (p.selected == index) return;
    p.selected = index;
    InvalidateRect(p.hwnd, nullptr, FALSE);
    if (g_tracking && g_tracking->owner && index >= 0) {
        const auto& v = p.items[static_cast<size_t>(index)].view;
        // The low word is the position for an item that opens a submenu and the command id for any
        // other.
        SendMessage(g_tracking->owner, WM_MENUSELECT,
                    MAKEWPARAM(static_cast<WORD>((v.flags & MF_POPUP) ? index : static_cast<int>(v.id)),
                               static_cast<WORD>(v.flags & 0xFFFF)),
                    reinterpret_cast<LPARAM>(p.menu));
    }
}

HWND OpenPopup(HMENU menu, POINT at, UINT flags, const RECT* exclude);

void OpenSubmenu(Popup& p, int index)
{
    const size_t level = LevelOf(&p);
    const Item& item = p.items[static_cast<size_t>(index)];
    // Already open: the pointer is on its way there.
    if (g_tracking->popups.size() > level + 1 && g_tracking->popups[level + 1]->menu == item.view.sub) return;
    // This runs before the check below, so moving to a greyed item still closes a neighbour's
    // submenu.
    CloseFrom(level + 1);
    if (!(item.view.flags & MF_POPUP) || !Enabled(item.view)) return;
    // A pop-up's first item lies kFrame below its top edge, so starting kFrame higher puts it
    // level with the item it belongs to.
    POINT at{item.rect.right + kFrame, item.rect.top - kFrame};
    ClientToScreen(p.hwnd, &at);
    OpenPopup(item.view.sub, at, TPM_LEFTALIGN | TPM_TOPALIGN, nullptr);
}

// Acts on an item as a click or Enter does: a submenu opens, a command ends the session. The id is
// only recorded here; it is delivered after the pop-ups have closed.
void Pick(Popup& p, int index)
{
    if (index < 0 || !g_tracking) return;
    const Item& item = p.items[static_cast<size_t>(index)];
    if (!Selectable(item.view) || !Enabled(item.view)) return;
    if (item.view.flags & MF_POPUP) {
        OpenSubmenu(p, index);
        return;
    }
    g_tracking->picked = static_cast<UINT>(item.view.id);
    g_tracking->done = true;
}

int ItemAt(const Popup& p, POINT client)
{
    for (size_t i = 0; i < p.items.size(); ++i)
        if (PtInRect(&p.items[i].rect, client)) return static_cast<int>(i);
    return -1;
}

// Finds the next selectable item, wrapping round and trying `from` itself last. With no selection
// (-1), going down starts at item 0 and going up at the last one: with 5 items, (0 - 1 + 10) % 5 =
// 4. Adding n * 2 keeps the remainder from being negative. An empty menu, or one of separators
// alone, gives -1.
int Step(const Popup& p, int from, int direction)
{
    const int n = static_cast<int>(p.items.size());
    for (int k = 1; k <= n; ++k) {
        const int i = ((from < 0 ? (direction > 0 ? -1 : 0) : from) + direction * k + n * 2) % n;
        if (Selectable(p.items[static_cast<size_t>(i)].view)) return i;
    }
    return -1;
}

LRESULT CALLBACK PopupProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Popup* p = PopupOf(hwnd);
    switch (message) {
    // Keeps a click on the pop-up from activating it, so the active window stays as it was.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        const HDC dc = BeginPaint(hwnd, &ps);
        PaintPopup(hwnd, dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
        if (!p) return 0;
        const int i = ItemAt(*p, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        // A press selects and opens just as a move does; the choice waits for the release. Off the
        // items or over a separator nothing changes, so an open submenu survives the pointer
        // crossing a separator.
        if (i >= 0 && Selectable(p->items[static_cast<size_t>(i)].view)) {
            Select(*p, i);
            // Pointing at another item of this level closes the submenus below it.
            if (p->items[static_cast<size_t>(i)].view.flags & MF_POPUP)
                OpenSubmenu(*p, i);
            else
                CloseFrom(LevelOf(p) + 1);
        }
        return 0;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
        if (!p || !g_tracking) return 0;
        if (message == WM_RBUTTONUP && !(g_tracking->flags & TPM_RIGHTBUTTON)) return 0;
        const int i = ItemAt(*p, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        // Pointing at a submenu item has already opened it, so a release there does nothing.
        if (i >= 0 && !(p->items[static_cast<size_t>(i)].view.flags & MF_POPUP)) Pick(*p, i);
        return 0;
    }
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

void RegisterPopupClass()
{
    static const bool registered = [] {
        WNDCLASSEX wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_SAVEBITS | CS_DBLCLKS;
        wc.lpfnWndProc = &PopupProc;
        wc.lpszClassName = kPopupClass;
        return RegisterClassEx(&wc) != 0;
    }();
    (void)registered;
}

// Shows a pop-up at `at` (aligned by the TPM_ flags), kept inside the work area and, when given,
// off the rectangle it drops from.
HWND OpenPopup(HMENU menu, POINT at, UINT flags, const RECT* exclude)
{
    if (!g_tracking) return nullptr;
    RegisterPopupClass();
    // Sent before the layout, so that items the owner adds, greys or checks in its handler are
    // measured and shown.
    if (g_tracking->owner)
        SendMessage(g_tracking->owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu),
                    MAKELPARAM(static_cast<WORD>(g_tracking->popups.size()), FALSE));
    auto p = std::make_unique<Popup>();
    p->menu = menu;
    LayoutPopup(*p, g_tracking->owner);
    int x = at.x, y = at.y;
    if (flags & TPM_RIGHTALIGN)
        x -= p->size.cx;
    else if (flags & TPM_CENTERALIGN)
        x -= p->size.cx / 2;
    if (flags & TPM_BOTTOMALIGN)
        y -= p->size.cy;
    else if (flags & TPM_VCENTERALIGN)
        y -= p->size.cy / 2;
    RECT work{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    if (x + p->size.cx > work.right) x = std::max<int>(work.left, work.right - p->size.cx);
    // A menu that would run off the bottom flips above the rectangle it drops from: with that top
    // at 700 and a height of 200 it goes to 500. Without such a rectangle it is moved up just
    // enough to fit.
    if (y + p->size.cy > work.bottom) y = exclude ? exclude->top - p->size.cy : work.bottom - p->size.cy;
    // These come last, so a menu larger than the work area keeps its top left corner in view.
    x = std::max<int>(x, work.left);
    y = std::max<int>(y, work.top);
    Popup* raw = p.get();
    // The entry is added before its window exists. If creation fails it stays with a null handle,
    // and CloseFrom still removes it and notifies the owner.
    g_tracking->popups.push_back(std::move(p));
    raw->hwnd =
        CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kPopupClass, nullptr, WS_POPUP, x,
                       y, raw->size.cx, raw->size.cy, g_tracking->owner, nullptr, nullptr, nullptr);
    if (raw->hwnd) ShowWindow(raw->hwnd, SW_SHOWNOACTIVATE);
    return raw->hwnd;
}

Popup* Deepest()
{
    return g_tracking && !g_tracking->popups.empty() ? g_tracking->popups.back().get() : nullptr;
}

bool IsOurs(HWND hwnd)
{
    return PopupOf(hwnd) != nullptr;
}

bool BarKey(WPARAM vk);

// Returns true when the key was used. In a bar session BarKey has the first say; what it leaves
// goes to the deepest open pop-up, the one that answers the keyboard.
bool MenuKey(WPARAM vk)
{
    if (g_tracking && g_tracking->bar && BarKey(vk)) return true;
    Popup* p = Deepest();
    if (!p) return false;
    switch (vk) {
    case VK_UP:
    case VK_DOWN: Select(*p, Step(*p, p->selected, vk == VK_DOWN ? 1 : -1)); return true;
    case VK_RIGHT:
        if (p->selected >= 0 && (p->items[static_cast<size_t>(p->selected)].view.flags & MF_POPUP)) {
            OpenSubmenu(*p, p->selected);
            // Deepest is still p when the item was greyed, and then there is no submenu to select
            // in.
            if (Popup* sub = Deepest(); sub != p) Select(*sub, Step(*sub, -1, 1));
        }
        return true;
    case VK_LEFT:
    case VK_ESCAPE:
        // One level closes at a time; at the first pop-up there is nothing to go back to, so the
        // session ends.
        if (g_tracking->popups.size() > 1)
            CloseFrom(g_tracking->popups.size() - 1);
        else
            g_tracking->done = true;
        return true;
    case VK_RETURN:
        if (p->selected >= 0) {
            Pick(*p, p->selected);
            if (Popup* sub = Deepest(); sub != p) Select(*sub, Step(*sub, -1, 1));
        }
        return true;
    default: return false;
    }
}

// The position of the item whose mnemonic (the letter after a single '&') is the character, or -1.
int MnemonicIndex(const std::vector<std::string>& texts, char c)
{
    const int key = tolower(static_cast<unsigned char>(c));
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::string& t = texts[i];
        for (size_t k = 0; k + 1 < t.size(); ++k) {
            if (t[k] != '&') continue;
            // A doubled ampersand stands for a literal one and is skipped as a pair, so in "A &&
            // &B" the mnemonic is b. After the first single ampersand the rest of the text is not
            // looked at.
            if (t[k + 1] == '&') {
                ++k;
                continue;
            }
            if (tolower(static_cast<unsigned char>(t[k + 1])) == key) return static_cast<int>(i);
            break;
        }
    }
    return -1;
}

bool BarChar(char c);

// The item whose mnemonic is the character.
bool MenuChar(char c)
{
    Popup* p = Deepest();
    if (!p) return g_tracking && g_tracking->bar && BarChar(c);
    std::vector<std::string> texts;
    // Separators contribute a text too, so that positions in this list match positions in the
    // menu.
    for (const Item& item : p->items)
        texts.push_back(item.view.text);
    const int i = MnemonicIndex(texts, c);
    if (i < 0) return false;
    Select(*p, i);
    Pick(*p, i);
    return true;
}

// Runs a pop-up menu to its end and returns the id picked. The result is 0 when the menu is
// dismissed, when the handle is not a menu, or when another session is in progress. The owner is
// told of the start and the end, and posting the command is left to the caller.
UINT Track(HMENU menu, UINT flags, POINT at, HWND owner, const RECT* exclude)
{
    if (g_tracking || !IsMenu(menu)) return 0;
    Tracking tracking;
    tracking.owner = owner;
    tracking.flags = flags;
    g_tracking = &tracking;
    if (owner) SendMessage(owner, WM_ENTERMENULOOP, TRUE, 0);
    const HWND first = OpenPopup(menu, at, flags, exclude);
    if (first)
        QxModalLoop(
            first, [&] { return tracking.done; }, [&] { tracking.done = true; });
    // This must come before g_tracking is cleared, because CloseFrom does nothing without a
    // session.
    CloseFrom(0);
    g_tracking = nullptr;
    // A handler run during the loop may have destroyed the owner. Flags of 0xFFFF with a null menu
    // are the Win32 signal that the menu has closed.
    if (owner && IsWindow(owner)) {
        SendMessage(owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
        SendMessage(owner, WM_EXITMENULOOP, TRUE, 0);
    }
    return tracking.picked;
}

// ---- the menu bar ---------------------------------------------------------------------------------------
// The bar's items in the band, in window coordinates of `hwnd`.
std::vector<Item> BarLayout(HWND hwnd, HMENU bar, const RECT& band)
{
    std::vector<Item> items;
    int x = band.left;
    for (const auto& v : QxMenuItems(bar)) {
        // An item that already has a rectangle keeps it, and the next one continues from its right
        // edge. Others are placed by their width: a text 30 wide takes 30 + 2 * 7 = 44.
        if (v.barRect.right > v.barRect.left && v.barRect.bottom > v.barRect.top) {
            items.push_back(Item{v, v.barRect});
            x = v.barRect.right;
            continue;
        }
        int w = 0;
        if (v.flags & MF_OWNERDRAW)
            w = Measure(hwnd, v).cx;
        else if (!(v.flags & MF_SEPARATOR))
            w = TextSize(v.text).cx + 2 * kBarPadding;
        items.push_back(Item{v, RECT{x, band.top, x + w, band.bottom}});
        x += w;
    }
    return items;
}

RECT BandOf(HWND hwnd)
{
    return GetMenu(hwnd) ? QxMenuBandRect(hwnd) : RECT{};
}

// ---- a session on the menu bar ------------------------------------------------------------------------
bool BarItemUsable(const QxMenuItemView& v)
{
    return !(v.flags & MF_SEPARATOR);
}

// Moves the bar's selection to `index`, highlighting its item.
void SelectBar(int index)
{
    Tracking& t = *g_tracking;
    if (t.barIndex >= 0) HiliteMenuItem(t.bar, t.barMenu, static_cast<UINT>(t.barIndex), MF_BYPOSITION);
    t.barIndex = index;
    if (index >= 0) {
        HiliteMenuItem(t.bar, t.barMenu, static_cast<UINT>(index), MF_BYPOSITION | MF_HILITE);
        const auto items = QxMenuItems(t.barMenu);
        // The items are read afresh and the index checked, since a handler may have changed the
        // menu meanwhile.
        if (static_cast<size_t>(index) < items.size()) {
            const QxMenuItemView& v = items[static_cast<size_t>(index)];
            SendMessage(t.bar, WM_MENUSELECT,
                        MAKEWPARAM(static_cast<WORD>((v.flags & MF_POPUP) ? index : static_cast<int>(v.id)),
                                   static_cast<WORD>(v.flags & 0xFFFF)),
                        reinterpret_cast<LPARAM>(t.barMenu));
        }
    }
    DrawMenuBar(t.bar);
    QxAccessibleChanged(t.bar);
}

// The bar item next to the selected one in a direction, wrapping round.
int BarStep(int direction)
{
    const auto items = QxMenuItems(g_tracking->barMenu);
    const int n = static_cast<int>(items.size());
    for (int k = 1; k <= n; ++k) {
        // With 4 items and the first one selected, going left gives (0 - 1 + 8) % 4 = 3, the last.
        const int i = ((g_tracking->barIndex < 0 ? 0 : g_tracking->barIndex) + direction * k + n * 2) % n;
        if (BarItemUsable(items[static_cast<size_t>(i)])) return i;
    }
    return -1;
}

// Drops the selected bar item's menu below it; from the keyboard its first item is selected. A bar
// item that is a command is picked instead when `pickCommand`.
void DropBar(bool selectFirst, bool pickCommand)
{
    Tracking& t = *g_tracking;
    CloseFrom(0);
    const auto items = QxMenuItems(t.barMenu);
    if (t.barIndex < 0 || static_cast<size_t>(t.barIndex) >= items.size()) return;
    const QxMenuItemView& v = items[static_cast<size_t>(t.barIndex)];
    if (!Enabled(v)) return;
    if (!(v.flags & MF_POPUP)) {
        if (pickCommand) {
            t.picked = static_cast<UINT>(v.id);
            t.done = true;
        }
        return;
    }
    RECT r{};
    GetMenuItemRect(t.bar, t.barMenu, static_cast<UINT>(t.barIndex), &r);
    // The bar item's own rectangle is passed as the one to keep clear of, so near the bottom of
    // the screen the menu opens above the bar.
    OpenPopup(v.sub, POINT{r.left, r.bottom}, TPM_LEFTALIGN | TPM_TOPALIGN, &r);
    if (Popup* p = Deepest(); p && selectFirst) Select(*p, Step(*p, -1, 1));
}

void MoveOnBar(int direction, bool drop)
{
    SelectBar(BarStep(direction));
    // Commands are not picked here: passing over one with an arrow key must not run it.
    if (drop) DropBar(true, false);
}

// The keys of a bar session: arrows along the bar and into its menus, Escape one step back, Alt
// and F10 out. Keys it leaves go to the open menu.
bool BarKey(WPARAM vk)
{
    Tracking& t = *g_tracking;
    if (vk == VK_MENU || vk == VK_F10) return true; // they end the session when released
    Popup* p = Deepest();
    if (!p) {
        switch (vk) {
        case VK_LEFT:
        case VK_RIGHT: MoveOnBar(vk == VK_RIGHT ? 1 : -1, false); return true;
        case VK_UP:
        case VK_DOWN:
        case VK_RETURN: DropBar(true, vk == VK_RETURN); return true;
        case VK_ESCAPE: t.done = true; return true;
        default: return false;
        }
    }
    const bool top = t.popups.size() == 1;
    const bool onSubmenu =
        p->selected >= 0 && (p->items[static_cast<size_t>(p->selected)].view.flags & MF_POPUP);
    switch (vk) {
    case VK_LEFT:
        if (!top) return false;
        MoveOnBar(-1, true);
        return true;
    case VK_RIGHT:
        // Right on a submenu item is left to MenuKey, which opens it. On another item, even in a
        // nested pop-up, it moves on to the next bar item.
        if (onSubmenu) return false;
        MoveOnBar(1, true);
        return true;
    case VK_ESCAPE:
        if (!top) return false;
        t.keyboard = true; // back on the bar, which now answers the keys
        CloseFrom(0);
        DrawMenuBar(t.bar);
        return true;
    default: return false;
    }
}

bool BarChar(char c)
{
    std::vector<std::string> texts;
    for (const auto& v : QxMenuItems(g_tracking->barMenu))
        texts.push_back(v.text);
    const int i = MnemonicIndex(texts, c);
    if (i < 0) return false;
    SelectBar(i);
    // A bar item that is itself a command is picked at once, since its mnemonic was typed on
    // purpose.
    DropBar(true, true);
    return true;
}

// A menu session on `hwnd`'s bar, starting at `index` with its menu dropped or not; a picked
// command reaches the window as WM_COMMAND.
void TrackBar(HWND hwnd, int index, bool drop, bool keyboard)
{
    const HMENU bar = GetMenu(hwnd);
    if (!bar || g_tracking) return;
    Tracking tracking;
    tracking.owner = hwnd;
    tracking.flags = TPM_LEFTALIGN | TPM_TOPALIGN;
    tracking.bar = hwnd;
    tracking.barMenu = bar;
    tracking.keyboard = keyboard;
    g_tracking = &tracking;
    SendMessage(hwnd, WM_ENTERMENULOOP, FALSE, 0);
    SendMessage(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
    // The handlers of the two messages above may have destroyed the window or the menu.
    if (IsWindow(hwnd) && IsMenu(bar)) {
        SelectBar(index);
        if (drop) DropBar(keyboard, true);
        const HWND first = Deepest() ? Deepest()->hwnd : hwnd;
        // DropBar may already have picked a command, and then there is nothing to wait for.
        if (!tracking.done)
            QxModalLoop(
                first, [&] { return tracking.done || !IsWindow(hwnd); }, [&] { tracking.done = true; });
    }
    CloseFrom(0);
    // The highlight is a state of the menu item, so it would outlast the session if it were not
    // taken off here.
    if (tracking.barIndex >= 0 && IsMenu(bar))
        HiliteMenuItem(hwnd, bar, static_cast<UINT>(tracking.barIndex), MF_BYPOSITION);
    g_tracking = nullptr;
    if (!IsWindow(hwnd)) return;
    DrawMenuBar(hwnd);
    SendMessage(hwnd, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    SendMessage(hwnd, WM_EXITMENULOOP, FALSE, 0);
    // Posted after g_tracking is cleared, so the command's handler runs with this session over and
    // can open a menu of its own.
    if (tracking.picked) PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(tracking.picked), 0), 0);
}

} // namespace qxpopup

// Returns TRUE for a message spent on the menu, which the pump is then not to dispatch. Clicks on
// an open pop-up and mouse moves give FALSE and reach PopupProc in the normal way.
BOOL QxMenuPreTranslate(MSG* msg)
{
    using namespace qxpopup;
    if (!g_tracking || !msg) return FALSE;
    switch (msg->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // Lets the release of Alt or F10 be told apart from a combination: after Alt and then F,
        // this holds F when Alt comes up, and the session goes on.
        g_tracking->lastDown = msg->wParam;
        // Other keys make their characters (mnemonics) but reach no window while the menu is open.
        if (!MenuKey(msg->wParam)) TranslateMessage(msg);
        return TRUE;
    case WM_CHAR:
    // Spent even when no item has the mnemonic, so typing does not reach the window behind the
    // menu.
    case WM_SYSCHAR: MenuChar(static_cast<char>(msg->wParam)); return TRUE;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        // Alt or F10 pressed and released on its own leaves a bar session, as it entered it; the
        // release is spent here, so it cannot enter again.
        if (g_tracking->bar && (msg->wParam == VK_MENU || msg->wParam == VK_F10) &&
            g_tracking->lastDown == msg->wParam)
            g_tracking->done = true;
        return TRUE;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
        // A click outside every open pop-up dismisses the menu and is spent doing so.
        if (IsOurs(msg->hwnd)) return FALSE;
        g_tracking->done = true;
        return TRUE;
    default: return FALSE;
    }
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*)
{
    const UINT picked = qxpopup::Track(menu, flags, POINT{x, y}, owner, nullptr);
    // With TPM_RETURNCMD the caller gets the id and no message is posted. Otherwise the command is
    // posted to the owner, and the result tells only whether something was picked.
    if (flags & TPM_RETURNCMD) return static_cast<BOOL>(picked);
    if (picked && owner) PostMessage(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(picked), 0), 0);
    return picked ? TRUE : FALSE;
}

BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT position, LPRECT rect)
{
    using namespace qxpopup;
    if (!rect) return FALSE;
    if (Popup* p = nullptr; g_tracking) {
        for (auto& q : g_tracking->popups)
            if (q->menu == menu) p = q.get();
        if (p && position < p->items.size()) {
            *rect = p->items[position].rect;
            MapWindowPoints(p->hwnd, nullptr, reinterpret_cast<POINT*>(rect), 2);
            return TRUE;
        }
    }
    if (hwnd && GetMenu(hwnd) == menu) {
        // QxPaintMenuBar uses the same layout function, so hit testing and drawing follow the same
        // rules for item widths.
        const auto items = BarLayout(hwnd, menu, BandOf(hwnd));
        if (position >= items.size()) return FALSE;
        RECT wr{};
        GetWindowRect(hwnd, &wr);
        *rect = items[position].rect;
        OffsetRect(rect, wr.left, wr.top);
        return TRUE;
    }
    return FALSE;
}

// Each output may be null, and none is touched when the window is not an open pop-up. The
// rectangles are in the pop-up's client coordinates.
bool QxOpenPopupMenu(HWND popup, HMENU* menu, std::vector<RECT>* rects, int* selected)
{
    const qxpopup::Popup* p = qxpopup::PopupOf(popup);
    if (!p) return false;
    if (menu) *menu = p->menu;
    if (rects) {
        rects->clear();
        for (const auto& item : p->items)
            rects->push_back(item.rect);
    }
    if (selected) *selected = p->selected;
    return true;
}

int QxMenuBarSelection(HWND hwnd)
{
    using namespace qxpopup;
    return g_tracking && g_tracking->bar == hwnd ? g_tracking->barIndex : -1;
}

// Goes through GetMenuItemRect, so it works in screen coordinates for an open pop-up and for a
// window's bar alike. An invalid menu has a count of -1, so the loop does not run.
int MenuItemFromPoint(HWND hwnd, HMENU menu, POINT screen)
{
    const int n = GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
        RECT r{};
        if (GetMenuItemRect(hwnd, menu, static_cast<UINT>(i), &r) && PtInRect(&r, screen)) return i;
    }
    return -1;
}

void QxPaintMenuBar(HWND hwnd, HDC dc, const RECT& band)
{
    using namespace qxpopup;
    const HMENU bar = GetMenu(hwnd);
    if (!bar) return;
    const bool session = g_tracking && g_tracking->bar == hwnd;
    // The mnemonics are underlined only once the keyboard is on the bar.
    const UINT prefix = session && g_tracking->keyboard ? 0 : DT_HIDEPREFIX;
    const HGDIOBJ oldFont = SelectObject(dc, MenuFont());
    const auto items = BarLayout(hwnd, bar, band);
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        const bool selected = session && static_cast<int>(i) == g_tracking->barIndex;
        if (item.view.flags & MF_OWNERDRAW) {
            DrawOwnerItem(hwnd, bar, dc, item, selected);
            continue;
        }
        if (item.view.flags & MF_SEPARATOR) continue;
        FillRect(dc, &item.rect, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(!Enabled(item.view) ? COLOR_GRAYTEXT
                                     : selected          ? COLOR_HIGHLIGHTTEXT
                                                         : COLOR_MENUTEXT));
        RECT t = item.rect;
        DrawText(dc, item.view.text.c_str(), -1, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE | prefix);
    }
    SelectObject(dc, oldFont);
}

void QxTrackMenuBar(HWND hwnd, POINT screen)
{
    using namespace qxpopup;
    const HMENU bar = GetMenu(hwnd);
    if (!bar || g_tracking) return;
    const int index = MenuItemFromPoint(hwnd, bar, screen);
    if (index < 0) return;
    const auto items = QxMenuItems(bar);
    const QxMenuItemView& v = items[static_cast<size_t>(index)];
    if (!Enabled(v) || (v.flags & MF_SEPARATOR)) return;
    if (!(v.flags & MF_POPUP)) {
        // A command on the bar needs no session: the window gets WM_INITMENU first, then the
        // posted command. `items` is a copy, so v stays valid whatever the handler does to the
        // menu.
        SendMessage(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
        PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(v.id), 0), 0);
        return;
    }
    TrackBar(hwnd, index, true, false);
}

// FALSE means the bar had no use for the key: there is no menu, a session is already running, or
// no item fits. On TRUE the whole session has already run and ended.
BOOL QxMenuBarKeys(HWND hwnd, WPARAM character)
{
    using namespace qxpopup;
    const HMENU bar = GetMenu(hwnd);
    if (!bar || g_tracking) return FALSE;
    if (character == 0) {
        // Alt alone or F10: the bar's first item is selected, no menu dropped yet.
        const auto items = QxMenuItems(bar);
        const auto first = std::find_if(items.begin(), items.end(), BarItemUsable);
        if (first == items.end()) return FALSE;
        TrackBar(hwnd, static_cast<int>(first - items.begin()), false, true);
        return TRUE;
    }
    std::vector<std::string> texts;
    for (const auto& v : QxMenuItems(bar))
        texts.push_back(v.text);
    const int index = MnemonicIndex(texts, static_cast<char>(character));
    if (index < 0) return FALSE;
    TrackBar(hwnd, index, true, true);
    return TRUE;
}
