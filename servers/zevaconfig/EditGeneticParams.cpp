/*
 * Lets the user tune the genetic optimiser with four sliders and shows what the chosen population
 * would cost. The optimiser keeps fractions while the sliders work in whole units, so OnCancel
 * converts one way and SaveSettings and the mutation handler the other. Slider events update the
 * members and mark the page as modified; a population change also runs UpdateEstimate. The
 * optimiser's own values do not change until SaveSettings, which asks first if the population
 * differs, because a new one means new solutions.
 */
#include "servers/zevaconfig/EditGeneticParams.h"

#include "foundation/analysis/MathHelpers.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "foundation/system/SystemInfo.h"
#include "foundation/trading/TTupleInfo.h"
#include "foundation/trading/TrainingEstimate.h"
#include "interfaces/IGeneticNN.h"
#include "interfaces/ITickerbook.h"
#include "interfaces/TRange.h"
#include "interfaces/_DQXSlider.h"
#include "platform/core/WinMessages.h"
#include "servers/zevaconfig/EditPageStrings.h"
#include "servers/zevaconfig/ZEVAConfigModule.h"
#include "servers/zevaconfig/ZEVAConfigResource.h"

namespace {

// The position here is also the index in m_Labels, both for binding the controls and for the
// search in Label.
constexpr UINT kGeneticLabelIds[CEditGeneticParams::kLabelCount] = {
    IDC_GEN_POPULATION_LABEL, IDC_GEN_POPULATION_VALUE, IDC_GEN_XPERCENT_LABEL, IDC_GEN_XPERCENT_VALUE,
    IDC_GEN_XRATE_LABEL,      IDC_GEN_XRATE_VALUE,      IDC_GEN_MUTATION_LABEL, IDC_GEN_MUTATION_VALUE,
    IDC_GEN_CPU_LABEL,        IDC_GEN_CPU_TEXT,         IDC_GEN_MEMORY_LABEL,   IDC_GEN_MEMORY_TEXT,
};

struct TSliderSetup {
    int low, high;
    const char* format;
};
constexpr TSliderSetup kPopulationSetup{10, 50, "%0.0f"};
constexpr TSliderSetup kCrossoverPercentSetup{20, 50, "%0.0f%%"};
constexpr TSliderSetup kCrossoverRateSetup{50, 100, "%0.0f%%"};
// The mutation slider counts thousandths: 15 stands for a rate of 15 / 1000 = 0.015 and, with the
// division factor of 10, reads as 1.5%. The range 5 to 100 is therefore 0.5% to 10.0%.
constexpr TSliderSetup kMutationSetup{5, 100, "%#1.1f%%"};
constexpr int kMutationDivFactor = 10;
constexpr double kMutationScale = 1000.0;
constexpr int kPercentDecimals = 4;

// The defaults of the Default button (the population stays).
constexpr int kDefaultMutation = 15, kDefaultCrossoverPercent = 50, kDefaultCrossoverRate = 100;

// The two VTS_I4 literals join into one parameter list, which must match the number and type of
// the values passed after it, low and high.
void SetUpSlider(CQXSliderCtrl& slider, const TSliderSetup& setup)
{
    if (!slider.GetSafeHwnd()) return;
    static const BYTE kTwoLongs[] = VTS_I4 VTS_I4;
    slider.InvokeHelper(DISPID_QXSLIDER_SetRange, DISPATCH_METHOD, VT_EMPTY, nullptr, kTwoLongs, setup.low,
                        setup.high);
    slider.SetProperty(DISPID_QXSLIDER_FormatString, VT_BSTR, setup.format);
}

} // namespace

// The population slider reports while it moves, so the estimate can follow the thumb. The other
// three are read once, when sliding stops.
BEGIN_MESSAGE_MAP(CEditGeneticParams, CEditConfigBase)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CEditGeneticParams, CEditConfigBase)
ON_EVENT(CEditGeneticParams, IDC_CONFIG_DEFAULT, DISPID_CLICK, OnDefaultClicked, VTS_NONE)
ON_EVENT(CEditGeneticParams, IDC_GEN_POPULATION, DISPID_QXSLIDEREVENTS_Position, OnPopulationMoved, VTS_I4)
ON_EVENT(CEditGeneticParams, IDC_GEN_POPULATION, DISPID_QXSLIDEREVENTS_StopSliding, OnPopulationStopSliding,
         VTS_NONE)
