/*
 * Edits the ranges in which the optimiser may search for the input period, the complexity and the
 * prediction, each with a check box and a low and a high slider. The arrays m_Low, m_High and
 * m_bOptimize hold the working copy in stored units. OnCancel fills it from the optimiser and
 * ShowMembers passes it to the controls; ReadControls brings it back, and SaveSettings writes it
 * into the optimiser's range objects. While a slider moves, its partner is pushed along so that
 * low does not pass high. An unticked variable has a single value, the one of its high slider.
 */
#include "servers/zevaconfig/EditSolutionsParams.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "foundation/trading/TTupleInfo.h"
#include "foundation/trading/TrainingEstimate.h"
#include "interfaces/IGeneticNN.h"
#include "interfaces/ITickerbook.h"
#include "interfaces/TRange.h"
#include "interfaces/_DQXSlider.h"
#include "servers/zevaconfig/ZEVAConfigModule.h"
#include "servers/zevaconfig/ZEVAConfigResource.h"

namespace {

// Describes one variable: its control ids, the text format of its values and the conversion
// between stored and slider units.
struct TVariableControls {
    UINT check, low, lowValue, high, highValue;
    const char* format;
    double scale; // slider value = stored value x scale
};
// Indexed by kInputPeriod, kComplexity and kPrediction, so the rows must keep that order. Only the
// complexity is scaled: a stored 0.05 is slider position 5 and reads "5%".
constexpr TVariableControls kVariables[CEditSolutionsParams::kVariableCount] = {
    {IDC_NET_INPUT_CHECK, IDC_NET_INPUT_LOW, IDC_NET_INPUT_LOW_VALUE, IDC_NET_INPUT_HIGH,
     IDC_NET_INPUT_HIGH_VALUE, "%0.0f", 1.0},
    {IDC_NET_COMPLEXITY_CHECK, IDC_NET_COMPLEXITY_LOW, IDC_NET_COMPLEXITY_LOW_VALUE, IDC_NET_COMPLEXITY_HIGH,
     IDC_NET_COMPLEXITY_HIGH_VALUE, "%0.0f%%", 100.0},
    {IDC_NET_PREDICTION_CHECK, IDC_NET_PREDICTION_LOW, IDC_NET_PREDICTION_LOW_VALUE, IDC_NET_PREDICTION_HIGH,
     IDC_NET_PREDICTION_HIGH_VALUE, "%0.0f", 1.0},
};
// DoDataExchange binds exactly four headers, so a further id also needs a change to its loop and
// room in m_Headers.
constexpr UINT kHeaderIds[] = {IDC_NET_OPTIMIZE_HEADER, IDC_NET_LOW_HEADER, IDC_NET_HIGH_HEADER,
                               IDC_NET_INTERVALS_LABEL};
// These limits are in slider units, so the complexity runs from 2 to 95 percent, whereas its
// defaults below are stored fractions.
constexpr int kComplexityMin = 2, kComplexityMax = 95, kPredictionMin = 1, kPredictionMax = 15;
constexpr double kDefaultComplexityLow = 0.05, kDefaultComplexityHigh = 0.5;
// Totals for a single input; DefaultInputPeriod divides them by the number of inputs.
constexpr int kDefaultPeriodLow = 10, kDefaultPeriodHigh = 100;
constexpr const char* kFailedToUpdate = "Failed to Update Data";

// Rounds instead of truncating, because a fraction times 100 can fall just short of a whole
// number: 0.29 * 100 gives 28.999..., which a plain cast would turn into 28.
int ToSlider(int variable, double value)
{
    return static_cast<int>(std::lround(value * kVariables[variable].scale));
}

// The scale is a double, so position 29 of the complexity gives 0.29 and not an integer quotient
// of 0.
double FromSlider(int variable, int position)
{
    return position / kVariables[variable].scale;
}

} // namespace

// Only the upper bound depends on the number of inputs.
TInputPeriodBounds InputPeriodBounds(int inputCount)
{
    return {trainingestimate::kMinInputPeriod, trainingestimate::MaxInputPeriod(inputCount)};
}

