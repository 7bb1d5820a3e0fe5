// The IQFeed link: logging the shared client in and out against the fake IQFeed program, handing it
// to other objects, releasing it, and rebuilding a lost link.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/net/ServiceHosts.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/RegistryAccess.h"
#include "iqfeed/IQFeedData.h"
#include "iqfeed/testing/FakeIQFeedServer.h"
#include "platform/core/DesktopEntry.h"
#include "platform/core/WinMessages.h"

#include "servers/tickerbook/tests/TickerbookTestSupport.h"

using namespace tbtest;

namespace {

constexpr const char* kStartupKey = "Software\\DTN\\IQFeed\\Startup";

class TickerbookLink : public TickerbookFixture {
protected:
    void SetUp() override
    {
        TickerbookFixture::SetUp();
        ASSERT_NE(Create(), nullptr);
    }
    void TearDown() override
    {
        if (m_book) Imp().LogoutDataProvider(kIQFeedProvider, FALSE);
        TickerbookFixture::TearDown();
    }
    // The fake program's ports in the settings and the stand-in that "starts" IQFeed.
    void StartServer()
    {
        ASSERT_TRUE(m_server.Start());
        m_server.WritePorts();
        ASSERT_TRUE(m_server.LoadScriptFile(ZEVA_SOURCE_DIR "/servers/tickerbook/tests/login.script"));
        UseIQConnectStandin(m_dataDir.File("args.txt"));
    }
    static void WritePort(const char* name, const char* value)
    {
        CRegKeyExt(HKEY_CURRENT_USER).WriteString(kStartupKey, name, value, TRUE);
    }
    int Login(int provider)
    {
        int result = -12345;
        EXPECT_EQ(m_book->LoginDataProvider(provider, nullptr, nullptr, 0, &result), S_OK);
        return result;
    }
    LONG LoggedIn()
    {
        LONG v = -1;
        m_book->get_IsDataProviderLoggedIn(kIQFeedProvider, &v);
        return v;
    }
    bool WaitLoggedIn()
    {
        return CRecordingWnd::WaitFor([&] { return LoggedIn() == 1; }) && m_server.WaitScriptDone();
    }
    int DataProviderProperty()
    {
        int v = -12345;
        EXPECT_EQ(m_book->get_DataProvider(&v), S_OK);
        return v;
    }
    // A second Tickerbook, kept apart from the fixture's own.
    ITickerbook* CreateOther()
    {
        ITickerbook* other = nullptr;
        EXPECT_EQ(CoCreateInstance(CLSID_Tickerbook, nullptr, CLSCTX_ALL, IID_ITickerbook,
                                   reinterpret_cast<void**>(&other)),
                  S_OK);
        return other;
    }
    static TTickerbookImp& ImpOf(ITickerbook* book)
    {
        void* base = nullptr;
        book->GetBaseClassPtr(&base);
        return *static_cast<TTickerbookImp*>(base);
    }

    CFakeIQFeedServer m_server;
};

} // namespace

namespace {

// The retrieval server's side of a quote request, recorded.
struct FetchlinkCalls {
    int provider = -99;
    bool proxyGiven = false;
    CIQFeedData* attached = reinterpret_cast<CIQFeedData*>(1);
    HRESULT answer = S_OK;
};
FetchlinkCalls g_fetchlink;

class FakeFetchlink : public enginestubs::StubFetchlink<CComObjectBase<IFetchlink>> {
public:
    STDMETHODIMP GetQuote(SHORT provider, stConnectionParams* proxy, TFinancialQuote* quote) override
    {
        g_fetchlink.provider = provider;
        g_fetchlink.proxyGiven = proxy != nullptr;
        quote->Symbol = CString("IBM");
        quote->Last = 101.25;
        return g_fetchlink.answer;
    }
    STDMETHODIMP AttachDataProviderPtr(SHORT, CIQFeedData* client) override
    {
        g_fetchlink.attached = client;
        return S_OK;
    }
};

void SetOfflineMode(int mode)
{
    TOnlineCheck check;
    check.m_nSetMode = mode;
    CheckOnlineStatus(&check);
}

} // namespace

