// The program's place on the user's desktop: its application entry, the two file types it opens
// (prediction files and portfolio files, told apart by name and by their first bytes) and their
// icons, written below the user's data folder ($XDG_DATA_HOME) as the desktop's menus and file
// managers read them.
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
};

// The file types, prediction files first.
const std::vector<TDesktopFileType>& GetDesktopFileTypes();

// A file of the integration, relative to the data folder.
struct TDesktopFile {
    CString relativePath;
    std::string content;
};

// "applications/zeva.desktop": starts programPath with the file opened on the desktop.
// Empty when the path cannot stand on one line of the entry.
std::string BuildDesktopEntry(const CString& programPath);
// "mime/packages/zeva.xml".
std::string BuildMimePackage();
// Every file: the entry (when it can be written), the package, the icons.
std::vector<TDesktopFile> BuildDesktopIntegrationFiles(const CString& programPath);

struct TDesktopIntegrationResult {
    std::vector<CString> written; // the files (relative paths) written this time
    bool mimeDatabaseUpdated = false;
    bool desktopDatabaseUpdated = false;
};

// Writes each file whose content differs from what is there and refreshes the desktop's caches
// of the folders that changed. dataHome: empty for $XDG_DATA_HOME. programPath: empty for the
// running program. Failures of the cache tools are ignored; they only delay the desktop noticing.
TDesktopIntegrationResult RegisterDesktopIntegration(const CString& programPath = CString(),
                                                     const CString& dataHome = CString());

// Runs a cache tool (argv, no shell); true when it ran and succeeded. By default a found program
// is started and waited for a bounded time; tests set their own. Answers the previous runner;
// an empty one restores the default.
using DesktopToolRunner = std::function<bool(const std::vector<CString>& argv)>;
DesktopToolRunner SetDesktopToolRunner(DesktopToolRunner runner);
