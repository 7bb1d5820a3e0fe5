// The views' queries of the optimiser, the evaluation of one solution with its report to the
// solution views, the report after each training pass, the status record and the stop.
#include <cmath>

#include "foundation/base/NumberFormat.h"
#include "foundation/programs/BaseProgMgr.h"
#include "platform/core/Messages.h"
#include "platform/core/Sync.h"
#include "servers/evolvia/NNStockPredictorImp.h"

namespace {} // namespace

// Succeeds only if the genome really delivers a network, so callers may use m_pSynaptor without a
// test after TRUE. A bad index or null container gives FALSE, while a missing genome inside the
// population throws.
BOOL CNNStockPredictorImp::GetSolutionsInterface(int solution, CCOMContainer* container, BOOL showError) const
{
    if (solution < 0 || solution >= Population.load() || !container) return FALSE;
    IGenomeNN* genome = GetGenome(solution);
    if (!genome) _com_issue_error(E_POINTER);
    const HRESULT hr = genome->get_NetsInterface(container);
    const BOOL ok = SUCCEEDED(hr) && container->m_pSynaptor ? TRUE : FALSE;
    if (!ok && showError) ShowInterfaceError("Prediction System Solution");
    return ok;
}

// The new reference is taken before the old one is released, so a container that already holds
// this genome keeps it alive. A missing genome still returns TRUE and leaves the container's
// pointer null, so the caller must test it.
BOOL CNNStockPredictorImp::GetGenomesInterface(int solution, CCOMContainer* container) const
{
    if (solution < 0 || solution >= Population.load() || !container) return FALSE;
    IGenomeNN* genome = GetGenome(solution);
    if (genome) genome->AddRef();
    if (IGenomeNN* old = std::exchange(container->m_pGenomeNN, genome)) old->Release();
    return TRUE;
}

// Works in two calls. Without a buffer, total receives the number of weights; with one, total must
// hold the buffer's capacity on entry and returns the number needed. For a layer of 120 weights, a
// capacity of 150 succeeds and total becomes 120.
BOOL CNNStockPredictorImp::GetSolutionsWeights(int solution, int layer, float** weights, int* total)
{
    if (solution < 0 || solution >= Population.load() || layer < 1 || !total) return FALSE;
    CEngineLock lock(*this);
    CCOMContainer local;
    if (!GetSolutionsInterface(solution, &local, FALSE)) return FALSE;
    int layers = 0;
    local.m_pSynaptor->get_Layers(&layers);
    // Layer 0 is refused above and the upper bound is exclusive: a network of three layers accepts
    // 1 and 2.
    if (layer >= layers) return FALSE;
    if (!weights || !*weights)
        return SUCCEEDED(local.m_pSynaptor->GetLayersNumWeights(layer, total)) ? TRUE : FALSE;
    // The caller's capacity on entry: a buffer smaller than the layer is refused, never overrun.
    const int capacity = *total;
    // Asked into a local, so that a refusal leaves the caller's total as it was.
    int needed = 0;
    if (FAILED(local.m_pSynaptor->GetLayersNumWeights(layer, &needed)) || capacity < needed) return FALSE;
    *total = needed;
    return SUCCEEDED(local.m_pSynaptor->GetLayersWeights(layer, *weights, total)) ? TRUE : FALSE;
}

// A null record or an index out of range returns before nValid is written; in the other cases
// nValid equals the return value. Only S_OK counts as valid, not other success codes.
BOOL CNNStockPredictorImp::GetSolutionsResults(TSolutionResultsRequest* record)
{
    if (!record || record->nSolution < 0 || record->nSolution >= Population.load()) return FALSE;
    CEngineLock lock(*this);
    CCOMContainer local;
    const BOOL ok = GetSolutionsInterface(record->nSolution, &local, FALSE) &&
                    local.m_pSynaptor->GetResults(&record->Results) == S_OK;
    record->nValid = ok ? 1 : 0;
    return record->nValid;
}

void CNNStockPredictorImp::GetNNsData(CCOMContainer* container) const
{
    if (Tickerbook()) Tickerbook()->GetNNDataPtr(container);
}

// As with the genomes, AddRef comes before Release in case both are the same object. Without a
// tickerbook the container's old pointer is released and set to null.
void CNNStockPredictorImp::GetTickerbook(CCOMContainer* container) const
{
    if (!container) return;
    ITickerbook* book = Tickerbook();
    if (book) book->AddRef();
    if (ITickerbook* old = std::exchange(container->m_pTickerbook, book)) old->Release();
}

// Gives 0 when there is no data set.
int CNNStockPredictorImp::GetEvaluationPeriod() const
{
    int entries = 0;
    if (DataSet()) DataSet()->get_EvalEntries(&entries);
    return entries;
}

