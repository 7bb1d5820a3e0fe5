/*
 * Tests a clock keeper that asks daytime servers for the time, sets the system clock, adapts its
 * own interval and takes over the Windows Time setting. The servers are real sockets on the
 * loopback address, while the wall clock, the tick counter, the clock setter, the registry and the
 * time service are replaced by test versions. Some tests call Synchronize directly on the test
 * thread. Others attach the keeper to a message window, advance the tick, pump messages so that a
 * timer starts a worker, and wait for that worker before they look at results. Settings are
 * written before the keeper is built, since its constructor reads them.
 */
#include "app/core/TimeKeeper.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/net/tests/WebTestSupport.h"
#include "platform/core/Clock.h"
#include "platform/core/Messages.h"
#include "platform/core/Registry.h"
#include "platform/core/tests/TempRegistry.h"
#include "platform/module/Profile.h"

namespace {

constexpr const char* kNistLine = "55999 12-03-15 18:30:05 00 0 0 50.0 UTC(NIST) *\r\n";
constexpr int64_t kLineTime = 1331836205; // 2012-03-15 18:30:05 UTC
// The test clock starts 205 seconds before the time in the standard answer, so a successful run
// always has a correction to make.
constexpr int64_t kStart = 1331836000;

// The clock is set from the keeper's worker thread in the attached tests, while the test thread
// reads the list, so both sides take this lock.
std::mutex g_setMutex;
std::vector<int64_t> g_setTimes;

// Takes the fields as UTC and ignores the milliseconds, so the result compares directly with
// kLineTime.
int64_t SecondsOf(const SYSTEMTIME& st)
{
    return QxDaysFromCivil(st.wYear, st.wMonth, st.wDay) * 86400 + st.wHour * 3600 + st.wMinute * 60 +
           st.wSecond;
}

// Records the time asked for and moves the test clock there, as a real setting would.
BOOL RecordSetTime(const SYSTEMTIME* st)
{
    std::lock_guard lock(g_setMutex);
    g_setTimes.push_back(SecondsOf(*st));
    QxSetFixedNow(SecondsOf(*st));
    return TRUE;
}

// Hands out a copy made under the lock, so a test can compare it without holding anything.
std::vector<int64_t> SetTimes()
{
    std::lock_guard lock(g_setMutex);
    return g_setTimes;
}

// A daytime server on 127.0.0.1: every connection gets the answer and is closed. A held server
// keeps each connection open, silent, until released.
class DaytimeServer {
public:
    // The port is left at zero, so the system picks a free one, and getsockname reads it back for
    // Entry. The thread starts last because Serve uses the listener and the other members.
    explicit DaytimeServer(std::string answer, bool held = false) : m_answer(std::move(answer)), m_held(held)
    {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(m_listener, 8);
        socklen_t len = sizeof a;
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    // The order matters. Release frees a Serve that is waiting in held mode, shutdown then makes
    // the blocked accept fail, which ends the loop, and only after that can join return.
    ~DaytimeServer()
    {
        Release();
        shutdown(m_listener, SHUT_RDWR);
        close(m_listener);
        m_thread.join();
    }
    std::string Entry() const { return "127.0.0.1:" + std::to_string(m_port); }
    int Connections()
    {
        std::lock_guard lock(m_mutex);
        return m_connections;
    }
    // Waits until a connection has come in.
    void WaitForConnection()
    {
        std::unique_lock lock(m_mutex);
        // The condition is the count and not the notification, so a connection that came in before
        // this call satisfies it at once.
        m_changed.wait(lock, [this] { return m_connections > 0; });
    }
    // Works one way: a released server answers all later connections immediately.
    void Release()
    {
        std::lock_guard lock(m_mutex);
        m_held = false;
        m_changed.notify_all();
    }

private:
    // Serves one connection at a time; further ones wait in the listen queue. A connection is
    // counted before its answer is sent, so once a run has read the answer, Connections() already
    // includes it.
    void Serve()
    {
        for (;;) {
            const int c = accept(m_listener, nullptr, nullptr);
            if (c < 0) return;
            std::unique_lock lock(m_mutex);
            ++m_connections;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return !m_held; });
            // Unlocked before the socket work, so Connections and Release never wait for a write.
            lock.unlock();
            // An empty answer closes the connection without sending a byte. The result of write is
            // dropped on purpose, as the client may have gone already.
            if (!m_answer.empty()) (void)!write(c, m_answer.data(), m_answer.size());
            close(c);
        }
    }

