/*
 * Turns a chosen symbol and a few inputs into a stop price and an exit price. Selecting a symbol
 * resets the state flags, fills the edits from the position and enters Recalculate, the common
 * path that slider, radio, edit and portfolio events also take. There LoadStatistics reads the
 * price history and caches two spread figures, then Calculate passes them with the inputs to
 * CalcExits and shows the outcome. The flags m_bStatsLoaded, m_bResultsValid and m_bTooFewMonths
 * decide what may be reused. OnSetAlerts later uses the two prices that the last calculation
 * stored.
 */
#include "servers/zevatools/tools/ToolCalcExits.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/analysis/MathHelpers.h"
#include "foundation/analysis/SeriesStats.h"
#include "foundation/base/NumberFormat.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "interfaces/_DQXButton.h"
#include "interfaces/_DQXCheck.h"
#include "interfaces/_DQXRadio.h"
#include "interfaces/_DQXSlider.h"
#include "platform/core/WinMessages.h"
#include "portfolio/PortfolioInvestment.h"
#include "servers/zevatools/ZEVAToolsResource.h"
#include "servers/zevatools/numeric/MonthlyStats.h"
#include "uilib/QXMessageBox.h"

namespace {

constexpr int kCalcExitsKind = 8;
// Size of both monthly buffers in LoadStatistics and the limit given to CalcMonthlyChanges.
constexpr int kExitsMonths = 100;
constexpr const char* kRiskValue = "RiskPercent";
constexpr const char* kRewardValue = "RewardPercent";
constexpr const char* kExitsCaption = "ZEVA Tools";
constexpr const char* kExitsNoEntries = "Error in file or no data entries";
constexpr const char* kDefaultCommission = "10.99";
// Last resort of DefaultShares, used when neither the position nor the program manager gives a
// count.
constexpr double kDefaultShares = 250;
constexpr int kMessageCountdown = 300;
constexpr COLORREF kDangerLow = RGB(200, 255, 110);
constexpr COLORREF kDangerHigh = RGB(255, 0, 0);
// Same number as the ID_PROGRESS_SHOWNONE row of kDangerDisplayCommands; keep the two in step.
constexpr int kDisplayNone = 2;
constexpr int kAlertAbove = 1;
constexpr int kAlertBelow = 3;
constexpr int kOpenTrades = 1;

const struct {
    const char* heading;
    int width;
} kExitsColumns[] = {{"Variable ", 87}, {"Dollar ", 69}, {"Percent ", 59}};

// DoDataExchange binds entry i to m_Statics[i]. There are 13 entries and m_Statics has 13
// elements, so a new label needs both enlarged.
constexpr UINT kExitsStaticIds[] = {
    IDC_CE_RISK_REWARD_LABEL, IDC_CE_RISK_SLIDER_LABEL, IDC_CE_REWARD_SLIDER_LABEL, IDC_CE_RISK_LABEL,
    IDC_CE_REWARD_LABEL,      IDC_CE_PERIOD_LABEL,      IDC_CE_PARAMETERS_LABEL,    IDC_CE_SHARES_LABEL,
    IDC_CE_PRICE_LABEL,       IDC_CE_COMMISSION_LABEL,  IDC_CE_SYMBOL_LABEL,        IDC_CE_RESULTS_LABEL,
    IDC_CE_DANGER_LABEL,
};

// Maps the bar's menu commands to display types. The message map routes the whole range from
// SHOWNONE to SHOWTEXT to OnDisplayCommand, where an id without a row here changes nothing.
const struct {
    UINT id;
    int type;
} kDangerDisplayCommands[] = {
    {ID_PROGRESS_SHOWNONE, 2},
    {ID_PROGRESS_SHOWPERCENT, 0},
    {ID_PROGRESS_SHOWTEXT, 1},
};

} // namespace

