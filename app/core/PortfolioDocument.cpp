/*
 * Keeps the open portfolio tied to its file: it loads it, falls back on a backup copy, saves it,
 * and remembers recent files in the profile. Opening goes through OpenPortfolio, which reads the
 * file into this object, sets the path and tells the main view, or leaves that to a waiting thread
 * when the view has no window yet. The saving methods end in SavePortfolio, which also writes the
 * backup. m_bModified decides whether a save is needed, and m_recentLock guards the path and the
 * recent list against the waiting thread. The last part moves the prediction document between the
 * portfolio's files, saving the open one before another replaces it.
 */
#include "app/core/PortfolioDocument.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <vector>

#include "foundation/files/FileHelpers.h"
#include "foundation/files/PathHelpers.h"
#include "foundation/system/DebugTracer.h"
#include "foundation/system/ExceptionExt.h"
#include "platform/core/Archive.h"
#include "platform/core/File.h"
#include "platform/core/FileException.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/Messages.h"
#include "platform/core/Path.h"
#include "platform/core/WinMessages.h"
#include "platform/module/Profile.h"
#include "portfolio/LogFile.h"
#include "portfolio/PortfolioFile.h"
#include "portfolio/PortfolioGroup.h"

namespace {

constexpr const char* kRecentSection = "Recent Portfolio File List";
constexpr const char* kBackupExtension = ".bak";
constexpr const char* kDamagedExtension = ".damaged";
constexpr auto kNoticePoll = std::chrono::milliseconds(100);
// The message box's "Don't show this message again." style, and the wizard notice's message id.
constexpr UINT kDontShowAgainStyle = 0x01000000u;
constexpr UINT kWizardCompletedMessage = 7010;

// The document registers itself here on construction. The pointer is atomic, so reading it from
// another thread is well defined; it does not keep the document alive.
std::atomic<CPortfolioDocument*> g_portfolioDocument{nullptr};

// Folder separators of either form; file names are case-sensitive.
bool SamePath(const CString& a, const CString& b)
{
    return qx::NormalizePath(a) == qx::NormalizePath(b);
}

// The length test comes first, so a text shorter than the tail is never a match.
bool EndsWithNoCase(const CString& text, const char* tail)
{
    const int n = static_cast<int>(std::strlen(tail));
    return text.GetLength() >= n && text.Right(n).CompareNoCase(tail) == 0;
}

} // namespace

CPortfolioDocument* GetPortfolioDocument()
{
    return g_portfolioDocument.load();
}

CPortfolioDocument::CPortfolioDocument(IPortfolioDocumentHost* host)
    : m_pHost(host), m_recentList(ID_FILE_MRU_PORTFOLIO1, kRecentSection, "File%d", kRecentPortfolios, 30)
{
    m_bCreateBackup = static_cast<int>(GetProfileInt("Settings", "CreateBackupPortfolioFile", 1));
    g_portfolioDocument.store(this);
}

// The waiting thread uses this object and must be joined before the members go. The exchange
// clears the global pointer only if it still names this document, so one created later stays
// registered.
CPortfolioDocument::~CPortfolioDocument()
{
    StopDelayedNotice();
    CPortfolioDocument* self = this;
    g_portfolioDocument.compare_exchange_strong(self, nullptr);
}

void CPortfolioDocument::Serialize(CArchive& ar)
{
    CPortfolio::Serialize(ar);
    // Writing the portfolio out clears the modified mark; reading leaves it as it is.
    if (ar.IsStoring()) m_bModified = 0;
}

// The lock covers only the assignment; AddToRecentList takes it for itself. A value other than 1
// sets the path without touching the list.
void CPortfolioDocument::SetPath(const CString& path, int addToRecentList)
{
    {
        std::lock_guard lock(m_recentLock);
        m_strPortfolioPath = path;
    }
    if (addToRecentList == 1) AddToRecentList(path);
}

// ---- the recent list ------------------------------------------------------------------------------

void CPortfolioDocument::AddToRecentList(const CString& path)
{
    if (path.IsEmpty()) return;
    std::lock_guard lock(m_recentLock);
    // Reads the stored list again before changing it, so that entries already in the profile are
    // not overwritten by an older copy in memory.
    m_recentList.ReadList();
    m_recentList.Add(path);
    m_recentList.WriteList();
}

