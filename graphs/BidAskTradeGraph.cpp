/*
 * Hosts a quote graph window in a resizable dialog and turns menu commands into changes of what
 * that window draws. Toggle commands flip one setting of this window directly, while the show-all,
 * hide-all, gain and customise commands are posted to the parent as option codes and change this
 * window when ApplyOption is called with them. The quote array, its count and m_BufferLock are
 * shared with m_Graph, so SetData has to be repeated after the array has been regrown. The
 * constructor gives the window its lock, settings and data before the dialog is created, and
 * places the dialog only once the position key has been built.
 */
#include "graphs/BidAskTradeGraph.h"

#include "foundation/programs/ZEVAProgMngr.h"
#include "graphs/CustomizeAdvGraphDlg.h"
#include "graphs/GraphHelpers.h"
#include "graphs/GraphsResource.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/WinMessages.h"
#include "platform/module/Profile.h"
#include "portfolio/PortfolioInvestment.h"

namespace {

constexpr int kGrowSlack = 10;
// The security type for which PrepareMenu drops the ask/bid size, trade type and trade volume
// items even if the window itself does not report forex.
constexpr int kBatForexType = 4;

// A settings toggle of the menu: the field it flips and the window's setter.
struct TGraphToggle {
    UINT id;
    // Read from the window's own settings, so a toggle reverses what the window holds and not what
    // the menu's check mark showed.
    int stAdvGraphSettings::*field;
    void (CBidAskTradeWnd::*setter)(int);
};

// These commands act on this window alone. OnGraphCommand searches this table before kPosts and
// its switch, so an id listed here never reaches either of them.
constexpr TGraphToggle kToggles[] = {
    {ID_BAT_SHOW_ALERTS, &stAdvGraphSettings::ShowAlerts, &CBidAskTradeWnd::SetShowAlerts},
    {ID_BAT_SHOW_TRANSACTIONS, &stAdvGraphSettings::ShowTransactions, &CBidAskTradeWnd::SetShowTransactions},
    {ID_BAT_SHOW_OPEN, &stAdvGraphSettings::ShowOpen, &CBidAskTradeWnd::SetShowOpen},
    {ID_BAT_SHOW_PRIORCLOSE, &stAdvGraphSettings::ShowPriorClose, &CBidAskTradeWnd::SetShowPriorClose},
    {ID_BAT_SHOW_HIGHLOW, &stAdvGraphSettings::ShowDaysHighNLow, &CBidAskTradeWnd::SetShowDaysHighNLow},
    {ID_BAT_SHOW_TRADELINE, &stAdvGraphSettings::ShowTradeLine, &CBidAskTradeWnd::SetShowTradeLine},
    {ID_BAT_SHOW_ASKLINE, &stAdvGraphSettings::ShowAskLine, &CBidAskTradeWnd::SetShowAskLine},
    {ID_BAT_SHOW_BIDLINE, &stAdvGraphSettings::ShowBidLine, &CBidAskTradeWnd::SetShowBidLine},
    {ID_BAT_SHOW_ASKBIDSIZE, &stAdvGraphSettings::ShowAskBidSize, &CBidAskTradeWnd::SetShowAskBidSize},
    {ID_BAT_SHOW_TRADEVOLUME, &stAdvGraphSettings::ShowTradeVolume, &CBidAskTradeWnd::SetShowTradeVolume},
    {ID_BAT_SHOW_TRADETYPE, &stAdvGraphSettings::ShowTradeType, &CBidAskTradeWnd::SetShowTradeType},
};

// Menu commands that only post an option code with a fixed value.
struct TGraphPost {
    UINT id;
    // Has to match a case of ApplyOption, which is where the posted pair is turned into a setter
    // call.
    int code;
    // 1 shows and 0 hides. Codes 18 to 21 carry their choice in the code itself, and ApplyOption
    // does not read the value for them.
    int value;
};

// For example, ID_BAT_HIDEALL_ASKLINES posts code 3 with value 0, which ApplyOption turns into
// SetShowAskLine(0).
constexpr TGraphPost kPosts[] = {
    {ID_BAT_SHOWALL_ALERTS, 2, 1},        {ID_BAT_SHOWALL_TRANSACTIONS, 17, 1},
    {ID_BAT_SHOWALL_OPEN, 10, 1},         {ID_BAT_SHOWALL_PRIORCLOSE, 11, 1},
    {ID_BAT_SHOWALL_HIGHLOW, 5, 1},       {ID_BAT_SHOWALL_ASKLINES, 3, 1},
    {ID_BAT_SHOWALL_BIDLINES, 4, 1},      {ID_BAT_SHOWALL_TRADEVOLUME, 16, 1},
    {ID_BAT_SHOWALL_TRADETYPE, 15, 1},    {ID_BAT_HIDEALL_ALERTS, 2, 0},
    {ID_BAT_HIDEALL_TRANSACTIONS, 17, 0}, {ID_BAT_HIDEALL_OPEN, 10, 0},
    {ID_BAT_HIDEALL_PRIORCLOSE, 11, 0},   {ID_BAT_HIDEALL_HIGHLOW, 5, 0},
    {ID_BAT_HIDEALL_ASKLINES, 3, 0},      {ID_BAT_HIDEALL_BIDLINES, 4, 0},
    {ID_BAT_HIDEALL_TRADEVOLUME, 16, 0},  {ID_BAT_HIDEALL_TRADETYPE, 15, 0},
    {ID_BAT_TOTALDOLLARGAIN, 18, 1},      {ID_BAT_TOTALPERCENTGAIN, 19, 1},
    {ID_BAT_DAYDOLLARGAIN, 20, 1},        {ID_BAT_DAYPERCENTGAIN, 21, 1},
};

// The option codes of the customised fields, in the order they are posted.
struct TSettingCode {
    int stAdvGraphSettings::*field;
    int code;
};

// A changed field is posted only if it has a row here. Codes 26 and 27 carry a number, the others
// an on/off state.
constexpr TSettingCode kSettingCodes[] = {
    {&stAdvGraphSettings::ShowAlerts, 2},        {&stAdvGraphSettings::ShowAskLine, 3},
    {&stAdvGraphSettings::ShowBidLine, 4},       {&stAdvGraphSettings::ShowDaysHighNLow, 5},
    {&stAdvGraphSettings::ShowOpen, 10},         {&stAdvGraphSettings::ShowPriorClose, 11},
    {&stAdvGraphSettings::ShowTradeType, 15},    {&stAdvGraphSettings::ShowTradeVolume, 16},
    {&stAdvGraphSettings::ShowTransactions, 17}, {&stAdvGraphSettings::MaxQuotes, 26},
    {&stAdvGraphSettings::TradePtSize, 27},
};

// PrepareMenu takes these out of the show submenu when the newest quote's source is neither 0 nor
// 1, or when the symbol class is 1.
constexpr UINT kQuoteOnlyItems[] = {ID_BAT_SHOW_TRADELINE,  ID_BAT_SHOW_ASKLINE,   ID_BAT_SHOW_BIDLINE,
                                    ID_BAT_SHOW_ASKBIDSIZE, ID_BAT_SHOW_TRADETYPE, ID_BAT_SHOW_TRADEVOLUME};

} // namespace

