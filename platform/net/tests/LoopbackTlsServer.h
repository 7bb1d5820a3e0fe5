// A byte-stream server for tests on 127.0.0.1 with a port of the system's choosing: each connection
// is handed to the test's session, through TLS with a certificate made for the run (for the names
// and by the authority the test chooses) or plain. Every byte a session read is kept, by connection.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/tests/TestCertificates.h"

namespace qxtest {

struct TlsServerOptions {
    bool tls = true;
    // The subject alternative names of the server's certificate.
    std::string altNames = "IP:127.0.0.1,DNS:localhost";
    // FALSE: the certificate is signed by an authority other than the one CaFile names.
    bool trustedAuthority = true;
};

// One connection as its session sees it.
class LoopbackStream {
public:
    virtual ~LoopbackStream() = default;
    // Exactly n bytes; false at the peer's close or a failure.
    virtual bool ReadExact(void* buffer, size_t n) = 0;
    // What arrives next (at least one byte); empty at the peer's close.
    virtual std::string ReadSome() = 0;
    virtual bool Write(const void* buffer, size_t n) = 0;
};

class LoopbackTlsServer {
public:
    using Session = std::function<void(LoopbackStream&)>;
    explicit LoopbackTlsServer(Session session, TlsServerOptions options = {});
    ~LoopbackTlsServer();
    LoopbackTlsServer(const LoopbackTlsServer&) = delete;
    LoopbackTlsServer& operator=(const LoopbackTlsServer&) = delete;

    unsigned Port() const { return m_port; }
    // The PEM file of the authority a client is to trust.
    const std::string& CaFile() const { return m_trusted.CaFile(); }
    size_t Accepts() const;
    // Connections whose TLS handshake completed (plain ones count when accepted).
    size_t Sessions() const;
    // The bytes each session read, in the order of the connections, once n connections ended
    // (a client may be done before the server has closed its side).
    std::vector<std::string> Received(size_t n = 1) const;

private:
    class Stream;
    void AcceptLoop();
    void Serve(int fd);

    Session m_session;
    TlsServerOptions m_options;
    TestAuthority m_trusted;
    std::unique_ptr<TestAuthority> m_other;
    SSL_CTX* m_ctx = nullptr;
    int m_listen = -1;
    int m_wake = -1;
    unsigned m_port = 0;
    mutable std::mutex m_mu;
    mutable std::condition_variable m_ended;
    size_t m_accepts = 0;
    size_t m_sessions = 0;
    std::vector<std::string> m_received;
    std::thread m_acceptor;
};

} // namespace qxtest
