// Shared helpers of the COM runtime's tests: a fresh settings store, COM on the test thread,
// temporary folders and running the built registrar.
#pragma once

#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Bstr.h"
#include "platform/core/Com.h"
#include "platform/core/Registry.h"
#include "platform/core/SettingsStore.h"

extern char** environ;

namespace comtest {

inline std::string ToyModulePath()
{
    return ZEVA_BINARY_DIR "/lib/zeva/ToyServer.so";
}
inline std::string RegistrarPath()
{
    return ZEVA_BINARY_DIR "/bin/qxregsvr";
}

// A value below HKEY_CLASSES_ROOT (the key's default value for a null name); "(missing)" for a
// key that does not exist, "(no value)" for a value that does not.
inline std::string ReadClassesKeyValue(const std::string& path, const char* name = nullptr)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return "(missing)";
    char buf[1024] = {};
    DWORD size = sizeof(buf), type = 0;
    const LSTATUS rc = RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? std::string(buf) : "(no value)";
}

// A temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qxcom-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        m_path = pattern;
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Points the settings store (and $QX_REGISTRY, for the programs a test starts) at a fresh
// database for the lifetime of the object; the earlier ones come back afterwards.
class TempRegistry {
public:
    TempRegistry()
    {
        if (const char* old = getenv("QX_REGISTRY")) m_old = old;
        setenv("QX_REGISTRY", m_dir.File("registry.db").c_str(), 1);
        m_previousStore = CSettingsStore::Instance().UseDatabase(m_dir.File("registry.db"));
    }
    ~TempRegistry()
    {
        CSettingsStore::Instance().UseDatabase(m_previousStore);
        if (m_old)
            setenv("QX_REGISTRY", m_old->c_str(), 1);
        else
            unsetenv("QX_REGISTRY");
    }
    TempRegistry(const TempRegistry&) = delete;
    TempRegistry& operator=(const TempRegistry&) = delete;

private:
    TempDir m_dir;
    std::optional<std::string> m_old;
    std::string m_previousStore;
};

// COM initialised on the calling thread for the lifetime of the object.
class ComScope {
public:
    ComScope() : m_hr(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComScope()
    {
        if (SUCCEEDED(m_hr)) CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    HRESULT m_hr;
};

struct RunResult {
    int exitCode = -1;
    std::string output; // standard output and error together
};

// Runs a program with the test's environment and waits for it to end.
inline RunResult Run(const std::vector<std::string>& args)
{
    TempDir dir;
    const std::string outPath = dir.File("output");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    RunResult r;
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return r;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(outPath);
    std::stringstream ss;
    ss << in.rdbuf();
    r.output = ss.str();
    return r;
}

inline RunResult Registrar(const std::vector<std::string>& args)
{
    std::vector<std::string> all{RegistrarPath()};
    all.insert(all.end(), args.begin(), args.end());
    return Run(all);
}

// A server module's Version and NiceName exports, called in the copy the runtime already loaded
// (an object of the module must be alive); both accept a null pointer.
inline void ExpectVersionAndNiceName(const std::string& modulePath, double version, const char* niceName)
{
    void* module = dlopen(std::filesystem::canonical(modulePath).c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(module, nullptr) << dlerror();
    auto versionExport = reinterpret_cast<HRESULT (*)(double*)>(dlsym(module, "Version"));
    auto niceNameExport = reinterpret_cast<HRESULT (*)(BSTR*)>(dlsym(module, "NiceName"));
    ASSERT_TRUE(versionExport && niceNameExport);
    double v = 0;
    EXPECT_EQ(versionExport(&v), S_OK);
    EXPECT_EQ(v, version);
    EXPECT_EQ(versionExport(nullptr), S_OK);
    BSTR name = nullptr;
    EXPECT_EQ(niceNameExport(&name), S_OK);
    EXPECT_STREQ(name, niceName);
    SysFreeString(name);
    EXPECT_EQ(niceNameExport(nullptr), S_OK);
    dlclose(module);
}

// A fresh store and COM on the test thread, with the named server modules of the build tree
// registered in the store.
class RegisteredModulesTest : public ::testing::Test {
protected:
    explicit RegisteredModulesTest(std::vector<std::string> modules) : m_modules(std::move(modules)) {}
    void SetUp() override
    {
        for (const std::string& module : m_modules) {
            const RunResult r = Registrar({"/s", ZEVA_BINARY_DIR "/lib/zeva/" + module});
            ASSERT_EQ(r.exitCode, 0) << r.output;
        }
    }
    TempRegistry m_registry;
    ComScope m_com;

private:
    std::vector<std::string> m_modules;
};

} // namespace comtest
