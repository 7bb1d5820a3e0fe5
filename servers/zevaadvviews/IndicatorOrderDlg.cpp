/*
 * Lets the user reorder a list of indicator codes and hands the new order back when the dialog
 * ends with OK. The list control tracks a drag, the buttons work from the selected row, and both
 * only post UM_MOVEINDICATOR, so that OnMoveIndicator is the one place where a row moves. While
 * the dialog is open the order lives in the list itself, with the code kept as item data of each
 * row. OnOK reads it back into m_Order; cancelling leaves m_Order as it was passed in.
 */
#include "servers/zevaadvviews/IndicatorOrderDlg.h"

#include <algorithm>

#include "foundation/system/COMContainer.h"
#include "interfaces/ITickerbook.h"
#include "platform/core/StockDispIds.h"
#include "platform/core/WinMessages.h"
#include "servers/zevaadvviews/IndicatorNames.h"
#include "servers/zevaadvviews/ZEVAAdvViewsResource.h"

namespace {

constexpr int kNameColumnWidth = 350;

// Kept only once registering succeeded, so a failed attempt is tried again by the next list.
bool g_listClassRegistered = false;

void RegisterListClass(HCURSOR cursor)
{
    // Windows refuses a second registration of the same class name in a module, so later lists
    // must stop here.
    if (g_listClassRegistered) return;
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = ::DefWindowProc;
    wc.hInstance = AfxGetResourceHandle();
    wc.hCursor = cursor;
    wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kIndicatorListClass;
    g_listClassRegistered = ::RegisterClass(&wc) != 0;
}

} // namespace

BEGIN_MESSAGE_MAP(CIndicatorListCtrl, CListCtrl)
ON_NOTIFY_REFLECT(LVN_BEGINDRAG, &CIndicatorListCtrl::OnBeginDrag)
ON_WM_LBUTTONUP()
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

// The drag cursor is the system's north-south cursor: the layer loads system cursors only.
CIndicatorListCtrl::CIndicatorListCtrl() : m_hDragCursor(::LoadCursor(nullptr, IDC_SIZENS))
{
    RegisterListClass(m_hDragCursor);
}

// Starts a drag that OnLButtonUp finishes; the dragged row is remembered as an index, valid as
// long as the rows stay put meanwhile.
void CIndicatorListCtrl::OnBeginDrag(NMHDR* header, LRESULT* result)
{
    m_bDragging = TRUE;
    m_nDragItem = reinterpret_cast<NMLISTVIEW*>(header)->iItem;
    ::SetCursor(m_hDragCursor);
    // With the capture held, the button release arrives here even when the pointer has left the
    // list.
    SetCapture();
    *result = 0;
}

void CIndicatorListCtrl::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (m_bDragging) {
        ::ReleaseCapture();
        m_bDragging = FALSE;
        // HitTest gives -1 when the drop is on no row, which OnMoveIndicator ignores. The request
        // is posted, not sent, so the row is deleted and inserted only after this handler has
        // finished.
        const int target = HitTest(point);
        if (CWnd* parent = GetParent())
            parent->PostMessage(UM_MOVEINDICATOR, static_cast<WPARAM>(m_nDragItem),
                                static_cast<LPARAM>(target));
    }
    CListCtrl::OnLButtonUp(nFlags, point);
}

BOOL CIndicatorListCtrl::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (m_bDragging) {
        ::SetCursor(m_hDragCursor);
        // TRUE ends the cursor handling; passing on to the base class could put the ordinary
        // cursor back during the drag.
        return TRUE;
    }
    return CListCtrl::OnSetCursor(pWnd, nHitTest, message);
}

BEGIN_MESSAGE_MAP(CIndicatorOrderDlg, CQXDialog)
ON_MESSAGE(UM_MOVEINDICATOR, &CIndicatorOrderDlg::OnMoveIndicator)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CIndicatorOrderDlg, CQXDialog)
ON_EVENT(CIndicatorOrderDlg, IDC_INDORDER_UP, DISPID_CLICK, OnMoveUp, VTS_NONE)
ON_EVENT(CIndicatorOrderDlg, IDC_INDORDER_DOWN, DISPID_CLICK, OnMoveDown, VTS_NONE)
ON_EVENT(CIndicatorOrderDlg, IDC_INDORDER_OK, DISPID_CLICK, OnOKClicked, VTS_NONE)
ON_EVENT(CIndicatorOrderDlg, IDC_INDORDER_CANCEL, DISPID_CLICK, OnCancelClicked, VTS_NONE)
END_EVENTSINK_MAP()

CIndicatorOrderDlg::CIndicatorOrderDlg(const std::vector<int>& order, CWnd* parent,
                                       const TIndicatorSettings* indicators, CCOMContainer* container)
    : CQXDialog("CIndicatorOrderDlg", IDD_INDICATOR_ORDER, parent, nullptr, 0), m_Order(order),
      m_pContainer(container), m_pIndicators(indicators)
{}

