#include "foundation/analysis/ZigZag.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr double kThreshold = 0.18;
constexpr double kUntouched = -7.0;

struct ZigZagCase {
    const char* name;
    std::vector<double> window; // the bars after the one warm-up bar
    BOOL ok;
    std::vector<double> line;
};

// Each window is preceded by one bar, as the routine needs a bar before it.
const ZigZagCase kZigZagCases[] = {
    // 10 % up and back: no pivot, one straight line from the first to the last price.
    {"TenPercentNoPivot", {100, 105, 110, 105, 100, 104}, TRUE, {100, 100.8, 101.6, 102.4, 103.2, 104}},
    // 20 % up marks the high; a later high in the same direction moves the pivot there, and a
    // 20 % fall from it starts the falling leg that ends at the last bar.
    {"TwentyPercentPivotMoves",
     {100, 120, 110, 125, 100, 98, 97},
     TRUE,
     {100, 100 + 25.0 / 3, 100 + 50.0 / 3, 125, 125 - 28.0 / 3, 125 - 56.0 / 3, 97}},
    {"FirstPriceZeroFails", {0, 10, 20, 30}, FALSE, {kUntouched, kUntouched, kUntouched, kUntouched}},
    {"FlatWindowIsOneLine", {50, 50, 50, 50}, TRUE, {50, 50, 50, 50}},
    // One bar: both fallback legs have no length and the point is the price itself.
    {"OneBarWindow", {42}, TRUE, {42}},
};

class ZigZagTable : public ::testing::TestWithParam<ZigZagCase> {};

TEST_P(ZigZagTable, TracesPivots)
{
    const ZigZagCase& c = GetParam();
    std::vector<double> src{1.0};
    src.insert(src.end(), c.window.begin(), c.window.end());
    const int m = static_cast<int>(c.window.size());
    std::vector<double> out(m, kUntouched);
    ASSERT_EQ(CalcZigZag<double>(src.data(), static_cast<int>(src.size()), out.data(), m, kThreshold), c.ok);
    for (int i = 0; i < m; ++i)
        EXPECT_NEAR(out[i], c.line[i], 1e-9) << c.name << " bar " << i;
}

INSTANTIATE_TEST_SUITE_P(ZigZag, ZigZagTable, ::testing::ValuesIn(kZigZagCases),
                         [](const ::testing::TestParamInfo<ZigZagCase>& info) { return info.param.name; });

TEST(ZigZag, NeedsABarBeforeTheWindowAndArrays)
{
    const double src[3] = {10, 20, 30};
    double out[3] = {kUntouched, kUntouched, kUntouched};
    EXPECT_FALSE(CalcZigZag<double>(src, 3, out, 3, kThreshold));
    EXPECT_FALSE(CalcZigZag<double>(src, 3, out, 0, kThreshold));
    EXPECT_FALSE(CalcZigZag<double>(nullptr, 3, out, 2, kThreshold));
    EXPECT_EQ(out[0], kUntouched);
    EXPECT_TRUE(CalcZigZag<double>(src, 3, out, 2, kThreshold));
    EXPECT_EQ(out[0], 20);
    EXPECT_EQ(out[1], 30);
}

} // namespace
