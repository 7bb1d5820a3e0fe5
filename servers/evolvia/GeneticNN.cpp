/*
 * Puts the COM interface of the genetic trainer in front of the engine object that does the work.
 * Most calls go through QX_ENGINE, which checks that the engine exists, runs the body inside an
 * exception boundary and returns its HRESULT. Simple properties are generated by QX_GET and
 * QX_PUT, while methods with extra argument checks are written out. The object's own lock is taken
 * by StartTraining and can be held across calls through put_Lock; the other methods here do not
 * take it.
 */
#include "servers/evolvia/GeneticNN.h"

#include <new>

#include "foundation/system/COMContainer.h"
#include "servers/evolvia/EvolviaModule.h"
#include "servers/evolvia/Genetics.h"

namespace {

// Every engine method is an exception boundary; without an engine it answers E_FAIL.
template <class F> HRESULT WithEngine(CNNStockPredictorImp* engine, F&& f)
{
    // The engine is tested inside the boundary, so the body can use its reference without a check
    // of its own.
    return ComBoundary([&]() -> HRESULT { return engine ? f(*engine) : E_FAIL; });
}

// Converts the value to the caller's type before storing it. The value argument is evaluated
// before this function runs, so an engine getter is called even when the out pointer is null.
template <class T, class V> HRESULT Out(T* out, const V& value)
{
    if (!out) return E_POINTER;
    *out = static_cast<T>(value);
    return S_OK;
}

// S_FALSE is a success code, so SUCCEEDED is true for both answers. A caller that wants to know
// whether the engine did the work must compare with S_OK.
HRESULT Answer(BOOL ok)
{
    return ok ? S_OK : S_FALSE;
}

} // namespace

// The macro contains the return, so nothing after it in a method runs, and a return inside the
// body leaves only the lambda, whose result then becomes the method's. The body sees the engine as
// e. A comma outside parentheses in the body would split it into two macro arguments and fail to
// compile.
#define QX_ENGINE(body) return WithEngine(m_pEngine.get(), [&](CNNStockPredictorImp& e) -> HRESULT { body; })
// A missing engine gives E_FAIL before the out pointer is looked at. Where the value is an
// address, such as &e.EpochsRange, the caller receives the engine's live object and not a copy.
// Two statistics have stand-by values: with fewer than two generations get_AvgEvalCorrelationCoef
// gives 0.0 and get_AvgValueDif gives 100.0, and from the second generation on the engine's
// figures are returned.
#define QX_GET(method, type, value)                                                                          \
    STDMETHODIMP CGeneticNN::method(type* pVal)                                                              \
    {                                                                                                        \
        QX_ENGINE(return Out(pVal, value));                                                                  \
    }
// The answer is S_OK whenever the statement finishes without throwing, so a caller is not told
// whether the engine adjusted or ignored the value. Some properties go through an engine setter
// and others assign the field directly; an assignment has no further effect at that moment.
#define QX_PUT(method, type, statement)                                                                      \
    STDMETHODIMP CGeneticNN::method(type newVal)                                                             \
    {                                                                                                        \
        QX_ENGINE(statement; return S_OK);                                                                   \
    }

CGeneticNN::CGeneticNN()
{
    // A failure here leaves m_pEngine null and still lets creation succeed, which is why code
    // using the engine must test it first.
    try {
        m_pEngine = std::make_unique<CNNStockPredictorImp>();
    } catch (...) {
        // The object exists without an engine; its engine calls answer E_FAIL.
    }
}

CGeneticNN::~CGeneticNN() = default;

HRESULT CreateGeneticNN(CComServerModule* module, IUnknown* outer, REFIID iid, void** out)
{
    // The constructor catches only failures of the engine. The boundary covers the rest of the
    // creation, so no exception reaches the class factory's caller.
    return ComBoundary([&] { return CreateComObject<CGeneticNN>(module, outer, iid, out); });
}

// ---- IGenetics -------------------------------------------------------------------------------------------

