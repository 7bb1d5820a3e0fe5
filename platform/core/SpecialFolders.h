// The fixed folders of the Windows form, by their shell ids, mapped to the XDG folders. Every
// folder is returned with a final '/'.
#pragma once

#include "platform/core/String.h"

#define CSIDL_PERSONAL 0x0005
#define CSIDL_FAVORITES 0x0006
#define CSIDL_APPDATA 0x001A
#define CSIDL_LOCAL_APPDATA 0x001C
#define CSIDL_COMMON_APPDATA 0x0023
#define CSIDL_PROGRAM_FILES 0x0026
#define CSIDL_COMMON_DOCUMENTS 0x002E
#define CSIDL_FLAG_CREATE 0x8000
#define SHGFP_TYPE_CURRENT 0
#define SHGFP_TYPE_DEFAULT 1

// The common data folder (the Windows form's program data folder of the company):
// $QX_DATA_DIR, else $XDG_DATA_HOME/Quarvex Tech/, else ~/.local/share/Quarvex Tech/.
CString GetCommonDataFolder();
// The install's share/zeva/, found from where this library is loaded.
CString GetProgramFolder();
// The user's state folder, for files that the Windows form wrote at a drive root:
// $XDG_STATE_HOME/Quarvex Tech/, else ~/.local/state/Quarvex Tech/.
CString GetUserStateFolder();
// The user's documents folder: XDG_DOCUMENTS_DIR of the user-dirs file, else ~/Documents/.
CString GetDocumentsFolder();

// The folder for a shell id (CSIDL_FLAG_CREATE may be or-ed in); empty for an unknown id.
// With create set, a missing folder and its parents are made (mode 0700).
CString QxGetSpecialFolder(int csidl, bool create = false);

// path receives at least MAX_PATH bytes. S_OK; S_FALSE (path empty) when the folder does not
// exist and was not to be created; E_INVALIDARG for an unknown id; E_FAIL when the folder
// cannot be made or does not fit.
HRESULT SHGetFolderPath(HWND owner, int csidl, HANDLE token, DWORD flags, LPSTR path);
BOOL SHGetSpecialFolderPath(HWND owner, LPSTR path, int csidl, BOOL create);

// $TMPDIR (else /tmp) with a final '/'. Returns the length copied, or the size needed
// (with the terminator) when the buffer is too small.
DWORD GetTempPath(DWORD bufferLength, LPSTR buffer);
// Creates a new empty file "<prefix (3 characters)><6 random characters>.tmp" in the folder
// with O_EXCL and mode 0600, and names it in tempFileName (MAX_PATH bytes). The name is never
// predictable, so the unique number is not used for it. Returns a nonzero number, 0 on failure.
UINT GetTempFileName(LPCSTR pathName, LPCSTR prefix, UINT unique, LPSTR tempFileName);
