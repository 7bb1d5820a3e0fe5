#include "servers/zevaconfig/EditDisplayAndFormatting.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/programs/ZEVAProgMngr.h"
#include "platform/core/WinMessages.h"
#include "servers/zevaconfig/ZEVAConfigResource.h"

namespace {

constexpr UINT kDisplayLabelIds[CEditDisplayAndFormatting::kLabelCount] = {
    IDC_DISP_PRECISION_LABEL, IDC_DISP_INTERVAL_TITLE, IDC_DISP_PRED_LABEL, IDC_DISP_RETR_LABEL,
    IDC_DISP_UPDATES_LABEL,   IDC_DISP_LESS_LABEL,     IDC_DISP_MORE_LABEL,
};
// The controls "No Updates" switches off.
constexpr UINT kIntervalIds[] = {IDC_DISP_UPDATE_RATE, IDC_DISP_UPDATES_LABEL, IDC_DISP_LESS_LABEL,
                                 IDC_DISP_MORE_LABEL};
constexpr UINT kPredEditIds[3] = {IDC_DISP_PRED_PT1, IDC_DISP_PRED_PT2, IDC_DISP_PRED_PT3};
constexpr UINT kPredSpinIds[3] = {IDC_DISP_PRED_SPIN1, IDC_DISP_PRED_SPIN2, IDC_DISP_PRED_SPIN3};
constexpr UINT kRetrEditIds[3] = {IDC_DISP_RETR_PT1, IDC_DISP_RETR_PT2, IDC_DISP_RETR_PT3};
constexpr UINT kRetrSpinIds[3] = {IDC_DISP_RETR_SPIN1, IDC_DISP_RETR_SPIN2, IDC_DISP_RETR_SPIN3};
constexpr UINT kKeyPtIds[3] = {IDC_DISP_KEY_PT1, IDC_DISP_KEY_PT2, IDC_DISP_KEY_PT3};

constexpr double kRetrStep = 0.001;
constexpr double kRetrLow[3] = {0.001, 0.002, 0.003};
constexpr double kRetrHigh[3] = {0.998, 0.999, 1.0};
constexpr int kPredLow[3] = {1, 2, 3};
constexpr int kPredHigh[3] = {13, 14, 15};
constexpr int kMinUpdateRate = 1, kMaxUpdateRate = 25;

// The defaults of the Default button.
constexpr double kDefaultRange = 0.95;
constexpr int kDefaultPrecision = 4;
constexpr int kDefaultPredPt[3] = {1, 3, 5};
constexpr int kDefaultKeyPt = 2;
constexpr float kDefaultRetrPt[4] = {0.0916667f, 0.1833333f, 0.275f, 0.55f};
constexpr int kDefaultUpdateRate = 13;

// UM_SETTINGCHANGED codes.
constexpr WPARAM kPredPointsChanged = 5;
constexpr WPARAM kRetracementPointsChanged = 6;

// Retracement points in the units the store keeps them in.
constexpr double kRetrStoreScale = 10000.0;
long long StoredRetracement(double value)
{
    return std::llround(value * kRetrStoreScale);
}

double RoundTo4(double value)
{
    return std::floor(value * 10000.0 + 0.5) / 10000.0;
}

} // namespace

BEGIN_MESSAGE_MAP(CEditDisplayAndFormatting, CEditConfigBase)
ON_MESSAGE(UM_SPINDELTA, &CEditDisplayAndFormatting::OnSpinDelta)
ON_CONTROL(EN_CHANGE, IDC_DISP_RANGE, &CEditDisplayAndFormatting::OnRangeChanged)
ON_CONTROL(EN_KILLFOCUS, IDC_DISP_RANGE, &CEditDisplayAndFormatting::OnRangeKillFocus)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CEditDisplayAndFormatting, CEditConfigBase)
ON_EVENT(CEditDisplayAndFormatting, IDC_CONFIG_DEFAULT, DISPID_CLICK, OnDefaultClicked, VTS_NONE)
ON_EVENT(CEditDisplayAndFormatting, IDC_DISP_NO_UPDATES, DISPID_CLICK, OnNoUpdatesClicked, VTS_NONE)
ON_EVENT(CEditDisplayAndFormatting, IDC_DISP_FIX_RANGE, DISPID_CLICK, OnFixRangeClicked, VTS_NONE)
ON_EVENT_RANGE(CEditDisplayAndFormatting, IDC_DISP_FEED_FORMAT, IDC_DISP_DEFAULT_FORMAT, DISPID_CLICK,
               OnFormatClicked, VTS_NONE)