STDMETHODIMP CGeneticNN::CalculateFitness(BOOL bUpdate)
{
    // A count or score of 1 gives S_OK; 0 or a negative result gives S_FALSE, which is not an
    // error.
    QX_ENGINE(return e.CalculateFitness(bUpdate) > 0 ? S_OK : S_FALSE);
}

STDMETHODIMP CGeneticNN::PerformCrossover()
{
    QX_ENGINE(e.PerformCrossover(); return S_OK);
}

STDMETHODIMP CGeneticNN::PerformMutation()
{
    // Mutation cannot be requested as a separate step through this interface.
    return E_NOTIMPL;
}

STDMETHODIMP CGeneticNN::Serialize(CArchive* pArchive)
{
    // These checks are repeated by hand because this method does not use QX_ENGINE, whose boundary
    // would stop archive exceptions from reaching the document.
    if (!pArchive) return E_POINTER;
    if (!m_pEngine) return E_FAIL;
    // An archive error ends the loading of the whole file: it goes to the document as it is.
    try {
        m_pEngine->Serialize(*pArchive);
    } catch (const com_error& e) {
        // Only COM errors become a return code; any other exception type passes through to the
        // caller.
        return e.Error();
    }
    return S_OK;
}

STDMETHODIMP CGeneticNN::SetTo(CCOMContainer* pOther)
{
    // The source is reached through its interface and then copied engine to engine. The cast back
    // from void* is valid only because GetBaseClass stores a CGeneticNN pointer; storing an
    // interface pointer there could shift the address. A source without an engine gives E_POINTER,
    // while a missing engine in this object gives E_FAIL.
    QX_ENGINE({
        if (!pOther || !pOther->m_pGeneticNN) return E_POINTER;
        void* base = nullptr;
        ThrowIfFailed(pOther->m_pGeneticNN->GetBaseClass(&base));
        const auto* other = static_cast<const CGeneticNN*>(base);
        if (!other || !other->GetEngine()) return E_POINTER;
        e.SetTo(*other->GetEngine());
        return S_OK;
    });
}

STDMETHODIMP CGeneticNN::get_Version(double* pVal)
{
    // Needs no engine, so the version can be read even when construction of the engine failed.
    return Out(pVal, kEvolviaVersion);
}

STDMETHODIMP CGeneticNN::get_dllFilePath(BSTR* pVal)
{
    return GetEvolviaFilePath(pVal);
}

// ---- IGeneticNN: operations ------------------------------------------------------------------------------

STDMETHODIMP CGeneticNN::BaseMAChanged()
{
    QX_ENGINE(e.BaseMAChanged(); return S_OK);
}

STDMETHODIMP CGeneticNN::CalculateConfidenceLevel()
{
    QX_ENGINE(e.CalculateConfidenceLevel(); return S_OK);
}

STDMETHODIMP CGeneticNN::CheckDataSync()
{
    QX_ENGINE(e.CheckDataSync(); return S_OK);
}

STDMETHODIMP CGeneticNN::EvaluateSolution(int nSolution, int nWeightType)
{
    // Uses the same rule as CalculateFitness: only a result above zero is S_OK.
    QX_ENGINE(return e.EvaluateSolution(nSolution, nWeightType) > 0 ? S_OK : S_FALSE);
}

STDMETHODIMP CGeneticNN::GetBaseClass(void** ppBaseClass)
{
    // No reference is added, so the caller must keep its own interface pointer for as long as it
    // uses this address.
    return Out(ppBaseClass, static_cast<void*>(this));
}

STDMETHODIMP CGeneticNN::GetGenomesInterface(int nGenome, CCOMContainer* pContainer)
{
    QX_ENGINE(return Answer(e.GetGenomesInterface(nGenome, pContainer)));
}

