/*
 * Collects stock symbols one at a time and appends a checked row for each to a list control the
 * dialog borrows. The data folder is the state its steps share: it is read from the profile when
 * the dialog opens, replaced and saved by browsing, shown shortened in a label, and used in full
 * to build each row's file path. Enter and the Add button run the same steps, in which a refused
 * symbol leaves the list untouched.
 */
#include "fetchdesk/NewStockSymbol.h"

#include "fetchdesk/FetchdeskResource.h"
#include "fetchdesk/SymbolEntry.h"
#include "foundation/files/PathHelpers.h"
#include "foundation/market/SymbolRules.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/module/Profile.h"
#include "uilib/DCGuards.h"
#include "uilib/InterfaceHelpers.h"
#include "uilib/ListCtrlExt.h"

namespace {

constexpr const char* kSettingsSection = "Settings";
constexpr const char* kDataDirectoryValue = "DataDirectory";
// The list's columns a new row fills.
constexpr int kSymbolColumn = 1;
constexpr int kDateColumn = 2;
constexpr int kLocationColumn = 3;
constexpr int kNotCurrentImage = 0;

} // namespace

BEGIN_EVENTSINK_MAP(CNewStockSymbol, CQXDialog)
ON_EVENT(CNewStockSymbol, IDC_NEWSYMBOL_ADD, DISPID_CLICK, OnClickAdd, VTS_NONE)
ON_EVENT(CNewStockSymbol, IDC_NEWSYMBOL_BROWSE, DISPID_CLICK, OnClickBrowse, VTS_NONE)
ON_EVENT(CNewStockSymbol, IDC_NEWSYMBOL_CANCEL, DISPID_CLICK, OnClickCancel, VTS_NONE)
END_EVENTSINK_MAP()

CNewStockSymbol::CNewStockSymbol(CListCtrlExt* list, CWnd* parent)
    : CQXDialog("CNewStockSymbol", IDD_NEWSTOCKSYMBOL, parent, nullptr, 0), m_pList(list)
{
    UseFetchdeskTemplate(*this, IDD_NEWSTOCKSYMBOL);
}

BOOL CNewStockSymbol::Create(CWnd* parent)
{
    return CreateFromResource(GetFetchdeskResourceHandle(), MAKEINTRESOURCE(IDD_NEWSTOCKSYMBOL), parent);
}

void CNewStockSymbol::DoDataExchange(CDataExchange* pDX)
{
    CQXDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_NEWSYMBOL_LABEL, m_SymbolLabel);
    DDX_Control(pDX, IDC_NEWSYMBOL_EDIT, m_SymbolEdit);
    DDX_Control(pDX, IDC_NEWSYMBOL_LOCATION_LABEL, m_LocationLabel);
    DDX_Control(pDX, IDC_NEWSYMBOL_FOLDER, m_FolderText);
    DDX_Control(pDX, IDC_NEWSYMBOL_BROWSE, m_Browse);
    DDX_Control(pDX, IDC_NEWSYMBOL_ADD, m_Add);
    DDX_Control(pDX, IDC_NEWSYMBOL_CANCEL, m_Cancel);
}

BOOL CNewStockSymbol::OnInitDialog()
{
    // The base call comes first because its data exchange attaches the control members to their
    // windows; the captions and the focus call below need those windows.
    CQXDialog::OnInitDialog();
    SetQXControlCaption(&m_SymbolLabel, "Stock Symbol:");
    SetQXControlCaption(&m_LocationLabel, "Data File Location");
    SetQXControlCaption(&m_FolderText, "");
    SetQXControlCaption(&m_Browse, "Browse");
    SetQXControlCaption(&m_Add, "Add");
    SetQXControlCaption(&m_Cancel, "Cancel");
    // Registration has to come before ApplyColorScheme, which works from these lists. m_FolderText
    // is in neither of them.
    for (CQXButtonCtrl* button : {&m_Browse, &m_Add, &m_Cancel})
        m_Buttons1.push_back(button);
    m_StaticsOnPanel.push_back(&m_SymbolLabel);
    m_StaticsOnPanel.push_back(&m_LocationLabel);
    ApplyColorScheme();

    // With no stored folder this gives an empty string, and Browse then starts in the documents
    // folder.
    m_strDataFolder = GetProfileString(kSettingsSection, kDataDirectoryValue, "");
    ShowDataFolder();
    m_SymbolEdit.SetFocus();
    // FALSE tells the dialog manager that the focus is already set; TRUE would move it to the
    // first tab stop.
    return FALSE;
}

