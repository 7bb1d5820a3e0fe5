/*
 * Replaces a file's whole content by writing a temporary file in the target's folder and renaming
 * it over the target, so a reader opening the path sees either the old or the new content. The
 * callback overload does the work and the buffer overload feeds it chunks. Failures return FALSE
 * with the last error set, and the temporary file's guard then unlinks it.
 */
#include "platform/core/ReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/core/Path.h"

namespace {

// The process's file-creation mask, read without changing it (umask() would change it for
// every thread in between).
mode_t CurrentUmask()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    return 022;
}

// Removes the temporary file unless it was renamed into place.
class TempFile {
public:
    explicit TempFile(std::string path) : m_path(std::move(path)) {}
    ~TempFile()
    {
        if (!m_kept) ::unlink(m_path.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    void Keep() { m_kept = true; }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    bool m_kept = false;
};

BOOL FailErrno()
{
    SetLastErrorFromErrno();
    return FALSE;
}

// Best effort: the rename is already done, so errors here are not reported.
void SyncFolder(const CString& folder)
{
    const int fd = ::open(folder.IsEmpty() ? "." : folder.GetString(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    ::close(fd);
}

} // namespace

BOOL WriteFileReplacing(LPCTSTR path, const std::function<bool(CFile&)>& writer)
{
    const CString target = qx::NormalizePath(path);
    const CString name = qx::PathFileName(target);
    if (name.IsEmpty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    const CString folder = qx::PathFolder(target);
    // Same folder means same file system, which rename() requires.
    std::string temp = (folder + "." + name + ".XXXXXX").str();
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return FailErrno();
    TempFile guard(temp);

    struct stat old {};
    // mkostemp creates the file as 0600, so the mode is set explicitly: the old file's bits, or
    // for a new file 0666 less the umask (022 gives 0644).
    const mode_t mode = ::stat(target, &old) == 0 ? (old.st_mode & 07777) : (0666 & ~CurrentUmask());
    if (fchmod(fd, mode) != 0) {
        const int err = errno;
        ::close(fd);
        errno = err;
        return FailErrno();
    }

    // From here the CFile owns fd; earlier exits must close it by hand.
    CFile file(fd);
    file.m_bCloseOnDelete = TRUE;
    file.SetFilePath(qx::MakeAbsolutePath(target));
    // Cleared so that a code set by the writer can be told from none, which becomes
    // ERROR_CANCELLED.
    SetLastError(ERROR_SUCCESS);
    if (!writer(file)) {
        file.Abort();
        if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_CANCELLED);
        return FALSE;
    }
    try {
        // Data must be flushed before the rename exposes it.
        file.Flush();
        file.Close();
    } catch (const CFileException& e) {
        file.Abort();
        SetLastError(static_cast<DWORD>(e.m_lOsError));
        return FALSE;
    }
    if (::rename(guard.Path().c_str(), target) != 0) return FailErrno();
    guard.Keep();
    SyncFolder(folder);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL WriteFileReplacing(LPCTSTR path, const void* data, size_t size)
{
    try {
        return WriteFileReplacing(path, [data, size](CFile& file) {
            const auto* p = static_cast<const BYTE*>(data);
            for (size_t done = 0; done < size;) {
                // Write takes a 32-bit count: 2.5 GiB goes as 1, 1 and 0.5 GiB. Size 0 skips the
                // loop and leaves an empty file.
                const UINT chunk = static_cast<UINT>(std::min<size_t>(size - done, 1u << 30));
                file.Write(p + done, chunk);
                done += chunk;
            }
            return true;
        });
    } catch (const CFileException& e) {
        SetLastError(static_cast<DWORD>(e.m_lOsError));
        return FALSE;
    }
}
