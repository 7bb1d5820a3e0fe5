// The tool base's context menu and its commands.
#include "servers/zevatools/host/ToolsBase.h"

#include <gtest/gtest.h>

#include "foundation/programs/TAddSymbolsRequest.h"
#include "foundation/system/tests/EngineStubs.h"
#include "interfaces/ITickerbook.h"
#include "portfolio/Portfolio.h"
#include "portfolio/PortfolioGroup.h"
#include "portfolio/PortfolioInvestment.h"
#include "portfolio/PortfolioWebLinks.h"
#include "portfolio/ProgMngrInvestmentAdapter.h"
#include "servers/zevatools/tests/ToolsTestRig.h"
#include "uilib/MenuExt.h"

using namespace toolsrig;

namespace {

// A security data object whose quotes fail the first `failures` times.
class QuoteBook : public enginestubs::StubTickerbook<CComObjectBase<ITickerbook>> {
public:
    // The symbol is recorded before the failure check, so `asked` counts failed calls too. With
    // `failures` at 1 the first call returns E_FAIL and the second fills in 42.5. The counter goes
    // on falling below zero, which still means success, so a test sets it anew for each case.
    STDMETHODIMP GetQuote(int, stConnectionParams*, TFinancialQuote* quote) override
    {
        asked.push_back(quote->Symbol.GetString().GetString());
        if (failures-- > 0) return E_FAIL;
        quote->Last = 42.5f;
        return S_OK;
    }
    STDMETHODIMP put_StockSymbol(BSTR value) override
    {
        // A null BSTR is stored as an empty string, because a std::string can't be built from a
        // null pointer.
        renamed.push_back(value ? value : "");
        return S_OK;
    }
    int failures = 0;
    std::vector<std::string> asked;
    std::vector<std::string> renamed;
};

// The menu as text: ids in order, "-" for a separator, a submenu as Name(...).
std::string MenuText(HMENU menu)
{
    std::string text;
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
        if (!text.empty()) text += " ";
        // Submenus are looked for first: GetMenuItemID gives -1 for an item that opens a submenu,
        // which would otherwise be printed as a huge number. A separator has the id 0 and so falls
        // through to "-".
        if (const HMENU sub = ::GetSubMenu(menu, i)) {
            char name[64] = {};
            ::GetMenuString(menu, static_cast<UINT>(i), name, sizeof name, MF_BYPOSITION);
            text += std::string(name) + "(" + MenuText(sub) + ")";
        } else if (const UINT id = ::GetMenuItemID(menu, i)) {
            text += std::to_string(id);
        } else {
            text += "-";
        }
    }
    return text;
}

