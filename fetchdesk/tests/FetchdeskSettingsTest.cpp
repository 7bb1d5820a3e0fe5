// The move of an older installation's settings at start-up.
#include "fetchdesk/FetchdeskSettings.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "foundation/files/PathHelpers.h"
#include "foundation/system/RegistryAccess.h"
#include "platform/core/Registry.h"
#include "platform/core/tests/TempRegistry.h"
#include "platform/module/Profile.h"

namespace {

// A pattern that changes from byte to byte (3, 10, 17 and so on), so that a shifted, cut or zeroed
// copy does not compare equal.
std::vector<BYTE> Bytes(size_t count)
{
    std::vector<BYTE> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<BYTE>(i * 7 + 3);
    return bytes;
}

// Writes with plain registry calls, since the profile functions work under the program's current
// key and not the legacy one. A null key after a failed creation is not used: the ASSERT returns
// first.
void WriteLegacyPlacement(const std::vector<BYTE>& bytes)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, fdsettings::kLegacySettings, 0, nullptr, 0, KEY_WRITE,
                             nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueEx(key, fdsettings::kMainWndPos, 0, REG_BINARY, bytes.data(),
                            static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

// Asks for the key itself and not its values, because the move deletes the key as a whole. Opening
// does not create it, so asking leaves the registry as it was.
bool LegacyKeyExists()
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, fdsettings::kLegacyKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

TEST(FetchdeskSettings, AFirstStartTakesTheOlderInstallationsSettingsOnce)
{
    // A placement of 44 bytes is copied and one of 40 is dropped, yet the legacy key goes in both
    // cases. Once a current folder is stored nothing is taken over and the legacy key stays. In
    // the first row there was no legacy key to begin with.
    const struct {
        const char* name;
        const char* current;                   // DataDirectory already stored, or null
        const char* legacyFolder;              // or null
        std::optional<size_t> legacyPlacement; // bytes, or none
        const char* folder;                    // null: the Documents folder
        bool placementCopied;
        bool legacyDeleted;
    } cases[] = {
        {"nothing stored", nullptr, nullptr, std::nullopt, nullptr, false, true},
        {"a legacy folder and a placement", nullptr, "/old/prices\\", 44, "/old/prices", true, true},
        {"a placement of another size", nullptr, nullptr, 40, nullptr, false, true},
        {"a folder of our own", "/mine", "/old/prices", 44, "/mine", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh registry, so that nothing moved in one row is found by the next.
        TempRegistry registry;
        SetRegistryKey("Quarvex Tech");
        CRegKeyExt reg(HKEY_CURRENT_USER);
        if (c.current) {
            ASSERT_TRUE(WriteProfileString("Settings", "DataDirectory", c.current));
        }
        if (c.legacyFolder) {
            ASSERT_TRUE(reg.WriteString(fdsettings::kLegacySettings, "DataDirectory", c.legacyFolder, TRUE));
        }
        if (c.legacyPlacement) WriteLegacyPlacement(Bytes(*c.legacyPlacement));

        LoadFetchdeskSettings();

        // Stored without a trailing separator.
        CString expected = c.folder ? CString(c.folder) : GetMyDocumentsFolder();
        // Matters for the Documents folder, whose path may end in a slash; the folders in the
        // table are already written without one.
        if (expected.Right(1) == "/") expected = expected.Left(expected.GetLength() - 1);
        EXPECT_EQ(GetProfileString("Settings", "DataDirectory"), expected);
        std::vector<BYTE> placement;
        const BOOL stored = GetProfileBinary("Settings", "MainWndPos", placement);
        // A missing value and an empty one both count as not copied.
        EXPECT_EQ(stored && !placement.empty(), c.placementCopied);
        if (c.placementCopied) {
            EXPECT_EQ(placement, Bytes(44)) << "byte for byte";
        }
        EXPECT_EQ(LegacyKeyExists(), !c.legacyDeleted);
    }
}

} // namespace
