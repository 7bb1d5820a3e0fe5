/*
 * Edits three optimisation ranges, one row each, with a check and a low and a high slider per row.
 * CreatePage loads flags and ranges from the genetic engine in the wizard's record, the slider
 * handlers keep low at or below high, and ApplyPage writes the rows back through the range
 * pointers the engine hands out. A row's cached positions, not its sliders, are what the handlers
 * compare with and what FitInputPeriod adjusts. Check clicks reach the engine at once, while range
 * edits wait for ApplyPage. ShowPage refits the input period before showing, because its upper
 * limit depends on the inputs chosen elsewhere in the wizard.
 */
#include "app/wizard/NewZEVAFilePSNetsParamsView.h"

#include <algorithm>
#include <utility>

#include "app/wizard/WizardResource.h"
#include "foundation/trading/TrainingEstimate.h"
#include "interfaces/IGeneticNN.h"
#include "interfaces/TRange.h"
#include "interfaces/_DQXCheck.h"
#include "interfaces/_DQXSlider.h"

using namespace wizardpage;

namespace {

// Indexed by Row. The doubled percent sign prints a literal one, so a complexity position of 40
// reads as 40%.
constexpr const char* kFormats[] = {"%0.0f", "%0.0f%%", "%0.0f"};
// This table and the four id tables below are indexed by Row, so their entries must stay in the
// enum's order; otherwise DoDataExchange would bind a control to another row's member.
constexpr int kCheckIds[] = {IDC_NETS_INPUT_CHECK, IDC_NETS_COMPLEXITY_CHECK, IDC_NETS_PREDICTION_CHECK};
constexpr int kLowIds[] = {IDC_NETS_INPUT_LOW, IDC_NETS_COMPLEXITY_LOW, IDC_NETS_PREDICTION_LOW};
constexpr int kLowValueIds[] = {IDC_NETS_INPUT_LOW_VALUE, IDC_NETS_COMPLEXITY_LOW_VALUE,
                                IDC_NETS_PREDICTION_LOW_VALUE};
constexpr int kHighIds[] = {IDC_NETS_INPUT_HIGH, IDC_NETS_COMPLEXITY_HIGH, IDC_NETS_PREDICTION_HIGH};
constexpr int kHighValueIds[] = {IDC_NETS_INPUT_HIGH_VALUE, IDC_NETS_COMPLEXITY_HIGH_VALUE,
                                 IDC_NETS_PREDICTION_HIGH_VALUE};
// The complexity sliders count hundredths.
constexpr double kComplexityScale = 100.0;

// Minimum the low end when optimised, else the high end; never inverted.
template <class T> void WriteRange(TRange<T>& range, BOOL optimize, T low, T high)
{
    // With low 5 and high 20 the range becomes 5 to 20 when optimised and 20 to 20 when fixed.
    range.m_Min = optimize ? low : high;
    range.m_Max = high;
    // Guards against a crossed pair: an optimised low of 30 with a high of 10 is stored as 10 to
    // 30.
    if (range.m_Min > range.m_Max) std::swap(range.m_Min, range.m_Max);
}

} // namespace

// Empty because the checks and sliders are ActiveX controls: their notifications arrive through
// the event sink map below.
BEGIN_MESSAGE_MAP(CNewZEVAFilePSNetsParamsView, CNewZEVAFilePageBase)
END_MESSAGE_MAP()

#define NETS_SLIDER_EVENTS(id, position, stop)                                                               \
    ON_EVENT(CNewZEVAFilePSNetsParamsView, id, DISPID_QXSLIDEREVENTS_Position, position, VTS_I4)             \
    ON_EVENT(CNewZEVAFilePSNetsParamsView, id, DISPID_QXSLIDEREVENTS_StopSliding, stop, VTS_NONE)

