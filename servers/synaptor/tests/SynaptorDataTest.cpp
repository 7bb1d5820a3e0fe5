/*
 * Tests the engine's data set directly, without the COM object around it. The first group sets
 * only the entry count and checks how CalcWindows splits it into training, test and evaluation
 * ranges. The rest run InitializeData on a synthetic security: it copies the price window,
 * computes and scales the inputs, and leaves the scaling records in the input set, which later
 * calls use to turn predictions back into prices and rebuild inputs. Saving, copying and the
 * in-use lock build on that state, so almost every test initialises first.
 */
#include "servers/synaptor/SynaptorData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <future>
#include <set>
#include <thread>
#include <vector>

#include "foundation/analysis/MovingAverages.h"
#include "foundation/analysis/Volatility.h"
#include "servers/synaptor/tests/SynaptorDataFixture.h"

namespace {

// Filled by position, both from WindowsOf and from the tables below, so the order of the members
// is part of the contract. In each group the entries are the upper bound minus the lower one, for
// example 862 - 90 = 772.
struct Windows {
    int trainLWB, trainUPB, trainEntries;
    int testLWB, testUPB, testEntries;
    int evalLWB, evalUPB, evalEntries;
};

template <class T> Windows WindowsOf(const TSynaptorDataImp<T>& data)
{
    return {data.TrainLWB,    data.TrainUPB, data.TrainEntries, data.TestLWB,    data.TestUPB,
            data.TestEntries, data.EvalLWB,  data.EvalUPB,      data.EvalEntries};
}

// The entry count takes no part in the comparison; it only labels a failure with its case.
void ExpectWindows(const Windows& actual, const Windows& expected, int entries)
{
    EXPECT_EQ(actual.trainLWB, expected.trainLWB) << entries;
    EXPECT_EQ(actual.trainUPB, expected.trainUPB) << entries;
    EXPECT_EQ(actual.trainEntries, expected.trainEntries) << entries;
    EXPECT_EQ(actual.testLWB, expected.testLWB) << entries;
    EXPECT_EQ(actual.testUPB, expected.testUPB) << entries;
    EXPECT_EQ(actual.testEntries, expected.testEntries) << entries;
    EXPECT_EQ(actual.evalLWB, expected.evalLWB) << entries;
    EXPECT_EQ(actual.evalUPB, expected.evalUPB) << entries;
    EXPECT_EQ(actual.evalEntries, expected.evalEntries) << entries;
}

TEST(SynaptorData, WindowsDivideTheEntries)
{
    struct Case {
        int entries;
        Windows expected;
    };
    // Each window starts one past the previous upper bound, and the last upper bound is the entry
    // count itself, one past the final position. In these rows the test window is a tenth of what
    // follows the training start, (1000 - 90) / 10 = 91, and the evaluation window half of that,
    // rounded down to 45.
    const Case cases[] = {
        {1000, {90, 862, 772, 863, 954, 91, 955, 1000, 45}},
        {750, {90, 649, 559, 650, 716, 66, 717, 750, 33}},
        {0, {90, 649, 559, 650, 716, 66, 717, 750, 33}}, // no entries: the windows of 750
    };
    for (const Case& c : cases) {
        TSynaptorDataImp<float> data;
        data.m_nDataEntries = c.entries;
        data.CalcWindows(kInitialWindowDivisor);
        ExpectWindows(WindowsOf(data), c.expected, c.entries);
        // The buffer for saved data is as long as the test window, not the evaluation window.
        EXPECT_EQ(data.GetSaveBufferLength(), c.expected.testEntries) << c.entries;
    }
}

// Training reaches TestLWB - 1, the test loop stops before TestUPB and evaluation starts after
// it: with 750 entries position 716 belongs to no window.
TEST(SynaptorData, WindowsLeaveOnePositionBetweenTestAndEvaluation)
{
    TSynaptorDataImp<double> data;
    data.m_nDataEntries = 750;
    data.CalcWindows(kInitialWindowDivisor);
    std::vector<int> owners(750, 0);
    // The training loop includes its upper bound and the other two exclude theirs, giving 90 to
    // 649, 650 to 715 and 717 to 749.
    for (int e = data.TrainLWB; e <= data.TrainUPB; ++e)
        ++owners[e];
    for (int e = data.TestLWB; e < data.TestUPB; ++e)
        ++owners[e];
    for (int e = data.EvalLWB; e < data.EvalUPB; ++e)
        ++owners[e];
    // Starts at the training start because the 90 positions before it belong to no window either.
    // A count of 2 would reveal an overlap, a 0 elsewhere a second gap.
    for (int e = data.TrainLWB; e < 750; ++e)
        EXPECT_EQ(owners[e], e == 716 ? 0 : 1) << e;
}

TEST(SynaptorData, OtherDivisorsMoveTheTrainingStart)
{
    struct Case {
        int divisor;
        int trainLWB;
    };
    // Divisor 0 gives the same start as 1 instead of dividing by zero. Among the others a larger
    // divisor starts training earlier: 165, 65, 53.
    const Case cases[] = {{0, 165}, {1, 165}, {4, 53}, {3, 65}};
    for (const Case& c : cases) {
        TSynaptorDataImp<float> data;
        data.m_nDataEntries = 1000;
        data.CalcWindows(c.divisor);
        EXPECT_EQ(data.TrainLWB, c.trainLWB) << c.divisor;
        EXPECT_EQ(data.TrainEntries, data.TrainUPB - data.TrainLWB) << c.divisor;
    }
}

// Two separate data sets must draw the same sequence, so a draw may depend neither on shared state
// nor on the clock. Because the sequence repeats, the coverage check at the end gives the same
// result on each run.
TEST(SynaptorData, TrainingDrawsCoverTheWholeWindowAndRepeatUnderTheSeed)
{
    TSynaptorDataImp<float> first;
    TSynaptorDataImp<float> second;
    for (auto* data : {&first, &second}) {
        data->m_nDataEntries = 750;
        data->CalcWindows(kInitialWindowDivisor);
    }
    std::set<int> seen;
    for (int i = 0; i < 20000; ++i) {
        const int e = first.RandomTrainEntry();
        ASSERT_EQ(e, second.RandomTrainEntry()) << "draw " << i;
        ASSERT_GE(e, 90);
        ASSERT_LE(e, 649);
        seen.insert(e);
    }
    // The upper bound is drawn as well, which makes 649 - 90 + 1 = 560 positions, one more than
    // TrainEntries. With 20000 draws each position comes up about 36 times on average.
    EXPECT_EQ(seen.size(), 560u) << "every position from 90 to 649";
}

} // namespace

