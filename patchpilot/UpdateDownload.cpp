// The download of the files that need an update into the staging folder, the staged list and its
// verification, and the running programs among the files.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>

#include "foundation/base/LZRW1Codec.h"
#include "foundation/data/DataTable.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/FileTypes.h"
#include "foundation/files/PathHelpers.h"
#include "foundation/net/WebFetchlink.h"
#include "foundation/system/DebugTracer.h"
#include "foundation/system/RegistryAccess.h"
#include "patchpilot/PatchpilotCore.h"
#include "patchpilot/PendingUpdateFile.h"
#include "patchpilot/UpdateManifest.h"
#include "patchpilot/UpdaterFiles.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/Process.h"
#include "platform/core/ReplaceFile.h"
#include "platform/core/Sync.h"
#include "platform/core/Thread.h"

namespace {

constexpr const char* kStagingFolderName = "Update/";
constexpr const char* kPendingFileName = "QXP.inf";
constexpr const char* kManifestFileName = "QXP.manifest";
constexpr const char* kSignatureFileName = "QXP.sig";
constexpr const char* kRegisteredKeyPrefix = "Software\\Quarvex Tech\\";
constexpr const char* kDownloadSuccessValue = "DownloadSuccess";
constexpr const char* kDownloadThreadName = "UpdateFiles";
constexpr int kDeleteTries = 3;
constexpr size_t kMaxSignatureBytes = 256;
// A stored file name longer than this is no file name; the header read stops there.
constexpr UINT kMaxStoredName = 255;
constexpr BYTE kContainerMagic[4] = {'z', 'i', 'p', 0};

constexpr const char* kNeedsAdministrator =
    "Requires Updater to be ran as an Administrator.\nPlease restart the Auto Updater as an "
    "Administrator\nto complete the update.";
constexpr const char* kNeedsAdministratorWithMaker =
    "Requires Updater to be ran as an Administrator. Please\nrestart the Auto Updater as an Administrator "
    "to complete\nthe update. Contact %s for Additional Support";
constexpr const char* kDownloadFailed = " Download Failed";
// Why a file was refused when it came, or was never asked for: not a connection's fault.
constexpr const char* kDownloadNotTrusted =
    " was not installed:\nthe downloaded file does not match the signed update information.\nNothing was "
    "changed.";
constexpr const char* kNameNotTrusted =
    " was not downloaded:\nthe update information names it outside the update folder.\nNothing was changed.";
constexpr const char* kDownloadsFailed =
    "Failed to download files\nCheck your internet connection\nor try again later.";
constexpr const char* kProgramsRunning =
    "%s requires updating and is currently running.\nShutDown and restart %s automatically?\n\nNote: This "
    "may cause any unsaved work to be lost.\nOtherwise close %s and run the%s\nProgram Updater "
    "independently to complete the update\n\nContinue with update?";

// The row a download on this thread reports its progress to.
struct TDownloadProgress {
    // The callback's working state for one fetch: the listener and row it reports to, and the last
    // percentage sent. The -1 in percent matches no real percentage, so even a first report of 0
    // goes through.
    IUpdaterListener* listener = nullptr;
    int row = -1;
    int percent = -1;
};
// The progress callback receives no context argument, so it finds its row through this pointer. It
// is per thread because several workers download at once, and each must report to its own row.
thread_local TDownloadProgress* t_progress = nullptr;

// Clamps the fraction to 0..1, cuts it to a whole percentage and passes it on only when it
// changed: 0.456 gives 45, and a following 0.459 is also 45 and is not sent. Outside a fetch the
// pointer is null and nothing is reported.
int ReportDownloadProgress(LONGLONG, double fraction)
{
    TDownloadProgress* p = t_progress;
    if (!p || !p->listener) return 0;
    const int percent = static_cast<int>(std::min(std::max(fraction, 0.0), 1.0) * 100.0);
    if (percent != p->percent) {
        p->percent = percent;
        p->listener->SetCellProgress(p->row, percent);
    }
    return 0;
}

// Reads four bytes, lowest first, whatever the machine's byte order: 10 27 00 00 (hex) gives
// 0x2710, which is 10000.
UINT GetU32(const BYTE* p)
{
    return p[0] | (static_cast<UINT>(p[1]) << 8) | (static_cast<UINT>(p[2]) << 16) |
           (static_cast<UINT>(p[3]) << 24);
}

// The compressed file's header, read without reading its data: the uncompressed length and the
// stored name (empty without one).
bool ReadContainerHeader(const CString& path, UINT& length, CString& storedName)
{
    // The fields used are the magic at offset 0, the uncompressed length at 8, a flag at 12 that
    // is non-zero when a name is stored, the name's length at 16 and the name itself from 20.
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::typeBinary)) return false;
    try {
        BYTE header[20] = {};
        const UINT got = file.Read(header, sizeof header);
        // Sixteen bytes are enough for a header without a name, so a file that short is still
        // accepted here. The name length at offset 16 is read only after the check for 20 bytes.
        if (got < 16 || std::memcmp(header, kContainerMagic, 4) != 0) return false;
        length = GetU32(header + 8);
        storedName.Empty();
        if (GetU32(header + 12) == 0) return true;
        if (got < 20) return false;
        const UINT nameLength = GetU32(header + 16);
        // The length comes from the file, so it is bounded before it is used as a read size: at
        // most 255 bytes go into the 255-byte buffer. The name has no terminator, hence the
        // explicit length when the string is built.
        if (nameLength == 0 || nameLength > kMaxStoredName) return false;
        char name[kMaxStoredName] = {};
        if (file.Read(name, nameLength) != nameLength) return false;
        storedName = CString(name, static_cast<int>(nameLength));
        return true;
    } catch (const CException&) {
        return false;
    }
}

