#include "foundation/net/WebLinks.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <iterator>

#include "foundation/base/Scrambler.h"
#include "foundation/files/ArchiveTag.h"
#include "foundation/files/PathHelpers.h"
#include "foundation/market/SymbolMarkets.h"
#include "foundation/market/SymbolRules.h"
#include "foundation/net/ServiceHosts.h"
#include "foundation/system/ProcessLaunch.h"
#include "platform/core/File.h"
#include "platform/core/FileStatus.h"
#include "platform/core/Messages.h"

namespace {

enum Builder {
    kPattern,
    kComponents,
    kChart,
    kLookup,
    kHistory,
    kNews,
    kFixed,
    kMulti,
    kEarnings,
    kOrder,
    kNone
};

struct LinkDef {
    const char* name;
    eServiceHost host;
    const char* path; // nullptr: no pattern of its own
    Builder builder;
};

constexpr const char* kQuotesPath = "/d/quotes.csv?s=%s&f=sl1d1t1c1ohgv&e=.csv";

constexpr LinkDef kLinks[QX_WEB_LINK_COUNT] = {
    {"URLAnalystEstimates", HOST_PORTAL, "/q/ae?s=%s", kPattern},
    {"URLAnalystOpinion", HOST_PORTAL, "/q/ao?s=%s", kPattern},
    {"URLBalanceSheetAnnual", HOST_PORTAL, "/q/bs?s=%s&annual", kPattern},
    {"URLBalanceSheetQuarterly", HOST_PORTAL, "/q/bs?s=%s", kPattern},
    {"URLCashFlowAnnual", HOST_PORTAL, "/q/cf?s=%s&annual", kPattern},
    {"URLCashFlowQuarterly", HOST_PORTAL, "/q/cf?s=%s", kPattern},
    {"URLChart", HOST_PORTAL, nullptr, kChart},
    {"URLCompetitors", HOST_PORTAL, "/q/co?s=%s", kPattern},
    {"URLComponentsIndex", HOST_PORTAL, "/q/cp?s=%s", kComponents},
    {"URLComponentsStock", HOST_PORTAL, "/q/ct?s=%s", kComponents},
    {"URLIncomeStatementAnnual", HOST_PORTAL, "/q/is?s=%s&annual", kPattern},
    {"URLIncomeStatementQuarterly", HOST_PORTAL, "/q/is?s=%s", kPattern},
    {"URLIndustry", HOST_PORTAL, "/q/in?s=%s", kPattern},
    {"URLInsider", HOST_PORTAL, "/q/it?s=%s", kPattern},
    {"URLKeyStatistics", HOST_PORTAL, "/q/ks?s=%s", kPattern},
    {"URLMajorHolders", HOST_PORTAL, "/q/mh?s=%s", kPattern},
    {"URLMessageBoard", HOST_PORTAL_MESSAGE_BOARD, "/?action=q&board=%s", kPattern},
    {"URLMessages", HOST_PORTAL, "/q/mb?s=%s", kPattern},
    {"URLMFHoldings", HOST_PORTAL, "/q/hl?s=%s", kPattern},
    {"URLMFPerformance", HOST_PORTAL, "/q/pm?s=%s", kPattern},
    {"URLMFPurchaseInfo", HOST_PORTAL, "/q/pi?s=%s", kPattern},
    {"URLMFRisk", HOST_PORTAL, "/q/rk?s=%s", kPattern},
    {"URLNews", HOST_PORTAL, "/q/h?s=%s", kPattern},
    {"URLProfile", HOST_PORTAL, "/q/pr?s=%s", kPattern},
    {"URLProfileSecondarySource", HOST_SECOND_FINANCE, "/eqsnaps/index.cfm?story=profile&symbol=%s",
     kPattern},
    {"URLSECFilings", HOST_PORTAL, "/q/sec?s=%s", kPattern},
    {"URLSummary", HOST_PORTAL, "/q?s=%s", kPattern},
    {"URLFindStockSymbol", HOST_PORTAL, "/lookup?", kLookup},
    {"URLForeignHistoryData", HOST_PORTAL_CHART, nullptr, kHistory},
    {"URLYahooHistoryData", HOST_PORTAL_CHART, "/table.csv?s=%s", kHistory},
    {"URLGoogleHistoryData", HOST_SECOND_FINANCE, "/finance/historical?q=%s", kHistory},
    {"URLNewsLinks", HOST_PORTAL, "/dnh?s=%s&n=%i", kNews},
    {"URLSectorAnalysis", HOST_PORTAL_BUSINESS, "/p/s_conameu.html", kFixed},
    {"URLIndustryAnalysis", HOST_PORTAL_BUSINESS, "/p/sum_conameu.html", kFixed},
    {"URLStockScreener", HOST_PORTAL_SCREENER, "/stocks.html", kFixed},
    {"URLQuote", HOST_PORTAL, kQuotesPath, kPattern},
    {"URLMultiQuote", HOST_PORTAL, kQuotesPath, kMulti},
    {"URLUSEarningsCalendar", HOST_PORTAL_BUSINESS, "/research/earncal/%s.html", kEarnings},
    {"URLUSEarningsSurprise", HOST_EARNINGS, "/research/earnings/today_eps.php", kFixed},
    {"URLIQFeedSignUp", HOST_MAKER, "/DataProviders/IQFeed.aspx", kFixed},
    {"URLOnlineZEVATutorials", HOST_MAKER, "/Tutorials/ZEVATutorialTopics.aspx?REF=ZEVA", kFixed},
    {"URLOnlineZEVATutorialsCSV", HOST_MAKER, "/Tutorials/Tutorials.aspx", kFixed},
    {"URLAmeritradeOrder", HOST_FIRST_BROKER,
     "/cgi-bin/apps/u/"
     "EquityTrade?snapid=snap&symbol=%s&action=Q&orderstring=action=%s~quantity=%i~spinstructions=%s~"
     "symbol=%s~routing=auto~ordtype=limit~expire=day~price=%0.2f~actprice=~tsparam=~exmonth=~exday=~exyear=~"
     "displaysize=~makerid=~rapidtext=~collisionid=%s~=Submit%%20Query&attached=false&source=NN",
     kOrder},
    {"URLETradeOrder", HOST_SECOND_BROKER,
     "/e/t/invest/"
     "socreateentry?ordertype=%i&numshares=%i&symbol=%s&pricetype=%i&limitprice=%0.2f&term=%i&aon=%i",
     kOrder},
};

constexpr const char* kChartWithMarketPath = "/q/ta?s=%s";
constexpr const char* kChartPath = "/echarts?s=%s#chart1:symbol=%s";
constexpr int kHighestPlainStoredLink = 38;
constexpr int kMaxNewsLinks = 15;
constexpr char kFileTag[14] = {'W', 'e', 'b', 'L', 'i', 'n', 'k', 's', 'F', 'i', 'l', 'e', '\0', '\0'};

bool InRange(int link)
{
    return link >= 0 && link < QX_WEB_LINK_COUNT;
}

// The conversion letters of a printf pattern, "%%" skipped; '?' marks a '*' or a broken one.
std::string Conversions(const char* pattern)
{
    std::string letters;
    for (const char* p = pattern; *p; ++p) {
        if (*p != '%') continue;
        if (p[1] == '%') {
            ++p;
            continue;
        }
        ++p;
        while (*p && std::strchr("-+ #0123456789.hlLqjzt*", *p)) {
            if (*p == '*') letters += '?';
            ++p;
        }
        if (!*p) {
            letters += '?';
            break;
        }
        letters += *p;
    }
    return letters;
}

bool IsFormatted(Builder b)
{
    return b != kFixed && b != kLookup && b != kNone && b != kChart;
}

struct tm LocalParts(long long t)
{
    const time_t tt = static_cast<time_t>(t);
    struct tm parts {};
    localtime_r(&tt, &parts);
    return parts;
}

CString PeriodPart(int period)
{
    switch (period) {
    case 1: return "&g=w";
    case 2: return "&g=m";
    case 3: return "&g=v";
    default: return "&g=d";
    }
}

// The symbol without an over-the-counter suffix.
CString WithoutOtcSuffix(const CString& symbol)
{
    if (!IsOtcSymbol(symbol)) return symbol;
    const int dot = symbol.ReverseFind('.');
    return dot < 0 ? symbol : symbol.Left(dot);
}

} // namespace

