/*
 * Carries the behaviour that the tool dialogs share. Create stores the host's objects and makes
 * the window; the symbol-box methods turn a chosen or typed text into m_strSymbol, m_nInvestment
 * and m_pSelectedInvestment; the menu, command, quote and trade handlers then work mainly from the
 * first two. LoadToolData fills m_COMContainer, which the GetLoaded methods read, so they have
 * data only after a load. The openers and online checks are held once for the whole module, not
 * per tool. Investments are plain pointers into the portfolio, while the container's server
 * objects are released with the tool.
 */
#include "servers/zevatools/host/ToolsBase.h"

#include "foundation/base/NumberFormat.h"
#include "foundation/base/StringTable.h"
#include "foundation/files/FileTypes.h"
#include "foundation/net/OnlineChecks.h"
#include "foundation/programs/TAddSymbolsRequest.h"
#include "foundation/programs/TViewRequest.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/ProcessLaunch.h"
#include "foundation/system/RegistryAccess.h"
#include "foundation/system/ServerCreation.h"
#include "interfaces/IData.h"
#include "interfaces/IIngestor.h"
#include "interfaces/ITickerbook.h"
#include "platform/core/Bstr.h"
#include "platform/core/File.h"
#include "platform/core/Shell.h"
#include "platform/core/Time.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/CommonControlObjects.h"
#include "portfolio/Portfolio.h"
#include "portfolio/PortfolioInvestment.h"
#include "portfolio/PortfolioWebLinks.h"
#include "portfolio/ProgMngrInvestmentAdapter.h"
#include "servers/zevatools/ZEVAToolsModule.h"
#include "servers/zevatools/ZEVAToolsResource.h"
#include "servers/zevatools/host/ToolFactories.h"
#include "uilib/GraphicsWnd.h"
#include "uilib/ListCtrlExt.h"
#include "uilib/MenuExt.h"
#include "uilib/QXMessageBox.h"
#include "uilib/WindowLayout.h"

namespace {

// The position is the tool's kind, the same number that CreateToolObject switches on. Inserting a
// name in the middle would shift the names of all later tools.
constexpr const char* kToolNames[] = {
    "CZEVAToolsImp",
    "CToolForum",
    "CToolTechChart",
    "CToolQuickAnalysis",
    "CToolBrokerageRatingsAnalysis",
    "CToolEarningsAnalysis",
    "CToolProfitCalculator",
    "CToolMaxDrawDown",
    "CToolCalcExits",
    "CToolPriceDif",
    "CToolAutoCorrelation",
    "CToolCrossCorrelationAnalysis",
    "CToolVolatilityAnalysis",
    "CToolCycleAnalysis",
    "CToolChanceOfSuccess",
    "CToolRetirementCalc",
    "CToolStockPreScreener",
    "CToolWebBrowser",
};
constexpr const char* kUnknownToolName = "Unknown ZEVATool";
constexpr int kDefaultColors = 0;
constexpr int kAlertDecimals = 4;

constexpr int kBrokerageRatingsKind = 4;
constexpr int kProfitCalculatorKind = 6;
constexpr int kTechChartKind = 2;
// The keyboard's context menu opens this far inside the client corner.
constexpr int kKeyboardMenuOffset = 5;

// The web links of the menu: command and link type.
constexpr struct {
    UINT command;
    // This number is what OpenWebLink puts into the query; it has no relation to the command's own
    // value.
    int link;
} kWebLinks[] = {
    {ID_LINK_ANALYST_ESTIMATES, 0},
    {ID_LINK_ANALYST_OPINION, 1},
    {ID_LINK_CHART, 6},
    {ID_LINK_COMPETITORS, 7},
    {ID_LINK_INCOME_STATEMENT, 11},
    {ID_LINK_INSIDER_TRANSACTIONS, 13},
    {ID_LINK_KEY_STATISTICS, 14},
    {ID_LINK_MAJOR_HOLDERS, 15},
    {ID_LINK_MESSAGES, 17},
    {ID_LINK_NEWS, 22},
    {ID_LINK_PROFILE, 23},
    {ID_LINK_SEC_FILINGS, 25},
    {ID_LINK_LOOKUP_SYMBOL, 27},
    {ID_LINK_SECTOR_ANALYSIS, 32},
    {ID_LINK_STOCK_SCREENER, 34},
};

// The Tools submenu: command, the view it switches to and the kind whose own entry it is.
constexpr struct {
    UINT command;
    // The high word repeats the kind: 0x000A0007 has 0x000A, which is 10, the kind of the
    // auto-correlation entry. Keep the two columns in step.
    DWORD view;
    int kind;
} kToolSwitches[] = {
    {ID_TOOL_SWITCH_TECH_CHART, 0x00020007, 2},         {ID_TOOL_SWITCH_AUTO_CORRELATION, 0x000A0007, 10},
    {ID_TOOL_SWITCH_CROSS_CORRELATION, 0x000B0007, 11}, {ID_TOOL_SWITCH_CYCLE_ANALYSIS, 0x000D0007, 13},
    {ID_TOOL_SWITCH_MAX_DRAWDOWN, 0x00070007, 7},       {ID_TOOL_SWITCH_PRICE_DIF, 0x00090007, 9},
    {ID_TOOL_SWITCH_PROFIT_CALC, 0x00060007, 6},        {ID_TOOL_SWITCH_QUICK_ANALYSIS, 0x00030007, 3},
    {ID_TOOL_SWITCH_CALC_EXITS, 0x00080007, 8},         {ID_TOOL_SWITCH_VOLATILITY, 0x000C0007, 12},
};

// Returns a reference to one static function object, so SetOpeners can replace it for all tools by
// assigning to the result. The default is built on first use.
std::function<void(const CString&)>& UrlOpener()
{
    static std::function<void(const CString&)> opener = [](const CString& url) { ExecuteProcess(url, TRUE); };
    return opener;
}

std::function<void(const CString&)>& MailComposer()
{
    static std::function<void(const CString&)> composer = [](const CString& address) {
        UserMailMessage message;
        message.to.push_back(address);
        ComposeMailWithUserProgram(message);
    };
    return composer;
}

// ---- menu editing: by command anywhere in the tree, by position in one menu

bool RemoveCommand(HMENU menu, UINT id)
{
    // Submenus are searched before moving on, and the search stops at the first hit, so a command
    // that occurs twice loses one entry per call. An item that opens a submenu has no command of
    // its own and is therefore searched, not compared.
    for (int i = ::GetMenuItemCount(menu) - 1; i >= 0; --i) {
        if (const HMENU sub = ::GetSubMenu(menu, i)) {
            if (RemoveCommand(sub, id)) return true;
        } else if (::GetMenuItemID(menu, i) == id) {
            return ::RemoveMenu(menu, static_cast<UINT>(i), MF_BYPOSITION) != FALSE;
        }
    }
    return false;
}

// The position of the submenu whose item text is the given one; -1 when none.
int SubMenuPosition(HMENU menu, const char* text)
{
    // Only items that open a submenu can match, so a plain command with the same text is passed
    // over. The comparison is exact, including case and any ampersand in the menu text.
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
        char buffer[64] = {};
        if (::GetSubMenu(menu, i) &&
            ::GetMenuString(menu, static_cast<UINT>(i), buffer, sizeof buffer, MF_BYPOSITION) &&
            CString(buffer) == text)
            return i;
    }
    return -1;
}

