/*
 * Shows three analysis views side by side in one host window, fed by fake engines with fixed data,
 * and writes the window as a picture. The bars, network outputs, optimizer periods and weights are
 * set before the views are created, because the views get them through the engines' container.
 * Pumping messages alternates with waiting for the views' background work, so the picture is taken
 * after the results are in. Views go first at the end, then the engines, the areas and the host.
 */
#include "tools/showcase/AnalysisViewsPage.h"
#include "tools/showcase/PageProbes.h"
#include "tools/showcase/ViewPageKit.h"

#include <QImage>

#include <cmath>
#include <cstdio>
#include <memory>

#include "foundation/programs/ZEVAProgMngr.h"
#include "platform/module/Profile.h"
#include "servers/viewtest/FixtureBars.h"
#include "servers/zevaadvviews/HistogramDlg.h"
#include "servers/zevaadvviews/ViewErrorCorrelation.h"
#include "servers/zevaadvviews/ViewNetsWeightsHistogram.h"
#include "servers/zevaadvviews/tests/PredictionGraphFixture.h"
#include "uilib/testing/FakeQXControls.h"

namespace {

// The areas leave 10 pixels between them, and the lowest ends at 560 so that it fits under the
// caption of a window 600 high.
constexpr CRect kChartArea{10, 10, 430, 460};
constexpr CRect kPeriodsArea{440, 10, 1190, 230};
constexpr CRect kWeightsArea{440, 240, 1190, 560};

bool ExpectAnalysisViews(const char* what, bool holds)
{
    if (!holds) std::fprintf(stderr, "qxshowcase: the analysis views page: %s\n", what);
    return holds;
}

// The plain sum of the channels, 0 to 765, good for comparing two colours: RGB(10, 20, 60) gives
// 90.
int Brightness(COLORREF c)
{
    return GetRValue(c) + GetGValue(c) + GetBValue(c);
}

} // namespace

