// Secrets in the application profile (the SMTP and upload passwords, the brokerage account):
// written as a binary value protected for the current user; a value still in the older
// scrambled text form is read and then rewritten protected.
#pragma once

#include "platform/core/String.h"
#include "platform/core/wintypes.h"

// The plain text, or empty when the entry is missing or cannot be opened with this user's key
// (the user then enters it again).
CString GetProtectedProfileString(LPCSTR section, LPCSTR entry);
// Writing or deleting leaves no earlier value of the entry in any of the settings store's files.
BOOL WriteProtectedProfileString(LPCSTR section, LPCSTR entry, const CString& text);
BOOL DeleteProtectedProfileString(LPCSTR section, LPCSTR entry);
