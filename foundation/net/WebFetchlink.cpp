/*
 * Fetches a URL over HTTP or FTP into a request's buffer or a local file. Retrieve drives the
 * transfer: it checks offline mode and the stop flag, opens the handles through OpenHttpRequest or
 * OpenFtpConnection, lets ReadResponse, ReadResponseToFile or FtpDownload move the data, and
 * closes the handles again. The outcome is left in the request as m_bSuccess, m_dwStatus,
 * m_strErrorMessage and m_nBytesRead. Offline mode and the sleep function are process-wide state.
 * The URL helpers at the end supply the host and object that the opening steps need.
 */
#include "foundation/net/WebFetchlink.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/base/ErrorTexts.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/net/InternetSessionExt.h"
#include "foundation/system/RegistryAccess.h"
#include "platform/core/File.h"
#include "platform/core/Messages.h"
#include "platform/core/Registry.h"
#include "platform/core/ReplaceFile.h"
#include "platform/core/SpecialFolders.h"

namespace {

constexpr DWORD kDefaultConnectTimeout = 3000;
constexpr DWORD kOpenedWaitMs = 100;
constexpr DWORD kContentLengthWaitMs = 50;
constexpr DWORD kBackOffStepMs = 100;
constexpr DWORD kBackOffLimitMs = 500;
constexpr int kProgressSteps = 10;
constexpr const char* kFailureFormat =
    "Failed to Retrieve Online Data Caused By:\n%s\nCheck Internet Connections and Try Again\nError Code: %i";
constexpr const char* kReadFailureFormat =
    "Failed to Retrieve Online Data Caused By:\n%s\nCheck Internet Connections and Try Again";
constexpr const char* kInvalidVariables = "Invalid variables, cannot complete request\n";

// A change made through WebOfflineMode is overwritten by the next RefreshOfflineMode when the
// registry holds another value, so it has to be stored with WriteOfflineMode to last.
int g_offlineMode = 0;
// How often a wait looks at the request's stop flag.
constexpr DWORD kStopStepMs = 20;
constexpr const char* kStoppedReason = "The operation was cancelled";

// A stopped request: failed, with the cancellation's code, whatever was read so far.
void MarkStopped(CWebRequest* request)
{
    request->m_bSuccess = 0;
    request->m_dwStatus = ERROR_INTERNET_OPERATION_CANCELLED;
    request->m_strErrorMessage.Format(kReadFailureFormat, kStoppedReason);
}

std::mutex g_sleepMu;
WebSleepFunction g_sleep;

// Waits through the sleep function when one is set; otherwise sleeps, in short steps when a
// request's stop may end the wait.
void Wait(DWORD ms, const CWebRequest* request = nullptr)
{
    // The function is copied under the lock and called outside it, so a long wait on one thread
    // does not hold up others or SetWebSleepFunction.
    WebSleepFunction sleep;
    {
        std::lock_guard lk(g_sleepMu);
        sleep = g_sleep;
    }
    if (sleep) {
        sleep(ms);
        return;
    }
    if (!request) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    // The last step is shortened to the time left: 50 ms is slept as 20, 20 and 10. A stop
    // therefore ends the wait within about one step.
    for (DWORD waited = 0; waited < ms && !request->IsStopped(); waited += kStopStepMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(kStopStepMs, ms - waited)));
}

bool IsSecureUrl(const CString& url)
{
    return url.Left(8) == "https://";
}

// A host text's own port ("127.0.0.1:8080"), split off; 0 when it names none.
INTERNET_PORT SplitHostPort(CString& host)
{
    const int colon = host.ReverseFind(':');
    if (colon < 0) return 0;
    const CString digits = host.Mid(colon + 1);
    // Text after the last colon counts as a port only if it is all digits. "[::1]" yields "1]"
    // here, so the address stays whole and the result is 0.
    if (digits.IsEmpty() || digits.SpanIncluding("0123456789") != digits) return 0;
    const long port = std::strtol(digits.GetString(), nullptr, 10);
    // An out-of-range port such as "h:70000" is not split off; the host keeps its text and the
    // caller keeps its own port.
    if (port <= 0 || port > 65535) return 0;
    host = host.Left(colon);
    return static_cast<INTERNET_PORT>(port);
}

// Reads the fields as UTC through timegm; a local-time conversion would shift the result by the
// zone's offset. tm counts years from 1900 and months from 0, so March 2024 becomes 124 and 2.
LONGLONG GmtSeconds(const SYSTEMTIME& st)
{
    tm parts{};
    parts.tm_year = st.wYear - 1900;
    parts.tm_mon = st.wMonth - 1;
    parts.tm_mday = st.wDay;
    parts.tm_hour = st.wHour;
    parts.tm_min = st.wMinute;
    parts.tm_sec = st.wSecond;
    return static_cast<LONGLONG>(timegm(&parts));
}

