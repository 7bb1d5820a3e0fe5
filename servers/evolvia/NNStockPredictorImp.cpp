/*
 * Owns the population of genomes and everything around it: the engine lock, the links to the
 * security's data and the program, the settings passed on to the genomes, and the reports to the
 * views. LinkPtrs supplies the container and the program manager; until a container is set,
 * DataSet and Tickerbook return null. SetPopulationSize builds or shrinks the genome list, and
 * ConfigureGenome gives a genome its index, ranges and data. Population is the number of solutions
 * in use and can be smaller than the list, so access goes through GetGenome or GenomeOps, which
 * check both. Reports made under the engine lock wait until its outermost level is released.
 */
#include "servers/evolvia/NNStockPredictorImp.h"

#include <cmath>
#include <thread>

#include "foundation/programs/BaseProgMgr.h"
#include "foundation/system/ServerCreation.h"
#include "foundation/trading/TTupleInfo.h"
#include "platform/core/Thread.h"

BEGIN_MESSAGE_MAP(CNNStockPredictorImp, CWnd)
ON_MESSAGE(UM_TRAININGSTATECHANGED, &CNNStockPredictorImp::OnTrainingStateQuery)
ON_MESSAGE(UM_DATALOADED, &CNNStockPredictorImp::OnDataLoaded)
ON_MESSAGE(UM_FETCHDONE, &CNNStockPredictorImp::OnFileUpdated)
ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

constexpr LONGLONG kTicksPerSecond = 10000000;
constexpr double kLowestShare = 0.01;

// Identifiers below 2^32, unique in the process: the messages carry the low 32 bits.
ULONGLONG NextOptimizerID()
{
    // The counter is 64 bits wide and only the value handed out is masked. The atomic increment
    // gives engines created at the same moment different numbers.
    static std::atomic<ULONGLONG> next{1};
    return next.fetch_add(1) & 0xFFFFFFFFull;
}

CRandomGenerator MakeServerGenerator()
{
    // Every engine starts from the same constant seed, so its Random member begins with the same
    // sequence each time.
    CRandomGenerator generator(CRandomGenerator::kLargestModulus);
    generator.SetSeed(kServerRandomSeed);
    return generator;
}

} // namespace

// ---- the lock ----------------------------------------------------------------------------------------

CEngineLock::CEngineLock(CNNStockPredictorImp& engine)
    : m_pEngine(&engine), m_pPreviousEngine(QxSetThreadEngine(&engine.EngineRandom))
{
    engine.Lock.Lock();
    // The lock nests: PerformCrossover holds it when CalculateFitness takes it again, which raises
    // the depth from 1 to 2. Only the first level records the owner.
    if (engine.LockDepth++ == 0) engine.LockOwner = std::this_thread::get_id();
}

CEngineLock::~CEngineLock()
{
    Unlock();
}

void CEngineLock::Unlock()
{
    // Clearing the pointer first makes a second call harmless, so a scope can unlock early and
    // still run the destructor.
    CNNStockPredictorImp* engine = std::exchange(m_pEngine, nullptr);
    if (!engine) return;
    QxSetThreadEngine(m_pPreviousEngine);
    const bool outermost = --engine->LockDepth == 0;
    // Has to happen before the mutex is released; afterwards it could wipe out the id of the next
    // owner.
    if (outermost) engine->LockOwner = std::thread::id();
    engine->Lock.Unlock();
    // Runs after the release, because ReportToViews would only queue the reports again while this
    // thread holds the lock.
    if (outermost) engine->FlushViewReports();
}

// ---- construction --------------------------------------------------------------------------------------

CNNStockPredictorImp::CNNStockPredictorImp()
    : ID(NextOptimizerID()), TrainingEvent(TRUE, TRUE), Random(MakeServerGenerator())
{
    // Storage for the result sections; only the forecast section has entries until a refresh.
    PredSysResults.Allocate(kResultEntries - kFutureEntries, 0, kFutureEntries);
    PredSysResults.Sections[0].Count = 0;
    PredSysResults.UpdateSectionPointers();
}

