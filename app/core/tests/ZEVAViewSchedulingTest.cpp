// The main view's timetable on a set clock: the periods of its timers, the plan of the next
// download, the auto-save and its timing test, the data-range warning, the
// symbol question and the usage record of a new file.
#include "app/core/tests/ViewDataFixture.h"

#include <filesystem>

#include "foundation/net/ServiceHosts.h"
#include "foundation/net/WebFetchlink.h"
#include "foundation/time/tests/NewYorkMarket.h"
#include "platform/core/tests/HangGuard.h"
#include "platform/core/tests/FileTestSupport.h"
#include "platform/net/tests/LoopbackHttpServer.h"

namespace {

// A plain global, because the timer clock is installed as a function pointer and can carry no
// state of its own. It moves only when a test adds to it, so no test waits in real time.
ULONGLONG g_schedulingTicks = 0;
ULONGLONG SchedulingClock()
{
    return g_schedulingTicks;
}

// Fri 17 Jan 2025, 22:00 UTC.
constexpr int64_t kFridayAfterClose = 1737151200;

// The security-data double with the answers the scheduler and the checks ask for.
class ScheduleBook : public datafakes::FakeBook {
public:
    // The comma expression stores the answer first and then yields S_OK as the return value.
    STDMETHODIMP get_IsMetaStockData(LONG* out) override { return *out = metaStock, S_OK; }
    STDMETHODIMP get_SpecializedData(LONG* out) override { return *out = 0, S_OK; }
    STDMETHODIMP get_IsRealTimeData(LONG* out) override { return *out = realTime, S_OK; }
    // Reports success whatever the ratio is, so CheckDataRange gets a usable ratio in each case
    // and the outcome depends on the number alone.
    STDMETHODIMP GetCenteredRatio(double* r, LONG* success) override
    {
        *r = ratio;
        *success = 1;
        return S_OK;
    }
    // Nonzero marks the data as not downloadable: IsUpdateDue then answers FALSE although data are
    // to be kept up to date.
    LONG metaStock = 0;
    // Decides how long an intraday download waits after its planned time: 1210 s with 0, 10 s with
    // 1.
    LONG realTime = 0;
};

class ViewSchedulingTest : public viewdata::ViewDataTest {
protected:
    // There are two separate clocks: the fixed calendar time that due times are worked out from,
    // and the tick count that fires timers. Both are in place before the base fixture starts, so
    // what it sets up already reads them. Moving the ticks does not move the calendar.
    void SetUp() override
    {
        QxSetFixedNow(kFridayAfterClose);
        g_schedulingTicks = 0;
        m_previousClock = QxSetTimerClockForTesting(&SchedulingClock);
        ViewDataTest::SetUp();
    }
    // Undoes SetUp in reverse order. The base fixture closes down while both test clocks still
    // stand, and the real ones come back last.
    void TearDown() override
    {
        ViewDataTest::TearDown();
        QxSetTimerClockForTesting(m_previousClock);
        QxClearFixedNow();
    }
    // Opens the view and puts the schedule book in place of the engine's own. The old book is
    // released before its pointer is overwritten, and AddRef gives the engine a reference of its
    // own to an object that is really a member of this fixture. Returns nullptr if the view did
    // not open, so callers assert on the result before using it.
    RecordingView* OpenScheduled()
    {
        RecordingView* view = Open();
        if (!view) return nullptr;
        m_engines.ReleaseTickerbook();
        m_engines.m_pTickerbook = &m_scheduleBook;
        m_scheduleBook.AddRef();
        m_programManager.m_bKeepDataUpToDate = TRUE;
        m_document->SetPathName("/tmp/sched/MSFT.zvn", FALSE);
        return view;
    }
    // Moves the timer clock on and answers whether the timer fired by then.
    bool FiredAfter(UINT_PTR id, ULONGLONG ms)
    {
        m_view->timers.clear();
        g_schedulingTicks += ms;
        PumpUntilIdle();
        return std::find(m_view->timers.begin(), m_view->timers.end(), id) != m_view->timers.end();
    }
    // The timer fires after exactly ms (and not a millisecond before).
    void ExpectPeriod(UINT_PTR id, ULONGLONG ms)
    {
        EXPECT_FALSE(FiredAfter(id, ms - 1)) << "timer " << id << " too early";
        EXPECT_TRUE(FiredAfter(id, 1)) << "timer " << id << " not at " << ms << " ms";
    }