// With index -1 the entry is found by path and only the first match is removed. With any other
// index the path is ignored, and an index outside the list changes nothing.
void CPortfolioDocument::RemoveFromRecentList(const CString& path, int index)
{
    std::lock_guard lock(m_recentLock);
    m_recentList.ReadList();
    if (index == -1) {
        for (int i = 0; i < m_recentList.GetSize(); ++i) {
            if (!m_recentList[i].IsEmpty() && SamePath(m_recentList[i], path)) {
                m_recentList.Remove(i);
                m_recentList.WriteList();
                return;
            }
        }
        return;
    }
    if (index < 0 || index >= m_recentList.GetSize()) return;
    m_recentList.Remove(index);
    m_recentList.WriteList();
}

// Empty entries are left out, so a position in the result need not equal the index
// OpenRecentPortfolio expects.
std::vector<CString> CPortfolioDocument::GetRecentPortfolios()
{
    std::lock_guard lock(m_recentLock);
    m_recentList.ReadList();
    std::vector<CString> names;
    for (int i = 0; i < m_recentList.GetSize(); ++i)
        if (!m_recentList[i].IsEmpty()) names.push_back(m_recentList[i]);
    return names;
}

// Also runs on the waiting thread, so the path is copied under the lock and the lock is released
// before the list is written and the view notified.
void CPortfolioDocument::AddCurrentToRecentAndNotify()
{
    CString path;
    {
        std::lock_guard lock(m_recentLock);
        path = m_strPortfolioPath;
    }
    AddToRecentList(path);
    if (HWND view = ViewWindow()) PostMessage(view, UM_PORTFOLIOOPENED, 1, 0);
}

// ---- opening --------------------------------------------------------------------------------------

HWND CPortfolioDocument::ViewWindow() const
{
    return m_pHost ? m_pHost->GetMainViewWindow() : nullptr;
}

void CPortfolioDocument::ShowMessage(const CString& text) const
{
    AfxMessageBox(text, MB_OK);
}

// Returns an empty text on success and the reason otherwise; exceptions are turned into text as
// well. One with an empty message gets a general text, because an empty result would pass for
// success.
CString CPortfolioDocument::ReadPortfolio(const CString& path)
{
    try {
        return LoadPortfolioFile(path, *this);
    } catch (const std::exception& e) {
        const CString text = e.what();
        return text.IsEmpty() ? CString("The portfolio file could not be read: ") + path : text;
    } catch (...) {
        return CString("The portfolio file could not be read: ") + path;
    }
}

// For "a.nnp" it reads "a.nnp.bak" and sets the bad file aside as "a.nnp.damaged". A backup that
// can't be opened returns false without a message, as the caller has already reported the failed
// load.
bool CPortfolioDocument::RecoverFromBackup(const CString& path)
{
    const CString backup = path + kBackupExtension;
    CFile probe;
    if (!probe.Open(backup, CFile::modeRead | CFile::shareDenyNone)) return false;
    probe.Close();
    const CString error = ReadPortfolio(backup);
    if (!error.IsEmpty()) {
        CString text;
        text.Format("Failed to load the Backup Portfolio Document\nCaused by Error: %s", error.GetString());
        ShowMessage(text);
        return false;
    }
    // The damaged file is kept for a closer look; only once it is out of the way does the backup
    // take its place.
    std::error_code ec;
    std::filesystem::rename(path.str(), (path + kDamagedExtension).str(), ec);
    if (!ec) {
        CopyFileOverwrite(backup, path, FALSE);
    } else {
        // The damaged file cannot be moved aside: it stays until the next save replaces it.
        AppendTracerLine("The damaged portfolio file stays in place: " + path);
    }
    ShowMessage("Successfully recovered from Backup Portfolio Document");
    return true;
}