CNNStockPredictorImp::~CNNStockPredictorImp()
{
    // The threads are ended before the genomes they may be using are released, and the window is
    // unregistered while it still exists.
    StopTraining(TRUE);
    JoinThread(TrainingThread);
    JoinHelperThreads();
    if (ProgramManager) ProgramManager->UnregisterWindow(this, kWindowName);
    if (GetSafeHwnd()) DestroyWindow();
    ReleaseGenomes();
}

HRESULT CNNStockPredictorImp::CreateGenome(IGenomeNN** genome)
{
    return ::CoCreateInstance(CLSID_GenomeNN, nullptr, CLSCTX_ALL, IID_IGenomeNN,
                              reinterpret_cast<void**>(genome));
}

void CNNStockPredictorImp::ReleaseGenomes()
{
    // The list is emptied by the swap before the first genome is released, so code that runs
    // during a release finds an empty list instead of a half-destroyed one.
    std::vector<ComPtr<IGenomeNN>> genomes;
    genomes.swap(Genomes);
}

// Returns a borrowed pointer without adding a reference. After shrinking from 30 to 20 solutions,
// index 25 gives null although the list still holds that genome.
IGenomeNN* CNNStockPredictorImp::GetGenome(int i) const
{
    if (i < 0 || i >= Population.load() || i >= static_cast<int>(Genomes.size())) return nullptr;
    return Genomes[static_cast<size_t>(i)].Get();
}

// Unlike GetGenome this never returns null: a missing genome or interface throws. The returned
// pointer holds its own reference.
ComPtr<IGenome> CNNStockPredictorImp::GenomeOps(int i) const
{
    IGenomeNN* genome = GetGenome(i);
    if (!genome) _com_issue_error(E_POINTER);
    ComPtr<IGenome> ops;
    ThrowIfFailed(genome->QueryInterface(IID_IGenome, ops.GetVoidAddressOf()));
    return ops;
}

ISynaptorData* CNNStockPredictorImp::DataSet() const
{
    return Container ? Container->m_pSynaptorData : nullptr;
}

ITickerbook* CNNStockPredictorImp::Tickerbook() const
{
    return Container ? Container->m_pTickerbook : nullptr;
}

// ---- messages ------------------------------------------------------------------------------------------

void CNNStockPredictorImp::Queue(UINT message, WPARAM wParam, LPARAM lParam) const
{
    if (ProgramManager) ProgramManager->BroadcastMessage(message, wParam, lParam, TRUE);
}

void CNNStockPredictorImp::PostToMainView(UINT message, WPARAM wParam, LPARAM lParam) const
{
    if (ProgramManager) ProgramManager->PostToMainView(message, wParam, lParam);
}

void CNNStockPredictorImp::SendToSolutionViews(int channel, LPARAM value) const
{
    // The cast is needed because a report made under the lock is added to the pending list.
    const_cast<CNNStockPredictorImp*>(this)->ReportToViews({channel, value, {}, FALSE});
}

void CNNStockPredictorImp::ReportToViews(const TViewReport& report)
{
    if (!ProgramManager) return;
    // A view that answers by calling back into the engine could block if it were notified under
    // the lock, so the report is stored until FlushViewReports.
    if (HoldsLock()) {
        PendingViewReports.push_back(report);
        return;
    }
    TViewReport local = report;
    // From channel 2 on, the value is the address of the record. It is set only now, on the local
    // copy, because an address taken when the report was queued would go bad as the vector grows
    // or is swapped. It is valid only until this function returns.
    if (local.channel >= 2) local.value = reinterpret_cast<LPARAM>(&local.record);
    ProgramManager->SendToSolutionViews(local.channel, local.value);
    if (local.evaluated) Queue(UM_SHOWSOLUTION, static_cast<WPARAM>(local.record.nSolution), 1);
}

