// The updater's state and work below its window: the list of installed files and their versions,
// the product it serves, and the signed online check with its size queries. The window (or a
// test) hears of rows, progress, notices and questions through an IUpdaterListener.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/system/ThreadPool.h"
#include "patchpilot/ManifestSignature.h"
#include "patchpilot/TUpdateFileInfo.h"
#include "patchpilot/UpdaterListener.h"
#include "platform/core/String.h"

class CDataTable;
class CWebRequest;

// The updater's own version.
inline constexpr double kPatchpilotVersion = 2.10;

#define PATCHPILOT_REGISTRY_KEY "Software\\Quarvex Tech\\Patchpilot\\"
#define PATCHPILOT_SETTINGS_SECTION "Settings"
#define PATCHPILOT_SOFTWARE_UPDATE_SECTION "SoftwareUpdate"
#define PATCHPILOT_FILE_ERRORS_SECTION "FileErrors"
#define PATCHPILOT_LAST_UPDATE_VALUE "LastUpdate"

// The folders whose files the updater may list and replace. Every path is a folder with a final '/'.
struct TInstallFolders {
    CString Programs;   // the install's bin/
    CString Modules;    // the install's lib/zeva/
    CString Program;    // the install's share/zeva/ (the program folder)
    CString CommonData; // the common data folder
    // The running install's folders and the common data folder.
    static TInstallFolders Installed();
};

// Points of an installation, in their order, where a test can fail it (the hook answers false) or
// cut it short. The index is the file's (0 for Journal, Commit and Cleanup). A file's swap passes
// Swap (before its backup link), Rename (before the rename) and Renamed (before the journal hears).
enum class eInstallStep {
    Prepare,
    Journal,
    Close,
    Unregister,
    Swap,
    Rename,
    Renamed,
    Register,
    Commit,
    Cleanup
};
using InstallStepHook = std::function<bool(eInstallStep step, int index)>;

// The waits of the download and the installation; tests shrink them.
struct TUpdaterTimings {
    DWORD TerminateWaitMs = 5000; // a program asked to end, before it is killed
    DWORD RestartPauseMs = 1000;  // after each program started again
    int RetryPauseMs = 500;       // between deletion tries
    int RemovePauseMs = 50;       // before the staging folder's second removal
};

class CInstallTransaction;

class CPatchpilotCore {
public:
    // checker: what signs a manifest; null trusts the built-in release key.
    CPatchpilotCore(IUpdaterListener& listener, TInstallFolders folders,
                    std::shared_ptr<const IManifestChecker> checker = nullptr);
    // Waits for the check thread, the size workers and the download workers.
    virtual ~CPatchpilotCore();
    CPatchpilotCore(const CPatchpilotCore&) = delete;
    CPatchpilotCore& operator=(const CPatchpilotCore&) = delete;

    // ---- installed files -----------------------------------------------------------------------
    // Rebuilds the file list from the module folder's version notes and the registered files; 1.
    int ScanForFiles();
    // A module's version and display name from its version note, never by loading it.
    BOOL ReadModuleVersion(const CString& path, TUpdateFileInfo& record) const;
    // The display name of a registered file. A text "path;name" gives name and is cut to the path.
    CString MakeDisplayName(CString& path) const;
    // The name of the value that holds a registered file's version × 100 ("ZEVAEXEVer").
    CString MakeVersionValueName(const CString& path) const;
    // The name the server and the texts know an installed file by: lib/zeva/<Name>.so is
    // "<Name>.dll" (the seven controls "<Name>.ocx"), bin/<Name> "<Name>.exe", anything else its
    // own name.
    CString GetUpdateFileName(const CString& path) const;
    // Whether a path is a regular file inside bin/, lib/zeva/, share/zeva/ or the common data
    // folder, reached through no symbolic link. Only such files are listed or replaced.
    bool IsUpdatablePath(const CString& path) const;

    // ---- product -------------------------------------------------------------------------------
    void LoadProductInfo();
    void SaveProductInfo() const;
    // Codes outside -1 … 6 become 6 when the "Vornhale Software" folder stands beside the common
    // data folder, else -1. The listener hears of the new code.
    void SetProductCode(int code);
    int GetProductCode() const { return m_nProductCode; }
    CString GetMakerName() const;
    CString GetSupportAddress() const;

    // ---- online check --------------------------------------------------------------------------
    // Saves the product information and starts the check on its own thread, unless one is kept.
    void CheckOnlineFiles(int baseProductCode, int baseProductVersion);
    // The check itself, on the calling thread: 0 when no file server (or base line) was found.
    int RetrieveOnlineVersions();
    // The window handled the end of the check: the check thread is forgotten.
    void VersionsCheckedHandled();
    // The manifest's address at the file server a server list named, over https only: a port
    // the list gives is kept, none means 443. Empty when the answer names no host.
    CString BuildQueryAddress(const CWebRequest& server) const;
    // Workers for the file list's size queries.
    int GetWorkerCount() const;
    // The size column's text of a record that needs an update; asks the server.
    CString QueryFileSize(TUpdateFileInfo& record);
    void RunSizeWorker();
    void AddTotalRow();