    std::string m_answer;
    bool m_held;
    int m_listener = -1;
    int m_port = 0;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_connections = 0;
    std::thread m_thread;
};

// A Windows Time service whose "Type" lives in the test.
class FakeTimeService : public IWindowsTimeService {
public:
    BOOL ReadType(CString& type) override
    {
        // An empty optional stands for a service without a "Type" value, which is different from
        // an empty string.
        if (!value) return FALSE;
        type = value->c_str();
        return TRUE;
    }
    BOOL WriteType(const CString& type) override
    {
        // A refused write changes neither the value nor the list of writes, so a test can tell
        // that nothing was stored.
        if (!writable) return FALSE;
        value = type.GetString();
        writes.push_back(type.GetString());
        return TRUE;
    }
    void RunConfigUpdate() override { ++updates; }

    std::optional<std::string> value;
    bool writable = true;
    std::vector<std::string> writes;
    int updates = 0;
};

// In milliseconds. Atomic because the test thread moves it while other threads may read it.
std::atomic<ULONGLONG> g_tick{1'000'000};
ULONGLONG TestTick()
{
    return g_tick.load();
}

class TimeKeeper : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetRegistryKey("Quarvex Tech");
        m_network.Route("eth0");
        WebOfflineMode() = 0;
        // The hooks are global to the process, so the earlier ones are kept and put back in
        // TearDown.
        m_previousSetter = QxSetSystemTimeSetterForTesting(&RecordSetTime);
        m_previousTick = QxSetTimerClockForTesting(&TestTick);
        QxSetFixedNow(kStart);
        std::lock_guard lock(g_setMutex);
        g_setTimes.clear();
    }
    void TearDown() override
    {
        // Messages still queued are delivered first, while the test clock and setter are in place;
        // otherwise a late handler could run against the real ones.
        PumpUntilIdle();
        QxSetTimerClockForTesting(m_previousTick);
        QxSetSystemTimeSetterForTesting(m_previousSetter);
        QxClearFixedNow();
    }
    // Writes both the stored value and the value already loaded in the process, so that they agree
    // whichever one the keeper consults.
    static void SetOffline(DWORD value)
    {
        ASSERT_EQ(RegSetKeyValue(HKEY_CURRENT_USER, QX_GLOBALS_KEY, QX_OFFLINE_MODE_VALUE, REG_DWORD, &value,
                                 sizeof value),
                  ERROR_SUCCESS);
        WebOfflineMode() = static_cast<int>(value);
    }
    static CString SettingsKey() { return GetAppRegistryKeyPath() + "\\Settings"; }
    // Builds the REG_MULTI_SZ layout: each entry ends with a null character and one more ends the
    // list. Two entries "a" and "b" become a, null, b, null, null, and the size passed includes
    // them all.
    void UseServers(const std::vector<std::string>& entries)
    {
        std::string multi;
        for (const std::string& e : entries)
            multi += e + '\0';
        multi += '\0';
        ASSERT_EQ(RegSetKeyValue(HKEY_CURRENT_USER, SettingsKey(), "TimeServers", REG_MULTI_SZ, multi.data(),
                                 static_cast<DWORD>(multi.size())),
                  ERROR_SUCCESS);
    }
    // A keeper whose window lives under a message window of the test thread.
    std::unique_ptr<CTimeKeeper> MakeKeeper(BOOL syncNow)
    {
        auto keeper = std::make_unique<CTimeKeeper>();
        keeper->SetWindowsTimeService(&m_service);
        keeper->SetReadTimeout(5000);
        keeper->m_bSetClock = TRUE;
        keeper->m_bAdaptive = TRUE;
        EXPECT_TRUE(keeper->Attach(&m_parent, nullptr, syncNow));
        return keeper;
    }

    TempRegistry m_registry;
    FakeNetwork m_network;
    FakeTimeService m_service;
    QxSystemTimeSetter m_previousSetter = nullptr;
    QxTimerClock m_previousTick = nullptr;
    CWnd m_parent;

    void CreateParent() { ASSERT_TRUE(m_parent.CreateMessageWindow("main view")); }
};

