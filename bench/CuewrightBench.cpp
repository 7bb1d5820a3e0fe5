// The trade simulation over the whole daily S&P 500 history with a fixed signal array, one
// moving-average profit computation over its last 850 bars, one generation of the
// moving-average trade system (100 members, 850 entries), and one network profit computation
// over a window of 170 bars of the S&P 500 input series.
#include <benchmark/benchmark.h>

#include <thread>

#include <string>
#include <vector>

#include "foundation/system/SystemInfo.h"
#include "platform/core/Bstr.h"
#include "servers/cognitor/BaseNN.h"
#include "servers/cuewright/GNInputs.h"
#include "servers/cuewright/TradeSignal.h"
#include "servers/cuewright/TradeSignalGN.h"
#include "servers/cuewright/TradeSignalGNImp.h"
#include "servers/cuewright/TradeSignalMAImp.h"
#include "servers/cuewright/TradeSystemGNImp.h"
#include "servers/cuewright/TradeSystemMAImp.h"
#include "servers/cuewright/tests/PriceHistory.h"
#include "servers/ingestor/Data.h"

namespace {

using PriceHistory = TPriceHistory;

const PriceHistory& History()
{
    static const PriceHistory history =
        ReadPriceHistory(std::string(ZEVA_TESTDATA) + "/prices/SP500.csv");
    return history;
}

// Points the record at `bars` bars of the history from `first` on, with an IData of the symbol
// SP500; FALSE without a Data object.
BOOL AttachHistory(TTradeSysData<float>& d, int first, int bars)
{
    const PriceHistory& h = History();
    d.ClosePrices = const_cast<float*>(h.close.data()) + first;
    d.OpenPrices = const_cast<float*>(h.open.data()) + first;
    d.HighPrices = const_cast<float*>(h.high.data()) + first;
    d.LowPrices = const_cast<float*>(h.low.data()) + first;
    d.Volumes = const_cast<float*>(h.volume.data()) + first;
    d.BarTimes = const_cast<__time64_t*>(h.dates.data()) + first;
    d.BarCount = d.BarsInUse = bars;
    if (CreateComObject<CData>(nullptr, nullptr, IID_IData, reinterpret_cast<void**>(&d.Engines.m_pData)) !=
        S_OK)
        return FALSE;
    CComBSTR none(""), symbol("SP500");
    d.Engines.m_pData->Initialize(DATA_TYPE_FLOAT, bars, 0, FALSE, none, none, symbol);
    return TRUE;
}

// Long for 30 bars, out for 20, over and over.
void BM_SimulatorRun(benchmark::State& state)
{
    const PriceHistory& h = History();
    const int n = h.Count();
    TTradeSysParams params;
    TProfitAndLoss record;
    TTradeSimulator simulator;
    simulator.AddGroup("SP500", 0);
    TTransactionsGroup* group = simulator.FindGroup("SP500");
    for (auto _ : state) {
        simulator.Reset(FALSE);
        simulator.SetParams(&params);
        record.SetPriceData(h.dates.data(), h.close.data(), h.open.data(), h.high.data(), h.low.data(),
                            h.volume.data(), n);
        record.AttachParams(&params);
        record.SetRuleMode(2);
        record.TotalBars = n;
        record.AllocSignalArrays(n, 0);
        for (int i = 0; i < n; ++i)
            record.Signals[i] = i % 50 < 30 ? 1 : -1;
        group->SetProfitAndLoss(&record, FALSE);
        benchmark::DoNotOptimize(simulator.Run("SP500"));
        group->SetProfitAndLoss(nullptr, FALSE);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n);
}
BENCHMARK(BM_SimulatorRun)->Unit(benchmark::kMicrosecond);

// Periods 10 and 50, simple averages, over the last 850 bars.
void BM_MAComputeProfit850(benchmark::State& state)
{
    const PriceHistory& h = History();
    TTradeSysParams params;
    params.Symbol = "SP500";
    TTradeSysData<float> data(212, &params);
    if (!AttachHistory(data, 0, h.Count())) {
        state.SkipWithError("no Data object");
        return;
    }

    CTradeSignalMAImp signal;
    signal.m_FastPeriod = 10;
    signal.m_SlowPeriod = 50;
    signal.m_FastMethod = signal.m_SlowMethod = 0;
    signal.m_BuyLongThreshold = signal.m_SellLongThreshold = 0.0f;
    signal.Initialize(&data);
    TComputeProfitParams request;
    request.RangeStart = h.Count() - 851;
    request.RangeLength = 850;
    request.ReferenceBarCount = h.Count();
    request.Close = data.ClosePrices;
    request.Open = data.OpenPrices;
    request.High = data.HighPrices;
    request.Low = data.LowPrices;
    request.Volume = data.Volumes;
    request.Dates = data.BarTimes;
    request.OverrideBarCount = h.Count();
    for (auto _ : state) {
        if (signal.ComputeProfit(&request) != 1) {
            state.SkipWithError("the computation failed");
            break;
        }
    }
    data.Engines.ReleaseAll();
}
BENCHMARK(BM_MAComputeProfit850)->Unit(benchmark::kMicrosecond);

// One turn of the training loop: the evaluation of every member on a window and the test range,
// the ranking, the breeding and the challenge of the best signal, over the last 1,062 bars
// (850 entries and the 212 bars the averages need first).
void BM_MAGeneration(benchmark::State& state)
{
    const PriceHistory& h = History();
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    auto* factory = new CComClassFactoryT<CTradeSignalMA>;
    factory->AddRef();
    RegisterInprocFactory(CLSID_TradeSignalMA, factory);
    {
        CTradeSystemMAImp engine;
        engine.m_Params.Symbol = "SP500";
        engine.m_Params.TrainingEntries = 850;
        const int bars = 850 + kMAStartBars;
        const int first = h.Count() - bars;
        TTradeSysData<float>& d = engine.m_Record;
        if (!AttachHistory(d, first, bars)) {
            state.SkipWithError("no Data object");
            return;
        }
        d.BarsInUse = 850;
        d.NoData = FALSE;
        engine.SetEntries(850, 0);
        engine.HandleDataLoaded(kLoadDone);
        for (auto _ : state) {
            if (engine.EvaluatePopulation(0) == 1) engine.RankPopulation(0);
            engine.RunGeneration();
            ++engine.m_nGenerations;
            if (engine.m_nGoodSignals > 0) engine.UpdateBestSignal(0);
        }
        state.counters["good"] = engine.m_nGoodSignals;
        engine.ClearDataPointers();
        ResetTradeSysData(d);
    }
    RevokeInprocFactory(CLSID_TradeSignalMA);
    factory->Release();
    CoUninitialize();
}
BENCHMARK(BM_MAGeneration)->Unit(benchmark::kMillisecond);

// The rule of a signal with fresh networks over the last 170 bars: every bar evaluated (the
// values are cleared first), then the simulation.
void BM_GNComputeProfit170(benchmark::State& state)
{
    const PriceHistory& h = History();
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    auto* factory = new CComClassFactoryT<CBaseNN>;
    factory->AddRef();
    RegisterInprocFactory(CLSID_BaseNN, factory);
    {
        TTradeSysParams params;
        params.Symbol = "SP500";
        CTradeSysDataGNInputs data(kNetworkMinBars, &params);
        if (!AttachHistory(data, 0, h.Count())) {
            state.SkipWithError("no Data object");
            return;
        }
        data.NoData = FALSE;
        TSeriesStats<float> scalers[kTradeSysDataMaxInputs];
        data.AllocSeries(kTradeSysDataMaxInputs, -1, TRUE);
        data.BuildInputs(scalers);
        CTradeSignalGNImp signal;
        signal.Initialize(&data);
        params.OptimizeIndicators = 1;
        TComputeProfitParams request;
        request.FirstBar = h.Count() - 170;
        request.LastBar = h.Count() - 1;
        request.ReferenceBarCount = h.Count();
        request.StartingValue = params.StartingValue;
        request.CostPerTrade = params.CostPerTrade;
        CGNNetworkCache cache;
        request.NetworkCache = &cache;
        for (auto _ : state) {
            std::fill(signal.m_Values.begin() + request.FirstBar,
                      signal.m_Values.begin() + request.LastBar + 1, 0.0f);
            if (signal.ComputeProfit(&request) != 1) {
                state.SkipWithError("the computation failed");
                break;
            }
        }
        data.Engines.ReleaseAll();
    }
    RevokeInprocFactory(CLSID_BaseNN);
    factory->Release();
    CoUninitialize();
}
BENCHMARK(BM_GNComputeProfit170)->Unit(benchmark::kMicrosecond);

// One generation of the network engine over the last 1,000 bars, as a turn of its training loop
// runs it: the evaluation of all 250 members on a window, the ranking, the breeding and the top
// member's challenge of the best signal; with one evaluation worker and with one per processor
// and one more (the argument is the processor count the engine is sized for).
void BM_GNGeneration(benchmark::State& state)
{
    const PriceHistory& h = History();
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    auto* nn = new CComClassFactoryT<CBaseNN>;
    nn->AddRef();
    RegisterInprocFactory(CLSID_BaseNN, nn);
    auto* factory = new CComClassFactory(&CTradeSignalGN::Create);
    factory->AddRef();
    RegisterInprocFactory(CLSID_TradeSignalGN, factory);
    {
        const int saved = GNProcessorCount();
        GNProcessorCount() = static_cast<int>(state.range(0));
        CTradeSystemGNImp engine;
        GNProcessorCount() = saved;
        engine.m_Params.Symbol = "SP500";
        const int bars = 1000;
        engine.m_Params.TrainingEntries = bars;
        TTradeSysData<float>& d = engine.m_Record;
        if (!AttachHistory(d, h.Count() - bars, bars)) {
            state.SkipWithError("no Data object");
            return;
        }
        d.BarsInUse = bars;
        d.NoData = FALSE;
        engine.SetEntries(bars, 0);
        engine.PrepareInputs();
        engine.m_WindowRandom.SetSeed(11);
        engine.m_bKeepTraining = 1;
        engine.Reset();
        for (auto _ : state) {
            engine.EvaluatePopulation(3);
            if (engine.m_bSomeSignalTrades == 1) {
                engine.RankPopulation(3);
                engine.ReorderPopulation(&engine.m_RankSorters[1]);
            }
            engine.RunGeneration();
            ++engine.m_nGenerations;
            engine.UpdateBestSignal(1, 0);
        }
        state.counters["workers"] = engine.m_nEvalWorkers;
        engine.m_bKeepTraining = 0;
        engine.ClearDataPointers();
        ResetTradeSysData(d);
    }
    RevokeInprocFactory(CLSID_TradeSignalGN);
    factory->Release();
    RevokeInprocFactory(CLSID_BaseNN);
    nn->Release();
    CoUninitialize();
}
BENCHMARK(BM_GNGeneration)
    ->Arg(1)
    ->Arg(GetUsableProcessorCount())
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
