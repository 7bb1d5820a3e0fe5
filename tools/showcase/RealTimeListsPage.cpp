/*
 * Turns the last bars of a price file into a fixed stream of trades and a small order book, feeds
 * them to a time-and-sales dialog and a level II dialog, and joins the pictures of both into one
 * page. The sales are added directly, while the book's data is queued, so the function waits until
 * the book shows it. A text hook records what is drawn during this, which lets the check look for
 * a label by its words. Pixel probes use the separate dialog pictures, not the joined page.
 */
#include "tools/showcase/RealTimeListsPage.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "foundation/data/DataTable.h"
#include "foundation/system/COMContainer.h"
#include "foundation/time/MarketCalendar.h"
#include "graphs/LastSaleDlg.h"
#include "graphs/LevelIIDataDlg.h"
#include "interfaces/testing/FakeTickerbook.h"
#include "platform/core/Messages.h"
#include "platform/gui/TextOutHook.h"
#include "platform/gui/WindowPictures.h"
#include "portfolio/PortfolioInvestment.h"
#include "tools/showcase/PageProbes.h"
#include "uilib/ColorScheme.h"

namespace {

// Both the number of bars read and the least the page accepts.
constexpr int kBars = 30;
constexpr int kMakers = 5;
constexpr double kQuoteSpread = 0.0005;
constexpr int kGap = 12;
constexpr DWORD kFeedLimitMs = 60000;

struct Bar {
    CTime day;
    float open, high, low, close;
    double volume;
};

// A file that does not load gives an empty list, which the caller reports the same way as one with
// too few bars.
std::vector<Bar> ReadLastBars(const std::string& path)
{
    std::vector<Bar> bars;
    CDataTable table;
    if (table.LoadFile(path.c_str()) != 1) return bars;
    // Starts kBars lines before the end, or at the first line of a shorter file: 100 lines start
    // at 70, 20 lines at 0.
    for (int i = std::max(0, table.m_nLineCount - kBars); i < table.m_nLineCount; ++i) {
        int y = 0, m = 0, d = 0;
        // A line without a date is dropped and no older one takes its place, so one such line
        // among the last 30 leaves too few bars for the page.
        if (std::sscanf(table.GetField(i, 0), "%d-%d-%d", &y, &m, &d) != 3) continue;
        // Fields 1 to 4 are the prices in the order of the struct; field 5 is passed over and the
        // volume comes from field 6.
        bars.push_back(Bar{CTime(y, m, d, 0, 0, 0), static_cast<float>(std::atof(table.GetField(i, 1))),
                           static_cast<float>(std::atof(table.GetField(i, 2))),
                           static_cast<float>(std::atof(table.GetField(i, 3))),
                           static_cast<float>(std::atof(table.GetField(i, 4))),
                           std::atof(table.GetField(i, 6))});
    }
    return bars;
}

// The bar's four trades (open, high, low, close) in the session, sized from its volume (in
// thousands of shares, a quarter each), with the bid and ask 0.05 % around each price.
std::vector<TFinancialQuote> MakeStream(const std::vector<Bar>& bars)
{
    std::vector<TFinancialQuote> stream;
    // Counts on across the bars, so 30 bars number their trades 1 to 120.
    int trades = 0;
    for (const Bar& bar : bars) {
        const float prices[4] = {bar.open, bar.high, bar.low, bar.close};
        // Minutes since midnight: 570, 660, 810 and 960, that is 9:30, 11:00, 13:30 and 16:00.
        const int minutes[4] = {9 * 60 + 30, 11 * 60, 13 * 60 + 30, 16 * 60};
        // Dividing by 4000 takes a quarter and turns shares into thousands in one step: 2,000,000
        // shares give 500 per trade. The fraction is cut off, so a volume below 4000 gives 0.
        const int size = static_cast<int>(bar.volume / 4000.0);
        for (int t = 0; t < 4; ++t) {
            TFinancialQuote q;
            q.Symbol = CString("SPX");
            q.QuoteSource = 1;
            q.QuoteStatusC = 1;
            q.Last = prices[t];
            q.Open = bar.open;
            // High and low are those reached so far in the session, not the bar's final ones: the
            // high is known from the second trade on, the low from the third.
            q.High = t == 0 ? bar.open : bar.high;
            q.Low = t < 2 ? std::min(bar.open, bar.high) : bar.low;
            // The change is measured from the same bar's open, so the first trade of each bar has
            // 0.
            q.NetChange = prices[t] - bar.open;
            q.TradeVolume = size;
            // The session's running total: a size of 500 gives 500, 1000, 1500 and 2000 over the
            // four trades.
            q.Volume = size * (t + 1);
            q.NumTrades = ++trades;
            q.Bid = static_cast<float>(prices[t] * (1.0 - kQuoteSpread));
            q.Ask = static_cast<float>(prices[t] * (1.0 + kQuoteSpread));
            q.BidSize = q.AskSize = size / 10;
            q.QuoteTime.Set(CTimeEx(bar.day + CTimeSpan(0, 0, minutes[t], 0), 0.125 * t));
            stream.push_back(q);
        }
    }
    return stream;
}

// Five market makers around the last close, best first on both sides.
std::vector<TLevelIIQuote> MakeBook(float close)
{
    const char* names[kMakers] = {"NSDQ", "ARCA", "EDGX", "BATS", "CINN"};
    std::vector<TLevelIIQuote> book;
    for (int i = 0; i < kMakers; ++i) {
        TLevelIIQuote r;
        r.Symbol = CString("SPX");
        // Five bytes are the four letters and the terminating zero, so each name in the table has
        // to keep exactly four letters.
        std::memcpy(r.MMID, names[i], 5);
        // Each maker stands one more spread away from the close: at 5000 the bids run 4997.5, 4995
        // and so on to 4987.5, and the asks mirror them upward.
        r.Bid = static_cast<float>(close * (1.0 - kQuoteSpread * (i + 1)));
        r.Ask = static_cast<float>(close * (1.0 + kQuoteSpread * (i + 1)));
        r.BidSize = 100 * (i + 1);
        r.AskSize = 120 * (i + 1);
        book.push_back(r);
    }
    return book;
}

// Compares exactly, with no tolerance. The printed values are COLORREFs, whose digits run blue,
// green, red, so pure red reads 0000FF.
bool Probe(const char* what, COLORREF got, COLORREF want)
{
    if (got == want) return true;
    std::fprintf(stderr, "qxshowcase: real-time lists page: %s is %06lX, not %06lX\n", what,
                 static_cast<unsigned long>(got), static_cast<unsigned long>(want));
    return false;
}

// A point inside a list cell (clear of its right-aligned text) in its dialog's window coordinates.
POINT CellPoint(CWnd& dialog, CListCtrlExt& list, int row, int column)
{
    RECT cell{};
    list.GetCellRect(row, column, LVIR_BOUNDS, &cell);
    return InPage(dialog.GetSafeHwnd(), list.GetSafeHwnd(), POINT{cell.left + 3, cell.top + 3});
}

} // namespace