ON_EVENT_RANGE(CEditDisplayAndFormatting, IDC_DISP_KEY_PT1, IDC_DISP_KEY_PT3, DISPID_CLICK, OnKeyPointClicked,
               VTS_NONE)
ON_EVENT(CEditDisplayAndFormatting, IDC_DISP_UPDATE_RATE, DISPID_QXSLIDEREVENTS_Position, OnUpdateRateMoved,
         VTS_I4)
END_EVENTSINK_MAP()

CEditDisplayAndFormatting::CEditDisplayAndFormatting(CWnd* parent)
    : CEditConfigBase(kPageNumber, IDD_EDIT_DISPLAY_AND_FORMATTING, parent)
{}

CEditDisplayAndFormatting::~CEditDisplayAndFormatting()
{
    if (GetSafeHwnd()) DestroyWindow();
}

void CEditDisplayAndFormatting::DoDataExchange(CDataExchange* pDX)
{
    CEditConfigBase::DoDataExchange(pDX);
    ExchangePageControls(pDX, m_Apply, m_Cancel, m_Default, m_Group);
    for (int i = 0; i < kLabelCount; ++i)
        DDX_Control(pDX, static_cast<int>(kDisplayLabelIds[i]), m_Labels[i]);
    DDX_Control(pDX, IDC_DISP_FIX_RANGE, m_FixRange);
    DDX_Control(pDX, IDC_DISP_NO_UPDATES, m_NoUpdates);
    DDX_Control(pDX, IDC_DISP_DEFAULT_FORMAT, m_DefaultFormat);
    DDX_Control(pDX, IDC_DISP_FEED_FORMAT, m_FeedFormat);
    DDX_Control(pDX, IDC_DISP_UPDATE_RATE, m_UpdateRate);
    DDX_Control(pDX, IDC_DISP_RANGE, m_RangeEdit);
    DDX_Control(pDX, IDC_DISP_RANGE_SPIN, m_RangeSpin);
    DDX_Control(pDX, IDC_DISP_PRECISION, m_PrecisionEdit);
    DDX_Control(pDX, IDC_DISP_PRECISION_SPIN, m_PrecisionSpin);
    for (int i = 0; i < 3; ++i) {
        DDX_Control(pDX, static_cast<int>(kKeyPtIds[i]), m_KeyPt[i]);
        DDX_Control(pDX, static_cast<int>(kPredEditIds[i]), m_PredEdits[i]);
        DDX_Control(pDX, static_cast<int>(kPredSpinIds[i]), m_PredSpins[i]);
        DDX_Control(pDX, static_cast<int>(kRetrEditIds[i]), m_RetrEdits[i]);
        DDX_Control(pDX, static_cast<int>(kRetrSpinIds[i]), m_RetrSpins[i]);
    }
    // Only Apply reads the range; loading shows it through its spin.
    if (pDX->m_bSaveAndValidate) {
        DDX_Text(pDX, IDC_DISP_RANGE, m_dRange);
        DDV_MinMaxDouble(pDX, m_dRange, kMinRange, kMaxRange);
    }
}

