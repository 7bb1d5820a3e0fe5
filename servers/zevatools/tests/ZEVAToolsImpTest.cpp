#include "servers/zevatools/host/ZEVAToolsImp.h"

#include <gtest/gtest.h>

#include <map>

#include "foundation/base/SafeArray.h"
#include "platform/core/Bstr.h"
#include "servers/zevatools/host/ToolFactories.h"
#include "servers/zevatools/host/ZEVATools.h"
#include "servers/zevatools/tests/ToolsTestRig.h"

using namespace toolsrig;

namespace {

// The server's object over the rig's windows, with stand-in tools.
class HostTest : public ToolsTest {
protected:
    // The factory goes in before a test can call Initialize, because the host asks for tools 4 and
    // 5 without waiting for a selection.
    void SetUp() override
    {
        ToolsTest::SetUp();
        m_object = new CZEVATools;
        m_object->AddRef();
        CZEVAToolsImp::SetDefaultToolFactory([this](int index) { return MakeStandIn(index); });
    }
    void TearDown() override
    {
        // The factory is static and its lambda holds this fixture, so it must be cleared or a
        // later host would call into a destroyed test.
        CZEVAToolsImp::SetDefaultToolFactory({});
        // The object goes before the rig's windows and managers, whose addresses the host was
        // given. A test that released it already has set the pointer to null.
        if (m_object) m_object->Release();
        ToolsTest::TearDown();
    }

    HRESULT Initialize()
    {
        const HRESULT hr = m_object->Initialize(m_view.m_hWnd, &m_tree, &m_area, &m_message, nullptr,
                                                &m_progMngr, &m_engines);
        return hr;
    }
    CToolsBase* MakeStandIn(int index)
    {
        // Counted before either failure is decided, so a refused attempt shows up in the count as
        // well.
        ++m_made[index];
        // The first kind of failure yields no object at all; the second, below, yields an object
        // told to fail its creation, which the host then has to destroy.
        if (m_noObject.count(index)) return nullptr;
        auto* tool = new StandInTool(index, &m_deaths);
        tool->failCreate = m_failCreate.count(index) > 0;
        return tool;
    }
    CZEVAToolsImp* Imp() const { return m_object->GetImp(); }
    StandInTool* Tool(int index) const { return static_cast<StandInTool*>(Imp()->GetTool(index)); }
    bool Visible(int index) const { return Tool(index) && (Tool(index)->GetStyle() & WS_VISIBLE) != 0; }
    std::string MessageText() const { return m_message.m_strText.GetString(); }

    CZEVATools* m_object = nullptr;
    std::map<int, int> m_made;
    std::set<int> m_noObject;
    std::set<int> m_failCreate;
    std::vector<int> m_deaths;
};

} // namespace

TEST_F(HostTest, IsMyViewAnswersForTheToolsGroupOnlyOnceInitialised)
{
    // Index 0x11 = 17 is the last tool and 0x12 = 18 lies past the table; 0x00010008 has a valid
    // index but belongs to group 8.
    const struct {
        DWORD view;
        LONG before;
        LONG after;
    } cases[] = {
        {0x00000007, 0, 1}, {0x00110007, 0, 1}, {0x00120007, 0, 0}, {0x00010008, 0, 0}, {0x000F0007, 0, 1},
    };
    LONG mine = -1;
    for (const auto& c : cases) {
        ASSERT_EQ(m_object->IsMyView(c.view, &mine), S_OK);
        EXPECT_EQ(mine, c.before) << std::hex << c.view;
    }
    ASSERT_EQ(Initialize(), S_OK);
    for (const auto& c : cases) {
        ASSERT_EQ(m_object->IsMyView(c.view, &mine), S_OK);
        EXPECT_EQ(mine, c.after) << std::hex << c.view;
    }
}

TEST_F(HostTest, HeaderTextsNeedAHostAndAToolsView)
{
    // Before initialisation the call succeeds yet leaves the caller's string alone, which the
    // preset text makes visible.
    BSTR text = SysAllocString("kept");
    ASSERT_EQ(m_object->GetHeaderText(0x00080007, &text), S_OK);
    EXPECT_STREQ(text, "kept");
    SysFreeString(text);

    ASSERT_EQ(Initialize(), S_OK);
    const struct {
        DWORD view;
        const char* header;
    } cases[] = {
        {0x00080007, " Calculate Stops && Exits"},
        {0x00010008, ""},
        {0x00000007, " Tools"},
        {0x000F0007, " Retirement Calculator"},
        {0x00120007, ""},
        {0x00100007, " Stock Pre-Screener for ZEVA Files"},
    };
    for (const auto& c : cases) {
        BSTR header = nullptr;
        ASSERT_EQ(m_object->GetHeaderText(c.view, &header), S_OK);
        EXPECT_STREQ(header, c.header) << std::hex << c.view;
        // The caller owns the string it receives, also when the text is empty.
        SysFreeString(header);
    }
}