// Returns 1 when the portfolio was read, from the file or its backup. The file is tested before
// anything is loaded, so a missing or locked one leaves the current portfolio in place. Once
// reading has begun, a failure without a usable backup ends with an empty portfolio.
int CPortfolioDocument::OpenPortfolio(const CString& path)
{
    if (m_bModified) {
        // An empty name stands for the current path, or a question if there is none.
        SavePortfolio(CString());
        m_bModified = 0;
    }
    {
        // The block closes the test handle before the file is opened again for loading.
        CFile file;
        CFileException error;
        if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone, &error)) {
            CString cause = error.GetErrorText();
            // The path is taken out of the system's text because the message already names the
            // file.
            cause.Replace(("to " + path).GetString(), "");
            CString text;
            text.Format("Failed to Open Portfolio File:\n%s\n\nCaused by:\n%s",
                        qx::PathFileName(path).GetString(), cause.GetString());
            ShowMessage(text);
            return 0;
        }
    }
    // Sent, not posted, because loading replaces the groups of this object and must wait for the
    // answer. Anything but 0 means training could not be stopped.
    if (HWND view = ViewWindow(); view && SendMessage(view, UM_STOPTRAINING, 0, 0) != 0) {
        ShowMessage("Failed to Stop Training before opening file");
        return 0;
    }
    bool read = true;
    if (const CString error = ReadPortfolio(path); !error.IsEmpty()) {
        CString text;
        text.Format("Failed to load the Portfolio Document\nCaused by Error: %s", error.GetString());
        ShowMessage(text);
        read = RecoverFromBackup(path);
    }
    if (!read) {
        // The failed reads may have left some groups behind, so the path, groups, list entry and
        // title are all cleared together.
        SetPath(CString(), 0);
        RemoveAllGroups();
        RemoveFromRecentList(path, -1);
        if (m_pHost) m_pHost->SetPortfolioTitle(CString());
        if (HWND view = ViewWindow()) PostMessage(view, UM_PORTFOLIOOPENED, 0, 0);
        return 0;
    }
    // The path must be set before the notice is started, because the waiting thread takes it from
    // the member. The recent list is filled below or by that thread.
    SetPath(path, 0);
    WriteProfileString("Open", "PortfolioName", path);
    if (HWND view = ViewWindow()) {
        AddToRecentList(path);
        PostMessage(view, UM_PORTFOLIOOPENED, 1, 0);
    } else {
        StartDelayedNotice();
    }
    if (m_pHost) m_pHost->SetPortfolioTitle(qx::PathFileTitle(path));
    return 1;
}

// The name is copied under the lock and the lock released before opening, since OpenPortfolio
// shows messages and waits for the view.
int CPortfolioDocument::OpenRecentPortfolio(int index)
{
    CString name;
    {
        std::lock_guard lock(m_recentLock);
        if (index < 0 || index >= m_recentList.GetSize()) return 0;
        name = m_recentList[index];
        if (name.IsEmpty()) {
            // An empty entry may only mean that the list has not been read yet, so it is read once
            // before giving up.
            m_recentList.ReadList();
            name = m_recentList[index];
        }
    }
    if (name.IsEmpty()) return 0;
    if (OpenPortfolio(name)) return 1;
    // A failed open removes the entry by its path already; the index then names another file.
    std::lock_guard lock(m_recentLock);
    m_recentList.ReadList();
    // The path is compared again, so an entry that has moved up into this place is not removed by
    // mistake. RemoveFromRecentList takes m_recentLock while it is held here, which requires a
    // recursive mutex.
    if (index < m_recentList.GetSize() && SamePath(m_recentList[index], name))
        RemoveFromRecentList(name, index);
    return 0;
}

int CPortfolioDocument::OpenPortfolioWithDialog()
{
    {
        std::lock_guard lock(m_recentLock);
        m_recentList.ReadList();
    }
    const CString folder = GetProfileString("Open", "LastPortfolioFileOpenFolder", "");
    CString path;
    if (!m_pHost || !m_pHost->AskOpenPortfolioPath(folder, path) || path.IsEmpty()) return 0;
    // Has to run before the portfolio is replaced: it may name the document after the current
    // portfolio's prediction file.
    SaveModifiedPredictionFile();
    if (m_bModified) {
        SavePortfolio(CString());
        m_bModified = 0;
    }
    WriteProfileString("Open", "LastPortfolioFileOpenFolder", GetFolderFromPath(path));
    if (!OpenPortfolio(path)) return 0;
    SetPath(path, 1);
    return 1;
}

// The wizard builds a separate portfolio, and the target path is asked for before this one is
// cleared. Cancelling either step therefore keeps the current portfolio. Afterwards the contents
// are copied in, saved under the new path, and the first prediction file is opened.
int CPortfolioDocument::NewPortfolioFromWizard()
{
    if (!PortfolioView || !m_pWizard) return 0;
    std::unique_ptr<CPortfolio> made = m_pWizard->RunNewPortfolioWizard();
    if (!made) return 0;
    AfxMessageBox("Completed New Portfolio File Wizard", kDontShowAgainStyle, kWizardCompletedMessage);
    SaveModifiedPredictionFile();
    CString path;
    if (!m_pHost || !m_pHost->AskSavePortfolioPath(path) || path.IsEmpty()) {
        if (HWND view = ViewWindow()) PostMessage(view, UM_PORTFOLIOOPENED, 0, 0);
        return 0;
    }
    // The old portfolio is saved only if it already has a path, so no second file question appears
    // here.
    if (m_bModified && !GetPortfolioPath().IsEmpty()) SavePortfolio(GetPortfolioPath());
    Clear(1);
    CPortfolio::operator=(*made);
    // The wizard's copy is released before the view is given this document as its portfolio.
    made.reset();
    m_pWizard->SetViewPortfolio(this);
    // Saving may have written the file under another extension: the list names the written file.
    if (SavePortfolio(path)) AddToRecentList(GetPortfolioPath());
    if (HWND view = ViewWindow()) PostMessage(view, UM_PORTFOLIOOPENED, 0, 0);
    OpenFirstPredictionFile();
    return 1;
}

