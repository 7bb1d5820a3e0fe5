/*
 * Makes the portfolio views behind the core's factory interface and registers one factory for the
 * whole process, together with the windows that go with the views.
 */
#include "app/portfolioui/PortfolioViewFactory.h"

#include <new>

#include "app/portfolioui/PortfolioReportsCfgDlg.h"
#include "app/portfolioui/PortfolioReportsView.h"
#include "app/portfolioui/PortfoliosView.h"
#include "app/portfolioui/StockAlertWnd.h"

std::unique_ptr<IPortfolioManagementView> CPortfolioViewFactory::NewManagementView()
{
    auto* view = new (std::nothrow) CPortfoliosView();
    // A failed allocation leaves view null, and the caller gets an empty pointer.
    if (view) view->EnableLaunchPanel();
    return std::unique_ptr<IPortfolioManagementView>(view);
}

std::unique_ptr<IPortfolioReportsView> CPortfolioViewFactory::NewReportsView()
{
    return std::unique_ptr<IPortfolioReportsView>(new (std::nothrow) CPortfolioReportsView());
}

void InstallPortfolioViews()
{
    // Static, because SetPortfolioViewFactory gets its address and the object must outlive this
    // function.
    static CPortfolioViewFactory factory;
    SetPortfolioViewFactory(&factory);
    // The pop-up windows of hit price alerts and their alarm sound.
    InstallAlertWindows();
    InstallPortfolioReportsCfgDlg();
}
