/*
 * Keeps a registry-like tree of keys and typed values in one SQLite database, reached through a
 * single connection. A typical operation locks m_mutex, calls Ensure() to open the database if
 * needed, starts a Txn and runs its Stmt objects inside it. The private helpers expect the mutex
 * to be held already, and it is not recursive, so they must not call the public methods that lock
 * it. Leaving a writing method before Commit() has succeeded rolls its changes back. Keys are
 * addressed by row id, which callers get from RootKey, FindKey or CreateKey.
 */
#include "platform/core/SettingsStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Indexed by CSettingsStore::Root, so the order must match that enum. The names are also stored as
// rows: changing one here would make Open() add a new, empty root and leave the old tree out of
// reach.
constexpr const char* kRootNames[CSettingsStore::RootCount] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",
                                                               "HKEY_LOCAL_MACHINE", "HKEY_USERS"};
// Each wait lasts up to the busy time-out; several in a row cover a writer that holds the
// database unusually long (a large tree deletion on a slow disk).
constexpr int kBusyTimeoutMs = 5000;
// With the first call that makes up to 61 attempts of at most 5 s, so an operation can block for
// about 305 s before it reports failure.
constexpr int kBusyRetries = 60;
constexpr int kSchemaVersion = 1;

// AUTOINCREMENT keeps SQLite from giving a deleted key's id to a new key, so a stale id is found
// missing instead of naming another key. NOCASE within the unique constraints makes "Run" and
// "run" the same key or value name. No foreign key ties vals to keys or a key to its parent: the
// deleting methods must remove dependent rows themselves.
constexpr const char* kSchema = "CREATE TABLE IF NOT EXISTS keys("
                                " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                                " parent INTEGER NOT NULL,"
                                " name TEXT NOT NULL COLLATE NOCASE,"
                                " written INTEGER NOT NULL DEFAULT 0,"
                                " UNIQUE(parent, name));"
                                "CREATE TABLE IF NOT EXISTS vals("
                                " key INTEGER NOT NULL,"
                                " name TEXT NOT NULL COLLATE NOCASE,"
                                " type INTEGER NOT NULL,"
                                " data BLOB NOT NULL,"
                                " PRIMARY KEY(key, name)) WITHOUT ROWID;";

// ASCII only, the folding SQLite's NOCASE uses for equality, whatever the locale.
int AsciiUpper(char c)
{
    // Through unsigned char the bytes of UTF-8 sequences stay at 0x80 and above, so they sort
    // after ASCII instead of turning negative.
    const auto u = static_cast<unsigned char>(c);
    return u >= 'a' && u <= 'z' ? u - 'a' + 'A' : u;
}

// Open() turns extended result codes on, which carry detail above the low byte.
// SQLITE_BUSY_SNAPSHOT, for example, is 517 = 0x205, and masking leaves 5, SQLITE_BUSY.
bool IsBusy(int rc)
{
    return (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED;
}

// Current time in 100 ns ticks since 1601, the unit of KeyInfo::lastWrite. The start of 1970 gives
// 11644473600 * 10000000 = 116444736000000000; a further 250 ns add 2 ticks, as the division drops
// the rest.
int64_t NowFileTime()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    constexpr int64_t kEpochDiff = 11644473600LL; // seconds from 1601 to 1970
    return (static_cast<int64_t>(ts.tv_sec) + kEpochDiff) * 10000000LL + ts.tv_nsec / 100;
}