// A separator has command id 0. The range check lets callers pass a computed position, such as
// count - 1 of an empty menu, which is -1 and gives false.
bool IsSeparatorAt(HMENU menu, int position)
{
    return position >= 0 && position < ::GetMenuItemCount(menu) && !::GetSubMenu(menu, position) &&
           ::GetMenuItemID(menu, position) == 0;
}

// Takes the -1 of SubMenuPosition as "nothing to remove", so the two calls can be nested without a
// test between them.
void RemoveAt(HMENU menu, int position)
{
    if (position >= 0) ::RemoveMenu(menu, static_cast<UINT>(position), MF_BYPOSITION);
}

constexpr const char* kToolsProfileKey = "Software\\Quarvex Tech\\ZEVATools\\";
constexpr int kMessageFontHeight = 30;
constexpr WORD kSaveBits = 8;
constexpr COLORREF kSaveFrame = RGB(255, 0, 0);
constexpr COLORREF kPlainFrame = RGB(0, 0, 0);
constexpr int kMessageFontWeight = 600;
// The loader's data type of doubles and its provider type for "no provider".
constexpr int kDoubleDataType = 11;
constexpr SHORT kNoProviderType = -1;

// Without a program manager the default-constructed settings are used, so callers can always pass
// the address of a real structure.
stConnectionParams ConnectionParamsOf(CZEVAProgMngr* progMngr)
{
    return progMngr ? progMngr->GetProxySettings() : stConnectionParams();
}

// The security data server's provider type for quotes from the web.
constexpr int kWebQuoteProvider = 1;

BOOL IsOnline()
{
    TOnlineCheck check;
    check.m_bQueryOnly = 1;
    return CheckOnlineStatus(&check);
}

CToolsBase::TOnlineProbe& OnlineProbe()
{
    static CToolsBase::TOnlineProbe probe = &IsOnline;
    return probe;
}

// Empty until SetOnlineChecks stores a function; GetQuote tests for that and then uses
// CheckTickerSymbolOnline.
CToolsBase::TSymbolCheck& SymbolCheck()
{
    static CToolsBase::TSymbolCheck check;
    return check;
}

// Works on its own copy, so the caller's text keeps its form: " abc " gives "ABC".
CString NormalisedSymbol(CString text)
{
    text.Trim();
    text.MakeUpper();
    return text;
}

} // namespace

// A range entry catches every id between its two ends, so the ids in the resource header must stay
// in the order these pairs assume. OnWebLink and OnSwitchTool look the id up in their tables and
// ignore one that is not listed.
BEGIN_MESSAGE_MAP(CToolsBase, CQXDialog)
ON_WM_CONTEXTMENU()
ON_MESSAGE(UM_PREPAREPOPUPMENU, &CToolsBase::OnPreparePopupMenu)
ON_COMMAND(ID_TOOL_ADD_TO_PORTFOLIO, &CToolsBase::OnAddToPortfolio)
ON_COMMAND(ID_TOOL_EDIT_INVESTMENT, &CToolsBase::OnEditInvestment)
ON_COMMAND(ID_LINK_COMPANY_WEBSITE, &CToolsBase::OnCompanyWebsite)
ON_COMMAND(ID_LINK_EMAIL_COMPANY, &CToolsBase::OnEmailCompany)
ON_COMMAND_RANGE(ID_LINK_LOOKUP_SYMBOL, ID_LINK_LOOKUP_SYMBOL, &CToolsBase::OnWebLink)
ON_COMMAND_RANGE(ID_LINK_ANALYST_ESTIMATES, ID_LINK_CHART, &CToolsBase::OnWebLink)
ON_COMMAND_RANGE(ID_LINK_COMPETITORS, ID_LINK_COMPETITORS, &CToolsBase::OnWebLink)
ON_COMMAND_RANGE(ID_LINK_INCOME_STATEMENT, ID_LINK_STOCK_SCREENER, &CToolsBase::OnWebLink)
ON_COMMAND_RANGE(ID_TOOL_SWITCH_TECH_CHART, ID_TOOL_SWITCH_VOLATILITY, &CToolsBase::OnSwitchTool)
ON_COMMAND_RANGE(ID_TRADE_BUY, ID_TRADE_SHORT, &CToolsBase::OnTrade)
END_MESSAGE_MAP()

void CToolsBase::SetOpeners(std::function<void(const CString&)> openUrl,
                            std::function<void(const CString&)> mail)
{
    // An empty function puts the default back, so a caller that replaced the openers can undo it
    // by passing two empty ones.
    UrlOpener() = openUrl ? std::move(openUrl) : [](const CString& url) { ExecuteProcess(url, TRUE); };
    MailComposer() = mail ? std::move(mail) : [](const CString& address) {
        UserMailMessage message;
        message.to.push_back(address);
        ComposeMailWithUserProgram(message);
    };
}

CString CToolsBase::GetToolName(int kind)
{
    // The table has 18 names, so 17 gives "CToolWebBrowser", while 18 and -1 both give the unknown
    // name.
    constexpr int count = static_cast<int>(sizeof kToolNames / sizeof kToolNames[0]);
    return kind >= 0 && kind < count ? kToolNames[kind] : kUnknownToolName;
}

// The name that belongs to the kind is passed on as the dialog's name. The window itself is not
// made until Create is called.
CToolsBase::CToolsBase(UINT templateId, int kind, CWnd* parent)
    : CQXDialog(GetToolName(kind), templateId, parent, nullptr, kDefaultColors), m_nKind(kind)
{}