TEST_F(HostTest, ASecondInitializeKeepsTheFirstHost)
{
    ASSERT_EQ(Initialize(), S_OK);
    CZEVAToolsImp* first = Imp();
    CTreeCtrlExt otherTree;
    // The repeated call answers S_OK, but the other tree it brings is ignored: the host and its
    // tree pointer stay as they were.
    ASSERT_EQ(m_object->Initialize(m_view.m_hWnd, &otherTree, &m_area, &m_message, nullptr, &m_progMngr,
                                   &m_engines),
              S_OK);
    EXPECT_EQ(Imp(), first);
    EXPECT_EQ(Imp()->m_pTreeCtrl, &m_tree);
}

TEST_F(HostTest, AHostWithoutAParentWindowIsNotKept)
{
    EXPECT_EQ(m_object->Initialize(nullptr, &m_tree, &m_area, &m_message, nullptr, &m_progMngr, &m_engines),
              S_FALSE);
    EXPECT_EQ(Imp(), nullptr);
    // Uninitialised, every method is a quiet no-op.
    EXPECT_EQ(m_object->AddToolViews(1), S_OK);
    EXPECT_EQ(m_object->HandleTreeViewChanged(0x00070007), S_OK);
    EXPECT_TRUE(TreeTexts().empty());
    // The refused attempt leaves nothing behind that blocks a proper one.
    EXPECT_EQ(Initialize(), S_OK);
}

TEST_F(HostTest, TheTreeHoldsTheToolsOfTheNavigationAndTheBrowserSetting)
{
    const std::vector<std::string> basic = {"*Tools",         "ZEVA Forum",        "Advanced Charting",
                                            "Quick Analysis", "Brokerage Ratings", "Earnings Analysis"};
    const std::vector<std::string> advanced = {
        "Profit/Loss Calculator", "Max DrawDown",     "Stops & Exits",
        "Price Difference",       "Auto Correlation", "Cross Correlation",
        "Volatility Analysis",    "Cycle Analysis",   "Chance of Success"};
    for (int configuration : {0, 1})
        for (int browser : {0, 1}) {
            // The host is made in the first round, while the browser setting is 0, and then kept.
            // Later rounds still gain or lose the browser item, so the setting counts when the
            // views are added, not at Initialize.
            m_tree.DeleteAllItems();
            m_progMngr.m_bIntegrateBrowser = browser;
            if (!Imp()) {
                ASSERT_EQ(Initialize(), S_OK);
            }
            ASSERT_EQ(m_object->AddToolViews(configuration), S_OK);
            m_tree.Expand(m_tree.GetRootItem(), TVE_EXPAND);
            std::vector<std::string> expected = basic;
            if (configuration == 1) expected.insert(expected.end(), advanced.begin(), advanced.end());
            expected.push_back("Stock Pre-Screener");
            if (browser == 1) expected.push_back("Web Browser");
            EXPECT_EQ(TreeTexts(), expected) << configuration << browser;
        }
}

TEST_F(HostTest, TheRatingsAndEarningsToolsAreMadeAtOnceAndFailSilently)
{
    m_progMngr.m_bIntegrateBrowser = 0;
    m_tree.DeleteAllItems();
    // The tree exists before the host, as the main program adds its views first.
    CZEVAToolsImp* imp = nullptr;
    ASSERT_TRUE(CreateZEVAToolsImpObject(&imp));
    // Tool 5 will fail its creation while tool 4 succeeds, so one run shows both outcomes.
    m_failCreate = {5};
    // Set by hand because AddToolViews runs here ahead of Initialize, which would otherwise supply
    // the tree.
    imp->m_pTreeCtrl = &m_tree;
    imp->AddToolViews(0);
    ASSERT_EQ(imp->Initialize(&m_view, &m_tree, &m_area, &m_message, nullptr, &m_progMngr, &m_engines), 1);
    EXPECT_NE(imp->GetTool(4), nullptr);
    EXPECT_EQ(imp->GetTool(5), nullptr);
    EXPECT_EQ(m_tree.FindItemByData(7, 5), nullptr);
    EXPECT_NE(m_tree.FindItemByData(7, 4), nullptr);
    // The failed tool loses its item without a message, unlike a tool that fails when the user
    // selects it.
    EXPECT_EQ(MessageText(), "");
    EXPECT_EQ((std::map<int, int>{{4, 1}, {5, 1}}), m_made);
    SafeDelete(imp);
    // Tool 5 dies first, at its failed creation; tool 4 lives until the host is deleted.
    EXPECT_EQ(m_deaths, (std::vector<int>{5, 4}));
}