// The hosts, listed by the user's registry, for which CredentialsAllowed accepts a URL without
// https. The value is read twice, first for its size and then for its data; a missing or
// unreadable value gives an empty list.
std::vector<CString> PlainHttpCredentialHosts()
{
    std::vector<CString> hosts;
    DWORD size = 0;
    if (RegGetValue(HKEY_CURRENT_USER, QX_GLOBALS_KEY, QX_PLAIN_HTTP_CREDENTIAL_HOSTS_VALUE,
                    RRF_RT_REG_MULTI_SZ, nullptr, nullptr, &size) != ERROR_SUCCESS ||
        size == 0)
        return hosts;
    // Two extra zero bytes make sure the walk below finds an empty string to stop at, even if the
    // stored data lacks its final terminator.
    std::vector<char> data(size + 2, '\0');
    if (RegGetValue(HKEY_CURRENT_USER, QX_GLOBALS_KEY, QX_PLAIN_HTTP_CREDENTIAL_HOSTS_VALUE,
                    RRF_RT_REG_MULTI_SZ, nullptr, data.data(), &size) != ERROR_SUCCESS)
        return hosts;
    // The strings lie one after the other, each ended by a zero, and an empty one closes the list.
    // Each step skips a string and its terminator.
    for (const char* p = data.data(); *p; p += strlen(p) + 1)
        hosts.emplace_back(p);
    return hosts;
}

// The proxy as the session takes it: the settings' port goes with a server named without one
// ("proxy.example" and 8080 give "proxy.example:8080"; "[::1]:3128" and "http://p:81" stay).
std::string ProxyAddress(const TProxySettings& proxy)
{
    std::string server = proxy.m_strProxyServer.GetString();
    const size_t scheme = server.find("://");
    const size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
    const size_t hostEnd = std::min(server.find('/', hostStart), server.size());
    const std::string host = server.substr(hostStart, hostEnd - hostStart);
    // Colons inside an IPv6 address are no port separator, so the search for one starts at the
    // closing bracket: "[::1]" with port 3128 becomes "[::1]:3128".
    const size_t bracket = host.rfind(']');
    const bool hasPort = host.find(':', bracket == std::string::npos ? 0 : bracket) != std::string::npos;
    if (host.empty() || hasPort || proxy.m_nProxyPort <= 0 || proxy.m_nProxyPort > 65535) return server;
    server.insert(hostEnd, ":" + std::to_string(proxy.m_nProxyPort));
    return server;
}

} // namespace

int& WebOfflineMode()
{
    return g_offlineMode;
}

// A missing or unreadable registry value leaves the mode as it was; it does not switch offline
// mode off.
void RefreshOfflineMode()
{
    DWORD value = 0;
    DWORD size = sizeof value;
    if (RegGetValue(HKEY_CURRENT_USER, QX_GLOBALS_KEY, QX_OFFLINE_MODE_VALUE, RRF_RT_REG_DWORD, nullptr,
                    &value, &size) == ERROR_SUCCESS)
        g_offlineMode = static_cast<int>(value);
}

// Returns the function that was set before, so a caller can put it back afterwards. An empty
// function restores the real sleep.
WebSleepFunction SetWebSleepFunction(WebSleepFunction sleep)
{
    std::lock_guard lk(g_sleepMu);
    std::swap(g_sleep, sleep);
    return sleep;
}

// FALSE means the request was stopped, before or during the wait. A null request cannot be
// stopped: the full time passes and the result is TRUE.
BOOL WaitUnlessStopped(const CWebRequest* request, DWORD ms)
{
    if (request && request->IsStopped()) return FALSE;
    Wait(ms, request);
    return request && request->IsStopped() ? FALSE : TRUE;
}

// ---- request -----------------------------------------------------------------------------------

CWebRequest::CWebRequest() : m_nRequestId(static_cast<LONGLONG>(reinterpret_cast<intptr_t>(this))) {}

CWebRequest::~CWebRequest()
{
    // A buffer the request did not allocate itself stays with whoever supplied it.
    if (m_bBufferOwned) delete[] m_pBuffer;
}

// Prepares the request for a new answer of up to n bytes. One byte more than n is allocated and
// everything is zeroed, so text that fills the buffer completely still ends in a zero. A negative
// n counts as 0.
BOOL CWebRequest::AllocBuffer(int n)
{
    m_nBytesRead = 0;
    m_dwStatus = 0;
    m_bCut = 0;
    if (n < 0) n = 0;
    if (m_bBufferOwned && m_pBuffer && m_nBufferSize >= n) {
        // Clears the old size in full before the smaller one is recorded. The old capacity is then
        // forgotten: after going from 1000 to 100, a call for 500 allocates anew.
        std::fill(m_pBuffer, m_pBuffer + m_nBufferSize + 1, BYTE{0});
        m_nBufferSize = n;
        return TRUE;
    }
    if (m_bBufferOwned) delete[] m_pBuffer;
    m_pBuffer = new (std::nothrow) BYTE[static_cast<size_t>(n) + 1]();
    // When memory runs out the request is left without a buffer, with size 0, and the result is
    // FALSE; no exception is thrown.
    m_bBufferOwned = m_pBuffer != nullptr;
    m_nBufferSize = m_pBuffer ? n : 0;
    return m_bBufferOwned;
}

BOOL CWebRequest::ClearBuffer()
{
    m_dwStatus = 0;
    if (!m_pBuffer) return FALSE;
    // m_nBufferSize excludes the terminating byte, which is cleared too. The byte count of the
    // last transfer is left alone.
    std::fill(m_pBuffer, m_pBuffer + m_nBufferSize + 1, BYTE{0});
    return TRUE;
}

// ---- engine ------------------------------------------------------------------------------------

CWebFetchlinkImp::CWebFetchlinkImp()
{
    RefreshOfflineMode();
}

