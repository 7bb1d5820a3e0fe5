/*
 * Checks the registry functions and the settings database beneath them: concurrent writers, file
 * permissions, the write-ahead log, erased values and the choice of path. Most tests open a
 * TempRegistry, write through the Reg functions and then look at the database file with plain
 * system calls. The concurrency test starts this same program twice more; a static initialiser
 * recognises such a copy by two environment variables and turns it into a writer. A pipe holds
 * both writers back until the parent closes its ends.
 */
#include "platform/core/SettingsStore.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Registry.h"
#include "platform/core/tests/TempRegistry.h"

extern char** environ;

namespace {

constexpr const char* kConcurrentKey = "Software\\Quarvex Tech\\Concurrent";
constexpr int kValuesPerWriter = 200;

// A copy of this test program started by the concurrency test writes its values here, before
// any test runs, and ends. It waits for the go signal (end of file on a pipe) so that both
// writers start together.
int RunAsWriterWhenAsked()
{
    // Both variables must be present for the program to act as a writer. In an ordinary run they
    // are absent, the function returns 0 and the tests go ahead.
    const char* prefix = getenv("QX_TEST_WRITER_PREFIX");
    const char* startFd = getenv("QX_TEST_WRITER_START_FD");
    if (!prefix || !startFd) return 0;
    const int fd = atoi(startFd);
    char ignored;
    // Nothing is sent through the pipe. The read blocks while a write end is open somewhere and
    // returns 0 once the last one is closed.
    while (read(fd, &ignored, 1) > 0) {
    }
    close(fd);
    HKEY key;
    if (RegCreateKey(HKEY_CURRENT_USER, kConcurrentKey, &key) != ERROR_SUCCESS) _exit(2);
    for (int i = 0; i < kValuesPerWriter; ++i) {
        const std::string name = std::string(prefix) + std::to_string(i);
        const DWORD value = static_cast<DWORD>(i);
        const LONG rc =
            RegSetValueEx(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
        // The exit status is the writer's one report to the parent, so a busy store (4) is told
        // apart from other write failures (3).
        if (rc != ERROR_SUCCESS) _exit(rc == ERROR_BUSY ? 4 : 3);
    }
    RegCloseKey(key);
    // Ends the process inside static initialisation, so main and the tests are not reached in a
    // writer.
    _exit(0);
}
// A namespace-scope initialiser runs before main, which is what diverts a spawned copy in time. In
// the parent the value is 0, and the concurrency test asserts that.
const int g_writer = RunAsWriterWhenAsked();

pid_t SpawnWriter(const std::string& prefix, int startFd)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    env.push_back("QX_TEST_WRITER_PREFIX=" + prefix);
    env.push_back("QX_TEST_WRITER_START_FD=" + std::to_string(startFd));
    // The pointers are taken after env has its final size. Adding a string later could reallocate
    // the vector and leave them dangling.
    std::vector<char*> envp;
    for (auto& s : env)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    // This link names the running program's own binary, so the copy does not depend on the current
    // folder or on how the tests were started.
    char self[] = "/proc/self/exe";
    char* argv[] = {self, nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, envp.data()) != 0) return -1;
    return pid;
}

