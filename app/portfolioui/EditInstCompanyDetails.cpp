#include "app/portfolioui/EditInstCompanyDetails.h"

#include "app/portfolioui/EditInstGeneral.h"
#include "app/portfolioui/PortfolioUIResource.h"
#include "foundation/net/OnlineChecks.h"
#include "foundation/net/ServiceHosts.h"
#include "foundation/programs/BaseProgMgr.h"
#include "platform/core/WinMessages.h"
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
    text.Replace("\r\n", "\n");
    text.Replace("\n", "\r\n");
    return text;
}

} // namespace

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
    SetQXControlCaption(&m_RetrieveButton, kRetrieveCaption);
    m_Buttons1.push_back(&m_RetrieveButton);
    SetQXControlCaption(&m_CommentsLabel, kCommentsCaption);
    SetQXControlCaption(&m_SummaryLink, kSummaryLinkCaption);
    m_StaticsOnFace.push_back(&m_CommentsLabel);
    m_StaticsOnFace.push_back(&m_SummaryLink);
    ApplyColorScheme();
    if (m_SummaryLink.m_pCtrlSite)
        RunGuarded([&] { m_SummaryLink.SetWebAddress(GetServiceHost(HOST_PORTAL)); });

    if (existing && m_pInvestment) {
        ClearModified(0);
        m_NotesEdit.SetWindowText(m_pInvestment->GetNotes());
    }
    m_bInitialised = TRUE;
    return TRUE;
}

CString CEditInstNotes::EditText() const
{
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
    if (text == WithCrLf(m_pInvestment->GetNotes())) return;
    m_pInvestment->SetNotes(text);
    SetModified(kCommentsPageCode, TRUE);
}

LRESULT CEditInstNotes::OnInstDataChanged(WPARAM, LPARAM)
{
    if (m_pInvestment) m_NotesEdit.SetWindowText(m_pInvestment->GetNotes());
    return 0;
}

CString CEditInstNotes::RetrieveSummary()
{
    TProfileRequest request(m_pInvestment->GetSymbol());
    if (m_pBroker) request.Proxy = m_pBroker->m_ProxySettings;
    if (m_WebInfos.ParseBusinessSummary(request)) return request.Result;
    CString symbol = request.Symbol;
    if (CheckTickerSymbolOnline(symbol, &request.Proxy, request.CountryCode, nullptr) == kSymbolChanged) {
        request.Symbol = symbol;
        if (m_WebInfos.ParseBusinessSummary(request)) return request.Result;
    }
    // The page already held serves the fund summary too.
    request.Fetch = 0;
    m_WebInfos.ParseFundSummary(request);
    return request.Result;
}

void CEditInstNotes::OnRetrieveNow()
{
    const CWaitCursorScope wait;
    if (!HasSymbol()) {
        CQXMessageBox::ShowResourceMessage(IDS_NOTES_NO_SYMBOL, CString(), CString(), MB_OK, 0);
        return;
    }
    EnableQXControl(m_RetrieveButton, FALSE);
    if (m_pOwner) m_pOwner->SendMessage(UM_PAGEBUSY, 0, 0);
    CString text = EditText();
    const CString summary = RetrieveSummary();
    if (text == kSummaryNotAvailable) text.Empty();
    text += summary;
    // Stored first, so the edit's change notice finds nothing new to tell.
    m_pInvestment->SetNotes(text);
    m_NotesEdit.SetWindowText(text);
    SetModified(kCommentsPageCode, TRUE);
    EnableQXControl(m_RetrieveButton, TRUE);
    if (m_pOwner) m_pOwner->SendMessage(UM_PAGEBUSY, 1, 0);
}