    // ---- download ------------------------------------------------------------------------------
    // The staging folder (common data folder + "Update/") and the staged list in it.
    CString GetStagingFolder() const;
    CString GetPendingUpdatePath() const;
    // Whether this user can write the staging folder (or make it) and every target's folder.
    bool IsAdministrator() const;
    // The Update button: the download on GetWorkerCount workers. FALSE when nothing started.
    BOOL StartDownload();
    // The same download on the calling thread, for an automation client that installs it here:
    // FilesUpdated. It reports no end and leaves the download marked as running.
    int DownloadFiles();
    // A worker of the Update button's download: claims files until none is left, and the last
    // one to end reports the end.
    void RunDownloadWorker();
    // Claims and fetches files until none is left.
    void ClaimDownloads();
    // Fetches one file into the staging folder and checks it against the manifest; the record's
    // Downloaded. A record that needs no update answers 1 at once.
    BOOL DownloadUpdateFile(int index, TUpdateFileInfo& record);
    // The end of a download, on the window's thread: TRUE when the staged update is to be
    // installed now (the window sets its start-up timer).
    BOOL OnUpdateDownloaded(BOOL all);
    // The display names of the running programs among the records ("; " between them); with all
    // 0 only records that need an update are looked at. Without text, TRUE at the first one.
    BOOL ListRunningPrograms(CString* text, BOOL all) const;
    // The processes of this user that run the installed program file.
    std::vector<DWORD> FindRunningProgram(const CString& path) const;

    // ---- staged update -------------------------------------------------------------------------
    // Whether a verified staged update (or this process's verified downloads) waits.
    BOOL UpdateWaiting();
    // Writes QXP.inf, with the manifest and signature the files were checked against.
    BOOL SavePendingList();
    // Reads and verifies the staged update into the file list: TRUE when it holds a file to
    // install. A staged update that does not verify is removed.
    BOOL LoadPendingList();
    // Removes the staging folder and everything in it, following no link.
    BOOL RemoveStagingFolder() const;

    // ---- installation --------------------------------------------------------------------------
    // Installs the staged update as one transaction: 1 when installed or nothing was staged, 0
    // when it failed (and was undone) or the user kept a program running.
    int UpdateFiles();
    // Undoes an installation that was cut short, or finishes the clean-up of a committed one:
    // 1 when a journal was found.
    int RecoverInterruptedUpdate();

    // The dialog's state that the download and the installation read and write.
    std::atomic<int> FilesUpdated{0};
    int m_nUpdateWaiting = -1;
    int m_bForceClose = 0;
    int m_bUpdateRequested = 0;
    MultiThreadMgr m_DownloadPool;
    std::atomic<int> m_bDownloadRunning{0};
    // The manifest and its signature as the last check received them.
    std::string m_strManifest;
    std::string m_strSignature;
    TUpdaterTimings m_Timings;
    InstallStepHook m_InstallHook;

    // The dialog's state that the check reads and writes.
    int NeedsUpdating = 0;
    int m_bSilent = 0;
    std::atomic<int> m_bChecking{0};
    CString m_strPlainBaseURL;
    CString m_strCompressedBaseURL;
    CString UpdateWebsite;
    int BaseProductCode = 0;
    int BaseProductVersion = 3;
    int m_bSendProductInfo = 1;
    int ProductConfig = -1;
    double ProductVersion = 0.0;
    std::vector<TUpdateFileInfo> m_Files;
    int m_nFoundModules = 0;
    int m_nRegisteredFiles = 0;
    MultiThreadMgr m_SizePool;
    std::atomic<int> m_bSizeQueryRunning{0};
    std::atomic<int> m_nTotalSize{0};

protected:
    IUpdaterListener& Listener() const { return m_listener; }
    const TInstallFolders& Folders() const { return m_folders; }

private:
    friend class CInstallTransaction;
    struct TRegisteredEntry;
    // The files of the install as the scan finds them; asks for missing files only when interactive.
    std::vector<TUpdateFileInfo> CollectInstalledFiles(bool interactive);
    bool IsStagingFolderSafe() const;
    bool EnsureStagingFolder() const;
    bool FetchToStaging(const CString& url, const CString& path, int row);
    bool ExpandStagedFile(const TUpdateFileInfo& record, const CString& compressedPath);
    bool VerifyStagedFile(const TUpdateFileInfo& record) const;
    bool VerifyPendingList(std::vector<TUpdateFileInfo>& files);
    void DeleteStagedFile(const CString& path) const;
    static UINT DownloadWorkerProc(LPVOID param);
    void FindRegisteredFiles(const CString& keyPath, std::vector<TRegisteredEntry>& entries) const;
    bool LocateMissingFile(TUpdateFileInfo& record);
    bool IsInsideAllowedFolder(const std::string& resolved) const;
    // kManifestFetched, or why not: nothing came (kManifestNotArrived), or what came cannot be the
    // maker's whole signed manifest (kManifestNotWhole: cut, or without its signature).
    enum { kManifestFetched, kManifestNotArrived, kManifestNotWhole };
    int FetchManifest(const CString& query, std::string& manifest, std::string& signature) const;
    void MarkFiles(const CDataTable& table);
    void StartSizeQueries();
    void FailureMessage(const char* shortText, const char* longText) const;
    void OpenUpdateWebsite() const;
    void ThreadStarted(int count);
    // Starts count workers of the pool, counted for the destructor's wait; the workers started.
    int StartCountedWorkers(MultiThreadMgr& pool, AFX_THREADPROC proc, int count);
    void ThreadEnded();
    static UINT CheckThreadProc(LPVOID param);
    static UINT SizeWorkerProc(LPVOID param);

    IUpdaterListener& m_listener;
    TInstallFolders m_folders;
    std::shared_ptr<const IManifestChecker> m_checker;
    int m_nProductCode = -1;
    std::atomic<int> m_bCheckThreadKept{0};
    std::mutex m_sizeLock;
    int m_nSizeWorkers = 0;
    std::mutex m_downloadLock;
    int m_nDownloadWorkers = 0;
    int m_bDownloadsVerified = 0;
    std::mutex m_threadsLock;
    std::condition_variable m_threadsDone;
    int m_nThreads = 0;
};