CToolsBase::~CToolsBase()
{
    // Gives back the data and ingestor objects that InitDataHandlers created and kept for the
    // tool's whole life.
    m_COMContainer.ReleaseAll();
}

// The feed's own format applies only with a selected investment, a program manager and its setting
// at exactly 1. Otherwise fallback is used as a printf format for one double, so it must hold one
// matching field, such as "%.2f".
CString CToolsBase::FormatInvestmentPrice(double value, const char* fallback) const
{
    CString text;
    const CZEVAProgMngr* progMngr = GetProgMngr();
    if (m_pSelectedInvestment && progMngr && progMngr->m_bUseDataFeedPriceFormat == 1)
        FormatPriceFraction(value, m_pSelectedInvestment->FractionMode, m_pSelectedInvestment->PriceDecimals,
                            text);
    else
        text.Format(fallback, value);
    return text;
}

BOOL CToolsBase::IsControlOn(const CWnd& control, DISPID id)
{
    // Starts as FALSE, so a control that has no window yet reads as off.
    BOOL value = FALSE;
    if (control.GetSafeHwnd()) control.GetProperty(id, VT_BOOL, &value);
    return value ? TRUE : FALSE;
}

void CToolsBase::SetControlOn(CWnd& control, DISPID id, BOOL on)
{
    // Any non-zero value is turned into TRUE first. A control without a window is skipped and does
    // not remember the setting.
    if (control.GetSafeHwnd()) control.SetProperty(id, VT_BOOL, on ? TRUE : FALSE);
}

void CToolsBase::EnableChild(CWnd& child, BOOL enable)
{
    if (child.GetSafeHwnd()) child.EnableWindow(enable);
}

CZEVAProgMngr* CToolsBase::GetProgMngr() const
{
    // The broker is always the program manager the tool was created with.
    return static_cast<CZEVAProgMngr*>(m_pBroker);
}

// Answers 0 only when the dialog cannot be made. The host's pointers are stored before the window
// exists, because code that runs during its creation may already need them.
int CToolsBase::Create(CWnd* parent, CWnd* viewCtrl, CPortfolio* portfolio, CZEVAProgMngr* progMngr,
                       CCOMContainer* container, RECT* clientRect)
{
    m_pParentWnd = parent;
    m_pViewCtrl = viewCtrl;
    m_pPortfolio = portfolio;
    m_pBroker = progMngr;
    m_pHostContainer = container;
    if (!CDialog::Create(m_nTemplateId, parent)) return 0;
    if (m_bClientEdge == 1) ModifyStyleEx(0, WS_EX_CLIENTEDGE);
    // Measured before the move below, so the caller gets the client size the window has as created
    // and not its size over the view.
    if (clientRect) GetClientRect(clientRect);
    if (m_pViewCtrl && m_pViewCtrl->GetSafeHwnd() && m_pParentWnd) {
        CRect view;
        m_pViewCtrl->GetWindowRect(&view);
        // GetWindowRect gives screen coordinates, but a child window is placed in its parent's;
        // without the conversion the tool would land off by the parent's position on the screen.
        m_pParentWnd->ScreenToClient(&view);
        MoveWindow(view, TRUE);
    }
    // A tool without a program manager still counts as created, but it is not registered and has
    // no trade links, so OnTrade returns at once.
    if (!progMngr) return 1;
    if (!m_pTradeLinks) {
        // The adapter comes first because the links object is built on a plain pointer to it. The
        // test above keeps the pair when Create runs again.
        m_pTradeAdapter = std::make_unique<CProgMngrInvestmentAdapter>(progMngr);
        m_pTradeLinks = std::make_unique<CPortfolioWebLinks>(m_pTradeAdapter.get());
    }
    progMngr->RegisterWindow(this, m_strDialogName);
    return 1;
}

BOOL CToolsBase::ShowTool(int nCmdShow)
{
    // Remembered even when there is no window yet. The result is ShowWindow's: whether the window
    // was visible before, not whether the call worked.
    m_nShown = nCmdShow;
    return GetSafeHwnd() ? ShowWindow(nCmdShow) : FALSE;
}

// The arguments are changes, not sizes: a window 400 wide and 300 high with dx 20 and dy -10
// becomes 420 by 290, and its top left corner stays where it was.
void CToolsBase::ResizeTool(int dx, int dy, BOOL repaint)
{
    if (!GetSafeHwnd() || !m_pParentWnd || (dx == 0 && dy == 0)) return;
    CRect rect;
    GetWindowRect(&rect);
    m_pParentWnd->ScreenToClient(&rect);
    MoveWindow(rect.left, rect.top, rect.Width() + dx, rect.Height() + dy, repaint);
}

// The base has no use for a request; TakeRequestedSymbol is there for tools that accept the symbol
// in it.
void CToolsBase::OnViewRequest(const TViewRequest*) {}

// Tells how much the given rectangle must grow to match the view: a view of 800 by 600 and a
// rectangle of 780 by 590 give (20, 10). Without a view window the result is the rectangle's size
// made negative.
CSize CToolsBase::GetSizeToView(const RECT& rect) const
{
    CRect view;
    if (m_pViewCtrl && m_pViewCtrl->GetSafeHwnd()) m_pViewCtrl->GetWindowRect(&view);
    return CSize(view.Width() - (rect.right - rect.left), view.Height() - (rect.bottom - rect.top));
}

BOOL CToolsBase::PreTranslateMessage(MSG* pMsg)
{
    // Escape would end the dialog: a tool lives until its host destroys it.
    if (pMsg && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) return TRUE;
    return CQXDialog::PreTranslateMessage(pMsg);
}

// ---- investments ----------------------------------------------------------------------------------

CZEVAPortfolioInvestment* CToolsBase::GetInvestment(int index) const
{
    // With three investments, 0 to 2 are valid. A negative index means "none selected" throughout
    // this class, so it gives null and callers need only test the pointer.
    if (index < 0 || !m_pPortfolio || index >= m_pPortfolio->GetInvestmentCount()) return nullptr;
    return m_pPortfolio->GetInvestmentAt(index);
}

