/*
 * Does file work on a POSIX descriptor and reports failures as Windows error numbers. Open turns
 * its flag word into open flags and an flock lock, and stores the descriptor only after every step
 * has succeeded. Open returns FALSE on failure, while reading, writing and seeking throw
 * CFileException. The static methods work on a path and need no open object. There is no unlock
 * call, because the kernel drops the lock with the last descriptor of the open file.
 */
#include "platform/core/File.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/core/Path.h"

IMPLEMENT_DYNAMIC(CFile, CObject)

namespace {

// Access sits in the low two bits and sharing in bits 4 to 6: 0x1021 splits into modeWrite and
// shareDenyWrite, and the create bit falls outside both masks.
constexpr UINT kAccessMask = 0x0003;
constexpr UINT kShareMask = 0x0070;

// The lock that stands for a share mode: LOCK_EX excludes every other locked open, LOCK_SH
// only the exclusive ones; 0 takes no lock.
int ShareLock(UINT flags)
{
    const bool writes = (flags & kAccessMask) != CFile::modeRead;
    switch (flags & kShareMask) {
    case CFile::shareDenyNone: return 0;
    // Readers that deny writing share the lock and can coexist; a writer needs it alone and is
    // refused while one of them holds it.
    case CFile::shareDenyWrite: return writes ? LOCK_EX : LOCK_SH;
    default: return LOCK_EX; // compatibility, exclusive and deny-read all shut others out
    }
}

int OpenAccess(UINT flags)
{
    switch (flags & kAccessMask) {
    case CFile::modeRead: return O_RDONLY;
    case CFile::modeWrite: return O_WRONLY;
    case CFile::modeReadWrite: return O_RDWR;
    // Both low bits set (3) is no access mode; Open reports it as an invalid parameter.
    default: return -1;
    }
}

// Returns FALSE so that Open can report and leave in one statement. The exception gets the name as
// the caller passed it, not the absolute path.
BOOL Fail(DWORD osError, LPCTSTR fileName, CFileException* error)
{
    SetLastError(osError);
    if (error) {
        error->m_cause = CFileException::OsErrorToException(static_cast<LONG>(osError));
        error->m_lOsError = static_cast<LONG>(osError);
        error->m_strFileName = fileName;
    }
    return FALSE;
}

// The Windows form tells a missing folder (path not found) from a missing file.
DWORD OpenError(int err, const CString& path)
{
    // ENOENT covers both cases, so the folder is probed. The error comes in as a parameter because
    // this stat call may overwrite errno.
    if (err == ENOENT) {
        const CString folder = qx::PathFolder(path);
        struct stat st {};
        if (!folder.IsEmpty() && ::stat(folder, &st) != 0) return ERROR_PATH_NOT_FOUND;
    }
    return Win32ErrorFromErrno(err);
}

// LOCK_NB makes a conflict fail at once with EWOULDBLOCK instead of waiting for the other holder.
int RetryFlock(int fd, int op)
{
    int rc;
    do
        rc = flock(fd, op | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    return rc;
}

} // namespace

CFile::CFile() = default;

// m_bCloseOnDelete stays FALSE, so the destructor, Close and Abort all leave the descriptor open.
// Its real access mode is not queried; modeReadWrite lets both Read and Write past their own
// checks, and the kernel decides.
CFile::CFile(int hFile) : m_hFile(hFile), m_nOpenFlags(modeReadWrite) {}

CFile::CFile(LPCTSTR fileName, UINT openFlags)
{
    CFileException error;
    if (!Open(fileName, openFlags, &error)) throw error;
}

CFile::~CFile()
{
    // Abort is used because Close can throw, which a destructor must not do. At this point the
    // call reaches CFile's own Abort, not an override in a derived class.
    if (m_hFile != hFileNull && m_bCloseOnDelete) Abort();
}

BOOL CFile::Open(LPCTSTR fileName, UINT openFlags, CFileException* error)
{
    // An object that already holds a descriptor refuses a second Open and keeps its current file.
    if (m_hFile != hFileNull) return Fail(ERROR_INVALID_HANDLE, fileName, error);
    const CString path = qx::MakeAbsolutePath(fileName);
    if (path.IsEmpty()) return Fail(ERROR_PATH_NOT_FOUND, fileName, error);
    const int access = OpenAccess(openFlags);
    if (access < 0) return Fail(ERROR_INVALID_PARAMETER, fileName, error);

    // Truncation waits until the share lock is held, so a refused open never empties the
    // file that another holder is using.
    const int oflags = access | O_CLOEXEC | ((openFlags & modeCreate) ? O_CREAT : 0);
    int fd;
    do
        fd = ::open(path, oflags, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return Fail(OpenError(errno, path), fileName, error);

    // POSIX lets a directory be opened for reading, so it has to be detected and refused here.
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return Fail(ERROR_ACCESS_DENIED, fileName, error);
    }
    const int lock = ShareLock(openFlags);
    if (lock != 0 && RetryFlock(fd, lock) != 0) {
        // The error is taken before the descriptor is closed, since close may change errno.
        const DWORD osError = errno == EWOULDBLOCK ? ERROR_SHARING_VIOLATION : Win32ErrorFromErrno(errno);
        ::close(fd);
        return Fail(osError, fileName, error);
    }
    // modeCreate alone empties an existing file; adding modeNoTruncate keeps its contents.
    if ((openFlags & modeCreate) && !(openFlags & modeNoTruncate) && ftruncate(fd, 0) != 0) {
        const DWORD osError = Win32ErrorFromErrno(errno);
        ::close(fd);
        return Fail(osError, fileName, error);
    }
    m_hFile = fd;
    m_bCloseOnDelete = TRUE;
    m_nOpenFlags = openFlags;
    m_strFileName = path;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

// Must run straight after the failed system call, before anything else can change errno.
void CFile::ThrowLastErrno() const
{
    const int err = errno;
    SetLastError(Win32ErrorFromErrno(err));
    CFileException::ThrowErrno(err, m_strFileName);
}

void CFile::CheckOpen() const
{
    if (m_hFile == hFileNull) CFileException::ThrowOsError(ERROR_INVALID_HANDLE, m_strFileName);
}

UINT CFile::Read(void* buffer, UINT count)
{
    CheckOpen();
    if ((m_nOpenFlags & kAccessMask) == modeWrite)
        CFileException::ThrowOsError(ERROR_ACCESS_DENIED, m_strFileName);
    auto* p = static_cast<char*>(buffer);
    UINT done = 0;
    // A single read may deliver less than asked, so the loop runs until the count is met or the
    // file ends. With 60 bytes left, a request for 100 returns 60 and the next one returns 0.
    while (done < count) {
        const ssize_t n = ::read(m_hFile, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowLastErrno();
        }
        if (n == 0) break;
        done += static_cast<UINT>(n);
    }
    return done;
}

void CFile::Write(const void* buffer, UINT count)
{
    CheckOpen();
    if ((m_nOpenFlags & kAccessMask) == modeRead)
        CFileException::ThrowOsError(ERROR_ACCESS_DENIED, m_strFileName);
    const auto* p = static_cast<const char*>(buffer);
    UINT done = 0;
    while (done < count) {
        // write may accept only part of the data; the loop continues from the first byte not yet
        // written.
        const ssize_t n = ::write(m_hFile, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowLastErrno();
        }
        done += static_cast<UINT>(n);
    }
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from)
{
    CheckOpen();
    // Indexed by SeekPosition, so the order must stay begin, current, end. The range check below
    // guards the index. Seek(-10, end) in a 100-byte file gives 90.
    static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (from > end) CFileException::ThrowOsError(ERROR_INVALID_PARAMETER, m_strFileName);
    const off_t pos = lseek(m_hFile, static_cast<off_t>(offset), kWhence[from]);
    if (pos < 0) {
        SetLastError(131); // ERROR_NEGATIVE_SEEK
        throw CFileException(CFileException::badSeek, 131, m_strFileName);
    }
    return static_cast<ULONGLONG>(pos);
}

ULONGLONG CFile::GetLength() const
{
    CheckOpen();
    struct stat st {};
    if (fstat(m_hFile, &st) != 0) ThrowLastErrno();
    return static_cast<ULONGLONG>(st.st_size);
}

void CFile::SetLength(ULONGLONG newLength)
{
    CheckOpen();
    // Growing the file fills the new part with zeros. The file position does not move, even when
    // it now lies past the end.
    if (ftruncate(m_hFile, static_cast<off_t>(newLength)) != 0) ThrowLastErrno();
}

ULONGLONG CFile::GetPosition() const
{
    CheckOpen();
    const off_t pos = lseek(m_hFile, 0, SEEK_CUR);
    if (pos < 0) ThrowLastErrno();
    return static_cast<ULONGLONG>(pos);
}

void CFile::Flush()
{
    if (m_hFile == hFileNull) return;
    // EINVAL comes from descriptors that cannot be synced, such as pipes, and EROFS from read-only
    // file systems; neither counts as a failure.
    if (fsync(m_hFile) != 0 && errno != EINVAL && errno != EROFS) ThrowLastErrno();
}

void CFile::Close()
{
    const int fd = m_hFile;
    const bool owned = m_bCloseOnDelete;
    // The members are cleared before the descriptor is closed, so if this throws, the object
    // already counts as closed and the destructor does not close the same number again. After
    // EINTR Linux has already released the descriptor, so there is no retry.
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
    if (fd != hFileNull && owned && ::close(fd) != 0 && errno != EINTR) {
        const int err = errno;
        SetLastError(Win32ErrorFromErrno(err));
        CFileException::ThrowErrno(err, m_strFileName);
    }
}

void CFile::Abort()
{
    if (m_hFile != hFileNull && m_bCloseOnDelete) ::close(m_hFile);
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
}

BOOL CFile::GetStatus(CFileStatus& status) const
{
    if (m_hFile == hFileNull) return FALSE;
    return qx::QueryFileStatus(m_hFile, m_strFileName, status);
}

CString CFile::GetFileName() const
{
    return qx::PathFileName(m_strFileName);
}

CString CFile::GetFileTitle() const
{
    return qx::PathFileTitle(m_strFileName);
}

void CFile::Rename(LPCTSTR oldName, LPCTSTR newName)
{
    const CString from = qx::NormalizePath(oldName), to = qx::NormalizePath(newName);
    // Plain rename would silently replace an existing target; with this flag the kernel checks and
    // renames in one step.
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return;
    if (errno == EINVAL || errno == ENOSYS) {
        // A file system without the no-replace form: check, then rename.
        struct stat st {};
        // lstat also finds a symbolic link whose target is gone. Setting errno by hand lets the
        // shared code below report this case like a failed call.
        if (lstat(to, &st) == 0)
            errno = EEXIST;
        else if (::rename(from, to) == 0)
            return;
    }
    const int err = errno;
    SetLastError(Win32ErrorFromErrno(err));
    CFileException::ThrowErrno(err, oldName);
}

void CFile::Remove(LPCTSTR fileName)
{
    const CString path = qx::NormalizePath(fileName);
    struct stat st {};
    // unlink asks for write permission on the folder, not on the file, so the read-only state must
    // be tested here. lstat judges a link itself, not its target.
    if (lstat(path, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        CFileException::ThrowOsError(ERROR_ACCESS_DENIED, fileName);
    }
    if (::unlink(path) != 0) {
        const int err = errno;
        SetLastError(Win32ErrorFromErrno(err));
        CFileException::ThrowErrno(err, fileName);
    }
}

BOOL CFile::GetStatus(LPCTSTR fileName, CFileStatus& status)
{
    // Filled in a local first, so the caller's status is unchanged on failure.
    CFileStatus found;
    if (!qx::QueryFileStatus(fileName, found)) return FALSE;
    status = found;
    return TRUE;
}

void CFile::SetStatus(LPCTSTR fileName, const CFileStatus& status)
{
    const CString path = qx::NormalizePath(fileName);
    struct stat st {};
    if (::stat(path, &st) != 0) {
        const int err = errno;
        SetLastError(Win32ErrorFromErrno(err));
        CFileException::ThrowErrno(err, fileName);
    }
    mode_t mode = st.st_mode & 07777;
    // Setting read-only removes all three write bits, 0664 to 0444; clearing it gives back only
    // the owner's, 0444 to 0644.
    mode = (status.m_attribute & readOnly) ? (mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH))
                                           : (mode | S_IWUSR);
    const auto timeOrOmit = [](const CTime& t) {
        return t.GetTime() != 0 ? timespec{static_cast<time_t>(t.GetTime()), 0} : timespec{0, UTIME_OMIT};
    };
    const timespec times[2] = {timeOrOmit(status.m_atime), timeOrOmit(status.m_mtime)};
    // Times first: a file made read-only still takes them, as its owner.
    if (utimensat(AT_FDCWD, path, times, 0) != 0 || ::chmod(path, mode) != 0) {
        const int err = errno;
        SetLastError(Win32ErrorFromErrno(err));
        CFileException::ThrowErrno(err, fileName);
    }
}
