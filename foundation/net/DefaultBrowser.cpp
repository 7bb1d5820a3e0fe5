/*
 * Publishes the desktop's default browser as read-only registry keys, then finds it again by
 * reading those keys. RegisterBrowserKeys takes a snapshot of the desktop's answer, withdraws the
 * start-menu keys of a browser registered earlier and registers callbacks that own their text.
 * GetDefaultBrowserPath and CBrowserList::Load call it before they read, so a lookup reflects the
 * current setting. A process-wide record, guarded by its own mutex, remembers whose keys are
 * registered; the list guards its entries with a separate lock.
 */
#include "foundation/net/DefaultBrowser.h"

#include <cstdlib>

#include "foundation/system/RegistryAccess.h"
#include "platform/core/DesktopEntry.h"
#include "platform/core/Process.h"
#include "platform/core/ProcessObject.h"
#include "platform/core/Registry.h"
#include "platform/core/Shell.h"

namespace {

const char* const kHttpCommandKey = "http\\shell\\open\\command";
const char* const kStartMenuKey = "SOFTWARE\\Clients\\StartMenuInternet\\";
const char* const kFallbackBrowser = "xdg-open";
constexpr DWORD kMaxKeyNameChars = 256;

// What the desktop says about its default browser at one moment.
struct BrowserSnapshot {
    CString id;   // the desktop file id, also the start-menu key name
    CString name; // the entry's Name
    CString path; // the program's absolute path
    std::vector<CString> arguments;
    CString icon;
    bool Valid() const { return !path.IsEmpty(); }
};

// Fills the snapshot only after all checks have passed, so a result is either complete or empty,
// and Valid needs to look at the path alone.
BrowserSnapshot AskDesktop()
{
    BrowserSnapshot s;
    const CString id = GetDefaultWebBrowserId();
    CDesktopEntry entry;
    std::vector<CString> argv;
    // The id becomes one part of a registry key path, where a backslash would split it into
    // further levels.
    if (id.IsEmpty() || id.Find('\\') >= 0 || !entry.LoadById(id) || !entry.GetCommand(argv)) return s;
    const CString path = FindProgramInPath(argv[0]);
    // The command form quotes the path, so a path holding a quote cannot be written in it.
    if (path.IsEmpty() || path[0] != '/' || path.Find('"') >= 0) return s;
    s.id = id;
    s.name = entry.GetName();
    s.path = path;
    s.arguments.assign(argv.begin() + 1, argv.end());
    s.icon = entry.GetIcon();
    return s;
}

CString Quoted(const CString& text)
{
    CString escaped(text);
    escaped.Replace("\"", "\\\"");
    return "\"" + escaped + "\"";
}

// The Windows form of a command line: the program quoted, arguments quoted where they need it.
CString CommandLine(const BrowserSnapshot& s)
{
    // With path /usr/bin/x and arguments --new and "a b", the line is "/usr/bin/x" --new "a b". An
    // empty argument is quoted too, as it would otherwise vanish from the line.
    CString line = Quoted(s.path);
    for (const CString& a : s.arguments)
        line += " " + (a.IsEmpty() || a.FindOneOf(" \t\"") >= 0 ? Quoted(a) : a);
    return line;
}

// An icon file is given as "path",index; a theme icon name as it is.
CString IconValue(const CString& icon)
{
    if (!icon.IsEmpty() && icon[0] == '/') return Quoted(icon) + ",0";
    return icon;
}

// The value with the empty name is the key's default value. Empty text gives no value at all, so
// the key exists without a default.
std::vector<RegistryValue> DefaultValue(const CString& text)
{
    std::vector<RegistryValue> values;
    if (!text.IsEmpty()) values.push_back(RegistryValue::String("", text));
    return values;
}

// RegisterBrowserKeys pairs these by position with its list of default texts, so both must keep
// the same order and length. The same list is used to withdraw the keys.
const char* const kEntrySubKeys[] = {"", "shell\\", "shell\\open\\", "shell\\open\\command\\",
                                     "DefaultIcon\\"};

// The sub key is either empty or ends in a backslash, so the result ends in one as well and Load
// can append further parts directly.
CString EntryKey(const CString& id, const char* sub)
{
    return CString(kStartMenuKey) + id + "\\" + sub;
}

// The browser whose keys the process registered: one record whichever module registers them.
struct RegisteredBrowser {
    std::mutex lock;
    CString id;
};

// Names the same process object as RegisteredId, so the id must be read or changed only while this
// mutex is held.
std::mutex& KeysMutex()
{
    return qx::ProcessObject<RegisteredBrowser, "foundation.registered-browser">().lock;
}

CString& RegisteredId()
{
    return qx::ProcessObject<RegisteredBrowser, "foundation.registered-browser">().id;
}

} // namespace

