/*
 * Implements the four trade-system pages of the wizard: kind and equity, price points, allowed
 * positions and trade size. They edit one shared data record: CreatePage copies it into the
 * controls and ApplyPage copies the controls back. The first and last pages are also linked while
 * open: as long as the per-trade maximum equals the starting equity, editing the equity moves
 * both, and a broadcast through the broker makes the size page show the new maximum. Only the size
 * page can refuse to apply; the others correct or replace a value they cannot take.
 */
#include "app/wizard/NewZEVAFileTSMainView.h"

#include "app/wizard/WizardResource.h"
#include "foundation/base/EnumNames.h"
#include "foundation/base/NumberFormat.h"
#include "foundation/programs/BaseProgMgr.h"
#include "interfaces/_DQXCheck.h"
#include "interfaces/_DQXSlider.h"
#include "platform/core/WinMessages.h"
#include "uilib/QXMessageBox.h"
#include "uilib/WindowLayout.h"

using namespace wizardpage;

namespace {

constexpr int kTradeSystemKinds = 2;
constexpr int kTradePoints = 13;
constexpr int kTowardsTicks = 5;
constexpr int kMaxOpenPositions = 9999999;
// wParam of UM_SETTINGCHANGED: the per-trade maximum changed.
constexpr WPARAM kMaxTradeValueChanged = 9;
constexpr const char* kTooLittleCash = "Set \"Per Trade Maximum\"\n to %0.2f or Above.";

CString Money(double value)
{
    return FormatFloatWithCommas(static_cast<float>(value), 2, FALSE);
}

// Two decimals and no grouping, so 7.5 is shown as 7.50.
CString Cost(double value)
{
    CString text;
    text.Format("%0.2f", value);
    return text;
}

CString Whole(int value)
{
    CString text;
    text.Format("%i", value);
    return text;
}

// Setting an edit box's text raises EN_CHANGE just as typing does, so showing the equity re-enters
// OnInitialEquityChange.
void Show(CWnd& control, const CString& text)
{
    if (control.GetSafeHwnd()) control.SetWindowText(text);
}

// Yields 0 when the reader stores nothing, which the minimum-cash checks then treat as too little.
double ReadMoney(CWnd& edit)
{
    double value = 0.0;
    ReadFloatFromEdit(&edit, &value);
    return value;
}

} // namespace

// ---- Trade System ---------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CNewZEVAFileTSMainView, CNewZEVAFilePageBase)
ON_CONTROL(CBN_SELCHANGE, IDC_TSMAIN_KIND, &CNewZEVAFileTSMainView::OnTradeSystemChanged)
ON_CONTROL(EN_CHANGE, IDC_TSMAIN_EQUITY, &CNewZEVAFileTSMainView::OnInitialEquityChange)
END_MESSAGE_MAP()

CNewZEVAFileTSMainView::CNewZEVAFileTSMainView()
    : CNewZEVAFilePageBase("CNewZEVAFileTSMainView", IDD_NEW_FILE_TS_MAIN)
{}

// Destroys the window while the control members it is bound to still exist.
CNewZEVAFileTSMainView::~CNewZEVAFileTSMainView()
{
    if (GetSafeHwnd()) DestroyWindow();
}

void CNewZEVAFileTSMainView::DoDataExchange(CDataExchange* pDX)
{
    CNewZEVAFilePageBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TSMAIN_GROUP, m_Group);
    DDX_Control(pDX, IDC_TSMAIN_KIND_LABEL, m_KindLabel);
    DDX_Control(pDX, IDC_TSMAIN_KIND, m_Kind);
    DDX_Control(pDX, IDC_TSMAIN_EQUITY_LABEL, m_EquityLabel);
    DDX_Control(pDX, IDC_TSMAIN_EQUITY, m_Equity);
    DDX_Control(pDX, IDC_TSMAIN_COST_LABEL, m_CostLabel);
    DDX_Control(pDX, IDC_TSMAIN_COST, m_Cost);
    DDX_Control(pDX, IDC_TSMAIN_OPTIMIZE_INDICATORS, m_OptimizeIndicators);
    DDX_Control(pDX, IDC_TSMAIN_TOWARDS, m_Towards);
    DDX_Control(pDX, IDC_TSMAIN_TOWARDS_LOW, m_TowardsLow);
    DDX_Control(pDX, IDC_TSMAIN_TOWARDS_LABEL, m_TowardsLabel);
    DDX_Control(pDX, IDC_TSMAIN_TOWARDS_HIGH, m_TowardsHigh);
}