CIndicatorOrderDlg::~CIndicatorOrderDlg() = default;

void CIndicatorOrderDlg::DoDataExchange(CDataExchange* pDX)
{
    CQXDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_INDORDER_LIST, m_List);
    DDX_Control(pDX, IDC_INDORDER_CANCEL, m_Cancel);
    DDX_Control(pDX, IDC_INDORDER_DOWN, m_MoveDown);
    DDX_Control(pDX, IDC_INDORDER_UP, m_MoveUp);
    DDX_Control(pDX, IDC_INDORDER_OK, m_OK);
}

BOOL CIndicatorOrderDlg::OnInitDialog()
{
    // Comes first because the controls must be attached through DoDataExchange before the code
    // below uses them.
    CQXDialog::OnInitDialog();
    for (CQXButtonCtrl* button : {&m_Cancel, &m_MoveDown, &m_MoveUp, &m_OK})
        m_Buttons1.push_back(button);
    ApplyColorScheme();
    m_List.SetExtendedStyle(m_List.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    m_List.InsertColumn(0, "Indicator Name", LVCFMT_CENTER, kNameColumnWidth);
    LONG intraday = 0;
    // Has to be settled before the rows are filled, since NameOf reads m_nBars. Without a
    // container, a tickerbook or a successful answer, periods are named in days.
    if (m_pContainer && m_pContainer->m_pTickerbook &&
        SUCCEEDED(m_pContainer->m_pTickerbook->get_IsIntradayData(&intraday)))
        m_nBars = intraday == 1 ? 1 : 0;
    for (int code : m_Order) {
        const int row = m_List.InsertItem(m_List.GetItemCount(), NameOf(code));
        // The code travels with the row, so ListedCodes never has to work back from a name.
        m_List.SetItemData(row, static_cast<DWORD_PTR>(code));
    }
    return TRUE;
}

// Three codes get their period from the settings; the others pass 0 and show their plain name.
// With MA1Period 20 and daily data, code 44 reads "20 Day Standard MA".
CString CIndicatorOrderDlg::NameOf(int code) const
{
    int period = 0;
    if (m_pIndicators) {
        if (code == 44) period = m_pIndicators->MA1Period;
        if (code == 45) period = m_pIndicators->MA2Period;
        if (code == 85) period = m_pIndicators->SDPeriod;
    }
    return GetIndicatorName({code, period, 0, m_nBars});
}

// Gives -1 when no row is selected, which both move handlers check for.
int CIndicatorOrderDlg::Selected() const
{
    return m_List.GetNextItem(-1, LVNI_SELECTED);
}

std::vector<int> CIndicatorOrderDlg::ListedCodes() const
{
    std::vector<int> codes;
    for (int row = 0; row < m_List.GetItemCount(); ++row)
        codes.push_back(static_cast<int>(m_List.GetItemData(row)));
    return codes;
}

void CIndicatorOrderDlg::OnMoveUp()
{
    const int s = Selected();
    // For the top row the target is -1, which OnMoveIndicator ignores, so the row stays.
    if (s >= 0) PostMessage(UM_MOVEINDICATOR, static_cast<WPARAM>(s), static_cast<LPARAM>(s - 1));
}

void CIndicatorOrderDlg::OnMoveDown()
{
    const int s = Selected();
    // For the last row the target lies past the end and is clamped there: with 5 rows, row 4 asks
    // for 5 and is inserted again at 4.
    if (s >= 0) PostMessage(UM_MOVEINDICATOR, static_cast<WPARAM>(s), static_cast<LPARAM>(s + 1));
}

LRESULT CIndicatorOrderDlg::OnMoveIndicator(WPARAM wParam, LPARAM lParam)
{
    const int from = static_cast<int>(wParam), to = static_cast<int>(lParam);
    if (to == from || to == -1 || from < 0 || from >= m_List.GetItemCount()) return 0;
    // Must be read before DeleteItem, which discards the item data.
    const int code = static_cast<int>(m_List.GetItemData(from));
    m_List.DeleteItem(from);
    // The count is taken after the deletion, so the target is the row's final index. Moving B from
    // 1 to 3 in A B C D E leaves A C D E, then gives A C D B E.
    const int row = m_List.InsertItem(std::min(to, m_List.GetItemCount()), NameOf(code));
    m_List.SetItemData(row, static_cast<DWORD_PTR>(code));
    // Selecting the new row lets repeated presses of a move button carry the same indicator along.
    m_List.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_List.EnsureVisible(row, FALSE);
    return 0;
}

void CIndicatorOrderDlg::OnOK()
{
    m_Order = ListedCodes();
    EndDialog(IDOK);
}

void CIndicatorOrderDlg::OnOKClicked()
{
    // Goes through OnOK so that the button and the Enter key store the order alike.
    OnOK();
}

void CIndicatorOrderDlg::OnCancelClicked()
{
    EndDialog(IDCANCEL);
}
