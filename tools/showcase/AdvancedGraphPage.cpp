/*
 * Turns the last 100 bars of a price file into a stream of quotes and trades on one fixed day,
 * shows it in a bid/ask/trade graph and writes the window as a picture. ReadLastPriceBars feeds
 * MakeGraphStream, whose newest quote also fills the investment, so that graph and investment
 * agree. While the graph draws, a text hook collects the drawn strings; the checks combine those
 * records with pixels of the saved picture. The clock is held fixed for the whole run, and the
 * stream and the investment must outlive the graph that is built on them.
 */
#include "tools/showcase/AdvancedGraphPage.h"

#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "foundation/data/DataTable.h"
#include "foundation/time/MarketCalendar.h"
#include "graphs/BidAskTradeGraph.h"
#include "platform/core/Clock.h"
#include "platform/core/Messages.h"
#include "platform/gui/TextOutHook.h"
#include "platform/gui/WindowPictures.h"
#include "portfolio/PortfolioInvestment.h"
#include "tools/showcase/PageProbes.h"

namespace {

// 100 bars of 15 s put the last bar at 10:24:45, and the closing delay puts the closing quote at
// 10:25:45.
constexpr int kGraphBars = 100;
constexpr int kStepSeconds = 15;
constexpr float kHalfSpread = 0.25f;
constexpr int kCapacity = 1000;
// Divides the daily volume down to a plausible size: a volume of 3e9 gives an ask size of 1000, a
// bid size of 600 and trades of 1500, 1000 and 750.
constexpr double kSharesPerSize = 1e6;
constexpr LONGLONG kClosingDelay = 60;

// Per bar, 15 s apart from 10:00 on one day: a quote with bid and ask a quarter point round the close
// and sizes from the volume, then trades at the low, the high and the close; a minute after the last
// bar its closing quote. Newest first.
std::vector<TFinancialQuote> MakeGraphStream(const std::vector<GraphBar>& bars, CTime start)
{
    // The bars must not be empty, since the first one is read unconditionally. Each bar adds four
    // records, so 100 bars and the closing quote make 401, below the capacity of 1000 given to the
    // graph.
    std::vector<TFinancialQuote> stream;
    const GraphBar& first = bars.front();
    float dayHigh = first.high, dayLow = first.low;
    int trades = 0;
    for (size_t b = 0; b < bars.size(); ++b) {
        const GraphBar& bar = bars[b];
        // The day's high and low run along with the bars, so a quote shows the extremes up to its
        // own time and not those of later bars.
        dayHigh = std::max(dayHigh, bar.high);
        dayLow = std::min(dayLow, bar.low);
        const CTime t = start + CTimeSpan(static_cast<LONGLONG>(b) * kStepSeconds);
        TFinancialQuote q;
        q.Symbol = CString("SPX");
        q.QuoteSource = 1;
        q.Bid = bar.close - kHalfSpread;
        q.Ask = bar.close + kHalfSpread;
        q.Last = bar.close;
        q.Open = first.open;
        q.High = dayHigh;
        q.Low = dayLow;
        q.NetChange = bar.close - first.open;
        q.AskSize = static_cast<int>(bar.volume / kSharesPerSize / 3);
        q.BidSize = static_cast<int>(bar.volume / kSharesPerSize / 5);
        q.QuoteTime.Set(CTimeEx(t));
        stream.push_back(q);
        const float prices[3] = {bar.low, bar.high, bar.close};
        for (int i = 0; i < 3; ++i) {
            // A trade is a copy of its bar's quote, so it keeps the bid, ask and day levels and
            // differs in status, price, volume, count and time.
            TFinancialQuote trade = q;
            trade.QuoteStatusC = 1;
            trade.Last = prices[i];
            trade.TradeVolume = static_cast<int>(bar.volume / kSharesPerSize / (i + 2));
            trade.NumTrades = ++trades;
            // The second argument rises through 0.25, 0.5 and 0.75, which keeps the three trades
            // of a bar in order after their quote.
            trade.QuoteTime.Set(CTimeEx(t, 0.25 * (i + 1)));
            stream.push_back(trade);
        }
    }
    // Four from the end is the last bar's quote, because its three trades were pushed after it.
    // The copy is taken before the push, which may move the vector's storage.
    TFinancialQuote closing = stream[stream.size() - 4];
    closing.QuoteTime.Set(CTimeEx(closing.QuoteTime.Get().GetTime() + CTimeSpan(kClosingDelay)));
    stream.push_back(closing);
    // Built oldest first and turned round at the end: the closing quote comes to the front, and
    // within a bar the trades stand before their quote.
    std::reverse(stream.begin(), stream.end());
    return stream;
}

// Passes the result through, so a caller can combine it with &= and still get a message for every
// failed probe.
bool GraphProbe(const char* what, bool good)
{
    if (!good) std::fprintf(stderr, "qxshowcase: advanced graph page: %s\n", what);
    return good;
}

// Whether a pixel of the colour stands over three more of it, as a filled circle's do (a line is
// two pixels high).
bool HasFilledSpot(const QImage& image, COLORREF color)
{
    // Stopping three rows early keeps y + 3 inside the picture; a picture less than four pixels
    // high has no spot.
    for (int y = 0; y + 3 < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            bool all = true;
            for (int d = 0; d < 4 && all; ++d)
                all = At(image, POINT{x, y + d}) == color;
            if (all) return true;
        }
    return false;
}

bool HasColor(const QImage& image, COLORREF color)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (At(image, POINT{x, y}) == color) return true;
    return false;
}

} // namespace

