// The windows' accessible objects. Each window's widget gets one that reads the window itself (class,
// styles, text, the control's own messages), so it is never out of date; the parts a window draws
// itself (menu bar, caption buttons, list, tree and tab items, tool-bar buttons, status panes) are
// items of that object. Changes are found by comparing what was last announced once the queue is idle.
#include "platform/gui/Accessibility_p.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <compare>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <strings.h>
#include <typeinfo>
#include <unordered_map>
#include <utility>

#include "platform/core/Wnd.h"
#include "platform/gui/CommonControls.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Dialogs_p.h"
#include "platform/gui/Frame.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Menus_p.h"
#include "platform/gui/OleContainer.h"
#include "platform/gui/WindowLayer_p.h"
#include "platform/gui/Windows_p.h"

namespace qxa11y {
namespace {

using Role = QAccessible::Role;

// Null when nobody has hooked in. When set, it receives each event that passes through Emit, ahead
// of Qt, and NameHosted calls it directly.
QxAccessibleEventHook g_hook = nullptr;

// Changed and FocusTo ask this first, so with no hook set and no active assistive client a window
// change costs next to nothing and no accessible objects are made for it.
bool Listening()
{
    return g_hook || QAccessible::isActive();
}

// Both listeners get the same event object, one after the other on the caller's stack. It is gone
// once the caller returns, so a hook that wants to keep something has to copy it.
void Emit(QAccessibleEvent& e)
{
    if (g_hook) g_hook(&e);
    QAccessible::updateAccessibility(&e);
}

// ---- what a window is ------------------------------------------------------------------------------------
enum class Kind {
    // The fallback kind: child windows of an unlisted class, dialogs embedded as children, and
    // hosted controls whose name holds none of the known words.
    Pane,
    Frame,
    Dialog,
    PushButton,
    CheckBox,
    RadioButton,
    GroupBox,
    StaticText,
    Graphic,
    Separator,
    Hosted, // an edit, combo box or date picker: the Qt widget inside is the accessible control
    ListView,
    Header,
    TreeView,
    Tabs,
    Progress,
    UpDown,
    ScrollBar,
    ToolBar,
    StatusBar,
    PopupMenu,
    ToolTip,
    Slider
};

// The buffer holds 63 characters and the terminator, so a longer class name comes back cut. On
// failure the zeroed buffer gives an empty string, which matches no table entry.
std::string ClassOf(HWND hwnd)
{
    char cls[64] = {};
    GetClassName(hwnd, cls, sizeof cls);
    return cls;
}

// Window class names are matched without regard to case, so a window created as "BUTTON" is still
// found as "Button".
bool Is(const std::string& cls, const char* name)
{
    return strcasecmp(cls.c_str(), name) == 0;
}

DWORD Style(HWND hwnd)
{
    return static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE));
}

Kind ButtonKind(DWORD style)
{
    // The button type is a number in the masked bits, not a set of flags, so it has to be compared
    // whole after masking. Default, owner-drawn and plain push buttons all reach the default case.
    switch (style & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: return Kind::CheckBox;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return Kind::RadioButton;
    case BS_GROUPBOX: return Kind::GroupBox;
    default: return Kind::PushButton;
    }
}

Kind StaticKind(DWORD style)
{
    // Like the button type, the static type is one number under a mask. The alignment variants of
    // plain text have no case of their own and end up as StaticText.
    switch (style & SS_TYPEMASK) {
    case SS_ICON:
    case SS_BITMAP: return Kind::Graphic;
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT:
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME:
    case SS_ETCHEDHORZ:
    case SS_ETCHEDVERT:
    case SS_ETCHEDFRAME: return Kind::Separator;
    default: return Kind::StaticText;
    }
}

// A hosted control reads as the kind of control its name says it is (its ProgID, else its class).
Kind ControlKind(HWND hwnd, COleControlSite& site)
{
    // Keyed by class identifier, so the ProgID lookup and word search run once per control class
    // and the answer holds until the process ends. No lock guards the map, so calls must stay on
    // one thread.
    static std::map<std::string, Kind> known;
    const std::string clsid = GuidToString(site.GetClassID()).str();
    if (const auto it = known.find(clsid); it != known.end()) return it->second;
    std::string id;
    if (LPOLESTR progId = nullptr; SUCCEEDED(ProgIDFromCLSID(site.GetClassID(), &progId)) && progId) {
        // The string was allocated by the COM call and belongs to this function: copy first, then
        // free it with CoTaskMemFree.
        id = progId;
        CoTaskMemFree(progId);
    } else if (CWnd* w = CWnd::FromHandlePermanent(hwnd)) {
        // The name typeid gives is in the compiler's own form, possibly with extra characters
        // around the class name. That is enough here, because the words below are looked for
        // anywhere inside it.
        id = typeid(*w).name();
    }
    // The words below are in capitals. The detour through unsigned char is needed because toupper
    // is undefined for negative char values.
    for (char& c : id)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    // Order matters, since the first word found wins. A control named "CheckButton" becomes
    // "CHECKBUTTON" and matches CHECK before BUTTON is tried; with BUTTON first it would read as a
    // push button.
    static const std::pair<const char*, Kind> words[] = {
        {"CHECK", Kind::CheckBox},    {"RADIO", Kind::RadioButton}, {"BUTTON", Kind::PushButton},
        {"GROUP", Kind::GroupBox},    {"PROGRESS", Kind::Progress}, {"SLIDER", Kind::Slider},
        {"STATIC", Kind::StaticText}, {"LABEL", Kind::StaticText}};
    Kind kind = Kind::Pane;
    for (const auto& [word, k] : words)
        if (id.find(word) != std::string::npos) {
            kind = k;
            break;
        }
    // The Pane fallback is remembered too, so a control without a known word is not searched
    // again.
    known[clsid] = kind;
    return kind;
}

// A hosted control's Boolean property, read through its dispatch interface.
bool ControlFlag(HWND hwnd, const char* property, bool* value)
{
    // Returns false, leaving *value untouched, when the window hosts no control, the control has
    // no dispatch interface, the property is unknown, or its value is not a Boolean.
    COleControlSite* site = COleControlSite::FromWindow(hwnd);
    IDispatch* dispatch = site ? site->GetDispatch() : nullptr;
    if (!dispatch) return false;
    DISPID id = 0;
    LPOLESTR name = const_cast<LPOLESTR>(property);
    if (FAILED(dispatch->GetIDsOfNames(IID_NULL, &name, 1, 0, &id))) return false;
    DISPPARAMS none{};
    VARIANT result;
    VariantInit(&result);
    const HRESULT hr =
        dispatch->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr);
    // A property that exists but holds another type counts as absent, which lets state() go on to
    // the next property name it knows.
    const bool ok = SUCCEEDED(hr) && result.vt == VT_BOOL;
    if (ok) *value = result.boolVal != 0;
    // Runs whether or not the value was usable, because the result may own something, such as a
    // string, that has to be released.
    VariantClear(&result);
    return ok;
}

// Tries the surest evidence first: a hosted control, then the window class, then the C++ class of
// the library's bars, and the style bits last. Nothing is cached per window, so callers get the
// answer for the window as it is now.
Kind KindOf(HWND hwnd)
{
    if (COleControlSite* site = COleControlSite::FromWindow(hwnd)) return ControlKind(hwnd, *site);
    const std::string cls = ClassOf(hwnd);
    const DWORD style = Style(hwnd);
    struct ByClass {
        const char* name;
        Kind kind;
    };
    static const ByClass table[] = {
        {WC_EDIT, Kind::Hosted},        {WC_COMBOBOX, Kind::Hosted},      {DATETIMEPICK_CLASS, Kind::Hosted},
        {WC_LISTVIEW, Kind::ListView},  {WC_HEADER, Kind::Header},        {WC_TREEVIEW, Kind::TreeView},
        {WC_TABCONTROL, Kind::Tabs},    {PROGRESS_CLASS, Kind::Progress}, {UPDOWN_CLASS, Kind::UpDown},
        {"ScrollBar", Kind::ScrollBar}, {"#32768", Kind::PopupMenu},      {TOOLTIPS_CLASS, Kind::ToolTip},
        {WC_DIALOG, Kind::Dialog},
    };
    if (Is(cls, "Button")) return ButtonKind(style);
    if (Is(cls, "Static")) return StaticKind(style);
    // A dialog created as a child, such as a page inside another dialog, is reported as a Pane, so
    // that it gets no caption buttons, no menu bar and no modal state.
    for (const auto& c : table)
        if (Is(cls, c.name)) return (c.kind == Kind::Dialog && (style & WS_CHILD)) ? Kind::Pane : c.kind;
    // Bars are told apart by their C++ class, not by window class. The permanent map is used so
    // that looking does not create a temporary CWnd.
    if (CWnd* w = CWnd::FromHandlePermanent(hwnd)) {
        if (dynamic_cast<CToolBar*>(w)) return Kind::ToolBar;
        if (dynamic_cast<CStatusBar*>(w)) return Kind::StatusBar;
    }
    // WS_CAPTION is made of two bits, the border and the dialog frame. Testing for the whole mask
    // keeps a window with just a border from passing as a frame.
    if (!(style & WS_CHILD) && (style & WS_CAPTION) == WS_CAPTION) return Kind::Frame;
    return Kind::Pane;
}

Role RoleOf(Kind k)
{
    static const std::map<Kind, Role> roles = {
        {Kind::Pane, QAccessible::Client},         {Kind::Frame, QAccessible::Window},
        {Kind::Dialog, QAccessible::Dialog},       {Kind::PushButton, QAccessible::PushButton},
        {Kind::CheckBox, QAccessible::CheckBox},   {Kind::RadioButton, QAccessible::RadioButton},
        {Kind::GroupBox, QAccessible::Grouping},   {Kind::StaticText, QAccessible::StaticText},
        {Kind::Graphic, QAccessible::Graphic},     {Kind::Separator, QAccessible::Separator},
        {Kind::Hosted, QAccessible::Client},       {Kind::ListView, QAccessible::List},
        {Kind::Header, QAccessible::Grouping},     {Kind::TreeView, QAccessible::Tree},
        {Kind::Tabs, QAccessible::PageTabList},    {Kind::Progress, QAccessible::ProgressBar},
        {Kind::UpDown, QAccessible::SpinBox},      {Kind::ScrollBar, QAccessible::ScrollBar},
        {Kind::ToolBar, QAccessible::ToolBar},     {Kind::StatusBar, QAccessible::StatusBar},
        {Kind::PopupMenu, QAccessible::PopupMenu}, {Kind::Slider, QAccessible::Slider},
        {Kind::ToolTip, QAccessible::ToolTip},
    };
    const auto it = roles.find(k);
    // A kind missing from the table falls back to Client instead of failing, so a newly added Kind
    // needs an entry here to get a better role.
    return it == roles.end() ? QAccessible::Client : it->second;
}

