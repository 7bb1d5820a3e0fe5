/*
 * Checks the series helpers on short arrays whose results can be worked out by hand. The
 * calculations take raw arrays with an input count and an output count, and line the outputs up
 * with the end of the input, so the tests look at which elements are used as well as at the
 * arithmetic. Refused calls return false, and a canary value shows whether they wrote anything.
 */
#include "foundation/analysis/SeriesHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Fills the output before a call, so that a refused call that wrote even one element is noticed.
constexpr double kCanary = -777.0;

TEST(CalcMidpointSeries, TakesTheLastValues)
{
    std::vector<double> a(10), b(10);
    for (int i = 0; i < 10; ++i) {
        a[static_cast<size_t>(i)] = i;
        b[static_cast<size_t>(i)] = 3 * i;
    }
    double out[3];
    // The midpoint of i and 3i is 2i, so the last three of ten inputs, i = 7, 8 and 9, give 14, 16
    // and 18.
    ASSERT_TRUE(CalcMidpointSeries(a.data(), b.data(), 10, out, 3));
    EXPECT_EQ(out[0], 14.0);
    EXPECT_EQ(out[1], 16.0);
    EXPECT_EQ(out[2], 18.0);
    EXPECT_FALSE(CalcMidpointSeries(a.data(), b.data(), 2, out, 3));
    EXPECT_FALSE(CalcMidpointSeries(a.data(), nullptr, 10, out, 3));
}

TEST(CalcRangeRatio, RatioOfRangeToClose)
{
    const double close[] = {10, 0, 20, 25};
    const double low[] = {9, 1, 18, 24};
    const double high[] = {11, 2, 21, 26};
    double out[3];
    // Three outputs from four inputs start at index 1. There the close is 0 and the result is 0
    // instead of a division by zero; index 2 gives (21 - 18) / 20 * 100 = 15.
    ASSERT_TRUE(CalcRangeRatio(close, low, high, 4, out, 3, 0, 100.0));
    EXPECT_EQ(out[0], 0.0); // close of 0
    EXPECT_DOUBLE_EQ(out[1], 3.0 / 20 * 100);
    EXPECT_DOUBLE_EQ(out[2], 2.0 / 25 * 100);
}

TEST(CalcRangeRatio, NeverReadsBeforeTheStart)
{
    const double close[] = {10, 12};
    const double low[] = {9, 11};
    const double high[] = {11, 13};
    struct TCase {
        int count, n, margin;
        bool ok;
    };
    // With a margin of 0 the count must exceed n, so {2, 2, 0} is refused while {2, 2, 1} passes.
    // An n above the count is refused whatever the margin, as {2, 3, 5} shows.
    const TCase cases[] = {{2, 2, 1, true},  {2, 2, 0, false}, {2, 3, 5, false},
                           {2, 3, 2, false}, {2, 2, 3, true},  {1, 2, 0, false}};
    for (const TCase& c : cases) {
        std::vector<double> out(4, kCanary);
        EXPECT_EQ(CalcRangeRatio(close, low, high, c.count, out.data(), c.n, c.margin, 1.0) == TRUE, c.ok)
            << c.count << " " << c.n << " " << c.margin;
        if (!c.ok) {
            for (double v : out)
                EXPECT_EQ(v, kCanary);
        }
    }
}

TEST(CalcSignedRangeRatio, NegatesFallingClosesButNeverTheFirst)
{
    const double close[] = {30, 20, 25, 24, NAN, 26};
    const double low[] = {29, 19, 24, 23, 1, 25};
    const double high[] = {31, 21, 26, 25, 2, 27};
    double out[5];
    ASSERT_TRUE(CalcSignedRangeRatio(close, low, high, 6, out, 5, 0, 1.0));
    EXPECT_GT(out[0], 0.0); // 20 fell from 30, but the first output keeps its sign
    EXPECT_GT(out[1], 0.0);
    EXPECT_LT(out[2], 0.0);
    EXPECT_TRUE(std::isnan(out[3]));
    EXPECT_GT(out[4], 0.0); // compared with a close that is not a number: unchanged
}

TEST(ClassifyIndexSymbol, ExactCaseSensitiveTable)
{
    struct TCase {
        const char* symbol;
        int withDow;
        int expected;
    };
    // The second argument matters for INDU.X alone, which gives 2 with it and 0 without.
    const TCase cases[] = {
        {"RIAT.Z", 0, 1}, {"RINT.Z", 1, 1}, {"TRAT.Z", 0, 2}, {"TRNT.Z", 0, 2},
        {"TRKT.Z", 1, 2}, {"INDU.X", 1, 2}, {"INDU.X", 0, 0}, {"indu.x", 1, 0},
        {"riat.z", 0, 0}, {"IBM", 1, 0},    {"", 0, 0},       {"RIAT.ZZ", 0, 0},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ClassifyIndexSymbol(CString(c.symbol), c.withDow), c.expected)
            << c.symbol << " " << c.withDow;
}

} // namespace
