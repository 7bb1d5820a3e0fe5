#include "patchpilot/PatchpilotCore.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "foundation/base/NumberFormat.h"
#include "foundation/data/DataTable.h"
#include "foundation/files/FileTypes.h"
#include "foundation/files/PathHelpers.h"
#include "foundation/net/OnlineChecks.h"
#include "foundation/net/SupportAddress.h"
#include "foundation/net/WebFetchlink.h"
#include "foundation/system/DebugTracer.h"
#include "foundation/system/RegistryAccess.h"
#include "patchpilot/UpdateManifest.h"
#include "patchpilot/UpdaterFiles.h"
#include "platform/core/Clock.h"
#include "platform/core/Com.h"
#include "platform/core/ElfNote.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/Registry.h"
#include "platform/core/SpecialFolders.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kCompanyKey = "Software\\Quarvex Tech";
constexpr const char* kRegistrationValue = "QXAUFile%d";
constexpr DWORD kRegistrationBytes = 260;
constexpr const char* kUpdaterFileName = "patchpilot.exe";
constexpr const char* kSecondMakerFolder = "Vornhale Software";
constexpr int kMissingFilePageSize = 4040;
constexpr int kLastProductCode = 6;

// The seven control modules: installed as QX<Name>.so, known as QX<Name>.ocx.
constexpr const char* kControlModules[] = {"QXProgress", "QXStatic", "QXGroup", "QXButton",
                                           "QXSlider",   "QXCheck",  "QXRadio"};

struct TNameSuffix {
    int fileType;
    const char* suffix;
};
constexpr TNameSuffix kNameSuffixes[] = {
    {0, " Data File"}, {10, " Data File"}, {24, " Configurations"},
    {26, " Help"},     {34, " Help"},      {36, " Information"},
};

constexpr const char* kContactFailure =
    "Failed to Contact File Server\nCheck Internet Connections or Try Again Later.";
constexpr const char* kContactFailureWithAddress =
    "Failed to Contact File Server\nCheck Internet Connections or Try Again Later.   \nIf the Problem "
    "Persists "
    "Please Contact\n%s\nfor Further Assistance.";
constexpr const char* kRetrieveFailure =
    "Failed to Retrieve File Version Info\nCheck Internet Connections or Try Again Later.";
constexpr const char* kRetrieveFailureWithAddress =
    "Failed to Retrieve File Version Info\nCheck Internet Connections or Try Again Later.   \nIf the Problem "
    "Persists Please Contact\n%s\nfor Further Assistance.";
constexpr const char* kNotTrusted =
    "The update information from the file server is not trusted:\nit is not signed by the program's maker.\n"
    "Nothing was downloaded or changed.";
constexpr const char* kNotTrustedWithAddress =
    "The update information from the file server is not trusted:\nit is not signed by the program's maker.\n"
    "Nothing was downloaded or changed.\nIf the Problem Persists Please Contact\n%s\nfor Further Assistance.";
constexpr const char* kOutdated = "Auto Updater is outdated.\n\nThis version: %0.2f\nCurrent version: "
                                  "%0.2f\n\nPlease visit the program's website\nto update and try again.";
constexpr const char* kOutdatedWithMaker =
    "%s Auto Updater is outdated.\n\nThis version: %0.2f\nCurrent "
    "version: %0.2f\n\nPlease visit the %s website\nto update and try again.";
constexpr const char* kFileNotFound = "The %s file was not found.\nWould you like to Browse for it?";
constexpr const char* kFileDoesNotMatch = "File does not match.\nBrowse Again?";
constexpr const char* kBrowseFilter = "Files (*.%s)|*.%s|All Files (*.*)|*.*||";

// A folder as the file system resolves it, with a final '/'; the text as given when it does not exist.
std::string ResolvedFolder(const CString& folder)
{
    std::error_code ec;
    fs::path p = fs::canonical(fs::path(folder.GetString()), ec);
    std::string text = ec ? fs::path(folder.GetString()).lexically_normal().string() : p.string();
    if (text.empty() || text.back() != '/') text += '/';
    return text;
}

CString WithSlash(CString folder)
{
    if (!folder.IsEmpty() && folder.Right(1) != "/") folder += "/";
    return folder;
}

bool FileExists(const CString& path)
{
    struct stat st {};
    return ::lstat(path.GetString(), &st) == 0;
}

