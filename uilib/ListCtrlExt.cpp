/*
 * Extends the list view with a record for each cell that holds its text, colours, image, check,
 * progress, graph, font and combo box. A row's records live in one heap array whose pointer sits
 * in the row's native item data, so the caller's own item value is kept in cell 0 instead. Setters
 * find the record through GetCell, change it and redraw when something really changed. Column
 * settings lie in vectors parallel to the native columns, and m_OrderCache maps display positions
 * to columns, so both must follow each insert, delete or reorder. Rows must be removed through
 * this class, which frees their arrays before the native delete. Owner-data lists have no arrays
 * at all.
 */
#include "uilib/ListCtrlExt.h"

#include <algorithm>
#include <cstring>

#include "foundation/files/FileHelpers.h"
#include "platform/core/MessageMap.h"
#include "platform/gui/Dialog.h"
#include "platform/gui/ImageList.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/Windows.h"
#include "uilib/ControlSupport.h"

namespace {

constexpr UINT_PTR kTempFileTimer = 10;
// All bits set, which is not an RGB value. SetItemTextWithColors takes it to mean the system's
// window colour.
constexpr COLORREF kNone = static_cast<COLORREF>(-1);

} // namespace

// ---- the cell record ------------------------------------------------------------------------------

stListCtrlExtCell::stListCtrlExtCell()
    : crText(GetSysColor(COLOR_WINDOWTEXT)), crBk(GetSysColor(COLOR_WINDOW)), crBk2(GetSysColor(COLOR_WINDOW))
{}

// The record owns its combo box, so freeing a row's array also takes the combo's window off the
// screen.
stListCtrlExtCell::~stListCtrlExtCell()
{
    if (pChild && pChild->m_hWnd) pChild->DestroyWindow();
}

// Makes both backgrounds the same. A cell with two different backgrounds counts as changed even if
// one of them already is `colour`. FALSE tells the caller that no redraw is needed.
BOOL stListCtrlExtCell::SetBkColor(COLORREF colour)
{
    if (crBk == colour && crBk2 == colour) return FALSE;
    crBk = crBk2 = colour;
    rcGraph.SetRectEmpty(); // the graph is rendered again with the new background
    return TRUE;
}

BOOL stListCtrlExtCell::SetImage(int index, CImageList* list, int width, int height, int placement, int gap,
                                 int offset)
{
    // Compared before the assignments below overwrite the old values. The answer decides whether
    // SetCellImage repaints.
    const BOOL changed = nImage != index || pImageList != list || nImageWidth != width ||
                         nImageHeight != height || nImagePlacement != placement || nImageGap != gap ||
                         nImageOffsetY != offset;
    nImage = index;
    pImageList = list;
    nImageWidth = width;
    nImageHeight = height;
    nImagePlacement = placement;
    nImageGap = gap;
    nImageOffsetY = offset;
    return changed;
}

void stListCtrlExtCell::ShowEditor(int left, int top, int right, int bottom, CListCtrlItemEdit* editor,
                                   BOOL show)
{
    // Does nothing until the editor has a window.
    if (!editor || !editor->m_hWnd) return;
    if (pFont) editor->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(pFont->GetSafeHandle()), FALSE);
    // The text comes from the cell's record, not from the native item. Font and text are set
    // before the window is placed and shown, so the editor does not appear with the previous
    // cell's content.
    editor->SetWindowText(strText);
    ::SetWindowPos(editor->m_hWnd, HWND_TOP, left, top, right - left, bottom - top,
                   show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
    // Focus comes last, since a hidden window cannot take it.
    if (show) editor->SetFocus();
}

// ---- construction and set-up ----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CListCtrlExt, CListCtrl)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_DESTROY()
ON_WM_TIMER()
ON_WM_SETCURSOR()
ON_WM_MOUSEMOVE()
ON_WM_NCMOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, &CListCtrlExt::OnCustomDraw)
ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, &CListCtrlExt::OnColumnClick)
ON_MESSAGE(UM_LISTCOLUMNORDER, &CListCtrlExt::OnColumnOrder)
ON_MESSAGE(UM_LISTENDEDIT, &CListCtrlExt::OnEndEditMessage)
ON_MESSAGE(UM_COMBOSELCHANGE, &CListCtrlExt::OnComboSelChange)
ON_MESSAGE(LVM_GETITEMTEXTA, &CListCtrlExt::OnGetItemText)
END_MESSAGE_MAP()

CListCtrlExt::CListCtrlExt()
    : m_nListId(NextControlIdentifier()), m_crLast1(GetSysColor(COLOR_WINDOW)),
      m_crLast2(GetSysColor(COLOR_WINDOW)), m_crBk(GetSysColor(COLOR_WINDOW)),
      m_crDisabledText(GetSysColor(COLOR_GRAYTEXT)), m_crSelText(GetSysColor(COLOR_HIGHLIGHTTEXT)),
      m_crSelTextNoFocus(GetSysColor(COLOR_WINDOWTEXT)), m_crSelBk(GetSysColor(COLOR_HIGHLIGHT)),
      m_crSelBkNoFocus(GetSysColor(COLOR_BTNFACE))
{
    // The list has no window yet at this point, so only objects that need none are made here. Tips
    // and header wait for PreSubclassWindow.
    m_hHandCursor = LoadCursor(nullptr, IDC_HAND);
    m_pGridBrush = std::make_unique<CBrush>(m_crGrid);
    m_pDefaultEmptyFont = std::make_unique<CFont>();
    LOGFONT lf{};
    // A positive height measures the whole character cell, unlike a negative one, which measures
    // the characters alone.
    lf.lfHeight = 15;
    lf.lfWeight = 600;
    lf.lfQuality = 2; // proof quality
    std::strcpy(lf.lfFaceName, "Microsoft Sans Serif");
    m_pDefaultEmptyFont->CreateFontIndirect(&lf);
    m_Request.pList = this;
    m_Tool.cbSize = sizeof(TOOLINFO);
}

CListCtrlExt::~CListCtrlExt()
{
    // OnDestroy may already have destroyed these windows, so each handle is tested first.
    if (m_pEditor && m_pEditor->m_hWnd) m_pEditor->DestroyWindow();
    if (m_Tip.m_hWnd) m_Tip.DestroyWindow();
}

BOOL CListCtrlExt::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (!CListCtrl::Create(style, rect, parent, id)) return FALSE;
    // The set-up needs a live window handle, so it runs after the base class has succeeded.
    // SubclassWindow ends in the same call, which gives a list made in code and one bound from a
    // dialog the same header and tips.
    PreSubclassWindow();
    return TRUE;
}