STDMETHODIMP CGeneticNN::GetSolutionsEpochPeriods(BOOL bBestSolutionsOnly, int** ppEpochPeriods,
                                                  int nCapacity)
{
    // The caller supplies the buffer: *ppEpochPeriods is passed on by value, so the caller's
    // pointer is never replaced. A null ppEpochPeriods reaches the engine as a null buffer. The
    // member pointer at the end selects which genome property fills the list; the two sister
    // methods differ only in that getter.
    QX_ENGINE(return Answer(e.GetSolutionsList(bBestSolutionsOnly, ppEpochPeriods ? *ppEpochPeriods : nullptr,
                                               nCapacity, &IGenomeNN::get_NetsEpochs)));
}

STDMETHODIMP CGeneticNN::GetSolutionsInputPeriods(BOOL bBestSolutionsOnly, int** ppInputPeriods,
                                                  int nCapacity)
{
    QX_ENGINE(return Answer(e.GetSolutionsList(bBestSolutionsOnly, ppInputPeriods ? *ppInputPeriods : nullptr,
                                               nCapacity, &IGenomeNN::get_NetsInputPeriod)));
}

STDMETHODIMP CGeneticNN::GetSolutionsInterface(int nSolution, CCOMContainer* pContainer)
{
    // The last argument is fixed at FALSE and cannot be chosen through the interface.
    QX_ENGINE(return Answer(e.GetSolutionsInterface(nSolution, pContainer, FALSE)));
}

STDMETHODIMP CGeneticNN::GetSolutionsPredictionPeriods(BOOL bBestSolutionsOnly, int** ppPredictionPeriods,
                                                       int nCapacity)
{
    QX_ENGINE(return Answer(e.GetSolutionsList(bBestSolutionsOnly,
                                               ppPredictionPeriods ? *ppPredictionPeriods : nullptr,
                                               nCapacity, &IGenomeNN::get_NetsPredictionPeriod)));
}

STDMETHODIMP CGeneticNN::GetSolutionsResults(TSolutionResultsRequest* pRequest)
{
    // Tested ahead of the engine, so a null request gives S_FALSE and not E_FAIL even on an object
    // without an engine.
    if (!pRequest) return S_FALSE;
    // Only exactly 1 counts as success here, unlike the "above zero" test of EvaluateSolution.
    QX_ENGINE(return e.GetSolutionsResults(pRequest) == 1 ? S_OK : S_FALSE);
}

STDMETHODIMP CGeneticNN::GetSolutionsWeights(int nSolution, int nLayer, float** ppWeights, int* pTotalWeights)
{
    // Only the count pointer is checked here; ppWeights goes to the engine as given.
    if (!pTotalWeights) return E_POINTER;
    QX_ENGINE(return Answer(e.GetSolutionsWeights(nSolution, nLayer, ppWeights, pTotalWeights)));
}

STDMETHODIMP CGeneticNN::GetWeightedAvgOutput(TWeightedOutputRequest* pRequest)
{
    if (!pRequest) return S_FALSE;
    QX_ENGINE(return e.GetWeightedAvgOutput(pRequest) == 1 ? S_OK : S_FALSE);
}

STDMETHODIMP CGeneticNN::HandleFileDownloaded()
{
    QX_ENGINE(e.HandleFileDownloaded(); return S_OK);
}

STDMETHODIMP CGeneticNN::Initialize(void**)
{
    // Does nothing and ignores its argument; the container and program manager are handed over in
    // LinkPtrs.
    return S_OK;
}

STDMETHODIMP CGeneticNN::InitializeSolutions(int nPopulation)
{
    QX_ENGINE(e.InitializeSolutions(nPopulation); return S_OK);
}

STDMETHODIMP CGeneticNN::LinkPtrs(CCOMContainer* pContainer, CBaseProgMgr* pProgramManager)
{
    QX_ENGINE(e.LinkPtrs(pContainer, pProgramManager); return S_OK);
}

STDMETHODIMP CGeneticNN::RandomizeSolution(int nSolution)
{
    QX_ENGINE(return Answer(e.RandomizeSolution(nSolution)));
}

STDMETHODIMP CGeneticNN::ReleasePtrs()
{
    // Succeeds without touching the engine, so pointers given through LinkPtrs are not dropped by
    // this call.
    return S_OK;
}

