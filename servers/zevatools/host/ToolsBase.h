// CToolsBase: the base of every tool of the tools server. A tool is a modeless skinned child
// dialog laid over the main program's view area and registered with the program manager's broker.
// The host reaches every tool through the operations below: create, show, resize, view
// information and, for the browser, navigation.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>

#include "foundation/market/TFinancialQuote.h"
#include "foundation/net/WebLinks.h"
#include "foundation/system/COMContainer.h"
#include "uilib/QXDialog.h"

class CComboBox;
class CFont;
class CGraphicsWnd;
class CListCtrlExt;
class CMenuExt;
class CPortfolioWebLinks;
class CProgMngrInvestmentAdapter;
class CPortfolio;
class CZEVAPortfolioInvestment;
class CZEVAProgMngr;
struct TViewRequest;
struct stListExportOptions;

// The messages the analysis tools draw into their graphs: failures in dark red, the prompt in the
// legend blue.
inline constexpr COLORREF kToolFailureColor = RGB(127, 0, 0);
inline constexpr COLORREF kToolPromptColor = RGB(0, 212, 255);
inline constexpr const char* kToolSelectSymbol = "Select Symbol to Analyze";
inline constexpr const char* kToolNoDataFile = "No Data File Specified";
inline constexpr const char* kToolCannotFindFile = "Cannot Find Data File";
inline constexpr const char* kToolLoadFailed = "Failed to Load Data";
inline constexpr const char* kToolInsufficientData = "Insufficient Data";

// The wait cursor for the scope of a long step on the window thread.
class CToolWaitCursor {
public:
    CToolWaitCursor();
    ~CToolWaitCursor();
    CToolWaitCursor(const CToolWaitCursor&) = delete;
    CToolWaitCursor& operator=(const CToolWaitCursor&) = delete;

private:
    HCURSOR m_hPrevious;
};

class CToolsBase : public CQXDialog {
public:
    CToolsBase(UINT templateId, int kind, CWnd* parent);
    ~CToolsBase() override;

    // The step of a wait for a tool's worker that serves the worker's sent messages meanwhile.
    static constexpr DWORD kJoinStepMs = 10;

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

    // The loader server's Ingestor and Data objects in the tool's own container; 1 when both exist.
    int InitDataHandlers();
    // Clears the graph's surface and draws the text centred (a text with line breaks as a centred
    // block of lines) in the tools' message font (30-pixel semi-bold Arial), transparent, in the
    // colour; then shows the graph.
    void DrawToolMessage(CGraphicsWnd* graph, const CString& text, COLORREF color);
    // Loads `entries` doubles of the data file at path for the tool's symbol through the loader
    // server; 1 when loaded. Otherwise 0, with the reason drawn into the graph: nothing without the
    // loader's objects, "No Data File Specified" for an empty path, "Cannot Find Data File" for a
    // missing file and "Failed to Load Data" when the loader does not answer S_OK.
    int LoadToolData(const CString& path, int entries, CGraphicsWnd* graph);
    // The same for tools that show the reason elsewhere: it is handed back in failure (empty when
    // the loader's objects are missing).
    int LoadToolData(const CString& path, int entries, CString* failure);
    // Saving and printing a tool's graph, when the tool has a symbol: the save frames the graph in
    // red while it asks for the file; the printout is drawn black on white (redraw paints the graph
    // in the colours of the moment) under the title and the last bar's date.
    void SaveGraphToFile(CGraphicsWnd* graph);
    // Writes a tool's list into the file in the form its extension names (".htm" and ".html" a web
    // page, ".txt" tab-separated, any other comma-separated) and opens it; a file that cannot be
    // written is said in a message. The options' format and open flag are set here.
    BOOL ExportToolList(CListCtrlExt& list, const CString& path, stListExportOptions& options);
    void PrintGraph(CGraphicsWnd* graph, const CString& title, const std::function<void()>& redraw);
    // The loaded closes (oldest first) and their count; null and 0 without data.
    const double* GetLoadedCloses(int* count) const;
    BOOL IsLoadedDataIntraday() const;
    // The loaded time stamps (the dates when the data has no times); null without data.
    const LONGLONG* GetLoadedTimes() const;
    // The last bar's date as "%x"; empty without data.
    CString GetLoadedLastDate() const;

