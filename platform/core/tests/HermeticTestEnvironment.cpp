// Linked into every test program: the program runs on a settings store and XDG folders of its own
// below a temporary folder, so no test reads or changes the user's store or data. The variables
// are set before any other static object of the program is made, and programs the tests start
// inherit them.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/core/SettingsStore.h"

namespace {

constexpr const char* kMarker = "ZEVA_TEST_FOLDERS";

class HermeticFolders {
public:
    HermeticFolders()
    {
        // A copy of a test program started by a test shares its parent's folders and store.
        if (getenv(kMarker)) return;
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/zeva-tests-XXXXXX";
        if (!mkdtemp(pattern.data())) std::abort();
        m_root = pattern;
        const struct {
            const char* variable;
            const char* folder;
        } kFolders[] = {
            {"XDG_CONFIG_HOME", "config"},
            {"XDG_DATA_HOME", "data"},
            {"XDG_STATE_HOME", "state"},
            {"XDG_CACHE_HOME", "cache"},
        };
        for (const auto& f : kFolders)
            setenv(f.variable, (m_root + "/" + f.folder).c_str(), 1);
        // The common data folder follows the XDG data folder unless a test names one.
        unsetenv("QX_DATA_DIR");
        setenv("QX_REGISTRY", (m_root + "/config/registry.db").c_str(), 1);
        // Nor the user's session keyring: a test that wants one starts a session bus of its own.
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        setenv(kMarker, m_root.c_str(), 1);
    }
    ~HermeticFolders()
    {
        if (m_root.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }

private:
    std::string m_root;
};

// The store of the whole program points at its own database, whatever a test did to it.
class HermeticEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        CSettingsStore::Instance().UseDatabase(getenv("QX_REGISTRY"));
        // The program's share of the cases is chosen by now; a copy of it that a test starts runs
        // the cases it is asked for, not a share of them.
        unsetenv("GTEST_TOTAL_SHARDS");
        unsetenv("GTEST_SHARD_INDEX");
    }
    void TearDown() override { CSettingsStore::Instance().Close(); }
};

__attribute__((init_priority(101))) HermeticFolders g_folders;
::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new HermeticEnvironment);

} // namespace
