// The far end of a connection for the fuzz targets of network readers: a peer on 127.0.0.1 (port
// of the system's choosing) that sends what the input says in pieces of the sizes the input says.
#pragma once

#include <atomic>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace zevafuzz {

class LoopbackPeer {
public:
    enum Mode {
        // Each connection gets the next answer once the client's request head (up to an empty
        // line) has arrived, then the peer closes it; connections past the last answer are closed.
        kAnswerRequests,
        // One connection: the first answer at once (a greeting), then the next one for every
        // line the client sends, or after a short wait for one; the peer closes it after the
        // last answer or when the client closes.
        kAnswerLines,
        // One connection: the first answer at once, then the connection stays open (what the
        // client sends is dropped) until the client closes it or the peer ends.
        kSendAndHold,
    };

    // The pieces' sizes come from `sizes` byte by byte (1 to 64 bytes each, over again from the
    // start when they run out; all at once when empty).
    LoopbackPeer(Mode mode, std::vector<std::string> answers, std::string_view sizes);
    ~LoopbackPeer();
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    unsigned Port() const { return m_port; }
    // Every byte the answers hold.
    size_t AnswerBytes() const;

private:
    void Run();
    void Send(int fd, const std::string& answer);
    bool ReadRequestHead(int fd);
    bool ReadLine(int fd);

    Mode m_mode;
    std::vector<std::string> m_answers;
    std::string m_sizes;
    size_t m_nextSize = 0;
    int m_listener = -1;
    unsigned m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace zevafuzz
