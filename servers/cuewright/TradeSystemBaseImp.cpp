/*
 * Holds what both kinds of trade system share: the population of rule signals, the training run,
 * the price data and the archive section. The training thread, two workers and the thread of the
 * engine's window work on the same state. A load first closes a gate at which training pauses,
 * then replaces the arrays under m_DataLock and queues a result code, which a worker handles. The
 * training, loading and pending flags decide what may start. Threads must be joined before the
 * signals and data they use are released.
 */
#include "servers/cuewright/TradeSystemBaseImp.h"

#include <algorithm>
#include <cmath>

#include "foundation/files/FileHeader.h"
#include "foundation/market/SymbolRules.h"
#include "foundation/programs/BaseProgMgr.h"
#include "foundation/programs/TestGenerationLimit.h"
#include "foundation/system/ExceptionExt.h"
#include "foundation/system/MessageBoxAsync.h"
#include "foundation/system/ServerCreation.h"
#include "foundation/system/ThreadPool.h"
#include "foundation/time/TimeEx.h"
#include "foundation/trading/TTransactionsGroup.h"
#include "interfaces/IData.h"
#include "interfaces/IIngestor.h"
#include "interfaces/ITradeSignalGN.h"
#include "interfaces/ITradeSignalMA.h"
#include "platform/core/Archive.h"
#include "platform/core/ArchiveException.h"
#include "platform/core/Bstr.h"
#include "platform/core/Clock.h"
#include "platform/core/Exception.h"
#include "platform/core/File.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/Messages.h"
#include "platform/core/WinMessages.h"

namespace {

constexpr char kMessageTask[] = "Cuewright.dll (Display Error Message)";
constexpr char kLoadTask[] = "Cuewright.dll (Trade System Base Load Data File)";
constexpr char kDataLoadedTask[] = "Cuewright.dll (Trade System Data Loaded)";
constexpr int kDefaultRequestedEntries = 850;

// Engine ids: a process-unique counter below 2^32, so that the low 32 bits name the engine.
ULONGLONG NextEngineId()
{
    static std::atomic<ULONGLONG> next{1};
    return next.fetch_add(1) & 0xFFFFFFFFull;
}

// Owner ids of profit requests: unique while requests run side by side.
LONGLONG NextOwnerId()
{
    static std::atomic<LONGLONG> next{0x3FFFFFFFFFFFFFFFLL};
    // fetch_sub returns the value before the subtraction, so the further - 1 gives the value now
    // stored.
    return next.fetch_sub(1) - 1;
}

// Waits on an event in steps while keepWaiting holds, at most `steps` further steps after the
// first; TRUE when the event was set.
template <class Keep> BOOL WaitInSteps(HANDLE event, DWORD stepMs, int steps, Keep keepWaiting)
{
    // There are steps + 1 waits in all, which is why StopTraining passes its count less one.
    // keepWaiting is asked only after a wait that did not find the event set.
    for (int i = 0; i <= steps; ++i) {
        if (WaitForSingleObject(event, stepMs) == WAIT_OBJECT_0) return TRUE;
        if (!keepWaiting()) return FALSE;
    }
    return FALSE;
}

} // namespace

TTradeSystemWaitLimits& TradeSystemWaitLimits()
{
    // Built once, on the first call from whichever thread; a change made through the returned
    // reference then applies to all engines of the process.
    static TTradeSystemWaitLimits limits = [] {
        TTradeSystemWaitLimits initial;
        initial.GenerationLimit = TestGenerationLimitFromEnvironment();
        return initial;
    }();
    return limits;
}

void ResetTradeSysData(TTradeSysData<float>& data)
{
    data.NoData = TRUE;
    data.BarCount = 0;
    data.BarsInUse = 0;
    // The price arrays were taken from the data server and are only let go here; AvgVolumes is the
    // one array deleted.
    data.ClosePrices = data.OpenPrices = data.HighPrices = data.LowPrices = data.Volumes = nullptr;
    data.BarTimes = nullptr;
    SafeDeleteArray(data.AvgVolumes);
}

int LoadTradeSysData(TTradeSysData<float>& data, const CString& path, const CString& symbol, int count,
                     int securityType, CBaseProgMgr* programManager, BOOL movingAverage)
{
    data.BarMinutes = 0;
    data.Intraday = 0;
    CCOMContainer& engines = data.Engines;
    // The two servers are made on first use and stay in the container, so later loads use them
    // again.
    if (!engines.m_pData)
        CreateServerInstance(CLSID_Data, IID_IData, reinterpret_cast<void**>(&engines.m_pData),
                             "Ingestor.dll", "\"Ingestor\"", &data.Com);
    if (!engines.m_pIngestor)
        CreateServerInstance(CLSID_Ingestor, IID_IIngestor, reinterpret_cast<void**>(&engines.m_pIngestor),
                             "Ingestor.dll", "", &data.Com);
    if (!engines.m_pData || !engines.m_pIngestor) return kLoadNoServer;

    IData* d = engines.m_pData;
    CComBSTR file(path), sym(symbol);
    const HRESULT init = d->Initialize(DATA_TYPE_FLOAT, count, 0, FALSE, file, file, sym);
    d->put_SecurityType(securityType);
    d->put_UseAdjClose(programManager ? programManager->m_bUseAdjClose : TRUE);
    HRESULT got = E_FAIL;
    if (SUCCEEDED(init))
        got = engines.m_pIngestor->GetFinancialData(DATA_TYPE_FLOAT, &engines, nullptr, nullptr, -1);

    try {
        void* v = nullptr;
        d->get_OpenPtr(&v);
        data.OpenPrices = static_cast<float*>(v);
        d->get_HighPtr(&v);
        data.HighPrices = static_cast<float*>(v);
        d->get_LowPtr(&v);
        data.LowPrices = static_cast<float*>(v);
        d->get_ClosePtr(&v);
        data.ClosePrices = static_cast<float*>(v);
        d->get_VolumePtr(&v);
        data.Volumes = static_cast<float*>(v);
        LONGLONG* dates = nullptr;
        LONGLONG* times = nullptr;
        d->get_DatesPtr(&dates);
        d->get_TimePtr(&times);
        data.BarTimes = times ? times : dates;
        d->get_Entries(&data.BarCount);
    } catch (...) {
        ResetTradeSysData(data);
        return kLoadFailed;
    }
    if (data.Volumes) data.PrepareAverages();
    d->get_IsIntradayData(&data.Intraday);
    d->get_IntervalPeriod(&data.BarMinutes);
    if (FAILED(init) || FAILED(got)) return kLoadFailed;
    // Both engines: usable only with closes and the minimum of bars.
    (void)movingAverage;
    // Too few bars is still a finished load: only NoData marks it, so the caller has to test the
    // closes and the count itself, as LoadDataFile does.
    data.NoData = !data.ClosePrices || data.BarCount < data.MinBars;
    return kLoadDone;
}

void PutSignal(CCOMContainer& container, ITradeSignalBase* signal)
{
    container.ReleaseTradeSignalBase();
    // The kind's slots are looked up again from the base slot: one left from the former signal
    // would stand for it.
    container.ReleaseTradeSignalGN();
    container.ReleaseTradeSignalMA();
    if (!signal) return;
    // The container gets a reference of its own, which its next release of the slot gives back.
    signal->AddRef();
    container.m_pTradeSignalBase = signal;
}

// ---- construction -----------------------------------------------------------------------------------

