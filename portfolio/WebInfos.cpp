/*
 * Fetches a symbol's profile page, finds the text behind a start marker and leaves it, under a
 * title, in the request's Result. Both public parse calls run the same loop, which may fetch
 * again, change to the country-code form or read a table instead, and which keeps its state in the
 * request it was given. The start markers begin with the defaults of the class; the constructor
 * then reads a configuration file that may replace some of them.
 */
#include "portfolio/WebInfos.h"

#include <string>

#include "foundation/base/Scrambler.h"
#include "foundation/base/StringHelpers.h"
#include "foundation/files/PathHelpers.h"
#include "foundation/market/SymbolMarkets.h"
#include "foundation/net/HtmlExtraction.h"
#include "foundation/net/OnlineChecks.h"
#include "foundation/net/WebFetchlink.h"
#include "foundation/net/WebLinks.h"
#include "platform/core/ArchiveException.h"
#include "platform/core/File.h"

namespace {
constexpr char kFileTag[13] = {'W', 'e', 'b', 'I', 'n', 'f', 'o', 'F', 'i', 'l', 'e', 0, 0};
// Only the 11 letters are compared; the two zero bytes behind them belong to the 13 bytes written
// and read but are not checked.
constexpr int kTagCompared = 11;
// A text must be longer than this to be taken as a summary: 100 characters are still too short,
// 101 are enough.
constexpr int kShortSummary = 100;

} // namespace

CString LowerCaseCopy(const CString& text)
{
    CString lower = text;
    lower.MakeLower();
    return lower;
}

CWebInfos::CWebInfos()
{
    // The result can be ignored: when no file is read, the markers keep the values given in the
    // class.
    LoadConfig(CString());
}

CString CWebInfos::DefaultConfigPath()
{
    return GetProgramDataFolder() + "WebInfos.cfg";
}

// Copies the texts of kinds 0 and 3 into their own fields. Of two markers of one kind the later
// wins, and a kind missing from the list leaves its field as it was. The fund marker has no kind
// here, so a file does not change it.
void CWebInfos::ApplyMarkers()
{
    for (const TWebInfoMarker& m : Markers) {
        if (m.Kind == 0) BusinessMarker = m.Text;
        if (m.Kind == 3) LastTradeMarker = m.Text;
    }
}

// Both directions must keep the same order: tag, version, count, then the kind and the scrambled
// text of each marker.
BOOL CWebInfos::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.Write(kFileTag, sizeof(kFileTag));
        ar << Version << static_cast<int>(Markers.size());
        for (const TWebInfoMarker& m : Markers) ar << m.Kind << ScrambleString(m.Text);
        return TRUE;
    }
    char tag[sizeof(kFileTag)] = {};
    if (ar.Read(tag, sizeof(tag)) != sizeof(tag) || std::string(tag, kTagCompared) != std::string(kFileTag, kTagCompared))
        return FALSE;
    int version = 0, count = 0;
    ar >> version >> count;
    if (version < 1 || count < 0) return FALSE;
    // The markers are gathered in a local list, so an archive exception halfway, which LoadConfig
    // catches, leaves Version, Markers and the texts in use untouched.
    std::vector<TWebInfoMarker> markers;
    for (int i = 0; i < count; ++i) {
        TWebInfoMarker m;
        CString text;
        ar >> m.Kind >> text;
        m.Text = UnscrambleString(text);
        markers.push_back(m);
    }
    Version = version;
    Markers = std::move(markers);
    ApplyMarkers();
    return TRUE;
}

BOOL CWebInfos::LoadConfig(const CString& given)
{
    const CString path = given.IsEmpty() ? DefaultConfigPath() : given;
    CFile file;
    if (!file.Open(path, CFile::modeRead)) return FALSE;
    try {
        CArchive ar(&file, CArchive::load, 4096);
        return Serialize(ar);
    } catch (const CArchiveException&) {
        return FALSE; // a short or foreign file leaves the built-in markers
    }
}

BOOL CWebInfos::SaveConfig(const CString& given)
{
    const CString path = given.IsEmpty() ? DefaultConfigPath() : given;
    CFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite)) return FALSE;
    CArchive ar(&file, CArchive::store, 4096);
    Serialize(ar);
    // Close writes out what the archive still buffers; the file is declared before it and so is
    // still open at this point.
    ar.Close();
    return TRUE;
}

