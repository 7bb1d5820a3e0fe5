/*
 * Runs the wizard page that loads the genetic engine's training switches and epoch range, lets the
 * user change them, and writes them back on apply. CreatePage copies the engine's values into
 * checks and sliders; SyncOptions copies the checks into the m_b members, which the enabling code
 * and ApplyPage then read. Batch training unlocks the epoch controls, and epoch optimisation also
 * unlocks the low end. The slider handlers keep m_nEpochsLow and m_nEpochsHigh, and ApplyPage uses
 * those members rather than the slider positions. Without an engine the page still works but
 * stores nothing.
 */
#include "app/wizard/NewZEVAFilePSAdvTrainOptionsView.h"

#include <algorithm>
#include <utility>

#include "app/wizard/WizardResource.h"
#include "foundation/system/SystemInfo.h"
#include "interfaces/IGeneticNN.h"
#include "interfaces/TRange.h"
#include "interfaces/_DQXCheck.h"
#include "interfaces/_DQXSlider.h"
#include "uilib/QXMessageBox.h"

using namespace wizardpage;

namespace {

constexpr const char* kEpochFormat = "%0.0f";
constexpr const char* kLowMemoryQuestion =
    "Using Dynamic Hidden Neuron Creation\nis memory intensive.  Low wemory will\ncause this process to run "
    "slow.  You\nshould have a minimum of 2GB RAM\n";

BOOL IsOn(CQXCheckCtrl& check)
{
    return GetQXControlBool(&check, DISPID_QXCHECK_Check);
}

void SetOn(CQXCheckCtrl& check, BOOL on)
{
    SetQXControlBool(&check, DISPID_QXCHECK_Check, on);
}

void EnableAll(std::initializer_list<CWnd*> controls, BOOL enable)
{
    for (CWnd* control : controls)
        EnableHosted(*control, enable);
}

} // namespace

BEGIN_MESSAGE_MAP(CNewZEVAFilePSAdvTrainOptionsView, CNewZEVAFilePageBase)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CNewZEVAFilePSAdvTrainOptionsView, CNewZEVAFilePageBase)
ON_EVENT(CNewZEVAFilePSAdvTrainOptionsView, IDC_TRAIN_BATCH, DISPID_CLICK, UpdateBatchControls, VTS_NONE)
ON_EVENT(CNewZEVAFilePSAdvTrainOptionsView, IDC_TRAIN_OPTIMIZE_EPOCHS, DISPID_CLICK, OnOptimizeEpochsClicked,
         VTS_NONE)
ON_EVENT(CNewZEVAFilePSAdvTrainOptionsView, IDC_TRAIN_LOW_SLIDER, DISPID_QXSLIDEREVENTS_Position,
         OnLowPosition, VTS_I4)
ON_EVENT(CNewZEVAFilePSAdvTrainOptionsView, IDC_TRAIN_LOW_SLIDER, DISPID_QXSLIDEREVENTS_StopSliding,
         OnLowStopSliding, VTS_NONE)
ON_EVENT(CNewZEVAFilePSAdvTrainOptionsView, IDC_TRAIN_HIGH_SLIDER, DISPID_QXSLIDEREVENTS_Position,
         OnHighPosition, VTS_I4)
ON_EVENT(CNewZEVAFilePSAdvTrainOptionsView, IDC_TRAIN_HIGH_SLIDER, DISPID_QXSLIDEREVENTS_StopSliding,
         OnHighStopSliding, VTS_NONE)
END_EVENTSINK_MAP()

CNewZEVAFilePSAdvTrainOptionsView::CNewZEVAFilePSAdvTrainOptionsView()
    : CNewZEVAFilePageBase("CNewZEVAFilePSAdvTrainOptionsView", IDD_NEW_FILE_TRAIN_OPTIONS)
{}

CNewZEVAFilePSAdvTrainOptionsView::~CNewZEVAFilePSAdvTrainOptionsView()
{
    // The window is destroyed here because the control members are still alive in this body; they
    // are destroyed after it.
    if (GetSafeHwnd()) DestroyWindow();
}

void CNewZEVAFilePSAdvTrainOptionsView::DoDataExchange(CDataExchange* pDX)
{
    CNewZEVAFilePageBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TRAIN_GROUP, m_Group);
    DDX_Control(pDX, IDC_TRAIN_OPTIMIZE_INDICATORS, m_OptimizeIndicators);
    DDX_Control(pDX, IDC_TRAIN_BATCH, m_BatchTraining);
    DDX_Control(pDX, IDC_TRAIN_OPTIMIZE_EPOCHS, m_OptimizeEpochs);
    DDX_Control(pDX, IDC_TRAIN_CASCADE, m_Cascade);
    DDX_Control(pDX, IDC_TRAIN_LOW_SLIDER, m_LowSlider);
    DDX_Control(pDX, IDC_TRAIN_LOW_VALUE, m_LowValue);
    DDX_Control(pDX, IDC_TRAIN_LOW_LABEL, m_LowLabel);
    DDX_Control(pDX, IDC_TRAIN_HIGH_SLIDER, m_HighSlider);
    DDX_Control(pDX, IDC_TRAIN_HIGH_VALUE, m_HighValue);
    DDX_Control(pDX, IDC_TRAIN_HIGH_LABEL, m_HighLabel);
}

