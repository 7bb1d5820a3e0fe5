// The common controls' class-library objects: each call is the control's message.
#include "platform/gui/CommonControlObjects.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Turns the rectangle's edges into the position and size CreateEx takes: left 10, top 20, right
// 110, bottom 45 gives 100 x 25 at (10, 20). WS_CHILD is added here, so callers pass just their
// own style bits. A child window has no menu, and Windows uses that argument for the control's id.
BOOL CreateCommonControl(CWnd& wnd, LPCSTR cls, DWORD style, const RECT& r, CWnd* parent, UINT id, DWORD exStyle = 0)
{
    return wnd.CreateEx(exStyle, cls, "", style | WS_CHILD, r.left, r.top, r.right - r.left, r.bottom - r.top,
                        parent ? parent->m_hWnd : nullptr, reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)));
}

// Packs a pointer into a message's LPARAM. SendMessage returns after the control has handled the
// message, so the address of a local structure may be passed.
template <class T>
LPARAM L(T value)
{
    return reinterpret_cast<LPARAM>(value);
}

} // namespace

// ---- image lists -------------------------------------------------------------------------------------
CImageList::~CImageList()
{
    // The object owns its list: a handle that must outlive it has to be taken out with Detach
    // first.
    DeleteImageList();
}
BOOL CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow)
{
    // The old list goes before the new one is made, so a failed Create leaves the object empty
    // rather than with its former list.
    DeleteImageList();
    m_hImageList = ImageList_Create(cx, cy, nFlags, nInitial, nGrow);
    return m_hImageList != nullptr;
}
BOOL CImageList::Attach(HIMAGELIST hImageList)
{
    // Refusing a second handle keeps the held list from being lost without being destroyed. On
    // FALSE the caller still owns the handle it passed.
    if (m_hImageList || !hImageList) return FALSE;
    m_hImageList = hImageList;
    return TRUE;
}
HIMAGELIST CImageList::Detach()
{
    // Ownership moves to the caller; with the member cleared, the destructor has nothing to
    // destroy.
    const HIMAGELIST h = m_hImageList;
    m_hImageList = nullptr;
    return h;
}
BOOL CImageList::DeleteImageList()
{
    if (!m_hImageList) return FALSE;
    ImageList_Destroy(m_hImageList);
    // Clearing the handle makes a later call, the destructor's included, return FALSE instead of
    // destroying the list twice.
    m_hImageList = nullptr;
    return TRUE;
}
int CImageList::GetImageCount() const
{
    return ImageList_GetImageCount(m_hImageList);
}
int CImageList::Add(CBitmap* pbmImage, CBitmap* pbmMask)
{
    return ImageList_Add(m_hImageList, pbmImage ? static_cast<HBITMAP>(*pbmImage) : nullptr,
                         pbmMask ? static_cast<HBITMAP>(*pbmMask) : nullptr);
}
int CImageList::Add(CBitmap* pbmImage, COLORREF crMask)
{
    return ImageList_AddMasked(m_hImageList, pbmImage ? static_cast<HBITMAP>(*pbmImage) : nullptr, crMask);
}
int CImageList::Add(HICON hIcon)
{
    // An index of -1 makes ImageList_ReplaceIcon append a new image instead of replacing one.
    return ImageList_ReplaceIcon(m_hImageList, -1, hIcon);
}
BOOL CImageList::Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle)
{
    return pDC && ImageList_Draw(m_hImageList, nImage, pDC->GetSafeHdc(), pt.x, pt.y, nStyle);
}
BOOL CImageList::BeginDrag(int nImage, CPoint ptHotSpot)
{
    // Starting a drag is the one step that uses this object's list. The drag calls below act on
    // the drag now in progress, whichever CImageList they are made through. The usual order is
    // BeginDrag, DragEnter, DragMove for each mouse move, DragLeave, EndDrag.
    return ImageList_BeginDrag(m_hImageList, nImage, ptHotSpot.x, ptHotSpot.y);
}
BOOL CImageList::DragEnter(CWnd* pWndLock, CPoint point)
{
    return ImageList_DragEnter(pWndLock ? pWndLock->m_hWnd : nullptr, point.x, point.y);
}
BOOL CImageList::DragMove(CPoint pt)
{
    return ImageList_DragMove(pt.x, pt.y);
}
BOOL CImageList::DragLeave(CWnd* pWndLock)
{
    return ImageList_DragLeave(pWndLock ? pWndLock->m_hWnd : nullptr);
}
BOOL CImageList::DragShowNolock(BOOL bShow)
{
    return ImageList_DragShowNolock(bShow);
}
void CImageList::EndDrag()
{
    ImageList_EndDrag();
}

// ---- header ------------------------------------------------------------------------------------------
BOOL CHeaderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateCommonControl(*this, WC_HEADER, dwStyle, rect, pParentWnd, nID);
}
int CHeaderCtrl::GetItemCount() const { return static_cast<int>(SendMessage(HDM_GETITEMCOUNT)); }
int CHeaderCtrl::InsertItem(int nPos, HDITEM* phdi) { return static_cast<int>(SendMessage(HDM_INSERTITEM, static_cast<WPARAM>(nPos), L(phdi))); }
BOOL CHeaderCtrl::DeleteItem(int nPos) { return static_cast<BOOL>(SendMessage(HDM_DELETEITEM, static_cast<WPARAM>(nPos))); }
BOOL CHeaderCtrl::GetItem(int nPos, HDITEM* p) const { return static_cast<BOOL>(SendMessage(HDM_GETITEM, static_cast<WPARAM>(nPos), L(p))); }
BOOL CHeaderCtrl::SetItem(int nPos, HDITEM* p) { return static_cast<BOOL>(SendMessage(HDM_SETITEM, static_cast<WPARAM>(nPos), L(p))); }
BOOL CHeaderCtrl::GetItemRect(int nIndex, LPRECT r) const { return static_cast<BOOL>(SendMessage(HDM_GETITEMRECT, static_cast<WPARAM>(nIndex), L(r))); }
// The HDLAYOUT carries two pointers, to a rectangle and to a WINDOWPOS. The header reads the space
// on offer from the first and writes its own placement to the second, so both must be set before
// the call.
BOOL CHeaderCtrl::Layout(HDLAYOUT* p) { return static_cast<BOOL>(SendMessage(HDM_LAYOUT, 0, L(p))); }
int CHeaderCtrl::HitTest(HDHITTESTINFO* p) { return static_cast<int>(SendMessage(HDM_HITTEST, 0, L(p))); }
// Order counts columns from left to right as shown, while the index stays with an item when the
// user drags it elsewhere.
int CHeaderCtrl::OrderToIndex(int nOrder) const { return static_cast<int>(SendMessage(HDM_ORDERTOINDEX, static_cast<WPARAM>(nOrder))); }
// The array must have room for n integers. Note that SetOrderArray takes the same two arguments
// the other way round.
BOOL CHeaderCtrl::GetOrderArray(LPINT a, int n) const { return static_cast<BOOL>(SendMessage(HDM_GETORDERARRAY, static_cast<WPARAM>(n), L(a))); }
BOOL CHeaderCtrl::SetOrderArray(int n, LPINT a) { return static_cast<BOOL>(SendMessage(HDM_SETORDERARRAY, static_cast<WPARAM>(n), L(a))); }
CImageList* CHeaderCtrl::SetImageList(CImageList* p)
{
    // The control gets the bare handle, and the destructor of p destroys that handle, so p has to
    // live as long as the header draws with it. A null p takes the list away.
    SendMessage(HDM_SETIMAGELIST, 0, L(p ? p->m_hImageList : nullptr));
    return nullptr; // the previous list is not an object of the caller's
}
HIMAGELIST CHeaderCtrl::GetImageList() const { return reinterpret_cast<HIMAGELIST>(SendMessage(HDM_GETIMAGELIST)); }