double NoteVersion(const FileVersionInfo& info)
{
    return static_cast<double>(info.major) + static_cast<double>(info.minor) / 100.0;
}

bool IsWebAddress(const CString& url)
{
    return url.Left(7).CompareNoCase("http://") == 0 || url.Left(8).CompareNoCase("https://") == 0;
}

CString RegistrySubKey(const CString& key, const CString& sub)
{
    return key.IsEmpty() ? sub : key + "\\" + sub;
}

} // namespace

struct CPatchpilotCore::TRegisteredEntry {
    CString Text;
    CString KeyPath;
    CString ValueName;
};

TInstallFolders TInstallFolders::Installed()
{
    TInstallFolders f;
    f.Modules = WithSlash(GetComModuleFolder());
    if (!f.Modules.IsEmpty()) f.Programs = CString(ResolvedFolder(f.Modules + "../../bin/").c_str());
    f.Program = CString(ResolvedFolder(GetProgramFolder()).c_str());
    f.CommonData = WithSlash(GetCommonDataFolder());
    return f;
}

CPatchpilotCore::CPatchpilotCore(IUpdaterListener& listener, TInstallFolders folders,
                                 std::shared_ptr<const IManifestChecker> checker)
    : m_listener(listener), m_folders(std::move(folders)), m_checker(std::move(checker))
{
    m_folders.Programs = WithSlash(m_folders.Programs);
    m_folders.Modules = WithSlash(m_folders.Modules);
    m_folders.Program = WithSlash(m_folders.Program);
    m_folders.CommonData = WithSlash(m_folders.CommonData);
    if (!m_checker) m_checker = std::make_shared<CManifestSignatureChecker>(GetReleaseSigningKey());
    m_SizePool.SetStartDelay(0);
    m_DownloadPool.SetStartDelay(0);
    // An installation cut short is undone before anything else looks at the install.
    RecoverInterruptedUpdate();
    EnsureStagingFolder();
}

CPatchpilotCore::~CPatchpilotCore()
{
    m_SizePool.SetStop(TRUE);
    m_DownloadPool.SetStop(TRUE);
    std::unique_lock lock(m_threadsLock);
    m_threadsDone.wait(lock, [this] { return m_nThreads == 0; });
}

// ---- names and places -------------------------------------------------------------------------------

CString CPatchpilotCore::GetUpdateFileName(const CString& path) const
{
    const CString name = GetFileNameFromPath(path);
    const std::string folder = ResolvedFolder(GetFolderFromPath(path));
    if (!m_folders.Modules.IsEmpty() && folder == ResolvedFolder(m_folders.Modules) && name.GetLength() > 3 &&
        name.Right(3) == ".so") {
        const CString base = name.Left(name.GetLength() - 3);
        for (const char* control : kControlModules)
            if (base == control) return base + ".ocx";
        return base + ".dll";
    }
    if (!m_folders.Programs.IsEmpty() && folder == ResolvedFolder(m_folders.Programs)) return name + ".exe";
    return name;
}

CString CPatchpilotCore::MakeDisplayName(CString& path) const
{
    const int separator = path.Find(';');
    if (separator >= 0) {
        CString name = path.Mid(separator + 1);
        name.TrimLeft(';');
        path = path.Left(separator);
        return name;
    }
    const CString fileName = GetUpdateFileName(path);
    CString name = fileName;
    name.Replace(fileName.Right(4), "");
    const int type = GetFileTypeFromExtension(fileName, TRUE);
    for (const TNameSuffix& s : kNameSuffixes)
        if (s.fileType == type) return name + s.suffix;
    return name;
}

CString CPatchpilotCore::MakeVersionValueName(const CString& path) const
{
    CString name = GetUpdateFileName(path);
    name.Replace(".", "");
    name.MakeUpper();
    return name + "Ver";
}

bool CPatchpilotCore::IsInsideAllowedFolder(const std::string& resolved) const
{
    for (const CString* folder :
         {&m_folders.Programs, &m_folders.Modules, &m_folders.Program, &m_folders.CommonData}) {
        if (folder->IsEmpty()) continue;
        const std::string root = ResolvedFolder(*folder);
        if (root.size() > 1 && resolved.size() > root.size() && resolved.compare(0, root.size(), root) == 0)
            return true;
    }
    return false;
}