bool ReadSmallFile(const CString& path, size_t limit, std::string& bytes)
{
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::typeBinary)) return false;
    try {
        // The length is compared with the limit before memory is taken for it. An empty file
        // succeeds with an empty string, while a short read fails and may leave bytes already
        // overwritten.
        const ULONGLONG length = file.GetLength();
        if (length > limit) return false;
        bytes.assign(static_cast<size_t>(length), '\0');
        return length == 0 || file.Read(bytes.data(), static_cast<UINT>(length)) == length;
    } catch (const CException&) {
        return false;
    }
}

// A record is ready when it needs the update and its verified file lies in the staging folder.
// Both are compared with exactly 1, so any other value counts as not ready.
bool IsReady(const TUpdateFileInfo& record)
{
    return record.NeedsUpdate == 1 && record.Downloaded == 1;
}

bool HasReadyRecord(const std::vector<TUpdateFileInfo>& files)
{
    for (const TUpdateFileInfo& f : files)
        if (IsReady(f)) return true;
    return false;
}

bool CanWriteFolder(const CString& folder)
{
    // Creating or replacing entries in a folder takes both write and search permission, so both
    // are asked for.
    return !folder.IsEmpty() && ::access(folder.GetString(), W_OK | X_OK) == 0;
}

} // namespace

// ---- staging folder ---------------------------------------------------------------------------------

CString CPatchpilotCore::GetStagingFolder() const
{
    // The two parts are joined without adding a separator, so CommonData has to end in one. The
    // result ends in '/' too, and callers append file names to it directly.
    return m_folders.CommonData + kStagingFolderName;
}

CString CPatchpilotCore::GetPendingUpdatePath() const
{
    return GetStagingFolder() + kPendingFileName;
}

bool CPatchpilotCore::IsStagingFolderSafe() const
{
    // Without a common data folder there is no staging folder, never one below the working folder.
    if (m_folders.CommonData.IsEmpty()) return false;
    CString folder = GetStagingFolder();
    // With the trailing slash lstat would follow a symbolic link to its target; without it, the
    // link itself is seen and refused, since it is no directory.
    folder.TrimRight('/');
    struct stat st {};
    // A folder that does not exist yet is acceptable, because EnsureStagingFolder can create it.
    // Any other lstat error counts as a refusal.
    if (::lstat(folder.GetString(), &st) != 0) return errno == ENOENT;
    return S_ISDIR(st.st_mode);
}