CString CNewZEVAFileTSMainView::GetDescription() const
{
    return "Allow the trade system to easily adapt to your expectations by setting the \"Optimize Towards\" "
           "parameter to best match your investment strategies";
}

// The controls are filled while m_bCreated is still FALSE, so the change handlers ignore the
// notifications this causes and the record is not rewritten from a half-filled page.
BOOL CNewZEVAFileTSMainView::CreatePage(CWnd* owner, CWnd* hostFrame, CZEVAProgMngr* programManager,
                                        CNewZEVAFileData* data)
{
    if (m_bCreated) return TRUE;
    if (!CNewZEVAFilePageBase::CreatePage(owner, hostFrame, programManager, data)) return FALSE;
    m_nHelpId = IDD_NEW_FILE_TS_MAIN;
    m_Groups.push_back(&m_Group);
    for (CQXStaticCtrl* label :
         {&m_KindLabel, &m_EquityLabel, &m_CostLabel, &m_TowardsLabel, &m_TowardsLow, &m_TowardsHigh})
        m_StaticsOnFace.push_back(label);
    m_ChecksOnFace.push_back(&m_OptimizeIndicators);
    m_SlidersOnFace.push_back(&m_Towards);
    ApplyColorScheme();
    if (!m_pData) return TRUE;

    if (m_Kind.GetSafeHwnd()) {
        // Names are added in kind order because the list index is the stored value: SetCurSel
        // takes TradeSystem as it is, and OnTradeSystemChanged stores the index back.
        for (int kind = 0; kind < kTradeSystemKinds; ++kind)
            m_Kind.AddString(GetTradeSystemTypeName(kind, "Unknown Trade System"));
        m_Kind.SetCurSel(m_pData->TradeSystem);
    }
    Show(m_Equity, Money(m_pData->StartingValue));
    Show(m_Cost, Cost(m_pData->CostPerTrade));
    // The slider works in hundredths of the ratio: 0.5 becomes position 50, and ApplyPage turns 50
    // back into 0.5.
    SetSliderPos(m_Towards, static_cast<int>(m_pData->OptimizationRatio * 100.0));
    if (m_Towards.GetSafeHwnd()) m_Towards.SetProperty(DISPID_QXSLIDER_TicFreq, VT_I4, kTowardsTicks);
    EnableOptimizeIndicators(m_pData->TradeSystem);
    SetQXControlBool(&m_OptimizeIndicators, DISPID_QXCHECK_Check, m_pData->OptimizeIndicators);
    // From here on the handlers treat changes as the user's own.
    m_bCreated = TRUE;
    return TRUE;
}

// Kind 1 enables the check and kind 0 disables it. Disabling does not clear the mark, so ApplyPage
// still stores it as it stands.
void CNewZEVAFileTSMainView::EnableOptimizeIndicators(int kind)
{
    // Only the trained networks pick their own inputs; another kind leaves the check as it is.
    if (kind == 0 || kind == 1) EnableHosted(m_OptimizeIndicators, kind == 1);
}

// The kind enters the record here, as soon as it is chosen; ApplyPage does not read the combo.
void CNewZEVAFileTSMainView::OnTradeSystemChanged()
{
    if (!m_bCreated || !m_pData) return;
    m_pData->TradeSystem = m_Kind.GetCurSel();
    EnableOptimizeIndicators(m_pData->TradeSystem);
}