CTradeSystemBaseImp::CTradeSystemBaseImp(int type, int populationSize)
    : m_strName(type == 1 ? "GN Trade System" : "MA Trade System"), m_nTradeSystemType(type),
      m_nID(NextEngineId()), m_nPopulationSize(populationSize), m_nThrottleInterval(type == 1 ? 25 : 10)
{
    for (TSorter<double>& sorter : m_RankSorters)
        sorter.SetSize(m_nPopulationSize);
    m_MutationParams.m_Low = -0.9;
    m_MutationParams.m_High = 0.9;
    m_MutationParams.m_Rate = 0.015;
    m_MutationParams.m_pGenerator = &m_MutationRandom;
    // Each engine's own: named after the system's kind, the process would hand every engine of
    // that kind one pair, and one engine's end of a run or pause would be every other's.
    m_hTrainingThreadEvent = CreateEvent(nullptr, TRUE, TRUE, nullptr);
    // Manual reset and set from the start, like the event above: there is no run to wait for yet,
    // and the pause gate is open.
    m_hTrainingLockEvent = CreateEvent(nullptr, TRUE, TRUE, nullptr);
    const HRESULT hr = CreateSignal(m_pBestSignal);
    // A 1 from the handler is taken as leave for one more attempt.
    if (hr != S_OK && HandleCreateInstanceError(hr, "Cuewright.dll", &m_CoInit, 1, "\"Trade System\"") == 1)
        CreateSignal(m_pBestSignal);
    CreateSignal(m_pSpareSignal);
}

CTradeSystemBaseImp::~CTradeSystemBaseImp()
{
    // Set first, so that StartWorker and SetParentWnd refuse from now on. The window, the training
    // thread and the workers end before the population and the containers they use are released.
    m_bDestroying = 1;
    DestroyEngineWindow();
    StopTraining(1);
    JoinTrainingThread();
    JoinWorkers();
    CloseHandle(m_hTrainingThreadEvent);
    CloseHandle(m_hTrainingLockEvent);
    m_Population.clear();
    m_PopulationScratch.clear();
    for (CCOMContainer& c : m_Containers)
        c.ReleaseAll();
}

// Ends the threads and lets the signals and data go ahead of the destructor. Once the base
// destructor runs, a derived engine's part is gone, so threads that call its virtual methods have
// to end before that.
void CTradeSystemBaseImp::ShutDownEngine()
{
    m_bDestroying = 1;
    // The window goes first: its last messages still find this engine whole.
    DestroyEngineWindow();
    StopTraining(1);
    JoinTrainingThread();
    JoinWorkers();
    // The signals drop their pointers into the price arrays while m_pData is still there.
    ClearDataPointers();
    m_Population.clear();
    m_PopulationScratch.clear();
    m_pBestSignal = nullptr;
    m_pSpareSignal = nullptr;
    m_pData = nullptr;
}

void CTradeSystemBaseImp::SetRankWeights(const double (&weights)[kRankWeightCount])
{
    std::copy(std::begin(weights), std::end(weights), m_Params.RankWeights);
    m_Params.NormalizeWeights();
}

HRESULT CTradeSystemBaseImp::CreateSignal(ComPtr<ITradeSignalBase>& slot) const
{
    const CLSID& clsid = m_nTradeSystemType == 1 ? CLSID_TradeSignalGN : CLSID_TradeSignalMA;
    // Emptied before the call, which writes straight over the stored pointer; a signal still held
    // there would lose its release.
    slot = nullptr;
    return CoCreateInstance(clsid, nullptr, 0x17, IID_ITradeSignalBase, reinterpret_cast<void**>(&slot));
}

// ---- state ------------------------------------------------------------------------------------------

CTimeSpan* CTradeSystemBaseImp::GetTotalTrainTime()
{
    // m_ElapsedTime covers the finished runs. During a run the limiter's time is added for display
    // only, as FinishTraining adds it for good: 600 seconds before and 45 in this run give 645.
    // The next call overwrites the span returned.
    m_TotalTrainTime = m_ElapsedTime;
    if (m_nTrainingState.load() && m_CpuLimiter.IsStarted())
        m_TotalTrainTime = CTimeSpan(m_ElapsedTime.GetTotalSeconds() + m_CpuLimiter.GetUsedTime());
    return &m_TotalTrainTime;
}

void CTradeSystemBaseImp::SetTargetCPUUsage(double target)
{
    m_dTargetCPUUsage = target;
    if (m_nTrainingState.load() && m_CpuLimiter.IsStarted()) m_CpuLimiter.SetTargetUsage(target);
}

void CTradeSystemBaseImp::RefreshResults(int notify)
{
    // The best signal's lists are computed on other threads under the same lock.
    CSingleLock lock(&m_DataLock, TRUE);
    TTransactionsGroup* list = nullptr;
    if (m_pBestSignal) m_pBestSignal->get_Transactions(0, &list);
    // The negated test also catches the -1 of a level not yet computed. Such an engine shows empty
    // lists instead of figures from an earlier state.
    if (m_nGenerations == 0 && !(m_dConfidenceLevel > 0)) {
        if (list) list->ResetAll();
        m_BestPnL.Reset(1);
    }
    if (list) {
        m_Results.Transactions = *list;
        m_Results.ProfitAndLoss = list->ProfitAndLoss ? *list->ProfitAndLoss : m_BestPnL;
    } else {
        m_Results.ProfitAndLoss = m_BestPnL;
    }
    m_Results.LinkGroup();
    m_Results.Name = m_Params.Symbol;
    m_Results.Description = m_Params.DataFileLoc;
    // Shown as a whole percentage, cut down: 0.876 gives 87. A negative level gives -1.
    m_Results.HoldingLimit = m_dConfidenceLevel >= 0 ? static_cast<int>(100 * m_dConfidenceLevel) : -1;
    m_Results.ResultsIndex = m_nTradeSystemType;
    m_Results.Engines.ReleaseTradeSignalBase();
    if (m_pBestSignal) {
        // The container's slot is a plain pointer, so its reference is counted by hand; the
        // release above gives it back at the next refresh.
        m_pBestSignal->AddRef();
        m_Results.Engines.m_pTradeSignalBase = m_pBestSignal.Get();
    }
    m_Results.LastSignalTime = CTime::GetCurrentTime();
    CopySignalSettings();
    m_Results.ResultsStamp = *GetTotalTrainTime();
    if (notify == 1) PostResultsCopy();
}

void CTradeSystemBaseImp::PostResultsCopy()
{
    // The record changes with the next update: the receiver gets a copy of its own, made here
    // under the engine's lock.
    CSingleLock lock(&m_DataLock, TRUE);
    const WPARAM id = static_cast<WPARAM>(m_nID & 0xFFFFFFFFull);
    if (m_pProgramManager) {
        m_pProgramManager->PostRecordToMainView(UM_TRADESYSRESULTS, id, m_Results);
        return;
    }
    if (const HWND parent = m_hParentWnd.load())
        QxPostMessageWithPayload(parent, UM_TRADESYSRESULTS, id,
                                 TBroadcastRecordOf<TTradeSysResults>(m_Results).MakeCopy());
}

void CTradeSystemBaseImp::ClearDataPointers()
{
    for (ComPtr<ITradeSignalBase>& member : m_Population)
        if (member) member->NULLDataPointers();
    if (m_pBestSignal) m_pBestSignal->NULLDataPointers();
    if (m_pSpareSignal) m_pSpareSignal->NULLDataPointers();
}

double CTradeSystemBaseImp::GetConfidenceLevel()
{
    CSingleLock lock(&m_DataLock, TRUE);
    // Minus 1 marks a level still to be computed. ResetBase and the reading of an archive put it
    // back, so the work is done when the level is next asked for.
    if (m_dConfidenceLevel == -1.0) CalcConfidenceLevel(nullptr);
    return m_dConfidenceLevel;
}

BOOL CTradeSystemBaseImp::HasUsableData() const
{
    return m_pData && m_pData->ClosePrices && m_pData->BarCount >= m_pData->MinBars;
}

BOOL CTradeSystemBaseImp::CanTrain(int ignoreLoading) const
{
    if (!m_pData || !m_pData->ClosePrices) return FALSE;
    if (m_pData->BarCount < m_pData->MinBars || m_nTrainingState.load()) return FALSE;
    // Loading stands in the way only while the worker that follows a load is busy, and not at all
    // when the caller asks to ignore it.
    return ignoreLoading || !(m_bLoadingData.load() && m_bDataLoadedWorkerBusy.load());
}