    ScheduleBook m_scheduleBook;
    QxTimerClock m_previousClock = nullptr;
};

// Timers 9, 12, 13, 19 and 21 ignore the period passed in and use a fixed one: asking for 7 ms on
// timer 9 still gives 500. Timer 42 has none of its own and takes the 1234 it is given.
TEST_F(ViewSchedulingTest, ArmTimerTakesEveryPeriodFromOneTable)
{
    RecordingView* view = OpenScheduled();
    ASSERT_NE(view, nullptr);
    const struct {
        UINT_PTR id;
        int period;
        ULONGLONG expected;
    } cases[] = {{9, 7, 500}, {12, -1, 250}, {13, 0, 75}, {19, -1, 660000}, {21, 3, 5000}, {42, 1234, 1234}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        view->ArmTimer(c.id, c.period);
        ExpectPeriod(c.id, c.expected);
        // Timers repeat until killed. Without this the 75 ms timer would go on ticking through the
        // 660000 ms of the next case.
        view->KillTimer(c.id);
    }
    // The wait is five times the period asked for, so a timer set on the view itself would have
    // been recorded by then.
    view->ArmTimer(34, 1000);
    EXPECT_FALSE(FiredAfter(34, 5000)) << "34 is the driver's";

    // The timers armed and killed above leave this at 0; arming timer 43 is what turns it to 1.
    EXPECT_EQ(view->IsAutoDownloadArmed(), 0);
    view->ArmTimer(43, 10000);
    EXPECT_EQ(view->IsAutoDownloadArmed(), 1);
    view->KillTimer(43);
}

// A period of -1 asks for the timer's own interval. Arming also stores when the next save is due,
// which IsAutoSaveAllowed later compares with the present. The stored interval is 910 s, while the
// timer itself runs 160 ms longer: 910160 ms.
TEST_F(ViewSchedulingTest, TheAutoSaveTimerSetsTheNextAutoSave)
{
    RecordingView* view = OpenScheduled();
    ASSERT_NE(view, nullptr);
    view->ArmTimer(CZEVAView::kAutoSaveTimer, -1);
    EXPECT_EQ(view->m_NextAutoSaveTime.GetTime(), kFridayAfterClose + 910);
    EXPECT_EQ(view->m_AutoSaveInterval.GetTotalSeconds(), 910);
    // The keeper is removed before the clock jumps by more than fifteen minutes, so that it takes
    // no part in the jump.
    view->m_pTimeKeeper.reset();
    view->GetTrainingFlags().m_bWaitingForTrainingStop = 1; // the tick itself is held, not its time
    ExpectPeriod(CZEVAView::kAutoSaveTimer, 910160);
    view->GetTrainingFlags().m_bWaitingForTrainingStop = 0;
}

// A pending reload counts as busy. The first tick, 20 ms after arming, then sets the timer to 1000
// ms instead of the usual 910 s, so the save is put off only briefly.
TEST_F(ViewSchedulingTest, ABusyViewTriesTheAutoSaveAgainInASecond)
{
    RecordingView* view = OpenScheduled();
    ASSERT_NE(view, nullptr);
    view->GetPendingTasks().AddPendingTask(ePendingReloadPriceData); // busy
    view->ArmTimer(CZEVAView::kAutoSaveTimer, 20);
    EXPECT_TRUE(FiredAfter(CZEVAView::kAutoSaveTimer, 20));
    ExpectPeriod(CZEVAView::kAutoSaveTimer, 1000);
    view->GetPendingTasks().RemovePendingTask(ePendingClearAll);
}

// The refusal is a window, not a single limit. A save due in 180 or 300 s makes an extra one
// needless; one due in 600 s is too far off to wait for, and with only 20 s left the save is
// allowed too. The edges lie between 20 and 180 s and between 300 and 600 s.
TEST_F(ViewSchedulingTest, AnExtraAutoSaveWaitsForOneThatIsComingSoon)
{
    RecordingView* view = OpenScheduled();
    ASSERT_NE(view, nullptr);
    const struct {
        int64_t dueInSeconds;
        BOOL allowed;
    } cases[] = {{180, FALSE}, {300, FALSE}, {600, TRUE}, {20, TRUE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dueInSeconds);
        // The calendar stands still, so the distance to the due time is exactly the case's number
        // of seconds.
        view->m_NextAutoSaveTime = CTime(kFridayAfterClose + c.dueInSeconds);
        EXPECT_EQ(view->IsAutoSaveAllowed(), c.allowed);
    }
    // Several files in training: only when the next auto-train step is near.
    m_portfolio.EnsureGroup(nullptr, 1);
    for (const char* file : {"/tmp/sched/A.zvn", "/tmp/sched/B.zvn"}) {
        int index = -1;
        CZEVAPortfolioInvestment* item =
            m_portfolio.AddPredictionFileToGroup(m_portfolio.GetGroup(0), &index, file, 0);
        ASSERT_NE(item, nullptr);
        // Only active items count as cycling; the assertion after the loop makes sure that both do
        // before the rule for several files is tried.
        item->Active = 1;
    }
    ASSERT_EQ(m_portfolio.CountCycling(), 2);
    // 600 s was allowed in the table above, so the refusal here comes from the two files in
    // training and not from the due time.
    view->m_NextAutoSaveTime = CTime(kFridayAfterClose + 600);
    EXPECT_FALSE(view->IsAutoSaveAllowed());
    // With the next auto-train step 120 s away the same due time is accepted.
    view->GetSystemsHandler()->ArmAutoTrainTimer(120000);
    EXPECT_TRUE(view->IsAutoSaveAllowed());
}

// An expected time already in the job is kept and the wait is added to it. The plan is 600 s
// ahead, so the timer runs 600 + 1210 = 1810 s without real-time data and 600 + 10 = 610 s with
// them.
TEST_F(ViewSchedulingTest, IntradayDataWaitForTheBarAndTheFeedsDelay)
{
    RecordingView* view = OpenScheduled();
    ASSERT_NE(view, nullptr);
    view->SetIntraday(1, 5);
    const struct {
        LONG realTime;
        int64_t extra;
    } cases[] = {{0, 1210}, {1, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.realTime);
        m_scheduleBook.realTime = c.realTime;
        stFetchlinkUpdateParams job;
        job.m_strSymbol = "MSFT";
        job.m_ExpectedTime = CTime(kFridayAfterClose + 600); // planned
        // The qualified name runs CZEVAView's own version even if RecordingView overrides the
        // method.
        view->CZEVAView::ScheduleNextUpdate(job);
        ExpectPeriod(CZEVAView::kUpdateTimer, static_cast<ULONGLONG>(600 + c.extra) * 1000);
        view->KillTimer(CZEVAView::kUpdateTimer);
    }
}

// Daily data are fetched at the next trading day's close, 16:00 in New York: over a weekend, over a
// weekend and a holiday, and in summer time.
TEST_F(ViewSchedulingTest, DailyDataWaitForTheNextTradingDaysClose)
{
    // Must live until the end of the test, as the due times below are New York closes and depend
    // on its zone and its change to summer time.
    NewYorkMarketScope newYork;
    RecordingView* view = OpenScheduled();
    ASSERT_NE(view, nullptr);
    const struct {
        const char* when;
        int64_t now;
        int64_t due;
    } cases[] = {
        // Fri 7 Feb 2025 17:00 EST → Mon 10 Feb 16:00 EST.
        {"a weekend", 1738965600, 1739221200},
        // Fri 17 Jan 2025 17:00 EST; Monday is Martin Luther King Day → Tue 21 Jan 16:00 EST.
        {"a weekend and a holiday", kFridayAfterClose, 1737493200},
        // Thu 3 Jul 2025 18:00 EDT; Friday is Independence Day → Mon 7 Jul 16:00 EDT.
        {"a holiday in summer time", 1751580000, 1751918400},
        // Tue 4 Feb 2025 11:00 EST, during the session → the same day's close.
        {"the session", 1738684800, 1738702800},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        // Sets the calendar only. The timer ticks go on from where the last case left them, which
        // does no harm because ExpectPeriod measures a difference.
        QxSetFixedNow(c.now);
        stFetchlinkUpdateParams job;
        job.m_strSymbol = "MSFT";
        view->CZEVAView::ScheduleNextUpdate(job);
        // For the weekend case 1739221200 - 1738965600 is 255600 s, the 71 hours from Friday 17:00
        // to Monday 16:00, so the timer is due after 255600000 ms. During the session the wait is
        // 18000 s, from 11:00 to 16:00.
        ExpectPeriod(CZEVAView::kUpdateTimer, static_cast<ULONGLONG>(c.due - c.now) * 1000);
        view->KillTimer(CZEVAView::kUpdateTimer);
    }
}

TEST_F(ViewSchedulingTest, NoDownloadIsPlannedForDataThatCannotBeDownloaded)
{
    RecordingView* view = OpenScheduled();
    ASSERT_NE(view, nullptr);
    // Shown to be due first, so that each FALSE below can be put down to the one setting changed
    // before it.
    EXPECT_TRUE(view->IsUpdateDue());
    m_scheduleBook.metaStock = 1;
    EXPECT_FALSE(view->IsUpdateDue());
    m_scheduleBook.metaStock = 0;
    m_programManager.m_bKeepDataUpToDate = FALSE;
    EXPECT_FALSE(view->IsUpdateDue());
    stFetchlinkUpdateParams job;
    job.m_strSymbol = "MSFT";
    view->CZEVAView::ScheduleNextUpdate(job);
    // The step is longer than the longest wait of the daily test, 342000000 ms over a weekend and
    // a holiday, so a planned download would have shown up.
    EXPECT_FALSE(FiredAfter(CZEVAView::kUpdateTimer, 400000000ull));
}

// The sign of the ratio chooses between new lows and new highs, and its size decides whether
// anything is said: 0.6 stays silent, while -0.7 and 0.9 are reported. With automatic adjustment
// on, the method returns 1 and the text leaves out the advice to readjust the range by hand.
TEST_F(ViewSchedulingTest, DataFarOutsideTheTrainedRangeAreReported)
{
    RecordingView* view = OpenScheduled();
    ASSERT_NE(view, nullptr);
    m_portfolio.EnsureGroup(nullptr, 1);
    m_scheduleBook.symbol = "MSFT";
    const struct {
        double ratio;
        BOOL automatic;
        const char* words; // "" for no message
    } cases[] = {
        {0.6, FALSE, ""},
        {-0.7, FALSE,
         "MSFT is hitting new lows.\nThis can potentially decrease the accuracy\nof the prediction "
         "system, sometimes substantially.\nTry readjusting the data range in the\n\"Data "
         "Processing Configurations\",\nor consider waiting until the values go\nback up or use a "
         "different security."},
        {0.9, TRUE,
         "MSFT is hitting new highs.\nThis can potentially decrease the accuracy\nof the prediction "
         "system, sometimes substantially.\nConsider waiting until the values go back down\nor use a "
         "different security."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ratio);
        m_portfolioTexts.clear();
        m_scheduleBook.ratio = c.ratio;
        m_scheduleBook.adjusted = 1;
        m_programManager.m_bAutoAdjustData = c.automatic;
        LONG success = 0;
        EXPECT_EQ(view->CheckDataRange(success), c.automatic ? 1 : 0);
        EXPECT_EQ(success, 1);
        if (*c.words)
            EXPECT_EQ(m_portfolioTexts, std::vector<std::string>{c.words});
        else
            EXPECT_TRUE(m_portfolioTexts.empty());
    }
}

// Symbols are compared without regard to case, so "msft" passes with no box shown. For another
// security the method returns FALSE even when the user chooses Yes; the choice comes back only
// through the last argument, and a caller has to look at both.
TEST_F(ViewSchedulingTest, TheSymbolQuestionComesOnlyForAnotherSecurity)
{
    RecordingView* view = OpenScheduled();
    ASSERT_NE(view, nullptr);
    int answer = 0;
    EXPECT_TRUE(view->ConfirmFileSymbol("MSFT", "msft", answer));
    EXPECT_TRUE(m_boxes.Calls().empty());
    m_boxes.QueueAnswer(IDYES);
    EXPECT_FALSE(view->ConfirmFileSymbol("MSFT", "IBM", answer));
    ASSERT_EQ(m_boxes.Calls().size(), 1u);
    EXPECT_EQ(m_boxes.Calls()[0].text, CString("Incorrect file, stock\nnames do not match.\nLoad Anyway?"));
    EXPECT_EQ(answer, IDYES);
}

TEST_F(ViewSchedulingTest, ANewFilesUsageRecordGoesToTheKeyInformationLogAlsoWithoutFeedback)
{
    RecordingView* view = OpenScheduled();
    ASSERT_NE(view, nullptr);
    m_app->m_strVersion = "3.71.0.0";
    m_programManager.m_bAllowFeedback = 0;
    view->RecordNewFileCreated("MSFT", "");
    const std::string log = m_app->m_strKeyInformation.str();
    EXPECT_NE(log.find("New File Created: pv=3.71; "), std::string::npos) << log;
    EXPECT_EQ(log.find("3.71.0"), std::string::npos) << log;
}

TEST_F(ViewSchedulingTest, ANewFilesUsageRecordGoesToTheMakersHostOnlyOnceItIsSet)
{
    qxtest::LoopbackHttpServer server;
    RecordingView* view = OpenScheduled();
    ASSERT_NE(view, nullptr);
    m_app->m_strVersion = "3.71.0.0";
    m_programManager.m_bAllowFeedback = 1;
    // Offline mode must be off here, or the missing request would prove nothing about the host
    // setting.
    WebOfflineMode() = 0;
    view->RecordNewFileCreated("MSFT", "");
    EXPECT_EQ(server.RequestCount(), 0u) << "no host set: nothing leaves the machine";

    // The host is read from the registry when a record is made, so setting it between two calls is
    // enough. The size handed over includes the terminating null, as REG_SZ data require.
    const std::string host = server.Origin();
    ASSERT_EQ(RegSetKeyValue(HKEY_CURRENT_USER, QX_SERVICE_HOSTS_KEY, GetServiceHostName(HOST_MAKER), REG_SZ,
                             host.c_str(), static_cast<DWORD>(host.size() + 1)),
              ERROR_SUCCESS);
    view->RecordNewFileCreated("MSFT", "");
    // The request arrives on the server's side in its own time, so it is waited for; the assertion
    // also guards the access to the first request below.
    ASSERT_TRUE(qxtest::WaitUntil([&] { return server.RequestCount() == 1u; }));
    const std::string target = server.Requests()[0].target;
    // rfind with position 0 can match only at the start, which makes this a test for the prefix.
    EXPECT_EQ(target.rfind("/Feedback/Info.aspx?pv=3.71&", 0), 0u) << target;
    const size_t provider = target.find("&dp=");
    const size_t event = target.find("MSFT");
    EXPECT_NE(provider, std::string::npos) << target;
    EXPECT_NE(event, std::string::npos) << target;
    EXPECT_LT(provider, event) << target;
}

} // namespace

