// CPortfoliosView: this half of the view's commands — the context menus of investment and group
// rows, the web-page, tool, report and order commands, the display toggles, the command states
// and the start of a row drag.
#include <algorithm>
#include <memory>
#include <utility>

#include "app/core/PortfolioDocument.h"
#include "app/core/ZEVAApp.h"
#include "app/portfolioui/MassSymbolImportDlg.h"
#include "app/portfolioui/PortfolioExport.h"
#include "app/portfolioui/PortfolioUIResource.h"
#include "app/portfolioui/PortfolioViewOptionsDlg.h"
#include "app/portfolioui/PortfoliosView.h"
#include "foundation/files/FileTypes.h"
#include "foundation/files/PathHelpers.h"
#include "foundation/market/SymbolRules.h"
#include "foundation/net/OnlineChecks.h"
#include "foundation/net/WebLinks.h"
#include "foundation/programs/TViewRequest.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "foundation/system/ProcessLaunch.h"
#include "interfaces/IGeneticNN.h"
#include "interfaces/ITickerbook.h"
#include "interfaces/ITradeSystemBase.h"
#include "platform/core/Bstr.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/Frame.h"
#include "platform/module/Profile.h"
#include "portfolio/Portfolio.h"
#include "portfolio/PortfolioGroup.h"
#include "portfolio/PortfolioInvestment.h"
#include "portfolio/PortfolioWebLinks.h"
#include "portfolio/PredictionFileRequest.h"
#include "portfolio/ProgMngrInvestmentAdapter.h"
#include "uilib/HeaderCtrlExt.h"
#include "uilib/MenuExt.h"

namespace {

// UM_SETTINGCHANGED's code for the portfolio view's options.
constexpr WPARAM kViewOptionsChanged = 11;

constexpr int kMenuKeyOffset = 5;
// A position in the untouched investment menu. It is valid only before any entry above it is
// removed, which is why PrepareInvestmentMenu uses it first.
constexpr int kTradePopupPosition = 5;
constexpr int kGroupMenuKeptHead = 4;
constexpr int kGroupMenuRemovedEntries = 11;
constexpr int kIQFeedProvider = 1;
constexpr int kWebQuoteProvider = 1;
constexpr DWORD kToolRequestGroup = 7;
constexpr DWORD kReportsRequest = 0x20000;
constexpr int kNewsLink = 22;
constexpr int kChartLink = 6;
constexpr int kColTimeKind = 8;
constexpr int kPredictionFileType = 12;
constexpr int kSortArrowSide = 1;
constexpr UINT_PTR kAutoTileTimerId = 39;

// The security types the investment menu treats differently. Any other type takes the default
// branch there and loses "Online Resources" altogether.
enum ESecurityKind { kStock = 1, kMutualFund = 2, kIndex = 3, kCash = 7 };

struct TLinkCommand {
    UINT Id;
    int Link;
};
constexpr TLinkCommand kLinkCommands[] = {
    {ID_PV_LINK_ESTIMATES, 0}, {ID_PV_LINK_OPINION, 1},   {ID_PV_LINK_COMPETITORS, 7},
    {ID_PV_LINK_INCOME, 11},   {ID_PV_LINK_INSIDERS, 13}, {ID_PV_LINK_STATISTICS, 14},
    {ID_PV_LINK_HOLDERS, 15},  {ID_PV_LINK_MESSAGES, 17}, {ID_PV_LINK_PROFILE, 23},
    {ID_PV_LINK_FILINGS, 25},  {ID_PV_LINK_SECTORS, 32},  {ID_PV_LINK_SCREENER, 34},
    {ID_PV_LOOKUP, 27},
};

// Connects a menu command with a tool number. RequestTool shifts that number into the upper half
// of the view request, so the numbers are shared with the receiver.
struct TToolCommand {
    UINT Id;
    int Tool;
};
constexpr TToolCommand kToolCommands[] = {
    {ID_PV_TOOL_CHARTING, 2},    {ID_PV_TOOL_AUTOCORRELATION, 10}, {ID_PV_TOOL_CROSSCORRELATION, 11},
    {ID_PV_TOOL_CYCLES, 13},     {ID_PV_TOOL_DRAWDOWN, 7},         {ID_PV_TOOL_PRICEDIFFERENCE, 9},
    {ID_PV_TOOL_PROFITLOSS, 6},  {ID_PV_TOOL_QUICKANALYSIS, 3},    {ID_PV_TOOL_STOPS, 8},
    {ID_PV_TOOL_VOLATILITY, 12},
};

struct TOrderCommand {
    UINT Id;
    int Kind;
};
constexpr TOrderCommand kOrderCommands[] = {
    {ID_PV_BUY, 0}, {ID_PV_SELL, 1}, {ID_PV_SHORT, 2}, {ID_PV_COVER, 3}};

// What each security type takes out of "Online Resources" (separator 0 included where listed).
constexpr UINT kFundRemovals[] = {ID_PV_LINK_WEBSITE,     ID_PV_LINK_EMAIL,   0,
                                  ID_PV_LINK_STATISTICS,  ID_PV_LINK_FILINGS, ID_PV_LINK_INCOME,
                                  ID_PV_LINK_INSIDERS,    ID_PV_LINK_NEWS,    ID_PV_LINK_HOLDERS,
                                  ID_PV_LINK_COMPETITORS, ID_PV_LINK_OPINION, ID_PV_LINK_ESTIMATES};
// The 0 stands for the popup's first separator and is no command. Removing commands by id leaves
// separators alone, so the place of the 0 in the list does not matter.
constexpr UINT kIndexRemovals[] = {
    ID_PV_LINK_PROFILE,    ID_PV_LINK_WEBSITE,     ID_PV_LINK_EMAIL,   0,
    ID_PV_LINK_STATISTICS, ID_PV_LINK_FILINGS,     ID_PV_LINK_INCOME,  ID_PV_LINK_INSIDERS,
    ID_PV_LINK_HOLDERS,    ID_PV_LINK_COMPETITORS, ID_PV_LINK_OPINION, ID_PV_LINK_ESTIMATES};

// The position of the menu's popup, or -1.
int PopupPosition(const CMenuExt& menu, LPCSTR text)
{
    // Compares the full text and looks at popups alone, so a plain entry with the same caption is
    // not taken. Positions shift with each removal, so callers look them up again instead of
    // keeping them.
    for (int i = 0; i < static_cast<int>(menu.m_Items.size()); ++i) {
        const TMenuItemData* item = menu.m_Items[static_cast<size_t>(i)];
        if (item && item->bPopup && item->strText == text) return i;
    }
    return -1;
}

CMenuExt* FindPopup(CMenuExt& menu, LPCSTR text)
{
    const int at = PopupPosition(menu, text);
    return at < 0 ? nullptr : menu.GetSubMenu(at);
}

void RemovePopup(CMenuExt& menu, LPCSTR text)
{
    const int at = PopupPosition(menu, text);
    if (at >= 0) menu.RemoveMenu(static_cast<UINT>(at), MF_BYPOSITION);
}

// The first separator of a popup.
void RemoveFirstSeparator(CMenuExt& menu)
{
    for (int i = 0; i < menu.GetMenuItemCount(); ++i)
        if (::GetMenuState(menu.GetSafeHmenu(), static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR) {
            menu.RemoveMenu(static_cast<UINT>(i), MF_BYPOSITION);
            // Stops after one removal: the entries behind it have moved up, and the remaining
            // separators are to stay.
            return;
        }
}

template <size_t N> void RemoveEntries(CMenuExt& popup, const UINT (&ids)[N])
{
    for (const UINT id : ids) {
        if (id == 0)
            RemoveFirstSeparator(popup);
        else
            popup.RemoveMenu(id, MF_BYCOMMAND);
    }
}

// Checks a command wherever it sits in the menu tree.
void CheckCommand(HMENU menu, UINT id, BOOL checked)
{
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
        // Submenus are tested first because a popup entry has no command id of its own. The walk
        // goes on after a hit, so a command listed twice gets the same mark in both places.
        if (HMENU sub = ::GetSubMenu(menu, i)) {
            CheckCommand(sub, id, checked);
        } else if (::GetMenuItemID(menu, i) == id) {
            ::CheckMenuItem(menu, static_cast<UINT>(i),
                            MF_BYPOSITION | (checked ? MF_CHECKED : MF_UNCHECKED));
        }
    }
}

} // namespace

