#include "app/wizard/NewZEVAFileBasicInfoView.h"

#include <cstdlib>

#include "app/wizard/WizardResource.h"
#include "foundation/base/EnumNames.h"
#include "foundation/market/SymbolRules.h"
#include "foundation/net/OnlineChecks.h"
#include "foundation/net/ServiceHosts.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "interfaces/ITickerbook.h"
#include "platform/core/WinMessages.h"
#include "platform/module/Profile.h"
#include "portfolio/Investment.h"
#include "uilib/Guarded.h"
#include "uilib/QXMessageBox.h"

using namespace wizardpage;

namespace {

constexpr const char* kNyseText = "New York Stock Exchange";
constexpr int kSymbolLookUpLink = 27;
constexpr UINT kRememberOkStyle = 0x01000000;
constexpr const char* kNoSymbolText = "Please Enter a Stock Symbol";
constexpr const char* kProviderQuestion =
    "Futures and Forex require a 3rd Party Data Provider\nsuch as IQFeed to function and IQFeed is not\n"
    "currently signed in.\nDo you still wish to continue with your selection?";
constexpr const char* kOptionsQuestion =
    "Options are not currently\nsupported directly by ZEVA\nDo you wish to continue?";
constexpr const char* kSymbolReplacedFormat = "%s symbol is incorrect\nIt has been replaced by %s";
constexpr const char* kProfileFailedText = "Failed to retrieve online information";

CString TextOf(const CWnd& control)
{
    CString text;
    if (control.GetSafeHwnd()) control.GetWindowText(text);
    return text;
}

CString CleanSymbol(CString symbol)
{
    symbol.MakeUpper();
    symbol.Trim();
    const int length = symbol.GetLength();
    if (length < 1) return symbol;
    const int kept = NormalizeSymbol(symbol.GetBuffer(length), length);
    symbol.ReleaseBuffer(kept);
    return symbol;
}

} // namespace

BEGIN_MESSAGE_MAP(CNewZEVAFileBasicInfoView, CNewZEVAFilePageBase)
ON_CONTROL(EN_CHANGE, IDC_BASIC_SYMBOL, &CNewZEVAFileBasicInfoView::OnSymbolChange)
ON_CONTROL(EN_KILLFOCUS, IDC_BASIC_SYMBOL, &CNewZEVAFileBasicInfoView::OnSymbolKillFocus)
ON_CONTROL(CBN_EDITCHANGE, IDC_BASIC_INDEX, &CNewZEVAFileBasicInfoView::OnIndexEditChange)
ON_CONTROL(CBN_SELCHANGE, IDC_BASIC_INDEX, &CNewZEVAFileBasicInfoView::OnIndexSelChange)
ON_CONTROL(CBN_SELCHANGE, IDC_BASIC_EXCHANGE, &CNewZEVAFileBasicInfoView::OnExchangeChanged)
ON_CONTROL(CBN_SELCHANGE, IDC_BASIC_TYPE, &CNewZEVAFileBasicInfoView::OnSecurityTypeChanged)
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CNewZEVAFileBasicInfoView, CNewZEVAFilePageBase)
ON_EVENT(CNewZEVAFileBasicInfoView, IDC_BASIC_AUTO_FILL, DISPID_CLICK, OnAutoFillDetails, VTS_NONE)
END_EVENTSINK_MAP()

CNewZEVAFileBasicInfoView::CNewZEVAFileBasicInfoView()
    : CNewZEVAFilePageBase("CNewZEVAFileBasicInfoView", IDD_NEW_FILE_BASIC_INFO)
{}

CNewZEVAFileBasicInfoView::~CNewZEVAFileBasicInfoView()
{
    if (GetSafeHwnd()) DestroyWindow();
}

