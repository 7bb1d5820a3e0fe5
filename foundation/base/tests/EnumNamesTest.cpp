#include "foundation/base/EnumNames.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

struct Row {
    int value;
    const char* text;
};

void ExpectTable(const std::function<CString(int)>& name, const std::vector<Row>& rows, const char* what)
{
    for (const Row& row : rows)
        EXPECT_EQ(name(row.value), row.text) << what << " " << row.value;
}

} // namespace

TEST(EnumNamesTest, DataSources)
{
    ExpectTable(GetDataSourceName,
                {{-2, "Offline"},
                 {-1, "Yahoo Historical"},
                 {0, "Yahoo Historical"},
                 {1, "IQFeed"},
                 {2, "Yahoo Intraday"},
                 {3, "Yahoo"},
                 {7, "Yahoo"},
                 {-3, "Yahoo"}},
                "source");
}

TEST(EnumNamesTest, SecurityTypes)
{
    ExpectTable(GetSecurityTypeName,
                {{-1, "Null"},
                 {0, "Stock"},
                 {1, "Mutual Fund"},
                 {2, "Index"},
                 {3, "Future"},
                 {4, "Forex"},
                 {5, "Option"},
                 {6, "Cash"},
                 {7, "NA"},
                 {8, "Unknown"},
                 {-2, "Unknown"}},
                "name");
    ExpectTable(GetSecurityTypeDescription,
                {{-1, "Null Security"},
                 {0, "Stock Security Type"},
                 {1, "Mutual Fund Security Type"},
                 {2, "Index Security Type"},
                 {3, "Future Security Type"},
                 {4, "Forex Security Type"},
                 {5, "Option Security Type"},
                 {6, "Cash Security Type"},
                 {7, "No Security Type"},
                 {8, "Unknown Security Type"},
                 {-2, "Unknown Security Type"}},
                "description");
}

TEST(EnumNamesTest, Sectors)
{
    ExpectTable(GetSectorName,
                {{0, "Unknown"},
                 {1, "Basic Materials"},
                 {2, "Conglomerates"},
                 {3, "Construction"},
                 {4, "Consumer Goods"},
                 {5, "Financial"},
                 {6, "Healthcare"},
                 {7, "Industrial Goods"},
                 {8, "Services"},
                 {9, "Technology"},
                 {10, "Utilities"},
                 {11, "Unknown"},
                 {-1, "Unknown"}},
                "sector");
    struct Named {
        const char* name;
        int sector;
    };
    const Named names[] = {{"Unknown", 0},      {"basic materials", 1}, {"Conglomerates", 2},
                           {"CONSTRUCTION", 3}, {"Consumer Goods", 4},  {"Finance", 5},
                           {"FINANCIAL", 5},    {"healthcare", 6},      {"Industrial Goods", 7},
                           {"Services", 8},     {"Technology", 9},      {"utilities", 10},
                           {" technology", -1}, {"Technology ", -1},    {"", -1},
                           {"Financials", -1}};
    for (const Named& n : names)
        EXPECT_EQ(GetSectorFromName(n.name), n.sector) << "'" << n.name << "'";
}

TEST(EnumNamesTest, TradePoints)
{
    ExpectTable(GetTradePointName,
                {{0, "Open"},
                 {1, "Close"},
                 {2, "High"},
                 {3, "Low"},
                 {4, "(Open + Close) / 2"},
                 {5, "(Open + Low) / 2"},
                 {6, "(Close + Low) / 2"},
                 {7, "(High + Low) / 2"},
                 {8, "(High + Open) / 2"},
                 {9, "(High + Close) / 2"},
                 {10, "(High + Low + Close) / 3"},
                 {11, "(High + Low + Open) / 3"},
                 {12, "(High + Low + Close + Open) / 4"},
                 {13, "Stop Loss"},
                 {14, "Unknown Trade Point"},
                 {-1, "Unknown Trade Point"}},
                "point");
}

