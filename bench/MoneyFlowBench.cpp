// The money-flow calculation alone and a full redraw of a 400 x 600 money-flow window, both over
// 5,000 trades (as many as the dialog keeps on attach).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/GraphWindowBench.h"
#include "graphs/MoneyFlowWnd.h"
#include "platform/core/Messages.h"

namespace {

constexpr __time64_t kNewest = 1700000000;
constexpr int kTrades = 5000;

// n trades newest first, a second apart, at the ask, at the bid or between them, over 40 prices.
std::vector<TFinancialQuote> MakeTrades(int n)
{
    std::vector<TFinancialQuote> quotes(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        TFinancialQuote& q = quotes[static_cast<size_t>(i)];
        q.Symbol = CString("ACME");
        q.QuoteSource = 1;
        q.Last = 50.0f + static_cast<float>(i % 40) * 0.25f;
        const int side = i % 3;
        q.Bid = side == 0 ? q.Last - 0.25f : side == 1 ? q.Last : q.Last - 0.125f;
        q.Ask = q.Bid + 0.25f;
        q.High = 60.0f;
        q.Low = 50.0f;
        q.QuoteStatusC = 1;
        q.TradeVolume = 100 + i % 500;
        q.NumTrades = n - i;
        q.QuoteTime.Set(CTimeEx(CTime(kNewest - i)));
    }
    return quotes;
}

struct TBenchCalc : CMoneyFlowCalc {
    TBenchCalc() { AllocateFlowPoints(kTrades); }
};

void BM_CalculateFlow(benchmark::State& state)
{
    const std::vector<TFinancialQuote> quotes = MakeTrades(kTrades);
    TBenchCalc calc;
    const stQuoteBufferView view{quotes.data(), kTrades, kTrades};
    for (auto _ : state)
        benchmark::DoNotOptimize(calc.CalculateFlow(view));
    state.SetItemsProcessed(state.iterations() * kTrades);
}
BENCHMARK(BM_CalculateFlow)->Unit(benchmark::kMicrosecond);

void BM_Redraw(benchmark::State& state)
{
    std::vector<TFinancialQuote> quotes = MakeTrades(kTrades);
    int count = kTrades;
    TBenchGraphWindow<CMoneyFlowWnd> graph(400, 600, 500, 700, 0);
    CMoneyFlowWnd* window = graph.window.get();
    window->SetData(&graph.investment, quotes.data(), &count, kTrades, 0);
    window->SetFlowPanelStyle(static_cast<int>(state.range(0)));
    window->SetShowState(SW_SHOW);
    for (auto _ : state) {
        window->Redraw();
        PumpUntilIdle();
    }
    state.SetItemsProcessed(state.iterations() * kTrades);
}
// 0: the money-flow bars, 1: the money-flow line.
BENCHMARK(BM_Redraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunGraphWindowBenchmarks(argc, argv);
}
