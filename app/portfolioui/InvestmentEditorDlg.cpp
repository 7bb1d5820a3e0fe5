/*
 * Runs the tabbed dialog that adds, edits or imports one portfolio investment. Its pages share one
 * working copy, m_WorkingCopy: a load exchange moves it into the pages, a save exchange reads the
 * pages back into it, and CommitWorkingCopy then writes it over the stored investment or adds a
 * new one to the portfolio. The constructor arguments choose between editing, adding and filling
 * an import template, and a successful file import turns the dialog to adding. The save exchange
 * must come before the commit, because it compares the working copy with the still unchanged
 * stored investment to see which texts of the prediction file have to follow. Back and Next repeat
 * the load for a neighbouring investment of the portfolio.
 */
#include "app/portfolioui/InvestmentEditorDlg.h"

#include "app/portfolioui/ArchivedTexts.h"
#include "app/portfolioui/EditInstAlerts.h"
#include "app/portfolioui/EditInstCompanyDetails.h"
#include "app/portfolioui/EditInstGeneral.h"
#include "app/portfolioui/EditInstTransactions.h"
#include "app/portfolioui/PortfolioUIResource.h"
#include "app/portfolioui/PortfoliosView.h"
#include "foundation/programs/BaseProgMgr.h"
#include "foundation/system/COMContainer.h"
#include "interfaces/ITickerbook.h"
#include "platform/core/Bstr.h"
#include "platform/core/Com.h"
#include "platform/core/WinMessages.h"
#include "platform/module/Profile.h"
#include "portfolio/InvestmentFile.h"
#include "portfolio/Portfolio.h"
#include "portfolio/PortfolioGroup.h"
#include "portfolio/PredictionFileRequest.h"
#include "uilib/FileDialogExt.h"
#include "uilib/Guarded.h"
#include "uilib/QXMessageBox.h"

namespace {

constexpr const char* kEditorDialogName = "CInvestmentEditorDlg";
// The index is the page code, and the name is also how GetPageOfTab and FindPageTab recognise a
// tab. The names must therefore differ from each other and fit their 64-character buffers,
// terminator included.
constexpr const char* kPageNames[CInvestmentEditorDlg::kPageCount] = {"General", "Alerts", "Transactions",
                                                                      "Company Details", "Comments"};
constexpr const char* kCaptionIndent = "    ";
constexpr const char* kSaveQuestion = "Save Changes?";
// The settings change a type change on the General page announces.
constexpr WPARAM kTypeChangedSetting = 3;
constexpr int kTabPaddingX = 13;
constexpr int kTabPaddingY = 4;
constexpr const char* kInstExtension = "inst";
constexpr const char* kInstFilter = "Investment Files (*.inst)|*.inst|All Files (*.*)|*.*||";
constexpr const char* kUpdateBeforeExport = "Update Before Exporting?";
constexpr const char* kAddFailed = "Failed to add new investment\nPlease correct and try again\n";
constexpr const char* kEditorSection = "InvestmentEditor";
constexpr int kSelectedTabDrop = 5;
constexpr int kTabDrop = 4;
// The three %s are the pieces FormatCannotUpdateMessage builds, with their own commas, spaces and
// "and"; unused ones are passed empty.
constexpr const char* kCannotUpdateMessage =
    "Cannot update the %s%s%s in the \nZEVA file because the original variable was \nempty. Select this ZEVA "
    "File as the current \nZEVA File and than try updating this information \nagain in the Investment Editor";

// The prediction file's texts an edit may change, with the settings change each announces.
enum eFileText { kFileSymbol = 0, kFileName = 1, kFileDataLocation = 2, kFileTextCount = 3 };

// Any value other than symbol or name yields the data location, so callers keep to the range below
// kFileTextCount.
CString FileText(const CZEVAPortfolioInvestment& inv, int text)
{
    switch (text) {
    case kFileSymbol: return inv.GetSymbol();
    case kFileName: return inv.GetName();
    default: return inv.GetDataLocation();
    }
}

// A control without a window or a control site counts as disabled, since the property is not asked
// for then.
BOOL IsQXEnabled(CWnd& control)
{
    BOOL on = FALSE;
    if (control.GetSafeHwnd() && control.m_pCtrlSite)
        RunGuarded([&] { control.GetProperty(DISPID_ENABLED, VT_BOOL, &on); });
    return on;
}

} // namespace

// Builds the name list from the set flags, in the fixed order symbol, name, data location. With
// symbol and data location set, which becomes {0, 2}, and the pieces "Symbol" and " and Data
// Location" give "Cannot update the Symbol and Data Location in the".
CString FormatCannotUpdateMessage(BOOL symbol, BOOL name, BOOL dataLocation)
{
    static const char* const kNames[kFileTextCount] = {"Symbol", "Name", "Data Location"};
    const BOOL refused[kFileTextCount] = {symbol, name, dataLocation};
    std::vector<int> which;
    for (int i = 0; i < kFileTextCount; ++i)
        if (refused[i]) which.push_back(i);
    CString parts[3];
    if (which.size() == 3) {
        parts[0] = "Symbol, ";
        parts[1] = "Name";
        parts[2] = " and Data Location";
    } else if (which.size() == 2) {
        parts[0] = kNames[which[0]];
        parts[1] = CString(" and ") + kNames[which[1]];
    } else if (which.size() == 1) {
        parts[0] = kNames[which[0]];
    }
    CString message;
    message.Format(kCannotUpdateMessage, parts[0].GetString(), parts[1].GetString(), parts[2].GetString());
    return message;
}

// A code outside 0 to kPageCount - 1 gives an empty string rather than reading past the table.
CString GetEditorPageName(int pageCode)
{
    return pageCode >= 0 && pageCode < CInvestmentEditorDlg::kPageCount ? CString(kPageNames[pageCode])
                                                                        : CString();
}

