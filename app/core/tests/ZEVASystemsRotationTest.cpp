// The training driver's rotation through the portfolio's prediction files, over scripted engines
// and a portfolio of one or three files: the prediction stored each interval, the auto-save while
// training, the change of the training file, a file that cannot train, an early stop and the
// resumption by the portfolio view's switches.
#include "app/core/ZEVASystemsHandler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

#include "app/core/PortfolioDocument.h"
#include "app/core/ViewQueues.h"
#include "app/core/ZEVADoc.h"
#include "app/core/tests/MainFrameTestKit.h"
#include "app/core/tests/TrainingEngineFakes.h"
#include "foundation/programs/MainViewQuery.h"
#include "platform/core/WinMessages.h"
#include "portfolio/PortfolioInvestment.h"
#include "portfolio/tests/PortfolioFixtures.h"

using namespace trainingfakes;

namespace {

// The portfolio opens its files into the program's document; listed paths fail to open.
class RotationDocument : public IPredictionDocument {
public:
    // Keeps a reference, so the driver and the portfolio see the same path and modified mark. The
    // CZEVADoc must outlive every use of this object.
    explicit RotationDocument(CZEVADoc& doc) : m_doc(doc) {}
    BOOL IsModified() override { return m_doc.IsModified(); }
    void SetModifiedFlag(BOOL modified) override { m_doc.SetModifiedFlag(modified); }
    CString GetOpenPath() override { return m_doc.GetPathName(); }
    CString GetPathName() override { return m_doc.GetPathName(); }
    void SetPathName(const CString& path, BOOL) override { m_doc.SetPathName(path, FALSE); }
    // Reports success without writing anything, which lets a change of file go past its save step
    // with no real files on disk.
    BOOL DoFileSave() override { return TRUE; }
    BOOL OnSaveDocument(const CString&) override { return TRUE; }
    // The path is noted before the failure check, so refused attempts appear in the list too. A
    // refused open leaves the document's path as it was.
    BOOL OnOpenDocument(const CString& path) override
    {
        opened.push_back(path.str());
        if (failing.count(path.str())) return FALSE;
        m_doc.SetPathName(path, FALSE);
        return TRUE;
    }
    std::vector<std::string> opened;
    std::set<std::string> failing;

private:
    CZEVADoc& m_doc;
};

// Supplies what the portfolio asks of the program. Only the prediction document is real: there is
// no main view, no path is offered for saving, and a training run is always reported as being on.
class RotationHost : public IPortfolioDocumentHost {
public:
    explicit RotationHost(CZEVADoc& doc) : document(doc) {}
    HWND GetMainViewWindow() override { return nullptr; }
    void SetPortfolioTitle(const CString&) override {}
    BOOL AskSavePortfolioPath(CString&) override { return FALSE; }
    IPredictionDocument* GetPredictionDocument() override { return &document; }
    BOOL IsPortfolioTrainingRun() override { return TRUE; }
    RotationDocument document;
};

// A portfolio view that answers the current-investment query.
class AnsweringPortfolioView : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The low word of wParam carries the query and the high word 1. The answer is written
        // through lParam, so a null pointer there is not answered, and the return value 1 tells
        // the sender that the handle was filled in.
        if (message == UM_MAINVIEWQUERY && wParam == MAKELONG(kQueryPortfolioInvestment, 1) && lParam && investment) {
            *reinterpret_cast<InvestmentHandle*>(lParam) = investment->GetHandle();
            return 1;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    // While this is null the query falls through to the base class, as it would in a window that
    // does not know it.
    CZEVAPortfolioInvestment* investment = nullptr;
};

// The wiring matches that of the other driver tests, with a host and a portfolio added so that the
// driver has files to rotate through.
class RotationTest : public mainframe_test::MainFrameTest {
protected:
    void SetUp() override
    {
        MainFrameTest::SetUp();
        m_document = std::make_unique<CZEVADoc>();
        m_host = std::make_unique<RotationHost>(*m_document);
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "view", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
        m_engines.Install(m_container);
        ASSERT_TRUE(m_driver.Create(&m_parent, m_document.get(), &m_flags));
        m_driver.m_pProgMngr = m_pm;
        m_driver.m_pCOMContainer = &m_container;
        m_driver.m_pPendingTasks = &m_tasks;
        m_driver.SetPendingTaskRunner([this](int argument) { m_ran.push_back(argument); });
        // Stands in for the view: it notes the request, queues the task and, for a change of file,
        // tells the driver that the change has begun. It does not run the task. Tests that need
        // the task done call the driver's next step themselves.
        m_driver.SetTaskRequester([this](int code) {
            m_requested.push_back(code);
            m_tasks.AddPendingTask(code);
            if (code == ePendingChangeTrainingFile) m_driver.BeginChangingTrainingFile();
            return 1;
        });
    }
    void TearDown() override
    {
        if (m_portfolioView.m_hWnd) {
            m_pm->UnregisterWindow(&m_portfolioView, "portfolio view");
            m_portfolioView.DestroyWindow();
        }
        if (m_driver.m_hWnd) m_driver.DestroyWindow();
        if (m_parent.m_hWnd) m_parent.DestroyWindow();
        // The portfolio goes before the document, because it works through the host, and the host
        // refers to the document.
        m_portfolio.reset();
        m_document.reset();
        m_container.ReleaseAll();
        MainFrameTest::TearDown();
    }
    // A portfolio of the given files (symbols with '*'), the first one open and training.
    void MakePortfolio(const std::vector<std::string>& symbols)
    {
        m_portfolio.reset(); // one portfolio document at a time is the program's
        m_portfolio = std::make_unique<CPortfolioDocument>(m_host.get());
        CPortfolioGroup* group = MakeGroup("Run", 1, symbols);
        // The period is in seconds, so the group's auto-train tick comes after 60000 ms.
        group->UpdatePeriod = CTimeSpan(60);
        m_portfolio->AddGroup(group);
        m_portfolio->SetCurrentGroup(0);
        // Sets the path directly and not through the portfolio, so the host's list of opened files
        // starts empty and later holds only what the driver opened.
        m_document->SetPathName(m_portfolio->GetFirstPredictionFile(1), FALSE);
    }
    // Starts both systems and then forgets those calls, so that counts in the tests cover only
    // what happens afterwards.
    void TrainBoth()
    {
        m_driver.StartPredictionTraining();
        m_driver.StartTradeTraining();
        m_log.clear();
    }
    TPredSysResults Results(float basePrice)
    {
        TPredSysResults r;
        r.Name = "forecast";
        // The price is the mark by which a test recognises this result in an investment.
        r.BasePrice = basePrice;
        return r;
    }
    CString OpenFile() const { return m_document->GetPathName(); }
    int Count(const std::string& call) const
    {
        return static_cast<int>(std::count(m_log.begin(), m_log.end(), call));
    }