void CToolsBase::AddPriceAlert(int index, int variable, int condition, int action, float level)
{
    CZEVAPortfolioInvestment* investment = GetInvestment(index);
    if (!investment) return;
    // Rounded before the search, so that the comparison below sees the same value that would be
    // stored. Comparing the raw level could miss an alert that this method added earlier.
    const float rounded = RoundToPriceDecimals(level, kAlertDecimals);
    // Held from the search until after the append: released in between, another thread could add
    // the same alert and leave it there twice. The early return lets go of it through the
    // destructor.
    CSingleLock lock(&investment->Lock, TRUE);
    for (int i = 0; i < investment->AlertCount; ++i) {
        const TPriceAlert* alert = investment->GetAlert(i);
        if (alert && alert->Variable == variable && alert->Condition == condition &&
            alert->Action == action && alert->Value == rounded)
            return;
    }
    investment->AppendAlert(TPriceAlert(variable, condition, action, rounded));
}

// ---- the symbol box ---------------------------------------------------------------------------------

void CToolsBase::FillSymbolBox(CComboBox* box)
{
    // The old index is dropped first, even if the box turns out to be missing, because it may not
    // fit the portfolio any more.
    m_nInvestment = -1;
    if (!box || !box->GetSafeHwnd()) return;
    box->ResetContent();
    const int count = m_pPortfolio ? m_pPortfolio->GetInvestmentCount() : 0;
    for (int i = 0; i < count; ++i) {
        const CZEVAPortfolioInvestment* investment = m_pPortfolio->GetInvestmentAt(i);
        if (!investment || investment->IsTotalsRow) continue;
        const int entry = box->AddString(investment->GetSymbol());
        // The entry keeps the portfolio index, since its place in the box can differ from it. With
        // a totals row at index 2, the investment at index 3 becomes entry 2 of an unsorted box.
        if (entry >= 0) box->SetItemData(entry, static_cast<DWORD_PTR>(i));
    }
}

// Settles which symbol the tool works on. A selected entry wins over typed text, blank input keeps
// the earlier symbol, and typed text is then looked up among the entries. The symbol is set even
// when no entry fits; in that case the index is -1 and the investment is null.
void CToolsBase::SelectSymbolFromBox(CComboBox* box, int select)
{
    m_pSelectedInvestment = nullptr;
    m_nInvestment = -1;
    if (!box || !box->GetSafeHwnd()) return;
    int entry = box->GetCurSel();
    CString text;
    if (entry >= 0)
        box->GetLBText(entry, text);
    else
        box->GetWindowText(text);
    if (NormalisedSymbol(text).IsEmpty()) text = m_strSymbol;
    m_strSymbol = NormalisedSymbol(text);
    // Text typed by hand has no selection, so the entries are compared in normalised form: "abc "
    // finds "ABC". The loop ends at the first match because entry is then no longer negative.
    if (entry < 0 && !m_strSymbol.IsEmpty()) {
        for (int i = 0; i < box->GetCount() && entry < 0; ++i) {
            CString candidate;
            box->GetLBText(i, candidate);
            if (NormalisedSymbol(candidate) == m_strSymbol) entry = i;
        }
        // With no match entry is still -1, which clears the selection.
        if (select == 1) box->SetCurSel(entry);
    }
    // Comes after the selection, which changes the edit text itself; in the other order the
    // normalised symbol could be overwritten.
    box->SetWindowText(m_strSymbol);
    if (entry >= 0) {
        m_nInvestment = static_cast<int>(box->GetItemData(entry));
        m_pSelectedInvestment = GetInvestment(m_nInvestment);
        // The portfolio may have shrunk since the box was filled. The index is then reset, so that
        // index and pointer agree.
        if (!m_pSelectedInvestment) m_nInvestment = -1;
    }
    // Takes the focus away from the box and gives it to the tool's window.
    if (GetSafeHwnd()) SetFocus();
}

// TRUE means that path has changed and its data must be loaded anew. The same location in other
// letter case answers FALSE. A symbol without an investment empties the path, which counts as a
// change only if there was one.
BOOL CToolsBase::TakeSymbolDataPath(CComboBox* box, int select, CString& path)
{
    SelectSymbolFromBox(box, select);
    if (m_pSelectedInvestment) {
        const CString chosen = m_pSelectedInvestment->GetDataLocation();
        if (chosen.CompareNoCase(path) == 0) return FALSE;
        path = chosen;
        return TRUE;
    }
    if (path.IsEmpty()) return FALSE;
    path.Empty();
    return TRUE;
}

BOOL CToolsBase::TakeRequestedSymbol(CComboBox* box, const TViewRequest* request)
{
    if (!request || request->Text.IsEmpty()) return FALSE;
    // Clearing the selection also clears the edit text. A following SelectSymbolFromBox then finds
    // the box blank and falls back to the symbol stored here, instead of returning to the old
    // entry.
    if (box && box->GetSafeHwnd()) box->SetCurSel(-1);
    m_strSymbol = request->Text;
    return TRUE;
}

// Shows m_strSymbol in the box. A selected entry's text cannot be changed in place, so the entry
// is deleted and inserted again at the same position.
void CToolsBase::PutSymbolIntoBox(CComboBox* box)
{
    if (!box || !box->GetSafeHwnd()) return;
    const int selected = box->GetCurSel();
    if (selected < 0) {
        box->SetWindowText(m_strSymbol);
        return;
    }
    // Read before the deletion, which discards it. Without it the new entry would no longer lead
    // to its investment.
    const DWORD_PTR data = box->GetItemData(selected);
    box->DeleteString(static_cast<UINT>(selected));
    box->InsertString(selected, m_strSymbol);
    box->SetItemData(selected, data);
    box->SetCurSel(selected);
}

// Filling empties the list and drops the current index, so the symbol is written back as plain
// text. SelectSymbolFromBox has to run before m_nInvestment is valid again.
void CToolsBase::RefillSymbolBox(CComboBox* box)
{
    FillSymbolBox(box);
    if (box && box->GetSafeHwnd()) box->SetWindowText(m_strSymbol);
}

// Answers TRUE once in the tool's life, at the first SW_SHOW. Hiding the tool or showing it with
// another command does not use up that one time.
BOOL CToolsBase::IsFirstShow(int nCmdShow, UINT helpContext)
{
    if (nCmdShow != SW_SHOW || m_bFirstShowDone) return FALSE;
    m_bFirstShowDone = 1;
    m_nIDHelp = helpContext;
    return TRUE;
}

