// Indicator routines over the whole daily S&P 500 history (about 5100 bars).
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/MovingAverages.h"
#include "foundation/TSeriesStats.h"
#include "foundation/Volatility.h"

namespace {

struct TPrices {
    std::vector<float> high, low, close, volume;
    int Size() const { return static_cast<int>(close.size()); }
};

const TPrices& Prices()
{
    static const TPrices prices = [] {
        TPrices p;
        std::ifstream in(std::string(ZEVA_SHARED_TESTDATA) + "/prices/SP500.csv");
        std::string line;
        std::getline(in, line);
        while (std::getline(in, line)) {
            std::stringstream fields(line);
            std::string f[7];
            for (std::string& s : f)
                std::getline(fields, s, ',');
            if (f[6].empty()) continue;
            p.high.push_back(std::stof(f[2]));
            p.low.push_back(std::stof(f[3]));
            p.close.push_back(std::stof(f[4]));
            p.volume.push_back(std::stof(f[6]));
        }
        return p;
    }();
    return prices;
}

template <class Fn> void RunOverSeries(benchmark::State& state, int history, Fn fn)
{
    const TPrices& p = Prices();
    if (p.Size() <= history) {
        state.SkipWithError("price file missing");
        return;
    }
    const int nOut = p.Size() - history;
    std::vector<float> out(static_cast<size_t>(nOut));
    for (auto _ : state) {
        benchmark::DoNotOptimize(fn(p, out.data(), nOut));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * nOut);
}

void BM_SimpleMovingAvg50(benchmark::State& state)
{
    RunOverSeries(state, 49, [](const TPrices& p, float* o, int m) {
        return CalcSimpleMovingAvg(p.close.data(), p.Size(), o, m, 50);
    });
}
void BM_ExpMovingAvg50(benchmark::State& state)
{
    RunOverSeries(state, 50, [](const TPrices& p, float* o, int m) {
        return CalcExpMovingAvg(p.close.data(), p.Size(), o, m, 50);
    });
}
void BM_RSI14(benchmark::State& state)
{
    RunOverSeries(state, 15, [](const TPrices& p, float* o, int m) {
        return CalcRSI(p.close.data(), p.Size(), o, m, 14);
    });
}
void BM_MACDHistogram(benchmark::State& state)
{
    RunOverSeries(state, 35, [](const TPrices& p, float* o, int m) {
        return CalcMACDHistogram(p.close.data(), p.Size(), o, m, 12, 26, 9);
    });
}
void BM_DirectionalMovement14(benchmark::State& state)
{
    RunOverSeries(state, 16, [](const TPrices& p, float* o, int m) {
        return CalcDirectionalMovement(p.close.data(), p.low.data(), p.high.data(), p.Size(), o, m, 14);
    });
}
void BM_PercentOfRange20(benchmark::State& state)
{
    RunOverSeries(state, 40, [](const TPrices& p, float* o, int m) {
        return CalcPercentOfRange(p.close.data(), p.Size(), o, m, 20, 2.0);
    });
}
void BM_MoneyFlowIndex20(benchmark::State& state)
{
    RunOverSeries(state, 20, [](const TPrices& p, float* o, int m) {
        return CalcMoneyFlowIndex(p.high.data(), p.low.data(), p.close.data(), p.volume.data(), p.Size(), o,
                                  m, 20, FALSE);
    });
}
void BM_ScaleTanh(benchmark::State& state)
{
    const TPrices& p = Prices();
    std::vector<float> work;
    for (auto _ : state) {
        state.PauseTiming();
        work = p.close;
        state.ResumeTiming();
        TSeriesStats<float> stats;
        benchmark::DoNotOptimize(stats.ScaleData(work.data(), static_cast<int>(work.size()), 3, -0.9, 0.9));
    }
    state.SetItemsProcessed(state.iterations() * p.Size());
}

BENCHMARK(BM_SimpleMovingAvg50);
BENCHMARK(BM_ExpMovingAvg50);
BENCHMARK(BM_RSI14);
BENCHMARK(BM_MACDHistogram);
BENCHMARK(BM_DirectionalMovement14);
BENCHMARK(BM_PercentOfRange20);
BENCHMARK(BM_MoneyFlowIndex20);
BENCHMARK(BM_ScaleTanh);

} // namespace
