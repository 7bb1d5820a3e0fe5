/*
 * Runs two editor pages that treat the investment differently. The details page copies the record
 * into list cells and writes the cells back only when ExchangeData is called with FALSE, so until
 * then an edit lives in the cell and the modified mark. The comments page writes each changed text
 * into the investment at once. Both can fill the investment from the web while the user waits, and
 * both reload their controls on UM_INSTDATACHANGED. Each page sets its initialised flag last in
 * CreatePage, so filling the controls there marks nothing as changed.
 */
#include "app/portfolioui/EditInstCompanyDetails.h"

#include "app/portfolioui/EditInstGeneral.h"
#include "app/portfolioui/PortfolioUIResource.h"
#include "foundation/base/EnumNames.h"
#include "foundation/base/StringHelpers.h"
#include "foundation/net/OnlineChecks.h"
#include "foundation/net/ServiceHosts.h"
#include "foundation/programs/BaseProgMgr.h"
#include "foundation/system/ProcessLaunch.h"
#include "platform/core/Messages.h"
#include "platform/core/WinMessages.h"
#include "portfolio/ContactInst.h"
#include "portfolio/PortfolioInvestment.h"
#include "uilib/Guarded.h"
#include "uilib/QXMessageBox.h"

namespace {

constexpr const char* kCommentsCaption = "Comments:";
constexpr const char* kSummaryLinkCaption = "Get Online Business Summary from Yahoo Finance:";
constexpr const char* kRetrieveCaption = "Retrieve Now";
// CheckTickerSymbolOnline's answer for a symbol the exchange renamed.
constexpr int kSymbolChanged = 2;

// Shows the wait cursor while it lives.
class CWaitCursorScope {
public:
    // SetCursor returns the cursor it replaces, which the destructor puts back on every way out of
    // the block, early returns included. The wait cursor is a shared system one and needs no
    // freeing.
    CWaitCursorScope() : m_previous(::SetCursor(::LoadCursor(nullptr, IDC_WAIT))) {}
    ~CWaitCursorScope() { ::SetCursor(m_previous); }
    CWaitCursorScope(const CWaitCursorScope&) = delete;
    CWaitCursorScope& operator=(const CWaitCursorScope&) = delete;

private:
    HCURSOR m_previous;
};

// The comment keeps its lines ended by CR LF, whichever ends the edit hands back.
CString WithCrLf(CString text)
{
    // Existing pairs are reduced to LF first; otherwise the second step would turn CR LF into CR
    // CR LF. "a\r\nb\nc" becomes "a\nb\nc" and then "a\r\nb\r\nc". Text already in this form comes
    // back the same, so applying it twice does no harm.
    text.Replace("\r\n", "\n");
    text.Replace("\n", "\r\n");
    return text;
}

// Indexed by the row codes of eCompanyDetailRows, so the two must keep the same order and count.
constexpr const char* kDetailLabels[kDetailRowCount] = {"Name  ",   "Street  ",   "City, State Zip  ",
                                                        "Phone  ",  "eMail  ",    "Website  ",
                                                        "Sector  ", "Industry  ", "Employee Count  "};
constexpr int kValueColumnWidth = 270;
constexpr int kLabelColumnWidth = 178;
constexpr int kSectorComboDropHeight = 150;
// Valid sector codes are 0 to 10; 0 is also what is stored when no sector applies.
constexpr int kSectorCount = 11;
// Phone numbers of 7 to 13 digits are kept.
constexpr int64_t kLowestPhoneNumber = 1000000;
constexpr int64_t kPhoneNumberLimit = 10000000000000;

CString CityStateZipText(const CAddress& address)
{
    // Without this an empty address would show as a lone comma and spaces. With any part present
    // the format is fixed: Austin, TX and 78701 give "Austin, TX 78701".
    if (address.City.IsEmpty() && address.State.IsEmpty() && address.Zip.IsEmpty()) return CString();
    CString text;
    text.Format("%s, %s %s", address.City.GetString(), address.State.GetString(), address.Zip.GetString());
    return text;
}

} // namespace