BEGIN_MESSAGE_MAP(CInvestmentEditorDlg, CQXDialog)
ON_NOTIFY(TCN_SELCHANGE, IDC_EDITOR_TABS, &CInvestmentEditorDlg::OnTabNotify)
ON_MESSAGE(UM_SETMODIFIED, &CInvestmentEditorDlg::OnSetModified)
ON_MESSAGE(UM_PAGEBUSY, &CInvestmentEditorDlg::OnPageBusy)
ON_MESSAGE(UM_INSTDATACHANGED, &CInvestmentEditorDlg::OnInstDataChanged)
ON_MESSAGE(UM_SETTINGCHANGED, &CInvestmentEditorDlg::OnSettingChanged)
ON_MESSAGE(UM_CREATEPREDICTIONFILE, &CInvestmentEditorDlg::OnCreatePredictionFile)
ON_MESSAGE(UM_OPENPLCALCULATOR, &CInvestmentEditorDlg::OnOpenPLCalculator)
ON_MESSAGE(UM_TABDRAWITEM, &CInvestmentEditorDlg::OnTabDrawItem)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CInvestmentEditorDlg, CQXDialog)
ON_EVENT(CInvestmentEditorDlg, IDC_EDITOR_ADD, DISPID_CLICK, OnApply, VTS_NONE)
ON_EVENT(CInvestmentEditorDlg, IDC_EDITOR_BACK, DISPID_CLICK, OnBack, VTS_NONE)
ON_EVENT(CInvestmentEditorDlg, IDC_EDITOR_NEXT, DISPID_CLICK, OnNext, VTS_NONE)
ON_EVENT(CInvestmentEditorDlg, IDC_EDITOR_EXIT, DISPID_CLICK, OnExit, VTS_NONE)
ON_EVENT(CInvestmentEditorDlg, IDC_EDITOR_EXPORT, DISPID_CLICK, OnExport, VTS_NONE)
ON_EVENT(CInvestmentEditorDlg, IDC_EDITOR_IMPORT, DISPID_CLICK, OnImport, VTS_NONE)
END_EVENTSINK_MAP()

CInvestmentEditorDlg::CInvestmentEditorDlg(CPortfoliosView* portfolioView, CBaseProgMgr* programManager,
                                           CCOMContainer* comContainer, CZEVAPortfolioInvestment* stored,
                                           int position, const CString& symbol, CWnd* parent)
    : CQXDialog(kEditorDialogName, IDD_INVESTMENT_EDITOR, parent ? parent : portfolioView, programManager, 0),
      m_pStored(stored), m_nPosition(position), m_pPortfolioView(portfolioView),
      m_pPortfolio(portfolioView ? portfolioView->GetPortfolio() : nullptr), m_strPrefillSymbol(symbol),
      m_pCOMContainer(comContainer), m_pProgramManager(programManager)
{
    // A stored investment with position -1 is an import template: it is filled in and written
    // back, but it is not in the portfolio, so edit mode is turned off again and no index is
    // looked up.
    if (m_pStored) {
        m_Snapshot = *m_pStored;
        m_bEditing = TRUE;
        if (m_nPosition == -1) {
            m_bImportTemplate = TRUE;
            m_bEditing = FALSE;
        }
    }
    if (m_bEditing) FindPosition();
    // Only a new investment opened with a symbol counts as prefilled. The flag lets the first
    // apply start the data update although the user changed nothing.
    m_bPrefilled = !m_pStored && !symbol.IsEmpty();
}

// The page types are complete in this file, which the unique_ptr members need in order to delete
// them.
CInvestmentEditorDlg::~CInvestmentEditorDlg() = default;

// The index found earlier belonged to the previous portfolio, so it is looked up again.
void CInvestmentEditorDlg::SetPortfolio(CPortfolio* portfolio)
{
    m_pPortfolio = portfolio;
    if (m_bEditing) FindPosition();
}

void CInvestmentEditorDlg::DoDataExchange(CDataExchange* pDX)
{
    CQXDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_EDITOR_ADD, m_AddButton);
    DDX_Control(pDX, IDC_EDITOR_BACK, m_BackButton);
    DDX_Control(pDX, IDC_EDITOR_EXIT, m_ExitButton);
    DDX_Control(pDX, IDC_EDITOR_NEXT, m_NextButton);
    DDX_Control(pDX, IDC_EDITOR_EXPORT, m_ExportButton);
    DDX_Control(pDX, IDC_EDITOR_IMPORT, m_ImportButton);
    DDX_Control(pDX, IDC_EDITOR_SEPARATOR, m_Separator);
    DDX_Control(pDX, IDC_EDITOR_TABS, m_Tabs);
}

// The order here is also the order of m_SavedButtonStates, which OnPageBusy fills and reads back
// by the same index. A new button means raising the 6 here and in the loops over the buttons.
CQXButtonCtrl* CInvestmentEditorDlg::Button(int index)
{
    CQXButtonCtrl* const buttons[] = {&m_AddButton,  &m_BackButton,   &m_ExitButton,
                                      &m_NextButton, &m_ExportButton, &m_ImportButton};
    return index >= 0 && index < 6 ? buttons[index] : nullptr;
}

void CInvestmentEditorDlg::SetButtonCaption(CQXButtonCtrl& button, const char* caption)
{
    SetQXControlCaption(&button, caption);
}

