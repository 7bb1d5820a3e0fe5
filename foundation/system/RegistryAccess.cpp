#include "foundation/system/RegistryAccess.h"

#include <cstring>
#include <new>
#include <vector>

#include "foundation/system/SystemInfo.h"
#include "platform/core/EnvExpand.h"

namespace {

bool IsPredefined(HKEY key)
{
    return key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE ||
           key == HKEY_USERS;
}

constexpr REGSAM kReadAccess = KEY_READ;
constexpr REGSAM kWriteAccess = KEY_WRITE;
constexpr REGSAM kCreateAccess = 0x2001F; // read and write

} // namespace

// ---- CRegKeyExt --------------------------------------------------------------------------------

CRegKeyExt::CRegKeyExt(HKEY root) : m_root(root) {}

CRegKeyExt::~CRegKeyExt()
{
    Close();
}

void CRegKeyExt::Close()
{
    if (m_key && !IsPredefined(m_key)) RegCloseKey(m_key);
    m_key = nullptr;
}

LONG CRegKeyExt::OpenKey(LPCSTR subKey, REGSAM access, BOOL create)
{
    Close();
    return OpenOrCreateKey(m_root, subKey, access, create);
}

LONG CRegKeyExt::OpenOrCreateKey(HKEY root, LPCSTR subKey, REGSAM access, BOOL create)
{
    HKEY opened = nullptr;
    LONG rc = RegOpenKeyEx(root, subKey, 0, access | m_wow64Flags, &opened);
    if (rc == ERROR_SUCCESS) {
        Close();
        m_key = opened;
        return rc;
    }
    if ((rc == ERROR_FILE_NOT_FOUND || rc == ERROR_PATH_NOT_FOUND) && create)
        rc = CreateKeyWithAccess(root, subKey);
    return rc;
}

LONG CRegKeyExt::CreateKeyWithAccess(HKEY root, LPCSTR subKey)
{
    HKEY created = nullptr;
    LONG rc;
    if (root == HKEY_CURRENT_USER || GetWindowsVersionNumber() < 5.0) {
        rc = RegCreateKeyEx(root, subKey, 0, nullptr, 0, kCreateAccess | m_wow64Flags, nullptr, &created,
                            nullptr);
    } else {
        CWorldAccessSecurity security;
        rc = RegCreateKeyEx(root, subKey, 0, nullptr, 0, kCreateAccess | m_wow64Flags, security.Build(),
                            &created, nullptr);
    }
    if (rc == ERROR_SUCCESS) {
        Close();
        m_key = created;
    }
    return rc;
}