// ---- list ----------------------------------------------------------------------------------------------
BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateCommonControl(*this, WC_LISTVIEW, dwStyle, rect, pParentWnd, nID);
}
int CListCtrl::GetItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }
BOOL CListCtrl::SetItemCount(int n) { return static_cast<BOOL>(SendMessage(LVM_SETITEMCOUNT, static_cast<WPARAM>(n))); }
// The same message as SetItemCount with the flags in lParam; for a list that keeps no items of its
// own they control repainting and scrolling when the count changes.
BOOL CListCtrl::SetItemCountEx(int n, DWORD flags) { return static_cast<BOOL>(SendMessage(LVM_SETITEMCOUNT, static_cast<WPARAM>(n), flags)); }
int CListCtrl::InsertItem(const LVITEM* p) { return static_cast<int>(SendMessage(LVM_INSERTITEM, 0, L(p))); }
int CListCtrl::InsertItem(int nItem, LPCSTR text)
{
    LVITEM item{};
    // The mask names the fields that hold values; a field set without its bit is ignored. The
    // const_cast is needed because LVITEM also serves for reading text back, so its pointer is not
    // const; an insert just reads it.
    item.mask = LVIF_TEXT;
    item.iItem = nItem;
    item.pszText = const_cast<LPSTR>(text);
    return InsertItem(&item);
}
int CListCtrl::InsertItem(int nItem, LPCSTR text, int nImage)
{
    LVITEM item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = nItem;
    item.pszText = const_cast<LPSTR>(text);
    item.iImage = nImage;
    return InsertItem(&item);
}
BOOL CListCtrl::DeleteItem(int n) { return static_cast<BOOL>(SendMessage(LVM_DELETEITEM, static_cast<WPARAM>(n))); }
BOOL CListCtrl::DeleteAllItems() { return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS)); }
BOOL CListCtrl::GetItem(LVITEM* p) const { return static_cast<BOOL>(SendMessage(LVM_GETITEM, 0, L(p))); }
BOOL CListCtrl::SetItem(const LVITEM* p) { return static_cast<BOOL>(SendMessage(LVM_SETITEM, 0, L(p))); }
CString CListCtrl::GetItemText(int nItem, int nSubItem) const
{
    // Text is cut to 1023 characters plus the zero byte. The cleared buffer gives an empty string
    // when the message writes nothing. Use the overload with a caller's buffer for longer text.
    char buffer[1024] = {};
    GetItemText(nItem, nSubItem, buffer, sizeof buffer);
    return CString(buffer);
}
int CListCtrl::GetItemText(int nItem, int nSubItem, LPSTR text, int nLen) const
{
    // This message takes the item's index in wParam, so iItem and mask stay zero; the sub-item,
    // buffer and size are what the control reads from the structure.
    LVITEM item{};
    item.iSubItem = nSubItem;
    item.pszText = text;
    item.cchTextMax = nLen;
    return static_cast<int>(SendMessage(LVM_GETITEMTEXT, static_cast<WPARAM>(nItem), L(&item)));
}
BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCSTR text)
{
    LVITEM item{};
    item.iSubItem = nSubItem;
    item.pszText = const_cast<LPSTR>(text);
    return static_cast<BOOL>(SendMessage(LVM_SETITEMTEXT, static_cast<WPARAM>(nItem), L(&item)));
}
DWORD_PTR CListCtrl::GetItemData(int nItem) const
{
    LVITEM item{};
    item.mask = LVIF_PARAM;
    item.iItem = nItem;
    // The result is not checked. If the item does not exist, lParam keeps its zero from the
    // initialization, so 0 can mean a missing item as well as a stored zero.
    GetItem(&item);
    return static_cast<DWORD_PTR>(item.lParam);
}
BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR data)
{
    LVITEM item{};
    // With LVIF_PARAM as the sole mask bit, text, image and state stay as they are.
    item.mask = LVIF_PARAM;
    item.iItem = nItem;
    item.lParam = static_cast<LPARAM>(data);
    return SetItem(&item);
}
UINT CListCtrl::GetItemState(int nItem, UINT mask) const { return static_cast<UINT>(SendMessage(LVM_GETITEMSTATE, static_cast<WPARAM>(nItem), mask)); }
BOOL CListCtrl::SetItemState(int nItem, UINT state, UINT mask)
{
    // Only bits set in the mask change. State LVIS_SELECTED with mask LVIS_SELECTED | LVIS_FOCUSED
    // selects the item and takes the focus from it; without the second mask bit the focus would
    // stay as it was. An index of -1 applies the change to all items.
    LVITEM item{};
    item.state = state;
    item.stateMask = mask;
    return static_cast<BOOL>(SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(nItem), L(&item)));
}
BOOL CListCtrl::GetCheck(int nItem) const { return ((GetItemState(nItem, LVIS_STATEIMAGEMASK) >> 12) - 1) != 0 ? TRUE : FALSE; }
// Check boxes are state images: number 1 is the empty box and 2 the ticked one. The macro moves
// the number up to bit 12, giving 0x1000 or 0x2000, and the mask keeps selection and focus
// untouched.
BOOL CListCtrl::SetCheck(int nItem, BOOL check) { return SetItemState(nItem, INDEXTOSTATEIMAGEMASK(check ? 2 : 1), LVIS_STATEIMAGEMASK); }
// The search starts after nItem, so -1 begins with the first item, and -1 comes back when nothing
// matches. Feeding each result back in walks through, for instance, the selected items.
int CListCtrl::GetNextItem(int nItem, int flags) const { return static_cast<int>(SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(nItem), flags)); }
UINT CListCtrl::GetSelectedCount() const { return static_cast<UINT>(SendMessage(LVM_GETSELECTEDCOUNT)); }
int CListCtrl::GetSelectionMark() const { return static_cast<int>(SendMessage(LVM_GETSELECTIONMARK)); }
int CListCtrl::SetSelectionMark(int i) { return static_cast<int>(SendMessage(LVM_SETSELECTIONMARK, 0, i)); }
int CListCtrl::FindItem(LVFINDINFO* p, int start) const { return static_cast<int>(SendMessage(LVM_FINDITEM, static_cast<WPARAM>(start), L(p))); }
BOOL CListCtrl::GetItemRect(int nItem, LPRECT r, UINT code) const
{
    if (!r) return FALSE;
    // The message reads which part is wanted (bounds, icon, label) from left and then overwrites
    // the rectangle with the answer. Hence the null test above, and hence left may be changed even
    // when the call fails.
    r->left = static_cast<LONG>(code);
    return static_cast<BOOL>(SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(nItem), L(r)));
}
BOOL CListCtrl::GetSubItemRect(int iItem, int iSubItem, int area, CRect& ref) const
{
    // Two inputs travel inside the output rectangle: the wanted part in left and the sub-item in
    // top. Both must be set before sending, and whatever the caller had in them is lost.
    ref.left = area;
    ref.top = iSubItem;
    return static_cast<BOOL>(SendMessage(LVM_GETSUBITEMRECT, static_cast<WPARAM>(iItem), L(static_cast<RECT*>(&ref))));
}
int CListCtrl::HitTest(CPoint pt, UINT* flags) const
{
    // The item starts at -1, meaning none, so a control that leaves the structure alone still
    // reports no hit. The flags tell where the point lies, also when it is on no item.
    LVHITTESTINFO info{pt, 0, -1, 0};
    const int i = HitTest(&info);
    if (flags) *flags = info.flags;
    return i;
}
int CListCtrl::HitTest(LVHITTESTINFO* p) const { return static_cast<int>(SendMessage(LVM_HITTEST, 0, L(p))); }
// Unlike HitTest this also fills in iSubItem, so the structure tells which column was hit.
int CListCtrl::SubItemHitTest(LVHITTESTINFO* p) { return static_cast<int>(SendMessage(LVM_SUBITEMHITTEST, 0, L(p))); }
BOOL CListCtrl::EnsureVisible(int n, BOOL partial) { return static_cast<BOOL>(SendMessage(LVM_ENSUREVISIBLE, static_cast<WPARAM>(n), partial)); }
// The offsets may be negative. Converting cx to WPARAM extends its sign, so the control gets the
// same number back when it converts to int.
BOOL CListCtrl::Scroll(CSize size) { return static_cast<BOOL>(SendMessage(LVM_SCROLL, static_cast<WPARAM>(size.cx), size.cy)); }
BOOL CListCtrl::RedrawItems(int first, int last) { return static_cast<BOOL>(SendMessage(LVM_REDRAWITEMS, static_cast<WPARAM>(first), last)); }
BOOL CListCtrl::Update(int n) { return static_cast<BOOL>(SendMessage(LVM_UPDATE, static_cast<WPARAM>(n))); }
int CListCtrl::GetTopIndex() const { return static_cast<int>(SendMessage(LVM_GETTOPINDEX)); }
int CListCtrl::GetCountPerPage() const { return static_cast<int>(SendMessage(LVM_GETCOUNTPERPAGE)); }
CSize CListCtrl::ApproximateViewRect(CSize sz, int count) const
{
    // Width and height share one LPARAM with 16 bits each, so -1, which asks for the control's own
    // size, is sent as 0xFFFF. The answer is packed alike: 0x00C80140 means 320 wide and 200 high.
    const LRESULT r = SendMessage(LVM_APPROXIMATEVIEWRECT, static_cast<WPARAM>(count),
                                  MAKELPARAM(static_cast<WORD>(sz.cx), static_cast<WORD>(sz.cy)));
    return CSize(LOWORD(r), HIWORD(r));
}
int CListCtrl::InsertColumn(int nCol, const LVCOLUMN* p) { return static_cast<int>(SendMessage(LVM_INSERTCOLUMN, static_cast<WPARAM>(nCol), L(p))); }
int CListCtrl::InsertColumn(int nCol, LPCSTR heading, int format, int width, int subItem)
{
    LVCOLUMN c{};
    c.mask = LVCF_TEXT | LVCF_FMT;
    c.pszText = const_cast<LPSTR>(heading);
    c.fmt = format;
    // A negative width or sub-item means not given: its mask bit stays off and the control uses
    // its default. Zero counts as given, so a width of 0 makes a hidden column.
    if (width >= 0) {
        c.mask |= LVCF_WIDTH;
        c.cx = width;
    }
    if (subItem >= 0) {
        c.mask |= LVCF_SUBITEM;
        c.iSubItem = subItem;
    }
    return InsertColumn(nCol, &c);
}
BOOL CListCtrl::DeleteColumn(int n) { return static_cast<BOOL>(SendMessage(LVM_DELETECOLUMN, static_cast<WPARAM>(n))); }
BOOL CListCtrl::GetColumn(int n, LVCOLUMN* p) const { return static_cast<BOOL>(SendMessage(LVM_GETCOLUMN, static_cast<WPARAM>(n), L(p))); }
BOOL CListCtrl::SetColumn(int n, const LVCOLUMN* p) { return static_cast<BOOL>(SendMessage(LVM_SETCOLUMN, static_cast<WPARAM>(n), L(p))); }
int CListCtrl::GetColumnWidth(int n) const { return static_cast<int>(SendMessage(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(n))); }
// The width goes in the low 16 bits. The special values -1 (fit the items) and -2 (fit the heading
// too) are therefore sent as 0xFFFF and 0xFFFE.
BOOL CListCtrl::SetColumnWidth(int n, int cx) { return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(n), MAKELPARAM(static_cast<WORD>(cx), 0))); }
BOOL CListCtrl::GetColumnOrderArray(LPINT a, int n)
{
    // A negative n means all columns, and the count is asked from the list's header window. The
    // caller's array must then have room for every column: five columns need five integers.
    if (n < 0) n = static_cast<int>(::SendMessage(reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER)), HDM_GETITEMCOUNT, 0, 0));
    return static_cast<BOOL>(SendMessage(LVM_GETCOLUMNORDERARRAY, static_cast<WPARAM>(n), L(a)));
}
BOOL CListCtrl::SetColumnOrderArray(int n, LPINT a) { return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNORDERARRAY, static_cast<WPARAM>(n), L(a))); }
CHeaderCtrl* CListCtrl::GetHeaderCtrl()
{
    // A subclassed header has its own object; otherwise a temporary one, as for any handle.
    const HWND h = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
    return h ? static_cast<CHeaderCtrl*>(CWnd::FromHandle(h)) : nullptr;
}
COLORREF CListCtrl::GetBkColor() const { return static_cast<COLORREF>(SendMessage(LVM_GETBKCOLOR)); }
BOOL CListCtrl::SetBkColor(COLORREF c) { return static_cast<BOOL>(SendMessage(LVM_SETBKCOLOR, 0, static_cast<LPARAM>(c))); }
COLORREF CListCtrl::GetTextColor() const { return static_cast<COLORREF>(SendMessage(LVM_GETTEXTCOLOR)); }
BOOL CListCtrl::SetTextColor(COLORREF c) { return static_cast<BOOL>(SendMessage(LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(c))); }
COLORREF CListCtrl::GetTextBkColor() const { return static_cast<COLORREF>(SendMessage(LVM_GETTEXTBKCOLOR)); }
BOOL CListCtrl::SetTextBkColor(COLORREF c) { return static_cast<BOOL>(SendMessage(LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(c))); }
CImageList* CListCtrl::SetImageList(CImageList* p, int type)
{
    // The type picks which of the list's image lists is replaced: large icons, small icons or
    // state images.
    SendMessage(LVM_SETIMAGELIST, static_cast<WPARAM>(type), L(p ? p->m_hImageList : nullptr));
    // The former list is not reported. A caller that needs it has to read it with GetImageList
    // before this call.
    return nullptr;
}
HIMAGELIST CListCtrl::GetImageList(int type) const { return reinterpret_cast<HIMAGELIST>(SendMessage(LVM_GETIMAGELIST, static_cast<WPARAM>(type))); }
DWORD CListCtrl::GetExtendedStyle() const { return static_cast<DWORD>(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE)); }
// A mask of 0 in wParam makes the control replace the whole set of extended styles. To add one,
// combine it with the result of GetExtendedStyle, or the others are switched off. The former set
// is returned.
DWORD CListCtrl::SetExtendedStyle(DWORD s) { return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(s))); }
HWND CListCtrl::GetToolTips() const { return reinterpret_cast<HWND>(SendMessage(LVM_GETTOOLTIPS)); }
HWND CListCtrl::EditLabel(int n) { return reinterpret_cast<HWND>(SendMessage(LVM_EDITLABEL, static_cast<WPARAM>(n))); }
HWND CListCtrl::GetEditControl() const { return reinterpret_cast<HWND>(SendMessage(LVM_GETEDITCONTROL)); }

