// The main view's answers to the security data server's streaming messages: the level I and
// level II quotes and the news items go to the program manager's channels, the streaming state to
// the portfolio and the status pane, a refused level II symbol to the portfolio view; and the
// settings pages' browser and autostart notices.
#include "app/core/ZEVAView.h"

#include "app/core/MainFrame.h"
#include "app/core/PortfolioDocument.h"
#include "app/core/ZEVAApp.h"
#include "foundation/market/TFinancialQuote.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "interfaces/ITickerbook.h"
#include "interfaces/IZEVATools.h"
#include "platform/core/WinMessages.h"

namespace {} // namespace

LRESULT CZEVAView::OnActivateWebBrowser(WPARAM wParam, LPARAM)
{
    if (IZEVATools* tools = m_ViewHandler.GetToolsServer())
        tools->ActivateWebBrowser(static_cast<LONG>(wParam));
    return 0;
}

LRESULT CZEVAView::OnDataProviderLoginMessage(WPARAM wParam, LPARAM lParam)
{
    ITickerbook* book = m_pCOMContainer ? m_pCOMContainer->m_pTickerbook : nullptr;
    LONG loggedIn = 0;
    if (book && SUCCEEDED(book->get_IsDataProviderLoggedIn(kIQFeedProvider, &loggedIn)) && loggedIn == 1 &&
        m_pProgMngr)
        m_pProgMngr->SetDataProvider(kIQFeedProvider, TRUE);
    if (m_pProgMngr) m_pProgMngr->BroadcastMessage(UM_DATAPROVIDERLOGIN, wParam, lParam, TRUE);
    m_bDataProviderLogin = 0;
    return 0;
}

LRESULT CZEVAView::OnStreamingStatus(WPARAM, LPARAM)
{
    CPortfolioDocument* portfolio = GetPortfolioDocument();
    if (m_bStreamingRestart == 1 && portfolio) {
        m_bStreamingRestart = 0;
        portfolio->UpdateStreamingSymbols();
    }
    if (m_pMainFrame) m_pMainFrame->UpdateDataStatusPane();
    return 0;
}

LRESULT CZEVAView::OnUpdateAutoRun(WPARAM, LPARAM)
{
    if (m_pProgMngr) m_pProgMngr->UpdateAutoRunKey();
    return 0;
}

LRESULT CZEVAView::OnChaosScoreReady(WPARAM wParam, LPARAM lParam)
{
    if (m_pProgMngr) m_pProgMngr->BroadcastMessage(UM_CHAOSSCOREREADY, wParam, lParam, TRUE);
    return 0;
}

LRESULT CZEVAView::OnLevel2NoData(WPARAM wParam, LPARAM)
{
    // The symbol is the message's own payload, freed once the handler returns: it is only read.
    if (const auto* symbol = reinterpret_cast<const CString*>(wParam))
        m_ViewHandler.ShowNoLevel2Message(*symbol);
    return 0;
}

LRESULT CZEVAView::OnLevel1QuoteMessage(WPARAM wParam, LPARAM lParam)
{
    if (m_bQuotesBlocked == 1 || !m_pProgMngr) return 0;
    const auto* lent = reinterpret_cast<const TFinancialQuote*>(wParam);
    if (!lent) {
        m_pProgMngr->PostLevel1Quote(0, lParam, TRUE);
        return 0;
    }
    // The record is lent until this handler returns and stays as the server wrote it: the index
    // symbols ("$SPX") take the subscribers' form ("^SPX") in a copy.
    TFinancialQuote quote = *lent;
    quote.Symbol.ReplaceChar('$', '^');
    m_pProgMngr->PostLevel1Quote(reinterpret_cast<WPARAM>(&quote), lParam, TRUE);
    return 0;
}

LRESULT CZEVAView::OnLevel2QuoteMessage(WPARAM wParam, LPARAM lParam)
{
    if (m_bQuotesBlocked != 1 && m_pProgMngr) m_pProgMngr->PostLevel2Quote(wParam, lParam, TRUE);
    return 0;
}

LRESULT CZEVAView::OnNewsItemMessage(WPARAM wParam, LPARAM lParam)
{
    if (m_bQuotesBlocked != 1 && m_pProgMngr) m_pProgMngr->PostNewsItem(wParam, lParam, TRUE);
    return 0;
}
