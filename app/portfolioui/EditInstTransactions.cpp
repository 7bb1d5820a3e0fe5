#include "app/portfolioui/EditInstTransactions.h"

#include <atomic>
#include <cstdlib>
#include <vector>

#include "app/portfolioui/EditInstGeneral.h"
#include "app/portfolioui/PortfolioUIResource.h"
#include "foundation/base/EnumNames.h"
#include "foundation/base/NumberFormat.h"
#include "foundation/base/StringHelpers.h"
#include "foundation/time/TimeEx.h"
#include "foundation/trading/TTransactionsGroup.h"
#include "platform/core/Archive.h"
#include "platform/core/Clock.h"
#include "platform/core/File.h"
#include "platform/core/ReplaceFile.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/ImageList.h"
#include "portfolio/PortfolioInvestment.h"
#include "uilib/FileDialogExt.h"
#include "uilib/HeaderCtrlExt.h"
#include "uilib/QXMessageBox.h"

namespace {

constexpr UINT_PTR kRepaintTimer = 1;
constexpr UINT kRepaintDelayMs = 10;
constexpr int kCashTypeOffset = kActionMiscIncome;
constexpr int kOrdinaryTypeCount = kActionSplit + 1;
constexpr int kCashTypeCount = 2;
constexpr int kHeaderImageWidth = 10;
constexpr COLORREF kImageMask = RGB(255, 0, 255);
constexpr int kSortArrowSide = 1;
constexpr const char* kTransFileExtension = "trns";
constexpr const char* kTransFileFilter = "Transaction Files (*.trns)|*.trns|All Files (*.*)|*.*||";

const struct {
    const char* heading;
    int width;
    int format;
} kColumns[kTransColumnCount] = {
    {"Date", 58, LVCFMT_LEFT},       {"Type", 80, LVCFMT_LEFT},        {"Shares", 70, LVCFMT_RIGHT},
    {"Price", 60, LVCFMT_RIGHT},     {"Commission", 50, LVCFMT_RIGHT}, {"Total", 70, LVCFMT_RIGHT},
    {"Avg/Share", 60, LVCFMT_RIGHT},
};

// One direction for every transactions page of the process; it starts descending.
std::atomic<int> g_sortAscending{0};

bool IsAmountType(int type)
{
    return type == kActionDividend || type == kActionMiscIncome || type == kActionMiscExpense;
}

// A form field as a number: only "-", "." and the digits count.
double FieldNumber(CString text)
{
    KeepNumericChars(text);
    return std::atof(text.GetString());
}

CString Formatted(const char* format, double value)
{
    CString text;
    text.Format(format, value);
    return text;
}

CString FormattedInt(int value)
{
    CString text;
    text.Format("%i", value);
    return text;
}

SYSTEMTIME SystemTimeOf(const CTime& time)
{
    SYSTEMTIME st{};
    time.GetAsSystemTime(st);
    return st;
}

std::unique_ptr<CImageList> MakeHeaderImages()
{
    CBitmap bitmap;
    bitmap.Attach(::LoadBitmap(AfxFindResourceHandle(), MAKEINTRESOURCE(IDB_PORTFOLIO_HEADER_IMAGES)));
    BITMAP info{};
    if (!bitmap.GetSafeHandle() || !bitmap.GetBitmap(&info)) return nullptr;
    auto list = std::make_unique<CImageList>();
    if (!list->Create(kHeaderImageWidth, info.bmHeight, ILC_COLOR24 | ILC_MASK, 0, 1)) return nullptr;
    if (list->Add(&bitmap, kImageMask) == -1) return nullptr;
    return list;
}

} // namespace

int GetTransactionSortDirection()
{
    return g_sortAscending.load();
}

void SetTransactionSortDirection(int ascending)
{
    g_sortAscending = ascending == 1 ? 1 : 0;
}

float TransactionTotal(const TTransaction& t)
{
    if (t.Action == kActionDividend) return t.Price;
    const float value = t.Shares * t.Price;
    const float costs = t.Fees + t.Commission;
    if (t.Action == kActionSellLong || t.Action == kActionCoverShort) return value - costs;
    return value + t.Fees + t.Commission;
}

