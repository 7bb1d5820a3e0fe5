// Dialog windows: instantiation from a template, the dialog procedure's default handling, the
// dialog keyboard interface and modal loops.
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/core/MessageBoxHook.h"
#include "platform/core/WndLayer.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Dialogs_p.h"
#include "platform/gui/Menus.h"
#include "platform/gui/SystemMetrics.h"

namespace qxdlg {

// Create registers a DialogData for the new window through a creation hook, before any control
// exists and before WM_INITDIALOG; message handling, keyboard navigation and the modal loop then
// find it again by window handle. It is held by shared pointer, so code that fetched it can still
// read it after the window is destroyed, as RunModal does for the result. EndDialog marks the
// dialog as ended and hides it; the modal loop sees the mark, and RunModal then destroys the
// window. Keys travel from QxDialogPreTranslate through IsDialogMessage to DialogKey, and what
// that does not consume is dispatched normally.
struct DialogData {
    DLGPROC proc = nullptr;
    LPARAM param = 0;
    HINSTANCE instance = nullptr;
    HFONT font = nullptr;
    bool ownsFont = false;
    // Pixels per 4 horizontal and per 8 vertical dialog units. The 6 by 13 stays unless Create
    // measures a template font that is not one of the standard ones.
    int baseX = 6, baseY = 13;
    LONG_PTR msgResult = 0;
    LONG_PTR user = 0;
    // The dialog class keeps the reply, the procedure and the user value in its window's extra bytes,
    // where SetWindowLongPtr with a DWLP_ index reaches them; a dialog of a class without that room keeps
    // them here.
    bool longsInWindow = false;
    // 0 means the dialog has no default button. Create takes the id of the first BS_DEFPUSHBUTTON
    // item, and DM_SETDEFID replaces it.
    UINT defId = 0;
    HWND focus = nullptr; // the control that had the focus when the dialog was last active
    bool modal = false;
    // Set by EndDialog and polled by the modal loop. It can already be set when WM_INITDIALOG
    // returns, so Create and RunModal test it before they show the window.
    bool ended = false;
    INT_PTR result = 0;
};

// Guards DataMap. Allocated once and never freed, so windows destroyed late in process shutdown
// still find a live mutex; the map is kept the same way.
std::mutex& DataMutex()
{
    static auto* mu = new std::mutex;
    return *mu;
}
std::unordered_map<HWND, std::shared_ptr<DialogData>>& DataMap()
{
    static auto* map = new std::unordered_map<HWND, std::shared_ptr<DialogData>>;
    return *map;
}

// Null for a window that is not a registered dialog, so callers also use this as the test for "is
// this a dialog". The returned pointer keeps the data alive without the lock being held.
std::shared_ptr<DialogData> Data(HWND hwnd)
{
    std::lock_guard lk(DataMutex());
    const auto it = DataMap().find(hwnd);
    return it == DataMap().end() ? nullptr : it->second;
}

// Removes the entry under the lock and does the rest after releasing it. A second call for the
// same window finds nothing and returns.
void Forget(HWND hwnd)
{
    std::shared_ptr<DialogData> d;
    {
        std::lock_guard lk(DataMutex());
        const auto it = DataMap().find(hwnd);
        if (it == DataMap().end()) return;
        d = it->second;
        DataMap().erase(it);
    }
    if (d->ownsFont && d->font) DeleteObject(d->font);
}

DWORD Style(HWND hwnd)
{
    return static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE));
}

// Asks the control which keys it wants. With a message, the control can decide for that very key;
// with null, it gives its general code, which also tells what kind of control it is.
UINT DlgCode(HWND hwnd, const MSG* msg)
{
    return static_cast<UINT>(
        SendMessage(hwnd, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg)));
}

bool IsClassName(HWND hwnd, const char* name)
{
    char cls[64];
    return GetClassName(hwnd, cls, sizeof cls) && strcasecmp(cls, name) == 0;
}

// The faces whose 8-point dialog font the designed layouts assume.
bool IsStandardDialogFont(const std::string& face, int points)
{
    static const char* const faces[] = {"MS Shell Dlg", "MS Shell Dlg 2", "MS Sans Serif",
                                        "Microsoft Sans Serif"};
    // Even a standard face is measured when its size is not 8 points.
    if (points != 8) return false;
    for (const char* f : faces)
        if (strcasecmp(face.c_str(), f) == 0) return true;
    return false;
}

// The horizontal unit is the average letter width, rounded to the nearest pixel. If the 52 letters
// take 338 pixels, 338 / 26 is 13, and (13 + 1) / 2 gives 7 for an average of 6.5.
void MeasureBaseUnits(HFONT font, int& x, int& y)
{
    const HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, font);
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE size{};
    GetTextExtentPoint32(dc, letters, 52, &size);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    // A font that is still selected into a device context cannot be deleted, so the old one goes
    // back before the context is deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
    x = (size.cx / 26 + 1) / 2;
    y = tm.tmHeight;
    // If either measurement fails, both values fall back together, so that the units always belong
    // to one font.
    if (x <= 0 || y <= 0) x = 6, y = 13;
}

// Converts the edges, not the size, so controls that share an edge in dialog units also share it
// in pixels. With base 6, x = 7 and cx = 51 give left 11 (10.5 rounded up) and right 87, a width
// of 76, where converting 51 alone would give 77.
RECT ToPixels(const DialogData& d, int x, int y, int cx, int cy)
{
    return RECT{MulDiv(x, d.baseX, 4), MulDiv(y, d.baseY, 8), MulDiv(x + cx, d.baseX, 4),
                MulDiv(y + cy, d.baseY, 8)};
}

