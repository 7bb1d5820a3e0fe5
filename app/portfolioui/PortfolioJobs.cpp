// The portfolio view's background jobs: the export to the web portfolio service.
#include "app/portfolioui/PortfolioExport.h"
#include "app/portfolioui/PortfolioWebUploader.h"
#include "app/portfolioui/PortfoliosView.h"
#include "foundation/system/ExceptionExt.h"
#include "foundation/system/ThreadPool.h"
#include "platform/core/Thread.h"

CPortfolioWebUploader& CPortfoliosView::GetWebUploader()
{
    if (!m_pWebUploader) {
        m_pWebUploader = std::make_unique<CPortfolioWebUploader>();
        m_pWebUploader->SetProgramManager(m_pProgMngr);
    }
    return *m_pWebUploader;
}

BOOL CPortfoliosView::StartWebExport()
{
    if (m_bStop.load()) return FALSE;
    GetViewExport();
    GetWebUploader();
    m_nExportJobs.fetch_add(1);
    if (BeginThreadWithAffinity(&WebExportWorker, this, THREAD_PRIORITY_NORMAL, FALSE)) return TRUE;
    m_nExportJobs.fetch_sub(1);
    return FALSE;
}

UINT CPortfoliosView::WebExportWorker(LPVOID param)
{
    SetThreadTaskName("ZEVA.exe (Portfolios View Export View)");
    InstallExceptionTranslator("Portfolios View Export View");
    auto* const view = static_cast<CPortfoliosView*>(param);
    try {
        // The page width is estimated from the text: no window DC is used off its thread.
        if (!view->m_bStop.load()) view->GetViewExport().ExportToWebPortfolio(*view->m_pWebUploader, nullptr);
    } catch (...) {
        // A failed export leaves the last page as it was; the next one tries again.
    }
    view->m_nExportJobs.fetch_sub(1);
    return 0;
}