CWebFetchlinkImp::~CWebFetchlinkImp() = default;

void CWebFetchlinkImp::WriteOfflineMode()
{
    CRegKeyExt(HKEY_CURRENT_USER)
        .WriteDWORD(QX_GLOBALS_KEY, QX_OFFLINE_MODE_VALUE, static_cast<DWORD>(g_offlineMode), TRUE);
}

// The common entry check: it clears the last success and demands a URL. resetCount is for the
// start of a transfer; the inner steps pass FALSE to keep the count.
BOOL CWebFetchlinkImp::PrepareRequest(CWebRequest* request, BOOL resetCount, BOOL needTutorialIndex) const
{
    if (!request) return FALSE;
    if (needTutorialIndex && request->m_nTutorialServerIndex < 0) return FALSE;
    request->m_bSuccess = 0;
    if (resetCount) request->m_nBytesRead = 0;
    // Being offline does not make the result FALSE. Callers have to test m_bOffline themselves,
    // and nothing here sets it back to 0.
    if (g_offlineMode) request->m_bOffline = 1;
    return !request->m_strURL.IsEmpty();
}

// Returns nonzero only for a complete transfer. It runs on the calling thread, waits included. A
// null request, an empty URL or offline mode ends it at once, without an error message.
int CWebFetchlinkImp::Retrieve(CWebRequest* request)
{
    RefreshOfflineMode();
    if (!PrepareRequest(request, TRUE, FALSE) || request->m_bOffline) return 0;
    request->m_bCut = 0;
    if (request->IsStopped()) {
        MarkStopped(request);
        return 0;
    }
    try {
        // Progress needs the total length up front, and asking for it costs a separate request
        // with handles of its own. With -1, ReadResponse falls back to reading without progress.
        const int contentLength = request->HasProgress() ? GetContentLength(request) : -1;
        if (request->m_nProtocol == WEBPROTOCOL_HTTP || request->m_nProtocol == WEBPROTOCOL_HTTP_ALT) {
            CInternetSession* session = nullptr;
            CHttpConnection* connection = nullptr;
            CHttpFile* file = nullptr;
            if (!OpenHttpRequest(request, &session, &connection, &file, TRUE)) {
                CloseHttpHandles(&session, &connection, &file);
                // -1 in m_tLastModified asks for the page's date. 0 answers that none is known,
                // here as well as when the header is missing below.
                if (request->m_tLastModified == -1) request->m_tLastModified = 0;
                if (request->IsStopped()) MarkStopped(request);
                return 0;
            }
            if (request->m_tLastModified == -1) {
                SYSTEMTIME st{};
                request->m_tLastModified =
                    file->QueryInfo(HTTP_QUERY_LAST_MODIFIED | HTTP_QUERY_FLAG_SYSTEMTIME, &st)
                        ? GmtSeconds(st)
                        : 0;
            }
            // A local file name selects the streaming path, which needs no buffer. Without one,
            // the caller must have allocated a buffer beforehand.
            if (request->m_strLocalFile.IsEmpty())
                ReadResponse(request, file, contentLength);
            else
                ReadResponseToFile(request, file, contentLength);
            CloseHttpHandles(&session, &connection, &file);
            // What a stopped transfer read is never a page.
            if (request->IsStopped()) MarkStopped(request);
            return request->m_bSuccess;
        }
        if (request->m_nProtocol == WEBPROTOCOL_FTP) {
            // A port still at the HTTP default is taken as not chosen for FTP and becomes the FTP
            // default. The change stays in the request.
            if (request->m_nPort == INTERNET_DEFAULT_HTTP_PORT) request->m_nPort = INTERNET_DEFAULT_FTP_PORT;
            CInternetSession* session = nullptr;
            CFtpConnection* connection = nullptr;
            if (!OpenFtpConnection(request, &session, &connection, TRUE)) {
                CloseFtpHandles(&session, &connection);
                return 0;
            }
            // A stop that arrives during the transfer spoils it even if the transfer itself
            // reported success.
            const BOOL done = FtpDownload(request, connection) && !request->IsStopped();
            request->m_bSuccess = done;
            CloseFtpHandles(&session, &connection);
            if (request->IsStopped()) MarkStopped(request);
            return done;
        }
    } catch (const CException&) {
        request->m_bSuccess = 0;
    }
    // Reached by an unsupported protocol or after an exception. A stop is recorded first, so that
    // its code and text are not lost.
    if (request->IsStopped()) MarkStopped(request);
    request->m_bSuccess = 0;
    return 0;
}

// Decides whether OpenHttpRequest may add the Basic header: for https, or for a host on the user's
// list, compared without regard to case.
bool CWebFetchlinkImp::CredentialsAllowed(const CWebRequest& request)
{
    if (IsSecureUrl(request.m_strURL)) return true;
    CString host = GetUrlHost(request.m_strURL, request.m_nProtocol);
    // The port is cut off because the list is compared with bare host names: "Server:8080" matches
    // the entry "server".
    SplitHostPort(host);
    for (const auto& allowed : PlainHttpCredentialHosts())
        if (allowed.CompareNoCase(host) == 0) return true;
    return false;
}