// ---- the context menus -----------------------------------------------------------------------------

CZEVAPortfolioInvestment* CPortfoliosView::GetContextInvestment() const
{
    // The row is the one OpenContextMenu stored. A totals row yields null here, and a group row
    // has no investment, so callers need just one null test.
    if (!m_pPortfolio || m_nContextRow < 0) return nullptr;
    CPortfolioGroup* group = nullptr;
    CZEVAPortfolioInvestment* investment = nullptr;
    int totals = 0;
    if (!m_pPortfolio->GetRowItem(m_nContextRow, &group, &investment, &totals) || totals) return nullptr;
    return investment;
}

// Unlike GetContextInvestment this accepts totals rows and returns the group they belong to. A
// command meant for the group's own row must test IsGroupRow as well, as the one clearing quotes
// does.
CPortfolioGroup* CPortfoliosView::GetContextGroup() const
{
    if (!m_pPortfolio || m_nContextRow < 0) return nullptr;
    CPortfolioGroup* group = nullptr;
    CZEVAPortfolioInvestment* investment = nullptr;
    int totals = 0;
    if (!m_pPortfolio->GetRowItem(m_nContextRow, &group, &investment, &totals)) return nullptr;
    return group;
}

void CPortfoliosView::OnContextMenu(CWnd*, CPoint pos)
{
    OpenContextMenu(pos);
}

// The list's right click opens the menu where it happened; the list then shows none of its own.
void CPortfoliosView::OnListRightClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    const auto* click = reinterpret_cast<const NMITEMACTIVATE*>(pNMHDR);
    CPoint at = click ? CPoint(click->ptAction) : CPoint(0, 0);
    m_List.ClientToScreen(&at);
    OpenContextMenu(at);
    // A nonzero result tells the list control that the click has been handled.
    if (pResult) *pResult = 1;
}

LRESULT CPortfoliosView::OnMenuDrawItem(WPARAM, LPARAM lParam)
{
    auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
    if (dis && dis->CtlType == ODT_MENU) return CMenuExt::DrawMenuItem(dis) ? TRUE : FALSE;
    return Default();
}

void CPortfoliosView::PrepareOptionChecks(CMenuExt& menu)
{
    const HMENU h = menu.GetSafeHmenu();
    // A suspended auto-tile shows as checked, in step with RunToggleCommand, where choosing the
    // command in that state switches it off.
    CheckCommand(h, ID_PV_AUTOTILE, IsAutoTileOn() || m_bAutoTileSuspended);
    CheckCommand(h, ID_PV_AUTOSCROLL, m_bAutoScrollToInst);
    CheckCommand(h, ID_PV_USMARKETTIME, m_bUseUSMarketTime);
    CheckCommand(h, ID_PV_BOLDITEMS, m_bShowItemsInBold);
    CheckCommand(h, ID_PV_SNAPSHOTS, m_bShowSnapshotPopups);
    // Milliseconds come only with IQFeed data.
    ITickerbook* const book = m_pContainer ? m_pContainer->m_pTickerbook : nullptr;
    int provider = 0;
    // A missing tickerbook or a failed query is treated like another provider: the entry goes,
    // since its data source is not confirmed.
    if (!book || FAILED(book->get_DataProvider(&provider)) || provider != kIQFeedProvider)
        menu.RemoveMenu(ID_PV_MILLISECONDS, MF_BYCOMMAND);
    else
        CheckCommand(h, ID_PV_MILLISECONDS, m_bShowTimeInMilliseconds);
}

void CPortfoliosView::PrepareGroupMenu(CMenuExt& menu, BOOL groupRow)
{
    if (groupRow) {
        menu.RemoveMenu(ID_PV_ADDGROUP, MF_BYCOMMAND);
        return;
    }
    // With no row selected the first entry goes, then the entry at position 4 is removed eleven
    // times. Each removal pulls the next one up to that position, so the index stays fixed and the
    // four entries before it remain.
    menu.RemoveMenu(0, MF_BYPOSITION);
    for (int i = 0; i < kGroupMenuRemovedEntries; ++i)
        menu.RemoveMenu(kGroupMenuKeptHead, MF_BYPOSITION);
    if (!HasPortfolioRows()) menu.RemoveMenu(ID_PV_EXPORTVIEW, MF_BYCOMMAND);
}

