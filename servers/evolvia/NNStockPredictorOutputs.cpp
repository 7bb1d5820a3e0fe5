// The prediction of the system: the weighted average of its best solutions' results (the best
// counts most), the optimiser's own copy in its results record, refreshed on worker threads, and
// the lists of the solutions' genes that the views show.
#include <algorithm>
#include <type_traits>

#include "foundation/programs/BaseProgMgr.h"
#include "foundation/system/ExceptionExt.h"
#include "foundation/system/ThreadPool.h"
#include "platform/core/Messages.h"
#include "servers/evolvia/NNStockPredictorImp.h"

namespace {

// CalculateAverageOutputs brackets its work with these two codes: in use before it reads the data
// set, released on both the successful and the failing return.
constexpr int kDataSetInUse = 11;
constexpr int kDataSetReleased = 12;
// Bounds the loops over pValues and WeightedOutputs, so both need at least this many entries.
constexpr int kSeries = 5;

// CalculateAverageOutputs hands the CTime array to the networks through a reinterpret_cast to
// LONGLONG, which holds only while both have the same size and a plain layout.
static_assert(sizeof(CTime) == sizeof(LONGLONG) && std::is_standard_layout_v<CTime>,
              "the networks write the record's times as 64-bit dates");

} // namespace

// Rank k gets the weight n - k, and the sums are divided by n(n + 1)/2. With three solutions
// giving 12, 18 and 24 the result is (3*12 + 2*18 + 1*24) / 6 = 16. A return of 0 can leave
// partial sums in the caller's arrays, so they count only when the call returns 1 and nDone is 1.
int CNNStockPredictorImp::GetWeightedAvgOutput(TWeightedOutputRequest* request)
{
    ISynaptorData* data = DataSet();
    // The first series and the dates are required; the other series may be null and are skipped
    // further down.
    if (!data || !request || !request->Results.pValues[0] || !request->Results.pDates) return 0;
    CEngineLock lock(*this);
    request->nDone = 0;
    if (EnsureSolutionsInitialized() != 1) return 0;
    TPredSysNNResults& r = request->Results;
    // r refers to the caller's request, so a negative count is also corrected there.
    r.nHistory = std::max(r.nHistory, 0);
    r.nFuture = std::max(r.nFuture, 0);
    const int history = r.nHistory;
    const int total = history + r.nFuture;

    // The dates are the newest ones of the data set: with 500 entries and a history of 90, entries
    // 410 to 499 are copied. A data set shorter than the history is refused.
    if (history >= 1) {
        LONGLONG* dates = nullptr;
        LONG entries = 0;
        data->get_DatesPtr(&dates);
        data->get_DataEntries(&entries);
        if (!dates || entries < history) return 0;
        std::copy(dates + (entries - history), dates + entries, r.pDates);
    }
    if (Genomes.empty()) {
        if (Population.load() <= 0) {
            Population = 0;
            return 0;
        }
        if (!SetPopulationSize(Population.load(), TRUE)) return 0;
    }
    // The fitness must be settled before the Sorter is asked for the ranks below.
    if (request->nRecalculateFitness == 1 && CalculateFitness(FALSE) == 0) return 0;
    EnsureWeightedOutputArrays(total);
    const int n = GetNumberOfBestSolutions();
    if (n <= 0) return 0;

    int historyOut = 0;
    // The networks write into the scratch arrays instead of the caller's, which hold the running
    // sums. Series that the caller left null stay null. The arrays must have been sized before
    // this point, because their data pointers are taken here.
    TPredSysNNResults copy = r;
    if (!copy.pHistoryOut) copy.pHistoryOut = &historyOut;
    for (int v = 0; v < kSeries; ++v)
        if (copy.pValues[v]) copy.pValues[v] = WeightedOutputs[v].data();
    copy.nCapacity = WeightedOutputCapacity;

    for (int k = 0; k < n; ++k) {
        CCOMContainer local;
        if (!GetSolutionsInterface(Sorter.GetIndex(k), &local, FALSE)) return 0;
        ISynaptor* net = local.m_pSynaptor;
        int evaluating = 0;
        // The network's own mode is put back before the result is checked, so a failed GetResults
        // does not leave it in the caller's walk-forward mode.
        net->get_Evaluating(&evaluating);
        net->put_Evaluating(request->nWalkForwardMode);
        const HRESULT hr = net->GetResults(&copy);
        ThrowIfFailed(net->put_Evaluating(evaluating));
        if (hr != S_OK) return 0;
        const float weight = static_cast<float>(n - k);
        for (int v = 0; v < kSeries; ++v) {
            auto* out = static_cast<float*>(r.pValues[v]);
            if (!out) continue;
            const float* w = WeightedOutputs[v].data();
            // The best solution assigns and the later ones add, so the caller need not clear the
            // arrays first.
            if (k == 0)
                for (int j = 0; j < total; ++j)
                    out[j] = w[j] * weight;
            else
                for (int j = 0; j < total; ++j)
                    out[j] = out[j] + w[j] * weight;
        }
    }
    const float count = static_cast<float>(n);
    // The sum of the weights n, n - 1, ..., 1; four solutions give 10.
    const float divisor = (count + 1.0f) * count * 0.5f;
    for (void* values : r.pValues) {
        auto* out = static_cast<float*>(values);
        if (!out) continue;
        for (int j = 0; j < total; ++j)
            out[j] = out[j] / divisor;
    }
    request->nDone = 1;
    return 1;
}

