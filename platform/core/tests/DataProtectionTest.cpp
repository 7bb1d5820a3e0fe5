/*
 * Seals and opens values through CryptProtectData and CryptUnprotectData and checks the round
 * trip, the refusal of altered values and the place where the key is kept. The TempRegistry alive
 * in a test decides which store, and so which key, applies; a value opens only with the key it was
 * sealed with. Tests across processes start this same program again with a filter for one test,
 * steer it through environment variables and pass the sealed value in a file. For the keyring
 * tests those processes run on a private session bus, with or without a fake Secret Service.
 */
#include "platform/core/DataProtection.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Process.h"
#include "platform/core/tests/FileTestSupport.h"
#include "platform/core/tests/TempRegistry.h"

namespace {

// Names of environment variables through which a test talks to its child process. Their absence
// tells the child's test that it is part of an ordinary run.
const char kChildValueFile[] = "QX_DP_CHILD_VALUE_FILE";
const char kChildExpected[] = "QX_DP_CHILD_EXPECTED";

// Owns the output buffer of a protect or unprotect call, which has to be released with LocalFree.
// Pass it by reference: a copy would free the same buffer twice.
struct Blob {
    DATA_BLOB b{0, nullptr};
    ~Blob() { LocalFree(b.pbData); }
    std::string str() const { return std::string(reinterpret_cast<const char*>(b.pbData), b.cbData); }
};

// Borrows the string's memory without copying it, so the string must outlive the blob and stay
// unchanged. That is why callers keep entropy in a named variable. The const_cast is there because
// DATA_BLOB has no const form.
DATA_BLOB In(const std::string& s)
{
    return DATA_BLOB{static_cast<DWORD>(s.size()), reinterpret_cast<BYTE*>(const_cast<char*>(s.data()))};
}

bool Protect(const std::string& plain, Blob& out, DATA_BLOB* entropy = nullptr,
             const char* description = nullptr)
{
    DATA_BLOB in = In(plain);
    // A failure comes back as false, with the reason left in GetLastError for the test to check.
    return CryptProtectData(&in, description, entropy, nullptr, nullptr, 0, &out.b) != FALSE;
}

bool Unprotect(const std::string& value, Blob& out, DATA_BLOB* entropy = nullptr,
               LPSTR* description = nullptr)
{
    DATA_BLOB in = In(value);
    return CryptUnprotectData(&in, description, entropy, nullptr, nullptr, 0, &out.b) != FALSE;
}

} // namespace

TEST(DataProtectionTest, ValuesRoundTripWithDescriptionAndEntropy)
{
    TempRegistry registry;
    // The explicit length 16 keeps the bytes after the first zero; without it the string would
    // stop at "bytes".
    const std::string cases[] = {"", "s3cret", std::string("bytes\0with\0zeros", 16), std::string(5000, 'p')};
    for (const std::string& plain : cases) {
        std::string entropyBytes = "salt";
        DATA_BLOB entropy = In(entropyBytes);
        Blob sealed;
        ASSERT_TRUE(Protect(plain, sealed, &entropy, "SMTP password"));
        // Searching for an empty string succeeds at position 0, so the check would fail for the
        // empty case.
        if (!plain.empty()) {
            EXPECT_EQ(sealed.str().find(plain), std::string::npos);
        }
        // The description is hidden in the sealed value too, although opening gives it back.
        EXPECT_EQ(sealed.str().find("SMTP password"), std::string::npos);
        Blob back;
        LPSTR description = nullptr;
        ASSERT_TRUE(Unprotect(sealed.str(), back, &entropy, &description));
        EXPECT_EQ(back.str(), plain);
        ASSERT_NE(description, nullptr);
        EXPECT_STREQ(description, "SMTP password");
        // The description is an allocation separate from the data, and the caller's to free.
        LocalFree(description);
    }
    Blob a, b; // a fresh nonce each time
    ASSERT_TRUE(Protect("same", a));
    ASSERT_TRUE(Protect("same", b));
    EXPECT_NE(a.str(), b.str());
}

