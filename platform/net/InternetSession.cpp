/*
 * Carries HTTP and FTP transfers over libcurl behind WinInet-style classes. A session holds the
 * settings and the shared connection and name caches; its connections build URLs, and
 * ConfigureCommon puts the settings on each new libcurl handle. An HTTP file is opened, given
 * headers, sent and then read: SendRequest runs the transfer until the headers are in, and Read
 * draws the body on demand. FTP runs a whole transfer in one blocking call and keeps the server's
 * last reply per thread. libcurl failures become ERROR_INTERNET_ codes, thrown for HTTP requests
 * and mostly returned or left in GetLastError for FTP.
 */
#include "platform/net/InternetSession.h"

#include <curl/curl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/File.h"
#include "platform/core/FileStatus.h"
#include "platform/core/ReplaceFile.h"

namespace {

constexpr int kMaxRedirects = 10;
// Answer bytes held while the reader has not asked for them; past this the transfer pauses.
constexpr size_t kMaxPendingBytes = 64 * 1024;
// The longest single wait in Pump, and so roughly how late a raised stop flag is noticed while the
// server is silent.
constexpr long kPollStepMs = 50;

// Guards g_caFile and g_credentialsHook, which belong to the whole process and may be set while
// other threads start transfers.
std::mutex g_settingsMu;
std::string g_caFile;
QxCredentialsDialogHook g_credentialsHook;

// The last FTP reply code and text of this thread. Transfer fills them and
// InternetGetLastResponseInfo reads them, so the question must come from the thread that ran the
// transfer.
thread_local DWORD t_responseError = 0;
thread_local std::string t_responseText;

void EnsureCurl()
{
    // A function-local static is initialised once, even when two threads build their first session
    // together. The session constructor calls this before it creates its share, which needs
    // libcurl ready.
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)ready;
}

struct CurlError {
    CURLcode code;
    DWORD error;
};

// ErrorFromCurl takes the first match. The FTP refusals become ERROR_INTERNET_EXTENDED_ERROR,
// which points the caller to InternetGetLastResponseInfo for the server's own words.
// CURLE_PEER_FAILED_VERIFICATION is absent because that one code covers several causes.
constexpr CurlError kCurlErrors[] = {
    {CURLE_UNSUPPORTED_PROTOCOL, ERROR_INTERNET_UNRECOGNIZED_SCHEME},
    {CURLE_URL_MALFORMAT, ERROR_INTERNET_INVALID_URL},
    {CURLE_COULDNT_RESOLVE_PROXY, ERROR_INTERNET_NAME_NOT_RESOLVED},
    {CURLE_COULDNT_RESOLVE_HOST, ERROR_INTERNET_NAME_NOT_RESOLVED},
    {CURLE_COULDNT_CONNECT, ERROR_INTERNET_CANNOT_CONNECT},
    {CURLE_OPERATION_TIMEDOUT, ERROR_INTERNET_TIMEOUT},
    {CURLE_GOT_NOTHING, ERROR_INTERNET_CONNECTION_ABORTED},
    {CURLE_PARTIAL_FILE, ERROR_INTERNET_CONNECTION_ABORTED},
    {CURLE_RECV_ERROR, ERROR_INTERNET_CONNECTION_ABORTED},
    {CURLE_SEND_ERROR, ERROR_INTERNET_CONNECTION_RESET},
    {CURLE_WEIRD_SERVER_REPLY, ERROR_HTTP_INVALID_SERVER_RESPONSE},
    {CURLE_LOGIN_DENIED, ERROR_INTERNET_LOGIN_FAILURE},
    {CURLE_REMOTE_ACCESS_DENIED, ERROR_INTERNET_EXTENDED_ERROR},
    {CURLE_REMOTE_FILE_NOT_FOUND, ERROR_INTERNET_EXTENDED_ERROR},
    {CURLE_FTP_COULDNT_RETR_FILE, ERROR_INTERNET_EXTENDED_ERROR},
    {CURLE_FTP_PORT_FAILED, ERROR_INTERNET_EXTENDED_ERROR},
    {CURLE_FTP_ACCEPT_FAILED, ERROR_INTERNET_EXTENDED_ERROR},
    {CURLE_QUOTE_ERROR, ERROR_INTERNET_EXTENDED_ERROR},
    {CURLE_SSL_CONNECT_ERROR, ERROR_INTERNET_SECURITY_CHANNEL_ERROR},
    {CURLE_SSL_CACERT_BADFILE, ERROR_INTERNET_INVALID_CA},
    {CURLE_ABORTED_BY_CALLBACK, ERROR_INTERNET_OPERATION_CANCELLED},
    {CURLE_TOO_MANY_REDIRECTS, ERROR_HTTP_REDIRECT_FAILED},
};

// A failed certificate check, told apart by libcurl's description.
DWORD CertificateError(const char* detail)
{
    // These are plain substring searches, so they depend on the wording of the TLS library in use.
    // "certificate has expired" gives the date error; a null, empty or unfamiliar text falls
    // through to ERROR_INTERNET_INVALID_CA.
    const std::string d = detail ? detail : "";
    if (d.find("expired") != std::string::npos || d.find("not yet valid") != std::string::npos)
        return ERROR_INTERNET_SEC_CERT_DATE_INVALID;
    if (d.find("subject name") != std::string::npos || d.find("does not match") != std::string::npos)
        return ERROR_INTERNET_SEC_CERT_CN_INVALID;
    return ERROR_INTERNET_INVALID_CA;
}

DWORD ErrorFromCurl(CURLcode code, const char* detail)
{
    if (code == CURLE_PEER_FAILED_VERIFICATION) return CertificateError(detail);
    for (const auto& e : kCurlErrors)
        if (e.code == code) return e.error;
    // Codes outside the table, such as CURLE_WRITE_ERROR, end here, so the result is non-zero and
    // can stand for failure by itself.
    return ERROR_INTERNET_INTERNAL_ERROR;
}

struct ErrorText {
    DWORD error;
    const char* text;
};

