/*
 * Builds the solution view and the data view in one host window over test doubles, sends the
 * solution view its values and training steps, and writes the window to a PNG. Both views share
 * the harness's program manager but get an engine container each, and the doubles and profile
 * settings are filled in before the views are made. The probes reopen the saved picture and map
 * points of the live windows into it, which is why they run before the teardown.
 */
#include "tools/showcase/SolutionDataPage.h"
#include "tools/showcase/PageProbes.h"
#include "tools/showcase/ViewPageKit.h"

#include <QImage>

#include <algorithm>
#include <cstdio>

#include "interfaces/IGeneticNN.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/WindowPictures.h"
#include "platform/module/Profile.h"
#include "servers/viewtest/PriceBookDouble.h"
#include "servers/viewtest/SolutionDoubles.h"
#include "servers/viewtest/ViewHarness.h"
#include "servers/zevaviews/ViewSolutionsDetails.h"
#include "servers/zevaviews/ViewTickerbook.h"
#include "uilib/testing/FakeQXControls.h"

namespace {

constexpr CRect kSolutionArea{10, 10, 570, 450};
constexpr CRect kDataArea{580, 10, 960, 450};

bool ExpectSolutionData(const char* what, bool holds)
{
    if (!holds) std::fprintf(stderr, "qxshowcase: the solution and data page: %s\n", what);
    return holds;
}

// Error values that fall and wobble as training goes on.
void TrainSteps(CViewSolutionsDetails& view, viewtest::SolutionNet& net, int steps)
{
    // The net carries the figures and the message carries none, so they are set first; SendMessage
    // returns after the view has handled the step, before the next one overwrites them. The test
    // error goes from 0.06 at step 0 to 0.0284 at step 119.
    for (int i = 0; i < steps; ++i) {
        net.testError = 0.06f - 0.0004f * i + 0.004f * static_cast<float>(i % 5);
        net.evalError = 0.05f - 0.0003f * i + 0.003f * static_cast<float>(i % 3);
        net.evalErrorMin = 0.02f - 0.0001f * i;
        view.SendMessage(UM_SOLUTIONPROGRESS, 0, 0);
    }
}

} // namespace