TEST(SettingsStore, TwoProcessesWritingAtOnceLoseNothing)
{
    ASSERT_EQ(g_writer, 0);
    TempRegistry store;
    HKEY key;
    ASSERT_EQ(RegCreateKey(HKEY_CURRENT_USER, kConcurrentKey, &key), ERROR_SUCCESS);

    int go[2];
    ASSERT_EQ(pipe(go), 0);
    // Without close-on-exec each writer would inherit the write end, so the pipe would never reach
    // end of file and both would wait forever.
    fcntl(go[1], F_SETFD, FD_CLOEXEC);
    // The prefixes keep the names apart, a0 to a199 and b0 to b199, so neither writer overwrites
    // the other and a lost write shows as a missing value.
    const pid_t a = SpawnWriter("a", go[0]);
    const pid_t b = SpawnWriter("b", go[0]);
    close(go[0]);
    close(go[1]); // both start now
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    for (pid_t pid : {a, b}) {
        int status = -1;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "3: a write failed, 4: it failed as busy";
    }

    DWORD count = 0;
    ASSERT_EQ(RegQueryInfoKey(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr,
                              nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    // 2 writers times 200 values gives 400. The loop below then checks each name and number, since
    // a right count alone would not show a wrong value.
    EXPECT_EQ(count, 2u * kValuesPerWriter);
    for (const char* prefix : {"a", "b"}) {
        for (int i = 0; i < kValuesPerWriter; ++i) {
            const std::string name = prefix + std::to_string(i);
            DWORD value = 0, size = sizeof value;
            ASSERT_EQ(
                RegQueryValueEx(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
                ERROR_SUCCESS)
                << name;
            EXPECT_EQ(value, static_cast<DWORD>(i));
        }
    }
    RegCloseKey(key);
}

TEST(SettingsStore, DatabaseIsPrivateToTheUser)
{
    // With a mask of 0 the process removes no permission bits, so the modes checked below have to
    // come from the store itself.
    const mode_t oldMask = umask(0);
    TempRegistry store("Quarvex Tech/nested/registry.db");
    HKEY key;
    ASSERT_EQ(RegCreateKey(HKEY_CURRENT_USER, "Software\\Quarvex Tech", &key), ERROR_SUCCESS);
    RegCloseKey(key);
    umask(oldMask);

    struct stat st {};
    ASSERT_EQ(stat(store.Path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat((store.Folder() + "/Quarvex Tech/nested").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat((store.Path() + "-wal").c_str(), &st), 0) << "the store runs in WAL mode";
    // Masks the group and other bits alone: the log's owner bits are left open here.
    EXPECT_EQ(st.st_mode & 0077, 0u);
}

TEST(SettingsStore, ACheckpointEmptiesTheLogAndKeepsEveryValue)
{
    TempRegistry store;
    HKEY key;
    ASSERT_EQ(RegCreateKey(HKEY_CURRENT_USER, "Software\\Quarvex Tech\\Checkpoint", &key), ERROR_SUCCESS);
    // Both texts are distinctive enough to be searched for in the raw bytes of the database
    // further down.
    const std::string old = "replaced-value-0123456789";
    ASSERT_EQ(RegSetValueEx(key, "Value", 0, REG_SZ, reinterpret_cast<const BYTE*>(old.c_str()),
                            static_cast<DWORD>(old.size() + 1)),
              ERROR_SUCCESS);
    const std::string now = "the-value-now";
    ASSERT_EQ(RegSetValueEx(key, "Value", 0, REG_SZ, reinterpret_cast<const BYTE*>(now.c_str()),
                            static_cast<DWORD>(now.size() + 1)),
              ERROR_SUCCESS);
    struct stat st {};
    ASSERT_EQ(stat((store.Path() + "-wal").c_str(), &st), 0);
    // The log has to hold something first, or the size of 0 after the checkpoint would prove
    // nothing.
    EXPECT_GT(st.st_size, 0) << "the writes wait in the log";

    EXPECT_EQ(CSettingsStore::Instance().Checkpoint(), ERROR_SUCCESS);
    ASSERT_EQ(stat((store.Path() + "-wal").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 0);
    char text[64] = {};
    DWORD size = sizeof text;
    ASSERT_EQ(RegQueryValueEx(key, "Value", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(std::string(text), now);
    RegCloseKey(key);

    // Replaced and deleted values are zeroed in the database itself.
    CSettingsStore::Instance().Close();
    // Reads the file as plain bytes, past the database layer, to see what is really left on disk.
    std::string bytes;
    {
        const int fd = open(store.Path().c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        char buffer[4096];
        for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, static_cast<size_t>(n));
        close(fd);
    }
    EXPECT_EQ(bytes.find(old), std::string::npos);
    // Finding the current value shows that values are stored as readable text, which gives the
    // missing old one its meaning.
    EXPECT_NE(bytes.find(now), std::string::npos);
}

TEST(SettingsStore, AFileFoundWithWiderRightsIsNarrowed)
{
    TempRegistry store;
    const int fd = open(store.Path().c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    // The mode passed to open is reduced by the umask, while fchmod sets exactly 0666.
    fchmod(fd, 0666);
    close(fd);
    HKEY key;
    // The new file has no keys, so the lookup fails, yet this attempt is what makes the store open
    // the file and narrow its mode from 0666 to 0600.
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    struct stat st {};
    ASSERT_EQ(stat(store.Path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(SettingsStore, PathFollowsTheEnvironment)
{
    // A null pointer stands for an unset variable. QX_REGISTRY wins over XDG_CONFIG_HOME, which
    // wins over HOME, and a relative XDG_CONFIG_HOME is passed over in favour of .config under
    // HOME.
    struct Case {
        const char* registry;
        const char* xdg;
        const char* home;
        std::string expected;
    } cases[] = {
        {"/tmp/x/reg.db", "/cfg", "/home/u", "/tmp/x/reg.db"},
        {nullptr, "/cfg", "/home/u", "/cfg/Quarvex Tech/registry.db"},
        {nullptr, nullptr, "/home/u", "/home/u/.config/Quarvex Tech/registry.db"},
        {"", "relative", "/home/u", "/home/u/.config/Quarvex Tech/registry.db"},
    };
    // Copies the text, because a later setenv may invalidate the pointer from getenv, and keeps an
    // unset variable distinct from one that is set.
    auto keep = [](const char* name) {
        const char* v = getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    const auto oldReg = keep("QX_REGISTRY"), oldXdg = keep("XDG_CONFIG_HOME"), oldHome = keep("HOME");
    auto put = [](const char* name, const char* v) { v ? setenv(name, v, 1) : unsetenv(name); };
    for (const Case& c : cases) {
        put("QX_REGISTRY", c.registry);
        put("XDG_CONFIG_HOME", c.xdg);
        put("HOME", c.home);
        EXPECT_EQ(CSettingsStore::DatabasePath(), c.expected);
    }
    // The environment is shared by every test in the process, so each variable returns to its old
    // value or to being unset.
    put("QX_REGISTRY", oldReg ? oldReg->c_str() : nullptr);
    put("XDG_CONFIG_HOME", oldXdg ? oldXdg->c_str() : nullptr);
    put("HOME", oldHome ? oldHome->c_str() : nullptr);
}

} // namespace