// ---- tree ----------------------------------------------------------------------------------------------
namespace {
// Message results are integers wide enough for a pointer; this gives the tree's results their
// handle type back. Null means no such item, or a failed insert.
HTREEITEM Item(LRESULT r)
{
    return reinterpret_cast<HTREEITEM>(r);
}
} // namespace

BOOL CTreeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateCommonControl(*this, WC_TREEVIEW, dwStyle, rect, pParentWnd, nID);
}
HTREEITEM CTreeCtrl::InsertItem(LPTVINSERTSTRUCT p) { return Item(SendMessage(TVM_INSERTITEM, 0, L(p))); }
HTREEITEM CTreeCtrl::InsertItem(LPCSTR text, HTREEITEM parent, HTREEITEM after)
{
    // Besides real items, parent and after can be the TVI_ constants, such as TVI_ROOT for a
    // top-level item and TVI_LAST or TVI_SORT for its place among its siblings.
    TVINSERTSTRUCT ins{};
    ins.hParent = parent;
    ins.hInsertAfter = after;
    ins.item.mask = TVIF_TEXT;
    ins.item.pszText = const_cast<LPSTR>(text);
    return InsertItem(&ins);
}
HTREEITEM CTreeCtrl::InsertItem(LPCSTR text, int image, int selectedImage, HTREEITEM parent, HTREEITEM after)
{
    TVINSERTSTRUCT ins{};
    ins.hParent = parent;
    ins.hInsertAfter = after;
    // Normal and selected image have separate mask bits. With the second one left out, the item
    // would not show the caller's selectedImage when selected.
    ins.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    ins.item.pszText = const_cast<LPSTR>(text);
    ins.item.iImage = image;
    ins.item.iSelectedImage = selectedImage;
    return InsertItem(&ins);
}
BOOL CTreeCtrl::DeleteItem(HTREEITEM h) { return static_cast<BOOL>(SendMessage(TVM_DELETEITEM, 0, L(h))); }
// The tree treats TVI_ROOT as the parent of all top-level items, so deleting it empties the
// control.
BOOL CTreeCtrl::DeleteAllItems() { return DeleteItem(TVI_ROOT); }
BOOL CTreeCtrl::Expand(HTREEITEM h, UINT code) { return static_cast<BOOL>(SendMessage(TVM_EXPAND, code, L(h))); }
UINT CTreeCtrl::GetCount() const { return static_cast<UINT>(SendMessage(TVM_GETCOUNT)); }
// The getters below all go through this message, with code naming the relation to follow. Null
// marks the end, so GetChildItem followed by repeated GetNextSiblingItem visits the children of an
// item. Save the next handle before deleting an item, since a deleted handle cannot be used to go
// on.
HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM h, UINT code) const { return Item(SendMessage(TVM_GETNEXTITEM, code, L(h))); }
HTREEITEM CTreeCtrl::GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM h) const { return GetNextItem(h, TVGN_CHILD); }
HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM h) const { return GetNextItem(h, TVGN_NEXT); }
HTREEITEM CTreeCtrl::GetPrevSiblingItem(HTREEITEM h) const { return GetNextItem(h, TVGN_PREVIOUS); }
HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM h) const { return GetNextItem(h, TVGN_PARENT); }
HTREEITEM CTreeCtrl::GetFirstVisibleItem() const { return GetNextItem(nullptr, TVGN_FIRSTVISIBLE); }
HTREEITEM CTreeCtrl::GetNextVisibleItem(HTREEITEM h) const { return GetNextItem(h, TVGN_NEXTVISIBLE); }
HTREEITEM CTreeCtrl::GetPrevVisibleItem(HTREEITEM h) const { return GetNextItem(h, TVGN_PREVIOUSVISIBLE); }
// The tree calls its selected item the caret; there is at most one. The drop highlight is
// separate, so both can be set on different items during a drag.
HTREEITEM CTreeCtrl::GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
HTREEITEM CTreeCtrl::GetDropHilightItem() const { return GetNextItem(nullptr, TVGN_DROPHILITE); }
BOOL CTreeCtrl::ItemHasChildren(HTREEITEM h) const
{
    TVITEM item{};
    item.mask = TVIF_CHILDREN | TVIF_HANDLE;
    item.hItem = h;
    // The answer comes from the item's cChildren field, which a program can set itself to show an
    // expand button before the children are added. TRUE is therefore no promise that GetChildItem
    // finds one. A failed GetItem gives FALSE.
    return GetItem(&item) && item.cChildren != 0;
}
// A null item clears what code names: the selection for TVGN_CARET, the highlight for
// TVGN_DROPHILITE. A drag should end with SelectDropTarget(nullptr), or the last target stays
// highlighted.
BOOL CTreeCtrl::Select(HTREEITEM h, UINT code) { return static_cast<BOOL>(SendMessage(TVM_SELECTITEM, code, L(h))); }
BOOL CTreeCtrl::SelectItem(HTREEITEM h) { return Select(h, TVGN_CARET); }
BOOL CTreeCtrl::SelectDropTarget(HTREEITEM h) { return Select(h, TVGN_DROPHILITE); }
BOOL CTreeCtrl::GetItem(TVITEM* p) const { return static_cast<BOOL>(SendMessage(TVM_GETITEM, 0, L(p))); }
BOOL CTreeCtrl::SetItem(TVITEM* p) { return static_cast<BOOL>(SendMessage(TVM_SETITEM, 0, L(p))); }
CString CTreeCtrl::GetItemText(HTREEITEM h) const
{
    char buffer[1024] = {};
    TVITEM item{};
    // The tree finds the item by hItem, and TVIF_HANDLE marks that field as filled in.
    item.mask = TVIF_TEXT | TVIF_HANDLE;
    item.hItem = h;
    item.pszText = buffer;
    item.cchTextMax = sizeof buffer;
    // A failed call leaves the buffer cleared, which gives an empty string. Longer text is cut to
    // 1023 characters.
    GetItem(&item);
    return CString(buffer);
}
BOOL CTreeCtrl::SetItemText(HTREEITEM h, LPCSTR text)
{
    TVITEM item{};
    item.mask = TVIF_TEXT | TVIF_HANDLE;
    item.hItem = h;
    item.pszText = const_cast<LPSTR>(text);
    return SetItem(&item);
}
DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM h) const
{
    TVITEM item{};
    item.mask = TVIF_PARAM | TVIF_HANDLE;
    item.hItem = h;
    // As with the list, a handle the tree does not accept gives 0, the same as a stored zero.
    GetItem(&item);
    return static_cast<DWORD_PTR>(item.lParam);
}
BOOL CTreeCtrl::SetItemData(HTREEITEM h, DWORD_PTR data)
{
    TVITEM item{};
    item.mask = TVIF_PARAM | TVIF_HANDLE;
    item.hItem = h;
    item.lParam = static_cast<LPARAM>(data);
    return SetItem(&item);
}
// Here the item itself is in wParam, as the message has no structure; lParam tells which state
// bits are asked for.
UINT CTreeCtrl::GetItemState(HTREEITEM h, UINT mask) const { return static_cast<UINT>(SendMessage(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(h), mask)); }
BOOL CTreeCtrl::SetItemState(HTREEITEM h, UINT state, UINT mask)
{
    TVITEM item{};
    // The list has a message of its own for this, while the tree takes state as part of SetItem.
    // Bits outside stateMask keep their value.
    item.mask = TVIF_STATE | TVIF_HANDLE;
    item.hItem = h;
    item.state = state;
    item.stateMask = mask;
    return SetItem(&item);
}
BOOL CTreeCtrl::GetItemRect(HTREEITEM h, LPRECT r, BOOL textOnly) const
{
    if (!r) return FALSE;
    // Guards the copy below: the handle, 8 bytes in a 64-bit build, must fit in the 16 bytes of a
    // RECT.
    static_assert(sizeof(HTREEITEM) <= sizeof(RECT));
    // A byte copy is used because a RECT is aligned for 4-byte numbers, which is not enough for
    // storing an 8-byte pointer directly. textOnly narrows the answer to the label instead of the
    // whole row.
    std::memcpy(r, &h, sizeof h); // the item goes in where the rectangle comes out
    return static_cast<BOOL>(SendMessage(TVM_GETITEMRECT, static_cast<WPARAM>(textOnly), L(r)));
}
HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT* flags) const
{
    // The item starts as null, so a point that hits nothing yields null; flags then tell on which
    // side or in what empty area it lies.
    TVHITTESTINFO info{pt, 0, nullptr};
    const HTREEITEM h = HitTest(&info);
    if (flags) *flags = info.flags;
    return h;
}
HTREEITEM CTreeCtrl::HitTest(TVHITTESTINFO* p) const { return Item(SendMessage(TVM_HITTEST, 0, L(p))); }
BOOL CTreeCtrl::EnsureVisible(HTREEITEM h) { return static_cast<BOOL>(SendMessage(TVM_ENSUREVISIBLE, 0, L(h))); }
UINT CTreeCtrl::GetVisibleCount() const { return static_cast<UINT>(SendMessage(TVM_GETVISIBLECOUNT)); }
UINT CTreeCtrl::GetIndent() const { return static_cast<UINT>(SendMessage(TVM_GETINDENT)); }
void CTreeCtrl::SetIndent(UINT n) { SendMessage(TVM_SETINDENT, n); }
CImageList* CTreeCtrl::SetImageList(CImageList* p, int type)
{
    SendMessage(TVM_SETIMAGELIST, static_cast<WPARAM>(type), L(p ? p->m_hImageList : nullptr));
    return nullptr;
}
HIMAGELIST CTreeCtrl::GetImageList(UINT type) const { return reinterpret_cast<HIMAGELIST>(SendMessage(TVM_GETIMAGELIST, type)); }
COLORREF CTreeCtrl::GetBkColor() const { return static_cast<COLORREF>(SendMessage(TVM_GETBKCOLOR)); }
// Returns the former color, unlike the list's SetBkColor, which returns success or failure.
COLORREF CTreeCtrl::SetBkColor(COLORREF c) { return static_cast<COLORREF>(SendMessage(TVM_SETBKCOLOR, 0, static_cast<LPARAM>(c))); }
COLORREF CTreeCtrl::GetTextColor() const { return static_cast<COLORREF>(SendMessage(TVM_GETTEXTCOLOR)); }
COLORREF CTreeCtrl::SetTextColor(COLORREF c) { return static_cast<COLORREF>(SendMessage(TVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(c))); }
COLORREF CTreeCtrl::GetLineColor() const { return static_cast<COLORREF>(SendMessage(TVM_GETLINECOLOR)); }
COLORREF CTreeCtrl::SetLineColor(COLORREF c) { return static_cast<COLORREF>(SendMessage(TVM_SETLINECOLOR, 0, static_cast<LPARAM>(c))); }
SHORT CTreeCtrl::GetItemHeight() const { return static_cast<SHORT>(SendMessage(TVM_GETITEMHEIGHT)); }
// The sign is kept in the conversion, so -1, which restores the default height, arrives intact.
// The former height is returned.
SHORT CTreeCtrl::SetItemHeight(SHORT cy) { return static_cast<SHORT>(SendMessage(TVM_SETITEMHEIGHT, static_cast<WPARAM>(cy))); }
HWND CTreeCtrl::GetToolTips() const { return reinterpret_cast<HWND>(SendMessage(TVM_GETTOOLTIPS)); }
namespace {
// Wraps a list the control has just made for the caller. The caller must delete the returned
// object, whose destructor then destroys the list; a null result means no list was made.
CImageList* Owned(LRESULT list)
{
    if (!list) return nullptr;
    auto* images = new CImageList;
    images->Attach(reinterpret_cast<HIMAGELIST>(list));
    return images;
}
} // namespace