void CInvestmentEditorDlg::ShowButton(CQXButtonCtrl& button, BOOL show)
{
    if (button.GetSafeHwnd()) button.ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// Makes only the page objects, and only those not there yet, so a second call keeps the existing
// ones. Their windows come later from CreatePage.
void CInvestmentEditorDlg::CreatePages()
{
    if (!m_pGeneral) m_pGeneral = std::make_unique<CEditInstGeneral>();
    if (!m_pAlerts) m_pAlerts = std::make_unique<CEditInstAlerts>();
    if (!m_pTransactions) m_pTransactions = std::make_unique<CEditInstTransactions>();
    if (!m_pCompanyDetails) m_pCompanyDetails = std::make_unique<CEditInstCompanyDetails>();
    if (!m_pNotes) m_pNotes = std::make_unique<CEditInstNotes>();
}

BOOL CInvestmentEditorDlg::OnInitDialog()
{
    CQXDialog::OnInitDialog();
    for (int i = 0; i < 6; ++i)
        m_Buttons1.push_back(Button(i));
    m_StaticsOnFace.push_back(&m_Separator);
    ApplyColorScheme();
    m_Tabs.SetBkColor(m_Scheme.Lightest);
    m_Tabs.SetFaceColor(m_Scheme.Face);
    CreatePages();
    // The user's defaults for a new investment.
    m_WorkingCopy.SetUseRealTimeNet(
        static_cast<int>(GetProfileInt(kEditorSection, "UseRealTimeNet", m_WorkingCopy.UseRealTimeNet)));
    // These defaults last only when adding. The template and edit branches below assign the whole
    // stored investment over them.
    m_WorkingCopy.TrainPredictionSystem =
        static_cast<int>(GetProfileInt(kEditorSection, "TrainPredSys", m_WorkingCopy.TrainPredictionSystem));
    m_WorkingCopy.TrainTradeSystem =
        static_cast<int>(GetProfileInt(kEditorSection, "TrainTradeSys", m_WorkingCopy.TrainTradeSystem));

    if (m_bImportTemplate) {
        EnableQXControl(m_AddButton, TRUE);
        SetButtonCaption(m_AddButton, "Import");
        SetButtonCaption(m_ExitButton, "Cancel");
        ShowButton(m_ExportButton, FALSE);
        ShowButton(m_ImportButton, FALSE);
        m_WorkingCopy = *m_pStored;
    } else if (m_bEditing) {
        SetButtonCaption(m_AddButton, "Update");
        m_WorkingCopy = *m_pStored;
        ShowButton(m_BackButton, TRUE);
        ShowButton(m_NextButton, TRUE);
        UpdateBackNext();
    } else {
        EnableQXControl(m_AddButton, TRUE);
        SetButtonCaption(m_ExitButton, "Cancel");
        m_WorkingCopy.SetSymbol(m_strPrefillSymbol);
    }
    // Back and Next walk through the portfolio's investments, which makes sense only while one of
    // them is being edited.
    if (!m_bEditing) {
        ShowButton(m_BackButton, FALSE);
        ShowButton(m_NextButton, FALSE);
    }
    UpdateTitle();
    CoInitialize(nullptr);

    // The pages receive the address of m_WorkingCopy, so it has to be filled before this point,
    // and later code assigns new contents to that object instead of replacing it.
    m_pGeneral->CreatePage(this, &m_Tabs, m_pPortfolioView, &m_WorkingCopy, m_pProgramManager, m_bEditing,
                           m_bImportTemplate, m_pCOMContainer);
    m_pAlerts->CreatePage(this, &m_Tabs, m_pPortfolioView, &m_WorkingCopy, m_pProgramManager, m_bEditing);
    m_pTransactions->CreatePage(this, &m_Tabs, m_pPortfolioView, &m_WorkingCopy, m_pProgramManager,
                                m_bEditing);
    m_pCompanyDetails->CreatePage(this, &m_Tabs, m_pPortfolioView, &m_WorkingCopy, m_pProgramManager,
                                  m_bEditing);
    m_pNotes->CreatePage(this, &m_Tabs, m_pPortfolioView, &m_WorkingCopy, m_pProgramManager, m_bEditing);

    // The tabs follow the pages because selecting a tab shows and hides page windows.
    SetupTabs();
    SelectTab(m_nFirstPage);
    if (m_pGeneral->m_SymbolEdit.GetSafeHwnd()) m_pGeneral->m_SymbolEdit.SetFocus();
    // FALSE tells the dialog manager that the focus has been set, so it leaves it in the symbol
    // box.
    return FALSE;
}

// An import template gets just General and Comments. Otherwise Transactions is added too, Alerts
// unless the investment is cash, and Company Details only for a stock. The calls run in page code
// order, which leaves the tabs in that order.
void CInvestmentEditorDlg::SetupTabs()
{
    m_Tabs.SetPadding(CSize(kTabPaddingX, kTabPaddingY));
    m_bAlertsHidden = m_WorkingCopy.SecurityType == kTypeCash;
    InsertPageTab(kGeneralPageCode);
    if (!m_bImportTemplate) {
        if (!m_bAlertsHidden) InsertPageTab(kAlertsPageCode);
        InsertPageTab(kTransactionsPageCode);
        if (m_WorkingCopy.SecurityType == kTypeStock) InsertPageTab(kCompanyDetailsPageCode);
    }
    InsertPageTab(kCommentsPageCode);
}

// Finds the page by the tab's text because optional tabs shift the positions: for cash the tabs
// are General, Transactions and Comments, so item 1 is page code 2. Item -1 means the selected
// tab. With no selection or an unknown text the answer is 0, the General page.
int CInvestmentEditorDlg::GetPageOfTab(int item) const
{
    if (item == -1) item = m_Tabs.GetCurSel();
    char text[64] = {};
    TCITEM info{};
    info.mask = TCIF_TEXT;
    info.pszText = text;
    info.cchTextMax = sizeof text;
    if (item < 0 || !m_Tabs.GetItem(item, &info)) return 0;
    for (int code = 0; code < kPageCount; ++code)
        if (GetEditorPageName(code) == text) return code;
    return 0;
}

// Returns the tab's position, or -1 when the page has no tab at the moment.
int CInvestmentEditorDlg::FindPageTab(int pageCode) const
{
    for (int item = 0; item < m_Tabs.GetItemCount(); ++item) {
        char text[64] = {};
        TCITEM info{};
        info.mask = TCIF_TEXT;
        info.pszText = text;
        info.cchTextMax = sizeof text;
        if (m_Tabs.GetItem(item, &info) && GetEditorPageName(pageCode) == text) return item;
    }
    return -1;
}

// Does nothing when the tab is already there, so callers need not check first.
void CInvestmentEditorDlg::InsertPageTab(int pageCode)
{
    if (FindPageTab(pageCode) >= 0) return;
    CString name = GetEditorPageName(pageCode);
    TCITEM info{};
    info.mask = TCIF_TEXT | TCIF_PARAM;
    info.pszText = name.GetBuffer();
    info.lParam = pageCode;
    // The page code is the wanted position, capped at the end of the row. With General,
    // Transactions and Comments present, Alerts goes to min(1, 3) = 1, between General and
    // Transactions. The result is in order only if the optional tabs of lower code were put in
    // first.
    m_Tabs.InsertItem(std::min(pageCode, m_Tabs.GetItemCount()), &info);
    name.ReleaseBuffer();
}

// Null for an unknown code and also before CreatePages has run, so callers test the result.
CEditInstBaseDlg* CInvestmentEditorDlg::GetPage(int pageCode) const
{
    switch (pageCode) {
    case kGeneralPageCode: return m_pGeneral.get();
    case kAlertsPageCode: return m_pAlerts.get();
    case kTransactionsPageCode: return m_pTransactions.get();
    case kCompanyDetailsPageCode: return m_pCompanyDetails.get();
    case kCommentsPageCode: return m_pNotes.get();
    default: return nullptr;
    }
}

// Setting the selection from code sends no TCN_SELCHANGE, so the page switch is made directly.
void CInvestmentEditorDlg::SelectTab(int item)
{
    m_Tabs.SetCurSel(item);
    OnTabSelChange();
}

// Takes the page from the selected tab, then shows that page and hides the others. m_nCurrentPage
// set here also decides whether F8 reaches the General page.
void CInvestmentEditorDlg::OnTabSelChange()
{
    m_nCurrentPage = GetPageOfTab(-1);
    const auto show = [this](int code) { return m_nCurrentPage == code ? SW_SHOW : SW_HIDE; };
    if (m_pGeneral) m_pGeneral->ShowPage(show(kGeneralPageCode));
    if (m_pAlerts) m_pAlerts->ShowPage(show(kAlertsPageCode));
    // This page is shown by a plain ShowWindow, so its window has to be checked for here.
    if (m_pTransactions && m_pTransactions->GetSafeHwnd())
        m_pTransactions->ShowWindow(show(kTransactionsPageCode));
    if (m_pCompanyDetails) m_pCompanyDetails->ShowPage(show(kCompanyDetailsPageCode));
    if (m_pNotes) m_pNotes->ShowPage(show(kCommentsPageCode));
}

void CInvestmentEditorDlg::OnTabNotify(NMHDR*, LRESULT* result)
{
    OnTabSelChange();
    if (result) *result = 0;
}

// Matches the tabs to the working copy's security type. It must run after the working copy has
// been given its new contents.
void CInvestmentEditorDlg::UpdateOptionalTabs()
{
    m_bAlertsHidden = m_WorkingCopy.SecurityType == kTypeCash;
    if (m_bAlertsHidden) {
        if (const int item = FindPageTab(kAlertsPageCode); item >= 0) m_Tabs.DeleteItem(item);
    } else if (!m_bImportTemplate) {
        // Alerts goes back before Company Details. From General, Transactions and Comments, Alerts
        // takes position 1 and Company Details then position 3, ahead of Comments. The other way
        // round, Company Details would find three tabs and land at min(3, 3) = 3, behind Comments.
        InsertPageTab(kAlertsPageCode);
    }
    // Looked up only now, because adding or removing Alerts moves this tab: without Alerts,
    // position 3 becomes 2.
    const int details = FindPageTab(kCompanyDetailsPageCode);
    if (m_WorkingCopy.SecurityType == kTypeStock && !m_bImportTemplate) {
        if (details < 0) InsertPageTab(kCompanyDetailsPageCode);
    } else if (details >= 0) {
        m_Tabs.DeleteItem(details);
    }
    // The page's type box is refilled because the security type may have changed.
    if (m_pTransactions) m_pTransactions->FillTypeCombo();
    Invalidate();
}

void CInvestmentEditorDlg::UpdateTitle()
{
    CString title;
    if (m_bImportTemplate) {
        title = "Symbol Import Template";
    } else if (m_bEditing) {
        // The name is preferred, then the symbol; with neither, the title falls back to "Edit
        // Security".
        const CString name =
            !m_WorkingCopy.GetName().IsEmpty() ? m_WorkingCopy.GetName() : m_WorkingCopy.GetSymbol();
        // The name is an argument, never a format.
        title = name.IsEmpty() ? CString("Edit Security") : "Edit " + name;
    } else {
        title = "Add Investment";
    }
    SetWindowText(kCaptionIndent + title);
}

// Compares addresses, not symbols, so two investments with the same symbol are told apart. The
// index stays -1 when there is no portfolio or the stored investment is not in it. The count is
// refreshed as well, since UpdateBackNext relies on both.
void CInvestmentEditorDlg::FindPosition()
{
    m_nInvestmentCount = m_pPortfolio ? m_pPortfolio->GetInvestmentCount() : 0;
    m_nCurrentIndex = -1;
    for (int i = 0; i < m_nInvestmentCount && m_nCurrentIndex < 0; ++i)
        if (m_pPortfolio->GetInvestmentAt(i) == m_pStored) m_nCurrentIndex = i;
}

// With three investments, index 0 allows only Next and index 2 only Back. Index -1, not found,
// turns both off.
void CInvestmentEditorDlg::UpdateBackNext()
{
    EnableQXControl(m_BackButton, m_nCurrentIndex >= 1);
    EnableQXControl(m_NextButton, m_nCurrentIndex != -1 && m_nCurrentIndex < m_nInvestmentCount - 1);
}

BOOL CInvestmentEditorDlg::PreTranslateMessage(MSG* pMsg)
{
    // The editor is not left with Escape.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) return TRUE;
    // While General is showing, F8 goes to that page and its answer is final; the dialog's own
    // handling does not see the key.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_F8 && m_nCurrentPage == kGeneralPageCode &&
        m_pGeneral && m_pGeneral->GetSafeHwnd())
        return static_cast<CQXDialog*>(m_pGeneral.get())->PreTranslateMessage(pMsg);
    return CQXDialog::PreTranslateMessage(pMsg);
}