bool CPatchpilotCore::IsUpdatablePath(const CString& path) const
{
    if (path.IsEmpty() || path[0] != '/') return false;
    struct stat st {};
    if (::lstat(path.GetString(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    std::error_code ec;
    const fs::path resolved = fs::canonical(fs::path(path.GetString()), ec);
    // A path that resolves elsewhere than it reads went through a symbolic link.
    if (ec || resolved != fs::path(path.GetString()).lexically_normal()) return false;
    return IsInsideAllowedFolder(resolved.string());
}

// ---- scan -------------------------------------------------------------------------------------------

BOOL CPatchpilotCore::ReadModuleVersion(const CString& path, TUpdateFileInfo& record) const
{
    record = TUpdateFileInfo{};
    record.FilePath = path;
    FileVersionInfo info;
    if (!ReadFileVersionNote(path.GetString(), &info)) return FALSE;
    record.CurrentVersion = NoteVersion(info);
    record.DisplayName = info.displayName;
    return TRUE;
}

void CPatchpilotCore::FindRegisteredFiles(const CString& keyPath,
                                          std::vector<TRegisteredEntry>& entries) const
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    for (int number = 1;; ++number) {
        CString valueName;
        valueName.Format(kRegistrationValue, number);
        char text[kRegistrationBytes + 1] = {};
        DWORD type = REG_NONE;
        DWORD size = kRegistrationBytes;
        if (RegQueryValueEx(key, valueName, nullptr, &type, reinterpret_cast<LPBYTE>(text), &size) !=
                ERROR_SUCCESS ||
            (type != REG_SZ && type != REG_EXPAND_SZ) || size == 0 || text[size - 1] != '\0')
            break;
        entries.push_back({CString(text), keyPath, keyPath + "\\" + valueName});
    }
    std::vector<CString> subKeys;
    for (DWORD i = 0;; ++i) {
        char name[256] = {};
        DWORD length = sizeof name;
        if (RegEnumKeyEx(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        subKeys.emplace_back(name);
    }
    RegCloseKey(key);
    for (const CString& sub : subKeys)
        FindRegisteredFiles(RegistrySubKey(keyPath, sub), entries);
}

bool CPatchpilotCore::LocateMissingFile(TUpdateFileInfo& record)
{
    const CRegistrySection updater(PATCHPILOT_REGISTRY_KEY);
    const DWORD declined = updater.ReadSettingDWORD(PATCHPILOT_FILE_ERRORS_SECTION, record.DisplayName, 0);
    if (declined == 0) {
        CString question;
        question.Format(kFileNotFound, record.DisplayName.GetString());
        if (m_listener.ShowMessage(question, MB_YESNO | MB_ICONQUESTION) == IDYES) {
            const CString expected = GetFileNameFromPath(record.FilePath);
            const CString extension = record.FilePath.Right(3);
            CString filter;
            filter.Format(kBrowseFilter, extension.GetString(), extension.GetString());
            for (;;) {
                const CString picked = m_listener.BrowseForFile(expected, extension, filter);
                if (picked.IsEmpty()) break;
                if (GetFileNameFromPath(picked).CompareNoCase(expected) == 0 && IsUpdatablePath(picked)) {
                    HKEY key = nullptr;
                    if (RegOpenKeyEx(HKEY_CURRENT_USER, record.RegistryKey, 0, KEY_READ | KEY_WRITE, &key) ==
                        ERROR_SUCCESS) {
                        const CString valueName =
                            record.RegistryValueName.Mid(record.RegistryValueName.ReverseFind('\\') + 1);
                        RegSetValueEx(key, valueName, 0, REG_SZ,
                                      reinterpret_cast<const BYTE*>(picked.GetString()),
                                      static_cast<DWORD>(picked.GetLength() + 1));
                        RegCloseKey(key);
                    }
                    record.FilePath = picked;
                    return true;
                }
                if (m_listener.ShowMessage(kFileDoesNotMatch, MB_YESNO | MB_ICONQUESTION) != IDYES) break;
            }
        }
    }
    if (declined != 1) updater.WriteSettingDWORD(PATCHPILOT_FILE_ERRORS_SECTION, record.DisplayName, 1);
    return false;
}

std::vector<TUpdateFileInfo> CPatchpilotCore::CollectInstalledFiles(bool interactive)
{
    std::vector<TUpdateFileInfo> files;
    // Versions come from the files' notes: nothing is loaded, so nothing of a module runs.
    std::vector<CString> modules;
    std::error_code ec;
    for (fs::directory_iterator it(fs::path(m_folders.Modules.GetString()), ec), end; !ec && it != end;
         it.increment(ec))
        modules.emplace_back(it->path().string().c_str());
    std::sort(modules.begin(), modules.end());
    if (interactive) m_nFoundModules = static_cast<int>(modules.size());
    for (const CString& path : modules) {
        TUpdateFileInfo record;
        if (ReadModuleVersion(path, record) && IsUpdatablePath(path)) files.push_back(record);
    }

    std::vector<TRegisteredEntry> entries;
    FindRegisteredFiles(kCompanyKey, entries);
    if (interactive) m_nRegisteredFiles = static_cast<int>(entries.size());
    for (const TRegisteredEntry& entry : entries) {
        TUpdateFileInfo record;
        record.FilePath = entry.Text;
        record.RegistryKey = entry.KeyPath;
        record.RegistryValueName = entry.ValueName;
        record.DisplayName = MakeDisplayName(record.FilePath);
        if (!FileExists(record.FilePath) && (!interactive || !LocateMissingFile(record))) continue;
        if (!IsUpdatablePath(record.FilePath)) {
            if (interactive)
                AppendTracerLine("Patchpilot: left out " + record.FilePath + " (not an installed file)");
            continue;
        }
        FileVersionInfo info;
        if (ReadFileVersionNote(record.FilePath.GetString(), &info)) {
            record.CurrentVersion = NoteVersion(info);
        } else {
            DWORD version = 0;
            DWORD size = sizeof version;
            if (RegGetValue(HKEY_CURRENT_USER, record.RegistryKey, MakeVersionValueName(record.FilePath),
                            RRF_RT_REG_DWORD, nullptr, &version, &size) == ERROR_SUCCESS)
                record.CurrentVersion = version / 100.0;
        }
        files.push_back(record);
    }

    std::stable_sort(files.begin(), files.end(), [](const TUpdateFileInfo& a, const TUpdateFileInfo& b) {
        return a.DisplayName.CompareNoCase(b.DisplayName) < 0;
    });
    return files;
}

int CPatchpilotCore::ScanForFiles()
{
    m_listener.ScanStarted(m_bSilent);
    m_Files.clear();
    m_Files = CollectInstalledFiles(true);
    m_listener.FillFileList(m_Files);
    m_listener.ScanEnded();
    return 1;
}

// ---- product ----------------------------------------------------------------------------------------

void CPatchpilotCore::LoadProductInfo()
{
    const CRegistrySection settings(PATCHPILOT_REGISTRY_KEY);
    const char* section = PATCHPILOT_SETTINGS_SECTION;
    BaseProductCode = static_cast<int>(
        settings.ReadSettingDWORD(section, "BaseProductCode", static_cast<DWORD>(BaseProductCode)));
    BaseProductVersion = static_cast<int>(
        settings.ReadSettingDWORD(section, "BaseProductVersion", static_cast<DWORD>(BaseProductVersion)));
    const int code =
        static_cast<int>(settings.ReadSettingDWORD(section, "ProductCode", static_cast<DWORD>(-1)));
    const int version = static_cast<int>(settings.ReadSettingDWORD(
        section, "ProductVersion", static_cast<DWORD>(VersionTimes100(ProductVersion))));
    ProductVersion = version / 100.0;
    ProductConfig = static_cast<int>(
        settings.ReadSettingDWORD(section, "ProductConfig", static_cast<DWORD>(ProductConfig)));
    if (code != m_nProductCode || code == -1) SetProductCode(code);
}

void CPatchpilotCore::SaveProductInfo() const
{
    const CRegistrySection settings(PATCHPILOT_REGISTRY_KEY);
    const char* section = PATCHPILOT_SETTINGS_SECTION;
    settings.WriteSettingDWORD(section, "BaseProductCode", static_cast<DWORD>(BaseProductCode));
    settings.WriteSettingDWORD(section, "BaseProductVersion", static_cast<DWORD>(BaseProductVersion));
    settings.WriteSettingDWORD(section, "ProductCode", static_cast<DWORD>(m_nProductCode));
    settings.WriteSettingDWORD(section, "ProductVersion",
                               static_cast<DWORD>(VersionTimes100(ProductVersion)));
    settings.WriteSettingDWORD(section, "ProductConfig", static_cast<DWORD>(ProductConfig));
}

void CPatchpilotCore::SetProductCode(int code)
{
    if (code < -1 || code > kLastProductCode) {
        CString data = m_folders.CommonData;
        data.TrimRight('/');
        const CString second = GetFolderFromPath(data) + kSecondMakerFolder;
        struct stat st {};
        code = ::stat(second.GetString(), &st) == 0 && S_ISDIR(st.st_mode) ? kLastProductCode : -1;
    }
    m_nProductCode = code;
    m_listener.ProductChanged(code);
}

CString CPatchpilotCore::GetMakerName() const
{
    if (m_nProductCode >= 0 && m_nProductCode < kLastProductCode) return "Quarvex Technologies";
    if (m_nProductCode == kLastProductCode) return kSecondMakerFolder;
    return CString();
}

CString CPatchpilotCore::GetSupportAddress() const
{
    return m_nProductCode >= 0 && m_nProductCode <= kLastProductCode ? ::GetSupportAddress() : CString();
}

// ---- online check -----------------------------------------------------------------------------------

void CPatchpilotCore::ThreadStarted(int count)
{
    std::lock_guard lock(m_threadsLock);
    m_nThreads += count;
}

int CPatchpilotCore::StartCountedWorkers(MultiThreadMgr& pool, AFX_THREADPROC proc, int count)
{
    ThreadStarted(count);
    const int started = count > 0 ? pool.StartThreads(proc, count, this) : 0;
    for (int i = started; i < count; ++i)
        ThreadEnded();
    return started;
}

void CPatchpilotCore::ThreadEnded()
{
    std::lock_guard lock(m_threadsLock);
    if (--m_nThreads <= 0) {
        m_nThreads = 0;
        m_threadsDone.notify_all();
    }
}

UINT CPatchpilotCore::CheckThreadProc(LPVOID param)
{
    auto* core = static_cast<CPatchpilotCore*>(param);
    core->m_bChecking = 1;
    core->RetrieveOnlineVersions();
    core->m_bChecking = 0;
    core->ThreadEnded();
    return 0;
}

void CPatchpilotCore::CheckOnlineFiles(int baseProductCode, int baseProductVersion)
{
    if (m_bCheckThreadKept.exchange(1) != 0) return;
    BaseProductVersion = baseProductVersion;
    BaseProductCode = baseProductCode;
    SaveProductInfo();
    ThreadStarted(1);
    if (!BeginThreadWithAffinity(&CheckThreadProc, this)) {
        ThreadEnded();
        m_bCheckThreadKept = 0;
    }
}

void CPatchpilotCore::VersionsCheckedHandled()
{
    m_bCheckThreadKept = 0;
}

void CPatchpilotCore::FailureMessage(const char* shortText, const char* longText) const
{
    if (m_bSilent) return;
    const CString address = GetSupportAddress();
    CString text = shortText;
    if (!address.IsEmpty()) text.Format(longText, address.GetString());
    m_listener.ShowMessage(text, MB_OK | MB_ICONEXCLAMATION);
}

void CPatchpilotCore::OpenUpdateWebsite() const
{
    if (IsWebAddress(UpdateWebsite)) m_listener.OpenWebsite(UpdateWebsite);
}

CString CPatchpilotCore::BuildQueryAddress(const CWebRequest& server) const
{
    const CString& host = server.m_strServerHost;
    if (host.IsEmpty() || host.FindOneOf(":/\\") >= 0) return CString();
    CString base;
    const bool ownPort =
        server.m_nPort != INTERNET_DEFAULT_HTTP_PORT && server.m_nPort != INTERNET_DEFAULT_HTTPS_PORT;
    const CString path = server.m_strServerPath.IsEmpty() ? CString() : server.m_strServerPath + "/";
    if (ownPort)
        base.Format("https://%s:%i/%s", host.GetString(), server.m_nPort, path.GetString());
    else
        base.Format("https://%s/%s", host.GetString(), path.GetString());
    CString query;
    query.Format("%s?pc=%i&pv=%i&uf=1&dv=1", base.GetString(), BaseProductCode, BaseProductVersion);
    return query;
}

// The manifest and its signature, whole: an answer that does not fit its buffer is refused.
int CPatchpilotCore::FetchManifest(const CString& query, std::string& manifest, std::string& signature) const
{
    CWebRequest request;
    if (!request.AllocBuffer(kManifestBufferSize)) return kManifestNotArrived;
    request.m_strURL = query;
    if (!CWebFetchlinkImp().Retrieve(&request) || request.m_nBytesRead <= 0) return kManifestNotArrived;
    if (request.m_bCut) return kManifestNotWhole;
    manifest.assign(reinterpret_cast<const char*>(request.m_pBuffer),
                    static_cast<size_t>(request.m_nBytesRead));

    CWebRequest sig;
    if (!sig.AllocBuffer(256)) return kManifestNotArrived;
    sig.m_strURL = query + "&sig=1";
    if (!CWebFetchlinkImp().Retrieve(&sig) || sig.m_nBytesRead <= 0 || sig.m_bCut) return kManifestNotWhole;
    signature.assign(reinterpret_cast<const char*>(sig.m_pBuffer), static_cast<size_t>(sig.m_nBytesRead));
    return kManifestFetched;
}

void CPatchpilotCore::MarkFiles(const CDataTable& table)
{
    for (size_t i = 0; i < m_Files.size(); ++i) {
        TUpdateFileInfo& record = m_Files[i];
        const int row = static_cast<int>(i);
        record.FileName = GetUpdateFileName(record.FilePath);
        TManifestFileLine line;
        // A line without the file's hash and size cannot vouch for a download, nor one whose
        // compressed form is named outside the update folder: as if absent, and nothing of it is
        // asked of the server.
        const bool found = FindManifestVersion(table, record.FileName, line);
        if (found && !line.CompressedName.IsEmpty() && !IsBareFileName(line.CompressedName)) {
            AppendTracerLine("Patchpilot: refused " + record.FileName + " (compressed name " +
                             line.CompressedName + " is not a file name)");
            m_listener.SetCellText(row, 3, "?");
            m_listener.SetProgressPos(row + 1);
            continue;
        }
        if (found && line.HasHash()) {
            record.AvailableVersion = line.AvailableVersion;
            record.NeedsUpdate = record.AvailableVersion > record.CurrentVersion ? 1 : 0;
            record.CompressedName = line.CompressedName;
            record.Sha256 = line.Sha256;
            record.FileSize = line.FileSize;
            if (record.NeedsUpdate == 1) NeedsUpdating = 1;
            CString version;
            version.Format("%0.2f", record.AvailableVersion);
            m_listener.SetCellText(row, 3, version);
            m_listener.SetRowImage(row, record.NeedsUpdate + 1);
        } else {
            m_listener.SetCellText(row, 3, "?");
        }
        m_listener.SetProgressPos(row + 1);
    }
}

int CPatchpilotCore::RetrieveOnlineVersions()
{
    NeedsUpdating = 0;
    CWebRequest server;
    if (m_bSendProductInfo == 1) {
        server.m_nFeedbackA = ProductConfig;
        server.m_nFeedbackB = m_nProductCode;
        server.m_dFeedbackValue = ProductVersion;
    }
    const CString query =
        CWebFetchlinkImp().GetFileServerAddress(&server) ? BuildQueryAddress(server) : CString();
    if (query.IsEmpty()) {
        FailureMessage(kContactFailure, kContactFailureWithAddress);
        m_listener.VersionsChecked();
        return 0;
    }
    m_listener.ShowProgress(static_cast<int>(m_Files.size()));

    // Nothing of the manifest is read before its signature verifies.
    std::string manifest, signature;
    CDataTable table;
    const int fetched = FetchManifest(query, manifest, signature);
    if (fetched == kManifestNotArrived) {
        FailureMessage(kRetrieveFailure, kRetrieveFailureWithAddress);
        m_listener.VersionsChecked();
        return 1;
    }
    // What came is not the maker's: no connection advice, nothing of it is used.
    if (fetched != kManifestFetched || !LoadSignedManifest(*m_checker, manifest, signature, table)) {
        FailureMessage(kNotTrusted, kNotTrustedWithAddress);
        m_listener.VersionsChecked();
        return 1;
    }
    if (!FindManifestBaseURLs(table, m_strPlainBaseURL, m_strCompressedBaseURL)) {
        FailureMessage(kContactFailure, kContactFailureWithAddress);
        m_listener.VersionsChecked();
        return 0;
    }
    TManifestFileLine updater;
    if (FindManifestVersion(table, kUpdaterFileName, updater) &&
        updater.AvailableVersion > kPatchpilotVersion) {
        const CString maker = GetMakerName();
        CString text;
        if (maker.IsEmpty())
            text.Format(kOutdated, kPatchpilotVersion, updater.AvailableVersion);
        else
            text.Format(kOutdatedWithMaker, maker.GetString(), kPatchpilotVersion, updater.AvailableVersion,
                        maker.GetString());
        m_listener.ShowMessage(text, MB_OK | MB_ICONEXCLAMATION);
        m_listener.VersionsChecked();
        OpenUpdateWebsite();
        return 1;
    }
    m_strManifest = manifest;
    m_strSignature = signature;
    MarkFiles(table);
    CString notice;
    if (FindManifestNotice(table, notice)) m_listener.ShowNotice(notice);
    CRegistrySection(PATCHPILOT_REGISTRY_KEY)
        .WriteSettingDWORD(PATCHPILOT_SOFTWARE_UPDATE_SECTION, PATCHPILOT_LAST_UPDATE_VALUE,
                           static_cast<DWORD>(static_cast<uint32_t>(QxNow())));
    m_listener.LastUpdateChecked();
    StartSizeQueries();
    return 1;
}

// ---- size queries -----------------------------------------------------------------------------------

int CPatchpilotCore::GetWorkerCount() const
{
    const int n = static_cast<int>(m_Files.size());
    if (n > 15 && IsLanConnected()) {
        const int perThree = (n + 2) / 3;
        return perThree > 9 ? 10 : perThree;
    }
    return std::min(n, 5);
}

void CPatchpilotCore::StartSizeQueries()
{
    if (m_bSizeQueryRunning.exchange(1) != 0) {
        m_listener.VersionsChecked();
        return;
    }
    m_nTotalSize = 0;
    m_listener.ShowProgress(static_cast<int>(m_Files.size()));
    m_SizePool.SetTaskCount(static_cast<int>(m_Files.size()));
    const int workers = GetWorkerCount();
    std::lock_guard lock(m_sizeLock);
    const int started = StartCountedWorkers(m_SizePool, &SizeWorkerProc, workers);
    m_nSizeWorkers = started;
    if (started == 0) {
        m_bSizeQueryRunning = 0;
        AddTotalRow();
    }
}

UINT CPatchpilotCore::SizeWorkerProc(LPVOID param)
{
    auto* core = static_cast<CPatchpilotCore*>(param);
    core->RunSizeWorker();
    core->ThreadEnded();
    return 0;
}

void CPatchpilotCore::RunSizeWorker()
{
    for (;;) {
        const int index = m_SizePool.ClaimNextTask(1);
        if (index < 0 || index >= static_cast<int>(m_Files.size())) break;
        const CString text = QueryFileSize(m_Files[static_cast<size_t>(index)]);
        m_listener.SetCellText(index, 4, text);
        m_listener.SetProgressPos(index + 1);
    }
    // The last worker adds the total row, once: the count, the test and the row are one step.
    std::lock_guard lock(m_sizeLock);
    if (m_nSizeWorkers > 0) --m_nSizeWorkers;
    m_bSizeQueryRunning = m_nSizeWorkers > 0 ? 1 : 0;
    if (m_nSizeWorkers == 0) AddTotalRow();
}

CString CPatchpilotCore::QueryFileSize(TUpdateFileInfo& record)
{
    if (record.NeedsUpdate != 1) return CString();
    const bool compressed = !record.CompressedName.IsEmpty() && !m_strCompressedBaseURL.IsEmpty();
    if (!compressed) record.CompressedName.Empty();
    CWebRequest request;
    request.m_strURL =
        compressed ? m_strCompressedBaseURL + record.CompressedName : m_strPlainBaseURL + record.FileName;
    int size = CWebFetchlinkImp().GetFileSize(&request);
    if (!request.m_bSuccess && compressed) {
        CWebRequest plain;
        plain.m_strURL = m_strPlainBaseURL + record.FileName;
        size = CWebFetchlinkImp().GetFileSize(&plain);
        if (size == -1) {
            record.DownloadSize = 0;
            return "?";
        }
        if (size != kMissingFilePageSize) record.CompressedName.Empty();
    }
    if (size == -1 || size == kMissingFilePageSize) {
        record.DownloadSize = 0;
        return "?";
    }
    record.DownloadSize = size;
    m_nTotalSize += size;
    CString text;
    text.Format("%iKB", size / 1024);
    return text;
}

void CPatchpilotCore::AddTotalRow()
{
    const CString total = FormatDoubleWithCommas(static_cast<double>(m_nTotalSize.load() / 1024), 0, FALSE);
    m_listener.AddTotalRow("Total", total + "KB");
    m_listener.VersionsChecked();
}
