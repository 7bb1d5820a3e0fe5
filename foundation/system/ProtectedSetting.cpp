#include "foundation/system/ProtectedSetting.h"

#include <vector>

#include "foundation/base/Scrambler.h"
#include "platform/core/DataProtection.h"
#include "platform/core/SettingsStore.h"
#include "platform/module/Profile.h"

namespace {

// The value a secret replaced is zeroed in the database but its page may still sit in the
// write-ahead log: empty the log now rather than at SQLite's next automatic checkpoint.
BOOL Scrubbed(BOOL written)
{
    if (written) CSettingsStore::Instance().Checkpoint();
    return written;
}

} // namespace

CString GetProtectedProfileString(LPCSTR section, LPCSTR entry)
{
    std::vector<BYTE> value;
    CString plain;
    if (GetProfileBinary(section, entry, value)) return QxUnprotectText(value, plain) ? plain : CString();
    const CString scrambled = GetProfileString(section, entry, "");
    if (scrambled.IsEmpty()) return CString();
    plain = UnscrambleString(scrambled);
    WriteProtectedProfileString(section, entry, plain);
    return plain;
}

BOOL WriteProtectedProfileString(LPCSTR section, LPCSTR entry, const CString& text)
{
    std::vector<BYTE> value;
    if (!QxProtectText(text, value)) return FALSE;
    return Scrubbed(WriteProfileBinary(section, entry, value.data(), static_cast<UINT>(value.size())));
}

BOOL DeleteProtectedProfileString(LPCSTR section, LPCSTR entry)
{
    return Scrubbed(WriteProfileString(section, entry, nullptr));
}