namespace {

// The first parameter of UM_FILEOPENED tells whether the failure still has to be reported: 0 logs
// it, 1 does not. With no other file left to train, both requests are dropped, which ends the run.
TEST_F(ViewSchedulingTest, AFailedOpeningInAPortfolioRunIsLoggedAndTheLastFileEndsTheRun)
{
    RecordingView* view = OpenScheduled();
    ASSERT_NE(view, nullptr);
    MakeTrainingItem();
    CZEVASystemsHandler* driver = view->GetSystemsHandler();
    driver->m_bPredRequested = 1;
    driver->m_bTradeRequested = 1;
    ASSERT_TRUE(driver->IsPortfolioTrainingRun());
    view->SendMessage(UM_FILEOPENED, 0, 0);
    EXPECT_EQ(m_portfolioTexts,
              std::vector<std::string>{"Failed to open file /tmp/sched/MSFT.zvn.\nTraining next file..."});
    EXPECT_EQ(driver->m_bPredRequested, 0);
    EXPECT_EQ(driver->m_bTradeRequested, 0);
    EXPECT_EQ(view->GetTrainingFlags().m_bWaitingForTrainingStop, 0);

    // Reported already by the document: not again.
    m_portfolioTexts.clear();
    driver->m_bPredRequested = 1;
    // The path is set again so that the second round starts with the same document as the first.
    m_document->SetPathName("/tmp/sched/MSFT.zvn", FALSE);
    view->SendMessage(UM_FILEOPENED, 1, 0);
    EXPECT_TRUE(m_portfolioTexts.empty());
    EXPECT_EQ(driver->m_bPredRequested, 0);
}

// Neither request flag is set here, so this is no portfolio run: the same message logs nothing and
// starts no training.
TEST_F(ViewSchedulingTest, OutsideAPortfolioRunAFailedOpeningOnlyRefreshesTheView)
{
    RecordingView* view = OpenScheduled();
    ASSERT_NE(view, nullptr);
    MakeTrainingItem();
    CZEVASystemsHandler* driver = view->GetSystemsHandler();
    view->SendMessage(UM_FILEOPENED, 0, 0);
    EXPECT_TRUE(m_portfolioTexts.empty());
    EXPECT_EQ(driver->m_bPredRequested, 0);
}

} // namespace