BEGIN_EVENTSINK_MAP(CNewZEVAFilePSNetsParamsView, CNewZEVAFilePageBase)
ON_EVENT(CNewZEVAFilePSNetsParamsView, IDC_NETS_INPUT_CHECK, DISPID_CLICK, OnInputClicked, VTS_NONE)
ON_EVENT(CNewZEVAFilePSNetsParamsView, IDC_NETS_COMPLEXITY_CHECK, DISPID_CLICK, OnComplexityClicked, VTS_NONE)
ON_EVENT(CNewZEVAFilePSNetsParamsView, IDC_NETS_PREDICTION_CHECK, DISPID_CLICK, OnPredictionClicked, VTS_NONE)
NETS_SLIDER_EVENTS(IDC_NETS_INPUT_LOW, OnInputLowPosition, OnInputLowStop)
NETS_SLIDER_EVENTS(IDC_NETS_INPUT_HIGH, OnInputHighPosition, OnInputHighStop)
NETS_SLIDER_EVENTS(IDC_NETS_COMPLEXITY_LOW, OnComplexityLowPosition, OnComplexityLowStop)
NETS_SLIDER_EVENTS(IDC_NETS_COMPLEXITY_HIGH, OnComplexityHighPosition, OnComplexityHighStop)
NETS_SLIDER_EVENTS(IDC_NETS_PREDICTION_LOW, OnPredictionLowPosition, OnPredictionLowStop)
NETS_SLIDER_EVENTS(IDC_NETS_PREDICTION_HIGH, OnPredictionHighPosition, OnPredictionHighStop)
END_EVENTSINK_MAP()

CNewZEVAFilePSNetsParamsView::CNewZEVAFilePSNetsParamsView()
    : CNewZEVAFilePageBase("CNewZEVAFilePSNetsParamsView", IDD_NEW_FILE_NETS_PARAMS)
{}

// The window goes here, while the control members still exist; members are destroyed only after
// this body has run.
CNewZEVAFilePSNetsParamsView::~CNewZEVAFilePSNetsParamsView()
{
    if (GetSafeHwnd()) DestroyWindow();
}

void CNewZEVAFilePSNetsParamsView::DoDataExchange(CDataExchange* pDX)
{
    CNewZEVAFilePageBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_NETS_GROUP, m_Group);
    DDX_Control(pDX, IDC_NETS_OPTIMIZE_LABEL, m_OptimizeLabel);
    DDX_Control(pDX, IDC_NETS_LOW_LABEL, m_LowLabel);
    DDX_Control(pDX, IDC_NETS_HIGH_LABEL, m_HighLabel);
    for (int r = 0; r < kRows; ++r) {
        DDX_Control(pDX, kCheckIds[r], m_Rows[r].check);
        DDX_Control(pDX, kLowIds[r], m_Rows[r].low);
        DDX_Control(pDX, kLowValueIds[r], m_Rows[r].lowValue);
        DDX_Control(pDX, kHighIds[r], m_Rows[r].high);
        DDX_Control(pDX, kHighValueIds[r], m_Rows[r].highValue);
    }
}

CString CNewZEVAFilePSNetsParamsView::GetDescription() const
{
    return "Select and adjust the solution range the Prediction System will search over\n(Greater Ranges = "
           "Increased Training Time = Improved Performance)";
}

// Borrowed from the record and looked up on each call. Null without a record, so callers test it
// before use.
IGeneticNN* CNewZEVAFilePSNetsParamsView::Genetics() const
{
    return m_pData ? m_pData->Engines.m_pGeneticNN : nullptr;
}

