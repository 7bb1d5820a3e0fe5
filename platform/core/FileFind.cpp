/*
 * Lists the entries of one folder that match a wildcard pattern. FindFile reads the whole folder
 * into a sorted list, FindNextFile moves an index along it, and the getters read the entry at that
 * index. FindFile leaves the index before the first entry, so FindNextFile must run once before
 * the getters return anything. Changes on disk after FindFile do not show in the list.
 */
#include "platform/core/FileFind.h"

#include <dirent.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

#include "platform/core/File.h"
#include "platform/core/Path.h"

IMPLEMENT_DYNAMIC(CFileFind, CObject)

namespace {

bool MatchFrom(const char* name, const char* pattern)
{
    // Iterative wildcard match with one backtracking point for the last '*'.
    const char* star = nullptr;
    // Where the text after the last star is being tried; each mismatch lets the star take one more
    // character. For "abcb" and "a*b", the first b matches but c is left over, so the search
    // resumes at c, fails, and then matches the final b.
    const char* resume = nullptr;
    while (*name) {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == '?' || std::tolower(static_cast<unsigned char>(*pattern)) ==
                                          std::tolower(static_cast<unsigned char>(*name))) {
            ++pattern, ++name;
        } else if (star) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    // Stars left at the end of the pattern match the empty rest.
    while (*pattern == '*')
        ++pattern;
    return *pattern == '\0';
}

} // namespace

bool CFileFind::MatchesPattern(LPCTSTR name, LPCTSTR pattern)
{
    if (!name || !pattern) return false;
    // Matches names without a dot too, such as "Makefile"; the general matcher would insist on
    // one.
    if (std::strcmp(pattern, "*.*") == 0) return true;
    return MatchFrom(name, pattern);
}

BOOL CFileFind::FindFile(LPCTSTR pattern, DWORD)
{
    Close();
    const CString full = qx::MakeAbsolutePath(pattern && *pattern ? pattern : "*.*");
    const int sep = qx::FindLastPathSeparator(full);
    m_strRoot = full.Left(sep + 1);
    const CString mask = full.Mid(sep + 1);
    if (mask.IsEmpty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(m_strRoot), closedir);
    if (!dir) {
        SetLastErrorFromErrno();
        // A not-found error from opendir concerns the folder itself, not a file in it.
        if (GetLastError() == ERROR_FILE_NOT_FOUND) SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    while (const dirent* d = readdir(dir.get())) {
        if (!MatchesPattern(d->d_name, mask)) continue;
        Entry entry{d->d_name, {}};
        // A name that vanished or outgrew the record since listing is left out.
        if (qx::QueryFileStatus(m_strRoot + d->d_name, entry.status)) m_entries.push_back(std::move(entry));
    }
    // readdir gives no useful order. The second comparison settles names that differ only in case.
    std::sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
        const int c = strcasecmp(a.name, b.name);
        return c != 0 ? c < 0 : a.name < b.name;
    });
    if (m_entries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

// TRUE means that more entries follow, not that this one is valid. With two entries the calls
// return TRUE, then FALSE, and the second entry is still current after the FALSE, so a loop must
// handle it before stopping. A further call returns FALSE and does not move.
BOOL CFileFind::FindNextFile()
{
    if (m_index + 1 >= static_cast<int>(m_entries.size())) return FALSE;
    ++m_index;
    if (m_index + 1 < static_cast<int>(m_entries.size())) return TRUE;
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
}

void CFileFind::Close()
{
    m_entries.clear();
    m_index = -1;
    m_strRoot.Empty();
}

// Null before the first FindNextFile and after Close; the getters then return empty, 0 or FALSE.
// The pointer holds only until FindFile or Close changes the list.
const CFileFind::Entry* CFileFind::Current() const
{
    return m_index >= 0 && m_index < static_cast<int>(m_entries.size())
               ? &m_entries[static_cast<size_t>(m_index)]
               : nullptr;
}

CString CFileFind::GetFileName() const
{
    const Entry* e = Current();
    return e ? e->name : CString();
}

CString CFileFind::GetFilePath() const
{
    const Entry* e = Current();
    return e ? m_strRoot + e->name : CString();
}

CString CFileFind::GetFileTitle() const
{
    return qx::PathFileTitle(GetFileName());
}

ULONGLONG CFileFind::GetLength() const
{
    const Entry* e = Current();
    return e ? e->status.m_size : 0;
}

BOOL CFileFind::IsDirectory() const
{
    const Entry* e = Current();
    return e && (e->status.m_attribute & CFile::directory) ? TRUE : FALSE;
}

BOOL CFileFind::IsDots() const
{
    const Entry* e = Current();
    // readdir also reports these two, and "*.*" keeps them, so a caller that descends into folders
    // must skip them to avoid endless recursion.
    return e && (e->name == "." || e->name == "..") ? TRUE : FALSE;
}

BOOL CFileFind::IsReadOnly() const
{
    const Entry* e = Current();
    return e && (e->status.m_attribute & CFile::readOnly) ? TRUE : FALSE;
}

BOOL CFileFind::IsHidden() const
{
    const Entry* e = Current();
    return e && (e->status.m_attribute & CFile::hidden) ? TRUE : FALSE;
}

BOOL CFileFind::GetLastWriteTime(CTime& time) const
{
    const Entry* e = Current();
    // Without a current entry the caller's time is left untouched, as in the two getters below.
    if (!e) return FALSE;
    time = e->status.m_mtime;
    return TRUE;
}

BOOL CFileFind::GetCreationTime(CTime& time) const
{
    const Entry* e = Current();
    if (!e) return FALSE;
    time = e->status.m_ctime;
    return TRUE;
}

BOOL CFileFind::GetLastAccessTime(CTime& time) const
{
    const Entry* e = Current();
    if (!e) return FALSE;
    time = e->status.m_atime;
    return TRUE;
}