CString CNewZEVAFilePSAdvTrainOptionsView::GetDescription() const
{
    return "Use these options to further optimize the outputs of the prediction system";
}

// Null when the page has no data or the data has no engine, so callers test the result before use.
IGeneticNN* CNewZEVAFilePSAdvTrainOptionsView::Genetics() const
{
    return m_pData ? m_pData->Engines.m_pGeneticNN : nullptr;
}

BOOL CNewZEVAFilePSAdvTrainOptionsView::CreatePage(CWnd* owner, CWnd* hostFrame,
                                                   CZEVAProgMngr* programManager, CNewZEVAFileData* data)
{
    // A repeated call stops here, so the control lists below are filled once and the user's
    // choices are not overwritten by the engine's values.
    if (m_bCreated) return TRUE;
    if (!CNewZEVAFilePageBase::CreatePage(owner, hostFrame, programManager, data)) return FALSE;
    m_nHelpId = IDD_NEW_FILE_TRAIN_OPTIONS;

    m_Groups.push_back(&m_Group);
    for (CQXCheckCtrl* check : {&m_OptimizeIndicators, &m_BatchTraining, &m_OptimizeEpochs, &m_Cascade})
        m_ChecksOnFace.push_back(check);
    for (CQXSliderCtrl* slider : {&m_LowSlider, &m_HighSlider})
        m_SlidersOnFace.push_back(slider);
    for (CQXStaticCtrl* label : {&m_LowValue, &m_LowLabel, &m_HighValue, &m_HighLabel})
        m_StaticsOnFace.push_back(label);
    ApplyColorScheme();
    for (CQXSliderCtrl* slider : {&m_LowSlider, &m_HighSlider})
        SetSliderRange(*slider, kFewestEpochs, kMostEpochs);
    if (m_LowSlider.GetSafeHwnd()) m_LowSlider.SetBuddy(&m_LowValue);
    if (m_HighSlider.GetSafeHwnd()) {
        m_HighSlider.SetBuddy(&m_HighValue);
        m_HighSlider.SetProperty(DISPID_QXSLIDER_FormatString, VT_BSTR, kEpochFormat);
    }

    // Without an engine, or when it gives no range, the sliders start from the member defaults of
    // 3 and 15 epochs.
    if (IGeneticNN* genetics = Genetics()) {
        TRange<int>* epochs = nullptr;
        if (SUCCEEDED(genetics->get_EpochsRange(&epochs)) && epochs) {
            m_nEpochsLow = epochs->m_Min;
            m_nEpochsHigh = epochs->m_Max;
        }
        const std::pair<HRESULT (IGeneticNN::*)(BOOL*), CQXCheckCtrl*> checks[] = {
            {&IGeneticNN::get_CascadeTraining, &m_Cascade},
            {&IGeneticNN::get_BatchTraining, &m_BatchTraining},
            {&IGeneticNN::get_OptimizeEpochs, &m_OptimizeEpochs},
            {&IGeneticNN::get_OptimizeIndicators, &m_OptimizeIndicators}};
        for (const auto& [get, check] : checks) {
            // Set afresh for each getter, so a call that fails without writing shows an unchecked
            // box and not the previous switch's value.
            BOOL on = FALSE;
            (genetics->*get)(&on);
            SetOn(*check, on);
        }
    }
    SetSliderPos(m_LowSlider, m_nEpochsLow);
    SetSliderPos(m_HighSlider, m_nEpochsHigh);

    // The order counts: UpdateEpochsLowControls looks only at epoch optimisation, so
    // UpdateBatchControls must come last to grey the low slider when batch training is off. With
    // batch off and optimisation on, the first call enables the low controls and the second
    // disables them.
    UpdateEpochsLowControls();
    UpdateBatchControls();
    m_bCreated = TRUE;
    UpdateLowFormat();
    return TRUE;
}

// Rereads all four checks. The m_b members are current only after this call, so every method that
// tests them calls it first.
void CNewZEVAFilePSAdvTrainOptionsView::SyncOptions()
{
    m_bCascadeTraining = IsOn(m_Cascade);
    m_bOptimizeEpochs = IsOn(m_OptimizeEpochs);
    m_bOptimizeIndicators = IsOn(m_OptimizeIndicators);
    m_bBatchTraining = IsOn(m_BatchTraining);
}

