/*
 * Paints a tree's items over what the platform tree has drawn, from a map that holds one record of
 * colours, font and enabled flag per item handle. The insert functions add records, the delete
 * notification removes them, and an item without a record keeps the platform's look. A paint lets
 * the platform draw into a memory bitmap, finds the item under the pointer, draws the visible
 * items over it (background, text, then icon) and copies the result to the window. The mouse
 * handlers keep the hot item and the hit flags that painting reads, and the expand and selection
 * handlers refuse disabled items.
 */
#include "uilib/TreeCtrlExt.h"

#include <cstring>
#include <vector>

#include "platform/core/MessageMap.h"
#include "platform/gui/DropFiles.h"
#include "platform/gui/ImageList.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/Windows.h"
#include "uilib/ControlSupport.h"
#include "uilib/DCGuards.h"
#include "uilib/Dib.h"

namespace {

// Equals the -1 the platform tree reports for a colour left at the system default, so a colour
// copied from the control needs no translation to count as not set.
constexpr COLORREF kNone = static_cast<COLORREF>(-1);
// The hot text of an item without any text colour of its own.
constexpr COLORREF kHotTextDefault = 0x960000;
constexpr COLORREF kWhite = 0xFFFFFF;
// The parts of a disabled item that show the "no" cursor; the indent and the space right of the
// label are left out.
constexpr UINT kCursorParts = TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMBUTTON | TVHT_ONITEMSTATEICON;
// The map's first size, as the records of a navigation tree need.
constexpr size_t kInitialBuckets = 17;

// Takes the colours in order of preference: {kNone, 0x0000FF} gives 0x0000FF, and a list with
// nothing set gives the fallback.
COLORREF FirstSet(std::initializer_list<COLORREF> colours, COLORREF fallback)
{
    for (COLORREF c : colours)
        if (c != kNone) return c;
    return fallback;
}

// The group is the low word and the index the high word: group 2, index 5 gives 0x00050002. The
// searches and InsertItemByData take the data apart again with LOWORD and HIWORD.
DWORD DataOf(WORD group, WORD index)
{
    return static_cast<DWORD>(MAKELONG(group, index));
}

} // namespace

// A new record is enabled and has no colour set. The face name stays empty, so the height and
// weight below have no effect until a caller's record names a face; until then DrawItem uses the
// control's font.
stTreeCtrlExtItem::stTreeCtrlExtItem()
    : crText(kNone), crSelText(kNone), crHotText(kNone), crBk(kNone), crSelBk(kNone),
      crHotBk(kNone), lfFont{}, bEnabled(TRUE)
{
    lfFont.lfHeight = 8;
    lfFont.lfWeight = 400;
}

BEGIN_MESSAGE_MAP(CTreeCtrlExt, CTreeCtrl)
ON_WM_PAINT()
ON_WM_MOUSEMOVE()
ON_WM_SETCURSOR()
ON_NOTIFY_REFLECT(TVN_ITEMEXPANDING, &CTreeCtrlExt::OnItemExpanding)
ON_NOTIFY_REFLECT(TVN_SELCHANGING, &CTreeCtrlExt::OnSelChanging)
ON_NOTIFY_REFLECT(TVN_DELETEITEM, &CTreeCtrlExt::OnDeleteItem)
ON_MESSAGE(WM_DROPFILES, &CTreeCtrlExt::OnDropFiles)
END_MESSAGE_MAP()