BOOL CWebInfos::FetchPage(CWebLinks& links, const CString& symbol, int link, int countryCode, int capacity,
                          const TProxySettings* proxy, CString& page)
{
    TWebLinkQuery query(symbol, link, countryCode, 0, 0);
    const CString url = links.GetLinkURL(query);
    if (url.IsEmpty()) return FALSE;
    CWebRequest request;
    if (!request.AllocBuffer(capacity > 0 ? capacity : 100000)) return FALSE;
    request.m_strURL = url;
    if (proxy) request.m_Proxy.Set(*proxy);
    if (!CWebFetchlinkImp().Retrieve(&request) || request.m_nBytesRead <= 0) return FALSE;
    // The byte count bounds the copy, so the buffer needs no closing zero. The assignment takes a
    // C string, so anything behind a zero byte in the page is dropped.
    page = std::string(reinterpret_cast<const char*>(request.m_pBuffer), static_cast<size_t>(request.m_nBytesRead)).c_str();
    return TRUE;
}

// The heading stands in one table and its text in the next. A heading in the last table still
// gives TRUE, with an empty text, which ParseSummary then handles as a short one.
BOOL CWebInfos::FindBusinessSummaryTable(const TProfileRequest& request, CString& out) const
{
    out.Empty();
    CStringArray tables;
    SplitHtmlTables(request.Page, tables);
    for (int i = 0; i < tables.GetSize(); ++i) {
        if (tables[i].Find("BUSINESS SUMMARY") < 0) continue;
        if (i + 1 < tables.GetSize()) {
            out = tables[i + 1];
            HtmlToPlainText(out);
            out.Trim();
        }
        return TRUE;
    }
    return FALSE;
}

// Each pass fetches a page if needed and looks for the summary. It ends with a long enough text,
// with a page that has none, or when the tries are used up; the other cases empty the page, set
// Fetch to 1 and go round again.
BOOL CWebInfos::ParseSummary(TProfileRequest& request, const CString& marker, const char* end, const char* prefix,
                             bool tableFallback)
{
    for (;;) {
        if (request.Fetch == 1 || request.Page.IsEmpty()) {
            request.Page.Empty();
            if (!FetchPage(Links, request.Symbol, kProfilePageLink, request.CountryCode, request.PageCapacity,
                           &request.Proxy, request.Page))
                return FALSE;
        }
        // The country-code form is searched by its cell layout, so the marker passed in has no
        // effect there.
        const CString start = request.CountryCode ? CString("align=\"left\" colspan=\"3\">") : marker;
        CString text;
        BOOL found = ExtractTaggedText(text, LowerCaseCopy(request.Page), request.Page, LowerCaseCopy(start), end, 0, 0, 0, 1);
        if (!found || text.IsEmpty()) {
            const int market = GetMarketFromSymbol(request.Symbol);
            if (tableFallback && market == 3) {
                found = FindBusinessSummaryTable(request, text);
            } else if (!request.CountryCode && market != 0 && MarketUsesCountryCode(market)) {
                // This change happens at most once, since CountryCode is then 1 and the condition
                // fails. It does not count as a try.
                request.CountryCode = 1;
                request.Page.Empty();
                request.Fetch = 1;
                continue;
            }
            if (!found) return FALSE;
        }
        if (text.GetLength() > kShortSummary) {
            UnescapeWebText(text);
            text.Trim();
            request.Result = CString(prefix) + text + "\r\n\r\n";
            return TRUE;
        }
        // A short text is final when the page is no profile or says that it has none. Otherwise
        // the page is fetched again.
        if (request.Page.Find("Profile") < 0 || request.Page.Find("There is no Profile data available") >= 0) {
            request.Result = "Summary Not Available\r\n";
            return FALSE;
        }
        request.Page.Empty();
        request.Fetch = 1;
        // Retries starts at 0, so the sixth short page gives up. The count stays in the request
        // and carries over if the same request is parsed again.
        if (++request.Retries >= kMaxTries) {
            request.Result = "Cannot Retrieve Data";
            return FALSE;
        }
    }
}

BOOL CWebInfos::ParseBusinessSummary(TProfileRequest& request)
{
    return ParseSummary(request, BusinessMarker, "/p", "Business Summary:\r\n", true);
}

BOOL CWebInfos::ParseFundSummary(TProfileRequest& request)
{
    return ParseSummary(request, FundMarker, "/td", "Fund Summary:\r\n", false);
}
