// The training driver over scripted engines: the CPU division, linked starts and stops, the
// status text, the trade-system reset, the start that has nothing to train on, the end-of-training
// events and the timer that stops training for a waiting task.
#include "app/core/ZEVASystemsHandler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "app/core/MainViewHandle.h"
#include "app/core/ViewQueues.h"
#include "app/core/ZEVADoc.h"
#include "app/core/tests/MainFrameTestKit.h"
#include "app/core/tests/TrainingEngineFakes.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/WinMessages.h"

using namespace trainingfakes;

namespace {

// A window of the broker's table that keeps the end-of-training messages it hears.
class Listener : public CWnd {
public:
    // The message is recorded before it goes to the base class, which still decides the return
    // value, so listening changes nothing for the sender. Other messages pass through unrecorded.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == UM_PREDSYSTRAINING || message == UM_TRADESYSTRAINING)
            heard.push_back({message, wParam, lParam});
        return CWnd::WindowProc(message, wParam, lParam);
    }
    // Entries stand in order of arrival with both parameters, so a test can compare whole messages
    // and not just their number.
    std::vector<TDeferredMessage> heard;
};

// Joins a real driver to scripted engines that write each call they receive into m_log. Tests play
// the engines by setting their fields, play the view by setting m_flags, and then read the
// driver's public members directly.
class SystemsHandlerTest : public mainframe_test::MainFrameTest {
protected:
    // A failed ASSERT_TRUE leaves SetUp early and gtest then skips the test body but still runs
    // TearDown. TearDown therefore checks each window handle before it uses it.
    void SetUp() override
    {
        MainFrameTest::SetUp();
        m_document = std::make_unique<CZEVADoc>();
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "view", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
        m_engines.Install(m_container);
        // The parent window and the document must exist by now, since the driver is given both.
        // The flags are handed over by address, so a later change to m_flags is seen by the driver
        // at once.
        ASSERT_TRUE(m_driver.Create(&m_parent, m_document.get(), &m_flags));
        m_driver.m_pProgMngr = m_pm;
        m_driver.m_pCOMContainer = &m_container;
        m_driver.m_pPendingTasks = &m_tasks;
        // The runner only notes its argument and runs no task. The driver passes 0 when the
        // prediction system ended and 1 when the trade system did, so m_ran also shows whose end
        // let a task run.
        m_driver.SetPendingTaskRunner([this](int argument) { m_ran.push_back(argument); });
    }
    // The windows go first, the driver's among them, while the document and the container that the
    // driver points to still exist. The base fixture is taken down last because m_pm comes from
    // it.
    void TearDown() override
    {
        if (m_listener.m_hWnd) {
            // The broker must forget the window before it is destroyed, or it would keep an entry
            // for a window that is gone.
            m_pm->UnregisterWindow(&m_listener, "listener");
            m_listener.DestroyWindow();
        }
        if (m_driver.m_hWnd) m_driver.DestroyWindow();
        if (m_parent.m_hWnd) m_parent.DestroyWindow();
        m_document.reset();
        m_container.ReleaseAll();
        MainFrameTest::TearDown();
    }
    // The driver shows its status and indicator in a main frame.
    CMainFrame* WithFrame()
    {
        CMainFrame* frame = Make();
        m_driver.m_pMainWnd = frame;
        return frame;
    }
    static std::string Status(CMainFrame* frame) { return frame->m_wndStatusBar.GetPaneText(0).str(); }
    // Compares whole entries, arguments included: "pred.InitializeSolutions(24)" and
    // "pred.InitializeSolutions(10)" are counted apart.
    int Count(const std::string& call) const
    {
        return static_cast<int>(std::count(m_log.begin(), m_log.end(), call));
    }
    // A failed assertion here leaves only this helper. The calling test goes on and fails later at
    // its own checks of what was heard.
    void Listen()
    {
        ASSERT_TRUE(m_listener.CreateEx(0, nullptr, "listener", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr));
        ASSERT_TRUE(m_pm->RegisterWindow(&m_listener, "listener"));
    }
    // Queued broadcasts arrive through the broker's thread.
    void WaitHeard(size_t count)
    {
        // The condition pumps this thread's messages on each try, because the listener's window
        // belongs to this thread. Nothing is reported when the wait gives up, so callers check the
        // number heard themselves.
        WaitServingSentMessages(
            [&] {
                PumpUntilIdle();
                return m_listener.heard.size() >= count;
            },
            5, 2000);
    }
    // The first value caps what training may use in total. The second is the trade system's part
    // of it when both systems train, and the prediction system gets the rest.
    void Throttle(double most, double split)
    {
        m_pm->m_bThrottleTraining = TRUE;
        m_pm->m_dMaxCPUUsage = most;
        m_pm->m_dSystemCPUSplit = split;
    }

