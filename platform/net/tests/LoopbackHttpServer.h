// An HTTP(S) server for tests on 127.0.0.1 with a port of the system's choosing: canned answers by
// request target, a log of every request, an optional Basic challenge, answers trickled piece by
// piece (piece i waits until ReleaseNextPiece has been called i times since the server started, so tests need
// no clock), answers ended by closing the connection, and optional TLS with a certificate made for the run by
// a CA of its own (CaFile).
#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qxtest {

struct CannedAnswer {
    int status = 200;
    std::string reason = "OK";
    std::vector<std::string> headers; // "Name: value" lines sent as given
    std::string body;
    // No Content-Length: the answer ends when the server closes the connection.
    bool closeAfterSend = false;
    // Sizes of the pieces the body is sent in; empty sends it at once.
    std::vector<size_t> trickle;
    // When set, a request whose Authorization header is not exactly this gets a 401 Basic challenge.
    std::string requireAuthorization;
};

// A 200 answer with the body and extra header lines.
inline CannedAnswer Ok(std::string body, std::vector<std::string> headers = {})
{
    CannedAnswer a;
    a.body = std::move(body);
    a.headers = std::move(headers);
    return a;
}

struct LoggedRequest {
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;
    // The first value of a header (name compared without case), empty when absent.
    std::string Header(const std::string& name) const;
    bool HasHeader(const std::string& name) const;
};

class LoopbackHttpServer {
public:
    // certificateHost: with TLS, the only name the server's certificate is made for; a client that
    // asks 127.0.0.1 then meets a certificate for another host. Empty: 127.0.0.1 and localhost.
    explicit LoopbackHttpServer(bool tls = false, const std::string& certificateHost = {});
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    unsigned Port() const { return m_port; }
    // "http://127.0.0.1:<port>" (or https).
    std::string Origin() const;
    // The PEM file of the authority that signed the server's certificate (TLS only).
    const std::string& CaFile() const { return m_caFile; }

    // Answers a request target (path and query, exactly). Others get 404.
    void Answer(const std::string& target, CannedAnswer answer);
    // Answers every target that starts with the prefix and has no exact answer of its own.
    void AnswerPrefix(const std::string& prefix, CannedAnswer answer);
    // A 200 answer whose body is a file of the project's testdata/ folder.
    void AnswerWithFile(const std::string& target, const std::string& testdataPath,
                        const std::string& contentType = "text/html");

    std::vector<LoggedRequest> Requests() const;
    size_t RequestCount() const;
    // Waits until at least `count` requests have come; FALSE when the tests' hang guard ran out.
    bool WaitForRequests(size_t count) const;
    // Lets the next trickled piece go.
    void ReleaseNextPiece();
    // Answers without "Connection: close" and serves the next request on the same connection.
    void KeepConnectionsAlive() { m_keepAlive = true; }
    // The connections accepted so far.
    size_t Accepts() const
    {
        std::lock_guard lk(m_mu);
        return m_accepts;
    }

private:
    struct Tls;
    class Channel;
    void AcceptLoop();
    void Serve(int fd);
    // One request answered; true when the connection stays for another.
    bool ServeOne(Channel& channel);

    std::unique_ptr<Tls> m_tls;
    std::string m_caFile;
    int m_listen = -1;
    int m_wake = -1;
    unsigned m_port = 0;
    mutable std::mutex m_mu;
    mutable std::condition_variable m_cv;
    std::map<std::string, CannedAnswer> m_answers;
    std::vector<std::pair<std::string, CannedAnswer>> m_prefixAnswers;
    std::vector<LoggedRequest> m_log;
    size_t m_released = 0;
    bool m_stopping = false;
    std::atomic<bool> m_keepAlive{false};
    size_t m_accepts = 0;
    std::vector<std::thread> m_workers;
    std::thread m_acceptor;
};

} // namespace qxtest
