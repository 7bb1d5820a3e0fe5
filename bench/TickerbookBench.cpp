// The security data object's window statistics and chaos score over the last 2000 closes of the
// daily S&P 500 history.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/SharedPrices.h"
#include "servers/tickerbook/TickerbookStats.h"

namespace {

const std::vector<float>& Closes()
{
    // Read once, on the first call, which both benchmarks make before their timed loops.
    static const std::vector<float> closes = [] {
        std::vector<float> c = ReadSharedCloses<float>();
        // Drops the oldest closes: of 6000, the first 4000 go. A shorter history is kept whole.
        if (c.size() > 2000) c.erase(c.begin(), c.end() - 2000);
        return c;
    }();
    return closes;
}

void BM_WindowStats(benchmark::State& state)
{
    const std::vector<float>& c = Closes();
    for (auto _ : state)
        benchmark::DoNotOptimize(CalcWindowStats(c.data(), static_cast<int>(c.size())));
}
BENCHMARK(BM_WindowStats);

void BM_ChaosScore(benchmark::State& state)
{
    const std::vector<float>& c = Closes();
    double score = 0;
    for (auto _ : state) {
        // The score is handed to DoNotOptimize on each pass so that the calculation cannot be
        // dropped as unused.
        CalcChaosScore(c.data(), static_cast<int>(c.size()), 0.3, &score);
        benchmark::DoNotOptimize(score);
    }
}
BENCHMARK(BM_ChaosScore)->Unit(benchmark::kMillisecond);

} // namespace
