/*
 * Runs a TLS client session through OpenSSL over a socket that the caller has connected and still
 * owns. Start prepares context, trust and expected name in a local Impl and hands it to m_p only
 * after the handshake succeeds, so IsStarted is false after a failure. Send and Receive then work
 * on that session and turn OpenSSL failures into a Winsock number, which CTlsStreamFile raises as
 * a CFileException.
 */
#include "platform/net/TlsStream.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/time.h>

#include <algorithm>

#include "platform/core/Exception.h"
#include "platform/core/FileException.h"

namespace {

constexpr DWORD kNoTimeout = 0;

// Answers the oldest queued error and drops the rest. OpenSSL's queue belongs to the thread, and
// leftovers would be blamed on a later call.
CString OpenSslError()
{
    char text[256] = {};
    const unsigned long e = ERR_get_error();
    if (!e) return CString();
    ERR_error_string_n(e, text, sizeof text);
    ERR_clear_error();
    return text;
}

void SetSocketTimeouts(SOCKET s, DWORD ms)
{
    // 1500 ms becomes 1 s and 500000 µs. Zero in both fields makes the socket wait without limit,
    // which is what kNoTimeout relies on.
    timeval tv{static_cast<time_t>(ms / 1000), static_cast<suseconds_t>((ms % 1000) * 1000)};
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

bool IsDottedAddress(const CString& host)
{
    in_addr a{};
    return inet_pton(AF_INET, host, &a) == 1;
}

} // namespace

struct CTlsStream::Impl {
    SSL_CTX* ctx = nullptr;
    SSL* ssl = nullptr;
    SOCKET socket = INVALID_SOCKET;
    // Both calls accept null, so an Impl abandoned halfway through Start is released too. The
    // descriptor stays open: SSL_set_fd does not take ownership of it.
    ~Impl()
    {
        SSL_free(ssl);
        SSL_CTX_free(ctx);
    }
};

// Defined here because unique_ptr needs the complete Impl to destroy it. Destruction frees the
// session without the closing message that Close sends.
CTlsStream::CTlsStream() = default;
CTlsStream::~CTlsStream() = default;

BOOL CTlsStream::IsStarted() const
{
    return m_p && m_p->ssl;
}

BOOL CTlsStream::Start(SOCKET socket, const CString& host, DWORD timeoutMs)
{
    Close();
    m_strError.Empty();
    auto p = std::make_unique<Impl>();
    p->ctx = SSL_CTX_new(TLS_client_method());
    if (!p->ctx) {
        m_strError = "TLS is not available: " + OpenSslError();
        return FALSE;
    }
    SSL_CTX_set_min_proto_version(p->ctx, TLS1_2_VERSION);
    SSL_CTX_set_verify(p->ctx, SSL_VERIFY_PEER, nullptr);
    const int trusted = m_strCAFile.IsEmpty() ? SSL_CTX_set_default_verify_paths(p->ctx)
                                              : SSL_CTX_load_verify_locations(p->ctx, m_strCAFile, nullptr);
    if (trusted != 1) {
        m_strError = "The trusted certificate authorities could not be read: " + OpenSslError();
        return FALSE;
    }
    p->ssl = SSL_new(p->ctx);
    X509_VERIFY_PARAM* param = SSL_get0_param(p->ssl);
    // Refuses a wildcard that is only part of a label, such as "www*"; a whole label, as in
    // "*.example.com", still matches.
    X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    // An IPv4 address is compared with the certificate's address entries rather than its names,
    // and is not sent as the server name, since SNI carries host names only.
    const bool dotted = IsDottedAddress(host);
    const int named = dotted ? X509_VERIFY_PARAM_set1_ip_asc(param, host) : SSL_set1_host(p->ssl, host);
    if (!dotted) SSL_set_tlsext_host_name(p->ssl, host.GetString());
    if (named != 1 || SSL_set_fd(p->ssl, socket) != 1) {
        m_strError = "The server's name cannot be checked: " + OpenSslError();
        return FALSE;
    }
    SetSocketTimeouts(socket, timeoutMs);
    const int shaken = SSL_connect(p->ssl);
    // The time-out covers only the handshake; afterwards reads and writes on the socket wait
    // without limit.
    SetSocketTimeouts(socket, kNoTimeout);
    if (shaken != 1) {
        // A refused certificate also fails SSL_connect, so the verification result is asked first
        // to give the more precise reason.
        const long verify = SSL_get_verify_result(p->ssl);
        m_strError = verify != X509_V_OK ? CString("The server's certificate was refused: ") +
                                               X509_verify_cert_error_string(verify)
                                         : "The encrypted connection could not be made: " + OpenSslError();
        ERR_clear_error();
        return FALSE;
    }
    p->socket = socket;
    m_p = std::move(p);
    return TRUE;
}

int CTlsStream::Send(const void* buffer, int length)
{
    if (!IsStarted()) return SOCKET_ERROR;
    const char* at = static_cast<const char*>(buffer);
    while (length > 0) {
        const int n = SSL_write(m_p->ssl, at, length);
        if (n <= 0) {
            ERR_clear_error();
            WSASetLastError(WSAECONNRESET);
            return SOCKET_ERROR;
        }
        at += n;
        length -= n;
    }
    return static_cast<int>(at - static_cast<const char*>(buffer));
}

int CTlsStream::Receive(void* buffer, int length)
{
    if (!IsStarted()) return SOCKET_ERROR;
    const int n = SSL_read(m_p->ssl, buffer, length);
    if (n > 0) return n;
    const int error = SSL_get_error(m_p->ssl, n);
    ERR_clear_error();
    // Only the peer's TLS closing message counts as an orderly end. A connection that just drops
    // is an error, so a cut-off answer cannot pass for a complete one.
    if (error == SSL_ERROR_ZERO_RETURN) return 0;
    WSASetLastError(WSAECONNRESET);
    return SOCKET_ERROR;
}

bool CTlsStream::HasPending() const
{
    // Reading 100 bytes of a 1000-byte record leaves 900 here, while the socket itself may have
    // nothing more to read.
    return IsStarted() && SSL_pending(m_p->ssl) > 0;
}

void CTlsStream::Close()
{
    if (IsStarted()) SSL_shutdown(m_p->ssl);
    ERR_clear_error();
    m_p.reset();
}

// ---- CTlsStreamFile -------------------------------------------------------------------------------

CTlsStreamFile::CTlsStreamFile(CTlsStream* stream) : m_pStream(stream) {}

CTlsStreamFile::~CTlsStreamFile() = default;

UINT CTlsStreamFile::Read(void* buffer, UINT count)
{
    if (count == 0) return 0;
    // Receive takes an int, so a larger count is cut to its maximum; the caller sees an ordinary
    // short read.
    const int n = m_pStream ? m_pStream->Receive(buffer, static_cast<int>(std::min<UINT>(count, 0x7FFFFFFF)))
                            : SOCKET_ERROR;
    if (n == SOCKET_ERROR) AfxThrowFileException(CFileException::genericException, WSAGetLastError());
    return static_cast<UINT>(n);
}

void CTlsStreamFile::Write(const void* buffer, UINT count)
{
    if (count == 0) return;
    if (!m_pStream || m_pStream->Send(buffer, static_cast<int>(count)) == SOCKET_ERROR)
        AfxThrowFileException(CFileException::genericException, WSAGetLastError());
}

void CTlsStreamFile::Close()
{
    // Lets go of the stream without ending its session, which belongs to the caller. A later Read
    // or Write of at least one byte throws.
    m_pStream = nullptr;
}

void CTlsStreamFile::Abort()
{
    m_pStream = nullptr;
}

ULONGLONG CTlsStreamFile::Seek(LONGLONG, UINT)
{
    AfxThrowNotSupportedException();
}

ULONGLONG CTlsStreamFile::GetLength() const
{
    AfxThrowNotSupportedException();
}

void CTlsStreamFile::SetLength(ULONGLONG)
{
    AfxThrowNotSupportedException();
}

ULONGLONG CTlsStreamFile::GetPosition() const
{
    AfxThrowNotSupportedException();
}
