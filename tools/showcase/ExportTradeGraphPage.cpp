/*
 * Puts two solution exporters, one on each of two tabs, beside a trade system graph in one window,
 * and writes them as one picture. The views are built directly on fixture engines, a program
 * manager and a portfolio stub, with 60 daily bars behind them. Profile values are written before
 * the view that uses them is created, and the windows are shown and pumped before the graph is
 * drawn and saved. The probes then search the PNG for the slider's strip, the equity line and the
 * tinted trade region.
 */
#include "tools/showcase/ExportTradeGraphPage.h"
#include "tools/showcase/PageProbes.h"
#include "tools/showcase/ViewPageKit.h"

#include <QImage>

#include <cstdio>

#include "foundation/programs/ZEVAProgMngr.h"
#include "platform/module/Profile.h"
#include "servers/viewtest/ViewHarness.h"
#include "servers/zevaadvviews/ViewSolutionExporter.h"
#include "servers/zevaadvviews/tests/SolutionExportFixture.h"
#include "servers/zevaadvviews/tests/TradeSysGraphFixture.h"
#include "uilib/testing/FakeQXControls.h"

namespace {

// The three areas are in the host's client coordinates, ten pixels apart. The graph's right edge
// at 1500 has to fit in the host's width of 1520.
constexpr CRect kParametersArea{10, 10, 445, 351};
constexpr CRect kIndicatorsArea{455, 10, 890, 351};
constexpr CRect kGraphArea{900, 10, 1500, 380};

bool ExpectExportTradeGraph(const char* what, bool holds)
{
    if (!holds) std::fprintf(stderr, "qxshowcase: the exporter and trade graph page: %s\n", what);
    return holds;
}

// Compares channel by channel, with the tolerance included: at 8, a channel of 8 is still near 0
// and one of 9 is not. The channels widen to int before the subtraction, so the order of the
// colours does not matter.
bool Near(COLORREF a, COLORREF b, int tolerance)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance &&
           std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

} // namespace

