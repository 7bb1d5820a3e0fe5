#include "servers/zevaconfig/EditAdvTrainingOptions.h"

#include <utility>

#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "foundation/system/SystemInfo.h"
#include "interfaces/IGeneticNN.h"
#include "interfaces/ITickerbook.h"
#include "interfaces/TRange.h"
#include "interfaces/_DQXSlider.h"
#include "platform/core/WinMessages.h"
#include "servers/zevaconfig/EditPageStrings.h"
#include "servers/zevaconfig/ZEVAConfigModule.h"
#include "servers/zevaconfig/ZEVAConfigResource.h"

namespace {

constexpr const char* kScalingMethods[] = {"Linear", "Piece-Wise", "Non-Linear"};
constexpr int kScalingEntries = static_cast<int>(sizeof kScalingMethods / sizeof kScalingMethods[0]);
constexpr const char* kEpochFormat = "%0.0f";
// Below this many units of memory the question warns first.
constexpr double kLowMemoryMB = 256.0;

// What "Batch Training" switches, and the low end's controls among them.
constexpr UINT kHighEpochIds[] = {IDC_ADV_OPTIMIZE_EPOCHS, IDC_ADV_HIGH_SLIDER, IDC_ADV_HIGH_VALUE,
                                  IDC_ADV_HIGH_LABEL};
constexpr UINT kLowEpochIds[] = {IDC_ADV_LOW_SLIDER, IDC_ADV_LOW_VALUE, IDC_ADV_LOW_LABEL};

} // namespace

BEGIN_MESSAGE_MAP(CEditAdvTrainingOptions, CEditConfigBase)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CEditAdvTrainingOptions, CEditConfigBase)
ON_EVENT(CEditAdvTrainingOptions, IDC_CONFIG_DEFAULT, DISPID_CLICK, OnDefaultClicked, VTS_NONE)
ON_EVENT(CEditAdvTrainingOptions, IDC_ADV_BATCH_TRAINING, DISPID_CLICK, OnBatchClicked, VTS_NONE)
ON_EVENT(CEditAdvTrainingOptions, IDC_ADV_OPTIMIZE_EPOCHS, DISPID_CLICK, OnOptimizeEpochsClicked, VTS_NONE)
ON_EVENT(CEditAdvTrainingOptions, IDC_ADV_OPTIMIZE_INDICATORS, DISPID_CLICK, OnOptimizeIndicatorsClicked,
         VTS_NONE)
ON_EVENT(CEditAdvTrainingOptions, IDC_ADV_CASCADE, DISPID_CLICK, OnCascadeClicked, VTS_NONE)
ON_EVENT(CEditAdvTrainingOptions, IDC_ADV_LOW_SLIDER, DISPID_QXSLIDEREVENTS_Position, OnLowPosition, VTS_I4)
ON_EVENT(CEditAdvTrainingOptions, IDC_ADV_LOW_SLIDER, DISPID_QXSLIDEREVENTS_StopSliding, OnLowStopSliding,
         VTS_NONE)
ON_EVENT(CEditAdvTrainingOptions, IDC_ADV_HIGH_SLIDER, DISPID_QXSLIDEREVENTS_Position, OnHighPosition, VTS_I4)
ON_EVENT(CEditAdvTrainingOptions, IDC_ADV_HIGH_SLIDER, DISPID_QXSLIDEREVENTS_StopSliding, OnHighStopSliding,
         VTS_NONE)
END_EVENTSINK_MAP()

CEditAdvTrainingOptions::CEditAdvTrainingOptions(CWnd* parent)
    : CEditConfigBase(CString("CEditAdvTrainingOptions"), IDD_EDIT_ADV_TRAINING_OPTIONS, parent)
{}

CEditAdvTrainingOptions::~CEditAdvTrainingOptions()
{
    if (GetSafeHwnd()) DestroyWindow();
}

