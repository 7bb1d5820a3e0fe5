/*
 * Holds the process-wide view factory as a bare pointer, so whoever sets it keeps ownership and
 * must outlive its use.
 */
#include "app/core/PortfolioViews.h"

namespace {
IPortfolioViewFactory* g_pPortfolioViewFactory = nullptr;
} // namespace

IPortfolioViewFactory* SetPortfolioViewFactory(IPortfolioViewFactory* factory)
{
    IPortfolioViewFactory* const previous = g_pPortfolioViewFactory;
    g_pPortfolioViewFactory = factory;
    return previous;
}

IPortfolioViewFactory* GetPortfolioViewFactory()
{
    return g_pPortfolioViewFactory;
}
