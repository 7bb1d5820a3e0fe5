#include "platform/core/Registry.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>

#include "platform/core/EnvExpand.h"
#include "platform/core/SettingsStore.h"

namespace {

using Store = CSettingsStore;
using Parts = std::vector<std::string>;

constexpr REGSAM kGenericRead = 0x80000000u;
constexpr REGSAM kGenericWrite = 0x40000000u;
constexpr REGSAM kGenericExecute = 0x20000000u;
constexpr REGSAM kGenericAll = 0x10000000u;
constexpr REGSAM kMaximumAllowed = 0x02000000u;
constexpr REGSAM kWriteRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK;

// ---- names and paths -------------------------------------------------------------------------

std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool SameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && Lower(a) == Lower(b);
}

bool LessNoCase(const std::string& a, const std::string& b)
{
    return CSettingsStore::LessNoCase(a, b);
}

// Empty elements (a leading, trailing or doubled '\') are skipped, so callers that join a base
// ending in '\' with a sub-key starting with one still name the key they mean.
Parts SplitPath(const char* path)
{
    Parts parts;
    if (!path) return parts;
    const char* p = path;
    while (*p) {
        const char* end = strchr(p, '\\');
        if (!end) end = p + strlen(p);
        if (end > p) parts.emplace_back(p, end);
        p = *end ? end + 1 : end;
    }
    return parts;
}

Parts Concat(const Parts& a, const Parts& b)
{
    Parts r = a;
    r.insert(r.end(), b.begin(), b.end());
    return r;
}

std::string ValueName(LPCSTR name)
{
    return name ? std::string(name) : std::string();
}

int PredefinedRoot(HKEY key)
{
    const intptr_t v = reinterpret_cast<intptr_t>(key);
    const intptr_t first = static_cast<LONG>(0x80000000u);
    if (v >= first && v < first + Store::RootCount) return static_cast<int>(v - first);
    return -1;
}

REGSAM Normalize(REGSAM desired)
{
    REGSAM r = desired & ~(kGenericRead | kGenericWrite | kGenericExecute | kGenericAll | kMaximumAllowed |
                           KEY_WOW64_RES);
    if (desired & kGenericRead) r |= KEY_READ;
    if (desired & kGenericWrite) r |= KEY_WRITE;
    if (desired & kGenericExecute) r |= KEY_EXECUTE;
    if (desired & (kGenericAll | kMaximumAllowed)) r |= KEY_ALL_ACCESS;
    return r;
}

// ---- read-only keys answered by providers -----------------------------------------------------

struct ProvidedKey {
    int root;
    Parts parts;
    RegistryValueProvider provider;
};

struct Classification {
    RegistryValueProvider provider; // set when the path is a provided key
    bool inside = false;            // strictly below a provided key (which has no subkeys of its own)
    Parts children;                 // names of provided keys' path elements right below the path
};

class Providers {
public:
    static Providers& Instance()
    {
        static Providers* p = new Providers;
        return *p;
    }

    void Register(int root, const Parts& parts, RegistryValueProvider provider)
    {
        std::lock_guard lock(m_mutex);
        m_keys[Id(root, parts)] = ProvidedKey{root, parts, std::move(provider)};
    }
    void Unregister(int root, const Parts& parts)
    {
        std::lock_guard lock(m_mutex);
        m_keys.erase(Id(root, parts));
    }

    Classification Classify(int root, const Parts& parts) const
    {
        Classification c;
        bool provided = false;
        std::lock_guard lock(m_mutex);
        for (const auto& [id, key] : m_keys) {
            if (key.root != root) continue;
            const size_t common = std::min(key.parts.size(), parts.size());
            bool prefix = true;
            for (size_t i = 0; i < common && prefix; ++i)
                prefix = SameName(key.parts[i], parts[i]);
            if (!prefix) continue;
            if (key.parts.size() == parts.size()) {
                c.provider = key.provider;
                provided = true;
            } else if (key.parts.size() < parts.size()) {
                c.inside = true;
            } else {
                const std::string& child = key.parts[parts.size()];
                if (std::none_of(c.children.begin(), c.children.end(),
                                 [&](const std::string& n) { return SameName(n, child); }))
                    c.children.push_back(child);
            }
        }
        if (provided) c.inside = false;
        return c;
    }

private:
    static std::string Id(int root, const Parts& parts)
    {
        std::string id = std::to_string(root);
        for (const auto& p : parts)
            id += '\\' + Lower(p);
        return id;
    }

