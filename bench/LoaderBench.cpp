// Loading a price file through the Ingestor into a Data object: a daily file of the S&P 500's
// length and an intraday file of a million one-minute bars, both made in a temporary folder.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "foundation/system/COMContainer.h"
#include "platform/core/Bstr.h"
#include "platform/core/ComModule.h"
#include "servers/ingestor/Data.h"
#include "servers/ingestor/Ingestor.h"

namespace {

namespace fs = std::filesystem;

constexpr int kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

struct Day {
    int year = 2000, month = 1, day = 3, weekday = 1; // Monday 3 January 2000
    void Next()
    {
        do {
            weekday = (weekday + 1) % 7;
            const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
            if (++day > kDaysInMonth[month - 1] + (month == 2 && leap)) {
                day = 1;
                if (++month > 12) month = 1, ++year;
            }
        } while (weekday == 0 || weekday == 6);
    }
};

// A file of `bars` bars: daily, or one-minute bars of a 390-minute session.
fs::path MakeFile(const fs::path& folder, int bars, bool intraday)
{
    const fs::path path = folder / (std::to_string(bars) + (intraday ? "-minutes.csv" : "-days.csv"));
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return {};
    std::fputs(intraday ? "date,time,open,high,low,close,volume\n" : "date,open,high,low,close,volume\n", f);
    Day d;
    double close = 1000;
    for (int i = 0; i < bars; ++i) {
        const int minute = intraday ? i % 390 : 0;
        if (i > 0 && minute == 0) d.Next();
        close += ((i * 7919) % 101 - 50) * 0.01;
        if (intraday)
            std::fprintf(f, "%04d-%02d-%02d,%02d:%02d,%.2f,%.2f,%.2f,%.2f,%d\n", d.year, d.month, d.day,
                         9 + (30 + minute) / 60, (30 + minute) % 60, close, close + 1, close - 1,
                         close + 0.25, 1000 + i % 977);
        else
            std::fprintf(f, "%04d-%02d-%02d,%.2f,%.2f,%.2f,%.2f,%d\n", d.year, d.month, d.day, close,
                         close + 1, close - 1, close + 0.25, 100000 + i % 977);
    }
    std::fclose(f);
    return path;
}

struct Folder {
    fs::path root;
    Folder()
    {
        std::string pattern = (fs::temp_directory_path() / "zeva-bench-loader-XXXXXX").string();
        if (mkdtemp(pattern.data())) root = pattern;
    }
    ~Folder()
    {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

Folder& TheFolder()
{
    static Folder folder;
    return folder;
}

// One load as the engines do it: a fresh Data object in slot 2 of a container and an Ingestor.
int LoadOnce(const fs::path& path, int capacity)
{
    CCOMContainer container;
    IIngestor* ingestor = nullptr;
    CreateComObject<CData>(nullptr, nullptr, IID_IData, reinterpret_cast<void**>(&container.m_pData));
    CreateComObject<CIngestor>(nullptr, nullptr, IID_IIngestor, reinterpret_cast<void**>(&ingestor));
    CComBSTR p(path.c_str()), s("BENCH");
    container.m_pData->Initialize(DATA_TYPE_DOUBLE, capacity, 0, FALSE, p, p, s);
    int entries = 0;
    if (ingestor->GetFinancialData(DATA_TYPE_DOUBLE, &container, nullptr, nullptr, -1) == S_OK)
        container.m_pData->get_Entries(&entries);
    ingestor->Release();
    return entries;
}

void BM_LoadDailyFile(benchmark::State& state)
{
    const int bars = static_cast<int>(state.range(0));
    // The million-bar file is intraday: a million days would run past the years a date can hold.
    const fs::path path = MakeFile(TheFolder().root, bars, bars > 100000);
    if (path.empty() || LoadOnce(path, bars + 1000) != bars) {
        state.SkipWithError("the generated file did not load every bar");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadOnce(path, bars + 1000));
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["bars"] = bars;
    state.counters["bars/s"] =
        benchmark::Counter(double(state.iterations()) * bars, benchmark::Counter::kIsRate);
    // The process's peak so far: the smaller file runs first, so this is the larger one's peak.
    state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_LoadDailyFile)->Arg(5550)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