// The controls below the graph only move down by dy, while the graph grows by dx and dy into the
// space this leaves.
void CToolsBase::LayOutBelowGraph(CGraphicsWnd* graph, std::initializer_list<CWnd*> row, int dx, int dy)
{
    for (CWnd* control : row)
        OffsetChildWindow(this, control, 0, dy, FALSE, TRUE);
    if (!graph) return;
    GrowChildWindow(this, graph, dx, dy, TRUE, TRUE);
    // Follows the growth, so that the memory bitmap is made for the new size of the graph.
    graph->ResizeMemoryDC(FALSE);
}

void CToolsBase::MoveAndGrowChild(CWnd* child, int dx, int dy, int dw, int dh)
{
    if (!child || !child->GetSafeHwnd()) return;
    OffsetChildWindow(this, child, dx, dy, TRUE, TRUE);
    GrowChildWindow(this, child, dw, dh, TRUE, TRUE);
}

// Sets m_pSelectedInvestment but leaves m_nInvestment alone; a caller that wants both in step must
// store the returned index. The first match wins when a symbol occurs twice, and letter case does
// not matter.
int CToolsBase::FindInvestmentBySymbol(const CString& symbol)
{
    m_pSelectedInvestment = nullptr;
    const int count = m_pPortfolio ? m_pPortfolio->GetInvestmentCount() : 0;
    for (int i = 0; i < count; ++i) {
        CZEVAPortfolioInvestment* investment = m_pPortfolio->GetInvestmentAt(i);
        if (investment && investment->GetSymbol().CompareNoCase(symbol) == 0) {
            m_pSelectedInvestment = investment;
            return i;
        }
    }
    return -1;
}

// ---- the context menu ---------------------------------------------------------------------------------

void CToolsBase::OnContextMenu(CWnd*, CPoint pos)
{
    if (m_bContextMenuEnabled == 0 || m_nContextMenuId == -1) return;
    // Windows sends -1, -1 when the menu is opened from the keyboard. There is no mouse position
    // then, so the menu opens just inside the window's own corner.
    if (pos.x == -1 && pos.y == -1) {
        pos = CPoint(0, 0);
        ClientToScreen(&pos);
        pos.Offset(kKeyboardMenuOffset, kKeyboardMenuOffset);
    }
    CMenuExt menu(&m_MenuStyle, FALSE);
    if (!menu.LoadMenu(static_cast<UINT>(m_nContextMenuId))) return;
    menu.MakeOwnerDraw(FALSE);
    CMenuExt* popup = menu.GetSubMenu(0);
    if (!popup) return;
    // Sent, not posted: the handler must have finished removing entries before the menu is shown.
    // The popup belongs to the local menu object, which would be gone by the time a posted message
    // arrived.
    SendMessage(UM_PREPAREPOPUPMENU, reinterpret_cast<WPARAM>(popup), 0);
    ::TrackPopupMenu(popup->GetSafeHmenu(), TPM_RIGHTBUTTON, pos.x, pos.y, 0, m_hWnd, nullptr);
}

LRESULT CToolsBase::OnPreparePopupMenu(WPARAM wParam, LPARAM)
{
    PreparePopupMenu(reinterpret_cast<CMenuExt*>(wParam));
    return 0;
}

// Cuts the loaded menu down to what fits the tool, its symbol and its investment. Entries are only
// removed, never added, so the menu resource must hold all of them. Positions shift with each
// removal, which is why submenus are looked up again by text.
void CToolsBase::PreparePopupMenu(CMenuExt* popup)
{
    if (!popup) return;
    const HMENU menu = popup->GetSafeHmenu();
    CZEVAProgMngr* progMngr = GetProgMngr();
    if (!progMngr || progMngr->m_nOnlineBrokerage == 0) RemoveAt(menu, SubMenuPosition(menu, "Trade"));
    if (m_nKind != kBrokerageRatingsKind) {
        RemoveCommand(menu, ID_TOOL_CUSTOMIZE);
        // The separator that stood above the removed command would otherwise end the menu with an
        // empty line.
        const int last = ::GetMenuItemCount(menu) - 1;
        if (IsSeparatorAt(menu, last)) RemoveAt(menu, last);
    }
    CZEVAPortfolioInvestment* investment = m_nInvestment >= 0 ? GetInvestment(m_nInvestment) : nullptr;
    if (m_strSymbol.IsEmpty()) {
        for (UINT id : {ID_TOOL_ADD_TO_PORTFOLIO, ID_TOOL_EDIT_INVESTMENT, ID_TOOL_AUTO_SET_ALERTS})
            RemoveCommand(menu, id);
        // "Trade" may already be gone, removed above when there is no online brokerage, so its
        // position has to be asked for again.
        const int trade = SubMenuPosition(menu, "Trade");
        if (trade >= 0) {
            RemoveAt(menu, trade);
        } else {
            const int online = SubMenuPosition(menu, "Online Resources");
            if (IsSeparatorAt(menu, online + 1)) RemoveAt(menu, online + 1);
        }
        RemoveAt(menu, SubMenuPosition(menu, "Online Resources"));
    } else {
        if (m_nKind != kProfitCalculatorKind) RemoveCommand(menu, ID_TOOL_AUTO_SET_ALERTS);
        // The technical chart does not offer this command even when its symbol is not in the
        // portfolio.
        if (m_nKind == kTechChartKind) RemoveCommand(menu, ID_TOOL_ADD_TO_PORTFOLIO);
        const int position = SubMenuPosition(menu, "Online Resources");
        if (const HMENU online = position >= 0 ? ::GetSubMenu(menu, position) : nullptr) {
            const bool website = investment && !investment->Contact.Website.IsEmpty();
            const bool mail = investment && !investment->Contact.EMail.IsEmpty();
            if (!website && !mail) {
                RemoveCommand(online, ID_LINK_COMPANY_WEBSITE);
                RemoveCommand(online, ID_LINK_EMAIL_COMPANY);
                // The separator that followed them now follows the profile.
                if (IsSeparatorAt(online, 1)) RemoveAt(online, 1);
            } else {
                if (!website) RemoveCommand(online, ID_LINK_COMPANY_WEBSITE);
                if (!mail) RemoveCommand(online, ID_LINK_EMAIL_COMPANY);
            }
        }
    }
    // Without an investment only the profit calculator and the quick analysis stay on offer. A
    // symbol that is already in the portfolio can be edited but not added again.
    if (!investment) {
        for (const auto& tool : kToolSwitches)
            if (tool.command != ID_TOOL_SWITCH_PROFIT_CALC && tool.command != ID_TOOL_SWITCH_QUICK_ANALYSIS)
                RemoveCommand(menu, tool.command);
        RemoveCommand(menu, ID_TOOL_EDIT_INVESTMENT);
    } else {
        RemoveCommand(menu, ID_TOOL_ADD_TO_PORTFOLIO);
    }
    // Last of all, the tool's own entry goes, since switching to itself would have no effect to
    // offer.
    for (const auto& tool : kToolSwitches)
        if (tool.kind == m_nKind) RemoveCommand(menu, tool.command);
}