constexpr ErrorText kErrorTexts[] = {
    {ERROR_INTERNET_TIMEOUT, "The operation timed out"},
    {ERROR_INTERNET_EXTENDED_ERROR, "The server returned extended information"},
    {ERROR_INTERNET_INTERNAL_ERROR, "An internal error occurred in the internet layer"},
    {ERROR_INTERNET_INVALID_URL, "The URL is invalid"},
    {ERROR_INTERNET_UNRECOGNIZED_SCHEME, "The URL does not use a recognized protocol"},
    {ERROR_INTERNET_NAME_NOT_RESOLVED, "The server name or address could not be resolved"},
    {ERROR_INTERNET_INCORRECT_PASSWORD, "The password was not accepted"},
    {ERROR_INTERNET_LOGIN_FAILURE, "The request to log in to the server failed"},
    {ERROR_INTERNET_OPERATION_CANCELLED, "The operation was cancelled"},
    {ERROR_INTERNET_INCORRECT_HANDLE_STATE, "The operation is not possible in the handle's state"},
    {ERROR_INTERNET_CANNOT_CONNECT, "A connection with the server could not be established"},
    {ERROR_INTERNET_CONNECTION_ABORTED, "The connection with the server was terminated abnormally"},
    {ERROR_INTERNET_CONNECTION_RESET, "The connection with the server was reset"},
    {ERROR_INTERNET_SEC_CERT_DATE_INVALID,
     "The server's security certificate has expired or is not yet valid"},
    {ERROR_INTERNET_SEC_CERT_CN_INVALID, "The server's security certificate names another host"},
    {ERROR_INTERNET_HTTP_TO_HTTPS_ON_REDIR, "The request was redirected from http to https"},
    {ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR,
     "The request was redirected from https to plain http, which is refused"},
    {ERROR_INTERNET_MIXED_SECURITY, "Secure and unsecure content were mixed"},
    {ERROR_INTERNET_INVALID_CA, "The server's security certificate is not issued by a trusted authority"},
    {ERROR_HTTP_HEADER_NOT_FOUND, "The requested header was not found"},
    {ERROR_HTTP_INVALID_SERVER_RESPONSE, "The server response could not be parsed"},
    {ERROR_HTTP_REDIRECT_FAILED, "The redirection failed"},
    {ERROR_INTERNET_SECURITY_CHANNEL_ERROR, "A secure channel with the server could not be set up"},
    {ERROR_INTERNET_DISCONNECTED, "The internet connection has been lost"},
};

[[noreturn]] void Throw(DWORD error)
{
    AfxThrowInternetException(0, error);
}

} // namespace

// The connection cache and name cache every transfer of a session shares, so requests to one host
// reuse a connection. Connections closed after their transfer ended report to the session.
struct CInternetSession::Shared {
    // Cleared by CleanUp when the session goes; CloseSocket tests it before it reports.
    CInternetSession* session = nullptr;
    CURLSH* share = nullptr;
    // One mutex for each kind of shared data, indexed by the value libcurl passes to Lock and
    // Unlock.
    std::mutex locks[CURL_LOCK_DATA_LAST];

    explicit Shared(CInternetSession* s) : session(s) { Open(); }
    // False when a transfer still holds the share (a file outliving its session): then the share
    // and this record stay for good, deaf to the session that goes.
    bool CleanUp()
    {
        session = nullptr;
        return !share || curl_share_cleanup(share) == CURLSHE_OK;
    }
    // Also builds the replacement share in CloseConnections. If curl_share_init fails, share stays
    // null and ConfigureCommon lets transfers run without the shared caches.
    void Open()
    {
        share = curl_share_init();
        if (!share) return;
        curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &Lock);
        curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &Unlock);
        // The callbacks get this record as their user data, so it must stay at one address for as
        // long as the share exists.
        curl_share_setopt(share, CURLSHOPT_USERDATA, this);
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    }
    // Closes the kept connections: a new share takes the old one's place when nothing uses it.
    void CloseConnections()
    {
        // curl_share_cleanup refuses while a handle still uses the share. The old share then stays
        // in place, with its connections open.
        if (!share || curl_share_cleanup(share) != CURLSHE_OK) return;
        Open();
    }
    static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* self)
    {
        static_cast<Shared*>(self)->locks[data].lock();
    }
    static void Unlock(CURL*, curl_lock_data data, void* self)
    {
        static_cast<Shared*>(self)->locks[data].unlock();
    }
    // Tied to this record and not to a transfer, because a cached connection can be closed long
    // after the transfer that opened it, and that transfer's StatusTap, are gone.
    static int CloseSocket(void* self, curl_socket_t fd)
    {
        CInternetSession* session = static_cast<Shared*>(self)->session;
        if (session)
            session->OnStatusCallback(session->GetContext(), INTERNET_STATUS_CLOSING_CONNECTION, nullptr, 0);
        const int rc = ::close(fd);
        if (session)
            session->OnStatusCallback(session->GetContext(), INTERNET_STATUS_CONNECTION_CLOSED, nullptr, 0);
        return rc;
    }
};

// A named namespace: the library's sources build together, and its records hold these.
namespace qxinetstatus {

// A transfer's stages as the session hears them: from the sockets it opens, the request it sends
// and the answer's headers.
struct StatusTap {
    CInternetSession* session = nullptr;
    // The name reported with INTERNET_STATUS_RESOLVING_NAME; the caller sets it before the
    // transfer starts.
    std::string host;
    bool opened = false; // this transfer opened a connection of its own
    bool receiving = false;
    // Counts header lines with their line ends, those of interim 1xx answers included.
    DWORD headerBytes = 0;

    void Raise(DWORD status, const void* info = nullptr, DWORD length = 0) const
    {
        if (session)
            session->OnStatusCallback(session->GetContext(), status, const_cast<void*>(info), length);
    }
    void Raise(DWORD status, const std::string& text) const
    {
        // The length includes the terminating zero: "abc" is passed with length 4.
        Raise(status, text.c_str(), static_cast<DWORD>(text.size() + 1));
    }
    static std::string AddressText(const sockaddr* a)
    {
        // Starts zeroed, so an address family other than IPv4 and IPv6 gives an empty string.
        char text[INET6_ADDRSTRLEN] = {};
        if (a->sa_family == AF_INET)
            inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(a)->sin_addr, text, sizeof text);
        else if (a->sa_family == AF_INET6)
            inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(a)->sin6_addr, text, sizeof text);
        return text;
    }
    // The name is resolved once curl asks for a socket to the address.
    static curl_socket_t OpenSocket(void* self, curlsocktype, curl_sockaddr* address)
    {
        // libcurl asks for no socket when it reuses a cached connection, so these three stages are
        // then skipped and opened stays false. It may also call this more than once in a transfer,
        // when it tries several addresses.
        auto* me = static_cast<StatusTap*>(self);
        const std::string ip = AddressText(&address->addr);
        me->Raise(INTERNET_STATUS_RESOLVING_NAME, me->host);
        me->Raise(INTERNET_STATUS_NAME_RESOLVED, ip);
        me->Raise(INTERNET_STATUS_CONNECTING_TO_SERVER, ip);
        me->opened = true;
        // SOCK_CLOEXEC keeps the socket from being inherited by programs this process starts.
        return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    }
    // Called once the connection stands, new or reused, just before the request goes.
    static int BeforeRequest(void* self, char* ip, char*, int, int)
    {
        auto* me = static_cast<StatusTap*>(self);
        // The explicit std::string selects the text overload; a bare char* would convert to const
        // void* and be reported with length 0.
        if (me->opened) me->Raise(INTERNET_STATUS_CONNECTED_TO_SERVER, std::string(ip ? ip : ""));
        me->Raise(INTERNET_STATUS_SENDING_REQUEST);
        return CURL_PREREQFUNC_OK;
    }
    static int OnDebug(CURL*, curl_infotype type, char*, size_t size, void* self)
    {
        // The outgoing header reaches a debug callback only while CURLOPT_VERBOSE is on, which is
        // why SendRequest sets it. The reported number is the size of that header, without a body.
        if (type == CURLINFO_HEADER_OUT) {
            const DWORD bytes = static_cast<DWORD>(size);
            static_cast<StatusTap*>(self)->Raise(INTERNET_STATUS_REQUEST_SENT, &bytes, sizeof bytes);
        }
        return 0;
    }
    // For "HTTP/1.1 200 OK\r\n" followed by "\r\n", the first call raises
    // INTERNET_STATUS_RECEIVING_RESPONSE and the second INTERNET_STATUS_RESPONSE_RECEIVED with 17
    // + 2 = 19 bytes.
    void HeaderLine(size_t bytes, bool last)
    {
        if (!receiving) Raise(INTERNET_STATUS_RECEIVING_RESPONSE);
        receiving = true;
        headerBytes += static_cast<DWORD>(bytes);
        if (last) Raise(INTERNET_STATUS_RESPONSE_RECEIVED, &headerBytes, sizeof headerBytes);
    }
};

} // namespace qxinetstatus