// Replaces the record's arrays when they are missing or too small. Allocate gets everything but
// the future as one block; CalculateAverageOutputs writes the real split into the section counts
// afterwards.
void CNNStockPredictorImp::GrowResultStorage(int needed)
{
    TPredSysResults& r = PredSysResults;
    if (needed <= r.Capacity && r.Values && r.Times) return;
    // A posted status may still be read by the program: the old arrays live as long as the optimiser.
    RetiredValues.emplace_back(std::exchange(r.Values, nullptr));
    RetiredTimes.emplace_back(std::exchange(r.Times, nullptr));
    // Read before Allocate runs, since the record is rebuilt there.
    const int future = r.Sections[2].Count;
    r.Capacity = 0;
    r.Allocate(needed - future, 0, future);
}

// The record holds three sections in a row: twice the evaluation period, the evaluation period
// itself and the future. With 30 evaluation entries and 5 future ones they hold 60, 30 and 5 of 95
// values. Without a data set the request fails and the first section is emptied.
bool CNNStockPredictorImp::CalculateAverageOutputs(bool post)
{
    CEngineLock lock(*this);
    ISynaptorData* data = DataSet();
    int evalEntries = 0;
    if (data) {
        data->put_Lock(kDataSetInUse);
        data->get_EvalEntries(&evalEntries);
    }
    TPredSysResults& r = PredSysResults;
    const int future = r.Sections[2].Count;
    const int total = 3 * evalEntries + future;
    GrowResultStorage(total);
    r.Sections[0].Count = 2 * evalEntries;
    r.Sections[1].Count = evalEntries;

    TWeightedOutputRequest request{};
    request.Results.pValues[0] = r.Values;
    request.Results.pDates = reinterpret_cast<LONGLONG*>(r.Times);
    request.Results.nReserved = -1;
    request.Results.nWeightSet = 1;
    request.Results.nHistory = 3 * evalEntries;
    request.Results.nFuture = future;
    request.Results.nCapacity = r.Capacity;
    request.nRecalculateFitness = 1;
    if (GetWeightedAvgOutput(&request) == 1) {
        // The section counts changed above, and CalcMovementAccuracy reads the second section
        // through its pointer, so the pointers are renewed first.
        r.UpdateSectionPointers();
        if (data) data->put_Lock(kDataSetReleased);
        // Storage may be larger than this result; with room for 120 and 95 in use, entries 95 to
        // 119 are cleared so no values of an earlier result remain.
        std::fill(r.Values + std::min(total, r.Capacity), r.Values + r.Capacity, 0.0f);
        std::fill(r.Times + std::min(total, r.Capacity), r.Times + r.Capacity, CTime());
        CalcMovementAccuracy();
        TrainCountOfResults = TrainCount.load();
        if (post) PostStatus(TRUE);
        return true;
    }
    r.Sections[0].Count = 0;
    r.UpdateSectionPointers();
    if (data) data->put_Lock(kDataSetReleased);
    return false;
}

// ---- the worker threads ------------------------------------------------------------------------------

bool CNNStockPredictorImp::StartHelperThread(std::unique_ptr<CWinThread>& slot, AFX_THREADPROC proc)
{
    std::unique_ptr<CWinThread> previous;
    {
        std::lock_guard guard(HelperThreadsLock);
        if (HelpersClosing) return false;
        previous = std::move(slot);
    }
    // The previous thread has done its work; it may still be on its way out.
    JoinThread(previous);
    std::lock_guard guard(HelperThreadsLock);
    if (HelpersClosing) return false;
    CWinThread* thread = BeginThreadWithAffinity(proc, this, THREAD_PRIORITY_NORMAL, TRUE);
    if (!thread) return false;
    // Set before the thread runs: an auto-deleting CWinThread would destroy itself at its end,
    // while the slot still owns it and JoinThread needs its handle.
    thread->m_bAutoDelete = FALSE;
    slot.reset(thread);
    thread->ResumeThread();
    return true;
}

