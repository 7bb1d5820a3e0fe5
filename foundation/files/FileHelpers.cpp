/*
 * Renames, copies and deletes files behind BOOL results, and looks up a file's version words and
 * the real spelling of its name. Copying reads the source through a descriptor into the file that
 * WriteFileReplacing hands over, while deleting loops over CFile::Remove; both turn the
 * framework's file exceptions into results. The version comes from a note in the file when one can
 * be read, otherwise from a scan of the file's bytes.
 */
#include "foundation/files/FileHelpers.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "foundation/files/PathHelpers.h"
#include "foundation/files/Trash.h"
#include "platform/core/ElfNote.h"
#include "platform/core/File.h"
#include "platform/core/FileStatus.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/Path.h"
#include "platform/core/ReplaceFile.h"

namespace {

const char* RenameFailureText(int err)
{
    switch (err) {
    case ENOENT: return "File or path specified by oldname not found";
    case EACCES:
        return "File or directory specified by newname already existsor could not be created (invalid path); "
               "or "
               "oldname isa directory and newname specifies a different path.";
    case EEXIST: return "File exists";
    case EINVAL: return "Name contains invalid characters";
    default: return "Unknown";
    }
}

// rename() that never replaces: the no-replace form, or a check first where the file system
// has no such form.
int RenameNoReplace(const CString& from, const CString& to)
{
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    // EINVAL and ENOSYS can mean that the no-replace flag is not supported, so only these two go
    // on to the check below; EEXIST and the rest are final.
    if (errno != EINVAL && errno != ENOSYS) return errno;
    struct stat st {};
    // lstat also sees a dangling link, which stat would report as missing.
    if (::lstat(to, &st) == 0) return EEXIST;
    return ::rename(from, to) == 0 ? 0 : errno;
}

bool IsReadOnly(const CString& path)
{
    CFileStatus status;
    // A path without a status gives false, so CopyFileOverwrite can go on to a destination that
    // does not exist yet.
    return CFile::GetStatus(path, status) && (status.m_attribute & CFile::readOnly) != 0;
}

bool ClearReadOnly(const CString& path)
{
    struct stat st {};
    return ::stat(path, &st) == 0 && ::chmod(path, st.st_mode | S_IWUSR) == 0;
}

// The source's bytes into the file the replacing writer hands over; false on a read error.
bool CopyInto(int source, CFile& target)
{
    std::vector<BYTE> chunk(1 << 16);
    for (;;) {
        const ssize_t n = ::read(source, chunk.data(), chunk.size());
        if (n == 0) return true;
        if (n < 0) {
            // An interrupted read has transferred nothing, so it is simply repeated.
            if (errno == EINTR) continue;
            return false;
        }
        target.Write(chunk.data(), static_cast<UINT>(n));
    }
}

} // namespace

BOOL RenameFile(const CString& oldPath, const CString& newPath, BOOL quiet)
{
    if (oldPath.IsEmpty() || newPath.IsEmpty()) return FALSE;
    const int err = RenameNoReplace(qx::NormalizePath(oldPath), qx::NormalizePath(newPath));
    if (err == 0) return TRUE;
    if (!quiet) AfxMessageBox(RenameFailureText(err), MB_OK);
    return FALSE;
}

BOOL CopyFileOverwrite(const CString& source, const CString& destination, BOOL force)
{
    const CString from = qx::NormalizePath(source);
    const CString to = qx::NormalizePath(destination);
    struct stat src {};
    if (::stat(from, &src) != 0 || !S_ISREG(src.st_mode)) return FALSE;
    if (!force && IsReadOnly(to)) return FALSE;

    const int fd = ::open(from, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return FALSE;
    BOOL copied = FALSE;
    // Exceptions from the writer stop here, so that the source descriptor is still closed below.
    try {
        copied = WriteFileReplacing(to, [&](CFile& file) {
            if (!CopyInto(fd, file)) return false;
            // The mask drops the file-type bits: 0100644 becomes 0644. A failed fchmod makes the
            // callback answer false, just as a read error does.
            return ::fchmod(file.m_hFile, src.st_mode & 07777) == 0;
        });
    } catch (const CException&) {
        copied = FALSE;
    }
    ::close(fd);
    return copied;
}

BOOL DeleteFileRetry(const CString& path, int tries, int pauseMilliseconds, BOOL recycle)
{
    if (recycle == 1) return MoveToTrash(path);
    bool clearedReadOnly = false;
    while (tries > 0) {
        --tries;
        try {
            // The framework's removal refuses a read-only file, as the system's did.
            CFile::Remove(path);
            return TRUE;
        } catch (const CFileException& e) {
            if (e.m_cause == CFileException::fileNotFound) return TRUE;
        }
        CFileStatus status;
        // The removal failed but nothing is found there any more, as when another process deleted
        // the file first; that counts as done.
        if (!CFile::GetStatus(path, status)) return TRUE;
        if ((status.m_attribute & CFile::readOnly) && !clearedReadOnly) {
            clearedReadOnly = true;
            if (ClearReadOnly(qx::NormalizePath(path))) {
                // Gives back the try just used: with tries = 1 the count goes 1, 0, 1, and a
                // second removal follows without a pause.
                ++tries;
                continue;
            }
        }
        // Tested before the pause, so the last failure returns at once.
        if (tries == 0) return FALSE;
        if (pauseMilliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMilliseconds));
    }
    // Reached only when tries was 0 or less from the start; no removal was attempted.
    return FALSE;
}