void CTradeSystemBaseImp::SetTradeSystemParams(const TTradeSysParams& params)
{
    // Compared before the assignment, which would hide the change.
    const BOOL changed = params.TrainingEntries != m_Params.TrainingEntries;
    m_Params = params;
    if (changed) {
        SetEntries(m_Params.TrainingEntries, 0);
        // Loaded again with the new count, on the window's thread; at once without a window.
        const HWND wnd = GetEngineWnd();
        if (!wnd || !::PostMessage(wnd, UM_TRADESYSRELOADDATA, 0, 0)) LoadDataFile(CString());
    } else {
        ClearGoodSignalHistory();
    }
}

void CTradeSystemBaseImp::SetEntriesBase(int count)
{
    m_Params.TrainingEntries = count;
    if (m_pData) m_pData->BarsInUse = count;
    m_BestProfitParams.OverrideBarCount = m_TopProfitParams.OverrideBarCount = 0;
}

void CTradeSystemBaseImp::EnsurePopulation()
{
    const CEngineRandomScope random(&m_EngineRandom);
    if (m_Population.empty() && m_nPopulationSize > 0) CreatePopulation(m_nPopulationSize);
}

void CTradeSystemBaseImp::Clear()
{
    // Nothing is cleared during training, since the training thread reads these arrays.
    if (m_nTrainingState.load() || !m_pData) return;
    ResetTradeSysData(*m_pData);
}

void CTradeSystemBaseImp::ResetBase()
{
    const CEngineRandomScope random(&m_EngineRandom);
    if (m_pBestSignal) m_pBestSignal->Reset();
    if (m_pSpareSignal) m_pSpareSignal->Reset();
    m_BestPnL.Reset(1);
    m_dAcceptThreshold = 0.5;
    m_dConfidenceLevel = -1.0;
    m_nGenerations = 0;
    m_ElapsedTime = m_TotalTrainTime = CTimeSpan(0);
    m_nLastImprovement = 0;
    // Back at 0, so that the next load counts its last bar as new data again.
    m_LastDataTime = CTime(0);
    m_Results.ResultsStamp = CTimeSpan(0);
    m_Results.LastSignalTime = CTime(0);
    EnsurePopulation();
    for (ComPtr<ITradeSignalBase>& member : m_Population)
        if (member) member->Reset();
    ClearGoodSignalHistory();
}

// ---- the training-run protocol ----------------------------------------------------------------------

int CTradeSystemBaseImp::CheckTrainingStart()
{
    // Each refusal has a code of its own, and nothing is changed until the data are known to
    // suffice. A load under way or pending also refuses, because it would replace the arrays under
    // the run.
    if (m_nTrainingState.load()) return kStartActive;
    if (m_bLoadingData.load()) return kStartLoading;
    if (m_bLoadPending.load()) return kStartLoadPending;
    if (!m_pData || !m_pData->ClosePrices) return kStartNoClose;
    if (m_pData->BarCount < m_pData->MinBars) return kStartTooFew;
    // The entries need the start bars as history in front of them. With 1000 bars, 950 entries and
    // 100 start bars the sum is -50, so the entries are cut to 900.
    if (m_pData->BarCount - m_Params.TrainingEntries - GetMinStartBars(0) < 0)
        SetEntries(m_pData->BarCount - GetMinStartBars(0), 0);
    EnsurePopulation();
    if (m_Population.empty() || !m_Population.front()) {
        ShowMessageBoxAsync(m_pProgramManager,
                            "Failed to create Cuewright\nPlease contact Quarvex Technologies\nfor Support", 0,
                            0, kMessageTask);
        return kStartNoPopulation;
    }
    SetupDataRanges();
    m_nTrainingState = 1;
    m_bKeepTraining = 1;
    m_bWasEarlyStop = 0;
    m_StartedTrainingTime = CTime::GetCurrentTime();
    if (m_Results.LastSignalTime.GetTime() == 0) m_Results.LastSignalTime = m_StartedTrainingTime;
    // StopTraining waits on this event, which stays unset until FinishTraining sets it.
    ResetEvent(m_hTrainingThreadEvent);
    BroadcastToWindows(UM_TRADESYSTRAININGSTARTED, 0, 0);
    return kStartOk;
}

void CTradeSystemBaseImp::FinishTraining()
{
    // Done while the state still says training, so the total sent out includes this run's time.
    RefreshResults(1);
    if (m_CpuLimiter.IsStarted())
        m_ElapsedTime = CTimeSpan(m_ElapsedTime.GetTotalSeconds() + m_CpuLimiter.GetUsedTime());
    // The state drops after the run's time has gone into m_ElapsedTime and before the total is
    // asked for again. Still set, it would count the 45 seconds of a run twice.
    m_nTrainingState = 0;
    m_bPauseRequested = 0;
    m_Results.LastSignalTime = CTime::GetCurrentTime();
    m_Results.ResultsStamp = *GetTotalTrainTime();
    m_StartedTrainingTime = CTime::GetCurrentTime();
    // What a waiting StopTraining reads has been written by now. The thread itself still has a
    // sleep and a message ahead, so its end is awaited separately by JoinTrainingThread.
    SetEvent(m_hTrainingThreadEvent);
    if (!m_bWasEarlyStop.load() && !m_bDestroying.load()) Sleep(TradeSystemWaitLimits().FinishSleepMs);
    PostToParent(UM_TRADESYSTRAINING, static_cast<WPARAM>(m_nID & 0xFFFFFFFFull), 0);
}

void CTradeSystemBaseImp::StopTraining(int wait)
{
    m_bKeepTraining = 0;
    // A paused thread goes on at once to see the stop.
    ReleaseTrainingPause();
    // Only 1 waits, and only for a limited time. The return is therefore no proof that training
    // has ended; m_nTrainingState tells that, as SerializeBaseSection checks.
    if (wait != 1 || !m_nTrainingState.load()) return;
    const TTradeSystemWaitLimits& limits = TradeSystemWaitLimits();
    WaitInSteps(m_hTrainingThreadEvent, limits.StopStepMs, limits.StopSteps - 1, [] { return true; });
}

void CTradeSystemBaseImp::JoinTrainingThread()
{
    // A thread that joins itself gets an error instead of a wait, so a call from the training
    // thread is passed over.
    if (m_TrainingThread.joinable() && m_TrainingThread.get_id() != std::this_thread::get_id())
        m_TrainingThread.join();
}

void CTradeSystemBaseImp::CheckEarlyStop()
{
    if (!m_pProgramManager) return;
    m_bWasEarlyStop = 0;
    // A confidence equal to the goal is enough. The early-stop flag also makes FinishTraining
    // leave out its sleep.
    if (m_pProgramManager->m_bSigConfLevelGoalActive == 1 &&
        m_pProgramManager->m_dSigConfLevelGoal <= m_dConfidenceLevel) {
        m_bKeepTraining = 0;
        m_bWasEarlyStop = 1;
    }
}

BOOL CTradeSystemBaseImp::RequestTrainingPause()
{
    // TRUE means that no run is active or that the thread stands at its pause point; FALSE means
    // that it did not get there in time.
    if (!m_nTrainingState.load()) return TRUE;
    if (!m_hTrainingLockEvent) return FALSE;
    {
        // The gate is closed even when the thread shows a pause: it may have been woken by the
        // last release and be on its way out. Under this lock it is not between its wake and its
        // resumption, and it looks at the gate again before it goes on, so a pause seen here holds.
        std::lock_guard guard(m_PauseLock);
        m_bPauseRequested = 1;
        ResetEvent(m_hTrainingLockEvent);
        if (m_bPaused.load()) return TRUE;
    }
    const TTradeSystemWaitLimits& limits = TradeSystemWaitLimits();
    // Polled in short slices so that a granted pause is seen at once.
    const DWORD slice = std::max<DWORD>(1, std::min<DWORD>(limits.PauseStepMs, 10));
    // The whole wait lasts PauseSteps + 1 steps, whatever the slice: 9 steps of 100 ms make one
    // second.
    const ULONGLONG deadline =
        GetTickCount64() + static_cast<ULONGLONG>(limits.PauseStepMs) * (limits.PauseSteps + 1);
    // An opened gate ends the wait as well: after a release, such as the one in StopTraining, the
    // thread would not stay paused.
    while (m_nTrainingState.load() && !m_bPaused.load() && IsGateClosed() && GetTickCount64() < deadline)
        Sleep(slice);
    return !m_nTrainingState.load() || m_bPaused.load();
}

