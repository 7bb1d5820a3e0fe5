/*
 * Drives a CZEVAViewHandler against real windows, a real tree control and four fake COM servers
 * registered under the class ids the handler asks for. The fake servers and portfolio views write
 * their calls into one shared log, so a test checks an order of calls by clearing the log, acting
 * and comparing it. SetUp only builds the windows and registers the factories; a test changes the
 * fakes first and then calls Initialize, which creates the servers, fills the tree and shows the
 * first view. Settings are checked by reading the profile back, and message boxes are recorded
 * instead of shown. The last test uses a second fixture that loads a built configuration module in
 * place of the fakes.
 */
#include "app/core/ZEVAViewHandler.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/core/PushPinButton.h"
#include "app/core/tests/ViewServerFakes.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/tests/EngineStubs.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/WinMessages.h"
#include "platform/core/tests/ComTestSupport.h"
#include "platform/core/tests/TempRegistry.h"
#include "platform/gui/Frame.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "platform/module/Profile.h"
#include "portfolio/Portfolio.h"
#include "uilib/ProgressCtrlExt.h"
#include "uilib/StaticExt.h"
#include "uilib/TreeCtrlExt.h"

using namespace viewfakes;

namespace {

// Printed as a signed 32-bit number this is -2147024882, which is why that number stands in the
// expected message texts.
constexpr HRESULT kRetriedCode = E_OUTOFMEMORY; // the creation error handling asks for one more try

// Holds the one portfolio whose address the servers are expected to receive, and keeps the
// recorded headers in order so that a test can look at the newest with back().
class Host : public IViewHandlerHost {
public:
    CPortfolio* GetPortfolio() override { return &portfolio; }
    void RecordViewHistory(const CString& header) override { history.push_back(header.GetString()); }
    CPortfolio portfolio;
    std::vector<std::string> history;
};

class Document : public CDocument {
public:
    // Writes the member directly, without CDocument's own path handling. Tests use it to turn a
    // document without a file into one that has a path; the file itself is not created.
    void SetPath(const char* path) { m_strPathName = path; }
};

// A registered window that records the view requests it is sent.
class RequestWindow : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Only wParam is kept, which in these requests is the address of the TViewRequest. The
        // message still goes on to the base class afterwards.
        if (message == UM_SHOWVIEWINFO) requests.push_back(wParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<WPARAM> requests;
};

// Price data with three settable values. The interval drives two getters: 5 reports intraday data
// with an interval of 5, while 0 reports no intraday data.
class SecurityData : public enginestubs::StubTickerbook<CComObjectBase<ITickerbook>> {
public:
    STDMETHODIMP get_Entries(int* n) override { return *n = entries, S_OK; }
    // Makes a new string on each call, which by the COM rules for out parameters the caller has to
    // free.
    STDMETHODIMP get_StockSymbol(BSTR* s) override { return *s = SysAllocString(symbol), S_OK; }
    STDMETHODIMP get_IsIntradayData(LONG* v) override { return *v = interval > 0 ? 1 : 0, S_OK; }
    STDMETHODIMP get_IntradayInterval(INT* v) override { return *v = interval, S_OK; }
    int entries = 0;
    const char* symbol = "ABC";
    int interval = 0;
};

// A trade system that is never in training, so canTrain alone decides what the handler sees.
class TradeSystem : public enginestubs::StubTradeSystemBase<CComObjectBase<ITradeSystemBase>> {
public:
    STDMETHODIMP get_CanTrain(LONG* v) override { return *v = canTrain, S_OK; }
    STDMETHODIMP get_IsTraining(LONG* v) override { return *v = 0, S_OK; }
    LONG canTrain = 0;
};

// Always names solution 3 as the current one and notes which solutions it is asked for. Without a
// network it answers S_FALSE, which passes SUCCEEDED, so a caller has to compare with S_OK or look
// at the pointer to notice that nothing came back.
class Optimiser : public enginestubs::StubGeneticNN<CComObjectBase<IGeneticNN>> {
public:
    STDMETHODIMP get_CurrentTrainingSolution(int* v) override { return *v = 3, S_OK; }
    STDMETHODIMP GetSolutionsInterface(int solution, CCOMContainer* c) override
    {
        asked.push_back(solution);
        if (network) {
            // The container receives a reference of its own, which the caller must give back; the
            // test later checks the count for this.
            network->AddRef();
            c->m_pBaseNN = network;
        }
        return network ? S_OK : S_FALSE;
    }
    IBaseNN* network = nullptr;
    std::vector<int> asked;
};

class Network : public enginestubs::StubBaseNN<CComObjectBase<IBaseNN>> {};

// The values index m_servers, m_factories and the local class id arrays, so all of them must keep
// this order.
enum Server { kViews, kAdv, kTools, kConfig };

// Members are built in declaration order and destroyed in reverse. The log therefore has to stand
// before the view factory that is given it, and the handler stands last so that it is destroyed
// while the windows, engines, host and registry members still exist.
class ViewHandlerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to run before a setting is read or written, because it decides where the profile
        // functions keep their values.
        SetRegistryKey("Quarvex Tech");
        // The owner is created visible because IsWindowVisible also asks for visible parents; with
        // a hidden owner the checks on the pin could never see it shown.
        ASSERT_TRUE(
            m_owner.CreateEx(0, nullptr, "view", WS_POPUP | WS_VISIBLE, 0, 0, 600, 400, nullptr, nullptr));
        ASSERT_TRUE(
            m_tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS, CRect(0, 0, 200, 400), &m_owner, 100));
        ASSERT_TRUE(m_area.CreateEx(0, nullptr, "area", WS_CHILD | WS_VISIBLE, 200, 30, 400, 370,
                                    m_owner.GetSafeHwnd(), nullptr));
        ASSERT_TRUE(m_header.Create(WS_CHILD | WS_VISIBLE, CRect(200, 0, 560, 30), &m_owner, 101));
        ASSERT_TRUE(m_pin.Create(CRect(570, 5, 586, 21), &m_owner, 102));
        // Each fake is held twice: under its own type, so that a test can set and read its fields,
        // and as IUnknown, so that the loop below can treat all four alike.
        m_servers[kViews] = m_views = new FakeViews(m_log);
        m_servers[kAdv] = m_adv = new FakeAdvViews(m_log);
        m_servers[kTools] = m_tools = new FakeTools(m_log);
        m_servers[kConfig] = m_config = new FakeConfigurations(m_log);
        const CLSID* clsids[] = {&CLSID_ZEVAViews, &CLSID_ZEVAAdvViews, &CLSID_ZEVATools,
                                 &CLSID_ZEVAConfigurations};
        for (int i = 0; i < 4; ++i) {
            // This reference belongs to the fixture. It keeps the fake and its recorded arguments
            // readable even after a handler has released the server.
            m_servers[i]->AddRef();
            m_factories[i] = new FakeFactory(m_servers[i]);
            m_factories[i]->AddRef();
            ASSERT_EQ(RegisterInprocFactory(*clsids[i], m_factories[i]), S_OK);
        }
        // The book gets two references, one for m_book and one for the raw pointer stored in
        // m_engines. TearDown gives them back separately, through ReleaseAll and through
        // m_book->Release.
        m_book = new SecurityData;
        m_book->AddRef();
        m_engines.m_pTickerbook = m_book;
        m_book->AddRef();
        // The host and the view factory must be set before Initialize, which already passes the
        // portfolio to the servers and creates the management view.
        m_handler.SetHost(&m_host);
        m_handler.SetPortfolioViewFactory(&m_viewFactory);
    }
    void TearDown() override
    {
        // The portfolio views go first, while their owner window and the servers still exist. The
        // handler itself lives on until the fixture is destroyed.
        m_handler.DestroyPortfolioViews();
        // After Uninstall one of these ids is revoked a second time; the result is not looked at,
        // so the order of tests and calls does not matter.
        for (const CLSID* c :
             {&CLSID_ZEVAViews, &CLSID_ZEVAAdvViews, &CLSID_ZEVATools, &CLSID_ZEVAConfigurations})
            RevokeInprocFactory(*c);
        for (int i = 0; i < 4; ++i) {
            m_factories[i]->Release();
            m_servers[i]->Release();
        }
        m_engines.ReleaseAll();
        m_book->Release();
        m_pin.DestroyWindow();
        m_owner.DestroyWindow();
        // Handles messages still queued from the destroyed windows so that they do not reach the
        // next test.
        PumpUntilIdle();
    }

    // Called by the tests and not by SetUp, so that fakes, profile values and the program manager
    // can be changed beforehand. Passing a container replaces the filled one, for example with an
    // empty one.
    void Initialize(CCOMContainer* engines = nullptr)
    {
        m_handler.Initialize(&m_doc, &m_owner, &m_pm, engines ? engines : &m_engines, &m_tree, &m_header,
                             &m_area, &m_message, &m_pin, m_chart);
    }
    // Removes only the registration; the factory and the fake stay alive through the fixture's
    // references. Tests pair it with an installed check, since registration is not the only way a
    // server can be found.
    void Uninstall(Server s)
    {
        const CLSID* clsids[] = {&CLSID_ZEVAViews, &CLSID_ZEVAAdvViews, &CLSID_ZEVATools,
                                 &CLSID_ZEVAConfigurations};
        RevokeInprocFactory(*clsids[s]);
    }
    // The log entries that start with the text.
    std::vector<std::string> Calls(const std::string& start) const
    {
        std::vector<std::string> out;
        // Entries have the form object.method arguments. "Initialize" is found behind the dot of
        // "views.Initialize", while "reports.Show" matches at the start of the entry. Both are
        // prefix matches, so a short text also picks up longer method names that begin with it.
        for (const std::string& e : m_log)
            if (e.rfind(start, 0) == 0 || e.find("." + start) != std::string::npos) out.push_back(e);
        return out;
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> out;
        for (const MessageBoxCall& c : m_boxes.Calls())
            out.push_back(c.text.GetString());
        return out;
    }
    // A view id carries the group in its low word and the index in its high word: group 3, index 2
    // is MAKELONG(3, 2) = 0x20003. Index 0 is the group's top-level item. The result is null when
    // the tree has no such item.
    HTREEITEM ItemOf(WORD group, WORD index) const { return m_tree.FindItemByData(group, index); }
    CString SelectedText() const { return m_tree.GetItemText(m_tree.GetSelectedItem()); }

    TempRegistry m_registry;
    comtest::ComScope m_com;
    ScopedMessageBoxRecorder m_boxes;
    Log m_log;
    CWnd m_owner;
    CTreeCtrlExt m_tree;
    CWnd m_area;
    CProgressCtrlExt m_header;
    CStaticExt m_message;
    CPushPinButton m_pin;
    CChartCtrl* m_chart = reinterpret_cast<CChartCtrl*>(&m_area); // only passed on
    CZEVAProgMngr m_pm{5, 5, 5, 30, 3};
    Document m_doc;
    Host m_host;
    FakeViewFactory m_viewFactory{m_log};
    FakeViews* m_views = nullptr;
    FakeAdvViews* m_adv = nullptr;
    FakeTools* m_tools = nullptr;
    FakeConfigurations* m_config = nullptr;
    IUnknown* m_servers[4] = {};
    FakeFactory* m_factories[4] = {};
    SecurityData* m_book = nullptr;
    CCOMContainer m_engines;
    CZEVAViewHandler m_handler;
};

