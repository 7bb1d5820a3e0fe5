/*
 * Checks the GN trade signal from its voting rule up to the COM object that wraps it. The first
 * tests call the pure functions ScoreVote and DecideGN; most of the others run a signal on
 * counting fake networks, whose input is scripted so that each bar's value is known in advance and
 * whose shared counters show how often the networks ran or were created. Later tests compare
 * stored records byte by byte, load older record versions, and repeat storing and creation with
 * the real network module. The counters are shared state, so tests reset the ones they are about
 * to read.
 */
#include "servers/cuewright/TradeSignalGNImp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <latch>
#include <memory>
#include <thread>
#include <vector>

#include "foundation/analysis/Random.h"
#include "foundation/files/tests/ArchiveBytes.h"
#include "servers/cuewright/TradeSignal.h"
#include "servers/cuewright/TradeSignalGN.h"
#include "servers/cuewright/tests/FakeBaseNN.h"
#include "servers/cuewright/tests/GNTestSupport.h"

using gntest::Counters;
using gntest::Fake;

// ---- the vote and the decision -------------------------------------------------------------------

TEST(GNRule, ScoreVoteTakesTheEarlierOfEqualOutputs)
{
    // The largest of the three outputs decides: the first gives its negative, the second gives 0,
    // the third gives itself. On a tie the lower index wins, so (0.2, 0.7, 0.7) is 0 rather than
    // 0.7, and three outputs of 0.5 give -0.5.
    const struct {
        float o[3];
        float v;
    } cases[] = {
        {{0.2f, 0.7f, 0.7f}, 0.0f},  {{0.9f, 0.1f, 0.1f}, -0.9f}, {{0.1f, 0.2f, 0.8f}, 0.8f},
        {{0.5f, 0.5f, 0.5f}, -0.5f}, {{0.1f, 0.6f, 0.3f}, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScoreVote(c.o), c.v) << c.o[0] << " " << c.o[1] << " " << c.o[2];
}

// Signal 1 buys, -1 sells, -2 sells short, 2 covers and 3 gives no order. The exits -1 and 2
// repeat on the following bars until an entry, while an entry is followed by 3. A value equal to a
// threshold already counts, as 0.3 does for buying and -0.4 for selling short.
TEST(GNRule, DecisionTablePerAllowedSide)
{
    // Thresholds: buy long 0.3, sell long 0.5, short sell 0.4, cover short 0.2.
    const struct {
        const char* name;
        // 0 allows long trades, 1 short trades and 2 both.
        int side;
        std::vector<float> values;
        std::vector<int> signals;
    } cases[] = {
        {"long only: a sale repeats until the next buy",
         0,
         {0.0f, -0.9f, 0.0f, 0.3f, 0.0f},
         {3, -1, -1, 1, 3}},
        {"long only: the votes (0.2, 0.7, 0.7) and (0.9, 0.1, 0.1)",
         0,
         {ScoreVote(std::array{0.2f, 0.7f, 0.7f}.data()), ScoreVote(std::array{0.9f, 0.1f, 0.1f}.data())},
         {3, -1}},
        {"short only: the cover-short threshold itself leaves the short",
         1,
         {0.2f, 0.0f, -0.4f, 0.0f, 0.19f, -0.19f},
         {2, 2, -2, 3, 3, 3}},
        {"both: a long, its sale, a short and its cover",
         2,
         {0.0f, 0.3f, 0.0f, -0.5f, 0.0f, -0.4f, 0.1f, 0.2f, 0.0f},
         {3, 1, 3, -1, -1, -2, 3, 2, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The state carries the last exit from one value to the next, so each case needs a fresh
        // one and its values must be fed in order.
        TGNRuleState state;
        std::vector<int> got;
        for (float v : c.values)
            got.push_back(DecideGN(state, v, c.side, 0.3f, 0.5f, 0.4f, 0.2f));
        EXPECT_EQ(got, c.signals);
    }
}

// ---- with counting networks ----------------------------------------------------------------------

namespace {

// Runs signals on fake networks with the two modules registered. The usual path is Scripted for
// the data, Bound for a signal on it, Fill for the request, then ComputeProfit; Expected gives the
// signals to compare with.
class GNSignal : public comtest::RegisteredModulesTest {
protected:
    GNSignal() : RegisteredModulesTest({"Ingestor.so", "Cuewright.so"}) {}

    // Entry 0 of series 0 at bar b is v(b) + 1, which the fake networks turn into the value v(b).
    static void Script(gntest::InputData& d, const std::function<float(int)>& v)
    {
        for (int b = 0; b < d.m_Data.BarCount; ++b)
            d.m_Data.InputSeries[0][b] = v(b) + 1.0f;
    }
    // A record of 300 synthetic bars, built, whose first series gives the values v.
    static std::unique_ptr<gntest::InputData> Scripted(const std::function<float(int)>& v)
    {
        auto d = std::make_unique<gntest::InputData>(gntest::Synthetic(300));
        d->Build();
        // The script comes after Build, since the record has no input series before it.
        Script(*d, v);
        return d;
    }
    // A signal bound to the data whose feature network halves its input.
    static std::unique_ptr<CTradeSignalGNImp> Bound(gntest::InputData& d)
    {
        auto s = std::make_unique<CTradeSignalGNImp>();
        EXPECT_EQ(s->CreationResult(), S_OK);
        s->Initialize(&d.m_Data);
        Fake(s->m_Feature)->m_Weight = 0.5f;
        // These four thresholds are repeated as literals in Expected and must be changed together
        // with them.
        s->m_BuyLongThreshold = 0.3f;
        s->m_SellLongThreshold = 0.5f;
        s->m_ShortSellThreshold = 0.4f;
        s->m_CoverShortThreshold = 0.2f;
        return s;
    }
    // Both bars are included, so 20 to 120 asks for 101 bars. The default side 0 is long only.
    static void Fill(const gntest::InputData& d, TComputeProfitParams& r, int first, int last, int side = 0)
    {
        r.FirstBar = first;
        r.LastBar = last;
        r.ReferenceBarCount = d.m_Data.BarCount;
        r.StartingValue = 10000;
        r.CostPerTrade = 9.99f;
        r.PositionSide = side;
    }
    // Runs the rule from a fresh state over the values alone, which shows that ComputeProfit also
    // starts its state at the first bar of the range.
    static std::vector<int> Expected(const std::vector<float>& values, int side)
    {
        TGNRuleState state;
        std::vector<int> signals;
        for (float v : values)
            signals.push_back(DecideGN(state, v, side, 0.3f, 0.5f, 0.4f, 0.2f));
        return signals;
    }

    // As a member it is in place before a test body creates its first signal and stays until the
    // signals local to that body are gone.
    gntest::NetworkFactoryScope m_Networks;
};

// 0.3 up to bar 40, 0.05 to bar 60, -0.5 to bar 80, then 0.05.
float Steps(int b)
{
    // For a short-only signal with the thresholds of Bound, 0.3 covers, 0.05 decides nothing and
    // -0.5 sells short. Bar 50 therefore gives 2 only if the state was carried from the bars
    // before it. No step is 0, because a bar whose stored value is 0 has its networks run again.
    return b <= 40 ? 0.3f : b <= 60 ? 0.05f : b <= 80 ? -0.5f : 0.05f;
}

} // namespace

// Stored values are reused between computations, but the signals are derived again from all of
// them. The counters prove the first half and the comparison with the first run's signals the
// second.
TEST_F(GNSignal, ASecondComputationEvaluatesOnlyTheBarsWithoutAValue)
{
    const auto data = Scripted(Steps);
    gntest::InputData& d = *data;
    auto s = Bound(d);
    TComputeProfitParams request;
    Fill(d, request, 20, 120, 1);
    ASSERT_EQ(s->ComputeProfit(&request), 1);
    EXPECT_EQ(request.ResultCode, 1);
    EXPECT_EQ(s->m_Computed, 1);
    EXPECT_EQ(Counters().decisionRuns, 101);
    // A decision at bar b reads the features of bars b-6 to b. Starting at bar 20 it needs bars 14
    // to 19 as well, which makes 101 + 6 feature runs when no bar is evaluated twice.
    EXPECT_EQ(Counters().featureRuns, 101 + 6)
        << "each bar's feature network once, the window's six bars too";
    std::vector<float> values;
    for (int b = 20; b <= 120; ++b) {
        ASSERT_NEAR(s->m_Values[b], Steps(b), 1e-6) << b;
        values.push_back(s->m_Values[b]);
    }
    EXPECT_EQ(std::vector<int>(s->m_Signals.begin() + 20, s->m_Signals.begin() + 121), Expected(values, 1));
    EXPECT_EQ(s->m_Signals[50], 2) << "the first evaluation carried the cover from bar 20";

    // Only the bars without a value run the networks again; the rule's state walks every bar, so
    // the signals are those of the first computation whichever bars were left known.
    const std::vector<int> first(s->m_Signals.begin() + 20, s->m_Signals.begin() + 121);
    Counters().featureRuns = Counters().decisionRuns = 0;
    // A value of 0 marks the bar as unknown. The signal 7 is none that the rule gives, so a bar
    // whose signal was not written again would stand out.
    for (int b : {50, 51, 90}) {
        s->m_Values[b] = 0;
        s->m_Signals[b] = 7;
    }
    ASSERT_EQ(s->ComputeProfit(&request), 1);
    EXPECT_EQ(Counters().decisionRuns, 3);
    // Bars 50 and 51 share most of their window and need bars 44 to 51, which are 8 runs; bar 90
    // needs 84 to 90, which are 7. Features of the first computation are not reused.
    EXPECT_EQ(Counters().featureRuns, 8 + 7) << "bars 44 to 51 and 84 to 90";
    EXPECT_EQ(std::vector<int>(s->m_Signals.begin() + 20, s->m_Signals.begin() + 121), first);
    EXPECT_EQ(s->m_Signals[50], 2);

    // A rule that mutated evaluates every bar again.
    Counters().mutated = 1;
    TNNMutationParams m(-0.9, 0.9);
    m.m_Rate = 0;
    ASSERT_EQ(s->Mutate(m), 1);
    Counters().decisionRuns = 0;
    ASSERT_EQ(s->ComputeProfit(&request), 1);
    EXPECT_EQ(Counters().decisionRuns, 101);
    EXPECT_EQ(s->m_Signals[50], 2);
}

// Each case damages one thing after the signal is bound and the request filled, then checks the
// return value, the request's code and m_Computed. The distinct codes 3 to 9 name missing or
// unsuitable data; 0 covers a range that does not fit and a failed network call.
TEST_F(GNSignal, ResultCodes)
{
    const auto data = Scripted([](int b) { return 0.6f * std::sin(b / 5.0f) + 0.01f; });
    gntest::InputData& d = *data;
    // Arrays taken out of the record for a case.
    float* parkedSeries = nullptr;
    // A setup swaps the record's pointer with this null one, which both empties the record and
    // keeps the array for the way back. After the second swap it is null again, so later cases
    // skip the restore.
    float* parkedCache = nullptr;
    const struct {
        const char* name;
        std::function<void(gntest::InputData&, CTradeSignalGNImp&, TComputeProfitParams&)> setup;
        int result;
        int code;
    } cases[] = {
        {"computed", [](auto&, auto&, auto&) {}, 1, 1},
        {"no data record", [](auto&, CTradeSignalGNImp& s, auto&) { s.m_Data = nullptr; }, 0, 3},
        {"no close", [](gntest::InputData& d, auto&, auto&) { d.m_Data.ClosePrices = nullptr; }, 0, 5},
        {"too few bars", [](gntest::InputData& d, auto&, auto&) { d.m_Data.MinBars = 301; }, 0, 5},
        {"no first input series",
         [&](gntest::InputData& d, auto&, auto&) { std::swap(d.m_Data.InputSeries[0], parkedSeries); }, 0, 6},
        {"no network cache",
         [&](gntest::InputData& d, auto&, auto&) { std::swap(d.m_Data.Outputs, parkedCache); }, 0, 7},
        {"another symbol", [](gntest::InputData& d, auto&, auto&) { d.m_Params.Symbol = "test"; }, 0, 9},
        {"a first bar before the window fits", [](auto&, auto&, TComputeProfitParams& r) { r.FirstBar = 5; },
         0, 0},
        {"a last bar beyond the data", [](auto&, auto&, TComputeProfitParams& r) { r.LastBar = 300; }, 0, 0},
        {"a failed evaluation", [](auto&, auto&, auto&) { Counters().failAnalyze = true; }, 0, 0},
        {"a failed shape query", [](auto&, auto&, auto&) { Counters().failShapeQuery = true; }, 0, 0},
        {"a range of one bar simulates nothing",
         [](auto&, auto&, TComputeProfitParams& r) { r.LastBar = r.FirstBar; }, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = Bound(d);
        TComputeProfitParams request;
        // Bar 6 is the first with six bars before it, the earliest start the window allows. The
        // data ends at bar 299, so the case with last bar 300 is one too far.
        Fill(d, request, 6, 200);
        // The reset has to precede the setup, because two setups switch on a failure in the
        // counters.
        Counters().Reset();
        c.setup(d, *s, request);
        EXPECT_EQ(s->ComputeProfit(&request), c.result);
        EXPECT_EQ(request.ResultCode, c.code);
        EXPECT_EQ(s->m_Computed, c.result);
        // Picks out the case with first bar 5: the range is refused before any network runs.
        if (c.code == 0 && request.FirstBar < 6) {
            EXPECT_EQ(Counters().featureRuns, 0);
        }
        // Undo the setup.
        Counters().Reset();
        // All cases share one data record, so whatever a setup changed must be put back or the
        // next case would report the wrong code.
        d.m_Data.ClosePrices = d.m_History.close.data();
        d.m_Data.MinBars = kNetworkMinBars;
        if (parkedSeries) std::swap(d.m_Data.InputSeries[0], parkedSeries);
        if (parkedCache) std::swap(d.m_Data.Outputs, parkedCache);
        d.m_Params.Symbol = "TEST";
    }
    auto s = Bound(d);
    // Without a request there is nowhere to put a code, so the return value is the whole answer.
    EXPECT_EQ(s->ComputeProfit(nullptr), 0);
}

// A successful run leaves known results behind. The second run on a record marked as without data
// must return before it touches them, even though all values were cleared and would otherwise be
// evaluated.
TEST_F(GNSignal, DataThatIsNotReadyChangesNothing)
{
    const auto data = Scripted([](int b) { return 0.6f * std::sin(b / 5.0f) + 0.01f; });
    gntest::InputData& d = *data;
    auto s = Bound(d);
    TComputeProfitParams request;
    Fill(d, request, 6, 200);
    ASSERT_EQ(s->ComputeProfit(&request), 1);
    const std::vector<float> values = s->m_Values;
    const int trades = s->m_NumberOfTrades;
    const float equity = s->m_PnL[0].EndingEquity;
    d.m_Data.NoData = TRUE;
    s->m_Computed = 0;
    // Clearing the values would make a run that went ahead visible twice, in the decision counter
    // and in the value of bar 100.
    for (int b = 6; b <= 200; ++b)
        s->m_Values[b] = 0;
    Counters().Reset();
    EXPECT_EQ(s->ComputeProfit(&request), 0);
    EXPECT_EQ(request.ResultCode, 0);
    EXPECT_EQ(Counters().decisionRuns, 0);
    EXPECT_EQ(s->m_Computed, 0);
    EXPECT_EQ(s->m_NumberOfTrades, trades);
    EXPECT_EQ(s->m_PnL[0].EndingEquity, equity);
    EXPECT_EQ(s->m_Values[100], 0.0f);
    // Keeps the check before it meaningful: the first run gave bar 100 about 0.6 * sin(20) + 0.01
    // = 0.56, so the 0 found there was not simply computed again.
    EXPECT_NE(values[100], 0.0f);
}

TEST_F(GNSignal, NetworksOfAnotherShapeAreRebuiltBeforeTheEvaluation)
{
    const auto data = Scripted(Steps);
    gntest::InputData& d = *data;
    auto s = Bound(d);
    TComputeProfitParams request;
    Fill(d, request, 20, 120);
    Counters().creates = 0;
    // The fakes now report 20 inputs where the signal wants 21. One wrong shape rebuilds both
    // networks, and the computation still succeeds with the new ones.
    Counters().reportedInputs = 20;
    s->m_GenerationsSurvived = 5;
    EXPECT_EQ(s->ComputeProfit(&request), 1);
    EXPECT_EQ(Counters().creates, 2) << "both networks";
    EXPECT_EQ(s->m_GenerationsSurvived, 5) << "the age stays";
    EXPECT_EQ(Fake(s->m_Decision)->m_Inputs, 21);
    EXPECT_EQ(Fake(s->m_Feature)->m_Hidden[0], 15);
    // The rebuilt networks' values replace the former ones.
    Counters().decisionRuns = 0;
    // The fakes still report 20, so the networks are rebuilt once more and the stored values go
    // with them: all 101 bars are evaluated.
    ASSERT_EQ(s->ComputeProfit(&request), 1);
    EXPECT_EQ(Counters().decisionRuns, 101);
    // With 0 the fakes no longer claim a wrong count, so the shape check passes and the stored
    // values answer for the whole range.
    Counters().reportedInputs = 0;
    Counters().decisionRuns = 0;
    ASSERT_EQ(s->ComputeProfit(&request), 1);
    EXPECT_EQ(Counters().decisionRuns, 0) << "right shapes keep the values";
}

// Computing two signals at once on one data record must give exactly the numbers of computing them
// in turn, both with a cache per request and with the one in the record.
TEST_F(GNSignal, TwoThreadsGiveTheArraysOfOneAfterTheOther)
{
    const auto data = Scripted([](int b) { return 0.45f * std::sin(b / 7.0f) + 0.02f; });
    gntest::InputData& d = *data;
    const int first = 6, last = 290;
    // Two signals whose feature networks differ: a cache shared between them would mix their
    // outputs.
    auto run = [&](bool together, bool ownCaches) {
        std::unique_ptr<CTradeSignalGNImp> signals[2] = {Bound(d), Bound(d)};
        Fake(signals[1]->m_Feature)->m_Weight = 0.8f;
        CGNNetworkCache caches[2];
        TComputeProfitParams requests[2];
        for (int i = 0; i < 2; ++i) {
            Fill(d, requests[i], first, last);
            // A request without a cache of its own falls back on the one in the data record, which
            // both signals then use.
            if (ownCaches) requests[i].NetworkCache = &caches[i];
        }
        if (together) {
            // The latch holds each thread until both have arrived, so the computations overlap
            // instead of the first finishing while the second thread is still being created.
            std::latch start(2);
            std::thread threads[2];
            for (int i = 0; i < 2; ++i)
                threads[i] = std::thread([&, i] {
                    start.arrive_and_wait();
                    signals[i]->ComputeProfit(&requests[i]);
                });
            for (std::thread& t : threads)
                t.join();
        } else {
            for (int i = 0; i < 2; ++i)
                signals[i]->ComputeProfit(&requests[i]);
        }
        // Values and signals of both requests go into one vector, so a single comparison covers
        // them. The signals are small integers and survive the conversion to float exactly.
        std::vector<float> out;
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(requests[i].ResultCode, 1);
            out.insert(out.end(), signals[i]->m_Values.begin() + first,
                       signals[i]->m_Values.begin() + last + 1);
            for (int b = first; b <= last; ++b)
                out.push_back(static_cast<float>(signals[i]->m_Signals[b]));
        }
        return out;
    };
    const std::vector<float> alone = run(false, false);
    for (bool ownCaches : {true, false}) {
        SCOPED_TRACE(ownCaches ? "a cache per request" : "the record's cache");
        // A clash between threads need not show in one run, so each arrangement is repeated ten
        // times.
        for (int round = 0; round < 10; ++round)
            ASSERT_EQ(run(true, ownCaches), alone) << round;
    }
}

// ---- the mask and the genes -----------------------------------------------------------------------

TEST_F(GNSignal, AMaskHasThreeInputsAfterEveryDrawButNotAfterAMutation)
{
    // Drawing a mask guarantees three inputs; mutating does not. A mask with two entries therefore
    // stays at two through a mutation at rate 0, whether or not the networks changed.
    CTradeSignalGNImp s;
    for (int start : {0, 1, 2}) {
        // Starts with 0, 1 or 2 entries on, at positions 0 and 7, each below the minimum of three,
        // so the call has to add some.
        std::fill(std::begin(s.m_InputMask), std::end(s.m_InputMask), 0);
        for (int k = 0; k < start; ++k)
            s.m_InputMask[k * 7] = 1;
        s.EnsureMinimumInputs();
        EXPECT_GE(s.CountInputs(), 3) << start;
        for (int k = 0; k < start; ++k)
            EXPECT_EQ(s.m_InputMask[k * 7], 1) << "entries already on stay on";
    }
    for (int i = 0; i < 20; ++i) {
        s.RandomizeInputMask();
        EXPECT_GE(s.CountInputs(), 3);
    }
    std::fill(std::begin(s.m_InputMask), std::end(s.m_InputMask), 0);
    s.m_InputMask[3] = s.m_InputMask[9] = 1;
    TNNMutationParams m(-0.9, 0.9);
    m.m_Rate = 0;
    // Nothing changed in the mask, the thresholds or the networks, so the mutation reports 0.
    EXPECT_EQ(s.Mutate(m), 0);
    EXPECT_EQ(s.CountInputs(), 2);
    std::fill(std::begin(s.m_InputMask), std::end(s.m_InputMask), 0);
    s.m_InputMask[3] = s.m_InputMask[9] = 1;
    Counters().mutated = 1;
    m.m_Rate = 0;
    // Set beforehand to show that a reported change marks the signal as not computed.
    s.m_Computed = 1;
    EXPECT_EQ(s.Mutate(m), 1) << "a network that changed";
    EXPECT_EQ(s.m_Computed, 0);
    EXPECT_EQ(s.CountInputs(), 2);
}

// At rate 1 a step of 0.3 is large against a range from 0.05 to 0.5, so 200 mutations in a row
// press on the limits again and again. The loss threshold has its own range, 0.005 to 0.33.
TEST_F(GNSignal, MutationsKeepTheThresholdsInTheirRanges)
{
    CTradeSignalGNImp s;
    TNNMutationParams m(-0.9, 0.9);
    m.m_Rate = 1;
    m.m_Step = 0.3;
    m.SetMutationKinds(TRUE, TRUE);
    for (int i = 0; i < 200; ++i) {
        s.Mutate(m);
        for (float t :
             {s.m_BuyLongThreshold, s.m_SellLongThreshold, s.m_ShortSellThreshold, s.m_CoverShortThreshold}) {
            ASSERT_GE(t, 0.05f);
            ASSERT_LE(t, 0.5f);
        }
        ASSERT_GE(s.m_LossThreshold, 0.005f);
        ASSERT_LE(s.m_LossThreshold, 0.33f);
    }
}

TEST_F(GNSignal, WithoutIndicatorOptimisationTheMaskNeitherFiltersNorCompares)
{
    gntest::InputData d(gntest::Synthetic(300));
    d.Build();
    auto a = Bound(d);
    auto b = Bound(d);
    // Makes the two signals alike in the weights and thresholds that Bound does not set, so the
    // mask is the one difference left.
    Fake(b->m_Decision)->m_Weight = Fake(a->m_Decision)->m_Weight;
    b->m_LossThreshold = a->m_LossThreshold;
    std::fill(std::begin(a->m_InputMask), std::end(a->m_InputMask), 1);
    std::fill(std::begin(b->m_InputMask), std::end(b->m_InputMask), 1);
    // The signals now differ in input 0 alone. With optimisation on, that input is fed as 0 and
    // the signals count as different; with it off, the series value passes through and they are
    // the same.
    a->m_InputMask[0] = 0;
    for (int optimize : {0, 1}) {
        SCOPED_TRACE(optimize);
        d.m_Params.OptimizeIndicators = optimize;
        a->FillFeatureInputs(100);
        EXPECT_EQ(a->m_FeatureInputs[0], optimize ? 0.0f : d.m_Data.InputSeries[0][100]);
        EXPECT_EQ(a->m_FeatureInputs[1], d.m_Data.InputSeries[1][100]);
        EXPECT_EQ(a->IsSame(*b), optimize ? FALSE : TRUE);
    }
    // Off again, so the mask no longer tells the signals apart and the next two checks rest on the
    // feature network and on one threshold.
    d.m_Params.OptimizeIndicators = 0;
    Fake(b->m_Feature)->m_Weight = 3;
    EXPECT_FALSE(a->IsSame(*b)) << "the feature networks differ";
    Fake(b->m_Feature)->m_Weight = Fake(a->m_Feature)->m_Weight;
    b->m_CoverShortThreshold = 0.21f;
    EXPECT_FALSE(a->IsSame(*b));
}

// The child's lineage is the parents' integer average plus one. Its thresholds come unchanged from
// one parent or the other, and its age and computed mark start again.
TEST_F(GNSignal, CrossoverAveragesTheLineagesAndTakesEveryGeneFromAParent)
{
    CTradeSignalGNImp p1, p2, child;
    p1.m_Lineage = 3;
    p2.m_Lineage = 4;
    std::fill(std::begin(p1.m_InputMask), std::end(p1.m_InputMask), 1);
    std::fill(std::begin(p2.m_InputMask), std::end(p2.m_InputMask), 0);
    p1.m_BuyLongThreshold = 0.11f;
    p2.m_BuyLongThreshold = 0.22f;
    Fake(p1.m_Feature)->m_Weight = 2;
    Fake(p2.m_Feature)->m_Weight = 4;
    // Non-zero values beforehand, so that the two checks for 0 can fail.
    child.m_GenerationsSurvived = 9;
    child.m_Computed = 1;
    child.Crossover(&p1, &p2, 1.0);
    // (3 + 4) / 2 is 3 in integers, and one more is 4.
    EXPECT_EQ(child.m_Lineage, 4);
    EXPECT_EQ(child.m_GenerationsSurvived, 0);
    EXPECT_EQ(child.m_Computed, 0);
    EXPECT_TRUE(child.m_BuyLongThreshold == 0.11f || child.m_BuyLongThreshold == 0.22f);
    // 3 lies midway between the parents' 2 and 4, so both networks went into the child's.
    EXPECT_EQ(Fake(child.m_Feature)->m_Weight, 3) << "the networks cross over from the parents' networks";
    // One parent has every input on and the other none, so a mix could fall short; the minimum of
    // three holds for a child as well.
    EXPECT_GE(child.CountInputs(), 3);
    child.Crossover(&p1, nullptr, 1.0);
    EXPECT_EQ(child.m_Lineage, 4) << "a missing parent changes nothing";
    p1.m_Lineage = -3;
    p2.m_Lineage = 0;
    child.Crossover(&p1, &p2, 1.0);
    // (-3 + 0) / 2 is -1 and one more is 0. Rounding down would give -2 and a lineage of -1.
    EXPECT_EQ(child.m_Lineage, 0) << "the average rounds toward zero";
}

TEST_F(GNSignal, BreedingWithAStreamDependsOnTheStreamAlone)
{
    // The child of a crossover and a mutation given the stream of the member being bred is the
    // same whatever the signals' own generator gave out before.
    CTradeSignalGNImp p1, p2;
    // Breeds one child after a given number of draws from the shared generator. The parents are
    // the same in every call, so the draws are the one thing that varies.
    const auto breed = [&](int otherDraws) {
        for (int i = 0; i < otherDraws; ++i)
            SharedGNGenerator().NextValue();
        CTradeSignalGNImp child;
        CRandomGenerator stream(CRandomGenerator::kLargestModulus);
        // The same two numbers place the generator at the same start for each child, and the
        // crossover and then the mutation draw from it in turn.
        stream.SetStream(2026, 17);
        child.Crossover(&p1, &p2, 0.9, &stream);
        TNNMutationParams m(-0.9, 0.9);
        m.m_Rate = 0.3;
        m.SetMutationKinds(TRUE, TRUE);
        m.m_pStream = &stream;
        child.Mutate(m);
        std::vector<float> genes = {child.m_BuyLongThreshold, child.m_SellLongThreshold,
                                    child.m_ShortSellThreshold, child.m_CoverShortThreshold,
                                    child.m_LossThreshold};
        genes.insert(genes.end(), std::begin(child.m_InputMask), std::end(child.m_InputMask));
        // The final state is compared too: a child with equal genes that used more or fewer draws
        // would shift whatever is bred next from the stream.
        return std::make_pair(genes, stream.GetState());
    };
    const auto alone = breed(0);
    EXPECT_EQ(breed(1), alone);
    EXPECT_EQ(breed(7), alone);
}

// Copying a rule also writes into the data record of the receiving signal, because the copied
// networks expect the number of inputs the source was built with.
TEST_F(GNSignal, SetToCopiesTheRuleAndTheBuiltInputCount)
{
    gntest::InputData da(gntest::Synthetic(300), {false, false, false, false});
    gntest::InputData db(gntest::Synthetic(300));
    da.Build();
    db.Build();
    auto a = Bound(da);
    auto b = Bound(db);
    b->m_Lineage = 6;
    // Forces a difference in entry 4, since two random masks could agree there by chance.
    b->m_InputMask[4] = 1 - a->m_InputMask[4];
    Fake(b->m_Decision)->m_Weight = 7;
    b->m_BuyLongThreshold = 0.42f;
    ASSERT_EQ(da.m_Data.BuiltInputCount, 11);
    a->SetTo(*b);
    // Was 11, from a record built with its four options off, and takes the 32 of the source's
    // record.
    EXPECT_EQ(da.m_Data.BuiltInputCount, 32);
    EXPECT_EQ(a->m_Lineage, 6);
    EXPECT_EQ(a->m_InputMask[4], b->m_InputMask[4]);
    EXPECT_EQ(Fake(a->m_Decision)->m_Weight, 7);
    EXPECT_EQ(a->m_BuyLongThreshold, 0.42f);
    EXPECT_EQ(a->m_Data, &da.m_Data) << "a signal keeps its own record";
    // A signal without a record takes over the source's pointer. It borrows the record, so db has
    // to outlive it.
    CTradeSignalGNImp unbound;
    unbound.SetTo(*b);
    EXPECT_EQ(unbound.m_Data, &db.m_Data);
}

// The error names the interface that failed along with its result, which lets the COM object
// answer with that result instead of a general failure.
TEST_F(GNSignal, AFailedNetworkCallRaisesTheNetworkInterfaceError)
{
    CTradeSignalGNImp s;
    Counters().failMutate = true;
    TNNMutationParams m(-0.9, 0.9);
    try {
        s.Mutate(m);
        ADD_FAILURE() << "no error";
    } catch (const CInterfaceError& e) {
        EXPECT_EQ(e.Interface(), IID_IBaseNN);
        EXPECT_EQ(e.Error(), E_FAIL);
    }
}

// 3 stands for no usable record, 6 for a record whose input series are not built, 5 for too few
// bars and 1 for ready. The state is worked out at each call, so it follows changes to the record
// without another Initialize.
TEST_F(GNSignal, InitStatesFollowTheData)
{
    gntest::InputData d(gntest::Synthetic(300));
    CTradeSignalGNImp s;
    EXPECT_EQ(s.GetInitState(), 3);
    s.Initialize(&d.m_Data);
    EXPECT_EQ(s.GetInitState(), 6) << "no series yet";
    d.Build();
    EXPECT_EQ(s.GetInitState(), 1);
    // 7 bars are below the record's minimum, and the shortage is reported although the series
    // exist.
    d.m_Data.BarCount = 7;
    EXPECT_EQ(s.GetInitState(), 5);
    TTradeSysData<float> plain(8, nullptr);
    s.Initialize(&plain);
    EXPECT_EQ(s.GetInitState(), 3) << "a record without network inputs";
}

// Peers arrive as containers. FindGNSignal gets the implementation behind a container's signal and
// gives null for another kind of signal, which the methods then answer with S_FALSE instead of an
// error.
TEST_F(GNSignal, TheObjectFindsItsPeersAndAnswersNetworkFailuresWithTheirCode)
{
    auto create = [](IUnknown** out) {
        return CTradeSignalGN::Create(nullptr, nullptr, IID_ITradeSignalBase, reinterpret_cast<void**>(out));
    };
    CCOMContainer a, b, ma;
    ASSERT_EQ(create(reinterpret_cast<IUnknown**>(&a.m_pTradeSignalBase)), S_OK);
    ASSERT_EQ(create(reinterpret_cast<IUnknown**>(&b.m_pTradeSignalBase)), S_OK);
    ASSERT_EQ(CreateComObject<CTradeSignalMA>(nullptr, nullptr, IID_ITradeSignalBase,
                                              reinterpret_cast<void**>(&ma.m_pTradeSignalBase)),
              S_OK);
    CTradeSignalGNImp* ia = FindGNSignal(&a);
    CTradeSignalGNImp* ib = FindGNSignal(&b);
    ASSERT_NE(ia, nullptr);
    ASSERT_NE(ib, nullptr);
    // The lookup also stores the GN interface it found in the container, which held none before.
    EXPECT_NE(a.m_pTradeSignalGN, nullptr) << "looked up from slot 12";
    EXPECT_EQ(FindGNSignal(&ma), nullptr);
    EXPECT_EQ(FindGNSignal(nullptr), nullptr);

    ITradeSignalBase* s = a.m_pTradeSignalBase;
    // Starts at 7 to show that the answer is written as 0 even when the call returns S_FALSE.
    INT same = 7;
    EXPECT_EQ(s->IsSame(&ma, &same), S_FALSE);
    EXPECT_EQ(same, 0);
    EXPECT_EQ(s->SetTo(&ma), S_FALSE);
    // One unsuitable parent is enough to refuse the crossover.
    EXPECT_EQ(s->Crossover(&b, &ma, 1.0), S_FALSE);
    ib->m_Lineage = 5;
    EXPECT_EQ(s->Crossover(&b, &b, 1.0), S_OK);
    // Both parents are the same signal with lineage 5, so the average is 5 and the child gets 6.
    EXPECT_EQ(ia->m_Lineage, 6);
    EXPECT_EQ(s->SetTo(&b), S_OK);
    EXPECT_EQ(s->IsSame(&b, &same), S_OK);
    EXPECT_EQ(same, 1);

    TNNMutationParams m(-0.9, 0.9);
    m.m_Rate = 0;
    // S_FALSE here means that the mutation ran and left all genes as they were.
    EXPECT_EQ(s->Mutate(&m), S_FALSE) << "nothing changed";
    Counters().failMutate = true;
    EXPECT_EQ(s->Mutate(&m), E_FAIL);
    // The failure switch is still on, so S_FALSE instead of E_FAIL shows that the null check comes
    // before any network call.
    EXPECT_EQ(s->Mutate(nullptr), S_FALSE);
    TTradeSignalGNDetails details{};
    ia->m_GenerationsSurvived = 3;
    EXPECT_EQ(s->GetDetails(&details), S_OK);
    EXPECT_EQ(details.GenerationsSurvived, 3);
    EXPECT_EQ(details.BuyLongThreshold, ia->m_BuyLongThreshold);
}

// ---- the archive record ---------------------------------------------------------------------------

namespace {

// Appends the value as it lies in memory, so the argument's type sets the width: 9.0 takes eight
// bytes, 0.25f and 12 take four. Changing a literal's type in a test changes the record.
template <class T> void Put(std::vector<BYTE>& out, T value)
{
    const BYTE* p = reinterpret_cast<const BYTE*>(&value);
    out.insert(out.end(), p, p + sizeof value);
}

void PutAll(std::vector<BYTE>& out, const std::vector<BYTE>& more)
{
    out.insert(out.end(), more.begin(), more.end());
}

// The records of the given P&L types and the networks, as the signal would store them.
std::vector<BYTE> Tail(CTradeSignalGNImp& s, std::initializer_list<int> types, bool feature)
{
    return StoredBytes([&](CArchive& ar) {
        // The order is part of the record: the P&L records by type, then the decision network,
        // then the feature network.
        for (int t : types)
            s.m_PnL[t].Serialize(ar, 1, 1);
        s.m_Decision->Serialize(&ar);
        if (feature) s.m_Feature->Serialize(&ar);
    });
}

// The thresholds are sums of powers of two, exact both as float and as double, so tests can
// compare them for equality after any version was loaded. Every threshold differs from the others,
// which exposes swapped fields. The mask has every third entry on, 11 in all, and the P&L records
// end at 1000 to 4000.
void SetKnownRule(CTradeSignalGNImp& s)
{
    s.m_GenerationsSurvived = 7;
    s.m_NumberOfTrades = 12;
    s.m_BuyLongThreshold = 0.25f;
    s.m_CoverShortThreshold = 0.5f;
    s.m_LossThreshold = 0.125f;
    s.m_SellLongThreshold = 0.375f;
    s.m_ShortSellThreshold = 0.0625f;
    s.m_LastDecision = 2;
    for (int k = 0; k < 32; ++k)
        s.m_InputMask[k] = k % 3 == 0 ? 1 : 0;
    for (int t = 0; t < 4; ++t)
        s.m_PnL[t].EndingEquity = 1000.0f * static_cast<float>(t + 1);
}

// A record of an older version: the fields given, then the P&L records and networks it holds.
std::vector<BYTE> OldRecord(int version, const std::function<void(std::vector<BYTE>&)>& fields,
                            CTradeSignalGNImp& from)
{
    std::vector<BYTE> bytes;
    Put(bytes, version);
    fields(bytes);
    // Two P&L records up to version 2, a third from version 3 and a fourth from version 4. The
    // feature network comes with version 7.
    std::vector<int> types = {0, 1};
    if (version >= 3) types.push_back(2);
    if (version >= 4) types.push_back(3);
    PutAll(bytes, StoredBytes([&](CArchive& ar) {
               for (int t : types)
                   from.m_PnL[t].Serialize(ar, 1, 1);
               from.m_Decision->Serialize(&ar);
               if (version >= 7) from.m_Feature->Serialize(&ar);
           }));
    return bytes;
}

// A mask is stored as its count followed by that many integers.
void PutMask(std::vector<BYTE>& out, int n, int value)
{
    Put(out, n);
    for (int k = 0; k < n; ++k)
        Put(out, value);
}

} // namespace

TEST_F(GNSignal, Version11GoldenBytes)
{
    CTradeSignalGNImp s;
    SetKnownRule(s);
    const auto bytes = StoredBytes([&](CArchive& ar) { s.Serialize(ar); });
    // The fields and the mask are spelled out, so a change in their order or width fails here. The
    // tail is made with the same Serialize calls the signal uses, so it checks the order of the
    // parts and not their inner format.
    std::vector<BYTE> want =
        signaltest::Hex("0B000000 07000000 0C000000"            // version, generations, trades
                        "0000803E 0000003F 0000003E 0000C03E"   // buy, cover, loss, sell
                        "0000803D 20000000 02000000 04000000"); // short sell, count, decision, 4
    for (int k = 0; k < 32; ++k)
        Put(want, k % 3 == 0 ? 1 : 0);
    PutAll(want, Tail(s, {0, 1, 2, 3}, true));
    EXPECT_EQ(bytes, want);

    CTradeSignalGNImp loaded;
    // A weight the stored record does not hold, so the last check passes only if loading replaced
    // it.
    Fake(loaded.m_Decision)->m_Weight = 99;
    LoadingArchive ar(bytes);
    loaded.Serialize(*ar);
    EXPECT_EQ(ar.Remaining(), 0u);
    EXPECT_EQ(loaded.m_GenerationsSurvived, 7);
    EXPECT_EQ(loaded.m_NumberOfTrades, 12);
    EXPECT_EQ(loaded.m_ShortSellThreshold, 0.0625f);
    EXPECT_EQ(loaded.m_LastDecision, 2);
    EXPECT_TRUE(std::equal(std::begin(s.m_InputMask), std::end(s.m_InputMask), loaded.m_InputMask));
    EXPECT_EQ(loaded.m_PnL[3].EndingEquity, 4000);
    EXPECT_EQ(Fake(loaded.m_Decision)->m_Weight, Fake(s.m_Decision)->m_Weight);
}

TEST_F(GNSignal, Version11LossAndMaskChecks)
{
    CTradeSignalGNImp source;
    SetKnownRule(source);
    // Builds a version 11 record by hand with a chosen loss threshold, mask count and mask entry;
    // the remaining fields are fixed and valid.
    auto record = [&](float loss, int count, int value) {
        std::vector<BYTE> bytes;
        Put(bytes, 11);
        Put(bytes, 1);
        Put(bytes, 2);
        for (float t : {0.25f, 0.5f, loss, 0.375f, 0.0625f})
            Put(bytes, t);
        Put(bytes, count);
        Put(bytes, 1);
        Put(bytes, 4);
        // A count beyond what the record holds is written without its entries.
        for (int k = 0; k < std::clamp(count, 0, 64); ++k)
            Put(bytes, value);
        PutAll(bytes, Tail(source, {0, 1, 2, 3}, true));
        return bytes;
    };
    {
        CTradeSignalGNImp s;
        // 0.001 is below the 0.005 that mutations keep to, yet a version 11 record is taken as
        // stored.
        LoadingArchive ar(record(0.001f, 32, 1));
        s.Serialize(*ar);
        EXPECT_EQ(s.m_LossThreshold, 0.001f) << "kept in the current version";
        EXPECT_EQ(s.CountInputs(), 32);
        EXPECT_EQ(ar.Remaining(), 0u);
    }
    {
        CTradeSignalGNImp s;
        // One entry too many is tolerated. All 33 must be consumed, or the P&L records behind them
        // would be read from the wrong place.
        LoadingArchive ar(record(0.1f, 33, 1));
        s.Serialize(*ar);
        EXPECT_EQ(ar.Remaining(), 0u) << "the 33 entries are read";
        EXPECT_LT(s.CountInputs(), 32) << "and a new mask drawn";
        EXPECT_GE(s.CountInputs(), 3);
    }
    {
        CTradeSignalGNImp s;
        LoadingArchive ar(record(0.1f, 32, 2));
        s.Serialize(*ar);
        EXPECT_TRUE(std::all_of(std::begin(s.m_InputMask), std::end(s.m_InputMask), [](int e) {
            return e == 0 || e == 1;
        })) << "an entry other than 0 or 1 draws a new mask";
    }
    // A count this far off is refused with an exception before the mask is touched, unlike the 33
    // above, which leads to a new mask.
    for (int count : {-1, 1000000}) {
        CTradeSignalGNImp s;
        const int before = s.m_InputMask[0];
        LoadingArchive ar(record(0.1f, count, 1));
        const CArchiveException e = CatchArchive([&] { s.Serialize(*ar); });
        EXPECT_EQ(e.m_cause, CArchiveException::badSchema) << count;
        EXPECT_EQ(s.m_InputMask[0], before);
    }
}

// Each block writes the fields of one version by hand and loads them. An empty remainder shows
// that the loader consumed just the fields, records and networks of that version.
TEST_F(GNSignal, OlderVersionsFromTheirFields)
{
    CTradeSignalGNImp source;
    SetKnownRule(source);
    {
        // Version 10 with 20 mask entries: read, then a whole new mask.
        CTradeSignalGNImp s;
        const auto bytes = OldRecord(
            10,
            [](std::vector<BYTE>& b) {
                // Buy, sell, short sell, cover and loss, stored as doubles here and in another
                // order than version 11, which holds floats.
                for (double t : {0.25, 0.375, 0.0625, 0.5, 0.001})
                    Put(b, t);
                Put(b, 12);
                Put(b, 2);
                Put(b, 7);
                Put(b, 0);
                PutMask(b, 20, 1);
            },
            source);
        LoadingArchive ar(bytes);
        s.Serialize(*ar);
        EXPECT_EQ(ar.Remaining(), 0u);
        EXPECT_EQ(s.m_ShortSellThreshold, 0.0625f);
        EXPECT_EQ(s.m_CoverShortThreshold, 0.5f);
        // 0.001 is out of range and becomes 0.33, the upper limit, whereas version 11 keeps the
        // same number.
        EXPECT_EQ(s.m_LossThreshold, 0.33f) << "corrected in older versions";
        EXPECT_EQ(s.m_GenerationsSurvived, 7);
        // The stored 20 entries are all 1. They are not kept as the start of the new mask, which
        // is drawn whole.
        EXPECT_FALSE(std::all_of(s.m_InputMask, s.m_InputMask + 20, [](int e) { return e == 1; }));
        EXPECT_GE(s.CountInputs(), 3);
    }
    {
        // Version 6: no mask, no feature network.
        CTradeSignalGNImp s;
        // A fixed mask, and below it a fixed feature weight, set before loading. The record has
        // neither part, so both must come through unchanged.
        for (int k = 0; k < 32; ++k)
            s.m_InputMask[k] = k < 5 ? 1 : 0;
        Fake(s.m_Feature)->m_Weight = 42;
        const auto bytes = OldRecord(
            6,
            [](std::vector<BYTE>& b) {
                // The two leading values of 9.0 fill fields that the loader passes over; none of
                // the checked thresholds takes them.
                Put(b, 9.0);
                Put(b, 9.0);
                for (double t : {0.25, 0.375, 0.5})
                    Put(b, t);
                Put(b, 12);
                Put(b, 2);
                Put(b, 0);
                Put(b, 7);
                Put(b, 0);
            },
            source);
        LoadingArchive ar(bytes);
        s.Serialize(*ar);
        EXPECT_EQ(ar.Remaining(), 0u);
        EXPECT_EQ(s.CountInputs(), 5) << "the mask drawn at construction stays";
        EXPECT_EQ(Fake(s.m_Feature)->m_Weight, 42);
        EXPECT_EQ(s.m_BuyLongThreshold, 0.25f);
        EXPECT_EQ(s.m_SellLongThreshold, 0.375f);
        // This version has no thresholds for short trades. Selling short takes the sell threshold
        // 0.375 and covering takes the buy threshold 0.25.
        EXPECT_EQ(s.m_ShortSellThreshold, 0.375f);
        EXPECT_EQ(s.m_CoverShortThreshold, 0.25f);
        EXPECT_EQ(s.m_LossThreshold, 0.33f) << "0.5 is limited";
        EXPECT_EQ(s.m_NumberOfTrades, 12);
        EXPECT_EQ(s.m_GenerationsSurvived, 7);
    }
    {
        // Version 2: one threshold for buying and selling, two P&L records.
        CTradeSignalGNImp s;
        const auto bytes = OldRecord(
            2,
            [](std::vector<BYTE>& b) {
                Put(b, 9.0);
                Put(b, 9.0);
                // 0.3 is the shared trading threshold and 0.2 the loss threshold. Covering a short
                // gets 0.3 as well, by way of the buy threshold.
                Put(b, 0.3);
                Put(b, 0.2);
                Put(b, 12);
                Put(b, 2);
                Put(b, 0);
                Put(b, 7);
                // These two doubles and three integers follow the age in this version. They reach
                // no checked field but have to be read for the P&L records to line up.
                Put(b, 9.0);
                Put(b, 9.0);
                for (int i = 0; i < 3; ++i)
                    Put(b, 0);
            },
            source);
        LoadingArchive ar(bytes);
        s.Serialize(*ar);
        EXPECT_EQ(ar.Remaining(), 0u);
        EXPECT_EQ(s.m_SellLongThreshold, 0.3f);
        EXPECT_EQ(s.m_CoverShortThreshold, 0.3f);
        EXPECT_EQ(s.m_LossThreshold, 0.2f);
    }
    {
        // Version 12 is refused, naming the record.
        CTradeSignalGNImp s;
        // The version number is the whole record, so the refusal has to come before any other
        // field is read.
        std::vector<BYTE> bytes;
        Put(bytes, 12);
        LoadingArchive ar(bytes);
        const CArchiveException e = CatchArchive([&] { s.Serialize(*ar); });
        EXPECT_EQ(e.m_cause, CArchiveException::badSchema);
        EXPECT_NE(e.m_strFileName.Find("Expecting CTradeSignalGNImp v1 thru v11"), -1)
            << e.m_strFileName.GetString();
    }
}

// Loading ends with a shape check. Networks of the wrong shape are replaced, and as the thresholds
// belonged to the old networks, they are drawn again and the age returns to 0. The check before an
// evaluation differs in that it keeps the age.
TEST_F(GNSignal, ALoadedNetworkOfAnotherShapeIsRebuiltAndTheRuleRedrawn)
{
    CTradeSignalGNImp source;
    SetKnownRule(source);
    Fake(source.m_Decision)->m_Inputs = 20;
    // The bytes are written with the 20 inputs still in place; the check that mends the source
    // runs after the networks are stored.
    const auto bytes = StoredBytes([&](CArchive& ar) { source.Serialize(ar); });
    EXPECT_EQ(Fake(source.m_Decision)->m_Inputs, 21) << "the check after storing rebuilds too";
    CTradeSignalGNImp s;
    Counters().creates = 0;
    // Taken after construction, which may itself randomize, so that the later comparison counts
    // the one call made by loading.
    const int randomized = Fake(s.m_Decision)->m_Randomized;
    LoadingArchive ar(bytes);
    s.Serialize(*ar);
    EXPECT_EQ(Counters().creates, 2);
    EXPECT_EQ(Fake(s.m_Decision)->m_Inputs, 21);
    EXPECT_EQ(Fake(s.m_Decision)->m_Randomized, randomized + 1);
    EXPECT_NE(s.m_BuyLongThreshold, 0.25f) << "a new rule";
    // The stored age of 7 was read and then dropped with the old rule.
    EXPECT_EQ(s.m_GenerationsSurvived, 0);
}

// ---- with the real networks -----------------------------------------------------------------------

namespace {

// Registers the module with the real networks as well and installs no fake factory, so signals
// created here go through the registered classes.
class GNSignalReal : public comtest::RegisteredModulesTest {
protected:
    GNSignalReal() : RegisteredModulesTest({"Ingestor.so", "Cuewright.so", "Cognitor.so"}) {}
};

} // namespace

TEST_F(GNSignalReal, TheWholeRecordRoundTrips)
{
    CTradeSignalGNImp s;
    ASSERT_EQ(s.CreationResult(), S_OK);
    SetKnownRule(s);
    const auto bytes = StoredBytes([&](CArchive& ar) { s.Serialize(ar); });
    // Storing ends with the shape check too. A mismatch would have drawn a new rule and lost the
    // 0.25.
    EXPECT_EQ(s.m_BuyLongThreshold, 0.25f) << "the shapes are right after storing";
    CTradeSignalGNImp loaded;
    LoadingArchive ar(bytes);
    loaded.Serialize(*ar);
    EXPECT_EQ(ar.Remaining(), 0u);
    EXPECT_TRUE(loaded.IsSame(s));
    EXPECT_EQ(loaded.m_GenerationsSurvived, 7);
    // Storing the loaded signal again must give the same bytes, which also covers stored fields
    // that IsSame may not compare.
    EXPECT_EQ(StoredBytes([&](CArchive& out) { loaded.Serialize(out); }), bytes);
}

TEST_F(GNSignalReal, CreatedByClassThroughTheModules)
{
    // Both interfaces belong to one object. The QueryInterface adds a reference of its own, so
    // both pointers are released at the end.
    ITradeSignalGN* signal = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_TradeSignalGN, nullptr, CLSCTX_INPROC_SERVER, IID_ITradeSignalGN,
                               reinterpret_cast<void**>(&signal)),
              S_OK);
    ITradeSignalBase* base = nullptr;
    EXPECT_EQ(signal->QueryInterface(IID_ITradeSignalBase, reinterpret_cast<void**>(&base)), S_OK);
    INT state = 0;
    EXPECT_EQ(base->get_InitState(&state), S_OK);
    // No Initialize was called, so the signal reports that it has no record.
    EXPECT_EQ(state, 3);
    TTradeSignalGNDetails details{};
    EXPECT_EQ(base->GetDetails(&details), S_OK);
    EXPECT_GE(details.BuyLongThreshold, 0.05f);
    EXPECT_LE(details.LossThreshold, 0.33f);
    // -5 is replaced in each call. A new signal is unranked, -1, for type 3 but answers 0 for type
    // 4.
    INT rank = -5;
    EXPECT_EQ(base->get_Rank(3, &rank), S_OK);
    EXPECT_EQ(rank, -1);
    EXPECT_EQ(base->get_Rank(4, &rank), S_OK);
    EXPECT_EQ(rank, 0);
    base->Release();
    signal->Release();

    gntest::FailingFactory* failing = new gntest::FailingFactory(E_ACCESSDENIED);
    // From here on network creation fails with E_ACCESSDENIED. The signal cannot exist without its
    // networks, so its own creation has to fail with the same code.
    gntest::NetworkFactoryScope scope(failing);
    // A non-null start value, never dereferenced, which makes the final check prove that a failed
    // creation clears the output pointer.
    ITradeSignalGN* none = reinterpret_cast<ITradeSignalGN*>(1);
    EXPECT_EQ(CoCreateInstance(CLSID_TradeSignalGN, nullptr, CLSCTX_INPROC_SERVER, IID_ITradeSignalGN,
                               reinterpret_cast<void**>(&none)),
              E_ACCESSDENIED);
    EXPECT_EQ(none, nullptr);
}
