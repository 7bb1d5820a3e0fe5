/*
 * Checks, by tables of known answers, how a symbol's suffix selects a market number and which
 * markets have or use a country code.
 */
#include "foundation/market/SymbolMarkets.h"

#include <gtest/gtest.h>

namespace {

TEST(SymbolMarkets, SuffixGivesTheMarket)
{
    struct Case {
        const char* symbol;
        int market;
    };
    // The suffix is matched without regard to case and starts at the last dot, so "A.b.ha" gives
    // 10; no suffix, an empty one or an unknown one gives 0.
    const Case cases[] = {
        {"IBM", 0},     {"BHP.AX", 3},     {"RY.TO", 5},    {"ABC.V", 5},   {"VOD.L", 30},
        {"SAP.DE", 10}, {"X.TQA", 7},      {"7203.T", 0},   {"A.b.ha", 10}, {"IBM.", 0},
        {"X.xyzzy", 0}, {"005930.KS", 17}, {"OMX\\ST", 26},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetMarketFromSymbol(c.symbol), c.market) << c.symbol;
}

TEST(SymbolMarkets, CountryCodesAndWhoUsesThem)
{
    EXPECT_EQ(GetMarketCountryCode(30), "uk");
    EXPECT_EQ(GetMarketCountryCode(21), "au");
    EXPECT_EQ(GetMarketCountryCode(2), "");
    EXPECT_TRUE(MarketUsesCountryCode(30));
    EXPECT_TRUE(MarketUsesCountryCode(0));
    EXPECT_FALSE(MarketUsesCountryCode(5));
    EXPECT_FALSE(MarketUsesCountryCode(31));
}

} // namespace
