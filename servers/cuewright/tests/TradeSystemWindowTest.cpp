// The trade systems' hidden window: its creation, load results handed to the data-loaded worker,
// the retries of a deferred load (timer 9) and of a training start (timer 15), the reload after a
// new entry count, and the window's end with a result still posted.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "foundation/files/tests/ArchiveBytes.h"
#include "foundation/programs/BaseProgMgr.h"
#include "foundation/system/MessageBoxAsync.h"
#include "foundation/system/tests/RecordingWnd.h"
#include "platform/core/ComPtr.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/tests/HangGuard.h"
#include "platform/core/tests/TestData.h"
#include "servers/cuewright/TradeSystem.h"
#include "servers/cuewright/TradeSystemMAImp.h"
#include "servers/cuewright/tests/SignalTestSupport.h"
#include "servers/cuewright/tests/TradeSystemTestSupport.h"

namespace {

// The base engine with a data record, whose load results are handled by a recorder: the thread
// that ran each code, and a gate that holds the handling until the test opens it.
class RecordingEngine : public CTradeSystemBaseImp {
public:
    RecordingEngine() : CTradeSystemBaseImp(0, 10) { m_pData = &m_Record; }
    ~RecordingEngine() override
    {
        Open();
        m_bDestroying = 1;
        DestroyEngineWindow();
        JoinWorkers();
        m_pData = nullptr;
    }
    int GetMinStartBars(int) const override { return kMAStartBars; }
    void HandleDataLoaded(int code) override
    {
        {
            std::lock_guard guard(m_mu);
            m_Codes.push_back(code);
            m_Threads.push_back(std::this_thread::get_id());
        }
        WaitForSingleObject(m_Gate, INFINITE);
        // The load is still under way while its result is handled.
        m_LoadingWhileHandled = m_bLoadingData.load();
    }
    void Close() { ResetEvent(m_Gate); }
    void Open() { SetEvent(m_Gate); }
    std::vector<int> Codes()
    {
        std::lock_guard guard(m_mu);
        return m_Codes;
    }
    std::vector<std::thread::id> Threads()
    {
        std::lock_guard guard(m_mu);
        return m_Threads;
    }