int CEditDisplayAndFormatting::Init(CWnd* parent, CWnd* viewCtrl, CCOMContainer* container,
                                    CZEVAProgMngr* progMngr)
{
    if (m_bInitialised == 1) return 1;
    if (Create(parent, viewCtrl, container, progMngr, &m_Apply, &m_Cancel) != 1) return 0;
    m_Buttons1.push_back(&m_Default);
    m_Groups.push_back(&m_Group);
    for (CQXStaticCtrl& label : m_Labels)
        m_StaticsOnFace.push_back(&label);
    m_ChecksOnFace.push_back(&m_FixRange);
    m_ChecksOnFace.push_back(&m_NoUpdates);
    for (CQXRadioCtrl* radio : {&m_DefaultFormat, &m_FeedFormat, &m_KeyPt[0], &m_KeyPt[1], &m_KeyPt[2]})
        m_RadiosOnFace.push_back(radio);
    m_SlidersOnFace.push_back(&m_UpdateRate);
    ApplyColorScheme();

    m_RangeSpin.Setup(&m_RangeEdit, "%0.2f", 100.0, 1, 0.0);
    m_RangeSpin.SetRange(kMinRange, kMaxRange);
    m_PrecisionSpin.Setup(&m_PrecisionEdit, "%0.0f", 1.0, 1, 0.0);
    m_PrecisionSpin.SetRange(0, 6);
    for (int i = 0; i < 3; ++i) {
        m_PredSpins[i].Setup(&m_PredEdits[i], "%0.0f", 1.0, 1, 0.0);
        m_PredSpins[i].SetRange(kPredLow[i], kPredHigh[i]);
        m_RetrSpins[i].Setup(&m_RetrEdits[i], "%0.3f", 1000.0, 1, 0.0);
        m_RetrSpins[i].SetRange(kRetrLow[i], kRetrHigh[i]);
    }
    if (m_UpdateRate.GetSafeHwnd()) {
        static const BYTE kTwoLongs[] = VTS_I4 VTS_I4;
        m_UpdateRate.InvokeHelper(DISPID_QXSLIDER_SetRange, DISPATCH_METHOD, VT_EMPTY, nullptr, kTwoLongs,
                                  kMinUpdateRate, kMaxUpdateRate);
        m_UpdateRate.SetProperty(DISPID_QXSLIDER_TicFreq, VT_I4, 1);
    }
    OnCancel();
    m_bInitialised = 1;
    return 1;
}

void CEditDisplayAndFormatting::SelectFormat(BOOL dataFeed)
{
    SetControlOn(m_FeedFormat, DISPID_QXRADIO_Check, dataFeed);
    SetControlOn(m_DefaultFormat, DISPID_QXRADIO_Check, !dataFeed);
}

void CEditDisplayAndFormatting::SelectKeyPoint(int index)
{
    for (int i = 0; i < 3; ++i)
        SetControlOn(m_KeyPt[i], DISPID_QXRADIO_Check, i == index);
}

int CEditDisplayAndFormatting::GetKeyPoint()
{
    for (int i = 0; i < 2; ++i)
        if (IsControlOn(m_KeyPt[i], DISPID_QXRADIO_Check)) return i;
    return 2;
}

int CEditDisplayAndFormatting::SliderPosition()
{
    LONG position = 0;
    if (m_UpdateRate.GetSafeHwnd()) m_UpdateRate.GetProperty(DISPID_QXSLIDER_Pos, VT_I4, &position);
    return position;
}

void CEditDisplayAndFormatting::SetPredPoint(int index, int value)
{
    m_PredSpins[index].SetPos(std::clamp(value, kPredLow[index], kPredHigh[index]));
}

void CEditDisplayAndFormatting::SetRetracementPoint(int index, double value)
{
    m_RetrSpins[index].SetPos(std::clamp(value, kRetrLow[index], kRetrHigh[index]));
}

void CEditDisplayAndFormatting::ReadPoints()
{
    for (int i = 0; i < 3; ++i) {
        m_nPredPt[i] = static_cast<int>(std::lround(m_PredSpins[i].GetPos()));
        m_fRetracementPt[i] = static_cast<float>(RoundTo4(m_RetrSpins[i].GetPos()));
    }
}

void CEditDisplayAndFormatting::UpdateIntervalControls()
{
    const BOOL enable = IsControlOn(m_NoUpdates, DISPID_QXCHECK_Check) ? FALSE : TRUE;
    for (UINT id : kIntervalIds)
        if (CWnd* control = GetDlgItem(static_cast<int>(id))) control->EnableWindow(enable);
}

