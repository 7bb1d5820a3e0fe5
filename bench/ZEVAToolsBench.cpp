// The tools server's computations: the cycle analysis of 8192 closes of the daily S&P 500 (the
// history continued by itself to that length), and its Fourier transform alone; the pre-screening
// of the last 2000 of those closes (the 1979 x 1979 window-correlation matrix, its counts and mean)
// and of 50 generated series one after the other with the matrix kept.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "bench/SharedPrices.h"

#include "foundation/analysis/SeriesStats.h"
#include "foundation/analysis/SpectrumAnalyzer.h"
#include "foundation/analysis/WindowCorrelation.h"
#include "interfaces/TSeriesStats.h"
#include "servers/zevatools/tools/CrossCorrelationMath.h"
#include "servers/zevatools/tools/CycleAnalysisMath.h"
#include "servers/zevatools/tools/PreScreenAnalysis.h"

namespace {

constexpr size_t kCycleCloses = 8192;

const std::vector<double>& Closes()
{
    // Each added copy starts at the last close so far: a history from 100 to 300 is scaled by 3,
    // so the copy begins at 300 and the join shows no jump.
    static const std::vector<double> closes = ContinuedSharedCloses<double>(kCycleCloses);
    return closes;
}

void BM_CycleAnalysis(benchmark::State& state)
{
    const std::vector<double>& c = Closes();
    const stCycleAnalysisSettings everyTransform{1, 1, 1, 1, 1, 25};
    CSpectrumAnalyzer engine;
    // One share for every two closes, so 8192 closes give 4096. Like the engine and the sorter,
    // the buffer is made once and reused by every pass.
    std::vector<double> shares(c.size() / 2);
    TSorter<double> sorter;
    stCycleResult result;
    for (auto _ : state) {
        RunCycleAnalysis(engine, c.data(), static_cast<int>(c.size()), everyTransform, shares.data(), sorter,
                         &result);
        benchmark::DoNotOptimize(result);
    }
    // Guards the amount of work: timings could not be compared if another length had been
    // analysed.
    if (result.N != 4096) state.SkipWithError("the closes did not give N = 4096");
}
BENCHMARK(BM_CycleAnalysis);

void BM_FFT(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<double>& c = Closes();
    CFourierTransform fft;
    // Two doubles for each complex value, so 512 points take 1024. No imaginary input is passed.
    std::vector<double> packed(2 * static_cast<size_t>(n));
    fft.PackComplex(c.data(), nullptr, packed.data(), n);
    std::vector<double> work(packed.size());
    for (auto _ : state) {
        // The transform overwrites its input, so each pass starts from a fresh copy; without it,
        // the second pass would transform the first one's output. The copy is part of the measured
        // time.
        std::copy(packed.begin(), packed.end(), work.begin());
        fft.Transform(work.data(), n, 1);
        benchmark::DoNotOptimize(work.data());
    }
}
BENCHMARK(BM_FFT)->Arg(512)->Arg(4096);

void BM_PreScreenWindowCorrelations(benchmark::State& state)
{
    const std::vector<double>& c = Closes();
    // A copy, because the scaling changes the values in place and Closes() is shared with the
    // other benchmarks.
    std::vector<double> scaled(c.end() - kPreScreenMostAnalysed, c.end());
    TSeriesStats<double> scaling;
    scaling.ScaleData(scaled.data(), kPreScreenMostAnalysed, 2, -1, 1);
    const double threshold = CalcCorrelationThreshold(kPreScreenFirstWindow, kPreScreenAlpha);
    CWindowCorrelationMatrix matrix;
    TWindowCorrelationStats stats;
    for (auto _ : state) {
        CalcWindowCorrelations(scaled.data(), kPreScreenMostAnalysed, kPreScreenFirstWindow, threshold,
                               matrix, &stats);
        benchmark::DoNotOptimize(stats);
    }
    if (matrix.GetSide() != 1979) state.SkipWithError("the matrix is not 1979 x 1979");
}
BENCHMARK(BM_PreScreenWindowCorrelations)->Unit(benchmark::kMillisecond);

// 50 random walks of 2000 to 2490 closes, each analysed as the pre-screener does, with one matrix.
void BM_PreScreenFiftySeries(benchmark::State& state)
{
    constexpr int kSeries = 50;
    std::vector<std::vector<double>> series;
    unsigned seed = 20240720;
    for (int s = 0; s < kSeries; ++s) {
        std::vector<double> closes(static_cast<size_t>(2000 + 10 * s));
        double price = 50;
        for (double& close : closes) {
            // Unsigned arithmetic wraps by definition, so the fixed seed gives the same walks on
            // every run.
            seed = seed * 1103515245u + 12345u;
            // Each step lies from -2% to just under +2%: a draw of 24576 gives 0.75, then 0.25 x
            // 0.04 = 0.01, and a price of 50 becomes 50.5. The price can never reach zero.
            price *= 1 + (static_cast<double>((seed >> 16) & 0x7fff) / 32768.0 - 0.5) * 0.04;
            close = price;
        }
        series.push_back(std::move(closes));
    }
    // The series grow by 10 closes each, so the last is the longest and this buffer holds any of
    // them.
    std::vector<double> work(series.back().size());
    CWindowCorrelationMatrix matrix;
    int analysed = 0;
    for (auto _ : state) {
        for (const std::vector<double>& closes : series) {
            std::copy(closes.begin(), closes.end(), work.begin());
            TPreScreenResult result;
            // The comparison adds 1 for an analysed series and 0 otherwise, so three iterations
            // must end at 150.
            analysed += AnalysePreScreenSeries(work.data(), nullptr, static_cast<int>(closes.size()), matrix,
                                               nullptr, &result) == PRESCREEN_ANALYSED;
            benchmark::DoNotOptimize(result.Chaos);
        }
    }
    if (analysed != kSeries * static_cast<int>(state.iterations()))
        state.SkipWithError("a series was not analysed");
}
BENCHMARK(BM_PreScreenFiftySeries)->Unit(benchmark::kMillisecond);

// Two aligned series of 722 entries: the shared closes and the same closes three entries later.
constexpr int kPairEntries = 722;

void PairOfSeries(std::vector<double>* first, std::vector<double>* second)
{
    const std::vector<double>& c = Closes();
    first->assign(c.begin(), c.begin() + kPairEntries);
    // second[i] equals first[i + 3], so at least 725 closes are needed.
    second->assign(c.begin() + 3, c.begin() + 3 + kPairEntries);
}

void BM_CrossCorrelationMatrix(benchmark::State& state)
{
    std::vector<double> a, b, matrix;
    PairOfSeries(&a, &b);
    BOOL outOfSync = FALSE;
    for (auto _ : state) {
        ComputeCorrelationMatrix(a.data(), b.data(), kPairEntries, 600, 0, 5, 50, matrix, &outOfSync);
        benchmark::DoNotOptimize(matrix.data());
    }
    // Window lengths 5 to 50 make 46 rows, each of 600 entries.
    if (matrix.size() != 46u * 600u || outOfSync) state.SkipWithError("not a complete 46 x 600 matrix");
}
BENCHMARK(BM_CrossCorrelationMatrix)->Unit(benchmark::kMillisecond);

void BM_CrossCorrelationLagSearch(benchmark::State& state)
{
    std::vector<double> a, b, matrix;
    PairOfSeries(&a, &b);
    stSpanStatistics stats;
    int best = 0;
    for (auto _ : state) {
        // Starts anew in each iteration, which tries 30 lags. The strict comparison below keeps
        // the earlier lag on a tie.
        double bestConfidence = -100.0;
        for (int lag = -15; lag <= 15; ++lag) {
            if (lag == 0) continue;
            BOOL outOfSync = FALSE;
            ComputeCorrelationMatrix(a.data(), b.data(), kPairEntries, 600, lag, 5, 50, matrix, &outOfSync);
            // The row length grows with the lag's distance from zero: for -3 it is 603.
            CalcSpanStatistics(matrix.data(), 46, 600 + std::abs(lag), lag, &stats);
            const double confidence = CalcCorrelationConfidence(stats.totalAverage, stats.lastAverage);
            if (confidence > bestConfidence) {
                bestConfidence = confidence;
                best = lag;
            }
        }
        benchmark::DoNotOptimize(best);
    }
    // The second series runs three entries ahead of the first, which this search expresses as a
    // negative lag.
    if (best != -3) state.SkipWithError("the search did not find the copy three entries later");
}
BENCHMARK(BM_CrossCorrelationLagSearch)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