void CNewZEVAFileTSMainView::OnInitialEquityChange()
{
    // Filling the page is not the user typing.
    if (!m_bCreated || !m_pData) return;
    // Narrowed to float before comparing, because the record holds floats and a double would
    // differ from the stored value for amounts such as 0.10.
    const float equity = static_cast<float>(ReadMoney(m_Equity));
    // Equal values mean the maximum follows the equity. With both at 10000, typing 25000 takes
    // both through 2, 25, 250 and 2500 to 25000, and the tie survives each keystroke because they
    // move together. With a maximum of 5000 only the equity changes.
    if (m_pData->MaxTradeValue == m_pData->StartingValue && equity != m_pData->StartingValue) {
        // Both fields are set before the broadcast, because the message carries no amount and its
        // receiver reads the maximum from the record.
        m_pData->MaxTradeValue = m_pData->StartingValue = equity;
        if (CBaseProgMgr* broker = GetBroker())
            broker->BroadcastMessage(UM_SETTINGCHANGED, kMaxTradeValueChanged, 0, FALSE);
        return;
    }
    m_pData->StartingValue = equity;
}

// Repairs values instead of refusing them, so it returns TRUE in every case and leaves focus
// alone.
BOOL CNewZEVAFileTSMainView::ApplyPage(CWnd** /*focus*/)
{
    if (!m_pData) return TRUE;
    m_pData->StartingValue = static_cast<float>(ReadMoney(m_Equity));
    m_pData->CostPerTrade = static_cast<float>(ReadMoney(m_Cost));
    m_pData->OptimizationRatio = SliderPos(m_Towards) / 100.0;
    m_pData->OptimizeIndicators = GetQXControlBool(&m_OptimizeIndicators, DISPID_QXCHECK_Check) ? 1 : 0;
    // A cost typed as a negative is taken as its size: -7 becomes 7, and the edit is updated to
    // match.
    if (m_pData->CostPerTrade < 0.0f) {
        m_pData->CostPerTrade = -m_pData->CostPerTrade;
        Show(m_Cost, Cost(m_pData->CostPerTrade));
    }
    if (m_pData->StartingValue < kMinTradeCash) {
        // Shown first, so that a per-trade maximum still tied to the equity rises with it.
        Show(m_Equity, Money(kMinTradeCash));
        // Stored here as well, since the change handler does nothing until the page is fully
        // created and does not run at all when the edit has no window.
        m_pData->StartingValue = static_cast<float>(kMinTradeCash);
    }
    return TRUE;
}

// ---- Price Constraints ----------------------------------------------------------------------------

namespace {

// Both tables follow the order buy, sell, short, cover used in PointFields; one action index
// selects the control, its label and the record field.
constexpr int kPointIds[] = {IDC_TSPRICE_BUY, IDC_TSPRICE_SELL, IDC_TSPRICE_SHORT, IDC_TSPRICE_COVER};
constexpr int kPointLabelIds[] = {IDC_TSPRICE_BUY_LABEL, IDC_TSPRICE_SELL_LABEL, IDC_TSPRICE_SHORT_LABEL,
                                  IDC_TSPRICE_COVER_LABEL};

// Returns the address of a field inside the record, so the same lookup serves reading and writing,
// and the pointer stays valid as long as the record does. The action must lie within the four
// entries, as the index is not checked.
int* PointFields(CNewZEVAFileData& data, int action)
{
    int* fields[] = {&data.BuyPoint, &data.SellPoint, &data.ShortPoint, &data.CoverPoint};
    return fields[action];
}

} // namespace

// Nothing is handled while the page is open; the selections are read in one go by ApplyPage.
BEGIN_MESSAGE_MAP(CNewZEVAFileTSPriceConstraints, CNewZEVAFilePageBase)
END_MESSAGE_MAP()

CNewZEVAFileTSPriceConstraints::CNewZEVAFileTSPriceConstraints()
    : CNewZEVAFilePageBase("CNewZEVAFileTSPriceConstraints", IDD_NEW_FILE_TS_PRICE)
{}