TEST_F(TickerbookLink, LoginWithoutIQFeedCreatesNothing)
{
    // Providers without a login answer 0 and make no client, configured or not.
    for (int provider : {-2, -1, 0, 2, 7})
        EXPECT_EQ(Login(provider), 0) << provider;
    EXPECT_EQ(Imp().ProviderClient, nullptr);
    // IQFeed's ports unset (the lookup port's default is -1): not configured.
    EXPECT_EQ(Login(kIQFeedProvider), -1);
    EXPECT_EQ(Imp().ProviderClient, nullptr);
    EXPECT_EQ(Imp().OwnsDataProvider, 0);
    EXPECT_EQ(LoggedIn(), 0);
    int limit = 0;
    EXPECT_EQ(m_book->get_MaxSymbolsAllowed(&limit), S_OK);
    EXPECT_EQ(limit, kOfflineSymbolLimit);
    // Logging out without a client changes nothing.
    EXPECT_EQ(m_book->LogoutDataProvider(0), S_OK);
    EXPECT_EQ(m_book->LogoutDataProvider(kIQFeedProvider), S_OK);
    EXPECT_EQ(Imp().ProviderClient, nullptr);
}

TEST_F(TickerbookLink, DataProviderAvailability)
{
    const struct {
        int provider;
        LONG unconfigured, configured;
    } cases[] = {{-2, FALSE, FALSE}, {-1, TRUE, TRUE},  {0, TRUE, TRUE},   {1, FALSE, TRUE},
                 {2, TRUE, TRUE},    {3, FALSE, FALSE}, {-3, FALSE, FALSE}};
    for (const auto& c : cases) {
        LONG v = -1;
        EXPECT_EQ(m_book->get_DataProviderAvailable(c.provider, &v), S_OK);
        EXPECT_EQ(v, c.unconfigured) << c.provider;
    }
    WritePort("Level1Port", "5009");
    WritePort("Level2Port", "9200");
    WritePort("LookupPort", "9100");
    for (const auto& c : cases) {
        LONG v = -1;
        m_book->get_DataProviderAvailable(c.provider, &v);
        EXPECT_EQ(v, c.configured) << c.provider;
    }
    EXPECT_EQ(m_book->get_DataProviderAvailable(0, nullptr), E_POINTER);
}

TEST_F(TickerbookLink, AnUnusableLevelOnePortRevertsToWebQuotes)
{
    // A client handed over from elsewhere; the program's level 1 port then reads -1.
    CIQFeedData* client = new CIQFeedData;
    EXPECT_EQ(m_book->AttachDataProviderPtr(kIQFeedProvider, client), S_OK);
    client->Release();
    WritePort("Level1Port", "-1");
    WritePort("Level2Port", "9200");
    WritePort("LookupPort", "9100");
    ASSERT_EQ(m_book->put_DataProvider(kIQFeedProvider), S_OK);
    TTickerbookImp& imp = Imp();
    imp.ChangeSymbols("IBM,MSFT");

    EXPECT_EQ(Login(kIQFeedProvider), -1);
    ASSERT_EQ(m_boxes.Count(), 1u);
    EXPECT_NE(m_boxes.Calls()[0].text.Find("IQFeed appears to either not be installed"), -1);
    EXPECT_EQ(DataProviderProperty(), 0);
    EXPECT_TRUE(imp.StreamSymbols.empty());
    EXPECT_EQ(std::vector<std::string>(imp.WebQuoteSymbols.begin(), imp.WebQuoteSymbols.end()),
              (std::vector<std::string>{"IBM", "MSFT"}));
    EXPECT_EQ(Posted(UM_STREAMINGSTATUS).size(), 1u);
    // The attached client stays: this object never made it.
    EXPECT_EQ(imp.ProviderClient, client);
    EXPECT_EQ(imp.OwnsDataProvider, 0);
}

TEST_F(TickerbookLink, RevertingToWebQuotesMakesTheWebTheProgramsSavedDataProvider)
{
    CZEVAProgMngr program(5, 5, 5, 30, 3);
    program.SetMainView(&m_view);
    program.SetDataProvider(kIQFeedProvider, TRUE);
    ASSERT_EQ(m_book->AttachProgramManager(&program), S_OK);
    CIQFeedData* client = new CIQFeedData;
    EXPECT_EQ(m_book->AttachDataProviderPtr(kIQFeedProvider, client), S_OK);
    client->Release();
    WritePort("Level1Port", "-1");

    EXPECT_EQ(Login(kIQFeedProvider), -1);
    EXPECT_EQ(program.m_nDataProvider, 0);
    EXPECT_EQ(
        CRegistrySection(CZEVAProgMngr::kRegistryBasePath).ReadSettingDWORD("Settings", "DataProvider", 9),
        0u);
    EXPECT_TRUE(CRecordingWnd::WaitFor([] { return GetPendingMessageBoxCount() == 0; }));
    ASSERT_EQ(m_book->AttachProgramManager(m_manager.get()), S_OK);
}

