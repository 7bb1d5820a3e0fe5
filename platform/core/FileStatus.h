// The file status record of the framework.
#pragma once

#include "platform/core/wintypes.h"

// A file time in whole seconds since 1970 UTC. It answers GetTime() as the date-time class
// does, so code that reads a status time keeps its form when that class takes its place.
struct CFileStatusTime {
    int64_t m_time = 0;

    constexpr CFileStatusTime() = default;
    constexpr explicit CFileStatusTime(int64_t seconds) : m_time(seconds) {}
    constexpr int64_t GetTime() const { return m_time; }
    constexpr bool operator==(const CFileStatusTime&) const = default;
    constexpr auto operator<=>(const CFileStatusTime&) const = default;
};

struct CFileStatus {
    CFileStatusTime m_ctime; // creation (birth) time when the file system keeps one, else modification
    CFileStatusTime m_mtime; // last modification
    CFileStatusTime m_atime; // last access
    ULONGLONG m_size = 0;
    BYTE m_attribute = 0; // CFile::Attribute bits
    char m_szFullName[MAX_PATH] = {};
};

namespace qx {
// Fills the status of a path (either separator); FALSE for a missing file or a full name that
// does not fit the record. Sets the last error.
BOOL QueryFileStatus(LPCTSTR path, CFileStatus& status);
// The same for an open descriptor, with the name to record.
BOOL QueryFileStatus(int fd, LPCTSTR fullName, CFileStatus& status);
} // namespace qx
