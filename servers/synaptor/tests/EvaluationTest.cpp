/*
 * Checks how a network's outputs become dated, unscaled prices, and how the evaluation figures are
 * derived from them. The first tests cover the pure helper functions with tables of cases. The
 * rest run a small network against a price-file data set behind a fake interface: they request
 * results, then present the same positions directly and compare, or read the positions and counts
 * that the fake recorded. Position W, the upper bound of the evaluation window, is the border
 * between history and future throughout.
 */
#include "servers/synaptor/Evaluation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "foundation/analysis/SeriesStats.h"
#include "servers/synaptor/SynaptorRandom.h"
#include "servers/synaptor/tests/FakeDataSet.h"

namespace {

// The cases fit a lead-in of 150 entries: 200 entries leave 200 - 150 = 50, which caps a request
// for 120 but not one for 30, and 150 entries or fewer leave nothing.
TEST(ResultsHistory, IsLimitedByTheLeadInOfTheData)
{
    const struct {
        int entries, history, expected;
    } cases[] = {{200, 120, 50}, {200, 30, 30}, {200, 50, 50}, {150, 10, 0}, {100, 10, 0}, {1000, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(LimitHistory(c.entries, c.history), c.expected) << c.entries << " entries, " << c.history;
}

// The expected span equals the history up to 5, stays at 5 for 10 to 16, and then runs just under
// a third of it: 45 gives 14, not 15.
TEST(ResultsHistory, WalkForwardSpanFollowsTheHistory)
{
    const struct {
        int history, expected;
    } cases[] = {{0, 0}, {1, 1}, {3, 3}, {5, 5}, {10, 5}, {15, 5}, {16, 5}, {19, 6}, {45, 14}, {100, 33}};
    for (const auto& c : cases)
        EXPECT_EQ(WalkForwardSpan(c.history), c.expected) << c.history;
}

TEST(ResultsRounding, HalvesGoAwayFromZeroInBothForms)
{
    // Exact binary halves of the fourth decimal, so that the rule alone decides.
    const struct {
        // 1.03125 is 1 + 1/32, so scaling by 10000 gives exactly 10312.5, which goes up to 10313.
        // Rounding halves to even would give 1.0312 and fail here.
        double v, expected;
    } cases[] = {{1.03125, 1.0313}, {-1.03125, -1.0313}, {0.40625, 0.4063},    {-0.40625, -0.4063},
                 {2.0, 2.0},        {0.00004, 0.0},      {123.45678, 123.4568}};
    for (const auto& c : cases) {
        // The double and the float overload are separate forms, so each case runs through both.
        EXPECT_DOUBLE_EQ(RoundResult(c.v), c.expected) << c.v;
        EXPECT_FLOAT_EQ(RoundResult(float(c.v)), float(c.expected)) << c.v;
    }
}

TEST(ValueDeviation, IsTheMeanRelativeDeviationOverNonZeroActuals)
{
    const double actual[] = {2.0, 4.0, 0.0, -5.0};
    const double predicted[] = {2.5, 3.0, 7.0, -4.0};
    // (0.25 + 0.25 + 0.2) / 3, the zero actual left out
    EXPECT_DOUBLE_EQ(ValueDeviationAvg(actual, predicted, 4), 100.0 * 0.7 / 3);
    // The first two entries deviate by 0.5 / 2 and 1 / 4, a mean of 0.25, reported as 25 percent.
    EXPECT_DOUBLE_EQ(ValueDeviationAvg(actual, predicted, 2), 25.0);
    const float zeros[] = {0.0f, 0.0f};
    const float any[] = {1.0f, 2.0f};
    // Without a non-zero actual there is nothing to divide by; both an all-zero series and a count
    // of 0 give the fixed value 1000.
    EXPECT_EQ(ValueDeviationAvg(zeros, any, 2), 1000.0);
    EXPECT_EQ(ValueDeviationAvg(zeros, any, 0), 1000.0);
}

// ---- results runs over the price-file data set ---------------------------------------------------

// A 10-8-1 close network on the S&P 500 data set, linked through the data-set interface.
template <class T> struct TLinkedCloseNet {
    explicit TLinkedCloseNet(int inputs = 10, int extraIndicator = -1)
        : prices(ReadSP500Prices()), dataSet(prices), container(&dataSet)
    {
        // Reseeded before InitializeNN draws the weights, so each test starts from the same
        // network whichever tests ran before it.
        GetSynaptorRandom().SetSeed(kServerRandomSeed);
        if (extraIndicator >= 0) prices.inputSet.Select(extraIndicator, TRUE);
        LinkCloseNetwork(net, prices, inputs, 8, unused);
        // Clears the directly set training data, so that the network has to reach its data through
        // the interface linked next.
        net.SetTrainingData(nullptr);
        EXPECT_TRUE(net.LinkSynaptorData(&container.c));
        net.InitializeNN();
    }
    // One past the last position with data: the last date is at W - 1 and the first future step is
    // at W.
    int W() const { return prices.data.EvalUPB; }
    const T* CloseInput() const { return prices.data.m_pInputs[TrainingInputIndex(IND_CLOSE)]; }

    // The declaration order matters: dataSet keeps a reference to prices and container takes the
    // address of dataSet, so each must be constructed before the next. Destruction runs the other
    // way and ends the network first.
    TPriceWindowData<T> prices;
    TFakeDataSet<T> dataSet;
    TDataSetContainer container;
    TStandInSet unused;
    TSynaptorImp<T> net;
};

// Builds a request whose pointers lead into the caller's vectors, which must therefore outlive it
// and not be resized. Values start at -1, so a test can tell a slot that was never written.
template <class T>
TPredSysNNResults Request(std::vector<T>& values, std::vector<LONGLONG>* dates, int history, int future)
{
    TPredSysNNResults r = {};
    values.assign(static_cast<std::size_t>(history + future), T(-1));
    r.pValues[0] = values.data();
    if (dates) {
        dates->assign(values.size(), 0);
        r.pDates = dates->data();
    }
    r.nHistory = history;
    r.nFuture = future;
    r.nCapacity = history + future;
    return r;
}

TEST(SynaptorResults, HistoryPredictionsAreUnscaledRoundedAndDated)
{
    TLinkedCloseNet<float> f;
    const int W = f.W();
    ASSERT_GT(W, 4000);
    std::vector<float> values;
    std::vector<LONGLONG> dates;
    TPredSysNNResults r = Request(values, &dates, W, 30); // more history than the data can show
    int flags = -1, used = -1;
    r.pFlagsOut = &flags;
    r.pHistoryOut = &used;
    ASSERT_TRUE(f.net.GetResults(r));
    const int h = W - kResultsLeadIn;
    EXPECT_EQ(used, h);
    EXPECT_EQ(r.nHistory, h);
    EXPECT_EQ(flags, kOutputClose);
    for (int i = 0; i < h; ++i)
        ASSERT_EQ(dates[i], f.dataSet.dates[W - h + i]) << i;
    // Value i is the prediction made for position W - h + i + spread (spread 1).
    for (int i : {0, 1, 1000, h - 2}) {
        // The largest i is h - 2, which presents position W - 1, the last one with data; h - 1
        // would present W, behind the data.
        ASSERT_TRUE(f.net.PresentEntry(f.prices.data, 0, W - h + i + 1, false, false));
        const float price = f.prices.scalers[0].UnscaleValue(f.net.GetOutputVector()[0]);
        EXPECT_EQ(values[i], RoundResult(price)) << i;
        // Half a unit of the fourth decimal, scaled by the price because float precision is
        // relative to the value.
        EXPECT_NEAR(values[i], price, 0.00005f * std::max(1.0f, price)) << i;
    }
    // A request without dates still gets its values; one too small for its arrays gets nothing.
    std::vector<float> again;
    TPredSysNNResults undated = Request(again, nullptr, W, 30);
    ASSERT_TRUE(f.net.GetResults(undated));
    EXPECT_TRUE(std::equal(values.begin(), values.begin() + h, again.begin()));
    std::vector<float> small;
    TPredSysNNResults tooSmall = Request(small, nullptr, h, 30);
    // The history h already fits the data and is not cut, so the request needs h + 30 slots and
    // has one too few. The -1 still in place shows that nothing was written before the refusal.
    tooSmall.nCapacity = h + 29;
    EXPECT_FALSE(f.net.GetResults(tooSmall));
    EXPECT_EQ(small[0], -1.0f);
}

// Series k carries the k-th selected price in the order close, volume, open, high, low, which is
// network output OutputSet - 1 - k (outputs run low, high, open, volume, close), unscaled with the
// data set's scaler k.
TEST(SynaptorResults, SeriesRunOppositeToTheOutputs)
{
    TLinkedCloseNet<float> f;
    f.prices.outputSet.Select(IND_OPEN, TRUE);
    f.prices.data.m_pOutputScalers[1] = &f.prices.scalers[2]; // the open's, second of the selected
    const int hidden[] = {8};
    ASSERT_EQ(f.net.Create(10, hidden, 2, 3), 1);
    const int targets[] = {IND_OPEN, IND_CLOSE};
    ASSERT_TRUE(f.net.SetOutputSequence(2, targets, &f.prices.outputSet));
    ASSERT_EQ(f.net.OutputSet, 2);
    f.net.InitializeNN();
    const int W = f.W();
    std::vector<float> close, open;
    TPredSysNNResults r = Request(close, nullptr, 20, 0);
    open.assign(20, -1);
    r.pValues[1] = open.data();
    ASSERT_TRUE(f.net.GetResults(r));
    // Only 19 of the 20 values are compared: i = 18 presents W - 1, and the last one would present
    // W.
    for (int i = 0; i < 19; ++i) {
        ASSERT_TRUE(f.net.PresentEntry(f.prices.data, 0, W - 20 + i + 1, false, false));
        const float* o = f.net.GetOutputVector();
        // With two outputs, series 0 (close) is output 2 - 1 - 0 = 1 and series 1 (open) is output
        // 0.
        EXPECT_EQ(close[i], RoundResult(f.prices.scalers[0].UnscaleValue(o[1]))) << i;
        EXPECT_EQ(open[i], RoundResult(f.prices.scalers[2].UnscaleValue(o[0]))) << i;
    }
}

TEST(SynaptorResults, FutureDatesFollowTheTradingDays)
{
    TLinkedCloseNet<double> f;
    const int W = f.W();
    std::vector<double> values;
    std::vector<LONGLONG> dates;
    TPredSysNNResults r = Request(values, &dates, 5, 30);
    ASSERT_TRUE(f.net.GetResults(r));
    const CTime last(f.dataSet.dates[W - 1]);
    ASSERT_EQ(last.GetYear() * 10000 + last.GetMonth() * 100 + last.GetDay(), 20200417); // a Friday
    const CTime first(dates[5]);
    EXPECT_EQ(first.GetYear() * 10000 + first.GetMonth() * 100 + first.GetDay(), 20200420);
    // The 30 steps are just enough to cross Memorial Day, 25 May 2020: counting weekdays from 20
    // April, 22 May is step 25 and 26 May is step 26.
    bool memorialDay = false, dayBefore = false, dayAfter = false;
    for (int j = 0; j < 30; ++j) {
        const CTime d(dates[5 + j]);
        // For j = 0 this compares the first future date with the last history date at index 4, so
        // the join is checked too.
        EXPECT_GT(dates[5 + j], dates[4 + j]) << j;
        // CTime counts days of the week from Sunday = 1 to Saturday = 7.
        EXPECT_NE(d.GetDayOfWeek(), 1) << j;
        EXPECT_NE(d.GetDayOfWeek(), 7) << j;
        const int ymd = d.GetYear() * 10000 + d.GetMonth() * 100 + d.GetDay();
        memorialDay |= ymd == 20200525;
        dayBefore |= ymd == 20200522;
        dayAfter |= ymd == 20200526;
    }
    EXPECT_FALSE(memorialDay);
    EXPECT_TRUE(dayBefore && dayAfter);
    // Every future step rebuilt one position behind the data, from W on.
    ASSERT_EQ(f.dataSet.rebuiltAt.size(), 32u); // the last history prediction and 30 + spread steps
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(f.dataSet.rebuiltAt[i], W + i);
}

TEST(SynaptorResults, WalkForwardPredictsTheLastPositionsFromItsOwnOutputsAndRestoresTheData)
{
    TLinkedCloseNet<float> f;
    const int W = f.W();
    const TTrainingData<float>& data = f.prices.data;
    // A copy taken before any run, because the rebuild steps overwrite the close input in place.
    const std::vector<float> before(f.CloseInput() + data.EvalLWB, f.CloseInput() + data.EvalUPB);
    // An evaluating run starts its rebuilds at W minus the walk-forward span, so a history of 10
    // starts at W - 5 and one of 45 at W - 14. Without evaluation the rebuilds start at W and no
    // save is needed.
    const struct {
        int evaluating, history, firstRebuilt, saves;
    } cases[] = {{1, 3, W - 3, 1}, {1, 10, W - 5, 1}, {1, 45, W - 14, 1}, {0, 45, W, 0}};
    for (const auto& c : cases) {
        // One data set serves all cases, so its records are cleared to make each case count only
        // its own calls.
        f.dataSet.rebuiltAt.clear();
        f.dataSet.saves = f.dataSet.restores = 0;
        f.net.Evaluating = c.evaluating;
        std::vector<float> values;
        TPredSysNNResults r = Request(values, nullptr, c.history, 0);
        ASSERT_TRUE(f.net.GetResults(r)) << c.history;
        ASSERT_FALSE(f.dataSet.rebuiltAt.empty());
        EXPECT_EQ(f.dataSet.rebuiltAt.front(), c.firstRebuilt) << c.history;
        EXPECT_EQ(f.dataSet.saves, c.saves) << c.history;
        EXPECT_EQ(f.dataSet.restores, c.saves) << c.history;
        EXPECT_TRUE(std::equal(before.begin(), before.end(), f.CloseInput() + data.EvalLWB)) << c.history;
    }
}

TEST(SynaptorEvaluation, EvaluateNetComparesTheEvaluationWindowWithTheActualPrices)
{
    TLinkedCloseNet<double> f;
    const int n = f.prices.data.EvalEntries;
    ASSERT_GT(n, 100);
    std::vector<double> actual(f.prices.file.close.end() - n, f.prices.file.close.end());
    // Holds the n predictions of the evaluation window followed by 30 future ones.
    std::vector<double> predicted(n + 30, -1);
    EXPECT_FALSE(f.net.EvaluateNet(nullptr, predicted.data(), 0, 0));
    ASSERT_TRUE(f.net.EvaluateNet(actual.data(), predicted.data(), 0, 0));
    std::vector<double> values;
    TPredSysNNResults r = Request(values, nullptr, n, 30);
    ASSERT_TRUE(f.net.GetResults(r));
    // With both last arguments 0 the evaluation must give the same values as a plain request for n
    // history and 30 future steps.
    EXPECT_TRUE(std::equal(values.begin(), values.end(), predicted.begin()));
    EXPECT_DOUBLE_EQ(f.net.ValueDeviationAvg, ValueDeviationAvg(actual.data(), predicted.data(), n));
    EXPECT_GT(f.net.ValueDeviationAvg, 0.0);
    double correlation = 0, mean = 0, sd = 0;
    CalcCorrelationCoef(actual.data(), predicted.data(), n, &correlation);
    EXPECT_DOUBLE_EQ(f.net.EvalCorrelationCoef, correlation);
    CalcMean(predicted.data() + n, 30, &mean);
    // The deviation is taken over the 30 future values alone, around their own mean.
    CalcStdDev(predicted.data() + n, 30, &sd, mean);
    EXPECT_DOUBLE_EQ(f.net.StdDev, sd);

    ASSERT_TRUE(f.net.EvaluateNet(actual.data(), predicted.data(), 1, 1));
    EXPECT_EQ(f.net.Evaluating, 0);
    // The count covers the whole test, so exactly 1 also shows that the earlier calls restored
    // nothing.
    EXPECT_EQ(f.dataSet.restores, 1);
    EXPECT_LE(f.net.EvalErrorMin, f.net.EvalError);
    EXPECT_GE(f.net.EvalErrorMax, f.net.EvalError);
}

// Twelve inputs over three selected indicators (close, its second input, RSI): group g holds the
// inputs i with (12 - i - 1) mod 3 = g. With only input column c weighted, blanking changes the
// error for c's group alone.
TEST(SynaptorInputAnalysis, BlanksOneGroupOfInputsAtATime)
{
    TLinkedCloseNet<float> f(12, 81);
    ASSERT_EQ(f.net.InputSet, 3);
    TLayer<float>& hidden = *f.net.GetLayerPtr(1);
    // These columns fall into groups 0, 2, 1 and 2, for example (12 - 4 - 1) % 3 = 1, so every
    // group is hit at least once.
    for (int column : {11, 9, 4, 0}) {
        for (int j = 0; j < hidden.GetNeurons(); ++j) {
            float* w = hidden.Neuron(j).Weights();
            std::fill(w, w + 12, 0.0f);
            w[column] = 0.5f;
        }
        // Prefilled with 7 so that a result of 0 proves the slot was written.
        std::vector<float> r(3, 7.0f);
        ASSERT_TRUE(f.net.AdvInputAnalysis(0, r.data(), 0x10));
        const int group = (12 - column - 1) % 3;
        for (int g = 0; g < 3; ++g) {
            if (g == group)
                EXPECT_NE(r[g], 0.0f) << column;
            else
                EXPECT_EQ(r[g], 0.0f) << column << " group " << g;
        }
        // The blanked group must be reset to -1 after the analysis.
        EXPECT_EQ(f.net.InputGroup, -1);
    }
    std::vector<float> none(3, 7.0f);
    // A last argument of 0 still succeeds and replaces the 7s with zeros.
    ASSERT_TRUE(f.net.AdvInputAnalysis(0, none.data(), 0));
    EXPECT_EQ(none, std::vector<float>(3, 0.0f));
}

} // namespace
