/*
 * Checks that a protected setting is stored as unreadable binary, reads back as the original text,
 * and leaves no trace of an earlier value in the store's files. The tests go through the protected
 * profile calls and then look beneath them, first at the raw binary value and then at the bytes of
 * the files on disk. A last test covers the defaults of the e-mail settings and when they count as
 * configured.
 */
#include "foundation/system/ProtectedSetting.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/base/Scrambler.h"
#include "foundation/net/TEmailSettings.h"
#include "platform/core/Registry.h"
#include "platform/core/tests/TempRegistry.h"
#include "platform/module/Profile.h"

namespace {

class ProtectedSettingTest : public ::testing::Test {
protected:
    // Runs after the temporary registry is in place and before a test's first profile call.
    void SetUp() override { SetRegistryKey("Quarvex Tech"); }
    TempRegistry m_registry;
};

} // namespace

TEST_F(ProtectedSettingTest, StoredAsBinaryThatHoldsNoPlainText)
{
    ASSERT_TRUE(WriteProtectedProfileString("Settings", "SMTPPassword", "hunter22"));
    std::vector<BYTE> raw;
    ASSERT_TRUE(GetProfileBinary("Settings", "SMTPPassword", raw));
    EXPECT_EQ(std::string(raw.begin(), raw.end()).find("hunter22"), std::string::npos);
    // An ordinary text read does not return the binary content but falls back to the default it
    // was given.
    EXPECT_EQ(GetProfileString("Settings", "SMTPPassword", "none"), "none"); // not a text value
    EXPECT_EQ(GetProtectedProfileString("Settings", "SMTPPassword"), "hunter22");
}

TEST_F(ProtectedSettingTest, OlderScrambledTextIsReadAndRewrittenProtected)
{
    ASSERT_TRUE(WriteProfileString("Settings", "SMTPPassword", ScrambleString("old-pass")));
    // Reading has a side effect here: the scrambled text is replaced by a protected binary value.
    // The second read below therefore starts from the new form and must give the same text.
    EXPECT_EQ(GetProtectedProfileString("Settings", "SMTPPassword"), "old-pass");
    std::vector<BYTE> raw;
    ASSERT_TRUE(GetProfileBinary("Settings", "SMTPPassword", raw));
    EXPECT_EQ(GetProtectedProfileString("Settings", "SMTPPassword"), "old-pass");
}

TEST_F(ProtectedSettingTest, MissingOrForeignValuesReadEmpty)
{
    // A missing value and one that cannot be unprotected both read as empty, so a caller cannot
    // tell them apart by the result.
    EXPECT_EQ(GetProtectedProfileString("Settings", "SMTPPassword"), "");
    // A binary value of 37 bytes that WriteProtectedProfileString did not produce.
    const BYTE foreign[] = {'Q', 'X', 'D', 'P', 1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                            16,  17,  18,  19,  20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33};
    ASSERT_TRUE(WriteProfileBinary("Settings", "SMTPPassword", foreign, sizeof foreign));
    EXPECT_EQ(GetProtectedProfileString("Settings", "SMTPPassword"), "");
}

namespace {

// Every byte of the store's files, the database and its write-ahead log and index.
std::string StoreFileBytes(const std::string& db)
{
    std::string all;
    // A side file that does not exist adds nothing to the result, so the search works whether or
    // not the log is present.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::ifstream in(db + suffix, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        all += s.str();
    }
    return all;
}

std::string ProtectedBytes(const char* entry)
{
    std::vector<BYTE> raw;
    // An expectation and not an assertion, because the function returns a value. After a failure
    // the result is empty, and the caller's length check stops the test.
    EXPECT_TRUE(GetProfileBinary("Settings", entry, raw));
    return std::string(raw.begin(), raw.end());
}

} // namespace

TEST_F(ProtectedSettingTest, AnEarlierSecretLeavesNoBytesInTheStoresFiles)
{
    // A case runs in a fixed order: first stores a value and returns its stored bytes, change
    // replaces or removes it, and now is the text read afterwards.
    struct Case {
        const char* what;
        // Stores the first value and answers the bytes that must not survive it.
        std::function<std::string()> first;
        std::function<void()> change;
        const char* now; // what reads back afterwards
    };
    const Case cases[] = {
        {"scrambled text rewritten protected",
         [] {
             // Scrambled once and kept, so the bytes searched for are exactly those that were
             // written.
             const CString scrambled = ScrambleString("old-scrambled-pass");
             EXPECT_TRUE(WriteProfileString("Settings", "SMTPPassword", scrambled));
             return std::string(scrambled.GetString());
         },
         [] { EXPECT_EQ(GetProtectedProfileString("Settings", "SMTPPassword"), "old-scrambled-pass"); },
         "old-scrambled-pass"},
        {"protected value replaced",
         [] {
             // The search is for the protected bytes as stored, since the plain text is not in the
             // files to begin with.
             EXPECT_TRUE(WriteProtectedProfileString("Settings", "SMTPPassword", "first-secret"));
             return ProtectedBytes("SMTPPassword");
         },
         [] { EXPECT_TRUE(WriteProtectedProfileString("Settings", "SMTPPassword", "second-secret")); },
         "second-secret"},
        {"protected value deleted",
         [] {
             EXPECT_TRUE(WriteProtectedProfileString("Settings", "SMTPPassword", "doomed-secret"));
             return ProtectedBytes("SMTPPassword");
         },
         [] { EXPECT_TRUE(DeleteProtectedProfileString("Settings", "SMTPPassword")); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Other settings around the secret, so that its page is shared as it is in real use.
        for (int i = 0; i < 20; ++i)
            WriteProfileInt("Settings", ("Neighbour" + std::to_string(i)).c_str(), i);
        const std::string old = c.first();
        // An empty string would be found anywhere, and a very short one could match by chance, so
        // neither would prove anything.
        ASSERT_GE(old.size(), 8u);
        ASSERT_NE(StoreFileBytes(m_registry.Path()).find(old), std::string::npos); // the search finds it
        // In the first case this is merely a read, whose rewriting has to clear the old text from
        // the files as well.
        c.change();
        EXPECT_EQ(StoreFileBytes(m_registry.Path()).find(old), std::string::npos);
        EXPECT_EQ(GetProtectedProfileString("Settings", "SMTPPassword"), c.now);
        // Removes what the case left behind, so the next one starts without a value.
        DeleteProtectedProfileString("Settings", "SMTPPassword");
    }
}

TEST(TEmailSettingsTest, DefaultsAndConfiguredRule)
{
    TEmailSettings s;
    EXPECT_EQ(s.m_nSecondPort, 110);
    EXPECT_EQ(s.EmailSMTPPort, 25);
    EXPECT_FALSE(s.eMailingCellPhone);
    EXPECT_FALSE(s.SMTPRequiresAuth);
    // Both server and address are needed; either one alone does not count as configured. The
    // object is reused, so each case sets both fields.
    const struct {
        const char* server;
        const char* address;
        BOOL configured;
    } cases[] = {{"", "", FALSE},
                 {"smtp.example.org", "", FALSE},
                 {"", "me@example.org", FALSE},
                 {"10.0.0.1", "me@example.org", TRUE}};
    for (const auto& c : cases) {
        s.EmailSMTPServer = c.server;
        s.EmailAddress = c.address;
        EXPECT_EQ(s.IsConfigured(), c.configured) << c.server << " " << c.address;
    }
}