void CNNStockPredictorImp::JoinThread(std::unique_ptr<CWinThread>& slot)
{
    if (!slot) return;
    // The thread may send to a window of this thread meanwhile: serve those sends while waiting.
    const HANDLE handle = slot->m_hThread;
    WaitServingSentMessages([handle] { return WaitForSingleObject(handle, 0) == WAIT_OBJECT_0; }, 5,
                            INFINITE);
    // Deleting the object closes the thread handle, so this must follow the wait.
    slot.reset();
}

// Raising HelpersClosing first stops StartHelperThread from filling a slot again. The threads are
// moved out under the lock but joined outside it, because a running refresh thread may need that
// lock to start the averages.
void CNNStockPredictorImp::JoinHelperThreads()
{
    {
        std::lock_guard guard(HelperThreadsLock);
        HelpersClosing = true;
    }
    // A refresh thread may have started an averages thread just before: join until none is left.
    for (;;) {
        std::unique_ptr<CWinThread> averages, refresh;
        {
            std::lock_guard guard(HelperThreadsLock);
            averages = std::move(AveragesThread);
            refresh = std::move(RefreshThread);
        }
        if (!averages && !refresh) return;
        JoinThread(refresh);
        JoinThread(averages);
    }
}

void CNNStockPredictorImp::StartAveragesThread()
{
    // If no thread starts, nobody else would clear the busy flag; otherwise
    // AverageOutputsThreadProc clears it at its end.
    if (!StartHelperThread(AveragesThread, &AverageOutputsThreadProc)) ResultsRefreshBusy = FALSE;
}

UINT CNNStockPredictorImp::AverageOutputsThreadProc(LPVOID param)
{
    InstallExceptionTranslator("Evolvia.dll (Calculate Average Outputs)");
    auto* self = static_cast<CNNStockPredictorImp*>(param);
    try {
        self->CalculateAverageOutputs();
    } catch (...) {
        // A failed refresh leaves the first section empty; the next one tries again.
    }
    // Reached after success and after an exception alike, so a failure does not block later
    // refreshes.
    self->ResultsRefreshBusy = FALSE;
    return 0;
}

UINT CNNStockPredictorImp::RefreshThreadProc(LPVOID param)
{
    InstallExceptionTranslator("Evolvia.dll (Refresh After Data Load)");
    auto* self = static_cast<CNNStockPredictorImp*>(param);
    try {
        self->RefreshAfterDataLoad();
    } catch (...) {
    }
    self->UpdateThreadRunning = FALSE;
    return 0;
}

// The current solution is evaluated only when the solutions and the data are ready; the averages
// are requested in either case.
void CNNStockPredictorImp::RefreshAfterDataLoad()
{
    const int current = CurrentTrainingSolution.load();
    if (Container && !Genomes.empty() && DataSet() && !SolutionsPending && current >= 0 &&
        current < Population.load())
        EvaluateSolutionNow(current, 0, TRUE);
    StartAveragesIfIdle();
}

LRESULT CNNStockPredictorImp::OnDataLoaded(WPARAM wParam, LPARAM)
{
    if (wParam == 1) {
        if (DataChanged && ProgramManager)
            Queue(UM_SOLUTIONEVALUATED, GetMessageID(), CurrentTrainingSolution.load());
        // The exchange lets one refresh run at a time: a message arriving while the flag is set
        // starts nothing. The flag is taken back if the thread cannot start, as RefreshThreadProc
        // would not clear it.
        if (!UpdateThreadRunning.exchange(TRUE) && !StartHelperThread(RefreshThread, &RefreshThreadProc))
            UpdateThreadRunning = FALSE;
    }
    DataChanged = FALSE;
    return 0;
}

// ---- solution lists --------------------------------------------------------------------------------

int CNNStockPredictorImp::GetSolutionsList(BOOL bestOnly, int* values, int capacity,
                                           HRESULT (STDMETHODCALLTYPE IGenomeNN::*get)(int*))
{
    const int count = bestOnly == 1 ? GetBestSolutionCount() : Population.load();
    if (!values || capacity < count) return 0;
    CEngineLock lock(*this);
    // The ranks are read below, so the fitness has to be up to date first.
    if (bestOnly == 1 && CalculateFitness(FALSE) != 1) return 0;
    for (int k = 0; k < count; ++k) {
        IGenomeNN* genome = GetGenome(bestOnly == 1 ? Ranking.GetIndex(k) : k);
        if (!genome) _com_issue_error(E_POINTER);
        ThrowIfFailed((genome->*get)(&values[k]));
    }
    return 1;
}
