/*
 * Puts two questions to the user as modal dialogs: what each column of a data file holds, and
 * which record of a MetaStock folder to load. The first dialog moves its choices between public
 * arrays and six lists during the data exchange. The second shows the reader's table in a list
 * that is given only a row count and asks for each cell's text when it needs it. Its OK button,
 * the Enter key and a double click on a row all lead to OnOKHook. Both dialogs leave the answer in
 * public members, to be read after DoModal.
 */
#include "servers/ingestor/LoaderDialogs.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "foundation/data/MetaStock.h"
#include "platform/core/File.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/gui/CommonControls.h"

namespace {

// The items of every column list, in the order of their indexes.
constexpr const char* kColumnNames[] = {"Date", "Open", "High", "Low", "Close", "Volume", "None"};

struct RecordColumn {
    const char* heading;
    int format;
    int width;
};
constexpr RecordColumn kRecordColumns[] = {{"Name", LVCFMT_LEFT, 140},
                                           {"Symbol", LVCFMT_LEFT, 70},
                                           {"Time Period", LVCFMT_LEFT, 20},
                                           {"File Num", LVCFMT_RIGHT, 55},
                                           {"Valid", LVCFMT_LEFT, 35}};
// The values are positions in kRecordColumns. Change both together, or CellText fills a column
// under another one's heading.
enum RecordColumnIndex { kName, kSymbol, kTimePeriod, kFileNumber, kValid };

} // namespace

// ---- the column format ----------------------------------------------------------------------------

CCustomDataFormatDlg::CCustomDataFormatDlg(CWnd* parent)
    : CQXDialog("CCustomDataFormatDlg", IDD_CUSTOM_DATA_FORMAT, parent, nullptr, 0)
{
    // -1 is also what CB_GETCURSEL gives for a list without a selection, so "not asked yet" and
    // "nothing chosen" read the same.
    std::fill(std::begin(m_nColumnType), std::end(m_nColumnType), -1);
}

void CCustomDataFormatDlg::DoDataExchange(CDataExchange* pDX)
{
    CQXDialog::DoDataExchange(pDX);
    for (int i = 0; i < kColumns; ++i) {
        const HWND list = ::GetDlgItem(m_hWnd, static_cast<int>(kListIds[i]));
        if (pDX->m_bSaveAndValidate)
            m_nColumnType[i] = list ? static_cast<int>(::SendMessage(list, CB_GETCURSEL, 0, 0)) : -1;
        else if (list)
            ::SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>(m_nColumnType[i]), 0);
        DDX_Text(pDX, static_cast<int>(kSampleIds[i]), m_strSample[i]);
    }
}

BOOL CCustomDataFormatDlg::OnInitDialog()
{
    // The lists are filled before the base class initializes the dialog, where MFC runs the first
    // data exchange: a list can select an index only once it has that item.
    for (const UINT id : kListIds)
        if (const HWND list = ::GetDlgItem(m_hWnd, static_cast<int>(id)))
            for (const char* name : kColumnNames)
                ::SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    CQXDialog::OnInitDialog();
    // Clears what the first exchange selected, so each list starts without a choice whatever
    // m_nColumnType held.
    for (int i = 0; i < kColumns; ++i) {
        const HWND list = ::GetDlgItem(m_hWnd, static_cast<int>(kListIds[i]));
        if (!list) continue;
        ::SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        // A disabled list cannot be changed by the user, so a column without a sample comes back
        // as -1.
        if (m_strSample[i].IsEmpty()) ::EnableWindow(list, FALSE);
    }
    return TRUE;
}

// ---- the MetaStock record selector ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMetaStockRecSelectorDlg, CQXDialog)
ON_NOTIFY(NM_DBLCLK, IDC_METASTOCK_RECORDS, &CMetaStockRecSelectorDlg::OnDblClkRecords)
ON_NOTIFY(LVN_GETDISPINFO, IDC_METASTOCK_RECORDS, &CMetaStockRecSelectorDlg::OnGetDispInfoRecords)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CMetaStockRecSelectorDlg, CQXDialog)
ON_EVENT(CMetaStockRecSelectorDlg, IDC_METASTOCK_OK, DISPID_CLICK, OnClickOK, VTS_NONE)
ON_EVENT(CMetaStockRecSelectorDlg, IDC_METASTOCK_CANCEL, DISPID_CLICK, OnClickCancel, VTS_NONE)
END_EVENTSINK_MAP()

CMetaStockRecSelectorDlg::CMetaStockRecSelectorDlg(CMetaStockReader* reader, CWnd* parent)
    : CQXDialog("CMetaStockRecSelectorDlg", IDD_METASTOCK_RECORDS, parent, nullptr, 0), m_pReader(reader)
{}

