// The investment's company profile and contact details from the finance portal's pages.
#include <cstdlib>
#include <string>

#include "foundation/base/EnumNames.h"
#include "foundation/base/StringHelpers.h"
#include "foundation/market/SymbolMarkets.h"
#include "foundation/net/HtmlExtraction.h"
#include "foundation/net/OnlineChecks.h"
#include "portfolio/Investment.h"
#include "portfolio/WebInfos.h"

namespace {

// The text of page between start and end, both found in the lower-case copy: the end given as
// "br" or "/a" stands for the tag "<br" or "</a". Tags removed and trimmed; empty when either is
// missing.
CString Between(const CString& lower, const CString& page, const char* start, const char* end, int from = 0)
{
    // Positions are found in the lower-case copy and used on page, so both must match character
    // for character in length. With start "sector:" and end "/a", a page holding "Sector: Energy"
    // in front of a closing link tag gives "Energy".
    const std::string l = lower.GetString();
    const std::string s = start;
    const size_t a = l.find(s, static_cast<size_t>(from));
    if (a == std::string::npos) return CString();
    std::string e = end;
    if (e.find('<') == std::string::npos) e = "<" + e;
    const size_t b = l.find(e, a + s.size());
    if (b == std::string::npos) return CString();
    CString text = page.Mid(static_cast<int>(a + s.size()), static_cast<int>(b - a - s.size()));
    HtmlToPlainText(text);
    text.Trim();
    return text;
}

// Looks for the anchor first and then for the next data cell behind it, so a number in an earlier
// cell is not picked up. Thousands commas are removed because atoi stops at the first non-digit:
// "12,500" would read as 12. A missing anchor, a missing cell or text without leading digits gives
// 0.
int IntegerAfter(const CString& lower, const CString& page, const char* anchor, const char* end)
{
    const int a = lower.Find(anchor);
    if (a < 0) return 0;
    const int cell = lower.Find("tabledata1\">", a);
    if (cell < 0) return 0;
    CString text = Between(lower, page, "tabledata1\">", end, cell);
    text.Replace(",", "");
    return std::atoi(text.GetString());
}

// The scheme of an address ("javascript" of "javascript:..."), empty when there is none; a
// host followed by a port ("example.com:8080") has none.
CString SchemeOf(const CString& url)
{
    int i = 0;
    const int n = url.GetLength();
    auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (n == 0 || !alpha(url[0])) return CString();
    while (i < n && (alpha(url[i]) || (url[i] >= '0' && url[i] <= '9') || url[i] == '+' || url[i] == '-' || url[i] == '.'))
        ++i;
    if (i >= n || url[i] != ':') return CString();
    int j = i + 1;
    while (j < n && url[j] >= '0' && url[j] <= '9') ++j;
    // In "example.com:8080" the digits behind the colon reach the end of the text, so the colon
    // marks a port. "javascript:" has no digit there and goes on as a scheme.
    if (j > i + 1 && (j == n || url[j] == '/')) return CString(); // a port
    return url.Left(i);
}

} // namespace

CString CleanWebsite(const CString& found)
{
    CString site = found;
    site.Trim();
    if (site.IsEmpty()) return site;
    CString scheme = SchemeOf(site);
    scheme.MakeLower();
    if (scheme.IsEmpty()) return CString("http://") + site;
    return scheme == "http" || scheme == "https" ? site : CString();
}

// Fills just the fields that are still empty, so it can run on a second page without replacing
// what the first one gave. tableForm selects the markup in which the phone label is searched.
void CInvestment::FillContactFromPage(const CString& lower, const CString& page, CString& phone, CString& email,
                                      CString& website, int tableForm)
{
    if (phone.IsEmpty()) {
        phone = tableForm ? Between(lower, page, "phone:</div></td>", "/div") : Between(lower, page, "phone:", "br");
        const int gap = phone.Find("  ");
        // Two spaces in a longer phone text mark where something else begins: a 12-character
        // number followed by two spaces and more text keeps its first 12 characters.
        if (phone.GetLength() > 13 && gap >= 0) phone = phone.Left(gap);
    }
    if (email.IsEmpty()) {
        CString found = Between(lower, page, "email:", "/a");
        if (!found.IsEmpty() && found.Find("NA") < 0) {
            found.Replace("relatinos", "relations");
            email = found;
        }
    }
    if (website.IsEmpty()) {
        const CString found = Between(lower, page, "website:", "/a");
        if (!found.IsEmpty() && found.Find("NA") < 0) website = found;
    }
}

void CInvestment::UpdateContactFromWeb(const TProxySettings* proxy, CString& phone, CString& email, CString& website)
{
    CString page;
    if (!CWebInfos::FetchPage(Links, Symbol, kContactPageLink, 0, 150000, proxy, page)) return;
    FillContactFromPage(LowerCaseCopy(page), page, phone, email, website, 1);
}

