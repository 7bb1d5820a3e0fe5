/*
 * Checks the matrix of absolute correlations between the sliding windows of one series against a
 * plain cell-by-cell reading. A generated series goes through both ways, and the cells and the
 * summary figures must agree. Further tests cover windows without spread, float input, the reuse
 * of the matrix's memory, and calls that must be refused or cancelled.
 */
#include "foundation/analysis/WindowCorrelation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/analysis/SeriesStats.h"

namespace {

// A noisy wave, with a flat stretch when asked: windows inside it have no spread at all.
std::vector<double> WindowSeries(int n, double step, int flatFrom = -1, int flatTo = -1)
{
    std::vector<double> x(static_cast<size_t>(n));
    unsigned state = 12345;
    for (int i = 0; i < n; ++i) {
        // A fixed seed and unsigned arithmetic, which wraps in a defined way, make the series the
        // same on every run. The noise lies in [-0.5, 0.5) and moves the wave by at most 0.15.
        state = state * 1103515245u + 12345u;
        const double noise = static_cast<double>((state >> 16) & 0x7fff) / 32768.0 - 0.5;
        x[static_cast<size_t>(i)] = std::sin(i * step) + 0.3 * noise;
    }
    // The flat stretch is half open, and the default of -1 fails the i >= 0 test at once. It
    // overwrites finished values, so the bars around it are the same with or without it.
    for (int i = flatFrom; i >= 0 && i < flatTo && i < n; ++i)
        x[static_cast<size_t>(i)] = 0.25;
    return x;
}

// The matrix as the correlation helper gives it cell by cell, with its counts.
struct SlowReading {
    std::vector<double> cells;
    double count = 0, sum = 0;
};

template <class T> SlowReading ReadSlowly(const std::vector<T>& x, int window, double threshold)
{
    // A series of n values gives n - window windows, starting at 0 to n - window - 1; the one that
    // ends on the very last value is not counted.
    const int g = static_cast<int>(x.size()) - window;
    SlowReading slow;
    slow.cells.resize(static_cast<size_t>(g) * g);
    for (int a = 0; a < g; ++a)
        for (int b = 0; b < g; ++b) {
            double r = 0;
            CalcCorrelationCoef(&x[static_cast<size_t>(a)], &x[static_cast<size_t>(b)], window, &r);
            r = std::fabs(r);
            slow.cells[static_cast<size_t>(a) * g + b] = r;
            slow.sum += r;
            // A cell equal to the threshold counts, and so do the diagonal cells, where a window
            // meets itself.
            slow.count += r >= threshold ? 1 : 0;
        }
    return slow;
}

} // namespace

TEST(WindowCorrelation, EveryCellMatchesThePairwiseCoefficientAndTheCountsFollow)
{
    const struct {
        // The second case has windows lying wholly in its flat stretch, with starts 30 to 49. The
        // last leaves only 23 - 21 = 2 windows, the smallest matrix accepted.
        int n, window, flatFrom, flatTo;
    } cases[] = {{120, 21, -1, -1}, {97, 21, 30, 70}, {60, 5, -1, -1}, {23, 21, -1, -1}};
    for (const auto& c : cases) {
        const std::vector<double> x = WindowSeries(c.n, 0.17, c.flatFrom, c.flatTo);
        const double threshold = CalcCorrelationThreshold(c.window, 0.05);
        const SlowReading slow = ReadSlowly(x, c.window, threshold);
        CWindowCorrelationMatrix matrix;
        TWindowCorrelationStats stats;
        ASSERT_TRUE(CalcWindowCorrelations(x.data(), c.n, c.window, threshold, matrix, &stats)) << c.n;
        const int g = c.n - c.window;
        ASSERT_EQ(matrix.GetSide(), g);
        ASSERT_EQ(stats.windows, g);
        for (int a = 0; a < g; ++a)
            for (int b = 0; b < g; ++b)
                ASSERT_NEAR(matrix.At(a, b), slow.cells[static_cast<size_t>(a) * g + b], 1e-12)
                    << c.n << " cell " << a << "," << b;
        // The counts must match exactly, though cells may differ by 1e-12, so both ways have to
        // put each cell on the same side of the threshold.
        EXPECT_EQ(stats.count, slow.count) << c.n;
        // The share leaves out the diagonal: g is taken from the count and from the number of
        // cells. With g = 2 it is a share of 2 cells, while the mean below covers all 4.
        EXPECT_NEAR(stats.share, (slow.count - g) / (double(g) * g - g), 1e-15) << c.n;
        EXPECT_NEAR(stats.mean, slow.sum / (double(g) * g), 1e-12) << c.n;
    }
}