void CNNStockPredictorImp::FlushViewReports()
{
    std::vector<TViewReport> reports;
    {
        CSingleLock lock(&Lock, TRUE);
        // The depth changes only under this mutex, so a depth above 0 here belongs to the current
        // thread; the release of its outermost level sends the reports.
        if (LockDepth > 0) return;
        // Taking the whole list under the lock makes sure that each report is sent once, and the
        // sending below runs without it.
        reports.swap(PendingViewReports);
    }
    for (const TViewReport& report : reports)
        ReportToViews(report);
}

// ---- window messages -----------------------------------------------------------------------------------

LRESULT CNNStockPredictorImp::OnTrainingStateQuery(WPARAM, LPARAM)
{
    PostToMainView(UM_TRAININGPHASE, 0, 0);
    return 0;
}

LRESULT CNNStockPredictorImp::OnFileUpdated(WPARAM wParam, LPARAM)
{
    LONG entries = 0;
    // Only a notice with wParam 1 counts, and only if the data then has entries.
    if (wParam == 1 && DataSet() && SUCCEEDED(DataSet()->get_DataEntries(&entries)) && entries > 0)
        DataChanged = TRUE;
    return 0;
}

void CNNStockPredictorImp::OnDestroy()
{
    if (ProgramManager) ProgramManager->UnregisterWindow(this, kWindowName);
    CWnd::OnDestroy();
}

// ---- settings ------------------------------------------------------------------------------------------

void CNNStockPredictorImp::SetOptimizedTraining(BOOL on)
{
    OptimizedTraining = on;
    for (const ComPtr<IGenomeNN>& genome : Genomes)
        if (genome) genome->put_OptimizedTraining(on);
}

void CNNStockPredictorImp::SetBatchTraining(BOOL on)
{
    BatchTraining = on;
    for (const ComPtr<IGenomeNN>& genome : Genomes)
        if (genome) genome->put_BatchTraining(on);
}

void CNNStockPredictorImp::SetScalingMethod(int method)
{
    // Stored as well as passed on, because ConfigureGenome gives this value to genomes created
    // later. The same holds for the indicator setting below.
    ScalingMethod = method;
    for (const ComPtr<IGenomeNN>& genome : Genomes)
        if (genome) genome->put_ScalingMethod(method);
}

void CNNStockPredictorImp::SetOptimizeIndicators(BOOL on)
{
    OptimizeIndicators = on;
    for (const ComPtr<IGenomeNN>& genome : Genomes)
        if (genome) genome->put_OptimizeIndicators(on);
}

// A negative share, 0 and NaN all become 0.01, as the test asks for a value above 0 instead of
// rejecting values below it.
void CNNStockPredictorImp::SetTargetCPUUsagePercent(double share)
{
    // The limiters' lower clamp; a share of 0 is never divided by.
    if (!(share > 0.0)) share = kLowestShare;
    TargetCPUUsagePercent = share;
    if (IsTraining) {
        // The fraction is cut before the multiplication, so the interval is in whole seconds: a
        // share of 0.1 gives 2.5, thus 2 seconds or 20000000 ticks, and any share above 0.25 gives
        // 0.
        ThrottleInterval = static_cast<LONGLONG>(std::trunc(0.25 / share)) * kTicksPerSecond;
        std::lock_guard guard(LimiterLock);
        LimiterA.SetTargetUsage(share);
        LimiterB.SetTargetUsage(share);
    }
    if (share == 1.0)
        for (const ComPtr<IGenomeNN>& genome : Genomes)
            if (genome) genome->SetThrottleFactor(0, 5);
}

void CNNStockPredictorImp::SetPopulation(int n)
{
    CEngineLock lock(*this);
    // The result is dropped: a count outside the permitted range changes nothing and the caller is
    // not told.
    SetPopulationSize(n, TRUE);
}

void CNNStockPredictorImp::SetInputPeriodRange(const TRange<int>* range)
{
    if (range) InputPeriodRange = *range;
}

