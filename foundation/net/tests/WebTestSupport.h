// What the web retrieval tests share: a fresh settings store, no proxy from the environment,
// the engine's waits recorded instead of slept, and plain-http credentials allowed for 127.0.0.1.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/system/SystemInfo.h"

#include "foundation/net/WebFetchlink.h"
#include "platform/core/Registry.h"
#include "platform/core/tests/TempRegistry.h"

// A machine whose default route goes through eth0 (LAN), ppp0 (modem) or nowhere, for as long as
// the object lives.
class FakeNetwork {
public:
    // Saves the current system sources, then points the route table and the interface directory at
    // files in a temporary directory. Objects must therefore be destroyed in reverse order of
    // creation, or an older one restores the wrong sources.
    FakeNetwork()
    {
        std::string dir = (std::filesystem::temp_directory_path() / "qxnetfake-XXXXXX").string();
        if (mkdtemp(dir.data())) m_dir = dir;
        Write("net/eth0/operstate", "up\n");
        Write("net/eth0/type", "1\n");
        Write("net/ppp0/operstate", "unknown\n");
        Write("net/ppp0/type", "512\n");
        m_saved = GetSystemSources();
        TSystemSources s = m_saved;
        s.netRoute = (m_dir + "/route").c_str();
        s.netClass = (m_dir + "/net").c_str();
        SetSystemSources(s);
        // Creates the route file with its header alone, so the machine starts without a default
        // route.
        Route("");
    }
    ~FakeNetwork()
    {
        // The sources are restored before the files go, so they never point into a removed
        // directory.
        SetSystemSources(m_saved);
        std::filesystem::remove_all(m_dir);
    }
    // A copy would restore the sources and delete the directory a second time.
    FakeNetwork(const FakeNetwork&) = delete;
    FakeNetwork& operator=(const FakeNetwork&) = delete;

    // "" for no default route.
    void Route(const std::string& iface)
    {
        std::string text =
            "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
        // A destination and mask of all zeros mark the row as the default route.
        if (!iface.empty()) text += iface + "\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n";
        Write("route", text);
    }

private:
    // Creates missing parent directories and replaces any earlier content, so each Route call
    // leaves at most one default route.
    void Write(const std::string& name, const std::string& text)
    {
        std::filesystem::create_directories(std::filesystem::path(m_dir + "/" + name).parent_path());
        std::ofstream(m_dir + "/" + name) << text;
    }

    std::string m_dir;
    TSystemSources m_saved;
};

// A derived fixture with its own SetUp or TearDown has to call these, or the waits are really
// slept or the recording function outlives the fixture.
class WebTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* v :
             {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
            unsetenv(v);
        WebOfflineMode() = 0;
        m_previousSleep = SetWebSleepFunction([this](DWORD ms) {
            // Waits can come from a thread other than the test's, hence the lock. m_onWait runs
            // with m_mu held, so a hook that calls Waits() would deadlock.
            std::lock_guard lk(m_mu);
            m_waits.push_back(ms);
            if (m_onWait) m_onWait(ms);
        });
        QxSetInternetCaFile(nullptr);
    }
    void TearDown() override
    {
        SetWebSleepFunction(m_previousSleep);
        QxSetInternetCaFile(nullptr);
        WebOfflineMode() = 0;
    }
    static void AllowPlainCredentialsFor(const char* host)
    {
        // REG_MULTI_SZ ends each string with a null and the list with another, so a nine-character
        // host takes 11 bytes.
        std::string multi = std::string(host) + '\0' + '\0';
        ASSERT_EQ(RegSetKeyValue(HKEY_CURRENT_USER, QX_GLOBALS_KEY, QX_PLAIN_HTTP_CREDENTIAL_HOSTS_VALUE,
                                 REG_MULTI_SZ, multi.data(), static_cast<DWORD>(multi.size())),
                  ERROR_SUCCESS);
    }
    static void SetOfflineValue(DWORD value)
    {
        ASSERT_EQ(RegSetKeyValue(HKEY_CURRENT_USER, QX_GLOBALS_KEY, QX_OFFLINE_MODE_VALUE, REG_DWORD, &value,
                                 sizeof value),
                  ERROR_SUCCESS);
    }
    static DWORD OfflineValue()
    {
        // The 99 remains when the value is missing, which tells that case apart from a stored 0 or
        // 1.
        DWORD value = 99;
        DWORD size = sizeof value;
        RegGetValue(HKEY_CURRENT_USER, QX_GLOBALS_KEY, QX_OFFLINE_MODE_VALUE, RRF_RT_REG_DWORD, nullptr,
                    &value, &size);
        return value;
    }
    // Returns a copy made under the lock, so the caller can inspect it while waits are still being
    // recorded.
    std::vector<DWORD> Waits()
    {
        std::lock_guard lk(m_mu);
        return m_waits;
    }

    TempRegistry m_registry;
    std::mutex m_mu;
    std::vector<DWORD> m_waits;
    std::function<void(DWORD)> m_onWait;
    WebSleepFunction m_previousSleep;
};