// A text as read aloud: mnemonic markers go ("&&" is a plain '&'), and a menu item's accelerator
// after its tab.
// Line breaks, real ones or the two characters \n that some captions draw as one, read as spaces.
QString Spoken(const std::string& text)
{
    // For example, "&Open...\tCtrl+O" gives "Open...", and "Fish && Chips" gives "Fish & Chips". A
    // single '&' is dropped, and so is one at the very end.
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\t') break;
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') out += '&', ++i;
            continue;
        }
        if (text[i] == '\\') {
            // Looks past a whole run of backslashes. If an 'n' follows, run and letter become one
            // space, and setting i to j lets the loop's own increment step over the 'n'. Otherwise
            // the backslash is kept as ordinary text.
            size_t j = i;
            while (j < text.size() && text[j] == '\\')
                ++j;
            if (j < text.size() && text[j] == 'n') {
                out += ' ';
                i = j;
                continue;
            }
        }
        out += text[i];
    }
    // simplified() trims the ends and folds each run of white space, real line breaks included,
    // into one space. A caption that is nothing but blanks thus becomes empty, which
    // AccessibleName takes as having no text.
    return QString::fromUtf8(out.data(), static_cast<qsizetype>(out.size())).simplified();
}

QString Q(const std::string& s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

std::string TextOf(HWND hwnd)
{
    const int n = GetWindowTextLength(hwnd);
    // One byte more than the reported length, for the terminator GetWindowText writes. A negative
    // length is treated as zero.
    std::string s(static_cast<size_t>(std::max(n, 0)) + 1, '\0');
    const int got = GetWindowText(hwnd, s.data(), n + 1);
    // Cut to what was copied, not to the length asked for earlier, as the text may have become
    // shorter between the two calls. This also removes the terminator.
    s.resize(static_cast<size_t>(std::max(got, 0)));
    return s;
}

// Controls whose text is their content or nothing: they are named by the label before them.
bool NamedByLabel(Kind k)
{
    switch (k) {
    case Kind::Hosted:
    case Kind::ListView:
    case Kind::TreeView:
    case Kind::Tabs:
    case Kind::Progress:
    case Kind::UpDown:
    case Kind::ScrollBar:
    case Kind::Pane: return true;
    default: return false;
    }
}

// The window's siblings in tab order, and its place among them.
std::vector<HWND> Siblings(HWND hwnd, size_t* at)
{
    // The list holds the children of the window's parent, the window itself among them. If it is
    // not in the list, *at is the list's size.
    std::vector<HWND> all = QxDialogOrder(GetParent(hwnd));
    *at = static_cast<size_t>(std::find(all.begin(), all.end(), hwnd) - all.begin());
    return all;
}

// The static text right before the control in tab order; hidden windows and group frames between
// them are passed over, any other control ends the search.
std::string LabelOf(HWND hwnd)
{
    // A top-level window has no siblings in a dialog's sense, so there is no label to look for.
    if (!(Style(hwnd) & WS_CHILD)) return {};
    size_t at = 0;
    const std::vector<HWND> all = Siblings(hwnd, &at);
    // Walks backwards from the control. With a static "Name:", a hidden window and an edit, the
    // edit is at 2: index 1 is skipped as hidden and index 0 gives "Name:". A control at 0 never
    // enters the loop.
    for (size_t i = std::min(at, all.size()); i-- > 0;) {
        const HWND h = all[i];
        if (!IsWindowVisible(h)) continue;
        const Kind k = KindOf(h);
        if (k == Kind::GroupBox) continue;
        if (k == Kind::StaticText) return TextOf(h);
        break;
    }
    return {};
}

bool IsHostedWrapper(HWND hwnd)
{
    return KindOf(hwnd) == Kind::Hosted;
}

// The Qt widget an edit, combo box or date picker hosts.
QWidget* HostedWidget(QWidget* wrapper)
{
    if (!wrapper) return nullptr;
    // Takes the first child widget that is neither a window of this layer nor a Qt top-level
    // window. The last test matters because a popup can be a child in the object tree and still be
    // a window of its own.
    for (QObject* o : wrapper->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && !dynamic_cast<qxwin::HwndWidget*>(w) && !w->isWindow())
            return w;
    return nullptr;
}

QWidget* WidgetOf(HWND hwnd)
{
    // A null handle and a handle the window layer does not know both give null, so callers need a
    // single check.
    const auto e = hwnd ? qxwin::Layer().Entry(hwnd) : nullptr;
    return e ? e->widget : nullptr;
}

HWND HwndOf(const QObject* o)
{
    // Gives null for a null object and for a Qt widget that is not itself one of the layer's
    // windows. Factory relies on this to tell the two sorts of widget apart.
    const auto* w = dynamic_cast<const qxwin::HwndWidget*>(o);
    return w ? w->Hwnd() : nullptr;
}

// The hosted widget carries the label as its name; Qt's own object for it reads that.
void NameHosted(HWND wrapper)
{
    QWidget* hosted = HostedWidget(WidgetOf(wrapper));
    if (!hosted) return;
    const QString name = Spoken(LabelOf(wrapper));
    // Nothing is announced when the name is unchanged. That makes the function cheap to repeat,
    // and it is called whenever children are listed, changes are checked or focus arrives.
    if (hosted->accessibleName() == name) return;
    hosted->setAccessibleName(name); // the widget tells Qt's listeners itself
    // The hook is called directly here. Going through Emit would tell Qt a second time, since
    // setAccessibleName has already done so.
    if (g_hook) {
        QAccessibleEvent e(hosted, QAccessible::NameChanged);
        g_hook(&e);
    }
}

// ---- items: the parts a window draws itself ---------------------------------------------------------------
enum class ItemKind {
    None,
    MenuBar,
    MenuItem,
    CaptionButton,
    ListItem,
    HeaderItem,
    TreeItem,
    Tab,
    ToolButton,
    StatusPane
};

// Identifies an item without holding any of its data. A key with a position means whatever is at
// that position now, while a tree key holds the item's handle and stays with that item when others
// are inserted before it. The defaulted comparison lets keys index WindowObject's map.
struct ItemKey {
    ItemKind kind = ItemKind::None;
    uintptr_t a = 0; // the menu, or the tree item
    intptr_t b = 0;  // a position, or a system command
    auto operator<=>(const ItemKey&) const = default;
};

struct ItemInfo {
    // Stays false when the key no longer names anything, for example a list row past the end.
    // Callers must look at it before they use the other fields.
    bool valid = false;
    Role role = QAccessible::NoRole;
    QString name, description, shortcut;
    QAccessible::State state;
    QRect rect; // window coordinates
};

QRect R(const RECT& r)
{
    // A RECT leaves out its right and bottom edges, while a QRect built from two points includes
    // them. A RECT of 10, 20, 30, 40 becomes the points (10, 20) and (29, 39), which is 20 by 20.
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

// Adding this to a point in client coordinates gives window coordinates, the form ItemInfo uses;
// PressItem subtracts it to go back.
QPoint ClientOrigin(HWND hwnd)
{
    return QxClientAreaInWindow(hwnd).topLeft();
}

// ---- menus
struct MenuPlace {
    HWND hwnd;
    HMENU menu;
    bool popupWindow; // the items of an open pop-up window
    bool onBar;       // the menu is the window's menu bar
};

MenuPlace PlaceOf(HWND hwnd, HMENU menu)
{
    HMENU shown = nullptr;
    const bool popup = QxOpenPopupMenu(hwnd, &shown, nullptr, nullptr);
    // Both flags are false for a submenu that is not open, which is how the callers recognise a
    // closed menu. The popup flag needs the window to be showing this very menu, not just some
    // menu.
    return MenuPlace{hwnd, menu, popup && shown == menu, GetMenu(hwnd) == menu};
}

ItemInfo MenuItemInfo(HWND hwnd, HMENU menu, int pos)
{
    ItemInfo info;
    const auto items = QxMenuItems(menu);
    // Menus can change between the making of an item and a question about it, so the position is
    // checked against the current entries each time.
    if (pos < 0 || static_cast<size_t>(pos) >= items.size()) return info;
    const QxMenuItemView& v = items[static_cast<size_t>(pos)];
    const MenuPlace place = PlaceOf(hwnd, menu);
    info.valid = true;
    info.role = (v.flags & MF_SEPARATOR) ? QAccessible::Separator : QAccessible::MenuItem;
    info.name = Spoken(v.text);
    // Takes what follows the tab, as in "&Save\tCtrl+S", where the shortcut is "Ctrl+S". Spoken
    // stops at the same tab, so the shortcut is not read twice.
    if (const size_t tab = v.text.find('\t'); tab != std::string::npos)
        info.shortcut = Q(v.text.substr(tab + 1));
    info.state.disabled = (v.flags & (MF_GRAYED | MF_DISABLED)) != 0;
    // An entry is reported as checkable just while it carries a check mark; the flags of an
    // unmarked entry do not show that it could have one.
    info.state.checkable = info.state.checked = (v.flags & MF_CHECKED) != 0;
    info.state.hasPopup = (v.flags & MF_POPUP) != 0;
    info.state.focusable = !info.state.disabled && !(v.flags & MF_SEPARATOR);
    int selected = -1;
    if (place.popupWindow) {
        std::vector<RECT> rects;
        QxOpenPopupMenu(hwnd, nullptr, &rects, &selected);
        // Popup rectangles come in client coordinates and are moved to window coordinates. The
        // size check covers a list of rectangles shorter than the list of entries.
        if (static_cast<size_t>(pos) < rects.size())
            info.rect = R(rects[static_cast<size_t>(pos)]).translated(ClientOrigin(hwnd));
    } else if (place.onBar) {
        selected = QxMenuBarSelection(hwnd);
        RECT r{}, wr{};
        // GetMenuItemRect answers in screen coordinates, so the window's own screen position is
        // taken off. If either call fails, the rectangle stays null.
        if (GetMenuItemRect(hwnd, menu, static_cast<UINT>(pos), &r) && GetWindowRect(hwnd, &wr))
            info.rect = R(r).translated(-wr.left, -wr.top);
    } else {
        // A closed submenu's items: there to be found and read, not on the screen.
        info.state.invisible = true;
    }
    // With no selection, selected is -1, which cannot equal pos because negative positions were
    // turned away above.
    info.state.focused = info.state.selected = selected == pos;
    return info;
}

// ---- caption buttons
struct CaptionButton {
    WPARAM command;
    const char* name;
    QRect qxwin::NonClientLayout::*part;
};
// The order here is the order in which CaptionButtonsOf lists the buttons, and so their order as
// children of the frame. The member pointer finds each button's place in the window layer's
// layout.
const CaptionButton kCaptionButtons[] = {{SC_MINIMIZE, "Minimize", &qxwin::NonClientLayout::minButton},
                                         {SC_MAXIMIZE, "Maximize", &qxwin::NonClientLayout::maxButton},
                                         {SC_CLOSE, "Close", &qxwin::NonClientLayout::close}};

// Where the caption's buttons are, in window coordinates: as the window says when asked, else as
// its own hit testing finds them along the caption (a frame may draw a caption of its own).
std::map<WPARAM, QRect> CaptionButtonRects(HWND hwnd)
{
    std::map<WPARAM, QRect> found;
    // A window that draws its own buttons may say where they are.
    static const UINT askRect = RegisterWindowMessage(QX_CAPTION_BUTTON_RECT_MESSAGE);
    // The window fills in the rectangle through the pointer and returns nonzero. An empty
    // rectangle is ignored, and if at least one usable answer arrives, the hit testing below is
    // skipped altogether.
    for (const auto& b : kCaptionButtons)
        if (RECT r{}; SendMessage(hwnd, askRect, b.command, reinterpret_cast<LPARAM>(&r)) &&
                      r.right > r.left && r.bottom > r.top)
            found[b.command] = R(r);
    if (!found.empty()) return found;
    const qxwin::NonClientLayout l = qxwin::Layer().Layout(hwnd);
    if (l.caption.isEmpty()) return found;
    RECT wr{};
    GetWindowRect(hwnd, &wr);
    // The layout's rectangles are moved so that the window's top left corner becomes (0, 0).
    const QRect band = l.caption.translated(-l.window.topLeft());
    static const std::pair<LRESULT, WPARAM> hits[] = {
        {HTMINBUTTON, SC_MINIMIZE}, {HTMAXBUTTON, SC_MAXIMIZE}, {HTCLOSE, SC_CLOSE}};
    // Tries the middle row of the caption first and the row a quarter of the way down just when
    // the middle found nothing. For a band 24 high starting at 0 these are rows 11 and 6.
    for (const int y : {band.center().y(), band.top() + band.height() / 4}) {
        for (int x = band.left(); x <= band.right(); x += 2) {
            // Hit testing takes screen coordinates packed into two 16-bit halves. The casts to
            // WORD keep the low bits, so negative positions, as on a monitor to the left, survive
            // the packing.
            const LRESULT hit =
                SendMessage(hwnd, WM_NCHITTEST, 0,
                            MAKELPARAM(static_cast<WORD>(wr.left + x), static_cast<WORD>(wr.top + y)));
            for (const auto& [code, command] : hits)
                if (hit == code) {
                    QRect& r = found[command];
                    // Samples are two pixels apart, so each hit stands for a strip 2 wide and 1
                    // high, and the strips are joined. Hits from x = 100 to x = 118 give a
                    // rectangle starting at 100 and 20 wide.
                    r = r.isNull() ? QRect(x, y, 2, 1) : r.united(QRect(x, y, 2, 1));
                }
        }
        if (!found.empty()) break;
    }
    // The layer's own buttons have their full height.
    for (const auto& b : kCaptionButtons)
        if (!(l.*b.part).isEmpty() && found.count(b.command))
            found[b.command] = (l.*b.part).translated(-l.window.topLeft());
    return found;
}

std::vector<ItemKey> CaptionButtonsOf(HWND hwnd)
{
    std::vector<ItemKey> keys;
    // Only buttons that were located become items, so a window without a maximize button has no
    // item for it either.
    const auto rects = CaptionButtonRects(hwnd);
    for (const auto& b : kCaptionButtons)
        if (rects.count(b.command))
            keys.push_back(ItemKey{ItemKind::CaptionButton, 0, static_cast<intptr_t>(b.command)});
    return keys;
}

ItemInfo CaptionButtonInfo(HWND hwnd, WPARAM command)
{
    ItemInfo info;
    const auto rects = CaptionButtonRects(hwnd);
    const auto it = rects.find(command);
    if (it == rects.end()) return info;
    for (const auto& b : kCaptionButtons)
        if (b.command == command)
            info.name =
                (command == SC_MAXIMIZE && IsZoomed(hwnd)) ? QStringLiteral("Restore") : QString(b.name);
    info.valid = true;
    info.role = QAccessible::PushButton;
    info.rect = it->second;
    return info;
}

// ---- list view, header, tree, tabs
std::string ListText(HWND hwnd, int item, int sub)
{
    // The message writes into this buffer, so a cell's text is limited to 1023 bytes. If nothing
    // is written, the zeroed buffer gives an empty string.
    char buffer[1024] = {};
    LVITEM it{};
    it.iSubItem = sub;
    it.pszText = buffer;
    it.cchTextMax = sizeof buffer;
    SendMessage(hwnd, LVM_GETITEMTEXTA, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&it));
    return buffer;
}

std::string HeaderText(HWND header, int i)
{
    char buffer[512] = {};
    HDITEM it{};
    it.mask = HDI_TEXT;
    it.pszText = buffer;
    it.cchTextMax = sizeof buffer;
    SendMessage(header, HDM_GETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
    return buffer;
}

bool ClientShows(HWND hwnd, const QRect& inClient)
{
    // Used to mark items that have scrolled out of view. Both rectangles are in client
    // coordinates, and an item that is partly visible still counts as shown.
    RECT c{};
    GetClientRect(hwnd, &c);
    return R(c).intersects(inClient);
}

ItemInfo ListItemInfo(HWND hwnd, int i)
{
    ItemInfo info;
    const int count = static_cast<int>(SendMessage(hwnd, LVM_GETITEMCOUNT, 0, 0));
    if (i < 0 || i >= count) return info;
    info.valid = true;
    info.role = QAccessible::ListItem;
    info.name = Q(ListText(hwnd, i, 0));
    const UINT state = static_cast<UINT>(SendMessage(hwnd, LVM_GETITEMSTATE, static_cast<WPARAM>(i),
                                                     LVIS_SELECTED | LVIS_FOCUSED | LVIS_STATEIMAGEMASK));
    info.state.selectable = info.state.focusable = true;
    info.state.selected = (state & LVIS_SELECTED) != 0;
    // A list keeps its focused row while the keyboard is elsewhere, so the row counts as focused
    // just when the list has the focus as well.
    info.state.focused = (state & LVIS_FOCUSED) && GetFocus() == hwnd;
    if (SendMessage(hwnd, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_CHECKBOXES) {
        info.state.checkable = true;
        // The state image index sits in the bits from 12 up, and the check box images are 1 for
        // clear and 2 for checked. A state of 0x2000 shifted by 12 gives 2, so the row is checked.
        info.state.checked = ((state & LVIS_STATEIMAGEMASK) >> 12) == 2;
    }
    RECT r{};
    // The message reads from left which part of the row is wanted, then overwrites the whole
    // rectangle with the answer. It must be set before the call.
    r.left = LVIR_BOUNDS;
    if (SendMessage(hwnd, LVM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r))) {
        const QRect inClient = R(r);
        info.state.offscreen = !ClientShows(hwnd, inClient);
        info.rect = inClient.translated(ClientOrigin(hwnd));
    }
    // A report's other columns, each after its heading.
    if ((Style(hwnd) & LVS_TYPEMASK) == LVS_REPORT) {
        const HWND header = reinterpret_cast<HWND>(SendMessage(hwnd, LVM_GETHEADER, 0, 0));
        const int columns = header ? static_cast<int>(SendMessage(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
        QStringList parts;
        // Starts at 1 because column 0 is already the name. With headings "Name", "Size" and
        // "Type" and cells "a.txt", "12 KB" and "Text", the name is "a.txt" and the description
        // "Size: 12 KB, Type: Text".
        for (int c = 1; c < columns; ++c) {
            const QString cell = Q(ListText(hwnd, i, c));
            // A row whose first column is only an icon is named by its first text.
            if (info.name.isEmpty()) info.name = cell;
            parts << Spoken(HeaderText(header, c)) + QStringLiteral(": ") + cell;
        }
        info.description = parts.join(QStringLiteral(", "));
    }
    return info;
}

ItemInfo HeaderItemInfo(HWND hwnd, int i)
{
    ItemInfo info;
    if (i < 0 || i >= static_cast<int>(SendMessage(hwnd, HDM_GETITEMCOUNT, 0, 0))) return info;
    info.valid = true;
    info.role = QAccessible::ColumnHeader;
    info.name = Spoken(HeaderText(hwnd, i));
    RECT r{};
    if (SendMessage(hwnd, HDM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r)))
        info.rect = R(r).translated(ClientOrigin(hwnd));
    return info;
}

// A null item is meaningful: with TVGN_CHILD it asks for the first top-level item, and with
// TVGN_CARET the item argument is not needed.
HTREEITEM TreeNext(HWND hwnd, UINT code, HTREEITEM item)
{
    return reinterpret_cast<HTREEITEM>(
        SendMessage(hwnd, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
}

ItemInfo TreeItemInfo(HWND hwnd, HTREEITEM item)
{
    ItemInfo info;
    char buffer[1024] = {};
    TVITEM it{};
    it.mask = TVIF_HANDLE | TVIF_TEXT | TVIF_STATE | TVIF_CHILDREN;
    it.hItem = item;
    it.stateMask = TVIS_SELECTED | TVIS_EXPANDED;
    it.pszText = buffer;
    it.cchTextMax = sizeof buffer;
    // A null handle is turned away before the message is sent. If the control refuses the handle,
    // the result stays invalid.
    if (!item || !SendMessage(hwnd, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&it))) return info;
    info.valid = true;
    info.role = QAccessible::TreeItem;
    info.name = Q(buffer);
    info.state.selectable = info.state.focusable = true;
    info.state.selected = (it.state & TVIS_SELECTED) != 0;
    // The caret item is the tree's current item, whether or not the tree has the keyboard, so both
    // conditions are needed.
    info.state.focused = TreeNext(hwnd, TVGN_CARET, nullptr) == item && GetFocus() == hwnd;
    // An item can claim children that have not been inserted yet, or have children without
    // claiming them. Either is enough to make it expandable.
    const bool parent = it.cChildren != 0 || TreeNext(hwnd, TVGN_CHILD, item) != nullptr;
    info.state.expandable = parent;
    info.state.expanded = parent && (it.state & TVIS_EXPANDED);
    info.state.collapsed = parent && !(it.state & TVIS_EXPANDED);
    RECT r{};
    std::memcpy(&r, &item, sizeof item); // the item goes in where its rectangle comes out
    // TRUE asks for the rectangle of the label alone, not of the whole row. A click at its centre
    // therefore lands on the text and not on the expand button.
    if (SendMessage(hwnd, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r))) {
        info.state.offscreen = !ClientShows(hwnd, R(r));
        info.rect = R(r).translated(ClientOrigin(hwnd));
    } else {
        info.state.invisible = true; // inside a collapsed branch
    }
    return info;
}

ItemInfo TabInfo(HWND hwnd, int i)
{
    ItemInfo info;
    char buffer[512] = {};
    TCITEM it{};
    it.mask = TCIF_TEXT;
    it.pszText = buffer;
    it.cchTextMax = sizeof buffer;
    // The control itself rejects an index out of range, so no separate count check is made here.
    if (!SendMessage(hwnd, TCM_GETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it))) return info;
    info.valid = true;
    info.role = QAccessible::PageTab;
    info.name = Spoken(buffer);
    info.state.selectable = info.state.focusable = true;
    info.state.selected = SendMessage(hwnd, TCM_GETCURSEL, 0, 0) == i;
    // A tab control has no focused tab apart from its selected one, so the selected tab is the
    // focused one while the control has the keyboard.
    info.state.focused = info.state.selected && GetFocus() == hwnd;
    RECT r{};
    if (SendMessage(hwnd, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r)))
        info.rect = R(r).translated(ClientOrigin(hwnd));
    return info;
}

// ---- control bars
// The text of the item with that command in a menu or its submenus; empty when none has it.
QString MenuCommandText(HMENU menu, UINT id, int depth = 0)
{
    // The depth limit ends the search in a menu that contains itself, directly or through its
    // submenus.
    if (!menu || depth > 8) return {};
    for (const QxMenuItemView& v : QxMenuItems(menu)) {
        if (v.flags & MF_SEPARATOR) continue;
        if (v.flags & MF_POPUP) {
            // A submenu without a match, or whose match has no text, gives an empty string, and
            // the search goes on with the next entry. The first text found wins.
            if (QString sub = MenuCommandText(v.sub, id, depth + 1); !sub.isEmpty()) return sub;
        } else if (v.id == id) {
            return Spoken(v.text);
        }
    }
    return {};
}

// A tool button's name: its command's tip (the text after the newline of its string), else the
// prompt before it; a command without a string is named by its item in the frame's menu.
QString CommandName(CToolBar* bar, UINT id)
{
    CFrameWnd* frame = bar->GetParentFrame();
    // The string comes from the frame's resources, so a bar without a parent frame, or a frame
    // without a resource instance, has none.
    const char* text =
        frame && frame->m_hResourceInstance ? QxFindStringResource(frame->m_hResourceInstance, id) : nullptr;
    if (!text) return frame ? MenuCommandText(GetMenu(frame->GetSafeHwnd()), id) : QString();
    const std::string s = text;
    const size_t newline = s.find('\n');
    // "Open an existing document\nOpen" gives "Open". A string without a newline is used whole.
    return Q(newline == std::string::npos ? s : s.substr(newline + 1));
}

ItemInfo ToolButtonInfo(HWND hwnd, int i)
{
    ItemInfo info;
    auto* bar = dynamic_cast<CToolBar*>(CWnd::FromHandlePermanent(hwnd));
    // A tool-bar window with no CToolBar behind it has no items here, because the buttons are read
    // through that class and not by messages.
    if (!bar || i < 0 || i >= bar->GetCount()) return info;
    const UINT style = bar->GetButtonStyle(i);
    info.valid = true;
    // The low part of the value holds the button's style and the high 16 bits its state.
    // Separators are told by the style part alone.
    const bool separator = (style & 0xFF) & TBSTYLE_SEP;
    info.role = separator                 ? QAccessible::Separator
                : (style & TBBS_CHECKBOX) ? QAccessible::CheckBox
                                          : QAccessible::PushButton;
    // A separator has no command to name it by, so its name stays empty.
    if (!separator) info.name = CommandName(bar, bar->GetItemID(i));
    info.state.disabled = (style & TBBS_DISABLED) != 0;
    info.state.checkable = (style & TBBS_CHECKBOX) != 0;
    info.state.checked = (style & TBBS_CHECKED) != 0;
    info.state.pressed = (style & TBBS_PRESSED) != 0;
    // The hidden flag is moved up 16 bits to where the button's state is kept in the combined
    // value.
    info.state.invisible = (style & (static_cast<UINT>(TBSTATE_HIDDEN) << 16)) != 0;
    RECT r{};
    bar->GetItemRect(i, &r);
    info.rect = R(r).translated(ClientOrigin(hwnd));
    return info;
}

int PaneCount(HWND hwnd)
{
    return static_cast<int>(SendMessage(hwnd, SB_GETPARTS, 0, 0));
}

// A pane's text; an owner-drawn pane of the class library's bar still keeps the text it was given.
QString PaneText(HWND hwnd, int i)
{
    if (auto* bar = dynamic_cast<CStatusBar*>(CWnd::FromHandlePermanent(hwnd)))
        return Q(std::string(static_cast<LPCSTR>(bar->GetPaneText(i)))).simplified();
    // One result carries two things: the text's length in the low word and the drawing type in the
    // high word.
    const LRESULT lengthAndType = SendMessage(hwnd, SB_GETTEXTLENGTHA, static_cast<WPARAM>(i), 0);
    // For an owner-drawn part the stored value need not be text, so it must not be read as a
    // string.
    if (HIWORD(lengthAndType) & SBT_OWNERDRAW) return {};
    // The extra byte is for the terminator. The string is then cut at the first zero, so no
    // padding is left in the name.
    std::string s(static_cast<size_t>(LOWORD(lengthAndType)) + 1, '\0');
    SendMessage(hwnd, SB_GETTEXTA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s.data()));
    s.resize(std::strlen(s.c_str()));
    return Q(s).simplified();
}

