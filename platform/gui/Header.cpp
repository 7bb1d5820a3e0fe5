// The header control ("SysHeader32"): headings in a display order, each a raised button with text,
// an image or a bitmap, or drawn by the parent. Dividers are dragged to size a heading (the parent
// may refuse at HDN_BEGINTRACK and HDN_ITEMCHANGING); with HDS_DRAGDROP a heading is dragged to a new
// place in the order (refused at HDN_BEGINDRAG or HDN_ENDDRAG).
#include <vector>

#include "platform/gui/CommonControls_p.h"

namespace qxcc {
namespace hdr {

constexpr int kDividerGrip = 3; // pixels either side of a divider that grab it

// One heading as stored. The handles are only kept here: nothing in this control deletes the
// bitmap.
struct HeaderItem {
    int cxy = 0;
    std::string text;
    // When set, the stored text is not used for drawing; ItemText asks the parent each time the
    // heading is painted.
    bool textCallback = false;
    HBITMAP bitmap = nullptr;
    int fmt = HDF_LEFT | HDF_STRING;
    LPARAM lParam = 0;
    int image = 0;
};

// Everything one header window remembers between messages. Items keep their index while order
// alone says where each is shown, so a heading can move without its index changing.
struct HeaderState {
    std::vector<HeaderItem> items;
    // Always a permutation of 0 to items.size() - 1. Apply and Delete erase the result of
    // std::find without checking it, so an index absent from this list would break them.
    std::vector<int> order; // item index at each display position
    HFONT font = nullptr;
    HIMAGELIST images = nullptr;
    int pressed = -1; // the heading held down
    // Also stays false without HDS_BUTTONS, which is how a press made only for dragging neither
    // looks pushed nor sends a click.
    bool pressedInside = false;
    // A divider being dragged.
    int track = -1;
    // The mouse x and the heading's width when the drag began. New widths are computed from these
    // two and not from the last move, so steps clamped at zero do not add up to an error.
    int trackStartX = 0;
    int trackStartWidth = 0;
    // A heading being dragged to a new place.
    int drag = -1;
    // Where the button went down; the drag starts only when DraggedFar says the mouse has left
    // this point far enough.
    POINT dragStart{};
    bool dragging = false;
    // Client x of the insertion bar, set by MouseMove and meaningful only while dragging is true.
    int dragX = 0;
};

// The table is allocated once and never freed, so it is still there for windows destroyed while
// the process's static objects are being torn down.
TStates<HeaderState>& States()
{
    static auto* s = new TStates<HeaderState>;
    return *s;
}

int Height(const HeaderState& s)
{
    return LineHeightOf(s.font) + 6;
}

// Adds up widths in display order until the heading is reached. With order {1, 0} and widths 50
// and 80, item 0 spans x 80 to 130. An index that is not in the order gives an empty rectangle.
RECT ItemRect(HWND hwnd, const HeaderState& s, int index)
{
    RECT client{};
    GetClientRect(hwnd, &client);
    int x = 0;
    for (const int i : s.order) {
        if (i == index) return RECT{x, 0, x + s.items[i].cxy, client.bottom};
        x += s.items[static_cast<size_t>(i)].cxy;
    }
    return RECT{};
}

// The heading and whether the point is on its right divider.
UINT HitTest(HWND hwnd, const HeaderState& s, POINT pt, int* item)
{
    *item = -1;
    RECT client{};
    GetClientRect(hwnd, &client);
    // The vertical tests come first, so a point both above and left of the control answers
    // HHT_ABOVE alone.
    if (pt.y < 0) return HHT_ABOVE;
    if (pt.y >= client.bottom) return HHT_BELOW;
    if (pt.x < 0) return HHT_TOLEFT;
    if (pt.x >= client.right) return HHT_TORIGHT;
    // A divider first: the last heading whose right edge is close enough (a zero-width heading's
    // divider opens to the right of its left neighbour's).
    int x = 0, onDivider = -1;
    for (const int i : s.order) {
        x += s.items[static_cast<size_t>(i)].cxy;
        // The loop does not stop at the first match, so a later heading wins. With widths 50 and 0
        // both right edges lie at 50; any x from 47 to 53 picks the second heading, which could
        // not be widened again otherwise.
        if (pt.x >= x - kDividerGrip && pt.x <= x + kDividerGrip) onDivider = i;
    }
    if (onDivider >= 0) {
        *item = onDivider;
        return HHT_ONDIVIDER;
    }
    x = 0;
    for (const int i : s.order) {
        const int w = s.items[static_cast<size_t>(i)].cxy;
        if (pt.x >= x && pt.x < x + w) {
            *item = i;
            return HHT_ONHEADER;
        }
        x += w;
    }
    // Inside the control but right of the last heading; the item stays -1.
    return HHT_NOWHERE;
}

// Builds the record sent along with notifications and read by GetItem. The text is left out of
// both the mask and the fields, and iOrder is found by searching the display order.
HDITEM Describe(const HeaderItem& item, int index, const HeaderState& s)
{
    HDITEM hd{};
    hd.mask = HDI_WIDTH | HDI_FORMAT | HDI_LPARAM | HDI_IMAGE | HDI_ORDER | HDI_BITMAP;
    hd.cxy = item.cxy;
    hd.fmt = item.fmt;
    hd.lParam = item.lParam;
    hd.iImage = item.image;
    hd.hbm = item.bitmap;
    hd.iOrder = static_cast<int>(std::find(s.order.begin(), s.order.end(), index) - s.order.begin());
    return hd;
}

// Returns the parent's answer. Callers that let the parent refuse take nonzero as the refusal; the
// others ignore it.
LRESULT Send(HWND hwnd, UINT code, int index, HDITEM* item, int button = 0)
{
    NMHEADER nm{};
    nm.iItem = index;
    nm.iButton = button;
    nm.pitem = item;
    return Notify(hwnd, nm.hdr, code);
}

// Applies the fields of a record (HDM_SETITEM, or a width the user dragged). With `ask`, the parent
// may refuse at HDN_ITEMCHANGING; it hears HDN_ITEMCHANGED after the change.
bool Apply(HWND hwnd, HeaderState& s, int index, const HDITEM& hd, bool ask)
{
    if (index < 0 || index >= static_cast<int>(s.items.size())) return false;
    // The parent is handed a copy, so whatever it writes there does not alter the values applied
    // below, which come from hd.
    HDITEM copy = hd;
    if (ask && Send(hwnd, HDN_ITEMCHANGING, index, &copy)) return false;
    HeaderItem& item = s.items[static_cast<size_t>(index)];
    // A negative width is stored as 0; the running sums in painting and hit testing rely on widths
    // never being negative.
    if (hd.mask & HDI_WIDTH) item.cxy = std::max(0, hd.cxy);
    if (hd.mask & HDI_TEXT) {
        item.textCallback = hd.pszText == LPSTR_TEXTCALLBACK;
        item.text = TextIn(hd.pszText);
    }
    if (hd.mask & HDI_FORMAT) item.fmt = hd.fmt;
    if (hd.mask & HDI_LPARAM) item.lParam = hd.lParam;
    if (hd.mask & HDI_IMAGE) item.image = hd.iImage;
    if (hd.mask & HDI_BITMAP) item.bitmap = hd.hbm;
    if (hd.mask & HDI_ORDER) {
        auto& o = s.order;
        o.erase(std::find(o.begin(), o.end(), index));
        // The limit is the size after the erase, so iOrder is the final position: moving item 0 to
        // 2 in {0, 1, 2} leaves {1, 2} and then gives {1, 2, 0}. Larger values go to the end.
        o.insert(o.begin() + std::clamp(hd.iOrder, 0, static_cast<int>(o.size())), index);
    }
    InvalidateRect(hwnd, nullptr, FALSE);
    if (ask) Send(hwnd, HDN_ITEMCHANGED, index, &copy);
    return true;
}

// Makes room for a blank heading, places it in the display order and lets Apply fill it in. An
// index out of range is clamped, so a large one appends; the index actually used is returned.
int Insert(HWND hwnd, HeaderState& s, int index, const HDITEM& hd)
{
    index = std::clamp(index, 0, static_cast<int>(s.items.size()));
    s.items.insert(s.items.begin() + index, HeaderItem{});
    // Items at or after the new one moved up by one, so their entries must follow before the new
    // index is added. Inserting at 0 with order {1, 0} first gives {2, 1}, then {0, 2, 1}.
    for (int& o : s.order)
        if (o >= index) ++o;
    const int at = (hd.mask & HDI_ORDER) ? hd.iOrder : index;
    s.order.insert(s.order.begin() + std::clamp(at, 0, static_cast<int>(s.order.size())), index);
    HDITEM fields = hd;
    // The position is already settled above, so Apply must not move the heading again.
    fields.mask &= ~HDI_ORDER;
    // The format is always applied, since the caller's fmt is not to be read unless its mask says
    // so; without it the heading gets left-aligned text.
    if (!(fields.mask & HDI_FORMAT)) fields.fmt = HDF_LEFT | HDF_STRING;
    fields.mask |= HDI_FORMAT;
    // No notifications here: the parent is not asked about a heading it is just inserting.
    Apply(hwnd, s, index, fields, false);
    return index;
}

// The index must be valid; HeaderProc checks it before calling.
void Delete(HWND hwnd, HeaderState& s, int index)
{
    s.items.erase(s.items.begin() + index);
    s.order.erase(std::find(s.order.begin(), s.order.end(), index));
    // Closes the gap so that order stays a permutation: deleting item 1 from {2, 1, 0} leaves {2,
    // 0}, which becomes {1, 0}.
    for (int& o : s.order)
        if (o > index) --o;
    InvalidateRect(hwnd, nullptr, FALSE);
}

std::string ItemText(HWND hwnd, const HeaderItem& item, int index)
{
    if (!item.textCallback) return item.text;
    // The parent supplies the text on request (HDN_GETDISPINFO).
    struct {
        NMHDR hdr;
        int iItem;
        UINT mask;
        LPSTR pszText;
        int cchTextMax;
        int iImage;
        LPARAM lParam;
    } info{};
    char buffer[260] = {};
    info.iItem = index;
    info.mask = HDI_TEXT;
    info.pszText = buffer;
    info.cchTextMax = sizeof buffer;
    info.lParam = item.lParam;
    Notify(hwnd, info.hdr, HDN_FIRST - 9);
    // The parent may fill the buffer or point pszText at its own string, so the pointer is read
    // back. If it does neither, the zeroed buffer gives an empty text.
    return info.pszText ? std::string(info.pszText) : std::string();
}

// Draws one heading from the outside in. Image, bitmap and sort mark each cut their width and a
// small gap off the content rectangle, so the text, drawn last, gets what remains and ends in an
// ellipsis if too long.
void PaintItem(HWND hwnd, HDC dc, const HeaderState& s, int index, RECT r)
{
    const HeaderItem& item = s.items[static_cast<size_t>(index)];
    // While the heading is being dragged it is drawn raised, though the button is still down.
    const bool pushed = s.pressed == index && s.pressedInside && !s.dragging;
    if (item.fmt & HDF_OWNERDRAW) {
        // An owner-drawn heading is left wholly to the parent: not even the raised face is drawn.
        ParentDrawItem(hwnd, dc, ODT_HEADER, index, pushed, r, item.lParam);
        return;
    }
    RaisedFace(dc, r, pushed);
    RECT content{r.left + 6, r.top + 1, r.right - 6, r.bottom - 1};
    // The content moves with the face, one pixel right and down, to look pressed.
    if (pushed) OffsetRect(&content, 1, 1);
    if ((item.fmt & HDF_IMAGE) && s.images) {
        int cx = 0, cy = 0;
        ImageList_GetIconSize(s.images, &cx, &cy);
        ImageList_Draw(s.images, item.image, dc, content.left, content.top + (HeightOf(content) - cy) / 2,
                       ILD_TRANSPARENT);
        content.left += cx + 3;
    }
    if ((item.fmt & HDF_BITMAP) && item.bitmap) {
        BITMAP bm{};
        GetObject(item.bitmap, sizeof bm, &bm);
        const HDC src = CreateCompatibleDC(dc);
        const HGDIOBJ old = SelectObject(src, item.bitmap);
        const int x = (item.fmt & HDF_BITMAP_ON_RIGHT) ? content.right - bm.bmWidth : content.left;
        BitBlt(dc, x, content.top + (HeightOf(content) - bm.bmHeight) / 2, bm.bmWidth, bm.bmHeight, src, 0, 0,
               SRCCOPY);
        // The bitmap is taken out of the memory DC before that DC goes, leaving it free to be
        // selected elsewhere for the next paint.
        SelectObject(src, old);
        DeleteDC(src);
        if (item.fmt & HDF_BITMAP_ON_RIGHT)
            content.right -= bm.bmWidth + 3;
        else
            content.left += bm.bmWidth + 3;
    }
    if (item.fmt & (HDF_SORTUP | HDF_SORTDOWN)) {
        const RECT mark{content.right - 10, content.top, content.right, content.bottom};
        Triangle(dc, mark, (item.fmt & HDF_SORTUP) != 0, false, GetSysColor(COLOR_3DSHADOW));
        // Ten pixels for the mark and two of space before the text.
        content.right -= 12;
    }
    if ((item.fmt & HDF_STRING) || item.textCallback) {
        const std::string text = ItemText(hwnd, item, index);
        const int justify = item.fmt & HDF_JUSTIFYMASK;
        const UINT format = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX |
                            (justify == HDF_RIGHT ? DT_RIGHT : justify == HDF_CENTER ? DT_CENTER : DT_LEFT);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        DrawText(dc, text.c_str(), static_cast<int>(text.size()), &content, format);
    }
}

// Covers the full width of the client area, which is why WM_ERASEBKGND can answer 1 without
// erasing: headings first, then a blank raised face for what is left on the right.
void Paint(HWND hwnd, HDC dc, HeaderState& s)
{
    RECT client{};
    GetClientRect(hwnd, &client);
    const HGDIOBJ oldFont = SelectObject(dc, FontOr(s.font));
    int x = 0;
    for (const int i : s.order) {
        const RECT r{x, 0, x + s.items[static_cast<size_t>(i)].cxy, client.bottom};
        // A heading of zero width is hidden but keeps its place in the order.
        if (WidthOf(r) > 0) PaintItem(hwnd, dc, s, i, r);
        x = r.right;
    }
    if (x < client.right) RaisedFace(dc, RECT{x, 0, client.right, client.bottom}, false);
    if (s.dragging) {
        // Where the dragged heading would land: a dark bar at the insertion point.
        FillSys(dc, RECT{s.dragX - 1, 0, s.dragX + 1, client.bottom}, COLOR_3DDKSHADOW);
    }
    SelectObject(dc, oldFont);
}

// The display position a heading dropped at x takes.
int DropOrder(const HeaderState& s, int x)
{
    int left = 0, position = 0;
    for (const int i : s.order) {
        const int w = s.items[static_cast<size_t>(i)].cxy;
        // The middle of each heading decides. With three headings of 100 pixels, x = 40 gives
        // position 0, x = 60 gives 1 and x = 150 to 249 gives 2.
        if (x < left + w / 2) return position;
        left += w;
        ++position;
    }
    // Past the last middle the answer is still the last position, not one beyond it.
    return static_cast<int>(s.order.size()) - 1;
}

// The left edge of a display position: the widths of the headings before it added up. With
// headings of 100 pixels, position 2 gives 200.
int DropX(const HeaderState& s, int order)
{
    int x = 0;
    for (int p = 0; p < order && p < static_cast<int>(s.order.size()); ++p)
        x += s.items[static_cast<size_t>(s.order[static_cast<size_t>(p)])].cxy;
    return x;
}

// Finishes a divider drag. The index is copied and track cleared before the capture is released,
// because losing the capture can bring WM_CAPTURECHANGED, which clears track too.
void EndTrack(HWND hwnd, HeaderState& s, int x, bool cancel)
{
    const int index = s.track;
    s.track = -1;
    if (GetCapture() == hwnd) ReleaseCapture();
    // A cancelled drag ends here without HDN_ENDTRACK or a further change of width.
    if (cancel || index < 0 || index >= static_cast<int>(s.items.size())) return;
    HDITEM hd = Describe(s.items[static_cast<size_t>(index)], index, s);
    hd.mask = HDI_WIDTH;
    // A heading 80 wide grabbed at x = 100 and released at 130 becomes 110; released at 10 it
    // would be -10 and is held at 0.
    hd.cxy = std::max(0, s.trackStartWidth + x - s.trackStartX);
    Send(hwnd, HDN_ENDTRACK, index, &hd);
    // The parent can still refuse the width at HDN_ITEMCHANGING, after it has heard HDN_ENDTRACK.
    Apply(hwnd, s, index, hd, true);
}

// Decides what a press starts: sizing on a divider, or a click or possible drag on a heading. A
// double click is only reported and starts neither, so no capture is taken for it.
void MouseDown(HWND hwnd, HeaderState& s, POINT pt, bool dbl)
{
    int item = -1;
    const UINT hit = HitTest(hwnd, s, pt, &item);
    if (item < 0) return;
    if (hit == HHT_ONDIVIDER) {
        if (dbl) {
            HDITEM hd = Describe(s.items[static_cast<size_t>(item)], item, s);
            Send(hwnd, HDN_DIVIDERDBLCLICK, item, &hd);
            return;
        }
        HDITEM hd = Describe(s.items[static_cast<size_t>(item)], item, s);
        if (Send(hwnd, HDN_BEGINTRACK, item, &hd)) return; // the parent refused
        s.track = item;
        s.trackStartX = pt.x;
        s.trackStartWidth = s.items[static_cast<size_t>(item)].cxy;
        // With the capture, moves and the release arrive here even when the mouse leaves the
        // narrow control.
        SetCapture(hwnd);
        return;
    }
    if (dbl) {
        HDITEM hd = Describe(s.items[static_cast<size_t>(item)], item, s);
        Send(hwnd, HDN_ITEMDBLCLICK, item, &hd);
        return;
    }
    // With neither style a heading is plain: it cannot be pressed, so no HDN_ITEMCLICK follows.
    if (!(StyleOf(hwnd) & (HDS_BUTTONS | HDS_DRAGDROP))) return;
    s.pressed = item;
    s.pressedInside = (StyleOf(hwnd) & HDS_BUTTONS) != 0;
    s.drag = (StyleOf(hwnd) & HDS_DRAGDROP) ? item : -1;
    s.dragStart = pt;
    s.dragging = false;
    SetCapture(hwnd);
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Continues whatever MouseDown began. Sizing comes first and returns, so track and pressed are
// never handled in the same move.
void MouseMove(HWND hwnd, HeaderState& s, POINT pt)
{
    if (s.track >= 0) {
        HDITEM hd = Describe(s.items[static_cast<size_t>(s.track)], s.track, s);
        hd.mask = HDI_WIDTH;
        hd.cxy = std::max(0, s.trackStartWidth + pt.x - s.trackStartX);
        Send(hwnd, HDN_TRACK, s.track, &hd);
        // With HDS_FULLDRAG the width follows the mouse and each step can be refused; without it
        // only HDN_TRACK is sent and the width waits for EndTrack.
        if (StyleOf(hwnd) & HDS_FULLDRAG) Apply(hwnd, s, s.track, hd, true);
        return;
    }
    if (s.pressed < 0) return;
    if (s.drag >= 0 && !s.dragging && DraggedFar(s.dragStart, pt)) {
        HDITEM hd = Describe(s.items[static_cast<size_t>(s.drag)], s.drag, s);
        if (Send(hwnd, HDN_BEGINDRAG, s.drag, &hd)) {
            s.drag = -1; // refused: the press stays a click
        } else {
            s.dragging = true;
        }
    }
    if (s.dragging) {
        s.dragX = DropX(s, DropOrder(s, pt.x));
        InvalidateRect(hwnd, nullptr, FALSE);
        return;
    }
    RECT r = ItemRect(hwnd, s, s.pressed);
    // Without HDS_BUTTONS this is always false, so pressedInside cannot turn true during a move.
    // The repaint below happens only when the mouse crosses the heading's edge.
    const bool inside = PtInRect(&r, pt) != FALSE && (StyleOf(hwnd) & HDS_BUTTONS);
    if (inside != s.pressedInside) {
        s.pressedInside = inside;
        InvalidateRect(hwnd, nullptr, FALSE);
    }
}

// Ends a sizing, a heading drag or a click, at most one of them for each release.
void MouseUp(HWND hwnd, HeaderState& s, POINT pt)
{
    if (s.track >= 0) {
        EndTrack(hwnd, s, pt.x, false);
        return;
    }
    const int item = s.pressed;
    if (item < 0) return;
    // Copied before the state is reset. The reset comes before the notifications, so a parent that
    // sends messages back from its handler finds no press in progress.
    const bool dragged = s.dragging, inside = s.pressedInside;
    s.pressed = -1;
    s.pressedInside = false;
    s.dragging = false;
    s.drag = -1;
    if (GetCapture() == hwnd) ReleaseCapture();
    InvalidateRect(hwnd, nullptr, FALSE);
    if (dragged) {
        HDITEM hd = Describe(s.items[static_cast<size_t>(item)], item, s);
        hd.mask = HDI_ORDER;
        hd.iOrder = DropOrder(s, pt.x);
        // Two chances to refuse: nonzero from HDN_ENDDRAG here, then HDN_ITEMCHANGING inside
        // Apply.
        if (!Send(hwnd, HDN_ENDDRAG, item, &hd)) {
            // The list beneath learns of the new order from HDN_ITEMCHANGED.
            Apply(hwnd, s, item, hd, true);
        }
        return;
    }
    // Released outside the heading, the press counts for nothing.
    if (inside) {
        HDITEM hd = Describe(s.items[static_cast<size_t>(item)], item, s);
        Send(hwnd, HDN_ITEMCLICK, item, &hd);
    }
}

// Fills in only the fields the caller's mask asks for and leaves the rest of the record untouched.
LRESULT GetItem(HWND hwnd, const HeaderState& s, int index, HDITEM* hd)
{
    if (!hd || index < 0 || index >= static_cast<int>(s.items.size())) return FALSE;
    const HeaderItem& item = s.items[static_cast<size_t>(index)];
    const HDITEM all = Describe(item, index, s);
    if (hd->mask & HDI_WIDTH) hd->cxy = all.cxy;
    if (hd->mask & HDI_FORMAT) hd->fmt = all.fmt;
    if (hd->mask & HDI_LPARAM) hd->lParam = all.lParam;
    if (hd->mask & HDI_IMAGE) hd->iImage = all.iImage;
    if (hd->mask & HDI_ORDER) hd->iOrder = all.iOrder;
    if (hd->mask & HDI_BITMAP) hd->hbm = all.hbm;
    if (hd->mask & HDI_TEXT) {
        // For callback text the marker is returned and the parent is not asked, so pszText then no
        // longer points at the caller's buffer.
        if (item.textCallback)
            hd->pszText = LPSTR_TEXTCALLBACK;
        else
            CopyOut(ItemText(hwnd, item, index), hd->pszText, hd->cchTextMax);
    }
    return TRUE;
}

LRESULT CALLBACK HeaderProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Handled before the state is fetched: a window on its way out only needs its entry dropped.
    if (message == WM_NCDESTROY) {
        States().Forget(hwnd);
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    const auto state = States().Get(hwnd);
    HeaderState& s = *state;
    // Counted once, before the message is handled; valid and the order messages below compare with
    // this number.
    const int count = static_cast<int>(s.items.size());
    const auto valid = [&](WPARAM i) { return static_cast<int>(i) >= 0 && static_cast<int>(i) < count; };
    const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
    case WM_PAINT:
    case WM_PRINTCLIENT: PaintInto(hwnd, wParam, [&](HDC dc) { Paint(hwnd, dc, s); }); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SETFONT:
        s.font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s.font);
    case WM_LBUTTONDOWN: MouseDown(hwnd, s, pt, false); return 0;
    case WM_LBUTTONDBLCLK: MouseDown(hwnd, s, pt, true); return 0;
    case WM_MOUSEMOVE: MouseMove(hwnd, s, pt); return 0;
    case WM_LBUTTONUP: MouseUp(hwnd, s, pt); return 0;
    case WM_RBUTTONUP: {
        NMHDR hdr{};
        Notify(hwnd, hdr, NM_RCLICK);
        return 0;
    }
    case WM_CAPTURECHANGED:
        // lParam is the window gaining the capture. If another window takes it, no release will
        // arrive here, so sizing, press and drag are all dropped.
        if (reinterpret_cast<HWND>(lParam) != hwnd) {
            s.track = -1;
            s.pressed = -1;
            s.dragging = false;
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE && s.track >= 0) EndTrack(hwnd, s, 0, true);
        return 0;
    case HDM_GETITEMCOUNT: return count;
    case HDM_INSERTITEMA:
        return lParam ? Insert(hwnd, s, static_cast<int>(wParam), *reinterpret_cast<const HDITEM*>(lParam)) : -1;
    case HDM_DELETEITEM:
        if (!valid(wParam)) return FALSE;
        Delete(hwnd, s, static_cast<int>(wParam));
        return TRUE;
    case HDM_GETITEMA: return GetItem(hwnd, s, static_cast<int>(wParam), reinterpret_cast<HDITEM*>(lParam));
    case HDM_SETITEMA:
        return lParam && Apply(hwnd, s, static_cast<int>(wParam), *reinterpret_cast<const HDITEM*>(lParam),
                               true);
    // Works out where the header belongs without moving it: the caller gets a WINDOWPOS to apply
    // and a rectangle with the header's strip cut off the top. With a height of 20, a rectangle
    // from top 0 to 200 becomes 20 to 200. HDS_HIDDEN gives height 0 and leaves the rectangle
    // whole.
    case HDM_LAYOUT: {
        auto* layout = reinterpret_cast<HDLAYOUT*>(lParam);
        if (!layout || !layout->prc || !layout->pwpos) return FALSE;
        const int h = (StyleOf(hwnd) & HDS_HIDDEN) ? 0 : Height(s);
        WINDOWPOS& wp = *layout->pwpos;
        wp = WINDOWPOS{};
        wp.hwnd = hwnd;
        wp.x = layout->prc->left;
        wp.y = layout->prc->top;
        wp.cx = WidthOf(*layout->prc);
        wp.cy = h;
        wp.flags = SWP_NOZORDER | SWP_NOACTIVATE;
        layout->prc->top += h;
        return TRUE;
    }
    case HDM_HITTEST: {
        auto* info = reinterpret_cast<HDHITTESTINFO*>(lParam);
        if (!info) return -1;
        info->flags = HitTest(hwnd, s, info->pt, &info->iItem);
        return info->iItem;
    }
    case HDM_GETITEMRECT:
        if (!valid(wParam) || !lParam) return FALSE;
        *reinterpret_cast<RECT*>(lParam) = ItemRect(hwnd, s, static_cast<int>(wParam));
        return TRUE;
    case HDM_SETIMAGELIST: {
        const HIMAGELIST previous = s.images;
        s.images = reinterpret_cast<HIMAGELIST>(lParam);
        InvalidateRect(hwnd, nullptr, FALSE);
        return reinterpret_cast<LRESULT>(previous);
    }
    case HDM_GETIMAGELIST: return reinterpret_cast<LRESULT>(s.images);
    case HDM_ORDERTOINDEX:
        // A position out of range is handed back unchanged.
        return static_cast<int>(wParam) >= 0 && static_cast<int>(wParam) < count ? s.order[wParam]
                                                                                  : static_cast<LRESULT>(wParam);
    case HDM_GETORDERARRAY: {
        // The count must match exactly, since the whole order is copied into the caller's array.
        if (static_cast<int>(wParam) != count || !lParam) return FALSE;
        std::copy(s.order.begin(), s.order.end(), reinterpret_cast<int*>(lParam));
        return TRUE;
    }
    case HDM_SETORDERARRAY: {
        if (static_cast<int>(wParam) != count || !lParam) return FALSE;
        const int* order = reinterpret_cast<const int*>(lParam);
        std::vector<int> next(order, order + count);
        // Sorted, a permutation reads 0, 1, 2 and so on: {2, 0, 1} passes, while {0, 0, 2} has 0
        // in the second place and is refused. The current order stays until the check has passed.
        std::vector<int> sorted = next;
        std::sort(sorted.begin(), sorted.end());
        for (int i = 0; i < count; ++i)
            if (sorted[static_cast<size_t>(i)] != i) return FALSE; // not a permutation
        s.order = std::move(next);
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    }
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

} // namespace hdr

void RegisterHeaderClass()
{
    // Without CS_DBLCLKS the window would get no WM_LBUTTONDBLCLK, and neither double-click
    // notification would be sent.
    RegisterClassOnce(WC_HEADER, &hdr::HeaderProc, CS_DBLCLKS);
}

} // namespace qxcc