// Fixture with a two-row portfolio, a scripted quote source and scripted online checks. Make()
// supplies the tool under test and Command() drives it as a menu choice would. The portfolio and
// the program manager live through a whole test, so a loop over cases has to reset what an earlier
// case changed in them.
class ToolMenuTest : public ToolsTest {
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        auto* group = new CPortfolioGroup();
        group->Name = "G";
        // There is no totals row here, so ABC is investment 0 and XYZ is investment 1, the numbers
        // the tests put into m_nInvestment.
        for (const char* symbol : {"ABC", "XYZ"}) {
            auto* investment = new CZEVAPortfolioInvestment();
            investment->SetSymbol(symbol);
            // This differs from the 42.5 of QuoteBook, so a test can tell which of the two prices
            // was used.
            investment->LastPrice = 12.0f;
            group->AddInvestment(investment);
        }
        m_portfolio.AddGroup(group);
        // The AddRef below is the reference that m_engines gives up when it releases the object.
        // m_book is only a borrowed pointer, so a test that reads it after that release needs a
        // reference of its own.
        m_book = new QuoteBook;
        (m_engines.m_pTickerbook = m_book)->AddRef();
        // The first check says whether the network is there. The second may replace the symbol: it
        // returns 0 when it leaves the symbol alone and 2 when it has written m_renameTo into it.
        CToolsBase::SetOnlineChecks([] { return TRUE; },
                                    [this](CString& symbol) {
                                        ++m_checks;
                                        if (m_renameTo.empty()) return 0;
                                        symbol = m_renameTo.c_str();
                                        return 2;
                                    });
    }
    void TearDown() override
    {
        // Both sets of hooks are static and hold references to this fixture or to a test's locals,
        // so they must be emptied before those go away.
        CToolsBase::SetOnlineChecks({}, {});
        CToolsBase::SetOpeners({}, {});
        // The tool's window goes before its C++ object, and both go before the base class destroys
        // the view that is the window's parent.
        if (m_tool && m_tool->GetSafeHwnd()) m_tool->DestroyWindow();
        m_tool.reset();
        ToolsTest::TearDown();
    }
    // Replaces the current tool with a new one of the given kind. The fixture owns it, so the
    // returned pointer is good only until the next Make() or TearDown().
    StandInTool* Make(int kind)
    {
        if (m_tool && m_tool->GetSafeHwnd()) m_tool->DestroyWindow();
        m_tool = std::make_unique<StandInTool>(kind, nullptr);
        // EXPECT is used because an ASSERT returns without a value and so can't stand in a
        // function that returns a pointer.
        EXPECT_EQ(m_tool->Create(&m_view, &m_area, &m_portfolio, &m_progMngr, &m_engines), 1);
        m_tool->m_nContextMenuId = IDR_TOOLS_POPUP;
        return m_tool.get();
    }
    void Command(UINT id)
    {
        // SendMessage returns after the handler has run; pumping then delivers what the handler
        // posted, so a test can check the results straight away.
        m_tool->SendMessage(WM_COMMAND, id, 0);
        PumpUntilIdle();
    }

    CPortfolio m_portfolio;
    QuoteBook* m_book = nullptr;
    std::unique_ptr<StandInTool> m_tool;
    std::string m_renameTo;
    int m_checks = 0;
};

// The web link ids that close every expected Online Resources submenu, in menu order. Only 38029
// and the company's own entries stand before them.
constexpr const char* kLinksTail = "38018 38025 38030 38023 38024 38028 38026 38020 38017 38016 38027";

} // namespace

