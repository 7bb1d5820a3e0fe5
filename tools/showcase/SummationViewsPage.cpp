/*
 * Fills a test harness with fixture bars, a price book, a fundamentals record, predictions and two
 * trades, then shows three views over that data in one host window and writes the window to a PNG.
 * The views reach the data through the harness's engine table and portfolio, so both are filled
 * before a view is made. With verify, the PNG is read back and pixels are compared with colours
 * worked out from the chart's own layout. Views, areas and host are torn down before the engines
 * are released.
 */
#include "tools/showcase/SummationViewsPage.h"
#include "tools/showcase/PageProbes.h"
#include "tools/showcase/ViewPageKit.h"

#include <QImage>

#include <cstdio>
#include <cstdlib>

#include "foundation/trading/TTransactionsGroup.h"
#include "platform/core/Clock.h"
#include "platform/gui/WindowPictures.h"
#include "platform/module/Profile.h"
#include "portfolio/PortfolioInvestment.h"
#include "servers/viewtest/FixtureBars.h"
#include "servers/viewtest/PredSysFixture.h"
#include "servers/viewtest/PriceBookDouble.h"
#include "servers/viewtest/ViewHarness.h"
#include "servers/zevaviews/ViewFundamentals.h"
#include "servers/zevaviews/ViewSecuritysInfo.h"
#include "servers/zevaviews/ViewSummation.h"
#include "uilib/ColorScheme.h"
#include "uilib/testing/FakeQXControls.h"

namespace {

// Client coordinates inside the host window: a tall left column and two stacked areas on the
// right. The gaps are 10 pixels, from x 570 to 580 and from y 420 to 430, and both columns end at
// y 560.
constexpr CRect kSummationArea{10, 10, 570, 560};
constexpr CRect kFundamentalsArea{580, 10, 1140, 420};
constexpr CRect kInfoArea{580, 430, 1140, 560};
constexpr __int64 kPageDay = 86400;

// Hands the condition back unchanged, so a caller can return early on it or fold it into a running
// result with &=. It prints only when the condition fails.
bool ExpectSummation(const char* what, bool holds)
{
    if (!holds) std::fprintf(stderr, "qxshowcase: the summation page: %s\n", what);
    return holds;
}

// Compares red, green and blue separately, with the tolerance inclusive. With a tolerance of 12, a
// channel of 100 matches 88 to 112, and one channel outside its range is enough to fail.
bool Close(COLORREF a, COLORREF b, int tolerance)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance &&
           std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// Adds one side of a trade. A full trade takes two calls, entry first and then exit. Shares, trade
// point and equity are the same for both sides, so only action, price and date tell the
// transactions apart.
void AddTrade(TTransactionsGroup& group, int action, float price, CTime date)
{
    TTransaction t;
    t.Action = action;
    t.Shares = 100;
    t.Price = price;
    t.TradePoint = 1;
    t.Equity = 10000;
    t.Date = date;
    group.AddTransaction(t);
}

} // namespace

