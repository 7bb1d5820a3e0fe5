/*
 * Checks the moment, window and correlation-score calculations by working out the same figures a
 * second time with plain loops and comparing within small tolerances. Series supplies repeatable
 * irregular input from a seed, and Slow recomputes mean, variance, skewness, kurtosis and
 * correlation from it. Other cases pin the edges: constant input, a series without falls, input
 * longer than 2000 values, and a cancelled call. The divisors and window counts in the loops are
 * part of what is checked, so they must change together with the calculation.
 */
#include "servers/tickerbook/TickerbookStats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Slow, direct readings of the definitions, in long double.
struct Slow {
    static long double Mean(const float* x, int n)
    {
        long double s = 0;
        for (int i = 0; i < n; ++i)
            s += x[i];
        return s / n;
    }
    // Returns the plain sum of powers, not an average, because the callers divide by different
    // counts.
    static long double Central(const float* x, int n, int power)
    {
        const long double m = Mean(x, n);
        long double s = 0;
        for (int i = 0; i < n; ++i)
            s += std::pow(static_cast<long double>(x[i]) - m, power);
        return s;
    }
    // Divides by n - 1, so n must be at least 2.
    static long double Variance(const float* x, int n) { return Central(x, n, 2) / (n - 1); }
    static long double Skewness(const float* x, int n)
    {
        const long double v = Variance(x, n);
        // The sum is divided by n although the variance inside used n - 1. For 0, 0, 3 the mean is
        // 1, the variance 6 / 2 = 3 and the cubes add up to 6, giving 6 / (3 * 3 * 1.732) = 0.385.
        return Central(x, n, 3) / (n * v * std::sqrt(v));
    }
    static long double Kurtosis(const float* x, int n)
    {
        const long double v = Variance(x, n);
        return Central(x, n, 4) / (n * v * v) - 3;
    }
    static double Correlation(const float* a, const float* b, int n)
    {
        long double ma = Mean(a, n), mb = Mean(b, n), sab = 0, saa = 0, sbb = 0;
        for (int i = 0; i < n; ++i) {
            sab += (a[i] - ma) * (b[i] - mb);
            saa += (a[i] - ma) * (a[i] - ma);
            sbb += (b[i] - mb) * (b[i] - mb);
        }
        // A constant input has no spread and counts as uncorrelated, which avoids dividing zero by
        // zero.
        return saa * sbb == 0 ? 0.0 : static_cast<double>(sab / std::sqrt(saa * sbb));
    }
};

std::vector<float> Series(int n, double seed)
{
    std::vector<float> x;
    double v = 0.3;
    for (int i = 0; i < n; ++i) {
        // The product stays within 0 to 0.975; with the seed added it can pass 1, and fmod wraps
        // it back, so v stays in [0, 1).
        v = std::fmod(v * 3.9 * (1 - v) + seed, 1.0); // a bounded, irregular walk
        x.push_back(static_cast<float>(0.5 * std::sin(i * 0.11) + 0.3 * v - 0.15));
    }
    return x;
}

} // namespace

TEST(TickerbookStats, MomentsAgainstTheDefinitions)
{
    const std::vector<float> x = Series(57, 0.013);
    TMoments m;
    ASSERT_TRUE(CalcMoments(x.data(), 57, m));
    EXPECT_NEAR(m.mean, static_cast<double>(Slow::Mean(x.data(), 57)), 1e-9);
    EXPECT_NEAR(m.variance, static_cast<double>(Slow::Variance(x.data(), 57)), 1e-9);
    EXPECT_NEAR(m.stdDev, std::sqrt(static_cast<double>(Slow::Variance(x.data(), 57))), 1e-9);
    EXPECT_NEAR(m.skewness, static_cast<double>(Slow::Skewness(x.data(), 57)), 1e-7);
    EXPECT_NEAR(m.kurtosis, static_cast<double>(Slow::Kurtosis(x.data(), 57)), 1e-7);

    const std::vector<float> flat(30, 2.5f);
    ASSERT_TRUE(CalcMoments(flat.data(), 30, m));
    EXPECT_EQ(m.stdDev, 0.0);
    EXPECT_EQ(m.skewness, std::numeric_limits<double>::infinity());
    EXPECT_EQ(m.kurtosis, std::numeric_limits<double>::infinity());
    // A single value is refused, and the mean of 2.5 left by the previous call is reset to 0.
    EXPECT_FALSE(CalcMoments(flat.data(), 1, m));
    EXPECT_EQ(m.mean, 0.0);
}

