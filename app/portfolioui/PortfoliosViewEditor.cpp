// The portfolio view's way into the investment editor.
#include "app/portfolioui/InvestmentEditorDlg.h"
#include "app/portfolioui/PortfoliosView.h"
#include "portfolio/Portfolio.h"

namespace {

// The investment of the portfolio that carries the handle; null when none does (it was removed).
CZEVAPortfolioInvestment* FindByHandle(CPortfolio* portfolio, WPARAM handle)
{
    if (!portfolio || handle == 0) return nullptr;
    for (int i = 0; i < portfolio->GetInvestmentCount(); ++i)
        if (CZEVAPortfolioInvestment* investment = portfolio->GetInvestmentAt(i);
            investment && investment->GetHandle() == static_cast<InvestmentHandle>(handle))
            return investment;
    return nullptr;
}

} // namespace

INT_PTR CPortfoliosView::EditItem(CZEVAPortfolioInvestment* investment, int firstPage)
{
    const int position = m_pPortfolio && investment ? m_pPortfolio->FindInvestmentIndex(investment) : -1;
    if (position < 0) return 0;
    CInvestmentEditorDlg editor(this, m_pProgMngr, m_pContainer, investment, position, CString());
    editor.m_nFirstPage = firstPage;
    return editor.DoModal();
}

LRESULT CPortfoliosView::OnEditInvestment(WPARAM wParam, LPARAM)
{
    EditItem(FindByHandle(m_pPortfolio, wParam), kGeneralPageCode);
    return 0;
}

LRESULT CPortfoliosView::OnEditInvestmentAlerts(WPARAM wParam, LPARAM)
{
    EditItem(FindByHandle(m_pPortfolio, wParam), kAlertsPageCode);
    return 0;
}

LRESULT CPortfoliosView::OnEditInvestmentTrades(WPARAM wParam, LPARAM)
{
    EditItem(FindByHandle(m_pPortfolio, wParam), kTransactionsPageCode);
    return 0;
}