TEST(DataProtectionTest, AnyChangedByteOrOtherEntropyIsRefused)
{
    TempRegistry registry;
    Blob sealed;
    ASSERT_TRUE(Protect("password", sealed));
    const std::string good = sealed.str();
    // One bit is flipped at each position in turn, so no part of the sealed value may go
    // unchecked, whatever it holds.
    for (size_t i = 0; i < good.size(); ++i) {
        std::string bad = good;
        bad[i] = static_cast<char>(bad[i] ^ 0x01);
        Blob out;
        // Cleared in each round, so the code below cannot be left over from the round before.
        SetLastError(0);
        EXPECT_FALSE(Unprotect(bad, out)) << i;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA)) << i;
        EXPECT_EQ(out.b.pbData, nullptr);
    }
    Blob out;
    EXPECT_FALSE(Unprotect(good.substr(0, good.size() - 1), out));
    EXPECT_FALSE(Unprotect("", out));
    std::string other = "other";
    DATA_BLOB entropy = In(other);
    EXPECT_FALSE(Unprotect(good, out, &entropy));
    // The untouched value still opens, so the refusals above came from the changed inputs and not
    // from a lost key.
    EXPECT_TRUE(Unprotect(good, out));
}

TEST(DataProtectionTest, KeyFileIsPrivateAndAnotherKeyCannotRead)
{
    // Declared outside the block because the value has to outlive the store whose key sealed it.
    std::string sealedValue;
    {
        TempRegistry registry;
        Blob sealed;
        ASSERT_TRUE(Protect("password", sealed));
        sealedValue = sealed.str();
        struct stat st {};
        // lstat does not follow links, so a link in the key's place would fail the regular-file
        // check.
        ASSERT_EQ(::lstat(QxDataProtectionKeyPath().c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(st.st_uid, ::geteuid());
        EXPECT_EQ(QxDataProtectionKeyPath(), registry.Path() + ".key");
    }
    TempRegistry foreign; // another user's store has another key
    Blob out;
    SetLastError(0);
    EXPECT_FALSE(Unprotect(sealedValue, out));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND)); // reading never makes a key
    Blob own;
    // Protecting is what creates the key in the new store. The same value was refused before for
    // want of a key (ERROR_FILE_NOT_FOUND) and is refused afterwards because the key there is a
    // different one (ERROR_INVALID_DATA).
    ASSERT_TRUE(Protect("x", own));
    EXPECT_FALSE(Unprotect(sealedValue, out));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
}

TEST(DataProtectionTest, KeyFileThatIsALinkOrOpenToOthersIsRefused)
{
    TempRegistry registry;
    ::mkdir(registry.Folder().c_str(), 0700);
    // The link's target is itself a regular file with mode 0600, so the link is the only thing
    // left to object to.
    const std::string decoy = registry.Folder() + "/decoy";
    qxtest::WriteBytes(decoy, std::string(32, 'k'));
    ::chmod(decoy.c_str(), 0600);
    ASSERT_EQ(::symlink(decoy.c_str(), QxDataProtectionKeyPath().c_str()), 0);
    Blob out;
    SetLastError(0);
    EXPECT_FALSE(Protect("password", out));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // The unchanged bytes show that no new key was written through the link.
    EXPECT_EQ(qxtest::ReadBytes(decoy), std::string(32, 'k'));

    ::unlink(QxDataProtectionKeyPath().c_str());
    // unlink removed the link and not its target, so a real key file is made here. Opening it up
    // to 0644 then has it refused, although its content is still the right key.
    ASSERT_TRUE(Protect("password", out));
    ::chmod(QxDataProtectionKeyPath().c_str(), 0644);
    Blob back;
    EXPECT_FALSE(Unprotect(out.str(), back));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST(DataProtectionTest, MissingArgumentsAndMachineScopeAreRefused)
{
    TempRegistry registry;
    std::string plain = "p";
    DATA_BLOB in = In(plain);
    DATA_BLOB out{0, nullptr};
    EXPECT_FALSE(CryptProtectData(nullptr, nullptr, nullptr, nullptr, nullptr, 0, &out));
    EXPECT_FALSE(CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, 0, nullptr));
    // This flag asks for a value that every user of the machine can open. The key belongs to one
    // user, so the request is refused and not quietly narrowed.
    EXPECT_FALSE(CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_LOCAL_MACHINE, &out));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(out.pbData, nullptr);
}