// Moves data between the pages and the working copy: load TRUE fills the pages, FALSE reads them.
// The pages go in page code order and the first one that refuses stops the loop, so after a failed
// save the working copy may hold the data of the earlier pages only. Nothing is written to the
// stored investment here, which lets a caller give up on FALSE.
BOOL CInvestmentEditorDlg::ExchangeAllPages(BOOL load)
{
    BOOL result = TRUE;
    for (int code = 0; code < kPageCount && result; ++code) {
        CEditInstBaseDlg* page = GetPage(code);
        // A page without a window has no controls to exchange and does not count as a failure.
        if (!page || !page->GetSafeHwnd()) continue;
        switch (code) {
        case kGeneralPageCode: result = m_pGeneral->ExchangeData(load); break;
        case kAlertsPageCode: result = m_pAlerts->ExchangeData(load); break;
        case kTransactionsPageCode: result = m_pTransactions->ExchangeData(load); break;
        case kCompanyDetailsPageCode: result = m_pCompanyDetails->ExchangeData(load); break;
        default: result = m_pNotes->ExchangeData(load); break;
        }
    }
    if (!result && !load) SelectTab(m_nFirstPage);
    if (m_pStored && !load) {
        BOOL reload = FALSE;
        // The stored investment still holds the values from before the edit, as the commit comes
        // later. UpdatePredictionFileTexts compares this snapshot with the working copy; after a
        // commit it would find no difference.
        m_Snapshot = *m_pStored;
        if (result) UpdatePredictionFileTexts(reload);
        m_Snapshot = m_WorkingCopy;
        // Set when a text was refused and blanked in the working copy, so the pages must show it
        // again. The nested call loads, which never reaches this branch, so it goes one level
        // deep.
        if (reload) ExchangeAllPages(TRUE);
    } else if (m_pStored) {
        m_Snapshot = m_WorkingCopy;
    }
    // In add mode a successful save empties the pages. SaveAllPages sets m_bEditing for the
    // duration to keep this from happening before the commit.
    if (result && !load && !m_bEditing) ResetAllPages();
    return result;
}

