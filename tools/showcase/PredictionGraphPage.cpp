/*
 * Shows the prediction graph over the last 400 bars of a price file, with five made-up solutions
 * in place of a trained optimizer, and saves the host window's picture. The engines and program
 * manager are set up first, then the view is created and its workers are joined between rounds of
 * message pumping, so the picture is taken from settled data. With verify, the expected pixel
 * positions are worked out from the graph's own plot rectangle, value range and slot count and
 * looked up in the saved picture. The view is released before the engines it points to.
 */
#include "tools/showcase/PredictionGraphPage.h"
#include "tools/showcase/PageProbes.h"
#include "tools/showcase/ViewPageKit.h"

#include <QImage>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "foundation/programs/ZEVAProgMngr.h"
#include "platform/module/Profile.h"
#include "servers/viewtest/FixtureBars.h"
#include "servers/zevaadvviews/PredictionGraphMath.h"
#include "servers/zevaadvviews/ViewPredictionGraph.h"
#include "servers/zevaadvviews/tests/PredictionGraphFixture.h"
#include "uilib/testing/FakeQXControls.h"

namespace {

// The last bars of the file shown: 150 lead-in bars and 250 history slotCount.
constexpr int kShownBars = 400;
constexpr CRect kViewArea{10, 10, 790, 500};

// Hands the condition back, so a failing step can report and return false in one statement.
bool ExpectPredGraph(const char* what, bool holds)
{
    if (!holds) std::fprintf(stderr, "qxshowcase: the prediction graph page: %s\n", what);
    return holds;
}

// Solution s follows the closes a little off them and goes on from the last close with a slope
// of its own, so the five lines fan out over the future bars.
void Predict(predgraph::Optimizer& optimizer, const std::vector<float>& closes)
{
    // Index j starts after the lead-in: with 400 closes and 150 lead-in bars, j = 0 reads
    // closes[150] and history is 250.
    const int history = static_cast<int>(closes.size()) - kPredictionLeadIn;
    // The closes are captured by copy, so the stored function does not depend on the caller's
    // vector. In the history, solution 0 runs 0.8% below the closes, 2 lies on them and 4 runs
    // 0.8% above. Thirty bars into the future, solution 4 stands at 1 + 0.0004 * 30 * 3 = 1.036
    // times the last close, 1 is flat and 0 has fallen to 0.988.
    optimizer.value = [closes, history](int s, int j) {
        const float last = closes.back();
        if (j < history)
            return closes[static_cast<size_t>(j + kPredictionLeadIn)] * (1.0f + 0.004f * (s - 2));
        return last * (1.0f + 0.0004f * static_cast<float>(j - history + 1) * static_cast<float>(s - 1));
    };
    optimizer.volume = [](int s, int j) { return 1.0e9f * (1.0f + 0.05f * static_cast<float>(s + (j % 7))); };
}

} // namespace