bool WriteExportTradeGraphPage(const std::string& path, bool fromScreen, bool verify)
{
    // The bar count is checked before a window is made, because the engines and the results below
    // are set up for exactly 60 bars.
    const viewtest::TFixtureBars fixture = viewtest::LoadFixtureBars(viewtest::FixturePath("daily60.csv"));
    if (!ExpectExportTradeGraph("the fixture cannot be read", fixture.close.size() == 60)) return false;
    QxRegisterMissingQXControls();
    // Comes ahead of the WriteProfileInt calls, so that they store their values under this key.
    SetRegistryKey("Quarvex Tech");
    CFacedPageWnd host;
    if (!host.CreateEx(0, nullptr, "Exporter and Trade System Graph", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU,
                       40, 40, 1520, 430, nullptr, nullptr))
        return ExpectExportTradeGraph("the page could not be made", false);
    host.ShowWindow(SW_SHOW);
    CWnd areas[3];
    const CRect places[3] = {kParametersArea, kIndicatorsArea, kGraphArea};
    for (int i = 0; i < 3; ++i)
        areas[i].CreateEx(0, nullptr, "area", WS_CHILD, places[i].left, places[i].top, places[i].Width(),
                          places[i].Height(), host.m_hWnd, nullptr);

    bool ok = false;
    {
        // Fixes the local time zone for the whole block, so that dates come out the same on
        // machines set to other zones.
        predgraph::ScopedLocalZone zone("America/New_York");
        // The engines, a program manager and a portfolio that answers the open investment, without
        // the harness's registry: the page shows the built controls.
        exporttest::ExportEngines engines(60);
        engines.book->Use(fixture);
        engines.book->stockSymbol = "IBM";
        auto* trade = new viewtest::TradeSystem;
        (engines.container.m_pTradeSystemBase = trade)->AddRef();
        CZEVAProgMngr programManager(5, 5, 5, 30, 3);
        programManager.m_GradientStart2 = RGB(10, 20, 60);
        programManager.m_GradientEnd2 = RGB(0, 0, 0);
        viewtest::PortfolioStub portfolio;
        // Registered by name for the views to find. The stub is a local, so it is unregistered
        // below, before it goes out of scope.
        programManager.RegisterWindow(&portfolio, "CPortfolioStub");
        // The range's thumbs a month apart, ending ten periods past the last bar.
        WriteProfileInt(kExportSettingsSection, "StartDate", 35);
        WriteProfileInt(kExportSettingsSection, "EndDate", 10);
        CViewSolutionExporter parameters, indicators;
        // The second exporter is not attempted when the first fails. Both use the same engines and
        // program manager and differ only in their area.
        const bool exporters = parameters.CreateView(TAdvViewArgs{&host, nullptr, &areas[0],
                                                                  &engines.container, &programManager}) &&
                               indicators.CreateView(TAdvViewArgs{&host, nullptr, &areas[1],
                                                                  &engines.container, &programManager});
        if (!exporters) return ExpectExportTradeGraph("an exporter could not be made", false);
        // The tab and the visible page are set by separate calls with the same index, which keeps
        // them in step.
        indicators.GetPages().SetCurSel(1);
        indicators.ShowPage(1);

        // Filled from the same fixture as the engines' book, so the graph and the exporters show
        // the same prices.
        tradegraphtest::Bars bars;
        bars.Use(fixture);
        tradegraphtest::SetResults(*portfolio.Investment(), bars, 60, 60);
        WriteProfileInt("PredGraph", "TGGraphType", 1);
        WriteProfileInt("PredGraph", "TGShowVolumeTrend", 1);
        tradegraphtest::TestTradeGraph graph(bars);
        if (!graph.CreateView(TAdvViewArgs{&host, nullptr, &areas[2], &engines.container, &programManager}))
            return ExpectExportTradeGraph("the trade system graph could not be made", false);
        for (CAdvViewsBase* view : std::initializer_list<CAdvViewsBase*>{&parameters, &indicators, &graph})
            view->ShowViewWindow(SW_SHOW);
        PumpUntilIdle();
        // Drawn once more after the windows are shown and have handled their messages, then pumped
        // again so that the picture holds the finished graph.
        graph.DrawGraph();
        PumpUntilIdle();
        ok = QxWriteWindowPng(host.m_hWnd, path.c_str(), fromScreen) != FALSE;
        if (!ok) std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());
        if (ok && verify) {
            const QImage image(QString::fromStdString(path));
            // The selection strip: a run of the middle colour along the slider between its thumbs.
            CQXSliderCtrl& slider = parameters.GetSlider();
            // Stays 0 if the slider does not give its colour, and the check below then fails
            // instead of matching black pixels.
            COLORREF middle = 0;
            slider.GetProperty(DISPID_QXSLIDER_ColorMiddle, VT_UI4, &middle);
            CRect sr;
            slider.GetClientRect(&sr);
            int longest = 0;
            for (int y = sr.top; y < sr.bottom; ++y) {
                int run = 0;
                for (int x = sr.left; x < sr.right; ++x) {
                    // Counts neighbouring pixels of the middle colour and starts again at any
                    // other colour or new row: two matches, a gap and one match give a longest run
                    // of 2. Ten in a row are needed, so scattered pixels do not pass for the
                    // strip.
                    run = At(image, InPage(host.m_hWnd, slider.m_hWnd, POINT{x, y})) == middle ? run + 1 : 0;
                    longest = std::max(longest, run);
                }
            }
            std::printf("probe exporttradegraph selection strip %06X run %i\n", static_cast<unsigned>(middle),
                        longest);
            ok &= ExpectExportTradeGraph("no selection strip", middle != 0 && longest >= 10);

            // Uses the layout the graph reports as painted, so the probes follow the price area if
            // its size changes.
            const CRect area = graph.GetPaintedLayout().price;
            const auto inGraph = [&](int x, int y) {
                return InPage(host.m_hWnd, graph.GetGraph().m_hWnd, POINT{x, y});
            };
            int equity = 0;
            for (int y = area.top; y < area.bottom; ++y)
                for (int x = area.left; x < area.right; ++x)
                    equity += At(image, inGraph(x, y)) == kEquityLineColour;
            std::printf("probe exporttradegraph equity pixels %i\n", equity);
            // A line one pixel thick gives at least one pixel per column it crosses, so more than
            // half the width means a real line and not a few stray pixels.
            ok &= ExpectExportTradeGraph("no equity line", equity > area.Width() / 2);

            // The long trade over bars 10 to 20 blends its colour into the gradient.
            const double width = graph.GetPlotLayout().barWidth;
            // The middle of bar 15, halfway through the trade: with bars 10 wide and a left edge
            // of 40, x is 195.
            const int x = static_cast<int>(area.left + width * 15.5);
            int region = 0;
            for (int y = area.top + 2; y < area.bottom - 2; ++y) {
                const COLORREF c = At(image, inGraph(x, y));
                // Green has to lead red by more than 20 and also exceed blue. The plain gradient
                // runs from (10, 20, 60) to black, where green leads red by 10 at most and stays
                // below blue, so the background alone does not count.
                region += GetGValue(c) > GetRValue(c) + 20 && GetGValue(c) > GetBValue(c);
            }
            const COLORREF sample = At(image, inGraph(x, (area.top + area.bottom) / 2));
            std::printf("probe exporttradegraph region %06X rows %i\n", static_cast<unsigned>(sample),
                        region);
            // The tint must cover more than half the height, and the centre must not be close to
            // black, the colour in which the gradient ends.
            ok &=
                ExpectExportTradeGraph("no trade region", region > area.Height() / 2 && !Near(sample, 0, 8));
        }
        // The views go first, while the engines, the program manager and the portfolio they were
        // created with still exist.
        for (CAdvViewsBase* view : std::initializer_list<CAdvViewsBase*>{&parameters, &indicators, &graph})
            view->DestroyWindow();
        PumpUntilIdle();
        programManager.UnregisterWindow(&portfolio, "CPortfolioStub");
    }
    // The areas are destroyed after the views placed on them and before the host, their parent.
    for (CWnd& area : areas)
        area.DestroyWindow();
    host.DestroyWindow();
    PumpUntilIdle();
    return ok;
}