void CWebFetchlinkImp::FailHttp(CWebRequest* request, const CString& reason) const
{
    CString trimmed = reason;
    trimmed.Trim();
    request->m_strErrorMessage.Format(kFailureFormat, trimmed.GetString(),
                                      static_cast<int>(request->m_dwStatus));
}

// Opens session, connection and file and sends the request. All three pointers must come in null;
// otherwise the call fails without touching them, so handles in use are not overwritten. On TRUE
// the handles are open and belong to the caller, who ends them with CloseHttpHandles; on later
// failures they are closed here.
BOOL CWebFetchlinkImp::OpenHttpRequest(CWebRequest* request, CInternetSession** session,
                                       CHttpConnection** connection, CHttpFile** file, BOOL notify, int verb)
{
    if (!session || !connection || !file || *session || *connection || *file) {
        if (request) {
            request->m_strErrorMessage = kInvalidVariables;
            request->m_bSuccess = 0;
        }
        return FALSE;
    }
    if (!PrepareRequest(request, FALSE, FALSE)) return FALSE;
    CString reason = "Unknown Reason";
    BOOL success = FALSE;
    try {
        const bool useProxy = request->m_Proxy.m_bUseProxy == 1;
        const std::string proxy = useProxy ? ProxyAddress(request->m_Proxy) : std::string();
        *session = new CInternetSessionExt(QX_WEB_USER_AGENT,
                                           useProxy ? INTERNET_OPEN_TYPE_PROXY : PRE_CONFIG_INTERNET_ACCESS,
                                           useProxy ? proxy.c_str() : nullptr, nullptr, request->m_dwFlags);
        // Set on the session before a connection is made from it. The stop flag that follows is
        // passed by address, so the request has to outlive the session.
        ApplyConnectTimeout(request, *session);
        (*session)->SetStopFlag(&request->m_bStop);
        const bool secure = IsSecureUrl(request->m_strURL);
        CString host = GetUrlHost(request->m_strURL, request->m_nProtocol);
        INTERNET_PORT port = static_cast<INTERNET_PORT>(request->m_nPort);
        if (secure && port == INTERNET_DEFAULT_HTTP_PORT) port = INTERNET_DEFAULT_HTTPS_PORT;
        if (const INTERNET_PORT own = SplitHostPort(host)) port = own;
        const CString user = request->m_bAnonymous ? CString() : request->m_strUserName;
        const CString password = request->m_bAnonymous ? CString() : request->m_strPassword;
        const DWORD flags = request->m_dwFlags | (secure ? INTERNET_FLAG_SECURE : 0);
        *connection = (*session)->GetHttpConnection(host, flags, port, user, password);
        if (*connection)
            *file = (*connection)
                        ->OpenRequest(verb, GetUrlObject(request->m_strURL, request->m_nProtocol), nullptr,
                                      (*session)->GetContext(), nullptr, nullptr, flags);
        if (!*connection || !*file) {
            // There is no server answer to quote yet, so a fixed code marks the missing connection
            // or file. The reason stays "Unknown Reason".
            request->m_dwStatus = 410;
        } else {
            success = (*file)->SendRequest();
            (*file)->QueryInfoStatusCode(request->m_dwStatus);
            if (request->m_dwStatus == HTTP_STATUS_DENIED ||
                request->m_dwStatus == HTTP_STATUS_PROXY_AUTH_REQ) {
                // With a name and password the header is added if the URL allows it. Without them
                // the system's dialog asks the user, owned by m_pNotifyWnd if there is one.
                if (!user.IsEmpty() && !password.IsEmpty()) {
                    if (CredentialsAllowed(*request)) {
                        const CString header = BuildBasicAuthHeader(user, password);
                        (*file)->AddRequestHeaders(header, HTTP_ADDREQ_FLAG_ADD | HTTP_ADDREQ_FLAG_REPLACE,
                                                   header.GetLength());
                    }
                } else {
                    InternetErrorDlg(request->m_pNotifyWnd ? request->m_pNotifyWnd->GetSafeHwnd() : nullptr,
                                     **file, ERROR_INTERNET_INCORRECT_PASSWORD,
                                     FLAGS_ERROR_UI_FILTER_FOR_ERRORS | FLAGS_ERROR_UI_FLAGS_GENERATE_DATA |
                                         FLAGS_ERROR_UI_FLAGS_CHANGE_OPTIONS);
                }
                // The second attempt is made once, whatever the branch above did. Another 401 or
                // 407 is then an ordinary failure.
                success = (*file)->SendRequest();
                (*file)->QueryInfoStatusCode(request->m_dwStatus);
            }
            // Sending may succeed and still bring an error page: a 404 counts as failure here, and
            // its text is never read as data.
            success = success && request->m_dwStatus >= 200 && request->m_dwStatus <= 299;
            if (!success && notify) reason = GetErrorCodeText(ERRORKIND_HTTP, request->m_dwStatus);
        }
        // Taken before FailHttp, which writes the code into the message. It applies only while no
        // HTTP status is known.
        if (request->m_dwStatus == 0) request->m_dwStatus = GetLastError();
        if (!success) FailHttp(request, reason);
    } catch (const CInternetException& e) {
        if (request->m_dwStatus == 0) request->m_dwStatus = e.m_dwError;
        request->m_bSuccess = 0;
        CloseHttpHandles(session, connection, file);
        return FALSE;
    } catch (const CException&) {
        request->m_bSuccess = 0;
        CloseHttpHandles(session, connection, file);
        return FALSE;
    }
    request->m_bSuccess = success;
    // The pause after opening can itself be cut short by a stop. An already successful open then
    // turns into a cancellation and its handles are closed.
    if (success && WaitUnlessStopped(request, kOpenedWaitMs)) return TRUE;
    if (success) {
        MarkStopped(request);
        CloseHttpHandles(session, connection, file);
        return FALSE;
    }
    // Closed before the notice goes out, so no connection is held open while the window handles
    // the message.
    CloseHttpHandles(session, connection, file);
    if (notify) NotifyRetrievalError(request);
    return FALSE;
}

