// Test helper: investments, groups and portfolios built in one line, and the two positions whose
// figures were worked by hand (AAA: buy 100 at 10 and sell 60 at 12, commissions 5 each, quoted
// at 11 with a net change of 0.50; BBB: short 50 at 20 and cover at 18, commissions 4 each,
// quoted at 19).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/trading/TTransaction.h"
#include "portfolio/Portfolio.h"
#include "portfolio/PortfolioGroup.h"

// A Monday, 10:00 New York time.
constexpr __time64_t kMondayMorning = 1700492400;
constexpr __time64_t kFixtureDay = 86400;
constexpr __time64_t kFixtureT0 = 1700000000;

inline CZEVAPortfolioInvestment* MakeInvestment(const char* symbol, const char* predictionFile = "", int active = 1)
{
    auto* inv = new CZEVAPortfolioInvestment();
    inv->SetSymbol(symbol);
    inv->PredictionFile = predictionFile;
    inv->Active = active;
    return inv;
}

inline void AddFixtureTransaction(CInvestment& inv, int action, float shares, float price, float commission, int day)
{
    TTransaction t;
    t.Action = action;
    t.Shares = shares;
    t.Price = price;
    t.Commission = commission;
    t.Date = CTime(kFixtureT0 + day * kFixtureDay);
    inv.Transactions.AddTransaction(t);
}

inline CZEVAPortfolioInvestment* MakeAAA()
{
    CZEVAPortfolioInvestment* inv = MakeInvestment("AAA", "/files/AAA.zpf");
    AddFixtureTransaction(*inv, kActionBuyLong, 100, 10, 5, 0);
    AddFixtureTransaction(*inv, kActionSellLong, 60, 12, 5, 1);
    inv->LastPrice = 11;
    inv->NetChange = 0.5f;
    inv->QuoteTime = CTimeEx(CTime(kMondayMorning));
    return inv;
}

inline CZEVAPortfolioInvestment* MakeBBB()
{
    CZEVAPortfolioInvestment* inv = MakeInvestment("BBB", "/files/BBB.zpf");
    AddFixtureTransaction(*inv, kActionShortSell, 50, 20, 4, 0);
    AddFixtureTransaction(*inv, kActionCoverShort, 50, 18, 4, 1);
    inv->LastPrice = 19;
    inv->QuoteTime = CTimeEx(CTime(kMondayMorning));
    return inv;
}

// A group of investments with the given symbols; a symbol that starts with '*' has a prediction
// file ("/files/<symbol>.zpf"), one that starts with '-' has one but does not cycle.
inline CPortfolioGroup* MakeGroup(const char* name, int expanded, const std::vector<std::string>& symbols)
{
    auto* g = new CPortfolioGroup();
    g->Name = name;
    g->SetExpanded(expanded);
    for (const std::string& s : symbols) {
        const bool withFile = !s.empty() && (s[0] == '*' || s[0] == '-');
        const std::string symbol = withFile ? s.substr(1) : s;
        const std::string file = withFile ? "/files/" + symbol + ".zpf" : "";
        g->AddInvestment(MakeInvestment(symbol.c_str(), file.c_str(), s.empty() || s[0] != '-' ? 1 : 0));
    }
    return g;
}
