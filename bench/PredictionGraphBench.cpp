// The prediction graph: one redraw of both panes with 50 solution lines over 5,000 bars at three
// times the window's width, and the rank-weighted combination of 50 best solutions.
#include <benchmark/benchmark.h>

#include <numeric>
#include <vector>

#include "bench/GraphWindowBench.h"
#include "platform/core/Messages.h"
#include "servers/zevaadvviews/PredictionGraphWnd.h"
#include "servers/zevaadvviews/PredictionLines.h"
#include "servers/zevaadvviews/tests/PredictionGraphFixture.h"

namespace {

constexpr int kBars = 5000;
constexpr int kLines = kMaxPredictionLines;
// The bars left after the lead-in. Every line starts there, so index 0 of a line is bar
// kPredictionLeadIn of the series.
constexpr int kHistory = kBars - kPredictionLeadIn;

// The engines and lines of a 5,000-bar security whose 50 solutions are all best solutions.
struct TPredictionRig {
    // The order matters: the series are loaded from the 5,000 bars, the lines are sized, then
    // price and volume are copied into them, and only then are the solutions computed.
    TPredictionRig(CPredictionGraphWnd& graph) : lines(graph)
    {
        e.book->MakeDaily(kBars);
        e.optimizer->population = kLines;
        e.optimizer->bestCount = kLines;
        e.optimizer->generations = 3;
        std::vector<int> order(kLines);
        // Solutions ranked 0 to 49 in their own order.
        std::iota(order.begin(), order.end(), 0);
        e.optimizer->SetOrder(order);
        graph.SetSources(&e.container, nullptr);
        graph.LoadSeries();
        graph.SizeLines(kLines, kHistory, kPredictionFutureSlots, 0);
        // Skips the lead-in, so prices, volumes and dates share the same index.
        std::copy_n(graph.m_pClose + kPredictionLeadIn, kHistory, graph.m_PriceLine.m_pValues);
        std::copy_n(graph.m_pVolume + kPredictionLeadIn, kHistory, graph.m_VolumeLine.m_pValues);
        // Runs past the last bar into the future slots, giving kHistory + kPredictionFutureSlots
        // dates, one for each point of a prediction line.
        dates.assign(graph.m_pTimes + kPredictionLeadIn, graph.m_pTimes + kBars + kPredictionFutureSlots);
        lines.SetSources(&e.container, 0x00FF00, dates.data(), kHistory, TRUE);
        lines.ComputeBestSolutions(nullptr);
    }
    predgraph::Engines e;
    std::vector<__int64> dates;
    // Declared last and so destroyed first, while the engines and the dates whose address it was
    // given still exist. For that reason the dates must not be resized after SetSources.
    CPredictionLines lines;
};

void BM_RedrawAllBest(benchmark::State& state)
{
    CWnd parent;
    parent.CreateEx(0, nullptr, "Parent", WS_POPUP | WS_VISIBLE, 0, 0, 800, 500, nullptr, nullptr);
    CPredictionGraphWnd graph;
    graph.m_dHScale = 3.0;
    graph.CreateEx(0, CPredictionGraphWnd::kClassName, "", WS_CHILD | WS_VISIBLE, 0, 0, 800, 500,
                   parent.m_hWnd, nullptr);
    graph.SetOwner(nullptr);
    TPredictionRig rig(graph);
    for (auto _ : state) {
        graph.RepaintBackground(FALSE);
        graph.DrawPricePane(0, kLines, rig.lines.BestList());
        graph.DrawVolumePane(0, kLines, rig.lines.BestList());
        // Handles the messages the redraw left waiting, so their cost counts in the iteration that
        // caused them.
        PumpUntilIdle();
    }
    // An item is one point of one solution line, counted once although both panes are drawn.
    state.SetItemsProcessed(state.iterations() * kLines * (kHistory + kPredictionFutureSlots));
    graph.DestroyWindow();
    parent.DestroyWindow();
}
BENCHMARK(BM_RedrawAllBest)->Unit(benchmark::kMillisecond);

// No window is created: the graph only supplies the series and the line buffers, so this times
// calculation without drawing.
void BM_ComputeCombined(benchmark::State& state)
{
    CPredictionGraphWnd graph;
    TPredictionRig rig(graph);
    for (auto _ : state) {
        // Cleared each time so that the combination is worked out anew in every iteration.
        rig.lines.m_bCombinedComputed = 0;
        rig.lines.ComputeCombined(nullptr);
        benchmark::DoNotOptimize(graph.m_CombinedLine.m_pValues[0]);
    }
    state.SetItemsProcessed(state.iterations() * kLines * (kHistory + kPredictionFutureSlots));
}
BENCHMARK(BM_ComputeCombined)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return RunGraphWindowBenchmarks(argc, argv);
}
