// The main program's start under Xvfb, from the start of its process to its first top-level window
// on the screen: on a fresh home (the first start: the servers and controls registered, the desktop
// files written) and on a home that has started before. The program runs as a user starts it, with
// a home, a runtime folder and a display of its own; each start is closed with its window's close
// request once its window is up.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto kWindowLimit = std::chrono::seconds(30);
constexpr auto kExitLimit = std::chrono::milliseconds(10000);

struct Folder {
    fs::path root;
    Folder()
    {
        std::string pattern = (fs::temp_directory_path() / "zeva-bench-start-XXXXXX").string();
        if (mkdtemp(pattern.data())) root = pattern;
    }
    ~Folder()
    {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env)
{
    std::vector<char*> args, vars;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& v : env)
        vars.push_back(const_cast<char*>(v.c_str()));
    vars.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The program's messages would only mix with the figures.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.empty() ? environ : vars.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Waits for the child within `limit`; its peak resident memory in kB, or -1 when it did not end.
long WaitEnd(pid_t pid, std::chrono::milliseconds limit)
{
    const auto end = Clock::now() + limit;
    do {
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, WNOHANG, &usage) == pid) return usage.ru_maxrss;
        usleep(2000);
    } while (Clock::now() < end);
    return -1;
}

// A virtual display of the benchmark's own, and a connection that hears every top-level window mapped.
class CDisplay {
public:
    CDisplay()
    {
        int fds[2];
        if (pipe(fds) != 0) return;
        m_server = Spawn({"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp",
                          "-screen", "0", "1600x1000x24"},
                         {});
        close(fds[1]);
        char text[32] = {};
        pollfd p{fds[0], POLLIN, 0};
        if (m_server > 0 && poll(&p, 1, 10000) == 1 && read(fds[0], text, sizeof text - 1) > 0)
            m_name = ":" + std::to_string(std::atoi(text));
        close(fds[0]);
        if (m_name.empty()) return;
        m_connection = xcb_connect(m_name.c_str(), nullptr);
        if (xcb_connection_has_error(m_connection)) return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        m_protocols = Atom("WM_PROTOCOLS");
        m_delete = Atom("WM_DELETE_WINDOW");
        xcb_flush(m_connection);
    }
    ~CDisplay()
    {
        if (m_connection) xcb_disconnect(m_connection);
        if (m_server > 0) {
            kill(m_server, SIGTERM);
            if (WaitEnd(m_server, std::chrono::seconds(5)) < 0)
                kill(m_server, SIGKILL), waitpid(m_server, nullptr, 0);
        }
    }
    bool Ready() const { return m_connection && !xcb_connection_has_error(m_connection) && m_root; }
    const std::string& Name() const { return m_name; }

    // Waits for a top-level window (not a menu or tip) to be mapped; its id, or 0 past `until`.
    xcb_window_t WaitMapped(Clock::time_point until)
    {
        while (Clock::now() < until) {
            while (xcb_generic_event_t* e = xcb_poll_for_event(m_connection)) {
                const bool mapped = (e->response_type & 0x7f) == XCB_MAP_NOTIFY;
                const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(e);
                const xcb_window_t window = mapped && !map->override_redirect ? map->window : 0;
                std::free(e);
                if (window) return window;
            }
            if (xcb_connection_has_error(m_connection)) return 0;
            pollfd p{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            poll(&p, 1, 5);
        }
        return 0;
    }

    // Asks every mapped top-level window to close, as a window manager's close button does.
    void CloseAll()
    {
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr);
        if (!tree) return;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            xcb_client_message_event_t message{};
            message.response_type = XCB_CLIENT_MESSAGE;
            message.format = 32;
            message.window = children[i];
            message.type = m_protocols;
            message.data.data32[0] = m_delete;
            message.data.data32[1] = XCB_CURRENT_TIME;
            xcb_send_event(m_connection, 0, children[i], XCB_EVENT_MASK_NO_EVENT,
                           reinterpret_cast<const char*>(&message));
        }
        std::free(tree);
        xcb_flush(m_connection);
    }

    // Forgets what earlier starts mapped: a round trip, then every event so far.
    void Drain()
    {
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        while (xcb_generic_event_t* e = xcb_poll_for_event(m_connection))
            std::free(e);
    }