    // Declared before m_engines, which is constructed with a reference to it and writes to it for
    // as long as it lives.
    Log m_log;
    ScriptedEngines m_engines{m_log};
    CCOMContainer m_container;
    std::unique_ptr<CZEVADoc> m_document;
    CWnd m_parent;
    TTrainingControlFlags m_flags;
    CPendingTaskQueue m_tasks;
    std::vector<int> m_ran;
    // Declared after the container, document, flags and queue it points to, so it is destroyed
    // before them.
    CZEVASystemsHandler m_driver;
    Listener m_listener;
    ScopedMessageBoxRecorder m_boxes;
};

// With a cap of 0.8 and a split of 0.25, two training systems get 0.8 * (1 - 0.25) = 0.6 and 0.8 *
// 0.25 = 0.2. A system that trains alone gets the whole 0.8 while the idle one is set to 1.0. When
// neither trains both get 0.8 and the timer starts. Without throttling both targets are 1.0 and no
// timer is needed.
TEST_F(SystemsHandlerTest, DividesTheCPUByWhichSystemsTrainAndPollsAgainWhenNoneDoes)
{
    const struct {
        BOOL throttle;
        BOOL pred, trade;
        double predTarget, tradeTarget;
        bool polls; // timer 31 asks again after 15 s
    } cases[] = {
        {TRUE, TRUE, TRUE, 0.6, 0.2, false},  {TRUE, TRUE, FALSE, 0.8, 1.0, false},
        {TRUE, FALSE, TRUE, 1.0, 0.8, false}, {TRUE, FALSE, FALSE, 0.8, 0.8, true},
        {FALSE, TRUE, TRUE, 1.0, 1.0, false}, {FALSE, FALSE, FALSE, 1.0, 1.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "throttle " << c.throttle << " pred " << c.pred << " trade " << c.trade);
        Throttle(0.8, 0.25);
        // Throttle() has just switched throttling on, so the row's own value must be set after it.
        m_pm->m_bThrottleTraining = c.throttle;
        m_engines.pred->training = c.pred;
        m_engines.trade->training = c.trade;
        EXPECT_EQ(m_driver.OnUpdateCPUTargets(), 0);
        EXPECT_DOUBLE_EQ(m_engines.pred->target, c.predTarget);
        EXPECT_DOUBLE_EQ(m_engines.trade->target, c.tradeTarget);

        // No division yields -1.0, so a target that still holds it proves that the timer has not
        // run.
        m_engines.pred->target = m_engines.trade->target = -1.0;
        Advance(14999);
        EXPECT_EQ(m_engines.pred->target, -1.0) << "not before the period";
        Advance(1);
        EXPECT_EQ(m_engines.pred->target != -1.0, c.polls);
        if (c.polls) {
            // The timer keeps running while nothing trains.
            m_engines.pred->target = -1.0;
            Advance(15000);
            EXPECT_DOUBLE_EQ(m_engines.pred->target, 0.8);
        }
        // Ends the polling started by this row, which would otherwise overwrite the marker values
        // of the next one.
        m_driver.StopTimer(CZEVASystemsHandler::kCPUTargetsTimer);
    }
}