BEGIN_MESSAGE_MAP(CToolCalcExits, CToolsBase)
ON_CONTROL(CBN_SELCHANGE, IDC_TOOL_SYMBOL_BOX, &CToolCalcExits::OnSymbolSelChange)
ON_CONTROL(EN_KILLFOCUS, IDC_CE_RISK_EDIT, &CToolCalcExits::OnRiskEditLeft)
ON_CONTROL(EN_KILLFOCUS, IDC_CE_REWARD_EDIT, &CToolCalcExits::OnRewardEditLeft)
ON_CONTROL(EN_KILLFOCUS, IDC_CE_SHARES, &CToolCalcExits::OnInputEditLeft)
ON_CONTROL(EN_KILLFOCUS, IDC_CE_PRICE, &CToolCalcExits::OnInputEditLeft)
ON_CONTROL(EN_KILLFOCUS, IDC_CE_COMMISSION, &CToolCalcExits::OnInputEditLeft)
ON_COMMAND_RANGE(ID_PROGRESS_SHOWNONE, ID_PROGRESS_SHOWTEXT, &CToolCalcExits::OnDisplayCommand)
ON_MESSAGE(UM_PROGRESSMENU, &CToolCalcExits::OnProgressMenu)
ON_MESSAGE(UM_PORTFOLIOCHANGED, &CToolCalcExits::OnPortfolioNotice)
ON_MESSAGE(UM_TRAINPORTFOLIO, &CToolCalcExits::OnPortfolioNotice)
ON_MESSAGE(UM_PORTFOLIOOPENED, &CToolCalcExits::OnPortfolioNotice)
ON_MESSAGE(UM_PREPAREPOPUPMENU, &CToolCalcExits::OnPrepareMenu)
ON_WM_SYSCOLORCHANGE()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CToolCalcExits, CToolsBase)
ON_EVENT(CToolCalcExits, IDC_CE_RISK_SLIDER, DISPID_QXSLIDEREVENTS_Position, OnRiskSlider, VTS_I4)
ON_EVENT(CToolCalcExits, IDC_CE_REWARD_SLIDER, DISPID_QXSLIDEREVENTS_Position, OnRewardSlider, VTS_I4)
ON_EVENT(CToolCalcExits, IDC_CE_UPDATE, DISPID_CLICK, OnUpdate, VTS_NONE)
ON_EVENT(CToolCalcExits, IDC_CE_LONG, DISPID_CLICK, OnLong, VTS_NONE)
ON_EVENT(CToolCalcExits, IDC_CE_SHORT, DISPID_CLICK, OnShort, VTS_NONE)
ON_EVENT(CToolCalcExits, IDC_CE_DAILY, DISPID_CLICK, OnDaily, VTS_NONE)
ON_EVENT(CToolCalcExits, IDC_CE_MONTHLY, DISPID_CLICK, OnMonthly, VTS_NONE)
ON_EVENT(CToolCalcExits, IDC_CE_LOCK, DISPID_CLICK, OnLockSliders, VTS_NONE)
ON_EVENT(CToolCalcExits, IDC_CE_SET_ALERTS, DISPID_CLICK, OnSetAlerts, VTS_NONE)
END_EVENTSINK_MAP()

CToolCalcExits::CToolCalcExits()
    : CToolsBase(IDD_TOOL_CALC_EXITS, kCalcExitsKind, nullptr), m_DangerBar(kDangerBarId, 0, this)
{
    m_nContextMenuId = IDR_TOOLS_POPUP;
}

CToolCalcExits::~CToolCalcExits() = default;

void CToolCalcExits::DoDataExchange(CDataExchange* pDX)
{
    CToolsBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CE_RESULTS, m_Results);
    DDX_Control(pDX, IDC_CE_DANGER, m_DangerBar);
    DDX_Control(pDX, IDC_TOOL_SYMBOL_BOX, m_SymbolBox);
    DDX_Control(pDX, IDC_CE_GROUP, m_Group);
    DDX_Control(pDX, IDC_CE_LOCK, m_LockCheck);
    DDX_Control(pDX, IDC_CE_RISK_SLIDER, m_RiskSlider);
    DDX_Control(pDX, IDC_CE_REWARD_SLIDER, m_RewardSlider);
    DDX_Control(pDX, IDC_CE_DAILY, m_DailyRadio);
    DDX_Control(pDX, IDC_CE_MONTHLY, m_MonthlyRadio);
    DDX_Control(pDX, IDC_CE_LONG, m_LongRadio);
    DDX_Control(pDX, IDC_CE_SHORT, m_ShortRadio);
    DDX_Control(pDX, IDC_CE_UPDATE, m_UpdateButton);
    DDX_Control(pDX, IDC_CE_SET_ALERTS, m_SetAlertsButton);
    for (size_t i = 0; i < std::size(kExitsStaticIds); ++i)
        DDX_Control(pDX, static_cast<int>(kExitsStaticIds[i]), m_Statics[i]);
}

