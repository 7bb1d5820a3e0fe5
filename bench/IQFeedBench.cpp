// The IQFeed client's delivery rate: level-1 and level-2 lines from the fake IQFeed program to a
// window on another thread that copies each record. Reported: updates per second, and the CPU time
// per update of the client's own threads (its socket thread and its workers), pinned to one core.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/system/RegistryAccess.h"
#include "iqfeed/IQFeedData.h"
#include "iqfeed/testing/FakeIQFeedServer.h"
#include "platform/core/DesktopEntry.h"
#include "platform/core/Messages.h"

namespace {

using Server = CFakeIQFeedServer;
// One benchmark iteration sends this many lines in a single block.
constexpr int kLinesPerRound = 50000;

// Fields not set stay empty but keep their commas, so each value holds its position. The number
// varies the symbol over 500 names: 501 gives S1, with 100501 in field 6.
std::string QuoteLine(int n)
{
    std::vector<std::string> f(71);
    f[0] = "Q";
    f[1] = "S" + std::to_string(n % 500);
    f[3] = "101.5";
    f[4] = "1.25";
    f[6] = std::to_string(100000 + n);
    f[9] = "101.25";
    f[10] = "101.75";
    f[11] = "300";
    f[12] = "400";
    f[21] = "0";
    f[26] = "03/05/2024";
    f[57] = "10:30:15.250";
    f[60] = "100";
    f[64] = "101.6";
    f[68] = "Cba";
    f[69] = "10:30:14";
    f[70] = "10:30:13";
    std::string line;
    for (size_t i = 0; i < f.size(); ++i)
        line += (i ? "," : "") + f[i];
    return line + "\r\n";
}

// For 57 the line carries MM7 and the number 7. As 50 is a multiple of 10, a given MM name comes
// with the same number every time.
std::string DepthLine(int n)
{
    return "U,IBM,MM" + std::to_string(n % 50) + ",101.5,101.75,300,200,09:30:01,2024-03-05,x,R1," +
           std::to_string(n % 10) + ",09:30:02,A,B\r\n";
}

// Copies every record it is posted, on its own thread.
class CReceiver : public CWnd {
public:
    // Counted on the receiver's thread and read by the benchmark's thread, hence atomic. The two
    // records below are written only by the receiver's thread.
    std::atomic<long> received{0};
    TFinancialQuote quote;
    TLevelIIQuote depth;

    // lParam tells which record wParam points to: 10 a quote, 11 a depth record. Other values are
    // consumed without being counted, so they cannot complete a round early.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != UM_LEVEL1QUOTE) return CWnd::WindowProc(message, wParam, lParam);
        if (lParam == 10) quote = *reinterpret_cast<const TFinancialQuote*>(wParam);
        if (lParam == 11) depth = *reinterpret_cast<const TLevelIIQuote*>(wParam);
        // Counted after the copy, so the work is part of the round. Relaxed order is enough
        // because the waiting thread reads only the count.
        if (lParam == 10 || lParam == 11) received.fetch_add(1, std::memory_order_relaxed);
        return 0;
    }
};

// The client's threads by their names; pinned to the first allowed core.
std::vector<pid_t> ClientThreads()
{
    // Only collects the ids, by scanning the process's own task directory for names that begin
    // with the prefix; Pin sets the affinity.
    std::vector<pid_t> tids;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name.rfind("IQFeed", 0) == 0) tids.push_back(std::stoi(entry.path().filename().string()));
    }
    return tids;
}

// Sums user and system time from each thread's stat file. The result moves in steps of one clock
// tick, so it is meaningful only as a difference over a long enough run.
double ThreadsCpuSeconds(const std::vector<pid_t>& tids)
{
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    double total = 0;
    for (pid_t tid : tids) {
        std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // The thread name stands in parentheses and may itself hold spaces or parentheses, so the
        // split starts after the last one. Skipping two characters lands on field 3, the state.
        const size_t close = text.rfind(')');
        // A thread that has ended leaves no file to read; the text is empty and it adds nothing.
        if (close == std::string::npos) continue;
        std::istringstream rest(text.substr(close + 2));
        std::string field;
        long utime = 0, stime = 0;
        // Fields 14 and 15 are user and system ticks. At 100 ticks per second, 150 and 50 add 2
        // seconds.
        for (int i = 3; i <= 15 && rest >> field; ++i) {
            if (i == 14) utime = std::stol(field);
            if (i == 15) stime = std::stol(field);
        }
        total += static_cast<double>(utime + stime) / tick;
    }
    return total;
}