namespace {

using namespace synaptordatatest;

// An empty carrier for the element type: the engine's arrays are of type T while the scaling
// records stay float in both runs.
template <class T> class SynaptorDataTyped : public ::testing::Test {};
using ElementTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(SynaptorDataTyped, ElementTypes);

TYPED_TEST(SynaptorDataTyped, InitialisationCopiesTheWindowAndScalesEveryInput)
{
    using T = TypeParam;
    FakeSecurity security(1200, 750, true);
    TSynaptorDataImp<T> data;
    ReadySet<T> ready(security, data);
    ASSERT_EQ(data.InitializeData(&ready.container.c), S_OK);
    EXPECT_EQ(data.m_nCapacity, 750 + kPredictionRoom);
    EXPECT_EQ(data.TrainLWB, 90);
    EXPECT_EQ(data.EvalLWB, 717);
    EXPECT_EQ(data.LastDate(), 1000 + 1199);
    // Window position i is index 450 + i of the security's full series. The step of 149 samples
    // from 0 up to 745, close to both ends.
    for (int i = 0; i < 750; i += 149)
        EXPECT_EQ(data.GetWindowPrices(kPriceClose)[i], static_cast<T>(security.close[450 + i])) << i;
    // Position 750 is the first one after the entries, where predictions are written later.
    EXPECT_EQ(data.GetWindowPrices(kPriceClose)[750], T(0)) << "the prediction room is zero-filled";
    for (int r = 0; r < kComputedInputCount; ++r) {
        const T* values = data.m_pInputs[r];
        ASSERT_NE(values, nullptr) << "code " << kComputedCodes[r];
        for (int i = 0; i < 750; ++i) {
            ASSERT_TRUE(std::isfinite(static_cast<double>(values[i]))) << kComputedCodes[r] << " at " << i;
            // The small allowance covers float rounding at the limit itself.
            ASSERT_LE(std::fabs(static_cast<double>(values[i])), kInputScaleLimit + 1e-5)
                << kComputedCodes[r] << " at " << i;
        }
    }
    // The security's own scaled close is input and target 113; absent columns stay absent.
    EXPECT_EQ(data.m_pInputs[TrainingInputIndex(113)][3], static_cast<T>(security.scaledClose[3]));
    EXPECT_EQ(data.m_pTargets[TrainingTargetIndex(113)][3], static_cast<T>(security.scaledClose[3]));
    EXPECT_EQ(data.m_pInputs[TrainingInputIndex(110)], nullptr);
    // Every record maps its scaled values back to the raw indicator: the base average's last
    // value is the unscaled smoothed close.
    const TSeriesStats<float>& base = ready.set.m_TupleStats.m_Stats[16];
    EXPECT_EQ(base.m_Method, 5);
    // Compared as a ratio, so the tolerance is relative to the price level and not an absolute
    // price difference.
    EXPECT_NEAR(base.UnscaleValue(static_cast<float>(data.m_pInputs[16][749])) / data.GetSmoothedClose()[749],
                1.0, 1e-4);
}

TYPED_TEST(SynaptorDataTyped, ScalingRecordsOfPriceVolumeTrendAndMassIndex)
{
    using T = TypeParam;
    FakeSecurity security(1200, 750, true);
    TSynaptorDataImp<T> data;
    ReadySet<T> ready(security, data);
    ASSERT_EQ(data.InitializeData(&ready.container.c), S_OK);

    // Price volume trend: logarithm, cube root about a centre, the measured range onto +-0.9.
    std::vector<float> pvt(750);
    // The reference values come from the full series of 1200, of which the last 750 results are
    // kept. That matches the window, so pvt[749] is the newest value and the one the input set
    // remembers unscaled.
    ASSERT_TRUE(
        CalcPriceVolumeTrend(security.close.data(), security.volume.data(), 1200, pvt.data(), 750, 0.0f));
    EXPECT_NEAR(ready.set.LastPVT / pvt[749], 1.0, 1e-5);
    const TSeriesStats<float>& pvtRecord = ready.set.m_TupleStats.m_Stats[12];
    EXPECT_EQ(pvtRecord.m_Method, 5);
    EXPECT_DOUBLE_EQ(pvtRecord.m_TargetA, -0.9);
    EXPECT_NEAR(pvtRecord.m_TargetWidth * pvtRecord.m_TargetRecip, 1.0, 1e-12);
    EXPECT_NE(pvtRecord.m_Centre, 0.0f);
    const T* scaledPvt = data.m_pInputs[12];
    const auto [lo, hi] = std::minmax_element(scaledPvt, scaledPvt + 750);
    EXPECT_NEAR(*lo, -0.9, 1e-5);
    EXPECT_NEAR(*hi, 0.9, 1e-5);
    // Only positive values are compared because the scaling begins with a logarithm.
    for (int i = 0; i < 750; i += 101)
        if (pvt[i] > 0) {
            EXPECT_NEAR(pvtRecord.ScaleValue(pvt[i]), scaledPvt[i], 1e-4) << i;
        }

    // Mass index between 22 and 28 is scaled from the preset range [20, 30].
    std::vector<float> mass(750);
    ASSERT_TRUE(CalcMassIndex(security.low.data(), security.high.data(), 1200, mass.data(), 750, 25, 9));
    const auto [mlo, mhi] = std::minmax_element(mass.begin(), mass.end());
    // These two are preconditions, hence ASSERT: the preset range applies only when the measured
    // values stay between 22 and 28. If the synthetic prices change and leave that band, the
    // checks below no longer test this branch.
    ASSERT_GT(*mlo, 22.0f);
    ASSERT_LT(*mhi, 28.0f);
    const TSeriesStats<float>& massRecord = ready.set.m_TupleStats.m_Stats[7];
    // The ends of the scaled range map back to 20 and 30 and not to the measured extremes, which
    // shows that the preset was used.
    EXPECT_NEAR(massRecord.UnscaleValue(-0.9f), 20.0, 1e-3);
    EXPECT_NEAR(massRecord.UnscaleValue(0.9f), 30.0, 1e-3);
}

TEST(SynaptorData, AnAbsentVolumeLeavesItsInputsAbsentAndTheirSlotsZero)
{
    FakeSecurity security(1200, 750, false);
    TSynaptorDataImp<float> data;
    ReadySet<float> ready(security, data);
    ASSERT_EQ(data.InitializeData(&ready.container.c), S_OK);
    const int codes[] = {1, 55, 76, 81, 81};
    // Starts at -1 so that a zero in a slot is known to have been written. Inputs without an array
    // do not make the gather fail; they yield 0 and the call still answers true.
    float out[5] = {-1, -1, -1, -1, -1};
    ASSERT_TRUE(data.GatherInputs(400, 5, codes, out));
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 0.0f);
    EXPECT_EQ(out[2], 0.0f);
    // Two equal codes in a row are lags of one input with the older first, so at position 400 they
    // read 399 and 400.
    EXPECT_EQ(out[3], data.m_pInputs[13][399]) << "repeated RSI lags";
    EXPECT_EQ(out[4], data.m_pInputs[13][400]);
    EXPECT_EQ(ready.set.LastAccumDist, 0.0f);
}

