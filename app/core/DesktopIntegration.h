// The main program's place on the user's desktop: its application entry "zeva.desktop", the two
// file types it opens (prediction files and portfolio files) and their icons, written through the
// suite's shared desktop writer.
#pragma once

#include <vector>

#include "foundation/system/DesktopIntegration.h"

// The file types, prediction files first.
const std::vector<TDesktopFileType>& GetDesktopFileTypes();
// The main program's description, starting programPath.
TDesktopIntegration GetZevaDesktopIntegration(const CString& programPath);

// "applications/zeva.desktop": starts programPath with the file opened on the desktop.
// Empty when the path cannot stand on one line of the entry.
std::string BuildDesktopEntry(const CString& programPath);
// "mime/packages/zeva.xml".
std::string BuildMimePackage();
// Every file: the entry (when it can be written), the package, the icons.
std::vector<TDesktopFile> BuildDesktopIntegrationFiles(const CString& programPath);

// Writes the main program's files that differ (see WriteDesktopIntegration). programPath: empty
// for the running program.
TDesktopIntegrationResult RegisterDesktopIntegration(const CString& programPath = CString(),
                                                     const CString& dataHome = CString());