CTreeCtrlExt::CTreeCtrlExt()
    : m_Items(kInitialBuckets), m_hNoDropCursor(LoadCursor(nullptr, IDC_NO)), m_crSelText(kNone),
      m_crHotText(kNone), m_crSelBk(kNone), m_crHotBk(kNone)
{
    RegisterControlClass("CTreeCtrlExt", CS_GLOBALCLASS, IDC_ARROW,
                         static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
}

CTreeCtrlExt::~CTreeCtrlExt() = default;

// ---- records and walks ----------------------------------------------------------------------------

stTreeCtrlExtItem* CTreeCtrlExt::Record(HTREEITEM item)
{
    // A lookup by find, since operator[] would create an enabled record for any handle merely
    // asked about.
    const auto it = m_Items.find(item);
    return it == m_Items.end() ? nullptr : &it->second;
}

const stTreeCtrlExtItem* CTreeCtrlExt::Record(HTREEITEM item) const
{
    const auto it = m_Items.find(item);
    return it == m_Items.end() ? nullptr : &it->second;
}

const stTreeCtrlExtItem* CTreeCtrlExt::GetItemRecord(HTREEITEM item) const
{
    return Record(item);
}

// Depth-first order: the first child, else the next sibling of the item or of its nearest
// ancestor that has one.
HTREEITEM CTreeCtrlExt::NextInOrder(HTREEITEM item) const
{
    if (const HTREEITEM child = GetChildItem(item)) return child;
    // The climb starts at the item itself, so its own sibling is tried before an ancestor's. A
    // top-level item has no parent, which ends the loop, and null then marks the end of the tree.
    for (HTREEITEM at = item; at; at = GetParentItem(at))
        if (const HTREEITEM next = GetNextSiblingItem(at)) return next;
    return nullptr;
}

// Walks the tree and not the map, so the change reaches records in depth-first order and items
// without a record are passed over.
template <class F> void CTreeCtrlExt::ForEachRecord(F&& change)
{
    for (HTREEITEM item = GetRootItem(); item; item = NextInOrder(item))
        if (stTreeCtrlExtItem* record = Record(item)) change(*record);
}

// Copies the colours in force now, which is why a colour set later must be written to the existing
// records as well as to the control. The text and background colours live in the platform control,
// the other four in members of this class.
void CTreeCtrlExt::AddRecord(HTREEITEM item)
{
    stTreeCtrlExtItem record;
    record.crText = CTreeCtrl::GetTextColor();
    record.crSelText = m_crSelText;
    record.crHotText = m_crHotText;
    record.crBk = CTreeCtrl::GetBkColor();
    record.crSelBk = m_crSelBk;
    record.crHotBk = m_crHotBk;
    // Assignment replaces whatever record the handle may still have, so an item starts enabled and
    // without a font of its own.
    m_Items[item] = record;
}

// A linear walk; with duplicate data the first item in depth-first order wins. An item inserted
// without data holds 0 and therefore answers to group 0, index 0.
HTREEITEM CTreeCtrlExt::FindItemByData(WORD group, WORD index) const
{
    const DWORD data = DataOf(group, index);
    // Item data is pointer-sized; the cast compares the low 32 bits, where DataOf puts both words.
    for (HTREEITEM item = GetRootItem(); item; item = NextInOrder(item))
        if (static_cast<DWORD>(GetItemData(item)) == data) return item;
    return nullptr;
}

HTREEITEM CTreeCtrlExt::FindFirstItemOfGroup(WORD group) const
{
    for (HTREEITEM item = GetRootItem(); item; item = NextInOrder(item))
        if (LOWORD(GetItemData(item)) == group) return item;
    return nullptr;
}

// ---- operations -----------------------------------------------------------------------------------

void CTreeCtrlExt::SetImageLists(CImageList* custom, CImageList* customDisabled)
{
    m_pCustomImages = custom;
    m_pCustomDisabledImages = customDisabled;
}

// Exactly 1 makes the item bold; any other value, even another non-zero one, clears the state.
BOOL CTreeCtrlExt::SetItemBold(HTREEITEM item, BOOL bold)
{
    return SetItemState(item, bold == 1 ? TVIS_BOLD : 0, TVIS_BOLD);
}

// The data word is written before the search, so the caller gets it even when no item matches and
// the result is FALSE.
BOOL CTreeCtrlExt::SelectItemByData(WORD group, WORD index, DWORD& data, BOOL select)
{
    data = DataOf(group, index);
    const HTREEITEM item = FindItemByData(group, index);
    if (!item) return FALSE;
    if (select == 1) {
        Select(item, TVGN_CARET);
        Select(item, TVGN_DROPHILITE);
    }
    return TRUE;
}

// Compares the selection word after the item is gone. With 0x00050002 as the selection, deleting
// group 2, index 5 leaves 0x00010000 in it, whether or not an item with that data exists to be
// selected.
BOOL CTreeCtrlExt::DeleteItemByData(WORD group, WORD index, DWORD& selection)
{
    const HTREEITEM item = FindItemByData(group, index);
    if (!item) return FALSE;
    // Only this item's record is dropped here; those of its descendants go through OnDeleteItem,
    // which the tree notifies for each item it removes. That handler finds nothing left for this
    // one, and erasing a missing key does nothing.
    m_Items.erase(item);
    DeleteItem(item);
    if (selection == DataOf(group, index)) SelectItemByData(0, 1, selection, TRUE);
    return TRUE;
}

BOOL CTreeCtrlExt::DeleteAllItems()
{
    // Emptied first, so the delete notifications sent during the base call find no records, and
    // the hot handle is cleared before the item it names is gone.
    m_Items.clear();
    m_hHotItem = nullptr;
    return CTreeCtrl::DeleteAllItems();
}

// A null handle and an item without a record both count as disabled here, while painting and the
// expand and selection handlers leave such an item to the platform.
BOOL CTreeCtrlExt::IsItemEnabled(HTREEITEM item) const
{
    const stTreeCtrlExtItem* record = item ? Record(item) : nullptr;
    return record ? record->bEnabled : FALSE;
}

// Repaints or collapses only on a real change, yet the recursion runs either way, so children can
// be brought into line with a parent that already has the wanted state. An item without a record
// ends the descent at that point.
void CTreeCtrlExt::EnableItem(HTREEITEM item, BOOL enable, BOOL recursive)
{
    stTreeCtrlExtItem* record = item ? Record(item) : nullptr;
    if (!record) return;
    if (record->bEnabled != enable) {
        record->bEnabled = enable;
        if (enable) {
            Invalidate(TRUE);
            UpdateWindow();
        } else {
            // A disabled item may not stay open: OnItemExpanding refuses it from now on, so its
            // children remain out of sight until it is enabled.
            Expand(item, TVE_COLLAPSE);
        }
    }
    if (recursive != 1) return;
    for (HTREEITEM child = GetChildItem(item); child; child = GetNextSiblingItem(child))
        EnableItem(child, enable, TRUE);
}

// Writes the records and the control: DrawItem reads the records, AddRecord reads the control for
// items to come. The result is the control's previous colour, not that of any record.
COLORREF CTreeCtrlExt::SetTextColor(COLORREF color)
{
    ForEachRecord([color](stTreeCtrlExtItem& r) { r.crText = color; });
    return CTreeCtrl::SetTextColor(color);
}

COLORREF CTreeCtrlExt::SetBkColor(COLORREF color)
{
    ForEachRecord([color](stTreeCtrlExtItem& r) { r.crBk = color; });
    return CTreeCtrl::SetBkColor(color);
}

// The member serves items inserted later, the walk those already there. An item's own colour set
// before is overwritten. The two hot colours and the selected background work the same way.
COLORREF CTreeCtrlExt::SetSelectedTextColor(COLORREF color)
{
    const COLORREF previous = m_crSelText;
    m_crSelText = color;
    ForEachRecord([color](stTreeCtrlExtItem& r) { r.crSelText = color; });
    return previous;
}

COLORREF CTreeCtrlExt::SetHotTextColor(COLORREF color)
{
    const COLORREF previous = m_crHotText;
    m_crHotText = color;
    ForEachRecord([color](stTreeCtrlExtItem& r) { r.crHotText = color; });
    return previous;
}

COLORREF CTreeCtrlExt::SetSelectedBkColor(COLORREF color)
{
    const COLORREF previous = m_crSelBk;
    m_crSelBk = color;
    ForEachRecord([color](stTreeCtrlExtItem& r) { r.crSelBk = color; });
    return previous;
}

COLORREF CTreeCtrlExt::SetHotBkColor(COLORREF color)
{
    const COLORREF previous = m_crHotBk;
    m_crHotBk = color;
    ForEachRecord([color](stTreeCtrlExtItem& r) { r.crHotBk = color; });
    return previous;
}

// The three overloads call the platform's insert by its qualified name and then add the record. A
// failed insert returns null and leaves the map alone.
HTREEITEM CTreeCtrlExt::InsertItem(LPCSTR text, int image, int selectedImage, HTREEITEM parent,
                                   HTREEITEM after)
{
    const HTREEITEM item = CTreeCtrl::InsertItem(text, image, selectedImage, parent, after);
    if (item) AddRecord(item);
    return item;
}

HTREEITEM CTreeCtrlExt::InsertItem(LPCSTR text, HTREEITEM parent, HTREEITEM after)
{
    const HTREEITEM item = CTreeCtrl::InsertItem(text, parent, after);
    if (item) AddRecord(item);
    return item;
}

HTREEITEM CTreeCtrlExt::InsertItem(LPTVINSERTSTRUCT insert)
{
    const HTREEITEM item = CTreeCtrl::InsertItem(insert);
    if (item) AddRecord(item);
    return item;
}

// Finds the place by walking the group's run in depth-first order. With indexes 1, 2 and 5 in the
// run, a new 4 passes 1 and 2, stops at 5 and goes after 2. The insert itself runs through this
// class's InsertItem, so the item gets a record; data and images follow once the handle exists.
HTREEITEM CTreeCtrlExt::InsertItemByData(WORD group, int index, CString text, int image, HTREEITEM parent)
{
    const HTREEITEM first = FindFirstItemOfGroup(group);
    HTREEITEM item = nullptr;
    if (index == 1) {
        TVINSERTSTRUCT insert{};
        insert.hParent = first ? first : TVI_ROOT;
        insert.hInsertAfter = TVI_FIRST;
        insert.item.mask = TVIF_TEXT;
        insert.item.pszText = text.GetBuffer();
        item = InsertItem(&insert);
        // GetBuffer lent the string's storage to the insert structure; it is handed back once the
        // tree has taken the text. The string came by value, so the caller's is untouched.
        text.ReleaseBuffer();
    } else {
        HTREEITEM after = TVI_LAST;
        if (first) {
            HTREEITEM passed = nullptr;
            HTREEITEM at = first;
            for (; at; at = NextInOrder(at)) {
                const DWORD_PTR data = GetItemData(at);
                // The run ends at the first item of another group or with a greater index; an
                // equal index is passed, so a duplicate lands after the existing one.
                if (LOWORD(data) != group || static_cast<int>(HIWORD(data)) > index) break;
                passed = at;
            }
            // A walk that ran off the end of the tree met nothing to stand before, so TVI_LAST
            // stays in force.
            if (at) after = passed ? passed : first;
        }
        item = InsertItem(text, parent ? parent : TVI_ROOT, after);
    }
    if (!item) return nullptr;
    // The index is kept in 16 bits, so it must lie within 0 to 65535 for FindItemByData to find it
    // again.
    SetItemData(item, static_cast<DWORD_PTR>(DataOf(group, static_cast<WORD>(index))));
    TVITEM images{};
    images.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    images.hItem = item;
    images.iImage = images.iSelectedImage = image;
    SetItem(&images);
    return item;
}

// ---- messages -------------------------------------------------------------------------------------

void CTreeCtrlExt::SetHotItem(HTREEITEM item)
{
    // Both the old and the new hot row need repainting, as one gains the hot look and the other
    // loses it. An item that is not visible has no rectangle and is skipped.
    if (item != m_hHotItem) {
        for (HTREEITEM changed : {item, m_hHotItem}) {
            CRect r;
            if (changed && GetItemRect(changed, &r, FALSE)) InvalidateRect(&r, TRUE);
        }
        // Paints at once, and DrawTree sets m_hHotItem itself from the cursor's position; the
        // assignment after it makes the caller's item the final one.
        UpdateWindow();
    }
    m_hHotItem = item;
}

void CTreeCtrlExt::OnMouseMove(UINT flags, CPoint point)
{
    // WM_SETCURSOR carries no position, so OnSetCursor tests this stored point again.
    m_ptLast = point;
    SetHotItem(HitTest(point, &m_nHitFlags));
    // The parent sees the movement too, as if the tree were not in the way, with the point
    // converted from the tree's client coordinates to its own.
    if (CWnd* parent = GetParent()) {
        CPoint inParent = point;
        ClientToScreen(&inParent);
        parent->ScreenToClient(&inParent);
        parent->SendMessage(WM_MOUSEMOVE, flags, MAKELPARAM(inParent.x, inParent.y));
    }
    CTreeCtrl::OnMouseMove(flags, point);
}

BOOL CTreeCtrlExt::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    const HTREEITEM item = HitTest(m_ptLast, &m_nHitFlags);
    SetHotItem(item);
    const stTreeCtrlExtItem* record = item ? Record(item) : nullptr;
    // The hit test also names an item when the pointer is level with it but beside it, so the
    // flags decide whether the pointer is really on one of its parts.
    if (record && !record->bEnabled && (m_nHitFlags & kCursorParts)) {
        ::SetCursor(m_hNoDropCursor);
        return TRUE;
    }
    return CTreeCtrl::OnSetCursor(wnd, hitTest, message);
}