TEST(SynaptorData, InitialisationFailures)
{
    // One data set goes through all the failures in turn, so each also shows that the previous one
    // left it usable.
    TSynaptorDataImp<float> data;
    EXPECT_EQ(data.InitializeData(nullptr), kDataSetFailed);
    CCOMContainer empty;
    EXPECT_EQ(data.InitializeData(&empty), E_POINTER);
    EXPECT_EQ(data.Lock(kDataLockTake), S_OK) << "the initialising flag was cleared on the way out";
    // Without this release the next initialisation would only be deferred and answer S_OK, and the
    // failure expected below would not appear.
    data.Lock(kDataLockRelease);
    FakeSecurity none(0, 0, true);
    Container container(none);
    EXPECT_EQ(data.InitializeData(&container.c), kDataSetFailed);
    // Even an initialisation that fails for lack of entries sets the windows, and it falls back to
    // those of 750 entries.
    EXPECT_EQ(data.TrainUPB, 649) << "the windows of 750";
}

// A failed re-initialisation keeps no array of the earlier one under the new, larger counts.
TEST(SynaptorData, AFailedReinitialisationLeavesNoArrayBehind)
{
    // The second security claims a window of 700 out of only 600 original prices, so its window
    // cannot be filled. It also has more entries than the first, which is what would make leftover
    // arrays too short for the new counts.
    FakeSecurity good(1200, 500, true), inconsistent(600, 700, true);
    TSynaptorDataImp<float> data;
    ReadySet<float> ready(good, data);
    ASSERT_EQ(data.InitializeData(&ready.container.c), S_OK);
    Container second(inconsistent);
    EXPECT_EQ(data.InitializeData(&second.c), kDataSetFailed);
    EXPECT_EQ(data.m_nCapacity, 700 + kPredictionRoom);
    for (const float* values : data.m_pInputs)
        EXPECT_EQ(values, nullptr);
    EXPECT_EQ(data.GetWindowPrices(kPriceClose), nullptr);
    const int codes[] = {81, 113};
    float out[2] = {-1, -1};
    // Position 800 is below the new capacity, so the gather succeeds; the zeros show that it found
    // no array to read.
    EXPECT_TRUE(data.GatherInputs(800, 2, codes, out));
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 0.0f);
}