TEST(DataProtectionTest, TextFormsRoundTrip)
{
    TempRegistry registry;
    std::vector<BYTE> sealed;
    // The two escaped bytes are one non-ASCII character in UTF-8, which must come back byte for
    // byte.
    ASSERT_TRUE(QxProtectText("pa\xc3\x9fword", sealed));
    CString back;
    ASSERT_TRUE(QxUnprotectText(sealed, back));
    EXPECT_EQ(back, "pa\xc3\x9fword");
    // A change in the middle of the sealed bytes has to be noticed by the text form as well.
    sealed[sealed.size() / 2] ^= 0x80;
    EXPECT_FALSE(QxUnprotectText(sealed, back));
}

TEST(DataProtectionTest, ASecondProcessReadsTheFirstsValue)
{
    TempRegistry registry;
    Blob sealed;
    ASSERT_TRUE(Protect("shared secret", sealed));
    qxtest::TempFolder folder;
    // Sealed bytes may include zeros, which an environment variable cannot carry, so only the
    // file's path goes through the environment.
    const std::string valueFile = folder / "value";
    qxtest::WriteBytes(valueFile, sealed.str());
    ProcessStartOptions o;
    o.wait = true;
    // A child that hangs makes the test fail instead of blocking the run.
    o.timeoutMs = 60000;
    o.environment = {{kChildValueFile, CString(valueFile)}, {kChildExpected, "shared secret"}};
    char self[4096] = {};
    // readlink adds no terminator; the zeroed array and the byte held back supply it.
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const ProcessResult r = StartProcess({self, "--gtest_filter=DataProtectionTest.ChildReadsValue"}, o);
    ASSERT_TRUE(r.started && r.ended);
    EXPECT_EQ(r.exitCode, 0);
}

// Run by the test above in a process of its own.
TEST(DataProtectionTest, ChildReadsValue)
{
    const char* file = std::getenv(kChildValueFile);
    if (!file) GTEST_SKIP() << "run by ASecondProcessReadsTheFirstsValue";
    Blob out;
    ASSERT_TRUE(Unprotect(qxtest::ReadBytes(file), out));
    EXPECT_EQ(out.str(), std::getenv(kChildExpected));
}

// ---- the key in the desktop session's keyring -------------------------------------------------

namespace {

// The step is either "protect" or, for a reading step, the very text that the opened value must
// equal.
const char kKeyringStep[] = "QX_DP_KEYRING_STEP";
const char kKeyringValue[] = "QX_DP_KEYRING_VALUE";

// A program of the test's own, started with its stdout on a pipe; the first line it writes says
// it is ready. Terminated when the object goes.
class Helper {
public:
    explicit Helper(const std::vector<CString>& argv,
                    const std::vector<std::pair<CString, CString>>& environment = {})
    {
        int fds[2];
        // Close-on-exec keeps both ends out of other programs started meanwhile. A stray copy of
        // the write end would keep the read loop below from seeing end of file when the helper
        // dies.
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        ProcessStartOptions o;
        o.environment = environment;
        // The destructor needs the handle to wait for the process.
        o.keepHandle = true;
        o.stdoutFd = fds[1];
        m_run = StartProcess(argv, o);
        ::close(fds[1]);
        char c = 0;
        // Reads byte by byte up to the newline, which makes the constructor wait until the helper
        // is ready. If the helper ends first, end of file stops the loop, because the parent's own
        // write end is already closed. The helper must have nothing more to say on stdout, as the
        // read end goes away afterwards.
        while (::read(fds[0], &c, 1) == 1 && c != '\n')
            m_firstLine += c;
        ::close(fds[0]);
    }
    ~Helper()
    {
        if (!m_run.started) return;
        ::kill(m_run.pid, SIGTERM);
        // Waiting after SIGTERM means that the helper is gone before the caller removes the folder
        // it works in.
        WaitForProcess(m_run.hProcess, INFINITE);
        CloseProcessHandle(m_run.hProcess);
    }
    Helper(const Helper&) = delete;
    Helper& operator=(const Helper&) = delete;