    TTradeSysData<float> m_Record{kMAMinDataBars, &m_Params};
    std::atomic<int> m_LoadingWhileHandled{-1};

private:
    std::mutex m_mu;
    std::vector<int> m_Codes;
    std::vector<std::thread::id> m_Threads;
    HANDLE m_Gate = CreateEvent(nullptr, TRUE, TRUE, nullptr);
};

// A stand-in for a training thread that pauses when asked and never loads anything itself.
class PausingThread {
public:
    explicit PausingThread(CTradeSystemBaseImp& e) : m_e(e)
    {
        e.m_nTrainingState = 1;
        m_thread = std::thread([this] {
            while (!m_stop.load()) {
                if (m_e.IsGateClosed()) {
                    m_e.m_bPaused = 1;
                    while (m_e.IsGateClosed() && !m_stop.load()) Sleep(1);
                    m_e.m_bPaused = 0;
                    m_e.m_bPauseRequested = 0;
                }
                Sleep(1);
            }
        });
    }
    ~PausingThread()
    {
        m_stop = true;
        m_thread.join();
        m_e.m_nTrainingState = 0;
    }

private:
    CTradeSystemBaseImp& m_e;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

class TradeSystemWindow : public signaltest::SignalModules {
protected:
    void SetUp() override
    {
        SignalModules::SetUp();
        ZEVA_REQUIRE_PRICE_DATA();
        m_file = m_dir.File("SP500.csv");
        std::filesystem::copy_file(ZEVA_TESTDATA "/prices/SP500.csv", m_file);
    }
    void TearDown() override
    {
        EXPECT_TRUE(WaitFor([] { return GetPendingMessageBoxCount() == 0; }));
    }
    // The engine loads the file with 850 entries and handles the result on this thread.
    void LoadWithoutAWindow(CTradeSystemMAImp& e)
    {
        e.m_Params.TrainingEntries = 850;
        ASSERT_EQ(e.LoadDataFile(m_file.c_str()), kLoadDone);
        e.HandleDataLoaded(kLoadDone);
    }
    static bool WaitFor(const std::function<bool()>& predicate)
    {
        return CRecordingWnd::WaitFor(predicate, qxtest::kHangGuardMs);
    }
    tradesystemtest::ShrunkLimits m_limits;
    ScopedMessageBoxRecorder m_boxes;
    comtest::TempDir m_dir;
    std::string m_file;
    CRecordingWnd m_parent;
};

} // namespace

TEST_F(TradeSystemWindow, ParentCreatesTheWindowOnce)
{
    RecordingEngine e;
    e.SetParentWnd(nullptr);
    EXPECT_EQ(e.GetEngineWnd(), nullptr) << "no parent, no window";
    e.SetParentWnd(&m_parent);
    const HWND wnd = e.GetEngineWnd();
    ASSERT_NE(wnd, nullptr);
    EXPECT_EQ(e.m_bWindowCreated.load(), 1);
    EXPECT_EQ(GetDlgCtrlID(wnd), static_cast<int>(e.m_nID & 0xFFFFFFFFull));
    char text[64] = {};
    GetWindowText(wnd, text, sizeof text);
    EXPECT_STREQ(text, "MA Trade System");
    e.SetParentWnd(&m_parent);
    EXPECT_EQ(e.GetEngineWnd(), wnd);
    e.DestroyEngineWindow();
    EXPECT_FALSE(IsWindow(wnd));
}

// The results go out as a copy made when they are posted: the engine's next update, before the
// receiver handles the message, changes nothing the receiver reads.
TEST_F(TradeSystemWindow, PostedResultsAreTheReceiversOwnCopy)
{
    CBaseProgMgr manager("Software\\Quarvex Tech\\ZEVA\\", 30);
    CRecordingWnd mainView;
    manager.SetMainView(&mainView);
    struct Seen {
        const TTradeSysResults* address;
        CString name;
    };
    for (bool withManager : {true, false}) {
        SCOPED_TRACE(withManager ? "to the main view" : "to the parent window");
        CRecordingWnd& receiver = withManager ? mainView : m_parent;
        std::vector<Seen> seen;
        receiver.SetHandler([&](UINT message, WPARAM, LPARAM lParam) {
            if (message == UM_TRADESYSRESULTS && lParam) {
                const auto* r = reinterpret_cast<const TTradeSysResults*>(lParam);
                seen.push_back({r, r->Name});
            }
            return LRESULT(0);
        });
        RecordingEngine e;
        if (withManager) e.AttachProgramManager(&manager);
        else e.SetParentWnd(&m_parent);
        e.m_Params.Symbol = "SPX";
        e.RefreshResults(1);
        e.m_Params.Symbol = "XYZ";
        e.RefreshResults(0);
        ASSERT_EQ(e.m_Results.Name, "XYZ");
        ASSERT_TRUE(WaitFor([&] { return !seen.empty(); }));
        EXPECT_NE(seen[0].address, &e.m_Results);
        EXPECT_EQ(seen[0].name, "SPX");
        receiver.SetHandler(nullptr);
    }
    manager.StopMessageThread();
}

TEST_F(TradeSystemWindow, LoadResultIsHandledOffTheCallersThread)
{
    RecordingEngine e;
    e.SetParentWnd(&m_parent);
    e.m_Params.TrainingEntries = 850;
    e.Close();
    ASSERT_EQ(e.LoadDataFile(m_file.c_str()), kLoadDone);
    // LoadDataFile has returned while its result is still being handled elsewhere.
    ASSERT_TRUE(WaitFor([&] { return e.Codes().size() == 1; }));
    EXPECT_EQ(e.m_bLoadingData.load(), 1);
    EXPECT_EQ(e.m_bDataLoadedWorkerBusy.load(), 1);
    EXPECT_FALSE(e.CanTrain(0));
    EXPECT_TRUE(e.CanTrain(1));
    EXPECT_EQ(e.CheckTrainingStart(), kStartLoading);
    e.Open();
    ASSERT_TRUE(WaitFor([&] { return e.m_bLoadingData.load() == 0; }));
    EXPECT_EQ(e.Codes(), std::vector<int>{kLoadDone});
    EXPECT_NE(e.Threads()[0], std::this_thread::get_id());
    EXPECT_EQ(e.m_LoadingWhileHandled.load(), 1);
    EXPECT_EQ(e.m_bDataLoadedWorkerBusy.load(), 0);
}

TEST_F(TradeSystemWindow, CodesReportedWhileTheWorkerRunsAreHandledInTurn)
{
    RecordingEngine e;
    e.SetParentWnd(&m_parent);
    e.Close();
    e.ReportLoadCode(kLoadNoFile);
    ASSERT_TRUE(WaitFor([&] { return e.Codes().size() == 1; }));
    e.m_bLoadingData = 1;
    e.ReportLoadCode(kLoadDone);
    e.ReportLoadCode(kLoadTooFew);
    PumpUntilIdle();
    EXPECT_EQ(e.Codes().size(), 1u) << "one worker at a time";
    e.Open();
    ASSERT_TRUE(WaitFor([&] { return e.m_bDataLoadedWorkerBusy.load() == 0; }));
    EXPECT_EQ(e.Codes(), (std::vector<int>{kLoadNoFile, kLoadDone, kLoadTooFew}));
    EXPECT_EQ(e.m_bLoadingData.load(), 0);
}

TEST_F(TradeSystemWindow, WithoutAWindowTheLoadEndsAtOnce)
{
    RecordingEngine e;
    e.m_Params.TrainingEntries = 850;
    ASSERT_EQ(e.LoadDataFile(m_file.c_str()), kLoadDone);
    EXPECT_EQ(e.m_bLoadingData.load(), 0);
    EXPECT_TRUE(e.Codes().empty());
}

TEST_F(TradeSystemWindow, DeferredLoadIsRetriedOnceTheThreadPauses)
{
    RecordingEngine e;
    e.SetParentWnd(&m_parent);
    e.m_Params.TrainingEntries = 850;
    // A run whose thread never reaches its pause point: the load is deferred.
    e.m_nTrainingState = 1;
    ASSERT_EQ(e.LoadDataFile(m_file.c_str()), kLoadDeferred);
    EXPECT_EQ(e.m_bLoadPending.load(), 1);
    EXPECT_EQ(e.m_Record.BarCount, 0);
    e.ReleaseTrainingPause();
    e.m_nTrainingState = 0;
    // From here the pause is granted, however long the machine takes to schedule the thread.
    tradesystemtest::WaitForPausesAndStops();
    {
        // Now the thread pauses when asked: timer 9 gets its pause and loads on a worker.
        PausingThread thread(e);
        // The result reaches the recorder after the load: the data are read only then.
        ASSERT_TRUE(WaitFor([&] { return e.Codes().size() == 1; }));
        EXPECT_EQ(e.Codes()[0], kLoadDone);
        EXPECT_EQ(e.m_Record.BarCount, 850 + kMAStartBars);
        EXPECT_EQ(e.m_bLoadPending.load(), 0);
        EXPECT_EQ(e.m_nLoadRetries, 0);
        e.ReleaseTrainingPause();
    }
}

TEST_F(TradeSystemWindow, DeferredLoadGivesUpAfterTenRounds)
{
    RecordingEngine e;
    e.SetParentWnd(&m_parent);
    e.m_Params.TrainingEntries = 850;
    e.m_nTrainingState = 1;
    ASSERT_EQ(e.LoadDataFile(m_file.c_str()), kLoadDeferred);
    int most = 0;
    // Each round fails to pause the thread and sets the timer again, ten times; the eleventh
    // clears the count and sets no timer.
    ASSERT_TRUE(WaitFor([&] {
        most = std::max(most, e.m_nLoadRetries);
        return most == kLoadRetries && e.m_nLoadRetries == 0;
    }));
    EXPECT_FALSE(KillTimer(e.GetEngineWnd(), kLoadRetryTimer)) << "a timer was left";
    EXPECT_EQ(e.m_bLoadPending.load(), 1);
    EXPECT_EQ(e.m_Record.BarCount, 0);
    e.ReleaseTrainingPause();
    e.m_nTrainingState = 0;
}

TEST_F(TradeSystemWindow, NewEntryCountReloadsOnTheWindowsThread)
{
    RecordingEngine e;
    e.SetParentWnd(&m_parent);
    e.m_Params.TrainingEntries = 850;
    ASSERT_EQ(e.LoadDataFile(m_file.c_str()), kLoadDone);
    ASSERT_TRUE(WaitFor([&] { return e.m_bLoadingData.load() == 0; }));
    TTradeSysParams p = e.m_Params;
    p.TrainingEntries = 900;
    e.SetTradeSystemParams(p);
    EXPECT_EQ(e.m_Record.BarCount, 850 + kMAStartBars) << "reloaded before the message was served";
    ASSERT_TRUE(WaitFor([&] { return e.m_Record.BarCount == 900 + kMAStartBars && e.Codes().size() == 2; }));
}

TEST_F(TradeSystemWindow, DestroyedWithAResultStillPostedEndsAtOnce)
{
    // Waiting for the worker would take twice the hang guard: the end that does not wait is far
    // inside it, however loaded the machine.
    TradeSystemWaitLimits().LoaderStepMs = 1000;
    TradeSystemWaitLimits().LoaderSteps = 2 * qxtest::kHangGuardMs / 1000;
    auto e = std::make_unique<RecordingEngine>();
    e->SetParentWnd(&m_parent);
    e->m_Params.TrainingEntries = 850;
    // Loaded on another thread: the result is posted to this thread's window and never served.
    std::thread([&] { EXPECT_EQ(e->LoadDataFile(m_file.c_str()), kLoadDone); }).join();
    EXPECT_EQ(e->m_bLoadingData.load(), 1);
    const auto start = std::chrono::steady_clock::now();
    e.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, qxtest::kHangGuard);
}

