/*
 * Runs the wizard page for the genetic search settings and estimates the processor and memory cost
 * of a training with them. CreatePage turns the engine's fractions into whole slider steps, and
 * ApplyPage turns them back. Population moves also call UpdateHints, which combines the population
 * with the input and output counts and the engine's ranges into a memory estimate, then colours
 * the labels against the machine figures read at creation. The slider members are the working copy
 * in between; the engine's settings change only in ApplyPage.
 */
#include "app/wizard/NewZEVAFilePSGeneticParamsView.h"

#include "app/wizard/WizardResource.h"
#include "foundation/system/SystemInfo.h"
#include "foundation/trading/TrainingEstimate.h"
#include "interfaces/IGeneticNN.h"
#include "interfaces/_DQXSlider.h"

using namespace wizardpage;

namespace {

// The mutation slider counts tenths of a percent.
constexpr double kMutationScale = 1000.0;

void SetFormat(CQXSliderCtrl& slider, const char* format)
{
    if (slider.GetSafeHwnd()) slider.SetProperty(DISPID_QXSLIDER_FormatString, VT_BSTR, format);
}

} // namespace

// Only the population slider is followed during a drag, because UpdateHints depends on it and on
// none of the other three.
BEGIN_MESSAGE_MAP(CNewZEVAFilePSGeneticParamsView, CNewZEVAFilePageBase)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CNewZEVAFilePSGeneticParamsView, CNewZEVAFilePageBase)
ON_EVENT(CNewZEVAFilePSGeneticParamsView, IDC_GENETIC_POPULATION, DISPID_QXSLIDEREVENTS_Position,
         OnPopulationPosition, VTS_I4)
ON_EVENT(CNewZEVAFilePSGeneticParamsView, IDC_GENETIC_POPULATION, DISPID_QXSLIDEREVENTS_StopSliding,
         OnPopulationStopSliding, VTS_NONE)
ON_EVENT(CNewZEVAFilePSGeneticParamsView, IDC_GENETIC_CROSS_PERCENT, DISPID_QXSLIDEREVENTS_StopSliding,
         OnCrossPercentStopSliding, VTS_NONE)
ON_EVENT(CNewZEVAFilePSGeneticParamsView, IDC_GENETIC_CROSS_RATE, DISPID_QXSLIDEREVENTS_StopSliding,
         OnCrossRateStopSliding, VTS_NONE)
ON_EVENT(CNewZEVAFilePSGeneticParamsView, IDC_GENETIC_MUTATION, DISPID_QXSLIDEREVENTS_StopSliding,
         OnMutationStopSliding, VTS_NONE)
END_EVENTSINK_MAP()

CNewZEVAFilePSGeneticParamsView::CNewZEVAFilePSGeneticParamsView()
    : CNewZEVAFilePageBase("CNewZEVAFilePSGeneticParamsView", IDD_NEW_FILE_GENETIC_PARAMS)
{}

CNewZEVAFilePSGeneticParamsView::~CNewZEVAFilePSGeneticParamsView()
{
    if (GetSafeHwnd()) DestroyWindow();
}

void CNewZEVAFilePSGeneticParamsView::DoDataExchange(CDataExchange* pDX)
{
    CNewZEVAFilePageBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_GENETIC_GROUP, m_Group);
    DDX_Control(pDX, IDC_GENETIC_POPULATION, m_Population);
    DDX_Control(pDX, IDC_GENETIC_CROSS_PERCENT, m_CrossPercent);
    DDX_Control(pDX, IDC_GENETIC_CROSS_RATE, m_CrossRate);
    DDX_Control(pDX, IDC_GENETIC_MUTATION, m_Mutation);
    DDX_Control(pDX, IDC_GENETIC_POPULATION_VALUE, m_PopulationValue);
    DDX_Control(pDX, IDC_GENETIC_CROSS_PERCENT_VALUE, m_CrossPercentValue);
    DDX_Control(pDX, IDC_GENETIC_CROSS_RATE_VALUE, m_CrossRateValue);
    DDX_Control(pDX, IDC_GENETIC_MUTATION_VALUE, m_MutationValue);
    DDX_Control(pDX, IDC_GENETIC_POPULATION_LABEL, m_PopulationLabel);
    DDX_Control(pDX, IDC_GENETIC_CROSS_PERCENT_LABEL, m_CrossPercentLabel);
    DDX_Control(pDX, IDC_GENETIC_CROSS_RATE_LABEL, m_CrossRateLabel);
    DDX_Control(pDX, IDC_GENETIC_MUTATION_LABEL, m_MutationLabel);
    DDX_Control(pDX, IDC_GENETIC_CPU_LABEL, m_CpuLabel);
    DDX_Control(pDX, IDC_GENETIC_CPU_VALUE, m_CpuValue);
    DDX_Control(pDX, IDC_GENETIC_MEMORY_LABEL, m_MemoryLabel);
    DDX_Control(pDX, IDC_GENETIC_MEMORY_VALUE, m_MemoryValue);
}

