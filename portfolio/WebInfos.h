// CWebInfos: cuts the business or fund summary out of a company's profile page. Its start
// markers can be replaced through the configuration file "WebInfos.cfg" of the shared data
// folder. TProfileRequest carries one symbol's page between the steps.
#pragma once

#include <vector>

#include "foundation/net/OnlineChecks.h"
#include "interfaces/TProxySettings.h"
#include "platform/core/Archive.h"
#include "platform/core/String.h"

// Web-link kinds of the profile and contact pages.
constexpr int kProfilePageLink = 23;
constexpr int kContactPageLink = 24;

struct TProfileRequest {
    CString Result;
    CString Symbol;
    CString Page;              // the page held; empty for none
    int PageCapacity = 100000; // bytes a retrieval may bring
    int Fetch = 1;             // 1 fetches even when a page is held; 0 reuses it
    int CountryCode = 0;       // 1: the country-code form of the page
    TProxySettings Proxy;
    int Retries = 0;

    explicit TProfileRequest(const CString& symbol = CString()) : Symbol(symbol) {}
};

struct TWebInfoMarker {
    int Kind = 0; // 0 business summary, 3 last trade; others are kept without effect
    CString Text;
};

class CWebInfos {
public:
    static constexpr int kMaxTries = 6;

    // Defaults, then the configuration of the shared data folder.
    CWebInfos();
    // An empty path is the shared data folder's "WebInfos.cfg". TRUE when read.
    BOOL LoadConfig(const CString& path);
    BOOL SaveConfig(const CString& path);
    // The file layout; FALSE for a foreign file (nothing changes then).
    BOOL Serialize(CArchive& ar);

    BOOL ParseBusinessSummary(TProfileRequest& request);
    BOOL ParseFundSummary(TProfileRequest& request);
    BOOL FindBusinessSummaryTable(const TProfileRequest& request, CString& out) const;

    // The page of a link kind for a symbol, retrieved with the proxy settings; FALSE when the
    // table has no address for the kind or the retrieval failed.
    static BOOL FetchPage(CWebLinks& links, const CString& symbol, int link, int countryCode, int capacity,
                          const TProxySettings* proxy, CString& page);
    static CString DefaultConfigPath();

    CWebLinks Links; // builds the profile page's address
    int Version = 1;
    std::vector<TWebInfoMarker> Markers;
    CString BusinessMarker = "Business Summary<";
    CString FundMarker = "Fund Summary<";
    CString LastTradeMarker = "last trade:";

private:
    BOOL ParseSummary(TProfileRequest& request, const CString& marker, const char* end, const char* prefix,
                      bool tableFallback);
    void ApplyMarkers();
};

// A profile page's web site as stored: http and https kept, one without a scheme gets "http://",
// any other scheme (javascript:, file:) gives an empty text.
CString CleanWebsite(const CString& found);
// The text in lower case, for markers compared without regard to case.
CString LowerCaseCopy(const CString& text);
