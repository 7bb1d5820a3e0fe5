// The trade systems' base engine: the start checks, the pause gate, stopping, data loading on
// copies of the S&P 500 file, and the population helpers.
#include <gtest/gtest.h>

#include "platform/core/Clock.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include "foundation/system/MessageBoxAsync.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/tests/HangGuard.h"
#include "platform/core/tests/TestData.h"
#include "servers/cuewright/TradeSystemBaseImp.h"
#include "servers/cuewright/tests/SignalTestSupport.h"
#include "servers/cuewright/tests/TradeSystemTestSupport.h"

namespace {

// A moving-average engine of the base alone, with its data record.
class TestEngine : public CTradeSystemBaseImp {
public:
    // The base takes the record by raw pointer. The address is set in the constructor body, when
    // m_Record already exists.
    explicit TestEngine(int type = 0, int size = 10) : CTradeSystemBaseImp(type, size)
    {
        m_pData = &m_Record;
    }
    // The pointer is cleared before m_Record is destroyed, so the base destructor, which runs
    // last, cannot reach a dead record.
    ~TestEngine() override { m_pData = nullptr; }
    // Bars needed ahead of the entries: a load for 850 entries holds 850 + 212 = 1062 bars.
    int GetMinStartBars(int) const override { return 212; }
    void SetEntries(int count, int) override
    {
        ++m_SetEntriesCalls;
        SetEntriesBase(count);
    }
    // 662 is the least bar count a start accepts; 661 gives kStartTooFew. m_Params belongs to the
    // base and so exists before this member is built.
    TTradeSysData<float> m_Record{662, &m_Params};
    // Counted so that a test can tell a refused start, which must leave the entries alone, from an
    // accepted one.
    int m_SetEntriesCalls = 0;
};

using tradesystemtest::ShrunkLimits;

class TradeSystemBase : public signaltest::SignalModules {
protected:
    // Message boxes are counted from another thread's work, so the test waits until none is
    // pending while m_boxes still exists; the fixture's members are destroyed after TearDown.
    void TearDown() override
    {
        EXPECT_TRUE(qxtest::WaitUntil([] { return GetPendingMessageBoxCount() == 0; }));
    }
    ShrunkLimits m_limits;
    ScopedMessageBoxRecorder m_boxes;
};

// Rising closes 100, 101, ... up to 99 + n. The record borrows the vector's memory, so the caller
// must keep it alive while the record points to it.
std::vector<float> Closes(int n)
{
    std::vector<float> c(n);
    for (int i = 0; i < n; ++i)
        c[i] = 100.0f + i;
    return c;
}

} // namespace

// ---- the start checks -----------------------------------------------------------------------------

TEST_F(TradeSystemBase, TrainingStartCodesInTheirOrder)
{
    TestEngine e;
    std::vector<float> close = Closes(1000);
    // Each step below clears the condition just reported, so the next check in the order becomes
    // the one that answers.
    e.m_nTrainingState = 1;
    EXPECT_EQ(e.CheckTrainingStart(), kStartActive);
    e.m_nTrainingState = 0;
    // Both flags are set together to show that a load in progress is reported ahead of a pending
    // one.
    e.m_bLoadingData = 1;
    e.m_bLoadPending = 1;
    EXPECT_EQ(e.CheckTrainingStart(), kStartLoading);
    e.m_bLoadingData = 0;
    EXPECT_EQ(e.CheckTrainingStart(), kStartLoadPending);
    e.m_bLoadPending = 0;
    EXPECT_EQ(e.CheckTrainingStart(), kStartNoClose);
    e.m_Record.ClosePrices = close.data();
    // One bar short of the record's minimum of 662.
    e.m_Record.BarCount = 661;
    EXPECT_EQ(e.CheckTrainingStart(), kStartTooFew);
    EXPECT_EQ(e.m_SetEntriesCalls, 0);

    // 1000 bars hold 850 entries only with at most 788 start bars: the count shrinks to 788.
    e.m_Record.BarCount = 1000;
    e.m_Params.TrainingEntries = 850;
    EXPECT_EQ(e.CheckTrainingStart(), kStartOk);
    EXPECT_EQ(e.m_Params.TrainingEntries, 1000 - 212);
    EXPECT_EQ(e.m_SetEntriesCalls, 1);
    EXPECT_EQ(e.IsTraining(), 1);
    EXPECT_EQ(e.m_Population.size(), 10u);
    // A zero timeout polls the event: while the run lasts it must not be signalled, or a waiter
    // would take the run for ended.
    EXPECT_NE(WaitForSingleObject(e.m_hTrainingThreadEvent, 0), WAIT_OBJECT_0);
    // The test ends the run itself, as a training loop does on its way out. This also signals the
    // event that waiters depend on.
    e.FinishTraining();
    EXPECT_EQ(WaitForSingleObject(e.m_hTrainingThreadEvent, 0), WAIT_OBJECT_0);
    // The vector is declared after the engine and so dies first; the record must not keep a
    // pointer into it.
    e.m_Record.ClosePrices = nullptr;
}

