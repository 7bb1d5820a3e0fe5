#include "fuzz/LoopbackPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace zevafuzz {

namespace {

// How long the peer waits for the client before it gives up on it.
constexpr int kWaitMs = 2000;
constexpr int kLineWaitMs = 50;
constexpr size_t kMaxRequestHead = 64 * 1024;

// A pending connection and a close by the client count as readable too, so a recv after this can
// still return 0.
bool Readable(int fd, int timeoutMs)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) == 1;
}

} // namespace

LoopbackPeer::LoopbackPeer(Mode mode, std::vector<std::string> answers, std::string_view sizes)
    : m_mode(mode), m_answers(std::move(answers)), m_sizes(sizes)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays 0, so the system picks a free one, which getsockname writes back into this
    // struct.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 8) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        std::abort();
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Run(); });
}

LoopbackPeer::~LoopbackPeer()
{
    // The thread still polls the listener until it has joined, so the descriptor is closed only
    // afterwards.
    m_stop = true;
    m_thread.join();
    ::close(m_listener);
}

size_t LoopbackPeer::AnswerBytes() const
{
    size_t n = 0;
    for (const std::string& a : m_answers)
        n += a.size();
    return n;
}

void LoopbackPeer::Run()
{
    size_t next = 0;
    while (!m_stop) {
        if (!Readable(m_listener, 20)) continue;
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        if (m_mode == kAnswerRequests) {
            // A connection whose head never completes gets no answer but still uses up its turn.
            if (next < m_answers.size() && ReadRequestHead(fd)) Send(fd, m_answers[next]);
            ++next;
        } else if (m_mode == kSendAndHold) {
            if (!m_answers.empty()) Send(fd, m_answers.front());
            char drop[4096];
            while (!m_stop)
                if (Readable(fd, 20) && ::recv(fd, drop, sizeof drop, 0) <= 0) break;
            next = m_answers.size();
        } else {
            for (size_t i = 0; i < m_answers.size() && !m_stop; ++i) {
                if (i > 0 && !ReadLine(fd)) break;
                Send(fd, m_answers[i]);
            }
            next = m_answers.size();
        }
        ::shutdown(fd, SHUT_WR);
        // What the client still sends is read and dropped, so that closing does not reset the
        // connection before the client has read the answer.
        char drop[4096];
        while (!m_stop && Readable(fd, 200) && ::recv(fd, drop, sizeof drop, 0) > 0) {
        }
        ::close(fd);
    }
}

void LoopbackPeer::Send(int fd, const std::string& answer)
{
    size_t at = 0;
    while (at < answer.size()) {
        size_t n = answer.size() - at;
        if (!m_sizes.empty()) {
            // A size byte of 130 gives 1 + 130 % 64 = 3 bytes. The position in the sizes runs on
            // across answers and connections.
            n = std::min(n,
                         size_t(1) + static_cast<unsigned char>(m_sizes[m_nextSize % m_sizes.size()]) % 64);
            ++m_nextSize;
        }
        // Without MSG_NOSIGNAL, a client that has already closed could end the whole process with
        // SIGPIPE.
        const ssize_t sent = ::send(fd, answer.data() + at, n, MSG_NOSIGNAL);
        if (sent <= 0) return;
        at += static_cast<size_t>(sent);
    }
}

bool LoopbackPeer::ReadRequestHead(int fd)
{
    std::string head;
    char c = 0;
    // The time limit applies to each byte, not to the whole head.
    while (head.size() < kMaxRequestHead && Readable(fd, kWaitMs) && ::recv(fd, &c, 1, 0) == 1) {
        head += c;
        if (head.ends_with("\r\n\r\n")) return true;
    }
    return false;
}

bool LoopbackPeer::ReadLine(int fd)
{
    // A client that waits for more of a reply sends nothing: the peer goes on after a short wait
    // rather than waiting for the client's time-out.
    char c = 0;
    for (size_t n = 0; n < kMaxRequestHead; ++n) {
        // Silence counts as a line, so false means only a close or a receive error.
        if (!Readable(fd, kLineWaitMs)) return true;
        if (::recv(fd, &c, 1, 0) != 1) return false;
        if (c == '\n') return true;
    }
    return true;
}

} // namespace zevafuzz