// Builds the panel once; a second call returns 1 at once and leaves clientRect untouched. A base
// class result other than 1 is handed back as it is. m_bCreated is set last, so slider events and
// edits losing focus during the setup are ignored by their handlers.
int CToolCalcExits::Create(CWnd* parent, CWnd* viewCtrl, CPortfolio* portfolio, CZEVAProgMngr* progMngr,
                           CCOMContainer* container, RECT* clientRect)
{
    if (m_bCreated == 1) return 1;
    // A local rectangle is used because GetSizeToView needs it at the end even when the caller
    // passes no clientRect.
    CRect client;
    const int made = CToolsBase::Create(parent, viewCtrl, portfolio, progMngr, container, &client);
    if (made != 1) return made;
    if (clientRect) *clientRect = client;
    m_Groups.push_back(&m_Group);
    m_ChecksOnFace.push_back(&m_LockCheck);
    for (CQXSliderCtrl* slider : {&m_RiskSlider, &m_RewardSlider})
        m_SlidersOnFace.push_back(slider);
    for (CQXRadioCtrl* radio : {&m_DailyRadio, &m_MonthlyRadio, &m_LongRadio, &m_ShortRadio})
        m_RadiosOnFace.push_back(radio);
    for (CQXButtonCtrl* button : {&m_UpdateButton, &m_SetAlertsButton})
        m_Buttons1.push_back(button);
    for (CQXStaticCtrl& label : m_Statics)
        m_StaticsOnFace.push_back(&label);
    m_RowColoredLists.push_back(&m_Results);
    ApplyColorScheme();

    int column = 0;
    for (const auto& c : kExitsColumns)
        m_Results.InsertColumn(column++, c.heading, LVCFMT_RIGHT, c.width);
    for (int row = 0; row < kExitsRows; ++row)
        m_Results.InsertItemWithColors(row, kExitsLabels[row], RGB(0, 0, 0), GetRowColor(row));
    // These two choices match the starting state of the members: m_bDailyBasis is 1, and Calculate
    // takes a position as long while the Short radio is off.
    SetControlOn(m_DailyRadio, DISPID_QXRADIO_Check, TRUE);
    SetControlOn(m_LongRadio, DISPID_QXRADIO_Check, TRUE);

    static const BYTE kTwoLongs[] = VTS_I4 VTS_I4;
    const struct {
        CQXSliderCtrl* slider;
        LONG low, high;
    } ranges[] = {{&m_RiskSlider, kMinRisk, kMaxRisk}, {&m_RewardSlider, kMinReward, kMaxReward}};
    for (const auto& r : ranges) {
        r.slider->SetProperty(DISPID_QXSLIDER_FormatString, VT_BSTR, "%0.0f%%");
        r.slider->InvokeHelper(DISPID_QXSLIDER_SetRange, DISPATCH_METHOD, VT_EMPTY, nullptr, kTwoLongs, r.low,
                               r.high);
    }
    // A stored percentage may lie outside the slider's range, so it is clamped before use: a
    // stored risk of 3 starts as 5, a stored reward of 0 as 1.
    m_nRiskPercent = std::clamp(ReadToolSetting(kCalcExitsSection, kRiskValue, 50), kMinRisk, kMaxRisk);
    m_nRewardPercent =
        std::clamp(ReadToolSetting(kCalcExitsSection, kRewardValue, 25), kMinReward, kMaxReward);
    SetSlider(m_RiskSlider, m_nRiskPercent);
    SetSlider(m_RewardSlider, m_nRewardPercent);
    // The longest text these edits need is "100%", which is why they are limited to four
    // characters just below.
    SetEditPercent(IDC_CE_RISK_EDIT, m_nRiskPercent);
    SetEditPercent(IDC_CE_REWARD_EDIT, m_nRewardPercent);
    ::SendDlgItemMessage(m_hWnd, IDC_CE_RISK_EDIT, EM_LIMITTEXT, 4, 0);
    ::SendDlgItemMessage(m_hWnd, IDC_CE_REWARD_EDIT, EM_LIMITTEXT, 4, 0);

    m_DangerBar.SetBarColors(kDangerLow, kDangerHigh);
    m_DangerBar.SetRange(0, 100);
    m_DangerBar.SetDisplayType(kDisplayNone, FALSE);
    // Both buttons stay off until a symbol is selected; the alerts button also waits for valid
    // results.
    EnableChild(m_UpdateButton, FALSE);
    EnableChild(m_SetAlertsButton, FALSE);

    const CSize grow = GetSizeToView(client);
    if (grow.cx || grow.cy) CToolsBase::ResizeTool(grow.cx, grow.cy, FALSE);
    m_bCreated = 1;
    return 1;
}

