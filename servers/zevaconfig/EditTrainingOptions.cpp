#include "servers/zevaconfig/EditTrainingOptions.h"

#include <cmath>

#include "foundation/programs/ZEVAProgMngr.h"
#include "platform/core/WinMessages.h"
#include "servers/zevaconfig/ZEVAConfigResource.h"

namespace {

// The labels; the two split labels come last.
constexpr UINT kTrainingLabelIds[CEditTrainingOptions::kLabelCount] = {
    IDC_TRAIN_PRED_TITLE,  IDC_TRAIN_TRADE_TITLE, IDC_TRAIN_MAX_LABEL,   IDC_TRAIN_CPU_LABEL,
    IDC_TRAIN_SPLIT_LABEL, IDC_TRAIN_PRED_SPLIT,  IDC_TRAIN_TRADE_SPLIT,
};
constexpr int kCpuLabel = 3, kSplitLabel = 4, kPredSplitLabel = 5, kTradeSplitLabel = 6;
// What the throttle check switches.
constexpr UINT kThrottleIds[] = {IDC_TRAIN_SPLIT,       IDC_TRAIN_MAX_LABEL,   IDC_TRAIN_CPU_LABEL,
                                 IDC_TRAIN_SPLIT_LABEL, IDC_TRAIN_PRED_SPLIT,  IDC_TRAIN_TRADE_SPLIT,
                                 IDC_TRAIN_MAX_CPU,     IDC_TRAIN_MAX_CPU_SPIN};
constexpr const char* kPredSplitText = "Prediction System\n%i%% Usage";
constexpr const char* kTradeSplitText = "Trade System\n%i%% Usage";
constexpr const char* kPercentFormat = "%0.0f%%";
constexpr const char* kCoreNote = "Note: Each system is limited to 1 core/cpu max use currently";
constexpr double kMinGoal = 70, kMaxGoal = 99, kMinCpu = 10, kMaxCpu = 100;
constexpr int kMinSplit = 5, kMaxSplit = 95, kSplitTick = 5;

// The defaults of the Default button, in whole per cent.
constexpr int kDefaultAvgCorr = 90, kDefaultConf = 94, kDefaultSigConf = 94, kDefaultMaxCpu = 100;
constexpr int kDefaultSplit = 50;

int Percent(double fraction)
{
    return static_cast<int>(std::lround(fraction * 100.0));
}

} // namespace

BEGIN_MESSAGE_MAP(CEditTrainingOptions, CEditConfigBase)
ON_MESSAGE(UM_SPINDELTA, &CEditTrainingOptions::OnSpinDelta)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CEditTrainingOptions, CEditConfigBase)
ON_EVENT(CEditTrainingOptions, IDC_CONFIG_DEFAULT, DISPID_CLICK, OnDefaultClicked, VTS_NONE)
ON_EVENT(CEditTrainingOptions, IDC_TRAIN_AVG_CORR, DISPID_CLICK, OnGoalClicked, VTS_NONE)
ON_EVENT(CEditTrainingOptions, IDC_TRAIN_CONF, DISPID_CLICK, OnGoalClicked, VTS_NONE)
ON_EVENT(CEditTrainingOptions, IDC_TRAIN_SIG_CONF, DISPID_CLICK, OnGoalClicked, VTS_NONE)
ON_EVENT(CEditTrainingOptions, IDC_TRAIN_THROTTLE, DISPID_CLICK, OnThrottleClicked, VTS_NONE)
ON_EVENT(CEditTrainingOptions, IDC_TRAIN_SPLIT, DISPID_QXSLIDEREVENTS_Position, OnSplitMoved, VTS_I4)
END_EVENTSINK_MAP()

CEditTrainingOptions::CEditTrainingOptions(CWnd* parent)
    : CEditConfigBase(kPageNumber, IDD_EDIT_TRAINING_OPTIONS, parent)
{}

CEditTrainingOptions::~CEditTrainingOptions()
{
    if (GetSafeHwnd()) DestroyWindow();
}

