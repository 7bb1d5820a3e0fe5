// The chart's moving averages by type code against plain loops, in both precisions: the period
// clamps, the centred window and what it leaves alone, a zero base of the difference and the
// variable average on a flat series.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/analysis/MovingAverages.h"

namespace {

template <class T> class MovingAvgCases : public ::testing::Test {};
using Precisions = ::testing::Types<float, double>;
TYPED_TEST_SUITE(MovingAvgCases, Precisions);

constexpr double kSentinel = -777;

template <class T> std::vector<T> Series(int n)
{
    std::vector<T> x(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        x[static_cast<size_t>(i)] = static_cast<T>(20 + (i * 7919 % 23) * 0.5 + i * 0.01);
    return x;
}

// The mean of x[from] … x[to].
template <class T> double Mean(const std::vector<T>& x, int from, int to)
{
    double sum = 0;
    for (int i = from; i <= to; ++i)
        sum += static_cast<double>(x[static_cast<size_t>(i)]);
    return sum / (to - from + 1);
}

template <class T> std::vector<T> Run(const std::vector<T>& x, int m, int period, unsigned kind)
{
    std::vector<T> y(static_cast<size_t>(m), static_cast<T>(kSentinel));
    EXPECT_TRUE(CalcMovingAvg(x.data(), static_cast<int>(x.size()), y.data(), m, period, kind))
        << kind << " " << period;
    return y;
}

TYPED_TEST(MovingAvgCases, LongPeriodsClampToTheirKindsBound)
{
    using T = TypeParam;
    const std::vector<T> x = Series<T>(760);
    const int m = 12;
    const double tolerance = sizeof(T) == sizeof(float) ? 2e-3 : 1e-9;
    struct Case {
        unsigned kind;
        int bound;
    };
    for (const Case& c :
         {Case{kMovingAvgSimple, 500}, Case{kMovingAvgExponential, 500}, Case{kMovingAvgWeighted, 500},
          Case{kMovingAvgTriangular, 500}, Case{kMovingAvgVariable, 200}, Case{kMovingAvgCentred, 499}}) {
        // The centred window needs more outputs than its half width.
        const int outputs = c.kind == kMovingAvgCentred ? 260 : m;
        const std::vector<T> clamped = Run(x, outputs, 1000, c.kind);
        const std::vector<T> bound = Run(x, outputs, c.bound, c.kind);
        for (int j = 0; j < outputs; ++j)
            EXPECT_EQ(clamped[j], bound[j]) << c.kind << " at " << j;
    }
    // The simple bound against the plain window mean.
    const std::vector<T> simple = Run(x, m, 1000, kMovingAvgSimple);
    for (int j = 0; j < m; ++j) {
        const int s = 760 - m + j;
        EXPECT_NEAR(simple[j], Mean(x, s - 499, s), tolerance) << j;
    }
}

TYPED_TEST(MovingAvgCases, CentredAverageOfTenSpansElevenAndLeavesItsTail)
{
    using T = TypeParam;
    const std::vector<T> x = Series<T>(40);
    const int m = 20, h = 5;
    const std::vector<T> y = Run(x, m, 10, kMovingAvgCentred);
    for (int j = 0; j < m - h; ++j) {
        const int s = 40 - m + j;
        EXPECT_NEAR(y[j], Mean(x, s - h, s + h), 1e-4) << j;
    }
    for (int j = m - h; j < m - 1; ++j)
        EXPECT_EQ(y[j], static_cast<T>(kSentinel)) << "h - 1 outputs are left alone: " << j;
    EXPECT_EQ(y[m - 1], x.back());
}

TYPED_TEST(MovingAvgCases, DifferenceAgainstAZeroBaseIsZero)
{
    using T = TypeParam;
    const std::vector<T> x = {4, 0, 5, 6, 8, 10};
    const std::vector<T> y = Run(x, 3, 2, kMovingAvgDifference);
    EXPECT_EQ(y[0], T(0)) << "x[1] is 0";
    EXPECT_NEAR(y[1], (8.0 - 5) / 5, 1e-6);
    EXPECT_NEAR(y[2], (10.0 - 6) / 6, 1e-6);
}

TYPED_TEST(MovingAvgCases, VariableOnAFlatSeriesIsTheSeededRecursion)
{
    using T = TypeParam;
    // Flat through every filter window; the last bars step so that the recursion shows.
    std::vector<T> x(40, T(8));
    const int p = 5, m = 4;
    const std::vector<T> flat = Run(x, m, p, kMovingAvgVariable);
    for (int j = 0; j < m; ++j)
        EXPECT_EQ(flat[j], T(8)) << j;
    x[38] = T(14);
    x[39] = T(2);
    const std::vector<T> y = Run(x, 2, p, kMovingAvgVariable);
    EXPECT_EQ(y[0], T(14)) << "seeded with the raw value";
    const double alpha = 2.0 / (p + 1);
    // The filter at bar 39 is 12 / 18 of a reference of 0: the factor stays alpha.
    EXPECT_NEAR(y[1], (1 - alpha) * 14 + alpha * 2, 1e-5);
}

} // namespace
