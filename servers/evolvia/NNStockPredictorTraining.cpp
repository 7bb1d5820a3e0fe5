// The training thread: one per optimiser, training one solution's network at a time, pass after
// pass, switching to the next solution when one is finished and running the generation step after
// the last; held near its share of a processor by two limiters.
#include <cmath>
#include <cstdio>

#include "foundation/programs/BaseProgMgr.h"
#include "foundation/programs/TestGenerationLimit.h"
#include "foundation/system/ExceptionExt.h"
#include "foundation/system/MessageBoxAsync.h"
#include "foundation/system/ThreadPool.h"
#include "servers/evolvia/EvolviaModule.h"
#include "servers/evolvia/NNStockPredictorImp.h"

namespace {

// Time is counted in units of 100 nanoseconds; Throttle multiplies its milliseconds by 10000 to
// compare in the same unit.
constexpr LONGLONG kTicksPerSecond = 10000000;
constexpr LPCSTR kMessageTask = "Evolvia.dll (Display Error Message)";
constexpr LPCSTR kPhaseTrainingNet = "Evolvia.dll (Training Thread: Training Net)";
constexpr LPCSTR kPhaseThrottling = "Evolvia.dll (Training Thread: Throttle Processing)";
constexpr LPCSTR kPhaseGeneral = "Evolvia.dll (Training Thread)";
constexpr LPCSTR kPhaseGeneration = "Evolvia.dll (Training Thread: Generation Process)";
constexpr LPCSTR kPhasePreProcessing = "Evolvia.dll (Training Thread: Net PreProcessing)";
constexpr LPCSTR kPhaseEvaluation = "Evolvia.dll (Training Thread: Net Evaluation)";
constexpr LPCSTR kPhaseDisplay = "Evolvia.dll (Training Thread: Update Displays and Graphs)";
constexpr LPCSTR kPhaseCleanUp = "Evolvia.dll (Training Thread: Clean Up)";
// The training phases the main view shows.
enum : WPARAM { PHASE_TRAINING = 2, PHASE_EVALUATING = 3 };

// Gives the time between two regulations in whole seconds, longer for a smaller share: 0.1 gives
// 2.5, cut to 2 seconds. Shares above 0.25 give 0, so Throttle then regulates in each pass it
// runs. The share is a divisor and must be above zero.
LONGLONG ThrottleIntervalFor(double share)
{
    return static_cast<LONGLONG>(std::trunc(0.25 / share)) * kTicksPerSecond;
}

} // namespace

// The locals the thread keeps between passes.
struct CNNStockPredictorImp::TTrainingRun {
    CCOMContainer net;
    int passLimit = 0;
    float cutOut = 0.0f;
    // Stays 0 when the data set yields no date; SwitchSolution then stamps no network.
    LONGLONG lastDate = 0;
    int passes = 0;
    // Holds a value of the predictor's TrainCount, not of passes, so that it can be compared with
    // the pass in progress.
    int lastNewLow = -1;
    // The network size that factor was set for, and so the basis for scaling it to another
    // network.
    int connections = 0;
    int factor = 0;
    int netInterval = 5;
    // A sleep is made only in passes where TrainCount is a multiple of this.
    int sleepDivisor = 1;
    ULONGLONG lastRegulation = 0;
    int generations = 0; // finished in this run

    ISynaptor* Net() const { return net.m_pSynaptor; }
};

// Hands out a reference to one static value, so a caller can change the limit later; the
// environment is read on the first call alone. FinishGeneration takes zero or less as no limit.
int& CNNStockPredictorImp::EvolviaGenerationLimit()
{
    static int limit = TestGenerationLimitFromEnvironment();
    return limit;
}

float CNNStockPredictorImp::CutOutError() const
{
    return static_cast<float>(GetCutOutFactor() * std::min(2.0, AvgLowError));
}