// Creates the folders of path (not its last element) that are missing, mode 0700.
bool MakeParentFolders(const std::string& path)
{
    // The search starts at 1 to skip the slash of an absolute path. For "/a/b/c.db" it creates
    // "/a" and then "/a/b"; parents come first because mkdir makes a single level.
    for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1)) {
        const std::string dir = path.substr(0, pos);
        // EEXIST is the normal case for the upper folders. It is also given when a plain file has
        // that name; the open in PrepareFile then fails.
        if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

// The file exists with mode 0600 before SQLite opens it, so the database is never readable by
// others, not even for a moment; a file found with wider rights is narrowed.
bool PrepareFile(const std::string& path)
{
    if (!MakeParentFolders(path)) return false;
    // O_NOFOLLOW refuses a symbolic link as the last element of the path. Without O_TRUNC an
    // existing database keeps its content.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // Works on the open descriptor, so the file checked is the one changed. Group and other bits
    // are dropped and the owner's kept: 0644 becomes 0600.
    if (ok && (st.st_mode & 077) != 0) ok = fchmod(fd, st.st_mode & 0700) == 0;
    close(fd);
    return ok;
}

} // namespace

// A prepared statement with bound parameters; names are never part of the SQL text.
class CSettingsStore::Stmt {
public:
    // A failed prepare is only recorded in m_rc; it surfaces at the first Step(), so callers can
    // chain binds and test a single result.
    Stmt(sqlite3* db, const char* sql) { m_rc = sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr); }
    ~Stmt() { sqlite3_finalize(m_stmt); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    bool Ok() const { return m_rc == SQLITE_OK && m_stmt; }
    // Parameter numbers start at 1, as in ?1, whereas the column numbers of Int, Text and Blob
    // start at 0.
    Stmt& Bind(int i, int64_t v) { return Check(sqlite3_bind_int64(m_stmt, i, v)); }
    Stmt& Bind(int i, const std::string& s)
    {
        // The length is passed explicitly and SQLITE_TRANSIENT makes SQLite copy the bytes, so the
        // string need not outlive the call. data() is not null even for an empty string, so an
        // empty name is bound as empty text and not as NULL, which the name columns refuse.
        return Check(sqlite3_bind_text(m_stmt, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT));
    }
    Stmt& BindBlob(int i, const BYTE* data, size_t size)
    {
        // A NULL pointer would bind SQL NULL; an empty value is a zero-length blob.
        if (size == 0) return Check(sqlite3_bind_zeroblob(m_stmt, i, 0));
        return Check(sqlite3_bind_blob64(m_stmt, i, data, size, SQLITE_TRANSIENT));
    }
    // SQLITE_ROW, SQLITE_DONE or an error.
    int Step()
    {
        // The first prepare or bind error is returned without running the statement. SQLITE_ERROR
        // covers a prepare that succeeded but gave no statement, as for blank SQL.
        if (!Ok()) return m_rc == SQLITE_OK ? SQLITE_ERROR : m_rc;
        return sqlite3_step(m_stmt);
    }
    // For statements that return no rows: a row counts as failure here, just as an error does.
    bool Run() { return Step() == SQLITE_DONE; }
    int64_t Int(int col) const { return sqlite3_column_int64(m_stmt, col); }
    std::string Text(int col) const
    {
        // sqlite3_column_text comes before sqlite3_column_bytes, since the text call may convert
        // the column and the byte count must be that of the converted text.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, col));
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(m_stmt, col))) : std::string();
    }
    std::vector<BYTE> Blob(int col) const
    {
        // SQLite gives a null pointer for a zero-length blob, so the empty value stored by
        // BindBlob comes back as an empty vector.
        const auto* p = static_cast<const BYTE*>(sqlite3_column_blob(m_stmt, col));
        const int n = sqlite3_column_bytes(m_stmt, col);
        return p ? std::vector<BYTE>(p, p + n) : std::vector<BYTE>();
    }

private:
    Stmt& Check(int rc)
    {
        // Keeps the first error. After a failed prepare the binds fail too, and their codes must
        // not hide the cause.
        if (rc != SQLITE_OK && m_rc == SQLITE_OK) m_rc = rc;
        return *this;
    }
    sqlite3_stmt* m_stmt = nullptr;
    int m_rc = SQLITE_OK;
};

