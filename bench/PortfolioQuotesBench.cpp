// Level I quotes through the portfolio view: 100,000 quotes for a 500-investment portfolio handed
// to the view's ring as the notification channel would, applied by its level I worker to the
// investments; the time until the ring is drained, and how many quotes the full ring refused.
#include <benchmark/benchmark.h>

#include <memory>
#include <thread>
#include <vector>

#include "app/portfolioui/PortfoliosView.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "portfolio/Portfolio.h"
#include "portfolio/PortfolioGroup.h"

namespace {

constexpr int kGroups = 5;
constexpr int kPerGroup = 100;
constexpr int kQuotes = 100000;

// Symbols cycle through S000 to S499 in the order the investments get theirs, so quote 1234 is for
// S234 and each symbol receives 200 of the 100,000 quotes. The two formulas must stay in step, or
// quotes would name symbols the portfolio doesn't hold.
std::vector<TFinancialQuote> MakeQuotes()
{
    std::vector<TFinancialQuote> quotes(kQuotes);
    for (int i = 0; i < kQuotes; ++i) {
        TFinancialQuote& q = quotes[static_cast<size_t>(i)];
        CString symbol;
        symbol.Format("S%03d", i % (kGroups * kPerGroup));
        q.Symbol = symbol;
        q.QuoteSource = 1;
        q.Last = 10.0f + static_cast<float>(i % 97) * 0.01f;
        q.High = q.Last + 0.5f;
        q.Low = q.Last - 0.5f;
        // The second moves on after each round of 500 symbols and the fraction grows by 0.001
        // within it: quote 750 gets second 1700492401 and fraction 0.25, so times never run
        // backwards.
        q.QuoteTime.Set(CTimeEx(CTime(1700492400 + i / (kGroups * kPerGroup)), 0.001 * (i % 500)));
    }
    return quotes;
}

void BM_PortfolioLevel1Quotes(benchmark::State& state)
{
    // Built once, outside the timing. The view is handed the address of each element, so the
    // vector is left unchanged while quotes are under way.
    const std::vector<TFinancialQuote> quotes = MakeQuotes();
    long refused = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CPortfolio portfolio;
        for (int g = 0; g < kGroups; ++g) {
            auto* group = new CPortfolioGroup();
            group->SetExpanded(1);
            portfolio.AddGroup(group);
            for (int i = 0; i < kPerGroup; ++i) {
                auto* inv = new CZEVAPortfolioInvestment();
                CString symbol;
                symbol.Format("S%03d", g * kPerGroup + i);
                inv->SetSymbol(symbol);
                group->AddInvestment(inv);
            }
        }
        auto view = std::make_unique<CPortfoliosView>();
        view->SetPortfolio(&portfolio);
        state.ResumeTiming();
        for (const TFinancialQuote& q : quotes)
            view->OnLevel1Quote(reinterpret_cast<WPARAM>(&q), 0);
        // An empty ring isn't enough: the worker may have taken the last quote and still be
        // applying it, so both conditions must clear before the clock stops.
        while (!view->GetLevel1Ring().IsEmpty() || view->IsApplyingQuote())
            std::this_thread::yield();
        state.PauseTiming();
        refused += view->GetLevel1Ring().GetRefusedCount();
        // The count is read first because the ring belongs to the view, and the view goes before
        // the portfolio it points to leaves scope.
        view.reset();
        state.ResumeTiming();
    }
    // Counts the quotes offered, refused ones included.
    state.SetItemsProcessed(state.iterations() * kQuotes);
    state.counters["refused"] =
        benchmark::Counter(static_cast<double>(refused) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_PortfolioLevel1Quotes)->Unit(benchmark::kMillisecond);

} // namespace