BOOL CListCtrlExt::SubclassWindow(HWND hwnd)
{
    if (!CListCtrl::SubclassWindow(hwnd)) return FALSE;
    PreSubclassWindow();
    return TRUE;
}

// Takes over the header of a report list and builds the list's own tip window, modelled on the
// standard one. The delays, tool data, look and margins are read from the standard tip when there
// is one; otherwise the members keep their earlier values.
void CListCtrlExt::PreSubclassWindow()
{
    m_nControlId = GetDlgCtrlID();
    ReportHeader();
    if (m_Tip.Create(m_dwTipStyle, this)) m_Tip.ModifyStyle(WS_BORDER, 0);
    m_Tool = TOOLINFO{};
    m_Tool.cbSize = sizeof(TOOLINFO);
    m_Tool.hwnd = m_hWnd;
    if (const HWND standard = GetToolTips()) {
        // The list's own tip window usually has no object of its class: a local one stands in.
        CToolTipCtrl local;
        CToolTipCtrl* tips = dynamic_cast<CToolTipCtrl*>(CWnd::FromHandlePermanent(standard));
        // Attaching can fail. Then `tips` stays null and the copying is skipped.
        if (!tips && local.Attach(standard)) tips = &local;
        if (tips) {
            m_nAutopop = tips->GetDelayTime(TTDT_AUTOPOP);
            m_nInitial = tips->GetDelayTime(TTDT_INITIAL);
            m_nReshow = tips->GetDelayTime(TTDT_RESHOW);
            tips->GetToolInfo(m_Tool, this);
            // GetToolInfo writes into m_Tool, so the size and window are set again to be sure they
            // describe this list.
            m_Tool.cbSize = sizeof(TOOLINFO);
            m_Tool.hwnd = m_hWnd;
            m_Tip.CopyAppearance(tips);
            m_rcTipMargins = m_Tip.GetMargins();
        }
        // Without the detach, the local object's destructor would destroy the tip window that
        // belongs to the list.
        if (local.m_hWnd) local.Detach();
    }
    if ((m_Tool.uFlags & (TTF_TRACK | TTF_TRANSPARENT)) == 0) {
        // A tracking tip is shown and placed by the program instead of by the tip's own timing.
        // The transparent flag passes mouse messages on to the list beneath it.
        m_Tool.uFlags |= TTF_TRACK | TTF_TRANSPARENT;
        m_Tip.SetToolInfo(&m_Tool);
    }
    // Set after GetToolInfo, so the pointer to the member buffer is what AddTool receives. The
    // buffer lives as long as the list does.
    m_Tool.lpszText = m_szTipText;
    m_Tip.AddTool(&m_Tool);
    // Both tip windows get the list's font. A list that was given no font leaves them as they are.
    if (const auto font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT))) {
        m_Tip.SetFont(CFont::FromHandle(font));
        if (const HWND standard = GetToolTips())
            ::SendMessage(standard, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
}

BOOL CListCtrlExt::IsReport() const
{
    return m_hWnd && (GetStyle() & LVS_TYPEMASK) == LVS_REPORT;
}

BOOL CListCtrlExt::IsOwnerData() const
{
    return m_hWnd && (GetStyle() & LVS_OWNERDATA) != 0;
}

// ---- cells ----------------------------------------------------------------------------------------

CListCtrlExt::CellArray* CListCtrlExt::CellsOf(int item) const
{
    // The native item data holds the pointer to the row's array, so it must be read with the base
    // class call. Owner-data lists are refused because they store nothing per row.
    if (!m_hWnd || IsOwnerData() || item < 0) return nullptr;
    return reinterpret_cast<CellArray*>(CListCtrl::GetItemData(item));
}

BOOL CListCtrlExt::InitItemCells(int item, COLORREF textColour, COLORREF bkColour)
{
    // The m_bDeleting test matters while a row is going away: its slot is already zero, and a
    // notification that asked for a cell would otherwise make a new array that is lost with the
    // row.
    if (m_bDeleting || IsOwnerData() || item < 0 || item >= GetItemCount()) return FALSE;
    CellArray* cells = CellsOf(item);
    if (!cells) {
        const int count = IsReport() ? GetColumnCount() : std::max(1, GetColumnCount());
        // At least one cell is made even with no columns, because cell 0 holds the row's text and
        // user value.
        auto made = std::make_unique<CellArray>(static_cast<size_t>(std::max(count, 1)));
        if (!CListCtrl::SetItemData(item, reinterpret_cast<DWORD_PTR>(made.get()))) return FALSE;
        // Ownership passes to the row once the native slot has taken the pointer. If that fails,
        // the unique_ptr frees the array.
        cells = made.release();
    }
    // This also runs for an array that already existed, so a second call recolours the row but
    // keeps its texts and other settings.
    for (auto& cell : *cells) {
        cell.crText = textColour;
        cell.crBk = cell.crBk2 = bkColour;
    }
    return TRUE;
}

CListCtrlExt::CellArray* CListCtrlExt::GetOrCreateItemCells(int item)
{
    if (IsVirtual()) return nullptr;
    CellArray* cells = CellsOf(item);
    // Covers rows that came into the list without an array, for example through the base class.
    // They get one with the system colours on first use.
    if (!cells && item >= 0 && item < GetItemCount() &&
        InitItemCells(item, GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_WINDOW)))
        cells = CellsOf(item);
    return cells;
}

CListCtrlExt::CellArray* CListCtrlExt::GetItemCells(int item)
{
    if (item < 0 || item >= GetItemCount()) return nullptr;
    return GetOrCreateItemCells(item);
}

// The way to a cell that the setters share. Null means a virtual list, an index out of range or a
// row without an array. The pointer holds good until the row's cells are freed, so don't keep it
// across a delete.
stListCtrlExtCell* CListCtrlExt::GetCell(int item, int subItem)
{
    if (IsVirtual() || subItem < 0 || (IsReport() && subItem >= GetColumnCount())) return nullptr;
    CellArray* cells = GetItemCells(item);
    // The array has as many cells as there were columns when the row was made. InsertColumn does
    // not enlarge it, so a column can be valid for the list and still lie past the end of an older
    // row's array.
    if (!cells || subItem >= static_cast<int>(cells->size())) return nullptr;
    return &(*cells)[static_cast<size_t>(subItem)];
}

void CListCtrlExt::FreeCells(int item)
{
    if (IsOwnerData()) return;
    delete CellsOf(item);
    // The slot is cleared so that CellsOf answers null afterwards instead of a pointer to freed
    // memory. Deleting a null array is harmless.
    CListCtrl::SetItemData(item, 0);
}

int CListCtrlExt::InsertItem(int index, LPCSTR text)
{
    return InsertItemWithColors(index, text, GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_WINDOW));
}

