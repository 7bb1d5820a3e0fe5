/*
 * Walks a folder tree on a low-priority thread and afterwards turns the files found into list
 * entries. Start resets the state and launches the thread; Run puts the object and its windows
 * into thread-local variables, where the plain hook functions find them. When the walk ends, Run
 * clears the running flag and then posts UM_SEARCHDONE. The thread fills m_FoundFiles without a
 * lock, so the list is to be read only after that message or after Wait.
 */
#include "fetchdesk/DataFileSearch.h"

#include <cstdio>

#include "foundation/files/FileSearch.h"
#include "foundation/files/PathHelpers.h"
#include "foundation/system/ThreadPool.h"
#include "platform/core/Messages.h"
#include "platform/core/WinMessages.h"
#include "platform/core/Wnd.h"

namespace {

constexpr DWORD kThreadPollMs = 10;

// The hooks of CFileSearch carry no context: the search thread names its record here.
thread_local CDataFileSearch* t_search = nullptr;
// One copy for each thread, so two searches at once keep their windows apart.
thread_local HWND t_statusWnd = nullptr;
thread_local HWND t_doneWnd = nullptr;

void SendStatus(const CString& text)
{
    // The receiver copies the text before it returns.
    CString own = text;
    // SendMessage holds the search thread until the window's thread has answered, which is why
    // Wait serves sent messages instead of just blocking.
    if (t_statusWnd) ::SendMessage(t_statusWnd, UM_SETSTATUSTEXT, reinterpret_cast<WPARAM>(&own), 0);
}

void StatusHook(const CString& text, CWnd*, int)
{
    SendStatus(text);
}

void FolderHook(const CString& path, CWnd*, int)
{
    SendStatus(path);
}

BOOL FileHook(const CString&, int, CWnd*, int)
{
    // FALSE ends the walk; that is how Stop, which merely clears the flag, takes effect.
    return t_search && t_search->IsRunning();
}

void FinishedHook(CWnd*, int)
{
    // Posted, not sent, so the search thread can end without waiting for the view.
    if (t_doneWnd) ::PostMessage(t_doneWnd, UM_SEARCHDONE, 0, 0);
}

} // namespace

CDataFileSearch::~CDataFileSearch()
{
    // Stop comes first, or the wait would last for the rest of the walk. The thread uses this
    // object's members, so it must have ended before they go.
    Stop();
    Wait();
}

BOOL CDataFileSearch::Start(const CString& folder, HWND statusWindow, HWND doneWindow)
{
    if (IsRunning()) return FALSE;
    // Run clears the flag shortly before its thread ends, so an earlier thread may still be
    // finishing.
    Wait();
    m_FoundFiles.clear();
    m_strFolder = folder;
    m_hStatusWnd = statusWindow;
    m_hDoneWnd = doneWindow;
    // Set before the thread is resumed; with 0 the first file would end the walk.
    m_bRunning.store(1);
    CWinThread* thread =
        BeginThreadWithAffinity(&CDataFileSearch::SearchProc, this, THREAD_PRIORITY_LOWEST, TRUE);
    if (!thread) {
        m_bRunning.store(0);
        return FALSE;
    }
    // Leaves the thread object to m_pThread, so that Wait can still use its handle after the
    // thread has ended.
    thread->m_bAutoDelete = FALSE;
    m_pThread.reset(thread);
    ResumeThreadObject(thread);
    return TRUE;
}

void CDataFileSearch::Wait()
{
    if (!m_pThread) return;
    const HANDLE thread = m_pThread->m_hThread;
    WaitServingSentMessages([thread] { return WaitForSingleObject(thread, 0) == WAIT_OBJECT_0; },
                            kThreadPollMs, INFINITE);
    m_pThread.reset();
}

UINT CDataFileSearch::SearchProc(LPVOID param)
{
    static_cast<CDataFileSearch*>(param)->Run();
    return 0;
}

void CDataFileSearch::Run()
{
    t_search = this;
    t_statusWnd = m_hStatusWnd;
    t_doneWnd = m_hDoneWnd;
    // The search reports only to a window it is given; the hooks know their own.
    CWnd anchor;
    CFileSearch search(&m_FoundFiles, TRUE, &anchor);
    search.m_pStatusHook = &StatusHook;
    search.m_pFolderHook = &FolderHook;
    search.m_pFileHook = &FileHook;
    // Does nothing on purpose: the end is announced below, once the flag is cleared.
    search.m_pFinishedHook = [](CWnd*, int) {};
    search.Search(&anchor, m_strFolder, kExtension, FALSE);
    // Cleared before the message is posted, so a view that answers it with a new Start is not
    // refused.
    m_bRunning.store(0);
    FinishedHook(nullptr, 0);
    t_search = nullptr;
}

BOOL CDataFileSearch::IsPriceFile(const CString& path)
{
    FILE* file = std::fopen(path, "rb");
    if (!file) return FALSE;
    char head[kHeaderBytes + 1] = {};
    const size_t read = std::fread(head, 1, kHeaderBytes, file);
    std::fclose(file);
    // Built from the count really read: an empty file gives an empty line and FALSE, and a header
    // longer than 150 bytes is judged by its first 150.
    CString line(head, static_cast<int>(read));
    const int end = line.FindOneOf("\r\n");
    if (end >= 0) line = line.Left(end);
    line.MakeLower();
    // A file starting with "Date,Open,Close" becomes "date,open,close" and passes; a longer name
    // containing "close" passes too.
    return line.Find("close") >= 0 ? TRUE : FALSE;
}

CString CDataFileSearch::SymbolOfFile(const CString& path)
{
    CString symbol = GetFileNameFromPath(path);
    symbol.MakeUpper();
    // Compared after the change to upper case: "msft.csv" becomes "MSFT", while "msft.txt" keeps
    // its ending as "MSFT.TXT".
    if (symbol.GetLength() >= 4 && symbol.Right(4) == ".CSV") symbol = symbol.Left(symbol.GetLength() - 4);
    return symbol;
}

std::vector<stSymbolEntry> CDataFileSearch::MakeEntries(const std::vector<CString>& files)
{
    std::vector<stSymbolEntry> entries;
    for (const CString& path : files) {
        if (!IsPriceFile(path)) continue;
        stSymbolEntry entry;
        entry.Symbol = SymbolOfFile(path);
        entry.DataFileLoc = path;
        entries.push_back(entry);
    }
    return entries;
}