void CTradeSystemBaseImp::ReleaseTrainingPause()
{
    if (m_bPauseRequested.load() || IsGateClosed()) SetEvent(m_hTrainingLockEvent);
}

BOOL CTradeSystemBaseImp::WaitForTrainingLock()
{
    // This is the training thread's pause point. TRUE lets the caller go on; FALSE means that the
    // run has already been finished here and the caller must leave it.
    m_bPaused = 1;
    const TTradeSystemWaitLimits& limits = TradeSystemWaitLimits();
    // Goes on only if the gate is still open under the pause lock; closed again by a new request,
    // the pause holds for that request, with a whole wait of its own.
    const auto resumes = [this] {
        std::lock_guard guard(m_PauseLock);
        if (IsGateClosed()) return false;
        m_bPaused = 0;
        m_bPauseRequested = 0;
        return true;
    };
    const int steps = m_bLoadPending.load() ? limits.LockStepsPending : limits.LockSteps;
    for (int i = 0; i <= steps; ++i) {
        const DWORD step = m_bLoadPending.load() ? limits.LockStepPendingMs : limits.LockStepMs;
        if (WaitForSingleObject(m_hTrainingLockEvent, step) == WAIT_OBJECT_0) {
            if (resumes()) return TRUE;
            // The loop's own increment makes this 0, which gives the new request the full number
            // of waits.
            i = -1;
            continue;
        }
        // The exchange hands the pending load to this pass alone. It runs on the paused training
        // thread itself, and m_bPaused keeps LoadDataFile from asking for a pause that this thread
        // could not grant.
        if (m_bLoadPending.exchange(0)) {
            LoadDataFile(CString());
            // Without closes there is nothing to train on, so the run ends here.
            if (!m_pData || !m_pData->ClosePrices) {
                m_bKeepTraining = 0;
                m_bPaused = 0;
                FinishTraining();
                return FALSE;
            }
        }
    }
    // Timed out: go on only once no load is under way and none holds the data.
    while (m_bLoadingData.load() && !m_bDestroying.load())
        Sleep(limits.LoaderStepMs);
    {
        CSingleLock lock(&m_DataLock, TRUE);
    }
    // The gate and both flags change together under the pause lock, so a request made at this
    // moment comes either before or after all three.
    std::lock_guard guard(m_PauseLock);
    SetEvent(m_hTrainingLockEvent);
    m_bPaused = 0;
    m_bPauseRequested = 0;
    return TRUE;
}

// ---- data loading -----------------------------------------------------------------------------------

BOOL CTradeSystemBaseImp::Initialize(const TTradeSysParams& params)
{
    const CEngineRandomScope random(&m_EngineRandom);
    const BOOL placeholder = params.DataFileLoc == "[DATALOC]";
    // Equal parameters are not enough, since the file may have been rewritten under the same name;
    // its status is compared as well. With the placeholder as location the file checks are left
    // out.
    if (params == m_Params && !placeholder) {
        CFileStatusExt current;
        CFileStatus status;
        if (!CFile::GetStatus(m_Params.DataFileLoc, status)) return FALSE;
        current.ReadFromFile(m_Params.DataFileLoc);
        if (current == m_DataFileStatus) return TRUE;
    }
    if (!placeholder) {
        CFileStatus status;
        if (!CFile::GetStatus(params.DataFileLoc, status)) return FALSE;
        m_DataFileStatus.ReadFromFile(params.DataFileLoc);
    }
    if (!m_nTrainingState.load())
        EnsurePopulation();
    else
        RequestTrainingPause();
    const BOOL entriesChanged = params.TrainingEntries != m_Params.TrainingEntries;
    m_Params = params;
    if (entriesChanged) SetEntries(m_Params.TrainingEntries, 0);
    return TRUE;
}

void CTradeSystemBaseImp::ParseSymbolFromPath()
{
    CString symbol;
    int interval = 0;
    // A name that cannot be parsed leaves the former symbol in place.
    if (ParseDataFileName(m_Params.DataFileLoc, nullptr, &symbol, &interval)) m_Params.Symbol = symbol;
}

void CTradeSystemBaseImp::ReportLoadCode(int code)
{
    m_nLastLoadCode = code;
    const HWND wnd = GetEngineWnd();
    if (wnd && !m_bDestroying.load()) {
        {
            // Queued before the message goes out: OnDataLoaded takes the code from this list, not
            // from the message, and returns when the list is empty.
            std::lock_guard guard(m_LoadCodesLock);
            m_LoadCodes.push_back(code);
        }
        // A load on the window's own thread has its result handed over before it returns; from
        // any other thread it is posted, since the window's thread may be waiting for the data.
        if (code == kLoadDone && ::GetWindowThreadProcessId(wnd, nullptr) == QxCurrentThreadId()) {
            ::SendMessage(wnd, UM_TRADESYSDATALOADED, static_cast<WPARAM>(code), 0);
            return;
        }
        if (::PostMessage(wnd, UM_TRADESYSDATALOADED, static_cast<WPARAM>(code), 0)) return;
        std::lock_guard guard(m_LoadCodesLock);
        // No message will fetch the codes now. A worker already running would still empty the list
        // in its loop, so it is cleared only without one.
        if (!m_bDataLoadedWorkerBusy.load()) m_LoadCodes.clear();
    }
    // Without an engine window the code is handled at once.
    m_bLoadingData = 0;
}

// Tells whether a load is needed: kLoadDone means go on and load. The other results have already
// been reported here, so the caller only returns them.
int CTradeSystemBaseImp::CheckDataFile(const CString& path, CFileStatus& status)
{
    if (!path.IsEmpty()) m_Params.DataFileLoc = path;
    m_bNewData = 0;
    if (!m_pData) {
        ParseSymbolFromPath();
        ReportLoadCode(kLoadNoServer);
        return kLoadNoServer;
    }
    if (!CFile::GetStatus(m_Params.DataFileLoc, status)) {
        ResetTradeSysData(*m_pData);
        ParseSymbolFromPath();
        ReportLoadCode(kLoadNoFile);
        return kLoadNoFile;
    }
    // File, entry count and file time must all match and the closes must still be there, so after
    // a Clear the same file is read again.
    if (m_Params.DataFileLoc == m_strLoadedDataFile && m_Params.TrainingEntries == m_nLoadedEntries &&
        status.m_mtime == m_LoadedFileTime && m_pData->ClosePrices) {
        ReportLoadCode(kLoadUnchanged);
        return kLoadUnchanged;
    }
    return kLoadDone;
}

