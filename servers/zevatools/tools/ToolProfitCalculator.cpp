/*
 * Solves one of four trade figures (shares, price, commission, total) from the other three and
 * lists the resulting profit and loss. Selecting a symbol fills the fields from the investment's
 * open trades. Update, the Enter key and a view request all lead to StartCalculation, which claims
 * the busy flag and starts a worker. The worker fetches a quote, reads the fields, lets
 * ReadProfitFields interpret them, writes the result back and fills the list on the window's
 * thread. FillResults keeps the exit and stop prices that the alerts use later, and its valid flag
 * decides which buttons RestoreButtons enables. The busy flag also holds up OnDestroy until the
 * worker has finished with the controls.
 */
#include "servers/zevatools/tools/ToolProfitCalculator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/analysis/MathHelpers.h"
#include "foundation/base/StringHelpers.h"
#include "foundation/programs/TViewRequest.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/ExceptionExt.h"
#include "foundation/system/ThreadPool.h"
#include "interfaces/_DQXButton.h"
#include "interfaces/_DQXCheck.h"
#include "interfaces/_DQXRadio.h"
#include "platform/core/Messages.h"
#include "platform/core/WinMessages.h"
#include "platform/core/WndLayer.h"
#include "portfolio/PortfolioInvestment.h"
#include "servers/zevatools/ZEVAToolsResource.h"
#include "uilib/MenuExt.h"
#include "uilib/QXMessageBox.h"

namespace {

constexpr int kProfitCalcKind = 6;
constexpr const char* kProfitCaption = "ZEVA Tools";
constexpr const char* kNoSymbol = "Please type in a symbol";
constexpr const char* kQuoteFailedOnline =
    "Current quote information cannot be\nretrieved because of one of the following:\n\n1) The symbol is "
    "incorrect\n2) There is a problem with the website\n3) Your internet connection is unavailable\n\nSome "
    "information will not be available.\nPlease check the spelling of the symbol\nand your internet "
    "connection "
    "then try again.";
constexpr const char* kQuoteOfflineStored =
    "Current quote information cannot\nbe retrieved while offline.\nSome information may not be current.";
constexpr const char* kQuoteOfflineNone =
    "Current quote information cannot\nbe retrieved while offline.\nSome information will not be available.";
constexpr int kMessageCountdown = 300;
constexpr const char* kEmptyResults = "Select a Symbol to Analyze";
// The index in this array, 0 to 2, is the value stored as a default and passed to the calculation
// as the unit. Reordering the texts would change the meaning of settings already saved.
constexpr const char* kUnits[] = {"Total % Profit", "Total Cash Profit", "Exit Price"};
constexpr int kAlertAbove = 1;
constexpr int kAlertBelow = 3;
constexpr int kOpenTrades = 1;
// A quote of the streaming feed carries the security's own price format.
constexpr int kQuoteWithPriceFormat = 1;

// Create reads these settings by position and OnMakeDefault writes them in the same order, so a
// change here needs one in both. The two types are indexes into kUnits; the other values are whole
// hundredths, so 500 stands for 5.00 and 250 for 2.50.
const struct {
    const char* name;
    int preset;
} kDefaults[] = {{"ExpProfitType", 0},
                 {"MaxLossType", 0},
                 {"ExpProfitValue", 500},
                 {"MaxLossValue", 250},
                 {"Commission", 0}};

const struct {
    const char* heading;
    int width;
} kProfitColumns[] = {{"Variable", 86}, {"Dollar", 68}, {"Perc", 56}};

// DoDataExchange attaches entry i to m_Statics[i], so this list may not grow beyond that array's
// ten elements.
constexpr UINT kProfitStaticIds[] = {IDC_PC_SYMBOL_LABEL,      IDC_PC_TARGET_LABEL, IDC_PC_LOSS_LABEL,
                                     IDC_PC_TRANSACTION_LABEL, IDC_PC_SHARES_LABEL, IDC_PC_PRICE_LABEL,
                                     IDC_PC_COMMISSION_LABEL,  IDC_PC_TOTAL_LABEL,  IDC_PC_BASE_LABEL,
                                     IDC_PC_RESULTS_LABEL};
// The position in this table and in kComputedEditIds is compared with the field number in
// m_nComputed. Both must keep the order shares, price, commission, total, in step with the kProfit
// field constants.
constexpr UINT kComputedRadioIds[] = {IDC_PC_SHARES_COMPUTED, IDC_PC_PRICE_COMPUTED,
                                      IDC_PC_COMMISSION_COMPUTED, IDC_PC_TOTAL_COMPUTED};
constexpr UINT kComputedEditIds[] = {IDC_PC_SHARES, IDC_PC_PRICE, IDC_PC_COMMISSION, IDC_PC_TOTAL};

// Turns a stored setting into field text: 250 becomes "2.50". Dividing by 100.0 rather than 100
// keeps the digits after the point. OnMakeDefault does the reverse.
CString Hundredths(int value)
{
    CString text;
    text.Format("%0.2f", value / 100.0);
    return text;
}

} // namespace