using Strings = std::vector<std::string>;

} // namespace

TEST_F(ViewHandlerTest, CreatesTheServersInOrderAndHandsEachItsPointers)
{
    m_pm.m_nViewConfiguration = 0;
    Initialize();
    EXPECT_EQ(Calls("Initialize"),
              (Strings{"views.Initialize", "adv.Initialize", "tools.Initialize", "config.Initialize"}));
    EXPECT_EQ(Calls("Add"), (Strings{"views.Add 0", "adv.Add 0", "tools.Add 0", "config.Add 0"}));
    const InitializeArgs& v = m_views->init;
    EXPECT_EQ(v.parent, m_owner.GetSafeHwnd());
    EXPECT_EQ(v.tree, &m_tree);
    EXPECT_EQ(v.viewArea, &m_area);
    EXPECT_EQ(v.chart, static_cast<void*>(m_chart));
    EXPECT_EQ(v.message, &m_message);
    EXPECT_EQ(v.portfolio, &m_host.portfolio);
    EXPECT_EQ(v.programManager, &m_pm);
    // The containers are different objects but refer to the same engines, as the next check shows
    // with the ticker book. Servers keep the address of this copy, so later changes to the
    // caller's container do not reach them by themselves.
    EXPECT_EQ(v.container, &m_handler.GetContainer()) << "the handler's own copy, not the caller's";
    EXPECT_EQ(m_handler.GetContainer().m_pTickerbook, m_book);
    for (const InitializeArgs* a : {&m_adv->init, &m_tools->init}) {
        EXPECT_EQ(a->portfolio, &m_host.portfolio);
        // Of the fakes checked here, only the views server is given the chart.
        EXPECT_EQ(a->chart, nullptr);
        EXPECT_EQ(a->container, &m_handler.GetContainer());
    }
    EXPECT_EQ(m_config->init.portfolio, nullptr);
    EXPECT_EQ(m_config->init.programManager, &m_pm);
    // The management view is shown first, with its tree item selected.
    EXPECT_EQ(m_handler.GetCurrentView(), kManagementViewId);
    // Nothing was shown before the first view, and the handler reports that with the id that
    // otherwise means the current view.
    EXPECT_EQ(m_handler.GetPreviousView(), kCurrentViewId);
    EXPECT_EQ(SelectedText(), "Management");
    EXPECT_EQ(m_boxes.Count(), 0u);
}

