// Internet sessions over libcurl: HTTP(S) requests whose answers are read as they arrive, and FTP
// listings and downloads. Failures raise CInternetException with WinINet's numbers. Certificates are
// always checked; only http, https, ftp and ftps are spoken; redirects stay on http and https, at
// most 10, never from https to http, and never carry Authorization to another host.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/core/Clock.h"
#include "platform/core/Exception.h"
#include "platform/core/Object.h"
#include "platform/core/String.h"

using INTERNET_PORT = WORD;
using HINTERNET = void*;

// ---- WinINet numbers -------------------------------------------------------------------------
#define INTERNET_OPEN_TYPE_PRECONFIG 0
#define INTERNET_OPEN_TYPE_DIRECT 1
#define INTERNET_OPEN_TYPE_PROXY 3
#define PRE_CONFIG_INTERNET_ACCESS INTERNET_OPEN_TYPE_PRECONFIG

#define INTERNET_INVALID_PORT_NUMBER 0
#define INTERNET_DEFAULT_FTP_PORT 21
#define INTERNET_DEFAULT_HTTP_PORT 80
#define INTERNET_DEFAULT_HTTPS_PORT 443

#define INTERNET_FLAG_RELOAD 0x80000000u
#define INTERNET_FLAG_EXISTING_CONNECT 0x20000000u
#define INTERNET_FLAG_PASSIVE 0x08000000u
#define INTERNET_FLAG_NO_CACHE_WRITE 0x04000000u
#define INTERNET_FLAG_DONT_CACHE INTERNET_FLAG_NO_CACHE_WRITE
#define INTERNET_FLAG_SECURE 0x00800000u
#define INTERNET_FLAG_KEEP_CONNECTION 0x00400000u
#define INTERNET_FLAG_NO_AUTO_REDIRECT 0x00200000u
#define INTERNET_FLAG_PRAGMA_NOCACHE 0x00000100u
#define INTERNET_FLAG_TRANSFER_ASCII 0x00000001u
#define INTERNET_FLAG_TRANSFER_BINARY 0x00000002u
#define FTP_TRANSFER_TYPE_ASCII 0x00000001u
#define FTP_TRANSFER_TYPE_BINARY 0x00000002u

#define INTERNET_OPTION_CONNECT_TIMEOUT 2
#define INTERNET_OPTION_CONNECT_RETRIES 3
#define INTERNET_OPTION_SEND_TIMEOUT 5
#define INTERNET_OPTION_RECEIVE_TIMEOUT 6
#define INTERNET_OPTION_DATA_RECEIVE_TIMEOUT 8

// The stages OnStatusCallback reports. The information is the host name (resolving), its address
// as text (resolved, connecting, connected), or the DWORD count of bytes (request sent, response
// received); none for the others.
#define INTERNET_STATUS_RESOLVING_NAME 10
#define INTERNET_STATUS_NAME_RESOLVED 11
#define INTERNET_STATUS_CONNECTING_TO_SERVER 20
#define INTERNET_STATUS_CONNECTED_TO_SERVER 21
#define INTERNET_STATUS_SENDING_REQUEST 30
#define INTERNET_STATUS_REQUEST_SENT 31
#define INTERNET_STATUS_RECEIVING_RESPONSE 40
#define INTERNET_STATUS_RESPONSE_RECEIVED 41
#define INTERNET_STATUS_CLOSING_CONNECTION 50
#define INTERNET_STATUS_CONNECTION_CLOSED 51

#define HTTP_QUERY_CONTENT_LENGTH 5
#define HTTP_QUERY_LAST_MODIFIED 11
#define HTTP_QUERY_STATUS_CODE 19
#define HTTP_QUERY_RAW_HEADERS_CRLF 22
#define HTTP_QUERY_FLAG_NUMBER 0x20000000u
#define HTTP_QUERY_FLAG_SYSTEMTIME 0x40000000u

#define HTTP_ADDREQ_FLAG_ADD_IF_NEW 0x10000000u
#define HTTP_ADDREQ_FLAG_ADD 0x20000000u
#define HTTP_ADDREQ_FLAG_REPLACE 0x80000000u

#define HTTP_STATUS_OK 200
#define HTTP_STATUS_DENIED 401
#define HTTP_STATUS_NOT_FOUND 404
#define HTTP_STATUS_PROXY_AUTH_REQ 407