// An index out of range gives 0, while a missing genome or a failing getter throws. The const_cast
// is there because the lock takes a non-const engine.
int CNNStockPredictorImp::GetSolutionsInputPeriod(int solution) const
{
    if (solution < 0 || solution >= Population.load()) return 0;
    // The generation step remakes solutions on the training thread under the engine's lock.
    CEngineLock lock(const_cast<CNNStockPredictorImp&>(*this));
    IGenomeNN* genome = GetGenome(solution);
    if (!genome) _com_issue_error(E_POINTER);
    int period = 0;
    ThrowIfFailed(genome->get_NetsInputPeriod(&period));
    return period;
}

double CNNStockPredictorImp::GetSolutionsComplexityLevel(int solution) const
{
    if (solution < 0 || solution >= Population.load()) return 0.0;
    // The generation step remakes solutions on the training thread under the engine's lock.
    CEngineLock lock(const_cast<CNNStockPredictorImp&>(*this));
    IGenomeNN* genome = GetGenome(solution);
    if (!genome) _com_issue_error(E_POINTER);
    double level = 0.0;
    ThrowIfFailed(genome->get_NetsComplexityLevel(&level));
    return level;
}

// Returns 0 while the engine is not ready. An index out of range returns 1 without evaluating
// anything, so 1 does not prove that an evaluation took place.
int CNNStockPredictorImp::EvaluateSolution(int solution, int weightType)
{
    if (!Container || Genomes.empty() || !DataSet() || SolutionsPending) return 0;
    if (solution < 0 || solution >= Population.load()) return 1;
    return EvaluateSolutionNow(solution, weightType, TRUE);
}

// Runs the network over the newest closes, as many as the evaluation period, and leaves the
// outputs in the shared OutputBuffer. The next evaluation overwrites them, so the engine's lock is
// held until the report has been handed over.
BOOL CNNStockPredictorImp::EvaluateSolutionNow(int solution, int weightType, BOOL report)
{
    CEngineLock lock(*this);
    ISynaptorData* data = DataSet();
    if (!data || solution < 0 || solution >= Population.load()) return FALSE;
    void* closes = nullptr;
    data->get_OriginalClosePtr(&closes);
    if (!closes) return FALSE;
    CCOMContainer local;
    if (!GetSolutionsInterface(solution, &local, TRUE)) return FALSE;
    int n = 0, entries = 0, offset = 0;
    data->get_EvalEntries(&n);
    data->get_OriginalEntries(&entries);
    // Must come before OutputBuffer.data() is taken, since growing the buffer can move it.
    EnsureOutputBuffer(n);
    // With 500 closes and an evaluation period of 30, this points at entry 470.
    float* first = static_cast<float*>(closes) + (entries - n);
    const int walkForward = ProgramManager ? ProgramManager->m_bUseWalkForwardResults : 0;
    local.m_pSynaptor->EvaluateNet(first, OutputBuffer.data(), weightType, walkForward);
    if (report) {
        data->get_PredictionOffset(&offset);
        // The record carries raw pointers to the closes and to OutputBuffer, not copies of the
        // values.
        ReportToViews({2, 0, stSolutionOutput{solution, n, offset, first, OutputBuffer.data()}, TRUE});
    }
    return TRUE;
}

// Evaluates the solutions before the current one without reporting them to the views, and shows
// the progress meanwhile. EvaluateSolutionNow takes the engine's lock again on this thread, so the
// lock has to allow nesting.
void CNNStockPredictorImp::HandleFileDownloaded()
{
    CEngineLock lock(*this);
    const int current = CurrentTrainingSolution.load();
    Queue(UM_PROGRESSDISPLAY, 1, 0);
    Queue(UM_PROGRESSRANGE, 0, current);
    Queue(UM_GENERATIONPROGRESS, 0, 0);
    PostToMainView(UM_TRAININGPHASE, 4, 1);
    // The result is not checked: a solution that cannot be evaluated is passed over and the
    // progress still moves on.
    for (int i = 0; i < current; ++i) {
        EvaluateSolutionNow(i, 0, FALSE);
        Queue(UM_GENERATIONPROGRESS, static_cast<WPARAM>(i + 1), 0);
    }
    Queue(UM_PROGRESSDISPLAY, 0, 0);
    // The progress range goes back from the solutions evaluated here to the whole population, with
    // the current solution as its position.
    Queue(UM_PROGRESSRANGE, 0, Population.load());
    Queue(UM_GENERATIONPROGRESS, static_cast<WPARAM>(current), 0);
}

