// The network trade system: its index ranges, evaluation windows, least trades per year, the
// missing-fields notice, the preparation of the network inputs, the pooled evaluation and
// breeding, the challenge of the best signal, training runs and the archive section.
#include "servers/cuewright/TradeSystemGNImp.h"
#include "platform/core/tests/HangGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <chrono>
#include <thread>

#include "foundation/files/tests/ArchiveBytes.h"
#include "foundation/system/MessageBoxAsync.h"
#include "platform/core/ArchiveException.h"
#include "platform/core/Clock.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/tests/ProcessTestSupport.h"
#include "platform/core/tests/TestData.h"
#include "servers/cuewright/GNConfidence.h"
#include "servers/cuewright/TradeSignalGN.h"
#include "servers/cuewright/tests/GNTestSupport.h"
#include "servers/cuewright/tests/TradeSystemTestSupport.h"

namespace {

class GNEngine : public comtest::RegisteredModulesTest {
protected:
    GNEngine() : RegisteredModulesTest({"Ingestor.so", "Cuewright.so", "Cognitor.so"}) {}

    // Points the engine's record at the first `bars` bars of a history with the given fields.
    static void Attach(CTradeSystemGNImp& e, gntest::PriceHistory& h, gntest::Fields f, int bars)
    {
        gntest::AttachHistory(e.m_Record, h, f, bars);
        e.m_Params.TrainingEntries = bars;
    }
};

struct RangeCase {
    int entries;
    int window;
    int testLow, validationLow, validationHigh;
};

TEST_F(GNEngine, RangesStartAtBarSevenWithAFifthOfTheDataPerWindow)
{
    // L = entries - 1, w = trunc(0.2 L): test [L - w, L], validation [L - 2w - 1, L - w - 1],
    // training [7, L - w - 1].
    const RangeCase cases[] = {
        {1000, 199, 800, 600, 799},
        {850, 169, 680, 510, 679},
        {201, 40, 160, 119, 159},
        {11, 2, 8, 5, 7},
    };
    CTradeSystemGNImp e;
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.entries);
        e.m_Params.TrainingEntries = c.entries;
        e.SetupDataRanges();
        EXPECT_EQ(e.m_nWindowLength, c.window);
        EXPECT_EQ(e.m_AllRange.m_Min, 7);
        EXPECT_EQ(e.m_AllRange.m_Max, c.entries - 1);
        EXPECT_EQ(e.m_TestRange.m_Min, c.testLow);
        EXPECT_EQ(e.m_TestRange.m_Max, c.entries - 1);
        EXPECT_EQ(e.m_ValidationRange.m_Min, c.validationLow);
        EXPECT_EQ(e.m_ValidationRange.m_Max, c.validationHigh);
        EXPECT_EQ(e.m_TrainingRange.m_Min, 7);
        EXPECT_EQ(e.m_TrainingRange.m_Max, c.validationHigh);
        EXPECT_GE(e.m_GoodSignalHistory.size(), static_cast<size_t>(c.entries));
    }
}

TEST(GNWindowStart, BusyStartsAreRejectedOrLowered)
{
    // Population 250: q = 166, a busy start is lowered by 5.
    std::vector<int> history(100, -1);
    history[10] = 170; // lowered, then another draw
    history[20] = 100; // kept only with u >= 100 / 166
    history[30] = 0;   // free
    std::deque<int> indices{10, 20, 20, 30};
    std::deque<double> units{0.5};
    std::vector<std::pair<int, int>> bounds;
    const int start = PickWindowStart(
        TRange<int>(7, 79), history, 250,
        [&](int a, int b) {
            bounds.emplace_back(a, b);
            const int i = indices.front();
            indices.pop_front();
            return i;
        },
        [&] {
            const double u = units.front();
            units.pop_front();
            if (units.empty()) units.push_back(0.7);
            return u;
        });
    // 10 lowered, 20 refused at 0.5, 20 kept at 0.7.
    EXPECT_EQ(start, 20);
    EXPECT_EQ(history[10], 165);
    EXPECT_EQ(history[20], 100);
    EXPECT_EQ(indices.size(), 1u);
    for (const auto& b : bounds)
        EXPECT_EQ(b, std::make_pair(7, 79));
}

TEST(GNWindowStart, AnEmptyRangeGivesItsStartWithoutADraw)
{
    std::vector<int> history(20, -1);
    int draws = 0;
    EXPECT_EQ(
        PickWindowStart(
            TRange<int>(7, 7), history, 250, [&](int a, int) { return ++draws, a; }, [] { return 0.0; }),
        7);
    EXPECT_EQ(draws, 0);
}

