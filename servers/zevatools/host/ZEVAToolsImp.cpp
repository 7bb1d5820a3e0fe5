#include "servers/zevatools/host/ZEVAToolsImp.h"

#include "foundation/base/SafeArray.h"
#include "foundation/programs/TViewRequest.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "platform/core/WinMessages.h"
#include "servers/zevatools/host/ToolsBase.h"
#include "servers/zevatools/web/ToolWebBrowser.h"
#include "uilib/StaticExt.h"
#include "uilib/TreeCtrlExt.h"

namespace {

constexpr int kNoTreeItem = -1;
constexpr int kRootImage = 28;

struct TToolRow {
    const char* treeText; // null: no tree item
    int image;
    const char* header;
    const char* failureName;
};

// By host index; index 0 is the group's root.
constexpr TToolRow kTools[] = {
    {"Tools", kRootImage, " Tools", nullptr},
    {"ZEVA Forum", 53, " ZEVA Online Forum", "ZEVA Forum"},
    {"Advanced Charting", 29, " Advanced Charting", "Advanced Charting"},
    {"Quick Analysis", 31, " Quick Analysis", "Quick Analysis"},
    {"Brokerage Ratings", 30, " Brokerage Ratings Analysis", "Brokerage Ratings Analysis"},
    {"Earnings Analysis", 2, " Earnings Analysis", "Earnings Analysis"},
    {"Profit/Loss Calculator", 1, " Profit and Loss Calculator", "Profit and Loss Calculator"},
    {"Max DrawDown", 32, " Max DrawDown", "Max Drawdown"},
    {"Stops & Exits", 33, " Calculate Stops && Exits", "Calculate Stops && Exits"},
    {"Price Difference", 3, " Price Difference Histogram", "Price Difference Histogram"},
    {"Auto Correlation", 34, " Auto Correlation Analysis", "Auto Correlation Analysis"},
    {"Cross Correlation", 35, " Cross Correlation Analysis", "Cross Correlation Analysis"},
    {"Volatility Analysis", 36, " Volatility Analysis", "Volatility Analysis"},
    {"Cycle Analysis", 3, " Cycle Analysis", "Cycle Analysis"},
    {"Chance of Success", 37, " Chance of Success", "Chance of Success"},
    {nullptr, kNoTreeItem, " Retirement Calculator", "Retirement Calculator"},
    {"Stock Pre-Screener", 48, " Stock Pre-Screener for ZEVA Files", "Stock PreScreener"},
    {"Web Browser", 20, " Web Browser", "Web Browser"},
};
static_assert(sizeof kTools / sizeof kTools[0] == CZEVAToolsImp::kToolCount + 1);

// The orders in which the tools are shown, resized and destroyed.
constexpr int kShowOrder[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 1};
constexpr int kResizeOrder[] = {2, 3, 4, 5, 6, 7, 8, 11, 9, 10, 12, 13, 14, 15, 16, 17, 1};

// The tools that ignore a view request.
constexpr int kNoViewRequest[] = {4, 5, 11, 14, 15};

// The items of the basic navigation, the advanced navigation's additions and the closing item.
constexpr int kBasicItems[] = {1, 2, 3, 4, 5};
constexpr int kAdvancedItems[] = {6, 7, 8, 9, 10, 11, 12, 13, 14};
constexpr int kPreScreenerItem = 16;
constexpr DWORD kForumView = CZEVAToolsImp::ToolView(1);

bool IsToolIndex(int index)
{
    return index >= 1 && index <= CZEVAToolsImp::kToolCount;
}

} // namespace

BEGIN_MESSAGE_MAP(CZEVAToolsImp, CWnd)
ON_WM_DESTROY()
ON_MESSAGE(UM_FILEINITIALIZED, &CZEVAToolsImp::OnFileInitialized)
END_MESSAGE_MAP()

CZEVAToolsImp::CZEVAToolsImp() : m_ToolFactory(DefaultToolFactory()) {}

TToolFactory& CZEVAToolsImp::DefaultToolFactory()
{
    static TToolFactory factory = &CreateToolObject;
    return factory;
}