using qxinetstatus::StatusTap;

namespace {

// Options every transfer of a session shares; `tap` (which must outlive the transfer) hears its
// stages.
// The transfer-progress callback of a session with a stop flag: non-zero aborts the transfer.
int StopRequested(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    // A relaxed load is enough, since nothing here reads other data on the strength of the flag; a
    // late view of it just delays the abort. libcurl then ends with CURLE_ABORTED_BY_CALLBACK,
    // which maps to ERROR_INTERNET_OPERATION_CANCELLED.
    return static_cast<const std::atomic<int>*>(stop)->load(std::memory_order_relaxed) ? 1 : 0;
}

// Call it on a new handle. libcurl copies string options but keeps errorBuffer, tap, the stop flag
// and the shared record by address, so these must live until the handle is cleaned up.
void ConfigureCommon(CURL* easy, CInternetSession& s, char* errorBuffer, StatusTap* tap = nullptr)
{
    if (CInternetSession::Shared* shared = s.GetShared(); shared && shared->share) {
        curl_easy_setopt(easy, CURLOPT_SHARE, shared->share);
        curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, &CInternetSession::Shared::CloseSocket);
        curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, shared);
    }
    if (tap) {
        tap->session = &s;
        curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &StatusTap::OpenSocket);
        curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, tap);
        curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &StatusTap::BeforeRequest);
        curl_easy_setopt(easy, CURLOPT_PREREQDATA, tap);
    }
    // libcurl calls the progress function only while CURLOPT_NOPROGRESS is 0, so the flag needs
    // both settings.
    if (const std::atomic<int>* stop = s.GetStopFlag()) {
        // libcurl asks at least once a second, and on every step of the transfer.
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &StopRequested);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, const_cast<std::atomic<int>*>(stop));
    }
    // Keeps libcurl from using signals for its time-outs, which do not suit a program with several
    // threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,ftp,ftps");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // SendRequest follows redirects itself, so that it can refuse a step from https to http and
    // drop the authorization header when the host changes.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(s.GetConnectTimeout()));
    if (!s.GetAgent().IsEmpty()) curl_easy_setopt(easy, CURLOPT_USERAGENT, s.GetAgent().GetString());
    // An empty proxy name turns proxies off, including those libcurl would take from environment
    // variables. With an access type other than these two, libcurl's own choice stands.
    if (s.GetAccessType() == INTERNET_OPEN_TYPE_DIRECT) curl_easy_setopt(easy, CURLOPT_PROXY, "");
    if (s.GetAccessType() == INTERNET_OPEN_TYPE_PROXY) {
        curl_easy_setopt(easy, CURLOPT_PROXY, s.GetProxyName().GetString());
        // An empty list sends every host through the named proxy, whatever no_proxy says in the
        // environment.
        curl_easy_setopt(easy, CURLOPT_NOPROXY, "");
    }
    // The lock lasts until libcurl has copied the path. Clearing CURLOPT_CAPATH drops the default
    // certificate directory, so that authorities come from the named file.
    std::lock_guard lk(g_settingsMu);
    if (!g_caFile.empty()) {
        curl_easy_setopt(easy, CURLOPT_CAINFO, g_caFile.c_str());
        curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
    }
}

std::string Lower(std::string s)
{
    // The unsigned char parameter matters: std::tolower is undefined for the negative values that
    // a plain char can hold.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string Trim(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t\r\n");
    // Blank input becomes empty, which lets OnHeader recognise "\r\n" as the end of a header
    // block.
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Splits "A: 1\r\nB: 2" into lines without their ends.
std::vector<std::string> HeaderLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = Trim(text.substr(start, end - start));
        if (!line.empty()) lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

std::string HeaderName(const std::string& line)
{
    // Lower case makes names compare without regard to case: "Content-Length : 5" gives
    // "content-length". A line without a colon is taken whole.
    return Lower(Trim(line.substr(0, line.find(':'))));
}

struct UrlParts {
    std::string scheme;
    // Host and port together, as in "shop:443"; the port comes from the scheme when the URL names
    // none.
    std::string host;
};

// Both fields stay empty when the URL does not parse. Strings from curl_url_get must go back
// through curl_free, which accepts null, so part is reset before each query and freed whether or
// not it succeeded.
UrlParts PartsOf(const std::string& url)
{
    UrlParts p;
    CURLU* u = curl_url();
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* part = nullptr;
        if (curl_url_get(u, CURLUPART_SCHEME, &part, 0) == CURLUE_OK) p.scheme = Lower(part);
        curl_free(part);
        part = nullptr;
        if (curl_url_get(u, CURLUPART_HOST, &part, 0) == CURLUE_OK) p.host = Lower(part);
        curl_free(part);
        part = nullptr;
        std::string port;
        if (curl_url_get(u, CURLUPART_PORT, &part, CURLU_DEFAULT_PORT) == CURLUE_OK)
            p.host += ":" + std::string(part);
        curl_free(part);
    }
    curl_url_cleanup(u);
    return p;
}