CString EncodeQueryValue(const CString& value)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (int i = 0; i < value.GetLength(); ++i) {
        const auto c = static_cast<unsigned char>(value[i]);
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out.c_str();
}

bool IsAcceptableOverride(int link, const CString& url)
{
    if (!InRange(link) || !kLinks[link].path) return false;
    for (int i = 0; i < url.GetLength(); ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        if (c < 0x20 || c > 0x7E) return false;
    }
    const bool https = url.Left(8) == "https://";
    if (!https && (url.Left(7) != "http://" || kLinks[link].host == HOST_FIRST_BROKER ||
                   kLinks[link].host == HOST_SECOND_BROKER))
        return false;
    if (!IsFormatted(kLinks[link].builder)) return true;
    const std::string found = Conversions(url.GetString());
    return found.find_first_of("n?") == std::string::npos && found == Conversions(kLinks[link].path);
}

CString GetWebLinkName(int link)
{
    return InRange(link) ? kLinks[link].name : "";
}

int FindWebLinkByName(const CString& name)
{
    for (int i = 0; i < QX_WEB_LINK_COUNT; ++i)
        if (name.CompareNoCase(kLinks[i].name) == 0) return i;
    return -1;
}

CString GetOrderActionText(const TWebLinkOrder& order)
{
    if (order.m_nBroker != 1) return CString();
    switch (order.m_nAction) {
    case 1: return "sell";
    case 2: return "sellshort";
    case 3: return "buytocover";
    default: return "buy";
    }
}