TEST_F(TradeSystemWindow, WindowOfAnotherThreadIsHandedBackToIt)
{
    auto e = std::make_unique<RecordingEngine>();
    std::atomic<HWND> wnd{nullptr};
    std::atomic<bool> done{false};
    std::atomic<bool> gone{false};
    std::thread owner([&] {
        CRecordingWnd parent;
        e->SetParentWnd(&parent);
        wnd = e->GetEngineWnd();
        while (!done.load()) {
            PumpUntilIdle();
            Sleep(1);
        }
        // The close posted by the engine's end has been served.
        PumpUntilIdle();
        gone = !IsWindow(wnd.load());
    });
    while (!wnd.load()) Sleep(1);
    e.reset();
    done = true;
    owner.join();
    EXPECT_TRUE(gone.load());
}

// ---- the moving-average engine through its window -----------------------------------------------------

TEST_F(TradeSystemWindow, MovingAverageEngineTrainsOnceItsLoadIsHandled)
{
    CTradeSystemMAImp e;
    e.SetParentWnd(&m_parent);
    e.m_Params.TrainingEntries = 850;
    // Loaded on another thread, as the client's load would be: the result waits for this window.
    std::thread([&] { EXPECT_EQ(e.LoadDataFile(m_file.c_str()), kLoadDone); }).join();
    ASSERT_EQ(e.m_bLoadingData.load(), 1);
    // A start meanwhile is put off to timer 15, which starts the run once the result is handled.
    TradeSystemWaitLimits().GenerationLimit = 1;
    EXPECT_EQ(e.Train(), 1);
    EXPECT_EQ(e.IsTraining(), 0);
    const WPARAM id = static_cast<WPARAM>(e.m_nID & 0xFFFFFFFFull);
    ASSERT_TRUE(WaitFor([&] { return !m_parent.Messages(UM_TRADESYSTRAINING).empty(); }));
    e.JoinTrainingThread();
    TradeSystemWaitLimits().GenerationLimit = 0;
    const std::vector<RecordedMessage> loaded = m_parent.Messages(UM_TRADESYSDATALOADED);
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0], (RecordedMessage{UM_TRADESYSDATALOADED, kLoadDone, static_cast<LPARAM>(id)}));
    EXPECT_EQ(m_parent.Messages(UM_TRADESYSTRAININGSTARTED).size(), 1u);
    EXPECT_EQ(m_parent.Messages(UM_TRADESYSTRAINING)[0].wParam, id);
    EXPECT_EQ(e.m_nGenerations, 1);
    EXPECT_EQ(e.m_bLoadingData.load(), 0);
}