void CZEVAToolsImp::SetDefaultToolFactory(TToolFactory factory)
{
    DefaultToolFactory() = factory ? std::move(factory) : TToolFactory(&CreateToolObject);
}

CZEVAToolsImp::~CZEVAToolsImp()
{
    Unregister();
    DestroyTools();
    m_COMContainer.ReleaseAll();
    if (GetSafeHwnd()) DestroyWindow();
}

void CZEVAToolsImp::Unregister()
{
    if (m_pProgMngr && GetSafeHwnd()) m_pProgMngr->UnregisterWindow(this, kZEVAToolsImpName);
}

int CZEVAToolsImp::Initialize(CWnd* parent, CTreeCtrlExt* tree, CWnd* viewCtrl, CStaticExt* messageCtrl,
                              CPortfolio* portfolio, CZEVAProgMngr* progMngr, CCOMContainer* container)
{
    if (m_bCreated == 1) return 1;
    m_pParentWnd = parent;
    m_pTreeCtrl = tree;
    m_pViewCtrl = viewCtrl;
    m_pMessageCtrl = messageCtrl;
    m_pPortfolio = portfolio;
    m_pProgMngr = progMngr;
    if (container) m_COMContainer.AssignFrom(*container);
    const HWND parentHwnd = parent ? parent->GetSafeHwnd() : nullptr;
    m_bCreated = parentHwnd && CreateEx(0, nullptr, kZEVAToolsImpName, WS_CHILD, 0, 0, 0, 0, parentHwnd,
                                        nullptr, nullptr)
                     ? 1
                     : 0;
    if (m_bCreated != 1) return 0;
    if (m_pProgMngr) m_pProgMngr->RegisterWindow(this, kZEVAToolsImpName);
    // These two watch their web pages from the start, shown or not; a failure is silent.
    for (int index : {kBrokerageRatingsTool, kEarningsTool})
        if (!m_pTools[index]) MakeTool(index);
    return m_bCreated;
}

// ---- views ------------------------------------------------------------------------------------------

LONG CZEVAToolsImp::IsMyView(DWORD view)
{
    return LOWORD(view) == kToolsGroup && HIWORD(view) <= kToolCount ? 1 : 0;
}

CString CZEVAToolsImp::GetHeaderText(DWORD view)
{
    return IsMyView(view) ? kTools[HIWORD(view)].header : "";
}

CToolsBase* CZEVAToolsImp::GetTool(int index) const
{
    return IsToolIndex(index) ? m_pTools[index] : nullptr;
}

void CZEVAToolsImp::AddToolViews(int viewConfiguration)
{
    if (!m_pTreeCtrl) return;
    CTreeCtrlExt& tree = *m_pTreeCtrl;
    const HTREEITEM root =
        tree.InsertItemByData(kToolsGroup, 0, kTools[0].treeText, kTools[0].image, nullptr);
    tree.SetItemBold(root, TRUE);
    auto add = [&](int index) {
        tree.InsertItemByData(kToolsGroup, index, kTools[index].treeText, kTools[index].image, root);
    };
    for (int index : kBasicItems)
        add(index);
    if (viewConfiguration == 1)
        for (int index : kAdvancedItems)
            add(index);
    add(kPreScreenerItem);
    if (m_pProgMngr && m_pProgMngr->m_bIntegrateBrowser == 1) add(kWebBrowserTool);
}

void CZEVAToolsImp::RemoveTool(int index)
{
    if (m_pTools[index] && m_pTools[index]->GetSafeHwnd()) m_pTools[index]->DestroyWindow();
    SafeDelete(m_pTools[index]);
}

BOOL CZEVAToolsImp::MakeTool(int index)
{
    try {
        m_pTools[index] = m_ToolFactory ? m_ToolFactory(index) : nullptr;
    } catch (...) {
        m_pTools[index] = nullptr;
    }
    if (!m_pTools[index]) return FALSE;
    if (m_pTools[index]->Create(m_pParentWnd, m_pViewCtrl, m_pPortfolio, m_pProgMngr, &m_COMContainer) == 1)
        return TRUE;
    RemoveTool(index);
    if (m_pTreeCtrl) m_pTreeCtrl->DeleteItemByData(kToolsGroup, static_cast<WORD>(index), m_CurrentView);
    return FALSE;
}

