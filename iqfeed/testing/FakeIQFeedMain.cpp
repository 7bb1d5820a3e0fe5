// FakeIQFeed: the fake IQFeed program on its own, for journeys and for a person trying the
// programs without the real feed. It listens on 127.0.0.1 (ports chosen by the system unless
// given), prints the ports, registers them for the current user (the settings store the programs
// read: QX_REGISTRY, else the XDG default) unless told not to, plays a script and answers lookups,
// and prints every line it receives as "<listener> <line>" until it is stopped (SIGTERM, SIGINT).
//
//   FakeIQFeed [--ports ADMIN,LEVEL1,LEVEL2,LOOKUP] [--script FILE] [--lookup PREFIX=FILE]...
//              [--no-register] [--client-command COMMAND]
//
// --client-command sets the command the programs start as the IQFeed client program (default
// when registering: /bin/true, so nothing is started that is not there).
#include <poll.h>
#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/system/RegistryAccess.h"
#include "iqfeed/testing/FakeIQFeedServer.h"

namespace {

volatile sig_atomic_t g_stop = 0;

void OnSignal(int)
{
    g_stop = 1;
}

int Usage(const char* why)
{
    std::fprintf(stderr,
                 "FakeIQFeed: %s\n"
                 "usage: FakeIQFeed [--ports ADMIN,LEVEL1,LEVEL2,LOOKUP] [--script FILE]\n"
                 "                  [--lookup PREFIX=FILE]... [--no-register] [--client-command COMMAND]\n",
                 why);
    return 2;
}

bool ParsePorts(const std::string& text, int (&ports)[CFakeIQFeedServer::kListeners])
{
    size_t start = 0;
    for (int i = 0; i < CFakeIQFeedServer::kListeners; ++i) {
        const size_t comma = text.find(',', start);
        const std::string field =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (field.empty() || field.size() > 5 || field.find_first_not_of("0123456789") != std::string::npos)
            return false;
        ports[i] = std::atoi(field.c_str());
        if (ports[i] > 65535) return false;
        if ((comma == std::string::npos) != (i == CFakeIQFeedServer::kListeners - 1)) return false;
        start = comma + 1;
    }
    return true;
}

const char* ListenerName(int listener)
{
    static const char* const names[] = {"admin", "level1", "level2", "lookup"};
    return names[listener];
}

} // namespace

int main(int argc, char** argv)
{
    int ports[CFakeIQFeedServer::kListeners] = {0, 0, 0, 0};
    std::string script;
    std::vector<std::pair<std::string, std::string>> lookups;
    bool registerPorts = true;
    std::string clientCommand = "/bin/true";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--ports" && hasValue) {
            if (!ParsePorts(argv[++i], ports))
                return Usage("--ports takes four port numbers, comma-separated");
        } else if (arg == "--script" && hasValue) {
            script = argv[++i];
        } else if (arg == "--lookup" && hasValue) {
            const std::string rule = argv[++i];
            const size_t eq = rule.find('=');
            if (eq == std::string::npos || eq == 0) return Usage("--lookup takes PREFIX=FILE");
            lookups.emplace_back(rule.substr(0, eq), rule.substr(eq + 1));
        } else if (arg == "--no-register") {
            registerPorts = false;
        } else if (arg == "--client-command" && hasValue) {
            clientCommand = argv[++i];
        } else if (arg == "--help" || arg == "-h") {
            Usage("the fake IQFeed program");
            return 0;
        } else {
            return Usage(("unknown or incomplete argument: " + arg).c_str());
        }
    }

    CFakeIQFeedServer server;
    if (!server.Start(ports)) {
        std::fprintf(stderr, "FakeIQFeed: cannot listen on 127.0.0.1: %s\n", std::strerror(errno));
        return 1;
    }
    if (!script.empty() && !server.LoadScriptFile(script)) {
        std::fprintf(stderr, "FakeIQFeed: cannot read the script %s\n", script.c_str());
        return 1;
    }
    for (const auto& [prefix, file] : lookups) {
        if (!server.AnswerLookupFromFile(prefix, file)) {
            std::fprintf(stderr, "FakeIQFeed: cannot read the lookup answers %s\n", file.c_str());
            return 1;
        }
    }
    if (registerPorts) {
        server.WritePorts();
        CRegKeyExt(HKEY_CURRENT_USER)
            .WriteString("Software\\Quarvex Tech\\Globals\\", "IQFeedClientCommand", clientCommand.c_str(),
                         TRUE);
    }
    for (int i = 0; i < CFakeIQFeedServer::kListeners; ++i)
        std::printf("%s %d\n", ListenerName(i), server.Port(i));
    std::printf("ready\n");
    std::fflush(stdout);

    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);

    size_t printed[CFakeIQFeedServer::kListeners] = {0, 0, 0, 0};
    std::vector<std::string> errorsShown;
    while (!g_stop) {
        poll(nullptr, 0, 100);
        for (int i = 0; i < CFakeIQFeedServer::kListeners; ++i) {
            const std::vector<std::string> lines = server.Received(i);
            for (; printed[i] < lines.size(); ++printed[i])
                std::printf("%s %s\n", ListenerName(i), lines[printed[i]].c_str());
        }
        const std::vector<std::string> errors = server.Errors();
        for (size_t e = errorsShown.size(); e < errors.size(); ++e) {
            std::printf("error %s\n", errors[e].c_str());
            errorsShown.push_back(errors[e]);
        }
        std::fflush(stdout);
    }
    return 0;
}