TEST_F(SystemsHandlerTest, AClosingViewIgnoresEveryTimer)
{
    Throttle(0.5, 0.5);
    m_driver.OnUpdateCPUTargets();
    // The flag is set after the update, so a timer that was started before the view began to close
    // is covered too. The marker value must outlast the full 15 s period.
    m_flags.m_bClosing = 1;
    m_engines.pred->target = -1.0;
    Advance(15000);
    EXPECT_EQ(m_engines.pred->target, -1.0);
}

// Only the prediction system is started by name; the link brings the trade system along. The
// argument 1 marks a stop by the user, which withdraws both requests, so the later end reports
// find nothing left to resume.
TEST_F(SystemsHandlerTest, LinkedStartStartsBothAndAUserStopOfEitherStopsBoth)
{
    // Both passes use the same driver. The second is meaningful only because the first leaves it
    // idle, with no requests and with m_ran emptied.
    for (const bool stopThroughPrediction : {true, false}) {
        SCOPED_TRACE(stopThroughPrediction ? "stopped as prediction system" : "stopped as trade system");
        m_log.clear();
        m_pm->m_bLinkTraining = TRUE;
        CMainFrame* frame = WithFrame();
        m_driver.StartPredictionTraining();
        EXPECT_EQ(Count("pred.StartTraining"), 1);
        EXPECT_EQ(Count("trade.Train"), 1);
        EXPECT_EQ(m_driver.m_bPredTraining, 1);
        EXPECT_EQ(m_driver.m_bTradeTraining, 1);
        EXPECT_TRUE(frame->m_bAnimating);
        EXPECT_EQ(Status(frame), "Training");
        EXPECT_TRUE(m_document->IsModified());

        if (stopThroughPrediction)
            m_driver.StopPredictionTraining(1);
        else
            m_driver.StopTradeTraining(1);
        // At least one call is asked for, not exactly one, so a linked stop may reach the same
        // engine more than once.
        EXPECT_GE(Count("pred.StopTraining"), 1);
        EXPECT_GE(Count("trade.StopTraining"), 1);
        EXPECT_EQ(m_driver.m_bPredRequested, 0);
        EXPECT_EQ(m_driver.m_bTradeRequested, 0);

        // The engines end and report it: nothing is wanted any more, nothing trains.
        m_engines.pred->training = FALSE;
        m_engines.trade->training = 0;
        // The stop calls do not clear the engines' training fields in this test, so the ends are
        // scripted by hand. With no request left and no engine training, the reports take the
        // driver to "Idle". The message arguments are not checked here.
        m_driver.OnPredSysTraining(0x1234, 0);
        m_driver.OnTradeSysTraining(7, 0);
        EXPECT_EQ(m_driver.IsTrainingActive(1), 0);
        EXPECT_FALSE(frame->m_bAnimating);
        EXPECT_EQ(Status(frame), "Idle");
        EXPECT_EQ(m_ran, (std::vector<int>{0, 1})) << "each end lets a waiting task run";
        m_ran.clear();
    }
}

// The test does not touch m_bLinkTraining and so depends on the program manager starting out
// unlinked. Each start or stop must leave the other system's engine and request as they were.
TEST_F(SystemsHandlerTest, UnlinkedStartsAndStopsTouchOneSystem)
{
    m_driver.StartPredictionTraining();
    EXPECT_EQ(Count("pred.StartTraining"), 1);
    EXPECT_EQ(Count("trade.Train"), 0);
    EXPECT_EQ(m_driver.m_bTradeRequested, 0);
    m_driver.StartTradeTraining();
    EXPECT_EQ(Count("trade.Train"), 1);
    m_driver.StopTradeTraining(1);
    EXPECT_EQ(Count("trade.StopTraining"), 1);
    EXPECT_EQ(Count("pred.StopTraining"), 0);
    EXPECT_EQ(m_driver.m_bPredRequested, 1);
    EXPECT_EQ(m_driver.m_bTradeRequested, 0);
}

