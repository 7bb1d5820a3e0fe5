#include "servers/cuewright/GNInputs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <numeric>
#include <vector>

#include "foundation/analysis/MovingAverages.h"
#include "platform/core/tests/TestData.h"
#include "servers/cuewright/GNIndicators.h"
#include "servers/cuewright/tests/GNTestSupport.h"

// ---- allocation counting -------------------------------------------------------------------------
// Every allocation of this program goes through here, on malloc; a thread that opts in has its
// allocations counted. Never inlined, so that tools which replace the allocator replace these.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
thread_local bool t_countAllocations = false;
thread_local long t_allocations = 0;

class CountAllocations {
public:
    CountAllocations()
    {
        t_allocations = 0;
        t_countAllocations = true;
    }
    ~CountAllocations() { t_countAllocations = false; }
    long Count() const { return t_allocations; }
};
} // namespace

[[gnu::noinline]] void* operator new(size_t size)
{
    if (t_countAllocations) ++t_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](size_t size)
{
    return ::operator new(size);
}
[[gnu::noinline]] void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    if (t_countAllocations) ++t_allocations;
    return std::malloc(size ? size : 1);
}
[[gnu::noinline]] void* operator new[](size_t size, const std::nothrow_t& tag) noexcept
{
    return ::operator new(size, tag);
}
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p) noexcept
{
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p) noexcept
{
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, size_t) noexcept
{
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, size_t) noexcept
{
    std::free(p);
}

using gntest::Fields;
using gntest::InputData;

namespace {

std::vector<int> BuiltRows(const CTradeSysDataGNInputs& d)
{
    return std::vector<int>(d.SeriesRow, d.SeriesRow + d.BuiltInputCount);
}

// The value a scaled series gives a raw value x under the record's linear map.
double Mapped(const TSeriesStats<float>& st, double x)
{
    return st.m_TargetA +
           (x - st.m_SourceMin) / (st.m_SourceMax - st.m_SourceMin) * (st.m_TargetB - st.m_TargetA);
}

} // namespace

// ---- which rows exist ------------------------------------------------------------------------------