// The views server is tried once and its failure stays silent. The other three are created a
// second time after this error code, and only then does one message name the server. A failure
// must not stop the servers that come after it.
TEST_F(ViewHandlerTest, AFailingServerIsSilentOrRetriedOnceThenNamed)
{
    const struct {
        Server server;
        int creations;
        // Null means that no message is expected.
        const char* message;
    } cases[] = {
        {kViews, 1, nullptr},
        {kAdv, 2,
         "Error creating ZEVA's Adv. Views\nZEVA's Adv. Views will be unavailable\nError Code: -2147024882\n"
         "Contact customer support for help"},
        {kTools, 2,
         "Error creating ZEVA's Tool Views\nZEVA's Tool Views will be unavailable\nError Code: -2147024882\n"
         "Contact customer support for help"},
        {kConfig, 2,
         "Error creating ZEVA's Configuration Views\nZEVA's Configuration Views will be unavailable\n"
         "Error Code: -2147024882\nContact customer support for help"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server);
        // A recorder for each pass lets the number of messages start from zero.
        ScopedMessageBoxRecorder boxes;
        // All factories are reset, because the previous pass left its creation counts and its
        // failing server behind.
        for (FakeFactory* f : m_factories)
            f->creations = 0, f->failWith = S_OK;
        m_factories[c.server]->failWith = kRetriedCode;
        CZEVAViewHandler handler;
        // No portfolio view factory is set on this handler. The management view is then missing
        // without a message, otherwise the expected count of zero for the views server could not
        // hold.
        handler.SetHost(&m_host);
        handler.Initialize(&m_doc, &m_owner, &m_pm, &m_engines, &m_tree, &m_header, &m_area, &m_message,
                           &m_pin, nullptr);
        EXPECT_EQ(m_factories[c.server]->creations, c.creations);
        for (int other = 0; other < 4; ++other)
            if (other != c.server) {
                EXPECT_EQ(m_factories[other]->creations, 1);
            }
        const std::vector<MessageBoxCall> calls = boxes.Calls();
        ASSERT_EQ(calls.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(calls[0].text, c.message);
            // The mask leaves only the button type, so the icon chosen for the message is not
            // checked.
            EXPECT_EQ(calls[0].type & MB_TYPEMASK, MB_OK);
        }
        EXPECT_EQ(handler.GetViewsServer() != nullptr, c.server != kViews);
        EXPECT_EQ(handler.GetAdvViewsServer() != nullptr, c.server != kAdv);
        EXPECT_EQ(handler.GetToolsServer() != nullptr, c.server != kTools);
        EXPECT_EQ(handler.GetConfigurationsServer() != nullptr, c.server != kConfig);
    }
}