bool WriteRealTimeListsPage(const std::string& path, const std::string& priceFile, bool fromScreen,
                            bool verify)
{
    const std::vector<Bar> bars = ReadLastBars(priceFile);
    // The full count is needed further down, where the bars are indexed from kBars and the stream
    // is taken to hold at least two trades.
    if (static_cast<int>(bars.size()) < kBars) {
        std::fprintf(stderr, "qxshowcase: cannot read %s\n", priceFile.c_str());
        return false;
    }
    const std::vector<TFinancialQuote> stream = MakeStream(bars);
    SetMarketTimeOffset(0);
    CWnd owner;
    if (!owner.CreateEx(0, nullptr, "Portfolio", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr)) return false;
    CZEVAPortfolioInvestment investment;
    investment.SetSymbol("SPX");
    investment.SetName("S&P 500 Index");
    // The investment starts from the close of the bar before the last.
    investment.LastPrice = bars[kBars - 2].close;

    std::vector<CString> drawn;
    // Set before the dialogs exist, so that their first drawing is recorded too. The hook refers
    // to the local list and must be taken off before this function returns.
    const QxTextOutHook previous =
        QxSetTextOutHook([&drawn](const QxTextOutRecord& r) { drawn.push_back(r.text); });
    CLastSaleDlg sales("S&P 500 Index", nullptr, &investment, 0, 0, 0, &owner);
    // A feed that answers it is logged in, so the book shows its rows, not the unavailable notice.
    FakeTickerbook feed;
    feed.loginResult = S_OK;
    feed.loggedIn = 1;
    CCOMContainer container;
    feed.AddRef();
    container.m_pTickerbook = &feed;
    CLevelIIDataDlg book("SPX", nullptr, &investment, &container, 0, 0, 0, &owner);
    bool ok = sales.IsCreated() && book.IsCreated();
    if (ok) {
        sales.SetWindowPos(nullptr, 40, 40, 250, 420, SWP_NOZORDER);
        book.SetWindowPos(nullptr, 300, 40, 330, 460, SWP_NOZORDER);
        for (const TFinancialQuote& q : stream)
            sales.AddSale(q);
        book.QueueLevel1Quote(&stream.back());
        for (const TLevelIIQuote& r : MakeBook(stream.back().Last))
            book.QueueLevel2Data(&r);
        // Remembered so that the wait can tell the queued quote has reached the header: the text
        // must become different, whatever it was before.
        const CString last = book.GetHeaderList().GetItemText(0, 1);
        // The two sides and the header are awaited together, since a picture taken after only some
        // of them arrived would show a half-filled book.
        ok = WaitServingSentMessages(
            [&] {
                return book.GetBidList().GetItemCount() == kMakers &&
                       book.GetAskList().GetItemCount() == kMakers &&
                       book.GetHeaderList().GetItemText(0, 1) != last;
            },
            5, kFeedLimitMs);
        if (!ok) std::fprintf(stderr, "qxshowcase: the level II book was not filled\n");
    }
    // The hook stays on through this pump, because the remaining paint messages are handled here
    // and their texts are wanted for the check.
    PumpUntilIdle();
    QxSetTextOutHook(previous);

    // Each dialog's picture, then both side by side.
    const std::string salesPath = path + ".sales.png", bookPath = path + ".book.png";
    // Nothing is pictured once an earlier step has failed. The images below are then null, and
    // removing a file that does not exist does no harm.
    ok = ok && QxWriteWindowPng(sales.GetSafeHwnd(), salesPath.c_str(), fromScreen) &&
         QxWriteWindowPng(book.GetSafeHwnd(), bookPath.c_str(), fromScreen);
    QImage salesImage(QString::fromStdString(salesPath)), bookImage(QString::fromStdString(bookPath));
    // The dialog pictures are only a step on the way; both are already in memory when their files
    // go.
    std::filesystem::remove(salesPath);
    std::filesystem::remove(bookPath);
    ok = ok && !salesImage.isNull() && !bookImage.isNull();
    if (ok) {
        // One gap on each side and one between: pictures 250 and 330 wide make a page of 616, and
        // the taller one sets the height.
        QImage page(salesImage.width() + bookImage.width() + 3 * kGap,
                    std::max(salesImage.height(), bookImage.height()) + 2 * kGap, QImage::Format_RGB32);
        page.fill(QColor(235, 238, 242));
        QPainter painter(&page);
        painter.drawImage(kGap, kGap, salesImage);
        painter.drawImage(2 * kGap + salesImage.width(), kGap, bookImage);
        // Painting has to be finished before the image is saved.
        painter.end();
        ok = page.save(QString::fromStdString(path));
    }
    if (!ok) std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());

    bool checked = true;
    if (ok && verify) {
        // The top sale's price cell: the colour of its direction blended toward its row's.
        CListCtrlExt& list = sales.GetList();
        // The row's colour is read from the cell itself, so the check does not depend on which row
        // shade the top sale happens to get.
        const COLORREF row = list.GetCell(0, 0)->crBk;
        // The last two trades are the final bar's close and its low, in that order from the end.
        // An unchanged price counts as a rise.
        const float lastPrice = stream[stream.size() - 1].Last, before = stream[stream.size() - 2].Last;
        const COLORREF trend = lastPrice >= before ? CLastSaleDlg::kRiseColor : CLastSaleDlg::kFallColor;
        POINT p = CellPoint(sales, list, 0, 2);
        checked &= Probe("the top sale's price cell", At(salesImage, p), BlendColors(trend, row, 0.45));
        // The best bid's row is the first level colour, the fifth the last.
        CListCtrlExt& bids = book.GetBidList();
        p = CellPoint(book, bids, 0, 1);
        checked &= Probe("the best bid", At(bookImage, p), CLevelIIDataDlg::kLevelColors[0]);
        p = CellPoint(book, bids, 4, 1);
        checked &= Probe("the fifth bid", At(bookImage, p), CLevelIIDataDlg::kLevelColors[4]);
        // Below the rows the list keeps its own background: the feed is logged in.
        p = CellPoint(book, bids, 4, 1);
        // The distance between the fourth and fifth rows is the row height; three of them further
        // down is clear of the last row. With rows of 18 the point moves 54 pixels.
        p.y += 3 * (p.y - CellPoint(book, bids, 3, 1).y);
        if (At(bookImage, p) == CLevelIIDataDlg::kUnavailableBack) {
            std::fprintf(stderr, "qxshowcase: real-time lists page: the book shows the unavailable notice\n");
            checked = false;
        }
        if (std::find(drawn.begin(), drawn.end(), CString("Last:")) == drawn.end()) {
            std::fprintf(stderr, "qxshowcase: real-time lists page: the header's \"Last:\" was not drawn\n");
            checked = false;
        }
    }
    // The dialogs go before the window that owns them, and this is done after a failure as well.
    sales.DestroyWindow();
    book.DestroyWindow();
    owner.DestroyWindow();
    return ok && checked;
}