std::vector<GraphBar> ReadLastPriceBars(const std::string& path, int count)
{
    std::vector<GraphBar> bars;
    CDataTable table;
    if (table.LoadFile(path.c_str()) != 1) return bars;
    // A file with fewer lines than count gives all its lines, so the caller has to check how many
    // bars came back. Fields 0 and 5 are not used.
    for (int i = std::max(0, table.m_nLineCount - count); i < table.m_nLineCount; ++i)
        bars.push_back(GraphBar{static_cast<float>(std::atof(table.GetField(i, 1))),
                                static_cast<float>(std::atof(table.GetField(i, 2))),
                                static_cast<float>(std::atof(table.GetField(i, 3))),
                                static_cast<float>(std::atof(table.GetField(i, 4))),
                                std::atof(table.GetField(i, 6))});
    return bars;
}

bool WriteAdvancedGraphPage(const std::string& path, const std::string& priceFile, bool fromScreen,
                            bool verify)
{
    const std::vector<GraphBar> bars = ReadLastPriceBars(priceFile, kGraphBars);
    // A short file is refused like an unreadable one, as the fixed clock below counts on exactly
    // 100 bars.
    if (static_cast<int>(bars.size()) < kGraphBars) {
        std::fprintf(stderr, "qxshowcase: cannot read %s\n", priceFile.c_str());
        return false;
    }
    SetMarketTimeOffset(0);
    const CTime start(2020, 4, 17, 10, 0, 0);
    // Now is 10:00 plus 1500 s plus 60 s, that is 10:26:00, 15 s after the closing quote. The
    // clock stays fixed until the function returns.
    QxFixedNowScope now(start.GetTime() + kGraphBars * kStepSeconds + kClosingDelay);
    const std::vector<TFinancialQuote> stream = MakeGraphStream(bars, start);
    // The front is the closing quote, whose high and low are those of the whole stream. The
    // reference stays valid because the stream is const.
    const TFinancialQuote& newest = stream.front();

    CWnd owner;
    if (!owner.CreateEx(0, nullptr, "Portfolio", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr)) return false;
    CZEVAPortfolioInvestment investment;
    investment.SetSymbol("SPX");
    investment.SetName("S&P 500 Index");
    investment.LastPrice = newest.Last;
    investment.NetChange = newest.NetChange;
    investment.AskSize = newest.AskSize;
    investment.BidSize = newest.BidSize;
    investment.RealTimeNetSignal = 0.3f;
    // The two alerts lie 5 points inside the day's high and low, so that their levels fall within
    // the plotted prices.
    investment.AppendAlert(TPriceAlert(kAlertLastPrice, 0, 4, newest.High - 5));
    investment.AppendAlert(TPriceAlert(kAlertLastPrice, 2, 4, newest.Low + 5));
    TTransaction buy;
    buy.Action = kActionBuyLong;
    buy.Shares = 10;
    // Bought halfway between the day's low and high, and dated 86400 s before the stream starts,
    // so the position is already open at the first quote.
    buy.Price = (newest.High + newest.Low) / 2;
    buy.Date = start - CTimeSpan(86400);
    investment.Transactions.AddTransaction(buy);

    std::vector<QxTextOutRecord> drawn;
    // The hook holds a reference to drawn, so the previous hook must be back in place before drawn
    // goes out of scope.
    const QxTextOutHook previous =
        QxSetTextOutHook([&drawn](const QxTextOutRecord& r) { drawn.push_back(r); });
    CBidAskTradeGraph graph("S&P 500 Index", nullptr, &investment, stream.data(),
                            static_cast<int>(stream.size()), kCapacity, 0, &owner);
    bool ok = graph.IsCreated();
    if (ok) {
        graph.SetWindowPos(nullptr, 40, 40, 720, 460, SWP_NOZORDER);
        CBidAskTradeWnd& w = graph.GetGraph();
        for (int code : {2, 5, 10, 11, 17})
            graph.ApplyOption(code, 1);
        graph.ApplyOption(19, 1);
        w.SetShowRealTimePredictor(1);
        // Drops the texts of the creation and of the option changes; what the checks see comes
        // from this redraw and the pumping after it.
        drawn.clear();
        w.Redraw();
    }
    PumpUntilIdle();
    QxSetTextOutHook(previous);
    ok = ok && QxWriteWindowPng(graph.GetSafeHwnd(), path.c_str(), fromScreen);
    if (!ok) std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());

    // Stays true when no check is asked for or the picture failed; the latter is reported through
    // ok.
    bool checked = true;
    if (ok && verify) {
        const QImage image(QString::fromStdString(path));
        CBidAskTradeWnd& w = graph.GetGraph();
        CString askText, bidText;
        // Formatted with the graph's own format, so the text matches the drawn label to the last
        // digit.
        askText.Format(w.GetValueFormat(), static_cast<double>(newest.Ask));
        bidText.Format(w.GetValueFormat(), static_cast<double>(newest.Bid));
        const QxTextOutRecord* ask = nullptr;
        const QxTextOutRecord* bid = nullptr;
        const QxTextOutRecord* label = nullptr;
        bool gain = false;
        // A later match replaces an earlier one, so the pointers end at the most recent drawing.
        // They stay valid because the hook that appends to drawn has been taken off.
        for (const QxTextOutRecord& r : drawn) {
            if (r.text == askText && r.color == CBidAskTradeWnd::kAskColor) ask = &r;
            if (r.text == bidText && r.color == CBidAskTradeWnd::kBidColor) bid = &r;
            // A COLORREF holds blue, green and red from the high byte down; this one is red BE,
            // green FF, blue BE. The position left of the plot tells the price label from other
            // text of that colour.
            if (r.color == 0xBEFFBE && r.rect.left < w.GetPlotRect().left) label = &r;
            gain |= r.text.Find("Tot Gain: ") == 0;
        }
        checked &= GraphProbe("the ask and bid labels were not drawn", ask && bid);
        if (ask && bid) {
            // The label starts 8 pixels right of the point, 5 above it, or 7 when the bid's label
            // would sit at the same height (it then sits 4 lower).
            // A quarter point is less than a pixel here, so the bid line covers the ask line: it is
            // probed in the window's picture with the bid line off for a moment.
            const int above = bid->rect.top - ask->rect.top == 4 ? 7 : 5;
            // Receives the ask label's place in the redraw without the bid line. If the label is
            // not drawn again it stays zero, and the point read at x = -8 lies outside the
            // picture.
            RECT at{};
            const QxTextOutHook kept = QxSetTextOutHook([&](const QxTextOutRecord& r) {
                if (r.text == askText && r.color == CBidAskTradeWnd::kAskColor) at = r.rect;
            });
            w.SetShowBidLine(0);
            QxSetTextOutHook(kept);
            const COLORREF point = w.m_MemDC.GetPixel(at.left - 8, at.top + above);
            w.SetShowBidLine(1);
            checked &= GraphProbe("the ask line's newest point is not the ask colour",
                                  point == CBidAskTradeWnd::kAskColor);
        }
        checked &= GraphProbe("no price label", label != nullptr);
        checked &= GraphProbe("no gain read-out", gain);
        checked &= GraphProbe("no buy circle", HasFilledSpot(image, CBidAskTradeWnd::kBuyColor));
        // Red B1, green 9B, blue E9 in COLORREF order.
        checked &= GraphProbe("no alert zone", HasColor(image, 0xE99BB1));
    }
    // The graph goes before its owner window, and both go whether or not the checks passed.
    graph.DestroyWindow();
    owner.DestroyWindow();
    return ok && checked;
}
