/*
 * Exercises registry access through CRegKeyExt, the path-joining CRegistrySection and the access
 * record built by CWorldAccessSecurity. Many checks write by one route and look by another,
 * wrapper against platform call, so an error shared by the wrapper's reader and writer still
 * shows. Reads and writes open a key for one call only, while OpenKey and DeleteValue with a path
 * leave it held for the calls that follow. The tests reuse the same key path and count on it being
 * absent at their start, which the fixture's registry member has to provide.
 */
#include "foundation/system/RegistryAccess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/tests/TempRegistry.h"

namespace {

// The trailing backslash is deliberate input: it lets a test append a sub key directly, and it
// makes the wrapper cope with a path that ends in a separator.
const char* const kKey = "Software\\Quarvex Tech\\RegistryAccessTest\\";

// Asks the platform directly, so the wrapper under test has no part in the answer. Any failure to
// open counts as absent, and the handle is closed at once so that the probe holds nothing open.
bool KeyExists(HKEY root, const char* path)
{
    HKEY key = nullptr;
    const LONG rc = RegOpenKeyEx(root, path, 0, KEY_READ, &key);
    if (rc == ERROR_SUCCESS) RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

// The stored type and bytes of a value, read with the platform's own calls.
bool StoredValue(HKEY root, const char* path, const char* name, DWORD& type, std::vector<BYTE>& data)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    DWORD size = 0;
    // The first query passes no buffer and only learns the type and the size. The second one fills
    // a buffer of exactly that size.
    LONG rc = RegQueryValueEx(key, name, nullptr, &type, nullptr, &size);
    data.assign(size, 0);
    if (rc == ERROR_SUCCESS) rc = RegQueryValueEx(key, name, nullptr, &type, data.data(), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

// GoogleTest builds a new fixture object for each test, so the registry member is constructed
// before the test body and destroyed after it.
class RegistryAccess : public ::testing::Test {
protected:
    TempRegistry registry;
};

TEST_F(RegistryAccess, ReadingAMissingKeyGivesTheDefaultAndCreatesNothing)
{
    // Two levels are missing, so a read that created only the parent would be caught as well.
    const std::string missing = std::string(kKey) + "Missing\\Deeper\\";
    CRegKeyExt key(HKEY_CURRENT_USER);
    EXPECT_EQ(key.ReadDWORD(missing.c_str(), "Value", DWORD{77}), 77u);
    // A plain int default must come back with its sign, where the line above uses an unsigned
    // default.
    EXPECT_EQ(key.ReadDWORD(missing.c_str(), "Value", -5), -5);
    EXPECT_EQ(key.ReadString(missing.c_str(), "Value", "fallback"), "fallback");
    BYTE* data = nullptr;
    DWORD size = 99;
    EXPECT_FALSE(key.ReadBinary(missing.c_str(), "Value", &data, &size));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(CRegKeyExt(HKEY_LOCAL_MACHINE).ReadDWORD("SOFTWARE\\Quarvex Tech\\Nothing", "V", DWORD{1}), 1u);

    // Neither the full path nor its parents may have appeared as a side effect of the reads above.
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, missing.c_str()));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kKey));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quarvex Tech"));
    EXPECT_EQ(key.GetOpenKey(), nullptr);
}

TEST_F(RegistryAccess, AMissingValueInAnExistingKeyGivesTheDefault)
{
    CRegKeyExt key(HKEY_CURRENT_USER);
    ASSERT_TRUE(key.WriteDWORD(kKey, "Present", 1, TRUE));
    EXPECT_EQ(key.ReadDWORD(kKey, "Absent", DWORD{0xABCD}), 0xABCDu);
    EXPECT_EQ(key.ReadString(kKey, "Absent", "dflt"), "dflt");
    // A null default is accepted and reads as an empty string.
    EXPECT_EQ(key.ReadString(kKey, "Absent", nullptr), "");
}

