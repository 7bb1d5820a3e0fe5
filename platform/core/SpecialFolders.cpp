/*
 * Works out folder paths from environment variables, the user-dirs file and the place this library
 * is loaded from, and creates temporary files. The shell-id calls all end in QxGetSpecialFolder,
 * which picks a folder and makes it on request; SHGetFolderPath then copies the result into the
 * caller's buffer and turns the outcome into a result code. Nothing is cached, so a changed
 * variable or user-dirs file shows in the next call.
 */
#include "platform/core/SpecialFolders.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/core/Path.h"

namespace {

constexpr const char kCompany[] = "Quarvex Tech/";

CString Env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? CString(v) : CString();
}

// HOME comes first, then the password database entry of the real user id, then "/", so the result
// is never empty.
CString HomeFolder()
{
    CString home = Env("HOME");
    if (home.IsEmpty()) {
        if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) home = pw->pw_dir;
    }
    return qx::WithTrailingSeparator(home.IsEmpty() ? "/" : home.GetString());
}

// An XDG base folder: the variable when it holds an absolute path, else the default under home.
CString XdgBase(const char* variable, const char* homeDefault)
{
    const CString v = Env(variable);
    // A relative value counts as unset, since its meaning would change with the working folder.
    if (!v.IsEmpty() && v[0] == '/') return qx::WithTrailingSeparator(v);
    return HomeFolder() + homeDefault;
}

// XDG_DOCUMENTS_DIR="$HOME/Documents" in the user-dirs file (shell quoting, $HOME or absolute).
CString UserDirsDocuments()
{
    std::ifstream in((XdgBase("XDG_CONFIG_HOME", ".config/") + "user-dirs.dirs").GetString());
    const std::string key = "XDG_DOCUMENTS_DIR=";
    for (std::string line; std::getline(in, line);) {
        const size_t start = line.find_first_not_of(" \t");
        // Blanks may precede the key. A commented-out line starts with '#', so it fails this
        // compare and is skipped.
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
        std::string value = line.substr(start + key.size());
        if (value.size() < 2 || value.front() != '"') continue;
        std::string text;
        for (size_t i = 1; i < value.size() && value[i] != '"'; ++i) {
            // A backslash makes the next character literal, so an escaped quote does not end the
            // value.
            if (value[i] == '\\' && i + 1 < value.size()) ++i;
            text += value[i];
        }
        // HomeFolder already ends in '/', so six characters go, "$HOME" and its slash: with home
        // /home/u/, "$HOME/Docs" becomes /home/u/Docs. A bare "$HOME" has only five, and the min
        // keeps substr within the text.
        if (text.rfind("$HOME", 0) == 0)
            text = HomeFolder().str() + text.substr(std::min<size_t>(text.size(), 6));
        // A value that is still not absolute is passed over and the search goes on, so the first
        // usable line wins.
        if (!text.empty() && text[0] == '/') return qx::WithTrailingSeparator(text.c_str());
    }
    return {};
}

// Makes each level from the root down, so folder must be absolute: /a/b/c tries /a, /a/b, then
// /a/b/c. Levels that already exist keep their mode.
bool MakeFolders(const CString& folder)
{
    CString path;
    for (const CString& part : qx::SplitPath(folder)) {
        path += "/" + part;
        if (mkdir(path, 0700) != 0 && errno != EEXIST) return false;
    }
    // EEXIST is also what mkdir reports when a plain file has the name, so the end result is
    // checked to be a folder.
    struct stat st {};
    return stat(folder, &st) == 0 && S_ISDIR(st.st_mode);
}

