// The button and static window classes: self-drawn in the classic look, answering the messages and
// sending the notifications a dialog and its code expect.
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/core/Wnd.h"
#include "platform/gui/CommonControls_p.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Dialogs_p.h"
#include "platform/gui/SystemMetrics.h"

namespace qxctl {

// What the window itself does not store for a control. Text, style and enabled state are read from
// the window each time, so they have no copy here that could go stale.
struct ControlState {
    UINT check = BST_UNCHECKED;
    bool pushed = false;
    bool focused = false;
    bool tracking = false; // the mouse went down on the button and is captured
    // Borrowed from whoever sent WM_SETFONT and not deleted here; null selects the default GUI
    // font when painting.
    HFONT font = nullptr;
    HBITMAP image = nullptr;
    bool ownsImage = false; // loaded from the template's text
};

// The map is allocated once and not freed, so windows destroyed during static destruction can
// still look up their state. Hold StatesMutex around each access.
std::unordered_map<HWND, std::shared_ptr<ControlState>>& States()
{
    static auto* states = new std::unordered_map<HWND, std::shared_ptr<ControlState>>;
    return *states;
}
std::mutex& StatesMutex()
{
    static auto* mu = new std::mutex;
    return *mu;
}

// Creates the state on first use, so no message depends on an earlier one having set it up. The
// lock covers the map and not the fields of the state. The shared pointer keeps the state alive
// for a caller even if a message it sends destroys the window and Forget drops the map's entry.
std::shared_ptr<ControlState> State(HWND hwnd)
{
    std::lock_guard lk(StatesMutex());
    auto& s = States()[hwnd];
    if (!s) s = std::make_shared<ControlState>();
    return s;
}

// Called on WM_NCDESTROY, the last message a window gets; a later State call would make a new
// entry for the dead handle. A window without an entry is left alone.
void Forget(HWND hwnd)
{
    std::shared_ptr<ControlState> s;
    {
        std::lock_guard lk(StatesMutex());
        const auto it = States().find(hwnd);
        if (it == States().end()) return;
        // Takes a reference before erasing, so the bitmap can be deleted below with the lock
        // already released.
        s = it->second;
        States().erase(it);
    }
    // A bitmap the caller supplied stays the caller's; just the one loaded by the control goes
    // with the window.
    if (s->ownsImage && s->image) DeleteObject(s->image);
}

DWORD Style(HWND hwnd)
{
    return static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE));
}