bool CPatchpilotCore::EnsureStagingFolder() const
{
    if (!IsStagingFolderSafe()) return false;
    CString folder = GetStagingFolder();
    folder.TrimRight('/');
    std::error_code ec;
    // Only the parents are created this way, and an error here shows up as a failure of the mkdir
    // that follows.
    std::filesystem::create_directories(std::filesystem::path(m_folders.CommonData.GetString()), ec);
    // Something already at the path is tolerated at first, but it may be a file or a link, which
    // is why the folder is checked once more before success is reported.
    if (::mkdir(folder.GetString(), 0755) != 0 && errno != EEXIST) return false;
    return IsStagingFolderSafe();
}

BOOL CPatchpilotCore::RemoveStagingFolder() const
{
    if (!IsStagingFolderSafe()) return FALSE;
    // The list goes first, so a folder removed only in part never counts as a staged update.
    ::unlink(GetPendingUpdatePath().GetString());
    // A first failure may be temporary, so the removal is tried once more after a pause. A folder
    // that is already gone counts as removed.
    if (RemoveFolderTree(GetStagingFolder())) return TRUE;
    Sleep(static_cast<DWORD>(m_Timings.RemovePauseMs));
    return RemoveFolderTree(GetStagingFolder()) ? TRUE : FALSE;
}

void CPatchpilotCore::DeleteStagedFile(const CString& path) const
{
    DeleteFileRetry(path, kDeleteTries, m_Timings.RetryPauseMs, FALSE);
}

bool CPatchpilotCore::IsAdministrator() const
{
    // No account or group is looked at: the answer is whether the folders this update writes to
    // are writable. Before the staging folder exists, its parent stands in for it, since it will
    // be created there.
    CString staging = GetStagingFolder();
    staging.TrimRight('/');
    if (!CanWriteFolder(PathExists(staging) ? staging : m_folders.CommonData)) return false;
    // Records that need no update are skipped, so a read-only folder holding only current files
    // does not block the others.
    for (const TUpdateFileInfo& record : m_Files)
        if (record.NeedsUpdate == 1 && !CanWriteFolder(GetFolderFromPath(record.FilePath))) return false;
    return true;
}

// ---- download ---------------------------------------------------------------------------------------

