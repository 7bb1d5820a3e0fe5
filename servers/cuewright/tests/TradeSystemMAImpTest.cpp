// The moving-average trade system on the S&P 500 history: ranges, training runs that repeat from
// one seed, the archive section and the generation's group sizes.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "foundation/files/tests/ArchiveBytes.h"
#include "foundation/system/MessageBoxAsync.h"
#include "platform/core/ArchiveException.h"
#include "platform/core/Clock.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/tests/HangGuard.h"
#include "platform/core/tests/ProcessTestSupport.h"
#include "platform/core/tests/TestData.h"
#include "servers/cuewright/SignalComparison.h"
#include "servers/cuewright/SignalRandom.h"
#include "servers/cuewright/SignalRanking.h"
#include "servers/cuewright/TradeSystemMAImp.h"
#include "servers/cuewright/tests/SignalTestSupport.h"
#include "servers/cuewright/tests/TradeSystemTestSupport.h"

namespace {

// These three variables are how a parent test talks to the child process it starts. The two output
// variables name the file a child writes its result to, and a child test skips itself when its own
// variable is unset, so an ordinary run of the whole program never trains there. For the pair
// variable only its presence counts, not its value.
constexpr const char* kOutputVariable = "CUEWRIGHT_MA_RUN_OUT";
constexpr const char* kPairOutputVariable = "CUEWRIGHT_MA_PAIR_OUT";
constexpr const char* kPairVariable = "CUEWRIGHT_MA_PAIR";

// Starts this same test program again for one single test, with the output path in its
// environment. The callers take 0 as success.
int RunChild(const std::string& output)
{
    return qxtest::RunThisTestProgram("MAEngine.TwentyGenerationsOnSP500", kOutputVariable, output);
}

// Exceptions thrown while loading pass through to the caller; the tests of refused and cut
// sections depend on that.
void LoadFromBytes(const std::vector<BYTE>& bytes, const std::function<void(CArchive&)>& load)
{
    LoadingArchive ar(bytes);
    load(*ar);
}

// Each test works on its own copy of the price file in a temporary directory. The wait limits and
// the fixed clock belong to the process rather than to the fixture, so whatever a test changes in
// them has to be undone in TearDown.
class MAEngine : public signaltest::SignalModules {
protected:
    void SetUp() override
    {
        // The clock is fixed only in the child processes, and before the base set-up and any
        // engine exist. The other tests run on the real clock and seed the generators themselves
        // where they need to.
        if (std::getenv(kOutputVariable) || std::getenv(kPairOutputVariable)) QxSetFixedNow(1767225600);
        SignalModules::SetUp();
        ZEVA_REQUIRE_PRICE_DATA();
        m_file = m_dir.File("SP500.csv");
        // This overload of copy_file throws when the source is missing, so the check for the price
        // data has to come first. The copy keeps its name because ResultsDescribeTheBestSignal
        // expects "SP500" as the name in the results.
        std::filesystem::copy_file(ZEVA_TESTDATA "/prices/SP500.csv", m_file);
        TradeSystemWaitLimits().FinishSleepMs = 0;
    }
    void TearDown() override
    {
        QxClearFixedNow();
        // Puts back the generation limit as well as the sleep set above. A test that left TrainFor
        // through a failed assertion therefore doesn't hand its limit on to the next test.
        TradeSystemWaitLimits() = TTradeSystemWaitLimits();
        // TearDown runs before the fixture's members are destroyed, so m_boxes still exists while
        // the last pending boxes are waited for.
        EXPECT_TRUE(qxtest::WaitUntil([] { return GetPendingMessageBoxCount() == 0; }));
    }
    // The process's generators; before an engine is made, since its signals draw when created.
    static void SeedShared(LONGLONG seed = 12345)
    {
        GetSignalGenerators().SetSeed(seed);
        MAWindowGenerator().SetSeed(seed);
    }
    // A loaded engine whose own generators start from the seed as well.
    void Prepare(CTradeSystemMAImp& e, LONGLONG seed = 12345)
    {
        // All four generators are seeded before the file is loaded, so whatever the load or the
        // first evaluation draws already follows from the seed.
        e.m_Random.SetSeed(seed);
        e.m_MutationRandom.SetSeed(seed);
        e.m_EngineRandom.Signals.SetSeed(seed);
        e.m_EngineRandom.Windows.SetSeed(seed);
        e.m_Params.TrainingEntries = 850;
        // A failed ASSERT in a helper returns from the helper only. The calling test goes on
        // unless it asks HasFatalFailure itself.
        ASSERT_EQ(e.LoadDataFile(m_file.c_str()), kLoadDone);
        e.HandleDataLoaded(kLoadDone);
    }
    // A loaded engine whose run has finished its first generation.
    void StartRun(CTradeSystemMAImp& e)
    {
        e.m_Params.TrainingEntries = 850;
        ASSERT_EQ(e.LoadDataFile(m_file.c_str()), kLoadDone);
        e.HandleDataLoaded(kLoadDone);
        ASSERT_EQ(e.Train(), 1);
        // No generation limit is set here, so the run is still going when the test takes over.
        // Reaching generation 1 shows that the thread is really at work and not merely started.
        ASSERT_TRUE(qxtest::WaitUntil([&] { return e.m_nGenerations >= 1; }));
    }
    // Trains `generations` generations and waits for the end of the run.
    void TrainFor(CTradeSystemMAImp& e, int generations)
    {
        // The limit counts the generations of this run, not those of the engine's life: an engine
        // loaded at generation 2 and trained with a limit of 1 ends at 3.
        TradeSystemWaitLimits().GenerationLimit = generations;
        ASSERT_EQ(e.Train(), 1);
        // The event is given two minutes. If that passes, the assertion leaves the limit set and
        // the thread unjoined, and TearDown restores the limit.
        ASSERT_EQ(WaitForSingleObject(e.m_hTrainingThreadEvent, 120000), WAIT_OBJECT_0);
        // Joining after the event makes sure the training thread is gone before the caller reads
        // the engine or starts another run on it.
        e.JoinTrainingThread();
        TradeSystemWaitLimits().GenerationLimit = 0;
    }
    // Flattens the best signal, its profit record and its transactions, the last two for type 0,
    // into one byte string. Two runs that differ in a rule, a trade or an equity value then differ
    // in these bytes, so a plain comparison covers all three.
    std::vector<BYTE> BestBytes(CTradeSystemMAImp& e)
    {
        TProfitAndLoss* pnl = nullptr;
        TTransactionsGroup* group = nullptr;
        e.m_pBestSignal->get_ProfitAndLoss(0, &pnl);
        e.m_pBestSignal->get_Transactions(0, &group);
        return StoredBytes([&](CArchive& ar) {
            e.m_pBestSignal->Serialize(&ar);
            pnl->Serialize(ar, 1, 1);
            group->Serialize(ar);
        });
    }
    comtest::TempDir m_dir;
    std::string m_file;
    ScopedMessageBoxRecorder m_boxes;
};

} // namespace