TEST(EnumNamesTest, TransactionTypes)
{
    ExpectTable(GetTransactionTypeName,
                {{-2, "Wait"},
                 {-1, "Hold"},
                 {0, "Buy Long"},
                 {1, "Sell Long"},
                 {2, "Short Sell"},
                 {3, "Cover Short"},
                 {4, "Dividend"},
                 {5, "Dividend Reinvest"},
                 {6, "Shares In"},
                 {7, "Shares Out"},
                 {8, "Split"},
                 {9, "Misc Income"},
                 {10, "Misc. Expense"},
                 {11, "Unknown"},
                 {-3, "Unknown"}},
                "transaction");
}

TEST(EnumNamesTest, TradeSystemKinds)
{
    EXPECT_EQ(GetTradeSystemTypeName(0, "x"), "Genetically Optimized MA Crossover w/Allowance");
    EXPECT_EQ(GetTradeSystemTypeName(1, "x"), "Genetically Trained Synaptors (Advanced)");
    EXPECT_EQ(GetTradeSystemTypeName(2, "Custom"), "Custom");
    EXPECT_EQ(GetTradeSystemTypeName(-1, ""), "");
}

TEST(EnumNamesTest, BarPeriods)
{
    ExpectTable(GetBarPeriodName,
                {{1, "Hourly"},
                 {2, "55 min."},
                 {3, "50 min."},
                 {4, "45 min."},
                 {5, "40 min."},
                 {6, "35 min."},
                 {7, "30 min."},
                 {8, "25 min."},
                 {9, "20 min."},
                 {10, "15 min."},
                 {11, "10 min."},
                 {12, "5 min."},
                 {0, "Daily"},
                 {13, "Daily"},
                 {-1, "Daily"}},
                "bar");
    ExpectTable(GetIntradayPeriodName,
                {{1, "55 min."},
                 {2, "50 min."},
                 {3, "45 min."},
                 {4, "40 min."},
                 {5, "35 min."},
                 {6, "30 min."},
                 {7, "25 min."},
                 {8, "20 min."},
                 {9, "15 min."},
                 {10, "10 min."},
                 {11, "5 min."},
                 {12, "Hourly"},
                 {0, "Hourly"},
                 {13, "Hourly"}},
                "intraday");
}

TEST(EnumNamesTest, TradeSignals)
{
    constexpr COLORREF green = 0x007F00, red = 0x0000FF, blue = 0xFF0000, gold = 0x00D6FF, white = 0xFFFFFF,
                       black = 0;
    struct Case {
        int signal;
        int mode;
        BOOL exit1;
        BOOL exit2;
        const char* text;
        COLORREF fore;
        COLORREF back;
        int shown;
    };
    const Case cases[] = {
        {-2, 0, 0, 0, "Wait", blue, white, -2},
        {-1, 0, 0, 0, "Hold", black, white, -1},
        {0, 0, 0, 0, "Buy", green, gold, 0},
        {1, 0, 0, 0, "Partial Sell", red, gold, 1},
        {1, 0, 1, 0, "Sell", red, gold, 1},
        {2, 0, 0, 0, "Short", red, gold, 2},
        {3, 0, 0, 0, "Partial Cover", green, gold, 3},
        {3, 0, 0, 1, "Cover", green, gold, 3},
        {9, 0, 0, 0, "Unknown", black, white, 9},
        // A held position.
        {0, 1, 0, 0, "Hold Long", green, white, -1},
        {2, 1, 0, 0, "Hold Short", red, white, -1},
        {1, 1, 1, 0, "Wait", blue, white, -2},
        {3, 1, 0, 1, "Wait", blue, white, -2},
        {1, 1, 0, 0, "Partial Sell", red, gold, 1},
        {-1, 1, 0, 0, "Hold", black, white, -1},
    };
    for (const Case& c : cases) {
        COLORREF fore = 123, back = 456;
        int shown = 99;
        EXPECT_EQ(FormatTradeSignalText(c.signal, c.mode, c.exit1, c.exit2, &fore, &back, &shown), c.text)
            << c.signal << "/" << c.mode;
        EXPECT_EQ(fore, c.fore) << c.signal << "/" << c.mode;
        EXPECT_EQ(back, c.back) << c.signal << "/" << c.mode;
        EXPECT_EQ(shown, c.shown) << c.signal << "/" << c.mode;
    }
    EXPECT_EQ(FormatTradeSignalText(0, 0, 0, 0, nullptr, nullptr, nullptr), "Buy");
}
