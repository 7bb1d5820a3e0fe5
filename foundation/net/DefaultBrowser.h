// The user's default web browser, found through the shell's open command for the http scheme and,
// failing that, the start-menu list of browsers in which one entry is marked as the default.
//
// Those keys belong to the system: the settings store answers them read-only from the desktop's
// default browser (xdg-settings and the browser's desktop entry). The command of the http scheme
// is the program's absolute path in double quotes followed by the entry's other arguments; the
// start-menu entry's command is the quoted path alone, and its icon is "path",0 when the desktop
// entry names an icon file.
#pragma once

#include <mutex>
#include <vector>

#include "platform/core/String.h"
#include "platform/core/wintypes.h"

// The program path of the default browser. With listFallback 1, an empty answer falls back to the
// start-menu list and then to the desktop's opener "xdg-open".
CString GetDefaultBrowserPath(int listFallback);

// Asks the desktop for its default browser and answers the http open command and the start-menu
// keys from what it says until the next call. The lookups call it themselves.
void RegisterBrowserKeys();

struct TBrowserEntry {
    CString name;
    CString command;
    CString iconPath;
    int iconIndex = 0;
    BOOL isDefault = FALSE;
};

class CBrowserList {
public:
    CBrowserList() = default;
    ~CBrowserList();
    CBrowserList(const CBrowserList&) = delete;
    CBrowserList& operator=(const CBrowserList&) = delete;

    BOOL Load();
    // Loads on first use; empty when no entry is the default.
    CString GetDefaultCommand();
    // Replaces the entries by n empty ones (none when n is below 1).
    void SetCount(int n);

    int GetCount() const;
    int GetDefaultIndex() const { return m_defaultIndex; }
    TBrowserEntry GetEntry(int i) const;

private:
    BOOL m_loaded = FALSE;
    int m_defaultIndex = -1;
    mutable std::recursive_mutex m_lock;
    std::vector<TBrowserEntry> m_entries;
};