// A Location header resolved against the URL it answered; empty when it does not parse.
std::string Resolve(const std::string& base, const std::string& location)
{
    std::string out;
    CURLU* u = curl_url();
    char* text = nullptr;
    if (curl_url_set(u, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
        curl_url_set(u, CURLUPART_URL, location.c_str(), 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_URL, &text, 0) == CURLUE_OK)
        out = text;
    curl_free(text);
    curl_url_cleanup(u);
    return out;
}

void GmtToSystemTime(time_t t, SYSTEMTIME* st)
{
    tm parts{};
    // gmtime_r fills the caller's tm, so threads do not share a static buffer. tm counts years
    // from 1900 and months from 0: tm_year 99 and tm_mon 11 become 1999 and 12. Weekdays start
    // with Sunday as 0 on both sides.
    gmtime_r(&t, &parts);
    st->wYear = static_cast<WORD>(parts.tm_year + 1900);
    st->wMonth = static_cast<WORD>(parts.tm_mon + 1);
    st->wDayOfWeek = static_cast<WORD>(parts.tm_wday);
    st->wDay = static_cast<WORD>(parts.tm_mday);
    st->wHour = static_cast<WORD>(parts.tm_hour);
    st->wMinute = static_cast<WORD>(parts.tm_min);
    st->wSecond = static_cast<WORD>(parts.tm_sec);
    st->wMilliseconds = 0;
}

// The header names HTTP_QUERY_ levels stand for.
const char* QueryHeaderName(DWORD level)
{
    // The low 16 bits name the attribute; the bits above carry flags such as
    // HTTP_QUERY_FLAG_NUMBER. Other attributes give null, which QueryInfo reports as a header not
    // found.
    switch (level & 0xFFFF) {
    case HTTP_QUERY_CONTENT_LENGTH: return "content-length";
    case HTTP_QUERY_LAST_MODIFIED: return "last-modified";
    default: return nullptr;
    }
}

using SteadyClock = std::chrono::steady_clock;

} // namespace

CString QxInternetErrorText(DWORD error)
{
    // A code without a text gives an empty string.
    for (const auto& t : kErrorTexts)
        if (t.error == error) return t.text;
    return CString();
}

