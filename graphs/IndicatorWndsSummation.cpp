/*
 * Lists the catalogue's indicators with their coefficients and lets the user tick them in the
 * list. m_Rows, indexed by indicator number, holds what each row shows, and the list's item data
 * holds that number, so the link survives sorting. A row's image is its ImageBase plus an offset:
 * 0 clear, 1 ticked, 2 grey for a choice that another indicator forces. TransferSettings with mode
 * 1 brings the record into the rows, and ClickAt writes a change straight back to the record.
 * Create has to come first, since it attaches the list.
 */
#include "graphs/IndicatorWndsSummation.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "graphs/GraphsResource.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/MessageMap.h"
#include "platform/gui/CommonControls.h"
#include "uilib/TabCtrlExt.h"

namespace {

constexpr int kImageWidth = 16;
constexpr COLORREF kImageMask = RGB(255, 0, 255);
const char* const kColumns[] = {"Name", "Coef", "Type", "Values Used"};
const char* const kNotice =
    "\nOptimized Indicators Active\nNo Selections Necessary\nAdjust Indicator Periods Only\n";

// The raw columns in the order the dependency check walks them.
const struct {
    int number;
    const char* name;
} kRawChecks[] = {{IND_OPEN, "Open"}, {IND_VOLUME, "Volume"}, {IND_HIGH, "High"}, {IND_LOW, "Low"}};

// Covers the same four numbers as kRawChecks; the two have to change together.
bool IsRawNumber(int n)
{
    return n == IND_OPEN || n == IND_HIGH || n == IND_LOW || n == IND_VOLUME;
}

} // namespace

BEGIN_MESSAGE_MAP(CIndicatorWndsSummation, CQXDialog)
ON_NOTIFY(NM_CLICK, IDC_IND_SUMMATION_LIST, &CIndicatorWndsSummation::OnListClick)
ON_MESSAGE(UM_LISTCOLUMNCLICK, &CIndicatorWndsSummation::OnListColumnClick)
ON_WM_PAINT()
END_MESSAGE_MAP()

CIndicatorWndsSummation::CIndicatorWndsSummation()
    : CQXDialog("Indicator Summation Page", IDD_INDICATOR_SUMMATION, nullptr, nullptr, 0)
{}

CIndicatorWndsSummation::~CIndicatorWndsSummation()
{
    if (GetSafeHwnd()) DestroyWindow();
}

void CIndicatorWndsSummation::DoDataExchange(CDataExchange* pDX)
{
    CQXDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_IND_OPTIMIZED_NOTICE, m_Notice);
    // The exchange runs again with each UpdateData, and SubclassWindow must not be called on a
    // list that is already attached.
    if (!m_List.GetSafeHwnd()) m_List.SubclassWindow(::GetDlgItem(m_hWnd, IDC_IND_SUMMATION_LIST));
}

BOOL CIndicatorWndsSummation::Create(CTabCtrlExt* tab, TIndicatorCoefs* coefs, CCOMContainer* container,
                                     CWnd* parent)
{
    m_pCoefs = coefs;
    m_pContainer = container;
    if (!CDialog::Create(m_nTemplateId, parent)) return FALSE;
    m_RowColoredLists.push_back(&m_List);
    m_StaticsOnFace.push_back(&m_Notice);
    ApplyColorScheme();
    PlaceInTabArea(*this, tab, parent);
    // The list fills the page.
    CRect client;
    GetClientRect(&client);
    client.DeflateRect(2, 2);
    m_List.MoveWindow(client, FALSE);
    auto images = std::make_unique<CImageList>();
    CBitmap bitmap;
    bitmap.Attach(::LoadBitmap(AfxFindResourceHandle(), MAKEINTRESOURCE(IDB_INDICATOR_STATES)));
    // Without the images the rows show none; everything else works.
    if (bitmap.GetSafeHandle() && images->Create(kImageWidth, kImageWidth, ILC_COLOR32 | ILC_MASK, 0, 1) &&
        images->Add(&bitmap, kImageMask) >= 0)
        m_pImages = std::move(images);
    bitmap.DeleteObject();
    InitColumns();
    m_List.SetBkColor(GetScheme().Lightest);
    return TRUE;
}

