// Path texts. Paths are native POSIX paths, but a path may come from a stored file in Windows
// form, so every routine here that splits a path accepts both '/' and '\'.
#pragma once

#include <vector>

#include "platform/core/String.h"

namespace qx {

constexpr bool IsPathSeparator(char c)
{
    return c == '/' || c == '\\';
}

// Every '\' becomes '/'.
CString NormalizePath(LPCTSTR path);
// Index of the last '/' or '\', −1 when there is none.
int FindLastPathSeparator(const CString& path);
// The text after the last separator (the whole path when there is none).
CString PathFileName(LPCTSTR path);
// The file name without its extension (the text from its last '.', unless the name starts there).
CString PathFileTitle(LPCTSTR path);
// The path up to and with its last separator; empty when there is none.
CString PathFolder(LPCTSTR path);
// The non-empty components between separators.
std::vector<CString> SplitPath(LPCTSTR path);
// The path with one '/' at its end.
CString WithTrailingSeparator(LPCTSTR path);
// The normalised path, made absolute against the current directory when relative.
CString MakeAbsolutePath(LPCTSTR path);
// A path read from a stored file: normalised; the Windows form's program data folder and
// relative paths resolve against the common data folder, where the Windows form kept them.
CString ResolveStoredPath(LPCTSTR path);

} // namespace qx