// Returns 1 when a run is started or already under way. Once IsTraining is set, each failing path
// goes through OnTrainingStopped before it returns 0.
int CNNStockPredictorImp::StartTraining()
{
    if (!Container || !DataSet()) {
        StartedTrainingTime = CTime::GetCurrentTime();
        IsTraining = FALSE;
        PostToMainView(UM_PREDSYSTRAINING, GetMessageID(), 0);
        return 0;
    }
    // With the solutions not ready, the result only tells whether there is data; a nonzero value
    // here does not mean that a thread was started.
    if (EnsureSolutionsInitialized() != 1) return HasDataEntries();
    if (IsTraining) return 1;
    // A thread of an earlier run has signalled its end; it may still be on its way out.
    JoinThread(TrainingThread);

    // Held until the return. The new thread's first step, SetFitnessStale, takes the same lock.
    // The join above comes before it, so that wait is not made inside this lock.
    CEngineLock lock(*this);
    IsTraining = TRUE;
    WasEarlyStop = FALSE;
    TrainingFailure = S_OK;
    Queue(UM_TRAININGSTARTED, GetMessageID(), CurrentTrainingSolution.load());
    // The index outlives a run, so training goes on with the solution it stopped at. An index past
    // the end, such as 10 with a population of 10, starts again at 0.
    if (CurrentTrainingSolution.load() > Population.load() - 1) CurrentTrainingSolution = 0;
    PostToMainView(UM_TRAININGPHASE, PHASE_TRAINING, 0);
    // Serves only to prove that the solution can be reached and to read its error range; the
    // thread fetches its own interface in PrepareTraining.
    CCOMContainer local;
    if (!GetSolutionsInterface(CurrentTrainingSolution.load(), &local, FALSE)) {
        ShowMessageBoxAsync(ProgramManager, LoadEvolviaString(IDS_EVOLVIA_NO_NETS_INTERFACE), 0, 0,
                            kMessageTask);
        OnTrainingStopped(FALSE);
        return 0;
    }
    if (ProgramManager) {
        float lowest = 0.0f, highest = 0.0f;
        int passes = 0;
        local.m_pSynaptor->get_TrainCount(&passes);
        // A network without any passes has no range to show, and the views get 0 for both ends.
        if (passes > 0) {
            local.m_pSynaptor->get_EvalErrorMin(&lowest);
            local.m_pSynaptor->get_EvalErrorMax(&highest);
        }
        SendToSolutionViews(0, static_cast<LPARAM>(std::trunc(lowest)));
        SendToSolutionViews(1, static_cast<LPARAM>(std::trunc(highest)));
    }
    StartedTrainingTime = CTime::GetCurrentTime();
    if (LastGenerationTime.GetTime() == 0) LastGenerationTime = StartedTrainingTime;
    // Must be set before the thread runs, as its loop tests this flag first. A StopEvent left set
    // from an earlier stop would cut the throttling sleep short.
    ContinueTraining = TRUE;
    TrainingEvent.ResetEvent();
    StopEvent.ResetEvent();

    // The thread does not run until it is resumed below, so TrainingThread and both limiters are
    // in place before it first uses them.
    CWinThread* thread = BeginThreadWithAffinity(&TrainingThreadProc, this, THREAD_PRIORITY_LOWEST, TRUE);
    if (!thread) {
        // Undoes the reset above; otherwise a caller waiting for the end of training would wait
        // for a thread that does not exist.
        TrainingEvent.SetEvent();
        OnTrainingStopped(FALSE);
        return 0;
    }
    // MFC would otherwise delete the thread object when the thread ends, while TrainingThread
    // still owns it and JoinThread still needs it.
    thread->m_bAutoDelete = FALSE;
    TrainingThread.reset(thread);
    {
        std::lock_guard guard(LimiterLock);
        const double share = TargetCPUUsagePercent.load();
        // LimiterA yields the throttle factor applied inside the network, from 0 to 250. If it
        // cannot be started on the thread, its target becomes a whole processor.
        LimiterA = CCpuUsageLimiter();
        LimiterA.SetCurrentValue(0);
        LimiterA.SetIntervalRange(1, 40);
        LimiterA.SetLimits(0.0, 250.0);
        if (!LimiterA.Start(thread->m_hThread, share, CCpuUsageLimiter::kThreadMode))
            LimiterA.SetTargetUsage(1.0);
        // LimiterB yields the milliseconds to sleep between passes, hence its lower limit of 1.
        LimiterB = CCpuUsageLimiter();
        LimiterB.SetIntervalRange(1, 40);
        LimiterB.SetLimits(1.0, 250.0);
        if (!LimiterB.Start(thread->m_hThread, share, CCpuUsageLimiter::kThreadMode))
            LimiterB.SetTargetUsage(1.0);
    }
    ResumeThreadObject(thread);
    return 1;
}