bool WriteAnalysisViewsPage(const std::string& path, bool fromScreen, bool verify)
{
    const viewtest::TFixtureBars bars = viewtest::LoadFixtureBars(viewtest::FixturePath("daily60.csv"));
    // The outputs below index into these closes, so a short or missing fixture ends the page here.
    if (bars.close.size() < 60) return ExpectAnalysisViews("the fixture cannot be read", false);
    QxRegisterMissingQXControls();
    SetRegistryKey("Quarvex Tech");
    CFacedPageWnd host;
    if (!host.CreateEx(0, nullptr, "Analysis Views", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 40, 40, 1200,
                       600, nullptr, nullptr))
        return ExpectAnalysisViews("the page could not be made", false);
    host.ShowWindow(SW_SHOW);
    // Created without WS_VISIBLE, so the areas do not show themselves; each is handed to the view
    // of the same index.
    CWnd areas[3];
    const CRect places[3] = {kChartArea, kPeriodsArea, kWeightsArea};
    for (int i = 0; i < 3; ++i)
        areas[i].CreateEx(0, nullptr, "area", WS_CHILD, places[i].left, places[i].top, places[i].Width(),
                          places[i].Height(), host.m_hWnd, nullptr);

    bool ok = false;
    {
        // The inner block makes the engines, program manager and views end before the areas and
        // the host are destroyed. The views are declared last and so go first.
        predgraph::Engines engines;
        // The fixture's 60 bars after a lead-in of 150 copies of the first: 60 points, the
        // predictions a damped echo of the closes.
        viewtest::TFixtureBars book = bars;
        // All six series get the same lead-in to stay parallel: 150 + 60 = 210 entries. The
        // inserted value comes from bars, not from the vector being changed.
        book.close.insert(book.close.begin(), 150, bars.close.front());
        book.open.insert(book.open.begin(), 150, bars.open.front());
        book.high.insert(book.high.begin(), 150, bars.high.front());
        book.low.insert(book.low.begin(), 150, bars.low.front());
        book.volume.insert(book.volume.begin(), 150, bars.volume.front());
        book.times.insert(book.times.begin(), 150, bars.times.front());
        engines.book->Use(book);
        engines.book->stockSymbol = "IBM";
        // Holds the 60 closes without the lead-in; the lambda takes its own copy and so depends on
        // no local variable.
        const std::vector<float> closes = bars.close;
        engines.net->output = [closes](int i, int n) {
            // Aligns n outputs with the last n closes: with 60 closes and n = 10, i = 0 reads
            // close 50 and i = 9 close 59. n must not exceed the number of closes, or the unsigned
            // subtraction wraps round.
            const float c = closes[closes.size() - static_cast<size_t>(n) + static_cast<size_t>(i)];
            return c + 1.5f * std::sin(0.7f * static_cast<float>(i));
        };
        engines.networks->evalEntries = 20;
        engines.networks->testEntries = 10;
        engines.optimizer->population = 10;
        engines.optimizer->bestCount = 5;
        // One period for each of the five best solutions. Two of them are 5, so the histogram has
        // unequal counts to show.
        engines.optimizer->periods = {5, 5, 7, 10, 8};
        engines.net->layer1.clear();
        // A sine instead of random numbers gives the same 120 weights, all within -0.8 and 0.8, in
        // every run.
        for (int i = 0; i < 120; ++i)
            engines.net->layer1.push_back(std::sin(0.37f * static_cast<float>(i)) * 0.8f);
        engines.net->layer2 = {-0.4f, -0.1f, 0.0f, 0.2f, 0.25f, 0.3f, 0.6f, 0.7f, -0.2f, 0.1f};
        CZEVAProgMngr programManager(5, 5, 5, 30, 3);
        programManager.m_GradientStart2 = RGB(10, 20, 60);
        programManager.m_GradientEnd2 = RGB(0, 0, 0);
        programManager.SetSolutionSelection(10, 0);
        CViewErrorCorrelation chart;
        CViewInputPeriodHistogram periods;
        CViewNetsWeightsHistogram weights;
        CAdvViewsBase* views[3] = {&chart, &periods, &weights};
        // Combined with &=, so creation is tried for all three views before the result is looked
        // at.
        bool made = true;
        for (int i = 0; i < 3; ++i)
            made &= views[i]->CreateView(TAdvViewArgs{&host, nullptr, &areas[i], &engines.container,
                                                      &programManager}) != FALSE;
        if (!made) return ExpectAnalysisViews("a view could not be made", false);
        for (CAdvViewsBase* view : views)
            view->ShowViewWindow(SW_SHOW);
        // A finished run can leave messages whose handling starts more work, so pumping and
        // waiting take turns for three rounds. The pump after the loop handles what the last wait
        // left.
        for (int round = 0; round < 3; ++round) {
            PumpUntilIdle();
            chart.GetChart().WaitForRuns();
            weights.WaitForWorker();
        }
        PumpUntilIdle();
        ok = QxWriteWindowPng(host.m_hWnd, path.c_str(), fromScreen) != FALSE;
        if (!ok) std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());
        if (ok && verify) {
            const QImage image(QString::fromStdString(path));
            CErrorCorrelationWnd& c = chart.GetChart();
            const auto inChart = [&](POINT p) { return InPage(host.m_hWnd, c.m_hWnd, p); };
            // Without points the colour is CLR_INVALID, so the probe fails instead of indexing
            // before the first element.
            const COLORREF last = c.m_nPoints > 0
                                      ? At(image, inChart(c.m_Points[static_cast<size_t>(c.m_nPoints - 1)]))
                                      : CLR_INVALID;
            std::printf("probe analysisviews evaluation point %06X\n", static_cast<unsigned>(last));
            ok &= ExpectAnalysisViews("no evaluation point", last == kEvaluationPointColor);

            CRect plot;
            c.GetClientRect(&plot);
            plot.DeflateRect(kCorrelationMargin, kCorrelationMargin);
            // The first point sits just inside the lower left corner, where a band along the
            // rising diagonal begins. The second is near the top, an eighth of the width in, well
            // above that diagonal.
            const COLORREF band = At(image, inChart(POINT{plot.left + 6, plot.bottom - 6}));
            const COLORREF outside = At(image, inChart(POINT{plot.left + plot.Width() / 8, plot.top + 6}));
            std::printf("probe analysisviews band %06X outside %06X\n", static_cast<unsigned>(band),
                        static_cast<unsigned>(outside));
            ok &= ExpectAnalysisViews("the band is not lighter", Brightness(band) > Brightness(outside));

            CHistogramWnd& histogram = periods.GetHistogram();
            CRect hr;
            histogram.GetClientRect(&hr);
            bool bar = false;
            // Steps over every second column, 8 pixels above the bottom, and stops at the first
            // bar; a bar must therefore be at least two pixels wide to be sure of a hit.
            for (int x = hr.left + 5; x < hr.right - 5 && !bar; x += 2)
                bar = At(image, InPage(host.m_hWnd, histogram.m_hWnd, POINT{x, hr.bottom - 8})) ==
                      histogram.m_crBar;
            std::printf("probe analysisviews histogram bar %s\n", bar ? "found" : "missing");
            ok &= ExpectAnalysisViews("no histogram bar", bar);
        }
        // Background work has to be over before the windows it serves are destroyed.
        chart.GetChart().WaitForRuns();
        weights.WaitForWorker();
        for (CAdvViewsBase* view : views)
            view->DestroyWindow();
        PumpUntilIdle();
    }
    for (CWnd& area : areas)
        area.DestroyWindow();
    host.DestroyWindow();
    PumpUntilIdle();
    return ok;
}