BEGIN_MESSAGE_MAP(CToolProfitCalculator, CToolsBase)
ON_CONTROL(CBN_SELCHANGE, IDC_TOOL_SYMBOL_BOX, &CToolProfitCalculator::OnSymbolSelChange)
ON_CONTROL(CBN_SELCHANGE, IDC_PC_TARGET_UNIT, &CToolProfitCalculator::OnUnitChange)
ON_CONTROL(CBN_SELCHANGE, IDC_PC_LOSS_UNIT, &CToolProfitCalculator::OnUnitChange)
ON_CONTROL(EN_CHANGE, IDC_PC_TARGET, &CToolProfitCalculator::OnTargetEdited)
ON_CONTROL(EN_CHANGE, IDC_PC_LOSS, &CToolProfitCalculator::OnTargetEdited)
ON_COMMAND(ID_TOOL_AUTO_SET_ALERTS, &CToolProfitCalculator::OnAutoSetAlerts)
ON_MESSAGE(UM_PORTFOLIOCHANGED, &CToolProfitCalculator::OnPortfolioNotice)
ON_MESSAGE(UM_TRAINPORTFOLIO, &CToolProfitCalculator::OnPortfolioNotice)
ON_MESSAGE(UM_PORTFOLIOOPENED, &CToolProfitCalculator::OnPortfolioNotice)
ON_MESSAGE(UM_MAINVIEWKEY, &CToolProfitCalculator::OnSymbolKey)
ON_MESSAGE(UM_PREPAREPOPUPMENU, &CToolProfitCalculator::OnPrepareMenu)
ON_WM_SETCURSOR()
ON_WM_DESTROY()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CToolProfitCalculator, CToolsBase)
ON_EVENT(CToolProfitCalculator, IDC_PC_UPDATE, DISPID_CLICK, OnUpdate, VTS_NONE)
ON_EVENT(CToolProfitCalculator, IDC_PC_SET_ALERTS, DISPID_CLICK, OnSetAlerts, VTS_NONE)
ON_EVENT(CToolProfitCalculator, IDC_PC_MAKE_DEFAULT, DISPID_CLICK, OnMakeDefault, VTS_NONE)
ON_EVENT(CToolProfitCalculator, IDC_PC_SHARES_COMPUTED, DISPID_CLICK, OnComputedShares, VTS_NONE)
ON_EVENT(CToolProfitCalculator, IDC_PC_PRICE_COMPUTED, DISPID_CLICK, OnComputedPrice, VTS_NONE)
ON_EVENT(CToolProfitCalculator, IDC_PC_COMMISSION_COMPUTED, DISPID_CLICK, OnComputedCommission, VTS_NONE)
ON_EVENT(CToolProfitCalculator, IDC_PC_TOTAL_COMPUTED, DISPID_CLICK, OnComputedTotal, VTS_NONE)
ON_EVENT(CToolProfitCalculator, IDC_PC_PERCENT_OF_SALE, DISPID_CLICK, OnPercentOfSale, VTS_NONE)
END_EVENTSINK_MAP()

CToolProfitCalculator::CToolProfitCalculator() : CToolsBase(IDD_TOOL_PROFIT_CALC, kProfitCalcKind, nullptr)
{
    m_nContextMenuId = IDR_TOOLS_POPUP;
    // Before the first calculation no key has a row in the list; FillResults replaces these marks
    // with the real positions.
    std::fill(std::begin(m_RowOfKey), std::end(m_RowOfKey), -1);
}

CToolProfitCalculator::~CToolProfitCalculator() = default;

void CToolProfitCalculator::DoDataExchange(CDataExchange* pDX)
{
    CToolsBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TOOL_SYMBOL_BOX, m_SymbolBox);
    DDX_Control(pDX, IDC_PC_TARGET_UNIT, m_TargetUnit);
    DDX_Control(pDX, IDC_PC_LOSS_UNIT, m_LossUnit);
    DDX_Control(pDX, IDC_PC_RESULTS, m_Results);
    DDX_Control(pDX, IDC_PC_GROUP, m_Group);
    DDX_Control(pDX, IDC_PC_UPDATE, m_UpdateButton);
    DDX_Control(pDX, IDC_PC_SET_ALERTS, m_SetAlertsButton);
    DDX_Control(pDX, IDC_PC_MAKE_DEFAULT, m_MakeDefaultButton);
    DDX_Control(pDX, IDC_PC_LONG, m_LongRadio);
    DDX_Control(pDX, IDC_PC_SHORT, m_ShortRadio);
    DDX_Control(pDX, IDC_PC_PERCENT_OF_SALE, m_PercentOfSale);
    for (size_t i = 0; i < std::size(kComputedRadioIds); ++i)
        DDX_Control(pDX, static_cast<int>(kComputedRadioIds[i]), m_ComputedRadios[i]);
    for (size_t i = 0; i < std::size(kProfitStaticIds); ++i)
        DDX_Control(pDX, static_cast<int>(kProfitStaticIds[i]), m_Statics[i]);
}