// Being absent differs from failing: an installed server that cannot be created is reported, while
// one that is not installed just leaves its branch out of the tree and its views without an owner.
TEST_F(ViewHandlerTest, AServerThatIsNotInstalledIsAbsentWithoutAMessage)
{
    Uninstall(kTools);
    // Neither registered nor in the module folder (the build tree's folder holds the real one).
    m_handler.SetInstalledCheck(
        [](REFCLSID clsid, const char*) { return !IsEqualCLSID(clsid, CLSID_ZEVATools); });
    Initialize();
    EXPECT_EQ(m_boxes.Count(), 0u);
    EXPECT_EQ(m_handler.GetToolsServer(), nullptr);
    EXPECT_EQ(ItemOf(7, 0), nullptr);
    EXPECT_EQ(m_handler.GetViewServer(MAKELONG(7, 1)), eVSNone);
    EXPECT_NE(ItemOf(8, 1), nullptr) << "the servers after it are still there";
}

TEST_F(ViewHandlerTest, ViewServerByGroupAndTheOrderOfAsking)
{
    Initialize();
    // A group does not belong to one server as a whole: (1,1) is answered by the views server and
    // (1,5) by the configurations. Group 0 belongs to the portfolio whatever the index. The folder
    // (7,0) has an owner, while the folder (8,0) has none.
    const struct {
        DWORD view;
        int server;
    } cases[] = {
        {MAKELONG(0, 7), eVSPortfolio},      {MAKELONG(1, 1), eVSViews},
        {MAKELONG(1, 5), eVSConfigurations}, {MAKELONG(2, 4), eVSViews},
        {MAKELONG(3, 2), eVSAdvViews},       {MAKELONG(4, 1), eVSConfigurations},
        {MAKELONG(5, 3), eVSAdvViews},       {MAKELONG(6, 1), eVSConfigurations},
        {MAKELONG(7, 0), eVSTools},          {MAKELONG(8, 2), eVSConfigurations},
        {MAKELONG(8, 0), eVSNone},           {MAKELONG(9, 1), eVSNone},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m_handler.GetViewServer(c.view), c.server) << Hex(c.view);

    m_log.clear();
    EXPECT_EQ(m_handler.GetViewServer(MAKELONG(6, 1)), eVSConfigurations);
    // For group 6 the servers are asked in the order of their creation until one says yes; the
    // configuration server is last, so all four appear. 0x10006 is group 6, index 1.
    EXPECT_EQ(m_log, (Strings{"views.IsMyView 0x10006", "adv.IsMyView 0x10006", "tools.IsMyView 0x10006",
                              "config.IsMyView 0x10006"}));
    m_log.clear();
    EXPECT_EQ(m_handler.GetViewServer(MAKELONG(3, 1)), eVSAdvViews);
    EXPECT_EQ(m_log, (Strings{"adv.IsMyView 0x10003"})) << "the group's own server first";
    m_log.clear();
    // The placeholder id is resolved to the management view, which lies in group 0, so the answer
    // needs no call to a server.
    EXPECT_EQ(m_handler.GetViewServer(kCurrentViewId), eVSPortfolio) << "the current view";
    EXPECT_TRUE(m_log.empty());
}

// The folder item (0,0) has no page of its own. Selecting it opens the index remembered in the
// profile, 2 for the reports, and the view that opens is then remembered in turn.
TEST_F(ViewHandlerTest, ThePortfolioFolderShowsItsLastView)
{
    Initialize();
    WriteProfileInt("Settings", "LastZEVAPortfolioView", 2);
    m_handler.SelectView(0, 0, TRUE);
    EXPECT_EQ(m_handler.GetCurrentView(), kReportsViewId);
    EXPECT_EQ(SelectedText(), "Reports");
    // The default of -1 comes back as the largest unsigned value when the setting is missing, so
    // an unwritten value cannot pass as the expected one.
    EXPECT_EQ(GetProfileInt("Settings", "LastZEVAPortfolioView", -1), 2u);
    EXPECT_EQ(GetProfileInt("Settings", "LastView", -1), kReportsViewId);
    ASSERT_NE(m_handler.GetReportsView(), nullptr);
    EXPECT_EQ(Calls("reports.Show").back(), "reports.Show 1");
    // The view that loses its place is hidden and not destroyed.
    EXPECT_EQ(Calls("management.Show").back(), "management.Show 0");

    // A remembered 0 would name the folder itself and lead nowhere. It falls back to the
    // management view, and 1 is stored in its place.
    WriteProfileInt("Settings", "LastZEVAPortfolioView", 0);
    m_handler.SelectView(0, 0, TRUE);
    EXPECT_EQ(m_handler.GetCurrentView(), kManagementViewId);
    EXPECT_EQ(GetProfileInt("Settings", "LastZEVAPortfolioView", -1), 1u);
}

TEST_F(ViewHandlerTest, ARedirectionChainEndsAtTheManagementView)
{
    // An options item whose first page is itself called "Options" redirects without end.
    m_config->items[1].text = "Options";
    Initialize();
    // The handler must give up following redirections and settle on a view that exists. The
    // settings, the last shown view and the servers must all agree on that end point.
    m_handler.SelectView(8, 0, TRUE);
    EXPECT_EQ(m_handler.GetCurrentView(), kManagementViewId);
    // 65536 is 0x10000, that is MAKELONG(0, 1), the id of the management view.
    EXPECT_EQ(GetProfileInt("Settings", "LastView", -1), 65536u);
    EXPECT_EQ(m_handler.GetLastShownView(), kManagementViewId);
    EXPECT_EQ(Calls("HandleTreeViewChanged").back(), "adv.HandleTreeViewChanged 0x10000");
}

