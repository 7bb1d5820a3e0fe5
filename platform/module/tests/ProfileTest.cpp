/*
 * Checks the profile functions, which keep settings in the registry under a key named after the
 * company and the current module. Each test makes a module state current with AFX_MANAGE_STATE,
 * calls SetRegistryKey, then writes and reads entries. The order matters, because the key belongs
 * to the module that is current at the time of the call.
 */
#include "platform/module/Profile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "platform/core/Registry.h"
#include "platform/core/tests/TempRegistry.h"

namespace {

// A new fixture is built for each test, so entries written by one test go into that test's own
// m_store.
class Profile : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_module.m_strModuleName = "ZEVA";
        m_module.m_strAppName = "ZEVA";
        m_server.m_strModuleName = "Tickerbook";
        m_server.m_strAppName = "Tickerbook";
    }
    // Opens the key for reading and closes it again, so that looking for a key does not create it.
    static bool KeyExists(const char* path)
    {
        HKEY key;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
        RegCloseKey(key);
        return true;
    }

    TempRegistry m_store;
    AFX_MODULE_STATE m_module, m_server;
};

// Both modules write the same section and entry with different values, so a shared key would make
// the last read give 2 in place of 1.
TEST_F(Profile, EachModuleHasItsOwnKey)
{
    {
        AFX_MANAGE_STATE(&m_module);
        SetRegistryKey("Quarvex Tech");
        EXPECT_EQ(GetAppRegistryKeyPath(), "Software\\Quarvex Tech\\ZEVA");
        EXPECT_TRUE(WriteProfileInt("Settings", "DebugModeTracer", 1));
    }
    {
        AFX_MANAGE_STATE(&m_server);
        SetRegistryKey("Quarvex Tech");
        EXPECT_TRUE(WriteProfileInt("Settings", "DebugModeTracer", 2));
        EXPECT_EQ(GetProfileInt("Settings", "DebugModeTracer", 0), 2u);
    }
    {
        AFX_MANAGE_STATE(&m_module);
        // Lower-case names find the entry that was written in mixed case.
        EXPECT_EQ(GetProfileInt("settings", "debugmodetracer", 0), 1u);
    }
    // Reads past the profile functions, straight from the registry, to prove the path and the
    // DWORD type of the stored entry.
    DWORD value = 0, size = sizeof value;
    EXPECT_EQ(RegGetValue(HKEY_CURRENT_USER, "Software\\Quarvex Tech\\Tickerbook\\Settings",
                          "DebugModeTracer", RRF_RT_REG_DWORD, nullptr, &value, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(value, 2u);
}

TEST_F(Profile, EntriesRoundTripAndAbsentOnesGiveDefaults)
{
    AFX_MANAGE_STATE(&m_module);
    SetRegistryKey("Quarvex Tech");
    EXPECT_EQ(GetProfileInt("Settings", "LGBckGnd", 270), 270u);
    EXPECT_EQ(GetProfileString("Settings", "DataDirectory", "/data"), "/data");
    EXPECT_EQ(GetProfileString("Settings", "DataDirectory"), "");
    // Deliberately wrong start values: the failing read has to overwrite them with null and 0.
    BYTE* data = reinterpret_cast<BYTE*>(1);
    UINT bytes = 9;
    EXPECT_FALSE(GetProfileBinary("Settings", "MainWndPos", &data, &bytes));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(bytes, 0u);
    EXPECT_FALSE(KeyExists("Software\\Quarvex Tech\\ZEVA")) << "reading created nothing";

    BYTE placement[44];
    // Gives 255, 250 and so on down to 40, none of them zero. The zero planted at index 10 then
    // shows that binary data is not cut off like a string.
    for (int i = 0; i < 44; ++i)
        placement[i] = static_cast<BYTE>(255 - i * 5);
    placement[10] = 0;
    ASSERT_TRUE(WriteProfileBinary("Settings", "MainWndPos", placement, sizeof placement));
    ASSERT_TRUE(WriteProfileInt("Settings", "MarketTimeOffset", -3600));
    ASSERT_TRUE(WriteProfileString("Settings", "DataDirectory", "/home/u/it's \"here\""));

    ASSERT_TRUE(GetProfileBinary("Settings", "MainWndPos", &data, &bytes));
    // The pointer overload allocates the buffer with new[] and the caller must free it.
    const std::unique_ptr<BYTE[]> owned(data);
    ASSERT_EQ(bytes, 44u);
    EXPECT_EQ(memcmp(data, placement, 44), 0);
    std::vector<BYTE> copy;
    ASSERT_TRUE(GetProfileBinary("Settings", "MainWndPos", copy));
    EXPECT_EQ(copy, std::vector<BYTE>(placement, placement + 44));
    // GetProfileInt returns an unsigned value, so -3600 arrives as 4294963696 and the cast turns
    // it back.
    EXPECT_EQ(static_cast<int>(GetProfileInt("Settings", "MarketTimeOffset", 0)), -3600);
    EXPECT_EQ(GetProfileString("Settings", "DataDirectory"), "/home/u/it's \"here\"");
}

// Values are not converted between types: the string "12" does not read as the number 12, nor the
// number as text or bytes.
TEST_F(Profile, EntriesOfAnotherTypeGiveDefaults)
{
    AFX_MANAGE_STATE(&m_module);
    SetRegistryKey("Quarvex Tech");
    ASSERT_TRUE(WriteProfileString("Settings", "Number", "12"));
    ASSERT_TRUE(WriteProfileInt("Settings", "Text", 12));
    EXPECT_EQ(GetProfileInt("Settings", "Number", 5), 5u);
    EXPECT_EQ(GetProfileString("Settings", "Text", "dflt"), "dflt");
    std::vector<BYTE> data;
    EXPECT_FALSE(GetProfileBinary("Settings", "Text", data));
}

// A null value removes one entry and leaves its neighbour; a null entry name removes the whole
// section and leaves other sections alone.
TEST_F(Profile, NullEntryDeletesTheSectionAndNullValueTheEntry)
{
    AFX_MANAGE_STATE(&m_module);
    SetRegistryKey("Quarvex Tech");
    ASSERT_TRUE(WriteProfileString("Messages", "First", "1"));
    ASSERT_TRUE(WriteProfileString("Messages", "Second", "2"));
    ASSERT_TRUE(WriteProfileString("Other", "Kept", "3"));

    EXPECT_TRUE(WriteProfileString("Messages", "First", nullptr));
    EXPECT_EQ(GetProfileString("Messages", "First", "gone"), "gone");
    EXPECT_EQ(GetProfileString("Messages", "Second"), "2");
    EXPECT_FALSE(WriteProfileString("Messages", "First", nullptr)) << "nothing left to delete";

    EXPECT_TRUE(WriteProfileString("Messages", nullptr, nullptr));
    EXPECT_FALSE(KeyExists("Software\\Quarvex Tech\\ZEVA\\Messages"));
    EXPECT_EQ(GetProfileString("Other", "Kept"), "3");
}

// Without SetRegistryKey the path is empty, writes fail and reads give the default. The last check
// shows that the failed write left no key behind.
TEST_F(Profile, WithoutARegistryKeyThereIsNoProfile)
{
    AFX_MANAGE_STATE(&m_module);
    EXPECT_EQ(GetAppRegistryKeyPath(), "");
    EXPECT_FALSE(WriteProfileInt("Settings", "X", 1));
    EXPECT_EQ(GetProfileInt("Settings", "X", 7), 7u);
    EXPECT_FALSE(KeyExists("Software"));
}

} // namespace