int CListCtrlExt::InsertItemWithColors(int index, LPCSTR text, COLORREF textColour, COLORREF bkColour)
{
    if (index < 0) return -1;
    const int made = CListCtrl::InsertItem(index, text);
    if (made < 0) return -1;
    // An owner-data list has no records to fill, so the native index is the whole result.
    if (IsOwnerData()) return made;
    if (!InitItemCells(made, textColour, bkColour)) return -1;
    // The native row already has the text, so the record is filled directly, without the
    // comparison and redraw of SetItemText.
    if (auto* cell = GetCell(made, 0)) cell->strText = text ? text : "";
    return made;
}

int CListCtrlExt::InsertItemWithImage(int index, LPCSTR text, int image)
{
    // Uses fixed black on white, where InsertItem takes the system's window colours.
    const int made = InsertItemWithColors(index, text, 0, 0xFFFFFF);
    if (made < 0) return -1;
    SetCellImage(made, 0, image, 0, 0, 0);
    return made;
}

BOOL CListCtrlExt::SetItemText(int item, int subItem, LPCSTR text)
{
    auto* cell = GetCell(item, subItem);
    // Without a record the native list alone keeps the text.
    if (!cell) return CListCtrl::SetItemText(item, subItem, text);
    if (text && cell->strText == text) return TRUE;
    // The record changes before the native call, so a paint caused by that call already finds the
    // new text.
    cell->strText = text ? text : "";
    if (!CListCtrl::SetItemText(item, subItem, text)) return FALSE;
    RedrawCell(item, subItem);
    // A null text empties the cell but is answered with FALSE.
    return text != nullptr;
}

BOOL CListCtrlExt::SetItemTextWithColors(int item, int subItem, LPCSTR text, COLORREF textColour,
                                         COLORREF bkColour)
{
    if (IsOwnerData()) return FALSE;
    auto* cell = GetCell(item, subItem);
    if (!cell) return FALSE;
    if (textColour == kNone) textColour = GetSysColor(COLOR_WINDOWTEXT);
    if (bkColour == kNone) bkColour = GetSysColor(COLOR_WINDOW);
    const CString newText = text ? text : "";
    if (cell->strText == newText && cell->crText == textColour && cell->crBk == bkColour) return TRUE;
    cell->strText = newText;
    cell->crText = textColour;
    cell->SetBkColor(bkColour);
    // Keeps the native text in step with the record for whatever reads it from the base class.
    CListCtrl::SetItemText(item, subItem, newText);
    RedrawCell(item, subItem);
    return TRUE;
}

// The common frame of the cell setters. `change` edits the record and answers whether anything is
// different, which decides the redraw. The result says whether the cell exists: setting a value it
// already has also gives TRUE.
template <class F> BOOL CListCtrlExt::ChangeCell(int item, int subItem, F&& change)
{
    auto* cell = GetCell(item, subItem);
    if (!cell) return FALSE;
    if (change(*cell)) RedrawCell(item, subItem);
    return TRUE;
}

namespace {

// Assigns and answers whether the value changed.
// 1 when the field changed. An int, so that several are joined with | and every one is made.
template <class T, class U> int Assign(T& field, const U& value)
{
    // Compared in the field's own type. Callers pass flags as `x != 0`, so bold given as 5 on a
    // cell already holding 1 is no change and causes no repaint.
    if (field == static_cast<T>(value)) return 0;
    field = static_cast<T>(value);
    return 1;
}

} // namespace

BOOL CListCtrlExt::SetCellBkColor(int item, int subItem, COLORREF colour)
{
    return ChangeCell(item, subItem, [&](stListCtrlExtCell& c) { return c.SetBkColor(colour) != FALSE; });
}

BOOL CListCtrlExt::SetCellBkColors(int item, int subItem, COLORREF colour1, COLORREF colour2)
{
    return ChangeCell(item, subItem, [&](stListCtrlExtCell& c) {
        const bool changed = Assign(c.crBk, colour1) | Assign(c.crBk2, colour2);
        if (changed) c.rcGraph.SetRectEmpty();
        return changed;
    });
}

BOOL CListCtrlExt::SetCellBold(int item, int subItem, BOOL bold)
{
    return ChangeCell(item, subItem, [&](stListCtrlExtCell& c) { return Assign(c.bBold, bold != 0); });
}

BOOL CListCtrlExt::SetCellTextSpan(int item, int subItem, BOOL span)
{
    // Text that runs over several columns must be painted anew when a divider moves. OnNotify
    // reads this flag after a double click on a divider. It is set even if the cell does not
    // exist.
    m_bRepaintOnResize = TRUE;
    return ChangeCell(item, subItem, [&](stListCtrlExtCell& c) { return Assign(c.bTextSpan, span != 0); });
}

void CListCtrlExt::SetColumnTextSpan(int column, BOOL span)
{
    if (column < 0 || column >= static_cast<int>(m_Spans.size())) return;
    m_Spans[static_cast<size_t>(column)] = span ? 1 : 0;
    m_bRepaintOnResize = TRUE;
}

BOOL CListCtrlExt::GetColumnTextSpan(int column) const
{
    if (column < 0 || column >= static_cast<int>(m_Spans.size())) return FALSE;
    return m_Spans[static_cast<size_t>(column)];
}

// The cell stores the image list and image size in force at this call. So SetImageList has to come
// first, and cells set earlier keep their old list until this is called again. Answers the
// previous image index, or -1 when there is no cell.
int CListCtrlExt::SetCellImage(int item, int subItem, int image, int placement, int gap, int offset)
{
    auto* cell = GetCell(item, subItem);
    if (!cell) return -1;
    const int previous = cell->nImage;
    if (cell->SetImage(image, m_pCellImages, m_nImageWidth, m_nImageHeight, placement, gap, offset))
        RedrawCell(item, subItem);
    return previous;
}

BOOL CListCtrlExt::SetCellCheck(int item, int subItem, int state)
{
    if (!ChangeCell(item, subItem, [&](stListCtrlExtCell& c) { return Assign(c.nCheck, state); }))
        return FALSE;
    // Done after the cell has its new state, since the header is worked out by counting. Each call
    // walks the whole column, which adds up when many rows are set one by one.
    UpdateHeaderCheckFromCells(subItem);
    return TRUE;
}

int CListCtrlExt::GetCellCheck(int item, int subItem)
{
    const auto* cell = GetCell(item, subItem);
    return cell ? cell->nCheck : -1;
}

int CListCtrlExt::CountCheckedCells(int column)
{
    int checked = 0;
    for (int i = 0; i < GetItemCount(); ++i)
        if (GetCellCheck(i, column) == 1) ++checked;
    return checked;
}