TEST_F(TimeKeeper, ParsesTheDaytimeLineAndRejectsDamagedOnes)
{
    struct Case {
        const char* answer;
        bool valid;
    };
    const Case cases[] = {
        {kNistLine, true},
        {"  55999 12-03-15 18:30:05 00 0 1 50.0 UTC(NIST)  ", true},
        {"55999 12-03-15 18:30:05 00 0 0 50.0", false},             // seven words
        {"55999 12-03-15 18:30:05 00 0 2 50.0 UTC(NIST) *", false}, // health 2
        {"55999 12-13-15 18:30:05 00 0 0 50.0 UTC(NIST) *", false}, // month 13
        {"55999 12-02-30 18:30:05 00 0 0 50.0 UTC(NIST) *", false}, // 30 February
        {"55999 12-03 18:30:05 00 0 0 50.0 UTC(NIST) *", false},    // two date parts
        {"55999 12-03-15 18:30 00 0 0 50.0 UTC(NIST) *", false},    // two time parts
        {"55999 12-03-15 24:00:00 00 0 0 50.0 UTC(NIST) *", false},
        {"55999 12-03-15 18:60:00 00 0 0 50.0 UTC(NIST) *", false},
        {"", false},
    };
    // One keeper parses all the cases, so a rejected answer must not spoil the parsing of the next
    // one.
    CTimeKeeper keeper;
    for (const Case& c : cases) {
        EXPECT_EQ(keeper.ParseAnswer(c.answer), c.valid ? TRUE : FALSE) << c.answer;
        if (c.valid) {
            EXPECT_EQ(keeper.GetServerTime(), kLineTime) << c.answer;
        }
    }
    // The date word is cut at its dashes during parsing and must be whole again afterwards. The
    // table ends with an empty answer, so the word seen here comes from an earlier case.
    EXPECT_EQ(keeper.GetAnswerWord(1), "12-03-15") << "the split words are restored";
}

TEST_F(TimeKeeper, SetsTheClockToTheAnswerPlusTheTimeSinceItCame)
{
    CTimeKeeper keeper;
    ASSERT_TRUE(keeper.ParseAnswer(kNistLine));
    // The argument is in microseconds: seven seconds pass between receiving the answer and
    // applying it, and they must not be lost.
    QxAdvanceFixedNow(7'000'000);
    keeper.ApplyServerTime();
    EXPECT_EQ(SetTimes(), std::vector<int64_t>{kLineTime + 7});
}

TEST_F(TimeKeeper, AnAnswerInTheHourOfADaylightSavingChangeIsSetExactly)
{
    // 2026-03-08 07:30:00 UTC is 03:30 EDT, half an hour after New York's clocks went forward.
    CTimeKeeper keeper;
    ASSERT_TRUE(keeper.ParseAnswer("61107 26-03-08 07:30:00 50 0 0 50.0 UTC(NIST) *"));
    keeper.ApplyServerTime();
    // The expected value is computed in UTC alone. A detour through local time that picked the
    // wrong side of the change would be off by 3600 seconds.
    EXPECT_EQ(SetTimes(), std::vector<int64_t>{QxDaysFromCivil(2026, 3, 8) * 86400 + 7 * 3600 + 30 * 60});
}