// On the first show the portfolio is read afresh through OnPortfolioNotice. That call clears the
// flags and takes the symbol again, so both are saved beforehand. When the same symbol comes back
// and had valid results, its flags are set again and Update is enabled.
BOOL CToolCalcExits::ShowTool(int nCmdShow)
{
    if (IsFirstShow(nCmdShow, kHelpContext)) {
        const int wasValid = m_bResultsValid;
        const CString symbol = m_strSymbol;
        OnPortfolioNotice(0, 0);
        if (wasValid && !symbol.IsEmpty() && symbol == m_strSymbol) {
            m_bResultsValid = 1;
            m_bStatsLoaded = 1;
            EnableChild(m_UpdateButton, TRUE);
        }
        UpdateSetAlerts();
    }
    return CToolsBase::ShowTool(nCmdShow);
}

// ---- controls -------------------------------------------------------------------------------------

void CToolCalcExits::SetSlider(CQXSliderCtrl& slider, int value)
{
    if (slider.GetSafeHwnd()) slider.SetProperty(DISPID_QXSLIDER_Pos, VT_I4, value);
}

// Alerts need an investment to belong to and computed prices, so the button is on when both exist.
void CToolCalcExits::UpdateSetAlerts()
{
    EnableChild(m_SetAlertsButton, m_pSelectedInvestment && m_bResultsValid ? TRUE : FALSE);
}

void CToolCalcExits::SetEditText(UINT id, const char* format, double value)
{
    CString text;
    text.Format(format, value);
    SetDlgItemText(static_cast<int>(id), text);
}

void CToolCalcExits::SetEditPercent(UINT id, int value)
{
    CString text;
    text.Format("%i%%", value);
    SetDlgItemText(static_cast<int>(id), text);
}

// The trailing blank is for list cells, whose columns are right-aligned; it keeps the digits off
// the cell's edge. Text for the price edit goes without it.
CString CToolCalcExits::FormatPrice(double value, BOOL trailingBlank) const
{
    return FormatInvestmentPrice(value, trailingBlank ? "%0.4f " : "%0.4f");
}

// m_bShowingMessage is shared with ShowResourceBox. While one message is up, a request for another
// through either method is dropped, not queued, so a recalculation that fails in the meantime adds
// no second box.
void CToolCalcExits::ShowBox(const CString& text)
{
    if (m_bShowingMessage) return;
    m_bShowingMessage = 1;
    CQXMessageBox::ShowMessage(text, kExitsCaption, CString(), MB_OK | MB_ICONEXCLAMATION, 0);
    m_bShowingMessage = 0;
}

void CToolCalcExits::ShowResourceBox(UINT id)
{
    if (m_bShowingMessage) return;
    m_bShowingMessage = 1;
    CQXMessageBox::ShowResourceMessage(id, kExitsCaption, CString(), static_cast<UINT>(-1),
                                       kMessageCountdown);
    m_bShowingMessage = 0;
}

// ---- investment ----------------------------------------------------------------------------------

void CToolCalcExits::OnSymbolSelChange()
{
    SelectInvestment();
}

// Takes the symbol from the box and does the full reset when it differs from the previous one. For
// an unchanged symbol the results stay and Update is enabled, which lets the user recalculate by
// hand.
void CToolCalcExits::SelectInvestment()
{
    const CString previous = m_strSymbol;
    SelectSymbolFromBox(&m_SymbolBox, 1);
    if (m_strSymbol != previous) {
        // The old figures go first, so that they do not stand beside the new symbol if its data
        // cannot be loaded.
        ClearResults();
        m_bStatsLoaded = m_bResultsValid = m_bTooFewMonths = 0;
        EnableChild(m_UpdateButton, m_pSelectedInvestment ? TRUE : FALSE);
        if (m_pSelectedInvestment) {
            // Path and price must be set before Recalculate: it returns at once on an empty path,
            // and LoadStatistics replaces the current price only when it is 0.
            m_strPath = m_pSelectedInvestment->GetDataLocation();
            m_dCurrentPrice = m_pSelectedInvestment->LastPrice;
            FillInputs();
            Recalculate();
        }
    } else if (!m_strSymbol.IsEmpty()) {
        EnableChild(m_UpdateButton, TRUE);
    }
    UpdateSetAlerts();
}

