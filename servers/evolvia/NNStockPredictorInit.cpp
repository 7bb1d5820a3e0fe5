// Building the population on the security's network data, and bringing existing solutions back
// in line with the data or with a changed setting.
#include "foundation/programs/BaseProgMgr.h"
#include "foundation/system/MessageBoxAsync.h"
#include "foundation/trading/TTupleInfo.h"
#include "servers/evolvia/EvolviaModule.h"
#include "servers/evolvia/NNStockPredictorImp.h"

namespace {

// Builds or rebuilds the whole population against the input and output selections and price series
// of the linked data object. InitializeSolutions is the centre: it settles the field selections,
// sizes the population, hands the sets to the genomes, randomises them and clears the statistics.
// SolutionsPending carries its verdict, and EnsureSolutionsInitialized retries while that flag is
// set. The remaining entry points either fall back on this full rebuild or touch only the networks
// or the field sets of existing solutions.
constexpr WORD kAllPriceFields = 0x1F;
constexpr int kOutputFields[] = {IND_CLOSE, IND_VOLUME, IND_OPEN, IND_HIGH, IND_LOW};
constexpr LPCSTR kMessageTask = "Evolvia.dll (Display Error Message)";

// Type 0 yields the input selection and type 1 the output selection; the result stays null without
// a data object, so callers test it before use.
TNNSet<float>* IndicatorSetOf(ISynaptorData* data, int type)
{
    void* set = nullptr;
    if (data) data->get_IndicatorSet(type, &set);
    return static_cast<TNNSet<float>*>(set);
}

// The second close-derived input accompanies the close.
void ApplyCloseRule(TNNSet<float>& set)
{
    if (set.IsSelected(IND_CLOSE) && !set.IsSelected(IND_CLOSE_SECOND)) set.Select(IND_CLOSE_SECOND, TRUE);
}

// Only the five listed fields count, so close plus volume gives 2 and the second close-derived
// field adds nothing.
int CountOutputs(const TNNSet<float>& set)
{
    int n = 0;
    for (int field : kOutputFields)
        n += set.IsSelected(field) ? 1 : 0;
    return n;
}

} // namespace

WORD CNNStockPredictorImp::ReadAvailableSet(ISynaptorData* data) const
{
    // The position in this table is the bit in the mask, so the order must not change: close and
    // volume alone give 1 | 16 = 0x11, and all five give kAllPriceFields.
    HRESULT(STDMETHODCALLTYPE ISynaptorData::*const fields[])
    (void**) = {&ISynaptorData::get_OriginalClosePtr, &ISynaptorData::get_OriginalOpenPtr,
                &ISynaptorData::get_OriginalHighPtr, &ISynaptorData::get_OriginalLowPtr,
                &ISynaptorData::get_OriginalVolumePtr};
    WORD available = 0;
    for (size_t bit = 0; bit < std::size(fields); ++bit) {
        void* series = nullptr;
        (data->*fields[bit])(&series);
        if (series) available = static_cast<WORD>(available | (1u << bit));
    }
    return available;
}

// Restores the same values the members are declared with. TotalTrainTime and the crossover and
// mutation rates are left as they are.
void CNNStockPredictorImp::ResetStatistics()
{
    CurrentTrainingSolution = 0;
    TrainCount = 0;
    LastGenerationTime = CTime();
    ElapsedTime = CTimeSpan();
    Generations = 1;
    AvgEvalError = 1.0;
    AvgLowError = 0.1;
    AvgEvalCorrelationCoef = 0.0;
    AvgPredCorrelationCoef = 0.0;
    AvgSurvivalCount = 0.0;
    AvgComplexityLevel = -1.0;
    AvgValueDif = -1.0;
    AvgPredValueDeviation = -1.0;
    MaxPassesEstimate = 325.0;
}

void CNNStockPredictorImp::StartAveragesIfIdle()
{
    LONG entries = 0;
    if (ResultsRefreshBusy || !DataSet() || FAILED(DataSet()->get_DataEntries(&entries)) || entries == 0)
        return;
    // Raised before the thread starts, so that a further call returns at the test above instead of
    // starting a second one.
    ResultsRefreshBusy = TRUE;
    StartAveragesThread();
}