int CTradeSystemBaseImp::LoadDataFile(const CString& path)
{
    const CEngineRandomScope random(&m_EngineRandom);
    CFileStatus status;
    {
        CSingleLock check(&m_DataLock, TRUE);
        if (!m_pData) {
            ReportLoadCode(kLoadFailed);
            return kLoadFailed;
        }
        const int code = CheckDataFile(path, status);
        if (code != kLoadDone) return code;
    }
    // The pause is asked for without the data lock: the training thread takes that lock in its
    // profit computations and could not reach its pause point while a loader held it.
    if ((!m_bPaused.load() && !RequestTrainingPause()) || m_bInGetBestSignal.load()) {
        // Without a pause in time, or while the best signal is being fetched, the load is put off.
        // The retry timer or the paused training thread carries it out later.
        m_bLoadPending = 1;
        SetEngineTimer(kLoadRetryTimer, TradeSystemWaitLimits().LoadRetryMs);
        return kLoadDeferred;
    }
    CSingleLock lock(&m_DataLock, TRUE);
    // Tested again because the data lock was free in between, and ShutDownEngine sets the pointer
    // to null.
    if (!m_pData) {
        ReportLoadCode(kLoadFailed);
        return kLoadFailed;
    }
    m_bLoadPending = 0;
    m_bLoadingData = 1;
    if (m_Params.Symbol.IsEmpty()) ParseSymbolFromPath();
    const int startBars = GetMinStartBars(1);
    // With a MinBars of 500 and 100 start bars the minimum is 400. A request for 300 entries is
    // then replaced by 850 and 950 bars are asked for, while 600 entries stay and ask for 700.
    const int minimum = m_pData->MinBars - startBars;
    const BOOL adjust = m_Params.TrainingEntries < minimum;
    const int requested = adjust ? kDefaultRequestedEntries : m_Params.TrainingEntries;
    // The signals must forget the old arrays before the reload replaces them.
    ClearDataPointers();
    ResetTradeSysData(*m_pData);
    const int result =
        LoadTradeSysData(*m_pData, m_Params.DataFileLoc, m_Params.Symbol, requested + startBars,
                         m_Params.SecurityType, m_pProgramManager, m_nTradeSystemType != 1);
    if (result != kLoadDone) {
        ReportLoadCode(result);
        return result;
    }
    // Kept for CheckDataFile's test of an unchanged file. The file time was read before the load,
    // so a file written meanwhile differs and is loaded again next time.
    m_strLoadedDataFile = m_Params.DataFileLoc;
    m_nLoadedEntries = m_Params.TrainingEntries;
    m_LoadedFileTime = status.m_mtime;

    TTradeSysData<float>& d = *m_pData;
    if (!d.ClosePrices || d.BarCount < d.MinBars || !d.BarTimes) {
        m_Params.DataFileLoc.Empty();
        int code = kLoadNoClose;
        CString text;
        if (d.ClosePrices && d.BarTimes) {
            code = kLoadTooFew;
            const int need = std::max(d.MinBars - d.BarCount, 0);
            // The advice counts one bar per trading day and turns five of them into seven calendar
            // days: 50 missing bars put the date 70 days after the last bar.
            const __time64_t last = d.BarCount > 0 ? d.BarTimes[d.BarCount - 1] : 0;
            // Bars that lie in the past can be downloaded now: the advice never names a day gone by.
            const CTime after(
                std::max<__time64_t>(last + static_cast<__time64_t>(need / 5.0 * 7.0) * 86400, QxNow()));
            text.Format(
                "Insufficient entries to create an accurate %s.\r\nMinimum %i total entries required. "
                "Counted only %i entries.\r\n%i more entries are required before training can start.\r\n"
                "Try downloading data after %s to acquire the minimum entries.\r\nReleasing data until "
                "minimum is reached to prevent inaccuracies.",
                static_cast<LPCSTR>(m_strName), d.MinBars, d.BarCount, need,
                static_cast<LPCSTR>(FormatDate(after, 0)));
            ShowMessageBoxAsync(m_pProgramManager, text, 1, MB_OK, kMessageTask);
        } else {
            if (!d.ClosePrices)
                text.Format("Error in data file\nClose values not found\n%s requires Close values to run",
                            static_cast<LPCSTR>(m_strName));
            else
                text.Format("The data file has no Dates\n%s requires Dates to run",
                            static_cast<LPCSTR>(m_strName));
            ShowMessageBoxAsync(m_pProgramManager, text, 0, MB_OK, kMessageTask);
        }
        ResetTradeSysData(d);
        ReportLoadCode(code);
        return code;
    }
    // A count that was too small takes what the file offers, up to 850. The next line then holds
    // any count to the bars behind the start bars: 700 bars with 100 start bars leave at most 600.
    if (adjust) SetEntries(std::min(d.BarCount - startBars, kDefaultRequestedEntries), 0);
    SetEntriesBase(std::min(m_Params.TrainingEntries, d.BarCount - startBars));
    const __time64_t last = d.BarTimes[d.BarCount - 1];
    // Only a later last bar makes the data new; more history in front of the same last bar does
    // not.
    if (last && last > m_LastDataTime.GetTime()) {
        m_bNewData = 1;
        m_LastDataTime = CTime(last);
    }
    SetupDataRanges();
    ReportLoadCode(kLoadDone);
    return kLoadDone;
}

// ---- population helpers -----------------------------------------------------------------------------

BOOL CTradeSystemBaseImp::CreatePopulationBase(int count)
{
    const CEngineRandomScope random(&m_EngineRandom);
    if (!m_Population.empty() && count == m_nPopulationSize) return TRUE;
    CSingleLock lock(&m_DataLock, TRUE);
    m_Population.clear();
    m_PopulationScratch.clear();
    if (m_nTradeSystemType != 0 && m_nTradeSystemType != 1) return FALSE;
    m_Population.resize(std::max(m_nPopulationSize, 0));
    m_PopulationScratch.resize(m_Population.size());
    for (ComPtr<ITradeSignalBase>& slot : m_Population) {
        HRESULT hr = CreateSignal(slot);
        if (hr != S_OK && HandleCreateInstanceError(hr, "Cuewright.dll", &m_CoInit, 0, "") == 1)
            hr = CreateSignal(slot);
        // A failure leaves the remaining slots null, which is why users of the population test
        // each member.
        if (hr != S_OK) return FALSE;
    }
    return TRUE;
}

void CTradeSystemBaseImp::InitializeSolutions(TTradeSysData<float>* data)
{
    const CEngineRandomScope random(&m_EngineRandom);
    if (!m_pBestSignal || !m_pSpareSignal) _com_issue_error(E_POINTER);
    m_pBestSignal->Initialize(data);
    m_pSpareSignal->Initialize(data);
    if (m_Population.empty() && m_nPopulationSize > 0) CreatePopulation(m_nPopulationSize);
    for (ComPtr<ITradeSignalBase>& member : m_Population) {
        // Left early, so that a shutdown need not wait for the whole population.
        if (m_bDestroying.load()) break;
        if (!member) continue;
        member->Initialize(data);
        // Only an untrained population gets random genes; once a generation has run, new data must
        // not wipe out what was learned.
        if (m_nGenerations < 1) member->Randomize();
    }
    if (m_pData) {
        AttachDataToRequest(m_BestProfitParams);
        AttachDataToRequest(m_TopProfitParams);
    }
    ClearGoodSignalHistory();
}

void CTradeSystemBaseImp::AttachDataToRequest(TComputeProfitParams& request) const
{
    if (!m_pData) return;
    const TTradeSysData<float>& d = *m_pData;
    // These are bare pointers into the loaded arrays. They hold until the next load, after which
    // the request must be attached again.
    request.Close = d.ClosePrices;
    request.Open = d.OpenPrices;
    request.High = d.HighPrices;
    request.Low = d.LowPrices;
    request.Volume = d.Volumes;
    request.Dates = d.BarTimes;
    request.OverrideBarCount = d.BarCount;
    // The ranges index the entries in use, the newest of the series.
    request.ReferenceBarCount = d.BarsInUse > 0 ? d.BarsInUse : d.BarCount;
    request.Relax = 0;
}