// Tries three sources in turn: cost per share of the open trades, the investment's last price,
// then a fresh quote. With a cost basis of 5000 and 200 shares held the result is 25. If all of
// them fail the result is 0, which callers must expect.
double CToolCalcExits::DefaultAvgPrice()
{
    double price = 0;
    if (m_pSelectedInvestment) {
        TTransactionsGroup& trades = m_pSelectedInvestment->Transactions;
        const double held = std::fabs(trades.GetSharesHeld());
        // The test for 0 keeps a closed position from dividing by zero; price then stays 0 and the
        // last price is tried.
        if (held != 0) price = trades.GetCostBasis(kOpenTrades) / held;
        if (price == 0) price = m_pSelectedInvestment->LastPrice;
    }
    if (price == 0 && !m_strSymbol.IsEmpty()) {
        const CString before = m_strSymbol;
        if (GetQuote()) price = m_Quote.Last;
        // The symbol can be different after GetQuote, in which case the box is brought into line
        // with it.
        if (m_strSymbol != before) PutSymbolIntoBox(&m_SymbolBox);
    }
    return price;
}

// Returns the size of the position without its sign and reports the sign through isShort. Held
// shares of -300 give 300 with isShort 1. With no position the program manager proposes a count
// from the price, and if that is also 0 the result is 250 with isShort 0.
double CToolCalcExits::DefaultShares(double price, int* isShort)
{
    double shares = m_pSelectedInvestment ? m_pSelectedInvestment->Transactions.GetSharesHeld() : 0;
    if (shares == 0 && GetProgMngr()) shares = GetProgMngr()->CalcTradeShares(static_cast<float>(price));
    *isShort = shares < 0 ? 1 : 0;
    // The sign is dropped only after isShort has been set from it.
    shares = std::fabs(shares);
    return shares == 0 ? kDefaultShares : shares;
}

void CToolCalcExits::FillInputs()
{
    // The price comes first because DefaultShares needs it to propose a trade size.
    m_dAvgPrice = DefaultAvgPrice();
    SetEditText(IDC_CE_PRICE, "%0.2f", m_dAvgPrice);
    int isShort = 0;
    // The direction found with the share count sets the Long and Short radios, so a held short
    // position is shown and calculated as one.
    m_dShares = DefaultShares(m_dAvgPrice, &isShort);
    SetControlOn(m_ShortRadio, DISPID_QXRADIO_Check, isShort);
    SetControlOn(m_LongRadio, DISPID_QXRADIO_Check, !isShort);
    SetEditText(IDC_CE_SHARES, "%0.0f", m_dShares);
    // Commissions already paid on the open trades are preferred; a total of 0 is replaced by the
    // default text. Calculate later reads the amount back from the edit, so m_dCommission is not
    // set here.
    const double commission =
        m_pSelectedInvestment ? m_pSelectedInvestment->Transactions.GetTotalCommissions(kOpenTrades) : 0;
    if (commission == 0)
        SetDlgItemText(IDC_CE_COMMISSION, kDefaultCommission);
    else
        SetEditText(IDC_CE_COMMISSION, "%0.2f", commission);
}

// Empties the two value columns and the bar; column 0 keeps the row labels written by Create.
void CToolCalcExits::ClearResults()
{
    if (!m_Results.GetSafeHwnd()) return;
    for (int row = 0; row < kExitsRows; ++row)
        for (int column = 1; column < 3; ++column)
            m_Results.SetItemText(row, column, "");
    m_DangerBar.SetPos(0);
}

// ---- calculation ---------------------------------------------------------------------------------

void CToolCalcExits::Recalculate()
{
    // After too few months were found, nothing more is tried until the symbol or the portfolio
    // changes, so the same message does not return with each edit. The order of the calls matters:
    // Calculate uses the deviation and volatility that LoadStatistics leaves in the members.
    if (m_bTooFewMonths || m_strPath.IsEmpty() || m_strSymbol.IsEmpty()) return;
    if (!LoadStatistics() || !Calculate()) return;
    m_bResultsValid = 1;
    if (m_pSelectedInvestment) EnableChild(m_SetAlertsButton, TRUE);
}