// Each linked start could call for the other one again. One call per engine shows that a failure
// does not bounce between them. The request outlives the failure while the training marks stay at
// 0.
TEST_F(SystemsHandlerTest, ALinkedStartThatFailsIsTriedOnceAndKeepsItsRequest)
{
    m_pm->m_bLinkTraining = TRUE;
    m_engines.pred->startResult = E_FAIL;
    m_engines.trade->trainResult = E_FAIL;
    m_driver.StartPredictionTraining();
    EXPECT_EQ(Count("pred.StartTraining"), 1);
    EXPECT_EQ(Count("trade.Train"), 1);
    EXPECT_EQ(m_driver.m_bPredTraining, 0);
    EXPECT_EQ(m_driver.m_bTradeTraining, 0);
    EXPECT_EQ(m_driver.m_bPredRequested, 1);
}

TEST_F(SystemsHandlerTest, AStartTheEngineRefusesIsNoTrainingRun)
{
    // The engines answer S_FALSE when they refuse to start (no usable data, a best signal that
    // cannot be scored); such a start must not count as a run that is on its way.
    for (const HRESULT answer : {S_FALSE, E_FAIL}) {
        m_engines.pred->startResult = answer;
        m_engines.trade->trainResult = answer;
        m_driver.StartPredictionTraining();
        m_driver.StartTradeTraining();
        EXPECT_EQ(m_driver.m_bPredTraining, 0) << answer;
        EXPECT_EQ(m_driver.m_bTradeTraining, 0) << answer;
        // The second argument 1 also counts starts that are on their way. The result 0 therefore
        // shows that a refused start leaves no such mark behind, whichever system is asked about.
        EXPECT_EQ(m_driver.IsTraining(CZEVASystemsHandler::kEitherSystem, 1), 0) << answer;
        EXPECT_EQ(m_driver.IsTrainingActive(0), 1) << "the requests stay for a later try";
        // Drops the requests that the refused starts left, so that the next answer is tried from a
        // clean state.
        m_driver.ClearTrainingRequests();
    }
}

// "Idle" during training is answered with "Training" and the pane is left alone. An empty text
// means that the driver picks the word that fits the state and shows it. Other texts are shown as
// given, even while a system trains.
TEST_F(SystemsHandlerTest, AnIdleStatusNeverHidesATrainingSystem)
{
    CMainFrame* frame = WithFrame();
    const struct {
        BOOL training;
        const char* text;
        const char* answer;
        const char* shown;
    } cases[] = {
        {TRUE, "Idle", "Training", "Loading"}, // unchanged
        {TRUE, "", "Training", "Training"},    {FALSE, "", "Idle", "Idle"},
        {FALSE, "Idle", "Idle", "Idle"},       {TRUE, "Evaluating", "Evaluating", "Evaluating"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        m_engines.pred->training = FALSE;
        // Puts a known text in the pane, so that a pane left unchanged can be told from one that
        // was rewritten. The row's training state is set only afterwards.
        m_driver.SetStatus("Loading");
        m_engines.pred->training = c.training;
        EXPECT_EQ(m_driver.SetStatus(c.text).str(), c.answer);
        EXPECT_EQ(Status(frame), c.shown);
    }
    // Without a main window nothing is shown.
    m_driver.m_pMainWnd = nullptr;
    EXPECT_EQ(m_driver.SetStatus("Training").str(), "");
    // The frame still exists and keeps the text of the last row, which shows that the call without
    // a main window did not reach it.
    EXPECT_EQ(Status(frame), "Evaluating");
}

// A training system is left alone without a question. Otherwise the user is asked only when there
// is more than one generation to lose: 5 generations bring up the box, 1 does not. Only a reset
// that really happens marks the document as modified.
TEST_F(SystemsHandlerTest, TheTradeSystemResetAsksOnlyForATrainedIdleSystem)
{
    const struct {
        LONG training;
        INT generations;
        int answer; // the box's answer; 0: no box expected
        bool reset;
    } cases[] = {
        {1, 5, 0, false}, // training: nothing, no question
        {0, 5, IDNO, false},
        {0, 5, IDYES, true},
        {0, 1, 0, true}, // one generation: reset without asking
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "training " << c.training << " generations " << c.generations);
        m_log.clear();
        // The recorder keeps the boxes of earlier rows, so each row is judged by the difference.
        const size_t boxes = m_boxes.Count();
        m_document->SetModifiedFlag(FALSE);
        m_engines.trade->training = c.training;
        m_engines.trade->generations = c.generations;
        // The answer must be queued beforehand, because the box is answered while
        // ResetTradeSystem() is still running.
        if (c.answer) m_boxes.QueueAnswer(c.answer);
        m_driver.ResetTradeSystem();
        // This has to be fatal, since back() on an empty list of calls would be undefined.
        ASSERT_EQ(m_boxes.Count() - boxes, c.answer ? 1u : 0u);
        if (c.answer) {
            const MessageBoxCall box = m_boxes.Calls().back();
            EXPECT_EQ(box.text.str(), "This will erase all saved solutions\n      Do you want to continue?");
            // The mask keeps only the bits that choose the buttons, so an icon or a default button
            // would not matter.
            EXPECT_EQ(box.type & MB_TYPEMASK, static_cast<UINT>(MB_YESNO));
        }
        EXPECT_EQ(Count("trade.Reset"), c.reset ? 1 : 0);
        EXPECT_EQ(m_document->IsModified(), c.reset ? TRUE : FALSE);
    }
}

