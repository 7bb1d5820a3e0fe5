/*
 * Keeps a last-error number for each thread and translates errno values into Windows error codes,
 * so callers of POSIX functions can report failures the Windows way.
 */
#include <cerrno>

#include "platform/core/wintypes.h"

namespace {
thread_local DWORD t_lastError = 0;
// Windows' number for a write refused by the file-size limit.
constexpr DWORD kErrorFileTooLarge = 223;
} // namespace

extern "C" {
DWORD GetLastError()
{
    return t_lastError;
}
void SetLastError(DWORD error)
{
    t_lastError = error;
}
}

DWORD Win32ErrorFromErrno(int err)
{
    switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS: return ERROR_ACCESS_DENIED;
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    // On Linux EAGAIN has the same number, so this case covers both.
    case EWOULDBLOCK: return ERROR_SHARING_VIOLATION;
    case EBUSY: return ERROR_BUSY;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case EFBIG: return kErrorFileTooLarge;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EPIPE: return ERROR_BROKEN_PIPE;
    case ETIMEDOUT: return ERROR_TIMEOUT;
    case ENOSYS:
    case EOPNOTSUPP: return ERROR_NOT_SUPPORTED;
    case ECANCELED: return ERROR_CANCELLED;
    case ELOOP: return ERROR_CANTOPEN;
    // An errno without a case still yields an error, never ERROR_SUCCESS.
    default: return ERROR_INVALID_FUNCTION;
    }
}

// Call it straight after the failed function, before anything else can change errno; the
// translated code is also returned.
DWORD SetLastErrorFromErrno()
{
    const DWORD e = Win32ErrorFromErrno(errno);
    SetLastError(e);
    return e;
}
