#include "servers/synaptor/SynaptorData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <future>
#include <set>
#include <thread>
#include <vector>

#include "foundation/MovingAverages.h"
#include "foundation/Volatility.h"
#include "foundation/tests/EngineStubs.h"

namespace {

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
    for (int e = data.TrainLWB; e <= data.TrainUPB; ++e)
        ++owners[e];
    for (int e = data.TestLWB; e < data.TestUPB; ++e)
        ++owners[e];
    for (int e = data.EvalLWB; e < data.EvalUPB; ++e)
        ++owners[e];
    for (int e = data.TrainLWB; e < 750; ++e)
        EXPECT_EQ(owners[e], e == 716 ? 0 : 1) << e;
}

TEST(SynaptorData, OtherDivisorsMoveTheTrainingStart)
{
    struct Case {
        int divisor;
        int trainLWB;
    };
    const Case cases[] = {{0, 165}, {1, 165}, {4, 53}, {3, 65}};
    for (const Case& c : cases) {
        TSynaptorDataImp<float> data;
        data.m_nDataEntries = 1000;
        data.CalcWindows(c.divisor);
        EXPECT_EQ(data.TrainLWB, c.trainLWB) << c.divisor;
        EXPECT_EQ(data.TrainEntries, data.TrainUPB - data.TrainLWB) << c.divisor;
    }
}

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
    EXPECT_EQ(seen.size(), 560u) << "every position from 90 to 649";
}

} // namespace

