/*
 * Checks TBalancedWindow in three steps: the search bounds for a given number of closes, the
 * position of the last close within the window's range, and the search for the start that brings
 * this position nearest to zero. The search is compared with a plain scan that recomputes every
 * candidate's range from scratch. Bounds come from SetSeries, which therefore runs before
 * FindWindow, while the position test fills the fields by hand.
 */
#include "foundation/analysis/BalancedWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A slow reading of the rule: the position of the last close in [low, high] of closes[s..].
double SlowPosition(const std::vector<float>& c, int s, bool fromFirst)
{
    double low = fromFirst ? c[0] : c[static_cast<size_t>(s)], high = low;
    for (size_t k = static_cast<size_t>(s); k < c.size(); ++k) {
        low = std::min<double>(low, c[k]);
        high = std::max<double>(high, c[k]);
    }
    // A flat range would divide by zero, so it counts as -1. For 1, 5, 3 the result is 2 * (3 - 1)
    // / (5 - 1) - 1 = 0.
    return high == low ? -1.0 : 2.0 * (c.back() - low) / (high - low) - 1;
}

std::vector<float> Wave(int n)
{
    std::vector<float> c;
    for (int i = 0; i < n; ++i)
        c.push_back(100.0f + 10.0f * std::sin(i * 0.05f) + 0.01f * static_cast<float>(i));
    return c;
}

} // namespace

TEST(TBalancedWindow, BoundsAndUsability)
{
    // The rows sit on the edges of the rule: the lower bound is count - 451 until it stops at 375,
    // as in 675 - 451 = 224. From 826 on the upper bound grows instead, 1000 - 451 = 549, and at
    // 20000 it is 9174.
    const struct {
        int count;
        int usable, lower, upper;
    } cases[] = {{674, 0, 223, 375},
                 {675, 1, 224, 375},
                 {826, 1, 375, 375},
                 {1000, 1, 375, 549},
                 {20000, 1, 375, 9174}};
    for (const auto& c : cases) {
        std::vector<float> closes(static_cast<size_t>(c.count), 1.0f);
        TBalancedWindow<float> w;
        EXPECT_EQ(w.SetSeries(closes.data(), c.count), c.usable) << c.count;
        EXPECT_EQ(w.LowerBound, c.lower) << c.count;
        EXPECT_EQ(w.UpperBound, c.upper) << c.count;
    }
    TBalancedWindow<float> few;
    std::vector<float> closes(224, 1.0f);
    EXPECT_EQ(few.SetSeries(closes.data(), 224), 0);
    EXPECT_EQ(few.FindWindow(), 0);
}

TEST(TBalancedWindow, PositionOfTheLastClose)
{
    std::vector<float> up{1, 2, 3, 4}, down{4, 3, 2, 1}, flat{2, 2, 2, 2}, mid{1, 5, 3};
    const struct {
        std::vector<float>* closes;
        double position;
        int side;
    } cases[] = {{&up, 1.0, 1}, {&down, -1.0, -1}, {&flat, -1.0, -1}, {&mid, 0.0, 0}};
    for (const auto& c : cases) {
        TBalancedWindow<float> w;
        w.Closes = c.closes->data();
        w.Count = static_cast<int>(c.closes->size());
        ASSERT_EQ(w.CalcPosition(), 1);
        EXPECT_EQ(w.Position, c.position);
        EXPECT_EQ(w.PositionSide, c.side);
    }
    // From the first close: an early low widens the window's range.
    std::vector<float> dip{0, 10, 20, 15};
    // From index 1 the range is 10 to 20 and 15 is its middle, hence 0. With the first close
    // included it is 0 to 20, hence 2 * 15 / 20 - 1 = 0.5.
    TBalancedWindow<float> w;
    w.Closes = dip.data();
    w.Count = 4;
    w.StartIndex = 1;
    w.CalcPosition();
    EXPECT_DOUBLE_EQ(w.Position, 0.0);
    w.RangeFromFirst = 1;
    w.CalcPosition();
    EXPECT_DOUBLE_EQ(w.Position, 0.5);
    TBalancedWindow<float> none;
    EXPECT_EQ(none.CalcPosition(), 0);
}

TEST(TBalancedWindow, SearchKeepsTheFirstSmallestPosition)
{
    for (int n : {826, 1200, 3000}) {
        const std::vector<float> closes = Wave(n);
        TBalancedWindow<float> w;
        ASSERT_EQ(w.SetSeries(closes.data(), n), 1);
        ASSERT_EQ(w.FindWindow(), 1);
        double best = 100;
        int bestStart = -1;
        // 826 closes give equal bounds (375, 375), which leaves nothing to scan; the expected
        // start is then 225.
        if (w.UpperBound - w.LowerBound < 1) {
            bestStart = 225;
            best = std::fabs(SlowPosition(closes, 225, false));
        } else {
            // The scan runs downwards, leaves the lower bound out and replaces the best only on a
            // strictly smaller value, so among equals the highest start wins.
            for (int s = w.UpperBound; s > w.LowerBound; --s) {
                const double p = std::fabs(SlowPosition(closes, s, false));
                if (p < best) {
                    best = p;
                    bestStart = s;
                }
                if (best == 0) break;
            }
        }
        EXPECT_EQ(w.EntriesUsed, n - bestStart) << n;
        EXPECT_DOUBLE_EQ(std::fabs(w.Position), best) << n;
    }
}