// A linear record that maps [lo, hi] onto [-0.9, 0.9] and back.
TSeriesStats<float> LinearRecord(float lo, float hi)
{
    // Scaling a series of just the two ends fits the record to exactly that range, and only the
    // record is kept. With 0 and 200, a price of 100 becomes 0 and 150 becomes 0.75 * 1.8 - 0.9 =
    // 0.45.
    TSeriesStats<float> record;
    float ends[2] = {lo, hi};
    record.ScaleData(ends, 2, 0, -0.9, 0.9);
    return record;
}

// A data set whose input set selects every input but the average oscillator and whose output set
// selects the five prices, each price read through a linear record in both sets.
struct RebuildSet {
    RebuildSet()
    {
        for (int code : kTrainingInputCodes)
            ready.set.Select(code, TRUE);
        // Left out because selecting the oscillator keeps the two moving averages from being
        // rebuilt, which the edge case test shows separately.
        ready.set.Select(46, FALSE);
        for (int code = IND_OPEN; code <= IND_VOLUME; ++code)
            ready.outputSet.Select(code, TRUE);
        // Records 17 to 21 are open, high, low, close and volume. Known ranges of 0 to 200, and 0
        // to 200000 for the volume, let the tests encode a chosen price as a network output and
        // predict what comes back.
        for (int record = 17; record <= 21; ++record)
            for (TNNSet<float>* set : {&ready.set, &ready.outputSet})
                set->m_TupleStats.m_Stats[record] = LinearRecord(0, record == 21 ? 200000 : 200);
        // A constructor cannot use ASSERT, so a failure is only recorded here and the test goes
        // on.
        EXPECT_EQ(data.InitializeData(&ready.container.c), S_OK);
    }
    // The scaled network outputs of one bar, in the order low, high, open, volume, close.
    std::vector<float> Outputs(float close, float volume) const
    {
        // Builds a bar whose open equals its close and whose high and low lie 1 away. The order
        // differs from that of the records, since RebuildInput takes the outputs in ascending code
        // order. A close of 150 is sent as 0.45 and a volume of 90000 as -0.09.
        const auto& stats = ready.outputSet.m_TupleStats.m_Stats;
        return {stats[19].ScaleValue(close - 1), stats[18].ScaleValue(close + 1), stats[17].ScaleValue(close),
                stats[21].ScaleValue(volume), stats[20].ScaleValue(close)};
    }
    // Every input and window price array over the evaluation window.
    std::vector<float> EvaluationWindow() const
    {
        // Flattens everything into one vector so that two states can be compared with a single
        // equality. Absent arrays are skipped; with 750 entries each present one contributes
        // positions 717 to 749.
        std::vector<float> all;
        for (const float* a : data.m_pInputs)
            if (a) all.insert(all.end(), a + data.EvalLWB, a + data.EvalUPB);
        for (int c = 0; c < kPriceColumnCount; ++c)
            if (const float* a = data.GetWindowPrices(c))
                all.insert(all.end(), a + data.EvalLWB, a + data.EvalUPB);
        return all;
    }