// One transaction per operation. Writers take the write lock at the start (IMMEDIATE), so two
// writers never meet halfway with a lock upgrade SQLite cannot wait for.
class CSettingsStore::Txn {
public:
    Txn(sqlite3* db, bool write) : m_db(db)
    {
        // A plain BEGIN takes no lock yet; the first SELECT fixes the snapshot that the rest of
        // the operation reads. Inside an IMMEDIATE transaction the write lock is already held,
        // which is why the statements there run without Retry.
        const char* begin = write ? "BEGIN IMMEDIATE" : "BEGIN";
        m_active = Retry([&] { return sqlite3_exec(m_db, begin, nullptr, nullptr, nullptr); });
    }
    ~Txn()
    {
        // Also the normal end of a read: the reading methods do not commit, as there is nothing to
        // keep. Statements declared after the Txn are finalised before this runs.
        if (m_active) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    Txn(const Txn&) = delete;
    Txn& operator=(const Txn&) = delete;

    bool Active() const { return m_active; }
    bool Commit()
    {
        if (!m_active) return false;
        // A COMMIT that reports busy leaves the transaction open, so it can be repeated. If the
        // attempts run out, m_active stays set and the destructor rolls back.
        const bool ok = Retry([&] { return sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr); });
        if (ok) m_active = false;
        return ok;
    }

    // Runs f, which returns an SQLite result code, again while the code means busy or locked.
    // Other errors end the loop at once. f must be repeatable, so it is used for single calls and
    // not for a whole operation.
    template <class F> static bool Retry(F&& f)
    {
        int rc = f();
        for (int i = 0; IsBusy(rc) && i < kBusyRetries; ++i)
            rc = f();
        return rc == SQLITE_OK;
    }

private:
    sqlite3* m_db;
    bool m_active = false;
};

// Compares byte by byte after folding. Upper-case folding matters for the characters between 'Z'
// and 'a': "A_" sorts after "ab" because '_' (0x5F) is above 'B' (0x42).
bool CSettingsStore::LessNoCase(const std::string& a, const std::string& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int x = AsciiUpper(a[i]), y = AsciiUpper(b[i]);
        if (x != y) return x < y;
    }
    // With a common prefix the shorter name comes first. Names that differ in case only are
    // ordered by their raw bytes, "A" before "a", so just identical strings compare as equal.
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

CSettingsStore& CSettingsStore::Instance()
{
    // Never destroyed: other static destructors may still read settings at exit.
    static CSettingsStore* store = new CSettingsStore;
    return *store;
}

CSettingsStore::~CSettingsStore()
{
    Close();
}

std::string CSettingsStore::DatabasePath()
{
    // Taken as it stands, without a folder or file name added. An empty variable counts as unset,
    // here and for the other two.
    if (const char* p = getenv("QX_REGISTRY"); p && *p) return p;
    std::string base;
    // A relative XDG_CONFIG_HOME is ignored and HOME is tried next. With neither usable the result
    // is empty, which Ensure() turns into ERROR_CANTOPEN.
    if (const char* x = getenv("XDG_CONFIG_HOME"); x && *x == '/') {
        base = x;
    } else if (const char* h = getenv("HOME"); h && *h) {
        base = std::string(h) + "/.config";
    } else {
        return std::string();
    }
    return base + "/Quarvex Tech/registry.db";
}

// m_resolved is kept, so the next call opens the same database again, even if the environment has
// changed. The generation moves on all the same, which makes earlier handles stale.
void CSettingsStore::Close()
{
    std::lock_guard lock(m_mutex);
    if (m_db) sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_path.clear();
    ++m_generation;
}

uint64_t CSettingsStore::Generation()
{
    std::lock_guard lock(m_mutex);
    // Runs first because it may itself close a connection and advance the count. Its result is not
    // needed: the count is valid even when the database cannot be opened.
    Ensure();
    return m_generation;
}

