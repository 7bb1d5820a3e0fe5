// The per-user data protection that stored secrets go through (the mail and upload passwords,
// the brokerage account): AES-256-GCM under a random key of the user's own. Where the desktop
// session offers a keyring (the Secret Service on the session bus that DBUS_SESSION_BUS_ADDRESS
// names) the key is kept there, one per settings store, and a key found in the file is moved
// there; without one it is kept in a file of mode 0600 beside the settings store. A protected
// value read back by another user, with another key, with other entropy or after any change
// fails cleanly. Nothing here logs a value.
#pragma once

#include <string>
#include <vector>

#include "platform/core/String.h"
#include "platform/core/wintypes.h"

struct DATA_BLOB {
    DWORD cbData;
    BYTE* pbData;
};
using CRYPT_INTEGER_BLOB = DATA_BLOB;
using PDATA_BLOB = DATA_BLOB*;
struct CRYPTPROTECT_PROMPTSTRUCT;

#define CRYPTPROTECT_UI_FORBIDDEN 0x1u
#define CRYPTPROTECT_LOCAL_MACHINE 0x4u // there is no machine-wide key: refused

using HLOCAL = void*;
// Frees the output blob and description of the two functions below; answers NULL.
HLOCAL LocalFree(HLOCAL memory);

// The blob in out->pbData is freed with LocalFree. FALSE with the last error set:
// ERROR_INVALID_PARAMETER for a missing argument or an unknown flag, ERROR_ACCESS_DENIED when
// the key file cannot be made or is not the user's own private regular file.
BOOL CryptProtectData(DATA_BLOB* dataIn, LPCSTR description, DATA_BLOB* optionalEntropy, PVOID reserved,
                      CRYPTPROTECT_PROMPTSTRUCT* prompt, DWORD flags, DATA_BLOB* dataOut);
// ERROR_INVALID_DATA for a value that does not authenticate; ERROR_FILE_NOT_FOUND when the user
// has no key yet. *description, when asked for, is freed with LocalFree.
BOOL CryptUnprotectData(DATA_BLOB* dataIn, LPSTR* description, DATA_BLOB* optionalEntropy, PVOID reserved,
                        CRYPTPROTECT_PROMPTSTRUCT* prompt, DWORD flags, DATA_BLOB* dataOut);

// The key file, used where the session has no keyring: the settings store's path with ".key"
// appended.
std::string QxDataProtectionKeyPath();

// Byte-vector forms for callers that store the value themselves. The plain text is wiped from
// the working buffers before they are freed.
bool QxProtectText(const CString& plain, std::vector<BYTE>& protectedValue);
bool QxUnprotectText(const std::vector<BYTE>& protectedValue, CString& plain);
