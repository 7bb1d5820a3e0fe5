// CFakeIQFeedServer: a stand-in for the local IQFeed program for tests and benchmarks. It listens
// on 127.0.0.1 with four ports chosen by the system (admin, level 1, level 2, lookup), writes them
// into the settings store's Startup key, records every line it receives and plays scripts.
//
// Script format (testdata/iqfeed/*.script), one step a line:
//   # comment                   ignored, as are empty lines
//   [level1]                    the steps below run on the listener's first connection
//   [level1.2]                  ... on its second connection (after a reconnect)
//   send <text>                 the text and a line feed; \r, \n, \t, \\ and \xNN are escapes
//   raw <text>                  the text as it stands after escapes, nothing added
//   repeat <n> <text>           n lines, "{n}" in the text replaced by 0..n-1
//   expect <text>               waits until a line equal to the text has arrived (by the deadline)
//   expect-prefix <text>        ... a line beginning with the text
//   close                       closes the connection
//   stop-reading                reads nothing more from the connection
//   wait <listener> <n>         waits until that listener has accepted n connections
// (listeners: admin, level1, level2, lookup). A step that fails records an error and ends its
// section.
//
// Lookup answers (testdata/iqfeed/*.reply): a request line on the lookup connection that begins
// with a rule's prefix is answered with the rule's reply, one step a line:
//   # comment                   ignored, as are empty lines
//   <text>                      the text, "{id}" replaced by the request's identifier (the
//                               second-last field of a history request), and CR LF
//   @raw <text>                 the text after the same replacement, nothing added
//   @close                      closes the connection
// InterleaveLookup holds the next few answered requests and sends their replies line by line in
// turn.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/tests/HangGuard.h"

class CFakeIQFeedServer {
public:
    enum eListener { kAdmin = 0, kLevel1 = 1, kLevel2 = 2, kLookup = 3, kListeners = 4 };
    static constexpr std::chrono::milliseconds kDefaultDeadline = qxtest::kHangGuard;

    CFakeIQFeedServer();
    ~CFakeIQFeedServer();
    CFakeIQFeedServer(const CFakeIQFeedServer&) = delete;
    CFakeIQFeedServer& operator=(const CFakeIQFeedServer&) = delete;

    // Opens the four listeners; FALSE when one cannot be opened. With `ports`, each listener
    // takes the port given for it (0: one the system chooses).
    bool Start();
    bool Start(const int (&ports)[kListeners]);
    int Port(int listener) const { return m_ports[listener]; }
    // Writes AdminPort, Level1Port, Level2Port and LookupPort (the last only with lookup).
    void WritePorts(bool withLookup = true) const;
    // A port nothing listens on (connects to it are refused).
    static int RefusedPort();

    // Loads a script (text or file); the steps run as connections arrive.
    bool LoadScript(const std::string& text);
    bool LoadScriptFile(const std::string& path);
    // Waits until every section of the script has run to its end (or failed).
    bool WaitScriptDone(std::chrono::milliseconds deadline = kDefaultDeadline);
    std::vector<std::string> Errors() const;

    // Direct control of a listener's current connection.
    bool Send(int listener, const std::string& bytes);
    void CloseClient(int listener);
    void StopReading(int listener);
    void ResumeReading(int listener);
    int Connections(int listener) const;
    bool WaitConnections(int listener, int count, std::chrono::milliseconds deadline = kDefaultDeadline);
    // Lines received (line feeds removed), in order, across the listener's connections.
    std::vector<std::string> Received(int listener) const;
    bool WaitReceived(int listener, const std::string& line,
                      std::chrono::milliseconds deadline = kDefaultDeadline);
    bool WaitReceivedCount(int listener, size_t count, std::chrono::milliseconds deadline = kDefaultDeadline);

    // Lookup answers; the first rule whose prefix begins the request line answers it.
    void AnswerLookup(const std::string& prefix, const std::string& reply);
    bool AnswerLookupFromFile(const std::string& prefix, const std::string& path);
    // The next `count` answered requests are held until all have arrived; then their replies go
    // out interleaved, one line of each in turn.
    void InterleaveLookup(size_t count);
    // The identifier of a history request line (its second-last field), empty for other lines.
    static std::string RequestIdOf(const std::string& line);
    // The lines received on the lookup connection that begin with the prefix.
    std::vector<std::string> LookupLines(const std::string& prefix) const;

    static std::string Unescape(const std::string& text);
    static int ListenerFromName(const std::string& name);

private:
    struct Step {
        std::string verb, text;
        int count = 0;
    };
    struct Client;
    struct Listener;

    void AcceptLoop(int listener);
    void ReadLoop(int listener, std::shared_ptr<Client> client);
    void RunSection(int listener, int connection, std::shared_ptr<Client> client);
    bool RunStep(int listener, const Step& step, const std::shared_ptr<Client>& client);
    void Fail(const std::string& error);
    void AnswerLookupLine(const std::shared_ptr<Client>& client, const std::string& line);
    bool SendTo(const std::shared_ptr<Client>& client, const std::string& bytes);
    std::shared_ptr<Client> Current(int listener) const;

    int m_ports[kListeners] = {-1, -1, -1, -1};
    std::unique_ptr<Listener> m_listeners[kListeners];
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::string> m_received[kListeners];
    std::vector<std::string> m_errors;
    std::vector<std::pair<std::string, std::string>> m_lookupAnswers;
    size_t m_interleave = 0;
    std::vector<std::vector<std::string>> m_held;
    std::map<std::pair<int, int>, std::vector<Step>> m_sections;
    int m_sectionsRunning = 0;
    int m_sectionsDone = 0;
    std::vector<std::thread> m_threads;
    std::atomic<bool> m_stopping{false};
};
