// The registry functions of the Windows form over the settings store (one SQLite database per
// user, shared by every process of the suite). Key and value names are case-insensitive and keep
// their case; enumeration is sorted case-insensitively. Opened keys are ids in a handle table: a
// closed or unknown handle gives ERROR_INVALID_HANDLE.
#pragma once

#include <functional>
#include <vector>

#include "platform/core/String.h"
#include "platform/core/wintypes.h"

using REGSAM = DWORD;
using LSTATUS = LONG;

// ---- predefined roots ------------------------------------------------------------------------
// The values of the Windows form, sign-extended to pointer size as there.
#define QX_PREDEFINED_HKEY(v) (reinterpret_cast<HKEY>(static_cast<intptr_t>(static_cast<LONG>(v))))
#define HKEY_CLASSES_ROOT QX_PREDEFINED_HKEY(0x80000000u)
#define HKEY_CURRENT_USER QX_PREDEFINED_HKEY(0x80000001u)
#define HKEY_LOCAL_MACHINE QX_PREDEFINED_HKEY(0x80000002u)
#define HKEY_USERS QX_PREDEFINED_HKEY(0x80000003u)

// ---- value types -----------------------------------------------------------------------------
#define REG_NONE 0u
#define REG_SZ 1u
#define REG_EXPAND_SZ 2u
#define REG_BINARY 3u
#define REG_DWORD 4u
#define REG_DWORD_LITTLE_ENDIAN 4u
#define REG_DWORD_BIG_ENDIAN 5u
#define REG_LINK 6u
#define REG_MULTI_SZ 7u
#define REG_QWORD 11u
#define REG_QWORD_LITTLE_ENDIAN 11u

// ---- access rights ---------------------------------------------------------------------------
// Generic and standard rights (GENERIC_READ, MAXIMUM_ALLOWED …) are accepted in masks by value.
#define KEY_QUERY_VALUE 0x0001u
#define KEY_SET_VALUE 0x0002u
#define KEY_CREATE_SUB_KEY 0x0004u
#define KEY_ENUMERATE_SUB_KEYS 0x0008u
#define KEY_NOTIFY 0x0010u
#define KEY_CREATE_LINK 0x0020u
#define KEY_WOW64_64KEY 0x0100u
#define KEY_WOW64_32KEY 0x0200u
#define KEY_WOW64_RES 0x0300u
#define KEY_READ 0x00020019u
#define KEY_WRITE 0x00020006u
#define KEY_EXECUTE 0x00020019u
#define KEY_ALL_ACCESS 0x000F003Fu

// ---- options and dispositions ----------------------------------------------------------------
#define REG_OPTION_RESERVED 0x00000000u
#define REG_OPTION_NON_VOLATILE 0x00000000u
#define REG_OPTION_VOLATILE 0x00000001u
#define REG_OPTION_CREATE_LINK 0x00000002u
#define REG_OPTION_BACKUP_RESTORE 0x00000004u
#define REG_OPTION_OPEN_LINK 0x00000008u
#define REG_CREATED_NEW_KEY 0x00000001u
#define REG_OPENED_EXISTING_KEY 0x00000002u

// ---- RegGetValue flags -----------------------------------------------------------------------
#define RRF_RT_REG_NONE 0x00000001u
#define RRF_RT_REG_SZ 0x00000002u
#define RRF_RT_REG_EXPAND_SZ 0x00000004u
#define RRF_RT_REG_BINARY 0x00000008u
#define RRF_RT_REG_DWORD 0x00000010u
#define RRF_RT_REG_MULTI_SZ 0x00000020u
#define RRF_RT_REG_QWORD 0x00000040u
#define RRF_RT_DWORD (RRF_RT_REG_BINARY | RRF_RT_REG_DWORD)
#define RRF_RT_QWORD (RRF_RT_REG_BINARY | RRF_RT_REG_QWORD)
#define RRF_RT_ANY 0x0000FFFFu
#define RRF_NOEXPAND 0x10000000u
#define RRF_ZEROONFAILURE 0x20000000u

#ifndef ERROR_UNSUPPORTED_TYPE
#define ERROR_UNSUPPORTED_TYPE 1630L
#endif

