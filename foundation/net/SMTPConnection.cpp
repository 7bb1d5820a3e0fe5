#include "foundation/net/SMTPConnection.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "foundation/base/Base64.h"
#include "platform/module/Profile.h"

namespace {

constexpr int kCodeReady = 220;
constexpr int kCodeOk = 250;
constexpr int kCodeClosing = 221;
constexpr int kCodeStartData = 354;
constexpr int kCodeChallenge = 334;
constexpr int kCodeAuthenticated = 235;
constexpr int kCodeUnknownCommand = 500;
constexpr int kCodeNotImplemented = 502;
constexpr int kMaxChallenges = 4;
constexpr int kHostNameLength = 100;
constexpr int kReceiveChunk = 4096;
constexpr DWORD kBadCommand = 22;

constexpr char kCreateFailed[] = "Failed to create client socket\n\tGetLastError returns: %d\n";
constexpr char kConnectFailed[] =
    "Could not connect to the SMTP server %s on port %d\n\tGetLastError returns: %d\n";
constexpr char kBadGreeting[] = "An unexpected SMTP login response was received\n";
constexpr char kHeloSendFailed[] = "An unexpected error occurred while sending the HELO command\n";
constexpr char kBadHelo[] = "An unexpected HELO response was received\n";
constexpr char kBadStartTls[] = "An unexpected STARTTLS response was received\n";
constexpr char kAuthFailedFrom[] = "Authentication failed from\n%s";
constexpr char kNoUser[] = "Username not specified";
constexpr char kAuthSendFailed[] = "Authentication failed in call to send MAIL command";
constexpr char kNoEncryption[] = "The server offers no encrypted connection";
constexpr char kSocketError[] = "Unknown socket error occurred";
constexpr char kTimedOut[] = "Timed out waiting for response";
constexpr char kReadError[] = "Encountered unknown error in read response";
constexpr char kMailSendFailed[] = "Failed in call to send MAIL command, GetLastError returns: %d\n";
constexpr char kBadData[] = "An unexpected DATA response was received\n";
constexpr char kHeaderSendFailed[] = "Failed in call to send the header, GetLastError returns: %d\n";
constexpr char kBodyHeaderSendFailed[] = "Failed in call to send the body header, GetLastError returns: %d\n";
constexpr char kPartHeaderSendFailed[] =
    "Failed in call to send Mime attachment header, GetLastError returns: %d\n";
constexpr char kAttachmentSendFailed[] = "Failed in call to send the attachment, GetLastError returns: %d\n";
constexpr char kEndSendFailed[] =
    "Failed in call to send end of message indicator, GetLastError returns: %d\n";
constexpr char kBadEnd[] = "An unexpected end of message response was received\n";
constexpr char kUnsafeHeader[] = "A header field of the message holds a line break\n";

int64_t SteadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

CString WithLastError(const char* format)
{
    CString text;
    text.Format(format, static_cast<int>(GetLastError()));
    return text;
}

const char* PieceFailureText(CSMTPMessage::TWirePiece::Kind kind)
{
    using P = CSMTPMessage::TWirePiece;
    switch (kind) {
    case P::BodyHeader: return kBodyHeaderSendFailed;
    case P::AttachmentHeader:
    case P::Closing: return kPartHeaderSendFailed;
    case P::AttachmentContent: return kAttachmentSendFailed;
    case P::Header:
    case P::Body:
    default: return kHeaderSendFailed;
    }
}

bool OffersStartTls(const CString& reply)
{
    const std::string& text = reply.str();
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        CString keyword(text.substr(start + std::min<size_t>(4, end - start),
                                    end - start - std::min<size_t>(4, end - start)));
        keyword.Trim();
        if (keyword.CompareNoCase("STARTTLS") == 0) return true;
        start = end + 2;
    }
    return false;
}

// "Username:", and the "User Name" some servers send instead, both name the user.
CString ChallengeWord(const CString& challenge)
{
    CString word = challenge;
    word.Remove(' ');
    word.TrimRight(':');
    word.MakeLower();
    return word;
}

CString Base64Of(const CString& text)
{
    CBase64 codec;
    codec.EncodeText(text);
    return codec.GetEncoded() ? CString(codec.GetEncoded()) : CString();
}

} // namespace

CSMTPConnection::CSMTPConnection() = default;