TEST(TickerbookStats, WindowStatisticsAgainstASlowReading)
{
    const int n = 480;
    const std::vector<float> x = Series(n, 0.029);
    const TWindowStats s = CalcWindowStats(x.data(), n);
    long double sd = 0, sk = 0, ku = 0, range = 0, ratio = 0;
    // Window starts run from 0 to 449 here.
    const int windows = n - 30;
    for (int i = 0; i < windows; ++i) {
        const float* w = x.data() + i;
        sd += std::sqrt(Slow::Variance(w, 30));
        sk += Slow::Skewness(w, 30);
        ku += Slow::Kurtosis(w, 30);
        long double lo = w[0], hi = w[0], rise = 0, fall = 0;
        for (int k = i; k < i + 30; ++k) {
            lo = std::min<long double>(lo, x[k]);
            hi = std::max<long double>(hi, x[k]);
            // Only the very first value has no predecessor. Later windows also count the change
            // into their first value, so they hold 30 changes against 29 in window 0.
            if (k > 0) {
                const long double c = static_cast<long double>(x[k]) - x[k - 1];
                if (c > 0)
                    rise += c;
                else
                    fall += c;
            }
        }
        range += hi - lo;
        // Falls are negative, so the minus sign makes an ordinary ratio positive. With no falls
        // the positive 1e-10 takes over and the ratio turns hugely negative.
        ratio += -(rise == 0 ? 1e-10L : rise) / (fall == 0 ? 1e-10L : fall);
    }
    EXPECT_NEAR(s.avgStdDev, static_cast<double>(sd / windows), 1e-9);
    EXPECT_NEAR(s.avgSkewness, static_cast<double>(sk / windows), 1e-7);
    EXPECT_NEAR(s.avgKurtosis, static_cast<double>(ku / windows), 1e-7);
    // Range and ratio are summed over 450 windows but divided by 449, unlike the moment averages
    // above.
    EXPECT_NEAR(s.avgRange, static_cast<double>(range / (windows - 1)), 1e-9);
    EXPECT_NEAR(s.avgMovementRatio, static_cast<double>(ratio / (windows - 1)), 1e-7);
    double rise = 0, fall = 0;
    for (int k = 1; k < n; ++k) {
        const double c = static_cast<double>(x[k]) - x[k - 1];
        rise = std::max(rise, c);
        fall = std::min(fall, c);
    }
    // The extremes are picked rather than accumulated, so they must match exactly.
    EXPECT_EQ(s.largestRise, rise);
    EXPECT_EQ(s.largestFall, fall);
}

TEST(TickerbookStats, ConstantWindowsMakeTheMomentAveragesInfinite)
{
    std::vector<float> x = Series(100, 0.017);
    // Exactly one window, the one starting at 10, is wholly constant. Its infinite skewness and
    // kurtosis carry into the averages, while its zero deviation leaves that average finite.
    std::fill(x.begin() + 10, x.begin() + 40, 1.0f);
    const TWindowStats s = CalcWindowStats(x.data(), 100);
    EXPECT_EQ(s.avgSkewness, std::numeric_limits<double>::infinity());
    EXPECT_EQ(s.avgKurtosis, std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isfinite(s.avgStdDev));

    // A rising series has no falls: its ratio divides by the stand-in for zero. The first of the 30
    // windows has 29 rises, the others 30, and the sum is divided by 29.
    std::vector<float> up(60);
    for (int i = 0; i < 60; ++i)
        up[static_cast<size_t>(i)] = static_cast<float>(i);
    const TWindowStats u = CalcWindowStats(up.data(), 60);
    // This is -899 / 29 / 1e-10 = -3.1e11, with a tolerance of one thousandth of it.
    EXPECT_NEAR(u.avgMovementRatio, -(29 + 29 * 30) / 1e-10 / 29, 1e-3 * 31 / 1e-10);
    EXPECT_EQ(u.largestFall, 0.0);
    EXPECT_EQ(u.largestRise, 1.0);
}

TEST(TickerbookStats, ChaosScoreAgainstASlowReading)
{
    const int n = 300;
    const std::vector<float> x = Series(n, 0.041);
    // These give weights of 1, 0.625 and 0.25: the ceiling, the slope and the floor.
    for (double extrapolation : {0.1, 0.6, -1.0}) {
        double score = -2;
        ASSERT_TRUE(CalcChaosScore(x.data(), n, extrapolation, &score));
        const int m = n - 21;
        double count = 0, sum = 0;
        for (int i = 0; i < m; ++i)
            for (int j = 0; j < m; ++j) {
                const double r = std::fabs(Slow::Correlation(&x[i], &x[j], 21));
                sum += r;
                if (r >= 0.343) ++count; // the significance of 21 values at 5 %
            }
        // Pairing a window with itself gives a correlation of 1, so those m hits are taken out of
        // the share. They stay in the sum behind the mean.
        const double share = (count - m) / (double(m) * m - m);
        const double mean = share > 0 ? sum / (double(m) * m) : 0;
        const double weight = std::clamp(1 - 0.75 * (std::fabs(extrapolation) - 0.2) / 0.8, 0.25, 1.0);
        EXPECT_NEAR(score, std::clamp(1 - 2 * share * mean * weight, 0.0, 1.0), 2e-3) << extrapolation;
    }
}

TEST(TickerbookStats, ChaosScoreUsesTheLast2000ValuesAndCanBeCancelled)
{
    std::vector<float> x = Series(2300, 0.007);
    double whole = 0, tail = 0;
    ASSERT_TRUE(CalcChaosScore(x.data(), 2300, 0.0, &whole));
    // Skipping 300 of 2300 values leaves the same last 2000, hence the exact comparison.
    ASSERT_TRUE(CalcChaosScore(x.data() + 300, 2000, 0.0, &tail));
    EXPECT_EQ(whole, tail);
    std::atomic<bool> cancel{true};
    // A score lies between 0 and 1, so -2 surviving shows that a cancelled call writes nothing.
    double untouched = -2;
    EXPECT_FALSE(CalcChaosScore(x.data(), 500, 0.0, &untouched, &cancel));
    EXPECT_EQ(untouched, -2);
}

TEST(TickerbookStats, ExtrapolationWeight)
{
    const struct {
        // The sign is ignored. For 0.6 the weight is 1 - 0.75 * 0.4 / 0.8 = 0.625.
        double x, weight;
    } cases[] = {{0.0, 1.0}, {0.2, 1.0}, {-0.2, 1.0}, {0.6, 0.625}, {1.0, 0.25}, {-1.0, 0.25}, {3.0, 0.25}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ChaosWeight(c.x), c.weight) << c.x;
}