    // Declaration order is initialisation order: the ready set takes references to the security
    // and the data set and writes into the latter, so both must come before it.
    FakeSecurity security{1200, 750, true};
    TSynaptorDataImp<float> data;
    ReadySet<float> ready{security, data};
};

float Rebuilt(const TSeriesStats<float>& record, float value)
{
    // Rebuilt inputs may leave the range seen at initialisation, but no further than 2.5 either
    // way. The tests compare with exact equality, so this has to follow the engine's float
    // arithmetic step by step.
    return std::clamp(record.ScaleValue(value), -2.5f, 2.5f);
}

TEST(SynaptorData, RebuildingWritesThePredictionAndRecomputesTheInputsThere)
{
    RebuildSet s;
    TSynaptorDataImp<float>& data = s.data;
    const auto& records = s.ready.set.m_TupleStats.m_Stats;
    // These pointers are taken once and read again after each rebuild, which works because
    // RebuildInput writes into the existing arrays.
    const float* close = data.GetWindowPrices(kPriceClose);
    const float* low = data.GetWindowPrices(kPriceLow);
    const float* high = data.GetWindowPrices(kPriceHigh);
    const float* volume = data.GetWindowPrices(kPriceVolume);
    const int p0 = data.EvalLWB;
    // Two steps rebuild p0 and p0 + 1, so this value just after them must still be the same at the
    // end.
    const float next = data.m_pInputs[TrainingInputIndex(81)][p0 + 2];
    s.ready.set.Position = p0;
    // Accumulation/distribution is a running sum and each rebuild adds only one bar, so it has to
    // be seeded with the value just before the first rebuilt position.
    data.LastAccumDistValue = data.GetAccumDistValue(&s.ready.set, p0 - 1);
    for (int step = 0; step < 2; ++step) {
        const int p = p0 + step;
        // The first prediction is 3% above the last real close; the second is 5% above the first
        // prediction, since that is then the previous close.
        const float predicted = close[p - 1] * (1.03f + 0.02f * step);
        // Has to be read before the rebuild, which replaces it with the new running value.
        const float seed = data.LastAccumDistValue;
        data.RebuildInput(&s.ready.set, &s.ready.outputSet, s.Outputs(predicted, 120000).data());
        // The input set moves on to the next position while the output set is left at the one just
        // written. The caller sets the position once and then only repeats the call.
        EXPECT_EQ(s.ready.set.Position, p + 1);
        EXPECT_EQ(s.ready.outputSet.Position, p);
        EXPECT_NEAR(close[p], predicted, 1e-3);
        EXPECT_NEAR(high[p], predicted + 1, 1e-3);
        EXPECT_NEAR(volume[p], 120000, 0.1);

        float v = 0;
        // A length of p + 1 ends the series at the predicted bar, so the reference value already
        // contains the prediction.
        ASSERT_TRUE(CalcRSI(close, p + 1, &v, 1, 14));
        EXPECT_EQ(data.m_pInputs[TrainingInputIndex(81)][p], Rebuilt(records[13], v)) << p;
        ASSERT_TRUE(CalcMovingAvg(close, p + 1, &v, 1, 5, kMovingAvgWeighted));
        EXPECT_EQ(data.m_pInputs[TrainingInputIndex(115)][p], Rebuilt(records[16], v)) << p;
        ASSERT_TRUE(CalcAccumDist(close, low, high, volume, p + 1, &v, 1, seed));
        EXPECT_EQ(data.LastAccumDistValue, v) << "the running value moves on";
        EXPECT_EQ(data.m_pInputs[TrainingInputIndex(1)][p], Rebuilt(records[0], v));
        // The scaled close goes through its price record without the clamp that the computed
        // inputs get.
        EXPECT_EQ(data.m_pInputs[TrainingInputIndex(113)][p], records[20].ScaleValue(close[p]));
        for (int r = 0; r < kComputedInputCount; ++r)
            EXPECT_LE(std::fabs(data.m_pInputs[r][p]), 2.5f) << kComputedCodes[r];
    }
    EXPECT_EQ(data.m_pInputs[TrainingInputIndex(81)][p0 + 2], next) << "nothing beyond the rebuilt positions";
}