private:
    xcb_atom_t Atom(const char* name)
    {
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t atom = r ? r->atom : 0;
        std::free(r);
        return atom;
    }

    pid_t m_server = -1;
    std::string m_name;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_protocols = 0, m_delete = 0;
};

CDisplay& TheDisplay()
{
    static CDisplay display;
    return display;
}

std::vector<std::string> HomeEnvironment(const fs::path& home, const std::string& display)
{
    for (const char* sub : {".config", ".local/share", ".local/state", ".cache", "tmp", "runtime"})
        fs::create_directories(home / sub);
    chmod((home / "runtime").c_str(), 0700);
    const char* path = std::getenv("PATH");
    return {"HOME=" + home.string(),
            "PATH=" + std::string(path ? path : "/usr/bin:/bin"),
            "XDG_CONFIG_HOME=" + (home / ".config").string(),
            "XDG_DATA_HOME=" + (home / ".local/share").string(),
            "XDG_STATE_HOME=" + (home / ".local/state").string(),
            "XDG_CACHE_HOME=" + (home / ".cache").string(),
            "XDG_RUNTIME_DIR=" + (home / "runtime").string(),
            "TMPDIR=" + (home / "tmp").string(),
            "LANG=C.UTF-8",
            "DISPLAY=" + display,
            "QT_QPA_PLATFORM=xcb"};
}

struct TStart {
    double seconds = -1; // to the first window
    long peakKb = -1;
};

// One start of the program on `home`: the time to its first window, then closed.
TStart StartOnce(const fs::path& home)
{
    CDisplay& display = TheDisplay();
    display.Drain();
    TStart result;
    const auto started = Clock::now();
    const pid_t pid = Spawn({ZEVA_BINARY_DIR "/bin/ZEVA"}, HomeEnvironment(home, display.Name()));
    if (pid <= 0) return result;
    const xcb_window_t window = display.WaitMapped(started + kWindowLimit);
    if (window) result.seconds = std::chrono::duration<double>(Clock::now() - started).count();
    // Closed as the user would; a program that does not end in time is ended.
    long peak = -1;
    for (int attempt = 0; attempt < 20 && peak < 0; ++attempt) {
        display.CloseAll();
        peak = WaitEnd(pid, kExitLimit / 20);
    }
    if (peak < 0) {
        kill(pid, SIGKILL);
        rusage usage{};
        int status = 0;
        wait4(pid, &status, 0, &usage);
    }
    result.peakKb = peak;
    return result;
}

bool Usable(benchmark::State& state)
{
    if (!fs::exists(ZEVA_BINARY_DIR "/bin/ZEVA")) {
        state.SkipWithError("the main program is not built");
        return false;
    }
    if (!TheDisplay().Ready()) {
        state.SkipWithError("no virtual display (Xvfb) could be started");
        return false;
    }
    return true;
}

void Report(benchmark::State& state, double peakKb)
{
    if (peakKb > 0) state.counters["peak_MB"] = peakKb / 1024.0;
}

// A new user's first start: a fresh home for each.
void BM_FirstStart(benchmark::State& state)
{
    if (!Usable(state)) return;
    long peak = -1;
    for (auto _ : state) {
        Folder home;
        const TStart s = StartOnce(home.root);
        if (s.seconds < 0) {
            state.SkipWithError("the program showed no window");
            return;
        }
        state.SetIterationTime(s.seconds);
        peak = std::max(peak, s.peakKb);
    }
    Report(state, double(peak));
}
BENCHMARK(BM_FirstStart)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// A start on a home that has started before: nothing left to register or write.
void BM_WarmStart(benchmark::State& state)
{
    if (!Usable(state)) return;
    Folder home;
    if (StartOnce(home.root).seconds < 0 || StartOnce(home.root).seconds < 0) {
        state.SkipWithError("the program showed no window");
        return;
    }
    long peak = -1;
    for (auto _ : state) {
        const TStart s = StartOnce(home.root);
        if (s.seconds < 0) {
            state.SkipWithError("the program showed no window");
            return;
        }
        state.SetIterationTime(s.seconds);
        peak = std::max(peak, s.peakKb);
    }
    Report(state, double(peak));
}
BENCHMARK(BM_WarmStart)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
