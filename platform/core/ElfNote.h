// Version information of a program or module, read from the file without loading or running it.
// Every deliverable carries an ELF note written at build time: owner "ZEVA", type 1, and as
// description three 32-bit numbers (major, minor, build) followed by the display name and a NUL.
#pragma once

#include "platform/core/String.h"

#define ZEVA_NOTE_OWNER "ZEVA"
#define ZEVA_NOTE_TYPE_VERSION 1u

struct FileVersionInfo {
    DWORD major = 0;
    DWORD minor = 0;
    DWORD build = 0;
    CString displayName;
};

// False when the file cannot be read, is no ELF file of this machine's byte order, or carries
// no version note. Every offset and size in the file is checked before it is used.
bool ReadFileVersionNote(const char* path, FileVersionInfo* out);

// The same, into separate out-values, any of which may be null.
BOOL GetFileVersion(LPCTSTR path, DWORD* major, DWORD* minor, DWORD* build, CString* displayName);