// The more inputs there are, the shorter the default period: four inputs give 10 / 4 = 2 to 100 /
// 4 = 25. A count of zero is treated as one, which avoids a division by zero.
TInputPeriodBounds DefaultInputPeriod(int inputCount)
{
    const int n = std::max(1, inputCount);
    return {kDefaultPeriodLow / n, kDefaultPeriodHigh / n};
}

BEGIN_MESSAGE_MAP(CEditSolutionsParams, CEditConfigBase)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CEditSolutionsParams, CEditConfigBase)
ON_EVENT(CEditSolutionsParams, IDC_CONFIG_DEFAULT, DISPID_CLICK, OnDefaultClicked, VTS_NONE)
ON_EVENT(CEditSolutionsParams, IDC_NET_INPUT_CHECK, DISPID_CLICK, OnInputCheck, VTS_NONE)
ON_EVENT(CEditSolutionsParams, IDC_NET_COMPLEXITY_CHECK, DISPID_CLICK, OnComplexityCheck, VTS_NONE)
ON_EVENT(CEditSolutionsParams, IDC_NET_PREDICTION_CHECK, DISPID_CLICK, OnPredictionCheck, VTS_NONE)
ON_EVENT(CEditSolutionsParams, IDC_NET_INPUT_LOW, DISPID_QXSLIDEREVENTS_Position, OnInputLowMoved, VTS_I4)
ON_EVENT(CEditSolutionsParams, IDC_NET_COMPLEXITY_LOW, DISPID_QXSLIDEREVENTS_Position, OnComplexityLowMoved,
         VTS_I4)
ON_EVENT(CEditSolutionsParams, IDC_NET_PREDICTION_LOW, DISPID_QXSLIDEREVENTS_Position, OnPredictionLowMoved,
         VTS_I4)
ON_EVENT(CEditSolutionsParams, IDC_NET_INPUT_HIGH, DISPID_QXSLIDEREVENTS_Position, OnInputHighMoved, VTS_I4)
ON_EVENT(CEditSolutionsParams, IDC_NET_COMPLEXITY_HIGH, DISPID_QXSLIDEREVENTS_Position, OnComplexityHighMoved,
         VTS_I4)
ON_EVENT(CEditSolutionsParams, IDC_NET_PREDICTION_HIGH, DISPID_QXSLIDEREVENTS_Position, OnPredictionHighMoved,
         VTS_I4)
ON_EVENT(CEditSolutionsParams, IDC_NET_INPUT_LOW, DISPID_QXSLIDEREVENTS_StopSliding, OnInputLowStop, VTS_NONE)
ON_EVENT(CEditSolutionsParams, IDC_NET_COMPLEXITY_LOW, DISPID_QXSLIDEREVENTS_StopSliding, OnComplexityLowStop,
         VTS_NONE)
ON_EVENT(CEditSolutionsParams, IDC_NET_PREDICTION_LOW, DISPID_QXSLIDEREVENTS_StopSliding, OnPredictionLowStop,
         VTS_NONE)
ON_EVENT(CEditSolutionsParams, IDC_NET_INPUT_HIGH, DISPID_QXSLIDEREVENTS_StopSliding, OnInputHighStop,
         VTS_NONE)
ON_EVENT(CEditSolutionsParams, IDC_NET_COMPLEXITY_HIGH, DISPID_QXSLIDEREVENTS_StopSliding,
         OnComplexityHighStop, VTS_NONE)
ON_EVENT(CEditSolutionsParams, IDC_NET_PREDICTION_HIGH, DISPID_QXSLIDEREVENTS_StopSliding,
         OnPredictionHighStop, VTS_NONE)
END_EVENTSINK_MAP()

CEditSolutionsParams::CEditSolutionsParams(CWnd* parent)
    : CEditConfigBase(CString("CEditSolutionsParams"), IDD_EDIT_SOLUTIONS_PARAMS, parent)
{}

