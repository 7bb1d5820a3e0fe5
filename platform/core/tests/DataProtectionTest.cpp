#include "platform/core/DataProtection.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/core/Process.h"
#include "platform/core/tests/FileTestSupport.h"
#include "platform/core/tests/TempRegistry.h"

namespace {

const char kChildValueFile[] = "QX_DP_CHILD_VALUE_FILE";
const char kChildExpected[] = "QX_DP_CHILD_EXPECTED";

struct Blob {
    DATA_BLOB b{0, nullptr};
    ~Blob() { LocalFree(b.pbData); }
    std::string str() const { return std::string(reinterpret_cast<const char*>(b.pbData), b.cbData); }
};

DATA_BLOB In(const std::string& s)
{
    return DATA_BLOB{static_cast<DWORD>(s.size()), reinterpret_cast<BYTE*>(const_cast<char*>(s.data()))};
}

bool Protect(const std::string& plain, Blob& out, DATA_BLOB* entropy = nullptr,
             const char* description = nullptr)
{
    DATA_BLOB in = In(plain);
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
    const std::string cases[] = {"", "s3cret", std::string("bytes\0with\0zeros", 16), std::string(5000, 'p')};
    for (const std::string& plain : cases) {
        std::string entropyBytes = "salt";
        DATA_BLOB entropy = In(entropyBytes);
        Blob sealed;
        ASSERT_TRUE(Protect(plain, sealed, &entropy, "SMTP password"));
        if (!plain.empty()) {
            EXPECT_EQ(sealed.str().find(plain), std::string::npos);
        }
        EXPECT_EQ(sealed.str().find("SMTP password"), std::string::npos);
        Blob back;
        LPSTR description = nullptr;
        ASSERT_TRUE(Unprotect(sealed.str(), back, &entropy, &description));
        EXPECT_EQ(back.str(), plain);
        ASSERT_NE(description, nullptr);
        EXPECT_STREQ(description, "SMTP password");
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
    for (size_t i = 0; i < good.size(); ++i) {
        std::string bad = good;
        bad[i] = static_cast<char>(bad[i] ^ 0x01);
        Blob out;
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
    EXPECT_TRUE(Unprotect(good, out));
}

TEST(DataProtectionTest, KeyFileIsPrivateAndAnotherKeyCannotRead)
{
    std::string sealedValue;
    {
        TempRegistry registry;
        Blob sealed;
        ASSERT_TRUE(Protect("password", sealed));
        sealedValue = sealed.str();
        struct stat st {};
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
    ASSERT_TRUE(Protect("x", own));
    EXPECT_FALSE(Unprotect(sealedValue, out));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
}

TEST(DataProtectionTest, KeyFileThatIsALinkOrOpenToOthersIsRefused)
{
    TempRegistry registry;
    ::mkdir(registry.Folder().c_str(), 0700);
    const std::string decoy = registry.Folder() + "/decoy";
    qxtest::WriteBytes(decoy, std::string(32, 'k'));
    ::chmod(decoy.c_str(), 0600);
    ASSERT_EQ(::symlink(decoy.c_str(), QxDataProtectionKeyPath().c_str()), 0);
    Blob out;
    SetLastError(0);
    EXPECT_FALSE(Protect("password", out));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(qxtest::ReadBytes(decoy), std::string(32, 'k'));

    ::unlink(QxDataProtectionKeyPath().c_str());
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
    EXPECT_FALSE(CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_LOCAL_MACHINE, &out));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(out.pbData, nullptr);
}

TEST(DataProtectionTest, TextFormsRoundTrip)
{
    TempRegistry registry;
    std::vector<BYTE> sealed;
    ASSERT_TRUE(QxProtectText("pa\xc3\x9fword", sealed));
    CString back;
    ASSERT_TRUE(QxUnprotectText(sealed, back));
    EXPECT_EQ(back, "pa\xc3\x9fword");
    sealed[sealed.size() / 2] ^= 0x80;
    EXPECT_FALSE(QxUnprotectText(sealed, back));
}

TEST(DataProtectionTest, ASecondProcessReadsTheFirstsValue)
{
    TempRegistry registry;
    Blob sealed;
    ASSERT_TRUE(Protect("shared secret", sealed));
    qxtest::TempFolder folder;
    const std::string valueFile = folder / "value";
    qxtest::WriteBytes(valueFile, sealed.str());
    ProcessStartOptions o;
    o.wait = true;
    o.timeoutMs = 60000;
    o.environment = {{kChildValueFile, CString(valueFile)}, {kChildExpected, "shared secret"}};
    char self[4096] = {};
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