void CListCtrlExt::UpdateHeaderCheckFromCells(int column)
{
    // A negative header state means there is no header check to keep up to date.
    if (GetHeaderCheck(column) < 0) return;
    // The header is checked when the count of cells in state 1 equals the number of rows. With 3
    // rows and 2 checked it becomes 0, and a row without a check box counts against it as well.
    SetHeaderCheck(column, CountCheckedCells(column) == GetItemCount() ? 1 : 0);
}

// Three cases: the first show creates the combo, hiding destroys it together with its entries, and
// showing one that already exists empties it. After each show the caller therefore has to fill it
// again.
BOOL CListCtrlExt::SetCellCombo(int item, int subItem, BOOL show, DWORD style, int dropHeight, CWnd* parent)
{
    auto* cell = GetCell(item, subItem);
    if (!cell) return FALSE;
    cell->bHasChild = show;
    if (!cell->pChild && show) {
        CRect rect;
        GetCellRect(item, subItem, LVIR_BOUNDS, &rect);
        // A combo box's height includes its drop-down list, so the cell's rectangle alone would
        // leave no room for entries.
        rect.bottom += dropHeight;
        auto combo = std::make_unique<CComboBoxExt>();
        // The identifier is cut to 16 bits because command messages carry no more than that. The
        // cell takes the combo once its window exists; otherwise the object is freed here.
        if (combo->Create(style | WS_CHILD, rect, parent ? parent : this,
                          static_cast<UINT>(combo->GetIdentifier() & 0xFFFF)))
            cell->pChild = std::move(combo);
    } else if (!show) {
        cell->pChild.reset();
    } else {
        cell->pChild->ResetContent();
    }
    if (cell->pChild) cell->pChild->ShowWindow(show ? SW_SHOW : SW_HIDE);
    return TRUE;
}

CComboBoxExt* CListCtrlExt::GetCellCombo(int item, int subItem)
{
    auto* cell = GetCell(item, subItem);
    return cell ? cell->pChild.get() : nullptr;
}

// Read from cell 0, as the native slot is taken by the cell array. A missing row gives 0, the same
// as a stored 0.
std::int64_t CListCtrlExt::GetItemUserData(int item)
{
    const auto* cell = GetCell(item, 0);
    return cell ? cell->nUserValue : 0;
}

BOOL CListCtrlExt::SetItemUserData(int item, DWORD low, DWORD high)
{
    auto* cell = GetCell(item, 0);
    if (!cell) return FALSE;
    // The high half is widened before the shift, which would otherwise lose it in 32 bits. High 1
    // and low 2 give 4294967298.
    cell->nUserValue = static_cast<std::int64_t>((static_cast<std::uint64_t>(high) << 32) | low);
    return TRUE;
}

// Hides the base class function, so a caller who stores item data does not overwrite the pointer
// to the row's cells.
BOOL CListCtrlExt::SetItemData(int item, DWORD_PTR data)
{
    const auto value = static_cast<std::uint64_t>(data);
    return SetItemUserData(item, static_cast<DWORD>(value & 0xFFFFFFFFu), static_cast<DWORD>(value >> 32));
}

BOOL CListCtrlExt::DeleteItem(int item)
{
    if (IsVirtual()) {
        // A virtual list has just a number of rows, so deleting lowers it by one and stops at 0,
        // whatever `item` is.
        SetItemCount(std::max(0, GetItemCount() - 1));
        return TRUE;
    }
    m_bDeleting = TRUE;
    // Freed before the native delete, because afterwards the same index names the next row. The
    // flag around both steps keeps a new array from being made in between.
    if (item >= 0 && item < GetItemCount()) FreeCells(item);
    const BOOL deleted = CListCtrl::DeleteItem(item);
    m_bDeleting = FALSE;
    return deleted;
}

BOOL CListCtrlExt::DeleteAllItems()
{
    if (IsVirtual()) SetItemCount(0);
    // After the count was set to 0 for a virtual list this test ends the call. A list that is
    // empty or destroyed also answers TRUE, since nothing is left to remove.
    if (m_bDestroyed || !m_hWnd || CListCtrl::GetItemCount() == 0) return TRUE;
    m_bDeleting = TRUE;
    // Frees the arrays first and then deletes the rows in one native call. The base count is used
    // as it cannot change during the loop.
    for (int i = 0; i < CListCtrl::GetItemCount(); ++i)
        FreeCells(i);
    const BOOL deleted = CListCtrl::DeleteAllItems();
    m_bDeleting = FALSE;
    return deleted;
}

int CListCtrlExt::GetItemCount() const
{
    // Once the window is gone the count is 0, so loops over the rows end at once instead of
    // sending messages to a dead window.
    return m_bDestroyed || !m_hWnd ? 0 : CListCtrl::GetItemCount();
}

BOOL CListCtrlExt::SelectItem(int item, BOOL scroll)
{
    const BOOL set = SetItemState(item, LVIS_SELECTED, LVIS_SELECTED);
    if (scroll && set) {
        CRect row;
        GetItemRect(0, &row, LVIR_BOUNDS);
        // Scrolling is in pixels and takes row 0's height for the rows in general. With item 12,
        // top row 5 and a height of 17 it moves 7 * 17 = 119 down; an item above the top gives a
        // negative distance.
        Scroll(CSize(0, row.Height() * (item - GetTopIndex())));
    }
    return set;
}

BOOL CListCtrlExt::DeselectItem(int item)
{
    return SetItemState(item, 0, LVIS_SELECTED);
}

BOOL CListCtrlExt::IsItemSelected(int item) const
{
    for (int i = GetNextItem(-1, LVNI_SELECTED); i >= 0; i = GetNextItem(i, LVNI_SELECTED))
        if (i == item) return TRUE;
    return FALSE;
}