// Returns 1 when the statistics are ready, at once if they are cached. A failure leaves
// m_bStatsLoaded at 0, so the next Recalculate loads again, except after too few months.
int CToolCalcExits::LoadStatistics()
{
    if (m_bStatsLoaded) return 1;
    CToolWaitCursor wait;
    CString failure;
    if (!LoadToolData(m_strPath, kLoadEntries, &failure)) {
        if (!failure.IsEmpty()) ShowBox(failure);
        return 0;
    }
    // Intraday data brings up a message but does not end the work; the statistics are still made
    // from it.
    if (IsLoadedDataIntraday()) ShowResourceBox(IDS_EXITS_INTRADAY);
    int count = 0;
    const double* closes = GetLoadedCloses(&count);
    // At least one close is required, since the last one is read at index count - 1.
    if (!closes || count < 1) {
        ShowBox(kExitsNoEntries);
        return 0;
    }
    const double lastClose = closes[count - 1];
    // The investment's own last price has priority; the last close stands in when that price is 0.
    if (m_dCurrentPrice == 0) m_dCurrentPrice = lastClose;
    m_Results.SetItemText(kExitsCurrentPrice, 1, FormatPrice(m_dCurrentPrice, TRUE));

    // The monthly changes feed the mean absolute deviation, the monthly returns the volatility.
    // The number of months found by the first call becomes the limit of the second.
    std::vector<double> changes(kExitsMonths), returns(kExitsMonths);
    int months = 0, fractions = 0;
    const LONGLONG* times = GetLoadedTimes();
    CalcMonthlyChanges(closes, times, count, changes.data(), kExitsMonths, &months);
    CalcMonthlyReturns(closes, times, count, returns.data(), months, &fractions);
    // With 9 months the work stops here, with 10 it goes on. The flag is set before the message
    // appears, so a Recalculate that arrives while the box is open returns immediately.
    if (months < kFewestMonths) {
        m_bTooFewMonths = 1;
        ClearResults();
        ShowResourceBox(IDS_EXITS_TOO_FEW_MONTHS);
        return 0;
    }
    CalcMeanAbsDeviation(changes.data(), months, &m_dAbsDeviation);
    // The root of the mean squared deviation is the standard deviation of the returns. Multiplying
    // by the last close turns it into a price amount: a sigma of 0.05 and a close of 40 give 4 *
    // 0.05 * 40 = 8.
    const double sigma = std::sqrt(CalcMeanSquaredDeviation(returns.data(), fractions));
    m_dVolatility = 4 * sigma * lastClose;
    m_bStatsLoaded = 1;
    return 1;
}

// Reads the edits, repairs unusable values, runs CalcExits and writes the outcome to the list, the
// edits and the bar. It relies on LoadStatistics having succeeded for the current symbol.
int CToolCalcExits::Calculate()
{
    ++m_nCalculations;
    const int isShort = IsControlOn(m_ShortRadio, DISPID_QXRADIO_Check);
    ReadEditDouble(GetDlgItem(IDC_CE_COMMISSION), &m_dCommission, 0, 99999);
    ReadEditDouble(GetDlgItem(IDC_CE_PRICE), &m_dAvgPrice, 0, 999999);
    ReadEditDouble(GetDlgItem(IDC_CE_SHARES), &m_dShares, -9999999, 9999999);
    // For a short the direction is carried by the radio, so the count is made positive: -300
    // becomes 300.
    if (isShort) m_dShares = std::fabs(m_dShares);
    // Written as a negated comparison so that it catches a value that is not a number as well as 0
    // and negatives.
    if (!(m_dAvgPrice > 0)) m_dAvgPrice = DefaultAvgPrice();
    if (m_dShares == 0) {
        // The direction reported here is ignored on purpose of the radio: the user's choice of
        // Long or Short stands.
        int heldShort = 0;
        m_dShares = DefaultShares(m_dAvgPrice, &heldShort);
    }

    TExitsInput in;
    in.CurrentPrice = m_dCurrentPrice;
    in.Shares = m_dShares;
    in.AvgPrice = m_dAvgPrice;
    in.Commission = m_dCommission;
    in.AbsDeviation = m_dAbsDeviation;
    in.Volatility = m_dVolatility;
    in.RiskPercent = m_nRiskPercent;
    in.RewardPercent = m_nRewardPercent;
    in.Daily = m_bDailyBasis;
    in.Short = isShort;
    // The formatter is passed in, so CalcExits can produce finished price texts without knowing
    // the investment.
    const TExitsResult r = CalcExits(in, [this](double v) { return FormatPrice(v, TRUE); });
    for (int row = 0; row < kExitsRows; ++row) {
        // The row's background is passed again with each cell, which also picks up changed system
        // colours when OnSysColorChange recalculates.
        const COLORREF back = GetRowColor(row);
        m_Results.SetItemTextWithColors(row, 1, r.Dollar[row].Text, r.Dollar[row].Color, back);
        m_Results.SetItemTextWithColors(row, 2, r.Percent[row].Text, r.Percent[row].Color, back);
    }
    // The values really used go back into the edits, so replaced or adjusted input becomes
    // visible. This starts no new calculation, because the message map reacts to these edits
    // losing focus, not to their text changing.
    SetEditPercent(IDC_CE_RISK_EDIT, m_nRiskPercent);
    SetEditPercent(IDC_CE_REWARD_EDIT, m_nRewardPercent);
    SetEditText(IDC_CE_SHARES, "%0.0f", m_dShares);
    SetEditText(IDC_CE_COMMISSION, "%0.4f", m_dCommission);
    SetDlgItemText(IDC_CE_PRICE, FormatPrice(m_dAvgPrice, FALSE));
    // Kept unrounded for OnSetAlerts, which rounds them itself.
    m_dStopLoss = r.StopLoss;
    m_dExitPoint = r.ExitPoint;
    m_DangerBar.SetPos(r.Danger);
    return 1;
}