int CTradeSystemBaseImp::ComputeSignalProfit(CCOMContainer* container, TComputeProfitParams* request)
{
    if (!HasUsableData() || !container || !container->m_pTradeSignalBase || !request) return 0;
    CSingleLock lock(&m_DataLock, TRUE);
    const LONGLONG owner = NextOwnerId();
    // Type -1 computes the test, the validation and the whole range in turn, stops at the first
    // failure and is put back for the caller. The inner calls take the lock again, which its owner
    // may do.
    if (request->PnLType == -1) {
        int result = 0;
        for (const int type : {1, 2, 0}) {
            request->PnLType = type;
            result = ComputeSignalProfit(container, request);
            if (!result) break;
        }
        request->PnLType = -1;
        return result;
    }
    const TRange<int>* ranges[] = {&m_AllRange, &m_TestRange, &m_ValidationRange};
    if (request->PnLType < 0 || request->PnLType > 2) return 0;
    const TRange<int>& range = *ranges[request->PnLType];
    request->SetFirstBar(owner, range.m_Min);
    request->SetLastBar(owner, range.m_Max);
    // Type 0 also takes the range as start and length: 100 to 350 gives start 100 and length 250.
    if (m_nTradeSystemType == 0) {
        request->RangeStart = range.m_Min;
        request->RangeLength = range.m_Max - range.m_Min;
    }
    return container->m_pTradeSignalBase->ComputeProfit(request) == S_OK ? 1 : 0;
}

void CTradeSystemBaseImp::CollectMemberPnLs(int pnlType)
{
    // Starts from null, so a member that returns no record does not keep one of an earlier round.
    m_MemberPnLs.assign(m_Population.size(), nullptr);
    for (size_t i = 0; i < m_Population.size(); ++i) {
        if (!m_Population[i]) _com_issue_error(E_POINTER);
        m_Population[i]->get_ProfitAndLoss(pnlType, &m_MemberPnLs[i]);
    }
}

void CTradeSystemBaseImp::ReorderPopulation(TSorter<double>* table)
{
    if (m_PopulationScratch.size() != m_Population.size() || !table) return;
    const int n = std::min<int>(static_cast<int>(m_Population.size()), table->GetCount());
    // The members go through a second array, since moving them in place would overwrite some still
    // needed. A ranking of 2, 0, 1 turns A, B, C into C, A, B, and the table's indexes become 0,
    // 1, 2 to match.
    for (int i = 0; i < n; ++i) {
        m_PopulationScratch[i] = m_Population[(*table)[i].m_nIndex];
        (*table)[i].m_nIndex = i;
    }
    for (int i = 0; i < n; ++i)
        m_Population[i] = m_PopulationScratch[i];
}

int CTradeSystemBaseImp::GetNewcomerCount() const
{
    return static_cast<int>(m_nPopulationSize * m_dReserveFraction);
}

int CTradeSystemBaseImp::GetChildCount() const
{
    // With 100 members, 10 newcomers and fractions of 0.25 and 0.75, m is 90 and the children
    // number between 22 and 67. Then 30 good signals give 30 children and 5 give 22. The upper
    // limit wins if the two cross.
    const int m = m_nPopulationSize - GetNewcomerCount();
    return std::min(static_cast<int>(m_dMaxChildFraction * m),
                    std::max(m_nGoodSignals, static_cast<int>(m_dMinChildFraction * m)));
}

void CTradeSystemBaseImp::MakeUnique(int allowedDuplicates, CCOMContainer* child)
{
    const CEngineRandomScope random(&m_EngineRandom);
    if (!child || !child->m_pTradeSignalBase) _com_issue_error(E_POINTER);
    constexpr int kMaxIdleMutations = 100;
    // Mutates the child until no more than the allowed number of members equal it. With 1 allowed,
    // the first match brings the count to 0 and the second to -1, which ends the search and calls
    // for a mutation.
    while (true) {
        int count = allowedDuplicates;
        for (size_t i = 0; i < m_Population.size() && count >= 0; ++i) {
            if (!m_Population[i]) _com_issue_error(E_POINTER);
            INT same = 0;
            m_Population[i]->IsSame(child, &same);
            if (same == 1) --count;
        }
        if (count >= 0) return;
        const double rate = m_MutationParams.m_Rate;
        // The rate rises with the number of tries: at 3 tries a rate of 0.015 becomes 0.045.
        m_MutationParams.m_Rate = (rate > 0 ? rate : 0.015) * m_nUniqueTries;
        ++m_nUniqueTries;
        // A call that does not answer S_OK raises the rate by 0.01 and is repeated. The limit
        // keeps a child that cannot be changed from holding the loop forever.
        for (int idle = 0;
             idle < kMaxIdleMutations && child->m_pTradeSignalBase->Mutate(&m_MutationParams) != S_OK; ++idle)
            m_MutationParams.m_Rate += 0.01;
        // The rate belongs to the engine and goes into its archive, so the raised one must not
        // stay.
        m_MutationParams.m_Rate = rate;
        // Past 25 tries the child is accepted as it is, even if it still equals a member. The
        // counter is not reset here.
        if (m_nUniqueTries > 25) return;
    }
}

int CTradeSystemBaseImp::RandomIndex(int n, int exclude)
{
    // The only index there is happens to be excluded; drawing again would never end, so 0 is
    // returned.
    if (n < 2 && exclude >= 0 && exclude < n) return 0;
    while (true) {
        const int k = n > 0 ? static_cast<int>(m_Random.NextValue() % n) : 0;
        if (k != exclude) return k;
        if (n < 1) return 0;
    }
}

int CTradeSystemBaseImp::GetBestSignalAge(CCOMContainer* container)
{
    ITradeSignalBase* signal =
        container && container->m_pTradeSignalBase ? container->m_pTradeSignalBase : m_pBestSignal.Get();
    if (!signal) _com_issue_error(E_POINTER);
    // The age defaults to the generations since the last improvement, which stands if the signal
    // does not write a count of its own.
    INT age = m_nGenerations - m_nLastImprovement;
    signal->get_GenerationsSurvived(&age);
    return age;
}

void CTradeSystemBaseImp::ResetPassFlags()
{
    // Clears the flags and grows the array to the population size, but does not shrink it.
    m_PassFlags.assign(std::max<size_t>(m_PassFlags.size(), std::max(m_nPopulationSize, 0)), 0);
}

void ComputeStatisticsApart(TTransactionsGroup& list, TProfitAndLoss& stats)
{
    if (!list.ProfitAndLoss) return;
    // Works on a copy, so the new statistics go into stats and not into the record linked to the
    // list.
    stats = *list.ProfitAndLoss;
    list.ComputeStatistics(&stats);
}

bool RepeatsEvaluation(int success, int failed, double threshold)
{
    // At 0.5, the value that ResetBase gives the acceptance threshold, nothing is repeated; at 0.6
    // with neither a success nor a failure it is.
    return !success && !failed && threshold > 0.5;
}

void CTradeSystemBaseImp::CalcMinTradesPerYear(float least, int maturity)
{
    int age = 0;
    if (m_pBestSignal) age = GetBestSignalAge(nullptr);
    // The demand grows with the best signal's age, from half of least for a new signal to 2.5
    // times least once the age reaches maturity. Age 10 at maturity 40 gives the factor 1.
    const double f = maturity == 0 ? 0.5 : std::clamp(2.0 * age / maturity + 0.5, 0.5, 2.5);
    // The power caps the growth: with least 4 and an optimization ratio of 0 the value stays at 4,
    // even where the factor 2.5 would give 10.
    double value = std::min(least * f, std::pow(static_cast<double>(least), m_Params.OptimizationRatio + 1));
    if (m_pData && m_pData->Intraday && m_pData->BarMinutes > 0) {
        // Bars of 15 minutes give 26 a day, so the value is multiplied by 214.2 / 26, about 8.24.
        // Bars longer than 390 minutes give 0 in this integer division and are left unscaled.
        const int barsPerDay = 390 / m_pData->BarMinutes;
        if (barsPerDay > 0) value = value * 214.2 / barsPerDay;
    }
    m_fMinTradesPerYear = static_cast<float>(value);
    m_PassCriteria.MinTradesPerYear = m_fMinTradesPerYear;
}