// ---- focus and the default button -------------------------------------------------------------------
bool IsPushButton(HWND hwnd)
{
    return (DlgCode(hwnd, nullptr) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

// Sends BM_SETSTYLE only when the button's state really changes, which spares needless repaints.
// The mask 0xFFF0 keeps the button's other low style bits and replaces just its type.
void SetButtonDefault(HWND button, bool isDefault)
{
    // Only a plain push button shows the default by its style; an owner-drawn one draws itself.
    const DWORD kind = Style(button) & BS_TYPEMASK;
    if (kind != BS_PUSHBUTTON && kind != BS_DEFPUSHBUTTON) return;
    const UINT code = DlgCode(button, nullptr);
    if (isDefault && (code & DLGC_UNDEFPUSHBUTTON))
        SendMessage(button, BM_SETSTYLE, (Style(button) & 0xFFF0u) | BS_DEFPUSHBUTTON, TRUE);
    else if (!isDefault && (code & DLGC_DEFPUSHBUTTON))
        SendMessage(button, BM_SETSTYLE, (Style(button) & 0xFFF0u) | BS_PUSHBUTTON, TRUE);
}

// A focused push button shows as the default; otherwise the dialog's default button does.
void ShowDefault(HWND dialog, HWND focus)
{
    const auto d = Data(dialog);
    const HWND chosen = focus && IsPushButton(focus) && IsChild(dialog, focus)
                            ? focus
                            : (d && d->defId ? GetDlgItem(dialog, static_cast<int>(d->defId)) : nullptr);
    // Only direct children are restyled. When the chosen button sits inside a nested dialog, none
    // of them matches, and the outer dialog's plain push buttons lose the default look.
    for (HWND h = GetWindow(dialog, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
        if (IsPushButton(h)) SetButtonDefault(h, h == chosen);
}

// The one place that moves the focus, remembers it for the next activation and updates the default
// button, in that order. A null control changes nothing, so callers can pass the result of a
// search unchecked.
void FocusControl(HWND dialog, HWND control)
{
    if (!control) return;
    SetFocus(control);
    if (const auto d = Data(dialog)) d->focus = control;
    ShowDefault(dialog, control);
}

// A control the keyboard can reach: shown by its own style (its dialog may not show yet) and enabled.
bool Eligible(HWND h)
{
    return (Style(h) & WS_VISIBLE) && IsWindowEnabled(h);
}

// A Tab stop that is a radio button moves on to the checked button of its group.
HWND CheckedInGroup(HWND dialog, HWND radio)
{
    if (!(DlgCode(radio, nullptr) & DLGC_RADIOBUTTON)) return radio;
    HWND h = radio;
    // The walk passes over hidden and disabled controls, so it may never come back to `radio` if
    // that one is not eligible; the limit ends it then.
    for (int guard = 0; guard < 1024; ++guard) {
        if (SendMessage(h, BM_GETCHECK, 0, 0) == BST_CHECKED) return h;
        h = GetNextDlgGroupItem(dialog, h, FALSE);
        if (!h || h == radio) break;
    }
    return radio;
}

// A dialog inside a dialog (a page of a wizard): its controls take part in the outer dialog's
// Tab order in its place.
bool IsNestedDialog(HWND h)
{
    return (Style(h) & WS_CHILD) && (GetWindowLongPtr(h, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) && Data(h);
}

// The dialog whose keyboard interface a dialog's keys belong to: the outermost dialog it is
// nested in.
HWND NavigationRoot(HWND dialog)
{
    HWND root = dialog;
    for (int guard = 0; guard < 64 && IsNestedDialog(root); ++guard) {
        const HWND parent = GetParent(root);
        if (!parent || !Data(parent)) break;
        root = parent;
    }
    return root;
}

// The controls of a dialog in template order, those of nested dialogs that show in their place.
void AppendTabOrder(HWND parent, std::vector<HWND>& out, int depth)
{
    for (const HWND h : QxDialogOrder(parent)) {
        if (depth < 16 && IsNestedDialog(h)) {
            // A hidden or disabled page adds neither itself nor its controls, so Tab cannot enter
            // a wizard page that is not showing.
            if (Eligible(h)) AppendTabOrder(h, out, depth + 1);
        } else {
            out.push_back(h);
        }
    }
}

std::vector<HWND> TabOrder(HWND dialog)
{
    std::vector<HWND> all;
    AppendTabOrder(dialog, all, 0);
    return all;
}

// Updates the look at once, but a focused push button keeps showing as the default until the focus
// leaves it.
void SetDefId(HWND dialog, UINT id)
{
    const auto d = Data(dialog);
    if (!d) return;
    d->defId = id;
    ShowDefault(dialog, GetFocus());
}

// ---- the modal test hook --------------------------------------------------------------------------
std::mutex& HookMutex()
{
    static auto* mu = new std::mutex;
    return *mu;
}
QxModalHook& Hook()
{
    static auto* hook = new QxModalHook;
    return *hook;
}

// ---- creation ------------------------------------------------------------------------------------------
struct Creation {
    std::shared_ptr<DialogData> data;
    std::function<void(HWND)> attach;
};

// Knows only the reply and the user value: any index other than DWLP_MSGRESULT yields the user
// value. Callers therefore deal with DWLP_DLGPROC first.
LONG_PTR& Field(DialogData& d, int index)
{
    return index == DWLP_MSGRESULT ? d.msgResult : d.user;
}

LONG_PTR GetLong(HWND hwnd, DialogData& d, int index)
{
    if (d.longsInWindow) return GetWindowLongPtr(hwnd, index);
    return index == DWLP_DLGPROC ? reinterpret_cast<LONG_PTR>(d.proc) : Field(d, index);
}

// Returns the previous value, as SetWindowLongPtr does. Once longsInWindow is set the window's
// copy is the one that counts, and the fields in DialogData are no longer updated.
LONG_PTR SetLong(HWND hwnd, DialogData& d, int index, LONG_PTR value)
{
    if (d.longsInWindow) return SetWindowLongPtr(hwnd, index, value);
    if (index == DWLP_DLGPROC)
        return reinterpret_cast<LONG_PTR>(std::exchange(d.proc, reinterpret_cast<DLGPROC>(value)));
    return std::exchange(Field(d, index), value);
}

// Read afresh for each message, so a procedure replaced through DWLP_DLGPROC takes effect from the
// next message on.
DLGPROC Proc(HWND hwnd, DialogData& d)
{
    return reinterpret_cast<DLGPROC>(GetLong(hwnd, d, DWLP_DLGPROC));
}

// The creation hook that ties the prepared data to the new window. DefDlgProc finds no data before
// this has run, and gives messages the default handling without a dialog procedure.
void CALLBACK Created(HWND hwnd, void* context)
{
    auto* c = static_cast<Creation*>(context);
    DialogData& d = *c->data;
    // SetWindowLongPtr returns the old value, and 0 is a valid one. Clearing the last error first
    // is the way to tell a class without room for the dialog values from a successful first write.
    SetLastError(0);
    SetWindowLongPtr(hwnd, DWLP_USER, d.user);
    if (GetLastError() != ERROR_INVALID_INDEX) {
        SetWindowLongPtr(hwnd, DWLP_MSGRESULT, d.msgResult);
        SetWindowLongPtr(hwnd, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(d.proc));
        d.longsInWindow = true;
    }
    {
        // The lock ends with this block, before `attach` is called: the callback may use dialog
        // functions that take the same mutex, which is not recursive.
        std::lock_guard lk(DataMutex());
        DataMap()[hwnd] = c->data;
    }
    if (c->attach) c->attach(hwnd);
}

QxDialogControlFactory& ControlFactory()
{
    static auto* factory = new QxDialogControlFactory;
    return *factory;
}

// A window class by name gets the item's persisted properties as its creation parameter; an
// ActiveX control by CLSID goes to the control factory.
HWND CreateItem(HWND dialog, const DialogData& d, const QxDialogItem& item)
{
    const RECT r = ToPixels(d, item.x, item.y, item.cx, item.cy);
    if (!item.windowClass.empty() && item.windowClass[0] == '{') {
        QxDialogControlFactory factory;
        {
            // The factory is copied under the lock and called after it is released, so it may
            // itself create dialogs or install another factory.
            std::lock_guard lk(HookMutex());
            factory = ControlFactory();
        }
        // Without a factory the item counts as failed, and DS_NOFAILCREATE in Create decides
        // whether the dialog survives that.
        return factory ? factory(dialog, item, r) : nullptr;
    }
    return CreateWindowEx(item.exStyle, item.windowClass.c_str(), item.text.c_str(), item.style | WS_CHILD,
                          r.left, r.top, r.right - r.left, r.bottom - r.top, dialog,
                          reinterpret_cast<HMENU>(static_cast<uintptr_t>(item.id)), d.instance,
                          item.data.empty() ? nullptr : const_cast<BYTE*>(item.data.data()));
}

// `client` is the template rectangle in pixels; `window` is the outer rectangle around a client
// area that starts at 0,0, so its left and top are normally zero or negative.
POINT TopLevelOrigin(const QxDialogTemplate& t, const RECT& client, const RECT& window, HWND owner)
{
    const int w = window.right - window.left, h = window.bottom - window.top;
    // A template at 0,0 is centred as if it had DS_CENTER. Over an owner spanning 100 to 900, a
    // dialog 300 wide starts at 100 + (800 - 300) / 2 = 350. A hidden owner is ignored in favour
    // of the work area.
    if ((t.style & DS_CENTER) || (t.x == 0 && t.y == 0)) {
        RECT area{};
        if (owner && IsWindowVisible(owner))
            GetWindowRect(owner, &area);
        else
            SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
        return POINT{area.left + (area.right - area.left - w) / 2,
                     area.top + (area.bottom - area.top - h) / 2};
    }
    // Without DS_ABSALIGN the template's position is in the owner's client coordinates.
    POINT p{client.left, client.top};
    if (!(t.style & DS_ABSALIGN) && owner) ClientToScreen(owner, &p);
    // The template places the client area, so the frame's offset is added: client left 50 with a
    // window left of -3 puts the window at 47.
    return POINT{p.x + window.left, p.y + window.top};
}

// Builds the dialog hidden: window, fonts, controls, WM_INITDIALOG, initial focus, and only then
// the showing. The dialog procedure thus finds the controls in place, and the user sees no
// half-built window. Returns null if creation fails or if the procedure destroys the dialog during
// WM_INITDIALOG.
HWND Create(HINSTANCE instance, const QxDialogTemplate& t, HWND parent, DLGPROC proc, LPARAM param,
            bool modal, std::function<void(HWND)> attach)
{
    auto d = std::make_shared<DialogData>();
    d->proc = proc;
    d->param = param;
    d->instance = instance;
    d->modal = modal;
    if ((t.style & DS_SETFONT) && !t.fontFace.empty()) {
        // Points become pixels at 96 per inch: 8 points give 8 * 96 / 72, rounded to 11. The
        // negative height asks for the character height without internal leading.
        d->font = CreateFont(-MulDiv(t.pointSize, 96, 72), 0, 0, 0, t.weight, t.italic, 0, 0, t.charSet, 0, 0,
                             0, 0, t.fontFace.c_str());
        d->ownsFont = d->font != nullptr;
        if (!IsStandardDialogFont(t.fontFace, t.pointSize) && d->font)
            MeasureBaseUnits(d->font, d->baseX, d->baseY);
    } else {
        d->font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    }

    const bool child = (t.style & WS_CHILD) != 0;
    // WS_VISIBLE is held back here and acted on at the end of the function.
    DWORD style = t.style & ~WS_VISIBLE;
    DWORD exStyle = t.exStyle | WS_EX_CONTROLPARENT;
    if (t.style & DS_MODALFRAME) exStyle |= WS_EX_DLGMODALFRAME;
    if (t.style & DS_CONTEXTHELP) exStyle |= WS_EX_CONTEXTHELP;
    const HMENU menu = !child && t.menuId ? LoadMenu(instance, MAKEINTRESOURCE(t.menuId)) : nullptr;

    const RECT client = ToPixels(*d, t.x, t.y, t.cx, t.cy);
    RECT window{0, 0, client.right - client.left, client.bottom - client.top};
    // Grows the client size to the outer size; it needs the final styles and must know about the
    // menu bar, or the client area would come out too small for the layout.
    AdjustWindowRectEx(&window, style, menu != nullptr, exStyle);
    POINT at{client.left + window.left, client.top + window.top};
    // A top-level dialog is owned by the root window of `parent`, which may itself be a control or
    // a page. A child dialog goes directly into `parent`.
    const HWND owner = child ? nullptr : (parent ? GetAncestor(parent, GA_ROOT) : nullptr);
    if (!child) at = TopLevelOrigin(t, client, window, owner);

    Creation creation{d, std::move(attach)};
    // Set right before CreateWindowEx and cleared right after it. If it stayed, the dialog's
    // controls would run it too and be registered as dialogs.
    QxSetCreateWindowHook(&Created, &creation);
    const std::string cls = t.windowClass.empty() ? WC_DIALOG : t.windowClass;
    const HWND dialog = CreateWindowEx(
        exStyle, cls.c_str(), t.caption.c_str(), style, at.x, at.y, window.right - window.left,
        window.bottom - window.top, child ? parent : owner, menu, instance, reinterpret_cast<LPVOID>(param));
    QxSetCreateWindowHook(nullptr, nullptr);
    if (!dialog) {
        if (menu) DestroyMenu(menu);
        if (d->ownsFont) DeleteObject(d->font);
        return nullptr;
    }
    SendMessage(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(d->font), FALSE);

    for (const QxDialogItem& item : t.items) {
        const HWND control = CreateItem(dialog, *d, item);
        if (!control) {
            // With DS_NOFAILCREATE the failed item is left out; otherwise the dialog is destroyed
            // along with the controls made so far.
            if (t.style & DS_NOFAILCREATE) continue;
            DestroyWindow(dialog);
            return nullptr;
        }
        SendMessage(control, WM_SETFONT, reinterpret_cast<WPARAM>(d->font), FALSE);
        // The first default push button wins; later ones do not replace it.
        if (!d->defId && IsClassName(control, "Button") && (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            d->defId = item.id;
    }

    HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    if (first) first = CheckedInGroup(dialog, first);
    // As in Win32, a nonzero answer asks for the focus to go to `first`, while zero says the
    // procedure has placed the focus itself.
    const LRESULT focusDefault = SendMessage(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
    if (!IsWindow(dialog)) return nullptr;
    // A remembered focus means WM_INITDIALOG already moved it through the dialog, for instance
    // with WM_NEXTDLGCTL, and that choice stands.
    if (const auto data = Data(dialog); data && !data->focus) {
        if (focusDefault && first)
            FocusControl(dialog, first);
        else if (const HWND f = GetFocus(); f && IsChild(dialog, f))
            data->focus = f;
    }
    // A dialog that ended itself in WM_INITDIALOG is never shown.
    if ((t.style & WS_VISIBLE) && !Data(dialog)->ended) ShowWindow(dialog, SW_SHOWNORMAL);
    return dialog;
}

// Waits for the GUI thread's next event or message.
void WaitForWork()
{
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        dispatcher->processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
}

// `d` keeps the data alive past the window, so the result can be read even if the dialog was
// destroyed inside the loop. Returns -1 for a window that is not a dialog; a dialog destroyed
// without EndDialog yields the initial result 0.
INT_PTR RunModal(HWND dialog)
{
    const auto d = Data(dialog);
    if (!d) return -1;
    d->modal = true;
    const HWND owner = GetWindow(dialog, GW_OWNER);
    const bool disabledOwner = owner && IsWindowEnabled(owner);
    if (disabledOwner) EnableWindow(owner, FALSE);
    // If WM_INITDIALOG already ended the dialog, it is not shown, and the loop finishes at its
    // first test.
    if (!d->ended) {
        ShowWindow(dialog, SW_SHOWNORMAL);
        SetActiveWindow(dialog);
        FocusControl(dialog,
                     d->focus && IsWindow(d->focus) ? d->focus : GetNextDlgTabItem(dialog, nullptr, FALSE));
    }
    QxModalLoop(
        dialog, [&] { return d->ended || !IsWindow(dialog); }, [&] { EndDialog(dialog, IDCANCEL); });
    // The owner is enabled before the dialog is destroyed. Otherwise the system would find the
    // owner disabled and activate some other window.
    if (disabledOwner) EnableWindow(owner, TRUE);
    const INT_PTR result = d->result;
    if (IsWindow(dialog)) {
        if (owner && IsWindowVisible(owner)) SetActiveWindow(owner);
        DestroyWindow(dialog);
    }
    return result;
}

// A modeless dialog's procedure answers these messages directly, not through DWLP_MSGRESULT.
bool AnswersDirectly(UINT message)
{
    switch (message) {
    case WM_INITDIALOG:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON: return true;
    default: return false;
    }
}

// Reached when there is no dialog procedure or when it returned 0. `d` can be null, for messages
// that arrive before Created has registered the window or after Forget, so the cases that use it
// test it.
LRESULT DefaultHandling(HWND hwnd, const std::shared_ptr<DialogData>& d, UINT message, WPARAM wParam,
                        LPARAM lParam)
{
    switch (message) {
    // With a procedure, coming here means it returned FALSE, so the 0 passes that on and Create
    // leaves the focus alone. Without one, 1 lets Create focus the first Tab stop.
    case WM_INITDIALOG: return d && Proc(hwnd, *d) ? 0 : 1;
    // Closing counts as pressing Cancel: the dialog is not destroyed here, the WM_COMMAND handler
    // decides. A disabled Cancel button blocks closing; a missing one does not.
    case WM_CLOSE: {
        const HWND cancel = GetDlgItem(hwnd, IDCANCEL);
        if (!cancel || IsWindowEnabled(cancel))
            SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        return 0;
    }
    case DM_GETDEFID: return d && d->defId ? MAKELONG(d->defId, DC_HASDEFID) : 0;
    case DM_SETDEFID: SetDefId(hwnd, static_cast<UINT>(wParam)); return TRUE;
    // With a nonzero low word in lParam, wParam is the control itself and is focused as given.
    // Otherwise wParam is a direction, nonzero for backwards, and a radio button reached that way
    // gives way to the checked one of its group.
    case WM_NEXTDLGCTL: {
        HWND target = LOWORD(lParam) ? reinterpret_cast<HWND>(wParam)
                                     : GetNextDlgTabItem(hwnd, GetFocus(), wParam != 0);
        if (target && !LOWORD(lParam)) target = CheckedInGroup(hwnd, target);
        FocusControl(hwnd, target);
        return 0;
    }
    // When the dialog window itself gets the focus, it passes it on to the control that had it
    // last, or to the first Tab stop if that control is gone.
    case WM_SETFOCUS:
        if (d) {
            const HWND target = d->focus && IsWindow(d->focus) && IsChild(hwnd, d->focus)
                                    ? d->focus
                                    : GetNextDlgTabItem(hwnd, nullptr, FALSE);
            FocusControl(hwnd, target);
        }
        return 0;
    // Deactivation records the focused control and activation brings it back, so switching to
    // another window and back does not lose the user's place.
    case WM_ACTIVATE:
        if (d && LOWORD(wParam) == WA_INACTIVE) {
            const HWND f = GetFocus();
            if (f && IsChild(hwnd, f)) d->focus = f;
        } else if (d && d->focus && IsWindow(d->focus)) {
            FocusControl(hwnd, d->focus);
        }
        return 0;
    case WM_GETFONT: return d ? reinterpret_cast<LRESULT>(d->font) : 0;
    case WM_SETFONT:
        if (d) d->font = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORMSGBOX: {
        const HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_ERASEBKGND: {
        const HDC dc = reinterpret_cast<HDC>(wParam);
        // The dialog asks itself for the brush, which gives the dialog procedure the chance to
        // answer WM_CTLCOLORDLG with its own background.
        auto brush = reinterpret_cast<HBRUSH>(
            SendMessage(hwnd, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(hwnd)));
        if (!brush) brush = GetSysColorBrush(COLOR_BTNFACE);
        RECT r{};
        GetClientRect(hwnd, &r);
        FillRect(dc, &r, brush);
        return 1;
    }
    case WM_NCDESTROY: {
        // The menu bar goes with its window.
        if (const HMENU menu = GetMenu(hwnd)) DestroyMenu(menu);
        const LRESULT r = DefWindowProc(hwnd, message, wParam, lParam);
        // Comes last, so the dialog's data still exists while DefWindowProc handles the message.
        Forget(hwnd);
        return r;
    }
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// The control whose text has `key` as its mnemonic (after an '&'), from the one after `from`.
HWND FindMnemonic(HWND dialog, char key)
{
    const char k = static_cast<char>(tolower(static_cast<unsigned char>(key)));
    for (const HWND h : TabOrder(dialog)) {
        if (!Eligible(h)) continue;
        char text[256];
        GetWindowText(h, text, sizeof text);
        for (const char* p = text; *p; ++p)
            if (p[0] == '&' && p[1] && p[1] != '&' && tolower(static_cast<unsigned char>(p[1])) == k)
                return h;
            else if (p[0] == '&' && p[1] == '&')
                ++p;
    }
    return nullptr;
}

// A mnemonic clicks its button, or moves to the control after its label.
bool HandleMnemonic(HWND dialog, char key)
{
    const HWND h = FindMnemonic(dialog, key);
    if (!h) return false;
    const UINT code = DlgCode(h, nullptr);
    if (code & DLGC_STATIC) {
        const std::vector<HWND> all = TabOrder(dialog);
        auto it = std::find(all.begin(), all.end(), h);
        // Finds the first reachable Tab stop after the label, without wrapping round. If there is
        // none, the focus stays, but the key still counts as handled.
        while (it != all.end() && !(*it != h && Eligible(*it) && (Style(*it) & WS_TABSTOP)))
            ++it;
        if (it != all.end()) FocusControl(dialog, *it);
    } else if (code & DLGC_BUTTON) {
        // The focus moves before the click, so the button already has it when its WM_COMMAND
        // handler runs.
        FocusControl(dialog, h);
        SendMessage(h, BM_CLICK, 0, 0);
    } else {
        FocusControl(dialog, h);
    }
    return true;
}

void PressCommand(HWND dialog, UINT id, HWND button)
{
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

// Enter: the focused push button, else the default button. A top-level dialog hears IDOK even
// without such a button; a dialog inside another window (a tool over a view, a wizard's page) is
// no modal box that Enter could end, and only its buttons are pressed.
bool EnterKey(HWND dialog, HWND focus)
{
    UINT id = IDOK;
    HWND owner = dialog; // the dialog whose button it is
    if (focus && IsChild(dialog, focus) && IsPushButton(focus)) {
        id = static_cast<UINT>(GetDlgCtrlID(focus));
        // A button on a nested page reports to that page, not to the outer dialog, so the id is
        // looked up and the command sent there.
        owner = GetParent(focus);
    } else if (const LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0); HIWORD(def) == DC_HASDEFID) {
        id = LOWORD(def);
    }
    const HWND button = GetDlgItem(owner, static_cast<int>(id));
    if (Style(dialog) & WS_CHILD) {
        // False lets the key go on to the focused control.
        if (!button || !IsWindowEnabled(button)) return false;
    } else if (button && !IsWindowEnabled(button)) {
        // A disabled button swallows Enter: no command is sent, and the control does not see the
        // key either.
        return true;
    }
    PressCommand(owner, id, button);
    return true;
}

// Escape: IDCANCEL. A dialog inside another window presses only a Cancel button of its own.
bool EscapeKey(HWND dialog)
{
    const HWND cancel = GetDlgItem(dialog, IDCANCEL);
    if (Style(dialog) & WS_CHILD) {
        if (!cancel || !IsWindowEnabled(cancel)) return false;
    } else if (cancel && !IsWindowEnabled(cancel)) {
        // As with Enter, a disabled Cancel button uses up the key without a command.
        return true;
    }
    PressCommand(dialog, IDCANCEL, cancel);
    return true;
}

// `dialog` is the dialog the message was offered to, `root` the outermost dialog it is nested in,
// over whose controls Tab, arrows and mnemonics move.
bool DialogKey(HWND dialog, HWND root, MSG* msg)
{
    const HWND focus = msg->hwnd;
    const UINT code = focus ? DlgCode(focus, msg) : 0;
    // A control that claims this message gets it untouched, ahead of Tab, Enter and Escape.
    if (code & DLGC_WANTALLKEYS) return false;
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    if (msg->message == WM_KEYDOWN) {
        switch (msg->wParam) {
        case VK_TAB: {
            if (code & DLGC_WANTTAB) return false;
            // When the root itself has the focus there is no control to start from, and null makes
            // the search begin at either end.
            HWND next = GetNextDlgTabItem(root, focus == root ? nullptr : focus, shift);
            // The group is looked up in the control's own parent, which can be a nested page and
            // not the root.
            if (next) next = CheckedInGroup(GetParent(next), next);
            FocusControl(root, next);
            return true;
        }
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
            if (code & DLGC_WANTARROWS) return false;
            const HWND group = focus ? GetParent(focus) : nullptr;
            // Arrows stay among the siblings in the focused control's group; left and up go
            // backwards. The key is consumed even when there is nowhere to go.
            const HWND next =
                GetNextDlgGroupItem(group, focus, msg->wParam == VK_LEFT || msg->wParam == VK_UP);
            if (!next || next == focus) return true;
            FocusControl(root, next);
            // The radio button the arrow reaches is chosen as a click would choose it. A radio
            // that draws itself is a button of another type (owner-drawn) and says what it is only
            // by its dialog code; a plain one tells its owner, who checks it.
            if ((DlgCode(next, nullptr) & DLGC_RADIOBUTTON) &&
                SendMessage(next, BM_GETCHECK, 0, 0) != BST_CHECKED)
                SendMessage(next, BM_CLICK, 0, 0);
            return true;
        }
        case VK_RETURN: return EnterKey(dialog, focus);
        case VK_ESCAPE: return EscapeKey(dialog);
        default: return false;
        }
    }
    if (msg->message == WM_CHAR) {
        const auto c = static_cast<char>(msg->wParam);
        // The WM_CHAR that TranslateMessage can make from a Tab key press must not reach the
        // control as text.
        if (c == '\t') return !(code & DLGC_WANTMESSAGE);
        // The character of an Enter or Escape that no button took goes to the control.
        if (c == '\r' || c == 27) return !(code & DLGC_WANTMESSAGE) && !(Style(dialog) & WS_CHILD);
        // A letter or digit works as a mnemonic without Alt unless the focused control takes
        // characters, as an edit field does. With Alt it arrives as WM_SYSCHAR, where that
        // exception does not apply.
        if (!(code & DLGC_WANTCHARS) && isalnum(static_cast<unsigned char>(c)))
            return HandleMnemonic(root, c);
        return false;
    }
    if (msg->message == WM_SYSCHAR) return HandleMnemonic(root, static_cast<char>(msg->wParam));
    return false;
}

} // namespace qxdlg

// ---- templates -------------------------------------------------------------------------------------------
QxDialogTemplate QxDialogTemplate::FromResource(const QxRcDialog& r)
{
    QxDialogTemplate t;
    t.style = r.style;
    t.exStyle = r.exStyle;
    t.helpId = r.helpId;
    t.x = r.x, t.y = r.y, t.cx = r.cx, t.cy = r.cy;
    t.caption = r.caption ? r.caption : "";
    t.windowClass = r.windowClass ? r.windowClass : "";
    t.fontFace = r.fontFace ? r.fontFace : "";
    t.pointSize = r.pointSize;
    t.weight = r.weight;
    t.italic = r.italic;
    t.charSet = r.charSet;
    t.menuId = r.menuId;
    for (UINT i = 0; i < r.controlCount; ++i) {
        const QxRcControl& c = r.controls[i];
        QxDialogItem item;
        item.windowClass = c.windowClass;
        item.text = c.text ? c.text : "";
        item.id = c.id;
        item.style = c.style;
        item.exStyle = c.exStyle;
        item.x = c.x, item.y = c.y, item.cx = c.cx, item.cy = c.cy;
        if (c.data) item.data.assign(c.data, c.data + c.dataSize);
        t.items.push_back(std::move(item));
    }
    return t;
}

// ---- dialogs ---------------------------------------------------------------------------------------------
HWND CreateDialogIndirectParam(HINSTANCE instance, const QxDialogTemplate* dialog, HWND parent, DLGPROC proc,
                               LPARAM param)
{
    if (!dialog) return nullptr;
    return qxdlg::Create(instance, *dialog, parent, proc, param, false, {});
}

HWND CreateDialogParam(HINSTANCE instance, LPCSTR name, HWND parent, DLGPROC proc, LPARAM param)
{
    const QxRcDialog* r = QxFindDialogResource(instance, name);
    if (!r) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    const QxDialogTemplate t = QxDialogTemplate::FromResource(*r);
    return CreateDialogIndirectParam(instance, &t, parent, proc, param);
}

// -1 reports a null template or a failed creation; any other value comes from RunModal. The
// template is copied because the caller's must not change.
INT_PTR DialogBoxIndirectParam(HINSTANCE instance, const QxDialogTemplate* dialog, HWND parent, DLGPROC proc,
                               LPARAM param)
{
    if (!dialog) return -1;
    QxDialogTemplate t = *dialog;
    t.style &= ~WS_CHILD; // a modal dialog is always a top-level window
    const HWND h = qxdlg::Create(instance, t, parent, proc, param, true, {});
    return h ? qxdlg::RunModal(h) : -1;
}

INT_PTR DialogBoxParam(HINSTANCE instance, LPCSTR name, HWND parent, DLGPROC proc, LPARAM param)
{
    const QxRcDialog* r = QxFindDialogResource(instance, name);
    if (!r) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return -1;
    }
    const QxDialogTemplate t = QxDialogTemplate::FromResource(*r);
    return DialogBoxIndirectParam(instance, &t, parent, proc, param);
}

// `attach` runs as soon as the window is registered, before WM_INITDIALOG, so an object can be
// bound to its window in time to receive that message. Even with `modal` set this only creates the
// dialog; QxRunModalDialog runs the loop.
HWND QxCreateDialogForObject(HINSTANCE instance, const QxDialogTemplate& t, HWND parent, bool modal,
                             std::function<void(HWND)> attach, DLGPROC proc)
{
    QxDialogTemplate copy = t;
    if (modal) copy.style &= ~WS_CHILD;
    return qxdlg::Create(instance, copy, parent, proc, 0, modal, std::move(attach));
}

INT_PTR QxRunModalDialog(HWND dialog)
{
    return qxdlg::RunModal(dialog);
}

// Does not destroy the window: a modal dialog is destroyed by RunModal once its loop has ended,
// while a modeless one is just hidden and remains its creator's to destroy.
BOOL EndDialog(HWND dialog, INT_PTR result)
{
    const auto d = qxdlg::Data(dialog);
    if (!d) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    d->ended = true;
    d->result = result;
    // The owner has to be enabled before the dialog hides, so that activation can return to it.
    if (d->modal)
        if (const HWND owner = GetWindow(dialog, GW_OWNER)) EnableWindow(owner, TRUE);
    ShowWindow(dialog, SW_HIDE);
    PostMessage(dialog, WM_NULL, 0, 0); // wakes the modal loop
    return TRUE;
}

// Offers the message to the dialog procedure first and falls back to the default handling when
// that returns 0. A procedure that stores 5 in DWLP_MSGRESULT and returns TRUE makes the reply 5;
// for WM_CTLCOLORSTATIC its return value, the brush, is itself the reply.
LRESULT DefDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto d = qxdlg::Data(hwnd);
    if (const DLGPROC proc = d ? qxdlg::Proc(hwnd, *d) : nullptr) {
        // Cleared before each call, so a procedure that sets no reply does not return the one left
        // by an earlier message.
        qxdlg::SetLong(hwnd, *d, DWLP_MSGRESULT, 0);
        const INT_PTR handled = proc(hwnd, message, wParam, lParam);
        if (handled) {
            const LRESULT reply = qxdlg::GetLong(hwnd, *d, DWLP_MSGRESULT);
            // A procedure that handles WM_NCDESTROY itself bypasses DefaultHandling, so the data
            // is dropped here, after the reply has been read.
            if (message == WM_NCDESTROY) qxdlg::Forget(hwnd);
            return qxdlg::AnswersDirectly(message) ? handled : reply;
        }
    }
    return qxdlg::DefaultHandling(hwnd, d, message, wParam, lParam);
}

// TRUE means the message is done with, whether it was used as a dialog key or translated and
// dispatched here. The caller must not dispatch it again.
BOOL IsDialogMessage(HWND dialog, LPMSG msg)
{
    if (!dialog || !msg || (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd))) return FALSE;
    const bool key = msg->message == WM_KEYDOWN || msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
    const HWND root = qxdlg::NavigationRoot(dialog);
    // While the root is disabled, for example under a modal dialog, its keyboard interface is off
    // and the message is dispatched as usual.
    if (key && IsWindowEnabled(root) && qxdlg::DialogKey(dialog, root, msg)) return TRUE;
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}

BOOL QxDialogPreTranslate(MSG* msg)
{
    if (!msg || !msg->hwnd || msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST) return FALSE;
    // The outermost dialog the window is in handles the keys (a dialog may hold child dialogs).
    HWND dialog = nullptr;
    // The climb ends at the first window without WS_CHILD, so a dialog's owner is never taken for
    // its container. Each dialog met on the way replaces the one before, which leaves the
    // outermost.
    for (HWND h = msg->hwnd; h; h = (qxdlg::Style(h) & WS_CHILD) ? GetParent(h) : nullptr)
        if (qxdlg::Data(h)) dialog = h;
    return dialog ? IsDialogMessage(dialog, msg) : FALSE;
}

// Converts in place with this dialog's own base units, so the result matches its controls. On
// FALSE the rectangle is unchanged.
BOOL MapDialogRect(HWND dialog, LPRECT rect)
{
    const auto d = qxdlg::Data(dialog);
    if (!d || !rect) return FALSE;
    *rect = qxdlg::ToPixels(*d, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    return TRUE;
}

LONG GetDialogBaseUnits()
{
    return MAKELONG(6, 13);
}

// GetWindow walks the children from the top of the Z order down. The reversal puts the bottom one
// first, and the navigation code treats that as the first control of the template.
std::vector<HWND> QxDialogOrder(HWND parent)
{
    std::vector<HWND> all;
    for (HWND h = GetWindow(parent, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
        all.push_back(h);
    std::reverse(all.begin(), all.end());
    return all;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous)
{
    const std::vector<HWND> all = qxdlg::TabOrder(dialog);
    auto isStop = [](HWND h) { return qxdlg::Eligible(h) && (qxdlg::Style(h) & WS_TABSTOP); };
    // This also covers an empty list, so the modulo below never divides by zero.
    if (std::none_of(all.begin(), all.end(), isStop)) return nullptr;
    // A control that is not a stop itself (a radio button of a group, say) counts from its place.
    const auto at = std::find(all.begin(), all.end(), control);
    const size_t n = all.size();
    // An unknown or null control starts just outside the list. With 5 controls, forwards starts at
    // 4 and looks at (4 + 1) % 5 = 0 first; backwards starts at 0 and looks at (0 + 5 - 1) % 5 =
    // 4.
    const size_t pos = at == all.end() ? (previous ? 0 : n - 1) : static_cast<size_t>(at - all.begin());
    for (size_t step = 1; step <= n; ++step) {
        const size_t i = previous ? (pos + n - step) % n : (pos + step) % n;
        if (isStop(all[i])) return all[i];
    }
    return control;
}

// A group runs from a control with WS_GROUP up to the one before the next WS_GROUP, and the search
// wraps inside it. With WS_GROUP on controls 2 and 5, the group of control 4 is 2 to 4, and the
// next after 4 is 2. Only direct children of `dialog` have a group here.
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous)
{
    if (!control || GetParent(control) != dialog) return nullptr;
    const std::vector<HWND> all = QxDialogOrder(dialog);
    const size_t pos = static_cast<size_t>(std::find(all.begin(), all.end(), control) - all.begin());
    if (pos >= all.size()) return nullptr;
    size_t first = pos, last = pos;
    while (first > 0 && !(qxdlg::Style(all[first]) & WS_GROUP))
        --first;
    while (last + 1 < all.size() && !(qxdlg::Style(all[last + 1]) & WS_GROUP))
        ++last;
    const size_t n = last - first + 1;
    for (size_t step = 1; step <= n; ++step) {
        const size_t i = first + (previous ? (pos - first + n - step) % n : (pos - first + step) % n);
        if (qxdlg::Eligible(all[i])) return all[i];
    }
    return control;
}

// Gives the three dialog values the same behaviour whether the window's class has room for them or
// they live in DialogData. Other indexes, and windows that are not dialogs, go straight to
// SetWindowLongPtr.
LONG_PTR QxSetDialogLong(HWND dialog, int index, LONG_PTR value)
{
    const auto d = qxdlg::Data(dialog);
    if (!d) return SetWindowLongPtr(dialog, index, value);
    switch (index) {
    case DWLP_MSGRESULT:
    case DWLP_DLGPROC:
    case DWLP_USER: return qxdlg::SetLong(dialog, *d, index, value);
    default: return SetWindowLongPtr(dialog, index, value);
    }
}

LONG_PTR QxGetDialogLong(HWND dialog, int index)
{
    const auto d = qxdlg::Data(dialog);
    if (!d) return GetWindowLongPtr(dialog, index);
    switch (index) {
    case DWLP_MSGRESULT:
    case DWLP_DLGPROC:
    case DWLP_USER: return qxdlg::GetLong(dialog, *d, index);
    default: return GetWindowLongPtr(dialog, index);
    }
}

BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text)
{
    const HWND h = GetDlgItem(dialog, id);
    return h ? SetWindowText(h, text) : FALSE;
}

UINT GetDlgItemText(HWND dialog, int id, LPSTR text, int maxCount)
{
    const HWND h = GetDlgItem(dialog, id);
    if (!h) {
        // A missing control leaves an empty string, so the caller's buffer is readable in either
        // case.
        if (text && maxCount > 0) text[0] = '\0';
        return 0;
    }
    return static_cast<UINT>(GetWindowText(h, text, maxCount));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL signedValue)
{
    // The same bits read differently: 0xFFFFFFFF becomes "-1" when signed and "4294967295" when
    // not.
    const std::string text = signedValue ? std::to_string(static_cast<int>(value)) : std::to_string(value);
    return SetDlgItemText(dialog, id, text.c_str());
}

// The whole text must be a number, with spaces allowed around it: " 12 " gives 12, "12a" fails.
// Failure returns 0, which is also a valid number, so `translated` is what tells them apart.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL signedValue)
{
    if (translated) *translated = FALSE;
    char text[64];
    if (!GetDlgItemText(dialog, id, text, sizeof text)) return 0;
    const char* p = text;
    while (*p == ' ')
        ++p;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would make
    // a good number fail.
    errno = 0;
    const long long v = std::strtoll(p, &end, 10);
    while (end && *end == ' ')
        ++end;
    if (end == p || (end && *end) || errno == ERANGE) return 0;
    // Parsing in 64 bits lets both ranges be checked exactly: 4294967295 passes as unsigned and
    // fails as signed, and -1 the other way round.
    if (signedValue ? (v < INT32_MIN || v > INT32_MAX) : (v < 0 || v > static_cast<long long>(UINT32_MAX)))
        return 0;
    if (translated) *translated = TRUE;
    return static_cast<UINT>(v);
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    const HWND h = GetDlgItem(dialog, id);
    return h ? SendMessage(h, message, wParam, lParam) : 0;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    const HWND h = GetDlgItem(dialog, id);
    if (!h) return FALSE;
    SendMessage(h, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    const HWND h = GetDlgItem(dialog, id);
    return h ? static_cast<UINT>(SendMessage(h, BM_GETCHECK, 0, 0)) : 0;
}

// Both ends of the id range are included, and ids without a control are skipped. A `check` outside
// the range clears the whole group. TRUE means at least one control was found.
BOOL CheckRadioButton(HWND dialog, int first, int last, int check)
{
    BOOL any = FALSE;
    for (int id = first; id <= last; ++id)
        if (const HWND h = GetDlgItem(dialog, id)) {
            SendMessage(h, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
            any = TRUE;
        }
    return any;
}

// Returns the previous hook, so a caller can put it back afterwards.
QxModalHook QxSetModalHook(QxModalHook hook)
{
    std::lock_guard lk(qxdlg::HookMutex());
    return std::exchange(qxdlg::Hook(), std::move(hook));
}

QxDialogControlFactory QxSetDialogControlFactory(QxDialogControlFactory factory)
{
    std::lock_guard lk(qxdlg::HookMutex());
    return std::exchange(qxdlg::ControlFactory(), std::move(factory));
}

// The hook runs without the lock, because it may open another modal window whose loop asks for the
// hook again.
bool QxRunModalHook(HWND window)
{
    QxModalHook hook;
    {
        std::lock_guard lk(qxdlg::HookMutex());
        hook = qxdlg::Hook();
    }
    if (!hook) return false;
    hook(window);
    return true;
}

// Handles pending messages first, so the hook meets a window that has been set up, then runs the
// hook at most once. After that it waits only when nothing was processed and `done` is still
// false.
void QxModalLoop(HWND window, const std::function<bool()>& done, const std::function<void()>& abandon)
{
    QxPumpGuiUntilIdle();
    const bool hooked = !done() && QxRunModalHook(window);
    while (!done()) {
        if (QxPumpGuiUntilIdle() > 0 || done()) continue;
        // A test hook that left the window open would wait for ever: the loop gives up instead.
        if (hooked) {
            // Reached only once the queue is empty, so whatever the hook posted to the window has
            // had its chance to close it.
            abandon();
            break;
        }
        qxdlg::WaitForWork();
    }
}

bool QxHasModalHook()
{
    std::lock_guard lk(qxdlg::HookMutex());
    return static_cast<bool>(qxdlg::Hook());
}

void QxRegisterDialogClasses()
{
    WNDCLASSEX wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS | CS_SAVEBITS;
    wc.lpfnWndProc = &DefDlgProc;
    // The extra bytes give dialogs of this class room for their reply, procedure and user value;
    // Created finds that out by writing to them.
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1));
    wc.lpszClassName = WC_DIALOG;
    RegisterClassEx(&wc);
    QxRegisterControlClasses();
}
