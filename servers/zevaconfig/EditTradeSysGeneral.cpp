#include "servers/zevaconfig/EditTradeSysGeneral.h"

#include <algorithm>
#include <cmath>

#include "foundation/base/EnumNames.h"
#include "foundation/base/NumberFormat.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "foundation/time/TimeEx.h"
#include "interfaces/IData.h"
#include "interfaces/ITradeSystemBase.h"
#include "interfaces/_DQXSlider.h"
#include "platform/core/WinMessages.h"
#include "servers/zevaconfig/EditPageStrings.h"
#include "servers/zevaconfig/ZEVAConfigModule.h"
#include "servers/zevaconfig/ZEVAConfigResource.h"
#include "uilib/WindowLayout.h"

namespace {

constexpr int kKindCount = 2;
constexpr const char* kUnknownKind = "Unknown Trade System";
constexpr int kMovingAverageOffset = 212, kNetworkOffset = 8;
constexpr int kMovingAverageMinBars = 650, kNetworkMinBars = 200;
constexpr int kDefaultTotalBars = 850;
constexpr int kMaxEntries = 10000;
constexpr int kLoadDataType = 10;
constexpr int kTickDivisions = 20, kTowardsTick = 5;
constexpr float kDefaultStartingValue = 10000.0f, kDefaultCostPerTrade = 9.99f;
constexpr double kDefaultTowards = 0.5;
constexpr const char* kStartingValueTooLow = "Set \"Starting Value\"\n to %0.2f or Above.";
constexpr const char* kCostTooLow = "Set Cost Per Trade\n to 0.00 or Above.";
// The cost is kept as a float: up to this value it holds every cent typed.
constexpr double kMaxCostPerTrade = 99999.99;
constexpr const char* kCostOutOfRange = "Set Cost Per Trade\n between 0.00 and 99,999.99.";
constexpr const char* kTotalBarsTitle = "Total Bars";

// A box's number, as the user typed it; an empty box gives 0.
double BoxNumber(CWnd& box)
{
    return box.GetSafeHwnd() ? GetWindowNumber(&box) : 0.0;
}

} // namespace

int TradeDataOffset(int kind)
{
    return kind == kTradeSystemTypeGN ? kNetworkOffset : kMovingAverageOffset;
}

TBarsRange TradeBarsRange(int entries, int kind)
{
    TBarsRange range;
    range.min = kind == kTradeSystemTypeGN ? kNetworkMinBars : kMovingAverageMinBars;
    range.max = entries > 0 ? entries - TradeDataOffset(kind) : range.min;
    range.min = std::min(range.min, range.max);
    return range;
}

int MinimumTotalBars(int entries, int kind)
{
    const int usable = entries - TradeDataOffset(kind);
    return std::min(kind == kTradeSystemTypeGN ? kNetworkMinBars : kMovingAverageMinBars, usable);
}

int TrainingStartIndex(int entries, int kind, int totalBars)
{
    const int offset = TradeDataOffset(kind);
    const int usable = entries - offset;
    if (usable < 1) return -1;
    return offset + std::clamp(usable - totalBars, 0, usable - 1);
}

BEGIN_MESSAGE_MAP(CEditTradeSysGeneral, CEditConfigBase)
ON_CONTROL(CBN_SELCHANGE, IDC_TSG_KIND, &CEditTradeSysGeneral::OnKindChanged)
ON_CONTROL(EN_CHANGE, IDC_TSG_STARTING_VALUE, &CEditTradeSysGeneral::OnStartingValueChanged)
ON_CONTROL(EN_CHANGE, IDC_TSG_COST_PER_TRADE, &CEditTradeSysGeneral::OnCostChanged)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CEditTradeSysGeneral, CEditConfigBase)
ON_EVENT(CEditTradeSysGeneral, IDC_CONFIG_DEFAULT, DISPID_CLICK, OnDefaultClicked, VTS_NONE)
ON_EVENT(CEditTradeSysGeneral, IDC_TSG_OPTIMIZE_INPUTS, DISPID_CLICK, OnOptimizeInputsClicked, VTS_NONE)
ON_EVENT(CEditTradeSysGeneral, IDC_TSG_TOWARDS, DISPID_QXSLIDEREVENTS_StopSliding, OnTowardsStopSliding,
         VTS_NONE)