CNewZEVAFileTSPriceConstraints::~CNewZEVAFileTSPriceConstraints()
{
    if (GetSafeHwnd()) DestroyWindow();
}

void CNewZEVAFileTSPriceConstraints::DoDataExchange(CDataExchange* pDX)
{
    CNewZEVAFilePageBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TSPRICE_GROUP, m_Group);
    for (int a = 0; a < kActions; ++a) {
        DDX_Control(pDX, kPointLabelIds[a], m_Labels[a]);
        DDX_Control(pDX, kPointIds[a], m_Points[a]);
    }
}

CString CNewZEVAFileTSPriceConstraints::GetDescription() const
{
    return "Specify price constraints for trades to allow for entry and exit points that best match your "
           "trading strategies/limitations";
}

BOOL CNewZEVAFileTSPriceConstraints::CreatePage(CWnd* owner, CWnd* hostFrame, CZEVAProgMngr* programManager,
                                                CNewZEVAFileData* data)
{
    if (m_bCreated) return TRUE;
    if (!CNewZEVAFilePageBase::CreatePage(owner, hostFrame, programManager, data)) return FALSE;
    m_nHelpId = IDD_NEW_FILE_TS_PRICE;
    m_Groups.push_back(&m_Group);
    for (CQXStaticCtrl& label : m_Labels)
        m_StaticsOnFace.push_back(&label);
    ApplyColorScheme();
    for (int a = 0; a < kActions; ++a) {
        CComboBox& combo = m_Points[a];
        if (!combo.GetSafeHwnd()) continue;
        // The names go in by point number, so a list index from 0 to 12 is the stored point
        // itself.
        for (int point = 0; point < kTradePoints; ++point)
            combo.AddString(GetTradePointName(point));
        if (m_pData) combo.SetCurSel(*PointFields(*m_pData, a));
    }
    m_bCreated = TRUE;
    return TRUE;
}

// Index 0 is a real point; a combo without a selection reports -1, which is why the test is for 0
// or above.
BOOL CNewZEVAFileTSPriceConstraints::ApplyPage(CWnd** /*focus*/)
{
    if (!m_pData) return TRUE;
    // A stored point the list does not hold shows no selection and is kept as it was.
    for (int a = 0; a < kActions; ++a)
        if (m_Points[a].GetSafeHwnd() && m_Points[a].GetCurSel() >= 0)
            *PointFields(*m_pData, a) = m_Points[a].GetCurSel();
    return TRUE;
}

// ---- Position Constraints -------------------------------------------------------------------------

namespace {

// A button's place in this table is the value stored in PosAllowed: 0 for long only, 1 for short
// only, 2 for both.
constexpr int kAllowedIds[] = {IDC_TSPOS_LONG_ONLY, IDC_TSPOS_SHORT_ONLY, IDC_TSPOS_LONG_AND_SHORT};

} // namespace

BEGIN_MESSAGE_MAP(CNewZEVAFileTSPositionConstraints, CNewZEVAFilePageBase)
END_MESSAGE_MAP()

CNewZEVAFileTSPositionConstraints::CNewZEVAFileTSPositionConstraints()
    : CNewZEVAFilePageBase("CNewZEVAFileTSPositionConstraints", IDD_NEW_FILE_TS_POSITION)
{}

CNewZEVAFileTSPositionConstraints::~CNewZEVAFileTSPositionConstraints()
{
    if (GetSafeHwnd()) DestroyWindow();
}

void CNewZEVAFileTSPositionConstraints::DoDataExchange(CDataExchange* pDX)
{
    CNewZEVAFilePageBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TSPOS_GROUP, m_Group);
    DDX_Control(pDX, IDC_TSPOS_ALLOWED_LABEL, m_AllowedLabel);
    DDX_Control(pDX, IDC_TSPOS_MAX_OPEN_LABEL, m_MaxOpenLabel);
    for (int i = 0; i < 3; ++i)
        DDX_Control(pDX, kAllowedIds[i], m_Allowed[i]);
    DDX_Control(pDX, IDC_TSPOS_MAX_OPEN, m_MaxOpen);
}