void CEditDisplayAndFormatting::OnCancel()
{
    if (CZEVAProgMngr* settings = GetProgMngr()) {
        m_dRange = settings->m_nEGRange * 0.01;
        m_RangeSpin.SetPos(m_dRange);
        SetControlOn(m_FixRange, DISPID_QXCHECK_Check, settings->m_bEGFixedRange);
        SelectFormat(settings->m_bUseDataFeedPriceFormat);
        m_PrecisionSpin.SetPos(settings->m_nDecimalPrecision);
        for (int i = 0; i < 3; ++i) {
            m_PredSpins[i].SetPos(settings->m_nNNPredPt[i]);
            m_RetrSpins[i].SetPos(settings->m_fRetracementPt[i]);
        }
        m_fRetracementPt[3] = settings->m_fRetracementPt[3];
        ReadPoints();
        SelectKeyPoint(std::clamp(settings->m_nNNPredKeyPt, 0, 2));
        if (m_UpdateRate.GetSafeHwnd())
            m_UpdateRate.SetProperty(DISPID_QXSLIDER_Pos, VT_I4, settings->m_nUpdateRate);
        SetControlOn(m_NoUpdates, DISPID_QXCHECK_Check, settings->m_bNoUpdates);
    }
    UpdateIntervalControls();
    CEditConfigBase::OnCancel();
}

void CEditDisplayAndFormatting::OnDefault()
{
    m_dRange = kDefaultRange;
    m_RangeSpin.SetPos(kDefaultRange);
    m_PrecisionSpin.SetPos(kDefaultPrecision);
    SelectFormat(TRUE);
    for (int i = 0; i < 3; ++i) {
        m_PredSpins[i].SetPos(kDefaultPredPt[i]);
        m_RetrSpins[i].SetPos(kDefaultRetrPt[i]);
    }
    ReadPoints();
    m_fRetracementPt[3] = kDefaultRetrPt[3];
    SelectKeyPoint(kDefaultKeyPt);
    if (m_UpdateRate.GetSafeHwnd()) m_UpdateRate.SetProperty(DISPID_QXSLIDER_Pos, VT_I4, kDefaultUpdateRate);
    SetControlOn(m_FixRange, DISPID_QXCHECK_Check, FALSE);
    SetControlOn(m_NoUpdates, DISPID_QXCHECK_Check, FALSE);
    UpdateIntervalControls();
    SetModified();
}

void CEditDisplayAndFormatting::OnDefaultClicked()
{
    OnDefault();
}

void CEditDisplayAndFormatting::ChainPredPoints(bool up)
{
    ReadPoints();
    int* p = m_nPredPt;
    if (up) {
        if (p[0] >= p[1]) SetPredPoint(1, p[0] + 1);
        ReadPoints();
        if (p[1] >= p[2]) SetPredPoint(2, p[1] + 1);
    } else {
        if (p[1] >= p[2]) SetPredPoint(1, p[2] - 1);
        ReadPoints();
        if (p[0] >= p[1]) SetPredPoint(0, p[1] - 1);
    }
    ReadPoints();
}

void CEditDisplayAndFormatting::ChainRetracementPoints(bool up)
{
    ReadPoints();
    float* r = m_fRetracementPt;
    if (up) {
        for (int i = 0; i < 3; ++i) {
            if (r[i] < r[i + 1]) continue;
            if (i + 1 < 3) {
                SetRetracementPoint(i + 1, r[i] + kRetrStep);
                ReadPoints();
            } else {
                r[3] = static_cast<float>(RoundTo4(r[2] + kRetrStep));
            }
        }
    } else {
        if (r[2] >= r[3]) SetRetracementPoint(2, r[3] - kRetrStep);
        ReadPoints();
        for (int i = 1; i >= 0; --i) {
            if (r[i] >= r[i + 1]) SetRetracementPoint(i, r[i + 1] - kRetrStep);
            ReadPoints();
        }
    }
    ReadPoints();
}

