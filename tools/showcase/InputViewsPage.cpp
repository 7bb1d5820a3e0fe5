/*
 * Sets up a page window with three areas and creates a view for each: an input evaluation as a
 * list, the same view class as bars, and a drawing of a network's weights, all fed by fake engines
 * with fixed numbers. Messages and the drawing's worker are given turns until the page has
 * settled, then the picture is saved. With verify, the saved file is searched for colours at
 * places worked out from the live windows. Views are destroyed before the areas, and the areas
 * before the page.
 */
#include "tools/showcase/InputViewsPage.h"
#include "tools/showcase/PageProbes.h"
#include "tools/showcase/ViewPageKit.h"

#include <QImage>

#include <cmath>
#include <cstdio>

#include "foundation/programs/ZEVAProgMngr.h"
#include "platform/module/Profile.h"
#include "servers/zevaadvviews/ViewEvaluateInputs.h"
#include "servers/zevaadvviews/ViewVisualNet.h"
#include "servers/zevaadvviews/tests/InputEvaluationFixture.h"
#include "uilib/testing/FakeQXControls.h"

namespace {

// Three columns of 570 by 450 with gaps of 10. The last ends at 1740, so the page's width of 1760
// has to follow any change here.
constexpr CRect kListArea{10, 10, 580, 460};
constexpr CRect kBarsArea{590, 10, 1160, 460};
constexpr CRect kNetArea{1170, 10, 1740, 460};

bool ExpectInputViews(const char* what, bool holds)
{
    if (!holds) std::fprintf(stderr, "qxshowcase: the input views page: %s\n", what);
    return holds;
}

// Whether a pixel of the colour lies on row y of a window, from x0 to x1 in steps of 1.
bool RowHolds(const QImage& image, HWND page, HWND window, int y, int x0, int x1, COLORREF color)
{
    // x1 itself is not looked at, and an empty range answers false. Colours must match exactly.
    for (int x = x0; x < x1; ++x)
        if (At(image, InPage(page, window, POINT{x, y})) == color) return true;
    return false;
}

} // namespace