#define ERROR_INTERNET_TIMEOUT 12002L
#define ERROR_INTERNET_EXTENDED_ERROR 12003L
#define ERROR_INTERNET_INTERNAL_ERROR 12004L
#define ERROR_INTERNET_INVALID_URL 12005L
#define ERROR_INTERNET_UNRECOGNIZED_SCHEME 12006L
#define ERROR_INTERNET_NAME_NOT_RESOLVED 12007L
#define ERROR_INTERNET_INCORRECT_PASSWORD 12014L
#define ERROR_INTERNET_LOGIN_FAILURE 12015L
#define ERROR_INTERNET_OPERATION_CANCELLED 12017L
#define ERROR_INTERNET_INCORRECT_HANDLE_STATE 12019L
#define ERROR_INTERNET_CANNOT_CONNECT 12029L
#define ERROR_INTERNET_CONNECTION_ABORTED 12030L
#define ERROR_INTERNET_CONNECTION_RESET 12031L
#define ERROR_INTERNET_FORCE_RETRY 12032L
#define ERROR_INTERNET_SEC_CERT_DATE_INVALID 12037L
#define ERROR_INTERNET_SEC_CERT_CN_INVALID 12038L
#define ERROR_INTERNET_HTTP_TO_HTTPS_ON_REDIR 12039L
#define ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR 12040L
#define ERROR_INTERNET_MIXED_SECURITY 12041L
#define ERROR_INTERNET_INVALID_CA 12045L
#define ERROR_HTTP_HEADER_NOT_FOUND 12150L
#define ERROR_HTTP_INVALID_SERVER_RESPONSE 12152L
#define ERROR_HTTP_REDIRECT_FAILED 12156L
#define ERROR_INTERNET_SECURITY_CHANNEL_ERROR 12157L
#define ERROR_INTERNET_DISCONNECTED 12163L

#define FLAGS_ERROR_UI_FILTER_FOR_ERRORS 0x01u
#define FLAGS_ERROR_UI_FLAGS_CHANGE_OPTIONS 0x02u
#define FLAGS_ERROR_UI_FLAGS_GENERATE_DATA 0x04u

// Our text for a WinINet number (empty for one this layer does not produce).
CString QxInternetErrorText(DWORD error);

// The FTP server's last reply on this thread (ERROR_INTERNET_EXTENDED_ERROR), as WinINet kept it.
BOOL InternetGetLastResponseInfo(LPDWORD error, LPSTR buffer, LPDWORD bufferLength);

// The certificate authorities to trust, in place of the system's (tests point it at their own CA).
// nullptr or empty restores the system's store.
void QxSetInternetCaFile(LPCSTR path);

// The credentials dialog of a failed request (InternetErrorDlg): a hook answers it; without one
// (headless) it is cancelled.
class CHttpFile;
using QxCredentialsDialogHook = std::function<DWORD(CHttpFile& file, DWORD error, DWORD flags)>;
void QxSetCredentialsDialogHook(QxCredentialsDialogHook hook);
DWORD InternetErrorDlg(HWND owner, CHttpFile& file, DWORD error, DWORD flags);

class QX_EXPORT CInternetException : public CException {
public:
    explicit CInternetException(DWORD error, DWORD_PTR context = 0) : m_dwError(error), m_dwContext(context)
    {}
    CString GetErrorText() const override;
    DWORD m_dwError;
    DWORD_PTR m_dwContext;
};
[[noreturn]] void AfxThrowInternetException(DWORD_PTR context, DWORD error = 0);

class CHttpConnection;
class CFtpConnection;

class QX_EXPORT CInternetSession : public CObject {
    DECLARE_DYNAMIC(CInternetSession)
public:
    // The receive time-out a session starts with: how long a read may go without any byte.
    static constexpr DWORD kDefaultReceiveTimeoutMs = 60'000;
    static constexpr DWORD kDefaultConnectTimeoutMs = 60'000;

    explicit CInternetSession(LPCTSTR agent = nullptr, DWORD_PTR context = 1,
                              DWORD accessType = PRE_CONFIG_INTERNET_ACCESS, LPCTSTR proxyName = nullptr,
                              LPCTSTR proxyBypass = nullptr, DWORD flags = 0);
    ~CInternetSession() override;
    CInternetSession(const CInternetSession&) = delete;
    CInternetSession& operator=(const CInternetSession&) = delete;

    // Connect and receive time-outs in milliseconds; FALSE for another option.
    BOOL SetOption(DWORD option, DWORD value);
    BOOL QueryOption(DWORD option, DWORD& value) const;

