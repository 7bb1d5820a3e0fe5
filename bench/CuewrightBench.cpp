// The trade simulation over the whole daily S&P 500 history with a fixed signal array, one
// moving-average profit computation over its last 850 bars, one generation of the
// moving-average trade system (100 members, 850 entries), and one network profit computation
// over a window of 170 bars of the S&P 500 input series.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Bstr.h"
#include "servers/cognitor/BaseNN.h"
#include "servers/cuewright/GNInputs.h"
#include "servers/cuewright/TradeSignalGNImp.h"
#include "servers/cuewright/TradeSignal.h"
#include "servers/cuewright/TradeSignalMAImp.h"
#include "servers/cuewright/TradeSystemMAImp.h"
#include "servers/ingestor/Data.h"

namespace {

struct PriceHistory {
    std::vector<__time64_t> dates;
    std::vector<float> open, high, low, close, volume;
    int Count() const { return static_cast<int>(close.size()); }
};

const PriceHistory& History()
{
    static const PriceHistory history = [] {
        PriceHistory h;
        std::ifstream in(std::string(ZEVA_SHARED_TESTDATA) + "/prices/SP500.csv");
        std::string line;
        std::getline(in, line);
        while (std::getline(in, line)) {
            std::stringstream fields(line);
            std::string f[7];
            for (std::string& s : f)
                std::getline(fields, s, ',');
            if (f[6].empty()) continue;
            const CTime day(std::stoi(f[0].substr(0, 4)), std::stoi(f[0].substr(5, 2)),
                            std::stoi(f[0].substr(8, 2)), 0, 0, 0);
            h.dates.push_back(day.GetTime());
            h.open.push_back(std::stof(f[1]));
            h.high.push_back(std::stof(f[2]));
            h.low.push_back(std::stof(f[3]));
            h.close.push_back(std::stof(f[4]));
            h.volume.push_back(std::stof(f[6]));
        }
        return h;
    }();
    return history;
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
    data.ClosePrices = const_cast<float*>(h.close.data());
    data.OpenPrices = const_cast<float*>(h.open.data());
    data.HighPrices = const_cast<float*>(h.high.data());
    data.LowPrices = const_cast<float*>(h.low.data());
    data.Volumes = const_cast<float*>(h.volume.data());
    data.BarTimes = const_cast<__time64_t*>(h.dates.data());
    data.BarCount = data.BarsInUse = h.Count();
    if (CreateComObject<CData>(nullptr, nullptr, IID_IData,
                               reinterpret_cast<void**>(&data.Engines.m_pData)) != S_OK) {
        state.SkipWithError("no Data object");
        return;
    }
    CComBSTR none(""), symbol("SP500");
    data.Engines.m_pData->Initialize(DATA_TYPE_FLOAT, h.Count(), 0, FALSE, none, none, symbol);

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
        d.ClosePrices = const_cast<float*>(h.close.data()) + first;
        d.OpenPrices = const_cast<float*>(h.open.data()) + first;
        d.HighPrices = const_cast<float*>(h.high.data()) + first;
        d.LowPrices = const_cast<float*>(h.low.data()) + first;
        d.Volumes = const_cast<float*>(h.volume.data()) + first;
        d.BarTimes = const_cast<__time64_t*>(h.dates.data()) + first;
        d.BarCount = bars;
        d.BarsInUse = 850;
        d.NoData = FALSE;
        if (CreateComObject<CData>(nullptr, nullptr, IID_IData, reinterpret_cast<void**>(&d.Engines.m_pData)) != S_OK) {
            state.SkipWithError("no Data object");
            return;
        }
        CComBSTR none(""), symbol("SP500");
        d.Engines.m_pData->Initialize(DATA_TYPE_FLOAT, bars, 0, FALSE, none, none, symbol);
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
        data.ClosePrices = const_cast<float*>(h.close.data());
        data.OpenPrices = const_cast<float*>(h.open.data());
        data.HighPrices = const_cast<float*>(h.high.data());
        data.LowPrices = const_cast<float*>(h.low.data());
        data.Volumes = const_cast<float*>(h.volume.data());
        data.BarTimes = const_cast<__time64_t*>(h.dates.data());
        data.BarCount = data.BarsInUse = h.Count();
        data.NoData = FALSE;
        TSeriesStats<float> scalers[kTradeSysDataMaxInputs];
        data.AllocSeries(kTradeSysDataMaxInputs, -1, TRUE);
        data.BuildInputs(scalers);
        if (CreateComObject<CData>(nullptr, nullptr, IID_IData,
                                   reinterpret_cast<void**>(&data.Engines.m_pData)) != S_OK) {
            state.SkipWithError("no Data object");
            return;
        }
        CComBSTR none(""), symbol("SP500");
        data.Engines.m_pData->Initialize(DATA_TYPE_FLOAT, h.Count(), 0, FALSE, none, none, symbol);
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
            std::fill(signal.m_Values.begin() + request.FirstBar, signal.m_Values.begin() + request.LastBar + 1,
                      0.0f);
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

} // namespace
