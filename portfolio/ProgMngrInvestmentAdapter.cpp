/*
 * Forwards the portfolio model's questions to the program manager, and answers with zero, an empty
 * account or default proxy settings when there is none.
 */
#include "portfolio/ProgMngrInvestmentAdapter.h"

#include "foundation/programs/ZEVAProgMngr.h"

// Returns the address of m_Params, so the caller must not free it, and a later call overwrites
// what it points to.
stConnectionParams* CProgMngrInvestmentAdapter::GetRetrievalSettings()
{
    m_Params = GetProxySettings();
    return &m_Params;
}

int CProgMngrInvestmentAdapter::GetBrokerageSelection() const
{
    return m_pProgMngr ? m_pProgMngr->m_nOnlineBrokerage : 0;
}

CString CProgMngrInvestmentAdapter::GetBrokerAccount() const
{
    return m_pProgMngr ? m_pProgMngr->GetBrokerAccount() : CString();
}

int CProgMngrInvestmentAdapter::CalcTradeShares(float price) const
{
    return m_pProgMngr ? m_pProgMngr->CalcTradeShares(price) : 0;
}

TProxySettings CProgMngrInvestmentAdapter::GetProxySettings() const
{
    return m_pProgMngr ? m_pProgMngr->GetProxySettings() : TProxySettings();
}

int CProgMngrInvestmentAdapter::GetPriceFormatSetting() const
{
    return m_pProgMngr ? m_pProgMngr->m_bUseDataFeedPriceFormat : 0;
}
