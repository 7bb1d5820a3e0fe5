// The updater's state and work below its window: the list of installed files and their versions,
// the product it serves, and the signed online check with its size queries. The window (or a
// test) hears of rows, progress, notices and questions through an IUpdaterListener.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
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

class CPatchpilotCore {
public:
    // checker: what signs a manifest; null trusts the built-in release key.
    CPatchpilotCore(IUpdaterListener& listener, TInstallFolders folders,
                    std::shared_ptr<const IManifestChecker> checker = nullptr);
    // Waits for the check thread and the size workers.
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
    struct TRegisteredEntry;
    void FindRegisteredFiles(const CString& keyPath, std::vector<TRegisteredEntry>& entries) const;
    bool LocateMissingFile(TUpdateFileInfo& record);
    bool IsInsideAllowedFolder(const std::string& resolved) const;
    bool FetchManifest(const CString& query, std::string& manifest, std::string& signature) const;
    void MarkFiles(const CDataTable& table);
    void StartSizeQueries();
    void FailureMessage(const char* shortText, const char* longText) const;
    void OpenUpdateWebsite() const;
    void ThreadStarted(int count);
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
    std::mutex m_threadsLock;
    std::condition_variable m_threadsDone;
    int m_nThreads = 0;
};