void CListCtrlExt::InvalidateItem(int item, int subItem)
{
    CRect rect;
    // A negative subItem stands for the whole row.
    const BOOL got =
        subItem < 0 ? GetItemRect(item, &rect, LVIR_BOUNDS) : GetCellRect(item, subItem, LVIR_BOUNDS, &rect);
    if (!got) return;
    if (subItem >= 0 && !m_bVirtual) {
        // A cell of a band - text that runs on over the next columns, or cells over several rows -
        // is painted with its band: a part painted alone would cut the band's text at its edges.
        int last = item;
        // 0 means that no cell below covers this one. Row 0 cannot lie below another, so the value
        // is free for that.
        if (const int below = SpanningCellBelow(item, subItem)) last = below;
        int first = last;
        bool band = last != item;
        for (int column = 0; column < GetColumnCount(); ++column) {
            const stListCtrlExtCell* cell = GetCell(last, column);
            if (!cell) continue;
            if (cell->bTextSpan || GetColumnTextSpan(column)) band = true;
            if (cell->nRowSpan > 1) {
                band = true;
                // The row span is recorded in the band's last row and counts upwards. With last 6
                // and a span of 3 the band starts at row 4. The widest span among the columns
                // wins, and the start is held at row 0.
                first = std::min(first, std::max(0, last - cell->nRowSpan + 1));
            }
        }
        CRect top, bottom;
        // The rectangle then reaches from the band's first row to its last, over the full row
        // width.
        if (band && GetItemRect(first, &top, LVIR_BOUNDS) && GetItemRect(last, &bottom, LVIR_BOUNDS))
            rect.UnionRect(&top, &bottom);
    }
    InvalidateRect(&rect, TRUE);
}

// Paints at once through UpdateWindow instead of waiting for the message loop. Changing many cells
// thus costs a paint for each, unless SuspendItemRedraw is called around them.
void CListCtrlExt::RedrawCell(int item, int subItem)
{
    if (!m_hWnd || m_bRedrawSuspended || item == m_nSuspendedItem) return;
    InvalidateItem(item, subItem);
    UpdateWindow();
}

// A negative item holds back the redraw of the whole list, otherwise that of one row. One row at a
// time is remembered, so suspending a second replaces the first.
void CListCtrlExt::SuspendItemRedraw(int item, BOOL suspend)
{
    if (suspend) {
        m_nSuspendedItem = item;
        m_bRedrawSuspended = item < 0;
        return;
    }
    // Resuming goes by what was suspended, not by the `item` passed in. The state is copied and
    // cleared first, and then the held-back area is painted once.
    const int was = m_nSuspendedItem;
    const BOOL all = m_bRedrawSuspended;
    m_bRedrawSuspended = FALSE;
    m_nSuspendedItem = -1;
    if (all)
        Invalidate();
    else if (was >= 0)
        InvalidateItem(was, -1);
    UpdateWindow();
}

// ---- the thin setters -----------------------------------------------------------------------------

BOOL CListCtrlExt::SetCellProgress(int item, int subItem, double percent, BOOL show)
{
    return ChangeCell(item, subItem, [&](stListCtrlExtCell& c) {
        return Assign(c.dPercent, percent) | Assign(c.bPercent, show != 0);
    });
}

BOOL CListCtrlExt::SetCellProgress(int item, int subItem, double percent, int low, int middle, int high)
{
    return ChangeCell(item, subItem, [&](stListCtrlExtCell& c) {
        return Assign(c.dPercent, percent) | Assign(c.bPercent, 1) | Assign(c.nLowBound, low) |
               Assign(c.nMiddleBound, middle) | Assign(c.nHighBound, high);
    });
}

BOOL CListCtrlExt::SetCellProgressColors(int item, int subItem, COLORREF low, COLORREF middle, COLORREF high)
{
    return ChangeCell(item, subItem, [&](stListCtrlExtCell& c) {
        // Setting a middle colour switches to three colours. The overload with two colours
        // switches back and leaves the stored middle colour alone.
        return Assign(c.crPercentLow, low) | Assign(c.crPercentMiddle, middle) |
               Assign(c.crPercentHigh, high) | Assign(c.bThreeColors, 1);
    });
}

BOOL CListCtrlExt::SetCellProgressColors(int item, int subItem, COLORREF low, COLORREF high)
{
    return ChangeCell(item, subItem, [&](stListCtrlExtCell& c) {
        return Assign(c.crPercentLow, low) | Assign(c.crPercentHigh, high) | Assign(c.bThreeColors, 0);
    });
}

BOOL CListCtrlExt::SetCellProgressPos(int item, int subItem, double percent)
{
    // A position of 130 is stored as 100 and -5 as 0. Whether the bar is visible stays as it was,
    // and the SetCellProgress functions store their percentage without this limit.
    const double clamped = std::clamp(percent, 0.0, 100.0);
    return ChangeCell(item, subItem, [&](stListCtrlExtCell& c) { return Assign(c.dPercent, clamped); });
}

BOOL CListCtrlExt::ShowCellProgress(int item, int subItem)
{
    return ChangeCell(item, subItem, [&](stListCtrlExtCell& c) { return Assign(c.bPercent, 1); });
}

BOOL CListCtrlExt::HideCellProgress(int item, int subItem)
{
    return ChangeCell(item, subItem, [&](stListCtrlExtCell& c) { return Assign(c.bPercent, 0); });
}

BOOL CListCtrlExt::SetCellAlignment(int item, int subItem, int alignment)
{
    return ChangeCell(item, subItem, [&](stListCtrlExtCell& c) { return Assign(c.nAlignment, alignment); });
}

BOOL CListCtrlExt::SetRowBkColor(int item, COLORREF colour)
{
    return SetRowBkColor(item, colour, colour);
}

// Works on the row's array directly rather than through SetCellBkColors, so the row is repainted
// once and not for each cell.
BOOL CListCtrlExt::SetRowBkColor(int item, COLORREF colour1, COLORREF colour2)
{
    CellArray* cells = GetItemCells(item);
    if (!cells) return FALSE;
    bool changed = false;
    for (auto& c : *cells) {
        const bool one = Assign(c.crBk, colour1) | Assign(c.crBk2, colour2);
        if (one) c.rcGraph.SetRectEmpty();
        changed |= one;
    }
    if (changed) RedrawCell(item, -1);
    return TRUE;
}

BOOL CListCtrlExt::SetCellTextColor(int item, int subItem, COLORREF colour)
{
    return ChangeCell(item, subItem, [&](stListCtrlExtCell& c) { return Assign(c.crText, colour); });
}

BOOL CListCtrlExt::SetCellFont(int item, int subItem, CFont* font)
{
    // The cell keeps the pointer and compares by it. The font must therefore outlive its use in
    // the cell, and a font object altered in place is not noticed as a change.
    return ChangeCell(item, subItem, [&](stListCtrlExtCell& c) { return Assign(c.pFont, font); });
}

BOOL CListCtrlExt::SetCellHyperlink(int item, int subItem, BOOL link, LPCSTR target)
{
    return ChangeCell(item, subItem, [&](stListCtrlExtCell& c) {
        // A null target keeps the stored one. A new target alone causes no repaint, as the answer
        // depends on the link flag.
        if (target) c.strLinkTarget = target;
        return Assign(c.bHyperlink, link != 0);
    });
}