TEST_F(MAEngine, RangesFollowTheEntryCount)
{
    CTradeSystemMAImp e;
    e.m_Params.TrainingEntries = 850;
    e.SetupDataRanges();
    // L = 849, w = 169.
    EXPECT_EQ(e.m_AllRange.m_Min, 0);
    EXPECT_EQ(e.m_AllRange.m_Max, 849);
    // With 850 entries the last index is L = 849, and w = 169 is a fifth of that rounded down.
    // Test starts at 849 - 169 = 680, validation ends just below at 679 and starts at 679 - 169 =
    // 510, and training keeps what is left up to 509. Both ends of a range belong to it, so the
    // parts hold 510 + 170 + 170 = 850 entries and none is counted twice.
    EXPECT_EQ(e.m_TestRange.m_Min, 680);
    EXPECT_EQ(e.m_TestRange.m_Max, 849);
    EXPECT_EQ(e.m_ValidationRange.m_Min, 510);
    EXPECT_EQ(e.m_ValidationRange.m_Max, 679);
    EXPECT_EQ(e.m_TrainingRange.m_Max, 509);
    EXPECT_EQ(e.m_nWindowLength, 169);
}

TEST_F(MAEngine, DefaultWeightsAndCriteria)
{
    CTradeSystemMAImp e;
    double sum = 0;
    for (double w : e.m_Params.RankWeights)
        sum += w;
    // The weights add up to one only within rounding, hence the tolerance.
    EXPECT_NEAR(sum, 1.0, 1e-12);
    // The ratio is checked rather than the two weights, because scaling all weights to a sum of
    // one changes each of them but leaves their ratio at 0.23 / 0.2.
    EXPECT_DOUBLE_EQ(e.m_Params.RankWeights[0] / e.m_Params.RankWeights[1], 0.23 / 0.2);
    // By default each pass criterion is switched on except numbers 7 and 8.
    for (int k = 0; k < kPassCriterionCount; ++k)
        EXPECT_EQ(e.m_PassCriteria.Switches[k], k == 7 || k == 8 ? 0 : 1) << k;
    // Five children and three newcomers take the last 8 of 100 ranks, which leaves ranks 0 to 91
    // alone; AGenerationRefillsTheRanksBehindTheChildren relies on the same split.
    EXPECT_EQ(e.GetChildCount(), 5);
    EXPECT_EQ(e.GetNewcomerCount(), 3);
}

// The child run of TwoFreshProcessesAgree: the clock is fixed before any generator is made, so
// every generator of the engine and of the signal module starts from the same seed.
TEST_F(MAEngine, TwentyGenerationsOnSP500)
{
    const char* output = std::getenv(kOutputVariable);
    if (!output) GTEST_SKIP() << "run by MAEngineRuns.TwoFreshProcessesAgree";
    CTradeSystemMAImp e;
    e.m_Params.TrainingEntries = 850;
    ASSERT_EQ(e.LoadDataFile(m_file.c_str()), kLoadDone);
    e.HandleDataLoaded(kLoadDone);
    // Prepare is not used here: it would seed the engine explicitly, while this run is meant to
    // take its seeds from the fixed clock.
    TrainFor(e, 20);
    ASSERT_EQ(e.m_nGenerations, 20);
    ASSERT_EQ(e.IsTraining(), 0);
    // The bytes are written as decimal numbers, so that a mismatch reported by the parent can be
    // read as text.
    std::ofstream out(output, std::ios::binary);
    for (const BYTE b : BestBytes(e))
        out << static_cast<int>(b) << ' ';
    TProfitAndLoss* pnl = nullptr;
    e.m_pBestSignal->get_ProfitAndLoss(0, &pnl);
    // This line comes last on purpose. The parent looks for the word "confidence" to tell a child
    // that trained to the end from one that wrote nothing or stopped early.
    out << "\nequity " << pnl->EndingEquity << " trades " << pnl->AllTrades.NumTrades << " confidence "
        << e.GetConfidenceLevel() << "\n";
}

// The child run of TwoEnginesTrainingAtOnceEachEndAsOneAlone: with the clock fixed, one engine
// trained alone, or two trained side by side while the process's shared generators are drawn from
// too, each written out.
TEST_F(MAEngine, TrainedAloneOrInPairs)
{
    const char* output = std::getenv(kPairOutputVariable);
    if (!output) GTEST_SKIP() << "run by MAEngineRuns.TwoEnginesTrainingAtOnceEachEndAsOneAlone";
    const bool pair = std::getenv(kPairVariable) != nullptr;
    constexpr int kGenerations = 4;
    // The engines are held by pointer, so growing the vector moves the pointers and not the
    // engines, and the reference taken in the loop stays valid.
    std::vector<std::unique_ptr<CTradeSystemMAImp>> engines;
    for (int i = 0; i < (pair ? 2 : 1); ++i) {
        engines.push_back(std::make_unique<CTradeSystemMAImp>());
        CTradeSystemMAImp& e = *engines.back();
        e.m_Params.TrainingEntries = 850;
        ASSERT_EQ(e.LoadDataFile(m_file.c_str()), kLoadDone);
        e.HandleDataLoaded(kLoadDone);
    }
    // TrainFor can't be used here because it waits for its engine to end. The limit is set once,
    // before either run starts, and both engines have to be running before the first is waited
    // for.
    TradeSystemWaitLimits().GenerationLimit = kGenerations;
    for (auto& e : engines)
        ASSERT_EQ(e->Train(), 1);
    // These draws move the shared generator on while the runs are going. An engine that took its
    // numbers from there would end differently from the one trained alone.
    if (pair)
        for (int i = 0; i < 1000; ++i)
            GetSignalGenerators().Index.NextValue();
    std::ofstream out(output, std::ios::binary);
    // Each engine writes one line, in the order of creation. The parent can therefore expect the
    // pair's file to be the single engine's line twice over.
    for (auto& e : engines) {
        ASSERT_EQ(WaitForSingleObject(e->m_hTrainingThreadEvent, 120000), WAIT_OBJECT_0);
        e->JoinTrainingThread();
        ASSERT_EQ(e->m_nGenerations, kGenerations);
        for (const BYTE b : BestBytes(*e))
            out << static_cast<int>(b) << ' ';
        out << '\n';
    }
    TradeSystemWaitLimits().GenerationLimit = 0;
}