// The command range is numeric: a menu id reaches OnGraphCommand only if its value lies between
// ID_BAT_CUSTOMIZE and ID_BAT_TILE, so a new item needs an id inside that span.
BEGIN_MESSAGE_MAP(CBidAskTradeGraph, CAdvGraphsBase)
ON_WM_CONTEXTMENU()
ON_WM_SIZE()
ON_COMMAND_RANGE(ID_BAT_CUSTOMIZE, ID_BAT_TILE, &CBidAskTradeGraph::OnGraphCommand)
END_MESSAGE_MAP()

CBidAskTradeGraph::CBidAskTradeGraph(const CString& title, CZEVAProgMngr* programManager,
                                     CZEVAPortfolioInvestment* investment, const TFinancialQuote* quotes,
                                     int count, int capacity, int placementFlag, CWnd* parent)
    : CAdvGraphsBase(kKind, "CBidAskTradeGraph", title, IDD_BIDASKTRADE_GRAPH, UM_ADVGRAPHCLOSED,
                     programManager, investment, quotes, count, capacity, parent, &m_Graph, kMinWidth,
                     kMinHeight, 1)
{
    m_nContextMenuId = IDR_BIDASKTRADE_MENU;
    m_Graph.SetHost(this);
    // The lock goes to the window before SetData gives it the array that the lock guards.
    m_Graph.SetBufferLock(&m_BufferLock);
    if (programManager) {
        const stAdvGraphSettings settings = programManager->GetAdvGraphSettings();
        m_Graph.ApplyGraphSettings(&settings);
    }
    // The count is passed by address, so the window sees later changes to it without another call.
    // The array pointer and the capacity are plain values, which is why ResizeQuoteBuffer repeats
    // this call.
    m_Graph.SetData(investment, m_pQuotes.get(), &m_nQuoteCount, m_nQuoteCapacity, DataFeedPriceFormat());
    if (programManager) {
        m_Graph.SetShowLargeClose(programManager->m_bShowLargeClose);
        m_Graph.SetGainDisplay(programManager->m_nTransDispType);
        m_Graph.SetDisplayRange(programManager->m_nRTGraphDateRange);
    }
    // The flag is static and so shared by all windows of this class. It is read from the profile,
    // with 0 when there is no entry.
    CBidAskTradeWnd::SetHideCursor(static_cast<int>(GetProfileInt(kCursorSection, kCursorEntry, 0)));
    // On failure the constructor returns early, before m_bCreated is set and before anything is
    // shown.
    if (!Create(IDD_BIDASKTRADE_GRAPH, parent)) {
        CreationFailed();
        return;
    }
    ApplyRealTimeCaption();
    SetWindowText(title);
    m_Graph.SetTitle(title);
    m_Graph.SetSymbol(m_strSymbol, -1);
    RecordInitialClientSize();
    m_bCreated = TRUE;
    if (investment && investment->UseRealTimeNet) m_Graph.SetShowRealTimePredictor(1);
    // Has to come before the test of m_strPositionKey below, which chooses between a restored
    // placement and a plain show or hide.
    BuildPositionKey("%s-BATG-%i");
    if (placementFlag == 1 && !m_strPositionKey.IsEmpty()) {
        RestoreOrShow(placementFlag);
        // RestoreOrShow settles the visibility, so the actual state is read back and passed to the
        // window instead of being assumed.
        m_Graph.SetHostShowCommand(IsWindowVisible() ? SW_SHOW : SW_HIDE);
        m_Graph.ResizeGraph();
        return;
    }
    // Reached without a usable key or with another flag: flag 1 leaves the dialog hidden, any
    // other value shows it.
    ShowWithState(placementFlag == 1 ? SW_HIDE : SW_SHOW);
    m_Graph.ResizeGraph();
}

