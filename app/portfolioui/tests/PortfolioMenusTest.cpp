/*
 * Drives a portfolio view through its context menu, tool bar states and commands, and checks the
 * menu entries, the messages sent to the main view, the links asked for and the settings stored. A
 * test builds the view with Make(), adds investments straight to the portfolio, selects a row,
 * then opens the menu or runs a command by id. Menus and dialogs run modally, so a hook set
 * beforehand reads the open window and closes it. Web links end in a recording resolver, broker
 * orders in a recording subclass, and posted requests in m_main. Stub engines are locals of the
 * test bodies, plugged into m_engines and unplugged in TearDown.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/portfolioui/PortfolioUIResource.h"
#include "app/portfolioui/PortfolioViewOptionsDlg.h"
#include "app/portfolioui/tests/PortfolioViewTestKit.h"
#include "foundation/system/tests/EngineStubs.h"
#include "interfaces/testing/FakeTickerbook.h"
#include "platform/core/tests/HangGuard.h"
#include "platform/core/tests/ProcessTestSupport.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Frame.h"
#include "portfolio/PortfolioWebLinks.h"
#include "portfolio/PredictionFileRequest.h"
#include "uilib/HeaderCtrlExt.h"
#include "uilib/MenuExt.h"

namespace {

using Texts = std::vector<std::string>;

// The entries of one menu level as the user reads them; a separator is "-".
Texts EntryTexts(const CMenuExt& menu)
{
    Texts out;
    // A null item reads as "?", so it shows up as a text mismatch instead of a crash. The popup
    // test keeps a submenu with id 0 from being taken for a separator.
    for (const TMenuItemData* item : menu.m_Items)
        out.push_back(!item ? "?" : item->nID == 0 && !item->bPopup ? "-" : item->strText.str());
    return out;
}

bool Has(const Texts& texts, const char* text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Position of the popup with exactly this text, or -1. Separators and plain entries are counted
// too, so the result can be passed on as a menu position.
int PopupIndex(const CMenuExt& menu, const char* text)
{
    for (int i = 0; i < static_cast<int>(menu.m_Items.size()); ++i)
        if (const TMenuItemData* item = menu.m_Items[static_cast<size_t>(i)];
            item && item->bPopup && item->strText == text)
            return i;
    return -1;
}

// A security data object whose provider and real-time flag a test sets.
class CMenuTestBook : public FakeTickerbook {
public:
    // Read again at each call, so a test can change the provider between two openings of the menu
    // while the same book stays plugged in.
    int provider = 0;
    CString symbol = "NEW";
    CString dataFile = "/data/NEW.csv";
    STDMETHOD(get_StockSymbol)(BSTR* out) override
    {
        *out = SysAllocString(symbol);
        return S_OK;
    }
    STDMETHOD(get_DataFileLoc)(BSTR* out) override
    {
        *out = SysAllocString(dataFile);
        return S_OK;
    }
    STDMETHOD(get_DataProvider)(int* type) override
    {
        *type = provider;
        return S_OK;
    }
};

using pvtest::CTrainingOptimiser;

// One order as it reached the broker's links. The values are copied because the query holds its
// order only by pointer.
struct TOrderSeen {
    int link;
    int action;
    double price;
    std::string symbol;
};

// Fixed answers for the broker's links: brokerage 1, account "ACC" and ten shares whatever the
// argument, so that nothing depends on a real program manager.
struct TMenuProgramManager : IInvestmentProgramManager {
    int GetMaxQuotes() const override { return 100; }
    stConnectionParams* GetRetrievalSettings() override { return nullptr; }
    int GetBrokerageSelection() const override { return 1; }
    CString GetBrokerAccount() const override { return "ACC"; }
    int CalcTradeShares(float) const override { return 10; }
};

// The broker's order links, kept instead of opened.
struct CRecordingOrderLinks : CPortfolioWebLinks {
    explicit CRecordingOrderLinks(std::vector<TOrderSeen>* seen, IInvestmentProgramManager* pm)
        : CPortfolioWebLinks(pm), Seen(seen)
    {}
    std::vector<TOrderSeen>* Seen;
    // A query without an order is recorded with action -1, because 0 is a real action that the
    // order test expects first.
    void OpenLinkQuery(TWebLinkQuery& q) override
    {
        Seen->push_back({q.m_nLink, q.m_pOrder ? q.m_pOrder->m_nAction : -1,
                         q.m_pOrder ? q.m_pOrder->m_dLimitPrice : 0.0, q.m_strSymbol.str()});
    }
};

// One web link query as the resolver saw it, copied because the query is only passed by reference.
struct TLinkSeen {
    int link;
    int flag;
    int option;
    std::string symbol;
};

// Fixture for the menu tests: opens the view's context menu without a user and keeps the command
// ids of the last menu opened.
class PortfolioMenus : public pvtest::ViewFixture {
protected:
    void TearDown() override
    {
        // The stub engines live in the test body and are already destroyed here. They are
        // unplugged before the base class tears down, so that nothing can reach them through a
        // dangling pointer.
        m_engines.m_pTickerbook = nullptr;
        m_engines.m_pGeneticNN = nullptr;
        pvtest::ViewFixture::TearDown();
    }
    CPortfoliosView& Make()
    {
        CPortfoliosView& view = MakeView();
        // The resolver stands in for the link table: it notes the query and answers a fixed
        // address whose "%s" is the place for the symbols.
        view.SetLinkResolver([this](TWebLinkQuery& q) {
            m_links.push_back({q.m_nLink, q.m_nFlag, q.m_nOption, q.m_strSymbol.str()});
            return CString("https://news.example/q?s=%s");
        });
        return view;
    }
    // Tests add investments straight to the portfolio, so the list has to be told its new row
    // count before a row can be selected or hit.
    void Refresh() { m_view->SetListItemCount(m_portfolio.GetListRowCount(), FALSE); }
    // Leaves exactly the given row selected, or none for a negative row. The old selection is
    // cleared row by row first, since the menu and the command states depend on it.
    void Select(int row)
    {
        Refresh();
        for (int i = 0; i < m_view->GetList().GetItemCount(); ++i)
            m_view->GetList().SetItemState(i, 0, LVIS_SELECTED);
        if (row >= 0) m_view->GetList().SelectItem(row, TRUE);
    }
    // Opens the menu of the row (-1: none selected) and answers the tracked menu's entries, and
    // those of one popup when named.
    bool OpenMenu(int row, Texts* top, const char* popupName = nullptr, Texts* popup = nullptr)
    {
        Select(row);
        bool seen = false;
        // The hook must be in place before the menu opens, because OpenContextMenu returns only
        // after the menu has closed. Escape is posted, not sent, so the menu's own loop handles it
        // once the hook is done. The flag "seen" limits the reading to the first call that finds a
        // tracked menu.
        QxSetModalHook([&](HWND window) {
            if (CMenuExt* menu = m_view->m_pTrackedMenu; menu && !seen) {
                seen = true;
                if (top) *top = EntryTexts(*menu);
                if (popupName && popup) {
                    // Cleared first, so a menu without the named popup answers an empty list and
                    // not the entries left from an earlier opening.
                    popup->clear();
                    for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
                        const TMenuItemData* item = menu->m_Items[static_cast<size_t>(i)];
                        if (item && item->bPopup && item->strText == popupName)
                            *popup = EntryTexts(*menu->GetSubMenu(i));
                    }
                }
                // The ids are copied now because the menu is only known to exist while it is being
                // tracked; MenuHolds uses them later.
                m_menuIds = CollectIds(menu->GetSafeHmenu());
            }
            ::PostMessage(window, WM_KEYDOWN, VK_ESCAPE, 0);
        });
        const BOOL shown = m_view->OpenContextMenu(CPoint(-1, -1));
        // The hook captures locals by reference and must not outlive this call.
        QxSetModalHook({});
        // Both are needed: the view has to report a menu, and the hook must have found one to
        // read.
        return shown && seen;
    }
    // Walks the menu depth first. A popup adds the ids of its entries instead of one of its own,
    // so a command is found at whatever level it sits.
    static std::vector<UINT> CollectIds(HMENU menu)
    {
        std::vector<UINT> ids;
        for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
            if (HMENU sub = ::GetSubMenu(menu, i)) {
                const std::vector<UINT> inner = CollectIds(sub);
                ids.insert(ids.end(), inner.begin(), inner.end());
            } else {
                ids.push_back(::GetMenuItemID(menu, i));
            }
        }
        return ids;
    }
    // Speaks of the menu that OpenMenu read last, submenus included; a test has to open one first.
    bool MenuHolds(UINT id) const { return std::count(m_menuIds.begin(), m_menuIds.end(), id) > 0; }
    // The investment of a row and its group; null for no row or a group's own rows.
    CZEVAPortfolioInvestment* RowInvestment(int row, CPortfolioGroup** group = nullptr) const
    {
        CPortfolioGroup* g = nullptr;
        CZEVAPortfolioInvestment* investment = nullptr;
        int totals = 0;
        // A nonzero totals value marks a row that belongs to the group and not to an investment,
        // so it answers null like a row that does not exist.
        if (!m_portfolio.GetRowItem(row, &g, &investment, &totals) || totals) return nullptr;
        // Written only on success; on null the caller's group pointer keeps its old value.
        if (group) *group = g;
        return investment;
    }
    // The main view owns the prediction-file requests it was sent; here they are freed.
    void FreePostedRequests()
    {
        // The requests are posted, so the queue has to run before they show up in m_main.
        PumpUntilIdle();
        for (const rttest::TPosted& p : m_main.Of(UM_CREATEPREDICTIONFILE))
            delete reinterpret_cast<TPredictionFileRequest*>(p.wParam);
        // The records still hold pointers to the requests just deleted, so they are dropped at
        // once to prevent a second delete.
        m_main.posted.clear();
    }

    std::vector<TLinkSeen> m_links;
    std::vector<UINT> m_menuIds;
};

TEST_F(PortfolioMenus, EmptySpaceKeepsOnlyTheAddingAndViewEntries)
{
    Make();
    Texts top;
    ASSERT_TRUE(OpenMenu(-1, &top));
    EXPECT_EQ(top, (Texts{"Add Group", "Add Investment", "Add ZEVA File", "-", "Basic Options",
                          "Customize...", "Options..."}))
        << "an empty list has nothing to export";

    // Adding to group 0 of an empty portfolio also brings the group itself, so the list now has
    // rows and "Export View" joins the menu, although still nothing is selected.
    pvtest::AddInvestment(m_portfolio, 0, "AAA");
    ASSERT_TRUE(OpenMenu(-1, &top));
    EXPECT_EQ(top, (Texts{"Add Group", "Add Investment", "Add ZEVA File", "-", "Basic Options", "Export View",
                          "Customize...", "Options..."}));
    // With no row selected there is no current symbol, even though the list holds one.
    EXPECT_EQ(m_view->GetCurrentSymbol().str(), "");
}

TEST_F(PortfolioMenus, AGroupRowAndItsTotalsRowHaveNoAddGroup)
{
    Make();
    CZEVAPortfolioInvestment* inv = pvtest::AddInvestment(m_portfolio, 0, "AAA");
    const int groupRow = m_portfolio.GetGroupRow(m_portfolio.GetGroup(0));
    // The totals row comes right after the last investment of its group. With a single investment
    // that is the investment's row plus one.
    for (const int row : {groupRow, m_portfolio.GetInvestmentRow(inv) + 1}) {
        SCOPED_TRACE(row);
        Texts top;
        ASSERT_TRUE(OpenMenu(row, &top));
        EXPECT_FALSE(Has(top, "Add Group"));
        EXPECT_TRUE(Has(top, "Edit Group"));
        EXPECT_TRUE(Has(top, "Close All Groups"));
        EXPECT_TRUE(MenuHolds(ID_PV_ACTIVATEALL));
    }
}

TEST_F(PortfolioMenus, TradeFollowsTheBrokerageSettingAndMoveToGroupListsEveryGroup)
{
    Make();
    CZEVAPortfolioInvestment* inv = pvtest::AddInvestment(m_portfolio, 0, "AAA");
    inv->SecurityType = 1;
    Texts top, moves;
    m_pm.m_nOnlineBrokerage = 0;
    ASSERT_TRUE(OpenMenu(m_portfolio.GetInvestmentRow(inv), &top));
    EXPECT_FALSE(Has(top, "Trade"));
    EXPECT_FALSE(Has(top, "Move To Group")) << "one group has nowhere to move to";
    // Opening the menu on a row also makes its symbol the current one, which the link commands
    // rely on.
    EXPECT_EQ(m_view->GetCurrentSymbol().str(), "AAA");

    // Index 1 is a second group. From here on the popup appears, and it lists the investment's own
    // group as well.
    pvtest::AddInvestment(m_portfolio, 1, "BBB");
    for (const int brokerage : {0, 1}) {
        SCOPED_TRACE(brokerage);
        m_pm.m_nOnlineBrokerage = brokerage;
        ASSERT_TRUE(OpenMenu(m_portfolio.GetInvestmentRow(inv), &top, "Move To Group", &moves));
        EXPECT_EQ(Has(top, "Trade"), brokerage == 1);
        EXPECT_EQ(moves, (Texts{"Group 1", "Group 2"}));
        // The move commands take consecutive ids, one for each group: the first group has the base
        // id and the second the base id plus one.
        EXPECT_TRUE(MenuHolds(ID_PV_MOVETOGROUP));
        EXPECT_TRUE(MenuHolds(ID_PV_MOVETOGROUP + 1));
    }
}

TEST_F(PortfolioMenus, ShowLosesLevelIIGraphAndNamesTheRealTimeGraph)
{
    Make();
    CMenuTestBook book;
    m_engines.m_pTickerbook = &book;
    CZEVAPortfolioInvestment* inv = pvtest::AddInvestment(m_portfolio, 0, "AAA");
    // The real-time flag changes only the first entry. The popup is compared as a whole, so an
    // extra graph entry would fail the test in both rounds.
    for (const LONG realTime : {0, 1}) {
        SCOPED_TRACE(realTime);
        book.realTime = realTime;
        Texts show;
        ASSERT_TRUE(OpenMenu(m_portfolio.GetInvestmentRow(inv), nullptr, "Show", &show));
        EXPECT_EQ(show, (Texts{realTime ? "Real Time Graph" : "Advanced Graph", "Technical Chart",
                               "Money Flow Graph", "Last Sale Data", "Level II Data"}));
    }
}

TEST_F(PortfolioMenus, MillisecondsAreOfferedOnlyWithIQFeedData)
{
    Make();
    CMenuTestBook book;
    m_engines.m_pTickerbook = &book;
    Texts options;
    // The same book stays plugged in and only its provider changes. The menu is opened without a
    // selected row, since "Basic Options" is there for empty space too.
    for (const int provider : {0, 1}) {
        book.provider = provider;
        ASSERT_TRUE(OpenMenu(-1, nullptr, "Basic Options", &options));
        EXPECT_EQ(Has(options, "Show Time in Milliseconds"), provider == 1) << provider;
    }
}

TEST_F(PortfolioMenus, OnlineResourcesFollowTheSecurityType)
{
    Make();
    m_pm.m_nOnlineBrokerage = 1;
    CZEVAPortfolioInvestment* inv = pvtest::AddInvestment(m_portfolio, 0, "AAA");
    pvtest::AddInvestment(m_portfolio, 1, "BBB");
    // Type 1 with a web address gives 14 entries. Without the address both "Company's Website" and
    // the separator below it go, leaving 12. Types 2 and 3 show no website entry even though an
    // address is set, and type 4 has no entries at all.
    const struct {
        int type;
        const char* website;
        Texts online; // empty: no "Online Resources"
        bool quickAnalysis;
    } cases[] = {
        {1,
         "https://acme.example/",
         {"&Profile", "Company's Website", "-", "&Analyst Estimates", "Analyst &Opinion", "&Chart",
          "Co&mpetitors", "&Income Statement", "Insider T&ransactions", "&Key Statistics", "Major &Holders",
          "M&essages", "&News", "SEC Filings"},
         true},
        {1,
         "",
         {"&Profile", "&Analyst Estimates", "Analyst &Opinion", "&Chart", "Co&mpetitors", "&Income Statement",
          "Insider T&ransactions", "&Key Statistics", "Major &Holders", "M&essages", "&News", "SEC Filings"},
         true},
        {2, "https://acme.example/", {"&Profile", "&Chart", "M&essages"}, false},
        {3, "https://acme.example/", {"&Chart", "M&essages", "&News"}, false},
        {4, "https://acme.example/", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        inv->SecurityType = c.type;
        inv->Contact.Website = c.website;
        Texts top, online;
        ASSERT_TRUE(OpenMenu(m_portfolio.GetInvestmentRow(inv), &top, "Online Resources", &online));
        EXPECT_EQ(online, c.online);
        // When no entry is left, the popup itself must be missing and not just be empty.
        EXPECT_EQ(Has(top, "Online Resources"), !c.online.empty());
        // Looked up by id through all levels of the menu, so the check does not depend on which
        // popup holds the tool.
        EXPECT_EQ(MenuHolds(ID_PV_TOOL_QUICKANALYSIS), c.quickAnalysis);
    }
}

TEST_F(PortfolioMenus, ACashAccountKeepsEditMoveAndWhatFollows)
{
    Make();
    CZEVAPortfolioInvestment* inv = pvtest::AddInvestment(m_portfolio, 0, "CASH");
    pvtest::AddInvestment(m_portfolio, 1, "BBB");
    inv->SecurityType = 7;
    // With a data file and no prediction file, a row of type 1 would be offered "Create ZEVA
    // File...", and brokerage 1 would add "Trade". Type 7 must get neither, so the same list is
    // expected in both rounds.
    inv->DataLocation = "/data/CASH.csv";
    const Texts kept{
        "Edit Investment", "Move To Group", "-",         "Delete Investment", "-", "Basic Options",
        "Export View",     "Customize...",  "Options..."};
    for (const int brokerage : {0, 1}) {
        SCOPED_TRACE(brokerage);
        m_pm.m_nOnlineBrokerage = brokerage;
        Texts top;
        ASSERT_TRUE(OpenMenu(m_portfolio.GetInvestmentRow(inv), &top));
        EXPECT_EQ(top, kept);
    }
}

TEST_F(PortfolioMenus, CreateZEVAFileOnlyWithoutAFileAndWithData)
{
    Make();
    CZEVAPortfolioInvestment* inv = pvtest::AddInvestment(m_portfolio, 0, "AAA");
    inv->SecurityType = 1;
    // The entry needs both conditions: an empty prediction file and a data file. The second case
    // breaks the first condition, the third breaks the second.
    const struct {
        const char* file;
        const char* data;
        bool offered;
    } cases[] = {{"", "/data/AAA.csv", true}, {"/p/AAA.zvn", "/data/AAA.csv", false}, {"", "", false}};
    for (const auto& c : cases) {
        inv->PredictionFile = c.file;
        inv->DataLocation = c.data;
        Texts top;
        ASSERT_TRUE(OpenMenu(m_portfolio.GetInvestmentRow(inv), &top));
        EXPECT_EQ(Has(top, "Create ZEVA File..."), c.offered) << c.file << " " << c.data;
    }

    // The request carries the investment's record to the main view.
    inv->PredictionFile.Empty();
    // The name ends in "~5" and the request is expected to carry an intraday interval of 5;
    // nothing else in this test sets an interval.
    inv->DataLocation = "/data/AAA~5.csv";
    inv->Name = "Alpha";
    // The command works on the row that the last OpenMenu left selected, so no new selection is
    // needed.
    m_view->RunViewCommand(ID_PV_CREATEZEVAFILE);
    PumpUntilIdle();
    const std::vector<rttest::TPosted> posted = m_main.Of(UM_CREATEPREDICTIONFILE);
    // Stops the test here if the count is wrong, since the next step reads the first element.
    ASSERT_EQ(posted.size(), 1u);
    // The message carries a bare pointer and its receiver owns the request. The test is the
    // receiver here, so it takes it over.
    std::unique_ptr<TPredictionFileRequest> request(
        reinterpret_cast<TPredictionFileRequest*>(posted[0].wParam));
    EXPECT_EQ(request->Symbol.str(), "AAA");
    EXPECT_EQ(request->Name.str(), "Alpha");
    EXPECT_EQ(request->DataLocation.str(), "/data/AAA~5.csv");
    EXPECT_EQ(request->IntradayInterval, 5);
}

TEST_F(PortfolioMenus, AnInvestmentWithoutSymbolShowsNoMenu)
{
    Make();
    CZEVAPortfolioInvestment* inv = pvtest::AddInvestment(m_portfolio, 0, "");
    Select(m_portfolio.GetInvestmentRow(inv));
    // Called directly and without a hook, because no window is to open: the row has an investment,
    // but its empty symbol makes the view answer FALSE.
    EXPECT_FALSE(m_view->OpenContextMenu(CPoint(-1, -1)));
}

TEST_F(PortfolioMenus, WebCommandsAskTheLinkTableForTheCurrentSymbol)
{
    Make();
    m_pm.m_nForeignLinksResolution = 0;
    CZEVAPortfolioInvestment* inv = pvtest::AddInvestment(m_portfolio, 0, "AAA");
    // A link with no read mark counts as unread news, which the news command, last in the table
    // below, has to mark as read.
    inv->LatestNews.m_Link = "https://news.example/1";
    // Opened only for its side effect: it makes AAA the current symbol that the commands below ask
    // for.
    ASSERT_TRUE(OpenMenu(m_portfolio.GetInvestmentRow(inv), nullptr));
    // Expected link number and flag for each command. In this table only the chart command passes
    // a flag other than 0.
    const struct {
        UINT id;
        int link;
        int flag;
    } cases[] = {
        {ID_PV_LINK_ESTIMATES, 0, 0},   {ID_PV_LINK_OPINION, 1, 0},  {ID_PV_LINK_CHART, 6, 1},
        {ID_PV_LINK_COMPETITORS, 7, 0}, {ID_PV_LINK_INCOME, 11, 0},  {ID_PV_LINK_INSIDERS, 13, 0},
        {ID_PV_LINK_STATISTICS, 14, 0}, {ID_PV_LINK_HOLDERS, 15, 0}, {ID_PV_LINK_MESSAGES, 17, 0},
        {ID_PV_LINK_PROFILE, 23, 0},    {ID_PV_LINK_FILINGS, 25, 0}, {ID_PV_LINK_SECTORS, 32, 0},
        {ID_PV_LINK_SCREENER, 34, 0},   {ID_PV_LOOKUP, 27, 0},       {ID_PV_LINK_NEWS, 22, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Emptied for each command, so that a size of 1 proves that this command asked exactly
        // once.
        m_links.clear();
        EXPECT_TRUE(m_view->RunViewCommand(c.id));
        ASSERT_EQ(m_links.size(), 1u);
        EXPECT_EQ(m_links[0].link, c.link);
        EXPECT_EQ(m_links[0].flag, c.flag);
        // These commands pass option 1, unlike the group news command, which passes 0 and opens an
        // address of its own.
        EXPECT_EQ(m_links[0].option, 1);
        EXPECT_EQ(m_links[0].symbol, "AAA");
    }
    EXPECT_EQ(inv->LatestNews.m_Flag, 1) << "the news page marks the symbol's news read";
    EXPECT_GE(m_modified, 1);
}

TEST_F(PortfolioMenus, CompanyAddressesOpenOnlyAsWebOrPlainMailAddresses)
{
    qxtest::TempDir tmp;
    // A small script takes the place of the system's opener. It appends its first argument as one
    // line to a log named after itself, and needs mode 0755 to be run as a program.
    qxtest::WriteFile(tmp / "opener", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$0.log\"\n", 0755);
    qxtest::ScopedEnv opener("QX_OPENER", tmp / "opener");
    Make();
    CZEVAPortfolioInvestment* inv = pvtest::AddInvestment(m_portfolio, 0, "AAA");
    inv->SecurityType = 1;
    ASSERT_TRUE(OpenMenu(m_portfolio.GetInvestmentRow(inv), nullptr));
    // Neither a script address nor a local path is a web address, so neither may reach the opener.
    for (const char* refused : {"javascript:x", "/usr/bin/x"}) {
        inv->Contact.Website = refused;
        m_view->RunViewCommand(ID_PV_LINK_WEBSITE);
    }
    // The part after "?" would add a copy recipient, so this is no plain mail address and must be
    // refused like the two above.
    inv->Contact.EMail = "a@b.example?cc=x";
    m_view->RunViewCommand(ID_PV_LINK_EMAIL);
    inv->Contact.Website = "https://acme.example/";
    m_view->RunViewCommand(ID_PV_LINK_WEBSITE);
    // The opener is a process of its own. Waiting for the first line before running the next
    // command fixes the order of the two lines in the log.
    ASSERT_TRUE(qxtest::WaitUntil([&] { return !qxtest::ReadFile(tmp / "opener.log").empty(); }));
    inv->Contact.EMail = "ir@acme.example";
    m_view->RunViewCommand(ID_PV_LINK_EMAIL);
    // Each line ends in a newline, so two newlines mean that both calls have been written
    // completely.
    ASSERT_TRUE(qxtest::WaitUntil([&] {
        const std::string log = qxtest::ReadFile(tmp / "opener.log");
        return std::count(log.begin(), log.end(), '\n') >= 2;
    }));
    // The whole log is compared, so an address that should have been refused would show up as an
    // extra line.
    EXPECT_EQ(qxtest::ReadFile(tmp / "opener.log"), "https://acme.example/\nmailto:ir@acme.example\n");
}

TEST_F(PortfolioMenus, GroupNewsEncodesEachSymbolIntoOneAddress)
{
    qxtest::TempDir tmp;
    qxtest::WriteFile(tmp / "opener", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$0.log\"\n", 0755);
    qxtest::ScopedEnv opener("QX_OPENER", tmp / "opener");
    Make();
    pvtest::AddInvestment(m_portfolio, 0, "AAA");
    // The "&" would start a new parameter if it were put into the address as it is; it must come
    // out as "%26".
    pvtest::AddInvestment(m_portfolio, 0, "B&B");
    ASSERT_TRUE(OpenMenu(m_portfolio.GetGroupRow(m_portfolio.GetGroup(0)), nullptr));
    m_view->RunViewCommand(ID_PV_LINK_GROUPNEWS);
    ASSERT_EQ(m_links.size(), 1u);
    EXPECT_EQ(m_links[0].link, 22);
    EXPECT_EQ(m_links[0].option, 0) << "the group's address is opened, not the link's";
    ASSERT_TRUE(qxtest::WaitUntil([&] { return !qxtest::ReadFile(tmp / "opener.log").empty(); }));
    // The symbols are encoded one by one and then joined, so the comma between them stays a plain
    // comma: AAA and B&B become "AAA,B%26B".
    EXPECT_EQ(qxtest::ReadFile(tmp / "opener.log"), "https://news.example/q?s=AAA,B%26B\n");

    // A user's link file may hold any text: it is filled in, never used as a format.
    std::filesystem::remove(tmp / "opener.log");
    // Only the first "%s" is replaced. The "%n", the "%d" and the second "%s" must come through
    // unchanged, which would not happen if the text were used as a format string.
    m_view->SetLinkResolver([](TWebLinkQuery&) { return CString("https://news.example/%n%d?s=%s&x=%s"); });
    m_view->RunViewCommand(ID_PV_LINK_GROUPNEWS);
    // The old log was removed above, so a log with content can only come from this second command.
    ASSERT_TRUE(qxtest::WaitUntil([&] { return !qxtest::ReadFile(tmp / "opener.log").empty(); }));
    EXPECT_EQ(qxtest::ReadFile(tmp / "opener.log"), "https://news.example/%n%d?s=AAA,B%26B&x=%s\n");
}

TEST_F(PortfolioMenus, ToolsAndReportsArePostedAsViewRequests)
{
    Make();
    pvtest::AddInvestment(m_portfolio, 0, "AAA");
    CZEVAPortfolioInvestment* inv = pvtest::AddInvestment(m_portfolio, 1, "BBB");
    ASSERT_TRUE(OpenMenu(m_portfolio.GetInvestmentRow(inv), nullptr));
    // The tool number that each command has to request from the main view.
    const struct {
        UINT id;
        int tool;
    } cases[] = {
        {ID_PV_TOOL_CHARTING, 2},   {ID_PV_TOOL_AUTOCORRELATION, 10}, {ID_PV_TOOL_CROSSCORRELATION, 11},
        {ID_PV_TOOL_CYCLES, 13},    {ID_PV_TOOL_DRAWDOWN, 7},         {ID_PV_TOOL_PRICEDIFFERENCE, 9},
        {ID_PV_TOOL_PROFITLOSS, 6}, {ID_PV_TOOL_QUICKANALYSIS, 3},    {ID_PV_TOOL_STOPS, 8},
        {ID_PV_TOOL_VOLATILITY, 12}};
    std::vector<DWORD> expected;
    for (const auto& c : cases) {
        m_view->RunViewCommand(c.id);
        // The request packs the tool number into the high word and 7 into the low word, so tool 2
        // gives 0x20007. The reports request below has the same high word with an empty low word.
        expected.push_back((static_cast<DWORD>(c.tool) << 16) | 7);
    }
    m_view->RunViewCommand(ID_PV_REPORTS);
    expected.push_back(0x20000);
    // The requests are posted and arrive only when the queue runs. They must arrive in the order
    // of the commands.
    PumpUntilIdle();
    EXPECT_EQ(m_main.requestViews, expected);
    // Makes sure there are elements before the first and the last are read below.
    ASSERT_EQ(m_main.requestTexts.size(), expected.size());
    EXPECT_EQ(m_main.requestTexts[0].str(), "BBB");
    // BBB is the first investment of its own group but the second in the portfolio, so 1 shows
    // that the count runs across groups.
    EXPECT_EQ(m_main.requestValues[0], 1) << "the investment's overall index";
    // The reports belong to no single investment, so -1 is sent in place of an index.
    EXPECT_EQ(m_main.requestValues.back(), -1);
}

TEST_F(PortfolioMenus, CommandStatesFollowTheSelectedRow)
{
    Make();
    CTrainingOptimiser optimiser;
    m_engines.m_pGeneticNN = &optimiser;
    Refresh();
    // IsCommandEnabled is asked only after this call has worked out the states for the current
    // selection.
    m_view->UpdateCommandStates();
    for (int flag = 0; flag < 4; ++flag)
        EXPECT_FALSE(m_view->IsCommandEnabled(flag)) << "empty list " << flag;

    CZEVAPortfolioInvestment* inv = pvtest::AddInvestment(m_portfolio, 0, "AAA");
    pvtest::AddInvestment(m_portfolio, 1, "BBB");
    // Flag 2 is off on the first group and flag 3 on the last one. Training turns off flag 0
    // alone. A totals row or no selection turns off all four. The row numbers are fixed here, so
    // both investments have to be added before.
    const struct {
        int row;
        BOOL training;
        int expected[4];
    } cases[] = {
        {m_portfolio.GetGroupRow(m_portfolio.GetGroup(0)), FALSE, {0, 1, 0, 1}},
        {m_portfolio.GetGroupRow(m_portfolio.GetGroup(1)), FALSE, {0, 1, 1, 0}},
        {m_portfolio.GetInvestmentRow(inv), FALSE, {1, 1, 1, 1}},
        {m_portfolio.GetInvestmentRow(inv), TRUE, {0, 1, 1, 1}},
        {m_portfolio.GetInvestmentRow(inv) + 1, FALSE, {0, 0, 0, 0}},
        {-1, FALSE, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // Set before the states are updated, since the plugged-in optimiser is what reports the
        // training.
        optimiser.training = c.training;
        Select(c.row);
        m_view->UpdateCommandStates();
        for (int flag = 0; flag < 4; ++flag)
            EXPECT_EQ(m_view->IsCommandEnabled(flag), c.expected[flag] != 0) << flag;
    }
}

// Records what the view's tool bar asks for.
class CRecordingCmdUI : public CCmdUI {
public:
    // -1 means that Enable was never called, which differs from both FALSE and TRUE in the
    // comparison by index.
    BOOL enabled = -1;
    void Enable(BOOL on) override { enabled = on; }
};

TEST_F(PortfolioMenus, ToolBarIndexesMapOntoTheStates)
{
    Make();
    CZEVAPortfolioInvestment* inv = pvtest::AddInvestment(m_portfolio, 0, "AAA");
    Select(m_portfolio.GetGroupRow(m_portfolio.GetGroup(0)));
    // A single group row: edit yes, select no, neither move; no unread news.
    const BOOL expected[12] = {FALSE, TRUE, TRUE, TRUE, TRUE, TRUE, FALSE, FALSE, TRUE, TRUE, FALSE, FALSE};
    for (int index = 0; index < 12; ++index) {
        // A new recorder for each index, so no answer is carried over from the one before.
        CRecordingCmdUI state;
        m_view->UpdatePortfolioCommand(index, &state);
        EXPECT_EQ(state.enabled, expected[index]) << index;
    }
    // Index 6 was off in the loop above only for lack of unread news; the selection stays the same
    // and the link alone turns it on.
    inv->LatestNews.m_Link = "https://news.example/1";
    CRecordingCmdUI news;
    m_view->UpdatePortfolioCommand(6, &news);
    EXPECT_TRUE(news.enabled) << "unread news can be opened";
}

TEST_F(PortfolioMenus, OrdersGoToTheBrokerWithTheStoredPriceWhenNoQuoteComes)
{
    Make();
    std::vector<TOrderSeen> seen;
    TMenuProgramManager pm;
    // The view takes over the links object; the list of seen orders stays with the test.
    m_view->SetBrokerageLinks(std::make_unique<CRecordingOrderLinks>(&seen, &pm));
    // Forced to TRUE so that the result does not depend on the machine's connection.
    m_view->SetOnlineCheck([] { return TRUE; });
    CMenuTestBook book; // its GetQuote fails
    m_engines.m_pTickerbook = &book;
    CZEVAPortfolioInvestment* blank = pvtest::AddInvestment(m_portfolio, 0, "");
    CZEVAPortfolioInvestment* inv = pvtest::AddInvestment(m_portfolio, 0, "AAA");
    // 12.5 has an exact float value, so it can be compared as a double after the conversion.
    inv->LastPrice = 12.5f;

    Select(m_portfolio.GetInvestmentRow(blank));
    m_view->PlaceOrder(0);
    EXPECT_TRUE(seen.empty()) << "no symbol, no order";

    Select(m_portfolio.GetInvestmentRow(inv));
    // The sequence matters: buy, sell, short and cover must arrive as actions 0, 1, 2 and 3, and
    // the checks below use the position as the expected action.
    for (const UINT id : {ID_PV_BUY, ID_PV_SELL, ID_PV_SHORT, ID_PV_COVER})
        m_view->RunViewCommand(id);
    ASSERT_EQ(seen.size(), 4u);
    for (int kind = 0; kind < 4; ++kind) {
        EXPECT_EQ(seen[static_cast<size_t>(kind)].action, kind);
        // All four orders use the same link and differ only in their action.
        EXPECT_EQ(seen[static_cast<size_t>(kind)].link, 42);
        EXPECT_DOUBLE_EQ(seen[static_cast<size_t>(kind)].price, 12.5);
        EXPECT_EQ(seen[static_cast<size_t>(kind)].symbol, "AAA");
    }
}

TEST_F(PortfolioMenus, TogglesAreStoredAndATotalsRowCannotBeDragged)
{
    Make();
    CZEVAPortfolioInvestment* inv = pvtest::AddInvestment(m_portfolio, 0, "AAA");
    Refresh();
    const int before = m_view->IsAutoTileOn();
    m_view->RunViewCommand(ID_PV_AUTOSCROLL);
    m_view->RunViewCommand(ID_PV_SNAPSHOTS);
    // The default of -1 is neither of the values that can be stored, so a setting that was never
    // written fails the check.
    EXPECT_EQ(GetProfileInt(CPortfoliosView::kViewKey, "AutoScrollToInst", -1), 1);
    EXPECT_EQ(GetProfileInt(CPortfoliosView::kViewKey, "ShowSnapshotPopups", -1), 0);
    // The two toggles must leave the auto tile setting next to them alone.
    EXPECT_EQ(m_view->IsAutoTileOn(), before);

    const int totalsRow = m_portfolio.GetInvestmentRow(inv) + 1;
    EXPECT_FALSE(m_view->BeginRowDrag(totalsRow, CPoint(5, 5)));
    // A refused start must not leave the view in a half-begun drag.
    EXPECT_FALSE(m_view->IsDragging());
    EXPECT_TRUE(m_view->BeginRowDrag(m_portfolio.GetInvestmentRow(inv), CPoint(5, 5)));
    EXPECT_TRUE(m_view->IsDragging());
    EXPECT_EQ(m_view->GetDragSourceRow(), m_portfolio.GetInvestmentRow(inv));
    m_view->CancelRowDrag();
    EXPECT_FALSE(m_view->IsDragging());
}

TEST_F(PortfolioMenus, AFinishedPredictionFileJoinsTheSelectedGroupOrItsInvestment)
{
    Make();
    // The book reports the symbol "NEW" for whatever file is added, so a new investment can be
    // told from the two existing ones.
    CMenuTestBook book;
    m_engines.m_pTickerbook = &book;
    CZEVAPortfolioInvestment* inv = pvtest::AddInvestment(m_portfolio, 0, "AAA");
    inv->DataLocation = "/data/AAA.csv";
    CZEVAPortfolioInvestment* other = pvtest::AddInvestment(m_portfolio, 1, "BBB");
    EXPECT_EQ(m_view->AddPredictionFile("/p/NEW.csv"), -1) << "only prediction files";

    Select(m_portfolio.GetInvestmentRow(other));
    CPortfolioGroup* group = nullptr;
    // AddPredictionFile answers a list row, or -1 when it refuses the file. RowInvestment turns
    // that row back into the investment and its group.
    CZEVAPortfolioInvestment* added = RowInvestment(m_view->AddPredictionFile("/p/NEW.zvn"), &group);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(group, m_portfolio.GetGroup(1)) << "the selected row's group";
    EXPECT_EQ(added->GetSymbol().str(), "NEW");
    EXPECT_EQ(added->GetPredictionFile().str(), "/p/NEW.zvn");

    // The file made for an investment is linked to it.
    Select(m_portfolio.GetInvestmentRow(inv));
    ASSERT_TRUE(OpenMenu(m_portfolio.GetInvestmentRow(inv), nullptr));
    // Running the command leaves the investment's handle pending in the view; the next prediction
    // file added is linked to that investment instead of making a new one.
    m_view->RunViewCommand(ID_PV_CREATEZEVAFILE);
    FreePostedRequests();
    EXPECT_EQ(m_view->GetPendingCreation(), inv->GetHandle());
    // The answer is the existing row, so the file got no investment of its own although the book
    // still reports "NEW".
    EXPECT_EQ(m_view->AddPredictionFile("/p/AAA.zvn"), m_portfolio.GetInvestmentRow(inv));
    EXPECT_EQ(inv->GetPredictionFile().str(), "/p/AAA.zvn");
    // 0 means nothing is pending: the handle is used up by the first file, and a later one would
    // be treated as new.
    EXPECT_EQ(m_view->GetPendingCreation(), 0u);
}

TEST_F(PortfolioMenus, AnInvestmentRemovedWhileItsFileIsMadeIsNotTouched)
{
    Make();
    CMenuTestBook book;
    m_engines.m_pTickerbook = &book;
    CZEVAPortfolioInvestment* inv = pvtest::AddInvestment(m_portfolio, 0, "AAA");
    pvtest::AddInvestment(m_portfolio, 0, "BBB");
    // Index 0 is AAA. The request passes to the main view, where FreePostedRequests deletes it.
    ASSERT_TRUE(m_view->RequestPredictionFile(0, new TPredictionFileRequest()));
    FreePostedRequests();
    EXPECT_EQ(m_view->GetPendingCreation(), inv->GetHandle());
    // BBB now moves up to index 0. A remembered index would link the file to BBB, while the handle
    // of the removed AAA matches nothing.
    ASSERT_TRUE(m_portfolio.RemoveInvestment(m_portfolio.GetGroup(0), 0));
    Refresh();
    CZEVAPortfolioInvestment* added = RowInvestment(m_view->AddPredictionFile("/p/NEW.zvn"));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetSymbol().str(), "NEW") << "the file goes to an investment of its own";
    EXPECT_FALSE(m_view->RequestPredictionFile(7, new TPredictionFileRequest())) << "no investment there";
}

TEST_F(PortfolioMenus, QuotesNewsAndTheSortArrow)
{
    Make();
    CZEVAPortfolioInvestment* inv = pvtest::AddInvestment(m_portfolio, 0, "AAA");
    Refresh();
    // The modified count must rise only for a real change, and no investment has a quote yet.
    m_view->ClearAllQuotes();
    EXPECT_EQ(m_modified, 0) << "nothing to clear";
    TFinancialQuote quote;
    quote.Last = 5;
    inv->AddQuoteToHistory(quote);
    m_view->ClearAllQuotes();
    EXPECT_EQ(m_modified, 1);

    inv->LatestNews.m_Link = "https://news.example/1";
    m_view->MarkSymbolNewsRead(m_portfolio.GetInvestmentRow(inv), nullptr);
    EXPECT_EQ(inv->LatestNews.m_Flag, 1);
    EXPECT_EQ(m_modified, 2);
    // The second call finds the news marked already and must not report another change.
    m_view->MarkSymbolNewsRead(m_portfolio.GetInvestmentRow(inv), nullptr);
    EXPECT_EQ(m_modified, 2) << "already read";

    CHeaderCtrlExt* header = m_view->GetList().GetHeaderCtrlExt();
    // SetSortColumn takes the kind of a column, but the header counts positions in the list. These
    // two lines translate; a negative answer would mean that the column is not shown.
    const int symbolColumn = m_view->GetListColumnOfKind(kColSymbol);
    const int nameColumn = m_view->GetListColumnOfKind(kColLastValue);
    ASSERT_GE(symbolColumn, 0);
    ASSERT_GE(nameColumn, 0);
    m_view->SetSortColumn(kColSymbol, 1);
    // The header's check value serves as the arrow: 1 and 0 repeat the direction passed to
    // SetSortColumn, and -1 means no arrow.
    EXPECT_EQ(header->GetItemCheck(symbolColumn), 1);
    m_view->SetSortColumn(kColLastValue, 0);
    EXPECT_EQ(header->GetItemCheck(symbolColumn), -1) << "the previous arrow goes";
    EXPECT_EQ(header->GetItemCheck(nameColumn), 0);
    m_view->SetSortColumn(-1, 0);
    EXPECT_EQ(header->GetItemCheck(nameColumn), -1);
    EXPECT_EQ(m_view->GetSortColumn(), -1);
}

TEST_F(PortfolioMenus, ARightClickOnTheListOpensTheRowsMenuWhereItHappened)
{
    Make();
    CZEVAPortfolioInvestment* inv = pvtest::AddInvestment(m_portfolio, 0, "AAA");
    Select(m_portfolio.GetInvestmentRow(inv));
    CRect cell;
    ASSERT_TRUE(m_view->GetList().GetItemRect(m_portfolio.GetInvestmentRow(inv), &cell, LVIR_BOUNDS));
    // A point a little inside the row, so that the click hits it and not its border.
    const CPoint click(cell.left + 10, cell.top + 3);
    RECT opened{};
    Texts top;
    // A hook of its own, because this test also needs the window's position, which OpenMenu does
    // not keep.
    QxSetModalHook([&](HWND popup) {
        ::GetWindowRect(popup, &opened);
        if (CMenuExt* menu = m_view->m_pTrackedMenu) top = EntryTexts(*menu);
        ::PostMessage(popup, WM_KEYDOWN, VK_ESCAPE, 0);
    });
    m_view->GetList().SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(click.x, click.y));
    m_view->GetList().SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(click.x, click.y));
    QxSetModalHook({});
    EXPECT_TRUE(Has(top, "Edit Investment"));
    CPoint screen = click;
    // The mouse messages carry coordinates relative to the list, while the popup's rectangle is in
    // screen coordinates, so the point is converted before the two are compared.
    m_view->GetList().ClientToScreen(&screen);
    EXPECT_EQ(CPoint(opened.left, opened.top), screen);
}

TEST_F(PortfolioMenus, ASuspendedAutoTileCountsAsOnAndSwitchingItOffEndsTheSuspension)
{
    Make();
    // Opens the menu as a user would and answers whether the auto tile entry carries a check mark.
    // Without a menu or the popup it answers false.
    const auto checked = [this] {
        bool on = false;
        QxSetModalHook([&](HWND popup) {
            if (CMenuExt* menu = m_view->m_pTrackedMenu)
                if (HMENU options = ::GetSubMenu(menu->GetSafeHmenu(), PopupIndex(*menu, "Basic Options")))
                    on = (::GetMenuState(options, ID_PV_AUTOTILE, MF_BYCOMMAND) & MF_CHECKED) != 0;
            ::PostMessage(popup, WM_KEYDOWN, VK_ESCAPE, 0);
        });
        Select(-1);
        m_view->OpenContextMenu(CPoint(-1, -1));
        QxSetModalHook({});
        return on;
    };
    EXPECT_FALSE(checked());
    m_view->SetAutoTile(TRUE);
    // This message makes the view hold auto tiling back while the graphs close, without switching
    // the setting off.
    m_view->SendMessage(UM_CLOSEALLADVDLGS, static_cast<WPARAM>(-1), 0);
    ASSERT_TRUE(m_view->IsAutoTileSuspended());
    EXPECT_TRUE(checked()) << "held back by the closings, still on";

    // The toggle must see a suspended setting as on and switch it off; treating it as off would
    // switch it on again.
    m_view->RunViewCommand(ID_PV_AUTOTILE);
    EXPECT_FALSE(m_view->IsAutoTileOn());
    EXPECT_FALSE(m_view->IsAutoTileSuspended());
    EXPECT_EQ(GetProfileInt(CPortfoliosView::kViewKey, "AutoTileAdvGraphs", -1), 0);
    // Sends the timer message that ends a suspension by hand, so the test need not wait for it.
    // Arriving late, it must not bring the setting back.
    m_view->SendMessage(WM_TIMER, 39, 0);
    EXPECT_FALSE(m_view->IsAutoTileOn()) << "the end of a suspension that no longer is changes nothing";

    m_view->RunViewCommand(ID_PV_AUTOTILE);
    EXPECT_TRUE(m_view->IsAutoTileOn());
    EXPECT_EQ(GetProfileInt(CPortfoliosView::kViewKey, "AutoTileAdvGraphs", -1), 1);
}

TEST_F(PortfolioMenus, NewInvestmentsAreKeptAsFarAsTheirImportGot)
{
    Make();
    pvtest::AddInvestment(m_portfolio, 0, "OLD");
    pvtest::AddInvestment(m_portfolio, 1, "KEEP");
    BOOL answer = FALSE;
    // Replaces the editor dialog. It answers the captured variable, so the same editor can first
    // cancel and later accept.
    m_view->SetInvestmentEditor([&](CPortfoliosView::TNewInvestments& n) {
        n.Group = 1;
        for (const char* symbol : {"AAA", "BBB", "CCC"})
            n.Symbols.Add(symbol);
        n.DataFolder = "/data/";
        return answer;
    });
    EXPECT_EQ(m_view->AddInvestments(), 0) << "the editor was cancelled";
    EXPECT_EQ(m_portfolio.GetGroup(1)->GetInvestmentCount(), 1);

    answer = TRUE;
    const struct {
        int result;
        int processed;
        int kept;
    } cases[] = {{IDCANCEL, 2, 2}, {IDCANCEL, 0, 0}, {IDOK, 3, 3}};
    // Group 1 starts with KEEP alone. Stopping after two of three keeps 2 and gives 3 investments,
    // stopping at once keeps none, and a full run adds 3 for a total of 6. The imports therefore
    // start at index 1, 3 and 3.
    int expectedCount = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.processed);
        int first = -1, count = 0;
        // Set anew in each round because it captures variables of the loop body. It only notes the
        // reserved range and reports how many were processed, without importing anything.
        m_view->SetMassImportRunner([&](const TMassImportParams& params, int* processed) {
            first = params.FirstIndex;
            count = params.Count;
            *processed = c.processed;
            return c.result;
        });
        EXPECT_EQ(m_view->AddInvestments(), c.kept);
        EXPECT_EQ(first, expectedCount) << "the reserved investments follow the group's own";
        EXPECT_EQ(count, 3);
        expectedCount += c.kept;
        EXPECT_EQ(m_portfolio.GetGroup(1)->GetInvestmentCount(), expectedCount);
    }
    // The first round's investments stand right behind KEEP, in the order in which the editor
    // listed them.
    EXPECT_EQ(m_portfolio.GetGroup(1)->GetInvestment(1)->GetSymbol().str(), "AAA");
    EXPECT_EQ(m_portfolio.GetGroup(0)->GetInvestmentCount(), 1);
}

TEST_F(PortfolioMenus, TheImportDialogConfiguresTheNewInvestments)
{
    Make();
    // No import runner is set here, so the view's own import does the work. The portfolio is empty
    // and the editor names no group.
    m_view->SetInvestmentEditor([&](CPortfoliosView::TNewInvestments& n) {
        n.Template.Name = "from the template";
        for (const char* symbol : {"AAA", "BBB"})
            n.Symbols.Add(symbol);
        n.DataFolder = "/data/";
        return TRUE;
    });
    EXPECT_EQ(m_view->AddInvestments(), 2);
    ASSERT_EQ(m_portfolio.GroupCount, 1) << "the first group is made when there is none";
    CPortfolioGroup* group = m_portfolio.GetGroup(0);
    ASSERT_EQ(group->GetInvestmentCount(), 2);
    EXPECT_EQ(group->GetInvestment(1)->GetSymbol().str(), "BBB");
    // The path is the folder, the symbol and ".csv" put together. The second investment is checked
    // to show that the settings reach more than the first.
    EXPECT_EQ(group->GetInvestment(1)->GetDataLocation().str(), "/data/BBB.csv");
    EXPECT_EQ(group->GetInvestment(1)->GetName().str(), "from the template");
}

TEST_F(PortfolioMenus, AdvancingOpensTheNextPredictionFileUnlessASystemTrains)
{
    Make();
    CTrainingOptimiser optimiser;
    m_engines.m_pGeneticNN = &optimiser;
    CZEVAPortfolioInvestment* first = pvtest::AddInvestment(m_portfolio, 0, "AAA");
    pvtest::AddInvestment(m_portfolio, 0, "BBB");
    CZEVAPortfolioInvestment* third = pvtest::AddInvestment(m_portfolio, 0, "CCC");
    first->PredictionFile = "/p/AAA.zvn";
    third->PredictionFile = "/p/CCC.zvn";
    Refresh();
    // The search for the next file starts from the current investment, so it is set explicitly and
    // not left to the selection.
    m_portfolio.SetCurrentInvestment(first);
    std::vector<std::string> opened;
    m_view->SetPredictionFileOpener([&](const CString& path) {
        opened.push_back(path.str());
        return 1;
    });
    m_view->AdvanceToNextPredictionFile(0, 0);
    EXPECT_TRUE(opened.empty()) << "already there";

    m_view->AdvanceToNextPredictionFile(-1, -1);
    // BBB lies in between but has no prediction file, so it is passed over.
    EXPECT_EQ(opened, std::vector<std::string>{"/p/CCC.zvn"}) << "the next investment with a file";
    EXPECT_EQ(m_portfolio.GetCurrentInvestment(), third);
    // The list's selection has to follow the current investment, or the next command would act on
    // the old row.
    EXPECT_EQ(m_view->GetList().GetNextItem(-1, LVNI_SELECTED), m_portfolio.GetInvestmentRow(third));

    optimiser.training = TRUE;
    // Back to AAA, so that only the training can be the reason why CCC is not opened a second
    // time.
    m_portfolio.SetCurrentInvestment(first);
    m_view->AdvanceToNextPredictionFile(-1, -1);
    PumpUntilIdle();
    EXPECT_EQ(opened.size(), 1u) << "nothing opens while training";
    // While a system trains, the view asks the main view through a posted message instead of
    // opening the file itself.
    const std::vector<rttest::TPosted> asked = m_main.Of(UM_TRAINPORTFOLIO);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].wParam, 1u);
}

TEST_F(PortfolioMenus, EditFollowsTheCommandStatesOfTheMenusRow)
{
    Make();
    CZEVAPortfolioInvestment* inv = pvtest::AddInvestment(m_portfolio, 0, "AAA");
    const struct {
        int row;
        bool enabled;
    } cases[] = {{m_portfolio.GetGroupRow(m_portfolio.GetGroup(0)), true},
                 {m_portfolio.GetInvestmentRow(inv), true},
                 {m_portfolio.GetInvestmentRow(inv) + 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        Select(c.row);
        UINT state = 0;
        // OpenMenu copies texts and ids but no states, so the gray flag is read here while the
        // menu is still open.
        QxSetModalHook([&](HWND popup) {
            if (CMenuExt* menu = m_view->m_pTrackedMenu)
                state = ::GetMenuState(menu->GetSafeHmenu(), ID_PV_EDIT, MF_BYCOMMAND);
            ::PostMessage(popup, WM_KEYDOWN, VK_ESCAPE, 0);
        });
        ASSERT_TRUE(m_view->OpenContextMenu(CPoint(-1, -1)));
        QxSetModalHook({});
        EXPECT_EQ((state & MF_GRAYED) == 0, c.enabled) << "the totals row edits nothing";
    }
}

} // namespace

TEST_F(PortfolioMenus, OptionsTakeTheQuoteSourcesRealTimeFlagAndApplyTheChosenFont)
{
    pvtest::ScopedFakeQXControls controls;
    Make();
    CMenuTestBook book;
    book.realTime = 1;
    m_engines.m_pTickerbook = &book;
    WriteProfileInt(CPortfoliosView::kViewKey, "ExportToLWKElapse", 10);
    // The cancelled round comes first: it expects the default size of 14, which would no longer
    // hold once the second round has stored 20.
    const struct {
        int answer, fontSize;
        size_t notices;
    } cases[] = {{IDCANCEL, 14, 0}, {IDOK, 20, 1}};
    for (const auto& c : cases) {
        m_main.posted.clear();
        QxSetModalHook([&](HWND window) {
            auto* d = dynamic_cast<CPortfolioViewOptionsDlg*>(CWnd::FromHandlePermanent(window));
            // The hook may be called for another window as well; only the options dialog is
            // handled.
            if (!d) return;
            int lower = 0, upper = 0;
            d->m_IntervalSpin.GetRange32(lower, upper);
            EXPECT_EQ(lower, 5) << "real-time quotes allow five minutes";
            // The same changes are made in both rounds, so the cancelled one shows that they are
            // dropped and not merely absent.
            SetQXControlBool(&d->m_Export, DISPID_QXCHECK_Check, TRUE);
            d->m_FontSize.SetCurSel(4);
            if (c.answer == IDOK)
                d->OnOK();
            else
                d->EndDialog(IDCANCEL);
        });
        m_view->RunViewCommand(ID_PV_OPTIONS);
        QxSetModalHook({});
        PumpUntilIdle();
        // 14 is passed as the default, so the cancelled round also passes when nothing has been
        // stored at all.
        EXPECT_EQ(GetProfileInt(CPortfoliosView::kViewKey, "ListsFontSize", 14),
                  static_cast<UINT>(c.fontSize));
        EXPECT_EQ(GetProfileInt(CPortfoliosView::kViewKey, "ExportToLWK", 0), c.answer == IDOK ? 1u : 0u);
        const auto notices = m_main.Of(UM_SETTINGCHANGED);
        ASSERT_EQ(notices.size(), c.notices);
        if (c.notices) {
            EXPECT_EQ(notices[0].wParam, 11u);
        }
    }
    LOGFONT font{};
    const auto listFont = reinterpret_cast<HFONT>(m_view->GetList().SendMessage(WM_GETFONT, 0, 0));
    ASSERT_NE(listFont, nullptr);
    ASSERT_GT(::GetObject(listFont, sizeof(font), &font), 0);
    // A negative height in LOGFONT gives the character height without the internal leading, so the
    // chosen size of 20 appears as -20.
    EXPECT_EQ(font.lfHeight, -20);
}
