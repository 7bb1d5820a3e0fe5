// CZEVAViewHandler: the part of the main view that owns everything shown in the view area to
// the right of the navigation tree. It creates the two portfolio views and the four view servers
// (views, advanced views, tools, configurations), builds the top of the navigation tree and lets
// every server add its own items, decides which server owns a view id, switches views when the
// tree selection changes, keeps the header text, and passes size changes, trade-system links and
// view requests on. It is a window object that is never created as a window: the main view
// embeds it and calls it from its own handlers, all on the main view's thread.
//
// A view id holds the tree group in the low 16 bits and the item index in the high 16 bits
// (index 0 is the group's folder). Groups: 0 portfolio, 1 security, 2 prediction system,
// 3 analysis views, 4 prediction-system configuration, 5 trade system, 6 trade-system
// configuration, 7 tools, 8 program options.
//
// Every call into a server is made only while its pointer is set; a failing result raises
// com_error to the caller of the handler operation.
#pragma once

#include <memory>

#include "app/core/PortfolioViews.h"
#include "app/core/ViewHandlerHost.h"
#include "foundation/programs/TViewRequest.h"
#include "foundation/system/COMContainer.h"
#include "foundation/system/CoInitializer.h"
#include "interfaces/IZEVAAdvViews.h"
#include "interfaces/IZEVAConfigurations.h"
#include "interfaces/IZEVATools.h"
#include "interfaces/IZEVAViews.h"
#include "platform/core/ComPtr.h"
#include "platform/core/Wnd.h"
#include "platform/gui/CommonControls.h"

class CChartCtrl;
class CDocument;
class CProgressCtrlExt;
class CPushPinButton;
class CStaticExt;
class CTreeCtrlExt;
class CZEVAProgMngr;

// Who owns a view.
enum eViewServerCode : int {
    eVSNone = -1,
    eVSPortfolio = 0,
    eVSViews = 1,
    eVSAdvViews = 3,
    eVSTools = 7,
    eVSConfigurations = 8,
};

inline constexpr DWORD kManagementViewId = 0x10000; // (0, 1)
inline constexpr DWORD kReportsViewId = 0x20000;    // (0, 2)
inline constexpr DWORD kCurrentViewId = 0xFFFFFFFF;

// The server files as the creation error handling names them.
inline constexpr const char* kZEVAViewsFile = "ZEVAViews.dll";
inline constexpr const char* kZEVAAdvViewsFile = "ZEVAAdvViews.dll";
inline constexpr const char* kZEVAToolsFile = "ZEVATools.dll";
inline constexpr const char* kZEVAConfigFile = "ZEVAConfig.dll";

// String resources of the failure messages.
enum : UINT {
    IDS_ERROR_CREATING_ADVVIEWS = 7025,
    IDS_ERROR_CREATING_CONFIGVIEWS = 7026,
    IDS_ERROR_CREATING_TOOLVIEWS = 7027,
    IDS_ERROR_CREATING_PORTFOLIOVIEW = 7029,
    IDS_ERROR_CREATING_PORTFOLIOREPORTS = 7030,
};

class CZEVAViewHandler : public CWnd {
public:
    CZEVAViewHandler();
    ~CZEVAViewHandler() override;
    CZEVAViewHandler(const CZEVAViewHandler&) = delete;
    CZEVAViewHandler& operator=(const CZEVAViewHandler&) = delete;

    // Both set before Initialize; both stay the caller's.
    void SetHost(IViewHandlerHost* host) { m_pHost = host; }
    void SetPortfolioViewFactory(IPortfolioViewFactory* factory) { m_pViewFactory = factory; }
    // Whether a server counts as installed (its class registered or its module in the module
    // folder); tests stand in for it, since the build tree's module folder holds every server.
    using InstalledCheck = bool (*)(REFCLSID clsid, const char* file);
    void SetInstalledCheck(InstalledCheck check) { m_pInstalledCheck = check; }

    // Once, from the main view's initial update: creates the views and servers, builds the tree
    // and shows the portfolio management view. Only the document's path name is read.
    void Initialize(CDocument* document, CWnd* ownerView, CZEVAProgMngr* programManager,
                    CCOMContainer* container, CTreeCtrlExt* tree, CProgressCtrlExt* headerBar, CWnd* viewArea,
                    CStaticExt* messageWindow, CPushPinButton* pin, CChartCtrl* chartControl);
    // Builds the tree again with the current navigation setting and shows the current view.
    void RebuildNavigationTree();

