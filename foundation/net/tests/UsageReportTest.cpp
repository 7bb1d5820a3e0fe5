/*
 * Checks how a usage report becomes a query string and when that query leaves the machine. The
 * first tests call the query builder directly on filled records. The sending test runs a loopback
 * server through no host, offline, inline sending and sending on a thread, in that order, since
 * its request counts build on one another. A last plain test covers the shortening of version
 * numbers.
 */
#include "foundation/net/UsageReport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/net/ServiceHosts.h"
#include "foundation/net/tests/WebTestSupport.h"
#include "platform/core/tests/HangGuard.h"
#include "platform/net/tests/LoopbackHttpServer.h"

namespace {

class UsageReport : public WebTest {
protected:
    void TearDown() override
    {
        // A size function installed by a test would otherwise stay in place for the tests after
        // it.
        SetScreenSizeFunction(nullptr);
        WebTest::TearDown();
    }
    static void SetMakerHost(const std::string& host)
    {
        // The length counts the closing zero byte, hence size() + 1. ASSERT_EQ returns from the
        // function on failure, so this helper has to return void.
        ASSERT_EQ(RegSetKeyValue(HKEY_CURRENT_USER, QX_SERVICE_HOSTS_KEY, GetServiceHostName(HOST_MAKER),
                                 REG_SZ, host.c_str(), static_cast<DWORD>(host.size() + 1)),
                  ERROR_SUCCESS);
    }
};

TEST_F(UsageReport, LaterReportKeysComeInTheirOrder)
{
    TFeedbackInfo info;
    info.m_strEvent = "New File Created: a/b@c";
    info.m_nLevel = 2;
    info.m_nDataProvider = 3;
    info.m_bIi = 1;
    info.m_nIi = 4;
    info.m_bWithQs = 1;
    info.m_bWithTs = 1;
    info.m_bWithTp = 1;
    info.m_bWithOr = 1;
    info.m_dOr = 0.257;
    CString query;
    // The slash comes out as "-" and "@" as "24H", while space, colon and comma are
    // percent-encoded. 0.257 is sent as 25, cut and not rounded to 26, and the figures left unset
    // go out as -1.
    BuildFeedbackQuery(&info, query, nullptr);
    EXPECT_EQ(
        query,
        "pv=3.71&dp=3&ll=2&ss=New%20File%20Created%3A%20a-b24Hc&ii=4&qs=-1%2C-1%2C-1&ts=-1&tp=-1&or=25");

    TFeedbackInfo listed;
    listed.m_strEvent = "New Inst Created: IBM,MSFT";
    listed.m_strVersion = "4.0 beta";
    CString second;
    // This event text goes under "ms" instead of "ss", and the version in the record takes the
    // place of 3.71. With no level set, "ll" is left out.
    BuildFeedbackQuery(&listed, second, nullptr);
    EXPECT_EQ(second, "pv=4.0%20beta&dp=0&ms=New%20Inst%20Created%3A%20IBM%2CMSFT");
}

TEST_F(UsageReport, FirstReportCarriesTheMachineFigures)
{
    // Fixed figures make "sz" predictable: width and height are joined without a separator, 1920
    // and 1080 giving 19201080.
    SetScreenSizeFunction([](int& w, int& h) {
        w = 1920;
        h = 1080;
    });
    TFeedbackInfo info;
    info.m_bFirstReport = 1;
    info.m_nLevel = 5;
    CString query;
    BuildFeedbackQuery(&info, query, nullptr);
    const std::string q = query.GetString();
    // Level 5: "ru" with the current time instead of "fu".
    ASSERT_EQ(q.rfind("pv=3.71&ru=", 0), 0u) << q;
    const std::vector<std::string> keys = {
        "&os=", "&ct=", "&dp=0", "&sz=19201080", "&ps=", "&pc=", "&pf=", "&im=", "&ll=5"};
    // Each search starts just past the start of the previous match, so a key that is present but
    // out of order fails too.
    size_t at = 0;
    for (const auto& k : keys) {
        const size_t p = q.find(k, at);
        ASSERT_NE(p, std::string::npos) << k << " in " << q;
        at = p + 1;
    }
    EXPECT_EQ(q.find("ui="), std::string::npos);
}

TEST_F(UsageReport, SentToTheMakersPageOnlyWhenItsHostIsSetAndOnline)
{
    qxtest::LoopbackHttpServer server;
    server.Answer("/Feedback/Info.aspx?pv=3.71&dp=0&ss=Started", qxtest::Ok("ok"));
    TProxySettings proxy;
    // An inline report is finished when the call returns, which lets the counts below be read at
    // once.
    const auto send = [&] {
        auto* info = new TFeedbackInfo;
        info->m_bInline = 1;
        info->m_bFirstReport = 0;
        info->m_pProxy = &proxy;
        info->m_strEvent = "Started";
        SendFeedbackInfo(info);
    };
    send(); // no host: nothing leaves the machine
    EXPECT_EQ(server.RequestCount(), 0u);

    SetMakerHost(server.Origin());
    // The host stays set here, so the offline flag alone must hold the report back.
    SetOfflineValue(1);
    send();
    EXPECT_EQ(server.RequestCount(), 0u);

    SetOfflineValue(0);
    auto* info = new TFeedbackInfo;
    info->m_bInline = 1;
    info->m_pProxy = &proxy;
    info->m_strEvent = "Started";
    SendFeedbackInfo(info);
    ASSERT_EQ(server.RequestCount(), 1u);
    // The sender decides the first report from the profile; without one it is the first report.
    EXPECT_EQ(server.Requests()[0].target.rfind("/Feedback/Info.aspx?pv=3.71&", 0), 0u);

    // Sent on its own thread, the report goes with the proxy as it was handed over, whatever
    // becomes of the caller's record afterwards.
    auto handed = std::make_unique<TProxySettings>();
    info = new TFeedbackInfo;
    info->m_pProxy = handed.get();
    info->m_strEvent = "Started";
    SendFeedbackInfo(info);
    handed->m_bUseProxy = 1;
    handed->m_strProxyServer = "127.0.0.1";
    handed->m_nProxyPort = 1;
    handed.reset();
    // The report arrives at some later moment, so the count is waited for. Had the thread used the
    // caller's record, it could have met the changed proxy on port 1 or freed memory.
    EXPECT_TRUE(qxtest::WaitUntil([&] { return server.RequestCount() == 2u; }));

    CWebRequest empty;
    EXPECT_FALSE(SendFeedbackQuery(empty, "http://127.0.0.1:1/x", ""));
    EXPECT_EQ(empty.m_strErrorMessage, "FeedbackInfo is empty\n");
}

} // namespace

TEST(UsageReportVersion, TrailingZeroGroupsGoOneAfterTheOther)
{
    const struct {
        const char* version;
        const char* text;
    } cases[] = {
        {"2.50.0.0", "2.50"}, {"4.0.0.0", "4"}, {"3.71.2.0", "3.71.2"}, {"3.10", "3.10"}, {"10", "10"}};
    for (const auto& c : cases)
        EXPECT_EQ(TrimVersionGroups(c.version).str(), c.text) << c.version;
}