// Each case pairs a tool's state with the whole menu it should leave. Trade needs both a symbol
// and an online brokerage: the second case has a brokerage but no symbol and gets none. 35000
// shows for a symbol that has no investment, 38001 for one that has. A website adds 38019 and an
// e-mail address 38021, with one separator after them. Some kinds lack one Tools entry: kind 2 has
// no 38079, kind 3 no 38086, kind 6 no 38085 and kind 13 no 38082.
TEST_F(ToolMenuTest, TheMenuKeepsWhatAppliesToTheToolItsSymbolAndItsInvestment)
{
    enum Contact { kNone, kWebsite, kEmail, kBoth };
    const std::string tail = kLinksTail;
    const struct {
        const char* symbol;
        int investment;
        Contact contact;
        int kind;
        int brokerage;
        std::string expected;
    } cases[] = {
        {"", -1, kNone, 7, 0, "Tools(38086 38085) 38005 38031 38032"},
        {"", -1, kNone, 4, 1, "Tools(38086 38085) - 38005 38031 38032 - 35007"},
        {"ABC", -1, kNone, 3, 1,
         "35000 Tools(38085) Online Resources(38029 " + tail +
             ") Trade(38089 38091 38092 38090) - 38005 38031 38032"},
        {"ABC", 0, kWebsite, 6, 0,
         "38001 35001 Tools(38079 38086 38083 38087 38084 38080 38081 38088 38082) Online Resources(38029 "
         "38019 - " +
             tail + ") - 38005 38031 38032"},
        {"ABC", 0, kEmail, 2, 1,
         "38001 Tools(38086 38085 38083 38087 38084 38080 38081 38088 38082) Online Resources(38029 38021 "
         "- " +
             tail + ") Trade(38089 38091 38092 38090) - 38005 38031 38032"},
        {"ABC", 1, kNone, 13, 1,
         "38001 Tools(38079 38086 38085 38083 38087 38084 38080 38081 38088) Online Resources(38029 " + tail +
             ") Trade(38089 38091 38092 38090) - 38005 38031 38032"},
        {"ABC", 1, kBoth, 4, 0,
         "38001 Tools(38079 38086 38085 38083 38087 38084 38080 38081 38088 38082) Online Resources(38029 "
         "38019 "
         "38021 - " +
             tail + ") - 38005 38031 38032 - 35007"},
    };
    for (const auto& c : cases) {
        StandInTool* tool = Make(c.kind);
        m_progMngr.m_nOnlineBrokerage = c.brokerage;
        tool->m_strSymbol = c.symbol;
        tool->m_nInvestment = c.investment;
        // Both contact fields are written in each round, also when empty, because the investments
        // outlive the case. ABC is used twice in a row, and its website from the first use would
        // otherwise put 38019 into the e-mail case. For -1 there is no investment and nothing to
        // set.
        if (CZEVAPortfolioInvestment* investment = tool->GetInvestment(c.investment)) {
            investment->Contact.Website =
                c.contact == kWebsite || c.contact == kBoth ? "www.abc.example" : "";
            investment->Contact.EMail = c.contact == kEmail || c.contact == kBoth ? "ir@abc.example" : "";
        }
        // The resource is loaded afresh for each case because preparing the popup changes it in
        // place; a reused menu would already lack the entries removed before.
        CMenuExt menu(&tool->m_MenuStyle, FALSE);
        ASSERT_TRUE(menu.LoadMenu(IDR_TOOLS_POPUP));
        // The popup is the first submenu of the loaded menu and belongs to it, so it must not be
        // used after `menu` is gone.
        CMenuExt* popup = menu.GetSubMenu(0);
        ASSERT_NE(popup, nullptr);
        // Sending the preparation message directly gives the finished menu without opening it, so
        // no modal loop has to be ended.
        tool->SendMessage(UM_PREPAREPOPUPMENU, reinterpret_cast<WPARAM>(popup), 0);
        EXPECT_EQ(MenuText(popup->GetSafeHmenu()), c.expected) << c.symbol << " " << c.kind;
    }
}

TEST_F(ToolMenuTest, TheKeyboardMenuOpensInsideTheClientCorner)
{
    StandInTool* tool = Make(7);
    tool->ShowTool(SW_SHOW);
    CPoint corner(0, 0);
    tool->ClientToScreen(&corner);
    CRect opened;
    int menus = 0;
    // This takes the place of the rig's hook. It runs while the menu is open, notes its position
    // and sends Escape; without that key the menu would stay open and the SendMessage below would
    // not return.
    QxSetModalHook([&](HWND popup) {
        ++menus;
        ::GetWindowRect(popup, &opened);
        ::SendMessage(popup, WM_KEYDOWN, VK_ESCAPE, 0);
    });
    // Windows passes -1, -1 as the position when the menu is asked for by keyboard, so the tool
    // has to choose a place itself: 5 pixels right of and below its client corner.
    tool->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(tool->m_hWnd), MAKELPARAM(-1, -1));
    PumpUntilIdle();
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(opened.TopLeft(), corner + CPoint(5, 5));
    // Switched off, or without a menu, nothing opens.
    tool->m_bContextMenuEnabled = 0;
    tool->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(tool->m_hWnd), MAKELPARAM(-1, -1));
    PumpUntilIdle();
    EXPECT_EQ(menus, 1);
}