UINT CNNStockPredictorImp::TrainingThreadProc(LPVOID param)
{
    InstallExceptionTranslator("Evolvia.dll (Training Thread: Training Preparation)");
    auto* self = static_cast<CNNStockPredictorImp*>(param);
    const CEngineRandomScope engine(&self->EngineRandom);
    self->TrainingThreadId = std::this_thread::get_id();
    self->RunTraining();
    // The system may give the id to a later thread, so it is cleared once the run is over.
    self->TrainingThreadId = std::thread::id();
    return 0;
}

void CNNStockPredictorImp::SetFitnessStale()
{
    CEngineLock lock(*this);
    FitnessCalculated = FALSE;
}

// Fills the run from the current solution and the settings. It returns false only when the
// solution's interface cannot be had, and RunTraining then ends without a pass.
bool CNNStockPredictorImp::PrepareTraining(TTrainingRun& run)
{
    SetFitnessStale();
    const int current = CurrentTrainingSolution.load();
    if (!GetSolutionsInterface(current, &run.net, FALSE)) return false;
    ISynaptor* net = run.Net();
    if (SUCCEEDED(DataSet()->get_LastDate(&run.lastDate)))
        net->put_LastTrainedDate(&run.lastDate);
    else
        run.lastDate = 0;
    run.passLimit = GetMaxPasses();
    run.cutOut = CutOutError();
    ThrottleInterval = ThrottleIntervalFor(TargetCPUUsagePercent.load());
    net->get_TotConnections(&run.connections);
    net->get_ThrottleFactor(&run.factor);
    {
        std::lock_guard guard(LimiterLock);
        // Regulation goes on from the factor the network already carries instead of climbing again
        // from zero.
        LimiterA.SetCurrentValue(run.factor);
        LimiterB.SetCurrentValue(1);
    }
    run.lastRegulation = GetTickCount64();
    net->get_TrainCount(&run.passes);
    if (!Genomes.empty() && !SolutionsPending) EvaluateSolutionNow(current, 0, TRUE);
    return true;
}

// Slows the thread in two ways: a factor that the network applies while it trains, and, once that
// factor is down to 0 or 1, sleeps between passes for the finer control.
void CNNStockPredictorImp::Throttle(TTrainingRun& run)
{
    EnterPhase(kPhaseThrottling);
    const ULONGLONG now = GetTickCount64();
    // The tick count is in milliseconds: an interval of 2 seconds, or 20000000 units, is reached
    // after 2000 of them.
    if (static_cast<LONGLONG>(now - run.lastRegulation) * 10000 >= ThrottleInterval.load()) {
        run.lastRegulation = now;
        {
            std::lock_guard guard(LimiterLock);
            run.factor = LimiterA.Regulate(&run.netInterval, CCpuUsageLimiter::kThreadMode);
        }
        ThrowIfFailed(run.Net()->SetThrottleFactor(run.factor, run.netInterval));
    }
    // Stays 0, meaning no sleep, while the factor is 2 or more. With a sleep divisor of 4, the
    // passes counted 4, 8 and 12 would sleep and those between would not.
    int sleepMs = 0;
    {
        std::lock_guard guard(LimiterLock);
        if (run.factor == 0 || (run.factor <= 1 && !LimiterA.InWideBand()))
            sleepMs = LimiterB.Regulate(&run.sleepDivisor, CCpuUsageLimiter::kThreadMode);
    }
    // A stop request ends the sleep at once.
    if (sleepMs > 0 && run.sleepDivisor > 0 && TrainCount.load() % run.sleepDivisor == 0)
        StopEvent.Lock(static_cast<DWORD>(sleepMs));
}