TEST_F(RegistryAccess, WritersCreateAMissingKeyOnlyWithTheCreateFlag)
{
    // One path ends in a backslash and the other does not; both must name the same kind of key in
    // either root.
    struct Case {
        HKEY root;
        const char* path;
    } cases[] = {
        {HKEY_CURRENT_USER, "Software\\Quarvex Tech\\RegistryAccessTest\\Made\\"},
        {HKEY_LOCAL_MACHINE, "SOFTWARE\\Quarvex Tech\\RegistryAccessTest\\Made"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CRegKeyExt key(c.root);
        EXPECT_FALSE(key.WriteDWORD(c.path, "Count", 3, FALSE));
        EXPECT_FALSE(key.WriteString(c.path, "Name", "x", FALSE));
        // This has to be checked before the writes with the flag, which would hide a key made by
        // the refused ones.
        EXPECT_FALSE(KeyExists(c.root, c.path));

        // The levels above the last one are created along with it.
        EXPECT_TRUE(key.WriteDWORD(c.path, "Count", 3, TRUE));
        EXPECT_TRUE(KeyExists(c.root, c.path));
        EXPECT_EQ(key.ReadDWORD(c.path, "Count", DWORD{0}), 3u);
        // Once the key exists, writing needs no flag.
        EXPECT_TRUE(key.WriteString(c.path, "Name", "x", FALSE));
        EXPECT_EQ(key.ReadString(c.path, "Name", ""), "x");
        EXPECT_EQ(key.GetOpenKey(), nullptr);
    }
}

TEST_F(RegistryAccess, ValuesAreStoredAsDwordAndZeroTerminatedString)
{
    CRegKeyExt key(HKEY_CURRENT_USER);
    ASSERT_TRUE(key.WriteDWORD(kKey, "Number", 0xDEADBEEF, TRUE));
    ASSERT_TRUE(key.WriteString(kKey, "Text", "Quarvex Tech", TRUE));
    ASSERT_TRUE(key.WriteString(kKey, "Empty", "", TRUE));

    DWORD type = 0;
    std::vector<BYTE> data;
    ASSERT_TRUE(StoredValue(HKEY_CURRENT_USER, kKey, "Number", type, data));
    EXPECT_EQ(type, REG_DWORD);
    // The lowest byte comes first: 0xDEADBEEF is stored as EF BE AD DE.
    EXPECT_EQ(data, (std::vector<BYTE>{0xEF, 0xBE, 0xAD, 0xDE}));
    ASSERT_TRUE(StoredValue(HKEY_CURRENT_USER, kKey, "Text", type, data));
    EXPECT_EQ(type, REG_SZ);
    // The text has 12 characters and is stored as 13 bytes. The explicit length makes the expected
    // string include the literal's own zero.
    EXPECT_EQ(std::string(data.begin(), data.end()), std::string("Quarvex Tech", 13));

    EXPECT_EQ(key.ReadDWORD(kKey, "Number", DWORD{0}), 0xDEADBEEFu);
    // The same four bytes read as a signed number: 0xDEADBEEF becomes -559038737.
    EXPECT_EQ(key.ReadDWORD(kKey, "Number", 0), static_cast<int>(0xDEADBEEF));
    EXPECT_EQ(key.ReadString(kKey, "Text", "dflt"), "Quarvex Tech");
    // A stored empty string is a value, so the default must not replace it.
    EXPECT_EQ(key.ReadString(kKey, "Empty", "dflt"), "");
    // A value that does not fit four bytes is not a number.
    EXPECT_EQ(key.ReadDWORD(kKey, "Text", DWORD{9}), 9u);
}

TEST_F(RegistryAccess, AStringWithoutItsZeroReadsWhole)
{
    const char text[] = {'a', 'b', 'c'};
    // The platform call is used here because WriteString would store the closing zero. Three bytes
    // go in without one, and the reader has to end the text itself.
    ASSERT_EQ(RegSetKeyValue(HKEY_CURRENT_USER, kKey, "Raw", REG_SZ, text, sizeof(text)), ERROR_SUCCESS);
    // The array holds six bytes, counting the literal's own zero, and all six are stored. The read
    // must stop after two.
    const char stopped[] = "ab\0cd";
    ASSERT_EQ(RegSetKeyValue(HKEY_CURRENT_USER, kKey, "Stopped", REG_BINARY, stopped, sizeof(stopped)),
              ERROR_SUCCESS);
    CRegKeyExt key(HKEY_CURRENT_USER);
    EXPECT_EQ(key.ReadString(kKey, "Raw", ""), "abc");
    // The stored type is not looked at; the text ends at its first zero byte.
    EXPECT_EQ(key.ReadString(kKey, "Stopped", ""), "ab");
}

TEST_F(RegistryAccess, StringsWithPercentSignsAreExpandedFromTheEnvironment)
{
    // Both variables are put into a known state, so the outcome does not depend on the environment
    // the tests are started from.
    setenv("QX_REGACCESS_DIR", "/srv/zeva", 1);
    unsetenv("QX_REGACCESS_UNSET");
    // Expansion applies to REG_SZ as well as REG_EXPAND_SZ. It is plain text replacement, which is
    // why the second row keeps its double slash. An unset name, a lone percent sign and an empty
    // pair of them stay as stored.
    struct Case {
        const char* stored;
        DWORD type;
        const char* read;
    } cases[] = {
        {"%QX_REGACCESS_DIR%/logs", REG_SZ, "/srv/zeva/logs"},
        {"%QX_REGACCESS_DIR%/a/%QX_REGACCESS_DIR%", REG_EXPAND_SZ, "/srv/zeva/a//srv/zeva"},
        {"no variables here", REG_SZ, "no variables here"},
        {"%QX_REGACCESS_UNSET%/x", REG_SZ, "%QX_REGACCESS_UNSET%/x"},
        {"100% sure", REG_SZ, "100% sure"},
        {"%%", REG_SZ, "%%"},
    };
    CRegKeyExt key(HKEY_CURRENT_USER);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        ASSERT_EQ(RegSetKeyValue(HKEY_CURRENT_USER, kKey, "Path", c.type, c.stored,
                                 static_cast<DWORD>(strlen(c.stored) + 1)),
                  ERROR_SUCCESS);
        EXPECT_EQ(key.ReadString(kKey, "Path", ""), c.read);
    }
    unsetenv("QX_REGACCESS_DIR");
}

