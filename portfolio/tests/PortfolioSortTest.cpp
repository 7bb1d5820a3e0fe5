#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "foundation/time/tests/NewYorkMarket.h"
#include "platform/core/Clock.h"
#include "portfolio/PortfolioGroup.h"
#include "portfolio/tests/PortfolioFixtures.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The group's symbols in list order, joined by spaces.
std::string Order(const CPortfolioGroup& g)
{
    std::string out;
    for (int i = 0; i < g.GetInvestmentCount(); ++i) {
        if (!out.empty()) out += ' ';
        out += g.GetInvestment(i)->GetSymbol().GetString();
    }
    return out;
}

struct Step {
    int column, descending;
    const char* order;
};

// Sorts by each step in turn and checks the order after it.
void ExpectOrders(CPortfolioGroup& g, const std::vector<Step>& steps)
{
    for (const Step& step : steps) {
        g.Sort(step.column, step.descending, 0);
        EXPECT_EQ(Order(g), step.order) << "column " << step.column << (step.descending ? " descending" : " ascending");
    }
}

struct Row {
    const char* symbol;
    float last, net, low, high;
};

CPortfolioGroup* GroupOf(const std::vector<Row>& rows)
{
    auto* g = new CPortfolioGroup();
    for (const Row& r : rows) {
        CZEVAPortfolioInvestment* inv = MakeInvestment(r.symbol);
        inv->LastPrice = r.last;
        inv->NetChange = r.net;
        inv->Low = r.low;
        inv->High = r.high;
        g->AddInvestment(inv);
    }
    return g;
}

TEST(InvestmentSort, OrdersByColumnClass)
{
    // Prior close: C 0 (last = net), D 0 (no price), the others 10; low or high 0 in B and D.
    const std::vector<Row> rows = {
        {"A", 11, 1, 9, 12}, {"B", 10.5f, 0.5f, 0, 11}, {"C", 2, 2, 1, 3}, {"D", 0, 0, 0, 0}, {"E", 9, -1, 8, 12},
    };
    const Step steps[] = {
        {6, 0, "D C E B A"},   // last price
        {6, 1, "A B E C D"},
        {15, 0, "E D B A C"},  // net change
        {16, 0, "C D E B A"},  // no prior close: first ascending
        {16, 1, "A B E C D"},  //                 last descending
        {19, 0, "E C A B D"},  // no low or high: after the keyed ones both ways
        {19, 1, "A C E B D"},
        {20, 0, "B D C A E"},  // no range: first ascending, last descending
        {20, 1, "E A C B D"},
        {21, 0, "C D A E B"},  // range over a prior close of 0: as 16
        {21, 1, "B E A C D"},
        {23, 0, "C D A B E"},  // prior close, ties keep their order
        {2, 0, "A B C D E"},   // no key: the order stays
        {14, 1, "A B C D E"},
        {69, 0, "A B C D E"},
    };
    for (const Step& step : steps) {
        CPortfolioGroup* g = GroupOf(rows);
        ExpectOrders(*g, {step});
        delete g;
    }
}

TEST(InvestmentSort, TextInExactCaseAndNaNInTheNoKeyBand)
{
    CPortfolioGroup* g = GroupOf({{"abc", 1, 0, 0, 0}, {"ABD", 2, 0, 0, 0}, {"ABC", kNaN, 0, 0, 0}, {"Abc", 0, 0, 0, 0}});
    // A NaN price has no key: after the others in both directions.
    ExpectOrders(*g, {{3, 0, "ABC ABD Abc abc"}, {3, 1, "abc Abc ABD ABC"}, {6, 0, "Abc abc ABD ABC"},
                      {6, 1, "ABD abc Abc ABC"}});
    delete g;
}

TEST(InvestmentSort, HoldingsColumnsAndTodaysGainWritesPriorClose)
{
    NewYorkMarketScope market;
    QxFixedNowScope now(kMondayMorning);
    auto* g = new CPortfolioGroup();
    g->AddInvestment(MakeBBB());
    g->AddInvestment(MakeInvestment("NONE"));
    g->AddInvestment(MakeAAA());
    g->Sort(44, 1, 0); // shares: AAA holds 40, the others 0
    EXPECT_EQ(Order(*g), "AAA BBB NONE");
    g->GetInvestment(0)->PriorClose = 0;
    g->Sort(49, 0, 0); // today's gain: AAA 20, the others 0
    EXPECT_EQ(Order(*g), "BBB NONE AAA");
    EXPECT_FLOAT_EQ(g->GetInvestment(2)->PriorClose, 10.5f);
    EXPECT_FLOAT_EQ(g->GetInvestment(0)->PriorClose, 19);
    g->Sort(46, 1, 0); // cost basis: BBB 996 (mode 0), AAA 400 (mode 1)
    EXPECT_EQ(Order(*g), "BBB AAA NONE");
    g->Sort(51, 1, 0); // gain: BBB 92, AAA 40
    EXPECT_EQ(Order(*g), "BBB AAA NONE");
    delete g;
}

