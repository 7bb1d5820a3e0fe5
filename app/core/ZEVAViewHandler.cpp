/*
 * Runs the navigation tree and the views behind it: creates the view servers and portfolio views,
 * fills the tree and turns a selected item into a shown view. A view id holds the group in its low
 * word and the index in its high word, and m_dwCurrentView carries it between the methods.
 * Initialize comes first, since it stores the windows and creates the servers that then add their
 * tree items. Selections end in ShowCurrentView, which resolves folders, finds the owning server
 * and informs the views and the header. While m_bRebuilding is set, selecting and showing do
 * nothing.
 */
#include "app/core/ZEVAViewHandler.h"

#include <sys/stat.h>

#include "app/core/PushPinButton.h"
#include "foundation/base/NumberFormat.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/ServerCreation.h"
#include "platform/core/Bstr.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/Registry.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Frame.h"
#include "platform/module/ModuleState.h"
#include "platform/module/Profile.h"
#include "portfolio/Portfolio.h"
#include "uilib/ProgressCtrlExt.h"
#include "uilib/StaticExt.h"
#include "uilib/TreeCtrlExt.h"

namespace {

constexpr LPCSTR kSettings = "Settings";
// The value of section Settings that remembers the last item shown in each group.
constexpr LPCSTR kLastViewOfGroup[] = {
    "LastZEVAPortfolioView",  "LastZEVAView",          "LastPredSysView",
    "LastZEVAAdvView",        "LastPredSysConfigView", "LastTradeSysView",
    "LastTradeSysConfigView", "LastZEVAToolView",      "LastZEVAConfigView",
};
// The highest index into kLastViewOfGroup and also the group that has "Options" folders.
// ShowCurrentView compares with it before indexing, so it has to grow with the table.
constexpr WORD kLastGroup = 8;
// Bounds the chain of folder redirects in ShowCurrentView. The first call counts as 0, its
// redirects as 1 and 2; a further one falls back to the management view.
constexpr int kMaxRedirectDepth = 2;

constexpr int kImagePortfolio = 10;
constexpr int kImagePortfolioOpen = 9;

CString LoadResourceText(UINT id)
{
    // Holds 1023 characters and the terminator; LoadString cuts off a longer text. A missing
    // resource gives an empty string.
    char buffer[1024] = {};
    const int n = ::LoadString(AfxFindResourceHandle(), id, buffer, sizeof buffer);
    return n > 0 ? CString(buffer, n) : CString();
}

void ShowMessage(UINT id)
{
    AfxMessageBox(LoadResourceText(id), MB_OK);
}

// The code goes in as a signed decimal.
void ShowMessage(UINT id, HRESULT hr)
{
    CString text;
    // The resource text serves as the format, so it needs exactly one integer field. E_FAIL
    // (0x80004005), for example, appears as -2147467259.
    text.Format(LoadResourceText(id).GetString(), static_cast<int>(hr));
    AfxMessageBox(text, MB_OK);
}

// A directory with the right name does not count, and neither does an empty path.
bool IsRegularFile(const CString& path)
{
    struct stat st {};
    return !path.IsEmpty() && ::stat(path.GetString(), &st) == 0 && S_ISREG(st.st_mode);
}

// A server is installed when its class is registered or its module lies in the module folder.
bool IsServerInstalled(REFCLSID clsid, const char* file)
{
    // Only the key's existence is tested; the module path stored in it is not read. When the key
    // is missing, the module file decides.
    const CString key = CString("CLSID\\") + GuidToString(clsid) + "\\InprocServer32";
    HKEY hkey = nullptr;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, key, 0, KEY_READ, &hkey) == ERROR_SUCCESS) {
        RegCloseKey(hkey);
        return true;
    }
    return IsRegularFile(GetInstalledServerPath(file));
}

// Only these two codes can mean an absent server. Other failures go on to the repair attempt and
// the message in CreateReportedServer.
bool IsNotInstalledCode(HRESULT hr)
{
    return hr == REGDB_E_CLASSNOTREG || hr == HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
}

// Takes over the BSTR and frees it, so the caller must not use it afterwards. Null gives an empty
// string, and SysFreeString accepts null.
CString TakeText(BSTR text)
{
    CString out = text ? CString(text, static_cast<int>(SysStringLen(text))) : CString();
    SysFreeString(text);
    return out;
}

} // namespace

BEGIN_MESSAGE_MAP(CZEVAViewHandler, CWnd)
END_MESSAGE_MAP()

CZEVAViewHandler::CZEVAViewHandler() = default;