int GetOrderTypeCode(const TWebLinkOrder& order)
{
    if (order.m_nBroker == 1) return 0;
    return order.m_nAction >= 1 && order.m_nAction <= 3 ? order.m_nAction + 1 : 1;
}

int GetOrderPriceTypeCode(const TWebLinkOrder& order)
{
    if (order.m_nBroker == 1) return 0;
    return order.m_nPriceType >= 1 && order.m_nPriceType <= 3 ? order.m_nPriceType + 1 : 1;
}

int GetOrderTermCode(const TWebLinkOrder& order)
{
    if (order.m_nBroker == 1) return 0;
    return order.m_nTerm == 1 ? 2 : 3;
}

CWebLinksImp::CWebLinksImp(BOOL load)
{
    SetDefaultUrls();
    if (load) Load();
}

CWebLinksImp::~CWebLinksImp() = default;

void CWebLinksImp::SetDefaultUrls()
{
    for (int i = 0; i < QX_WEB_LINK_COUNT; ++i) {
        m_Patterns[i].Empty();
        if (!kLinks[i].path) continue;
        const CString host = GetServiceHost(kLinks[i].host);
        if (!host.IsEmpty()) m_Patterns[i] = host + kLinks[i].path;
    }
}

CString CWebLinksImp::GetDefaultFilePath()
{
    return GetProgramDataFolder() + QX_WEB_LINKS_FILE;
}

BOOL CWebLinksImp::Load(const CString& path)
{
    const CString file = path.IsEmpty() ? GetDefaultFilePath() : path;
    CFileStatus status;
    if (!CFile::GetStatus(file, status) || status.m_size == 0) return FALSE;
    try {
        CFile f;
        if (!f.Open(file, CFile::modeRead | CFile::shareDenyWrite)) return FALSE;
        CArchive ar(&f, CArchive::load, 4096);
        const BOOL ok = Serialize(ar);
        ar.Close();
        if (ok) ApplyOverrides();
        return ok;
    } catch (const CException&) {
        m_Overrides.clear();
        m_StoredEntries.clear();
        return FALSE;
    }
}

BOOL CWebLinksImp::Save(const CString& path)
{
    const CString file = path.IsEmpty() ? GetDefaultFilePath() : path;
    try {
        CFile f;
        if (!f.Open(file, CFile::modeCreate | CFile::modeWrite | CFile::shareDenyWrite)) return FALSE;
        CArchive ar(&f, CArchive::store, 4096);
        const BOOL ok = Serialize(ar);
        ar.Close();
        f.Close();
        return ok;
    } catch (const CException&) {
        return FALSE;
    }
}

BOOL CWebLinksImp::Serialize(CArchive& ar)
{
    char tag[sizeof kFileTag];
    std::memcpy(tag, kFileTag, sizeof tag);
    int version = m_nFileVersion;
    if (SerializeTagAndVersion(ar, &version, TRange<int>(1, 1), tag, sizeof tag, 0, "CWebLinksImp") !=
        kArchiveTagOk)
        return FALSE;
    if (ar.IsStoring()) {
        ar << static_cast<int>(m_StoredEntries.size());
        for (const auto& e : m_StoredEntries)
            ar << e.name << e.flag << e.url;
        return TRUE;
    }
    int count = 0;
    ar >> count;
    if (count < 0) return FALSE;
    m_StoredEntries.clear();
    m_Overrides.clear();
    for (int i = 0; i < count; ++i) {
        StoredEntry e{};
        ar >> e.name >> e.flag >> e.url;
        m_StoredEntries.push_back(e);
        m_Overrides.emplace_back(FindWebLinkByName(e.name), e.flag == 1 ? UnscrambleString(e.url) : e.url);
    }
    return TRUE;
}

