// The thin layer most callers use: the link table with one-shot retrievals, the online check that
// switches the system-wide offline mode, the LAN test, the download thread count and the check of
// a ticker symbol against its quote page.
#pragma once

#include <functional>

#include "foundation/net/TWebLinkQuery.h"
#include "foundation/net/WebFetchlink.h"
#include "foundation/net/WebLinks.h"
#include "interfaces/TProxySettings.h"

#define INTERNET_CONNECTION_MODEM 0x01u
#define INTERNET_CONNECTION_LAN 0x02u

// The system's connected state, from the default route's interface; FALSE when not connected.
BOOL InternetGetConnectedState(LPDWORD flags, DWORD reserved);
// ERROR_SUCCESS when a connection exists, else ERROR_INTERNET_DISCONNECTED.
DWORD InternetAttemptConnect(DWORD reserved);

struct TOnlineCheck {
    int m_bShowMessage = 0;
    int m_bForceOnline = 0;
    int m_bQueryOnly = 0;
    int m_bOffline = 0; // out
    int m_nSetMode = -1;
};

class CWebLinks : public CWebLinksImp {
public:
    explicit CWebLinks(TWebLinkQuery* query = nullptr);
    ~CWebLinks() override;

    CString GetLinkURL(TWebLinkQuery& query) { return GetURL(query); }
    int RetrieveWebRequest(CWebRequest* request);
    int CheckOnlineStatus(TOnlineCheck* check);
    int GetFileServerAddress(CWebRequest* request);
    // Makes sure the file exists, fetching it from the update folder when missing or when overwrite
    // is set. The server list and the file come over https from peers whose certificates verify (a
    // host setting of http:// is asked over https). What arrives replaces the file only when isWhole,
    // given the path of the fetched copy, reads all of it; a failed, cut or partly readable download
    // leaves an existing file as it was. The file is only ever read, never started.
    BOOL DownloadUpdateServerFile(const CString& localPath, BOOL overwrite, const TProxySettings* proxy,
                                  const std::function<bool(const CString&)>& isWhole);
};

// Whether the program setting allows usage reports ("Settings", "AllowFeedback", default 1).
BOOL AllowFeedback();

void ResetWebLinkQuery(TWebLinkQuery* query);
void SetWebLinkQuery(TWebLinkQuery* query, const CString& symbol, int link, int option);
void SetWebLinkQueryLink(TWebLinkQuery* query, int link, int option);

BOOL CheckOnlineStatus(TOnlineCheck* check);
BOOL IsLanConnected();
int ChooseDownloadThreadCount(int itemCount, int limitA, int limitB);
// 0 accepted (or not checkable), 1 invalid (or the page was not retrieved), 2 changed: the new
// symbol is written back.
int CheckTickerSymbolOnline(CString& symbol, const TProxySettings* proxy, BOOL direct, const char* page);