TEST(GNInputs, TheFieldsPresentChooseTheRows)
{
    std::vector<int> all(32);
    std::iota(all.begin(), all.end(), 1);
    const struct {
        const char* name;
        Fields fields;
        std::vector<int> rows;
    } cases[] = {
        {"close only", {false, false, false, false}, {1, 2, 3, 14, 16, 17, 19, 22, 23, 25, 31}},
        {"all five fields", {}, all},
        {"no volume", {true, true, true, false}, {1,  2,  3,  4,  5,  6,  7,  8,  14, 15, 16,
                                                  17, 18, 19, 20, 22, 23, 24, 25, 31, 32}},
        {"close and volume",
         {false, false, false, true},
         {1, 2, 3, 9, 10, 11, 12, 14, 16, 17, 19, 22, 23, 25, 27, 28, 29, 30, 31}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InputData d(gntest::Synthetic(300), c.fields);
        EXPECT_EQ(d.m_Data.CountAvailableInputs(), static_cast<int>(c.rows.size()));
        EXPECT_EQ(d.Build(), static_cast<int>(c.rows.size()));
        EXPECT_EQ(BuiltRows(d.m_Data), c.rows);
        EXPECT_EQ(d.m_Data.InputCountChanged(), 0);
    }
}

TEST(GNInputs, AFieldThatAppearsOrGoesChangesTheInputCount)
{
    InputData d(gntest::Synthetic(300));
    EXPECT_EQ(d.m_Data.InputCountChanged(), 1) << "nothing built yet";
    d.Build();
    EXPECT_EQ(d.m_Data.InputCountChanged(), 0);
    d.Attach({true, true, true, true}, 300);
    d.Build();
    EXPECT_EQ(d.m_Data.InputCountChanged(), 0) << "a reload with the same fields";
    d.Attach({true, true, true, false}, 300);
    EXPECT_EQ(d.m_Data.InputCountChanged(), 1) << "the volume went";
    d.Build();
    EXPECT_EQ(d.m_Data.InputCountChanged(), 0);
    d.Attach({true, true, true, true}, 300);
    EXPECT_EQ(d.m_Data.InputCountChanged(), 1) << "the volume came back";
}

TEST(GNInputs, TooShortAHistoryLeavesOutTheRowsThatCannotBeFormed)
{
    // The rates of change count whenever there is a close, so a history too short for one of
    // them reports a changed count.
    const struct {
        int bars;
        std::vector<int> rows;
        int changed;
    } cases[] = {
        {50, {1, 2, 3, 14, 16, 17, 19, 22, 23, 25, 31}, 0},
        {45, {1, 2, 14, 16, 17, 19, 22, 23, 25, 31}, 1},
        {39, {1, 2, 14, 19, 22, 23, 25, 31}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bars);
        InputData d(gntest::Synthetic(c.bars), {false, false, false, false});
        d.Build();
        EXPECT_EQ(BuiltRows(d.m_Data), c.rows);
        EXPECT_EQ(d.m_Data.InputCountChanged(), c.changed);
        for (int k = static_cast<int>(c.rows.size()); k < 32; ++k)
            EXPECT_EQ(d.m_Data.SeriesRow[k], 0);
    }
}

// ---- allocation ------------------------------------------------------------------------------------

TEST(GNInputs, SeriesAreKeptWhileTheyAreLargeAndManyEnough)
{
    InputData d(gntest::Synthetic(300));
    CTradeSysDataGNInputs& r = d.m_Data;
    ASSERT_TRUE(r.AllocSeries(32, -1, 1));
    EXPECT_EQ(r.OutputCount, 400);
    EXPECT_EQ(r.InputCount, 32);
    ASSERT_NE(r.Outputs, nullptr);
    ASSERT_NE(r.OutputDone, nullptr);
    float* first = r.InputSeries[0];
    first[7] = 3;
    r.OutputDone[5] = 1;
    ASSERT_TRUE(r.AllocSeries(32, 250, 0));
    EXPECT_EQ(r.InputSeries[0], first);
    EXPECT_EQ(first[7], 3) << "kept without reset";
    ASSERT_TRUE(r.AllocSeries(16, 300, 1));
    EXPECT_EQ(r.InputSeries[0], first);
    EXPECT_EQ(first[7], 0);
    EXPECT_EQ(r.OutputDone[5], 0);
    EXPECT_EQ(r.InputCount, 16);
    ASSERT_TRUE(r.AllocSeries(32, 301, 1));
    EXPECT_EQ(r.OutputCount, 401) << "more entries than the capacity";
    EXPECT_EQ(r.InputCount, 32);
    ASSERT_TRUE(r.AllocSeries(40, -1, 1));
    EXPECT_EQ(r.InputCount, 32) << "at most 32 series";
    EXPECT_FALSE(r.AllocSeries(32, INT32_MAX, 1)) << "a capacity beyond the cache's reach";
    EXPECT_EQ(r.InputSeries[0], nullptr);
    EXPECT_EQ(r.OutputCount, 0);
    EXPECT_EQ(r.InputCount, 0);
}

TEST(GNInputs, BuildingAllocatesTheSeriesWhenThereAreNone)
{
    InputData d(gntest::Synthetic(120));
    EXPECT_EQ(d.m_Data.BuildInputs(d.m_Scalers), 32);
    EXPECT_EQ(d.m_Data.OutputCount, 220);
}

TEST(GNInputs, RebuildingAllocatesNothing)
{
    const gntest::PriceHistory& sp = gntest::SP500();
    InputData d(sp.Count() > 0 ? sp : gntest::Synthetic(2000));
    ASSERT_EQ(d.Build(), 32);
    std::vector<float> before(d.m_Data.InputSeries[31], d.m_Data.InputSeries[31] + d.m_Data.BarCount);
    {
        CountAllocations counter;
        InputData fresh(gntest::Synthetic(50));
        EXPECT_GT(counter.Count(), 0) << "the counter counts";
    }
    long allocations = -1;
    {
        CountAllocations counter;
        d.m_Data.AllocSeries(32, -1, 1);
        d.m_Data.BuildInputs(d.m_Scalers);
        allocations = counter.Count();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(std::vector<float>(d.m_Data.InputSeries[31], d.m_Data.InputSeries[31] + d.m_Data.BarCount),
              before);
}

// ---- the rows' values ----------------------------------------------------------------------------

TEST(GNInputs, ABarWithoutRangeSitsAtTheBottomAndLeavesTheAccumulationLine)
{
    gntest::PriceHistory h = gntest::Synthetic(300);
    const int flat = 150;
    h.high[flat] = h.low[flat] = h.close[flat];
    InputData d(h);
    ASSERT_EQ(d.Build(), 32);
    EXPECT_EQ(d.Row(7)[flat], -0.9f);
    EXPECT_EQ(d.Row(8)[flat + 1], -0.9f) << "the opening position of the next bar reads this bar's range";
    EXPECT_NE(d.Row(7)[flat + 1], -0.9f);
    EXPECT_EQ(d.Row(13)[flat], d.Row(13)[flat - 1]);
    EXPECT_NE(d.Row(13)[flat + 1], d.Row(13)[flat]);
    std::vector<float> line(300);
    ASSERT_TRUE(CalcAccumLogVolume(h.close.data(), h.low.data(), h.high.data(), h.volume.data(), 300,
                                   line.data(), 0));
    EXPECT_EQ(line[flat], line[flat - 1]);
}

TEST(GNInputs, VolumeRatiosAreOneBeforeTheirAverageExists)
{
    InputData d(gntest::Synthetic(300));
    ASSERT_EQ(d.Build(), 32);
    const int periods[] = {5, 10, 15, 30};
    for (int i = 0; i < 4; ++i) {
        const int row = 9 + i, p = periods[i];
        SCOPED_TRACE(row);
        const float* s = d.Row(row);
        const TSeriesStats<float>& st = *d.Scaler(row);
        const float one = static_cast<float>(Mapped(st, 1.0));
        for (int b = 0; b < p; ++b)
            EXPECT_NEAR(s[b], one, 1e-6) << b;
        EXPECT_GT(std::fabs(s[p] - one), 1e-4);
        // Direct: the series' own extremes reach the ends of the target.
        EXPECT_FLOAT_EQ(*std::min_element(s, s + 300), -0.9f);
        EXPECT_FLOAT_EQ(*std::max_element(s, s + 300), 0.9f);
        EXPECT_NEAR(st.m_SourceWidth, st.m_SourceMax - st.m_SourceMin, 1e-6);
        EXPECT_NEAR(st.m_TargetWidth, 1.8, 1e-12);
    }
}

TEST(GNInputs, ALaggedRowsLeadingZerosTakePartInItsScaling)
{
    // A steadily rising close: every momentum value is above 0, so the 20 leading zeros are the
    // series' minimum and map to the bottom of the target.
    gntest::PriceHistory h = gntest::Synthetic(200);
    for (int i = 0; i < 200; ++i)
        h.close[i] = 50.0f + 0.25f * static_cast<float>(i) + (i % 3 == 0 ? 0.1f : 0.0f);
    InputData d(h, {false, false, false, false});
    d.Build();
    const float* s = d.Row(25);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(d.Scaler(25)->m_SourceMin, 0.0f);
    for (int b = 0; b < 20; ++b)
        EXPECT_FLOAT_EQ(s[b], -0.9f) << b;
    EXPECT_GT(*std::min_element(s + 20, s + 200), -0.5f);
    EXPECT_FLOAT_EQ(*std::max_element(s, s + 200), 0.9f);
}

TEST(GNInputs, EverySeriesOfTheRealHistoryIsFiniteAndWithinItsTarget)
{
    ZEVA_REQUIRE_PRICE_DATA();
    InputData d(gntest::SP500());
    const int n = d.m_Data.BarCount;
    ASSERT_GT(n, 5000);
    ASSERT_EQ(d.Build(), 32);
    // The interval each row's values lie in; rows without one are only finite.
    auto target = [](int row) -> double {
        switch (row) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 6: return 0.0;
        case 7:
        case 8:
        case 14:
        case 16:
        case 26:
        case 31: return 1.0;
        default: return 0.9;
        }
    };
    for (int k = 0; k < 32; ++k) {
        const int row = d.m_Data.SeriesRow[k];
        SCOPED_TRACE(row);
        const float* s = d.m_Data.InputSeries[k];
        const double bound = target(row) + 1e-6;
        for (int b = 0; b < n; ++b) {
            ASSERT_TRUE(std::isfinite(s[b])) << b;
            if (target(row) > 0) {
                ASSERT_LE(std::fabs(s[b]), bound) << b;
            }
        }
        const auto [lo, hi] = std::minmax_element(s, s + n);
        EXPECT_LT(*lo, *hi) << "the row carries information";
    }
}

TEST(GNInputs, RowsStartAtTheirFirstBar)
{
    // Entries before a row's first value stay 0 (unscaled rows) and the first value follows.
    InputData d(gntest::Synthetic(300));
    ASSERT_EQ(d.Build(), 32);
    const struct {
        int row, first;
    } cases[] = {{1, 1}, {2, 30}, {3, 50}, {4, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        const float* s = d.Row(c.row);
        for (int b = 0; b < c.first; ++b)
            EXPECT_EQ(s[b], 0.0f) << b;
        EXPECT_NE(s[c.first], 0.0f);
    }
    const gntest::PriceHistory& h = d.m_History;
    EXPECT_FLOAT_EQ(d.Row(2)[100], (h.close[100] - h.close[70]) / h.close[70]);
    EXPECT_FLOAT_EQ(d.Row(4)[100], (h.open[100] - h.close[99]) / h.close[99]);
    EXPECT_FLOAT_EQ(d.Row(6)[100], (h.high[100] - h.low[100]) / h.close[100]);
}

TEST(GNInputs, ScaledRowsHoldTheirFirstValueAtTheirFirstBar)
{
    // The entries before a row's first value are zeros scaled with the row: all the image of 0.
    InputData d(gntest::Synthetic(300));
    ASSERT_EQ(d.Build(), 32);
    const struct {
        int row, first;
    } cases[] = {{5, 6},   {13, 1},  {14, 14}, {15, 61}, {16, 40}, {17, 40}, {18, 20}, {19, 30},
                 {20, 32}, {21, 15}, {22, 26}, {23, 35}, {24, 43}, {25, 20}, {26, 20}, {27, 1},
                 {29, 1},  {30, 1},  {31, 15}, {32, 13}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        const float* s = d.Row(c.row);
        const float zero = static_cast<float>(std::clamp(Mapped(*d.Scaler(c.row), 0.0), -1.0, 1.0));
        for (int b = 0; b < c.first; ++b)
            ASSERT_NEAR(s[b], zero, 1e-6) << b;
        if (c.row != 15) {
            EXPECT_GT(std::fabs(s[c.first] - zero), 1e-6) << "the first value";
        }
    }
}

// ---- the own indicators against references from their definitions -------------------------------

namespace {

struct Series40 {
    std::vector<double> c, h, l, v;
    std::vector<float> cf, hf, lf, vf;
    Series40()
    {
        const gntest::PriceHistory& sp = gntest::SP500();
        const gntest::PriceHistory syn = gntest::Synthetic(40);
        const gntest::PriceHistory& src = sp.Count() >= 1040 ? sp : syn;
        const int from = src.Count() >= 1040 ? 1000 : 0;
        for (int i = from; i < from + 40; ++i) {
            cf.push_back(src.close[i]);
            hf.push_back(src.high[i]);
            lf.push_back(src.low[i]);
            vf.push_back(src.volume[i]);
        }
        // A bar without range and a bar without volume.
        hf[12] = lf[12] = cf[12];
        vf[20] = 0;
        // Volume falls and rises both ways.
        vf[30] = vf[29];
        c.assign(cf.begin(), cf.end());
        h.assign(hf.begin(), hf.end());
        l.assign(lf.begin(), lf.end());
        v.assign(vf.begin(), vf.end());
    }
};

void ExpectNear(const std::vector<float>& got, const std::vector<double>& want, double tolerance)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], tolerance * std::max(1.0, std::fabs(want[i]))) << i;
}

} // namespace