void CZEVAToolsImp::ShowMessage(const CString& text)
{
    if (!m_pMessageCtrl || !m_pMessageCtrl->GetSafeHwnd()) return;
    m_pMessageCtrl->SetText(text);
    m_pMessageCtrl->ShowWindow(SW_SHOW);
}

BOOL CZEVAToolsImp::HandleTreeViewChanged(DWORD view)
{
    if (m_bCreated != 1) return FALSE;
    m_CurrentView = view;
    m_nCurrentTool = LOWORD(view) == kToolsGroup ? HIWORD(view) : -1;
    const int index = m_nCurrentTool;
    if (IsToolIndex(index) && !m_pTools[index] && !MakeTool(index)) {
        CString text;
        text.Format("An error has occured creating the\n%s Tool.\nThis Tool will not be Available",
                    kTools[index].failureName);
        ShowMessage(text);
    }
    BOOL shown = FALSE;
    for (int i : kShowOrder)
        if (m_pTools[i]) shown = m_pTools[i]->ShowTool(view == ToolView(i) ? SW_SHOW : SW_HIDE);
    return shown;
}

void CZEVAToolsImp::Resize(int dx, int dy)
{
    for (int i : kResizeOrder)
        if (m_pTools[i]) m_pTools[i]->ResizeTool(dx, dy, TRUE);
}

void CZEVAToolsImp::ShowViewInfo(const TViewRequest* request)
{
    const int index = m_nCurrentTool;
    if (!request || !IsToolIndex(index) || !m_pTools[index] || index == 1 || index == kWebBrowserTool) return;
    for (int ignoring : kNoViewRequest)
        if (index == ignoring) return;
    m_pTools[index]->OnViewRequest(request);
}

void CZEVAToolsImp::SetURL(const CString& url)
{
    if (m_pTools[kWebBrowserTool]) m_pTools[kWebBrowserTool]->Navigate(url);
}

void CZEVAToolsImp::ActivateWebBrowser(LONG activate)
{
    if (auto* browser = dynamic_cast<CToolWebBrowser*>(m_pTools[kWebBrowserTool]); browser && m_pProgMngr) {
        browser->SetHomePage(m_pProgMngr->GetWebBrowserHomePage());
        browser->SetAutoRefresh(m_pProgMngr->m_bAutoRefreshWebBrowser);
        browser->SetAutoRefreshInterval(m_pProgMngr->m_nAutoRefreshWebBrowserInterval);
    }
    if (!m_pTreeCtrl) return;
    CTreeCtrlExt& tree = *m_pTreeCtrl;
    if (activate == 1) {
        if (tree.FindItemByData(kToolsGroup, kWebBrowserTool)) return;
        const HTREEITEM root = tree.FindFirstItemOfGroup(kToolsGroup);
        tree.InsertItemByData(kToolsGroup, kWebBrowserTool, kTools[kWebBrowserTool].treeText,
                              kTools[kWebBrowserTool].image, root);
        return;
    }
    if (m_CurrentView == ToolView(kWebBrowserTool)) {
        tree.SelectItemByData(kToolsGroup, HIWORD(kForumView), m_CurrentView, TRUE);
        m_nCurrentTool = HIWORD(m_CurrentView);
    }
    tree.DeleteItemByData(kToolsGroup, kWebBrowserTool, m_CurrentView);
    RemoveTool(kWebBrowserTool);
}

void CZEVAToolsImp::DestroyTools()
{
    for (int i : kResizeOrder)
        if (m_pTools[i] && m_pTools[i]->GetSafeHwnd()) m_pTools[i]->DestroyWindow();
    for (int i : kResizeOrder)
        SafeDelete(m_pTools[i]);
}

void CZEVAToolsImp::OnDestroy()
{
    Unregister();
    DestroyTools();
    CWnd::OnDestroy();
}

LRESULT CZEVAToolsImp::OnFileInitialized(WPARAM, LPARAM)
{
    return 0;
}
