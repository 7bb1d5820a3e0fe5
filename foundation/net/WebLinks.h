// The table of web addresses: one URL pattern per link number, built from the configured service
// hosts, which the user's WebLinks.cfg can override, and the rules that turn a link query into a
// finished URL.
#pragma once

#include <utility>
#include <vector>

#include "foundation/net/TWebLinkQuery.h"
#include "platform/core/Archive.h"
#include "platform/core/String.h"
#include "platform/core/Wnd.h"

#define QX_WEB_LINK_COUNT 44
#define QX_WEB_LINKS_FILE "WebLinks.cfg"

class CWebLinksImp {
public:
    explicit CWebLinksImp(BOOL load = FALSE);
    virtual ~CWebLinksImp();

    void SetDefaultUrls();
    // Path empty: the shared data folder's WebLinks.cfg. A missing or empty file changes nothing.
    BOOL Load(const CString& path = CString());
    BOOL Save(const CString& path = CString());
    BOOL Serialize(CArchive& ar);
    void ApplyOverrides();
    // Adds (or replaces) the file's entry for a link; links above 38 are stored scrambled.
    void SetOverride(int link, const CString& url);

    CString GetPattern(int link) const;
    CString GetURL(TWebLinkQuery& query);
    void OpenLink(const CString& url, int openArgument);

    static CString GetDefaultFilePath();

    CWnd* m_pOwnerWnd = nullptr;
    CString m_strLastOpenedURL;
    int m_nFileVersion = 1;
    std::vector<std::pair<int, CString>> m_Overrides;
    // Entries as read, name and flag included, so refused ones are saved back unchanged.
    struct StoredEntry {
        CString name;
        int flag;
        CString url;
    };
    std::vector<StoredEntry> m_StoredEntries;

private:
    CString Build(TWebLinkQuery& query, bool& regional);
    CString BuildYahooHistory(const TWebLinkQuery& query) const;
    CString BuildGoogleHistory(const TWebLinkQuery& query) const;
    CString BuildOrder(TWebLinkQuery& query) const;
    CString FormatWithSymbol(int link, const CString& symbol) const;

    CString m_Patterns[QX_WEB_LINK_COUNT];
};

CString GetWebLinkName(int link);
int FindWebLinkByName(const CString& name);
CString GetOrderActionText(const TWebLinkOrder& order);
// The broker 2 codes (0 for broker 1).
int GetOrderTypeCode(const TWebLinkOrder& order);
int GetOrderPriceTypeCode(const TWebLinkOrder& order);
int GetOrderTermCode(const TWebLinkOrder& order);
// A value as a URL query value: unreserved characters kept, every other byte %XX.
CString EncodeQueryValue(const CString& value);
// Whether an override may replace a link's pattern.
bool IsAcceptableOverride(int link, const CString& url);