void CTreeCtrlExt::OnItemExpanding(NMHDR* header, LRESULT* result)
{
    const auto* tree = reinterpret_cast<const NMTREEVIEW*>(header);
    const HTREEITEM item = tree->itemNew.hItem;
    const stTreeCtrlExtItem* record = Record(item);
    *result = 0;
    // A result of 1 makes the tree drop the change; an item without a record expands as usual.
    if (record && !record->bEnabled) {
        Expand(item, TVE_COLLAPSE);
        *result = 1;
    }
}

void CTreeCtrlExt::OnSelChanging(NMHDR* header, LRESULT* result)
{
    const auto* tree = reinterpret_cast<const NMTREEVIEW*>(header);
    // When the selection is being cleared the new handle is null, which has no record, so the
    // change goes through.
    const stTreeCtrlExtItem* record = Record(tree->itemNew.hItem);
    *result = record && !record->bEnabled ? 1 : 0;
}

// A deleted item's record goes with it, so a handle the tree hands out again starts clean.
void CTreeCtrlExt::OnDeleteItem(NMHDR* header, LRESULT* result)
{
    const auto* tree = reinterpret_cast<const NMTREEVIEW*>(header);
    // For this notification the tree fills in itemOld; itemNew does not name the deleted item.
    m_Items.erase(tree->itemOld.hItem);
    if (m_hHotItem == tree->itemOld.hItem) m_hHotItem = nullptr;
    *result = 0;
}