void CEditAdvTrainingOptions::DoDataExchange(CDataExchange* pDX)
{
    CEditConfigBase::DoDataExchange(pDX);
    ExchangePageControls(pDX, m_Apply, m_Cancel, m_Default, m_Group);
    DDX_Control(pDX, IDC_ADV_OPTIMIZE_INDICATORS, m_OptimizeIndicators);
    DDX_Control(pDX, IDC_ADV_BATCH_TRAINING, m_BatchTraining);
    DDX_Control(pDX, IDC_ADV_OPTIMIZE_EPOCHS, m_OptimizeEpochs);
    DDX_Control(pDX, IDC_ADV_CASCADE, m_Cascade);
    DDX_Control(pDX, IDC_ADV_LOW_SLIDER, m_LowSlider);
    DDX_Control(pDX, IDC_ADV_HIGH_SLIDER, m_HighSlider);
    DDX_Control(pDX, IDC_ADV_LOW_LABEL, m_LowLabel);
    DDX_Control(pDX, IDC_ADV_HIGH_LABEL, m_HighLabel);
    DDX_Control(pDX, IDC_ADV_LOW_VALUE, m_LowValue);
    DDX_Control(pDX, IDC_ADV_HIGH_VALUE, m_HighValue);
    DDX_Control(pDX, IDC_ADV_SCALING_METHOD, m_ScalingMethod);
}

int CEditAdvTrainingOptions::Init(CWnd* parent, CWnd* viewCtrl, CCOMContainer* container,
                                  CZEVAProgMngr* progMngr)
{
    if (m_bInitialised == 1) return 1;
    // The page edits the file's optimiser and security data: without them there is nothing to show.
    if (!container || !container->m_pGeneticNN || !container->m_pTickerbook) return 0;
    if (Create(parent, viewCtrl, container, progMngr, &m_Apply, &m_Cancel) != 1) return 0;
    m_Buttons1.push_back(&m_Default);
    m_Groups.push_back(&m_Group);
    for (CQXCheckCtrl* check : {&m_OptimizeIndicators, &m_BatchTraining, &m_OptimizeEpochs, &m_Cascade})
        m_ChecksOnFace.push_back(check);
    for (CQXStaticCtrl* label : {&m_LowLabel, &m_HighLabel, &m_LowValue, &m_HighValue})
        m_StaticsOnFace.push_back(label);
    for (CQXSliderCtrl* slider : {&m_LowSlider, &m_HighSlider})
        m_SlidersOnFace.push_back(slider);
    ApplyColorScheme();
    // Each slider writes its formatted value into the static beside it.
    m_LowSlider.SetBuddy(&m_LowValue);
    m_HighSlider.SetBuddy(&m_HighValue);
    static const BYTE kTwoLongs[] = VTS_I4 VTS_I4;
    for (CQXSliderCtrl* slider : {&m_LowSlider, &m_HighSlider})
        if (slider->GetSafeHwnd())
            slider->InvokeHelper(DISPID_QXSLIDER_SetRange, DISPATCH_METHOD, VT_EMPTY, nullptr, kTwoLongs,
                                 kMinEpochs, kMaxEpochs);
    if (m_HighSlider.GetSafeHwnd())
        m_HighSlider.SetProperty(DISPID_QXSLIDER_FormatString, VT_BSTR, kEpochFormat);
    if (m_ScalingMethod.GetSafeHwnd())
        for (const char* item : kScalingMethods)
            m_ScalingMethod.AddString(item);
    OnCancel();
    m_bInitialised = 1;
    return 1;
}

CString CEditAdvTrainingOptions::CascadeQuestion(double totalMemoryMB)
{
    CString question;
    if (totalMemoryMB < kLowMemoryMB) question = LoadPageString(IDS_ADV_LOW_MEMORY);
    question += LoadPageString(IDS_ADV_RESET_QUESTION);
    return question;
}

BOOL CEditAdvTrainingOptions::ReadChecks()
{
    if (!UpdateData(TRUE)) return FALSE;
    m_bBatchTraining = IsControlOn(m_BatchTraining, DISPID_QXCHECK_Check);
    m_bCascadeTraining = IsControlOn(m_Cascade, DISPID_QXCHECK_Check);
    m_bOptimizeEpochs = IsControlOn(m_OptimizeEpochs, DISPID_QXCHECK_Check);
    m_bOptimizeIndicators = IsControlOn(m_OptimizeIndicators, DISPID_QXCHECK_Check);
    return TRUE;
}

