/*
 * Stores several values for the support address in a temporary registry and checks the pair read
 * back: the trimmed address, and the contact text, which falls back to "Customer Support" when the
 * address is empty.
 */
#include "foundation/net/SupportAddress.h"

#include <gtest/gtest.h>

#include "foundation/net/WebFetchlink.h"
#include "foundation/system/RegistryAccess.h"
#include "platform/core/tests/TempRegistry.h"

TEST(SupportAddress, TheSettingNamesWhomToContact)
{
    TempRegistry registry;
    EXPECT_TRUE(GetSupportAddress().IsEmpty());
    EXPECT_EQ(GetSupportContact().str(), "Customer Support") << "no address without the setting";
    CRegKeyExt key(HKEY_CURRENT_USER);
    const struct {
        const char* stored;
        const char* address;
        const char* contact;
    } cases[] = {
        {"help@zeva.example", "help@zeva.example", "help@zeva.example"},
        {"  help@zeva.example \t", "help@zeva.example", "help@zeva.example"},
        {"   ", "", "Customer Support"},
    };
    // Every row writes the same registry value, so it replaces the one before; blanks alone count
    // as no address.
    for (const auto& c : cases) {
        ASSERT_TRUE(key.WriteString(QX_GLOBALS_KEY, QX_SUPPORT_ADDRESS_VALUE, c.stored, TRUE));
        EXPECT_EQ(GetSupportAddress().str(), c.address) << c.stored;
        EXPECT_EQ(GetSupportContact().str(), c.contact) << c.stored;
    }
}