CImageList* CTreeCtrl::CreateDragImage(HTREEITEM h) { return Owned(SendMessage(TVM_CREATEDRAGIMAGE, 0, L(h))); }

// ---- tab -----------------------------------------------------------------------------------------------
BOOL CTabCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateCommonControl(*this, WC_TABCONTROL, dwStyle, rect, pParentWnd, nID);
}
int CTabCtrl::GetItemCount() const { return static_cast<int>(SendMessage(TCM_GETITEMCOUNT)); }
// Gives the new tab's index, or -1 on failure. Tabs from the inserted position on move up by one,
// so indexes kept elsewhere need adjusting.
LONG CTabCtrl::InsertItem(int n, TCITEM* p) { return static_cast<LONG>(SendMessage(TCM_INSERTITEM, static_cast<WPARAM>(n), L(p))); }
LONG CTabCtrl::InsertItem(int n, LPCSTR text)
{
    TCITEM item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<LPSTR>(text);
    return InsertItem(n, &item);
}
BOOL CTabCtrl::DeleteItem(int n) { return static_cast<BOOL>(SendMessage(TCM_DELETEITEM, static_cast<WPARAM>(n))); }
BOOL CTabCtrl::DeleteAllItems() { return static_cast<BOOL>(SendMessage(TCM_DELETEALLITEMS)); }
BOOL CTabCtrl::GetItem(int n, TCITEM* p) const { return static_cast<BOOL>(SendMessage(TCM_GETITEM, static_cast<WPARAM>(n), L(p))); }
BOOL CTabCtrl::SetItem(int n, TCITEM* p) { return static_cast<BOOL>(SendMessage(TCM_SETITEM, static_cast<WPARAM>(n), L(p))); }
BOOL CTabCtrl::GetItemRect(int n, LPRECT r) const { return static_cast<BOOL>(SendMessage(TCM_GETITEMRECT, static_cast<WPARAM>(n), L(r))); }
int CTabCtrl::GetCurSel() const { return static_cast<int>(SendMessage(TCM_GETCURSEL)); }
// The result is the index selected before, or -1 if there was none, and not a sign of success.
int CTabCtrl::SetCurSel(int n) { return static_cast<int>(SendMessage(TCM_SETCURSEL, static_cast<WPARAM>(n))); }
int CTabCtrl::GetCurFocus() const { return static_cast<int>(SendMessage(TCM_GETCURFOCUS)); }
void CTabCtrl::SetCurFocus(int n) { SendMessage(TCM_SETCURFOCUS, static_cast<WPARAM>(n)); }
int CTabCtrl::HitTest(TCHITTESTINFO* p) const { return static_cast<int>(SendMessage(TCM_HITTEST, 0, L(p))); }
// Works on r in place and in two directions: larger TRUE turns a display area into the window size
// needed around it, and FALSE turns a window rectangle into the area left for a page below the
// tabs.
void CTabCtrl::AdjustRect(BOOL larger, LPRECT r) { SendMessage(TCM_ADJUSTRECT, static_cast<WPARAM>(larger), L(r)); }
CSize CTabCtrl::SetItemSize(CSize size)
{
    // Width goes in the low word and height in the high word: 80 x 24 is sent as 0x00180050. The
    // returned size is the former one, packed the same way.
    const LRESULT r = SendMessage(TCM_SETITEMSIZE, 0, MAKELPARAM(static_cast<WORD>(size.cx), static_cast<WORD>(size.cy)));
    return CSize(LOWORD(r), HIWORD(r));
}
void CTabCtrl::SetPadding(CSize size) { SendMessage(TCM_SETPADDING, 0, MAKELPARAM(static_cast<WORD>(size.cx), static_cast<WORD>(size.cy))); }
int CTabCtrl::GetRowCount() const { return static_cast<int>(SendMessage(TCM_GETROWCOUNT)); }
CImageList* CTabCtrl::SetImageList(CImageList* p)
{
    SendMessage(TCM_SETIMAGELIST, 0, L(p ? p->m_hImageList : nullptr));
    return nullptr;
}
HIMAGELIST CTabCtrl::GetImageList() const { return reinterpret_cast<HIMAGELIST>(SendMessage(TCM_GETIMAGELIST)); }