    mutable std::mutex m_mutex;
    std::map<std::string, ProvidedKey> m_keys;
};

// ---- the handle table -------------------------------------------------------------------------

struct OpenKey {
    int root = 0;
    Parts path;            // below the root
    Store::KeyId id = 0;   // 0: a key that exists only through providers
    bool provided = false; // answered by a provider
    REGSAM access = 0;
    uint64_t generation = 0;
};

class Handles {
public:
    static Handles& Instance()
    {
        static Handles* h = new Handles;
        return *h;
    }
    HKEY Add(OpenKey key)
    {
        std::lock_guard lock(m_mutex);
        const uintptr_t id = m_next++;
        m_keys.emplace(id, std::move(key));
        return reinterpret_cast<HKEY>(id);
    }
    bool Get(HKEY h, OpenKey& key) const
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_keys.find(reinterpret_cast<uintptr_t>(h));
        if (it == m_keys.end()) return false;
        key = it->second;
        return true;
    }
    bool Remove(HKEY h)
    {
        std::lock_guard lock(m_mutex);
        return m_keys.erase(reinterpret_cast<uintptr_t>(h)) == 1;
    }

private:
    mutable std::mutex m_mutex;
    // Ids are never reused, so a closed handle stays invalid for good.
    uintptr_t m_next = 0x100;
    std::unordered_map<uintptr_t, OpenKey> m_keys;
};

LONG Resolve(HKEY h, OpenKey& key)
{
    Store& store = Store::Instance();
    if (const int root = PredefinedRoot(h); root >= 0) {
        key = OpenKey{};
        key.root = root;
        key.access = KEY_ALL_ACCESS;
        const LONG rc = store.RootKey(static_cast<Store::Root>(root), key.id);
        key.generation = store.Generation();
        return rc;
    }
    if (!h || !Handles::Instance().Get(h, key)) return ERROR_INVALID_HANDLE;
    if (key.generation != store.Generation()) return ERROR_INVALID_HANDLE;
    return ERROR_SUCCESS;
}

LONG Need(const OpenKey& key, REGSAM rights)
{
    return (key.access & rights) == rights ? 0 : ERROR_ACCESS_DENIED;
}

// Reads through a provider only grant read rights.
REGSAM ReadOnlyAccess(REGSAM access)
{
    return access & ~(kWriteRights | 0x000D0000u);
}

// Opens (or with create, creates) sub below parent.
LONG OpenBelow(const OpenKey& parent, const Parts& sub, REGSAM desired, bool create, OpenKey& result,
               bool* created)
{
    Store& store = Store::Instance();
    if (created) *created = false;
    result = OpenKey{};
    result.root = parent.root;
    result.path = Concat(parent.path, sub);
    result.generation = parent.generation;
    result.access = Normalize(desired);
    // MAXIMUM_ALLOWED on a read-only key is read access, not a refusal.
    const bool wantsWrite = (Normalize(desired & ~kMaximumAllowed) & kWriteRights) != 0;

    const Classification c = Providers::Instance().Classify(parent.root, result.path);
    if (c.inside) return create ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;
    if (c.provider) {
        if (wantsWrite) return ERROR_ACCESS_DENIED;
        result.provided = true;
        result.access = ReadOnlyAccess(result.access);
        return ERROR_SUCCESS;
    }

    LONG rc;
    if (parent.id != 0) {
        rc = store.FindKey(parent.id, sub, result.id);
    } else {
        Store::KeyId root = 0;
        rc = store.RootKey(static_cast<Store::Root>(parent.root), root);
        if (rc == ERROR_SUCCESS) rc = store.FindKey(root, result.path, result.id);
    }
    if (rc != ERROR_FILE_NOT_FOUND) return rc;

    if (create) {
        if (parent.id == 0 || Need(parent, KEY_CREATE_SUB_KEY) != 0) return ERROR_ACCESS_DENIED;
        bool made = false;
        rc = store.CreateKey(parent.id, sub, result.id, made);
        if (created) *created = made;
        return rc;
    }
    if (c.children.empty()) return ERROR_FILE_NOT_FOUND;
    // A parent of provided keys that the store does not hold itself.
    if (wantsWrite) return ERROR_ACCESS_DENIED;
    result.id = 0;
    result.access = ReadOnlyAccess(result.access);
    return ERROR_SUCCESS;
}