LRESULT CEditDisplayAndFormatting::OnSpinDelta(WPARAM wParam, LPARAM lParam)
{
    const auto identifier = static_cast<std::uint64_t>(wParam);
    const bool up = lParam > 0;
    bool known = identifier == m_RangeSpin.GetIdentifier() || identifier == m_PrecisionSpin.GetIdentifier();
    for (int i = 0; i < 3; ++i) {
        if (identifier == m_PredSpins[i].GetIdentifier()) {
            ChainPredPoints(up);
            known = true;
        } else if (identifier == m_RetrSpins[i].GetIdentifier()) {
            ChainRetracementPoints(up);
            known = true;
        }
    }
    if (identifier == m_RangeSpin.GetIdentifier()) m_dRange = m_RangeSpin.GetPos();
    if (known) SetModifiedAfterInit();
    return 0;
}

void CEditDisplayAndFormatting::OnRangeChanged()
{
    if (m_bInitialised != 1) return;
    CString text;
    m_RangeEdit.GetWindowText(text);
    if (std::atof(text) != m_dRange) SetModified();
}

void CEditDisplayAndFormatting::OnRangeKillFocus()
{
    CString text;
    m_RangeEdit.GetWindowText(text);
    text.Trim();
    // An emptied field shows 0, which Apply then refuses.
    const double value = text.IsEmpty() ? 0.0 : std::clamp(std::atof(text), kMinRange, kMaxRange);
    m_dRange = value;
    m_RangeSpin.SetPos(value);
}

void CEditDisplayAndFormatting::OnNoUpdatesClicked()
{
    UpdateIntervalControls();
    SetModifiedAfterInit();
}

void CEditDisplayAndFormatting::OnFormatClicked(UINT id)
{
    SelectFormat(id == IDC_DISP_FEED_FORMAT);
    SetModifiedAfterInit();
}

void CEditDisplayAndFormatting::OnKeyPointClicked(UINT id)
{
    for (int i = 0; i < 3; ++i)
        if (kKeyPtIds[i] == id) SelectKeyPoint(i);
    SetModifiedAfterInit();
}

void CEditDisplayAndFormatting::OnFixRangeClicked()
{
    SetModified();
}

void CEditDisplayAndFormatting::OnUpdateRateMoved(long)
{
    SetModified();
}

void CEditDisplayAndFormatting::SaveSettings()
{
    CZEVAProgMngr* settings = GetProgMngr();
    if (!settings) return;
    ReadPoints();
    if (!UpdateData(TRUE)) return;
    settings->SetUseDataFeedPriceFormat(IsControlOn(m_FeedFormat, DISPID_QXRADIO_Check));
    settings->SetDecimalPrecision(static_cast<int>(m_PrecisionSpin.GetPos()));
    settings->SetEGFixedRange(IsControlOn(m_FixRange, DISPID_QXCHECK_Check));
    settings->SetEGRange(static_cast<int>(std::lround(m_dRange * 100.0)));
    settings->SetNoUpdates(IsControlOn(m_NoUpdates, DISPID_QXCHECK_Check));
    settings->SetUpdateRate(SliderPosition());

    int stored[3] = {};
    int count = 3;
    settings->GetNNPredPoints(stored, &count);
    const int key = GetKeyPoint();
    if (!std::equal(stored, stored + 3, m_nPredPt) || key != settings->m_nNNPredKeyPt) {
        settings->SetNNPredPoints(m_nPredPt, 3);
        settings->SetNNPredKeyPt(key);
        settings->BroadcastMessage(UM_SETTINGCHANGED, kPredPointsChanged, 0, TRUE);
    }

    float retracements[4] = {};
    count = 4;
    settings->GetRetracementPoints(retracements, &count);
    bool retracementsChanged = false;
    for (int i = 0; i < 4; ++i)
        retracementsChanged |= StoredRetracement(retracements[i]) != StoredRetracement(m_fRetracementPt[i]);
    if (retracementsChanged) {
        settings->SetRetracementPoints(m_fRetracementPt, 4);
        settings->BroadcastMessage(UM_SETTINGCHANGED, kRetracementPointsChanged, 0, TRUE);
    }
    settings->BroadcastMessage(UM_DISPLAYSETTINGSCHANGED, 0, 0, TRUE);
    m_bModified = 0;
    UpdateButtons();
}