// Close() cannot be called from here, as it would lock m_mutex a second time. The new path is only
// stored; a path that cannot be opened shows up as an error of the next operation.
std::string CSettingsStore::UseDatabase(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    std::string previous = m_resolved;
    if (m_db) sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_path.clear();
    ++m_generation;
    m_resolved = path;
    return previous;
}

LONG CSettingsStore::Ensure()
{
    // The environment is read only while m_resolved is empty: before first use, or after
    // UseDatabase was given an empty path.
    if (m_resolved.empty()) m_resolved = DatabasePath();
    const std::string& path = m_resolved;
    // m_path names the database that is open, m_resolved the one wanted. Equal paths with a live
    // handle are the fast path taken by most calls.
    if (m_db && path == m_path) return ERROR_SUCCESS;
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        m_path.clear();
        ++m_generation;
    }
    if (path.empty()) return ERROR_CANTOPEN;
    const LONG rc = Open(path);
    if (rc != ERROR_SUCCESS) {
        // sqlite3_open_v2 can leave a handle even when it fails, and Open() may stop halfway
        // through its set-up. Both are closed here, and with m_db null the next call starts
        // afresh.
        if (m_db) sqlite3_close_v2(m_db);
        m_db = nullptr;
        return rc;
    }
    m_path = path;
    return ERROR_SUCCESS;
}

LONG CSettingsStore::Open(const std::string& path)
{
    if (!PrepareFile(path)) return ERROR_CANTOPEN;
    // Without SQLITE_OPEN_CREATE the file must already exist, which PrepareFile has seen to;
    // SQLite takes an empty file as a new database. NOMUTEX turns off SQLite's own locking of the
    // connection, so m_db may only be used with m_mutex held.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW;
    if (sqlite3_open_v2(path.c_str(), &m_db, flags, nullptr) != SQLITE_OK) return ERROR_CANTOPEN;
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    auto exec = [&](const char* sql) {
        return Txn::Retry([&] { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); });
    };
    // WAL lets readers go on while another process writes; NORMAL sync is durable against
    // program crashes, which is what settings need.
    if (!exec("PRAGMA journal_mode=WAL") || !exec("PRAGMA synchronous=NORMAL")) return ERROR_CANTOPEN;
    // A replaced or deleted value is zeroed where it lay, so an old secret does not linger in
    // the free space of a page.
    if (!exec("PRAGMA secure_delete=ON")) return ERROR_CANTOPEN;

    Txn txn(m_db, true);
    if (!txn.Active() || sqlite3_exec(m_db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK)
        return ERROR_CANTOPEN;
    {
        // A database marked with a higher version is refused, and the return rolls back whatever
        // the schema step added. A new file reads as 0 and passes. The braces finalise the
        // statement before the writes below.
        Stmt version(m_db, "PRAGMA user_version");
        if (version.Step() == SQLITE_ROW && version.Int(0) > kSchemaVersion) return ERROR_CANTOPEN;
    }
    for (int r = 0; r < RootCount; ++r) {
        // Parent 0 marks a root; generated ids start at 1, so no key has id 0. On later openings
        // the unique constraint makes the insert a no-op. The id is therefore read back by SELECT,
        // since the last inserted row id would not be that of an existing row.
        Stmt ins(m_db, "INSERT OR IGNORE INTO keys(parent, name, written) VALUES(0, ?1, ?2)");
        if (!ins.Bind(1, std::string(kRootNames[r])).Bind(2, NowFileTime()).Run()) return ERROR_CANTOPEN;
        Stmt sel(m_db, "SELECT id FROM keys WHERE parent = 0 AND name = ?1");
        if (sel.Bind(1, std::string(kRootNames[r])).Step() != SQLITE_ROW) return ERROR_CANTOPEN;
        m_roots[r] = sel.Int(0);
    }
    // The 1 is kSchemaVersion written out as text, so the two must change together. The version is
    // part of the transaction and becomes visible together with the tables.
    if (sqlite3_exec(m_db, "PRAGMA user_version=1", nullptr, nullptr, nullptr) != SQLITE_OK)
        return ERROR_CANTOPEN;
    return txn.Commit() ? ERROR_SUCCESS : ERROR_CANTOPEN;
}