void CNNStockPredictorImp::SetEpochsRange(const TRange<int>* range)
{
    if (range) EpochsRange = *range;
}

void CNNStockPredictorImp::SetPredictionRange(const TRange<int>* range)
{
    if (range) PredictionRange = *range;
}

void CNNStockPredictorImp::SetComplexityLevelRange(const TRange<double>* range)
{
    if (range) ComplexityLevelRange = *range;
}

// The result points to a member that the next call overwrites, so copy it if it has to last.
// During training the limiter's used time is added to the time already stored. The engine lock is
// taken before LimiterLock; keep that order elsewhere to avoid a deadlock.
CTimeSpan* CNNStockPredictorImp::GetTotalTrainTime()
{
    CEngineLock lock(*this);
    std::lock_guard guard(LimiterLock);
    TotalTrainTime = IsTraining ? ElapsedTime + CTimeSpan(LimiterB.GetUsedTime()) : ElapsedTime;
    return &TotalTrainTime;
}

// ---- linking and the population ------------------------------------------------------------------------

void CNNStockPredictorImp::LinkPtrs(CCOMContainer* container, CBaseProgMgr* programManager)
{
    CEngineLock lock(*this);
    // The window has to exist before it can be registered below. With a null container the call
    // goes no further than this, and the old links stay.
    if (!GetSafeHwnd() && programManager && programManager->m_pMainWnd) CreateMessageWindow(kWindowName);
    if (!container) return;
    Container = container;
    ProgramManager = programManager;
    if (programManager && GetSafeHwnd()) programManager->RegisterWindow(this, kWindowName);
    if (!container->m_pTickerbook) _com_issue_error(E_POINTER);
    // Fills the container that is passed to the genomes next, so it has to come before the loop.
    container->m_pTickerbook->GetNNDataPtr(container);
    for (const ComPtr<IGenomeNN>& genome : Genomes) {
        if (!genome) _com_issue_error(E_POINTER);
        genome->LinkNetsData(container);
    }
}

// Has two ways: shrinking keeps the existing genomes, growing replaces them all. With configure
// off the caller must configure each genome itself, as LoadSection and SetTo do. FALSE with a
// count in range means that creation failed and the population is 0.
BOOL CNNStockPredictorImp::SetPopulationSize(int n, BOOL configure)
{
    if (n < kMinPopulation || n > kMaxPopulation) return FALSE;
    // The comparison is with Population, not with the size of the list: after going from 30 to 20,
    // a request for 25 builds a new list although 30 genomes exist.
    if (!Genomes.empty() && n <= Population.load()) {
        // Set before the loop, because GenomeOps checks its index against it.
        Population = n;
        if (configure)
            for (int i = 0; i < n; ++i) {
                IGenomeNN* genome = Genomes[static_cast<size_t>(i)].Get();
                if (genome) genome->AddRef();
                ConfigureGenome(genome, i);
                GenomeOps(i)->Randomize();
            }
        return TRUE;
    }
    Population = n;
    ReleaseGenomes();
    try {
        Genomes.resize(static_cast<size_t>(n));
    } catch (const std::bad_alloc&) {
        Genomes.clear();
        Population = 0;
        return FALSE;
    }
    for (int i = 0; i < n; ++i) {
        IGenomeNN* genome = nullptr;
        HRESULT hr = CreateGenome(&genome);
        // If the error handler returns 1, creation is tried once more; a second failure counts.
        if (FAILED(hr) && HandleCreateInstanceError(hr, "Evolvia.dll", &CoInitializer, TRUE, "") == 1)
            hr = CreateGenome(&genome);
        // One missing genome gives up the whole population, so a list is never left partly filled.
        if (FAILED(hr) || !genome) {
            ReleaseGenomes();
            Population = 0;
            return FALSE;
        }
        // Attach takes over the reference that creation returned; an assignment would add a second
        // one that nobody releases.
        Genomes[static_cast<size_t>(i)].Attach(genome);
        if (configure) {
            genome->AddRef();
            ConfigureGenome(genome, i);
        }
    }
    return TRUE;
}

