#include "app/portfolioui/PortfolioViewFactory.h"

#include <new>

#include "app/portfolioui/PortfoliosView.h"

std::unique_ptr<IPortfolioManagementView> CPortfolioViewFactory::NewManagementView()
{
    return std::unique_ptr<IPortfolioManagementView>(new (std::nothrow) CPortfoliosView());
}

std::unique_ptr<IPortfolioReportsView> CPortfolioViewFactory::NewReportsView()
{
    return nullptr;
}

void InstallPortfolioViews()
{
    static CPortfolioViewFactory factory;
    SetPortfolioViewFactory(&factory);
}