void CNewZEVAFileBasicInfoView::DoDataExchange(CDataExchange* pDX)
{
    CNewZEVAFilePageBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_BASIC_SYMBOL_LABEL, m_SymbolLink);
    DDX_Control(pDX, IDC_BASIC_TYPE_LABEL, m_TypeLabel);
    DDX_Control(pDX, IDC_BASIC_NAME_LABEL, m_NameLabel);
    DDX_Control(pDX, IDC_BASIC_EXCHANGE_LABEL, m_ExchangeLabel);
    DDX_Control(pDX, IDC_BASIC_DATA_FROM, m_DataFromLink);
    DDX_Control(pDX, IDC_BASIC_NOTES_LABEL, m_NotesLabel);
    DDX_Control(pDX, IDC_BASIC_AUTO_FILL, m_AutoFill);
    DDX_Control(pDX, IDC_BASIC_SYMBOL, m_SymbolEdit);
    DDX_Control(pDX, IDC_BASIC_NAME, m_NameEdit);
    DDX_Control(pDX, IDC_BASIC_NOTES, m_NotesEdit);
    DDX_Control(pDX, IDC_BASIC_INDEX, m_IndexCombo);
    DDX_Control(pDX, IDC_BASIC_TYPE, m_TypeCombo);
    DDX_Control(pDX, IDC_BASIC_EXCHANGE, m_ExchangeCombo);
}

ITickerbook* CNewZEVAFileBasicInfoView::Book() const
{
    return m_pData ? m_pData->Engines.m_pTickerbook : nullptr;
}

CString CNewZEVAFileBasicInfoView::GetDescription() const
{
    return "Enter basic information about the security including notes\n*Make sure to select the correct "
           "Security Type for proper file setup";
}

BOOL CNewZEVAFileBasicInfoView::CreatePage(CWnd* owner, CWnd* hostFrame, CZEVAProgMngr* programManager,
                                           CNewZEVAFileData* data)
{
    if (m_bCreated) return TRUE;
    if (!CNewZEVAFilePageBase::CreatePage(owner, hostFrame, programManager, data)) return FALSE;
    m_nHelpId = IDD_NEW_FILE_BASIC_INFO;
    if (m_pData->Offline) EnableHosted(m_AutoFill, FALSE);

    SetQXControlCaption(&m_AutoFill, "Auto Fill Details");
    m_Buttons1.push_back(&m_AutoFill);
    const std::pair<CQXStaticCtrl*, const char*> labels[] = {{&m_TypeLabel, "Type:"},
                                                             {&m_ExchangeLabel, "Exchange:"},
                                                             {&m_NameLabel, "Name:"},
                                                             {&m_NotesLabel, "Notes:"}};
    for (const auto& [label, caption] : labels) {
        SetQXControlCaption(label, caption);
        m_StaticsOnFace.push_back(label);
    }
    SetQXControlCaption(&m_SymbolLink, "Symbol:");
    SetQXControlCaption(&m_DataFromLink, "Data From Yahoo");
    ApplyColorScheme();

    m_pData->Engines.ReadNotes(m_strNotes);
    m_pData->Engines.ReadSecurityName(m_strName);
    m_pData->Engines.ReadSymbol(m_strSymbol);

    for (int type = kStock; type <= kOption; ++type)
        m_TypeCombo.AddString(GetSecurityTypeName(type));
    m_TypeCombo.AddString("Template");
    m_TypeCombo.SetCurSel(0);

    m_nExchange = static_cast<int>(GetProfileInt(kSetupDefaults, "LastExchange", -1));
    for (int i = 0; i < m_Exchanges.GetCount(); ++i) {
        const CString text = m_Exchanges.GetItemDisplayText(i);
        m_ExchangeCombo.AddString(text);
        if (m_nExchange == -1 && text.Find(kNyseText) >= 0) m_nExchange = i;
    }
    m_ExchangeCombo.SetCurSel(m_nExchange >= 0 ? m_nExchange : 0);

    const CString portal = GetServiceHost(HOST_PORTAL);
    TWebLinkQuery lookUp;
    lookUp.m_nLink = kSymbolLookUpLink;
    const CString lookUpAddress = CWebLinks().GetLinkURL(lookUp);
    RunGuarded([&] {
        if (m_DataFromLink.m_pCtrlSite) {
            m_DataFromLink.SetWebAddress(portal.IsEmpty() ? CString() : portal + "/");
            m_DataFromLink.SetToolTipText("Yahoo Finance Online");
        }
        if (m_SymbolLink.m_pCtrlSite) {
            m_SymbolLink.SetWebAddress(lookUpAddress);
            m_SymbolLink.SetToolTipText("Look Up Symbol Online");
        }
    });

    for (int i = 0; i < m_MarketIndexes.GetCount(); ++i)
        m_IndexCombo.AddString(m_MarketIndexes.GetName(i));

    if (m_TypeCombo.GetCurSel() != kTemplateItem) m_TypeCombo.SetCurSel(m_nSecurityType);
    m_NotesEdit.SetWindowText(m_strNotes);
    m_NameEdit.SetWindowText(m_strName);
    SetSymbolEditText(m_strSymbol);
    if (!m_strSymbol.IsEmpty()) {
        m_bSymbolPresent = TRUE;
        ApplyGuessedType();
    }
    m_bCreated = TRUE;
    return TRUE;
}