TEST(WindowCorrelation, AFlatWindowCorrelatesWithNothingNotEvenItself)
{
    const std::vector<double> x = WindowSeries(90, 0.3, 0, 40);
    CWindowCorrelationMatrix matrix;
    TWindowCorrelationStats stats;
    ASSERT_TRUE(CalcWindowCorrelations(x.data(), 90, 21, 0.343, matrix, &stats));
    // Window 0 covers bars 0 to 20, all 0.25, so its variance is 0 and the coefficient would be 0
    // / 0. Such a cell reads 0 even on the diagonal, where window 60 with its spread reads 1.
    EXPECT_EQ(matrix.At(0, 0), 0.0);
    EXPECT_EQ(matrix.At(5, 60), 0.0);
    EXPECT_NEAR(matrix.At(60, 60), 1.0, 1e-15);
}

TEST(WindowCorrelation, FloatValuesAreReadAsTheyStand)
{
    const std::vector<double> wide = WindowSeries(80, 0.11);
    const std::vector<float> x(wide.begin(), wide.end());
    const double threshold = CalcCorrelationThreshold(21, 0.05);
    const SlowReading slow = ReadSlowly(x, 21, threshold);
    CWindowCorrelationMatrix matrix;
    TWindowCorrelationStats stats;
    ASSERT_TRUE(CalcWindowCorrelations(x.data(), 80, 21, threshold, matrix, &stats));
    EXPECT_EQ(stats.count, slow.count);
    EXPECT_NEAR(stats.mean, slow.sum / (59.0 * 59.0), 1e-12);
}

TEST(WindowCorrelation, TheRoomGrowsWithSpareAndIsKeptForSimilarSides)
{
    CWindowCorrelationMatrix matrix;
    ASSERT_TRUE(matrix.SetSide(500));
    // The room is allocated for 100 more per side than asked: 500 gives 600 and 601 gives 701.
    EXPECT_EQ(matrix.GetCapacity(), 600u * 600u);
    const double* room = matrix.Cells();
    // Leaves a value in the last cell of the 500 matrix. The next side, 550, covers that position
    // in the same memory, so the zero check fails unless SetSide clears the cells it hands out.
    matrix.Cells()[499 * 500 + 499] = 7;
    for (int side : {550, 600, 420}) {
        ASSERT_TRUE(matrix.SetSide(side)) << side;
        EXPECT_EQ(matrix.Cells(), room) << side;
        EXPECT_EQ(matrix.GetCapacity(), 600u * 600u) << side;
        for (size_t k = 0; k < static_cast<size_t>(side) * side; ++k)
            ASSERT_EQ(matrix.Cells()[k], 0.0) << side << " cell " << k;
    }
    ASSERT_TRUE(matrix.SetSide(601));
    EXPECT_EQ(matrix.GetCapacity(), 701u * 701u);
    // A refused side leaves the matrix with side 0, not with the 601 it had before.
    EXPECT_FALSE(matrix.SetSide(-1));
    EXPECT_EQ(matrix.GetSide(), 0);
    matrix.Free();
    EXPECT_EQ(matrix.GetCapacity(), 0u);
    EXPECT_EQ(matrix.Cells(), nullptr);
}

TEST(WindowCorrelation, RefusesTooFewWindowsAndStopsWhenCancelled)
{
    const std::vector<double> x = WindowSeries(200, 0.2);
    CWindowCorrelationMatrix matrix;
    TWindowCorrelationStats stats;
    stats.mean = -5;
    // 22 values with a window of 21 make a single window, which has no other to be compared with.
    EXPECT_FALSE(CalcWindowCorrelations(x.data(), 22, 21, 0.3, matrix, &stats));
    EXPECT_FALSE(CalcWindowCorrelations(x.data(), 200, 1, 0.3, matrix, &stats));
    // The element type is spelled out because it cannot be deduced from nullptr.
    EXPECT_FALSE(CalcWindowCorrelations<double>(nullptr, 200, 21, 0.3, matrix, &stats));
    const std::atomic<int> cancel{1};
    EXPECT_FALSE(CalcWindowCorrelations(x.data(), 200, 21, 0.3, matrix, &stats, &cancel));
    // The preset mean survives all four calls: statistics are not written when a call is refused
    // or cancelled.
    EXPECT_EQ(stats.mean, -5);
}
