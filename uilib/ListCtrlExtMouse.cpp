// How the extended list answers the mouse: the cell under it goes to the parent, cell tips come
// from the parent after the initial delay, the parent sees clicks and key-downs first, check boxes
// toggle, editable cells open the in-place editor, and hyperlink cells show the hand cursor.
#include <algorithm>
#include <cstring>

#include "foundation/files/FileHelpers.h"
#include "platform/core/File.h"
#include "platform/core/Messages.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/Windows.h"
#include "uilib/ListCtrlExt.h"

namespace {

constexpr UINT_PTR kTempFileTimer = 10;
constexpr UINT_PTR kAutopopTimer = 100;
constexpr UINT_PTR kInitialTimer = 101;
// Distance from the edges at which a heading drag scrolls the list.
constexpr int kDragScrollMargin = 10;

template <class T> class QxCopyPayload : public QxMessagePayload {
public:
    explicit QxCopyPayload(T value) : m_value(std::move(value)) {}
    LPARAM Param() const override { return reinterpret_cast<LPARAM>(&m_value); }

private:
    T m_value;
};

} // namespace

void CListCtrlExt::PostHotCell()
{
    CWnd* parent = GetParent();
    if (!parent) return;
    QxPostMessageWithPayloadInWParam(
        parent->m_hWnd, UM_LISTHOTCELL,
        std::make_unique<QxCopyPayload<stListHotCell>>(stListHotCell{m_nHotItem, m_nHotSubItem}),
        static_cast<LPARAM>(m_nListId));
}

void CListCtrlExt::OnMouseMove(UINT flags, CPoint point)
{
    LVHITTESTINFO hit{};
    hit.pt = point;
    const int item = SubItemHitTest(&hit); // any column of the row counts as the item
    if (item >= 0 && (hit.flags & LVHT_ONITEM)) {
        m_nHotItem = item;
        m_nHotSubItem = SubItemFromPoint(item, point.x, point.y);
        PostHotCell();
    } else {
        m_nHotItem = item;
        if (!(item == -1 && m_nHotSubItem == -1)) {
            KillTimer(kInitialTimer);
            m_nHotItem = m_nHotSubItem = -1;
            PostHotCell();
        }
    }
    if (m_nHotItem != m_nPrevHotItem || m_nHotSubItem != m_nPrevHotSubItem) {
        auto hover = [this](int i, int s) {
            const auto* cell = i >= 0 && s >= 0 ? GetCell(i, s) : nullptr;
            if (cell && (cell->nHoverOffsetX || cell->nHoverOffsetY)) InvalidateItem(i, -1);
        };
        hover(m_nPrevHotItem, m_nPrevHotSubItem);
        hover(m_nHotItem, m_nHotSubItem);
        m_nPrevHotItem = m_nHotItem;
        m_nPrevHotSubItem = m_nHotSubItem;
    }
    CPoint screen = point;
    ClientToScreen(&screen);
    if (!m_bHeaderDrag) {
        CRect window;
        GetWindowRect(&window);
        const BOOL overList = window.PtInRect(screen);
        if (m_bTipShown && !m_bTipSuppressed && screen != m_ptLastMouse) {
            m_ptLastMouse = screen;
            if (!(m_rcTipCell.PtInRect(point) && item >= 0)) HideCellToolTipNow(TRUE);
        } else if (m_bCellTips && !m_bTipSuppressed) {
            const BOOL moved = screen != m_ptLastMouse;
            m_ptLastMouse = screen;
            if (!overList) {
                m_bTipPending = FALSE;
                KillTimer(kInitialTimer);
            } else if (!m_bTipPending || moved) {
                m_bTipPending = TRUE;
                SetTimer(kInitialTimer, static_cast<UINT>(std::max(m_nInitial, 1)), nullptr);
            }
        }
    } else {
        const int scroll = ::GetScrollPos(m_hWnd, SB_HORZ);
        int step = 0;
        if (point.x - kDragScrollMargin < scroll && scroll > 0)
            step = -1;
        else if (point.x + kDragScrollMargin > m_rcDragClient.right)
            step = 1;
        if (step) {
            Scroll(CSize(step, 0));
            ::SetScrollPos(m_hWnd, SB_HORZ, std::max(0, scroll + step), TRUE);
            GetClientRect(&m_rcDragClient);
            m_Header.GetWindowRect(&m_rcDragHeader);
            ScreenToClient(&m_rcDragHeader);
            m_rcDragClient.OffsetRect(-(m_rcDragHeader.left + 1), 0);
            m_rcDragHeader.OffsetRect(-m_rcDragHeader.left, 0);
            m_Header.Invalidate();
        }
    }
    m_bTipSuppressed = FALSE;
    CWnd* parent = GetParent();
    if (m_bForwardMouseMoves && parent) {
        CPoint p = screen;
        parent->ScreenToClient(&p);
        parent->SendMessage(WM_MOUSEMOVE, flags, MAKELPARAM(p.x, p.y));
        return;
    }
    Default();
}