TEST_F(RegistryAccess, BinaryValuesReadBackInANewBufferWithRoomForAZero)
{
    // The bytes run from 255 down to 40 in steps of 5. All are different and none is zero, so a
    // shifted or shortened copy shows, and the zero checked at index 44 cannot come from the data.
    BYTE placement[44];
    for (size_t i = 0; i < sizeof(placement); ++i)
        placement[i] = static_cast<BYTE>(0xFF - i * 5);
    ASSERT_EQ(RegSetKeyValue(HKEY_CURRENT_USER, kKey, "Placement", REG_BINARY, placement, sizeof(placement)),
              ERROR_SUCCESS);

    CRegKeyExt key(HKEY_CURRENT_USER);
    BYTE* data = nullptr;
    DWORD size = 0;
    // ReadBinary allocates the buffer when the pointer passed in is null. The caller owns it and
    // frees it with delete[].
    ASSERT_TRUE(key.ReadBinary(kKey, "Placement", &data, &size));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 44u);
    EXPECT_EQ(std::memcmp(data, placement, sizeof(placement)), 0);
    // The extra zero lies just past the reported size of 44 and is not counted in it.
    EXPECT_EQ(data[44], 0);

    // A buffer the caller still holds is never overwritten.
    BYTE* held = data;
    EXPECT_FALSE(key.ReadBinary(kKey, "Placement", &held, &size));
    EXPECT_EQ(held, data);
    delete[] data;

    // The pointer must be null again, or the call would fail because of the held buffer and the
    // missing value would go untested.
    data = nullptr;
    EXPECT_FALSE(key.ReadBinary(kKey, "NoSuchValue", &data, &size));
    EXPECT_EQ(data, nullptr);
}