bool WritePredictionGraphPage(const std::string& path, const std::string& pricesCsv, bool fromScreen,
                              bool verify)
{
    viewtest::TFixtureBars bars = viewtest::LoadFixtureBars(pricesCsv);
    // Also catches a file that gave no bars. The trimming below steps back 400 elements from the
    // end, which needs at least that many in each series.
    if (bars.close.size() < static_cast<size_t>(kShownBars))
        return ExpectPredGraph("the prices cannot be read", false);
    const auto tail = [](auto& v) { v.erase(v.begin(), v.end() - kShownBars); };
    tail(bars.close), tail(bars.open), tail(bars.high), tail(bars.low), tail(bars.times), tail(bars.volume);

    QxRegisterMissingQXControls();
    SetRegistryKey("Quarvex Tech");
    // The output mode, ratio and split are written before the view is created, so values stored by
    // an earlier run do not carry over into the picture.
    WriteProfileInt(kPredGraphSection, "LGGraphOutput", CViewPredictionGraph::kCombined);
    WriteProfileInt(kPredGraphSection, "LGRatio", 0);
    WriteProfileInt(kPredGraphSection, "LGSplit", 270);
    CFacedPageWnd host;
    if (!host.CreateEx(0, nullptr, "Prediction System Graph", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 40, 40,
                       800, 540, nullptr, nullptr))
        return ExpectPredGraph("the page could not be made", false);
    host.ShowWindow(SW_SHOW);
    CWnd area;
    area.CreateEx(0, nullptr, "area", WS_CHILD, kViewArea.left, kViewArea.top, kViewArea.Width(),
                  kViewArea.Height(), host.m_hWnd, nullptr);

    bool ok = false;
    {
        predgraph::Engines engines;
        engines.book->Use(bars);
        engines.book->stockSymbol = "SPX";
        engines.optimizer->population = 10;
        engines.optimizer->bestCount = 5;
        engines.optimizer->generations = 3;
        // One entry for each of the five best solutions, deliberately out of index order.
        engines.optimizer->SetOrder({3, 0, 4, 1, 2});
        // Both periods of 60 are repeated in the CalcPeriodMarkers call of the probe; a change
        // here has to be made there too.
        engines.optimizer->evaluationPeriod = 60;
        engines.networks->testEntries = 60;
        Predict(*engines.optimizer, bars.close);
        CZEVAProgMngr programManager(5, 5, 5, 30, 3);
        programManager.m_GradientStart2 = RGB(10, 20, 60);
        programManager.m_GradientEnd2 = RGB(0, 0, 0);
        auto view = std::make_unique<CViewPredictionGraph>();
        if (!view->CreateView(TAdvViewArgs{&host, nullptr, &area, &engines.container, &programManager}))
            return ExpectPredGraph("the view could not be made", false);
        view->ShowViewWindow(SW_SHOW);
        // Pumped messages may start workers, and finished workers may leave messages to handle, so
        // pumping and joining alternate.
        for (int round = 0; round < 3; ++round) {
            PumpUntilIdle();
            view->JoinWorkers();
        }
        CPredictionGraphWnd& graph = view->GetGraph();
        graph.Invalidate(FALSE);
        PumpUntilIdle();
        ok = QxWriteWindowPng(host.m_hWnd, path.c_str(), fromScreen) != FALSE;
        if (!ok) std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());
        if (ok && verify) {
            const QImage image(QString::fromStdString(path));
            const CRect& p = graph.m_rcPlot;
            const int slotCount = graph.m_CombinedLine.m_nCount;
            const TPeriodMarkers k = CalcPeriodMarkers(slotCount, 60, 60);
            const auto inPage = [&](int x, int y) { return InPage(host.m_hWnd, graph.m_hWnd, POINT{x, y}); };
            const int green = PriceMarkerX(p.left, p.right, k.green, slotCount, graph.m_dSlotWidth);
            // Sampled 2 pixels above the plot, where price lines do not cover the marker.
            const COLORREF marker = At(image, inPage(green, p.top - 2));
            std::printf("probe predgraph green marker %06X\n", static_cast<unsigned>(marker));
            ok &= ExpectPredGraph("no green marker at the last bar", marker == kMarkerGreen);

            // The combined line at a future slot: its pixel in the predicted colour.
            const int slot = slotCount - 30;
            const double value = graph.m_CombinedLine.m_pValues[slot];
            // Values sit at the middle of their slots, so the line starts and ends half a slot
            // inside the plot. With 280 slots on 700 pixels a slot is 2.5 wide, and slot 250 lies
            // at 1.25 + 250 * 2.5 = 626 pixels from the left.
            const int x = static_cast<int>(p.left + static_cast<double>(p.Width()) / slotCount / 2 +
                                           static_cast<double>(slot) / (slotCount - 1) *
                                               (p.Width() - static_cast<double>(p.Width()) / slotCount));
            // The minimum maps to the bottom and the maximum to the top. For a range of 100 to 200
            // between bottom 210 and top 10, a value of 150 gives 210 - 100 = 110.
            const int y =
                static_cast<int>(p.bottom + (value - graph.m_fPriceMin) /
                                                (graph.m_fPriceMax - graph.m_fPriceMin) * (p.top - p.bottom));
            bool line = false;
            // Two pixels either way allow for rounding in the computed height.
            for (int dy = -2; dy <= 2 && !line; ++dy)
                line = At(image, inPage(x, y + dy)) == kDefaultPredictedColor;
            std::printf("probe predgraph combined line at (%d, %d) %s\n", x, y, line ? "found" : "missing");
            ok &= ExpectPredGraph("the combined line is not drawn", line);

            // A volume bar: the volume colour near the bottom of the volume pane, left of the markers.
            RECT r{};
            graph.GetScaledClientRect(&r, TRUE, FALSE);
            const int barY = r.bottom - 15 - 3;
            bool bar = false;
            // A single column could fall between two bars, so up to 60 are tried.
            for (int bx = p.left; bx < p.left + 60 && !bar; ++bx)
                bar = At(image, inPage(bx, barY)) == kVolumeBarColor;
            std::printf("probe predgraph volume bar %s\n", bar ? "found" : "missing");
            ok &= ExpectPredGraph("no volume bar", bar);
        }
        // Runs after a failed picture as well: no worker may still be busy when the view is freed,
        // and the engines, area and host are still alive here.
        view->JoinWorkers();
        view.reset();
    }
    area.DestroyWindow();
    host.DestroyWindow();
    PumpUntilIdle();
    return ok;
}