void CInvestmentEditorDlg::ResetAllPages()
{
    if (m_pGeneral) m_pGeneral->ResetPage();
    if (m_pAlerts) m_pAlerts->ResetPage();
    if (m_pTransactions) m_pTransactions->ResetPage();
    if (m_pCompanyDetails) m_pCompanyDetails->ResetPage();
    if (m_pNotes) m_pNotes->ResetPage();
}

// In edit mode the Update button is greyed as well, as nothing is left to save. In add mode the
// button stays as it is.
void CInvestmentEditorDlg::ClearModifiedFlags()
{
    for (int code = 0; code < kPageCount; ++code)
        if (CEditInstBaseDlg* page = GetPage(code)) page->ClearModified(0);
    if (m_bEditing) EnableQXControl(m_AddButton, FALSE);
}

// With ask FALSE it only reports whether a page has changes. With ask TRUE it puts the question if
// there are changes, and returns TRUE when they are to be saved.
BOOL CInvestmentEditorDlg::ConfirmSave(BOOL ask)
{
    BOOL modified = FALSE;
    for (int code = 0; code < kPageCount; ++code)
        if (CEditInstBaseDlg* page = GetPage(code); page && page->IsModified()) modified = TRUE;
    if (!modified || !ask) return modified;
    const int answer = CQXMessageBox::ShowMessage(kSaveQuestion, CString(), CString(),
                                                  MB_YESNO | MB_ICONQUESTION | QXMB_DONTASKAGAIN);
    // The flags are cleared for either answer, so a No is not asked about again. A caller that
    // gets TRUE must save at once, because the flags no longer tell of the changes.
    ClearModifiedFlags();
    Invalidate();
    return answer == IDNO ? FALSE : TRUE;
}

// Reads the pages into the working copy and can also change the prediction file's texts, but
// leaves the stored investment for CommitWorkingCopy. The mode is put back on failure too.
BOOL CInvestmentEditorDlg::SaveAllPages()
{
    // Held in edit mode for the save, so that no page is emptied before the copy is committed.
    const BOOL editing = m_bEditing;
    m_bEditing = TRUE;
    const BOOL saved = ExchangeAllPages(FALSE);
    m_bEditing = editing;
    return saved;
}

// Writes the working copy to its destination, one of three: the template, the stored investment
// being edited, or a new investment in the chosen group. It expects SaveAllPages to have succeeded
// just before.
void CInvestmentEditorDlg::CommitWorkingCopy()
{
    if (m_bImportTemplate) {
        // These choices live in the General page and not in the investment, so they are copied
        // into the dialog's own members. The group is -1 when the page has no group list.
        m_nTemplateAutoFill = m_pGeneral ? m_pGeneral->m_bAutoFillToggle : 0;
        m_strTemplateDataFolder = m_pGeneral ? m_pGeneral->m_strDataFolder : CString();
        m_nTemplateGroup =
            m_pGeneral && m_pGeneral->m_GroupList.GetSafeHwnd() ? m_pGeneral->m_GroupList.GetCurSel() : -1;
        *m_pStored = m_WorkingCopy;
        return;
    }
    if (m_bEditing && m_pStored && m_nPosition >= 0) {
        *m_pStored = m_WorkingCopy;
        // The quote is requested only if the portfolio has a row for the investment.
        if (m_pPortfolio && m_pPortfolioView)
            if (const int row = m_pPortfolio->GetInvestmentRow(m_pStored); row >= 0)
                m_pPortfolioView->RequestQuote(row, m_pStored);
        EnableQXControl(m_AddButton, FALSE);
        return;
    }
    // With nothing selected the list gives -1, which is raised to 0, the first group.
    const int groupIndex = m_pGeneral && m_pGeneral->m_GroupList.GetSafeHwnd()
                               ? std::max(0, m_pGeneral->m_GroupList.GetCurSel())
                               : 0;
    auto added = std::make_unique<CZEVAPortfolioInvestment>();
    *added = m_WorkingCopy;
    // The plain pointer is kept because release empties the unique_ptr, and the lookup at the end
    // still needs the address.
    CZEVAPortfolioInvestment* investment = added.get();
    if (m_pPortfolioView) {
        // The view takes the new investment over, also when it refuses it.
        if (!m_pPortfolioView->OnInvestmentAdded(groupIndex, added.release(), TRUE, TRUE)) return;
    } else {
        CPortfolioGroup* group = m_pPortfolio ? m_pPortfolio->GetGroup(groupIndex) : nullptr;
        // Without a group, or when the group refuses, the unique_ptr still owns the investment and
        // frees it on return. It is released only after the group has accepted it.
        if (!group || group->AddInvestment(investment) < 0) return;
        added.release();
    }
    m_nAddedPosition = m_pPortfolio ? m_pPortfolio->FindInvestmentIndex(investment) : -1;
}