// The view's window may come later than the portfolio (a file opened at start): the notice waits.
void CPortfolioDocument::StartDelayedNotice()
{
    std::lock_guard lock(m_noticeLock);
    // A finished thread stays joinable until StopDelayedNotice joins it, so no second one is
    // started before then.
    if (m_noticeThread.joinable()) return;
    m_bStopNotice = false;
    m_noticeThread = std::thread([this] {
        InstallExceptionTranslator("ZEVA.exe (Delayed File Opening)");
        std::unique_lock wait(m_noticeLock);
        while (!m_bStopNotice) {
            // The lock is released while the host is asked and the notice sent, so that
            // StopDelayedNotice can set its flag meanwhile.
            wait.unlock();
            const bool viewKnown = ViewWindow() != nullptr;
            if (viewKnown) {
                AddCurrentToRecentAndNotify();
                return;
            }
            wait.lock();
            // Looks again every 100 ms; a stop request ends the wait at once.
            m_noticeWake.wait_for(wait, kNoticePoll, [this] { return m_bStopNotice; });
        }
    });
}

// The flag is set under the lock, so the thread can't miss it between its test and its wait. The
// join comes after the lock is released, because the thread needs the lock to see the flag and
// leave.
void CPortfolioDocument::StopDelayedNotice()
{
    {
        std::lock_guard lock(m_noticeLock);
        m_bStopNotice = true;
    }
    m_noticeWake.notify_all();
    if (m_noticeThread.joinable()) m_noticeThread.join();
}

// ---- saving ---------------------------------------------------------------------------------------

void CPortfolioDocument::ReportSaveFailure(const CString& path, const CString& cause, BOOL automatic)
{
    CString text;
    text.Format("Failed to Save Portfolio File:\n%s\n\nCaused by:\n%s", qx::PathFileName(path).GetString(),
                cause.GetString());
    if (!automatic) {
        ShowMessage(text);
        return;
    }
    CPortfolioGroup* group = GetCurrentGroup();
    if (!group || !group->LogEnabled || !group->Log.AddEntry(text, kLogError, 0, 0, 0))
        AppendTracerLine(text);
}

// Uses the given path, then the current one, then asks the user; a cancelled question returns 0.
// The modified mark falls only after the file has been written, so a failed write leaves the
// changes marked.
int CPortfolioDocument::SavePortfolio(const CString& requested, BOOL automatic)
{
    CString path = requested.IsEmpty() ? GetPortfolioPath() : requested;
    if (path.IsEmpty() && !(m_pHost && m_pHost->AskSavePortfolioPath(path) && !path.IsEmpty())) return 0;
    try {
        // Files with the ending "nnb" are written as "nnp" instead, and the old name leaves the
        // recent list. "A.NNB" becomes "A.NNP"; any other mix of cases gets the lower-case ending.
        if (EndsWithNoCase(path, "nnb")) {
            RemoveFromRecentList(path, -1);
            const bool upper = path.Right(3) == "NNB";
            path = path.Left(path.GetLength() - 3) + (upper ? "NNP" : "nnp");
        }
        if (const CString error = SavePortfolioFile(path, *this); !error.IsEmpty()) {
            ReportSaveFailure(path, error, automatic);
            return 0;
        }
        m_bModified = 0;
        AddToRecentList(path);
        if (m_bCreateBackup == 1) {
            const CString backup = path + kBackupExtension;
            // The backup is a copy of the file just written; if copying fails, the portfolio is
            // written a second time. A backup that fails both ways is only traced, and the save
            // still counts as done.
            if (!CopyFileOverwrite(path, backup, FALSE)) {
                if (const CString error = SavePortfolioFile(backup, *this); !error.IsEmpty())
                    AppendTracerLine("The portfolio's backup was not written: " + error);
            }
        }
        // Done last, so that the path and title name the file really written, after any change of
        // extension.
        SetPath(path, 0);
        if (m_pHost) m_pHost->SetPortfolioTitle(qx::PathFileTitle(path));
        return 1;
    } catch (const std::exception& e) {
        ReportSaveFailure(path, e.what(), automatic);
    } catch (...) {
        ReportSaveFailure(path, "An unknown error occurred.", automatic);
    }
    return 0;
}