TEST_F(ViewHandlerTest, AnOptionsItemOpensTheItemAfterIt)
{
    m_config->items[2].text = "Options"; // (8,2)
    Initialize();
    m_handler.SelectView(8, 2, TRUE);
    EXPECT_EQ(m_handler.GetCurrentView(), static_cast<DWORD>(MAKELONG(8, 3)));
    // The index after the redirection is stored, 3 and not the selected 2, so the folder later
    // leads straight to the page that was shown.
    EXPECT_EQ(GetProfileInt("Settings", "LastZEVAConfigView", -1), 3u);

    m_config->items[2].text = "Graphics";
    // The tree took its texts when it was built, so the new name counts only after a rebuild. The
    // remembered 2 then stays (8,2), because the item is no longer called "Options".
    m_handler.RebuildNavigationTree();
    WriteProfileInt("Settings", "LastZEVAConfigView", 2);
    m_handler.SelectView(8, 0, TRUE);
    EXPECT_EQ(m_handler.GetCurrentView(), static_cast<DWORD>(MAKELONG(8, 2)));
}

TEST_F(ViewHandlerTest, ThePinShowsOnlyForAdvancedViewsWithTheirAttachedState)
{
    Initialize();
    EXPECT_FALSE(m_pin.IsWindowVisible());
    // Set before the selection because the handler reads the state while it switches views; the
    // check below expects exactly one such read.
    m_adv->attached = 1;
    m_handler.SelectView(3, 1, TRUE);
    EXPECT_TRUE(m_pin.IsWindowVisible());
    EXPECT_TRUE(m_pin.IsPinned());
    EXPECT_EQ(Calls("get_Attached").size(), 1u);

    // A click asks the server to follow the pin and shows what it answers.
    m_adv->acceptAttached = false;
    // The pin has to be in its new state before the handler is told of the click, since that state
    // is what goes to the server: unpinned becomes put_Attached 0. The server refuses here, so the
    // pin must return to pinned.
    m_pin.SetPinned(FALSE);
    m_handler.OnPushPinClicked();
    EXPECT_EQ(Calls("put_Attached").back(), "adv.put_Attached 0");
    EXPECT_TRUE(m_pin.IsPinned()) << "the server kept it attached";

    m_handler.SelectView(1, 1, TRUE);
    EXPECT_FALSE(m_pin.IsWindowVisible());
}

TEST_F(ViewHandlerTest, EveryServerHearsOfEveryChangeInOrder)
{
    Initialize();
    m_log.clear();
    m_handler.SelectView(1, 1, TRUE);
    // The order differs from that of creation: configurations and tools come first, then views and
    // advanced views. Servers that do not own the view are told as well.
    EXPECT_EQ(Calls("HandleTreeViewChanged"),
              (Strings{"config.HandleTreeViewChanged 0x10001", "tools.HandleTreeViewChanged 0x10001",
                       "views.HandleTreeViewChanged 0x10001", "adv.HandleTreeViewChanged 0x10001"}));
    EXPECT_EQ(GetProfileInt("Settings", "LastZEVAView", -1), 1u);
}

TEST_F(ViewHandlerTest, HeaderTextAndViewHistory)
{
    // With an interval of 5 the "'s" of the server's header gives way to " (5 min)", so " ABC's
    // Price Chart" becomes " ABC (5 min) Price Chart". The history gets the text without the
    // leading space and without the symbol part, so it is the same for both forms.
    m_book->interval = 5;
    m_views->headers[MAKELONG(1, 1)] = " ABC's Price Chart";
    // A doubled ampersand is how a static control is told to draw a single one. The header keeps
    // both, while the history gets the plain "&".
    m_tools->headers[MAKELONG(7, 1)] = " Advanced Charting && Co";
    Initialize();
    EXPECT_EQ(m_header.GetText(), " Portfolio Management");

    m_handler.SelectView(1, 1, TRUE);
    EXPECT_EQ(m_header.GetText(), " ABC (5 min) Price Chart");
    EXPECT_EQ(m_host.history.back(), "Price Chart");

    m_book->interval = 0;
    // A change of the data does not alter the header by itself; it has to be asked for again.
    m_handler.UpdateHeaderText();
    EXPECT_EQ(m_header.GetText(), " ABC's Price Chart");
    EXPECT_EQ(m_host.history.back(), "Price Chart");

    m_handler.SelectView(7, 1, TRUE);
    EXPECT_EQ(m_header.GetText(), " Advanced Charting && Co");
    EXPECT_EQ(m_host.history.back(), "Advanced Charting & Co");

    m_handler.SelectView(0, 2, TRUE);
    EXPECT_EQ(m_header.GetText(), " Portfolio Reports");
    // A view no server owns shows the tree item's text.
    m_handler.SelectView(5, 0, TRUE);
    EXPECT_EQ(m_handler.GetCurrentView(), static_cast<DWORD>(MAKELONG(5, 1)));
    // No server claims group 9, yet the configuration server can still add an item for it when the
    // tree is rebuilt. The header is then the item's text with a space in front.
    m_config->items.push_back({9, 1, "Elsewhere"});
    m_handler.RebuildNavigationTree();
    m_handler.SelectView(9, 1, TRUE);
    EXPECT_EQ(m_header.GetText(), " Elsewhere");
}

