// The 3D weights surface: one Plot of a hidden × weights grid into an off-screen buffer, with the
// share of its time spent building the gradient planes and blitting the rows through them.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "bench/GraphWindowBench.h"
#include "servers/zevaadvviews/DC3D.h"
#include "servers/zevaadvviews/Graph3DWnd.h"

namespace {

using Clock = std::chrono::steady_clock;

// A 3D context over a memory bitmap of the buffer's size.
struct TSurfaceBuffer {
    // The order counts: the bitmap is created from the context and must be selected into it before
    // anything can be drawn. The handle that comes back is kept so that the destructor can put it
    // back.
    TSurfaceBuffer(int width, int height) : output{0, 0, width, height}
    {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateCompatibleBitmap(&dc, width, height);
        old = dc.SelectObject(bitmap.GetSafeHandle());
        dc.m_dMarginDivisor = -40;
        dc.m_bGradientMode = TRUE;
        dc.m_bIntegerLabels = TRUE;
    }
    // Takes the bitmap out of the context before either is destroyed. Members go in reverse order,
    // so dc is destroyed before bitmap.
    ~TSurfaceBuffer() { dc.SelectObject(old); }
    RECT output;
    CBitmap bitmap;
    CDC3D dc;
    HGDIOBJ old = nullptr;
};

void BM_PlotSurface(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0)), columns = static_cast<int>(state.range(1));
    TSurfaceBuffer buffer(static_cast<int>(state.range(2)), static_cast<int>(state.range(3)));
    std::vector<double> values(static_cast<size_t>(rows * columns));
    // The sine runs on from row to row and repeats about every 483 entries, so with 30 columns
    // each row starts 0.39 radians after the one before. The values stay within -0.8 and 0.8.
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = std::sin(static_cast<double>(i) * 0.013) * 0.8;
    std::vector<C3DPoint> scratch;
    std::vector<POINT> projected(static_cast<size_t>(columns));
    double plotSeconds = 0, gradientSeconds = 0, blitSeconds = 0;
    for (auto _ : state) {
        // The stage loop below ends with a plane built for depth 1. Resetting the depth gives
        // every PlotSurface call the same start, whatever the last pass left.
        buffer.dc.m_dPlaneDepth = CDC3D::kNoPlane;
        buffer.dc.FillSolidRect(0, 0, buffer.output.right, buffer.output.bottom, 0);
        const auto start = Clock::now();
        PlotSurface(buffer.dc, values.data(), columns, rows, buffer.output, TRUE, scratch);
        plotSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        // The repeated stages stay out of the reported time. Project runs between t1 and t2, so it
        // counts in neither stage.
        state.PauseTiming();
        // The two stages alone, row by row as Plot runs them.
        for (int r = 0; r < rows; ++r) {
            const auto t0 = Clock::now();
            // Depths run from the back forward: with 10 rows, 10 first and 1 last.
            buffer.dc.BuildGradientPlane(rows - r, buffer.dc.m_crGradientTop, buffer.dc.m_crGradientBottom);
            const auto t1 = Clock::now();
            for (int j = 0; j < columns; ++j)
                projected[static_cast<size_t>(j)] =
                    buffer.dc.Project({double(j + 1), 128.0, double(rows - r)});
            const auto t2 = Clock::now();
            buffer.dc.BlitThroughPlane(projected.data(), columns);
            const auto t3 = Clock::now();
            gradientSeconds += std::chrono::duration<double>(t1 - t0).count();
            blitSeconds += std::chrono::duration<double>(t3 - t2).count();
        }
        state.ResumeTiming();
    }
    const POINT tl = buffer.dc.Project({1, 256, 1}), tr = buffer.dc.Project({double(columns), 256, 1});
    const POINT bl = buffer.dc.Project({1, 0, 1});
    const double planeArea = static_cast<double>(tr.x - tl.x + 1) * (std::abs(bl.y - tr.y) + 5);
    // Every row is counted with the area of the plane at depth 1. If its corners lie at x 100 and
    // 700, it is 601 pixels wide, both ends included.
    const double rowsDone = static_cast<double>(state.iterations()) * rows;
    state.counters["rows_per_s"] = benchmark::Counter(rowsDone, benchmark::Counter::kIsRate);
    state.counters["plane_px_per_s"] = benchmark::Counter(rowsDone * planeArea, benchmark::Counter::kIsRate);
    // The stages' shares of Plot's time.
    state.counters["gradient_share"] = plotSeconds > 0 ? gradientSeconds / plotSeconds : 0;
    // Both shares divide separately clocked stage time by the time of PlotSurface alone, without
    // the background fill.
    state.counters["blit_share"] = plotSeconds > 0 ? blitSeconds / plotSeconds : 0;
}
// The arguments are rows, columns, buffer width and buffer height.
BENCHMARK(BM_PlotSurface)
    ->Args({10, 30, 800, 600})
    ->Args({50, 200, 800, 600})
    ->Args({100, 500, 800, 600})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunGraphWindowBenchmarks(argc, argv);
}