TEST_F(TradeSystemWindow, DestroyingATrainingEngineWhileItLoadsIsClean)
{
    auto e = std::make_unique<CTradeSystemMAImp>();
    e->SetParentWnd(&m_parent);
    e->m_Params.TrainingEntries = 850;
    ASSERT_EQ(e->LoadDataFile(m_file.c_str()), kLoadDone);
    ASSERT_TRUE(WaitFor([&] { return e->m_bLoadingData.load() == 0; }));
    ASSERT_EQ(e->Train(), 1);
    ASSERT_TRUE(WaitFor([&] { return e->m_nGenerations.load() >= 1; }));
    // Another count makes the next load a real one; it pauses the run (however long the run takes
    // to reach its pause point), and its result is still on its way when the engine goes.
    tradesystemtest::WaitForPausesAndStops();
    e->m_Params.TrainingEntries = 800;
    std::thread([&] { EXPECT_EQ(e->LoadDataFile(CString()), kLoadDone); }).join();
    EXPECT_EQ(e->m_bLoadingData.load(), 1);
    EXPECT_EQ(e->IsTraining(), 1);
    e.reset();
}

TEST_F(TradeSystemWindow, StoreAndBestSignalDuringARunGetTheirPause)
{
    // Both wait for the pause without the data lock, which the run's profit computations take.
    tradesystemtest::WaitForPausesAndStops();
    CTradeSystemMAImp e;
    ASSERT_NO_FATAL_FAILURE(LoadWithoutAWindow(e));
    ASSERT_EQ(e.Train(), 1);
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(WaitFor([&] { return e.m_nGenerations.load() >= round + 1; }));
        const std::vector<BYTE> stored = StoredBytes([&](CArchive& ar) { e.Serialize(ar); });
        EXPECT_EQ(e.m_bSerializeFailed, 0);
        EXPECT_FALSE(stored.empty());
        e.m_nTopIndex = -1;
        ComPtr<ITradeSignalBase> mine;
        ASSERT_EQ(mine.CoCreateInstance(CLSID_TradeSignalMA), S_OK);
        CCOMContainer c;
        PutSignal(c, mine.Get());
        EXPECT_EQ(e.GetBestSignal(&c), 1);
        c.ReleaseAll();
    }
    e.StopTraining(1);
    e.JoinTrainingThread();
}