TEST_F(HostTest, SelectingAToolMakesItOnceAndHidesTheOthers)
{
    ASSERT_EQ(Initialize(), S_OK);
    m_object->AddToolViews(1);
    ASSERT_EQ(m_object->HandleTreeViewChanged(0x00070007), S_OK);
    // The repeated selection must find the existing tool: the count for 7 stays at 1.
    ASSERT_EQ(m_object->HandleTreeViewChanged(0x00070007), S_OK);
    EXPECT_EQ(m_made[7], 1);
    ASSERT_NE(Tool(7), nullptr);
    EXPECT_EQ(Tool(7)->created, 1);
    EXPECT_TRUE(Visible(7));
    EXPECT_EQ(Tool(7)->m_nShown, SW_SHOW);

    ASSERT_EQ(m_object->HandleTreeViewChanged(0x00080007), S_OK);
    EXPECT_FALSE(Visible(7));
    EXPECT_TRUE(Visible(8));

    // Another group, the root and an index past the table hide everything and make nothing.
    for (DWORD view : {0x00010008u, 0x00000007u, 0x00120007u}) {
        ASSERT_EQ(m_object->HandleTreeViewChanged(view), S_OK);
        for (int index = 1; index <= CZEVAToolsImp::kToolCount; ++index)
            EXPECT_FALSE(Visible(index)) << index << " " << std::hex << view;
    }
    EXPECT_NE(Tool(7), nullptr);
    // Tools 4 and 5 were made without being selected, 7 and 8 by selection; the index 18 tried
    // above never reached the factory.
    EXPECT_EQ((std::map<int, int>{{4, 1}, {5, 1}, {7, 1}, {8, 1}}), m_made);
}

TEST_F(HostTest, AToolThatCannotBeMadeIsReportedAndItsItemGoes)
{
    ASSERT_EQ(Initialize(), S_OK);
    m_object->AddToolViews(1);
    m_failCreate = {7};
    m_noObject = {9};
    DWORD selection = 0;
    // The item is selected in the tree first, so that removing it also forces the selection to
    // move.
    ASSERT_TRUE(m_tree.SelectItemByData(7, 7, selection, TRUE));
    ASSERT_EQ(m_object->HandleTreeViewChanged(0x00070007), S_OK);
    EXPECT_EQ(Tool(7), nullptr);
    EXPECT_EQ(m_tree.FindItemByData(7, 7), nullptr);
    EXPECT_EQ(MessageText(),
              "An error has occured creating the\nMax Drawdown Tool.\nThis Tool will not be Available");
    EXPECT_TRUE(m_message.GetStyle() & WS_VISIBLE);
    // The removed item was the current view: the selection word moved on.
    EXPECT_EQ(Imp()->m_CurrentView, 0x00010000u);
    // The object that failed its creation was destroyed, not kept for another attempt.
    EXPECT_EQ(m_deaths, std::vector<int>{7});

    // A tool whose object could not be made keeps its item and is tried again.
    ASSERT_EQ(m_object->HandleTreeViewChanged(0x00090007), S_OK);
    EXPECT_NE(m_tree.FindItemByData(7, 9), nullptr);
    EXPECT_EQ(MessageText(), "An error has occured creating the\nPrice Difference Histogram Tool.\nThis Tool "
                             "will not be Available");
    m_noObject.clear();
    ASSERT_EQ(m_object->HandleTreeViewChanged(0x00090007), S_OK);
    EXPECT_NE(Tool(9), nullptr);
    // Two requests: the one that got no object and the one that succeeded.
    EXPECT_EQ(m_made[9], 2);
}

TEST_F(HostTest, ResizeAndViewRequestsReachTheToolsThatTakeThem)
{
    ASSERT_EQ(Initialize(), S_OK);
    m_object->AddToolViews(1);
    for (DWORD view : {0x00030007u, 0x000B0007u, 0x00020007u})
        m_object->HandleTreeViewChanged(view);
    ASSERT_EQ(m_object->Resize(10, -4), S_OK);
    // Tools 3 and 11 are hidden by now, and 4 and 5 were never selected, yet each gets the resize
    // once. The arguments are changes in size, not new sizes, as the width check below shows.
    for (int index : {2, 3, 4, 5, 11})
        EXPECT_EQ(Tool(index)->resizes, std::vector<CSize>{CSize(10, -4)}) << index;
    CRect rect;
    Tool(2)->GetWindowRect(&rect);
    EXPECT_EQ(rect.Width(), kViewArea.Width() + 10);

    TViewRequest request;
    request.Text = "IBM";
    ASSERT_EQ(m_object->ShowViewInfo(&request), S_OK);
    // Tool 2 was selected last, so the request goes to it.
    EXPECT_EQ(Tool(2)->requests, std::vector<std::string>{"IBM"});
    // The cross-correlation tool ignores requests.
    m_object->HandleTreeViewChanged(0x000B0007);
    ASSERT_EQ(m_object->ShowViewInfo(&request), S_OK);
    EXPECT_TRUE(Tool(11)->requests.empty());
    EXPECT_EQ(m_object->ShowViewInfo(nullptr), S_OK);
}