void CWebLinksImp::ApplyOverrides()
{
    for (const auto& [link, url] : m_Overrides)
        if (IsAcceptableOverride(link, url)) m_Patterns[link] = url;
}

void CWebLinksImp::SetOverride(int link, const CString& url)
{
    const CString name = GetWebLinkName(link);
    if (name.IsEmpty()) return;
    const bool scrambled = link > kHighestPlainStoredLink;
    const StoredEntry entry{name, scrambled ? 1 : 0, scrambled ? ScrambleString(url) : url};
    const auto same = std::find_if(m_StoredEntries.begin(), m_StoredEntries.end(),
                                   [&](const StoredEntry& e) { return e.name.CompareNoCase(name) == 0; });
    if (same != m_StoredEntries.end()) {
        *same = entry;
        m_Overrides[static_cast<size_t>(same - m_StoredEntries.begin())] = {link, url};
    } else {
        m_StoredEntries.push_back(entry);
        m_Overrides.emplace_back(link, url);
    }
    ApplyOverrides();
}

CString CWebLinksImp::GetPattern(int link) const
{
    return InRange(link) && kLinks[link].path ? m_Patterns[link] : CString();
}

CString CWebLinksImp::FormatWithSymbol(int link, const CString& symbol) const
{
    const CString pattern = GetPattern(link);
    if (pattern.IsEmpty()) return CString();
    CString out;
    out.Format(pattern, EncodeQueryValue(symbol).GetString());
    return out;
}

CString CWebLinksImp::BuildYahooHistory(const TWebLinkQuery& q) const
{
    CString url = FormatWithSymbol(29, q.m_strSymbol);
    if (url.IsEmpty()) return url;
    const struct tm s = LocalParts(q.m_tStart);
    const struct tm e = LocalParts(q.m_tEnd);
    url.AppendFormat("&a=%i&b=%i&c=%i", s.tm_mon, s.tm_mday, s.tm_year + 1900);
    if (q.m_nOffset != 0) url.AppendFormat("&y=%i", q.m_nOffset);
    url += PeriodPart(q.m_nPeriod);
    url.AppendFormat("&d=%i&e=%i&f=%i", e.tm_mon, e.tm_mday, e.tm_year + 1900);
    url += "&ignore=.csv";
    return url;
}

CString CWebLinksImp::BuildGoogleHistory(const TWebLinkQuery& q) const
{
    if (q.m_nPeriod == 2 || q.m_nPeriod == 3) return BuildYahooHistory(q);
    CString url = FormatWithSymbol(30, q.m_strSymbol);
    if (url.IsEmpty()) return url;
    const struct tm s = LocalParts(q.m_tStart);
    const struct tm e = LocalParts(q.m_tEnd);
    char month[16];
    strftime(month, sizeof month, "%b", &s);
    url.AppendFormat("&startdate=%s+%i%%2C+%i", month, s.tm_mday, s.tm_year + 1900);
    strftime(month, sizeof month, "%b", &e);
    url.AppendFormat("&enddate=%s+%i%%2C+%i", month, e.tm_mday, e.tm_year + 1900);
    if (q.m_nPeriod == 1) url += "&histperiod=weekly";
    url += "&output=csv";
    return url;
}

CString CWebLinksImp::BuildOrder(TWebLinkQuery& q) const
{
    if (!q.m_pOrder) return CString();
    TWebLinkOrder& order = *q.m_pOrder;
    if (order.m_strSymbol.IsEmpty()) order.m_strSymbol = q.m_strSymbol;
    order.m_nBroker = q.m_nLink == 42 ? 1 : 2;
    const CString pattern = GetPattern(q.m_nLink);
    if (pattern.IsEmpty()) return CString();
    const CString symbol = EncodeQueryValue(WithoutOtcSuffix(order.m_strSymbol));
    CString url;
    if (order.m_nBroker == 1) {
        url.Format(pattern, symbol.GetString(), GetOrderActionText(order).GetString(), order.m_nQuantity,
                   order.m_bAllOrNone ? "aon" : "none", symbol.GetString(), order.m_dLimitPrice,
                   EncodeQueryValue(order.m_strCollisionId).GetString());
    } else {
        url.Format(pattern, GetOrderTypeCode(order), order.m_nQuantity, symbol.GetString(),
                   GetOrderPriceTypeCode(order), order.m_dLimitPrice, GetOrderTermCode(order),
                   order.m_bAllOrNone);
    }
    return url;
}

