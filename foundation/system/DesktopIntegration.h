// A program's place on the user's desktop: its application entry, the file types it opens (told
// apart by name and by their first bytes) and their icons, written below the user's data folder
// ($XDG_DATA_HOME) as the desktop's menus and file managers read them. Each program of the suite
// describes its own; the files are rewritten only when they differ.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/String.h"

struct TDesktopFileType {
    const char* mimeType;
    const char* comment;
    std::vector<const char*> globs;
    std::string magic; // the bytes at offset 0
    const char* icon;  // an SVG document
};

struct TDesktopIntegration {
    const char* name;        // the entry, package and program icon are named after it
    const char* displayName; // the entry's Name
    CString programPath;     // started with the file opened on the desktop
    const char* icon;        // the program's icon, an SVG document
    std::vector<TDesktopFileType> types;
};

// A file of the integration, relative to the data folder.
struct TDesktopFile {
    CString relativePath;
    std::string content;
};

// "applications/<name>.desktop". Empty when the program path is empty or cannot stand on one line.
std::string BuildDesktopEntry(const TDesktopIntegration& desktop);
// "mime/packages/<name>.xml".
std::string BuildMimePackage(const TDesktopIntegration& desktop);
// Every file: the entry (when it can be written), the package, the icons.
std::vector<TDesktopFile> BuildDesktopIntegrationFiles(const TDesktopIntegration& desktop);

struct TDesktopIntegrationResult {
    std::vector<CString> written; // the files (relative paths) written this time
    bool mimeDatabaseUpdated = false;
    bool desktopDatabaseUpdated = false;
};

// Writes each file whose content differs from what is there and refreshes the desktop's caches
// of the folders that changed. dataHome: empty for $XDG_DATA_HOME. An empty program path is the
// running program. Failures of the cache tools are ignored; they only delay the desktop noticing.
TDesktopIntegrationResult WriteDesktopIntegration(TDesktopIntegration desktop,
                                                  const CString& dataHome = CString());

// Runs a cache tool (argv, no shell); true when it ran and succeeded. By default a found program
// is started and waited for a bounded time; tests set their own. Answers the previous runner;
// an empty one restores the default.
using DesktopToolRunner = std::function<bool(const std::vector<CString>& argv)>;
DesktopToolRunner SetDesktopToolRunner(DesktopToolRunner runner);