TEST_F(TradeSystemBase, NoPopulationRefusesWithItsMessage)
{
    // An engine type of neither kind creates no population.
    TestEngine e(2);
    std::vector<float> close = Closes(700);
    e.m_Record.ClosePrices = close.data();
    e.m_Record.BarCount = 700;
    // 700 bars pass the minimum of 662, and 400 + 212 = 612 of them are enough, so the data checks
    // pass and the population decides the answer.
    e.m_Params.TrainingEntries = 400;
    EXPECT_EQ(e.CheckTrainingStart(), kStartNoPopulation);
    EXPECT_EQ(e.IsTraining(), 0);
    // The box is raised asynchronously, so its arrival is waited for; the exact count is asserted
    // before the first call is read.
    ASSERT_TRUE(qxtest::WaitUntil([&] { return m_boxes.Count() != 0; }));
    ASSERT_EQ(m_boxes.Count(), 1u);
    EXPECT_STREQ(m_boxes.Calls()[0].text,
                 "Failed to create Cuewright\nPlease contact Quarvex Technologies\nfor Support");
    e.m_Record.ClosePrices = nullptr;
}

// ---- the pause gate and stopping --------------------------------------------------------------------

namespace {

// A training loop that only visits its pause point.
void RunGateLoop(CTradeSystemBaseImp& e, std::atomic<int>& visits)
{
    while (e.m_bKeepTraining.load()) {
        // A false answer means the run was already ended at the pause point, as when a pending
        // load leaves no data. The loop then returns without finishing the run a second time.
        if (e.IsGateClosed() && !e.WaitForTrainingLock()) return;
        // Counted past the gate, so a count that stands still shows that the loop is held.
        ++visits;
        Sleep(1);
    }
    e.FinishTraining();
}

} // namespace

TEST_F(TradeSystemBase, PauseIsGrantedAndReleased)
{
    // The loop gets its pause and keeps it, however slowly the machine schedules it.
    tradesystemtest::WaitForPausesAndStops();
    TestEngine e;
    // The state, the keep flag and the event are set before the thread starts. Without the flag
    // the loop would leave at once, and without the state the pause would be granted with nobody
    // held.
    e.m_nTrainingState = 1;
    e.m_bKeepTraining = 1;
    ResetEvent(e.m_hTrainingThreadEvent);
    std::atomic<int> visits{0};
    std::thread t([&] { RunGateLoop(e, visits); });
    ASSERT_TRUE(e.RequestTrainingPause());
    EXPECT_EQ(e.m_bPaused.load(), 1);
    // Read after the grant, when the loop is already held, so any later change is a visit made
    // during the pause.
    const int seen = visits.load();
    Sleep(10);
    EXPECT_EQ(visits.load(), seen) << "the loop ran on while paused";
    e.ReleaseTrainingPause();
    ASSERT_TRUE(qxtest::WaitUntil([&] { return visits.load() != seen; }));
    EXPECT_GT(visits.load(), seen);
    EXPECT_EQ(e.m_bPaused.load(), 0);
    // The loop uses the engine and the counter by reference, so it must be stopped and joined
    // before they go out of scope.
    e.StopTraining(1);
    t.join();
    EXPECT_EQ(e.IsTraining(), 0);
}