// Goes the whole way round: train, store, load into a second engine, store again and compare the
// bytes, then check that the loaded engine can go on training.
TEST_F(MAEngine, StoredStateReadsBackAndStoresTheSame)
{
    CTradeSystemMAImp e;
    Prepare(e);
    TrainFor(e, 2);
    const std::vector<BYTE> stored = StoredBytes([&](CArchive& ar) { e.Serialize(ar); });
    ASSERT_EQ(e.m_bSerializeFailed, 0);

    CTradeSystemMAImp f;
    LoadFromBytes(stored, [&](CArchive& ar) { f.Serialize(ar); });
    EXPECT_EQ(f.m_bSerializeFailed, 0);
    EXPECT_EQ(f.m_nGenerations, 2);
    // The confidence level is not carried over by the archive; after a load it reads -1, the value
    // that stands for no level.
    EXPECT_EQ(f.m_dConfidenceLevel, -1.0);
    EXPECT_EQ(f.m_nWindowStart, e.m_nWindowStart);
    EXPECT_EQ(f.m_Params.RankWeights[0], e.m_Params.RankWeights[0]);
    const std::vector<BYTE> again = StoredBytes([&](CArchive& ar) { f.Serialize(ar); });
    // Comparing the bytes of a second store covers the fields that are not checked one by one
    // above.
    EXPECT_EQ(again, stored);

    // The loaded engine trains on from where the stored one stopped.
    f.m_Params.DataFileLoc = m_file.c_str();
    // No path is passed, so the load takes the one just put into the parameters.
    ASSERT_EQ(f.LoadDataFile(CString()), kLoadDone);
    f.HandleDataLoaded(kLoadDone);
    TrainFor(f, 1);
    // Two generations came with the stored state and one was added here, so the count goes on and
    // doesn't start again.
    EXPECT_EQ(f.m_nGenerations, 3);
}

TEST_F(MAEngine, WrongVersionsAreRefused)
{
    CTradeSystemMAImp e;
    std::vector<BYTE> stored = StoredBytes([&](CArchive& ar) { e.Serialize(ar); });
    // The base version is the section's first int.
    std::vector<BYTE> badBase = stored;
    // The int is stored with its low byte first, so changing byte 0 alone turns version 4 into 5.
    badBase[0] = 5;
    CTradeSystemMAImp f;
    const CArchiveException bad =
        CatchArchive([&] { LoadFromBytes(badBase, [&](CArchive& ar) { f.Serialize(ar); }); });
    EXPECT_EQ(bad.m_cause, CArchiveException::badSchema);

    // A file cut short ends in the archive's own error.
    std::vector<BYTE> cut(stored.begin(), stored.begin() + stored.size() / 2);
    // Half of the section is enough to get past the version check and run out of bytes in the
    // middle of the fields, with the data lock already taken.
    CTradeSystemMAImp g;
    EXPECT_ANY_THROW(LoadFromBytes(cut, [&](CArchive& ar) { g.Serialize(ar); }));
    // The lock was released on the way out: another thread can take it (this one could take it
    // again in any case).
    bool taken = false;
    std::thread([&] {
        // The thread is joined before `taken` is read, so a plain bool is enough. The lock has to
        // be left by the same thread that entered it.
        taken = TryEnterCriticalSection(&g.m_DataLock.m_sect);
        if (taken) LeaveCriticalSection(&g.m_DataLock.m_sect);
    }).join();
    EXPECT_TRUE(taken);
}

TEST_F(MAEngine, GetBestSignalHandsOverACopy)
{
    CTradeSystemMAImp e;
    Prepare(e);
    TrainFor(e, 1);
    ComPtr<ITradeSignalBase> mine;
    ASSERT_EQ(mine.CoCreateInstance(CLSID_TradeSignalMA), S_OK);
    CCOMContainer c;
    // The container is both the way in and the way out: it carries the caller's own signal, and
    // the engine writes the best signal's state into that object.
    PutSignal(c, mine.Get());
    EXPECT_EQ(e.GetBestSignal(&c), 1);
    CCOMContainer best;
    PutSignal(best, e.m_pBestSignal.Get());
    INT same = 0;
    // The comparison is by content. `mine` remains a separate object from the engine's best signal
    // and only has to equal it.
    mine->IsSame(&best, &same);
    EXPECT_EQ(same, 1);
    CCOMContainer empty;
    // Without a signal in the container there is nothing to copy into, and the call answers 0.
    EXPECT_EQ(e.GetBestSignal(&empty), 0);
    c.ReleaseAll();
    best.ReleaseAll();
}

// The best signal is handed over with the records its profit computation made: the confidence
// level's statistics, which value an open trade at the close before the last, are kept apart.
TEST_F(MAEngine, TheHandedOverRecordsAreThoseOfTheProfitComputation)
{
    constexpr LONGLONG kSeed = 20260101;
    SeedShared(kSeed);
    CTradeSystemMAImp e;
    Prepare(e, kSeed);
    TrainFor(e, 3);
    ComPtr<ITradeSignalBase> mine, fresh;
    ASSERT_EQ(mine.CoCreateInstance(CLSID_TradeSignalMA), S_OK);
    ASSERT_EQ(fresh.CoCreateInstance(CLSID_TradeSignalMA), S_OK);
    CCOMContainer c, best, recomputed;
    PutSignal(c, mine.Get());
    ASSERT_EQ(e.GetBestSignal(&c), 1);
    PutSignal(best, e.m_pBestSignal.Get());
    // The reference value comes from a fresh signal that takes over the best signal's rule and is
    // then tied to the engine's record. Its profit is computed anew, so it can't share a record
    // with the signal handed over.
    ASSERT_EQ(fresh->SetTo(&best), S_OK);
    fresh->Initialize(&e.m_Record);
    PutSignal(recomputed, fresh.Get());
    TComputeProfitParams request;
    // The request is copied because the computation takes it by pointer; the engine's own request
    // stays as the run left it.
    request = e.m_BestProfitParams;
    ASSERT_EQ(e.ComputeSignalProfit(&recomputed, &request), 1);
    // Three untouched records would also be equal to each other. Counting the types with a last
    // trade price shows that the comparison had real trades to look at.
    int lastPrices = 0;
    for (int type = 0; type < 3; ++type) {
        SCOPED_TRACE(type);
        TProfitAndLoss *handed = nullptr, *computed = nullptr;
        mine->get_ProfitAndLoss(type, &handed);
        fresh->get_ProfitAndLoss(type, &computed);
        ASSERT_TRUE(handed && computed);
        EXPECT_EQ(handed->EndingEquity, computed->EndingEquity);
        EXPECT_EQ(handed->GetLastTradePrice(), computed->GetLastTradePrice());
        EXPECT_TRUE(*handed == *computed);
        lastPrices += computed->GetLastTradePrice() != 0;
    }
    // The run traded: the records carry the price of a trade.
    EXPECT_GT(lastPrices, 0);
    c.ReleaseAll();
    best.ReleaseAll();
    recomputed.ReleaseAll();
}