// The sliders and check boxes are destructed after this body, so a window still open must not
// outlast it.
CEditSolutionsParams::~CEditSolutionsParams()
{
    if (GetSafeHwnd()) DestroyWindow();
}

// Binds row v of kVariables to element v of each control array; the other methods rely on this
// shared index.
void CEditSolutionsParams::DoDataExchange(CDataExchange* pDX)
{
    CEditConfigBase::DoDataExchange(pDX);
    ExchangePageControls(pDX, m_Apply, m_Cancel, m_Default, m_Group);
    for (int v = 0; v < kVariableCount; ++v) {
        DDX_Control(pDX, static_cast<int>(kVariables[v].check), m_Checks[v]);
        DDX_Control(pDX, static_cast<int>(kVariables[v].low), m_LowSliders[v]);
        DDX_Control(pDX, static_cast<int>(kVariables[v].high), m_HighSliders[v]);
        DDX_Control(pDX, static_cast<int>(kVariables[v].lowValue), m_LowValues[v]);
        DDX_Control(pDX, static_cast<int>(kVariables[v].highValue), m_HighValues[v]);
    }
    for (int i = 0; i < 4; ++i)
        DDX_Control(pDX, static_cast<int>(kHeaderIds[i]), m_Headers[i]);
}

// Returns 1 when the page is ready, also on a repeated call, and 0 when a needed object is absent
// or the window cannot be created.
int CEditSolutionsParams::Init(CWnd* parent, CWnd* viewCtrl, CCOMContainer* container,
                               CZEVAProgMngr* progMngr)
{
    if (m_bInitialised == 1) return 1;
    // The ranges come from the optimiser and the input count from the price data, so the page is
    // not created without both.
    if (!container || !container->m_pGeneticNN || !container->m_pTickerbook) return 0;
    if (Create(parent, viewCtrl, container, progMngr, &m_Apply, &m_Cancel) != 1) return 0;
    m_Buttons1.push_back(&m_Default);
    m_Groups.push_back(&m_Group);
    for (int v = 0; v < kVariableCount; ++v) {
        m_ChecksOnFace.push_back(&m_Checks[v]);
        m_SlidersOnFace.push_back(&m_LowSliders[v]);
        m_SlidersOnFace.push_back(&m_HighSliders[v]);
        m_StaticsOnFace.push_back(&m_LowValues[v]);
        m_StaticsOnFace.push_back(&m_HighValues[v]);
    }
    for (CQXStaticCtrl& header : m_Headers)
        m_StaticsOnFace.push_back(&header);
    ApplyColorScheme();
    // Each slider writes its formatted value into the static beside it.
    for (int v = 0; v < kVariableCount; ++v) {
        m_LowSliders[v].SetBuddy(&m_LowValues[v]);
        m_HighSliders[v].SetBuddy(&m_HighValues[v]);
    }
    // Only the high sliders get their format here. That of the low ones depends on the check box
    // and is set in UpdateValueTexts.
    for (int v = 0; v < kVariableCount; ++v)
        if (m_HighSliders[v].GetSafeHwnd())
            m_HighSliders[v].SetProperty(DISPID_QXSLIDER_FormatString, VT_BSTR, kVariables[v].format);
    // Loading comes before the flag is set, so that the handlers testing m_bInitialised do not
    // mark a freshly loaded page as modified.
    OnCancel();
    m_bInitialised = 1;
    return 1;
}

// Copies the controls into the working arrays. With collapse, an unticked variable becomes a
// single value: sliders at 5 and 50 percent give 0.5 for both ends, and the low slider moves to
// 50. Without it the low position survives, so ticking the box again brings the old range back.
BOOL CEditSolutionsParams::ReadControls(bool collapse)
{
    if (!UpdateData(TRUE)) return FALSE;
    for (int v = 0; v < kVariableCount; ++v) {
        m_Low[v] = FromSlider(v, SliderPos(m_LowSliders[v]));
        m_High[v] = FromSlider(v, SliderPos(m_HighSliders[v]));
        m_bOptimize[v] = IsControlOn(m_Checks[v], DISPID_QXCHECK_Check);
        if (collapse && !m_bOptimize[v]) {
            m_Low[v] = m_High[v];
            SetSliderPos(m_LowSliders[v], ToSlider(v, m_Low[v]));
        }
    }
    return TRUE;
}