    Log m_log;
    ScriptedEngines m_engines{m_log};
    CCOMContainer m_container;
    std::unique_ptr<CZEVADoc> m_document;
    std::unique_ptr<RotationHost> m_host;
    std::unique_ptr<CPortfolioDocument> m_portfolio;
    CWnd m_parent;
    TTrainingControlFlags m_flags;
    CPendingTaskQueue m_tasks;
    std::vector<int> m_ran;
    // Keeps each request in order, even after the matching task has been taken off m_tasks.
    std::vector<int> m_requested;
    CZEVASystemsHandler m_driver;
    AnsweringPortfolioView m_portfolioView;
};

// The first portfolio has two files but only one with '*', so there is nothing to switch to: the
// prediction is stored at once and an auto-save follows. With three marked files the tick asks for
// a change instead, and storing is left to that change.
TEST_F(RotationTest, EachIntervalStoresThePredictionAndSwitchesOnlyWithSeveralFiles)
{
    const struct {
        std::vector<std::string> symbols;
        bool switches;
    } cases[] = {
        {{"*AAA", "BBB"}, false},
        {{"*AAA", "*BBB", "*CCC"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.symbols.size());
        MakePortfolio(c.symbols);
        m_requested.clear();
        m_tasks.RemovePendingTask(ePendingClearAll);
        TrainBoth();
        m_driver.SetLatestPredSysResults(Results(12.5f));
        CZEVAPortfolioInvestment* item = m_portfolio->GetCurrentInvestment();
        ASSERT_NE(item, nullptr);

        // Together with the next step this makes 60000 ms, the group's 60 s.
        Advance(59999);
        EXPECT_TRUE(m_requested.empty()) << "not before the group's interval";
        Advance(1);
        if (c.switches) {
            EXPECT_EQ(m_requested, std::vector<int>{ePendingChangeTrainingFile});
            EXPECT_EQ(m_driver.m_bChangingFile, 1);
            // 12.5 has an exact float value, so the plain comparison is reliable.
            EXPECT_FALSE(item->PredSysResults.BasePrice == 12.5f) << "stored on the change, not now";
        } else {
            EXPECT_FLOAT_EQ(item->PredSysResults.BasePrice, 12.5f);
            // The log worker reports back; training still runs, so an auto-save is asked for.
            WaitServingSentMessages(
                [&] {
                    PumpUntilIdle();
                    return !m_requested.empty();
                },
                5, 5000);
            EXPECT_EQ(m_requested, std::vector<int>{ePendingAutoSave});
            EXPECT_EQ(m_driver.m_bChangingFile, 0);
        }
        // Stops the timers and clears the training marks by hand, so that no tick or state of this
        // portfolio reaches the next one.
        m_driver.StopTimer(CZEVASystemsHandler::kAutoTrainTimer);
        m_driver.StopTimer(CZEVASystemsHandler::kDeferredStepTimer);
        m_driver.m_bChangingFile = 0;
        m_engines.pred->training = FALSE;
        m_engines.trade->training = 0;
        m_driver.m_bPredTraining = m_driver.m_bTradeTraining = 0;
    }
}

// Follows one change through its stages: the tick asks for it, a first call only starts a delay, a
// second call saves and opens the next file, and training resumes once the view says that the data
// are in.
TEST_F(RotationTest, TheChangeSavesOpensTheNextFileAndResumesBothSystems)
{
    MakePortfolio({"*AAA", "*BBB", "*CCC"});
    TrainBoth();
    m_driver.SetLatestPredSysResults(Results(7.0f));
    CZEVAPortfolioInvestment* first = m_portfolio->GetCurrentInvestment();
    CMainFrame* frame = Make();
    m_driver.m_pMainWnd = frame;

    // Calls the tick's handler directly, which spares waiting for the group's interval.
    m_driver.OnAutoTrainTimer();
    ASSERT_EQ(m_requested, std::vector<int>{ePendingChangeTrainingFile});
    EXPECT_EQ(frame->m_wndStatusBar.GetPaneText(0).str(), "Changing Training File...");

    // The view ran task 2 once training had stopped: first the change waits for timer 33.
    m_engines.pred->training = FALSE;
    m_engines.trade->training = 0;
    // The driver is called from inside the running task, so the flags must name that task as the
    // current one.
    m_flags.m_bTaskRunning = 1;
    m_flags.m_nCurrentTask = ePendingChangeTrainingFile;
    int mayGoOn = 0;
    // The result 0 means not finished yet. The driver also clears the running mark, so the view is
    // free during the delay.
    EXPECT_EQ(m_driver.OnTrainingFileSwitched(4, &mayGoOn), 0);
    EXPECT_EQ(m_flags.m_bTaskRunning, 0);
    // After two seconds the runner is called with the same argument 4, which asks the view to run
    // the task again.
    Advance(2000);
    EXPECT_EQ(m_ran, std::vector<int>{4});

    // Then it completes: saved, stored, the next file open and both systems started on it.
    m_flags.m_bTaskRunning = 1;
    EXPECT_EQ(m_driver.OnTrainingFileSwitched(4, &mayGoOn), 1);
    // The result goes to the investment whose file was open when the change began, not to the one
    // opened after it.
    EXPECT_FLOAT_EQ(first->PredSysResults.BasePrice, 7.0f);
    EXPECT_EQ(OpenFile(), CString("/files/BBB.zpf"));
    EXPECT_EQ(m_host->document.opened, std::vector<std::string>{"/files/BBB.zpf"});
    EXPECT_EQ(mayGoOn, 0) << "the new file's load lets the systems go on";
    EXPECT_EQ(m_flags.m_bWaitingForTrainingStop, 0);
    EXPECT_EQ(frame->m_wndStatusBar.GetPaneText(0).str().find("Changing"), std::string::npos);

    // The view takes task 2 off its queue; the new file's data are loaded: both requested
    // systems train on it.
    m_flags.m_bTaskRunning = 0;
    m_tasks.RemovePendingTask(ePendingChangeTrainingFile);
    // Opening the file starts nothing by itself. The requests made before the change are still
    // set, and they are what starts each engine once here.
    m_driver.ResumeTraining();
    EXPECT_EQ(Count("pred.StartTraining"), 1);
    EXPECT_EQ(Count("trade.Train"), 1);
    EXPECT_EQ(m_driver.m_bAutoTrainArmed, 1);
}

// A tick that finds a task running must not be lost for a whole interval. It sets the interval to
// 1000 ms, so the request comes at the first tick after the view is free: at 62 s here, after
// ticks at 60 s and 61 s found it busy.
TEST_F(RotationTest, ATickWhileTheViewRunsATaskTriesAgainEverySecond)
{
    MakePortfolio({"*AAA", "*BBB"});
    TrainBoth();
    m_flags.m_bTaskRunning = 1;
    Advance(60000);
    EXPECT_TRUE(m_requested.empty());
    EXPECT_EQ(m_driver.m_nAutoTrainInterval, 1000);
    Advance(1000);
    EXPECT_TRUE(m_requested.empty());
    m_flags.m_bTaskRunning = 0;
    Advance(1000);
    EXPECT_EQ(m_requested, std::vector<int>{ePendingChangeTrainingFile});
}

TEST_F(RotationTest, FilesThatCannotTrainAreReportedOnceEachAndSkipped)
{
    MakePortfolio({"*AAA", "*BBB", "*CCC"});
    std::vector<std::string> shown;
    // Takes the place of the message box, so that the reports can be read without anyone answering
    // them.
    m_portfolio->MessageShower = [&](const MessageBoxCall& call, int, const CString&) {
        shown.push_back(call.text.str());
        return IDOK;
    };
    // Sets the requests without starting anything, so that the first attempts to train, and their
    // failures, happen inside ResumeTraining().
    m_driver.m_bPredRequested = 1;
    m_driver.m_bTradeRequested = 1;
    m_engines.pred->startResult = E_FAIL;
    m_engines.trade->canTrain = 0;

    // AAA cannot train: reported and BBB opened; once its data are in, BBB cannot train either.
    m_driver.ResumeTraining();
    EXPECT_EQ(OpenFile(), CString("/files/BBB.zpf"));
    // The next attempt needs its own call, because a newly opened file is tried only once its data
    // have been loaded.
    m_driver.ResumeTraining();
    EXPECT_EQ(shown, (std::vector<std::string>{"Cannot train on AAA.zpf.\nTraining next file...",
                                               "Cannot train on BBB.zpf.\nTraining next file..."}));
    EXPECT_EQ(OpenFile(), CString("/files/CCC.zpf"));
    EXPECT_EQ(m_driver.GetLastFailedFile(), CString("BBB.zpf"));

    // The last failed file again: no second report, no timer.
    shown.clear();
    // BBB is the file remembered as the last failure. Without that memory, a portfolio in which no
    // file can train would go on reporting and switching without end.
    m_document->SetPathName("/files/BBB.zpf", FALSE);
    m_driver.ResumeTraining();
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(m_driver.m_bAutoTrainArmed, 0);

    // A file that trains forgets the failure.
    m_engines.pred->startResult = S_OK;
    // The trade system still cannot train. One system that starts is enough to clear the
    // remembered failure and arm the timer.
    m_driver.ResumeTraining();
    EXPECT_EQ(m_driver.GetLastFailedFile(), CString());
    EXPECT_EQ(m_driver.m_bAutoTrainArmed, 1);
}

// With a second file in the rotation an early stop queues a change of file and does not train the
// same file again. The runner is called with the trade system's number, so the queued change can
// go ahead.
TEST_F(RotationTest, AnEarlyStopMovesTheRotationOn)
{
    MakePortfolio({"*AAA", "*BBB"});
    m_driver.StartTradeTraining();
    m_engines.trade->training = 0;
    m_engines.trade->early = 1;
    m_driver.OnTradeSysTraining(0, 0);
    EXPECT_TRUE(m_tasks.HasPendingTask(ePendingChangeTrainingFile));
    EXPECT_EQ(m_driver.m_bChangingFile, 1);
    EXPECT_EQ(m_ran, std::vector<int>{CZEVASystemsHandler::kTradeSystem});
}

// The step after storing a prediction can be reached by a timer or by the log worker's message.
// Both must end in the same request, which is an auto-save here because the portfolio has a single
// file.
TEST_F(RotationTest, TimerTwentyTwoAndALateReportBothRunTheDeferredStep)
{
    MakePortfolio({"*AAA"});
    TrainBoth();
    m_driver.StartTimer(CZEVASystemsHandler::kDeferredStepTimer, 0);
    Advance(1500);
    EXPECT_EQ(m_requested, std::vector<int>{ePendingAutoSave});
    m_requested.clear();
    m_tasks.RemovePendingTask(ePendingClearAll);
    // Sent and not posted, so the step has run by the time the call returns.
    m_driver.SendMessage(UM_LOGINFOWRITTEN, 0, 0);
    EXPECT_EQ(m_requested, std::vector<int>{ePendingAutoSave});
}

// Both systems are requested in both passes, but the investment allows only the trade system. When
// the portfolio view answers, its investment's switches hold the prediction system back. When no
// answer comes, the requests alone decide and both start.
TEST_F(RotationTest, ResumeTrainingFollowsThePortfolioViewsSwitches)
{
    MakePortfolio({"*AAA", "*BBB"});
    const struct {
        bool answers;
        int expectedPred, expectedTrade;
    } cases[] = {{true, 0, 1}, {false, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answers);
        m_log.clear();
        m_engines.pred->training = FALSE;
        m_engines.trade->training = 0;
        m_driver.m_bPredTraining = m_driver.m_bTradeTraining = 0;
        m_driver.m_bPredRequested = m_driver.m_bTradeRequested = 1;
        CZEVAPortfolioInvestment* item = m_portfolio->GetCurrentInvestment();
        item->TrainPredictionSystem = 0;
        item->TrainTradeSystem = 1;
        // The window is created in the answering pass only. It stays registered in the second,
        // where a null investment makes it leave the query unanswered.
        if (c.answers && !m_portfolioView.m_hWnd) {
            ASSERT_TRUE(m_portfolioView.CreateEx(0, nullptr, "pv", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr));
            ASSERT_TRUE(m_pm->RegisterWindow(&m_portfolioView, "portfolio view"));
            m_portfolioView.investment = item;
        }
        m_portfolioView.investment = c.answers ? item : nullptr;
        m_driver.ResumeTraining();
        EXPECT_EQ(Count("pred.StartTraining"), c.expectedPred);
        EXPECT_EQ(Count("trade.Train"), c.expectedTrade);
    }
}

} // namespace

namespace {

// The open path differs from the portfolio's "/files/BBB.zpf" only in case. It must not be taken
// for that file, so a switch is still due and BBB is really opened under the portfolio's spelling.
TEST_F(RotationTest, PathsThatDifferOnlyInCaseAreTwoFiles)
{
    MakePortfolio({"*AAA", "*BBB"});
    m_document->SetPathName("/files/bbb.zpf", FALSE);
    EXPECT_TRUE(m_driver.ShouldSwitchTrainingFile());
    EXPECT_EQ(m_driver.OpenNextTrainingFile(), 1);
    EXPECT_EQ(m_host->document.opened, std::vector<std::string>{"/files/BBB.zpf"});
    EXPECT_EQ(m_document->GetPathName(), CString("/files/BBB.zpf"));
}

} // namespace