void CPortfoliosView::PrepareInvestmentMenu(CMenuExt& menu, CZEVAPortfolioInvestment& investment)
{
    const int brokerage = m_pProgMngr ? m_pProgMngr->m_nOnlineBrokerage : 0;
    if (!brokerage) menu.RemoveMenu(kTradePopupPosition, MF_BYPOSITION);

    // Move To Group: one entry per group, as far as the command range goes.
    const int groups = m_pPortfolio ? m_pPortfolio->GroupCount : 0;
    // With fewer than two groups there is nowhere to move to, so the popup is taken out. Otherwise
    // its template entries are replaced, and the command for group g is the first command id plus
    // g; groups beyond kMaxMoveToGroups get no entry.
    if (groups >= 2) {
        if (CMenuExt* move = FindPopup(menu, "Move To Group")) {
            while (move->GetMenuItemCount() > 0)
                move->RemoveMenu(0, MF_BYPOSITION);
            for (int g = 0; g < std::min(groups, kMaxMoveToGroups); ++g) {
                CPortfolioGroup* group = m_pPortfolio->GetGroup(g);
                const CString name = group && !group->Name.IsEmpty() ? group->Name : CString("na");
                move->AppendMenu(FALSE, MF_STRING, kFirstMoveToGroupCommand + static_cast<UINT>(g), name);
            }
        }
    } else {
        RemovePopup(menu, "Move To Group");
    }

    menu.RemoveMenu(ID_PV_LEVELIIGRAPH, MF_BYCOMMAND);
    ITickerbook* const book = m_pContainer ? m_pContainer->m_pTickerbook : nullptr;
    LONG realTime = 0;
    if (book && SUCCEEDED(book->get_IsRealTimeData(&realTime)) && realTime)
        menu.SetItemText(ID_PV_ADVGRAPH, "Real Time Graph");

    CString website, email, predictionFile, dataLocation;
    int type = 0;
    {
        // The fields are copied under the lock, and the menu work below uses the copies. Trimming
        // the addresses therefore does not change the investment.
        CSingleLock lock(&investment.Lock, TRUE);
        website = investment.Contact.Website;
        email = investment.Contact.EMail;
        predictionFile = investment.PredictionFile;
        dataLocation = investment.DataLocation;
        type = investment.SecurityType;
    }
    CMenuExt* online = FindPopup(menu, "Online Resources");
    switch (type) {
    case kStock:
        if (online) {
            const BOOL noSite = website.Trim().IsEmpty();
            const BOOL noMail = email.Trim().IsEmpty();
            if (noSite) online->RemoveMenu(ID_PV_LINK_WEBSITE, MF_BYCOMMAND);
            if (noMail) online->RemoveMenu(ID_PV_LINK_EMAIL, MF_BYCOMMAND);
            // With both contact entries gone their separator would stand alone, so it goes too. If
            // one of them is left, it stays.
            if (noSite && noMail) RemoveFirstSeparator(*online);
        }
        break;
    case kMutualFund:
        if (online) RemoveEntries(*online, kFundRemovals);
        menu.RemoveMenu(ID_PV_TOOL_QUICKANALYSIS, MF_BYCOMMAND);
        break;
    case kIndex:
        if (online) RemoveEntries(*online, kIndexRemovals);
        menu.RemoveMenu(ID_PV_TOOL_QUICKANALYSIS, MF_BYCOMMAND);
        break;
    case kCash: {
        // "Create ZEVA File..." through "Trade" (or "Online Resources" when "Trade" went).
        const int count = brokerage ? 5 : 4;
        for (int i = 0; i < count; ++i)
            menu.RemoveMenu(1, MF_BYPOSITION);
        break;
    }
    default:
        RemovePopup(menu, "Online Resources");
        menu.RemoveMenu(ID_PV_TOOL_QUICKANALYSIS, MF_BYCOMMAND);
        break;
    }
    // Creating a file needs a data file and makes sense just once, so the entry remains only for
    // an investment with a data location and no prediction file.
    if (!predictionFile.IsEmpty() || dataLocation.IsEmpty())
        menu.RemoveMenu(ID_PV_CREATEZEVAFILE, MF_BYCOMMAND);
}

// Builds and shows the menu for the selected row, not for the row under the point. The menu is
// chosen by row kind, trimmed for that row, updated with the command states and then tracked.
// FALSE means that no menu was shown.
BOOL CPortfoliosView::OpenContextMenu(CPoint point)
{
    if (!GetSafeHwnd() || !m_List.GetSafeHwnd() || !m_pPortfolio) return FALSE;
    m_nContextRow = m_List.GetNextItem(-1, LVNI_SELECTED);
    CPortfolioGroup* group = nullptr;
    CZEVAPortfolioInvestment* investment = nullptr;
    int totals = 0;
    if (m_nContextRow >= 0 && !m_pPortfolio->GetRowItem(m_nContextRow, &group, &investment, &totals))
        m_nContextRow = -1;
    const BOOL investmentRow = investment && !totals;
    if (investmentRow) {
        m_strCurrentSymbol = investment->GetSymbol();
        // The web and tool commands work on m_strCurrentSymbol, so an investment without a symbol
        // gets no menu. For the other rows the symbol is cleared, so that no command uses one left
        // from an earlier menu.
        if (m_strCurrentSymbol.IsEmpty()) return FALSE;
    } else {
        m_strCurrentSymbol.Empty();
    }
    // Windows sends -1, -1 when the menu is opened from the keyboard. It then appears 5 pixels
    // inside the view's upper left corner.
    if (point.x == -1 && point.y == -1) {
        point = CPoint(0, 0);
        ClientToScreen(&point);
        point.Offset(kMenuKeyOffset, kMenuKeyOffset);
    }
    InitMenuStyle(&m_MenuStyle);
    CMenuExt menu(&m_MenuStyle, TRUE);
    if (!menu.LoadMenu(investmentRow ? kInvestmentMenu : kGroupMenu)) return FALSE;
    CMenuExt* popup = menu.GetSubMenu(0);
    if (!popup) return FALSE;
    PrepareOptionChecks(*popup);
    if (investmentRow)
        PrepareInvestmentMenu(*popup, *investment);
    else
        PrepareGroupMenu(*popup, m_nContextRow >= 0);

    // The states must be current before the menu's entries are updated, because
    // OnUpdateViewCommand reads them from m_CommandEnabled without working them out.
    UpdateCommandStates();
    QxUpdateMenuCmdUI(popup->GetSafeHmenu(), this, FALSE);
    m_List.HideCellToolTipNow(TRUE);
    m_bMenuShowing = TRUE;
    m_pTrackedMenu = popup;
    ::TrackPopupMenu(popup->GetSafeHmenu(), TPM_RIGHTBUTTON, point.x, point.y, 0, m_hWnd, nullptr);
    // The popup belongs to the local menu object, which ends with this method, so the pointer must
    // not outlive the call.
    m_pTrackedMenu = nullptr;
    // The pop-ups stay off until the menu's notice that it is gone (UM_MENUCLOSED).
    return TRUE;
}

// ---- commands --------------------------------------------------------------------------------------

void CPortfoliosView::OnViewCommand(UINT id)
{
    RunViewCommand(id);
}

// Flips a stored view option and writes it to the profile at once. Any nonzero value counts as on
// and becomes 0; the new value is returned.
BOOL CPortfoliosView::ToggleStoredOption(int& option, LPCSTR name)
{
    option = option ? 0 : 1;
    WriteProfileInt(kViewKey, name, option);
    return option;
}

BOOL CPortfoliosView::RunToggleCommand(UINT id)
{
    switch (id) {
    case ID_PV_AUTOTILE: {
        // A suspended auto-tile counts as on: switching it off also ends the suspension.
        const int on = m_bAutoTileAdvGraphs || m_bAutoTileSuspended ? 0 : 1;
        if (m_bAutoTileSuspended && GetSafeHwnd()) KillTimer(kAutoTileTimerId);
        m_bAutoTileSuspended = 0;
        m_bAutoTileAdvGraphs = on;
        WriteProfileInt(kViewKey, "AutoTileAdvGraphs", on);
        if (on) TileGraphWindows(0, 0);
        return TRUE;
    }
    case ID_PV_AUTOSCROLL: ToggleStoredOption(m_bAutoScrollToInst, "AutoScrollToInst"); return TRUE;
    case ID_PV_SNAPSHOTS: ToggleStoredOption(m_bShowSnapshotPopups, "ShowSnapshotPopups"); return TRUE;
    case ID_PV_MILLISECONDS:
        ToggleStoredOption(m_bShowTimeInMilliseconds, "ShowTimeInMilliseconds");
        RefreshColumn(kColTimeKind);
        return TRUE;
    case ID_PV_USMARKETTIME:
        m_bUseUSMarketTime = m_bUseUSMarketTime ? 0 : 1;
        // This option is handed to the program manager, while the other toggles of this switch
        // write theirs to the view's profile key.
        if (m_pProgMngr) m_pProgMngr->SetUseUSMarketTime(m_bUseUSMarketTime);
        RefreshColumn(kColTimeKind);
        return TRUE;
    case ID_PV_BOLDITEMS: ToggleBoldItems(); return TRUE;
    default: return FALSE;
    }
}

