/*
 * Moves a file or folder into the desktop trash by renaming it, after writing a record of its old
 * path and the time. MoveToTrash makes the path absolute, sees that the trash folders exist, and
 * has ClaimInfoFile reserve a name by creating its record file. That reserved name is then used
 * for both the record in info/ and the moved file in files/. The record is filled and flushed
 * before the rename, and removed if either step fails.
 */
#include "foundation/files/Trash.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/files/PathHelpers.h"
#include "platform/core/Clock.h"
#include "platform/core/Path.h"

namespace {

// Uses lstat, so a symbolic link counts as existing even when its target is gone, and the link
// itself is what gets trashed.
bool Exists(const CString& path)
{
    struct stat st {};
    return ::lstat(path, &st) == 0;
}

bool MakeFolder(const CString& path)
{
    return ::mkdir(path, 0700) == 0 || errno == EEXIST;
}

CString DeletionDate()
{
    const time_t now = static_cast<time_t>(QxNow());
    struct tm local {};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

bool WriteAll(int fd, const CString& text)
{
    const char* p = text.GetString();
    size_t left = static_cast<size_t>(text.GetLength());
    // One write may take only part of the text, so the loop goes on from where it stopped; an
    // interrupted call is simply repeated.
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// Claims a name in info/ with O_EXCL, so two deletions never pick the same one.
int ClaimInfoFile(const CString& trash, const CString& name, CString& chosen)
{
    for (int n = 1; n < 100000; ++n) {
        // Starts from the plain name each round, so suffixes do not pile up: report.csv,
        // report.csv.2, report.csv.3.
        CString candidate = name;
        if (n > 1) candidate.AppendFormat(".%i", n);
        // A file in files/ that has no record must be skipped too, as the later rename would
        // replace it.
        if (Exists(trash + "files/" + candidate)) continue;
        const CString info = trash + "info/" + candidate + ".trashinfo";
        const int fd = ::open(info, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            chosen = candidate;
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

} // namespace

CString GetTrashFolder()
{
    CString base;
    const char* data = std::getenv("XDG_DATA_HOME");
    // A relative value is ignored in favour of the home folder.
    if (data && *data == '/') {
        base = data;
    } else {
        const char* home = std::getenv("HOME");
        base = CString(home ? home : "") + "/.local/share";
    }
    base.TrimRight('/');
    return base + "/Trash/";
}

CString EncodeTrashPath(const CString& absolutePath)
{
    static const char* const hex = "0123456789ABCDEF";
    CString out;
    for (int i = 0; i < absolutePath.GetLength(); ++i) {
        const auto c = static_cast<unsigned char>(absolutePath[i]);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_' || c == '.' || c == '~' || c == '/';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // High half first: a blank (0x20) becomes %20.
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

BOOL MoveToTrash(const CString& path)
{
    CString absolute = qx::MakeAbsolutePath(path);
    // Without this a folder given as "/a/b/" would have an empty name; "/" itself becomes empty
    // and is refused below.
    absolute.TrimRight('/');
    const CString name = GetFileNameFromPath(absolute);
    if (name.IsEmpty() || name == "." || name == ".." || !Exists(absolute)) return FALSE;

    const CString trash = GetTrashFolder();
    if (!CreateFolderPath(trash) || !MakeFolder(trash + "files") || !MakeFolder(trash + "info")) return FALSE;
    ::chmod(trash, 0700);

    CString chosen;
    const int fd = ClaimInfoFile(trash, name, chosen);
    if (fd < 0) return FALSE;
    const CString info = trash + "info/" + chosen + ".trashinfo";
    const CString record =
        "[Trash Info]\nPath=" + EncodeTrashPath(absolute) + "\nDeletionDate=" + DeletionDate() + "\n";
    const bool written = WriteAll(fd, record) && ::fsync(fd) == 0;
    ::close(fd);
    // The record comes first, so a file in the trash always has one; it goes again when the
    // move does not happen.
    if (!written || ::rename(absolute, trash + "files/" + chosen) != 0) {
        ::unlink(info);
        return FALSE;
    }
    return TRUE;
}