// ---- events --------------------------------------------------------------------------------------

void CToolCalcExits::OnUpdate()
{
    Recalculate();
}

void CToolCalcExits::OnLong()
{
    // Calculate looks at the Short radio alone, so it has to be off before Recalculate runs.
    SetControlOn(m_ShortRadio, DISPID_QXRADIO_Check, FALSE);
    Recalculate();
}

void CToolCalcExits::OnShort()
{
    SetControlOn(m_LongRadio, DISPID_QXRADIO_Check, FALSE);
    Recalculate();
}

// Monthly is set to the opposite of Daily, so the two cannot agree. The basis is then read from
// the Daily radio.
void CToolCalcExits::OnDaily()
{
    SetControlOn(m_MonthlyRadio, DISPID_QXRADIO_Check, !IsControlOn(m_DailyRadio, DISPID_QXRADIO_Check));
    m_bDailyBasis = IsControlOn(m_DailyRadio, DISPID_QXRADIO_Check);
    Recalculate();
}

void CToolCalcExits::OnMonthly()
{
    // Daily must be changed before the next line, which takes the basis from it.
    SetControlOn(m_DailyRadio, DISPID_QXRADIO_Check, !IsControlOn(m_MonthlyRadio, DISPID_QXRADIO_Check));
    m_bDailyBasis = IsControlOn(m_DailyRadio, DISPID_QXRADIO_Check);
    Recalculate();
}

// Switching the lock moves nothing by itself; it takes effect with the next change of a slider.
void CToolCalcExits::OnLockSliders()
{
    m_bLockSliders = IsControlOn(m_LockCheck, DISPID_QXCHECK_Check);
}

void CToolCalcExits::OnInputEditLeft()
{
    if (m_bCreated) Recalculate();
}

// A typed percentage takes the same path as a slider move. Fractions are cut off, so 37.8 becomes
// 37. Should the slider answer SetSlider with a position event, whichever call comes second finds
// the value already stored and returns.
void CToolCalcExits::OnRiskEditLeft()
{
    double value = 0;
    if (!m_bCreated || !ReadEditDouble(GetDlgItem(IDC_CE_RISK_EDIT), &value, kMinRisk, kMaxRisk)) return;
    SetSlider(m_RiskSlider, static_cast<int>(value));
    OnSliderMoved(0, static_cast<int>(value), FALSE);
}

void CToolCalcExits::OnRewardEditLeft()
{
    double value = 0;
    if (!m_bCreated || !ReadEditDouble(GetDlgItem(IDC_CE_REWARD_EDIT), &value, kMinReward, kMaxReward))
        return;
    SetSlider(m_RewardSlider, static_cast<int>(value));
    OnSliderMoved(1, static_cast<int>(value), FALSE);
}

void CToolCalcExits::OnRiskSlider(long pos)
{
    OnSliderMoved(0, static_cast<int>(pos), FALSE);
}

void CToolCalcExits::OnRewardSlider(long pos)
{
    OnSliderMoved(1, static_cast<int>(pos), FALSE);
}