// Each engine has its own run and pause events: one engine's run or pause is not another's, as
// it was when they were named after the system's kind and so shared by every engine of that kind.
TEST_F(GNEngine, TwoEnginesOfOneKindKeepTheirOwnRunAndPauseEvents)
{
    CTradeSystemGNImp a, b;
    ResetEvent(a.m_hTrainingThreadEvent);
    ResetEvent(a.m_hTrainingLockEvent);
    EXPECT_EQ(WaitForSingleObject(b.m_hTrainingThreadEvent, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_FALSE(b.IsGateClosed());
    SetEvent(b.m_hTrainingThreadEvent);
    EXPECT_EQ(WaitForSingleObject(a.m_hTrainingThreadEvent, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    SetEvent(a.m_hTrainingThreadEvent);
    SetEvent(a.m_hTrainingLockEvent);
}

TEST_F(GNEngine, TheEngineDrawsItsWindowsInTheTrainingRange)
{
    CTradeSystemGNImp e;
    e.m_Params.TrainingEntries = 850;
    e.SetupDataRanges();
    e.m_WindowRandom.SetSeed(7);
    for (int i = 0; i < 200; ++i) {
        const int s = e.PickWindowStart();
        ASSERT_GE(s, 7);
        ASSERT_LE(s, 679);
    }
}

TEST_F(GNEngine, LeastTradesPerYearFollowTheBestSignalsAge)
{
    CTradeSystemGNImp e;
    ASSERT_TRUE(e.m_pBestSignal);
    e.m_Params.OptimizationRatio = 0.5;
    struct {
        int age;
        int barMinutes;
        double expected;
    } const cases[] = {
        {0, 0, 3.0},                               // 6 x 0.5
        {25, 0, 6.0},                              // 6 x 1.0
        {100, 0, std::pow(6.0, 1.5)},              // 6 x 2.5 capped at 6^1.5
        {0, 5, 3.0 * 214.2 / 78},                  // intraday, 78 bars per day
        {100, 30, std::pow(6.0, 1.5) * 214.2 / 13} // 13 bars per day
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.age);
        e.m_pBestSignal->put_GenerationsSurvived(c.age);
        e.m_Record.Intraday = c.barMinutes > 0;
        e.m_Record.BarMinutes = c.barMinutes;
        e.CalcMinTradesPerYear(kGNLeastTradesPerYear, kGNMaturity);
        EXPECT_FLOAT_EQ(e.m_fMinTradesPerYear, static_cast<float>(c.expected));
        EXPECT_EQ(e.m_PassCriteria.MinTradesPerYear, e.m_fMinTradesPerYear);
    }
}

TEST_F(GNEngine, ConstructionSetsTheNetworkDefaults)
{
    CTradeSystemGNImp e;
    EXPECT_EQ(e.m_nTradeSystemType, kTradeSystemTypeGN);
    EXPECT_EQ(e.m_nPopulationSize, 250);
    EXPECT_EQ(e.GetMinStartBars(1), 8);
    // Weights 1, 1, 1, 0, 0.5 normalised to sum 1.
    EXPECT_DOUBLE_EQ(e.m_Params.RankWeights[0], 1.0 / 3.5);
    EXPECT_DOUBLE_EQ(e.m_Params.RankWeights[3], 0.0);
    EXPECT_DOUBLE_EQ(e.m_Params.RankWeights[4], 0.5 / 3.5);
    for (int k = 5; k < kRankWeightCount; ++k)
        EXPECT_EQ(e.m_Params.RankWeights[k], 0.0);
    for (int k = 0; k < kPassCriterionCount; ++k)
        EXPECT_EQ(e.m_PassCriteria.Switches[k], 1);
    EXPECT_DOUBLE_EQ(e.m_MutationParams.m_Step, 0.25);
    EXPECT_DOUBLE_EQ(e.m_MutationParams.m_Rate, 0.02);
    EXPECT_TRUE(e.m_MutationParams.m_bStepEnabled);
    EXPECT_TRUE(e.m_MutationParams.m_bMirrorEnabled);
}

TEST(GNMissingFields, TheNoticeNamesWhatTheFileLacks)
{
    TTradeSysParams params;
    TTradeSysData<float> d(200, &params);
    float x[1] = {1};
    struct {
        bool open, high, low, volume;
        const char* list;
    } const cases[] = {
        {false, false, false, true, "Open, High and Low"},
        {true, true, true, false, "Volume"},
        {true, false, true, false, "High and Volume"},
        {false, false, false, false, "Open, High, Low and Volume"},
        {true, true, true, true, ""},
    };
    d.ClosePrices = x;
    for (const auto& c : cases) {
        d.OpenPrices = c.open ? x : nullptr;
        d.HighPrices = c.high ? x : nullptr;
        d.LowPrices = c.low ? x : nullptr;
        d.Volumes = c.volume ? x : nullptr;
        EXPECT_EQ(std::string(ListMissingPriceFields(d)), c.list);
    }
    EXPECT_EQ(std::string(FormatMissingFieldsNotice("Volume")),
              "This security has no Volume.\n\nThe GN Trade System normally uses this value for it's      \n"
              "computations.  This will reduce the performance\nof the results but the data can still be "
              "trained on.");
    EXPECT_EQ(
        std::string(FormatMissingFieldsNotice("Open, High and Low")),
        "This security has no Open, High and Low.\n\nThe GN Trade System normally uses these values for it's"
        "      \ncomputations.  This will reduce the performance\nof the results but the data can still be "
        "trained on.");
}

TEST_F(GNEngine, PreparedInputsFollowTheFieldsAndReadaptTheSignalsOnlyOnAChange)
{
    gntest::PriceHistory h = gntest::Synthetic(400);
    CTradeSystemGNImp e;
    Attach(e, h, {}, 400);
    e.PrepareInputs();
    EXPECT_EQ(e.m_Record.BuiltInputCount, 32);
    EXPECT_EQ(e.m_TestRange.m_Max, 399);
    ASSERT_EQ(e.m_Population.size(), 250u); // the signals were handed the record

    // The same fields again: the signals keep their entry count setting.
    e.m_BestProfitParams.OverrideBarCount = 5;
    e.PrepareInputs();
    EXPECT_EQ(e.m_BestProfitParams.OverrideBarCount, 5);

    // Close only: 11 inputs, and the entry count is applied again.
    Attach(e, h, {false, false, false, false}, 400);
    e.PrepareInputs();
    EXPECT_EQ(e.m_Record.BuiltInputCount, 11);
    EXPECT_EQ(e.m_BestProfitParams.OverrideBarCount, 400); // handed the record again
    for (int k = 0; k < 11; ++k)
        EXPECT_TRUE(std::isfinite(e.m_Record.InputSeries[k][399]));
}

struct JudgeCase {
    const char* name;
    int passes, someTrades, beatBuyHold;
    double before;
    int success, failed;
    double after;
};

TEST(GNEvaluationJudgement, ThresholdFollowsThePassesOfAPopulationOf250)
{
    const JudgeCase cases[] = {
        {"many passes raise", 101, 1, 0, 0.7, 1, 0, 0.71},
        {"exactly 40 % keeps", 100, 1, 0, 0.7, 1, 0, 0.7},
        {"few passes lower", 24, 1, 0, 0.7, 1, 0, 0.69},
        {"exactly 10 % keeps", 25, 1, 0, 0.7, 1, 0, 0.7},
        {"three passes succeed", 3, 1, 0, 0.7, 1, 0, 0.69},
        {"two passes, 25 beat buy and hold", 2, 1, 25, 0.7, 1, 0, 0.65},
        {"two passes, 24 beat buy and hold", 2, 1, 24, 0.7, 1, 0, 0.69},
        {"none pass, two beat buy and hold", 0, 1, 2, 0.7, 0, 0, 0.69},
        {"nobody trades", 0, 0, 0, 0.7, 0, 1, 0.7},
        {"held at 0.95", 200, 1, 0, 0.95, 1, 0, 0.95},
        {"held at 0.5", 0, 1, 30, 0.52, 1, 0, 0.5},
    };
    for (const JudgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        double t = c.before;
        int failed = -1;
        EXPECT_EQ(JudgeGNEvaluation(c.passes, c.someTrades, c.beatBuyHold, 250, t, failed), c.success);
        EXPECT_EQ(failed, c.failed);
        EXPECT_NEAR(t, c.after, 1e-12);
    }
}

TEST(GNEvaluationJudgement, UnsuccessfulWindowsRepeatUntilTheThresholdReachesItsFloor)
{
    // Members trade but never pass nor beat buy and hold: each new window lowers by 0.01.
    double t = 0.6;
    int failed = 0, windows = 0;
    int success = 0;
    do {
        ++windows;
        success = JudgeGNEvaluation(0, 1, 0, 250, t, failed);
    } while (RepeatsEvaluation(success, failed, t));
    EXPECT_EQ(t, 0.5);
    EXPECT_EQ(windows, 10);
    // A failed evaluation (nobody traded) is not repeated.
    t = 0.9;
    success = JudgeGNEvaluation(0, 0, 0, 250, t, failed);
    EXPECT_FALSE(RepeatsEvaluation(success, failed, t));
}

TEST_F(GNEngine, AContainerGivenAnotherSignalStandsForTheNewOne)
{
    // The engine's containers and the breeding workers' are filled again and again: the network
    // slot, looked up from the base slot on first use, must follow the signal put in last.
    gntest::PriceHistory h = gntest::Synthetic(400);
    CTradeSystemGNImp e;
    Attach(e, h, {}, 400);
    e.PrepareInputs();
    CCOMContainer c;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        PutSignal(c, e.Member(i));
        ASSERT_NE(FindGNSignal(&c), nullptr);
        INT same = 0;
        e.Member(i)->IsSame(&c, &same);
        EXPECT_EQ(same, 1);
        e.Member(i + 1)->IsSame(&c, &same);
        EXPECT_EQ(same, 0);
    }
    c.ReleaseAll();
}

TEST(GNParents, AChildsParentsComeFromItsStreamAloneAndDiffer)
{
    // Fourteen children of fourteen candidates: two different parents each, the same two whenever
    // the child's stream is the same, whatever was drawn before.
    for (int j = 0; j < 14; ++j) {
        SCOPED_TRACE(j);
        CRandomGenerator stream(CRandomGenerator::kLargestModulus), again(CRandomGenerator::kLargestModulus);
        stream.SetStream(99, j);
        again.SetSeed(12345);
        again.NextValue();
        again.SetStream(99, j);
        int a = -1, b = -1, c = -1, d = -1;
        DrawParents(14, stream, a, b);
        DrawParents(14, again, c, d);
        ASSERT_GE(a, 0);
        ASSERT_LT(a, 14);
        ASSERT_GE(b, 0);
        ASSERT_LT(b, 14);
        EXPECT_NE(a, b);
        EXPECT_EQ(a, c);
        EXPECT_EQ(b, d);
    }
    // A single candidate cannot give two different parents: both are 0, and nothing is drawn.
    CRandomGenerator stream(CRandomGenerator::kLargestModulus);
    stream.SetStream(1, 2);
    const LONGLONG before = stream.GetState();
    int a = -1, b = -1;
    DrawParents(1, stream, a, b);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(stream.GetState(), before);
}

// Processor counts the engines made in a scope are sized for.
class ProcessorCount {
public:
    explicit ProcessorCount(int n) : m_Saved(GNProcessorCount()) { GNProcessorCount() = n; }
    ~ProcessorCount() { GNProcessorCount() = m_Saved; }

private:
    int m_Saved;
};

TEST(GNEvaluationWorkers, CountFollowsTheProcessors)
{
    EXPECT_EQ(EvaluationWorkersFor(1), 1);
    EXPECT_EQ(EvaluationWorkersFor(2), 1);
    EXPECT_EQ(EvaluationWorkersFor(3), 4);
    EXPECT_EQ(EvaluationWorkersFor(8), 9);
}

TEST_F(GNEngine, OneWorkerAndNineGiveTheSameEvaluationOnSP500)
{
    ZEVA_REQUIRE_PRICE_DATA();
    comtest::TempDir dir;
    const std::string file = dir.File("SP500.csv");
    std::filesystem::copy_file(ZEVA_TESTDATA "/prices/SP500.csv", file);
    std::unique_ptr<CTradeSystemGNImp> one, many;
    {
        ProcessorCount p(1);
        one = std::make_unique<CTradeSystemGNImp>();
    }
    {
        ProcessorCount p(8);
        many = std::make_unique<CTradeSystemGNImp>();
    }
    ASSERT_EQ(one->m_nEvalWorkers, 1);
    ASSERT_EQ(many->m_nEvalWorkers, 9);
    for (CTradeSystemGNImp* e : {one.get(), many.get()}) {
        e->m_Params.TrainingEntries = 1000;
        ASSERT_EQ(e->LoadDataFile(file.c_str()), kLoadDone);
        e->m_bLoadingData = 0;
        e->SetEntries(1000, 0);
        e->PrepareInputs();
        ASSERT_EQ(e->m_Population.size(), 250u);
        e->m_WindowRandom.SetSeed(4242);
        e->m_bKeepTraining = 1;
    }
    // The same members in both.
    for (int i = 0; i < 250; ++i) {
        CCOMContainer c;
        PutSignal(c, one->Member(i));
        ASSERT_EQ(many->Member(i)->SetTo(&c), S_OK);
    }
    const int r1 = one->EvaluatePopulation(3);
    const int r2 = many->EvaluatePopulation(3);
    EXPECT_EQ(r1, r2);
    EXPECT_EQ(one->m_nWindowStart, many->m_nWindowStart);
    EXPECT_EQ(one->m_nGoodSignals, many->m_nGoodSignals);
    EXPECT_EQ(one->m_dAcceptThreshold, many->m_dAcceptThreshold);
    EXPECT_EQ(one->m_bSomeSignalTrades, 1);
    int traded = 0;
    for (int i = 0; i < 250; ++i) {
        SCOPED_TRACE(i);
        TProfitAndLoss *a = nullptr, *b = nullptr;
        one->Member(i)->get_ProfitAndLoss(3, &a);
        many->Member(i)->get_ProfitAndLoss(3, &b);
        ASSERT_TRUE(a && b);
        EXPECT_TRUE(*a == *b);
        EXPECT_EQ(one->m_PassFlags[i], many->m_PassFlags[i]);
        traded += a->NumLongTrades + a->NumShortTrades > 0;
    }
    EXPECT_GT(traded, 0);
    // Flags a former batch left cleared do not fail the next one, whatever tasks each worker gets.
    for (int t = 0; t < many->m_nEvalWorkers; ++t)
        many->m_pEvalReady[t] = 0;
    many->m_PassFlags.assign(250, 0);
    many->EvaluatePopulation(3);
    EXPECT_EQ(many->m_bEvaluationFailed, 0);
    EXPECT_GT(std::count(many->m_PassFlags.begin(), many->m_PassFlags.end(), 1), 0);
    for (CTradeSystemGNImp* e : {one.get(), many.get()})
        e->m_bKeepTraining = 0;
}

TEST_F(GNEngine, AStoppedRunEndsTheEvaluationWithoutSuccess)
{
    gntest::PriceHistory h = gntest::Synthetic(400);
    ProcessorCount p(3);
    CTradeSystemGNImp e;
    Attach(e, h, {}, 400);
    e.PrepareInputs();
    e.m_bKeepTraining = 0;
    EXPECT_EQ(e.EvaluatePopulation(3), 0);
}

// Which members of `e` still have the rule of the same member of `snapshot`.
std::vector<int> SameAs(CTradeSystemGNImp& e, CTradeSystemGNImp& snapshot)
{
    std::vector<int> same(250, 0);
    for (int i = 0; i < 250; ++i) {
        CCOMContainer c;
        PutSignal(c, snapshot.Member(i));
        INT s = 0;
        e.Member(i)->IsSame(&c, &s);
        same[i] = s;
    }
    return same;
}

TEST_F(GNEngine, AGenerationKeepsSurvivorsThenBreedsChildrenThenTwoFreshMembers)
{
    gntest::PriceHistory h = gntest::Synthetic(400);
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped" : "running");
        ProcessorCount p(4); // three child workers
        CTradeSystemGNImp e, snapshot;
        for (CTradeSystemGNImp* x : {&e, &snapshot}) {
            Attach(*x, h, {}, 400);
            x->PrepareInputs();
        }
        for (int i = 0; i < 250; ++i) {
            CCOMContainer c;
            PutSignal(c, e.Member(i));
            ASSERT_EQ(snapshot.Member(i)->SetTo(&c), S_OK);
        }
        e.m_nGoodSignals = 30; // 30 children: min(trunc(0.4 x 243), max(30, trunc(0.06 x 243)))
        e.m_bKeepTraining = stop ? 0 : 1;
        e.RunGeneration();
        ASSERT_EQ(e.m_nChildren, 30);
        const std::vector<int> same = SameAs(e, snapshot);
        for (int i = 0; i < 218; ++i)
            ASSERT_EQ(same[i], 1) << i;
        EXPECT_EQ(e.m_AgeBuffer[0], 1);
        EXPECT_EQ(e.m_AgeBuffer[217], 1);
        const int changedChildren = static_cast<int>(std::count(same.begin() + 218, same.begin() + 248, 0));
        if (stop) {
            EXPECT_EQ(changedChildren, 0);
            EXPECT_EQ(same[248] + same[249], 2); // no fresh members after a stop
        } else {
            EXPECT_EQ(changedChildren, 30);
            EXPECT_EQ(same[248] + same[249], 0);
        }
        e.m_bKeepTraining = 0;
    }
}

} // namespace