// Handles the commands on whole groups and returns TRUE for an id it knows, even when there was
// nothing to do, so that RunViewCommand stops searching. The document is marked as modified just
// when a group reports a change.
BOOL CPortfoliosView::RunGroupCommand(UINT id)
{
    CPortfolioGroup* group = nullptr;
    switch (id) {
    case ID_PV_CLEARGROUPQUOTES:
        // Group rows only, not their totals rows.
        if (m_pPortfolio && m_nContextRow >= 0 && m_pPortfolio->IsGroupRow(m_nContextRow) &&
            (group = GetContextGroup()) && group->ClearQuoteHistories())
            MarkModified();
        return TRUE;
    case ID_PV_ACTIVATEALL:
    case ID_PV_DEACTIVATEALL:
        if ((group = GetContextGroup())) {
            const BOOL changed =
                id == ID_PV_ACTIVATEALL ? group->EnableRealTimeNet() : group->DisableRealTimeNet();
            if (changed) MarkModified();
        }
        return TRUE;
    case ID_PV_CLOSEALLGROUPS:
    case ID_PV_OPENALLGROUPS:
        if (m_pPortfolio) {
            if (id == ID_PV_CLOSEALLGROUPS)
                m_pPortfolio->CollapseAll();
            else
                m_pPortfolio->ExpandAll();
            // Collapsing or expanding changes the number of rows, so the list has to be given the
            // new count.
            SetListItemCount(m_pPortfolio->GetListRowCount(), TRUE);
        }
        return TRUE;
    case ID_PV_LINK_GROUPNEWS: OpenGroupNews(); return TRUE;
    default: return FALSE;
    }
}

// Tries the toggles and group commands first, then the link, tool and order tables, then the
// single commands. A new command can go into a table or the switch without touching the others.
// FALSE means that the id belongs to none of them.
BOOL CPortfoliosView::RunViewCommand(UINT id)
{
    if (RunToggleCommand(id) || RunGroupCommand(id)) return TRUE;
    for (const TLinkCommand& c : kLinkCommands)
        if (c.Id == id) {
            OpenSymbolLink(c.Link);
            return TRUE;
        }
    for (const TToolCommand& c : kToolCommands)
        if (c.Id == id) {
            RequestTool(c.Tool);
            return TRUE;
        }
    for (const TOrderCommand& c : kOrderCommands)
        if (c.Id == id) {
            PlaceOrder(c.Kind);
            return TRUE;
        }
    switch (id) {
    case ID_PV_ADDZEVAFILE: AddFiles(); return TRUE;
    case ID_PV_LINK_CHART: {
        if (m_strCurrentSymbol.IsEmpty()) return TRUE;
        TWebLinkQuery query;
        ResetWebLinkQuery(&query);
        query.m_strSymbol = m_strCurrentSymbol;
        SetWebLinkQueryLink(&query, kChartLink, 1);
        if (m_LinkResolver)
            m_LinkResolver(query);
        else
            CWebLinks().GetLinkURL(query);
        return TRUE;
    }
    case ID_PV_LINK_NEWS:
        OpenSymbolLink(kNewsLink);
        MarkNewsReadFor(m_strCurrentSymbol);
        return TRUE;
    case ID_PV_LINK_WEBSITE: OpenCompanyAddress(FALSE); return TRUE;
    case ID_PV_LINK_EMAIL: OpenCompanyAddress(TRUE); return TRUE;
    case ID_PV_MARKNEWSREAD:
        // Nothing is marked while the unread news is being opened, so the flags that work goes by
        // do not change under it. FlagNews reports whether anything changed, and only then is
        // there a redraw.
        if (!m_bOpeningUnreadNews.load() && m_pPortfolio && m_pPortfolio->FlagNews()) {
            RefreshColumn(kColAlarmIcon);
            MarkModified();
        }
        return TRUE;
    case ID_PV_OPTIONS: ShowViewOptions(); return TRUE;
    case ID_PV_REPORTS: {
        if (!m_pProgMngr) return TRUE;
        auto request = std::make_unique<TViewRequest>();
        request->dwView = kReportsRequest;
        // Once posted, the request belongs to the receiver, so ownership is given up only after
        // the post has succeeded. Otherwise the unique_ptr frees it here.
        if (m_pProgMngr->PostToMainView(UM_SHOWVIEWREQUEST, reinterpret_cast<WPARAM>(request.get()), 0))
            request.release();
        return TRUE;
    }
    case ID_PV_CREATEZEVAFILE: CreatePredictionFileFor(); return TRUE;
    default: return FALSE;
    }
}

// Opens one link for the symbol stored when the menu was built. The returned address is not used;
// CheckForNewNews passes 0 where this passes 1 and fetches the address itself.
void CPortfoliosView::OpenSymbolLink(int link)
{
    TWebLinkQuery query;
    SetWebLinkQuery(&query, m_strCurrentSymbol, link, 1);
    query.m_nFlag = m_pProgMngr ? m_pProgMngr->m_nForeignLinksResolution : 1;
    if (m_LinkResolver)
        m_LinkResolver(query);
    else
        CWebLinks().GetLinkURL(query);
}

void CPortfoliosView::OpenGroupNews()
{
    CPortfolioGroup* group = GetContextGroup();
    if (!group) return;
    CString joined;
    if (!group->GetNewsSymbols(joined)) return;
    // Each symbol is encoded on its own, so a symbol can add nothing to the address but itself.
    CString symbols;
    int start = 0;
    // The bound includes the length, so the part after the last comma is read too. For "AA,BB"
    // start goes 0, 3, 6 and yields AA and BB, then 6 exceeds 5 and the loop ends. Empty parts
    // between commas are dropped.
    while (start <= joined.GetLength()) {
        int comma = joined.Find(',', start);
        if (comma < 0) comma = joined.GetLength();
        const CString symbol = joined.Mid(start, comma - start);
        if (!symbol.IsEmpty()) symbols += (symbols.IsEmpty() ? "" : ",") + EncodeQueryValue(symbol);
        start = comma + 1;
    }
    TWebLinkQuery query;
    SetWebLinkQuery(&query, CString(), kNewsLink, 0);
    query.m_nFlag = m_pProgMngr ? m_pProgMngr->m_nForeignLinksResolution : 1;
    CWebLinks links;
    const CString pattern = m_LinkResolver ? m_LinkResolver(query) : links.GetPattern(kNewsLink);
    if (pattern.IsEmpty() || symbols.IsEmpty()) return;
    // The symbols take the pattern's place for the symbol; the pattern is never used as a format,
    // since a user's link file may hold any text.
    const int at = pattern.Find("%s");
    // The two characters of the marker are cut out and the symbols put in: "q=%s&n=1" with AA and
    // BB becomes "q=AA,BB&n=1". A pattern without a marker gets the symbols at its end.
    const CString address = at >= 0 ? pattern.Left(at) + symbols + pattern.Mid(at + 2) : pattern + symbols;
    OpenWebPage(address);
    RefreshColumn(kColAlarmIcon);
}