LRESULT CTreeCtrlExt::OnDropFiles(WPARAM wParam, LPARAM)
{
    const auto drop = reinterpret_cast<HDROP>(wParam);
    char name[1024];
    const UINT count = DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i)
        DragQueryFile(drop, i, name, sizeof name);
    DragFinish(drop);
    return Default();
}

// ---- painting -------------------------------------------------------------------------------------

void CTreeCtrlExt::OnPaint()
{
    PAINTSTRUCT ps{};
    const HDC dc = ::BeginPaint(m_hWnd, &ps);
    DrawTree(CDC::FromHandle(dc));
    ::EndPaint(m_hWnd, &ps);
}

COLORREF CTreeCtrlExt::ControlBkColor() const
{
    // The platform answers -1 when no colour was set and paints with the system's window colour,
    // so the same colour is used to fill around the items.
    const COLORREF bk = CTreeCtrl::GetBkColor();
    return bk == kNone ? GetSysColor(COLOR_WINDOW) : bk;
}

// Everything is composed in a bitmap of the client's size and reaches the window in one copy, so
// the platform's version of an item is not seen before this class has drawn over it.
void CTreeCtrlExt::DrawTree(CDC* dc)
{
    CRect clip;
    dc->GetClipBox(&clip);
    CRect client;
    GetClientRect(&client);
    CDC memory;
    memory.CreateCompatibleDC(dc);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(dc, client.Width(), client.Height());
    CBitmap* oldBitmap = memory.SelectObject(&bitmap);
    // Goes to the platform's window procedure directly: sending WM_PAINT would come back to
    // OnPaint. The tree paints into the DC passed in wParam, which supplies lines, buttons and
    // items without a record.
    CTreeCtrl::DefWindowProc(WM_PAINT, reinterpret_cast<WPARAM>(memory.GetSafeHdc()), 0);
    CRgn region;
    region.CreateRectRgnIndirect(&clip);
    memory.SelectClipRgn(&region);

    CPoint cursor;
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    // Worked out afresh, since scrolling or expanding can bring another item under a pointer that
    // has not moved; outside the client area there is no hot item.
    m_hHotItem = client.PtInRect(cursor) ? HitTest(cursor, &m_nHitFlags) : nullptr;
    m_hTreeImages = GetImageList(TVSIL_NORMAL);

    // The visible count covers rows that fit entirely; the extra one reaches a row cut off at the
    // bottom edge.
    const UINT most = GetVisibleCount() + 1;
    HTREEITEM item = GetFirstVisibleItem();
    for (UINT n = 0; item && n < most; ++n, item = GetNextVisibleItem(item)) {
        const stTreeCtrlExtItem* record = Record(item);
        if (!record) continue;
        stTreeItemDrawContext context;
        context.pDC = &memory;
        context.rcClient = client;
        context.hItem = item;
        // The context holds a copy of the record, so a change made to it while drawing does not
        // reach the map.
        context.item = *record;
        const UINT state = GetItemState(item, TVIS_BOLD | TVIS_SELECTED);
        context.bBold = (state & TVIS_BOLD) != 0;
        // Being level with the pointer is not enough: it must be on the icon, label or state icon.
        context.bHot = item == m_hHotItem && (m_nHitFlags & TVHT_ONITEM) != 0;
        context.bSelected = (state & TVIS_SELECTED) != 0;
        DrawItem(context);
    }
    dc->BitBlt(clip.left, clip.top, clip.Width(), clip.Height(), &memory, clip.left, clip.top, SRCCOPY);
    memory.SelectClipRgn(nullptr);
    // A bitmap still selected into a DC cannot be deleted, so the old one goes back before the
    // destructors run.
    memory.SelectObject(oldBitmap);
}