void CNewStockSymbol::ShowDataFolder()
{
    if (!m_FolderText.GetSafeHwnd()) return;
    CRect rect;
    m_FolderText.GetWindowRect(&rect);
    // Only this copy is shortened. m_strDataFolder keeps the full path, since new rows and the
    // saved setting are made from it.
    CString shown = m_strDataFolder;
    {
        CSavedDC dc(static_cast<CWnd*>(this));
        // Without a device context nothing can be measured, and the caption gets the whole path.
        if (CDC* measureDC = dc.GetDC()) {
            const TextWidthFunction measure = [measureDC](const char* text, int length) {
                return measureDC->GetTextExtent(CString(text, length)).cx;
            };
            shown = CompactPathForWindow(rect.Width(), measure, shown, rect.Width(), 1.0, FALSE);
        }
    }
    if (m_FolderText.m_pCtrlSite) m_FolderText.SetCaption(shown);
}

void CNewStockSymbol::OnClickAdd()
{
    CString symbol;
    m_SymbolEdit.GetWindowText(symbol);
    if (symbol.IsEmpty() || !m_pList) return;
    // Upper case is set before the check and the path, so "ibm" gives IBM in the symbol column and
    // in the file path alike.
    symbol.MakeUpper();
    // A symbol the rules refuse, or one that names no file inside the data folder, adds no row.
    if (ValidateSymbolText(symbol, TRUE)) return;
    const CString path = MakeDataFilePath(symbol, 0, m_strDataFolder);
    if (path.IsEmpty()) {
        AfxMessageBox(
            "This is not a valid symbol\nReason: It cannot name a data file\nPlease correct and try "
            "again",
            MB_OK);
        return;
    }
    const int row = m_pList->InsertItemWithImage(m_pList->GetItemCount(), "", kNotCurrentImage);
    if (row < 0) return;
    m_pList->SetItemText(row, kSymbolColumn, symbol);
    m_pList->SetItemText(row, kDateColumn, kUnknownDateMark);
    m_pList->SetItemText(row, kLocationColumn, path);
    m_pList->SetCheck(row, TRUE);
    // The edit is cleared only once the row exists; after a refusal or a failed insert the typed
    // text stays for correction.
    m_SymbolEdit.SetWindowText("");
    // The next symbol is typed into the edit, also after a click on Add took the focus.
    GotoDlgCtrl(&m_SymbolEdit);
}

// Enter (the dialog's OK) adds the symbol typed, as Add does: the dialog stays for the next one.
void CNewStockSymbol::OnOK()
{
    OnClickAdd();
}

void CNewStockSymbol::OnClickBrowse()
{
    const CString start = m_strDataFolder.IsEmpty() ? GetMyDocumentsFolder() : m_strDataFolder;
    int status = 0;
    const CString chosen = BrowseForFolder(&status, this, "Select Directory", start, 0);
    if (status != BROWSE_FOLDER_CHOSEN || chosen.IsEmpty()) return;
    // Rows added earlier keep the path of the folder that was set at their time; only later ones
    // use the new folder.
    m_strDataFolder = chosen;
    ShowDataFolder();
    WriteProfileString(kSettingsSection, kDataDirectoryValue, m_strDataFolder);
}

void CNewStockSymbol::OnClickCancel()
{
    EndDialog(IDCANCEL);
}