namespace {

constexpr DWORD kFixedInfoSignature = 0xFEEF04BD;
constexpr size_t kFixedInfoSize = 13 * sizeof(DWORD);

DWORD ReadLittleEndian(const BYTE* p)
{
    // Built byte by byte, so alignment and the machine's byte order do not matter: BD 04 EF FE
    // gives 0xFEEF04BD.
    return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24;
}

// A fixed file-information record (a Windows form's version block) inside the bytes: signature,
// structure version, then the two file-version words.
bool FindFixedFileInfo(const std::vector<BYTE>& bytes, DWORD* ms, DWORD* ls)
{
    // The record is looked for at offsets divisible by 4 and must fit whole, 52 bytes, so a
    // shorter file never enters the loop.
    for (size_t at = 0; at + kFixedInfoSize <= bytes.size(); at += 4) {
        if (ReadLittleEndian(&bytes[at]) != kFixedInfoSignature) continue;
        const DWORD structure = ReadLittleEndian(&bytes[at + 4]);
        // The high word is the whole part and the low word the hundredths: 0x00010000 gives 1.0.
        // The first signature found decides; a version outside 1.0 to 5.0 ends the scan.
        const double version = (structure >> 16) + (structure & 0xFFFF) / 100.0;
        if (version < 1.0 || version > 5.0) return false;
        *ms = ReadLittleEndian(&bytes[at + 8]);
        *ls = ReadLittleEndian(&bytes[at + 12]);
        return true;
    }
    return false;
}

bool ReadWholeFile(const CString& path, std::vector<BYTE>& bytes)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    BYTE chunk[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            return n == 0;
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
}

} // namespace

BOOL GetFileVersion(const CString& path, DWORD* mostSignificant, DWORD* leastSignificant)
{
    DWORD ms = 0, ls = 0;
    // Zeroed first so that every FALSE return below leaves 0; the values found stay in locals
    // until success is certain.
    if (mostSignificant) *mostSignificant = 0;
    if (leastSignificant) *leastSignificant = 0;
    CFileStatus status;
    if (!CFile::GetStatus(path, status)) return FALSE;
    const CString native = qx::NormalizePath(path);
    FileVersionInfo note;
    if (ReadFileVersionNote(native, &note)) {
        // Major 2 and minor 5 give 0x00020005, and build 7 gives 0x00070000 with the revision half
        // left 0.
        ms = (note.major & 0xFFFF) << 16 | (note.minor & 0xFFFF);
        ls = (note.build & 0xFFFF) << 16;
    } else {
        std::vector<BYTE> bytes;
        if (!ReadWholeFile(native, bytes) || !FindFixedFileInfo(bytes, &ms, &ls)) return FALSE;
    }
    if (mostSignificant) *mostSignificant = ms;
    if (leastSignificant) *leastSignificant = ls;
    return TRUE;
}

CString MatchFileNameCase(const CString& path)
{
    const CString name = GetFileNameFromPath(path);
    if (name.IsEmpty() || name == "." || name == "..") return path;
    struct stat st {};
    if (::stat(path.GetString(), &st) == 0) return path;
    const CString folder = GetFolderFromPath(path);
    DIR* dir = ::opendir(folder.IsEmpty() ? "." : folder.GetString());
    if (!dir) return path;
    std::string best;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string found = entry->d_name;
        if (CString(found.c_str()).CompareNoCase(name) != 0) continue;
        // readdir promises no order, so keeping the smallest name makes the result repeatable:
        // "TTRC.CSV" wins over "ttrc.csv" because capitals have lower byte values.
        if (best.empty() || found < best) best = found;
    }
    ::closedir(dir);
    return best.empty() ? path : folder + CString(best.c_str());
}