// Takes over the caller's reference to the network and releases it on every way out, including an
// exception. The caller must not release it again.
BOOL CNNStockPredictorImp::ReportTrainingResult(ISynaptor* network)
{
    ComPtr<ISynaptor> net;
    net.Attach(network);
    if (!net) _com_issue_error(E_POINTER);
    int newLow = 0, newLowEval = 0, newHighEval = 0;
    net->TestForLowError(&newLow, &newLowEval, &newHighEval);
    const int current = CurrentTrainingSolution.load();
    if (newLowEval) {
        float value = 0.0f;
        net->get_EvalErrorMin(&value);
        // The value travels as a whole number, so its fraction is cut off: 7.9 arrives as 7. The
        // first argument tells a new minimum (0) from a new maximum (1).
        SendToSolutionViews(0, static_cast<LPARAM>(std::trunc(value)));
    }
    if (newHighEval) {
        float value = 0.0f;
        net->get_EvalErrorMax(&value);
        SendToSolutionViews(1, static_cast<LPARAM>(std::trunc(value)));
    }
    if (newLow) LowErrorSolution = current;
    int passes = 0;
    net->get_TrainCount(&passes);
    // With the current network shown, its output is refreshed on passes 0, 10, 20 and so on, which
    // spares an evaluation after every pass.
    if (ProgramManager && ProgramManager->m_bShowCurrentNet == 1 && passes % 10 == 0) {
        EvaluateSolutionNow(current, 1, TRUE);
        ReportDataSetState();
    }
    if (newLow && ProgramManager) {
        Queue(UM_SOLUTIONEVALUATED, GetMessageID(), current);
        EvaluateSolution(current, 0);
    }
    return newLow ? TRUE : FALSE;
}

// Sends a record with a count of 0 and null pointers, so a receiver must check these before it
// reads values. Without a container it does nothing, but a container without a data set throws.
void CNNStockPredictorImp::ReportDataSetState()
{
    if (!Container) return;
    if (!DataSet()) _com_issue_error(E_POINTER);
    int offset = 0;
    DataSet()->get_PredictionOffset(&offset);
    ReportToViews(
        {3, 0, stSolutionOutput{CurrentTrainingSolution.load(), 0, offset, nullptr, nullptr}, FALSE});
}

// Fills the status part of the results record and, if asked, posts it. Before the second
// generation the correlation and the confidence are given as 0, whatever the members hold.
void CNNStockPredictorImp::PostStatus(BOOL post)
{
    CString symbol, location;
    if (Container) {
        Container->ReadSymbol(symbol);
        Container->GetDataFileLoc(location);
    }
    const bool early = Generations.load() < 2;
    // The program reads a copy of its own: the record changes with the next update.
    CEngineLock lock(*this);
    PredSysResults.Name = symbol;
    PredSysResults.Description = location;
    PredSysResults.Stat1 = early ? 0.0 : AvgEvalCorrelationCoef;
    PredSysResults.StatInt = early ? 0 : ConfidenceLevel.load();
    PredSysResults.ResultTime = LastGenerationTime;
    PredSysResults.SpanA = *GetTotalTrainTime();
    if (post && ProgramManager)
        ProgramManager->PostRecordToMainView(UM_PREDSYSRESULTS, GetMessageID(), PredSysResults);
}

void CNNStockPredictorImp::OnTrainingStopped(BOOL evaluate)
{
    StartedTrainingTime = CTime::GetCurrentTime();
    if (evaluate && ProgramManager) EvaluateSolution(CurrentTrainingSolution.load(), 0);
    // Cleared before the message is posted, so the main view finds training already ended when it
    // handles it.
    IsTraining = FALSE;
    PostToMainView(UM_PREDSYSTRAINING, GetMessageID(), 0);
}

// The flag is lowered before the event is set, so a thread woken by the event already sees that it
// should end. The network is then told to stop its own work. A caller that waits must not hold the
// engine's lock, because the training thread needs it.
void CNNStockPredictorImp::StopTraining(BOOL wait)
{
    ContinueTraining = FALSE;
    StopEvent.SetEvent();
    CCOMContainer local;
    const int current = CurrentTrainingSolution.load();
    IGenomeNN* genome = GetGenome(current);
    if (genome && SUCCEEDED(genome->get_NetsInterface(&local)) && local.m_pSynaptor)
        local.m_pSynaptor->StopTraining();
    if (!wait) return;
    // The thread may send to a view of this thread before it ends: serve those sends meanwhile.
    WaitServingSentMessages([this] { return TrainingEvent.Lock(0) == TRUE; }, 5,
                            StopWaitMs * static_cast<DWORD>(StopWaits));
}