DWORD CRegKeyExt::ReadDWORD(LPCSTR subKey, LPCSTR valueName, DWORD defaultValue)
{
    if (OpenOrCreateKey(m_root, subKey, kReadAccess, FALSE) != ERROR_SUCCESS) return defaultValue;
    DWORD value = 0;
    DWORD size = sizeof(value);
    const LONG rc =
        RegQueryValueEx(m_key, valueName, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
    Close();
    return rc == ERROR_SUCCESS ? value : defaultValue;
}

int CRegKeyExt::ReadDWORD(LPCSTR subKey, LPCSTR valueName, int defaultValue)
{
    return static_cast<int>(ReadDWORD(subKey, valueName, static_cast<DWORD>(defaultValue)));
}

CString CRegKeyExt::ReadString(LPCSTR subKey, LPCSTR valueName, LPCSTR defaultText)
{
    const CString fallback(defaultText);
    if (OpenOrCreateKey(m_root, subKey, kReadAccess, FALSE) != ERROR_SUCCESS) return fallback;
    DWORD size = 0;
    if (RegQueryValueEx(m_key, valueName, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) {
        Close();
        return fallback;
    }
    // One byte more than the value, so that a value stored without its zero still ends.
    std::vector<char> buffer(size + 1, '\0');
    const LONG rc =
        RegQueryValueEx(m_key, valueName, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer.data()), &size);
    Close();
    if (rc != ERROR_SUCCESS) return fallback;
    CString text(buffer.data());
    if (text.Find('%') >= 0) {
        const DWORD needed = ExpandEnvironmentStrings(text, nullptr, 0);
        std::vector<char> expanded(needed + 1, '\0');
        const DWORD done = ExpandEnvironmentStrings(text, expanded.data(), needed + 1);
        if (done != 0 && done <= needed + 1) text = CString(expanded.data());
    }
    return text;
}

BOOL CRegKeyExt::ReadBinary(LPCSTR subKey, LPCSTR valueName, BYTE** data, DWORD* size)
{
    if (!data || !size || *data) return FALSE;
    if (OpenOrCreateKey(m_root, subKey, kReadAccess, FALSE) != ERROR_SUCCESS) return FALSE;
    DWORD bytes = 0;
    if (RegQueryValueEx(m_key, valueName, nullptr, nullptr, nullptr, &bytes) != ERROR_SUCCESS) {
        Close();
        return FALSE;
    }
    BYTE* buffer = new (std::nothrow) BYTE[static_cast<size_t>(bytes) + 1]();
    if (!buffer) {
        Close();
        return FALSE;
    }
    const LONG rc = RegQueryValueEx(m_key, valueName, nullptr, nullptr, buffer, &bytes);
    Close();
    if (rc != ERROR_SUCCESS) {
        delete[] buffer;
        return FALSE;
    }
    *data = buffer;
    *size = bytes;
    return TRUE;
}

BOOL CRegKeyExt::WriteDWORD(LPCSTR subKey, LPCSTR valueName, DWORD value, BOOL create)
{
    if (OpenOrCreateKey(m_root, subKey, kWriteAccess, create) != ERROR_SUCCESS) return FALSE;
    const LONG rc =
        RegSetValueEx(m_key, valueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    Close();
    return rc == ERROR_SUCCESS;
}

BOOL CRegKeyExt::WriteString(LPCSTR subKey, LPCSTR valueName, LPCSTR text, BOOL create)
{
    if (OpenOrCreateKey(m_root, subKey, kWriteAccess, create) != ERROR_SUCCESS) return FALSE;
    const char* s = text ? text : "";
    const LONG rc = RegSetValueEx(m_key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(s),
                                  static_cast<DWORD>(std::strlen(s) + 1));
    Close();
    return rc == ERROR_SUCCESS;
}

LONG CRegKeyExt::DeleteValue(LPCSTR valueName)
{
    if (!m_key) return ERROR_INVALID_HANDLE;
    return RegDeleteValue(m_key, valueName);
}

LONG CRegKeyExt::DeleteValue(LPCSTR subKey, LPCSTR valueName)
{
    if (!m_key) {
        if (const LONG rc = OpenOrCreateKey(m_root, subKey, kWriteAccess, FALSE)) return rc;
    }
    return RegDeleteValue(m_key, valueName);
}

// ---- CRegistrySection --------------------------------------------------------------------------

CRegistrySection::CRegistrySection(LPCSTR basePath) : m_base(basePath) {}

CString CRegistrySection::KeyPath(LPCSTR subKey) const
{
    return m_base + CString(subKey);
}

DWORD CRegistrySection::ReadSettingDWORD(LPCSTR subKey, LPCSTR valueName, DWORD defaultValue) const
{
    return CRegKeyExt(HKEY_CURRENT_USER).ReadDWORD(KeyPath(subKey), valueName, defaultValue);
}

CString CRegistrySection::ReadSettingString(LPCSTR subKey, LPCSTR valueName, LPCSTR defaultText) const
{
    return CRegKeyExt(HKEY_CURRENT_USER).ReadString(KeyPath(subKey), valueName, defaultText);
}

BOOL CRegistrySection::WriteSettingDWORD(LPCSTR subKey, LPCSTR valueName, DWORD value) const
{
    return CRegKeyExt(HKEY_CURRENT_USER).WriteDWORD(KeyPath(subKey), valueName, value, TRUE);
}

BOOL CRegistrySection::WriteSettingString(LPCSTR subKey, LPCSTR valueName, LPCSTR text) const
{
    return CRegKeyExt(HKEY_CURRENT_USER).WriteString(KeyPath(subKey), valueName, text, TRUE);
}

BOOL CRegistrySection::ReadSettingValue(LPCSTR subKey, LPCSTR valueName, std::vector<BYTE>& data,
                                        DWORD& type) const
{
    data.clear();
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, KeyPath(subKey), 0, kReadAccess, &key) != ERROR_SUCCESS) return FALSE;
    DWORD bytes = 0;
    LONG rc = RegQueryValueEx(key, valueName, nullptr, &type, nullptr, &bytes);
    if (rc == ERROR_SUCCESS) {
        data.resize(bytes);
        rc = RegQueryValueEx(key, valueName, nullptr, &type, data.data(), &bytes);
        data.resize(rc == ERROR_SUCCESS ? bytes : 0);
    }
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

BOOL CRegistrySection::WriteSettingBinary(LPCSTR subKey, LPCSTR valueName, const BYTE* data, DWORD size) const
{
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, KeyPath(subKey), 0, nullptr, 0, kCreateAccess, nullptr, &key,
                       nullptr) != ERROR_SUCCESS)
        return FALSE;
    const LONG rc = RegSetValueEx(key, valueName, 0, REG_BINARY, data, size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

LONGLONG CRegistrySection::GetInt64(LPCSTR subKey, LPCSTR valueName, LONGLONG defaultValue) const
{
    const DWORD low = static_cast<DWORD>(static_cast<ULONGLONG>(defaultValue) & 0xFFFFFFFFu);
    return static_cast<LONG>(ReadSettingDWORD(subKey, valueName, low));
}

BOOL CRegistrySection::SetInt64(LPCSTR subKey, LPCSTR valueName, LONGLONG value) const
{
    return WriteSettingDWORD(subKey, valueName,
                             static_cast<DWORD>(static_cast<ULONGLONG>(value) & 0xFFFFFFFFu));
}

// ---- CWorldAccessSecurity ----------------------------------------------------------------------

CWorldAccessSecurity::CWorldAccessSecurity() = default;

CWorldAccessSecurity::~CWorldAccessSecurity()
{
    Release();
}

void CWorldAccessSecurity::Release()
{
    delete m_everyone;
    delete m_administrators;
    delete[] m_list;
    delete[] m_descriptor;
    m_everyone = m_administrators = nullptr;
    m_list = nullptr;
    m_descriptor = nullptr;
}

bool CWorldAccessSecurity::AddEntry(TIdentity*& identity, const TIdentifierAuthority& authority,
                                    const DWORD* subs, int count, int trusteeType)
{
    if (identity) return true;
    if (m_entriesUsed >= kEntriesAvailable) return false;
    identity = new (std::nothrow) TIdentity{authority, {0, 0}, count};
    if (!identity) return false;
    for (int i = 0; i < count; ++i)
        identity->subAuthorities[i] = subs[i];
    m_entries[m_entriesUsed++] =
        TAccessEntry{kAllKeyAccess, kSetAccess, 0, kTrusteeIsIdentity, trusteeType, identity};
    return true;
}

CWorldAccessSecurity::TSecurityAttributes* CWorldAccessSecurity::Build()
{
    static const DWORD kEveryone[] = {0};
    static const DWORD kAdministrators[] = {32, 544};
    bool ok = AddEntry(m_everyone, m_worldAuthority, kEveryone, 1, kTrusteeIsWellKnownGroup) &&
              AddEntry(m_administrators, m_ntAuthority, kAdministrators, 2, kTrusteeIsGroup);
    if (ok && !m_list) {
        m_list = new (std::nothrow) TAccessEntry[kEntriesAvailable];
        ok = m_list != nullptr;
        if (ok) std::memcpy(m_list, m_entries, sizeof(m_entries));
    }
    if (ok && !m_descriptor) {
        m_descriptor = new (std::nothrow) BYTE[kDescriptorBytes]();
        ok = m_descriptor != nullptr;
        if (ok) m_descriptor[0] = 1; // revision
    }
    if (!ok) {
        Release();
        return nullptr;
    }
    m_attributes = TSecurityAttributes{sizeof(TSecurityAttributes), m_descriptor, FALSE};
    return &m_attributes;
}