void RegisterBrowserKeys()
{
    // The desktop is asked before the lock is taken, so other callers are not held up by that
    // lookup.
    const BrowserSnapshot s = AskDesktop();
    std::lock_guard lock(KeysMutex());
    CString& registered = RegisteredId();
    // Registry key names ignore case, hence the comparison. Without a valid browser s.id is empty
    // and differs from any registered id, so the old keys are withdrawn in that case too.
    if (!registered.IsEmpty() && registered.CompareNoCase(s.id) != 0) {
        for (const char* sub : kEntrySubKeys)
            UnregisterReadOnlyKey(HKEY_LOCAL_MACHINE, EntryKey(registered, sub));
        registered.Empty();
    }

    const CString command = s.Valid() ? CommandLine(s) : CString();
    // These two keys are registered even without a browser, then without a default value, so that
    // they stop giving the previous answer. The callbacks capture copies because they can run
    // after the snapshot is gone.
    RegisterReadOnlyKey(HKEY_CLASSES_ROOT, kHttpCommandKey, [command]() { return DefaultValue(command); });
    RegisterReadOnlyKey(HKEY_LOCAL_MACHINE, kStartMenuKey, [id = s.id]() { return DefaultValue(id); });
    if (!s.Valid()) return;

    const CString path = Quoted(s.path);
    const CString icon = IconValue(s.icon);
    // The two empty texts belong to "shell\" and "shell\open\", which exist only as steps on the
    // way to the command.
    const std::vector<CString> defaults = {s.name, CString(), CString(), path, icon};
    for (size_t i = 0; i < defaults.size(); ++i)
        RegisterReadOnlyKey(HKEY_LOCAL_MACHINE, EntryKey(s.id, kEntrySubKeys[i]),
                            [text = defaults[i]]() { return DefaultValue(text); });
    registered = s.id;
}

CString GetDefaultBrowserPath(int listFallback)
{
    RegisterBrowserKeys();
    CString path = CRegKeyExt(HKEY_CLASSES_ROOT).ReadString(kHttpCommandKey, "", "");
    path.TrimLeft('"');
    // A quoted program path loses its arguments; an unquoted command line stays whole.
    const int quote = path.Find('"');
    // For "/usr/bin/x" --new the first quote is already trimmed, the next one stands at index 10,
    // and cutting there leaves /usr/bin/x.
    if (quote > 0) path.Truncate(quote);
    if (listFallback == 1 && path.IsEmpty()) {
        CBrowserList list;
        path = list.GetDefaultCommand();
        if (path.IsEmpty()) path = kFallbackBrowser;
    }
    return path;
}

// ---- CBrowserList ------------------------------------------------------------------------------

CBrowserList::~CBrowserList()
{
    std::lock_guard lock(m_lock);
    m_entries.clear();
}

void CBrowserList::SetCount(int n)
{
    std::lock_guard lock(m_lock);
    m_entries.clear();
    if (n > 0) m_entries.resize(static_cast<size_t>(n));
}

int CBrowserList::GetCount() const
{
    std::lock_guard lock(m_lock);
    return static_cast<int>(m_entries.size());
}

TBrowserEntry CBrowserList::GetEntry(int i) const
{
    std::lock_guard lock(m_lock);
    // An index out of range gives an empty entry. The result is a copy, so the caller can use it
    // without the lock.
    if (i < 0 || i >= static_cast<int>(m_entries.size())) return TBrowserEntry();
    return m_entries[static_cast<size_t>(i)];
}

BOOL CBrowserList::Load()
{
    // Set before anything can fail, so GetDefaultCommand does not repeat a failed load; a direct
    // call to Load does try again.
    m_loaded = TRUE;
    RegisterBrowserKeys();
    std::vector<CString> names;
    {
        CRegKeyExt startMenu(HKEY_LOCAL_MACHINE);
        if (startMenu.OpenKey(kStartMenuKey, KEY_READ, FALSE) != ERROR_SUCCESS) return FALSE;
        for (DWORD i = 0;; ++i) {
            char name[kMaxKeyNameChars + 1] = {};
            // RegEnumKeyEx overwrites the count with the length of the name, so it is set anew for
            // each key.
            DWORD chars = sizeof(name);
            const LONG rc =
                RegEnumKeyEx(startMenu.GetOpenKey(), i, name, &chars, nullptr, nullptr, nullptr, nullptr);
            // A name too long for the buffer is skipped and the enumeration goes on; any other
            // result, including the normal end of the list, stops it.
            if (rc == ERROR_SUCCESS)
                names.emplace_back(name);
            else if (rc != ERROR_MORE_DATA)
                break;
        }
    }
    if (names.empty()) return FALSE;

    CRegKeyExt reader(HKEY_LOCAL_MACHINE);
    const CString defaultName = reader.ReadString(kStartMenuKey, "", "");
    SetCount(static_cast<int>(names.size()));
    std::lock_guard lock(m_lock);
    for (size_t i = 0; i < names.size(); ++i) {
        TBrowserEntry& e = m_entries[i];
        const CString key = EntryKey(names[i], "");
        e.name = reader.ReadString(key, "", "");
        e.command = reader.ReadString(key + "shell\\open\\command\\", "", "");
        CString icon = reader.ReadString(key + "DefaultIcon\\", "", "");
        // The default value of the start-menu key holds the sub key name of the default browser,
        // not its display name.
        e.isDefault = names[i] == defaultName;
        const int comma = icon.Find(',');
        if (comma >= 0) {
            // For "/i/x.png",0 this takes ",0", drops the comma and reads index 0; the icon is cut
            // to the quoted path, whose quotes are trimmed below. A theme icon name without a
            // comma keeps index 0.
            CString index = icon.Mid(comma);
            index.TrimLeft(',');
            e.iconIndex = std::atoi(index);
            icon.Truncate(comma);
        }
        e.command.Trim('"');
        e.iconPath = icon.Trim('"');
        if (e.isDefault) m_defaultIndex = static_cast<int>(i);
    }
    return TRUE;
}

CString CBrowserList::GetDefaultCommand()
{
    if (!m_loaded) Load();
    std::lock_guard lock(m_lock);
    // The index is tested against the current size because SetCount can change the number of
    // entries without touching it.
    if (m_defaultIndex < 0 || m_defaultIndex >= static_cast<int>(m_entries.size())) return CString();
    return m_entries[static_cast<size_t>(m_defaultIndex)].command;
}