CString CNewZEVAFileTSPositionConstraints::GetDescription() const
{
    return "Specify position constraints for trades to apply restrictions that best match your trading "
           "strategies/limitations";
}

BOOL CNewZEVAFileTSPositionConstraints::CreatePage(CWnd* owner, CWnd* hostFrame,
                                                   CZEVAProgMngr* programManager, CNewZEVAFileData* data)
{
    if (m_bCreated) return TRUE;
    if (!CNewZEVAFilePageBase::CreatePage(owner, hostFrame, programManager, data)) return FALSE;
    m_nHelpId = IDD_NEW_FILE_TS_POSITION;
    m_Groups.push_back(&m_Group);
    m_StaticsOnFace.push_back(&m_AllowedLabel);
    m_StaticsOnFace.push_back(&m_MaxOpenLabel);
    for (CQXRadioCtrl& radio : m_Allowed)
        m_RadiosOnFace.push_back(&radio);
    ApplyColorScheme();
    if (m_pData) {
        // Marks just the button that matches. A stored value outside 0 to 2 marks none of them
        // here.
        for (int i = 0; i < 3; ++i)
            if (m_pData->PosAllowed == i) SetChecked(m_Allowed[i], TRUE);
        Show(m_MaxOpen, Whole(m_pData->MaxOpenPos));
    }
    m_bCreated = TRUE;
    return TRUE;
}

BOOL CNewZEVAFileTSPositionConstraints::ApplyPage(CWnd** /*focus*/)
{
    if (!m_pData) return TRUE;
    // The third button is not read: when neither of the first two is marked, the result is 2,
    // which also covers a page with no mark at all.
    m_pData->PosAllowed = IsChecked(m_Allowed[0]) ? 0 : IsChecked(m_Allowed[1]) ? 1 : 2;
    int open = 0;
    // Accepts whole numbers within the limits -1 and 9999999. When the read fails, the content of
    // open is not used and the limit becomes 1.
    m_pData->MaxOpenPos = ReadIntFromEdit(&m_MaxOpen, &open, -1, kMaxOpenPositions) ? open : 1;
    // Writes the stored number back, so the user sees when an entry was replaced by 1.
    Show(m_MaxOpen, Whole(m_pData->MaxOpenPos));
    return TRUE;
}

// ---- Size Constraints -----------------------------------------------------------------------------

namespace {

constexpr const char* kShareFormat = "%0.1f%%";
constexpr double kShareScale = 1000.0;
// In the same units as the record's thresholds, since the page hands those to the spinners
// unscaled: longs may go from 0.01 to 0.99, shorts only up to 0.25.
constexpr double kMinShare = 0.01, kMaxLongShare = 0.99, kMaxShortShare = 0.25;
constexpr UINT kShareStep = 5;
constexpr double kMinInterval = 1.0, kMaxInterval = 25.0;
constexpr UINT kIntervalStep = 1;
// The spinner takes a strip at its buddy's right end half the buddy's height wide.
constexpr int kBuddyStrip = 2;
constexpr double kSpinWidth = 0.5;

} // namespace

BEGIN_MESSAGE_MAP(CNewZEVAFileTSSizeConstraints, CNewZEVAFilePageBase)
ON_MESSAGE(UM_SETTINGCHANGED, &CNewZEVAFileTSSizeConstraints::OnSettingChanged)
END_MESSAGE_MAP()

CNewZEVAFileTSSizeConstraints::CNewZEVAFileTSSizeConstraints()
    : CNewZEVAFilePageBase("CNewZEVAFileTSSizeConstraints", IDD_NEW_FILE_TS_SIZE)
{}

