// The system menu as a popup. A press on the caption's icon or Alt+Space opens it below the icon;
// a picked command is posted to the window as WM_SYSCOMMAND. The popup never takes the activation
// (the window keeps its active caption); while it is open it has the mouse and the keys. It is
// not a nested loop: the window's code goes on, and hears WM_ENTERMENULOOP and WM_EXITMENULOOP.
#include <QRect>
#include <QWidget>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "platform/core/WndStyles.h"
#include "platform/gui/Menus.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/WindowLayer_p.h"
#include "platform/gui/Windows.h"

namespace qxwin {

// A named namespace: the layer's sources build together, and these names are common ones.
namespace sysmenu {

constexpr const char* kSystemMenuClass = "QxSystemMenuPopup";
constexpr UINT kSelectSysMenu = 0x2000; // WM_MENUSELECT: the item is in the system menu
constexpr UINT kSelectHilite = 0x0080;  // WM_MENUSELECT: the item is highlighted
// The width of the two one-pixel frames that PaintSystemMenu draws. Item rectangles leave it out,
// so painting adds it and hit testing subtracts it.
constexpr int kPopupBorder = 2;
constexpr int kSeparatorHeight = 8;
constexpr int kTextGap = 20; // between an item's text and its accelerator

// One row of the popup, copied from the HMENU by ReadItems and placed by LayOutItems. It is a
// snapshot: a change the program makes to the menu while the popup is open does not show.
struct PopupItem {
    UINT id = 0;
    UINT flags = 0;
    std::string text, accelerator; // split at the tab
    QRect rect;                    // client coordinates
    bool Separator() const { return (flags & MF_SEPARATOR) != 0; }
    bool Enabled() const { return !(flags & (MF_GRAYED | MF_DISABLED)); }
};

// The one open system menu (the GUI thread's; menus do not nest here).
struct OpenSystemMenu {
    // Non-null exactly while a menu is open; OpenSystemMenuPopup refuses to open another until it
    // is null again.
    HWND popup = nullptr;
    HWND owner = nullptr;
    HMENU menu = nullptr;
    std::vector<PopupItem> items;
    // Index into items, or -1 when nothing is highlighted.
    int highlight = -1;
    // Set while CloseSystemMenu tears the popup down, so that messages arriving in between do not
    // start a second close.
    bool closing = false;
};
OpenSystemMenu g_systemMenu;

// The default states of the sizing commands follow the window's show state; SC_CLOSE keeps what
// the program set.
void UpdateSystemMenuStates(HWND hwnd, HMENU menu)
{
    const bool iconic = IsIconic(hwnd) != FALSE, zoomed = IsZoomed(hwnd) != FALSE;
    // A maximized window gets Restore and Minimize enabled and Move, Size and Maximize greyed; a
    // minimized one gets Restore, Move and Maximize. In the normal state only Restore is greyed.
    const struct {
        UINT id;
        bool enabled;
    } states[] = {
        {SC_RESTORE, iconic || zoomed}, {SC_MOVE, !zoomed},     {SC_SIZE, !zoomed && !iconic},
        {SC_MINIMIZE, !iconic},         {SC_MAXIMIZE, !zoomed},
    };
    // GetMenuState answers 0xFFFFFFFF for a command the menu does not hold, so items the program
    // removed are skipped.
    for (const auto& s : states)
        if (GetMenuState(menu, s.id, MF_BYCOMMAND) != 0xFFFFFFFFu)
            EnableMenuItem(menu, s.id, MF_BYCOMMAND | (s.enabled ? MF_ENABLED : MF_GRAYED));
}

std::vector<PopupItem> ReadItems(HMENU menu)
{
    std::vector<PopupItem> items;
    const int n = GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
        PopupItem item;
        // Items are read by position because separators need not have an ID of their own.
        item.flags = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
        item.id = GetMenuItemID(menu, i);
        char text[256] = {};
        GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        item.text = text;
        // "&Close\tAlt+F4" becomes the text "&Close" and the accelerator "Alt+F4". The accelerator
        // is copied out first, since resize cuts it off the text.
        if (const size_t tab = item.text.find('\t'); tab != std::string::npos) {
            item.accelerator = item.text.substr(tab + 1);
            item.text.resize(tab);
        }
        items.push_back(std::move(item));
    }
    return items;
}

// Measures with the font selected into the DC. DT_CALCRECT only grows the rectangle and draws
// nothing; an empty string measures 0 by 0.
SIZE TextSize(HDC dc, const std::string& text)
{
    RECT r{0, 0, 0, 0};
    if (!text.empty())
        DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_SINGLELINE);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

// Lays the items out below each other and answers the popup's window size.
SIZE LayOutItems(std::vector<PopupItem>& items)
{
    const HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    // Room for the check mark column at the left; with the pinned metric of 13 this is 19.
    // PaintSystemMenu computes the same value and the same right margin (2 * left / 3), so the two
    // must change together.
    const int left = GetSystemMetrics(SM_CXMENUCHECK) + 6;
    int textWidth = 0, accelWidth = 0, height = GetSystemMetrics(SM_CYMENU);
    for (const PopupItem& i : items) {
        const SIZE t = TextSize(dc, i.text), a = TextSize(dc, i.accelerator);
        textWidth = std::max<int>(textWidth, t.cx);
        accelWidth = std::max<int>(accelWidth, a.cx);
        height = std::max<int>(height, t.cy + 6);
    }
    SelectObject(dc, oldFont);
    DeleteDC(dc);
    // With left 19, texts up to 60 wide and accelerators up to 40, the width is 19 + 60 + (20 +
    // 40) + 12 = 151. The gap is left out when no item has an accelerator.
    const int width = left + textWidth + (accelWidth ? kTextGap + accelWidth : 0) + 2 * left / 3;
    int y = 1;
    for (PopupItem& i : items) {
        const int h = i.Separator() ? kSeparatorHeight : height;
        i.rect = QRect(1, y, width, h);
        y += h;
    }
    // Adds a one-pixel margin and the border on each side. A 151-wide layout with two 20-pixel
    // items and a separator gives 157 by 54: y runs 1, 21, 29, 49, then 1 + 4 are added.
    return SIZE{width + 2 + 2 * kPopupBorder, y + 1 + 2 * kPopupBorder};
}

// Takes a point from PopupClientPoint, without the border. Separators and points outside the items
// give -1, which Highlight treats as no highlight and Pick ignores.
int ItemAt(QPoint client)
{
    for (size_t i = 0; i < g_systemMenu.items.size(); ++i)
        if (g_systemMenu.items[i].rect.contains(client) && !g_systemMenu.items[i].Separator())
            return static_cast<int>(i);
    return -1;
}

// Moves the highlight and tells the owner with WM_MENUSELECT. An unchanged index returns early, so
// mouse moves within one item neither repaint nor send again; -1 clears the highlight without a
// message.
void Highlight(int index)
{
    OpenSystemMenu& m = g_systemMenu;
    if (index == m.highlight) return;
    m.highlight = index;
    InvalidateRect(m.popup, nullptr, FALSE);
    if (index < 0) return;
    const PopupItem& item = m.items[static_cast<size_t>(index)];
    // Sent last, because the owner's handler may close the menu and so empty the state that item
    // refers to.
    SendMessage(m.owner, WM_MENUSELECT,
                MAKEWPARAM(static_cast<WORD>(item.id),
                           static_cast<WORD>(item.flags | kSelectSysMenu | kSelectHilite)),
                reinterpret_cast<LPARAM>(m.menu));
}

// The next item that is not a separator, in a direction, wrapping round.
int Step(int from, int direction)
{
    const int n = static_cast<int>(g_systemMenu.items.size());
    for (int k = 1; k <= n; ++k) {
        // Adding n * 2 keeps the sum positive before the last modulo. With n = 5, going up from 0
        // gives (0 - 1 + 10) % 5 = 4. With no highlight (-1), down starts at item 0 and up starts
        // from n, which gives n - 1.
        const int i = ((from < 0 && direction < 0 ? n : from) + direction * k % n + n * 2) % n;
        if (!g_systemMenu.items[static_cast<size_t>(i)].Separator()) return i;
    }
    return -1;
}

// Closes the popup; a picked command (0: none) is posted to the window.
void CloseSystemMenu(UINT command, LPARAM where)
{
    // The command comes by value, so it outlives the item it was read from when the state is reset
    // below.
    OpenSystemMenu& m = g_systemMenu;
    if (!m.popup || m.closing) return;
    // ReleaseCapture and DestroyWindow bring WM_CAPTURECHANGED and WM_DESTROY back into
    // SystemMenuProc; with this flag set it no longer treats them as its own and does not come
    // back here.
    m.closing = true;
    const HWND popup = m.popup, owner = m.owner;
    Layer().SetMenuPopup(nullptr);
    if (GetCapture() == popup) ReleaseCapture();
    DestroyWindow(popup);
    // The state is cleared before the owner hears anything, so its handlers see no open menu.
    // Popup and owner were copied above for this reason.
    m = OpenSystemMenu{};
    if (!IsWindow(owner)) return;
    // Flags of 0xFFFF with a null menu are the Win32 signal that the menu was closed.
    SendMessage(owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    SendMessage(owner, WM_EXITMENULOOP, FALSE, 0);
    // Posted, not sent, so the command runs from the message queue after the popup is gone and
    // this call has returned.
    if (command) PostMessage(owner, WM_SYSCOMMAND, command, where);
}

// Closes the menu with the item's command. A negative index or a disabled item does nothing and
// leaves the menu open.
void Pick(int index, LPARAM where)
{
    if (index < 0) return;
    const PopupItem& item = g_systemMenu.items[static_cast<size_t>(index)];
    if (item.Enabled() && !item.Separator()) CloseSystemMenu(item.id, where);
}

// The item whose mnemonic (the letter after '&') is the character.
int ItemOfMnemonic(WPARAM ch)
{
    for (size_t i = 0; i < g_systemMenu.items.size(); ++i) {
        const std::string& t = g_systemMenu.items[i].text;
        for (size_t k = 0; k + 1 < t.size(); ++k) {
            if (t[k] != '&') continue;
            // "&&" stands for a literal ampersand, so both characters are skipped: in "A&&B&Close"
            // the mnemonic is C.
            if (t[k + 1] == '&') {
                ++k;
                continue;
            }
            if (std::tolower(static_cast<unsigned char>(t[k + 1])) ==
                std::tolower(static_cast<int>(ch & 0xFF)))
                return static_cast<int>(i);
            // Only the first single '&' of an item counts. The first item that matches wins, and
            // case is ignored.
            break;
        }
    }
    return -1;
}

void PaintSystemMenu(HWND hwnd)
{
    PAINTSTRUCT ps;
    const HDC dc = BeginPaint(hwnd, &ps);
    if (!dc) return;
    RECT c{};
    GetClientRect(hwnd, &c);
    FillRect(dc, &c, GetSysColorBrush(COLOR_MENU));
    FrameRect(dc, &c, GetSysColorBrush(COLOR_BTNSHADOW));
    // The second frame lies one pixel inside the first; together they fill kPopupBorder.
    const RECT inner{c.left + 1, c.top + 1, c.right - 1, c.bottom - 1};
    FrameRect(dc, &inner, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
    const HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    const int left = GetSystemMetrics(SM_CXMENUCHECK) + 6;
    for (size_t i = 0; i < g_systemMenu.items.size(); ++i) {
        const PopupItem& item = g_systemMenu.items[i];
        const QRect r = item.rect.translated(kPopupBorder, kPopupBorder);
        if (item.Separator()) {
            // Two one-pixel lines in the middle of the row, dark above light: in an 8-pixel
            // separator they are rows 3 and 4.
            const int y = r.top() + r.height() / 2 - 1;
            const RECT dark{r.left() + 1, y, r.right(), y + 1}, light{r.left() + 1, y + 1, r.right(), y + 2};
            FillRect(dc, &dark, GetSysColorBrush(COLOR_BTNSHADOW));
            FillRect(dc, &light, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
            continue;
        }
        const bool lit = static_cast<int>(i) == g_systemMenu.highlight;
        // QRect's right() and bottom() are the last pixels inside, while a RECT ends one past
        // them, hence the + 1.
        const RECT box{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
        if (lit) FillRect(dc, &box, GetSysColorBrush(COLOR_HIGHLIGHT));
        // Draws text and accelerator shifted by dx both ways. The accelerator is drawn with
        // DT_NOPREFIX, so an '&' in it stays visible.
        auto draw = [&](int dx, int color) {
            SetTextColor(dc, GetSysColor(color));
            RECT t{box.left + left + dx, box.top + dx, box.right - 2 * left / 3 + dx, box.bottom + dx};
            DrawText(dc, item.text.c_str(), static_cast<int>(item.text.size()), &t,
                     DT_LEFT | DT_VCENTER | DT_SINGLELINE);
            if (!item.accelerator.empty())
                DrawText(dc, item.accelerator.c_str(), static_cast<int>(item.accelerator.size()), &t,
                         DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        };
        if (!item.Enabled()) {
            if (!lit) draw(1, COLOR_BTNHIGHLIGHT); // greyed text is embossed
            draw(0, COLOR_GRAYTEXT);
        } else {
            draw(0, lit ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
        }
    }
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
}

// Undoes the border shift that painting applies: client (5, 5) is (3, 3) among the item
// rectangles.
QPoint PopupClientPoint(LPARAM lParam)
{
    return QPoint(GET_X_LPARAM(lParam) - kPopupBorder, GET_Y_LPARAM(lParam) - kPopupBorder);
}

// Packs the screen point as WM_SYSCOMMAND and WM_NCHITTEST carry it. Each coordinate keeps 16
// bits, and GET_X_LPARAM restores the sign of negative ones.
LPARAM ScreenPointOf(HWND hwnd, LPARAM lParam)
{
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ClientToScreen(hwnd, &p);
    return MAKELPARAM(p.x, p.y);
}

LRESULT CALLBACK SystemMenuProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    OpenSystemMenu& m = g_systemMenu;
    // False during CreateWindowEx, before g_systemMenu is filled, and while closing; the state
    // must not be used for this window then.
    const bool mine = m.popup == hwnd && !m.closing;
    switch (message) {
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    // Claims the background as erased, since PaintSystemMenu fills the whole client area itself.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
        if (mine) {
            PaintSystemMenu(hwnd);
            return 0;
        }
        break;
    case WM_MOUSEMOVE:
        if (mine) Highlight(ItemAt(PopupClientPoint(lParam)));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (!mine) return 0;
        RECT c{};
        GetClientRect(hwnd, &c);
        const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        // The popup holds the capture, so presses elsewhere arrive here too, with client
        // coordinates outside this rectangle and possibly negative.
        if (x >= c.left && x < c.right && y >= c.top && y < c.bottom) {
            Highlight(ItemAt(PopupClientPoint(lParam)));
            return 0;
        }
        // A press outside closes the menu; a double click on the icon that opened it closes the window.
        const POINT screen{GET_X_LPARAM(ScreenPointOf(hwnd, lParam)),
                           GET_Y_LPARAM(ScreenPointOf(hwnd, lParam))};
        const HWND owner = m.owner;
        const bool onIcon = SendMessage(owner, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)) == HTSYSMENU;
        const bool closeOwner = onIcon && message == WM_LBUTTONDBLCLK &&
                                GetMenuState(m.menu, SC_CLOSE, MF_BYCOMMAND) != 0xFFFFFFFFu &&
                                !(GetMenuState(m.menu, SC_CLOSE, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED));
        CloseSystemMenu(closeOwner ? SC_CLOSE : 0, MAKELPARAM(screen.x, screen.y));
        return 0;
    }
    // A release off the items gives -1, which Pick ignores, so letting go of the icon after the
    // opening press leaves the menu open.
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        // A release on an item picks it, also when the press that opened the menu began on the icon.
        if (mine) Pick(ItemAt(PopupClientPoint(lParam)), ScreenPointOf(hwnd, lParam));
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (!mine) return 0;
        switch (wParam) {
        case VK_UP: Highlight(Step(m.highlight, -1)); break;
        case VK_DOWN: Highlight(Step(m.highlight, 1)); break;
        case VK_RETURN: Pick(m.highlight, 0); break;
        case VK_ESCAPE:
        case VK_MENU:
        case VK_F10: CloseSystemMenu(0, 0); break;
        default: break;
        }
        return 0;
    case WM_CHAR:
    case WM_SYSCHAR:
        if (mine) Pick(ItemOfMnemonic(wParam), 0);
        return 0;
    case WM_CAPTURECHANGED:
        // Losing the mouse (another window took it, the window went away) ends the menu.
        if (mine && reinterpret_cast<HWND>(lParam) != hwnd) CloseSystemMenu(0, 0);
        return 0;
    // Reached with mine set when the popup is destroyed other than through CloseSystemMenu, for
    // example along with its owner. Dropping the state lets a later menu open.
    case WM_DESTROY:
        if (mine) {
            Layer().SetMenuPopup(nullptr);
            m = OpenSystemMenu{};
        }
        break;
    default: break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Runs for each menu opened. Registering an existing class fails, and the result is ignored
// because the first registration still serves.
void RegisterSystemMenuClass()
{
    WNDCLASSEX wc{};
    wc.cbSize = sizeof wc;
    // Without CS_DBLCLKS the second press would arrive as a plain WM_LBUTTONDOWN, and a double
    // click on the icon could not close the window.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &SystemMenuProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kSystemMenuClass;
    RegisterClassEx(&wc);
}

} // namespace sysmenu

using namespace sysmenu;

void GuiLayer::OpenSystemMenuPopup(HWND hwnd, bool byKeyboard)
{
    if (g_systemMenu.popup || !(GetWindowLongPtr(hwnd, GWL_STYLE) & WS_SYSMENU)) return;
    const HMENU menu = GetSystemMenu(hwnd, FALSE);
    if (!menu) return;
    SendMessage(hwnd, WM_ENTERMENULOOP, FALSE, 0);
    // The default states come before WM_INITMENU and WM_INITMENUPOPUP so that the program's
    // handlers can override them; the items are read after both, so those changes show.
    UpdateSystemMenuStates(hwnd, menu);
    SendMessage(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
    SendMessage(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, TRUE));
    // The handlers just called may have destroyed the window.
    if (!IsWindow(hwnd)) return;
    std::vector<PopupItem> items = ReadItems(menu);
    const SIZE size = LayOutItems(items);
    // Below the caption's icon, kept on the work area.
    const NonClientLayout l = Layout(hwnd);
    RECT wr{};
    GetWindowRect(hwnd, &wr);
    POINT at{wr.left + (l.sysMenu.isNull() ? l.border : l.sysMenu.left()),
             wr.top + (l.caption.isNull() ? l.border : l.caption.bottom() + 1)};
    const RECT work = WorkArea();
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires; a popup larger than the work area then starts at its left or top edge. On a work
    // area 1280 wide, a popup 157 wide starts at 1123 at most.
    at.x = std::clamp<LONG>(at.x, work.left, std::max<LONG>(work.left, work.right - size.cx));
    at.y = std::clamp<LONG>(at.y, work.top, std::max<LONG>(work.top, work.bottom - size.cy));

    RegisterSystemMenuClass();
    const HWND popup =
        CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kSystemMenuClass, "", WS_POPUP,
                       at.x, at.y, size.cx, size.cy, hwnd, nullptr, nullptr, nullptr);
    if (!popup) {
        // Pairs the WM_ENTERMENULOOP sent above when no popup could be created.
        SendMessage(hwnd, WM_EXITMENULOOP, FALSE, 0);
        return;
    }
    // Must be filled before the popup is shown and takes the capture, because SystemMenuProc
    // paints and tracks only for the window recorded here.
    g_systemMenu = OpenSystemMenu{popup, hwnd, menu, std::move(items), -1, false};
    if (const auto e = Entry(popup); e && e->widget) e->widget->setAttribute(Qt::WA_ShowWithoutActivating);
    SetMenuPopup(popup);
    ShowWindow(popup, SW_SHOWNOACTIVATE);
    SetCapture(popup);
    // Opened from the keyboard, the first item that is not a separator starts highlighted.
    if (byKeyboard) Highlight(Step(-1, 1));
}

} // namespace qxwin
