#include "iqfeed/testing/FakeIQFeedServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <fstream>
#include <sstream>

#include "foundation/system/RegistryAccess.h"

namespace {

constexpr std::array<const char*, CFakeIQFeedServer::kListeners> kNames = {"admin", "level1", "level2",
                                                                           "lookup"};
constexpr std::array<const char*, CFakeIQFeedServer::kListeners> kPortValues = {"AdminPort", "Level1Port",
                                                                                "Level2Port", "LookupPort"};
constexpr const char* kStartupKey = "Software\\DTN\\IQFeed\\Startup";
constexpr int kPollMs = 50;

// Listens on 127.0.0.1, on *port when it is above 0, else on a port the system chooses.
int OpenListener(int* port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(*port > 0 && *port < 65536 ? *port : 0));
    if (*port > 0) {
        // A given port is taken again at once after a run that ended a moment ago.
        const int one = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    }
    socklen_t len = sizeof a;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 8) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        close(fd);
        return -1;
    }
    *port = ntohs(a.sin_port);
    return fd;
}

} // namespace

struct CFakeIQFeedServer::Client {
    int fd = -1;
    int index = 0;
    std::mutex writeLock;
    std::atomic<bool> reading{true};
    std::atomic<bool> closed{false};
    void Close()
    {
        std::lock_guard<std::mutex> hold(writeLock);
        if (!closed.exchange(true)) shutdown(fd, SHUT_RDWR);
    }
    ~Client()
    {
        if (fd >= 0) close(fd);
    }
};

struct CFakeIQFeedServer::Listener {
    int fd = -1;
    std::vector<std::shared_ptr<Client>> clients;
    ~Listener()
    {
        if (fd >= 0) close(fd);
    }
};

CFakeIQFeedServer::CFakeIQFeedServer() = default;

CFakeIQFeedServer::~CFakeIQFeedServer()
{
    m_stopping = true;
    for (auto& l : m_listeners) {
        if (!l) continue;
        shutdown(l->fd, SHUT_RDWR);
        std::lock_guard<std::mutex> hold(m_lock);
        for (auto& c : l->clients)
            c->Close();
    }
    m_changed.notify_all();
    for (auto& t : m_threads)
        t.join();
}

bool CFakeIQFeedServer::Start()
{
    return Start({0, 0, 0, 0});
}

bool CFakeIQFeedServer::Start(const int (&ports)[kListeners])
{
    for (int i = 0; i < kListeners; ++i) {
        m_listeners[i] = std::make_unique<Listener>();
        m_ports[i] = ports[i];
        m_listeners[i]->fd = OpenListener(&m_ports[i]);
        if (m_listeners[i]->fd < 0) return false;
    }
    for (int i = 0; i < kListeners; ++i)
        m_threads.emplace_back([this, i] { AcceptLoop(i); });
    return true;
}

void CFakeIQFeedServer::WritePorts(bool withLookup) const
{
    CRegKeyExt key(HKEY_CURRENT_USER);
    for (int i = 0; i < kListeners; ++i) {
        if (i == kLookup && !withLookup) continue;
        key.WriteString(kStartupKey, kPortValues[static_cast<size_t>(i)], std::to_string(m_ports[i]).c_str(),
                        TRUE);
    }
}

int CFakeIQFeedServer::RefusedPort()
{
    int port = -1;
    const int fd = OpenListener(&port);
    if (fd >= 0) close(fd);
    return port;
}

void CFakeIQFeedServer::AcceptLoop(int listener)
{
    for (;;) {
        pollfd p{m_listeners[listener]->fd, POLLIN, 0};
        if (poll(&p, 1, kPollMs) <= 0) {
            if (m_stopping) return;
            continue;
        }
        const int fd = accept4(m_listeners[listener]->fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0 || m_stopping) {
            if (fd >= 0) close(fd);
            return;
        }
        auto client = std::make_shared<Client>();
        client->fd = fd;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            client->index = static_cast<int>(m_listeners[listener]->clients.size()) + 1;
            m_listeners[listener]->clients.push_back(client);
            m_threads.emplace_back([this, listener, client] { ReadLoop(listener, client); });
            if (m_sections.count({listener, client->index})) {
                ++m_sectionsRunning;
                m_threads.emplace_back(
                    [this, listener, client] { RunSection(listener, client->index, client); });
            }
        }
        m_changed.notify_all();
    }
}

void CFakeIQFeedServer::ReadLoop(int listener, std::shared_ptr<Client> client)
{
    std::string partial;
    char buffer[65536];
    while (!m_stopping && !client->closed) {
        if (!client->reading) {
            std::unique_lock<std::mutex> hold(m_lock);
            m_changed.wait_for(hold, std::chrono::milliseconds(kPollMs));
            continue;
        }
        pollfd p{client->fd, POLLIN, 0};
        if (poll(&p, 1, kPollMs) <= 0) continue;
        const ssize_t n = recv(client->fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        partial.append(buffer, static_cast<size_t>(n));
        size_t start = 0;
        std::vector<std::string> lines;
        for (size_t lf = partial.find('\n'); lf != std::string::npos; lf = partial.find('\n', start)) {
            lines.push_back(partial.substr(start, lf - start));
            start = lf + 1;
        }
        partial.erase(0, start);
        if (lines.empty()) continue;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            for (const auto& l : lines)
                m_received[listener].push_back(l);
        }
        m_changed.notify_all();
        if (listener == kLookup)
            for (const auto& l : lines)
                AnswerLookupLine(client, l);
    }
}