// Builds the tool once: base window, color lists, stored defaults, then the empty results list. A
// result other than 1 from the base goes back to the caller unchanged, and m_bCreated is set at
// the very end, so a failed attempt does not count as created.
int CToolProfitCalculator::Create(CWnd* parent, CWnd* viewCtrl, CPortfolio* portfolio,
                                  CZEVAProgMngr* progMngr, CCOMContainer* container, RECT* clientRect)
{
    if (m_bCreated == 1) return 1;
    // The size is needed below for fitting the tool to its view, so a local rectangle is passed
    // even when the caller supplies none.
    CRect client;
    const int made = CToolsBase::Create(parent, viewCtrl, portfolio, progMngr, container, &client);
    if (made != 1) return made;
    if (clientRect) *clientRect = client;
    // The base's lists receive pointers to member controls, which therefore have to stay in place
    // as long as the lists are used. They are filled before ApplyColorScheme so that the call
    // already finds them.
    m_Groups.push_back(&m_Group);
    for (CQXButtonCtrl* button : {&m_UpdateButton, &m_SetAlertsButton, &m_MakeDefaultButton})
        m_Buttons1.push_back(button);
    for (CQXRadioCtrl* radio : {&m_LongRadio, &m_ShortRadio})
        m_RadiosOnFace.push_back(radio);
    for (CQXRadioCtrl& radio : m_ComputedRadios)
        m_RadiosOnFace.push_back(&radio);
    m_ChecksOnFace.push_back(&m_PercentOfSale);
    for (CQXStaticCtrl& label : m_Statics)
        m_StaticsOnFace.push_back(&label);
    m_OtherLists.push_back(&m_Results);
    ApplyColorScheme();

    for (CComboBox* box : {&m_TargetUnit, &m_LossUnit})
        for (const char* unit : kUnits)
            box->AddString(unit);
    int stored[std::size(kDefaults)];
    for (size_t i = 0; i < std::size(kDefaults); ++i)
        stored[i] = ReadToolSetting(kProfitCalcSection, kDefaults[i].name, kDefaults[i].preset);
    // A stored index outside the three units would leave the box without a selection, so it is
    // pulled into range: 7 becomes 2 and -1 becomes 0.
    m_TargetUnit.SetCurSel(std::clamp(stored[0], 0, 2));
    m_LossUnit.SetCurSel(std::clamp(stored[1], 0, 2));
    SetDlgItemText(IDC_PC_TARGET, Hundredths(stored[2]));
    SetDlgItemText(IDC_PC_LOSS, Hundredths(stored[3]));
    // Zero means that no default commission is stored, and the field is left alone instead of
    // showing "0.00".
    if (stored[4] != 0) SetDlgItemText(IDC_PC_COMMISSION, Hundredths(stored[4]));
    SetControlOn(m_LongRadio, DISPID_QXRADIO_Check, TRUE);
    SetControlOn(m_ShortRadio, DISPID_QXRADIO_Check, FALSE);
    // What the tool keeps hidden: the commission as a share of the sale.
    for (UINT id : {IDC_PC_PERCENT_OF_SALE, IDC_PC_BASE_LABEL, IDC_PC_BASE})
        if (CWnd* hidden = GetDlgItem(static_cast<int>(id))) hidden->ShowWindow(SW_HIDE);

    int column = 0;
    for (const auto& c : kProfitColumns)
        m_Results.InsertColumn(column++, c.heading, LVCFMT_RIGHT, c.width);
    m_Results.SetExtendedStyle(m_Results.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    m_Results.SetBkColor(RGB(255, 255, 255));
    // A placeholder row until the first successful calculation; FillResults deletes it together
    // with any older rows.
    m_Results.InsertItem(0, kEmptyResults);

    SetComputed(kProfitShares);
    const CSize grow = GetSizeToView(client);
    if (grow.cx || grow.cy) CToolsBase::ResizeTool(grow.cx, grow.cy, FALSE);
    m_SymbolBox.SetFocus();
    m_bCreated = 1;
    return 1;
}

// ---- controls -------------------------------------------------------------------------------------

CString CToolProfitCalculator::FieldText(UINT id)
{
    CString text;
    GetDlgItemText(static_cast<int>(id), text);
    return text;
}

void CToolProfitCalculator::ShowBox(const CString& text, UINT style)
{
    CQXMessageBox::ShowMessage(text, kProfitCaption, CString(), style, 0);
}

// Makes one field the result and the other three the input. Each radio is set explicitly, on or
// off, so the group agrees with m_nComputed even when the change comes from code and not from a
// click.
void CToolProfitCalculator::SetComputed(int field)
{
    m_nComputed = field;
    for (int i = 0; i < 4; ++i)
        SetControlOn(m_ComputedRadios[i], DISPID_QXRADIO_Check, i == field);
    UpdateEnabledStates();
}

// The computed field is locked because the calculation overwrites it. With m_nComputed at
// kProfitTotal, for example, shares, price and commission accept input and the total does not.
void CToolProfitCalculator::UpdateEnabledStates()
{
    for (int i = 0; i < 4; ++i)
        if (CWnd* edit = GetDlgItem(static_cast<int>(kComputedEditIds[i])))
            edit->EnableWindow(i != m_nComputed);
    // A commission taken as a percentage of the sale is an input, so it makes no sense while the
    // commission itself is being solved. The base amount needs the check box set as well.
    const BOOL commissionFree = m_nComputed != kProfitCommission;
    EnableChild(m_PercentOfSale, commissionFree);
    if (CWnd* base = GetDlgItem(IDC_PC_BASE))
        base->EnableWindow(commissionFree && IsControlOn(m_PercentOfSale, DISPID_QXCHECK_Check));
}

void CToolProfitCalculator::OnComputedShares()
{
    SetComputed(kProfitShares);
}
void CToolProfitCalculator::OnComputedPrice()
{
    SetComputed(kProfitPrice);
}
void CToolProfitCalculator::OnComputedCommission()
{
    SetComputed(kProfitCommission);
}
void CToolProfitCalculator::OnComputedTotal()
{
    SetComputed(kProfitTotal);
}

void CToolProfitCalculator::OnPercentOfSale()
{
    const BOOL on = IsControlOn(m_PercentOfSale, DISPID_QXCHECK_Check);
    // The label follows the check box alone. The state of the base field set here is provisional:
    // UpdateEnabledStates decides it again and also takes the computed field into account.
    for (UINT id : {IDC_PC_BASE_LABEL, IDC_PC_BASE})
        if (CWnd* w = GetDlgItem(static_cast<int>(id))) w->EnableWindow(on);
    UpdateEnabledStates();
}

void CToolProfitCalculator::OnUnitChange()
{
    SetFocus();
    EnableChild(m_MakeDefaultButton, FALSE);
}

void CToolProfitCalculator::OnTargetEdited()
{
    // An edited target or loss no longer matches the calculated results, so it cannot be stored as
    // a default until RestoreButtons next runs with valid results. Text set by code also raises
    // this notification, which is why WriteFields has to run before FillResults restores the
    // buttons.
    EnableChild(m_MakeDefaultButton, FALSE);
}

// ---- showing and the symbol ------------------------------------------------------------------------

BOOL CToolProfitCalculator::ShowTool(int nCmdShow)
{
    // The refresh runs on the change from hidden to shown, not on repeated show calls. m_nLastShow
    // starts at -1, so the first show passes too.
    if (nCmdShow == SW_SHOW && m_nLastShow != SW_SHOW) {
        IsFirstShow(nCmdShow, kHelpContext);
        const int wasValid = m_bResultsValid;
        const CString symbol = m_strSymbol;
        m_bResultsValid = 0;
        RefillSymbolBox(&m_SymbolBox);
        OnSymbolChange();
        // Refilling the box may select another symbol. The earlier results count as valid again if
        // the same symbol came back, compared without regard to case; otherwise the default and
        // alert buttons stay off until a new calculation.
        if (wasValid && symbol.CompareNoCase(m_strSymbol) == 0) m_bResultsValid = 1;
        RestoreButtons();
    }
    m_nLastShow = nCmdShow;
    return CToolsBase::ShowTool(nCmdShow);
}

// Derives the button states from m_bResultsValid and the selected investment. Alerts need both,
// since they are attached to an investment; storing defaults needs just valid results. It is
// called on showing, when the worker cannot start, after filling the list and at the end of the
// worker.
void CToolProfitCalculator::RestoreButtons()
{
    EnableChild(m_SymbolBox, TRUE);
    EnableChild(m_UpdateButton, TRUE);
    EnableChild(m_MakeDefaultButton, m_bResultsValid ? TRUE : FALSE);
    EnableChild(m_SetAlertsButton, m_bResultsValid && m_pSelectedInvestment ? TRUE : FALSE);
}

void CToolProfitCalculator::OnSymbolSelChange()
{
    OnSymbolChange();
}

// Takes the symbol from the box and prefills the fields from the open trades of its investment.
// When the symbol has no investment, the fields keep their contents and just the computed field is
// reset.
void CToolProfitCalculator::OnSymbolChange()
{
    EnableChild(m_SetAlertsButton, FALSE);
    SelectSymbolFromBox(&m_SymbolBox, 0);
    if (m_pSelectedInvestment) {
        TTransactionsGroup& trades = m_pSelectedInvestment->Transactions;
        // The share count is negative for a short position. The field shows its absolute value,
        // and the sign goes into the long and short radios below.
        const float held = trades.GetSharesHeld();
        const float shares = std::fabs(held);
        const float basis = trades.GetCostBasis(kOpenTrades);
        const float commission = trades.GetTotalCommissions(kOpenTrades);
        CString text;
        // Without an open position, 1000 shares serve as a starting value. Whole counts are shown
        // without decimals and fractional ones with two: 100 gives "100", 12.5 gives "12.50".
        if (held == 0)
            text = "1000";
        else
            text.Format(shares != std::floor(shares) ? "%0.2f" : "%0.0f", static_cast<double>(shares));
        SetDlgItemText(IDC_PC_SHARES, text);
        // The average price is cost basis over shares: 2500 for 100 shares gives "25.000". With no
        // shares or no positive result the last price steps in, and if that is not positive
        // either, the field stays empty. The negated test also catches a NaN.
        float price = shares != 0 ? basis / shares : 0;
        if (!(price > 0)) price = m_pSelectedInvestment->LastPrice;
        text.Empty();
        if (price > 0) text.Format("%0.3f", static_cast<double>(price));
        SetDlgItemText(IDC_PC_PRICE, text);
        if (commission == 0)
            text = "10.99";
        else
            text.Format("%0.2f", static_cast<double>(commission));
        SetDlgItemText(IDC_PC_COMMISSION, text);
        text.Empty();
        // Basis 2500 with commission 10 shows "2510.00"; a sum of zero leaves the field blank.
        if (basis + commission != 0) text.Format("%0.2f", static_cast<double>(basis + commission));
        SetDlgItemText(IDC_PC_TOTAL, text);
        SetControlOn(m_PercentOfSale, DISPID_QXCHECK_Check, FALSE);
        SetControlOn(m_LongRadio, DISPID_QXRADIO_Check, held >= 0);
        SetControlOn(m_ShortRadio, DISPID_QXRADIO_Check, held < 0);
    }
    // Shares, price and commission have just been filled in, so the total becomes the figure to
    // solve, whatever the user had chosen before.
    SetComputed(kProfitTotal);
}

void CToolProfitCalculator::OnViewRequest(const TViewRequest* request)
{
    if (!request || request->Text.IsEmpty()) return;
    const CString previous = m_strSymbol;
    // Clearing the selection first makes the box hold the requested text as typed input, so that a
    // symbol outside the list works as well.
    m_SymbolBox.SetCurSel(-1);
    m_SymbolBox.SetWindowText(request->Text);
    OnSymbolChange();
    // OnSymbolChange may have just written a price, so the field has to be cleared after that
    // call. The first request, with no previous symbol, and a repeat of the same symbol keep the
    // price.
    if (!previous.IsEmpty() && previous != m_strSymbol) SetDlgItemText(IDC_PC_PRICE, "");
    StartCalculation();
}

LRESULT CToolProfitCalculator::OnPortfolioNotice(WPARAM, LPARAM)
{
    // A hidden or never shown tool skips the work, because ShowTool refills the box and the fields
    // when the tool next appears.
    if (m_nLastShow == SW_HIDE || m_nLastShow < 0) return 0;
    m_bResultsValid = 0;
    RefillSymbolBox(&m_SymbolBox);
    OnSymbolChange();
    return 0;
}

// Returns 1 if Enter started the calculation path, and 0 if the key was not handled: the tool is
// not shown, another key was pressed or there is no symbol.
LRESULT CToolProfitCalculator::OnSymbolKey(WPARAM wParam, LPARAM)
{
    if (m_nLastShow != SW_SHOW || wParam != VK_RETURN) return 0;
    OnSymbolChange();
    if (m_strSymbol.IsEmpty()) return 0;
    StartCalculation();
    return 1;
}

LRESULT CToolProfitCalculator::OnPrepareMenu(WPARAM wParam, LPARAM lParam)
{
    CString text;
    m_SymbolBox.GetWindowText(text);
    text.Trim();
    // Text typed into the box may not have been adopted yet. It is taken over before the menu is
    // built, so that the menu's commands refer to the symbol the user sees.
    if ((!m_pSelectedInvestment && m_strSymbol.IsEmpty()) || text.CompareNoCase(m_strSymbol) != 0)
        OnSymbolChange();
    const LRESULT result = CToolsBase::OnPreparePopupMenu(wParam, lParam);
    auto* popup = reinterpret_cast<CMenuExt*>(wParam);
    // The alert command is removed after the base has prepared the menu. Its condition is the one
    // RestoreButtons applies to the alerts button: an investment and valid results.
    if (popup && !(m_pSelectedInvestment && m_bResultsValid))
        ::DeleteMenu(popup->GetSafeHmenu(), ID_TOOL_AUTO_SET_ALERTS, MF_BYCOMMAND);
    return result;
}

BOOL CToolProfitCalculator::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (IsBusy()) {
        ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
        // Returning TRUE ends the cursor handling here; passing the message on could replace the
        // wait cursor.
        return TRUE;
    }
    return CToolsBase::OnSetCursor(pWnd, nHitTest, message);
}