CBidAskTradeGraph::~CBidAskTradeGraph()
{
    // Done in this destructor because the base was given a pointer to m_Graph, and that member is
    // already destroyed when the base destructor runs.
    CloseHostedGraph();
}

void CBidAskTradeGraph::DoDataExchange(CDataExchange* pDX)
{
    CAdvGraphsBase::DoDataExchange(pDX);
    // Data exchange can run more than once; the handle test attaches the window to its control
    // only the first time.
    if (!m_Graph.GetSafeHwnd()) DDX_Control(pDX, IDC_BIDASKTRADE_WND, m_Graph);
}

void CBidAskTradeGraph::ShowWithState(int showCommand)
{
    // Stored first, so that the redraw already works with the new show state.
    m_Graph.SetHostShowCommand(showCommand);
    m_Graph.Redraw();
    ShowWindow(showCommand);
}

void CBidAskTradeGraph::ClearQuotes()
{
    {
        // The inner block releases the lock before the redraw.
        CSingleLock lock(&m_BufferLock, TRUE);
        // Only the count is reset. The array keeps its size and old contents, and a count of 0 is
        // what makes it empty.
        m_nQuoteCount = 0;
    }
    m_Graph.Redraw();
}

void CBidAskTradeGraph::ResizeQuoteBuffer()
{
    // Held over both steps, so nobody else who takes this lock finds the window still pointing at
    // the array from before the growth.
    CSingleLock lock(&m_BufferLock, TRUE);
    GrowQuoteBuffer(kGrowSlack);
    m_Graph.SetData(m_pInvestment, m_pQuotes.get(), &m_nQuoteCount, m_nQuoteCapacity, DataFeedPriceFormat());
}