// The FTP counterpart of OpenHttpRequest, with the same rules for null pointers, ownership and
// closing. It has no file handle, because FtpDownload later transfers by name over the connection.
BOOL CWebFetchlinkImp::OpenFtpConnection(CWebRequest* request, CInternetSession** session,
                                         CFtpConnection** connection, BOOL notify)
{
    if (!session || !connection || *session || *connection) {
        if (request) {
            request->m_strErrorMessage = kInvalidVariables;
            request->m_bSuccess = 0;
        }
        return FALSE;
    }
    if (!PrepareRequest(request, FALSE, FALSE)) return FALSE;
    // Assumes success; the failing branches below take it back.
    request->m_bSuccess = 1;
    try {
        const bool useProxy = request->m_Proxy.m_bUseProxy == 1;
        const std::string proxy = useProxy ? ProxyAddress(request->m_Proxy) : std::string();
        *session = new CInternetSessionExt(QX_WEB_USER_AGENT,
                                           useProxy ? INTERNET_OPEN_TYPE_PROXY : PRE_CONFIG_INTERNET_ACCESS,
                                           useProxy ? proxy.c_str() : nullptr, nullptr, request->m_dwFlags);
        ApplyConnectTimeout(request, *session);
        (*session)->SetStopFlag(&request->m_bStop);
        CString host = GetUrlHost(request->m_strURL, request->m_nProtocol);
        INTERNET_PORT port = static_cast<INTERNET_PORT>(request->m_nPort);
        if (const INTERNET_PORT own = SplitHostPort(host)) port = own;
        *connection =
            (*session)->GetFtpConnection(host, request->m_strUserName, request->m_strPassword, port, FALSE);
        // Looks the remote file up first, so a missing one fails before any transfer. The finder's
        // scope ends with the try block, so it is gone before the connection is closed or used for
        // the download.
        CFtpFileFind find(*connection);
        if (!*connection ||
            !find.FindFile(GetUrlObject(request->m_strURL, request->m_nProtocol), INTERNET_FLAG_RELOAD)) {
            request->m_bSuccess = 0;
            if (request->m_dwStatus == 0) request->m_dwStatus = GetLastError();
            FailHttp(request, "Unknown Reason");
        }
    } catch (const CInternetException& e) {
        if (request->m_dwStatus == 0) request->m_dwStatus = e.m_dwError;
        request->m_bSuccess = 0;
        CloseFtpHandles(session, connection);
        return FALSE;
    } catch (const CException&) {
        request->m_bSuccess = 0;
        CloseFtpHandles(session, connection);
        return FALSE;
    }
    if (request->m_bSuccess && WaitUnlessStopped(request, kOpenedWaitMs)) return TRUE;
    if (request->m_bSuccess) {
        MarkStopped(request);
        CloseFtpHandles(session, connection);
        return FALSE;
    }
    CloseFtpHandles(session, connection);
    if (notify) NotifyRetrievalError(request);
    return FALSE;
}

// Needs the connection OpenFtpConnection left open. The result says whether the whole file
// arrived; Retrieve copies it into m_bSuccess.
BOOL CWebFetchlinkImp::FtpDownload(CWebRequest* request, CFtpConnection* connection)
{
    if (!PrepareRequest(request, FALSE, FALSE) || request->m_bOffline || !connection) return FALSE;
    const CString remote = GetUrlObject(request->m_strURL, request->m_nProtocol);
    if (!request->m_strLocalFile.IsEmpty())
        return connection->GetFile(remote, request->m_strLocalFile, FALSE, 0x80, FTP_TRANSFER_TYPE_BINARY);

    // Buffer mode goes through a temporary file of the user's temporary folder.
    char folder[MAX_PATH] = {};
    char temp[MAX_PATH] = {};
    // GetTempFileName with 0 creates the file to reserve its name, so GetFile below must be
    // allowed to overwrite it: that is its FALSE argument.
    if (!GetTempPath(MAX_PATH, folder) || !GetTempFileName(folder, "ftp", 0, temp)) return FALSE;
    BOOL result = FALSE;
    if (connection->GetFile(remote, temp, FALSE, 0x80, FTP_TRANSFER_TYPE_BINARY)) {
        CFile file;
        if (file.Open(temp, CFile::modeRead | CFile::shareDenyNone)) {
            const ULONGLONG length = file.GetLength();
            // The request keeps sizes as int, so a larger file is refused before the length is
            // narrowed.
            if (length <= static_cast<ULONGLONG>(INT_MAX - 1) &&
                request->AllocBuffer(static_cast<int>(length))) {
                const UINT got = file.Read(request->m_pBuffer, static_cast<UINT>(length));
                request->m_nBytesRead = static_cast<int>(got);
                // A short read is a failure. An empty file passes, 0 bytes read of 0, whereas
                // ReadResponse treats an empty HTTP answer as an error.
                result = got == length;
            }
            file.Close();
        }
    }
    // Runs whether or not the download or the read worked, so a failed transfer does not leave its
    // temporary file to pile up.
    DeleteFileRetry(temp, 3, 500, FALSE);
    return result;
}