void CPortfoliosView::OpenCompanyAddress(BOOL mail)
{
    CZEVAPortfolioInvestment* investment = GetContextInvestment();
    if (!investment) return;
    CString address;
    {
        CSingleLock lock(&investment->Lock, TRUE);
        // Copied under the lock, so the trimming and the opening of the page or mail program work
        // on a private copy after the lock is released.
        address = mail ? investment->Contact.EMail : investment->Contact.Website;
    }
    if (address.Trim().IsEmpty()) return;
    if (mail)
        OpenMailAddress(address);
    else
        OpenWebPage(address);
}

void CPortfoliosView::RequestTool(int tool)
{
    if (!m_pProgMngr) return;
    auto request = std::make_unique<TViewRequest>();
    // The tool number takes the upper 16 bits and the request group the lower: tool 3 gives
    // 0x30007.
    request->dwView = (static_cast<DWORD>(tool) << 16) | kToolRequestGroup;
    request->Text = m_strCurrentSymbol;
    if (m_pPortfolio && m_List.GetSafeHwnd()) {
        const int row = m_List.GetNextItem(-1, LVNI_SELECTED);
        CPortfolioGroup* group = nullptr;
        CZEVAPortfolioInvestment* investment = nullptr;
        int totals = 0;
        // The index is filled in for a real investment row only. For group and totals rows nValue1
        // keeps the value the request was created with.
        if (row >= 0 && m_pPortfolio->GetRowItem(row, &group, &investment, &totals) && investment && !totals)
            request->nValue1 = m_pPortfolio->FindInvestmentIndex(investment);
    }
    if (m_pProgMngr->PostToMainView(UM_SHOWVIEWREQUEST, reinterpret_cast<WPARAM>(request.get()), 0))
        request.release();
}

void CPortfoliosView::MarkNewsReadFor(const CString& symbol)
{
    if (!m_pPortfolio || symbol.IsEmpty()) return;
    if (m_pPortfolio->FlagNewsFor(symbol)) {
        RefreshColumn(kColAlarmIcon);
        MarkModified();
    }
}

// Collects what a new prediction file needs from the investment clicked on and passes it to
// RequestNewPredictionFile, which takes over the request. The investment's index goes along, or -1
// without a portfolio.
void CPortfoliosView::CreatePredictionFileFor()
{
    CZEVAPortfolioInvestment* investment = GetContextInvestment();
    if (!investment || !m_pProgMngr) return;
    auto request = std::make_unique<TPredictionFileRequest>();
    {
        CSingleLock lock(&investment->Lock, TRUE);
        request->Name = investment->Name;
        request->DataLocation = investment->DataLocation;
        request->Symbol = investment->Symbol;
    }
    request->Notes = investment->GetNotes();
    int interval = 0;
    // Just the interval is wanted from the file name, hence the two null arguments. It starts at 0
    // so that the request holds a defined value if the name gives none.
    ParseDataFileName(request->DataLocation, nullptr, nullptr, &interval);
    request->IntradayInterval = interval;
    RequestNewPredictionFile(m_pPortfolio ? m_pPortfolio->FindInvestmentIndex(investment) : -1,
                             std::move(request));
}

// ---- brokerage orders ------------------------------------------------------------------------------

void CPortfoliosView::SetBrokerageLinks(std::unique_ptr<CPortfolioWebLinks> links)
{
    // Replaces the links object and frees the previous one. If none has been set by the first
    // order, PlaceOrder creates one and keeps it for later orders.
    m_pBrokerageLinks = std::move(links);
}

// Opens the brokerage page for kinds 0 to 3: buy, sell, short and cover. The investment comes from
// a deferred index if there is one, otherwise from the selected row; group and totals rows place
// no order.
void CPortfoliosView::PlaceOrder(int kind)
{
    if (!m_pPortfolio || kind < 0 || kind > 3) return;
    CZEVAPortfolioInvestment* investment = nullptr;
    if (m_nDeferredOrderIndex >= 0) {
        investment = m_pPortfolio->GetInvestmentAt(m_nDeferredOrderIndex);
        // A deferred index serves one order. Left in place, it would override the row the user
        // selects for the next one.
        m_nDeferredOrderIndex = -1;
    } else if (m_List.GetSafeHwnd()) {
        const int row = m_List.GetNextItem(-1, LVNI_SELECTED);
        CPortfolioGroup* group = nullptr;
        int totals = 0;
        if (row < 0 || !m_pPortfolio->GetRowItem(row, &group, &investment, &totals) || totals)
            investment = nullptr;
    }
    if (!investment) return;
    const CString symbol = investment->GetSymbol();
    if (symbol.IsEmpty()) return;
    if (!m_pBrokerageLinks) m_pBrokerageLinks = std::make_unique<CPortfolioWebLinks>(m_pInvestmentPM.get());

    float price = 0;
    {
        CSingleLock lock(&investment->Lock, TRUE);
        // The stored price is the fallback. A fresh quote replaces it below if the program is
        // online and the request succeeds; otherwise the page opens with this one.
        price = investment->LastPrice;
    }
    ITickerbook* const book = m_pContainer ? m_pContainer->m_pTickerbook : nullptr;
    const BOOL online = m_OnlineCheck ? m_OnlineCheck() : [] {
        TOnlineCheck check;
        check.m_bQueryOnly = 1;
        return CheckOnlineStatus(&check) && !check.m_bOffline;
    }();
    if (book && online) {
        TFinancialQuote quote;
        quote.Symbol = CFinancialSymbol(symbol);
        CProgMngrInvestmentAdapter settings(m_pProgMngr);
        stConnectionParams* const params = m_pProgMngr ? settings.GetRetrievalSettings() : nullptr;
        if (SUCCEEDED(book->GetQuote(kWebQuoteProvider, params, &quote))) price = quote.Last;
    }
    switch (kind) {
    case 0: m_pBrokerageLinks->OpenBuyOrder(investment, price); break;
    case 1: m_pBrokerageLinks->OpenSellOrder(investment, price); break;
    case 2: m_pBrokerageLinks->OpenShortOrder(investment, price); break;
    default: m_pBrokerageLinks->OpenCoverOrder(investment, price); break;
    }
}

// ---- command states --------------------------------------------------------------------------------

