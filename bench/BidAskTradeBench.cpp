// The bid/ask/trade window's redraw over a history of 1,000, 100,000 and 1,000,000 quotes in a
// 640 x 400 window (ask and bid lines and trade points on), and the graph worker's insertion of one
// quote into a full history of 1,000 and 100,000 quotes.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/GraphWindowBench.h"
#include "graphs/AdvGraphsBase.h"
#include "graphs/BidAskTradeWnd.h"
#include "platform/core/Messages.h"

namespace {

constexpr __time64_t kNewest = 1700000000;

// n quotes newest first, a tenth of a second apart: every third one a trade between bid and ask.
std::vector<TFinancialQuote> MakeHistory(int n)
{
    std::vector<TFinancialQuote> quotes(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        TFinancialQuote& q = quotes[static_cast<size_t>(i)];
        q.Symbol = CString("ACME");
        q.QuoteSource = 1;
        const float mid = 50.0f + static_cast<float>(i % 997) * 0.01f;
        q.Bid = mid - 0.02f;
        q.Ask = mid + 0.02f;
        q.Last = mid + (i % 3 == 0 ? 0.01f : 0.0f);
        q.High = 60.0f;
        q.Low = 49.0f;
        q.Open = 50.0f;
        q.QuoteStatusC = i % 3 == 0 ? 1 : 0;
        q.TradeVolume = q.QuoteStatusC ? 100 + i % 500 : 0;
        const __time64_t tenths = kNewest * 10 - i;
        q.QuoteTime.Set(CTimeEx(CTime(tenths / 10), 0.1 * static_cast<double>(tenths % 10)));
    }
    return quotes;
}

void BM_Redraw(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<TFinancialQuote> quotes = MakeHistory(n);
    int count = n;
    TBenchGraphWindow<CBidAskTradeWnd> graph(640, 400, 700, 500);
    CBidAskTradeWnd* window = graph.window.get();
    window->SetData(&graph.investment, quotes.data(), &count, n, 0);
    window->SetSymbol("ACME", 2);
    window->SetHostShowCommand(SW_SHOW);
    window->ResizeMemoryDC(FALSE);
    for (auto _ : state) {
        window->Redraw();
        PumpUntilIdle();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Redraw)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// A graph dialog's history without its window or worker.
class CHistoryOnly : public CAdvGraphsBase {
public:
    CHistoryOnly(const std::vector<TFinancialQuote>& initial, int capacity)
        : CAdvGraphsBase(1, "CHistoryOnly", "ACME", 0, 0, nullptr, nullptr, initial.data(),
                         static_cast<int>(initial.size()), capacity, nullptr, nullptr, 284, 120, 0)
    {}
    ~CHistoryOnly() override { StopWorkers(TRUE); }
    void Insert(const TFinancialQuote& q) { InsertQuote(q); }
    int InsertBatch(TFinancialQuote* quotes, int n) { return InsertQuotes(quotes, n); }
};

void BM_InsertIntoFullHistory(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    CHistoryOnly history(MakeHistory(n), n);
    TFinancialQuote q = MakeHistory(1)[0];
    __time64_t t = kNewest;
    for (auto _ : state) {
        q.QuoteTime.Set(CTimeEx(CTime(++t)));
        history.Insert(q);
    }
    benchmark::DoNotOptimize(history.GetQuoteCount());
}
BENCHMARK(BM_InsertIntoFullHistory)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The worker's drain of 100 quotes from its ring into a full history: one move for the lot.
void BM_InsertBatchIntoFullHistory(benchmark::State& state)
{
    constexpr int kBatch = 100;
    const int n = static_cast<int>(state.range(0));
    CHistoryOnly history(MakeHistory(n), n);
    std::vector<TFinancialQuote> batch(kBatch, MakeHistory(1)[0]);
    __time64_t t = kNewest;
    for (auto _ : state) {
        for (TFinancialQuote& q : batch)
            q.QuoteTime.Set(CTimeEx(CTime(++t)));
        benchmark::DoNotOptimize(history.InsertBatch(batch.data(), kBatch));
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_InsertBatchIntoFullHistory)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return RunGraphWindowBenchmarks(argc, argv);
}
