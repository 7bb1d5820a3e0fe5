/*
 * Splits paths at their last separator, finds and creates standard folders, and shortens paths for
 * display. Both kinds of slash count when a path is split, and a folder part keeps its closing
 * separator, so that folder plus file name gives the path again. The documents and favorites
 * getters go through GetSpecialFolder, which answers with an existing folder or an empty text and
 * has CreateFolderPath make a missing one on request.
 */
#include "foundation/files/PathHelpers.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

#include "platform/core/SpecialFolders.h"
#include "platform/module/ModuleState.h"

namespace {

constexpr bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

int FindLastSeparator(const CString& path)
{
    for (int i = path.GetLength() - 1; i >= 0; --i)
        if (IsSeparator(path[i])) return i;
    return -1;
}

// "/./" (in either separator) reduced to "/".
CString ReduceCurrentFolderSteps(CString path)
{
    // Each step is repeated because one pass leaves overlaps behind: "a/././b" becomes "a/./b",
    // then "a/b".
    for (const char* step : {"/./", "\\.\\", "/.\\", "\\./"})
        while (path.Replace(step, "/") > 0) {
        }
    return path;
}

bool IsFolder(const CString& path)
{
    struct stat st {};
    return ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// Something else of that name in the way is no folder.
bool MakeOneFolder(const CString& path)
{
    return ::mkdir(path, 0777) == 0 || (errno == EEXIST && IsFolder(path));
}

} // namespace

CString GetFileNameFromPath(const CString& path)
{
    // Without a separator the index is -1, so Mid starts at 0 and returns the whole text; a
    // closing separator gives an empty name.
    return path.Mid(FindLastSeparator(path) + 1);
}

CString GetFileExtension(const CString& path)
{
    const int dot = path.ReverseFind('.');
    // A dot before the last separator belongs to a folder: "v1.2/readme" has its dot at 2 and its
    // separator at 4, so no extension. A result keeps its dot.
    if (dot < 0 || FindLastSeparator(path) > dot) return CString();
    return path.Mid(dot);
}

CString GetFolderFromPath(const CString& path)
{
    const CString name = GetFileNameFromPath(path);
    if (name.IsEmpty()) return path;
    return path.Left(path.GetLength() - name.GetLength());
}

CString GetModuleFilePath(HMODULE module)
{
    // Module handles are not file handles here: a handle names no file we could report.
    if (module) return CString();
    CString path = AfxGetModuleState()->m_strModulePath;
    if (path.GetLength() > MAX_PATH) path.Truncate(MAX_PATH);
    return ReduceCurrentFolderSteps(path);
}

CString GetModuleFolder(HMODULE module)
{
    const CString path = GetModuleFilePath(module);
    return path.Left(FindLastSeparator(path) + 1);
}

CString GetProgramDataFolder()
{
    return GetCommonDataFolder();
}

CString GetSpecialFolder(int csidl, BOOL create)
{
    const CString folder = QxGetSpecialFolder(csidl, false);
    if (folder.IsEmpty()) return CString();
    if (IsFolder(folder)) return folder;
    if (create == 1 && CreateFolderPath(folder)) return folder;
    return CString();
}

CString GetMyDocumentsFolder()
{
    const CString folder = GetSpecialFolder(CSIDL_PERSONAL, TRUE);
    if (!folder.IsEmpty()) return folder;
    // Callers build file names on it, so it must name a folder the user has.
    const char* home = std::getenv("HOME");
    // Trimming first leaves exactly one closing slash: "/home/u" and "/home/u/" both give
    // "/home/u/", and "/" stays "/".
    return home && *home ? CString(home).TrimRight('/') + "/" : CString("/");
}

CString GetCommonDocumentsFolder()
{
    return GetSpecialFolder(CSIDL_COMMON_DOCUMENTS, FALSE);
}

CString GetFavoritesFolder()
{
    return GetSpecialFolder(CSIDL_FAVORITES, FALSE);
}

BOOL CreateFolderPath(const CString& path)
{
    if (path.IsEmpty()) return FALSE;
    // Enough when the parent exists; only otherwise is each level made in turn.
    if (MakeOneFolder(path)) return TRUE;
    CString work = path;
    work.Replace('\\', '/');
    work.TrimRight('/');
    // The added slash lets the loop reach the last folder: "/a/b/" yields an empty text, which is
    // skipped, then "/a" and "/a/b". Folders made before a failure stay.
    work += '/';
    for (int slash = work.Find('/'); slash >= 0; slash = work.Find('/', slash + 1)) {
        const CString folder = work.Left(slash);
        if (folder.IsEmpty()) continue; // the root of an absolute path
        if (!MakeOneFolder(folder)) return FALSE;
    }
    return TRUE;
}

namespace {

bool Fits(const TextWidthFunction& measure, const CString& text, int width)
{
    return measure(text.GetString(), text.GetLength()) <= width;
}

} // namespace

CString CompactPathForDC(const TextWidthFunction& measure, const CString& path, int width, BOOL blank)
{
    CString text = path.GetLength() > MAX_PATH ? path.Left(MAX_PATH) : path;
    if (blank == 1) text.Insert(0, ' ');
    if (!measure || Fits(measure, text, width)) return text;

    // Keep the file name and as many leading folders as fit, with "..." for the ones between.
    const int cut = FindLastSeparator(text);
    const CString name = cut >= 0 ? text.Mid(cut) : text;
    // Going from right to left, the first fit keeps the most folders: "/data/files/long/a.csv"
    // tries "/data/files/.../a.csv", "/data/.../a.csv", then "/.../a.csv".
    for (int s = cut - 1; s >= 0; --s) {
        if (!IsSeparator(text[s])) continue;
        const CString candidate = text.Left(s + 1) + "..." + name;
        if (Fits(measure, candidate, width)) return candidate;
    }
    const CString lead = cut >= 0 ? "..." : "";
    if (cut >= 0 && Fits(measure, lead + name, width)) return lead + name;
    // Not even the name fits: shorten it from its end.
    for (int keep = name.GetLength() - 1; keep > 0; --keep) {
        // When ".../a.csv" is too wide, ".../a.cs..." comes next, and so on down to one character
        // of the name part, which includes its separator.
        const CString candidate = lead + name.Left(keep) + "...";
        if (Fits(measure, candidate, width)) return candidate;
    }
    // A width too small even for the dots gives an empty text.
    return Fits(measure, "...", width) ? CString("...") : CString();
}

CString CompactPathForWindow(int windowWidth, const TextWidthFunction& measure, const CString& path,
                             int width, double fraction, BOOL blank)
{
    // A width of -1 asks for a share of the window: 801 * 0.25 is 200.25, cut to 200.
    if (width == -1) width = static_cast<int>(windowWidth * fraction);
    return CompactPathForDC(measure, path, width, blank);
}