BOOL CPortfoliosView::IsAnySystemTraining() const
{
    if (!m_pContainer) return FALSE;
    // An empty slot trains nothing.
    BOOL optimiser = FALSE;
    // A call that fails counts as not training, so an unreachable component does not keep the
    // select command disabled.
    if (m_pContainer->m_pGeneticNN && FAILED(m_pContainer->m_pGeneticNN->get_IsTraining(&optimiser)))
        optimiser = FALSE;
    LONG tradeSystem = 0;
    if (m_pContainer->m_pTradeSystemBase &&
        FAILED(m_pContainer->m_pTradeSystemBase->get_IsTraining(&tradeSystem)))
        tradeSystem = 0;
    return optimiser || tradeSystem;
}

// Fills the four flags that the update handlers read: 0 selects an investment, 1 edits or deletes,
// 2 moves up, 3 moves down. They are cleared first, so each early return leaves the commands
// disabled.
void CPortfoliosView::UpdateCommandStates()
{
    std::fill(std::begin(m_CommandEnabled), std::end(m_CommandEnabled), 0);
    if (!m_pPortfolio || !m_List.GetSafeHwnd() || m_pPortfolio->GetListRowCount() <= 0) return;
    const int row = m_List.GetNextItem(-1, LVNI_SELECTED);
    CPortfolioGroup* group = nullptr;
    CZEVAPortfolioInvestment* investment = nullptr;
    int totals = 0;
    if (row < 0 || !m_pPortfolio->GetRowItem(row, &group, &investment, &totals)) return;
    // A collapsed group's row reads as its totals; it is the group's row.
    if (m_pPortfolio->IsGroupRow(row)) {
        investment = nullptr;
        totals = 0;
    }
    if (totals) return;
    m_CommandEnabled[1] = 1;
    if (investment) {
        m_CommandEnabled[0] = IsAnySystemTraining() ? 0 : 1;
        m_CommandEnabled[2] = 1;
        m_CommandEnabled[3] = 1;
        return;
    }
    // The first group can't move up and the last can't move down. Of three groups, index 0 allows
    // down, 1 both and 2 up; a group that is not found gives -1 and allows neither.
    const int index = m_pPortfolio->FindGroupIndex(group);
    m_CommandEnabled[2] = index > 0;
    m_CommandEnabled[3] = index >= 0 && index + 1 < m_pPortfolio->GroupCount;
}

// News commands need unread items and no check in progress, since a running check may still be
// adding to or clearing the same news.
BOOL CPortfoliosView::IsNewsCommandEnabled() const
{
    return m_pPortfolio && m_pPortfolio->HasInvestments() && !m_bNewsCheckRunning.load() &&
           m_pPortfolio->HasUnflaggedNews();
}

void CPortfoliosView::OnUpdateViewCommand(CCmdUI* state)
{
    if (!state) return;
    switch (state->m_nID) {
    case ID_PV_SELECTINVESTMENT: state->Enable(m_CommandEnabled[0]); break;
    case ID_PV_EDIT:
    case ID_PV_DELETE: state->Enable(m_CommandEnabled[1]); break;
    case ID_PV_MOVEUP: state->Enable(m_CommandEnabled[2]); break;
    case ID_PV_MOVEDOWN: state->Enable(m_CommandEnabled[3]); break;
    default: state->Enable(IsNewsCommandEnabled()); break;
    }
}

void CPortfoliosView::UpdatePortfolioCommand(int index, CCmdUI* state)
{
    if (!state) return;
    // The flags are worked out anew on each call, so the answer fits the present selection;
    // OnUpdateViewCommand relies on the last update instead. An index without a case stays
    // enabled.
    UpdateCommandStates();
    const BOOL news = IsNewsCommandEnabled();
    BOOL enabled = TRUE;
    switch (index) {
    case 0: enabled = m_CommandEnabled[0]; break;
    case 1:
    case 2: enabled = m_CommandEnabled[1]; break;
    case 6:
    case 7: enabled = news; break;
    case 10: enabled = m_CommandEnabled[2]; break;
    case 11: enabled = m_CommandEnabled[3]; break;
    default: break;
    }
    state->Enable(enabled);
}

// ---- dragging --------------------------------------------------------------------------------------

void CPortfoliosView::OnListBeginDrag(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult) *pResult = 0;
    const auto* info = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    if (!info) return;
    CPoint point = info->ptAction;
    // The point arrives in the list's coordinates, while BeginRowDrag expects the view's. Screen
    // coordinates are the step between the two.
    m_List.ClientToScreen(&point);
    ScreenToClient(&point);
    BeginRowDrag(info->iItem, point);
}

BOOL CPortfoliosView::BeginRowDrag(int row, CPoint point)
{
    if (!m_pPortfolio || row < 0 || m_bDragging) return FALSE;
    CPortfolioGroup* group = nullptr;
    CZEVAPortfolioInvestment* investment = nullptr;
    int totals = 0;
    // Totals rows can't be dragged, since they follow from their group and have no place of their
    // own to change.
    if (!m_pPortfolio->GetRowItem(row, &group, &investment, &totals) || totals) return FALSE;
    // The picture of the row kind: a group, or an investment with or without its prediction file.
    int image = 0;
    if (investment) image = investment->GetPredictionFile().IsEmpty() ? 2 : 1;
    m_bDragging = TRUE;
    m_nDragSourceRow = row;
    m_nDropTargetRow = -1;
    CPoint screen = point;
    ClientToScreen(&screen);
    // The program's drag image, over the desktop.
    if (CZEVAApp* app = GetZEVAApp(); app && m_pListImages)
        app->BeginDragImage(m_pListImages.get(), image, CPoint(8, 8), nullptr, screen);
    else if (m_pListImages && m_pListImages->BeginDrag(image, CPoint(8, 8)))
        CImageList::DragEnter(nullptr, screen);
    // With the capture, moves and the button release reach the view even when the pointer has left
    // it. Without it a drag ending outside would leave m_bDragging set.
    SetCapture();
    return TRUE;
}

void CPortfoliosView::TrackRowDrag(CPoint point)
{
    if (!m_bDragging) return;
    CPoint screen = point;
    ClientToScreen(&screen);
    CImageList::DragMove(screen);
    CRect listRect;
    m_List.GetWindowRect(&listRect);
    const auto clearTarget = [this] {
        if (m_nDropTargetRow >= 0) m_List.SetItemState(m_nDropTargetRow, 0, LVIS_DROPHILITED);
        m_nDropTargetRow = -1;
    };
    if (!listRect.PtInRect(screen)) {
        clearTarget();
        ::SetCursor(::LoadCursor(nullptr, IDC_NO));
        return;
    }
    CPoint inList = screen;
    m_List.ScreenToClient(&inList);
    const int row = m_List.HitTest(inList);
    // The highlight changes only when the pointer reaches another row, which avoids repainting on
    // each move. A negative row clears the old mark and sets none.
    if (row != m_nDropTargetRow) {
        clearTarget();
        if (row >= 0) m_List.SetItemState(row, LVIS_DROPHILITED, LVIS_DROPHILITED);
        m_nDropTargetRow = row;
    }
    if (row < 0) return;
    const int top = m_List.GetTopIndex();
    const int page = m_List.GetCountPerPage();
    const int rows = m_List.GetItemCount();
    // Scrolls one row at a time near the edges. With top row 10, a page of 20 and 100 rows, row 10
    // or 11 brings row 9 into view, and row 29 or below brings in row 30. The other tests stop it
    // at both ends of the list.
    if (row - top < 2 && top > 0)
        m_List.EnsureVisible(top - 1, FALSE);
    else if (row >= top + page - 1 && top + page < rows)
        m_List.EnsureVisible(top + page, FALSE);
}

