/*
 * Builds the output and details views over a test harness filled with 60 daily bars and made-up
 * prediction results, places them side by side in one host window, and saves its picture. The
 * output view fills its list on a worker, so the page waits for that before drawing. With verify,
 * the saved picture is probed at positions asked from the live list and graph, which is why the
 * windows are destroyed only afterwards. The harness and chart are declared ahead of the views
 * that receive pointers to them, and so outlive them.
 */
#include "tools/showcase/PredSysViewsPage.h"
#include "tools/showcase/PageProbes.h"
#include "tools/showcase/ViewPageKit.h"

#include <QImage>

#include <cstdio>

#include "graphs/ChartCtrl.h"
#include "platform/gui/WindowPictures.h"
#include "platform/module/Profile.h"
#include "servers/viewtest/PredSysFixture.h"
#include "servers/viewtest/ViewHarness.h"
#include "servers/zevaviews/ViewPredSysDetails.h"
#include "servers/zevaviews/ViewPredSysOutput.h"
#include "uilib/ProgressCtrlExt.h"
#include "uilib/testing/FakeQXControls.h"

namespace {

// Both areas measure 560 by 440, with ten pixels between them: this one ends at 570 and the next
// starts at 580.
constexpr CRect kOutputArea{10, 10, 570, 450};
constexpr CRect kDetailsArea{580, 10, 1140, 450};

bool ExpectPredSys(const char* what, bool holds)
{
    if (!holds) std::fprintf(stderr, "qxshowcase: the prediction system page: %s\n", what);
    return holds;
}

// Sum of the three channels, from 0 for black to 765 for white.
int Brightness(COLORREF c)
{
    return GetRValue(c) + GetGValue(c) + GetBValue(c);
}

// Some history for the chart's three lines.
void FillHistory(CChartCtrl& chart)
{
    for (int i = 0; i < 40; ++i) {
        chart.AddValue(0, 40 + i * 1.2);
        chart.AddValue(1, 12 - i * 0.2);
        chart.AddValue(2, 55 + (i % 7) * 3);
    }
}

} // namespace

