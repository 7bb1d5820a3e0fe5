// The tech chart over the S&P 500 file: a full load (through the Ingestor's own objects) and paint
// at "All Data" with all 17 indicators and the volume shown, and the paint alone with the lines
// sized to every bar of the file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/data/DataTable.h"
#include "foundation/system/RegistryAccess.h"
#include "graphs/AdvGraphTechChartWnd.h"
#include "platform/core/ComModule.h"
#include "platform/core/SettingsStore.h"
#include "platform/gui/GuiApplication.h"
#include "portfolio/Investment.h"
#include "servers/ingestor/Data.h"
#include "servers/ingestor/Ingestor.h"

namespace {

namespace fs = std::filesystem;

const std::string kPrices = std::string(ZEVA_TESTDATA) + "/prices/SP500.csv";
constexpr char kKey[] = "Software\\Quarvex Tech\\ZEVA\\AdvGraphTechChart\\SP500\\";
// Each name is written as a value of 1 under kKey, so its spelling has to stay exactly what the
// chart looks up.
const char* const kShown[] = {"ShowVolume", "ShowMA1", "ShowMA2", "ShowMA3", "ShowAO", "ShowAvgTrueRange",
                              "ShowBBands", "ShowChaikinsVolatility", "ShowShowDaysPerctRange", "ShowMACD",
                              "ShowMACDH", "ShowMassIndex", "ShowMedianPrice", "ShowMoneyFlowIndex", "ShowRSI",
                              "ShowStochOsc", "ShowZigZag"};

// The window, its host and the objects it loads through, for the whole run.
struct TechChartRig {
    fs::path root;
    // Held by reference count: the constructor adds the rig's own reference and the destructor
    // releases it, so nothing here deletes them directly.
    CComClassFactory* data = new CComClassFactoryT<CData>();
    CComClassFactory* loader = new CComClassFactoryT<CIngestor>();
    CWnd host;
    CInvestment investment;
    std::unique_ptr<CAdvGraphTechChartWnd> chart;

    TechChartRig()
    {
        // mkdtemp writes the final name over the X's in place, which is why the pattern is a
        // modifiable string.
        std::string pattern = (fs::temp_directory_path() / "zeva-bench-techchart-XXXXXX").string();
        if (mkdtemp(pattern.data())) root = pattern;
        // The store is given its file in the temporary folder before the first setting is written
        // below.
        CSettingsStore::Instance().UseDatabase((root / "registry.db").string());
        data->AddRef();
        loader->AddRef();
        RegisterInprocFactory(CLSID_Data, data);
        RegisterInprocFactory(CLSID_Ingestor, loader);
        CRegKeyExt reg(HKEY_CURRENT_USER);
        // The settings are in place before the chart object exists, so it finds them at whatever
        // point it reads them.
        reg.WriteDWORD(kKey, "Initialized", 1, TRUE);
        reg.WriteDWORD(kKey, "DataRange", 6, TRUE);
        for (const char* name : kShown)
            reg.WriteDWORD(kKey, name, 1, TRUE);
        host.CreateEx(0, nullptr, "Tech Chart", WS_POPUP | WS_VISIBLE, 0, 0, 1000, 600, nullptr, nullptr);
        investment.Symbol = "SP500";
        // kPrices lives at namespace scope, so this pointer stays valid for the whole run.
        investment.DataLocation = kPrices.c_str();
        chart = std::make_unique<CAdvGraphTechChartWnd>(nullptr, &investment);
        chart->CreateEx(0, "CAdvGraphTechChartWnd", "", WS_CHILD | WS_VISIBLE, 0, 0, 1000, 600, host.m_hWnd,
                        nullptr);
    }
    // Goes from the user to the used: the chart's window before the host that is its parent, and
    // both before the factories the chart loads through. The error code keeps a failed removal
    // from throwing out of the destructor.
    ~TechChartRig()
    {
        chart->DestroyWindow();
        chart.reset();
        host.DestroyWindow();
        RevokeInprocFactory(CLSID_Ingestor);
        RevokeInprocFactory(CLSID_Data);
        loader->Release();
        data->Release();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

// Benchmark functions receive only their state, so the rig reaches them through this pointer. It
// owns nothing and is set only while the benchmarks run.
TechChartRig* g_rig = nullptr;

void BM_TechChartLoadAndPaint(benchmark::State& state)
{
    CAdvGraphTechChartWnd& chart = *g_rig->chart;
    // Setup is not timed. Exactly 2000 visible bars are required, so that a different load is not
    // reported under the same name.
    if (!chart.Setup(&g_rig->host, 0) || chart.m_nVisible != 2000) {
        state.SkipWithError("the price file did not load");
        return;
    }
    for (auto _ : state) {
        chart.LoadData();
        // The centre of the 1000 x 600 chart, read back so that the drawn result is used.
        benchmark::DoNotOptimize(chart.m_MemDC.GetPixel(500, 300));
    }
    state.counters["bars"] = chart.m_nVisible;
}
BENCHMARK(BM_TechChartLoadAndPaint)->Unit(benchmark::kMillisecond);

void BM_TechChartPaintAllBars(benchmark::State& state)
{
    CDataTable table;
    if (table.LoadFile(kPrices.c_str()) != 1) {
        state.SkipWithError("the price file cannot be read");
        return;
    }
    const int n = table.m_nLineCount;
    std::vector<double> open(n), high(n), low(n), close(n), volume(n);
    std::vector<LONGLONG> dates(n);
    for (int i = 0; i < n; ++i) {
        open[i] = std::atof(table.GetField(i, 1));
        high[i] = std::atof(table.GetField(i, 2));
        low[i] = std::atof(table.GetField(i, 3));
        close[i] = std::atof(table.GetField(i, 4));
        volume[i] = std::atof(table.GetField(i, 6));
        dates[i] = 946857600LL + static_cast<LONGLONG>(i) * 86400;
    }
    CAdvGraphTechChartWnd& chart = *g_rig->chart;
    // Called here too, so this benchmark can run without the loading one. It must precede
    // SetSeriesForTest, which puts the file's full series in place.
    chart.Setup(&g_rig->host, 0);
    // The close comes first, unlike the order in the file. The five price and volume pointers have
    // one type, so the compiler would not notice a swap.
    chart.SetSeriesForTest(n, close.data(), open.data(), high.data(), low.data(), volume.data(), dates.data());
    // Every indicator line drawn: the close stands in for their values.
    for (TGraphLine<double>& line : chart.m_State.Lines)
        line.SetSize(close.data(), n, line.m_crColor);
    for (auto _ : state) {
        chart.RefreshChart(FALSE);
        chart.OnPaintChart();
        benchmark::DoNotOptimize(chart.m_MemDC.GetPixel(500, 300));
    }
    state.counters["bars"] = n;
}
BENCHMARK(BM_TechChartPaintAllBars)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Set before the application object is created, since Qt reads them at its start. The final 0
    // keeps a value the caller has already set.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QT_FONT_DPI", "96", 0);
    CQtApplication app;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    {
        // The inner block ends the rig, with its windows and factories, before COM is closed and
        // while the application object still exists.
        TechChartRig rig;
        g_rig = &rig;
        benchmark::RunSpecifiedBenchmarks();
        g_rig = nullptr;
    }
    benchmark::Shutdown();
    CoUninitialize();
    return 0;
}