ItemInfo PaneInfo(HWND hwnd, int i)
{
    ItemInfo info;
    if (i < 0 || i >= PaneCount(hwnd)) return info;
    info.valid = true;
    info.role = QAccessible::StaticText;
    info.name = PaneText(hwnd, i);
    RECT r{};
    if (SendMessage(hwnd, SB_GETRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r)))
        info.rect = R(r).translated(ClientOrigin(hwnd));
    return info;
}

// ---- the items of a window, by kind ---------------------------------------------------------------------

// The items below `parent` (None: the window's own), in order.
int ItemCount(HWND hwnd, Kind k, const ItemKey& parent)
{
    // Items below another item are settled by the parent's kind. The second switch, on the
    // window's kind, is reached just for a parent of None. ItemAt is built the same way, and the
    // two must agree on number and order, or indices will point at the wrong child.
    switch (parent.kind) {
    case ItemKind::None: break;
    case ItemKind::MenuBar: return GetMenuItemCount(GetMenu(hwnd));
    case ItemKind::MenuItem: {
        const HMENU sub = GetSubMenu(reinterpret_cast<HMENU>(parent.a), static_cast<int>(parent.b));
        return sub ? GetMenuItemCount(sub) : 0;
    }
    // A parent handle of zero stands for the root, so the same loop counts the top-level items and
    // the children of a branch. Items in collapsed branches are counted too.
    case ItemKind::TreeItem: {
        int n = 0;
        for (HTREEITEM c = TreeNext(hwnd, TVGN_CHILD, reinterpret_cast<HTREEITEM>(parent.a)); c;
             c = TreeNext(hwnd, TVGN_NEXT, c))
            ++n;
        return n;
    }
    default: return 0;
    }
    switch (k) {
    case Kind::Frame:
    // A frame with three caption buttons and a menu has four items: the buttons at 0 to 2 and the
    // menu bar at 3.
    case Kind::Dialog: return static_cast<int>(CaptionButtonsOf(hwnd).size()) + (GetMenu(hwnd) ? 1 : 0);
    case Kind::PopupMenu: {
        HMENU menu = nullptr;
        return QxOpenPopupMenu(hwnd, &menu, nullptr, nullptr) ? GetMenuItemCount(menu) : 0;
    }
    case Kind::ListView: return static_cast<int>(SendMessage(hwnd, LVM_GETITEMCOUNT, 0, 0));
    case Kind::Header: return static_cast<int>(SendMessage(hwnd, HDM_GETITEMCOUNT, 0, 0));
    // Passes a TreeItem key with no handle, which the first switch takes as the root.
    case Kind::TreeView: return ItemCount(hwnd, k, ItemKey{ItemKind::TreeItem, 0, 0});
    case Kind::Tabs: return static_cast<int>(SendMessage(hwnd, TCM_GETITEMCOUNT, 0, 0));
    case Kind::ToolBar: {
        auto* bar = dynamic_cast<CToolBar*>(CWnd::FromHandlePermanent(hwnd));
        return bar ? bar->GetCount() : 0;
    }
    case Kind::StatusBar: return PaneCount(hwnd);
    default: return 0;
    }
}