TEST_F(TradeSystemWindow, FailingBestSignalUpdateDefersNoLaterLoad)
{
    CTradeSystemMAImp e;
    ASSERT_NO_FATAL_FAILURE(LoadWithoutAWindow(e));
    // A missing member makes the forced update throw.
    e.m_Population[5] = nullptr;
    e.m_nTopIndex = -1;
    CCOMContainer c;
    EXPECT_ANY_THROW(e.GetBestSignal(&c));
    EXPECT_EQ(e.m_bInGetBestSignal.load(), 0);
    EXPECT_FALSE(e.IsGateClosed());
    e.m_Params.TrainingEntries = 800;
    EXPECT_EQ(e.LoadDataFile(CString()), kLoadDone);
}

TEST_F(TradeSystemWindow, RetriedStartThatIsRefusedEndsTheRun)
{
    CTradeSystemMAImp e;
    e.SetParentWnd(&m_parent);
    // A load under way that leaves no data: the retry is refused and the views hear the end.
    e.m_bLoadingData = 1;
    EXPECT_EQ(e.Train(), 1);
    e.m_bLoadingData = 0;
    ASSERT_TRUE(WaitFor([&] { return !m_parent.Messages(UM_TRADESYSTRAINING).empty(); }));
    EXPECT_EQ(e.IsTraining(), 0);
    EXPECT_TRUE(m_parent.Messages(UM_TRADESYSTRAININGSTARTED).empty());
}

