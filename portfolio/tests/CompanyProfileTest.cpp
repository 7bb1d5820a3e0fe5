#include <gtest/gtest.h>

#include <string>

#include "foundation/ServiceHosts.h"
#include "platform/core/Registry.h"
#include "platform/net/tests/LoopbackHttpServer.h"
#include "portfolio/tests/PortalHost.h"
#include "portfolio/Investment.h"
#include "portfolio/WebInfos.h"

namespace {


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
    CString kept = "1";
    CInvestment::FillContactFromPage(lower, page, kept, email, website, 0);
    EXPECT_EQ(kept, CString("1"));
}

class CompanyProfilePages : public ::testing::Test {
protected:
    void SetUp() override { SetPortalHost(server.Origin()); }
    void TearDown() override { SetPortalHost(""); }
    qxtest::LoopbackHttpServer server;
};

TEST_F(CompanyProfilePages, ProfileFillsTheInvestment)
{
    server.Answer("/q/pr?s=ABC", qxtest::Ok(ProfilePage("www.alpha.example", "Technology")));
    CInvestment inv;
    inv.SetSymbol("ABC");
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

TEST(CompanyProfile, OnlyStocks)
{
    CInvestment inv;
    EXPECT_FALSE(inv.UpdateCompanyProfile(nullptr, 0, 0));
    inv.SetSymbol("ABC");
    inv.SecurityType = 1;
    EXPECT_FALSE(inv.UpdateCompanyProfile(nullptr, 0, 0));
}
