/*
 * Fills a navigation tree through the views server and draws a five-minute close line with day
 * separators beside it, then saves the window as a picture. The bars are loaded first, because
 * both the graph and the fake book depend on them. While the tree repaints, a hook records its
 * text output, which is how verify learns the colours of the item labels; the separator is instead
 * looked up in the saved file. The server's window and container references are given up before
 * the graph, tree and host are destroyed.
 */
#include "tools/showcase/ViewsPage.h"
#include "tools/showcase/PageProbes.h"
#include "tools/showcase/ViewPageKit.h"

#include <QImage>

#include <cstdio>
#include <vector>

#include "foundation/programs/ZEVAProgMngr.h"
#include "platform/gui/ImageList.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/TextOutHook.h"
#include "platform/gui/WindowPictures.h"
#include "servers/viewtest/EngineDoubles.h"
#include "servers/viewtest/FixtureBars.h"
#include "servers/zevaviews/ZEVAViewsImp.h"
#include "uilib/InteractiveGraphWnd.h"
#include "uilib/TreeCtrlExt.h"

namespace {

constexpr COLORREF kViewsImage = RGB(40, 120, 200);
constexpr COLORREF kSeparator = RGB(255, 200, 0);
constexpr COLORREF kCloseLine = RGB(120, 230, 255);
// Starts at the same top as the tree, since this page has no header bar above the graph.
constexpr CRect kGraphArea{220, 10, 780, 474};
constexpr int kPlotInset = 20;

bool ExpectViews(const char* what, bool holds)
{
    if (!holds) std::fprintf(stderr, "qxshowcase: the views page: %s\n", what);
    return holds;
}

// The closes as a line over the plot, and the day separators of their times.
void DrawFiveMinuteGraph(CInteractiveGraphWnd& graph, const viewtest::TFixtureBars& bars, CRect& plot)
{
    graph.SetBackgroundColors(RGB(20, 40, 90), RGB(0, 0, 0));
    graph.m_bGradient = TRUE;
    graph.ResizeMemoryDC(FALSE);
    CRect client;
    graph.GetClientRect(&client);
    plot = client;
    plot.DeflateRect(kPlotInset, kPlotInset);
    const int n = static_cast<int>(bars.close.size());
    // Needs at least one close, which the caller's check for 120 bars ensures, and closes that are
    // not all equal, as high minus low is a divisor below.
    float low = bars.close[0], high = bars.close[0];
    for (float c : bars.close) {
        low = std::min(low, c);
        high = std::max(high, c);
    }
    std::vector<POINT> points(n);
    for (int i = 0; i < n; ++i) {
        // The half step puts a point in the middle of its bar's slot. With 120 bars on a plot 520
        // wide starting at 20, bar 0 falls at 22 and bar 119 at 537.
        points[i].x = plot.left + static_cast<int>((i + 0.5) * plot.Width() / n);
        // The lowest close lies on the plot's bottom and the highest on its top, because y grows
        // downwards.
        points[i].y = plot.bottom - static_cast<int>((bars.close[i] - low) / (high - low) * plot.Height());
    }
    // Drawing goes into the graph's memory bitmap, so it must follow ResizeMemoryDC, and the
    // window shows it after the Invalidate and UpdateWindow at the end.
    CDC& dc = graph.m_MemDC;
    CPen pen(PS_SOLID, 1, kCloseLine);
    CPen* old = dc.SelectObject(&pen);
    dc.Polyline(points.data(), n);
    // The old pen goes back before the local pen is destroyed, so the context is not left holding
    // a deleted pen.
    dc.SelectObject(old);

    stGraphAxis axis;
    // Points into the caller's bars, which must stay unchanged until DrawDaySeparators returns.
    axis.Times = bars.times.data();
    axis.TimeCount = n;
    axis.TimesShown = n;
    axis.GridPenStyle = PS_SOLID;
    axis.GridWidth = 1;
    axis.GridColor = kSeparator;
    axis.LabelColor = RGB(255, 255, 255);
    axis.ShowLabels = 1;
    DrawDaySeparators(&dc, plot.left, plot.top, plot.right, plot.bottom, axis);
    graph.Invalidate();
    graph.UpdateWindow();
}

} // namespace