ItemKey ItemAt(HWND hwnd, Kind k, const ItemKey& parent, int i)
{
    switch (parent.kind) {
    case ItemKind::None: break;
    case ItemKind::MenuBar: return ItemKey{ItemKind::MenuItem, reinterpret_cast<uintptr_t>(GetMenu(hwnd)), i};
    case ItemKind::MenuItem:
        return ItemKey{ItemKind::MenuItem,
                       reinterpret_cast<uintptr_t>(
                           GetSubMenu(reinterpret_cast<HMENU>(parent.a), static_cast<int>(parent.b))),
                       i};
    case ItemKind::TreeItem: {
        HTREEITEM c = TreeNext(hwnd, TVGN_CHILD, reinterpret_cast<HTREEITEM>(parent.a));
        // Steps along the siblings from the first child, so the cost grows with the index. Running
        // out of siblings gives an empty key, for which Item() returns null.
        for (int n = 0; c && n < i; ++n)
            c = TreeNext(hwnd, TVGN_NEXT, c);
        return c ? ItemKey{ItemKind::TreeItem, reinterpret_cast<uintptr_t>(c), 0} : ItemKey{};
    }
    default: return {};
    }
    switch (k) {
    case Kind::Frame:
    case Kind::Dialog: {
        // The caption's buttons (the bus knows no title bar: the frame holds them), then the menu bar.
        const auto buttons = CaptionButtonsOf(hwnd);
        if (static_cast<size_t>(i) < buttons.size()) return buttons[static_cast<size_t>(i)];
        // What remains after the buttons is an index into the rest of the frame's items, where 0
        // is the menu bar and nothing follows it.
        i -= static_cast<int>(buttons.size());
        return i == 0 && GetMenu(hwnd) ? ItemKey{ItemKind::MenuBar, 0, 0} : ItemKey{};
    }
    case Kind::PopupMenu: {
        HMENU menu = nullptr;
        QxOpenPopupMenu(hwnd, &menu, nullptr, nullptr);
        return ItemKey{ItemKind::MenuItem, reinterpret_cast<uintptr_t>(menu), i};
    }
    // The index goes into the key unchecked here and in the cases like it. Callers compare it with
    // ItemCount first, and InfoOf checks it again when the item is read.
    case Kind::ListView: return ItemKey{ItemKind::ListItem, 0, i};
    case Kind::Header: return ItemKey{ItemKind::HeaderItem, 0, i};
    case Kind::TreeView: return ItemAt(hwnd, k, ItemKey{ItemKind::TreeItem, 0, 0}, i);
    case Kind::Tabs: return ItemKey{ItemKind::Tab, 0, i};
    case Kind::ToolBar: return ItemKey{ItemKind::ToolButton, 0, i};
    case Kind::StatusBar: return ItemKey{ItemKind::StatusPane, 0, i};
    default: return {};
    }
}