void CListCtrlExt::OnNcMouseMove(UINT hitTest, CPoint)
{
    if (hitTest != HTCLIENT) m_nHotItem = m_nHotSubItem = -1;
    Default();
}

// ---- cell tips ------------------------------------------------------------------------------------

void CListCtrlExt::EnableCellToolTips(BOOL enable)
{
    m_bCellTips = enable;
    if (enable && m_hWnd) SetExtendedStyle(GetExtendedStyle() & ~LVS_EX_INFOTIP);
}

void CListCtrlExt::HideCellToolTip()
{
    if (m_bTipShown) HideCellToolTipNow(FALSE);
}

void CListCtrlExt::HideCellToolTipNow(BOOL force)
{
    const BOOL was = m_bTipShown;
    if (m_Tip.m_hWnd) m_Tip.TrackActivate(FALSE, &m_Tool);
    if (was || force) {
        m_bTipSuppressed = TRUE;
        if (GetCapture() == this) ReleaseCapture();
        KillTimer(kAutopopTimer);
        m_bTipShown = FALSE;
    }
}

void CListCtrlExt::ShowCellToolTip()
{
    CPoint cursor;
    GetCursorPos(&cursor);
    CPoint point = cursor;
    ScreenToClient(&point);
    LVHITTESTINFO hit{};
    hit.pt = point;
    if (SubItemHitTest(&hit) < 0 || hit.iItem < 0) return;
    std::memset(m_szTipText, 0, sizeof m_szTipText);
    stListInfoTip tip{};
    tip.info.hdr.hwndFrom = m_hWnd;
    tip.info.hdr.idFrom = static_cast<UINT_PTR>(m_nControlId);
    tip.info.hdr.code = LVN_GETINFOTIPA;
    tip.info.pszText = m_szTipText;
    tip.info.cchTextMax = 1024;
    tip.info.iItem = hit.iItem;
    tip.info.iSubItem = hit.iSubItem;
    tip.info.lParam = 1;
    tip.rcMargins = m_rcTipMargins;
    if (m_Tip.m_hWnd) m_Tip.GetClientRect(&tip.rcTipClient);
    tip.crKey = m_Tip.m_crKey;
    // A parent that draws the tip's image measures its text in a DC like the tip's.
    CDC measure;
    if (measure.CreateCompatibleDC(nullptr)) tip.pTipDC = &measure;
    CWnd* parent = GetParent();
    if (parent) {
        if (!parent->SendMessage(WM_NOTIFY, static_cast<WPARAM>(m_nControlId),
                                 reinterpret_cast<LPARAM>(&tip.info)) &&
            m_szTipText[0] == 0 && !tip.bImage)
            return;
        if (m_szTipText[0] == 0 && !tip.bImage) return;
        m_Tip.SetTransparency(static_cast<BYTE>(tip.nAlpha), &tip.crKey);
    } else {
        SendMessage(WM_NOTIFY, static_cast<WPARAM>(m_nControlId), reinterpret_cast<LPARAM>(&tip.info));
    }
    if (m_szTipText[0] == 0) {
        if (!(tip.bImage && tip.nImageWidth >= 1 && tip.nImageHeight >= 1)) return;
        m_szTipText[0] = ' ';
    }
    m_Tool.lpszText = m_szTipText;
    m_Tip.UpdateTipText(&m_Tool);
    m_Tip.m_bShowImage = tip.bImage;
    m_Tip.m_nImageWidth = tip.nImageWidth;
    m_Tip.m_nImageHeight = tip.nImageHeight;
    m_Tip.m_pOwner = parent;
    m_Tip.m_nOwnerData[0] = hit.iItem;
    m_Tip.m_nOwnerData[1] = hit.iSubItem;
    m_Tip.TrackPosition(cursor.x, cursor.y);
    // The tracking activation answers nothing (as the platform's message does): the tip is
    // shown when its window is.
    m_Tip.TrackActivate(TRUE, &m_Tool);
    m_bTipShown = m_Tip.IsWindowVisible();
    if (m_bTipShown) {
        GetSubItemRect(hit.iItem, hit.iSubItem, LVIR_BOUNDS, m_rcTipCell);
        if (hit.iSubItem == 0 && GetColumnCount() > 1) {
            CRect next;
            if (GetSubItemRect(hit.iItem, 1, LVIR_BOUNDS, next)) m_rcTipCell.right = next.left;
        }
        SetCapture();
        SetTimer(kAutopopTimer, static_cast<UINT>(std::max(m_nAutopop, 1)), nullptr);
    }
}