float TransactionAverage(const TTransaction& t)
{
    if (t.Shares == 0) return 0;
    if (t.Action == kActionDividend) return t.Price / t.Shares;
    return TransactionTotal(t) / t.Shares;
}

BEGIN_MESSAGE_MAP(CEditInstTransactions, CEditInstBaseDlg)
ON_WM_TIMER()
ON_CONTROL(CBN_SELCHANGE, IDC_TRANS_TYPE, &CEditInstTransactions::OnTypeSelChange)
ON_CONTROL(CBN_CLOSEUP, IDC_TRANS_TYPE, &CEditInstTransactions::OnTypeCloseUp)
ON_CONTROL(EN_KILLFOCUS, IDC_TRANS_SHARES, &CEditInstTransactions::OnFieldKillFocus)
ON_CONTROL(EN_KILLFOCUS, IDC_TRANS_PRICE, &CEditInstTransactions::OnFieldKillFocus)
ON_CONTROL(EN_KILLFOCUS, IDC_TRANS_COMMISSION, &CEditInstTransactions::OnFieldKillFocus)
ON_NOTIFY(NM_CLICK, IDC_TRANS_LIST, &CEditInstTransactions::OnListClick)
ON_MESSAGE(UM_LISTCOLUMNCLICK, &CEditInstTransactions::OnHeaderClick)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CEditInstTransactions, CEditInstBaseDlg)
ON_EVENT(CEditInstTransactions, IDC_TRANS_ADD, DISPID_CLICK, OnAdd, VTS_NONE)
ON_EVENT(CEditInstTransactions, IDC_TRANS_UPDATE, DISPID_CLICK, OnUpdate, VTS_NONE)
ON_EVENT(CEditInstTransactions, IDC_TRANS_DELETE, DISPID_CLICK, OnDelete, VTS_NONE)
ON_EVENT(CEditInstTransactions, IDC_TRANS_EXPORT, DISPID_CLICK, OnExport, VTS_NONE)
ON_EVENT(CEditInstTransactions, IDC_TRANS_IMPORT, DISPID_CLICK, OnImport, VTS_NONE)
END_EVENTSINK_MAP()

CEditInstTransactions::CEditInstTransactions(CWnd* parent)
    : CEditInstBaseDlg(IDD_EDIT_INST_TRANSACTIONS, parent)
{}

CEditInstTransactions::~CEditInstTransactions()
{
    if (GetSafeHwnd()) DestroyWindow();
}

void CEditInstTransactions::DoDataExchange(CDataExchange* pDX)
{
    CEditInstBaseDlg::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TRANS_TYPE, m_TypeBox);
    DDX_Control(pDX, IDC_TRANS_DATE, m_DatePicker);
    DDX_Control(pDX, IDC_TRANS_SHARES, m_SharesEdit);
    DDX_Control(pDX, IDC_TRANS_PRICE, m_PriceEdit);
    DDX_Control(pDX, IDC_TRANS_COMMISSION, m_CommissionEdit);
    DDX_Control(pDX, IDC_TRANS_TOTAL, m_TotalEdit);
    DDX_Control(pDX, IDC_TRANS_LIST, m_List);
    DDX_Control(pDX, IDC_TRANS_ADD, m_AddButton);
    DDX_Control(pDX, IDC_TRANS_UPDATE, m_UpdateButton);
    DDX_Control(pDX, IDC_TRANS_DELETE, m_DeleteButton);
    DDX_Control(pDX, IDC_TRANS_EXPORT, m_ExportButton);
    DDX_Control(pDX, IDC_TRANS_IMPORT, m_ImportButton);
    DDX_Control(pDX, IDC_TRANS_DATE_LABEL, m_DateLabel);
    DDX_Control(pDX, IDC_TRANS_TYPE_LABEL, m_TypeLabel);
    DDX_Control(pDX, IDC_TRANS_SHARES_LABEL, m_SharesLabel);
    DDX_Control(pDX, IDC_TRANS_PRICE_LABEL, m_PriceLabel);
    DDX_Control(pDX, IDC_TRANS_COMMISSION_LABEL, m_CommissionLabel);
    DDX_Control(pDX, IDC_TRANS_TOTAL_LABEL, m_TotalLabel);
    DDX_Control(pDX, IDC_TRANS_DECORATION1, m_Decoration1);
    DDX_Control(pDX, IDC_TRANS_DECORATION2, m_Decoration2);
    DDX_Control(pDX, IDC_TRANS_DECORATION3, m_Decoration3);
    DDX_Control(pDX, IDC_TRANS_FRAME, m_Frame);
}

