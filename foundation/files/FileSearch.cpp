/*
 * Walks folders depth first and hands each matching file to a result list and a hook. Search sets
 * the go-on flag, prepares the patterns, runs SearchFolder, which calls itself for subfolders, and
 * ends with the finished hook. Every level of the walk tests m_bGoOn, which takes the file hook's
 * answer, so one FALSE ends the whole walk. Matches relies on the state that PreparePatterns left
 * behind.
 */
#include "foundation/files/FileSearch.h"

#include <sys/stat.h>

#include "foundation/files/PathHelpers.h"
#include "platform/core/FileFind.h"
#include "platform/core/WinMessages.h"
#include "platform/core/Wnd.h"

namespace {

bool Reports(CWnd* window, int enabled)
{
    return window && enabled == 1;
}

bool EndsWithSeparator(const CString& folder)
{
    const int n = folder.GetLength();
    return n > 0 && (folder[n - 1] == '/' || folder[n - 1] == '\\');
}

// A link to a folder can lead back up the tree, so links are never followed.
bool IsLink(const CString& path)
{
    struct stat st {};
    return ::lstat(path, &st) == 0 && S_ISLNK(st.st_mode);
}

} // namespace

CFileSearch::CFileSearch(std::vector<CString>* results, BOOL recurse, CWnd* notifyWindow)
    : m_pNotifyWindow(notifyWindow), m_bRecurse(recurse), m_pResults(results)
{}

void CFileSearch::DefaultStatusHook(const CString& text, CWnd* window, int enabled)
{
    // The message carries the address of the caller's text, which is good only until SendMessage
    // returns; a receiver must copy what it wants to keep.
    if (Reports(window, enabled)) window->SendMessage(UM_SETSTATUSTEXT, reinterpret_cast<WPARAM>(&text), 0);
}

void CFileSearch::DefaultFolderHook(const CString& path, CWnd* window, int enabled)
{
    if (Reports(window, enabled)) window->SendMessage(UM_SETSTATUSTEXT, reinterpret_cast<WPARAM>(&path), 0);
}

BOOL CFileSearch::DefaultFileHook(const CString& path, int foundCount, CWnd* window, int enabled)
{
    if (Reports(window, enabled))
        window->SendMessage(UM_PORTFOLIOCHANGED, reinterpret_cast<WPARAM>(&path), foundCount);
    return TRUE;
}

void CFileSearch::DefaultFinishedHook(CWnd* window, int enabled)
{
    // Posted rather than sent, so the search does not wait for the handler; the message carries no
    // pointer that could go stale.
    if (Reports(window, enabled)) window->PostMessage(UM_SEARCHDONE, 0, 0);
}

void CFileSearch::PreparePatterns(const CString& patterns, BOOL fullNameMode)
{
    m_Patterns.clear();
    m_bMatchAll = FALSE;
    m_bFullNameMode = fullNameMode;
    if (patterns.IsEmpty()) return;
    if (patterns.Find("*.*") >= 0) {
        m_bMatchAll = TRUE;
        return;
    }
    CString text = patterns;
    // Extensions are compared without dots, so ".csv;.txt" becomes "csv;txt"; whole names need
    // theirs.
    if (!fullNameMode) text.Remove('.');
    // Every piece counts, empty ones too; an empty piece never matches.
    int start = 0;
    // "csv;;txt" gives "csv", an empty piece and "txt"; the last piece has no separator after it
    // and is added below the loop.
    for (int sep = text.Find(';'); sep >= 0; sep = text.Find(';', start)) {
        m_Patterns.push_back(text.Mid(start, sep - start));
        start = sep + 1;
    }
    m_Patterns.push_back(text.Mid(start));
}

CString CFileSearch::ExtensionOf(const CString& path)
{
    const CString name = GetFileNameFromPath(path);
    const int dot = name.ReverseFind('.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

BOOL CFileSearch::Matches(const CString& path) const
{
    if (m_bMatchAll) return TRUE;
    const CString candidate = m_bFullNameMode ? GetFileNameFromPath(path) : ExtensionOf(path);
    // A file without an extension would otherwise equal an empty piece of the list.
    if (candidate.IsEmpty()) return FALSE;
    for (const CString& pattern : m_Patterns)
        if (candidate.CompareNoCase(pattern) == 0) return TRUE;
    return FALSE;
}

void CFileSearch::Search(CWnd* notifyWindow, const CString& folder, const CString& patterns,
                         BOOL fullNameMode)
{
    m_pNotifyWindow = notifyWindow;
    m_strFolder = folder;
    m_strPatterns = patterns;
    m_bGoOn = TRUE;
    PreparePatterns(patterns, fullNameMode);
    SearchFolder(m_strFolder);
    m_bGoOn = FALSE;
    m_pFinishedHook(m_pNotifyWindow, m_nFinishedEnabled);
}

void CFileSearch::SearchFolder(const CString& folder)
{
    if (folder.IsEmpty()) return;
    CFileFind find;
    // Folders that cannot be listed are passed over without a word.
    BOOL more = find.FindFile(folder + (EndsWithSeparator(folder) ? "" : "/") + "*.*");
    if (!more) return;
    while (more && m_bGoOn) {
        // FindNextFile makes an entry current and tells whether another follows, so it must run
        // before the entry is queried, and the last entry is still handled with more already
        // FALSE.
        more = find.FindNextFile();
        if (find.IsDots()) continue;
        const CString path = find.GetFilePath();
        if (find.IsDirectory()) {
            if (!m_bRecurse || IsLink(path)) continue;
            m_pFolderHook(path, m_pNotifyWindow, m_nFolderEnabled);
            SearchFolder(path);
        } else if (Matches(path)) {
            if (m_pResults) m_pResults->push_back(path);
            ++m_nFoundCount;
            m_bGoOn = m_pFileHook(path, m_nFoundCount, m_pNotifyWindow, m_nFileEnabled);
        }
    }
    // Sent at the end of each listed folder, subfolders too; the finished hook in Search marks the
    // end of the whole walk.
    if (m_pNotifyWindow) m_pStatusHook(kFinishedText, m_pNotifyWindow, m_nStatusEnabled);
}