// ---- the functions ---------------------------------------------------------------------------
// Security attributes are accepted for the Windows signature and ignored: the store is one file
// of the user's own, mode 0600.
LSTATUS RegCreateKeyEx(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options, REGSAM desired,
                       const void* securityAttributes, PHKEY result, LPDWORD disposition);
LSTATUS RegCreateKey(HKEY key, LPCSTR subKey, PHKEY result);
LSTATUS RegOpenKeyEx(HKEY key, LPCSTR subKey, DWORD options, REGSAM desired, PHKEY result);
LSTATUS RegOpenKey(HKEY key, LPCSTR subKey, PHKEY result);
LSTATUS RegCloseKey(HKEY key);
LSTATUS RegFlushKey(HKEY key);

// size: in, the buffer's bytes; out, the value's bytes (a REG_SZ counts its terminating NUL
// when it was stored with one). A NULL data pointer asks for type and size only. A buffer too
// small gives ERROR_MORE_DATA with the needed size. REG_EXPAND_SZ comes back unexpanded.
LSTATUS RegQueryValueEx(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                        LPDWORD size);
LSTATUS RegSetValueEx(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LSTATUS RegDeleteValue(HKEY key, LPCSTR valueName);
// Fails with ERROR_ACCESS_DENIED on a key that has subkeys, as the Windows form does.
LSTATUS RegDeleteKey(HKEY key, LPCSTR subKey);
// Deletes the subkey with everything below it; a NULL subkey empties the key itself.
LSTATUS RegDeleteTree(HKEY key, LPCSTR subKey);
LSTATUS RegDeleteKeyValue(HKEY key, LPCSTR subKey, LPCSTR valueName);
// nameChars: in, the buffer's characters with room for the NUL; out, the name's length.
LSTATUS RegEnumKeyEx(HKEY key, DWORD index, LPSTR name, LPDWORD nameChars, LPDWORD reserved, LPSTR keyClass,
                     LPDWORD classChars, LPFILETIME lastWriteTime);
LSTATUS RegEnumKey(HKEY key, DWORD index, LPSTR name, DWORD nameChars);
LSTATUS RegEnumValue(HKEY key, DWORD index, LPSTR valueName, LPDWORD valueNameChars, LPDWORD reserved,
                     LPDWORD type, LPBYTE data, LPDWORD size);
LSTATUS RegQueryInfoKey(HKEY key, LPSTR keyClass, LPDWORD classChars, LPDWORD reserved, LPDWORD subKeys,
                        LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values,
                        LPDWORD maxValueNameLength, LPDWORD maxValueLength, LPDWORD securityDescriptorSize,
                        LPFILETIME lastWriteTime);
// Creates the subkey when it is missing.
LSTATUS RegSetKeyValue(HKEY key, LPCSTR subKey, LPCSTR valueName, DWORD type, LPCVOID data, DWORD size);
// Reads a value restricted to the RRF_RT_ types in flags; REG_EXPAND_SZ is expanded (and
// reported as REG_SZ) unless RRF_NOEXPAND; strings always come back NUL-terminated.
LSTATUS RegGetValue(HKEY key, LPCSTR subKey, LPCSTR valueName, DWORD flags, LPDWORD type, PVOID data,
                    LPDWORD size);

// ---- keys the system itself owns -------------------------------------------------------------
// Such keys (processor description, default browser …) are answered from Linux sources by a
// provider; they and their parents can be opened, enumerated and read, never written
// (ERROR_ACCESS_DENIED).
struct RegistryValue {
    CString name;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;

    static RegistryValue String(const char* name, const char* text, DWORD type = REG_SZ);
    static RegistryValue Dword(const char* name, DWORD value);
    static RegistryValue Qword(const char* name, ULONGLONG value);
    static RegistryValue Binary(const char* name, const void* data, size_t size);
};
// Called on each read of the key; answers all of its values.
using RegistryValueProvider = std::function<std::vector<RegistryValue>()>;

// path: below the root, separated by '\'. A later registration of the same path replaces the
// earlier one.
void RegisterReadOnlyKey(HKEY root, const char* path, RegistryValueProvider provider);
void UnregisterReadOnlyKey(HKEY root, const char* path);
