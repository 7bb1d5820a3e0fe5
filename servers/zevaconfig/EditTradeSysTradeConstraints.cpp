#include "servers/zevaconfig/EditTradeSysTradeConstraints.h"

#include <cmath>

#include "foundation/base/EnumNames.h"
#include "foundation/base/NumberFormat.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "interfaces/ITradeSystemBase.h"
#include "platform/core/WinMessages.h"
#include "servers/zevaconfig/EditPageStrings.h"
#include "servers/zevaconfig/ZEVAConfigModule.h"
#include "servers/zevaconfig/ZEVAConfigResource.h"
#include "uilib/WindowLayout.h"

namespace {

constexpr UINT kPointIds[] = {IDC_TSC_BUY, IDC_TSC_SELL, IDC_TSC_SHORT, IDC_TSC_COVER};
constexpr UINT kPositionIds[] = {IDC_TSC_LONG_ONLY, IDC_TSC_SHORT_ONLY, IDC_TSC_LONG_AND_SHORT};
constexpr int kTradePointCount = 13;
constexpr const char* kShareFormat = "%0.1f%%";
constexpr const char* kBarsFormat = "%0.0f";
constexpr double kShareScale = 1000.0;
constexpr double kMinShare = 0.01, kMaxLongShare = 0.99, kMaxShortShare = 0.25;
constexpr int kMinBars = 1, kMaxBars = 25;
constexpr UINT kShareStep = 5, kBarsStep = 1;
constexpr double kSpinWidth = 0.5;
constexpr const char* kCashMaxTooLow = "Set \"Per Trade Maximum\"\n to %0.2f or Above.";
constexpr const char* kCashMaxTip = "Maximum Available Cash Per Trade";

} // namespace

BEGIN_MESSAGE_MAP(CEditTradeSysTradeConstraints, CEditConfigBase)
ON_MESSAGE(UM_SPINDELTA, &CEditTradeSysTradeConstraints::OnSpinDelta)
ON_CONTROL(CBN_SELCHANGE, IDC_TSC_BUY, &CEditTradeSysTradeConstraints::OnPointChanged)
ON_CONTROL(CBN_SELCHANGE, IDC_TSC_SELL, &CEditTradeSysTradeConstraints::OnPointChanged)
ON_CONTROL(CBN_SELCHANGE, IDC_TSC_SHORT, &CEditTradeSysTradeConstraints::OnPointChanged)
ON_CONTROL(CBN_SELCHANGE, IDC_TSC_COVER, &CEditTradeSysTradeConstraints::OnPointChanged)
ON_CONTROL(EN_CHANGE, IDC_TSC_MAX_OPEN, &CEditTradeSysTradeConstraints::OnMaxOpenChanged)
ON_CONTROL(EN_CHANGE, IDC_TSC_CASH_MAX, &CEditTradeSysTradeConstraints::OnCashChanged)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CEditTradeSysTradeConstraints, CEditConfigBase)
ON_EVENT(CEditTradeSysTradeConstraints, IDC_CONFIG_DEFAULT, DISPID_CLICK, OnDefaultClicked, VTS_NONE)
ON_EVENT(CEditTradeSysTradeConstraints, IDC_TSC_LONG_ONLY, DISPID_CLICK, OnLongOnly, VTS_NONE)
ON_EVENT(CEditTradeSysTradeConstraints, IDC_TSC_SHORT_ONLY, DISPID_CLICK, OnShortOnly, VTS_NONE)
ON_EVENT(CEditTradeSysTradeConstraints, IDC_TSC_LONG_AND_SHORT, DISPID_CLICK, OnLongAndShort, VTS_NONE)
ON_EVENT(CEditTradeSysTradeConstraints, IDC_TSC_UNLIMITED_VOLUME, DISPID_CLICK, OnVolumeClicked, VTS_NONE)
ON_EVENT(CEditTradeSysTradeConstraints, IDC_TSC_LIMITED_VOLUME, DISPID_CLICK, OnVolumeClicked, VTS_NONE)
ON_EVENT(CEditTradeSysTradeConstraints, IDC_TSC_USE_CASH_MAX, DISPID_CLICK, OnUseCashClicked, VTS_NONE)
END_EVENTSINK_MAP()

