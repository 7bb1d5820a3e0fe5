/*
 * Turns the last bars of a price file into an artificial stream of trades, shows it in a
 * money-flow graph window and saves that window once per style. WriteMoneyFlowPage drives this:
 * MakeFlowStream builds the quotes, and the graph receives plain pointers to them and to the
 * investment, so both must outlive it. With verify, each saved picture is loaded again and its
 * pixels are compared with colours the graph window states. A missed probe only spoils the final
 * answer, while a failed write ends the loop.
 */
#include "tools/showcase/MoneyFlowPage.h"

#include <QImage>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "foundation/time/MarketCalendar.h"
#include "graphs/MoneyFlowGraph.h"
#include "platform/core/Clock.h"
#include "platform/core/Messages.h"
#include "platform/gui/WindowPictures.h"
#include "portfolio/PortfolioInvestment.h"
#include "tools/showcase/AdvancedGraphPage.h"
#include "tools/showcase/PageProbes.h"

namespace {

// At one trade a minute, 300 bars run from 09:35 to 14:34.
constexpr int kFlowBars = 300;
constexpr int kFlowStepSeconds = 60;
constexpr float kFlowSpread = 0.25f;
constexpr double kFlowSharesPerSize = 1e5;

// One trade per bar at its close, a minute apart from 09:35: at the ask on a rising bar, at the bid
// on a falling one. Newest first.
std::vector<TFinancialQuote> MakeFlowStream(const std::vector<GraphBar>& bars, CTime start)
{
    std::vector<TFinancialQuote> stream;
    // The range grows with the closes seen so far, so a quote never shows a high or low from a
    // later trade. The first bar is read unconditionally: bars must not be empty.
    float dayHigh = bars.front().close, dayLow = bars.front().close;
    for (size_t b = 0; b < bars.size(); ++b) {
        const GraphBar& bar = bars[b];
        dayHigh = std::max(dayHigh, bar.close);
        dayLow = std::min(dayLow, bar.close);
        TFinancialQuote q;
        q.Symbol = CString("SPX");
        q.QuoteSource = 1;
        q.QuoteStatusC = 1;
        q.Last = bar.close;
        // An unchanged bar counts as rising. A close of 100 gives bid 99.75 and ask 100 on a
        // rising bar, bid 100 and ask 100.25 on a falling one, so the last price always equals one
        // side.
        const bool rising = bar.close >= bar.open;
        q.Ask = rising ? bar.close : bar.close + kFlowSpread;
        q.Bid = q.Ask - kFlowSpread;
        q.High = dayHigh;
        q.Low = dayLow;
        // A volume of 250,000,000 becomes a size of 2500; anything below 100,000 would truncate to
        // 0 and is raised to 1.
        q.TradeVolume = std::max(1, static_cast<int>(bar.volume / kFlowSharesPerSize));
        q.NumTrades = static_cast<int>(b) + 1;
        q.QuoteTime.Set(CTimeEx(start + CTimeSpan(static_cast<LONGLONG>(b) * kFlowStepSeconds)));
        stream.push_back(q);
    }
    // The running range and trade count need oldest-first order, so the stream is turned round
    // only at the end.
    std::reverse(stream.begin(), stream.end());
    return stream;
}

bool FlowProbe(const char* what, bool good)
{
    if (!good) std::fprintf(stderr, "qxshowcase: money-flow page: %s\n", what);
    return good;
}

// Whether the picture holds the colour inside the window's client rectangle, left or right of x.
bool FlowHasColor(const QImage& image, HWND page, HWND window, const RECT& area, COLORREF color)
{
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (At(image, InPage(page, window, POINT{x, y})) == color) return true;
    return false;
}

} // namespace

bool WriteMoneyFlowPage(const std::string& barsPath, const std::string& linePath,
                        const std::string& priceFile, bool fromScreen, bool verify)
{
    const std::vector<GraphBar> bars = ReadLastPriceBars(priceFile, kFlowBars);
    if (static_cast<int>(bars.size()) < kFlowBars) {
        std::fprintf(stderr, "qxshowcase: cannot read %s\n", priceFile.c_str());
        return false;
    }
    SetMarketTimeOffset(0);
    const CTime start(2020, 4, 17, 9, 35, 0);
    // One minute after the newest trade: 09:35 plus 300 minutes is 14:35.
    QxFixedNowScope now(start.GetTime() + kFlowBars * kFlowStepSeconds);
    const std::vector<TFinancialQuote> stream = MakeFlowStream(bars, start);

    CWnd owner;
    if (!owner.CreateEx(0, nullptr, "Portfolio", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr)) return false;
    CZEVAPortfolioInvestment investment;
    investment.SetSymbol("SPX");
    investment.SetName("S&P 500 Index");
    investment.QuoteSource = 1;
    investment.LastPrice = stream.front().Last;

    CMoneyFlowGraph graph(nullptr, &investment, stream.data(), static_cast<int>(stream.size()), 0, &owner);
    bool ok = graph.IsCreated();
    bool checked = true;
    for (int style = 0; ok && style < 2; ++style) {
        const std::string& path = style == 0 ? barsPath : linePath;
        graph.SetWindowPos(nullptr, 40, 40, 420, 620, SWP_NOZORDER);
        graph.ApplyOption(28, style);
        graph.GetGraph().Redraw();
        PumpUntilIdle();
        ok = QxWriteWindowPng(graph.GetSafeHwnd(), path.c_str(), fromScreen);
        if (!ok) {
            std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());
            // Leaves the loop instead of returning, so that both windows are still destroyed
            // below.
            break;
        }
        if (!verify) continue;
        const QImage image(QString::fromStdString(path));
        CMoneyFlowWnd& w = graph.GetGraph();
        const HWND page = graph.GetSafeHwnd(), window = w.GetSafeHwnd();
        const RECT plot = w.GetPlotRect();
        // The zero wall is taken as the middle of the plot. Four pixels beside it are left out of
        // each search, so with a plot from 0 to 400 the right side starts at 204 and the left side
        // ends at 195.
        const int wall = (plot.left + plot.right) / 2;
        // Unlike &&, &= still runs the probe after an earlier miss, so each miss gets its own
        // message.
        checked &=
            FlowProbe("no buy bar right of the zero wall",
                      FlowHasColor(image, page, window, RECT{wall + 4, plot.top, plot.right, plot.bottom},
                                   CMoneyFlowWnd::kBuyBarColor));
        checked &=
            FlowProbe("no sell bar left of the zero wall",
                      FlowHasColor(image, page, window, RECT{plot.left, plot.top, wall - 4, plot.bottom},
                                   CMoneyFlowWnd::kSellBarColor));
        const POINT tip = w.GetTagTip();
        checked &= FlowProbe("the last-price tag is not the newest trade's colour",
                             At(image, InPage(page, window, POINT{tip.x - 8, tip.y})) == w.GetTagColor());
        if (style == 1) {
            const RECT panel = w.GetPanelRect();
            const int middle = (panel.top + panel.bottom) / 2;
            checked &= FlowProbe("no zero line in the flow panel",
                                 At(image, InPage(page, window, POINT{panel.left, middle})) ==
                                     CMoneyFlowWnd::kZeroLineColor);
        }
    }
    graph.DestroyWindow();
    owner.DestroyWindow();
    return ok && checked;
}
