/*
 * Fills the profile at start-up, with the stored data folder as the mark that this is done; the
 * older key is deleted last, after its values have been read.
 */
#include "fetchdesk/FetchdeskSettings.h"

#include "foundation/files/PathHelpers.h"
#include "foundation/system/RegistryAccess.h"
#include "platform/core/Registry.h"
#include "platform/module/Profile.h"

void LoadFetchdeskSettings()
{
    using namespace fdsettings;
    if (!GetProfileString(kSection, kDataDirectory, "").IsEmpty()) return;
    CRegKeyExt legacy(HKEY_CURRENT_USER);
    CString folder = legacy.ReadString(kLegacySettings, kDataDirectory, "");
    if (folder.IsEmpty()) folder = GetMyDocumentsFolder();
    // Trailing separators go, but a lone one stays: "/data//" becomes "/data", while "/" is kept.
    while (folder.GetLength() > 1 && (folder.Right(1) == "\\" || folder.Right(1) == "/"))
        folder = folder.Left(folder.GetLength() - 1);
    // A profile that cannot be written keeps its settings as they are; the older key stays too.
    if (!WriteProfileString(kSection, kDataDirectory, folder)) return;

    BYTE* placement = nullptr;
    DWORD bytes = 0;
    if (legacy.ReadBinary(kLegacySettings, kMainWndPos, &placement, &bytes) && bytes == kPlacementBytes)
        WriteProfileBinary(kSection, kMainWndPos, placement, kPlacementBytes);
    // The buffer from ReadBinary is freed here whether or not its size matched.
    delete[] placement;
    legacy.Close();
    ::RegDeleteTree(HKEY_CURRENT_USER, kLegacyKey);
}