// The order matters. The portfolio views go first because they were given the address of
// m_Container. The container and the servers, in reverse order of creation, must let go of their
// interfaces before COM is uninitialized.
CZEVAViewHandler::~CZEVAViewHandler()
{
    DestroyPortfolioViews();
    m_Container.ReleaseAll();
    m_pConfigurations.Reset();
    m_pTools.Reset();
    m_pAdvViews.Reset();
    m_pViews.Reset();
    m_CoInitializer.Uninitialize();
}

// ---- creation --------------------------------------------------------------------------------------

template <class I> HRESULT CZEVAViewHandler::CreateServer(REFCLSID clsid, ComPtr<I>& server)
{
    // Creates the object as IUnknown, puts it in the running state and only then asks for the
    // wanted interface. Any result but S_OK, even another success code, leaves server empty, so
    // callers compare with S_OK instead of using SUCCEEDED.
    server.Reset();
    ComPtr<IUnknown> object;
    HRESULT hr = ::CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, object.GetVoidAddressOf());
    if (hr == S_OK) hr = OleRun(object.Get());
    if (hr == S_OK) hr = object->QueryInterface(QxIidOf<I>(), server.GetVoidAddressOf());
    if (hr != S_OK) server.Reset();
    return hr;
}

// Creates a server with at most two tries. One that is not installed returns FALSE without a word;
// for other failures HandleCreateInstanceError may put things right, and its answer 1 leads to the
// second try. If that fails too, the user sees the message with the last code. On FALSE, server is
// empty.
template <class I>
BOOL CZEVAViewHandler::CreateReportedServer(REFCLSID clsid, const char* file, UINT messageId,
                                            ComPtr<I>& server)
{
    HRESULT hr = CreateServer(clsid, server);
    if (hr == S_OK) return TRUE;
    // A server that is not installed (as while it is still to be built) is simply absent.
    if (IsNotInstalledCode(hr) && !(m_pInstalledCheck ? m_pInstalledCheck : IsServerInstalled)(clsid, file))
        return FALSE;
    if (HandleCreateInstanceError(hr, file, &m_CoInitializer, 0, CString()) == 1)
        hr = CreateServer(clsid, server);
    if (hr == S_OK) return TRUE;
    server.Reset();
    ShowMessage(messageId, hr);
    return FALSE;
}

CPortfolio* CZEVAViewHandler::GetPortfolio() const
{
    // Asked of the host each time and not stored, so a changed portfolio is picked up. Callers
    // must allow for null.
    return m_pHost ? m_pHost->GetPortfolio() : nullptr;
}

void CZEVAViewHandler::CreatePortfolioManagementView()
{
    if (m_pViewFactory) {
        std::unique_ptr<IPortfolioManagementView> view = m_pViewFactory->NewManagementView();
        // The view is kept only when Create returns 1. Otherwise the local pointer destroys it at
        // the end of the block and m_pManagementView stays empty.
        if (view && view->Create(m_pOwnerView, m_pViewArea, &m_Container, m_pProgramManager) == 1) {
            // SetAtHome may have run before there was a view; the remembered state is handed over
            // here.
            view->SetAtHome(m_bAtHome);
            m_pManagementView = std::move(view);
        }
        if (!m_pManagementView) ShowMessage(IDS_ERROR_CREATING_PORTFOLIOVIEW);
    }
    // The portfolio gets the view's window, or null when there is none, so it never keeps an older
    // pointer. DestroyPortfolioViews takes it back.
    if (CPortfolio* portfolio = GetPortfolio())
        portfolio->PortfolioView = m_pManagementView ? m_pManagementView->GetWnd() : nullptr;
}

// Made on demand, when the reports item is first shown; later calls find the view and return TRUE
// at once. FALSE makes ShowCurrentView remove the item.
BOOL CZEVAViewHandler::CreatePortfolioReportsView()
{
    if (m_pReportsView) return TRUE;
    if (!m_pViewFactory) return FALSE;
    std::unique_ptr<IPortfolioReportsView> view = m_pViewFactory->NewReportsView();
    if (view && view->Create(m_pOwnerView, m_pViewArea, GetPortfolio(), m_pProgramManager, &m_Container) == 1)
        m_pReportsView = std::move(view);
    return m_pReportsView != nullptr;
}

