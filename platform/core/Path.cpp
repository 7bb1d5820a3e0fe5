/*
 * Splits and joins paths purely as text, apart from asking for the current directory and the
 * common data folder. Splitting accepts both separators and keeps the text as it was, while the
 * joining routines first turn it into the '/' form and then test for '/' alone.
 */
#include "platform/core/Path.h"

#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/core/SpecialFolders.h"

namespace qx {

namespace {
// The Windows form's program data folder, as stored files may name it.
constexpr const char kWindowsDataFolder[] = "C:/ProgramData/Quarvex Tech/";
} // namespace

CString NormalizePath(LPCTSTR path)
{
    CString s(path);
    s.Replace('\\', '/');
    return s;
}

int FindLastPathSeparator(const CString& path)
{
    for (int i = path.GetLength() - 1; i >= 0; --i)
        if (IsPathSeparator(path[i])) return i;
    return -1;
}

CString PathFileName(LPCTSTR path)
{
    const CString s(path);
    // Without a separator the index is -1, so Mid starts at 0 and takes the whole text.
    return s.Mid(FindLastPathSeparator(s) + 1);
}

CString PathFileTitle(LPCTSTR path)
{
    const CString name = PathFileName(path);
    const int dot = name.ReverseFind('.');
    // "a.tar.gz" gives "a.tar"; ".profile" has its dot at 0 and stays whole.
    return dot > 0 ? name.Left(dot) : name;
}

CString PathFolder(LPCTSTR path)
{
    const CString s(path);
    return s.Left(FindLastPathSeparator(s) + 1);
}

std::vector<CString> SplitPath(LPCTSTR path)
{
    std::vector<CString> parts;
    const CString s(path);
    int start = 0;
    // Runs one step past the end to close the last component: "/a//b" gives "a" and "b".
    for (int i = 0; i <= s.GetLength(); ++i) {
        if (i == s.GetLength() || IsPathSeparator(s[i])) {
            if (i > start) parts.push_back(s.Mid(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

CString WithTrailingSeparator(LPCTSTR path)
{
    CString s = NormalizePath(path);
    if (s.IsEmpty() || s[s.GetLength() - 1] != '/') s += '/';
    return s;
}

CString MakeAbsolutePath(LPCTSTR path)
{
    CString s = NormalizePath(path);
    if (s.IsEmpty() || s[0] == '/') return s;
    std::string cwd(4096, '\0');
    if (!getcwd(cwd.data(), cwd.size())) return s;
    cwd.resize(std::strlen(cwd.c_str()));
    return WithTrailingSeparator(cwd.c_str()) + s;
}

CString ResolveStoredPath(LPCTSTR path)
{
    CString s = NormalizePath(path);
    const int prefix = static_cast<int>(sizeof(kWindowsDataFolder) - 1);
    // The comparison ignores case. Nothing is put between folder and remainder, so the folder must
    // bring its own trailing '/'.
    if (s.Left(prefix).CompareNoCase(kWindowsDataFolder) == 0) return GetCommonDataFolder() + s.Mid(prefix);
    if (s.IsEmpty() || s[0] == '/') return s;
    return GetCommonDataFolder() + s;
}

} // namespace qx