// ---- commands -------------------------------------------------------------------------------------------

void CToolsBase::OnAddToPortfolio()
{
    CZEVAProgMngr* progMngr = GetProgMngr();
    TAddSymbolsRequest* request = nullptr;
    if (!progMngr || !CreateAddToPortfolioInfoObject(&request)) return;
    // Takes over the new record at once, so it is freed when the method ends.
    std::unique_ptr<TAddSymbolsRequest> owned(request);
    owned->Symbol = m_strSymbol;
    owned->SecondText = m_strSecondText;
    // Every receiver gets its own copy: one shared record would be freed by the first.
    progMngr->BroadcastRecord(UM_ADDTOPORTFOLIO, 0, *owned, TRUE);
}

void CToolsBase::OnEditInvestment()
{
    if (m_nInvestment == -1) return;
    // The message carries only the portfolio index, so a receiver has to look the investment up
    // itself.
    if (CZEVAProgMngr* progMngr = GetProgMngr())
        progMngr->BroadcastMessage(UM_EDITINVESTMENT, 0, static_cast<LPARAM>(m_nInvestment), TRUE);
}

void CToolsBase::OpenWebLink(int linkType)
{
    CZEVAProgMngr* progMngr = GetProgMngr();
    TWebLinkQuery query(m_strSymbol, linkType, progMngr ? progMngr->m_nForeignLinksResolution : 0, 1, 1);
    m_WebLinks.GetURL(query);
}

void CToolsBase::OnWebLink(UINT id)
{
    for (const auto& link : kWebLinks) {
        if (link.command != id) continue;
        // Opening the news marks them as read, but only for a symbol that belongs to an
        // investment.
        if (id == ID_LINK_NEWS && m_nInvestment >= 0)
            if (CZEVAPortfolioInvestment* investment = GetInvestment(m_nInvestment)) investment->NewsRead = 1;
        OpenWebLink(link.link);
        return;
    }
}

void CToolsBase::OnCompanyWebsite()
{
    CZEVAPortfolioInvestment* investment = m_nInvestment >= 0 ? GetInvestment(m_nInvestment) : nullptr;
    if (!investment) return;
    CString address = investment->Contact.Website;
    address.Trim();
    if (address.IsEmpty()) return;
    // The shell gets web addresses only, never a program or a file named by the profile.
    if (address.Find("://") < 0) address = "http://" + address;
    if (!IsWebAddress(address)) return;
    UrlOpener()(address);
}

void CToolsBase::OnEmailCompany()
{
    CZEVAPortfolioInvestment* investment = m_nInvestment >= 0 ? GetInvestment(m_nInvestment) : nullptr;
    if (!investment) return;
    CString address = investment->Contact.EMail;
    address.Trim();
    if (!address.IsEmpty()) MailComposer()(address);
}

// Posts the current symbol and index to the main view along with the view to open. This tool
// changes nothing of its own; what happens next is up to the receiver.
void CToolsBase::OnSwitchTool(UINT id)
{
    CZEVAProgMngr* progMngr = GetProgMngr();
    if (!progMngr) return;
    for (const auto& tool : kToolSwitches) {
        if (tool.command != id) continue;
        TViewRequest* request = nullptr;
        if (!CreateToolViewInfoObject(&request)) return;
        request->dwView = tool.view;
        request->Text = m_strSymbol;
        // May be -1, when the symbol has no investment.
        request->nValue1 = m_nInvestment;
        // The main view frees a delivered request; an undelivered one is the poster's.
        if (!progMngr->PostToMainView(UM_SHOWVIEWREQUEST, reinterpret_cast<WPARAM>(request), 0))
            SafeDelete(request);
        return;
    }
}

void CToolsBase::OnTrade(UINT id)
{
    if (!m_pTradeLinks) return;
    CZEVAPortfolioInvestment* investment = m_nInvestment >= 0 ? GetInvestment(m_nInvestment) : nullptr;
    // Fills in an empty symbol from the investment, because GetQuote below refuses to run without
    // one.
    if (m_strSymbol.IsEmpty() && investment) m_strSymbol = investment->GetSymbol();
    if (m_strSymbol.IsEmpty()) return;
    // A fresh quote comes first and the investment's last price second; if there is neither, the
    // order form opens with 0. GetQuote can also replace a wrong symbol and show a box about it,
    // so this may happen before the form opens.
    float price = 0;
    if (GetQuote())
        price = m_Quote.Last;
    else if (investment)
        price = investment->LastPrice;
    switch (id) {
    case ID_TRADE_BUY: m_pTradeLinks->OpenBuyOrder(investment, price); break;
    case ID_TRADE_SELL: m_pTradeLinks->OpenSellOrder(investment, price); break;
    case ID_TRADE_SHORT: m_pTradeLinks->OpenShortOrder(investment, price); break;
    case ID_TRADE_COVER: m_pTradeLinks->OpenCoverOrder(investment, price); break;
    default: break;
    }
}

// ---- the data servers ----------------------------------------------------------------------------------

BOOL CToolsBase::IsComputerOnline()
{
    return OnlineProbe()() ? TRUE : FALSE;
}

void CToolsBase::SetOnlineChecks(TOnlineProbe online, TSymbolCheck checkSymbol)
{
    // Passing an empty probe restores the real online check. An empty symbol check is stored as it
    // is and makes GetQuote use the standard one.
    OnlineProbe() = online ? std::move(online) : TOnlineProbe(&IsOnline);
    SymbolCheck() = std::move(checkSymbol);
}

// Creates only what is missing, so it can be called before every load. If the second object fails,
// the first one is kept and the next call tries just the second again.
int CToolsBase::InitDataHandlers()
{
    if (!m_COMContainer.m_pData &&
        FAILED(CreateServerInstance(CLSID_Data, IID_IData, reinterpret_cast<void**>(&m_COMContainer.m_pData),
                                    "Ingestor.dll", "\"Ingestor\"", nullptr)))
        return 0;
    if (!m_COMContainer.m_pIngestor &&
        FAILED(CreateServerInstance(CLSID_Ingestor, IID_IIngestor,
                                    reinterpret_cast<void**>(&m_COMContainer.m_pIngestor), "Ingestor.dll",
                                    "\"Ingestor\"", nullptr)))
        return 0;
    return 1;
}