// Common handler of both percentages: reward selects which one, and value is clamped to its range.
// A real change is stored, saved as a setting and shown in the edit. A move made by the lock ends
// there, so the calls nest one level deep and the outer call recalculates once with both new
// values.
void CToolCalcExits::OnSliderMoved(int reward, int value, BOOL fromLock)
{
    if (!m_bCreated) return;
    int& stored = reward ? m_nRewardPercent : m_nRiskPercent;
    value = reward ? std::clamp(value, kMinReward, kMaxReward) : std::clamp(value, kMinRisk, kMaxRisk);
    // Stops repeated reports of the same value from saving and recalculating again.
    if (value == stored) return;
    // The step has to be taken before stored is overwritten, since the lock applies it to the
    // other slider. With risk going from 50 to 60, a reward of 25 follows to 35; with risk going
    // from 50 to 10 it would reach -15 and is held at 1.
    const int difference = value - stored;
    stored = value;
    WriteToolSetting(kCalcExitsSection, reward ? kRewardValue : kRiskValue, value);
    SetEditPercent(reward ? IDC_CE_REWARD_EDIT : IDC_CE_RISK_EDIT, value);
    if (fromLock) return;
    if (m_bLockSliders) {
        // The other slider follows by the same step, held to its own range.
        const int other = reward ? m_nRiskPercent + difference : m_nRewardPercent + difference;
        const int held =
            reward ? std::clamp(other, kMinRisk, kMaxRisk) : std::clamp(other, kMinReward, kMaxReward);
        SetSlider(reward ? m_RiskSlider : m_RewardSlider, held);
        OnSliderMoved(reward ? 0 : 1, held, TRUE);
    }
    Recalculate();
}

void CToolCalcExits::OnSetAlerts()
{
    if (m_pSelectedInvestment) {
        // Prices are rounded to cents before they become alerts: 41.237 is stored as 41.24.
        const float exit = static_cast<float>(RoundToDecimals(m_dExitPoint, 2));
        const float stop = static_cast<float>(RoundToDecimals(m_dStopLoss, 2));
        const BOOL isShort = IsControlOn(m_ShortRadio, DISPID_QXRADIO_Check);
        // A long position reaches its exit by rising and its stop by falling; for a short the two
        // directions are swapped.
        AddPriceAlert(m_nInvestment, kAlertLastPrice, isShort ? kAlertBelow : kAlertAbove, 0, exit);
        AddPriceAlert(m_nInvestment, kAlertLastPrice, isShort ? kAlertAbove : kAlertBelow, 0, stop);
        ShowResourceBox(IDS_ALERTS_SET);
    }
    // The button goes off after use, so another click cannot add the same pair again before a new
    // calculation or selection enables it.
    EnableChild(m_SetAlertsButton, FALSE);
}

// Remembers which bar opened the menu, because the display command that follows carries no bar
// number.
LRESULT CToolCalcExits::OnProgressMenu(WPARAM wParam, LPARAM)
{
    m_nPopupBarId = static_cast<int>(wParam);
    return 0;
}

void CToolCalcExits::OnDisplayCommand(UINT id)
{
    if (m_nPopupBarId != kDangerBarId) return;
    for (const auto& c : kDangerDisplayCommands)
        if (c.id == id) m_DangerBar.SetDisplayType(c.type, TRUE);
}

// Rebuilds everything tied to the portfolio. Before the first show it does nothing, as ShowTool
// calls it then. The investment pointer is dropped before the box is refilled, so nothing can use
// an entry of the earlier portfolio; SelectInvestment finds it anew.
LRESULT CToolCalcExits::OnPortfolioNotice(WPARAM, LPARAM)
{
    if (!m_bFirstShowDone) return 0;
    m_nInvestment = -1;
    m_pSelectedInvestment = nullptr;
    m_bStatsLoaded = m_bResultsValid = m_bTooFewMonths = 0;
    EnableChild(m_UpdateButton, FALSE);
    // Copied before the refill, because the member is emptied below and the text is needed to
    // restore the box.
    const CString symbol = m_strSymbol;
    RefillSymbolBox(&m_SymbolBox);
    // The symbol is taken again, so that its investment's inputs and results are made afresh.
    m_strSymbol.Empty();
    m_SymbolBox.SetWindowText(symbol);
    SelectInvestment();
    return 0;
}

// Text typed into the box raises no selection change, so it is taken over here before the menu is
// prepared. A difference in letter case alone does not count as a new symbol.
LRESULT CToolCalcExits::OnPrepareMenu(WPARAM wParam, LPARAM lParam)
{
    CString text;
    m_SymbolBox.GetWindowText(text);
    if (text.CompareNoCase(m_strSymbol) != 0 || (m_SymbolBox.GetCurSel() < 0 && m_strSymbol.IsEmpty()))
        SelectInvestment();
    return CToolsBase::OnPreparePopupMenu(wParam, lParam);
}

// Recalculating rewrites the cells with the row colours now in force; without a symbol it has no
// effect.
void CToolCalcExits::OnSysColorChange()
{
    CToolsBase::OnSysColorChange();
    Recalculate();
}