namespace {

// A security with synthetic prices: the full series, the window copies the security would have
// scaled, and an optional gate that holds get_Entries until the test opens it.
class FakeSecurity : public enginestubs::StubTickerbook<> {
public:
    FakeSecurity(int original, int entries, bool withVolume, float level = 100)
        : original(original), entries(entries)
    {
        for (int i = 0; i < original; ++i) {
            const float c = level + 10 * std::sin(i * 0.05f) + 0.03f * i + 2 * std::sin(i * 0.7f);
            close.push_back(c);
            open.push_back(c - 0.5f * std::sin(i * 1.3f));
            high.push_back(c + 1.0f + 0.5f * std::fabs(std::sin(i * 0.9f)));
            low.push_back(c - 1.0f - 0.5f * std::fabs(std::cos(i * 1.1f)));
            if (withVolume) volume.push_back(100000 + 20000 * std::sin(i * 0.3f));
            dates.push_back(1000 + i);
        }
        for (int i = 0; i < entries; ++i)
            scaledClose.push_back(0.1f + 0.8f * i / entries);
    }
    STDMETHODIMP QueryInterface(REFIID, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override { return --refs; }
    STDMETHODIMP get_Entries(int* p) override
    {
        ++entryReads;
        if (gate) {
            entered.set_value();
            gate->wait();
        }
        *p = entries;
        return S_OK;
    }
    STDMETHODIMP get_OriginalEntries(int* p) override
    {
        *p = original;
        return S_OK;
    }
    STDMETHODIMP get_OriginalClosePtr(void** p) override { return Give(close, p); }
    STDMETHODIMP get_OriginalOpenPtr(void** p) override { return Give(open, p); }
    STDMETHODIMP get_OriginalHighPtr(void** p) override { return Give(high, p); }
    STDMETHODIMP get_OriginalLowPtr(void** p) override { return Give(low, p); }
    STDMETHODIMP get_OriginalVolumePtr(void** p) override { return Give(volume, p); }
    STDMETHODIMP get_InputClose(void** p) override { return Give(scaledClose, p); }
    STDMETHODIMP get_OutputClose(void** p) override { return Give(scaledClose, p); }
    STDMETHODIMP get_InputOpen(void** p) override { return Give({}, p); }
    STDMETHODIMP get_InputHigh(void** p) override { return Give({}, p); }
    STDMETHODIMP get_InputLow(void** p) override { return Give({}, p); }
    STDMETHODIMP get_InputVolume(void** p) override { return Give({}, p); }
    STDMETHODIMP get_OutputOpen(void** p) override { return Give({}, p); }
    STDMETHODIMP get_OutputHigh(void** p) override { return Give({}, p); }
    STDMETHODIMP get_OutputLow(void** p) override { return Give({}, p); }
    STDMETHODIMP get_OutputVolume(void** p) override { return Give({}, p); }
    STDMETHODIMP get_OriginalDatesPtr(LONGLONG** p) override
    {
        *p = dates.data();
        return S_OK;
    }
    STDMETHODIMP get_OriginalTimePtr(LONGLONG** p) override
    {
        *p = nullptr;
        return S_OK;
    }

    int original;
    int entries;
    std::vector<float> close, open, high, low, volume, scaledClose;
    std::vector<LONGLONG> dates;
    ULONG refs = 1;
    int entryReads = 0;
    std::shared_future<void>* gate = nullptr;
    std::promise<void> entered;

private:
    static HRESULT Give(const std::vector<float>& v, void** p)
    {
        *p = v.empty() ? nullptr : const_cast<float*>(v.data());
        return S_OK;
    }
};

struct Container {
    explicit Container(FakeSecurity& security)
    {
        security.AddRef();
        c.m_pTickerbook = &security;
    }
    CCOMContainer c;
};

template <class T> struct ReadySet {
    ReadySet(FakeSecurity& security, TSynaptorDataImp<T>& data) : container(security)
    {
        set.MA1Type = kMovingAvgExponential;
        set.MA1Period = 10;
        set.MA2Type = kMovingAvgSimple;
        set.MA2Period = 30;
        set.SmoothingType = kMovingAvgWeighted;
        set.SmoothingPeriod = 5;
        set.BBPeriod = 20;
        set.SDPeriod = 20;
        data.m_pInputSet = &set;
    }
    TNNSet<float> set;
    Container container;
};

constexpr int kComputedCodes[kComputedInputCount] = {1,  11, 13, 19, 26, 27, 48, 49, 55,
                                                     46, 44, 45, 76, 81, 85, 89, 115};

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
    for (int i = 0; i < 750; i += 149)
        EXPECT_EQ(data.GetWindowPrices(kPriceClose)[i], static_cast<T>(security.close[450 + i])) << i;
    EXPECT_EQ(data.GetWindowPrices(kPriceClose)[750], T(0)) << "the prediction room is zero-filled";
    for (int r = 0; r < kComputedInputCount; ++r) {
        const T* values = data.m_pInputs[r];
        ASSERT_NE(values, nullptr) << "code " << kComputedCodes[r];
        for (int i = 0; i < 750; ++i) {
            ASSERT_TRUE(std::isfinite(static_cast<double>(values[i]))) << kComputedCodes[r] << " at " << i;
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
    for (int i = 0; i < 750; i += 101)
        if (pvt[i] > 0) {
            EXPECT_NEAR(pvtRecord.ScaleValue(pvt[i]), scaledPvt[i], 1e-4) << i;
        }

    // Mass index between 22 and 28 is scaled from the preset range [20, 30].
    std::vector<float> mass(750);
    ASSERT_TRUE(CalcMassIndex(security.low.data(), security.high.data(), 1200, mass.data(), 750, 25, 9));
    const auto [mlo, mhi] = std::minmax_element(mass.begin(), mass.end());
    ASSERT_GT(*mlo, 22.0f);
    ASSERT_LT(*mhi, 28.0f);
    const TSeriesStats<float>& massRecord = ready.set.m_TupleStats.m_Stats[7];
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
    float out[5] = {-1, -1, -1, -1, -1};
    ASSERT_TRUE(data.GatherInputs(400, 5, codes, out));
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 0.0f);
    EXPECT_EQ(out[2], 0.0f);
    EXPECT_EQ(out[3], data.m_pInputs[13][399]) << "repeated RSI lags";
    EXPECT_EQ(out[4], data.m_pInputs[13][400]);
    EXPECT_EQ(ready.set.LastAccumDist, 0.0f);
}

TEST(SynaptorData, InitialisationFailures)
{
    TSynaptorDataImp<float> data;
    EXPECT_EQ(data.InitializeData(nullptr), kDataSetFailed);
    CCOMContainer empty;
    EXPECT_EQ(data.InitializeData(&empty), E_POINTER);
    EXPECT_EQ(data.Lock(kDataLockTake), S_OK) << "the initialising flag was cleared on the way out";
    data.Lock(kDataLockRelease);
    FakeSecurity none(0, 0, true);
    Container container(none);
    EXPECT_EQ(data.InitializeData(&container.c), kDataSetFailed);
    EXPECT_EQ(data.TrainUPB, 649) << "the windows of 750";
}

TEST(SynaptorData, SavedEvaluationWindowSurvivesOverwrites)
{
    FakeSecurity security(1200, 750, true);
    TSynaptorDataImp<float> data;
    ReadySet<float> ready(security, data);
    ASSERT_EQ(data.InitializeData(&ready.container.c), S_OK);
    auto snapshot = [&] {
        std::vector<float> all;
        for (int i = 0; i < kTrainingInputCount; ++i)
            if (data.m_pInputs[i]) all.insert(all.end(), data.m_pInputs[i] + 700, data.m_pInputs[i] + 800);
        for (int c = 0; c < kPriceColumnCount; ++c)
            if (data.GetWindowPrices(c))
                all.insert(all.end(), data.GetWindowPrices(c) + 700, data.GetWindowPrices(c) + 800);
        return all;
    };
    const std::vector<float> before = snapshot();
    data.SaveData(1);
    // Two predicted steps written over the window, as a multi-step evaluation does.
    for (int step = 0; step < 2; ++step) {
        for (int i = 0; i < kTrainingInputCount; ++i)
            if (data.m_pInputs[i]) std::fill(data.m_pInputs[i] + 717, data.m_pInputs[i] + 750 + step, 7.0f);
        for (int c = 0; c < kPriceColumnCount; ++c)
            if (auto* p = const_cast<float*>(data.GetWindowPrices(c))) std::fill(p + 717, p + 750, 9.0f);
    }
    data.RestoreData(1);
    const std::vector<float> after = snapshot();
    ASSERT_EQ(after.size(), before.size());
    // Positions 750.. are prediction room, not part of the window: compare 700..749 of each array.
    for (size_t a = 0; a < before.size() / 100; ++a)
        for (size_t i = 0; i < 50; ++i)
            ASSERT_EQ(after[a * 100 + i], before[a * 100 + i]) << "array " << a << " position " << 700 + i;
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
    EXPECT_EQ(data.InitializeData(&c2.c), S_OK);
    EXPECT_EQ(data.InitializeData(&c3.c), S_OK);
    EXPECT_EQ(data.m_nDataEntries, 750) << "nothing changes while in use";
    EXPECT_EQ(second.entryReads + third.entryReads, 0);
    EXPECT_EQ(data.Lock(kDataLockRelease), S_OK);
    EXPECT_EQ(data.m_nDataEntries, 700);
    EXPECT_EQ(second.entryReads, 0);
    EXPECT_EQ(third.entryReads, 1);
    EXPECT_FALSE(data.IsInUse());
    data.Lock(kDataLockRelease);
    EXPECT_EQ(third.entryReads, 1) << "a second release has nothing left to run";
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
    security.gate = &gate;
    std::future<void> entered = security.entered.get_future();
    std::thread init([&] { data.InitializeData(&ready.container.c); });
    entered.wait();
    data.SetInitialisationWait(std::chrono::milliseconds(20));
    EXPECT_EQ(data.Lock(kDataLockTakeWaiting), kDataSetFailed);
    EXPECT_EQ(data.Lock(kDataLockTake), kDataSetFailed);
    EXPECT_FALSE(data.IsInUse());
    open.set_value();
    data.SetInitialisationWait(std::chrono::milliseconds(60000));
    EXPECT_EQ(data.Lock(kDataLockTakeWaiting), S_OK) << "the end of the initialisation ends the wait";
    EXPECT_TRUE(data.IsInUse());
    init.join();
    EXPECT_EQ(data.m_nDataEntries, 750);
}

} // namespace