// ---- up-down -------------------------------------------------------------------------------------------
BOOL CSpinButtonCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateCommonControl(*this, UPDOWN_CLASS, dwStyle, rect, pParentWnd, nID);
}
// The upper limit goes in the low word and the lower one in the high word, the reverse of the
// argument order: -5 to 100 is sent as 0xFFFB0064. Swapping them would turn the direction of the
// arrows round.
void CSpinButtonCtrl::SetRange(short lower, short upper) { SendMessage(UDM_SETRANGE, 0, MAKELPARAM(static_cast<WORD>(upper), static_cast<WORD>(lower))); }
void CSpinButtonCtrl::SetRange32(int lower, int upper) { SendMessage(UDM_SETRANGE32, static_cast<WPARAM>(lower), upper); }
void CSpinButtonCtrl::GetRange(int& lower, int& upper) const
{
    const LRESULT r = SendMessage(UDM_GETRANGE);
    // The casts to short bring the sign back: HIWORD gives 65531 for 0xFFFB, and the cast makes it
    // -5. Ranges beyond 16 bits need GetRange32.
    lower = static_cast<short>(HIWORD(r));
    upper = static_cast<short>(LOWORD(r));
}
// The control writes through both pointers, so both results come from one message and its return
// value is not needed.
void CSpinButtonCtrl::GetRange32(int& lower, int& upper) const { SendMessage(UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower), L(&upper)); }
// Sends the position as 16 bits and returns the former one, with its sign restored by the cast.
// For positions outside -32768 to 32767 use SetPos32.
int CSpinButtonCtrl::SetPos(int pos) { return static_cast<short>(LOWORD(SendMessage(UDM_SETPOS, 0, MAKELPARAM(static_cast<WORD>(pos), 0)))); }
int CSpinButtonCtrl::GetPos() const { return static_cast<int>(SendMessage(UDM_GETPOS)); }
int CSpinButtonCtrl::SetPos32(int pos) { return static_cast<int>(SendMessage(UDM_SETPOS32, 0, pos)); }
// A non-null error pointer receives TRUE when the position could not be read, for example when the
// buddy's text is not a number.
int CSpinButtonCtrl::GetPos32(LPBOOL error) const { return static_cast<int>(SendMessage(UDM_GETPOS32, 0, L(error))); }
CWnd* CSpinButtonCtrl::SetBuddy(CWnd* buddy)
{
    // Returns the buddy in use before the call. A null argument sends a null handle, which leaves
    // the control without one.
    return CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy ? buddy->m_hWnd : nullptr))));
}
CWnd* CSpinButtonCtrl::GetBuddy() const { return CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(UDM_GETBUDDY))); }
// The array holds n steps, each with a number of seconds and an increment, in rising order of
// seconds: holding the button longer makes the value run faster.
BOOL CSpinButtonCtrl::SetAccel(int n, UDACCEL* p) { return static_cast<BOOL>(SendMessage(UDM_SETACCEL, static_cast<WPARAM>(n), L(p))); }
UINT CSpinButtonCtrl::GetAccel(int n, UDACCEL* p) const { return static_cast<UINT>(SendMessage(UDM_GETACCEL, static_cast<WPARAM>(n), L(p))); }
int CSpinButtonCtrl::SetBase(int base) { return static_cast<int>(SendMessage(UDM_SETBASE, static_cast<WPARAM>(base))); }
UINT CSpinButtonCtrl::GetBase() const { return static_cast<UINT>(SendMessage(UDM_GETBASE)); }