TEST_F(RegistryAccess, AnEmptyBinaryValueReadsAsAZeroLengthBuffer)
{
    ASSERT_EQ(RegSetKeyValue(HKEY_CURRENT_USER, kKey, "Nothing", REG_BINARY, nullptr, 0), ERROR_SUCCESS);
    BYTE* data = nullptr;
    DWORD size = 7;
    // The reader is a temporary that is gone after this statement, so the buffer must not depend
    // on it.
    ASSERT_TRUE(CRegKeyExt(HKEY_CURRENT_USER).ReadBinary(kKey, "Nothing", &data, &size));
    EXPECT_EQ(size, 0u);
    // An empty value succeeds with a real buffer of size 0, unlike a missing value, and it must
    // still be freed.
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data[0], 0);
    delete[] data;
}

TEST_F(RegistryAccess, DeletingValues)
{
    CRegKeyExt key(HKEY_CURRENT_USER);
    // Without a path the deletion works on the held key, and here none is held yet.
    EXPECT_EQ(key.DeleteValue("Anything"), ERROR_INVALID_HANDLE);
    EXPECT_EQ(key.DeleteValue("Software\\Quarvex Tech\\NoSuchKey", "Anything"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key.GetOpenKey(), nullptr);

    ASSERT_TRUE(key.WriteDWORD(kKey, "A", 1, TRUE));
    ASSERT_TRUE(key.WriteDWORD(kKey, "B", 2, TRUE));
    EXPECT_EQ(key.DeleteValue(kKey, "A"), ERROR_SUCCESS);
    // The key stays open for the next deletion.
    ASSERT_NE(key.GetOpenKey(), nullptr);
    // No path is given: this relies on the key left open by the deletion of A.
    EXPECT_EQ(key.DeleteValue("B"), ERROR_SUCCESS);
    // The code tells a missing value from a missing handle, so the key is still held after a
    // successful deletion.
    EXPECT_EQ(key.DeleteValue("B"), ERROR_FILE_NOT_FOUND);

    CRegKeyExt reader(HKEY_CURRENT_USER);
    // The stored numbers were 1 and 2, so reading the default 0 means that the values are gone.
    EXPECT_EQ(reader.ReadDWORD(kKey, "A", DWORD{0}), 0u);
    EXPECT_EQ(reader.ReadDWORD(kKey, "B", DWORD{0}), 0u);
}

TEST_F(RegistryAccess, OpenKeyKeepsTheKeyOpenAndAFailedOpenKeepsTheHeldOne)
{
    CRegKeyExt key(HKEY_CURRENT_USER);
    ASSERT_TRUE(key.WriteDWORD(kKey, "A", 1, TRUE));
    EXPECT_EQ(key.OpenKey("Software\\Quarvex Tech\\Missing", KEY_READ, FALSE), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key.GetOpenKey(), nullptr);

    // Write access is asked for because the held key is used for a deletion further down.
    ASSERT_EQ(key.OpenKey(kKey, KEY_READ | KEY_WRITE, FALSE), ERROR_SUCCESS);
    const HKEY held = key.GetOpenKey();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(key.OpenOrCreateKey(HKEY_CURRENT_USER, "Software\\Quarvex Tech\\Missing", KEY_READ, FALSE),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key.GetOpenKey(), held);
    // Deleting through the held key shows that it still works, not merely that the handle has the
    // same number.
    EXPECT_EQ(key.DeleteValue("A"), ERROR_SUCCESS);

    // A successful open replaces the held key. The path's closing backslash does not become part
    // of the key's name, as the last check shows.
    EXPECT_EQ(key.OpenKey("Software\\Quarvex Tech\\Created\\", KEY_WRITE, TRUE), ERROR_SUCCESS);
    EXPECT_NE(key.GetOpenKey(), nullptr);
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "Software\\Quarvex Tech\\Created"));
}

