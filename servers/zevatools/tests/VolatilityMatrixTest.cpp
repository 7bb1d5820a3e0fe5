// The volatility matrix of daily ranges per span.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "servers/zevatools/tools/VolatilityMatrix.h"

namespace {

// Spans up to 20 leave 25 - 21 = 4 days, and spans 5 to 20 make 16 rows, so the matrix holds 64
// cells.
TEST(VolatilityMatrix, TwentyFiveEntriesGiveFourDaysOfSixteenRescaledRows)
{
    std::vector<double> high(25), low(25);
    for (int i = 0; i < 25; ++i) {
        // The remainders give uneven but repeatable prices: entry 17 has low 50 + 119 % 5 = 54 and
        // high 54 + 1 + 51 % 4 = 58, the highest high of the first window.
        low[static_cast<size_t>(i)] = 50 + (i * 7 % 5);
        high[static_cast<size_t>(i)] = low[static_cast<size_t>(i)] + 1 + (i * 3 % 4);
    }
    CVolatilityMatrix calc;
    ASSERT_TRUE(calc.CalculateVolatility(high.data(), low.data(), 25, TRange<int>(5, 20)));
    int size = 0, columns = 0;
    TRange<int> range;
    const double* m = calc.GetVolatilityMatrix(&size, &columns, &range);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(columns, 4);
    EXPECT_EQ(size, 64);
    EXPECT_EQ(range.m_Min, 5);
    EXPECT_EQ(range.m_Max, 20);
    // Span 5, day 0 (entry 21): the window is entries 16 .. 20, worked out by hand below.
    //   ranges 1+(48%4=0)=1, 1+(51%4=3)=4, 1+(54%4=2)=3, 1+(57%4=1)=2, 1+(60%4=0)=1: mean 2.2,
    //   sample variance (1.44+3.24+0.64+0.04+1.44)/4 = 1.7; lows 51,54,52,50,53 -> 50;
    //   highs 52,58,55,52,54 -> 58: raw cell sqrt(1.7)/8.
    // The other days of the row: windows 17..21, 18..22, 19..23.
    const auto raw = [&](int first) {
        double mean = 0, var = 0, hh = high[static_cast<size_t>(first)], ll = low[static_cast<size_t>(first)];
        for (int k = first; k < first + 5; ++k)
            mean += high[static_cast<size_t>(k)] - low[static_cast<size_t>(k)];
        mean /= 5;
        for (int k = first; k < first + 5; ++k) {
            const double d = high[static_cast<size_t>(k)] - low[static_cast<size_t>(k)] - mean;
            var += d * d;
            hh = std::max(hh, high[static_cast<size_t>(k)]);
            ll = std::min(ll, low[static_cast<size_t>(k)]);
        }
        // Dividing by 4, one less than the five ranges, gives the sample variance; a population
        // variance would miss the hand-worked value checked next.
        return std::sqrt(var / 4) / (hh - ll);
    };
    EXPECT_NEAR(raw(16), std::sqrt(1.7) / 8, 1e-12);
    std::vector<double> row{raw(16), raw(17), raw(18), raw(19)};
    const auto [lo, hi] = std::minmax_element(row.begin(), row.end());
    const double rlo = *lo, rhi = *hi;
    // Row 0 is span 5, so its cells are m[0] to m[3]; the row's smallest raw value becomes 0 and
    // its largest 100.
    for (int j = 0; j < 4; ++j)
        EXPECT_NEAR(m[j], (row[static_cast<size_t>(j)] - rlo) / (rhi - rlo) * 100, 1e-9);
    for (int r = 0; r < 16; ++r) {
        const auto [a, b] = std::minmax_element(m + r * 4, m + r * 4 + 4);
        EXPECT_GE(*a, 0.0);
        EXPECT_LE(*b, 100.0);
    }
}

TEST(VolatilityMatrix, AFlatStretchGivesEqualCellsAndRowsOfFifty)
{
    std::vector<double> price(40, 12.5);
    CVolatilityMatrix calc;
    // The same array serves as highs and lows, so each range is 0 and a row has no spread to
    // rescale. The request for 2 to 30 comes back as 5 to 20, and 40 entries leave 40 - 21 = 19
    // days.
    ASSERT_TRUE(calc.CalculateVolatility(price.data(), price.data(), 40, TRange<int>(2, 30)));
    int size = 0, columns = 0;
    TRange<int> range;
    const double* m = calc.GetVolatilityMatrix(&size, &columns, &range);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(range.m_Min, 5);
    EXPECT_EQ(range.m_Max, 20);
    EXPECT_EQ(columns, 19);
    for (int k = 0; k < size; ++k)
        EXPECT_EQ(m[k], 50.0) << k;
}

TEST(VolatilityMatrix, RefusesMissingPricesAndTooFewEntries)
{
    std::vector<double> price(25, 1.0);
    CVolatilityMatrix calc;
    EXPECT_FALSE(calc.CalculateVolatility(nullptr, price.data(), 25, TRange<int>(5, 20)));
    // By the same count, 21 entries leave 21 - 21 = 0 days.
    EXPECT_FALSE(calc.CalculateVolatility(price.data(), price.data(), 21, TRange<int>(5, 20)));
    // Both start at 1 so that a getter which left them untouched would fail the sum below.
    int size = 1, columns = 1;
    EXPECT_EQ(calc.GetVolatilityMatrix(&size, &columns, nullptr), nullptr);
    EXPECT_EQ(size + columns, 0);
    EXPECT_FALSE(calc.CalculateFromData(nullptr, TRange<int>(5, 20)));
}

} // namespace