// ---- progress ------------------------------------------------------------------------------------------
BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateCommonControl(*this, PROGRESS_CLASS, dwStyle, rect, pParentWnd, nID);
}
// Here the lower limit is in the low word, the opposite of the up-down control's SetRange. The two
// lines must not be copied from one another.
void CProgressCtrl::SetRange(short lower, short upper) { SendMessage(PBM_SETRANGE, 0, MAKELPARAM(static_cast<WORD>(lower), static_cast<WORD>(upper))); }
void CProgressCtrl::SetRange32(int lower, int upper) { SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(lower), upper); }
void CProgressCtrl::GetRange(int& lower, int& upper) const
{
    PBRANGE r{};
    // The message's return value carries just one limit, picked by wParam, so both are read from
    // the structure. If nothing is written, both come out as 0.
    SendMessage(PBM_GETRANGE, TRUE, L(&r));
    lower = r.iLow;
    upper = r.iHigh;
}
int CProgressCtrl::GetPos() const { return static_cast<int>(SendMessage(PBM_GETPOS)); }
int CProgressCtrl::SetPos(int pos) { return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(pos))); }
// Moves by a signed amount relative to the current position and returns the position before the
// move, as SetPos and StepIt do.
int CProgressCtrl::OffsetPos(int pos) { return static_cast<int>(SendMessage(PBM_DELTAPOS, static_cast<WPARAM>(pos))); }
int CProgressCtrl::SetStep(int step) { return static_cast<int>(SendMessage(PBM_SETSTEP, static_cast<WPARAM>(step))); }
int CProgressCtrl::StepIt() { return static_cast<int>(SendMessage(PBM_STEPIT)); }
COLORREF CProgressCtrl::SetBarColor(COLORREF c) { return static_cast<COLORREF>(SendMessage(PBM_SETBARCOLOR, 0, static_cast<LPARAM>(c))); }
COLORREF CProgressCtrl::SetBkColor(COLORREF c) { return static_cast<COLORREF>(SendMessage(PBM_SETBKCOLOR, 0, static_cast<LPARAM>(c))); }