void CIndicatorWndsSummation::InitColumns()
{
    m_List.SetExtendedStyle(m_List.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    if (m_pImages) m_List.SetImageList(m_pImages.get(), LVSIL_SMALL);
    // A width of -1 leaves the columns unsized; BuildRows fits them once there is text to measure.
    for (int i = 0; i < 4; ++i)
        m_List.InsertColumn(i, kColumns[i], LVCFMT_LEFT, -1, i);
}

void CIndicatorWndsSummation::SetOptimizedNotice(int flag)
{
    if (flag == 1) {
        m_List.EnableWindow(FALSE);
        try {
            m_Notice.SetProperty(DISPID_BACKCOLOR, VT_UI4, GetScheme().Lightest);
        } catch (...) {
            // A notice without its colour still shows its text.
        }
        SetControlCaption(m_Notice, kNotice);
        // Create stretches the list over the page, so the notice has to be raised above it to be
        // seen.
        m_Notice.ShowWindow(SW_SHOW);
        ::SetWindowPos(m_Notice.m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return;
    }
    m_List.EnableWindow(TRUE);
    m_Notice.ShowWindow(SW_HIDE);
}

// Tests the notice's own style bit, so the answer can be TRUE while the page itself is hidden;
// IsWindowVisible would also look at the parents.
BOOL CIndicatorWndsSummation::IsNoticeShown() const
{
    return m_Notice.GetSafeHwnd() && (m_Notice.GetStyle() & WS_VISIBLE) != 0;
}

// Modes other than 1 just store the record, because clicks have already written their changes to
// it. With an unchanged security type the rows are updated in place, which keeps a sorted order. A
// changed data mask is not noticed here and needs Rebuild.
void CIndicatorWndsSummation::TransferSettings(TTupleInfo<float>* record, int mode)
{
    m_pRecord = record;
    if (mode != 1 || !record) return;
    const int type = m_pCoefs ? m_pCoefs->SecurityType : 7;
    if (m_bListBuilt && type == m_nSecurityType) {
        UpdateRows(*record);
        return;
    }
    m_nSecurityType = type;
    BuildRows(*record);
}

void CIndicatorWndsSummation::Rebuild()
{
    m_nSecurityType = m_pCoefs ? m_pCoefs->SecurityType : 7;
    if (m_pRecord) BuildRows(*m_pRecord);
}

// The cache is indexed by Number but the coefficient by Slot. Unlisted indicators are filled in
// too, so ClickAt can change their state without a row.
void CIndicatorWndsSummation::FillRow(const TIndicatorCatalogueEntry& entry, int state)
{
    TSummationRow& row = m_Rows[entry.Number];
    row.Name = entry.SummationName;
    row.Coefficient = m_pCoefs ? m_pCoefs->Coef[entry.Slot] : 0.0;
    row.Type = entry.Type;
    row.ValuesUsed = entry.ValuesUsed;
    row.State = state;
    row.ImageBase = entry.ImageBase;
    row.Number = entry.Number;
}

BOOL CIndicatorWndsSummation::IsListed(int number) const
{
    const WORD available = m_pCoefs ? static_cast<WORD>(m_pCoefs->DataMask & 0xFFFF) : 0;
    return HasNeededColumns(available, GetIndicatorDataMask(number), m_pRecord ? m_pRecord->InputMode : 0);
}

void CIndicatorWndsSummation::BuildRows(TTupleInfo<float>& record)
{
    m_List.DeleteAllItems();
    const BOOL input = record.InputMode == 1;
    // RestrictToCatalogue changes its argument, so it works on a copy and the record keeps the
    // user's choice.
    TTupleInfo<float> copy(record);
    if (input) RestrictToCatalogue(copy);
    for (const auto& e : kIndicatorCatalogue) {
        const int flag = record.IsSelected(e.Number) ? 1 : 0;
        if (e.ImageBase == kCategoryMovingAvg) {
            FillRow(e, flag);
            const int index = AddRow(m_Rows[e.Number], -1);
            // The oscillator forces the other moving averages, so they get the grey image, while
            // their stored State stays 0 or 1.
            if (e.Number != kIndMAOscillator && input && record.IsSelected(kIndMAOscillator))
                SetRowImage(index, e.ImageBase + 2);
            continue;
        }
        // In input mode a raw column that is selected and also set in the restricted copy gets 1 +
        // 1 = 2, the grey tick. Just one of the two gives 1.
        const int state =
            e.ImageBase == kCategoryRawData ? flag + (input && copy.IsSelected(e.Number) ? 1 : 0) : flag;
        FillRow(e, state);
        if (IsListed(e.Number)) AddRow(m_Rows[e.Number], -1);
    }
    for (int c = 0; c < 4; ++c)
        m_List.SetColumnWidth(c, LVSCW_AUTOSIZE);
    ColorListRows(&m_List, 0, 0, -1);
    m_bListBuilt = TRUE;
}

void CIndicatorWndsSummation::UpdateRows(TTupleInfo<float>& record)
{
    const BOOL input = record.InputMode == 1;
    auto take = [&](const TIndicatorCatalogueEntry& e, int state) {
        TSummationRow& row = m_Rows[e.Number];
        const double coef = m_pCoefs ? m_pCoefs->Coef[e.Slot] : 0.0;
        const bool changed = row.Coefficient != coef || row.State != state;
        row.Coefficient = coef;
        row.State = state;
        return changed;
    };
    const TIndicatorCatalogueEntry& osc = *FindCatalogueEntry(kIndMAOscillator);
    const bool oscChanged = take(osc, record.IsSelected(kIndMAOscillator) ? 1 : 0);
    if (oscChanged) UpdateRow(FindRow(kIndMAOscillator), m_Rows[kIndMAOscillator]);
    // The oscillator needs both averages, so the record selects them before their states are read
    // below.
    if (record.IsSelected(kIndMAOscillator) && input) {
        record.Select(kIndMA2, TRUE);
        record.Select(kIndMA3, TRUE);
    }
    for (int number : {kIndMA2, kIndMA3}) {
        const TIndicatorCatalogueEntry& e = *FindCatalogueEntry(number);
        // take stands first so that the cache is updated even when oscChanged alone would redraw
        // the row.
        if (!take(e, record.IsSelected(number) ? 1 : 0) && !oscChanged) continue;
        const int index = FindRow(number);
        UpdateRow(index, m_Rows[number]);
        // The offset is the average's own state plus the oscillator's. After a click on the
        // oscillator an average has State 2; take resets it to 1, and 1 + 1 gives the grey image
        // again. With the oscillator off, 1 + 0 is a plain tick.
        SetRowImage(index, e.ImageBase + m_Rows[number].State + m_Rows[kIndMAOscillator].State);
    }
    TTupleInfo<float> copy(record);
    if (input) RestrictToCatalogue(copy);
    for (const auto& e : kIndicatorCatalogue) {
        if (e.ImageBase == kCategoryMovingAvg) continue;
        int state = record.IsSelected(e.Number) ? 1 : 0;
        if (e.ImageBase == kCategoryRawData && input && copy.IsSelected(e.Number)) state = 1;
        // An unlisted indicator has no row; FindRow then gives -1, which UpdateRow ignores.
        if (take(e, state)) UpdateRow(FindRow(e.Number), m_Rows[e.Number]);
    }
    m_List.SetColumnWidth(1, LVSCW_AUTOSIZE);
}

// A negative index appends. Returns the row the list really used, or -1 if the insertion fails.
int CIndicatorWndsSummation::AddRow(const TSummationRow& row, int index)
{
    if (index < 0) index = m_List.GetItemCount();
    const int item = m_List.InsertItemWithImage(index, row.Name, row.ImageBase + row.State);
    if (item < 0) return -1;
    m_List.SetItemText(item, 1, FormatCoefficient(row.Coefficient));
    m_List.SetItemText(item, 2, row.Type);
    m_List.SetItemText(item, 3, row.ValuesUsed);
    m_List.SetItemData(item, static_cast<DWORD_PTR>(row.Number));
    return item;
}

void CIndicatorWndsSummation::UpdateRow(int index, const TSummationRow& row)
{
    if (index == -1) return;
    m_List.SetItemText(index, 0, row.Name);
    m_List.SetItemText(index, 1, FormatCoefficient(row.Coefficient));
    m_List.SetItemText(index, 2, row.Type);
    m_List.SetItemText(index, 3, row.ValuesUsed);
    SetRowImage(index, row.ImageBase + row.State);
    m_List.SetItemData(index, static_cast<DWORD_PTR>(row.Number));
}

// Searches by item data, because sorting and left-out indicators make row positions differ from
// indicator numbers.
int CIndicatorWndsSummation::FindRow(int number)
{
    for (int i = 0; i < m_List.GetItemCount(); ++i)
        if (static_cast<int>(m_List.GetItemData(i)) == number) return i;
    return -1;
}

void CIndicatorWndsSummation::SetRowImage(int index, int image)
{
    if (index == -1) return;
    m_List.SetCellImage(index, 0, image, 0, 0, 0);
}

// Changes only the cache and the image; the caller has to bring the record's selection into line.
void CIndicatorWndsSummation::SetState(int number, int state, int imageOffset)
{
    m_Rows[number].State = state;
    SetRowImage(FindRow(number), m_Rows[number].ImageBase + imageOffset);
}

void CIndicatorWndsSummation::OnListClick(NMHDR* header, LRESULT* result)
{
    *result = 0;
    const auto* activate = reinterpret_cast<const NMITEMACTIVATE*>(header);
    if (activate) ClickAt(activate->ptAction);
}

// The toggled selection is adjusted in a mask and stored in the record before the raw columns are
// checked, because the restricted copy is made from the record.
void CIndicatorWndsSummation::ClickAt(CPoint point)
{
    // The list is disabled while the genetic search chooses the indicators.
    if (!m_pRecord || !m_List.GetSafeHwnd() || !m_List.IsWindowEnabled()) return;
    LVHITTESTINFO hit{};
    hit.pt = point;
    if (m_List.SubItemHitTest(&hit) < 0 || hit.iItem < 0) return;
    const int k = static_cast<int>(m_List.GetItemData(hit.iItem));
    if (k < 0 || k >= kIndicatorCount) return;
    TTupleInfo<float>& record = *m_pRecord;
    const BOOL input = record.InputMode == 1;
    TIndicatorMask mask;
    record.GetSelection(mask);
    if (mask.IsBitSet(k))
        mask.ClearBit(k);
    else
        mask.SetBit(k);
    const int bit = mask.IsBitSet(k) ? 1 : 0;
    TSummationRow& row = m_Rows[k];
    SetState(k, bit, bit);
    if (input && row.ImageBase != kCategoryRawData) {
        if (row.ImageBase == kCategoryMovingAvg) {
            if (k == kIndMAOscillator) {
                // Switching the oscillator on selects both averages and greys them; switching it
                // off leaves their bits alone and shows plain ticks.
                for (int n : {kIndMA2, kIndMA3}) {
                    SetState(n, bit ? 2 : 1, bit ? 2 : 1);
                    if (bit) mask.SetBit(n);
                }
            } else if (m_Rows[kIndMAOscillator].State != 0 && row.State != 2) {
                AfxMessageBox("MA Value Required for MA Oscillator\n  Uncheck MA Oscillator and Try Again",
                              MB_OK);
                // Undoes the toggle: the bit cleared above is set again and the grey tick returns.
                SetState(k, 2, 2);
                mask.SetBit(k);
            }
        } else {
            // In the other categories a click leaves one choice at most. Ticking an indicator
            // clears the rest, and clearing the ticked one leaves the category empty.
            for (const auto& e : kIndicatorCatalogue)
                if (e.Number != k && e.ImageBase == row.ImageBase) {
                    SetState(e.Number, 0, 0);
                    mask.ClearBit(e.Number);
                }
        }
    }
    record.SetSelection(mask);
    if (input && !IsRawNumber(k)) record.UpdateDerivedFlags();
    TTupleInfo<float> copy(record);
    if (input) RestrictToCatalogue(copy);
    for (const auto& raw : kRawChecks) {
        // Say the user unticks Volume while a selected indicator needs it: the copy has it and the
        // record does not, so it is selected again, a message names it and the tick turns grey.
        // Once nothing needs it, a column still selected goes from 2 back to 1.
        if (input && copy.IsSelected(raw.number)) {
            if (!record.IsSelected(raw.number)) {
                record.Select(raw.number, TRUE);
                ShowDependencyMessage(raw.name);
            }
            SetState(raw.number, 2, 2);
        } else if (record.IsSelected(raw.number)) {
            SetState(raw.number, 1, 1);
        }
    }
}

LRESULT CIndicatorWndsSummation::OnListColumnClick(WPARAM wParam, LPARAM lParam)
{
    if (wParam != m_List.GetListId()) return 0;
    const auto* list = reinterpret_cast<const NMLISTVIEW*>(lParam);
    if (list) SortByColumn(list->iSubItem);
    return 0;
}

void CIndicatorWndsSummation::SortByColumn(int column)
{
    // The direction flips on each call, whichever column was clicked.
    m_nSortOrder = m_nSortOrder ? 0 : 1;
    const bool ascending = m_nSortOrder == 0;
    std::vector<int> shown;
    for (int i = 0; i < m_List.GetItemCount(); ++i) {
        const int n = static_cast<int>(m_List.GetItemData(i));
        if (n >= 0 && n < kIndicatorCount) shown.push_back(n);
    }
    // Column 1 does not get here, as coefficients are compared as numbers; as text, 10 would come
    // before 9.
    auto text = [&](const TSummationRow& r) -> const CString& {
        return column == 0 ? r.Name : column == 2 ? r.Type : r.ValuesUsed;
    };
    std::stable_sort(shown.begin(), shown.end(), [&](int a, int b) {
        const TSummationRow &x = m_Rows[a], &y = m_Rows[b];
        const int order = column == 1 ? (x.Coefficient < y.Coefficient   ? -1
                                         : x.Coefficient > y.Coefficient ? 1
                                                                         : 0)
                                      : std::strcmp(text(x).GetString(), text(y).GetString());
        // Equal rows must give false in both directions, as std::stable_sort requires; they keep
        // their present order.
        return ascending ? order < 0 : order > 0;
    });
    for (int i = 0; i < static_cast<int>(shown.size()); ++i) {
        const TSummationRow& r = m_Rows[shown[i]];
        // Rows are not moved but rewritten in place, item data included, so FindRow still finds
        // them.
        UpdateRow(i, r);
        // The moving averages forced by the oscillator keep their grey tick.
        if ((r.Number == kIndMA2 || r.Number == kIndMA3) && m_pRecord && m_pRecord->InputMode == 1 &&
            m_Rows[kIndMAOscillator].State != 0 && r.State != 0)
            SetRowImage(i, r.ImageBase + 2);
    }
}

void CIndicatorWndsSummation::OnPaint()
{
    // Default handles the page's own painting and clears its update region; the list is then
    // redrawn at once on top.
    Default();
    if (m_List.GetSafeHwnd()) {
        m_List.Invalidate();
        m_List.UpdateWindow();
    }
}