LONG ReadValues(const OpenKey& key, std::vector<Store::Value>& values)
{
    values.clear();
    if (key.provided) {
        // The provider runs outside every lock: it may read the store itself.
        const RegistryValueProvider provider = Providers::Instance().Classify(key.root, key.path).provider;
        if (!provider) return ERROR_KEY_DELETED;
        for (RegistryValue& v : provider())
            values.push_back(Store::Value{v.name.str(), v.type, std::move(v.data)});
        std::sort(values.begin(), values.end(),
                  [](const Store::Value& a, const Store::Value& b) { return LessNoCase(a.name, b.name); });
        return ERROR_SUCCESS;
    }
    if (key.id == 0) return ERROR_SUCCESS;
    return Store::Instance().Values(key.id, values);
}

LONG ReadValue(const OpenKey& key, const std::string& name, Store::Value& value)
{
    if (key.id != 0) return Store::Instance().GetValue(key.id, name, value);
    std::vector<Store::Value> values;
    if (const LONG rc = ReadValues(key, values)) return rc;
    for (Store::Value& v : values) {
        if (SameName(v.name, name)) {
            value = std::move(v);
            return ERROR_SUCCESS;
        }
    }
    return ERROR_FILE_NOT_FOUND;
}

LONG SubKeys(const OpenKey& key, Parts& names)
{
    names.clear();
    if (key.id != 0)
        if (const LONG rc = Store::Instance().SubKeyNames(key.id, names)) return rc;
    for (const std::string& child : Providers::Instance().Classify(key.root, key.path).children)
        if (std::none_of(names.begin(), names.end(),
                         [&](const std::string& n) { return SameName(n, child); }))
            names.push_back(child);
    std::sort(names.begin(), names.end(), LessNoCase);
    return ERROR_SUCCESS;
}

// Copies a name into a caller's buffer of chars characters (NUL included).
LONG CopyName(const std::string& name, LPSTR buffer, LPDWORD chars)
{
    if (!buffer || !chars) return ERROR_INVALID_PARAMETER;
    if (*chars <= name.size()) return ERROR_MORE_DATA;
    memcpy(buffer, name.c_str(), name.size() + 1);
    *chars = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

// The value's data into a caller's buffer: a NULL buffer asks for the size only.
LONG CopyData(const std::vector<BYTE>& data, LPBYTE buffer, LPDWORD size)
{
    if (!size) return ERROR_SUCCESS;
    const DWORD n = static_cast<DWORD>(data.size());
    if (buffer) {
        if (*size < n) {
            *size = n;
            return ERROR_MORE_DATA;
        }
        if (n) memcpy(buffer, data.data(), n);
    }
    *size = n;
    return ERROR_SUCCESS;
}

void FileTimeFrom(int64_t ticks, LPFILETIME ft)
{
    if (!ft) return;
    ft->dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) & 0xFFFFFFFFu);
    ft->dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) >> 32);
}

