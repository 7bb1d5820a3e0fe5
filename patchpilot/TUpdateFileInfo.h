// One file the updater keeps current: where it is installed, what it is called in lists and on the
// update server, which version is installed and which one the server offers.
#pragma once

#include "platform/core/String.h"

struct TUpdateFileInfo {
    CString FileName;          // the file's name as the server and every text know it ("Tickerbook.dll")
    CString FilePath;          // the installed file
    CString CompressedName;    // the compressed form's name on the server, empty for the plain form
    CString DisplayName;       // the name shown in the list and in messages
    CString RegistryKey;       // a registered file's key below HKEY_CURRENT_USER; empty for modules
    CString RegistryValueName; // the key, "\" and the registration value's name
    double CurrentVersion = 0.0;
    double AvailableVersion = 0.0;
    int DownloadSize = 0; // bytes to download, 0 when unknown
    int NeedsUpdate = 0;
    int Downloaded = 0;
    // From the signed manifest: the installed file's SHA-256 (64 lower-case hex digits) and size in
    // bytes. Empty and -1 while the manifest gave none; such a file is never downloaded.
    CString Sha256;
    LONGLONG FileSize = -1;
};