ON_EVENT(CEditGeneticParams, IDC_GEN_XPERCENT, DISPID_QXSLIDEREVENTS_StopSliding,
         OnCrossoverPercentStopSliding, VTS_NONE)
ON_EVENT(CEditGeneticParams, IDC_GEN_XRATE, DISPID_QXSLIDEREVENTS_StopSliding, OnCrossoverRateStopSliding,
         VTS_NONE)
ON_EVENT(CEditGeneticParams, IDC_GEN_MUTATION, DISPID_QXSLIDEREVENTS_StopSliding, OnMutationStopSliding,
         VTS_NONE)
END_EVENTSINK_MAP()

CEditGeneticParams::CEditGeneticParams(CWnd* parent)
    : CEditConfigBase(CString("CEditGeneticParams"), IDD_EDIT_GENETIC_PARAMS, parent)
{}

CEditGeneticParams::~CEditGeneticParams()
{
    if (GetSafeHwnd()) DestroyWindow();
}

void CEditGeneticParams::DoDataExchange(CDataExchange* pDX)
{
    CEditConfigBase::DoDataExchange(pDX);
    ExchangePageControls(pDX, m_Apply, m_Cancel, m_Default, m_Group);
    DDX_Control(pDX, IDC_GEN_POPULATION, m_Population);
    DDX_Control(pDX, IDC_GEN_XPERCENT, m_CrossoverPercent);
    DDX_Control(pDX, IDC_GEN_XRATE, m_CrossoverRate);
    DDX_Control(pDX, IDC_GEN_MUTATION, m_Mutation);
    for (int i = 0; i < kLabelCount; ++i)
        DDX_Control(pDX, static_cast<int>(kGeneticLabelIds[i]), m_Labels[i]);
}

// An unknown id yields the first label, so the reference is valid in every case, but a mistyped id
// would quietly change that label.
CQXStaticCtrl& CEditGeneticParams::Label(UINT id)
{
    for (int i = 0; i < kLabelCount; ++i)
        if (kGeneticLabelIds[i] == id) return m_Labels[i];
    return m_Labels[0];
}

int CEditGeneticParams::Init(CWnd* parent, CWnd* viewCtrl, CCOMContainer* container, CZEVAProgMngr* progMngr)
{
    if (m_bInitialised == 1) return 1;
    // The page edits an open file's optimiser, so without both objects it is refused before a
    // window is made.
    if (!container || !container->m_pGeneticNN || !container->m_pTickerbook) return 0;
    if (Create(parent, viewCtrl, container, progMngr, &m_Apply, &m_Cancel) != 1) return 0;
    m_Buttons1.push_back(&m_Default);
    m_Groups.push_back(&m_Group);
    for (CQXSliderCtrl* slider : {&m_Population, &m_CrossoverPercent, &m_CrossoverRate, &m_Mutation})
        m_SlidersOnFace.push_back(slider);
    for (CQXStaticCtrl& label : m_Labels)
        m_StaticsOnFace.push_back(&label);
    ApplyColorScheme();
    // Each slider writes its formatted value into the static beside it.
    m_Population.SetBuddy(&Label(IDC_GEN_POPULATION_VALUE));
    m_CrossoverPercent.SetBuddy(&Label(IDC_GEN_XPERCENT_VALUE));
    m_CrossoverRate.SetBuddy(&Label(IDC_GEN_XRATE_VALUE));
    m_Mutation.SetBuddy(&Label(IDC_GEN_MUTATION_VALUE));
    // Ranges and formats are in place before OnCancel positions the sliders. The division factor
    // is set for the mutation slider alone.
    SetUpSlider(m_Population, kPopulationSetup);
    SetUpSlider(m_CrossoverPercent, kCrossoverPercentSetup);
    SetUpSlider(m_CrossoverRate, kCrossoverRateSetup);
    SetUpSlider(m_Mutation, kMutationSetup);
    if (m_Mutation.GetSafeHwnd())
        m_Mutation.SetProperty(DISPID_QXSLIDER_DivFactor, VT_I4, kMutationDivFactor);
    m_dCpuMHz = GetCPUSpeed();
    m_dTotalMemoryMB = GetTotalMemoryMB();
    m_dAvailMemoryMB = GetAvailableMemoryMB();
    OnCancel();
    m_bInitialised = 1;
    return 1;
}