// Meant to be called twice. For a 16-character reply, a call without a buffer fails and sets
// *bufferLength to 17, the terminating zero included; a second call with 17 bytes succeeds and
// sets it to 16. The reply code is stored in *error in both cases.
BOOL InternetGetLastResponseInfo(LPDWORD error, LPSTR buffer, LPDWORD bufferLength)
{
    if (!bufferLength) return FALSE;
    if (error) *error = t_responseError;
    const DWORD need = static_cast<DWORD>(t_responseText.size()) + 1;
    if (!buffer || *bufferLength < need) {
        *bufferLength = need;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(buffer, t_responseText.c_str(), need);
    *bufferLength = need - 1;
    return TRUE;
}

// Applies to transfers configured afterwards, since libcurl holds its own copy of the path. Null
// or empty goes back to libcurl's default authorities.
void QxSetInternetCaFile(LPCSTR path)
{
    std::lock_guard lk(g_settingsMu);
    g_caFile = path ? path : "";
}

void QxSetCredentialsDialogHook(QxCredentialsDialogHook hook)
{
    std::lock_guard lk(g_settingsMu);
    g_credentialsHook = std::move(hook);
}

DWORD InternetErrorDlg(HWND, CHttpFile& file, DWORD error, DWORD flags)
{
    // The hook is copied under the lock and called after its release, so it can take its time, or
    // set another hook, without blocking on g_settingsMu. Without a hook the answer is the same as
    // for a cancelled dialog.
    QxCredentialsDialogHook hook;
    {
        std::lock_guard lk(g_settingsMu);
        hook = g_credentialsHook;
    }
    return hook ? hook(file, error, flags) : static_cast<DWORD>(ERROR_CANCELLED);
}

CString CInternetException::GetErrorText() const
{
    return QxInternetErrorText(m_dwError);
}

void AfxThrowInternetException(DWORD_PTR context, DWORD error)
{
    // Error 0 means the calling thread's last error. The code is written back as well, so code
    // that catches the exception can also find it in GetLastError.
    if (error == 0) error = GetLastError();
    SetLastError(error);
    throw CInternetException(error, context);
}

// ---- session ---------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CInternetSession, CObject)

CInternetSession::CInternetSession(LPCTSTR agent, DWORD_PTR context, DWORD accessType, LPCTSTR proxyName,
                                   LPCTSTR, DWORD flags)
    : m_dwContext(context), m_agent(agent ? agent : ""), m_accessType(accessType),
      m_proxy(proxyName ? proxyName : ""), m_flags(flags)
{
    EnsureCurl();
    m_shared = std::make_unique<Shared>(this);
}

CInternetSession::~CInternetSession()
{
    // When a transfer still holds the share, the record is released and not deleted, because that
    // transfer goes on calling Lock, Unlock and CloseSocket with its address.
    if (m_shared && !m_shared->CleanUp()) static_cast<void>(m_shared.release());
}

// Both receive options set one value. A change applies to requests sent afterwards, as each
// transfer reads the time-outs when it is set up.
BOOL CInternetSession::SetOption(DWORD option, DWORD value)
{
    switch (option) {
    case INTERNET_OPTION_CONNECT_TIMEOUT: m_connectTimeoutMs = value; return TRUE;
    case INTERNET_OPTION_RECEIVE_TIMEOUT:
    case INTERNET_OPTION_DATA_RECEIVE_TIMEOUT: m_receiveTimeoutMs = value; return TRUE;
    default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
    }
}

BOOL CInternetSession::QueryOption(DWORD option, DWORD& value) const
{
    switch (option) {
    case INTERNET_OPTION_CONNECT_TIMEOUT: value = m_connectTimeoutMs; return TRUE;
    case INTERNET_OPTION_RECEIVE_TIMEOUT:
    case INTERNET_OPTION_DATA_RECEIVE_TIMEOUT: value = m_receiveTimeoutMs; return TRUE;
    default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
    }
}

CHttpConnection* CInternetSession::GetHttpConnection(LPCTSTR server, INTERNET_PORT port, LPCTSTR userName,
                                                     LPCTSTR password)
{
    return GetHttpConnection(server, 0, port, userName, password);
}

// Contacts no server yet; that happens when a request is sent. The caller owns the returned
// object, which keeps a pointer to this session and needs it alive for every request.
CHttpConnection* CInternetSession::GetHttpConnection(LPCTSTR server, DWORD flags, INTERNET_PORT port,
                                                     LPCTSTR userName, LPCTSTR password)
{
    if (!server || !*server) Throw(ERROR_INTERNET_INVALID_URL);
    return new CHttpConnection(this, server, flags, port, userName, password);
}

CFtpConnection* CInternetSession::GetFtpConnection(LPCTSTR server, LPCTSTR userName, LPCTSTR password,
                                                   INTERNET_PORT port, BOOL passive)
{
    if (!server || !*server) Throw(ERROR_INTERNET_INVALID_URL);
    auto connection =
        std::make_unique<CFtpConnection>(this, server, userName, password, m_dwContext, port, passive);
    // Asks for the root directory without a body, which makes libcurl connect and log in, so a
    // wrong server name or password fails here and not at the first file. The unique_ptr frees the
    // connection when Throw leaves the function.
    if (const DWORD error = connection->Transfer(connection->UrlOf("/"), true, {})) Throw(error);
    return connection.release();
}

void CInternetSession::Close()
{
    if (m_shared) m_shared->CloseConnections();
}

// Called from inside libcurl's callbacks, on the thread that drives the transfer, so work done
// here holds the transfer up.
void CInternetSession::OnStatusCallback(DWORD_PTR, DWORD, LPVOID, DWORD) {}

CInternetConnection::CInternetConnection(CInternetSession* session, LPCTSTR server, INTERNET_PORT port,
                                         LPCTSTR userName, LPCTSTR password, DWORD_PTR context)
    : m_pSession(session), m_server(server ? server : ""), m_port(port), m_user(userName ? userName : ""),
      m_password(password ? password : ""), m_dwContext(context)
{}

// ---- HTTP --------------------------------------------------------------------------------------------

CHttpConnection::CHttpConnection(CInternetSession* session, LPCTSTR server, DWORD flags, INTERNET_PORT port,
                                 LPCTSTR userName, LPCTSTR password)
    : CInternetConnection(session, server, port, userName, password, session->GetContext()), m_flags(flags)
{
    std::string host = m_server.GetString();
    m_secure = (flags & INTERNET_FLAG_SECURE) != 0 || port == INTERNET_DEFAULT_HTTPS_PORT;
    if (host.rfind("https://", 0) == 0) {
        m_secure = true;
        host = host.substr(8);
    } else if (host.rfind("http://", 0) == 0) {
        host = host.substr(7);
    }
    m_server = host.substr(0, host.find('/')).c_str();
    if (m_port == INTERNET_INVALID_PORT_NUMBER)
        m_port = m_secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT;
}

CString CHttpConnection::GetOrigin() const
{
    CString origin = m_secure ? "https://" : "http://";
    origin += m_server;
    const INTERNET_PORT standard = m_secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT;
    if (m_port != standard) origin += ":" + std::to_string(m_port);
    return origin;
}

CHttpFile* CHttpConnection::OpenRequest(LPCTSTR verb, LPCTSTR objectName, LPCTSTR, DWORD_PTR context,
                                        LPCTSTR*, LPCTSTR, DWORD flags)
{
    // Sends nothing yet. The caller owns the file, which keeps a pointer to this connection and
    // uses it in SendRequest.
    return new CHttpFile(this, verb && *verb ? verb : "GET", objectName,
                         flags | (m_secure ? INTERNET_FLAG_SECURE : 0), context);
}

CHttpFile* CHttpConnection::OpenRequest(int verb, LPCTSTR objectName, LPCTSTR referer, DWORD_PTR context,
                                        LPCTSTR* acceptTypes, LPCTSTR version, DWORD flags)
{
    // Indexed by the verb number, so the order must follow the HTTP_VERB_ constants.
    static const char* const kVerbs[] = {"POST", "GET", "HEAD"};
    if (verb < HTTP_VERB_MIN || verb > HTTP_VERB_HEAD) Throw(ERROR_INVALID_PARAMETER);
    return OpenRequest(kVerbs[verb], objectName, referer, context, acceptTypes, version, flags);
}

// The state of one request. Reset ends the transfer and clears the answer but keeps requestHeaders
// and url, so the file can be sent again and SendRequest can start another hop.
struct CHttpFile::Impl {
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    std::vector<std::string> requestHeaders;
    std::string url;
    std::string body;
    // Bytes of body before this position have been handed out by Read; the rest are pending.
    size_t bodyPos = 0;
    std::vector<std::string> responseHeaders;
    long status = 0;
    bool headersDone = false;
    // Set when libcurl reports the end, and also when Pump gives up because of the stop flag or a
    // time-out; result tells which.
    bool done = false;
    // Set when OnBody refuses a block. Read must then resume the transfer, or no more data would
    // come.
    bool paused = false;
    CURLcode result = CURLE_OK;
    DWORD receiveTimeoutMs = CInternetSession::kDefaultReceiveTimeoutMs;
    const std::atomic<int>* stop = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    StatusTap tap;

    ~Impl() { Reset(); }

    void Reset()
    {
        // The order matters: the easy handle leaves the multi handle before either is destroyed,
        // and the header list is freed after the easy handle that refers to it.
        if (easy) {
            if (multi) curl_multi_remove_handle(multi, easy);
            curl_easy_cleanup(easy);
            easy = nullptr;
        }
        if (multi) curl_multi_cleanup(multi);
        multi = nullptr;
        curl_slist_free_all(headerList);
        headerList = nullptr;
        body.clear();
        bodyPos = 0;
        responseHeaders.clear();
        status = 0;
        headersDone = done = paused = false;
        result = CURLE_OK;
        errorBuffer[0] = '\0';
    }

    size_t Pending() const { return body.size() - bodyPos; }

    static size_t OnHeader(char* data, size_t size, size_t count, void* self)
    {
        auto* me = static_cast<Impl*>(self);
        const std::string line = Trim(std::string(data, size * count));
        // status still holds the number from this block's own status line, so the blank line after
        // a 100 answer does not count as the last one, while that after a 200 does.
        me->tap.HeaderLine(size * count, line.empty() && me->status >= 200);
        if (line.rfind("HTTP/", 0) == 0) {
            // A new status line starts a new answer, so headers of an interim or proxy answer are
            // dropped. In "HTTP/1.1 404 Not Found" the first space is at index 8, and atol reads
            // 404 from index 9.
            me->responseHeaders.clear();
            const auto space = line.find(' ');
            me->status = space == std::string::npos ? 0 : std::atol(line.c_str() + space + 1);
        } else if (line.empty()) {
            if (me->status >= 200) me->headersDone = true; // 1xx answers are followed by the real one
        } else {
            me->responseHeaders.push_back(line);
        }
        return size * count;
    }

    static size_t OnBody(char* data, size_t size, size_t count, void* self)
    {
        auto* me = static_cast<Impl*>(self);
        // Tested before the append, so the held bytes can pass the limit by one block. libcurl
        // keeps a refused block and delivers it again after the pause, so nothing is lost.
        if (me->Pending() >= kMaxPendingBytes) {
            me->paused = true;
            return CURL_WRITEFUNC_PAUSE;
        }
        // Once everything held has been read, the storage is used again from the start; without
        // this a long download would pile up in memory.
        if (me->bodyPos == me->body.size()) {
            me->body.clear();
            me->bodyPos = 0;
        }
        me->body.append(data, size * count);
        return size * count;
    }

    // Runs the transfer until `ready` holds or it ends; a silence longer than the receive
    // time-out fails it with ERROR_INTERNET_TIMEOUT.
    template <class Ready> void Pump(Ready&& ready)
    {
        auto lastActivity = SteadyClock::now();
        size_t seen = body.size() + responseHeaders.size();
        while (!ready() && !done) {
            // Also between callbacks: a stalled transfer may not call back for a while.
            if (stop && stop->load(std::memory_order_relaxed)) {
                done = true;
                result = CURLE_ABORTED_BY_CALLBACK;
                break;
            }
            int running = 0;
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* m = curl_multi_info_read(multi, &left))
                if (m->msg == CURLMSG_DONE) {
                    done = true;
                    result = m->data.result;
                }
            // Tested again before the silence check, so that data which has just arrived wins over
            // a time-out.
            if (ready() || done) break;
            // New header lines and new body bytes both count as activity and restart the silence
            // clock. The limit is therefore on the gap between arrivals, not on the whole
            // transfer.
            const size_t now = body.size() + responseHeaders.size();
            if (now != seen) {
                seen = now;
                lastActivity = SteadyClock::now();
            }
            const auto silent =
                std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - lastActivity)
                    .count();
            if (receiveTimeoutMs != INFINITE && silent >= static_cast<long long>(receiveTimeoutMs)) {
                done = true;
                result = CURLE_OPERATION_TIMEDOUT;
                break;
            }
            // The wait is cut to the time left: with a limit of 30000 ms and 29980 ms of silence
            // it is 20 ms and not 50.
            const long wait =
                std::min<long long>(kPollStepMs, receiveTimeoutMs == INFINITE
                                                     ? kPollStepMs
                                                     : std::max<long long>(1, receiveTimeoutMs - silent));
            curl_multi_poll(multi, nullptr, 0, static_cast<int>(wait), nullptr);
        }
    }

    [[noreturn]] void Fail() const { Throw(ErrorFromCurl(result, errorBuffer)); }

    // name must be in lower case, since HeaderName returns it so. The first match wins, and the
    // pointer leads into responseHeaders, so it ends with the next Reset.
    const std::string* FindHeader(const char* name) const
    {
        for (const auto& h : responseHeaders)
            if (HeaderName(h) == name) return &h;
        return nullptr;
    }

    std::string HeaderValue(const std::string& line) const
    {
        const auto colon = line.find(':');
        return colon == std::string::npos ? std::string() : Trim(line.substr(colon + 1));
    }
};