TEST(GNIndicators, RangeVolatilityFollowsItsDefinition)
{
    const Series40 s;
    const int n = 40;
    for (auto [a, b] : {std::pair{5, 5}, std::pair{9, 6}, std::pair{2, 30}}) {
        SCOPED_TRACE(a);
        const int lo = std::min(std::max(a, 5), std::min(b, 20)),
                  hi = std::max(std::max(a, 5), std::min(b, 20));
        const int m = n - hi - 1;
        std::vector<double> want;
        for (int p = lo; p <= hi; ++p) {
            std::vector<double> column;
            for (int t = hi + 1; t < n; ++t) {
                double top = -1e300, bottom = 1e300, mean = 0, squares = 0;
                for (int i = t - p + 1; i <= t; ++i) {
                    top = std::max(top, s.h[i]);
                    bottom = std::min(bottom, s.l[i]);
                    mean += (s.h[i] - s.l[i]) / p;
                }
                for (int i = t - p + 1; i <= t; ++i)
                    squares += (s.h[i] - s.l[i] - mean) * (s.h[i] - s.l[i] - mean);
                const double sd = std::sqrt(squares / (p - 1)), r = top - bottom;
                column.push_back(r == 0 ? (sd == 0 ? 1 : 0) : sd / r);
            }
            const auto [mn, mx] = std::minmax_element(column.begin(), column.end());
            const double cmin = *mn, cmax = *mx;
            for (double x : column)
                want.push_back((x - cmin) / (cmax - cmin) * 100);
        }
        std::vector<float> got(want.size());
        ASSERT_EQ(
            CalcRangeVolatility(s.hf.data(), s.lf.data(), n, got.data(), static_cast<int>(got.size()), a, b),
            m);
        ExpectNear(got, want, 1e-3);
    }
    std::vector<float> tooSmall(10);
    EXPECT_EQ(CalcRangeVolatility(s.hf.data(), s.lf.data(), n, tooSmall.data(), 10, 5, 5), 0);
    EXPECT_EQ(CalcRangeVolatility(nullptr, s.lf.data(), n, tooSmall.data(), 10, 5, 5), 0);
    EXPECT_EQ(CalcRangeVolatility(s.hf.data(), s.lf.data(), 6, tooSmall.data(), 10, 5, 5), 0);
}

