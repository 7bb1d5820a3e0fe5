// Desktop Entry files (<name>.desktop): finding them in the XDG data folders, reading the
// [Desktop Entry] group, and the Exec key's argument quoting in both directions.
//
// Only parsing: a command taken from an Exec line is an argument vector for StartProcess and is
// never handed to a shell.
#pragma once

#include <utility>
#include <vector>

#include "platform/core/String.h"

class CDesktopEntry {
public:
    // Reads the file; false when it cannot be read or has no [Desktop Entry] group.
    bool Load(const CString& path);
    // Finds <id> (".desktop" added when missing) in the data folders and reads it; false when
    // there is none or the first one found is marked Hidden (a user's way of removing it).
    bool LoadById(const CString& id);

    const CString& GetPath() const { return m_path; }
    // The value of a key of the [Desktop Entry] group with the string escapes resolved; empty
    // when missing. Localised keys ("Name[de]") are separate keys.
    CString GetValue(const char* key) const;
    bool HasKey(const char* key) const;
    CString GetName() const { return GetValue("Name"); }
    CString GetExec() const { return GetValue("Exec"); }
    CString GetIcon() const { return GetValue("Icon"); }
    bool IsHidden() const { return GetValue("Hidden") == "true"; }

    // The Exec line as an argument vector, with %u/%U/%f/%F replaced by target (as one argument;
    // left out when target is empty) and the other field codes dropped. False when there is no
    // Exec key or it is malformed.
    bool GetCommand(std::vector<CString>& argv, const CString& target = CString()) const;

private:
    CString m_path;
    std::vector<std::pair<CString, CString>> m_values; // key, raw value
};

// The folders searched for data files, most important first: $XDG_DATA_HOME (default
// ~/.local/share), then each of $XDG_DATA_DIRS (default /usr/local/share:/usr/share). Relative
// entries are ignored.
std::vector<CString> GetXdgDataDirs();
// The path of <id> (".desktop" added when missing) in the first data folder's "applications"
// that holds it; false when none does or the id is not a plain file name.
bool FindDesktopEntry(const CString& id, CString& path);

// The string escapes of a value: \s \n \t \r \\ .
CString UnescapeDesktopValue(const CString& raw);
CString EscapeDesktopValue(const CString& text);

// Splits an (unescaped) Exec value into arguments: white space separates them, double quotes
// group them, and inside quotes \" \` \$ \\ stand for the character. Field codes are kept.
// False on an unterminated quote or an empty command.
bool SplitExecLine(const CString& exec, std::vector<CString>& argv);
// Resolves field codes: the first %u/%U/%f/%F becomes target (one argument, or nothing when
// target is empty), later ones and every other code are dropped, %% becomes %. An argument that
// held only dropped codes disappears. Substituted text is never looked at again.
std::vector<CString> ExpandExecFieldCodes(const std::vector<CString>& argv, const CString& target);
// The reverse of splitting and expanding: an Exec value that gives exactly argv (write it with
// EscapeDesktopValue).
CString QuoteExecLine(const std::vector<CString>& argv);