void CTradeSystemBaseImp::EnsureGoodSignalHistory(int n)
{
    // The history only grows here, with 500 entries to spare, and growing it also empties it,
    // because assign writes -1 everywhere.
    if (!m_GoodSignalHistory.empty() && n <= static_cast<int>(m_GoodSignalHistory.size())) return;
    m_GoodSignalHistory.assign(std::max(n, 0) + 500, -1);
}

void CTradeSystemBaseImp::ClearGoodSignalHistory()
{
    std::fill(m_GoodSignalHistory.begin(), m_GoodSignalHistory.end(), -1);
}

// ---- the engine window and its workers ----------------------------------------------------------

LRESULT CTradeSystemWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Counts the calls in progress, nested ones too; the destructor counts down on each way out,
    // exceptions included. DestroyEngineWindow waits for 0 before this object is given up.
    struct Count {
        std::atomic<int>& n;
        explicit Count(std::atomic<int>& c) : n(c) { ++n; }
        ~Count() { --n; }
    } count(m_nCalls);
    LRESULT result = 0;
    try {
        if (m_Engine.OnEngineMessage(message, wParam, lParam, result)) return result;
    } catch (...) {
        // An engine's failure never reaches the thread's message loop.
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CTradeSystemBaseImp::OnEngineMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result)
{
    result = 0;
    switch (message) {
    case UM_TRADESYSRELOADDATA: LoadDataFile(CString()); return TRUE;
    case UM_TRADESYSDATALOADED: OnDataLoaded(static_cast<int>(wParam)); return TRUE;
    case WM_TIMER:
        if (wParam != kLoadRetryTimer) return FALSE;
        OnLoadRetryTimer();
        return TRUE;
    // FALSE although the message was acted on, so that the base window procedure still does its
    // own part.
    case WM_DESTROY: OnEngineWndDestroy(); return FALSE;
    default: return FALSE;
    }
}

void CTradeSystemBaseImp::SetParentWnd(CWnd* parent)
{
    CWnd* target = parent;
    // The main view, once there is one, takes precedence over the window passed in.
    if (m_pProgramManager && m_pProgramManager->GetMainView()) target = m_pProgramManager->GetMainView();
    m_hParentWnd = target ? target->GetSafeHwnd() : nullptr;
    // The window is made once and only with a parent. It belongs to the calling thread, which must
    // go on handling messages for loads and timers to work.
    if (GetEngineWnd() || !m_hParentWnd.load() || m_bDestroying.load()) return;
    const BOOL created = m_Wnd.CreateMessageWindow(m_strName);
    m_bWindowCreated = created;
    if (!created) return;
    ::SetWindowLongPtr(m_Wnd.m_hWnd, GWLP_ID, static_cast<LONG_PTR>(m_nID & 0xFFFFFFFFull));
    // Stored last, so other threads find the handle only when the window is ready.
    m_hEngineWnd = m_Wnd.m_hWnd;
}

BOOL CTradeSystemBaseImp::SetEngineTimer(UINT_PTR id, UINT ms)
{
    const HWND wnd = GetEngineWnd();
    return wnd && ::SetTimer(wnd, id, ms, nullptr) != 0;
}

void CTradeSystemBaseImp::KillEngineTimer(UINT_PTR id)
{
    if (const HWND wnd = GetEngineWnd()) ::KillTimer(wnd, id);
}

void CTradeSystemBaseImp::DestroyEngineWindow()
{
    // The exchange takes the handle away from everyone at once; a second call finds null and
    // returns.
    const HWND wnd = m_hEngineWnd.exchange(nullptr);
    if (!wnd) return;
    // Windows lets only the thread that created a window destroy it, hence the two ways.
    if (::GetWindowThreadProcessId(wnd, nullptr) == QxCurrentThreadId()) {
        m_Wnd.DestroyWindow();
        return;
    }
    // Another thread's window: its timers stop, this object lets it go once no message is being
    // handled, and its own thread destroys it.
    ::KillTimer(wnd, kLoadRetryTimer);
    ::KillTimer(wnd, kTrainRetryTimer);
    m_Wnd.Detach();
    // Sent messages are served during the wait, since the handler waited for may itself be sending
    // one to this thread.
    WaitServingSentMessages([this] { return m_Wnd.CallsInProgress() == 0; }, 5, INFINITE);
    ::PostMessage(wnd, WM_CLOSE, 0, 0);
    // After Detach the window's WM_DESTROY no longer reaches this object, so its work is done
    // here.
    OnEngineWndDestroy();
}

void CTradeSystemBaseImp::OnEngineWndDestroy()
{
    m_bDestroying = 1;
    // A result still posted dies with the window: the wait ends once no worker runs and no load
    // holds the data.
    const TTradeSystemWaitLimits& limits = TradeSystemWaitLimits();
    for (int i = 0; i < limits.LoaderSteps && m_bLoadingData.load(); ++i) {
        // Tries the lock without waiting for it: success shows that no other thread holds the
        // data.
        if (!m_bDataLoadedWorkerBusy.load() && TryEnterCriticalSection(&m_DataLock.m_sect)) {
            LeaveCriticalSection(&m_DataLock.m_sect);
            break;
        }
        Sleep(limits.LoaderStepMs);
    }
    if (!m_bDataLoadedWorkerBusy.load()) m_bLoadingData = 0;
}

void CTradeSystemBaseImp::PostToParent(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_pProgramManager) {
        m_pProgramManager->PostToMainView(message, wParam, lParam);
        return;
    }
    if (const HWND parent = m_hParentWnd.load()) ::PostMessage(parent, message, wParam, lParam);
}

void CTradeSystemBaseImp::BroadcastToWindows(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_pProgramManager) {
        m_pProgramManager->BroadcastMessage(message, wParam, lParam, TRUE);
        return;
    }
    if (const HWND parent = m_hParentWnd.load()) ::PostMessage(parent, message, wParam, lParam);
}

void CTradeSystemBaseImp::OnLoadRetryTimer()
{
    // A Windows timer repeats until it is killed; a further attempt sets it anew.
    KillEngineTimer(kLoadRetryTimer);
    if (!m_bLoadPending.load()) return;
    // Once the retries are used up, the timer stays off and the count starts over. The pending
    // flag remains, and the training thread acts on it at its next pause.
    if (m_nLoadRetries < kLoadRetries) {
        ++m_nLoadRetries;
        if (!RequestTrainingPause()) {
            SetEngineTimer(kLoadRetryTimer, TradeSystemWaitLimits().LoadRetryMs);
            return;
        }
        // The load runs on a worker, so the window's thread goes on serving messages.
        StartWorker(m_pLoadWorker, &CTradeSystemBaseImp::LoadWorkerProc);
    }
    m_nLoadRetries = 0;
}

UINT CTradeSystemBaseImp::LoadWorkerProc(LPVOID self)
{
    InstallExceptionTranslator(kLoadTask);
    auto* engine = static_cast<CTradeSystemBaseImp*>(self);
    const CEngineRandomScope random(&engine->m_EngineRandom);
    try {
        engine->LoadDataFile(CString());
    } catch (...) {
        // Left set after an error, the flag would make CheckTrainingStart refuse each new run.
        engine->m_bLoadingData = 0;
    }
    return 0;
}

void CTradeSystemBaseImp::OnDataLoaded(int)
{
    {
        std::lock_guard guard(m_LoadCodesLock);
        // One worker is enough, as it also handles the codes queued after its start; a message
        // that finds it busy has nothing to do.
        if (m_bDataLoadedWorkerBusy.load() || m_LoadCodes.empty() || m_bDestroying.load()) return;
        m_bDataLoadedWorkerBusy = 1;
    }
    if (StartWorker(m_pDataLoadedWorker, &CTradeSystemBaseImp::DataLoadedWorkerProc)) return;
    // No worker could be started: the codes are dropped and both flags cleared, so that neither
    // training nor a later load waits for one.
    std::lock_guard guard(m_LoadCodesLock);
    m_LoadCodes.clear();
    m_bDataLoadedWorkerBusy = 0;
    m_bLoadingData = 0;
}