void CZEVAViewHandler::CreateViewServers()
{
    // Comes before the servers, so the portfolio passed to them below already knows its view.
    CreatePortfolioManagementView();

    const HWND parent = m_pOwnerView ? m_pOwnerView->GetSafeHwnd() : nullptr;
    CPortfolio* const portfolio = GetPortfolio();

    // The program runs without the views server when it cannot be created; nothing is said.
    if (CreateServer(CLSID_ZEVAViews, m_pViews) == S_OK)
        ThrowIfFailed(m_pViews->Initialize(parent, m_pTree, m_pViewArea, m_pChartControl, m_pMessageWindow,
                                           portfolio, m_pProgramManager, &m_Container));

    // Failing to create a server is tolerated, and the pointer simply stays empty. A server that
    // was created but cannot be initialized is an error and goes through ThrowIfFailed.
    if (CreateReportedServer(CLSID_ZEVAAdvViews, kZEVAAdvViewsFile, IDS_ERROR_CREATING_ADVVIEWS, m_pAdvViews))
        ThrowIfFailed(m_pAdvViews->Initialize(parent, m_pTree, m_pViewArea, m_pMessageWindow, portfolio,
                                              m_pProgramManager, &m_Container));

    if (CreateReportedServer(CLSID_ZEVATools, kZEVAToolsFile, IDS_ERROR_CREATING_TOOLVIEWS, m_pTools))
        ThrowIfFailed(m_pTools->Initialize(parent, m_pTree, m_pViewArea, m_pMessageWindow, portfolio,
                                           m_pProgramManager, &m_Container));

    if (CreateReportedServer(CLSID_ZEVAConfigurations, kZEVAConfigFile, IDS_ERROR_CREATING_CONFIGVIEWS,
                             m_pConfigurations))
        ThrowIfFailed(m_pConfigurations->Initialize(parent, m_pTree, m_pViewArea, m_pMessageWindow,
                                                    m_pProgramManager, &m_Container));
}

void CZEVAViewHandler::Initialize(CDocument* document, CWnd* ownerView, CZEVAProgMngr* programManager,
                                  CCOMContainer* container, CTreeCtrlExt* tree, CProgressCtrlExt* headerBar,
                                  CWnd* viewArea, CStaticExt* messageWindow, CPushPinButton* pin,
                                  CChartCtrl* chartControl)
{
    m_pDocument = document;
    m_pOwnerView = ownerView;
    m_pProgramManager = programManager;
    m_pTree = tree;
    m_pHeaderBar = headerBar;
    m_pViewArea = viewArea;
    m_pMessageWindow = messageWindow;
    m_pPin = pin;
    m_pChartControl = chartControl;
    // Must precede CreateViewServers, because the views and servers are initialized with the
    // address of m_Container and expect it to be filled.
    if (container) m_Container.AssignFrom(*container);

    // The servers have to exist before the tree is built, since BuildNavigationTree lets each one
    // add its own items.
    CreateViewServers();
    BuildNavigationTree();
    m_dwCurrentView = kManagementViewId;
    m_dwLastShownView = kManagementViewId;
    if (!m_bRebuilding) {
        if (m_pTree) m_pTree->SelectItemByData(0, 1, m_dwCurrentView, TRUE);
        ShowCurrentView();
    }
    // GetViewServer reads kCurrentViewId as "the current view", so at the start no earlier view is
    // named.
    m_dwPreviousView = kCurrentViewId;
}

// ---- the navigation tree ---------------------------------------------------------------------------

void CZEVAViewHandler::SetPortfolioRootImage(int image)
{
    if (!m_pTree || !m_hPortfolioRoot) return;
    TVITEM item{};
    item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    item.hItem = m_hPortfolioRoot;
    // The normal and the selected image are set alike, so the root's look depends on the view
    // shown and not on where the selection stands.
    item.iImage = image;
    item.iSelectedImage = image;
    m_pTree->SetItem(&item);
}

void CZEVAViewHandler::BuildNavigationTree()
{
    if (!m_pTree) return;
    // Emptying and filling the tree can move the selection. The flag makes SelectView and
    // ShowCurrentView return meanwhile, so no view is shown for an item about to vanish.
    m_bRebuilding = TRUE;
    m_pTree->DeleteAllItems();
    // DeleteAllItems has made the stored handles invalid, so they are all cleared before new items
    // are inserted.
    m_hPortfolioRoot = nullptr;
    for (HTREEITEM& item : m_hSecurityItems)
        item = nullptr;
    for (HTREEITEM& item : m_hPredictionSystemItems)
        item = nullptr;
    for (HTREEITEM& item : m_hTradeSystemItems)
        item = nullptr;

    m_hPortfolioRoot = m_pTree->InsertItemByData(0, 0, "Portfolio", -1, nullptr);
    SetPortfolioRootImage(kImagePortfolio);
    m_pTree->SetItemBold(m_hPortfolioRoot, TRUE);
    // The management item appears only when its view could be created. The reports item is always
    // added, as its view is created on first use.
    if (m_pManagementView) m_pTree->InsertItemByData(0, 1, "Management", 11, m_hPortfolioRoot);
    m_pTree->InsertItemByData(0, 2, "Reports", 12, m_hPortfolioRoot);

    m_hSecurityItems[0] = m_pTree->InsertItemByData(1, 0, "ZEVA", 51, nullptr);
    m_hPredictionSystemItems[0] = m_pTree->InsertItemByData(2, 0, "Prediction System", 13, nullptr);
    m_hTradeSystemItems[0] = m_pTree->InsertItemByData(5, 0, "Trade System", 2, nullptr);
    m_pTree->SetItemBold(m_hSecurityItems[0], TRUE);
    m_pTree->SetItemBold(m_hPredictionSystemItems[0], TRUE);
    m_pTree->SetItemBold(m_hTradeSystemItems[0], TRUE);

    // Without a program manager the servers build their items for configuration 1.
    const INT configuration = m_pProgramManager ? m_pProgramManager->m_nViewConfiguration : 1;
    if (m_pViews) ThrowIfFailed(m_pViews->AddZEVAViews(configuration));
    if (m_pAdvViews) ThrowIfFailed(m_pAdvViews->AddZEVAAdvViews(configuration));
    if (m_pTools) ThrowIfFailed(m_pTools->AddToolViews(configuration));
    if (m_pConfigurations) ThrowIfFailed(m_pConfigurations->AddConfigViews(configuration));

    m_bRebuilding = FALSE;
    UpdateTreeItemStates();
}

