/*
 * Both queries run statx, one on a path and one on an open descriptor, and pass the result to
 * FillStatus, which turns it into the status record; a failed query sets the last error and leaves
 * the record untouched.
 */
#include "platform/core/FileStatus.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/core/Path.h"

namespace qx {

namespace {

// The attribute bits of the Windows form.
constexpr BYTE kReadOnly = 0x01, kHidden = 0x02, kDirectory = 0x10;

BOOL FillStatus(const struct statx& sx, const CString& fullName, CFileStatus& status)
{
    // File systems without birth times leave the mask bit clear; zero seconds counts as no birth
    // time too, and the modification time then stands in.
    const bool hasBirth = (sx.stx_mask & STATX_BTIME) != 0 && sx.stx_btime.tv_sec != 0;
    status.m_mtime = CTime(sx.stx_mtime.tv_sec);
    status.m_atime = CTime(sx.stx_atime.tv_sec);
    status.m_ctime = hasBirth ? CTime(sx.stx_btime.tv_sec) : status.m_mtime;
    status.m_size = sx.stx_size;
    BYTE attribute = 0;
    if (S_ISDIR(sx.stx_mode)) attribute |= kDirectory;
    // Only the owner's write bit counts, not whether this process may write.
    if ((sx.stx_mode & S_IWUSR) == 0) attribute |= kReadOnly;
    const CString name = PathFileName(fullName);
    // ".profile" is hidden, while "." fails the length test and ".." is excluded by name.
    if (name.GetLength() > 1 && name[0] == '.' && name != "..") attribute |= kHidden;
    status.m_attribute = attribute;
    // The record may be reused, and the zeros also terminate the name, which is copied only when
    // shorter than MAX_PATH.
    std::memset(status.m_szFullName, 0, sizeof(status.m_szFullName));
    if (fullName.GetLength() < MAX_PATH)
        std::memcpy(status.m_szFullName, fullName.GetString(), static_cast<size_t>(fullName.GetLength()));
    status.m_strFullName = fullName;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

constexpr unsigned kStatxMask = STATX_BASIC_STATS | STATX_BTIME;

} // namespace

BOOL QueryFileStatus(LPCTSTR path, CFileStatus& status)
{
    const CString full = MakeAbsolutePath(path);
    if (full.IsEmpty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    struct statx sx {};
    if (statx(AT_FDCWD, full, 0, kStatxMask, &sx) != 0) {
        SetLastErrorFromErrno();
        return FALSE;
    }
    return FillStatus(sx, full, status);
}

BOOL QueryFileStatus(int fd, LPCTSTR fullName, CFileStatus& status)
{
    struct statx sx {};
    if (statx(fd, "", AT_EMPTY_PATH, kStatxMask, &sx) != 0) {
        SetLastErrorFromErrno();
        return FALSE;
    }
    return FillStatus(sx, CString(fullName), status);
}

} // namespace qx