// ---- the Company Details page -----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CEditInstCompanyDetails, CEditInstBaseDlg)
ON_MESSAGE(UM_LISTENDEDIT, &CEditInstCompanyDetails::OnEndEdit)
ON_MESSAGE(UM_COMBOSELCHANGE, &CEditInstCompanyDetails::OnSectorChanged)
ON_MESSAGE(UM_INSTDATACHANGED, &CEditInstCompanyDetails::OnInstDataChanged)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CEditInstCompanyDetails, CEditInstBaseDlg)
ON_EVENT(CEditInstCompanyDetails, IDC_COMPANY_AUTOFILL, DISPID_CLICK, OnAutoFill, VTS_NONE)
ON_EVENT(CEditInstCompanyDetails, IDC_COMPANY_WEBSITE, DISPID_CLICK, OnCompanyWebsite, VTS_NONE)
ON_EVENT(CEditInstCompanyDetails, IDC_COMPANY_EMAIL, DISPID_CLICK, OnEmailCompany, VTS_NONE)
END_EVENTSINK_MAP()

CEditInstCompanyDetails::CEditInstCompanyDetails(CWnd* parent)
    : CEditInstBaseDlg(IDD_EDIT_INST_COMPANY, parent)
{}

CEditInstCompanyDetails::~CEditInstCompanyDetails()
{
    // The window goes while the list and button members attached to it still exist; in the base
    // destructor it would be too late.
    if (GetSafeHwnd()) DestroyWindow();
}

void CEditInstCompanyDetails::DoDataExchange(CDataExchange* pDX)
{
    CEditInstBaseDlg::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_COMPANY_LIST, m_List);
    DDX_Control(pDX, IDC_COMPANY_AUTOFILL, m_AutoFillButton);
    DDX_Control(pDX, IDC_COMPANY_WEBSITE, m_WebsiteButton);
    DDX_Control(pDX, IDC_COMPANY_EMAIL, m_EmailButton);
}