TEST_F(TickerbookLink, LogsInAgainstTheProgramAndOutAgain)
{
    StartServer();
    TTickerbookImp& imp = Imp();
    ASSERT_NE(imp.MsgWnd.GetSafeHwnd(), nullptr);
    int limit = 0;
    m_book->get_MaxSymbolsAllowed(&limit);
    EXPECT_EQ(limit, kOfflineSymbolLimit);

    ASSERT_EQ(Login(kIQFeedProvider), 0);
    ASSERT_NE(imp.ProviderClient, nullptr);
    EXPECT_EQ(imp.OwnsDataProvider, 1);
    EXPECT_EQ(DataProviderProperty(), kIQFeedProvider);
    ASSERT_TRUE(WaitLoggedIn());
    m_book->get_MaxSymbolsAllowed(&limit);
    EXPECT_EQ(limit, imp.ProviderClient->GetSymbolLimit());
    EXPECT_NE(limit, kOfflineSymbolLimit);

    // Logged in already: the same client, only its notify window moves back to this object.
    CIQFeedData* client = imp.ProviderClient;
    client->SetNotifyWindow(nullptr);
    EXPECT_EQ(Login(kIQFeedProvider), 0);
    EXPECT_EQ(imp.ProviderClient, client);
    EXPECT_EQ(client->GetNotifyWindow(), imp.MsgWnd.GetSafeHwnd());

    // A quote's retrieval server is lent the logged-in client.
    g_fetchlink = FetchlinkCalls{};
    Register(CLSID_Fetchlink, new CComClassFactoryT<FakeFetchlink>());
    TFinancialQuote quote;
    EXPECT_EQ(m_book->GetQuote(kIQFeedProvider, nullptr, &quote), S_OK);
    EXPECT_EQ(g_fetchlink.attached, client);
    RevokeInprocFactory(CLSID_Fetchlink);

    // Logging out waits for the client to go down; the owner's release timer then lets it go.
    EXPECT_EQ(imp.LogoutDataProvider(kIQFeedProvider, TRUE), 1);
    EXPECT_TRUE(client->IsDisconnected());
    EXPECT_EQ(LoggedIn(), 0);
    imp.OnReleaseTimer();
    EXPECT_EQ(imp.ProviderClient, nullptr);
    EXPECT_EQ(imp.OwnsDataProvider, 0);
}

TEST_F(TickerbookLink, AnAttachedClientOutlivesItsOwnersRelease)
{
    StartServer();
    TTickerbookImp& owner = Imp();
    ASSERT_EQ(Login(kIQFeedProvider), 0);
    ASSERT_TRUE(WaitLoggedIn());

    ITickerbook* other = CreateOther();
    ASSERT_NE(other, nullptr);
    CCOMContainer container;
    container.m_pTickerbook = other;
    const struct {
        int provider, module;
        CCOMContainer* container;
        HRESULT hr;
    } refused[] = {
        {1, 1, nullptr, S_FALSE},     {1, 2, &container, S_FALSE},
        {1, -1, &container, S_FALSE}, {1, 0, &container, S_FALSE} /* no Fetchlink in the container */,
        {0, 1, &container, S_OK},     {2, 1, &container, S_OK}};
    for (const auto& c : refused) {
        EXPECT_EQ(m_book->LinkDataProvider(c.provider, c.module, c.container), c.hr)
            << c.provider << c.module;
        EXPECT_EQ(ImpOf(other).ProviderClient, nullptr);
    }
    EXPECT_EQ(m_book->LinkDataProvider(kIQFeedProvider, 1, &container), S_OK);
    TTickerbookImp& receiver = ImpOf(other);
    EXPECT_EQ(receiver.ProviderClient, owner.ProviderClient);
    EXPECT_EQ(receiver.OwnsDataProvider, 0);
    LONG loggedIn = 0;
    other->get_IsDataProviderLoggedIn(kIQFeedProvider, &loggedIn);
    EXPECT_EQ(loggedIn, 1);
    // The receiver's own limit is the client's once it is logged in through it.
    int limit = 0;
    other->get_MaxSymbolsAllowed(&limit);
    EXPECT_EQ(limit, owner.ProviderClient->GetSymbolLimit());

    // The owner logs out and lets go; the receiver still holds a client it can ask.
    CIQFeedData* client = owner.ProviderClient;
    EXPECT_EQ(owner.LogoutDataProvider(kIQFeedProvider, TRUE), 1);
    owner.OnReleaseTimer();
    EXPECT_EQ(owner.ProviderClient, nullptr);
    ASSERT_EQ(receiver.ProviderClient, client);
    EXPECT_TRUE(receiver.ProviderClient->IsDisconnected());
    // Its release timer never lets go of a client it did not make.
    receiver.OnReleaseTimer();
    EXPECT_EQ(receiver.ProviderClient, client);
    container.m_pTickerbook = nullptr;
    other->Release(); // drops the last reference
}