    // A process that started but ended without writing a line counts as failed.
    bool Started() const { return m_run.started && !m_firstLine.empty(); }
    const std::string& FirstLine() const { return m_firstLine; }

private:
    ProcessResult m_run;
    std::string m_firstLine;
};

// A session bus of the test's own: a bus daemon on a socket in the folder, and, when asked, the
// fake Secret Service on it, which writes what it holds to keyring.json in the folder.
class PrivateSession {
public:
    PrivateSession(const std::string& folder, bool withKeyring) : m_folder(folder)
    {
        const std::string config = folder + "/session.conf";
        // The policy lets any client own a name and call any other, which the fake service needs
        // to appear under its name.
        qxtest::WriteBytes(
            config, "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\""
                    " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                    "<busconfig><type>session</type><listen>unix:path=" +
                        folder +
                        "/bus</listen><auth>EXTERNAL</auth>"
                        "<policy context=\"default\"><allow send_destination=\"*\"/>"
                        "<allow own=\"*\"/><allow receive_sender=\"*\"/></policy></busconfig>\n");
        // The daemon prints its address on descriptor 1, the pipe, and that is the first line
        // Helper waits for. --nofork keeps it the process that Helper terminates.
        m_bus = std::make_unique<Helper>(std::vector<CString>{FindProgramInPath("dbus-daemon"),
                                                              ("--config-file=" + config).c_str(), "--nofork",
                                                              "--print-address=1"});
        if (!m_bus->Started()) return;
        m_address = m_bus->FirstLine();
        if (!withKeyring) return;
        // The address in its environment puts the service on this bus instead of the user's
        // desktop session.
        m_keyring = std::make_unique<Helper>(
            std::vector<CString>{"/usr/bin/python3",
                                 ZEVA_SOURCE_DIR "/platform/core/tests/fake_secret_service.py",
                                 KeyringDump().c_str()},
            std::vector<std::pair<CString, CString>>{{"DBUS_SESSION_BUS_ADDRESS", m_address.c_str()}});
        if (!m_keyring->Started() || m_keyring->FirstLine() != "ready") m_address.clear();
    }

    bool Ready() const { return !m_address.empty(); }
    std::string KeyringDump() const { return m_folder + "/keyring.json"; }