// Saves and commits, and returns FALSE with nothing committed when a page refuses its data. A
// template closes the dialog, edit mode stays on the same investment, and add mode empties the
// form for another one.
BOOL CInvestmentEditorDlg::ApplyChanges()
{
    // A prefilled symbol the user left untouched starts the data update here. The flag is dropped
    // right after, so this happens at most once.
    if (m_bPrefilled && m_pGeneral && !m_pGeneral->IsModified()) m_pGeneral->StartDataUpdate();
    m_bPrefilled = FALSE;
    if (!SaveAllPages()) return FALSE;
    CommitWorkingCopy();
    if (m_bImportTemplate) {
        EndDialog(IDOK);
        return TRUE;
    }
    if (!m_bEditing) {
        // Ready for the next investment, which keeps the previous one's interval.
        const int interval = m_WorkingCopy.BarMinutes;
        // The pages are emptied first, then the working copy they share, and the reload shows the
        // fresh values. The interval was read before Reset, which is why it can be put back.
        ResetAllPages();
        m_WorkingCopy.Reset();
        m_WorkingCopy.BarMinutes = interval;
        m_WorkingCopy.UpdatePriceFormat();
        SelectTab(0);
        ExchangeAllPages(TRUE);
        ClearModifiedFlags();
    }
    return TRUE;
}

void CInvestmentEditorDlg::OnApply()
{
    ApplyChanges();
    if (m_pGeneral && m_pGeneral->m_SymbolEdit.GetSafeHwnd()) m_pGeneral->m_SymbolEdit.SetFocus();
}

void CInvestmentEditorDlg::OnOK()
{
    // Called only as a test for changes. The question is asked here instead, because this one
    // offers Cancel as well.
    if (ConfirmSave(FALSE)) {
        // Cancel keeps the editor open with its edits; No closes without saving.
        const int answer =
            CQXMessageBox::ShowMessage(kSaveQuestion, CString(), CString(), MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL) return;
        ClearModifiedFlags();
        if (answer == IDNO) {
            EndDialog(IDOK);
            return;
        }
    } else {
        EndDialog(IDOK);
        return;
    }
    // A page that refuses its data keeps the dialog open and nothing is committed.
    if (!SaveAllPages()) return;
    CommitWorkingCopy();
    EndDialog(IDOK);
}

// Asks about changes only in edit mode; when adding or filling a template, whatever was not
// applied is dropped. A failed save keeps the editor open.
void CInvestmentEditorDlg::OnExit()
{
    if (m_bEditing && ConfirmSave(FALSE)) {
        // An investment other than cash whose working copy has no symbol is left without the
        // question, and its changes are dropped.
        const BOOL unnamed = m_WorkingCopy.SecurityType != kTypeCash && m_WorkingCopy.GetSymbol().IsEmpty();
        if (!unnamed && ConfirmSave(TRUE) && !ApplyChanges()) return;
    }
    EndDialog(kExitResult);
}

void CInvestmentEditorDlg::OnBack()
{
    // Moves on when there is nothing to save, when the user says No, or when the save works. After
    // a No, loading the neighbour overwrites the working copy.
    if (ConfirmSave(TRUE) && !ApplyChanges()) return;
    CZEVAPortfolioInvestment* previous =
        m_pPortfolio && m_nCurrentIndex > 0 ? m_pPortfolio->GetInvestmentAt(m_nCurrentIndex - 1) : nullptr;
    if (!previous) {
        // There is no neighbour to go to, so only the two buttons are brought up to date.
        UpdateBackNext();
        return;
    }
    // The new pointer must be set before LoadCurrentInvestment, which finds the index by searching
    // for it and copies from it.
    m_pStored = previous;
    m_nPosition = m_nCurrentIndex - 1;
    m_strPrefillSymbol = previous->GetSymbol();
    LoadCurrentInvestment();
}

void CInvestmentEditorDlg::OnNext()
{
    if (ConfirmSave(TRUE) && !ApplyChanges()) return;
    // Index -1 has to be ruled out, since -1 + 1 would open the first investment.
    CZEVAPortfolioInvestment* next =
        m_pPortfolio && m_nCurrentIndex >= 0 ? m_pPortfolio->GetInvestmentAt(m_nCurrentIndex + 1) : nullptr;
    if (!next) {
        UpdateBackNext();
        return;
    }
    m_pStored = next;
    m_nPosition = m_nCurrentIndex + 1;
    m_strPrefillSymbol = next->GetSymbol();
    LoadCurrentInvestment();
}

// Closes the editor when the stored investment is not in the portfolio. Otherwise the copy comes
// first, because the optional tabs, the pages and the title are all taken from it; the flags are
// cleared after the pages are filled, so that the new investment starts as unchanged.
void CInvestmentEditorDlg::LoadCurrentInvestment()
{
    FindPosition();
    if (m_nCurrentIndex < 0) {
        EndDialog(IDOK);
        return;
    }
    UpdateBackNext();
    m_WorkingCopy = *m_pStored;
    UpdateOptionalTabs();
    ExchangeAllPages(TRUE);
    ClearModifiedFlags();
    UpdateTitle();
}

LRESULT CInvestmentEditorDlg::OnSetModified(WPARAM, LPARAM)
{
    // In edit mode the Update button follows the pages' flags. When adding it is left enabled.
    if (m_bEditing) EnableQXControl(m_AddButton, ConfirmSave(FALSE));
    return 0;
}

