// The network engine on a 10-30-1 network over the daily S&P 500 closes (ten lagged closes in,
// the next close out): the forward pass, one training presentation, a training pass and the
// test-window error.
#include <benchmark/benchmark.h>

#include <memory>

#include "servers/synaptor/SynaptorImp.h"
#include "servers/synaptor/SynaptorRandom.h"
#include "servers/synaptor/tests/PriceWindowData.h"

namespace {

constexpr int kInputs = 10;
constexpr int kHidden = 30;
// Weights and biases of 10-30-1: 10 x 30 + 30 + 30 x 1 + 1.
constexpr int kConnections = kInputs * kHidden + kHidden + kHidden + 1;

// The net is declared last and so destroyed first, while the prices and the set it was linked with
// still exist.
struct TBenchNet {
    explicit TBenchNet(DWORD features) : prices(ReadSP500Closes())
    {
        // The generator is seeded before the network is linked and initialised, so that whatever
        // they draw from it repeats from run to run.
        GetSynaptorRandom().SetSeed(kServerRandomSeed);
        net.GetMathThresholds().SetProcessorFeatures(features);
        LinkCloseNetwork(net, prices, kInputs, kHidden, set);
        net.InitializeNN();
        net.SetTrainingFlag(1);
    }
    TPriceWindowData<float> prices;
    TStandInSet set;
    TSynaptorImp<float> net;
};

// Built on the first call and shared by all the benchmarks here, so training done in one is still
// in the net when the next begins. Running a filtered selection therefore changes the state a
// later benchmark starts from.
TBenchNet& Net()
{
    static TBenchNet bench(GetModuleMathThresholds().GetProcessorFeatures());
    return bench;
}

void BM_ForwardPass(benchmark::State& state)
{
    TBenchNet& b = Net();
    if (b.prices.data.m_nDataEntries < 1000) {
        state.SkipWithError("price file missing");
        return;
    }
    TTrainingData<float>& data = b.prices.data;
    const int entry = data.TrainLWB + 500;
    // Presented once, outside the timing, so the loop repeats the forward pass alone over the same
    // entry. The size check above comes first because this entry lies 500 past the lower training
    // bound.
    b.net.PresentEntry(data, 0, entry, false, false);
    for (auto _ : state) {
        benchmark::DoNotOptimize(b.net.ForwardPass(0));
        benchmark::ClobberMemory();
    }
    state.counters["connections/s"] =
        benchmark::Counter(double(state.iterations()) * kConnections, benchmark::Counter::kIsRate);
}

void BM_TrainingPresentation(benchmark::State& state)
{
    TBenchNet& b = Net();
    if (b.prices.data.m_nDataEntries < 1000) {
        state.SkipWithError("price file missing");
        return;
    }
    TTrainingData<float>& data = b.prices.data;
    // Both locks are taken once, the net's before the data's, and held until the function returns,
    // so the loop does not time locking.
    CSingleLock lock(&b.net.GetObjectLock(), TRUE);
    CSingleLock dataLock(&data.GetDataLock(), TRUE);
    for (auto _ : state) {
        // The draw of the entry is part of the measured time.
        benchmark::DoNotOptimize(b.net.PresentEntry(data, 0, data.DrawTrainEntry(), true, true));
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_TrainingPass(benchmark::State& state)
{
    TBenchNet& b = Net();
    // Worked out here, not reported by Train, with the fraction cut off: 9010 training entries
    // count as 450 presentations per pass.
    const int presentations = static_cast<int>(0.05 * b.prices.data.TrainEntries);
    for (auto _ : state)
        benchmark::DoNotOptimize(b.net.Train());
    state.counters["presentations/s"] =
        benchmark::Counter(double(state.iterations()) * presentations, benchmark::Counter::kIsRate);
}

// The test window (about 500 entries) presented with the error flag alone, as the training thread
// measures it after every pass.
void BM_ComputeTestError(benchmark::State& state)
{
    TBenchNet& b = Net();
    const TTrainingData<float>& data = b.prices.data;
    // The upper bound is not counted: bounds of 9000 and 9500 give 500 entries.
    const int entries = data.TestUPB - data.TestLWB;
    for (auto _ : state)
        benchmark::DoNotOptimize(b.net.ComputeTestError(0));
    state.counters["entries/s"] =
        benchmark::Counter(double(state.iterations()) * entries, benchmark::Counter::kIsRate);
    state.counters["entries"] = entries;
}

// Registered first, so in a full run the forward pass is measured before the two training
// benchmarks change the shared weights.
BENCHMARK(BM_ForwardPass);
BENCHMARK(BM_TrainingPresentation);
BENCHMARK(BM_TrainingPass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComputeTestError)->Unit(benchmark::kMicrosecond);

} // namespace