TEST_F(TimeKeeper, AdaptsTheIntervalToTheCorrection)
{
    struct Case {
        int64_t interval, correction, expected;
    };
    // The steps are 150 seconds. Corrections of 0 or 1 s add one step, 2 or 3 s leave the interval
    // alone, and 4, 10 and 31 s take off 1, 3 and 10 steps, the whole part of a third. The result
    // stays within 900 and 43200, so 1000 - 150 = 850 becomes 900. The INT64_MAX rows check that
    // the arithmetic doesn't overflow before the limits apply.
    const Case cases[] = {
        {3600, 10, 3150}, {3600, 1, 3750}, {3600, 0, 3750},        {3600, 2, 3600},
        {3600, 3, 3600},  {1000, 30, 900}, {43200, 0, 43200},      {3600, 4, 3450},
        {3600, 31, 2100}, {1000, 4, 900},  {3600, INT64_MAX, 900}, {INT64_MAX, 0, 43200},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CTimeKeeper::AdaptInterval(c.interval, c.correction), c.expected)
            << c.interval << " after " << c.correction << " s";
}

TEST_F(TimeKeeper, ACorrectionStoresTheNewIntervalInMinutes)
{
    DaytimeServer server(kNistLine);
    UseServers({server.Entry()});
    CTimeKeeper keeper;
    keeper.m_bAdaptive = TRUE;
    // Ten seconds behind the answer: three steps off the default gives 3600 - 450 = 3150 s. In the
    // registry that is 52 minutes, the half minute being cut off.
    QxSetFixedNow(kLineTime - 10);
    EXPECT_TRUE(keeper.Synchronize());
    EXPECT_EQ(keeper.GetUpdateInterval(), 3150);
    EXPECT_EQ(GetProfileInt("Settings", "UpdateSystemTimeInterval", 0), 52u);
}

TEST_F(TimeKeeper, AnUnhealthyServerLeadsToTheNext)
{
    DaytimeServer sick("55999 12-03-15 18:30:05 00 0 2 50.0 UTC(NIST) *\r\n");
    DaytimeServer good(kNistLine);
    UseServers({sick.Entry(), good.Entry()});
    CTimeKeeper keeper;
    EXPECT_TRUE(keeper.Synchronize());
    EXPECT_EQ(keeper.GetServerIndex(), 1);
    // The default of 9 differs from the expected 1, so a value that was never written would be
    // noticed.
    EXPECT_EQ(GetProfileInt("Settings", "TimeServerIndex", 9), 1u);
    EXPECT_EQ(SetTimes(), std::vector<int64_t>{kLineTime});
}

TEST_F(TimeKeeper, WhenAllServersFailTheClockStaysAndTheNextRunStartsFurther)
{
    DaytimeServer silent("");
    DaytimeServer garbled("hello\r\n");
    // The three fail in different ways: no bytes at all, a line with a single word, and a port
    // above 65535.
    UseServers({silent.Entry(), garbled.Entry(), "127.0.0.1:70000"});
    CTimeKeeper keeper;
    EXPECT_FALSE(keeper.Synchronize());
    EXPECT_FALSE(keeper.GetLastResult());
    EXPECT_TRUE(SetTimes().empty());
    // The run began at server 0 and tried all three, yet the start moves on by one place only.
    EXPECT_EQ(keeper.GetServerIndex(), 1);
    EXPECT_EQ(silent.Connections(), 1) << "each server asked once";
    EXPECT_EQ(garbled.Connections(), 1);
}

TEST_F(TimeKeeper, OfflineModeAsksNoServer)
{
    DaytimeServer server(kNistLine);
    UseServers({server.Entry()});
    SetOffline(1);
    CTimeKeeper keeper;
    EXPECT_FALSE(keeper.Synchronize());
    EXPECT_EQ(server.Connections(), 0);
    // The loaded flag is global and outlives the fixture, so it is switched back here.
    SetOffline(0);
}

