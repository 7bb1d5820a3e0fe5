// The file status record of the framework.
#pragma once

#include "platform/core/String.h"
#include "platform/core/Time.h"
#include "platform/core/wintypes.h"

struct CFileStatus {
    CTime m_ctime; // creation (birth) time when the file system keeps one, else modification
    CTime m_mtime; // last modification
    CTime m_atime; // last access
    ULONGLONG m_size = 0;
    BYTE m_attribute = 0; // CFile::Attribute bits
    // The full name in the record's fixed field; all zeros when it does not fit.
    char m_szFullName[MAX_PATH] = {};
    // The full name whatever its length.
    CString m_strFullName;
};

namespace qx {
// Fills the status of a path (either separator); FALSE for a missing file. Sets the last error.
BOOL QueryFileStatus(LPCTSTR path, CFileStatus& status);
// The same for an open descriptor, with the name to record.
BOOL QueryFileStatus(int fd, LPCTSTR fullName, CFileStatus& status);
} // namespace qx
