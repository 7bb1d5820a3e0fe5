// The two portfolio views that the view handler owns, as the handler sees them: the portfolio
// management view (the portfolio list) and the portfolio reports view. The portfolio user
// interface provides them through a factory; without one the program runs without both.
#pragma once

#include <memory>

#include "platform/core/String.h"
#include "platform/core/wintypes.h"

class CCmdUI;
class CCOMContainer;
class CPortfolio;
class CWnd;
class CZEVAProgMngr;

class IPortfolioManagementView {
public:
    virtual ~IPortfolioManagementView() = default;
    // Creates the view's window as a child of the view area; 1 on success.
    virtual int Create(CWnd* ownerView, CWnd* viewArea, CCOMContainer* container,
                       CZEVAProgMngr* programManager) = 0;
    // The view's window; null before Create succeeded.
    virtual CWnd* GetWnd() = 0;
    virtual void SetAtHome(BOOL atHome) = 0;
    // The view stores the portfolio-upload setting itself.
    virtual void SetExportToLWK(BOOL exportToLWK) = 0;
    virtual void ShowView(BOOL show) = 0;
    // Moves and sizes the view's controls by the deltas.
    virtual void ResizeView(int dx, int dy) = 0;
    // After the trade system of the container changed.
    virtual void Refresh() = 0;
    // The level II service refused the symbol.
    virtual void ShowNoLevel2Message(const CString& symbol) = 0;
    // The update routine of the portfolio commands (index 0 to 11).
    virtual void UpdatePortfolioCommand(int index, CCmdUI* state) = 0;
    // Deletes the buffered quotes of every investment.
    virtual void DeleteAllQuotes() {}
    // Downloads the price data of every investment; FALSE when no download started.
    virtual BOOL DownloadAllInvestments() { return FALSE; }
    // Whether the download of every investment still runs.
    virtual BOOL IsDownloadingAll() { return FALSE; }
    // Whether an investment of the list can be shown in the advanced graphs; a view that cannot
    // tell answers TRUE.
    virtual BOOL HasInvestmentToGraph() { return TRUE; }
    // Whether the portfolio list shows any row; a view that cannot tell answers TRUE.
    virtual BOOL HasRows() { return TRUE; }
};

class IPortfolioReportsView {
public:
    virtual ~IPortfolioReportsView() = default;
    // 1 on success.
    virtual int Create(CWnd* ownerView, CWnd* viewArea, CPortfolio* portfolio, CZEVAProgMngr* programManager,
                       CCOMContainer* container) = 0;
    virtual CWnd* GetWnd() = 0;
    virtual void ShowView(BOOL show) = 0;
    virtual void ResizeView(int dx, int dy) = 0;
};

// Null from either call stands for an allocation that failed.
class IPortfolioViewFactory {
public:
    virtual ~IPortfolioViewFactory() = default;
    virtual std::unique_ptr<IPortfolioManagementView> NewManagementView() = 0;
    virtual std::unique_ptr<IPortfolioReportsView> NewReportsView() = 0;
};

// The factory of the portfolio views every main view made from now on hands its view handler;
// null for none. Answers the previous one.
IPortfolioViewFactory* SetPortfolioViewFactory(IPortfolioViewFactory* factory);
IPortfolioViewFactory* GetPortfolioViewFactory();