ON_EVENT(CEditTradeSysGeneral, IDC_TSG_TOTAL_BARS, DISPID_QXSLIDEREVENTS_Position, OnBarsMoved, VTS_I4)
ON_EVENT(CEditTradeSysGeneral, IDC_TSG_TOTAL_BARS, DISPID_QXSLIDEREVENTS_StopSliding, OnBarsStopSliding,
         VTS_NONE)
END_EVENTSINK_MAP()

CEditTradeSysGeneral::CEditTradeSysGeneral(CWnd* parent)
    : CEditConfigBase(CString("CEditTradeSysGeneral"), IDD_EDIT_TRADESYS_GENERAL, parent)
{}

CEditTradeSysGeneral::~CEditTradeSysGeneral()
{
    if (GetSafeHwnd()) DestroyWindow();
}

void CEditTradeSysGeneral::DoDataExchange(CDataExchange* pDX)
{
    CEditConfigBase::DoDataExchange(pDX);
    ExchangePageControls(pDX, m_Apply, m_Cancel, m_Default, m_Group);
    DDX_Control(pDX, IDC_TSG_KIND, m_Kind);
    DDX_Control(pDX, IDC_TSG_STARTING_VALUE, m_StartingValue);
    DDX_Control(pDX, IDC_TSG_COST_PER_TRADE, m_CostPerTrade);
    DDX_Control(pDX, IDC_TSG_OPTIMIZE_INPUTS, m_OptimizeInputs);
    DDX_Control(pDX, IDC_TSG_TOWARDS, m_OptimizeTowards);
    DDX_Control(pDX, IDC_TSG_TOTAL_BARS, m_TotalBars);
    DDX_Control(pDX, IDC_TSG_TOWARDS_CAPTION, m_Caption);
    DDX_Control(pDX, IDC_TSG_DAYS_TITLE, m_DaysTitle);
    DDX_Control(pDX, IDC_TSG_FIRST_DATE, m_FirstDate);
    DDX_Control(pDX, IDC_TSG_START_DATE, m_StartDate);
    DDX_Control(pDX, IDC_TSG_END_DATE, m_EndDate);
    DDX_Control(pDX, IDC_TSG_BAR_COUNT, m_BarCount);
}

void CEditTradeSysGeneral::LoadPriceData()
{
    CZEVAProgMngr* progMngr = GetProgMngr();
    CString path;
    if (!progMngr || !m_pCOMContainer->GetDataFileLoc(path) || path.IsEmpty()) return;
    try {
        if (!m_PriceData.CreateServers()) return;
        if (!m_PriceData.Load(&progMngr->m_ProxySettings, kLoadDataType, path, m_pCOMContainer->GetSymbol(),
                              kMaxEntries))
            return;
    } catch (const std::exception&) {
        // Without data the slider keeps the kind's minimum and the dates stay "na".
        return;
    }
    LONGLONG* times = nullptr;
    LONGLONG* dates = nullptr;
    m_PriceData.m_pData->get_TimePtr(&times);
    m_PriceData.m_pData->get_DatesPtr(&dates);
    const BOOL intraday = m_PriceData.HasTimeValues();
    UseDates(intraday && times ? times : dates, m_PriceData.GetEntries(), intraday);
}

void CEditTradeSysGeneral::UseDates(const LONGLONG* dates, int entries, BOOL intraday)
{
    m_pDates = dates;
    m_nEntries = dates ? entries : 0;
    if (intraday && m_DaysTitle.GetSafeHwnd()) m_DaysTitle.SetCaption(kTotalBarsTitle);
}