// An empty book stops the start after the request has been noted. The engine is not called, the
// auto-train timer is not armed, and neither the status text nor the document's modified mark
// changes.
TEST_F(SystemsHandlerTest, NothingToTrainOnOnlyRecordsTheRequest)
{
    CMainFrame* frame = WithFrame();
    m_driver.SetStatus("Ready");
    m_engines.book->entries = 0;
    m_driver.StartPredictionTraining();
    EXPECT_EQ(m_driver.m_bPredRequested, 1);
    EXPECT_EQ(m_driver.m_bPredTraining, 0);
    EXPECT_EQ(Count("pred.StartTraining"), 0);
    EXPECT_EQ(m_driver.m_bAutoTrainArmed, 0);
    EXPECT_EQ(Status(frame), "Ready");
    EXPECT_FALSE(m_document->IsModified());
}

// The engine is asked whether it can train before it is told to. The refusal costs only the start;
// the request stays for a later try.
TEST_F(SystemsHandlerTest, ATradeSystemThatCannotTrainIsNotStarted)
{
    m_engines.trade->canTrain = 0;
    m_driver.StartTradeTraining();
    EXPECT_EQ(Count("trade.Train"), 0);
    EXPECT_EQ(m_driver.m_bTradeTraining, 0);
    EXPECT_EQ(m_driver.m_bTradeRequested, 1);
}

// The first argument chooses the system. The second decides whether a start the driver has made
// counts before the engine itself reports that it trains.
TEST_F(SystemsHandlerTest, TrainingStateCountsPendingStartsOnlyWhenAsked)
{
    m_engines.pred->trainsOnStart = FALSE; // started, its thread not yet running
    m_driver.StartPredictionTraining();
    EXPECT_EQ(m_driver.IsTraining(CZEVASystemsHandler::kPredictionSystem, 0), 0);
    EXPECT_EQ(m_driver.IsTraining(CZEVASystemsHandler::kPredictionSystem, 1), 1);
    EXPECT_EQ(m_driver.IsTraining(CZEVASystemsHandler::kEitherSystem, 1), 1);
    EXPECT_EQ(m_driver.IsTraining(CZEVASystemsHandler::kTradeSystem, 1), 0);
    // A number that names no system yields 0, even though a prediction start is pending.
    EXPECT_EQ(m_driver.IsTraining(5, 1), 0);
    m_engines.trade->training = 1;
    // The driver never started the trade system here. The answer comes from the engine's own
    // state, so pending starts need not be counted.
    EXPECT_EQ(m_driver.IsTraining(CZEVASystemsHandler::kEitherSystem, 0), 1);
    // Without a document nothing is linked and nothing counts.
    CZEVASystemsHandler unlinked;
    EXPECT_EQ(unlinked.IsTraining(CZEVASystemsHandler::kEitherSystem, 1), 0);
}