// Reads the item from the window at the moment of asking. An empty key, or one whose item has
// gone, gives a result with valid false.
ItemInfo InfoOf(HWND hwnd, const ItemKey& key)
{
    switch (key.kind) {
    case ItemKind::MenuBar: {
        ItemInfo info;
        info.valid = GetMenu(hwnd) != nullptr;
        info.role = QAccessible::MenuBar;
        info.rect =
            qxwin::Layer().Layout(hwnd).menu.translated(-qxwin::Layer().Layout(hwnd).window.topLeft());
        return info;
    }
    case ItemKind::MenuItem:
        return MenuItemInfo(hwnd, reinterpret_cast<HMENU>(key.a), static_cast<int>(key.b));
    case ItemKind::CaptionButton: return CaptionButtonInfo(hwnd, static_cast<WPARAM>(key.b));
    case ItemKind::ListItem: return ListItemInfo(hwnd, static_cast<int>(key.b));
    case ItemKind::HeaderItem: return HeaderItemInfo(hwnd, static_cast<int>(key.b));
    case ItemKind::TreeItem: return TreeItemInfo(hwnd, reinterpret_cast<HTREEITEM>(key.a));
    case ItemKind::Tab: return TabInfo(hwnd, static_cast<int>(key.b));
    case ItemKind::ToolButton: return ToolButtonInfo(hwnd, static_cast<int>(key.b));
    case ItemKind::StatusPane: return PaneInfo(hwnd, static_cast<int>(key.b));
    case ItemKind::None: break;
    }
    return {};
}

// The item that has the keyboard's attention within the window, if any.
ItemKey CurrentItem(HWND hwnd, Kind k)
{
    switch (k) {
    case Kind::ListView: {
        // Starting from -1 makes the search begin before the first row, so row 0 can be found as
        // well.
        const auto i = SendMessage(hwnd, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED);
        return i >= 0 ? ItemKey{ItemKind::ListItem, 0, static_cast<intptr_t>(i)} : ItemKey{};
    }
    case Kind::TreeView: {
        const HTREEITEM caret = TreeNext(hwnd, TVGN_CARET, nullptr);
        return caret ? ItemKey{ItemKind::TreeItem, reinterpret_cast<uintptr_t>(caret), 0} : ItemKey{};
    }
    case Kind::Tabs: {
        const auto i = SendMessage(hwnd, TCM_GETCURSEL, 0, 0);
        return i >= 0 ? ItemKey{ItemKind::Tab, 0, static_cast<intptr_t>(i)} : ItemKey{};
    }
    case Kind::PopupMenu: {
        HMENU menu = nullptr;
        int selected = -1;
        QxOpenPopupMenu(hwnd, &menu, nullptr, &selected);
        return selected >= 0 ? ItemKey{ItemKind::MenuItem, reinterpret_cast<uintptr_t>(menu), selected}
                             : ItemKey{};
    }
    case Kind::Frame:
    case Kind::Dialog: {
        // While the menu bar has a selected entry, that entry is the current item of the frame,
        // even though the focus may belong to a child window.
        const int selected = QxMenuBarSelection(hwnd);
        return selected >= 0
                   ? ItemKey{ItemKind::MenuItem, reinterpret_cast<uintptr_t>(GetMenu(hwnd)), selected}
                   : ItemKey{};
    }
    default: return {};
    }
}

// A click as the mouse gives it, at a point of the window's client area.
void PostClick(HWND hwnd, QPoint client)
{
    const LPARAM at = MAKELPARAM(static_cast<WORD>(client.x()), static_cast<WORD>(client.y()));
    // Posted, not sent, so the caller is back before the window reacts. A click that opens a modal
    // dialog would otherwise hold the caller until the dialog closes.
    PostMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessage(hwnd, WM_LBUTTONUP, 0, at);
}

// Imitates the input a user would give, so the window's own handlers, checks and notifications run
// as usual. Coordinates start out relative to the window and are converted to what each message
// expects.
void PressItem(HWND hwnd, const ItemKey& key, const ItemInfo& info)
{
    if (!info.valid || info.state.disabled) return;
    const QPoint centre = info.rect.center();
    switch (key.kind) {
    case ItemKind::MenuItem: {
        const HMENU menu = reinterpret_cast<HMENU>(key.a);
        const MenuPlace place = PlaceOf(hwnd, menu);
        if (place.popupWindow) {
            PostClick(hwnd, centre - ClientOrigin(hwnd));
        } else if (place.onBar) {
            RECT wr{};
            GetWindowRect(hwnd, &wr);
            // The menu bar lies outside the client area, so the press goes out as a non-client
            // message with screen coordinates. No button-up is posted.
            PostMessage(
                hwnd, WM_NCLBUTTONDOWN, HTMENU,
                MAKELPARAM(static_cast<WORD>(wr.left + centre.x()), static_cast<WORD>(wr.top + centre.y())));
        } else if (!info.state.hasPopup) {
            // An item of a closed menu does what choosing it would.
            const UINT id = GetMenuItemID(menu, static_cast<int>(key.b));
            // GetMenuItemID returns -1 for an entry that opens a submenu and 0 for a separator;
            // neither is a command. The zero high word of the parameter marks the command as
            // coming from a menu.
            if (id != 0 && id != static_cast<UINT>(-1))
                PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0);
        }
        return;
    }
    case ItemKind::CaptionButton:
        PostMessage(hwnd, WM_SYSCOMMAND,
                    key.b == SC_MAXIMIZE && IsZoomed(hwnd) ? SC_RESTORE : static_cast<WPARAM>(key.b), 0);
        return;
    case ItemKind::ListItem:
    case ItemKind::HeaderItem:
    case ItemKind::TreeItem:
    case ItemKind::Tab:
    // The item's centre is in window coordinates. With the client area starting at (4, 30) and a
    // centre at (54, 80), the click goes to client point (50, 50).
    case ItemKind::ToolButton: PostClick(hwnd, centre - ClientOrigin(hwnd)); return;
    default: return;
    }
}

// Whether the mouse could work the window now: it and its top-level window are enabled (a modal
// window over its owner leaves the owner's controls unreachable).
bool Reachable(HWND hwnd)
{
    return IsWindowEnabled(hwnd) && IsWindowEnabled(GetAncestor(hwnd, GA_ROOT));
}

QStringList ItemActions(const ItemKey& key, const ItemInfo& info)
{
    // An invalid or disabled item offers no actions, and ItemObject::doAction carries out just
    // what is listed here, so the two cannot disagree.
    if (!info.valid || info.state.disabled) return {};
    switch (key.kind) {
    case ItemKind::MenuItem:
        return info.role == QAccessible::Separator ? QStringList{}
                                                   : QStringList{QAccessibleActionInterface::pressAction()};
    case ItemKind::TreeItem:
        return info.state.expandable ? QStringList{QAccessibleActionInterface::pressAction(),
                                                   QAccessibleActionInterface::toggleAction()}
                                     : QStringList{QAccessibleActionInterface::pressAction()};
    case ItemKind::CaptionButton:
    case ItemKind::ListItem:
    case ItemKind::HeaderItem:
    case ItemKind::Tab: return {QAccessibleActionInterface::pressAction()};
    case ItemKind::ToolButton:
        return info.role == QAccessible::Separator ? QStringList{}
                                                   : QStringList{QAccessibleActionInterface::pressAction()};
    default: return {};
    }
}

std::string AccessibleName(HWND hwnd);

// ---- the accessible objects -----------------------------------------------------------------------------
class WindowObject;

// What was last announced of an object.
struct Seen {
    QString name;
    quint64 state = 0;
    double value = 0;
    // -1 means the children have not been counted yet. The first check then records the number
    // without announcing a reorder.
    int count = -1;
};

quint64 Bits(const QAccessible::State& s)
{
    // Starting from zero matters: bytes not covered by the state must be equal each time, or
    // comparing two results would show a difference that is not there. The assertion makes the
    // build fail if the state outgrows 64 bits.
    quint64 bits = 0;
    static_assert(sizeof s <= sizeof bits);
    std::memcpy(&bits, &s, sizeof s);
    return bits;
}

// The reverse of Bits. Announce also passes it the exclusive-or of two states, which gives a state
// with just the changed flags set.
QAccessible::State FromBits(quint64 bits)
{
    QAccessible::State s;
    std::memcpy(static_cast<void*>(&s), &bits, sizeof s);
    return s;
}