int CEditTradeSysGeneral::Init(CWnd* parent, CWnd* viewCtrl, CCOMContainer* container,
                               CZEVAProgMngr* progMngr)
{
    if (m_bInitialised == 1) return 1;
    if (!container || !container->m_pTradeSystemBase) return 0;
    if (Create(parent, viewCtrl, container, progMngr, &m_Apply, &m_Cancel) != 1) return 0;
    m_Buttons1.push_back(&m_Default);
    m_Groups.push_back(&m_Group);
    m_ChecksOnFace.push_back(&m_OptimizeInputs);
    for (CQXSliderCtrl* slider : {&m_OptimizeTowards, &m_TotalBars})
        m_SlidersOnFace.push_back(slider);
    for (CQXStaticCtrl* label :
         {&m_Caption, &m_DaysTitle, &m_FirstDate, &m_StartDate, &m_EndDate, &m_BarCount})
        m_StaticsOnFace.push_back(label);
    ApplyColorScheme();
    if (m_Caption.GetSafeHwnd()) m_Caption.SetProperty(DISPID_FORECOLOR, VT_UI4, m_Scheme.Dark);
    if (m_Kind.GetSafeHwnd())
        for (int kind = 0; kind < kKindCount; ++kind)
            m_Kind.AddString(GetTradeSystemTypeName(kind, kUnknownKind));
    ReadParams();
    m_nDataOffset = TradeDataOffset(m_nCurrentKind);
    LoadPriceData();
    SetBarsRange();
    if (m_OptimizeTowards.GetSafeHwnd())
        m_OptimizeTowards.SetProperty(DISPID_QXSLIDER_TicFreq, VT_I4, kTowardsTick);
    OnCancel();
    m_bInitialised = 1;
    return 1;
}

void CEditTradeSysGeneral::SetBarsRange()
{
    m_nDataOffset = TradeDataOffset(m_nCurrentKind);
    const TBarsRange range = TradeBarsRange(m_nEntries, m_nCurrentKind);
    if (!m_TotalBars.GetSafeHwnd()) return;
    static const BYTE kTwoLongs[] = VTS_I4 VTS_I4;
    m_TotalBars.InvokeHelper(DISPID_QXSLIDER_SetRange, DISPATCH_METHOD, VT_EMPTY, nullptr, kTwoLongs,
                             range.min, range.max);
    m_TotalBars.SetProperty(DISPID_QXSLIDER_TicFreq, VT_I4, std::max(1, m_nEntries / kTickDivisions));
    // Data too short for the kind: there is no window to choose.
    m_TotalBars.EnableWindow(m_nEntries - m_nDataOffset >= 1);
}

void CEditTradeSysGeneral::ReadParams()
{
    ITradeSystemBase* trade = m_pCOMContainer ? m_pCOMContainer->m_pTradeSystemBase : nullptr;
    if (!trade) return;
    INT kind = m_nCurrentKind;
    if (SUCCEEDED(trade->get_TradeSystemType(&kind))) m_nCurrentKind = kind;
    TTradeSysParams* params = nullptr;
    if (SUCCEEDED(trade->get_TradeSystemParams(&params)) && params) m_Params = *params;
}

void CEditTradeSysGeneral::ShowDate(CQXStaticCtrl& label, int index)
{
    if (label.GetSafeHwnd() && m_pDates && index >= 0 && index < m_nEntries)
        label.SetCaption(FormatDate(CTime(m_pDates[index]), 0));
}