// Copies the working arrays into the controls. Each slider gets its range before its position,
// because the bounds of the input period change with the number of inputs.
void CEditSolutionsParams::ShowMembers()
{
    // InvokeHelper takes the argument types from this string: two 32-bit integers, the ends of the
    // range.
    static const BYTE kTwoLongs[] = VTS_I4 VTS_I4;
    const int ranges[kVariableCount][2] = {{m_InputBounds.min, m_InputBounds.max},
                                           {kComplexityMin, kComplexityMax},
                                           {kPredictionMin, kPredictionMax}};
    for (int v = 0; v < kVariableCount; ++v) {
        SetControlOn(m_Checks[v], DISPID_QXCHECK_Check, m_bOptimize[v]);
        for (CQXSliderCtrl* slider : {&m_LowSliders[v], &m_HighSliders[v]})
            if (slider->GetSafeHwnd())
                slider->InvokeHelper(DISPID_QXSLIDER_SetRange, DISPATCH_METHOD, VT_EMPTY, nullptr, kTwoLongs,
                                     ranges[v][0], ranges[v][1]);
        SetSliderPos(m_LowSliders[v], ToSlider(v, m_Low[v]));
        SetSliderPos(m_HighSliders[v], ToSlider(v, m_High[v]));
    }
}

// Only the low side depends on the check box, since the high value is also the single value of an
// unticked variable. The state is read from the control, not from m_bOptimize.
void CEditSolutionsParams::UpdateValueTexts()
{
    for (int v = 0; v < kVariableCount; ++v) {
        CQXSliderCtrl& low = m_LowSliders[v];
        if (!low.GetSafeHwnd()) continue;
        if (IsControlOn(m_Checks[v], DISPID_QXCHECK_Check)) {
            low.SetProperty(DISPID_QXSLIDER_FormatString, VT_BSTR, kVariables[v].format);
        } else {
            low.SetProperty(DISPID_QXSLIDER_FormatString, VT_BSTR, "");
            if (m_LowValues[v].GetSafeHwnd()) m_LowValues[v].SetCaption("");
        }
    }
}

// Enables the low slider and its text only while the variable is optimised. The high slider is
// left alone, as it still sets the single value.
void CEditSolutionsParams::UpdateCheck(int variable)
{
    const BOOL on = IsControlOn(m_Checks[variable], DISPID_QXCHECK_Check);
    CQXSliderCtrl& low = m_LowSliders[variable];
    if (low.GetSafeHwnd()) {
        low.EnableWindow(on);
        if (on) {
            // A step away and back repaints the thumb in its enabled look.
            const int position = SliderPos(low);
            SetSliderPos(low, position + 1);
            SetSliderPos(low, position);
        }
    }
    if (m_LowValues[variable].GetSafeHwnd()) m_LowValues[variable].EnableWindow(on);
}

// Reads without collapsing, so the low slider stays where it is when the box is unticked. Before
// the end of Init only the enabled state follows the click.
void CEditSolutionsParams::OnCheckClicked(int variable)
{
    ReadControls(false);
    UpdateCheck(variable);
    if (m_bInitialised == 1) {
        UpdateValueTexts();
        SetModified();
    }
}