TEST_F(HostTest, TheWebBrowserItemComesOnceAndGoesAfterTheSelectionMoves)
{
    m_progMngr.m_bIntegrateBrowser = 0;
    ASSERT_EQ(Initialize(), S_OK);
    m_object->AddToolViews(0);
    LONG available = -1;
    ASSERT_EQ(m_object->ActivateWebBrowser(1), S_OK);
    // The second activation must not add a second item.
    ASSERT_EQ(m_object->ActivateWebBrowser(1), S_OK);
    m_tree.Expand(m_tree.GetRootItem(), TVE_EXPAND);
    const std::vector<std::string> texts = TreeTexts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Web Browser"), 1);
    EXPECT_EQ(texts.back(), "Web Browser");
    ASSERT_EQ(m_object->get_IsBrowserAvailable(&available), S_OK);
    // An item in the tree is not enough: the browser counts as available once its tool has been
    // made, which the selection of view 0x11 = 17 below brings about.
    EXPECT_EQ(available, 0);

    DWORD selection = 0;
    ASSERT_TRUE(m_tree.SelectItemByData(7, 17, selection, TRUE));
    m_object->HandleTreeViewChanged(0x00110007);
    ASSERT_EQ(m_object->get_IsBrowserAvailable(&available), S_OK);
    EXPECT_EQ(available, 1);
    BSTR url = SysAllocString("https://example.org/");
    m_object->put_URL(url);
    SysFreeString(url);
    EXPECT_EQ(Tool(17)->urls, std::vector<std::string>{"https://example.org/"});

    ASSERT_EQ(m_object->ActivateWebBrowser(0), S_OK);
    EXPECT_EQ(m_tree.FindItemByData(7, 17), nullptr);
    // The selection falls back to tool 1, the forum, and the browser's tool is gone along with its
    // item.
    EXPECT_EQ(Imp()->m_CurrentView, 0x00010007u);
    const stTreeCtrlExtItem* selected = m_tree.GetItemRecord(m_tree.GetSelectedItem());
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(m_tree.GetItemText(m_tree.GetSelectedItem()), "ZEVA Forum");
    EXPECT_EQ(Tool(17), nullptr);
    ASSERT_EQ(m_object->get_IsBrowserAvailable(&available), S_OK);
    EXPECT_EQ(available, 0);
}

TEST_F(HostTest, ReleasingTheObjectUnregistersTheHostAndDestroysEveryTool)
{
    ASSERT_EQ(Initialize(), S_OK);
    m_object->AddToolViews(1);
    m_object->HandleTreeViewChanged(0x00010007);
    m_object->HandleTreeViewChanged(0x00020007);
    const HWND host = Imp()->GetSafeHwnd();
    const HWND tool = Tool(2)->GetSafeHwnd();
    // Raw pointers are kept to look the windows up after the release; by then the objects are gone
    // and the test must not dereference them.
    CWnd* hostWnd = Imp();
    CWnd* toolWnd = Tool(2);
    // Both are in the broker's table (taken out and put back).
    ASSERT_TRUE(m_progMngr.UnregisterWindow(hostWnd, "CZEVAToolsImp"));
    ASSERT_TRUE(m_progMngr.UnregisterWindow(toolWnd, "CToolTechChart"));
    ASSERT_TRUE(m_progMngr.RegisterWindow(hostWnd, "CZEVAToolsImp"));
    ASSERT_TRUE(m_progMngr.RegisterWindow(toolWnd, "CToolTechChart"));
    m_object->Release();
    // Keeps TearDown from releasing the object a second time.
    m_object = nullptr;
    EXPECT_FALSE(::IsWindow(host));
    EXPECT_FALSE(::IsWindow(tool));
    // The resize order, the forum last.
    EXPECT_EQ(m_deaths, (std::vector<int>{2, 4, 5, 1}));
    EXPECT_FALSE(m_progMngr.UnregisterWindow(hostWnd, "CZEVAToolsImp"));
    EXPECT_FALSE(m_progMngr.UnregisterWindow(toolWnd, "CToolTechChart"));
}