void CEditTrainingOptions::DoDataExchange(CDataExchange* pDX)
{
    CEditConfigBase::DoDataExchange(pDX);
    ExchangePageControls(pDX, m_Apply, m_Cancel, m_Default, m_Group);
    for (int i = 0; i < kLabelCount; ++i)
        DDX_Control(pDX, static_cast<int>(kTrainingLabelIds[i]), m_Labels[i]);
    DDX_Control(pDX, IDC_TRAIN_CONF, m_ConfGoal);
    DDX_Control(pDX, IDC_TRAIN_AVG_CORR, m_AvgCorrGoal);
    DDX_Control(pDX, IDC_TRAIN_SIG_CONF, m_SigConfGoal);
    DDX_Control(pDX, IDC_TRAIN_THROTTLE, m_Throttle);
    DDX_Control(pDX, IDC_TRAIN_SPLIT, m_Split);
    DDX_Control(pDX, IDC_TRAIN_CONF_VALUE, m_ConfValue);
    DDX_Control(pDX, IDC_TRAIN_AVG_CORR_VALUE, m_AvgCorrValue);
    DDX_Control(pDX, IDC_TRAIN_SIG_CONF_VALUE, m_SigConfValue);
    DDX_Control(pDX, IDC_TRAIN_MAX_CPU, m_MaxCpuValue);
    DDX_Control(pDX, IDC_TRAIN_CONF_SPIN, m_ConfSpin);
    DDX_Control(pDX, IDC_TRAIN_AVG_CORR_SPIN, m_AvgCorrSpin);
    DDX_Control(pDX, IDC_TRAIN_SIG_CONF_SPIN, m_SigConfSpin);
    DDX_Control(pDX, IDC_TRAIN_MAX_CPU_SPIN, m_MaxCpuSpin);
}

int CEditTrainingOptions::Init(CWnd* parent, CWnd* viewCtrl, CCOMContainer* container,
                               CZEVAProgMngr* progMngr)
{
    if (m_bInitialised == 1) return 1;
    if (Create(parent, viewCtrl, container, progMngr, &m_Apply, &m_Cancel) != 1) return 0;
    m_Buttons1.push_back(&m_Default);
    m_Groups.push_back(&m_Group);
    for (CQXStaticCtrl& label : m_Labels)
        m_StaticsOnFace.push_back(&label);
    for (CQXCheckCtrl* check : {&m_ConfGoal, &m_AvgCorrGoal, &m_SigConfGoal, &m_Throttle})
        m_ChecksOnFace.push_back(check);
    m_SlidersOnFace.push_back(&m_Split);
    ApplyColorScheme();
    CQXStaticCtrl& splitLabel = m_Labels[kSplitLabel];
    if (splitLabel.GetSafeHwnd()) splitLabel.SetProperty(DISPID_FORECOLOR, VT_UI4, m_Scheme.Dark);
    for (int i : {kCpuLabel, kSplitLabel})
        if (m_Labels[i].GetSafeHwnd()) m_Labels[i].SetToolTipText(kCoreNote);
    struct {
        CSpinCtrlExt& spin;
        CWnd& value;
        double low, high;
    } spins[] = {{m_ConfSpin, m_ConfValue, kMinGoal, kMaxGoal},
                 {m_AvgCorrSpin, m_AvgCorrValue, kMinGoal, kMaxGoal},
                 {m_SigConfSpin, m_SigConfValue, kMinGoal, kMaxGoal},
                 {m_MaxCpuSpin, m_MaxCpuValue, kMinCpu, kMaxCpu}};
    for (auto& s : spins) {
        s.spin.Setup(&s.value, kPercentFormat, 1.0, 2, 0.5);
        s.spin.SetRange(s.low, s.high);
    }
    if (m_Split.GetSafeHwnd()) {
        static const BYTE kTwoLongs[] = VTS_I4 VTS_I4;
        m_Split.InvokeHelper(DISPID_QXSLIDER_SetRange, DISPATCH_METHOD, VT_EMPTY, nullptr, kTwoLongs,
                             kMinSplit, kMaxSplit);
        m_Split.SetProperty(DISPID_QXSLIDER_TicFreq, VT_I4, kSplitTick);
    }
    OnCancel();
    m_bInitialised = 1;
    return 1;
}

