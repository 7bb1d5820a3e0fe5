#include "foundation/system/ProtectedSetting.h"

#include <vector>

#include "foundation/base/Scrambler.h"
#include "platform/core/DataProtection.h"
#include "platform/module/Profile.h"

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
    return WriteProfileBinary(section, entry, value.data(), static_cast<UINT>(value.size()));
}