TEST_F(TradeSystemBase, PauseAskedRightAfterAReleaseHolds)
{
    // A request close behind a release finds the loop woken but not yet gone on: its pause must
    // hold all the same, or a store would run beside the loop and wait on it for the data lock.
    tradesystemtest::WaitForPausesAndStops();
    TestEngine e;
    e.m_nTrainingState = 1;
    e.m_bKeepTraining = 1;
    ResetEvent(e.m_hTrainingThreadEvent);
    std::atomic<int> visits{0};
    std::thread t([&] { RunGateLoop(e, visits); });
    // Rounds are counted instead of failing at the first, so a failure shows how often the pause
    // did not hold.
    int ranOn = 0;
    for (int round = 0; round < 300; ++round) {
        ASSERT_TRUE(e.RequestTrainingPause());
        const int seen = visits.load();
        // A loop that slips through the gate counts its visit before its own 1 ms sleep, so a
        // short look can catch it. The outcome depends on thread timing, hence the many rounds.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (visits.load() != seen) ++ranOn;
        // The next round's request follows at once, which is the close succession under test.
        e.ReleaseTrainingPause();
    }
    EXPECT_EQ(ranOn, 0) << "rounds in which the loop ran on while paused";
    e.StopTraining(1);
    t.join();
}

TEST_F(TradeSystemBase, PauseWithoutARunIsGrantedAtOnce)
{
    TestEngine e;
    // With the training state at 0 there is no thread to hold: the answer is yes, and the gate
    // stays open, so no release is needed.
    EXPECT_TRUE(e.RequestTrainingPause());
    EXPECT_FALSE(e.IsGateClosed());
}

TEST_F(TradeSystemBase, PauseNotGrantedWhenTheThreadNeverComes)
{
    TestEngine e;
    // The state claims a run, but no thread visits the gate, so the request has to give up at its
    // time limit.
    e.m_nTrainingState = 1;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(e.RequestTrainingPause());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    // A refused request is released too; afterwards the gate must be open, or a thread arriving
    // late would be held for nobody.
    e.ReleaseTrainingPause();
    EXPECT_FALSE(e.IsGateClosed());
    e.m_nTrainingState = 0;
}

TEST_F(TradeSystemBase, PendingLoadIsTakenAtThePausePoint)
{
    TestEngine e;
    e.m_nTrainingState = 1;
    e.m_bKeepTraining = 1;
    e.m_bLoadPending = 1;
    e.m_Params.DataFileLoc = "/nonexistent/none.csv";
    // Closes the gate. The test thread then plays the training thread by calling the pause point
    // itself.
    ResetEvent(e.m_hTrainingLockEvent);
    // The load finds no file, leaving no data: the run ends at the pause point.
    EXPECT_FALSE(e.WaitForTrainingLock());
    // The pending flag is used up even though the load failed, so the same load is not tried
    // again.
    EXPECT_EQ(e.m_bLoadPending.load(), 0);
    EXPECT_EQ(e.m_nLastLoadCode, kLoadNoFile);
    EXPECT_EQ(e.m_bKeepTraining.load(), 0);
    EXPECT_EQ(e.IsTraining(), 0);
}

TEST_F(TradeSystemBase, TimedOutPauseWaitsForTheDataLockHolder)
{
    TestEngine e;
    e.m_nTrainingState = 1;
    ResetEvent(e.m_hTrainingLockEvent);
    std::atomic<bool> released{false};
    // Makes sure the holder owns the data lock before the pause point is entered; otherwise the
    // wait could end before the lock was taken.
    std::promise<void> holding;
    std::thread holder([&] {
        CSingleLock lock(&e.m_DataLock, TRUE);
        holding.set_value();
        // Longer than the whole pause point (4 steps of 20 ms).
        Sleep(300);
        // Set while the lock is still held, so whoever gets the lock next is certain to see it.
        released = true;
    });
    holding.get_future().wait();
    // True although nobody released the pause: the time limit ends the pause, not the run.
    EXPECT_TRUE(e.WaitForTrainingLock());
    EXPECT_TRUE(released.load()) << "the thread went on while the data lock was held";
    holder.join();
    // No ReleaseTrainingPause was called: the timed-out wait opened the gate itself.
    EXPECT_FALSE(e.IsGateClosed());
    e.m_nTrainingState = 0;
}

