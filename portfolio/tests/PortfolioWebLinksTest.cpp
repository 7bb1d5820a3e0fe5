#include <gtest/gtest.h>

#include <vector>

#include "portfolio/PortfolioInvestment.h"
#include "portfolio/PortfolioWebLinks.h"

namespace {

struct FakeProgramManager : IInvestmentProgramManager {
    int selection = 2;
    int GetMaxQuotes() const override { return 100; }
    stConnectionParams* GetRetrievalSettings() override { return nullptr; }
    int GetBrokerageSelection() const override { return selection; }
    CString GetBrokerAccount() const override { return "ACC-7"; }
    // 1000 of cash per trade, whole shares.
    int CalcTradeShares(float price) const override { return price > 0 ? static_cast<int>(1000 / price) : 0; }
};

struct Recorded {
    int link;
    int option;
    CString symbol;
    TWebLinkOrder order;
};

// Keeps each query instead of building and opening its address.
struct RecordingLinks : CPortfolioWebLinks {
    using CPortfolioWebLinks::CPortfolioWebLinks;
    std::vector<Recorded> queries;
    void OpenLinkQuery(TWebLinkQuery& q) override
    {
        ASSERT_NE(q.m_pOrder, nullptr);
        queries.push_back({q.m_nLink, q.m_nOption, q.m_strSymbol, *q.m_pOrder});
    }
};

void Hold(CInvestment& inv, float shares)
{
    TTransaction t;
    t.Action = kActionBuyLong;
    t.Shares = shares;
    t.Price = 10;
    inv.Transactions.AddTransaction(t);
}

TEST(PortfolioWebLinks, BuyOpensTheSelectedBrokersLinkWithTheShareCount)
{
    FakeProgramManager pm;
    RecordingLinks links(&pm);
    CInvestment inv;
    inv.SetSymbol("XYZ");
    links.OpenBuyOrder(&inv, 8.0f);
    ASSERT_EQ(links.queries.size(), 1u);
    const Recorded& r = links.queries[0];
    EXPECT_EQ(r.link, 43);
    EXPECT_EQ(r.option, 1);
    EXPECT_EQ(r.symbol, "XYZ");
    EXPECT_EQ(r.order.m_nAction, 0);
    EXPECT_EQ(r.order.m_nQuantity, 125);
    EXPECT_EQ(r.order.m_strSymbol, "XYZ");
    EXPECT_EQ(r.order.m_strCollisionId, "ACC-7");
    EXPECT_EQ(r.order.m_nBroker, 2);
    EXPECT_EQ(r.order.m_nPriceType, 1);
    EXPECT_EQ(r.order.m_nTerm, 0);
    EXPECT_DOUBLE_EQ(r.order.m_dLimitPrice, 8.0);

    pm.selection = 1;
    links.OpenBuyOrder(&inv, 8.0f);
    ASSERT_EQ(links.queries.size(), 2u);
    EXPECT_EQ(links.queries[1].link, 42);
}

TEST(PortfolioWebLinks, EachCommandCarriesItsActionAndShares)
{
    struct Case {
        int command;
        float held; // 0: nothing held
        int action;
        int shares;
    };
    const Case cases[] = {
        {0, 150.6f, 0, 125}, // buy: always the share count
        {1, 150.6f, 1, 150}, // sell: the whole shares held
        {1, 0, 1, 125},      // sell with nothing held: the share count
        {2, 150.6f, 2, 125}, // short: the share count
        {3, 40.9f, 3, 40},   // cover: the whole shares held
        {3, 0, 3, 125},
    };
    for (const Case& c : cases) {
        FakeProgramManager pm;
        RecordingLinks links(&pm);
        CInvestment inv;
        inv.SetSymbol("XYZ");
        if (c.held > 0) Hold(inv, c.held);
        switch (c.command) {
        case 0: links.OpenBuyOrder(&inv, 8.0f); break;
        case 1: links.OpenSellOrder(&inv, 8.0f); break;
        case 2: links.OpenShortOrder(&inv, 8.0f); break;
        default: links.OpenCoverOrder(&inv, 8.0f); break;
        }
        ASSERT_EQ(links.queries.size(), 1u) << c.command;
        EXPECT_EQ(links.queries[0].order.m_nAction, c.action) << c.command;
        EXPECT_EQ(links.queries[0].order.m_nQuantity, c.shares) << c.command << " held " << c.held;
    }
}

TEST(PortfolioWebLinks, OtherSelectionsOpenNothing)
{
    for (int selection : {0, 3, -1}) {
        FakeProgramManager pm;
        pm.selection = selection;
        RecordingLinks links(&pm);
        CInvestment inv;
        inv.SetSymbol("XYZ");
        links.OpenBuyOrder(&inv, 8.0f);
        links.OpenSellOrder(&inv, 8.0f);
        links.OpenShortOrder(&inv, 8.0f);
        links.OpenCoverOrder(&inv, 8.0f);
        EXPECT_TRUE(links.queries.empty()) << selection;
    }
}

TEST(PortfolioWebLinks, AZeroPriceStillOpensTheOrder)
{
    FakeProgramManager pm;
    RecordingLinks links(&pm);
    CInvestment inv;
    inv.SetSymbol("XYZ");
    links.OpenBuyOrder(&inv, 0.0f);
    ASSERT_EQ(links.queries.size(), 1u);
    EXPECT_EQ(links.queries[0].order.m_nQuantity, 0);
}

} // namespace