bool FolderExists(const CString& folder)
{
    struct stat st {};
    return stat(folder, &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

CString GetCommonDataFolder()
{
    const CString own = Env("QX_DATA_DIR");
    if (!own.IsEmpty()) return qx::WithTrailingSeparator(qx::MakeAbsolutePath(own));
    return XdgBase("XDG_DATA_HOME", ".local/share/") + kCompany;
}

CString GetProgramFolder()
{
    // dladdr names the loaded file that contains this very function. Symbolic links are resolved
    // first, because the ".." appended below must start from the library's real folder; if that
    // fails, the name is used as the loader gave it.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&GetProgramFolder), &info) == 0 || !info.dli_fname) return {};
    char resolved[PATH_MAX];
    const CString library = realpath(info.dli_fname, resolved) ? CString(resolved) : CString(info.dli_fname);
    return qx::PathFolder(library) + "../share/zeva/";
}

CString GetUserStateFolder()
{
    return XdgBase("XDG_STATE_HOME", ".local/state/") + kCompany;
}

CString GetDocumentsFolder()
{
    const CString documents = UserDirsDocuments();
    return documents.IsEmpty() ? HomeFolder() + "Documents/" : documents;
}

CString QxGetSpecialFolder(int csidl, bool create)
{
    create = create || (csidl & CSIDL_FLAG_CREATE) != 0;
    CString folder;
    // The create flag is masked off here, or an id carrying it would match no case.
    switch (csidl & ~CSIDL_FLAG_CREATE) {
    case CSIDL_COMMON_APPDATA: folder = GetCommonDataFolder(); break;
    case CSIDL_APPDATA: folder = XdgBase("XDG_DATA_HOME", ".local/share/") + kCompany; break;
    case CSIDL_LOCAL_APPDATA: folder = GetUserStateFolder(); break;
    case CSIDL_PROGRAM_FILES: folder = GetProgramFolder(); break;
    case CSIDL_PERSONAL:
    case CSIDL_COMMON_DOCUMENTS: folder = GetDocumentsFolder(); break;
    // Favourites are Internet shortcut files the program keeps below the user's data folder.
    case CSIDL_FAVORITES: folder = XdgBase("XDG_DATA_HOME", ".local/share/") + kCompany + "Favorites/"; break;
    default: return {};
    }
    if (create && !folder.IsEmpty() && !MakeFolders(folder)) return {};
    return folder;
}

HRESULT SHGetFolderPath(HWND, int csidl, HANDLE, DWORD, LPSTR path)
{
    if (!path) return E_INVALIDARG;
    // Cleared before anything can fail, so each later error return leaves an empty string.
    path[0] = '\0';
    const CString folder = QxGetSpecialFolder(csidl);
    if (folder.IsEmpty()) return (csidl & CSIDL_FLAG_CREATE) ? E_FAIL : E_INVALIDARG;
    if ((csidl & CSIDL_FLAG_CREATE) == 0 && !FolderExists(folder)) return S_FALSE;
    // MAX_PATH includes the terminator. With the create flag the folder has already been made by
    // this point, even if its path does not fit.
    if (folder.GetLength() >= MAX_PATH) return E_FAIL;
    std::memcpy(path, folder.GetString(), static_cast<size_t>(folder.GetLength()) + 1);
    return S_OK;
}

BOOL SHGetSpecialFolderPath(HWND owner, LPSTR path, int csidl, BOOL create)
{
    // S_FALSE is a success code for HRESULT macros, so the test is for S_OK itself: a folder that
    // is missing and not to be created gives FALSE.
    return SHGetFolderPath(owner, csidl | (create ? CSIDL_FLAG_CREATE : 0), nullptr, 0, path) == S_OK ? TRUE
                                                                                                      : FALSE;
}

DWORD GetTempPath(DWORD bufferLength, LPSTR buffer)
{
    CString tmp = Env("TMPDIR");
    if (tmp.IsEmpty() || tmp[0] != '/') tmp = "/tmp";
    tmp = qx::WithTrailingSeparator(tmp);
    const DWORD length = static_cast<DWORD>(tmp.GetLength());
    // For "/tmp/" the length is 5: a buffer of 5 gets nothing copied and the answer 6, a buffer of
    // 6 gets the text and the answer 5.
    if (!buffer || bufferLength <= length) return length + 1;
    std::memcpy(buffer, tmp.GetString(), length + 1);
    return length;
}

UINT GetTempFileName(LPCSTR pathName, LPCSTR prefix, UINT, LPSTR tempFileName)
{
    if (!pathName || !tempFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string name = qx::WithTrailingSeparator(pathName).str();
    name.append(prefix ? prefix : "", prefix ? std::min<size_t>(std::strlen(prefix), 3) : 0);
    const size_t xs = name.size();
    name += "XXXXXX.tmp";
    // Tested before the file is created, so a name too long for the caller's buffer leaves no file
    // behind.
    if (name.size() >= MAX_PATH) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return 0;
    }
    // The 4 is the length of ".tmp", which mkostemps leaves alone while it replaces the six X in
    // name itself.
    const int fd = mkostemps(name.data(), 4, O_CLOEXEC);
    if (fd < 0) {
        SetLastErrorFromErrno();
        return 0;
    }
    ::close(fd);
    std::memcpy(tempFileName, name.c_str(), name.size() + 1);
    // A number from the random part, never 0.
    UINT number = 0;
    for (size_t i = xs; i < xs + 6; ++i)
        number = number * 31u + static_cast<unsigned char>(name[i]);
    SetLastError(ERROR_SUCCESS);
    return number != 0 ? number : 1;
}