class Feed {
public:
    // Brings the parts up in dependency order: private registry, server with its script, receiver
    // window, then the client. Returning means the protocol is agreed and the client's threads are
    // pinned, so no connection work falls into a timed round.
    Feed()
    {
        m_folder = std::filesystem::temp_directory_path() / ("bench_iqfeed_" + std::to_string(getpid()));
        std::filesystem::create_directories(m_folder);
        setenv("QX_REGISTRY", (m_folder / "registry.db").c_str(), 1);
        m_server.Start();
        m_server.WritePorts();
        m_server.LoadScript("[admin]\nsend S,STATS,a,b,c,3,e,f,g,h,i,j,Connected,l,m,n,o,p,q,r,s\n"
                            "[level1]\nexpect S,SET PROTOCOL,5.0\nsend S,CURRENT PROTOCOL,5.0\n"
                            "[level2]\nexpect S,SET PROTOCOL,5.0\n");
        // The configured client command is a program that exits at once with success; the fake
        // server plays the service.
        CRegKeyExt(HKEY_CURRENT_USER)
            .WriteString("Software\\Quarvex Tech\\Globals\\", "IQFeedClientCommand", "/bin/true", TRUE);
        m_receiverThread = std::thread([this] { RunReceiver(); });
        // The window handle and thread id exist only once the receiver thread has set the flag.
        while (!m_ready.load())
            std::this_thread::yield();
        m_client = new CIQFeedData;
        m_client->SetNotifyWindow(m_receiver.GetSafeHwnd());
        m_client->Connect(m_receiver.GetSafeHwnd(), 1.0);
        m_server.WaitScriptDone();
        // The script being done does not mean the client has handled the reply, so its own view of
        // the protocol is polled too.
        while (m_client->GetProtocol().Major != 5)
            std::this_thread::yield();
        // Comes last because the ids are gathered once: a client thread started later would be
        // neither pinned nor counted.
        Pin();
    }
    // The client goes first, while its notify window still exists. The quit message then ends the
    // loop, and the join must precede the destruction of the thread object.
    ~Feed()
    {
        m_client->Release();
        PostThreadMessage(m_receiverThreadId, WM_QUIT, 0, 0);
        m_receiverThread.join();
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }

    // Sends a round of lines and waits until the receiver has copied them all.
    void Round(int listener, const std::string& bytes, int lines)
    {
        // Taken before sending, or records arriving in between would raise the target. With 100000
        // already received the round ends at 150000. Each line must yield one counted record, as
        // the wait has no time limit.
        const long target = m_receiver.received.load() + lines;
        m_server.Send(listener, bytes);
        while (m_receiver.received.load() < target)
            std::this_thread::yield();
    }
    double ClientCpu() const { return ThreadsCpuSeconds(m_tids); }

private:
    void RunReceiver()
    {
        // The window is created, pumped and destroyed on this one thread, since its messages go to
        // the thread that created it.
        m_receiver.CreateMessageWindow();
        m_receiverThreadId = QxCurrentThreadId();
        // Set last: the atomic store publishes the window and the plain thread id to the
        // constructor waiting on it.
        m_ready = true;
        MSG msg;
        while (GetMessage(&msg, nullptr, 0, 0) > 0)
            DispatchMessage(&msg);
        m_receiver.DestroyWindow();
    }
    // Picks the lowest core in the calling thread's mask, for example 2 when 2 and 3 are allowed,
    // so it also works where core 0 is not permitted.
    void Pin()
    {
        cpu_set_t allowed;
        sched_getaffinity(0, sizeof allowed, &allowed);
        int first = 0;
        while (first < CPU_SETSIZE && !CPU_ISSET(first, &allowed))
            ++first;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        m_tids = ClientThreads();
        for (pid_t tid : m_tids)
            sched_setaffinity(tid, sizeof one, &one);
    }

    std::filesystem::path m_folder;
    Server m_server;
    CReceiver m_receiver;
    std::thread m_receiverThread;
    DWORD m_receiverThreadId = 0;
    std::atomic<bool> m_ready{false};
    CIQFeedData* m_client = nullptr;
    std::vector<pid_t> m_tids;
};

// Both benchmarks share one connection, made on first use and closed at exit.
Feed& TheFeed()
{
    static Feed feed;
    return feed;
}

void Run(benchmark::State& state, int listener, std::string (*make)(int))
{
    Feed& feed = TheFeed();
    std::string bytes;
    for (int n = 0; n < kLinesPerRound; ++n)
        bytes += make(n);
    // Read after the feed is up and the lines are built, so only the rounds are charged. Taking a
    // difference also keeps earlier runs on the shared feed out.
    const double cpuBefore = feed.ClientCpu();
    for (auto _ : state)
        feed.Round(listener, bytes, kLinesPerRound);
    const double updates = static_cast<double>(state.iterations()) * kLinesPerRound;
    state.SetItemsProcessed(static_cast<int64_t>(updates));
    // Three iterations are 150000 updates; 0.3 seconds of client CPU then gives 2 microseconds
    // each.
    state.counters["client_cpu_us_per_update"] = (feed.ClientCpu() - cpuBefore) * 1e6 / updates;
}

void BM_Level1Quotes(benchmark::State& state)
{
    Run(state, Server::kLevel1, &QuoteLine);
}
void BM_Level2Depth(benchmark::State& state)
{
    Run(state, Server::kLevel2, &DepthLine);
}

// Real time counts because the work happens on other threads. The two-second minimum also keeps
// the clock-tick steps small against the total.
BENCHMARK(BM_Level1Quotes)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Level2Depth)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace
