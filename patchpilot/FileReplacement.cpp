// The installation of a staged update as one transaction. Every new file is first copied beside
// its target and checked; then, with a journal written before every step, running programs are
// closed, server modules unregistered, each old file hard-linked to a backup and the new one
// renamed over it (so the target always exists), and the modules registered again. A failure
// anywhere puts every old file back; an installation cut short is put back at the next start.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "foundation/files/FileTypes.h"
#include "foundation/system/DebugTracer.h"
#include "foundation/system/ServerCreation.h"
#include "patchpilot/InstallJournal.h"
#include "patchpilot/PatchpilotCore.h"
#include "patchpilot/UpdaterFiles.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/Process.h"
#include "platform/core/Registry.h"
#include "platform/core/Sync.h"

namespace {

// The journal sits in the staging folder, so Run and RecoverInterruptedUpdate build the same path
// from it and RemoveStagingFolder comes last in a commit.
constexpr const char* kJournalFileName = "QXP.journal";
constexpr size_t kCopyChunk = 64 * 1024;

constexpr const char* kCloseQuestion =
    "%s needs to be closed and is currently running.\nDo you want us to shutdown %s and continue with "
    "update? Note: This may cause any unsaved work to be lost.\n Otherwise close %s and run then Program "
    "Updater independently to complete the update.\n";
// Takes the program name three times and then the maker; kCloseQuestion takes the three names
// only, so the two calls in CloseOwningProgram differ in their arguments.
constexpr const char* kCloseQuestionWithMaker =
    "%s needs to be closed and is currently running.\nDo you want us to shutdown %s and continue with "
    "update? Note: This may cause any unsaved work to be lost.\n Otherwise close %s and run the %s\n Program "
    "Updater independently to complete the update.\n";
constexpr const char* kCloseFailure = "Failure to Close and Copy Old %s";
constexpr const char* kBackupFailure = "Failure to Copy Old %s";
constexpr const char* kSwapFailure = "Failure to Delete Old %s";
constexpr const char* kNewFileFailure = "Failure to Copy New %s";
constexpr const char* kUnknownError = "Unknown Error";
constexpr const char* kFailedWithWebsite =
    "Update failed. Caused by\n%s.\nContact the Program's Provider for further support\n\nDo you want to "
    "delete this update and get\nthe full installer instead?";
constexpr const char* kFailedWithWebsiteAndMaker =
    "Update failed. Caused by\n%s.\nContact %s for further support\n\nDo you want to delete this update "
    "and get\nthe full installer instead?";
constexpr const char* kFailed =
    "Update failed. Caused by\n%s.\nContact the Program's Provider for further support\n\nDo you want to "
    "delete this update?";
constexpr const char* kFailedWithMaker =
    "Update failed. Caused by\n%s.\nContact %s for further support\n\nDo you want to delete this update?";

// An exclusive hold on the staging folder while an installation (or its recovery) runs, so that a
// second updater never undoes the first one's work. Released when the process ends, however.
class CStagingLock {
public:
    // A folder that cannot be opened and a lock held elsewhere end alike, with m_fd at -1. The
    // attempt does not block, so callers must test IsHeld before they touch any file.
    explicit CStagingLock(const CString& folder)
    {
        // O_CLOEXEC matters because a flock belongs to the open file, not to the process: a
        // program started again while the lock is held would otherwise inherit the descriptor and
        // keep the folder locked after the updater ends.
        m_fd = ::open(folder.GetString(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~CStagingLock()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    CStagingLock(const CStagingLock&) = delete;
    CStagingLock& operator=(const CStagingLock&) = delete;
    bool IsHeld() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// Copies the staged file into a new temporary with the old file's mode and syncs it.
bool WriteTemporary(const CString& staged, const CString& temporary, mode_t mode)
{
    ::unlink(temporary.GetString());
    const int in = ::open(staged.GetString(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) return false;
    // O_EXCL makes the open fail if the name is taken again after the unlink above, so the copy
    // goes into a file made here. It stays readable by its owner alone until fchmod gives it the
    // old file's mode.
    const int out = ::open(temporary.GetString(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                           S_IRUSR | S_IWUSR);
    if (out < 0) {
        ::close(in);
        return false;
    }
    std::unique_ptr<char[]> buffer(new char[kCopyChunk]);
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, buffer.get(), kCopyChunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A read of 0 bytes is the end of the file and a success; a negative result is an
            // error, which leaves ok false.
            ok = n == 0;
            break;
        }
        // A write may take less than it was given: of 65536 bytes read, a first write of 40000
        // leaves done at 40000 and the next one asks for 25536. An interrupted write is repeated
        // without moving done.
        for (ssize_t done = 0; ok && done < n;) {
            const ssize_t w = ::write(out, buffer.get() + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            ok = w > 0;
            done += w > 0 ? w : 0;
        }
        if (!ok) break;
    }
    // The mask keeps the permission, set-id and sticky bits and drops the file type that stat also
    // reports. The sync comes before any rename, so a target never points at data that is not yet
    // on disk.
    ok = ok && ::fchmod(out, mode & 07777) == 0 && ::fsync(out) == 0;
    // The close stands first in the expression so that it runs even after a failure; its own error
    // also spoils the copy.
    ok = ::close(out) == 0 && ok;
    ::close(in);
    if (!ok) ::unlink(temporary.GetString());
    return ok;
}

// Puts one file back as it was: when its backup stands and its temporary is gone, the temporary
// was renamed over the target and the backup goes back; otherwise the target was never touched
// and only the backup link and the temporary go.
void RestoreEntry(const TInstallJournalEntry& e)
{
    // A planned entry has no backup of this installation yet, so only its possibly half-written
    // temporary is removed.
    if (e.State == kEntryPlanned) {
        ::unlink(e.Temporary.GetString());
        return;
    }
    // The files on disk decide here, not State, because the saved state can lag by one step. After
    // a cut between the rename and the next save, the journal still says kEntryBackedUp, but the
    // missing temporary shows that the target is already the new file. Running this twice does no
    // harm: once the backup has gone back, both unlinks find nothing.
    const bool backup = PathExists(e.Backup);
    if (backup && !PathExists(e.Temporary)) {
        if (::rename(e.Backup.GetString(), e.Target.GetString()) == 0) SyncFolderOf(e.Target);
        return;
    }
    ::unlink(e.Backup.GetString());
    ::unlink(e.Temporary.GetString());
}

// Undoes a journal's installation: every file back, and the old modules registered again when
// their registration may have been removed.
void UndoJournal(const TInstallJournal& journal)
{
    // Entries are undone in the reverse of the order in which Swap took them.
    for (auto it = journal.Entries.rbegin(); it != journal.Entries.rend(); ++it)
        RestoreEntry(*it);
    // Before this phase no module was unregistered, so a journal at kPhaseClosing (2) stops here,
    // while one at kPhaseSwapping (4) goes on. The registration waits until all entries are
    // restored, so that the registrar meets the old files together.
    if (journal.Phase < kPhaseUnregistering) return;
    for (const TInstallJournalEntry& e : journal.Entries)
        if (e.ServerModule) RegisterComDll(e.Target, TRUE);
}

} // namespace

// Run takes one installation through its phases, and each step returns false to stop the chain.
// Steps save the journal before they change anything that needs undoing, so the copy on disk is
// never behind by more than the step in progress. An object is meant for a single Run, as its
// items, error and result are not reset.
class CInstallTransaction {
public:
    explicit CInstallTransaction(CPatchpilotCore& core)
        : m_core(core), m_journalPath(core.GetStagingFolder() + kJournalFileName)
    {}

    int Run();
    // The clean-up of a committed journal: backups gone, versions written, staging removed.
    static void FinishCommit(CPatchpilotCore& core, const TInstallJournal& journal);

private:
    // One file to install; m_items[i] and m_journal.Entries[i] describe the same file, so the two
    // lists must grow together and keep their order.
    struct TItem {
        TUpdateFileInfo Record;
        CString Staged;
        bool Program = false;
        bool Library = false;
    };

    // Without a hook each step goes ahead; a hook that returns false makes the step fail as if its
    // own work had failed.
    bool Hook(eInstallStep step, int index) const
    {
        return !m_core.m_InstallHook || m_core.m_InstallHook(step, index);
    }
    bool Plan();
    bool Prepare();
    bool Save(int phase);
    bool ClosePrograms();
    void CloseOwningProgram(const TItem& item);
    // Unregisters (reg FALSE) or registers the server modules, waiting for the registrar.
    bool RegisterModules(BOOL reg);
    bool Swap();
    void Fail(const char* format, const TItem& item);
    void AskAfterFailure();
    void RestartPrograms();

    CPatchpilotCore& m_core;
    CString m_journalPath;
    std::vector<TItem> m_items;
    TInstallJournal m_journal;
    CString m_error;
    // 1 until something fails, then 0 for good; ClosePrograms uses it to end its loop and Run
    // returns it.
    int m_result = 1;
    // Holds the answer to the latest close question, and is 0 when none was asked or the close was
    // forced.
    int m_userAgreed = 0;
    // The user kept a program running, or a program closed without a question failed: the
    // update is given up for now without a question and stays staged.
    bool m_silent = false;
    // Programs that were closed completely, to be started again whether the installation succeeded
    // or was undone.
    std::vector<CString> m_restart;
};

// Keeps the first failure's text, since that is the cause the user is shown; later calls only
// confirm the result.
void CInstallTransaction::Fail(const char* format, const TItem& item)
{
    m_result = 0;
    if (!m_error.IsEmpty()) return;
    m_error.Format(format, item.Record.DisplayName.GetString());
}

// A failed write sets no text, so the user then reads "Unknown Error" as the cause.
bool CInstallTransaction::Save(int phase)
{
    m_journal.Phase = phase;
    if (WriteInstallJournal(m_journalPath, m_journal)) return true;
    m_result = 0;
    return false;
}

// Selects the files and fills both lists in memory without touching the disk, which is why Run can
// leave on a failure here without undoing anything.
bool CInstallTransaction::Plan()
{
    for (const TUpdateFileInfo& record : m_core.m_Files) {
        if (record.NeedsUpdate != 1 || record.Downloaded != 1) continue;
        // Two records for one path would share a temporary and a backup, and the second link would
        // fail on the existing backup; the first record wins.
        bool planned = false;
        for (const TInstallJournalEntry& e : m_journal.Entries)
            planned = planned || e.Target == record.FilePath;
        if (planned) continue;
        TItem item;
        item.Record = record;
        // The name in the staging folder is derived from the target path and replaces the one in
        // the record's copy.
        item.Record.FileName = m_core.GetUpdateFileName(record.FilePath);
        item.Staged = m_core.GetStagingFolder() + item.Record.FileName;
        const int type = GetFileTypeFromExtension(item.Record.FileName, TRUE);
        item.Program = type == kProgramFileType;
        item.Library = type == kLibraryFileType;
        // Every file of the update or none: one that cannot be installed fails the whole.
        if (!m_core.IsUpdatablePath(record.FilePath) || !IsBareFileName(item.Record.FileName)) {
            Fail(kNewFileFailure, item);
            return false;
        }
        TInstallJournalEntry entry;
        entry.Target = record.FilePath;
        entry.Temporary = InstallTemporaryPath(record.FilePath);
        entry.Backup = InstallBackupPath(record.FilePath);
        entry.ServerModule = item.Library ? 1 : 0;
        // Without a registry key the version fields stay empty and FinishCommit writes no version
        // for the file.
        if (!record.RegistryKey.IsEmpty()) {
            entry.RegistryKey = record.RegistryKey;
            entry.VersionValue = m_core.MakeVersionValueName(record.FilePath);
            // Stored as a whole number, so 2.10 becomes 210.
            entry.Version = VersionTimes100(record.AvailableVersion);
        }
        m_items.push_back(item);
        m_journal.Entries.push_back(entry);
    }
    return true;
}

// Makes and checks all temporaries while the old files are still in use, so a bad or missing
// staged file is found before any program is closed. A target that does not exist fails too,
// because its mode is needed. The check reads the temporary rather than the staged file, so it
// covers the very bytes that will be renamed into place.
bool CInstallTransaction::Prepare()
{
    // The journal names the temporaries before they exist, so that a cut-short preparation leaves
    // nothing behind.
    if (!Save(kPhasePreparing)) return false;
    for (size_t i = 0; i < m_items.size(); ++i) {
        const TItem& item = m_items[i];
        TInstallJournalEntry& entry = m_journal.Entries[i];
        // The unlink below clears a backup left by an earlier run; link in Swap refuses a name
        // that exists.
        struct stat old {};
        ::unlink(entry.Backup.GetString());
        if (!Hook(eInstallStep::Prepare, static_cast<int>(i)) ||
            ::stat(entry.Target.GetString(), &old) != 0 ||
            !WriteTemporary(item.Staged, entry.Temporary, old.st_mode) ||
            !FileMatches(entry.Temporary, item.Record.Sha256, item.Record.FileSize)) {
            Fail(kNewFileFailure, item);
            return false;
        }
        // Changed in memory only; the save of kPhasePrepared at the end writes all these states at
        // once. A cut before it leaves planned entries, for which removing the temporaries is
        // enough.
        entry.State = kEntryPrepared;
    }
    return Hook(eInstallStep::Journal, 0) ? Save(kPhasePrepared) : (m_result = 0, false);
}

// Reports through m_result instead of a return value. A refusal sets it to 0 without an error
// text, while a program that would not close goes through Fail.
void CInstallTransaction::CloseOwningProgram(const TItem& item)
{
    const CString& path = item.Record.FilePath;
    const std::vector<DWORD> running = m_core.FindRunningProgram(path);
    if (running.empty()) return;
    if (m_core.m_bForceClose) {
        // Clears an agreement given for an earlier program, so that a forced close that fails
        // counts as silent.
        m_userAgreed = 0;
    } else {
        const CString maker = m_core.GetMakerName();
        const char* name = item.Record.DisplayName.GetString();
        CString question;
        if (maker.IsEmpty())
            question.Format(kCloseQuestion, name, name, name);
        else
            question.Format(kCloseQuestionWithMaker, name, name, name, maker.GetString());
        m_userAgreed = m_core.Listener().ShowMessage(question, MB_YESNO | MB_ICONQUESTION) == IDYES ? 1 : 0;
        if (!m_userAgreed) {
            m_result = 0;
            return;
        }
    }
    bool closed = true;
    for (const DWORD pid : running)
        if (TerminateProcessGracefully(pid, m_core.m_Timings.TerminateWaitMs) == TerminateOutcome::Failed)
            closed = false;
    // Looks again after the terminations, because a new instance may have started meanwhile and
    // would go on running the old file.
    if (!closed || !m_core.FindRunningProgram(path).empty()) {
        Fail(kCloseFailure, item);
        return;
    }
    m_restart.push_back(path);
}

bool CInstallTransaction::ClosePrograms()
{
    if (!Save(kPhaseClosing)) return false;
    // Stops at the first refusal or failure; programs closed by then are in m_restart and come
    // back after the undo.
    for (size_t i = 0; i < m_items.size() && m_result == 1; ++i) {
        if (!m_items[i].Program) continue;
        if (!Hook(eInstallStep::Close, static_cast<int>(i))) {
            Fail(kCloseFailure, m_items[i]);
            break;
        }
        CloseOwningProgram(m_items[i]);
    }
    // Forcing holds for one attempt only, so the next one asks again.
    m_core.m_bForceClose = 0;
    // A user who said no is not asked about a failure (result 0, agreed 0). One who said yes and
    // whose program then failed to close (result 0, agreed 1) is.
    m_silent = m_result == 0 && m_userAgreed == 0;
    return m_result == 1;
}

bool CInstallTransaction::RegisterModules(BOOL reg)
{
    // Saved before the first registrar call, so that an undo after a cut in the middle knows that
    // registrations may be missing.
    if (!Save(reg ? kPhaseRegistering : kPhaseUnregistering)) return false;
    const eInstallStep step = reg ? eInstallStep::Register : eInstallStep::Unregister;
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (!m_items[i].Library) continue;
        // Called with the target path both times: before Swap that is the old module, after it the
        // new one. Any answer but 1 fails the installation.
        if (!Hook(step, static_cast<int>(i)) || RegisterComDll(m_journal.Entries[i].Target, reg) != 1) {
            Fail(kNewFileFailure, m_items[i]);
            return false;
        }
    }
    return true;
}

// Takes each file through link, save, rename, save. The link gives the old file a second name
// without moving it, and the rename replaces the target in one step, so at no moment is the path
// empty. Both need the names on one file system, which placing them beside the target provides. A
// false return leaves the files done so far to UndoJournal.
bool CInstallTransaction::Swap()
{
    if (!Save(kPhaseSwapping)) return false;
    for (size_t i = 0; i < m_items.size(); ++i) {
        TInstallJournalEntry& entry = m_journal.Entries[i];
        const int index = static_cast<int>(i);
        if (!Hook(eInstallStep::Swap, index) ||
            ::link(entry.Target.GetString(), entry.Backup.GetString()) != 0) {
            Fail(kBackupFailure, m_items[i]);
            return false;
        }
        entry.State = kEntryBackedUp;
        // The backup is on record before the target changes.
        if (!Save(kPhaseSwapping)) return false;
        if (!Hook(eInstallStep::Rename, index) ||
            ::rename(entry.Temporary.GetString(), entry.Target.GetString()) != 0) {
            Fail(kSwapFailure, m_items[i]);
            return false;
        }
        // Syncs the folder, since the rename changes the folder's entry and not the file's own
        // data.
        SyncFolderOf(entry.Target);
        entry.State = kEntrySwapped;
        if (!Hook(eInstallStep::Renamed, index)) {
            Fail(kSwapFailure, m_items[i]);
            return false;
        }
        if (!Save(kPhaseSwapping)) return false;
    }
    return true;
}

// Static because RecoverInterruptedUpdate calls it with only a journal read from disk. It can be
// repeated after a cut: missing files are ignored and the same versions are written again.
void CInstallTransaction::FinishCommit(CPatchpilotCore& core, const TInstallJournal& journal)
{
    for (const TInstallJournalEntry& e : journal.Entries) {
        ::unlink(e.Backup.GetString());
        ::unlink(e.Temporary.GetString());
    }
    for (const TInstallJournalEntry& e : journal.Entries) {
        if (e.RegistryKey.IsEmpty() || e.VersionValue.IsEmpty()) continue;
        HKEY key = nullptr;
        // Opens existing keys only; a file whose key is missing gets no version and the others go
        // on.
        if (RegOpenKeyEx(HKEY_CURRENT_USER, e.RegistryKey, 0, KEY_READ | KEY_WRITE, &key) != ERROR_SUCCESS)
            continue;
        const DWORD version = static_cast<DWORD>(e.Version);
        RegSetValueEx(key, e.VersionValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&version),
                      sizeof version);
        RegCloseKey(key);
    }
    // Last, because the journal lies in this folder: as long as it stands with kPhaseDone, the
    // next start can complete the steps above.
    core.RemoveStagingFolder();
}

// Called after the undo, or after a failed plan. Any answer but yes leaves the update staged for
// another try.
void CInstallTransaction::AskAfterFailure()
{
    const CString cause = m_error.IsEmpty() ? CString(kUnknownError) : m_error;
    const CString maker = m_core.GetMakerName();
    const bool website = !m_core.UpdateWebsite.IsEmpty();
    CString text;
    if (maker.IsEmpty())
        text.Format(website ? kFailedWithWebsite : kFailed, cause.GetString());
    else
        text.Format(website ? kFailedWithWebsiteAndMaker : kFailedWithMaker, cause.GetString(),
                    maker.GetString());
    if (m_core.Listener().ShowMessage(text, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    m_core.RemoveStagingFolder();
    m_core.OpenUpdateWebsite();
}

// Called while the staging lock is still held; a program that does not start is traced and does
// not change the result.
void CInstallTransaction::RestartPrograms()
{
    for (const CString& path : m_restart) {
        if (!StartProcess({path}).started) AppendTracerLine("Patchpilot: could not start " + path + " again");
        Sleep(m_core.m_Timings.RestartPauseMs);
    }
}

// Returns 0 when the lock is taken or the installation failed, and 1 when it succeeded or had
// nothing to install.
int CInstallTransaction::Run()
{
    const CStagingLock lock(m_core.GetStagingFolder());
    if (!lock.IsHeld()) return 0;
    if (!Plan()) {
        AskAfterFailure();
        return 0;
    }
    if (m_items.empty()) return 1;
    // Saving kPhaseDone is the commit. Until that write succeeds a failure or a cut leads back to
    // the old files; after it the new files stay and only the clean-up can be outstanding.
    const bool installed = Prepare() && ClosePrograms() && RegisterModules(FALSE) && Swap() &&
                           RegisterModules(TRUE) &&
                           (Hook(eInstallStep::Commit, 0) ? Save(kPhaseDone) : (m_result = 0, false));
    if (installed) {
        if (Hook(eInstallStep::Cleanup, 0)) FinishCommit(m_core, m_journal);
    } else {
        m_core.m_bForceClose = 0;
        // The journal is removed only after the undo, so an undo that is itself cut short is taken
        // up again at the next start.
        UndoJournal(m_journal);
        ::unlink(m_journalPath.GetString());
        if (!m_silent) AskAfterFailure();
    }
    RestartPrograms();
    if (!m_restart.empty()) m_core.Listener().BringToFront();
    return m_result;
}

// ---- the core's side --------------------------------------------------------------------------------

int CPatchpilotCore::UpdateFiles()
{
    // -1 stands for not yet known, so the answer is worked out first. No waiting update returns 1,
    // the same as a successful installation.
    if (m_nUpdateWaiting == -1) UpdateWaiting();
    if (m_nUpdateWaiting != 1) return 1;
    CInstallTransaction transaction(*this);
    const int result = transaction.Run();
    // The run may have removed the staged files, so what was known about them is dropped and
    // worked out again.
    m_nUpdateWaiting = -1;
    m_bDownloadsVerified = 0;
    return result;
}

// Returns 1 when a journal was dealt with, even an unreadable one, and 0 when there is none to
// handle or another updater holds the lock.
int CPatchpilotCore::RecoverInterruptedUpdate()
{
    const CString path = GetStagingFolder() + kJournalFileName;
    if (!IsStagingFolderSafe() || !PathExists(path)) return 0;
    const CStagingLock lock(GetStagingFolder());
    if (!lock.IsHeld()) return 0;
    TInstallJournal journal;
    if (!ReadInstallJournal(path, journal)) {
        AppendTracerLine("Patchpilot: removed an install journal that does not read");
        ::unlink(path.GetString());
        return 1;
    }
    // Only the files and names an installation makes are touched.
    std::vector<TInstallJournalEntry> valid;
    for (const TInstallJournalEntry& e : journal.Entries)
        if (e.Temporary == InstallTemporaryPath(e.Target) && e.Backup == InstallBackupPath(e.Target) &&
            IsUpdatablePath(e.Target))
            valid.push_back(e);
    // Entries whose names do not match their target are dropped, and the rest are still finished
    // or undone.
    journal.Entries = std::move(valid);
    if (journal.Phase == kPhaseDone) {
        CInstallTransaction::FinishCommit(*this, journal);
    } else {
        AppendTracerLine("Patchpilot: undid an installation that was cut short");
        UndoJournal(journal);
        ::unlink(path.GetString());
    }
    return 1;
}