// ---- the calculation ---------------------------------------------------------------------------------

void CToolProfitCalculator::OnUpdate()
{
    StartCalculation();
}

void CToolProfitCalculator::StartCalculation()
{
    int idle = 0;
    // The exchange from 0 to 1 tests and claims the flag in one step, so two requests cannot both
    // start a worker. A request made during a calculation is dropped, not queued.
    if (!m_bBusy.compare_exchange_strong(idle, 1)) return;
    // The symbol box is locked because the worker reads it, and writes to it, while the window
    // keeps responding.
    EnableChild(m_SymbolBox, FALSE);
    EnableChild(m_UpdateButton, FALSE);
    EnableChild(m_MakeDefaultButton, m_bResultsValid ? TRUE : FALSE);
    EnableChild(m_SetAlertsButton, FALSE);
    m_bOnline = IsComputerOnline() ? 1 : 0;
    // Without a thread nobody else would clear the busy flag: later requests would be refused and
    // OnDestroy would wait forever. Both the buttons and the flag are therefore put back here.
    if (!BeginThreadWithAffinity(&CToolProfitCalculator::CalculationThread, this)) {
        RestoreButtons();
        m_bBusy = 0;
    }
}

UINT CToolProfitCalculator::CalculationThread(LPVOID param)
{
    InstallExceptionTranslator("ZEVATools.dll (Profit/Loss Calculator)");
    auto* tool = static_cast<CToolProfitCalculator*>(param);
    try {
        tool->Calculate();
    } catch (...) {
        // A failed calculation leaves the results as they were.
    }
    // Reached after success, an early return and a caught exception alike, so the controls
    // disabled by StartCalculation come back. It touches the window and must stay ahead of
    // clearing the flag.
    tool->RestoreButtons();
    // The last touch of the tool: a destroy waiting on it may go on from here.
    tool->m_bBusy = 0;
    return 0;
}