// Opens the URL only for its headers and closes it again. -1 stands for every case without a
// usable length: offline, FTP, a failed open, a stop or a missing header.
int CWebFetchlinkImp::QueryContentLength(CWebRequest* request, int verb, DWORD waitMs)
{
    RefreshOfflineMode();
    if (!PrepareRequest(request, FALSE, FALSE) || request->m_bOffline) return -1;
    if (request->m_nProtocol != WEBPROTOCOL_HTTP && request->m_nProtocol != WEBPROTOCOL_HTTP_ALT) return -1;
    CInternetSession* session = nullptr;
    CHttpConnection* connection = nullptr;
    CHttpFile* file = nullptr;
    int length = -1;
    try {
        if (OpenHttpRequest(request, &session, &connection, &file, request->m_bNotify, verb)) {
            if (waitMs && !WaitUnlessStopped(request, waitMs)) {
                CloseHttpHandles(&session, &connection, &file);
                return -1;
            }
            DWORD value = 0;
            // The length is handed on as int, so a larger value is reported as unknown, not as a
            // negative number.
            if (file->QueryInfo(HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, value) &&
                value <= INT_MAX)
                length = static_cast<int>(value);
        }
    } catch (const CException&) {
        request->m_bSuccess = 0;
        length = -1;
    }
    CloseHttpHandles(&session, &connection, &file);
    return length;
}

// Uses GET with an extra wait, while GetFileSize asks with HEAD and does not wait. The body of the
// answer is left unread.
int CWebFetchlinkImp::GetContentLength(CWebRequest* request)
{
    return QueryContentLength(request, CHttpConnection::HTTP_VERB_GET, kContentLengthWaitMs);
}

int CWebFetchlinkImp::GetFileSize(CWebRequest* request)
{
    return QueryContentLength(request, CHttpConnection::HTTP_VERB_HEAD, 0);
}

// One read, with its exceptions turned into a FALSE result and an error text in the request. TRUE
// with got at 0 is the end of the data, so callers must test both.
BOOL CWebFetchlinkImp::ReadChunk(CHttpFile* file, BYTE* destination, UINT count, UINT& got, BOOL notify,
                                 CWebRequest* request)
{
    CString reason;
    if (request->IsStopped()) {
        MarkStopped(request);
        got = 0;
        return FALSE;
    }
    try {
        if (file) {
            got = file->Read(destination, count);
            return TRUE;
        }
    } catch (const CException& e) {
        // An exception after a stop is reported as the cancellation, not as a read failure, and
        // the window gets no notice.
        if (request->IsStopped()) {
            MarkStopped(request);
            got = 0;
            return FALSE;
        }
        if (!GetExceptionText(&e, reason)) GetSystemErrorText(GetLastError(), reason);
    }
    if (!file && request->m_dwStatus == 0) {
        request->m_dwStatus = 410;
        reason = "Data Stream Unexpectedly Closed";
    }
    request->m_bSuccess = 0;
    // A 200 from opening would make the failed read look like a success, so the system's error
    // code replaces it.
    if (request->m_dwStatus == 0 || request->m_dwStatus == 200) request->m_dwStatus = GetLastError();
    reason.Trim();
    request->m_strErrorMessage.Format(kReadFailureFormat, reason.GetString());
    if (notify) NotifyRetrievalError(request);
    got = 0;
    return FALSE;
}

