// CFileSearch: walks a folder, and with recurse its subfolders, for the files whose extension (or,
// in full-name mode, whose whole name) is in a ';'-separated list; "*.*" anywhere in the list takes
// every file. Progress goes through four hooks; the default ones report to a notify window, and a
// search without one runs silently to its end.
#pragma once

#include <vector>

#include "platform/core/String.h"
#include "platform/core/wintypes.h"

class CWnd;

class CFileSearch {
public:
    // Each hook reports only when given a window and an enabled flag of 1.
    using StatusHook = void (*)(const CString& text, CWnd* window, int enabled);
    using FolderHook = void (*)(const CString& path, CWnd* window, int enabled);
    // Answers whether the search goes on.
    using FileHook = BOOL (*)(const CString& path, int foundCount, CWnd* window, int enabled);
    using FinishedHook = void (*)(CWnd* window, int enabled);

    static constexpr const char* kFinishedText = "Finished Searching";

    // results receives the full path of every match, in walk order; it is not owned and may be null.
    CFileSearch(std::vector<CString>* results, BOOL recurse, CWnd* notifyWindow);

    void Search(CWnd* notifyWindow, const CString& folder, const CString& patterns, BOOL fullNameMode);

    // Whether a path matches the prepared patterns (after a search, or PreparePatterns).
    BOOL Matches(const CString& path) const;
    void PreparePatterns(const CString& patterns, BOOL fullNameMode);
    const std::vector<CString>& GetPatterns() const { return m_Patterns; }
    BOOL MatchesAll() const { return m_bMatchAll; }
    int GetFoundCount() const { return m_nFoundCount; }

    // The extension of a path: the text after the last '.' of its file name; empty without one.
    static CString ExtensionOf(const CString& path);

    // Send UM_SETSTATUSTEXT (status and folder), UM_PORTFOLIOCHANGED (file, and go on) and post
    // UM_SEARCHDONE (finished).
    static void DefaultStatusHook(const CString& text, CWnd* window, int enabled);
    static void DefaultFolderHook(const CString& path, CWnd* window, int enabled);
    static BOOL DefaultFileHook(const CString& path, int foundCount, CWnd* window, int enabled);
    static void DefaultFinishedHook(CWnd* window, int enabled);

    StatusHook m_pStatusHook = DefaultStatusHook;
    FolderHook m_pFolderHook = DefaultFolderHook;
    FileHook m_pFileHook = DefaultFileHook;
    FinishedHook m_pFinishedHook = DefaultFinishedHook;
    int m_nStatusEnabled = 1;
    int m_nFolderEnabled = 1;
    int m_nFileEnabled = 0;
    int m_nFinishedEnabled = 1;

private:
    void SearchFolder(const CString& folder);

    CWnd* m_pNotifyWindow;
    BOOL m_bGoOn = FALSE;
    BOOL m_bRecurse;
    BOOL m_bMatchAll = FALSE;
    BOOL m_bFullNameMode = FALSE;
    std::vector<CString>* m_pResults;
    std::vector<CString> m_Patterns;
    int m_nFoundCount = 0;
    CString m_strFolder;
    CString m_strPatterns;
};