// ---- tooltip -------------------------------------------------------------------------------------------
namespace {
// Builds the structure that identifies a tool to the tooltip control. A tool is known by the pair
// hwnd and uId, so changing or removing one needs the same window and id it was added with. Id 0
// stands for the whole window. A null window gives a structure with nothing but its size set, the
// text left out as well.
TOOLINFO ToolOf(CWnd* wnd, UINT_PTR id, LPCSTR text = nullptr, LPCRECT rect = nullptr)
{
    TOOLINFO ti{};
    // The control uses cbSize to tell which form of the structure it was given, so it has to be
    // set before any message is sent.
    ti.cbSize = sizeof ti;
    if (!wnd) return ti;
    if (id == 0) {
        // The window itself is the tool, reported to its parent.
        ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        // A window without a parent reports to itself, so hwnd is not left null.
        ti.hwnd = ::GetParent(wnd->m_hWnd) ? ::GetParent(wnd->m_hWnd) : wnd->m_hWnd;
        ti.uId = reinterpret_cast<UINT_PTR>(wnd->m_hWnd);
    } else {
        // A tool with an id is an area inside the window. TTF_SUBCLASS is not set here, so the
        // control does not see the window's mouse messages by itself; they have to be passed on
        // through RelayEvent.
        ti.hwnd = wnd->m_hWnd;
        ti.uId = id;
        // Without a rectangle the tool covers the client area as it is now. It does not follow a
        // later resize; SetToolRect has to be called then.
        if (rect) ti.rect = *rect;
        else ::GetClientRect(wnd->m_hWnd, &ti.rect);
    }
    ti.lpszText = const_cast<LPSTR>(text);
    return ti;
}
} // namespace

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle)
{
    // A tip is a popup, not a child, so it can reach beyond its parent's edges. It starts with no
    // size because the control works out size and place each time it shows a tip.
    return CreateEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, "", WS_POPUP | dwStyle, 0, 0, 0, 0,
                    pParentWnd ? pParentWnd->m_hWnd : nullptr, nullptr);
}
BOOL CToolTipCtrl::AddTool(CWnd* wnd, LPCSTR text, LPCRECT rect, UINT_PTR id)
{
    TOOLINFO ti = ToolOf(wnd, id, text, rect);
    return static_cast<BOOL>(SendMessage(TTM_ADDTOOL, 0, L(&ti)));
}
void CToolTipCtrl::DelTool(CWnd* wnd, UINT_PTR id)
{
    // Neither text nor rectangle is given, since window and id are enough to find the tool.
    TOOLINFO ti = ToolOf(wnd, id);
    SendMessage(TTM_DELTOOL, 0, L(&ti));
}
BOOL CToolTipCtrl::GetToolInfo(TOOLINFO& info, CWnd* wnd, UINT_PTR id) const
{
    // Overwrites the caller's structure completely before asking, so values put there beforehand,
    // a text buffer included, do not reach the control.
    info = ToolOf(wnd, id);
    return static_cast<BOOL>(SendMessage(TTM_GETTOOLINFO, 0, L(&info)));
}
void CToolTipCtrl::SetToolInfo(LPTOOLINFO p) { SendMessage(TTM_SETTOOLINFO, 0, L(p)); }
void CToolTipCtrl::SetToolRect(CWnd* wnd, UINT_PTR id, LPCRECT r)
{
    // A null r means the window's present client area. For id 0 the rectangle is not used, as that
    // tool is the window itself.
    TOOLINFO ti = ToolOf(wnd, id, nullptr, r);
    SendMessage(TTM_NEWTOOLRECT, 0, L(&ti));
}
void CToolTipCtrl::UpdateTipText(LPCSTR text, CWnd* wnd, UINT_PTR id)
{
    TOOLINFO ti = ToolOf(wnd, id, text);
    SendMessage(TTM_UPDATETIPTEXT, 0, L(&ti));
}
int CToolTipCtrl::GetToolCount() const { return static_cast<int>(SendMessage(TTM_GETTOOLCOUNT)); }
void CToolTipCtrl::RelayEvent(LPMSG m) { SendMessage(TTM_RELAYEVENT, 0, L(m)); }
void CToolTipCtrl::Activate(BOOL on) { SendMessage(TTM_ACTIVATE, static_cast<WPARAM>(on)); }
void CToolTipCtrl::Pop() { SendMessage(TTM_POP); }
void CToolTipCtrl::Update() { SendMessage(TTM_UPDATE); }
// Sets the three delays together: the control derives the time before showing, the time it stays
// and the shorter wait between neighboring tools from one number of milliseconds.
void CToolTipCtrl::SetDelayTime(UINT delay) { SendMessage(TTM_SETDELAYTIME, TTDT_AUTOMATIC, static_cast<LPARAM>(delay)); }
// Sets one delay. The time travels in the low word, so it has to fit in 16 bits: 70000 would
// arrive as 4464.
void CToolTipCtrl::SetDelayTime(DWORD which, int ms) { SendMessage(TTM_SETDELAYTIME, which, MAKELPARAM(static_cast<WORD>(ms), 0)); }
int CToolTipCtrl::GetDelayTime(DWORD which) const { return static_cast<int>(SendMessage(TTM_GETDELAYTIME, which)); }
void CToolTipCtrl::SetMargin(LPRECT r) { SendMessage(TTM_SETMARGIN, 0, L(r)); }
void CToolTipCtrl::GetMargin(LPRECT r) const { SendMessage(TTM_GETMARGIN, 0, L(r)); }
// Setting a width lets long text wrap and line breaks take effect; -1 goes back to a single line
// of any length. The former width is returned.
int CToolTipCtrl::SetMaxTipWidth(int w) { return static_cast<int>(SendMessage(TTM_SETMAXTIPWIDTH, 0, w)); }
int CToolTipCtrl::GetMaxTipWidth() const { return static_cast<int>(SendMessage(TTM_GETMAXTIPWIDTH)); }
// The tooltip's color messages take the color in wParam, where the other controls in these classes
// take it in lParam.
void CToolTipCtrl::SetTipBkColor(COLORREF c) { SendMessage(TTM_SETTIPBKCOLOR, c); }
COLORREF CToolTipCtrl::GetTipBkColor() const { return static_cast<COLORREF>(SendMessage(TTM_GETTIPBKCOLOR)); }
void CToolTipCtrl::SetTipTextColor(COLORREF c) { SendMessage(TTM_SETTIPTEXTCOLOR, c); }
COLORREF CToolTipCtrl::GetTipTextColor() const { return static_cast<COLORREF>(SendMessage(TTM_GETTIPTEXTCOLOR)); }

// ---- edit ----------------------------------------------------------------------------------------------
BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateCommonControl(*this, WC_EDIT, dwStyle, rect, pParentWnd, nID);
}
void CEdit::GetSel(int& start, int& end) const
{
    DWORD a = 0, b = 0;
    // The message writes 32-bit values through both pointers, so positions beyond 65535 come out
    // whole. The end is the position after the last selected character, and equal values mean a
    // bare caret.
    SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&a), L(&b));
    start = static_cast<int>(a);
    end = static_cast<int>(b);
}
// Packs start and end into 16 bits each; for longer text the overload with two references has to
// be used.
DWORD CEdit::GetSel() const { return static_cast<DWORD>(SendMessage(EM_GETSEL)); }
void CEdit::SetSel(int start, int end, BOOL noScroll)
{
    // 0 and -1 select the whole text, and a start of -1 removes the selection.
    SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end);
    // Setting the selection does not scroll by itself. This has to come second, as it scrolls to
    // where the caret then is.
    if (!noScroll) SendMessage(EM_SCROLLCARET);
}
void CEdit::ReplaceSel(LPCSTR text, BOOL canUndo) { SendMessage(EM_REPLACESEL, static_cast<WPARAM>(canUndo), L(text)); }
void CEdit::LimitText(int n) { SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(n)); }
UINT CEdit::GetLimitText() const { return static_cast<UINT>(SendMessage(EM_GETLIMITTEXT)); }
BOOL CEdit::GetModify() const { return static_cast<BOOL>(SendMessage(EM_GETMODIFY)); }
void CEdit::SetModify(BOOL modified) { SendMessage(EM_SETMODIFY, static_cast<WPARAM>(modified)); }
BOOL CEdit::SetReadOnly(BOOL readOnly) { return static_cast<BOOL>(SendMessage(EM_SETREADONLY, static_cast<WPARAM>(readOnly))); }
// Going through unsigned char stops sign extension: where char is signed, 0xB7 would otherwise be
// sent as a huge number. A zero character shows the text plainly again.
void CEdit::SetPasswordChar(char ch) { SendMessage(EM_SETPASSWORDCHAR, static_cast<WPARAM>(static_cast<unsigned char>(ch))); }
int CEdit::GetLineCount() const { return static_cast<int>(SendMessage(EM_GETLINECOUNT)); }
int CEdit::LineIndex(int line) const { return static_cast<int>(SendMessage(EM_LINEINDEX, static_cast<WPARAM>(line))); }
int CEdit::LineLength(int line) const { return static_cast<int>(SendMessage(EM_LINELENGTH, static_cast<WPARAM>(line))); }
int CEdit::LineFromChar(int index) const { return static_cast<int>(SendMessage(EM_LINEFROMCHAR, static_cast<WPARAM>(index))); }
int CEdit::GetLine(int index, LPSTR buffer, int max) const
{
    // The buffer's first two bytes carry its size to the control, so a smaller buffer cannot be
    // used at all.
    if (!buffer || max < static_cast<int>(sizeof(WORD))) return 0;
    // The size is a 16-bit word, so larger buffers are declared as 65535: 80 is sent as 80, and
    // 100000 as 65535.
    const WORD size = static_cast<WORD>(std::min(max, 0xFFFF));
    std::memcpy(buffer, &size, sizeof size);
    // The line is copied without a terminating zero. The caller has to end it at the returned
    // length and so keep one byte spare.
    return static_cast<int>(SendMessage(EM_GETLINE, static_cast<WPARAM>(index), L(buffer)));
}
BOOL CEdit::CanUndo() const { return static_cast<BOOL>(SendMessage(EM_CANUNDO)); }
BOOL CEdit::Undo() { return static_cast<BOOL>(SendMessage(EM_UNDO)); }
void CEdit::Cut() { SendMessage(WM_CUT); }
void CEdit::Copy() { SendMessage(WM_COPY); }
void CEdit::Paste() { SendMessage(WM_PASTE); }
void CEdit::Clear() { SendMessage(WM_CLEAR); }