void CZEVAViewHandler::RebuildNavigationTree()
{
    // Rebuilds and then returns to the view that was current, whose id survives in
    // m_dwCurrentView.
    if (!m_pTree) return;
    // The fundamentals item is the view's to add; a rebuild keeps it when it was there.
    const bool hadFundamentals = m_hSecurityItems[2] != nullptr;
    BuildNavigationTree();
    // Has to come before the selection below, because the current view may be the fundamentals
    // item itself, group 1 and index 2.
    if (hadFundamentals) ShowFundamentalsItem(TRUE);
    m_pTree->SelectItemByData(LOWORD(m_dwCurrentView), HIWORD(m_dwCurrentView), m_dwCurrentView, TRUE);
    ShowCurrentView();
}

// Greys the branches according to the open file. With a file, no quotes and a trade system that
// can train, the security and trade system items are enabled and the prediction system item is
// greyed. Without a file all of them are greyed.
void CZEVAViewHandler::UpdateTreeItemStates()
{
    if (!m_pTree) return;
    int entries = 0;
    if (m_Container.m_pTickerbook) ThrowIfFailed(m_Container.m_pTickerbook->get_Entries(&entries));
    LONG canTrain = 0;
    LONG isTraining = 0;
    // Without a trade system both answers stay 0, and the trade system branch is greyed.
    if (ITradeSystemBase* system = m_Container.m_pTradeSystemBase) {
        ThrowIfFailed(system->get_CanTrain(&canTrain));
        ThrowIfFailed(system->get_IsTraining(&isTraining));
    }
    const BOOL hasFile = m_pDocument && !m_pDocument->GetPathName().IsEmpty();
    const BOOL dataPresent = hasFile && entries > 0;
    const BOOL tradeActive = hasFile && (canTrain == 1 || isTraining == 1);
    m_pTree->EnableItem(m_hSecurityItems[0], dataPresent || tradeActive, FALSE);
    m_pTree->EnableItem(m_hSecurityItems[2], dataPresent || tradeActive, FALSE);
    m_pTree->EnableItem(m_hPredictionSystemItems[0], dataPresent, FALSE);
    m_pTree->EnableItem(m_hTradeSystemItems[0], tradeActive, FALSE);
}

void CZEVAViewHandler::ShowFundamentalsItem(BOOL show)
{
    m_bFundamentalsShown = show;
    if (!m_pTree) return;
    if (show == 1) {
        // The search prevents a second item when the method is called twice with show set.
        if (!m_pTree->FindItemByData(1, 2))
            m_hSecurityItems[2] =
                m_pTree->InsertItemByData(1, 2, "Fundamental Information", 17, m_hSecurityItems[0]);
    } else {
        // RebuildNavigationTree takes a non-null handle as the sign that the item is there, so it
        // must not outlive the item.
        m_hSecurityItems[2] = nullptr;
        m_pTree->DeleteItemByData(1, 2, m_dwCurrentView);
    }
}

void CZEVAViewHandler::CollapseOtherBranches()
{
    if (!m_pTree || !m_pProgramManager || m_pProgramManager->m_bAutoCollapseNavigationTree != 1) return;
    HTREEITEM top = m_pTree->GetSelectedItem();
    if (!top) return;
    // Climbs to the selected item's top-level ancestor; the loop ends when there is no parent.
    // Below, every other top-level branch is folded and this one is left alone.
    while (const HTREEITEM parent = m_pTree->GetParentItem(top))
        top = parent;
    for (HTREEITEM item = m_pTree->GetRootItem(); item; item = m_pTree->GetNextSiblingItem(item))
        if (item != top) m_pTree->Expand(item, TVE_COLLAPSE);
}