COLORREF CTreeCtrlExt::GetItemTextColor(const stTreeItemDrawContext& context) const
{
    const stTreeCtrlExtItem& r = context.item;
    // Disabled outranks selected, and selected outranks hot.
    if (!r.bEnabled) return GetSysColor(COLOR_GRAYTEXT);
    if (context.bSelected) return FirstSet({r.crSelText, r.crText}, GetSysColor(COLOR_WINDOWTEXT));
    if (context.bHot) {
        // A colour the label's own background would hide is passed over: the selected text colour
        // is meant for the selected background, and on a tree of that colour (the main view's
        // navigation tree) the label under the pointer went blank.
        const COLORREF bk = GetItemBkColor(context);
        // Example: with crHotText not set, crSelText white and a white background, both are passed
        // over and crText is used. If that is missing or white as well, the dark default remains.
        std::vector<COLORREF> visible;
        for (COLORREF c : {r.crHotText, r.crSelText, r.crText})
            if (c != kNone && c != bk) visible.push_back(c);
        return visible.empty() ? kHotTextDefault : visible.front();
    }
    return FirstSet({r.crText}, GetSysColor(COLOR_WINDOWTEXT));
}

COLORREF CTreeCtrlExt::GetItemBkColor(const stTreeItemDrawContext& context) const
{
    const stTreeCtrlExtItem& r = context.item;
    // A selected or hot colour that is not set falls back to the control's background, not to the
    // item's own crBk.
    const COLORREF chosen = context.bSelected ? r.crSelBk : context.bHot ? r.crHotBk : r.crBk;
    return chosen == kNone ? ControlBkColor() : chosen;
}

