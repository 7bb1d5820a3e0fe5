/*
 * Answers HTTP requests on a loopback socket from tables that tests fill, with one thread
 * accepting connections and one worker thread per connection. A worker wraps its socket in a
 * Channel, then reads a request head, logs it, picks an answer and writes it, repeating while
 * connections are kept alive. One mutex guards the tables, the log and the counters. One condition
 * variable serves both tests waiting for requests and workers waiting for a piece release or the
 * stop, so it is notified with notify_all.
 */
#include "platform/net/tests/LoopbackHttpServer.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/eventfd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/tests/HangGuard.h"
#include "platform/net/Socket.h"
#include "platform/net/tests/LoopbackListener.h"
#include "platform/net/tests/TestCertificates.h"

namespace qxtest {

namespace {

constexpr DWORD kIoTimeoutMs = 10'000;
constexpr auto kPieceWait = std::chrono::seconds(10);

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// For " a b\r\n" the first kept index is 1 and the last 3, so the length is 3 - 1 + 1 = 3 and "a
// b" remains. Text of blanks alone has no such index and returns early.
std::string Trim(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

} // namespace

struct LoopbackHttpServer::Tls {
    TestAuthority authority;
    SSL_CTX* ctx = nullptr;
    ~Tls() { SSL_CTX_free(ctx); }
};

std::string LoggedRequest::Header(const std::string& name) const
{
    for (const auto& [n, v] : headers)
        if (Lower(n) == Lower(name)) return v;
    return {};
}

// Tells a header sent with an empty value from an absent one, which Header returns alike.
bool LoggedRequest::HasHeader(const std::string& name) const
{
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& h) { return Lower(h.first) == Lower(name); });
}