int CEditTrainingOptions::SplitPosition()
{
    LONG position = 0;
    if (m_Split.GetSafeHwnd()) m_Split.GetProperty(DISPID_QXSLIDER_Pos, VT_I4, &position);
    return position;
}

void CEditTrainingOptions::SetSplitPosition(int position)
{
    if (m_Split.GetSafeHwnd()) m_Split.SetProperty(DISPID_QXSLIDER_Pos, VT_I4, position);
}

void CEditTrainingOptions::UpdateCpuSplitLabels()
{
    const int trade = SplitPosition();
    CString text;
    text.Format(kPredSplitText, 100 - trade);
    if (m_Labels[kPredSplitLabel].GetSafeHwnd()) m_Labels[kPredSplitLabel].SetCaption(text);
    text.Format(kTradeSplitText, trade);
    if (m_Labels[kTradeSplitLabel].GetSafeHwnd()) m_Labels[kTradeSplitLabel].SetCaption(text);
}

BOOL CEditTrainingOptions::ReadChecks()
{
    if (!UpdateData(TRUE)) return FALSE;
    m_bAvgCorrGoalActive = IsControlOn(m_AvgCorrGoal, DISPID_QXCHECK_Check);
    m_bConfLevelGoalActive = IsControlOn(m_ConfGoal, DISPID_QXCHECK_Check);
    m_bSigConfLevelGoalActive = IsControlOn(m_SigConfGoal, DISPID_QXCHECK_Check);
    return TRUE;
}

void CEditTrainingOptions::UpdateGoalControls()
{
    const struct {
        BOOL on;
        CWnd& spin;
        CWnd& value;
    } goals[] = {{m_bAvgCorrGoalActive, m_AvgCorrSpin, m_AvgCorrValue},
                 {m_bConfLevelGoalActive, m_ConfSpin, m_ConfValue},
                 {m_bSigConfLevelGoalActive, m_SigConfSpin, m_SigConfValue}};
    for (const auto& g : goals) {
        if (g.spin.GetSafeHwnd()) g.spin.EnableWindow(g.on);
        if (g.value.GetSafeHwnd()) g.value.EnableWindow(g.on);
    }
}

void CEditTrainingOptions::UpdateThrottleControls()
{
    const BOOL throttle = IsControlOn(m_Throttle, DISPID_QXCHECK_Check);
    for (UINT id : kThrottleIds)
        if (CWnd* control = GetDlgItem(static_cast<int>(id))) control->EnableWindow(throttle);
}

void CEditTrainingOptions::OnCancel()
{
    if (CZEVAProgMngr* settings = GetProgMngr()) {
        m_bAvgCorrGoalActive = settings->m_bAvgCorrGoalActive;
        m_bConfLevelGoalActive = settings->m_bConfLevelGoalActive;
        m_bSigConfLevelGoalActive = settings->m_bSigConfLevelGoalActive;
        m_dAvgCorrGoal = settings->m_dAvgCorrGoal;
        m_dConfLevelGoal = settings->m_dConfLevelGoal;
        m_dSigConfLevelGoal = settings->m_dSigConfLevelGoal;
        SetControlOn(m_AvgCorrGoal, DISPID_QXCHECK_Check, m_bAvgCorrGoalActive);
        SetControlOn(m_ConfGoal, DISPID_QXCHECK_Check, m_bConfLevelGoalActive);
        SetControlOn(m_SigConfGoal, DISPID_QXCHECK_Check, m_bSigConfLevelGoalActive);
        m_AvgCorrSpin.SetPos(Percent(m_dAvgCorrGoal));
        m_ConfSpin.SetPos(Percent(m_dConfLevelGoal));
        m_SigConfSpin.SetPos(Percent(m_dSigConfLevelGoal));
        SetControlOn(m_Throttle, DISPID_QXCHECK_Check, settings->m_bThrottleTraining);
        m_MaxCpuSpin.SetPos(Percent(settings->m_dMaxCPUUsage));
        SetSplitPosition(Percent(settings->m_dSystemCPUSplit));
    }
    UpdateGoalControls();
    UpdateThrottleControls();
    UpdateCpuSplitLabels();
    CEditConfigBase::OnCancel();
}