UINT CTradeSystemBaseImp::DataLoadedWorkerProc(LPVOID self)
{
    InstallExceptionTranslator(kDataLoadedTask);
    auto* engine = static_cast<CTradeSystemBaseImp*>(self);
    const CEngineRandomScope random(&engine->m_EngineRandom);
    // Every code reported meanwhile is handled in its turn; the load counts as done once none is left.
    for (;;) {
        int code;
        {
            std::lock_guard guard(engine->m_LoadCodesLock);
            // The list is tested and the flags are cleared under the lock that guards the queue. A
            // code added afterwards finds the worker not busy, and its message starts a new one.
            if (engine->m_LoadCodes.empty()) {
                engine->m_bLoadingData = 0;
                engine->m_bDataLoadedWorkerBusy = 0;
                return 0;
            }
            code = engine->m_LoadCodes.front();
            engine->m_LoadCodes.pop_front();
        }
        try {
            engine->HandleDataLoaded(code);
        } catch (...) {
            // A failed handler must not leave the training thread standing at its gate; the loop
            // then goes on with the next code.
            engine->ReleaseTrainingPause();
        }
    }
}

BOOL CTradeSystemBaseImp::StartWorker(std::unique_ptr<CWinThread>& slot, AFX_THREADPROC proc)
{
    std::lock_guard guard(m_WorkersLock);
    // The one before has done its work; it may still be on its way out.
    JoinWorker(slot);
    // Tested under the lock that JoinWorkers also takes after the flag is set: a worker is either
    // started before that and joined there, or refused here.
    if (m_bDestroying.load()) return FALSE;
    CWinThread* thread = BeginThreadWithAffinity(proc, this, THREAD_PRIORITY_NORMAL, TRUE);
    if (!thread) return FALSE;
    // With automatic deletion a finished thread would free the object the slot still points to. It
    // is turned off before ResumeThread, so the thread cannot end first.
    thread->m_bAutoDelete = FALSE;
    slot.reset(thread);
    thread->ResumeThread();
    return TRUE;
}

void CTradeSystemBaseImp::JoinWorker(std::unique_ptr<CWinThread>& slot)
{
    if (!slot) return;
    const HANDLE handle = slot->m_hThread;
    // The wait serves sent messages, because a worker that sends one to this thread could not end
    // otherwise.
    WaitServingSentMessages([handle] { return WaitForSingleObject(handle, 0) == WAIT_OBJECT_0; }, 5,
                            INFINITE);
    slot.reset();
}

void CTradeSystemBaseImp::JoinWorkers()
{
    const TTradeSystemWaitLimits& limits = TradeSystemWaitLimits();
    // The data-loaded worker first gets a limited time to work off its codes, without the workers'
    // lock being held. The joins below have no time limit.
    for (int i = 0; i < limits.LoaderSteps && m_bDataLoadedWorkerBusy.load(); ++i)
        Sleep(limits.LoaderStepMs);
    std::lock_guard guard(m_WorkersLock);
    JoinWorker(m_pLoadWorker);
    JoinWorker(m_pDataLoadedWorker);
}

// ---- the base section of the archive ----------------------------------------------------------------

int CTradeSystemBaseImp::SerializeBaseSection(CArchive& ar)
{
    const CEngineRandomScope random(&m_EngineRandom);
    int version = kBaseSectionVersion;
    SerializeRangedInt(ar, version, TRange<int>(1, 4), 1, "CTradeSystemBaseImp");
    int size = m_nPopulationSize;
    BYTE state[CRandomGenerator::kStateBytes];
    if (ar.IsStoring()) {
        // Training changes the members while they are written, so it must pause first. Without a
        // pause the archive is refused rather than filled with a half-changed population.
        if (m_nTrainingState.load() && !RequestTrainingPause())
            AfxThrowArchiveException(CArchiveException::genericException, "CTradeSystemBaseImp");
        // The order of these values is the file format; the branch for versions 3 and 4 reads them
        // back in the same order.
        ar << m_nPopulationSize << m_nGenerations.load() << m_nLastImprovement << m_dCrossoverRate
           << m_dMaxChildFraction << m_dReserveFraction << m_MutationParams.m_Rate << m_LastDataTime
           << m_ElapsedTime << m_Results.LastSignalTime << m_dAcceptThreshold;
        EnsurePopulation();
        m_Params.Serialize(ar);
        m_Random.StoreState(state);
        ar.Write(state, sizeof state);
    } else {
        // Reading replaces the population, for which a pause is not enough: the run is stopped,
        // and the archive is refused if it is still active after the wait.
        if (m_nTrainingState.load()) StopTraining(1);
        if (m_nTrainingState.load())
            AfxThrowArchiveException(CArchiveException::genericException, "CTradeSystemBaseImp");
        // The value for versions before 4, which do not store it.
        m_dAcceptThreshold = 0.5;
        double ignoredD;
        int ignoredI;
        int generations = 0;
        CTime stamp;
        // Version 1 kept the parameters among the engine's own values; later versions store them
        // as a record, read further down.
        if (version == 1) {
            CString path;
            int entries;
            double start, cost;
            ar >> path >> size >> generations >> m_nLastImprovement >> entries >> m_LastDataTime >> start >>
                cost >> m_Params.OptimizationRatio >> m_dCrossoverRate >> m_dMaxChildFraction >>
                m_dReserveFraction >> m_MutationParams.m_Rate >> m_ElapsedTime >> m_Params.PosAllowed;
            m_Params.DataFileLoc = path;
            m_Params.TrainingEntries = entries;
            m_Params.StartingValue = static_cast<float>(start);
            m_Params.CostPerTrade = static_cast<float>(cost);
        } else if (version == 2) {
            ar >> size >> generations >> m_nLastImprovement >> m_LastDataTime >> m_dCrossoverRate >>
                m_dMaxChildFraction >> m_dReserveFraction >> m_MutationParams.m_Rate >> m_ElapsedTime;
        } else {
            ar >> size >> generations >> m_nLastImprovement >> m_dCrossoverRate >> m_dMaxChildFraction >>
                m_dReserveFraction >> m_MutationParams.m_Rate >> m_LastDataTime >> m_ElapsedTime >> stamp;
            if (version == 4) ar >> m_dAcceptThreshold;
            m_Results.LastSignalTime = stamp;
            m_Results.ResultsStamp = *GetTotalTrainTime();
        }
        m_nGenerations = generations;
        if (version <= 2) {
            // These values are no longer used, but they must be read to keep the stream in step
            // with what follows.
            for (int i = 0; i < 3; ++i)
                ar >> ignoredD;
            for (int i = 0; i < 5; ++i)
                ar >> ignoredI;
        }
        // Another size is refused, since the rank sorters were laid out for this engine's
        // population in the constructor.
        if (size != m_nPopulationSize)
            AfxThrowArchiveException(CArchiveException::badSchema, "CTradeSystemBaseImp");
        m_dConfidenceLevel = -1.0;
        m_bSomeProfit = -1;
        CreatePopulation(size);
        ClearGoodSignalHistory();
        if (version >= 2) m_Params.Serialize(ar);
        if (version == 1) SetEntriesBase(m_Params.TrainingEntries);
        ar.Read(state, sizeof state);
        // The generator goes on from its stored state, so a resumed run continues the same
        // sequence of draws.
        m_Random.LoadState(state);
    }
    // Storing and loading share this loop, which fixes the order: the members, then the best and
    // the spare signal. A failed signal gives -1, otherwise the version is returned.
    for (ComPtr<ITradeSignalBase>& member : m_Population) {
        if (!member) _com_issue_error(E_POINTER);
        if (FAILED(member->Serialize(&ar))) return -1;
    }
    if (!m_pBestSignal || !m_pSpareSignal) _com_issue_error(E_POINTER);
    if (FAILED(m_pBestSignal->Serialize(&ar)) || FAILED(m_pSpareSignal->Serialize(&ar))) return -1;
    return version;
}
