// CDataFileSearch: the list view's search of a folder tree for price data files. It walks the
// tree for ".csv" files on a thread of its own (links to folders are not followed), tells a
// status window each folder it enters and "Finished Searching" after each folder, and posts
// UM_SEARCHDONE to the view at the end. Clearing the running flag stops the walk at its next
// file; what was found by then stays.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "fetchdesk/SymbolEntry.h"
#include "platform/core/Thread.h"

class CDataFileSearch {
public:
    static constexpr const char* kExtension = "csv";
    // How much of a file's start is read for its header line.
    static constexpr int kHeaderBytes = 150;

    CDataFileSearch() = default;
    // Stops a running search and waits for its thread.
    ~CDataFileSearch();
    CDataFileSearch(const CDataFileSearch&) = delete;
    CDataFileSearch& operator=(const CDataFileSearch&) = delete;

    // Starts searching the folder: UM_SETSTATUSTEXT is sent to statusWindow (wParam points to the
    // thread's own text, which the receiver copies), UM_SEARCHDONE posted to doneWindow. FALSE
    // when a search runs already or the thread cannot start.
    BOOL Start(const CString& folder, HWND statusWindow, HWND doneWindow);
    BOOL IsRunning() const { return m_bRunning.load() ? TRUE : FALSE; }
    // The walk ends at its next file.
    void Stop() { m_bRunning.store(0); }
    // Waits until the thread has ended, serving the messages it sends.
    void Wait();

    // The files found, in walk order; read them once UM_SEARCHDONE arrived.
    const std::vector<CString>& GetFoundFiles() const { return m_FoundFiles; }

    // The entries of the found files that are price files: the file's first line names a close
    // column. Symbol = the file name in upper case without ".CSV", last updated unknown.
    static std::vector<stSymbolEntry> MakeEntries(const std::vector<CString>& files);
    static BOOL IsPriceFile(const CString& path);
    static CString SymbolOfFile(const CString& path);

private:
    static UINT SearchProc(LPVOID param);
    void Run();

    std::atomic<int> m_bRunning{0};
    std::unique_ptr<CWinThread> m_pThread;
    std::vector<CString> m_FoundFiles;
    CString m_strFolder;
    HWND m_hStatusWnd = nullptr;
    HWND m_hDoneWnd = nullptr;
};
