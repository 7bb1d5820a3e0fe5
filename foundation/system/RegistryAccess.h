// One-shot access to the settings store: every read or write names a root, a sub-key path and a
// value, opens the key, does its one operation and closes the key again, so no key stays open
// between two operations.
#pragma once

#include <vector>

#include "platform/core/Registry.h"
#include "platform/core/String.h"
#include "platform/core/wintypes.h"

class CRegKeyExt {
public:
    explicit CRegKeyExt(HKEY root);
    ~CRegKeyExt();
    CRegKeyExt(const CRegKeyExt&) = delete;
    CRegKeyExt& operator=(const CRegKeyExt&) = delete;

    // Opens (or with create, creates) the sub-key for the caller's own calls; it stays open until
    // the next operation or destruction.
    LONG OpenKey(LPCSTR subKey, REGSAM access, BOOL create);
    // A key that opens or is created replaces the one held; on failure the held key stays.
    LONG OpenOrCreateKey(HKEY root, LPCSTR subKey, REGSAM access, BOOL create);
    LONG CreateKeyWithAccess(HKEY root, LPCSTR subKey);

    DWORD ReadDWORD(LPCSTR subKey, LPCSTR valueName, DWORD defaultValue);
    int ReadDWORD(LPCSTR subKey, LPCSTR valueName, int defaultValue);
    // A text holding a '%' is expanded with the environment.
    CString ReadString(LPCSTR subKey, LPCSTR valueName, LPCSTR defaultText);
    // The value's bytes in a new, zero-filled buffer of size + 1 bytes that the caller releases
    // with delete[]; *data must be NULL on entry (an owned buffer is never overwritten).
    BOOL ReadBinary(LPCSTR subKey, LPCSTR valueName, BYTE** data, DWORD* size);

    BOOL WriteDWORD(LPCSTR subKey, LPCSTR valueName, DWORD value, BOOL create);
    BOOL WriteString(LPCSTR subKey, LPCSTR valueName, LPCSTR text, BOOL create);

    // On the open key; ERROR_INVALID_HANDLE when none is open.
    LONG DeleteValue(LPCSTR valueName);
    // Opens the sub-key for writing (never creating) when no key is open, and leaves it open.
    LONG DeleteValue(LPCSTR subKey, LPCSTR valueName);

    HKEY GetOpenKey() const { return m_key; }
    void Close();

private:
    HKEY m_key = nullptr;
    DWORD m_wow64Flags = 0; // the default view of the running program
    HKEY m_root;
};

// Settings below one base path of HKEY_CURRENT_USER. Sub-key texts are appended to the base
// directly, so the base ends or the sub-key begins with a backslash.
class CRegistrySection {
public:
    explicit CRegistrySection(LPCSTR basePath);

    DWORD ReadSettingDWORD(LPCSTR subKey, LPCSTR valueName, DWORD defaultValue) const;
    CString ReadSettingString(LPCSTR subKey, LPCSTR valueName, LPCSTR defaultText) const;
    BOOL WriteSettingDWORD(LPCSTR subKey, LPCSTR valueName, DWORD value) const;
    BOOL WriteSettingString(LPCSTR subKey, LPCSTR valueName, LPCSTR text) const;
    // The stored bytes and their type; FALSE when the key or the value is missing.
    BOOL ReadSettingValue(LPCSTR subKey, LPCSTR valueName, std::vector<BYTE>& data, DWORD& type) const;
    BOOL WriteSettingBinary(LPCSTR subKey, LPCSTR valueName, const BYTE* data, DWORD size) const;
    // Stored as 32 bits and widened with their sign: a stored 0xFFFFFFFF reads as -1.
    LONGLONG GetInt64(LPCSTR subKey, LPCSTR valueName, LONGLONG defaultValue) const;
    BOOL SetInt64(LPCSTR subKey, LPCSTR valueName, LONGLONG value) const;

    const CString& GetBasePath() const { return m_base; }

private:
    CString KeyPath(LPCSTR subKey) const;
    CString m_base;
};

// The record that made keys outside the current user's hive writable for every user of the
// machine. The settings store is the user's own file (mode 0600) and never grants access to
// anyone else, so the record is built but has no effect on the keys.
class CWorldAccessSecurity {
public:
    struct TIdentifierAuthority {
        BYTE value[6];
    };
    struct TIdentity {
        TIdentifierAuthority authority;
        DWORD subAuthorities[2];
        int subAuthorityCount;
    };
    struct TAccessEntry {
        DWORD accessRights;
        int accessMode;
        DWORD inheritance;
        int trusteeForm;
        int trusteeType;
        const TIdentity* identity;
    };
    struct TSecurityAttributes {
        DWORD length;
        void* securityDescriptor;
        BOOL inheritHandle;
    };

    static constexpr DWORD kAllKeyAccess = 0xF003F;
    static constexpr int kSetAccess = 2;
    static constexpr int kTrusteeIsIdentity = 0;
    static constexpr int kTrusteeIsGroup = 2;
    static constexpr int kTrusteeIsWellKnownGroup = 5;
    static constexpr int kEntriesAvailable = 2;
    static constexpr size_t kDescriptorBytes = 20;

    CWorldAccessSecurity();
    ~CWorldAccessSecurity();
    CWorldAccessSecurity(const CWorldAccessSecurity&) = delete;
    CWorldAccessSecurity& operator=(const CWorldAccessSecurity&) = delete;

    // The attributes, or NULL when a step fails.
    TSecurityAttributes* Build();

    int GetEntriesUsed() const { return m_entriesUsed; }
    const TAccessEntry& GetEntry(int i) const { return m_entries[i]; }

private:
    bool AddEntry(TIdentity*& identity, const TIdentifierAuthority& authority, const DWORD* subs, int count,
                  int trusteeType);
    void Release();

    TSecurityAttributes m_attributes{};
    TAccessEntry m_entries[kEntriesAvailable]{};
    TIdentity* m_everyone = nullptr;
    TIdentity* m_administrators = nullptr;
    TAccessEntry* m_list = nullptr;
    BYTE* m_descriptor = nullptr;
    TIdentifierAuthority m_worldAuthority{{0, 0, 0, 0, 0, 1}};
    TIdentifierAuthority m_ntAuthority{{0, 0, 0, 0, 0, 5}};
    int m_entriesUsed = 0;
};