// wParam 1 ends the busy state and gives each button back its earlier setting; any other value
// starts it. If Back was disabled at the start, it is disabled again afterwards.
LRESULT CInvestmentEditorDlg::OnPageBusy(WPARAM wParam, LPARAM)
{
    if (wParam == 1) {
        if (!m_bButtonsDisabled) return 0;
        for (int i = 0; i < 6; ++i)
            EnableQXControl(*Button(i), m_SavedButtonStates[i]);
        m_bButtonsDisabled = FALSE;
        return 0;
    }
    // A second start must not save the states again, or the disabled ones would replace the real
    // ones. Starts are not counted, so the first end restores the buttons.
    if (m_bButtonsDisabled) return 0;
    m_bButtonsDisabled = TRUE;
    for (int i = 0; i < 6; ++i) {
        m_SavedButtonStates[i] = IsQXEnabled(*Button(i));
        EnableQXControl(*Button(i), FALSE);
    }
    return 0;
}

LRESULT CInvestmentEditorDlg::OnInstDataChanged(WPARAM wParam, LPARAM lParam)
{
    for (int code = 0; code < kPageCount; ++code)
        if (CEditInstBaseDlg* page = GetPage(code); page && page->GetSafeHwnd())
            page->PostMessage(UM_INSTDATACHANGED, wParam, lParam);
    return 0;
}

LRESULT CInvestmentEditorDlg::OnSettingChanged(WPARAM wParam, LPARAM)
{
    if (wParam == kTypeChangedSetting) UpdateOptionalTabs();
    return 0;
}

void CInvestmentEditorDlg::OnImport()
{
    CFileDialogExt dialog(TRUE, kInstExtension, CString(), OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, kInstFilter,
                          this);
    if (dialog.DoModal() != IDOK) return;
    // The file is read into a local object, so a failure part of the way through does not touch
    // the working copy.
    CZEVAPortfolioInvestment read;
    const int result = ImportInvestmentFile(dialog.GetPathName(), read);
    if (result != kInstFileOk) {
        // A refused or damaged file leaves the editor as it was.
        CQXMessageBox::ShowMessage(GetInvestmentFileMessage(result), CString(), CString(),
                                   MB_OK | MB_ICONWARNING);
        return;
    }
    // From here the dialog is adding. With m_pStored null, a later save goes into a new investment
    // and the one that was being edited is not written to.
    m_nPosition = m_nAddedPosition = m_nCurrentIndex = -1;
    m_bEditing = FALSE;
    m_pStored = nullptr;
    m_WorkingCopy = read;
    m_bAlertsHidden = m_WorkingCopy.SecurityType == kTypeCash;
    SetButtonCaption(m_AddButton, "Add");
    // Edit mode may have left this button disabled, while adding needs it enabled.
    EnableQXControl(m_AddButton, TRUE);
    ShowButton(m_BackButton, FALSE);
    ShowButton(m_NextButton, FALSE);
    UpdateOptionalTabs();
    ExchangeAllPages(TRUE);
    UpdateTitle();
}

void CInvestmentEditorDlg::OnExport()
{
    // After a No the working copy is exported as it stands. A Yes whose save fails cancels the
    // export.
    if (ConfirmSave(FALSE) &&
        CQXMessageBox::ShowMessage(kUpdateBeforeExport, CString(), CString(), MB_YESNO | MB_ICONQUESTION) ==
            IDYES &&
        !ApplyChanges())
        return;
    const CString symbol = m_WorkingCopy.GetSymbol();
    // The symbol XYZ proposes the file name "XYZ Investment".
    const CString proposed = symbol.IsEmpty() ? CString("Exported Investment") : symbol + " Investment";
    CFileDialogExt dialog(FALSE, kInstExtension, proposed, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY,
                          kInstFilter, this);
    if (dialog.DoModal() != IDOK) return;
    if (!ExportInvestmentFile(dialog.GetPathName(), m_WorkingCopy))
        CQXMessageBox::ShowResourceMessage(IDS_TRANS_CREATE_FAILED, CString(), CString(), MB_OK, 0);
}

// Carries changed symbol, name and data location texts over to the investment's prediction file.
// Expects m_Snapshot to hold the old values and m_WorkingCopy the new ones. Sets reload when a
// text was refused and the working copy changed because of it.
void CInvestmentEditorDlg::UpdatePredictionFileTexts(BOOL& reload)
{
    reload = FALSE;
    // Without a stored investment or a prediction file there is nothing to keep in step.
    if (!m_pStored || m_pStored->GetPredictionFile().IsEmpty()) return;
    bool changed[kFileTextCount] = {};
    bool anyChange = false;
    for (int text = 0; text < kFileTextCount; ++text) {
        changed[text] = FileText(m_Snapshot, text) != FileText(m_WorkingCopy, text);
        anyChange = anyChange || changed[text];
    }
    if (!anyChange) return;
    // The text's number is sent as the setting's number, so the values of eFileText are part of
    // the message and must not be reordered.
    const auto announce = [this](int text) {
        if (!m_pProgramManager) return;
        m_pProgramManager->BroadcastMessage(UM_SETTINGCHANGED, static_cast<WPARAM>(text), 0, FALSE);
        m_pProgramManager->PostToMainView(UM_SETTINGCHANGED, static_cast<WPARAM>(text), 0);
    };

    // The open file: its engine takes the new texts, and everyone hears of them.
    if (m_pPortfolio && m_pPortfolio->GetCurrentInvestment() == m_pStored) {
        ITickerbook* book = m_pCOMContainer ? m_pCOMContainer->m_pTickerbook : nullptr;
        for (int text = 0; text < kFileTextCount; ++text) {
            if (!changed[text]) continue;
            // Without the engine object the change is still announced, just not passed on.
            if (book) {
                CComBSTR value(FileText(m_WorkingCopy, text).GetString());
                if (text == kFileSymbol) book->put_StockSymbol(value);
                if (text == kFileName) book->put_SecuritysName(value);
                if (text == kFileDataLocation) book->put_DataFileLoc(value);
            }
            announce(text);
        }
        return;
    }

    // A closed file is changed on disk, where a text can only take the place of the one stored.
    bool refused[kFileTextCount] = {};
    std::vector<CString> olds, news;
    for (int text = 0; text < kFileTextCount; ++text) {
        if (!changed[text]) continue;
        // An empty old text gives nothing to find in the file. A name changed from "" to "Test" is
        // refused, while one changed from "Old" to "Test" joins the list.
        if (FileText(m_Snapshot, text).IsEmpty()) {
            refused[text] = true;
            continue;
        }
        // The two lists run in parallel: the text at an index of olds is replaced by the one at
        // the same index of news.
        olds.push_back(FileText(m_Snapshot, text));
        news.push_back(FileText(m_WorkingCopy, text));
        // For a closed file a new data location is written but not announced.
        if (text != kFileDataLocation) announce(text);
    }
    if (!olds.empty())
        ReplaceArchivedTexts(m_pStored->GetPredictionFile(), olds.data(), news.data(),
                             static_cast<int>(olds.size()), FALSE, nullptr);
    if (!refused[kFileSymbol] && !refused[kFileName] && !refused[kFileDataLocation]) return;
    // A refused text was empty before, so blanking it returns the working copy to the old value
    // and the commit does not store a text the file lacks.
    if (refused[kFileSymbol]) m_WorkingCopy.SetSymbol(CString());
    if (refused[kFileName]) m_WorkingCopy.SetName(CString());
    if (refused[kFileDataLocation]) m_WorkingCopy.SetDataLocation(CString());
    CQXMessageBox::ShowMessage(
        FormatCannotUpdateMessage(refused[kFileSymbol], refused[kFileName], refused[kFileDataLocation]),
        CString(), CString(), MB_OK | MB_ICONEXCLAMATION);
    reload = TRUE;
}

