/*
 * Exercises the online check, the choice of a download thread count and the ticker lookup on a
 * fake network whose route a test can switch. The first test is one sequence: the stored offline
 * value left by one call decides what the next call does, so its steps cannot be reordered. The
 * ticker tests either hand over page text or pass null, and then the page comes from a loopback
 * server found through the registry.
 */
#include "foundation/net/OnlineChecks.h"

#include <gtest/gtest.h>

#include "foundation/net/ServiceHosts.h"
#include "foundation/net/tests/WebTestSupport.h"
#include "platform/net/tests/LoopbackHttpServer.h"

namespace {

class OnlineChecks : public WebTest {
protected:
    void Route(const std::string& iface) { m_network.Route(iface); }
    FakeNetwork m_network;
};

TEST_F(OnlineChecks, FailedAttemptStoresOfflineAndASuccessfulOneStoresOnline)
{
    // With no route set the attempt fails, and the failure lands both in the caller's struct and
    // in the stored value.
    TOnlineCheck check;
    EXPECT_FALSE(CheckOnlineStatus(&check));
    EXPECT_EQ(check.m_bOffline, 1);
    EXPECT_EQ(OfflineValue(), 1u);

    // Offline mode on: no attempt is made until a caller sets the mode.
    Route("eth0");
    TOnlineCheck again;
    EXPECT_FALSE(CheckOnlineStatus(&again));
    EXPECT_EQ(OfflineValue(), 1u);

    TOnlineCheck query;
    query.m_bQueryOnly = 1;
    EXPECT_FALSE(CheckOnlineStatus(&query));
    EXPECT_EQ(query.m_bOffline, 1);

    // Forcing overrides the stored 1 left by the steps above; eth0 is already routed, so the
    // attempt succeeds and clears the value.
    TOnlineCheck force;
    force.m_bForceOnline = 1;
    EXPECT_TRUE(CheckOnlineStatus(&force));
    EXPECT_EQ(force.m_bOffline, 0);
    EXPECT_EQ(OfflineValue(), 0u);

    TOnlineCheck set;
    set.m_nSetMode = 1;
    EXPECT_FALSE(CheckOnlineStatus(&set));
    EXPECT_EQ(OfflineValue(), 1u);
    EXPECT_EQ(WebOfflineMode(), 1);
}

TEST_F(OnlineChecks, DownloadThreadCountFollowsTheConnection)
{
    struct Case {
        const char* route;
        int n, a, b;
        int threads;
    };
    // Rows are route, n, a, b and expected count. On eth0 the larger of a and b applies in either
    // order, on ppp0 the smaller; n = 1 gives 1, and no route gives 1 even for n = 10.
    const Case cases[] = {
        {"eth0", 10, 2, 5, 5}, {"eth0", 5, 2, 5, 3}, {"eth0", 2, 2, 5, 2}, {"eth0", 10, 5, 2, 5},
        {"ppp0", 10, 5, 2, 2}, {"ppp0", 1, 5, 2, 1}, {"", 10, 2, 5, 1},
    };
    for (const auto& c : cases) {
        Route(c.route);
        EXPECT_EQ(ChooseDownloadThreadCount(c.n, c.a, c.b), c.threads) << c.route << " " << c.n;
    }
    Route("eth0");
    EXPECT_TRUE(IsLanConnected());
    Route("ppp0");
    EXPECT_FALSE(IsLanConnected());
}

TEST_F(OnlineChecks, QuotePageDecidesTheSymbol)
{
    struct Case {
        const char* page;
        int result;
        const char* symbol;
    };
    // Result 2 needs a usable new symbol: " newco " is trimmed and upper-cased to NEWCO, while
    // "A;B" or no symbol gives 1 and keeps OLD.
    const Case cases[] = {
        {"<html><body>IBM 120.5</body></html>", 0, "OLD"},
        {"<body>Invalid Ticker Symbol</body>", 1, "OLD"},
        {"<body>Changed Ticker Symbol: OLD has changed to <b> newco </b></body>", 2, "NEWCO"},
        {"<body>Changed Ticker Symbol: OLD has changed to <b>A;B</b></body>", 1, "OLD"},
        {"<body>Changed Ticker Symbol: it moved</body>", 1, "OLD"},
    };
    for (const auto& c : cases) {
        CString symbol = "OLD";
        EXPECT_EQ(CheckTickerSymbolOnline(symbol, nullptr, FALSE, c.page), c.result) << c.page;
        EXPECT_EQ(symbol, c.symbol);
    }
}

TEST_F(OnlineChecks, QuotePageIsFetchedFromTheConfiguredPortal)
{
    qxtest::LoopbackHttpServer server;
    server.Answer("/q?s=OLD", qxtest::Ok("<body>Changed Ticker Symbol OLD has changed to <b>NEW</b></body>"));
    CString symbol = "OLD";
    EXPECT_EQ(CheckTickerSymbolOnline(symbol, nullptr, TRUE, nullptr), 0); // no portal host: not checkable
    EXPECT_EQ(server.RequestCount(), 0u);
    const std::string host = server.Origin();
    ASSERT_EQ(RegSetKeyValue(HKEY_CURRENT_USER, QX_SERVICE_HOSTS_KEY, GetServiceHostName(HOST_PORTAL), REG_SZ,
                             host.c_str(), static_cast<DWORD>(host.size() + 1)),
              ERROR_SUCCESS);
    EXPECT_EQ(CheckTickerSymbolOnline(symbol, nullptr, FALSE, nullptr), 2);
    EXPECT_EQ(symbol, "NEW");
}

} // namespace