std::string Text(HWND hwnd)
{
    // One character more than the length, because GetWindowText also writes a terminator. For
    // "Hello" the buffer holds 6, the call returns 5, and the resize cuts the terminator off
    // again.
    std::string text(static_cast<size_t>(GetWindowTextLength(hwnd)) + 1, '\0');
    text.resize(static_cast<size_t>(GetWindowText(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

// Packs the control id in the low word and the code in the high word of WPARAM, with the control's
// handle in LPARAM. The send is synchronous: the parent's handler has run, and may have destroyed
// the control, by the time this returns. Without a parent nothing is sent.
void Notify(HWND hwnd, WORD code)
{
    const HWND parent = GetParent(hwnd);
    if (parent)
        SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(hwnd)), code),
                    reinterpret_cast<LPARAM>(hwnd));
}

void Fill(HDC dc, const RECT& r, int color)
{
    FillRect(dc, &r, GetSysColorBrush(color));
}

// A one-pixel frame: top and left in one colour, bottom and right in another.
void Frame(HDC dc, const RECT& r, int topLeft, int bottomRight)
{
    // FillRect leaves out the right and bottom edges, so the first two strips stop a pixel short
    // and the top right and bottom left corners take the second colour. In a 10 by 10 frame the
    // top strip covers x 0 to 8 and the right strip x 9.
    Fill(dc, RECT{r.left, r.top, r.right - 1, r.top + 1}, topLeft);
    Fill(dc, RECT{r.left, r.top, r.left + 1, r.bottom - 1}, topLeft);
    Fill(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
    Fill(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
}

RECT Inset(const RECT& r, int d)
{
    return RECT{r.left + d, r.top + d, r.right - d, r.bottom - d};
}

// The colours the parent gives a control (WM_CTLCOLORBTN / WM_CTLCOLORSTATIC): its brush, with
// the DC's text and background colours set. The dialog face when the parent gives none.
HBRUSH ParentColors(HWND hwnd, HDC dc, UINT message)
{
    // Set before the parent is asked, so that colours its handler puts in the DC win over these
    // defaults.
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    const HWND parent = GetParent(hwnd);
    HBRUSH brush = parent
                       ? reinterpret_cast<HBRUSH>(SendMessage(parent, message, reinterpret_cast<WPARAM>(dc),
                                                              reinterpret_cast<LPARAM>(hwnd)))
                       : nullptr;
    // The brush is borrowed either way: callers fill with it and must not delete it.
    return brush ? brush : GetSysColorBrush(COLOR_BTNFACE);
}

HFONT FontOf(const ControlState& s)
{
    return s.font ? s.font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// An owner-drawn control: its parent draws it (WM_DRAWITEM).
void AskParentToDraw(HWND hwnd, HDC dc, const RECT& client, UINT type, UINT state)
{
    // The structure can live on the stack because SendMessage returns after the parent has drawn.
    // The action is ODA_DRAWENTIRE even when just the focus or pushed state changed, so the parent
    // repaints the whole item.
    DRAWITEMSTRUCT dis{};
    dis.CtlType = type;
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = state | (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
    dis.hwndItem = hwnd;
    dis.hDC = dc;
    dis.rcItem = client;
    if (const HWND parent = GetParent(hwnd))
        SendMessage(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

// BM_SETIMAGE and STM_SETIMAGE: the caller's image replaces the current one. Answers the previous
// image when it was the caller's too; one the control loaded itself is freed here instead.
HBITMAP ReplaceImage(HWND hwnd, HBITMAP image)
{
    const auto s = State(hwnd);
    // Worked out before the fields are overwritten. A caller gets null for an image the control
    // loaded, since that handle is deleted on the next line.
    const HBITMAP previous = s->ownsImage ? nullptr : s->image;
    if (s->ownsImage && s->image) DeleteObject(s->image);
    s->image = image;
    // From here on neither Forget nor the next replacement deletes the bitmap. Passing null simply
    // clears the image.
    s->ownsImage = false;
    InvalidateRect(hwnd, nullptr, TRUE);
    return previous;
}

// Copies the bitmap at its own size, without scaling or clipping it to the area. A null handle, or
// one GetObject cannot describe, draws nothing.
void DrawBitmap(HDC dc, HBITMAP bitmap, const RECT& area, bool center)
{
    BITMAP bm{};
    if (!bitmap || !GetObject(bitmap, sizeof bm, &bm)) return;
    const HDC src = CreateCompatibleDC(dc);
    const HGDIOBJ old = SelectObject(src, bitmap);
    int x = area.left, y = area.top;
    if (center) {
        // A 32 pixel bitmap in a 100 pixel area starts 34 pixels in; in a 20 pixel area it starts
        // 6 pixels before the edge and overhangs both sides.
        x += (area.right - area.left - bm.bmWidth) / 2;
        y += (area.bottom - area.top - bm.bmHeight) / 2;
    }
    BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, src, 0, 0, SRCCOPY);
    // The bitmap must leave the memory DC before that goes, as a bitmap can be selected into just
    // one DC at a time.
    SelectObject(src, old);
    DeleteDC(src);
}

// ---- buttons -------------------------------------------------------------------------------------
DWORD Kind(HWND hwnd)
{
    // The kinds are numbers within the mask, not flags, so they are compared with equality and not
    // tested bit by bit. Reading the style each time lets BM_SETSTYLE change the kind of a living
    // button.
    return Style(hwnd) & BS_TYPEMASK;
}
bool IsPush(DWORD kind)
{
    // BS_OWNERDRAW is absent here, so callers that want it treated as a push button must name it
    // themselves.
    return kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON || kind == BS_PUSHBOX || kind == BS_USERBUTTON;
}
bool IsCheck(DWORD kind)
{
    return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE || kind == BS_AUTO3STATE;
}
bool IsRadio(DWORD kind)
{
    return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
}

// Side in pixels of both the check box and the radio circle. The offsets of the check mark and the
// radio dot are fitted to this size and must change with it.
constexpr int kBoxSize = 13;

// Draws with the font and text colour already in the DC, so the caller selects them first. The
// rect is a copy that DrawText may alter freely.
void DrawButtonText(HWND hwnd, HDC dc, RECT r, UINT format)
{
    const std::string text = Text(hwnd);
    if (text.empty()) return;
    SetBkMode(dc, TRANSPARENT);
    // Overrides any colour the parent chose, so a disabled label is grey under each parent.
    if (!IsWindowEnabled(hwnd)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    const DWORD style = Style(hwnd);
    // DT_VCENTER works just with DT_SINGLELINE, so multiline text starts at the top of its rect
    // even when the caller asks for centring.
    if (!(style & BS_MULTILINE))
        format |= DT_SINGLELINE;
    else
        format |= DT_WORDBREAK;
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
}

// Works from the outside in. A default button of 75 by 23 gives one pixel to its dark border,
// leaving 73 by 21 for the face, 69 by 17 for the content and 67 by 15 for the focus rectangle.
void PaintPush(HWND hwnd, HDC dc, const ControlState& s, const RECT& client)
{
    const bool isDefault = Kind(hwnd) == BS_DEFPUSHBUTTON;
    RECT r = client;
    if (isDefault) {
        FrameRect(dc, &r, GetSysColorBrush(COLOR_3DDKSHADOW));
        r = Inset(r, 1);
    }
    Fill(dc, r, COLOR_BTNFACE);
    if (s.pushed) {
        FrameRect(dc, &r, GetSysColorBrush(COLOR_3DSHADOW));
    } else {
        Frame(dc, r, COLOR_3DHIGHLIGHT, COLOR_3DDKSHADOW);
        Frame(dc, Inset(r, 1), COLOR_3DLIGHT, COLOR_3DSHADOW);
    }
    RECT content = Inset(r, 2);
    // The content moves a pixel right and down while pressed; the focus rectangle is taken from
    // the face and stays put.
    if (s.pushed) OffsetRect(&content, 1, 1);
    // A BS_BITMAP button that has no image yet falls back to its text.
    if ((Style(hwnd) & BS_BITMAP) && s.image)
        DrawBitmap(dc, s.image, content, true);
    else
        DrawButtonText(hwnd, dc, content, DT_CENTER | DT_VCENTER);
    if (s.focused) {
        const RECT f = Inset(r, 3);
        DrawFocusRect(dc, &f);
    }
}

void PaintCheckMark(HDC dc, const RECT& box, int color)
{
    // Three strokes, two pixels thick, in the box's lower left to its upper right.
    const HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(color));
    const HGDIOBJ old = SelectObject(dc, pen);
    for (int d = 0; d < 3; ++d) {
        // With the box at 0, 0 the first stroke runs from 3, 5 through 5, 7 to 10, 4, and the next
        // two repeat it one pixel lower each.
        const int x = box.left + 3, y = box.top + 5 + d;
        MoveToEx(dc, x, y, nullptr);
        LineTo(dc, x + 2, y + 2);
        LineTo(dc, x + 7, y - 3);
    }
    // The pen must be out of the DC before it can be deleted.
    SelectObject(dc, old);
    DeleteObject(pen);
}

// Draws the box, then the label in the space left beside it. The font and the parent's text
// colours must already be in the DC, and face is the parent's brush for the background.
void PaintCheckOrRadio(HWND hwnd, HDC dc, const ControlState& s, const RECT& client, HBRUSH face)
{
    FillRect(dc, &client, face);
    const bool radio = IsRadio(Kind(hwnd));
    const bool leftText = (Style(hwnd) & BS_LEFTTEXT) != 0;
    // Centres the box vertically: in a client 20 high it starts at 3 and ends at 16. BS_LEFTTEXT
    // moves it to the right edge.
    const int top = client.top + (client.bottom - client.top - kBoxSize) / 2;
    const int left = leftText ? client.right - kBoxSize : client.left;
    const RECT box{left, top, left + kBoxSize, top + kBoxSize};
    // The inside turns grey while pressed or disabled, which is the sole sign of a press on these
    // kinds.
    const int inner = s.pushed || !IsWindowEnabled(hwnd) ? COLOR_BTNFACE : COLOR_WINDOW;
    if (radio) {
        const HBRUSH brush = GetSysColorBrush(inner);
        const HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DSHADOW));
        const HGDIOBJ oldPen = SelectObject(dc, pen);
        const HGDIOBJ oldBrush = SelectObject(dc, brush);
        Ellipse(dc, box.left, box.top, box.right - 1, box.bottom - 1);
        if (s.check & BST_CHECKED) {
            const HBRUSH dot = GetSysColorBrush(IsWindowEnabled(hwnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
            SelectObject(dc, dot);
            // Without an outline the dot is the brush colour alone. The brush and pen displaced
            // here are this function's own choices; the DC's originals are still in oldBrush and
            // oldPen.
            SelectObject(dc, GetStockObject(NULL_PEN));
            Ellipse(dc, box.left + 4, box.top + 4, box.left + 9, box.top + 9);
        }
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(pen);
    } else {
        Frame(dc, box, COLOR_3DSHADOW, COLOR_3DHIGHLIGHT);
        Frame(dc, Inset(box, 1), COLOR_3DDKSHADOW, COLOR_3DLIGHT);
        // Indeterminate is shown by a grey inside together with a grey mark, and takes priority
        // over the checked look.
        Fill(dc, Inset(box, 2), (s.check & BST_INDETERMINATE) ? COLOR_BTNFACE : inner);
        if (s.check & (BST_CHECKED | BST_INDETERMINATE))
            PaintCheckMark(dc, box,
                           (s.check & BST_INDETERMINATE) || !IsWindowEnabled(hwnd) ? COLOR_GRAYTEXT
                                                                                   : COLOR_WINDOWTEXT);
    }
    RECT text = client;
    if (leftText)
        text.right = box.left - 4;
    else
        text.left = box.right + 4;
    DrawButtonText(hwnd, dc, text, DT_LEFT | DT_VCENTER);
    if (s.focused) {
        RECT f = text;
        // DT_CALCRECT measures without drawing, so the focus rectangle's width follows the label
        // and not the whole client.
        DrawText(dc, Text(hwnd).c_str(), -1, &f, DT_CALCRECT | DT_SINGLELINE);
        f.top = client.top + (client.bottom - client.top - (f.bottom - f.top)) / 2 - 1;
        f.bottom = f.top + (f.bottom - f.top) + 2 + 1;
        f.left -= 1;
        f.right += 1;
        DrawFocusRect(dc, &f);
    }
}

void PaintGroupBox(HWND hwnd, HDC dc, const RECT& client, HBRUSH face)
{
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    // The frame's top edge runs through the middle of the title: with a font 13 high it lies 6
    // pixels down. The height comes from the DC, so the font must be selected before this function
    // is called.
    const int line = client.top + tm.tmHeight / 2;
    FillRect(dc, &client, face);
    const RECT outer{client.left, line, client.right, client.bottom};
    // The etched frame: a shadow line with a highlight line one pixel inside and below it.
    FrameRect(dc, &outer, GetSysColorBrush(COLOR_3DSHADOW));
    // Reaches outer's right and bottom edges, turning those lines to highlight. The shadow frame
    // drawn next, one pixel smaller there, puts the shadow line back just inside them.
    const RECT etch{outer.left + 1, outer.top + 1, outer.right, outer.bottom};
    Frame(dc, etch, COLOR_3DHIGHLIGHT, COLOR_3DHIGHLIGHT);
    const RECT shadowIn{outer.left, outer.top, outer.right - 1, outer.bottom - 1};
    FrameRect(dc, &shadowIn, GetSysColorBrush(COLOR_3DSHADOW));
    const std::string text = Text(hwnd);
    if (text.empty()) return;
    RECT t{client.left + 8, client.top, client.right - 8, client.top + tm.tmHeight};
    DrawText(dc, text.c_str(), -1, &t, DT_CALCRECT | DT_SINGLELINE);
    // Widens the measured title by 2 pixels on each side and fills it with the background, which
    // opens a gap in the frame. This has to follow the frame and precede the text.
    t.left -= 2;
    t.right += 2;
    FillRect(dc, &t, face);
    t.left += 2;
    DrawButtonText(hwnd, dc, t, DT_LEFT | DT_TOP);
}

void PaintButton(HWND hwnd, HDC dc, const ControlState& s)
{
    RECT client{};
    GetClientRect(hwnd, &client);
    const DWORD kind = Kind(hwnd);
    // Leaves before a font is selected or colours are asked for: an owner-drawn button's parent
    // sets up the DC itself.
    if (kind == BS_OWNERDRAW) {
        AskParentToDraw(hwnd, dc, client, ODT_BUTTON,
                        (s.pushed ? ODS_SELECTED : 0) | (s.focused ? ODS_FOCUS : 0));
        return;
    }
    // Selected first because the painters below measure and draw with the font in the DC.
    const HGDIOBJ oldFont = SelectObject(dc, FontOf(s));
    if (IsPush(kind)) {
        // The parent is asked, but its brush is unused and the text colour is put back afterwards:
        // a push button keeps the system face and text colours.
        ParentColors(hwnd, dc, WM_CTLCOLORBTN);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        PaintPush(hwnd, dc, s, client);
    } else {
        const HBRUSH face = ParentColors(hwnd, dc, WM_CTLCOLORSTATIC);
        if (kind == BS_GROUPBOX)
            PaintGroupBox(hwnd, dc, client, face);
        else
            PaintCheckOrRadio(hwnd, dc, s, client, face);
    }
    SelectObject(dc, oldFont);
}

// The automatic radio buttons of the button's group: its siblings from the WS_GROUP before it up
// to the next WS_GROUP.
void ClearRadioGroup(HWND hwnd)
{
    const HWND parent = GetParent(hwnd);
    if (!parent) return;
    // A copy of the list, so handlers run by the messages below cannot invalidate the iterators.
    const std::vector<HWND> all = QxDialogOrder(parent);
    const auto at = std::find(all.begin(), all.end(), hwnd);
    if (at == all.end()) return;
    auto first = at;
    // Stops on the control that carries WS_GROUP, which belongs to the group, or on the first
    // child when none does. With four radios where 1 and 4 carry WS_GROUP, a click on 3 starts at
    // 1, clears 1 and 2, and stops at 4.
    while (first != all.begin() && !(Style(*first) & WS_GROUP))
        --first;
    for (auto it = first; it != all.end(); ++it) {
        if (it != first && (Style(*it) & WS_GROUP)) break;
        if (*it == hwnd) continue;
        char cls[16];
        // Window class names ignore case, hence strcasecmp. Plain BS_RADIOBUTTON siblings are left
        // alone, as their check is the parent's business.
        if (GetClassName(*it, cls, sizeof cls) && strcasecmp(cls, "Button") == 0 &&
            (Style(*it) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
            SendMessage(*it, BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

// The common end of a mouse click, a space key press and BM_CLICK. The check changes before the
// parent is told, so a BN_CLICKED handler that reads it sees the new value. Kinds that are not
// automatic just notify.
void Clicked(HWND hwnd)
{
    const auto s = State(hwnd);
    switch (Kind(hwnd)) {
    case BS_AUTOCHECKBOX:
        SendMessage(hwnd, BM_SETCHECK, (s->check & BST_CHECKED) ? BST_UNCHECKED : BST_CHECKED, 0);
        break;
    // Cycles 0, 1, 2 and back to 0: unchecked, checked, indeterminate.
    case BS_AUTO3STATE: SendMessage(hwnd, BM_SETCHECK, (s->check + 1) % 3, 0); break;
    case BS_AUTORADIOBUTTON:
        SendMessage(hwnd, BM_SETCHECK, BST_CHECKED, 0);
        ClearRadioGroup(hwnd);
        break;
    default: break;
    }
    Notify(hwnd, BN_CLICKED);
}

void SetPushed(HWND hwnd, bool pushed)
{
    const auto s = State(hwnd);
    // Mouse moves call this repeatedly; returning when nothing changes avoids a repaint and a
    // notification for each one.
    if (s->pushed == pushed) return;
    s->pushed = pushed;
    InvalidateRect(hwnd, nullptr, FALSE);
    if (Style(hwnd) & BS_NOTIFY) Notify(hwnd, pushed ? BN_HILITE : BN_UNHILITE);
}

// Tells the dialog's keyboard handling what the button is, such as whether it can become the
// default button or belongs to a set of radios.
UINT ButtonDlgCode(HWND hwnd)
{
    const DWORD kind = Kind(hwnd);
    if (kind == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    // An owner-drawn button is pressed as a push button is.
    if (IsPush(kind) || kind == BS_OWNERDRAW) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    if (IsRadio(kind)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
    if (kind == BS_GROUPBOX) return DLGC_STATIC;
    return DLGC_BUTTON;
}

// Both window procedures call this first. True means the message is finished and result holds its
// answer; false leaves result untouched and the caller carries on.
bool CommonMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (message) {
    case WM_SETFONT:
        State(hwnd)->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
        result = 0;
        return true;
    // Answers null when no font was set, not the default font that painting falls back on.
    case WM_GETFONT: result = reinterpret_cast<LRESULT>(State(hwnd)->font); return true;
    case WM_SETTEXT:
    case WM_ENABLE:
        // The new text or enabled state must be stored before the repaint is requested, as
        // painting reads it from the window.
        result = DefWindowProc(hwnd, message, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return true;
    case WM_ERASEBKGND: result = 1; return true; // painting fills everything
    case WM_NCDESTROY:
        Forget(hwnd);
        result = DefWindowProc(hwnd, message, wParam, lParam);
        return true;
    default: return false;
    }
}

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (CommonMessage(hwnd, message, wParam, lParam, result)) return result;
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        const HDC dc = BeginPaint(hwnd, &ps);
        // The temporary shared pointer lives until PaintButton returns, so the state survives
        // whatever the parent does while answering colour or draw messages.
        PaintButton(hwnd, dc, *State(hwnd));
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_GETDLGCODE: return ButtonDlgCode(hwnd);
    case BM_GETCHECK: return IsCheck(Kind(hwnd)) || IsRadio(Kind(hwnd)) ? State(hwnd)->check : BST_UNCHECKED;
    case BM_SETCHECK: {
        const DWORD kind = Kind(hwnd);
        if (!IsCheck(kind) && !IsRadio(kind)) return 0;
        UINT check = static_cast<UINT>(wParam) & (BST_CHECKED | BST_INDETERMINATE);
        // Sending 2, BST_INDETERMINATE, to a BS_AUTOCHECKBOX therefore stores 1, BST_CHECKED.
        if (check == BST_INDETERMINATE && kind != BS_3STATE && kind != BS_AUTO3STATE) check = BST_CHECKED;
        const auto s = State(hwnd);
        if (s->check != check) {
            s->check = check;
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    }
    case BM_GETSTATE: {
        const auto s = State(hwnd);
        // The flags occupy separate bits: checked (1), pushed (4) and focused (8) together answer
        // 13.
        return s->check | (s->pushed ? BST_PUSHED : 0) | (s->focused ? BST_FOCUS : 0);
    }
    case BM_SETSTATE: SetPushed(hwnd, wParam != 0); return 0;
    case BM_SETSTYLE: {
        const DWORD style = Style(hwnd);
        // Just the low word is replaced, so window styles such as WS_VISIBLE and WS_GROUP survive.
        // A style of 0x50010001 set to 0 becomes 0x50010000, a default button turned plain.
        SetWindowLongPtr(hwnd, GWL_STYLE, (style & ~0xFFFFu) | (static_cast<DWORD>(wParam) & 0xFFFFu));
        if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    case BM_CLICK:
        // Goes straight to the click, without taking focus or showing the button pressed.
        if (IsWindowEnabled(hwnd)) Clicked(hwnd);
        return 0;
    case BM_GETIMAGE: return reinterpret_cast<LRESULT>(State(hwnd)->image);
    case BM_SETIMAGE:
        return wParam == IMAGE_BITMAP
                   ? reinterpret_cast<LRESULT>(ReplaceImage(hwnd, reinterpret_cast<HBITMAP>(lParam)))
                   : 0;
    // The class has CS_DBLCLKS, so the second of two quick presses arrives as a double click.
    // Handling it as a press too keeps the second click from being lost.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (Kind(hwnd) == BS_GROUPBOX) return 0;
        SetFocus(hwnd);
        SetCapture(hwnd);
        State(hwnd)->tracking = true;
        SetPushed(hwnd, true);
        if (message == WM_LBUTTONDBLCLK && (IsRadio(Kind(hwnd)) || (Style(hwnd) & BS_NOTIFY)))
            Notify(hwnd, BN_DOUBLECLICKED);
        return 0;
    }
    case WM_MOUSEMOVE: {
        if (!State(hwnd)->tracking) return 0;
        RECT r{};
        GetClientRect(hwnd, &r);
        // While captured the mouse can be left of or above the button, so the coordinates must be
        // read as signed. Leaving the button releases it visibly and coming back presses it again.
        SetPushed(hwnd, PtInRect(&r, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) != FALSE);
        return 0;
    }
    case WM_LBUTTONUP: {
        const auto s = State(hwnd);
        if (!s->tracking) return 0;
        // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back here; with tracking
        // off that handler does nothing.
        s->tracking = false;
        // Read before SetPushed clears it: a release outside the button ends the press without a
        // click.
        const bool inside = s->pushed;
        SetPushed(hwnd, false);
        if (GetCapture() == hwnd) ReleaseCapture();
        // Last, because the parent's handler may destroy the window.
        if (inside) Clicked(hwnd);
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Capture was taken away in mid-press, so the press is dropped without a click.
        if (State(hwnd)->tracking) {
            State(hwnd)->tracking = false;
            SetPushed(hwnd, false);
        }
        return 0;
    case WM_KEYDOWN:
        // Bit 30 says the key was already down, so auto-repeat is ignored.
        if (wParam == VK_SPACE && !(lParam & (1 << 30))) SetPushed(hwnd, true);
        return 0;
    case WM_KEYUP:
        // A space released here counts just when the button is still pushed, so a press begun in
        // another control does not click this one.
        if (wParam == VK_SPACE && State(hwnd)->pushed) {
            SetPushed(hwnd, false);
            Clicked(hwnd);
        }
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        const auto s = State(hwnd);
        s->focused = message == WM_SETFOCUS;
        // Cancels a press made with the space key when focus leaves. A mouse press is left to the
        // capture handling.
        if (!s->focused && s->pushed && !s->tracking) SetPushed(hwnd, false);
        InvalidateRect(hwnd, nullptr, FALSE);
        if (Style(hwnd) & BS_NOTIFY) Notify(hwnd, s->focused ? BN_SETFOCUS : BN_KILLFOCUS);
        return 0;
    }
    // A container that reflects its children's notifications sends them back here; the button
    // itself has nothing more to do with them.
    case OCM_COMMAND:
    case OCM_DRAWITEM: return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// ---- statics --------------------------------------------------------------------------------------
DWORD StaticKind(HWND hwnd)
{
    // Flags outside the mask, such as SS_NOTIFY, SS_CENTERIMAGE and SS_SUNKEN, are tested on the
    // full style instead.
    return Style(hwnd) & SS_TYPEMASK;
}

// The bitmap a template names in an SS_BITMAP static's text ("#id" or a name).
HBITMAP TemplateBitmap(const CREATESTRUCT& cs)
{
    if (!cs.lpszName || !*cs.lpszName || !cs.hInstance) return nullptr;
    const std::string text = cs.lpszName;
    // "#101" loads resource 101. The returned bitmap belongs to the control, which WM_CREATE
    // records in ownsImage.
    if (text[0] == '#') return LoadBitmap(cs.hInstance, MAKEINTRESOURCE(std::atoi(text.c_str() + 1)));
    return LoadBitmap(cs.hInstance, text.c_str());
}

// An image static takes the image's size unless told to keep its own.
void FitToImage(HWND hwnd, HBITMAP bitmap)
{
    BITMAP bm{};
    // SS_CENTERIMAGE also keeps the window's size, since centring needs room around the image.
    if (!bitmap || (Style(hwnd) & (SS_REALSIZECONTROL | SS_CENTERIMAGE)) ||
        !GetObject(bitmap, sizeof bm, &bm))
        return;
    SetWindowPos(hwnd, nullptr, 0, 0, bm.bmWidth, bm.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Each kind fills or frames the client itself. SS_ICON gets just its background, and kinds without
// a case of their own are drawn as text.
void PaintStatic(HWND hwnd, HDC dc, const ControlState& s)
{
    RECT client{};
    GetClientRect(hwnd, &client);
    const DWORD kind = StaticKind(hwnd);
    const DWORD style = Style(hwnd);
    const HGDIOBJ oldFont = SelectObject(dc, FontOf(s));
    // Asked for whatever the kind, as this also sets the text colours that the default case draws
    // with.
    const HBRUSH face = ParentColors(hwnd, dc, WM_CTLCOLORSTATIC);
    switch (kind) {
    case SS_BLACKRECT: Fill(dc, client, COLOR_3DDKSHADOW); break;
    case SS_GRAYRECT: Fill(dc, client, COLOR_3DSHADOW); break;
    case SS_WHITERECT: Fill(dc, client, COLOR_3DHIGHLIGHT); break;
    case SS_BLACKFRAME: FrameRect(dc, &client, GetSysColorBrush(COLOR_3DDKSHADOW)); break;
    case SS_GRAYFRAME: FrameRect(dc, &client, GetSysColorBrush(COLOR_3DSHADOW)); break;
    case SS_WHITEFRAME: FrameRect(dc, &client, GetSysColorBrush(COLOR_3DHIGHLIGHT)); break;
    case SS_ETCHEDHORZ:
        FillRect(dc, &client, face);
        Fill(dc, RECT{client.left, client.top, client.right, client.top + 1}, COLOR_3DSHADOW);
        Fill(dc, RECT{client.left, client.top + 1, client.right, client.top + 2}, COLOR_3DHIGHLIGHT);
        break;
    case SS_ETCHEDVERT:
        FillRect(dc, &client, face);
        Fill(dc, RECT{client.left, client.top, client.left + 1, client.bottom}, COLOR_3DSHADOW);
        Fill(dc, RECT{client.left + 1, client.top, client.left + 2, client.bottom}, COLOR_3DHIGHLIGHT);
        break;
    case SS_ETCHEDFRAME:
        FillRect(dc, &client, face);
        Frame(dc, client, COLOR_3DSHADOW, COLOR_3DHIGHLIGHT);
        // The inner frame swaps the two colours of the outer one, which makes the pair look like a
        // groove.
        Frame(dc, Inset(client, 1), COLOR_3DHIGHLIGHT, COLOR_3DSHADOW);
        break;
    case SS_BITMAP:
        FillRect(dc, &client, face);
        DrawBitmap(dc, s.image, client, (style & SS_CENTERIMAGE) != 0);
        break;
    case SS_OWNERDRAW: AskParentToDraw(hwnd, dc, client, ODT_STATIC, 0); break;
    case SS_ICON: FillRect(dc, &client, face); break;
    default: {
        FillRect(dc, &client, face);
        UINT format = kind == SS_CENTER ? DT_CENTER : kind == SS_RIGHT ? DT_RIGHT : DT_LEFT;
        if (kind == SS_SIMPLE || kind == SS_LEFTNOWORDWRAP)
            format |= DT_SINGLELINE;
        else
            format |= DT_WORDBREAK;
        if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
        // Adds DT_SINGLELINE because vertical centring has no effect without it.
        if (style & SS_CENTERIMAGE) format |= DT_VCENTER | DT_SINGLELINE;
        // The ellipsis styles share a two-bit field in which SS_WORDELLIPSIS has both bits set.
        // Comparing the whole field keeps it from being taken for SS_ENDELLIPSIS.
        if ((style & SS_WORDELLIPSIS) == SS_ENDELLIPSIS) format |= DT_END_ELLIPSIS;
        const std::string text = Text(hwnd);
        SetBkMode(dc, TRANSPARENT);
        if (!IsWindowEnabled(hwnd)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        RECT r = client;
        DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
    }
    }
    // Drawn after the content, so the edge lies on top of it for each kind.
    if (style & SS_SUNKEN) Frame(dc, client, COLOR_3DSHADOW, COLOR_3DHIGHLIGHT);
    SelectObject(dc, oldFont);
}

LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // Must come before CommonMessage: a bitmap static does not show its text, so a new one is
    // stored without a repaint.
    if (message == WM_SETTEXT && StaticKind(hwnd) == SS_BITMAP)
        return DefWindowProc(hwnd, message, wParam, lParam);
    if (CommonMessage(hwnd, message, wParam, lParam, result)) return result;
    switch (message) {
    case WM_CREATE: {
        const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        // The text the window was created with names the bitmap. If none loads, the image stays
        // null, nothing is owned and the size is kept.
        if (StaticKind(hwnd) == SS_BITMAP) {
            const auto s = State(hwnd);
            s->image = TemplateBitmap(*cs);
            s->ownsImage = s->image != nullptr;
            FitToImage(hwnd, s->image);
        }
        return 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        const HDC dc = BeginPaint(hwnd, &ps);
        PaintStatic(hwnd, dc, *State(hwnd));
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_GETDLGCODE: return DLGC_STATIC;
    case STM_GETIMAGE: return wParam == IMAGE_BITMAP ? reinterpret_cast<LRESULT>(State(hwnd)->image) : 0;
    case STM_SETIMAGE: {
        if (wParam != IMAGE_BITMAP) return 0;
        const HBITMAP previous = ReplaceImage(hwnd, reinterpret_cast<HBITMAP>(lParam));
        // Runs after the swap, so the window takes the new bitmap's size; a null bitmap leaves the
        // size alone.
        FitToImage(hwnd, State(hwnd)->image);
        return reinterpret_cast<LRESULT>(previous);
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // Without SS_NOTIFY the parent hears nothing of clicks on a static.
        if (Style(hwnd) & SS_NOTIFY) Notify(hwnd, message == WM_LBUTTONDOWN ? STN_CLICKED : STN_DBLCLK);
        return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

} // namespace qxctl

// Has to run before the first "Button" or "Static" window is created, since CreateEx looks the
// class up by name.
void QxRegisterControlClasses()
{
    struct Class {
        const char* name;
        WNDPROC proc;
        UINT style;
    };
    const Class classes[] = {{"Button", &qxctl::ButtonProc, CS_DBLCLKS | CS_PARENTDC},
                             {"Static", &qxctl::StaticProc, CS_DBLCLKS | CS_PARENTDC}};
    for (const auto& c : classes) {
        // Zeroed, so the classes have no background brush; they need none, as CommonMessage
        // answers WM_ERASEBKGND.
        WNDCLASSEX wc{};
        wc.cbSize = sizeof wc;
        wc.style = c.style;
        wc.lpfnWndProc = c.proc;
        wc.lpszClassName = c.name;
        RegisterClassEx(&wc);
    }
    QxRegisterCommonControlClasses();
}