// ---- selection -------------------------------------------------------------------------------------

void CZEVAViewHandler::SelectView(WORD group, WORD index, BOOL select)
{
    if (m_bRebuilding) return;
    // Without a tree the id is packed here: group 0 and index 1 give 0x00010000. With one, the
    // tree is handed m_dwCurrentView along with the wanted item.
    if (m_pTree)
        m_pTree->SelectItemByData(group, index, m_dwCurrentView, select);
    else
        m_dwCurrentView = MAKELONG(group, index);
    ShowCurrentView();
}

// Changes the selection but, unlike SelectView, does not call ShowCurrentView; displaying the view
// is left to the caller.
void CZEVAViewHandler::SelectManagementView()
{
    if (m_pTree)
        m_pTree->SelectItemByData(0, 1, m_dwCurrentView, TRUE);
    else
        m_dwCurrentView = kManagementViewId;
}

// Asks one server whether a view is its own. A server that was not created owns nothing, so the
// answer is FALSE and the search in GetViewServer goes on.
BOOL CZEVAViewHandler::Ask(DWORD viewId, int code)
{
    LONG mine = 0;
    switch (code) {
    case eVSViews:
        if (!m_pViews) return FALSE;
        ThrowIfFailed(m_pViews->IsMyView(viewId, &mine));
        break;
    case eVSAdvViews:
        if (!m_pAdvViews) return FALSE;
        ThrowIfFailed(m_pAdvViews->IsMyView(viewId, &mine));
        break;
    case eVSTools:
        if (!m_pTools) return FALSE;
        ThrowIfFailed(m_pTools->IsMyView(viewId, &mine));
        break;
    case eVSConfigurations:
        if (!m_pConfigurations) return FALSE;
        ThrowIfFailed(m_pConfigurations->IsMyView(viewId, &mine));
        break;
    default: return FALSE;
    }
    return mine != 0;
}

int CZEVAViewHandler::GetViewServer(DWORD viewId)
{
    // The placeholder id is replaced first, since its words are no real group and index.
    if (viewId == kCurrentViewId) viewId = m_dwCurrentView;
    int owner = eVSNone;
    // The group gives a first guess, which the server must confirm. Group 0 belongs to the
    // portfolio without asking. Group 7 is put to the tools first; if they decline, or for a group
    // not listed, all four servers are asked in turn.
    switch (LOWORD(viewId)) {
    case 0: return eVSPortfolio;
    case 1:
    case 2:
    case 5: owner = eVSViews; break;
    case 3: owner = eVSAdvViews; break;
    case 4:
    case 8: owner = eVSConfigurations; break;
    case 7: owner = eVSTools; break;
    default: break;
    }
    if (owner != eVSNone && Ask(viewId, owner)) return owner;
    for (int code : {eVSViews, eVSAdvViews, eVSTools, eVSConfigurations})
        if (Ask(viewId, code)) return code;
    return eVSNone;
}