// Fills the caller's buffer. TRUE only means that reading was attempted; whether the data is
// usable is told by m_bSuccess. FALSE means it never began.
BOOL CWebFetchlinkImp::ReadResponse(CWebRequest* request, CHttpFile* file, int contentLength)
{
    if (!PrepareRequest(request, FALSE, FALSE) || request->m_bOffline) return FALSE;
    const int size = request->m_nBufferSize;
    BYTE* const buffer = request->m_pBuffer;
    if (!buffer) return FALSE;
    bool overflow = false;
    bool readFailed = false;
    int total = 0;
    if (request->HasProgress() && contentLength >= 0) {
        const auto length = static_cast<unsigned>(contentLength);
        // About ten reads, and at least one byte each. For 100 bytes the size is 11: nine full
        // reads reach 99, then the last line of the loop lowers it to 1 and finally to 0, which
        // ends the loop.
        unsigned chunk = length / kProgressSteps + 1;
        if (request->m_pProgressCtrl) {
            request->m_pProgressCtrl->SetRange(0, kProgressSteps);
            request->m_pProgressCtrl->SetPos(0);
        }
        if (request->m_pProgressCallback) request->m_pProgressCallback(request->m_nRequestId, 0.0);
        UINT last = 1;
        while (chunk > 0 && static_cast<unsigned>(total) <= length && last > 0) {
            // Never asks for more than the buffer has left. With 1000 bytes announced and room for
            // 500, full reads of 101 give 404, the fifth is cut to 96, and the sixth has no room.
            const UINT want = std::min<unsigned>(chunk, static_cast<unsigned>(size - total));
            if (want == 0) {
                overflow = true; // the announced answer does not fit
                break;
            }
            if (!ReadChunk(file, buffer + total, want, last, TRUE, request)) {
                readFailed = true;
                break;
            }
            total += static_cast<int>(last);
            if (request->m_pProgressCtrl) request->m_pProgressCtrl->SetPos(static_cast<int>(total / chunk));
            if (request->m_pProgressCallback)
                request->m_pProgressCallback(request->m_nRequestId,
                                             length ? double(total) / double(length) : 1.0);
            if (length - static_cast<unsigned>(total) <= chunk) chunk = length - static_cast<unsigned>(total);
        }
        // An announced length beyond the buffer is an error on this path even if fewer bytes came.
        // The path without progress cuts the answer instead.
        overflow = overflow || contentLength > size;
    } else {
        const UINT first = static_cast<UINT>(std::min(request->m_nReadChunk, size));
        UINT got = 0;
        readFailed = !ReadChunk(file, buffer, first, got, TRUE, request);
        total = static_cast<int>(got);
        if (!readFailed && got > 0 && total < size) {
            DWORD k = 1;
            UINT last = got;
            while (file->IsOpen() && last > 0 && total < size) {
                const int want = std::min(request->m_nReadChunk, size - total);
                if (want < 1) break;
                if (!ReadChunk(file, buffer + total, static_cast<UINT>(want), last, TRUE, request)) {
                    readFailed = true;
                    break;
                }
                total += static_cast<int>(last);
                // A read that fills less than half of what was asked suggests the server is slower
                // than the loop. The pauses grow with each such read, 100, 200, 300 ms and so on
                // up to 500, and do not shrink again.
                if (last > 0 && last < static_cast<UINT>(want / 2)) {
                    if (!WaitUnlessStopped(request, std::min(kBackOffStepMs * k, kBackOffLimitMs))) {
                        MarkStopped(request);
                        readFailed = true;
                        break;
                    }
                    ++k;
                }
            }
        }
        // An answer with no bytes skips this check and ends as "No data read" below.
        if (!readFailed && total < size && total > 0) {
            // The loop stops when the answer is no longer open; a transfer that broke says so here.
            UINT more = 0;
            if (!ReadChunk(file, buffer + total, 1, more, TRUE, request))
                readFailed = true;
            else
                total += static_cast<int>(more);
        }
        if (!readFailed && total == size && size > 0) {
            // A longer answer is cut at the buffer's size; say so for callers that keep files.
            BYTE extra = 0;
            UINT more = 0;
            try {
                more = file->Read(&extra, 1);
            } catch (const CException&) {
                more = 0;
            }
            // The cut answer still counts as a success: 250 bytes for a buffer of 100 give 100
            // bytes read, m_bSuccess 1 and m_bCut 1.
            request->m_bCut = more > 0;
        }
    }
    request->m_nBytesRead = total;
    if (readFailed) {
        // A failed read is never passed off as a shorter answer.
        request->m_nBytesRead = 0;
        request->m_bSuccess = 0;
        return TRUE;
    }
    // An empty answer is a failure, so callers never see success with nothing in the buffer.
    request->m_bSuccess = !overflow && total > 0 && total <= size;
    if (!request->m_bSuccess) {
        request->m_strErrorMessage = total > 0 ? "Buffer overflow\n" : "No data read\n";
        request->m_nBytesRead = 0;
    }
    return TRUE;
}

// Streams the answer in blocks through WriteFileReplacing, so its size is not bound by
// m_nBufferSize. As with ReadResponse, TRUE does not mean success.
BOOL CWebFetchlinkImp::ReadResponseToFile(CWebRequest* request, CHttpFile* file, int contentLength)
{
    if (!PrepareRequest(request, FALSE, FALSE) || request->m_bOffline || !file) return FALSE;
    constexpr UINT kChunk = 64 * 1024;
    std::vector<BYTE> chunk(kChunk);
    long long total = 0;
    bool readFailed = false;
    if (request->m_pProgressCtrl) {
        request->m_pProgressCtrl->SetRange(0, kProgressSteps);
        request->m_pProgressCtrl->SetPos(0);
    }
    if (request->m_pProgressCallback) request->m_pProgressCallback(request->m_nRequestId, 0.0);
    const BOOL written = WriteFileReplacing(request->m_strLocalFile, [&](CFile& out) {
        // total grows only after a block has been written, so inside the loop it still lacks the
        // current block; the progress figure therefore adds got.
        for (UINT got = 0;; total += got) {
            if (!ReadChunk(file, chunk.data(), kChunk, got, TRUE, request)) {
                readFailed = true;
                return false;
            }
            if (got == 0) return true;
            out.Write(chunk.data(), got);
            if (contentLength > 0) {
                const double fraction = double(total + got) / double(contentLength);
                if (request->m_pProgressCtrl)
                    request->m_pProgressCtrl->SetPos(
                        static_cast<int>(std::min(fraction, 1.0) * kProgressSteps));
                if (request->m_pProgressCallback)
                    request->m_pProgressCallback(request->m_nRequestId, fraction);
            }
        }
    });
    // The count is an int, so a longer file reports INT_MAX.
    request->m_nBytesRead = written ? static_cast<int>(std::min<long long>(total, INT_MAX)) : 0;
    request->m_bSuccess = written && total > 0;
    // After a failed read ReadChunk has already stored the cause, and these general texts would
    // hide it.
    if (!request->m_bSuccess && !readFailed)
        request->m_strErrorMessage = written ? "No data read\n" : "Could not write the file\n";
    return TRUE;
}