BOOL CEditInstCompanyDetails::CreatePage(CWnd* owner, CTabCtrl* tabControl, CPortfoliosView* portfolioView,
                                         CZEVAPortfolioInvestment* investment, CBaseProgMgr* programManager,
                                         BOOL existing)
{
    // A repeated call keeps the window as it is and ignores the new arguments, the investment
    // pointer included. It also keeps columns, rows and registered controls from being added
    // twice.
    if (m_bInitialised) return TRUE;
    if (!CEditInstBaseDlg::CreatePage(owner, tabControl, portfolioView, investment, programManager, existing,
                                      nullptr))
        return FALSE;
    RegisterButtons({{&m_AutoFillButton, "Auto Fill"},
                     {&m_WebsiteButton, "Company Website"},
                     {&m_EmailButton, "eMail Company"}});
    m_List.SetExtendedStyle(m_List.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    BuildList();
    // The list must be registered before ApplyColorScheme for the scheme to find it.
    m_RowColoredLists.push_back(&m_List);
    ApplyColorScheme();
    // For a new investment the cells stay blank and the sector stays on entry 0, as BuildList left
    // them.
    if (existing) ExchangeData(TRUE);
    m_bInitialised = TRUE;
    return TRUE;
}

void CEditInstCompanyDetails::BuildList()
{
    // A list view keeps column 0 left-aligned, so the right-aligned labels need index 1. The order
    // array then shows column 1 to the left of column 0.
    m_List.InsertColumn(kDetailValueColumn, "Value", LVCFMT_LEFT, kValueColumnWidth);
    m_List.InsertColumn(kDetailLabelColumn, "Variable", LVCFMT_RIGHT, kLabelColumnWidth);
    int order[] = {kDetailLabelColumn, kDetailValueColumn};
    m_List.SetColumnOrderArray(2, order);
    m_List.LockColumnWidth(kDetailValueColumn, FALSE);
    m_List.LockColumnWidth(kDetailLabelColumn, FALSE);
    for (int row = 0; row < kDetailRowCount; ++row) {
        // The item's own text is column 0, the value, so a new row starts with an empty value.
        m_List.InsertItem(row, "");
        m_List.SetItemText(row, kDetailLabelColumn, kDetailLabels[row]);
        m_List.SetCellBold(row, kDetailLabelColumn, TRUE);
        if (row != kDetailSector) m_List.SetCellEditable(row, kDetailValueColumn, TRUE);
    }
    m_List.SetCellCombo(kDetailSector, kDetailValueColumn, TRUE, CBS_DROPDOWNLIST | WS_VSCROLL,
                        kSectorComboDropHeight, this);
    if (CComboBoxExt* combo = SectorCombo()) {
        // Each name's position equals its sector code, which lets LoadValues and StoreValues use
        // the selection index as the code. This holds only while the combo is unsorted, so its
        // style must not gain CBS_SORT.
        for (int sector = 0; sector < kSectorCount; ++sector)
            combo->AddString(GetSectorName(sector));
        combo->SetCurSel(0);
    }
}

CComboBoxExt* CEditInstCompanyDetails::SectorCombo()
{
    // Null before the list window exists; callers test the result.
    return m_List.GetSafeHwnd() ? m_List.GetCellCombo(kDetailSector, kDetailValueColumn) : nullptr;
}

CString CEditInstCompanyDetails::GetValue(int row) const
{
    return m_List.GetSafeHwnd() ? m_List.GetItemText(row, kDetailValueColumn) : CString();
}

void CEditInstCompanyDetails::SetValue(int row, const CString& text)
{
    // Needs the list window, which, unlike GetValue, it does not test for.
    m_List.SetItemText(row, kDetailValueColumn, text);
}

void CEditInstCompanyDetails::LoadValues()
{
    CZEVAPortfolioInvestment* inv = m_pInvestment;
    const CContactInst& contact = inv->Contact;
    // A code outside 0 to 10 shows entry 0; the investment keeps its own code until StoreValues
    // runs.
    if (CComboBoxExt* combo = SectorCombo())
        combo->SetCurSel(inv->SectorCode >= 0 && inv->SectorCode < kSectorCount ? inv->SectorCode : 0);
    SetValue(kDetailName, inv->GetName());
    SetValue(kDetailStreet, contact.Address.Street);
    SetValue(kDetailCityStateZip, CityStateZipText(contact.Address));
    SetValue(kDetailPhone, FormatPhoneNumber(contact.Phone));
    SetValue(kDetailEMail, contact.EMail);
    SetValue(kDetailWebsite, contact.Website);
    SetValue(kDetailIndustry, inv->Industry);
    // A count of zero or less shows as blank, and StoreValues reads a blank cell back as 0.
    SetValue(kDetailEmployees, inv->EmployeeCount > 0 ? FormatWithThousands(inv->EmployeeCount) : CString());
    // The buttons follow the stored record, as do their handlers, so an address typed into a cell
    // does not enable its button until it has been stored and loaded again.
    EnableQXControl(m_EmailButton, !contact.EMail.IsEmpty());
    EnableQXControl(m_WebsiteButton, !contact.Website.IsEmpty());
}

void CEditInstCompanyDetails::StoreValues()
{
    CZEVAPortfolioInvestment* inv = m_pInvestment;
    CContactInst& contact = inv->Contact;
    inv->Name = GetValue(kDetailName);
    contact.Address.Street = GetValue(kDetailStreet);
    // Parsed into locals, so text the parser rejects leaves the stored city, state and zip
    // untouched.
    CString city, state, zip;
    if (ParseCityStateZip(GetValue(kDetailCityStateZip), city, state, zip, inv->GetMarket())) {
        contact.Address.City = city;
        contact.Address.State = state;
        contact.Address.Zip = zip;
    }
    BOOL valid = FALSE;
    const int64_t phone = ParsePhoneNumber(GetValue(kDetailPhone), &valid);
    // A number outside the range leaves the stored one in place: 5551234 is taken, 911 is not.
    if (phone >= kLowestPhoneNumber && phone < kPhoneNumberLimit) contact.Phone = phone;
    contact.EMail = GetValue(kDetailEMail);
    contact.Website = GetValue(kDetailWebsite);
    CComboBoxExt* combo = SectorCombo();
    // GetCurSel gives -1 when nothing is selected; the test for a value above 0 below turns that
    // into 0.
    const int sector = combo ? combo->GetCurSel() : 0;
    // Only a stock has a sector.
    inv->SectorCode = inv->SecurityType == kTypeStock && sector > 0 ? sector : 0;
    inv->Industry = GetValue(kDetailIndustry);
    CString employees = GetValue(kDetailEmployees);
    RemoveLetters(employees);
    // atoi stops at the first character that is not a digit, so "12,500" would be read as 12 if
    // the commas stayed; without them it gives 12500. An empty cell gives 0.
    employees.Remove(',');
    inv->EmployeeCount = std::atoi(employees.Trim().GetString());
}

BOOL CEditInstCompanyDetails::ExchangeData(BOOL load)
{
    // The mark is cleared in both directions, even without an investment. A caller that must keep
    // it, such as OnInstDataChanged, saves it first.
    ClearModified(0);
    if (!m_pInvestment) return TRUE;
    if (load)
        LoadValues();
    else
        StoreValues();
    return TRUE;
}

void CEditInstCompanyDetails::ResetPage()
{
    // Only the controls are cleared; the investment and the modified mark stay as they are. The
    // sector cell belongs to the combo, so it is reset through its selection.
    for (int row = 0; row < kDetailRowCount; ++row)
        if (row != kDetailSector) SetValue(row, CString());
    if (CComboBoxExt* combo = SectorCombo()) combo->SetCurSel(0);
}

void CEditInstCompanyDetails::ShowPage(int nCmdShow)
{
    // Decided anew at each showing, so a symbol entered or removed since the last one counts.
    if (nCmdShow == SW_SHOW)
        EnableQXControl(m_AutoFillButton, m_pInvestment && !m_pInvestment->GetSymbol().IsEmpty());
    m_nShowCommand = nCmdShow;
    ShowWindow(nCmdShow);
}

LRESULT CEditInstCompanyDetails::OnEndEdit(WPARAM wParam, LPARAM)
{
    const auto* result = reinterpret_cast<const stListEditResult*>(wParam);
    if (!result || result->nItem < 0 || result->nItem >= kDetailRowCount) return 0;
    // Ending an edit without altering the text must not mark the page as changed.
    if (result->strText == m_List.GetItemText(result->nItem, result->nSubItem)) return 0;
    SetModified(kCompanyDetailsPageCode, TRUE);
    // The investment is not touched here; StoreValues picks the cell up later. The mark's notice
    // to the owner is only posted, so the cell already holds the new text when the owner handles
    // it.
    m_List.SetItemText(result->nItem, result->nSubItem, result->strText);
    return 0;
}

LRESULT CEditInstCompanyDetails::OnSectorChanged(WPARAM, LPARAM)
{
    CComboBoxExt* combo = SectorCombo();
    // Compared with the stored code, so choosing the sector the investment already has adds no
    // mark. It does not take back a mark set earlier either.
    if (combo && m_pInvestment && combo->GetCurSel() != m_pInvestment->SectorCode)
        SetModified(kCompanyDetailsPageCode, TRUE);
    return 0;
}

LRESULT CEditInstCompanyDetails::OnInstDataChanged(WPARAM, LPARAM)
{
    // ExchangeData clears the mark, but a reload does not mean that changes were saved. The flag
    // is restored directly rather than through SetModified, so the owner gets no second notice.
    const BOOL modified = m_bModified;
    ExchangeData(TRUE);
    m_bModified = modified;
    return 0;
}

void CEditInstCompanyDetails::OnAutoFill()
{
    const CWaitCursorScope wait;
    if (!m_pInvestment || m_pInvestment->GetSymbol().IsEmpty()) {
        CQXMessageBox::ShowResourceMessage(IDS_NOTES_NO_SYMBOL, CString(), CString(), MB_OK, 0);
        return;
    }
    const TProxySettings* proxy = m_pBroker ? &m_pBroker->m_ProxySettings : nullptr;
    // The profile goes straight into the investment, not into the cells, so the page has to be
    // reloaded afterwards. On failure the page is neither marked nor reloaded.
    if (!m_pInvestment->UpdateCompanyProfile(proxy, 1, 0)) {
        CQXMessageBox::ShowResourceMessage(IDS_GEN_PROFILE_FAILED, CString(), CString(), QXMB_DONTSHOWAGAIN,
                                           0);
        return;
    }
    SetModified(kCompanyDetailsPageCode, TRUE);
    // Posting lets this click handler return before the owner acts on the new data; without an
    // owner the page reloads itself.
    if (m_pOwner)
        m_pOwner->PostMessage(UM_INSTDATACHANGED, 0, 0);
    else
        ExchangeData(TRUE);
}

void CEditInstCompanyDetails::OnCompanyWebsite()
{
    // A site from a web profile opens only as an http or https address.
    if (m_pInvestment && !m_pInvestment->Contact.Website.IsEmpty())
        OpenWebPage(m_pInvestment->Contact.Website);
}

void CEditInstCompanyDetails::OnEmailCompany()
{
    // A mail address from a web profile opens only when it is a plain address.
    if (m_pInvestment && !m_pInvestment->Contact.EMail.IsEmpty())
        OpenMailAddress(m_pInvestment->Contact.EMail);
}

// ---- the Comments page ---------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CEditInstNotes, CEditInstBaseDlg)
ON_CONTROL(EN_CHANGE, IDC_NOTES_TEXT, &CEditInstNotes::OnNotesChanged)
ON_CONTROL(EN_KILLFOCUS, IDC_NOTES_TEXT, &CEditInstNotes::OnNotesChanged)
ON_MESSAGE(UM_INSTDATACHANGED, &CEditInstNotes::OnInstDataChanged)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CEditInstNotes, CEditInstBaseDlg)
ON_EVENT(CEditInstNotes, IDC_NOTES_RETRIEVE, DISPID_CLICK, OnRetrieveNow, VTS_NONE)
END_EVENTSINK_MAP()