// Takes over one reference to the genome and releases it on return, even if a call throws. Callers
// that keep the genome therefore call AddRef first. A null genome is ignored.
void CNNStockPredictorImp::ConfigureGenome(IGenomeNN* genome, int index)
{
    if (!genome) return;
    ComPtr<IGenomeNN> held;
    held.Attach(genome);
    genome->put_ID(index);
    genome->put_ComplexityLevelRange(&ComplexityLevelRange);
    genome->put_EpochsRange(&EpochsRange);
    genome->put_InputPeriodRange(&InputPeriodRange);
    genome->put_LayersRange(&LayersRange);
    genome->put_MomentumFactorRange(&MomentumFactorRange);
    genome->put_PredictionRange(&PredictionRange);
    genome->put_ScalingMethod(ScalingMethod);
    genome->put_OptimizeIndicators(OptimizeIndicators);
    // An engine without links still sets the index, ranges and settings; the data links are then
    // left out.
    if (Tickerbook()) {
        CCOMContainer local;
        Tickerbook()->GetNNDataPtr(&local);
        genome->LinkNetsData(&local);
    }
    if (DataSet()) {
        void* set = nullptr;
        DataSet()->get_IndicatorSet(0, &set);
        genome->put_TupleInfo(static_cast<TNNSet<float>*>(set));
    }
}

BOOL CNNStockPredictorImp::RandomizeSolution(int n)
{
    if (n < 0 || n >= Population.load()) return FALSE;
    CEngineLock lock(*this);
    IGenomeNN* genome = GetGenome(n);
    if (!genome) _com_issue_error(E_POINTER);
    genome->RandomizeNetsWeights();
    return TRUE;
}

// Copies just the two smoothing fields of indicator set 0 into each genome's record, so the rest
// of the record keeps its own values. A genome without a record is skipped.
void CNNStockPredictorImp::BaseMAChanged()
{
    if (!DataSet()) return;
    CEngineLock lock(*this);
    void* inputSet = nullptr;
    DataSet()->get_IndicatorSet(0, &inputSet);
    const auto* source = static_cast<const TNNSet<float>*>(inputSet);
    if (!source) return;
    for (const ComPtr<IGenomeNN>& genome : Genomes) {
        if (!genome) _com_issue_error(E_POINTER);
        TTupleInfo<float>* record = nullptr;
        ThrowIfFailed(genome->get_TupleInfo(&record));
        if (!record) continue;
        record->SmoothingType = source->SmoothingType;
        record->SmoothingPeriod = source->SmoothingPeriod;
    }
}

BOOL CNNStockPredictorImp::HasDataEntries() const
{
    LONG entries = 0;
    return DataSet() && SUCCEEDED(DataSet()->get_DataEntries(&entries)) && entries > 0 ? TRUE : FALSE;
}

void CNNStockPredictorImp::EnsureBestPasses()
{
    const size_t population = static_cast<size_t>(Population.load());
    // Growing clears the old contents, so call this before filling the array. The 10 spare entries
    // let a population of 20 grow to 30 without a new allocation.
    if (BestPasses.size() < population) BestPasses.assign(population + 10, 0);
}

void CNNStockPredictorImp::EnsureFitnessWorkArray(int n)
{
    if (n < 0) n = 0;
    // Old values stay if the array is large enough, so the caller must overwrite what it reads.
    if (FitnessWork.size() < static_cast<size_t>(n)) FitnessWork.assign(static_cast<size_t>(n) + 50, 0.0f);
}

void CNNStockPredictorImp::EnsureWeightedOutputArrays(int n)
{
    if (n < 0) n = 0;
    // Unlike the other buffers these are set to zero on every call. A first call with 200
    // allocates 300, and a later one with 250 only clears them.
    if (n <= WeightedOutputCapacity) {
        for (std::vector<float>& array : WeightedOutputs)
            std::fill(array.begin(), array.end(), 0.0f);
        return;
    }
    WeightedOutputCapacity = n + 100;
    for (std::vector<float>& array : WeightedOutputs)
        array.assign(static_cast<size_t>(WeightedOutputCapacity), 0.0f);
}