STDMETHODIMP CGeneticNN::ResetGenomesNNSets()
{
    QX_ENGINE(return e.ResetGenomesNNSets() == 1 ? S_OK : S_FALSE);
}

STDMETHODIMP CGeneticNN::ResetSolutions(BOOL bNewValues)
{
    QX_ENGINE(e.ResetSolutions(bNewValues); return S_OK);
}

STDMETHODIMP CGeneticNN::StartTraining()
{
    // Declared before the engine call so that it is held until the start has finished. While
    // another thread holds the lock through put_Lock, the start waits here.
    CSingleLock lock(&m_ObjectLock, TRUE);
    QX_ENGINE(return Answer(e.StartTraining()));
}

STDMETHODIMP CGeneticNN::StopTraining(BOOL bWaitTillStopped)
{
    // Does not take m_ObjectLock, so a stop request does not queue behind a put_Lock holder at
    // this level.
    QX_ENGINE(e.StopTraining(bWaitTillStopped); return S_OK);
}

STDMETHODIMP CGeneticNN::put_Lock(LONG newVal)
{
    // Exactly 1 locks and every other value unlocks, so each call with 1 needs one later call
    // with, for example, 0. The lock stays held after this method returns.
    if (newVal == 1)
        m_ObjectLock.Lock();
    else
        m_ObjectLock.Unlock();
    return S_OK;
}

// ---- IGeneticNN: statistics and settings ------------------------------------------------------------------

