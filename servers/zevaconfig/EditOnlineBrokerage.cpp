#include "servers/zevaconfig/EditOnlineBrokerage.h"

#include <cstdlib>

#include "foundation/programs/ZEVAProgMngr.h"
#include "platform/gui/SystemMetrics.h"
#include "servers/zevaconfig/ZEVAConfigResource.h"
#include "uilib/WindowLayout.h"

namespace {

constexpr UINT kBrokerageLabelIds[CEditOnlineBrokerage::kLabelCount] = {
    IDC_BROKER_LIST_LABEL, IDC_BROKER_ACCOUNT_LABEL, IDC_BROKER_NEAREST_LABEL, IDC_BROKER_LOT_LABEL};
constexpr const char* kBrokers[] = {"None", "Ameritrade", "eTrade"};
constexpr const char* kLotSizes[] = {"10", "25", "50", "100", "1000", "Lot Size"};
// What follows the value mode: the rounding of the share count.
constexpr UINT kRoundingIds[] = {IDC_BROKER_ROUND,         IDC_BROKER_UP,
                                 IDC_BROKER_DOWN,          IDC_BROKER_LOT_SIZE,
                                 IDC_BROKER_NEAREST_LABEL, IDC_BROKER_LOT_LABEL};
constexpr UINT kAccountIds[] = {IDC_BROKER_ACCOUNT_LABEL, IDC_BROKER_ACCOUNT};

constexpr int kDefaultValue = 2500;
constexpr int kDefaultShares = 0;
constexpr int kDefaultLotSize = 100;
constexpr COLORREF kChosenText = RGB(0, 0, 0);
constexpr COLORREF kChosenShadow = RGB(0, 0, 0);
constexpr COLORREF kOtherShadow = RGB(255, 255, 255);

} // namespace

BEGIN_MESSAGE_MAP(CEditOnlineBrokerage, CEditConfigBase)
ON_CONTROL(CBN_SELCHANGE, IDC_BROKER_LIST, &CEditOnlineBrokerage::OnBrokerChanged)
ON_CONTROL(CBN_SELCHANGE, IDC_BROKER_LOT_SIZE, &CEditOnlineBrokerage::OnPlainChanged)
ON_CONTROL(EN_CHANGE, IDC_BROKER_ACCOUNT, &CEditOnlineBrokerage::OnPlainChanged)
ON_CONTROL(EN_KILLFOCUS, IDC_BROKER_ACCOUNT, &CEditOnlineBrokerage::OnAccountKillFocus)
ON_CONTROL(EN_CHANGE, IDC_BROKER_VALUE, &CEditOnlineBrokerage::OnNumberChanged)
ON_CONTROL(EN_CHANGE, IDC_BROKER_SHARES, &CEditOnlineBrokerage::OnNumberChanged)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CEditOnlineBrokerage, CEditConfigBase)
ON_EVENT(CEditOnlineBrokerage, IDC_CONFIG_DEFAULT, DISPID_CLICK, OnDefaultClicked, VTS_NONE)
ON_EVENT(CEditOnlineBrokerage, IDC_BROKER_BY_VALUE, DISPID_CLICK, OnByValueClicked, VTS_NONE)
ON_EVENT(CEditOnlineBrokerage, IDC_BROKER_BY_SHARES, DISPID_CLICK, OnBySharesClicked, VTS_NONE)
ON_EVENT(CEditOnlineBrokerage, IDC_BROKER_ROUND, DISPID_CLICK, OnPlainChanged, VTS_NONE)
ON_EVENT(CEditOnlineBrokerage, IDC_BROKER_UP, DISPID_CLICK, OnUpClicked, VTS_NONE)
ON_EVENT(CEditOnlineBrokerage, IDC_BROKER_DOWN, DISPID_CLICK, OnDownClicked, VTS_NONE)
END_EVENTSINK_MAP()

CEditOnlineBrokerage::CEditOnlineBrokerage(CWnd* parent)
    : CEditConfigBase(kPageNumber, IDD_EDIT_ONLINE_BROKERAGE, parent)
{}

CEditOnlineBrokerage::~CEditOnlineBrokerage()
{
    if (GetSafeHwnd()) DestroyWindow();
}

