// CToolsBase: the base of every tool of the tools server. A tool is a modeless skinned child
// dialog laid over the main program's view area and registered with the program manager's broker.
// The host reaches every tool through the operations below: create, show, resize, view
// information and, for the browser, navigation.
#pragma once

#include "foundation/system/COMContainer.h"
#include "uilib/QXDialog.h"

class CComboBox;
class CPortfolio;
class CZEVAPortfolioInvestment;
class CZEVAProgMngr;
struct TViewRequest;

class CToolsBase : public CQXDialog {
public:
    CToolsBase(UINT templateId, int kind, CWnd* parent);
    ~CToolsBase() override;

    // The tool's class name by kind; "Unknown ZEVATool" for any other kind.
    static CString GetToolName(int kind);

    // Creates the modeless dialog over the view area and registers it with the program manager's
    // broker; 1 on success, 0 when the dialog cannot be made. Tools lay out their controls after it.
    virtual int Create(CWnd* parent, CWnd* viewCtrl, CPortfolio* portfolio, CZEVAProgMngr* progMngr,
                       CCOMContainer* container, RECT* clientRect = nullptr);
    // Records the state and shows or hides the window; answers the previous visibility.
    virtual BOOL ShowTool(int nCmdShow);
    // The view area changed by (dx, dy).
    virtual void ResizeTool(int dx, int dy, BOOL repaint);
    // A request to show the tool for a symbol; tools that follow a symbol override it.
    virtual void OnViewRequest(const TViewRequest* request);
    // Only the browser tool navigates.
    virtual void Navigate(const CString&) {}

    // The portfolio's investment of an index (counted over all groups); null for a negative index
    // or without a portfolio.
    CZEVAPortfolioInvestment* GetInvestment(int index) const;
    // Adds the price alert (variable, condition, action, level rounded to 4 decimals) to the
    // investment unless it already has the same one.
    void AddPriceAlert(int index, int variable, int condition, int action, float level);

    // The symbol box: the portfolio's symbols, totals rows left out; each entry carries its
    // investment's portfolio index as item data.
    void FillSymbolBox(CComboBox* box);
    // Takes the box's choice (or typed text, else the previous symbol) as the tool's symbol,
    // trimmed and upper-cased, and selects its investment; with select 1 the box's selection
    // follows a typed symbol.
    void SelectSymbolFromBox(CComboBox* box, int select);
    // The portfolio index of the first investment with the symbol (any case), which becomes the
    // selected investment; -1 when none.
    int FindInvestmentBySymbol(const CString& symbol);

    // How much a dialog of the rectangle's size must grow to fill the view area.
    CSize GetSizeToView(const RECT& rect) const;
    CZEVAProgMngr* GetProgMngr() const;

    BOOL PreTranslateMessage(MSG* pMsg) override;

    CWnd* m_pViewCtrl = nullptr;
    CPortfolio* m_pPortfolio = nullptr;
    CCOMContainer* m_pHostContainer = nullptr;
    int m_nKind = 0;
    CCOMContainer m_COMContainer;
    CString m_strSymbol;
    CString m_strSecondText;
    CString m_strPreviousSymbol;
    int m_bContextMenuEnabled = 1;
    int m_bClientEdge = 1;
    int m_nContextMenuId = -1;
    int m_nShown = 0;
    int m_nInvestment = -1;
    CZEVAPortfolioInvestment* m_pSelectedInvestment = nullptr;
};