TEST(SynaptorData, SavedEvaluationWindowSurvivesTwoRebuilds)
{
    RebuildSet s;
    const std::vector<float> before = s.EvaluationWindow();
    s.data.SaveData(1);
    // Set only once, since each rebuild advances it; the loop therefore overwrites positions 717
    // and 718.
    s.ready.set.Position = s.data.EvalLWB;
    for (float close : {150.0f, 40.0f})
        s.data.RebuildInput(&s.ready.set, &s.ready.outputSet, s.Outputs(close, 90000).data());
    // Guards the check that follows: if the rebuilds had changed nothing, the restored window
    // would match trivially.
    ASSERT_NE(s.EvaluationWindow(), before) << "the rebuilds changed the window";
    s.data.RestoreData(1);
    EXPECT_EQ(s.EvaluationWindow(), before);
}

TEST(SynaptorData, RebuildingEdgeCases)
{
    struct Case {
        const char* name;
        bool oscillator;     // the average oscillator selected
        float volumeOutput;  // scaled network output of the volume
        bool averageRebuilt; // the first moving average is recomputed
        bool volumeIsZero;   // the unscaled volume came out negative
    };
    // On the record from 0 to 200000, an output of 0 means a volume of 100000, while -0.95
    // unscales to about -5556 and is stored as 0.
    const Case cases[] = {
        {"averages on their own", false, 0.0f, true, false},
        {"the oscillator keeps its averages", true, 0.0f, false, false},
        {"a negative price becomes 0", false, -0.95f, true, true},
    };
    for (const Case& c : cases) {
        // A fresh data set for each case, because a rebuild alters both the arrays and the
        // position.
        RebuildSet s;
        s.ready.set.Select(46, c.oscillator ? TRUE : FALSE);
        const int p = s.data.EvalLWB;
        const float firstBefore = s.data.m_pInputs[TrainingInputIndex(44)][p];
        const float oscillatorBefore = s.data.m_pInputs[TrainingInputIndex(46)][p];
        // A close of 400 is twice the top of the price record and scales to 2.7. It is far enough
        // from the surrounding prices that any average computed from it must visibly change.
        std::vector<float> outputs = s.Outputs(400, 0);
        // Element 3 is the volume in the output order low, high, open, volume, close.
        outputs[3] = c.volumeOutput;
        s.ready.set.Position = p;
        s.data.RebuildInput(&s.ready.set, &s.ready.outputSet, outputs.data());
        // The averages and the oscillator exclude each other here: with the oscillator selected,
        // input 44 keeps its old value and input 46 changes.
        EXPECT_EQ(s.data.m_pInputs[TrainingInputIndex(44)][p] != firstBefore, c.averageRebuilt) << c.name;
        EXPECT_EQ(s.data.m_pInputs[TrainingInputIndex(46)][p] != oscillatorBefore, c.oscillator) << c.name;
        EXPECT_EQ(s.data.GetWindowPrices(kPriceVolume)[p] == 0.0f, c.volumeIsZero) << c.name;
    }
    // Outside the capacity nothing is written, but the step still counts.
    RebuildSet s;
    s.ready.set.Position = s.data.m_nCapacity;
    s.data.RebuildInput(&s.ready.set, &s.ready.outputSet, s.Outputs(100, 1000).data());
    EXPECT_EQ(s.ready.set.Position, s.data.m_nCapacity + 1);
    // Nothing is compared after this call; it passes by returning, since there is neither an input
    // set nor an output array to read.
    s.data.RebuildInput(nullptr, &s.ready.outputSet, nullptr);
}

