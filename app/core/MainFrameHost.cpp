/*
 * Passes the closing step to the portfolio together with its own engines.
 */
#include "app/core/MainFrameHost.h"

#include "portfolio/Portfolio.h"

void PreparePortfolioClose(CPortfolio& portfolio)
{
    portfolio.CloseWindows(-1, portfolio.Engines, nullptr);
}