// Fills m_Quote and answers TRUE, or tries once more with a corrected symbol. There is no third
// attempt, so a symbol that stays unknown cannot loop.
BOOL CToolsBase::GetQuote()
{
    if (m_strSymbol.IsEmpty() || !OnlineProbe()()) return FALSE;
    // Without the security data object there is no quote (raising here would end the program).
    ITickerbook* book = m_pHostContainer ? m_pHostContainer->m_pTickerbook : nullptr;
    if (!book) return FALSE;
    CZEVAProgMngr* progMngr = GetProgMngr();
    stConnectionParams params = ConnectionParamsOf(progMngr);
    m_Quote.Symbol = m_strSymbol;
    // Only S_OK counts; another success code such as S_FALSE is treated as no quote.
    if (book->GetQuote(kWebQuoteProvider, &params, &m_Quote) == S_OK) return TRUE;
    CString symbol = m_strSymbol;
    // The check gets a copy and may write the corrected symbol into it, so m_strSymbol still holds
    // the old one for the comparison below.
    const int checked =
        SymbolCheck() ? SymbolCheck()(symbol) : CheckTickerSymbolOnline(symbol, &params, FALSE, nullptr);
    // Goes on only with the answer 2 and a symbol that is neither empty nor the one just tried.
    if (checked != 2 || symbol.IsEmpty() || symbol == m_strSymbol) return FALSE;
    ReplaceSymbol(symbol);
    m_Quote.Symbol = m_strSymbol;
    return book->GetQuote(kWebQuoteProvider, &params, &m_Quote) == S_OK;
}

// Carries a corrected symbol to the investment, the user, the host's security data object and the
// tool. m_strSymbol changes near the end, because the message, m_strPreviousSymbol and the
// comparison with the host all need the old one.
void CToolsBase::ReplaceSymbol(const CString& newSymbol)
{
    if (CZEVAPortfolioInvestment* investment = m_nInvestment >= 0 ? GetInvestment(m_nInvestment) : nullptr)
        investment->SetSymbol(newSymbol);
    CString format;
    if (!LoadStringResource(IDS_SYMBOL_REPLACED, format))
        format = "%s symbol is incorrect\nIt has been replaced by %s";
    CString text;
    text.Format(format, m_strSymbol.GetString(), newSymbol.GetString());
    ShowToolsMessage(this, text, MB_OK);
    m_strPreviousSymbol = m_strSymbol;
    ITickerbook* book = m_pHostContainer ? m_pHostContainer->m_pTickerbook : nullptr;
    // The shared object is changed only if it still stands on the old symbol; another tool may
    // have moved it on to a different one.
    if (book && m_pHostContainer->GetSymbol() == m_strSymbol) {
        // The string stays this method's property after the call, so it is freed here.
        BSTR value = SysAllocString(newSymbol.GetString());
        book->put_StockSymbol(value);
        SysFreeString(value);
    }
    m_strSymbol = newSymbol;
    if (CZEVAProgMngr* progMngr = GetProgMngr()) progMngr->PostToMainView(UM_SETTINGCHANGED, 0, 0);
}

// ---- the analysis tools' data and messages ---------------------------------------------------------

CToolWaitCursor::CToolWaitCursor() : m_hPrevious(::SetCursor(::LoadCursor(nullptr, IDC_WAIT))) {}

// Puts back the cursor that SetCursor returned in the constructor. Nested wait cursors therefore
// undo themselves in reverse order.
CToolWaitCursor::~CToolWaitCursor()
{
    ::SetCursor(m_hPrevious);
}