CHttpFile::CHttpFile(CHttpConnection* connection, LPCTSTR verb, LPCTSTR objectName, DWORD flags,
                     DWORD_PTR context)
    : m_pConnection(connection), m_verb(verb), m_object(objectName ? objectName : ""), m_flags(flags),
      m_dwContext(context), m_impl(std::make_unique<Impl>())
{
    std::string object = m_object.GetString();
    // A name without a leading slash gets one; a null or empty name asks for "/".
    if (object.empty() || object[0] != '/') object = "/" + object;
    m_impl->url = std::string(connection->GetOrigin().GetString()) + object;
}

CHttpFile::~CHttpFile() = default;

// Treats each line by itself. HTTP_ADDREQ_FLAG_REPLACE overwrites the first line of the same name,
// HTTP_ADDREQ_FLAG_ADD_IF_NEW keeps the present one, and otherwise the line is appended, so a name
// can occur twice. A negative length means that the text ends at its zero.
BOOL CHttpFile::AddRequestHeaders(LPCTSTR headers, DWORD modifiers, int length)
{
    if (!headers) return FALSE;
    const std::string text =
        length < 0 ? std::string(headers) : std::string(headers, static_cast<size_t>(length));
    for (const auto& line : HeaderLines(text)) {
        const std::string name = HeaderName(line);
        auto& list = m_impl->requestHeaders;
        const auto same = std::find_if(list.begin(), list.end(),
                                       [&](const std::string& h) { return HeaderName(h) == name; });
        if (same != list.end()) {
            if (modifiers & HTTP_ADDREQ_FLAG_REPLACE) {
                *same = line;
                continue;
            }
            if (modifiers & HTTP_ADDREQ_FLAG_ADD_IF_NEW) continue;
        }
        list.push_back(line);
    }
    return TRUE;
}