void CEditOnlineBrokerage::DoDataExchange(CDataExchange* pDX)
{
    CEditConfigBase::DoDataExchange(pDX);
    ExchangePageControls(pDX, m_Apply, m_Cancel, m_Default, m_Group);
    for (int i = 0; i < kLabelCount; ++i)
        DDX_Control(pDX, static_cast<int>(kBrokerageLabelIds[i]), m_Labels[i]);
    DDX_Control(pDX, IDC_BROKER_BY_VALUE, m_ByValue);
    DDX_Control(pDX, IDC_BROKER_BY_SHARES, m_ByShares);
    DDX_Control(pDX, IDC_BROKER_UP, m_Up);
    DDX_Control(pDX, IDC_BROKER_DOWN, m_Down);
    DDX_Control(pDX, IDC_BROKER_ROUND, m_Round);
    DDX_Control(pDX, IDC_BROKER_LIST, m_Broker);
    DDX_Control(pDX, IDC_BROKER_LOT_SIZE, m_LotSize);
    DDX_Control(pDX, IDC_BROKER_ACCOUNT, m_Account);
    DDX_Control(pDX, IDC_BROKER_VALUE, m_Value);
    DDX_Control(pDX, IDC_BROKER_SHARES, m_Shares);
}

int CEditOnlineBrokerage::Init(CWnd* parent, CWnd* viewCtrl, CCOMContainer* container,
                               CZEVAProgMngr* progMngr)
{
    if (m_bInitialised == 1) return 1;
    if (Create(parent, viewCtrl, container, progMngr, &m_Apply, &m_Cancel) != 1) return 0;
    m_Buttons1.push_back(&m_Default);
    m_Groups.push_back(&m_Group);
    m_ChecksOnFace.push_back(&m_Round);
    for (CQXRadioCtrl* radio : {&m_ByValue, &m_ByShares, &m_Up, &m_Down})
        m_RadiosOnFace.push_back(radio);
    for (CQXStaticCtrl& label : m_Labels)
        m_StaticsOnFace.push_back(&label);
    ApplyColorScheme();
    for (const char* broker : kBrokers)
        m_Broker.AddString(broker);
    for (const char* lot : kLotSizes)
        m_LotSize.AddString(lot);
    OnCancel();
    m_bInitialised = 1;
    return 1;
}

void CEditOnlineBrokerage::ShowValue(int value)
{
    CString text;
    text.Format("%i.00", value);
    m_Value.SetWindowText(text);
}

void CEditOnlineBrokerage::ShowShares(int shares)
{
    CString text;
    text.Format("%i", shares);
    m_Shares.SetWindowText(text);
}

void CEditOnlineBrokerage::SelectLotSize(int lotSize)
{
    CString text;
    text.Format("%i", lotSize);
    m_LotSize.SetCurSel(-1);
    m_LotSize.SelectString(-1, text);
}

BOOL CEditOnlineBrokerage::TransferAccount(int direction)
{
    if (direction == 1) {
        if (!UpdateData(TRUE)) return FALSE;
        CString text;
        m_Account.GetWindowText(text);
        m_strAccount = text.Trim();
        return TRUE;
    }
    const BOOL done = UpdateData(FALSE);
    m_Account.SetWindowText(m_strAccount);
    return done;
}

void CEditOnlineBrokerage::OnCancel()
{
    if (CZEVAProgMngr* settings = GetProgMngr()) {
        m_Broker.SetCurSel(settings->m_nOnlineBrokerage);
        m_strAccount = settings->GetBrokerAccount();
        m_Account.SetWindowText(m_strAccount);
        SetControlOn(m_ByValue, DISPID_QXRADIO_Check, settings->m_bTradeByValue);
        SetControlOn(m_ByShares, DISPID_QXRADIO_Check, !settings->m_bTradeByValue);
        ShowValue(settings->m_nTradeValue);
        ShowShares(settings->m_nSetTotQty);
        SetControlOn(m_Round, DISPID_QXCHECK_Check, settings->m_bRoundShares);
        SetControlOn(m_Up, DISPID_QXRADIO_Check, settings->m_bRoundSharesUp);
        SetControlOn(m_Down, DISPID_QXRADIO_Check, !settings->m_bRoundSharesUp);
        SelectLotSize(settings->m_nRoundLotSizeTo);
    }
    UpdateModeControls();
    UpdateAccountControls();
    CEditConfigBase::OnCancel();
}