CEditInstNotes::CEditInstNotes(CWnd* parent) : CEditInstBaseDlg(IDD_EDIT_INST_NOTES, parent) {}

CEditInstNotes::~CEditInstNotes()
{
    if (GetSafeHwnd()) DestroyWindow();
}

void CEditInstNotes::DoDataExchange(CDataExchange* pDX)
{
    CEditInstBaseDlg::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_NOTES_TEXT, m_NotesEdit);
    DDX_Control(pDX, IDC_NOTES_RETRIEVE, m_RetrieveButton);
    DDX_Control(pDX, IDC_NOTES_LABEL, m_CommentsLabel);
    DDX_Control(pDX, IDC_NOTES_LINK, m_SummaryLink);
}

BOOL CEditInstNotes::CreatePage(CWnd* owner, CTabCtrl* tabControl, CPortfoliosView* portfolioView,
                                CZEVAPortfolioInvestment* investment, CBaseProgMgr* programManager,
                                BOOL existing)
{
    if (m_bInitialised) return TRUE;
    if (!CEditInstBaseDlg::CreatePage(owner, tabControl, portfolioView, investment, programManager, existing,
                                      nullptr))
        return FALSE;
    RegisterButtons({{&m_RetrieveButton, kRetrieveCaption}});
    RegisterStatics({{&m_CommentsLabel, kCommentsCaption}, {&m_SummaryLink, kSummaryLinkCaption}});
    ApplyColorScheme();
    // The link's address is optional: a control that was not created is skipped, and the guard is
    // there so that a failing call does not stop the page from opening.
    if (m_SummaryLink.m_pCtrlSite)
        RunGuarded([&] { m_SummaryLink.SetWebAddress(GetServiceHost(HOST_PORTAL)); });

    if (existing && m_pInvestment) {
        // Should the edit report this text as a change, OnNotesChanged finds it equal to the
        // stored notes, and SetModified is still inactive at this point.
        ClearModified(0);
        m_NotesEdit.SetWindowText(m_pInvestment->GetNotes());
    }
    m_bInitialised = TRUE;
    return TRUE;
}