CString CNewZEVAFilePSGeneticParamsView::GetDescription() const
{
    return "Adjust the parameters that effect the Genetic Algorithm used for the Prediction System (Greater "
           "Population = Increased Training = Improved Performance)";
}

IGeneticNN* CNewZEVAFilePSGeneticParamsView::Genetics() const
{
    // Null without page data or an engine; CreatePage, UpdateHints and ApplyPage each allow for
    // that.
    return m_pData ? m_pData->Engines.m_pGeneticNN : nullptr;
}

BOOL CNewZEVAFilePSGeneticParamsView::CreatePage(CWnd* owner, CWnd* hostFrame, CZEVAProgMngr* programManager,
                                                 CNewZEVAFileData* data)
{
    if (m_bCreated) return TRUE;
    if (!CNewZEVAFilePageBase::CreatePage(owner, hostFrame, programManager, data)) return FALSE;
    m_nHelpId = IDD_NEW_FILE_GENETIC_PARAMS;

    m_Groups.push_back(&m_Group);
    for (CQXSliderCtrl* slider : {&m_Population, &m_CrossPercent, &m_CrossRate, &m_Mutation})
        m_SlidersOnFace.push_back(slider);
    for (CQXStaticCtrl* label :
         {&m_PopulationValue, &m_CrossPercentValue, &m_CrossRateValue, &m_MutationValue, &m_PopulationLabel,
          &m_CrossPercentLabel, &m_CrossRateLabel, &m_MutationLabel, &m_CpuLabel, &m_CpuValue, &m_MemoryLabel,
          &m_MemoryValue})
        m_StaticsOnFace.push_back(label);
    ApplyColorScheme();

    // Each value is replaced only when its getter succeeds; otherwise the member default stays,
    // such as 20 for the population.
    if (IGeneticNN* genetics = Genetics()) {
        double percent = 0.0, rate = 0.0, mutation = 0.0;
        int population = m_nPopulation;
        // The engine holds fractions and the sliders whole percents: 0.5 becomes 50, and anything
        // below a whole percent is cut off.
        if (SUCCEEDED(genetics->get_CrossoverPercent(&percent)))
            m_nCrossoverPercent = static_cast<int>(percent * 100.0);
        if (SUCCEEDED(genetics->get_CrossoverRate(&rate))) m_nCrossoverRate = static_cast<int>(rate * 100.0);
        if (SUCCEEDED(genetics->get_MutationRate(&mutation))) m_dMutationRate = mutation;
        if (SUCCEEDED(genetics->get_Population(&population))) m_nPopulation = population;
    }
    // Built after the engine values are read, because the table copies each starting position.
    const struct {
        CQXSliderCtrl& slider;
        CQXStaticCtrl& value;
        int low, high;
        const char* format;
        int position;
    } sliders[] = {
        {m_Population, m_PopulationValue, 10, 50, "%0.0f", m_nPopulation},
        {m_CrossPercent, m_CrossPercentValue, 20, 50, "%0.0f%%", m_nCrossoverPercent},
        {m_CrossRate, m_CrossRateValue, 50, 100, "%0.0f%%", m_nCrossoverRate},
        {m_Mutation, m_MutationValue, 5, 100, "%#1.1f%%", static_cast<int>(m_dMutationRate * kMutationScale)},
    };
    // The slider writes its buddy when it is moved: the mutation's tenths are set before its position.
    if (m_Mutation.GetSafeHwnd()) m_Mutation.SetProperty(DISPID_QXSLIDER_DivFactor, VT_I4, 10);
    // Buddy, format and range are all in place before the position, so the first value shown uses
    // them. The mutation slider at step 10 with a factor of 10 shows 1.0%, and its limits of 5 and
    // 100 mean 0.5% to 10%.
    for (const auto& s : sliders) {
        if (s.slider.GetSafeHwnd()) s.slider.SetBuddy(&s.value);
        SetFormat(s.slider, s.format);
        SetSliderRange(s.slider, s.low, s.high);
        SetSliderPos(s.slider, s.position);
    }

    // Machine figures are read once and before UpdateHints, which needs them to choose the label
    // colours; available memory is not read again later.
    m_dCpuMHz = GetCPUSpeed();
    m_dTotalMemoryMB = GetTotalMemoryMB();
    m_dAvailMemoryMB = GetAvailableMemoryMB();
    UpdateHints();
    // Raised last so that OnPopulationPosition ignores position events during setup; the hints
    // were already filled by the direct call above.
    m_bCreated = TRUE;
    return TRUE;
}