void CBidAskTradeGraph::OnQuotesUpdated()
{
    m_Graph.Redraw();
}

void CBidAskTradeGraph::ApplyOption(int code, int value)
{
    CBidAskTradeWnd& g = m_Graph;
    switch (code) {
    case 2: g.SetShowAlerts(value); break;
    case 3: g.SetShowAskLine(value); break;
    case 4: g.SetShowBidLine(value); break;
    case 5: g.SetShowDaysHighNLow(value); break;
    case 6: g.SetShowLargeClose(value); break;
    case 10: g.SetShowOpen(value); break;
    case 11: g.SetShowPriorClose(value); break;
    case 15: g.SetShowTradeType(value); break;
    case 16: g.SetShowTradeVolume(value); break;
    case 17: g.SetShowTransactions(value); break;
    case 18:
    case 19:
    case 20:
    // The code holds the choice: 20 gives display 2, which DrawGain shows as the day's gain in
    // money.
    case 21: g.SetGainDisplay(code - 18); break;
    case 22:
    case 23:
    // Codes 22 to 24 become ranges 0 to 2, the same numbering that PrepareMenu uses for its check
    // marks.
    case 24: g.SetDisplayRange(code - 22); break;
    case 26: RequestCapacity(value); break;
    case 27: g.SetTradePtSize(value); break;
    default: break;
    }
}

void CBidAskTradeGraph::PostSettingChanges(const stAdvGraphSettings& before, const stAdvGraphSettings& after)
{
    if (!(after != before)) return;
    // Raising only MaxQuotes from 1000 to 2000 posts the single pair 26 and 2000, which
    // ApplyOption passes to RequestCapacity.
    for (const TSettingCode& c : kSettingCodes)
        if (after.*c.field != before.*c.field)
            PostToParent(UM_ADVGRAPHOPTION, static_cast<WPARAM>(c.code), static_cast<LPARAM>(after.*c.field));
}

void CBidAskTradeGraph::OnCustomize()
{
    const stAdvGraphSettings current =
        m_pProgMngr ? m_pProgMngr->GetAdvGraphSettings() : stAdvGraphSettings();
    // The dialog edits a copy, so the untouched original is still there to compare with, and
    // leaving without OK posts nothing.
    stAdvGraphSettings edited = current;
    CCustomizeAdvGraphDlg dialog(&edited, this);
    if (dialog.DoModal() == IDOK) PostSettingChanges(current, edited);
}

void CBidAskTradeGraph::Toggle(UINT id)
{
    for (const TGraphToggle& t : kToggles)
        if (t.id == id) (m_Graph.*t.setter)(m_Graph.GetSettings().*t.field ? 0 : 1);
}