TEST_F(TradeSystemBase, StopWithWaitReturnsWithinItsLimit)
{
    TestEngine e;
    e.m_nTrainingState = 1;
    // No thread will signal this event, so the stop must run into its time limit.
    ResetEvent(e.m_hTrainingThreadEvent);
    const auto start = std::chrono::steady_clock::now();
    e.StopTraining(1);
    const auto took = std::chrono::steady_clock::now() - start;
    // The lower bound proves that the stop waited; the upper one, that it gave up.
    EXPECT_GE(took, std::chrono::milliseconds(80));
    EXPECT_LT(took, std::chrono::seconds(2));
    // The request to stop outlasts the wait, so a thread that comes late still ends.
    EXPECT_EQ(e.m_bKeepTraining.load(), 0);
    e.m_nTrainingState = 0;
}

// ---- data loading -----------------------------------------------------------------------------------

namespace {

class TradeSystemLoad : public TradeSystemBase {
protected:
    void SetUp() override
    {
        TradeSystemBase::SetUp();
        ZEVA_REQUIRE_PRICE_DATA();
        // The tests work on a copy in a fresh directory, so rewriting or removing files cannot
        // touch the shared data.
        m_file = m_dir.File("SP500.csv");
        std::filesystem::copy_file(ZEVA_TESTDATA "/prices/SP500.csv", m_file);
    }
    // The first `bars` rows of the file, with the header; `dropClose` leaves the close columns out.
    std::string Cut(int bars, bool dropClose = false)
    {
        std::ifstream in(ZEVA_TESTDATA "/prices/SP500.csv");
        const std::string path = m_dir.File(dropClose ? "NOCLOSE.csv" : "CUT.csv");
        std::ofstream out(path);
        std::string line;
        for (int i = 0; i <= bars && std::getline(in, line); ++i) {
            if (dropClose) {
                // date,open,high,low,close,adjclose,volume -> date,open,high,low,volume
                std::vector<std::string> f;
                size_t p = 0, q;
                while ((q = line.find(',', p)) != std::string::npos) {
                    f.push_back(line.substr(p, q - p));
                    p = q + 1;
                }
                // The last field has no comma after it and is added once the loop is done.
                f.push_back(line.substr(p));
                // Fields 4 and 5, the two closes, are left out; a row needs all seven fields for
                // index 6 to exist.
                line = f[0] + "," + f[1] + "," + f[2] + "," + f[3] + "," + f[6];
            }
            out << line << "\n";
        }
        return path;
    }
    comtest::TempDir m_dir;
    std::string m_file;
};

} // namespace

TEST_F(TradeSystemLoad, LoadsThenReportsAnUnchangedFile)
{
    TestEngine e;
    e.m_Params.TrainingEntries = 850;
    ASSERT_EQ(e.LoadDataFile(m_file.c_str()), kLoadDone);
    EXPECT_EQ(e.m_Record.BarCount, 850 + 212);
    EXPECT_EQ(e.m_Record.BarsInUse, 850);
    EXPECT_EQ(e.m_Params.Symbol, "SP500");
    EXPECT_FALSE(e.m_Record.NoData);
    EXPECT_EQ(e.m_bLoadingData.load(), 0);
    EXPECT_EQ(e.m_bNewData, 1);
    float* close = e.m_Record.ClosePrices;
    // Called without a path, the engine looks again at the file it already holds.
    EXPECT_EQ(e.LoadDataFile(CString()), kLoadUnchanged);
    // The same address shows that the arrays were kept and not rebuilt.
    EXPECT_EQ(e.m_Record.ClosePrices, close);
    EXPECT_EQ(e.m_bLoadingData.load(), 0);
}

TEST_F(TradeSystemLoad, MissingFileAnswersEightAndKeepsThePath)
{
    TestEngine e;
    const CString missing = m_dir.File("GONE.csv").c_str();
    EXPECT_EQ(e.LoadDataFile(missing), kLoadNoFile);
    // Path and symbol stay after a missing file, whereas a file that was read and found unusable
    // has its path cleared.
    EXPECT_EQ(e.m_Params.DataFileLoc, missing);
    EXPECT_EQ(e.m_Params.Symbol, "GONE");
    EXPECT_EQ(e.m_bLoadingData.load(), 0);
}