    // A setting of the tools' profile, in the tool's section ("CycleAnalysis", "PriceDif" …).
    static int ReadToolSetting(const char* section, const char* name, int preset);
    static void WriteToolSetting(const char* section, const char* name, int value);
    static CString ReadToolText(const char* section, const char* name, const char* preset);
    static void WriteToolText(const char* section, const char* name, const CString& value);

    // The quote of the tool's symbol from the security data server; TRUE when it came. A symbol
    // the check finds renamed is replaced (with a message) and asked once more.
    virtual BOOL GetQuote();
    void ReplaceSymbol(const CString& newSymbol);
    // Whether the computer is online and what the symbol check says (0 accepted, 1 invalid,
    // 2 renamed: the new symbol is written back); tests answer for the network.
    using TOnlineProbe = std::function<BOOL()>;
    using TSymbolCheck = std::function<int(CString& symbol)>;
    static void SetOnlineChecks(TOnlineProbe online, TSymbolCheck checkSymbol);
    // What the online probe says now.
    static BOOL IsComputerOnline();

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
    // After the quote replaced the symbol: the box's selected entry becomes the tool's symbol in
    // its place (keeping its investment), or the box's text when nothing is selected.
    void PutSymbolIntoBox(CComboBox* box);

    // What the tools that follow a data file share. TakeSymbolDataPath takes the box's choice
    // (SelectSymbolFromBox with select); TRUE when the chosen investment's data file differs from
    // path (any case), or none is chosen while path names one: path then holds the file to load,
    // empty for none. TakeRequestedSymbol clears the box's selection and takes a request's symbol
    // as the tool's; FALSE for a request without one. RefillSymbolBox fills the box again and
    // writes the tool's symbol into it.
    BOOL TakeSymbolDataPath(CComboBox* box, int select, CString& path);
    BOOL TakeRequestedSymbol(CComboBox* box, const TViewRequest* request);
    void RefillSymbolBox(CComboBox* box);
    // TRUE on the first showing with SW_SHOW, which also sets the help context.
    BOOL IsFirstShow(int nCmdShow, UINT helpContext);
    // The bottom row moves down by dy and the graph above it grows by (dx, dy), its surface made
    // again.
    void LayOutBelowGraph(CGraphicsWnd* graph, std::initializer_list<CWnd*> row, int dx, int dy);
    // A child moved by (dx, dy) and grown by (dw, dh); nothing for a child without a window.
    void MoveAndGrowChild(CWnd* child, int dx, int dy, int dw, int dh);

    // A price in the selected investment's own format when the program uses the data feed's
    // formats, else with the printf fallback (one double).
    CString FormatInvestmentPrice(double value, const char* fallback) const;
    // The on state of a hosted check box or radio button (property id), and enabling a child
    // that may not exist.
    static BOOL IsControlOn(const CWnd& control, DISPID id);
    static void SetControlOn(CWnd& control, DISPID id, BOOL on);
    static void EnableChild(CWnd& child, BOOL enable);

    // How much a dialog of the rectangle's size must grow to fill the view area.
    CSize GetSizeToView(const RECT& rect) const;
    CZEVAProgMngr* GetProgMngr() const;

    // Takes out of the common context menu (its pop-up) what does not apply to this tool, its
    // symbol and its investment; tools that change more call it first.
    void PreparePopupMenu(CMenuExt* popup);
    // The link of a type for the tool's symbol, opened.
    void OpenWebLink(int linkType);
    // The URL and mail openers; tests put recorders in their place.
    static void SetOpeners(std::function<void(const CString&)> openUrl,
                           std::function<void(const CString&)> mail);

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
    CWebLinksImp m_WebLinks;
    std::unique_ptr<CProgMngrInvestmentAdapter> m_pTradeAdapter;
    std::unique_ptr<CPortfolioWebLinks> m_pTradeLinks;
    TFinancialQuote m_Quote;
    std::unique_ptr<CFont> m_pMessageFont;
    int m_bFirstShowDone = 0;

protected:
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint pos);
    afx_msg LRESULT OnPreparePopupMenu(WPARAM wParam, LPARAM lParam);
    afx_msg void OnAddToPortfolio();
    afx_msg void OnEditInvestment();
    afx_msg void OnWebLink(UINT id);
    afx_msg void OnCompanyWebsite();
    afx_msg void OnEmailCompany();
    afx_msg void OnSwitchTool(UINT id);
    afx_msg void OnTrade(UINT id);
    DECLARE_MESSAGE_MAP()
};