TEST(GNIndicators, VolumeLinesFollowTheirDefinitions)
{
    const Series40 s;
    const int n = 40;
    auto ln = [&](int t) { return s.v[t] > 0 ? std::log(s.v[t]) : 0.0; };
    auto change = [&](int t) { return s.c[t - 1] == 0 ? 0.0 : (s.c[t] - s.c[t - 1]) / s.c[t - 1]; };
    std::vector<double> accum{0.5}, nvi{1}, pvi{1}, obv{0}, pvt{0};
    for (int t = 1; t < n; ++t) {
        const double span = s.h[t] - s.l[t];
        accum.push_back(accum.back() + (span == 0 || s.v[t] == 0
                                            ? 0
                                            : ((s.c[t] - s.l[t]) - (s.h[t] - s.c[t])) / span * ln(t)));
        nvi.push_back(s.v[t] < s.v[t - 1] ? nvi.back() * (1 + change(t)) : nvi.back());
        pvi.push_back(s.v[t] > s.v[t - 1] ? pvi.back() * (1 + change(t)) : pvi.back());
        obv.push_back(obv.back() + (s.c[t] > s.c[t - 1] ? ln(t) : s.c[t] < s.c[t - 1] ? -ln(t) : 0));
        pvt.push_back(pvt.back() + change(t) * ln(t));
    }
    std::vector<float> got(n);
    ASSERT_TRUE(CalcAccumLogVolume(s.cf.data(), s.lf.data(), s.hf.data(), s.vf.data(), n, got.data(), 0.5f));
    ExpectNear(got, accum, 1e-5);
    ASSERT_TRUE(CalcNegativeVolumeIndex(s.cf.data(), s.vf.data(), n, got.data(), 1.0f));
    ExpectNear(got, nvi, 1e-5);
    ASSERT_TRUE(CalcPositiveVolumeIndex(s.cf.data(), s.vf.data(), n, got.data(), 1.0f));
    ExpectNear(got, pvi, 1e-5);
    ASSERT_TRUE(CalcOnBalanceLogVolume(s.cf.data(), s.vf.data(), n, got.data(), 0.0f));
    ExpectNear(got, obv, 1e-5);
    ASSERT_TRUE(CalcPriceVolumeLogTrend(s.cf.data(), s.vf.data(), n, got.data(), 0.0f));
    ExpectNear(got, pvt, 1e-5);
    EXPECT_FALSE(CalcOnBalanceLogVolume(s.cf.data(), nullptr, n, got.data(), 0.0f));
    EXPECT_FALSE(CalcAccumLogVolume(s.cf.data(), s.lf.data(), s.hf.data(), s.vf.data(), 0, got.data(), 0.0f));
}