void CNNStockPredictorImp::EnsureOutputBuffer(int n)
{
    if (n < 0) n = 0;
    // Keeps at least 30 entries beyond n: 100 allocates 230, which is enough up to n = 200.
    if (OutputBuffer.size() < static_cast<size_t>(n) + 30)
        OutputBuffer.assign(static_cast<size_t>(n) + 130, 0.0f);
}

// Copies settings and statistics first, then the genomes. Only this engine is locked, so the
// source must not change during the call. If the population cannot be set, the settings are
// already copied when it returns.
CNNStockPredictorImp* CNNStockPredictorImp::SetTo(const CNNStockPredictorImp& o)
{
    CEngineLock lock(*this);
    BatchTraining = o.BatchTraining.load();
    CascadeTraining = o.CascadeTraining.load();
    OptimizeComplexityLevel = o.OptimizeComplexityLevel.load();
    OptimizePredictionRange = o.OptimizePredictionRange.load();
    OptimizeEpochs = o.OptimizeEpochs.load();
    OptimizeInputPeriod = o.OptimizeInputPeriod.load();
    OptimizeIndicators = o.OptimizeIndicators.load();
    ScalingMethod = o.ScalingMethod;
    // The ranges have to be in place before the genomes are configured, as ConfigureGenome reads
    // them from this engine.
    InputPeriodRange = o.InputPeriodRange;
    PredictionRange = o.PredictionRange;
    EpochsRange = o.EpochsRange;
    LayersRange = o.LayersRange;
    ComplexityLevelRange = o.ComplexityLevelRange;
    MomentumFactorRange = o.MomentumFactorRange;
    ElapsedTime = o.ElapsedTime;
    MovementAccuracy = o.MovementAccuracy;
    AvgEvalError = o.AvgEvalError;
    AvgLowError = o.AvgLowError;
    AvgEvalCorrelationCoef = o.AvgEvalCorrelationCoef;
    AvgPredCorrelationCoef = o.AvgPredCorrelationCoef;
    AvgComplexityLevel = o.AvgComplexityLevel;
    AvgValueDif = o.AvgValueDif;
    AvgPredValueDeviation = o.AvgPredValueDeviation;
    MaxPassesEstimate = o.MaxPassesEstimate;
    CrossoverPercent = o.CrossoverPercent.load();
    CrossoverRate = o.CrossoverRate.load();
    SectionVersion = o.SectionVersion;
    MutationRate = o.MutationRate.load();
    CurrentTrainingSolution = o.CurrentTrainingSolution.load();
    Generations = o.Generations.load();
    LowErrorSolution = o.LowErrorSolution.load();
    MaxPassesAllowed = o.MaxPassesAllowed;
    TrainCount = o.TrainCount.load();
    // An engine that is already linked keeps its own container and thus its own data.
    if (!Container) Container = o.Container;
    const bool otherHasGenomes = !o.Genomes.empty();
    // If the source has genomes, configuring is left to the loop below; if it has none, this
    // engine's genomes are configured here and nothing more is copied.
    if (!SetPopulationSize(o.Population.load(), otherHasGenomes ? FALSE : TRUE) || !otherHasGenomes)
        return this;
    for (int i = 0; i < Population.load(); ++i) {
        CCOMContainer local;
        IGenomeNN* source = o.GetGenome(i);
        if (!source) _com_issue_error(E_POINTER);
        source->AddRef();
        local.m_pGenomeNN = source;
        ThrowIfFailed(GenomeOps(i)->SetTo(&local));
        // Done after the copy, so the index, ranges and data links come from this engine and not
        // from the source genome.
        IGenomeNN* genome = GetGenome(i);
        genome->AddRef();
        ConfigureGenome(genome, i);
    }
    return this;
}