CNewZEVAFileTSSizeConstraints::~CNewZEVAFileTSSizeConstraints()
{
    if (GetSafeHwnd()) DestroyWindow();
}

void CNewZEVAFileTSSizeConstraints::DoDataExchange(CDataExchange* pDX)
{
    CNewZEVAFilePageBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TSSIZE_GROUP, m_Group);
    DDX_Control(pDX, IDC_TSSIZE_VOLUMES, m_Volumes);
    DDX_Control(pDX, IDC_TSSIZE_UNLIMITED, m_Unlimited);
    DDX_Control(pDX, IDC_TSSIZE_USE_MAX_TRADE, m_UseMaxTrade);
    DDX_Control(pDX, IDC_TSSIZE_INTERVAL_LABEL, m_IntervalLabel);
    DDX_Control(pDX, IDC_TSSIZE_LONGS_LABEL, m_LongsLabel);
    DDX_Control(pDX, IDC_TSSIZE_LONGS_OF, m_LongsOf);
    DDX_Control(pDX, IDC_TSSIZE_SHORTS_LABEL, m_ShortsLabel);
    DDX_Control(pDX, IDC_TSSIZE_SHORTS_OF, m_ShortsOf);
    DDX_Control(pDX, IDC_TSSIZE_MAX_TRADE_LABEL, m_MaxTradeLabel);
    DDX_Control(pDX, IDC_TSSIZE_INTERVAL_VALUE, m_IntervalValue);
    DDX_Control(pDX, IDC_TSSIZE_LONG_VALUE, m_LongValue);
    DDX_Control(pDX, IDC_TSSIZE_SHORT_VALUE, m_ShortValue);
    DDX_Control(pDX, IDC_TSSIZE_MAX_TRADE, m_MaxTrade);
    DDX_Control(pDX, IDC_TSSIZE_INTERVAL_SPIN, m_IntervalSpin);
    DDX_Control(pDX, IDC_TSSIZE_LONG_SPIN, m_LongSpin);
    DDX_Control(pDX, IDC_TSSIZE_SHORT_SPIN, m_ShortSpin);
}

CString CNewZEVAFileTSSizeConstraints::GetDescription() const
{
    return "Specify size constraints for trades to apply restrictions that best match your trading "
           "strategies/limitations";
}