// The order matters: the base call creates the dialog and binds the controls, the flags and ranges
// are loaded into the rows, and only then are the sliders set. m_bCreated is raised last, so a
// repeated call neither reloads the rows nor adds the controls to the colour lists again.
BOOL CNewZEVAFilePSNetsParamsView::CreatePage(CWnd* owner, CWnd* hostFrame, CZEVAProgMngr* programManager,
                                              CNewZEVAFileData* data)
{
    if (m_bCreated) return TRUE;
    if (!CNewZEVAFilePageBase::CreatePage(owner, hostFrame, programManager, data)) return FALSE;
    m_nHelpId = IDD_NEW_FILE_NETS_PARAMS;

    m_Groups.push_back(&m_Group);
    for (CQXStaticCtrl* label : {&m_OptimizeLabel, &m_LowLabel, &m_HighLabel})
        m_StaticsOnFace.push_back(label);
    for (TRow& row : m_Rows) {
        m_ChecksOnFace.push_back(&row.check);
        m_SlidersOnFace.push_back(&row.low);
        m_SlidersOnFace.push_back(&row.high);
        m_StaticsOnFace.push_back(&row.lowValue);
        m_StaticsOnFace.push_back(&row.highValue);
    }
    ApplyColorScheme();

    IGeneticNN* genetics = Genetics();
    // Pairs each engine getter with its row. A further flag would also need its put in
    // OnCheckClicked and in ApplyPage.
    const std::pair<HRESULT (IGeneticNN::*)(BOOL*), int> flags[] = {
        {&IGeneticNN::get_OptimizeInputPeriod, kInputPeriod},
        {&IGeneticNN::get_OptimizeComplexityLevel, kComplexity},
        {&IGeneticNN::get_OptimizePredictionRange, kPrediction}};
    for (const auto& [get, r] : flags) {
        // Starts FALSE, so without an engine the row comes up as fixed.
        BOOL on = FALSE;
        if (genetics) (genetics->*get)(&on);
        m_Rows[r].optimize = on;
        // The mark must be in the control before the loop further down calls OnCheckClicked, which
        // reads it back and puts it into the engine; without this the control's initial state
        // would overwrite the stored flag.
        SetQXControlBool(&m_Rows[r].check, DISPID_QXCHECK_Check, on);
    }
    for (TRow& row : m_Rows) {
        if (row.low.GetSafeHwnd()) row.low.SetBuddy(&row.lowValue);
        if (row.high.GetSafeHwnd()) row.high.SetBuddy(&row.highValue);
    }
    // UpdateFormats touches only the low sliders, so the high complexity slider gets its percent
    // format here and keeps it.
    for (CQXSliderCtrl* slider : {&m_Rows[kComplexity].low, &m_Rows[kComplexity].high})
        if (slider->GetSafeHwnd())
            slider->SetProperty(DISPID_QXSLIDER_FormatString, VT_BSTR, kFormats[kComplexity]);

    // These point at ranges the engine hands out; the page does not free them. A failed getter
    // resets its pointer to null, and that row's positions are then left as they were.
    TRange<int>* period = nullptr;
    TRange<double>* complexity = nullptr;
    TRange<int>* prediction = nullptr;
    if (genetics) {
        if (FAILED(genetics->get_InputPeriodRange(&period))) period = nullptr;
        if (FAILED(genetics->get_ComplexityLevelRange(&complexity))) complexity = nullptr;
        if (FAILED(genetics->get_PredictionRange(&prediction))) prediction = nullptr;
    }
    // Counting has a side effect: it can add Close's companion flag to the input set before the
    // limit is derived from the count.
    m_nMaxInputPeriod = trainingestimate::MaxInputPeriod(CountNewFileInputs(m_pData));
    if (period) {
        m_Rows[kInputPeriod].lowPos = period->m_Min;
        m_Rows[kInputPeriod].highPos = period->m_Max;
    }
    if (complexity) {
        // Levels are fractions and positions are hundredths: 0.25 becomes position 25, and
        // ApplyPage divides by the same scale to get 0.25 back.
        m_Rows[kComplexity].lowPos = static_cast<int>(complexity->m_Min * kComplexityScale);
        m_Rows[kComplexity].highPos = static_cast<int>(complexity->m_Max * kComplexityScale);
    }
    if (prediction) {
        m_Rows[kPrediction].lowPos = prediction->m_Min;
        m_Rows[kPrediction].highPos = prediction->m_Max;
    }
    // Slider limits in Row order. The complexity limits 2 and 95 are positions, that is levels
    // 0.02 to 0.95. Only the input period has a limit that varies with the chosen inputs.
    const std::pair<int, int> ranges[] = {{kMinInputPeriod, m_nMaxInputPeriod}, {2, 95}, {1, 15}};
    for (int r = 0; r < kRows; ++r) {
        TRow& row = m_Rows[r];
        // Limits go in before positions, so that a position is never set against the control's
        // previous range.
        SetSliderRange(row.low, ranges[r].first, ranges[r].second);
        SetSliderRange(row.high, ranges[r].first, ranges[r].second);
        SetSliderPos(row.low, row.lowPos);
        SetSliderPos(row.high, row.highPos);
        // Reused here to bring the low slider's enabled state in line with the flag. m_bCreated is
        // still FALSE, so the formats are not refreshed once per row but in the single call after
        // the loop.
        OnCheckClicked(r);
    }
    m_bCreated = TRUE;
    UpdateFormats();
    return TRUE;
}