// Called after a switch when the share is below 1.0. A network with a factor of its own keeps it;
// another gets one in proportion to its size, so a factor of 10 at 1000 connections becomes 25 at
// 2500.
void CNNStockPredictorImp::ScaleThrottleToNewNet(TTrainingRun& run)
{
    EnterPhase(kPhaseThrottling);
    ISynaptor* net = run.Net();
    int factor = 0, connections = 0;
    net->get_ThrottleFactor(&factor);
    net->get_TotConnections(&connections);
    if (factor > 0) {
        run.connections = connections;
        net->get_ThrottleInterval(&run.netInterval);
        run.factor = factor;
    } else {
        // Larger networks get proportionally stronger throttling.
        int scaled = run.connections > 0 ? static_cast<int>(std::trunc(static_cast<double>(connections) /
                                                                       run.connections * run.factor))
                                         : run.factor;
        TRange<double> limits;
        {
            std::lock_guard guard(LimiterLock);
            limits = LimiterA.GetLimits();
        }
        // A factor that had to be clamped, such as 300 to 250, also takes the network's own
        // interval, raised to at least 5.
        if (!limits.IsInRange(scaled)) {
            scaled = std::clamp(scaled, static_cast<int>(limits.m_Min), static_cast<int>(limits.m_Max));
            int interval = 0;
            net->get_ThrottleInterval(&interval);
            run.netInterval = std::max(interval, 5);
        }
        net->put_ThrottleFactor(scaled);
        net->put_ThrottleInterval(run.netInterval);
        run.connections = connections;
    }
    std::lock_guard guard(LimiterLock);
    LimiterA.SetCurrentValue(run.factor);
}

// Runs on the training thread when SwitchSolution has passed the last solution. The index goes
// back to 0 first, and the pass limit and the cut-out are read again for the generation that
// follows.
void CNNStockPredictorImp::FinishGeneration(TTrainingRun& run)
{
    CurrentTrainingSolution = 0;
    Queue(UM_GENERATIONPROGRESS, 0, 0);
    PostToMainView(UM_TRAININGPHASE, PHASE_EVALUATING, 0);
    EnterPhase("Evolvia.dll (Training Thread: Crossover Process)");
    PerformCrossover();
    EnterPhase(kPhaseGeneration);
    ++Generations;
    run.passLimit = GetMaxPasses();
    // A stop may have been requested during the crossover; the view is then not sent back to the
    // training phase.
    if (ContinueTraining) PostToMainView(UM_TRAININGPHASE, PHASE_TRAINING, 0);
    {
        CEngineLock lock(*this);
        LastGenerationTime = CTime::GetCurrentTime();
    }
    // The exchange works as a lock that is tried but not waited for: if a refresh is already
    // running, this one is skipped. Only the caller that found FALSE resets the flag. Without data
    // the flag is not touched.
    if (HasDataEntries() && !ResultsRefreshBusy.exchange(TRUE)) {
        CalculateAverageOutputs();
        ResultsRefreshBusy = FALSE;
    }
    CalculateConfidenceLevel();
    AdaptCrossoverPercent();
    PostToMainView(UM_GENERATIONDONE, GetMessageID(), Generations.load());
    run.cutOut = CutOutError();
    SetFitnessStale();
    if (Generations.load() > 5) CheckEarlyStop();
    // Counts the generations of this run, not the total in Generations. With a limit of 2, the
    // second one clears ContinueTraining and the loop in RunTraining ends after the current pass
    // returns.
    if (const int limit = EvolviaGenerationLimit(); limit > 0 && ++run.generations >= limit)
        ContinueTraining = FALSE;
    EnterPhase(kPhaseGeneral);
}