namespace {

// The tick writes the portfolio in both rounds. When training runs, the view's own file cannot be
// saved at once, so ePendingAutoSave is left for later and the portfolio stays marked as modified.
TEST_F(ViewSchedulingTest, TheAutoSaveSavesThePortfolioAndWhileTrainingLeavesTheFileToTaskZero)
{
    RecordingView* view = OpenScheduled();
    ASSERT_NE(view, nullptr);
    const qxtest::TempFolder temp;
    const std::string& folder = temp.Path();
    const CString path = (folder + "/run.nnp").c_str();
    m_portfolio.EnsureGroup(nullptr, 1);
    m_portfolio.SetPath(path, 0);
    for (const bool training : {false, true}) {
        SCOPED_TRACE(training);
        // Removes the file of the round before, so that finding it afterwards proves this round
        // wrote it.
        std::filesystem::remove(path.str());
        // Training is set in two places, the trade double and the driver's flag, and both have to
        // agree.
        m_trade.training = training ? 1 : 0;
        view->GetSystemsHandler()->m_bTradeTraining = training ? 1 : 0;
        view->m_NextAutoSaveTime = CTime(kFridayAfterClose + 3600); // no extra save is refused
        view->ArmTimer(CZEVAView::kAutoSaveTimer, 20);
        EXPECT_TRUE(FiredAfter(CZEVAView::kAutoSaveTimer, 20));
        EXPECT_TRUE(std::filesystem::exists(path.str()));
        EXPECT_EQ(m_portfolio.IsModified(), training ? 1 : 0);
        EXPECT_EQ(view->GetPendingTasks().HasPendingTask(ePendingAutoSave), training);
        // The training round leaves a pending task and may leave the stop flag set; both are
        // cleared so that nothing carries on into the closing of the view.
        view->GetPendingTasks().RemovePendingTask(ePendingClearAll);
        view->GetTrainingFlags().m_bWaitingForTrainingStop = 0;
    }
    m_trade.training = 0;
    view->GetSystemsHandler()->m_bTradeTraining = 0;
    std::filesystem::remove_all(folder);
}

} // namespace