// Fills m_Quote, or tells the user why it could not. There is no result to check: the calculation
// goes on with whatever the quote holds, which may be the empty one set by Calculate. The index is
// that of the investment, or -1 for a symbol outside the box.
void CToolProfitCalculator::TakeQuote(int index)
{
    const CString before = m_strSymbol;
    if (GetQuote()) {
        // Fetching the quote can change m_strSymbol; the box is then brought into line with it.
        if (m_strSymbol != before) PutSymbolIntoBox(&m_SymbolBox);
        return;
    }
    if (m_bOnline) {
        ShowBox(kQuoteFailedOnline, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CZEVAPortfolioInvestment* investment = index >= 0 ? GetInvestment(index) : nullptr;
    // Offline, the investment's stored quote stands in for a fresh one. A last price of zero means
    // there is nothing useful stored.
    if (investment && investment->LastPrice != 0) {
        m_Quote = investment->CurrentQuote;
        ShowBox(kQuoteOfflineStored, MB_OK | MB_ICONINFORMATION | QXMB_DONTSHOWAGAIN);
    } else {
        ShowBox(kQuoteOfflineNone, MB_OK | MB_ICONINFORMATION | QXMB_DONTSHOWAGAIN);
    }
}

// The worker's sequence: symbol, quote, fields, results. It ends early on an empty symbol or
// unusable input and then leaves the list and the valid flag as they were.
void CToolProfitCalculator::Calculate()
{
    int selected = m_SymbolBox.GetCurSel();
    CString symbol;
    if (selected >= 0)
        m_SymbolBox.GetLBText(selected, symbol);
    else
        m_SymbolBox.GetWindowText(symbol);
    symbol.Trim();
    symbol.MakeUpper();
    if (symbol.IsEmpty()) {
        ShowBox(kNoSymbol, MB_OK | MB_ICONEXCLAMATION);
        m_SymbolBox.SetFocus();
        return;
    }
    if (selected < 0) {
        m_SymbolBox.SetWindowText(symbol);
        selected = m_SymbolBox.FindString(-1, symbol);
    }
    // The item data of the box carries the investment's index, which can differ from the row in
    // the box.
    const int index = selected >= 0 ? static_cast<int>(m_SymbolBox.GetItemData(selected)) : -1;
    m_strSymbol = symbol;
    // The quote of the previous symbol must go first; otherwise a failed fetch would calculate
    // with another security's price.
    m_Quote = TFinancialQuote();
    TakeQuote(index);

    // The callback supplies a share count for a price from the program manager, or 0 when there is
    // none, so that the calculation itself needs no access to the tool.
    const TProfitReading reading = ReadProfitFields(
        ReadFields(), m_Quote.Last,
        [this](double price) {
            return GetProgMngr() ? GetProgMngr()->CalcTradeShares(static_cast<float>(price)) : 0;
        },
        PriceFormat());
    // The fields are written back even if the reading failed, before the message appears and the
    // focus moves to the field concerned.
    WriteFields(reading.Fields);
    if (!reading.Ok) {
        if (reading.Message) {
            ShowBox(reading.Message, MB_OK | MB_ICONEXCLAMATION);
            if (CWnd* field = GetDlgItem(reading.FocusField)) field->SetFocus();
        }
        return;
    }
    m_bQuotePresent = m_Quote.Last != 0 ? 1 : 0;
    // The list keeps its cells beside its window: they change on the thread that paints them.
    QxRunOnWindowThread(m_hWnd, [&] {
        FillResults(reading);
        return LRESULT{0};
    });
}

// Chooses how prices are formatted. The selected investment's format comes first, if the program
// is set to use data feed formats; next comes the format delivered with the quote. Otherwise just
// the symbol is passed on.
TProfitPriceFormat CToolProfitCalculator::PriceFormat() const
{
    TProfitPriceFormat format;
    format.Symbol = m_strSymbol;
    const CZEVAProgMngr* progMngr = GetProgMngr();
    if (m_pSelectedInvestment && progMngr && progMngr->m_bUseDataFeedPriceFormat == 1) {
        format.HasCode = 1;
        format.Code = m_pSelectedInvestment->FractionMode;
        format.Decimals = m_pSelectedInvestment->PriceDecimals;
    } else if (m_Quote.QuoteSource == kQuoteWithPriceFormat) {
        format.HasCode = 1;
        format.Code = m_Quote.PriceFormat.FractionMode;
        format.Decimals = m_Quote.PriceFormat.Decimals;
    }
    return format;
}

TProfitFields CToolProfitCalculator::ReadFields()
{
    TProfitFields f;
    f.Shares = FieldText(IDC_PC_SHARES);
    f.Price = FieldText(IDC_PC_PRICE);
    f.Commission = FieldText(IDC_PC_COMMISSION);
    f.Total = FieldText(IDC_PC_TOTAL);
    f.BaseCommission = FieldText(IDC_PC_BASE);
    f.Target = FieldText(IDC_PC_TARGET);
    f.Loss = FieldText(IDC_PC_LOSS);
    // GetCurSel returns -1 when nothing is selected; this makes it 0, the first unit, so the
    // calculation gets a usable index.
    f.TargetUnit = std::max(m_TargetUnit.GetCurSel(), 0);
    f.LossUnit = std::max(m_LossUnit.GetCurSel(), 0);
    f.PercentOfSale = IsControlOn(m_PercentOfSale, DISPID_QXCHECK_Check);
    f.Short = IsControlOn(m_ShortRadio, DISPID_QXRADIO_Check);
    f.Computed = m_nComputed;
    return f;
}

void CToolProfitCalculator::WriteFields(const TProfitFields& f)
{
    // The table holds references to the strings in f, so it must not outlive this call.
    const struct {
        UINT id;
        const CString& text;
    } fields[] = {{IDC_PC_SHARES, f.Shares}, {IDC_PC_PRICE, f.Price},   {IDC_PC_COMMISSION, f.Commission},
                  {IDC_PC_TOTAL, f.Total},   {IDC_PC_TARGET, f.Target}, {IDC_PC_LOSS, f.Loss}};
    // Unchanged texts are skipped, since setting a text moves the caret and raises a change
    // notification, which for target and loss disables the default button.
    for (const auto& field : fields)
        if (FieldText(field.id) != field.text) SetDlgItemText(static_cast<int>(field.id), field.text);
    m_TargetUnit.SetCurSel(f.TargetUnit);
    m_LossUnit.SetCurSel(f.LossUnit);
}

void CToolProfitCalculator::FillResults(const TProfitReading& reading)
{
    TProfitQuote quote;
    quote.Present = m_bQuotePresent;
    quote.Last = m_Quote.Last;
    quote.Extended = m_Quote.FundamentalsFlag != 0 ? 1 : 0;
    quote.High52 = m_Quote.Week52High;
    quote.Low52 = m_Quote.Week52Low;
    const TProfitResults results = BuildProfitResults(reading, quote, PriceFormat());
    // The trade and both prices are kept in members because OnAutoSetAlerts uses them long after
    // the reading is gone. Later edits in the fields do not alter them until the next calculation.
    m_Trade = reading.Trade;
    m_fTargetFraction = reading.TargetFraction;
    m_fLossFraction = reading.LossFraction;
    m_fExitPrice = results.ExitPrice;
    m_fStopPrice = results.StopPrice;
    std::copy(std::begin(results.RowOfKey), std::end(results.RowOfKey), std::begin(m_RowOfKey));

    m_Results.DeleteAllItems();
    int row = 0;
    for (const TProfitRow& r : results.Rows) {
        const COLORREF back = GetRowColor(row);
        m_Results.InsertItemWithColors(row, kProfitLabels[r.Key], RGB(0, 0, 0), back);
        const struct {
            int column;
            const TProfitCell& cell;
        } cells[] = {{1, r.Dollar}, {2, r.Perc}};
        for (const auto& c : cells) {
            m_Results.SetItemTextWithColors(row, c.column, c.cell.Text, c.cell.Color, back);
            // Black is the plain text color; a cell in any other color is also set in bold.
            if (c.cell.Color != RGB(0, 0, 0)) m_Results.SetCellBold(row, c.column, TRUE);
        }
        ++row;
    }
    // RestoreButtons reads this flag, so it has to be set first for the default and alert buttons
    // to be enabled.
    m_bResultsValid = 1;
    RestoreButtons();
    m_Results.Invalidate();
}

// ---- alerts and defaults ------------------------------------------------------------------------------

void CToolProfitCalculator::OnSetAlerts()
{
    OnAutoSetAlerts();
    // Prevents a second click from adding the same two alerts again; the button returns when
    // RestoreButtons next runs.
    EnableChild(m_SetAlertsButton, FALSE);
}

void CToolProfitCalculator::OnAutoSetAlerts()
{
    if (!m_pSelectedInvestment) return;
    const float exit = RoundToDecimals(m_fExitPrice, 2);
    const float stop = RoundToDecimals(m_fStopPrice, 2);
    const bool isShort = m_Trade.Short != 0;
    // The two directions swap with the side of the trade. A long position bought at 25 with exit
    // 27.50 and stop 23.75 gets an alert above 27.50 and one below 23.75; for a short position the
    // exit lies below and the stop above.
    AddPriceAlert(m_nInvestment, kAlertLastPrice, isShort ? kAlertBelow : kAlertAbove, 0, exit);
    AddPriceAlert(m_nInvestment, kAlertLastPrice, isShort ? kAlertAbove : kAlertBelow, 0, stop);
    CQXMessageBox::ShowResourceMessage(IDS_ALERTS_SET, kProfitCaption, CString(), static_cast<UINT>(-1),
                                       kMessageCountdown);
}

void CToolProfitCalculator::OnMakeDefault()
{
    // Converts field text to the stored hundredths: "12.50" becomes 1250 and an empty field 0.
    // Other characters are removed first because atof stops at the first one that cannot belong to
    // a number.
    const auto hundredths = [this](UINT id) {
        const CString text = FieldText(id);
        if (text.IsEmpty()) return 0;
        CString numeric = text;
        KeepNumericChars(numeric);
        return static_cast<int>(std::atof(numeric.GetString()) * 100);
    };
    // The order has to match kDefaults, whose names are paired with these values by index.
    const int values[] = {std::max(m_TargetUnit.GetCurSel(), 0), std::max(m_LossUnit.GetCurSel(), 0),
                          hundredths(IDC_PC_TARGET), hundredths(IDC_PC_LOSS), hundredths(IDC_PC_COMMISSION)};
    for (size_t i = 0; i < std::size(kDefaults); ++i)
        WriteToolSetting(kProfitCalcSection, kDefaults[i].name, values[i]);
}

void CToolProfitCalculator::OnDestroy()
{
    // A slow quote can outlive the tool: the worker ends before the controls it uses go.
    m_bDestroying = 1;
    // The worker's calls on the controls are messages sent to this thread, so a plain wait would
    // block both sides for good. This wait keeps serving them and has no time limit; the base
    // tears the window down afterwards.
    if (IsBusy()) WaitServingSentMessages([this] { return !IsBusy(); }, kJoinStepMs, INFINITE);
    CToolsBase::OnDestroy();
}