// Finds the store's key for a path that a delete names; provided keys and their parents are
// the system's and cannot be deleted.
LONG FindForDelete(const OpenKey& parent, const Parts& sub, Store::KeyId& id)
{
    const Parts full = Concat(parent.path, sub);
    const Classification c = Providers::Instance().Classify(parent.root, full);
    if (c.inside) return ERROR_FILE_NOT_FOUND;
    if (c.provider) return ERROR_ACCESS_DENIED;
    LONG rc;
    if (parent.id != 0) {
        rc = Store::Instance().FindKey(parent.id, sub, id);
    } else {
        Store::KeyId root = 0;
        if ((rc = Store::Instance().RootKey(static_cast<Store::Root>(parent.root), root)) != 0) return rc;
        rc = Store::Instance().FindKey(root, full, id);
    }
    return rc == ERROR_FILE_NOT_FOUND && !c.children.empty() ? ERROR_ACCESS_DENIED : rc;
}

DWORD TypeFlag(DWORD type)
{
    switch (type) {
    case REG_NONE: return RRF_RT_REG_NONE;
    case REG_SZ: return RRF_RT_REG_SZ;
    case REG_EXPAND_SZ: return RRF_RT_REG_EXPAND_SZ;
    case REG_BINARY: return RRF_RT_REG_BINARY;
    case REG_DWORD: return RRF_RT_REG_DWORD;
    case REG_MULTI_SZ: return RRF_RT_REG_MULTI_SZ;
    case REG_QWORD: return RRF_RT_REG_QWORD;
    default: return 0;
    }
}

void Terminate(std::vector<BYTE>& data, DWORD type)
{
    if (data.empty() || data.back() != 0) data.push_back(0);
    if (type == REG_MULTI_SZ && (data.size() < 2 || data[data.size() - 2] != 0)) data.push_back(0);
}

} // namespace

// ---- value records for providers ---------------------------------------------------------------

RegistryValue RegistryValue::String(const char* name, const char* text, DWORD type)
{
    const char* t = text ? text : "";
    const auto* b = reinterpret_cast<const BYTE*>(t);
    return RegistryValue{name ? name : "", type, std::vector<BYTE>(b, b + strlen(t) + 1)};
}

RegistryValue RegistryValue::Dword(const char* name, DWORD value)
{
    RegistryValue v = Binary(name, &value, sizeof value);
    v.type = REG_DWORD;
    return v;
}

RegistryValue RegistryValue::Qword(const char* name, ULONGLONG value)
{
    RegistryValue v = Binary(name, &value, sizeof value);
    v.type = REG_QWORD;
    return v;
}

RegistryValue RegistryValue::Binary(const char* name, const void* data, size_t size)
{
    const auto* b = static_cast<const BYTE*>(data);
    return RegistryValue{name ? name : "", REG_BINARY,
                         b ? std::vector<BYTE>(b, b + size) : std::vector<BYTE>()};
}

void RegisterReadOnlyKey(HKEY root, const char* path, RegistryValueProvider provider)
{
    const int r = PredefinedRoot(root);
    if (r < 0 || !provider) return;
    Providers::Instance().Register(r, SplitPath(path), std::move(provider));
}

void UnregisterReadOnlyKey(HKEY root, const char* path)
{
    const int r = PredefinedRoot(root);
    if (r >= 0) Providers::Instance().Unregister(r, SplitPath(path));
}

// ---- opening and closing -------------------------------------------------------------------------