// Returns 0 both when nothing was modified and when saving failed. With clearMark 1 the mark is
// dropped in either case.
int CPortfolioDocument::SaveIfModified(const CString& path, int clearMark, BOOL automatic)
{
    int saved = 0;
    if (m_bModified) saved = SavePortfolio(path, automatic);
    if (clearMark == 1) m_bModified = 0;
    return saved;
}

// Saves only over a file that still exists, so a portfolio without a path never leads to a file
// question here. The error code overload keeps the file test from throwing.
int CPortfolioDocument::SaveToCurrentPath(BOOL automatic)
{
    const CString path = GetPortfolioPath();
    std::error_code ec;
    if (path.IsEmpty() || !std::filesystem::is_regular_file(path.str(), ec)) return 0;
    return SavePortfolio(path, automatic);
}

int CPortfolioDocument::SaveLatchingAlerts(const CString& path, int latchAlerts)
{
    // Updated before saving, so that the file holds the latest alert flags.
    if (latchAlerts == 1) UpdateAlertFlags();
    return SavePortfolio(path);
}

// ---- the prediction files ------------------------------------------------------------------------

void CPortfolioDocument::SaveModifiedPredictionFile()
{
    IPredictionDocument* doc = m_pHost ? m_pHost->GetPredictionDocument() : nullptr;
    if (!doc || !doc->IsModified()) return;
    const CString openPath = doc->GetOpenPath();
    // A document without an open file is not written: it gets the name of the portfolio's current
    // prediction file and loses its modified mark.
    if (openPath.IsEmpty()) {
        doc->SetPathName(GetCurrentPredictionFile(0), FALSE);
        doc->SetModifiedFlag(FALSE);
        return;
    }
    // A document opened through a portfolio file carries that file's path. It is renamed first, so
    // that prediction data isn't saved over the portfolio.
    if (EndsWithNoCase(openPath, "nnp") || EndsWithNoCase(openPath, "nnb"))
        doc->SetPathName(GetCurrentPredictionFile(0), FALSE);
    if (!m_pHost->IsPortfolioTrainingRun()) {
        doc->DoFileSave();
    } else {
        doc->OnSaveDocument(doc->GetPathName());
    }
}

int CPortfolioDocument::OpenPredictionFile(const CString& path)
{
    if (path.IsEmpty()) return 0;
    IPredictionDocument* doc = m_pHost ? m_pHost->GetPredictionDocument() : nullptr;
    if (!doc) return 0;
    // Opening the file that is already open skips the save, so its unsaved changes are not written
    // first.
    if (!SamePath(doc->GetOpenPath(), path)) SaveModifiedPredictionFile();
    const BOOL opened = doc->OnOpenDocument(path);
    m_bModified = 1; // the portfolio's current position moved
    return opened ? 1 : 0;
}

// An empty path counts as success here, as there is nothing to open, whereas OpenPredictionFile
// returns 0 for it.
int CPortfolioDocument::OpenUnlessOpen(const CString& path)
{
    IPredictionDocument* doc = m_pHost ? m_pHost->GetPredictionDocument() : nullptr;
    if (path.IsEmpty() || (doc && SamePath(doc->GetOpenPath(), path))) return 1;
    return OpenPredictionFile(path);
}

int CPortfolioDocument::OpenFirstPredictionFile()
{
    return OpenUnlessOpen(GetFirstPredictionFile(1));
}

int CPortfolioDocument::OpenLastPredictionFile()
{
    return OpenUnlessOpen(GetLastPredictionFile(1));
}

// Having no further file is not a failure: the open file stays and 1 is returned.
int CPortfolioDocument::OpenNextPredictionFile()
{
    const CString path = GetNextPredictionFileAfter(1);
    return path.IsEmpty() ? 1 : OpenPredictionFile(path);
}

int CPortfolioDocument::OpenPreviousPredictionFile()
{
    const CString path = GetPreviousPredictionFile(1);
    return path.IsEmpty() ? 1 : OpenPredictionFile(path);
}

// Opens the file even if it is open already, and returns 0 when the portfolio names none.
int CPortfolioDocument::OpenCurrentPredictionFile()
{
    return OpenPredictionFile(GetCurrentPredictionFile(0));
}
