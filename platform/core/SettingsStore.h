// The SQLite database under the registry functions: a tree of keys with typed values.
// One connection per process, guarded by a mutex; every call is one transaction, and writers
// wait for each other (busy time-out plus retries) instead of failing.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/wintypes.h"

struct sqlite3;

class CSettingsStore {
public:
    using KeyId = int64_t;
    enum Root { ClassesRoot, CurrentUser, LocalMachine, Users, RootCount };

    struct Value {
        std::string name;
        DWORD type = 0;
        std::vector<BYTE> data;
    };
    struct KeyInfo {
        DWORD subKeys = 0, maxSubKeyLength = 0;
        DWORD values = 0, maxValueNameLength = 0, maxValueLength = 0;
        int64_t lastWrite = 0; // FILETIME ticks (100 ns since 1601)
    };

    // The process's store. Its database is resolved from the environment once, at first use.
    static CSettingsStore& Instance();

    // The database the environment names: $QX_REGISTRY, else
    // $XDG_CONFIG_HOME/Quarvex Tech/registry.db (default ~/.config/…).
    static std::string DatabasePath();

    // For tests: the store closes its database and uses path from the next call on (Generation()
    // moves on); an empty path resolves it from the environment again. Answers the path in use
    // before, empty when none was resolved yet.
    std::string UseDatabase(const std::string& path);

    // Changes whenever another database is opened; handles of an earlier one are stale.
    uint64_t Generation();

    // Results are Windows error numbers. A key id that no longer exists gives
    // ERROR_KEY_DELETED; a missing key or value ERROR_FILE_NOT_FOUND.
    LONG RootKey(Root root, KeyId& id);
    LONG FindKey(KeyId from, const std::vector<std::string>& path, KeyId& id);
    LONG CreateKey(KeyId from, const std::vector<std::string>& path, KeyId& id, bool& created);
    LONG GetValue(KeyId key, const std::string& name, Value& value);
    LONG SetValue(KeyId key, const std::string& name, DWORD type, const BYTE* data, size_t size);
    LONG DeleteValue(KeyId key, const std::string& name);
    // Deletes a key without subkeys (ERROR_ACCESS_DENIED otherwise, and for a root).
    LONG DeleteKey(KeyId key);
    // Deletes the key's subtree and values; keepKey leaves the (then empty) key itself.
    LONG DeleteTree(KeyId key, bool keepKey);
    // Sorted case-insensitively.
    LONG SubKeyNames(KeyId key, std::vector<std::string>& names);
    LONG Values(KeyId key, std::vector<Value>& values);
    LONG Info(KeyId key, KeyInfo& info);

    // The order of enumeration: case folded to upper case, as the Windows form compares names.
    static bool LessNoCase(const std::string& a, const std::string& b);

    // Moves everything written into the database file and empties its write-ahead log, so that
    // values replaced or deleted before (already zeroed in the database) survive in none of the
    // store's files. Called after a secret is written or removed.
    LONG Checkpoint();

    // Closes the database; the next call opens it again.
    void Close();

    ~CSettingsStore();

private:
    CSettingsStore() = default;
    class Txn;
    class Stmt;

    // Called with the mutex held; opens the database that DatabasePath() names if needed.
    LONG Ensure();
    LONG Open(const std::string& path);
    LONG KeyExists(KeyId key);
    LONG Walk(KeyId from, const std::vector<std::string>& path, KeyId& id, size_t& matched);
    void Touch(KeyId key);

    std::mutex m_mutex;
    sqlite3* m_db = nullptr;
    std::string m_path;
    std::string m_resolved; // the database of this process; empty until first use
    uint64_t m_generation = 1;
    KeyId m_roots[RootCount] = {};
};