// Shows the view in m_dwCurrentView. A folder item is first exchanged for a real view by calling
// SelectView, which comes back here. Only a call that reaches the lower half shows anything, and
// it resets the redirect count.
void CZEVAViewHandler::ShowCurrentView()
{
    if (m_bRebuilding) return;
    // Stops folders that keep leading to folders. A fresh call raises the count from -1 to 0; once
    // it would reach 3, the management view, which is not a folder, ends the chain.
    if (++m_nRedirectDepth > kMaxRedirectDepth) {
        m_nRedirectDepth = 0;
        m_dwCurrentView = kManagementViewId;
    }
    // Written before folders are resolved; a redirected call writes again, so the value left
    // behind is that of the view reached.
    WriteProfileInt(kSettings, "LastView", static_cast<int>(m_dwCurrentView));
    SetPortfolioRootImage(kImagePortfolio);

    const int server = GetViewServer(m_dwCurrentView);
    // The pin belongs to the advanced views alone and is hidden for the others.
    if (m_pPin) m_pPin->ShowWindow(server == eVSAdvViews ? SW_SHOW : SW_HIDE);

    const WORD group = LOWORD(m_dwCurrentView);
    const WORD index = HIWORD(m_dwCurrentView);
    if (group <= kLastGroup) {
        const LPCSTR last = kLastViewOfGroup[group];
        // Index 0 (or, in the options, an "Options" item) is a folder: show the group's last view.
        BOOL folder = index == 0;
        int target = 0;
        if (group == kLastGroup) {
            const HTREEITEM selected = m_pTree ? m_pTree->GetSelectedItem() : nullptr;
            const CString text = selected ? m_pTree->GetItemText(selected) : CString();
            if (!folder && text == "Options") {
                folder = TRUE;
                // An "Options" item stands directly before its first real view, so one at index 4
                // leads to index 5.
                target = index + 1;
            }
        }
        if (folder) {
            // A stored 3 leads to index 3 of the group. A missing entry or a stored 0 gives 1, and
            // so does any second redirect, so a bad stored value is not tried twice.
            if (index == 0) target = static_cast<int>(GetProfileInt(kSettings, last, 1));
            if (target == 0 || m_nRedirectDepth > 0) target = 1;
            SelectView(group, static_cast<WORD>(target), TRUE);
            // The nested call has done the rest, so nothing more may happen here with the folder's
            // values.
            return;
        }
        // Reached only with a real view, so a folder's index 0 is never remembered.
        WriteProfileInt(kSettings, last, index);
        if (group == 0) {
            SetPortfolioRootImage(kImagePortfolioOpen);
            // When the reports view cannot be created, its item is removed and the method ends
            // before any server is told of the change.
            if (index == 2 && !CreatePortfolioReportsView()) {
                ShowMessage(IDS_ERROR_CREATING_PORTFOLIOREPORTS);
                if (m_pTree) m_pTree->DeleteItemByData(0, 2, m_dwCurrentView);
                return;
            }
        }
    }

    // The next call adds one and starts at 0 again, as a fresh selection.
    m_nRedirectDepth = -1;
    m_dwLastShownView = m_dwCurrentView;
    CollapseOtherBranches();
    if (m_pMessageWindow && m_pMessageWindow->GetSafeHwnd()) m_pMessageWindow->ShowWindow(SW_HIDE);

    // Every server hears of every change and shows or hides its own views.
    const DWORD view = m_dwCurrentView;
    if (m_pConfigurations) ThrowIfFailed(m_pConfigurations->HandleTreeViewChanged(view));
    if (m_pTools) ThrowIfFailed(m_pTools->HandleTreeViewChanged(view));
    if (m_pViews) ThrowIfFailed(m_pViews->HandleTreeViewChanged(view));
    if (m_pAdvViews) ThrowIfFailed(m_pAdvViews->HandleTreeViewChanged(view));

    if (m_pManagementView) m_pManagementView->ShowView(view == kManagementViewId);
    if (m_pReportsView) m_pReportsView->ShowView(view == kReportsViewId);

    UpdateHeaderText();

    if (server == eVSAdvViews && m_pAdvViews && m_pPin) {
        // Begins with the pin's own state. The server is asked after it has heard of the change,
        // so its answer fits the view now shown, and the pin follows it.
        LONG attached = m_pPin->IsPinned();
        ThrowIfFailed(m_pAdvViews->get_Attached(&attached));
        m_pPin->SetPinned(attached);
    }
}

// ---- header text -----------------------------------------------------------------------------------

void CZEVAViewHandler::UpdateHeaderText()
{
    const DWORD view = m_dwCurrentView;
    CString header;
    BSTR text = nullptr;
    switch (GetViewServer(view)) {
    case eVSPortfolio:
        header = HIWORD(view) == 1   ? " Portfolio Management"
                 : HIWORD(view) == 2 ? " Portfolio Reports"
                                     : " Portfolio View";
        break;
    case eVSViews:
        if (!m_pViews) {
            header = " ZEVA View";
            break;
        }
        ThrowIfFailed(m_pViews->GetHeaderText(view, &text));
        // GetHeaderText hands back a string the caller must free; TakeText copies and frees it,
        // here and in the branches below.
        header = TakeText(text);
        break;
    case eVSAdvViews:
        if (!m_pAdvViews) {
            header = " ZEVA Adv. View";
            break;
        }
        ThrowIfFailed(m_pAdvViews->GetHeaderText(view, &text));
        header = TakeText(text);
        break;
    case eVSTools:
        if (!m_pTools) {
            header = " Tool View";
            break;
        }
        ThrowIfFailed(m_pTools->GetHeaderText(view, &text));
        header = TakeText(text);
        break;
    case eVSConfigurations:
        if (!m_pConfigurations) {
            header = " Configuration View";
            break;
        }
        ThrowIfFailed(m_pConfigurations->GetHeaderText(view, &text));
        header = TakeText(text);
        break;
    default: {
        const HTREEITEM selected = m_pTree ? m_pTree->GetSelectedItem() : nullptr;
        header = CString(" ") + (selected ? m_pTree->GetItemText(selected) : CString());
        break;
    }
    }

    // Security views begin with the symbol's "%s's " prefix: intraday data shows its interval
    // there, and the history records the header without it.
    CString history = header;
    const CString symbol = m_Container.GetSymbol();
    // With symbol ABC and a 5 minute interval, " ABC's Chart" becomes " ABC (5 min) Chart" in the
    // header and "Chart" in the history. An interval of 0 leaves the header unchanged, and an
    // empty symbol skips the step.
    if (!symbol.IsEmpty()) {
        CString prefix;
        prefix.Format("%s's ", symbol.GetString());
        history.Replace(prefix, "");
        const int interval = m_Container.GetIntradayInterval();
        if (interval > 0) {
            CString intraday;
            intraday.Format("%s (%i min) ", symbol.GetString(), interval);
            header.Replace(prefix, intraday);
        }
    }
    if (m_pHeaderBar) m_pHeaderBar->SetText(header);
    // Trimmed after the prefix is gone, because removing it can leave a leading space.
    history.TrimLeft();
    // The header doubles an ampersand so that it is drawn and not taken as a shortcut mark; the
    // history stores it once.
    history.Replace("&&", "&");
    if (m_pHost) m_pHost->RecordViewHistory(history);

    if (m_pPin && m_pPin->GetSafeHwnd()) {
        m_pPin->Invalidate();
        // Paints the pin at once, without waiting for the next paint message.
        m_pPin->UpdateWindow();
    }
}