BOOL CListCtrlExt::SetCellTextIndent(int item, int subItem, int indent)
{
    return ChangeCell(item, subItem, [&](stListCtrlExtCell& c) { return Assign(c.nTextIndent, indent); });
}

BOOL CListCtrlExt::SetCellEnabled(int item, int subItem, BOOL enabled)
{
    return ChangeCell(item, subItem, [&](stListCtrlExtCell& c) { return Assign(c.bEnabled, enabled != 0); });
}

BOOL CListCtrlExt::SetCellEditable(int item, int subItem, BOOL editable)
{
    return ChangeCell(item, subItem,
                      [&](stListCtrlExtCell& c) { return Assign(c.bEditable, editable != 0); });
}

BOOL CListCtrlExt::SetCellCheckReadOnly(int item, int subItem, BOOL readOnly)
{
    return ChangeCell(item, subItem,
                      [&](stListCtrlExtCell& c) { return Assign(c.bCheckReadOnly, readOnly != 0); });
}

BOOL CListCtrlExt::SetCellGraph(int item, int subItem, const float* values, int count, COLORREF colour)
{
    return ChangeCell(item, subItem, [&](stListCtrlExtCell& c) {
        if (!c.pGraphLine) c.pGraphLine = std::make_unique<TGraphLine<float>>();
        c.pGraphLine->SetSize(values, count, colour);
        c.bGraph = TRUE;
        c.rcGraph.SetRectEmpty();
        // The values are not compared with the previous series, so each call repaints.
        return true;
    });
}

// ---- columns --------------------------------------------------------------------------------------

int CListCtrlExt::InsertColumn(int position, LPCSTR heading, int format, int width, int subItem)
{
    // Keeps the insertion point inside the parallel vectors: with 3 columns, a position of 99
    // becomes 3.
    const int at = std::clamp(position, 0, static_cast<int>(m_Formats.size()));
    // A list a dialog bound has not taken over its header yet: it must hear this heading's insert
    // to keep a record for it, or the heading is never drawn.
    ReportHeader();
    const int made = CListCtrl::InsertColumn(position, heading, format, width, subItem);
    if (made < 0) return -1;
    // -1 means no minimum width, as no column is narrower than that. The three vectors must change
    // together, since they are all indexed by column.
    m_MinWidths.insert(m_MinWidths.begin() + at, -1);
    m_Formats.insert(m_Formats.begin() + at, format);
    m_Spans.insert(m_Spans.begin() + at, 0);
    if (CHeaderCtrl* header = ReportHeader()) {
        HDITEM item{};
        item.mask = HDI_FORMAT | HDI_WIDTH;
        if (header->GetItem(made, &item)) {
            // The format is added to the bits the header item already has, so flags set by the
            // header itself survive. A width of -1 leaves the width the list chose.
            item.fmt |= format;
            if (width != -1) item.cxy = width;
            header->SetItem(made, &item);
        }
    }
    RefreshOrderCache();
    return made;
}

BOOL CListCtrlExt::DeleteColumn(int column)
{
    // The vectors are touched after the native delete has succeeded, so a failure leaves them
    // matching the columns.
    if (!CListCtrl::DeleteColumn(column)) return FALSE;
    if (column >= 0 && column < static_cast<int>(m_Formats.size())) {
        m_MinWidths.erase(m_MinWidths.begin() + column);
        m_Formats.erase(m_Formats.begin() + column);
        m_Spans.erase(m_Spans.begin() + column);
    }
    RefreshOrderCache();
    return TRUE;
}

void CListCtrlExt::DeleteAllColumns()
{
    // The following column moves to index 0 each time. The loop ends when the native delete fails,
    // as it does with no columns left.
    while (DeleteColumn(0)) {
    }
}

void CListCtrlExt::ResetContent()
{
    // Rows go first, so no cell array outlives the columns it was sized for.
    DeleteAllItems();
    DeleteAllColumns();
    // DeleteAllColumns stops at the first failure, for instance without a window, so the vectors
    // are emptied here regardless.
    m_MinWidths.clear();
    m_Formats.clear();
    m_Spans.clear();
}

