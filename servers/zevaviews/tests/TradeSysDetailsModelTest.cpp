/*
 * Checks the order and cell texts of a trading system's trades and transactions. Trades are sorted
 * by exit, share counts are summed over the transaction rows, and single cells are then formatted
 * by column number. A trade cell also depends on a valuation, which holds the current price, the
 * bar interval and the current time; an open trade is valued with it, while a closed one shows its
 * stored exit. Small builders make the trades and transactions on fixed dates, so no result
 * depends on the clock.
 */
#include "servers/zevaviews/TradeSysDetailsModel.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/time/TimeEx.h"
#include "foundation/trading/TTransaction.h"

namespace {

constexpr __time64_t kExitDay = 86400;
constexpr __time64_t kExitT0 = 1700000000;

// Days count from kExitT0. A negative exit day gives an exit time of 0, which marks the trade as
// open.
TTrade TradeAt(int reference, int entryDay, int exitDay)
{
    TTrade t(0);
    t.Reference = reference;
    t.EntryDate = CTime(kExitT0 + entryDay * kExitDay);
    t.ExitDate = exitDay < 0 ? CTime(0) : CTime(kExitT0 + exitDay * kExitDay);
    return t;
}

TEST(TradeExitOrder, ClosedByExitOpenAtTheCurrentTimeThenByEntry)
{
    // Open trades sort as if they ended now, on day 10. A closed trade with exit on day 12
    // therefore comes after them, and equal times fall back to the entry date.
    const CTime now(kExitT0 + 10 * kExitDay);
    struct Case {
        const char* what;
        std::vector<TTrade> trades;
        std::vector<int> order; // references after the sort
    } const cases[] = {
        {"closed by exit", {TradeAt(1, 0, 5), TradeAt(2, 1, 3), TradeAt(3, 2, 4)}, {2, 3, 1}},
        {"open after closed", {TradeAt(1, 6, -1), TradeAt(2, 0, 2)}, {2, 1}},
        {"open ones by entry", {TradeAt(1, 7, -1), TradeAt(2, 3, -1), TradeAt(3, 5, -1)}, {2, 3, 1}},
        {"a closed trade after now follows the open one", {TradeAt(1, 0, 12), TradeAt(2, 4, -1)}, {2, 1}},
        // An exit at the current time ties with the open trades; the entry then decides.
        {"closed at now among open ones",
         {TradeAt(1, 8, -1), TradeAt(2, 6, 10), TradeAt(3, 2, -1)},
         {3, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The sort works in place, so it gets a copy of the constant case.
        std::vector<TTrade> trades = c.trades;
        SortTradesByExit(trades.data(), static_cast<int>(trades.size()), now);
        std::vector<int> order;
        for (const TTrade& t : trades)
            order.push_back(t.Reference);
        EXPECT_EQ(order, c.order);
        // A strict order: nothing precedes itself and no pair precedes both ways.
        for (const TTrade& a : trades)
            for (const TTrade& b : trades)
                EXPECT_FALSE(CompareTradeExits(a, b, now) && CompareTradeExits(b, a, now));
        for (const TTrade& a : trades)
            EXPECT_FALSE(CompareTradeExits(a, a, now));
    }
}

// Trade point 1 is shown as "@ Close" in the date cell.
TTransaction TransactionOf(int action, float shares, float price)
{
    TTransaction t;
    t.Action = action;
    t.Shares = shares;
    t.Price = price;
    t.Date = CTime(kExitT0);
    t.TradePoint = 1;
    return t;
}

TEST(TransactionShares, BuysAndCoversAddSalesSubtractOtherKindsKeepTheRowBefore)
{
    const TTransaction rows[] = {
        TransactionOf(kActionBuyLong, 100, 10),  TransactionOf(kActionDividend, 0, 25),
        TransactionOf(kActionSellLong, 40, 11),  TransactionOf(kActionSplit, 60, 0),
        TransactionOf(kActionShortSell, 80, 12), TransactionOf(kActionCoverShort, 30, 9)};
    float shares[6] = {};
    AccumulateShares(rows, 6, shares);
    const float expected[6] = {100, 100, 60, 60, -20, 10};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(shares[i], expected[i]) << "row " << i;
}

TEST(TransactionCells, TextsDashesAndColours)
{
    TDetailsFormat format;
    TTransaction buy = TransactionOf(kActionBuyLong, 100, 10.5f);
    // Commission and fees appear together as 5.00. The total is 100 * 10.50 + 5 = 1055, and
    // divided by the shares that is 10.55 each.
    buy.Commission = 4.5f;
    buy.Fees = 0.5f;
    buy.Equity = 12345.678f;
    // The date column is null here and checked on its own below, which is why the loop starts at
    // 1.
    const char* const buyTexts[kTransactionColumns] = {nullptr,   "Buy Long", "100.00", "10.5000", "5.00",
                                                       "1055.00", "10.5500",  "250.00", "12345.68"};
    for (int column = 1; column < kTransactionColumns; ++column)
        EXPECT_STREQ(TransactionCell(buy, 250, column, format).text, buyTexts[column]) << "column " << column;
    EXPECT_EQ(TransactionCell(buy, 250, 0, format).text, FormatDate(buy.Date, 0) + " @ Close");
    EXPECT_EQ(TransactionCell(buy, 250, 0, format).textColour, 0u);
    EXPECT_EQ(TransactionCell(buy, 250, 1, format).textColour, kDetailsGreen);
    EXPECT_TRUE(TransactionCell(buy, 250, 1, format).bold);

    // A sale closes: the charges come off the total.
    TTransaction sell = TransactionOf(kActionSellLong, 100, 11);
    sell.Commission = 5;
    // 100 * 11 - 5 = 1095, where a purchase would add the 5.
    EXPECT_STREQ(TransactionCell(sell, 0, 5, format).text, "1095.00");
    EXPECT_EQ(TransactionCell(sell, 0, 1, format).textColour, kDetailsGreen);

    // Short sales and covers are red; a row the stop loss made has a red date.
    TTransaction cover = TransactionOf(kActionCoverShort, 10, 9);
    cover.Reference = 1;
    EXPECT_EQ(TransactionCell(cover, 0, 1, format).textColour, kDetailsRed);
    EXPECT_EQ(TransactionCell(cover, 0, 0, format).textColour, kDetailsRed);
    EXPECT_EQ(TransactionCell(TransactionOf(kActionShortSell, 10, 9), 0, 1, format).textColour, kDetailsRed);

    // Without shares or price the dependent cells are dashes.
    const TTransaction empty = TransactionOf(kActionMiscIncome, 0, 0);
    // Column 7 is a dash even though a share count of 7 is passed in, because the row itself has
    // no shares. The equity in column 8 is still written as a number.
    for (int column : {2, 3, 5, 6, 7})
        EXPECT_STREQ(TransactionCell(empty, 7, column, format).text, "-  ") << column;
    EXPECT_STREQ(TransactionCell(empty, 7, 8, format).text, "0.00");

    // Intraday dates carry the time of day; the investment's own price format replaces "%0.4f".
    format.intraday = true;
    // Once set, this function supplies the whole price text, whatever the price is.
    format.formatPrice = [](float) { return CString("10 1/2"); };
    EXPECT_EQ(TransactionCell(buy, 0, 0, format).text,
              FormatDate(buy.Date, 0) + "  " + FormatTimeOfDay(buy.Date, 0, 0) + " @ Close");
    EXPECT_STREQ(TransactionCell(buy, 0, 3, format).text, "10 1/2");
}

// The base for the trade tests: 100 shares at 10 with a commission of 5, so an outlay of 1005. No
// exit is set, and the entry equity of 10000 is the amount before the commission.
TTrade OpenLongAtTen()
{
    TTrade t(0);
    t.EntryDate = CTime(kExitT0);
    t.EntryPoint = 1;
    t.Shares = 100;
    t.EntryPrice = 10;
    t.EntryCommission = 5;
    t.EntryEquity = 10000;
    return t;
}

// Three days after entry with daily bars. The price given here is what open trades are valued at.
TTradeValuation LinkedAt(float price)
{
    TTradeValuation v;
    v.linked = true;
    v.currentPrice = price;
    v.barInterval = CTimeSpan(86400);
    v.now = CTime(kExitT0 + 3 * kExitDay);
    return v;
}

TEST(TradeCells, OpenLongTradeValuedAtTheCurrentPrice)
{
    const TDetailsFormat format;
    const TTrade t = OpenLongAtTen();
    const TTradeValuation value = LinkedAt(12);
    const TDetailsCell equity = TradeCell(t, 13, format, value);
    // 10000 + 100 * (12 - 10) - 5 = 10195.
    EXPECT_STREQ(equity.text, "10195.00");
    EXPECT_EQ(equity.textColour, kDetailsOrange);
    EXPECT_TRUE(equity.bold);
    const TDetailsCell exit = TradeCell(t, 1, format, value);
    EXPECT_STREQ(exit.text, "Still Open");
    EXPECT_EQ(exit.textColour, kDetailsOrange);
    // Both the entry bar and the current one count: three days of daily bars make 4.
    EXPECT_STREQ(TradeCell(t, 2, format, value).text, "4");
    EXPECT_STREQ(TradeCell(t, 3, format, value).text, "Long");
    EXPECT_EQ(TradeCell(t, 3, format, value).textColour, kDetailsGreen);
    EXPECT_STREQ(TradeCell(t, 4, format, value).text, "100.0000");
    EXPECT_STREQ(TradeCell(t, 7, format, value).text, "5.0000");
    EXPECT_STREQ(TradeCell(t, 8, format, value).text, "10.0500");
    EXPECT_STREQ(TradeCell(t, 12, format, value).text, "1005.00");
    // 100 x (12 - 10) - 5 on an outlay of 1005.
    const TDetailsCell gain = TradeCell(t, 9, format, value);
    EXPECT_STREQ(gain.text, "195.00");
    EXPECT_EQ(gain.textColour, kDetailsGainGreen);
    // 195 / 1005 = 19.40%; the commission is part of the outlay, so it is not 195 / 1000.
    EXPECT_STREQ(TradeCell(t, 10, format, value).text, "19.40%");
    EXPECT_EQ(TradeCell(t, 10, format, value).textColour, kDetailsGainGreen);
    // An open trade's exit price of 0 shows no price.
    EXPECT_STREQ(TradeCell(t, 6, format, value).text, "-  ");
}

TEST(TradeCells, WithoutAnInvestmentOrAPriceNothingIsValued)
{
    const TDetailsFormat format;
    const TTrade t = OpenLongAtTen();
    TTradeValuation none;
    none.now = CTime(kExitT0 + kExitDay);
    // The gain column writes a bare dash when it cannot be valued, while the other columns put two
    // blanks after it. For a pending signal the gain has the blanks too.
    EXPECT_STREQ(TradeCell(t, 9, format, none).text, "-");
    EXPECT_STREQ(TradeCell(t, 10, format, none).text, "-  ");
    EXPECT_STREQ(TradeCell(t, 11, format, none).text, "-  ");
    // Without an investment the stored exit equity stands, even while it is 0.
    EXPECT_STREQ(TradeCell(t, 13, format, none).text, "0.00");
    EXPECT_EQ(TradeCell(t, 13, format, none).textColour, 0u);
    // A linked investment with a price of 0 counts as having no price, so the equity is a dash and
    // not a value worked out from 0.
    EXPECT_STREQ(TradeCell(t, 13, format, LinkedAt(0)).text, "-  ");
    EXPECT_STREQ(TradeCell(t, 9, format, LinkedAt(0)).text, "-");

    // A pending signal has neither shares nor price.
    TTrade future = t;
    // Negative shares and price mark a signal that has not been carried out yet.
    future.Shares = -1;
    future.EntryPrice = -1;
    EXPECT_STREQ(TradeCell(future, 1, format, none).text, "Future Trade");
    for (int column : {4, 5, 7, 8, 9, 10, 11, 12, 13})
        EXPECT_STREQ(TradeCell(future, column, format, none).text, "-  ") << column;
}

TEST(TradeCells, ShortTradesMirrorTheLongEquityAndClosedTradesShowTheirExit)
{
    const TDetailsFormat format;
    TTrade s = OpenLongAtTen();
    s.Short = 1;
    // 10000 + 1000 - 5 - 1200: the price rose, the short position lost, as its gain says.
    const TDetailsCell equity = TradeCell(s, 13, format, LinkedAt(12));
    EXPECT_STREQ(equity.text, "9795.00");
    // 100 * (10 - 12) - 5 = -205, which taken from 10000 agrees with the equity of 9795.
    EXPECT_STREQ(TradeCell(s, 9, format, LinkedAt(12)).text, "-205.00");
    EXPECT_EQ(TradeCell(s, 9, format, LinkedAt(12)).textColour, kDetailsRed);
    EXPECT_STREQ(TradeCell(s, 3, format, LinkedAt(12)).text, "Short");
    EXPECT_EQ(TradeCell(s, 3, format, LinkedAt(12)).textColour, kDetailsRed);

    // Closed: its own exit price and equity, whatever the current price; a stop-loss exit is red.
    TTrade c = OpenLongAtTen();
    c.ExitDate = CTime(kExitT0 + kExitDay);
    c.ExitPoint = 0;
    c.ExitPrice = 9;
    c.ExitCommission = 5;
    c.ExitEquity = 9890;
    // For a trade, too, Reference 1 stands for the stop loss and turns the exit date red.
    c.Reference = 1;
    // A price far from the exit at 9, so a cell that used it by mistake would show a clearly
    // different number.
    const TTradeValuation value = LinkedAt(20);
    EXPECT_EQ(TradeCell(c, 1, format, value).text, FormatDate(c.ExitDate, 0) + " @ Open");
    EXPECT_EQ(TradeCell(c, 1, format, value).textColour, kDetailsRed);
    EXPECT_FALSE(TradeCell(c, 1, format, value).bold);
    EXPECT_STREQ(TradeCell(c, 6, format, value).text, "9.0000");
    EXPECT_EQ(TradeCell(c, 6, format, value).textColour, 0u);
    // The entry and exit commissions are added together, 5 + 5.
    EXPECT_STREQ(TradeCell(c, 7, format, value).text, "10.0000");
    // 100 * (9 - 10) - 10 = -110, in line with the stored exit equity of 9890.
    EXPECT_STREQ(TradeCell(c, 9, format, value).text, "-110.00");
    EXPECT_STREQ(TradeCell(c, 13, format, value).text, "9890.00");
    EXPECT_FALSE(TradeCell(c, 13, format, value).bold);
    // The count ends at the exit, one day after entry; counting up to the current time would give
    // 4.
    EXPECT_STREQ(TradeCell(c, 2, format, value).text, "2");
}

} // namespace
