// The portfolio list's cells: every cell of a 40-row page of all 69 columns on a 500-investment
// portfolio, asked of the view as the list asks while it paints (the trend cells drawn into a
// memory DC); and 100,000 row updates for 50 investments through the list-update ring, the time
// until the list updater took the last of them.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <thread>

#include "app/portfolioui/PortfoliosView.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "platform/gui/DC.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/GuiApplication.h"
#include "portfolio/Portfolio.h"
#include "portfolio/PortfolioGroup.h"

namespace {

constexpr int kRowsGroups = 5;
constexpr int kRowsPerGroup = 100;
constexpr int kPageRows = 40;
constexpr int kUpdates = 100000;
constexpr int kUpdatedInvestments = 50;

// Symbols number through the groups: with 100 per group, the eighth investment of the second group
// is S107. The benchmarks call this outside their timed loops.
void FillRowsPortfolio(CPortfolio& portfolio, int groups, int perGroup)
{
    for (int g = 0; g < groups; ++g) {
        auto* group = new CPortfolioGroup();
        group->Name.Format("Group %d", g + 1);
        group->SetExpanded(1);
        portfolio.AddGroup(group);
        for (int i = 0; i < perGroup; ++i) {
            auto* inv = new CZEVAPortfolioInvestment();
            CString symbol;
            symbol.Format("S%03d", g * perGroup + i);
            inv->SetSymbol(symbol);
            // Prices repeat every 37 investments and changes every 5, giving falling, unchanged
            // and rising rows: investment 41 gets a price of 14 and a change of -1.
            inv->LastPrice = 10.0f + static_cast<float>(i % 37);
            inv->NetChange = static_cast<float>(i % 5) - 2.0f;
            inv->Low = inv->LastPrice - 1;
            inv->High = inv->LastPrice + 1;
            inv->AvgVolume = 1000;
            inv->EstVolume = 900 + i;
            // Sixty history quotes per investment, in a sawtooth that climbs from the last price
            // to 0.6 above it and drops back after every seventh quote.
            for (int q = 0; q < 60; ++q) {
                TFinancialQuote quote;
                quote.Last = inv->LastPrice + static_cast<float>(q % 7) * 0.1f;
                inv->AddQuoteToHistory(quote);
            }
            group->AddInvestment(inv);
        }
    }
}

void BM_PortfolioPageCells(benchmark::State& state)
{
    CPortfolio portfolio;
    FillRowsPortfolio(portfolio, kRowsGroups, kRowsPerGroup);
    CPortfoliosView view;
    view.SetPortfolio(&portfolio);
    // With every column shown in identity order, the column loop below covers the complete set.
    view.InstallColumnSet(FormatShownColumns([](int) { return true; }), FormatIdentityColumnOrder(), "Bench");
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    // A new memory DC holds only a one-pixel monochrome bitmap, so a 32-bit one large enough for
    // the 120 by 19 cell is selected for the drawing to land on.
    bitmap.CreateBitmap(120, 20, 1, 32, nullptr);
    CBitmap* old = dc.SelectObject(&bitmap);
    stListCellRequest request;
    request.pDC = &dc;
    request.rcCell = CRect(0, 0, 120, 19);
    LRESULT answered = 0;
    for (auto _ : state) {
        // One request serves all the cells; only its row and column change between calls.
        for (int row = 0; row < kPageRows; ++row)
            for (int column = 0; column < kPortfolioColumnKinds; ++column) {
                request.nItem = row;
                request.nSubItem = column;
                answered += view.UpdateListRows(&request);
            }
    }
    // Keeps the summed answers in use, so the compiler can't drop the work behind them.
    benchmark::DoNotOptimize(answered);
    // The bitmap is declared after the DC and destroyed before it, so it must be deselected first.
    dc.SelectObject(old);
    // The workers are stopped while the view and the portfolio they work on still exist.
    view.StopWorkerThreads(0);
    state.SetItemsProcessed(state.iterations() * kPageRows * kPortfolioColumnKinds);
}
BENCHMARK(BM_PortfolioPageCells)->Unit(benchmark::kMicrosecond);

void BM_PortfolioRowUpdates(benchmark::State& state)
{
    CPortfolio portfolio;
    // One group of 50, S000 to S049. It lives outside the loop, so the pointers collected below
    // stay valid for every iteration's new view.
    FillRowsPortfolio(portfolio, 1, kUpdatedInvestments);
    std::vector<CZEVAPortfolioInvestment*> investments;
    for (int i = 0; i < kUpdatedInvestments; ++i)
        investments.push_back(portfolio.GetInvestmentAt(i));
    long refused = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto view = std::make_unique<CPortfoliosView>();
        view->SetPortfolio(&portfolio);
        state.ResumeTiming();
        for (int i = 0; i < kUpdates; ++i) {
            // Round robin: each investment is queued 2,000 times per iteration, with 49 others
            // between two of its updates.
            CZEVAPortfolioInvestment* inv = investments[static_cast<size_t>(i % kUpdatedInvestments)];
            // The changed mark is raised before the investment is queued, so it is already there
            // when the updater takes the row.
            inv->Changed[kChLastPrice] = 1;
            view->QueueRowUpdate(inv);
        }
        while (!view->GetQueuedRowUpdates().empty())
            std::this_thread::yield();
        state.PauseTiming();
        // Read before the view, which keeps the count, is destroyed.
        refused += view->GetRefusedRowUpdates();
        view.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kUpdates);
    state.counters["refused"] =
        benchmark::Counter(static_cast<double>(refused) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_PortfolioRowUpdates)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The last argument 0 keeps a value already in the environment, so a run can choose another
    // platform or DPI. Both must be set before the application object is made, because Qt reads
    // them at start-up.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QT_FONT_DPI", "96", 0);
    // Made before any benchmark runs and destroyed after the last, since the benchmarks' views, DC
    // and bitmap need a running GUI application.
    CQtApplication app;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
