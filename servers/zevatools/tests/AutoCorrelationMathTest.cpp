/*
 * Pins the arithmetic behind an autocorrelation chart: the limits drawn from the number of bars,
 * the coefficients, and the mapping between lags, pixels and hover text. Each test calls the
 * functions directly on numbers or arrays in memory, so no window or price file takes part and the
 * tests share no state.
 */
#include "servers/zevatools/tools/AutoCorrelationMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

TEST(AutoCorrelationMath, TheHistoryDecidesWindowLagsAndSlider)
{
    // The window is a quarter of the bars, rounded down (1001 gives 250), and the largest lag is
    // half of them. A kept lag count survives only below that largest lag: for 200 bars 99 stays,
    // while 100, 120 and -1 fall back to the window of 50.
    const struct {
        int bars, kept;
        bool insufficient;
        int window, maxLag, sliderMin, lags;
    } cases[] = {
        {199, -1, true, 49, 0, 0, 0},          {200, -1, false, 50, 100, 20, 50},
        {1001, -1, false, 250, 500, 100, 250}, {200, 120, false, 50, 100, 20, 50},
        {200, 100, false, 50, 100, 20, 50},    {200, 99, false, 50, 100, 20, 99},
    };
    for (const auto& c : cases) {
        const stAutoCorrelationLimits l = GetAutoCorrelationLimits(c.bars, c.kept);
        SCOPED_TRACE(testing::Message() << c.bars << " bars, kept " << c.kept);
        EXPECT_EQ(l.insufficient != 0, c.insufficient);
        EXPECT_EQ(l.window, c.window);
        // With too few bars only the window is compared; the zeros in that row are placeholders.
        if (c.insufficient) continue;
        EXPECT_EQ(l.maxLag, c.maxLag);
        EXPECT_EQ(l.sliderMin, c.sliderMin);
        EXPECT_EQ(l.lags, c.lags);
    }
}

TEST(AutoCorrelationMath, ASineOfWholePeriodCorrelatesFullyAtItsPeriodAndInverselyAtHalf)
{
    constexpr int kPeriod = 40;
    constexpr int n = 400;
    std::vector<double> x(n);
    for (int i = 0; i < n; ++i)
        x[i] = std::sin(2 * std::numbers::pi * i / kPeriod);
    // 7.0 lies outside the range of a correlation, so a checked entry left unwritten cannot pass.
    // The index is the lag.
    std::vector<double> coefs(n / 2, 7.0);
    ASSERT_TRUE(CalculateCorrelations(x.data(), n, coefs.data(), n / 2));
    EXPECT_NEAR(coefs[0], 1.0, 1e-12);
    EXPECT_NEAR(coefs[kPeriod], 1.0, 1e-12);
    EXPECT_NEAR(coefs[kPeriod / 2], -1.0, 1e-12);
    EXPECT_NEAR(coefs[2 * kPeriod], 1.0, 1e-12);
}

TEST(AutoCorrelationMath, TooShortAHistoryComputesNothing)
{
    std::vector<double> x(199, 1.0);
    std::vector<double> coefs(10, 7.0);
    EXPECT_FALSE(CalculateCorrelations(x.data(), 199, coefs.data(), 10));
    EXPECT_FALSE(CalculateCorrelations(nullptr, 400, coefs.data(), 10));
    EXPECT_EQ(coefs[0], 7.0);
}

TEST(AutoCorrelationMath, TheVerticalAxisRunsFromTheSmallestCoefficientToOne)
{
    EXPECT_EQ(CorrelationToY(-0.5, -0.5, 10, 110), 110);
    EXPECT_EQ(CorrelationToY(1.0, -0.5, 10, 110), 10);
    // (0.25 + 0.5) / 1.5 is half the span, hence midway between 10 and 110.
    EXPECT_EQ(CorrelationToY(0.25, -0.5, 10, 110), 60);
    // With every coefficient 1 the span is empty: everything, the zero line too, sits at the bottom.
    EXPECT_EQ(CorrelationToY(1.0, 1.0, 10, 110), 110);
    EXPECT_EQ(CorrelationToY(0.0, 1.0, 10, 110), 110);
}

TEST(AutoCorrelationMath, TheMouseMapsToALagInsideTheCurve)
{
    // Pixels left of the curve give lag 0 and those beyond it the last lag: 245 / 4.5 is 54, held
    // to 49.
    const struct {
        int x;
        int lag;
    } cases[] = {{-30, 0}, {0, 0}, {5, 0}, {14, 2}, {15, 2}, {5 + 49 * 5, 49}, {2000, 49}};
    for (const auto& c : cases)
        EXPECT_EQ(LagAtX(c.x, 5, 4.5, 50), c.lag) << c.x;
}

TEST(AutoCorrelationMath, TheHoverTextNamesDaysOrBars)
{
    EXPECT_EQ(FormatLagText(0, 1.0, FALSE), "0 Day Lag is  +100.00% Correlated");
    EXPECT_EQ(FormatLagText(12, -0.125, TRUE), "12 Bar Lag is  -12.50% Correlated");
}