// Makes one pass of the loop per hop and returns when the final answer's headers are in, leaving
// the body to Read. A failed transfer throws, but an HTTP status such as 404 counts as a sent
// request and returns TRUE.
BOOL CHttpFile::SendRequest(LPCTSTR headers, DWORD headersLength, LPVOID optional, DWORD optionalLength)
{
    if (headers)
        AddRequestHeaders(headers, HTTP_ADDREQ_FLAG_ADD,
                          headersLength ? static_cast<int>(headersLength) : -1);
    CInternetSession& session = *m_pConnection->GetSession();
    // A copy, because a redirect may strike a header out, while requestHeaders has to stay whole
    // for a later send.
    std::vector<std::string> sendHeaders = m_impl->requestHeaders;
    std::string url = m_impl->url;
    const std::string firstHost = PartsOf(url).host;
    for (int redirects = 0;; ++redirects) {
        Impl& d = *m_impl;
        d.Reset();
        d.url = url;
        d.receiveTimeoutMs = session.GetReceiveTimeout();
        d.stop = session.GetStopFlag();
        d.multi = curl_multi_init();
        d.easy = curl_easy_init();
        if (!d.multi || !d.easy) Throw(ERROR_INTERNET_INTERNAL_ERROR);
        // A new tap for each hop, so that its stages and header bytes start from zero.
        d.tap = StatusTap{};
        const std::string authority = PartsOf(url).host; // the port stays out of the name
        // "shop:443" is cut at its colon, but "[::1]:443" after the bracket, since an IPv6 address
        // has colons of its own.
        d.tap.host = !authority.empty() && authority[0] == '[' ? authority.substr(0, authority.find(']') + 1)
                                                               : authority.substr(0, authority.find(':'));
        ConfigureCommon(d.easy, session, d.errorBuffer, &d.tap);
        curl_easy_setopt(d.easy, CURLOPT_DEBUGFUNCTION, &StatusTap::OnDebug);
        curl_easy_setopt(d.easy, CURLOPT_DEBUGDATA, &d.tap);
        curl_easy_setopt(d.easy, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(d.easy, CURLOPT_URL, url.c_str());
        // Null leaves the method to libcurl, which uses GET when no body is set.
        curl_easy_setopt(d.easy, CURLOPT_CUSTOMREQUEST, m_verb == "GET" ? nullptr : m_verb.GetString());
        // A custom request changes just the word that is sent; without CURLOPT_NOBODY libcurl
        // would wait for a body that an answer to HEAD does not have.
        if (m_verb == "HEAD") curl_easy_setopt(d.easy, CURLOPT_NOBODY, 1L);
        if (optional && optionalLength) {
            // The size has to be set first: CURLOPT_COPYPOSTFIELDS otherwise measures the data
            // with strlen and would cut binary content at its first zero.
            curl_easy_setopt(d.easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(optionalLength));
            curl_easy_setopt(d.easy, CURLOPT_COPYPOSTFIELDS, optional);
        }
        for (const auto& h : sendHeaders)
            d.headerList = curl_slist_append(d.headerList, h.c_str());
        curl_easy_setopt(d.easy, CURLOPT_HTTPHEADER, d.headerList);
        curl_easy_setopt(d.easy, CURLOPT_HEADERFUNCTION, &Impl::OnHeader);
        curl_easy_setopt(d.easy, CURLOPT_HEADERDATA, &d);
        curl_easy_setopt(d.easy, CURLOPT_WRITEFUNCTION, &Impl::OnBody);
        curl_easy_setopt(d.easy, CURLOPT_WRITEDATA, &d);
        curl_multi_add_handle(d.multi, d.easy);
        d.Pump([&d] { return d.headersDone; });
        // A short answer can set headersDone and done in the same step, so the headers decide
        // here. A body that breaks off later is reported by Read.
        if (!d.headersDone) d.Fail();

        const bool redirect =
            d.status == 301 || d.status == 302 || d.status == 303 || d.status == 307 || d.status == 308;
        // Points into d's headers, so the target must be worked out before the next pass calls
        // Reset.
        const std::string* location = d.FindHeader("location");
        // A redirect status without a Location header goes to the caller like any other answer.
        if (!redirect || !location || (m_flags & INTERNET_FLAG_NO_AUTO_REDIRECT)) return TRUE;
        const std::string next = Resolve(url, d.HeaderValue(*location));
        const UrlParts from = PartsOf(url);
        const UrlParts to = PartsOf(next);
        if (next.empty() || (to.scheme != "http" && to.scheme != "https")) Throw(ERROR_HTTP_REDIRECT_FAILED);
        if (from.scheme == "https" && to.scheme == "http") Throw(ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR);
        // redirects counts those already followed: at 9 the tenth is still taken, at 10 the next
        // one throws, so a chain makes 11 requests at most.
        if (redirects + 1 > kMaxRedirects) Throw(ERROR_HTTP_REDIRECT_FAILED);
        // The host includes the port, so another port counts as another host, and so does a step
        // from http on 80 to https on 443. The header stays out for the rest of the chain, even if
        // a later hop returns to the first host.
        if (to.host != firstHost)
            std::erase_if(sendHeaders, [](const std::string& h) { return HeaderName(h) == "authorization"; });
        url = next;
    }
}

BOOL CHttpFile::QueryInfoStatusCode(DWORD& statusCode) const
{
    // The number is 0 before any answer and again after Close, because Reset clears it; it is
    // written even when the call then fails.
    statusCode = static_cast<DWORD>(m_impl->status);
    if (m_impl->status == 0) {
        SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
        return FALSE;
    }
    return TRUE;
}

BOOL CHttpFile::QueryInfo(DWORD infoLevel, CString& value) const
{
    if ((infoLevel & 0xFFFF) == HTTP_QUERY_STATUS_CODE) {
        value = std::to_string(m_impl->status);
        return m_impl->status != 0;
    }
    if ((infoLevel & 0xFFFF) == HTTP_QUERY_RAW_HEADERS_CRLF) {
        // Rebuilt from the trimmed lines that OnHeader kept, so it has neither the status line nor
        // the closing blank line.
        std::string all;
        for (const auto& h : m_impl->responseHeaders)
            all += h + "\r\n";
        value = all.c_str();
        return TRUE;
    }
    const char* name = QueryHeaderName(infoLevel);
    const std::string* line = name ? m_impl->FindHeader(name) : nullptr;
    if (!line) {
        SetLastError(ERROR_HTTP_HEADER_NOT_FOUND);
        return FALSE;
    }
    value = m_impl->HeaderValue(*line).c_str();
    return TRUE;
}

BOOL CHttpFile::QueryInfo(DWORD infoLevel, DWORD& value) const
{
    CString text;
    if (!QueryInfo(infoLevel & ~HTTP_QUERY_FLAG_NUMBER, text)) return FALSE;
    char* end = nullptr;
    const unsigned long long n = std::strtoull(text.GetString(), &end, 10);
    // Refuses empty text, trailing characters and numbers beyond 32 bits: "12a" stops at the a,
    // and 5000000000 is above 4294967295. value is then left unchanged.
    if (text.IsEmpty() || (end && *end) || n > 0xFFFFFFFFull) {
        SetLastError(ERROR_HTTP_INVALID_SERVER_RESPONSE);
        return FALSE;
    }
    value = static_cast<DWORD>(n);
    return TRUE;
}

BOOL CHttpFile::QueryInfo(DWORD infoLevel, SYSTEMTIME* value) const
{
    CString text;
    if (!value || !QueryInfo(infoLevel & ~HTTP_QUERY_FLAG_SYSTEMTIME, text)) return FALSE;
    const time_t t = curl_getdate(text.GetString(), nullptr);
    // curl_getdate gives -1 for text it cannot read as a date.
    if (t < 0) {
        SetLastError(ERROR_HTTP_INVALID_SERVER_RESPONSE);
        return FALSE;
    }
    GmtToSystemTime(t, value);
    return TRUE;
}

// Hands out what is already held before it waits for more, so a short count is normal: with 100
// bytes pending and count 4096 it returns 100. For a non-zero count, 0 marks the end of the body.
UINT CHttpFile::Read(void* buffer, UINT count)
{
    Impl& d = *m_impl;
    if (!d.multi) Throw(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    if (count == 0) return 0;
    if (d.Pending() == 0 && !d.done) {
        if (d.paused) {
            // Cleared before the call, because curl_easy_pause can deliver the kept block at once
            // and OnBody may set the mark again.
            d.paused = false;
            curl_easy_pause(d.easy, CURLPAUSE_CONT);
        }
        d.Pump([&d] { return d.Pending() > 0; });
    }
    if (d.Pending() == 0) {
        // Bytes that came in before a failure are handed out first; the error is thrown when they
        // are used up.
        if (d.result != CURLE_OK) d.Fail();
        return 0;
    }
    const size_t n = std::min<size_t>(count, d.Pending());
    std::memcpy(buffer, d.body.data() + d.bodyPos, n);
    d.bodyPos += n;
    return static_cast<UINT>(n);
}

BOOL CHttpFile::IsOpen() const
{
    // Stays true after the transfer has ended for as long as unread bytes are left.
    return m_impl->multi && (!m_impl->done || m_impl->Pending() > 0);
}

void CHttpFile::Close()
{
    // Read throws ERROR_INTERNET_INCORRECT_HANDLE_STATE from here on, since no multi handle is
    // left, until SendRequest makes a new one.
    m_impl->Reset();
}

CString CHttpFile::GetFileURL() const
{
    // SendRequest stores the URL of each hop, so after redirects this is the one that gave the
    // answer.
    return m_impl->url.c_str();
}

// ---- FTP ---------------------------------------------------------------------------------------------

CFtpConnection::CFtpConnection(CInternetSession* session, LPCTSTR server, LPCTSTR userName, LPCTSTR password,
                               DWORD_PTR context, INTERNET_PORT port, BOOL passive)
    : CInternetConnection(session, server,
                          port == INTERNET_INVALID_PORT_NUMBER ? INTERNET_DEFAULT_FTP_PORT : port, userName,
                          password, context),
      m_passive(passive != FALSE)
{
    std::string host = m_server.GetString();
    if (host.rfind("ftp://", 0) == 0) host = host.substr(6);
    m_server = host.substr(0, host.find('/')).c_str();
}

CString CFtpConnection::UrlOf(LPCTSTR remotePath) const
{
    std::string path = remotePath ? remotePath : "";
    if (path.empty() || path[0] != '/') path = "/" + path;
    return ("ftp://" + std::string(m_server.GetString()) + ":" + std::to_string(m_port) + path).c_str();
}

namespace {

// Receives the callbacks of one transfer and lives on the stack of Transfer while that runs.
struct FtpTransfer {
    const std::function<bool(const char*, size_t)>* sink;
    std::string lastReply;

    static size_t OnBody(char* data, size_t size, size_t count, void* self)
    {
        auto* me = static_cast<FtpTransfer*>(self);
        // Without a sink the data is dropped but reported as taken. When the sink returns false,
        // the count of 0 makes libcurl stop with a write error.
        if (!me->sink || !*me->sink) return size * count;
        return (*me->sink)(data, size * count) ? size * count : 0;
    }
    // Server replies arrive as incoming header lines; the last one is kept.
    static int OnDebug(CURL*, curl_infotype type, char* data, size_t size, void* self)
    {
        if (type == CURLINFO_HEADER_IN) {
            auto* me = static_cast<FtpTransfer*>(self);
            const std::string line = Trim(std::string(data, size));
            if (!line.empty()) me->lastReply = line;
        }
        return 0;
    }
};

} // namespace

// Runs one transfer to its end on the calling thread. Returns 0 or an ERROR_INTERNET_ code, which
// it also leaves in GetLastError. size, when given, receives the length, or -1 if the server does
// not tell it.
DWORD CFtpConnection::Transfer(const CString& url, bool bodyless,
                               const std::function<bool(const char*, size_t)>& sink, LONGLONG* size)
{
    CURL* easy = curl_easy_init();
    if (!easy) return ERROR_INTERNET_INTERNAL_ERROR;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    FtpTransfer t{&sink, {}};
    StatusTap tap;
    tap.host = m_server.GetString();
    ConfigureCommon(easy, *m_pSession, errorBuffer, &tap);
    curl_easy_setopt(easy, CURLOPT_URL, url.GetString());
    const std::string user = m_user.IsEmpty() ? "anonymous" : m_user.GetString();
    curl_easy_setopt(easy, CURLOPT_USERNAME, user.c_str());
    curl_easy_setopt(easy, CURLOPT_PASSWORD, m_password.GetString());
    // libcurl uses passive mode unless this option is set; "-" asks for active mode with the
    // machine's own address.
    if (!m_passive) curl_easy_setopt(easy, CURLOPT_FTPPORT, "-");
    curl_easy_setopt(easy, CURLOPT_TRANSFERTEXT, 0L);
    curl_easy_setopt(easy, CURLOPT_NOBODY, bodyless ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &FtpTransfer::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, &FtpTransfer::OnDebug);
    curl_easy_setopt(easy, CURLOPT_DEBUGDATA, &t);
    // Needed for OnDebug to be called at all; without it lastReply would stay empty.
    curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L);
    // libcurl takes whole seconds, so the time is rounded up: 1500 ms becomes (1500 + 999) / 1000
    // = 2. A transfer that stays below 1 byte per second for that long ends as a time-out.
    const DWORD receiveSeconds = std::max<DWORD>(1, (m_pSession->GetReceiveTimeout() + 999) / 1000);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(receiveSeconds));
    const CURLcode rc = curl_easy_perform(easy);
    if (size) {
        curl_off_t length = -1;
        curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        *size = length;
    }
    long reply = 0;
    // The reply code and the length belong to the handle, so both are fetched before the cleanup.
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &reply);
    curl_easy_cleanup(easy);
    // Stored after a success too, so that the reply of an earlier transfer is not taken for this
    // one.
    t_responseError = static_cast<DWORD>(reply);
    t_responseText = t.lastReply;
    if (rc == CURLE_OK) return 0;
    const DWORD error = ErrorFromCurl(rc, errorBuffer);
    SetLastError(error);
    return error;
}