// Uses m_nPopulation rather than the slider, so callers set that member first.
void CNewZEVAFilePSGeneticParamsView::UpdateHints()
{
    using namespace trainingestimate;
    m_CpuValue.SetWindowText(CpuHintText(m_nPopulation));
    if (m_CpuLabel.GetSafeHwnd())
        m_CpuLabel.SetProperty(DISPID_FORECOLOR, VT_UI4, CpuHintColor(m_dCpuMHz, m_nPopulation));

    IGeneticNN* genetics = Genetics();
    TMemoryNeeds needs;
    needs.population = m_nPopulation;
    needs.inputCount = CountNewFileInputs(m_pData);
    if (genetics) {
        TRange<int>* period = nullptr;
        // A range the engine does not give leaves the value TMemoryNeeds starts with.
        if (SUCCEEDED(genetics->get_InputPeriodRange(&period)) && period) needs.inputPeriod = *period;
        TRange<double>* complexity = nullptr;
        if (SUCCEEDED(genetics->get_ComplexityLevelRange(&complexity)) && complexity)
            needs.complexity = *complexity;
    }
    if (TIndicatorSettings* outputs = m_pData ? m_pData->OutputIndicators : nullptr) {
        int count = 0;
        for (int n = IND_OPEN; n <= IND_VOLUME; ++n)
            count += outputs->IsSelected(n) ? 1 : 0;
        // Besides feeding the estimate, the count is stored in the file's output settings, so
        // refreshing the hints changes InputCount there.
        outputs->InputCount = count;
        needs.outputCount = count;
    }
    // With no output series chosen yet, the count is derived from the input indicators and the
    // optimise switch. A missing engine counts as switch off, and missing inputs as a default
    // TIndicatorSettings.
    if (needs.outputCount == 0) {
        BOOL optimize = FALSE;
        if (genetics) genetics->get_OptimizeIndicators(&optimize);
        const TIndicatorSettings* inputs = m_pData ? m_pData->InputIndicators : nullptr;
        needs.outputCount = DerivedOutputCount(inputs ? *inputs : TIndicatorSettings(), optimize);
    }
    const double mb = EstimateMemoryMB(needs);
    m_MemoryValue.SetWindowText(MemoryText(mb));
    if (m_MemoryLabel.GetSafeHwnd())
        m_MemoryLabel.SetProperty(DISPID_FORECOLOR, VT_UI4,
                                  MemoryColor(mb, m_dTotalMemoryMB, m_dAvailMemoryMB));
}

// Reads all four sliders in one go; a mutation step of 15 becomes 0.015.
void CNewZEVAFilePSGeneticParamsView::SyncSliders()
{
    m_nPopulation = SliderPos(m_Population);
    m_nCrossoverPercent = SliderPos(m_CrossPercent);
    m_nCrossoverRate = SliderPos(m_CrossRate);
    m_dMutationRate = SliderPos(m_Mutation) / kMutationScale;
}

void CNewZEVAFilePSGeneticParamsView::OnPopulationPosition(long position)
{
    // Ignores events before the page is complete and positions already handled, so the estimate is
    // not worked out again for an unchanged population.
    if (!m_bCreated || position == m_nPopulation) return;
    m_nPopulation = static_cast<int>(position);
    UpdateHints();
}

void CNewZEVAFilePSGeneticParamsView::OnPopulationStopSliding()
{
    // Goes through the same handler: if the last drag event already gave this position nothing
    // happens, and if not the hints catch up.
    OnPopulationPosition(SliderPos(m_Population));
}

void CNewZEVAFilePSGeneticParamsView::OnCrossPercentStopSliding()
{
    m_nCrossoverPercent = SliderPos(m_CrossPercent);
}

void CNewZEVAFilePSGeneticParamsView::OnCrossRateStopSliding()
{
    m_nCrossoverRate = SliderPos(m_CrossRate);
}

void CNewZEVAFilePSGeneticParamsView::OnMutationStopSliding()
{
    m_dMutationRate = SliderPos(m_Mutation) / kMutationScale;
}

BOOL CNewZEVAFilePSGeneticParamsView::ApplyPage(CWnd** /*focus*/)
{
    // Taken from the sliders again, so a change that raised no stop event is still stored.
    SyncSliders();
    if (IGeneticNN* genetics = Genetics()) {
        // Reverses the scaling in CreatePage: 30 becomes 0.3. The mutation rate is already a
        // fraction from SyncSliders.
        genetics->put_CrossoverPercent(m_nCrossoverPercent / 100.0);
        genetics->put_CrossoverRate(m_nCrossoverRate / 100.0);
        genetics->put_MutationRate(m_dMutationRate);
        genetics->put_Population(m_nPopulation);
    }
    return TRUE;
}
