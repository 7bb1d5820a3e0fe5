// Renaming, copying and deleting files with the retries and read-only handling the system relies
// on, and a file's version words. "Read-only" is a file without its owner's write bit.
#pragma once

#include "platform/core/String.h"

// Renames without ever replacing an existing file. Unless quiet, a failure is shown with its
// reason. FALSE when either path is empty.
BOOL RenameFile(const CString& oldPath, const CString& newPath, BOOL quiet);
// Copies over the destination. The copy is written beside it and renamed over it, so the old
// destination stays whole until a good copy exists. Without force a read-only destination is
// refused; with force it is replaced. The copy takes the source's permissions.
BOOL CopyFileOverwrite(const CString& source, const CString& destination, BOOL force);
// 1 when the file is gone (also when it never existed). recycle 1 moves it to the trash in one
// step; otherwise up to tries deletions, pausing between them, where a read-only file loses its
// read-only mark once without using up a try.
BOOL DeleteFileRetry(const CString& path, int tries, int pauseMilliseconds, BOOL recycle);
// The file version as two words: major << 16 | minor, and build << 16 | revision. Both are 0,
// and the result FALSE, when the file has no version.
BOOL GetFileVersion(const CString& path, DWORD* mostSignificant, DWORD* leastSignificant);

// The path as the file system spells it: the path itself when it names an existing entry, else
// the one entry of its folder whose name differs from it only in ASCII case (the first in byte
// order when there are several), else the path unchanged. Names built from a symbol ("TTRC.csv")
// thus find the file a user saved as "ttrc.csv". The folder part is taken as given.
CString MatchFileNameCase(const CString& path);
