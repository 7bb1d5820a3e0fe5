// CFileFind: the files of one folder that match a pattern with '*' and '?'. Matching ignores
// case, as the Windows form's file system did, and "*.*" matches every name. Entries come
// sorted by name, ignoring case.
#pragma once

#include <vector>

#include "platform/core/FileStatus.h"
#include "platform/core/Object.h"

class QX_EXPORT CFileFind : public CObject {
    DECLARE_DYNAMIC(CFileFind)
public:
    CFileFind() = default;
    ~CFileFind() override = default;

    // The pattern is a folder (either separator) and a file name with wildcards; without a
    // pattern, "*.*" in the current folder. TRUE when anything matched; call FindNextFile
    // before reading the first match.
    virtual BOOL FindFile(LPCTSTR pattern = nullptr, DWORD flags = 0);
    // Moves to the next match; FALSE when the match it moved to is the last one.
    virtual BOOL FindNextFile();
    void Close();

    CString GetFileName() const;
    CString GetFilePath() const;
    CString GetFileTitle() const;
    // The searched folder, with a final '/'.
    CString GetRoot() const { return m_strRoot; }
    ULONGLONG GetLength() const;
    BOOL IsDirectory() const;
    BOOL IsDots() const;
    BOOL IsReadOnly() const;
    BOOL IsHidden() const;
    BOOL GetLastWriteTime(CTime& time) const;
    BOOL GetCreationTime(CTime& time) const;
    BOOL GetLastAccessTime(CTime& time) const;

    // Whether a name matches a pattern by the rules above.
    static bool MatchesPattern(LPCTSTR name, LPCTSTR pattern);

private:
    struct Entry {
        CString name;
        CFileStatus status;
    };
    const Entry* Current() const;

    CString m_strRoot;
    std::vector<Entry> m_entries;
    int m_index = -1;
};
