// The portfolio view's way into the investment editor.
#include "app/core/UsageEvents.h"
#include "app/core/ZEVAApp.h"
#include "app/portfolioui/EditInstGeneral.h"
#include "app/portfolioui/InvestmentEditorDlg.h"
#include "app/portfolioui/PortfoliosView.h"
#include "foundation/net/UsageReport.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "platform/core/WinMessages.h"
#include "portfolio/Portfolio.h"
#include "portfolio/PortfolioGroup.h"
#include "portfolio/PredictionFileRequest.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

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

// The bar interval a data file's name carries after its "~" ("MSFT~5.csv"); 0 for none.
int IntervalOfDataFile(const CString& path)
{
    const int tilde = path.ReverseFind('~');
    return tilde < 0 ? 0 : std::atoi(path.Mid(tilde + 1).GetString());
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

int CPortfoliosView::AddInvestmentsInEditor()
{
    if (!m_pPortfolio) return 0;
    const CString symbol = m_strPresetSymbol;
    const CString dataLocation = m_strPresetDataLocation;
    m_strPresetSymbol.Empty();
    m_strPresetDataLocation.Empty();
    const int before = m_pPortfolio->GetInvestmentCount();
    CInvestmentEditorDlg editor(this, m_pProgMngr, m_pContainer, nullptr, -1, symbol);
    if (!dataLocation.IsEmpty()) editor.WorkingCopy().SetDataLocation(dataLocation);
    editor.DoModal();
    return std::max(0, m_pPortfolio->GetInvestmentCount() - before);
}

void CPortfoliosView::OnAddInvestment()
{
    if (m_nUpdateThreads.load() > 0) return;
    AddInvestments();
}

LRESULT CPortfoliosView::OnEditInvestment(WPARAM wParam, LPARAM lParam)
{
    // Without an investment, lParam is its overall index.
    CZEVAPortfolioInvestment* investment = wParam ? FindByHandle(m_pPortfolio, wParam)
                                           : m_pPortfolio
                                               ? m_pPortfolio->GetInvestmentAt(static_cast<int>(lParam))
                                               : nullptr;
    EditInvestmentChecked(investment, kGeneralPageCode);
    return 0;
}

LRESULT CPortfoliosView::OnEditInvestmentAlerts(WPARAM wParam, LPARAM)
{
    EditInvestmentChecked(FindByHandle(m_pPortfolio, wParam), kAlertsPageCode);
    return 0;
}

LRESULT CPortfoliosView::OnEditInvestmentTrades(WPARAM wParam, LPARAM)
{
    EditInvestmentChecked(FindByHandle(m_pPortfolio, wParam), kTransactionsPageCode);
    return 0;
}

BOOL CPortfoliosView::OnInvestmentAdded(int group, CZEVAPortfolioInvestment* investment, BOOL refreshList,
                                        BOOL broadcast)
{
    std::unique_ptr<CZEVAPortfolioInvestment> owned(investment);
    if (!m_pPortfolio || !investment) return FALSE;
    // A portfolio without groups gets its first one for its first investment.
    if (group < 0 || m_pPortfolio->GroupCount == 0) {
        EnsureGroup(TRUE);
        group = 0;
    }
    CPortfolioGroup* target = m_pPortfolio->GetGroup(group);
    if (!target || target->AddInvestment(investment) < 0) return FALSE;
    owned.release();
    const BOOL importing = m_bImportingSymbols.load() != 0;
    if (refreshList) RefreshList();
    // A new investment is priced at once: by a quote, else by its data file's last close.
    if (!importing) RequestQuote(m_pPortfolio->GetInvestmentRow(investment), investment);
    if (!importing) MarkModified();
    if (broadcast && m_pProgMngr) m_pProgMngr->BroadcastMessage(UM_PORTFOLIOCHANGED, 0, 0, FALSE);

    if (investment->SecurityType == kTypeCash) return TRUE;
    auto fill = [&](TFeedbackInfo& info) {
        if (CZEVAApp* app = GetZEVAApp()) info.m_strVersion = TrimVersionGroups(app->m_strVersion);
        info.m_strEvent = investment->GetSymbol();
        const int interval = IntervalOfDataFile(investment->GetDataLocation());
        info.m_bIi = interval >= 1 ? 1 : 0;
        info.m_nIi = interval >= 1 ? interval : 0;
    };
    ReportUsageEvent(m_pProgMngr, fill, "New Inst Created: ");
    return TRUE;
}

BOOL CPortfoliosView::RequestNewPredictionFile(int position, std::unique_ptr<TPredictionFileRequest> request)
{
    CZEVAPortfolioInvestment* investment = m_pPortfolio ? m_pPortfolio->GetInvestmentAt(position) : nullptr;
    if (!investment || !request || !m_pProgMngr) return FALSE;
    m_nPendingCreation = investment->GetHandle();
    // The main view owns the request once it has it.
    if (!m_pProgMngr->PostToMainView(UM_CREATEPREDICTIONFILE, reinterpret_cast<WPARAM>(request.get()), 0))
        return FALSE;
    request.release();
    return TRUE;
}