QX_GET(get_AvgComplexityLevel, double, e.AvgComplexityLevel)
QX_GET(get_AvgEvalCorrelationCoef, double, e.GetGenerations() < 2 ? 0.0 : e.AvgEvalCorrelationCoef)
QX_GET(get_AvgEvalError, double, e.AvgEvalError)
QX_GET(get_AvgLowError, double, e.AvgLowError)
QX_GET(get_AvgSurvivalCount, double, e.AvgSurvivalCount)
QX_GET(get_AvgValueDif, double, e.GetGenerations() < 2 ? 100.0 : e.AvgValueDif)
QX_GET(get_BatchTraining, BOOL, e.BatchTraining.load())
QX_PUT(put_BatchTraining, BOOL, e.SetBatchTraining(newVal))
QX_GET(get_BestSolutionCount, int, e.GetBestSolutionCount())
QX_GET(get_CascadeTraining, BOOL, e.CascadeTraining.load())
QX_PUT(put_CascadeTraining, BOOL, e.SetCascadeTraining(newVal))
QX_GET(get_ComplexityLevelRange, TRange<double>*, &e.ComplexityLevelRange)
QX_PUT(put_ComplexityLevelRange, TRange<double>*, e.SetComplexityLevelRange(newVal))
QX_GET(get_CrossoverPercent, double, e.CrossoverPercent.load())
QX_PUT(put_CrossoverPercent, double, e.CrossoverPercent = newVal)
QX_GET(get_CrossoverRate, double, e.CrossoverRate.load())
QX_PUT(put_CrossoverRate, double, e.CrossoverRate = newVal)
QX_GET(get_CurrentTrainingSolution, int, e.CurrentTrainingSolution.load())
QX_GET(get_ElapsedTime, CTimeSpan*, &e.ElapsedTime)
QX_GET(get_EpochsRange, TRange<int>*, &e.EpochsRange)
QX_PUT(put_EpochsRange, TRange<int>*, e.SetEpochsRange(newVal))
QX_GET(get_EvaluationPeriod, int, e.GetEvaluationPeriod())
QX_GET(get_Generations, int, e.GetGenerations())
QX_GET(get_ID, ULONGLONG, e.GetID())
QX_GET(get_InputPeriodRange, TRange<int>*, &e.InputPeriodRange)
QX_PUT(put_InputPeriodRange, TRange<int>*, e.SetInputPeriodRange(newVal))
QX_GET(get_IsTraining, BOOL, e.IsTraining.load())
QX_GET(get_MaxPassesAllowed, int, e.MaxPassesAllowed)
QX_GET(get_MovementAccuracy, double, e.MovementAccuracy)
QX_GET(get_MutationRate, double, e.MutationRate.load())
QX_PUT(put_MutationRate, double, e.MutationRate = newVal)
QX_GET(get_NumberOfBestSolutions, int, e.GetNumberOfBestSolutions())
QX_GET(get_OptimizeComplexityLevel, BOOL, e.OptimizeComplexityLevel.load())
QX_PUT(put_OptimizeComplexityLevel, BOOL, e.OptimizeComplexityLevel = newVal)
QX_GET(get_OptimizeEpochs, BOOL, e.OptimizeEpochs.load())
QX_PUT(put_OptimizeEpochs, BOOL, e.OptimizeEpochs = newVal)
QX_GET(get_OptimizeIndicators, BOOL, e.OptimizeIndicators.load())
QX_PUT(put_OptimizeIndicators, BOOL, e.SetOptimizeIndicators(newVal))
QX_GET(get_OptimizeInputPeriod, BOOL, e.OptimizeInputPeriod.load())
QX_PUT(put_OptimizeInputPeriod, BOOL, e.OptimizeInputPeriod = newVal)
QX_GET(get_OptimizePredictionRange, BOOL, e.OptimizePredictionRange.load())
QX_PUT(put_OptimizePredictionRange, BOOL, e.OptimizePredictionRange = newVal)
QX_PUT(put_OptimizedTraining, BOOL, e.SetOptimizedTraining(newVal))
QX_GET(get_Population, int, e.GetPopulation())
QX_PUT(put_Population, int, e.SetPopulation(newVal))
QX_GET(get_PredictionRange, TRange<int>*, &e.PredictionRange)
QX_PUT(put_PredictionRange, TRange<int>*, e.SetPredictionRange(newVal))
QX_GET(get_ScalingMethod, int, e.ScalingMethod)
QX_PUT(put_ScalingMethod, int, e.SetScalingMethod(newVal))
QX_GET(get_Sorter, TSorter<double>*, &e.GetSorter())
QX_GET(get_StartedTrainingTime, CTime*, &e.StartedTrainingTime)
QX_GET(get_TargetCPUUsagePercent, double, e.TargetCPUUsagePercent.load())
QX_PUT(put_TargetCPUUsagePercent, double, e.SetTargetCPUUsagePercent(newVal))
QX_GET(get_TotalTrainTime, CTimeSpan*, e.GetTotalTrainTime())
QX_GET(get_TrainCount, int, e.TrainCount.load())
QX_PUT(put_TrainCount, int, e.TrainCount = newVal)
QX_GET(get_WasEarlyStop, BOOL, e.WasEarlyStop.load())

STDMETHODIMP CGeneticNN::get_Progress(int* pVal)
{
    QX_ENGINE(return Out(pVal, e.GetProgress()));
}

STDMETHODIMP CGeneticNN::get_NNsData(CCOMContainer* pContainer)
{
    // A missing container is answered with S_FALSE before the engine is tested, so it is not
    // reported as an error.
    if (!pContainer) return S_FALSE;
    QX_ENGINE(e.GetNNsData(pContainer); return S_OK);
}

STDMETHODIMP CGeneticNN::get_Tickerbook(CCOMContainer* pContainer)
{
    QX_ENGINE(e.GetTickerbook(pContainer); return S_OK);
}

STDMETHODIMP CGeneticNN::get_SolutionsComplexityLevel(int nSolution, double* pVal)
{
    // The solution index is passed on unchecked; its range is the engine's concern.
    QX_ENGINE(return Out(pVal, e.GetSolutionsComplexityLevel(nSolution)));
}

STDMETHODIMP CGeneticNN::get_SolutionsInputPeriod(int nSolution, int* pVal)
{
    QX_ENGINE(return Out(pVal, e.GetSolutionsInputPeriod(nSolution)));
}