CSMTPConnection::~CSMTPConnection()
{
    if (m_bConnected) Disconnect();
    CloseSocket();
}

void CSMTPConnection::CloseSocket()
{
    m_tls.Close();
    if (m_hSocket != INVALID_SOCKET) closesocket(m_hSocket);
    m_hSocket = INVALID_SOCKET;
    m_received.clear();
}

BOOL CSMTPConnection::Fail(CString* errorText, const CString& text, bool disconnect)
{
    const DWORD error = GetLastError();
    if (errorText) *errorText = text;
    if (disconnect) Disconnect();
    SetLastError(error);
    return FALSE;
}

BOOL CSMTPConnection::ConnectSocket(LPCSTR host, int port)
{
    IN_ADDR address{};
    // A stored port may be any number; one that is no TCP port is never cut down to another.
    if (port < 1 || port > 65535 || !host || !QxResolveIPv4(host, &address)) {
        SetLastError(WSAEINVAL);
        return FALSE;
    }
    SOCKADDR_IN peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<uint16_t>(port));
    peer.sin_addr = address;
    if (connect(m_hSocket, reinterpret_cast<SOCKADDR*>(&peer), sizeof peer) == SOCKET_ERROR) {
        SetLastError(static_cast<DWORD>(WSAGetLastError()));
        return FALSE;
    }
    return TRUE;
}

BOOL CSMTPConnection::ConnectWithAccount(const TEmailSettings* account, CString* errorText)
{
    if (!account || account->EmailSMTPServer.IsEmpty()) return FALSE;
    m_bAuthenticate = account->SMTPRequiresAuth;
    m_sUserName = account->SMTPUserName;
    m_sPassword = account->SMTPPassword;
    return Connect(account->EmailSMTPServer, account->EmailSMTPPort, errorText);
}

BOOL CSMTPConnection::Connect(LPCSTR host, int port, CString* errorText)
{
    CloseSocket();
    WSADATA data{};
    if (WSAStartup(MAKEWORD(2, 1), &data) != 0 ||
        (m_hSocket = socket(AF_INET, SOCK_STREAM, 0)) == INVALID_SOCKET) {
        SetLastError(static_cast<DWORD>(WSAGetLastError()));
        return Fail(errorText, WithLastError(kCreateFailed), false);
    }
    if (!ConnectSocket(host, port)) {
        CString text;
        text.Format(kConnectFailed, host ? host : "", port, static_cast<int>(GetLastError()));
        return Fail(errorText, text, true);
    }
    m_bConnected = TRUE;
    if (ReadResponse(kCodeReady) != 1) return Fail(errorText, kBadGreeting, true);
    char localHost[kHostNameLength + 1] = {};
    if (gethostname(localHost, kHostNameLength) != 0) localHost[0] = '\0';
    if (!Greet(localHost, errorText)) return FALSE;
    if (OffersStartTls(m_sLastReply) && (!StartTls(host, errorText) || !Greet(localHost, errorText)))
        return FALSE;
    if (!m_bAuthenticate) return TRUE;
    if (!AuthAllowed(errorText)) return FALSE;
    return AuthLogin(errorText);
}

BOOL CSMTPConnection::Greet(const CString& localHost, CString* errorText)
{
    CString command;
    command.Format("EHLO %s\r\n", localHost.GetString());
    if (!SendText(command)) return Fail(errorText, kHeloSendFailed, true);
    int result = ReadResponse(kCodeOk);
    if (result == 0 && (m_nLastReplyCode == kCodeUnknownCommand || m_nLastReplyCode == kCodeNotImplemented)) {
        command.Format("HELO %s\r\n", localHost.GetString());
        if (!SendText(command)) return Fail(errorText, kHeloSendFailed, true);
        result = ReadResponse(kCodeOk);
    }
    return result == 1 ? TRUE : Fail(errorText, kBadHelo, true);
}

BOOL CSMTPConnection::StartTls(LPCSTR host, CString* errorText)
{
    if (!SendText("STARTTLS\r\n")) return Fail(errorText, kHeloSendFailed, true);
    if (ReadResponse(kCodeReady) != 1) return Fail(errorText, kBadStartTls, true);
    // Anything the server sent before the handshake could be injected plain text.
    m_received.clear();
    if (m_tls.Start(m_hSocket, host, m_dwReplyTimeout)) return TRUE;
    // The session is broken either way; QUIT could not be read.
    m_bConnected = FALSE;
    const CString reason = m_tls.GetErrorText();
    CloseSocket();
    SetLastError(WSAECONNABORTED);
    return Fail(errorText, reason + "\n", false);
}