int CListCtrlExt::GetColumnCount() const
{
    if (!m_hWnd) return 0;
    if (IsReport() && m_Header.m_hWnd) return m_Header.GetItemCount();
    // Being const, this cannot take over the header as ReportHeader does, so it asks the list
    // window for the header and counts there.
    const HWND header = reinterpret_cast<HWND>(::SendMessage(m_hWnd, LVM_GETHEADER, 0, 0));
    return header ? static_cast<int>(::SendMessage(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

int CListCtrlExt::GetColumnFormat(int column) const
{
    if (column < 0 || column >= static_cast<int>(m_Formats.size())) return 0;
    return m_Formats[static_cast<size_t>(column)];
}

void CListCtrlExt::RefreshOrderCache()
{
    const int count = GetColumnCount();
    // The cache grows but does not shrink, starting at 10 entries or more. It can be longer than
    // the column count, and entries past the count mean nothing.
    if (static_cast<int>(m_OrderCache.size()) < count)
        m_OrderCache.assign(static_cast<size_t>(std::max(10, count)), 0);
    if (count > 0) CListCtrl::GetColumnOrderArray(m_OrderCache.data(), count);
}

// Turns a place on the screen into a column index. After the first column was dragged so that the
// order is 2, 0, 1, position 0 gives column 2. Answers -1 outside the columns.
int CListCtrlExt::GetColumnAtPosition(int position) const
{
    if (position < 0 || position >= GetColumnCount() || position >= static_cast<int>(m_OrderCache.size()))
        return -1;
    return m_OrderCache[static_cast<size_t>(position)];
}

BOOL CListCtrlExt::SetColumnOrderArray(int count, LPINT order)
{
    const BOOL set = CListCtrl::SetColumnOrderArray(count, order);
    RefreshOrderCache();
    return set;
}

// TRUE for `unlock` releases the column. Locks add up: a column locked twice stays locked until it
// is released twice.
void CListCtrlExt::LockColumnWidth(int column, BOOL unlock)
{
    const auto it = std::find(m_LockedColumns.begin(), m_LockedColumns.end(), column);
    if (!unlock)
        m_LockedColumns.push_back(column);
    else if (it != m_LockedColumns.end())
        m_LockedColumns.erase(it);
}

BOOL CListCtrlExt::IsColumnLocked(int column) const
{
    return std::find(m_LockedColumns.begin(), m_LockedColumns.end(), column) != m_LockedColumns.end();
}

void CListCtrlExt::SetColumnMinWidth(int column, int width)
{
    if (column >= 0 && column < static_cast<int>(m_MinWidths.size()))
        m_MinWidths[static_cast<size_t>(column)] = width;
}

// The native rectangle of subitem 0 covers the whole row, so column 0 has its edges taken from its
// neighbours on the screen. The other columns keep the native rectangle.
BOOL CListCtrlExt::GetCellRect(int item, int subItem, int code, RECT* out)
{
    const int columns = GetColumnCount();
    if (!out || item < 0 || item >= GetItemCount() || subItem < 0 || (IsReport() && subItem >= columns))
        return FALSE;
    CRect rect;
    if (!GetSubItemRect(item, subItem, code, rect)) return FALSE;
    if (subItem == 0 && columns > 0 && !m_OrderCache.empty() && m_OrderCache[0] != 0) {
        // Finds the display position of column 0 after it was moved. With the order 2, 0, 1 this
        // gives k = 1: the left edge is column 2's right and the right edge is column 1's left. In
        // last place there is no right neighbour and the native right edge stays.
        int k = columns;
        for (int p = 1; p < columns; ++p)
            if (m_OrderCache[static_cast<size_t>(p)] == 0) {
                k = p;
                break;
            }
        CRect neighbour;
        if (GetSubItemRect(item, m_OrderCache[static_cast<size_t>(k - 1)], code, neighbour))
            rect.left = neighbour.right;
        if (k < columns - 1 &&
            GetSubItemRect(item, m_OrderCache[static_cast<size_t>(k + 1)], code, neighbour))
            rect.right = neighbour.left;
    } else if (subItem == 0 && columns >= 2 && IsReport() && !m_bFirstColumnSpansRow) {
        CRect second;
        // Column 0 is still in first place here, so it ends where the column shown second begins.
        // With m_bFirstColumnSpansRow set, the rectangle is left at full row width.
        const int next = m_OrderCache.size() > 1 ? m_OrderCache[1] : 1;
        if (GetSubItemRect(item, next, code, second)) rect.right = second.left;
    }
    *out = rect;
    return TRUE;
}

int CListCtrlExt::SubItemFromPoint(int item, int x, int y)
{
    CRect rect;
    // Goes through the columns by index, not by display order, and the first cell that contains
    // the point wins.
    for (int s = 0; s < GetColumnCount(); ++s)
        if (GetCellRect(item, s, LVIR_BOUNDS, &rect) && rect.PtInRect(CPoint(x, y))) return s;
    return -1;
}

CHeaderCtrl* CListCtrlExt::ReportHeader()
{
    if (!IsReport()) return nullptr;
    // Only the handle is asked for: a header the list has not taken over has no object of its own.
    if (!m_Header.m_hWnd)
        if (const HWND header = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER)))
            m_Header.SubclassWindow(header);
    return m_Header.m_hWnd ? &m_Header : nullptr;
}

CHeaderCtrlExt* CListCtrlExt::GetHeaderCtrlExt()
{
    // A report list's header is taken over the first time anyone asks for it, so a caller that
    // comes before the list was first sized or drawn gets it too.
    return ReportHeader() ? &m_Header : nullptr;
}

int CListCtrlExt::GetHeaderCheck(int column)
{
    CHeaderCtrlExt* header = GetHeaderCtrlExt();
    // -1 also stands for a list without a report header, so callers can treat it like a column
    // without a check.
    return header ? header->GetItemCheck(column) : -1;
}

void CListCtrlExt::SetHeaderCheck(int column, int state)
{
    if (CHeaderCtrlExt* header = GetHeaderCtrlExt()) header->SetSortArrow(column, state, 0);
}

void CListCtrlExt::SetHeaderImageList(CImageList* list)
{
    // From here on OnColumnClick no longer toggles check states, even if `list` is null.
    m_bHeaderImageList = TRUE;
    if (CHeaderCtrl* header = ReportHeader())
        header->SendMessage(HDM_SETIMAGELIST, 0,
                            reinterpret_cast<LPARAM>(list ? list->GetSafeHandle() : nullptr));
}

// ---- appearance -----------------------------------------------------------------------------------

BOOL CListCtrlExt::SetBkColor(COLORREF colour)
{
    m_crBk = colour;
    return CListCtrl::SetBkColor(colour);
}

namespace {

COLORREF Exchange(COLORREF& field, COLORREF colour)
{
    // Answers the earlier colour so a caller can restore it. Nothing is repainted; the new colour
    // shows at the next paint.
    if (field == colour) return colour;
    const COLORREF previous = field;
    field = colour;
    return previous;
}

} // namespace

COLORREF CListCtrlExt::SetSelectedTextColor(COLORREF colour)
{
    return Exchange(m_crSelText, colour);
}

COLORREF CListCtrlExt::SetInactiveSelectedTextColor(COLORREF colour)
{
    return Exchange(m_crSelTextNoFocus, colour);
}

COLORREF CListCtrlExt::SetSelectedBkColor(COLORREF colour)
{
    return Exchange(m_crSelBk, colour);
}

COLORREF CListCtrlExt::SetInactiveSelectedBkColor(COLORREF colour)
{
    return Exchange(m_crSelBkNoFocus, colour);
}

void CListCtrlExt::SetDisabledSelectedTextColors(COLORREF focus, COLORREF noFocus)
{
    m_crDisabledSelText = focus;
    m_crDisabledSelTextNoFocus = noFocus;
}

CImageList* CListCtrlExt::SetImageList(CImageList* list, int kind)
{
    CImageList* previous = m_pCellImages;
    m_pCellImages = list;
    m_nImageKind = kind;
    // Reset first, so a null list, or one without a handle, gives images of size 0 instead of the
    // previous list's size.
    m_nImageWidth = m_nImageHeight = 0;
    if (list && list->GetSafeHandle())
        ImageList_GetIconSize(list->GetSafeHandle(), &m_nImageWidth, &m_nImageHeight);
    CListCtrl::SetImageList(list, kind);
    return previous;
}

void CListCtrlExt::SetEmptyText(LPCSTR text)
{
    m_strEmptyText = text ? text : "";
    // The text is visible only in an empty list, so one with rows is not repainted.
    if (m_hWnd && GetItemCount() == 0) {
        Invalidate();
        UpdateWindow();
    }
}

void CListCtrlExt::SetEmptyTextFont(CFont* font)
{
    m_pEmptyFont = font;
    if (m_hWnd && GetItemCount() == 0) {
        Invalidate();
        UpdateWindow();
    }
}

void CListCtrlExt::SetEmptyTextMargins(int left, int top, int right, int bottom)
{
    m_rcEmptyMargins = CRect(left, top, right, bottom);
}

void CListCtrlExt::SetVirtualMode(BOOL on, CWnd* dataWindow)
{
    m_bVirtual = on;
    m_pDataWindow = dataWindow;
}

// ---- messages -------------------------------------------------------------------------------------

void CListCtrlExt::OnColumnClick(NMHDR* header, LRESULT* result)
{
    auto* list = reinterpret_cast<NMLISTVIEW*>(header);
    const int column = list->iSubItem;
    const int state = GetHeaderCheck(column);
    // A negative state means the column has no check to toggle.
    if (column >= 0 && column < GetColumnCount() && state >= 0 && !m_bHeaderImageList) {
        const int inverse = state ? 0 : 1;
        SetHeaderCheck(column, inverse);
        for (int i = 0; i < GetItemCount(); ++i)
            if (auto* cell = GetCell(i, column); cell && cell->nCheck >= 0 && cell->nCheck != inverse) {
                // Written directly, because SetCellCheck would recount the column after each row.
                // With 3 rows, the first one checked would make 1 of 3 and clear the header again.
                // Cells with a negative state have no check box and are passed over.
                cell->nCheck = inverse;
                RedrawCell(i, column);
            }
    }
    // The parent hears of the click after the checks have changed. The message is sent, not
    // posted, because `list` points to data that is valid only during this notification.
    if (CWnd* parent = GetParent())
        parent->SendMessage(UM_LISTCOLUMNCLICK, static_cast<WPARAM>(m_nListId),
                            reinterpret_cast<LPARAM>(list));
    *result = 0;
}

BOOL CListCtrlExt::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    // Notifications from other windows go straight to the base class.
    if (!hdr || !m_Header.m_hWnd || hdr->hwndFrom != m_Header.m_hWnd)
        return CListCtrl::OnNotify(wParam, lParam, result);
    auto* nm = reinterpret_cast<NMHEADER*>(hdr);
    const int column = nm->iItem;
    const int minimum = column >= 0 && column < static_cast<int>(m_MinWidths.size())
                            ? m_MinWidths[static_cast<size_t>(column)]
                            : -1;
    CWnd* parent = GetParent();
    switch (hdr->code) {
    case HDN_BEGINTRACKA:
        // Answering 1 for the start of tracking keeps the divider from moving.
        if (IsColumnLocked(column)) {
            *result = 1;
            return TRUE;
        }
        break;
    case HDN_ENDTRACKA: {
        // The width is corrected before the base class sees it: with a minimum of 50, a column
        // dragged to 30 ends at 50.
        if (nm->pitem && minimum > nm->pitem->cxy) nm->pitem->cxy = minimum;
        const int width = nm->pitem ? nm->pitem->cxy : GetColumnWidth(column);
        Invalidate();
        // Posted, so the parent runs after the header has finished with the new width.
        if (parent) parent->PostMessage(UM_LISTCOLUMNWIDTH, static_cast<WPARAM>(column), width);
        break;
    }
    case HDN_DIVIDERDBLCLICKA: {
        const int before = GetColumnWidth(column);
        // The column is narrower than its minimum, so it is brought up to that instead of being
        // fitted to its text.
        if (minimum > before) {
            SetColumnWidth(column, minimum);
            if (m_bRepaintOnResize) Invalidate();
            if (parent) parent->PostMessage(UM_LISTCOLUMNWIDTH, static_cast<WPARAM>(column), minimum);
            *result = 1; // no auto-size
            return TRUE;
        }
        if (m_bRepaintOnResize) Invalidate();
        if (parent) parent->PostMessage(UM_LISTCOLUMNWIDTH, static_cast<WPARAM>(column), before);
        break;
    }
    case HDN_BEGINDRAG: {
        GetClientRect(&m_rcDragClient);
        m_Header.GetWindowRect(&m_rcDragHeader);
        ScreenToClient(&m_rcDragHeader);
        // Both rectangles are shifted to count from the header's left edge. In a list scrolled by
        // 20 pixels the header's left is -20, so the client rectangle moves right by 19 and the
        // header's begins at 0.
        m_rcDragClient.OffsetRect(-(m_rcDragHeader.left + 1), 0);
        m_rcDragHeader.OffsetRect(-m_rcDragHeader.left, 0);
        m_bHeaderDrag = TRUE;
        break;
    }
    case HDN_ENDDRAG: {
        m_bHeaderDrag = FALSE;
        const int order = nm->pitem ? nm->pitem->iOrder : -1;
        if (parent) parent->PostMessage(UM_LISTCOLUMNORDER, static_cast<WPARAM>(column), order);
        // The header announces the end of a drag before it applies the new order. Posting the
        // message to the list itself lets OnColumnOrder read the order once it is in place;
        // reading it here would give the old one.
        PostMessage(UM_LISTCOLUMNORDER, static_cast<WPARAM>(column), order);
        break;
    }
    default: break;
    }
    return CListCtrl::OnNotify(wParam, lParam, result);
}