TEST_F(TradeSystemLoad, TooFewBarsNamesTheMissingEntriesAndADateNotYetPast)
{
    // The 150th bar is 2000-08-04; 716 days later is 2002-07-21. Once that day has passed, the
    // data can be downloaded at once: the advice names today.
    const struct {
        const char* name;
        CTime now, advised;
    } cases[] = {
        {"the day still ahead", CTime(2000, 8, 5, 12, 0, 0), CTime(2002, 7, 21, 0, 0, 0)},
        {"the day long gone", CTime(2026, 12, 29, 9, 30, 0), CTime(2026, 12, 29, 9, 30, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The advised date depends on the current time, so the clock is fixed for each case.
        QxFixedNowScope clock(c.now.GetTime());
        // The recorder gathers boxes across both cases; this count is also the index of the box
        // the current case adds.
        const size_t before = m_boxes.Count();
        TestEngine e;
        e.m_Params.TrainingEntries = 850;
        const std::string cut = Cut(150);
        EXPECT_EQ(e.LoadDataFile(cut.c_str()), kLoadTooFew);
        EXPECT_TRUE(e.m_Params.DataFileLoc.IsEmpty());
        EXPECT_EQ(e.m_Record.ClosePrices, nullptr);
        EXPECT_EQ(e.m_bLoadingData.load(), 0);
        ASSERT_TRUE(qxtest::WaitUntil([&] { return m_boxes.Count() > before; }));
        ASSERT_EQ(m_boxes.Count(), before + 1);
        // 662 - 150 = 512 bars are missing. Both cases expect the same text but for the date.
        const CString expected =
            CString("Insufficient entries to create an accurate MA Trade System.\r\nMinimum 662 total "
                    "entries required. Counted only 150 entries.\r\n512 more entries are required "
                    "before training can start.\r\nTry downloading data after ") +
            FormatDate(c.advised, 0) +
            " to acquire the minimum entries.\r\nReleasing data until minimum is reached to "
            "prevent inaccuracies.";
        EXPECT_EQ(m_boxes.Calls()[before].text, expected);
    }
}

TEST_F(TradeSystemLoad, NoCloseColumnAnswersEleven)
{
    TestEngine e;
    // 1000 bars are well above 662, so the load can fail here for the missing column and not for
    // the count.
    const std::string path = Cut(1000, true);
    EXPECT_EQ(e.LoadDataFile(path.c_str()), kLoadNoClose);
    EXPECT_TRUE(e.m_Params.DataFileLoc.IsEmpty());
    EXPECT_EQ(e.m_bLoadingData.load(), 0);
    // The loader reports the file it cannot read; the engine adds what it misses.
    ASSERT_TRUE(qxtest::WaitUntil([&] { return m_boxes.Count() >= 2; }));
    ASSERT_EQ(m_boxes.Count(), 2u);
    // Searched for among both boxes, so the test does not depend on their order.
    bool found = false;
    for (const MessageBoxCall& call : m_boxes.Calls())
        found |= call.text ==
                 "Error in data file\nClose values not found\nMA Trade System requires Close values to run";
    EXPECT_TRUE(found);
}

TEST_F(TradeSystemLoad, CountBelowTheMinimumLoadsTheDefault)
{
    TestEngine e;
    // 100 is replaced by the default of 850, which gives 1062 bars with the start bars.
    e.m_Params.TrainingEntries = 100;
    ASSERT_EQ(e.LoadDataFile(m_file.c_str()), kLoadDone);
    EXPECT_EQ(e.m_Record.BarCount, 850 + 212);
    EXPECT_EQ(e.m_Params.TrainingEntries, 850);
}

TEST_F(TradeSystemLoad, NoRecordAnswersZero)
{
    TestEngine e;
    e.m_pData = nullptr;
    EXPECT_EQ(e.LoadDataFile(m_file.c_str()), kLoadFailed);
    // The loading flag must be cleared on this early way out too, or later starts would answer
    // kStartLoading.
    EXPECT_EQ(e.m_bLoadingData.load(), 0);
}

// ---- population helpers -----------------------------------------------------------------------------

TEST_F(TradeSystemBase, GroupSizes)
{
    // For size 250, newcomers are 7, leaving 243. Children follow the good signals between 6 % and
    // 40 % of that, cut to whole numbers: 3 good gives 14 (14.58), 120 good gives 97 (97.2). For
    // size 100 the 97 left give 5 and 38; a count of -1 acts like 0.
    struct Case {
        int size, good, children, newcomers;
    } cases[] = {{250, 3, 14, 7}, {250, 120, 97, 7}, {100, 0, 5, 3}, {100, -1, 5, 3}, {100, 50, 38, 3}};
    for (const Case& c : cases) {
        TestEngine e(0, c.size);
        e.m_nGoodSignals = c.good;
        EXPECT_EQ(e.GetChildCount(), c.children) << c.size << " " << c.good;
        EXPECT_EQ(e.GetNewcomerCount(), c.newcomers) << c.size;
    }
}

TEST_F(TradeSystemBase, RandomIndexAvoidsTheExcludedIndex)
{
    TestEngine e;
    // The draws are random, so many are made: an index wrongly allowed would hardly stay unseen in
    // 200 draws out of five.
    for (int i = 0; i < 200; ++i) {
        const int k = e.RandomIndex(5, 2);
        EXPECT_GE(k, 0);
        EXPECT_LT(k, 5);
        EXPECT_NE(k, 2);
    }
    // With one index or none there is no other choice: the answer is 0 even when 0 is excluded,
    // instead of an endless search.
    EXPECT_EQ(e.RandomIndex(1, 0), 0);
    EXPECT_EQ(e.RandomIndex(0, 5), 0);
}

TEST_F(TradeSystemBase, CreatePopulationRebuildsOnlyForAnotherSize)
{
    TestEngine e;
    ASSERT_TRUE(e.CreatePopulation(10));
    ITradeSignalBase* first = e.Member(0);
    ASSERT_TRUE(e.CreatePopulation(10));
    EXPECT_EQ(e.Member(0), first);
    ASSERT_TRUE(e.CreatePopulation(7));
    // Asking for 7 leaves the 10 members given to the constructor, so the argument does not set
    // the resulting size.
    EXPECT_EQ(e.m_Population.size(), 10u);
}

TEST_F(TradeSystemBase, ReorderFollowsTheTableAndResetsIt)
{
    TestEngine e(0, 4);
    ASSERT_TRUE(e.CreatePopulation(4));
    ITradeSignalBase* before[4];
    for (int i = 0; i < 4; ++i)
        before[i] = e.Member(i);
    TSorter<double> table(4);
    const int order[] = {2, 0, 3, 1};
    for (int i = 0; i < 4; ++i)
        table[i].m_nIndex = order[i];
    // Slot i receives the member formerly at order[i]: slot 0 gets old member 2, slot 1 old member
    // 0. The table then reads 0, 1, 2, 3, so applying it again would move nothing.
    e.ReorderPopulation(&table);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(e.Member(i), before[order[i]]);
        EXPECT_EQ(table[i].m_nIndex, i);
    }
}

TEST_F(TradeSystemBase, UniqueChildIsNeverMutatedAndAClonedOneIs)
{
    signaltest::SyntheticData data(900);
    TestEngine e(0, 6);
    ASSERT_TRUE(e.CreatePopulation(6));
    e.m_nGenerations = 0;
    e.InitializeSolutions(&data.m_Data);
    CCOMContainer child;
    PutSignal(child, e.Member(5));
    // A second container on the same member 5, kept for the comparison at the end, while child is
    // the one handed to MakeUnique.
    CCOMContainer probe;
    PutSignal(probe, e.Member(5));

    // Member 5 against the others: distinct random rules.
    e.m_nUniqueTries = 1;
    e.MakeUnique(1, &child);
    EXPECT_EQ(e.m_nUniqueTries, 1) << "a unique child was mutated";

    // Member 5 a copy of member 0: mutated until it differs.
    CCOMContainer source;
    PutSignal(source, e.Member(0));
    // The rule is copied into member 5 itself, so child, which still stands for that member, now
    // duplicates member 0.
    ASSERT_EQ(e.Member(5)->SetTo(&source), S_OK);
    e.m_nUniqueTries = 1;
    e.MakeUnique(1, &child);
    EXPECT_GT(e.m_nUniqueTries, 1);
    // Starts at 1, so a comparison that wrote no answer would fail the test.
    INT same = 1;
    e.Member(0)->IsSame(&probe, &same);
    EXPECT_EQ(same, 0);
    EXPECT_DOUBLE_EQ(e.m_MutationParams.m_Rate, 0.015);
    // The containers let go of the members while the engine that owns the population is still
    // alive.
    child.ReleaseAll();
    probe.ReleaseAll();
    source.ReleaseAll();
}