BOOL CSMTPConnection::AuthAllowed(CString* errorText) const
{
    if (m_tls.IsStarted() || GetProfileInt("Settings", "SMTPAllowPlainAuth", 0) != 0) return TRUE;
    if (errorText) errorText->Format(kAuthFailedFrom, kNoEncryption);
    return FALSE;
}

BOOL CSMTPConnection::AuthLogin(CString* errorText)
{
    CString text;
    if (m_sUserName.IsEmpty()) {
        text.Format(kAuthFailedFrom, kNoUser);
        return Fail(errorText, text, false);
    }
    if (!SendText("AUTH LOGIN\r\n")) return Fail(errorText, kAuthSendFailed, false);
    CString readError;
    if (ReadResponse(kCodeChallenge, &readError) != 1) {
        text.Format(kAuthFailedFrom, readError.GetString());
        return Fail(errorText, text, false);
    }
    for (int round = 0; round < kMaxChallenges; ++round) {
        CBase64 codec;
        codec.DecodeText(m_sLastReply.Mid(4));
        const CString challenge =
            ChallengeWord(codec.GetPlain() ? reinterpret_cast<const char*>(codec.GetPlain()) : "");
        const CString* credential = challenge == "username"   ? &m_sUserName
                                    : challenge == "password" ? &m_sPassword
                                                              : nullptr;
        if (!credential) return FALSE;
        if (!SendText(Base64Of(*credential) + "\r\n")) return Fail(errorText, kAuthSendFailed, false);
        const int result = ReceiveReply(kCodeAuthenticated);
        if (result == 1) return TRUE;
        if (result == 0 && m_nLastReplyCode == kCodeChallenge) continue;
        text.Format(kAuthFailedFrom, m_sLastReply.GetString());
        return Fail(errorText, text, false);
    }
    text.Format(kAuthFailedFrom, m_sLastReply.GetString());
    return Fail(errorText, text, false);
}

BOOL CSMTPConnection::SendText(const CString& text)
{
    if (m_hSocket == INVALID_SOCKET) return FALSE;
    const char* at = text.GetString();
    int left = text.GetLength();
    if (m_tls.IsStarted()) return m_tls.Send(at, left) == left;
    while (left > 0) {
        const int n = send(m_hSocket, at, left, 0);
        if (n == SOCKET_ERROR) {
            SetLastError(static_cast<DWORD>(WSAGetLastError()));
            return FALSE;
        }
        at += n;
        left -= n;
    }
    return TRUE;
}

int CSMTPConnection::ReceiveSome(char* buffer, int size)
{
    if (m_tls.IsStarted()) return m_tls.Receive(buffer, size);
    return recv(m_hSocket, buffer, size, 0);
}

void CSMTPConnection::SetReplyClock(TReplyClock clock)
{
    m_clock = std::move(clock);
}

// A reply ends with its first line whose code is followed by a space (or nothing), not "-". Lines
// already known to continue the reply are not looked at again.
bool CSMTPConnection::ReplyComplete(size_t& end)
{
    for (;;) {
        const size_t lineEnd = m_received.find("\r\n", m_scanned);
        if (lineEnd == std::string::npos) return false;
        const size_t start = m_scanned;
        m_scanned = lineEnd + 2;
        if (lineEnd - start < 4 || m_received[start + 3] != '-') {
            end = lineEnd;
            return true;
        }
    }
}