bool WriteSummationViewsPage(const std::string& path, bool fromScreen, bool verify)
{
    viewtest::ViewHarness h;
    if (!ExpectSummation("the harness cannot be made", h.ready)) return false;
    SetRegistryKey("Quarvex Tech");
    QxRegisterMissingQXControls();
    const viewtest::TFixtureBars bars = viewtest::LoadFixtureBars(viewtest::FixturePath("daily60.csv"));
    // The count must be exactly 60: the fixed indices below (28, 38, 50, 58) and the offset 60 - n
    // in the chart probe rely on it.
    if (!ExpectSummation("the daily bars cannot be read", bars.close.size() == 60)) return false;
    // The page's clock stands half a day after the last bar.
    QxFixedNowScope clock(bars.times.back() + kPageDay / 2);

    auto* book = new viewtest::PriceBook;
    // This reference belongs to the function and is given back at the very end. The engine table
    // takes a second one of its own, so the book outlives the table's ReleaseAll.
    book->AddRef();
    book->Use(bars);
    book->stockSymbol = "SPX";
    book->securitysName = "S&P 500 Index";
    book->securityType = 0;
    book->chaos = 0.35;
    book->extrapolation = 0.12;
    auto* fundamentals = new viewtest::FundamentalData;
    fundamentals->AddRef();
    CStockAnalysis& a = fundamentals->analysis;
    a.Symbol = "SPX";
    a.CompanyName = "S&P 500 Index";
    a.KeyStatisticsScore = 0.42;
    // The three arrays run in parallel: entry i holds a score, the term that receives it and the
    // flag that marks it valid. Index 4, for example, puts -0.75 into Week52RangeTerm and sets
    // Week52RangeValid. A reordering has to be made in all three.
    const double partial[7] = {0.8, 0.35, -0.1, 0.55, -0.75, 0.2, 0.05};
    double* terms[7] = {&a.EnterpriseValueTerm, &a.ReturnOnAssetsTerm, &a.DebtToEquityTerm, &a.BookValueTerm,
                        &a.Week52RangeTerm,     &a.VolumeTrendTerm,    &a.SharesShortTerm};
    int* valid[7] = {&a.MarketCapValid,   &a.ReturnOnAssetsValid, &a.DebtToEquityValid, &a.BookValueValid,
                     &a.Week52RangeValid, &a.AvgVolumesValid,     &a.SharesShortValid};
    for (int i = 0; i < 7; ++i) {
        *terms[i] = partial[i];
        *valid[i] = 1;
    }
    a.ProfitMargin = 0.124;
    a.ProfitMarginValid = 1;
    a.BookValuePerShare = 21.5;
    a.PriceToBookValid = 1;
    a.CurrentRatio = 1.6;
    a.TotalDebtToEquity = 0.45;
    a.TotalCash = 1250000000;
    a.ReturnOnEquity = 0.18;
    a.ReturnOnEquityValid = 1;
    a.OperatingMargin = -0.02;
    a.OperatingMarginValid = 1;
    a.Beta = 1.1;
    a.BetaValid = 1;
    a.HeldByInstitutions = 0.72;
    a.HeldByInsiders = 0.03;
    a.FloatShares = 880000000;
    a.FloatSharesValid = 1;
    a.SharesShort = 12000000;
    a.ShortToFloat = 0.014;
    a.AvgVol3Month = 3500000;
    a.AvgVol3MonthValid = 1;
    a.AvgVol3MonthToFloat = 0.004;
    a.Quote.Week52Low = 1350;
    a.Quote.Week52High = 1550;
    a.Quote.AvgVolume = 3500000;
    fundamentals->pe = 24.3;
    fundamentals->currentToBook = 0.85;
    fundamentals->lastUpdate = bars.times.back();
    fundamentals->answer = eFDEAlreadyUpToDate;
    // The table's old references are dropped before its pointers are overwritten, as they could
    // not be released afterwards. Each new pointer gets its own AddRef to match the ReleaseAll at
    // the end.
    h.engines.ReleaseAll();
    (h.engines.m_pTickerbook = book)->AddRef();
    (h.engines.m_pGeneticNN = h.genetic)->AddRef();
    (h.engines.m_pTradeSystemBase = h.trade)->AddRef();
    (h.engines.m_pFundamentalData = fundamentals)->AddRef();
    h.genetic->generations = 12;
    h.trade->generations = 8;
    h.progMngr.SetUseDataFeedPriceFormat(0);
    h.progMngr.SetGradientColors(0x603010, 0xF0C080);

    CZEVAPortfolioInvestment* inv = h.portfolio.Investment();
    inv->PredictionFile = "showcase.zpf";
    inv->Symbol = "SPX";
    inv->Name = "S&P 500 Index";
    inv->LastPrice = bars.close.back();
    // The change over the last day: with 60 bars the last close has index 59, so 58 is the one
    // before it.
    inv->NetChange = bars.close.back() - bars.close[58];
    inv->Open = bars.open.back();
    inv->Volume = static_cast<int>(bars.volume.back());
    viewtest::TPredSysFixture shape;
    shape.evaluated = 40;
    shape.future = 20;
    shape.step = 1.5f;
    viewtest::MakePredSysResults(bars, shape, inv->PredSysResults);
    inv->PredSysResults.StatInt = 78;
    inv->PredSysResults.ResultTime = CTime(bars.times.back());
    // A closed short trade and a long one still open whose exit signal lies in the future.
    TTradeSysResults& trades = inv->TradeSysResults;
    trades.BarInterval = CTimeSpan(kPageDay);
    trades.RangeA.m_Max = CTime(4102444800);
    trades.HoldingLimit = 72;
    trades.LastSignalTime = CTime(bars.times[50]);
    // The order matters: the short sale and its cover come first, so they form trade 0, which the
    // region probe fetches by that index. The long trade from bar 50 follows.
    AddTrade(trades.Transactions, kActionShortSell, bars.close[28], CTime(bars.times[28]));
    AddTrade(trades.Transactions, kActionCoverShort, bars.close[38], CTime(bars.times[38]));
    AddTrade(trades.Transactions, kActionBuyLong, bars.close[50], CTime(bars.times[50]));
    // No bar exists for this date, so the price is 0. The exit lies four days after the last bar
    // and the fixed clock stands half a day after it, which leaves the signal three and a half
    // days ahead.
    AddTrade(trades.Transactions, kActionSellLong, 0, CTime(bars.times.back() + 4 * kPageDay));

    CFacedPageWnd host;
    if (!host.CreateEx(0, nullptr, "ZEVA Security Views", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 40, 40,
                       1160, 610, nullptr, nullptr)) {
        std::fprintf(stderr, "qxshowcase: the summation page could not be made\n");
        return false;
    }
    host.ShowWindow(SW_SHOW);
    CWnd summationArea, fundamentalsArea, infoArea;
    // An area is created without WS_VISIBLE, so it does not show by itself. It is handed to a
    // view's MakeView together with the host.
    const auto makeArea = [&](CWnd& area, const CRect& r, const char* name) {
        area.CreateEx(0, nullptr, name, WS_CHILD, r.left, r.top, r.Width(), r.Height(), host.m_hWnd, nullptr);
    };
    makeArea(summationArea, kSummationArea, "summation area");
    makeArea(fundamentalsArea, kFundamentalsArea, "fundamentals area");
    makeArea(infoArea, kInfoArea, "information area");

    bool ok = false;
    {
        // The view pointers live in this inner block, so they are gone before the areas, the host
        // and the engines they were made with.
        auto summation = CViewSummation::MakeView({&host, &summationArea, nullptr, &h.engines, &h.progMngr});
        auto fund = CViewFundamentals::MakeView({&host, &fundamentalsArea, nullptr, &h.engines, &h.progMngr});
        auto info = CViewSecuritysInfo::MakeView({&host, &infoArea, nullptr, &h.engines, &h.progMngr});
        if (!ExpectSummation("a view could not be made", summation && fund && info)) return false;
        auto& sum = static_cast<CViewSummation&>(*summation);
        // SendMessage returns only after the view has handled the message, so the refresh that
        // follows already works with its effect.
        sum.SendMessage(UM_FUNDAMENTALDATARETRIEVED, 1, 0);
        sum.RefreshAll();
        for (CViewsBase* view : {summation.get(), fund.get(), info.get()})
            view->ShowViewWindow(SW_SHOW);
        PumpUntilIdle();
        // The chart is refreshed once more after the shown windows have worked off their messages.
        // The second pump handles whatever this queues, so the picture is not taken with painting
        // still pending.
        sum.RefreshChart();
        PumpUntilIdle();
        ok = QxWriteWindowPng(host.m_hWnd, path.c_str(), fromScreen) != FALSE;
        if (!ok) std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());
        if (ok && verify) {
            // The probes read the written file rather than the windows, so they also cover the
            // writing. InPage turns a point of a child window into one of the page, which is where
            // At looks it up.
            const QImage image(QString::fromStdString(path));
            const HWND page = host.m_hWnd;
            // The chaos verdict "Excellent Value" in dark green.
            CListCtrlExt& list = sum.GetList();
            ok &=
                ExpectSummation("no chaos verdict", list.GetItemText(kSumRowChaos, 2).Find("Excellent") >= 0);
            CRect cell;
            list.GetCellRect(kSumRowChaos, 2, LVIR_BOUNDS, &cell);
            // Smoothed text has few pixels of the pure colour, so the whole cell is searched with
            // a wide tolerance, and more than five hits count as dark green text.
            int green = 0;
            for (int x = cell.left; x < cell.right; ++x)
                for (int y = cell.top; y < cell.bottom; ++y)
                    if (Close(At(image, InPage(page, list.m_hWnd, POINT{x, y})), kSummationGreen, 40))
                        ++green;
            std::printf("probe summation verdict %d dark green pixels\n", green);
            ok &= ExpectSummation("the verdict is not dark green", green > 5);
            // The closed short trade's region and the future zone of the open long one.
            const TSummationChartLayout& layout = sum.GetChartLayout();
            CTechAnalysisWnd& chart = sum.GetChart();
            const COLORREF top = chart.m_crTop;
            int shortX = 0, exitX = 0;
            const int n = layout.bars;
            // Half the distance between two bars, rounded to whole pixels: a width of 300 with 41
            // bars gives 300 / 40 * 0.5 + 0.5 = 4.25, so 4. A single bar would divide by zero and
            // gets 0.
            const double half = n > 1 ? static_cast<int>(layout.price.Width() / (n - 1.0) * 0.5 + 0.5) : 0;
            const TTrade* closed = sum.GetTradeResults().Transactions.GetTrade(0);
            // The chart shows the last n of the 60 bars, so the times start at 60 - n. With 45
            // bars shown they start at index 15, and the short sale of bar 28 is the shown bar 13.
            // A null trade stops the test before the call.
            ok &= ExpectSummation(
                "the short trade has no place",
                closed && closed->GetPlotRange(bars.times.data() + (60 - n), n, layout.price.left + half,
                                               layout.price.right - half, 0.5, 20, &shortX, &exitX));
            // Two pixels below the top edge the background gradient is still close to its top
            // colour, so the expected colours can be blended from m_crTop alone.
            const int y = layout.price.top + 2;
            const COLORREF shortTop = BlendColors(kShortTradeColour, top, 0.5);
            // Halfway between entry and exit, so the probe keeps clear of the region's edges.
            const COLORREF region = At(image, InPage(page, chart.m_hWnd, POINT{(shortX + exitX) / 2, y}));
            std::printf("probe summation region %06X near %06X\n", static_cast<unsigned>(region),
                        static_cast<unsigned>(shortTop));
            ok &= ExpectSummation("no short trade region", Close(region, shortTop, 12));
            // The zone's colour takes two blends, first the long trade's colour with white and
            // then the result with the chart's top colour. The order must stay, as swapping the
            // steps gives another colour.
            const COLORREF z = BlendColors(kLongTradeColour, 0xFFFFFF, 0.2);
            const COLORREF zoneTop = BlendColors(z, top, 0.65);
            // The strip between the last bar's side of the price area and the plot's right edge,
            // probed in its middle.
            const COLORREF zone =
                At(image, InPage(page, chart.m_hWnd, POINT{(layout.price.right + layout.plot.right) / 2, y}));
            std::printf("probe summation future %06X near %06X\n", static_cast<unsigned>(zone),
                        static_cast<unsigned>(zoneTop));
            ok &= ExpectSummation("no future zone", layout.futureFilled && Close(zone, zoneTop, 12));
        }
        summation->DestroyWindow();
        fund->DestroyWindow();
        info->DestroyWindow();
    }
    summationArea.DestroyWindow();
    fundamentalsArea.DestroyWindow();
    infoArea.DestroyWindow();
    host.DestroyWindow();
    PumpUntilIdle();
    // The table gives up its references first. The two Release calls then return the ones this
    // function took after creating the objects.
    h.engines.ReleaseAll();
    book->Release();
    fundamentals->Release();
    return ok;
}