// Reloads the working arrays from the optimiser and shows them; Init uses it for the first load.
// If the optimiser or the price data is absent, the arrays are shown as they are.
void CEditSolutionsParams::OnCancel()
{
    IGeneticNN* optimiser = Optimiser();
    ITickerbook* data = SecurityData();
    if (optimiser && data) {
        BOOL cascade = FALSE;
        if (SUCCEEDED(optimiser->get_CascadeTraining(&cascade)) && cascade == 1) {
            // Dynamic hidden neurons choose the complexity themselves.
            m_Checks[kComplexity].EnableWindow(FALSE);
            if (m_HighValues[kComplexity].GetSafeHwnd()) m_HighValues[kComplexity].EnableWindow(FALSE);
        }
        // A range that cannot be read leaves the previous working values in place; this holds for
        // all three.
        TRange<int>* period = nullptr;
        if (SUCCEEDED(optimiser->get_InputPeriodRange(&period)) && period) {
            m_Low[kInputPeriod] = period->m_Min;
            m_High[kInputPeriod] = period->m_Max;
        }
        TRange<double>* complexity = nullptr;
        if (SUCCEEDED(optimiser->get_ComplexityLevelRange(&complexity)) && complexity) {
            m_Low[kComplexity] = complexity->m_Min;
            m_High[kComplexity] = complexity->m_Max;
        }
        TRange<int>* prediction = nullptr;
        if (SUCCEEDED(optimiser->get_PredictionRange(&prediction)) && prediction) {
            m_Low[kPrediction] = prediction->m_Min;
            m_High[kPrediction] = prediction->m_Max;
        }
        TNNSet<float>* inputs = nullptr;
        data->GetIndicatorSet(1, &inputs);
        // Without an indicator set an empty tuple is counted instead, so no null pointer is
        // followed.
        TTupleInfo<float> counted = inputs ? TTupleInfo<float>(*inputs) : TTupleInfo<float>();
        counted.CountInputs();
        // Must be known before the bounds are worked out below; OnDefault uses the same count
        // later.
        m_nInputCount = counted.InputCount;
        const std::pair<HRESULT (IGeneticNN::*)(BOOL*), int> flags[] = {
            {&IGeneticNN::get_OptimizeInputPeriod, kInputPeriod},
            {&IGeneticNN::get_OptimizeComplexityLevel, kComplexity},
            {&IGeneticNN::get_OptimizePredictionRange, kPrediction}};
        for (const auto& [get, v] : flags) {
            // Starts as FALSE, so a getter that fails without writing leaves the variable
            // unticked.
            BOOL on = FALSE;
            (optimiser->*get)(&on);
            m_bOptimize[v] = on;
        }
        m_InputBounds = InputPeriodBounds(m_nInputCount);
        // A stored period may exceed what the present number of inputs allows, so its high end is
        // lowered to the maximum and its low end raised to the minimum. With a maximum of 40, a
        // stored high of 100 becomes 40.
        m_High[kInputPeriod] = std::min(m_High[kInputPeriod], static_cast<double>(m_InputBounds.max));
        m_Low[kInputPeriod] = std::max(m_Low[kInputPeriod], static_cast<double>(m_InputBounds.min));
    }
    // The check boxes must be set first, since UpdateCheck and UpdateValueTexts read their state
    // from the controls.
    ShowMembers();
    for (int v = 0; v < kVariableCount; ++v)
        UpdateCheck(v);
    UpdateValueTexts();
    CEditConfigBase::OnCancel();
}

// Changes the working arrays and the controls but not the optimiser, which gets the values from
// SaveSettings. The prediction becomes the single value 1, and the other two variables are ticked.
void CEditSolutionsParams::OnDefault()
{
    const TInputPeriodBounds period = DefaultInputPeriod(m_nInputCount);
    m_Low[kComplexity] = kDefaultComplexityLow;
    m_High[kComplexity] = kDefaultComplexityHigh;
    m_Low[kPrediction] = m_High[kPrediction] = 1;
    m_bOptimize[kPrediction] = 0;
    m_bOptimize[kInputPeriod] = m_bOptimize[kComplexity] = 1;
    m_Low[kInputPeriod] = period.min;
    m_High[kInputPeriod] = period.max;
    ShowMembers();
    for (int v = 0; v < kVariableCount; ++v)
        UpdateCheck(v);
    UpdateValueTexts();
    SetModified();
}