void CBidAskTradeGraph::OnGraphCommand(UINT id)
{
    // The tables are searched before the switch, and a hit in either one ends the handling.
    for (const TGraphToggle& t : kToggles)
        if (t.id == id) return Toggle(id);
    for (const TGraphPost& p : kPosts)
        if (p.id == id) {
            PostToParent(UM_ADVGRAPHOPTION, static_cast<WPARAM>(p.code), p.value);
            return;
        }
    switch (id) {
    case ID_BAT_SHOW_PREDICTOR: {
        const int on = m_Graph.GetSettings().ShowRealTimePredictor ? 0 : 1;
        m_Graph.SetShowRealTimePredictor(on);
        // Switching the predictor on also enables the investment's real-time net value. Switching
        // it off leaves that enabled.
        if (on && m_pInvestment) m_pInvestment->SetUseRealTimeNet(1);
        break;
    }
    case ID_BAT_LARGECLOSE:
        // Reverses the program manager's flag, not this window's setting. Without a manager it
        // asks for 1.
        PostToParent(UM_ADVGRAPHOPTION, 6, m_pProgMngr && m_pProgMngr->m_bShowLargeClose ? 0 : 1);
        break;
    case ID_BAT_DECREASEPRECISION: m_Graph.DecreaseDecimalPrecision(); break;
    case ID_BAT_INCREASEPRECISION: m_Graph.IncreaseDecimalPrecision(); break;
    case ID_BAT_HIDECURSOR: {
        const int on = CBidAskTradeWnd::GetHideCursor() ? 0 : 1;
        CBidAskTradeWnd::SetHideCursor(on);
        // Saved under the same section and entry that the constructor reads, so the choice carries
        // over to graphs opened later.
        WriteProfileInt(kCursorSection, kCursorEntry, on);
        break;
    }
    case ID_BAT_CLEARQUOTES:
        // A yes only posts the request with this graph's identity; the history is emptied when
        // ClearQuotes is called.
        if (AfxMessageBox(kClearQuestion, MB_YESNO) == IDYES)
            PostToParent(UM_CLEARQUOTES, static_cast<WPARAM>(m_nIdentity), 0);
        break;
    case ID_BAT_CUSTOMIZE: OnCustomize(); break;
    case ID_BAT_TILE: PostToParent(UM_TILEADVGRAPHS, 0, 0); break;
    default: RunSharedCommand(id); break;
    }
}

