/*
 * Checks the cycle analysis from a list of closes to the text of its legend. A helper runs the
 * analysis with a fresh spectrum engine and gathers the power shares, their ranking and the result
 * record, which the tests then compare with series whose spectrum is known. The rules around it,
 * such as the analysed length, the number of bars shown, the class names and the example series,
 * are tested on their own.
 */
#include "servers/zevatools/tools/CycleAnalysisMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "foundation/analysis/Random.h"
#include "foundation/analysis/SpectrumAnalyzer.h"

namespace {

// The five leading settings are 0, so the closes reach the spectrum unchanged and its bins can be
// worked out by hand.
stCycleAnalysisSettings NoTransforms()
{
    return stCycleAnalysisSettings{0, 0, 0, 0, 0, 25};
}

// Keeps what one run produced together, so that the ranking and the shares it was made from live
// equally long.
struct CycleRun {
    std::vector<double> shares;
    TSorter<double> sorter;
    stCycleResult result;
    BOOL ok = FALSE;
};

void RunCycles(const std::vector<double>& closes, const stCycleAnalysisSettings& settings, CycleRun& run)
{
    CSpectrumAnalyzer engine;
    // A share is not negative, so a -1 that remains marks an entry the run did not write. There is
    // one slot per close, more than the L shares need.
    run.shares.assign(closes.size(), -1.0);
    run.ok = RunCycleAnalysis(engine, closes.data(), static_cast<int>(closes.size()), settings,
                              run.shares.data(), run.sorter, &run.result);
}

} // namespace

TEST(CycleAnalysisMath, TheAnalysedLengthIsTheLargestPowerOfTwoBelowTheBars)
{
    // The length lies strictly below the bars: 1024 bars give 512 and 1025 give 1024. Fewer than
    // 16 bars give 0 rather than a shorter length.
    const struct {
        int bars, n;
    } cases[] = {{15, 0}, {16, 8}, {17, 16}, {1000, 512}, {1024, 512}, {1025, 1024}, {8192, 4096}};
    for (const auto& c : cases)
        EXPECT_EQ(CycleAnalysisLength(c.bars), c.n) << c.bars;
}

TEST(CycleAnalysisMath, ACosineOfPeriod32PutsAllPowerInBin16AndTheLegendNamesIts32Bars)
{
    std::vector<double> closes(600);
    // The last 512 closes are analysed; the first ones must not matter.
    for (size_t i = 0; i < closes.size(); ++i)
        closes[i] = 100 + std::cos(2 * std::numbers::pi * static_cast<double>(i - 88) / 32);
    CycleRun run;
    RunCycles(closes, NoTransforms(), run);
    ASSERT_TRUE(run.ok);
    EXPECT_EQ(run.result.N, 512);
    EXPECT_EQ(run.result.L, 256);
    // Entry 0 stands for bin 1, so bin 16 is entry 15. The legend turns it back into 512 / 16 = 32
    // bars.
    EXPECT_EQ(run.sorter.GetIndex(0), 15);
    // The level of 100 takes no share: the constant part is not among the bins.
    EXPECT_NEAR(run.shares[15], 1.0, 1e-9);
    const stCycleLegendRow row = FormatCycleLegendRow(run.sorter, 0, run.result.N, FALSE);
    EXPECT_EQ(row.length, "32");
    EXPECT_EQ(row.label, "  day cycle at ");
    EXPECT_EQ(row.share, "100.00%");
    EXPECT_EQ(FormatCycleLegendRow(run.sorter, 0, run.result.N, TRUE).label, "  point cycle at ");
}

TEST(CycleAnalysisMath, SixteenBarsGiveFourBinsAllShown)
{
    std::vector<double> closes(16);
    for (int i = 0; i < 16; ++i)
        closes[static_cast<size_t>(i)] = 50 + (i % 3);
    CycleRun run;
    RunCycles(closes, stCycleAnalysisSettings{}, run);
    ASSERT_TRUE(run.ok);
    EXPECT_EQ(run.result.N, 8);
    EXPECT_EQ(run.result.L, 4);
    // Four bins are fewer than the usual 60 shown, so the count is held to L.
    EXPECT_EQ(run.result.shown, 4);
    EXPECT_EQ(run.sorter.GetCount(), 4);
}

