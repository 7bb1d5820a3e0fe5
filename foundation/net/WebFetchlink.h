// The web retrieval engine: a caller fills a CWebRequest (address, protocol, buffer, optional
// proxy, credentials, progress and notification targets) and CWebFetchlinkImp::Retrieve fetches it
// over HTTP(S) or FTP into the buffer, leaving success, status and an error text in the record.
// A process-wide offline mode, refreshed from the settings before every operation, stops all
// network access.
#pragma once

#include <atomic>
#include <functional>

#include "foundation/net/ProgressControl.h"
#include "interfaces/TProxySettings.h"
#include "platform/core/String.h"
#include "platform/core/Wnd.h"
#include "platform/net/InternetSession.h"

// Settings of the retrieval engine, under HKEY_CURRENT_USER.
#define QX_GLOBALS_KEY "Software\\Quarvex Tech\\Globals"
#define QX_OFFLINE_MODE_VALUE "OfflineMode"
// Hosts (REG_MULTI_SZ) to which credentials may go over plain http.
#define QX_PLAIN_HTTP_CREDENTIAL_HOSTS_VALUE "PlainHttpCredentialHosts"

#define QX_WEB_REQUEST_DEFAULT_FLAGS 0xA4000102u
#define QX_WEB_USER_AGENT "Mozilla/5.0+(compatible;+MSIE+9.0;+Windows+NT+6.1;+Trident/5.0)"

struct TOnlineCheck;

enum eWebProtocol : int { WEBPROTOCOL_HTTP = 0, WEBPROTOCOL_HTTP_ALT = 1, WEBPROTOCOL_FTP = 2 };

// Called on the retrieving thread with the request id and the fraction done; the result is ignored.
using WebProgressCallback = int (*)(LONGLONG requestId, double fraction);

class CWebRequest {
public:
    CWebRequest();
    ~CWebRequest();
    CWebRequest(const CWebRequest&) = delete;
    CWebRequest& operator=(const CWebRequest&) = delete;

    // A zero-filled buffer of n usable bytes (one more for the terminator); bytes read and status 0.
    BOOL AllocBuffer(int n);
    BOOL ClearBuffer();
    bool HasProgress() const { return m_pProgressCtrl || m_pProgressCallback; }
    // Stops the request from any thread: one not yet connected connects to nothing, a transfer
    // under way ends within about a second, and either way the request fails with status
    // ERROR_INTERNET_OPERATION_CANCELLED. The flag stays until the owner clears it.
    void Stop() { m_bStop.store(1); }
    BOOL IsStopped() const { return m_bStop.load() ? TRUE : FALSE; }

    std::atomic<int> m_bStop{0};

    DWORD m_dwStatus = 0;
    LONGLONG m_nRequestId;
    DWORD m_dwFlags = QX_WEB_REQUEST_DEFAULT_FLAGS;
    int m_nProtocol = WEBPROTOCOL_HTTP;
    CString m_strURL;
    CString m_strErrorMessage;
    CString m_strLocalFile; // FTP, and HTTP answers kept as a file
    int m_nQueryKey = 21;
    CString m_strQueryValue;
    int m_nFeedbackA = -1;
    int m_nFeedbackB = -1;
    double m_dFeedbackValue = 0.0;
    int m_nFileServerIndex = 0;
    int m_nTutorialServerIndex = -1;
    CString m_strServerHost;
    CString m_strSpare;
    CString m_strServerPath;
    int m_nPort = INTERNET_DEFAULT_HTTP_PORT;
    BYTE* m_pBuffer = nullptr;
    int m_nBufferSize = 0;
    int m_nReadChunk = 1024;
    int m_nBytesRead = 0;
    DWORD m_dwConnectTimeout = 3000;
    int m_bSuccess = 0;
    int m_bNotify = 0;
    int m_bOffline = 0;
    IProgressControl* m_pProgressCtrl = nullptr;
    WebProgressCallback m_pProgressCallback = nullptr;
    CWnd* m_pNotifyWnd = nullptr;
    LONGLONG m_tLastModified = 0; // -1 asks for the server's date (seconds since 1970, GMT)
    TProxySettings m_Proxy;
    int m_bAnonymous = 0;
    CString m_strUserName;
    CString m_strPassword;
    int m_bBufferOwned = 0;
    // 1 when a longer answer was cut at the buffer's size; callers that keep the answer as a
    // file treat it as a failure.
    int m_bCut = 0;
};