void CMetaStockRecSelectorDlg::DoDataExchange(CDataExchange* pDX)
{
    CQXDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_METASTOCK_RECORDS, m_Records);
    DDX_Control(pDX, IDC_METASTOCK_CANCEL, m_Cancel);
    DDX_Control(pDX, IDC_METASTOCK_OK, m_OK);
}

BOOL CMetaStockRecSelectorDlg::OnInitDialog()
{
    // The data exchange run by the base call attaches the control members; captions, columns and
    // items must come after it.
    CQXDialog::OnInitDialog();
    SetQXControlCaption(&m_Cancel, "Cancel");
    SetQXControlCaption(&m_OK, "OK");
    m_Buttons1.push_back(&m_Cancel);
    m_Buttons1.push_back(&m_OK);
    ApplyColorScheme();
    if (!m_pReader) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    m_nRecordCount = m_pReader->GetRecordCount();
    if (m_nRecordCount <= 0) {
        m_nRecordCount = 0;
        AfxMessageBox("No Records Available", MB_OK);
        EndDialog(IDCANCEL);
        return TRUE;
    }
    m_Records.SetExtendedStyle(m_Records.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    for (int c = 0; c < static_cast<int>(std::size(kRecordColumns)); ++c)
        m_Records.InsertColumn(c, kRecordColumns[c].heading, kRecordColumns[c].format,
                               kRecordColumns[c].width);
    // Set before the item count: once the list knows its count it may ask for cells, and
    // OnGetDispInfoRecords answers nothing while m_pRecords is null.
    m_pRecords = m_pReader->GetRecords();
    m_Records.SetItemCountEx(m_nRecordCount);
    return TRUE;
}

// Needs m_pRecords set and item within the record count; OnGetDispInfoRecords checks both before
// it calls.
CString CMetaStockRecSelectorDlg::CellText(int item, int column) const
{
    const TMetaStockRecord& record = m_pRecords[item];
    CString text;
    switch (column) {
    case kName: return record.GetName();
    case kSymbol: return record.GetSymbol();
    // A zero byte gives an empty text instead of a one-character string holding a terminator.
    case kTimePeriod: return record.m_cTimeFrame ? CString(record.m_cTimeFrame, 1) : CString();
    case kFileNumber: text.Format("%i", record.GetFileNumber()); return text;
    case kValid: {
        // Only the file's status is asked for: the list never opens a data file.
        CFileStatus status;
        return CFile::GetStatus(m_pReader->GetDataFilePath(record.GetFileNumber()), status) ? "Yes" : "No";
    }
    default: return text;
    }
}

void CMetaStockRecSelectorDlg::OnGetDispInfoRecords(NMHDR* header, LRESULT* result)
{
    auto* info = reinterpret_cast<NMLVDISPINFO*>(header);
    const int item = info->item.iItem;
    if (item < 0 || item >= m_nRecordCount || !m_pRecords) return;
    if ((info->item.mask & LVIF_TEXT) && info->item.pszText && info->item.cchTextMax > 0) {
        const CString text = CellText(item, info->item.iSubItem);
        // One place is kept for the terminator: with cchTextMax 10, a 14-character name is cut to
        // 9 characters.
        const size_t room = static_cast<size_t>(info->item.cchTextMax) - 1;
        const size_t n = std::min(room, static_cast<size_t>(text.GetLength()));
        std::memcpy(info->item.pszText, text.GetString(), n);
        info->item.pszText[n] = '\0';
    }
    *result = 0;
}

// A Yes with no row selected also ends in IDOK and leaves m_nSelectedRecord as it was, -1 at the
// start, so a caller must test the index as well as the dialog's result.
void CMetaStockRecSelectorDlg::OnOKHook()
{
    const int selected = m_Records.GetSafeHwnd() ? m_Records.GetNextItem(-1, LVNI_SELECTED) : -1;
    if (selected >= 0) {
        m_nSelectedRecord = selected;
        // The base class's OnOK is named outright, because this class's own OnOK would call back
        // into this method.
        CQXDialog::OnOK();
        return;
    }
    if (AfxMessageBox("Nothing Selected   \nContinue?", MB_YESNO) != IDYES) return;
    CQXDialog::OnOK();
}

void CMetaStockRecSelectorDlg::OnOK()
{
    OnOKHook();
}

void CMetaStockRecSelectorDlg::OnDblClkRecords(NMHDR*, LRESULT* result)
{
    // A double click that leaves no row selected does nothing, rather than raise the "Nothing
    // Selected" question.
    if (m_Records.GetNextItem(-1, LVNI_SELECTED) >= 0) OnOKHook();
    *result = 1;
}

void CMetaStockRecSelectorDlg::OnClickOK()
{
    OnOKHook();
}

void CMetaStockRecSelectorDlg::OnClickCancel()
{
    EndDialog(IDCANCEL);
}
