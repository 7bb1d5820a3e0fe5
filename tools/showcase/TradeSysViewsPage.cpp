/*
 * Shows the trade system's output view and details view side by side over fixture prices, writes
 * the picture and, when asked, checks it. Sixty daily bars feed the investment's trades and a
 * scripted trade signal, which must be in place before the views are made. The function waits
 * until the views have finished their work, then paints the graph itself with PaintGraph. That
 * call also fills in the layout from which the checks work out where a colour should be. The views
 * are destroyed before the windows they were made on.
 */
#include "tools/showcase/TradeSysViewsPage.h"
#include "tools/showcase/PageProbes.h"
#include "tools/showcase/ViewPageKit.h"

#include <QImage>

#include <cstdio>
#include <cstdlib>

#include "foundation/trading/TProfitAndLoss.h"
#include "foundation/trading/TTradeSysParams.h"
#include "platform/gui/WindowPictures.h"
#include "platform/module/Profile.h"
#include "portfolio/PortfolioInvestment.h"
#include "servers/viewtest/FixtureBars.h"
#include "servers/viewtest/ViewHarness.h"
#include "servers/zevaviews/TradeSysGraph.h"
#include "servers/zevaviews/ViewTradeSysDetails.h"
#include "servers/zevaviews/ViewTradeSysOutput.h"
#include "uilib/ColorScheme.h"
#include "uilib/testing/FakeQXControls.h"

namespace {

// Two places of 560 by 440 in the host's client area, 10 pixels apart.
constexpr CRect kOutputArea{10, 10, 570, 450};
constexpr CRect kTradeDetailsArea{580, 10, 1140, 450};
// In a COLORREF the lowest byte is red, so 0x603010 is red 16, green 48, blue 96. The painter and
// the expected blend in the check share these two constants.
constexpr COLORREF kGraphPageTop = 0x603010;
constexpr COLORREF kGraphPageBottom = 0xF0C080;

bool ExpectTradeSys(const char* what, bool holds)
{
    if (!holds) std::fprintf(stderr, "qxshowcase: the trade system page: %s\n", what);
    return holds;
}

// Allows each channel to differ by 3, which absorbs rounding in the blends: 100 against 103
// passes, against 104 fails. The channels are widened to int, so a negative difference is handled.
bool Near(COLORREF a, COLORREF b)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= 3 && std::abs(GetGValue(a) - GetGValue(b)) <= 3 &&
           std::abs(GetBValue(a) - GetBValue(b)) <= 3;
}

// `bar` indexes both the closes and the times and must be below their count. The trade is made at
// that bar's close; the shares, commission and equity are the same for each call.
void AddTransaction(TTransactionsGroup& group, const viewtest::TFixtureBars& bars, int action, int bar)
{
    TTransaction t;
    t.Action = action;
    t.Shares = 100;
    t.Price = bars.close[static_cast<size_t>(bar)];
    t.TradePoint = 1;
    t.Commission = 5;
    t.Equity = 10000;
    t.Date = CTime(bars.times[static_cast<size_t>(bar)]);
    group.AddTransaction(t);
}

} // namespace

