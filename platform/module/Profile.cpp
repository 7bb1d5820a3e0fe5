/*
 * Reads and writes typed settings in the registry, below a path built from the module state in
 * effect on the thread. ReadEntry and WriteEntry open and close the key for each value, and the
 * public functions add the type checks and conversions. A state without a company key or profile
 * name gives an empty path, which stops the access before the registry is touched. SetRegistryKey
 * must therefore run first, under the same module state.
 */
#include "platform/module/Profile.h"

#include <cstring>

#include "platform/core/Registry.h"

namespace {

// Without a section the path is the application key itself. An empty application path stays empty
// even when a section is given, so callers can test the result to learn that there is no profile.
CString SectionPath(LPCSTR section)
{
    CString path = GetAppRegistryKeyPath();
    if (!path.IsEmpty() && section && *section) path += CString("\\") + section;
    return path;
}

// Reads one entry of a section; FALSE when the module has no profile or the entry is missing.
bool ReadEntry(LPCSTR section, LPCSTR entry, DWORD& type, std::vector<BYTE>& data)
{
    const CString path = SectionPath(section);
    if (path.IsEmpty()) return false;
    HKEY key;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
    DWORD size = 0;
    // The first query fetches only the size, the second the bytes, and the last resize trims the
    // buffer to what was delivered. An entry that grew in between fails the second query and
    // counts as missing.
    LONG rc = RegQueryValueEx(key, entry, nullptr, &type, nullptr, &size);
    if (rc == ERROR_SUCCESS) {
        data.resize(size);
        rc = RegQueryValueEx(key, entry, nullptr, &type, data.data(), &size);
        data.resize(size);
    }
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

BOOL WriteEntry(LPCSTR section, LPCSTR entry, DWORD type, const BYTE* data, DWORD size)
{
    const CString path = SectionPath(section);
    if (path.IsEmpty()) return FALSE;
    HKEY key;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key,
                       nullptr) != ERROR_SUCCESS)
        return FALSE;
    const LONG rc = RegSetValueEx(key, entry, 0, type, data, size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

} // namespace

void SetRegistryKey(LPCSTR company)
{
    AFX_MODULE_STATE* state = AfxGetModuleState();
    state->m_strRegistryKey = company ? company : "";
    // The name is copied once; an application name set later does not move the profile.
    state->m_strProfileName = state->m_strAppName.IsEmpty() ? state->m_strModuleName : state->m_strAppName;
}

CString GetAppRegistryKeyPath()
{
    const AFX_MODULE_STATE* state = AfxGetModuleState();
    if (state->m_strRegistryKey.IsEmpty() || state->m_strProfileName.IsEmpty()) return CString();
    return CString("Software\\") + state->m_strRegistryKey + "\\" + state->m_strProfileName;
}

UINT GetProfileInt(LPCSTR section, LPCSTR entry, int defaultValue)
{
    DWORD type = 0;
    std::vector<BYTE> data;
    // An entry of another type or size is not converted; it gives the default.
    if (!ReadEntry(section, entry, type, data) || type != REG_DWORD || data.size() != sizeof(DWORD))
        return static_cast<UINT>(defaultValue);
    DWORD value;
    memcpy(&value, data.data(), sizeof value);
    // A stored -1 comes back as 4294967295, and a cast to int makes it -1 again.
    return value;
}

CString GetProfileString(LPCSTR section, LPCSTR entry, LPCSTR defaultValue)
{
    DWORD type = 0;
    std::vector<BYTE> data;
    if (!ReadEntry(section, entry, type, data) || (type != REG_SZ && type != REG_EXPAND_SZ))
        return CString(defaultValue);
    // The text ends at its first NUL, or at the end of a value stored without one.
    size_t n = 0;
    // The bytes U, S, NUL give n = 2; U, S alone stop at the size, also with 2.
    while (n < data.size() && data[n] != 0)
        ++n;
    return CString(reinterpret_cast<const char*>(data.data()), static_cast<int>(n));
}

BOOL GetProfileBinary(LPCSTR section, LPCSTR entry, std::vector<BYTE>& data)
{
    DWORD type = 0;
    std::vector<BYTE> read;
    if (!ReadEntry(section, entry, type, read) || type != REG_BINARY) return FALSE;
    // Assigned only after the checks, so a failed read leaves the caller's vector as it was.
    data = std::move(read);
    return TRUE;
}

BOOL GetProfileBinary(LPCSTR section, LPCSTR entry, BYTE** data, UINT* bytes)
{
    if (!data || !bytes) return FALSE;
    *data = nullptr;
    *bytes = 0;
    std::vector<BYTE> read;
    // The outputs are cleared before this, so a failure leaves null and 0. An empty entry succeeds
    // with a count of 0 and a one-byte buffer, which the caller still has to free.
    if (!GetProfileBinary(section, entry, read)) return FALSE;
    // The caller owns the buffer and frees it with delete[], as callers of this form always have.
    *data = new BYTE[read.size() ? read.size() : 1];
    if (!read.empty()) memcpy(*data, read.data(), read.size());
    *bytes = static_cast<UINT>(read.size());
    return TRUE;
}

BOOL WriteProfileInt(LPCSTR section, LPCSTR entry, int value)
{
    const DWORD v = static_cast<DWORD>(value);
    return WriteEntry(section, entry, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
}

BOOL WriteProfileString(LPCSTR section, LPCSTR entry, LPCSTR value)
{
    // Tested before value, because a null entry means the whole section whatever value holds. The
    // section is deleted by name from the opened application key, so an empty one is refused.
    if (!entry) {
        const CString app = GetAppRegistryKeyPath();
        if (app.IsEmpty() || !section || !*section) return FALSE;
        HKEY key;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, app, 0, KEY_WRITE, &key) != ERROR_SUCCESS) return FALSE;
        const LONG rc = RegDeleteKey(key, section);
        RegCloseKey(key);
        return rc == ERROR_SUCCESS;
    }
    if (!value) {
        // An empty section is accepted here: the path is then the application key, and the entry
        // is removed from there.
        const CString path = SectionPath(section);
        if (path.IsEmpty()) return FALSE;
        return RegDeleteKeyValue(HKEY_CURRENT_USER, path, entry) == ERROR_SUCCESS;
    }
    // The size includes the NUL, so "US" is stored as 3 bytes.
    return WriteEntry(section, entry, REG_SZ, reinterpret_cast<const BYTE*>(value),
                      static_cast<DWORD>(strlen(value) + 1));
}

BOOL WriteProfileBinary(LPCSTR section, LPCSTR entry, const BYTE* data, UINT bytes)
{
    return WriteEntry(section, entry, REG_BINARY, data, bytes);
}