void CNewZEVAFileBasicInfoView::SetSymbolEditText(const CString& text)
{
    // A write that changes the text comes back as a change notice, which is not the user's.
    if (TextOf(m_SymbolEdit) != text) {
        m_bSymbolGuard = TRUE;
        m_SymbolEdit.SetWindowText(text);
        m_bSymbolGuard = FALSE;
    }
    m_SymbolEdit.SetSel(text.GetLength(), text.GetLength());
}

void CNewZEVAFileBasicInfoView::PutSymbol(const CString& symbol)
{
    if (ITickerbook* book = Book()) book->put_StockSymbol(CComBSTR(symbol.GetString()));
}

void CNewZEVAFileBasicInfoView::OnShowWindow(BOOL show, UINT status)
{
    CNewZEVAFilePageBase::OnShowWindow(show, status);
    if (!show || !m_bCreated || m_TypeCombo.GetCurSel() == kTemplateItem) return;
    SHORT type = 0;
    if (ITickerbook* book = Book(); book && SUCCEEDED(book->get_SecurityType(&type)))
        m_TypeCombo.SetCurSel(type);
    OnSecurityTypeChanged();
}

void CNewZEVAFileBasicInfoView::ToggleTemplate(BOOL on)
{
    m_pData->CreateTemplate = on;
    for (CWnd* edit : {&m_SymbolEdit, &m_NameEdit, &m_NotesEdit})
        edit->EnableWindow(!on);
    if (m_pOwner && m_pOwner->GetSafeHwnd()) m_pOwner->PostMessage(UM_SETTINGCHANGED, 3, 0);
}

void CNewZEVAFileBasicInfoView::OnSecurityTypeChanged()
{
    if (!m_pData) return;
    const int sel = m_TypeCombo.GetCurSel();
    if (m_nPreviousType < 0) m_nPreviousType = sel;
    if ((sel == kTemplateItem || m_nPreviousType == kTemplateItem) && sel != m_nPreviousType)
        ToggleTemplate(sel == kTemplateItem);
    m_nPreviousType = sel;

    const int type = sel == kTemplateItem ? kStock : sel;
    if (sel != kTemplateItem) m_nSecurityType = sel;
    if (ITickerbook* book = Book()) book->put_SecurityType(static_cast<SHORT>(type));
    const BOOL stock = type == kStock;
    EnableHosted(m_ExchangeLabel, stock);
    m_ExchangeCombo.EnableWindow(stock);
    if (type == kIndex) {
        m_SymbolEdit.ShowWindow(SW_HIDE);
        m_IndexCombo.ShowWindow(SW_SHOW);
        if (m_strSymbol.Find('^') < 0 && m_strSymbol.Find('$') < 0) {
            m_IndexCombo.SetWindowText(m_strSymbol);
        } else {
            CString wanted = m_strSymbol;
            wanted.Replace("$", "^");
            int found = -1;
            for (int i = 0; i < m_MarketIndexes.GetCount() && found < 0; ++i)
                if (m_MarketIndexes.GetSymbol(i) == wanted) found = i;
            if (found >= 0) {
                m_IndexCombo.SetCurSel(found);
                m_NameEdit.SetWindowText(m_MarketIndexes.GetName(found));
            } else {
                m_IndexCombo.SetWindowText(m_strSymbol);
            }
        }
    } else {
        m_IndexCombo.ShowWindow(SW_HIDE);
        m_SymbolEdit.ShowWindow(SW_SHOW);
    }
    UpdateAutoFillButton();
}