TEST_F(TickerbookLink, ARebuiltLinkLogsInAgainAfterTheReloginTimer)
{
    StartServer();
    TTickerbookImp& imp = Imp();
    ASSERT_NE(imp.MsgWnd.GetSafeHwnd(), nullptr);
    ASSERT_EQ(Login(kIQFeedProvider), 0);
    ASSERT_TRUE(WaitLoggedIn());
    CIQFeedData* first = imp.ProviderClient;
    first->AddRef(); // kept to see it go down
    Posted(UM_STREAMINGSTATUS);
    const size_t before = m_view.Messages(UM_STREAMINGSTATUS).size();

    imp.OnProviderLost(2);
    EXPECT_TRUE(imp.ProviderFailed);
    EXPECT_EQ(Posted(UM_STREAMINGSTATUS).size(), before + 1);
    EXPECT_TRUE(first->IsDisconnected());
    // The owned client was let go; timer 11 makes a new one and logs it in.
    EXPECT_EQ(imp.ProviderClient, nullptr);
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return imp.ProviderClient != nullptr; }));
    EXPECT_NE(imp.ProviderClient, first);
    EXPECT_EQ(imp.OwnsDataProvider, 1);
    first->Release();
    EXPECT_EQ(imp.ReloginPending, FALSE);
}

TEST_F(TickerbookLink, ReasonsOtherThanOneAndTwoChangeNothing)
{
    TTickerbookImp& imp = Imp();
    imp.ChangeSymbols("IBM");
    for (int reason : {0, 3, -1})
        imp.OnProviderLost(reason);
    EXPECT_FALSE(imp.ProviderFailed);
    EXPECT_EQ(imp.StreamSymbols.size(), 1u);
    EXPECT_TRUE(Posted(UM_STREAMINGSTATUS).empty());
    // Reason 2 without a client only reports the failure.
    imp.OnProviderLost(2);
    EXPECT_TRUE(imp.ProviderFailed);
    EXPECT_EQ(Posted(UM_STREAMINGSTATUS).size(), 1u);
    // A reconnect without a client clears it again.
    EXPECT_EQ(imp.ReconnectDataProvider(kIQFeedProvider), 0);
    EXPECT_FALSE(imp.ProviderFailed);
    EXPECT_EQ(Posted(UM_STREAMINGSTATUS).size(), 2u);
    EXPECT_EQ(imp.ReconnectDataProvider(0), 0);
}

TEST_F(TickerbookLink, AReconnectLogsTheSameClientOutAndInAgain)
{
    StartServer();
    TTickerbookImp& imp = Imp();
    ASSERT_EQ(Login(kIQFeedProvider), 0);
    ASSERT_TRUE(WaitLoggedIn());
    CIQFeedData* client = imp.ProviderClient;
    imp.ProviderFailed = TRUE;
    const size_t before = Posted(UM_STREAMINGSTATUS).size();

    EXPECT_EQ(imp.ReconnectDataProvider(kIQFeedProvider), 1);
    EXPECT_EQ(imp.ProviderClient, client);
    EXPECT_FALSE(imp.ProviderFailed);
    EXPECT_FALSE(imp.ReconnectPending);
    EXPECT_EQ(Posted(UM_STREAMINGSTATUS).size(), before + 1);
    EXPECT_TRUE(m_server.WaitConnections(CFakeIQFeedServer::kAdmin, 2));
}