void CEditTradeSysGeneral::OnCancel()
{
    ReadParams();
    if (m_Kind.GetSafeHwnd()) m_Kind.SetCurSel(m_nCurrentKind);
    const int initialised = m_bInitialised;
    m_bInitialised = 0; // showing the record is no change
    if (m_StartingValue.GetSafeHwnd()) m_StartingValue.SetWindowText(TwoDecimals(m_Params.StartingValue));
    if (m_CostPerTrade.GetSafeHwnd()) m_CostPerTrade.SetWindowText(TwoDecimals(m_Params.CostPerTrade));
    m_bInitialised = initialised;
    SetControlOn(m_OptimizeInputs, DISPID_QXCHECK_Check, m_Params.OptimizeIndicators);
    if (m_OptimizeInputs.GetSafeHwnd()) m_OptimizeInputs.EnableWindow(m_nCurrentKind == kTradeSystemTypeGN);

    const int least = MinimumTotalBars(m_nEntries, m_nCurrentKind);
    if (m_Params.TrainingEntries < least) {
        m_Params.TrainingEntries = least;
        if (ITradeSystemBase* trade = m_pCOMContainer ? m_pCOMContainer->m_pTradeSystemBase : nullptr)
            trade->put_TradeSystemParams(&m_Params);
    }
    SetSliderPos(m_TotalBars, m_Params.TrainingEntries);
    const int start = TrainingStartIndex(m_nEntries, m_nCurrentKind, m_Params.TrainingEntries);
    if (start >= 0) {
        ShowDate(m_FirstDate, m_nDataOffset);
        ShowDate(m_StartDate, start);
        ShowDate(m_EndDate, m_nEntries - 1);
        CString count;
        count.Format("%i", m_Params.TrainingEntries);
        if (m_BarCount.GetSafeHwnd()) m_BarCount.SetCaption(count);
    }
    SetSliderPos(m_OptimizeTowards, static_cast<int>(std::lround(m_Params.OptimizationRatio * 100.0)));
    CEditConfigBase::OnCancel();
}

void CEditTradeSysGeneral::UpdateDateLabels()
{
    m_Params.TrainingEntries = SliderPos(m_TotalBars);
    if (m_nEntries > 0) {
        const int start = TrainingStartIndex(m_nEntries, m_nCurrentKind, m_Params.TrainingEntries);
        if (start >= 0) {
            ShowDate(m_StartDate, start);
            CString count;
            count.Format("%i", m_Params.TrainingEntries);
            if (m_BarCount.GetSafeHwnd()) m_BarCount.SetCaption(count);
        }
    }
    SetModified();
}

void CEditTradeSysGeneral::OnDefault()
{
    m_Params.TrainingEntries = m_nEntries;
    SetSliderPos(m_TotalBars, std::min(m_nEntries, TradeBarsRange(m_nEntries, m_nCurrentKind).max));
    m_Params.StartingValue = kDefaultStartingValue;
    m_Params.CostPerTrade = kDefaultCostPerTrade;
    m_Params.OptimizationRatio = kDefaultTowards;
    SetSliderPos(m_OptimizeTowards, static_cast<int>(kDefaultTowards * 100));
    m_Params.OptimizeIndicators = m_nCurrentKind == kTradeSystemTypeGN ? 1 : 0;
    if (m_StartingValue.GetSafeHwnd()) m_StartingValue.SetWindowText(TwoDecimals(m_Params.StartingValue));
    if (m_CostPerTrade.GetSafeHwnd()) m_CostPerTrade.SetWindowText(TwoDecimals(m_Params.CostPerTrade));
    SetControlOn(m_OptimizeInputs, DISPID_QXCHECK_Check, m_Params.OptimizeIndicators);
    UpdateDateLabels();
    SetModified();
}

BOOL CEditTradeSysGeneral::Validate()
{
    if (!UpdateData(TRUE)) return FALSE;
    const int initialised = m_bInitialised;
    m_bInitialised = 0;
    m_Params.StartingValue = static_cast<float>(BoxNumber(m_StartingValue));
    if (m_StartingValue.GetSafeHwnd()) m_StartingValue.SetWindowText(TwoDecimals(m_Params.StartingValue));
    m_bInitialised = initialised;
    if (m_Params.StartingValue < kMinStartingValue) {
        CString message;
        message.Format(kStartingValueTooLow, kMinStartingValue);
        ShowConfigMessage(this, message, MB_OK | MB_ICONERROR);
        m_StartingValue.SetFocus();
        return FALSE;
    }
    const double cost = BoxNumber(m_CostPerTrade);
    if (cost > kMaxCostPerTrade) {
        // Refused as typed: rounded to a float it would read as another amount.
        ShowConfigMessage(this, kCostOutOfRange, MB_OK | MB_ICONERROR);
        m_CostPerTrade.SetFocus();
        return FALSE;
    }
    m_bInitialised = 0;
    m_Params.CostPerTrade = static_cast<float>(cost);
    if (m_CostPerTrade.GetSafeHwnd()) m_CostPerTrade.SetWindowText(TwoDecimals(m_Params.CostPerTrade));
    m_bInitialised = initialised;
    if (m_Params.CostPerTrade < 0) {
        ShowConfigMessage(this, kCostTooLow, MB_OK | MB_ICONERROR);
        m_CostPerTrade.SetFocus();
        return FALSE;
    }
    m_Params.OptimizeIndicators = IsControlOn(m_OptimizeInputs, DISPID_QXCHECK_Check);
    m_Params.TrainingEntries = SliderPos(m_TotalBars);
    return TRUE;
}

