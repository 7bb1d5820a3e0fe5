// The program's own mail client: connects to an SMTP server, greets it, switches to TLS when the
// server offers it, authenticates with AUTH LOGIN when asked to, and sends one CSMTPMessage at a
// time. Every call blocks the calling thread; every reply is awaited with a time-out. Failures
// answer FALSE with a text for the user and a code left as the thread's last error. Credentials
// are never logged.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/net/SMTPMessage.h"
#include "foundation/net/TEmailSettings.h"
#include "platform/core/String.h"
#include "platform/net/Socket.h"
#include "platform/net/TlsStream.h"

class CSMTPConnection {
public:
    static constexpr DWORD kDefaultReplyTimeoutMs = 30000;
    // Longest wait between two looks at the time-out.
    static constexpr DWORD kPollIntervalMs = 250;
    // Real servers send replies of a few lines; more than this is no SMTP server.
    static constexpr size_t kMaxReplyBytes = 8192;
    // Milliseconds on a clock that never goes back; the reply time-out is measured on it.
    using TReplyClock = std::function<int64_t()>;

    CSMTPConnection();
    virtual ~CSMTPConnection();
    CSMTPConnection(const CSMTPConnection&) = delete;
    CSMTPConnection& operator=(const CSMTPConnection&) = delete;

    BOOL Connect(LPCSTR host, int port, CString* errorText = nullptr);
    // Takes the server, port, authentication flag and credentials from the account.
    BOOL ConnectWithAccount(const TEmailSettings* account, CString* errorText = nullptr);
    BOOL SendMessage(CSMTPMessage& message, CString* errorText = nullptr);
    // Sends QUIT when connected and closes the socket; the QUIT result.
    BOOL Disconnect();

    // 1 when the reply (all its lines) carries the expected code; else ReceiveReply's failure.
    virtual int ReadResponse(int expectedCode, CString* errorText = nullptr);
    // Reads one whole reply into the last reply: 1 expected code, 0 another code (last error
    // 10043), a failed poll or a reply longer than kMaxReplyBytes (last error 10040), -1 a receive
    // error, 10060 when the whole reply did not arrive within the reply time-out.
    virtual int ReceiveReply(int expectedCode);

    BOOL AuthLogin(CString* errorText = nullptr);
    BOOL SendRecipient(const CSMTPAddress& address);
    // The whole text; FALSE without a socket or when sending fails.
    BOOL SendText(const CString& text);
    BOOL ConnectSocket(LPCSTR host, int port);

    void SetReplyTimeout(DWORD milliseconds) { m_dwReplyTimeout = milliseconds; }
    // Tests run the reply time-out on their own clock; an empty clock restores the steady one.
    void SetReplyClock(TReplyClock clock);
    // Authorities that the server's certificate must chain to; empty for the system's.
    void SetCAFile(const CString& path) { m_tls.SetCAFile(path); }
    BOOL IsEncrypted() const { return m_tls.IsStarted(); }
    const CString& GetLastReply() const { return m_sLastReply; }
    int GetLastReplyCode() const { return m_nLastReplyCode; }

    BOOL m_bAuthenticate = FALSE;
    CString m_sUserName;
    CString m_sPassword;

private:
    BOOL Greet(const CString& localHost, CString* errorText);
    BOOL StartTls(LPCSTR host, CString* errorText);
    BOOL AuthAllowed(CString* errorText) const;
    BOOL Fail(CString* errorText, const CString& text, bool disconnect);
    void CloseSocket();
    int ReceiveSome(char* buffer, int size);
    bool ReplyComplete(size_t& end);

    SOCKET m_hSocket = INVALID_SOCKET;
    BOOL m_bConnected = FALSE;
    CString m_sLastReply;
    DWORD m_dwReplyTimeout = kDefaultReplyTimeoutMs;
    int m_nLastReplyCode = 0;
    CTlsStream m_tls;
    std::string m_received; // bytes read past the end of the last reply
    size_t m_scanned = 0;   // start of the first line of m_received not yet known to continue
    TReplyClock m_clock;
};