void CEditOnlineBrokerage::SaveSettings()
{
    CZEVAProgMngr* settings = GetProgMngr();
    if (!settings || !TransferAccount(1)) return;
    settings->SetOnlineBrokerage(m_Broker.GetCurSel());
    settings->SetOnlineBrokerageAccount(m_strAccount);
    settings->SetTradeByValue(IsControlOn(m_ByValue, DISPID_QXRADIO_Check));
    settings->SetTotValue(static_cast<int>(GetWindowNumber(&m_Value)));
    settings->SetTotQty(static_cast<int>(GetWindowNumber(&m_Shares)));
    settings->SetRoundShares(IsControlOn(m_Round, DISPID_QXCHECK_Check));
    settings->SetRoundSharesUp(IsControlOn(m_Up, DISPID_QXRADIO_Check));
    // "Lot Size" reads as 0 (no rounding); without a selection the stored lot stays.
    if (const int lot = m_LotSize.GetCurSel(); lot >= 0) {
        CString text;
        m_LotSize.GetLBText(lot, text);
        settings->SetRoundLotSizeTo(std::atoi(text));
    }
    m_bModified = 0;
    UpdateButtons();
}

void CEditOnlineBrokerage::OnDefault()
{
    SetControlOn(m_ByValue, DISPID_QXRADIO_Check, TRUE);
    SetControlOn(m_ByShares, DISPID_QXRADIO_Check, FALSE);
    ShowValue(kDefaultValue);
    ShowShares(kDefaultShares);
    SetControlOn(m_Round, DISPID_QXCHECK_Check, TRUE);
    SetControlOn(m_Up, DISPID_QXRADIO_Check, TRUE);
    SetControlOn(m_Down, DISPID_QXRADIO_Check, FALSE);
    SelectLotSize(kDefaultLotSize);
    TransferAccount(0);
    UpdateModeControls();
    UpdateAccountControls();
    SetModified();
}

void CEditOnlineBrokerage::OnDefaultClicked()
{
    OnDefault();
}

void CEditOnlineBrokerage::ColorModeRadio(CQXRadioCtrl& radio, BOOL chosen)
{
    if (!radio.GetSafeHwnd()) return;
    radio.SetProperty(DISPID_FORECOLOR, VT_UI4, chosen ? kChosenText : ::GetSysColor(COLOR_GRAYTEXT));
    radio.SetProperty(DISPID_QXRADIO_ColorTextShadow, VT_UI4, chosen ? kChosenShadow : kOtherShadow);
}

void CEditOnlineBrokerage::UpdateModeControls()
{
    const BOOL byValue = IsControlOn(m_ByValue, DISPID_QXRADIO_Check);
    ColorModeRadio(m_ByValue, byValue);
    ColorModeRadio(m_ByShares, !byValue);
    m_Value.EnableWindow(byValue);
    m_Shares.EnableWindow(!byValue);
    for (UINT id : kRoundingIds)
        if (CWnd* control = GetDlgItem(static_cast<int>(id))) control->EnableWindow(byValue);
}

void CEditOnlineBrokerage::UpdateAccountControls()
{
    const BOOL enable = m_Broker.GetCurSel() == kAccountBroker ? TRUE : FALSE;
    for (UINT id : kAccountIds)
        if (CWnd* control = GetDlgItem(static_cast<int>(id))) control->EnableWindow(enable);
}

void CEditOnlineBrokerage::OnByValueClicked()
{
    SetControlOn(m_ByShares, DISPID_QXRADIO_Check, !IsControlOn(m_ByValue, DISPID_QXRADIO_Check));
    UpdateModeControls();
    SetModified();
}

void CEditOnlineBrokerage::OnBySharesClicked()
{
    SetControlOn(m_ByValue, DISPID_QXRADIO_Check, !IsControlOn(m_ByShares, DISPID_QXRADIO_Check));
    UpdateModeControls();
    SetModified();
}

void CEditOnlineBrokerage::OnUpClicked()
{
    SetControlOn(m_Down, DISPID_QXRADIO_Check, !IsControlOn(m_Up, DISPID_QXRADIO_Check));
    SetModified();
}

void CEditOnlineBrokerage::OnDownClicked()
{
    SetControlOn(m_Up, DISPID_QXRADIO_Check, !IsControlOn(m_Down, DISPID_QXRADIO_Check));
    SetModified();
}

void CEditOnlineBrokerage::OnPlainChanged()
{
    SetModified();
}

void CEditOnlineBrokerage::OnNumberChanged()
{
    SetModifiedAfterInit();
}

void CEditOnlineBrokerage::OnBrokerChanged()
{
    SetModified();
    UpdateAccountControls();
}

void CEditOnlineBrokerage::OnAccountKillFocus()
{
    CString text;
    m_Account.GetWindowText(text);
    m_strAccount = text.Trim();
    m_Account.SetWindowText(m_strAccount);
}