TEST(GNIndicators, EaseOfMovementAndMomentumFollowTheirDefinitions)
{
    const Series40 s;
    const int n = 40, p = 14, nOut = n - 15;
    std::vector<double> raw(n, 0.0);
    for (int t = 1; t < n; ++t) {
        const double span = s.h[t] - s.l[t];
        const double move = (s.h[t] + s.l[t]) / 2 - (s.h[t - 1] + s.l[t - 1]) / 2;
        const double box = span == 0 ? 0 : s.v[t] / 10000 / (span * 8.0);
        raw[t] = box == 0 ? 0 : move / box;
    }
    std::vector<double> ease, momentum;
    for (int t = n - nOut; t < n; ++t) {
        double sum = 0;
        for (int i = t - p + 1; i <= t; ++i)
            sum += raw[i];
        ease.push_back(sum / p);
        momentum.push_back(s.c[t] - s.c[t - 20 + 5]);
    }
    std::vector<float> got(nOut);
    ASSERT_TRUE(CalcEaseOfMovement(s.lf.data(), s.hf.data(), s.vf.data(), n, got.data(), nOut, p));
    ExpectNear(got, ease, 1e-4);
    EXPECT_FALSE(CalcEaseOfMovement(s.lf.data(), s.hf.data(), s.vf.data(), n, got.data(), n - 13, p))
        << "the first raw value would read before the series";
    ASSERT_TRUE(CalcMomentum(s.cf.data(), n, got.data(), nOut, 15));
    ExpectNear(got, momentum, 1e-5);
    EXPECT_FALSE(CalcMomentum(s.cf.data(), n, got.data(), n - 14, 15));
}