BOOL CPatchpilotCore::StartDownload()
{
    // The permission test comes first, so the user is told to restart before anything is
    // downloaded that could not be installed.
    if (!IsAdministrator()) {
        const CString maker = GetMakerName();
        CString text = kNeedsAdministrator;
        if (!maker.IsEmpty()) text.Format(kNeedsAdministratorWithMaker, maker.GetString());
        m_listener.ShowMessage(text, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    if (m_bDownloadRunning.load() || m_Files.empty()) {
        FilesUpdated = 0;
        return FALSE;
    }
    m_bDownloadRunning = 1;
    // The flag starts at 1 and the workers only ever clear it, so it is still 1 at the end only if
    // no file failed. It and the pool's task count must be set before the first worker starts.
    FilesUpdated = 1;
    m_bDownloadsVerified = 0;
    m_listener.DownloadStarted(static_cast<int>(m_Files.size()));
    m_DownloadPool.SetTaskCount(static_cast<int>(m_Files.size()));
    const int workers = GetWorkerCount();
    // Held until the worker count is stored. A worker that finishes at once then waits in
    // RunDownloadWorker; without the lock it could find the count still 0 and report the end while
    // others are downloading.
    std::lock_guard lock(m_downloadLock);
    const int started = StartCountedWorkers(m_DownloadPool, &DownloadWorkerProc, workers);
    m_nDownloadWorkers = started;
    // With no worker running, nobody else would report the end, so the running mark is taken back
    // and the failure is reported from here.
    if (started == 0) {
        m_bDownloadRunning = 0;
        FilesUpdated = 0;
        m_listener.UpdateDownloaded(FALSE);
        return FALSE;
    }
    return TRUE;
}

int CPatchpilotCore::DownloadFiles()
{
    // The exchange tests and sets the running mark in one step, so two callers cannot both go on.
    // With an empty list the mark is not touched, because the first condition already decides.
    if (m_Files.empty() || m_bDownloadRunning.exchange(1) != 0) {
        FilesUpdated = 0;
        return 0;
    }
    FilesUpdated = 1;
    m_bDownloadsVerified = 0;
    m_DownloadPool.SetTaskCount(static_cast<int>(m_Files.size()));
    // Runs the workers' claim loop on the calling thread, so this method returns only when every
    // claimed file has been tried.
    ClaimDownloads();
    // The client installs what came in this same process: no end is reported, nothing is saved
    // for a later start, and the mark stays set, so a second request answers FALSE.
    const int all = FilesUpdated.load();
    m_bDownloadsVerified = all == 1 && HasReadyRecord(m_Files) ? 1 : 0;
    // Forgets the cached answer, so the next UpdateWaiting decides from the records just
    // downloaded.
    m_nUpdateWaiting = -1;
    return all;
}

UINT CPatchpilotCore::DownloadWorkerProc(LPVOID param)
{
    auto* core = static_cast<CPatchpilotCore*>(param);
    SetThreadTaskName(kDownloadThreadName);
    core->RunDownloadWorker();
    // This comes last: the worker does not touch the object after it has announced its end.
    core->ThreadEnded();
    return 0;
}

void CPatchpilotCore::ClaimDownloads()
{
    for (;;) {
        // Workers share the list by claiming indexes from the pool instead of dividing it
        // beforehand, so a slow file holds up only the worker that has it. An index outside the
        // list ends the loop.
        const int index = m_DownloadPool.ClaimNextTask(1);
        if (index < 0 || index >= static_cast<int>(m_Files.size())) break;
        // A failure clears the shared flag but does not stop the loop, so the remaining files are
        // still tried. If the second of three files fails, the flag goes 1, 0, 0: a later success
        // cannot set it again.
        if (!DownloadUpdateFile(index, m_Files[static_cast<size_t>(index)])) FilesUpdated.fetch_and(0);
    }
}

void CPatchpilotCore::RunDownloadWorker()
{
    ClaimDownloads();
    // The worker that brings the count to 0 reports the end, once: the count, the test and the
    // report are one step.
    std::lock_guard lock(m_downloadLock);
    // With two workers, the first to finish takes the count from 2 to 1, leaves the running mark
    // set and returns. The second takes it to 0, clears the mark and goes on to the report.
    if (m_nDownloadWorkers > 0) --m_nDownloadWorkers;
    m_bDownloadRunning = m_nDownloadWorkers > 0 ? 1 : 0;
    if (m_nDownloadWorkers != 0) return;
    const int all = FilesUpdated.load();
    // The flag alone is not enough: a run in which no record needed an update also ends with 1,
    // yet it leaves nothing to install.
    m_bDownloadsVerified = all == 1 && HasReadyRecord(m_Files) ? 1 : 0;
    m_listener.UpdateDownloaded(all);
}

bool CPatchpilotCore::FetchToStaging(const CString& url, const CString& path, int row)
{
    TDownloadProgress progress{&m_listener, row, -1};
    // The progress record lives on this stack frame, so the pointer must be cleared again before
    // returning. The callback finds it only when it is called on this same thread.
    t_progress = &progress;
    CWebRequest request;
    request.m_strURL = url;
    request.m_strLocalFile = path;
    request.m_pProgressCallback = &ReportDownloadProgress;
    // Both the call's result and the request's own success flag must agree before the file counts
    // as fetched. Its content is not judged here; the callers do that with VerifyStagedFile.
    const bool ok = CWebFetchlinkImp().Retrieve(&request) != 0 && request.m_bSuccess;
    t_progress = nullptr;
    return ok;
}

bool CPatchpilotCore::VerifyStagedFile(const TUpdateFileInfo& record) const
{
    // Checks the plain file, never the compressed one: the manifest's hash and size describe the
    // expanded content.
    return FileMatches(GetStagingFolder() + record.FileName, record.Sha256, record.FileSize);
}

bool CPatchpilotCore::ExpandStagedFile(const TUpdateFileInfo& record, const CString& compressedPath)
{
    // The header must name the file this record is and promise its size, before the codec
    // allocates anything for it.
    UINT length = 0;
    CString storedName;
    if (!ReadContainerHeader(compressedPath, length, storedName)) return false;
    if (static_cast<LONGLONG>(length) != record.FileSize) return false;
    // A container without a stored name is accepted. A stored name must be bare and equal to the
    // record's, ignoring case because the manifest lookup yields lower-case names.
    if (!storedName.IsEmpty() &&
        (!IsBareFileName(storedName) || storedName.CompareNoCase(record.FileName) != 0))
        return false;
    // The output path is built from the record, not from the name in the container. Success means
    // only that the codec finished, so the caller still has to verify the result.
    CString target = GetStagingFolder() + record.FileName;
    CLZRW1Codec codec;
    return codec.ProcessFile(compressedPath, target, FALSE, FALSE) != FALSE;
}

BOOL CPatchpilotCore::DownloadUpdateFile(int index, TUpdateFileInfo& record)
{
    // Reset first, so a result from an earlier run cannot make the record count as ready.
    record.Downloaded = 0;
    // A file that is already current reports success, which keeps it from clearing the shared flag
    // in ClaimDownloads. Its Downloaded stays 0, so it is not ready either.
    if (record.NeedsUpdate != 1) return TRUE;
    m_listener.SetRowImage(index, 0);
    const CString staging = GetStagingFolder();
    // Only what the manifest vouches for, under plain names, and only into the staging folder.
    const bool named = IsBareFileName(record.FileName) &&
                       (record.CompressedName.IsEmpty() || IsBareFileName(record.CompressedName));
    // The order matters: the staging folder is created only once the names, the hash and the size
    // have passed. Without a hash there would be nothing to verify the download against, so no
    // fetch is tried.
    const bool usable = named && !record.Sha256.IsEmpty() && record.FileSize >= 0 && EnsureStagingFolder();
    const CString plainPath = staging + record.FileName;
    m_listener.ShowCellProgress(index, TRUE);
    m_listener.SetCellProgress(index, 0);
    // Set when a form of the file arrived but was not what the manifest vouches for.
    bool refused = false;
    // The compressed form is tried first, but only if its name differs from the plain one. With
    // equal names the packed file and its output would share one path.
    if (usable && !record.CompressedName.IsEmpty() && !m_strCompressedBaseURL.IsEmpty() &&
        record.CompressedName.CompareNoCase(record.FileName) != 0) {
        const CString packed = staging + record.CompressedName;
        // Leftovers of an earlier attempt are removed first, so whatever is verified below was
        // produced by this fetch.
        DeleteStagedFile(packed);
        DeleteStagedFile(plainPath);
        // A failed fetch leaves refused unset, since nothing arrived that could be judged. Only a
        // file that came and failed to expand or verify sets it.
        if (FetchToStaging(m_strCompressedBaseURL + record.CompressedName, packed, index)) {
            if (ExpandStagedFile(record, packed) && VerifyStagedFile(record))
                record.Downloaded = 1;
            else
                refused = true;
        }
        DeleteStagedFile(packed);
    }
    // From here on the record stands for the plain file alone, and a repeated download of it would
    // go straight to the plain address.
    record.CompressedName.Empty();
    // The plain form is the fallback for every way the compressed one can fail, and it must pass
    // the same verification.
    if (usable && record.Downloaded != 1) {
        DeleteStagedFile(plainPath);
        if (FetchToStaging(m_strPlainBaseURL + record.FileName, plainPath, index)) {
            if (VerifyStagedFile(record)) {
                record.Downloaded = 1;
            } else {
                refused = true;
            }
        }
    }
    if (record.Downloaded != 1) {
        // A file that failed verification must not stay in the staging folder. With unusable names
        // nothing is deleted, because the path could then lead outside that folder.
        if (usable) DeleteStagedFile(plainPath);
        // The name problem is tested first because nothing was requested in that case. A refusal
        // outranks a failed connection: if the compressed file fails its check and the plain fetch
        // then breaks off, the message is the one about the signed information.
        const char* why = !named ? kNameNotTrusted : refused ? kDownloadNotTrusted : kDownloadFailed;
        m_listener.ShowMessage(record.DisplayName + why, MB_OK | MB_ICONEXCLAMATION);
    }
    m_listener.SetRowImage(index, record.Downloaded == 1 ? 1 : 2);
    m_listener.ShowCellProgress(index, FALSE);
    // The position is counted afresh from the pool each time, so workers finishing in any order
    // need no counter of their own to share.
    int claimed = 0;
    for (int i = 0; i < m_DownloadPool.GetTaskCount(); ++i)
        if (m_DownloadPool.GetTaskValue(i) != 0) ++claimed;
    m_listener.SetProgressPos(claimed);
    return record.Downloaded;
}

BOOL CPatchpilotCore::OnUpdateDownloaded(BOOL all)
{
    // The list is saved before any question is asked, so answering No further down leaves the
    // staged files and their list in place for a later start.
    if (all == 1)
        SavePendingList();
    else
        m_listener.ShowMessage(kDownloadsFailed, MB_OK | MB_ICONEXCLAMATION);
    CRegistrySection(PATCHPILOT_REGISTRY_KEY)
        .WriteSettingDWORD(PATCHPILOT_SOFTWARE_UPDATE_SECTION, kDownloadSuccessValue, all == 1 ? 1 : 0);
    m_listener.DownloadEnded();
    if (all != 1) return FALSE;
    // Only the files about to be installed can close a program.
    CString running;
    if (ListRunningPrograms(&running, FALSE)) {
        const CString maker = GetMakerName();
        // The leading space belongs to the maker's name because the format reads "run the%s": with
        // no maker, the text has no stray space before the line break.
        const CString makerText = maker.IsEmpty() ? CString() : " " + maker;
        CString question;
        question.Format(kProgramsRunning, running.GetString(), running.GetString(), running.GetString(),
                        makerText.GetString());
        if (m_listener.ShowMessage(question, MB_YESNO | MB_ICONQUESTION) != IDYES) return FALSE;
        // Set only after a Yes, and only when a program to be replaced is running; otherwise no
        // permission to close programs is recorded.
        m_bForceClose = 1;
    }
    m_nUpdateWaiting = -1;
    m_bUpdateRequested = 1;
    return TRUE;
}

// ---- running programs -------------------------------------------------------------------------------

std::vector<DWORD> CPatchpilotCore::FindRunningProgram(const CString& path) const
{
    // Processes are matched by the path of their executable, so only an absolute path can identify
    // one; anything else yields an empty list.
    if (path.IsEmpty() || path[0] != '/') return {};
    return FindProcessesByExe(path, true);
}

BOOL CPatchpilotCore::ListRunningPrograms(CString* text, BOOL all) const
{
    // Works in two ways: without a text pointer it stops at the first running program and just
    // answers yes or no, with one it collects all their names.
    CString names;
    for (const TUpdateFileInfo& record : m_Files) {
        if (all != 1 && record.NeedsUpdate != 1) continue;
        // The process search comes last in the condition, so it runs only for existing files of
        // the program type.
        if (GetFileTypeFromExtension(GetUpdateFileName(record.FilePath), TRUE) != kProgramFileType ||
            !PathExists(record.FilePath) || FindRunningProgram(record.FilePath).empty())
            continue;
        if (!text) return TRUE;
        names += record.DisplayName + "; ";
    }
    if (!text) return FALSE;
    // Drops the separator after the last name: "A; B; " becomes "A; B".
    if (names.Right(2) == "; ") names = names.Left(names.GetLength() - 2);
    *text = names;
    return names.IsEmpty() ? FALSE : TRUE;
}

// ---- staged update ----------------------------------------------------------------------------------

BOOL CPatchpilotCore::UpdateWaiting()
{
    // -1 means not decided yet; 0 and 1 are kept until another method sets it back. After a
    // verified download the records in memory decide. Otherwise the list on disk is loaded, which
    // replaces m_Files when it verifies.
    if (m_nUpdateWaiting == -1) {
        if (m_bDownloadsVerified == 1)
            m_nUpdateWaiting = HasReadyRecord(m_Files) ? 1 : 0;
        else
            m_nUpdateWaiting = LoadPendingList() ? 1 : 0;
    }
    return m_nUpdateWaiting == 1 ? TRUE : FALSE;
}

BOOL CPatchpilotCore::SavePendingList()
{
    // Without the manifest the files were checked against, nothing could verify the list later.
    if (m_strManifest.empty() || m_strSignature.empty() || !EnsureStagingFolder()) return FALSE;
    const CString staging = GetStagingFolder();
    // The list comes last: it is what makes the folder a staged update.
    if (!WriteFileReplacing(staging + kManifestFileName, m_strManifest.data(), m_strManifest.size()) ||
        !WriteFileReplacing(staging + kSignatureFileName, m_strSignature.data(), m_strSignature.size()))
        return FALSE;
    return WriteFileReplacing(GetPendingUpdatePath(), [&](CFile& file) {
        CArchive ar(&file, CArchive::store);
        StorePendingUpdate(ar, UpdateWebsite, m_Files);
        // Closing writes out what the archive still buffers, so it has to happen before the
        // callback reports success.
        ar.Close();
        return true;
    });
}

BOOL CPatchpilotCore::LoadPendingList()
{
    if (!IsStagingFolderSafe()) {
        AppendTracerLine("Patchpilot: the staging folder is not a folder; left alone");
        return FALSE;
    }
    CFile file;
    // No list simply means no staged update, and whatever else is in the folder is left as it is.
    if (!file.Open(GetPendingUpdatePath(), CFile::modeRead | CFile::typeBinary)) return FALSE;
    CString website;
    std::vector<TUpdateFileInfo> files;
    // Starts as a failure, so only a load that runs to its end can turn it into 0.
    int status = 1;
    try {
        CArchive ar(&file, CArchive::load);
        status = LoadPendingUpdate(ar, website, files);
    } catch (const CException&) {
        status = 1;
    }
    file.Close();
    // One unreadable list or failed check discards the whole staging folder, so the same bad
    // update is not examined again at each start.
    if (status != 0 || !VerifyPendingList(files)) {
        RemoveStagingFolder();
        return FALSE;
    }
    // The members change only after verification, so a rejected list leaves the current website
    // and records untouched.
    UpdateWebsite = website;
    m_Files = std::move(files);
    return HasReadyRecord(m_Files) ? TRUE : FALSE;
}

bool CPatchpilotCore::VerifyPendingList(std::vector<TUpdateFileInfo>& files)
{
    // The saved list carries no signature of its own, so its claims are checked against two other
    // sources: the signed manifest for hash, size and version, and the installed files for paths
    // and registry data. The first failure to verify rejects everything.
    const CString staging = GetStagingFolder();
    std::string manifest, signature;
    CDataTable table;
    if (!ReadSmallFile(staging + kManifestFileName, static_cast<size_t>(kManifestBufferSize), manifest) ||
        !ReadSmallFile(staging + kSignatureFileName, kMaxSignatureBytes, signature) ||
        !LoadSignedManifest(*m_checker, manifest, signature, table))
        return false;

    std::map<std::string, TUpdateFileInfo> installed;
    // The path is the key, and emplace keeps the first entry if a path occurs twice.
    for (TUpdateFileInfo& f : CollectInstalledFiles(false))
        installed.emplace(f.FilePath.str(), f);
    std::vector<TUpdateFileInfo> kept;
    for (TUpdateFileInfo& record : files) {
        const auto it = installed.find(record.FilePath.str());
        const bool registered = record.RegistryKey.IsEmpty() ||
                                record.RegistryKey.Left(static_cast<int>(std::strlen(kRegisteredKeyPrefix)))
                                        .CompareNoCase(kRegisteredKeyPrefix) == 0;
        // A record that matches no installed file, or names another registry key, is dropped alone
        // and the rest go on. An empty key passes only if the installed file has none either.
        if (it == installed.end() || !registered ||
            record.RegistryKey.CompareNoCase(it->second.RegistryKey) != 0) {
            AppendTracerLine("Patchpilot: dropped the staged record of " + record.FilePath);
            continue;
        }
        // The name is derived again from the path just matched, and the registry value name comes
        // from the installed file, so neither is taken from the saved list.
        record.FileName = GetUpdateFileName(record.FilePath);
        record.RegistryValueName = it->second.RegistryValueName;
        // Only ready records will be installed, so only these need a manifest line and a matching
        // file. The others are kept unchecked. Unlike a dropped record, a failure here rejects the
        // whole list.
        if (IsReady(record)) {
            TManifestFileLine line;
            if (!IsBareFileName(record.FileName) || !FindManifestVersion(table, record.FileName, line) ||
                !line.HasHash())
                return false;
            record.Sha256 = line.Sha256;
            record.FileSize = line.FileSize;
            record.AvailableVersion = line.AvailableVersion;
            if (!VerifyStagedFile(record)) return false;
        }
        kept.push_back(record);
    }
    // Replaced only on success. After a failure the records may be partly rewritten, so the caller
    // must discard them, as LoadPendingList does.
    files = std::move(kept);
    return true;
}