TEST_F(TickerbookLink, TheClosedNoticeFinishesAPendingRelogin)
{
    StartServer();
    TTickerbookImp& imp = Imp();
    // Made here: the closed client is let go and a new one logs in.
    ASSERT_EQ(Login(kIQFeedProvider), 0);
    ASSERT_TRUE(WaitLoggedIn());
    CIQFeedData* made = imp.ProviderClient;
    made->AddRef();
    imp.ReloginPending = TRUE;
    imp.ReconnectPending = TRUE;
    imp.LogoutDataProvider(kIQFeedProvider, FALSE);
    // The client's notice that it has closed reaches the hidden window.
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return !imp.ReloginPending; }));
    EXPECT_FALSE(imp.ReconnectPending);
    ASSERT_NE(imp.ProviderClient, nullptr);
    EXPECT_NE(imp.ProviderClient, made);
    EXPECT_EQ(imp.OwnsDataProvider, 1);
    made->Release();
    imp.LogoutDataProvider(kIQFeedProvider, FALSE);
    imp.ReleaseDataProvider();

    // Attached from elsewhere: the same client logs in again.
    CIQFeedData* attached = new CIQFeedData;
    imp.AttachDataProvider(attached);
    attached->Release();
    imp.ReloginPending = TRUE;
    imp.OnProviderClosed();
    EXPECT_FALSE(imp.ReloginPending);
    EXPECT_EQ(imp.ProviderClient, attached);
    EXPECT_EQ(attached->GetNotifyWindow(), imp.MsgWnd.GetSafeHwnd());
}

TEST_F(TickerbookLink, SubscriptionPagesComeFromTheHostSettings)
{
    const auto url = [&](int provider) {
        CComBSTR out;
        EXPECT_EQ(m_book->GetSubscriptionURL(provider, CComBSTR("user"), CComBSTR("secret"), &out), S_OK);
        return std::string(CString(out.m_str));
    };
    // Nothing is set: no address at all.
    EXPECT_EQ(url(1), "");
    EXPECT_EQ(url(0), "");
    CRegKeyExt key(HKEY_CURRENT_USER);
    key.WriteString(QX_SERVICE_HOSTS_KEY, "Portal", "http://portal.example", TRUE);
    key.WriteString(QX_SERVICE_HOSTS_KEY, "DataVendor", "http://vendor.example", TRUE);
    // The vendor's page is https only.
    EXPECT_EQ(url(1), "");
    EXPECT_EQ(url(0), "http://portal.example/");
    EXPECT_EQ(url(2), "http://portal.example/");
    key.WriteString(QX_SERVICE_HOSTS_KEY, "DataVendor", "https://vendor.example", TRUE);
    const std::string signUp = url(1);
    EXPECT_EQ(signUp, "https://vendor.example/zeva/index.cfm?displayaction=start");
    EXPECT_EQ(signUp.find("user"), std::string::npos);
    EXPECT_EQ(m_book->GetSubscriptionURL(1, nullptr, nullptr, nullptr), E_POINTER);
}

TEST_F(TickerbookLink, AQuoteComesThroughARetrievalServerOfItsOwn)
{
    g_fetchlink = FetchlinkCalls{};
    Register(CLSID_Fetchlink, new CComClassFactoryT<FakeFetchlink>());
    const TFinancialQuote defaults;
    const auto isReset = [&](const TFinancialQuote& q) { return std::memcmp(&q, &defaults, sizeof q) == 0; };

    TFinancialQuote quote;
    ASSERT_EQ(m_book->GetQuote(2, nullptr, &quote), S_OK);
    EXPECT_EQ(std::string(quote.Symbol.GetString()), "IBM");
    EXPECT_EQ(float{quote.Last}, 101.25f); // a copy: the quote record is packed
    EXPECT_EQ(g_fetchlink.provider, 2);
    // Not logged in: no client is lent.
    EXPECT_EQ(g_fetchlink.attached, nullptr);

    // The server finds nothing: S_FALSE and the quote back at its defaults.
    g_fetchlink.answer = S_FALSE;
    EXPECT_EQ(m_book->GetQuote(2, nullptr, &quote), S_FALSE);
    EXPECT_TRUE(isReset(quote));
    const int feedInt = quote.FeedInt;
    EXPECT_EQ(feedInt, -1);

    // Offline mode: the server is not even asked.
    g_fetchlink = FetchlinkCalls{};
    SetOfflineMode(1);
    quote.Symbol = CString("JUNK");
    quote.Last = 3;
    EXPECT_EQ(m_book->GetQuote(2, nullptr, &quote), S_FALSE);
    SetOfflineMode(0);
    EXPECT_TRUE(isReset(quote));
    EXPECT_EQ(g_fetchlink.provider, -99);
    EXPECT_EQ(m_book->GetQuote(2, nullptr, nullptr), E_POINTER);
    RevokeInprocFactory(CLSID_Fetchlink);
}