// The run ended without a stop from the user, so its request is still set. That keeps the frame
// animated, holds back waiting tasks and sends the message on to other windows with its parameters
// unchanged.
TEST_F(SystemsHandlerTest, AnEndStillWantedKeepsTrainingOnAndIsPassedOn)
{
    Listen();
    CMainFrame* frame = WithFrame();
    m_driver.StartPredictionTraining();
    m_engines.pred->training = FALSE; // the run ended by itself, the user still wants it
    m_driver.OnPredSysTraining(0x1234, 9);
    WaitHeard(1);
    ASSERT_EQ(m_listener.heard.size(), 1u);
    EXPECT_EQ(m_listener.heard[0], (TDeferredMessage{UM_PREDSYSTRAINING, 0x1234, 9}));
    EXPECT_EQ(m_driver.m_bPredTraining, 0);
    EXPECT_EQ(m_driver.m_bPredRequested, 1);
    EXPECT_TRUE(frame->m_bAnimating);
    EXPECT_TRUE(m_ran.empty());

    // While the view waits for training to stop the end is not passed on, and the task runs.
    m_flags.m_bWaitingForTrainingStop = 1;
    // The waiting flag outranks the prediction request that is still set: the runner is called,
    // with 1 for the trade system, and the listener's count stays at one.
    m_driver.OnTradeSysTraining(3, 4);
    PumpUntilIdle();
    EXPECT_EQ(m_listener.heard.size(), 1u);
    EXPECT_EQ(m_ran, std::vector<int>{1});
}

// No portfolio exists in this fixture, so there is no other file to move to. The driver then
// starts the same system again, arms the auto-train timer and lets no waiting task run.
TEST_F(SystemsHandlerTest, AnEarlyStopWithoutAnotherFileTrainsTheWantedSystemAgain)
{
    Listen();
    CMainFrame* frame = WithFrame();
    m_driver.StartTradeTraining();
    m_engines.trade->training = 0;
    m_engines.trade->early = 1;
    // Forgets the first start, so that the single "trade.Train" counted below can only be the
    // restart.
    m_log.clear();
    m_driver.OnTradeSysTraining(5, 6);
    WaitHeard(1);
    EXPECT_EQ(m_listener.heard, (std::vector<TDeferredMessage>{{UM_TRADESYSTRAINING, 5, 6}}));
    EXPECT_EQ(Count("trade.Train"), 1);
    EXPECT_EQ(m_driver.m_bTradeRequested, 1);
    EXPECT_EQ(m_driver.m_bTradeTraining, 1);
    EXPECT_EQ(m_driver.m_bAutoTrainArmed, 1);
    EXPECT_EQ(m_flags.m_bWaitingForTrainingStop, 0);
    EXPECT_TRUE(frame->m_bAnimating);
    EXPECT_TRUE(m_ran.empty());
}

TEST_F(SystemsHandlerTest, AnEarlyStopOfWhatIsNoLongerWantedEndsTraining)
{
    CMainFrame* frame = WithFrame();
    m_driver.StartTradeTraining();
    // The request is withdrawn before the early stop is reported. That alone turns the restart of
    // the previous test into a normal end: status "Idle", no animation, no timer, and the runner
    // called with 1.
    m_driver.StopTradeTraining(1);
    m_engines.trade->training = 0;
    m_engines.trade->early = 1;
    m_driver.OnTradeSysTraining(5, 6);
    EXPECT_EQ(m_driver.m_bTradeRequested, 0);
    EXPECT_EQ(m_driver.m_bAutoTrainArmed, 0);
    EXPECT_FALSE(frame->m_bAnimating);
    EXPECT_EQ(Status(frame), "Idle");
    EXPECT_EQ(m_ran, std::vector<int>{1});
}