void CTreeCtrlExt::DrawItem(stTreeItemDrawContext& context)
{
    CDC* dc = context.pDC;
    CFont font; // outlives the saved state, which deselects it
    CSavedDC saved(dc);
    CRect label;
    if (!GetItemRect(context.hItem, &label, TRUE)) return;
    // The highlight runs from the label to the client's right edge; what the platform drew left of
    // the label is cleared to the tree's background, and DrawItemImage puts the icon back there.
    if (m_bFullRowHighlight) {
        label.right = context.rcClient.right;
        CRect full;
        GetItemRect(context.hItem, &full, FALSE);
        if (label.left - full.left > 0)
            dc->FillSolidRect(CRect(full.left, label.top, label.left, label.bottom), ControlBkColor());
    }

    LOGFONT lf{};
    if (context.item.lfFont.lfFaceName[0]) {
        lf = context.item.lfFont;
    } else {
        const auto font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
        ::GetObject(font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    }
    // Changes the local LOGFONT, so bold applies to a record's own font and to the control's alike
    // without altering either.
    if (context.bBold) lf.lfWeight = FW_BOLD;
    font.CreateFontIndirect(&lf);
    dc->SelectObject(&font);

    const COLORREF text = GetItemTextColor(context);
    const COLORREF bk = GetItemBkColor(context);
    dc->SetTextColor(text);
    dc->SetBkColor(bk);

    const HTREEITEM parent = GetParentItem(context.hItem);
    // Items directly under the first root item are treated as top level too, not just those
    // without a parent.
    const bool topLevel = !parent || parent == GetRootItem();
    const auto dottedFrame = [&](CRect r) {
        CPen pen(PS_DOT, 1, GetLineColor());
        CBrush brush(bk);
        CPen* oldPen = dc->SelectObject(&pen);
        CBrush* oldBrush = dc->SelectObject(&brush);
        dc->Rectangle(&r);
        dc->SelectObject(oldPen);
        dc->SelectObject(oldBrush);
    };
    if (!m_bFullRowHighlight && !context.bSelected) {
        if (!topLevel) label.right += 4;
        if (context.bHot) {
            CRect frame = label;
            if (topLevel) frame.bottom -= 1;
            dottedFrame(frame);
        } else {
            dc->FillSolidRect(&label, bk);
        }
    } else {
        // A copy is widened, as the text and icon positions are taken from the label itself.
        CRect grown = label;
        if (m_bFullRowHighlight) {
            grown.left -= 1;
            grown.right += 1;
            grown.bottom += 1;
        } else {
            grown.right += 4;
        }
        if (context.bSelected && !m_bFullRowHighlight)
            dottedFrame(grown);
        else
            dc->FillSolidRect(&grown, bk);
    }
    // The text of a hot item moves one pixel to the right; DrawItemImage allows for it.
    if (context.bHot) label.left += 1;
    DrawItemText(context, label, text, bk);
    DrawItemImage(context, label);
}

void CTreeCtrlExt::DrawItemText(const stTreeItemDrawContext& context, const CRect& label, COLORREF text,
                                COLORREF bk)
{
    CDC* dc = context.pDC;
    const CString shown = GetItemText(context.hItem) + " ";
    dc->SetBkMode(TRANSPARENT);
    // The emboss is a white copy of the text two pixels right and one down, with the grey text
    // over it. It is skipped where the system's grey is itself white, as the two would merge.
    if (!context.item.bEnabled && GetSysColor(COLOR_GRAYTEXT) != kWhite) {
        if (!m_bFullRowHighlight)
            dc->FillSolidRect(CRect(label.left - 1, label.top, label.right + 1, label.bottom + 1), bk);
        dc->SetTextColor(kWhite);
        dc->TextOut(label.left + 3, label.top + 2, shown);
        dc->SetTextColor(text);
    }
    dc->TextOut(label.left + 1, label.top + 1, shown);
}

void CTreeCtrlExt::DrawItemImage(const stTreeItemDrawContext& context, const CRect& label)
{
    TVITEM tv{};
    tv.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    tv.hItem = context.hItem;
    if (!GetItem(&tv)) return;
    int image = tv.iImage;
    if (tv.iSelectedImage >= 0) {
        // A next visible item whose parent is this one means the item is open, so iSelectedImage
        // serves as the picture for an expanded item, not for a selected one.
        const HTREEITEM next = GetNextVisibleItem(context.hItem);
        if (next && GetParentItem(next) == context.hItem) image = tv.iSelectedImage;
    }
    if (image < 0) return;
    // The icon takes a square of the label's height to its left: a label at 40 that is 16 high
    // puts it at 24 and clears 22 to 40.
    const int h = label.Height();
    int x = label.left - h;
    // Takes back the pixel DrawItem added for a hot item, so the icon stays still while the text
    // moves; on a selected item both move.
    if (context.bHot && !context.bSelected) x -= 1;
    const int y = label.top;
    context.pDC->FillSolidRect(CRect(x - 2, label.top, x + h, label.bottom), ControlBkColor());
    if (m_pCustomImages) {
        DrawCustomImage(context, image, x, y);
        return;
    }
    if (!m_hTreeImages) return;
    CQXBitmap* cached = CachedBitmapOf(h + 2);
    if (!cached) return;
    CDC own;
    CDC* into = cached->m_pBitmapDC;
    CBitmap* previous = nullptr;
    // A bitmap can be selected into one DC at a time, so if it already has a DC of its own, that
    // one is used.
    if (!into) {
        own.CreateCompatibleDC(context.pDC);
        previous = own.SelectObject(cached);
        into = &own;
    }
    // The cache saves the allocation, not the picture: the pixels are cleared and drawn again at
    // each use, so neither another item's icon nor the recolouring below carries over.
    into->FillSolidRect(0, 0, h + 2, h + 2, 0);
    ImageList_Draw(m_hTreeImages, image, into->GetSafeHdc(), 0, 0, ILD_NORMAL);
    // Released before DrawTransparent, which could not select the bitmap elsewhere while this DC
    // held it.
    if (into == &own) own.SelectObject(previous);
    cached->SetTransparentColor(0);
    cached->m_bUseTransparentBlt = TRUE;
    if (!context.item.bEnabled) {
        stColorMap map;
        map.BaseColor = 0x7F7F7F;
        map.KeyReplacement = kNone;
        map.MatchColor = kNone;
        map.KeyColor = kNone;
        map.DarkColor = 0xFFFFFF;
        map.LightColor = 0xFFFFFF;
        map.TwoTone = 0;
        map.Threshold = 0.5;
        map.Tolerance = 0;
        cached->Colorize(map);
    }
    cached->DrawTransparent(context.pDC, x, y, FALSE, 0);
}

void CTreeCtrlExt::DrawCustomImage(const stTreeItemDrawContext& context, int image, int x, int y)
{
    // Without a disabled list, disabled items show the normal picture. A disabled list alone has
    // no effect, as the caller comes here only when the normal list is set.
    CImageList* list =
        !context.item.bEnabled && m_pCustomDisabledImages ? m_pCustomDisabledImages : m_pCustomImages;
    list->Draw(context.pDC, image, CPoint(x, y), ILD_NORMAL);
}

// One bitmap per icon size, at most three: the matching slot, else the first empty one, else the
// third is replaced.
CQXBitmap* CTreeCtrlExt::CachedBitmapOf(int side)
{
    CachedBitmap* slot = nullptr;
    for (CachedBitmap& c : m_Bitmaps)
        if (c.bitmap && c.size.cx == side) return c.bitmap.get();
    for (CachedBitmap& c : m_Bitmaps)
        if (!c.bitmap) {
            slot = &c;
            break;
        }
    if (!slot) slot = &m_Bitmaps.back();
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), side, side, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    auto bitmap = std::make_unique<CQXBitmap>();
    // On failure the slot still holds what it had. On success the slot owns the bitmap, and the
    // returned pointer lasts until that slot is replaced.
    if (!bitmap->Attach(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0))) return nullptr;
    bitmap->UpdateBitmapInfo();
    slot->bitmap = std::move(bitmap);
    slot->size = CSize(side, side);
    return slot->bitmap.get();
}