BOOL CEditInstTransactions::CreatePage(CWnd* owner, CTabCtrl* tabControl, CPortfoliosView* portfolioView,
                                       CZEVAPortfolioInvestment* investment, CBaseProgMgr* programManager,
                                       BOOL existing)
{
    if (m_bInitialised) return TRUE;
    if (!CEditInstBaseDlg::CreatePage(owner, tabControl, portfolioView, investment, programManager, existing,
                                      nullptr))
        return FALSE;
    RegisterButtons({{&m_AddButton, "Add"},
                     {&m_UpdateButton, "Update"},
                     {&m_DeleteButton, "Delete"},
                     {&m_ExportButton, "Export"},
                     {&m_ImportButton, "Import"}});
    RegisterStatics({{&m_DateLabel, "Trade Date:"},
                     {&m_TypeLabel, "Type:"},
                     {&m_SharesLabel, "Shares"},
                     {&m_PriceLabel, "Price"},
                     {&m_CommissionLabel, "Commission"},
                     {&m_TotalLabel, "Total"},
                     {&m_Decoration1, ""},
                     {&m_Decoration2, ""},
                     {&m_Decoration3, ""}});
    m_Groups.push_back(&m_Frame);

    FillTypeCombo();
    m_pHeaderImages = MakeHeaderImages();
    for (int column = 0; column < kTransColumnCount; ++column)
        m_List.InsertColumn(column, kColumns[column].heading, kColumns[column].format,
                            kColumns[column].width);
    m_List.SetExtendedStyle(m_List.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    if (CHeaderCtrlExt* header = m_List.GetHeaderCtrlExt()) {
        if (m_pHeaderImages) header->SetImageList(m_pHeaderImages.get());
        header->SetSortArrow(kTransDateColumn, GetTransactionSortDirection(), kSortArrowSide);
    }
    m_OtherLists.push_back(&m_List);
    ApplyColorScheme();
    ExchangeData(TRUE);
    m_bInitialised = TRUE;
    return TRUE;
}

TTransactionsGroup* CEditInstTransactions::Group() const
{
    return m_pInvestment ? &m_pInvestment->Transactions : nullptr;
}

BOOL CEditInstTransactions::IsCashInvestment() const
{
    return m_pInvestment && m_pInvestment->SecurityType == kTypeCash;
}

CString CEditInstTransactions::EditText(const CEdit& edit) const
{
    CString text;
    if (edit.GetSafeHwnd()) edit.GetWindowText(text);
    return text;
}

float CEditInstTransactions::LastPrice() const
{
    return m_pInvestment ? m_pInvestment->LastPrice : 0.0f;
}

void CEditInstTransactions::SetLastPriceText()
{
    m_PriceEdit.SetWindowText(Formatted("%0.4f", LastPrice() > 0 ? LastPrice() : 0.0));
}

int CEditInstTransactions::GetSelectedType() const
{
    const int position = m_TypeBox.GetSafeHwnd() ? m_TypeBox.GetCurSel() : CB_ERR;
    if (position == CB_ERR) return -1;
    return IsCashInvestment() ? position + kCashTypeOffset : position;
}

void CEditInstTransactions::SortGroup(int column)
{
    TTransactionsGroup* group = Group();
    if (!group || group->GetTransactionCount() < 1) return;
    SortTransactions(group->Transactions, group->GetTransactionCount(), column, GetTransactionSortDirection(),
                     1);
}

BOOL CEditInstTransactions::ExchangeData(BOOL load)
{
    ClearModified(0);
    if (!load) {
        OnUpdate();
        SetModified(kTransactionsPageCode, FALSE);
        return TRUE;
    }
    SortGroup(kTransDateColumn);
    FillList();
    ResetForm();
    UpdateButtons();
    m_SharesEdit.SetWindowText("0.0000");
    SetLastPriceText();
    return TRUE;
}

void CEditInstTransactions::ResetPage()
{
    ResetForm();
    m_List.DeleteAllItems();
    m_nSelectedRow = -1;
}

void CEditInstTransactions::FillTypeCombo()
{
    const bool cash = IsCashInvestment();
    const int wanted = cash ? kCashTypeCount : kOrdinaryTypeCount;
    if (m_TypeBox.GetCount() == wanted) return;
    m_TypeBox.ResetContent();
    const int first = cash ? kCashTypeOffset : 0;
    for (int i = 0; i < wanted; ++i)
        m_TypeBox.AddString(GetTransactionTypeName(first + i));
    m_TypeBox.SetCurSel(0);
    OnTypeChanged();
}

void CEditInstTransactions::EnableField(CWnd& edit, CWnd& label, BOOL enable)
{
    edit.EnableWindow(enable);
    EnableQXControl(label, enable);
}

void CEditInstTransactions::OnTypeChanged()
{
    UpdateButtons();
    if (m_bNewEntry && LastPrice() > 0) SetLastPriceText();
    if (m_SharesLabel.m_pCtrlSite) m_SharesLabel.SetCaption("Shares");
    if (m_PriceLabel.m_pCtrlSite) m_PriceLabel.SetCaption("Price");
    for (auto [edit, label] : {std::pair<CWnd*, CWnd*>{&m_SharesEdit, &m_SharesLabel},
                               {&m_PriceEdit, &m_PriceLabel},
                               {&m_CommissionEdit, &m_CommissionLabel},
                               {&m_TotalEdit, &m_TotalLabel}})
        EnableField(*edit, *label, TRUE);
    for (CWnd* decoration : {&m_Decoration1, &m_Decoration2, &m_Decoration3})
        EnableQXControl(*decoration, TRUE);

    const int type = GetSelectedType();
    if (IsAmountType(type)) {
        if (m_PriceLabel.m_pCtrlSite) m_PriceLabel.SetCaption("Amount");
        EnableField(m_SharesEdit, m_SharesLabel, FALSE);
        EnableField(m_CommissionEdit, m_CommissionLabel, FALSE);
        EnableField(m_TotalEdit, m_TotalLabel, FALSE);
        for (CWnd* decoration : {&m_Decoration1, &m_Decoration2, &m_Decoration3})
            EnableQXControl(*decoration, FALSE);
    } else if (type == kActionSharesOut) {
        EnableField(m_PriceEdit, m_PriceLabel, FALSE);
        EnableField(m_CommissionEdit, m_CommissionLabel, FALSE);
        EnableField(m_TotalEdit, m_TotalLabel, FALSE);
        for (CWnd* decoration : {&m_Decoration1, &m_Decoration2, &m_Decoration3})
            EnableQXControl(*decoration, FALSE);
    } else if (type == kActionSplit) {
        if (m_SharesLabel.m_pCtrlSite) m_SharesLabel.SetCaption("New Shares");
        if (m_PriceLabel.m_pCtrlSite) m_PriceLabel.SetCaption("Old Shares");
        if (m_bNewEntry) {
            m_SharesEdit.SetWindowText("2");
            m_PriceEdit.SetWindowText("1");
        }
        EnableField(m_CommissionEdit, m_CommissionLabel, FALSE);
        EnableField(m_TotalEdit, m_TotalLabel, FALSE);
    }
    UpdateTotal();
}

void CEditInstTransactions::ReadForm(TTransaction& t)
{
    SYSTEMTIME st{};
    if (m_DatePicker.GetSafeHwnd() && m_DatePicker.GetTime(&st) == GDT_VALID) t.Date = CTime(st);
    t.Action = GetSelectedType() < 0 ? kActionBuyLong : GetSelectedType();
    const double shares = FieldNumber(EditText(m_SharesEdit));
    const double price = FieldNumber(EditText(m_PriceEdit));
    t.Commission = static_cast<float>(FieldNumber(EditText(m_CommissionEdit)));
    if (t.Action == kActionSplit) {
        t.SplitNewShares = static_cast<int>(shares);
        t.SplitOldShares = static_cast<int>(price);
        t.Shares = 0;
        t.Price = 0;
    } else {
        t.Shares = static_cast<float>(shares);
        t.Price = static_cast<float>(price);
    }
}

void CEditInstTransactions::LoadForm(const TTransaction& t)
{
    m_bNewEntry = FALSE;
    SYSTEMTIME st = SystemTimeOf(t.Date);
    m_DatePicker.SetTime(&st);
    const int position = IsCashInvestment() ? t.Action - kCashTypeOffset : t.Action;
    m_TypeBox.SetCurSel(position);
    OnTypeChanged();
    const bool split = t.Action == kActionSplit;
    m_SharesEdit.SetWindowText(split ? FormattedInt(t.SplitNewShares) : Formatted("%0.4f", t.Shares));
    m_PriceEdit.SetWindowText(split ? FormattedInt(t.SplitOldShares) : Formatted("%0.5f", t.Price));
    m_CommissionEdit.SetWindowText(Formatted("%0.4f", t.Commission));
    m_TotalEdit.SetWindowText(Formatted("%0.4f", TransactionTotal(t)));
    m_bNewEntry = TRUE;
}

void CEditInstTransactions::UpdateTotal()
{
    TTransaction t;
    ReadForm(t);
    t.Fees = 0;
    m_TotalEdit.SetWindowText(FormatFloatWithCommas(TransactionTotal(t), 2, FALSE));
    UpdateButtons();
}

void CEditInstTransactions::UpdateButtons()
{
    EnableQXControl(m_AddButton, GetSelectedType() >= 0);
    const BOOL selected = m_nSelectedRow >= 0;
    EnableQXControl(m_UpdateButton, selected);
    EnableQXControl(m_DeleteButton, selected);
    EnableQXControl(m_ExportButton, selected);
}

void CEditInstTransactions::ResetForm()
{
    CTime now(QxNow());
    SYSTEMTIME st = SystemTimeOf(now);
    m_DatePicker.SetTime(&st);
    m_SharesEdit.SetWindowText("0.0000");
    SetLastPriceText();
    m_CommissionEdit.SetWindowText("");
    m_TotalEdit.SetWindowText("0.00");
    m_nSelectedRow = -1;
    m_TypeBox.SetCurSel(0);
    OnTypeChanged();
}

void CEditInstTransactions::FillRow(const TTransaction& t, int row)
{
    CString cells[kTransColumnCount];
    cells[kTransDateColumn] = FormatDate(t.Date, 0);
    cells[kTransTypeColumn] = GetTransactionTypeName(t.Action);
    if (t.Action == kActionSplit) {
        cells[kTransSharesColumn] = FormattedInt(t.SplitNewShares);
        cells[kTransPriceColumn] = FormattedInt(t.SplitOldShares);
    } else if (IsAmountType(t.Action)) {
        cells[kTransPriceColumn] = Formatted(t.Action == kActionDividend ? "%0.5f" : "%0.4f", t.Price);
    } else if (t.Action == kActionSharesOut) {
        cells[kTransSharesColumn] = Formatted("%0.4f", t.Shares);
    } else {
        cells[kTransSharesColumn] = Formatted("%0.4f", t.Shares);
        cells[kTransPriceColumn] = Formatted("%0.5f", t.Price);
        cells[kTransCommissionColumn] = Formatted("%0.2f", t.Commission);
        cells[kTransTotalColumn] = Formatted("%0.2f", TransactionTotal(t));
        cells[kTransAverageColumn] = Formatted("%0.5f", TransactionAverage(t));
    }
    for (int column = 0; column < kTransColumnCount; ++column)
        m_List.SetItemText(row, column, cells[column]);
}

void CEditInstTransactions::FillList()
{
    m_List.DeleteAllItems();
    TTransactionsGroup* group = Group();
    if (!group) return;
    for (int i = 0; i < group->GetTransactionCount(); ++i) {
        const int row = m_List.InsertItem(i, "");
        if (const TTransaction* t = group->GetTransaction(i)) FillRow(*t, row);
    }
}

void CEditInstTransactions::SelectRow(int row)
{
    for (int i = 0; i < m_List.GetItemCount(); ++i)
        if (i == row)
            m_List.SelectItem(i, FALSE);
        else
            m_List.DeselectItem(i);
    LRESULT result = 0;
    NMHDR header{m_List.GetSafeHwnd(), static_cast<UINT_PTR>(IDC_TRANS_LIST), static_cast<UINT>(NM_CLICK)};
    OnListClick(&header, &result);
}

void CEditInstTransactions::SortBy(int column)
{
    if (column < 0 || column >= kTransColumnCount) return;
    if (column == m_nSortColumn) SetTransactionSortDirection(GetTransactionSortDirection() ? 0 : 1);
    CHeaderCtrlExt* header = m_List.GetHeaderCtrlExt();
    if (header) {
        for (int c = 0; c < kTransColumnCount; ++c)
            if (c != column) header->SetSortArrow(c, -1, 0);
        header->SetSortArrow(column, GetTransactionSortDirection(), kSortArrowSide);
    }
    m_nSortColumn = column;
    TTransactionsGroup* group = Group();
    if (!group || group->GetTransactionCount() < 1) return;
    SortGroup(column);
    ResetForm();
    FillList();
}

void CEditInstTransactions::OnAdd()
{
    TTransactionsGroup* group = Group();
    if (!group) return;
    TTransaction t;
    ReadForm(t);
    bool valid = true;
    bool sharesAtFault = false;
    switch (t.Action) {
    case kActionDividend:
    case kActionMiscIncome:
    case kActionMiscExpense: valid = t.Price > 0; break;
    case kActionSharesOut:
        valid = t.Shares > 0;
        sharesAtFault = true;
        break;
    case kActionSplit:
        sharesAtFault = t.SplitNewShares < 1;
        valid = t.SplitNewShares >= 1 && t.SplitOldShares >= 1;
        break;
    default:
        sharesAtFault = !(t.Shares > 0);
        valid = t.Shares > 0 && t.Price > 0;
        break;
    }
    if (!valid) {
        CQXMessageBox::ShowResourceMessage(IDS_ALERT_INVALID_VALUE, CString(), CString(),
                                           MB_OK | MB_ICONWARNING, 0);
        (sharesAtFault ? m_SharesEdit : m_PriceEdit).SetFocus();
        return;
    }
    if (group->AddTransaction(t) < 0) return;
    FillRow(t, m_List.InsertItem(m_List.GetItemCount(), ""));
    m_nSelectedRow = -1;
    if (m_nSortColumn >= 0) {
        SortGroup(m_nSortColumn);
        ResetForm();
        FillList();
    } else {
        ResetForm();
    }
    UpdateButtons();
    SetModified(kTransactionsPageCode, TRUE);
}

void CEditInstTransactions::OnUpdate()
{
    TTransactionsGroup* group = Group();
    TTransaction* t = group ? group->GetTransaction(m_nSelectedRow) : nullptr;
    if (!t) return;
    ReadForm(*t);
    FillRow(*t, m_nSelectedRow);
    group->InvalidateSummaries();
    group->InvalidateTotals();
    ResetForm();
    UpdateButtons();
    SetModified(kTransactionsPageCode, TRUE);
}

void CEditInstTransactions::OnDelete()
{
    TTransactionsGroup* group = Group();
    if (!group) return;
    std::vector<int> rows;
    for (int i = 0; i < m_List.GetItemCount(); ++i)
        if (m_List.IsItemSelected(i)) rows.push_back(i);
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        group->RemoveTransaction(*it);
        m_List.DeleteItem(*it);
    }
    m_nSelectedRow = -1;
    ResetForm();
    UpdateButtons();
    SetModified(kTransactionsPageCode, TRUE);
}