void CNewZEVAFilePSAdvTrainOptionsView::UpdateBatchControls()
{
    SyncOptions();
    EnableAll({&m_OptimizeEpochs, &m_HighSlider, &m_HighValue, &m_HighLabel}, m_bBatchTraining);
    // The low end needs both switches: a fixed epoch count uses the high slider alone.
    EnableAll({&m_LowSlider, &m_LowValue, &m_LowLabel}, m_bBatchTraining && m_bOptimizeEpochs);
}

void CNewZEVAFilePSAdvTrainOptionsView::UpdateEpochsLowControls()
{
    SyncOptions();
    EnableAll({&m_LowSlider, &m_LowValue, &m_LowLabel}, m_bOptimizeEpochs);
}

void CNewZEVAFilePSAdvTrainOptionsView::UpdateLowFormat()
{
    SyncOptions();
    if (!m_LowSlider.GetSafeHwnd()) return;
    if (m_bOptimizeEpochs) {
        m_LowSlider.SetProperty(DISPID_QXSLIDER_FormatString, VT_BSTR, kEpochFormat);
    } else {
        // No low end is in use: nothing shows beside the low slider.
        m_LowSlider.SetProperty(DISPID_QXSLIDER_FormatString, VT_BSTR, "");
        m_LowSlider.SetWindowText("");
    }
}

void CNewZEVAFilePSAdvTrainOptionsView::OnOptimizeEpochsClicked()
{
    UpdateLowFormat();
    // Testing epoch optimisation alone is enough on a click, because UpdateBatchControls leaves
    // this check enabled only while batch training is on.
    UpdateEpochsLowControls();
}

void CNewZEVAFilePSAdvTrainOptionsView::OnLowPosition(long position)
{
    if (position > m_nEpochsHigh) SetSliderPos(m_HighSlider, static_cast<int>(position));
}

void CNewZEVAFilePSAdvTrainOptionsView::OnLowStopSliding()
{
    // The released position becomes the low end and pushes the high end up if it passed it: with 3
    // to 15, releasing low at 20 gives 20 to 20.
    m_nEpochsLow = SliderPos(m_LowSlider);
    if (m_nEpochsLow > m_nEpochsHigh) {
        m_nEpochsHigh = m_nEpochsLow;
        SetSliderPos(m_HighSlider, m_nEpochsHigh);
    }
}

void CNewZEVAFilePSAdvTrainOptionsView::OnHighPosition(long position)
{
    if (position < m_nEpochsLow) SetSliderPos(m_LowSlider, static_cast<int>(position));
}

// Mirror of OnLowStopSliding: with 10 to 15, releasing high at 6 gives 6 to 6.
void CNewZEVAFilePSAdvTrainOptionsView::OnHighStopSliding()
{
    m_nEpochsHigh = SliderPos(m_HighSlider);
    if (m_nEpochsHigh < m_nEpochsLow) {
        m_nEpochsLow = m_nEpochsHigh;
        SetSliderPos(m_LowSlider, m_nEpochsLow);
    }
}

BOOL CNewZEVAFilePSAdvTrainOptionsView::ApplyPage(CWnd** /*focus*/)
{
    SyncOptions();
    // Asked only when cascade training is on and memory is below kLowMemoryMB. Any answer but Yes
    // clears the switch and its check, and the rest of the page is still applied.
    if (m_bCascadeTraining && GetTotalMemoryMB() < kLowMemoryMB &&
        CQXMessageBox::ShowMessage(kLowMemoryQuestion, CString(), CString(), MB_YESNO | MB_ICONSTOP) !=
            IDYES) {
        m_bCascadeTraining = FALSE;
        SetOn(m_Cascade, FALSE);
    }
    IGeneticNN* genetics = Genetics();
    if (!genetics) return TRUE;
    genetics->put_CascadeTraining(m_bCascadeTraining);
    genetics->put_OptimizeIndicators(m_bOptimizeIndicators);
    genetics->put_BatchTraining(m_bBatchTraining);
    genetics->put_OptimizeEpochs(m_bOptimizeEpochs);
    // The engine hands out a pointer to a range and the new ends are written through it, with no
    // put call afterwards.
    TRange<int>* epochs = nullptr;
    if (SUCCEEDED(genetics->get_EpochsRange(&epochs)) && epochs) {
        // Without batch training the epochs cannot be optimised, whatever the greyed check shows.
        if (m_bBatchTraining && m_bOptimizeEpochs) {
            epochs->m_Min = std::min(m_nEpochsLow, m_nEpochsHigh);
            epochs->m_Max = std::max(m_nEpochsLow, m_nEpochsHigh);
        } else {
            // Equal ends mean a fixed count: with the high slider at 15 the range is 15 to 15.
            epochs->m_Min = epochs->m_Max = m_nEpochsHigh;
        }
    }
    return TRUE;
}