TEST_F(TimeKeeper, StoredSettingsOutOfRangeAreClampedAndTheDefaultListHasFifteenServers)
{
    // The stored unit is minutes. Zero is raised to the floor of 900 s, and 100000 minutes, or
    // 6,000,000 s, come down to 43200 s. The index 40 lies outside the list of 15 and falls back
    // to 0.
    WriteProfileInt("Settings", "UpdateSystemTimeInterval", 0);
    WriteProfileInt("Settings", "TimeServerIndex", 40);
    CTimeKeeper keeper;
    EXPECT_EQ(keeper.GetUpdateInterval(), 900);
    EXPECT_EQ(keeper.GetServerIndex(), 0);
    EXPECT_EQ(keeper.GetServerCount(), 15);
    WriteProfileInt("Settings", "UpdateSystemTimeInterval", 100000);
    // A fresh keeper is needed, because the stored interval is read on construction.
    EXPECT_EQ(CTimeKeeper().GetUpdateInterval(), 43200);
}

TEST_F(TimeKeeper, AppClosingAnswersBusyDuringARunAndZeroAfter)
{
    CreateParent();
    DaytimeServer server(kNistLine, true);
    UseServers({server.Entry()});
    auto keeper = MakeKeeper(TRUE);
    // Makes sure that the run is really under way; without it the message could arrive before the
    // worker has connected.
    server.WaitForConnection();
    EXPECT_EQ(static_cast<HRESULT>(keeper->SendMessage(UM_APPCLOSING)), static_cast<HRESULT>(0x8004020B));
    // The worker is blocked reading from the held server. Released first, it ends promptly;
    // otherwise the wait below would last until the read timeout.
    server.Release();
    keeper->WaitForWorker();
    EXPECT_EQ(keeper->SendMessage(UM_APPCLOSING), 0);
    EXPECT_TRUE(SetTimes().empty()) << "a run asked to stop sets no clock";
    // The closing message has a lasting effect: no new run can be started afterwards.
    EXPECT_FALSE(keeper->StartWorker());
}

TEST_F(TimeKeeper, BothTimersStartRuns)
{
    CreateParent();
    DaytimeServer server(kNistLine);
    UseServers({server.Entry()});
    auto keeper = MakeKeeper(FALSE);
    // The tick is in milliseconds and the interval in seconds. Moving the tick makes the timer
    // due, pumping delivers it and starts the worker, and WaitForWorker ensures that the
    // connection has been counted.
    g_tick += CTimeKeeper::kDefaultInterval * 1000;
    PumpUntilIdle();
    keeper->WaitForWorker();
    EXPECT_EQ(server.Connections(), 1) << "timer 36";

    // Attaching again the same keeper is allowed, and this time it asks for an immediate run.
    EXPECT_TRUE(keeper->Attach(&m_parent, nullptr, TRUE));
    keeper->WaitForWorker();
    EXPECT_EQ(server.Connections(), 2) << "sync now";
    EXPECT_EQ(keeper->SendMessage(WM_TIMER, CTimeKeeper::kInitialSyncTimer), 0);
    keeper->WaitForWorker();
    EXPECT_EQ(server.Connections(), 3) << "timer 15";
}

TEST_F(TimeKeeper, TheNewIntervalRestartsTheUpdateTimer)
{
    CreateParent();
    DaytimeServer server(kNistLine);
    UseServers({server.Entry()});
    auto keeper = MakeKeeper(FALSE);
    QxSetFixedNow(kLineTime - 30); // a correction of 30 s: ten steps down
    g_tick += CTimeKeeper::kDefaultInterval * 1000;
    PumpUntilIdle();
    keeper->WaitForWorker();
    EXPECT_EQ(keeper->GetUpdateInterval(), 2100);
    // The worker can't restart the timer itself; it passes the new interval to the window's thread
    // by a message. Without this pump the tick would move before the timer is restarted, and the
    // due time would be wrong.
    PumpUntilIdle(); // the worker's hand-over
    // Stops one millisecond short of the 2100 s. The single tick added further down completes the
    // interval and must start the second run.
    g_tick += 2100 * 1000 - 1;
    PumpUntilIdle();
    EXPECT_EQ(server.Connections(), 1) << "the old interval no longer runs";
    g_tick += 1;
    PumpUntilIdle();
    keeper->WaitForWorker();
    EXPECT_EQ(server.Connections(), 2) << "the next run after the new interval";
}

