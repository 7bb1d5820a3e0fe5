// The tools server's computations: the cycle analysis of 8192 closes of the daily S&P 500 (the
// history continued by itself to that length), and its Fourier transform alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench/SharedPrices.h"

#include "foundation/analysis/SpectrumAnalyzer.h"
#include "servers/zevatools/tools/CycleAnalysisMath.h"

namespace {

constexpr size_t kCycleCloses = 8192;

const std::vector<double>& Closes()
{
    static const std::vector<double> closes = ContinuedSharedCloses<double>(kCycleCloses);
    return closes;
}

void BM_CycleAnalysis(benchmark::State& state)
{
    const std::vector<double>& c = Closes();
    const stCycleAnalysisSettings everyTransform{1, 1, 1, 1, 1, 25};
    CSpectrumAnalyzer engine;
    std::vector<double> shares(c.size() / 2);
    TSorter<double> sorter;
    stCycleResult result;
    for (auto _ : state) {
        RunCycleAnalysis(engine, c.data(), static_cast<int>(c.size()), everyTransform, shares.data(), sorter,
                         &result);
        benchmark::DoNotOptimize(result);
    }
    if (result.N != 4096) state.SkipWithError("the closes did not give N = 4096");
}
BENCHMARK(BM_CycleAnalysis);

void BM_FFT(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<double>& c = Closes();
    CFourierTransform fft;
    std::vector<double> packed(2 * static_cast<size_t>(n));
    fft.PackComplex(c.data(), nullptr, packed.data(), n);
    std::vector<double> work(packed.size());
    for (auto _ : state) {
        std::copy(packed.begin(), packed.end(), work.begin());
        fft.Transform(work.data(), n, 1);
        benchmark::DoNotOptimize(work.data());
    }
}
BENCHMARK(BM_FFT)->Arg(512)->Arg(4096);

} // namespace

BENCHMARK_MAIN();
