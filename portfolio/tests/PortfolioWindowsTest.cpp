#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "platform/core/MessageBoxHook.h"
#include "platform/module/Profile.h"
#include "portfolio/Portfolio.h"
#include "portfolio/tests/NullRealTimeWindows.h"
#include "portfolio/tests/PortfolioFixtures.h"

namespace {

// Every window a token of its own whose value is its identity.
class TokenWindows : public CNullRealTimeWindows {
public:
    void* Create(int kind, CZEVAPortfolioInvestment&, const TRealTimeWindowArgs&) override
    {
        tokens.push_back(100 * (kind + 1) + static_cast<int>(tokens.size()));
        return &tokens.back();
    }
    void Destroy(int, void*) override { ++destroyed; }
    std::uint64_t Identity(int, void* window) override { return static_cast<std::uint64_t>(*static_cast<int*>(window)); }
    std::deque<int> tokens;
    int destroyed = 0;
};

class GroupWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetRegistryKey("Quarvex Tech");
        SetRealTimeWindows(&windows);
    }
    void TearDown() override
    {
        p.CloseWindows(kAllWindows, nullptr, nullptr);
        SetRealTimeWindows(nullptr);
    }
    std::uint64_t IdentityOf(void* window) { return static_cast<std::uint64_t>(*static_cast<int*>(window)); }
    ScopedMessageBoxRecorder hints;
    TokenWindows windows;
    TRealTimeWindowArgs args;
    CPortfolio p;
};

TEST_F(GroupWindows, OneBidAskWindowPerSymbol)
{
    // A and A share one window; B on the network takes over the window of the B just before it;
    // C on the network cannot take over from a C that holds transactions.
    p.AddGroup(MakeGroup("G", 1, {"A", "A", "B", "B", "C", "C"}));
    CPortfolioGroup* g = p.GetGroup(0);
    g->GetInvestment(3)->UseRealTimeNet = 1;
    g->GetInvestment(5)->UseRealTimeNet = 1;
    AddFixtureTransaction(*g->GetInvestment(4), kActionBuyLong, 1, 1, 0, 0);
    std::vector<CZEVAPortfolioInvestment*> takenOver;
    int count = 10;
    EXPECT_TRUE(g->OpenBidAskGraphs(args, &takenOver, &count));
    const bool open[] = {true, false, false, true, true, false};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(g->GetInvestment(i)->BidAskTradeWnd != nullptr, open[i]) << i;
    EXPECT_EQ(count, 9);
    ASSERT_EQ(takenOver.size(), 1u);
    EXPECT_EQ(takenOver[0], g->GetInvestment(3));
    EXPECT_EQ(windows.destroyed, 1);
    // Each run starts a fresh work list: the first B opens again and hands over again.
    g->OpenBidAskGraphs(args, nullptr, nullptr);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(g->GetInvestment(i)->BidAskTradeWnd != nullptr, open[i]) << i;
    EXPECT_EQ(windows.destroyed, 2);

    void* collected[8] = {};
    int filled = 0, moneyFlow = 0, lastSale = 0;
    g->GetInvestment(0)->OpenWindow(kTechChartWindow, args);
    g->GetInvestment(0)->OpenWindow(kMoneyFlowWindow, args);
    p.CollectChartWindows(collected, 2, &filled, &moneyFlow, &lastSale);
    EXPECT_EQ(filled, 2);
    EXPECT_EQ(collected[0], g->GetInvestment(0)->TechChartWnd);
    EXPECT_EQ(collected[1], g->GetInvestment(0)->BidAskTradeWnd);
    EXPECT_EQ(moneyFlow, 1);
    EXPECT_EQ(lastSale, 0);
    EXPECT_EQ(p.CountOpenWindows(), 5);
}

TEST_F(GroupWindows, CloseUnlessListedSkipsTheListedOnes)
{
    p.AddGroup(MakeGroup("G", 1, {"A", "B"}));
    CZEVAPortfolioInvestment* a = p.GetInvestment(0, 0);
    const std::uint64_t identity = IdentityOf(a->OpenWindow(kBidAskTradeWindow, args));
    std::vector<CZEVAPortfolioInvestment*> list = {a};
    EXPECT_FALSE(p.CloseBidAskGraphUnlessListed(identity, list));
    EXPECT_TRUE(list.empty());
    EXPECT_NE(a->BidAskTradeWnd, nullptr);
    EXPECT_TRUE(p.CloseBidAskGraphUnlessListed(identity, list));
    EXPECT_EQ(a->BidAskTradeWnd, nullptr);
    EXPECT_FALSE(p.CloseBidAskGraph(identity));
}

TEST_F(GroupWindows, RecordedWindowsReopen)
{
    p.AddGroup(MakeGroup("G0", 1, {"A"}));
    p.AddGroup(MakeGroup("G1", 0, {"B"}));
    p.GetInvestment(0, 0)->OpenWindow(kTechChartWindow, args);
    p.GetInvestment(1, 0)->OpenWindow(kLastSaleWindow, args);
    EXPECT_TRUE(p.RecordOpenWindows(0));
    int remaining = 2;
    p.CloseWindows(kAllWindows, nullptr, &remaining);
    EXPECT_EQ(remaining, 0);
    EXPECT_EQ(p.CountOpenWindows(), 0);
    int reopened[5] = {9, 9, 9, 9, 9};
    p.ReopenWindows(args, reopened);
    const int expected[5] = {1, 0, 0, 0, 1};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(reopened[k], expected[k]) << k;
    EXPECT_NE(p.GetInvestment(0, 0)->TechChartWnd, nullptr);
    EXPECT_NE(p.GetInvestment(1, 0)->LastSaleWnd, nullptr);
    EXPECT_EQ(p.GetInvestment(0, 0)->TechChartWasOpen, 0);
    // Nothing recorded, nothing reopened.
    p.ReopenWindows(args, reopened);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(reopened[k], 0) << k;
}

} // namespace