void CFakeIQFeedServer::AnswerLookup(const std::string& prefix, const std::string& reply)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_lookupAnswers.emplace_back(prefix, reply);
}

bool CFakeIQFeedServer::AnswerLookupFromFile(const std::string& prefix, const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    AnswerLookup(prefix, text.str());
    return true;
}

std::string CFakeIQFeedServer::RequestIdOf(const std::string& line)
{
    if (line.size() < 2 || line[0] != 'H') return {};
    const size_t last = line.rfind(',');
    if (last == std::string::npos || last == 0) return {};
    const size_t before = line.rfind(',', last - 1);
    if (before == std::string::npos) return {};
    return line.substr(before + 1, last - before - 1);
}

std::vector<std::string> CFakeIQFeedServer::LookupLines(const std::string& prefix) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    std::vector<std::string> out;
    for (const auto& l : m_received[kLookup])
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

void CFakeIQFeedServer::InterleaveLookup(size_t count)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_interleave = count;
    m_held.clear();
}

void CFakeIQFeedServer::AnswerLookupLine(const std::shared_ptr<Client>& client, const std::string& line)
{
    std::string reply;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        for (const auto& [prefix, text] : m_lookupAnswers) {
            if (line.rfind(prefix, 0) == 0) {
                reply = text;
                break;
            }
        }
    }
    if (reply.empty()) return;
    // The reply's bytes step by step; an empty step closes the connection.
    const std::string id = RequestIdOf(line);
    std::vector<std::string> steps;
    std::istringstream in(reply);
    for (std::string step; std::getline(in, step);) {
        if (!step.empty() && step.back() == '\r') step.pop_back();
        if (step.empty() || step[0] == '#') continue;
        if (step == "@close") {
            steps.emplace_back();
            break;
        }
        const bool raw = step.rfind("@raw ", 0) == 0;
        std::string text = raw ? step.substr(5) : step;
        for (size_t at = text.find("{id}"); at != std::string::npos; at = text.find("{id}", at + id.size()))
            text.replace(at, 4, id);
        if (!raw) text += "\r\n";
        steps.push_back(std::move(text));
    }
    std::vector<std::vector<std::string>> replies;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_interleave > 0) {
            m_held.push_back(std::move(steps));
            if (m_held.size() < m_interleave) return;
            replies.swap(m_held);
            m_interleave = 0;
        } else {
            replies.push_back(std::move(steps));
        }
    }
    // One step of each reply in turn.
    for (size_t i = 0, left = replies.size(); left > 0; ++i) {
        left = 0;
        for (const auto& r : replies) {
            if (i >= r.size()) continue;
            ++left;
            if (r[i].empty()) {
                client->Close();
                return;
            }
            if (!SendTo(client, r[i])) return;
        }
    }
}

std::shared_ptr<CFakeIQFeedServer::Client> CFakeIQFeedServer::Current(int listener) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    const auto& clients = m_listeners[listener]->clients;
    return clients.empty() ? nullptr : clients.back();
}

bool CFakeIQFeedServer::Send(int listener, const std::string& bytes)
{
    return SendTo(Current(listener), bytes);
}

bool CFakeIQFeedServer::SendTo(const std::shared_ptr<Client>& client, const std::string& bytes)
{
    if (!client) return false;
    std::lock_guard<std::mutex> hold(client->writeLock);
    size_t done = 0;
    while (done < bytes.size() && !client->closed) {
        const ssize_t n = send(client->fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return done == bytes.size();
}

void CFakeIQFeedServer::CloseClient(int listener)
{
    if (const auto client = Current(listener)) client->Close();
}

void CFakeIQFeedServer::StopReading(int listener)
{
    if (const auto client = Current(listener)) client->reading = false;
}

void CFakeIQFeedServer::ResumeReading(int listener)
{
    if (const auto client = Current(listener)) client->reading = true;
    m_changed.notify_all();
}

int CFakeIQFeedServer::Connections(int listener) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return static_cast<int>(m_listeners[listener]->clients.size());
}

bool CFakeIQFeedServer::WaitConnections(int listener, int count, std::chrono::milliseconds deadline)
{
    std::unique_lock<std::mutex> hold(m_lock);
    return m_changed.wait_for(
        hold, deadline, [&] { return static_cast<int>(m_listeners[listener]->clients.size()) >= count; });
}

std::vector<std::string> CFakeIQFeedServer::Received(int listener) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_received[listener];
}

bool CFakeIQFeedServer::WaitReceived(int listener, const std::string& line,
                                     std::chrono::milliseconds deadline)
{
    std::unique_lock<std::mutex> hold(m_lock);
    return m_changed.wait_for(hold, deadline, [&] {
        const auto& r = m_received[listener];
        return std::find(r.begin(), r.end(), line) != r.end();
    });
}