bool WriteViewsPage(const std::string& path, bool fromScreen, bool verify)
{
    const viewtest::TFixtureBars bars = viewtest::LoadFixtureBars(viewtest::FixturePath("fiveminute120.csv"));
    // The exact count matters: the separator probe below assumes 120 slots with the second day
    // starting at bar 78.
    if (!ExpectViews("the five-minute bars cannot be read", bars.close.size() == 120)) return false;
    CFacedPageWnd host;
    if (!host.CreateEx(0, nullptr, "ZEVA Views", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 60, 60, 800, 520,
                       nullptr, nullptr)) {
        std::fprintf(stderr, "qxshowcase: the views page could not be made\n");
        return false;
    }
    host.ShowWindow(SW_SHOW);
    CImageList images;
    FillSquareImages(images, kViewsImage);
    CTreeCtrlExt tree;
    MakeViewPageTree(tree, host, images, 301);
    CInteractiveGraphWnd graph;
    graph.CreateEx(0, "CInteractiveGraphWnd", "", WS_CHILD | WS_VISIBLE, kGraphArea.left, kGraphArea.top,
                   kGraphArea.Width(), kGraphArea.Height(), host.m_hWnd, reinterpret_cast<HMENU>(302));

    bool ok = false;
    {
        auto* book = new viewtest::Tickerbook;
        auto* trade = new viewtest::TradeSystem;
        book->entries = static_cast<int>(bars.close.size());
        CCOMContainer engines;
        // The page's container holds the only references it takes.
        engines.m_pTickerbook = book;
        engines.m_pTradeSystemBase = trade;
        book->AddRef();
        trade->AddRef();
        CZEVAProgMngr programManager(5, 5, 5, 30, 3);
        CZEVAViewsImp views;
        views.Create(&host, &tree, &graph, nullptr, nullptr, nullptr, &programManager, &engines);
        views.AddViews(1);
        // Items under a closed root are not painted, so their labels would be missing from the
        // recorded text.
        for (WORD group : {1, 2, 5})
            tree.Expand(tree.FindItemByData(group, 0), TVE_EXPAND);
        CRect plot;
        DrawFiveMinuteGraph(graph, bars, plot);
        std::vector<QxTextOutRecord> drawn;
        // The hook refers to the local vector, so it is cleared before drawn goes out of scope.
        // Clearing it ahead of the picture also keeps any repainting done there out of the
        // records.
        QxSetTextOutHook([&drawn](const QxTextOutRecord& r) { drawn.push_back(r); });
        tree.Invalidate();
        tree.UpdateWindow();
        PumpUntilIdle();
        QxSetTextOutHook({});
        ok = QxWriteWindowPng(host.m_hWnd, path.c_str(), fromScreen) != FALSE;
        if (!ok) std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());
        if (ok && verify) {
            const COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
            const COLORREF greyed = TreeLabelColour(drawn, tree, views.GetItem(kSlotTradeSysOutput));
            const COLORREF enabled = TreeLabelColour(drawn, tree, views.GetItem(kSlotSummation));
            std::printf("probe views greyed item %06X enabled item %06X\n", static_cast<unsigned>(greyed),
                        static_cast<unsigned>(enabled));
            ok &= ExpectViews("the trade system's item is not greyed", greyed == grey);
            // CLR_INVALID means the label was not found among the records, which must not pass for
            // an enabled item. The greyed check needs no such test, as a missing label cannot
            // equal grey.
            ok &= ExpectViews("the summation item is greyed", enabled != grey && enabled != CLR_INVALID);
            const QImage image(QString::fromStdString(path));
            // The left edge of bar 78's slot, not its middle: on a plot 520 wide starting at 20
            // this is 20 + 338 = 358, whereas the bar's own point lies at 360.
            const int x = plot.left + 78 * plot.Width() / 120;
            const COLORREF line =
                At(image, InPage(host.m_hWnd, graph.m_hWnd, POINT{x, plot.CenterPoint().y}));
            std::printf("probe views day separator at %d %06X\n", x, static_cast<unsigned>(line));
            ok &= ExpectViews("no day separator where the second day starts", line == kSeparator);
        }
        // The server's window goes while the tree and graph it was given still exist.
        views.DestroyWindow();
        // The manager's copy goes with it, then the page's own.
        views.m_COMContainer.ReleaseAll();
        engines.ReleaseAll();
    }
    graph.DestroyWindow();
    tree.DestroyWindow();
    host.DestroyWindow();
    PumpUntilIdle();
    return ok;
}