void CEditAdvTrainingOptions::UpdateEpochControls()
{
    const BOOL batch = IsControlOn(m_BatchTraining, DISPID_QXCHECK_Check);
    const BOOL low = batch && IsControlOn(m_OptimizeEpochs, DISPID_QXCHECK_Check);
    for (UINT id : kHighEpochIds)
        if (CWnd* control = GetDlgItem(static_cast<int>(id))) control->EnableWindow(batch);
    for (UINT id : kLowEpochIds)
        if (CWnd* control = GetDlgItem(static_cast<int>(id))) control->EnableWindow(low);
}

void CEditAdvTrainingOptions::UpdateLowControls()
{
    const BOOL low = IsControlOn(m_OptimizeEpochs, DISPID_QXCHECK_Check);
    for (UINT id : kLowEpochIds)
        if (CWnd* control = GetDlgItem(static_cast<int>(id))) control->EnableWindow(low);
}

void CEditAdvTrainingOptions::UpdateValueText()
{
    if (!m_LowSlider.GetSafeHwnd()) return;
    if (IsControlOn(m_OptimizeEpochs, DISPID_QXCHECK_Check)) {
        m_LowSlider.SetProperty(DISPID_QXSLIDER_FormatString, VT_BSTR, kEpochFormat);
    } else {
        // No low end is in use: nothing shows beside the low slider.
        m_LowSlider.SetProperty(DISPID_QXSLIDER_FormatString, VT_BSTR, "");
        m_LowSlider.SetWindowText("");
    }
}

void CEditAdvTrainingOptions::OnCancel()
{
    IGeneticNN* optimiser = Optimiser();
    ITickerbook* data = SecurityData();
    if (optimiser && data) {
        TRange<int>* range = nullptr;
        if (SUCCEEDED(optimiser->get_EpochsRange(&range)) && range) {
            m_nEpochsLow = range->m_Min;
            m_nEpochsHigh = range->m_Max;
        }
        SetSliderPos(m_LowSlider, m_nEpochsLow);
        SetSliderPos(m_HighSlider, m_nEpochsHigh);
        int method = m_nScalingMethod;
        if (SUCCEEDED(data->get_ScalingMethod(&method))) m_nScalingMethod = method;
        if (m_ScalingMethod.GetSafeHwnd())
            m_ScalingMethod.SetCurSel(
                m_nScalingMethod >= 0 && m_nScalingMethod < kScalingEntries ? m_nScalingMethod : -1);
        const std::pair<HRESULT (IGeneticNN::*)(BOOL*), CQXCheckCtrl*> checks[] = {
            {&IGeneticNN::get_CascadeTraining, &m_Cascade},
            {&IGeneticNN::get_BatchTraining, &m_BatchTraining},
            {&IGeneticNN::get_OptimizeEpochs, &m_OptimizeEpochs},
            {&IGeneticNN::get_OptimizeIndicators, &m_OptimizeIndicators}};
        for (const auto& [get, check] : checks) {
            BOOL on = FALSE;
            (optimiser->*get)(&on);
            SetControlOn(*check, DISPID_QXCHECK_Check, on);
        }
        ReadChecks();
    }
    UpdateLowControls();
    UpdateEpochControls();
    UpdateValueText();
    CEditConfigBase::OnCancel();
}

void CEditAdvTrainingOptions::OnDefault()
{
    SetControlOn(m_Cascade, DISPID_QXCHECK_Check, FALSE);
    SetControlOn(m_BatchTraining, DISPID_QXCHECK_Check, FALSE);
    SetControlOn(m_OptimizeEpochs, DISPID_QXCHECK_Check, TRUE);
    SetControlOn(m_OptimizeIndicators, DISPID_QXCHECK_Check, FALSE);
    m_nEpochsLow = kDefaultLowEpochs;
    m_nEpochsHigh = kDefaultHighEpochs;
    SetSliderPos(m_LowSlider, m_nEpochsLow);
    SetSliderPos(m_HighSlider, m_nEpochsHigh);
    m_nScalingMethod = kDefaultScalingMethod;
    if (m_ScalingMethod.GetSafeHwnd()) m_ScalingMethod.SetCurSel(-1);
    ReadChecks();
    UpdateEpochControls();
    UpdateValueText();
    SetModified();
}