TEST(SynaptorData, UnscaledRunningValuesAtAPosition)
{
    RebuildSet s;
    TSynaptorDataImp<float>& data = s.data;
    std::vector<float> ad(750), pvt(750);
    const FakeSecurity& sec = s.security;
    ASSERT_TRUE(CalcAccumDist(sec.close.data(), sec.low.data(), sec.high.data(), sec.volume.data(), 1200,
                              ad.data(), 750, 0.0f));
    ASSERT_TRUE(CalcPriceVolumeTrend(sec.close.data(), sec.volume.data(), 1200, pvt.data(), 750, 0.0f));
    // Set after the initialisation to values the indicators are not expected to give, so that a
    // returned -7 or -8 identifies the fallback.
    data.LastAccumDistValue = -7;
    data.LastPVTValue = -8;
    for (int position : {1, 300, 749}) {
        EXPECT_NEAR(data.GetAccumDistValue(&s.ready.set, position), ad[position], 1e-3) << position;
        // The stored input went through a logarithm, so only positive values can be recovered from
        // it.
        if (pvt[position] > 0) {
            EXPECT_NEAR(data.GetPVTValue(&s.ready.set, position) / pvt[position], 1.0, 1e-4) << position;
        }
    }
    // Positions outside the 750 entries return the last running value, including 750, which lies
    // in the prediction room and does have a slot. A null indicator set has the same effect, as
    // there is no record to unscale with.
    for (int position : {-1, 750, 800}) {
        EXPECT_EQ(data.GetAccumDistValue(&s.ready.set, position), -7.0f) << position;
        EXPECT_EQ(data.GetPVTValue(&s.ready.set, position), -8.0f) << position;
    }
    EXPECT_EQ(data.GetAccumDistValue(nullptr, 300), -7.0f);
}

TEST(SynaptorData, ABasePeriodBelowTwoMakesTheBaseInputTheScaledClose)
{
    FakeSecurity security(1200, 750, true);
    TSynaptorDataImp<double> data;
    ReadySet<double> ready(security, data);
    // Replaces the period of 5 that ReadySet has just set, and must come before InitializeData,
    // which reads it. With a period of 1 the smoothed close is the raw close, although it still
    // passes through scaling record 16.
    ready.set.SmoothingPeriod = 1;
    ASSERT_EQ(data.InitializeData(&ready.container.c), S_OK);
    const TSeriesStats<float>& base = ready.set.m_TupleStats.m_Stats[16];
    for (int i = 0; i < 750; i += 83) {
        EXPECT_EQ(data.GetSmoothedClose()[i], static_cast<double>(security.close[450 + i])) << i;
        EXPECT_NEAR(data.m_pInputs[16][i], base.ScaleValue(security.close[450 + i]), 1e-5) << i;
    }
}

TEST(SynaptorData, CopyTakesTheIndicatorsAndSettingsButKeepsItsOwnWindows)
{
    // Length and price level both differ, so a value taken from the wrong data set does not pass
    // unnoticed.
    FakeSecurity longer(1200, 750, true), shorter(900, 500, true, 300);
    TSynaptorDataImp<float> source, copy;
    ReadySet<float> sourceSet(longer, source), copySet(shorter, copy);
    ASSERT_EQ(source.InitializeData(&sourceSet.container.c), S_OK);
    ASSERT_EQ(copy.InitializeData(&copySet.container.c), S_OK);
    // Assigned after the initialisation so that it cannot overwrite them. The first three are
    // expected to reach the copy, the symbol is not.
    source.ScalingMethod = 3;
    source.LastPVTValue = 12;
    source.PredictionOffset = 4;
    source.Symbol = "SRC";
    const int copyTrainUPB = copy.TrainUPB;
    copy.SetTo(source);
    EXPECT_EQ(copy.m_nDataEntries, 750);
    EXPECT_EQ(copy.m_nCapacity, 750 + kPredictionRoom);
    EXPECT_EQ(copy.ScalingMethod, 3);
    EXPECT_EQ(copy.LastPVTValue, 12.0f);
    EXPECT_EQ(copy.PredictionOffset, 4);
    EXPECT_EQ(copy.TrainUPB, copyTrainUPB) << "windows stay";
    EXPECT_NE(copy.Symbol, source.Symbol);
    // The original series also stays the copy's own, so afterwards 750 entries stand beside 900
    // original prices and windows computed for 500.
    EXPECT_EQ(copy.GetOriginalEntries(), 900);
    // The record is compared through the indicator sets: copying writes into the set attached to
    // the target, not only into the data set itself.
    EXPECT_EQ(copySet.set.m_TupleStats.m_Stats[12].m_Centre, sourceSet.set.m_TupleStats.m_Stats[12].m_Centre);
    for (int r = 0; r < kComputedInputCount; ++r)
        for (int i = 0; i < 750; i += 97)
            ASSERT_EQ(copy.m_pInputs[r][i], source.m_pInputs[r][i]) << kComputedCodes[r] << " at " << i;
    EXPECT_EQ(copy.GetSmoothedClose()[749], source.GetSmoothedClose()[749]);
    // The copy's own shorter arrays reach the copied capacity: every position below it reads.
    const int codes[] = {113, 113};
    float out[2] = {};
    EXPECT_TRUE(copy.GatherInputs(copy.m_nCapacity - 1, 2, codes, out));
    // Only computed inputs are taken over. The scaled close stays the copy's own, 0.1 + 2.4 / 500
    // = 0.1048 and not the 0.1032 of the longer security.
    EXPECT_EQ(copy.m_pInputs[TrainingInputIndex(113)][3], shorter.scaledClose[3]);
    float prices[5];
    EXPECT_TRUE(copy.GetOriginalData(copy.m_nCapacity - 1, &prices[0], &prices[1], &prices[2], &prices[3],
                                     &prices[4]));
    // Copying onto itself must not release arrays it is about to read; the contents are checked to
    // be unchanged.
    copy.SetTo(copy);
    EXPECT_EQ(copy.m_pInputs[0][10], source.m_pInputs[0][10]);
}