void CEditInstTransactions::OnListClick(NMHDR*, LRESULT* result)
{
    if (result) *result = 0;
    int first = -1;
    for (int i = 0; i < m_List.GetItemCount() && first < 0; ++i)
        if (m_List.IsItemSelected(i)) first = i;
    if (first < 0) {
        m_nSelectedRow = -1;
        UpdateButtons();
        return;
    }
    TTransactionsGroup* group = Group();
    // The form's edits of the row left behind go into its transaction.
    if (TTransaction* previous = group ? group->GetTransaction(m_nSelectedRow) : nullptr;
        previous && m_nSelectedRow != first) {
        TTransaction form = *previous;
        ReadForm(form);
        const bool changed = form.Action != previous->Action || form.Date != previous->Date ||
                             form.Shares != previous->Shares || form.Price != previous->Price ||
                             form.Commission != previous->Commission ||
                             form.SplitNewShares != previous->SplitNewShares ||
                             form.SplitOldShares != previous->SplitOldShares;
        if (changed) {
            *previous = form;
            FillRow(*previous, m_nSelectedRow);
        }
    }
    m_nSelectedRow = first;
    if (const TTransaction* t = group ? group->GetTransaction(first) : nullptr) LoadForm(*t);
    UpdateButtons();
}

void CEditInstTransactions::OnTypeSelChange()
{
    OnTypeChanged();
}