void CEditAdvTrainingOptions::SaveSettings()
{
    IGeneticNN* optimiser = Optimiser();
    ITickerbook* data = SecurityData();
    if (!optimiser || !data || !ReadChecks()) return;

    if (m_bCascadeTraining) {
        const int answer =
            ShowConfigMessage(this, CascadeQuestion(GetTotalMemoryMB()), MB_YESNO | MB_ICONERROR);
        if (answer == IDYES) {
            optimiser->put_CascadeTraining(TRUE);
        } else {
            m_bCascadeTraining = 0;
            SetControlOn(m_Cascade, DISPID_QXCHECK_Check, FALSE);
        }
    } else {
        BOOL cascade = FALSE;
        if (SUCCEEDED(optimiser->get_CascadeTraining(&cascade)) && cascade == 1)
            optimiser->put_CascadeTraining(FALSE);
    }
    optimiser->put_BatchTraining(m_bBatchTraining);
    optimiser->put_OptimizeEpochs(m_bOptimizeEpochs);

    TRange<int>* range = nullptr;
    if (SUCCEEDED(optimiser->get_EpochsRange(&range)) && range) {
        range->m_Min = m_bOptimizeEpochs ? m_nEpochsLow : m_nEpochsHigh;
        range->m_Max = m_nEpochsHigh;
        if (range->m_Min > range->m_Max) std::swap(range->m_Min, range->m_Max);
    }
    optimiser->put_OptimizeIndicators(m_bOptimizeIndicators);

    if (m_ScalingMethod.GetSafeHwnd() && m_ScalingMethod.GetCurSel() >= 0)
        m_nScalingMethod = m_ScalingMethod.GetCurSel();
    int stored = 0;
    if (SUCCEEDED(data->get_ScalingMethod(&stored)) && stored != m_nScalingMethod) {
        data->put_ScalingMethod(m_nScalingMethod);
        optimiser->put_ScalingMethod(m_nScalingMethod);
    }

    if (CZEVAProgMngr* progMngr = GetProgMngr()) progMngr->PostToMainView(UM_RELOADREQUEST, 0, 0);
    SetFileModified();
    m_bModified = 0;
    UpdateButtons();
}

void CEditAdvTrainingOptions::OnBatchClicked()
{
    SetModified();
    UpdateEpochControls();
}

void CEditAdvTrainingOptions::OnOptimizeEpochsClicked()
{
    if (m_bInitialised == 1) {
        UpdateValueText();
        SetModified();
    }
    UpdateLowControls();
}

void CEditAdvTrainingOptions::OnOptimizeIndicatorsClicked()
{
    SetModifiedAfterInit();
}

void CEditAdvTrainingOptions::OnCascadeClicked()
{
    SetModified();
}

void CEditAdvTrainingOptions::OnDefaultClicked()
{
    OnDefault();
}

void CEditAdvTrainingOptions::OnLowPosition(long position)
{
    if (position > m_nEpochsHigh) SetSliderPos(m_HighSlider, static_cast<int>(position));
}

void CEditAdvTrainingOptions::OnLowStopSliding()
{
    const int value = SliderPos(m_LowSlider);
    if (value != m_nEpochsLow) {
        m_nEpochsLow = value;
        if (value > m_nEpochsHigh) {
            m_nEpochsHigh = value;
            SetSliderPos(m_HighSlider, value);
        }
    }
    SetModified();
}

void CEditAdvTrainingOptions::OnHighPosition(long position)
{
    if (position < m_nEpochsLow) SetSliderPos(m_LowSlider, static_cast<int>(position));
}

void CEditAdvTrainingOptions::OnHighStopSliding()
{
    const int value = SliderPos(m_HighSlider);
    if (value != m_nEpochsHigh) {
        m_nEpochsHigh = value;
        if (value < m_nEpochsLow) {
            m_nEpochsLow = value;
            SetSliderPos(m_LowSlider, value);
        }
    }
    SetModified();
}