void CEditTradeSysGeneral::WriteParams()
{
    ITradeSystemBase* trade = m_pCOMContainer ? m_pCOMContainer->m_pTradeSystemBase : nullptr;
    if (!trade) return;
    m_Params.OptimizationRatio = SliderPos(m_OptimizeTowards) / 100.0;
    if (m_nEntries == 0 && m_Params.TrainingEntries < 0) m_Params.TrainingEntries = kDefaultTotalBars;
    // The cash per trade follows the starting value while the user never set it apart.
    TTradeSysParams* own = nullptr;
    if (SUCCEEDED(trade->get_TradeSystemParams(&own)) && own && own->MaxTradeValue == own->StartingValue &&
        own->StartingValue != m_Params.StartingValue)
        m_Params.MaxTradeValue = m_Params.StartingValue;
    trade->put_TradeSystemParams(&m_Params);
}

void CEditTradeSysGeneral::SaveSettings()
{
    if (!Validate()) return;
    ITradeSystemBase* trade = m_pCOMContainer ? m_pCOMContainer->m_pTradeSystemBase : nullptr;
    INT kind = -1;
    if (!trade || FAILED(trade->get_TradeSystemType(&kind))) kind = -1;
    const int selected = m_Kind.GetSafeHwnd() ? m_Kind.GetCurSel() : m_nCurrentKind;
    const bool same = selected == kind;
    CZEVAProgMngr* progMngr = GetProgMngr();
    WriteParams();
    if (same && progMngr) progMngr->PostToMainView(UM_TRADESYSTEMTYPE, 0, 0);
    SetFileModified();
    m_bModified = 0;
    UpdateButtons();
    if (!same && progMngr) progMngr->PostToMainView(UM_TRADESYSTEMTYPE, 1, selected);
}

void CEditTradeSysGeneral::OnKindChanged()
{
    const int selected = m_Kind.GetCurSel();
    if (m_OptimizeInputs.GetSafeHwnd()) m_OptimizeInputs.EnableWindow(selected == kTradeSystemTypeGN);
    if (selected != m_nCurrentKind) SetModified();
}

void CEditTradeSysGeneral::OnStartingValueChanged()
{
    if (m_bInitialised == 1 && static_cast<float>(BoxNumber(m_StartingValue)) != m_Params.StartingValue)
        SetModified();
}

void CEditTradeSysGeneral::OnCostChanged()
{
    if (m_bInitialised == 1 && static_cast<float>(BoxNumber(m_CostPerTrade)) != m_Params.CostPerTrade)
        SetModified();
}

void CEditTradeSysGeneral::OnOptimizeInputsClicked()
{
    SetModified();
}

void CEditTradeSysGeneral::OnTowardsStopSliding()
{
    SetModified();
}

void CEditTradeSysGeneral::OnBarsMoved(long position)
{
    if (m_bInitialised == 1 && position != m_Params.TrainingEntries) UpdateDateLabels();
}

void CEditTradeSysGeneral::OnBarsStopSliding()
{
    UpdateDateLabels();
}

void CEditTradeSysGeneral::OnDefaultClicked()
{
    OnDefault();
}