TEST_F(SystemsHandlerTest, AWaitingTaskStopsBothSystemsUntilTheQueueEmpties)
{
    m_driver.StartPredictionTraining();
    m_driver.StartTradeTraining();
    m_log.clear();
    m_tasks.AddPendingTask(ePendingAutoSave);
    // A period of -1 leaves the choice to the driver. The steps of 999 ms and 1 ms below show that
    // it takes one second.
    m_driver.StartTimer(CZEVASystemsHandler::kStopForTasksTimer, static_cast<UINT>(-1));
    Advance(999);
    EXPECT_TRUE(m_log.empty());
    Advance(1);
    EXPECT_EQ(m_flags.m_bWaitingForTrainingStop, 1);
    // The whole log is compared, so the order counts as well: the prediction system is stopped
    // first, and each engine is told once.
    EXPECT_EQ(m_log, (Log{"pred.StopTraining", "trade.StopTraining"}));

    // A running task holds the stop back.
    m_log.clear();
    m_flags.m_bTaskRunning = 1;
    Advance(1000);
    EXPECT_TRUE(m_log.empty());

    m_flags.m_bTaskRunning = 0;
    // This code empties the queue and does not name a single task. The waiting flag is cleared
    // too, as if the stop had been dealt with.
    m_tasks.RemovePendingTask(ePendingClearAll);
    m_flags.m_bWaitingForTrainingStop = 0;
    Advance(1000); // finds nothing waiting: the timer stops
    m_tasks.AddPendingTask(ePendingAutoSave);
    // The tick that found the queue empty ended the timer. A task added afterwards does not revive
    // it, so five more seconds bring no stop; someone must start the timer again.
    Advance(5000);
    EXPECT_TRUE(m_log.empty());
}

// The clock counts seconds, intervals are given in milliseconds, and IsAutoTrainDueWithin() takes
// minutes. Without a group the timer is due after 300 s, which is within 5.0 minutes but not
// within 4.9, or 294 s.
TEST_F(SystemsHandlerTest, TheAutoTrainTimerKeepsItsDueTime)
{
    QxSetFixedNow(1'000'000);
    EXPECT_FALSE(m_driver.IsAutoTrainDueWithin(1000.0));
    EXPECT_EQ(m_driver.ArmAutoTrainTimer(-1), 1);
    EXPECT_EQ(m_driver.m_nAutoTrainInterval, CZEVASystemsHandler::kNoGroupAutoTrainInterval);
    EXPECT_EQ(m_driver.m_tAutoTrainDue, 1'000'300);
    EXPECT_TRUE(m_driver.IsAutoTrainDueWithin(5.0));
    EXPECT_FALSE(m_driver.IsAutoTrainDueWithin(4.9));
    // Armed again with the same interval, the due time stays.
    QxSetFixedNow(1'000'100);
    m_driver.ArmAutoTrainTimer(-1);
    // Arming again 100 s later with an equal interval must not push the due time back to
    // 1'000'400, or frequent calls could postpone the tick for ever.
    EXPECT_EQ(m_driver.m_tAutoTrainDue, 1'000'300);
    m_driver.ArmAutoTrainTimer(60000);
    // A different interval counts from the present: 1'000'100 plus 60 s gives 1'000'160.
    EXPECT_EQ(m_driver.m_tAutoTrainDue, 1'000'160);
    m_driver.StopTimer(CZEVASystemsHandler::kAutoTrainTimer);
    EXPECT_EQ(m_driver.m_bAutoTrainArmed, 0);
    EXPECT_EQ(m_driver.m_nAutoTrainInterval, -1);
    EXPECT_FALSE(m_driver.IsAutoTrainDueWithin(1000.0));
}

// The argument -1 stands for the program manager's current population size, 24 here. Any other
// number tested is passed to the engine as it is.
TEST_F(SystemsHandlerTest, TheSolutionsAreInitialisedWithTheCurrentPopulation)
{
    m_driver.InitializeSolutions(-1);
    EXPECT_EQ(Count("pred.InitializeSolutions(24)"), 1);
    EXPECT_EQ(m_pm->GetPopulationSize(), 24);
    EXPECT_EQ(m_pm->GetSelectedSolution(), 0);
    m_driver.InitializeSolutions(10);
    EXPECT_EQ(Count("pred.InitializeSolutions(10)"), 1);
}