TEST_F(ViewHandlerTest, AnalysisRequestsGoToTheServerOrTwiceToEveryWindow)
{
    RequestWindow a, b;
    ASSERT_TRUE(a.CreateEx(0, nullptr, "a", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr));
    ASSERT_TRUE(b.CreateEx(0, nullptr, "b", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr));
    ASSERT_TRUE(m_pm.RegisterWindow(&a, "a"));
    ASSERT_TRUE(m_pm.RegisterWindow(&b, "b"));
    Initialize();

    TViewRequest request;
    request.dwView = MAKELONG(3, 2);
    request.Text = "  abc ";
    m_handler.ShowViewInfo(&request);
    // The handler trims and upper-cases the text in the caller's own request, "  abc " to "ABC",
    // so the server and the caller see the same string.
    EXPECT_EQ(request.Text, "ABC") << "changed in place";
    EXPECT_EQ(m_handler.GetCurrentView(), static_cast<DWORD>(MAKELONG(3, 2)));
    EXPECT_EQ(m_adv->requests, (Strings{"ABC"}));
    // A view that has a server is dealt with there, and the registered windows are not told.
    EXPECT_TRUE(a.requests.empty());

    // Without the advanced views server nobody owns the view: every window hears of it twice.
    CZEVAViewHandler handler;
    Uninstall(kAdv);
    // Not in the module folder either (the build tree's folder holds the real one).
    handler.SetInstalledCheck(
        [](REFCLSID clsid, const char*) { return !IsEqualCLSID(clsid, CLSID_ZEVAAdvViews); });
    // This handler shares the tree and the windows with m_handler and has neither a host nor a
    // portfolio view factory. Initialize has to cope with both being missing, without a message.
    handler.Initialize(&m_doc, &m_owner, &m_pm, &m_engines, &m_tree, &m_header, &m_area, &m_message, &m_pin,
                       nullptr);
    EXPECT_EQ(m_boxes.Count(), 0u);
    handler.ShowViewInfo(&request);
    // What travels is the address of the request and not a copy, so a receiver has to read it
    // while the request still exists.
    const std::vector<WPARAM> twice{reinterpret_cast<WPARAM>(&request), reinterpret_cast<WPARAM>(&request)};
    EXPECT_EQ(a.requests, twice);
    EXPECT_EQ(b.requests, twice);
    EXPECT_FALSE(m_pin.IsWindowVisible());

    // The program manager belongs to the fixture and outlives these local windows, so they have to
    // be taken off its list before they go.
    m_pm.UnregisterWindow(&a, "a");
    m_pm.UnregisterWindow(&b, "b");
    a.DestroyWindow();
    b.DestroyWindow();
}

TEST_F(ViewHandlerTest, ToolRequestsWithoutATextAreNotPassedOn)
{
    Initialize();
    TViewRequest request;
    request.dwView = MAKELONG(7, 2);
    // An empty text still switches to the view; only the request to the server is left out. With
    // "msft " the server is called once and gets "MSFT".
    m_handler.ShowViewInfo(&request);
    EXPECT_EQ(m_handler.GetCurrentView(), static_cast<DWORD>(MAKELONG(7, 2)));
    EXPECT_TRUE(m_tools->requests.empty());
    request.Text = "msft ";
    m_handler.ShowViewInfo(&request);
    EXPECT_EQ(m_tools->requests, (Strings{"MSFT"}));
    // A null request has to return without touching anything; the test passes if this does not
    // crash.
    m_handler.ShowViewInfo(nullptr);
}

TEST_F(ViewHandlerTest, TradeSystemLinksOnlyOnAChangeAndNotToTheTools)
{
    Initialize();
    auto* system = new TradeSystem;
    system->AddRef();
    CCOMContainer source;
    source.m_pTradeSystemBase = system;
    m_log.clear();
    // The management view is refreshed first, then the servers are linked in creation order with
    // the tools left out. They receive the handler's container and not the source.
    m_handler.LinkTradeSystem(&source);
    EXPECT_EQ(m_log, (Strings{"management.Refresh", "views.LinkTradeSystem", "adv.LinkTradeSystem",
                              "config.LinkTradeSystem"}));
    EXPECT_EQ(m_views->linked, &m_handler.GetContainer());
    EXPECT_EQ(m_handler.GetContainer().m_pTradeSystemBase, system);
    m_log.clear();
    // The same trade system again is no change, so nobody is called.
    m_handler.LinkTradeSystem(&source);
    EXPECT_TRUE(m_log.empty());
    // The test's only reference is taken out of the source container and dropped by hand below. A
    // count of 0 there proves that the handler had taken a reference of its own and given it back.
    source.m_pTradeSystemBase = nullptr;
    m_handler.GetContainer().ReleaseTradeSystemBase();
    EXPECT_EQ(system->Release(), 0u) << "the handler's reference was given back";
}

TEST_F(ViewHandlerTest, ResizeGoesToTheViewsThenTheServersUnchanged)
{
    Initialize();
    // The reports view is created only when it is first selected; without this line the log below
    // would have no entry for it.
    m_handler.SelectView(0, 2, TRUE);
    m_log.clear();
    // A negative and a very large value show that the handler neither clamps nor adjusts the size
    // on its way.
    m_handler.Resize(-12, 10000);
    EXPECT_EQ(m_log,
              (Strings{"management.Resize -12,10000", "reports.Resize -12,10000", "views.Resize -12,10000",
                       "adv.Resize -12,10000", "tools.Resize -12,10000", "config.Resize -12,10000"}));
}