LONG CSettingsStore::Checkpoint()
{
    std::lock_guard lock(m_mutex);
    if (const LONG rc = Ensure()) return rc;
    // TRUNCATE waits for readers, copies every frame into the database and empties the log, so
    // the pages that held earlier values are gone from the -wal file as well.
    int logFrames = 0, copied = 0;
    const bool done = Txn::Retry([&] {
        return sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logFrames, &copied);
    });
    // Fewer frames copied than the log holds means that the checkpoint was incomplete, and this is
    // reported as busy like a run of failed attempts.
    return done && copied >= logFrames ? ERROR_SUCCESS : ERROR_BUSY;
}

LONG CSettingsStore::RootKey(Root root, KeyId& id)
{
    std::lock_guard lock(m_mutex);
    // Checked before the array access below; RootCount itself is not a root.
    if (root < 0 || root >= RootCount) return ERROR_INVALID_HANDLE;
    if (const LONG rc = Ensure()) return rc;
    id = m_roots[root];
    return ERROR_SUCCESS;
}

// Must run inside the caller's transaction, so that the key cannot vanish between this check and
// the work that follows. No row means deleted; other codes are read errors.
LONG CSettingsStore::KeyExists(KeyId key)
{
    Stmt s(m_db, "SELECT 1 FROM keys WHERE id = ?1");
    const int rc = s.Bind(1, key).Step();
    if (rc == SQLITE_ROW) return ERROR_SUCCESS;
    return rc == SQLITE_DONE ? ERROR_KEY_DELETED : ERROR_CANTREAD;
}

// Follows path downwards from a key, one lookup per part, and leaves its progress in id and
// matched even when a part is missing. For {"A", "B", "C"} where only "A" exists, it returns
// ERROR_FILE_NOT_FOUND with id at "A" and matched = 1. An empty path yields the starting key.
LONG CSettingsStore::Walk(KeyId from, const std::vector<std::string>& path, KeyId& id, size_t& matched)
{
    if (const LONG rc = KeyExists(from)) return rc;
    id = from;
    matched = 0;
    for (const std::string& part : path) {
        Stmt step(m_db, "SELECT id FROM keys WHERE parent = ?1 AND name = ?2");
        const int rc = step.Bind(1, id).Bind(2, part).Step();
        if (rc == SQLITE_DONE) return ERROR_FILE_NOT_FOUND;
        if (rc != SQLITE_ROW) return ERROR_CANTREAD;
        id = step.Int(0);
        ++matched;
    }
    return ERROR_SUCCESS;
}

// Sets the key's last-write time. It belongs inside the caller's transaction, before Commit(), and
// replaces what sqlite3_changes reports, so callers read that count first.
void CSettingsStore::Touch(KeyId key)
{
    Stmt(m_db, "UPDATE keys SET written = ?2 WHERE id = ?1").Bind(1, key).Bind(2, NowFileTime()).Run();
}

LONG CSettingsStore::FindKey(KeyId from, const std::vector<std::string>& path, KeyId& id)
{
    std::lock_guard lock(m_mutex);
    if (const LONG rc = Ensure()) return rc;
    Txn txn(m_db, false);
    if (!txn.Active()) return ERROR_CANTREAD;
    size_t matched = 0;
    return Walk(from, path, id, matched);
}