// Saves pending changes, then hands the investment's data to the view, or to the main view through
// the program manager, and closes. A failed save, or having neither receiver, leaves the editor
// open.
LRESULT CInvestmentEditorDlg::OnCreatePredictionFile(WPARAM, LPARAM)
{
    if (!m_pGeneral) return 0;
    if (ConfirmSave(FALSE)) {
        if (!SaveAllPages()) return 0;
        if (!ApplyChanges()) return 0;
    } else if (m_bPrefilled) {
        m_pGeneral->StartDataUpdate();
    }
    m_bPrefilled = FALSE;
    // In add mode the copy committed last holds what the pages showed.
    const CZEVAPortfolioInvestment* source = m_nAddedPosition >= 0 && m_pPortfolio
                                                 ? m_pPortfolio->GetInvestmentAt(m_nAddedPosition)
                                                 : &m_WorkingCopy;
    if (!source) source = &m_WorkingCopy;
    if (!m_pPortfolioView && !m_pProgramManager) return 0;
    auto request = std::make_unique<TPredictionFileRequest>();
    request->Name = source->GetName();
    request->Notes = source->GetNotes();
    request->DataLocation = source->GetDataLocation();
    request->Symbol = source->GetSymbol();
    request->DownloadStarted = m_pGeneral->m_bDataUpdateStarted;
    request->IntradayInterval = source->BarMinutes;
    if (m_pPortfolioView) {
        // The position is that of the investment added here, or else the one the editor was opened
        // on or moved to.
        m_pPortfolioView->RequestNewPredictionFile(m_nAddedPosition != -1 ? m_nAddedPosition : m_nPosition,
                                                   std::move(request));
    } else if (m_pProgramManager->PostToMainView(UM_CREATEPREDICTIONFILE,
                                                 reinterpret_cast<WPARAM>(request.get()), 0)) {
        // The posted message carries the bare pointer, so ownership is given up only once the post
        // has succeeded. If it fails, the unique_ptr frees the request.
        request.release();
    }
    EndDialog(kExitResult);
    return 0;
}

LRESULT CInvestmentEditorDlg::OnOpenPLCalculator(WPARAM, LPARAM)
{
    // Applied without asking, since the calculator is opened by position and so needs the
    // investment to be in the portfolio.
    if (!ApplyChanges()) return 0;
    if (m_bEditing) m_nAddedPosition = m_nPosition;
    // Still -1 means that nothing was added, so there is no position to pass on and the editor
    // stays open.
    if (m_nAddedPosition == -1) {
        CQXMessageBox::ShowMessage(kAddFailed, CString(), CString(), MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    if (m_pPortfolioView && m_pPortfolioView->GetSafeHwnd())
        m_pPortfolioView->PostMessage(UM_OPENPLCALCULATOR, static_cast<WPARAM>(m_nAddedPosition), 0);
    EndDialog(IDOK);
    return 0;
}

// wParam is the address of the DRAWITEMSTRUCT and lParam the identifier of the control it belongs
// to. Returns 0 without drawing when it is not this dialog's tab control.
LRESULT CInvestmentEditorDlg::OnTabDrawItem(WPARAM wParam, LPARAM lParam)
{
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(wParam);
    if (!item || static_cast<std::uint64_t>(lParam) != m_Tabs.GetIdentifier()) return 0;
    CDC* dc = CDC::FromHandle(item->hDC);
    const CString text = GetEditorPageName(GetPageOfTab(static_cast<int>(item->itemID)));
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    CRect place(item->rcItem);
    // The text of the selected tab sits one pixel lower than the others, 5 against 4.
    place.OffsetRect(0, selected ? kSelectedTabDrop : kTabDrop);
    CFont bold;
    CFont* previous = nullptr;
    if (selected) {
        LOGFONT face{};
        // Bold is made from the font already in use, so its face and size stay the same. If that
        // fails, previous stays null and the text is drawn in the normal font.
        if (CFont* current = dc->GetCurrentFont(); current && current->GetLogFont(&face)) {
            face.lfWeight = FW_BOLD;
            face.lfUnderline = FALSE;
            if (bold.CreateFontIndirect(&face)) previous = dc->SelectObject(&bold);
        }
    }
    dc->SetTextColor(m_Scheme.Darkest);
    dc->DrawText(text, &place, DT_CENTER | DT_SINGLELINE);
    // The old font goes back before the local bold font is destroyed, as a font must not be
    // deleted while it is selected into a device context.
    if (previous) dc->SelectObject(previous);
    return TRUE;
}
