// The IQFeed socket's line splitting: a loopback peer sends the input in pieces of the sizes the
// input gives and keeps the connection open; the socket cuts it into lines and queues them for
// the connection's worker through a small ring. Every line that ends in a line feed and holds
// two bytes or more reaches the worker whole and in order, without its line feed; the unfinished
// rest is not delivered.
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "fuzz/LoopbackPeer.h"
#include "iqfeed/IQFeedData.h"
#include "iqfeed/IQFeedSocket.h"
#include "platform/core/Messages.h"

namespace {

// A small ring, so that a full one stops the reading as it does under load.
constexpr int kRing = 16;

struct Target {
    Target()
    {
        connection.StartWorker([this](std::string_view line) {
            std::lock_guard<std::mutex> hold(lock);
            lines.emplace_back(line);
        });
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> hold(lock);
        return lines.size();
    }
    CIQFeedData* client = new CIQFeedData; // lives as long as the process
    CIQFeedConnection connection{kIQFeedLevel1, kRing, "fuzz", "Level1Port", "5009"};
    std::mutex lock;
    std::vector<std::string> lines;
};

Target& TheTarget()
{
    static Target target;
    return target;
}

std::vector<std::string> Expected(std::string_view bytes)
{
    std::vector<std::string> out;
    for (size_t at = 0;;) {
        const size_t end = bytes.find('\n', at);
        if (end == std::string_view::npos) return out;
        if (end - at >= 2) out.emplace_back(bytes.substr(at, end - at));
        at = end + 1;
    }
}

// Serves this thread's messages until the condition holds; false after the deadline.
template <class Done> bool PumpUntil(Done done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        if (PumpUntilIdle() == 0) std::this_thread::yield();
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zevafuzz::Bytes input(data, size);
    const std::string sizes(input.Piece(32));
    const std::string bytes(input.Rest());
    // Lines longer than the socket's buffer are skipped by design; inputs stay well below it.
    if (bytes.size() > CIQFeedSocket::kReceiveBytes / 2) return 0;
    Target& t = TheTarget();
    {
        std::lock_guard<std::mutex> hold(t.lock);
        t.lines.clear();
    }
    const std::vector<std::string> expected = Expected(bytes);
    zevafuzz::LoopbackPeer peer(zevafuzz::LoopbackPeer::kSendAndHold, {bytes}, sizes);
    CIQFeedSocket socket(*t.client, t.connection);
    t.connection.SetSender([&socket](std::string_view text) { return socket.SendLine(text); });
    t.connection.GetRing().SetSpaceCallback([&socket] { socket.Poke(); });
    if (!socket.Open(static_cast<int>(peer.Port()))) __builtin_trap();
    const bool delivered = PumpUntil([&] { return t.Count() >= expected.size(); });
    t.connection.GetRing().SetSpaceCallback({});
    t.connection.SetSender({});
    socket.CloseConnection();
    if (!delivered) __builtin_trap();
    // The worker may still be handing over a line: wait for it before comparing.
    PumpUntil([&] { return t.connection.GetRing().IsEmpty(); });
    std::lock_guard<std::mutex> hold(t.lock);
    if (t.lines != expected) __builtin_trap();
    return 0;
}