void CListCtrlExt::OnTimer(UINT_PTR id)
{
    switch (id) {
    case kInitialTimer: {
        m_bTipPending = FALSE;
        KillTimer(kInitialTimer);
        CPoint cursor;
        GetCursorPos(&cursor);
        CRect window;
        GetWindowRect(&window);
        if (!m_bTipShown && window.PtInRect(cursor)) ShowCellToolTip();
        break;
    }
    case kAutopopTimer:
        m_Tip.TrackActivate(FALSE, &m_Tool);
        if (!m_Tip.IsWindowVisible()) {
            m_bTipSuppressed = TRUE;
            m_bTipPending = FALSE;
            if (GetCapture() == this) ReleaseCapture();
            KillTimer(kAutopopTimer);
            m_bTipShown = FALSE;
        }
        break;
    case kTempFileTimer: {
        CFileStatus status;
        if (m_strTempFile.IsEmpty() || !CFile::GetStatus(m_strTempFile, status)) {
            KillTimer(kTempFileTimer);
            m_strTempFile.Empty();
        } else {
            DeleteFileRetry(m_strTempFile, 3, 500, FALSE);
        }
        break;
    }
    default: Default(); break;
    }
}

// ---- clicks and keys ------------------------------------------------------------------------------

BOOL CListCtrlExt::PreTranslateMessage(MSG* msg)
{
    CWnd* parent = GetParent();
    // Enter keeps what was typed into a cell and Escape drops it; neither reaches the dialog.
    if (msg->message == WM_KEYDOWN && m_bEditing && m_pEditor && msg->hwnd == m_pEditor->m_hWnd &&
        (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
        if (msg->wParam == VK_ESCAPE) m_pEditor->SetWindowText(GetItemText(m_nEditItem, m_nEditSubItem));
        EndEdit();
        SetFocus();
        return TRUE;
    }
    if (msg->message == WM_KEYDOWN && parent && !m_bKeyGuard) {
        m_bKeyGuard = TRUE;
        const BOOL answer = parent->PreTranslateMessage(msg);
        m_bKeyGuard = FALSE;
        return answer;
    }
    if (msg->message == WM_LBUTTONDOWN && parent && msg->hwnd == m_hWnd) {
        CPoint point(GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam));
        LVHITTESTINFO hit{};
        hit.pt = point;
        const int item = SubItemHitTest(&hit);
        if (parent->SendMessage(UM_LISTCLICK, WM_LBUTTONDOWN, item)) return TRUE;
    }
    return CListCtrl::PreTranslateMessage(msg);
}

void CListCtrlExt::OnLButtonDown(UINT flags, CPoint point)
{
    LVHITTESTINFO hit{};
    hit.pt = point;
    const int item = SubItemHitTest(&hit); // any column of the row counts as the item
    // The list's own handling first: it selects the row and takes the focus, which would end an
    // edit begun before it at once.
    Default();
    if (item >= 0 && (hit.flags & LVHT_ONITEM) && (IsVirtual() || CellsOf(item))) {
        CRect rect;
        int subItem = -1;
        for (int s = 0; s < GetColumnCount(); ++s)
            if (GetCellRect(item, s, LVIR_BOUNDS, &rect) && rect.PtInRect(point)) {
                subItem = s;
                break;
            }
        stListCtrlExtCell* cell = subItem >= 0 ? GetCell(item, subItem) : nullptr;
        if (subItem >= 0 && (!cell || cell->bEnabled)) {
            BeginEdit(item, subItem, rect);
            if (cell && cell->nCheck >= 0 && !cell->bCheckReadOnly) {
                cell->nCheck = cell->nCheck ? 0 : 1;
                RedrawCell(item, subItem);
                UpdateHeaderCheckFromCells(subItem);
            }
        }
    } else if (m_bEditing) {
        EndEdit();
    }
    if (m_bForwardLButtonDown)
        if (CWnd* parent = GetParent()) {
            CPoint p = point;
            ClientToScreen(&p);
            parent->ScreenToClient(&p);
            parent->SendMessage(WM_LBUTTONDOWN, flags, MAKELPARAM(p.x, p.y));
        }
}

