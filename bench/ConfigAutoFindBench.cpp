// The data processing page's "Auto Find" over the largest range the page offers: 9625 closes of
// the daily S&P 500 (the history continued by itself to that length), every start of the date
// slider tried. It runs on the user-interface thread, so it must stay well under 100 ms.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/SharedPrices.h"

#include "servers/zevaconfig/DataProcessingMath.h"

namespace {

const std::vector<float>& Closes()
{
    static const std::vector<float> closes = ContinuedSharedCloses<float>(dataprocessing::kMaxSliderEntries);
    return closes;
}

void BM_AutoFind(benchmark::State& state)
{
    const std::vector<float>& c = Closes();
    const int entries = static_cast<int>(c.size());
    const dataprocessing::TSliderBounds bounds = dataprocessing::DateSliderBounds(entries);
    int tried = 0;
    for (auto _ : state) {
        const dataprocessing::TAutoFindResult found =
            dataprocessing::AutoFindRangeStart(c.data(), entries, bounds.minimum, bounds.maximum);
        tried = found.tried;
        benchmark::DoNotOptimize(found);
    }
    state.counters["starts"] = tried;
    state.SetItemsProcessed(state.iterations() * tried);
}
BENCHMARK(BM_AutoFind)->Unit(benchmark::kMillisecond);

// One ratio as every redraw of the page computes it, over the whole range.
void BM_CenteredRatio(benchmark::State& state)
{
    const std::vector<float>& c = Closes();
    const int entries = static_cast<int>(c.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(dataprocessing::ComputeCenteredRatio(c.data(), entries, 0));
}
BENCHMARK(BM_CenteredRatio)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