TEST_F(ViewHandlerTest, TreeStatesFollowTheFileTheDataAndTheTradeSystem)
{
    // With no path and no engines the roots of groups 1, 2 and 5 are disabled, while the
    // management item stays usable.
    CCOMContainer empty;
    Initialize(&empty);
    const HTREEITEM zeva = ItemOf(1, 0), prediction = ItemOf(2, 0), trade = ItemOf(5, 0);
    ASSERT_TRUE(zeva && prediction && trade);
    EXPECT_FALSE(m_tree.IsItemEnabled(zeva));
    EXPECT_FALSE(m_tree.IsItemEnabled(prediction));
    EXPECT_FALSE(m_tree.IsItemEnabled(trade));
    EXPECT_TRUE(m_tree.IsItemEnabled(ItemOf(0, 1)));

    m_doc.SetPath("/tmp/abc.zpf");
    m_handler.GetContainer().AssignFrom(m_engines);
    m_book->entries = 20;
    // The states are not watched: after a change to the path, the data or the engines this call
    // has to be made.
    m_handler.UpdateTreeItemStates();
    EXPECT_TRUE(m_tree.IsItemEnabled(zeva));
    EXPECT_TRUE(m_tree.IsItemEnabled(prediction));
    EXPECT_FALSE(m_tree.IsItemEnabled(trade));

    auto* system = new TradeSystem;
    system->canTrain = 1;
    // This reference passes to the handler's container together with the pointer stored below.
    system->AddRef();
    m_handler.GetContainer().m_pTradeSystemBase = system;
    // Without entries only the prediction root is disabled again. The root of group 1 does not
    // depend on the entries, and the trade root follows the trainable system.
    m_book->entries = 0;
    m_handler.UpdateTreeItemStates();
    EXPECT_TRUE(m_tree.IsItemEnabled(zeva));
    EXPECT_FALSE(m_tree.IsItemEnabled(prediction));
    EXPECT_TRUE(m_tree.IsItemEnabled(trade));
}

TEST_F(ViewHandlerTest, PortfolioViewsThatCannotBeCreated)
{
    {
        // A result of 0 makes the factory fail. The handler must then report it, leave the
        // portfolio without a view window and take the item out of the tree.
        m_viewFactory.managementResult = 0;
        CZEVAViewHandler handler;
        handler.SetHost(&m_host);
        handler.SetPortfolioViewFactory(&m_viewFactory);
        handler.Initialize(&m_doc, &m_owner, &m_pm, &m_engines, &m_tree, &m_header, &m_area, &m_message,
                           &m_pin, nullptr);
        EXPECT_EQ(Texts(),
                  (Strings{"Error creating Portfolio Management View\nPortfolio Management View will be "
                           "unavailable\nContact customer support for help"}));
        EXPECT_EQ(m_host.portfolio.PortfolioView, nullptr);
        EXPECT_EQ(ItemOf(0, 1), nullptr);

        // Setting this after Initialize is early enough, because the reports view is not created
        // until it is selected.
        m_viewFactory.reportsResult = 0;
        handler.SelectView(0, 2, TRUE);
        EXPECT_EQ(Texts().back(), "Error creating Portfolio Reports View\nPortfolio Reports View will be "
                                  "unavailable\nContact customer support for help");
        EXPECT_EQ(ItemOf(0, 2), nullptr) << "the reports item is removed";
        EXPECT_EQ(handler.GetReportsView(), nullptr);
    }
    {
        // Without any view factory the missing management view is silent but the reports view is
        // still reported. The new recorder keeps the messages of the block above out of the count.
        ScopedMessageBoxRecorder boxes;
        CZEVAViewHandler handler;
        handler.SetHost(&m_host);
        handler.Initialize(&m_doc, &m_owner, &m_pm, &m_engines, &m_tree, &m_header, &m_area, &m_message,
                           &m_pin, nullptr);
        handler.SelectView(0, 2, TRUE);
        EXPECT_EQ(boxes.Count(), 1u) << "only the missing reports view is reported";
        // The setting has to reach the profile even though there is no management view to pass it
        // to.
        handler.SetExportToLWK(1);
        EXPECT_EQ(GetProfileInt("PortfolioView", "ExportToLWK", 0), 1u);
    }
    {
        m_viewFactory.managementResult = 1;
        Initialize();
        ASSERT_NE(m_handler.GetManagementView(), nullptr);
        EXPECT_EQ(m_host.portfolio.PortfolioView, m_handler.GetManagementView()->GetWnd());
        // The portfolio holds a plain pointer to the view's window, so it has to be cleared
        // together with the view or it would point to a destroyed window.
        m_handler.DestroyPortfolioViews();
        EXPECT_EQ(m_host.portfolio.PortfolioView, nullptr);
    }
}

TEST_F(ViewHandlerTest, AutoCollapseClosesTheOtherTopLevelItems)
{
    m_pm.m_bAutoCollapseNavigationTree = 1;
    Initialize();
    // The path and the entries enable the roots of groups 1 and 2 before they are expanded.
    m_doc.SetPath("/tmp/abc.zpf");
    m_book->entries = 5;
    m_handler.UpdateTreeItemStates();
    for (WORD group : {1, 2, 8})
        m_tree.Expand(ItemOf(group, 0), TVE_EXPAND);
    // Three branches are open at this point. Selecting (2,1) must close groups 1 and 8 and leave
    // its own group open.
    m_handler.SelectView(2, 1, TRUE);
    // The returned state can carry other bits, so it is masked before it is compared.
    EXPECT_EQ(m_tree.GetItemState(ItemOf(1, 0), TVIS_EXPANDED) & TVIS_EXPANDED, 0u);
    EXPECT_EQ(m_tree.GetItemState(ItemOf(8, 0), TVIS_EXPANDED) & TVIS_EXPANDED, 0u);
    EXPECT_NE(m_tree.GetItemState(ItemOf(2, 0), TVIS_EXPANDED) & TVIS_EXPANDED, 0u);
}

TEST_F(ViewHandlerTest, TheFundamentalsItemComesAndGoes)
{
    Initialize();
    m_handler.ShowFundamentalsItem(TRUE);
    const HTREEITEM item = ItemOf(1, 2);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(m_tree.GetParentItem(item), ItemOf(1, 0));
    m_handler.ShowFundamentalsItem(TRUE);
    EXPECT_EQ(ItemOf(1, 2), item) << "not added twice";
    // Selecting the item first means that the removal hits the selected item, and the handler has
    // to follow to a view that still exists.
    m_handler.SelectView(1, 2, TRUE);
    m_handler.ShowFundamentalsItem(FALSE);
    EXPECT_EQ(ItemOf(1, 2), nullptr);
    EXPECT_EQ(m_handler.GetCurrentView(), kManagementViewId) << "the tree moved the selection";
}