TEST_F(MAEngine, OnlyTheBestSignalsLevelIsStored)
{
    CTradeSystemMAImp e;
    Prepare(e);
    TrainFor(e, 2);
    // Asking for the level first makes sure the best signal's value is in place before another
    // signal's level is computed.
    const double stored = e.GetConfidenceLevel();
    CCOMContainer c;
    // The last member of the population stands for a signal other than the best one. Computing its
    // level must answer a value and leave the engine's stored level as it was.
    PutSignal(c, e.Member(e.m_nPopulationSize - 1));
    const double level = e.CalcConfidenceLevel(&c);
    EXPECT_GE(level, 0.0);
    EXPECT_LE(level, 0.96);
    EXPECT_EQ(e.m_dConfidenceLevel, stored);
    c.ReleaseAll();
}

TEST(MAEngineRuns, TwoFreshProcessesAgree)
{
    // The process id in the name keeps test programs that run at the same time out of each other's
    // directory.
    const std::string dir =
        std::filesystem::temp_directory_path() / ("cuewright_ma_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string first = dir + "/first.txt", second = dir + "/second.txt";
    ASSERT_EQ(RunChild(first), 0);
    ASSERT_EQ(RunChild(second), 0);
    const std::string a = qxtest::ReadFile(first), b = qxtest::ReadFile(second);
    // Both files are already in memory, so the directory can go before the assertions and is
    // removed even when those fail.
    std::filesystem::remove_all(dir);
    // A skipped test also ends its process with 0, so the exit codes alone don't prove that the
    // children trained.
    ASSERT_NE(a.find("confidence"), std::string::npos) << a;
    EXPECT_GT(a.size(), 1000u);
    EXPECT_EQ(a, b);
}

// Two engines trained at once each end where one trained alone ends: every engine draws from
// generators of its own, whatever else in the process draws meanwhile.
TEST(MAEngineRuns, TwoEnginesTrainingAtOnceEachEndAsOneAlone)
{
    const std::string dir =
        std::filesystem::temp_directory_path() / ("cuewright_pair_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string alone = dir + "/alone.txt", pair = dir + "/pair.txt";
    ASSERT_EQ(qxtest::RunThisTestProgram("MAEngine.TrainedAloneOrInPairs", kPairOutputVariable, alone), 0);
    // The same child test runs again, now with the pair variable set as well, which makes it
    // create two engines.
    ASSERT_EQ(qxtest::RunThisTestProgram("MAEngine.TrainedAloneOrInPairs",
                                         {{kPairOutputVariable, pair}, {kPairVariable, "1"}}),
              0);
    const std::string one = qxtest::ReadFile(alone), two = qxtest::ReadFile(pair);
    std::filesystem::remove_all(dir);
    // Two empty files would satisfy the comparison below, since nothing twice is still nothing.
    ASSERT_GT(one.size(), 100u);
    EXPECT_EQ(two, one + one);
}

// ---- evaluation and ranking on prices that never move ----------------------------------------------

namespace {

// 1,062 bars of a steady rise: no rule beats holding, no member is good.
class RisingMarket : public signaltest::SignalModules {
protected:
    // Fills the engine's record by hand instead of loading a file. The record only points at the
    // fixture's vectors, so these must be complete before their addresses are taken and must not
    // grow afterwards.
    void SetUp() override
    {
        SignalModules::SetUp();
        m_Dates = signaltest::Weekdays(kBars);
        for (int i = 0; i < kBars; ++i)
            m_Prices.push_back(100.0f + 0.25f * i);
        m_Volume.assign(kBars, 1e6f);
        TTradeSysData<float>& d = m_Engine.m_Record;
        m_Engine.m_Params.Symbol = "FLAT";
        m_Engine.m_Params.TrainingEntries = 850;
        // Open, high, low and close share one array, so a bar has no range of its own and the
        // price moves only from bar to bar, by 0.25 each time.
        d.ClosePrices = d.OpenPrices = d.HighPrices = d.LowPrices = m_Prices.data();
        d.Volumes = m_Volume.data();
        d.BarTimes = m_Dates.data();
        d.BarCount = kBars;
        d.BarsInUse = 850;
        d.NoData = FALSE;
        ASSERT_EQ(CoCreateInstance(CLSID_Data, nullptr, CLSCTX_INPROC_SERVER, IID_IData,
                                   reinterpret_cast<void**>(&d.Engines.m_pData)),
                  S_OK);
        CComBSTR none(""), symbol("FLAT");
        d.Engines.m_pData->Initialize(DATA_TYPE_FLOAT, kBars, 0, FALSE, none, none, symbol);
        m_Engine.SetEntries(850, 0);
    }
    void TearDown() override
    {
        // The pointers to the fixture's vectors are cleared first, so that the reset which follows
        // finds none of them in the record. The vectors free their own memory.
        m_Engine.ClearDataPointers();
        ResetTradeSysData(m_Engine.m_Record);
    }
    // The 850 training entries are preceded by the start-up bars, 1,062 - 850 = 212 of them.
    static constexpr int kBars = 850 + kMAStartBars;
    std::vector<__time64_t> m_Dates;
    std::vector<float> m_Prices, m_Volume;
    // Declared after the vectors and so destroyed before them: the engine never outlives the
    // prices it points at.
    CTradeSystemMAImp m_Engine;
};

} // namespace

// Without any good member the threshold drops by 0.05: 0.6 becomes 0.55. With some, the count out
// of 100 decides: 41 raises 0.7 to 0.71, 40 leaves it, 9 lowers it to 0.69. The result stays
// between 0.5 and 0.95, so 0.52 without good members ends at 0.5 and not at 0.47.
TEST(MAEvaluation, AcceptThresholdSteps)
{
    struct Case {
        double threshold;
        int anyGood, good;
        double next;
    } cases[] = {
        {0.6, 0, 0, 0.55}, {0.55, 0, 0, 0.5}, {0.5, 0, 0, 0.5},    {0.7, 1, 41, 0.71}, {0.7, 1, 40, 0.7},
        {0.7, 1, 9, 0.69}, {0.5, 1, 9, 0.5},  {0.95, 1, 60, 0.95}, {0.52, 0, 0, 0.5},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(NextAcceptThreshold(c.threshold, c.anyGood, c.good, 100), c.next)
            << c.threshold << " " << c.anyGood << " " << c.good;
}

TEST(MAEvaluation, OnlyAFruitlessEvaluationAboveTheFloorRepeats)
{
    // Starting at 0.6 without good members: a second run at 0.55, which ends at 0.5.
    double t = 0.6;
    int runs = 0;
    do {
        ++runs;
        t = NextAcceptThreshold(t, 0, 0, 100);
    } while (RepeatsEvaluation(0, 0, t));
    EXPECT_EQ(runs, 2);
    EXPECT_DOUBLE_EQ(t, 0.5);
    // A nonzero value in either of the first two arguments ends the repetition, even with the
    // threshold well above the floor.
    EXPECT_FALSE(RepeatsEvaluation(1, 0, 0.7));
    EXPECT_FALSE(RepeatsEvaluation(0, 1, 0.7));
}

TEST_F(RisingMarket, MatureRankingPutsTradelessMembersLastPassingFirst)
{
    ASSERT_EQ(m_Engine.EvaluatePopulation(1), 1);
    // The generation count and the pass flags are set after the evaluation, which would otherwise
    // replace the flags, and before the ranking that reads them.
    m_Engine.m_nGenerations = 100;
    for (int i = 0; i < m_Engine.m_nPopulationSize; ++i)
        m_Engine.m_MemberPass[i] = i % 3 == 0;
    m_Engine.RankPopulation(1);
    // The start values lie outside the possible ranks, so the first member of each group replaces
    // them.
    int worstPassing = -1, bestFailing = INT_MAX;
    for (int i = 0; i < m_Engine.m_nPopulationSize; ++i) {
        INT rank = -1;
        m_Engine.Member(i)->get_Rank(kRankOverall, &rank);
        if (i % 3 == 0)
            worstPassing = std::max(worstPassing, rank);
        else
            bestFailing = std::min(bestFailing, rank);
    }
    EXPECT_LT(worstPassing, bestFailing);
    // Members 0, 3, 6 and so on up to 99 pass, which makes 34 of them. If they fill the front
    // without a gap they hold ranks 0 to 33.
    EXPECT_EQ(worstPassing, 33);
}

TEST_F(RisingMarket, AGenerationRefillsTheRanksBehindTheChildren)
{
    // No good signal: 5 children at ranks 92..96, ranks 97..99 fresh.
    m_Engine.m_nGoodSignals = 0;
    // Members are compared by their stored bytes, taken before the generation runs, because the
    // generation changes them in place.
    std::vector<std::vector<BYTE>> before;
    for (int i = 0; i < m_Engine.m_nPopulationSize; ++i)
        before.push_back(StoredBytes([&](CArchive& ar) { m_Engine.Member(i)->Serialize(&ar); }));
    m_Engine.RunGeneration();
    int changed = 0;
    for (int i = 0; i < m_Engine.m_nPopulationSize; ++i) {
        const bool same = before[i] == StoredBytes([&](CArchive& ar) { m_Engine.Member(i)->Serialize(&ar); });
        if (i < 92) {
            EXPECT_TRUE(same) << i;
        }
        changed += !same;
    }
    // Eight places are refilled, ranks 92 to 99. Seven are asked for, which leaves room for one
    // new member that happens to store the same bytes as the one it replaced.
    EXPECT_GE(changed, 7);
}

// ---- the archive sections ---------------------------------------------------------------------------

namespace {

// An engine without prices whose stored fields get distinct values, so that two fields swapped or
// shifted in the archive show up. Tests edit copies of m_Stored, never the engine.
class MAArchive : public signaltest::SignalModules {
protected:
    void SetUp() override
    {
        SignalModules::SetUp();
        m_Engine.m_nGenerations = 7;
        m_Engine.m_nLastImprovement = 5;
        m_Engine.m_dAcceptThreshold = 0.62;
        m_Engine.m_nWindowStart = 44;
        m_Engine.m_nLastGoodCount = 12;
        m_Engine.m_nLastPassCount = 3;
        m_Engine.m_LastDataTime = CTime(2020, 1, 2, 0, 0, 0);
        m_Engine.m_ElapsedTime = CTimeSpan(3600);
        m_Engine.m_Results.LastSignalTime = CTime(2020, 1, 3, 0, 0, 0);
        m_Engine.m_Random.SetState(987654321);
        m_Stored = StoredBytes([&](CArchive& ar) { m_Engine.Serialize(ar); });
        // The base section is stored once more on its own just to learn its length, which is the
        // offset where the moving-average part begins in m_Stored.
        m_BaseLength = StoredBytes([&](CArchive& ar) { m_Engine.SerializeBase(ar); }).size();
    }
    // Overwrites four bytes in place and never grows the vector, so `at + 4` must not exceed its
    // size. The copy works at any alignment.
    static void Put32(std::vector<BYTE>& b, size_t at, int v) { std::memcpy(&b[at], &v, 4); }
    CTradeSystemMAImp m_Engine;
    std::vector<BYTE> m_Stored;
    size_t m_BaseLength = 0;
};

// Offsets of the base section's fields.
constexpr size_t kSizeAt = 4, kThresholdAt = 72;

} // namespace

TEST_F(MAArchive, BaseFieldsAsStored)
{
    // Four ints, four doubles and three eight-byte times come before the threshold: 16 + 32 + 24 =
    // 72, which is where kThresholdAt points. The population size follows the version, at byte 4.
    const std::vector<BYTE> expected = StoredBytes([](CArchive& ar) {
        ar << 4 << 100 << 7 << 5 << 1.0 << 0.4 << 0.03 << 0.015 << CTime(2020, 1, 2, 0, 0, 0)
           << CTimeSpan(3600) << CTime(2020, 1, 3, 0, 0, 0) << 0.62;
    });
    // Checked with an ASSERT because the next line would otherwise read past the end of a section
    // that is too short.
    ASSERT_GE(m_Stored.size(), expected.size());
    EXPECT_EQ(std::vector<BYTE>(m_Stored.begin(), m_Stored.begin() + expected.size()), expected);
    // The MA part: version 2, the kept counts, the window start, two reserved doubles, the top index.
    const std::vector<BYTE> ma =
        StoredBytes([](CArchive& ar) { ar << 2 << 12 << 3 << 44 << 0.0 << 0.0 << 0; });
    EXPECT_EQ(std::vector<BYTE>(m_Stored.begin() + m_BaseLength, m_Stored.begin() + m_BaseLength + ma.size()),
              ma);
}

TEST_F(MAArchive, LoadRestoresAndStoresTheSameBytes)
{
    CTradeSystemMAImp f;
    // The target starts with values that differ from the stored ones, so a load that skipped the
    // weights or left the old level in place would be noticed.
    f.m_Params.RankWeights[0] = 0.9;
    f.m_dConfidenceLevel = 0.5;
    LoadFromBytes(m_Stored, [&](CArchive& ar) { f.Serialize(ar); });
    EXPECT_EQ(f.m_nGenerations, 7);
    EXPECT_DOUBLE_EQ(f.m_dAcceptThreshold, 0.62);
    EXPECT_EQ(f.m_nLastGoodCount, 12);
    EXPECT_EQ(f.m_Random.GetState(), 987654321);
    EXPECT_EQ(f.m_dConfidenceLevel, -1.0);
    EXPECT_EQ(f.m_Params.RankWeights[0], m_Engine.m_Params.RankWeights[0]);
    EXPECT_EQ(StoredBytes([&](CArchive& ar) { f.Serialize(ar); }), m_Stored);
}

TEST_F(MAArchive, VersionThreeHasNoThreshold)
{
    // A version 3 section is made from the current one by leaving out the eight bytes of the
    // threshold and writing 3 as the version. The fields behind it move up unchanged.
    std::vector<BYTE> v3(m_Stored.begin(), m_Stored.begin() + kThresholdAt);
    v3.insert(v3.end(), m_Stored.begin() + kThresholdAt + 8, m_Stored.end());
    Put32(v3, 0, 3);
    CTradeSystemMAImp f;
    f.m_dAcceptThreshold = 0.8;
    LoadFromBytes(v3, [&](CArchive& ar) { f.Serialize(ar); });
    // The missing field gets the default 0.5; the 0.8 the engine held before the load must not
    // survive. The window start, read from the part after the gap, shows that the reader stayed in
    // step.
    EXPECT_DOUBLE_EQ(f.m_dAcceptThreshold, 0.5);
    EXPECT_EQ(f.m_nGenerations, 7);
    EXPECT_EQ(f.m_nWindowStart, 44);
}

TEST_F(MAArchive, RefusedSections)
{
    struct Case {
        const char* what;
        size_t at;
        int value;
        int cause;
        const char* name;
    } cases[] = {
        {"base version 5", 0, 5, CArchiveException::badSchema, "CTradeSystemBaseImp"},
        {"another population size", kSizeAt, 50, CArchiveException::badSchema, "CTradeSystemBaseImp"},
        {"moving-average version 3", 0, 3, CArchiveException::badSchema, "CTradeSignalMAImp"},
    };
    for (const Case& c : cases) {
        std::vector<BYTE> bytes = m_Stored;
        // The moving-average part begins at an offset known only at run time, so for that case the
        // table's own offset is ignored and m_BaseLength is used.
        Put32(bytes, std::string(c.name) == "CTradeSignalMAImp" ? m_BaseLength : c.at, c.value);
        CTradeSystemMAImp f;
        const CArchiveException e =
            CatchArchive([&] { LoadFromBytes(bytes, [&](CArchive& ar) { f.Serialize(ar); }); });
        EXPECT_EQ(e.m_cause, c.cause) << c.what;
        // The exception carries the name of the refusing class in its file name, which tells a
        // refusal by the base section from one by the moving-average part. Find answers -1 when
        // the name is absent.
        EXPECT_NE(e.m_strFileName.Find(c.name), -1) << c.what << ": " << e.m_strFileName.GetString();
    }
}

TEST_F(MAArchive, TopIndexOutsideThePopulationReadsAsZero)
{
    // The valid indexes are 0 to 99, so 100 is the nearest value outside. The 42 is there to prove
    // that the field is read at all, since an engine that ignored it would pass the other three.
    for (const int top : {150, 100, -3, 42}) {
        std::vector<BYTE> bytes = m_Stored;
        // The top index follows four ints and two doubles of the moving-average part: 16 + 16 = 32
        // bytes in.
        Put32(bytes, m_BaseLength + 32, top);
        CTradeSystemMAImp f;
        LoadFromBytes(bytes, [&](CArchive& ar) { f.Serialize(ar); });
        EXPECT_EQ(f.m_RankSorters[0].GetIndex(0), top == 42 ? 42 : 0) << top;
    }
}

// ---- sections of earlier versions, written field by field -------------------------------------------

namespace {

// The stored engine's pieces that every version shares: the signals' sections (after the base
// fields, the parameter record and the generator state) and the moving-average part.
class MAOlderSections : public MAArchive {
protected:
    void SetUp() override
    {
        MAArchive::SetUp();
        // The parameter record holds strings, so its length depends on its content and is measured
        // by storing it alone.
        const size_t params = StoredBytes([&](CArchive& ar) { m_Engine.m_Params.Serialize(ar); }).size();
        // The signals come after the threshold (eight bytes at 72), the parameters and the
        // generator state, and run to the end of the base section.
        const size_t signalsAt = kThresholdAt + 8 + params + CRandomGenerator::kStateBytes;
        m_Signals.assign(m_Stored.begin() + signalsAt, m_Stored.begin() + m_BaseLength);
        m_MAPart.assign(m_Stored.begin() + m_BaseLength, m_Stored.end());
    }
    // Loads the bytes into f and answers the bytes left unread.
    static ULONGLONG Load(CTradeSystemMAImp& f, const std::vector<BYTE>& bytes)
    {
        // The number of bytes left over is what the callers check against 0: a reader that took an
        // older field in the wrong width, or skipped one, would leave some or run out.
        LoadingArchive ar(bytes);
        f.Serialize(*ar);
        return ar.Remaining();
    }
    // The three doubles and five ints that versions 1 and 2 carry and no reader uses.
    static void PutIgnored(CArchive& ar) { ar << 1.5 << 2.5 << 3.5 << 11 << 12 << 13 << 14 << 15; }
    static void Append(std::vector<BYTE>& to, const std::vector<BYTE>& bytes)
    {
        to.insert(to.end(), bytes.begin(), bytes.end());
    }
    // The signal sections of f's population, best and spare as f stores them now.
    std::vector<BYTE> SignalsOf(CTradeSystemMAImp& f)
    {
        const std::vector<BYTE> stored = StoredBytes([&](CArchive& ar) { f.Serialize(ar); });
        // Measured again for f, because its parameters may hold another path than the fixture's
        // engine, which shifts the place where the signals start.
        const size_t params = StoredBytes([&](CArchive& ar) { f.m_Params.Serialize(ar); }).size();
        const size_t at = kThresholdAt + 8 + params + CRandomGenerator::kStateBytes;
        return std::vector<BYTE>(stored.begin() + at, stored.begin() + at + m_Signals.size());
    }
    std::vector<BYTE> m_Signals, m_MAPart;
};

} // namespace

TEST_F(MAOlderSections, BaseVersionOneMovesItsFieldsIntoTheParameters)
{
    // In version 1 the settings stand between the run's fields: path, population size, generation,
    // last improvement, training entries, data time, starting value, cost, optimization ratio, the
    // four breeding rates, elapsed time and positions allowed. The ignored block and the generator
    // state follow.
    std::vector<BYTE> v1 = StoredBytes([](CArchive& ar) {
        ar << 1 << CString("/data/IBM.csv") << 100 << 31 << 29 << 640 << CTime(2019, 6, 28, 0, 0, 0)
           << 25000.0 << 4.95 << 0.75 << 0.9 << 0.35 << 0.05 << 0.02 << CTimeSpan(7200) << 2;
        PutIgnored(ar);
        ar << static_cast<LONGLONG>(123456789);
    });
    Append(v1, m_Signals);
    Append(v1, m_MAPart);

    CTradeSystemMAImp f;
    // A value the load has to replace, because this version stores no threshold.
    f.m_dAcceptThreshold = 0.8;
    const CTime stamp(2021, 5, 4, 0, 0, 0);
    f.m_Results.LastSignalTime = stamp;
    EXPECT_EQ(Load(f, v1), 0u);
    EXPECT_EQ(f.m_bSerializeFailed, 0);
    const TTradeSysParams& p = f.m_Params;
    EXPECT_EQ(p.DataFileLoc, "/data/IBM.csv");
    EXPECT_EQ(p.TrainingEntries, 640);
    // The entry count has to reach the record too, not only the parameters.
    EXPECT_EQ(f.m_Record.BarsInUse, 640);
    // The section stores doubles while the parameters are floats, so the expected values are float
    // literals; 4.95 as a double would not compare equal.
    EXPECT_EQ(p.StartingValue, 25000.0f);
    EXPECT_EQ(p.CostPerTrade, 4.95f);
    EXPECT_EQ(p.OptimizationRatio, 0.75);
    EXPECT_EQ(p.PosAllowed, 2);
    EXPECT_EQ(f.m_nGenerations, 31);
    EXPECT_EQ(f.m_nLastImprovement, 29);
    EXPECT_EQ(f.m_LastDataTime, CTime(2019, 6, 28, 0, 0, 0));
    EXPECT_EQ(f.m_dCrossoverRate, 0.9);
    EXPECT_EQ(f.m_dMaxChildFraction, 0.35);
    EXPECT_EQ(f.m_dReserveFraction, 0.05);
    EXPECT_EQ(f.m_MutationParams.m_Rate, 0.02);
    EXPECT_EQ(f.m_ElapsedTime.GetTotalSeconds(), 7200);
    EXPECT_DOUBLE_EQ(f.m_dAcceptThreshold, 0.5);
    EXPECT_EQ(f.m_Results.LastSignalTime, stamp) << "version 1 has no time stamp";
    EXPECT_EQ(f.m_Random.GetState(), 123456789);
    EXPECT_EQ(f.m_dConfidenceLevel, -1.0);
    EXPECT_EQ(f.m_nWindowStart, 44);
    // Storing the loaded signals again must give the bytes that were put in, which shows that the
    // older base fields left the reader at the right place.
    EXPECT_EQ(SignalsOf(f), m_Signals);
}

TEST_F(MAOlderSections, BaseVersionTwoCarriesTheParameterRecord)
{
    TTradeSysParams stored;
    stored.DataFileLoc = "/data/MSFT.csv";
    stored.TrainingEntries = 700;
    stored.PosAllowed = 1;
    stored.StartingValue = 5000.0f;
    // Here the settings come as one parameter record behind the ignored block, and the fields in
    // front of it belong to the run alone.
    std::vector<BYTE> v2 = StoredBytes([&](CArchive& ar) {
        ar << 2 << 100 << 17 << 16 << CTime(2018, 3, 1, 0, 0, 0) << 0.8 << 0.3 << 0.04 << 0.025
           << CTimeSpan(1800);
        PutIgnored(ar);
        stored.Serialize(ar);
        ar << static_cast<LONGLONG>(55555);
    });
    Append(v2, m_Signals);
    Append(v2, m_MAPart);

    CTradeSystemMAImp f;
    f.m_dAcceptThreshold = 0.8;
    const CTime stamp(2021, 5, 4, 0, 0, 0);
    f.m_Results.LastSignalTime = stamp;
    EXPECT_EQ(Load(f, v2), 0u);
    EXPECT_EQ(f.m_bSerializeFailed, 0);
    EXPECT_EQ(f.m_nGenerations, 17);
    EXPECT_EQ(f.m_nLastImprovement, 16);
    EXPECT_EQ(f.m_LastDataTime, CTime(2018, 3, 1, 0, 0, 0));
    EXPECT_EQ(f.m_dCrossoverRate, 0.8);
    EXPECT_EQ(f.m_dMaxChildFraction, 0.3);
    EXPECT_EQ(f.m_dReserveFraction, 0.04);
    EXPECT_EQ(f.m_MutationParams.m_Rate, 0.025);
    EXPECT_EQ(f.m_ElapsedTime.GetTotalSeconds(), 1800);
    EXPECT_DOUBLE_EQ(f.m_dAcceptThreshold, 0.5);
    EXPECT_EQ(f.m_Results.LastSignalTime, stamp) << "version 2 has no time stamp";
    EXPECT_EQ(f.m_Params.DataFileLoc, "/data/MSFT.csv");
    EXPECT_EQ(f.m_Params.TrainingEntries, 700);
    EXPECT_EQ(f.m_Params.PosAllowed, 1);
    EXPECT_EQ(f.m_Params.StartingValue, 5000.0f);
    EXPECT_EQ(f.m_Random.GetState(), 55555);
    EXPECT_EQ(f.m_nWindowStart, 44);
    EXPECT_EQ(SignalsOf(f), m_Signals);
}

TEST_F(MAOlderSections, MovingAverageVersionOneHasNoStoredProfit)
{
    // The base section is kept in its current version; only the moving-average part after it is an
    // older one.
    std::vector<BYTE> bytes(m_Stored.begin(), m_Stored.begin() + m_BaseLength);
    Append(bytes, StoredBytes([](CArchive& ar) {
               ar << 1 << 21 << 4 << 60 << 7.5 << 8.5 << 42 << 91 << 92 << 93;
               ar << static_cast<LONGLONG>(1111) << static_cast<LONGLONG>(2222)
                  << static_cast<LONGLONG>(3333);
           }));

    CTradeSystemMAImp f;
    // Preset before the load, because this version carries no profit record that could replace it.
    f.m_BestPnL.EndingEquity = 4321.0f;
    EXPECT_EQ(Load(f, bytes), 0u);
    EXPECT_EQ(f.m_bSerializeFailed, 0);
    EXPECT_EQ(f.m_nLastGoodCount, 21);
    EXPECT_EQ(f.m_nLastPassCount, 4);
    EXPECT_EQ(f.m_nWindowStart, 60);
    EXPECT_EQ(f.m_RankSorters[0].GetIndex(0), 42);
    EXPECT_EQ(f.m_BestPnL.EndingEquity, 4321.0f) << "kept from before the load";
    // The three generator states are read in the order they were written, which the distinct
    // values make visible.
    EXPECT_EQ(f.m_SeedRandom.GetState(), 1111);
    EXPECT_EQ(f.m_Random2.GetState(), 2222);
    EXPECT_EQ(f.m_Random3.GetState(), 3333);
    EXPECT_EQ(f.m_nGenerations, 7);
}

TEST_F(MAEngine, DestroyingATrainingEngineStopsAndJoinsItsThread)
{
    auto e = std::make_unique<CTradeSystemMAImp>();
    StartRun(*e);
    // StartRun may have returned early through a failed assertion; the engine is then not known to
    // be training and the checks below would mean nothing.
    if (HasFatalFailure()) return;
    EXPECT_EQ(e->IsTraining(), 1);
    // A second start counts as success and starts nothing new.
    EXPECT_EQ(e->Train(), 1);
    // The run has no generation limit, so it would not end by itself. The destructor has to stop
    // and join it for this line to return.
    e.reset();
}

TEST_F(MAEngine, ATrainingEngineDestroyedOnAnotherThreadStopsAndJoinsItsRun)
{
    auto e = std::make_unique<CTradeSystemMAImp>();
    StartRun(*e);
    if (HasFatalFailure()) return;
    std::atomic<bool> destroyed{false};
    // The engine was made and started on the test's thread, so its destructor must not depend on
    // running on that thread.
    std::thread([&] {
        e.reset();
        destroyed = true;
    }).join();
    EXPECT_TRUE(destroyed.load());
}

TEST_F(MAEngine, ALoadCodeEndsAKeptRunOnlyWhenItJudgesTheDataUnusable)
{
    // kLoadDone is left out, as it is no verdict against the data. The numbers below the named
    // codes are ones the engine doesn't judge, and they leave the run alone whatever the state of
    // the data.
    const struct {
        int code;
        int kept;
    } cases[] = {
        {kLoadFailed, 0},
        {kLoadUnchanged, 0},
        {kLoadNoFile, 0},
        {kLoadTooFew, 0},
        {kLoadNoClose, 0},
        {kLoadNoServer, 0},
        {6, 1},
        {7, 1},
        {10, 1},
        {13, 1},
        {-1, 1},
    };
    // Without data every judged code ends the run.
    CTradeSystemMAImp empty;
    for (const auto& c : cases) {
        // Set again for each code, since the case before may have cleared it.
        empty.m_bKeepTraining = 1;
        empty.HandleDataLoaded(c.code);
        EXPECT_EQ(empty.m_bKeepTraining.load(), c.kept) << "code " << c.code;
    }
    // With usable data none does.
    CTradeSystemMAImp loaded;
    Prepare(loaded);
    for (const auto& c : cases) {
        loaded.m_bKeepTraining = 1;
        loaded.HandleDataLoaded(c.code);
        EXPECT_EQ(loaded.m_bKeepTraining.load(), 1) << "code " << c.code;
    }
}

TEST_F(MAEngine, StopWithWaitEndsTheRun)
{
    // The stop is waited for, however long a loaded machine takes to end the run.
    const tradesystemtest::KeptLimits kept;
    tradesystemtest::WaitForPausesAndStops();
    CTradeSystemMAImp e;
    e.m_Params.TrainingEntries = 850;
    ASSERT_EQ(e.LoadDataFile(m_file.c_str()), kLoadDone);
    e.HandleDataLoaded(kLoadDone);
    ASSERT_EQ(e.Train(), 1);
    // The stop may arrive before the first generation is done; it has to work at any point of the
    // run.
    e.StopTraining(1);
    EXPECT_EQ(e.IsTraining(), 0);
    // A timeout of 0 only looks at the event: after a stop that waits, it must already be
    // signalled.
    EXPECT_EQ(WaitForSingleObject(e.m_hTrainingThreadEvent, 0), WAIT_OBJECT_0);
    e.JoinTrainingThread();
    // A new run starts after the stop.
    TrainFor(e, 1);
    // How many generations the stopped run managed is left to chance, so only the lower bound is
    // certain.
    EXPECT_GE(e.m_nGenerations, 1);
}

// A reset waits for the data lock, which a finished load's worker holds while it ranks the
// population: until the lock is free the engine keeps its population and its top member.
TEST_F(MAEngine, AResetWaitsForTheDataLockAFinishedLoadHolds)
{
    CTradeSystemMAImp e;
    Prepare(e);
    const int top = e.m_nTopIndex;
    ASSERT_GE(top, 0);
    std::atomic<pid_t> resetterId{0};
    std::atomic<bool> reset{false};
    // Declared outside the block that holds the lock. Joining inside it would hang, as the reset
    // can't finish until the lock is free.
    std::thread resetter;
    {
        // The test holds the lock as the worker would.
        CSingleLock lock(&e.m_DataLock, TRUE);
        resetter = std::thread([&] {
            // The kernel's thread id is published before the reset begins, so the test can look up
            // whether that thread sleeps; 0 means it hasn't started yet.
            resetterId = gettid();
            e.Reset();
            reset = true;
        });
        // Once the reset's thread sleeps in the kernel it waits for the lock; a reset that took
        // no lock would have dropped the top member on its way there.
        EXPECT_TRUE(qxtest::WaitUntil(
            [&] { return resetterId.load() != 0 && tradesystemtest::SleepsInTheKernel(resetterId.load()); }));
        EXPECT_FALSE(reset.load());
        EXPECT_EQ(e.m_nTopIndex, top);
    }
    resetter.join();
    EXPECT_TRUE(reset.load());
}

TEST_F(MAEngine, ResultsDescribeTheBestSignal)
{
    CTradeSystemMAImp e;
    Prepare(e);
    TrainFor(e, 2);
    const TTradeSysResults& r = e.m_Results;
    EXPECT_EQ(r.Name, "SP500");
    EXPECT_EQ(r.Description, CString(m_file.c_str()));
    EXPECT_EQ(r.ResultsIndex, 0);
    // The level is given in whole percent, cut and not rounded: 0.625 becomes 62. Without a level
    // the field is -1.
    EXPECT_EQ(r.HoldingLimit, e.m_dConfidenceLevel >= 0 ? static_cast<int>(100 * e.m_dConfidenceLevel) : -1);
    // The results point at the engine's own best signal, not at a copy.
    EXPECT_EQ(r.Engines.m_pTradeSignalBase, e.m_pBestSignal.Get());
    TTradeSignalMADetails d{};
    ASSERT_EQ(e.m_pBestSignal->GetDetails(&d), S_OK);
    // The first four reserved slots carry the rule itself: the fast and slow periods, then the two
    // methods.
    EXPECT_EQ(r.Reserved11[0], d.FastPeriod);
    EXPECT_EQ(r.Reserved11[1], d.SlowPeriod);
    EXPECT_EQ(r.Reserved11[2], d.FastMethod);
    EXPECT_EQ(r.Reserved11[3], d.SlowMethod);
    EXPECT_NE(r.LastSignalTime.GetTime(), 0);
    TTransactionsGroup* list = nullptr;
    e.m_pBestSignal->get_Transactions(0, &list);
    EXPECT_EQ(r.Transactions.TransactionCount, list->TransactionCount);
}