int CSMTPConnection::ReceiveReply(int expectedCode)
{
    if (m_hSocket == INVALID_SOCKET) return -1;
    const auto now = [this] { return m_clock ? m_clock() : SteadyMilliseconds(); };
    // The whole reply has to arrive in time, however it is cut into pieces.
    const int64_t deadline = now() + static_cast<int64_t>(m_dwReplyTimeout);
    char chunk[kReceiveChunk];
    m_scanned = 0;
    for (;;) {
        size_t end = 0;
        if (ReplyComplete(end)) {
            m_sLastReply = CString(m_received.substr(0, end));
            m_received.erase(0, end + 2);
            m_scanned = 0;
            m_nLastReplyCode = std::atoi(m_sLastReply.Left(3));
            if (m_nLastReplyCode == expectedCode) return 1;
            SetLastError(WSAEPROTONOSUPPORT);
            return 0;
        }
        if (m_received.size() > kMaxReplyBytes) {
            m_sLastReply = CString(m_received.substr(0, kMaxReplyBytes));
            m_received.clear();
            m_scanned = 0;
            SetLastError(WSAEMSGSIZE);
            return 0;
        }
        const int64_t left = deadline - now();
        if (left < 0) {
            m_sLastReply = CString(m_received);
            SetLastError(WSAETIMEDOUT);
            return WSAETIMEDOUT;
        }
        if (!m_tls.HasPending()) {
            pollfd readable{m_hSocket, POLLIN, 0};
            const int ready =
                poll(&readable, 1, static_cast<int>(std::min<int64_t>(kPollIntervalMs, left + 1)));
            if (ready < 0) {
                m_sLastReply = CString(m_received);
                return 0;
            }
            if (ready == 0) continue;
        }
        const int n = ReceiveSome(chunk, sizeof chunk);
        if (n == SOCKET_ERROR) {
            m_sLastReply = CString(m_received);
            return -1;
        }
        if (n == 0) {
            // A closed connection brings no reply however long one waits.
            m_sLastReply = CString(m_received);
            SetLastError(WSAETIMEDOUT);
            return WSAETIMEDOUT;
        }
        m_received.append(chunk, static_cast<size_t>(n));
    }
}

int CSMTPConnection::ReadResponse(int expectedCode, CString* errorText)
{
    const int result = ReceiveReply(expectedCode);
    if (result == 1 || !errorText) return result;
    *errorText = result == -1 ? kSocketError : result == WSAETIMEDOUT ? kTimedOut : kReadError;
    return result;
}

BOOL CSMTPConnection::SendRecipient(const CSMTPAddress& address)
{
    if (address.m_sEmailAddress.IsEmpty()) return FALSE;
    CString command;
    command.Format("RCPT TO:<%s>\r\n", address.m_sEmailAddress.GetString());
    if (!SendText(command)) return FALSE;
    if (ReadResponse(kCodeOk) == 1) return TRUE;
    SetLastError(kBadCommand);
    return FALSE;
}

BOOL CSMTPConnection::SendMessage(CSMTPMessage& message, CString* errorText)
{
    if (!message.HasSafeHeaderFields()) {
        SetLastError(kBadCommand);
        return Fail(errorText, kUnsafeHeader, false);
    }
    CString command;
    command.Format("MAIL FROM:<%s>\r\n", message.m_From.m_sEmailAddress.GetString());
    if (!SendText(command)) return Fail(errorText, WithLastError(kMailSendFailed), false);
    CString readError;
    if (ReadResponse(kCodeOk, &readError) != 1) {
        SetLastError(kBadCommand);
        return Fail(errorText, readError, false);
    }
    const int types[] = {CSMTPMessage::TO, CSMTPMessage::CC, CSMTPMessage::BCC};
    int recipients = 0;
    for (int type : types)
        recipients += message.GetRecipientCount(type);
    if (recipients == 0) return FALSE;
    for (int type : types) {
        for (int i = 0; i < message.GetRecipientCount(type); ++i) {
            if (!SendRecipient(message.GetRecipient(i, type))) return FALSE;
        }
    }
    if (!SendText("DATA\r\n")) return Fail(errorText, WithLastError(kMailSendFailed), false);
    if (ReadResponse(kCodeStartData) != 1) {
        SetLastError(kBadCommand);
        return Fail(errorText, kBadData, false);
    }
    for (const auto& piece : message.GetWirePieces()) {
        if (!SendText(piece.text)) return Fail(errorText, WithLastError(PieceFailureText(piece.kind)), false);
    }
    if (!SendText("\r\n.\r\n")) return Fail(errorText, WithLastError(kEndSendFailed), false);
    if (ReadResponse(kCodeOk) != 1) {
        SetLastError(kBadCommand);
        return Fail(errorText, kBadEnd, false);
    }
    return TRUE;
}

BOOL CSMTPConnection::Disconnect()
{
    BOOL result = FALSE;
    if (m_bConnected) {
        SendText("QUIT\r\n");
        result = ReadResponse(kCodeClosing) == 1;
        if (!result) SetLastError(kBadCommand);
        m_bConnected = FALSE;
    }
    CloseSocket();
    return result;
}