LoopbackHttpServer::LoopbackHttpServer(bool tls, const std::string& certificateHost)
{
    AfxSocketInit();
    if (tls) {
        m_tls = std::make_unique<Tls>();
        // A certificate made for another name than the one asked for, when the test wants that.
        const std::string names =
            certificateHost.empty() ? std::string("IP:127.0.0.1,DNS:localhost") : "DNS:" + certificateHost;
        m_tls->ctx = m_tls->authority.MakeServerContext(names);
        m_caFile = m_tls->authority.CaFile();
    }
    m_listen = ListenOnLoopback(m_port, 16);
    m_wake = eventfd(0, EFD_CLOEXEC);
    // Started last, because the loop reads m_listen and m_wake without the lock.
    m_acceptor = std::thread([this] { AcceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    {
        std::lock_guard lk(m_mu);
        // Set under the lock so that a worker cannot test its wait condition, miss the flag and
        // then sleep through the notification.
        m_stopping = true;
    }
    m_cv.notify_all();
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = write(m_wake, &one, sizeof one);
    // Only the acceptor adds workers, so once it has ended the list can be walked without the
    // lock. Holding the lock here would block workers that need it to finish.
    m_acceptor.join();
    for (auto& w : m_workers)
        w.join();
    closesocket(m_listen);
    close(m_wake);
}

std::string LoopbackHttpServer::Origin() const
{
    return std::string(m_tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port);
}

void LoopbackHttpServer::Answer(const std::string& target, CannedAnswer answer)
{
    std::lock_guard lk(m_mu);
    m_answers[target] = std::move(answer);
}

void LoopbackHttpServer::AnswerPrefix(const std::string& prefix, CannedAnswer answer)
{
    std::lock_guard lk(m_mu);
    // Later entries win, because ServeOne walks the whole list: after "/a" and then "/a/b", the
    // target "/a/b/c" gets the second answer.
    m_prefixAnswers.emplace_back(prefix, std::move(answer));
}

void LoopbackHttpServer::AnswerWithFile(const std::string& target, const std::string& testdataPath,
                                        const std::string& contentType)
{
    std::ifstream in(std::string(ZEVA_SOURCE_DIR) + "/testdata/" + testdataPath, std::ios::binary);
    std::ostringstream body;
    body << in.rdbuf();
    CannedAnswer a;
    a.headers.push_back("Content-Type: " + contentType);
    a.body = body.str();
    Answer(target, std::move(a));
}

std::vector<LoggedRequest> LoopbackHttpServer::Requests() const
{
    std::lock_guard lk(m_mu);
    return m_log;
}

size_t LoopbackHttpServer::RequestCount() const
{
    std::lock_guard lk(m_mu);
    return m_log.size();
}

bool LoopbackHttpServer::WaitForRequests(size_t count) const
{
    std::unique_lock lk(m_mu);
    return m_cv.wait_for(lk, kHangGuard, [&] { return m_log.size() >= count; });
}

void LoopbackHttpServer::ReleaseNextPiece()
{
    {
        std::lock_guard lk(m_mu);
        // A count rather than a bare signal, so a release made before a worker starts to wait is
        // not lost.
        ++m_released;
    }
    m_cv.notify_all();
}

void LoopbackHttpServer::AcceptLoop()
{
    for (;;) {
        pollfd fds[2] = {{m_listen, POLLIN, 0}, {m_wake, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) continue;
        // The event is never read, so it stays ready, and it is checked before the socket so that
        // a pending connection does not delay the stop.
        if (fds[1].revents) return;
        const int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard lk(m_mu);
        ++m_accepts;
        m_workers.emplace_back([this, fd] { Serve(fd); });
    }
}

// One connection's bytes, plain or through TLS, with time-outs so a stuck client cannot hang a test.
class LoopbackHttpServer::Channel {
public:
    // The time-outs of 10000 / 1000 = 10 seconds are set before SSL_accept so that they cover the
    // handshake's reads and writes too. Without a context the channel is plain and m_ok keeps its
    // initial true.
    Channel(int fd, SSL_CTX* ctx) : m_fd(fd)
    {
        const timeval tv{kIoTimeoutMs / 1000, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        if (!ctx) return;
        m_ssl = SSL_new(ctx);
        SSL_set_fd(m_ssl, fd);
        m_ok = SSL_accept(m_ssl) == 1;
    }
    ~Channel()
    {
        if (m_ssl) {
            // The close notice travels through the socket, so it must come before the close, and
            // it needs a completed handshake.
            if (m_ok) SSL_shutdown(m_ssl);
            SSL_free(m_ssl);
        }
        shutdown(m_fd, SHUT_RDWR);
        closesocket(m_fd);
    }
    bool Ok() const { return m_ok; }
    long Read(char* buffer, size_t n)
    {
        return m_ssl ? SSL_read(m_ssl, buffer, static_cast<int>(n)) : recv(m_fd, buffer, n, 0);
    }
    bool Write(const std::string& data)
    {
        size_t done = 0;
        while (done < data.size()) {
            const long n = m_ssl ? SSL_write(m_ssl, data.data() + done, static_cast<int>(data.size() - done))
                                 : send(m_fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }

private:
    int m_fd;
    SSL* m_ssl = nullptr;
    bool m_ok = true;
};

namespace {

// getline leaves the carriage return, which Trim removes. The split is at the first colon, so
// "Host: a:80" gives "Host" and "a:80"; lines without a colon are skipped.
bool ParseRequest(const std::string& head, LoggedRequest& out)
{
    std::istringstream in(head);
    std::string line;
    if (!std::getline(in, line)) return false;
    std::istringstream first(line);
    first >> out.method >> out.target;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty()) break;
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        out.headers.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
    }
    return !out.method.empty();
}

CannedAnswer Challenge()
{
    CannedAnswer a;
    a.status = 401;
    a.reason = "Unauthorized";
    a.headers.push_back("WWW-Authenticate: Basic realm=\"loopback\"");
    a.body = "authorization required";
    return a;
}

CannedAnswer NotFound()
{
    CannedAnswer a;
    a.status = 404;
    a.reason = "Not Found";
    a.body = "not found";
    return a;
}

} // namespace

void LoopbackHttpServer::Serve(int fd)
{
    Channel channel(fd, m_tls ? m_tls->ctx : nullptr);
    if (!channel.Ok()) return;
    // A kept connection answers one request after another until the client leaves.
    while (ServeOne(channel) && m_keepAlive) {
    }
}

bool LoopbackHttpServer::ServeOne(Channel& channel)
{
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
        const long n = channel.Read(buffer, sizeof buffer);
        if (n <= 0) return false;
        head.append(buffer, static_cast<size_t>(n));
    }
    LoggedRequest request;
    if (!ParseRequest(head, request)) return false;
    CannedAnswer answer;
    {
        std::lock_guard lk(m_mu);
        // Logged before the answer goes out, so a client that has its answer finds the request in
        // the log. The answer is copied under the same lock, so later table changes do not affect
        // the sending.
        m_log.push_back(request);
        const auto it = m_answers.find(request.target);
        answer = it == m_answers.end() ? NotFound() : it->second;
        if (it == m_answers.end())
            for (const auto& [prefix, a] : m_prefixAnswers)
                if (request.target.rfind(prefix, 0) == 0) answer = a;
    }
    m_cv.notify_all();
    // The refused request is already logged. The challenge replaces the whole answer, so trickle
    // and closeAfterSend fall back to their defaults.
    if (!answer.requireAuthorization.empty() &&
        request.Header("Authorization") != answer.requireAuthorization)
        answer = Challenge();

    std::string out = "HTTP/1.1 " + std::to_string(answer.status) + " " + answer.reason + "\r\n";
    for (const auto& h : answer.headers)
        out += h + "\r\n";
    if (!answer.closeAfterSend) out += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n";
    const bool keep = m_keepAlive && !answer.closeAfterSend;
    out += keep ? "\r\n" : "Connection: close\r\n\r\n";
    // HEAD gets the same headers, including any Content-Length of the body, but no body.
    if (request.method == "HEAD") return channel.Write(out) && keep;
    std::vector<size_t> pieces = answer.trickle;
    if (pieces.empty()) pieces.push_back(answer.body.size());
    size_t sent = 0;
    size_t waitFor = 0; // releases count from the server's start
    // With a body of 10 bytes and trickle {4, 3}, the headers and 4 bytes go at once, 3 more after
    // one release, and the last 3 right behind them without another. A first piece of 0 sends the
    // headers alone.
    for (size_t i = 0; i < pieces.size() && sent < answer.body.size(); ++i) {
        if (i > 0) {
            std::unique_lock lk(m_mu);
            // Starts again from 0 for each answer while m_released is never reset: after two
            // earlier releases, the next answer's second and third pieces go without waiting.
            ++waitFor;
            if (!m_cv.wait_for(lk, kPieceWait, [&] { return m_stopping || m_released >= waitFor; }) ||
                m_stopping)
                return false;
        }
        const size_t n = std::min(pieces[i], answer.body.size() - sent);
        out += answer.body.substr(sent, n);
        sent += n;
        if (!channel.Write(out)) return false;
        out.clear();
    }
    // Sends what the pieces did not cover or, for an empty body, the headers, since the loop did
    // not run.
    out += answer.body.substr(sent);
    if (!out.empty() && !channel.Write(out)) return false;
    return keep;
}

} // namespace qxtest