    // The connection is the caller's to delete. The user name and password are kept for the
    // caller; HTTP requests carry only the headers the caller adds.
    CHttpConnection* GetHttpConnection(LPCTSTR server, INTERNET_PORT port = INTERNET_INVALID_PORT_NUMBER,
                                       LPCTSTR userName = nullptr, LPCTSTR password = nullptr);
    CHttpConnection* GetHttpConnection(LPCTSTR server, DWORD flags, INTERNET_PORT port, LPCTSTR userName,
                                       LPCTSTR password);
    // Active mode unless `passive`. Raises CInternetException when the server cannot be logged in to.
    CFtpConnection* GetFtpConnection(LPCTSTR server, LPCTSTR userName = nullptr, LPCTSTR password = nullptr,
                                     INTERNET_PORT port = INTERNET_INVALID_PORT_NUMBER, BOOL passive = FALSE);

    // Closes the connections the session keeps for reuse (those of files still open stay).
    virtual void Close();
    // Raised on the thread of the transfer for each stage of a request (INTERNET_STATUS_…); the
    // session's connections to one host are reused, so a later request may report no connecting.
    virtual void OnStatusCallback(DWORD_PTR context, DWORD internetStatus, LPVOID statusInformation,
                                  DWORD statusInformationLength);
    // The session's shared connections and names (libcurl's share), for its transfers.
    struct Shared;
    Shared* GetShared() const { return m_shared.get(); }

    DWORD_PTR GetContext() const { return m_dwContext; }
    const CString& GetAgent() const { return m_agent; }
    DWORD GetAccessType() const { return m_accessType; }
    const CString& GetProxyName() const { return m_proxy; }
    DWORD GetFlags() const { return m_flags; }
    DWORD GetConnectTimeout() const { return m_connectTimeoutMs; }
    DWORD GetReceiveTimeout() const { return m_receiveTimeoutMs; }
    // A flag that stops the session's transfers when it turns non-zero, set from any thread: a
    // transfer under way ends within a poll step with ERROR_INTERNET_OPERATION_CANCELLED. The
    // flag is the caller's and must outlive the session's transfers; null takes it away.
    void SetStopFlag(const std::atomic<int>* stop) { m_pStop = stop; }
    const std::atomic<int>* GetStopFlag() const { return m_pStop; }

protected:
    DWORD_PTR m_dwContext;

private:
    CString m_agent;
    DWORD m_accessType;
    CString m_proxy;
    DWORD m_flags;
    DWORD m_connectTimeoutMs = kDefaultConnectTimeoutMs;
    DWORD m_receiveTimeoutMs = kDefaultReceiveTimeoutMs;
    std::unique_ptr<Shared> m_shared;
    const std::atomic<int>* m_pStop = nullptr;
};

class QX_EXPORT CInternetConnection : public CObject {
public:
    CInternetConnection(CInternetSession* session, LPCTSTR server, INTERNET_PORT port, LPCTSTR userName,
                        LPCTSTR password, DWORD_PTR context);
    CInternetSession* GetSession() const { return m_pSession; }
    CString GetServerName() const { return m_server; }
    INTERNET_PORT GetPort() const { return m_port; }
    virtual void Close() {}

protected:
    CInternetSession* m_pSession;
    CString m_server;
    INTERNET_PORT m_port;
    CString m_user;
    CString m_password;
    DWORD_PTR m_dwContext;
};

class QX_EXPORT CHttpConnection : public CInternetConnection {
public:
    enum { HTTP_VERB_MIN = 0, HTTP_VERB_POST = 0, HTTP_VERB_GET = 1, HTTP_VERB_HEAD = 2 };

    CHttpConnection(CInternetSession* session, LPCTSTR server, DWORD flags, INTERNET_PORT port,
                    LPCTSTR userName, LPCTSTR password);
    // The request is the caller's to delete. A server given as "https://host" (or the
    // INTERNET_FLAG_SECURE flag, or port 443) makes the request secure.
    CHttpFile* OpenRequest(LPCTSTR verb, LPCTSTR objectName, LPCTSTR referer = nullptr, DWORD_PTR context = 1,
                           LPCTSTR* acceptTypes = nullptr, LPCTSTR version = nullptr,
                           DWORD flags = INTERNET_FLAG_EXISTING_CONNECT);
    CHttpFile* OpenRequest(int verb, LPCTSTR objectName, LPCTSTR referer = nullptr, DWORD_PTR context = 1,
                           LPCTSTR* acceptTypes = nullptr, LPCTSTR version = nullptr,
                           DWORD flags = INTERNET_FLAG_EXISTING_CONNECT);