TEST_F(SystemsHandlerTest, MissingEnginesMakeEveryCallNothing)
{
    // Leaves the container in place but without engines, so each call below must cope with finding
    // none. StopAllTrainingAndWait() in particular has to return although no engine will ever
    // report an end.
    m_container.ReleaseGeneticNN();
    m_container.ReleaseTradeSystemBase();
    m_driver.StartPredictionTraining();
    m_driver.StartTradeTraining();
    m_driver.ResetTradeSystem();
    m_driver.StopAllTrainingAndWait();
    EXPECT_EQ(m_driver.m_bPredTraining, 0);
    EXPECT_EQ(m_driver.m_bTradeTraining, 0);
    EXPECT_EQ(m_driver.WasEarlyStop(0), 0);
    EXPECT_EQ(m_driver.IsTraining(CZEVASystemsHandler::kEitherSystem, 0), 0);
    EXPECT_TRUE(m_log.empty());
}

// A document that holds the test's engines.
class EnginesDocument : public CZEVADoc {
public:
    // Fills in the two pointers that LinkEngines() reads from the document, so a driver needs to
    // be given nothing but the document.
    explicit EnginesDocument(CCOMContainer* container, CZEVAProgMngr* manager)
    {
        m_pContainer = container;
        m_pProgMngr = manager;
    }
};

// The main view as the driver addresses it: counts UM_ENGINESLINKED.
class LinkedView : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == UM_ENGINESLINKED) ++linked;
        return CWnd::WindowProc(message, wParam, lParam);
    }
    int linked = 0;
};

// The prediction engine is linked first, then the trade system gets the program manager and its
// parent window. The view is told only when there is a trade system. Both passes return 1, so a
// missing trade system is no failure.
TEST_F(SystemsHandlerTest, TheFirstLinkHandsTheEnginesTheirPartnersAndTellsTheView)
{
    for (const bool withTrade : {true, false}) {
        SCOPED_TRACE(withTrade ? "with a trade system" : "without a trade system");
        m_log.clear();
        m_engines.Install(m_container, true, withTrade);
        EnginesDocument document(&m_container, m_pm);
        LinkedView view;
        ASSERT_TRUE(view.CreateEx(0, nullptr, "view", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr));
        // The handle is shared by the whole program. It is borrowed for this pass and put back
        // before the view is destroyed, so that later code does not send to a dead window.
        HWND* handle = MainViewHandleAddress();
        const HWND previous = *handle;
        *handle = view.m_hWnd;
        {
            // The inner scope destroys the driver while the document and the view it uses still
            // exist.
            CZEVASystemsHandler driver;
            driver.m_pDocument = &document; // linked later, not by Create
            EXPECT_EQ(driver.LinkEngines(), 1);
            const Log expected =
                withTrade ? Log{"pred.LinkPtrs", "trade.AttachProgramManager", "trade.SetParentWnd"}
                          : Log{"pred.LinkPtrs"};
            EXPECT_EQ(m_log, expected);
            EXPECT_EQ(view.linked, withTrade ? 1 : 0) << "without a view of its own the main view hears it";
            EXPECT_EQ(driver.m_pProgMngr, m_pm);
            // Linked once: the next call changes nothing.
            EXPECT_EQ(driver.LinkEngines(), 1);
            EXPECT_EQ(m_log, expected);

            // Marks the engines as unlinked again. Relinking repeats the trade system's part only,
            // without "pred.LinkPtrs", and clears the mark even when there is no trade system.
            document.SetEnginesNotLinked(1);
            m_log.clear();
            driver.RelinkTradeSystem();
            EXPECT_EQ(document.GetEnginesNotLinked(), 0);
            EXPECT_EQ(m_log, withTrade ? (Log{"trade.AttachProgramManager", "trade.SetParentWnd"}) : Log{});
        }
        *handle = previous;
        view.DestroyWindow();
    }
    CZEVASystemsHandler orphan;
    EXPECT_EQ(orphan.LinkEngines(), 0) << "nothing to link without a document";
}

} // namespace
