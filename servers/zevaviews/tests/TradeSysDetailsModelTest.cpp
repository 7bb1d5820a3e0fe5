#include "servers/zevaviews/TradeSysDetailsModel.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/trading/TTransaction.h"

namespace {

constexpr __time64_t kExitDay = 86400;
constexpr __time64_t kExitT0 = 1700000000;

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
        std::vector<TTrade> trades = c.trades;
        SortTradesByExit(trades.data(), static_cast<int>(trades.size()), now);
        std::vector<int> order;
        for (const TTrade& t : trades) order.push_back(t.Reference);
        EXPECT_EQ(order, c.order);
        // A strict order: nothing precedes itself and no pair precedes both ways.
        for (const TTrade& a : trades)
            for (const TTrade& b : trades)
                EXPECT_FALSE(CompareTradeExits(a, b, now) && CompareTradeExits(b, a, now));
        for (const TTrade& a : trades) EXPECT_FALSE(CompareTradeExits(a, a, now));
    }
}

} // namespace