// Replaces the graph's picture with a centred text. It is drawn into the memory bitmap, so it
// survives repainting until the graph is drawn again.
void CToolsBase::DrawToolMessage(CGraphicsWnd* graph, const CString& text, COLORREF color)
{
    if (!graph || !graph->GetSafeHwnd()) return;
    // Made at the first message and then kept, so a tool that never shows one creates no font.
    if (!m_pMessageFont) {
        m_pMessageFont = std::make_unique<CFont>();
        m_pMessageFont->CreateFont(kMessageFontHeight, 0, 0, 0, kMessageFontWeight, 0, 0, 0, ANSI_CHARSET,
                                   OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                   VARIABLE_PITCH | FF_ROMAN, "Arial");
    }
    if (!graph->m_bMemDCCreated) graph->ResizeMemoryDC(FALSE);
    graph->ClearToBackground(FALSE);
    CRect rect;
    graph->GetClientRect(&rect);
    CDC& dc = graph->m_MemDC;
    CFont* previous = dc.SelectObject(m_pMessageFont.get());
    const COLORREF previousColor = dc.SetTextColor(color);
    const int previousMode = dc.SetBkMode(TRANSPARENT);
    if (text.Find('\n') < 0) {
        dc.DrawText(text, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    } else {
        // Several lines: measured with word breaks first, then centred as a block.
        CRect block = rect;
        dc.DrawText(text, &block, DT_CENTER | DT_WORDBREAK | DT_CALCRECT);
        // DrawText cannot centre several lines vertically, so the block is placed by hand: in a
        // rectangle from 0 to 300, a block 60 high runs from 120 to 180.
        CRect placed(rect.left, rect.top + (rect.Height() - block.Height()) / 2, rect.right,
                     rect.top + (rect.Height() + block.Height()) / 2);
        dc.DrawText(text, &placed, DT_CENTER | DT_WORDBREAK);
    }
    dc.SetBkMode(previousMode);
    dc.SetTextColor(previousColor);
    // The font has to leave the device context again, since the tool owns it and may delete it
    // while the context lives on.
    dc.SelectObject(previous);
    graph->Invalidate(FALSE);
    graph->UpdateWindow();
}

// Wraps the other overload and draws its failure text on the graph. The two differ only in the
// type of the last argument, so a bare nullptr there would not compile. When the data servers
// cannot be created the text stays empty and nothing is drawn.
int CToolsBase::LoadToolData(const CString& path, int entries, CGraphicsWnd* graph)
{
    CString failure;
    if (LoadToolData(path, entries, &failure)) return 1;
    if (!failure.IsEmpty()) DrawToolMessage(graph, failure, kToolFailureColor);
    return 0;
}

int CToolsBase::LoadToolData(const CString& path, int entries, CString* failure)
{
    if (failure) failure->Empty();
    if (InitDataHandlers() != 1) return 0;
    CFileStatus status;
    // Tested before the servers are used, so the user learns whether no file was set or the file
    // is missing.
    if (path.IsEmpty() || !CFile::GetStatus(path, status)) {
        if (failure) *failure = path.IsEmpty() ? kToolNoDataFile : kToolCannotFindFile;
        return 0;
    }
    CComBSTR file(path.GetString()), symbol(m_strSymbol.GetString());
    IData* data = m_COMContainer.m_pData;
    HRESULT hr = data->Initialize(kDoubleDataType, entries, 0, FALSE, file, file, symbol);
    // The ingestor runs only after a clean initialisation, and it fills the same container that
    // holds the data object.
    if (hr == S_OK) {
        stConnectionParams params = ConnectionParamsOf(GetProgMngr());
        hr = m_COMContainer.m_pIngestor->GetFinancialData(kDoubleDataType, &m_COMContainer, &params, nullptr,
                                                          kNoProviderType);
    }
    if (hr != S_OK) {
        if (failure) *failure = kToolLoadFailed;
        return 0;
    }
    return 1;
}

// Prefers the time array and falls back to the dates when the first is missing or null. The
// pointer is handed on without a copy, so callers must not free it.
const LONGLONG* CToolsBase::GetLoadedTimes() const
{
    IData* data = m_COMContainer.m_pData;
    if (!data) return nullptr;
    LONGLONG* times = nullptr;
    if (FAILED(data->get_TimePtr(&times)) || !times) {
        times = nullptr;
        if (FAILED(data->get_DatesPtr(&times))) return nullptr;
    }
    return times;
}

// The count is zeroed first, so it never keeps an old value when null is returned.
const double* CToolsBase::GetLoadedCloses(int* count) const
{
    if (count) *count = 0;
    IData* data = m_COMContainer.m_pData;
    void* closes = nullptr;
    int entries = 0;
    if (!data || FAILED(data->get_ClosePtr(&closes)) || !closes || FAILED(data->get_Entries(&entries)))
        return nullptr;
    if (count) *count = entries;
    // The cast holds because LoadToolData initialises the data object for doubles.
    return static_cast<const double*>(closes);
}

BOOL CToolsBase::IsLoadedDataIntraday() const
{
    int intraday = 0;
    IData* data = m_COMContainer.m_pData;
    return data && SUCCEEDED(data->get_IsIntradayData(&intraday)) && intraday != 0;
}

CString CToolsBase::GetLoadedLastDate() const
{
    LONGLONG last = 0;
    IData* data = m_COMContainer.m_pData;
    if (!data || data->LastDate(&last) != S_OK) return CString();
    // "%x" gives the date in the form of the current locale. Without data the text is empty, and
    // PrintGraph then prints the title alone.
    return CTime(last).Format("%x");
}

int CToolsBase::ReadToolSetting(const char* section, const char* name, int preset)
{
    return CRegKeyExt(HKEY_CURRENT_USER).ReadDWORD(CString(kToolsProfileKey) + section, name, preset);
}

void CToolsBase::WriteToolSetting(const char* section, const char* name, int value)
{
    // A negative value survives the trip: -1 is stored as 0xFFFFFFFF and ReadToolSetting's int
    // result turns it back into -1.
    CRegKeyExt(HKEY_CURRENT_USER)
        .WriteDWORD(CString(kToolsProfileKey) + section, name, static_cast<DWORD>(value), TRUE);
}

CString CToolsBase::ReadToolText(const char* section, const char* name, const char* preset)
{
    return CRegKeyExt(HKEY_CURRENT_USER).ReadString(CString(kToolsProfileKey) + section, name, preset);
}

void CToolsBase::WriteToolText(const char* section, const char* name, const CString& value)
{
    CRegKeyExt(HKEY_CURRENT_USER).WriteString(CString(kToolsProfileKey) + section, name, value, TRUE);
}

void CToolsBase::SaveGraphToFile(CGraphicsWnd* graph)
{
    if (!graph || m_strSymbol.IsEmpty()) return;
    // The frame becomes part of the saved picture, so it is drawn before saving; the plain one
    // then replaces it on the screen.
    graph->FrameClientRect(kSaveFrame);
    graph->SaveAsBitmap(kSaveBits, FALSE);
    graph->FrameClientRect(kPlainFrame);
}

void CToolsBase::PrintGraph(CGraphicsWnd* graph, const CString& title, const std::function<void()>& redraw)
{
    if (!graph || m_strSymbol.IsEmpty()) return;
    const CString heading = title + "  " + GetLoadedLastDate();
    // The screen colours are kept and the graph is drawn again in black on white for the paper.
    // The second redraw brings the screen back. The redraw function must not be empty, as calling
    // it would throw.
    const COLORREF back = graph->SetBkColor(RGB(255, 255, 255));
    const COLORREF text = graph->SetTextColor(RGB(0, 0, 0));
    redraw();
    graph->FrameClientRect(kPlainFrame);
    graph->Print(heading, FALSE, nullptr);
    graph->SetBkColor(back);
    graph->SetTextColor(text);
    redraw();
}

BOOL CToolsBase::ExportToolList(CListCtrlExt& list, const CString& path, stListExportOptions& options)
{
    constexpr int commaFormat = 0, webPageFormat = 1, tabFormat = 2;
    const int type = GetFileTypeFromExtension(path, TRUE);
    // An extension that is neither web page nor tab text falls back to commas, so every path gets
    // a format.
    options.nFormat = type == webPageFormat ? webPageFormat : type == tabFormat ? tabFormat : commaFormat;
    options.bOpen = TRUE;
    // The list writes a whole new file or keeps the earlier one; a failed write must not end the
    // program from inside the window procedure.
    BOOL written = FALSE;
    try {
        written = options.nFormat == webPageFormat ? list.ExportHtml(path, &options)
                                                   : list.ExportText(path, &options);
    } catch (const CFileException&) {
        written = FALSE;
    }
    // A thrown file error and a plain FALSE end in the same message, and the caller still gets
    // FALSE.
    if (!written)
        CQXMessageBox::ShowMessage("Failed to open file", "ZEVA Tools", CString(), MB_OK | MB_ICONEXCLAMATION,
                                   0);
    return written;
}
