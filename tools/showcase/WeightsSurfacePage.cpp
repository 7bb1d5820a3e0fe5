/*
 * Builds a titled window with a 3D surface at the left and a 2D plot at the right, both fed by the
 * same fake engines, saves it as a PNG and, on request, probes the saved picture. Made-up weights
 * go into the net first, then the views are created on their two areas, shown and given time for
 * their workers. The probes read the file back, so they test what was written and not the window's
 * state. Failures go to stderr and lower the result.
 */
#include "tools/showcase/WeightsSurfacePage.h"
#include "tools/showcase/PageProbes.h"
#include "tools/showcase/ViewPageKit.h"

#include <QImage>

#include <cmath>
#include <cstdio>

#include "foundation/programs/ZEVAProgMngr.h"
#include "platform/module/Profile.h"
#include "servers/zevaadvviews/View2DNetsWeights.h"
#include "servers/zevaadvviews/View3DNetsWeights.h"
#include "servers/zevaadvviews/tests/PredictionGraphFixture.h"
#include "uilib/testing/FakeQXControls.h"

namespace {

constexpr CRect kSurfaceArea{10, 10, 610, 500};
constexpr CRect kGridArea{620, 10, 1190, 500};
constexpr int kHidden = 20;
constexpr int kWeights = 60;
// With 60 weights this makes 60 / 6 = 10 days, so 9 dividers between them, which is the least the
// divider probe accepts.
constexpr int kInputsPerDay = 6;

// Answers the condition unchanged, so a check can be folded into the result with &= and a failed
// one does not stop those after it.
bool ExpectWeightsSurface(const char* what, bool holds)
{
    if (!holds) std::fprintf(stderr, "qxshowcase: the weights surface page: %s\n", what);
    return holds;
}

} // namespace

bool WriteWeightsSurfacePage(const std::string& path, bool fromScreen, bool verify)
{
    QxRegisterMissingQXControls();
    SetRegistryKey("Quarvex Tech");
    WriteProfileInt("Settings", "ShowDayDividers", 1);
    CFacedPageWnd host;
    if (!host.CreateEx(0, nullptr, "Net's Weights", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 40, 40, 1200,
                       540, nullptr, nullptr))
        return ExpectWeightsSurface("the page could not be made", false);
    host.ShowWindow(SW_SHOW);
    CWnd areas[2];
    const CRect places[2] = {kSurfaceArea, kGridArea};
    for (int i = 0; i < 2; ++i)
        areas[i].CreateEx(0, nullptr, "area", WS_CHILD, places[i].left, places[i].top, places[i].Width(),
                          places[i].Height(), host.m_hWnd, nullptr);
    // The page counts as failed until the picture has been written.
    bool ok = false;
    {
        // The views get pointers to the container and the program manager. Both are declared
        // before the views and so outlive them when the block ends.
        predgraph::Engines engines;
        engines.book->MakeDaily(200);
        engines.book->indicatorSetCount = kInputsPerDay;
        engines.optimizer->population = 10;
        engines.net->hidden = kHidden;
        // Filled neuron after neuron, 60 weights for each, which gives 20 * 60 = 1200 values.
        engines.net->layer1.clear();
        // Ridges across the inputs that drift from neuron to neuron.
        for (int n = 0; n < kHidden; ++n)
            for (int j = 0; j < kWeights; ++j)
                engines.net->layer1.push_back(
                    static_cast<float>(std::sin(0.21 * j + 0.4 * n) * std::exp(-0.012 * j) * 0.9));
        engines.net->sequence.clear();
        for (int i = 0; i < kInputsPerDay; ++i)
            engines.net->sequence.push_back(i + 1);
        CZEVAProgMngr programManager(5, 5, 5, 30, 3);
        programManager.SetSolutionSelection(10, 0);
        CView3DNetsWeights surface;
        CView2DNetsWeights grid;
        CNetsWeightsView* views[2] = {&surface, &grid};
        bool made = true;
        // The &= does not short-circuit, so the second view is tried even when the first one
        // fails.
        for (int i = 0; i < 2; ++i)
            made &= views[i]->CreateView(TAdvViewArgs{&host, nullptr, &areas[i], &engines.container,
                                                      &programManager}) != FALSE;
        if (!made) return ExpectWeightsSurface("a view could not be made", false);
        C3DContourPlotWnd& plot = surface.GetPlot();
        plot.GetDC3D().m_bZGrid = TRUE;
        for (CNetsWeightsView* view : views)
            view->ShowViewWindow(SW_SHOW);
        // Pumping may set off work and finished work may post more messages, so pumping and
        // waiting alternate before the last pump ahead of the picture.
        for (int round = 0; round < 3; ++round) {
            PumpUntilIdle();
            for (CNetsWeightsView* view : views)
                view->WaitForWorker();
        }
        PumpUntilIdle();
        ok = QxWriteWindowPng(host.m_hWnd, path.c_str(), fromScreen) != FALSE;
        if (!ok) std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());
        if (ok && verify) {
            const QImage image(QString::fromStdString(path));
            CRect pr;
            plot.GetClientRect(&pr);
            int gradient = 0, wall = 0;
            // Steps of 2 both ways look at about a quarter of the pixels, and the limits of 50
            // below count these samples.
            for (int y = pr.top; y < pr.bottom; y += 2)
                for (int x = pr.left; x < pr.right; x += 2) {
                    const COLORREF c = At(image, InPage(host.m_hWnd, plot.m_hWnd, POINT{x, y}));
                    // Between the gradient's green top and red bottom: both channels lit, no blue.
                    gradient += GetRValue(c) > 60 && GetGValue(c) > 60 && GetBValue(c) < 20;
                    wall += c == plot.GetDC3D().m_crWall;
                }
            std::printf("probe weightssurface gradient pixels %d wall pixels %d\n", gradient, wall);
            ok &= ExpectWeightsSurface("no surface pixel in the gradient's colours", gradient > 50);
            ok &= ExpectWeightsSurface("no wall", wall > 50);

            CContourPlotWnd& cells = grid.GetPlot();
            CRect gr;
            cells.GetClientRect(&gr);
            int dividers = 0;
            // Walks one pixel row at half height and counts matching pixels, not lines: a divider
            // two pixels wide would count twice.
            for (int x = gr.left; x < gr.right; ++x)
                dividers += At(image, InPage(host.m_hWnd, cells.m_hWnd, POINT{x, gr.Height() / 2})) ==
                            kDayDividerColor;
            std::printf("probe weightssurface day dividers %d\n", dividers);
            ok &= ExpectWeightsSurface("no day divider", dividers >= kWeights / kInputsPerDay - 1);
        }
        // Each worker is waited for before its window goes, while the engines are still alive.
        for (CNetsWeightsView* view : views) {
            view->WaitForWorker();
            view->DestroyWindow();
        }
        PumpUntilIdle();
    }
    for (CWnd& area : areas)
        area.DestroyWindow();
    host.DestroyWindow();
    PumpUntilIdle();
    return ok;
}