// A part a window draws itself.
class ItemObject final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ItemObject(WindowObject* owner, ItemKey key, ItemKey parent)
        : m_owner(owner), m_key(key), m_parent(parent)
    {}
    ItemKey Key() const { return m_key; }
    // Read anew for each question, so two calls in a row can differ. Methods that need several
    // fields therefore take one copy and work on that.
    ItemInfo Info() const;
    Seen& Last() { return m_seen; }

    bool isValid() const override;
    // A drawn part has no QObject. WindowObject::indexOfChild uses the null to tell items from
    // child widgets.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    Role role() const override { return Info().role; }
    QAccessible::State state() const override { return Info().state; }
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        // The cast has to be spelled out: with two base classes the action interface lies at
        // another address than the object, and a bare void pointer to the object would be wrong.
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override;
    void doAction(const QString& action) override;
    QStringList keyBindingsForAction(const QString& action) const override
    {
        const ItemInfo info = Info();
        return action == pressAction() && !info.shortcut.isEmpty() ? QStringList{info.shortcut}
                                                                   : QStringList{};
    }

private:
    // Not owned. The owner deletes its items in its destructor, so this pointer does not outlive
    // the object it points to.
    WindowObject* m_owner;
    ItemKey m_key;
    ItemKey m_parent; // None: the window itself
    Seen m_seen;
};

// Guards g_known, g_dirty and g_checkPosted. It is not recursive, so code holding it must not send
// messages, emit events or call back into functions here that lock.
std::mutex g_mu;
std::unordered_map<HWND, WindowObject*> g_objects; // GUI thread; the set below for any thread
std::set<HWND> g_known;
std::set<HWND> g_dirty;
// True from the posting of a check until CheckDirty picks up the list, so a burst of changes leads
// to one queued call.
bool g_checkPosted = false;

class WindowObject final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    // Registers the window before reading it, then takes a first snapshot, so that later checks
    // announce changes from this moment on and not the initial state. A hosted control is named
    // first, for the same reason.
    WindowObject(QWidget* w, HWND hwnd) : QAccessibleWidget(w), m_hwnd(hwnd)
    {
        {
            std::lock_guard lk(g_mu);
            g_known.insert(hwnd);
        }
        g_objects[hwnd] = this;
        if (KindOf(hwnd) == Kind::Hosted) NameHosted(hwnd);
        Remember();
    }
    ~WindowObject() override
    {
        // The items point back at this object, so they have to be removed from Qt's cache before
        // it goes.
        for (const auto& [key, id] : m_items)
            QAccessible::deleteAccessibleInterface(id);
        // Removes the map entry just when it still refers to this object; a newer object
        // registered for the same handle is left in place.
        if (const auto it = g_objects.find(m_hwnd); it != g_objects.end() && it->second == this)
            g_objects.erase(it);
        std::lock_guard lk(g_mu);
        g_known.erase(m_hwnd);
    }

    HWND Hwnd() const { return m_hwnd; }
    Kind WindowKind() const { return KindOf(m_hwnd); }

    // Makes an item's object when it is first wanted and returns the same one afterwards, which is
    // why pointers can be compared in indexOfChild. The parent argument counts only at creation;
    // for a known key it is ignored.
    ItemObject* Item(const ItemKey& key, const ItemKey& parent) const
    {
        if (key.kind == ItemKind::None) return nullptr;
        if (const auto it = m_items.find(key); it != m_items.end())
            return static_cast<ItemObject*>(QAccessible::accessibleInterface(it->second));
        auto* item = new ItemObject(const_cast<WindowObject*>(this), key, parent);
        const ItemInfo info = item->Info();
        // The state at creation becomes the last announced one, so a new object does not begin by
        // reporting everything as changed.
        item->Last() = Seen{info.name, Bits(info.state), 0, -1};
        // Registering hands the object to Qt's cache; the map keeps just the id, which the
        // destructor uses to delete it.
        m_items[key] = QAccessible::registerAccessibleInterface(item);
        return item;
    }
    // The windows (and hosted Qt widget) below this one, in tab order.
    std::vector<QWidget*> Children() const
    {
        std::vector<QWidget*> out;
        QWidget* self = widget();
        for (const HWND h : QxDialogOrder(m_hwnd))
            if (QWidget* w = WidgetOf(h); w && w->parentWidget() == self) out.push_back(w);
        if (QWidget* hosted = WindowKind() == Kind::Hosted ? HostedWidget(self) : nullptr) {
            // The label may have changed since the last look, so the name is refreshed before
            // anyone reaches the hosted widget through this list.
            NameHosted(m_hwnd);
            out.push_back(hosted);
        }
        // A dialog's client area may be a Qt widget of its own (the file, colour and print dialogs):
        // its controls are the dialog's.
        if (WindowKind() == Kind::Dialog && self)
            for (QObject* o : self->children())
                if (auto* w = qobject_cast<QWidget*>(o);
                    w && !dynamic_cast<qxwin::HwndWidget*>(w) && !w->isWindow() && !w->isHidden())
                    out.push_back(w);
        return out;
    }
    // Decides how indices are shared out. Frames and dialogs put their drawn items ahead of the
    // child windows, other kinds after them; child() and indexOfChild() both follow it.
    bool ItemsFirst() const
    {
        const Kind k = WindowKind();
        return k == Kind::Frame || k == Kind::Dialog;
    }

    bool isValid() const override { return IsWindow(m_hwnd) && QAccessibleWidget::isValid(); }
    Role role() const override { return RoleOf(WindowKind()); }
    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        // The wrapper of a hosted control stays nameless because the Qt widget inside carries the
        // label; otherwise the name would be read twice.
        case QAccessible::Name: return WindowKind() == Kind::Hosted ? QString() : Q(AccessibleName(m_hwnd));
        case QAccessible::Value:
            if (WindowKind() == Kind::StatusBar) return PaneText(m_hwnd, 0);
            return {};
        case QAccessible::Accelerator: {
            const std::string text = TextOf(m_hwnd);
            const size_t amp = text.find('&');
            // "Save &As" gives "Alt+A". There is no shortcut if the first '&' is the last
            // character or is doubled, as in "R&&D".
            if (WindowKind() == Kind::Hosted || amp == std::string::npos || amp + 1 >= text.size() ||
                text[amp + 1] == '&')
                return {};
            return QStringLiteral("Alt+") + QString(QChar(text[amp + 1])).toUpper();
        }
        default: return QAccessibleWidget::text(t);
        }
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        const Kind k = WindowKind();
        const DWORD style = Style(m_hwnd);
        s.disabled = !IsWindowEnabled(m_hwnd);
        s.invisible = !IsWindowVisible(m_hwnd);
        switch (k) {
        case Kind::PushButton:
        case Kind::CheckBox:
        case Kind::RadioButton:
        case Kind::ListView:
        case Kind::TreeView:
        case Kind::Tabs:
        case Kind::ScrollBar:
        case Kind::UpDown: s.focusable = true; break;
        // The kinds above can take the focus whatever their style says; the rest depend on the
        // tab-stop bit. A hosted wrapper is left out, because the widget inside it is the one that
        // takes the keyboard.
        default: s.focusable = (style & WS_TABSTOP) != 0 && k != Kind::Hosted; break;
        }
        s.focused = GetFocus() == m_hwnd && k != Kind::Hosted;
        if ((k == Kind::CheckBox || k == Kind::RadioButton) && COleControlSite::FromWindow(m_hwnd)) {
            bool on = false;
            s.checkable = true;
            // Tries "Check" first and "Value" just when that cannot be read. A control with
            // neither property is reported as unchecked.
            s.checked = (ControlFlag(m_hwnd, "Check", &on) || ControlFlag(m_hwnd, "Value", &on)) && on;
        } else if (k == Kind::CheckBox || k == Kind::RadioButton) {
            const LRESULT check = SendMessage(m_hwnd, BM_GETCHECK, 0, 0);
            s.checkable = true;
            s.checked = check == BST_CHECKED;
            s.checkStateMixed = check == BST_INDETERMINATE;
        }
        if (k == Kind::PushButton) {
            s.defaultButton = (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
            s.pressed = (SendMessage(m_hwnd, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
        }
        if (k == Kind::ListView) s.multiSelectable = !(style & LVS_SINGLESEL);
        if (k == Kind::Frame || k == Kind::Dialog) {
            s.active = GetActiveWindow() == m_hwnd;
            s.movable = true;
            s.sizeable = (style & WS_THICKFRAME) != 0;
            // A dialog counts as modal while it has an owner and that owner is disabled, which is
            // what a modal loop does to the owner. Nothing is remembered about how the dialog was
            // started.
            s.modal = k == Kind::Dialog && GetWindow(m_hwnd, GW_OWNER) &&
                      !IsWindowEnabled(GetWindow(m_hwnd, GW_OWNER));
        }
        return s;
    }
    int childCount() const override
    {
        return static_cast<int>(Children().size()) + ItemCount(m_hwnd, WindowKind(), ItemKey{});
    }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0) return nullptr;
        const std::vector<QWidget*> windows = Children();
        const int items = ItemCount(m_hwnd, WindowKind(), ItemKey{});
        const int windowCount = static_cast<int>(windows.size());
        // Two readings of the same index: as a window and as an item. With 2 windows and 4 items
        // in a frame, index 5 gives w = 1, the second window, and i = 5, out of the items' range.
        // In other kinds the windows come first.
        int w = index, i = index - windowCount;
        if (ItemsFirst()) w = index - items, i = index;
        if (i >= 0 && i < items) return Item(ItemAt(m_hwnd, WindowKind(), ItemKey{}, i), ItemKey{});
        if (w >= 0 && w < windowCount)
            return QAccessible::queryAccessibleInterface(windows[static_cast<size_t>(w)]);
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface* c) const override
    {
        if (!c) return -1;
        const std::vector<QWidget*> windows = Children();
        const int items = ItemCount(m_hwnd, WindowKind(), ItemKey{});
        if (!c->object()) {
            for (const auto& [key, id] : m_items) {
                // Looks the object up in the cache to find its key, then searches this window's
                // direct items for that key. An item deeper down, such as a nested tree item, is
                // not among them and gives -1.
                if (QAccessible::accessibleInterface(id) != c) continue;
                for (int i = 0; i < items; ++i)
                    if (ItemAt(m_hwnd, WindowKind(), ItemKey{}, i) == key)
                        return ItemsFirst() ? i : static_cast<int>(windows.size()) + i;
            }
            return -1;
        }
        const auto it = std::find(windows.begin(), windows.end(), c->object());
        if (it == windows.end()) return -1;
        return static_cast<int>(it - windows.begin()) + (ItemsFirst() ? items : 0);
    }
    QAccessibleInterface* focusChild() const override
    {
        if (WindowKind() == Kind::Dialog) {
            // The keyboard is in a Qt control the dialog hosts (keys go where Qt's focus is).
            QWidget* in = QApplication::focusWidget();
            for (QWidget* w : Children())
                if (in && w->isAncestorOf(in) && !dynamic_cast<qxwin::HwndWidget*>(w))
                    return QAccessible::queryAccessibleInterface(in);
        }
        const HWND focus = GetFocus();
        if (focus == m_hwnd) {
            // With the focus on the window itself, its current item is the answer, and null when
            // it has none, for example an empty list.
            if (ItemObject* item = Item(CurrentItem(m_hwnd, WindowKind()), ItemKey{})) return item;
            return nullptr;
        }
        if (!focus || !IsChild(m_hwnd, focus)) return nullptr;
        QWidget* w = WidgetOf(focus);
        // For a hosted control the widget inside is returned, not the wrapper, since the wrapper
        // reports itself as neither focusable nor focused.
        if (QWidget* hosted = IsHostedWrapper(focus) ? HostedWidget(w) : nullptr) w = hosted;
        return w ? QAccessible::queryAccessibleInterface(w) : nullptr;
    }
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        const Kind k = WindowKind();
        if (t == QAccessible::ValueInterface &&
            (k == Kind::Progress || k == Kind::UpDown || k == Kind::ScrollBar))
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QStringList actionNames() const override
    {
        // No actions are offered while a modal window blocks this one, and doAction repeats the
        // test because that may have changed since the list was read.
        if (!Reachable(m_hwnd)) return {};
        switch (WindowKind()) {
        case Kind::PushButton: return {pressAction(), setFocusAction()};
        case Kind::CheckBox:
        case Kind::RadioButton: return {pressAction(), toggleAction(), setFocusAction()};
        default: return state().focusable ? QStringList{setFocusAction()} : QStringList{};
        }
    }
    void doAction(const QString& action) override
    {
        if (!Reachable(m_hwnd)) return;
        const Kind k = WindowKind();
        const bool button = k == Kind::PushButton || k == Kind::CheckBox || k == Kind::RadioButton;
        // The click arrives as the mouse's would, after this call returns; a hosted control hears
        // the mouse itself.
        if (button && (action == pressAction() || action == toggleAction())) {
            if (COleControlSite::FromWindow(m_hwnd)) {
                RECT c{};
                GetClientRect(m_hwnd, &c);
                // A client rectangle starts at (0, 0), so half its right and bottom edges is the
                // middle of the control.
                PostClick(m_hwnd, QPoint(c.right / 2, c.bottom / 2));
            } else {
                PostMessage(m_hwnd, BM_CLICK, 0, 0);
            }
        } else if (action == setFocusAction()) {
            SetFocus(m_hwnd);
        }
    }
    QStringList keyBindingsForAction(const QString& action) const override
    {
        const QString accel = text(QAccessible::Accelerator);
        return action == pressAction() && !accel.isEmpty() ? QStringList{accel} : QStringList{};
    }

    // QAccessibleValueInterface
    QVariant currentValue() const override
    {
        switch (WindowKind()) {
        case Kind::Progress: return static_cast<int>(SendMessage(m_hwnd, PBM_GETPOS, 0, 0));
        case Kind::UpDown: return static_cast<int>(SendMessage(m_hwnd, UDM_GETPOS32, 0, 0));
        case Kind::ScrollBar: return static_cast<int>(SendMessage(m_hwnd, SBM_GETPOS, 0, 0));
        default: return {};
        }
    }
    void setCurrentValue(const QVariant& value) override
    {
        // Just the up-down control can be set from outside; for a progress bar or scroll bar the
        // call does nothing.
        if (WindowKind() == Kind::UpDown) SendMessage(m_hwnd, UDM_SETPOS32, 0, value.toInt());
    }
    QVariant maximumValue() const override { return Range().second; }
    QVariant minimumValue() const override { return Range().first; }
    QVariant minimumStepSize() const override { return 1; }

    // Compares with what was last announced and announces the difference.
    void Check()
    {
        // The window may have been destroyed between the posting of the check and its run.
        if (!isValid()) return;
        const Kind k = WindowKind();
        if (k == Kind::Hosted) NameHosted(m_hwnd);
        const QString name = text(QAccessible::Name);
        if (name != m_seen.name) {
            // Stored before the event goes out, so that a listener that causes another look at
            // this object does not get the same change twice. The value below and Announce do it
            // in the same order.
            m_seen.name = name;
            QAccessibleEvent e(this, QAccessible::NameChanged);
            Emit(e);
        }
        Announce(this, m_seen, state());
        if (interface_cast(QAccessible::ValueInterface)) {
            const double value = currentValue().toDouble();
            if (value != m_seen.value) {
                m_seen.value = value;
                QAccessibleValueChangeEvent e(this, value);
                Emit(e);
            }
        }
        const int count = ItemCount(m_hwnd, k, ItemKey{});
        // A negative count means this is the first check, where there is nothing to compare with.
        if (m_seen.count >= 0 && count != m_seen.count) {
            QAccessibleEvent e(this, QAccessible::ObjectReorder);
            Emit(e);
        }
        m_seen.count = count;
        // The current item is looked at even when nobody asked for it yet: moving onto it is news.
        const ItemKey current = CurrentItem(m_hwnd, k);
        // Asked for before the loop so that the current item is in m_items, with its snapshot, by
        // the time the items are compared. The result is null when there is no current item.
        ItemObject* currentItem = Item(current, ItemKey{});
        // The ids are copied first because listeners may ask for further items while an event is
        // handled, which inserts into m_items during the walk.
        std::vector<QAccessible::Id> ids;
        for (const auto& [key, id] : m_items)
            ids.push_back(id);
        for (const QAccessible::Id id : ids) {
            auto* item = static_cast<ItemObject*>(QAccessible::accessibleInterface(id));
            // Items that no longer exist in the window stay in the cache but are passed over, so
            // nothing is announced for them.
            if (!item || !item->isValid()) continue;
            const ItemInfo info = item->Info();
            if (info.name != item->Last().name) {
                item->Last().name = info.name;
                QAccessibleEvent e(item, QAccessible::NameChanged);
                Emit(e);
            }
            // Has to be read before Announce, which overwrites the last state. Afterwards old and
            // new would look the same and no selection event would follow.
            const bool wasSelected = FromBits(item->Last().state).selected;
            Announce(item, item->Last(), info.state);
            if (info.state.selected != wasSelected) {
                QAccessibleEvent e(item, info.state.selected ? QAccessible::SelectionAdd
                                                             : QAccessible::SelectionRemove);
                Emit(e);
            }
        }
        if (current != m_current) {
            m_current = current;
            // Menus are worked while the keyboard focus stays with some other window, so for these
            // kinds a new current item is announced without asking who has the focus.
            const bool menu = k == Kind::PopupMenu || k == Kind::Frame || k == Kind::Dialog;
            if (currentItem && (menu || GetFocus() == m_hwnd)) {
                QAccessibleEvent e(currentItem, QAccessible::Focus);
                Emit(e);
            }
        }
    }

    // The window has the focus: its current item, or itself, says so.
    void Focused()
    {
        // Recorded here so that the next check does not announce the same item as newly focused.
        m_current = CurrentItem(m_hwnd, WindowKind());
        QAccessibleInterface* target = Item(m_current, ItemKey{});
        if (!target) target = this;
        QAccessibleEvent e(target, QAccessible::Focus);
        Emit(e);
    }

    static void Announce(QAccessibleInterface* iface, Seen& seen, const QAccessible::State& now)
    {
        // Used for windows and items alike. The exclusive-or leaves just the flags that differ:
        // going from focusable to focusable and focused reports focused alone.
        const quint64 bits = Bits(now);
        if (bits == seen.state) return;
        const QAccessible::State changed = FromBits(bits ^ seen.state);
        seen.state = bits;
        QAccessibleStateChangeEvent e(iface, changed);
        Emit(e);
    }