// Moves the run to the next solution, through the generation step after the last one. False means
// that the next network could not be had; the run then holds no network and must end.
bool CNNStockPredictorImp::SwitchSolution(TTrainingRun& run)
{
    run.passes = 0;
    const int finished = CurrentTrainingSolution.load();
    Queue(UM_SOLUTIONFINISHED, GetMessageID(), finished);
    // After the last solution the index equals Population for a moment, until FinishGeneration
    // sets it to 0.
    CurrentTrainingSolution = finished + 1;
    if (CurrentTrainingSolution.load() >= Population.load())
        FinishGeneration(run);
    else
        Queue(UM_GENERATIONPROGRESS, static_cast<WPARAM>(CurrentTrainingSolution.load()), 0);

    const int current = CurrentTrainingSolution.load();
    run.net.ReleaseAll();
    if (!GetSolutionsInterface(current, &run.net, FALSE)) {
        ShowMessageBoxAsync(ProgramManager, LoadEvolviaString(IDS_EVOLVIA_NO_NETS_INTERFACE), 0, 0,
                            kMessageTask);
        WasEarlyStop = TRUE;
        return false;
    }
    if (TargetCPUUsagePercent.load() < 1.0) ScaleThrottleToNewNet(run);
    EnterPhase(kPhasePreProcessing);
    if (run.lastDate > 0 && ContinueTraining) run.Net()->put_LastTrainedDate(&run.lastDate);
    EnterPhase(kPhaseEvaluation);
    EvaluateSolutionNow(current, 0, TRUE);
    EnterPhase(kPhaseDisplay);
    ReportDataSetState();
    Queue(UM_SHOWSOLUTION, static_cast<WPARAM>(current), 1);
    Queue(UM_SOLUTIONLOADED, GetMessageID(), current);
    EnterPhase(kPhaseGeneral);
    return true;
}

// Trains the current network once, then reports, and switches when the solution is finished. False
// ends the loop in RunTraining.
bool CNNStockPredictorImp::TrainOnePass(TTrainingRun& run)
{
    EnterPhase(kPhaseTrainingNet);
    HRESULT hr;
    {
        // Held for the training call alone, so that other users of the lock get their turn between
        // passes.
        CEngineLock lock(*this);
        hr = run.Net()->Train();
    }
    if (hr != S_OK) {
        // The training rotation reads the early stop; the failure keeps its own record.
        WasEarlyStop = TRUE;
        // Any result but S_OK counts as a failure. S_FALSE is not an error code, so E_FAIL is
        // recorded in its place.
        TrainingFailure = FAILED(hr) ? hr : E_FAIL;
        std::fprintf(stderr, "Evolvia.dll (Training Thread): training solution %d failed (0x%08X)\n",
                     CurrentTrainingSolution.load(), static_cast<unsigned>(hr));
        return false;
    }
    // The count of this pass is kept, as the test for a new low below must compare with the same
    // number.
    const int passCount = ++TrainCount;
    ++run.passes;
    if (TargetCPUUsagePercent.load() < 1.0 && ContinueTraining) Throttle(run);
    EnterPhase(kPhaseGeneral);
    if (ContinueTraining) {
        ISynaptor* net = run.Net();
        net->AddRef();
        if (ReportTrainingResult(net)) run.lastNewLow = passCount;
        const CBaseProgMgr* pm = ProgramManager;
        // With an update rate of 10, passes 10, 20 and 30 refresh the display. The test for a rate
        // above zero must come before the remainder, which would otherwise divide by zero.
        if (ContinueTraining && !OptimizedTraining && pm && !pm->m_bNoUpdates && pm->m_nUpdateRate > 0 &&
            passCount % pm->m_nUpdateRate == 0) {
            net->ComputeEvalError(0);
            Queue(UM_SHOWSOLUTION, static_cast<WPARAM>(CurrentTrainingSolution.load()), 0);
            Queue(UM_SOLUTIONPROGRESS, GetMessageID(), 0);
        }
    }
    float testError = 0.0f;
    run.Net()->get_TestError(&testError);
    // A low under the cut-out finishes the solution only in the pass that reached it.
    const bool finished =
        run.passes >= run.passLimit || (testError < run.cutOut && run.lastNewLow == passCount);
    // When a stop was requested no switch is made, so the index still names this solution for the
    // next run. After a switch, the network used below is the next solution's.
    if (ContinueTraining && finished && !SwitchSolution(run)) return false;

    int passes = 0;
    run.Net()->get_TrainCount(&passes);
    run.passes = passes;
    if (passes >= run.passLimit) {
        // Trained to the limit in an earlier generation: it starts again from new weights.
        run.Net()->RandomizeWeights(0);
        // Both counts go back together: with the old count left in the network, the next pass
        // would read it again and discard the new weights.
        run.Net()->put_TrainCount(0);
        run.passes = 0;
    }
    return true;
}