void CEditInstTransactions::OnTypeCloseUp()
{
    SetTimer(kRepaintTimer, kRepaintDelayMs, nullptr);
}

void CEditInstTransactions::OnFieldKillFocus()
{
    UpdateTotal();
}

LRESULT CEditInstTransactions::OnHeaderClick(WPARAM wParam, LPARAM lParam)
{
    if (static_cast<std::uint64_t>(wParam) != m_List.GetListId() || !lParam) return 0;
    SortBy(reinterpret_cast<const NMLISTVIEW*>(lParam)->iSubItem);
    return 0;
}

void CEditInstTransactions::OnTimer(UINT_PTR id)
{
    if (id != kRepaintTimer) {
        CEditInstBaseDlg::OnTimer(id);
        return;
    }
    KillTimer(kRepaintTimer);
    Invalidate();
}

void CEditInstTransactions::OnExport()
{
    TTransactionsGroup* group = Group();
    if (!group) {
        CQXMessageBox::ShowResourceMessage(IDS_TRANS_EXPORT_FAILED, CString(), CString(), MB_OK, 0);
        return;
    }
    const CString symbol = m_pInvestment->GetSymbol();
    group->Name = symbol;
    std::vector<int> rows;
    for (int i = 0; i < m_List.GetItemCount(); ++i)
        if (m_List.IsItemSelected(i)) rows.push_back(i);
    if (rows.empty()) return;
    const CString proposed = symbol.IsEmpty() ? CString("Exported Transactions") : symbol + "'s Transactions";
    CFileDialogExt dialog(FALSE, kTransFileExtension, proposed, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY,
                          kTransFileFilter, this);
    if (dialog.DoModal() != IDOK) return;
    bool writerRan = false;
    const BOOL written = WriteFileReplacing(dialog.GetPathName(), [&](CFile& file) {
        writerRan = true;
        try {
            CArchive ar(&file, CArchive::store | CArchive::bNoFlushOnDelete);
            const BOOL stored = group->SerializeTransFileSelected(ar, rows, FALSE);
            ar.Close();
            return stored == TRUE;
        } catch (const CException&) {
            return false;
        }
    });
    if (!written)
        CQXMessageBox::ShowResourceMessage(writerRan ? IDS_TRANS_EXPORT_FAILED : IDS_TRANS_CREATE_FAILED,
                                           CString(), CString(), MB_OK, 0);
}

