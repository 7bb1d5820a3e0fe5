#include "foundation/system/ProtectedSetting.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/base/Scrambler.h"
#include "foundation/net/TEmailSettings.h"
#include "platform/core/Registry.h"
#include "platform/core/tests/TempRegistry.h"
#include "platform/module/Profile.h"

namespace {

class ProtectedSettingTest : public ::testing::Test {
protected:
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
    EXPECT_EQ(GetProfileString("Settings", "SMTPPassword", "none"), "none"); // not a text value
    EXPECT_EQ(GetProtectedProfileString("Settings", "SMTPPassword"), "hunter22");
}

TEST_F(ProtectedSettingTest, OlderScrambledTextIsReadAndRewrittenProtected)
{
    ASSERT_TRUE(WriteProfileString("Settings", "SMTPPassword", ScrambleString("old-pass")));
    EXPECT_EQ(GetProtectedProfileString("Settings", "SMTPPassword"), "old-pass");
    std::vector<BYTE> raw;
    ASSERT_TRUE(GetProfileBinary("Settings", "SMTPPassword", raw));
    EXPECT_EQ(GetProtectedProfileString("Settings", "SMTPPassword"), "old-pass");
}

TEST_F(ProtectedSettingTest, MissingOrForeignValuesReadEmpty)
{
    EXPECT_EQ(GetProtectedProfileString("Settings", "SMTPPassword"), "");
    const BYTE foreign[] = {'Q', 'X', 'D', 'P', 1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                            16,  17,  18,  19,  20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33};
    ASSERT_TRUE(WriteProfileBinary("Settings", "SMTPPassword", foreign, sizeof foreign));
    EXPECT_EQ(GetProtectedProfileString("Settings", "SMTPPassword"), "");
}

TEST(TEmailSettingsTest, DefaultsAndConfiguredRule)
{
    TEmailSettings s;
    EXPECT_EQ(s.m_nSecondPort, 110);
    EXPECT_EQ(s.EmailSMTPPort, 25);
    EXPECT_FALSE(s.eMailingCellPhone);
    EXPECT_FALSE(s.SMTPRequiresAuth);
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