    // Runs one step of the child test in a process on this session; its exit code.
    int RunStep(const char* step, const std::string& valueFile) const
    {
        // A result of -1 means that the step could not be started or did not end, apart from the 0
        // and 1 that the step itself returns.
        ProcessStartOptions o;
        o.wait = true;
        o.environment = {{"DBUS_SESSION_BUS_ADDRESS", m_address.c_str()},
                         {kKeyringStep, step},
                         {kKeyringValue, valueFile.c_str()}};
        char self[4096] = {};
        if (::readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return -1;
        const ProcessResult r = StartProcess({self, "--gtest_filter=DataProtectionKeyring.Step"}, o);
        return r.started && r.ended ? r.exitCode : -1;
    }

private:
    std::string m_folder;
    // Also the mark of readiness: it stays empty when the bus fails and is cleared when the
    // keyring was asked for but did not come up.
    std::string m_address;
    // Declared before the keyring, so it is destroyed after it and the service never outlives its
    // bus.
    std::unique_ptr<Helper> m_bus;
    std::unique_ptr<Helper> m_keyring;
};

// Why the keyring tests cannot run here, or empty.
std::string MissingForKeyring()
{
    if (FindProgramInPath("dbus-daemon").IsEmpty())
        return "dbus-daemon (Debian dbus-daemon) is not installed";
    ProcessStartOptions o;
    o.wait = true;
    // Tries the imports with the same interpreter path that later runs the fake service, so the
    // answer holds for it.
    const ProcessResult r =
        StartProcess({"/usr/bin/python3", "-c", "import dbus, dbus.service, gi.repository.GLib"}, o);
    if (!r.started || !r.ended || r.exitCode != 0)
        return "/usr/bin/python3 with the dbus and gi modules (python3-dbus, python3-gi) is not available";
    return std::string();
}

bool FileExists(const std::string& path)
{
    // lstat sees a dangling link too, so anything left at the path counts as existing.
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

} // namespace

// Run by the tests below in a process of their own, on their private session bus: protects a
// value into the value file, or reads it back and compares.
TEST(DataProtectionKeyring, Step)
{
    const char* step = std::getenv(kKeyringStep);
    if (!step) GTEST_SKIP() << "run by the keyring tests";
    const std::string valueFile = std::getenv(kKeyringValue);
    bool ok = false;
    // Any other step is the expected plaintext: RunStep("keyring secret", file) gives 0 only if
    // the file opens and holds exactly that.
    if (std::strcmp(step, "protect") == 0) {
        Blob sealed;
        ok = Protect("keyring secret", sealed);
        if (ok) qxtest::WriteBytes(valueFile, sealed.str());
    } else {
        Blob back;
        ok = Unprotect(qxtest::ReadBytes(valueFile), back) && back.str() == step;
    }
    // The keyring library keeps its bus connection to the end of the process; the step ends it now.
    std::fflush(nullptr);
    ::_exit(ok ? 0 : 1);
}

TEST(DataProtectionKeyring, TheKeyLivesInTheSessionsKeyringAndNotBesideTheStore)
{
    const std::string missing = MissingForKeyring();
    if (!missing.empty()) GTEST_SKIP() << missing;
    TempRegistry registry;
    qxtest::TempFolder folder;
    PrivateSession session(folder.Path(), true);
    ASSERT_TRUE(session.Ready());
    const std::string value = folder / "value";

    ASSERT_EQ(session.RunStep("protect", value), 0);
    EXPECT_FALSE(FileExists(QxDataProtectionKeyPath()));
    const std::string held = qxtest::ReadBytes(session.KeyringDump());
    // The keyring's item names the store it belongs to, so keys of different stores can be told
    // apart.
    EXPECT_NE(held.find("\"store\": \"" + registry.Path() + "\""), std::string::npos) << held;
    EXPECT_EQ(held.find("keyring secret"), std::string::npos);

    // Another process of the session finds the same key.
    EXPECT_EQ(session.RunStep("keyring secret", value), 0);
    // Without the session there is no key to read it with.
    Blob back;
    EXPECT_FALSE(Unprotect(qxtest::ReadBytes(value), back));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(FileExists(QxDataProtectionKeyPath()));
}

TEST(DataProtectionKeyring, AKeyFileMovesIntoTheKeyringAndWithoutOneTheFileServes)
{
    const std::string missing = MissingForKeyring();
    if (!missing.empty()) GTEST_SKIP() << missing;
    TempRegistry registry;
    qxtest::TempFolder folder;
    const std::string value = folder / "value";
    {
        // A session bus with no keyring on it: the key goes to the private file.
        qxtest::TempFolder busFolder;
        // A folder of its own for this bus, since each session puts its socket at "bus" in its
        // folder. The sealed value stays in the outer folder for the second session.
        PrivateSession plainBus(busFolder.Path(), false);
        ASSERT_TRUE(plainBus.Ready());
        ASSERT_EQ(plainBus.RunStep("protect", value), 0);
        struct stat st {};
        ASSERT_EQ(::lstat(QxDataProtectionKeyPath().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        Blob back;
        // This process is not on the private bus, so it opens the value with the key file alone.
        ASSERT_TRUE(Unprotect(qxtest::ReadBytes(value), back));
        EXPECT_EQ(back.str(), "keyring secret");
    }
    // The first use in a session with a keyring moves the key there; what it protected still reads.
    PrivateSession session(folder.Path(), true);
    ASSERT_TRUE(session.Ready());
    // The value was sealed with the key from the file, so opening it here shows that the same key
    // was moved and no new one was made.
    EXPECT_EQ(session.RunStep("keyring secret", value), 0);
    EXPECT_FALSE(FileExists(QxDataProtectionKeyPath()));
    EXPECT_NE(qxtest::ReadBytes(session.KeyringDump()).find(registry.Path()), std::string::npos);
    // The key file is gone by now, so this second read has to get its key from the keyring.
    EXPECT_EQ(session.RunStep("keyring secret", value), 0);
}