bool WritePredSysViewsPage(const std::string& path, bool fromScreen, bool verify)
{
    viewtest::ViewHarness h;
    if (!ExpectPredSys("the harness cannot be made", h.ready)) return false;
    SetRegistryKey("Quarvex Tech");
    // The harness's own store knows no control modules: stand-ins host the check boxes and labels.
    QxRegisterMissingQXControls();
    const viewtest::TFixtureBars bars = viewtest::LoadFixtureBars(viewtest::FixturePath("daily60.csv"));
    // The count must be exactly 60, because the book's entries are set to 60 below.
    if (!ExpectPredSys("the daily bars cannot be read", bars.close.size() == 60)) return false;
    h.Fill("btg");
    h.book->close = bars.close;
    h.book->open = bars.open;
    h.book->high = bars.high;
    h.book->low = bars.low;
    h.book->entries = 60;
    h.book->stockSymbol = "SPX";
    viewtest::TPredSysFixture shape;
    // The same 20 goes to the made-up results, to the engine's evaluation period and to the
    // forecast boundary in the graph probe; the three have to agree.
    shape.evaluated = 20;
    shape.offset = -4.0f;
    shape.step = 3.0f;
    h.genetic->evaluationPeriod = shape.evaluated;
    viewtest::MakePredSysResults(bars, shape, h.portfolio.Investment()->PredSysResults);

    CFacedPageWnd host;
    if (!host.CreateEx(0, nullptr, "ZEVA Prediction System Views", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU,
                       40, 40, 1160, 500, nullptr, nullptr)) {
        std::fprintf(stderr, "qxshowcase: the prediction system page could not be made\n");
        return false;
    }
    host.ShowWindow(SW_SHOW);
    CWnd outputArea, detailsArea;
    outputArea.CreateEx(0, nullptr, "output area", WS_CHILD, kOutputArea.left, kOutputArea.top,
                        kOutputArea.Width(), kOutputArea.Height(), host.m_hWnd, nullptr);
    detailsArea.CreateEx(0, nullptr, "details area", WS_CHILD, kDetailsArea.left, kDetailsArea.top,
                         kDetailsArea.Width(), kDetailsArea.Height(), host.m_hWnd, nullptr);
    CChartCtrl chart;
    bool ok = false;
    {
        auto output = CViewPredSysOutput::MakeView({&host, &outputArea, nullptr, &h.engines, &h.progMngr});
        auto details = CViewPredSysDetails::MakeView({&host, &detailsArea, &chart, &h.engines, &h.progMngr});
        if (!ExpectPredSys("a view could not be made", output && details)) return false;
        auto& out = static_cast<CViewPredSysOutput&>(*output);
        // An idle worker alone proves nothing, as it may not have started yet; the fill count
        // shows that the list was filled at least once.
        WaitServingSentMessages([&] { return out.GetFillCount() > 0 && !out.m_Worker.IsRunning(); }, 5,
                                60000);
        // The chart is handed to the details view without having been created here, so its values
        // are added only once that view exists.
        FillHistory(chart);
        chart.Redraw();
        output->ShowViewWindow(SW_SHOW);
        details->ShowViewWindow(SW_SHOW);
        out.DrawGraph();
        PumpUntilIdle();
        ok = QxWriteWindowPng(host.m_hWnd, path.c_str(), fromScreen) != FALSE;
        if (!ok) std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());
        if (ok && verify) {
            const QImage image(QString::fromStdString(path));
            CListCtrlExt& list = out.GetList();
            const HWND page = host.m_hWnd;
            CRect above, total, label;
            // The total row spans list rows 0 and 1. The samples lie near its top and bottom
            // edges, 2 pixels in.
            list.GetCellRect(0, 3, LVIR_BOUNDS, &above);
            list.GetCellRect(1, 3, LVIR_BOUNDS, &total);
            const COLORREF upper = At(image, InPage(page, list.m_hWnd, POINT{above.left + 4, above.top + 2}));
            const COLORREF lower =
                At(image, InPage(page, list.m_hWnd, POINT{total.left + 4, total.bottom - 2}));
            std::printf("probe predsys total row %06X %06X\n", static_cast<unsigned>(upper),
                        static_cast<unsigned>(lower));
            const COLORREF white = RGB(255, 255, 255);
            // Anything but pure white or pure black counts as gradient; the exact shade is not
            // compared.
            ok &= ExpectPredSys("no gradient over the row above the total row", upper != white && upper != 0);
            ok &= ExpectPredSys("no gradient in the total row", lower != white && lower != 0);
            // The label: dark text in the upper half of the spanned rows, a light shadow beside it.
            list.GetCellRect(0, 0, LVIR_BOUNDS, &label);
            int text = 0, shadow = 0;
            for (int x = label.left; x < label.right; ++x)
                for (int y = label.top; y < label.bottom; ++y) {
                    const COLORREF p = At(image, InPage(page, list.m_hWnd, POINT{x, y}));
                    if (Brightness(p) < 150) ++text;
                    // A shadow pixel has to be clearly brighter than the lighter gradient sample:
                    // with samples of 400 and 460 it needs more than 490.
                    if (Brightness(p) > std::max(Brightness(upper), Brightness(lower)) + 30) ++shadow;
                }
            std::printf("probe predsys label text %d shadow %d\n", text, shadow);
            ok &= ExpectPredSys("no label text in the upper row", text > 0);
            ok &= ExpectPredSys("no shadow of the label", shadow > 0);
            // The graph: bars left of the forecast, the predicted line right of it.
            CRect plot = out.GetPlotRect();
            plot.DeflateRect(1, 1);
            // The plot's width stands for 20 + 15 = 35 slots, so the forecast starts at 20/35 of
            // it, 200 pixels into a plot 350 wide. Adding 0.5 rounds to the nearest pixel.
            const int end = static_cast<int>(
                MapValueToRange(shape.evaluated, 0, shape.evaluated + 15, plot.left, plot.right) + 0.5);
            int ticks = 0, predicted = 0, barsRight = 0;
            for (int x = plot.left; x < plot.right; ++x)
                for (int y = plot.top; y < plot.bottom; ++y) {
                    const COLORREF p = At(image, InPage(page, out.GetGraph().m_hWnd, POINT{x, y}));
                    // Colours are compared exactly, so blended edge pixels count for neither kind.
                    // The boundary column itself belongs to the right side.
                    if (p == kRealWithBarsColor) (x < end ? ticks : barsRight) += 1;
                    if (p == kPredictedColor && x >= end) ++predicted;
                }
            std::printf("probe predsys bars %d past the forecast %d predicted %d\n", ticks, barsRight,
                        predicted);
            ok &= ExpectPredSys("no price bar", ticks > 0);
            ok &= ExpectPredSys("a price bar right of the last bar", barsRight == 0);
            ok &= ExpectPredSys("no predicted line past the last bar", predicted > 0);
        }
        // The views go first, while the chart, the areas and the host they were given still exist.
        output->DestroyWindow();
        details->DestroyWindow();
    }
    chart.DestroyWindow();
    outputArea.DestroyWindow();
    detailsArea.DestroyWindow();
    host.DestroyWindow();
    PumpUntilIdle();
    return ok;
}