TEST_F(TimeKeeper, DestructionDuringARunWaitsForIt)
{
    CreateParent();
    DaytimeServer server(kNistLine, true);
    UseServers({server.Entry()});
    auto keeper = MakeKeeper(TRUE);
    keeper->SetReadTimeout(100);
    server.WaitForConnection();
    // The server is still holding the connection, so the destructor has to wait for a worker that
    // gets no answer.
    keeper.reset();
    EXPECT_TRUE(SetTimes().empty());
}

TEST_F(TimeKeeper, ReconcilesTheWindowsTimeType)
{
    struct Case {
        const char* name;
        std::optional<std::string> type;
        const char* remembered; // "" none
        bool writable;
        const char* savedAfterTakeOver;
        const char* rememberedAfter;
        const char* typeAfterRestore;
    };
    const Case cases[] = {
        {"missing value", std::nullopt, "", true, "", "", nullptr},
        {"first take-over", std::string("NTP"), "", true, "NTP", "NTP", "NTP"},
        {"changed by the user", std::string("NT5DS"), "NTP", true, "NT5DS", "NT5DS", "NT5DS"},
        {"left at NoSync", std::string("NoSync"), "NTP", true, "NTP", "NTP", "NTP"},
        {"no right to write", std::string("NTP"), "NTP", false, "", "NTP", "NTP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A null value deletes the entry, which clears what the previous case left in the
        // registry.
        WriteProfileString("System", "DefaultW32TimeType", *c.remembered ? c.remembered : nullptr);
        FakeTimeService service;
        service.value = c.type;
        service.writable = c.writable;
        CTimeKeeper keeper;
        keeper.SetWindowsTimeService(&service);
        // FALSE takes the service over: the present type is saved and replaced by "NoSync". TRUE,
        // further down, puts the saved type back. If the type is already "NoSync", the remembered
        // one is used instead, so that "NoSync" is never saved as the user's choice.
        keeper.ConfigureWindowsTime(FALSE);
        EXPECT_EQ(keeper.GetSavedTimeType(), c.savedAfterTakeOver);
        EXPECT_EQ(GetProfileString("System", "DefaultW32TimeType", ""), c.rememberedAfter);
        // A non-empty saved type means that the take-over succeeded. With a missing value or a
        // refused write the service must be left untouched and not be told to update.
        if (*c.savedAfterTakeOver) {
            EXPECT_EQ(service.value, std::optional<std::string>("NoSync"));
            EXPECT_EQ(service.updates, 1);
        } else {
            EXPECT_TRUE(service.writes.empty());
            EXPECT_EQ(service.updates, 0);
        }
        keeper.ConfigureWindowsTime(TRUE);
        EXPECT_EQ(service.value,
                  c.typeAfterRestore ? std::optional<std::string>(c.typeAfterRestore) : std::nullopt);
        // Restoring uses up the saved type, so another restore would find nothing to write.
        EXPECT_TRUE(keeper.GetSavedTimeType().IsEmpty());
    }
}

TEST_F(TimeKeeper, WithoutATimeServiceNothingIsSavedOrRun)
{
    CTimeKeeper keeper;
    keeper.ConfigureWindowsTime(FALSE);
    EXPECT_TRUE(keeper.GetSavedTimeType().IsEmpty());
    // The default "none" comes back only if the entry doesn't exist, so this also rules out an
    // empty string having been stored.
    EXPECT_EQ(GetProfileString("System", "DefaultW32TimeType", "none"), "none");
}

} // namespace