TEST_F(ToolMenuTest, ASwitchPostsTheViewRequestToTheMainView)
{
    StandInTool* tool = Make(7);
    tool->m_strSymbol = "XYZ";
    tool->m_nInvestment = 1;
    Command(38088);
    const std::vector<RecordedMessage> posted = m_mainView.Messages(UM_SHOWVIEWREQUEST);
    ASSERT_EQ(posted.size(), 1u);
    // The posted message carries a request allocated on the heap, and whoever receives it has to
    // free it. The recording window only notes the pointer, so the test takes ownership.
    std::unique_ptr<TViewRequest> request(reinterpret_cast<TViewRequest*>(posted[0].wParam));
    // In the packing of View() in the test rig this is group 7 in the low word and item 12 in the
    // high word.
    EXPECT_EQ(request->dwView, 0x000C0007u);
    EXPECT_EQ(request->Text, CString("XYZ"));
    EXPECT_EQ(request->nValue1, 1);
    EXPECT_EQ(request->nValue2, -1);
    EXPECT_EQ(posted[0].lParam, 0);
}

TEST_F(ToolMenuTest, AddToPortfolioGivesEveryRegisteredWindowItsOwnRecord)
{
    std::vector<std::string> seen;
    CRecordingWnd first, second;
    for (CRecordingWnd* window : {&first, &second}) {
        // The handler copies the symbol while the message is being handled and keeps no pointer to
        // the record.
        window->SetHandler([&seen](UINT message, WPARAM, LPARAM lParam) -> LRESULT {
            if (message == UM_ADDTOPORTFOLIO && lParam)
                seen.push_back(reinterpret_cast<const TAddSymbolsRequest*>(lParam)->Symbol.GetString());
            return 0;
        });
        ASSERT_TRUE(m_progMngr.RegisterWindow(window, "probe"));
    }
    StandInTool* tool = Make(3);
    tool->m_strSymbol = "ABC";
    Command(35000);
    // The wait ends once both windows have been reached; the comparison that follows also fails if
    // more than two deliveries have been seen by then.
    EXPECT_TRUE(CRecordingWnd::WaitFor([&] { return seen.size() >= 2; }));
    EXPECT_EQ(seen, (std::vector<std::string>{"ABC", "ABC"}));
    // The windows are locals while the program manager belongs to the fixture, so they are taken
    // out under the same name before they go out of scope.
    for (CRecordingWnd* window : {&first, &second})
        m_progMngr.UnregisterWindow(window, "probe");
}

// Command 38029 opens link 23 and 38028 opens link 22. The symbol replaces %s in escaped form:
// XY&Z becomes XY%26Z, since a bare & would end the parameter and begin another.
TEST_F(ToolMenuTest, WebLinksOpenForTheSymbolAndNewsMarksTheInvestment)
{
    StandInTool* tool = Make(7);
    tool->m_strSymbol = "XY&Z";
    tool->m_nInvestment = 1;
    // With the main view as owner, each opened link arrives there as a UM_OPENWEBLINK message,
    // which is what the count at the end relies on.
    tool->m_WebLinks.m_pOwnerWnd = &m_mainView;
    tool->m_WebLinks.SetOverride(23, "https://quotes.example/profile?s=%s");
    tool->m_WebLinks.SetOverride(22, "https://quotes.example/news?s=%s");
    tool->m_WebLinks.ApplyOverrides();
    Command(38029);
    EXPECT_EQ(tool->m_WebLinks.m_strLastOpenedURL, CString("https://quotes.example/profile?s=XY%26Z"));
    // The profile link must leave the mark alone; only the news link sets it, on the investment
    // that m_nInvestment points to.
    EXPECT_EQ(m_portfolio.GetInvestmentAt(1)->NewsRead, 0);
    Command(38028);
    EXPECT_EQ(m_portfolio.GetInvestmentAt(1)->NewsRead, 1);
    EXPECT_EQ(m_mainView.Messages(UM_OPENWEBLINK).size(), 2u);
}