CString CWebLinksImp::Build(TWebLinkQuery& q, bool& regional)
{
    regional = false;
    if (!InRange(q.m_nLink)) return CString();
    const CString& symbol = q.m_strSymbol;
    switch (kLinks[q.m_nLink].builder) {
    case kPattern: regional = true; return FormatWithSymbol(q.m_nLink, symbol);
    case kComponents: regional = true; return FormatWithSymbol(IsIndexSymbol(symbol) ? 8 : 9, symbol);
    case kChart: {
        regional = true;
        const CString host = GetServiceHost(HOST_PORTAL);
        if (host.IsEmpty()) return CString();
        CString url;
        if (GetMarketFromSymbol(symbol) != 0) {
            url.Format(host + kChartWithMarketPath, EncodeQueryValue(symbol).GetString());
        } else {
            CString lower = symbol;
            lower.MakeLower();
            url.Format(host + kChartPath, EncodeQueryValue(symbol).GetString(),
                       EncodeQueryValue(lower).GetString());
        }
        return url;
    }
    case kLookup: {
        CString pattern = GetPattern(27);
        if (pattern.IsEmpty() || symbol.IsEmpty()) return pattern;
        pattern.TrimRight('?');
        return pattern + "/all?s=" + EncodeQueryValue(symbol);
    }
    case kHistory:
        if (q.m_nLink == 30) q.m_nHistorySource = 1;
        return q.m_nHistorySource == 1 ? BuildGoogleHistory(q) : BuildYahooHistory(q);
    case kNews: {
        const CString pattern = GetPattern(31);
        if (pattern.IsEmpty()) return pattern;
        CString url;
        url.Format(pattern, EncodeQueryValue(symbol).GetString(), std::clamp(q.m_nCount, 0, kMaxNewsLinks));
        return url;
    }
    case kFixed: return GetPattern(q.m_nLink);
    case kMulti: {
        regional = q.m_nMultiQuoteRegional == 1;
        const CString pattern = GetPattern(36);
        if (pattern.IsEmpty()) return pattern;
        CString joined;
        for (int i = 0; q.m_pSymbols && i < q.m_nSymbolCount; ++i)
            joined += (i ? "," : "") + EncodeQueryValue(q.m_pSymbols[i]);
        CString url;
        url.Format(pattern, joined.GetString());
        return url;
    }
    case kEarnings: {
        const CString pattern = GetPattern(37);
        if (pattern.IsEmpty()) return pattern;
        const struct tm day = LocalParts(q.m_tStart ? q.m_tStart : static_cast<long long>(time(nullptr)));
        char date[16];
        strftime(date, sizeof date, "%Y%m%d", &day);
        CString url;
        url.Format(pattern, date);
        return url;
    }
    case kOrder: return BuildOrder(q);
    case kNone: break;
    }
    return CString();
}

CString CWebLinksImp::GetURL(TWebLinkQuery& q)
{
    CString prefix;
    const int market = GetMarketFromSymbol(q.m_strSymbol);
    if (market != 0 && MarketUsesCountryCode(market)) {
        const CString code = GetMarketCountryCode(market);
        if (!code.IsEmpty()) prefix = code + ".";
    }
    bool regional = false;
    CString url = Build(q, regional);
    const bool gate = q.m_nLink == 36 ? true : q.m_nFlag == 1;
    if (!url.IsEmpty()) {
        if (regional && gate && !prefix.IsEmpty()) {
            url.MakeLower();
            const int scheme = url.Find("://");
            if (scheme > 0) url.Insert(scheme + 3, prefix);
        }
        if (q.m_nOption == 1) OpenLink(url, q.m_nOpenArgument);
    }
    if (url.IsEmpty() && q.m_nFlag) {
        q.m_nFlag = 0;
        return GetURL(q);
    }
    q.m_bValid = !url.IsEmpty();
    q.m_strURL = url;
    return url;
}

void CWebLinksImp::OpenLink(const CString& url, int openArgument)
{
    if (url.IsEmpty()) return;
    m_strLastOpenedURL = url;
    if (m_pOwnerWnd && IsWindow(m_pOwnerWnd->GetSafeHwnd())) {
        PostMessage(m_pOwnerWnd->GetSafeHwnd(), UM_OPENWEBLINK, reinterpret_cast<WPARAM>(&m_strLastOpenedURL),
                    0);
        return;
    }
    ExecuteProcess(url, openArgument);
}