// ---- requests and forwards -------------------------------------------------------------------------

void CZEVAViewHandler::ShowViewInfo(TViewRequest* request)
{
    if (!request) return;
    // The text is changed in the caller's record, so every receiver below sees it trimmed and in
    // upper case.
    if (!request->Text.IsEmpty()) {
        request->Text.MakeUpper();
        request->Text.Trim();
    }
    const WORD group = request->GetGroup();
    const WORD index = request->GetIndex();
    // These two groups are selected first, so their view is already on display when the server
    // gets the request.
    if ((group == 7 || group == 3) && !m_bRebuilding) SelectView(group, index, TRUE);

    switch (GetViewServer(request->dwView)) {
    case eVSAdvViews:
        if (m_pAdvViews) ThrowIfFailed(m_pAdvViews->ShowViewInfo(request));
        break;
    case eVSTools:
        // Without a text the tool view is only selected and receives no request.
        if (m_pTools && !request->Text.IsEmpty()) ThrowIfFailed(m_pTools->ShowViewInfo(request));
        break;
    default: {
        // Sent, so the record stays valid in every handler; both the view left and the view
        // shown see it.
        const WPARAM record = reinterpret_cast<WPARAM>(request);
        if (m_pProgramManager) m_pProgramManager->SendToAll(UM_SHOWVIEWINFO, record, 0);
        if (!m_bRebuilding) SelectView(group, index, TRUE);
        if (m_pProgramManager) m_pProgramManager->SendToAll(UM_SHOWVIEWINFO, record, 0);
        break;
    }
    }
}

void CZEVAViewHandler::LinkTradeSystem(CCOMContainer* source)
{
    // Nothing happens when both containers already share the trade system, which spares the
    // refreshes below. A source holding null is allowed and removes the link.
    if (!source || source->m_pTradeSystemBase == m_Container.m_pTradeSystemBase) return;
    // The new interface is retained before the old one is released, so the container owns a
    // reference to whatever it points to at each step.
    if (source->m_pTradeSystemBase) source->m_pTradeSystemBase->AddRef();
    if (m_Container.m_pTradeSystemBase) m_Container.m_pTradeSystemBase->Release();
    m_Container.m_pTradeSystemBase = source->m_pTradeSystemBase;

    // The views are told only after m_Container holds the new pointer, since they read the trade
    // system from it.
    if (m_pManagementView) m_pManagementView->Refresh();
    if (m_pViews) ThrowIfFailed(m_pViews->LinkTradeSystem(&m_Container));
    if (m_pAdvViews) ThrowIfFailed(m_pAdvViews->LinkTradeSystem(&m_Container));
    if (m_pConfigurations) ThrowIfFailed(m_pConfigurations->LinkTradeSystem(&m_Container));
}

void CZEVAViewHandler::Resize(int dx, int dy)
{
    if (m_pManagementView) m_pManagementView->ResizeView(dx, dy);
    if (m_pReportsView) m_pReportsView->ResizeView(dx, dy);
    if (m_pViews) ThrowIfFailed(m_pViews->Resize(dx, dy));
    if (m_pAdvViews) ThrowIfFailed(m_pAdvViews->Resize(dx, dy));
    if (m_pTools) ThrowIfFailed(m_pTools->Resize(dx, dy));
    if (m_pConfigurations) ThrowIfFailed(m_pConfigurations->Resize(dx, dy));
}