    void SelectView(WORD group, WORD index, BOOL select);
    void SelectManagementView();
    int GetViewServer(DWORD viewId = kCurrentViewId);
    // Upper-cases and trims the request's text in place.
    void ShowViewInfo(TViewRequest* request);
    void LinkTradeSystem(CCOMContainer* source);
    void Resize(int dx, int dy);
    void SetOptimizedTraining(LONG value);
    void OnPushPinClicked();
    void SetToolsURL(const CString& url);
    void ShowFundamentalsItem(BOOL show);
    void SetAtHome(BOOL atHome);
    void SetExportToLWK(BOOL exportToLWK);
    void PostToPortfolioView(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT SendToPortfolioView(UINT message, WPARAM wParam, LPARAM lParam);
    void ShowNoLevel2Message(const CString& symbol);
    void UpdatePortfolioCommand(int index, CCmdUI* state);
    void DestroyPortfolioViews();
    void CheckCurrentSolution();
    void UpdateTreeItemStates();
    void UpdateHeaderText();

    DWORD GetCurrentView() const { return m_dwCurrentView; }
    DWORD GetPreviousView() const { return m_dwPreviousView; }
    void SetPreviousView(DWORD view) { m_dwPreviousView = view; }
    DWORD GetLastShownView() const { return m_dwLastShownView; }
    void SetLastShownView(DWORD view) { m_dwLastShownView = view; }
    BOOL IsRebuilding() const { return m_bRebuilding; }
    BOOL IsFundamentalsItemShown() const { return m_bFundamentalsShown; }
    CCOMContainer& GetContainer() { return m_Container; }
    IPortfolioManagementView* GetManagementView() const { return m_pManagementView.get(); }
    IPortfolioReportsView* GetReportsView() const { return m_pReportsView.get(); }
    IZEVAViews* GetViewsServer() const { return m_pViews.Get(); }
    IZEVAAdvViews* GetAdvViewsServer() const { return m_pAdvViews.Get(); }
    IZEVATools* GetToolsServer() const { return m_pTools.Get(); }
    IZEVAConfigurations* GetConfigurationsServer() const { return m_pConfigurations.Get(); }

protected:
    void CreateViewServers();
    void CreatePortfolioManagementView();
    BOOL CreatePortfolioReportsView();
    void BuildNavigationTree();
    void ShowCurrentView();
    void CollapseOtherBranches();
    CPortfolio* GetPortfolio() const;

    DECLARE_MESSAGE_MAP()

private:
    // Creates the class, runs it and asks for the interface; S_OK only when all three succeeded.
    template <class I> static HRESULT CreateServer(REFCLSID clsid, ComPtr<I>& server);
    // The creation of a server with a message: absent when not installed, else one more try
    // after the creation error handling asked for it, then the message.
    template <class I>
    BOOL CreateReportedServer(REFCLSID clsid, const char* file, UINT messageId, ComPtr<I>& server);
    void SetPortfolioRootImage(int image);
    BOOL Ask(DWORD viewId, int code);

    CCOMContainer m_Container;
    std::unique_ptr<IPortfolioManagementView> m_pManagementView;
    std::unique_ptr<IPortfolioReportsView> m_pReportsView;
    CCoInitializer m_CoInitializer{TRUE, COINIT_APARTMENTTHREADED};
    ComPtr<IZEVAViews> m_pViews;
    ComPtr<IZEVAAdvViews> m_pAdvViews;
    ComPtr<IZEVATools> m_pTools;
    ComPtr<IZEVAConfigurations> m_pConfigurations;
    HTREEITEM m_hPortfolioRoot = nullptr;
    HTREEITEM m_hSecurityItems[6] = {};         // [0] "ZEVA", [2] "Fundamental Information"
    HTREEITEM m_hPredictionSystemItems[7] = {}; // [0] "Prediction System"
    HTREEITEM m_hTradeSystemItems[5] = {};      // [0] "Trade System"
    CDocument* m_pDocument = nullptr;
    CWnd* m_pOwnerView = nullptr;
    CZEVAProgMngr* m_pProgramManager = nullptr;
    CTreeCtrlExt* m_pTree = nullptr;
    CProgressCtrlExt* m_pHeaderBar = nullptr;
    CWnd* m_pViewArea = nullptr;
    CStaticExt* m_pMessageWindow = nullptr;
    CPushPinButton* m_pPin = nullptr;
    CChartCtrl* m_pChartControl = nullptr;
    int m_nRedirectDepth = -1;
    DWORD m_dwCurrentView = kManagementViewId;
    DWORD m_dwPreviousView = kCurrentViewId;
    DWORD m_dwLastShownView = kManagementViewId;
    BOOL m_bAtHome = TRUE;
    BOOL m_bFundamentalsShown = TRUE;
    BOOL m_bRebuilding = FALSE;

    IViewHandlerHost* m_pHost = nullptr;
    IPortfolioViewFactory* m_pViewFactory = nullptr;
    InstalledCheck m_pInstalledCheck = nullptr;
};