TEST_F(ToolMenuTest, TheCompanysWebsiteAndMailGoOnlyToTheirOwnOpeners)
{
    std::vector<std::string> urls, mails;
    // Both openers only record, so a command starts no browser or mail program. They refer to
    // locals of this test, and TearDown() empties them.
    CToolsBase::SetOpeners([&](const CString& url) { urls.push_back(url.GetString()); },
                           [&](const CString& address) { mails.push_back(address.GetString()); });
    StandInTool* tool = Make(7);
    tool->m_strSymbol = "ABC";
    CZEVAPortfolioInvestment* abc = m_portfolio.GetInvestmentAt(0);
    const struct {
        const char* website;
        const char* expected; // null: nothing opens
    } cases[] = {
        {"www.abc.example", "http://www.abc.example"},
        {"https://abc.example/ir", "https://abc.example/ir"},
        {"file:///etc/passwd", nullptr},
        {"", nullptr},
    };
    tool->m_nInvestment = 0;
    for (const auto& c : cases) {
        urls.clear();
        abc->Contact.Website = c.website;
        Command(38019);
        EXPECT_EQ(urls, c.expected ? std::vector<std::string>{c.expected} : std::vector<std::string>{})
            << c.website;
    }
    abc->Contact.EMail = "ir@abc.example";
    Command(38021);
    EXPECT_EQ(mails, std::vector<std::string>{"ir@abc.example"});
    // Without a selected investment neither opens.
    tool->m_nInvestment = -1;
    urls.clear();
    mails.clear();
    Command(38019);
    Command(38021);
    EXPECT_TRUE(urls.empty() && mails.empty());
}

// One failed quote leads to one symbol check. If the check renames ABC to ABCD, the user is told
// once and the quote is asked a second time. With two failures that second call fails too, and the
// result is FALSE without a third. When the check leaves the symbol alone, as in the last case,
// there is no second call at all.
TEST_F(ToolMenuTest, ARenamedSymbolIsReportedOnceAndAskedOnceMore)
{
    const struct {
        int failures;
        std::string renameTo;
        BOOL result;
        size_t asked;
        size_t boxes;
    } cases[] = {
        {0, "", TRUE, 1, 0},
        {1, "ABCD", TRUE, 2, 1},
        {2, "ABCD", FALSE, 2, 1},
        {1, "", FALSE, 1, 0},
    };
    for (const auto& c : cases) {
        StandInTool* tool = Make(7);
        tool->m_strSymbol = "ABC";
        tool->m_nInvestment = 0;
        // An earlier case may have renamed this investment to ABCD, and the portfolio is shared by
        // all cases.
        m_portfolio.GetInvestmentAt(0)->SetSymbol("ABC");
        m_book->failures = c.failures;
        m_book->asked.clear();
        // The rig's modal hook fills this list and answers each box with OK, so GetQuote() doesn't
        // wait for a user.
        m_boxes.clear();
        m_renameTo = c.renameTo;
        EXPECT_EQ(tool->GetQuote(), c.result) << c.failures << c.renameTo;
        EXPECT_EQ(m_book->asked.size(), c.asked) << c.failures << c.renameTo;
        // This has to be an ASSERT, because m_boxes[0] is read below.
        ASSERT_EQ(m_boxes.size(), c.boxes) << c.failures << c.renameTo;
        if (c.boxes) {
            EXPECT_EQ(m_boxes[0], "ABC symbol is incorrect\nIt has been replaced by ABCD");
            EXPECT_EQ(tool->m_strSymbol, CString("ABCD"));
            EXPECT_EQ(m_portfolio.GetInvestmentAt(0)->GetSymbol(), CString("ABCD"));
            EXPECT_EQ(m_book->asked.back(), "ABCD");
        }
    }
}