bool WriteInputViewsPage(const std::string& path, bool fromScreen, bool verify)
{
    QxRegisterMissingQXControls();
    SetRegistryKey("Quarvex Tech");
    // These writes come after SetRegistryKey, which decides where they go, and before the views
    // exist, so that settings left from earlier do not shape the picture.
    WriteProfileInt("Settings", "VNRatio", 0);
    WriteProfileInt("Settings", "ShowSigWeightsOnly", 1);
    CFacedPageWnd host;
    if (!host.CreateEx(0, nullptr, "Input Views", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 40, 40, 1760, 500,
                       nullptr, nullptr))
        return ExpectInputViews("the page could not be made", false);
    host.ShowWindow(SW_SHOW);
    CWnd areas[3];
    const CRect places[3] = {kListArea, kBarsArea, kNetArea};
    for (int i = 0; i < 3; ++i)
        areas[i].CreateEx(0, nullptr, "area", WS_CHILD, places[i].left, places[i].top, places[i].Width(),
                          places[i].Height(), host.m_hWnd, nullptr);

    bool ok = false;
    {
        // Engines and program manager are declared ahead of the views that get their addresses, so
        // they outlive them.
        inputeval::EvalEngines engines;
        // Twelve inputs: four indicators over three days, the newest first in the analysis.
        engines.optimizer->MakeNets(3, {1, 11, 44, 54, 1, 11, 44, 54, 1, 11, 44, 54});
        for (inputeval::EvalNet* net : engines.optimizer->nets) {
            net->analysis = {0.9, 0.5, 0.3, 0.8, 0.25, 0.6, 0.15, 0.4, 0.1, 0.35, 0.05, 0.2};
            net->inputs = 12, net->hidden = 4, net->outputs = 1;
            // Emptied first so that exactly 48 weights remain, 12 inputs times 4 hidden neurons;
            // layer2 holds the 4 times 1 to the output.
            net->layer1.clear();
            for (int i = 0; i < 48; ++i)
                net->layer1.push_back(0.9f * std::sin(0.61f * static_cast<float>(i)));
            // The sine values stay within 0.9 either way and layer2 within 0.8, so this is the one
            // largest weight, which the line probe relies on.
            net->layer1[5] = 1.0f;
            net->layer2 = {0.8f, -0.7f, 0.3f, -0.2f};
        }
        CZEVAProgMngr programManager(5, 5, 5, 30, 3);
        programManager.m_GradientStart2 = RGB(10, 20, 60);
        programManager.m_GradientEnd2 = RGB(0, 0, 0);
        programManager.SetSolutionSelection(3, 0);
        CViewEvaluateInputs list, bars;
        CViewVisualNet net;
        CAdvViewsBase* views[3] = {&list, &bars, &net};
        bool made = true;
        for (int i = 0; i < 3; ++i)
            made &= views[i]->CreateView(TAdvViewArgs{&host, nullptr, &areas[i], &engines.container,
                                                      &programManager}) != FALSE;
        if (!made) return ExpectInputViews("a view could not be made", false);
        for (CAdvViewsBase* view : views)
            view->ShowViewWindow(SW_SHOW);
        // Both evaluation views are of one class; this call is what sets the second apart.
        bars.SetDisplayType(kInputBarsDisplay);
        bars.EvaluateSolutionInputs(0, TRUE);
        // Handling messages can start drawing work, and finished work can leave new messages, so
        // the two alternate. The pump after the loop takes in what the last wait left behind.
        for (int round = 0; round < 3; ++round) {
            PumpUntilIdle();
            net.GetDrawing().WaitForWorker();
        }
        PumpUntilIdle();
        ok = QxWriteWindowPng(host.m_hWnd, path.c_str(), fromScreen) != FALSE;
        if (!ok) std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());
        if (ok && verify) {
            const QImage image(QString::fromStdString(path));
            CHistogramWnd& histogram = bars.GetBars();
            CRect hr;
            histogram.GetClientRect(&hr);
            const bool bar = RowHolds(image, host.m_hWnd, histogram.m_hWnd, hr.bottom - 8, hr.left + 5,
                                      hr.right - 5, kInputBarColor);
            std::printf("probe inputviews bar %s\n", bar ? "found" : "missing");
            ok &= ExpectInputViews("no input bar", bar);

            CVisualNetWnd& drawing = net.GetDrawing();
            // The diameter is cut to whole pixels. With 30, the neuron probe searches row 10 + 15
            // = 25, through the middle of circles whose top is at 10.
            const int d = static_cast<int>(drawing.GetDiameter());
            CRect dr;
            drawing.GetClientRect(&dr);
            const bool neuron =
                RowHolds(image, host.m_hWnd, drawing.m_hWnd, 10 + d / 2, 0, dr.right, kInputNeuronColor);
            std::printf("probe inputviews input neuron %s (diameter %i)\n", neuron ? "found" : "missing", d);
            ok &= ExpectInputViews("no input neuron", neuron);

            // The largest weight, 1.0, is drawn pure green between the input and the hidden row.
            bool line = false;
            // Searches only the gap between the two rows of neurons, 4 pixels clear of each. With
            // a diameter of 30 and a height of 450 it runs from 44 to below 206. Every third row
            // will do, since a line between the rows crosses the whole gap.
            for (int y = 10 + d + 4; y < dr.Height() / 2 - d / 2 - 4 && !line; y += 3)
                line = RowHolds(image, host.m_hWnd, drawing.m_hWnd, y, 0, dr.right, kPositiveWeightColor);
            std::printf("probe inputviews significant line %s\n", line ? "found" : "missing");
            ok &= ExpectInputViews("no significant line", line);
        }
        // The worker must be done before the window it draws for is destroyed.
        net.GetDrawing().WaitForWorker();
        for (CAdvViewsBase* view : views)
            view->DestroyWindow();
        // Pumped inside the block, so that messages left by the views are handled while views and
        // engines still exist.
        PumpUntilIdle();
    }
    for (CWnd& area : areas)
        area.DestroyWindow();
    host.DestroyWindow();
    PumpUntilIdle();
    return ok;
}