void CEditTrainingOptions::OnDefault()
{
    m_AvgCorrSpin.SetPos(kDefaultAvgCorr);
    m_ConfSpin.SetPos(kDefaultConf);
    m_SigConfSpin.SetPos(kDefaultSigConf);
    SetControlOn(m_AvgCorrGoal, DISPID_QXCHECK_Check, FALSE);
    SetControlOn(m_ConfGoal, DISPID_QXCHECK_Check, TRUE);
    SetControlOn(m_SigConfGoal, DISPID_QXCHECK_Check, TRUE);
    m_MaxCpuSpin.SetPos(kDefaultMaxCpu);
    SetControlOn(m_Throttle, DISPID_QXCHECK_Check, FALSE);
    SetSplitPosition(kDefaultSplit);
    m_dAvgCorrGoal = kDefaultAvgCorr / 100.0;
    m_dConfLevelGoal = kDefaultConf / 100.0;
    m_dSigConfLevelGoal = kDefaultSigConf / 100.0;
    ReadChecks();
    UpdateGoalControls();
    UpdateThrottleControls();
    UpdateCpuSplitLabels();
    SetModified();
}

void CEditTrainingOptions::OnDefaultClicked()
{
    OnDefault();
}

void CEditTrainingOptions::OnGoalClicked()
{
    SetModified();
    ReadChecks();
    UpdateGoalControls();
}

void CEditTrainingOptions::OnThrottleClicked()
{
    UpdateThrottleControls();
    SetModifiedAfterInit();
}

void CEditTrainingOptions::OnSplitMoved(long)
{
    UpdateCpuSplitLabels();
    SetModified();
}

LRESULT CEditTrainingOptions::OnSpinDelta(WPARAM wParam, LPARAM)
{
    const auto identifier = static_cast<std::uint64_t>(wParam);
    const struct {
        CSpinCtrlExt& spin;
        double& goal;
    } goals[] = {{m_ConfSpin, m_dConfLevelGoal},
                 {m_AvgCorrSpin, m_dAvgCorrGoal},
                 {m_SigConfSpin, m_dSigConfLevelGoal}};
    for (const auto& g : goals)
        if (identifier == g.spin.GetIdentifier()) g.goal = g.spin.GetPos() / 100.0;
    SetModifiedAfterInit();
    return 0;
}

void CEditTrainingOptions::SaveSettings()
{
    CZEVAProgMngr* settings = GetProgMngr();
    if (!settings || !ReadChecks()) return;
    settings->SetAvgCorrGoalActive(m_bAvgCorrGoalActive);
    settings->SetAvgCorrGoal(m_dAvgCorrGoal);
    settings->SetConfLevelGoalActive(m_bConfLevelGoalActive);
    settings->SetConfLevelGoal(m_dConfLevelGoal);
    settings->SetSigConfLevelGoalActive(m_bSigConfLevelGoalActive);
    settings->SetSigConfLevelGoal(m_dSigConfLevelGoal);

    const BOOL throttle = IsControlOn(m_Throttle, DISPID_QXCHECK_Check);
    const double maxCpu = m_MaxCpuSpin.GetPos() / 100.0;
    const double split = SplitPosition() / 100.0;
    // Compared in the whole per cent they are stored in.
    if ((throttle != 0) != (settings->m_bThrottleTraining != 0) ||
        Percent(maxCpu) != Percent(settings->m_dMaxCPUUsage) ||
        Percent(split) != Percent(settings->m_dSystemCPUSplit)) {
        settings->SetThrottleTraining(throttle);
        settings->SetMaxCPUUsage(maxCpu);
        settings->SetSystemCPUSplit(split);
        settings->PostToMainView(UM_UPDATECPUTARGETS, 0, 0);
    }
    m_bModified = 0;
    UpdateButtons();
}