TEST(GNIndicators, BandWidthAndDirectionalIndexFollowTheirDefinitions)
{
    const Series40 s;
    const int n = 40, p = 5, nOut = n - 2 * p;
    // The bands' deviation is the sample deviation of the p closes before the bar (the
    // foundation's band convention), the middle the average of the p closes ending at the bar.
    std::vector<double> width;
    for (int t = n - nOut; t < n; ++t) {
        double mid = 0, before = 0, squares = 0;
        for (int i = t - p + 1; i <= t; ++i)
            mid += s.c[i] / p;
        for (int i = t - p; i < t; ++i)
            before += s.c[i] / p;
        for (int i = t - p; i < t; ++i)
            squares += (s.c[i] - before) * (s.c[i] - before);
        const double sd = std::sqrt(squares / (p - 1));
        width.push_back(2 * 2.0 * sd / mid);
    }
    std::vector<float> got(nOut);
    ASSERT_TRUE(CalcBandWidth(s.cf.data(), n, got.data(), nOut, p, 2.0));
    ExpectNear(got, width, 1e-4);
    EXPECT_FALSE(CalcBandWidth(s.cf.data(), n, got.data(), nOut + 1, p, 2.0));

    // The average index: the mean of the p1 directional movements ending at each bar.
    const int p1 = 4, p2 = 5, nAdx = n - p2 - 2 - (p1 - 1);
    std::vector<float> movement(nAdx + p1 - 1);
    ASSERT_TRUE(CalcDirectionalMovement<float>(s.cf.data(), s.lf.data(), s.hf.data(), n, movement.data(),
                                               static_cast<int>(movement.size()), p2));
    std::vector<double> adx;
    for (int k = 0; k < nAdx; ++k) {
        double sum = 0;
        for (int i = k; i < k + p1; ++i)
            sum += movement[i];
        adx.push_back(sum / p1);
    }
    got.assign(nAdx, 0);
    ASSERT_TRUE(CalcAvgDirectionalIndex(s.cf.data(), s.lf.data(), s.hf.data(), n, got.data(), nAdx, p1, p2));
    ExpectNear(got, adx, 1e-5);
    EXPECT_FALSE(
        CalcAvgDirectionalIndex(s.cf.data(), s.lf.data(), s.hf.data(), n, got.data(), nAdx + 1, p1, p2));
}
