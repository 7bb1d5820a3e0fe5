// One generation of the genetic optimiser on the daily S&P 500 history: every solution of the
// population trains the same number of passes on the optimiser's thread, then the generation step
// ranks, breeds and rebuilds, and the weighted prediction is refreshed. The topology is held fixed
// by narrow gene ranges, so the time per generation should grow with population x connections;
// the counter `time_per_solution_connection` (seconds) shows it.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "foundation/system/COMContainer.h"
#include "foundation/trading/TTupleInfo.h"
#include "interfaces/ITickerbook.h"
#include "platform/core/Bstr.h"
#include "platform/core/Com.h"
#include "platform/core/ComModule.h"
#include "servers/evolvia/ChromosomeNN.h"
#include "servers/evolvia/GenomeNN.h"
#include "servers/evolvia/NNStockPredictorImp.h"
#include "servers/ingestor/Data.h"
#include "servers/ingestor/Ingestor.h"
#include "servers/synaptor/Synaptor.h"
#include "servers/synaptor/SynaptorDataObject.h"
#include "servers/synaptor/SynaptorModule.h"
#include "servers/tickerbook/Tickerbook.h"
#include "servers/tickerbook/TickerbookImp.h"
#include "servers/tickerbook/TickerbookModule.h"

namespace {

// Written to both pass fields before each start, so the work per solution does not depend on how
// well the networks learn.
constexpr int kPassesPerSolution = 100;
constexpr int kEntries = 1000;

// The factory arrives without a reference held here. The temporary one keeps it alive across the
// registration call, and after Release it lives only through references taken by others.
void Register(REFCLSID clsid, IClassFactory* factory)
{
    factory->AddRef();
    RegisterInprocFactory(clsid, factory);
    factory->Release();
}

// The security loaded once: SP500's last 1000 bars, the close with its second input and two
// grouped indicators in, the close out.
class CSecurity {
public:
    // The order matters: the environment must point at the private folder before any component
    // reads it, and every class must be registered before the tickerbook is created and loads its
    // data through them.
    CSecurity()
    {
        // The process id in the name keeps two runs at the same time out of each other's files.
        m_folder = std::filesystem::temp_directory_path() / ("evolvia_bench_" + std::to_string(getpid()));
        std::filesystem::create_directories(m_folder);
        setenv("QX_DATA_DIR", m_folder.c_str(), 1);
        setenv("QX_REGISTRY", (m_folder / "registry.db").c_str(), 1);
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        Register(CLSID_Data, new CComClassFactoryT<CData>());
        Register(CLSID_Ingestor, new CComClassFactoryT<CIngestor>());
        Register(CLSID_SynaptorData, new CComClassFactoryT<CSynaptorData>(&GetSynaptorModule()));
        Register(CLSID_Synaptor, new CComClassFactoryT<CSynaptor>(&GetSynaptorModule()));
        Register(CLSID_Tickerbook, new CComClassFactory(&CreateTickerbook, &GetTickerbookModule()));
        Register(CLSID_ChromosomeNN, new CComClassFactoryT<CChromosomeNN>);
        Register(CLSID_GenomeNN, new CComClassFactory(&CreateGenomeNN));

        const std::filesystem::path file = m_folder / "SP500.csv";
        std::filesystem::copy_file(std::string(ZEVA_TESTDATA) + "/prices/SP500.csv", file);
        CoCreateInstance(CLSID_Tickerbook, nullptr, CLSCTX_ALL, IID_ITickerbook,
                         reinterpret_cast<void**>(&m_container.m_pTickerbook));
        ITickerbook* book = m_container.m_pTickerbook;
        void* base = nullptr;
        // The pointer comes back as void*, so the cast below performs no check: it must name
        // exactly the type that was handed out. The selections are reached this way and are set
        // before LoadData.
        book->GetBaseClassPtr(&base);
        auto& security = *static_cast<TTickerbookImp*>(base);
        TIndicatorMask inputs, outputs;
        // The casts give the braced list one element type, without which the loop could not deduce
        // it.
        for (int bit : {int(IND_CLOSE), int(IND_CLOSE_SECOND), 1, 76})
            inputs.SetBit(bit);
        outputs.SetBit(IND_CLOSE);
        security.InputSet.SetSelection(inputs);
        security.OutputSet.SetSelection(outputs);
        book->put_StockSymbol(CComBSTR("SP500"));
        book->put_DataFileLoc(CComBSTR(file.c_str()));
        book->put_RequestedEntries(kEntries);
        int code = -1;
        book->LoadData(DATA_TYPE_FLOAT, nullptr, &code);
        // Success is judged by the code LoadData writes, not by its return value; the benchmark
        // checks it through Loaded.
        m_loaded = code == TICKERBOOK_LOADED;
    }
    // Interfaces are released before the folder is removed. The error_code overload reports a
    // failed removal without throwing, since an exception leaving a destructor would end the
    // program.
    ~CSecurity()
    {
        m_container.ReleaseAll();
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }
    CCOMContainer& Container() { return m_container; }
    bool Loaded() const { return m_loaded; }

private:
    std::filesystem::path m_folder;
    CCOMContainer m_container;
    bool m_loaded = false;
};

// Built on the first call and kept until exit, so the six argument combinations share a single
// load.
CSecurity& Security()
{
    static CSecurity security;
    return security;
}

// Asks solution 0 only: the gene ranges are single values, so one network stands for the whole
// population. Gives 0 if its interface cannot be had.
int Connections(CNNStockPredictorImp& engine)
{
    CCOMContainer net;
    int connections = 0;
    if (engine.GetSolutionsInterface(0, &net, FALSE)) net.m_pSynaptor->get_TotConnections(&connections);
    return connections;
}

// Arguments: population, input period (the complexity is fixed at 0.5).
void BM_Generation(benchmark::State& state)
{
    CSecurity& security = Security();
    if (!security.Loaded()) {
        state.SkipWithError("SP500 did not load");
        return;
    }
    const int population = static_cast<int>(state.range(0));
    const int period = static_cast<int>(state.range(1));
    CNNStockPredictorImp engine;
    // Equal ends leave each gene one possible value, so breeding cannot change the network size
    // between generations.
    engine.InputPeriodRange = TRange<int>(period, period);
    engine.ComplexityLevelRange = TRange<double>(0.5, 0.5);
    engine.PredictionRange = TRange<int>(1, 1);
    engine.EpochsRange = TRange<int>(2, 2);
    engine.LayersRange = TRange<int>(3, 3);
    engine.SetTargetCPUUsagePercent(1.0);
    engine.LinkPtrs(&security.Container(), nullptr);
    engine.InitializeSolutions(population);
    // The refresh must be over before solution 0 is read and training begins.
    while (engine.ResultsRefreshBusy.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const int connections = Connections(engine);

    for (auto _ : state) {
        // Every solution trains exactly the fixed passes: no cut-out, the pass limit fixed.
        engine.AvgLowError = 0.0;
        engine.MaxPassesEstimate = kPassesPerSolution;
        engine.MaxPassesAllowed = kPassesPerSolution;
        engine.CurrentTrainingSolution = 0;
        // Read before the start; read afterwards, a generation that finished quickly would be
        // missed and the wait would run on to the next one.
        const int generation = engine.GetGenerations();
        engine.StartTraining();
        // The second condition ends the wait if training stops without completing a generation.
        // The sleep limits polling cost but can add about 200 microseconds to an iteration.
        while (engine.GetGenerations() == generation && engine.IsTraining.load())
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        engine.StopTraining(TRUE);
        // The thread must have ended before the next iteration rewrites the engine's plain fields.
        engine.JoinTrainingThread();
    }
    state.counters["connections"] = connections;
    // The flags multiply the value by the iterations, divide by the elapsed time and invert the
    // result. With population 10, 200 connections and 1 second per generation this gives 1 / 2000
    // = 0.0005 seconds.
    state.counters["time_per_solution_connection"] = benchmark::Counter(
        static_cast<double>(population) * connections,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// Wall-clock time is used because the training runs on another thread while this one mostly
// sleeps.
BENCHMARK(BM_Generation)
    ->ArgsProduct({{10, 20, 40}, {3, 6}})
    ->ArgNames({"population", "period"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