void CNewZEVAFileBasicInfoView::UpdateAutoFillButton()
{
    if (!m_pData || m_pData->Offline) return;
    const int sel = m_TypeCombo.GetCurSel();
    EnableHosted(m_AutoFill, m_bSymbolPresent && (sel == kStock || sel == kFund));
}

void CNewZEVAFileBasicInfoView::OnSymbolChange()
{
    if (!m_bCreated) return;
    if (m_bSymbolGuard) {
        m_bSymbolGuard = FALSE;
        return;
    }
    const CString text = CleanSymbol(TextOf(m_SymbolEdit));
    m_bSymbolPresent = !text.IsEmpty();
    if (m_bSymbolPresent) SetSymbolEditText(text);
    UpdateAutoFillButton();
}

void CNewZEVAFileBasicInfoView::OnSymbolKillFocus()
{
    if (!m_bCreated) return;
    m_strSymbol = TextOf(m_SymbolEdit);
    ApplyGuessedType();
    SyncSymbolAndExchange(TRUE);
    SetSymbolEditText(m_strSymbol);
    PutSymbol(m_strSymbol);
    if (!m_strSymbol.IsEmpty()) m_bSymbolPresent = TRUE;
    UpdateAutoFillButton();
}

void CNewZEVAFileBasicInfoView::OnIndexEditChange()
{
    m_strSymbol = CleanSymbol(TextOf(m_IndexCombo));
    SetSymbolEditText(m_strSymbol);
    m_IndexCombo.SetWindowText(m_strSymbol);
    m_IndexCombo.SetEditSel(m_strSymbol.GetLength(), m_strSymbol.GetLength());
}

void CNewZEVAFileBasicInfoView::OnIndexSelChange()
{
    const int i = m_IndexCombo.GetCurSel();
    if (i < 0) return;
    m_NameEdit.SetWindowText(m_MarketIndexes.GetName(i));
    CString symbol = m_MarketIndexes.GetSymbol(i);
    symbol.MakeUpper();
    m_strSymbol = symbol;
    SetSymbolEditText(symbol);
}

void CNewZEVAFileBasicInfoView::OnExchangeChanged()
{
    m_nExchange = m_ExchangeCombo.GetCurSel();
    WriteProfileInt(kSetupDefaults, "LastExchange", m_nExchange);
    SyncSymbolAndExchange(FALSE);
}

void CNewZEVAFileBasicInfoView::ApplyGuessedType()
{
    // A template keeps the user's choice whatever symbol is left in the disabled edit.
    if (m_pData && m_pData->CreateTemplate) return;
    int current = m_TypeCombo.GetCurSel();
    if (current == kTemplateItem) current = kStock;
    const int guessed = GetSecurityTypeFromSymbol(m_strSymbol);
    if (guessed < kFund || guessed > kForex || guessed == current) return;
    m_nSecurityType = guessed;
    m_TypeCombo.SetCurSel(guessed);
    OnSecurityTypeChanged();
}

void CNewZEVAFileBasicInfoView::SyncSymbolAndExchange(BOOL fromSymbolEdit)
{
    if (m_strSymbol.IsEmpty() || m_nSecurityType != kStock) return;
    const CString key = m_Exchanges.GetItemKey(m_ExchangeCombo.GetCurSel());
    const int dot = m_strSymbol.ReverseFind('.');
    const CString suffix = dot >= 0 ? m_strSymbol.Mid(dot + 1) : CString();
    if (suffix == key) return;
    if (fromSymbolEdit && (!suffix.IsEmpty() || key.IsEmpty())) {
        const int found = m_Exchanges.FindItem(suffix);
        if (found >= 0) {
            m_nExchange = found;
            m_ExchangeCombo.SetCurSel(found);
        }
        return;
    }
    CString symbol = dot >= 0 ? m_strSymbol.Left(dot + 1) + key : m_strSymbol + "." + key;
    if (symbol.Right(1) == ".") symbol = symbol.Left(symbol.GetLength() - 1);
    m_strSymbol = symbol;
    SetSymbolEditText(symbol);
    PutSymbol(symbol);
}