TEST_F(TickerbookLink, AProgramThatCannotStartTurnsTheStreamIntoWebQuotes)
{
    StartServer();
    CRegKeyExt(HKEY_CURRENT_USER)
        .WriteString("Software\\Quarvex Tech\\Globals\\", "IQFeedClientCommand",
                     QuoteExecLine({"/nonexistent/IQConnect.exe"}), TRUE);
    TTickerbookImp& imp = Imp();
    imp.ChangeSymbols("IBM,MSFT");
    ASSERT_EQ(Login(kIQFeedProvider), 0);
    EXPECT_EQ(DataProviderProperty(), kIQFeedProvider);
    // The client's notice reaches the hidden window: the stream's symbols are polled from the web.
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return imp.StreamSymbols.empty(); }));
    EXPECT_EQ(std::vector<std::string>(imp.WebQuoteSymbols.begin(), imp.WebQuoteSymbols.end()),
              (std::vector<std::string>{"IBM", "MSFT"}));
    EXPECT_EQ(DataProviderProperty(), 0);
    EXPECT_FALSE(Posted(UM_STREAMINGSTATUS).empty());
    EXPECT_EQ(LoggedIn(), 0);
}

TEST_F(TickerbookLink, SymbolsGoToTheClientOnlyWhileLoggedIn)
{
    TTickerbookImp& imp = Imp();
    const CComBSTR ibm("IBM");
    LONG ok = -1;
    // Not logged in: the table counts, the client is not asked.
    EXPECT_EQ(m_book->AddLevelIISymbol(kIQFeedProvider, ibm, FALSE, &ok), S_OK);
    EXPECT_EQ(ok, FALSE);
    EXPECT_EQ(m_book->AddStreamSymbol(kIQFeedProvider, ibm, FALSE, &ok), S_OK);
    EXPECT_EQ(ok, FALSE);
    LONG realTime = -1;
    EXPECT_EQ(m_book->get_IsRealTimeData(&realTime), S_OK);
    EXPECT_EQ(realTime, FALSE);
    EXPECT_EQ(imp.RealTimeState, -1);

    StartServer();
    ASSERT_EQ(Login(kIQFeedProvider), 0);
    ASSERT_TRUE(WaitLoggedIn());
    CIQFeedData* client = imp.ProviderClient;
    // The level II connection opens on its own after the login; until it is up nothing can be
    // watched there.
    ASSERT_TRUE(m_server.WaitConnections(CFakeIQFeedServer::kLevel2, 1));
    EXPECT_EQ(m_book->AddLevelIISymbol(kIQFeedProvider, CComBSTR("ibm"), FALSE, &ok), S_OK);
    EXPECT_EQ(ok, TRUE);
    EXPECT_EQ(client->GetLevelIICount("IBM"), 1);
    EXPECT_EQ(m_book->RemoveStreamSymbol(kIQFeedProvider, ibm, &ok), S_OK);
    ASSERT_EQ(imp.LevelIISymbols.size(), static_cast<size_t>(kLevelIIGrowth));
    EXPECT_EQ(imp.LevelIISymbols[0].Count, 1); // added twice (any case), removed once
    EXPECT_EQ(m_book->AddLevelIISymbol(kIQFeedProvider, ibm, FALSE, &ok), S_OK);
    EXPECT_EQ(m_book->ClearLevelIISymbols(kIQFeedProvider), S_OK);
    EXPECT_EQ(client->CountLevel2Watches(), 0);
    EXPECT_EQ(imp.LevelIISymbols[0].Count, 2);

    EXPECT_EQ(m_book->AddStreamSymbol(kIQFeedProvider, CComBSTR("MSFT"), FALSE, &ok), S_OK);
    EXPECT_EQ(ok, TRUE);
    EXPECT_TRUE(client->IsWatchedSymbol("MSFT"));
    EXPECT_TRUE(imp.StreamSymbols.empty());
    EXPECT_EQ(m_book->get_IsRealTimeData(&realTime), S_OK);
    EXPECT_EQ(imp.RealTimeState, client->GetRealTimeFlag());
    EXPECT_EQ(realTime, client->GetRealTimeFlag() == 1 ? TRUE : FALSE);
}