// Ends a drag and takes back each thing it set up: the drop mark, the drag image, the row numbers
// and the capture. Without a drag it does nothing, so it may be called more than once.
void CPortfoliosView::CancelRowDrag()
{
    if (!m_bDragging) return;
    if (m_nDropTargetRow >= 0 && m_List.GetSafeHwnd())
        m_List.SetItemState(m_nDropTargetRow, 0, LVIS_DROPHILITED);
    if (CZEVAApp* app = GetZEVAApp()) {
        app->EndDragImage();
    } else {
        CImageList::DragLeave(nullptr);
        CImageList::EndDrag();
    }
    // The state is reset before the capture is released, because releasing it sends a message to
    // this window, and a handler should then find the drag already over.
    m_bDragging = FALSE;
    m_nDragSourceRow = -1;
    m_nDropTargetRow = -1;
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
}

void CPortfoliosView::OnMouseMove(UINT nFlags, CPoint point)
{
    if (m_bDragging) {
        TrackRowDrag(point);
        return;
    }
    CQXDialog::OnMouseMove(nFlags, point);
}

void CPortfoliosView::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (!m_bDragging) return CQXDialog::OnLButtonUp(nFlags, point);
    CPoint screen = point;
    ClientToScreen(&screen);
    CRect listRect;
    m_List.GetWindowRect(&listRect);
    // Tells the drop whether the button was released over the list. The point is compared in
    // screen coordinates because the capture also reports positions outside the view.
    DropDraggedRow(listRect.PtInRect(screen));
    CQXDialog::OnLButtonUp(nFlags, point);
}

// ---- prediction files, quotes, news and the header -------------------------------------------------

BOOL CPortfoliosView::RequestPredictionFile(int overallIndex, TPredictionFileRequest* request)
{
    // Takes the request over at once, so it is freed on each path that returns FALSE. After a
    // successful post it belongs to the receiver.
    std::unique_ptr<TPredictionFileRequest> owned(request);
    CZEVAPortfolioInvestment* investment =
        m_pPortfolio ? m_pPortfolio->GetInvestmentAt(overallIndex) : nullptr;
    if (!investment || !owned || !m_pProgMngr) return FALSE;
    // Noted before the message goes out, so that AddPredictionFile can connect the finished file
    // with this investment. The handle is kept instead of the address because the investment may
    // be deleted in the meantime.
    m_nPendingCreation = investment->GetHandle();
    if (!m_pProgMngr->PostToMainView(UM_CREATEPREDICTIONFILE, reinterpret_cast<WPARAM>(owned.get()), 0))
        return FALSE;
    owned.release();
    return TRUE;
}

// Puts a finished prediction file into the portfolio and returns its list row, or -1 for another
// file type or without a portfolio. The file goes to the investment that asked for it; otherwise a
// matching one is found or added in the selected group, or in the first if none is selected.
int CPortfoliosView::AddPredictionFile(const CString& path)
{
    if (GetFileTypeFromExtension(path, TRUE) != kPredictionFileType || !m_pPortfolio) return -1;
    CString symbol, dataPath;
    if (ITickerbook* const book = m_pContainer ? m_pContainer->m_pTickerbook : nullptr) {
        CComBSTR text[2];
        if (SUCCEEDED(book->get_StockSymbol(&text[0])) && text[0].m_str) symbol = text[0].m_str;
        if (SUCCEEDED(book->get_DataFileLoc(&text[1])) && text[1].m_str) dataPath = text[1].m_str;
    }
    const int groupIndex = GetSelectedGroupIndex(-1);
    CPortfolioGroup* group = m_pPortfolio->GetGroup(groupIndex < 0 ? 0 : groupIndex);
    CZEVAPortfolioInvestment* investment = nullptr;
    int row = -1;
    // Read and reset in one step, so the handle counts for one file. A later file without a
    // request of its own is then not tied to the old investment.
    const InvestmentHandle pending = std::exchange(m_nPendingCreation, 0);
    // The file made for an investment belongs to it, while it is still there.
    const BOOL linked =
        pending && CZEVAPortfolioInvestment::WithInvestment(pending, [&](CZEVAPortfolioInvestment& inv) {
            {
                CSingleLock lock(&inv.Lock, TRUE);
                inv.PredictionFile = path;
            }
            investment = &inv;
            row = m_pPortfolio->GetInvestmentRow(&inv);
        });
    if (!linked) {
        m_pPortfolio->FindOrAddInvestment(&investment, &row, symbol, path, dataPath, 1, group);
        SetListItemCount(m_pPortfolio->GetListRowCount(), TRUE);
        // The row is asked for again after the list has its new count, so the refresh below works
        // with the current position.
        row = investment ? m_pPortfolio->GetInvestmentRow(investment) : row;
    }
    if (row >= 0) {
        RefreshPredictionColumns(row);
        RefreshTradeSystemColumns(row);
        RedrawRows(row, 1);
    }
    MarkModified();
    return row;
}

CString CPortfoliosView::GetOpenFileNotes()
{
    ITickerbook* const book = m_pContainer ? m_pContainer->m_pTickerbook : nullptr;
    CComBSTR notes;
    if (!book || FAILED(book->get_Notes(&notes)) || !notes.m_str) return CString();
    // The length comes from the BSTR itself, so text after an embedded null character is kept.
    return CString(notes.m_str, static_cast<int>(SysStringLen(notes.m_str)));
}

void CPortfoliosView::ClearAllQuotes()
{
    if (!m_pPortfolio || !m_pPortfolio->ClearQuoteHistories()) return;
    RefreshColumn(kColTrend);
    MarkModified();
}

void CPortfoliosView::MarkSymbolNewsRead(int row, CZEVAPortfolioInvestment* investment)
{
    // Callers may pass the investment or just its row. A row that can't be resolved, or that holds
    // totals, marks nothing.
    if (!investment && m_pPortfolio) {
        CPortfolioGroup* group = nullptr;
        int totals = 0;
        if (!m_pPortfolio->GetRowItem(row, &group, &investment, &totals) || totals) investment = nullptr;
    }
    if (investment) MarkNewsReadFor(investment->GetSymbol());
}

void CPortfoliosView::RefreshGroupRow(CPortfolioGroup* group)
{
    if (!m_pPortfolio || !group) return;
    const int row = m_pPortfolio->GetGroupRow(group);
    if (row >= 0) RedrawRows(row, 1);
    MarkModified();
}

