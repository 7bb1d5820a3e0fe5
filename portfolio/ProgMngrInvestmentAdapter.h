// CProgMngrInvestmentAdapter: the program manager as the investments and the order links see it
// (brokerage, account, trade size, proxy, price format). The one adapter of the program manager
// for the portfolio model; the program and the servers install it where an investment or an order
// link needs a program manager.
#pragma once

#include "portfolio/PortfolioInvestment.h"

class CZEVAProgMngr;

class CProgMngrInvestmentAdapter final : public IInvestmentProgramManager {
public:
    explicit CProgMngrInvestmentAdapter(CZEVAProgMngr* programManager) : m_pProgMngr(programManager) {}

    int GetMaxQuotes() const override { return kMaxQuoteHistory; }
    // The proxy settings of the moment, refreshed at each call.
    stConnectionParams* GetRetrievalSettings() override;
    int GetBrokerageSelection() const override;
    CString GetBrokerAccount() const override;
    int CalcTradeShares(float price) const override;
    TProxySettings GetProxySettings() const override;
    int GetPriceFormatSetting() const override;

private:
    CZEVAProgMngr* m_pProgMngr;
    stConnectionParams m_Params;
};