void CEditInstTransactions::OnImport()
{
    TTransactionsGroup* group = Group();
    if (!group) {
        CQXMessageBox::ShowResourceMessage(IDS_TRANS_EXPORT_FAILED, CString(), CString(), MB_OK, 0);
        return;
    }
    group->Name = m_pInvestment->GetSymbol();
    CFileDialogExt dialog(TRUE, kTransFileExtension, CString(), OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                          kTransFileFilter, this);
    if (dialog.DoModal() != IDOK) return;
    CFile file;
    if (!file.Open(dialog.GetPathName(), CFile::modeRead | CFile::shareDenyNone)) {
        CQXMessageBox::ShowResourceMessage(IDS_TRANS_OPEN_FAILED, CString(), CString(), MB_OK, 0);
    } else {
        BOOL imported = FALSE;
        try {
            CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete);
            imported = group->SerializeTransFile(ar, TRUE);
            ar.Close();
        } catch (const CException&) {
            // A foreign or damaged file adds nothing and says nothing.
            imported = FALSE;
        }
        if (imported) {
            ExchangeData(TRUE);
            SetModified(kTransactionsPageCode, TRUE);
            m_List.Invalidate();
            if (m_pOwner) m_pOwner->Invalidate();
        }
    }
    SetTimer(kRepaintTimer, kRepaintDelayMs, nullptr);
}