TEST_F(RegistryAccess, SectionPathsAreTheBaseFollowedByTheSubKey)
{
    // The base and the sub key are joined as they stand, so one of them has to bring the
    // separator. Here the base ends with it; the next test starts the sub key with it.
    CRegistrySection section("Software\\Quarvex Tech\\");
    EXPECT_TRUE(section.WriteSettingDWORD("Globals\\", "OfflineMode", 1));
    EXPECT_EQ(
        CRegKeyExt(HKEY_CURRENT_USER).ReadDWORD("Software\\Quarvex Tech\\Globals", "OfflineMode", DWORD{0}),
        1u);
    EXPECT_EQ(section.ReadSettingDWORD("Globals\\", "OfflineMode", 0), 1u);
    EXPECT_EQ(section.ReadSettingDWORD("Globals\\", "Missing", 42), 42u);
    ASSERT_TRUE(
        CRegKeyExt(HKEY_CURRENT_USER).WriteString("Software\\Quarvex Tech\\Globals", "Name", "n", TRUE));
    EXPECT_EQ(section.ReadSettingString("Globals", "Name", ""), "n");
    EXPECT_EQ(section.ReadSettingString("Globals", "Missing", "d"), "d");
}

TEST_F(RegistryAccess, SixtyFourBitSettingsKeepTheirLowThirtyTwoBitsWithTheirSign)
{
    CRegistrySection section("Software\\Quarvex Tech\\RegistryAccessTest");
    // The value is cut to its low 32 bits and bit 31 then becomes the sign. So 0x80000000 reads as
    // -2147483648, and 5000000000 loses 4294967296 and reads as 705032704.
    struct Case {
        LONGLONG written;
        LONGLONG read;
    } cases[] = {
        {0x80000000LL, -2147483648LL},
        {0xFFFFFFFFLL, -1},
        {-1, -1},
        {5000000000LL, 705032704LL},
        {0x7FFFFFFFLL, 0x7FFFFFFFLL},
        {-2147483648LL, -2147483648LL},
        {0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        ASSERT_TRUE(section.SetInt64("\\Sizes", "Value", c.written));
        // The default 123 is none of the expected results, so a failed read cannot pass.
        EXPECT_EQ(section.GetInt64("\\Sizes", "Value", 123), c.read);
    }
    DWORD type = 0;
    std::vector<BYTE> data;
    ASSERT_TRUE(StoredValue(HKEY_CURRENT_USER, "Software\\Quarvex Tech\\RegistryAccessTest\\Sizes", "Value",
                            type, data));
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(data.size(), 4u);

    // The default is cut to 32 bits as well.
    EXPECT_EQ(section.GetInt64("\\Sizes", "Missing", 0x100000005LL), 5);
    EXPECT_EQ(section.GetInt64("\\Sizes", "Missing", -7), -7);
    EXPECT_EQ(section.GetInt64("\\Sizes", "Missing", 0x80000000LL), -2147483648LL);
}

TEST_F(RegistryAccess, TheWorldAccessRecordNamesEveryoneAndTheAdministrators)
{
    CWorldAccessSecurity security;
    const CWorldAccessSecurity::TSecurityAttributes* attributes = security.Build();
    ASSERT_NE(attributes, nullptr);
    EXPECT_NE(attributes->securityDescriptor, nullptr);
    EXPECT_FALSE(attributes->inheritHandle);
    // The entries are fetched by index below, so a wrong count has to stop the test here.
    ASSERT_EQ(security.GetEntriesUsed(), 2);
    const auto& everyone = security.GetEntry(0);
    const auto& administrators = security.GetEntry(1);
    EXPECT_EQ(everyone.accessRights, 0xF003Fu);
    EXPECT_EQ(everyone.accessMode, 2);
    EXPECT_EQ(everyone.trusteeType, 5);
    // Authority 1 with sub-authority 0 identifies everyone; authority 5 with 32 and then 544
    // identifies the administrators.
    EXPECT_EQ(everyone.identity->authority.value[5], 1);
    EXPECT_EQ(everyone.identity->subAuthorities[0], 0u);
    EXPECT_EQ(administrators.trusteeType, 2);
    EXPECT_EQ(administrators.identity->authority.value[5], 5);
    EXPECT_EQ(administrators.identity->subAuthorities[0], 32u);
    EXPECT_EQ(administrators.identity->subAuthorities[1], 544u);
    // A second build reuses what the first made.
    EXPECT_EQ(security.Build(), attributes);
    // The count stays at 2, so the second call added no entries to the list.
    EXPECT_EQ(security.GetEntriesUsed(), 2);
}

} // namespace
