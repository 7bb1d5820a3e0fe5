// The portfolio view's web links: the buy, sell, sell-short and cover commands open the order
// page of the user's broker for an investment, the shares and the price filled in.
#pragma once

#include "foundation/net/OnlineChecks.h"
#include "foundation/net/TWebLinkQuery.h"

class CInvestment;
class IInvestmentProgramManager;

// The order handed to the link table with the query: the symbol, the brokerage account, the
// broker, the action (0 buy, 1 sell, 2 sell short, 3 cover), the price type 1, the term 0, the
// shares and the price.
struct TBrokerOrder : TWebLinkOrder {
    explicit TBrokerOrder(const CString& symbol = CString())
    {
        m_strSymbol = symbol;
        m_nBroker = 1;
        m_nPriceType = 1;
    }
};

class CPortfolioWebLinks {
public:
    explicit CPortfolioWebLinks(IInvestmentProgramManager* programManager = nullptr)
        : ProgramManager(programManager)
    {}
    virtual ~CPortfolioWebLinks() = default;

    IInvestmentProgramManager* ProgramManager;
    CWebLinks Links;

    void OpenBuyOrder(CInvestment* investment, float price) { OpenOrder(investment, price, 0); }
    void OpenSellOrder(CInvestment* investment, float price) { OpenOrder(investment, price, 1); }
    void OpenShortOrder(CInvestment* investment, float price) { OpenOrder(investment, price, 2); }
    void OpenCoverOrder(CInvestment* investment, float price) { OpenOrder(investment, price, 3); }

    void FillOrder(TBrokerOrder* order, const CString& symbol, float price, int shares) const;

protected:
    // Builds the link's address and opens it (the query's open option is 1).
    virtual void OpenLinkQuery(TWebLinkQuery& query) { Links.GetLinkURL(query); }

private:
    void OpenOrder(CInvestment* investment, float price, int action);
};