// ---- combo box -------------------------------------------------------------------------------------------
BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateCommonControl(*this, WC_COMBOBOX, dwStyle, rect, pParentWnd, nID);
}
int CComboBox::GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT)); }
int CComboBox::GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
int CComboBox::SetCurSel(int n) { return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(n))); }
int CComboBox::AddString(LPCSTR s) { return static_cast<int>(SendMessage(CB_ADDSTRING, 0, L(s))); }
int CComboBox::InsertString(int i, LPCSTR s) { return static_cast<int>(SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(i), L(s))); }
int CComboBox::DeleteString(UINT i) { return static_cast<int>(SendMessage(CB_DELETESTRING, i)); }
void CComboBox::ResetContent() { SendMessage(CB_RESETCONTENT); }
// There is no size argument, so the buffer must hold GetLBTextLen(i) + 1 bytes.
int CComboBox::GetLBText(int i, LPSTR text) const { return static_cast<int>(SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(i), L(text))); }
void CComboBox::GetLBText(int i, CString& out) const
{
    const int n = GetLBTextLen(i);
    // An index outside the list gives CB_ERR, which is -1. Without this test the size below would
    // be computed from it.
    if (n < 0) {
        out = CString();
        return;
    }
    // One byte more for the zero the control writes: a text of 5 characters needs 6. The resize
    // afterwards drops it, so it does not become part of the string.
    std::string text(static_cast<size_t>(n) + 1, '\0');
    GetLBText(i, text.data());
    text.resize(static_cast<size_t>(n));
    out = CString(text);
}
int CComboBox::GetLBTextLen(int i) const { return static_cast<int>(SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(i))); }
// Matches the beginning of an item, ignoring case, and starts behind the given index; -1 searches
// from the top. The search wraps round, so the result can lie before the start. FindStringExact
// compares the whole text.
int CComboBox::FindString(int after, LPCSTR s) const { return static_cast<int>(SendMessage(CB_FINDSTRING, static_cast<WPARAM>(after), L(s))); }
int CComboBox::FindStringExact(int start, LPCSTR s) const { return static_cast<int>(SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(start), L(s))); }
int CComboBox::SelectString(int after, LPCSTR s) { return static_cast<int>(SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(after), L(s))); }
// Failure is reported as CB_ERR, which cannot be told from a stored value of -1.
DWORD_PTR CComboBox::GetItemData(int i) const { return static_cast<DWORD_PTR>(SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(i))); }
int CComboBox::SetItemData(int i, DWORD_PTR data) { return static_cast<int>(SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(i), static_cast<LPARAM>(data))); }
void CComboBox::ShowDropDown(BOOL show) { SendMessage(CB_SHOWDROPDOWN, static_cast<WPARAM>(show)); }
BOOL CComboBox::GetDroppedState() const { return static_cast<BOOL>(SendMessage(CB_GETDROPPEDSTATE)); }
void CComboBox::GetDroppedControlRect(LPRECT r) const { SendMessage(CB_GETDROPPEDCONTROLRECT, 0, L(r)); }
// Index -1 asks for the height of the selection field instead of a list item; SetItemHeight takes
// it likewise.
int CComboBox::GetItemHeight(int i) const { return static_cast<int>(SendMessage(CB_GETITEMHEIGHT, static_cast<WPARAM>(i))); }
int CComboBox::SetItemHeight(int i, UINT cy) { return static_cast<int>(SendMessage(CB_SETITEMHEIGHT, static_cast<WPARAM>(i), cy)); }
int CComboBox::GetDroppedWidth() const { return static_cast<int>(SendMessage(CB_GETDROPPEDWIDTH)); }
int CComboBox::SetDroppedWidth(UINT w) { return static_cast<int>(SendMessage(CB_SETDROPPEDWIDTH, w)); }
DWORD CComboBox::GetEditSel() const { return static_cast<DWORD>(SendMessage(CB_GETEDITSEL)); }
// Start is in the low word and end in the high word: 2 to 5 is sent as 0x00050002. An end of -1
// becomes 0xFFFF and selects up to the end of the text.
BOOL CComboBox::SetEditSel(int start, int end) { return static_cast<BOOL>(SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(static_cast<WORD>(start), static_cast<WORD>(end)))); }
BOOL CComboBox::LimitText(int n) { return static_cast<BOOL>(SendMessage(CB_LIMITTEXT, static_cast<WPARAM>(n))); }

// ---- date-time picker ---------------------------------------------------------------------------------------
BOOL CDateTimeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateCommonControl(*this, DATETIMEPICK_CLASS, dwStyle, rect, pParentWnd, nID);
}
// The return value matters: GDT_VALID means p was filled in, and GDT_NONE that the user has
// cleared the check box and there is no date.
DWORD CDateTimeCtrl::GetTime(LPSYSTEMTIME p) const { return static_cast<DWORD>(SendMessage(DTM_GETSYSTEMTIME, 0, L(p))); }
// A null p clears the date, which works for a picker created with DTS_SHOWNONE.
BOOL CDateTimeCtrl::SetTime(const SYSTEMTIME* p) { return static_cast<BOOL>(SendMessage(DTM_SETSYSTEMTIME, p ? GDT_VALID : GDT_NONE, L(p))); }
BOOL CDateTimeCtrl::SetFormat(LPCSTR f) { return static_cast<BOOL>(SendMessage(DTM_SETFORMAT, 0, L(f))); }
DWORD CDateTimeCtrl::GetRange(LPSYSTEMTIME lo, LPSYSTEMTIME hi) const
{
    SYSTEMTIME both[2] = {};
    // The control writes minimum and maximum side by side, hence the array. The returned flags
    // GDTR_MIN and GDTR_MAX tell which of them is set; a limit that is not set has no meaningful
    // date in it.
    const DWORD r = static_cast<DWORD>(SendMessage(DTM_GETRANGE, 0, L(both)));
    if (lo) *lo = both[0];
    if (hi) *hi = both[1];
    return r;
}
BOOL CDateTimeCtrl::SetRange(const SYSTEMTIME* lo, const SYSTEMTIME* hi)
{
    SYSTEMTIME both[2] = {};
    if (lo) both[0] = *lo;
    if (hi) both[1] = *hi;
    // Each flag is sent just for a limit that was given, so the control does not take the zeroed
    // entry for a date. With lo alone, the flags are GDTR_MIN and there is no upper limit.
    return static_cast<BOOL>(SendMessage(DTM_SETRANGE, (lo ? GDTR_MIN : 0) | (hi ? GDTR_MAX : 0), L(both)));
}

CImageList* CListCtrl::CreateDragImage(int nItem, LPPOINT lpPoint)
{
    // The caller deletes the returned object. lpPoint receives the image's starting position in
    // the view, which helps to work out the hot spot for BeginDrag.
    return Owned(SendMessage(LVM_CREATEDRAGIMAGE, static_cast<WPARAM>(nItem), L(lpPoint)));
}
