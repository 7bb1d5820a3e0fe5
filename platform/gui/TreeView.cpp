// The tree view ("SysTreeView32"): items under items, each with text (bold with TVIS_BOLD), images
// and a check box with TVS_CHECKBOXES. Expanding and selecting ask the parent first
// (TVN_ITEMEXPANDING, TVN_SELCHANGING) and tell it after, with the action that caused the change.
// Handles are numbers the tree looks up, so a handle of a deleted item is refused, never followed.
// It paints into its own surface or into a DC it is given (WM_PRINTCLIENT, WM_PAINT with a DC).
#include <functional>
#include <vector>

#include "platform/gui/CommonControls_p.h"

namespace qxcc {
namespace tv {

// Side of the expand button in pixels. It is odd so that the plus and minus have a middle pixel;
// TVM_SETINDENT also uses it as a lower limit.
constexpr int kButtonSize = 9;
// Width kept for a check box or state image, whatever size the images have.
constexpr int kStateWidth = 16;

// One item. State::nodes owns it, while parent and children are plain pointers into that map, so a
// node must leave its parent's list before it is erased.
struct Node {
    // The number handed out as the item's handle; the hidden root keeps 0.
    uintptr_t id = 0;
    Node* parent = nullptr; // the hidden root for top-level items
    std::vector<Node*> children;
    std::string text;
    bool textCallback = false;
    int image = 0, selectedImage = 0;
    int cChildren = 0; // announced children (I_CHILDRENCALLBACK and 1 show a button before any exist)
    LPARAM param = 0;
    // TVIS_ bits, with the state image index held from bit 12 up.
    UINT state = 0;
};

// State of one tree window. The root is not in nodes, so the item count leaves it out. The caret,
// drop and pressNode pointers refer to nodes owned here and must be cleared or moved when their
// item is deleted.
struct State {
    std::unordered_map<uintptr_t, std::unique_ptr<Node>> nodes;
    Node root;
    // Starts at 1, so a null handle names no item, and only grows, so the handle of a deleted item
    // does not come to mean a newer one.
    uintptr_t nextId = 1;
    Node* caret = nullptr;
    Node* drop = nullptr;
    // Counted in rows, not pixels. It has to be clamped again whenever the number of rows or the
    // page size changes.
    int top = 0; // index of the first visible row in the walk
    int indent = 19;
    int itemHeight = 0; // 0: from the font
    HIMAGELIST normal = nullptr, stateImages = nullptr;
    COLORREF bk = CLR_DEFAULT, text = CLR_DEFAULT, line = CLR_DEFAULT;
    HFONT font = nullptr;
    // Owned here, unlike font: made on first need, deleted when the font changes or the window
    // goes.
    HFONT bold = nullptr; // made from font for TVIS_BOLD items
    HWND tooltip = nullptr;
    bool hasFocus = false;
    bool pressed = false;
    POINT pressAt{};
    Node* pressNode = nullptr;
};

TStates<State>& States()
{
    // Left undestroyed, so it outlasts windows that close during process exit.
    static auto* s = new TStates<State>;
    return *s;
}

// A null node gives a null handle, and so does the hidden root, whose id is 0.
HTREEITEM Handle(const Node* n)
{
    return n ? reinterpret_cast<HTREEITEM>(n->id) : nullptr;
}

// Looks the number up in the map and does not dereference it, so a stale handle gives null. The
// special TVI_ values are not items; callers that accept them test for them first.
Node* Find(State& s, HTREEITEM h)
{
    const auto it = s.nodes.find(reinterpret_cast<uintptr_t>(h));
    return it == s.nodes.end() ? nullptr : it->second.get();
}

bool Expanded(const Node* n)
{
    return (n->state & TVIS_EXPANDED) != 0;
}

// Any nonzero announcement counts, including I_CHILDRENCALLBACK, so a branch can be opened before
// its items exist and filled by the parent while it expands.
bool HasChildren(const Node* n)
{
    return !n->children.empty() || n->cChildren != 0;
}

// Top-level items are level 0: the hidden root is the one node without a parent, and the walk
// stops there.
int Level(const Node* n)
{
    int level = 0;
    for (const Node* p = n->parent; p && p->parent; p = p->parent)
        ++level;
    return level;
}

// The rows shown, top to bottom: every item whose ancestors are all expanded.
std::vector<Node*> Visible(State& s)
{
    // Built anew on each call. The pointers hold only until the tree changes, so take a fresh list
    // after anything that may insert, delete or expand.
    std::vector<Node*> out;
    std::function<void(Node*)> walk = [&](Node* n) {
        for (Node* c : n->children) {
            out.push_back(c);
            if (Expanded(c)) walk(c);
        }
    };
    walk(&s.root);
    return out;
}

// Gives -1 for an item inside a collapsed branch, as it has no row.
int IndexOf(const std::vector<Node*>& rows, const Node* n)
{
    const auto it = std::find(rows.begin(), rows.end(), n);
    return it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
}

// A height set by the program wins. Otherwise the taller of text and image counts: a 13 pixel line
// gives 16, and with 16 pixel images 17 is used.
int ItemHeight(const State& s)
{
    if (s.itemHeight > 0) return s.itemHeight;
    int h = LineHeightOf(s.font) + 3;
    if (s.normal) {
        int cx = 0, cy = 0;
        ImageList_GetIconSize(s.normal, &cx, &cy);
        h = std::max(h, cy + 1);
    }
    return h;
}

// Counts whole rows only: 100 pixels at 17 each give 5. Painting adds the partly visible row
// itself.
int PerPage(HWND hwnd, const State& s)
{
    RECT client{};
    GetClientRect(hwnd, &client);
    return std::max(0, client.bottom / ItemHeight(s));
}

// The bold font is copied from the current one when the first bold item needs it, then kept.
// Measuring and painting both come here, so a bold label gets its true width.
HFONT FontFor(State& s, const Node* n)
{
    if (!(n->state & TVIS_BOLD)) return FontOr(s.font);
    if (!s.bold) {
        LOGFONT lf{};
        GetObject(FontOr(s.font), sizeof lf, &lf);
        lf.lfWeight = FW_BOLD;
        s.bold = CreateFontIndirect(&lf);
    }
    return s.bold;
}

// Callback text is not stored: each layout, paint or sort step asks the parent again. The parent
// may fill the buffer or point pszText at its own string; a null or the callback marker counts as
// empty.
std::string TextOf(HWND hwnd, const Node* n)
{
    if (!n->textCallback) return n->text;
    char buffer[1024] = {};
    NMTVDISPINFO info{};
    info.item.mask = TVIF_TEXT;
    info.item.hItem = Handle(n);
    info.item.pszText = buffer;
    info.item.cchTextMax = sizeof buffer;
    info.item.lParam = n->param;
    info.item.state = n->state;
    Notify(hwnd, info.hdr, TVN_GETDISPINFO);
    return info.item.pszText && info.item.pszText != LPSTR_TEXTCALLBACK ? std::string(info.item.pszText) : std::string();
}

// Where the parts of a row lie (client coordinates).
struct Parts {
    // From left to right, button, state icon, icon and label meet edge to edge; a part that is
    // absent has no width. The row spans the whole client area.
    RECT row, button, stateIcon, icon, label;
};

// The one place where row geometry is worked out; painting, hit testing and drag images share it
// and so agree. The index must be the item's place in the Visible list; rows above the top get a
// negative y.
Parts PartsOf(HWND hwnd, State& s, const Node* n, int rowIndex)
{
    RECT client{};
    GetClientRect(hwnd, &client);
    const int h = ItemHeight(s);
    const int y = (rowIndex - s.top) * h;
    const DWORD style = StyleOf(hwnd);
    // With lines or buttons at the root, everything moves one indent right. At an indent of 19 a
    // top-level item then has its button from 0 to 19 and its child's lies from 19 to 38; without
    // the shift a top-level button has no width.
    const int rootShift = (style & TVS_LINESATROOT) && (style & (TVS_HASLINES | TVS_HASBUTTONS)) ? 1 : 0;
    int x = (Level(n) + rootShift) * s.indent;
    Parts p{};
    p.row = RECT{0, y, client.right, y + h};
    p.button = x >= s.indent ? RECT{x - s.indent, y, x, y + h} : RECT{x, y, x, y + h};
    const int stateW = s.stateImages || (style & TVS_CHECKBOXES) ? kStateWidth : 0;
    p.stateIcon = RECT{x, y, x + stateW, y + h};
    x += stateW;
    int iconW = 0;
    if (s.normal) {
        int cx = 0, cy = 0;
        ImageList_GetIconSize(s.normal, &cx, &cy);
        // Three pixels keep the label off the image.
        iconW = cx + 3;
    }
    p.icon = RECT{x, y, x + iconW, y + h};
    x += iconW;
    // Two spare pixels on each side of the text; PaintRow starts the text 2 pixels in.
    p.label = RECT{x, y, x + TextWidthOf(FontFor(s, n), TextOf(hwnd, n)) + 4, y + h};
    return p;
}

// A null node gives an empty item with no mask bits. Text is left out, so notices do not trigger a
// callback request.
TVITEM Describe(const Node* n)
{
    TVITEM item{};
    if (!n) return item;
    item.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN;
    item.hItem = Handle(n);
    item.state = n->state;
    item.stateMask = 0xFFFFu;
    item.lParam = n->param;
    item.iImage = n->image;
    item.iSelectedImage = n->selectedImage;
    item.cChildren = HasChildren(n) ? 1 : 0;
    return item;
}

// Answers what the parent answered; for the asking codes nonzero means refused. Either node may be
// null where a notice concerns only one item.
LRESULT SendTree(HWND hwnd, UINT code, UINT action, const Node* oldNode, const Node* newNode, POINT at = {})
{
    NMTREEVIEW nm{};
    nm.action = action;
    nm.itemOld = Describe(oldNode);
    nm.itemNew = Describe(newNode);
    nm.ptDrag = at;
    return Notify(hwnd, nm.hdr, code);
}

void UpdateScrollBar(HWND hwnd, State& s)
{
    const int rows = static_cast<int>(Visible(s).size());
    const int page = PerPage(hwnd, s);
    // With 10 rows and a page of 4 the largest top is 6. Clamping comes before anything reads top,
    // as deleting or collapsing may have left it past the end.
    s.top = std::clamp(s.top, 0, std::max(0, rows - page));
    const bool need = rows > page;
    // Toggling the bar changes the client size, and WM_SIZE leads back here through Changed.
    // Acting only on a difference ends that circle.
    if (need != ((StyleOf(hwnd) & WS_VSCROLL) != 0)) ShowScrollBar(hwnd, SB_VERT, need);
    if (!need) return;
    // The range ends at rows - 1 because the system takes the page off itself: 9 - 4 + 1 gives 6,
    // the same limit as the clamp above.
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, rows - 1, static_cast<UINT>(page), s.top, 0};
    SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
}

// Call after anything that alters the rows or their height: it corrects top and the scroll bar
// before the repaint uses them.
void Changed(HWND hwnd, State& s)
{
    UpdateScrollBar(hwnd, s);
    InvalidateRect(hwnd, nullptr, FALSE);
}

void ScrollTo(HWND hwnd, State& s, int top)
{
    const int rows = static_cast<int>(Visible(s).size());
    top = std::clamp(top, 0, std::max(0, rows - PerPage(hwnd, s)));
    // At either end a further scroll request costs no repaint.
    if (top == s.top) return;
    s.top = top;
    Changed(hwnd, s);
}

// Expands the ancestors and scrolls the item into view.
void EnsureVisible(HWND hwnd, State& s, Node* n)
{
    // Ancestors open without asking or telling the parent. The hidden root is left out, since it
    // has no parent of its own.
    for (Node* p = n->parent; p && p->parent; p = p->parent)
        p->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
    const std::vector<Node*> rows = Visible(s);
    const int i = IndexOf(rows, n);
    const int page = std::max(1, PerPage(hwnd, s));
    // Scrolls as little as possible. With top 0 and a page of 5, row 7 sets top to 3, so rows 3 to
    // 7 show; a row already in view leaves top as it is.
    if (i < s.top)
        s.top = i;
    else if (i >= s.top + page)
        s.top = i - page + 1;
    Changed(hwnd, s);
}

// Moves the caret; a null node clears it. True means the caret is now at n, also when it was there
// before, and false means the parent refused and nothing changed.
bool Select(HWND hwnd, State& s, Node* n, UINT action)
{
    if (n == s.caret) {
        if (n) EnsureVisible(hwnd, s, n);
        return true;
    }
    Node* old = s.caret;
    if (SendTree(hwnd, TVN_SELCHANGING, action, old, n)) return false; // the parent refused
    if (old && s.nodes.count(old->id)) old->state &= ~TVIS_SELECTED;
    s.caret = n;
    if (n) {
        // The selected bit and the caret move together here; other code must not set the bit
        // alone.
        n->state |= TVIS_SELECTED;
        EnsureVisible(hwnd, s, n);
    }
    InvalidateRect(hwnd, nullptr, FALSE);
    SendTree(hwnd, TVN_SELCHANGED, action, old, n);
    return true;
}

// An item counts as containing itself, which callers that mean strict descendants have to exclude.
bool Contains(const Node* ancestor, const Node* n)
{
    for (; n; n = n->parent)
        if (n == ancestor) return true;
    return false;
}

// Expands, collapses or toggles. By the user the parent is always asked; by TVM_EXPAND only the
// first expansion of an item is announced.
bool Expand(HWND hwnd, State& s, Node* n, UINT code, bool byUser, UINT action = TVC_UNKNOWN)
{
    // The mask keeps the two direction bits, so extra flags are dropped and the action is handled
    // as a plain expand or collapse.
    code &= TVE_TOGGLE;
    if (code == TVE_TOGGLE) code = Expanded(n) ? TVE_COLLAPSE : TVE_EXPAND;
    const bool expand = code == TVE_EXPAND;
    // Being in the wanted state already is success, without notices or a repaint.
    if (expand == Expanded(n)) return true;
    if (!HasChildren(n)) return false;
    // TVIS_EXPANDEDONCE is set by the first expansion and kept through a collapse, so a later
    // TVM_EXPAND of the same item is silent.
    const bool announce = byUser || (expand && !(n->state & TVIS_EXPANDEDONCE));
    if (announce && SendTree(hwnd, TVN_ITEMEXPANDING, code, nullptr, n)) return false; // refused
    if (expand)
        n->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
    else
        n->state &= ~TVIS_EXPANDED;
    if (announce) SendTree(hwnd, TVN_ITEMEXPANDED, code, nullptr, n);
    // A caret hidden by the collapse moves to the collapsed item.
    if (!expand && s.caret && s.caret != n && Contains(n, s.caret)) Select(hwnd, s, n, action);
    Changed(hwnd, s);
    return true;
}

// A null parent handle or TVI_ROOT means top level; an unknown handle inserts nothing and gives
// null. The window is measured again after each insertion.
Node* Insert(HWND hwnd, State& s, const TVINSERTSTRUCT& ins)
{
    Node* parent = ins.hParent == nullptr || ins.hParent == TVI_ROOT ? &s.root : Find(s, ins.hParent);
    if (!parent) return nullptr;
    auto node = std::make_unique<Node>();
    node->id = s.nextId++;
    node->parent = parent;
    const TVITEM& it = ins.item;
    if (it.mask & TVIF_TEXT) {
        node->textCallback = it.pszText == LPSTR_TEXTCALLBACK;
        node->text = TextIn(it.pszText);
    }
    if (it.mask & TVIF_IMAGE) node->image = it.iImage;
    if (it.mask & TVIF_SELECTEDIMAGE) node->selectedImage = it.iSelectedImage;
    if (it.mask & TVIF_PARAM) node->param = it.lParam;
    if (it.mask & TVIF_CHILDREN) node->cChildren = it.cChildren;
    // A new item cannot arrive selected: selection belongs to the caret and goes through Select.
    if (it.mask & TVIF_STATE) node->state = it.state & it.stateMask & ~(TVIS_SELECTED);
    // Image 1 is the empty box and 2 the ticked one. An item inserted without a state image starts
    // unticked.
    if ((StyleOf(hwnd) & TVS_CHECKBOXES) && !(node->state & TVIS_STATEIMAGEMASK)) node->state |= INDEXTOSTATEIMAGEMASK(1);
    auto& kids = parent->children;
    auto at = kids.end();
    if (ins.hInsertAfter == TVI_FIRST) {
        at = kids.begin();
    } else if (ins.hInsertAfter == TVI_SORT) {
        // The place before the first sibling with a greater text, ignoring case; equal texts go
        // after. This relies on the siblings being sorted already: "mango" lands between "Apple"
        // and "Pear".
        at = std::find_if(kids.begin(), kids.end(), [&](const Node* k) {
            return strcasecmp(TextOf(hwnd, k).c_str(), node->text.c_str()) > 0;
        });
    } else if (ins.hInsertAfter != TVI_LAST) {
        // A handle that is unknown or belongs to another branch is not found among these siblings,
        // and the item goes to the end.
        const auto after = std::find(kids.begin(), kids.end(), Find(s, ins.hInsertAfter));
        if (after != kids.end()) at = after + 1;
    }
    Node* raw = node.get();
    // The list gets the plain pointer and the map takes ownership; moving the unique_ptr does not
    // change the node's address.
    kids.insert(at, raw);
    s.nodes[raw->id] = std::move(node);
    Changed(hwnd, s);
    return raw;
}

// Deletes a branch from its leaves up. The children list is read again on each turn because the
// call below removes its last entry. The caret is left to Delete.
void DeleteNode(HWND hwnd, State& s, Node* n)
{
    // Children go first; each item's parent hears TVN_DELETEITEM while the item can still be read.
    while (!n->children.empty())
        DeleteNode(hwnd, s, n->children.back());
    SendTree(hwnd, TVN_DELETEITEM, 0, n, nullptr);
    auto& siblings = n->parent->children;
    siblings.erase(std::find(siblings.begin(), siblings.end(), n));
    // These pointers are dropped before the map entry goes, as erasing it frees the node.
    if (s.drop == n) s.drop = nullptr;
    if (s.pressNode == n) s.pressNode = nullptr;
    s.nodes.erase(n->id);
}

// A null handle or TVI_ROOT empties the whole tree. Returns false only for an unknown handle.
bool Delete(HWND hwnd, State& s, HTREEITEM h)
{
    Node* n = h == nullptr || h == TVI_ROOT ? &s.root : Find(s, h);
    if (!n) return false;
    // The caret leaves a deleted branch for the next sibling, the one before, or the parent.
    Node* next = nullptr;
    if (s.caret && Contains(n, s.caret) && n != &s.root) {
        auto& sib = n->parent->children;
        // With siblings A, B and C and the caret in B's branch, deleting B picks C; deleting C
        // while it holds the caret picks B. An only child yields to its parent, and the last
        // top-level item leaves no caret.
        const auto it = std::find(sib.begin(), sib.end(), n);
        if (it + 1 != sib.end())
            next = *(it + 1);
        else if (it != sib.begin())
            next = *(it - 1);
        else if (n->parent != &s.root)
            next = n->parent;
    }
    // Worked out before deletion, since Contains reads the nodes about to be freed. The chosen
    // successor lies outside the branch and so survives.
    const bool caretGoes = s.caret && Contains(n, s.caret);
    if (n == &s.root) {
        while (!s.root.children.empty())
            DeleteNode(hwnd, s, s.root.children.back());
    } else {
        DeleteNode(hwnd, s, n);
    }
    if (caretGoes) {
        Node* old = nullptr; // the old caret is gone
        s.caret = nullptr;
        // Set directly rather than through Select: with the old item gone there is nothing to
        // refuse, so the parent hears only TVN_SELCHANGED, with an empty old item.
        if (next) {
            s.caret = next;
            next->state |= TVIS_SELECTED;
        }
        SendTree(hwnd, TVN_SELCHANGED, TVC_UNKNOWN, old, next);
    }
    Changed(hwnd, s);
    return true;
}

// Answers the tree's navigation queries. The root, caret, drop, first and last queries ignore the
// handle; the others start from it and give null for an unknown item.
HTREEITEM Next(HWND hwnd, State& s, HTREEITEM h, int code)
{
    (void)hwnd;
    Node* n = Find(s, h);
    switch (code) {
    case TVGN_ROOT: return s.root.children.empty() ? nullptr : Handle(s.root.children.front());
    case TVGN_CARET: return Handle(s.caret);
    case TVGN_DROPHILITE: return Handle(s.drop);
    case TVGN_CHILD: {
        // A null handle asks for the first top-level item, which lets a caller walk the tree from
        // nothing.
        const Node* p = h == nullptr || h == TVI_ROOT ? &s.root : n;
        return p && !p->children.empty() ? Handle(p->children.front()) : nullptr;
    }
    // A top-level item answers null, so the hidden root does not get out.
    case TVGN_PARENT: return n && n->parent != &s.root ? Handle(n->parent) : nullptr;
    case TVGN_NEXT:
    case TVGN_PREVIOUS: {
        if (!n) return nullptr;
        const auto& sib = n->parent->children;
        const auto it = std::find(sib.begin(), sib.end(), n);
        if (code == TVGN_NEXT) return it + 1 != sib.end() ? Handle(*(it + 1)) : nullptr;
        return it != sib.begin() ? Handle(*(it - 1)) : nullptr;
    }
    case TVGN_FIRSTVISIBLE:
    case TVGN_LASTVISIBLE:
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE: {
        const std::vector<Node*> rows = Visible(s);
        if (rows.empty()) return nullptr;
        // "First visible" depends on scrolling, while the last, next and previous queries follow
        // the expanded rows even outside the window.
        if (code == TVGN_FIRSTVISIBLE) return s.top < static_cast<int>(rows.size()) ? Handle(rows[static_cast<size_t>(s.top)]) : nullptr;
        if (code == TVGN_LASTVISIBLE) return Handle(rows.back());
        const int i = IndexOf(rows, n);
        if (i < 0) return nullptr;
        const int j = code == TVGN_NEXTVISIBLE ? i + 1 : i - 1;
        return j >= 0 && j < static_cast<int>(rows.size()) ? Handle(rows[static_cast<size_t>(j)]) : nullptr;
    }
    default: return nullptr;
    }
}

UINT HitTest(HWND hwnd, State& s, POINT pt, Node** hit)
{
    *hit = nullptr;
    RECT client{};
    GetClientRect(hwnd, &client);
    UINT flags = 0;
    // Outside the client area the flags combine: a point left of and above it gives both, and no
    // item.
    if (pt.y < 0) flags |= TVHT_ABOVE;
    if (pt.y >= client.bottom) flags |= TVHT_BELOW;
    if (pt.x < 0) flags |= TVHT_TOLEFT;
    if (pt.x >= client.right) flags |= TVHT_TORIGHT;
    if (flags) return flags;
    const std::vector<Node*> rows = Visible(s);
    // With top at 3 and rows of 17 pixels, y = 40 is two rows down and hits row 5.
    const int i = s.top + pt.y / ItemHeight(s);
    if (i >= static_cast<int>(rows.size())) return TVHT_NOWHERE;
    Node* n = rows[static_cast<size_t>(i)];
    const Parts p = PartsOf(hwnd, s, n, i);
    *hit = n;
    // Tested from right to left, so each test needs only a part's left edge: anything further
    // right has already answered.
    if (pt.x >= p.label.right) return TVHT_ONITEMRIGHT;
    if (pt.x >= p.label.left) return TVHT_ONITEMLABEL;
    // An absent part has zero width and starts where its neighbour does; without the width test it
    // would claim the neighbour's points.
    if (pt.x >= p.icon.left && p.icon.right > p.icon.left) return TVHT_ONITEMICON;
    if (pt.x >= p.stateIcon.left && p.stateIcon.right > p.stateIcon.left) return TVHT_ONITEMSTATEICON;
    // A button counts only where one is drawn; elsewhere the same space is plain indent.
    if (PtInRect(&p.button, pt) && HasChildren(n) && (StyleOf(hwnd) & TVS_HASBUTTONS)) return TVHT_ONITEMBUTTON;
    return TVHT_ONITEMINDENT;
}

// ---- painting ----------------------------------------------------------------------------------------
void DottedLine(HDC dc, int x0, int y0, int x1, int y1, COLORREF color)
{
    // Sets every second pixel and includes the end point. Only horizontal and vertical lines are
    // meant: the step along the fixed axis is 0.
    for (int x = x0, y = y0; x <= x1 && y <= y1; x += (x0 == x1 ? 0 : 2), y += (y0 == y1 ? 0 : 2)) {
        SetPixel(dc, x, y, color);
        // For a line of one point both steps are 0, and the loop would not end without this.
        if (x0 == x1 && y0 == y1) break;
    }
}

// Draws one row in layers: lines, button, state image, image, then label. The index must match the
// item, as the geometry comes from it.
void PaintRow(HWND hwnd, HDC dc, State& s, Node* n, int i, COLORREF textColor, COLORREF back)
{
    const DWORD style = StyleOf(hwnd);
    const Parts p = PartsOf(hwnd, s, n, i);
    const COLORREF lineColor = SysOr(s.line, COLOR_GRAYTEXT);
    const int midY = (p.row.top + p.row.bottom) / 2;
    if ((style & TVS_HASLINES) && (n->parent != &s.root || (style & TVS_LINESATROOT))) {
        const int midX = (p.button.left + p.button.right) / 2;
        DottedLine(dc, midX, midY, p.button.right - 1, midY, lineColor);
        const auto& sib = n->parent->children;
        // The last child's line stops at mid-row to form a corner, and the very first top-level
        // item's line begins there, as nothing is above it. Other rows run the full height and
        // join up.
        const bool last = sib.back() == n;
        const bool first = n->parent == &s.root && sib.front() == n;
        DottedLine(dc, midX, first ? midY : p.row.top, midX, last ? midY : p.row.bottom - 1, lineColor);
        // The ancestors' lines that pass this row.
        int x = midX - s.indent;
        // Each step up moves one indent left. An ancestor that is the last of its siblings has no
        // line going on past this row.
        for (const Node* a = n->parent; a && a->parent && (a->parent != &s.root || (style & TVS_LINESATROOT));
             a = a->parent, x -= s.indent)
            if (a->parent->children.back() != a) DottedLine(dc, x, p.row.top, x, p.row.bottom - 1, lineColor);
    }
    // A top-level item without lines or buttons at the root has an empty button area and gets no
    // button.
    if ((style & TVS_HASBUTTONS) && HasChildren(n) && WidthOf(p.button) > 0) {
        const int cx = (p.button.left + p.button.right) / 2, cy = midY;
        // Around a middle of 9 the box runs from 5 to 14, which is 9 pixels; the extra 1 is there
        // because right and bottom edges are exclusive.
        const RECT box{cx - kButtonSize / 2, cy - kButtonSize / 2, cx + kButtonSize / 2 + 1, cy + kButtonSize / 2 + 1};
        FillColor(dc, box, back);
        const HBRUSH frame = CreateSolidBrush(lineColor);
        FrameRect(dc, &box, frame);
        DeleteObject(frame);
        FillColor(dc, RECT{cx - 2, cy, cx + 3, cy + 1}, textColor);
        // The horizontal bar alone is a minus; the vertical one makes it a plus for a collapsed
        // item.
        if (!Expanded(n)) FillColor(dc, RECT{cx, cy - 2, cx + 1, cy + 3}, textColor);
    }
    if (style & TVS_CHECKBOXES)
        DrawCheckBox(dc, p.stateIcon, ((n->state & TVIS_STATEIMAGEMASK) >> 12) == 2);
    else if (s.stateImages && (n->state & TVIS_STATEIMAGEMASK))
        ImageList_Draw(s.stateImages, static_cast<int>((n->state & TVIS_STATEIMAGEMASK) >> 12), dc, p.stateIcon.left,
                       p.stateIcon.top, ILD_TRANSPARENT);
    if (s.normal) {
        int cx = 0, cy = 0;
        ImageList_GetIconSize(s.normal, &cx, &cy);
        ImageList_Draw(s.normal, (n->state & TVIS_SELECTED) ? n->selectedImage : n->image, dc, p.icon.left,
                       p.icon.top + (HeightOf(p.icon) - cy) / 2, ILD_TRANSPARENT);
    }
    // Without focus the caret is highlighted only with TVS_SHOWSELALWAYS, and then in grey. A drop
    // target is drawn active in either case, because a drag may come from another window.
    const bool selected = (n == s.caret && (s.hasFocus || (style & TVS_SHOWSELALWAYS))) || n == s.drop ||
                          (n->state & TVIS_DROPHILITED);
    const bool active = s.hasFocus || n == s.drop || (n->state & TVIS_DROPHILITED);
    if (selected) FillSys(dc, p.label, active ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
    const std::string text = TextOf(hwnd, n);
    const HGDIOBJ old = SelectObject(dc, FontFor(s, n));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, selected ? GetSysColor(active ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT) : textColor);
    RECT r{p.label.left + 2, p.label.top, p.label.right, p.label.bottom};
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
    SelectObject(dc, old);
    if (n == s.caret && s.hasFocus) DrawFocusRect(dc, &p.label);
}

// The background is filled before the parent is asked, so a parent that skips default drawing
// starts from a clean surface. Its answer to the first notice decides whether per-item and final
// notices follow.
void Paint(HWND hwnd, HDC dc, State& s)
{
    RECT client{};
    GetClientRect(hwnd, &client);
    const COLORREF back = SysOr(s.bk, COLOR_WINDOW);
    FillColor(dc, client, back);
    const HGDIOBJ oldFont = SelectObject(dc, FontOr(s.font));
    NMTVCUSTOMDRAW cd{};
    cd.nmcd.dwDrawStage = CDDS_PREPAINT;
    cd.nmcd.hdc = dc;
    cd.nmcd.rc = client;
    const LRESULT pre = Notify(hwnd, cd.nmcd.hdr, NM_CUSTOMDRAW);
    if (!(pre & CDRF_SKIPDEFAULT)) {
        const std::vector<Node*> rows = Visible(s);
        // One row more than fits, for the partly visible one at the bottom.
        const int last = std::min(static_cast<int>(rows.size()), s.top + PerPage(hwnd, s) + 1);
        for (int i = s.top; i < last; ++i) {
            Node* n = rows[static_cast<size_t>(i)];
            COLORREF textColor = SysOr(s.text, COLOR_WINDOWTEXT);
            if (pre & CDRF_NOTIFYITEMDRAW) {
                cd = NMTVCUSTOMDRAW{};
                cd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
                cd.nmcd.hdc = dc;
                cd.nmcd.rc = PartsOf(hwnd, s, n, i).row;
                cd.nmcd.dwItemSpec = reinterpret_cast<DWORD_PTR>(Handle(n));
                cd.nmcd.uItemState = (n == s.caret ? CDIS_SELECTED : 0) | (n == s.caret && s.hasFocus ? CDIS_FOCUS : 0);
                cd.nmcd.lItemlParam = n->param;
                cd.clrText = textColor;
                cd.clrTextBk = back;
                cd.iLevel = Level(n);
                const LRESULT reply = Notify(hwnd, cd.nmcd.hdr, NM_CUSTOMDRAW);
                if (reply & CDRF_SKIPDEFAULT) continue;
                // The parent may have changed the colour in the structure during the notice.
                textColor = cd.clrText;
                if (reply & CDRF_NOTIFYPOSTPAINT) {
                    // Painted before the post-paint notice, so the parent draws on top. The
                    // continue below keeps the row from being painted again.
                    PaintRow(hwnd, dc, s, n, i, textColor, back);
                    cd.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT;
                    Notify(hwnd, cd.nmcd.hdr, NM_CUSTOMDRAW);
                    continue;
                }
            }
            PaintRow(hwnd, dc, s, n, i, textColor, back);
        }
        if (pre & CDRF_NOTIFYPOSTPAINT) {
            cd = NMTVCUSTOMDRAW{};
            cd.nmcd.dwDrawStage = CDDS_POSTPAINT;
            cd.nmcd.hdc = dc;
            cd.nmcd.rc = client;
            Notify(hwnd, cd.nmcd.hdr, NM_CUSTOMDRAW);
        }
    }
    SelectObject(dc, oldFont);
}

// ---- input -------------------------------------------------------------------------------------------
void ToggleCheck(HWND hwnd, Node* n)
{
    const UINT image = (n->state & TVIS_STATEIMAGEMASK) >> 12;
    // Only the state image bits are replaced: 2 becomes 1, and anything else, including no image,
    // becomes 2.
    n->state = (n->state & ~TVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(image == 2 ? 1 : 2);
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Buttons and check boxes act at once and leave the selection alone; only a hit on the item itself
// selects and can begin a drag.
void ButtonDown(HWND hwnd, State& s, POINT pt, bool dbl)
{
    SetFocus(hwnd);
    Node* n = nullptr;
    const UINT hit = HitTest(hwnd, s, pt, &n);
    if (!n) return;
    if (hit == TVHT_ONITEMBUTTON) {
        Expand(hwnd, s, n, TVE_TOGGLE, true, TVC_BYMOUSE);
        return;
    }
    if (hit == TVHT_ONITEMSTATEICON && (StyleOf(hwnd) & TVS_CHECKBOXES)) {
        ToggleCheck(hwnd, n);
        return;
    }
    // With TVS_FULLROWSELECT the space right of the label counts as the item; indent clicks do
    // nothing in either case.
    if (!(hit & (TVHT_ONITEM | ((StyleOf(hwnd) & TVS_FULLROWSELECT) ? TVHT_ONITEMRIGHT : 0)))) return;
    if (dbl) {
        NMHDR hdr{};
        // A nonzero answer means the parent handled the double click, and the branch keeps its
        // state.
        if (!Notify(hwnd, hdr, NM_DBLCLK)) Expand(hwnd, s, n, TVE_TOGGLE, true, TVC_BYMOUSE);
        return;
    }
    Select(hwnd, s, n, TVC_BYMOUSE);
    // Remembered for WM_MOUSEMOVE, which may turn the press into a drag, and for WM_LBUTTONUP,
    // which reports the click. Capture brings both here even when the pointer leaves the window.
    s.pressed = true;
    s.pressAt = pt;
    s.pressNode = n;
    SetCapture(hwnd);
}

// The parent hears of the key first. The rows are listed after that, so changes it makes in its
// handler are taken into account.
void KeyDown(HWND hwnd, State& s, WPARAM vk)
{
    NMTVKEYDOWN nm{};
    nm.wVKey = static_cast<WORD>(vk);
    Notify(hwnd, nm.hdr, TVN_KEYDOWN);
    const std::vector<Node*> rows = Visible(s);
    if (rows.empty()) return;
    // With no caret this is -1, so Down goes to the first row, and Up is clamped to it.
    const int i = s.caret ? IndexOf(rows, s.caret) : -1;
    // One row less than a page, so a row from the old page stays in view; at least 1, so the caret
    // still moves in a tiny window.
    const int page = std::max(1, PerPage(hwnd, s) - 1);
    const int lastRow = static_cast<int>(rows.size()) - 1;
    auto go = [&](int j) { Select(hwnd, s, rows[static_cast<size_t>(std::clamp(j, 0, lastRow))], TVC_BYKEYBOARD); };
    switch (vk) {
    case VK_UP: go(i - 1); break;
    case VK_DOWN: go(i + 1); break;
    case VK_HOME: go(0); break;
    case VK_END: go(lastRow); break;
    case VK_PRIOR: go(i - page); break;
    case VK_NEXT: go(i + page); break;
    case VK_LEFT:
        if (!s.caret) break;
        // Two steps: the first press closes an open item, the next goes to its parent. A top-level
        // item stays put.
        if (Expanded(s.caret))
            Expand(hwnd, s, s.caret, TVE_COLLAPSE, true, TVC_BYKEYBOARD);
        else if (s.caret->parent != &s.root)
            Select(hwnd, s, s.caret->parent, TVC_BYKEYBOARD);
        break;
    case VK_RIGHT:
        if (!s.caret) break;
        // The mirror of Left: open first, then enter the first child. On an item without children
        // Expand returns false and nothing moves.
        if (!Expanded(s.caret))
            Expand(hwnd, s, s.caret, TVE_EXPAND, true, TVC_BYKEYBOARD);
        else if (!s.caret->children.empty())
            Select(hwnd, s, s.caret->children.front(), TVC_BYKEYBOARD);
        break;
    case VK_ADD:
        if (s.caret) Expand(hwnd, s, s.caret, TVE_EXPAND, true, TVC_BYKEYBOARD);
        break;
    case VK_SUBTRACT:
        if (s.caret) Expand(hwnd, s, s.caret, TVE_COLLAPSE, true, TVC_BYKEYBOARD);
        break;
    case VK_SPACE:
        if (s.caret && (StyleOf(hwnd) & TVS_CHECKBOXES)) ToggleCheck(hwnd, s.caret);
        break;
    case VK_RETURN: {
        NMHDR hdr{};
        Notify(hwnd, hdr, NM_RETURN);
        break;
    }
    default: break;
    }
}

bool GetItem(HWND hwnd, State& s, TVITEM* item)
{
    if (!item) return false;
    Node* n = Find(s, item->hItem);
    if (!n) return false;
    if (item->mask & TVIF_TEXT) {
        // Without a buffer the caller learns only that the text is a callback; with one, the
        // parent is asked and its text copied.
        if (n->textCallback && !item->pszText)
            item->pszText = LPSTR_TEXTCALLBACK;
        else
            CopyOut(TextOf(hwnd, n), item->pszText, item->cchTextMax);
    }
    if (item->mask & TVIF_IMAGE) item->iImage = n->image;
    if (item->mask & TVIF_SELECTEDIMAGE) item->iSelectedImage = n->selectedImage;
    if (item->mask & TVIF_PARAM) item->lParam = n->param;
    // An empty state mask is taken as a request for all 16 state bits.
    if (item->mask & TVIF_STATE) item->state = n->state & (item->stateMask ? item->stateMask : 0xFFFFu);
    if (item->mask & TVIF_CHILDREN) item->cChildren = HasChildren(n) ? 1 : 0;
    return true;
}

bool SetItem(HWND hwnd, State& s, const TVITEM* item)
{
    if (!item) return false;
    Node* n = Find(s, item->hItem);
    if (!n) return false;
    if (item->mask & TVIF_TEXT) {
        n->textCallback = item->pszText == LPSTR_TEXTCALLBACK;
        n->text = TextIn(item->pszText);
    }
    if (item->mask & TVIF_IMAGE) n->image = item->iImage;
    if (item->mask & TVIF_SELECTEDIMAGE) n->selectedImage = item->iSelectedImage;
    if (item->mask & TVIF_PARAM) n->param = item->lParam;
    if (item->mask & TVIF_CHILDREN) n->cChildren = item->cChildren;
    if (item->mask & TVIF_STATE) {
        // Selection goes through the caret; the other bits are set as given.
        const UINT mask = item->stateMask & ~TVIS_SELECTED;
        // Bits outside the mask survive. A ticked, expanded item (0x2020) given state 0x1000 with
        // mask 0xF000 becomes 0x1020: unticked and still expanded.
        n->state = (n->state & ~mask) | (item->state & mask);
    }
    Changed(hwnd, s);
    return true;
}

HIMAGELIST DragImage(HWND hwnd, State& s, Node* n)
{
    const std::vector<Node*> rows = Visible(s);
    // An item in a collapsed branch has no row, and 0 stands in; only widths and heights are used,
    // which do not depend on the row.
    const Parts p = PartsOf(hwnd, s, n, std::max(0, IndexOf(rows, n)));
    return LabelDragImage(s.normal, n->image, FontFor(s, n), TextOf(hwnd, n), p.label.left - p.icon.left + 2,
                          SIZE{p.label.right - p.icon.left, HeightOf(p.row)}, SysOr(s.bk, COLOR_WINDOW),
                          SysOr(s.text, COLOR_WINDOWTEXT));
}

LRESULT CALLBACK TreeViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCDESTROY) {
        // The bold font was made by this control, so it is deleted before the state that holds it.
        if (const auto s = States().Find(hwnd); s && s->bold) DeleteObject(s->bold);
        States().Forget(hwnd);
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    const auto state = States().Get(hwnd);
    State& s = *state;
    // Decoded for every message but meaningful only for those with a point in lParam.
    const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // Shared by the colour messages: stores the new value, repaints and answers the old one as it
    // was stored.
    const auto color = [&](COLORREF& slot) {
        const COLORREF previous = slot;
        slot = static_cast<COLORREF>(lParam);
        InvalidateRect(hwnd, nullptr, FALSE);
        return static_cast<LRESULT>(previous);
    };
    switch (message) {
    case WM_DESTROY:
        // Every item's owner hears of its deletion while the window still exists.
        Delete(hwnd, s, TVI_ROOT);
        return 0;
    case WM_PAINT:
    case WM_PRINTCLIENT: PaintInto(hwnd, wParam, [&](HDC dc) { Paint(hwnd, dc, s); }); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SIZE: Changed(hwnd, s); return 0;
    case WM_SETFONT:
        s.font = reinterpret_cast<HFONT>(wParam);
        // The bold font was derived from the old font; the next bold item makes a new one.
        if (s.bold) DeleteObject(s.bold);
        s.bold = nullptr;
        Changed(hwnd, s);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s.font);
    // Inside a dialog the arrow keys would otherwise move the focus between controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: FocusNotice(hwnd, message, s.hasFocus); return 0;
    case WM_LBUTTONDOWN: ButtonDown(hwnd, s, pt, false); return 0;
    case WM_LBUTTONDBLCLK: ButtonDown(hwnd, s, pt, true); return 0;
    case WM_MOUSEMOVE:
        if (s.pressed && s.pressNode && !(StyleOf(hwnd) & TVS_DISABLEDRAGDROP) && DraggedFar(s.pressAt, pt)) {
            // Ending the press first makes a drag start once per press and keeps the later button
            // release from counting as a click. The parent gets the point of the press, not the
            // present one.
            s.pressed = false;
            if (GetCapture() == hwnd) ReleaseCapture();
            SendTree(hwnd, TVN_BEGINDRAG, 0, nullptr, s.pressNode, s.pressAt);
        }
        return 0;
    case WM_LBUTTONUP: {
        // Read before the capture is released, because the resulting WM_CAPTURECHANGED clears
        // pressed.
        const bool was = s.pressed;
        s.pressed = false;
        if (GetCapture() == hwnd) ReleaseCapture();
        if (was) {
            NMHDR hdr{};
            Notify(hwnd, hdr, NM_CLICK);
        }
        return 0;
    }
    case WM_RBUTTONUP: {
        NMHDR hdr{};
        // A right click the parent does not take becomes a context menu request, which needs
        // screen coordinates.
        if (!Notify(hwnd, hdr, NM_RCLICK)) {
            POINT screen = pt;
            ClientToScreen(hwnd, &screen);
            SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(screen.x, screen.y));
        }
        return 0;
    }
    case WM_CAPTURECHANGED: s.pressed = false; return 0;
    case WM_KEYDOWN: KeyDown(hwnd, s, wParam); return 0;
    // Three rows for each wheel notch of 120: a delta of 240 moves top up by 6 rows, and -120
    // moves it down by 3.
    case WM_MOUSEWHEEL: ScrollTo(hwnd, s, s.top - static_cast<SHORT>(HIWORD(wParam)) / 120 * 3); return 0;
    case WM_VSCROLL:
        // The upper limit is only a large number; ScrollTo clamps the result to the rows that
        // exist.
        ScrollTo(hwnd, s, ScrollRequest(hwnd, SB_VERT, LOWORD(wParam), s.top, 1, std::max(1, PerPage(hwnd, s)), 1 << 30));
        return 0;

    case TVM_INSERTITEMA: {
        const auto* ins = reinterpret_cast<const TVINSERTSTRUCT*>(lParam);
        return ins ? reinterpret_cast<LRESULT>(Handle(Insert(hwnd, s, *ins))) : 0;
    }
    case TVM_DELETEITEM: return Delete(hwnd, s, reinterpret_cast<HTREEITEM>(lParam));
    case TVM_EXPAND: {
        Node* n = Find(s, reinterpret_cast<HTREEITEM>(lParam));
        return n && Expand(hwnd, s, n, static_cast<UINT>(wParam), false);
    }
    case TVM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r) return FALSE;
        // On entry the rectangle's memory holds the item's handle, so it must be read before the
        // answer overwrites it.
        Node* n = Find(s, *reinterpret_cast<HTREEITEM*>(lParam));
        if (!n) return FALSE;
        const std::vector<Node*> rows = Visible(s);
        const int i = IndexOf(rows, n);
        if (i < 0) return FALSE; // inside a collapsed branch
        const Parts p = PartsOf(hwnd, s, n, i);
        *r = wParam ? p.label : p.row;
        return TRUE;
    }
    case TVM_GETCOUNT: return static_cast<LRESULT>(s.nodes.size());
    case TVM_GETINDENT: return s.indent;
    case TVM_SETINDENT:
        // At least 13 pixels, so the 9 pixel button keeps some room around it; a request for 5
        // gives 13.
        s.indent = std::max(static_cast<int>(wParam), kButtonSize + 4);
        Changed(hwnd, s);
        return 0;
    case TVM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(wParam == TVSIL_STATE ? s.stateImages : wParam == TVSIL_NORMAL ? s.normal : nullptr);
    case TVM_SETIMAGELIST: {
        HIMAGELIST* slot = wParam == TVSIL_STATE ? &s.stateImages : wParam == TVSIL_NORMAL ? &s.normal : nullptr;
        if (!slot) return 0;
        // The old list goes back to the caller; this control does not free image lists.
        const HIMAGELIST previous = *slot;
        *slot = reinterpret_cast<HIMAGELIST>(lParam);
        Changed(hwnd, s);
        return reinterpret_cast<LRESULT>(previous);
    }
    case TVM_GETNEXTITEM:
        return reinterpret_cast<LRESULT>(Next(hwnd, s, reinterpret_cast<HTREEITEM>(lParam), static_cast<int>(wParam)));
    case TVM_SELECTITEM: {
        Node* n = lParam ? Find(s, reinterpret_cast<HTREEITEM>(lParam)) : nullptr;
        // An unknown handle fails here, while a null one is valid and clears the caret or the drop
        // target.
        if (lParam && !n) return FALSE;
        switch (static_cast<int>(wParam)) {
        case TVGN_CARET: return Select(hwnd, s, n, TVC_UNKNOWN);
        case TVGN_DROPHILITE:
            // The old target loses its mark first, so at most one item is marked this way.
            if (s.drop && s.nodes.count(s.drop->id)) s.drop->state &= ~TVIS_DROPHILITED;
            s.drop = n;
            if (n) n->state |= TVIS_DROPHILITED;
            InvalidateRect(hwnd, nullptr, FALSE);
            return TRUE;
        case TVGN_FIRSTVISIBLE:
            if (!n) return FALSE;
            EnsureVisible(hwnd, s, n);
            // EnsureVisible has opened the ancestors, so the item has a row. Near the end the
            // clamp wins: of 10 rows with a page of 4, row 8 shows with top at 6.
            ScrollTo(hwnd, s, IndexOf(Visible(s), n));
            return TRUE;
        default: return FALSE;
        }
    }
    case TVM_GETITEMA: return GetItem(hwnd, s, reinterpret_cast<TVITEM*>(lParam));
    case TVM_SETITEMA: return SetItem(hwnd, s, reinterpret_cast<const TVITEM*>(lParam));
    case TVM_GETITEMSTATE: {
        const Node* n = Find(s, reinterpret_cast<HTREEITEM>(wParam));
        return n ? n->state & static_cast<UINT>(lParam) : 0;
    }
    case TVM_GETVISIBLECOUNT: return PerPage(hwnd, s);
    case TVM_HITTEST: {
        auto* info = reinterpret_cast<TVHITTESTINFO*>(lParam);
        if (!info) return 0;
        Node* n = nullptr;
        info->flags = HitTest(hwnd, s, info->pt, &n);
        info->hItem = Handle(n);
        return reinterpret_cast<LRESULT>(info->hItem);
    }
    case TVM_ENSUREVISIBLE: {
        Node* n = Find(s, reinterpret_cast<HTREEITEM>(lParam));
        if (!n) return FALSE;
        EnsureVisible(hwnd, s, n);
        return TRUE;
    }
    case TVM_CREATEDRAGIMAGE: {
        Node* n = Find(s, reinterpret_cast<HTREEITEM>(lParam));
        return n ? reinterpret_cast<LRESULT>(DragImage(hwnd, s, n)) : 0;
    }
    case TVM_SETITEMHEIGHT: {
        const int previous = ItemHeight(s);
        s.itemHeight = static_cast<int>(static_cast<short>(LOWORD(wParam)));
        // A negative height, such as -1, returns to the height worked out from font and images.
        if (s.itemHeight < 0) s.itemHeight = 0;
        Changed(hwnd, s);
        return previous;
    }
    case TVM_GETITEMHEIGHT: return ItemHeight(s);
    case TVM_SETBKCOLOR: return color(s.bk);
    // A default colour is answered as -1, so callers can tell it from a set one.
    case TVM_GETBKCOLOR: return static_cast<LRESULT>(s.bk == CLR_DEFAULT ? static_cast<COLORREF>(-1) : s.bk);
    case TVM_SETTEXTCOLOR: return color(s.text);
    case TVM_GETTEXTCOLOR: return static_cast<LRESULT>(s.text == CLR_DEFAULT ? static_cast<COLORREF>(-1) : s.text);
    case TVM_SETLINECOLOR: return color(s.line);
    case TVM_GETLINECOLOR: return static_cast<LRESULT>(s.line);
    case TVM_GETTOOLTIPS: return reinterpret_cast<LRESULT>(s.tooltip);
    case TVM_SETTOOLTIPS: {
        const HWND previous = s.tooltip;
        s.tooltip = reinterpret_cast<HWND>(wParam);
        return reinterpret_cast<LRESULT>(previous);
    }
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

} // namespace tv

void RegisterTreeViewClass()
{
    // Without CS_DBLCLKS the window would get no WM_LBUTTONDBLCLK, and double clicks would not
    // toggle a branch.
    RegisterClassOnce(WC_TREEVIEW, &tv::TreeViewProc, CS_DBLCLKS);
}

} // namespace qxcc