CString CEditInstNotes::EditText() const
{
    // Stays empty while the edit window does not exist.
    CString text;
    if (m_NotesEdit.GetSafeHwnd()) m_NotesEdit.GetWindowText(text);
    return WithCrLf(text);
}

BOOL CEditInstNotes::HasSymbol() const
{
    return m_pInvestment && !m_pInvestment->GetSymbol().IsEmpty();
}

BOOL CEditInstNotes::ExchangeData(BOOL load)
{
    ClearModified(0);
    if (!m_pInvestment) return TRUE;
    if (load)
        m_NotesEdit.SetWindowText(m_pInvestment->GetNotes());
    else
        m_pInvestment->SetNotes(EditText());
    return TRUE;
}

void CEditInstNotes::ResetPage()
{
    m_NotesEdit.SetWindowText("");
}

void CEditInstNotes::ShowPage(int nCmdShow)
{
    if (nCmdShow == SW_SHOW) {
        // A cash holding has no summary to look up, nor has an investment without a symbol.
        const BOOL online = HasSymbol() && m_pInvestment->SecurityType != kTypeCash;
        EnableQXControl(m_SummaryLink, online);
        EnableQXControl(m_RetrieveButton, online);
    }
    ShowWindow(nCmdShow);
}

void CEditInstNotes::OnNotesChanged()
{
    if (!m_pInvestment) return;
    const CString text = EditText();
    // Both sides are brought to CR LF before comparing, so notes stored as "a\nb" equal an edit
    // text of "a\r\nb". This also makes the notice on losing focus harmless when nothing was
    // typed.
    if (text == WithCrLf(m_pInvestment->GetNotes())) return;
    m_pInvestment->SetNotes(text);
    SetModified(kCommentsPageCode, TRUE);
}