void CZEVAViewHandler::SetOptimizedTraining(LONG value)
{
    if (m_pViews) ThrowIfFailed(m_pViews->put_OptimizedTraining(value));
}

void CZEVAViewHandler::OnPushPinClicked()
{
    if (!m_pAdvViews || !m_pPin) return;
    // The pin's state is offered to the server and then read back, so the button shows what the
    // server accepted and not merely what was clicked.
    ThrowIfFailed(m_pAdvViews->put_Attached(m_pPin->IsPinned()));
    LONG attached = m_pPin->IsPinned();
    ThrowIfFailed(m_pAdvViews->get_Attached(&attached));
    m_pPin->SetPinned(attached);
}

void CZEVAViewHandler::SetToolsURL(const CString& url)
{
    if (!m_pTools) return;
    // Owns the BSTR for the length of the call and frees it on return.
    CComBSTR text(url.GetString());
    ThrowIfFailed(m_pTools->put_URL(text));
}

void CZEVAViewHandler::SetAtHome(BOOL atHome)
{
    // Kept even without a view, so that CreatePortfolioManagementView can pass it to one created
    // later.
    m_bAtHome = atHome;
    WriteProfileInt(kSettings, "AtHome", atHome);
    if (m_pManagementView) m_pManagementView->SetAtHome(atHome);
}

void CZEVAViewHandler::SetExportToLWK(BOOL exportToLWK)
{
    // With a portfolio view the setting is left to it. Without one the profile entry is written
    // here, the same entry CZEVAView::SyncUploadButtons reads.
    if (m_pManagementView)
        m_pManagementView->SetExportToLWK(exportToLWK);
    else
        WriteProfileInt("PortfolioView", "ExportToLWK", exportToLWK);
}

void CZEVAViewHandler::PostToPortfolioView(UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* wnd = m_pManagementView ? m_pManagementView->GetWnd() : nullptr;
    // Returns before the message is handled, so anything wParam or lParam points to must outlive
    // this call. Without a window the message is dropped.
    if (wnd && wnd->GetSafeHwnd()) wnd->PostMessage(message, wParam, lParam);
}

LRESULT CZEVAViewHandler::SendToPortfolioView(UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* wnd = m_pManagementView ? m_pManagementView->GetWnd() : nullptr;
    // Waits for the answer. A result of 0 may also mean that there was no window to ask.
    return wnd && wnd->GetSafeHwnd() ? wnd->SendMessage(message, wParam, lParam) : 0;
}

void CZEVAViewHandler::ShowNoLevel2Message(const CString& symbol)
{
    if (m_pManagementView) m_pManagementView->ShowNoLevel2Message(symbol);
}

void CZEVAViewHandler::UpdatePortfolioCommand(int index, CCmdUI* state)
{
    // The index is the command's place in kPortfolioViewCommands. Without a view the state is left
    // untouched, so the caller checks for one beforehand.
    if (m_pManagementView) m_pManagementView->UpdatePortfolioCommand(index, state);
}

// Each window is destroyed while its view object still lives, because DestroyWindow sends messages
// to that object. Pointers are then reset, so a second call does nothing.
void CZEVAViewHandler::DestroyPortfolioViews()
{
    if (m_pManagementView) {
        CWnd* const wnd = m_pManagementView->GetWnd();
        if (wnd && wnd->GetSafeHwnd()) wnd->DestroyWindow();
        // The portfolio must not keep a pointer to a view that is gone.
        if (CPortfolio* portfolio = GetPortfolio(); portfolio && portfolio->PortfolioView == wnd)
            portfolio->PortfolioView = nullptr;
        m_pManagementView.reset();
    }
    if (m_pReportsView) {
        if (CWnd* wnd = m_pReportsView->GetWnd(); wnd && wnd->GetSafeHwnd()) wnd->DestroyWindow();
        m_pReportsView.reset();
    }
}

void CZEVAViewHandler::CheckCurrentSolution()
{
    // Without an optimiser there is no solution to look at, and the method returns silently.
    IGeneticNN* optimiser = m_Container.m_pGeneticNN;
    if (!optimiser) return;
    int solution = 0;
    ThrowIfFailed(optimiser->get_CurrentTrainingSolution(&solution));
    CCOMContainer solutionObjects;
    const HRESULT hr = optimiser->GetSolutionsInterface(solution, &solutionObjects);
    // A call that succeeds but delivers no m_pBaseNN is reported just like a failed one.
    if (FAILED(hr) || !solutionObjects.m_pBaseNN) ShowInterfaceError(CString());
    // The objects were fetched only for this test, so their interfaces are given back at once and
    // m_Container is not changed.
    solutionObjects.ReleaseAll();
}