// Unlike the other pages here, this one registers with the broker, through which the first page
// broadcasts a changed maximum. The spinners are configured before the record's values are put
// into them.
BOOL CNewZEVAFileTSSizeConstraints::CreatePage(CWnd* owner, CWnd* hostFrame, CZEVAProgMngr* programManager,
                                               CNewZEVAFileData* data)
{
    if (m_bCreated) return TRUE;
    if (!CNewZEVAFilePageBase::CreatePage(owner, hostFrame, programManager, data)) return FALSE;
    // The dialog takes itself out of the broker's table when its window goes.
    if (CBaseProgMgr* broker = GetBroker()) broker->RegisterWindow(this, m_strDialogName);
    m_nHelpId = IDD_NEW_FILE_TS_SIZE;
    m_Groups.push_back(&m_Group);
    m_RadiosOnFace.push_back(&m_Volumes);
    m_RadiosOnFace.push_back(&m_Unlimited);
    m_ChecksOnFace.push_back(&m_UseMaxTrade);
    for (CQXStaticCtrl* label :
         {&m_IntervalLabel, &m_LongsLabel, &m_LongsOf, &m_ShortsLabel, &m_ShortsOf, &m_MaxTradeLabel})
        m_StaticsOnFace.push_back(label);
    ApplyColorScheme();

    // A local table, so the three spinners share one setup sequence. It holds references to the
    // page's own members and copies no control.
    const struct {
        CSpinCtrlExt& spin;
        CWnd& buddy;
        const char* format;
        double scale, low, high;
        UINT step;
    } spins[] = {
        {m_LongSpin, m_LongValue, kShareFormat, kShareScale, kMinShare, kMaxLongShare, kShareStep},
        {m_ShortSpin, m_ShortValue, kShareFormat, kShareScale, kMinShare, kMaxShortShare, kShareStep},
        {m_IntervalSpin, m_IntervalValue, "%0.0f", 1.0, kMinInterval, kMaxInterval, kIntervalStep}};
    for (const auto& s : spins) {
        if (!s.spin.GetSafeHwnd()) continue;
        // Buddy, format and scale come first, then the limits and the step; the positions are set
        // only after this loop, when all of that is in place.
        s.spin.Setup(&s.buddy, s.format, s.scale, kBuddyStrip, kSpinWidth);
        s.spin.SetRange(s.low, s.high);
        AddSpinAcceleration(&s.spin, 0, s.step, FALSE);
    }
    if (m_pData) {
        if (m_LongSpin.GetSafeHwnd()) m_LongSpin.SetPos(m_pData->LongVolThresh);
        if (m_ShortSpin.GetSafeHwnd()) m_ShortSpin.SetPos(m_pData->ShortVolThresh);
        if (m_IntervalSpin.GetSafeHwnd()) m_IntervalSpin.SetPos(m_pData->AvgVolInterval);
        Show(m_MaxTrade, Money(m_pData->MaxTradeValue));
        // The two buttons are set to opposite states explicitly, so exactly one is marked whatever
        // the dialog template started with.
        SetChecked(m_Unlimited, m_pData->UnlimitedVol ? TRUE : FALSE);
        SetChecked(m_Volumes, m_pData->UnlimitedVol ? FALSE : TRUE);
        SetQXControlBool(&m_UseMaxTrade, DISPID_QXCHECK_Check, m_pData->UseMaxTradeValue);
    }
    m_bCreated = TRUE;
    return TRUE;
}

// The message says only that the maximum changed; the amount comes from the record. Refreshing the
// edit matters beyond display, because ApplyPage reads the maximum from it and stale text would
// overwrite the new value. Other settings are ignored.
LRESULT CNewZEVAFileTSSizeConstraints::OnSettingChanged(WPARAM wParam, LPARAM /*lParam*/)
{
    if (wParam == kMaxTradeValueChanged && m_pData) Show(m_MaxTrade, Money(m_pData->MaxTradeValue));
    return 0;
}

// The one check comes before any write, so a refusal leaves the record exactly as it was.
BOOL CNewZEVAFileTSSizeConstraints::ApplyPage(CWnd** focus)
{
    if (!m_pData) return TRUE;
    const double cash = ReadMoney(m_MaxTrade);
    // Asked whether or not the maximum is in use: the trade system keeps it either way.
    if (cash < kMinTradeCash) {
        CString text;
        text.Format(kTooLittleCash, kMinTradeCash);
        CQXMessageBox::ShowMessage(text, CString(), CString(), MB_OK | MB_ICONWARNING);
        // The caller may pass no focus; otherwise it receives the edit the user has to correct.
        if (focus) *focus = &m_MaxTrade;
        return FALSE;
    }
    // Stored as float like the starting equity, so the same amount entered on both pages compares
    // equal in OnInitialEquityChange.
    m_pData->MaxTradeValue = static_cast<float>(cash);
    Show(m_MaxTrade, Money(cash));
    m_pData->LongVolThresh = m_LongSpin.GetPos();
    m_pData->ShortVolThresh = m_ShortSpin.GetPos();
    // The spinner reports a double, while the record keeps a whole interval; the spinner's range
    // is 1 to 25.
    m_pData->AvgVolInterval = static_cast<int>(m_IntervalSpin.GetPos());
    // Only this button decides: if it is not marked, 0 is stored whatever the other one shows.
    m_pData->UnlimitedVol = IsChecked(m_Unlimited) ? 1 : 0;
    m_pData->UseMaxTradeValue = GetQXControlBool(&m_UseMaxTrade, DISPID_QXCHECK_Check) ? 1 : 0;
    return TRUE;
}
