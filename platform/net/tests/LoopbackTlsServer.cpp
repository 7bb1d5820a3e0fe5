/*
 * Runs a test's session function on each loopback connection, over TLS or plain, and records the
 * bytes it reads from the client. A single thread accepts and serves, so connections take turns
 * and their records stand in the order of acceptance. The mutex guards the counters and the
 * records, but the session runs without it, so a test can read the counters meanwhile.
 */
#include "platform/net/tests/LoopbackTlsServer.h"

#include <openssl/ssl.h>
#include <poll.h>
#include <sys/eventfd.h>

#include "platform/net/Socket.h"
#include "platform/net/tests/LoopbackListener.h"

namespace qxtest {

namespace {
// So a client that stops answering cannot hang a test.
constexpr time_t kIoTimeoutSeconds = 10;
} // namespace

// Borrows the socket, the TLS state and the record from Serve, so it is valid only during the
// session call.
class LoopbackTlsServer::Stream : public LoopbackStream {
public:
    Stream(int fd, SSL* ssl, std::string& received) : m_fd(fd), m_ssl(ssl), m_received(received) {}

    bool ReadExact(void* buffer, size_t n) override
    {
        char* at = static_cast<char*>(buffer);
        while (n > 0) {
            // Collects short reads until n bytes are in. On false, bytes that came before the end
            // are already in the buffer and the record.
            const long got = Read(at, n);
            if (got <= 0) return false;
            at += got;
            n -= static_cast<size_t>(got);
        }
        return true;
    }
    std::string ReadSome() override
    {
        char buffer[4096];
        const long got = Read(buffer, sizeof buffer);
        return got > 0 ? std::string(buffer, static_cast<size_t>(got)) : std::string();
    }
    bool Write(const void* buffer, size_t n) override
    {
        const char* at = static_cast<const char*>(buffer);
        while (n > 0) {
            const long put =
                m_ssl ? SSL_write(m_ssl, at, static_cast<int>(n)) : send(m_fd, at, n, MSG_NOSIGNAL);
            if (put <= 0) return false;
            at += put;
            n -= static_cast<size_t>(put);
        }
        return true;
    }

private:
    long Read(char* buffer, size_t n)
    {
        // Both public reads pass through here, so the record holds what the session took,
        // decrypted under TLS, and nothing it left unread.
        const long got = m_ssl ? SSL_read(m_ssl, buffer, static_cast<int>(n)) : recv(m_fd, buffer, n, 0);
        if (got > 0) m_received.append(buffer, static_cast<size_t>(got));
        return got;
    }

    int m_fd;
    SSL* m_ssl;
    std::string& m_received;
};

LoopbackTlsServer::LoopbackTlsServer(Session session, TlsServerOptions options)
    : m_session(std::move(session)), m_options(std::move(options))
{
    AfxSocketInit();
    if (m_options.tls) {
        // The certificate then comes from an authority other than m_trusted, so a client that
        // verifies against m_trusted alone rejects it.
        if (!m_options.trustedAuthority) m_other = std::make_unique<TestAuthority>("Another Test CA");
        m_ctx = (m_other ? *m_other : m_trusted).MakeServerContext(m_options.altNames);
    }
    m_listen = ListenOnLoopback(m_port, 8);
    m_wake = eventfd(0, EFD_CLOEXEC);
    m_acceptor = std::thread([this] { AcceptLoop(); });
}

LoopbackTlsServer::~LoopbackTlsServer()
{
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = write(m_wake, &one, sizeof one);
    // The loop looks at the wake event only between connections, so this waits for a running
    // session to end. The context is freed afterwards because Serve uses it.
    m_acceptor.join();
    closesocket(m_listen);
    close(m_wake);
    SSL_CTX_free(m_ctx);
}

size_t LoopbackTlsServer::Accepts() const
{
    std::lock_guard lk(m_mu);
    return m_accepts;
}

size_t LoopbackTlsServer::Sessions() const
{
    std::lock_guard lk(m_mu);
    return m_sessions;
}

std::vector<std::string> LoopbackTlsServer::Received(size_t n) const
{
    std::unique_lock lk(m_mu);
    // There is no time limit: it returns once n connections have ended, counting failed
    // handshakes, whose record is empty.
    m_ended.wait(lk, [&] { return m_received.size() >= n; });
    return m_received;
}

// Connections are served one after the other, on the acceptor's thread.
void LoopbackTlsServer::AcceptLoop()
{
    for (;;) {
        pollfd fds[2] = {{m_listen, POLLIN, 0}, {m_wake, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents) return;
        const int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        {
            std::lock_guard lk(m_mu);
            ++m_accepts;
        }
        Serve(fd);
    }
}

void LoopbackTlsServer::Serve(int fd)
{
    const timeval tv{kIoTimeoutSeconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    SSL* ssl = nullptr;
    bool ok = true;
    if (m_ctx) {
        ssl = SSL_new(m_ctx);
        SSL_set_fd(ssl, fd);
        ok = SSL_accept(ssl) == 1;
    }
    std::string received;
    if (ok) {
        {
            std::lock_guard lk(m_mu);
            // Counts plain connections and completed handshakes, so a client that refuses the
            // certificate can leave Accepts at 1 and Sessions at 0.
            ++m_sessions;
        }
        Stream stream(fd, ssl, received);
        m_session(stream);
    }
    if (ssl) {
        if (ok) SSL_shutdown(ssl);
        SSL_free(ssl);
    }
    shutdown(fd, SHUT_RDWR);
    closesocket(fd);
    {
        std::lock_guard lk(m_mu);
        // Stored after the close, so a test that sees the record finds the connection over.
        m_received.push_back(std::move(received));
    }
    m_ended.notify_all();
}

} // namespace qxtest