// Takes the state from the control rather than from the event, which lets CreatePage call it too.
// Only the low slider and its value are enabled or disabled, because a fixed row still uses its
// high value.
void CNewZEVAFilePSNetsParamsView::OnCheckClicked(int row)
{
    TRow& r = m_Rows[row];
    r.optimize = GetQXControlBool(&r.check, DISPID_QXCHECK_Check);
    if (IGeneticNN* genetics = Genetics()) {
        if (row == kInputPeriod) genetics->put_OptimizeInputPeriod(r.optimize);
        if (row == kComplexity) genetics->put_OptimizeComplexityLevel(r.optimize);
        if (row == kPrediction) genetics->put_OptimizePredictionRange(r.optimize);
    }
    EnableHosted(r.low, r.optimize);
    EnableHosted(r.lowValue, r.optimize);
    if (m_bCreated) UpdateFormats();
}

// Works from the cached optimize flags, so it has to run after OnCheckClicked has refreshed them.
// The high values are left alone, since they apply whether or not the row is optimised.
void CNewZEVAFilePSNetsParamsView::UpdateFormats()
{
    for (int r = 0; r < kRows; ++r) {
        TRow& row = m_Rows[r];
        if (!row.low.GetSafeHwnd()) continue;
        row.low.SetProperty(DISPID_QXSLIDER_FormatString, VT_BSTR, row.optimize ? kFormats[r] : "");
        if (!row.optimize) row.lowValue.SetWindowText("");
    }
}

// While the low thumb moves past the stored high position, the high thumb is pushed along; the
// stored positions stay untouched until the stop handler. With highPos 20, a low thumb at 25 moves
// the high thumb to 25.
void CNewZEVAFilePSNetsParamsView::OnLowPosition(int row, long position)
{
    if (position > m_Rows[row].highPos) SetSliderPos(m_Rows[row].high, static_cast<int>(position));
}

// The mirror case: with lowPos 10, a high thumb at 6 pulls the low thumb down to 6.
void CNewZEVAFilePSNetsParamsView::OnHighPosition(int row, long position)
{
    if (position < m_Rows[row].lowPos) SetSliderPos(m_Rows[row].low, static_cast<int>(position));
}

// Commits the finished slide. The slider just moved wins: stopping low at 12 with highPos 10 makes
// both 12.
void CNewZEVAFilePSNetsParamsView::OnLowStopSliding(int row)
{
    TRow& r = m_Rows[row];
    r.lowPos = SliderPos(r.low);
    if (r.lowPos > r.highPos) {
        r.highPos = r.lowPos;
        SetSliderPos(r.high, r.highPos);
    }
}

