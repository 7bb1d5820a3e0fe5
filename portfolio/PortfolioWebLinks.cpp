/*
 * Turns a buy, sell, short or cover command into a link query with a filled-in order attached.
 * OpenOrder picks the link from the brokerage selection, settles the share count, lets FillOrder
 * write the order's fields and hands the query to OpenLinkQuery.
 */
#include "portfolio/PortfolioWebLinks.h"

#include "portfolio/Investment.h"
#include "portfolio/PortfolioInvestment.h"

void CPortfolioWebLinks::FillOrder(TBrokerOrder* order, const CString& symbol, float price, int shares) const
{
    if (!order) return;
    order->m_strSymbol = symbol;
    order->m_strCollisionId = ProgramManager ? ProgramManager->GetBrokerAccount() : CString();
    order->m_nBroker = ProgramManager ? ProgramManager->GetBrokerageSelection() : 0;
    order->m_dLimitPrice = price;
    order->m_nPriceType = 1;
    order->m_nTerm = 0;
    order->m_nQuantity = shares;
}

void CPortfolioWebLinks::OpenOrder(CInvestment* investment, float price, int action)
{
    if (!ProgramManager) return;
    const CString symbol = investment ? investment->GetSymbol() : CString();
    const int selection = ProgramManager->GetBrokerageSelection();
    // Selections other than 1 and 2 have no order link, so the command ends without opening
    // anything.
    const int link = selection == 1 ? 42 : selection == 2 ? 43 : 0;
    if (!link) return;

    TWebLinkQuery query;
    ResetWebLinkQuery(&query);
    SetWebLinkQuery(&query, symbol, link, 1);

    int shares = 0;
    if ((action == 1 || action == 3) && investment) {
        // Sell and cover trade the whole shares held.
        const float held = investment->Transactions.GetSharesHeld();
        // The cast drops fractions: 150.75 held gives 150, while 0.5 gives 0 and falls through to
        // CalcTradeShares.
        shares = held > 0 ? static_cast<int>(held) : 0;
    }
    if (shares == 0) shares = ProgramManager->CalcTradeShares(price);

    TBrokerOrder order(symbol);
    FillOrder(&order, symbol, price, shares);
    order.m_nAction = action;
    // The query points at a local order, so it must be used up before this method returns.
    query.m_pOrder = &order;
    OpenLinkQuery(query);
}