CEditTradeSysTradeConstraints::CEditTradeSysTradeConstraints(CWnd* parent)
    : CEditConfigBase(CString("CEditTradeSysTradeConstraints"), IDD_EDIT_TRADESYS_CONSTRAINTS, parent)
{}

CEditTradeSysTradeConstraints::~CEditTradeSysTradeConstraints()
{
    if (GetSafeHwnd()) DestroyWindow();
}

void CEditTradeSysTradeConstraints::DoDataExchange(CDataExchange* pDX)
{
    CEditConfigBase::DoDataExchange(pDX);
    ExchangePageControls(pDX, m_Apply, m_Cancel, m_Default, m_Group);
    for (int i = 0; i < 4; ++i)
        DDX_Control(pDX, static_cast<int>(kPointIds[i]), m_Points[i]);
    for (int i = 0; i < 3; ++i)
        DDX_Control(pDX, static_cast<int>(kPositionIds[i]), m_Positions[i]);
    DDX_Control(pDX, IDC_TSC_UNLIMITED_VOLUME, m_UnlimitedVolume);
    DDX_Control(pDX, IDC_TSC_LIMITED_VOLUME, m_LimitedVolume);
    DDX_Control(pDX, IDC_TSC_USE_CASH_MAX, m_UseCashMax);
    DDX_Control(pDX, IDC_TSC_CASH_MAX_LABEL, m_CashMaxLabel);
    DDX_Control(pDX, IDC_TSC_MAX_OPEN, m_MaxOpen);
    DDX_Control(pDX, IDC_TSC_CASH_MAX, m_CashMax);
    DDX_Control(pDX, IDC_TSC_BARS_VALUE, m_BarsValue);
    DDX_Control(pDX, IDC_TSC_LONG_VALUE, m_LongValue);
    DDX_Control(pDX, IDC_TSC_SHORT_VALUE, m_ShortValue);
    DDX_Control(pDX, IDC_TSC_BARS_SPIN, m_BarsSpin);
    DDX_Control(pDX, IDC_TSC_LONG_SPIN, m_LongSpin);
    DDX_Control(pDX, IDC_TSC_SHORT_SPIN, m_ShortSpin);
}

int CEditTradeSysTradeConstraints::Init(CWnd* parent, CWnd* viewCtrl, CCOMContainer* container,
                                        CZEVAProgMngr* progMngr)
{
    if (m_bInitialised == 1) return 1;
    if (!container || !container->m_pTradeSystemBase) return 0;
    if (Create(parent, viewCtrl, container, progMngr, &m_Apply, &m_Cancel) != 1) return 0;
    m_Buttons1.push_back(&m_Default);
    m_Groups.push_back(&m_Group);
    for (CQXRadioCtrl& radio : m_Positions)
        m_RadiosOnFace.push_back(&radio);
    m_RadiosOnFace.push_back(&m_UnlimitedVolume);
    m_RadiosOnFace.push_back(&m_LimitedVolume);
    m_ChecksOnFace.push_back(&m_UseCashMax);
    m_StaticsOnFace.push_back(&m_CashMaxLabel);
    ApplyColorScheme();
    const struct {
        CSpinCtrlExt& spin;
        CWnd& value;
        const char* format;
        double scale, low, high;
        UINT step;
    } spins[] = {
        {m_LongSpin, m_LongValue, kShareFormat, kShareScale, kMinShare, kMaxLongShare, kShareStep},
        {m_ShortSpin, m_ShortValue, kShareFormat, kShareScale, kMinShare, kMaxShortShare, kShareStep},
        {m_BarsSpin, m_BarsValue, kBarsFormat, 1.0, kMinBars, kMaxBars, kBarsStep}};
    for (const auto& s : spins) {
        s.spin.Setup(&s.value, s.format, s.scale, 2, kSpinWidth);
        s.spin.SetRange(s.low, s.high);
        if (s.spin.GetSafeHwnd()) AddSpinAcceleration(&s.spin, 0, s.step, FALSE);
    }
    for (CComboBox& combo : m_Points)
        if (combo.GetSafeHwnd())
            for (int point = 0; point < kTradePointCount; ++point)
                combo.AddString(GetTradePointName(point));
    if (m_CashMaxLabel.GetSafeHwnd()) m_CashMaxLabel.SetToolTipText(kCashMaxTip);
    OnCancel();
    m_bInitialised = 1;
    return 1;
}