    bool IsSecure() const { return m_secure; }
    // The scheme, host and port requests go to ("http://127.0.0.1:8080").
    CString GetOrigin() const;

private:
    DWORD m_flags;
    bool m_secure;
};

// One HTTP request and its answer. Read answers the bytes that have arrived (waiting only while
// none have), so the whole answer is never held.
class QX_EXPORT CHttpFile : public CObject {
public:
    CHttpFile(CHttpConnection* connection, LPCTSTR verb, LPCTSTR objectName, DWORD flags, DWORD_PTR context);
    ~CHttpFile() override;
    CHttpFile(const CHttpFile&) = delete;
    CHttpFile& operator=(const CHttpFile&) = delete;

    // One or more "Name: value" lines separated by CR LF; `length` -1 means the text's own length.
    BOOL AddRequestHeaders(LPCTSTR headers, DWORD modifiers = HTTP_ADDREQ_FLAG_ADD_IF_NEW, int length = -1);
    // Sends the request and waits for the answer's headers (a second call sends it again).
    // Raises CInternetException on failure.
    BOOL SendRequest(LPCTSTR headers = nullptr, DWORD headersLength = 0, LPVOID optional = nullptr,
                     DWORD optionalLength = 0);
    BOOL QueryInfoStatusCode(DWORD& statusCode) const;
    // Header values by HTTP_QUERY_ level: as text, as a number (HTTP_QUERY_FLAG_NUMBER) or as a
    // GMT time (HTTP_QUERY_FLAG_SYSTEMTIME). FALSE with ERROR_HTTP_HEADER_NOT_FOUND when absent.
    BOOL QueryInfo(DWORD infoLevel, CString& value) const;
    BOOL QueryInfo(DWORD infoLevel, DWORD& value) const;
    BOOL QueryInfo(DWORD infoLevel, SYSTEMTIME* value) const;
    // Bytes of the answer's body; 0 at its end. Raises CInternetException (12002 when no byte
    // came within the receive time-out).
    UINT Read(void* buffer, UINT count);
    // TRUE while the answer is still open for reading (WinINet's status query).
    BOOL IsOpen() const;
    void Close();

    CString GetObject() const { return m_object; }
    CString GetVerb() const { return m_verb; }
    // The URL the last request went to (after redirects).
    CString GetFileURL() const;
    CHttpConnection* GetConnection() const { return m_pConnection; }

private:
    struct Impl;
    CHttpConnection* m_pConnection;
    CString m_verb;
    CString m_object;
    DWORD m_flags;
    DWORD_PTR m_dwContext;
    std::unique_ptr<Impl> m_impl;
};

class QX_EXPORT CFtpConnection : public CInternetConnection {
public:
    CFtpConnection(CInternetSession* session, LPCTSTR server, LPCTSTR userName, LPCTSTR password,
                   DWORD_PTR context, INTERNET_PORT port, BOOL passive);
    // Downloads a remote file; FALSE with the last error (and the server's reply) on failure.
    BOOL GetFile(LPCTSTR remoteFile, LPCTSTR localFile, BOOL failIfExists = TRUE, DWORD attributes = 0x80,
                 DWORD flags = FTP_TRANSFER_TYPE_BINARY, DWORD_PTR context = 1);
    // The URL of a remote path ("ftp://host:port/path").
    CString UrlOf(LPCTSTR remotePath) const;
    bool IsPassive() const { return m_passive; }
    const CString& User() const { return m_user; }
    const CString& Password() const { return m_password; }

    // Runs one transfer on the connection; answers the WinINet number (0 on success).
    DWORD Transfer(const CString& url, bool bodyless, const std::function<bool(const char*, size_t)>& sink,
                   LONGLONG* size = nullptr);

private:
    bool m_passive;
};

class QX_EXPORT CFtpFileFind : public CObject {
public:
    explicit CFtpFileFind(CFtpConnection* connection, DWORD_PTR context = 1);
    // A single file by name: FALSE (last error ERROR_NO_MORE_FILES, or the server's error) when absent.
    BOOL FindFile(LPCTSTR name = nullptr, DWORD flags = INTERNET_FLAG_RELOAD);
    BOOL FindNextFile();
    CString GetFileName() const { return m_name; }
    ULONGLONG GetLength() const { return m_length; }
    void Close() { m_found = false; }

private:
    CFtpConnection* m_pConnection;
    CString m_name;
    ULONGLONG m_length = 0;
    bool m_found = false;
};
