// The list view ("SysListView32") in report view: rows of cells under a header child, with items
// kept by the control or, with LVS_OWNERDATA, only counted and asked for (LVN_GETDISPINFO) as they
// are drawn. Painting runs the custom-draw stages (NM_CUSTOMDRAW) and honours the CDRF_ replies;
// selection, focus and check boxes change through LVN_ITEMCHANGING/LVN_ITEMCHANGED; labels are
// edited in place in an edit control; cell tips come from LVN_GETINFOTIP through the list's tooltip.
#include <vector>

#include "platform/gui/CommonControls_p.h"

namespace qxcc {
namespace lv {

// Space ColumnZeroParts gives the check box at the left of column 0. SetColumnWidth adds the same
// amount when it sizes that column to its contents, so the two must agree.
constexpr int kCheckWidth = 16;
constexpr int kCellMargin = 6; // text inset from a cell's left and right edges
constexpr int kLineScroll = 8; // pixels per horizontal line step

// One row of a list that keeps its own data. The two vectors may be shorter than the number of
// columns: a missing text reads as empty and a missing callback flag as false, so code that
// indexes them checks the size first.
struct Item {
    std::vector<std::string> text; // per column
    std::vector<bool> callback;    // the text comes from LVN_GETDISPINFO
    int image = 0;
    LPARAM param = 0;
    UINT state = 0;
    int indent = 0;
};

// What the list remembers of a column beside the header's own record. Index i here and item i of
// the header are the same column, so both are inserted and deleted together; width, heading text
// and display order are kept by the header.
struct Column {
    int fmt = LVCFMT_LEFT;
    int subItem = 0;
    int image = 0;
};

// Everything the control keeps for one window. Rows live in items, or with LVS_OWNERDATA in
// ownerCount and ownerStates, so code should go through Count, ItemState and StoreState and not
// read either store directly.
struct State {
    std::vector<Item> items;
    int ownerCount = 0;
    // Sparse: a row without an entry has state 0, and StoreState erases an entry that becomes 0.
    // LVM_SETITEMCOUNT drops the entries past a smaller count.
    std::unordered_map<int, UINT> ownerStates; // owner data: the states the control keeps
    std::vector<Column> columns;
    HWND header = nullptr;
    HWND tooltip = nullptr;
    HFONT font = nullptr;
    // Zero means not yet measured. It is mutable because RowHeight fills it in through a const
    // State; WM_SETFONT resets it to 0 so that the new font is measured.
    mutable int lineHeight = 0; // the font's, measured when first needed
    // Indexed by the LVSIL_ constants. The handles are borrowed: no code here destroys them, and
    // LVM_SETIMAGELIST hands the previous one back.
    HIMAGELIST images[3] = {};
    COLORREF bk = CLR_DEFAULT, text = CLR_DEFAULT, textBk = CLR_DEFAULT;
    DWORD exStyle = 0;
    int top = 0;     // first row shown
    int scrollX = 0; // pixels scrolled to the right
    // Row with the focus, or -1. It mirrors the LVIS_FOCUSED bit in the row states, and
    // ChangeState updates both together; it is separate from hasFocus, which tells whether the
    // window has the keyboard.
    int focus = -1;
    // Anchor row of a shift-click range, or -1 when there is none. Plain and ctrl clicks and the
    // movement keys set it; a shift click leaves it, so a second shift click extends from the same
    // row.
    int mark = -1;
    // Row reported to custom draw as CDIS_HOT. It changes through LVM_SETHOTITEM and not from
    // mouse movement.
    int hot = -1;
    bool hasFocus = false;
    // A press that may become a drag.
    bool pressed = false;
    // Where the button went down, in client coordinates. WM_MOUSEMOVE measures the drag distance
    // from here, and LVN_BEGINDRAG reports this point and not the pointer's present one.
    POINT pressAt{};
    int pressItem = -1;
    int pressSub = 0;
    // The in-place label editor.
    HWND edit = nullptr;
    int editItem = -1;
    // The cell whose tip is shown.
    int tipItem = -1, tipSub = -1;
    // Set while Layout runs, so that messages its own calls cause, such as a size change or a
    // header notice, do not start a second layout inside the first.
    bool layingOut = false;
};

// The table of states by window. It is made at the first call and never deleted, so it still
// exists for messages that arrive while static objects are being destroyed at exit.
TStates<State>& States()
{
    static auto* s = new TStates<State>;
    return *s;
}

bool OwnerData(HWND hwnd)
{
    return (StyleOf(hwnd) & LVS_OWNERDATA) != 0;
}

// The number of rows in either mode. Loops that send notices call it again at each step, because a
// handler may change the list in between.
int Count(HWND hwnd, const State& s)
{
    return OwnerData(hwnd) ? s.ownerCount : static_cast<int>(s.items.size());
}

bool Valid(HWND hwnd, const State& s, int i)
{
    return i >= 0 && i < Count(hwnd, s);
}

// The state bits of a row from whichever store is in use. An index out of range answers 0, so
// callers may pass a focus of -1.
UINT ItemState(HWND hwnd, const State& s, int i)
{
    if (!Valid(hwnd, s, i)) return 0;
    if (!OwnerData(hwnd)) return s.items[static_cast<size_t>(i)].state;
    const auto it = s.ownerStates.find(i);
    return it == s.ownerStates.end() ? 0 : it->second;
}

// Writes a state with no notice, no repaint and no range check; ChangeState is the route for
// changes the parent should hear about. For kept rows the index must be valid.
void StoreState(HWND hwnd, State& s, int i, UINT state)
{
    if (!OwnerData(hwnd)) {
        s.items[static_cast<size_t>(i)].state = state;
    } else if (state) {
        s.ownerStates[i] = state;
    } else {
        s.ownerStates.erase(i);
    }
}

// The height shared by all rows: the text line plus 4, or the small image plus 1 if that is more.
// A 13 pixel line gives 17; with 32 pixel images the row is 33. PerPage and SubItemHit divide by
// this, so it must stay above zero.
int RowHeight(const State& s)
{
    if (!s.lineHeight) s.lineHeight = LineHeightOf(s.font);
    int h = s.lineHeight + 4;
    if (s.images[LVSIL_SMALL]) {
        int cx = 0, cy = 0;
        ImageList_GetIconSize(s.images[LVSIL_SMALL], &cx, &cy);
        h = std::max(h, cy + 1);
    }
    return h;
}

// The height rows must leave free at the top, 0 without a shown header. The window rectangle is in
// screen coordinates, but the height is the same in either system.
int HeaderHeight(const State& s)
{
    // The header's own style, not its visibility on screen: a list laid out or painted while its
    // page is hidden must keep its rows below the header.
    if (!s.header || !(GetWindowLong(s.header, GWL_STYLE) & WS_VISIBLE)) return 0;
    RECT r{};
    GetWindowRect(s.header, &r);
    return HeightOf(r);
}

int ColumnCount(const State& s)
{
    return static_cast<int>(s.columns.size());
}

// A column's left and right edges in client coordinates.
RECT ColumnSpan(const State& s, int column)
{
    // Stays empty for a bad index or a missing header. The header answers in its own coordinates,
    // and Layout places the header window at -scrollX, hence the shift: an item at 100..180 with
    // scrollX 30 lies at 70..150 in the list.
    RECT r{};
    if (!s.header || column < 0 || column >= ColumnCount(s)) return r;
    SendMessage(s.header, HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&r));
    OffsetRect(&r, -s.scrollX, 0);
    return r;
}

// The width of the columns with no scrolling. Columns can be reordered, so the last index need not
// be the rightmost; the greatest right edge is taken, with scrollX added back because ColumnSpan
// took it off.
int TotalWidth(const State& s)
{
    int w = 0;
    for (int c = 0; c < ColumnCount(s); ++c)
        w = std::max(w, static_cast<int>(ColumnSpan(s, c).right + s.scrollX));
    return w;
}

// Column indices from left to right as displayed. Paint draws in this order, and SetColumnWidth
// uses the last entry to find the rightmost column.
std::vector<int> Order(const State& s)
{
    std::vector<int> order(static_cast<size_t>(ColumnCount(s)));
    if (!order.empty())
        SendMessage(s.header, HDM_GETORDERARRAY, order.size(), reinterpret_cast<LPARAM>(order.data()));
    return order;
}

// The top of a row in client coordinates. No range is checked: a row above the first one shown
// gets a position that lies under the header or is negative.
int RowTop(const State& s, int i)
{
    return HeaderHeight(s) + (i - s.top) * RowHeight(s);
}

// The number of whole rows that fit, without a partly shown one at the bottom. A client height of
// 200 with a header of 20 and rows of 18 gives 10. It is 0 when the window is lower than the
// header plus one row, so callers that step by a page raise it to 1.
int PerPage(HWND hwnd, const State& s)
{
    RECT client{};
    GetClientRect(hwnd, &client);
    return std::max(0, (client.bottom - HeaderHeight(s)) / RowHeight(s));
}

// The whole row: from the leftmost column's left to the rightmost column's right.
RECT RowBounds(const State& s, int i)
{
    const int y = RowTop(s, i);
    return RECT{-s.scrollX, y, TotalWidth(s) - s.scrollX, y + RowHeight(s)};
}

RECT CellRect(const State& s, int i, int column)
{
    const RECT span = ColumnSpan(s, column);
    const int y = RowTop(s, i);
    return RECT{span.left, y, span.right, y + RowHeight(s)};
}

int SmallImageWidth(const State& s)
{
    if (!s.images[LVSIL_SMALL]) return 0;
    int cx = 0, cy = 0;
    ImageList_GetIconSize(s.images[LVSIL_SMALL], &cx, &cy);
    return cx;
}

// The parts of column 0: its check box, its icon and its label.
struct Parts {
    RECT check, icon, label;
};

// Lays check box, icon and label side by side in the cell; painting, hit testing, label editing
// and item rectangles all share this result. Each part stops at the cell's right edge: in a 20
// pixel column with a check box and 16 pixel icons, the check takes 0..16, the icon 16..20, and
// the label is empty at 20.
Parts ColumnZeroParts(const State& s, int i)
{
    Parts p{};
    RECT cell = CellRect(s, i, 0);
    const int indent = 0;
    int x = cell.left + indent;
    const int checkW = (s.exStyle & LVS_EX_CHECKBOXES) ? kCheckWidth : 0;
    p.check = RECT{x, cell.top, std::min(x + checkW, static_cast<int>(cell.right)), cell.bottom};
    x = p.check.right;
    const int iconW = SmallImageWidth(s);
    p.icon = RECT{x, cell.top, std::min(x + iconW, static_cast<int>(cell.right)), cell.bottom};
    p.label = RECT{p.icon.right, cell.top, std::max(p.icon.right, cell.right), cell.bottom};
    return p;
}

// ---- notifications -----------------------------------------------------------------------------------
LRESULT SendListView(HWND hwnd, UINT code, int item, int sub = 0, UINT newState = 0, UINT oldState = 0,
                     UINT changed = 0, POINT at = {})
{
    // The row's param goes along when the control keeps the row, so a notice about a row must be
    // sent while that row is still in items. For -1 and for owner data lParam stays 0. The result
    // is the parent's answer, which some callers treat as a refusal.
    NMLISTVIEW nm{};
    nm.iItem = item;
    nm.iSubItem = sub;
    nm.uNewState = newState;
    nm.uOldState = oldState;
    nm.uChanged = changed;
    nm.ptAction = at;
    if (item >= 0)
        if (const auto s = States().Find(hwnd);
            s && !OwnerData(hwnd) && item < static_cast<int>(s->items.size()))
            nm.lParam = s->items[static_cast<size_t>(item)].param;
    return Notify(hwnd, nm.hdr, code);
}

// The text of a cell: the control's own, or what the parent answers to LVN_GETDISPINFO.
std::string CellText(HWND hwnd, const State& s, int i, int column)
{
    // An index out of range gives an empty text without asking the parent.
    if (!Valid(hwnd, s, i)) return {};
    if (!OwnerData(hwnd)) {
        const Item& item = s.items[static_cast<size_t>(i)];
        const bool callback =
            column < static_cast<int>(item.callback.size()) && item.callback[static_cast<size_t>(column)];
        if (!callback)
            return column < static_cast<int>(item.text.size()) ? item.text[static_cast<size_t>(column)]
                                                               : std::string();
    }
    // Reached for owner data and for cells marked as callbacks. The parent may fill this buffer or
    // point pszText at a string of its own, so the result is read through pszText. The text is
    // copied into the returned string before the buffer goes out of scope.
    char buffer[1024] = {};
    NMLVDISPINFO info{};
    info.item.mask = LVIF_TEXT;
    info.item.iItem = i;
    info.item.iSubItem = column;
    info.item.pszText = buffer;
    info.item.cchTextMax = sizeof buffer;
    if (!OwnerData(hwnd)) info.item.lParam = s.items[static_cast<size_t>(i)].param;
    Notify(hwnd, info.hdr, LVN_GETDISPINFO);
    // LPSTR_TEXTCALLBACK is a marker value and not the address of a string, so it must be ruled
    // out before the pointer is read.
    return info.item.pszText && info.item.pszText != LPSTR_TEXTCALLBACK ? std::string(info.item.pszText)
                                                                        : std::string();
}

// The image index of a row, asked of the parent for owner data and for rows stored with
// I_IMAGECALLBACK. If the parent does not answer, the zeroed record gives image 0. For kept rows
// the index must be valid.
int ItemImage(HWND hwnd, const State& s, int i)
{
    if (!OwnerData(hwnd)) {
        const int image = s.items[static_cast<size_t>(i)].image;
        if (image != I_IMAGECALLBACK) return image;
    }
    NMLVDISPINFO info{};
    info.item.mask = LVIF_IMAGE;
    info.item.iItem = i;
    Notify(hwnd, info.hdr, LVN_GETDISPINFO);
    return info.item.iImage;
}

// Changes an item's state; the parent may refuse at LVN_ITEMCHANGING. Answers whether it changed.
bool ChangeState(HWND hwnd, State& s, int i, UINT state, UINT mask)
{
    const UINT old = ItemState(hwnd, s, i);
    // Bits inside the mask come from state and the rest stay as they were. With selected and
    // focused set (3), state 0 and mask LVIS_SELECTED (2), the result is 1: still focused, no
    // longer selected. An unchanged result sends no notice.
    const UINT next = (old & ~mask) | (state & mask);
    if (next == old) return false;
    if (SendListView(hwnd, LVN_ITEMCHANGING, i, 0, next, old, LVIF_STATE)) return false;
    // One row has the focus at a time. The row that loses it is changed directly, without notices
    // of its own; this comes after the parent's chance to refuse, so a refusal leaves the old
    // focus alone.
    if ((next & LVIS_FOCUSED) && s.focus != i && Valid(hwnd, s, s.focus)) {
        const int previous = s.focus;
        StoreState(hwnd, s, previous, ItemState(hwnd, s, previous) & ~LVIS_FOCUSED);
        InvalidateRect(hwnd, nullptr, FALSE);
    }
    // The new state and s.focus are both in place before LVN_ITEMCHANGED goes out, so a handler
    // that queries the list sees the finished change.
    StoreState(hwnd, s, i, next);
    if (next & LVIS_FOCUSED)
        s.focus = i;
    else if (s.focus == i)
        s.focus = -1;
    InvalidateRect(hwnd, nullptr, FALSE);
    SendListView(hwnd, LVN_ITEMCHANGED, i, 0, next, old, LVIF_STATE);
    return true;
}

// Applies a state to one row, or to every row for -1. For a single row of an LVS_SINGLESEL list,
// the other selected rows are cleared before the new one is selected.
void SetState(HWND hwnd, State& s, int i, UINT state, UINT mask)
{
    if (i == -1) {
        if (OwnerData(hwnd)) {
            // Owner data: one notice for all (-1).
            if (!(state & mask)) {
                s.ownerStates.clear();
                s.focus = -1;
            } else {
                // The map's index operator makes a missing entry with state 0, so after this loop
                // each row of the list has an entry.
                for (int k = 0; k < s.ownerCount; ++k)
                    s.ownerStates[k] = (s.ownerStates[k] & ~mask) | (state & mask);
            }
            InvalidateRect(hwnd, nullptr, FALSE);
            SendListView(hwnd, LVN_ITEMCHANGED, -1, 0, state & mask, 0, LVIF_STATE);
            return;
        }
        // Kept rows go through ChangeState one by one, so the parent hears of each row that
        // changes and may refuse it.
        for (int k = 0; k < Count(hwnd, s); ++k)
            ChangeState(hwnd, s, k, state, mask);
        return;
    }
    if (!Valid(hwnd, s, i)) return;
    if ((state & mask & LVIS_SELECTED) && (StyleOf(hwnd) & LVS_SINGLESEL))
        for (int k = 0; k < Count(hwnd, s); ++k)
            if (k != i && (ItemState(hwnd, s, k) & LVIS_SELECTED)) ChangeState(hwnd, s, k, 0, LVIS_SELECTED);
    ChangeState(hwnd, s, i, state, mask);
}

// Makes row i the one selected and focused row. The others are cleared first, so handlers do not
// meet two selected rows on the way; rows that were not selected are skipped and cause no notices.
// An invalid i just clears the selection.
void SelectOnly(HWND hwnd, State& s, int i)
{
    for (int k = 0; k < Count(hwnd, s); ++k)
        if (k != i && (ItemState(hwnd, s, k) & LVIS_SELECTED)) ChangeState(hwnd, s, k, 0, LVIS_SELECTED);
    if (Valid(hwnd, s, i))
        ChangeState(hwnd, s, i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// ---- layout and scrolling ---------------------------------------------------------------------------
void UpdateScrollBars(HWND hwnd, State& s)
{
    // Sets both bars from the row count and the column widths. The vertical bar counts rows and
    // the horizontal one pixels.
    if (StyleOf(hwnd) & LVS_NOSCROLL) return;
    RECT client{};
    GetClientRect(hwnd, &client);
    const int count = Count(hwnd, s);
    const int page = PerPage(hwnd, s);
    // The range ends at count - 1 and not at the last scroll position, because a scroll bar takes
    // the page off its range: 100 rows with a page of 10 can scroll to 90, which is the limit
    // ScrollTo clamps to.
    SCROLLINFO v{
        sizeof v, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, count - 1), static_cast<UINT>(page), s.top,
        0};
    const bool needV = count > page;
    const bool needH = TotalWidth(s) > client.right;
    // The bar is shown or hidden just when its style bit disagrees, which avoids needless changes
    // to the client area.
    if (needV != ((StyleOf(hwnd) & WS_VSCROLL) != 0)) ShowScrollBar(hwnd, SB_VERT, needV);
    if (needV) SetScrollInfo(hwnd, SB_VERT, &v, TRUE);
    // Read again because showing or hiding the vertical bar changes the client width, which is the
    // page size of the horizontal bar.
    GetClientRect(hwnd, &client);
    SCROLLINFO h{sizeof h,
                 SIF_RANGE | SIF_PAGE | SIF_POS,
                 0,
                 std::max(0, TotalWidth(s) - 1),
                 static_cast<UINT>(client.right),
                 s.scrollX,
                 0};
    if (needH != ((StyleOf(hwnd) & WS_HSCROLL) != 0)) ShowScrollBar(hwnd, SB_HORZ, needH);
    if (needH) SetScrollInfo(hwnd, SB_HORZ, &h, TRUE);
}

// Places the header, brings its style into line with the list's, then updates the scroll bars and
// repaints. It runs after changes to size, style, font, columns or horizontal scroll. Before the
// header exists it does nothing.
void Layout(HWND hwnd, State& s)
{
    if (!s.header || s.layingOut) return;
    s.layingOut = true;
    RECT client{};
    GetClientRect(hwnd, &client);
    const bool report = (StyleOf(hwnd) & LVS_TYPEMASK) == LVS_REPORT;
    const bool shown = report && !(StyleOf(hwnd) & LVS_NOCOLUMNHEADER);
    // The area starts scrollX pixels left of the client, so the header moves sideways with the
    // cells; ColumnSpan depends on this offset. The header answers HDM_LAYOUT by filling wp with
    // its place.
    RECT area{-s.scrollX, 0, client.right, client.bottom};
    WINDOWPOS wp{};
    HDLAYOUT layout{&area, &wp};
    SendMessage(s.header, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout));
    SetWindowPos(s.header, nullptr, wp.x, wp.y, std::max(0, wp.cx), wp.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE | (shown ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    // Buttons in the headings only when a click may sort.
    const LONG_PTR hs = GetWindowLongPtr(s.header, GWL_STYLE);
    const LONG_PTR want = (StyleOf(hwnd) & LVS_NOSORTHEADER) ? (hs & ~HDS_BUTTONS) : (hs | HDS_BUTTONS);
    if (want != hs) SetWindowLongPtr(s.header, GWL_STYLE, want);
    const LONG_PTR drag =
        (s.exStyle & LVS_EX_HEADERDRAGDROP) ? (want | HDS_DRAGDROP) : (want & ~HDS_DRAGDROP);
    if (drag != want) SetWindowLongPtr(s.header, GWL_STYLE, drag);
    UpdateScrollBars(hwnd, s);
    s.layingOut = false;
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Moves the view to a first row and a pixel offset, both clamped to what can be shown. With 100
// rows and a page of 10, a request for 95 ends at 90; with fewer rows than a page the top is 0. An
// unchanged position causes no repaint.
void ScrollTo(HWND hwnd, State& s, int top, int x)
{
    const int count = Count(hwnd, s);
    top = std::clamp(top, 0, std::max(0, count - PerPage(hwnd, s)));
    RECT client{};
    GetClientRect(hwnd, &client);
    x = std::clamp(x, 0, std::max(0, TotalWidth(s) - static_cast<int>(client.right)));
    if (top == s.top && x == s.scrollX) return;
    const bool moved = x != s.scrollX;
    s.top = top;
    s.scrollX = x;
    // A sideways move must also move the header window, which Layout does from the scrollX stored
    // just above. A vertical move leaves the header where it is.
    if (moved) Layout(hwnd, s);
    UpdateScrollBars(hwnd, s);
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Scrolls by the least that brings the whole row into view. With top 10 and a page of 10, row 25
// gives a top of 16, so it becomes the last full row; row 4 becomes the first one.
void EnsureVisible(HWND hwnd, State& s, int i)
{
    if (!Valid(hwnd, s, i)) return;
    const int page = std::max(1, PerPage(hwnd, s));
    if (i < s.top)
        ScrollTo(hwnd, s, i, s.scrollX);
    else if (i >= s.top + page)
        ScrollTo(hwnd, s, i - page + 1, s.scrollX);
}

// ---- painting ------------------------------------------------------------------------------------------
struct CellColors {
    COLORREF text, back;
    // Taken from the item state after the custom-draw replies, so a handler that clears
    // CDIS_SELECTED gets its own colours in place of the highlight.
    bool selected;
};

// Draws one cell, background first and then text, in the font already selected into the device
// context. Column 0 also draws the check box and the icon; the row's focus rectangle is drawn with
// that column too.
void DrawCell(HWND hwnd, HDC dc, const State& s, int i, int column, const RECT& cell, const CellColors& c)
{
    const bool fullRow = (s.exStyle & LVS_EX_FULLROWSELECT) != 0;
    // A list without the keyboard focus shows its selection just with LVS_SHOWSELALWAYS, and then
    // in the button colours instead of the highlight pair.
    const bool showSel = c.selected && (s.hasFocus || (StyleOf(hwnd) & LVS_SHOWSELALWAYS));
    const COLORREF selBack = GetSysColor(s.hasFocus ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
    const COLORREF selText = GetSysColor(s.hasFocus ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT);
    RECT label = cell;
    if (column == 0) {
        const Parts p = ColumnZeroParts(s, i);
        // The whole cell gets the plain background first, because the highlight below covers the
        // label part alone; the check box and the icon stay unhighlighted.
        FillColor(dc, cell, c.back);
        // The state image index sits in bits 12 to 15 of the state: 1 is an empty box and 2 a
        // ticked one, so 0x2000 shifted down by 12 gives 2.
        if (s.exStyle & LVS_EX_CHECKBOXES)
            DrawCheckBox(dc, p.check, ((ItemState(hwnd, s, i) & LVIS_STATEIMAGEMASK) >> 12) == 2);
        if (s.images[LVSIL_SMALL] && WidthOf(p.icon) > 0) {
            int cx = 0, cy = 0;
            ImageList_GetIconSize(s.images[LVSIL_SMALL], &cx, &cy);
            ImageList_Draw(s.images[LVSIL_SMALL], ItemImage(hwnd, s, i), dc, p.icon.left,
                           p.icon.top + (HeightOf(p.icon) - cy) / 2, ILD_TRANSPARENT);
        }
        label = p.label;
    }
    // Without LVS_EX_FULLROWSELECT the highlight is confined to the label of column 0, though the
    // whole row counts as selected.
    const bool highlight = showSel && (fullRow || column == 0);
    FillColor(dc, label, highlight ? selBack : c.back);
    const std::string text = CellText(hwnd, s, i, column);
    // With a margin of 6, the text of column 0 starts 3 pixels in, since the icon or check box
    // already sets it apart, and other columns start 6 in. The right inset is 3 for both.
    RECT r{label.left + kCellMargin / 2 + (column == 0 ? 0 : kCellMargin / 2), label.top,
           label.right - kCellMargin / 2, label.bottom};
    const int justify =
        column < ColumnCount(s) ? s.columns[static_cast<size_t>(column)].fmt & LVCFMT_JUSTIFYMASK : 0;
    // DT_NOPREFIX keeps an ampersand in the data visible; without it the character would mark an
    // underlined letter.
    const UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS |
                        (justify == LVCFMT_RIGHT    ? DT_RIGHT
                         : justify == LVCFMT_CENTER ? DT_CENTER
                                                    : DT_LEFT);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, highlight ? selText : c.text);
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
    if (column == 0 && i == s.focus && s.hasFocus) {
        const RECT f = fullRow ? RowBounds(s, i) : label;
        DrawFocusRect(dc, &f);
    }
}

LRESULT CustomDraw(HWND hwnd, NMLVCUSTOMDRAW& cd)
{
    return Notify(hwnd, cd.nmcd.hdr, NM_CUSTOMDRAW);
}

// Draws the view in order: background, rows from the first one shown, grid lines, then the closing
// custom-draw stage. The reply to each stage decides which later notices are sent. The font that
// was selected on entry is put back on both ways out.
void Paint(HWND hwnd, HDC dc, State& s)
{
    RECT client{};
    GetClientRect(hwnd, &client);
    const COLORREF back = SysOr(s.bk, COLOR_WINDOW);
    FillColor(dc, client, back);
    const HFONT font = FontOr(s.font);
    const HGDIOBJ oldFont = SelectObject(dc, font);
    NMLVCUSTOMDRAW cd{};
    cd.nmcd.dwDrawStage = CDDS_PREPAINT;
    cd.nmcd.hdc = dc;
    cd.nmcd.rc = client;
    const LRESULT pre = CustomDraw(hwnd, cd);
    if (pre & CDRF_SKIPDEFAULT) {
        SelectObject(dc, oldFont);
        return;
    }
    const int count = Count(hwnd, s);
    // One past the last row to draw. PerPage counts whole rows, so one more is added for a row cut
    // off at the bottom: with top 5 and a page of 10, rows 5 to 15 are drawn if they exist.
    const int last = std::min(count, s.top + PerPage(hwnd, s) + 1);
    // Tells the owner which rows are about to be asked for, before the first LVN_GETDISPINFO of
    // this paint, so it can fetch them together. Both ends of the range are included, hence last -
    // 1.
    if (OwnerData(hwnd) && s.top < last) {
        NMLVCACHEHINT hint{};
        hint.iFrom = s.top;
        hint.iTo = last - 1;
        Notify(hwnd, hint.hdr, LVN_ODCACHEHINT);
    }
    const std::vector<int> order = Order(s);
    // Rows and cells wholly outside the clip (the update region when painting) draw nothing.
    RECT box{};
    const bool clipped = GetClipBox(dc, &box) != ERROR;
    // Both rectangles leave out their right and bottom edges, so ones that merely touch do not
    // count as overlapping. If the clip box cannot be had, everything is drawn.
    auto visible = [&](const RECT& r) {
        return !clipped ||
               (r.left < box.right && box.left < r.right && r.top < box.bottom && box.top < r.bottom);
    };
    const COLORREF textColor = SysOr(s.text, COLOR_WINDOWTEXT);
    // An unset or transparent text background falls back to the list's background, because the
    // cells are filled with a solid colour.
    const COLORREF textBack = s.textBk == CLR_DEFAULT || s.textBk == CLR_NONE ? back : s.textBk;
    for (int i = s.top; i < last; ++i) {
        const UINT state = ItemState(hwnd, s, i);
        // Cleared for each row, so nothing a handler wrote for the previous row carries over.
        cd = NMLVCUSTOMDRAW{};
        cd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
        cd.nmcd.hdc = dc;
        cd.nmcd.rc = RowBounds(s, i);
        if (!visible(cd.nmcd.rc)) continue;
        cd.nmcd.dwItemSpec = static_cast<DWORD_PTR>(i);
        cd.nmcd.uItemState = ((state & LVIS_SELECTED) ? CDIS_SELECTED : 0) |
                             (i == s.focus && s.hasFocus ? CDIS_FOCUS : 0) | (i == s.hot ? CDIS_HOT : 0);
        if (!OwnerData(hwnd)) cd.nmcd.lItemlParam = s.items[static_cast<size_t>(i)].param;
        cd.clrText = textColor;
        cd.clrTextBk = textBack;
        // The previous row may have left another font selected, by a handler or by a cell. Each
        // row starts again from the list's font before the handler is called.
        SelectObject(dc, font);
        LRESULT itemReply = CDRF_DODEFAULT;
        if (pre & CDRF_NOTIFYITEMDRAW) itemReply = CustomDraw(hwnd, cd);
        if (itemReply & CDRF_SKIPDEFAULT) continue;
        // With CDRF_NEWFONT the handler's font stays selected for the row.
        const HGDIOBJ rowFont = (itemReply & CDRF_NEWFONT) ? GetCurrentObject(dc, OBJ_FONT) : font;
        // The record as the handler left it. Each cell starts from this copy, so row colours reach
        // all cells while a change made for one cell does not leak into the next.
        const NMLVCUSTOMDRAW item = cd;
        for (const int column : order) {
            CellColors colors{item.clrText, item.clrTextBk, (item.nmcd.uItemState & CDIS_SELECTED) != 0};
            const RECT cell = CellRect(s, i, column);
            if (!visible(cell)) continue;
            SelectObject(dc, rowFont);
            // The handler asked to be called for each cell. It may change the colours, the
            // selected flag and the font, or skip the cell altogether.
            if (itemReply & CDRF_NOTIFYSUBITEMDRAW) {
                cd = item;
                cd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
                cd.nmcd.rc = cell;
                cd.iSubItem = column;
                const LRESULT subReply = CustomDraw(hwnd, cd);
                if (subReply & CDRF_SKIPDEFAULT) continue;
                colors = CellColors{cd.clrText, cd.clrTextBk, (cd.nmcd.uItemState & CDIS_SELECTED) != 0};
                if (colors.back == CLR_DEFAULT || colors.back == CLR_NONE) colors.back = back;
                if (colors.text == CLR_DEFAULT) colors.text = textColor;
                // The row's font is put back unless the handler says it chose one. The next cell
                // selects rowFont again, so a cell font lasts for that cell alone.
                if (!(subReply & CDRF_NEWFONT)) SelectObject(dc, rowFont);
                DrawCell(hwnd, dc, s, i, column, cell, colors);
                if (subReply & CDRF_NOTIFYPOSTPAINT) {
                    cd.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT | CDDS_SUBITEM;
                    CustomDraw(hwnd, cd);
                }
                continue;
            }
            if (colors.back == CLR_DEFAULT || colors.back == CLR_NONE) colors.back = back;
            DrawCell(hwnd, dc, s, i, column, cell, colors);
        }
        // The row's copy is sent once more, with its stage changed, after all its cells are drawn;
        // whatever the handler draws now lies on top of them.
        if (itemReply & CDRF_NOTIFYPOSTPAINT) {
            cd = item;
            cd.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT;
            CustomDraw(hwnd, cd);
        }
    }
    if (s.exStyle & LVS_EX_GRIDLINES) {
        const int top = HeaderHeight(s), rh = RowHeight(s);
        // A line takes the last pixel row of each list row and goes on down the empty space below
        // the last item. With a header of 20 and rows of 18, the lines are at 37, 55, 73 and so
        // on.
        for (int y = top + rh - 1; y < client.bottom; y += rh)
            FillSys(dc,
                    RECT{0, y, std::min(static_cast<int>(client.right), TotalWidth(s) - s.scrollX), y + 1},
                    COLOR_BTNFACE);
        for (const int column : order) {
            const RECT span = ColumnSpan(s, column);
            FillSys(dc, RECT{span.right - 1, top, span.right, client.bottom}, COLOR_BTNFACE);
        }
    }
    // Rows may have left another font selected; the last stage begins with the list's own.
    SelectObject(dc, font);
    if (pre & CDRF_NOTIFYPOSTPAINT) {
        cd = NMLVCUSTOMDRAW{};
        cd.nmcd.dwDrawStage = CDDS_POSTPAINT;
        cd.nmcd.hdc = dc;
        cd.nmcd.rc = client;
        CustomDraw(hwnd, cd);
    }
    SelectObject(dc, oldFont);
}

// ---- hit tests
// ---------------------------------------------------------------------------------------------
int SubItemHit(HWND hwnd, const State& s, LVHITTESTINFO& info, bool subItems)
{
    // Finds the row and column at info.pt and answers the row, or -1. Points outside the rows area
    // return early with flags that can combine, such as above and to the left. With subItems
    // false, a point past column 0 counts as a hit just with LVS_EX_FULLROWSELECT.
    info.flags = 0;
    info.iItem = -1;
    info.iSubItem = 0;
    RECT client{};
    GetClientRect(hwnd, &client);
    const POINT pt = info.pt;
    if (pt.y < HeaderHeight(s)) info.flags |= LVHT_ABOVE;
    if (pt.y >= client.bottom) info.flags |= LVHT_BELOW;
    if (pt.x < 0) info.flags |= LVHT_TOLEFT;
    if (pt.x >= client.right) info.flags |= LVHT_TORIGHT;
    if (info.flags) return -1;
    // The distance below the header in whole rows, added to the first row shown: with a header of
    // 20, rows of 18 and top 5, y = 60 gives 5 + 40 / 18 = 7. The earlier return for points above
    // the header keeps the distance from being negative.
    const int row = s.top + (pt.y - HeaderHeight(s)) / RowHeight(s);
    if (row >= Count(hwnd, s)) {
        info.flags = LVHT_NOWHERE;
        return -1;
    }
    int column = -1;
    for (int c = 0; c < ColumnCount(s); ++c) {
        const RECT span = ColumnSpan(s, c);
        // The right edge is left out, so a point on a border belongs to the column on its right
        // and a column of width 0 cannot be hit.
        if (pt.x >= span.left && pt.x < span.right) column = c;
    }
    if (column < 0) {
        info.flags = LVHT_NOWHERE;
        return -1;
    }
    if (column == 0) {
        const Parts p = ColumnZeroParts(s, row);
        info.flags = PtInRect(&p.check, pt)  ? LVHT_ONITEMSTATEICON
                     : PtInRect(&p.icon, pt) ? LVHT_ONITEMICON
                                             : LVHT_ONITEMLABEL;
    } else if (subItems || (s.exStyle & LVS_EX_FULLROWSELECT)) {
        info.flags = LVHT_ONITEMLABEL;
    } else {
        info.flags = LVHT_NOWHERE;
        return -1;
    }
    info.iItem = row;
    info.iSubItem = column;
    return row;
}

// ---- label editing
// --------------------------------------------------------------------------------------------
void EndEdit(HWND hwnd, State& s, bool keep)
{
    // Closes the label editor, if one is open, and stores its text when keep is set and the parent
    // answers nonzero. With owner data the parent is told but nothing is stored here.
    const HWND edit = s.edit;
    if (!edit) return;
    const int item = s.editItem;
    // Cleared before the notice and before the window goes, since both can lead back here, for
    // example through the edit's loss of focus. A nested call then finds no editor and returns.
    s.edit = nullptr;
    s.editItem = -1;
    // Read now because the text goes with the window. A cancelled edit sends a null pszText, which
    // is how the parent tells it from an accepted one.
    std::string text = WindowTextOf(edit);
    NMLVDISPINFO info{};
    info.item.mask = LVIF_TEXT;
    info.item.iItem = item;
    info.item.pszText = keep ? text.data() : nullptr;
    info.item.cchTextMax = static_cast<int>(text.size());
    const LRESULT accepted = Notify(hwnd, info.hdr, LVN_ENDLABELEDIT);
    DestroyWindow(edit);
    if (keep && accepted && Valid(hwnd, s, item) && !OwnerData(hwnd)) {
        Item& it = s.items[static_cast<size_t>(item)];
        // A row inserted without a text has an empty vector, so column 0 needs a place first.
        if (it.text.empty()) it.text.resize(1);
        it.text[0] = text;
    }
    InvalidateRect(hwnd, nullptr, FALSE);
}

HWND BeginEdit(HWND hwnd, State& s, int i)
{
    // An edit already open is committed before another begins, so there is one editor at a time.
    // The row is checked after this, because the parent's answer to the finished edit may have
    // changed the list.
    EndEdit(hwnd, s, true);
    if (!Valid(hwnd, s, i)) return nullptr;
    std::string text = CellText(hwnd, s, i, 0);
    NMLVDISPINFO info{};
    info.item.mask = LVIF_TEXT;
    info.item.iItem = i;
    info.item.pszText = text.data();
    info.item.cchTextMax = static_cast<int>(text.size());
    if (Notify(hwnd, info.hdr, LVN_BEGINLABELEDIT)) return nullptr; // the parent refused
    // Scrolling must come before the label rectangle is taken, because that rectangle depends on
    // the first row shown.
    EnsureVisible(hwnd, s, i);
    const RECT label = ColumnZeroParts(s, i).label;
    // The editor covers the label part of column 0 and is at least 40 pixels wide, so a narrow
    // column still leaves room to type.
    s.edit = CreateWindowEx(0, WC_EDIT, text.c_str(), WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL,
                            label.left, label.top, std::max(40, WidthOf(label)), HeightOf(label), hwnd,
                            nullptr, nullptr, nullptr);
    if (!s.edit) return nullptr;
    s.editItem = i;
    SendMessage(s.edit, WM_SETFONT, reinterpret_cast<WPARAM>(s.font), FALSE);
    SendMessage(s.edit, EM_SETSEL, 0, -1);
    SetFocus(s.edit);
    return s.edit;
}

// ---- input
// -------------------------------------------------------------------------------------------------
void ToggleCheck(HWND hwnd, State& s, int i)
{
    // Image 2 becomes 1, and 1 or no state image becomes 2. The change goes through SetState, so
    // the parent is told and may refuse it.
    const UINT image = (ItemState(hwnd, s, i) & LVIS_STATEIMAGEMASK) >> 12;
    SetState(hwnd, s, i, INDEXTOSTATEIMAGEMASK(image == 2 ? 1 : 2), LVIS_STATEIMAGEMASK);
}

// Handles a press of either button: ends an open edit, takes the focus, then changes the selection
// according to the row hit, the modifier keys and the button. A press on a row is remembered as a
// possible click or drag until the button comes up.
void ButtonDown(HWND hwnd, State& s, POINT pt, bool right)
{
    if (s.edit) EndEdit(hwnd, s, true);
    SetFocus(hwnd);
    LVHITTESTINFO info{pt, 0, -1, 0};
    const int i = SubItemHit(hwnd, s, info, false);
    const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0, shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    const bool multi = !(StyleOf(hwnd) & LVS_SINGLESEL);
    // Nothing hit: the selection is cleared unless ctrl is held. The press is not recorded, so no
    // drag can start here, and the release finds no row either and still sends NM_CLICK.
    if (i < 0) {
        if (!ctrl) SetState(hwnd, s, -1, 0, LVIS_SELECTED);
        return;
    }
    // A press on the check box toggles it and leaves the selection alone. It returns before
    // pressed is set, so releasing over the row sends no NM_CLICK and no drag begins.
    if (!right && (info.flags & LVHT_ONITEMSTATEICON) && (s.exStyle & LVS_EX_CHECKBOXES)) {
        ToggleCheck(hwnd, s, i);
        return;
    }
    if (right) {
        // A right press on a selected row keeps the whole selection, so a context menu can act on
        // several rows; on an unselected row it selects that row alone.
        if (!(ItemState(hwnd, s, i) & LVIS_SELECTED)) SelectOnly(hwnd, s, i);
    } else if (ctrl && multi) {
        SetState(hwnd, s, i, (ItemState(hwnd, s, i) ^ LVIS_SELECTED) | LVIS_FOCUSED,
                 LVIS_SELECTED | LVIS_FOCUSED);
        s.mark = i;
    } else if (shift && multi && s.mark >= 0) {
        // The range runs between the mark and the pressed row in either direction: with the mark
        // at 5 and a press on 2, rows 2 to 5 are selected and the others cleared. The focus moves
        // to the pressed row while the mark stays.
        const int a = std::min(s.mark, i), b = std::max(s.mark, i);
        for (int k = 0; k < Count(hwnd, s); ++k)
            SetState(hwnd, s, k, k >= a && k <= b ? LVIS_SELECTED : 0, LVIS_SELECTED);
        SetState(hwnd, s, i, LVIS_FOCUSED, LVIS_FOCUSED);
    } else {
        SelectOnly(hwnd, s, i);
        s.mark = i;
    }
    s.pressed = true;
    s.pressAt = pt;
    s.pressItem = i;
    s.pressSub = info.iSubItem;
    // With the capture held, the release and the moves that make a drag arrive here even when the
    // pointer leaves the window.
    SetCapture(hwnd);
}

// Sends a mouse notice with the modifier keys held at this moment. The item is -1 when the pointer
// was over no row.
void SendActivate(HWND hwnd, UINT code, int item, int sub, POINT at)
{
    NMITEMACTIVATE nm{};
    nm.iItem = item;
    nm.iSubItem = sub;
    nm.ptAction = at;
    nm.uKeyFlags = KeyFlagsNow();
    Notify(hwnd, nm.hdr, code);
}

// Tells the parent first, then moves the focus, toggles, activates or starts an edit. The row
// count is read after that notice, because its handler may have changed the list. A movement key
// selects the one row it lands on.
void KeyDown(HWND hwnd, State& s, WPARAM vk)
{
    NMLVKEYDOWN nm{};
    nm.wVKey = static_cast<WORD>(vk);
    Notify(hwnd, nm.hdr, LVN_KEYDOWN);
    const int count = Count(hwnd, s);
    if (count == 0) return;
    // A page key moves one row less than a page, so a row from the old view stays in sight; with
    // 10 whole rows the step is 9, and it is at least 1.
    const int page = std::max(1, PerPage(hwnd, s) - 1);
    int next = s.focus;
    switch (vk) {
    case VK_UP: next = std::max(0, s.focus - 1); break;
    case VK_DOWN: next = std::min(count - 1, s.focus + 1); break;
    case VK_HOME: next = 0; break;
    case VK_END: next = count - 1; break;
    case VK_PRIOR: next = std::max(0, s.focus - page); break;
    // A focus of -1 counts as row 0 here, so the first page down does not lose a row from its
    // step.
    case VK_NEXT: next = std::min(count - 1, std::max(0, s.focus) + page); break;
    case VK_SPACE:
        if ((s.exStyle & LVS_EX_CHECKBOXES) && Valid(hwnd, s, s.focus)) ToggleCheck(hwnd, s, s.focus);
        return;
    case VK_RETURN: {
        NMHDR hdr{};
        Notify(hwnd, hdr, NM_RETURN);
        return;
    }
    case VK_F2:
        if ((StyleOf(hwnd) & LVS_EDITLABELS) && Valid(hwnd, s, s.focus)) BeginEdit(hwnd, s, s.focus);
        return;
    default: return;
    }
    if (next < 0) next = 0;
    SelectOnly(hwnd, s, next);
    s.mark = next;
    EnsureVisible(hwnd, s, next);
}

// A line step is one row and a page step is the whole rows in view. ScrollTo clamps the position
// that comes back.
void VScroll(HWND hwnd, State& s, int code)
{
    const int page = std::max(1, PerPage(hwnd, s));
    ScrollTo(hwnd, s, ScrollRequest(hwnd, SB_VERT, code, s.top, 1, page, Count(hwnd, s)), s.scrollX);
}

void HScroll(HWND hwnd, State& s, int code)
{
    RECT client{};
    GetClientRect(hwnd, &client);
    ScrollTo(hwnd, s, s.top,
             ScrollRequest(hwnd, SB_HORZ, code, s.scrollX, kLineScroll, client.right, TotalWidth(s)));
}

// The tip of the cell under the pointer: the parent's LVN_GETINFOTIP text.
std::string InfoTip(HWND hwnd, State& s)
{
    // The tip follows tipItem and tipSub as TrackTip last set them; over no row, or over a row
    // that has since gone, it is empty.
    if (!Valid(hwnd, s, s.tipItem)) return {};
    std::string text = CellText(hwnd, s, s.tipItem, s.tipSub);
    // The buffer starts with the cell's own text, so a parent that leaves the notice alone gets
    // that text as the tip. A handler changes the tip by writing into this buffer; a replaced
    // pszText pointer is not read back.
    std::vector<char> buffer(1024, '\0');
    CopyOut(text, buffer.data(), static_cast<int>(buffer.size()));
    NMLVGETINFOTIP tip{};
    tip.pszText = buffer.data();
    tip.cchTextMax = static_cast<int>(buffer.size());
    tip.iItem = s.tipItem;
    tip.iSubItem = s.tipSub;
    tip.dwFlags = text.empty() ? 0 : LVGIT_UNFOLDED;
    if (!OwnerData(hwnd)) tip.lParam = s.items[static_cast<size_t>(s.tipItem)].param;
    Notify(hwnd, tip.hdr, LVN_GETINFOTIP);
    // Ends the text within the buffer even if the handler filled it to the last byte.
    buffer.back() = '\0';
    return std::string(buffer.data());
}

// Follows the pointer from cell to cell. Moving to another cell, or off the rows, closes the open
// tip, so the next one asks for fresh text. The mouse message reaches the tooltip just when a tip
// style is on and a row is under the pointer.
void TrackTip(HWND hwnd, State& s, POINT pt, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!s.tooltip) return;
    LVHITTESTINFO info{pt, 0, -1, 0};
    SubItemHit(hwnd, s, info, true);
    if (info.iItem != s.tipItem || info.iSubItem != s.tipSub) {
        s.tipItem = info.iItem;
        s.tipSub = info.iSubItem;
        SendMessage(s.tooltip, TTM_POP, 0, 0);
    }
    if (!(s.exStyle & (LVS_EX_INFOTIP | LVS_EX_LABELTIP)) || s.tipItem < 0) return;
    MSG m{hwnd, message, wParam, lParam, 0, {}};
    SendMessage(s.tooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
}

// ---- messages
// -------------------------------------------------------------------------------------------------
LRESULT InsertItem(HWND hwnd, State& s, const LVITEM* item)
{
    // Adds a row and answers its index, or -1 for a null record, for owner data, or for a record
    // that names a column other than 0. Texts of other columns are set afterwards through SetItem.
    if (!item || OwnerData(hwnd) || item->iSubItem != 0) return -1;
    // An index past the end appends: with 4 rows, 100 becomes 4.
    const int at = std::clamp(item->iItem, 0, static_cast<int>(s.items.size()));
    Item it;
    if (item->mask & LVIF_TEXT) {
        it.text.push_back(TextIn(item->pszText));
        it.callback.push_back(item->pszText == LPSTR_TEXTCALLBACK);
    }
    if (item->mask & LVIF_IMAGE) it.image = item->iImage;
    if (item->mask & LVIF_PARAM) it.param = item->lParam;
    if (item->mask & LVIF_INDENT) it.indent = item->iIndent;
    if (item->mask & LVIF_STATE) it.state = item->state & item->stateMask;
    // State image 1 is the empty box. A row whose state already names a state image keeps it.
    if ((s.exStyle & LVS_EX_CHECKBOXES) && !(it.state & LVIS_STATEIMAGEMASK))
        it.state |= INDEXTOSTATEIMAGEMASK(1);
    s.items.insert(s.items.begin() + at, std::move(it));
    // Rows from the insertion point on have moved down by one, so the focus and the mark follow
    // theirs: a focus of 3 with an insertion at 3 becomes 4. A value of -1 stays, because at is
    // not negative.
    if (s.focus >= at) ++s.focus;
    if (s.mark >= at) ++s.mark;
    SendListView(hwnd, LVN_INSERTITEM, at);
    UpdateScrollBars(hwnd, s);
    InvalidateRect(hwnd, nullptr, FALSE);
    return at;
}

// Removes one kept row; owner data and bad indices answer false. An edit open on the row is
// cancelled first, so its text cannot be stored into the row that takes its index.
bool DeleteItem(HWND hwnd, State& s, int i, bool notify)
{
    if (!Valid(hwnd, s, i) || OwnerData(hwnd)) return false;
    if (s.editItem == i) EndEdit(hwnd, s, false);
    // Sent before the row is erased, so the parent still gets its lParam and can release what that
    // refers to.
    if (notify) SendListView(hwnd, LVN_DELETEITEM, i);
    s.items.erase(s.items.begin() + i);
    if (s.focus == i)
        s.focus = -1;
    else if (s.focus > i)
        --s.focus;
    if (s.mark >= static_cast<int>(s.items.size())) s.mark = -1;
    // Fewer rows may leave the first row too far down. With 20 rows, a page of 10 and top 10,
    // deleting one brings top to 9, so the page stays filled.
    s.top = std::clamp(s.top, 0, std::max(0, Count(hwnd, s) - PerPage(hwnd, s)));
    UpdateScrollBars(hwnd, s);
    InvalidateRect(hwnd, nullptr, FALSE);
    return true;
}

// Empties the list in either mode and resets the focus, the mark and the vertical scroll position.
// For kept rows the notices go out while the rows still exist, so each one can carry its param.
void DeleteAll(HWND hwnd, State& s)
{
    EndEdit(hwnd, s, false);
    if (OwnerData(hwnd)) {
        s.ownerCount = 0;
        s.ownerStates.clear();
    } else if (!s.items.empty()) {
        // A parent answering TRUE to LVN_DELETEALLITEMS does without the notice per item.
        const bool each = !SendListView(hwnd, LVN_DELETEALLITEMS, -1);
        if (each)
            for (int i = 0; i < static_cast<int>(s.items.size()); ++i)
                SendListView(hwnd, LVN_DELETEITEM, i);
        s.items.clear();
    }
    s.focus = s.mark = -1;
    s.top = 0;
    UpdateScrollBars(hwnd, s);
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Changes the fields named in the mask. With owner data only the state is kept here, so other
// fields are passed over and the call still succeeds.
bool SetItem(HWND hwnd, State& s, const LVITEM* item)
{
    if (!item || !Valid(hwnd, s, item->iItem)) return false;
    if (item->mask & LVIF_STATE) SetState(hwnd, s, item->iItem, item->state, item->stateMask);
    if (OwnerData(hwnd)) return true;
    // Taken after SetState, whose notices run parent code: an insertion there may move the
    // vector's storage and would leave an earlier reference dangling.
    Item& it = s.items[static_cast<size_t>(item->iItem)];
    if (item->mask & LVIF_TEXT) {
        const size_t column = static_cast<size_t>(std::max(0, item->iSubItem));
        // A row grows to the highest column set so far: setting column 3 on a row with one text
        // makes four, the two between being empty.
        if (it.text.size() <= column) it.text.resize(column + 1);
        if (it.callback.size() <= column) it.callback.resize(column + 1);
        it.text[column] = TextIn(item->pszText);
        it.callback[column] = item->pszText == LPSTR_TEXTCALLBACK;
    }
    if (item->iSubItem == 0) {
        if (item->mask & LVIF_IMAGE) it.image = item->iImage;
        if (item->mask & LVIF_PARAM) it.param = item->lParam;
        if (item->mask & LVIF_INDENT) it.indent = item->iIndent;
    }
    InvalidateRect(hwnd, nullptr, FALSE);
    return true;
}

// Fills the fields named in the mask. Text goes through CellText, so a callback cell asks the
// parent; for owner data the image is asked for as well.
bool GetItem(HWND hwnd, const State& s, LVITEM* item)
{
    if (!item || !Valid(hwnd, s, item->iItem)) return false;
    const int i = item->iItem;
    if (item->mask & LVIF_STATE) item->state = ItemState(hwnd, s, i) & item->stateMask;
    if (item->mask & LVIF_TEXT)
        CopyOut(CellText(hwnd, s, i, item->iSubItem), item->pszText, item->cchTextMax);
    if (OwnerData(hwnd)) {
        if (item->mask & LVIF_IMAGE) item->iImage = ItemImage(hwnd, s, i);
        return true;
    }
    const Item& it = s.items[static_cast<size_t>(i)];
    if (item->mask & LVIF_IMAGE) item->iImage = it.image;
    if (item->mask & LVIF_PARAM) item->lParam = it.param;
    if (item->mask & LVIF_INDENT) item->iIndent = it.indent;
    return true;
}

// The heading fields a column record gives (justification, width, text, order).
HDITEM HeadingOf(const LVCOLUMN& col)
{
    // Carries over just the fields the mask names. The heading text is not copied: pszText still
    // points at the caller's string, so the result must be used while that record is alive.
    HDITEM hd{};
    if (col.mask & LVCF_FMT) {
        const int justify = col.fmt & LVCFMT_JUSTIFYMASK;
        hd.mask |= HDI_FORMAT;
        hd.fmt = HDF_STRING | (justify == LVCFMT_RIGHT    ? HDF_RIGHT
                               : justify == LVCFMT_CENTER ? HDF_CENTER
                                                          : HDF_LEFT);
    }
    if (col.mask & LVCF_WIDTH) {
        hd.mask |= HDI_WIDTH;
        hd.cxy = col.cx;
    }
    if (col.mask & LVCF_TEXT) {
        hd.mask |= HDI_TEXT;
        hd.pszText = col.pszText;
    }
    if (col.mask & LVCF_ORDER) {
        hd.mask |= HDI_ORDER;
        hd.iOrder = col.iOrder;
    }
    return hd;
}

// Adds the column to the header and to s.columns at the same index, clamped to the present count,
// and answers that index. The format and width are always sent, so a record without them gives a
// left-aligned column of width 0.
int InsertColumn(HWND hwnd, State& s, int at, const LVCOLUMN* col)
{
    if (!col) return -1;
    at = std::clamp(at, 0, ColumnCount(s));
    HDITEM hd = HeadingOf(*col);
    if (!(hd.mask & HDI_FORMAT)) hd.fmt = HDF_STRING | HDF_LEFT;
    hd.mask |= HDI_FORMAT | HDI_WIDTH; // a column without a width starts at 0
    SendMessage(s.header, HDM_INSERTITEM, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&hd));
    Column c;
    c.fmt = (col->mask & LVCF_FMT) ? col->fmt : LVCFMT_LEFT;
    c.subItem = (col->mask & LVCF_SUBITEM) ? col->iSubItem : at;
    c.image = (col->mask & LVCF_IMAGE) ? col->iImage : 0;
    s.columns.insert(s.columns.begin() + at, c);
    if (at > 0)
        for (Item& it : s.items) {
            // Texts and flags from the new index on move one place right: a row holding a, b, c
            // with a column inserted at 1 becomes a, empty, b, c. A row with no text at that index
            // needs no change, because a missing cell reads as empty.
            if (static_cast<int>(it.text.size()) > at) it.text.insert(it.text.begin() + at, std::string());
            if (static_cast<int>(it.callback.size()) > at)
                it.callback.insert(it.callback.begin() + at, false);
        }
    Layout(hwnd, s);
    return at;
}

// Joins the two records of a column: width, heading text and order come from the header, the rest
// from s.columns. Heading text passes through a buffer of 260 bytes.
bool GetColumn(const State& s, int i, LVCOLUMN* col)
{
    if (!col || i < 0 || i >= ColumnCount(s)) return false;
    char text[260] = {};
    HDITEM hd{};
    hd.mask = HDI_WIDTH | HDI_ORDER | HDI_TEXT;
    hd.pszText = text;
    hd.cchTextMax = sizeof text;
    SendMessage(s.header, HDM_GETITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&hd));
    const Column& c = s.columns[static_cast<size_t>(i)];
    if (col->mask & LVCF_FMT) col->fmt = c.fmt;
    if (col->mask & LVCF_WIDTH) col->cx = hd.cxy;
    if (col->mask & LVCF_TEXT) CopyOut(text, col->pszText, col->cchTextMax);
    if (col->mask & LVCF_SUBITEM) col->iSubItem = c.subItem;
    if (col->mask & LVCF_IMAGE) col->iImage = c.image;
    if (col->mask & LVCF_ORDER) col->iOrder = hd.iOrder;
    return true;
}

// Fields the header knows go there and the others stay in s.columns. If the mask names none of the
// header's fields, the header gets no message.
bool SetColumn(HWND hwnd, State& s, int i, const LVCOLUMN* col)
{
    if (!col || i < 0 || i >= ColumnCount(s)) return false;
    Column& c = s.columns[static_cast<size_t>(i)];
    if (col->mask & LVCF_FMT) c.fmt = col->fmt;
    const HDITEM hd = HeadingOf(*col);
    if (col->mask & LVCF_SUBITEM) c.subItem = col->iSubItem;
    if (col->mask & LVCF_IMAGE) c.image = col->iImage;
    if (hd.mask) SendMessage(s.header, HDM_SETITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&hd));
    Layout(hwnd, s);
    return true;
}

int ColumnWidth(const State& s, int i)
{
    const RECT span = ColumnSpan(s, i);
    return WidthOf(span);
}

// Sets a width in pixels, or measures one for the two LVSCW_ values. Measuring reads the cell of
// every row, so with owner data or callback cells the parent is asked once per row.
bool SetColumnWidth(HWND hwnd, State& s, int i, int cx)
{
    if (i < 0 || i >= ColumnCount(s)) return false;
    if (cx == LVSCW_AUTOSIZE || cx == LVSCW_AUTOSIZE_USEHEADER) {
        int widest = 0;
        for (int k = 0; k < Count(hwnd, s); ++k)
            widest = std::max(widest, TextWidthOf(s.font, CellText(hwnd, s, k, i)));
        // Room for the margins, and in column 0 for what stands before the label. A widest text of
        // 80 with check boxes and 16 pixel icons gives 80 + 12 + 16 + 16 = 124.
        widest += kCellMargin * 2;
        if (i == 0) widest += ((s.exStyle & LVS_EX_CHECKBOXES) ? kCheckWidth : 0) + SmallImageWidth(s);
        if (cx == LVSCW_AUTOSIZE_USEHEADER) {
            char text[260] = {};
            HDITEM hd{};
            hd.mask = HDI_TEXT;
            hd.pszText = text;
            hd.cchTextMax = sizeof text;
            SendMessage(s.header, HDM_GETITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&hd));
            widest = std::max(widest, TextWidthOf(s.font, text) + 12);
            // The last column in the display order fills what is left of the client area.
            const std::vector<int> order = Order(s);
            if (!order.empty() && order.back() == i) {
                RECT client{};
                GetClientRect(hwnd, &client);
                // The left edge without scrolling is taken off the client width. With a client of
                // 400 and the column starting at 250, it becomes at least 150 wide.
                widest =
                    std::max(widest, static_cast<int>(client.right - (ColumnSpan(s, i).left + s.scrollX)));
            }
        }
        cx = widest;
    }
    HDITEM hd{};
    hd.mask = HDI_WIDTH;
    hd.cxy = std::max(0, cx);
    SendMessage(s.header, HDM_SETITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&hd));
    Layout(hwnd, s);
    return true;
}

// Removes a column from the header, from s.columns and from each row, so indices keep matching.
// The index must be valid; the message handler checks it before calling.
void DeleteColumn(HWND hwnd, State& s, int i)
{
    SendMessage(s.header, HDM_DELETEITEM, static_cast<WPARAM>(i), 0);
    s.columns.erase(s.columns.begin() + i);
    for (Item& it : s.items) {
        if (static_cast<int>(it.text.size()) > i) it.text.erase(it.text.begin() + i);
        if (static_cast<int>(it.callback.size()) > i) it.callback.erase(it.callback.begin() + i);
    }
    Layout(hwnd, s);
}

// Gives a part of a cell in client coordinates, whether or not the row is in view. For columns
// after 0 each code gives the whole cell, except LVIR_ICON, which gives an empty rectangle at its
// left edge because those columns draw no icon.
bool ItemRect(HWND hwnd, const State& s, int i, int sub, int code, RECT* out)
{
    if (!out || !Valid(hwnd, s, i)) return false;
    if (sub > 0) {
        if (sub >= ColumnCount(s)) return false;
        RECT cell = CellRect(s, i, sub);
        if (code == LVIR_ICON) cell.right = cell.left;
        *out = cell;
        return true;
    }
    const Parts p = ColumnZeroParts(s, i);
    switch (code) {
    case LVIR_BOUNDS: *out = RowBounds(s, i); return true;
    case LVIR_ICON: *out = p.icon; return true;
    case LVIR_LABEL: *out = p.label; return true;
    // From the icon to the end of the label, which leaves the check box out.
    case LVIR_SELECTBOUNDS: *out = RECT{p.icon.left, p.icon.top, p.label.right, p.label.bottom}; return true;
    default: return false;
    }
}

// The next row after start that has every state asked for, or -1. A start of -1 begins at row 0,
// and passing back each answer as the next start walks through all matches.
int NextItem(HWND hwnd, const State& s, int start, UINT flags)
{
    const int count = Count(hwnd, s);
    if (flags & LVNI_ABOVE) return start > 0 ? start - 1 : -1;
    if (flags & LVNI_BELOW) return start + 1 < count ? start + 1 : -1;
    const UINT want = flags & (LVNI_SELECTED | LVNI_FOCUSED);
    for (int i = std::max(0, start + 1); i < count; ++i) {
        const UINT state = ItemState(hwnd, s, i);
        if (((want & LVNI_SELECTED) && !(state & LVIS_SELECTED)) ||
            ((want & LVNI_FOCUSED) && !(state & LVIS_FOCUSED)))
            continue;
        return i;
    }
    return -1;
}

// Searches from the row after start, so -1 begins at row 0. The count n limits the search to one
// visit per row; with LVFI_WRAP, 5 rows and start 2, the order is 3, 4, 0, 1, 2.
int FindItem(HWND hwnd, const State& s, int start, const LVFINDINFO* find)
{
    if (!find) return -1;
    const int count = Count(hwnd, s);
    for (int n = 0, i = start + 1; n < count; ++n, ++i) {
        if (i >= count) {
            if (!(find->flags & LVFI_WRAP)) return -1;
            i = 0;
        }
        if (find->flags & LVFI_PARAM) {
            if (!OwnerData(hwnd) && s.items[static_cast<size_t>(i)].param == find->lParam) return i;
            continue;
        }
        if (!(find->flags & (LVFI_STRING | LVFI_PARTIAL)) || !find->psz) continue;
        const std::string text = CellText(hwnd, s, i, 0);
        const size_t n2 = std::strlen(find->psz);
        // Both comparisons ignore case. The partial one looks at just the first n2 characters, so
        // "ab" finds "Abacus".
        if ((find->flags & LVFI_PARTIAL) ? strncasecmp(text.c_str(), find->psz, n2) == 0
                                         : strcasecmp(text.c_str(), find->psz) == 0)
            return i;
    }
    return -1;
}

LRESULT HeaderNotice(HWND hwnd, State& s, WPARAM wParam, NMHDR* hdr)
{
    // The list's parent hears its header's notices first and may refuse a change.
    const LRESULT answer = SendMessage(GetParent(hwnd), WM_NOTIFY, wParam, reinterpret_cast<LPARAM>(hdr));
    // Read as NMHEADER, but its fields are used just in the cases of notices that carry that
    // larger record.
    const auto* nm = reinterpret_cast<const NMHEADER*>(hdr);
    switch (hdr->code) {
    // Column widths or order have changed, so the scroll range and the cells must follow. When the
    // change comes from Layout itself, the layingOut flag makes this call return at once.
    case HDN_ITEMCHANGED:
    case HDN_TRACK:
    case HDN_ENDDRAG: Layout(hwnd, s); break;
    // A heading click concerns no row, so the item is -1 and the column goes in the sub-item
    // field.
    case HDN_ITEMCLICK: SendListView(hwnd, LVN_COLUMNCLICK, -1, nm->iItem); break;
    case HDN_DIVIDERDBLCLICK:
        if (!answer) SetColumnWidth(hwnd, s, nm->iItem, LVSCW_AUTOSIZE_USEHEADER);
        break;
    default: break;
    }
    return answer;
}

// The window procedure: finds the window's state and passes each message to the functions above.
// Messages not listed go to DefWindowProc.
LRESULT CALLBACK ListViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Handled before the state is looked up, so nothing after Forget asks for the state of this
    // window again.
    if (message == WM_NCDESTROY) {
        States().Forget(hwnd);
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    const auto state = States().Get(hwnd);
    State& s = *state;
    // Meaningful for mouse messages that carry client coordinates. For other messages it is just
    // the bits of lParam and must not be used.
    const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
    case WM_CREATE: {
        // Created without WS_VISIBLE; Layout shows or hides it according to the list's style.
        s.header = CreateWindowEx(0, WC_HEADER, "", WS_CHILD | HDS_HORZ | HDS_BUTTONS | HDS_FULLDRAG, 0, 0, 0,
                                  0, hwnd, nullptr, nullptr, nullptr);
        s.tooltip = CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, "", WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                   0, 0, 0, 0, hwnd, nullptr, nullptr, nullptr);
        if (s.tooltip) {
            // The whole list is a single tool whose text is a callback. The tooltip therefore asks
            // through TTN_GETDISPINFO when a tip is due, and the answer is made for the cell
            // TrackTip recorded.
            TOOLINFO ti{sizeof ti,
                        TTF_IDISHWND | TTF_TRANSPARENT,
                        hwnd,
                        reinterpret_cast<UINT_PTR>(hwnd),
                        {},
                        nullptr,
                        LPSTR_TEXTCALLBACK,
                        0,
                        nullptr};
            SendMessage(s.tooltip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti));
        }
        Layout(hwnd, s);
        return 0;
    }
    case WM_DESTROY:
        // The tooltip is a popup and not a child window, so it is destroyed here by hand. This
        // applies equally to one set through LVM_SETTOOLTIPS.
        if (s.tooltip) DestroyWindow(s.tooltip);
        s.tooltip = nullptr;
        return 0;
    case WM_SIZE: Layout(hwnd, s); return 0;
    case WM_STYLECHANGED:
        if (static_cast<int>(wParam) == GWL_STYLE) Layout(hwnd, s);
        return 0;
    case WM_PAINT:
    case WM_PRINTCLIENT: PaintInto(hwnd, wParam, [&](HDC dc) { Paint(hwnd, dc, s); }); return 0;
    // Paint fills the whole client area itself; erasing first would make it flicker.
    case WM_ERASEBKGND: return 1;
    case WM_SETFONT:
        s.font = reinterpret_cast<HFONT>(wParam);
        s.lineHeight = 0;
        if (s.header) SendMessage(s.header, WM_SETFONT, wParam, lParam);
        Layout(hwnd, s);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s.font);
    // Inside a dialog this brings arrow keys and characters to the list; otherwise the dialog
    // would use the arrows to move between controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: FocusNotice(hwnd, message, s.hasFocus); return 0;
    case WM_LBUTTONDOWN: ButtonDown(hwnd, s, pt, false); return 0;
    case WM_RBUTTONDOWN: ButtonDown(hwnd, s, pt, true); return 0;
    case WM_MOUSEMOVE:
        TrackTip(hwnd, s, pt, message, wParam, lParam);
        if (s.pressed && s.pressItem >= 0 && DraggedFar(s.pressAt, pt)) {
            // The press is ended and the capture released before the parent hears of the drag, so
            // it can take the capture itself. The release that follows no longer counts as a click
            // on the row.
            s.pressed = false;
            if (GetCapture() == hwnd) ReleaseCapture();
            SendListView(hwnd, LVN_BEGINDRAG, s.pressItem, 0, 0, 0, 0, s.pressAt);
        }
        return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
        // Saved first, because the flag is cleared here and releasing the capture clears it too.
        const bool wasPressed = s.pressed;
        s.pressed = false;
        if (GetCapture() == hwnd) ReleaseCapture();
        LVHITTESTINFO info{pt, 0, -1, 0};
        SubItemHit(hwnd, s, info, true);
        if (message == WM_LBUTTONUP) {
            // A click on a row needs a press that did not become a drag. A release over no row is
            // reported as well, with item -1.
            if (wasPressed || info.iItem < 0) SendActivate(hwnd, NM_CLICK, info.iItem, info.iSubItem, pt);
            return 0;
        }
        NMITEMACTIVATE nm{};
        nm.iItem = info.iItem;
        nm.iSubItem = info.iSubItem;
        nm.ptAction = pt;
        // A nonzero answer means the parent dealt with the click. Otherwise a context menu message
        // follows, whose position is in screen coordinates.
        if (!Notify(hwnd, nm.hdr, NM_RCLICK)) {
            POINT screen = pt;
            ClientToScreen(hwnd, &screen);
            SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(screen.x, screen.y));
        }
        return 0;
    }
    case WM_LBUTTONDBLCLK: {
        LVHITTESTINFO info{pt, 0, -1, 0};
        SubItemHit(hwnd, s, info, true);
        SendActivate(hwnd, NM_DBLCLK, info.iItem, info.iSubItem, pt);
        // NM_DBLCLK goes out over empty space too, but activation needs a row.
        if (info.iItem >= 0) SendActivate(hwnd, LVN_ITEMACTIVATE, info.iItem, info.iSubItem, pt);
        return 0;
    }
    case WM_CAPTURECHANGED: s.pressed = false; return 0;
    case WM_MOUSEWHEEL: {
        // One wheel notch is 120 and moves three rows. Turning away from the user gives a positive
        // delta, so 120 becomes -3 and the list goes up.
        const int lines = -static_cast<SHORT>(HIWORD(wParam)) / 120 * 3;
        ScrollTo(hwnd, s, s.top + lines, s.scrollX);
        return 0;
    }
    case WM_KEYDOWN: KeyDown(hwnd, s, wParam); return 0;
    case WM_VSCROLL: VScroll(hwnd, s, LOWORD(wParam)); return 0;
    case WM_HSCROLL: HScroll(hwnd, s, LOWORD(wParam)); return 0;
    case WM_QXLABELEDITDONE: EndEdit(hwnd, s, wParam != 0); return 0;
    case WM_COMMAND:
        // Posted and not handled at once, because the edit is still in the middle of its own focus
        // message and EndEdit destroys it. EndEdit clears s.edit first, so a focus loss caused by
        // that destruction does not pass this test.
        if (s.edit && reinterpret_cast<HWND>(lParam) == s.edit && HIWORD(wParam) == EN_KILLFOCUS)
            PostMessage(hwnd, WM_QXLABELEDITDONE, 1, 0);
        return 0;
    case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        if (!hdr) return 0;
        if (hdr->hwndFrom == s.header) return HeaderNotice(hwnd, s, wParam, hdr);
        if (hdr->hwndFrom == s.tooltip && hdr->code == TTN_GETDISPINFO) {
            auto* info = reinterpret_cast<NMTTDISPINFO*>(hdr);
            // Copied into the notice's own buffer, because the string InfoTip returns is gone once
            // this case ends, while the tooltip reads the text afterwards.
            CopyOut(InfoTip(hwnd, s), info->szText, sizeof info->szText);
            info->lpszText = info->szText;
            return 0;
        }
        return 0;
    }

    case LVM_GETITEMCOUNT: return Count(hwnd, s);
    case LVM_SETITEMCOUNT: {
        // For kept rows the count is just a hint to reserve room; no rows are made.
        if (!OwnerData(hwnd)) {
            s.items.reserve(static_cast<size_t>(std::max<WPARAM>(wParam, 0)));
            return TRUE;
        }
        s.ownerCount = std::max(0, static_cast<int>(wParam));
        // States of rows past the new end go, so rows added there later do not come back selected.
        for (auto it = s.ownerStates.begin(); it != s.ownerStates.end();)
            it = it->first >= s.ownerCount ? s.ownerStates.erase(it) : std::next(it);
        if (s.focus >= s.ownerCount) s.focus = -1;
        if (s.mark >= s.ownerCount) s.mark = -1;
        s.top = std::clamp(s.top, 0, std::max(0, s.ownerCount - PerPage(hwnd, s)));
        UpdateScrollBars(hwnd, s);
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    }
    case LVM_INSERTITEMA: return InsertItem(hwnd, s, reinterpret_cast<const LVITEM*>(lParam));
    case LVM_DELETEITEM: return DeleteItem(hwnd, s, static_cast<int>(wParam), true);
    case LVM_DELETEALLITEMS: DeleteAll(hwnd, s); return TRUE;
    case LVM_GETITEMA: return GetItem(hwnd, s, reinterpret_cast<LVITEM*>(lParam));
    case LVM_SETITEMA: return SetItem(hwnd, s, reinterpret_cast<const LVITEM*>(lParam));
    case LVM_GETITEMTEXTA: {
        auto* item = reinterpret_cast<LVITEM*>(lParam);
        if (!item) return 0;
        return CopyOut(CellText(hwnd, s, static_cast<int>(wParam), item->iSubItem), item->pszText,
                       item->cchTextMax);
    }
    case LVM_SETITEMTEXTA: {
        const auto* item = reinterpret_cast<const LVITEM*>(lParam);
        if (!item) return FALSE;
        // The message gives the row in wParam and promises just the text fields of the record. The
        // copy sets the row and narrows the mask, so other fields the caller left unset are not
        // applied.
        LVITEM copy = *item;
        copy.iItem = static_cast<int>(wParam);
        copy.mask = LVIF_TEXT;
        return SetItem(hwnd, s, &copy);
    }
    case LVM_SETITEMSTATE: {
        const auto* item = reinterpret_cast<const LVITEM*>(lParam);
        if (!item) return FALSE;
        SetState(hwnd, s, static_cast<int>(wParam), item->state, item->stateMask);
        return TRUE;
    }
    case LVM_GETITEMSTATE: return ItemState(hwnd, s, static_cast<int>(wParam)) & static_cast<UINT>(lParam);
    case LVM_GETNEXTITEM: return NextItem(hwnd, s, static_cast<int>(wParam), LOWORD(lParam));
    case LVM_GETSELECTEDCOUNT: {
        int n = 0;
        for (int i = 0; i < Count(hwnd, s); ++i)
            n += (ItemState(hwnd, s, i) & LVIS_SELECTED) ? 1 : 0;
        return n;
    }
    case LVM_FINDITEMA:
        return FindItem(hwnd, s, static_cast<int>(wParam), reinterpret_cast<const LVFINDINFO*>(lParam));
    case LVM_GETSTRINGWIDTHA: return TextWidthOf(s.font, TextIn(reinterpret_cast<LPCSTR>(lParam)));
    case LVM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        // The caller passes the wanted part in the rectangle's left field. It is handed over by
        // value, so writing the result into the same rectangle does no harm.
        return r && ItemRect(hwnd, s, static_cast<int>(wParam), 0, r->left, r);
    }
    case LVM_GETSUBITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        // Here the top field carries the column and the left field the part.
        return r && ItemRect(hwnd, s, static_cast<int>(wParam), r->top, r->left, r);
    }
    case LVM_HITTEST: {
        auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
        return info ? SubItemHit(hwnd, s, *info, false) : -1;
    }
    case LVM_SUBITEMHITTEST: {
        auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
        return info ? SubItemHit(hwnd, s, *info, true) : -1;
    }
    case LVM_ENSUREVISIBLE: EnsureVisible(hwnd, s, static_cast<int>(wParam)); return TRUE;
    case LVM_SCROLL: {
        // Report view scrolls whole rows: any part of a row counts as the row.
        const int dy = static_cast<int>(lParam), rh = RowHeight(s);
        // Rounds away from zero: with rows of 18, a dy of 20 gives 2 rows, 36 gives 2 and -5 gives
        // -1.
        const int lines = dy / rh + (dy % rh > 0 ? 1 : dy % rh < 0 ? -1 : 0);
        ScrollTo(hwnd, s, s.top + lines, s.scrollX + static_cast<int>(wParam));
        return TRUE;
    }
    case LVM_REDRAWITEMS:
    case LVM_UPDATE: InvalidateRect(hwnd, nullptr, FALSE); return TRUE;
    case LVM_GETTOPINDEX: return s.top;
    case LVM_GETCOUNTPERPAGE: return PerPage(hwnd, s);
    case LVM_GETORIGIN: {
        if (lParam) *reinterpret_cast<POINT*>(lParam) = POINT{s.scrollX, 0};
        return FALSE; // report view has no origin
    }
    case LVM_GETVIEWRECT: {
        if (!lParam) return FALSE;
        *reinterpret_cast<RECT*>(lParam) =
            RECT{-s.scrollX, 0, TotalWidth(s) - s.scrollX, HeaderHeight(s) + Count(hwnd, s) * RowHeight(s)};
        return TRUE;
    }
    case LVM_APPROXIMATEVIEWRECT: {
        // A negative low word, such as -1, asks for the size with the rows there are now.
        const int n = static_cast<int>(static_cast<short>(LOWORD(wParam))) < 0 ? Count(hwnd, s)
                                                                               : static_cast<int>(wParam);
        const int w = TotalWidth(s);
        const int h = HeaderHeight(s) + n * RowHeight(s);
        return MAKELONG(static_cast<WORD>(w), static_cast<WORD>(h));
    }
    case LVM_INSERTCOLUMNA:
        return InsertColumn(hwnd, s, static_cast<int>(wParam), reinterpret_cast<const LVCOLUMN*>(lParam));
    case LVM_DELETECOLUMN:
        if (static_cast<int>(wParam) < 0 || static_cast<int>(wParam) >= ColumnCount(s)) return FALSE;
        DeleteColumn(hwnd, s, static_cast<int>(wParam));
        return TRUE;
    case LVM_GETCOLUMNA: return GetColumn(s, static_cast<int>(wParam), reinterpret_cast<LVCOLUMN*>(lParam));
    case LVM_SETCOLUMNA:
        return SetColumn(hwnd, s, static_cast<int>(wParam), reinterpret_cast<const LVCOLUMN*>(lParam));
    case LVM_GETCOLUMNWIDTH: return ColumnWidth(s, static_cast<int>(wParam));
    case LVM_SETCOLUMNWIDTH:
        // The low word is read as signed, so the negative LVSCW_ values arrive intact.
        return SetColumnWidth(hwnd, s, static_cast<int>(wParam), static_cast<short>(LOWORD(lParam)));
    case LVM_GETHEADER: return reinterpret_cast<LRESULT>(s.header);
    case LVM_SETCOLUMNORDERARRAY: {
        const LRESULT ok = SendMessage(s.header, HDM_SETORDERARRAY, wParam, lParam);
        Layout(hwnd, s);
        return ok;
    }
    case LVM_GETCOLUMNORDERARRAY: return SendMessage(s.header, HDM_GETORDERARRAY, wParam, lParam);
    case LVM_GETBKCOLOR: return static_cast<LRESULT>(SysOr(s.bk, COLOR_WINDOW));
    case LVM_SETBKCOLOR:
        s.bk = static_cast<COLORREF>(lParam);
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    case LVM_GETTEXTCOLOR: return static_cast<LRESULT>(SysOr(s.text, COLOR_WINDOWTEXT));
    case LVM_SETTEXTCOLOR:
        s.text = static_cast<COLORREF>(lParam);
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    case LVM_GETTEXTBKCOLOR:
        return static_cast<LRESULT>(s.textBk == CLR_DEFAULT ? SysOr(s.bk, COLOR_WINDOW) : s.textBk);
    case LVM_SETTEXTBKCOLOR:
        s.textBk = static_cast<COLORREF>(lParam);
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    case LVM_GETIMAGELIST: return wParam < 3 ? reinterpret_cast<LRESULT>(s.images[wParam]) : 0;
    case LVM_SETIMAGELIST: {
        if (wParam >= 3) return 0;
        const HIMAGELIST previous = s.images[wParam];
        s.images[wParam] = reinterpret_cast<HIMAGELIST>(lParam);
        // Small images can change the row height and the space before the label, and with them the
        // scroll range.
        Layout(hwnd, s);
        return reinterpret_cast<LRESULT>(previous);
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return s.exStyle;
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        const DWORD previous = s.exStyle;
        // A mask of 0 means every bit is replaced. Otherwise bits outside the mask stay: styles
        // 0x21 with mask 0x20 and value 0 become 0x01.
        const DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFFu;
        s.exStyle = (s.exStyle & ~mask) | (static_cast<DWORD>(lParam) & mask);
        // When check boxes are switched on, kept rows without a state image get the empty box.
        // Rows that already have one keep it.
        if ((s.exStyle & LVS_EX_CHECKBOXES) && !(previous & LVS_EX_CHECKBOXES))
            for (Item& it : s.items)
                if (!(it.state & LVIS_STATEIMAGEMASK)) it.state |= INDEXTOSTATEIMAGEMASK(1);
        Layout(hwnd, s);
        return previous;
    }
    case LVM_GETSELECTIONMARK: return s.mark;
    case LVM_SETSELECTIONMARK: {
        const int previous = s.mark;
        s.mark = static_cast<int>(lParam);
        return previous;
    }
    case LVM_GETHOTITEM: return s.hot;
    case LVM_SETHOTITEM: {
        const int previous = s.hot;
        s.hot = static_cast<int>(wParam);
        InvalidateRect(hwnd, nullptr, FALSE);
        return previous;
    }
    case LVM_GETTOOLTIPS: return reinterpret_cast<LRESULT>(s.tooltip);
    case LVM_SETTOOLTIPS: {
        const HWND previous = s.tooltip;
        s.tooltip = reinterpret_cast<HWND>(wParam);
        return reinterpret_cast<LRESULT>(previous);
    }
    case LVM_EDITLABELA:
        // A negative index cancels the open edit without storing its text.
        if (static_cast<int>(wParam) < 0) {
            EndEdit(hwnd, s, false);
            return 0;
        }
        return reinterpret_cast<LRESULT>(BeginEdit(hwnd, s, static_cast<int>(wParam)));
    case LVM_GETEDITCONTROL: return reinterpret_cast<LRESULT>(s.edit);
    case LVM_CREATEDRAGIMAGE: {
        // The item's icon and label; lParam receives where the image's top left lies.
        const int i = static_cast<int>(wParam);
        if (!Valid(hwnd, s, i)) return 0;
        const Parts p = ColumnZeroParts(s, i);
        const std::string text = CellText(hwnd, s, i, 0);
        // The icon's width, the text and the 6 pixel margin. The text starts 3 pixels after the
        // icon, as it does when DrawCell draws it, so the image lines up with the row it was taken
        // from.
        const int width = p.icon.right - p.icon.left + TextWidthOf(s.font, text) + kCellMargin;
        if (lParam) *reinterpret_cast<POINT*>(lParam) = POINT{p.icon.left, p.icon.top};
        return reinterpret_cast<LRESULT>(LabelDragImage(s.images[LVSIL_SMALL], ItemImage(hwnd, s, i), s.font,
                                                        text, p.icon.right - p.icon.left + kCellMargin / 2,
                                                        SIZE{width, RowHeight(s)}, SysOr(s.bk, COLOR_WINDOW),
                                                        SysOr(s.text, COLOR_WINDOWTEXT)));
    }
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

} // namespace lv

void RegisterListViewClass()
{
    // CS_DBLCLKS is what makes the window receive WM_LBUTTONDBLCLK; without it the second press
    // would arrive as an ordinary one, and NM_DBLCLK and LVN_ITEMACTIVATE would not be sent.
    RegisterClassOnce(WC_LISTVIEW, &lv::ListViewProc, CS_DBLCLKS);
}

} // namespace qxcc