LRESULT CListCtrlExt::OnColumnOrder(WPARAM, LPARAM)
{
    RefreshOrderCache();
    Invalidate();
    return 0;
}

LRESULT CListCtrlExt::OnComboSelChange(WPARAM wParam, LPARAM lParam)
{
    // Passed on by posting, so the parent acts after this handler has returned.
    if (CWnd* parent = GetParent()) parent->PostMessage(UM_COMBOSELCHANGE, wParam, lParam);
    return 0;
}

void CListCtrlExt::OnDestroy()
{
    // The rows go while the window still answers, since the arrays are reached through it.
    // m_bDestroyed is set afterwards: with it set, DeleteAllItems would return without freeing
    // anything.
    DeleteAllItems();
    m_bDestroyed = TRUE;
    if (m_Tip.m_hWnd && m_Tip.IsPictureCurrent()) m_Tip.DestroyWindow();
    if (!m_strTempFile.IsEmpty()) {
        // The timer stops before the file is deleted, so it cannot fire for a file that is gone.
        KillTimer(kTempFileTimer);
        DeleteFileRetry(m_strTempFile, 3, 500, FALSE);
    }
    if (m_pEditor) {
        if (m_pEditor->m_hWnd) m_pEditor->DestroyWindow();
        // The window is destroyed before its object, and the empty pointer leaves the destructor
        // nothing to do for the editor.
        m_pEditor.reset();
    }
    Default();
}

void DDX_Control(CDataExchange* pDX, int nIDC, CListCtrlExt& list)
{
    // Dialog data exchange runs again with each UpdateData, so a list that is already bound is
    // left alone.
    if (list.GetSafeHwnd()) return;
    const HWND h = pDX->PrepareCtrl(nIDC);
    // A missing control or a failed binding throws, so the dialog does not carry on with a list
    // that has no window.
    if (!h || !list.SubclassWindow(h)) AfxThrowNotSupportedException();
}