// Truncates to whole thousandths: 0.0123 becomes 12, so the slider can show less than
// m_dMutationRate holds.
int CEditGeneticParams::MutationSliderValue(double rate)
{
    // In extended precision, so that the double just below 0.015 reads as 14, as it always has.
    return static_cast<int>(static_cast<long double>(rate) * static_cast<long double>(kMutationScale));
}

void CEditGeneticParams::OnCancel()
{
    if (IGeneticNN* optimiser = Optimiser()) {
        double percent = 0, rate = 0, mutation = 0;
        int population = 0;
        optimiser->get_CrossoverPercent(&percent);
        optimiser->get_CrossoverRate(&rate);
        optimiser->get_MutationRate(&mutation);
        optimiser->get_Population(&population);
        // Rounding matters here: 0.29 * 100.0 is 28.999999999999996 in a double, and a plain cast
        // would give 28 instead of 29.
        m_nCrossoverPercent = RoundToInt(percent * 100.0, kPercentDecimals);
        m_nCrossoverRate = RoundToInt(rate * 100.0, kPercentDecimals);
        m_dMutationRate = mutation;
        // The member is set before the slider is placed further down. If placing it raises a
        // position event, OnPopulationMoved finds the same number and does not mark the page as
        // modified.
        m_nPopulation = m_nStoredPopulation = population;
        SetSliderPos(m_CrossoverPercent, m_nCrossoverPercent);
        SetSliderPos(m_CrossoverRate, m_nCrossoverRate);
        SetSliderPos(m_Mutation, MutationSliderValue(m_dMutationRate));
        SetSliderPos(m_Population, m_nPopulation);
    }
    UpdateEstimate();
    CEditConfigBase::OnCancel();
}

// Collects the input count, output count, input period, complexity and population, and turns them
// into megabytes. The population comes from the page and the rest from the open file and its
// optimiser, so the user sees the cost before saving. Without either object the old texts stay.
void CEditGeneticParams::UpdateEstimate()
{
    using namespace trainingestimate;
    IGeneticNN* optimiser = Optimiser();
    ITickerbook* data = SecurityData();
    if (!optimiser || !data) return;

    CQXStaticCtrl& cpuLabel = Label(IDC_GEN_CPU_LABEL);
    if (Label(IDC_GEN_CPU_TEXT).GetSafeHwnd()) Label(IDC_GEN_CPU_TEXT).SetCaption(CpuHintText(m_nPopulation));
    if (cpuLabel.GetSafeHwnd())
        cpuLabel.SetProperty(DISPID_FORECOLOR, VT_UI4, CpuHintColor(m_dCpuMHz, m_nPopulation));

    // The estimate works on copies: counting must not touch the file's sets.
    TMemoryNeeds needs;
    needs.population = m_nPopulation;
    TNNSet<float>* inputSet = nullptr;
    TNNSet<float>* outputSet = nullptr;
    data->GetIndicatorSet(1, &inputSet);
    data->GetIndicatorSet(0, &outputSet);
    TTupleInfo<float> inputs = inputSet ? TTupleInfo<float>(*inputSet) : TTupleInfo<float>();
    inputs.CountInputs();
    needs.inputCount = inputs.InputCount;
    TRange<int>* period = nullptr;
    // A range that cannot be read leaves the value needs was created with, and the estimate goes
    // on.
    if (SUCCEEDED(optimiser->get_InputPeriodRange(&period)) && period) needs.inputPeriod = *period;
    TRange<double>* complexity = nullptr;
    if (SUCCEEDED(optimiser->get_ComplexityLevelRange(&complexity)) && complexity)
        needs.complexity = *complexity;
    if (outputSet) {
        TTupleInfo<float> outputs(*outputSet);
        outputs.CountInputs();
        needs.outputCount = outputs.InputCount;
    }
    // With no output set, or one that counts to zero, the number of outputs is derived from the
    // inputs and the optimiser's indicator setting.
    if (needs.outputCount == 0) {
        BOOL optimize = FALSE;
        optimiser->get_OptimizeIndicators(&optimize);
        needs.outputCount = DerivedOutputCount(inputs, optimize);
    }
    const double mb = EstimateMemoryMB(needs);
    if (Label(IDC_GEN_MEMORY_TEXT).GetSafeHwnd()) Label(IDC_GEN_MEMORY_TEXT).SetCaption(MemoryText(mb));
    CQXStaticCtrl& memoryLabel = Label(IDC_GEN_MEMORY_LABEL);
    if (memoryLabel.GetSafeHwnd())
        memoryLabel.SetProperty(DISPID_FORECOLOR, VT_UI4,
                                MemoryColor(mb, m_dTotalMemoryMB, m_dAvailMemoryMB));
}