bool WriteSolutionDataPage(const std::string& path, bool fromScreen, bool verify)
{
    viewtest::ViewHarness h;
    if (!ExpectSolutionData("the harness cannot be made", h.ready)) return false;
    SetRegistryKey("Quarvex Tech");
    QxRegisterMissingQXControls();
    const viewtest::TFixtureBars bars = viewtest::LoadFixtureBars(viewtest::FixturePath("daily60.csv"));
    // The exact count matters: the entry count below is 60, and the last 40 closes are cut off the
    // end.
    if (!ExpectSolutionData("the daily bars cannot be read", bars.close.size() == 60)) return false;

    auto* optimizer = new viewtest::SolutionsOptimizer;
    auto* inputs = new viewtest::InputBook;
    auto* prices = new viewtest::PriceBook;
    // One reference of its own keeps each object alive apart from the containers; the Release
    // calls at the end give it back.
    for (IUnknown* object :
         {static_cast<IUnknown*>(optimizer), static_cast<IUnknown*>(inputs), static_cast<IUnknown*>(prices)})
        object->AddRef();
    inputs->inputCloses = bars.close;
    inputs->entries = 60;
    prices->Use(bars);
    prices->stockSymbol = "SPX";
    // What the container held is released before its pointers are overwritten, and each new
    // pointer is paired with an AddRef for the container.
    h.engines.ReleaseAll();
    (h.engines.m_pGeneticNN = optimizer)->AddRef();
    (h.engines.m_pTickerbook = inputs)->AddRef();
    // The same slot, m_pTickerbook, holds the inputs for one view and the prices for the other,
    // hence a second container.
    CCOMContainer dataEngines;
    (dataEngines.m_pTickerbook = prices)->AddRef();
    h.progMngr.SetSolutionSelection(10, 0);
    h.progMngr.SetUseWalkForwardResults(1);
    h.progMngr.SetEGHLine(1);
    h.progMngr.SetEGVLine(1);
    h.progMngr.SetEGFixedRange(0);
    h.progMngr.SetDecimalPrecision(2);
    // The data list shows three indicators beside the prices.
    WriteProfileInt(kTickerbookSection, "ColumnOrderVersion", kTickerbookOrderVersion);
    // Indicator 44 is bit 12 of the second 32-bit word (0x1000); 81 and 85 are bits 17 and 21 of
    // the third (0x220000).
    WriteProfileInt(kTickerbookSection, "IndicatorSet2", static_cast<int>(1u << (44 - 32)));
    WriteProfileInt(kTickerbookSection, "IndicatorSet3",
                    static_cast<int>((1u << (81 - 64)) | (1u << (85 - 64))));

    CFacedPageWnd host;
    if (!host.CreateEx(0, nullptr, "ZEVA Current Solution and Data", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU,
                       40, 40, 980, 500, nullptr, nullptr)) {
        std::fprintf(stderr, "qxshowcase: the solution and data page could not be made\n");
        return false;
    }
    host.ShowWindow(SW_SHOW);
    CWnd solutionArea, dataArea;
    solutionArea.CreateEx(0, nullptr, "solution area", WS_CHILD, kSolutionArea.left, kSolutionArea.top,
                          kSolutionArea.Width(), kSolutionArea.Height(), host.m_hWnd, nullptr);
    dataArea.CreateEx(0, nullptr, "data area", WS_CHILD, kDataArea.left, kDataArea.top, kDataArea.Width(),
                      kDataArea.Height(), host.m_hWnd, nullptr);
    bool ok = false;
    {
        auto solution =
            CViewSolutionsDetails::MakeView({&host, &solutionArea, nullptr, &h.engines, &h.progMngr});
        auto data = CViewTickerbook::MakeView({&host, &dataArea, nullptr, &dataEngines, &h.progMngr});
        if (!ExpectSolutionData("a view could not be made", solution && data)) return false;
        auto& view = static_cast<CViewSolutionsDetails&>(*solution);
        view.ShowViewWindow(SW_SHOW);
        data->ShowViewWindow(SW_SHOW);
        // The optimiser's evaluation of the last 40 bars, its outputs a little off the closes.
        std::vector<float> closes(bars.close.end() - 40, bars.close.end());
        std::vector<float> outputs(closes.size() + kFutureBars);
        // The factor cycles from 0.988 to 1.012; the cast to int comes before subtracting 3, as an
        // unsigned 0 - 3 would wrap. Past the last close the index stays there, so the future bars
        // vary around it.
        for (size_t i = 0; i < outputs.size(); ++i)
            outputs[i] = closes[std::min(i, closes.size() - 1)] *
                         (1.0f + 0.004f * static_cast<float>(static_cast<int>(i % 7) - 3));
        const stSolutionOutput record{0, 40, 0, closes.data(), outputs.data()};
        view.SendMessage(UM_SOLUTIONVALUES, 2, reinterpret_cast<LPARAM>(&record));
        // These ceilings sit above the peaks of the coming steps, 0.0744 at step 4 and 0.0554 at
        // step 2, and are set before the graph is reset from the net.
        optimizer->nets[0]->testErrorMax = 0.075f;
        optimizer->nets[0]->evalErrorMax = 0.065f;
        CCOMContainer net;
        (net.m_pSynaptor = optimizer->nets[0])->AddRef();
        view.GetErrorGraph().ResetErrorLines(&net);
        net.ReleaseAll();
        TrainSteps(view, *optimizer->nets[0], 120);
        // Pending paints must reach the window before it is captured.
        PumpUntilIdle();
        ok = QxWriteWindowPng(host.m_hWnd, path.c_str(), fromScreen) != FALSE;
        if (!ok) std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());
        if (ok && verify) {
            const QImage image(QString::fromStdString(path));
            const HWND page = host.m_hWnd;
            const COLORREF divider =
                At(image, InPage(page, view.GetValuesGraph().m_hWnd, POINT{view.GetDividerX(), 1}));
            const COLORREF walk =
                At(image, InPage(page, view.GetValuesGraph().m_hWnd, POINT{view.GetWalkForwardX(), 1}));
            std::printf("probe solution divider %06X walk forward %06X\n", static_cast<unsigned>(divider),
                        static_cast<unsigned>(walk));
            ok &= ExpectSolutionData("no divider", divider == kDividerColor);
            ok &= ExpectSolutionData("no walk-forward line", walk == kWalkForwardColor);
            CGraphCtrl& errors = view.GetErrorGraph();
            CRect client;
            errors.GetClientRect(&client);
            int lines = 0;
            for (int y = 0; y < client.Height(); ++y) {
                // Scans the rightmost column from top to bottom; one pixel in exactly red, green
                // or yellow is enough.
                const COLORREF p = At(image, InPage(page, errors.m_hWnd, POINT{client.right - 1, y}));
                lines += p == RGB(255, 0, 0) || p == RGB(0, 255, 0) || p == RGB(255, 255, 0);
            }
            std::printf("probe solution error line pixels %d\n", lines);
            ok &= ExpectSolutionData("no error line at the strip chart's edge", lines > 0);
            CTickerbookList& list = static_cast<CViewTickerbook&>(*data).GetList();
            CRect odd;
            list.GetCellRect(1, 0, LVIR_BOUNDS, &odd);
            const COLORREF row = At(image, InPage(page, list.m_hWnd, POINT{odd.right - 2, odd.top + 1}));
            std::printf("probe data odd row %06X\n", static_cast<unsigned>(row));
            // Row 1 is the first odd row; a white pixel fails even when it equals m_crOddRow, as
            // it would prove no colouring.
            ok &=
                ExpectSolutionData("no odd-row colour", row == list.m_crOddRow && row != RGB(255, 255, 255));
        }
        solution->DestroyWindow();
        data->DestroyWindow();
    }
    // The child areas go before the host, and the engines are released once the windows that could
    // use them are gone.
    solutionArea.DestroyWindow();
    dataArea.DestroyWindow();
    host.DestroyWindow();
    dataEngines.ReleaseAll();
    h.engines.ReleaseAll();
    optimizer->Release();
    inputs->Release();
    prices->Release();
    PumpUntilIdle();
    return ok;
}