LONG CSettingsStore::CreateKey(KeyId from, const std::vector<std::string>& path, KeyId& id, bool& created)
{
    std::lock_guard lock(m_mutex);
    created = false;
    if (const LONG rc = Ensure()) return rc;
    Txn txn(m_db, true);
    if (!txn.Active()) return ERROR_CANTWRITE;
    size_t matched = 0;
    const LONG rc = Walk(from, path, id, matched);
    // The key already exists: nothing was written, so the transaction may roll back, and created
    // stays false.
    if (rc == ERROR_SUCCESS) return ERROR_SUCCESS;
    if (rc != ERROR_FILE_NOT_FOUND) return rc;
    const int64_t now = NowFileTime();
    // Continues where Walk stopped, each new key being the parent of the next. With matched = 1 of
    // three parts, parts 1 and 2 are inserted. A failure undoes them together, so id is meaningful
    // only when the method succeeds.
    for (size_t i = matched; i < path.size(); ++i) {
        Stmt ins(m_db, "INSERT INTO keys(parent, name, written) VALUES(?1, ?2, ?3)");
        if (!ins.Bind(1, id).Bind(2, path[i]).Bind(3, now).Run()) return ERROR_CANTWRITE;
        id = sqlite3_last_insert_rowid(m_db);
    }
    if (!txn.Commit()) return ERROR_CANTWRITE;
    created = true;
    return ERROR_SUCCESS;
}

LONG CSettingsStore::GetValue(KeyId key, const std::string& name, Value& value)
{
    std::lock_guard lock(m_mutex);
    if (const LONG rc = Ensure()) return rc;
    Txn txn(m_db, false);
    if (!txn.Active()) return ERROR_CANTREAD;
    if (const LONG rc = KeyExists(key)) return rc;
    Stmt s(m_db, "SELECT name, type, data FROM vals WHERE key = ?1 AND name = ?2");
    const int rc = s.Bind(1, key).Bind(2, name).Step();
    if (rc == SQLITE_DONE) return ERROR_FILE_NOT_FOUND;
    if (rc != SQLITE_ROW) return ERROR_CANTREAD;
    // The name comes from the row, not from the argument, so the caller sees the stored case.
    value.name = s.Text(0);
    value.type = static_cast<DWORD>(s.Int(1));
    value.data = s.Blob(2);
    return ERROR_SUCCESS;
}

