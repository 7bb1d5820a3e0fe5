// What the web retrieval tests share: a fresh settings store, no proxy from the environment,
// the engine's waits recorded instead of slept, and plain-http credentials allowed for 127.0.0.1.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <vector>

#include "foundation/WebFetchlink.h"
#include "platform/core/Registry.h"
#include "platform/core/tests/TempRegistry.h"

// The settings touched here are process-wide, so SetUp and TearDown both put them back and tests
// can run in any order.
class WebTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* v :
             {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
            unsetenv(v);
        WebOfflineMode() = 0;
        m_previousSleep = SetWebSleepFunction([this](DWORD ms) {
            std::lock_guard lk(m_mu);
            m_waits.push_back(ms);
            // Runs with m_mu held, so a callback must not call Waits(), which would lock the same
            // mutex again.
            if (m_onWait) m_onWait(ms);
        });
        QxSetInternetCaFile(nullptr);
    }
    void TearDown() override
    {
        // The installed function captures this fixture and must be gone before the fixture is
        // destroyed.
        SetWebSleepFunction(m_previousSleep);
        QxSetInternetCaFile(nullptr);
        WebOfflineMode() = 0;
    }
    static void AllowPlainCredentialsFor(const char* host)
    {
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
        // Starts at 99 so that a read that stores nothing is not mistaken for 0 or 1.
        DWORD value = 99;
        DWORD size = sizeof value;
        RegGetValue(HKEY_CURRENT_USER, QX_GLOBALS_KEY, QX_OFFLINE_MODE_VALUE, RRF_RT_REG_DWORD, nullptr,
                    &value, &size);
        return value;
    }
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