void CBidAskTradeGraph::PrepareMenu(CMenuExt& popup)
{
    const HMENU menu = popup.GetSafeHmenu();
    const stAdvGraphSettings& s = m_Graph.GetSettings();
    // The trade popup sits at position 5, behind the popups addressed by position below, so
    // removing it first does not shift them.
    if (OnlineBrokerage() == 0) ::RemoveMenu(menu, kTradePopup, MF_BYPOSITION);

    int newestSource = -1;
    {
        CSingleLock lock(&m_BufferLock, TRUE);
        // Copied under the lock, which is then released before the menu work. The value stays -1
        // when there are no quotes.
        if (m_nQuoteCount > 0 && m_pQuotes) newestSource = m_pQuotes[0].QuoteSource;
    }
    const HMENU show = ::GetSubMenu(menu, kShowPopup);
    // An empty history counts as able to show quote lines: -1, 0 and 1 keep the items unless the
    // symbol class is 1.
    if ((newestSource == -1 || (newestSource >= 0 && newestSource <= 1)) && m_Graph.GetSymbolClass() != 1) {
        ::CheckMenuItem(menu, ID_BAT_SHOW_TRADELINE, MenuCheckFlag(s.ShowTradeLine));
        ::CheckMenuItem(menu, ID_BAT_SHOW_ASKLINE, MenuCheckFlag(s.ShowAskLine));
        ::CheckMenuItem(menu, ID_BAT_SHOW_BIDLINE, MenuCheckFlag(s.ShowBidLine));
        ::CheckMenuItem(menu, ID_BAT_SHOW_TRADETYPE, MenuCheckFlag(s.ShowTradeType));
        ::CheckMenuItem(menu, ID_BAT_SHOW_TRADEVOLUME, MenuCheckFlag(s.ShowTradeVolume));
    } else {
        for (UINT id : kQuoteOnlyItems)
            RemoveMenuItemById(show, id, id == ID_BAT_SHOW_TRADETYPE);
        // Removes by count from the end, so this depends on the quote-only entries being the last
        // five of both submenus.
        RemoveLastMenuItems(::GetSubMenu(menu, kShowAllPopup), 5);
        RemoveLastMenuItems(::GetSubMenu(menu, kHideAllPopup), 5);
    }

    if (m_pInvestment) PrepareOnlineResources(menu, kOnlinePopup, *m_pInvestment);

    ::CheckMenuItem(menu, ID_BAT_SHOW_ALERTS, MenuCheckFlag(s.ShowAlerts));
    ::CheckMenuItem(menu, ID_BAT_SHOW_TRANSACTIONS, MenuCheckFlag(s.ShowTransactions));
    ::CheckMenuItem(menu, ID_BAT_SHOW_HIGHLOW, MenuCheckFlag(s.ShowDaysHighNLow));
    ::CheckMenuItem(menu, ID_BAT_SHOW_OPEN, MenuCheckFlag(s.ShowOpen));
    ::CheckMenuItem(menu, ID_BAT_SHOW_PRIORCLOSE, MenuCheckFlag(s.ShowPriorClose));
    ::CheckMenuItem(menu, ID_BAT_SHOW_ASKBIDSIZE, MenuCheckFlag(s.ShowAskBidSize));
    ::CheckMenuItem(menu, ID_BAT_SHOW_PREDICTOR, MenuCheckFlag(s.ShowRealTimePredictor));
    ::CheckMenuItem(menu, ID_BAT_LARGECLOSE, MenuCheckFlag(m_pProgMngr && m_pProgMngr->m_bShowLargeClose));
    ::CheckMenuItem(menu, ID_BAT_HIDECURSOR, MenuCheckFlag(CBidAskTradeWnd::GetHideCursor()));
    const int range = m_pProgMngr ? m_pProgMngr->m_nRTGraphDateRange : 0;
    const UINT ranges[] = {ID_RT_DISPLAY_ALL, ID_RT_DISPLAY_DAY, ID_RT_DISPLAY_MARKETHOURS};
    // The test keeps an unexpected range from indexing past the three ids; no item is checked
    // then.
    if (range >= 0 && range < 3) ::CheckMenuItem(menu, ranges[range], MenuCheckFlag(1));
    const int gain = m_pProgMngr ? m_pProgMngr->m_nTransDispType : 0;
    const UINT gains[] = {ID_BAT_TOTALDOLLARGAIN, ID_BAT_TOTALPERCENTGAIN, ID_BAT_DAYDOLLARGAIN,
                          ID_BAT_DAYPERCENTGAIN};
    if (gain >= 0 && gain < 4) ::CheckMenuItem(menu, gains[gain], MenuCheckFlag(1));

    if (m_Graph.IsForex() || (m_pInvestment && m_pInvestment->SecurityType == kBatForexType))
        for (UINT id : {ID_BAT_SHOW_ASKBIDSIZE, ID_BAT_SHOW_TRADETYPE, ID_BAT_SHOW_TRADEVOLUME})
            RemoveMenuItemById(show, id, false);
}

void CBidAskTradeGraph::OnContextMenu(CWnd*, CPoint point)
{
    CBidAskTradeWnd::SetCursorIdle(0);
    OpenMenu(point);
}

void CBidAskTradeGraph::OnSize(UINT, int cx, int cy)
{
    // Lets the default handling of the size message run before the graph is fitted to the new
    // client area.
    Default();
    // When the hosted window did not follow the new size there is nothing to recompute or repaint.
    if (!FollowClientSize(m_Graph, cx, cy)) return;
    m_Graph.ResizeGraph();
    Invalidate(TRUE);
    UpdateWindow();
}

BOOL CBidAskTradeGraph::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_F6) {
        PostToParent(UM_BRINGMAINTOTOP, 0, 0);
        // TRUE marks the key as handled, so F6 is not dispatched to the control that has the
        // focus.
        return TRUE;
    }
    return CQXDialog::PreTranslateMessage(pMsg);
}
