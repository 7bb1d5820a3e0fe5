// Indicator routines over the whole daily S&P 500 history (about 5100 bars) and over a million
// synthetic bars. Built with ZEVA_BENCH_PEERS, the same indicators of Tulip Indicators and TA-Lib
// (compiled from their C sources with the engine's flags) run beside ours on the same double
// series; each peer benchmark carries `max_diff`, the largest difference of its values from ours
// after a warm-up, measured once before timing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "foundation/analysis/MovingAverages.h"
#include "foundation/analysis/Volatility.h"
#include "foundation/analysis/tests/PriceSeries.h"
#include "foundation/analysis/tests/SyntheticBars.h"
#include "interfaces/TSeriesStats.h"

#if ZEVA_BENCH_PEERS
extern "C" {
#include "indicators.h"
#include "ta_libc.h"
}
#endif

namespace {

// Four parallel columns, where index i is the same bar in all of them and a higher index is a
// newer bar. Size() reads close alone, so the other columns must be as long, because the routines
// get a single length for all of their inputs.
template <class T> struct TBars {
    std::vector<T> high, low, close, volume;
    int Size() const { return static_cast<int>(close.size()); }
};

// Copies the columns element by element, so one loader serves both the float benchmarks and the
// double comparisons. The braces fill TBars by position, so their order has to follow the member
// order high, low, close, volume.
template <class T, class S> TBars<T> Convert(const S& s)
{
    return {std::vector<T>(s.high.begin(), s.high.end()), std::vector<T>(s.low.begin(), s.low.end()),
            std::vector<T>(s.close.begin(), s.close.end()), std::vector<T>(s.volume.begin(), s.volume.end())};
}

const TBars<float>& Prices()
{
    // The file is read on the first call and kept for the life of the process, so the later float
    // benchmarks share one copy and loading stays out of their timed loops.
    static const TBars<float> prices = Convert<float>(LoadSP500());
    return prices;
}

// ---- the float routines over the S&P 500, as the networks' data sets call them ----

template <class Fn> void RunOverSeries(benchmark::State& state, int history, Fn fn)
{
    const TBars<float>& p = Prices();
    // Refusing a series of `history` bars or fewer keeps nOut at 1 or more, so the conversion to
    // size_t below cannot wrap.
    if (p.Size() <= history) {
        state.SkipWithError("price file missing");
        return;
    }
    // The first `history` bars yield no value: 5100 bars with a history of 49 leave 5051 outputs.
    const int nOut = p.Size() - history;
    std::vector<float> out(static_cast<size_t>(nOut));
    std::vector<float> second(static_cast<size_t>(nOut));
    for (auto _ : state) {
        // The returned BOOL is kept alive here, and ClobberMemory makes the compiler treat the
        // written output as read, so it cannot drop the stores as dead work.
        benchmark::DoNotOptimize(fn(p, out.data(), second.data(), nOut));
        benchmark::ClobberMemory();
    }
    // Items are output values, not input bars, so a routine with a longer history counts slightly
    // fewer items for one pass over the same series.
    state.SetItemsProcessed(state.iterations() * nOut);
}

using TFloatCall = std::function<BOOL(const TBars<float>&, float*, float*, int)>;

// One row of the float table. The call goes through std::function once for a whole series, so the
// indirection is not paid per bar.
struct TFloatBench {
    const char* name;
    // Bars that must precede the first output. It sets the output length handed to `call`, so it
    // has to agree with the periods written inside the lambda.
    int history;
    TFloatCall call;
};

// A simple average over 50 bars is complete at index 49, hence its history of 49; the other rows
// carry the lead-in of their own routine. The second output buffer is used by the Bollinger row
// and left unnamed by the rest.
const TFloatBench kFloatBenches[] = {
    {"SimpleMovingAvg50", 49,
     [](const TBars<float>& p, float* o, float*, int m) { return CalcSimpleMovingAvg(p.close.data(), p.Size(), o, m, 50); }},
    {"ExpMovingAvg50", 50,
     [](const TBars<float>& p, float* o, float*, int m) { return CalcExpMovingAvg(p.close.data(), p.Size(), o, m, 50); }},
    {"RSI14", 15, [](const TBars<float>& p, float* o, float*, int m) { return CalcRSI(p.close.data(), p.Size(), o, m, 14); }},
    {"MACDHistogram", 35,
     [](const TBars<float>& p, float* o, float*, int m) {
         return CalcMACDHistogram(p.close.data(), p.Size(), o, m, 12, 26, 9);
     }},
    {"DirectionalMovement14", 16,
     [](const TBars<float>& p, float* o, float*, int m) {
         return CalcDirectionalMovement(p.close.data(), p.low.data(), p.high.data(), p.Size(), o, m, 14);
     }},
    {"PercentOfRange20", 40,
     [](const TBars<float>& p, float* o, float*, int m) { return CalcPercentOfRange(p.close.data(), p.Size(), o, m, 20, 2.0); }},
    {"MoneyFlowIndex20", 20,
     [](const TBars<float>& p, float* o, float*, int m) {
         return CalcMoneyFlowIndex(p.high.data(), p.low.data(), p.close.data(), p.volume.data(), p.Size(), o, m, 20, FALSE);
     }},
    {"BollingerBands20", 40,
     [](const TBars<float>& p, float* o, float* o2, int m) {
         return CalcBollingerBands(p.close.data(), p.Size(), o, o2, m, 20, 2.0);
     }},
    {"StochasticOsc14_3", 17,
     [](const TBars<float>& p, float* o, float*, int m) {
         return CalcStochasticOsc(p.close.data(), p.low.data(), p.high.data(), p.Size(), o, m, 14, 3);
     }},
    {"AvgTrueRange14", 15,
     [](const TBars<float>& p, float* o, float*, int m) {
         return CalcAvgTrueRange(p.close.data(), p.low.data(), p.high.data(), p.Size(), o, m, 14);
     }},
    {"MovingStdDev20", 20,
     [](const TBars<float>& p, float* o, float*, int m) { return CalcMovingStdDev(p.close.data(), p.Size(), o, m, 20); }},
};

void BM_ScaleTanh(benchmark::State& state)
{
    const TBars<float>& p = Prices();
    std::vector<float> work;
    for (auto _ : state) {
        // ScaleData gets a writable buffer, so each iteration starts from a fresh copy of the
        // closes instead of the previous iteration's result. The copy is made with the clock
        // stopped, while constructing `stats` is part of the timed work.
        state.PauseTiming();
        work = p.close;
        state.ResumeTiming();
        TSeriesStats<float> stats;
        benchmark::DoNotOptimize(stats.ScaleData(work.data(), static_cast<int>(work.size()), 3, -0.9, 0.9));
    }
    state.SetItemsProcessed(state.iterations() * p.Size());
}

// ---- side by side with the peers, in double ----

using TBarsD = TBars<double>;

// One routine's values: out[i] belongs to bar first + i.
struct TValues {
    // `out` holds the compared values, and the scratch arrays take the further outputs of routines
    // that produce more than one line. They may be longer than `count`, so a reader has to stop at
    // `count` and not at size().
    std::vector<double> out, scratch1, scratch2, scratch3;
    int first = 0;
    int count = 0;
};

using TRun = std::function<bool(const TBarsD&, TValues&)>;

// One implementation of an indicator. `run` fills a TValues and returns false when the routine
// reports failure, in which case the values must not be used.
struct TSide {
    const char* who;
    TRun run;
};

struct TComparison {
    const char* indicator;
    std::vector<TSide> sides; // ours first
};

// Grows the buffers to at least n and leaves longer ones as they are, old contents included. A
// TValues that is reused for the same series is therefore allocated on its first run and not
// inside the timed loop.
void Size(TValues& v, int n)
{
    for (std::vector<double>* a : {&v.out, &v.scratch1, &v.scratch2, &v.scratch3})
        if (static_cast<int>(a->size()) < n) a->assign(static_cast<size_t>(n), 0.0);
}

// Ours over the nOut = n - history newest bars.
TSide Ours(int history, std::function<BOOL(const TBarsD&, TValues&, int)> fn)
{
    // `history` and `fn` are captured by value because the closure is stored in the comparison
    // table and called long after Ours has returned.
    return {"zeva", [history, fn](const TBarsD& b, TValues& v) {
                const int n = b.Size();
                Size(v, n);
                v.first = history;
                v.count = n - history;
                return fn(b, v, v.count) == TRUE;
            }};
}

#if ZEVA_BENCH_PEERS
// A Tulip indicator with the given options; `pick` turns its outputs into the compared value.
TSide Tulip(int (*start)(const TI_REAL*), int (*fn)(int, const TI_REAL* const*, const TI_REAL*, TI_REAL* const*),
            std::vector<double> options, std::function<std::vector<const double*>(const TBarsD&)> inputs,
            int outputs, std::function<void(TValues&)> pick = nullptr)
{
    // Everything is captured by copy, the options vector included, since options.data() is read
    // again on each run after Tulip has returned.
    return {"tulip", [=](const TBarsD& b, TValues& v) {
                const int n = b.Size();
                Size(v, n);
                const std::vector<const double*> in = inputs(b);
                // Tulip writes output k through out[k]. Three pointers cover the widest indicators
                // used here, Bollinger bands and MACD.
                double* out[3] = {v.out.data(), v.scratch1.data(), v.scratch2.data()};
                (void)outputs;
                // The start function tells from the options how many leading bars have no value.
                // Tulip stores its first value at out[0], so that number is also the bar out[0]
                // belongs to: a 50-bar average starts at 49.
                v.first = start(options.data());
                v.count = n - v.first;
                if (fn(n, in.data(), options.data(), out) != TI_OKAY) return false;
                // `pick` runs after first and count are set, because the pickers loop over
                // v.count. It is part of the run, so its pass over the values is timed too.
                if (pick) pick(v);
                return true;
            }};
}

TSide TaLib(std::function<TA_RetCode(const TBarsD&, TValues&, int*, int*)> fn, std::function<void(TValues&)> pick = nullptr)
{
    // TA-Lib reports the first bar and the number of values itself and packs the values from
    // out[0], so both numbers are taken from the call instead of being computed from the length.
    return {"talib", [=](const TBarsD& b, TValues& v) {
                Size(v, b.Size());
                int begin = 0;
                int count = 0;
                if (fn(b, v, &begin, &count) != TA_SUCCESS) return false;
                v.first = begin;
                v.count = count;
                if (pick) pick(v);
                return true;
            }};
}

std::vector<const double*> Close(const TBarsD& b)
{
    return {b.close.data()};
}
std::vector<const double*> HighLowClose(const TBarsD& b)
{
    return {b.high.data(), b.low.data(), b.close.data()};
}
#endif

std::vector<TComparison> Comparisons()
{
    using B = TBarsD;
    using V = TValues;
    // The peer sides below are attached by position, c[0] to c[8]. A row inserted in the middle
    // would shift the later ones and pair an indicator with another one's peers, so new rows
    // belong at the end.
    std::vector<TComparison> c = {
        {"SMA 50", {Ours(49, [](const B& b, V& v, int m) { return CalcSimpleMovingAvg(b.close.data(), b.Size(), v.out.data(), m, 50); })}},
        {"EMA 50", {Ours(50, [](const B& b, V& v, int m) { return CalcExpMovingAvg(b.close.data(), b.Size(), v.out.data(), m, 50); })}},
        {"RSI 14", {Ours(15, [](const B& b, V& v, int m) { return CalcRSI(b.close.data(), b.Size(), v.out.data(), m, 14); })}},
        {"Bollinger upper 20 2", {Ours(40, [](const B& b, V& v, int m) { return CalcBollingerBands(b.close.data(), b.Size(), v.out.data(), v.scratch1.data(), m, 20, 2.0); })}},
        {"stochastic %K-%D 14 3", {Ours(17, [](const B& b, V& v, int m) { return CalcStochasticOsc(b.close.data(), b.low.data(), b.high.data(), b.Size(), v.out.data(), m, 14, 3); })}},
        {"ATR 14", {Ours(15, [](const B& b, V& v, int m) { return CalcAvgTrueRange(b.close.data(), b.low.data(), b.high.data(), b.Size(), v.out.data(), m, 14); })}},
        {"std dev 20", {Ours(20, [](const B& b, V& v, int m) { return CalcMovingStdDev(b.close.data(), b.Size(), v.out.data(), m, 20); })}},
        {"MFI 20", {Ours(20, [](const B& b, V& v, int m) { return CalcMoneyFlowIndex(b.high.data(), b.low.data(), b.close.data(), b.volume.data(), b.Size(), v.out.data(), m, 20, FALSE); })}},
        {"MACD histogram 12 26 9", {Ours(35, [](const B& b, V& v, int m) { return CalcMACDHistogram(b.close.data(), b.Size(), v.out.data(), m, 12, 26, 9); })}},
    };
#if ZEVA_BENCH_PEERS
    // The peers return %K and %D as two lines where our routine returns their difference, so %D in
    // scratch1 is subtracted in place before the comparison.
    auto kMinusD = [](V& v) {
        for (int i = 0; i < v.count; ++i)
            v.out[static_cast<size_t>(i)] -= v.scratch1[static_cast<size_t>(i)];
    };
    // Moves the third output over `out`, the only array that MaxDifference reads.
    auto third = [](V& v) { std::copy(v.scratch2.begin(), v.scratch2.begin() + v.count, v.out.begin()); };
    auto upperTulip = third; // lower, middle, upper
    auto histTalib = third;  // line, signal, histogram
    auto histTulip = third;
    // TA-Lib's end index is inclusive, so the last bar is Size() - 1.
    auto end = [](const B& b) { return b.Size() - 1; };
    c[0].sides.push_back(Tulip(ti_sma_start, ti_sma, {50}, Close, 1));
    c[0].sides.push_back(TaLib([=](const B& b, V& v, int* s, int* m) { return TA_SMA(0, end(b), b.close.data(), 50, s, m, v.out.data()); }));
    c[1].sides.push_back(Tulip(ti_ema_start, ti_ema, {50}, Close, 1));
    c[1].sides.push_back(TaLib([=](const B& b, V& v, int* s, int* m) { return TA_EMA(0, end(b), b.close.data(), 50, s, m, v.out.data()); }));
    c[2].sides.push_back(Tulip(ti_rsi_start, ti_rsi, {14}, Close, 1));
    c[2].sides.push_back(TaLib([=](const B& b, V& v, int* s, int* m) { return TA_RSI(0, end(b), b.close.data(), 14, s, m, v.out.data()); }));
    c[3].sides.push_back(Tulip(ti_bbands_start, ti_bbands, {20, 2}, Close, 3, upperTulip));
    // TA-Lib writes the upper band first, straight into v.out, so unlike the Tulip side it needs
    // no picker.
    c[3].sides.push_back(TaLib([=](const B& b, V& v, int* s, int* m) {
        return TA_BBANDS(0, end(b), b.close.data(), 20, 2.0, 2.0, TA_MAType_SMA, s, m, v.out.data(), v.scratch1.data(), v.scratch2.data());
    }));
    // The middle option is the smoothing of %K. A value of 1 leaves %K unsmoothed, and %D is its
    // 3-bar average; the TA-Lib call below asks for the same.
    c[4].sides.push_back(Tulip(ti_stoch_start, ti_stoch, {14, 1, 3}, HighLowClose, 2, kMinusD));
    c[4].sides.push_back(TaLib([=](const B& b, V& v, int* s, int* m) {
        return TA_STOCH(0, end(b), b.high.data(), b.low.data(), b.close.data(), 14, 1, TA_MAType_SMA, 3, TA_MAType_SMA, s, m,
                        v.out.data(), v.scratch1.data());
    }, kMinusD));
    c[5].sides.push_back(Tulip(ti_atr_start, ti_atr, {14}, HighLowClose, 1));
    c[5].sides.push_back(TaLib([=](const B& b, V& v, int* s, int* m) {
        return TA_ATR(0, end(b), b.high.data(), b.low.data(), b.close.data(), 14, s, m, v.out.data());
    }));
    c[6].sides.push_back(Tulip(ti_stddev_start, ti_stddev, {20}, Close, 1));
    // The 1.0 multiplies the deviation, so the result is one plain standard deviation.
    c[6].sides.push_back(TaLib([=](const B& b, V& v, int* s, int* m) { return TA_STDDEV(0, end(b), b.close.data(), 20, 1.0, s, m, v.out.data()); }));
    c[7].sides.push_back(Tulip(ti_mfi_start, ti_mfi, {20},
                               [](const B& b) { return std::vector<const double*>{b.high.data(), b.low.data(), b.close.data(), b.volume.data()}; }, 1));
    c[7].sides.push_back(TaLib([=](const B& b, V& v, int* s, int* m) {
        return TA_MFI(0, end(b), b.high.data(), b.low.data(), b.close.data(), b.volume.data(), 20, s, m, v.out.data());
    }));
    c[8].sides.push_back(Tulip(ti_macd_start, ti_macd, {12, 26, 9}, Close, 3, histTulip));
    c[8].sides.push_back(TaLib([=](const B& b, V& v, int* s, int* m) {
        // The histogram is TA-Lib's third output and is sent to scratch2, where the shared picker
        // looks for it.
        return TA_MACD(0, end(b), b.close.data(), 12, 26, 9, s, m, v.scratch1.data(), v.scratch3.data(), v.scratch2.data());
    }, histTalib));
#endif
    return c;
}

// Bars after the later of the two starts that are left out of the comparison, so that averages
// seeded in different ways have forgotten their seeds.
constexpr int kWarmUp = 500;

// Compares two results bar by bar although they may start at different bars. With starts 49 and 50
// the comparison begins at bar 550, which is index 501 in the first and 500 in the second. It ends
// where the shorter result ends, and an empty range gives 0.
double MaxDifference(const TValues& a, const TValues& b)
{
    const int from = std::max(a.first, b.first) + kWarmUp;
    const int to = std::min(a.first + a.count, b.first + b.count);
    double worst = 0;
    for (int bar = from; bar < to; ++bar) {
        const double d = std::fabs(a.out[static_cast<size_t>(bar - a.first)] - b.out[static_cast<size_t>(bar - b.first)]);
        if (!(d <= worst)) worst = d; // a NaN shows as the difference
    }
    return worst;
}

struct TNamedSeries {
    const char* name;
    const TBarsD* bars;
};

// Registration already runs our side and each peer once per series to get max_diff, so this work
// is done whatever benchmark filter is given, and before the first timing.
void RegisterAll()
{
    for (const TFloatBench& b : kFloatBenches) {
        // The lambda keeps a pointer to the row, which stays valid because the table has static
        // storage.
        const TFloatBench* bench = &b;
        benchmark::RegisterBenchmark((std::string("BM_") + b.name).c_str(), [bench](benchmark::State& state) {
            RunOverSeries(state, bench->history, bench->call);
        });
    }
    benchmark::RegisterBenchmark("BM_ScaleTanh", BM_ScaleTanh);

    // The series and the table are static because the registered lambdas hold pointers into them
    // and run only after this function has returned.
    static const TBarsD sp500 = Convert<double>(LoadSP500());
    static const TBarsD synthetic = Convert<double>(MakeSyntheticBars(1000000));
    static const std::vector<TComparison> comparisons = Comparisons();
    for (const TNamedSeries series : {TNamedSeries{"SP500", &sp500}, TNamedSeries{"synthetic1M", &synthetic}}) {
        // With at least 1000 bars and starts well below 500, bars remain to compare after the
        // warm-up. A shorter series gets no Compare benchmarks at all.
        if (series.bars->Size() < 2 * kWarmUp) continue;
        for (const TComparison& c : comparisons) {
            TValues ours;
            const bool oursOk = c.sides[0].run(*series.bars, ours);
            for (const TSide& side : c.sides) {
                // -1 marks our own side, which has nothing to be compared with and so gets no
                // max_diff counter. NAN means that one of the two routines refused the series, and
                // it is reported.
                double diff = -1;
                // Our side is recognised by its address, which works because the loop variable is
                // a reference into c.sides and not a copy.
                if (&side != &c.sides[0]) {
                    TValues theirs;
                    diff = oursOk && side.run(*series.bars, theirs) ? MaxDifference(ours, theirs) : NAN;
                }
                const std::string name = std::string("Compare/") + c.indicator + "/" + side.who + "/" + series.name;
                const TSide* s = &side;
                const TBarsD* bars = series.bars;
                benchmark::RegisterBenchmark(name.c_str(), [s, bars, diff](benchmark::State& state) {
                    TValues v;
                    // This untimed run detects a refusal and also brings the buffers to full size
                    // before the loop.
                    if (!s->run(*bars, v)) {
                        state.SkipWithError("the routine refused the series");
                        return;
                    }
                    for (auto _ : state) {
                        benchmark::DoNotOptimize(s->run(*bars, v));
                        benchmark::ClobberMemory();
                    }
                    // Here the items are input bars for all sides, so their rates compare directly
                    // even when they return different numbers of values.
                    state.SetItemsProcessed(state.iterations() * bars->Size());
                    state.counters["bars"] = bars->Size();
                    if (diff >= 0 || std::isnan(diff)) state.counters["max_diff"] = diff;
                });
            }
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
#if ZEVA_BENCH_PEERS
    // TA-Lib has to be ready before RegisterAll, which already calls it to measure the
    // differences.
    if (TA_Initialize() != TA_SUCCESS) return 1;
#endif
    benchmark::Initialize(&argc, argv);
    // Checked before RegisterAll, so a mistyped flag ends the program before a million bars are
    // generated and compared.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RegisterAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
#if ZEVA_BENCH_PEERS
    TA_Shutdown();
#endif
    return 0;
}