bool CFakeIQFeedServer::WaitReceivedCount(int listener, size_t count, std::chrono::milliseconds deadline)
{
    std::unique_lock<std::mutex> hold(m_lock);
    return m_changed.wait_for(hold, deadline, [&] { return m_received[listener].size() >= count; });
}

std::string CFakeIQFeedServer::Unescape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 >= text.size()) {
            out.push_back(text[i]);
            continue;
        }
        const char c = text[++i];
        if (c == 'r')
            out.push_back('\r');
        else if (c == 'n')
            out.push_back('\n');
        else if (c == 't')
            out.push_back('\t');
        else if (c == 'x' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
                 std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else
            out.push_back(c);
    }
    return out;
}

int CFakeIQFeedServer::ListenerFromName(const std::string& name)
{
    for (int i = 0; i < kListeners; ++i)
        if (name == kNames[static_cast<size_t>(i)]) return i;
    return -1;
}

bool CFakeIQFeedServer::LoadScriptFile(const std::string& path)
{
    std::ifstream in(path);
    if (!in) return false;
    std::stringstream text;
    text << in.rdbuf();
    return LoadScript(text.str());
}

bool CFakeIQFeedServer::LoadScript(const std::string& text)
{
    std::istringstream in(text);
    std::string line;
    std::pair<int, int> section{-1, 0};
    std::lock_guard<std::mutex> hold(m_lock);
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            const std::string name = line.substr(1, line.find(']') - 1);
            const size_t dot = name.find('.');
            section = {ListenerFromName(name.substr(0, dot)),
                       dot == std::string::npos ? 1 : std::stoi(name.substr(dot + 1))};
            if (section.first < 0) return false;
            m_sections[section];
            continue;
        }
        if (section.first < 0) return false;
        const size_t space = line.find(' ');
        Step step{line.substr(0, space), space == std::string::npos ? "" : line.substr(space + 1), 0};
        if (step.verb == "repeat" || step.verb == "wait") {
            const size_t split = step.text.find(' ');
            if (step.verb == "repeat") {
                step.count = std::stoi(step.text.substr(0, split));
                step.text = step.text.substr(split + 1);
            } else {
                step.count = std::stoi(step.text.substr(split + 1));
                step.text = step.text.substr(0, split);
            }
        }
        m_sections[section].push_back(step);
    }
    return true;
}

void CFakeIQFeedServer::Fail(const std::string& error)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_errors.push_back(error);
}

std::vector<std::string> CFakeIQFeedServer::Errors() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_errors;
}

bool CFakeIQFeedServer::RunStep(int listener, const Step& step, const std::shared_ptr<Client>& client)
{
    auto sendAll = [&](const std::string& bytes) {
        std::lock_guard<std::mutex> hold(client->writeLock);
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = send(client->fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return true;
    };
    if (step.verb == "send") return sendAll(Unescape(step.text) + "\n");
    if (step.verb == "raw") return sendAll(Unescape(step.text));
    if (step.verb == "repeat") {
        std::string bytes;
        for (int n = 0; n < step.count; ++n) {
            std::string line = Unescape(step.text);
            for (size_t at = line.find("{n}"); at != std::string::npos; at = line.find("{n}"))
                line.replace(at, 3, std::to_string(n));
            bytes += line + "\n";
        }
        return sendAll(bytes);
    }
    if (step.verb == "expect") return WaitReceived(listener, Unescape(step.text));
    if (step.verb == "expect-prefix") {
        const std::string prefix = Unescape(step.text);
        std::unique_lock<std::mutex> hold(m_lock);
        return m_changed.wait_for(hold, kDefaultDeadline, [&] {
            for (const auto& l : m_received[listener])
                if (l.rfind(prefix, 0) == 0) return true;
            return false;
        });
    }
    if (step.verb == "close") {
        client->Close();
        return true;
    }
    if (step.verb == "stop-reading") {
        client->reading = false;
        return true;
    }
    if (step.verb == "wait") return WaitConnections(ListenerFromName(step.text), step.count);
    return false;
}

void CFakeIQFeedServer::RunSection(int listener, int connection, std::shared_ptr<Client> client)
{
    std::vector<Step> steps;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        steps = m_sections[{listener, connection}];
    }
    for (const Step& step : steps) {
        if (m_stopping) break;
        if (!RunStep(listener, step, client)) {
            Fail(std::string(kNames[static_cast<size_t>(listener)]) + ": " + step.verb + " " + step.text);
            break;
        }
    }
    {
        std::lock_guard<std::mutex> hold(m_lock);
        ++m_sectionsDone;
    }
    m_changed.notify_all();
}

bool CFakeIQFeedServer::WaitScriptDone(std::chrono::milliseconds deadline)
{
    std::unique_lock<std::mutex> hold(m_lock);
    return m_changed.wait_for(hold, deadline,
                              [&] { return m_sectionsDone >= static_cast<int>(m_sections.size()); });
}