TEST_F(TradeSystemWindow, WithoutAWindowAStartDuringALoadIsRefused)
{
    CTradeSystemMAImp e;
    e.m_bLoadingData = 1;
    EXPECT_EQ(e.Train(), 0) << "nothing would try it again";
    e.m_bLoadPending = 1;
    e.m_bLoadingData = 0;
    EXPECT_EQ(e.Train(), 0);
    e.m_bLoadPending = 0;
}

// ---- through the module, with a program manager -----------------------------------------------------

TEST_F(TradeSystemWindow, ObjectOfTheModuleTrainsAfterItsLoadResultArrived)
{
    // Its stop is waited for: a loaded machine may take a while to end the run.
    tradesystemtest::WaitForPausesAndStops();
    CBaseProgMgr manager("Software\\Quarvex Tech\\ZEVA\\", 30);
    CRecordingWnd mainView;
    manager.SetMainView(&mainView);
    manager.RegisterWindow(&mainView, "main view");
    {
        ComPtr<ITradeSystemBase> system;
        ASSERT_EQ(system.CoCreateInstance(CLSID_TradeSystemMA), S_OK);
        ASSERT_EQ(system->AttachProgramManager(&manager), S_OK);
        HWND parent = m_parent.GetSafeHwnd();
        ASSERT_EQ(system->SetParentWnd(&parent), S_OK);
        TTradeSysParams* params = nullptr;
        ASSERT_EQ(system->get_TradeSystemParams(&params), S_OK);
        TTradeSysParams wanted = *params;
        wanted.TrainingEntries = 850;
        ASSERT_EQ(system->put_TradeSystemParams(&wanted), S_OK);
        CComBSTR path(m_file.c_str());
        INT code = -1;
        ASSERT_EQ(system->LoadDataFile(path, &code), S_OK);
        EXPECT_EQ(code, kLoadDone);
        ULONGLONG id = 0;
        system->get_ID(&id);
        // The main view hears of the handled result; only then does training start.
        ASSERT_TRUE(WaitFor([&] {
            for (const RecordedMessage& m : mainView.Messages(UM_TRADESYSDATALOADED))
                if (m.wParam == kLoadDone) return true;
            return false;
        }));
        LONG canTrain = 0;
        system->get_CanTrain(&canTrain);
        EXPECT_TRUE(canTrain);
        ASSERT_EQ(system->Train(), S_OK);
        INT generations = 0;
        ASSERT_TRUE(
            WaitFor([&] { return system->get_Generations(&generations) == S_OK && generations >= 1; }));
        ASSERT_EQ(system->StopTraining(1), S_OK);
        LONG training = 1;
        system->get_IsTraining(&training);
        EXPECT_EQ(training, 0);
        ASSERT_TRUE(WaitFor([&] { return !mainView.Messages(UM_TRADESYSTRAINING).empty(); }));
        EXPECT_EQ(mainView.Messages(UM_TRADESYSTRAINING)[0].wParam, static_cast<WPARAM>(id & 0xFFFFFFFFull));
        EXPECT_FALSE(mainView.Messages(UM_TRADESYSTRAININGSTARTED).empty()) << "broadcast to the windows";
        DOUBLE level = -2;
        EXPECT_EQ(system->get_ConfidenceLevel(&level), S_OK);
        EXPECT_GE(level, 0.0);
    }
    manager.StopMessageThread();
    manager.UnregisterWindow(&mainView, "main view");
}