void CWebFetchlinkImp::ApplyConnectTimeout(CWebRequest* request, CInternetSession* session) const
{
    if (!request || !session) return;
    // 0 and the default of 3000 both mean that nothing was asked for, and the session keeps its
    // own timeout.
    if (request->m_dwConnectTimeout != 0 && request->m_dwConnectTimeout != kDefaultConnectTimeout)
        session->SetOption(INTERNET_OPTION_CONNECT_TIMEOUT, request->m_dwConnectTimeout);
}

// Tells the request's window about m_strErrorMessage, so the text must be set before the call.
// Without a window, or with one already destroyed, nothing happens.
void CWebFetchlinkImp::NotifyRetrievalError(CWebRequest* request) const
{
    if (!request || !request->m_pNotifyWnd) return;
    const HWND hwnd = request->m_pNotifyWnd->GetSafeHwnd();
    if (!IsWindow(hwnd)) return;
    // On the window's own thread SendMessage returns only after the handler has run, so the
    // request's text can be lent without a copy.
    if (GetWindowThreadProcessId(hwnd, nullptr) == QxCurrentThreadId()) {
        SendMessage(hwnd, UM_WEBRETRIEVALERROR,
                    reinterpret_cast<WPARAM>(request->m_strErrorMessage.GetString()), 0);
        return;
    }
    // A worker never waits for the window's thread: the window gets its own copy of the text.
    QxPostMessageWithPayloadInWParam(hwnd, UM_WEBRETRIEVALERROR,
                                     std::make_unique<QxTextPayload>(request->m_strErrorMessage.GetString()),
                                     0);
}

// Closes from the inside out, file, connection, session, because each was opened from the next.
// The pointers are nulled, so a second call does nothing; Retrieve relies on that after a failed
// open.
void CWebFetchlinkImp::CloseHttpHandles(CInternetSession** session, CHttpConnection** connection,
                                        CHttpFile** file)
{
    if (file && *file) {
        (*file)->Close();
        delete *file;
        *file = nullptr;
    }
    if (connection && *connection) {
        (*connection)->Close();
        delete *connection;
        *connection = nullptr;
    }
    if (session && *session) {
        (*session)->Close();
        delete *session;
        *session = nullptr;
    }
}

void CWebFetchlinkImp::CloseFtpHandles(CInternetSession** session, CFtpConnection** connection)
{
    if (connection && *connection) {
        (*connection)->Close();
        delete *connection;
        *connection = nullptr;
    }
    if (session && *session) {
        (*session)->Close();
        delete *session;
        *session = nullptr;
    }
}

namespace {

// Removes every occurrence of `what` (case-sensitive).
CString RemoveAll(CString text, const char* what)
{
    text.Replace(what, "");
    return text;
}

// The scheme prefixes a protocol's URLs carry.
CString StripScheme(const CString& url, int protocol)
{
    if (protocol == WEBPROTOCOL_HTTP || protocol == WEBPROTOCOL_HTTP_ALT)
        return RemoveAll(RemoveAll(url, "https://"), "http://");
    return RemoveAll(url, "ftp://");
}

} // namespace

CString CWebFetchlinkImp::GetUrlHost(const CString& url, int protocol)
{
    if (protocol < WEBPROTOCOL_HTTP || protocol > WEBPROTOCOL_FTP) return url;
    const CString rest = StripScheme(url, protocol);
    const int slash = rest.Find('/');
    return slash < 0 ? rest : rest.Left(slash);
}

CString CWebFetchlinkImp::GetUrlObject(const CString& url, int protocol)
{
    if (protocol < WEBPROTOCOL_HTTP || protocol > WEBPROTOCOL_FTP) return url;
    CString rest = StripScheme(url, protocol);
    const int slash = rest.Find('/');
    if (slash < 0) return "/";
    const CString host = rest.Left(slash);
    rest.Replace(host + "/", "");
    return rest;
}

CString CWebFetchlinkImp::Base64Encode(const CString& text)
{
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const auto* in = reinterpret_cast<const unsigned char*>(text.GetString());
    const size_t n = static_cast<size_t>(text.GetLength());
    std::string out;
    for (size_t i = 0; i < n; i += 3) {
        // Three bytes are packed into 24 bits and read back as four groups of six; missing bytes
        // count as 0 and their places become "=". "a:b" gives "YTpi", and "a:" gives "YTo=".
        const unsigned v = (in[i] << 16) | (i + 1 < n ? in[i + 1] << 8 : 0) | (i + 2 < n ? in[i + 2] : 0);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += i + 1 < n ? kAlphabet[(v >> 6) & 63] : '=';
        out += i + 2 < n ? kAlphabet[v & 63] : '=';
    }
    return out.c_str();
}

// User and password are joined by a colon before encoding, as Basic authentication requires. The
// line carries its own line end for AddRequestHeaders.
CString CWebFetchlinkImp::BuildBasicAuthHeader(const CString& user, const CString& password)
{
    return "Authorization: Basic " + Base64Encode(user + ":" + password) + "\r\n";
}