// Stores the page in the optimiser. If the controls cannot be read, a message appears, nothing is
// written and the page stays modified.
void CEditSolutionsParams::SaveSettings()
{
    IGeneticNN* optimiser = Optimiser();
    if (!optimiser) return;
    if (!ReadControls(true)) {
        ShowConfigMessage(this, kFailedToUpdate, MB_OK | MB_ICONERROR);
        return;
    }
    // Writes straight into the optimiser's own range object, so no put call follows. Reversed ends
    // are swapped: 30 and 20 are stored as 20 to 30.
    const auto storeInts = [](TRange<int>* range, int low, int high) {
        if (!range) return;
        range->m_Min = low;
        range->m_Max = high;
        if (range->m_Max < range->m_Min) std::swap(range->m_Min, range->m_Max);
    };
    TRange<int>* period = nullptr;
    // The scale of the input period is 1, so the doubles hold whole numbers and the cast loses
    // nothing.
    if (SUCCEEDED(optimiser->get_InputPeriodRange(&period)))
        storeInts(period, static_cast<int>(m_Low[kInputPeriod]), static_cast<int>(m_High[kInputPeriod]));
    TRange<double>* complexity = nullptr;
    if (SUCCEEDED(optimiser->get_ComplexityLevelRange(&complexity)) && complexity)
        complexity->SetRange(m_Low[kComplexity], m_High[kComplexity]);
    TRange<int>* prediction = nullptr;
    const double predictionLow = m_bOptimize[kPrediction] ? m_Low[kPrediction] : m_High[kPrediction];
    if (SUCCEEDED(optimiser->get_PredictionRange(&prediction)))
        storeInts(prediction, static_cast<int>(predictionLow), static_cast<int>(m_High[kPrediction]));
    optimiser->put_OptimizeInputPeriod(m_bOptimize[kInputPeriod]);
    optimiser->put_OptimizeComplexityLevel(m_bOptimize[kComplexity]);
    optimiser->put_OptimizePredictionRange(m_bOptimize[kPrediction]);
    SetFileModified();
    m_bModified = 0;
    UpdateButtons();
}

void CEditSolutionsParams::OnDefaultClicked()
{
    OnDefault();
}

// Runs during the drag and moves only the partner slider; m_High keeps its value until the sliding
// stops. With a range of 0.05 to 0.5, dragging low to 60 takes the high slider to 60 as well.
// OnHighPosition would then compare 0.6 with the old low of 0.05 and push nothing back.
void CEditSolutionsParams::OnLowPosition(int variable, long position)
{
    if (FromSlider(variable, static_cast<int>(position)) > m_High[variable])
        SetSliderPos(m_HighSliders[variable], static_cast<int>(position));
}

// The mirror image: a high position below the stored low takes the low slider down with it.
void CEditSolutionsParams::OnHighPosition(int variable, long position)
{
    if (FromSlider(variable, static_cast<int>(position)) < m_Low[variable])
        SetSliderPos(m_LowSliders[variable], static_cast<int>(position));
}

// Completes a drag by taking over the new low value. The partner slider is moved before
// ReadControls, which then picks up both ends together.
void CEditSolutionsParams::OnLowStopSliding(int variable)
{
    const int position = SliderPos(m_LowSliders[variable]);
    const double value = FromSlider(variable, position);
    // An exact comparison works because equal positions convert to equal doubles: a low of 0.05 is
    // position 5, and 5 / 100.0 is 0.05 again. Releasing the thumb there changes nothing.
    if (value == m_Low[variable]) return;
    m_Low[variable] = value;
    if (value > m_High[variable]) SetSliderPos(m_HighSliders[variable], position);
    if (m_bInitialised == 1) {
        ReadControls(false);
        SetModified();
    }
}

// Also moves the low slider of an unticked variable, although the user cannot move that one: with
// low at 10, a high of 5 takes it down to 5.
void CEditSolutionsParams::OnHighStopSliding(int variable)
{
    const int position = SliderPos(m_HighSliders[variable]);
    const double value = FromSlider(variable, position);
    if (value == m_High[variable]) return;
    m_High[variable] = value;
    if (value < m_Low[variable]) SetSliderPos(m_LowSliders[variable], position);
    if (m_bInitialised == 1) {
        ReadControls(false);
        SetModified();
    }
}