// Here the high slider wins: stopping it at 8 with lowPos 10 brings both to 8.
void CNewZEVAFilePSNetsParamsView::OnHighStopSliding(int row)
{
    TRow& r = m_Rows[row];
    r.highPos = SliderPos(r.high);
    if (r.highPos < r.lowPos) {
        r.lowPos = r.highPos;
        SetSliderPos(r.low, r.lowPos);
    }
}

// Recomputes the limit from the present input count and pulls the stored positions inside it
// before they go back to the sliders. With a limit of 40, a stored 10 to 60 becomes 10 to 40.
void CNewZEVAFilePSNetsParamsView::FitInputPeriod()
{
    TRow& row = m_Rows[kInputPeriod];
    m_nMaxInputPeriod = trainingestimate::MaxInputPeriod(CountNewFileInputs(m_pData));
    SetSliderRange(row.low, kMinInputPeriod, m_nMaxInputPeriod);
    SetSliderRange(row.high, kMinInputPeriod, m_nMaxInputPeriod);
    row.highPos = std::min(row.highPos, m_nMaxInputPeriod);
    row.lowPos = std::clamp(row.lowPos, kMinInputPeriod, row.highPos);
    row.highPos = std::max(row.highPos, kMinInputPeriod);
    SetSliderPos(row.low, row.lowPos);
    SetSliderPos(row.high, row.highPos);
    CString text;
    text.Format("%i", row.highPos);
    row.highValue.SetWindowText(text);
    text.Format("%i", row.lowPos);
    row.lowValue.SetWindowText(text);
}

// Fitting comes before applying, so the engine receives the fitted period even if the user changes
// nothing. Passing no focus is fine, as this ApplyPage ignores it. Hiding applies nothing.
void CNewZEVAFilePSNetsParamsView::ShowPage(int command)
{
    if (command == SW_SHOW) {
        FitInputPeriod();
        ApplyPage(nullptr);
    }
    ShowWindow(command);
}

// Never refuses: crossed ends are swapped, and without an engine it returns TRUE with nothing
// written. The complexity positions are read afresh from the sliders, while the other two rows
// rely on what the stop handlers and FitInputPeriod stored.
BOOL CNewZEVAFilePSNetsParamsView::ApplyPage(CWnd** /*focus*/)
{
    TRow& complexityRow = m_Rows[kComplexity];
    if (complexityRow.low.GetSafeHwnd()) complexityRow.lowPos = SliderPos(complexityRow.low);
    if (complexityRow.high.GetSafeHwnd()) complexityRow.highPos = SliderPos(complexityRow.high);
    IGeneticNN* genetics = Genetics();
    if (!genetics) return TRUE;
    TRange<int>* period = nullptr;
    genetics->put_OptimizeInputPeriod(m_Rows[kInputPeriod].optimize);
    // The range is written in place, so it needs both a successful call and a non-null pointer.
    // The flag above has been put either way.
    if (SUCCEEDED(genetics->get_InputPeriodRange(&period)) && period)
        WriteRange(*period, m_Rows[kInputPeriod].optimize, m_Rows[kInputPeriod].lowPos,
                   m_Rows[kInputPeriod].highPos);
    TRange<double>* complexity = nullptr;
    genetics->put_OptimizeComplexityLevel(complexityRow.optimize);
    if (SUCCEEDED(genetics->get_ComplexityLevelRange(&complexity)) && complexity)
        WriteRange(*complexity, complexityRow.optimize, complexityRow.lowPos / kComplexityScale,
                   complexityRow.highPos / kComplexityScale);
    TRange<int>* prediction = nullptr;
    genetics->put_OptimizePredictionRange(m_Rows[kPrediction].optimize);
    if (SUCCEEDED(genetics->get_PredictionRange(&prediction)) && prediction)
        WriteRange(*prediction, m_Rows[kPrediction].optimize, m_Rows[kPrediction].lowPos,
                   m_Rows[kPrediction].highPos);
    return TRUE;
}
