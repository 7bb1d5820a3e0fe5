// The program manager's broadcast ring and level I channel: the cost of one queued broadcast and
// of one queued level I post for the poster, and how many quotes per second reach five
// subscribers whose windows live on another thread (each copy handled and freed there).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "foundation/programs/ZEVAProgMngr.h"
#include "platform/core/Messages.h"
#include "platform/core/WinMessages.h"
#include "platform/core/Wnd.h"
#include "platform/core/tests/TempRegistry.h"

namespace {

constexpr int kSubscribers = 5;

// Counts what it receives; runs on the subscriber thread.
class CCountingWnd : public CWnd {
public:
    explicit CCountingWnd(std::atomic<long long>& received) : m_received(received)
    {
        CreateMessageWindow("bench subscriber");
    }
    ~CCountingWnd() override { DestroyWindow(); }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == UM_LEVEL1QUOTE || message == WM_APP + 1) {
            if (wParam && message == UM_LEVEL1QUOTE)
                benchmark::DoNotOptimize(reinterpret_cast<const TFinancialQuote*>(wParam)->Last);
            m_received.fetch_add(1, std::memory_order_relaxed);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    std::atomic<long long>& m_received;
};

// Five subscribers on their own thread, pumping until told to stop.
class CSubscriberThread {
public:
    explicit CSubscriberThread(CZEVAProgMngr& pm) : m_pm(pm)
    {
        m_thread = std::thread([this] {
            CCountingWnd* windows[kSubscribers];
            for (auto& w : windows) {
                w = new CCountingWnd(m_received);
                m_pm.SubscribeLevel1Quotes(w, "bench");
                m_pm.RegisterWindow(w, "bench");
            }
            m_threadId = QxCurrentThreadId();
            m_ready = true;
            // The subscribers' thread runs an ordinary message loop until it is told to quit.
            MSG msg;
            while (GetMessage(&msg, nullptr, 0, 0) > 0)
                DispatchMessage(&msg);
            for (auto* w : windows) {
                m_pm.UnsubscribeLevel1Quotes(w, "bench");
                m_pm.UnregisterWindow(w, "bench");
                delete w;
            }
        });
        while (!m_ready.load())
            std::this_thread::yield();
    }
    ~CSubscriberThread()
    {
        PostThreadMessage(m_threadId, WM_QUIT, 0, 0);
        m_thread.join();
    }
    long long Received() const { return m_received.load(); }

private:
    CZEVAProgMngr& m_pm;
    std::atomic<long long> m_received{0};
    std::atomic<bool> m_ready{false};
    std::atomic<DWORD> m_threadId{0};
    std::thread m_thread;
};

TFinancialQuote BenchQuote()
{
    TFinancialQuote quote;
    std::memset(static_cast<void*>(&quote), 0, sizeof quote);
    quote.Symbol = CFinancialSymbol("IBM");
    quote.Last = 101.5f;
    return quote;
}

// The poster's cost of one queued broadcast (the ring refuses when the thread falls behind).
void BM_QueuedBroadcast(benchmark::State& state)
{
    TempRegistry registry;
    CZEVAProgMngr pm(5, 5, 5, 30, 3);
    CSubscriberThread subscribers(pm);
    for (auto _ : state)
        pm.BroadcastMessage(WM_APP + 1, 1, 2, TRUE);
    state.counters["refused"] = pm.GetRefusedBroadcasts();
}
BENCHMARK(BM_QueuedBroadcast);

// The poster's cost of one queued level I post: the record copied into the ring.
void BM_QueuedLevel1Post(benchmark::State& state)
{
    TempRegistry registry;
    CZEVAProgMngr pm(5, 5, 5, 30, 3);
    CSubscriberThread subscribers(pm);
    const TFinancialQuote quote = BenchQuote();
    for (auto _ : state)
        pm.PostLevel1Quote(reinterpret_cast<WPARAM>(&quote), 10, TRUE);
    state.counters["refused"] = pm.GetLevel1Channel().GetRefusedCount();
}
BENCHMARK(BM_QueuedLevel1Post);

// Quotes per second delivered to five subscribers on another thread. The poster keeps at most a
// few hundred quotes in flight, as a feed that is read as fast as it is handled would: the figure
// is the channel's sustained rate, not how deep the subscribers' queues can grow.
void BM_Level1ToFiveSubscribers(benchmark::State& state)
{
    TempRegistry registry;
    CZEVAProgMngr pm(5, 5, 5, 30, 3);
    CSubscriberThread subscribers(pm);
    const TFinancialQuote quote = BenchQuote();
    constexpr int kBatch = 10000;
    constexpr long long kInFlight = 256;
    long long posted = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            while (posted - subscribers.Received() / kSubscribers >= kInFlight ||
                   !pm.PostLevel1Quote(reinterpret_cast<WPARAM>(&quote), i, TRUE))
                std::this_thread::yield();
            ++posted;
        }
        while (subscribers.Received() < posted * kSubscribers)
            std::this_thread::yield();
    }
    state.counters["quotes/s"] = benchmark::Counter(static_cast<double>(posted), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Level1ToFiveSubscribers)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