// Moves the sort arrow to the column of the given kind; a negative kind or direction means no
// sorting. The old arrow is removed first, while m_nSortColumn still names its column. The kind is
// remembered even if its column is not shown.
void CPortfoliosView::SetSortColumn(int kind, int direction)
{
    CHeaderCtrlExt* header = m_List.GetSafeHwnd() ? m_List.GetHeaderCtrlExt() : nullptr;
    if (header && m_nSortColumn >= 0) {
        const int previous = GetListColumnOfKind(m_nSortColumn);
        if (previous >= 0) header->SetSortArrow(previous, -1, 0);
    }
    m_nSortColumn = -1;
    if (kind < 0 || direction < 0) return;
    m_nSortColumn = kind;
    const int column = GetListColumnOfKind(kind);
    if (header && column >= 0) header->SetSortArrow(column, direction ? 1 : 0, kSortArrowSide);
}

void CPortfoliosView::FillGroupCombo(CComboBox* combo)
{
    if (!combo || !combo->GetSafeHwnd() || !m_pPortfolio) return;
    combo->ResetContent();
    m_pPortfolio->AddGroupNamesToCombo(combo->GetSafeHwnd());
    const int group = GetSelectedGroupIndex(-1);
    // The entries are taken to be in group order, so the group's index selects its entry; without
    // a selected group the first one is chosen.
    combo->SetCurSel(group < 0 ? 0 : group);
}

// ---- new investments -------------------------------------------------------------------------------

int CPortfoliosView::AddInvestments()
{
    if (!m_pPortfolio) return 0;
    if (!m_InvestmentEditor) return AddInvestmentsInEditor();
    auto choice = std::make_unique<TNewInvestments>();
    if (!m_strPresetSymbol.IsEmpty()) {
        choice->Symbols.Add(m_strPresetSymbol);
        choice->Template.SetSymbol(m_strPresetSymbol);
        if (!m_strPresetDataLocation.IsEmpty()) choice->Template.SetDataLocation(m_strPresetDataLocation);
        // The preset serves one call. It is cleared before the editor opens, so cancelling does
        // not bring it back the next time.
        m_strPresetSymbol.Empty();
        m_strPresetDataLocation.Empty();
    }
    if (!m_InvestmentEditor(*choice)) return 0;
    EnsureGroup(1);
    const int selected = GetSelectedGroupIndex(-1);
    CPortfolioGroup* group = m_pPortfolio->GetGroup(choice->Group >= 0 ? choice->Group : selected);
    if (!group) {
        MarkModified();
        return 0;
    }
    int added = 0;
    if (!group->AddSymbols(choice->Symbols, 1, &added) || added < 1) return 0;

    TMassImportParams params;
    params.ImportSymbols = 1;
    params.CreatePredictionFiles = choice->CreatePredictionFiles;
    params.DownloadProfile = choice->DownloadProfile;
    params.Template = &choice->Template;
    params.Group = group;
    params.PredictionFileFolder = choice->PredictionFileFolder;
    params.DataFolder = choice->DataFolder;
    params.TemplateFile = choice->TemplateFile;
    params.Count = added;
    params.FirstIndex = group->GetInvestmentCount();
    // Copied into a member because params keeps just its address, which has to stay valid
    // throughout the import.
    if (m_pProgMngr) m_ImportProxy = m_pProgMngr->GetProxySettings();
    params.ProfileSource = &m_ImportProxy;
    int processed = 0;
    const int result = RunMassImport(params, &processed);
    // A completed import keeps the whole number added; one that was broken off keeps what it got
    // through. With 5 added and 2 processed, 2 are committed. The clamp holds the number between 0
    // and the amount added.
    const int kept = result == IDOK ? added : std::clamp(processed, 0, added);
    group->CommitPendingAdds(kept);
    SetListItemCount(m_pPortfolio->GetListRowCount(), TRUE);
    MarkModified();
    return kept;
}

// Moves on to the next prediction file, unless the given group and investment are already the
// current ones. During training the current row is selected and the main view is told to go on;
// otherwise the next file is opened through the hook if set, or else through the portfolio
// document.
void CPortfoliosView::AdvanceToNextPredictionFile(int group, int investment)
{
    if (!m_pPortfolio) return;
    if (m_pPortfolio->GetCurrentGroupIndex() == group &&
        m_pPortfolio->GetCurrentInvestmentIndex() == investment)
        return;
    if (m_bSystemTraining || IsAnySystemTraining()) {
        const int row = m_pPortfolio->GetCurrentInvestmentRow();
        if (row >= 0 && m_List.GetSafeHwnd()) m_List.SelectItem(row, TRUE);
        if (m_pProgMngr) m_pProgMngr->PostToMainView(UM_TRAINPORTFOLIO, 1, 0);
        return;
    }
    const CString path = m_pPortfolio->GetNextPredictionFileAfter(1);
    if (path.IsEmpty()) return;
    // The selection is made after GetNextPredictionFileAfter and reads the current group and
    // investment again, so the list follows the position as it stands after that call.
    SelectInvestment(m_pPortfolio->GetCurrentGroupIndex(), m_pPortfolio->GetCurrentInvestmentIndex());
    if (m_OpenPredictionFile) {
        m_OpenPredictionFile(path);
    } else if (CZEVAApp* app = GetZEVAApp(); app && app->m_pPortfolioDoc) {
        app->m_pPortfolioDoc->OpenPredictionFile(path);
    }
}

void CPortfoliosView::ShowViewOptions()
{
    // Real-time quotes allow exports down to five minutes; without a quote source, or one that
    // cannot say, the quotes are taken as delayed.
    LONG realTime = 0;
    if (m_pContainer && m_pContainer->m_pTickerbook &&
        FAILED(m_pContainer->m_pTickerbook->get_IsRealTimeData(&realTime)))
        realTime = 0;
    const CZEVAApp* app = GetZEVAApp();
    const CString user =
        app ? app->GetWebPortfolioUser() : GetProfileString("Settings", "WebPortfolioUser", "");
    const int fontSize = static_cast<int>(GetProfileInt(kViewKey, "ListsFontSize", 14));
    CPortfolioViewOptionsDlg dialog(fontSize, realTime ? 1 : 0, user, this);
    if (dialog.DoModal() != IDOK) return;
    // The fonts are built again only when the size has changed. It is written to the profile
    // first, so CreateListFonts runs with the new value already stored.
    if (dialog.m_nFontSize != fontSize) {
        WriteProfileInt(kViewKey, "ListsFontSize", dialog.m_nFontSize);
        CreateListFonts();
        if (m_List.GetSafeHwnd()) m_List.Invalidate();
    }
    // The export option is read from the profile after the dialog has closed with OK, so this sees
    // the value stored at that moment and not one from before it opened.
    SetExportToLWK(GetProfileInt(kViewKey, "ExportToLWK", 0) ? TRUE : FALSE);
    if (m_pProgMngr) m_pProgMngr->PostToMainView(UM_SETTINGCHANGED, kViewOptionsChanged, 0);
}