TEST(SynaptorData, InitialisationInUseIsDeferredToTheReleaseWithTheLastContainer)
{
    FakeSecurity first(1200, 750, true);
    FakeSecurity second(1000, 600, true, 200);
    FakeSecurity third(1100, 700, true, 300);
    TSynaptorDataImp<float> data;
    ReadySet<float> ready(first, data);
    ASSERT_EQ(data.InitializeData(&ready.container.c), S_OK);
    ASSERT_EQ(data.Lock(kDataLockTake), S_OK);
    Container c2(second), c3(third);
    // While the data set is in use, S_OK means only that the request was noted. The second request
    // replaces the first, so the security with 600 entries is never read.
    EXPECT_EQ(data.InitializeData(&c2.c), S_OK);
    EXPECT_EQ(data.InitializeData(&c3.c), S_OK);
    EXPECT_EQ(data.m_nDataEntries, 750) << "nothing changes while in use";
    EXPECT_EQ(second.entryReads + third.entryReads, 0);
    // The release runs the pending initialisation before it returns, which is why the 700 entries
    // are visible on the next line.
    EXPECT_EQ(data.Lock(kDataLockRelease), S_OK);
    EXPECT_EQ(data.m_nDataEntries, 700);
    EXPECT_EQ(second.entryReads, 0);
    EXPECT_EQ(third.entryReads, 1);
    EXPECT_FALSE(data.IsInUse());
    data.Lock(kDataLockRelease);
    EXPECT_EQ(third.entryReads, 1) << "a second release has nothing left to run";
    // Two references are the security's initial one and that of the container still alive in this
    // test.
    EXPECT_EQ(second.refs, 2u) << "the deferred container gave its reference back";
    EXPECT_EQ(third.refs, 2u);
}

TEST(SynaptorData, TakingWhileInitialisingWaitsUpToTheLimit)
{
    FakeSecurity security(1200, 750, true);
    TSynaptorDataImp<float> data;
    ReadySet<float> ready(security, data);
    std::promise<void> open;
    std::shared_future<void> gate = open.get_future().share();
    // Has to be in place before the thread starts, or the initialisation could pass get_Entries
    // without stopping.
    security.gate = &gate;
    std::future<void> entered = security.entered.get_future();
    std::thread init([&] { data.InitializeData(&ready.container.c); });
    // From here on the other thread is known to be inside InitializeData, so the lock calls below
    // meet a running initialisation and do not depend on timing.
    entered.wait();
    data.SetInitialisationWait(std::chrono::milliseconds(20));
    // The waiting form gives up after the 20 ms and the plain one does not wait at all. Neither
    // may leave the data set marked as in use. These checks are EXPECT because an early return
    // would destroy a thread that has not been joined, which ends the program.
    EXPECT_EQ(data.Lock(kDataLockTakeWaiting), kDataSetFailed);
    EXPECT_EQ(data.Lock(kDataLockTake), kDataSetFailed);
    EXPECT_FALSE(data.IsInUse());
    open.set_value();
    // Long enough that the limit plays no part: the take succeeds as soon as the initialisation
    // ends, or at once if it already has.
    data.SetInitialisationWait(std::chrono::milliseconds(60000));
    EXPECT_EQ(data.Lock(kDataLockTakeWaiting), S_OK) << "the end of the initialisation ends the wait";
    EXPECT_TRUE(data.IsInUse());
    // Joined before the entry count is read, so that everything the other thread wrote is visible
    // here.
    init.join();
    EXPECT_EQ(data.m_nDataEntries, 750);
}

} // namespace
