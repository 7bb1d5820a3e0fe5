/*
 * Stores and reads one DWORD per task name under the current user's registry key.
 */
#include "foundation/system/TaskCrashChecker.h"

#include "foundation/system/RegistryAccess.h"

BOOL CTaskCrashChecker::Write(DWORD value) const
{
    CRegKeyExt key(HKEY_CURRENT_USER);
    return key.WriteDWORD(kKeyPath, m_strName, value, TRUE);
}

bool CTaskCrashChecker::CheckAndReset(BOOL reset) const
{
    CRegKeyExt key(HKEY_CURRENT_USER);
    const DWORD value = key.ReadDWORD(kKeyPath, m_strName, static_cast<DWORD>(0));
    // The value was read first, so clearing the marker cannot change the answer.
    if (reset) Write(0);
    return value == 0;
}