void CNNStockPredictorImp::InitializeSolutions(int population)
{
    CEngineLock lock(*this);
    ISynaptorData* data = DataSet();
    const bool hasData = data != nullptr;
    TNNSet<float>* input = hasData ? IndicatorSetOf(data, 0) : nullptr;
    TNNSet<float>* output = hasData ? IndicatorSetOf(data, 1) : nullptr;
    WORD available = hasData ? ReadAvailableSet(data) : 0;

    bool usable = false;
    if (available != 0 && input) {
        ApplyCloseRule(*input);
        input->CountInputs();
        usable = input->InputCount != 0;
    }
    // Pending means no price series, no input set or no selected input. The selections then fall
    // back to the close, but only where nothing is selected, so an existing choice survives.
    if (usable) {
        SolutionsPending = FALSE;
    } else {
        available = kAllPriceFields;
        SolutionsPending = TRUE;
        if (input) {
            ApplyCloseRule(*input);
            input->CountInputs();
            if (input->InputCount == 0) {
                input->Select(IND_CLOSE, TRUE);
                input->Select(IND_CLOSE_SECOND, TRUE);
                input->CountInputs();
            }
        }
        if (output) {
            output->InputCount = CountOutputs(*output);
            if (output->InputCount == 0) {
                output->Select(IND_CLOSE, TRUE);
                output->InputCount = CountOutputs(*output);
            }
        }
    }

    // Configuring is skipped only when data is linked and the population is already large enough:
    // with 20 solutions, a request for 15 passes FALSE and one for 30 passes TRUE. Without data it
    // is TRUE.
    const BOOL setUp = hasData && Population.load() >= population ? FALSE : TRUE;
    if (!SetPopulationSize(population, setUp)) return;
    FitnessCalculated = FALSE;
    for (int i = 0; i < Population.load(); ++i) {
        IGenomeNN* genome = GetGenome(i);
        if (!genome) _com_issue_error(E_POINTER);
        // Without a data object the genomes receive just the batch setting and are not randomised.
        if (hasData) {
            genome->SetNNInputSet(input);
            genome->SetNNOutputSet(output);
            genome->SetAvailableSet(available);
            ComPtr<IGenome> ops = GenomeOps(i);
            ops->Randomize();
            ops->Reset();
        }
        genome->put_BatchTraining(BatchTraining);
    }
    ResetStatistics();
    // A pending population ends here, with its statistics cleared but no view told and no averages
    // started.
    if (SolutionsPending) return;
    Queue(UM_SHOWSOLUTION, 0, 1);
    StartAveragesIfIdle();
    lock.Unlock();
    PostToMainView(UM_SOLUTIONSRESET, 0, 0);
}

int CNNStockPredictorImp::EnsureSolutionsInitialized()
{
    if (SolutionsPending) {
        SolutionsPending = FALSE;
        InitializeSolutions(Population.load());
        // InitializeSolutions has set the flag anew by now. The message appears only if the data
        // has entries, so an empty data set stays pending silently.
        if (SolutionsPending && HasDataEntries())
            ShowMessageBoxAsync(ProgramManager, LoadEvolviaString(IDS_EVOLVIA_BAD_NETS_DATA), 0, 0,
                                kMessageTask);
    }
    return SolutionsPending ? 0 : 1;
}

void CNNStockPredictorImp::ResetSolutions(BOOL newValues)
{
    {
        CEngineLock lock(*this);
        FitnessCalculated = FALSE;
        for (int i = 0; i < Population.load(); ++i) {
            IGenomeNN* genome = GetGenome(i);
            if (!genome) _com_issue_error(E_POINTER);
            genome->put_BatchTraining(BatchTraining);
            // A fresh container for each solution keeps the null test from seeing the previous
            // solution's network. A solution without a network is skipped, whereas a missing
            // genome throws.
            CCOMContainer local;
            if (FAILED(genome->get_NetsInterface(&local)) || !local.m_pSynaptor) continue;
            local.m_pSynaptor->CreateNet(kSynaptorFloat, 0, nullptr, 0, 0);
            // Only the exact value 1 counts here; another nonzero BOOL recreates the net without
            // this call.
            if (newValues == 1) local.m_pSynaptor->InitializeNN();
        }
    }
    StartAveragesIfIdle();
    PostToMainView(UM_SOLUTIONSRESET, 0, 0);
}

void CNNStockPredictorImp::CheckDataSync()
{
    CEngineLock lock(*this);
    // The first genome answers for the whole population; if it is out of sync, every solution is
    // randomised again and the statistics start over.
    if (Genomes.empty() || !Genomes.front()) return;
    int inSync = 1;
    ThrowIfFailed(Genomes.front()->CheckDataSync(&inSync));
    if (!inSync) InitializeSolutions(Population.load());
}

// Hands the current sets to the solutions without randomising them, and returns 0 while they are
// pending. A failing call throws, leaving earlier genomes with the new sets and later ones with
// the old.
int CNNStockPredictorImp::ResetGenomesNNSets()
{
    if (EnsureSolutionsInitialized() != 1 || Genomes.empty() || !Container || !DataSet()) return 0;
    ISynaptorData* data = DataSet();
    TNNSet<float>* input = IndicatorSetOf(data, 0);
    TNNSet<float>* output = IndicatorSetOf(data, 1);
    const WORD available = ReadAvailableSet(data);
    for (int i = 0; i < Population.load(); ++i) {
        IGenomeNN* genome = GetGenome(i);
        if (!genome) _com_issue_error(E_POINTER);
        ThrowIfFailed(genome->SetNNInputSet(input));
        ThrowIfFailed(genome->SetNNOutputSet(output));
        ThrowIfFailed(genome->SetAvailableSet(available));
    }
    return 1;
}

void CNNStockPredictorImp::SetCascadeTraining(BOOL cascade)
{
    CEngineLock lock(*this);
    CascadeTraining = cascade;
    for (const ComPtr<IGenomeNN>& genome : Genomes)
        if (genome) genome->put_CascadeTraining(cascade);
    // Cascade mode pins the complexity level to 0.95 and rebuilds the population, discarding its
    // solutions. Switching it off rebuilds nothing.
    if (cascade) {
        ComplexityLevelRange.SetRange(0.95, 0.95);
        OptimizeComplexityLevel = FALSE;
        MaxPassesAllowed = 10000;
        InitializeSolutions(Population.load());
        return;
    }
    // Only a zero-width range is widened: 0.95 to 0.95 becomes 0.02 to 0.95, while 0.1 to 0.5 is
    // kept.
    if (ComplexityLevelRange.m_Max - ComplexityLevelRange.m_Min == 0.0)
        ComplexityLevelRange.SetRange(0.02, 0.95);
    OptimizeComplexityLevel = TRUE;
    MaxPassesAllowed = 1000;
}