// The conditions are taken away one at a time: first the symbol is missing, then the network, then
// the quote object. What was missing before is put back first, so each FALSE has a single cause.
// The empty `asked` list at the end shows that no attempt reached the quote object.
TEST_F(ToolMenuTest, NoQuoteWithoutASymbolTheNetworkOrTheSecurityDataObject)
{
    StandInTool* tool = Make(7);
    EXPECT_FALSE(tool->GetQuote());
    tool->m_strSymbol = "ABC";
    CToolsBase::SetOnlineChecks([] { return FALSE; }, {});
    EXPECT_FALSE(tool->GetQuote());
    CToolsBase::SetOnlineChecks([] { return TRUE; }, [](CString&) { return 0; });
    m_book->AddRef(); // read below, after the container let it go
    m_engines.ReleaseTickerbook();
    EXPECT_FALSE(tool->GetQuote());
    EXPECT_TRUE(m_book->asked.empty());
    m_book->Release();
}

namespace {

// Order links that record the order instead of opening the broker's page.
class RecordingTradeLinks : public CPortfolioWebLinks {
public:
    using CPortfolioWebLinks::CPortfolioWebLinks;
    // Plain copies of the order's values, so that they can be read after the query that carried
    // them is gone.
    struct Order {
        std::string symbol;
        double price;
        int shares;
        int action;
    };
    std::vector<Order> orders;

protected:
    // The base version is not called, so the order ends here and no page opens.
    void OpenLinkQuery(TWebLinkQuery& query) override
    {
        orders.push_back({query.m_pOrder->m_strSymbol.GetString(), query.m_pOrder->m_dLimitPrice,
                          query.m_pOrder->m_nQuantity, query.m_pOrder->m_nAction});
    }
};

} // namespace

// The price comes from the quote if there is one, here 42.5. If the quote fails, the investment's
// LastPrice of 12.0 is used, and without an investment the order goes out with price 0 and no
// shares. Since m_renameTo is empty, a failed quote is not asked again.
TEST_F(ToolMenuTest, ABuyTakesTheQuoteThenTheInvestmentsPriceThenNone)
{
    m_progMngr.m_nOnlineBrokerage = 1;
    // With trading by value off, the quantity is the fixed 100 whatever the price: both 42.5 and
    // 12.0 give 100 shares.
    m_progMngr.m_bTradeByValue = 0;
    m_progMngr.m_nSetTotQty = 100;
    const struct {
        int failures;
        int investment;
        double price;
        int shares;
        const char* symbol;
    } cases[] = {
        {0, 0, 42.5, 100, "ABC"},
        {2, 0, 12.0, 100, "ABC"},
        {2, -1, 0.0, 0, nullptr},
    };
    for (const auto& c : cases) {
        StandInTool* tool = Make(7);
        auto links = std::make_unique<RecordingTradeLinks>(tool->m_pTradeAdapter.get());
        // The raw pointer is taken before the move, because the tool owns the links afterwards. It
        // stays good only as long as this tool, which the next Make() destroys.
        RecordingTradeLinks* recorder = links.get();
        tool->m_pTradeLinks = std::move(links);
        tool->m_strSymbol = "ABC";
        tool->m_nInvestment = c.investment;
        m_book->failures = c.failures;
        Command(38089);
        ASSERT_EQ(recorder->orders.size(), 1u) << c.failures << c.investment;
        EXPECT_FLOAT_EQ(static_cast<float>(recorder->orders[0].price), static_cast<float>(c.price));
        EXPECT_EQ(recorder->orders[0].shares, c.shares);
        // The case without an investment has a null expected symbol, which can't be compared with
        // a string.
        if (c.investment >= 0) {
            EXPECT_EQ(recorder->orders[0].symbol, c.symbol);
        }
        EXPECT_EQ(recorder->orders[0].action, 0);
    }
    // Without a symbol or an investment there is nothing to trade.
    StandInTool* tool = Make(7);
    auto links = std::make_unique<RecordingTradeLinks>(tool->m_pTradeAdapter.get());
    RecordingTradeLinks* recorder = links.get();
    tool->m_pTradeLinks = std::move(links);
    Command(38091);
    EXPECT_TRUE(recorder->orders.empty());
}
