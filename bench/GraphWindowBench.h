// What the real-time graph windows' benchmarks share: a graph window shown in a popup parent over
// the investment "ACME", and a main that runs the benchmarks under the window layer's offscreen
// application.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <utility>

#include "platform/core/Wnd.h"
#include "platform/gui/GuiApplication.h"
#include "portfolio/PortfolioInvestment.h"

// A Window (made with its constructor's args) of width x height at the top left of a visible popup
// parent of parentWidth x parentHeight; both go at the end, the window first.
template <class Window> struct TBenchGraphWindow {
    template <class... Args>
    TBenchGraphWindow(int width, int height, int parentWidth, int parentHeight, Args&&... args)
    {
        parent.CreateEx(0, nullptr, "Parent", WS_POPUP | WS_VISIBLE, 0, 0, parentWidth, parentHeight, nullptr,
                        nullptr);
        investment.SetSymbol("ACME");
        window = std::make_unique<Window>(std::forward<Args>(args)...);
        window->CreateEx(0, Window::kClassName, "", WS_CHILD | WS_VISIBLE, 0, 0, width, height, parent.m_hWnd,
                         nullptr);
    }
    ~TBenchGraphWindow()
    {
        window->DestroyWindow();
        window.reset();
        parent.DestroyWindow();
    }
    TBenchGraphWindow(const TBenchGraphWindow&) = delete;
    TBenchGraphWindow& operator=(const TBenchGraphWindow&) = delete;

    CWnd parent;
    CZEVAPortfolioInvestment investment;
    std::unique_ptr<Window> window;
};

// The benchmarks' main: the window layer's application lives for the whole run and goes before
// Qt's own statics do.
inline int RunGraphWindowBenchmarks(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QT_FONT_DPI", "96", 0);
    CQtApplication app;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