BOOL CFtpConnection::GetFile(LPCTSTR remoteFile, LPCTSTR localFile, BOOL failIfExists, DWORD, DWORD,
                             DWORD_PTR)
{
    CFileStatus status;
    // Looked at before the transfer, so an existing file fails the call without any traffic.
    if (failIfExists && CFile::GetStatus(localFile, status)) {
        SetLastError(ERROR_FILE_EXISTS);
        return FALSE;
    }
    DWORD error = 0;
    const BOOL written = WriteFileReplacing(localFile, [&](CFile& file) {
        // The result is kept outside the callback, which tells WriteFileReplacing whether the
        // content is complete. The transfer's code is set last, so that it is what GetLastError
        // gives.
        error = Transfer(UrlOf(remoteFile), false, [&file](const char* data, size_t n) {
            file.Write(data, static_cast<UINT>(n));
            return true;
        });
        return error == 0;
    });
    if (error) SetLastError(error);
    return written && error == 0;
}

CFtpFileFind::CFtpFileFind(CFtpConnection* connection, DWORD_PTR) : m_pConnection(connection) {}

BOOL CFtpFileFind::FindFile(LPCTSTR name, DWORD)
{
    m_found = false;
    const std::string path = name && *name ? name : "*";
    LONGLONG size = -1;
    // Asks about the file without fetching it; the length comes from the server's answer.
    const DWORD error = m_pConnection->Transfer(m_pConnection->UrlOf(path.c_str()), true, {}, &size);
    if (error) {
        SetLastError(error == ERROR_INTERNET_EXTENDED_ERROR ? error
                                                            : static_cast<DWORD>(ERROR_NO_MORE_FILES));
        return FALSE;
    }
    m_found = true;
    // Keeps what follows the last slash: "pub/a.zvn" gives "a.zvn", and a name without a slash
    // stays whole.
    m_name =
        path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1).c_str();
    // An unknown length, -1, is shown as 0, so 0 does not prove that the file is empty.
    m_length = size < 0 ? 0 : static_cast<ULONGLONG>(size);
    return TRUE;
}

BOOL CFtpFileFind::FindNextFile()
{
    // A search names one file; there is never a next one.
    m_found = false;
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
}