TEST_F(ViewHandlerTest, TheCurrentSolutionMustGiveItsNetwork)
{
    Initialize();
    m_handler.CheckCurrentSolution(); // no optimiser: nothing happens
    EXPECT_EQ(m_boxes.Count(), 0u);

    auto* optimiser = new Optimiser;
    optimiser->AddRef();
    // The container takes over the reference added above, so the test does not release the
    // optimiser itself.
    m_handler.GetContainer().m_pGeneticNN = optimiser;
    m_handler.CheckCurrentSolution();
    EXPECT_EQ(optimiser->asked, std::vector<int>{3});
    EXPECT_EQ(Texts(), (Strings{"Error Acquiring Interface Ptr"}));

    auto* network = new Network;
    network->AddRef();
    optimiser->network = network;
    // The network is delivered this time, so the count stays at the one message from before.
    m_handler.CheckCurrentSolution();
    EXPECT_EQ(m_boxes.Count(), 1u);
    // The test holds one reference and the optimiser added a second for the container. The handler
    // must have given that one back, or this release would leave 1 and not 0.
    EXPECT_EQ(network->Release(), 0u) << "the solution's objects were given back";
}

namespace {

// The handler with the built configuration server registered in the store and no stand-ins.
class ViewHandlerWithConfigServer : public comtest::RegisteredModulesTest {
protected:
    ViewHandlerWithConfigServer()
        : RegisteredModulesTest({"ZEVAConfig.so", "QXButton.so", "QXCheck.so", "QXStatic.so", "QXGroup.so"})
    {}
    void SetUp() override
    {
        // The base class comes first because it registers the built modules, which the handler can
        // only create afterwards.
        RegisteredModulesTest::SetUp();
        ASSERT_TRUE(
            m_owner.CreateEx(0, nullptr, "view", WS_POPUP | WS_VISIBLE, 0, 0, 800, 480, nullptr, nullptr));
        ASSERT_TRUE(m_tree.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 480), &m_owner, 100));
        ASSERT_TRUE(m_area.CreateEx(0, nullptr, "area", WS_CHILD | WS_VISIBLE, 200, 30, 580, 440,
                                    m_owner.GetSafeHwnd(), nullptr));
        ASSERT_TRUE(m_header.Create(WS_CHILD | WS_VISIBLE, CRect(200, 0, 760, 30), &m_owner, 101));
        // The message control is a real but hidden window here, whereas the other fixture passes
        // it without creating it.
        ASSERT_TRUE(m_message.CreateEx(0, nullptr, "message", WS_CHILD, 200, 30, 580, 440,
                                       m_owner.GetSafeHwnd(), nullptr));
        m_handler.SetHost(&m_host);
    }
    void TearDown() override
    {
        m_handler.DestroyPortfolioViews();
        m_owner.DestroyWindow();
        PumpUntilIdle();
    }
    std::vector<std::string> ChildTexts(WORD group, WORD index) const
    {
        // Lists direct children only, in the order the tree shows them, so comparing the result
        // also checks the order in which the server added its items.
        std::vector<std::string> out;
        for (HTREEITEM item = m_tree.GetChildItem(m_tree.FindItemByData(group, index)); item;
             item = m_tree.GetNextSiblingItem(item))
            out.push_back(m_tree.GetItemText(item).GetString());
        return out;
    }

    ScopedMessageBoxRecorder m_boxes;
    CWnd m_owner;
    CTreeCtrlExt m_tree;
    CWnd m_area;
    CProgressCtrlExt m_header;
    CStaticExt m_message;
    CZEVAProgMngr m_pm{5, 5, 5, 30, 3};
    Document m_doc;
    Host m_host;
    CCOMContainer m_engines;
    CZEVAViewHandler m_handler;
};

} // namespace

TEST_F(ViewHandlerWithConfigServer, TheBuiltServerFillsTheTreeUnderTheThreeRoots)
{
    // The advanced views server's branches join these roots too: its module stays out.
    m_handler.SetInstalledCheck(
        [](REFCLSID clsid, const char*) { return !IsEqualCLSID(clsid, CLSID_ZEVAAdvViews); });
    // The two null arguments are the pin and the chart; the handler has to work without either.
    m_handler.Initialize(&m_doc, &m_owner, &m_pm, &m_engines, &m_tree, &m_header, &m_area, &m_message,
                         nullptr, nullptr);
    ASSERT_NE(m_handler.GetConfigurationsServer(), nullptr);
    EXPECT_EQ(m_boxes.Count(), 0u);
    EXPECT_EQ(ChildTexts(1, 0), Strings{"Instant Configurations"});
    EXPECT_EQ(ChildTexts(2, 0), Strings{"Options"});
    EXPECT_EQ(ChildTexts(4, 0), (Strings{"Adv. Training Options", "Data Processing", "Indicators",
                                         "Net's Parameters", "Genetic Parameters"}));
    EXPECT_EQ(ChildTexts(5, 0), Strings{"Options"});
    EXPECT_EQ(ChildTexts(6, 0), (Strings{"General", "Trade Constraints"}));
    // Only the number of pages is checked for this group, not their names.
    EXPECT_EQ(ChildTexts(8, 0).size(), 10u);
    EXPECT_EQ(m_handler.GetViewServer(MAKELONG(8, 1)), eVSConfigurations);

    m_handler.SelectView(8, 1, TRUE);
    EXPECT_EQ(m_header.GetText(), CString(" Edit Program Settings"));
}