private:
    void Remember()
    {
        // Takes in the name, state, value and current item without an event. The item count is
        // left at -1, so the first check fills it in.
        m_seen.name = text(QAccessible::Name);
        m_seen.state = Bits(state());
        if (interface_cast(QAccessible::ValueInterface)) m_seen.value = currentValue().toDouble();
        m_current = CurrentItem(m_hwnd, WindowKind());
    }
    std::pair<int, int> Range() const
    {
        int low = 0, high = 0;
        switch (WindowKind()) {
        case Kind::Progress: {
            PBRANGE r{};
            SendMessage(m_hwnd, PBM_GETRANGE, 0, reinterpret_cast<LPARAM>(&r));
            low = r.iLow, high = r.iHigh;
            break;
        }
        case Kind::UpDown:
            SendMessage(m_hwnd, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low),
                        reinterpret_cast<LPARAM>(&high));
            break;
        case Kind::ScrollBar:
            SendMessage(m_hwnd, SBM_GETRANGE, reinterpret_cast<WPARAM>(&low),
                        reinterpret_cast<LPARAM>(&high));
            break;
        default: break;
        }
        // Ordered because an up-down control may run backwards, with 100 as its lower and 0 as its
        // upper end; listeners still get 0 as minimum and 100 as maximum.
        return {std::min(low, high), std::max(low, high)};
    }

    HWND m_hwnd;
    // Mutable because items are created on demand from const questions such as child(). Entries
    // stay until the window's object is destroyed.
    mutable std::map<ItemKey, QAccessible::Id> m_items;
    Seen m_seen;
    ItemKey m_current;
};

ItemInfo ItemObject::Info() const
{
    // With the window gone there is nobody to send messages to, so an empty, invalid result is
    // returned.
    if (!m_owner->isValid()) return {};
    ItemInfo info = InfoOf(m_owner->Hwnd(), m_key);
    // What a hidden window draws is not on the screen either.
    if (!IsWindowVisible(m_owner->Hwnd())) {
        info.state.invisible = true;
        info.rect = {};
    }
    return info;
}

bool ItemObject::isValid() const
{
    return Info().valid;
}

QWindow* ItemObject::window() const
{
    return m_owner->window();
}

QAccessibleInterface* ItemObject::parent() const
{
    // A parent that is itself an item is already in the owner's cache, since this object was
    // created through its child(). The empty key passed as its own parent is therefore not used.
    return m_parent.kind == ItemKind::None ? static_cast<QAccessibleInterface*>(m_owner)
                                           : m_owner->Item(m_parent, ItemKey{});
}

int ItemObject::childCount() const
{
    return m_owner->isValid() ? ItemCount(m_owner->Hwnd(), m_owner->WindowKind(), m_key) : 0;
}

