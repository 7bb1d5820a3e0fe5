// File work the updater's download and installation share: digests, safe removal of a folder
// tree, and the small checks on names and versions.
#pragma once

#include <string>

#include "platform/core/String.h"

// File types of GetFileTypeFromExtension that the installation treats apart.
inline constexpr int kLibraryFileType = 30; // a server module, registered with the registrar
inline constexpr int kProgramFileType = 32; // a program, closed while it is replaced

// A file's SHA-256 as 64 lower-case hex digits and its size; false when it cannot be read.
bool HashFile(const CString& path, CString& sha256, LONGLONG& size);
// Whether the file exists with exactly this size and digest.
bool FileMatches(const CString& path, const CString& sha256, LONGLONG size);
// A plain file name: not empty, not "." or "..", no separator of either kind.
bool IsBareFileName(const CString& name);
// Whether the path exists (a link counts, whatever it points to).
bool PathExists(const CString& path);
bool IsSymbolicLink(const CString& path);
// Removes a folder with everything in it, never following a symbolic link (a link inside is
// removed itself); refuses a folder that is itself a link. True when it is gone.
bool RemoveFolderTree(const CString& folder);
// Makes a rename or a new file in the folder durable.
void SyncFolderOf(const CString& path);
// A version × 100 as an integer, rounded: 3.30 is 329.99… in binary.
int VersionTimes100(double version);