void CListCtrlExt::OnLButtonUp(UINT flags, CPoint point)
{
    Default();
    if (m_bForwardLButtonUp)
        if (CWnd* parent = GetParent()) {
            CPoint p = point;
            ClientToScreen(&p);
            parent->ScreenToClient(&p);
            parent->SendMessage(WM_LBUTTONUP, flags, MAKELPARAM(p.x, p.y));
        }
}

// ---- in-place editing -----------------------------------------------------------------------------

BOOL CListCtrlExt::BeginEdit(int item, int subItem, const CRect& rect)
{
    if (m_bEditing) {
        if (item == m_nEditItem && subItem == m_nEditSubItem) return FALSE;
        m_bIgnoreNextEndEdit = TRUE;
        EndEdit();
    }
    stListCtrlExtCell* cell = GetCell(item, subItem);
    if (!cell || !cell->bEditable || rect.IsRectEmpty()) return FALSE;
    if (!m_pEditor) m_pEditor = std::make_unique<CListCtrlItemEdit>();
    if (!m_pEditor->Create(this)) {
        m_pEditor.reset();
        return FALSE;
    }
    m_bEditing = TRUE;
    m_nEditItem = item;
    m_nEditSubItem = subItem;
    if (const auto font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)))
        m_pEditor->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    m_pEditor->SetEditRect(rect.left, rect.top, rect.right, rect.bottom);
    cell->ShowEditor(rect.left, rect.top, rect.right, rect.bottom, m_pEditor.get(), TRUE);
    return TRUE;
}

void CListCtrlExt::EndEdit()
{
    if (!m_pEditor) return;
    if (m_pEditor->m_hWnd) m_pEditor->ShowWindow(SW_HIDE);
    if (CWnd* parent = GetParent()) {
        m_EditResult.nListId = m_nListId;
        m_EditResult.nItem = m_nEditItem;
        m_EditResult.nSubItem = m_nEditSubItem;
        m_pEditor->GetWindowText(m_EditResult.strText);
        QxPostMessageWithPayloadInWParam(parent->m_hWnd, UM_LISTENDEDIT,
                                         std::make_unique<QxCopyPayload<stListEditResult>>(m_EditResult), 0);
    }
    m_nEditItem = m_nEditSubItem = -1;
    m_bEditing = FALSE;
}

LRESULT CListCtrlExt::OnEndEditMessage(WPARAM wParam, LPARAM)
{
    if (m_bIgnoreNextEndEdit) {
        m_bIgnoreNextEndEdit = FALSE;
        return 0;
    }
    if (!wParam || !m_pEditor) return 0;
    if (static_cast<std::uint64_t>(wParam) == m_pEditor->GetIdentifier() && m_bEditing) EndEdit();
    return 0;
}

// ---- scrolling and cursor -------------------------------------------------------------------------

void CListCtrlExt::OnHScroll(UINT, UINT, CScrollBar*)
{
    Default();
    const int position = ::GetScrollPos(m_hWnd, SB_HORZ);
    if (position == m_nLastHScroll) return;
    m_nLastHScroll = position;
    Invalidate();
    if (CWnd* parent = GetParent()) parent->PostMessage(UM_LISTSCROLL, 0, position);
}

void CListCtrlExt::OnVScroll(UINT, UINT, CScrollBar*)
{
    for (int i = 0; i < GetItemCount(); ++i)
        if (CellArray* cells = CellsOf(i))
            for (auto& cell : *cells)
                if (cell.pChild && cell.pChild->m_hWnd) cell.pChild->ShowWindow(SW_HIDE);
    Default();
    const int position = ::GetScrollPos(m_hWnd, SB_VERT);
    if (position == m_nLastVScroll) return;
    m_nLastVScroll = position;
    Invalidate();
    if (CWnd* parent = GetParent()) parent->PostMessage(UM_LISTSCROLL, 1, position);
}

BOOL CListCtrlExt::OnSetCursor(CWnd*, UINT, UINT)
{
    if (m_nHotItem >= 0 && m_nHotSubItem >= 0 && m_nHotItem < GetItemCount()) {
        BOOL link = FALSE;
        if (!IsVirtual()) {
            const auto* cell = GetCell(m_nHotItem, m_nHotSubItem);
            link = cell && cell->bHyperlink;
        } else {
            stListCellRequest request;
            request.nItem = m_nHotItem;
            request.nSubItem = m_nHotSubItem;
            const LRESULT answer =
                m_pDataWindow->SendMessage(UM_LISTGETCELL, reinterpret_cast<WPARAM>(&request), 0);
            link = answer > 0 && answer != 2 && request.bHyperlink;
        }
        if (link && m_hHandCursor) {
            ::SetCursor(m_hHandCursor);
            return TRUE;
        }
    }
    return static_cast<BOOL>(Default());
}
