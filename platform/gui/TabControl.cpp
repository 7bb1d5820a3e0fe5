// The tab control ("SysTabControl32"): one row of tabs along the top, the bottom (TCS_BOTTOM) or the
// left side (TCS_VERTICAL; the right with TCS_RIGHT too) of a framed display area. A click asks the
// parent (TCN_SELCHANGING may refuse) and tells it (TCN_SELCHANGE); TCM_SETCURSEL tells nobody.
// With TCS_OWNERDRAWFIXED the parent draws each tab (WM_DRAWITEM, ODT_TAB). The background is
// erased (WM_ERASEBKGND) and the frame and tabs painted over it, so every repaint erases.
#include <vector>

#include "platform/gui/CommonControls_p.h"

namespace qxcc {
namespace tab {

constexpr int kFrame = 2;   // the display area's raised frame
constexpr int kMargin = 2;  // between the frame and the display area
// ItemRect starts the row this far from the client edge, so the lift of a selected first tab ends
// exactly at coordinate 0 and is not cut off.
constexpr int kLift = 2;    // how far the selected tab stands out

// An image of -1 means none: Length then adds no room for an icon and PaintTab draws none.
struct Item {
    std::string text;
    int image = -1;
    LPARAM param = 0;
    DWORD state = 0;
};

// One control's data, looked up by its window. A cur of -1 means that no tab is selected. The font
// and the image list belong to whoever set them and are not deleted here.
struct State {
    std::vector<Item> items;
    int cur = -1;
    int focus = -1;
    SIZE padding{6, 3};
    // A positive cy replaces the computed breadth. cx is the exact length of a tab with
    // TCS_FIXEDWIDTH and a minimum length without it.
    SIZE fixed{0, 0}; // TCM_SETITEMSIZE
    HFONT font = nullptr;
    // Owned by the control: made on first use by RotatedFont from the current font, so it has to
    // be dropped when that font changes and when the window goes.
    HFONT rotated = nullptr; // vertical tabs
    HIMAGELIST images = nullptr;
    bool hasFocus = false;
};

TStates<State>& States()
{
    // Allocated once and not freed, so windows that go away during static destruction still find
    // their state.
    static auto* s = new TStates<State>;
    return *s;
}

bool Vertical(HWND hwnd)
{
    return (StyleOf(hwnd) & TCS_VERTICAL) != 0;
}

// The tab's breadth across the row (its height in a horizontal row).
int Breadth(const State& s)
{
    if (s.fixed.cy > 0) return s.fixed.cy;
    int h = LineHeightOf(s.font);
    if (s.images) {
        int cx = 0, cy = 0;
        ImageList_GetIconSize(s.images, &cx, &cy);
        h = std::max(h, cy);
    }
    // A 13 pixel line with the default padding gives 13 + 2 * 3 + 1 = 20. An icon higher than the
    // line takes its place in the sum.
    return h + 2 * s.padding.cy + 1;
}

int Length(HWND hwnd, const State& s, const Item& item)
{
    if ((StyleOf(hwnd) & TCS_FIXEDWIDTH) && s.fixed.cx > 0) return s.fixed.cx;
    // A 40 pixel text with the default padding and a 16 pixel icon needs 40 + 12 + 16 + 6 = 74
    // pixels. With a fixed.cx of 100 the result is 100.
    int w = TextWidthOf(s.font, item.text) + 2 * s.padding.cx;
    if (s.images && item.image >= 0) {
        int cx = 0, cy = 0;
        ImageList_GetIconSize(s.images, &cx, &cy);
        w += cx + s.padding.cx;
    }
    return std::max(w, s.fixed.cx);
}

// The strip the tabs stand in, including the selected tab's lift.
int StripBreadth(const State& s)
{
    return s.items.empty() ? 0 : Breadth(s) + kLift;
}

// The place of a tab before any lift; the index has to be valid. The lengths of the earlier tabs
// are added up on each call, as nothing is cached: after a 50 pixel tab, a 60 pixel one runs from
// 52 to 112. In a vertical control the same sum runs downwards.
RECT ItemRect(HWND hwnd, const State& s, int index)
{
    RECT client{};
    GetClientRect(hwnd, &client);
    const DWORD style = StyleOf(hwnd);
    const int b = Breadth(s);
    int along = kLift;
    for (int i = 0; i < index; ++i)
        along += Length(hwnd, s, s.items[static_cast<size_t>(i)]);
    const int len = Length(hwnd, s, s.items[static_cast<size_t>(index)]);
    if (Vertical(hwnd)) {
        const int x = (style & TCS_RIGHT) ? client.right - kLift - b : kLift;
        return RECT{x, along, x + b, along + len};
    }
    const int y = (style & TCS_BOTTOM) ? client.bottom - kLift - b : kLift;
    return RECT{along, y, along + len, y + b};
}

// The frame around the display area (the client area less the tab strip).
RECT Body(HWND hwnd, const State& s, RECT r)
{
    const DWORD style = StyleOf(hwnd);
    // The lift taken off here comes back in each branch, so the body moves by the whole of
    // StripBreadth: not at all without tabs, by 22 pixels for tabs of breadth 20. That is where
    // the unselected tabs end (2 + 20), so they stand right on the frame.
    const int strip = StripBreadth(s) - kLift;
    if (Vertical(hwnd)) {
        if (style & TCS_RIGHT)
            r.right -= strip + kLift;
        else
            r.left += strip + kLift;
    } else if (style & TCS_BOTTOM) {
        r.bottom -= strip + kLift;
    } else {
        r.top += strip + kLift;
    }
    return r;
}

// TCM_ADJUSTRECT: a window rectangle to its display area, or (larger) the way back.
void Adjust(HWND hwnd, const State& s, bool larger, RECT& r)
{
    const int inset = kFrame + kMargin;
    const DWORD style = StyleOf(hwnd);
    const int strip = StripBreadth(s);
    // What each side loses between window and display area. With 22 pixels of strip on top, a
    // window of 0, 0, 200, 100 gives 4, 26, 196, 96; with larger set the same amounts are added
    // back.
    RECT d{inset, inset, inset, inset};
    if (Vertical(hwnd))
        ((style & TCS_RIGHT) ? d.right : d.left) += strip;
    else
        ((style & TCS_BOTTOM) ? d.bottom : d.top) += strip;
    const int sign = larger ? -1 : 1;
    r.left += sign * d.left;
    r.top += sign * d.top;
    r.right -= sign * d.right;
    r.bottom -= sign * d.bottom;
}

// Returns the tab at pt or -1, and accepts a null flags. The selected tab is tested at its lifted
// size. The first match wins, so where that size overlaps a neighbour the lower index is returned.
int HitTest(HWND hwnd, const State& s, POINT pt, UINT* flags)
{
    for (int i = 0; i < static_cast<int>(s.items.size()); ++i) {
        RECT r = ItemRect(hwnd, s, i);
        if (i == s.cur) InflateRect(&r, kLift, kLift);
        if (PtInRect(&r, pt)) {
            if (flags) *flags = TCHT_ONITEMLABEL;
            return i;
        }
    }
    if (flags) *flags = TCHT_NOWHERE;
    return -1;
}

HFONT RotatedFont(State& s)
{
    if (!s.rotated) {
        LOGFONT lf{};
        GetObject(FontOr(s.font), sizeof lf, &lf);
        // In tenths of a degree, so the text is turned a quarter counterclockwise and reads
        // upwards. Both fields get the same value, as GDI expects in its default graphics mode.
        lf.lfEscapement = lf.lfOrientation = 900;
        s.rotated = CreateFontIndirect(&lf);
    }
    return s.rotated;
}

// Paints the face, then the edges, then the content, each over the one before. The edges follow
// the lifted rectangle r, while the content keeps to the plain ItemRect, so the text does not move
// when a tab is selected.
void PaintTab(HWND hwnd, HDC dc, State& s, int i)
{
    const DWORD style = StyleOf(hwnd);
    const bool selected = i == s.cur;
    RECT r = ItemRect(hwnd, s, i);
    if (selected) {
        // The selected tab stands out and joins the frame below it.
        if (Vertical(hwnd)) {
            InflateRect(&r, 0, kLift);
            if (style & TCS_RIGHT) r.left -= kLift + kFrame, r.right += kLift;
            else r.left -= kLift, r.right += kLift + kFrame;
        } else {
            // The tab grows by kLift along the row and outwards, but by kLift + kFrame towards the
            // display area, to hide the frame there. A top tab from y 2 to 22 becomes 0 to 26 and
            // covers the frame's rows 22 and 23.
            InflateRect(&r, kLift, 0);
            if (style & TCS_BOTTOM) r.top -= kLift + kFrame, r.bottom += kLift;
            else r.top -= kLift, r.bottom += kLift + kFrame;
        }
    }
    const Item& item = s.items[static_cast<size_t>(i)];
    if (style & TCS_OWNERDRAWFIXED) {
        // The parent gets the rectangle without the lift. The edges are drawn after it returns, so
        // they lie over its picture.
        ParentDrawItem(hwnd, dc, ODT_TAB, i, selected, ItemRect(hwnd, s, i), item.param);
    } else {
        FillSys(dc, r, COLOR_BTNFACE);
    }
    // Edges on the three open sides.
    const auto line = [&](int l, int t, int rr, int b, int color) { FillSys(dc, RECT{l, t, rr, b}, color); };
    if (Vertical(hwnd)) {
        const bool right = (style & TCS_RIGHT) != 0;
        line(r.left, r.top, r.right, r.top + 1, COLOR_3DHIGHLIGHT);
        line(r.left, r.bottom - 1, r.right, r.bottom, COLOR_3DDKSHADOW);
        if (right) line(r.right - 1, r.top, r.right, r.bottom, COLOR_3DDKSHADOW);
        else line(r.left, r.top, r.left + 1, r.bottom, COLOR_3DHIGHLIGHT);
    } else {
        const bool bottom = (style & TCS_BOTTOM) != 0;
        line(r.left, r.top, r.left + 1, r.bottom, COLOR_3DHIGHLIGHT);
        line(r.right - 1, r.top, r.right, r.bottom, COLOR_3DDKSHADOW);
        line(r.right - 2, r.top + 1, r.right - 1, r.bottom, COLOR_3DSHADOW);
        // The side facing the display area gets no line in either case, which lets the selected
        // tab open into the frame.
        if (bottom) line(r.left, r.bottom - 1, r.right, r.bottom, COLOR_3DDKSHADOW);
        else line(r.left, r.top, r.right, r.top + 1, COLOR_3DHIGHLIGHT);
    }
    if (style & TCS_OWNERDRAWFIXED) return;
    RECT content = ItemRect(hwnd, s, i);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    if (Vertical(hwnd)) {
        const HGDIOBJ old = SelectObject(dc, RotatedFont(s));
        // Measured with the upright font, since the text keeps its length when turned; w is now
        // its extent from bottom to top.
        const int w = TextWidthOf(s.font, item.text);
        const int x = content.left + (WidthOf(content) - LineHeightOf(s.font)) / 2;
        // The turned text starts at its lower end and climbs. In a tab from 10 to 70 a 40 pixel
        // text starts at 10 + (60 + 40) / 2 = 60 and ends at 20, which leaves 10 pixels at either
        // end.
        const int y = content.top + (HeightOf(content) + w) / 2;
        TextOut(dc, x, y, item.text.c_str(), static_cast<int>(item.text.size()));
        SelectObject(dc, old);
        return;
    }
    if (s.images && item.image >= 0) {
        int cx = 0, cy = 0;
        ImageList_GetIconSize(s.images, &cx, &cy);
        ImageList_Draw(s.images, item.image, dc, content.left + s.padding.cx, content.top + (HeightOf(content) - cy) / 2,
                       ILD_TRANSPARENT);
        // The text is centred in what the icon leaves: with a 16 pixel icon and padding 6 the icon
        // covers 6 to 22 and the text's room starts at 22.
        content.left += cx + s.padding.cx;
    }
    const HGDIOBJ old = SelectObject(dc, FontOr(s.font));
    DrawText(dc, item.text.c_str(), static_cast<int>(item.text.size()), &content,
             DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
    SelectObject(dc, old);
    if (selected && s.hasFocus) {
        RECT f = ItemRect(hwnd, s, i);
        InflateRect(&f, -2, -2);
        // DrawFocusRect inverts pixels, so a second call on the same place would remove it. It
        // relies on the face having just been filled above.
        DrawFocusRect(dc, &f);
    }
}

// The background: the parent's brush around the tabs and the display area's face. It belongs to
// the erase, so a derived control that erases in its own colours keeps them under the tabs.
void EraseBackground(HWND hwnd, HDC dc, State& s)
{
    RECT client{};
    GetClientRect(hwnd, &client);
    // The whole client is filled first and the body over it, so the parent's brush stays visible
    // just in the strip beside and between the tabs.
    FillRect(dc, &client, ParentBrush(hwnd, dc, WM_CTLCOLORSTATIC, COLOR_BTNTEXT, COLOR_BTNFACE));
    FillSys(dc, Body(hwnd, s, client), COLOR_BTNFACE);
}

void Paint(HWND hwnd, HDC dc, State& s)
{
    RECT client{};
    GetClientRect(hwnd, &client);
    const RECT body = Body(hwnd, s, client);
    // Two nested one-pixel frames make up the kFrame pixels that the selected tab later covers.
    Frame2(dc, body, COLOR_3DHIGHLIGHT, COLOR_3DDKSHADOW);
    Frame2(dc, RECT{body.left + 1, body.top + 1, body.right - 1, body.bottom - 1}, COLOR_3DLIGHT, COLOR_3DSHADOW);
    for (int i = 0; i < static_cast<int>(s.items.size()); ++i)
        if (i != s.cur) PaintTab(hwnd, dc, s, i);
    // The selected tab comes last because its lift overlaps its neighbours and the frame.
    if (s.cur >= 0 && s.cur < static_cast<int>(s.items.size())) PaintTab(hwnd, dc, s, s.cur);
}

// A user's change of tab: the parent may refuse it.
void Choose(HWND hwnd, State& s, int i)
{
    // This check also serves the callers: a click beside the tabs passes -1, and an arrow key at
    // either end passes -1 or the count. So the selection does not wrap round, and choosing the
    // current tab again sends no notification.
    if (i < 0 || i >= static_cast<int>(s.items.size()) || i == s.cur) return;
    NMHDR hdr{};
    if (Notify(hwnd, hdr, TCN_SELCHANGING)) return;
    // Set between the two notifications: a parent that asks for TCM_GETCURSEL sees the old tab
    // during TCN_SELCHANGING and the new one during TCN_SELCHANGE.
    s.cur = s.focus = i;
    InvalidateRect(hwnd, nullptr, TRUE);
    Notify(hwnd, hdr, TCN_SELCHANGE);
}

void Fill(Item& item, const TCITEM& t)
{
    if (t.mask & TCIF_TEXT) item.text = TextIn(t.pszText);
    if (t.mask & TCIF_IMAGE) item.image = t.iImage;
    if (t.mask & TCIF_PARAM) item.param = t.lParam;
    // Bits outside the mask keep their value: state 01 with mask 10 and new state 11 becomes 11,
    // its low bit being the old one.
    if (t.mask & TCIF_STATE) item.state = (item.state & ~t.dwStateMask) | (t.dwState & t.dwStateMask);
}

LRESULT CALLBACK TabProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The last message a window receives, so the rotated font and the state are released here,
    // ahead of the lookup that the other messages use.
    if (message == WM_NCDESTROY) {
        if (const auto s = States().Find(hwnd); s && s->rotated) DeleteObject(s->rotated);
        States().Forget(hwnd);
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    const auto state = States().Get(hwnd);
    State& s = *state;
    const int count = static_cast<int>(s.items.size());
    // Narrowed to int so that a wParam of -1 arrives as -1, which TCM_SETCURSEL accepts. The
    // index, the count and the point are worked out for every message but mean something just for
    // some.
    const int index = static_cast<int>(wParam);
    const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
    case WM_PAINT: PaintInto(hwnd, wParam, [&](HDC dc) { Paint(hwnd, dc, s); }); return 0;
    case WM_PRINTCLIENT:
        // A print is the whole picture: the (possibly derived) erase, then the tabs.
        SendMessage(hwnd, WM_ERASEBKGND, wParam, 0);
        Paint(hwnd, reinterpret_cast<HDC>(wParam), s);
        return 0;
    case WM_ERASEBKGND:
        if (wParam) EraseBackground(hwnd, reinterpret_cast<HDC>(wParam), s);
        return 1;
    // Tabs at the bottom or on the right hang on the client's far edge and move with it, so the
    // whole control is repainted.
    case WM_SIZE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_SETFONT:
        s.font = reinterpret_cast<HFONT>(wParam);
        // The rotated copy was made from the old font. Clearing the pointer makes the next
        // vertical paint create a new one.
        if (s.rotated) DeleteObject(s.rotated);
        s.rotated = nullptr;
        if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s.font);
    // Without this a dialog would use the arrow keys to move between controls, and they would not
    // reach WM_KEYDOWN below.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        s.hasFocus = message == WM_SETFOCUS;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_LBUTTONDOWN: {
        // The tab is looked up before SetFocus, which sends its focus messages before it returns.
        const int i = HitTest(hwnd, s, pt, nullptr);
        if (!(StyleOf(hwnd) & TCS_FOCUSNEVER)) SetFocus(hwnd);
        Choose(hwnd, s, i);
        return 0;
    }
    case WM_LBUTTONUP: {
        NMHDR hdr{};
        Notify(hwnd, hdr, NM_CLICK);
        return 0;
    }
    case WM_RBUTTONUP: {
        NMHDR hdr{};
        Notify(hwnd, hdr, NM_RCLICK);
        return 0;
    }
    case WM_KEYDOWN: {
        struct {
            // The header has to stay the first member: Notify is handed the header, and the key
            // code lies behind it.
            NMHDR hdr;
            WORD wVKey;
            UINT flags;
        } key{};
        key.wVKey = static_cast<WORD>(wParam);
        Notify(hwnd, key.hdr, TCN_KEYDOWN);
        const bool back = wParam == VK_LEFT || wParam == VK_UP;
        const bool forward = wParam == VK_RIGHT || wParam == VK_DOWN;
        if (back) Choose(hwnd, s, s.cur - 1);
        if (forward) Choose(hwnd, s, s.cur + 1);
        return 0;
    }
    case TCM_GETITEMCOUNT: return count;
    case TCM_INSERTITEMA: {
        const auto* t = reinterpret_cast<const TCITEM*>(lParam);
        if (!t || index < 0) return -1;
        // An index past the end appends: 99 with three tabs becomes 3, and that is also the
        // result.
        const int at = std::min(index, count);
        Item item;
        Fill(item, *t);
        s.items.insert(s.items.begin() + at, item);
        // With nothing selected, the first tab becomes current without a notification. Otherwise
        // cur moves along with its tab: with cur 1, an insertion at 1 makes it 2.
        if (s.cur < 0) s.cur = 0;
        else if (s.cur >= at && count > 0) ++s.cur;
        InvalidateRect(hwnd, nullptr, TRUE);
        return at;
    }
    case TCM_DELETEITEM:
        if (index < 0 || index >= count) return FALSE;
        s.items.erase(s.items.begin() + index);
        // Deleting the selected tab leaves none selected and picks no neighbour. Deleting an
        // earlier one shifts the index: cur 2 becomes 1 when tab 0 goes.
        if (s.cur == index) s.cur = -1;
        else if (s.cur > index) --s.cur;
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case TCM_DELETEALLITEMS:
        s.items.clear();
        s.cur = s.focus = -1;
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case TCM_GETITEMA: {
        auto* t = reinterpret_cast<TCITEM*>(lParam);
        if (!t || index < 0 || index >= count) return FALSE;
        const Item& item = s.items[static_cast<size_t>(index)];
        if (t->mask & TCIF_TEXT) CopyOut(item.text, t->pszText, t->cchTextMax);
        if (t->mask & TCIF_IMAGE) t->iImage = item.image;
        if (t->mask & TCIF_PARAM) t->lParam = item.param;
        if (t->mask & TCIF_STATE) t->dwState = item.state & t->dwStateMask;
        return TRUE;
    }
    case TCM_SETITEMA: {
        const auto* t = reinterpret_cast<const TCITEM*>(lParam);
        if (!t || index < 0 || index >= count) return FALSE;
        Fill(s.items[static_cast<size_t>(index)], *t);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case TCM_GETITEMRECT:
        if (index < 0 || index >= count || !lParam) return FALSE;
        *reinterpret_cast<RECT*>(lParam) = ItemRect(hwnd, s, index);
        return TRUE;
    case TCM_GETCURSEL: return s.cur;
    case TCM_SETCURSEL: {
        // An index of -1 is allowed and clears the selection. The result -1 can mean a bad index
        // or that no tab was selected before.
        if (index < -1 || index >= count) return -1;
        const int previous = s.cur;
        s.cur = s.focus = index;
        InvalidateRect(hwnd, nullptr, TRUE);
        return previous;
    }
    case TCM_GETCURFOCUS: return s.focus;
    case TCM_SETCURFOCUS:
        // Goes through Choose like a click, so the parent is asked and told, unlike with
        // TCM_SETCURSEL.
        if (index >= 0 && index < count) Choose(hwnd, s, index);
        return 0;
    case TCM_HITTEST: {
        auto* info = reinterpret_cast<TCHITTESTINFO*>(lParam);
        return info ? HitTest(hwnd, s, info->pt, &info->flags) : -1;
    }
    case TCM_ADJUSTRECT:
        if (lParam) Adjust(hwnd, s, wParam != 0, *reinterpret_cast<RECT*>(lParam));
        return 0;
    case TCM_SETITEMSIZE: {
        // The old size has to be worked out before fixed is replaced. With tabs present it is the
        // real length of the first one, otherwise the stored width.
        const int oldW = s.items.empty() ? s.fixed.cx : Length(hwnd, s, s.items.front());
        const LRESULT previous = MAKELONG(static_cast<WORD>(oldW), static_cast<WORD>(Breadth(s)));
        s.fixed = SIZE{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        InvalidateRect(hwnd, nullptr, TRUE);
        return previous;
    }
    case TCM_SETPADDING:
        s.padding = SIZE{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case TCM_GETROWCOUNT: return count ? 1 : 0;
    case TCM_GETIMAGELIST: return reinterpret_cast<LRESULT>(s.images);
    case TCM_SETIMAGELIST: {
        const HIMAGELIST previous = s.images;
        // The list is only borrowed: the old one goes back to the caller, who decides whether to
        // destroy it.
        s.images = reinterpret_cast<HIMAGELIST>(lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(previous);
    }
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

} // namespace tab

void RegisterTabClass()
{
    RegisterClassOnce(WC_TABCONTROL, &tab::TabProc, CS_DBLCLKS);
}

} // namespace qxcc