TEST(InvestmentSort, TradeSystemColumns)
{
    auto* g = new CPortfolioGroup();
    const float returns[] = {0.3f, -0.1f, 0.2f};
    const char* symbols[] = {"X", "Y", "Z"};
    for (int i = 0; i < 3; ++i) {
        CZEVAPortfolioInvestment* inv = MakeInvestment(symbols[i]);
        inv->TradeSysResults.ProfitAndLoss.AnnualReturn = returns[i];
        inv->TradeSysResults.ProfitAndLoss.AllTrades.GrossProfit = 100.0f * static_cast<float>(i);
        g->AddInvestment(inv);
    }
    ExpectOrders(*g, {{64, 1, "X Z Y"}, {64, 0, "Y Z X"}, {63, 1, "Z Y X"}});
    delete g;
}

TEST(InvestmentSort, SmallGroupsAreLeftAlone)
{
    CPortfolioGroup empty;
    empty.Sort(3, 0, 0);
    EXPECT_EQ(empty.GetInvestmentCount(), 0);
    CPortfolioGroup* one = GroupOf({{"A", 1, 0, 0, 0}});
    one->GetInvestment(0)->Position = 5;
    one->Sort(3, 1, 0);
    EXPECT_EQ(one->GetInvestment(0)->Position, 5);
    delete one;
}

// For every column and direction the keys form a strict weak order: nothing goes before itself,
// and both going-before and being-equivalent are transitive.
TEST(InvestmentSort, EveryColumnIsAStrictWeakOrder)
{
    std::mt19937 random(20261217);
    std::uniform_int_distribution<int> pick(0, 4);
    const float values[] = {0, 1.5f, -2, 7, kNaN};
    const char* texts[] = {"b", "A", "a", "", "B"};
    std::vector<std::unique_ptr<CZEVAPortfolioInvestment>> investments;
    for (int n = 0; n < 14; ++n) {
        auto inv = std::make_unique<CZEVAPortfolioInvestment>();
        inv->SetSymbol(texts[pick(random)]);
        inv->Name = texts[pick(random)];
        inv->DataLocation = texts[pick(random)];
        for (float* f : {&inv->LastPrice, &inv->NetChange, &inv->Low, &inv->High, &inv->Week52Low, &inv->Week52High,
                         &inv->Open, &inv->Beta, &inv->LastChange, &inv->Levels.Below[1]})
            *f = values[pick(random)];
        inv->Volume = pick(random) * 100;
        inv->TradeSysResults.ProfitAndLoss.AnnualReturn = values[pick(random)];
        if (pick(random) < 2) AddFixtureTransaction(*inv, kActionBuyLong, 10, 5, 1, 0);
        investments.push_back(std::move(inv));
    }
    for (int column = 0; column <= 70; ++column) {
        for (int descending : {0, 1}) {
            std::vector<TInvestmentSortKey> keys;
            for (auto& inv : investments) keys.push_back(GetInvestmentSortKey(column, 0, *inv));
            auto less = [&](size_t a, size_t b) { return InvestmentSortKeyLess(column, descending, keys[a], keys[b]); };
            auto same = [&](size_t a, size_t b) { return !less(a, b) && !less(b, a); };
            const size_t n = keys.size();
            for (size_t a = 0; a < n; ++a) {
                EXPECT_FALSE(less(a, a)) << "column " << column;
                for (size_t b = 0; b < n; ++b)
                    for (size_t c = 0; c < n; ++c) {
                        if (less(a, b) && less(b, c)) {
                            EXPECT_TRUE(less(a, c)) << "column " << column;
                        }
                        if (same(a, b) && same(b, c)) {
                            EXPECT_TRUE(same(a, c)) << "column " << column;
                        }
                    }
            }
        }
    }
}

} // namespace
