/*
 * Checks the market number taken from a symbol's suffix: case is ignored, an unknown, empty or
 * absent suffix gives 0, and a dot in a folder name does not count.
 */
#include "foundation/MarketIndex.h"

#include <gtest/gtest.h>

TEST(GetMarketFromSymbol, ExchangeSuffixes)
{
    const struct {
        const char* symbol;
        int market;
    } cases[] = {
        {"IBM", 0},          {"BHP.AX", 3},  {"RY.TO", 5},    {"ABC.V", 5}, {"VOD.L", 30},
        {"SAP.DE", 10},      {"sap.de", 10}, {"X.TQA", 7},    {"A.ZZ", 0},  {"BRK.", 0},
        {"C:\\a.b\\IBM", 0}, {"7203.T", 0},  {"0005.HK", 12}, {"^DJI", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetMarketFromSymbol(c.symbol), c.market) << c.symbol;
}