// Sets members and sliders together, since the sliders' handlers are not relied on to do it. The
// slider takes thousandths, 15, and the member the rate, 0.015.
void CEditGeneticParams::OnDefault()
{
    m_dMutationRate = kDefaultMutation / kMutationScale;
    m_nCrossoverPercent = kDefaultCrossoverPercent;
    m_nCrossoverRate = kDefaultCrossoverRate;
    SetSliderPos(m_Mutation, kDefaultMutation);
    SetSliderPos(m_CrossoverPercent, m_nCrossoverPercent);
    SetSliderPos(m_CrossoverRate, m_nCrossoverRate);
    SetModified();
}

void CEditGeneticParams::SaveSettings()
{
    IGeneticNN* optimiser = Optimiser();
    CZEVAProgMngr* progMngr = GetProgMngr();
    if (!optimiser || !progMngr) return;
    int population = 0;
    optimiser->get_Population(&population);
    // The population is compared with the optimiser's present one, read just above. Without a yes
    // this block is skipped, and the three rates below are still written.
    if (population != m_nPopulation && ShowConfigMessage(this, LoadPageString(IDS_GEN_POPULATION_QUESTION),
                                                         MB_YESNO | MB_ICONERROR) == IDYES) {
        // The views ask for solutions by index: the selection must fit the new population.
        progMngr->SetSolutionSelection(m_nPopulation, 0);
        // The new solutions must exist before the views are told of them; SendToAll comes after
        // both calculations for that reason.
        optimiser->InitializeSolutions(m_nPopulation);
        optimiser->CalculateConfidenceLevel();
        progMngr->SendToAll(UM_SOLUTIONSCHANGED, 0, 0);
        optimiser->EvaluateSolution(0, 0);
        m_nStoredPopulation = m_nPopulation;
    }
    // Dividing by 100.0 keeps the fraction: 50 gives 0.5, while an integer division would give 0.
    optimiser->put_CrossoverPercent(m_nCrossoverPercent / 100.0);
    optimiser->put_CrossoverRate(m_nCrossoverRate / 100.0);
    optimiser->put_MutationRate(m_dMutationRate);
    SetFileModified();
    m_bModified = 0;
    UpdateButtons();
}

void CEditGeneticParams::OnDefaultClicked()
{
    OnDefault();
}

// Events raised while Init is still loading are ignored, as is a position that equals the present
// population; neither is an edit by the user.
void CEditGeneticParams::OnPopulationMoved(long position)
{
    if (m_bInitialised != 1 || position == m_nPopulation) return;
    m_nPopulation = static_cast<int>(position);
    UpdateEstimate();
    SetModified();
}

// Passes on the final position, which does nothing if the last move already reported it.
void CEditGeneticParams::OnPopulationStopSliding()
{
    OnPopulationMoved(SliderPos(m_Population));
}

void CEditGeneticParams::OnCrossoverPercentStopSliding()
{
    const int value = SliderPos(m_CrossoverPercent);
    if (m_bInitialised != 1 || value == m_nCrossoverPercent) return;
    m_nCrossoverPercent = value;
    SetModified();
}

void CEditGeneticParams::OnCrossoverRateStopSliding()
{
    const int value = SliderPos(m_CrossoverRate);
    if (m_bInitialised != 1 || value == m_nCrossoverRate) return;
    m_nCrossoverRate = value;
    SetModified();
}

// The exact comparison works for rates that came from this same division. A loaded 0.0123 sits at
// 12 on the slider, and a stop there gives 0.012, which counts as a change.
void CEditGeneticParams::OnMutationStopSliding()
{
    const double value = SliderPos(m_Mutation) / kMutationScale;
    if (m_bInitialised != 1 || value == m_dMutationRate) return;
    m_dMutationRate = value;
    SetModified();
}