// Tries the symbol, then a changed symbol reported by the online check, then the fund summary. The
// page is parsed into locals that are stored under Lock. An empty symbol or a nonzero SecurityType
// gives FALSE, and so does a page without usable text, unless its title supplied a missing name.
BOOL CInvestment::UpdateCompanyProfile(const TProxySettings* proxy, int fetchContact, int useCountryCode)
{
    if (Symbol.IsEmpty() || SecurityType != 0) return FALSE;
    const int market = GetMarket();
    if (market == 30) useCountryCode = 1;
    SymbolChanged = 0;

    TProfileRequest request(Symbol);
    if (proxy) request.Proxy = *proxy;
    request.CountryCode = useCountryCode;
    CWebInfos infos;
    BOOL found = infos.ParseBusinessSummary(request);
    if (!found) {
        CString symbol = Symbol;
        if (CheckTickerSymbolOnline(symbol, proxy, FALSE, nullptr) == 2) {
            SymbolChanged = 1;
            request.Symbol = symbol;
            found = infos.ParseBusinessSummary(request);
        }
        if (!found) {
            request.Fetch = 0;
            found = infos.ParseFundSummary(request);
        }
    }
    // Read from the request after the parse calls, not from the argument. It chooses between the
    // table layout and the link layout for the fields below.
    const bool countryForm = request.CountryCode != 0;
    const CString& page = request.Page;
    const CString lower = LowerCaseCopy(page);
    const CString title = Between(lower, page, "class=\"yfnc_modtitlew1\"><b>", "/b");

    // A result of 24 characters or fewer counts as no summary. Country-code pages of a nonzero
    // market still go on when the page has at least 100 characters, because the other fields can
    // be read without a summary.
    if (!(request.Result.GetLength() > 24 || (countryForm && market != 0 && page.GetLength() >= 100))) {
        CSingleLock lock(&Lock, TRUE);
        if (Summary.Find("Not Available") < 0) Summary += "Summary Not Available\r\n";
        if (!Name.IsEmpty()) return FALSE;
        Name = title;
        return !Name.IsEmpty();
    }

    // Everything is parsed into locals first and stored under the lock at the end.
    CString index, sector, industry, fax, phone, email, website, street, city, state, zip;
    int employees = 0;
    if (countryForm) {
        index = Between(lower, page, "index:</td>", "/td");
        sector = Between(lower, page, "sector:</td>", "/td");
        industry = Between(lower, page, "industry:</td>", "/td");
        fax = Between(lower, page, "fax:</td>", "/td");
        if (fax.IsEmpty()) fax = Between(lower, page, "fax: ", "<br>");
        employees = IntegerAfter(lower, page, "number of employees:</td>", "<nobr>");
    } else {
        index = Between(lower, page, "index membership:", "/a");
        sector = Between(lower, page, "sector:", "/a");
        industry = Between(lower, page, "industry:", "/a");
        fax = Between(lower, page, "fax: ", "br");
        employees = IntegerAfter(lower, page, "employees", "</td>");
    }
    FillContactFromPage(lower, page, phone, email, website, countryForm ? 1 : 0);
    if (countryForm && phone.IsEmpty()) phone = Between(lower, page, "phone:</td>", "/td");
    if (fetchContact == 1 && market == 0 && (phone.IsEmpty() || email.IsEmpty() || website.IsEmpty()))
        UpdateContactFromWeb(proxy, phone, email, website);

    CString company = title;
    company.Trim();
    if (!company.IsEmpty()) {
        CString marker;
        if (countryForm)
            marker = "address:</td><td class=\"yfnc_tabledata1\">";
        else
            marker.Format("%s</b><br>", company.GetString());
        CString lowerMarker = marker;
        lowerMarker.MakeLower();
        const int at = lower.Find(lowerMarker);
        // One more attempt with the country-code form when the address marker is missing. Passing
        // 1 for useCountryCode makes this condition false in the nested run, so the recursion ends
        // after one level. Lock is not held here yet.
        if (at < 0 && !useCountryCode && !countryForm && market != 0) return UpdateCompanyProfile(proxy, fetchContact, 1);
        if (at >= 0) {
            // For the title "Acme" the marker is 12 characters long; found at 0, the street starts
            // at 12. A street of 9 characters puts the break at 21, and the city line starts
            // behind that 4-character tag, at 25.
            const int from = at + marker.GetLength();
            const int br = lower.Find("<br>", from);
            if (br >= 0) {
                street = page.Mid(from, br - from);
                street.Trim();
                const char* cityEnd = countryForm ? "</td>" : "<br>";
                const int end = lower.Find(cityEnd, br + 4);
                if (end >= 0) {
                    CString line = page.Mid(br + 4, end - br - 4);
                    line.Trim();
                    ParseCityStateZip(line, city, state, zip, market);
                }
            }
        }
    }
    website = CleanWebsite(website);
    if (index.IsEmpty() || index.Find("N/A") >= 0) index = "N/A";
    if (sector.Find("N/A") >= 0) sector = "N/A";
    if (industry.Find("N/A") >= 0) industry = "N/A";
    const int sectorCode = sector == "N/A" ? -1 : GetSectorFromName(LowerCaseCopy(sector));

    CSingleLock lock(&Lock, TRUE);
    if (request.Result.GetLength() > 0) {
        if (Summary == "Summary Not Available\r\n" && found) Summary.Empty();
        if (Summary.Find("Business Summary") < 0 && Summary.Find("Fund Summary") < 0) Summary += request.Result;
    }
    if (Name.IsEmpty() && !company.IsEmpty()) Name = company;
    if (sectorCode >= 0) SectorCode = sectorCode;
    EmployeeCount = employees;
    Contact.FromProfile = 1;
    if (!index.IsEmpty()) IndexMembership = index;
    if (!industry.IsEmpty()) Industry = industry;
    if (!company.IsEmpty()) Contact.CompanyName = company;
    // The address is replaced as a whole, and only when a street was found, so an old city or zip
    // cannot end up beside a new street.
    if (!street.IsEmpty()) {
        Contact.Address.Street = street;
        Contact.Address.City = city;
        Contact.Address.State = state;
        Contact.Address.Zip = zip;
    }
    if (!email.IsEmpty()) Contact.EMail = email;
    if (!website.IsEmpty()) Contact.Website = website;
    if (!phone.IsEmpty()) Contact.Phone = ParsePhoneNumber(phone, nullptr);
    if (!fax.IsEmpty()) Contact.Fax = ParsePhoneNumber(fax, nullptr);
    return TRUE;
}
