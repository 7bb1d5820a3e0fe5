#include "foundation/net/OnlineChecks.h"

#include <algorithm>

#include "foundation/base/ErrorTexts.h"
#include "foundation/market/SymbolRules.h"
#include "foundation/net/HtmlExtraction.h"
#include "foundation/system/SystemInfo.h"
#include "platform/core/MessageBoxHook.h"

namespace {

constexpr int kQuotePageSize = 50'000;
constexpr int kQuoteSummaryLink = 26;

} // namespace

BOOL InternetGetConnectedState(LPDWORD flags, DWORD)
{
    CString text;
    const BOOL connected = GetConnectionType(text, FALSE);
    DWORD f = 0;
    if (text.Find("LAN") >= 0) f |= INTERNET_CONNECTION_LAN;
    if (text.Find("Modem") >= 0) f |= INTERNET_CONNECTION_MODEM;
    if (flags) *flags = f;
    return connected;
}

DWORD InternetAttemptConnect(DWORD)
{
    DWORD flags = 0;
    return InternetGetConnectedState(&flags, 0) ? static_cast<DWORD>(ERROR_SUCCESS)
                                                : static_cast<DWORD>(ERROR_INTERNET_DISCONNECTED);
}

BOOL CWebFetchlinkImp::CheckOnlineStatus(TOnlineCheck* given)
{
    TOnlineCheck defaults;
    TOnlineCheck& check = given ? *given : defaults;
    RefreshOfflineMode();
    int& flag = WebOfflineMode();
    if (check.m_bQueryOnly == 1) {
        check.m_bOffline = flag;
        return flag == 0;
    }
    if (check.m_bForceOnline == 1) {
        flag = 0;
        WriteOfflineMode();
    }
    if (check.m_nSetMode != -1) {
        flag = check.m_nSetMode;
        WriteOfflineMode();
        return flag == 0;
    }
    check.m_bOffline = flag;
    if (flag == 1) return FALSE;
    const DWORD error = InternetAttemptConnect(0);
    if (error != ERROR_SUCCESS && check.m_bShowMessage == 1) {
        CString text;
        if (GetSystemErrorText(error, text)) AfxMessageBox(text, MB_OK);
    }
    check.m_bOffline = error != ERROR_SUCCESS ? 1 : 0;
    if (check.m_bOffline != flag) {
        flag = check.m_bOffline;
        WriteOfflineMode();
    }
    return check.m_bOffline == 0;
}

CWebLinks::CWebLinks(TWebLinkQuery* query) : CWebLinksImp(TRUE)
{
    ResetWebLinkQuery(query);
}

CWebLinks::~CWebLinks() = default;

int CWebLinks::RetrieveWebRequest(CWebRequest* request)
{
    return CWebFetchlinkImp().Retrieve(request) == 1;
}

int CWebLinks::CheckOnlineStatus(TOnlineCheck* check)
{
    return CWebFetchlinkImp().CheckOnlineStatus(check) ? 1 : 0;
}

void ResetWebLinkQuery(TWebLinkQuery* query)
{
    if (!query) return;
    query->m_nOption = 0;
    query->m_nFlag = 1;
}

void SetWebLinkQuery(TWebLinkQuery* query, const CString& symbol, int link, int option)
{
    if (!query) return;
    query->m_strSymbol = symbol;
    query->m_nLink = link;
    query->m_nOption = option;
}

void SetWebLinkQueryLink(TWebLinkQuery* query, int link, int option)
{
    if (!query) return;
    query->m_nLink = link;
    query->m_nOption = option;
}

BOOL CheckOnlineStatus(TOnlineCheck* check)
{
    return CWebFetchlinkImp().CheckOnlineStatus(check);
}

BOOL IsLanConnected()
{
    DWORD flags = 0;
    if (!InternetGetConnectedState(&flags, 0)) return FALSE;
    return (flags & INTERNET_CONNECTION_LAN) != 0;
}

int ChooseDownloadThreadCount(int n, int a, int b)
{
    const int lo = std::min(a, b);
    const int hi = std::max(a, b);
    DWORD flags = 0;
    if (!InternetGetConnectedState(&flags, 0) || lo < 1) return 1;
    if ((flags & INTERNET_CONNECTION_MODEM) && !(flags & INTERNET_CONNECTION_LAN)) return n < lo ? n : lo;
    if (n <= lo) return n;
    const int q = (n + lo - 1) / lo;
    return q < hi ? q : hi;
}

int CheckTickerSymbolOnline(CString& symbol, const TProxySettings* proxy, BOOL direct, const char* pageText)
{
    CWebRequest request;
    if (proxy) request.m_Proxy.Set(*proxy);
    CString page;
    if (!pageText) {
        if (!request.AllocBuffer(kQuotePageSize)) return 0;
        TWebLinkQuery query(symbol, kQuoteSummaryLink, 1, 0, 0);
        CString url;
        if (direct == 1) {
            CWebLinksImp links(TRUE);
            url = links.GetURL(query);
        } else {
            CWebLinks links;
            url = links.GetLinkURL(query);
        }
        if (url.IsEmpty()) return 0;
        request.m_strURL = url;
        if (!CWebFetchlinkImp().Retrieve(&request)) return 1;
        page = std::string(reinterpret_cast<const char*>(request.m_pBuffer),
                           static_cast<size_t>(request.m_nBytesRead))
                   .c_str();
    } else {
        page = pageText;
    }
    ExtractHtmlBody(page);
    page.MakeLower();
    if (page.Find("invalid ticker symbol") >= 0) return 1;
    if (page.Find("changed ticker symbol") < 0) return 0;
    CString changed;
    if (!ExtractTaggedText(changed, page, "", "has changed to ", "</b>", 1, 0, 0, 1)) return 1;
    changed.Trim();
    changed.MakeUpper();
    // Only a name that passes the symbol rules may replace the user's symbol.
    if (changed.IsEmpty() || ValidateSymbolText(changed, FALSE)) return 1;
    symbol = changed;
    return 2;
}
