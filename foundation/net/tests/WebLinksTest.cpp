/*
 * Exercises the building of web links from numbered patterns, service hosts read from the registry
 * and the fields of a query, together with the file that stores replacement patterns. The fixture
 * writes known hosts to the registry before each test, so an expected URL also shows which host
 * was picked. GetURL both returns the link and writes results back into the query, and the tests
 * check both. An empty string is the answer for a link that cannot be built. Tests that save or
 * load work in a temporary directory that TearDown removes.
 */
#include "foundation/net/WebLinks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/base/Scrambler.h"
#include "foundation/net/ServiceHosts.h"
#include "platform/core/Messages.h"
#include "platform/core/Registry.h"
#include "platform/core/tests/TempRegistry.h"

namespace {

class WebLinks : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The hosts differ from one another so that a link built on the wrong one fails its
        // comparison. HOST_DATA_VENDOR is left unset on purpose of the account page test, which
        // starts from a missing value.
        SetHost(HOST_PORTAL, "http://portal.example");
        SetHost(HOST_PORTAL_CHART, "http://chart.example");
        SetHost(HOST_SECOND_FINANCE, "http://second.example:8080");
        SetHost(HOST_FIRST_BROKER, "https://broker.example");
        SetHost(HOST_MAKER, "https://maker.example");
        // mkdtemp overwrites the XXXXXX in place, so it needs a writable string. m_dir takes the
        // name only once the directory exists.
        std::string dir = (std::filesystem::temp_directory_path() / "qxlinks-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(dir.data()));
        m_dir = dir;
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    static void SetHost(eServiceHost host, const char* value)
    {
        const std::string v = value;
        // The size is v.size() + 1 because a REG_SZ value is stored with its terminating null.
        ASSERT_EQ(RegSetKeyValue(HKEY_CURRENT_USER, QX_SERVICE_HOSTS_KEY, GetServiceHostName(host), REG_SZ,
                                 v.c_str(), static_cast<DWORD>(v.size() + 1)),
                  ERROR_SUCCESS);
    }
    // Builds a local time for a calendar day. struct tm counts years from 1900 and months from 0,
    // so 2009, 1, 2 becomes 109, 0, 2. Noon with tm_isdst = -1 keeps a clock change of an hour
    // from moving the time onto a neighbouring day.
    static long long LocalDate(int year, int month, int day)
    {
        struct tm t {};
        t.tm_year = year - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = day;
        t.tm_hour = 12;
        t.tm_isdst = -1;
        return mktime(&t);
    }
    // Reads in binary mode so that zero bytes and line ends arrive unchanged. A file that cannot
    // be opened gives an empty string.
    static std::string Bytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    TempRegistry m_registry;
    std::string m_dir;
};

TEST_F(WebLinks, HistoryLinkCarriesTheDatesInOrder)
{
    CWebLinksImp links;
    TWebLinkQuery q(29);
    q.m_strSymbol = "IBM";
    q.m_tStart = LocalDate(2009, 1, 2);
    q.m_tEnd = LocalDate(2012, 12, 31);
    // Months in this link count from 0 while days and years are plain: January 2 gives a=0 and
    // b=2, December 31 gives d=11 and e=31.
    EXPECT_EQ(links.GetURL(q),
              "http://chart.example/table.csv?s=IBM&a=0&b=2&c=2009&g=d&d=11&e=31&f=2012&ignore=.csv");
    EXPECT_EQ(q.m_bValid, 1);

    // Period 1 turns g=d into g=w, and the offset adds y=200, a parameter that the first link
    // leaves out altogether.
    q.m_nPeriod = 1;
    q.m_nOffset = 200;
    EXPECT_EQ(links.GetURL(q),
              "http://chart.example/table.csv?s=IBM&a=0&b=2&c=2009&y=200&g=w&d=11&e=31&f=2012&ignore=.csv");

    // The same dates and period for link 30 come out as month names, with the space as + and the
    // comma as %2C, and the period as the word weekly.
    TWebLinkQuery g(30);
    g.m_strSymbol = "IBM";
    g.m_tStart = q.m_tStart;
    g.m_tEnd = q.m_tEnd;
    g.m_nPeriod = 1;
    EXPECT_EQ(links.GetURL(g), "http://second.example:8080/finance/historical?q=IBM&startdate=Jan+2%2C+2009"
                               "&enddate=Dec+31%2C+2012&histperiod=weekly&output=csv");
    EXPECT_EQ(g.m_nHistorySource, 1);
}

TEST_F(WebLinks, BuildersOfTheOtherKinds)
{
    CWebLinksImp links;
    struct Case {
        int link;
        const char* symbol;
        int flag;
        const char* url;
    };
    // With flag 1 the suffix .L selects the uk host and a lower-case symbol, while flag 2 keeps
    // the main host and the symbol as given. The suffix .TO stays on the main host even with flag
    // 1. Reserved characters in a symbol are escaped, so A&B=C# cannot split the query string.
    const Case cases[] = {
        {26, "IBM", 1, "http://portal.example/q?s=IBM"},
        {35, "VOD.L", 1, "http://uk.portal.example/d/quotes.csv?s=vod.l&f=sl1d1t1c1ohgv&e=.csv"},
        {35, "VOD.L", 2, "http://portal.example/d/quotes.csv?s=VOD.L&f=sl1d1t1c1ohgv&e=.csv"},
        {35, "RY.TO", 1, "http://portal.example/d/quotes.csv?s=RY.TO&f=sl1d1t1c1ohgv&e=.csv"},
        {26, "A&B=C#", 0, "http://portal.example/q?s=A%26B%3DC%23"},
        {6, "IBM", 0, "http://portal.example/echarts?s=IBM#chart1:symbol=ibm"},
        {6, "BHP.AX", 1, "http://au.portal.example/q/ta?s=bhp.ax"},
        {27, "", 0, "http://portal.example/lookup?"},
        {27, "intel", 0, "http://portal.example/lookup/all?s=intel"},
        {40, "", 0, "https://maker.example/Tutorials/ZEVATutorialTopics.aspx?REF=ZEVA"},
        {32, "", 0, ""}, // its host is not set
        {16, "IBM", 0, ""},
        {44, "IBM", 0, ""},
    };
    for (const auto& c : cases) {
        TWebLinkQuery q(c.symbol, c.link, c.flag, 0, 1);
        EXPECT_EQ(links.GetURL(q), c.url) << c.link << " " << c.symbol;
        // m_bValid must agree with the result: 1 for a link, 0 for an empty string.
        EXPECT_EQ(q.m_bValid, *c.url ? 1 : 0);
    }

    TWebLinkQuery news("IBM", 31, 0, 0, 1);
    // The link carries n=15 although 40 were asked for, so the count is capped.
    news.m_nCount = 40;
    EXPECT_EQ(links.GetURL(news), "http://portal.example/dnh?s=IBM&n=15");

    // Each symbol is escaped on its own and the commas between them stay literal: "A B" becomes
    // A%20B. The query holds a pointer to this array, which therefore has to outlive the GetURL
    // call.
    const CString symbols[] = {"IBM", "VOD.L", "A B"};
    TWebLinkQuery multi(36);
    multi.m_pSymbols = symbols;
    multi.m_nSymbolCount = 3;
    EXPECT_EQ(links.GetURL(multi),
              "http://portal.example/d/quotes.csv?s=IBM,VOD.L,A%20B&f=sl1d1t1c1ohgv&e=.csv");
}

TEST_F(WebLinks, OrderLinksCarryTheOrder)
{
    CWebLinksImp links;
    TWebLinkOrder order;
    order.m_nAction = 2;
    order.m_nQuantity = 300;
    order.m_dLimitPrice = 12.5;
    order.m_bAllOrNone = 1;
    order.m_strCollisionId = "c1";
    // The .OB suffix is dropped in both places where the symbol appears. Action 2 becomes
    // sellshort and the price 12.5 is written with two decimals as 12.50.
    TWebLinkQuery q("ABCD.OB", 42, 0, 0, 1);
    q.m_pOrder = &order;
    const CString url = links.GetURL(q);
    EXPECT_EQ(order.m_nBroker, 1);
    EXPECT_EQ(
        url, "https://broker.example/cgi-bin/apps/u/EquityTrade?snapid=snap&symbol=ABCD&action=Q&orderstring="
             "action=sellshort~quantity=300~spinstructions=aon~symbol=ABCD~routing=auto~ordtype=limit~"
             "expire=day~price=12.50~actprice=~tsparam=~exmonth=~exday=~exyear=~displaysize=~makerid=~"
             "rapidtext=~collisionid=c1~=Submit%20Query&attached=false&source=NN");
    // Without m_pOrder there is nothing to fill the order pattern with, so the result is empty
    // even though the symbol is set.
    TWebLinkQuery none("IBM", 42, 0, 0, 1);
    EXPECT_EQ(links.GetURL(none), "");

    TWebLinkOrder second;
    second.m_nBroker = 2;
    second.m_nAction = 3;
    second.m_nPriceType = 9;
    second.m_nTerm = 1;
    EXPECT_EQ(GetOrderTypeCode(second), 4);
    EXPECT_EQ(GetOrderPriceTypeCode(second), 1);
    EXPECT_EQ(GetOrderTermCode(second), 2);
    EXPECT_EQ(GetOrderActionText(second), "");
}

TEST_F(WebLinks, ConfigFileRoundTripsByteForByteWithTheScrambledLink)
{
    const std::string path = m_dir + "/WebLinks.cfg";
    CWebLinksImp links;
    links.SetOverride(26, "http://quotes.mine.example/q?s=%s");
    links.SetOverride(40, "https://tutorials.mine.example/list");
    ASSERT_TRUE(links.Save(path.c_str()));
    const std::string first = Bytes(path);
    // Tag, two zero bytes, version 1, two entries.
    ASSERT_GE(first.size(), 22u);
    // The lengths are passed explicitly because the literals contain zero bytes. The tag's 12
    // characters and two zeros make 14 bytes, and two four-byte little-endian numbers follow,
    // which gives the 22 checked above.
    EXPECT_EQ(first.substr(0, 14), std::string("WebLinksFile\0\0", 14));
    EXPECT_EQ(first.substr(14, 8), std::string("\x01\0\0\0\x02\0\0\0", 8));
    // The entry for link 40 is scrambled in the file, whereas the one for link 26 stays readable.
    EXPECT_EQ(first.find("tutorials.mine.example"), std::string::npos);
    EXPECT_NE(first.find("quotes.mine.example"), std::string::npos);

    CWebLinksImp loaded;
    ASSERT_TRUE(loaded.Load(path.c_str()));
    EXPECT_EQ(loaded.GetPattern(26), "http://quotes.mine.example/q?s=%s");
    EXPECT_EQ(loaded.GetPattern(40), "https://tutorials.mine.example/list");
    // Saving over the same path is fine here, since the earlier bytes are already held in first.
    ASSERT_TRUE(loaded.Save(path.c_str()));
    EXPECT_EQ(Bytes(path), first);
}

TEST_F(WebLinks, OverridesThatCouldMisformatAreIgnoredButKept)
{
    const std::string path = m_dir + "/WebLinks.cfg";
    CWebLinksImp links;
    // An override must match what GetURL will format into it. This one has an extra conversion,
    // and the next has %i where the default has %s.
    links.SetOverride(26, "http://evil.example/q?s=%s%n");
    links.SetOverride(29, "http://evil.example/t?s=%i");
    links.SetOverride(42, "http://plain.example/order?%s%s%i%s%s%0.2f%s");
    links.SetOverride(6, "http://chart.mine.example/%s");
    // printf treats %d and %i alike, yet this override is ignored in favour of the default, which
    // uses %i.
    links.SetOverride(31, "http://news.mine.example/n?s=%s&n=%d");
    EXPECT_EQ(links.GetPattern(26), "http://portal.example/q?s=%s");
    EXPECT_EQ(links.GetPattern(29), "http://chart.example/table.csv?s=%s");
    EXPECT_EQ(links.GetPattern(42).Left(22), "https://broker.example");
    EXPECT_EQ(links.GetPattern(31), "http://portal.example/dnh?s=%s&n=%i");
    ASSERT_TRUE(links.Save(path.c_str()));
    CWebLinksImp loaded;
    ASSERT_TRUE(loaded.Load(path.c_str()));
    // Ignored overrides still travel through the file, so all five entries come back with their
    // text intact.
    ASSERT_EQ(loaded.m_StoredEntries.size(), 5u);
    EXPECT_EQ(loaded.m_Overrides[0].second, "http://evil.example/q?s=%s%n");

    // The escape %20 is not mistaken for a printf conversion, so an address containing it is
    // accepted.
    EXPECT_TRUE(IsAcceptableOverride(32, "http://sectors.example/a%20b.html"));
    EXPECT_FALSE(IsAcceptableOverride(32, "ftp://sectors.example/a.html"));
    EXPECT_FALSE(IsAcceptableOverride(32, "http://sectors.example/\x01"));
}

TEST_F(WebLinks, MissingOrForeignFileLeavesTheDefaults)
{
    CWebLinksImp links;
    EXPECT_FALSE(links.Load((m_dir + "/none.cfg").c_str()));
    const std::string path = m_dir + "/other.cfg";
    // This header has the usual 22 bytes, version 1 and no entries, so the tag is what makes Load
    // refuse it. The temporary stream closes at the end of the statement, before Load opens the
    // file.
    std::ofstream(path, std::ios::binary) << std::string("NotWebLinks\0\0\0\x01\0\0\0\0\0\0\0", 22);
    EXPECT_FALSE(links.Load(path.c_str()));
    EXPECT_EQ(links.GetPattern(26), "http://portal.example/q?s=%s");
    EXPECT_EQ(GetWebLinkName(40), "URLOnlineZEVATutorials");
    // Lookup accepts a lower-case spelling, and an unknown name gives -1.
    EXPECT_EQ(FindWebLinkByName("urlsummary"), 26);
    EXPECT_EQ(FindWebLinkByName("nothing"), -1);
}

TEST_F(WebLinks, ServiceHostsMustBeBareHttpOrHttpsHosts)
{
    struct Case {
        const char* text;
        bool https;
        bool ok;
    };
    // A port is allowed, but a path, a user name, a colon without a port or trailing line-end
    // characters are refused. The https column makes an otherwise valid http host fail.
    const Case cases[] = {
        {"http://a.example", false, true},
        {"https://a.example:8443", false, true},
        {"http://a.example/path", false, false},
        {"http://user@a.example", false, false},
        {"ftp://a.example", false, false},
        {"http://a.example", true, false},
        {"http://a.example:", false, false},
        {"http://a.example\r\n", false, false},
        {"", false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidServiceHost(c.text, c.https), c.ok) << c.text;
    SetHost(HOST_PORTAL, "http://portal.example/bad");
    CWebLinksImp links;
    TWebLinkQuery q("IBM", 26, 1, 0, 1);
    EXPECT_EQ(links.GetURL(q), "");
    EXPECT_EQ(q.m_bValid, 0);
    // The query was created with flag 1, so a failed build also resets the flag.
    EXPECT_EQ(q.m_nFlag, 0);
}

TEST_F(WebLinks, TheDataVendorsAccountPageNeedsAnHttpsHost)
{
    EXPECT_STREQ(GetServiceHostName(HOST_DATA_VENDOR), "DataVendor");
    EXPECT_EQ(GetDataVendorAccountURL(), "");
    // The new host counts from the very next call, so the address is worked out afresh each time.
    // Plain http is refused here although other links accept it.
    SetHost(HOST_DATA_VENDOR, "http://vendor.example");
    EXPECT_EQ(GetDataVendorAccountURL(), "");
    SetHost(HOST_DATA_VENDOR, "https://vendor.example:8443");
    EXPECT_EQ(GetDataVendorAccountURL(),
              "https://vendor.example:8443/index.cfm?displayaction=data&section=account&menu=1");
}

TEST_F(WebLinks, OpenedLinkGoesToTheOwnerWindow)
{
    struct Seen {
        CString url;
    } seen;
    // A window procedure must be a lambda without captures, so it reaches the local result through
    // a static pointer. The pointer is assigned separately because a static initializer would run
    // only on the first pass.
    static Seen* s_seen = nullptr;
    s_seen = &seen;
    WNDCLASS wc{};
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        // The message carries a pointer to a CString, and the handler copies the text while that
        // string is still there.
        if (m == UM_OPENWEBLINK) s_seen->url = *reinterpret_cast<const CString*>(w);
        return DefWindowProc(h, m, w, l);
    };
    wc.lpszClassName = "WebLinksOwnerTest";
    RegisterClass(&wc);
    CWnd owner;
    owner.m_hWnd =
        CreateWindowEx(0, "WebLinksOwnerTest", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    CWebLinksImp links;
    links.m_pOwnerWnd = &owner;
    // The fourth argument is 1 here and 0 in the other five-argument queries; with it GetURL also
    // hands the link to the owner window.
    TWebLinkQuery q("IBM", 26, 0, 1, 1);
    links.GetURL(q);
    // The message has to be dispatched before seen.url can be compared.
    PumpUntilIdle();
    EXPECT_EQ(seen.url, "http://portal.example/q?s=IBM");
    EXPECT_EQ(links.m_strLastOpenedURL, "http://portal.example/q?s=IBM");
    DestroyWindow(owner.m_hWnd);
    // Clears the handle so that owner does not keep one to a destroyed window.
    owner.m_hWnd = nullptr;
}

} // namespace