LRESULT CEditInstNotes::OnInstDataChanged(WPARAM, LPARAM)
{
    // Leaves the modified mark alone, unlike ExchangeData, so a reload does not hide earlier
    // changes.
    if (m_pInvestment) m_NotesEdit.SetWindowText(m_pInvestment->GetNotes());
    return 0;
}

CString CEditInstNotes::RetrieveSummary()
{
    // Dereferences the investment without a test, so the caller must have checked HasSymbol.
    TProfileRequest request(m_pInvestment->GetSymbol());
    if (m_pBroker) request.Proxy = m_pBroker->m_ProxySettings;
    if (m_WebInfos.ParseBusinessSummary(request)) return request.Result;
    // The online check gets a copy, and the request takes the symbol over only when the answer is
    // that it was renamed. The investment itself keeps its old symbol.
    CString symbol = request.Symbol;
    if (CheckTickerSymbolOnline(symbol, &request.Proxy, request.CountryCode, nullptr) == kSymbolChanged) {
        request.Symbol = symbol;
        if (m_WebInfos.ParseBusinessSummary(request)) return request.Result;
    }
    // The page already held serves the fund summary too.
    request.Fetch = 0;
    // The outcome is not tested: whatever text the request then holds is the answer, and
    // OnRetrieveNow appends it.
    m_WebInfos.ParseFundSummary(request);
    return request.Result;
}

void CEditInstNotes::OnRetrieveNow()
{
    const CWaitCursorScope wait;
    // Checked before the button is disabled and the owner told, so this return has nothing to
    // undo.
    if (!HasSymbol()) {
        CQXMessageBox::ShowResourceMessage(IDS_NOTES_NO_SYMBOL, CString(), CString(), MB_OK, 0);
        return;
    }
    EnableQXControl(m_RetrieveButton, FALSE);
    // Sent rather than posted, so the owner has handled the busy notice (0) before the blocking
    // download starts. The matching notice (1) ends the handler, and a new way out in between
    // would have to send it and enable the button again.
    if (m_pOwner) m_pOwner->SendMessage(UM_PAGEBUSY, 0, 0);
    CString text = EditText();
    const CString summary = RetrieveSummary();
    // The placeholder is dropped only when it is the whole text; with notes of the user's around
    // it, it stays and the summary is appended. Its CR LF ending matches because EditText returns
    // that form.
    if (text == kSummaryNotAvailable) text.Empty();
    text += summary;
    // Stored first, so the edit's change notice finds nothing new to tell.
    m_pInvestment->SetNotes(text);
    m_NotesEdit.SetWindowText(text);
    // Needed here because the notes were stored before the edit changed, so OnNotesChanged will
    // not set the mark.
    SetModified(kCommentsPageCode, TRUE);
    EnableQXControl(m_RetrieveButton, TRUE);
    if (m_pOwner) m_pOwner->SendMessage(UM_PAGEBUSY, 1, 0);
}