LSTATUS RegCreateKeyEx(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM desired, const void*,
                       PHKEY result, LPDWORD disposition)
{
    if (!result) return ERROR_INVALID_PARAMETER;
    OpenKey parent;
    if (const LONG rc = Resolve(key, parent)) return rc;
    OpenKey opened;
    bool created = false;
    if (const LONG rc = OpenBelow(parent, SplitPath(subKey), desired, true, opened, &created)) return rc;
    *result = Handles::Instance().Add(std::move(opened));
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

LSTATUS RegCreateKey(HKEY key, LPCSTR subKey, PHKEY result)
{
    return RegCreateKeyEx(key, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, result,
                          nullptr);
}

LSTATUS RegOpenKeyEx(HKEY key, LPCSTR subKey, DWORD, REGSAM desired, PHKEY result)
{
    if (!result) return ERROR_INVALID_PARAMETER;
    OpenKey parent;
    if (const LONG rc = Resolve(key, parent)) return rc;
    const Parts sub = SplitPath(subKey);
    // The Windows form hands a predefined key back itself when no subkey is named.
    if (sub.empty() && PredefinedRoot(key) >= 0) {
        *result = key;
        return ERROR_SUCCESS;
    }
    OpenKey opened;
    if (const LONG rc = OpenBelow(parent, sub, desired, false, opened, nullptr)) return rc;
    *result = Handles::Instance().Add(std::move(opened));
    return ERROR_SUCCESS;
}

LSTATUS RegOpenKey(HKEY key, LPCSTR subKey, PHKEY result)
{
    return RegOpenKeyEx(key, subKey, 0, KEY_ALL_ACCESS, result);
}

LSTATUS RegCloseKey(HKEY key)
{
    if (PredefinedRoot(key) >= 0) return ERROR_SUCCESS;
    return key && Handles::Instance().Remove(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LSTATUS RegFlushKey(HKEY key)
{
    OpenKey k;
    return Resolve(key, k);
}

// ---- values ------------------------------------------------------------------------------------

LSTATUS RegQueryValueEx(HKEY key, LPCSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size)
{
    if (data && !size) return ERROR_INVALID_PARAMETER;
    OpenKey k;
    if (const LONG rc = Resolve(key, k)) return rc;
    if (const LONG rc = Need(k, KEY_QUERY_VALUE)) return rc;
    Store::Value v;
    if (const LONG rc = ReadValue(k, ValueName(valueName), v)) return rc;
    if (type) *type = v.type;
    return CopyData(v.data, data, size);
}

LSTATUS RegSetValueEx(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD size)
{
    if (!data && size) return ERROR_INVALID_PARAMETER;
    OpenKey k;
    if (const LONG rc = Resolve(key, k)) return rc;
    if (const LONG rc = Need(k, KEY_SET_VALUE)) return rc;
    if (k.id == 0) return ERROR_ACCESS_DENIED;
    return Store::Instance().SetValue(k.id, ValueName(valueName), type, data, size);
}

LSTATUS RegDeleteValue(HKEY key, LPCSTR valueName)
{
    OpenKey k;
    if (const LONG rc = Resolve(key, k)) return rc;
    if (const LONG rc = Need(k, KEY_SET_VALUE)) return rc;
    if (k.id == 0) return ERROR_ACCESS_DENIED;
    return Store::Instance().DeleteValue(k.id, ValueName(valueName));
}

LSTATUS RegSetKeyValue(HKEY key, LPCSTR subKey, LPCSTR valueName, DWORD type, LPCVOID data, DWORD size)
{
    HKEY target = key;
    if (subKey && *subKey) {
        if (const LONG rc =
                RegCreateKeyEx(key, subKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &target, nullptr))
            return rc;
    }
    const LONG rc = RegSetValueEx(target, valueName, 0, type, static_cast<const BYTE*>(data), size);
    if (target != key) RegCloseKey(target);
    return rc;
}

LSTATUS RegDeleteKeyValue(HKEY key, LPCSTR subKey, LPCSTR valueName)
{
    HKEY target = key;
    if (subKey && *subKey) {
        if (const LONG rc = RegOpenKeyEx(key, subKey, 0, KEY_SET_VALUE, &target)) return rc;
    }
    const LONG rc = RegDeleteValue(target, valueName);
    if (target != key) RegCloseKey(target);
    return rc;
}

LSTATUS RegGetValue(HKEY key, LPCSTR subKey, LPCSTR valueName, DWORD flags, LPDWORD type, PVOID data,
                    LPDWORD size)
{
    if (data && !size) return ERROR_INVALID_PARAMETER;
    if ((flags & RRF_RT_ANY) == 0) return ERROR_INVALID_PARAMETER;
    // Asking for REG_EXPAND_SZ alone makes sense only without expansion.
    if ((flags & RRF_RT_ANY) != RRF_RT_ANY && (flags & RRF_RT_REG_EXPAND_SZ) && !(flags & RRF_NOEXPAND))
        return ERROR_INVALID_PARAMETER;
    const DWORD capacity = size ? *size : 0;
    auto fail = [&](LONG rc) {
        if ((flags & RRF_ZEROONFAILURE) && data && capacity) memset(data, 0, capacity);
        return rc;
    };

    HKEY source = key;
    if (subKey && *subKey) {
        if (const LONG rc = RegOpenKeyEx(key, subKey, 0, KEY_QUERY_VALUE, &source)) return fail(rc);
    }
    OpenKey k;
    Store::Value v;
    LONG rc = Resolve(source, k);
    if (rc == ERROR_SUCCESS) rc = Need(k, KEY_QUERY_VALUE);
    if (rc == ERROR_SUCCESS) rc = ReadValue(k, ValueName(valueName), v);
    if (source != key) RegCloseKey(source);
    if (rc != ERROR_SUCCESS) return fail(rc);

    const bool expand = v.type == REG_EXPAND_SZ && !(flags & RRF_NOEXPAND);
    const DWORD allowed = flags & RRF_RT_ANY;
    const DWORD flag = TypeFlag(expand ? REG_SZ : v.type);
    if (allowed != RRF_RT_ANY && (flag == 0 || (allowed & flag) == 0)) return fail(ERROR_UNSUPPORTED_TYPE);
    if ((v.type == REG_DWORD && v.data.size() != 4) || (v.type == REG_QWORD && v.data.size() != 8))
        return fail(ERROR_INVALID_DATA);

    DWORD reported = v.type;
    if (expand) {
        const std::string raw(v.data.begin(), std::find(v.data.begin(), v.data.end(), BYTE{0}));
        const CString expanded = ExpandEnvironmentString(raw.c_str());
        v.data.assign(expanded.GetString(), expanded.GetString() + expanded.GetLength() + 1);
        reported = REG_SZ;
    }
    if (v.type == REG_SZ || v.type == REG_EXPAND_SZ || v.type == REG_MULTI_SZ) Terminate(v.data, v.type);
    if (type) *type = reported;
    rc = CopyData(v.data, static_cast<LPBYTE>(data), size);
    return rc == ERROR_SUCCESS ? rc : fail(rc);
}

// ---- deletion ----------------------------------------------------------------------------------

LSTATUS RegDeleteKey(HKEY key, LPCSTR subKey)
{
    if (!subKey) return ERROR_INVALID_PARAMETER;
    OpenKey parent;
    if (const LONG rc = Resolve(key, parent)) return rc;
    const Parts sub = SplitPath(subKey);
    if (sub.empty() && parent.path.empty()) return ERROR_ACCESS_DENIED;
    Store::KeyId id = 0;
    if (const LONG rc = FindForDelete(parent, sub, id)) return rc;
    // A key of the store that is also a parent of provided keys has subkeys.
    if (!Providers::Instance().Classify(parent.root, Concat(parent.path, sub)).children.empty())
        return ERROR_ACCESS_DENIED;
    return Store::Instance().DeleteKey(id);
}

LSTATUS RegDeleteTree(HKEY key, LPCSTR subKey)
{
    OpenKey parent;
    if (const LONG rc = Resolve(key, parent)) return rc;
    const Parts sub = SplitPath(subKey);
    if (sub.empty()) {
        if (const LONG rc = Need(parent, KEY_SET_VALUE | KEY_ENUMERATE_SUB_KEYS)) return rc;
        if (parent.id == 0) return ERROR_ACCESS_DENIED;
        return Store::Instance().DeleteTree(parent.id, true);
    }
    Store::KeyId id = 0;
    if (const LONG rc = FindForDelete(parent, sub, id)) return rc;
    return Store::Instance().DeleteTree(id, false);
}

// ---- enumeration ---------------------------------------------------------------------------------

LSTATUS RegEnumKeyEx(HKEY key, DWORD index, LPSTR name, LPDWORD nameChars, LPDWORD, LPSTR keyClass,
                     LPDWORD classChars, LPFILETIME lastWriteTime)
{
    OpenKey k;
    if (const LONG rc = Resolve(key, k)) return rc;
    if (const LONG rc = Need(k, KEY_ENUMERATE_SUB_KEYS)) return rc;
    Parts names;
    if (const LONG rc = SubKeys(k, names)) return rc;
    if (index >= names.size()) return ERROR_NO_MORE_ITEMS;
    if (const LONG rc = CopyName(names[index], name, nameChars)) return rc;
    if (keyClass && classChars && *classChars) *keyClass = '\0';
    if (classChars) *classChars = 0;
    FileTimeFrom(0, lastWriteTime);
    return ERROR_SUCCESS;
}

LSTATUS RegEnumKey(HKEY key, DWORD index, LPSTR name, DWORD nameChars)
{
    return RegEnumKeyEx(key, index, name, &nameChars, nullptr, nullptr, nullptr, nullptr);
}

LSTATUS RegEnumValue(HKEY key, DWORD index, LPSTR valueName, LPDWORD valueNameChars, LPDWORD, LPDWORD type,
                     LPBYTE data, LPDWORD size)
{
    if (data && !size) return ERROR_INVALID_PARAMETER;
    OpenKey k;
    if (const LONG rc = Resolve(key, k)) return rc;
    if (const LONG rc = Need(k, KEY_QUERY_VALUE)) return rc;
    std::vector<Store::Value> values;
    if (const LONG rc = ReadValues(k, values)) return rc;
    if (index >= values.size()) return ERROR_NO_MORE_ITEMS;
    const Store::Value& v = values[index];
    if (const LONG rc = CopyName(v.name, valueName, valueNameChars)) return rc;
    if (type) *type = v.type;
    return CopyData(v.data, data, size);
}

LSTATUS RegQueryInfoKey(HKEY key, LPSTR keyClass, LPDWORD classChars, LPDWORD, LPDWORD subKeys,
                        LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values,
                        LPDWORD maxValueNameLength, LPDWORD maxValueLength, LPDWORD securityDescriptorSize,
                        LPFILETIME lastWriteTime)
{
    OpenKey k;
    if (const LONG rc = Resolve(key, k)) return rc;
    if (const LONG rc = Need(k, KEY_QUERY_VALUE)) return rc;
    Parts names;
    std::vector<Store::Value> vals;
    if (const LONG rc = SubKeys(k, names)) return rc;
    if (const LONG rc = ReadValues(k, vals)) return rc;
    Store::KeyInfo info;
    if (k.id != 0)
        if (const LONG rc = Store::Instance().Info(k.id, info)) return rc;

    DWORD maxKey = 0, maxName = 0, maxData = 0;
    for (const auto& n : names)
        maxKey = std::max(maxKey, static_cast<DWORD>(n.size()));
    for (const auto& v : vals) {
        maxName = std::max(maxName, static_cast<DWORD>(v.name.size()));
        maxData = std::max(maxData, static_cast<DWORD>(v.data.size()));
    }
    if (keyClass && classChars && *classChars) *keyClass = '\0';
    if (classChars) *classChars = 0;
    if (subKeys) *subKeys = static_cast<DWORD>(names.size());
    if (maxSubKeyLength) *maxSubKeyLength = maxKey;
    if (maxClassLength) *maxClassLength = 0;
    if (values) *values = static_cast<DWORD>(vals.size());
    if (maxValueNameLength) *maxValueNameLength = maxName;
    if (maxValueLength) *maxValueLength = maxData;
    if (securityDescriptorSize) *securityDescriptorSize = 0;
    FileTimeFrom(info.lastWrite, lastWriteTime);
    return ERROR_SUCCESS;
}