QAccessibleInterface* ItemObject::child(int index) const
{
    if (index < 0 || index >= childCount()) return nullptr;
    return m_owner->Item(ItemAt(m_owner->Hwnd(), m_owner->WindowKind(), m_key, index), m_key);
}

int ItemObject::indexOfChild(const QAccessibleInterface* c) const
{
    const int n = childCount();
    // Comparing pointers works because the owner keeps one object for each key, so child(i)
    // returns the same object each time.
    for (int i = 0; i < n; ++i)
        if (child(i) == c) return i;
    return -1;
}

QAccessibleInterface* ItemObject::childAt(int x, int y) const
{
    const int n = childCount();
    for (int i = 0; i < n; ++i)
        if (QAccessibleInterface* c = child(i); c && c->rect().contains(x, y)) return c;
    return nullptr;
}

QString ItemObject::text(QAccessible::Text t) const
{
    const ItemInfo info = Info();
    switch (t) {
    case QAccessible::Name: return info.name;
    case QAccessible::Description: return info.description;
    case QAccessible::Accelerator: return info.shortcut;
    default: return {};
    }
}

QRect ItemObject::rect() const
{
    const ItemInfo info = Info();
    QWidget* w = WidgetOf(m_owner->Hwnd());
    if (!info.valid || !w || info.rect.isNull()) return {};
    // The stored rectangle is relative to the window, whose widget covers it whole, so mapping the
    // corner through the widget gives the place on the screen. The size carries over unchanged.
    return QRect(w->mapToGlobal(info.rect.topLeft()), info.rect.size());
}

QStringList ItemObject::actionNames() const
{
    return Reachable(m_owner->Hwnd()) ? ItemActions(m_key, Info()) : QStringList{};
}

void ItemObject::doAction(const QString& action)
{
    const ItemInfo info = Info();
    const HWND hwnd = m_owner->Hwnd();
    // Everything is tested again at this point, since the item may have vanished or been disabled
    // after the caller read its action names.
    if (!info.valid || !Reachable(hwnd) || !ItemActions(m_key, info).contains(action)) return;
    if (action == toggleAction() && m_key.kind == ItemKind::TreeItem) {
        // As the keyboard does it: the item becomes current, then opens or closes.
        PressItem(hwnd, m_key, info);
        // Posted after the click, so the item is already current when the key arrives: plus opens
        // a branch and minus closes it. The state was read before the click.
        PostMessage(hwnd, WM_KEYDOWN, info.state.expanded ? VK_SUBTRACT : VK_ADD, 0);
        return;
    }
    PressItem(hwnd, m_key, info);
}

WindowObject* ObjectOf(HWND hwnd)
{
    const auto it = g_objects.find(hwnd);
    return it == g_objects.end() ? nullptr : it->second;
}

// A hosted combo box. Qt's own names a closed list by its current text; here the label names it, as
// on the platform the control comes from, and the current text is its value.
class HostedCombo final : public QAccessibleWidget {
public:
    explicit HostedCombo(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}
    QComboBox* Combo() const { return static_cast<QComboBox*>(widget()); }
    // Just the value is answered here. The name goes to the base class, which reads the accessible
    // name NameHosted has put on the widget.
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value) return Combo()->currentText();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = Combo()->view() && Combo()->view()->isVisible();
        s.editable = Combo()->isEditable();
        return s;
    }
    int childCount() const override { return Combo()->view() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 && Combo()->view() ? QAccessible::queryAccessibleInterface(Combo()->view())
                                             : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* c) const override
    {
        // The list is the combo's single child, so the index is 0 for the list's object and -1 for
        // anything else, null included.
        return c && Combo()->view() && c->object() == Combo()->view() ? 0 : -1;
    }
    QStringList actionNames() const override
    {
        return Combo()->isEnabled() ? QStringList{showMenuAction(), pressAction()} : QStringList{};
    }
    void doAction(const QString& action) override
    {
        if (action != showMenuAction() && action != pressAction()) return;
        // Opened once this call has returned, as a click would.
        QPointer<QComboBox> combo = Combo();
        QMetaObject::invokeMethod(
            combo,
            [combo] {
                if (combo) combo->showPopup();
            },
            Qt::QueuedConnection);
    }
};

// Called by Qt when an object is first asked for its accessible interface. Returning null means no
// object from here, and Qt goes on to its own.
QAccessibleInterface* Factory(const QString& className, QObject* object)
{
    // One of the layer's own windows. Tested first, as such a widget must get a WindowObject
    // whatever its Qt class is.
    if (const HWND hwnd = HwndOf(object)) return new WindowObject(static_cast<QWidget*>(object), hwnd);
    if (auto* combo = qobject_cast<QComboBox*>(object)) {
        const HWND wrapper = HwndOf(combo->parentWidget());
        // A combo box outside a hosted wrapper, for instance in one of Qt's dialogs, keeps Qt's
        // own accessible object.
        if (wrapper && IsHostedWrapper(wrapper)) {
            NameHosted(wrapper);
            return new HostedCombo(combo);
        }
    }
    // A hosted edit or picker: Qt's own object serves, named by the label before it.
    if (className == QLatin1String("QLineEdit") || className == QLatin1String("QPlainTextEdit") ||
        className == QLatin1String("QComboBox") || className == QLatin1String("QDateTimeEdit")) {
        auto* w = static_cast<QWidget*>(object);
        if (const HWND wrapper = HwndOf(w->parentWidget()); wrapper && IsHostedWrapper(wrapper))
            NameHosted(wrapper);
    }
    return nullptr;
}

void CheckDirty()
{
    std::set<HWND> dirty;
    {
        std::lock_guard lk(g_mu);
        // Takes the whole list and clears the flag under one lock. A change that arrives while the
        // checks run goes into the fresh set and posts a new call, so none is lost.
        dirty.swap(g_dirty);
        g_checkPosted = false;
    }
    // Runs without the lock, because Check sends messages and emits events, and either can lead
    // back to Changed, which takes the lock itself.
    for (const HWND h : dirty) {
        if (WindowObject* o = ObjectOf(h)) o->Check();
        // A label that changed renames the control after it.
        if (!IsWindow(h) || !(Style(h) & WS_CHILD)) continue;
        size_t at = 0;
        const std::vector<HWND> all = Siblings(h, &at);
        for (size_t i = at + 1; i < all.size(); ++i) {
            const HWND next = all[i];
            if (!IsWindowVisible(next)) continue;
            // With a static "Name:" before an edit, a new text in the static gives the edit a new
            // name here. Just the first visible window after the changed one is looked at.
            if (IsHostedWrapper(next)) NameHosted(next);
            if (WindowObject* o = ObjectOf(next)) o->Check();
            break;
        }
    }
}

std::string AccessibleName(HWND hwnd)
{
    const Kind k = KindOf(hwnd);
    // A hosted control's own text is its content, such as what has been typed into an edit, so its
    // label is used instead.
    if (k == Kind::Hosted) return Spoken(LabelOf(hwnd)).toStdString();
    const QString own = Spoken(TextOf(hwnd));
    if (k == Kind::Graphic && own.startsWith('#')) return {}; // a resource number, not a name
    // The window's own text comes first. The label steps in just when that is empty and the kind
    // allows it, so a button without text is not named after a static that happens to precede it.
    if (own.isEmpty() && NamedByLabel(k)) return Spoken(LabelOf(hwnd)).toStdString();
    // A status bar's text is reported as its value, so it is not given as a name as well.
    if (k == Kind::StatusBar) return {};
    return own.toStdString();
}

void Changed(HWND hwnd)
{
    if (!hwnd || !Listening()) return;
    bool watched = false;
    {
        std::lock_guard lk(g_mu);
        // The lock covers just this lookup. The calls below ask the windows themselves and must
        // not run while it is held.
        watched = g_known.count(hwnd) != 0;
    }
    if (!watched && (Style(hwnd) & WS_CHILD)) {
        // An unseen window matters only as the label of a control someone has seen.
        size_t at = 0;
        const std::vector<HWND> all = Siblings(hwnd, &at);
        std::lock_guard lk(g_mu);
        watched = at + 1 < all.size() && g_known.count(all[at + 1]);
    }
    if (!watched) return;
    std::lock_guard lk(g_mu);
    // A set, so a window that changes many times before the queue is idle is checked once.
    g_dirty.insert(hwnd);
    if (g_checkPosted || !qApp) return;
    g_checkPosted = true;
    // Queued to the application object, so the check runs on its thread whichever thread reported
    // the change. It cannot run inside this call, where the lock it needs is still held.
    QMetaObject::invokeMethod(qApp, &CheckDirty, Qt::QueuedConnection);
}

void FocusTo(HWND focus)
{
    if (!focus || !Listening()) return;
    QWidget* w = WidgetOf(focus);
    if (!w) return;
    if (IsHostedWrapper(focus)) {
        // The focus event goes to the Qt widget inside, after its name has been brought up to
        // date, so a listener that reads the name at once gets the current label.
        if (QWidget* hosted = HostedWidget(w)) {
            NameHosted(focus);
            QAccessibleEvent e(hosted, QAccessible::Focus);
            Emit(e);
        }
        return;
    }
    QAccessible::queryAccessibleInterface(w); // made now, so it knows what it looked like before
    // The query above has entered the new object in g_objects through its constructor, so it is
    // found here even when the window had never been looked at.
    if (WindowObject* o = ObjectOf(focus)) o->Focused();
}

void Gone(HWND hwnd)
{
    std::lock_guard lk(g_mu);
    // A destroyed window needs no check. Its handle might also be given to a new window, which
    // would then be checked for a change that was not its own.
    g_dirty.erase(hwnd);
}

} // namespace
} // namespace qxa11y

std::string QxAccessibleName(HWND hwnd)
{
    return qxa11y::AccessibleName(hwnd);
}

// May be called more than once; the factory is installed the first time. Windows asked about
// before that have no WindowObject made for them.
void QxInstallAccessibility()
{
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(&qxa11y::Factory);
}

// Returns the previous hook, so a caller can put it back when done. Passing null removes the hook,
// and events then go to Qt alone.
QxAccessibleEventHook QxSetAccessibleEventHook(QxAccessibleEventHook hook)
{
    return std::exchange(qxa11y::g_hook, hook);
}

void QxAccessibleChanged(HWND hwnd)
{
    qxa11y::Changed(hwnd);
}

void QxAccessibleFocus(HWND focus)
{
    qxa11y::FocusTo(focus);
}

void QxAccessibleDestroyed(HWND hwnd)
{
    qxa11y::Gone(hwnd);
}