void CNewZEVAFileBasicInfoView::OnAutoFillDetails()
{
    ITickerbook* book = Book();
    if (!book) return;
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    const CString notes = TextOf(m_NotesEdit);
    m_pData->Contact.Clear();
    CInvestment investment;
    const CString symbol = m_pData->Engines.GetSymbol();
    investment.SetSymbol(symbol);
    investment.Summary = notes;
    const TProxySettings* proxy = m_pProgramManager ? &m_pProgramManager->m_ProxySettings : nullptr;
    if (!investment.UpdateCompanyProfile(proxy, 1, 1)) {
        CQXMessageBox::ShowMessage(kProfileFailedText, CString(), CString(), MB_OK | kRememberOkStyle);
        return;
    }
    m_NotesEdit.SetWindowText(investment.Summary);
    m_NameEdit.SetWindowText(investment.Name);
    book->put_Sector(investment.SectorCode);
    book->put_Industry(std::atoi(investment.Industry.GetString()));
    m_pData->Contact = investment.Contact;
    if (investment.GetSymbol() != symbol) {
        CString text;
        text.Format(kSymbolReplacedFormat, m_strSymbol.GetString(), investment.GetSymbol().GetString());
        CQXMessageBox::ShowMessage(text, CString(), CString(), MB_OK);
        m_strSymbol = investment.GetSymbol();
        PutSymbol(m_strSymbol);
        SetSymbolEditText(m_strSymbol);
    }
}

BOOL CNewZEVAFileBasicInfoView::ApplyPage(CWnd** focus)
{
    const int sel = m_TypeCombo.GetCurSel();
    if (sel != kTemplateItem) m_nSecurityType = sel;
    m_strNotes = TextOf(m_NotesEdit);
    m_strName = TextOf(m_NameEdit);
    m_strSymbol = TextOf(m_SymbolEdit);
    const auto refuse = [focus](CWnd& control) {
        if (focus) *focus = &control;
        return FALSE;
    };
    if (!m_pData->CreateTemplate) {
        if (m_strSymbol.IsEmpty()) {
            CQXMessageBox::ShowMessage(kNoSymbolText, CString(), CString(), MB_OK | MB_ICONWARNING);
            return refuse(m_SymbolEdit);
        }
        // Non-zero when the symbol is rejected; the message has been shown then.
        if (ValidateSymbolText(m_strSymbol, TRUE)) return refuse(m_SymbolEdit);
    }
    ApplyGuessedType();
    const int chosen = m_TypeCombo.GetCurSel();
    if (chosen == kFuture || chosen == kForex) {
        LONG signedIn = 0;
        CCOMContainer* application = m_pData->ApplicationEngines;
        const bool asked =
            application && application->m_pTickerbook &&
            SUCCEEDED(application->m_pTickerbook->get_IsDataProviderLoggedIn(kIQFeedProvider, &signedIn));
        if (asked && signedIn == 0 && !m_pData->CustomData &&
            CQXMessageBox::ShowMessage(kProviderQuestion, CString(), CString(),
                                       MB_YESNO | MB_ICONQUESTION | kRememberYesNoStyle) == IDNO)
            return refuse(m_TypeCombo);
    }
    if (chosen == kOption && CQXMessageBox::ShowMessage(kOptionsQuestion, CString(), CString(),
                                                        MB_YESNO | MB_ICONQUESTION) == IDNO)
        return refuse(m_TypeCombo);
    if (chosen == kTemplateItem) {
        m_strName.Empty();
        m_strSymbol.Empty();
        m_strNotes.Empty();
    }
    if (ITickerbook* book = Book()) {
        book->put_SecurityType(static_cast<SHORT>(m_nSecurityType));
        book->put_SecuritysName(CComBSTR(m_strName.GetString()));
        book->put_StockSymbol(CComBSTR(m_strSymbol.GetString()));
        book->put_Notes(CComBSTR(m_strNotes.GetString()));
    }
    return TRUE;
}
