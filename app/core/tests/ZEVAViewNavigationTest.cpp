/*
 * Drives the main view through its navigation: the key filter, keys in the tree, the numbered
 * items in the "View" menu, context help, the view switches and the about box. The base fixture
 * supplies the view, frame, document and data servers. The fixture here adds a fake portfolio view
 * and a plain window registered with the program manager, both of which record the messages they
 * receive. Server data and the portfolio factory have to be set before OpenView, because the tree
 * is filled and the portfolio view is made while the view opens. The menu is brought up to date
 * only when it opens, so tests send the opening message again before they read its state.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/core/CoreDialogs.h"
#include "app/core/HelpFile.h"
#include "app/core/ZEVACommands.h"
#include "app/core/ZEVAViewResource.h"
#include "app/core/tests/ViewDataFixture.h"
#include "platform/core/tests/ProcessTestSupport.h"
#include "platform/gui/HelpOpener.h"
#include "platform/gui/Menus.h"
#include "platform/module/Profile.h"
#include "uilib/MenuExt.h"

namespace fs = std::filesystem;
using viewfakes::FakeManagementView;
using viewfakes::RecordingWnd;

namespace {

// The main view with a portfolio view, and a window of the broker's table that keeps what it hears.
class NavigationTest : public viewdata::ViewDataTest {
protected:
    void SetUp() override
    {
        // The base part goes first, then the factory is swapped in. No view is open yet, so a test
        // can still replace the factory before it calls OpenView.
        ViewDataTest::SetUp();
        m_previousFactory = CZEVAView::SetPortfolioViewFactory(&m_viewFactory);
    }
    void TearDown() override
    {
        // A test that never calls OpenView leaves this window uncreated. Otherwise the window
        // leaves the program manager's table before it is destroyed, so the table never holds a
        // dead handle.
        if (m_heard.GetSafeHwnd()) {
            m_programManager.UnregisterWindow(&m_heard, "heard");
            m_heard.DestroyWindow();
        }
        // The factory in use is a member of this fixture, so the former one must be put back
        // before the fixture dies, or the static setting would point at a destroyed object.
        CZEVAView::SetPortfolioViewFactory(m_previousFactory);
        ViewDataTest::TearDown();
    }
    // Opens the view, then registers the listening window, shows the frame and drains the queue,
    // so that messages caused by the opening do not mix with those a test provokes. Returns null
    // if the view could not be opened; callers assert on that before going on.
    RecordingView* OpenView()
    {
        RecordingView* view = Open();
        if (!view) return nullptr;
        EXPECT_TRUE(m_heard.CreateEx(0, nullptr, "heard", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
        EXPECT_TRUE(m_programManager.RegisterWindow(&m_heard, "heard"));
        m_frame->ShowWindow(SW_SHOW);
        PumpUntilIdle();
        return view;
    }
    // Null when no management view exists, as after the factory was set to null, or when it is not
    // the fake one.
    FakeManagementView* Portfolio() const
    {
        return dynamic_cast<FakeManagementView*>(m_view->GetViewHandler().GetManagementView());
    }
    // Picks out one message and keeps the order of arrival. The window also records other traffic,
    // such as the closing mark of PumpBroadcasts, so a plain count of what it heard would be
    // wrong.
    std::vector<RecordingWnd::Heard> HeardOf(const RecordingWnd& wnd, UINT message) const
    {
        std::vector<RecordingWnd::Heard> out;
        for (const RecordingWnd::Heard& h : wnd.heard)
            if (h.message == message) out.push_back(h);
        return out;
    }
    CMenuExt* ViewMenu() const { return m_frame->m_pMenuBar->FindSubMenu("View", TRUE, FALSE); }
    // The "View" menu opens: the frame updates its items.
    void OpenViewMenu() const
    {
        // Sent, not posted, so the items are up to date when the call returns. The zero lParam
        // means position 0 and not the system menu.
        m_frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(ViewMenu()->GetSafeHmenu()), 0);
    }
    // An item's text as the owner-drawn menu shows it.
    static std::string MenuText(HMENU menu, int position)
    {
        // Gives "?" for a menu without a wrapper or a position out of range, so a wrong menu shows
        // up as a text mismatch and not as a crash.
        const CMenuExt* wrapper = CMenuExt::FromHandlePermanent(menu);
        const size_t at = static_cast<size_t>(position);
        if (!wrapper || at >= wrapper->m_Items.size() || !wrapper->m_Items[at]) return "?";
        return wrapper->m_Items[at]->strText.str();
    }
    // The menu as text: one line per item, "id text" or "[text]" for a popup, nested by two blanks.
    static void Describe(HMENU menu, int count, const std::string& indent, std::vector<std::string>& out)
    {
        // The count limits the top level only; nested popups are listed in full. This lets a
        // caller stop before the items that follow the navigation popups in the same menu.
        for (int i = 0; i < count; ++i) {
            const HMENU sub = ::GetSubMenu(menu, i);
            const std::string text = MenuText(menu, i);
            if (sub) {
                out.push_back(indent + "[" + text + "]");
                Describe(sub, ::GetMenuItemCount(sub), indent + "  ", out);
            } else {
                // Only plain items get here, because GetMenuItemID has no identifier to give for a
                // popup and returns -1.
                out.push_back(indent + std::to_string(::GetMenuItemID(menu, i)) + " " + text);
            }
        }
    }
    std::vector<std::string> NavigationPopups() const
    {
        std::vector<std::string> out;
        Describe(ViewMenu()->GetSafeHmenu(), m_view->GetNavigationMenuPopups(), "", out);
        return out;
    }
    // Broadcasts reach the windows from the broker's worker in their order: once a last one came,
    // every earlier one has.
    void PumpBroadcasts()
    {
        // The wait looks for the mark anywhere in what the window has recorded. A second call in
        // one test therefore needs the record cleared first, or the old mark ends the wait at
        // once.
        m_programManager.BroadcastMessage(kBroadcastMark, 0, 0, TRUE);
        // The queue is pumped inside the condition, because the mark can only be recorded when
        // this thread handles its messages.
        EXPECT_TRUE(WaitServingSentMessages(
            [&] {
                PumpUntilIdle();
                return !HeardOf(m_heard, kBroadcastMark).empty();
            },
            5, qxtest::kHangGuardMs));
    }
    // Lies in the range from WM_APP (0x8000) to 0xBFFF that is left to applications, so no system
    // message can be taken for the mark.
    static constexpr UINT kBroadcastMark = WM_APP + 0x3FF;
    // Finds an item by the same pair that makes up a view's identifier: Item(7, 1) belongs to the
    // view MAKELONG(7, 1). Index 0 is the group's folder. Null if the tree has no such item.
    HTREEITEM Item(WORD group, WORD index) const
    {
        return m_view->m_NavigationTree.FindItemByData(group, index);
    }
    // The high word of wParam is zero, which marks a menu command. It goes to the view even for
    // commands the frame carries out, so the routing between them is tested too.
    void Command(UINT id) const { m_view->SendMessage(WM_COMMAND, id, 0); }
    // For an item that does not exist GetMenuState returns -1, which has this bit set as well, so
    // a missing item reads as grayed. An expectation of "not grayed" thus also proves that the
    // item is there.
    BOOL Grayed(HMENU menu, UINT item, UINT flags) const
    {
        return (::GetMenuState(menu, item, flags) & MF_GRAYED) != 0;
    }

    // Shares the log of the base fixture, which is built before this member and outlives it.
    viewfakes::FakeViewFactory m_viewFactory{m_log};
    IPortfolioViewFactory* m_previousFactory = nullptr;
    RecordingWnd m_heard;
};

// ---- the key filter -------------------------------------------------------------------------------------

TEST_F(NavigationTest, TheKeyFilterSendsKeysWhereTheyBelong)
{
    RecordingView* view = OpenView();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(Portfolio(), nullptr);
    // A password field inside the view: the 'B' case shows that a key typed there is not broadcast
    // to other windows, while 'A' typed in the tree is.
    CWnd password;
    ASSERT_TRUE(
        password.CreateEx(0, "Edit", "", WS_CHILD | ES_PASSWORD, 0, 0, 50, 20, view->m_hWnd, nullptr));
    struct Case {
        UINT key;
        bool inPassword;
        bool swallowed;
        UINT toPortfolio; // 0: nothing
        WPARAM portfolioW;
        LPARAM portfolioL;
        bool broadcast;
    };
    // Escape is the one key that must be swallowed. F5 and F6 turn into messages to the portfolio
    // view, Tab goes nowhere, and an ordinary letter is broadcast unless it was typed in the
    // password field.
    const Case cases[] = {
        {VK_ESCAPE, false, true, 0, 0, 0, false},
        {VK_F5, false, false, UM_ADVGRAPHOPTION, 29, 1, false},
        {VK_F6, false, false, UM_BRINGMAINTOTOP, 0, 0, false},
        {VK_TAB, false, false, 0, 0, 0, false},
        {'A', false, false, 0, 0, 0, true},
        {'B', true, false, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Both records are emptied for each case, which also removes the previous mark that
        // PumpBroadcasts would otherwise find.
        Portfolio()->Window().heard.clear();
        m_heard.heard.clear();
        MSG msg{};
        msg.hwnd = c.inPassword ? password.m_hWnd : view->m_NavigationTree.m_hWnd;
        msg.message = WM_KEYDOWN;
        msg.wParam = c.key;
        msg.lParam = 0x001E0001;
        // The filter is called directly and the message is never dispatched, so whatever arrives
        // later comes from the filter itself.
        const BOOL handled = view->PreTranslateMessage(&msg);
        if (c.swallowed) {
            EXPECT_TRUE(handled);
        }
        // Both are posted: nothing has arrived yet.
        EXPECT_TRUE(m_heard.heard.empty());
        EXPECT_TRUE(Portfolio()->Window().heard.empty());
        // Needed for the negative cases too: without the mark as a barrier, a key that was wrongly
        // broadcast might just not have arrived yet.
        PumpBroadcasts();
        const auto keys = HeardOf(m_heard, UM_MAINVIEWKEY);
        if (c.broadcast) {
            ASSERT_EQ(keys.size(), 1u);
            // The broadcast carries the key and the lParam of the key message unchanged.
            EXPECT_EQ(keys[0], (RecordingWnd::Heard{UM_MAINVIEWKEY, c.key, 0x001E0001}));
        } else {
            EXPECT_TRUE(keys.empty());
        }
        const auto& toPortfolio = Portfolio()->Window().heard;
        if (c.toPortfolio) {
            ASSERT_EQ(toPortfolio.size(), 1u);
            EXPECT_EQ(toPortfolio[0], (RecordingWnd::Heard{c.toPortfolio, c.portfolioW, c.portfolioL}));
        } else {
            EXPECT_TRUE(toPortfolio.empty());
        }
    }
    password.DestroyWindow();
}

// With no portfolio view to receive them, the two keys must neither fail on the null view nor fall
// through to the broadcast.
TEST_F(NavigationTest, WithoutAPortfolioViewF5AndF6DoNothing)
{
    // Must come before OpenView, since opening the view is what asks the factory. TearDown
    // restores the former factory in any case.
    CZEVAView::SetPortfolioViewFactory(nullptr);
    RecordingView* view = OpenView();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(Portfolio(), nullptr);
    for (UINT key : {VK_F5, VK_F6}) {
        MSG msg{view->m_hWnd, WM_KEYDOWN, key, 0, 0, {}};
        view->PreTranslateMessage(&msg);
    }
    PumpBroadcasts();
    EXPECT_TRUE(HeardOf(m_heard, UM_MAINVIEWKEY).empty());
}

// ---- tree keys ------------------------------------------------------------------------------------------

TEST_F(NavigationTest, UpOverADisabledItemSelectsThePreviousEnabledOneAndTheTimerSettlesTheTree)
{
    RecordingView* view = OpenView();
    ASSERT_NE(view, nullptr);
    CTreeCtrlExt& tree = view->m_NavigationTree;
    const HTREEITEM tools = Item(7, 0);
    ASSERT_NE(tools, nullptr);
    // Adds a third leaf, so that one item can be disabled between the start and the goal: from 7/3
    // the key passes over the disabled 7/2 and lands on 7/1.
    const HTREEITEM third = tree.InsertItemByData(7, 3, "Third Tool", 1, tools);
    tree.Expand(tools, TVE_EXPAND);
    ASSERT_EQ(view->SelectTreeItem(third, TRUE), third);
    tree.EnableItem(Item(7, 2), FALSE, FALSE);

    tree.SendMessage(WM_KEYDOWN, VK_UP, 0);
    // The view changes at once, while the tree item is only noted as pending. The tree's own
    // selection is settled by the timer.
    EXPECT_EQ(view->GetViewHandler().GetCurrentView(), MAKELONG(7, 1));
    EXPECT_EQ(view->GetPendingTreeItem(), Item(7, 1));
    // The timer message is sent by hand, so the test does not depend on the real delay.
    view->SendMessage(WM_TIMER, CZEVAView::kTreeActionTimer, 0);
    EXPECT_EQ(tree.GetSelectedItem(), Item(7, 1));
    EXPECT_EQ(view->GetPendingTreeItem(), nullptr);
    EXPECT_EQ(view->GetViewHandler().GetCurrentView(), MAKELONG(7, 1));
}

TEST_F(NavigationTest, DownOnTheLastEnabledItemKeepsTheSelectionAndArmsNothing)
{
    RecordingView* view = OpenView();
    ASSERT_NE(view, nullptr);
    CTreeCtrlExt& tree = view->m_NavigationTree;
    const HTREEITEM tools = Item(7, 0);
    ASSERT_NE(tools, nullptr);
    tree.Expand(tools, TVE_EXPAND);
    const HTREEITEM last = Item(7, 2);
    ASSERT_EQ(view->SelectTreeItem(last, TRUE), last);
    // Disables every visible item below the selected one, other groups' included, so the search
    // for an enabled item runs to the end of the tree and finds none.
    for (HTREEITEM item = tree.GetNextVisibleItem(last); item; item = tree.GetNextVisibleItem(item))
        tree.EnableItem(item, FALSE, FALSE);

    // Forgets timers heard during opening and selecting, so the check below sees only what the key
    // caused.
    view->timers.clear();
    tree.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(tree.GetSelectedItem(), last);
    EXPECT_EQ(view->GetViewHandler().GetCurrentView(), MAKELONG(7, 2));
    EXPECT_EQ(view->GetPendingTreeItem(), nullptr);
    PumpUntilIdle();
    EXPECT_TRUE(std::find(view->timers.begin(), view->timers.end(), CZEVAView::kTreeActionTimer) ==
                view->timers.end());
}

TEST_F(NavigationTest, TreeKeysWithoutASelectedItemDoNothing)
{
    RecordingView* view = OpenView();
    ASSERT_NE(view, nullptr);
    CTreeCtrlExt& tree = view->m_NavigationTree;
    tree.SelectItem(nullptr);
    ASSERT_EQ(tree.GetSelectedItem(), nullptr);
    const DWORD current = view->GetViewHandler().GetCurrentView();
    // The notification is built by hand and sent straight to the view, so its handler runs with no
    // selected item whatever the tree control itself would do with the key.
    NMTVKEYDOWN key{};
    key.hdr.hwndFrom = tree.m_hWnd;
    key.hdr.idFrom = IDC_NAVIGATION_TREE;
    key.hdr.code = TVN_KEYDOWN;
    key.wVKey = VK_DOWN;
    const LRESULT handled = view->SendMessage(WM_NOTIFY, IDC_NAVIGATION_TREE, reinterpret_cast<LPARAM>(&key));
    // A nonzero answer to TVN_KEYDOWN keeps the key out of the tree's incremental search.
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(view->GetViewHandler().GetCurrentView(), current);
    EXPECT_EQ(view->GetPendingTreeItem(), nullptr);
}

// ---- the navigation menu --------------------------------------------------------------------------------

class NavigationMenuTest : public NavigationTest {
protected:
    void SetUp() override
    {
        NavigationTest::SetUp();
        // The security's items with ampersands; no fundamental view of the tree's own.
        m_viewServers->Views()->items = {{1, 1, "Summation"},
                                         {1, 3, "Profit & Loss"},
                                         {1, 4, "Risk && Reward"},
                                         {2, 1, "Solutions"},
                                         {5, 1, "Signals"}};
        // The folders of the analysis views and the systems' options sit in their systems' branches.
        m_viewServers->AdvViews()->items = {
            {3, 0, "Analysis Views", 2}, {3, 1, "Graph"}, {3, 2, "Histogram"}, {5, 3, "Trade System Graph"}};
        // An entry with index 0 names a folder, and its fourth value is the group it nests in: {6,
        // 0, "Options", 5} becomes "[Options]" inside "[Trade System]". Items without a folder of
        // their own join their group, as {1, 5} does under "[ZEVA]".
        m_viewServers->Configurations()->items = {
            {8, 0, "Options"},    {8, 1, "Program Settings"}, {8, 2, "Graphics"},
            {8, 3, "Display"},    {4, 0, "Options", 2},       {4, 1, "Adv. Training Options"},
            {6, 0, "Options", 5}, {6, 1, "General"},          {1, 5, "Instant Configurations"}};
    }
};

TEST_F(NavigationMenuTest, PopupsFollowTheTreeWithTheNestedFoldersInsideTheirGroups)
{
    RecordingView* view = OpenView();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(ViewMenu(), nullptr);
    // Counted before the first opening, so the difference afterwards is exactly the number of
    // popups inserted.
    const int before = ViewMenu()->GetMenuItemCount();
    OpenViewMenu();
    // Identifiers run on from 35100 in the order of the tree, through nested folders, and popups
    // take none: 35100 to 35118 make 19 items. A single ampersand is doubled, since a menu would
    // take it for a mnemonic, while one already doubled stays as it is.
    const std::vector<std::string> expected = {
        "[Portfolio]",
        "  35100 Management",
        "  35101 Reports",
        "[ZEVA]",
        "  35102 Summation",
        "  35103 Fundamental Information",
        "  35104 Profit && Loss",
        "  35105 Risk && Reward",
        "  35106 Instant Configurations",
        "[Prediction System]",
        "  35107 Solutions",
        "  [Analysis Views]",
        "    35108 Graph",
        "    35109 Histogram",
        "  [Options]",
        "    35110 Adv. Training Options",
        "[Trade System]",
        "  35111 Signals",
        "  35112 Trade System Graph",
        "  [Options]",
        "    35113 General",
        "[Tools]",
        "  35114 Advanced Charting",
        "  35115 Quick Analysis",
        "[Options]",
        "  35116 Program Settings",
        "  35117 Graphics",
        "  35118 Display",
    };
    EXPECT_EQ(NavigationPopups(), expected);
    EXPECT_EQ(view->GetNavigationMenuItems(), 19);
    // Items and folders take the file tool bar's view and folder images.
    for (UINT id : {35100u, 35109u, 35118u}) {
        CMenuExt* owner = nullptr;
        const TMenuItemData* record = ViewMenu()->FindItem(id, &owner);
        ASSERT_NE(record, nullptr) << id;
        ASSERT_GE(record->nImageList, 0) << id;
        ASSERT_LT(static_cast<size_t>(record->nImageList), owner->m_ImageLists.size()) << id;
        EXPECT_NE(owner->m_ImageLists[static_cast<size_t>(record->nImageList)], nullptr) << id;
        EXPECT_EQ(record->nImage, 0) << id;
    }
    // A popup shows image 1, the folder, where the items checked above show image 0.
    EXPECT_EQ(ViewMenu()->m_Items[0]->nImage, 1);
    EXPECT_EQ(ViewMenu()->GetMenuItemCount(), before + view->GetNavigationMenuPopups());
    // The menu's own items follow the popups.
    EXPECT_EQ(MenuText(ViewMenu()->GetSafeHmenu(), view->GetNavigationMenuPopups()), "&Advanced Navigation");
    // Opened again, the menu stays as it is.
    OpenViewMenu();
    EXPECT_EQ(NavigationPopups(), expected);
    EXPECT_EQ(ViewMenu()->GetMenuItemCount(), before + view->GetNavigationMenuPopups());
}

TEST_F(NavigationMenuTest, ItemsSelectTheirViewsAndTheStandInTellsTheFundamentalsAreMissing)
{
    RecordingView* view = OpenView();
    ASSERT_NE(view, nullptr);
    OpenViewMenu();
    struct Case {
        UINT id;
        DWORD view;
    };
    // The cases cover a plain item, a nested folder, an item of a nested options folder, the last
    // item and the first group. 35105, for example, is "Risk && Reward", entry {1, 4}.
    const Case cases[] = {{35105, MAKELONG(1, 4)},
                          {35108, MAKELONG(3, 1)},
                          {35113, MAKELONG(6, 1)},
                          {35118, MAKELONG(8, 3)},
                          {35101, MAKELONG(0, 2)}};
    for (const Case& c : cases) {
        Command(c.id);
        EXPECT_EQ(view->GetViewHandler().GetCurrentView(), c.view) << c.id;
        EXPECT_EQ(view->m_NavigationTree.GetSelectedItem(), Item(LOWORD(c.view), HIWORD(c.view))) << c.id;
    }
    const DWORD current = view->GetViewHandler().GetCurrentView();
    Command(35103);
    ASSERT_EQ(m_boxes.Count(), 1u);
    EXPECT_EQ(m_boxes.Calls()[0].text.str(), "Fundamental Information\nis not available");
    EXPECT_EQ(view->GetViewHandler().GetCurrentView(), current);
    // An id past the items does nothing.
    Command(35119);
    EXPECT_EQ(view->GetViewHandler().GetCurrentView(), current);
    EXPECT_EQ(m_boxes.Count(), 1u);
}

TEST_F(NavigationMenuTest, WithTheTreesFundamentalViewNoStandInIsAdded)
{
    RecordingView* view = OpenView();
    ASSERT_NE(view, nullptr);
    // Has to come before the menu opens, because the popups are built from the tree as it stands
    // at that moment.
    view->GetViewHandler().ShowFundamentalsItem(TRUE);
    OpenViewMenu();
    const std::vector<std::string> popups = NavigationPopups();
    ASSERT_GE(popups.size(), 9u);
    EXPECT_EQ(popups[4], "  35102 Summation");
    EXPECT_EQ(popups[5], "  35103 Fundamental Information");
    EXPECT_EQ(popups[6], "  35104 Profit && Loss");
    Command(35103);
    EXPECT_EQ(view->GetViewHandler().GetCurrentView(), MAKELONG(1, 2));
    EXPECT_EQ(m_boxes.Count(), 0u);
}

TEST_F(NavigationMenuTest, AdvancedNavigationRebuildsTheTreeAndTheMenuAfresh)
{
    RecordingView* view = OpenView();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(m_programManager.m_nViewConfiguration, 1);
    OpenViewMenu();
    const std::vector<std::string> first = NavigationPopups();
    const int count = ViewMenu()->GetMenuItemCount();
    // Moves away from the management view, so that the return to it after the rebuild can be seen.
    Command(35114);
    m_log.clear();
    // Changes the server's data after the tree was filled. The item can only appear if the rebuild
    // reads the data again.
    m_viewServers->Views()->items.push_back({2, 4, "Details"});

    Command(ID_VIEW_ADVANCED_NAVIGATION);
    EXPECT_EQ(m_programManager.m_nViewConfiguration, 0);
    // The default is the opposite of the expected value, so an entry that was never written fails
    // the check.
    EXPECT_EQ(GetProfileInt("Settings", "ViewConfiguration", 1), 0u);
    EXPECT_NE(std::find(m_log.begin(), m_log.end(), "views.Add 0"), m_log.end());
    EXPECT_EQ(view->GetViewHandler().GetCurrentView(), kManagementViewId);
    OpenViewMenu();
    std::vector<std::string> expected = first;
    // Position 11 is the line right after "35107 Solutions" at position 10, so the new item takes
    // 35108 and "Graph" moves from 35108 to 35109.
    expected.insert(expected.begin() + 11, "  35108 Details");
    for (size_t i = 12; i < expected.size(); ++i) {
        // Every later item moves up by one identifier.
        const size_t at = expected[i].find("351");
        if (at != std::string::npos)
            expected[i].replace(at, 5, std::to_string(std::stoi(expected[i].substr(at, 5)) + 1));
    }
    EXPECT_EQ(NavigationPopups(), expected);
    // The new item sits inside a popup, so the number of entries at the top level does not change.
    EXPECT_EQ(ViewMenu()->GetMenuItemCount(), count);
    // The check follows the setting.
    ViewMenu()->CheckMenuItem(ID_VIEW_ADVANCED_NAVIGATION, MF_BYCOMMAND | MF_CHECKED);
    OpenViewMenu();
    EXPECT_FALSE(ViewMenu()->GetMenuState(ID_VIEW_ADVANCED_NAVIGATION, MF_BYCOMMAND) & MF_CHECKED);
    Command(ID_VIEW_ADVANCED_NAVIGATION);
    OpenViewMenu();
    EXPECT_TRUE(ViewMenu()->GetMenuState(ID_VIEW_ADVANCED_NAVIGATION, MF_BYCOMMAND) & MF_CHECKED);
}

TEST_F(NavigationMenuTest, TheGroupPopupsFollowTheDataAndTheTradeSystem)
{
    RecordingView* view = OpenView();
    ASSERT_NE(view, nullptr);
    struct Case {
        bool path;
        int entries;
        LONG canTrain;
        bool security, prediction, trade;
    };
    // Entries alone enable nothing. The second popup opens with a path or a trainable system, the
    // third needs both a path and entries, and the fourth follows the trade system alone.
    const Case cases[] = {
        {false, 0, 0, false, false, false}, {false, 50, 0, false, false, false},
        {true, 50, 0, true, true, false},   {true, 0, 1, true, false, true},
        {false, 0, 1, true, false, true},   {true, 50, 1, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.path) + " " + std::to_string(c.entries) + " " +
                     std::to_string(c.canTrain));
        m_document->SetPathName(c.path ? "/tmp/navigation.zvn" : "", FALSE);
        m_book.entries = c.entries;
        m_trade.canTrain = c.canTrain;
        OpenViewMenu();
        const HMENU menu = ViewMenu()->GetSafeHmenu();
        // The portfolio popup depends on none of these values and stays enabled in every case.
        EXPECT_FALSE(Grayed(menu, 0, MF_BYPOSITION));
        EXPECT_EQ(Grayed(menu, 1, MF_BYPOSITION), !c.security);
        EXPECT_EQ(Grayed(menu, 2, MF_BYPOSITION), !c.prediction);
        EXPECT_EQ(Grayed(menu, 3, MF_BYPOSITION), !c.trade);
        // The last item of the fifth popup (advanced navigation) or of the fourth follows the trade system.
        for (int configuration : {1, 0}) {
            // Only the setting is changed and the tree is not rebuilt, so this tests how the menu
            // update reads the setting, not the switch command.
            m_programManager.m_nViewConfiguration = configuration;
            OpenViewMenu();
            const HMENU popup = ::GetSubMenu(menu, configuration == 1 ? 4 : 3);
            EXPECT_EQ(Grayed(popup, static_cast<UINT>(::GetMenuItemCount(popup) - 1), MF_BYPOSITION),
                      !c.trade)
                << configuration;
        }
        // The next case expects to begin in this configuration, as the first one did.
        m_programManager.m_nViewConfiguration = 1;
    }
}

TEST_F(NavigationMenuTest, ItemsStopAtTheLastIdentifierOfTheRange)
{
    RecordingView* view = OpenView();
    ASSERT_NE(view, nullptr);
    const HTREEITEM tools = Item(7, 0);
    ASSERT_NE(tools, nullptr);
    // Two hundred leaves are more than the range has identifiers for. Their indices start at 20 to
    // stay clear of the items already in the group.
    for (int i = 0; i < 200; ++i)
        view->m_NavigationTree.InsertItemByData(7, 20 + i, ("Leaf " + std::to_string(i)).c_str(), 1, tools);
    OpenViewMenu();
    EXPECT_EQ(view->GetNavigationMenuItems(), ID_NAVIGATION_LAST - ID_NAVIGATION_FIRST + 1);
    CMenuExt* owner = nullptr;
    EXPECT_NE(ViewMenu()->FindItem(ID_NAVIGATION_LAST, &owner), nullptr);
    // Items beyond the range get no entry, so the menu cannot reach into identifiers that belong
    // to other commands.
    EXPECT_EQ(ViewMenu()->FindItem(ID_NAVIGATION_LAST + 1, &owner), nullptr);
    Command(ID_NAVIGATION_LAST);
    // Sixteen items come before the tools' leaves.
    EXPECT_EQ(view->m_NavigationTree.GetItemText(view->m_NavigationTree.GetSelectedItem()).str(), "Leaf 134");
}

// ---- context help ---------------------------------------------------------------------------------------

TEST_F(NavigationTest, ContextHelpOpensTheCurrentViewsPage)
{
    // The process number keeps test runs at the same time from sharing the folder.
    const fs::path root = fs::path(testing::TempDir()) / ("navigationhelp-" + std::to_string(getpid()));
    fs::create_directories(root);
    const std::string opener = (root / "opener").string();
    qxtest::WriteRecordingScript(opener);
    // Help pages now go to a script that records its arguments, so no real program is started.
    setenv("QX_OPENER", opener.c_str(), 1);
    m_app->m_strHelpFilePath = GetHelpFilePath();
    // Points into the string member set just above, so that string must not change while the path
    // is in use.
    m_app->m_pszHelpFilePath = m_app->m_strHelpFilePath;
    RecordingView* view = OpenView();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(Portfolio(), nullptr);
    // The tools group has no item 17 in the test data, and the view can only be selected once the
    // tree holds it.
    view->m_NavigationTree.InsertItemByData(7, 17, "Web Browser", 1, Item(7, 0));
    const auto help = [&](WORD group, WORD item) {
        view->GetViewHandler().SelectView(group, item, TRUE);
        EXPECT_EQ(view->GetViewHandler().GetCurrentView(), MAKELONG(group, item));
        // Removes the previous record, so the wait below cannot be satisfied by the page of an
        // earlier call.
        fs::remove(opener + ".argc");
        HELPINFO info{sizeof(HELPINFO), HELPINFO_WINDOW, IDC_NAVIGATION_TREE, nullptr, 0, {}};
        view->SendMessage(WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
        // The opener runs as a process of its own, so its record appears some time after the
        // message returns.
        EXPECT_TRUE(qxtest::WaitUntil([&] { return !qxtest::RecordedArgs(opener).empty(); }));
        const auto args = qxtest::RecordedArgs(opener);
        return args.empty() ? std::string() : fs::path(args.front()).filename().string();
    };
    EXPECT_EQ(help(5, 1), "131475.html");
    EXPECT_EQ(help(7, 17), "134791.html");
    EXPECT_EQ(help(0, 1), "131511.html");
    // The same view leads to a different page once the portfolio reports no rows.
    Portfolio()->rows = FALSE;
    EXPECT_EQ(help(0, 1), "131523.html");

    // Help asked for in a menu is not the view's.
    fs::remove(opener + ".argc");
    HELPINFO menuHelp{sizeof(HELPINFO), HELPINFO_MENUITEM, 0, nullptr, 0, {}};
    view->SendMessage(WM_HELP, 0, reinterpret_cast<LPARAM>(&menuHelp));
    PumpUntilIdle();
    EXPECT_FALSE(fs::exists(opener + ".argc"));
    unsetenv("QX_OPENER");
    fs::remove_all(root);
}

// ---- switches -------------------------------------------------------------------------------------------

TEST_F(NavigationTest, NavigationImagesComeAndGoAndAreRemembered)
{
    RecordingView* view = OpenView();
    ASSERT_NE(view, nullptr);
    CTreeCtrlExt& tree = view->m_NavigationTree;
    // The handle is kept to show that switching the images on again gives the tree the same list
    // back.
    const HIMAGELIST images = view->GetNavigationImages(0)->GetSafeHandle();
    ASSERT_TRUE(view->AreNavigationImagesShown());
    EXPECT_EQ(tree.GetImageList(TVSIL_NORMAL), images);
    Command(ID_VIEW_NAVIGATION_IMAGES);
    EXPECT_FALSE(view->AreNavigationImagesShown());
    EXPECT_EQ(tree.GetImageList(TVSIL_NORMAL), nullptr);
    EXPECT_EQ(GetProfileInt("Settings", "ViewNavigationImages", 1), 0u);
    Command(ID_VIEW_NAVIGATION_IMAGES);
    EXPECT_EQ(tree.GetImageList(TVSIL_NORMAL), images);
    EXPECT_EQ(GetProfileInt("Settings", "ViewNavigationImages", 0), 1u);
}

TEST_F(NavigationTest, TheBarCommandsReachTheFrame)
{
    RecordingView* view = OpenView();
    ASSERT_NE(view, nullptr);
    const BOOL small = m_frame->m_bShowStdSmallBar;
    Command(ID_VIEW_STDSMALL);
    EXPECT_EQ(m_frame->m_bShowStdSmallBar, !small);
    // The default 9 is neither of the two possible values, so a missing entry cannot pass.
    EXPECT_EQ(GetProfileInt("Settings", "ShowZEVAStdSmallBar", 9), static_cast<UINT>(!small));
    Command(ID_VIEW_STDLARGE);
    EXPECT_TRUE(m_frame->m_bShowStdBar);
    EXPECT_FALSE(m_frame->m_bShowStdSmallBar); // one standard bar at a time
    OpenViewMenu();
    const HMENU menu = ViewMenu()->GetSafeHmenu();
    EXPECT_TRUE(::GetMenuState(menu, ID_VIEW_STDLARGE, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_FALSE(::GetMenuState(menu, ID_VIEW_STDSMALL, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_TRUE(::GetMenuState(menu, ID_VIEW_MENU, MF_BYCOMMAND) & MF_CHECKED);
    const BOOL tools = m_frame->m_bShowToolBar;
    Command(ID_VIEW_ZEVATOOLS);
    EXPECT_EQ(m_frame->m_bShowToolBar, !tools);
}

// The check mark is only refreshed when the menu opens, so the menu is opened again after the bar
// is hidden.
TEST_F(NavigationTest, TheStatusBarItemIsCheckedWhileTheBarShows)
{
    RecordingView* view = OpenView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(m_frame->IsStatusBarVisible());
    OpenViewMenu();
    const HMENU menu = ViewMenu()->GetSafeHmenu();
    EXPECT_TRUE(::GetMenuState(menu, ID_VIEW_STATUS_BAR, MF_BYCOMMAND) & MF_CHECKED);
    Command(ID_VIEW_STATUS_BAR);
    EXPECT_FALSE(m_frame->IsStatusBarVisible());
    OpenViewMenu();
    EXPECT_FALSE(::GetMenuState(menu, ID_VIEW_STATUS_BAR, MF_BYCOMMAND) & MF_CHECKED);
    Command(ID_VIEW_STATUS_BAR);
    EXPECT_TRUE(m_frame->IsStatusBarVisible());
}

TEST_F(NavigationTest, TheViewCommandsAreEnabledByTheViewAndThePortfolio)
{
    RecordingView* view = OpenView();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(Portfolio(), nullptr);
    const HMENU menu = ViewMenu()->GetSafeHmenu();
    ASSERT_EQ(view->GetViewHandler().GetCurrentView(), kManagementViewId);
    OpenViewMenu();
    // The command that leads to the management view is grayed while that view is already the
    // current one.
    EXPECT_TRUE(Grayed(menu, ID_VIEW_PORTFOLIO_MANAGEMENT, MF_BYCOMMAND));
    EXPECT_FALSE(Grayed(menu, ID_VIEW_ADV_GRAPHS, MF_BYCOMMAND));
    // The portfolio now declines graphs, and another view is selected: both commands must change
    // their state at the next opening.
    Portfolio()->toGraph = FALSE;
    view->GetViewHandler().SelectView(7, 1, TRUE);
    OpenViewMenu();
    EXPECT_FALSE(Grayed(menu, ID_VIEW_PORTFOLIO_MANAGEMENT, MF_BYCOMMAND));
    EXPECT_TRUE(Grayed(menu, ID_VIEW_ADV_GRAPHS, MF_BYCOMMAND));
    Command(ID_VIEW_PORTFOLIO_MANAGEMENT);
    EXPECT_EQ(view->GetViewHandler().GetCurrentView(), kManagementViewId);
    Portfolio()->Window().heard.clear();
    Command(ID_VIEW_ADV_GRAPHS);
    // This is the same message that F5 sends in the key filter test.
    EXPECT_EQ(Portfolio()->Window().heard, (std::vector<RecordingWnd::Heard>{{UM_ADVGRAPHOPTION, 29, 1}}));
}

// With no portfolio view there is nothing to decline the graphs, so the item is not grayed.
TEST_F(NavigationTest, WithoutAPortfolioViewTheAdvancedGraphsStayEnabled)
{
    CZEVAView::SetPortfolioViewFactory(nullptr);
    RecordingView* view = OpenView();
    ASSERT_NE(view, nullptr);
    OpenViewMenu();
    EXPECT_FALSE(Grayed(ViewMenu()->GetSafeHmenu(), ID_VIEW_ADV_GRAPHS, MF_BYCOMMAND));
}

TEST_F(NavigationTest, FullScreenAndMenuHintsShowOnceWrittenFirst)
{
    RecordingView* view = OpenView();
    ASSERT_NE(view, nullptr);
    struct Case {
        UINT command;
        UINT_PTR timer;
        LPCSTR entry;
        UINT helpId;
    };
    const Case cases[] = {{ID_VIEW_FULLSCREEN, CZEVAView::kFullScreenHintTimer, "F11Function", 7034},
                          {ID_VIEW_MENU, CZEVAView::kMenuHintTimer, "F12Function", 7035}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        std::vector<std::pair<std::string, UINT>> shown;
        // The hook reads the profile at the moment the box would show. That is how the test proves
        // that the entry is written first, and not merely by the end.
        const MessageBoxHook previous = SetMessageBoxHook([&](const MessageBoxCall& call) {
            shown.emplace_back(call.text.str(), GetProfileInt("Messages", c.entry, 0));
            return IDOK;
        });
        Command(c.command);
        EXPECT_TRUE(HeardTimer(c.timer, qxtest::kHangGuardMs));
        view->SendMessage(WM_TIMER, c.timer, 0);
        // The second timer message must not bring up a second box.
        view->SendMessage(WM_TIMER, c.timer, 0);
        SetMessageBoxHook(previous);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].second, 1u); // written before the box showed
        EXPECT_NE(shown[0].first.find("F1"), std::string::npos);
        // Once shown, the command arms no hint.
        view->timers.clear();
        // This also switches the mode back, so after both cases the frame is out of full screen
        // and its menu bar is visible, as checked at the end.
        Command(c.command);
        PumpUntilIdle();
        EXPECT_TRUE(std::find(view->timers.begin(), view->timers.end(), c.timer) == view->timers.end());
    }
    EXPECT_FALSE(m_frame->m_bFullScreen);
    EXPECT_TRUE(m_frame->m_bMenuBarVisible);
}

TEST_F(NavigationTest, RestoreFromTheTrayTellsTheFrameAndTheView)
{
    RecordingView* view = OpenView();
    ASSERT_NE(view, nullptr);
    PumpUntilIdle();
    Command(ID_TRAY_RESTORE);
    MSG msg{};
    // PM_NOREMOVE only looks at the queue, so the messages are proved to be posted, not sent, and
    // stay there until the final pump handles them.
    EXPECT_TRUE(::PeekMessage(&msg, m_frame->m_hWnd, UM_TRAYRESTORE, UM_TRAYRESTORE, PM_NOREMOVE));
    EXPECT_TRUE(::PeekMessage(&msg, view->m_hWnd, UM_MAINWNDMINIMIZED, UM_MAINWNDMINIMIZED, PM_NOREMOVE));
    // The second PeekMessage overwrote the structure, so these values belong to the message for
    // the view.
    EXPECT_EQ(msg.wParam, 0u);
    EXPECT_EQ(msg.lParam, 0);
    PumpUntilIdle();
}

// ---- the about box --------------------------------------------------------------------------------------

class AboutDialogs : public CStandInCoreDialogs {
public:
    // Records the caller's program manager and answers at once, so no modal box holds up the test.
    INT_PTR RunAboutDialog(CZEVAProgMngr* programManager, CWnd*) override
    {
        asked.push_back(programManager);
        return IDOK;
    }
    std::vector<CZEVAProgMngr*> asked;
};

TEST_F(NavigationTest, TheAboutCommandAsksTheDialogsWithTheProgramManager)
{
    RecordingView* view = OpenView();
    ASSERT_NE(view, nullptr);
    AboutDialogs dialogs;
    // The replacement lives on this function's stack, so the previous dialogs must be put back
    // before the test returns.
    ICoreDialogs* previous = SetCoreDialogs(&dialogs);
    m_frame->SendMessage(WM_COMMAND, ID_APP_ABOUT, 0);
    SetCoreDialogs(previous);
    // Compares the whole list, so a second call would fail as well as a wrong manager.
    EXPECT_EQ(dialogs.asked, std::vector<CZEVAProgMngr*>{&m_programManager});
}

TEST_F(NavigationTest, TheStandInAboutBoxNamesTheProgramAndItsVersion)
{
    // No view is opened here: the text needs only the application's version, and the box goes to
    // the recorder without a parent window.
    m_app->m_strVersion = "3.6.1.0";
    ASSERT_EQ(GetCoreDialogs().RunAboutDialog(&m_programManager, nullptr), IDOK);
    ASSERT_EQ(m_boxes.Count(), 1u);
    EXPECT_EQ(m_boxes.Calls()[0].text.str(), "ZEVA\nVersion 3.6.1.0");
}

} // namespace