bool WriteTradeSysViewsPage(const std::string& path, bool fromScreen, bool verify)
{
    viewtest::ViewHarness h;
    if (!ExpectTradeSys("the harness cannot be made", h.ready)) return false;
    SetRegistryKey("Quarvex Tech");
    QxRegisterMissingQXControls();
    viewtest::TFixtureBars bars = viewtest::LoadFixtureBars(viewtest::FixturePath("daily60.csv"));
    // Exactly 60 bars are required: n is set to that number and the trades below name bars up to
    // 50.
    if (!ExpectTradeSys("the daily bars cannot be read", bars.close.size() == 60)) return false;
    const int n = 60;
    h.Fill("bt");

    // A long trade, a short one and a long one still open, in the investment's results.
    CZEVAPortfolioInvestment* inv = h.portfolio.Investment();
    inv->PredictionFile = "showcase.zpf";
    inv->Symbol = "SPX";
    inv->LastPrice = bars.close.back();
    inv->TradeSysResults.BarInterval = CTimeSpan(86400);
    inv->TradeSysResults.RangeA.m_Max = CTime(4102444800);
    // A reference, so the transactions added through it go into the investment itself.
    TTransactionsGroup& results = inv->TradeSysResults.Transactions;
    // Each opening is followed by its closing in bar order: long from bar 8 to 22, short from 30
    // to 41.
    AddTransaction(results, bars, kActionBuyLong, 8);
    AddTransaction(results, bars, kActionSellLong, 22);
    AddTransaction(results, bars, kActionShortSell, 30);
    AddTransaction(results, bars, kActionCoverShort, 41);
    // A copy, taken before the last purchase is added: it keeps two closed trades, while the
    // investment's results go on to a third.
    TTransactionsGroup display = results;
    // The investment's results end with a trade still open; the signal's columns hold the closed ones.
    AddTransaction(results, bars, kActionBuyLong, 50);
    // The best signal's three result columns: all data with long and short trades, the
    // evaluation and test parts with their own records.
    TTradeSysParams params;
    params.StartingValue = 200000;
    TProfitAndLoss pnl[3];
    TTransactionsGroup columns[3] = {display, display, display};
    // Each column has its own profit and loss object over the same parameters. The statistics are
    // computed last, once the parameters, the bar count and that object are in place.
    for (int i = 0; i < 3; ++i) {
        pnl[i].AttachParams(&params);
        pnl[i].TotalBars = n;
        columns[i].SetProfitAndLoss(&pnl[i], FALSE);
        columns[i].ComputeStatistics();
    }
    viewtest::RegisterFakeTradeSignals();
    viewtest::TradeSignalScript& script = viewtest::GetTradeSignalScript();
    // The script keeps the addresses of these local groups, so the columns have to stay alive and
    // in place while the views use it.
    for (int i = 0; i < 3; ++i)
        script.groups[i] = &columns[i];
    h.trade->canTrain = 1;
    h.trade->generations = 12;

    CFacedPageWnd host;
    if (!host.CreateEx(0, nullptr, "ZEVA Trade System Views", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 40, 40,
                       1160, 500, nullptr, nullptr)) {
        std::fprintf(stderr, "qxshowcase: the trade system page could not be made\n");
        return false;
    }
    host.ShowWindow(SW_SHOW);
    // Both areas are made without WS_VISIBLE; they are handed to MakeView to give each view its
    // place.
    CWnd outputArea, detailsArea;
    outputArea.CreateEx(0, nullptr, "output area", WS_CHILD, kOutputArea.left, kOutputArea.top,
                        kOutputArea.Width(), kOutputArea.Height(), host.m_hWnd, nullptr);
    detailsArea.CreateEx(0, nullptr, "details area", WS_CHILD, kTradeDetailsArea.left, kTradeDetailsArea.top,
                         kTradeDetailsArea.Width(), kTradeDetailsArea.Height(), host.m_hWnd, nullptr);

    // The graph takes its volumes as floats, so they are copied. The graph data points into this
    // vector, which therefore must not change before the painting is done.
    std::vector<float> volume(bars.volume.begin(), bars.volume.end());
    TGraphLine<float> priceLine, volumeLine;
    priceLine.SetSize(bars.close.data(), n, kOhlcPriceColour);
    volumeLine.SetSize(volume.data(), n, RGB(245, 0, 0));
    volumeLine.m_crUp = RGB(0, 200, 0);
    volumeLine.m_crDown = RGB(245, 0, 0);
    volumeLine.m_crUnchanged = RGB(255, 255, 255);
    volumeLine.m_crBarOutline = 0;
    stGraphFrame priceFrame, timeFrame;
    CFont labels;
    labels.CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Microsoft Sans Serif");
    // The two frames get the same look, light lines and labels for the dark gradient behind them.
    // They hold the font's address, so the font must last until the graph is painted.
    for (stGraphFrame* frame : {&priceFrame, &timeFrame}) {
        frame->BorderColor = RGB(255, 255, 255);
        for (stGraphAxis& axis : frame->Axes) {
            axis.Font = &labels;
            axis.LabelColor = RGB(255, 255, 255);
            axis.GridColor = RGB(220, 220, 220);
        }
        frame->Axes[1].LabelSide = 1;
    }
    TTradeGraphPens pens;
    TTradeGraphData data;
    // The data holds plain pointers and one common count, so each array must have n elements and
    // stay unchanged until PaintGraph returns.
    data.count = n;
    data.times = bars.times.data();
    data.close = bars.close.data();
    data.open = bars.open.data();
    data.high = bars.high.data();
    data.low = bars.low.data();
    data.volume = volume.data();
    // Decided from the prices themselves, not assumed from the file.
    data.ohlc = HasOhlcPrices(false, data.open, data.high, data.low, data.close, n);
    // The graph draws the copy with the two closed trades, and the checks later take their first
    // trade from the same group.
    data.trades = &display;
    data.tradeSystemReady = true;
    data.top = kGraphPageTop;
    data.bottom = kGraphPageBottom;
    data.labelFont = &labels;
    data.decimals = GraphPriceDecimals(bars.close.back(), "SPX", 0);
    // Filled by PaintGraph; the checks take the price area and the price range from it.
    TTradeGraphLayout layout;

    bool ok = false;
    {
        auto output = CViewTradeSysOutput::MakeView({&host, &outputArea, nullptr, &h.engines, &h.progMngr});
        auto details =
            CViewTradeSysDetails::MakeView({&host, &detailsArea, nullptr, &h.engines, &h.progMngr});
        if (!ExpectTradeSys("a view could not be made", output && details)) return false;
        auto& out = static_cast<CViewTradeSysOutput&>(*output);
        auto& view = static_cast<CViewTradeSysDetails&>(*details);
        output->ShowViewWindow(SW_SHOW);
        // Setting the selection from code sends no change notice, so the report's timer message is
        // sent by hand to start the trades report.
        view.GetReportTypeBox().SetCurSel(kReportTrades);
        view.SendMessage(WM_TIMER, kReportTimerId, 0);
        // Waits for three things together. Idle views alone would not do, since a view that has
        // not begun is idle too; rows in the summary show that the work has been done.
        WaitServingSentMessages(
            [&] {
                PumpUntilIdle();
                return out.GetSummaryList().GetItemCount() > 0 && !out.IsUpdating() &&
                       !view.IsReportRunning();
            },
            5, 60000);
        details->ShowViewWindow(SW_SHOW);
        PumpUntilIdle();
        // The harness has no price file: the fixture's bars go into the view's graph through the
        // view's own painter.
        CInteractiveGraphWnd& graphWnd = out.GetGraph();
        CRect client;
        graphWnd.GetClientRect(&client);
        PaintGraph(&graphWnd.m_MemDC, client, data, priceLine, volumeLine, priceFrame, timeFrame, pens,
                   &layout);
        // The painting went into the graph's memory bitmap; the window shows it only after this
        // repaint.
        graphWnd.Invalidate();
        graphWnd.UpdateWindow();
        PumpUntilIdle();
        CWnd& graph = graphWnd;
        ok = QxWriteWindowPng(host.m_hWnd, path.c_str(), fromScreen) != FALSE;
        if (!ok) std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());
        if (ok && verify) {
            const QImage image(QString::fromStdString(path));
            const HWND page = host.m_hWnd;
            // Three rows: the two closed trades and the open one, so the report comes from the
            // investment's results and not from the graph's copy.
            ok &= ExpectTradeSys("the trades report has no rows", view.GetList().GetItemCount() == 3);
            // The long trade's region, halfway down: the trade colour blended into the gradient.
            const TTrade* first = display.GetTrade(0);
            CRect area = layout.price;
            area.InflateRect(1, 1);
            // Half the distance between bars plus 1.5 pixels, so that the outer bars fit inside
            // the area. An area 590 wide has 59 steps of 10 and gives 5 + 1.5 = 6.5.
            const double inset = 1.5 + static_cast<double>(area.Width()) / (n - 1) / 2;
            int entryX = 0, exitX = 0;
            ok &= ExpectTradeSys("the first trade has no place",
                                 first && first->GetPlotRange(data.times, n, area.left + inset,
                                                              area.right - inset, 0.5, 20, &entryX, &exitX));
            const int middle = (area.top + area.bottom) / 2;
            // The gradient is taken to begin 2 pixels above the area and end 2 below it. For an
            // area from 10 to 110 the middle is 60, and (60 - 8) / 104 is 0.5.
            const double fraction = static_cast<double>(middle - (area.top - 2)) / (area.Height() + 4);
            // The trade's colour is mixed half and half with each end of the gradient, and the two
            // results are then blended for this height.
            const COLORREF blend =
                BlendColors(BlendColors(kLongTradeColour, kGraphPageTop, 0.5),
                            BlendColors(kLongTradeColour, kGraphPageBottom, 0.5), fraction);
            int region = 0;
            // Looks strictly between entry and exit. Candles or grid lines may cover part of the
            // row, so a single matching pixel is enough.
            for (int x = entryX + 1; x < exitX; ++x)
                if (Near(At(image, InPage(page, graph.m_hWnd, POINT{x, middle})), blend)) ++region;
            std::printf("probe tradesys region %d pixels of %06X\n", region, static_cast<unsigned>(blend));
            ok &= ExpectTradeSys("no long region", region > 0);
            // The entry marker's outermost ring, 6 pixels above its centre.
            const int y = static_cast<int>(
                ValueToPixel(static_cast<double>(first->EntryPrice), static_cast<double>(layout.priceMin),
                             static_cast<double>(layout.priceMax), static_cast<double>(layout.price.bottom),
                             static_cast<double>(layout.price.top)));
            // The lowest price lies at the plot's bottom and the highest at its top, so a price
            // midway is halfway up. Pixels count downwards, hence y - 6 for a point above the
            // centre.
            const COLORREF ring = At(image, InPage(page, graph.m_hWnd, POINT{entryX, y - 6}));
            std::printf("probe tradesys ring %06X\n", static_cast<unsigned>(ring));
            // Compared exactly, without the tolerance used for the region, because the ring is not
            // expected to be blended.
            ok &= ExpectTradeSys("no ring around the entry", ring == MarkerRingColours(0)[0]);
            // The all-trades heading: one gradient band over its blank row and itself.
            CListCtrlExt& summary = out.GetSummaryList();
            // An exact count of the summary's lines, so a line added to or taken from that list
            // has to be matched here.
            ok &= ExpectTradeSys("no long and short sections", summary.GetItemCount() == 91);
            CRect above, heading;
            summary.GetCellRect(0, 2, LVIR_BOUNDS, &above);
            summary.GetCellRect(1, 2, LVIR_BOUNDS, &heading);
            // One point is just below the top of the blank row, the other just above the bottom of
            // the heading. A gradient over both rows makes them differ, and white at either would
            // mean that the band is missing there.
            const COLORREF upper =
                At(image, InPage(page, summary.m_hWnd, POINT{above.left + 4, above.top + 1}));
            const COLORREF lower =
                At(image, InPage(page, summary.m_hWnd, POINT{heading.left + 4, heading.bottom - 2}));
            std::printf("probe tradesys heading %06X %06X\n", static_cast<unsigned>(upper),
                        static_cast<unsigned>(lower));
            ok &= ExpectTradeSys("no heading gradient", upper != lower && upper != RGB(255, 255, 255) &&
                                                            lower != RGB(255, 255, 255));
        }
        // The views go first, while the areas and the host they were made with still exist; those
        // windows follow after the block.
        output->DestroyWindow();
        details->DestroyWindow();
    }
    outputArea.DestroyWindow();
    detailsArea.DestroyWindow();
    host.DestroyWindow();
    PumpUntilIdle();
    return ok;
}