void CEditTradeSysTradeConstraints::SetPositions(int allowed)
{
    for (int i = 0; i < 3; ++i)
        SetControlOn(m_Positions[i], DISPID_QXRADIO_Check, i == allowed);
}

void CEditTradeSysTradeConstraints::ShowParams()
{
    const int points[] = {m_Params.BuyPoint, m_Params.SellPoint, m_Params.ShortPoint, m_Params.CoverPoint};
    for (int i = 0; i < 4; ++i)
        if (m_Points[i].GetSafeHwnd()) m_Points[i].SetCurSel(points[i]);
    SetPositions(m_Params.PosAllowed);
    // The boxes report their own changes; showing the record is not one.
    const int initialised = m_bInitialised;
    m_bInitialised = 0;
    CString text;
    text.Format("%i", m_Params.MaxOpenPos);
    if (m_MaxOpen.GetSafeHwnd()) m_MaxOpen.SetWindowText(text);
    if (m_CashMax.GetSafeHwnd()) m_CashMax.SetWindowText(TwoDecimals(m_Params.MaxTradeValue));
    m_bInitialised = initialised;
    SetControlOn(m_UnlimitedVolume, DISPID_QXRADIO_Check, m_Params.UnlimitedVol == 1);
    SetControlOn(m_LimitedVolume, DISPID_QXRADIO_Check, m_Params.UnlimitedVol == 0);
    m_BarsSpin.SetPos(m_Params.AvgVolInterval);
    m_LongSpin.SetPos(m_Params.LongVolThresh);
    m_ShortSpin.SetPos(m_Params.ShortVolThresh);
    SetControlOn(m_UseCashMax, DISPID_QXCHECK_Check, m_Params.UseMaxTradeValue);
}

void CEditTradeSysTradeConstraints::UpdateModified()
{
    m_bModified = m_pParams && !(m_Params == *m_pParams) ? 1 : 0;
    UpdateButtons();
}

void CEditTradeSysTradeConstraints::OnCancel()
{
    TTradeSysParams* params = nullptr;
    if (m_pCOMContainer && m_pCOMContainer->m_pTradeSystemBase &&
        SUCCEEDED(m_pCOMContainer->m_pTradeSystemBase->get_TradeSystemParams(&params)) && params) {
        m_pParams = params;
        m_Params = *params;
    }
    ShowParams();
    CEditConfigBase::OnCancel();
}

void CEditTradeSysTradeConstraints::OnDefault()
{
    m_Params = TTradeSysParams();
    ShowParams();
    UpdateModified();
}

