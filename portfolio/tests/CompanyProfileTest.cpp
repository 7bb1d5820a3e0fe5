/*
 * Tests how an investment is filled from profile, quote and contact pages, from single text
 * helpers up to whole updates. The page tests set the portal host to a local HTTP server, register
 * an answer for each path and then check the fields and, in places, the number of requests. One
 * test sends the requests through a local proxy instead. The page builders produce the markup that
 * the parsers search for, so their labels and tags must stay in step with the parsers.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/net/ServiceHosts.h"
#include "platform/core/Registry.h"
#include "platform/net/tests/LoopbackHttpServer.h"
#include "portfolio/Investment.h"
#include "portfolio/WebInfos.h"
#include "portfolio/tests/PortalHost.h"

namespace {


// Builds a full profile page with a given web site and sector. The 150 letters behind the heading
// are needed because ParseSummary takes no text of 100 characters or fewer. The mailbox is spelled
// "relatinos", and the tests expect it to be stored as "relations".
std::string ProfilePage(const std::string& website, const std::string& sector)
{
    std::string page = "<html><body><h1>Profile</h1><td class=\"yfnc_modtitlew1\"><b>Alpha Inc</b><br>"
                       "1 Main St<br>Redmond, WA 98052<br>Phone: 425-555-1234<br>Fax: 425-555-9999<br>"
                       "Website: <a href=\"#\">";
    page.append(website);
    page.append("</a><br>Email: <a href=\"#\">investor-relatinos@alpha.example</a><br>"
                "Index Membership: <a>S&amp;P 500</a> Sector: <a>");
    page.append(sector);
    page.append("</a> Industry: <a>Software</a>"
                "<table><tr><td>Full Time Employees:</td><td class=\"yfnc_tabledata1\">1,200</td></tr></table>"
                "<p>Business Summary</p><p>");
    page.append(150, 'a');
    page.append("</p></body></html>");
    return page;
}

} // namespace

TEST(CompanyProfile, WebsiteSchemes)
{
    struct Case {
        const char *found, *stored;
    } cases[] = {
        {"www.alpha.example", "http://www.alpha.example"},
        {"http://alpha.example", "http://alpha.example"},
        {"HTTPS://alpha.example/ir", "HTTPS://alpha.example/ir"},
        {"alpha.example:8080/x", "http://alpha.example:8080/x"},
        {"javascript:alert(1)", ""},
        {"file:///etc/passwd", ""},
        {"  ", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(CleanWebsite(c.found), CString(c.stored)) << c.found;
}

// The phone ends before the extension, the misspelled mailbox is corrected, and a web site of "NA"
// counts as none. The page goes in twice, in lower case and as it came.
TEST(CompanyProfile, ContactFromPage)
{
    const CString page = "Phone: 425-555-1234  ext 5<br>Email: <a>ir-relatinos@a.example</a> Website: <a>NA</a>";
    CString lower = page;
    lower.MakeLower();
    CString phone, email, website;
    CInvestment::FillContactFromPage(lower, page, phone, email, website, 0);
    EXPECT_EQ(phone, CString("425-555-1234"));
    EXPECT_EQ(email, CString("ir-relations@a.example"));
    EXPECT_EQ(website, CString(""));
    // Any text already in the field, even a lone "1", keeps the page's phone number out.
    CString kept = "1";
    CInvestment::FillContactFromPage(lower, page, kept, email, website, 0);
    EXPECT_EQ(kept, CString("1"));
}

// Each test gets a new server with its own answers and request count. The portal host is set
// outside the fixture object, so TearDown has to set it again.
class CompanyProfilePages : public ::testing::Test {
protected:
    void SetUp() override { SetPortalHost(server.Origin()); }
    void TearDown() override { SetPortalHost(""); }
    qxtest::LoopbackHttpServer server;
};

// Follows one page into all the fields: the address line is split into city, state and zip, phone
// and fax become plain numbers, "1,200" becomes 1200 and the web site gains its scheme.
TEST_F(CompanyProfilePages, ProfileFillsTheInvestment)
{
    server.Answer("/q/pr?s=ABC", qxtest::Ok(ProfilePage("www.alpha.example", "Technology")));
    CInvestment inv;
    inv.SetSymbol("ABC");
    // Starts with another code, so that the 9 expected below can only come from the page's
    // "Technology".
    inv.SectorCode = 3;
    ASSERT_TRUE(inv.UpdateCompanyProfile(nullptr, 0, 0));
    EXPECT_NE(inv.Summary.Find("Business Summary:\r\n"), -1);
    EXPECT_EQ(inv.Name, CString("Alpha Inc"));
    EXPECT_EQ(inv.Contact.CompanyName, CString("Alpha Inc"));
    EXPECT_EQ(inv.Contact.Address.Street, CString("1 Main St"));
    EXPECT_EQ(inv.Contact.Address.City, CString("Redmond"));
    EXPECT_EQ(inv.Contact.Address.State, CString("WA"));
    EXPECT_EQ(inv.Contact.Address.Zip, CString("98052"));
    EXPECT_EQ(inv.Contact.Phone, 4255551234);
    EXPECT_EQ(inv.Contact.Fax, 4255559999);
    EXPECT_EQ(inv.Contact.Website, CString("http://www.alpha.example"));
    EXPECT_EQ(inv.Contact.EMail, CString("investor-relations@alpha.example"));
    EXPECT_EQ(inv.Industry, CString("Software"));
    EXPECT_EQ(inv.SectorCode, 9);
    EXPECT_EQ(inv.EmployeeCount, 1200);
    EXPECT_EQ(inv.Contact.FromProfile, 1);
}

// A sector that is not recognised leaves the old code in place, and a javascript address is stored
// as empty. Neither makes the update fail.
TEST_F(CompanyProfilePages, UnknownSectorKeepsTheCodeAndForeignSchemesAreDropped)
{
    server.Answer("/q/pr?s=ABC", qxtest::Ok(ProfilePage("javascript:alert(1)", "N/A")));
    CInvestment inv;
    inv.SetSymbol("ABC");
    inv.SectorCode = 3;
    ASSERT_TRUE(inv.UpdateCompanyProfile(nullptr, 0, 0));
    EXPECT_EQ(inv.SectorCode, 3);
    EXPECT_EQ(inv.Contact.Website, CString(""));
}

// The first call has no symbol; the second has one, but a security type of 1. Both are refused,
// and no server is set up for them.
TEST(CompanyProfile, OnlyStocks)
{
    CInvestment inv;
    EXPECT_FALSE(inv.UpdateCompanyProfile(nullptr, 0, 0));
    inv.SetSymbol("ABC");
    inv.SecurityType = 1;
    EXPECT_FALSE(inv.UpdateCompanyProfile(nullptr, 0, 0));
}

namespace {

// A stock profile page without the business summary's marker (the fund form has none either).
const char kProfileWithoutSummary[] = "<html><body><h1>Profile</h1><p>No summary here</p></body></html>";

// The regional page has no "Business Summary" heading. Its text follows the cell with align="left"
// colspan="3", which is the start that ParseSummary looks for once CountryCode is 1. Address,
// sector and employees stand in table cells behind their labels.
std::string CountryCodeProfilePage()
{
    std::string page = "<html><body>Profile<td class=\"yfnc_modtitlew1\"><b>Beta Ltd</b></td>"
                       "<table><tr><td>Address:</td><td class=\"yfnc_tabledata1\">10 Raffles Place<br>"
                       "Singapore 048616</td></tr>"
                       "<tr><td>Sector:</td><td>Technology</td></tr><tr><td>Industry:</td><td>Semiconductors</td></tr>"
                       "<tr><td>Number of Employees:</td><td class=\"yfnc_tabledata1\">2,500<nobr></td></tr></table>"
                       "<td align=\"left\" colspan=\"3\"><p>";
    page.append(150, 'b');
    page.append("</p></td></body></html>");
    return page;
}

} // namespace

// The portal is named by a host that only the proxy serves: every page the update fetches must
// go through the proxy settings it was given, the regional form included.
TEST(CompanyProfileProxy, RegionalFormIsTriedThroughTheGivenProxy)
{
    qxtest::LoopbackHttpServer proxyServer;
    // A proxy is asked for the full address, so the answers are registered with scheme and host.
    // The first page lacks the marker, which makes ParseSummary change to the country-code form;
    // that request goes to the "sg." host with the symbol in lower case.
    proxyServer.Answer("http://portal.localhost/q/pr?s=ABC.SI", qxtest::Ok(kProfileWithoutSummary));
    proxyServer.Answer("http://sg.portal.localhost/q/pr?s=abc.si", qxtest::Ok(CountryCodeProfilePage()));
    SetPortalHost("http://portal.localhost");
    TProxySettings proxy;
    proxy.m_bUseProxy = 1;
    proxy.m_strProxyServer = ("127.0.0.1:" + std::to_string(proxyServer.Port())).c_str();

    CInvestment inv;
    inv.SetSymbol("ABC.SI");
    const BOOL used = inv.UpdateCompanyProfile(&proxy, 0, 0);
    // Set before the assertion, because a failing ASSERT_TRUE leaves the test at once and the host
    // would stay set for the tests after it.
    SetPortalHost("");
    ASSERT_TRUE(used);
    EXPECT_EQ(inv.Summary, CString("Business Summary:\r\n") + CString(std::string(150, 'b').c_str()) + "\r\n\r\n");
    EXPECT_EQ(inv.Name, CString("Beta Ltd"));
    EXPECT_EQ(inv.Contact.Address.Street, CString("10 Raffles Place"));
    EXPECT_EQ(inv.SectorCode, 9);
    EXPECT_EQ(inv.Industry, CString("Semiconductors"));
    EXPECT_EQ(inv.EmployeeCount, 2500);
    // One request for each form of the page: the name, address and employees are read from the
    // page already fetched for the summary.
    ASSERT_EQ(proxyServer.RequestCount(), 2u);
}

// The update reads three pages in turn: the profile of OLD has no summary, its quote page names
// NEW as the new symbol, and the profile of NEW then supplies the data.
TEST_F(CompanyProfilePages, ChangedSymbolIsFlaggedAndItsProfileUsed)
{
    server.Answer("/q/pr?s=OLD", qxtest::Ok(kProfileWithoutSummary));
    server.Answer("/q?s=OLD", qxtest::Ok("<body>Changed Ticker Symbol OLD has changed to <b>NEW</b></body>"));
    server.Answer("/q/pr?s=NEW", qxtest::Ok(ProfilePage("www.new.example", "Technology")));
    CInvestment inv;
    inv.SetSymbol("OLD");
    ASSERT_TRUE(inv.UpdateCompanyProfile(nullptr, 0, 0));
    EXPECT_EQ(inv.SymbolChanged, 1);
    EXPECT_EQ(inv.Symbol, CString("OLD")); // the caller decides whether to take the new symbol
    EXPECT_NE(inv.Summary.Find("Business Summary:\r\n"), -1);
    EXPECT_EQ(inv.Contact.Website, CString("http://www.new.example"));

    // An unchanged symbol with no usable page: the flag is cleared again and nothing but the
    // summary note changes.
    server.Answer("/q?s=OLD", qxtest::Ok("<body>Last Trade: 10.00</body>"));
    CInvestment plain;
    plain.SetSymbol("OLD");
    // Set beforehand, so that the 0 expected below shows that the update clears the flag.
    plain.SymbolChanged = 1;
    EXPECT_FALSE(plain.UpdateCompanyProfile(nullptr, 0, 0));
    EXPECT_EQ(plain.SymbolChanged, 0);
    EXPECT_EQ(plain.Summary, CString("Summary Not Available\r\n"));
    EXPECT_EQ(plain.Contact.Website, CString(""));
}

// Covers the contact page twice, first by a direct call and then as part of the profile update.
TEST_F(CompanyProfilePages, ContactPageFillsOnlyWhatIsMissing)
{
    // The contact page comes through the investment's own link table.
    const std::string page = "<table><tr><td><div>Phone:</div></td><td><div>206-555-0100</div></td></tr></table>"
                             "Email: <a href=\"#\">ir@alpha.example</a> Website: <a href=\"#\">alpha.example</a>";
    server.Answer("/contact?s=ABC", qxtest::Ok(page));
    struct Case {
        const char *phone, *email, *website;
        const char *wantPhone, *wantEmail, *wantWebsite;
    } cases[] = {
        {"", "", "", "206-555-0100", "ir@alpha.example", "alpha.example"},
        {"1", "", "kept.example", "1", "ir@alpha.example", "kept.example"},
    };
    for (const Case& c : cases) {
        CInvestment inv;
        inv.SetSymbol("ABC");
        // The "%s" takes the symbol, so the address asked for ends in "/contact?s=ABC", the path
        // answered above.
        inv.Links.SetOverride(kContactPageLink, (server.Origin() + "/contact?s=%s").c_str());
        CString phone = c.phone, email = c.email, website = c.website;
        inv.UpdateContactFromWeb(nullptr, phone, email, website);
        EXPECT_EQ(phone, CString(c.wantPhone));
        EXPECT_EQ(email, CString(c.wantEmail));
        EXPECT_EQ(website, CString(c.wantWebsite));
    }

    // Through the profile update: asked for, the contact page fills the e-mail the profile page
    // lacks; not asked for, it is not fetched.
    std::string profile = ProfilePage("www.alpha.example", "Technology");
    const size_t email = profile.find("Email:");
    // With the label changed, the address is still in the page but is no longer found as an
    // e-mail, which leaves that field for the contact page.
    profile.replace(email, 6, "Mail:");
    server.Answer("/q/pr?s=ABC", qxtest::Ok(profile));
    for (int fetchContact : {0, 1}) {
        CInvestment inv;
        inv.SetSymbol("ABC");
        inv.Links.SetOverride(kContactPageLink, (server.Origin() + "/contact?s=%s").c_str());
        // The server goes on counting through both rounds, so each round compares with the count
        // at its own start.
        const size_t before = server.RequestCount();
        ASSERT_TRUE(inv.UpdateCompanyProfile(nullptr, fetchContact, 0));
        EXPECT_EQ(inv.Contact.EMail, CString(fetchContact ? "ir@alpha.example" : "")) << fetchContact;
        // The contact page offers 206-555-0100, but the number from the profile page came first
        // and stays in both rounds.
        EXPECT_EQ(inv.Contact.Phone, 4255551234) << fetchContact;
        // The profile page takes one request, and the contact page adds the second when it is
        // asked for.
        EXPECT_EQ(server.RequestCount() - before, fetchContact ? 2u : 1u);
    }
}