LONG CSettingsStore::SetValue(KeyId key, const std::string& name, DWORD type, const BYTE* data, size_t size)
{
    std::lock_guard lock(m_mutex);
    if (const LONG rc = Ensure()) return rc;
    Txn txn(m_db, true);
    if (!txn.Active()) return ERROR_CANTWRITE;
    if (const LONG rc = KeyExists(key)) return rc;
    // An existing value keeps the case of its name, as the Windows form does.
    Stmt upd(m_db, "UPDATE vals SET type = ?3, data = ?4 WHERE key = ?1 AND name = ?2");
    if (!upd.Bind(1, key).Bind(2, name).Bind(3, static_cast<int64_t>(type)).BindBlob(4, data, size).Run())
        return ERROR_CANTWRITE;
    // UPDATE counts the rows it matched even if the content is the same, so 0 means that the value
    // does not exist yet. The write lock keeps another process from adding it before the INSERT.
    if (sqlite3_changes(m_db) == 0) {
        Stmt ins(m_db, "INSERT INTO vals(key, name, type, data) VALUES(?1, ?2, ?3, ?4)");
        if (!ins.Bind(1, key).Bind(2, name).Bind(3, static_cast<int64_t>(type)).BindBlob(4, data, size).Run())
            return ERROR_CANTWRITE;
    }
    Touch(key);
    return txn.Commit() ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

LONG CSettingsStore::DeleteValue(KeyId key, const std::string& name)
{
    std::lock_guard lock(m_mutex);
    if (const LONG rc = Ensure()) return rc;
    Txn txn(m_db, true);
    if (!txn.Active()) return ERROR_CANTWRITE;
    if (const LONG rc = KeyExists(key)) return rc;
    if (!Stmt(m_db, "DELETE FROM vals WHERE key = ?1 AND name = ?2").Bind(1, key).Bind(2, name).Run())
        return ERROR_CANTWRITE;
    // The count must be read before Touch() runs its own UPDATE. Nothing was removed in this case,
    // so the key keeps its write time.
    if (sqlite3_changes(m_db) == 0) return ERROR_FILE_NOT_FOUND;
    Touch(key);
    return txn.Commit() ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

LONG CSettingsStore::DeleteKey(KeyId key)
{
    std::lock_guard lock(m_mutex);
    if (const LONG rc = Ensure()) return rc;
    // m_roots is filled by Open(), so this comparison has to come after Ensure().
    for (KeyId root : m_roots)
        if (key == root) return ERROR_ACCESS_DENIED;
    Txn txn(m_db, true);
    if (!txn.Active()) return ERROR_CANTWRITE;
    if (const LONG rc = KeyExists(key)) return rc;
    // The check and the deletes share one write transaction, so no subkey can appear in between
    // and be left without a parent.
    Stmt child(m_db, "SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1");
    const int rc = child.Bind(1, key).Step();
    if (rc == SQLITE_ROW) return ERROR_ACCESS_DENIED;
    if (rc != SQLITE_DONE) return ERROR_CANTWRITE;
    if (!Stmt(m_db, "DELETE FROM vals WHERE key = ?1").Bind(1, key).Run() ||
        !Stmt(m_db, "DELETE FROM keys WHERE id = ?1").Bind(1, key).Run())
        return ERROR_CANTWRITE;
    return txn.Commit() ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

LONG CSettingsStore::DeleteTree(KeyId key, bool keepKey)
{
    std::lock_guard lock(m_mutex);
    if (const LONG rc = Ensure()) return rc;
    // A root can be emptied but not removed, because m_roots holds its id for as long as the
    // database is open.
    bool isRoot = false;
    for (KeyId root : m_roots)
        isRoot |= key == root;
    if (isRoot && !keepKey) return ERROR_ACCESS_DENIED;
    Txn txn(m_db, true);
    if (!txn.Active()) return ERROR_CANTWRITE;
    if (const LONG rc = KeyExists(key)) return rc;
    // The subtree's ids first, then its values and keys, all inside the one transaction.
    if (sqlite3_exec(m_db, "CREATE TEMP TABLE IF NOT EXISTS doomed(id INTEGER PRIMARY KEY)", nullptr, nullptr,
                     nullptr) != SQLITE_OK ||
        sqlite3_exec(m_db, "DELETE FROM temp.doomed", nullptr, nullptr, nullptr) != SQLITE_OK)
        return ERROR_CANTWRITE;
    // Starts from the key itself and adds children level by level: key 7 with child 9 and
    // grandchild 12 gives 7, 9, 12. As a key has one parent, no id turns up twice, which the
    // primary key of doomed would reject.
    Stmt collect(m_db, "INSERT INTO temp.doomed(id) WITH RECURSIVE sub(id) AS (SELECT ?1 UNION ALL "
                       "SELECT k.id FROM keys k JOIN sub ON k.parent = sub.id) SELECT id FROM sub");
    if (!collect.Bind(1, key).Run()) return ERROR_CANTWRITE;
    // Taking the key off the list keeps its row, but also spares its values from the bulk delete,
    // so they are removed by a statement of their own. In the example 9 and 12 remain listed.
    if (keepKey && !Stmt(m_db, "DELETE FROM temp.doomed WHERE id = ?1").Bind(1, key).Run())
        return ERROR_CANTWRITE;
    if (keepKey && !Stmt(m_db, "DELETE FROM vals WHERE key = ?1").Bind(1, key).Run()) return ERROR_CANTWRITE;
    if (sqlite3_exec(m_db, "DELETE FROM vals WHERE key IN (SELECT id FROM temp.doomed)", nullptr, nullptr,
                     nullptr) != SQLITE_OK ||
        sqlite3_exec(m_db, "DELETE FROM keys WHERE id IN (SELECT id FROM temp.doomed)", nullptr, nullptr,
                     nullptr) != SQLITE_OK ||
        sqlite3_exec(m_db, "DELETE FROM temp.doomed", nullptr, nullptr, nullptr) != SQLITE_OK)
        return ERROR_CANTWRITE;
    if (keepKey) Touch(key);
    return txn.Commit() ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

LONG CSettingsStore::SubKeyNames(KeyId key, std::vector<std::string>& names)
{
    std::lock_guard lock(m_mutex);
    // Cleared before anything can fail, so an error does not leave names of an earlier call. After
    // ERROR_CANTREAD from the loop, the list may hold the rows read so far.
    names.clear();
    if (const LONG rc = Ensure()) return rc;
    Txn txn(m_db, false);
    if (!txn.Active()) return ERROR_CANTREAD;
    if (const LONG rc = KeyExists(key)) return rc;
    Stmt s(m_db, "SELECT name FROM keys WHERE parent = ?1");
    s.Bind(1, key);
    int rc;
    while ((rc = s.Step()) == SQLITE_ROW)
        names.push_back(s.Text(0));
    return rc == SQLITE_DONE ? ERROR_SUCCESS : ERROR_CANTREAD;
}

LONG CSettingsStore::Values(KeyId key, std::vector<Value>& values)
{
    std::lock_guard lock(m_mutex);
    values.clear();
    if (const LONG rc = Ensure()) return rc;
    Txn txn(m_db, false);
    if (!txn.Active()) return ERROR_CANTREAD;
    if (const LONG rc = KeyExists(key)) return rc;
    Stmt s(m_db, "SELECT name, type, data FROM vals WHERE key = ?1");
    // A bind error needs no test here: the first Step() returns it, the loop ends and the last
    // line reports ERROR_CANTREAD.
    s.Bind(1, key);
    int rc;
    while ((rc = s.Step()) == SQLITE_ROW)
        values.push_back(Value{s.Text(0), static_cast<DWORD>(s.Int(1)), s.Blob(2)});
    std::sort(values.begin(), values.end(),
              [](const Value& a, const Value& b) { return LessNoCase(a.name, b.name); });
    return rc == SQLITE_DONE ? ERROR_SUCCESS : ERROR_CANTREAD;
}

LONG CSettingsStore::Info(KeyId key, KeyInfo& info)
{
    std::lock_guard lock(m_mutex);
    info = KeyInfo{};
    if (const LONG rc = Ensure()) return rc;
    Txn txn(m_db, false);
    if (!txn.Active()) return ERROR_CANTREAD;
    if (const LONG rc = KeyExists(key)) return rc;
    // Lengths are in bytes: length() of text would count characters, so "ä" would give 1 instead
    // of the 2 bytes of its UTF-8 form. max() over no rows is NULL, which coalesce turns into 0.
    Stmt keys(m_db,
              "SELECT count(*), coalesce(max(length(CAST(name AS BLOB))), 0) FROM keys WHERE parent = ?1");
    Stmt vals(m_db, "SELECT count(*), coalesce(max(length(CAST(name AS BLOB))), 0), "
                    "coalesce(max(length(data)), 0) FROM vals WHERE key = ?1");
    Stmt self(m_db, "SELECT written FROM keys WHERE id = ?1");
    // The counting queries yield one row even for an empty key. The three statements share the
    // snapshot of the transaction, so the figures belong together.
    if (keys.Bind(1, key).Step() != SQLITE_ROW || vals.Bind(1, key).Step() != SQLITE_ROW ||
        self.Bind(1, key).Step() != SQLITE_ROW)
        return ERROR_CANTREAD;
    info.subKeys = static_cast<DWORD>(keys.Int(0));
    info.maxSubKeyLength = static_cast<DWORD>(keys.Int(1));
    info.values = static_cast<DWORD>(vals.Int(0));
    info.maxValueNameLength = static_cast<DWORD>(vals.Int(1));
    info.maxValueLength = static_cast<DWORD>(vals.Int(2));
    info.lastWrite = self.Int(0);
    return ERROR_SUCCESS;
}