class CWebFetchlinkImp {
public:
    CWebFetchlinkImp();
    virtual ~CWebFetchlinkImp();

    int Retrieve(CWebRequest* request);
    // TRUE when online; see OnlineChecks.h.
    BOOL CheckOnlineStatus(TOnlineCheck* check);
    // The server an address list names for the request's index: URL, host, path and port.
    BOOL GetFileServerAddress(CWebRequest* request);
    BOOL GetTutorialServerAddress(CWebRequest* request, BOOL useStoredLinks);
    static void WriteOfflineMode();

    BOOL PrepareRequest(CWebRequest* request, BOOL resetCount, BOOL needTutorialIndex) const;
    BOOL OpenHttpRequest(CWebRequest* request, CInternetSession** session, CHttpConnection** connection,
                         CHttpFile** file, BOOL notify, int verb = CHttpConnection::HTTP_VERB_GET);
    BOOL OpenFtpConnection(CWebRequest* request, CInternetSession** session, CFtpConnection** connection,
                           BOOL notify);
    BOOL FtpDownload(CWebRequest* request, CFtpConnection* connection);
    int GetContentLength(CWebRequest* request);
    // The size of the file at the request's URL from the server's Content-Length, asked without
    // the body (HEAD); -1 when unknown, offline or failing. The request's success flag tells
    // whether the server answered.
    int GetFileSize(CWebRequest* request);
    BOOL ReadResponse(CWebRequest* request, CHttpFile* file, int contentLength);
    // An HTTP answer streamed into the request's local file, which is replaced only when the
    // whole answer arrived; bytes read is the file's size.
    BOOL ReadResponseToFile(CWebRequest* request, CHttpFile* file, int contentLength);
    BOOL ReadChunk(CHttpFile* file, BYTE* destination, UINT count, UINT& got, BOOL notify,
                   CWebRequest* request);
    void ApplyConnectTimeout(CWebRequest* request, CInternetSession* session) const;
    void NotifyRetrievalError(CWebRequest* request) const;
    static void CloseHttpHandles(CInternetSession** session, CHttpConnection** connection, CHttpFile** file);
    static void CloseFtpHandles(CInternetSession** session, CFtpConnection** connection);

    static CString GetUrlHost(const CString& url, int protocol);
    static CString GetUrlObject(const CString& url, int protocol);
    static CString BuildBasicAuthHeader(const CString& user, const CString& password);
    static CString Base64Encode(const CString& text);

private:
    // The Content-Length of the answer to the request's URL asked with the verb; -1 when unknown.
    int QueryContentLength(CWebRequest* request, int verb, DWORD waitMs);
    // Whether the credentials may go with this request (https, or a host allowed plain http).
    static bool CredentialsAllowed(const CWebRequest& request);
    void FailHttp(CWebRequest* request, const CString& reason) const;
};

// Takes a server list's answer, "host[:port][/path]" (or a whole "http://" address, kept as the
// URL and host), into the request's URL, host, port and path. An answer that names no server —
// empty, holding a space, a byte outside printable ASCII or user information, or a port outside
// 1 … 65535 — leaves the host empty.
void SplitServerAnswer(CWebRequest& r, CString answer);

// The engine's process-wide offline flag and its refresh from the settings.
int& WebOfflineMode();
void RefreshOfflineMode();

// The waits of the engine (100 ms after opening, the read back-off); tests record them instead.
using WebSleepFunction = std::function<void(DWORD milliseconds)>;
WebSleepFunction SetWebSleepFunction(WebSleepFunction sleep);
// Waits through the sleep function (tests set one); FALSE when the request is stopped before or
// after it. The plain sleep ends soon after a stop. A null request waits the whole time.
BOOL WaitUnlessStopped(const CWebRequest* request, DWORD ms);
