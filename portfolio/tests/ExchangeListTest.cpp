/*
 * Exercises CExchangeList, which fills itself from a CSV cache when constructed and can replace
 * that cache with a table fetched from a portal page. Each test prepares the cache file and, where
 * a download matters, a loopback server whose address is set as the global portal host. Both must
 * be in place before the list is constructed, because loading and downloading happen in the
 * constructor.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "foundation/net/ServiceHosts.h"
#include "platform/core/Registry.h"
#include "platform/net/tests/LoopbackHttpServer.h"
#include "portfolio/ExchangeList.h"
#include "portfolio/tests/PortalHost.h"

namespace {

class ExchangeList : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running side by side apart; leftovers under a reused
        // id are removed first.
        dir = std::filesystem::temp_directory_path() / ("exchanges_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        cache = (dir / "Exchanges.csv").string();
        // The host is global state, so it is reset before and after each test; otherwise a later
        // test could call a server that is gone.
        SetPortalHost("");
    }
    void TearDown() override
    {
        SetPortalHost("");
        std::filesystem::remove_all(dir);
    }
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // list opens it. Binary mode keeps the byte count exact.
    void WriteCache(const std::string& text) { std::ofstream(cache, std::ios::binary) << text; }
    static std::string Page()
    {
        // The menu table comes first, so the parser has to find the exchange table by more than
        // its position.
        return "<html><body><table><tr><td>menu</td></tr></table>"
               "<table><tr><th>Country</th><th>Market</th><th>Suffix</th><th>Delay</th><th>Provider</th></tr>"
               "<tr><td>United States of America</td><td>Nasdaq</td><td>N/A</td><td>0</td><td>Direct</td></tr>"
               "<tr><td>France</td><td>Paris</td><td>.PA</td><td>15</td><td>Feed</td></tr>"
               "</table></body></html>";
    }

    std::filesystem::path dir;
    std::string cache;
};

} // namespace

TEST_F(ExchangeList, RowsBecomeEntries)
{
    WriteCache("United Kingdom,London Stock Exchange,.L,15,Feed\n"
               "Germany,Germany Xetra,N/A,0,Other\n");
    CExchangeList list(cache.c_str());
    ASSERT_EQ(list.GetCount(), 2);
    // Loading rewrites the fields: the country is shortened, ".L" loses its dot, and 15 minutes
    // become 900 seconds.
    EXPECT_EQ(list.GetItem(0)->Country, CString("UK"));
    EXPECT_EQ(list.GetItemKey(0), CString("L"));
    EXPECT_EQ(list.GetItem(0)->Delay, 900);
    EXPECT_EQ(list.GetItem(0)->Info, CString("Feed"));
    // "N/A" becomes an empty key, which FindItem can still look up, and a delay of 0 is stored as
    // 1200.
    EXPECT_EQ(list.GetItemKey(1), CString(""));
    EXPECT_EQ(list.GetItem(1)->Delay, 1200);
    EXPECT_EQ(list.GetItemDisplayText(1), CString("Germany  Xetra"));
    EXPECT_EQ(list.FindItem(""), 1);
    EXPECT_EQ(list.FindItem("L"), 0);
    EXPECT_EQ(list.FindItem("X"), -1);
    // Indexes past either end give empty text.
    EXPECT_EQ(list.GetItemKey(5), CString(""));
    EXPECT_EQ(list.GetItemDisplayText(-1), CString(""));
}

TEST_F(ExchangeList, LargeCacheOfAnotherLayoutIsKept)
{
    qxtest::LoopbackHttpServer server;
    server.Answer("/exchanges", qxtest::Ok(Page()));
    SetPortalHost(server.Origin());
    std::string rows;
    while (rows.size() < 2000) rows += "Country,Name,Suffix,15\n";
    // The 23-byte row is repeated 87 times, 2001 bytes in all. Its four fields make no entries,
    // yet a cache of this size must be neither downloaded again nor rewritten.
    WriteCache(rows);
    CExchangeList list(cache.c_str());
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(server.RequestCount(), 0u);
    EXPECT_EQ(std::filesystem::file_size(cache), rows.size());
}

TEST_F(ExchangeList, SmallCacheIsReplacedFromThePortal)
{
    qxtest::LoopbackHttpServer server;
    server.Answer("/exchanges", qxtest::Ok(Page()));
    SetPortalHost(server.Origin());
    std::string rows;
    while (rows.size() < 500) rows += "Country,Name,Suffix,15\n";
    // The same rows stop at 506 bytes here, small enough for the constructor to fetch the page,
    // once, and load the entries from it.
    WriteCache(rows);
    CExchangeList list(cache.c_str());
    EXPECT_EQ(server.RequestCount(), 1u);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetItem(0)->Country, CString("US"));
    EXPECT_EQ(list.GetItemKey(1), CString("PA"));
    EXPECT_EQ(list.GetItem(1)->Delay, 900);
}

TEST_F(ExchangeList, NoPortalNoDownloadAndAFailedWriteIsFalse)
{
    CExchangeList none(cache.c_str());
    EXPECT_EQ(none.GetCount(), 0);
    EXPECT_FALSE(none.Download());

    qxtest::LoopbackHttpServer server;
    server.Answer("/exchanges", qxtest::Ok(Page()));
    SetPortalHost(server.Origin());
    // Something stands at the cache path that cannot be replaced by a file.
    const std::filesystem::path blocked = dir / "blocked.csv";
    // A directory that is not empty can be neither overwritten nor simply removed, so storing the
    // download must fail.
    std::filesystem::create_directories(blocked / "inside");
    CExchangeList list(blocked.string().c_str());
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_FALSE(list.Download());
    // Shows that the server was asked, so the FALSE above comes from storing the page and not from
    // fetching it.
    EXPECT_GE(server.RequestCount(), 1u);
}