TEST(CycleAnalysisMath, FewerThanSixteenBarsAreNotAnalysed)
{
    CycleRun run;
    RunCycles(std::vector<double>(15, 1.0), NoTransforms(), run);
    EXPECT_FALSE(run.ok);
}

TEST(CycleAnalysisMath, AConstantSeriesCentredHasNoPowerAndListsZeroShares)
{
    stCycleAnalysisSettings centred = NoTransforms();
    centred.CenterData = 1;
    CycleRun run;
    RunCycles(std::vector<double>(100, 42.0), centred, run);
    ASSERT_TRUE(run.ok);
    for (int i = 0; i < run.result.L; ++i)
        EXPECT_EQ(run.shares[static_cast<size_t>(i)], 0.0);
    EXPECT_EQ(FormatCycleLegendRow(run.sorter, 0, run.result.N, FALSE).share, "0.00%");
}

TEST(CycleAnalysisMath, StrongBinsBeyond58WidenTheShownBarsUpToL)
{
    // The count is the strongest entry plus 2, but at least 60 and at most L. Entry 59 gives 61,
    // entry 255 would give 257 and is held to 256, and L = 32 wins over the minimum of 60.
    const struct {
        int strongest;
        int L;
        int shown;
    } cases[] = {{10, 256, 60}, {58, 256, 60}, {59, 256, 61}, {100, 256, 102}, {255, 256, 256}, {3, 32, 32}};
    for (const auto& c : cases) {
        // The weaker bins fall with their index, so that the ranking below the strongest is known.
        std::vector<double> shares(static_cast<size_t>(c.L));
        // The largest of these is 256 * 1e-6, far below the 1.0 set next.
        for (int i = 0; i < c.L; ++i)
            shares[static_cast<size_t>(i)] = 1e-6 * (c.L - i);
        shares[static_cast<size_t>(c.strongest)] = 1.0;
        TSorter<double> sorter;
        sorter.SetSize(c.L);
        sorter.SetKeys(shares.data(), c.L, c.L);
        sorter.Sort(TRUE);
        EXPECT_EQ(CycleShownCount(sorter, c.L), c.shown) << c.strongest;
    }
}

TEST(CycleAnalysisMath, TheDifferencePeriodIsNamedByItsClass)
{
    // The pairs sit on both sides of the class limits: 13 and 14, 25 and 26, 49 and 50, 99 and
    // 100.
    const struct {
        int period;
        const char* text;
    } cases[] = {{1, "(Daily)"},
                 {2, "(Very Short Term)"},
                 {13, "(Very Short Term)"},
                 {14, "(Short Term)"},
                 {25, "(Short Term)"},
                 {26, "(Minor Intermediate)"},
                 {49, "(Minor Intermediate)"},
                 {50, "(Intermediate)"},
                 {99, "(Intermediate)"},
                 {100, "(Long Term)"},
                 {200, "(Long Term)"}};
    for (const auto& c : cases)
        EXPECT_STREQ(CyclePeriodClass(c.period), c.text) << c.period;
}

TEST(CycleAnalysisMath, TheExampleSeriesStepsWithinOnePercent)
{
    CRandomGenerator random(53, 8);
    // A fixed seed makes the random steps the same in each run.
    random.SetSeed(12345);
    std::vector<double> x(kExampleLength);
    MakeCycleExampleSeries(x.data(), kExampleLength, random);
    EXPECT_EQ(x[0], 40.0);
    // A constant series would also keep within one percent, so at least one step has to differ
    // from 0.
    bool moved = false;
    for (int i = 1; i < kExampleLength; ++i) {
        const double step = x[static_cast<size_t>(i)] / x[static_cast<size_t>(i - 1)] - 1;
        EXPECT_LE(std::abs(step), 0.01 + 1e-12) << i;
        moved |= step != 0;
    }
    EXPECT_TRUE(moved);
}