// ---- the best signal, training runs and the archive on the S&P 500 -------------------------------

namespace {

TEST(GNBestSignal, OnlyAPassingTopMemberThatWinsOrMeetsAFailingBestReplacesIt)
{
    struct {
        const char* name;
        int topPasses, bestPasses, wins;
        double topReturn, bestReturn, topLevel, bestLevel;
        int replace;
        bool levelsAsked;
    } const cases[] = {
        {"top fails", 0, 0, 1, 0.2, 0.1, 0.9, 0.1, 0, false},
        {"passes but loses to a passing best", 1, 1, 0, 0.2, 0.1, 0.9, 0.1, 0, false},
        {"only the top return is positive", 1, 1, 1, 0.2, -0.1, 0.1, 0.9, 1, false},
        {"only the best return is positive", 1, 0, 0, -0.2, 0.1, 0.9, 0.1, 0, false},
        {"both positive, level 0.01 below the best's", 1, 1, 1, 0.2, 0.1, 0.49, 0.5, 1, true},
        {"both positive, level further below", 1, 1, 1, 0.2, 0.1, 0.48, 0.5, 0, true},
        {"both negative, a failing best, a higher level", 1, 0, 0, -0.2, -0.1, 0.3, 0.2, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool asked = false;
        const int r = DecideBestReplacement(
            c.topPasses, c.bestPasses, c.wins, c.topReturn, c.bestReturn,
            [&] { return asked = true, c.topLevel; }, [&] { return asked = true, c.bestLevel; });
        EXPECT_EQ(r, c.replace);
        EXPECT_EQ(asked, c.levelsAsked);
    }
}

class GNRun : public GNEngine {
protected:
    void SetUp() override
    {
        GNEngine::SetUp();
        ZEVA_REQUIRE_PRICE_DATA();
        m_file = m_dir.File("SP500.csv");
        std::filesystem::copy_file(ZEVA_TESTDATA "/prices/SP500.csv", m_file);
    }
    void TearDown() override
    {
        TradeSystemWaitLimits().GenerationLimit = 0;
        EXPECT_TRUE(qxtest::WaitUntil([] { return GetPendingMessageBoxCount() == 0; }));
        GNEngine::TearDown();
    }
    void Load(CTradeSystemGNImp& e, int entries = 1000)
    {
        e.m_Params.TrainingEntries = entries;
        ASSERT_EQ(e.LoadDataFile(m_file.c_str()), kLoadDone);
        e.HandleDataLoaded(kLoadDone);
        ASSERT_EQ(e.m_Population.size(), 250u);
    }
    void TrainFor(CTradeSystemGNImp& e, int generations)
    {
        TradeSystemWaitLimits().GenerationLimit = generations;
        ASSERT_EQ(e.Train(), 1);
        ASSERT_EQ(WaitForSingleObject(e.m_hTrainingThreadEvent, 300000), WAIT_OBJECT_0);
        e.JoinTrainingThread();
        TradeSystemWaitLimits().GenerationLimit = 0;
    }
    static int Same(ITradeSignalBase* a, ITradeSignalBase* b)
    {
        CCOMContainer c;
        PutSignal(c, b);
        INT same = 0;
        a->IsSame(&c, &same);
        return same;
    }
    tradesystemtest::ShrunkLimits m_limits;
    ScopedMessageBoxRecorder m_boxes;
    comtest::TempDir m_dir;
    std::string m_file;
};

} // namespace

TEST_F(GNRun, ResetForcesTheTopMemberInAndAStalledTopMemberIsMutatedNotCompared)
{
    CTradeSystemGNImp e;
    Load(e);
    EXPECT_EQ(e.m_bInitialized, 0);
    e.m_nLastImprovement = 7;
    e.Reset();
    EXPECT_EQ(e.m_bInitialized, 1);
    EXPECT_EQ(Same(e.m_pBestSignal.Get(), e.Member(0)), 1);
    EXPECT_EQ(e.m_nLastImprovement, 0); // the reset's, not an improvement

    // The top member's results equal the stored ones: it moves on instead of being compared.
    e.EvaluateBestSignal(0);
    TProfitAndLoss* top = nullptr;
    e.Member(0)->get_ProfitAndLoss(0, &top);
    ASSERT_TRUE(top);
    e.m_BestPnL = *top;
    const TProfitAndLoss stored = e.m_BestPnL;
    EXPECT_EQ(e.UpdateBestSignal(1, 0), 0);
    EXPECT_EQ(Same(e.m_pBestSignal.Get(), e.Member(0)), 0);
    EXPECT_TRUE(e.m_BestPnL == stored);
}

TEST_F(GNRun, TrainingResetsANewEngineRunsItsGenerationsAndHandsOverTheBest)
{
    CTradeSystemGNImp e;
    Load(e);
    TrainFor(e, 2);
    EXPECT_EQ(e.m_bInitialized, 1); // reset by the first Train
    EXPECT_EQ(e.m_nGenerations, 2);
    EXPECT_EQ(e.IsTraining(), 0);
    const double level = e.GetConfidenceLevel();
    EXPECT_GE(level, 0.0);
    EXPECT_LE(level, kGNConfidenceCap);
    EXPECT_GE(e.m_dSurvivorPassRatio, 0.0);

    ComPtr<ITradeSignalBase> mine;
    ASSERT_EQ(mine.CoCreateInstance(CLSID_TradeSignalGN), S_OK);
    // Handed over through the network slot.
    CCOMContainer c;
    ASSERT_EQ(mine->QueryInterface(IID_ITradeSignalGN, reinterpret_cast<void**>(&c.m_pTradeSignalGN)), S_OK);
    EXPECT_EQ(e.GetBestSignal(&c), 1);
    EXPECT_EQ(Same(mine.Get(), e.m_pBestSignal.Get()), 1);
    CCOMContainer empty;
    EXPECT_EQ(e.GetBestSignal(&empty), 0);
    c.ReleaseAll();

    // Training goes on from where it stopped.
    TrainFor(e, 1);
    EXPECT_EQ(e.m_nGenerations, 3);
}

// The handed-over records, and the stored copy of the best's whole-range record, are those of the
// profit computation: the confidence level's statistics are kept apart.
TEST_F(GNRun, TheHandedOverRecordsAreThoseOfTheProfitComputation)
{
    CTradeSystemGNImp e;
    Load(e);
    TrainFor(e, 4);
    ComPtr<ITradeSignalBase> mine;
    ASSERT_EQ(mine.CoCreateInstance(CLSID_TradeSignalGN), S_OK);
    CCOMContainer c, best;
    PutSignal(c, mine.Get());
    ASSERT_EQ(e.GetBestSignal(&c), 1);
    // The best signal's computation once more, with the request the hand-over made.
    PutSignal(best, e.m_pBestSignal.Get());
    TComputeProfitParams request;
    request = e.m_BestProfitParams;
    ASSERT_EQ(e.ComputeSignalProfit(&best, &request), 1);
    for (int type = 0; type < 3; ++type) {
        SCOPED_TRACE(type);
        TProfitAndLoss *handed = nullptr, *computed = nullptr;
        mine->get_ProfitAndLoss(type, &handed);
        e.m_pBestSignal->get_ProfitAndLoss(type, &computed);
        ASSERT_TRUE(handed && computed);
        EXPECT_EQ(handed->EndingEquity, computed->EndingEquity);
        EXPECT_EQ(handed->GetLastTradePrice(), computed->GetLastTradePrice());
        EXPECT_TRUE(*handed == *computed);
    }
    // The stored copy is the one a replacement in training took: before the first generation the
    // results' refresh may still reset it, depending on when its message is handled.
    if (e.m_nLastImprovement > 0) {
        TProfitAndLoss* whole = nullptr;
        e.m_pBestSignal->get_ProfitAndLoss(0, &whole);
        EXPECT_EQ(e.m_BestPnL.EndingEquity, whole->EndingEquity);
        EXPECT_TRUE(e.m_BestPnL == *whole);
    }
    c.ReleaseAll();
    best.ReleaseAll();
}

TEST_F(GNRun, TheMissingFieldsNoticeIsShownOncePerFile)
{
    CTradeSystemGNImp e;
    Load(e);
    ASSERT_EQ(m_boxes.Count(), 0u);
    float* volume = e.m_Record.Volumes;
    e.m_Record.Volumes = nullptr;
    e.ApplyData();
    e.ApplyData();
    ASSERT_TRUE(qxtest::WaitUntil([] { return GetPendingMessageBoxCount() == 0; }));
    ASSERT_EQ(m_boxes.Count(), 1u);
    EXPECT_NE(std::string(m_boxes.Calls()[0].text).find("has no Volume"), std::string::npos);
    EXPECT_EQ(m_boxes.Calls()[0].type, 0x01000000u);
    EXPECT_EQ(e.m_bMissingFieldsWarned, 1);
    e.m_Record.Volumes = volume;
    e.PrepareInputs();
}

TEST_F(GNRun, ALoadLeftPendingByARefusedPauseIsTakenAtThePausePoint)
{
    CTradeSystemGNImp e;
    Load(e);
    const __time64_t before = e.m_Record.BarTimes[e.m_Record.BarCount - 1];
    // The file loses its last 60 days; the engine reads it again whatever its time stamp says.
    {
        std::ifstream in(m_file);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        in.close();
        std::ofstream out(m_file, std::ios::trunc);
        for (size_t i = 0; i + 60 < lines.size(); ++i)
            out << lines[i] << '\n';
    }
    e.m_LoadedFileTime = CTime(0);
    TradeSystemWaitLimits().GenerationLimit = 3;
    ASSERT_EQ(e.Train(), 1);
    // What a load whose pause was refused leaves: the pause still asked for, the load pending.
    e.m_bPauseRequested = 1;
    ResetEvent(e.m_hTrainingLockEvent);
    e.m_bLoadPending = 1;
    ASSERT_EQ(WaitForSingleObject(e.m_hTrainingThreadEvent, 120000), WAIT_OBJECT_0);
    e.JoinTrainingThread();
    EXPECT_EQ(e.m_bLoadPending.load(), 0);
    ASSERT_GT(e.m_Record.BarCount, 0);
    EXPECT_LT(e.m_Record.BarTimes[e.m_Record.BarCount - 1], before);
    EXPECT_EQ(e.m_nGenerations, 3); // training went on with the new data
    EXPECT_EQ(e.m_Record.InputCountChanged(), 0);
    EXPECT_NE(e.m_Record.InputSeries[0], nullptr);
}

TEST_F(GNRun, ReadingAFileIntoATrainingEngineEndsTheRunFirst)
{
    // The stop is waited for: a loaded machine's run takes longer than the shrunk limits to end.
    tradesystemtest::WaitForPausesAndStops();
    CTradeSystemGNImp stored;
    const std::vector<BYTE> bytes = StoredBytes([&](CArchive& ar) { stored.Serialize(ar); });
    CTradeSystemGNImp e;
    Load(e);
    ASSERT_EQ(e.Train(), 1);
    ASSERT_EQ(e.IsTraining(), 1);
    LoadingArchive ar(bytes);
    EXPECT_NO_THROW(e.Serialize(*ar));
    EXPECT_EQ(e.m_bSerializeFailed, 0);
    EXPECT_EQ(e.IsTraining(), 0);
    EXPECT_EQ(e.m_nGenerations, 0);
}

// ---- the archive section ------------------------------------------------------------------------------

namespace {

void LoadFrom(const std::vector<BYTE>& bytes, CTradeSystemGNImp& e)
{
    LoadingArchive ar(bytes);
    e.Serialize(*ar);
}

} // namespace

TEST_F(GNEngine, TheNetworkPartFollowsTheBaseSection)
{
    CTradeSystemGNImp e;
    e.m_dSurvivorPassRatio = 0.25;
    e.m_dConfidenceLevel = 0.5;
    e.m_bMissingFieldsWarned = 1;
    // Weights the base section stores are not the network engine's.
    e.m_Params.RankWeights[3] = 0.7;
    const std::vector<BYTE> base = StoredBytes([&](CArchive& ar) { e.SerializeBaseSection(ar); });
    const std::vector<BYTE> pnl = StoredBytes([&](CArchive& ar) { e.m_BestPnL.Serialize(ar, 1, 1); });
    const std::vector<BYTE> all = StoredBytes([&](CArchive& ar) { e.Serialize(ar); });
    ASSERT_EQ(e.m_bSerializeFailed, 0);
    ASSERT_EQ(all.size(), base.size() + 44 + pnl.size());
    EXPECT_TRUE(std::equal(base.begin(), base.end(), all.begin()));
    const std::vector<BYTE> part(all.begin() + base.size(), all.begin() + base.size() + 44);
    EXPECT_EQ(part,
              signaltest::Hex("02000000 000000000000D03F 000000000000E03F 00000000 00000000 01000000 00000000"
                              " 00000000 00000000"));
    EXPECT_TRUE(std::equal(pnl.begin(), pnl.end(), all.begin() + base.size() + 44));
    // Storing put the network weights back.
    EXPECT_EQ(e.m_Params.RankWeights[3], 0.0);

    // Read back: the same figures, the network weights, and the same bytes again.
    CTradeSystemGNImp f;
    f.m_Params.RankWeights[3] = 0.4;
    LoadFrom(all, f);
    EXPECT_EQ(f.m_bSerializeFailed, 0);
    EXPECT_EQ(f.m_dSurvivorPassRatio, 0.25);
    EXPECT_EQ(f.m_dConfidenceLevel, 0.5);
    EXPECT_EQ(f.m_bMissingFieldsWarned, 1);
    EXPECT_EQ(f.m_bInitialized, 1);
    for (int k = 0; k < kRankWeightCount; ++k)
        EXPECT_EQ(f.m_Params.RankWeights[k], e.m_Params.RankWeights[k]) << k;
    // Both now store the network weights, and the same bytes.
    EXPECT_EQ(StoredBytes([&](CArchive& ar) { f.Serialize(ar); }),
              StoredBytes([&](CArchive& ar) { e.Serialize(ar); }));
}

TEST_F(GNEngine, AStoredLevelOfZeroReadsAsNotComputedAndOtherVersionsAreRefused)
{
    CTradeSystemGNImp e;
    e.m_dConfidenceLevel = 0.0;
    const size_t base = StoredBytes([&](CArchive& ar) { e.SerializeBaseSection(ar); }).size();
    std::vector<BYTE> all = StoredBytes([&](CArchive& ar) { e.Serialize(ar); });
    CTradeSystemGNImp f;
    LoadFrom(all, f);
    EXPECT_EQ(f.m_dConfidenceLevel, -1.0);

    for (const BYTE version : {0, 3}) {
        SCOPED_TRACE(version);
        all[base] = version;
        CTradeSystemGNImp g;
        const CArchiveException bad = CatchArchive([&] { LoadFrom(all, g); });
        EXPECT_EQ(bad.m_cause, CArchiveException::badSchema);
        EXPECT_NE(std::string(bad.m_strFileName).find("CTradeSystemGNImp"), std::string::npos);
        // The lock was let go on the way out.
        bool taken = false;
        std::thread([&] {
            taken = TryEnterCriticalSection(&g.m_DataLock.m_sect);
            if (taken) LeaveCriticalSection(&g.m_DataLock.m_sect);
        }).join();
        EXPECT_TRUE(taken);
    }
}

// ---- whole runs ---------------------------------------------------------------------------------

namespace {

constexpr const char* kRunOutputVariable = "CUEWRIGHT_GN_RUN_OUT";
constexpr const char* kRunWorkersVariable = "CUEWRIGHT_GN_RUN_WORKERS";

// Child workers the engines made in a scope get.
class ChildWorkers {
public:
    explicit ChildWorkers(int n) : m_Saved(GNChildWorkerCount()) { GNChildWorkerCount() = n; }
    ~ChildWorkers() { GNChildWorkerCount() = m_Saved; }

private:
    int m_Saved;
};

// Evaluation workers and child workers, n of each, for the engines made in a scope.
class Workers {
public:
    explicit Workers(int n) : m_Children(n), m_Saved(GNEvaluationWorkerCount())
    {
        GNEvaluationWorkerCount() = n;
    }
    ~Workers() { GNEvaluationWorkerCount() = m_Saved; }

private:
    ChildWorkers m_Children;
    int m_Saved;
};

// The child run of TheSameBitsWithOneTwoAndEightWorkers: the clock is fixed before the modules
// load, so every generator of the engine, the signals and the networks starts from the same seed.
class GNFixedClockRun : public GNRun {
protected:
    void SetUp() override
    {
        if (std::getenv(kRunOutputVariable)) QxSetFixedNow(1767225600);
        GNRun::SetUp();
    }
    void TearDown() override
    {
        GNRun::TearDown();
        QxClearFixedNow();
    }
};

} // namespace

// Writes the best signal's lists and results, the confidence level and (beside, in
// "<output>.section") the engine's saved section after ten generations.
TEST_F(GNFixedClockRun, TenGenerationsOnSP500)
{
    const char* output = std::getenv(kRunOutputVariable);
    if (!output) GTEST_SKIP() << "run by GNEngineRuns.TheSameBitsWithOneTwoAndEightWorkers";
    const char* given = std::getenv(kRunWorkersVariable);
    const int n = given ? std::atoi(given) : 1;
    Workers pools(n);
    CTradeSystemGNImp e;
    ASSERT_EQ(e.m_nChildThreads, n);
    ASSERT_EQ(e.m_nEvalWorkers, n);
    e.SetTargetCPUUsage(1.0);
    // One path for every run: the section holds it.
    m_file = (std::filesystem::path(output).parent_path() / "SP500.csv").string();
    if (!std::filesystem::exists(m_file))
        std::filesystem::copy_file(ZEVA_TESTDATA "/prices/SP500.csv", m_file);
    Load(e);
    TrainFor(e, 10);
    ASSERT_EQ(e.m_nGenerations, 10);
    ASSERT_EQ(e.IsTraining(), 0);
    ASSERT_TRUE(e.GetBestSignal(nullptr) == 0); // nothing to hand to
    std::ofstream out(output, std::ios::binary);
    out.precision(17);
    for (int type = 0; type < 3; ++type) {
        TTransactionsGroup* list = nullptr;
        e.m_pBestSignal->get_Transactions(type, &list);
        ASSERT_TRUE(list && list->ProfitAndLoss);
        const TProfitAndLoss& r = *list->ProfitAndLoss;
        out << "type " << type << " profit " << r.EndingEquity - r.StartingCapital << " trades "
            << r.AllTrades.NumTrades << ':';
        for (const BYTE b : StoredBytes([&](CArchive& ar) { list->Serialize(ar); }))
            out << ' ' << static_cast<int>(b);
        out << "\nequity " << r.EndingEquity << " pending " << list->GetPendingSignal() << ' '
            << list->GetPendingValue() << ' ' << list->GetPendingDate() << '\n';
    }
    out << "confidence " << e.GetConfidenceLevel() << "\n";
    // The processor time the workers used is measured, not drawn.
    e.m_ElapsedTime = CTimeSpan(0);
    const std::vector<BYTE> section = StoredBytes([&](CArchive& ar) { e.Serialize(ar); });
    ASSERT_EQ(e.m_bSerializeFailed, 0);
    std::ofstream(std::string(output) + ".section", std::ios::binary)
        .write(reinterpret_cast<const char*>(section.data()), static_cast<std::streamsize>(section.size()));
}

// Every draw of a run comes from a stream its seed and the member it serves fix: the same bits
// with any number of workers, however they are scheduled.
TEST(GNEngineRuns, TheSameBitsWithOneTwoAndEightWorkers)
{
    ZEVA_REQUIRE_PRICE_DATA();
    const std::string dir =
        std::filesystem::temp_directory_path() / ("cuewright_gn_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto run = [&](int workers, int round) {
        const std::string out = dir + "/run" + std::to_string(workers) + "_" + std::to_string(round) + ".txt";
        EXPECT_EQ(qxtest::RunThisTestProgram(
                      "GNFixedClockRun.TenGenerationsOnSP500",
                      {{kRunOutputVariable, out}, {kRunWorkersVariable, std::to_string(workers)}}),
                  0);
        return std::make_pair(qxtest::ReadFile(out), qxtest::ReadFile(out + ".section"));
    };
    const auto one = run(1, 0);
    ASSERT_NE(one.first.find("confidence"), std::string::npos) << one.first;
    EXPECT_GT(one.first.size(), 1000u);
    EXPECT_GT(one.second.size(), 100000u);
    for (const auto& [workers, round] : {std::pair{2, 0}, {8, 0}, {8, 1}}) {
        SCOPED_TRACE(workers);
        const auto other = run(workers, round);
        EXPECT_EQ(other.first, one.first);
        EXPECT_TRUE(other.second == one.second) << "the saved sections differ";
    }
    std::filesystem::remove_all(dir);
}

// Run by the thread-sanitizer stage: the views' queries beside a short run of pooled workers.
using GNTraining = GNRun;

TEST_F(GNTraining, BesideTheViewsQueries)
{
    ProcessorCount p(3); // four evaluation workers
    ChildWorkers three(3);
    CTradeSystemGNImp e;
    ASSERT_EQ(e.m_nEvalWorkers, 4);
    ASSERT_EQ(e.m_nChildThreads, 3);
    Load(e, 600);
    ComPtr<ITradeSignalBase> mine;
    ASSERT_EQ(mine.CoCreateInstance(CLSID_TradeSignalGN), S_OK);
    std::atomic<int> done{0};
    int handed = 0;
    std::thread views([&] {
        CCOMContainer c;
        PutSignal(c, mine.Get());
        while (!done.load()) {
            const double level = e.GetConfidenceLevel();
            EXPECT_LE(level, kGNConfidenceCap);
            EXPECT_GE(e.IsTraining(), 0);
            handed += e.GetBestSignal(&c);
            // A view asks again on its next refresh, not in a loop that takes the engine's lock
            // back the moment it let it go: on two cores that starved the training thread.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        c.ReleaseAll();
    });
    TrainFor(e, 3);
    done = 1;
    views.join();
    EXPECT_EQ(e.m_nGenerations, 3);
    EXPECT_GT(handed, 0);
}