BOOL CEditTradeSysTradeConstraints::Validate()
{
    if (!UpdateData(TRUE)) return FALSE;
    CString text;
    if (m_CashMax.GetSafeHwnd()) m_CashMax.GetWindowText(text);
    KeepNumberChars(text);
    double value = 0.0;
    if (!text.IsEmpty()) {
        value = GetWindowNumber(&m_CashMax);
        if (value < kMinCashPerTrade) {
            CString message;
            message.Format(kCashMaxTooLow, kMinCashPerTrade);
            ShowConfigMessage(this, message, MB_OK | MB_ICONERROR);
            m_CashMax.SetFocus();
            return FALSE;
        }
    }
    m_Params.MaxTradeValue = static_cast<float>(value);
    const int initialised = m_bInitialised;
    m_bInitialised = 0;
    if (m_CashMax.GetSafeHwnd()) m_CashMax.SetWindowText(TwoDecimals(m_Params.MaxTradeValue));
    m_bInitialised = initialised;
    return TRUE;
}

void CEditTradeSysTradeConstraints::SaveSettings()
{
    if (!Validate()) return;
    const bool changed = m_pParams && !(m_Params == *m_pParams);
    m_bModified = changed ? 1 : 0;
    if (changed) {
        *m_pParams = m_Params;
        if (CZEVAProgMngr* progMngr = GetProgMngr()) progMngr->PostToMainView(UM_TRADESYSTEMTYPE, 0, 0);
        SetFileModified();
        m_bModified = 0;
    }
    UpdateButtons();
}

void CEditTradeSysTradeConstraints::OnPointChanged()
{
    int* fields[] = {&m_Params.BuyPoint, &m_Params.SellPoint, &m_Params.ShortPoint, &m_Params.CoverPoint};
    for (int i = 0; i < 4; ++i)
        if (m_Points[i].GetSafeHwnd()) *fields[i] = m_Points[i].GetCurSel();
    UpdateModified();
}

void CEditTradeSysTradeConstraints::OnLongOnly()
{
    m_Params.PosAllowed = 0;
    UpdateModified();
}

void CEditTradeSysTradeConstraints::OnShortOnly()
{
    m_Params.PosAllowed = 1;
    UpdateModified();
}

void CEditTradeSysTradeConstraints::OnLongAndShort()
{
    m_Params.PosAllowed = 2;
    UpdateModified();
}

void CEditTradeSysTradeConstraints::OnVolumeClicked()
{
    m_Params.UnlimitedVol = IsControlOn(m_UnlimitedVolume, DISPID_QXRADIO_Check) ? 1 : 0;
    UpdateModified();
}

void CEditTradeSysTradeConstraints::OnUseCashClicked()
{
    m_Params.UseMaxTradeValue = IsControlOn(m_UseCashMax, DISPID_QXCHECK_Check) ? 1 : 0;
    UpdateModified();
}

void CEditTradeSysTradeConstraints::OnMaxOpenChanged()
{
    if (m_bInitialised != 1) return;
    m_Params.MaxOpenPos = ReadIntFromEdit(&m_MaxOpen, -1, kMaxOpenPositionsLimit, 1);
    UpdateModified();
}

void CEditTradeSysTradeConstraints::OnCashChanged()
{
    if (m_bInitialised != 1) return;
    CString text;
    m_CashMax.GetWindowText(text);
    KeepNumberChars(text);
    m_Params.MaxTradeValue = static_cast<float>(GetWindowNumber(&m_CashMax));
    // An empty box is only settled by Apply.
    if (!text.IsEmpty()) UpdateModified();
}

LRESULT CEditTradeSysTradeConstraints::OnSpinDelta(WPARAM wParam, LPARAM)
{
    const auto identifier = static_cast<std::uint64_t>(wParam);
    if (identifier == m_LongSpin.GetIdentifier()) m_Params.LongVolThresh = m_LongSpin.GetPos();
    if (identifier == m_ShortSpin.GetIdentifier()) m_Params.ShortVolThresh = m_ShortSpin.GetPos();
    if (identifier == m_BarsSpin.GetIdentifier())
        m_Params.AvgVolInterval = static_cast<int>(std::lround(m_BarsSpin.GetPos()));
    UpdateModified();
    return 0;
}

void CEditTradeSysTradeConstraints::OnDefaultClicked()
{
    OnDefault();
}