// Ends a run on the training thread. With started FALSE no pass was made, and the times, the
// refresh and the status are left out.
void CNNStockPredictorImp::EndTraining(bool started)
{
    const CTime now = CTime::GetCurrentTime();
    {
        CEngineLock lock(*this);
        if (started) {
            LastGenerationTime = now;
            std::lock_guard guard(LimiterLock);
            // StartTraining makes LimiterB anew, so its used time covers this run alone and can be
            // added to the total.
            ElapsedTime = ElapsedTime + CTimeSpan(LimiterB.GetUsedTime());
        }
        StartedTrainingTime = now;
    }
    // The solution the run stopped on is evaluated first: its evaluation figures rank it, and a
    // save keeps them.
    if (ProgramManager) EvaluateSolution(CurrentTrainingSolution.load(), 0);
    // Stopped within a generation, the solutions trained since its refresh are saved as they now
    // stand: the forecast posted below is made from them, as an opened copy of the file makes it.
    // The refresh runs before the event, so that a save after a waiting stop sees its ranks.
    if (started && TrainCount.load() != TrainCountOfResults.load() && HasDataEntries() &&
        !ResultsRefreshBusy.exchange(TRUE)) {
        // Reached only when passes were made since the last results and no other refresh holds the
        // flag.
        SetFitnessStale();
        CalculateAverageOutputs(false);
        ResultsRefreshBusy = FALSE;
    }
    TrainingEvent.SetEvent();
    // Cleared after the refresh, so that until then a new StartTraining stops at its IsTraining
    // test and cannot overlap this work.
    IsTraining = FALSE;
    PostToMainView(UM_PREDSYSTRAINING, GetMessageID(), 0);
    if (started) PostStatus(TRUE);
}

void CNNStockPredictorImp::RunTraining()
{
    TTrainingRun run;
    if (!PrepareTraining(run)) {
        run.net.ReleaseAll();
        ShowMessageBoxAsync(ProgramManager, LoadEvolviaString(IDS_EVOLVIA_NO_NETS_INTERFACE), 0, 0,
                            kMessageTask);
        WasEarlyStop = TRUE;
        EndTraining(false);
        return;
    }
    // The stop flag is looked at between passes, so a stop takes effect when the pass in progress
    // is over.
    while (ContinueTraining && TrainOnePass(run)) {
    }
    EnterPhase(kPhaseCleanUp);
    run.net.ReleaseAll();
    EndTraining(true);
}
